// What an echo map and a threshold map do alike: the same cases run over both.
#include "tables/ThresholdMapItems.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

// Declared without a body, so a map type that has no specialisation below fails to compile instead
// of running with wrong names.
template <class TMap>
struct SampleMapTraits;

// Gives the types and scan keys of the echo map the common names used by the shared tests.
template <>
struct SampleMapTraits<TEchoMapItems> {
    using TItem = TEchoMapItem;
    using TLinks = TEchoMapItemsEventLinks;
    // With auto each specialisation keeps the type of its own constant, which the scan functions
    // of that map expect.
    static constexpr auto ByDist = tEMIF_ByDist;
    static constexpr auto ByAmpl = tEMIF_ByAmpl;
};

// The same names for the threshold map; a name added to one specialisation for use in the shared
// tests is needed in both.
template <>
struct SampleMapTraits<TThresholdMapItems> {
    using TItem = TThresholdMapItem;
    using TLinks = TThresholdMapItemsEventLinks;
    static constexpr auto ByDist = tHMIF_ByDist;
    static constexpr auto ByAmpl = tHMIF_ByAmpl;
};

template <class TMap>
class SampleMapItemsTest : public ::testing::Test {
protected:
    using TItem = typename SampleMapTraits<TMap>::TItem;
    using TLinks = typename SampleMapTraits<TMap>::TLinks;

    // Points at 1.0, 2.0, … with amplitudes -1.0, -2.0, …
    void Fill(TMap& map, int count)
    {
        // The units are set before the points are added, because a new point takes the column
        // units at the time it is added.
        map.SetDistAndAmplUnit(QStringLiteral("ft"), 44, QStringLiteral("dB"), 244);
        for (int i = 1; i <= count; ++i)
            map.AddNewItem(double(i), -double(i));
    }
    // Lists the distances in list order. Since Fill gives each point a different distance,
    // comparing the result shows order and membership at once.
    static std::vector<double> Distances(const TMap& map)
    {
        std::vector<double> out;
        for (int i = 0; i < map.Count(); ++i)
            out.push_back(map.GetItem(i)->DistValue());
        return out;
    }
};

using SampleMapTypes = ::testing::Types<TEchoMapItems, TThresholdMapItems>;
// Every TYPED_TEST below runs once for each map type. Because the fixture is a template, the tests
// reach its members through this-> and its types through TestFixture.
TYPED_TEST_SUITE(SampleMapItemsTest, SampleMapTypes);

TYPED_TEST(SampleMapItemsTest, ItemNoticesReachLinksInOrderThenTheOwnHandler)
{
    using TItem = typename TestFixture::TItem;
    TypeParam map;
    typename TestFixture::TLinks first, second;
    std::vector<std::string> calls;
    auto log = [&](const char* who, const char* what) { calls.push_back(std::string(who) + " " + what); };
    // The sender is checked here: if it were not the map, the log would hold "? add" and the
    // comparison would fail.
    first.OnItemAdd = [&](TObject* s, TItem*) { log(s == &map ? "first" : "?", "add"); };
    second.OnItemAdd = [&](TObject*, TItem*) { log("second", "add"); };
    map.OnItemAdd = [&](TObject*, TItem*) { log("own", "add"); };
    first.OnItemChanged = [&](TObject*, TItem*) { log("first", "changed"); };
    map.OnItemChanged = [&](TObject*, TItem*) { log("own", "changed"); };
    first.OnItemDel = [&](TObject*, TItem*) { log("first", "del"); };
    second.OnItemDel = [&](TObject*, TItem*) { log("second", "del"); };
    map.OnItemDel = [&](TObject*, TItem*) { log("own", "del"); };
    // Links are called in the order they are registered, which is what the expected lists below
    // rely on.
    map.RegisterLink(&first);
    map.RegisterLink(&second);

    TItem* p = map.Add();
    ASSERT_TRUE(p);
    // The new point takes the column units: one change after the adds.
    EXPECT_EQ(calls, (std::vector<std::string> { "first add", "second add", "own add", "first changed", "own changed" }));
    calls.clear();
    EXPECT_TRUE(map.Modified());
    // Adding the point has already marked the map as modified; resetting it lets the next check
    // prove that changing a point marks it again.
    map.SetModified(false);
    p->SetDistValue(4.5);
    EXPECT_EQ(calls, (std::vector<std::string> { "first changed", "own changed" }));
    EXPECT_TRUE(map.Modified());
    calls.clear();
    // From here on the first link must stay silent, so the deletion is logged only by the second
    // link and the own handler.
    map.UnRegisterLink(&first);
    EXPECT_TRUE(map.DelItem(0));
    // Told as it is deleted and again as it leaves the list.
    EXPECT_EQ(calls, (std::vector<std::string> { "second del", "own del", "second del", "own del" }));
    // The map is now empty, so index 0 is out of range and the call is refused.
    EXPECT_FALSE(map.DelItem(0));
}

