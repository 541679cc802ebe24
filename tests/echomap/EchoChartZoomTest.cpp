/*
 * Checks the range arithmetic behind zooming and scrolling: button zoom, custom axes, the
 * horizontal scroll bar and key scrolling. The functions take ranges as values and return a new
 * range or state, so no chart is needed. The scroll bar is tested from axis minimum to position
 * and back, because the two directions must undo each other.
 */
#include "echomap/EchoChartZoom.h"

#include <gtest/gtest.h>

namespace {

TEST(EchoChartZoom, ButtonStepsZoomAroundTheCentre)
{
    struct Case {
        TChartRange in;
        double percent;
        TChartRange out;
    };
    // Each end moves by 2.5 percent of the span, so 10 to 30 moves by 0.5 at both ends. An empty
    // range has nothing to scale and stays.
    const Case cases[] = {
        { { 0, 100 }, kZoomInPercent, { 2.5, 97.5 } },
        { { 0, 100 }, kZoomOutPercent, { -2.5, 102.5 } },
        { { 10, 30 }, kZoomInPercent, { 10.5, 29.5 } },
        { { -80, 0 }, kZoomOutPercent, { -82, 2 } },
        { { 5, 5 }, kZoomInPercent, { 5, 5 } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.percent);
        const TChartRange r = ZoomRangePercent(c.in, c.percent);
        EXPECT_DOUBLE_EQ(r.Min, c.out.Min);
        EXPECT_DOUBLE_EQ(r.Max, c.out.Max);
    }
}

TEST(EchoChartZoom, CustomAxesMoveFivePercentAtEachEnd)
{
    // True zooms in. The step is taken from the span, not from the end values: -40 to 60 spans 100
    // and moves by 5.
    const TChartRange in = StepCustomAxisRange({ 0, 200 }, true);
    EXPECT_DOUBLE_EQ(in.Min, 10);
    EXPECT_DOUBLE_EQ(in.Max, 190);
    const TChartRange out = StepCustomAxisRange({ -40, 60 }, false);
    EXPECT_DOUBLE_EQ(out.Min, -45);
    EXPECT_DOUBLE_EQ(out.Max, 65);
}

TEST(EchoChartZoom, ZoomOutNeedsTheBottomAxisAboveZero)
{
    EXPECT_FALSE(ZoomOutAllowed(0));
    EXPECT_FALSE(ZoomOutAllowed(-0.5));
    EXPECT_TRUE(ZoomOutAllowed(0.001));
}

TEST(EchoChartZoom, ScrollBarFollowsTheAxisMinimum)
{
    struct Case {
        bool automatic;
        int points;
        double axisMin, dataMin, dataMax;
        TScrollBarSync expected;
    };
    // The position is the axis minimum's share of the data span in percent: (5 - 0) / 10 gives 50.
    // The values 0.125 and 0.375 are exact in binary, so they produce true halves for the
    // rounding.
    const Case cases[] = {
        { true, 100, 5, 0, 10, { false, {} } },   // automatic axis: disabled
        { false, 0, 5, 0, 10, { false, {} } },    // no echo map points
        { false, 10, 5, 0, 10, { true, 50 } },
        { false, 10, 2, 2, 12, { true, 0 } },
        { false, 10, 3, 3, 3, { true, {} } },     // zero span: position untouched
        { false, 10, 0.125, 0, 1, { true, 12 } }, // 12.5 rounds to the even 12
        { false, 10, 0.375, 0, 1, { true, 38 } }, // 37.5 rounds to the even 38
        { false, 10, 0.126, 0, 1, { true, 13 } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.axisMin);
        EXPECT_EQ(SyncHorizScrollBar(c.automatic, c.points, c.axisMin, c.dataMin, c.dataMax), c.expected);
    }
}

TEST(EchoChartZoom, ScrollBarPositionKeepsTheAxisWidth)
{
    // Data 0..10, axis 2 wide.
    const auto r50 = RangeForScrollBarPosition(50, { 1, 3 }, 0, 10);
    // Position 50 of the data 0 to 10 puts the start at 5, and the old width of 2 puts the end at
    // 7.
    ASSERT_TRUE(r50);
    EXPECT_DOUBLE_EQ(r50->Min, 5);
    EXPECT_DOUBLE_EQ(r50->Max, 7);
    const auto r0 = RangeForScrollBarPosition(0, { 4, 6 }, 0, 10);
    ASSERT_TRUE(r0);
    EXPECT_DOUBLE_EQ(r0->Min, 0);
    // A start below zero is refused, and so is a range that does not rise.
    EXPECT_FALSE(RangeForScrollBarPosition(10, { 0, 1 }, -5, 5));
    EXPECT_FALSE(RangeForScrollBarPosition(50, { 3, 3 }, 0, 10));
    // Syncing the bar after a move gives the same position back.
    EXPECT_EQ(SyncHorizScrollBar(false, 1, r50->Min, 0, 10).Position, 50);
}

TEST(EchoChartZoom, KeyScrollStaysWithinTheData)
{
    struct Case {
        TChartRange in;
        double delta;
        TChartRange out;
    };
    // At a border the step is shortened and the width kept: 0.2 - 0.5 would start below 0, so the
    // range moves by only 0.2.
    const Case cases[] = {
        { { 2, 4 }, 0.5, { 2.5, 4.5 } },
        { { 2, 4 }, -0.5, { 1.5, 3.5 } },
        { { 0.2, 2.2 }, -0.5, { 0, 2 } },  // stops at the data's start
        { { 7.8, 9.8 }, 0.5, { 8, 10 } },  // stops at the data's end
        { { -1, 11 }, 0.5, { -1, 11 } },   // wider than the data: no move
        { { -1, 11 }, -0.5, { -1, 11 } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.delta);
        const TChartRange r = ScrollRangeWithin(c.in, c.delta, 0, 10);
        EXPECT_DOUBLE_EQ(r.Min, c.out.Min);
        EXPECT_DOUBLE_EQ(r.Max, c.out.Max);
    }
}

} // namespace
