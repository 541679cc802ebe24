#include "echomap/ThresholdPointEdit.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

struct PointFixture : ::testing::Test {
    TThresholdSettingsItems list;
    TThresholdSettingsItem* main = list.AddNewItem(1, true, "Start", 1);
    TThresholdSettingsItem* mask = list.AddNewItem(4, true, "Mask 1", 2);
};

TEST_F(PointFixture, EditorLimitsAreTheDevicesWordRanges)
{
    using namespace thresholdpointedit;
    EXPECT_EQ(kADCValue.Min, 0);
    EXPECT_EQ(kADCValue.Max, 4095);
    EXPECT_EQ(kCoarse.Max, 65535);
    EXPECT_EQ(kDistance.Decimals, 3);
    EXPECT_DOUBLE_EQ(kDistance.Step, 0.1);
    EXPECT_DOUBLE_EQ(kWidth.Step, 0.01);
}

// The editor's ADC edit takes more than the device does, so a level out of
// range reaches the check and is refused with its reason, not cut while typed.
TEST_F(PointFixture, ALevelOutOfTheDevicesRangeIsRefusedWithItsReason)
{
    using namespace thresholdpointedit;
    EXPECT_GT(kADCTyped.Max, 99999);
    EXPECT_LT(kADCTyped.Min, 0);
    struct Case {
        double level;
        bool ok;
        const char* text;
    };
    const Case cases[] = {
        { 0, true, "" },
        { 4095, true, "" },
        { 4096, false, "The ADC value 4096 is out of range: the device takes 0..4095." },
        { 99999, false, "The ADC value 99999 is out of range: the device takes 0..4095." },
        { -5, false, "The ADC value -5 is out of range: the device takes 0..4095." },
    };
    for (const Case& c : cases) {
        const TThresholdLevelCheck check = CheckThresholdLevel(nullptr, *main, c.level);
        EXPECT_EQ(check.Ok, c.ok) << c.level;
        EXPECT_EQ(check.Text.toStdString(), c.text) << "without a descriptor only the range is told";
    }
}

TEST_F(PointFixture, WidthIsEditableOnlyForMaskPoints)
{
    EXPECT_FALSE(ThresholdPointWidthEditable(main));
    EXPECT_TRUE(ThresholdPointWidthEditable(mask));
    EXPECT_FALSE(ThresholdPointWidthEditable(nullptr));

    struct Case {
        const TThresholdSettingsItem* item;
        bool enabledChecked;
        TThresholdPointEditStates expected;
    };
    const Case cases[] = {
        { nullptr, true, { "-", false, false, false, false } },
        { main, true, { "Start", true, true, false, false } },
        { main, false, { "Start", true, false, false, false } },
        { mask, true, { "Mask 1", true, true, true, true } },
        { mask, false, { "Mask 1", true, false, true, false } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected.NameText.toStdString() + (c.enabledChecked ? " on" : " off"));
        EXPECT_EQ(ThresholdPointEditStates(c.item, c.enabledChecked), c.expected);
    }
}

TEST_F(PointFixture, WriteTruncatesCoarseValuesAndMarksModifiedOnce)
{
    int changes = 0;
    TThresholdSettingsItemEventLink link;
    link.OnChanged = [&](TObject*) { ++changes; };
    link.OnEndUpdate = [&](TObject*) { ++changes; };
    mask->RegisterLink(&link);

    TThresholdPointEditValues v = ReadThresholdPointEditValues(*mask);
    v.Locked = true;
    v.CaptionName = "Renamed";
    v.DistCoarse = 1234.9;
    v.ADCValue = 800.7;
    v.WidthCoarse = 77.99;
    v.DistValue = 3.25;
    v.AmplValue = -12.5;
    v.DistWidthValue = 0.75;
    WriteThresholdPointEditValues(*mask, v, true);
    mask->UnRegisterLink(&link);

    EXPECT_TRUE(mask->Locked());
    EXPECT_EQ(mask->CaptionName(), "Renamed");
    EXPECT_EQ(mask->DistCoarse(), 1234);
    EXPECT_EQ(mask->ADCValue(), 800);
    EXPECT_EQ(mask->WidthCoarse(), 77);
    EXPECT_DOUBLE_EQ(mask->DistValue(), 3.25);
    EXPECT_DOUBLE_EQ(mask->AmplValue(), -12.5);
    EXPECT_DOUBLE_EQ(mask->DistWidthValue(), 0.75);
    EXPECT_TRUE(mask->Modified());
    EXPECT_LE(changes, 2); // one bracket: the end of update and at most one change notice
    EXPECT_GE(changes, 1);

    // Without the name (the frame's write) the caption stays.
    v.CaptionName = "Other";
    WriteThresholdPointEditValues(*mask, v, false);
    EXPECT_EQ(mask->CaptionName(), "Renamed");
}

