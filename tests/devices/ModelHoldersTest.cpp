// The P350 family's measurement block and feature flags, the factory
// identity holder and the additional-status holders of both models.
#include "devices/DevFactoryIDTablesDataHolder.h"
#include "devices/DevP350FeatureFlagsHolder.h"
#include "devices/HARTZorKR610.h"
#include "devices/HARTZorP350.h"
#include "devices/P350MBlock.h"
#include "devices/P350VariablesExtHolder.h"
#include "core/HARTDeviceCodes.h"
#include "tables/EchoInfoStorageHolderComp.h"
#include "tables/ThresholdCurveDescriptorSettings.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// The text setter gives a notice only when the value changes, so setting A1 twice counts once. The
// byte table setter gives one each time, even for the zeros it already holds, which takes the
// count from 1 to 2.
TEST(DevFactoryIDTablesHolderTest, DefaultsAndChangeNotices)
{
    TDeviceFactoryIDTablesDataHolder h;
    EXPECT_FALSE(h.Valid());
    EXPECT_EQ(h.P94WValue() + h.P95WValue() + h.P96WValue() + h.P98WValue() + h.P18WValue() + h.P19Value(), 0);
    EXPECT_TRUE(h.PartNumber().isEmpty() && h.ZorvaneSerialNumber().isEmpty() && h.LabeledName().isEmpty());
    EXPECT_EQ(h.ProgramVersionTableBytes().size(), 76u);
    EXPECT_EQ(h.FlashIDTableBytes().size(), 16u);
    for (uint8_t b : h.ProgramVersionTableBytes())
        EXPECT_EQ(b, 0);

    int changes = 0;
    h.OnChanged = [&](TObject*) { ++changes; };
    h.SetPartNumber(QStringLiteral("A1"));
    h.SetPartNumber(QStringLiteral("A1"));
    EXPECT_EQ(changes, 1);
    const uint8_t same[16] {};
    h.SetFlashIDTableBytes(same);
    EXPECT_EQ(changes, 2);

    TDeviceFactoryIDTablesDataHolder copy;
    uint8_t program[76];
    // Each byte holds its own index, so finding 75 in the last place shows that Assign copied the
    // table to its end.
    for (int i = 0; i < 76; ++i)
        program[i] = uint8_t(i);
    h.SetProgramVersionTableBytes(program);
    h.SetValid(true);
    ASSERT_TRUE(copy.Assign(&h));
    EXPECT_TRUE(copy.Valid());
    EXPECT_EQ(copy.PartNumber(), QStringLiteral("A1"));
    EXPECT_EQ(copy.ProgramVersionTableBytes()[75], 75);
}

// Byte 4 carries two digits of two bits each: digit 10 in bits 0 and 1, digit 11 in bits 2 and 3.
// 0x05 is binary 0101 and gives 1 and 1; 0x02 gives 2 and 0; 0x0F gives 3 and 3.
TEST(P350FeatureFlagsTest, TwoDigitsInFeatureByteFour)
{
    TP350DevFeatureFlagsHolder h;
    EXPECT_EQ(h.ByteCounts(), 5);
    TFeatureDigitsItems& digits = *h.FeatureFlagsDigits();
    ASSERT_EQ(digits.Count(), 2);
    TFeatureDigitsItem* ble = digits.FoundItemByDigitID(10);
    TFeatureDigitsItem* p00a = digits.FoundItemByDigitID(11);
    ASSERT_TRUE(ble && p00a);
    EXPECT_EQ(ble->CaptionName(), QStringLiteral("BLE default mode"));
    EXPECT_EQ(p00a->CaptionName(), QStringLiteral("P00a default value"));
    const struct {
        uint8_t Byte;
        int Ble, P00a;
    } cases[] = { { 0x05, 1, 1 }, { 0x02, 2, 0 }, { 0x0F, 3, 3 }, { 0x00, 0, 0 } };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.Byte));
        ASSERT_TRUE(h.SetValue(4, c.Byte));
        EXPECT_EQ(ble->Value(), c.Ble);
        EXPECT_EQ(p00a->Value(), c.P00a);
    }
    ASSERT_NE(ble->SelectedValueNameList(), nullptr);
    EXPECT_EQ(ble->SelectedValueNameList()->Count(), 3);
    // The set of items is fixed by the holder: adding a further digit or a single bit returns
    // null.
    EXPECT_EQ(digits.AddNewItem(12, 10, 4, 5, true, true, QStringLiteral("third")), nullptr);
    EXPECT_EQ(h.FeatureFlagsBits()->AddNewItem(4, 7, true, true, QStringLiteral("bit")), nullptr);
}

