/*
 * Tests two lists: the setting points of a threshold, and the points of a threshold map with its
 * distance and amplitude columns. The larger tests put the overloads of one operation into a table
 * of lambdas and run the same checks over every row, so overloads that differ in how they find a
 * point or receive units must agree except where the row says otherwise. Values planted beforehand
 * reveal what a short form resets, what it keeps and what it fills from the columns. The remaining
 * tests cover the order of notices and the setting of units one part at a time.
 */
#include "tables/ThresholdMapItems.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

// ---------------------------------------------------------------- setting points

struct ThresholdSettingsFixture : ::testing::Test {
    // Adds two points with the IDs 1 and 2 and marks both as modified, so that a call which clears
    // the mark can be told from one that leaves it. If an add fails, the fatal assertion ends the
    // setup and the test body is not run with null pointers.
    void SetUp() override
    {
        start = items.AddNewItem(1, true, QStringLiteral("Start"), 1);
        mid = items.AddNewItem(2, true, QStringLiteral("Mid"), 1);
        ASSERT_TRUE(start && mid);
        start->SetModified(true);
        mid->SetModified(true);
    }
    TThresholdSettingsItems items;
    // Kept from AddNewItem, so the tests can inspect a point without using the lookup by ID or
    // caption that they are testing.
    TThresholdSettingsItem* start = nullptr;
    TThresholdSettingsItem* mid = nullptr;
};

TEST_F(ThresholdSettingsFixture, ShortValueFormsPassMetresAndOnlyTheIdFormClearsModified)
{
    struct Case {
        const char* name;
        std::function<bool()> op;
        TThresholdSettingsItem* point;
        bool modifiedAfter;
    };
    // Both rows pass the same values but address different points, so the second does not inherit
    // the first one's result. The caption was added as "Start" and is looked up as "start": upper
    // and lower case do not matter.
    const Case cases[] = {
        { "by id", [&] { return items.SetTHItemValuesTo(2, 100, 101, 30, 4, false, true, -5); }, mid, false },
        { "by caption", [&] { return items.SetTHItemValuesTo(QStringLiteral("start"), 100, 101, 30, 4, false, true, -5); }, start, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Plants 7.0 with the unit ft. The short forms take no distance, and the checks below
        // expect them to write 0.0, code 45 and "m" instead of leaving the old values.
        c.point->SetDistValue(7.0);
        c.point->SetDistValueUnitCode(44);
        c.point->SetDistValueUnitStr(QStringLiteral("ft"));
        ASSERT_TRUE(c.op());
        EXPECT_EQ(c.point->ADCValue(), 100);
        EXPECT_EQ(c.point->DevADCValue(), 101);
        EXPECT_EQ(c.point->DistCoarse(), 30);
        EXPECT_EQ(c.point->WidthCoarse(), 4);
        EXPECT_EQ(c.point->DistValue(), 0.0);
        EXPECT_EQ(c.point->DistValueUnitCode(), 45);
        EXPECT_EQ(c.point->DistValueUnitStr(), QStringLiteral("m"));
        EXPECT_FALSE(c.point->ValueOkValid());
        EXPECT_EQ(c.point->ADCOffset(), -5);
        EXPECT_EQ(c.point->Modified(), c.modifiedAfter);
    }
    // An unknown caption gives false; no point is created for it.
    EXPECT_FALSE(items.SetTHItemValuesTo(QStringLiteral("End"), 1, 1, 1, 1, true, true, 0));
}

TEST_F(ThresholdSettingsFixture, MaxMinLimitsByIdOrCaptionGuardTheValues)
{
    struct Case {
        const char* name;
        std::function<bool(const TThresholdLimit<uint16_t>&, const TThresholdLimit<uint16_t>&, const TThresholdLimit<double>&)> op;
        TThresholdSettingsItem* point;
    };
    // "MID" finds the point added as "Mid", so this lookup ignores case as well.
    const Case cases[] = {
        { "by id", [&](auto& a, auto& c, auto& d) { return items.SetTHItemMaxMinValues(1, a, c, d); }, start },
        { "by caption", [&](auto& a, auto& c, auto& d) { return items.SetTHItemMaxMinValues(QStringLiteral("MID"), a, c, d); }, mid },
    };
    // The order is maximum, its check switch, minimum, its check switch. In dist the maximum of
    // 12.5 is stored but not enforced, while the minimum of 0.5 is.
    const TThresholdLimit<uint16_t> adc { 4095, true, 10, true };
    const TThresholdLimit<uint16_t> coarse { 200, true, 0, false };
    const TThresholdLimit<double> dist { 12.5, false, 0.5, true };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int notices = 0;
        TThresholdSettingsItemEventLink link;
        link.OnChanged = [&](TObject*) { ++notices; };
        // Registered before the call under test, so the notices of that call are counted from the
        // first one.
        c.point->RegisterLink(&link);
        ASSERT_TRUE(c.op(adc, coarse, dist));
        EXPECT_EQ(notices, 1); // the twelve fields in one bracket
        EXPECT_EQ(c.point->Limit_ADC_Value(), adc);
        EXPECT_EQ(c.point->Limit_DistCoarseValue(), coarse);
        EXPECT_EQ(c.point->Limit_DistValue(), dist);
        // The limits now refuse values outside them, bounds included as allowed.
        c.point->SetADCValue(4095);
        c.point->SetADCValue(4096);
        EXPECT_EQ(c.point->ADCValue(), 4095);
        // 201 leaves the old 0 in place and is not cut to 200; likewise 0.25 below does not become
        // 0.5. A refused value is dropped, not clamped to the nearest bound.
        c.point->SetDistCoarse(201);
        EXPECT_EQ(c.point->DistCoarse(), 0);
        c.point->SetDistValue(0.25);
        EXPECT_EQ(c.point->DistValue(), 0.0);
        c.point->SetDistValue(99.0); // the maximum check is off
        EXPECT_EQ(c.point->DistValue(), 99.0);
        // The link and its counter are locals of this loop pass, so the link is taken off before
        // they go out of scope.
        c.point->UnRegisterLink(&link);
    }
    EXPECT_FALSE(items.SetTHItemMaxMinValues(QStringLiteral("End"), adc, coarse, dist));
    // Only the IDs 1 and 2 exist, so 7 is reported as not found.
    EXPECT_FALSE(items.SetTHItemMaxMinValues(7, adc, coarse, dist));
}

