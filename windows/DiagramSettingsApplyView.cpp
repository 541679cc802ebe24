#include "windows/DiagramSettingsApplyView.h"

#include "windows/ColorComboBoxView.h"

#include <QApplication>
#include <qcustomplot.h>

namespace {

QList<QCPAxis*> CustomAxes(const QCustomPlot& plot)
{
    QList<QCPAxis*> custom;
    if (!plot.axisRect())
        return custom;
    for (QCPAxis* axis : plot.axisRect()->axes())
        if (axis != plot.xAxis && axis != plot.yAxis && axis != plot.xAxis2 && axis != plot.yAxis2)
            custom << axis;
    return custom;
}

QBrush GradientBrush(TColor start, TColor middle, TColor end, const QPalette& palette)
{
    // Top to bottom, in the plot's own coordinates.
    QLinearGradient gradient(0, 0, 0, 1);
    gradient.setCoordinateMode(QGradient::ObjectMode);
    gradient.setColorAt(0, TColorToQColor(start, palette));
    if (middle != TColors::clNone)
        gradient.setColorAt(0.5, TColorToQColor(middle, palette));
    gradient.setColorAt(1, TColorToQColor(end, palette));
    return QBrush(gradient);
}

QCPTextElement* TitleElement(QCustomPlot& plot, bool create)
{
    QCPLayoutGrid* layout = plot.plotLayout();
    if (layout->rowCount() > 0 && layout->hasElement(0, 0))
        if (auto* title = qobject_cast<QCPTextElement*>(layout->element(0, 0)))
            return title;
    if (!create)
        return nullptr;
    layout->insertRow(0);
    auto* title = new QCPTextElement(&plot);
    layout->addElement(0, 0, title);
    return title;
}

void ApplyAxis(const TDiagramAxis& a, QCPAxis* axis, const QPalette& palette)
{
    const QColor titleColor = TColorToQColor(a.TitleFontColor, palette);
    axis->setLabelColor(titleColor);
    axis->setTickLabelColor(TColorToQColor(a.LabelFontColor, palette));
    QPen pen = axis->basePen();
    pen.setColor(TColorToQColor(a.LinePenColor, palette));
    axis->setBasePen(pen);
    axis->setRangeReversed(a.Inverted);
    const bool autoMin = a.Automatic || a.AutomaticMinimum;
    const bool autoMax = a.Automatic || a.AutomaticMaximum;
    if (autoMin || autoMax)
        axis->rescale(true);
    QCPRange range = axis->range();
    if (!autoMin)
        range.lower = a.Minimum;
    if (!autoMax)
        range.upper = a.Maximum;
    if (range.lower < range.upper)
        axis->setRange(range);
}

void ApplySeries(const TDiagramSeries& s, QCPAbstractPlottable* plottable, const QPalette& palette)
{
    const QColor color = TColorToQColor(s.Color, palette);
    QPen pen = plottable->pen();
    pen.setColor(color);
    pen.setWidth(s.Width);
    plottable->setPen(pen);
    switch (s.Kind) {
    case dsk_Line:
        if (auto* graph = qobject_cast<QCPGraph*>(plottable))
            graph->setScatterStyle(s.PointerVisible ? QCPScatterStyle(QCPScatterStyle::ssCircle, color, color, s.PointerSize)
                                                    : QCPScatterStyle(QCPScatterStyle::ssNone));
        break;
    case dsk_Point:
        if (auto* graph = qobject_cast<QCPGraph*>(plottable))
            graph->setScatterStyle(QCPScatterStyle(QCPScatterStyle::ssCircle, color, color, s.PointerSize));
        break;
    case dsk_Bar: plottable->setBrush(color); break;
    case dsk_Shape: {
        QColor fill = TColorToQColor(s.BrushColor, palette);
        fill.setAlphaF(fill.alphaF() * (100 - qBound(0, s.Transparency, 100)) / 100.0);
        plottable->setBrush(QBrush(fill, PatternToBrushStyle(s.BrushStyle)));
        break;
    }
    }
}

} // namespace

QCPAxis* DiagramPlotAxis(const QCustomPlot& plot, int axisID)
{
    if (axisID == kLeftAxisID)
        return plot.yAxis;
    if (axisID == kRightAxisID)
        return plot.yAxis2;
    const QList<QCPAxis*> custom = CustomAxes(plot);
    return axisID >= 0 && axisID < custom.size() ? custom[axisID] : nullptr;
}

void ApplyDiagramSettingsToPlot(const TDiagramChart& chart, QCustomPlot& plot)
{
    ApplyDiagramSettingsToPlot(chart, plot, plot.palette());
}

void ApplyDiagramSettingsToPlot(const TDiagramChart& chart, QCustomPlot& plot, const QPalette& palette)
{
    if (QCPTextElement* title = TitleElement(plot, chart.TitleVisible && !chart.TitleText.isEmpty())) {
        title->setText(chart.TitleText);
        title->setTextColor(TColorToQColor(chart.TitleFontColor, palette));
        title->setVisible(chart.TitleVisible);
    }
    plot.setBackground(chart.GradientVisible ? GradientBrush(chart.GradientStartColor, chart.GradientMidColor,
                                                             chart.GradientEndColor, palette)
                                             : QBrush(TColorToQColor(chart.Color, palette)));
    if (plot.legend) {
        plot.legend->setVisible(chart.LegendVisible);
        plot.legend->setBrush(chart.LegendTransparent ? QBrush(Qt::NoBrush)
                                                      : GradientBrush(chart.LegendStartColor, chart.LegendMidColor,
                                                                      chart.LegendEndColor, palette));
    }
    if (plot.xAxis)
        plot.xAxis->setLabelColor(TColorToQColor(chart.BottomAxis.TitleFontColor, palette));
    for (const int id : {kLeftAxisID, kRightAxisID})
        if (QCPAxis* axis = DiagramPlotAxis(plot, id))
            ApplyAxis(*chart.AxisByID(id), axis, palette);
    for (int i = 0; i < static_cast<int>(chart.CustomAxes.size()); ++i)
        if (QCPAxis* axis = DiagramPlotAxis(plot, i))
            ApplyAxis(chart.CustomAxes[i], axis, palette);
    for (int i = 0; i < static_cast<int>(chart.Series.size()) && i < plot.plottableCount(); ++i)
        ApplySeries(chart.Series[i], plot.plottable(i), palette);
    plot.replot();
}

void ReadDiagramRangesFromPlot(TDiagramChart& chart, const QCustomPlot& plot)
{
    const auto read = [](TDiagramAxis& a, const QCPAxis* axis) {
        if (!axis)
            return;
        a.Minimum = axis->range().lower;
        a.Maximum = axis->range().upper;
    };
    read(chart.BottomAxis, plot.xAxis);
    read(chart.LeftAxis, plot.yAxis);
    read(chart.RightAxis, plot.yAxis2);
    if (plot.yAxis)
        chart.LeftAxis.Visible = plot.yAxis->visible();
    if (plot.yAxis2)
        chart.RightAxis.Visible = plot.yAxis2->visible();
    for (int i = 0; i < static_cast<int>(chart.CustomAxes.size()); ++i)
        read(chart.CustomAxes[i], DiagramPlotAxis(plot, i));
}
