// Value-name lines of the bound combo, the flat-table combo's mapping and the
// triangle marker.
#include "controls/MyPHComboBoxRules.h"
#include "controls/SmallControlRules.h"
#include "core/ParameterHolderV3.h"

#include <gtest/gtest.h>

TEST(ValueNameLines, SharedCaptionsJoinAndReloadIsNoticed)
{
    TParameterHolderV3 h;
    TBaseParamItem* item = h.Parameters()->Add(0, ptype_Integer, pst_NotSegmented, 3);
    TValueNameList* list = item->ValueNameListsTable()->Add()->ValueNameList();
    auto add = [&](const char* caption, double value) {
        TValueNameListItem* e = list->Add();
        e->SetCaption(QString::fromLatin1(caption));
        e->SetValue(value);
    };
    add("Low", 0);
    add("High", 1);
    add("High", 2);
    add("", 5);
    add("Half", 0.5);
    // Entries with the same caption share a line, their values joined by the separator: High with
    // 1 and 2 becomes "High=1;2". An empty caption is written as one space, and the last argument
    // is the decimal sign, so 0.5 reads "0,5".
    EXPECT_EQ(ValueNameListLines(*list, QLatin1Char('='), ";", QLatin1Char(',')),
              QStringList({"Low=0", "High=1;2", " =5", "Half=0,5"}));
    // Without a separator nothing is joined, and High keeps a line for each value.
    EXPECT_EQ(ValueNameListLines(*list, QLatin1Char('='), "", QLatin1Char('.')),
              QStringList({"Low=0", "High=1", "High=2", " =5", "Half=0.5"}));

    ASSERT_TRUE(item->SelectedValueNameList());
    // The list holds five entries. An index of -1 asks for a reload even though the count of 5
    // matches; index 0 with 5 does not. The four grouped lines never equal five entries, hence the
    // reload each time.
    EXPECT_TRUE(IsValueNameListReloadNeeded(item, -1, 5));
    EXPECT_FALSE(IsValueNameListReloadNeeded(item, 0, 5));
    EXPECT_TRUE(IsValueNameListReloadNeeded(item, 0, 4)) << "grouped lines are rebuilt at every refresh";
    EXPECT_FALSE(IsValueNameListReloadNeeded(nullptr, -1, 0));
}

TEST(FlatTableCombo, EntryValueMapping)
{
    using namespace smallcontrols;
    const QStringList lines{".csv File=0", ".txt File=3", "Odd=x"};
    const QChar eq = QLatin1Char('=');
    EXPECT_EQ(ItemIndexToValue(lines, 1, true, eq), 3);
    EXPECT_EQ(ItemIndexToValue(lines, 2, true, eq), 2) << "no number: the index";
    EXPECT_EQ(ItemIndexToValue(lines, 1, false, eq), 1);
    EXPECT_EQ(ValueToItemIndex(lines, 0, true, eq), 0);
    EXPECT_EQ(ValueToItemIndex(lines, 7, true, eq), -1);
    // With the flag off the value is passed through as the index without a range check: 7 comes
    // back although there are three lines.
    EXPECT_EQ(ValueToItemIndex(lines, 7, false, eq), 7);
}

TEST(Triangle, GeometryOfTheMarkers)
{
    using trianglerules::TrianglePoints;
    // After the direction come width, height, number of triangles, gap and index. The gap is taken
    // off in the pointing direction, so the tip lies at 16 - 4 = 12, halfway down at 8.
    auto pts = TrianglePoints(tdTriangleRight, 16, 16, 1, 4, 0);
    EXPECT_EQ(pts[0], QPoint(0, 0));
    EXPECT_EQ(pts[1], QPoint(12, 8));
    EXPECT_EQ(pts[2], QPoint(0, 16));
    // Width 50, three triangles: slots of 16, the last 2 pixels stay empty.
    pts = TrianglePoints(tdTriangleRight, 50, 16, 3, 4, 2);
    // Index 2 starts at 2 * 16 = 32, and its tip lies at 32 + 16 - 4 = 44.
    EXPECT_EQ(pts[0], QPoint(32, 0));
    EXPECT_EQ(pts[1], QPoint(44, 8));
    pts = TrianglePoints(tdTriangleDown, 16, 30, 2, 4, 1);
    // Pointing down, the height is divided: 30 / 2 gives slots of 15, so index 1 starts at 15 and
    // its tip lies at 15 + 15 - 4 = 26.
    EXPECT_EQ(pts[0], QPoint(0, 15));
    EXPECT_EQ(pts[2], QPoint(8, 26));
    pts = TrianglePoints(tdTriangleUp, 16, 16, 1, 4, 0);
    EXPECT_EQ(pts[0], QPoint(8, 0));
    pts = TrianglePoints(tdTriangleLeft, 16, 16, 1, 4, 0);
    EXPECT_EQ(pts[0], QPoint(0, 8));
    // Pointing left, the tip sits at 0 and the base moves to 12, so the gap lies behind the base.
    EXPECT_EQ(pts[1], QPoint(12, 0));
}

TEST(Triangle, RunningLightCountsInThePointingDirection)
{
    using namespace trianglerules;
    int pos = 0;
    std::vector<int> lit;
    for (int step = 0; step < 6; ++step) {
        int n = 0;
        for (int i = 0; i < 3; ++i)
            n += RunningLightLit(tdTriangleRight, i, pos, 3);
        lit.push_back(n);
        pos = NextRunningLightPosition(pos, 3);
    }
    // Three markers make a cycle of five steps: none, one, two, three, three once more, then none
    // again. The full state is thus held for two steps.
    EXPECT_EQ(lit, (std::vector<int>{0, 1, 2, 3, 3, 0}));
    EXPECT_TRUE(RunningLightLit(tdTriangleRight, 0, 1, 3));
    EXPECT_FALSE(RunningLightLit(tdTriangleLeft, 0, 1, 3));
    EXPECT_TRUE(RunningLightLit(tdTriangleLeft, 2, 1, 3)) << "a left marker lights from its right end";
    EXPECT_TRUE(RunningLightLit(tdTriangleUp, 2, 1, 3)) << "an up marker lights from the bottom";
}