// Links a bare measurement block to a holder without an engine. TearDown removes the link while
// both objects still exist, so neither is destroyed with the other attached.
class P350BlockTest : public ::testing::Test {
protected:
    void SetUp() override { block.SetVariablesExtHolder(&holder); }
    void TearDown() override { block.SetVariablesExtHolder(nullptr); }
    void SetError(uint16_t error)
    {
        // The bracket makes the block take over the new words when it closes, so the texts can be
        // read right after this call.
        holder.BeginUpdate();
        holder.SetErrorAndStatusBits(THART_ERRSTAT { error, 0 });
        holder.EndUpdate();
    }
    TZorP350VariablesExtHolder holder;
    THART_ZorP350MeasBlock block;
};

TEST_F(P350BlockTest, StatusTexts)
{
    // The long text is the short one, an arrow and the causes. 0x0300 lists two causes joined by a
    // comma behind one short text. 0x8000 has no short text, so its long text begins with the
    // arrow. Without an error the long text is Ok and the short one empty.
    const struct {
        uint16_t Error;
        const char* Long;
        const char* Short;
    } cases[] = {
        { 0x0000, "Ok", "" },
        { 0x0101, "No Echo (Err2) -> No echo", "No Echo (Err2)" },
        { 0x0300, "Err7 -> Long fall, Long finish", "Err7" },
        { 0x0800, "t. Err -> Temperature sensor error", "t. Err" },
        { 0x8000, " -> Sensor power faliure", "" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Error);
        SetError(c.Error);
        EXPECT_EQ(block.StatusStateInStr(), QString::fromLatin1(c.Long));
        EXPECT_EQ(block.ShortStatusStateInStr(), QString::fromLatin1(c.Short));
    }
}

TEST_F(P350BlockTest, ModeTexts)
{
    const char* const longs[] = { "Distance", "Level", "Volume", "Mass", "Flow", "Ullage volume", "", "" };
    const char* const shorts[] = { "Dist", "Lev", "Vol", "Mass", "Flow", "UVol", "", "" };
    // The mode is in the low three bits of the status word. Bit 0x0040 is set as well, so the
    // lookup must mask it out: 0x0045 is mode 5, Ullage volume. Modes 6 and 7 have no text and
    // give an empty string, not a neighbour's name.
    for (uint16_t mode = 0; mode < 8; ++mode) {
        holder.BeginUpdate();
        // The cast is needed because the OR yields an int, and narrowing a non-constant int inside
        // braces does not compile.
        holder.SetErrorAndStatusBits(THART_ERRSTAT { 0, uint16_t(0x0040 | mode) });
        holder.EndUpdate();
        EXPECT_EQ(block.ModeStateInStr(), QString::fromLatin1(longs[mode]));
        EXPECT_EQ(block.ShortModeStateInStr(), QString::fromLatin1(shorts[mode]));
    }
}

