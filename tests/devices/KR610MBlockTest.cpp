// The KR610 measurement block: what it takes over from the command-141
// holder, and the texts it gives for the error word and the mode.
#include "devices/HARTZorKR610.h"
#include "hart/ZorTestSupport.h"

using namespace zortest;
using harttest::PutFloat;

namespace {

// A command-141 reply of 64 bytes, in which only the error word and the sensor temperature vary.
// Bytes such as 45 and 32 are unit codes standing before the values they belong to.
Bytes KR610MeasReply(uint16_t error, float temp)
{
    Bytes b = Pair(error, 0x0001);
    PutU16(b, 0);
    b.push_back(45);
    PutFloat(b, 6.5f); // PV
    b.push_back(45);
    PutFloat(b, 2.5f); // SV
    b.push_back(45);
    PutFloat(b, 3.25f); // level
    PutFloat(b, 6.75f); // distance
    b.push_back(41);
    // Four 32-bit totaliser fields, the first of which comes back as TOT1Int.
    for (uint32_t v : { 12u, 500000u, 3u, 0u })
        PutU32(b, v);
    b.push_back(32);
    PutFloat(b, temp);
    PutFloat(b, 12.0f);
    b.push_back(40);
    b.push_back(50);
    PutU32(b, 1);
    PutU16(b, 5);
    PutU16(b, 1);
    b.push_back(2);
    return b;
}

class KR610Block : public ::testing::Test {
protected:
    KR610Block() { Address(engine); }
    THART_ZorKR610MeasBlock& block() { return *engine.KR610MeasBlock(); }
    THART_ZorKR610 engine;
};

// The temperature is given out twice, as QV and as SensorTemperature. The totaliser value 12
// reaches the holder of command 141 but not the block, whose TOT1 and TOT2 stay 0.
TEST_F(KR610Block, ReplyPutsTheSensorTemperatureIntoQVAndLeavesTotalisersAlone)
{
    ASSERT_EQ(KR610MeasReply(0, 21.5f).size(), 64u);
    ASSERT_TRUE(engine.ReadDeviceVariablesExtCmd141());
    ASSERT_EQ(Reply(engine, 141, KR610MeasReply(0, 21.5f)), cerr_OK);
    EXPECT_FLOAT_EQ(block().QV(), 21.5f);
    EXPECT_FLOAT_EQ(block().SensorTemperature(), 21.5f);
    EXPECT_EQ(block().SensorTemperatureUnitCode(), 32);
    EXPECT_EQ(block().SensorTemperatureUnit(), QStringLiteral("°C"));
    EXPECT_FLOAT_EQ(block().PV(), 6.5f);
    EXPECT_FLOAT_EQ(block().SV(), 2.5f) << "the KR610 does not copy the level into SV";
    EXPECT_FLOAT_EQ(block().LEV(), 3.25f);
    EXPECT_FLOAT_EQ(block().Dist(), 6.75f);
    EXPECT_EQ(block().LEVDistUnit(), block().DistUnit());
    EXPECT_FLOAT_EQ(block().Current(), 12.0f);
    EXPECT_EQ(block().TOT1(), 0.0);
    EXPECT_EQ(block().TOT2(), 0.0);
    EXPECT_TRUE(block().RelayPresent());
    EXPECT_EQ(engine.VariablesExtHolder()->TOT1Int(), 12u);
}

TEST_F(KR610Block, OneHolderBracketIsOneBlockNotice)
{
    int notices = 0;
    block().OnChanged = [&](TObject*) { ++notices; };
    TZorKR610VariablesExtHolder& h = *engine.VariablesExtHolder();
    // The three setters each change a value, but the block waits for EndUpdate and reports once.
    // Without the bracket one notice would no longer be assured.
    h.BeginUpdate();
    h.SetPVValue(1.0);
    h.SetLevelValue(2.0);
    h.SetSensorTempValue(30.0);
    h.EndUpdate();
    EXPECT_EQ(notices, 1);
    EXPECT_FLOAT_EQ(block().QV(), 30.0f);
}

TEST_F(KR610Block, StatusTexts)
{
    struct Case {
        uint16_t Error;
        const char* Long;
        const char* Short;
    };
    for (const Case& c : { Case { 0x0000, "Ok", "" }, Case { 0x0001, "No Echo (Err2) -> No echo", "No Echo (Err2)" },
                           Case { 0x0101, "No Echo (Err2) -> No echo", "No Echo (Err2)" },
                           Case { 0x0200, "Err5 -> Echo in near blocking range", "Err5" },
                           Case { 0x0600, "Err5 -> Echo in near blocking range", "Err5" },
                           Case { 0x0400, "Sub0 -> Echo in far blocking range", "Sub0" },
                           Case { 0x8000, " -> Sensor power faliure", "" } }) {
        // The error word sits in the upper half of ES, so 0x0200 is set as 0x02000000. With two
        // bits set the lower one gives the text: 0x0600 reads like 0x0200 and not like 0x0400.
        // 0x8000 has no short name, which leaves the long text starting at the arrow.
        block().SetES(uint32_t(c.Error) << 16);
        EXPECT_EQ(block().StatusStateInStr(), QString::fromUtf8(c.Long)) << c.Error;
        EXPECT_EQ(block().ShortStatusStateInStr(), QString::fromUtf8(c.Short)) << c.Error;
    }
}

TEST_F(KR610Block, ModeTexts)
{
    const char* const longs[] = { "Distance", "Level", "Volume", "Mass", "Flow", "Ullage volume", "", "" };
    const char* const shorts[] = { "Dist", "Lev", "Vol", "Mass", "Flow", "UVol", "", "" };
    for (uint16_t mode = 0; mode < 8; ++mode) {
        // The mode is read from the lowest three bits. The extra 0x4000 must not disturb it:
        // 0x4002 still reads "Volume". Modes 6 and 7 have empty texts.
        block().SetES(uint32_t(0x4000 | mode));
        EXPECT_EQ(block().ModeStateInStr(), QString::fromLatin1(longs[mode])) << mode;
        EXPECT_EQ(block().ShortModeStateInStr(), QString::fromLatin1(shorts[mode])) << mode;
    }
}

} // namespace
