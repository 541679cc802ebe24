/*
 * Computes new axis ranges for zooming and scrolling and hands them back by value, leaving it to
 * the caller to apply them. The zoom steps and the bar position are worked out here, while the way
 * back from bar to range and the limited shift go through TrendAxisMath.
 */
#include "echomap/EchoChartZoom.h"

#include <algorithm>
#include <cmath>

TChartRange ZoomRangePercent(const TChartRange& range, double percent)
{
    // Dividing by 200 halves the change between the two ends: 105 percent on 0..200 gives 5..195.
    const double delta = range.Span() * (percent - 100.0) / 200.0;
    return { range.Min + delta, range.Max - delta };
}

TChartRange StepCustomAxisRange(const TChartRange& range, bool zoomIn)
{
    const double delta = range.Span() * kCustomAxisZoomStep * (zoomIn ? 1.0 : -1.0);
    return { range.Min + delta, range.Max - delta };
}

TScrollBarSync SyncHorizScrollBar(bool bottomAxisAutomatic, int echoMapPointCount, double axisMinimum, double dataMinX,
                                  double dataMaxX)
{
    TScrollBarSync sync;
    if (bottomAxisAutomatic || echoMapPointCount <= 0)
        return sync;
    sync.Enabled = true;
    const double span = dataMaxX - dataMinX;
    // An axis minimum of 25 in data 0..200 gives 12.5 and so position 12.
    if (span != 0) {
        // The default rounding mode rounds halves to the even neighbour.
        const double pos = std::nearbyint((axisMinimum - dataMinX) * kScrollBarMax / span);
        // The limits keep the value inside int, since converting a larger double is undefined. The
        // position may still lie outside 0..100.
        sync.Position = static_cast<int>(std::clamp(pos, -1e9, 1e9));
    }
    return sync;
}

std::optional<TChartRange> RangeForScrollBarPosition(int position, const TChartRange& axis, double dataMinX,
                                                     double dataMaxX)
{
    TAxisRange r;
    if (!TrendAxisMath::RangeFromScrollBar(position, dataMinX, dataMaxX, axis.Span(), r))
        return std::nullopt;
    return TChartRange { r.Min, r.Max };
}

TChartRange ScrollRangeWithin(const TChartRange& range, double delta, double dataMin, double dataMax)
{
    const TAxisRange r = TrendAxisMath::ShiftWithin({ range.Min, range.Max }, delta, dataMin, dataMax);
    return { r.Min, r.Max };
}