// Nine setters run inside one bracket and the block reports once, after EndUpdate, so a listener
// never sees a new value with an old unit. Level and distance share one unit, which is why ft and
// 44 come back for both.
TEST_F(P350BlockTest, OneNoticePerHolderBracket)
{
    int changes = 0;
    block.OnChanged = [&](TObject*) { ++changes; };
    holder.BeginUpdate();
    holder.SetPVValue(2.5);
    holder.SetLevelValue(1.25);
    holder.SetDistValue(3.75);
    holder.SetLevDistValueUnitCode(44);
    holder.SetLevDistValueUnitStr(QStringLiteral("ft"));
    holder.SetTOTUnitCode(41);
    holder.SetTOTUnitStr(QStringLiteral("l"));
    holder.SetTOT1(12.5);
    // Only the code is set here; the block derives the text °F from code 33 by itself.
    holder.SetSensorTempValueUnitCode(33);
    holder.EndUpdate();
    EXPECT_EQ(changes, 1);
    EXPECT_FLOAT_EQ(block.PV(), 2.5f);
    EXPECT_FLOAT_EQ(block.LEV(), 1.25f);
    EXPECT_FLOAT_EQ(block.Dist(), 3.75f);
    EXPECT_EQ(block.LEVDistUnit(), QStringLiteral("ft"));
    EXPECT_EQ(block.DistUnit(), QStringLiteral("ft"));
    EXPECT_EQ(block.DISTUnitCode(), 44);
    EXPECT_EQ(block.TOTUnitCode(), 41);
    EXPECT_DOUBLE_EQ(block.TOT1(), 12.5);
    EXPECT_EQ(block.SensorTemperatureUnit(), QStringLiteral("\u00B0F"));
    EXPECT_TRUE(block.RelayPresent());
}

TEST(P350HolderTest, NaNAlwaysNotifies)
{
    TZorP350VariablesExtHolder h;
    int changes = 0;
    h.OnChanged = [&](TObject*) { ++changes; };
    // NaN is unequal to itself, so comparing old and new always finds a change. Without a bracket
    // each call gives its own notice, hence 2 for the same input twice.
    h.SetPVValue(std::numeric_limits<double>::quiet_NaN());
    h.SetPVValue(std::numeric_limits<double>::quiet_NaN());
    EXPECT_EQ(changes, 2);
}

TEST(ModelEngineHoldersTest, EnginesOwnTheirModelHolders)
{
    THART_ZorP350 p350;
    EXPECT_NE(p350.MeasBlock(), nullptr);
    // The engine has made the link that the block tests above set up by hand, and both sides must
    // be the same object, not equal copies. The same holds for the threshold curve settings.
    EXPECT_EQ(p350.MeasBlock()->VariablesExtHolder(), p350.VariablesExtHolder());
    EXPECT_NE(p350.AdditionalDevStatusAndError(), nullptr);
    EXPECT_NE(p350.DevFeatureFlagsHolder(), nullptr);
    EXPECT_EQ(p350.DevFeatureFlagsHolder()->ByteCounts(), 5);
    EXPECT_EQ(p350.EchoInfoStorageHolder()->ThresholdCurveDescriptorSettings(), p350.ThresholdCurveDescriptorSettings());
    EXPECT_EQ(p350.DeviceIdentData()->TypeID(), hartcodes::kDevTypeP350);
    EXPECT_TRUE(p350.NewVMTTableModeOn());
    // A HART 5 identity must not replace the holder the windows are linked to.
    TBaseStatusAndErrorHolder* status = p350.AdditionalTransmitterStatusAndError();
    // Pointers are compared, since windows linked to the old object would be left hanging even if
    // a new one held the same data.
    p350.ReAllocAdditionalStatusHolder(5);
    EXPECT_EQ(p350.AdditionalTransmitterStatusAndError(), status);

    THART_ZorKR610 kr610;
    EXPECT_NE(kr610.AdditionalDevStatusAndError(), nullptr);
    EXPECT_EQ(kr610.DeviceIdentData()->TypeID(), hartcodes::kDevTypeKR610);
    EXPECT_EQ(kr610.GetClassName(), QStringLiteral("HART_ZorKR610"));
    EXPECT_EQ(p350.GetClassName(), QStringLiteral("HART_ZorP350"));
}

} // namespace
