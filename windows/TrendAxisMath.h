#pragma once
// The arithmetic of the trend chart that needs no pixels: zoom and scroll of
// the time axis, the horizontal scroll bar, the layout of the added vertical
// axes, axis titles with unit and mode, and the series menu's shortcuts.
#include <QString>

#include <vector>

struct TAxisRange {
    double Min = 0;
    double Max = 0;
    double Width() const { return Max - Min; }
    bool operator==(const TAxisRange&) const = default;
};

namespace TrendAxisMath {

constexpr double kZoomInPercent = 105;
constexpr double kZoomOutPercent = 95;
constexpr double kAddedAxisZoomShare = 0.05; // of the range, at each end
constexpr double kArrowScrollShare = 0.01;   // of the visible range
constexpr double kOneSecond = 1.0 / 86400.0; // in date-time units
constexpr int kScrollBarMax = 100;

// Zoom by percent around the range's centre: above 100 narrows (zoom in), below widens.
TAxisRange ZoomAroundCentre(const TAxisRange& range, double percent);
// An added axis follows a button zoom: its limits move inwards (zoom in) or
// outwards by a share of its range at each end.
TAxisRange ZoomAddedAxis(const TAxisRange& range, bool zoomIn);
// The range moved by delta, but never further out than the data already is.
TAxisRange ShiftWithin(const TAxisRange& range, double delta, double smallestX, double largestX);
// Arrow keys: the visible range moves by 1 % of its width (direction -1 left,
// +1 right) but never further out than the data already is.
TAxisRange ScrollByArrow(const TAxisRange& range, int direction, double smallestX, double largestX);
// Position 0..100 of the scroll bar for a manual axis starting at axisMin; a
// single time stamp (no spread) gives 0.
int ScrollBarPosition(double axisMin, double smallestX, double largestX);
// The range a scroll bar position asks for, keeping the width; false when the
// new minimum would be negative or not below the new maximum.
bool RangeFromScrollBar(int position, double smallestX, double largestX, double width, TAxisRange& range);
// Auto scroll: the newest point one second inside the right edge, same width
// (oneSecond in the axis' own units).
TAxisRange AutoScrollRange(double largestX, double previousWidth, double oneSecond = kOneSecond);

// Axis titles: caption, then optionally " [unit]", then optionally " - (mode)".
QString AxisTitleUnit(const QString& title);
QString AxisTitleMode(const QString& title);
QString SetAxisUnitInTitle(const QString& title, const QString& unit);
QString SetAxisModeInTitle(const QString& title, const QString& mode);

// "Shift+0".."Shift+9" for series 0-9, "Shift+A".."Shift+Z" for 10-35, empty after.
QString SeriesShortcutText(int seriesIndex);

// How many legend entries stand side by side in `width` pixels: entries fill
// a row left to right and wrap, each column as wide as its widest entry, with
// `spacing` between columns. At least 1 (one entry a row), at most every entry.
int LegendColumnsThatFit(const std::vector<int>& entryWidths, int width, int spacing);
// How many time labels the time axis asks for: each gets one and a half label
// widths (the steps never set two closer than a label, TimeTicks). At least 1.
int TimeTickCount(int axisWidth, int labelWidth);
// The smallest whole step of time (seconds: 1, 2, 5, 10, 15, 30 s, 1, 2, 5,
// 10, 15, 30 min, 1, 2, 3, 6, 12 h, 1, 2, 7, 14 days, then doubling) that is
// at least `wanted` seconds.
double NiceTimeStep(double wanted);
// The time ticks of the range lower..upper (seconds): whole multiples of a
// whole step of at least the range over tickCount and at least minDistance
// (the room a label takes), so the labels stay put while the axis scrolls.
// Where no multiple falls in the range, one tick at its middle (a whole
// second where one is there): the axis never stands without a label.
std::vector<double> TimeTicks(double lower, double upper, int tickCount, double minDistance);

// Layout of the vertical axes added at run time.
struct TLayoutSeries {
    bool Active = false;
    bool UsesChartLeftAxis = false; // the chart's own left (PV) axis
    int AddedAxis = -1;             // index of its added axis, -1 for none
};
struct TLayoutAxis {
    int StoredPosition = 0; // pixels relative to the chart area, negative outside
    bool OtherSide = false; // on the right
};
struct TAxisLayout {
    int LeftMargin = 0;
    int RightMargin = 0;
    std::vector<int> Positions; // per added axis
    std::vector<bool> Visible;  // per added axis
};
constexpr int kAddedAxisWidth = 55;
constexpr int kLeftAxisOffset = 50;
constexpr int kRightAxisOffset = 45;
constexpr int kMaxAddedAxes = 5;

// Series 0 and 1 are the PV and Current series. Used added axes widen the
// margins of their side; each used axis takes the next free place of its side.
TAxisLayout LayoutAxes(const std::vector<TLayoutSeries>& series, const std::vector<TLayoutAxis>& axes,
                       int leftMarginInPixel, int rightMarginInPixel);

} // namespace TrendAxisMath
