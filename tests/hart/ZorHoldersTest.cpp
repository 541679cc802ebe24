// The maker's measurement block, the page list, the sweep holder and the
// feature-flag holder on their own.
#include "hart/DevFeatureFlagsHolder.h"
#include "hart/HARTZorGenMBlock.h"
#include "hart/ReadWritePageListItemsHolder.h"
#include "hart/SweepControlDSHolder.h"

#include <gtest/gtest.h>

#include <cmath>

// Exercises four value holders on their own, with no engine or line behind them: how an error and
// status pair becomes texts and validity, how a page list treats duplicates and its cursor, how
// device and user sweep settings are compared, and how digit and bit items work on the holder's
// bytes. Each test makes its own objects, so none depends on another. Within a test the steps
// build on the state left before them, so their order matters.
TEST(ZorMeasBlockTest, PairMeaning)
{
    const struct {
        uint16_t Error, Status;
        QString Mode;
        bool PVValid, Relay;
    } cases[] = {
        { 0, 0x0005, "Flow", true, false },
        { 0, 0x0007, "", true, false },
        { 0x0001, 0x0001, "Level", false, false },
        { 0x0002, 0x0080, "Distance", true, true },
    };
    for (const auto& c : cases) {
        THART_ZorGenericMeasBlock mb;
        mb.SetPV(1.0f);
        mb.SetES(THART_ERRSTAT { c.Error, c.Status });
        EXPECT_EQ(mb.ModeStateInStr(), c.Mode);
        // PV is 1.0 in each case, so the pair alone decides: error 1 makes it invalid, while error
        // 2 with status 0x0080 leaves it valid.
        EXPECT_EQ(mb.PV_Valid(), c.PVValid) << c.Error;
        EXPECT_EQ(mb.RelayState(), c.Relay);
        EXPECT_EQ(mb.RelayStateInStr(), c.Relay ? "Relay energised" : "Relay de-energised");
    }
    THART_ZorGenericMeasBlock mb;
    mb.SetES(THART_ERRSTAT { 3, 0x10 });
    EXPECT_EQ(mb.StatusStateInStr(), "Error: 3, Status: 16");
}

TEST(ZorMeasBlockTest, NaNPVIsNeverValidAndSameLevelNotifiesOnce)
{
    THART_ZorGenericMeasBlock mb;
    mb.SetPVValidStateNonNAN(false);
    mb.SetES(THART_ERRSTAT { 0, 0 });
    EXPECT_FALSE(mb.PV_Valid());
    int changes = 0;
    mb.OnChanged = [&](TObject*) { ++changes; };
    mb.SetLEV(2.0f);
    mb.SetLEV(2.0f);
    EXPECT_EQ(changes, 1);
    // 2^63 is one above the largest signed 64-bit value, so a conversion through int64_t would
    // come out negative.
    mb.SetTOT1UInt64(uint64_t(1) << 63, true);
    EXPECT_EQ(mb.TOT1(), 9.223372036854775808e18);
}

TEST(PageListTest, DuplicatesAndCursor)
{
    TReadWritePageListItems list;
    list.AddNewItem(3);
    EXPECT_EQ(list.AddNewItem(3), nullptr);
    EXPECT_EQ(list.Count(), 1);
    list.SetDuplicates(dupAccept);
    EXPECT_NE(list.AddNewItem(3), nullptr);
    EXPECT_EQ(list.Count(), 2);

    list.ClearAndInitLastSelectedItem();
    for (int p : { 0, 2, 5 })
        list.AddNewItem(p);
    std::vector<int> seen;
    while (TReadWritePageListItem* item = list.StepNextSelectedItem())
        seen.push_back(item->PageIndex());
    EXPECT_EQ(seen, (std::vector<int> { 0, 2, 5 }));
    EXPECT_TRUE(list.IsEndStepNextSelectedItem());

    // Ten steps are more than the list has, so the move stops at the top: 0, 2, 5 becomes 5, 0, 2,
    // and the move down restores it.
    list.MoveItemUp(list.GetItem(2), 10);
    EXPECT_EQ(list.GetItem(0)->PageIndex(), 5);
    list.MoveItemDown(list.GetItem(0), 10);
    EXPECT_EQ(list.GetItem(2)->PageIndex(), 5);

    TReadWritePageListItems copy;
    ASSERT_TRUE(copy.Assign(&list));
    EXPECT_EQ(copy.Count(), 3);
    EXPECT_EQ(copy.GetItem(1)->PageIndex(), 2);
}