// ---------------------------------------------------------------- threshold map

struct MapFormCase {
    const char* name;
    // Runs one overload on a prepared map and returns the point it wrote, or null on failure.
    std::function<TThresholdMapItem*(TThresholdMapItems&)> op;
    int index;
    double dist;
    double ampl;
    const char* distStr;
    uint8_t distCode;
    const char* amplStr;
    uint8_t amplCode;
    // Expected raw value: 0 for a new point made without one, 77 where the form takes it, and 5
    // for updates, which keep the value the point already had.
    uint16_t ad;
};

// Updates return a bool while adding and inserting return the point; this brings both to one
// shape. The update rows work on index 0, and a failed update becomes null, which stops the test
// before the point is used.
TThresholdMapItem* UpdatedPoint(TThresholdMapItems& l, bool ok)
{
    return ok ? l.GetItem(0) : nullptr;
}

TEST(ThresholdMapItemsTest, AddInsertAndUpdateFormsFillThePoint)
{
    const QString m = QStringLiteral("m");
    const QString dB = QStringLiteral("dB");
    // The uint8_t casts select the overloads that take unit codes. Forms given only texts leave
    // the codes at 0, so a code is not looked up from its text; the column forms fill in ft with
    // 44 and dB with 244. An added point gets index 2 because two are already there.
    const MapFormCase cases[] = {
        { "add, codes", [&](auto& l) { return l.AddNewItem(2.0, uint8_t(45), 3.0, uint8_t(246)); }, 2, 2.0, 3.0, "", 45, "", 246, 0 },
        { "add, texts", [&](auto& l) { return l.AddNewItem(2.0, m, 3.0, dB); }, 2, 2.0, 3.0, "m", 0, "dB", 0, 0 },
        { "add, column units", [&](auto& l) { return l.AddNewItem(2.0, 3.0); }, 2, 2.0, 3.0, "ft", 44, "dB", 244, 0 },
        { "insert, column units", [&](auto& l) { return l.InsertNewItem(1, 2.0, 3.0); }, 1, 2.0, 3.0, "ft", 44, "dB", 244, 0 },
        { "insert, raw value", [&](auto& l) { return l.InsertNewItem(0, uint16_t(77), 2.0, 3.0); }, 0, 2.0, 3.0, "ft", 44, "dB", 244, 77 },
        { "update, codes", [&](auto& l) { return UpdatedPoint(l, l.UpdateItem(0, 2.0, uint8_t(45), 3.0, uint8_t(246))); }, 0, 2.0, 3.0, "", 45, "", 246, 5 },
        { "update, texts", [&](auto& l) { return UpdatedPoint(l, l.UpdateItem(0, 2.0, m, 3.0, dB)); }, 0, 2.0, 3.0, "m", 0, "dB", 0, 5 },
        { "update, column units", [&](auto& l) { return UpdatedPoint(l, l.UpdateItem(0, 2.0, 3.0)); }, 0, 2.0, 3.0, "ft", 44, "dB", 244, 5 },
    };
    for (const MapFormCase& c : cases) {
        SCOPED_TRACE(c.name);
        TThresholdMapItems map;
        // Set before any point is added, since the column forms take their units from here.
        map.SetDistAndAmplUnit(QStringLiteral("ft"), 44, QStringLiteral("dB"), 244);
        // The raw values 5 and 6 tell the two points apart, so an update that hit the wrong one
        // would show.
        map.AddNewItem(uint16_t(5), 0.5, 0.5, nullptr);
        map.AddNewItem(uint16_t(6), 0.7, 0.7, nullptr);
        // Cleared on purpose: the update rows must set the flag again, which a point that was
        // valid all along could not show.
        map.GetItem(0)->SetValueOkValidProp(false);
        TThresholdMapItem* p = c.op(map);
        ASSERT_TRUE(p);
        EXPECT_EQ(p->Index(), c.index);
        EXPECT_EQ(p->DistValue(), c.dist);
        EXPECT_EQ(p->AmplValue(), c.ampl);
        EXPECT_EQ(p->DistUnitStr(), QString::fromLatin1(c.distStr));
        EXPECT_EQ(p->DistUnitCode(), c.distCode);
        EXPECT_EQ(p->AmplUnitStr(), QString::fromLatin1(c.amplStr));
        EXPECT_EQ(p->AmplUnitCode(), c.amplCode);
        EXPECT_EQ(p->ADValue(), c.ad);
        EXPECT_TRUE(p->ValueOkValid());
        EXPECT_TRUE(p->DistValueValid());
        // The short forms never link a setting point and keep the neutral group, type and lock.
        EXPECT_EQ(p->ThresholdSettingsItem(), nullptr);
        EXPECT_EQ(p->GroupID(), -1);
        EXPECT_EQ(p->TypeID(), -1);
        EXPECT_FALSE(p->EditableThisPoint());
        EXPECT_FALSE(p->Locked());
    }
    TThresholdMapItems empty;
    // With no point at index 0 an update returns false and does not add one.
    EXPECT_FALSE(empty.UpdateItem(0, 1.0, uint8_t(45), 1.0, uint8_t(244)));
    EXPECT_FALSE(empty.UpdateItem(0, 1.0, QStringLiteral("m"), 1.0, QStringLiteral("dB")));
}

