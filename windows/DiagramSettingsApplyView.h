#pragma once
// Draws a chart look record onto a QCustomPlot and reads back what the user
// changes there (zoomed axis ranges). Axes: the bottom axis is xAxis, the left
// yAxis, the right yAxis2, custom axis n the n-th further axis of the main axis
// rect; series n is plottable n. Series marks are the window's own drawing.
#include "windows/DiagramSettings.h"

class QCustomPlot;
class QCPAxis;
class QPalette;

void ApplyDiagramSettingsToPlot(const TDiagramChart& chart, QCustomPlot& plot);
void ApplyDiagramSettingsToPlot(const TDiagramChart& chart, QCustomPlot& plot, const QPalette& palette);
// Current ranges of every axis, and whether the side axes are shown.
void ReadDiagramRangesFromPlot(TDiagramChart& chart, const QCustomPlot& plot);
// The plot axis of an editor axis ID (kLeftAxisID, kRightAxisID, custom index), or null.
QCPAxis* DiagramPlotAxis(const QCustomPlot& plot, int axisID);
