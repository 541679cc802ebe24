#include "echomap/EchoChartAxisLayout.h"

#include <gtest/gtest.h>

namespace {

using Series = std::vector<TArrangeSeriesInfo>;

// Six fixed series with the echo map (2) on the left axis, plus run-time series.
Series BaseSeries(bool echoMapActive = true)
{
    Series s(6);
    s[0] = { true, -1, true };
    s[2] = { echoMapActive, -1, true };
    return s;
}

struct AxisLayoutFixture : ::testing::Test {
    TEchoChartAxisLayout layout;
    void SetUp() override { layout.SetFormAxes(2); }
};

TEST_F(AxisLayoutFixture, AtMostFiveCustomAxesWithTheFormsTwoCounted)
{
    EXPECT_EQ(layout.ExtraAxisNum(), 2);
    EXPECT_EQ(layout.AddAxis("a", -50, false), 2);
    EXPECT_EQ(layout.AddAxis("b", -100, false), 3);
    EXPECT_EQ(layout.AddAxis("c", -50, true), 4);
    EXPECT_FALSE(layout.CanAddAxis());
    EXPECT_EQ(layout.AddAxis("d", -150, false), -1);
    const auto poz = layout.ExtraAxisPozVekt();
    EXPECT_EQ(poz[0], TAxisPozVektType {});
    EXPECT_EQ(poz[1], TAxisPozVektType {});
    EXPECT_EQ(poz[3], (TAxisPozVektType { -100, "b" }));
}

TEST_F(AxisLayoutFixture, DeletingAnAxisDropsItsOwnPositionEntry)
{
    layout.AddAxis("a", -50, false);
    layout.AddAxis("b", -100, false);
    layout.AddAxis("c", -150, false);
    EXPECT_EQ(layout.DeleteAxis("b"), 3);
    EXPECT_EQ(layout.DeleteAxis("b"), -1);
    EXPECT_EQ(layout.DeleteAxis(""), -1); // the form's unnamed axes are never deleted
    auto poz = layout.ExtraAxisPozVekt();
    // "c" keeps its own position at its new index; the freed slot is the last.
    EXPECT_EQ(poz[2], (TAxisPozVektType { -50, "a" }));
    EXPECT_EQ(poz[3], (TAxisPozVektType { -150, "c" }));
    EXPECT_EQ(poz[4], TAxisPozVektType {});
    // Adding again reuses the freed entry.
    EXPECT_EQ(layout.AddAxis("d", -200, true), 4);
    poz = layout.ExtraAxisPozVekt();
    EXPECT_EQ(poz[4], (TAxisPozVektType { -200, "d" }));
    EXPECT_TRUE(layout.IsOtherSide(4));
    EXPECT_FALSE(layout.IsVertical(0));
}

TEST_F(AxisLayoutFixture, MarginsGrowBy55PerUsedAxisOfTheirSide)
{
    layout.AddAxis("l1", -50, false);
    layout.AddAxis("l2", -100, false);
    layout.AddAxis("r1", -20, true);
    struct Case {
        bool l1, l2, r1;
        int left, right;
    };
    const Case cases[] = {
        { false, false, false, 10, 10 },
        { true, false, false, 65, 10 },
        { true, true, false, 120, 10 },
        { true, true, true, 120, 65 },
        { false, false, true, 10, 65 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.left * 1000 + c.right);
        Series s = BaseSeries();
        s.push_back({ c.l1, 2, false });
        s.push_back({ c.l2, 3, false });
        s.push_back({ c.r1, 4, false });
        const auto a = layout.Arrange(s, true);
        ASSERT_TRUE(a);
        EXPECT_EQ(a->LeftMargin, c.left);
        EXPECT_EQ(a->RightMargin, c.right);
    }
}

TEST_F(AxisLayoutFixture, PositionsTakeTheSideOffsets)
{
    layout.AddAxis("l1", -50, false);
    layout.AddAxis("l2", -100, false);
    layout.AddAxis("r1", -20, true);
    Series s = BaseSeries();
    s.push_back({ true, 2, false });
    s.push_back({ true, 3, false });
    s.push_back({ true, 4, false });
    auto a = layout.Arrange(s);
    ASSERT_TRUE(a);
    EXPECT_EQ(a->Positions[2], -50); // left axis in use: no left offset
    EXPECT_EQ(a->Positions[3], -100);
    EXPECT_EQ(a->Positions[4], -20 + 45);
    EXPECT_FALSE(a->Positions[0]);
    EXPECT_TRUE(a->VerticalAxesVisible);

    // Without an active series on the chart's left axis the left axes move in by 50.
    s[0].Active = s[2].Active = false;
    a = layout.Arrange(s);
    ASSERT_TRUE(a);
    EXPECT_EQ(a->Positions[2], 0);
    EXPECT_EQ(a->Positions[3], -50);
}

TEST_F(AxisLayoutFixture, UsedAxesCloseUpIntoTheirSidesFirstPositions)
{
    layout.AddAxis("l1", -50, false);
    layout.AddAxis("l2", -100, false);
    layout.AddAxis("l3", -150, false);
    Series s = BaseSeries();
    s.push_back({ false, 2, false });
    s.push_back({ true, 3, false });
    s.push_back({ true, 4, false });
    const auto a = layout.Arrange(s);
    ASSERT_TRUE(a);
    // The first used left axis takes the first left position, not the empty
    // entry of the window's own horizontal axis 0.
    EXPECT_EQ(a->Positions[3], -50);
    EXPECT_EQ(a->Positions[4], -100);
    EXPECT_FALSE(a->Positions[2]);
}

TEST_F(AxisLayoutFixture, ArrangementRunsWhenActiveCountOrAxesChange)
{
    Series s = BaseSeries();
    EXPECT_FALSE(layout.Arrange(Series(2))); // fewer than 3 series
    ASSERT_TRUE(layout.Arrange(s));
    EXPECT_EQ(layout.ExtraSeriesAktNum(), 2);
    EXPECT_FALSE(layout.Arrange(s)); // nothing changed
    // A new axis forces the next arrangement although the series count stays.
    layout.AddAxis("l1", -50, false);
    EXPECT_TRUE(layout.Arrange(s));
    EXPECT_FALSE(layout.Arrange(s));
    layout.DeleteAxis("l1");
    EXPECT_TRUE(layout.Arrange(s));
    s[0].Active = false;
    EXPECT_TRUE(layout.Arrange(s));
    EXPECT_TRUE(layout.Arrange(s, true));
}

TEST_F(AxisLayoutFixture, VerticalAxesHideWhenNoSeriesIsActive)
{
    layout.AddAxis("l1", -50, false);
    Series s(6);
    s.push_back({ false, 2, false });
    const auto a = layout.Arrange(s, true);
    ASSERT_TRUE(a);
    EXPECT_FALSE(a->VerticalAxesVisible);
}

TEST_F(AxisLayoutFixture, MarginSettersReportChanges)
{
    EXPECT_FALSE(layout.SetLeftManginInPixel(10));
    EXPECT_TRUE(layout.SetLeftManginInPixel(20));
    EXPECT_TRUE(layout.SetRightManginInPixel(30));
    const auto a = layout.Arrange(BaseSeries(), true);
    ASSERT_TRUE(a);
    EXPECT_EQ(a->LeftMargin, 20);
    EXPECT_EQ(a->RightMargin, 30);
}

} // namespace