TYPED_TEST(SampleMapItemsTest, RefreshFlagTellsItsChangeOnlyOnceAndEverySetOrClear)
{
    TypeParam map;
    typename TestFixture::TLinks link;
    std::vector<std::string> calls;
    link.OnRefreshFlagChanged = [&](TObject*, bool on) { calls.push_back(on ? "link on" : "link off"); };
    link.OnSetRefreshFlag = [&](TObject*) { calls.push_back("link set"); };
    link.OnClearRefreshFlag = [&](TObject*) { calls.push_back("link clear"); };
    map.OnRefreshFlagChanged = [&](TObject*, bool on) { calls.push_back(on ? "own on" : "own off"); };
    map.OnSetRefreshFlag = [&](TObject*) { calls.push_back("own set"); };
    map.OnClearRefreshFlag = [&](TObject*) { calls.push_back("own clear"); };
    map.RegisterLink(&link);

    map.SetRefreshFlag();
    // Setting the flag again is no change: the "on" pair appears once in the log, but the "set"
    // pair appears for both calls. Clearing twice follows the same pattern.
    map.SetRefreshFlag();
    EXPECT_TRUE(map.RefreshFlag());
    map.ClearRefreshFlag();
    map.ClearRefreshFlag();
    EXPECT_FALSE(map.RefreshFlag());
    EXPECT_EQ(calls, (std::vector<std::string> { "link on", "own on", "link set", "own set", "link set", "own set",
                                                 "link off", "own off", "link clear", "own clear", "link clear",
                                                 "own clear" }));
}

TYPED_TEST(SampleMapItemsTest, BracketsAndListSettingsNotifyOnlyOnARealChange)
{
    TypeParam map;
    this->Fill(map, 3);
    int changed = 0, begins = 0, ends = 0, enabled = 0;
    // Hooked in after Fill, so the notices from adding the points are not counted.
    map.OnChanged = [&](TObject*) { ++changed; };
    map.OnBeginUpdate = [&](TObject*) { ++begins; };
    map.OnEndUpdate = [&](TObject*) { ++ends; };
    map.OnEnabledStateChanged = [&](TObject*) { ++enabled; };

    map.SetUplDwlChecked(true); // as it was
    map.SetEnabled(true);
    // Both values equal the defaults, so neither counter may have moved.
    EXPECT_EQ(changed + enabled, 0);
    map.SetUplDwlChecked(false);
    EXPECT_EQ(changed, 1);
    map.SetEnabled(false);
    EXPECT_EQ(enabled, 1);
    EXPECT_FALSE(map.Enabled());

    // begins and ends are not reset, so finding them at 1 below also shows that the settings above
    // opened no bracket.
    changed = 0;
    map.DelAllItems();
    EXPECT_EQ(map.Count(), 0);
    EXPECT_EQ(changed, 1); // one bracket around every delete
    EXPECT_EQ(begins, 1);
    EXPECT_EQ(ends, 1);
}

TYPED_TEST(SampleMapItemsTest, InsertAndMovesKeepTheIndexInsideTheList)
{
    TypeParam map;
    this->Fill(map, 4);
    // The raw value, distance and amplitude are given but no units, so the point has to take them
    // from the columns.
    auto* inserted = map.InsertNewItem(1, uint16_t(33), 9.0, -9.0);
    ASSERT_TRUE(inserted);
    EXPECT_EQ(inserted->ADValue(), 33);
    EXPECT_EQ(inserted->DistUnitStr(), QStringLiteral("ft"));
    EXPECT_EQ(inserted->AmplUnitCode(), 244);
    EXPECT_EQ(this->Distances(map), (std::vector<double> { 1, 9, 2, 3, 4 }));
    // Index 3 holds distance 3. Ten steps up would end at -7, so the move stops at index 0 and the
    // points before it shift down by one.
    map.MoveItemUp(map.GetItem(3), 10);
    EXPECT_EQ(this->Distances(map), (std::vector<double> { 3, 1, 9, 2, 4 }));
    // Index 1 now holds distance 1; ten steps down stop at the last index, 4.
    map.MoveItemDown(map.GetItem(1), 10);
    EXPECT_EQ(this->Distances(map), (std::vector<double> { 3, 9, 2, 4, 1 }));
    // Zero steps and a null point are both accepted and leave the order as it was.
    map.MoveItemDown(map.GetItem(0), 0);
    map.MoveItemUp(nullptr, 1);
    EXPECT_EQ(this->Distances(map), (std::vector<double> { 3, 9, 2, 4, 1 }));
}

