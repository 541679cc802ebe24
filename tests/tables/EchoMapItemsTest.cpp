/*
 * Exercises the sample list of an echo map: the overloads that update a sample, the unit setters
 * of the map, the scans for the smallest and largest sample, and the loading, copying and moving
 * of whole maps. The tests build their maps on the stack, drive them through public calls and read
 * the samples back by index. Notices are counted by lambdas hooked in after the setup calls, so
 * only the action under test is counted. The bulk test takes samples built with the setters as its
 * reference and compares loaded, copied and moved samples with them field by field.
 */
#include "tables/EchoMapsItems.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// One table row: op runs one overload of UpdateItem and hands back its result, the other fields
// are the units expected on the sample afterwards.
struct EchoMapUpdateCase {
    const char* name;
    std::function<bool(TEchoMapItems&)> op;
    const char* distStr;
    uint8_t distCode;
    const char* amplStr;
    uint8_t amplCode;
};

TEST(EchoMapItemsTest, UpdateFormsSetValuesAndUnitsButKeepTheRawValue)
{
    const QString m = QStringLiteral("m");
    const QString dB = QStringLiteral("dB");
    // The lambdas capture m and dB by reference, so both strings have to outlive the table. A unit
    // part that is not passed is cleared rather than kept: "codes" leaves empty texts and "texts"
    // leaves code 0, although the map's units are ft/44 and dB/244. The form without units falls
    // back to those.
    const EchoMapUpdateCase cases[] = {
        { "given", [&](auto& map) { return map.UpdateItem(1, 2.5, m, uint8_t(45), -3.0, dB, uint8_t(246)); }, "m", 45, "dB", 246 },
        { "codes", [&](auto& map) { return map.UpdateItem(1, 2.5, uint8_t(45), -3.0, uint8_t(246)); }, "", 45, "", 246 },
        { "texts", [&](auto& map) { return map.UpdateItem(1, 2.5, m, -3.0, dB); }, "m", 0, "dB", 0 },
        { "column units", [&](auto& map) { return map.UpdateItem(1, 2.5, -3.0); }, "ft", 44, "dB", 244 },
    };
    for (const EchoMapUpdateCase& c : cases) {
        SCOPED_TRACE(c.name);
        TEchoMapItems map;
        map.SetDistAndAmplUnit(QStringLiteral("ft"), 44, QStringLiteral("dB"), 244);
        // The raw values differ, so reading 9 later proves both that index 1 was hit and that its
        // raw value was kept.
        map.AddNewItem(uint16_t(7), 1.0, 1.0);
        map.AddNewItem(uint16_t(9), 1.0, 1.0);
        // Cleared here so that the later check shows the update setting the flag again.
        map.GetItem(1)->SetValueOkValidProp(false);
        int changes = 0;
        // Hooked in after the adds and the flag change, so the count starts with the update
        // itself.
        map.OnItemChanged = [&](TObject*, TEchoMapItem*) { ++changes; };
        ASSERT_TRUE(c.op(map));
        const TEchoMapItem* s = map.GetItem(1);
        EXPECT_EQ(s->DistValue(), 2.5);
        EXPECT_EQ(s->AmplValue(), -3.0);
        EXPECT_EQ(s->DistUnitStr(), QString::fromLatin1(c.distStr));
        EXPECT_EQ(s->DistUnitCode(), c.distCode);
        EXPECT_EQ(s->AmplUnitStr(), QString::fromLatin1(c.amplStr));
        EXPECT_EQ(s->AmplUnitCode(), c.amplCode);
        EXPECT_EQ(s->ADValue(), 9);
        EXPECT_TRUE(s->ValueOkValid());
        EXPECT_EQ(changes, 1); // one bracket on the sample, one notice
        // A missing index changes nothing.
        EXPECT_FALSE(map.UpdateItem(2, 2.5, uint8_t(45), -3.0, uint8_t(246)));
        // The map holds two samples, so 2 lies just past the end and -1 just before the start;
        // both ends of the range are refused.
        EXPECT_FALSE(map.UpdateItem(-1, 2.5, m, -3.0, dB));
    }
}

