/*
 * Works out the trend chart's geometry and titles from plain arguments; no function keeps state
 * between calls. Zooming and scrolling derive a new range from the old one and, where the move is
 * limited, from the extent of the data. The title functions cut unit and mode out of the string
 * and append them again in a fixed order. The layout, legend and tick functions start from what is
 * wanted, such as the active series or the width of a label, and choose positions or counts to
 * suit.
 */
#include "windows/TrendAxisMath.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace TrendAxisMath {

TAxisRange ZoomAroundCentre(const TAxisRange& range, double percent)
{
    // Zero would divide by zero and a negative percent would swap the ends, so both leave the
    // range as it is. Otherwise 0 to 210 at 105 percent gives a half width of 100, hence 5 to 205.
    if (percent <= 0)
        return range;
    const double centre = (range.Min + range.Max) / 2;
    const double half = range.Width() / 2 * 100 / percent;
    return { centre - half, centre + half };
}

TAxisRange ZoomAddedAxis(const TAxisRange& range, bool zoomIn)
{
    // The share is of the current width, so zooming out does not exactly undo zooming in: 0 to 100
    // becomes 5 to 95, then 0.5 to 99.5.
    const double step = range.Width() * kAddedAxisZoomShare * (zoomIn ? 1 : -1);
    return { range.Min + step, range.Max - step };
}

TAxisRange ShiftWithin(const TAxisRange& range, double delta, double smallestX, double largestX)
{
    // The room left up to the data's edge caps the move: 10 to 20 over data from 8 moves by -2
    // when -5 is asked. The inner max makes that room zero where the range already lies beyond the
    // data, so it stays put and is not pushed back the other way.
    if (delta < 0)
        delta = -std::min(-delta, std::max(0.0, range.Min - smallestX));
    else if (delta > 0)
        delta = std::min(delta, std::max(0.0, largestX - range.Max));
    return { range.Min + delta, range.Max + delta };
}

TAxisRange ScrollByArrow(const TAxisRange& range, int direction, double smallestX, double largestX)
{
    const double step = range.Width() * kArrowScrollShare;
    return ShiftWithin(range, direction < 0 ? -step : direction > 0 ? step : 0.0, smallestX, largestX);
}

int ScrollBarPosition(double axisMin, double smallestX, double largestX)
{
    const double spread = largestX - smallestX;
    // Negated so that a NaN spread ends here too.
    if (!(spread > 0))
        return 0;
    // Data from 0 to 200 with the axis starting at 50 gives 25. A NaN has to be caught before the
    // cast, since clamp lets it through and converting it to int is undefined.
    const double position = std::nearbyint((axisMin - smallestX) * kScrollBarMax / spread);
    if (!std::isfinite(position))
        return 0;
    return static_cast<int>(std::clamp(position, 0.0, static_cast<double>(kScrollBarMax)));
}

bool RangeFromScrollBar(int position, double smallestX, double largestX, double width, TAxisRange& range)
{
    // Inverse of ScrollBarPosition: the position places the left edge, so 100 puts the minimum on
    // largestX, and 25 over data from 0 to 200 gives 50. On false the caller's range is untouched.
    const double minimum = largestX - (kScrollBarMax - position) * (largestX - smallestX) / kScrollBarMax;
    const double maximum = minimum + width;
    if (minimum < 0 || !(minimum < maximum))
        return false;
    range = { minimum, maximum };
    return true;
}

TAxisRange AutoScrollRange(double largestX, double previousWidth, double oneSecond)
{
    const double maximum = largestX + oneSecond;
    return { maximum - previousWidth, maximum };
}

namespace {

// The text between the first `open` and the first `close` after it; empty when either is missing.
QString Between(const QString& title, const QString& open, QChar close)
{
    const qsizetype start = title.indexOf(open);
    if (start < 0)
        return {};
    const qsizetype from = start + open.size();
    const qsizetype end = title.indexOf(close, from);
    if (end < 0)
        return {};
    return title.mid(from, end - from);
}

const QString kUnitOpen = QStringLiteral(" [");
const QString kModeOpen = QStringLiteral(" - (");

// Takes out both parts before appending, so the unit precedes the mode whichever of them changed:
// "Flow [l/h] - (auto)" with unit m3/h shrinks to "Flow" and becomes "Flow [m3/h] - (auto)".
QString Rebuild(QString title, const QString& oldUnit, const QString& oldMode, const QString& unit, const QString& mode)
{
    const QString unitPart = kUnitOpen + oldUnit + QLatin1Char(']');
    qsizetype at = title.indexOf(unitPart);
    if (at >= 0)
        title.remove(at, unitPart.size());
    const QString modePart = kModeOpen + oldMode + QLatin1Char(')');
    at = title.indexOf(modePart);
    if (at >= 0)
        title.remove(at, modePart.size());
    if (!unit.isEmpty())
        title += kUnitOpen + unit + QLatin1Char(']');
    if (!mode.isEmpty())
        title += kModeOpen + mode + QLatin1Char(')');
    return title;
}

} // namespace

