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
// The look the plot shows now, into the record, so that the settings dialog
// offers exactly what the user sees: the title, the legend, every axis's title,
// colours, visibility and the range of its automatic ends, and each series'
// title, colour, width and points. Axes and series the record lacks are added
// with the defaults; the automatic flags and fixed limits stay as the record has them.
void ReadDiagramLookFromPlot(TDiagramChart& chart, const QCustomPlot& plot);
// Only the title (text, shown, colour) and the legend (shown, background).
void ReadDiagramTitleAndLegendFromPlot(TDiagramChart& chart, const QCustomPlot& plot);
// The plot axis of an editor axis ID (kLeftAxisID, kRightAxisID, custom index), or null.
QCPAxis* DiagramPlotAxis(const QCustomPlot& plot, int axisID);