TYPED_TEST(SampleMapItemsTest, ScansAndTheZeroDistanceSampleReadThePoints)
{
    using Traits = SampleMapTraits<TypeParam>;
    TypeParam map;
    EXPECT_EQ(map.GetMinItemBy(Traits::ByDist), nullptr);
    // An empty map has no sample to read, and -1.0 is the answer for that.
    EXPECT_EQ(map.GetSampleAtZeroDistance(), -1.0);
    this->Fill(map, 4);
    EXPECT_EQ(map.GetMaxItemBy(Traits::ByDist), map.GetItem(3));
    // Amplitudes run from -1 down to -4, so the largest is at the front while the largest distance
    // is at the back.
    EXPECT_EQ(map.GetMaxItemBy(Traits::ByAmpl), map.GetItem(0));
    map.GetItem(2)->SetAmplValue(std::nan(""));
    // A NaN on either side replaces the candidate: the point after it wins.
    EXPECT_EQ(map.GetMinItemBy(Traits::ByAmpl), map.GetItem(3));
    map.SetIndexOfSampleAtZeroDistance(2);
    // The result is the distance of the sample at the chosen index: index 2 gives 3.0, although
    // its amplitude is NaN by now.
    EXPECT_EQ(map.GetSampleAtZeroDistance(), 3.0);
    // With four points, 4 is one past the last index. The setter takes it, and the reading falls
    // back to -1.0.
    map.SetIndexOfSampleAtZeroDistance(4);
    EXPECT_EQ(map.GetSampleAtZeroDistance(), -1.0);
}

TYPED_TEST(SampleMapItemsTest, AutomaticUnitTextsFollowTheCodesThroughTheListsTable)
{
    // Declared before the map so that it is destroyed after it, as the map keeps a pointer to the
    // table.
    THARTUnitCodeTableComp table;
    TypeParam map;
    map.SetUnitCodeTableComp(&table);
    // The texts match neither code, so a text that was not replaced from the table is easy to tell
    // apart.
    map.SetDistAndAmplUnit(QStringLiteral("x"), 45, QStringLiteral("y"), 244);
    map.AddNewItem(1.0, 2.0);
    // Turning the automatic mode on rewrites the texts of points already in the map, here "x" by
    // the text for code 45.
    map.SetAutoUnitDimByUnitCode(true);
    EXPECT_EQ(map.GetItem(0)->DistUnitStr(), HARTUnitTextByCode(45));
    EXPECT_TRUE(map.GetItem(0)->AutoUnitStrByUnitCodeOn());
    map.GetItem(0)->SetDistUnitStr(QStringLiteral("typed")); // ignored while automatic
    EXPECT_EQ(map.GetItem(0)->DistUnitStr(), HARTUnitTextByCode(45));
    map.SetDistUnitCode(44);
    // The text of the column follows its code as well, not only the texts of the points.
    EXPECT_EQ(map.DistUnitStr(), HARTUnitTextByCode(44));
    // A point added later starts in the automatic mode of its map.
    EXPECT_TRUE(map.AddNewItem(3.0, 4.0)->AutoUnitStrByUnitCodeOn());
    EXPECT_EQ(map.UnitCodeTableComp(), &table);
}

TYPED_TEST(SampleMapItemsTest, AssignCopiesTheSettingsAndEveryPoint)
{
    TypeParam src;
    this->Fill(src, 3);
    // Both flags are true by default, so false is what proves that they were copied.
    src.SetUplDwlChecked(false);
    src.SetEnabled(false);
    src.SetSampleTimeInUSec(2.5);
    src.SetOneSampleDistanceValue(0.25);
    src.SetOneSampleDistanceValueUnitCode(45);
    src.SetOneSampleDistValid(true);
    src.SetIndexOfSampleAtZeroDistance(1);
    src.GetItem(1)->SetADValue(77);

    TypeParam copy;
    // This point must be gone after Assign; if it stayed, the distances would no longer equal
    // those of the source.
    copy.AddNewItem(8.0, 8.0);
    int changed = 0;
    copy.OnChanged = [&](TObject*) { ++changed; };
    EXPECT_TRUE(copy.Assign(&src));
    // Dropping the old point, copying the settings and adding three points all fall under one
    // notice.
    EXPECT_EQ(changed, 1);
    EXPECT_TRUE(copy.Modified());
    EXPECT_EQ(this->Distances(copy), this->Distances(src));
    EXPECT_EQ(copy.GetItem(1)->ADValue(), 77);
    EXPECT_EQ(copy.GetItem(2)->AmplValue(), -3.0);
    EXPECT_FALSE(copy.UplDwlChecked());
    EXPECT_FALSE(copy.Enabled());
    EXPECT_EQ(copy.DistUnitStr(), QStringLiteral("ft"));
    EXPECT_EQ(copy.AmplUnitCode(), 244);
    EXPECT_EQ(copy.SampleTimeInUSec(), 2.5);
    EXPECT_EQ(copy.OneSampleDistanceValue(), 0.25);
    EXPECT_EQ(copy.OneSampleDistanceValueUnitCode(), 45);
    EXPECT_TRUE(copy.OneSampleDistValid());
    // The index 1 was copied, and it reads the distance of the second copied point, 2.0.
    EXPECT_EQ(copy.GetSampleAtZeroDistance(), 2.0);
    // Assigning a map to itself is accepted and reports success.
    EXPECT_TRUE(copy.Assign(&copy));
}

} // namespace