TEST_F(PointFixture, ValueAboveThePointsLimitKeepsTheOldValueOnly)
{
    TThresholdLimit<uint16_t> adc;
    adc.Max = 3000;
    adc.MaxCheckOn = true;
    main->SetLimit_ADC_Value(adc);
    main->SetADCValue(1000);

    TThresholdPointEditValues v = ReadThresholdPointEditValues(*main);
    v.ADCValue = 3500;
    v.DistCoarse = 42;
    v.DistValue = 1.5;
    WriteThresholdPointEditValues(*main, v, true);
    EXPECT_EQ(main->ADCValue(), 1000);
    EXPECT_EQ(main->DistCoarse(), 42);
    EXPECT_DOUBLE_EQ(main->DistValue(), 1.5);
    EXPECT_TRUE(main->Modified());
}

// The six info parameters of the curve-wide edits.
struct CurveWideFixture : ::testing::Test {
    TEchoMapInfoParameters params;
    TEchoMapInfoParamItems* list = params.EchoMapInfoParameters();
    TCurveWideParamItems items;

    void SetUp() override
    {
        list->AddNew(35, pdst_NotSegmented, 0xC0FF, 1, "Interface offset", nullptr, true);
        list->AddNew(4000, pdst_NotSegmented, 0xC0FF, 1, "Interface offset shown", nullptr, false);
        list->AddNew(4001, pdst_NotSegmented, 0xC0FF, 1, "Interface scale", nullptr, false);
        items = TCurveWideParamItems::From(&params);
        // Values as a read from the device leaves them.
        for (TEchoMapInfoParamItem* p : { items.P04, items.P05, items.P34, items.P35 }) {
            ASSERT_NE(p, nullptr);
            p->SetValue(1.0);
            p->SetValueValid(true);
            p->SetSelectedToDownload(false);
        }
        ASSERT_TRUE(items.P4000 && items.P4001);
        items.P4001->SetValue(4.0);
        items.P4001->SetValueValid(true);
    }
};

// Only a value read from the device, typed, or waiting from a refused Apply goes.
TEST_F(CurveWideFixture, AValueNobodyGaveIsNeverWritten)
{
    const TCurveWideEditValues v { -1, -1, -1, -1 };
    const struct {
        bool read;
        bool typed;
        bool waiting;
        bool written;
    } cases[] = {
        { false, false, false, false },
        { true, false, false, true },
        { false, true, false, true },
        { false, false, true, true },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.read << c.typed << c.waiting);
        for (TEchoMapInfoParamItem* p : { items.P04, items.P05, items.P34, items.P35 }) {
            p->SetValue(1.0);
            p->SetValueValid(c.read);
            p->SetSelectedToDownload(c.waiting);
        }
        TCurveWideTyped typed;
        typed.MaxDistance = typed.MinDistance = typed.MainOffset = typed.InterfaceOffset = c.typed;
        EXPECT_EQ(ApplyCurveWideEdits(items, v, true, typed), c.written);
        EXPECT_EQ(CurveWideDistancesToSend(items, v, typed).size(), c.written ? 2u : 0u);
        for (TEchoMapInfoParamItem* p : { items.P04, items.P05, items.P34 }) {
            EXPECT_DOUBLE_EQ(p->Value(), c.written ? -1.0 : 1.0) << p->ItemNumberID();
            EXPECT_EQ(p->SelectedToDownload(), c.written) << p->ItemNumberID();
        }
    }
    // Without the scale read from the device, a typed interface offset cannot become P35.
    items.P4001->SetValueValid(false);
    items.P35->SetValue(1.0);
    items.P35->SetValueValid(false);
    items.P35->SetSelectedToDownload(false);
    TCurveWideTyped typed;
    typed.InterfaceOffset = true;
    ApplyCurveWideEdits(items, { 1, 1, 1, 10 }, true, typed);
    EXPECT_DOUBLE_EQ(items.P35->Value(), 1.0);
    EXPECT_FALSE(items.P35->SelectedToDownload());
}