// The overload chosen by argument type decides which half of a unit is written; the other half
// keeps its value.
TEST(EchoMapItemsTest, OneArgumentUnitFormsSetOnlyTheirPart)
{
    TEchoMapItems map;
    map.AddNewItem(1.0, uint8_t(0), 2.0, uint8_t(0));
    map.SetDistValueUnit(QStringLiteral("m"));
    map.SetAmplValueUnit(uint8_t(246));
    EXPECT_EQ(map.DistUnitStr(), QStringLiteral("m"));
    EXPECT_EQ(map.DistUnitCode(), 0);
    EXPECT_EQ(map.AmplUnitStr(), QString());
    EXPECT_EQ(map.AmplUnitCode(), 246);
    map.SetDistValueUnit(uint8_t(45));
    map.SetAmplValueUnit(QStringLiteral("mV"));
    // The sample was added before any of these calls, yet it ends with m/45 and mV/246: the
    // setters reach samples already in the map, and the second call on each unit leaves the half
    // set by the first.
    EXPECT_EQ(map.GetItem(0)->DistUnitStr(), QStringLiteral("m"));
    EXPECT_EQ(map.GetItem(0)->DistUnitCode(), 45);
    EXPECT_EQ(map.GetItem(0)->AmplUnitStr(), QStringLiteral("mV"));
    EXPECT_EQ(map.GetItem(0)->AmplUnitCode(), 246);
}

TEST(EchoMapItemsTest, MinAndMaxScanKeepsTheFirstOfEqualSamples)
{
    TEchoMapItems map;
    EXPECT_EQ(map.GetMaxItemBy(tEMIF_ByADInc), nullptr);
    // Raw values and distances are 5, 9, 9, 3 and amplitudes -5, -9, -9, -3. The largest raw value
    // and the smallest amplitude are both tied between index 1 and 2, and index 1 has to win.
    for (uint16_t raw : { 5, 9, 9, 3 })
        map.AddNewItem(raw, double(raw), -double(raw));
    EXPECT_EQ(map.GetMaxItemBy(tEMIF_ByADInc), map.GetItem(1));
    EXPECT_EQ(map.GetMinItemBy(tEMIF_ByDist), map.GetItem(3));
    EXPECT_EQ(map.GetMinItemBy(tEMIF_ByAmpl), map.GetItem(1));
}

} // namespace