QString AxisTitleUnit(const QString& title)
{
    return Between(title, kUnitOpen, QLatin1Char(']'));
}

QString AxisTitleMode(const QString& title)
{
    return Between(title, kModeOpen, QLatin1Char(')'));
}

QString SetAxisUnitInTitle(const QString& title, const QString& unit)
{
    const QString oldUnit = AxisTitleUnit(title);
    if (oldUnit == unit)
        return title;
    // The mode is passed as old and new alike, so it is removed and put back behind the unit.
    return Rebuild(title, oldUnit, AxisTitleMode(title), unit, AxisTitleMode(title));
}

QString SetAxisModeInTitle(const QString& title, const QString& mode)
{
    const QString oldMode = AxisTitleMode(title);
    if (oldMode == mode)
        return title;
    return Rebuild(title, AxisTitleUnit(title), oldMode, AxisTitleUnit(title), mode);
}

QString SeriesShortcutText(int seriesIndex)
{
    if (seriesIndex >= 0 && seriesIndex <= 9)
        return QStringLiteral("Shift+") + QChar(u'0' + seriesIndex);
    if (seriesIndex >= 10 && seriesIndex <= 35)
        return QStringLiteral("Shift+") + QChar(u'A' + (seriesIndex - 10));
    return {};
}

TAxisLayout LayoutAxes(const std::vector<TLayoutSeries>& series, const std::vector<TLayoutAxis>& axes,
                       int leftMarginInPixel, int rightMarginInPixel)
{
    TAxisLayout layout;
    const int axisCount = static_cast<int>(axes.size());
    layout.Positions.resize(axes.size());
    layout.Visible.assign(axes.size(), false);
    for (int i = 0; i < axisCount; ++i)
        layout.Positions[static_cast<size_t>(i)] = axes[static_cast<size_t>(i)].StoredPosition;
    layout.LeftMargin = leftMarginInPixel;
    layout.RightMargin = rightMarginInPixel;

    bool leftAxisUsed = false;
    bool anyActive = false;
    for (const auto& s : series) {
        leftAxisUsed = leftAxisUsed || (s.Active && s.UsesChartLeftAxis);
        anyActive = anyActive || s.Active;
    }
    const bool currentActive = series.size() > 1 && series[1].Active;
    const int leftOffset = leftAxisUsed ? 0 : kLeftAxisOffset;
    const int rightOffset = currentActive ? 0 : kRightAxisOffset;
    // Added axes are looked up from the third series on, so with fewer the stored positions, plain
    // margins and hidden axes set above are the result.
    if (series.size() < 3)
        return layout;

    auto valid = [axisCount](int a) { return a >= 0 && a < axisCount; };
    // Each added axis counts once however many series use it.
    std::vector<bool> used(axes.size(), false);
    for (size_t i = 2; i < series.size(); ++i)
        if (series[i].Active && valid(series[i].AddedAxis))
            used[static_cast<size_t>(series[i].AddedAxis)] = true;
    // Index 0 is the left side, 1 the right.
    int usedOf[2] = { 0, 0 };
    int existOf[2] = { 0, 0 };
    std::vector<int> storedOf[2];
    for (int a = 0; a < axisCount; ++a) {
        const int side = axes[static_cast<size_t>(a)].OtherSide ? 1 : 0;
        ++existOf[side];
        storedOf[side].push_back(axes[static_cast<size_t>(a)].StoredPosition);
        if (used[static_cast<size_t>(a)])
            ++usedOf[side];
    }
    layout.LeftMargin = leftMarginInPixel + kAddedAxisWidth * usedOf[0];
    layout.RightMargin = rightMarginInPixel + kAddedAxisWidth * usedOf[1];

    int placed[2] = { 0, 0 };
    std::vector<bool> done(axes.size(), false);
    // Places go out in series order, not axis order; done keeps an axis shared by several series
    // from taking a second one.
    for (size_t i = 2; i < series.size(); ++i) {
        const int a = series[i].AddedAxis;
        if (!series[i].Active || !valid(a) || done[static_cast<size_t>(a)])
            continue;
        done[static_cast<size_t>(a)] = true;
        const int side = axes[static_cast<size_t>(a)].OtherSide ? 1 : 0;
        const int n = placed[side]++;
        // With unused axes on the side, the n-th used one takes the n-th stored place, which
        // closes gaps: stored -55, -110 and -165 with the last two used in that order gives -55
        // and -110, before the offset. n stays below usedOf, so it cannot run past storedOf.
        const int position = usedOf[side] < existOf[side] ? storedOf[side][static_cast<size_t>(n)]
                                                          : axes[static_cast<size_t>(a)].StoredPosition;
        layout.Positions[static_cast<size_t>(a)] = position + (side == 0 ? leftOffset : rightOffset);
    }
    // An axis no active series draws on stays hidden, as the chart would leave it empty.
    for (int a = 0; a < axisCount; ++a)
        layout.Visible[static_cast<size_t>(a)] = anyActive && used[static_cast<size_t>(a)];
    return layout;
}

