#pragma once
// Zoom and scroll arithmetic of the echo chart: the button zoom steps, the
// custom axes that follow a step, the horizontal scroll bar (0..100) and the
// arrow-key scroll, all on plain value ranges.
#include "windows/TrendAxisMath.h"

#include <optional>

struct TChartRange {
    double Min = 0;
    double Max = 0;
    double Span() const { return Max - Min; }
    bool operator==(const TChartRange&) const = default;
};

inline constexpr double kZoomInPercent = 105.0;
inline constexpr double kZoomOutPercent = 95.0;
// A manual zoom step moves each end of a custom axis by this part of its span.
inline constexpr double kCustomAxisZoomStep = 0.05;
// An arrow key scrolls by this part of the reference span.
inline constexpr double kKeyScrollFraction = 0.01;
inline constexpr int kScrollBarMax = TrendAxisMath::kScrollBarMax;

// Zoom around the centre: above 100 percent narrows the range, below widens
// it; each end moves by half of (percent - 100) percent of the span.
TChartRange ZoomRangePercent(const TChartRange& range, double percent);
// A custom axis after a manual zoom step: each end 5 % of the span inwards
// (zoom in) or outwards (zoom out).
TChartRange StepCustomAxisRange(const TChartRange& range, bool zoomIn);
// "Zoom -" only while the bottom axis starts above zero.
inline bool ZoomOutAllowed(double bottomAxisMinimum) { return bottomAxisMinimum > 0; }

struct TScrollBarSync {
    bool Enabled = false;
    std::optional<int> Position; // unset: leave the bar where it is
    bool operator==(const TScrollBarSync&) const = default;
};
// The bar is disabled while the bottom axis is automatic or the echo map has
// no points; else its position is the axis minimum's place in the data's X
// span, rounded half to even (unset for a zero span).
TScrollBarSync SyncHorizScrollBar(bool bottomAxisAutomatic, int echoMapPointCount, double axisMinimum, double dataMinX,
                                  double dataMaxX);
// The axis range for a bar position: it keeps the axis' width; none when the
// result would not rise or would start below zero.
std::optional<TChartRange> RangeForScrollBarPosition(int position, const TChartRange& axis, double dataMinX,
                                                     double dataMaxX);
// Shifts the range by delta without moving an end past the data's limits
// (a range already past a limit does not move further that way).
TChartRange ScrollRangeWithin(const TChartRange& range, double delta, double dataMin, double dataMax);
