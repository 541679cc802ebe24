// Zoom, scroll, axis layout and axis titles of the trend chart, without a display.
#include "windows/TrendAxisMath.h"
#include "windows/TrendSamples.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

using namespace TrendAxisMath;

namespace {

TEST(TrendAxisMath, ButtonZoomKeepsTheCentre)
{
    const TAxisRange r { 100, 200 };
    const TAxisRange in = ZoomAroundCentre(r, kZoomInPercent);
    EXPECT_DOUBLE_EQ((in.Min + in.Max) / 2, 150);
    EXPECT_NEAR(in.Width(), 100 * 100 / 105.0, 1e-9);
    const TAxisRange out = ZoomAroundCentre(r, kZoomOutPercent);
    EXPECT_NEAR(out.Width(), 100 * 100 / 95.0, 1e-9);
    EXPECT_EQ(ZoomAroundCentre(r, 0), r);

    EXPECT_EQ(ZoomAddedAxis({ 0, 10 }, true), (TAxisRange { 0.5, 9.5 }));
    EXPECT_EQ(ZoomAddedAxis({ 0, 10 }, false), (TAxisRange { -0.5, 10.5 }));
}

TEST(TrendAxisMath, ArrowScrollStaysWithinTheData)
{
    struct Case {
        TAxisRange range;
        int direction;
        TAxisRange expected;
    } cases[] = {
        { { 10, 20 }, -1, { 9.9, 19.9 } },  // 1 % of the width
        { { 10, 20 }, +1, { 10.1, 20.1 } },
        { { 0.05, 10.05 }, -1, { 0, 10 } }, // only as far as the first point
        { { 0, 10 }, -1, { 0, 10 } },       // already there
        { { 90, 100 }, +1, { 90, 100 } },   // newest point at the right edge
        { { 10, 20 }, 0, { 10, 20 } },
    };
    for (const auto& c : cases) {
        const TAxisRange got = ScrollByArrow(c.range, c.direction, 0, 100);
        EXPECT_NEAR(got.Min, c.expected.Min, 1e-9);
        EXPECT_NEAR(got.Max, c.expected.Max, 1e-9);
    }
}

TEST(TrendAxisMath, ScrollBarPositionAndBack)
{
    EXPECT_EQ(ScrollBarPosition(0, 0, 100), 0);
    EXPECT_EQ(ScrollBarPosition(25, 0, 100), 25);
    EXPECT_EQ(ScrollBarPosition(100, 0, 100), 100);
    EXPECT_EQ(ScrollBarPosition(33.6, 0, 100), 34);
    EXPECT_EQ(ScrollBarPosition(-5, 0, 100), 0) << "an axis before the data keeps the bar in range";
    // One point (or equal time stamps) has no spread: never a division by zero.
    EXPECT_EQ(ScrollBarPosition(45000.5, 45000.5, 45000.5), 0);
    EXPECT_EQ(ScrollBarPosition(std::nan(""), 0, 100), 0);

    TAxisRange r;
    ASSERT_TRUE(RangeFromScrollBar(40, 1000, 2000, 50, r));
    EXPECT_DOUBLE_EQ(r.Min, 1400);
    EXPECT_DOUBLE_EQ(r.Max, 1450);
    EXPECT_EQ(ScrollBarPosition(r.Min, 1000, 2000), 40);
    EXPECT_FALSE(RangeFromScrollBar(0, -10, 10, 5, r)) << "negative minimum";
    EXPECT_FALSE(RangeFromScrollBar(50, 0, 10, 0, r)) << "no width";
}

TEST(TrendAxisMath, AutoScrollKeepsTheWidth)
{
    const TAxisRange r = AutoScrollRange(45000.5, 0.01);
    EXPECT_DOUBLE_EQ(r.Max, 45000.5 + kOneSecond);
    EXPECT_NEAR(r.Width(), 0.01, 1e-9);
}

TEST(TrendAxisMath, AxisTitlesWithUnitAndMode)
{
    struct Case {
        const char* title;
        const char* unit;
        const char* mode;
        const char* withUnit;
        const char* withMode;
    } cases[] = {
        { "PV", "m", "Level", "PV [m]", "PV - (Level)" },
        { "PV [ft]", "m", "Level", "PV [m]", "PV [ft] - (Level)" },
        { "PV [ft] - (Distance)", "m", "Level", "PV [m] - (Distance)", "PV [ft] - (Level)" },
        { "PV [ft] - (Distance)", "", "", "PV - (Distance)", "PV [ft]" },
        { "PV - (Distance)", "m", "Distance", "PV [m] - (Distance)", "PV - (Distance)" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        const QString title = QString::fromLatin1(c.title);
        EXPECT_EQ(SetAxisUnitInTitle(title, QString::fromLatin1(c.unit)), QString::fromLatin1(c.withUnit));
        EXPECT_EQ(SetAxisModeInTitle(title, QString::fromLatin1(c.mode)), QString::fromLatin1(c.withMode));
    }
    EXPECT_EQ(AxisTitleUnit(QStringLiteral("PV [m] - (Level)")), QStringLiteral("m"));
    EXPECT_EQ(AxisTitleMode(QStringLiteral("PV [m] - (Level)")), QStringLiteral("Level"));
    EXPECT_TRUE(AxisTitleUnit(QStringLiteral("PV [m")).isEmpty());
}

TEST(TrendAxisMath, SeriesShortcuts)
{
    EXPECT_EQ(SeriesShortcutText(0), QStringLiteral("Shift+0"));
    EXPECT_EQ(SeriesShortcutText(9), QStringLiteral("Shift+9"));
    EXPECT_EQ(SeriesShortcutText(10), QStringLiteral("Shift+A"));
    EXPECT_EQ(SeriesShortcutText(35), QStringLiteral("Shift+Z"));
    EXPECT_TRUE(SeriesShortcutText(36).isEmpty());
    EXPECT_TRUE(SeriesShortcutText(-1).isEmpty());
}

TEST(TrendAxisMath, AddedAxesWidenTheirSideAndTakeTheFreePlaces)
{
    // PV on the chart's left axis, Current on the right, three added axes: two left, one right.
    const std::vector<TLayoutAxis> axes { { -55, false }, { -110, false }, { -55, true } };
    std::vector<TLayoutSeries> series { { true, true, -1 }, { true, false, -1 }, { false, false, 0 },
                                        { false, false, 1 }, { false, false, 2 } };
    TAxisLayout l = LayoutAxes(series, axes, 10, 10);
    EXPECT_EQ(l.LeftMargin, 10);
    EXPECT_EQ(l.RightMargin, 10);
    EXPECT_EQ(l.Visible, (std::vector<bool> { false, false, false }));

    series[3].Active = true; // the second left axis alone takes the first left place
    l = LayoutAxes(series, axes, 10, 10);
    EXPECT_EQ(l.LeftMargin, 10 + 55);
    EXPECT_EQ(l.Positions[1], -55);
    EXPECT_EQ(l.Visible, (std::vector<bool> { false, true, false }));

    series[2].Active = series[4].Active = true;
    l = LayoutAxes(series, axes, 10, 10);
    EXPECT_EQ(l.LeftMargin, 10 + 2 * 55);
    EXPECT_EQ(l.RightMargin, 10 + 55);
    EXPECT_EQ(l.Positions, (std::vector<int> { -55, -110, -55 }));

    series[0].Active = series[1].Active = false; // chart axes unused: added axes move in
    l = LayoutAxes(series, axes, 10, 10);
    EXPECT_EQ(l.Positions, (std::vector<int> { -55 + 50, -110 + 50, -55 + 45 }));

    EXPECT_EQ(LayoutAxes({ { true, true, -1 }, { true, false, -1 } }, {}, 7, 8).LeftMargin, 7);
}

TEST(TrendSamples, PointsJoinTheirSampleOrStartANewOne)
{
    TTrendSamples s;
    s.AddSeries();
    s.AddSeries();
    EXPECT_FALSE(s.AddPoint(2, 1, 1));
    s.MarkNewSample();
    s.AddPoint(0, 10, 1.5);
    s.AddPoint(1, 10, 2.5);
    s.MarkNewSample();
    s.AddPoint(0, 10, 3.5); // same time stamp, new sample
    s.AddPoint(0, 10, 4.5); // series already has a value here: yet another sample
    ASSERT_EQ(s.SampleCount(), 3);
    EXPECT_EQ(s.Value(0, 1), 3.5);
    EXPECT_FALSE(s.HasValue(1, 1));
    EXPECT_EQ(s.Value(0, 2), 4.5);
    EXPECT_TRUE(s.IsSeriesEmpty(2));
    EXPECT_FALSE(s.IsSeriesEmpty(1));
    s.MarkNewSample();
    s.AddPoint(1, 5, 0); // a clock set back
    TDateTime lo = 0, hi = 0;
    ASSERT_TRUE(s.TimeRange(lo, hi));
    EXPECT_EQ(lo, 5);
    EXPECT_EQ(hi, 10);
    s.Clear();
    EXPECT_EQ(s.SampleCount(), 0);
    EXPECT_TRUE(s.IsSeriesEmpty(0));
    EXPECT_FALSE(s.TimeRange(lo, hi));
}

// The kept value range of every series against a scan of all its samples,
// after each step of points that join, start samples, carry NaNs and after a clear.
TEST(TrendSamples, ValueRangeEqualsAScanOfTheSamples)
{
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    constexpr double inf = std::numeric_limits<double>::infinity();
    struct Step {
        int series;   // -1: clear, -2: new sample mark, -3: add a series
        double time;
        double value;
    } steps[] = {
        { -2, 0, 0 }, { 0, 1, 5 },    { 1, 1, nan }, // a NaN alone gives no range
        { -2, 0, 0 }, { 0, 2, -3 },   { 1, 2, 7 },   { -2, 0, 0 }, { 0, 3, 4 },
        { 1, 3, 7 },  { 1, 3, 9 },                   // same stamp twice: the second starts a sample
        { -3, 0, 0 }, { -2, 0, 0 },   { 2, 4, 0.5 }, { -2, 0, 0 }, { 0, 1, 100 }, // clock set back
        { -2, 0, 0 }, { 2, 5, -inf }, { -1, 0, 0 },  { -2, 0, 0 }, { 1, 6, 2 },
        { -2, 0, 0 }, { 1, 7, 1 },    { 0, 7, nan }, { 2, 7, 3 },
    };
    TTrendSamples s;
    s.AddSeries();
    s.AddSeries();
    int stepIndex = 0;
    for (const Step& step : steps) {
        if (step.series == -1)
            s.Clear();
        else if (step.series == -2)
            s.MarkNewSample();
        else if (step.series == -3)
            s.AddSeries();
        else
            s.AddPoint(step.series, step.time, step.value);
        for (int series = 0; series < s.SeriesCount(); ++series) {
            bool any = false;
            double lo = 0, hi = 0;
            for (int i = 0; i < s.SampleCount(); ++i) {
                if (!s.HasValue(series, i))
                    continue;
                const double v = s.Value(series, i);
                lo = any ? std::min(lo, v) : v;
                hi = any ? std::max(hi, v) : v;
                any = true;
            }
            double keptLo = 0, keptHi = 0;
            const bool kept = s.ValueRange(series, keptLo, keptHi);
            ASSERT_EQ(kept, any) << "step " << stepIndex << " series " << series;
            if (any) {
                EXPECT_EQ(keptLo, lo) << "step " << stepIndex << " series " << series;
                EXPECT_EQ(keptHi, hi) << "step " << stepIndex << " series " << series;
            }
        }
        ++stepIndex;
    }
    double lo = 0, hi = 0;
    EXPECT_FALSE(s.ValueRange(3, lo, hi)) << "a series that does not exist";
}

// A narrow chart (the side panels shown) wraps the legend rather than cut its
// texts, and asks for fewer time labels rather than overprint them.
TEST(TrendAxisMath, LegendColumnsAndTimeLabelsFitTheChartWidth)
{
    const std::vector<int> entries { 40, 70, 45, 50, 120 }; // PV, Current, LEV, TOT1, Echo-Amplitude
    struct Case {
        int width, columns;
    };
    for (const Case& c : { Case { 1000, 5 }, Case { 345, 5 }, Case { 344, 4 }, Case { 270, 3 }, Case { 200, 2 },
                           Case { 100, 1 }, Case { 0, 1 } })
        EXPECT_EQ(TrendAxisMath::LegendColumnsThatFit(entries, c.width, 5), c.columns) << c.width;
    EXPECT_EQ(TrendAxisMath::LegendColumnsThatFit({}, 500, 5), 1);

    EXPECT_EQ(TrendAxisMath::NiceTimeStep(0.3), 1);
    EXPECT_EQ(TrendAxisMath::NiceTimeStep(25), 30);
    EXPECT_EQ(TrendAxisMath::NiceTimeStep(61), 120);
    EXPECT_EQ(TrendAxisMath::NiceTimeStep(5000), 7200);
    EXPECT_EQ(TrendAxisMath::NiceTimeStep(3e6), 2419200 * 2) << "beyond two weeks the step doubles";
    // Labels needing 25 s on a range of 90 s asked for 9 labels: every 30 s,
    // at whole multiples, so they stay put as the axis scrolls.
    struct TickCase {
        const char* name;
        double lower, upper;
        int count;
        double room;
        std::vector<double> ticks;
    };
    const TickCase tickCases[] = {
        { "wide enough", 1000, 1090, 9, 5, { 1000, 1010, 1020, 1030, 1040, 1050, 1060, 1070, 1080, 1090 } },
        { "labels wider than the steps", 1000, 1090, 9, 25, { 1020, 1050, 1080 } },
        // All panels shown: one label asked for on 20 s, the step of 30 s
        // passes by it: the middle of the range gets the label.
        { "no whole step in the range", 1025, 1045, 1, 25, { 1035 } },
        { "less than a second shown", 1000.2, 1000.4, 1, 25, { 1000.3 } },
        { "a day at 4 labels", 0, 86400, 4, 3600, { 0, 21600, 43200, 64800, 86400 } },
        { "nothing shown", 1000, 1000, 3, 25, {} },
    };
    for (const TickCase& c : tickCases) {
        SCOPED_TRACE(c.name);
        const std::vector<double> ticks = TrendAxisMath::TimeTicks(c.lower, c.upper, c.count, c.room);
        ASSERT_EQ(ticks.size(), c.ticks.size());
        for (size_t i = 0; i < ticks.size(); ++i)
            EXPECT_NEAR(ticks[i], c.ticks[i], 1e-9);
    }

    EXPECT_EQ(TrendAxisMath::TimeTickCount(800, 80), 6);
    EXPECT_EQ(TrendAxisMath::TimeTickCount(275, 80), 2) << "the chart between both side panels";
    EXPECT_EQ(TrendAxisMath::TimeTickCount(100, 80), 1);
    EXPECT_EQ(TrendAxisMath::TimeTickCount(400, 0), 1);
}

} // namespace