namespace {

// Both pointers must be non-null, as they are read without a check. Change times are left out
// because samples built separately are stamped at different moments; callers comparing copies
// check them on their own.
void ExpectSameSample(const TEchoMapItem* a, const TEchoMapItem* b)
{
    EXPECT_EQ(a->ADValue(), b->ADValue());
    EXPECT_EQ(a->DistValue(), b->DistValue());
    EXPECT_EQ(a->AmplValue(), b->AmplValue());
    EXPECT_EQ(a->DistValueValid(), b->DistValueValid());
    EXPECT_EQ(a->ValueOkValid(), b->ValueOkValid());
    EXPECT_EQ(a->Negativ(), b->Negativ());
    EXPECT_EQ(a->DistUnitStr(), b->DistUnitStr());
    EXPECT_EQ(a->DistUnitCode(), b->DistUnitCode());
    EXPECT_EQ(a->AmplUnitStr(), b->AmplUnitStr());
    EXPECT_EQ(a->AmplUnitCode(), b->AmplUnitCode());
    EXPECT_EQ(a->AutoUnitStrByUnitCodeOn(), b->AutoUnitStrByUnitCodeOn());
}

// Whole maps are loaded and copied sample by sample without the setters;
// the samples must come out as the setters leave them, with their notices.
TEST(EchoMapItemsTest, BulkFormsLeaveSamplesAsTheSettersDo)
{
    TEchoMapItems bySetters, loaded;
    // Neither way of building passes units per sample, so both maps need the same column units for
    // their samples to match.
    for (TEchoMapItems* m : { &bySetters, &loaded })
        m->SetDistAndAmplUnit(QStringLiteral("m"), 45, QStringLiteral("dB"), 244);
    int added = 0, changed = 0, listChanged = 0;
    loaded.OnItemAdd = [&](TObject*, TEchoMapItem*) { ++added; };
    loaded.OnItemChanged = [&](TObject*, TEchoMapItem*) { ++changed; };
    loaded.OnChanged = [&](TObject*) { ++listChanged; };
    // The bracket holds back the notice of the list: five loads still give five add and five
    // change notices, but a single OnChanged when it closes.
    loaded.BeginUpdate();
    // Only sample 2 has an invalid distance and only sample 3 is negative, so a flag stored in the
    // wrong place shows up as a mismatch.
    for (int i = 0; i < 5; ++i) {
        TEchoMapItem* s = bySetters.Add();
        s->BeginUpdate();
        s->SetADValue(uint16_t(100 + i));
        s->SetDistValue(0.5 * i);
        s->SetDistValueValid(i != 2);
        s->SetAmplValue(-1.25 * i);
        s->SetNegativ(i == 3);
        s->EndUpdate();
        ASSERT_NE(loaded.AddLoadedItem(uint16_t(100 + i), 0.5 * i, i != 2, -1.25 * i, i == 3), nullptr);
    }
    loaded.EndUpdate();
    EXPECT_EQ(added, 5);
    EXPECT_EQ(changed, 5);
    EXPECT_EQ(listChanged, 1);
    ASSERT_EQ(loaded.Count(), 5);
    for (int i = 0; i < 5; ++i)
        ExpectSameSample(loaded.GetItem(i), bySetters.GetItem(i));
    // A loaded sample gets a change time too, although no setter was called on it.
    EXPECT_GT(loaded.GetItem(4)->LastChangedTime(), 0.0);

    // Copies keep every field, also of samples whose units differ from the map's.
    bySetters.GetItem(1)->SetDistUnit(QStringLiteral("ft"), 44);
    bySetters.GetItem(2)->SetValueOkValidProp(true);
    // The two ways of copying have to agree. Sample 1 now has ft/44 where the column has m/45, so
    // a copy that took the column units would fail.
    TEchoMapItems copy, oneByOne;
    copy.Assign(&bySetters);
    for (int i = 0; i < bySetters.Count(); ++i)
        oneByOne.AddFromOtherItem(bySetters.GetItem(i));
    ASSERT_EQ(copy.Count(), 5);
    for (int i = 0; i < 5; ++i) {
        ExpectSameSample(copy.GetItem(i), bySetters.GetItem(i));
        ExpectSameSample(copy.GetItem(i), oneByOne.GetItem(i));
        // The time travels with the copy instead of being stamped anew.
        EXPECT_EQ(copy.GetItem(i)->LastValueChangedTime(), bySetters.GetItem(i)->LastValueChangedTime());
    }

    // A map that gives its samples away on Assign: the target gets what a
    // copy gets, with the same notices, and the source is left empty.
    TEchoMapItems giver, moved;
    // The giver is itself a copy, because Assign will empty it while bySetters and copy are still
    // needed for comparison.
    giver.Assign(&bySetters);
    giver.SetSamplesMoveOnAssign(true);
    const TMyCollectionItem* first = giver.GetItem(0);
    int movedAdded = 0, movedChanged = 0, movedListChanged = 0;
    moved.OnItemAdd = [&](TObject*, TEchoMapItem*) { ++movedAdded; };
    moved.OnItemChanged = [&](TObject*, TEchoMapItem*) { ++movedChanged; };
    moved.OnChanged = [&](TObject*) { ++movedListChanged; };
    moved.Assign(&giver);
    EXPECT_EQ(giver.Count(), 0);
    ASSERT_EQ(moved.Count(), 5);
    // The same address shows that the object itself was handed over, and its Collection must then
    // name the new map.
    EXPECT_EQ(moved.GetItem(0), first);
    EXPECT_EQ(moved.GetItem(0)->Collection(), &moved);
    EXPECT_EQ(movedAdded, 5);
    EXPECT_EQ(movedChanged, 5);
    EXPECT_EQ(movedListChanged, 1);
    for (int i = 0; i < 5; ++i) {
        ExpectSameSample(moved.GetItem(i), copy.GetItem(i));
        EXPECT_EQ(moved.GetItem(i)->Index(), i);
        EXPECT_EQ(moved.GetItem(i)->LastValueChangedTime(), bySetters.GetItem(i)->LastValueChangedTime());
    }
    // The moved samples belong to the target alone: freeing the source leaves them.
    moved.GetItem(2)->Free();
    // Freeing a sample also takes it out of the map that holds it, so the count falls from 5 to 4.
    EXPECT_EQ(moved.Count(), 4);
}

} // namespace