// A marker shows the device's value while another one waits to be sent.
// An edit shows a value only when it is known: read, or waiting to go; the
// interface offset only where the model has P35.
TEST_F(CurveWideFixture, OnlyAReadOrWaitingValueIsShown)
{
    const struct {
        bool read, waiting, shown;
    } cases[] = { { false, false, false }, { true, false, true }, { false, true, true } };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.read << c.waiting);
        for (TEchoMapInfoParamItem* p : { items.P04, items.P05, items.P34, items.P4000 }) {
            p->SetValueValid(c.read);
            p->SetSelectedToDownload(c.waiting);
        }
        EXPECT_EQ(CurveWideValuesKnown(items), (TCurveWideKnown { c.shown, c.shown, c.shown, c.shown }));
    }
    items.P35 = nullptr;
    EXPECT_FALSE(CurveWideValuesKnown(items).InterfaceOffset);
    EXPECT_EQ(CurveWideValuesKnown(TCurveWideParamItems::From(nullptr)), TCurveWideKnown {});
}

TEST_F(CurveWideFixture, MarkersKeepTheDevicesValueWhileOneWaits)
{
    items.P04->BeginUpdate();
    items.P04->SetValue(10.0);
    items.P04->EndUpdateFromDevice();
    double v = 0;
    ASSERT_TRUE(InfoMarkerValue(items.P04, v));
    EXPECT_DOUBLE_EQ(v, 10.0);
    TCurveWideTyped typed;
    typed.MaxDistance = true;
    ApplyCurveWideEdits(items, { 999, 1, 1, 1 }, true, typed);
    ASSERT_TRUE(InfoMarkerValue(items.P04, v));
    EXPECT_DOUBLE_EQ(v, 10.0);
    items.P04->SetSelectedToDownload(false); // the device took it
    ASSERT_TRUE(InfoMarkerValue(items.P04, v));
    EXPECT_DOUBLE_EQ(v, 999.0);
    items.P04->SetUsedOn(false);
    EXPECT_FALSE(InfoMarkerValue(items.P04, v));
    // Nothing read: no marker, neither for the unread value nor for one typed over it.
    items.P05->SetValueValid(false);
    EXPECT_FALSE(InfoMarkerValue(items.P05, v));
    items.P05->SetSelectedToDownload(true);
    EXPECT_FALSE(InfoMarkerValue(items.P05, v));
}

TEST_F(CurveWideFixture, ItemsComeByPositionAndNumber)
{
    EXPECT_EQ(items.P04, params.Entry(0));
    EXPECT_EQ(items.P05, params.Entry(1));
    EXPECT_EQ(items.P34, params.Entry(5));
    EXPECT_EQ(items.P35->ItemNumberID(), 35);
    EXPECT_EQ(TCurveWideParamItems::From(nullptr).P04, nullptr);
}