TEST(SweepHolderTest, ChangedSettingsAndCopies)
{
    TSweepControlDataSettingsHolder h;
    h.SetValue(tUSwC_Frequency, 40000);
    h.UserSweepControlSettings()->SetValue(tUSwC_Frequency, 41000);
    EXPECT_EQ(h.GetChangedUserSettingsList(), USwBit(tUSwC_Frequency));
    EXPECT_FALSE(h.IsThisUserSettingsChanged(16));
    // Copies the device's 40000 over the user's 41000, which is why the copy further down also
    // shows 40000.
    h.SetSelectedDevSettingsToUser(tUSwC_Frequency);
    EXPECT_FALSE(h.IsAnyUserSettingsChanged());

    int changes = 0;
    h.OnChanged = [&](TObject*) { ++changes; };
    const TDateTime before = h.LastUpdateTime();
    // Ten different values inside the update bracket must raise one notification, not ten.
    h.BeginUpdate();
    for (int i = 0; i < 10; ++i)
        h.SetValue(tUSC_AverageNumber, i + 1);
    h.EndUpdate();
    EXPECT_EQ(changes, 1);
    EXPECT_GT(h.LastUpdateTime(), before);

    TSweepControlDataSettingsHolder copy;
    ASSERT_TRUE(copy.Assign(&h));
    EXPECT_EQ(copy.AverageNumber(), 10);
    EXPECT_EQ(copy.UserSweepControlSettings()->FrequencyInHz(), 40000u);
}

TEST(FeatureFlagsHolderTest, ByteMap)
{
    TDevFeatureFlagsHolder h;
    EXPECT_TRUE(h.SetSavedValue(2, 0x55)) << "saved bytes 0-3 exist at byte count 0";
    EXPECT_FALSE(h.SetValue(0, 1)) << "a holder without bytes refuses current bytes";
    // A count of 40 is refused, not clamped, so the holder stays at 0 bytes.
    h.SetByteCounts(40);
    EXPECT_EQ(h.ByteCounts(), 0);
    h.SetByteCounts(5);
    EXPECT_TRUE(h.SetValue(4, 0x0A));
    uint8_t b = 0;
    ASSERT_TRUE(h.GetValue(4, b));
    EXPECT_EQ(b, 0x0A);
    EXPECT_FALSE(h.SetValue(5, 1));
    EXPECT_TRUE(h.SetValue(1, 0x12));
    // Byte 1 fills bits 8 to 15 of the word; byte 4 lies beyond its 32 bits and does not show.
    EXPECT_EQ(h.FeatureFlagsValue(), 0x1200u);
}

TEST(FeatureFlagsHolderTest, DigitAndBitItems)
{
    TDevFeatureFlagsHolder h;
    h.SetByteCounts(5);
    h.SetValue(4, 0b00001101);
    h.SetValueOkSaved();
    // Covers bits 3 and 2 of byte 4: 0b1101 gives 0b11, and writing 1 changes just those two bits,
    // leaving 0b0101.
    TFeatureDigitsItem* digit = h.FeatureFlagsDigits()->AddNewItem(7, 12, 4, 3, 2, true, true, "D");
    ASSERT_NE(digit, nullptr);
    EXPECT_EQ(digit->Value(), 3);
    digit->SetValue(1);
    uint8_t b = 0;
    h.GetValue(4, b);
    EXPECT_EQ(b, 0b00000101);
    EXPECT_TRUE(digit->Modified());
    EXPECT_TRUE(h.ValueChanged());
    EXPECT_EQ(h.FeatureFlagsDigits()->GetFirstModifiedItem(), digit);
    h.SetValueOkSaved();
    EXPECT_FALSE(digit->Modified());
    EXPECT_FALSE(h.ValueChanged());

    EXPECT_NE(h.FeatureFlagsBits()->AddNewItem(4, 0, true, true, "B"), nullptr);
    EXPECT_EQ(h.FeatureFlagsBits()->AddNewItem(4, 0, true, true, "B"), nullptr);
    EXPECT_EQ(h.FeatureFlagsBits()->Count(), 1);
    EXPECT_TRUE(h.FeatureFlagsBits()->GetItem(0)->Value());

    TDevFeatureFlagsHolder empty;
    // With no items the item check says false, though the byte check is true for zero bytes.
    EXPECT_FALSE(empty.FeatureFlagsBits()->IsAllItemDownloadedOk());
    EXPECT_TRUE(empty.IsAllByteDownlowdedOk());
}