TEST(ThresholdMapItemsTest, EnabledChangeReachesLinksBeforeTheOwnHandler)
{
    TThresholdMapItems map;
    std::vector<std::string> calls;
    TThresholdMapItemsEventLinks first;
    TThresholdMapItemsEventLinks second;
    // Also checks the sender: a notice from anything but the map would be recorded as "?" and
    // spoil the comparison.
    first.OnEnabledStateChanged = [&](TObject* s) { calls.push_back(s == &map ? "first" : "?"); };
    second.OnEnabledStateChanged = [&](TObject*) { calls.push_back("second"); };
    map.OnEnabledStateChanged = [&](TObject*) { calls.push_back("own"); };
    map.RegisterLink(&first);
    map.RegisterLink(&second);
    map.SetEnabled(true); // unchanged: nothing
    map.SetEnabled(false);
    EXPECT_EQ(calls, (std::vector<std::string> { "first", "second", "own" }));
    EXPECT_FALSE(map.Enabled());
}

TEST(ThresholdMapItemsTest, OneArgumentUnitFormsSetOnlyTheirPart)
{
    TThresholdMapItems map;
    // Text and code are set in separate calls. If one call reset the other part, the text from the
    // first would be gone after the second.
    map.SetDistValueUnit(QStringLiteral("m"));
    map.SetDistValueUnit(uint8_t(45));
    map.SetAmplValueUnit(QStringLiteral("mV"));
    map.SetAmplValueUnit(uint8_t(246));
    // The column units are read through a new point, which takes them over when it is added.
    TThresholdMapItem* p = map.AddNewItem(1.0, 2.0);
    EXPECT_EQ(p->DistUnitStr(), QStringLiteral("m"));
    EXPECT_EQ(p->DistUnitCode(), 45);
    EXPECT_EQ(p->AmplUnitStr(), QStringLiteral("mV"));
    EXPECT_EQ(p->AmplUnitCode(), 246);
}

} // namespace