TEST_F(CurveWideFixture, ApplyWritesValuesAndMarksChangedOnes)
{
    const TCurveWideEditValues v { 12.5, 1.0, 3.0, 10.0 };
    EXPECT_TRUE(ApplyCurveWideEdits(items, v, false));
    EXPECT_DOUBLE_EQ(items.P04->Value(), 12.5);
    EXPECT_TRUE(items.P04->SelectedToDownload());
    EXPECT_FALSE(items.P05->SelectedToDownload()); // unchanged 1.0
    EXPECT_TRUE(items.P34->SelectedToDownload());
    // 10 / 4 = 2.5 rounds to the even 2.
    EXPECT_DOUBLE_EQ(items.P35->Value(), 2.0);
    EXPECT_TRUE(items.P35->SelectedToDownload());

    // aAllItem marks every written item.
    EXPECT_TRUE(ApplyCurveWideEdits(items, v, true));
    EXPECT_TRUE(items.P05->SelectedToDownload());
}

TEST_F(CurveWideFixture, InterfaceOffsetRoundsHalvesToEven)
{
    struct Case {
        double offset, scale, expected;
    };
    const Case cases[] = {
        { 14, 4, 4 },   // 3.5 -> 4
        { 10, 4, 2 },   // 2.5 -> 2
        { -10, 4, -2 }, // -2.5 -> -2
        { 11, 4, 3 },   // 2.75 -> 3
        { 7, 2, 4 },    // 3.5 -> 4
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.offset / c.scale);
        items.P4001->SetValue(c.scale);
        ApplyCurveWideEdits(items, { 1, 1, 1, c.offset }, false);
        EXPECT_DOUBLE_EQ(items.P35->Value(), c.expected);
    }
}

TEST_F(CurveWideFixture, ZeroScaleLeavesP35ButStillMarksItWithAllItems)
{
    items.P4001->SetValue(0.0);
    items.P35->SetValue(7.0);
    EXPECT_TRUE(ApplyCurveWideEdits(items, { 1, 1, 1, 10 }, false));
    EXPECT_DOUBLE_EQ(items.P35->Value(), 7.0);
    EXPECT_FALSE(items.P35->SelectedToDownload());
    EXPECT_TRUE(ApplyCurveWideEdits(items, { 1, 1, 1, 10 }, true));
    EXPECT_DOUBLE_EQ(items.P35->Value(), 7.0);
    EXPECT_TRUE(items.P35->SelectedToDownload());
}

TEST_F(CurveWideFixture, UnusedOrMissingItemsAreLeftAlone)
{
    items.P04->SetUsedOn(false);
    items.P35->SetUsedOn(false);
    ApplyCurveWideEdits(items, { 50, 1, 1, 10 }, true);
    EXPECT_DOUBLE_EQ(items.P04->Value(), 1.0);
    EXPECT_FALSE(items.P04->SelectedToDownload());
    EXPECT_DOUBLE_EQ(items.P35->Value(), 1.0);

    TCurveWideParamItems none;
    EXPECT_FALSE(ApplyCurveWideEdits(none, { 1, 2, 3, 4 }, true));
}

TEST_F(CurveWideFixture, EditStatesFollowTheFlagAndP34)
{
    EXPECT_EQ(CurveWideEditStates(true, items), (TCurveWideEditStates { true, true, true, true }));
    EXPECT_EQ(CurveWideEditStates(false, items), (TCurveWideEditStates {}));
    items.P05->SetUsedOn(false);
    EXPECT_EQ(CurveWideEditStates(true, items), (TCurveWideEditStates { true, true, false, true }));
    items.P34->SetUsedOn(false); // P34 not used: everything off
    EXPECT_EQ(CurveWideEditStates(true, items), (TCurveWideEditStates {}));
}

TEST_F(CurveWideFixture, ReadTakesTheInterfaceOffsetFromItem4000)
{
    items.P04->SetValue(9.0);
    items.P4000->SetValue(2.5);
    TCurveWideEditValues v;
    ReadCurveWideEditValues(items, v);
    EXPECT_DOUBLE_EQ(v.MaxDistance, 9.0);
    EXPECT_DOUBLE_EQ(v.InterfaceOffset, 2.5);
    TCurveWideParamItems noP35 = items;
    noP35.P35 = nullptr;
    TCurveWideEditValues w { 0, 0, 0, -1 };
    ReadCurveWideEditValues(noP35, w);
    EXPECT_DOUBLE_EQ(w.InterfaceOffset, -1);
}

} // namespace