int LegendColumnsThatFit(const std::vector<int>& entryWidths, int width, int spacing)
{
    const int entries = static_cast<int>(entryWidths.size());
    // Tries the most columns first, so the first fit is the widest layout. Widths 50, 30, 40, 20
    // with spacing 10 in 100 pixels need 170 for four columns, 140 for three and 90 for two, so 2
    // is returned.
    for (int columns = entries; columns > 1; --columns) {
        int total = spacing * (columns - 1);
        for (int c = 0; c < columns; ++c) {
            int widest = 0;
            for (int i = c; i < entries; i += columns)
                widest = std::max(widest, entryWidths[static_cast<size_t>(i)]);
            total += widest;
        }
        if (total <= width)
            return columns;
    }
    return 1;
}

double NiceTimeStep(double wanted)
{
    static constexpr double kSteps[] = { 1,     2,     5,     10,    15,    30,     60,     120,     300,
                                         600,   900,   1800,  3600,  7200,  10800,  21600,  43200,   86400,
                                         172800, 604800, 1209600 };
    if (!(wanted > 0))
        return kSteps[0];
    for (double step : kSteps)
        if (step >= wanted)
            return step;
    // Beyond the table the step doubles: 2000000 seconds wanted gives 2419200.
    double step = kSteps[std::size(kSteps) - 1];
    while (step < wanted && std::isfinite(step))
        step *= 2;
    return step;
}

std::vector<double> TimeTicks(double lower, double upper, int tickCount, double minDistance)
{
    std::vector<double> ticks;
    if (!(upper > lower) || !std::isfinite(lower) || !std::isfinite(upper))
        return ticks;
    // From 100 to 700 with 5 ticks and a distance of 90, the larger demand is 120, which is itself
    // a step; the ticks are 120, 240, 360, 480 and 600.
    const double step = NiceTimeStep(std::max((upper - lower) / std::max(1, tickCount), minDistance));
    constexpr int kMostTicks = 1000;
    // Multiplying k afresh avoids the rounding error that repeated adding would build up. The cap
    // bounds the list when a large tickCount meets a long range.
    for (double k = std::ceil(lower / step); k * step <= upper && ticks.size() < kMostTicks; ++k)
        ticks.push_back(k * step);
    if (ticks.empty()) {
        // From 61 to 64 with step 5 there is no multiple, so the middle 62.5 rounds to 63. From
        // 10.2 to 10.8 the rounded 11 lies outside and 10.5 itself is used.
        const double middle = (lower + upper) / 2;
        const double second = std::round(middle);
        ticks.push_back(second >= lower && second <= upper ? second : middle);
    }
    return ticks;
}

// 600 pixels with labels of 80 give 1200 / 240 = 5.
int TimeTickCount(int axisWidth, int labelWidth)
{
    if (labelWidth <= 0)
        return 1;
    // The steps are never closer than a label is wide (TimeTicks): half a label of room each.
    return std::max(1, axisWidth * 2 / (3 * labelWidth));
}

} // namespace TrendAxisMath
