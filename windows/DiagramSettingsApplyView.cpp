/*
 * Carries a chart record onto a live QCustomPlot and reads the plot's state back into such a
 * record. Both directions pair things by position: series i belongs to plottable i, and custom
 * axis i to the i-th axis that is not one of the plot's four standard ones, so the order must
 * match on both sides. Parts that the plot or record lacks are skipped. Axis and series titles and
 * axis visibility travel only from plot to record, the chart background only from record to plot.
 */
#include "windows/DiagramSettingsApplyView.h"

#include "windows/ColorComboBoxView.h"

#include <QApplication>
#include <qcustomplot.h>

#include <algorithm>

namespace {

// The position in this list is the axis ID of a custom axis, so applying and reading must both go
// through here. A plot without an axis rect has none.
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
    // Object mode stretches the 0..1 line over whatever shape is filled, so one brush fits a
    // legend or background of any size.
    gradient.setCoordinateMode(QGradient::ObjectMode);
    gradient.setColorAt(0, TColorToQColor(start, palette));
    // Without a middle colour the gradient keeps two stops; the legend reader tells the two cases
    // apart by that count.
    if (middle != TColors::clNone)
        gradient.setColorAt(0.5, TColorToQColor(middle, palette));
    gradient.setColorAt(1, TColorToQColor(end, palette));
    return QBrush(gradient);
}

// Looks only at the top left cell. Null when that cell is empty or holds something other than a
// text element, such as the axis rect.
const QCPTextElement* FindTitleElement(const QCustomPlot& plot)
{
    // QCustomPlot offers its layout's elements through non-const calls only.
    QCPLayoutGrid* layout = const_cast<QCustomPlot&>(plot).plotLayout();
    if (layout->rowCount() > 0 && layout->hasElement(0, 0))
        return qobject_cast<const QCPTextElement*>(layout->element(0, 0));
    return nullptr;
}

// An existing title is returned even when `create` is false, so the caller can still hide or empty
// it.
QCPTextElement* TitleElement(QCustomPlot& plot, bool create)
{
    QCPLayoutGrid* layout = plot.plotLayout();
    if (layout->rowCount() > 0 && layout->hasElement(0, 0))
        if (auto* title = qobject_cast<QCPTextElement*>(layout->element(0, 0)))
            return title;
    if (!create)
        return nullptr;
    // Moves the present rows down by one, so an axis rect in row 0 ends up in row 1 and cell (0,
    // 0) is free. The layout then owns the new element.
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
    // Starting from the axis's own pen keeps its width and style; only the colour changes.
    QPen pen = axis->basePen();
    pen.setColor(TColorToQColor(a.LinePenColor, palette));
    axis->setBasePen(pen);
    axis->setRangeReversed(a.Inverted);
    const bool autoMin = a.Automatic || a.AutomaticMinimum;
    const bool autoMax = a.Automatic || a.AutomaticMaximum;
    // Must run before the fixed ends are put in, as it sets both ends from the visible plottables.
    // With data 2..8, a fixed minimum of 0 and an automatic maximum, the axis shows 0..8.
    if (autoMin || autoMax)
        axis->rescale(true);
    QCPRange range = axis->range();
    if (!autoMin)
        range.lower = a.Minimum;
    if (!autoMax)
        range.upper = a.Maximum;
    // Limits that leave no span are dropped: a fixed minimum of 10 over data ending at 8 leaves
    // the rescaled range standing.
    if (range.lower < range.upper)
        axis->setRange(range);
}

// Pen colour and width go to every kind; the kind then decides about points or fill. Point
// settings reach graphs only, so another plottable under a line or point record gets just the pen.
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
        // Scales the alpha the colour already has: an opaque colour at 25 percent transparency
        // gets 1.0 * 75 / 100 = 0.75. Values outside 0..100 are clamped first.
        fill.setAlphaF(fill.alphaF() * (100 - qBound(0, s.Transparency, 100)) / 100.0);
        plottable->setBrush(QBrush(fill, PatternToBrushStyle(s.BrushStyle)));
        break;
    }
    }
}

} // namespace

// Null for an unknown ID or an axis the plot does not have; callers skip those.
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
    // A title row is created only when there is text to show, so untitled charts lose no space. A
    // title already there is updated in any case, which is how it gets hidden.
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
        // No brush at all is the mark by which the reader recognises a transparent legend.
        plot.legend->setBrush(chart.LegendTransparent ? QBrush(Qt::NoBrush)
                                                      : GradientBrush(chart.LegendStartColor, chart.LegendMidColor,
                                                                      chart.LegendEndColor, palette));
    }
    // The bottom axis takes only its title colour from the record; its range and the rest of its
    // look stay as they are in the plot.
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
    // The setters above do not redraw, so one replot at the end shows all changes together.
    plot.replot();
}

// Copies the shown range into both limits of each axis, fixed ends included, and leaves the
// automatic flags alone. The number of custom axes in the record stays the same; those without a
// counterpart in the plot keep their limits.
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

// Without a title element or legend the matching fields keep their values. A transparent legend
// also leaves the stored legend colours untouched, so they are there when transparency is turned
// off.
void ReadDiagramTitleAndLegendFromPlot(TDiagramChart& chart, const QCustomPlot& plot)
{
    if (const QCPTextElement* title = FindTitleElement(plot)) {
        chart.TitleText = title->text();
        chart.TitleVisible = title->visible();
        chart.TitleFontColor = QColorToTColor(title->textColor());
    }
    if (plot.legend) {
        chart.LegendVisible = plot.legend->visible();
        const QBrush brush = plot.legend->brush();
        chart.LegendTransparent = brush.style() == Qt::NoBrush;
        if (const QGradient* gradient = brush.gradient(); gradient && !gradient->stops().isEmpty()) {
            const QGradientStops stops = gradient->stops();
            chart.LegendStartColor = QColorToTColor(stops.first().second);
            chart.LegendEndColor = QColorToTColor(stops.last().second);
            // Three stops mean start, middle and end, as GradientBrush builds them.
            chart.LegendMidColor = stops.size() > 2 ? QColorToTColor(stops[1].second) : TColors::clNone;
        } else if (brush.style() != Qt::NoBrush) {
            // A plain fill becomes a gradient between two equal colours, which looks the same when
            // applied again.
            chart.LegendStartColor = chart.LegendEndColor = QColorToTColor(brush.color());
            chart.LegendMidColor = TColors::clNone;
        }
    }
}

void ReadDiagramLookFromPlot(TDiagramChart& chart, const QCustomPlot& plot)
{
    ReadDiagramTitleAndLegendFromPlot(chart, plot);
    const auto read = [](TDiagramAxis& a, const QCPAxis* axis) {
        if (!axis)
            return;
        a.Title = axis->label();
        a.Visible = axis->visible();
        a.TitleFontColor = QColorToTColor(axis->labelColor());
        a.LabelFontColor = QColorToTColor(axis->tickLabelColor());
        a.LinePenColor = QColorToTColor(axis->basePen().color());
        a.Inverted = axis->rangeReversed();
        a.OtherSide = axis->axisType() == QCPAxis::atRight;
        // Unlike ReadDiagramRangesFromPlot, this respects fixed ends: only automatic ones take
        // over the shown range.
        a.TakeAutomaticRange(axis->range().lower, axis->range().upper);
    };
    read(chart.BottomAxis, plot.xAxis);
    read(chart.LeftAxis, plot.yAxis);
    read(chart.RightAxis, plot.yAxis2);
    const QList<QCPAxis*> custom = CustomAxes(plot);
    // Entries that remain keep what the plot cannot tell, such as the automatic flags; added ones
    // start from the defaults and surplus ones are dropped.
    chart.CustomAxes.resize(static_cast<size_t>(custom.size()));
    for (int i = 0; i < custom.size(); ++i)
        read(chart.CustomAxes[static_cast<size_t>(i)], custom[i]);
    chart.Series.resize(static_cast<size_t>(plot.plottableCount()));
    for (int i = 0; i < plot.plottableCount(); ++i) {
        const QCPAbstractPlottable* p = const_cast<QCustomPlot&>(plot).plottable(i);
        TDiagramSeries& s = chart.Series[static_cast<size_t>(i)];
        s.Title = p->name();
        // Kind is not read from the plot but comes from the existing record, so a newly added
        // entry counts as a line and takes the pen colour.
        s.Color = QColorToTColor(s.Kind == dsk_Bar ? p->brush().color() : p->pen().color());
        // Qt allows a pen width of 0 for a hairline; the record holds at least 1.
        s.Width = std::max(1, p->pen().width());
        if (const auto* graph = qobject_cast<const QCPGraph*>(p)) {
            s.PointerVisible = graph->scatterStyle().shape() != QCPScatterStyle::ssNone;
            // The size is cut to a whole number and raised to at least 4: 7.8 gives 7, 2.5 gives
            // 4.
            s.PointerSize = std::max(4, int(graph->scatterStyle().size()));
        }
    }
}
