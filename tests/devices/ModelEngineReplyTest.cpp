// Replies to the model commands: every decoder refuses a reply shorter than
// its layout and leaves what it holds unchanged; full replies fill the
// parameter table, the factory identity holder and the identity record.
#include "devices/HARTZorKR610.h"
#include "devices/HARTZorP350.h"
#include "devices/ModelTestSupport.h"

#include <cmath>
#include <limits>

using namespace zortest;

namespace {

// Cuts the text to 16 bytes or pads it with zeros. A text of 16 or more characters therefore fills
// the field and has no zero at its end.
Bytes Text16(const char* text)
{
    Bytes b;
    for (const char* c = text; *c && b.size() < 16; ++c)
        b.push_back(uint8_t(*c));
    b.resize(16, 0);
    return b;
}

// Reply to 170 or 171: pair, the function code, then the data.
Bytes FactReply(uint8_t code, const Bytes& data)
{
    // The pair puts the error word first and the status word second, so this reply reports no
    // error and status 0x0010.
    Bytes b = Pair(0, 0x0010);
    b.push_back(code);
    Append(b, data);
    return b;
}

// Packs the table for code 0 with no gaps: P94, P95, P96 and P98 as words, P19 as a single byte,
// then P18 and the hardware and firmware sub codes as words. The order must match the decoder. The
// firmware sub code comes last, so it is the field that a reply cut by one byte loses part of.
Bytes BasicTable(uint16_t fwSubCode)
{
    Bytes b;
    for (uint16_t w : { 3015, 1203, 2134, 0x0051 })
        PutU16(b, w);
    b.push_back(19);
    PutU16(b, 18);
    PutU16(b, 0x0010);
    PutU16(b, fwSubCode);
    return b;
}

Bytes Sim180Reply(uint16_t p84, uint16_t p85, float p86, float p87, uint16_t p88)
{
    Bytes b = Pair(0, 0x0020);
    Append(b, Sim180Data(p84, p85, p86, p87, p88));
    return b;
}

// Works on its own copy, so the case table keeps the full reply for the second send. The minimum
// keeps resize from padding a short reply with zeros when n is larger than its size.
Bytes CutReply(Bytes b, size_t n)
{
    b.resize(std::min(b.size(), n));
    return b;
}

// GoogleTest builds a new fixture for each test, so both engines start with empty holders and
// nothing read in one test reaches the next. Both get their address before a test body runs.
class ModelReplyTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Address(p350);
        Address(kr610);
    }
    // Sends the request first and then feeds the reply, because the engine compares the table code
    // in the reply with the one it asked for. EXPECT is used since ASSERT cannot stand in a
    // function that returns a value.
    TComError Read170(THART_ZorModelEngine& e, uint8_t code, const Bytes& reply)
    {
        EXPECT_TRUE(e.ReadFactoryIDTables_CMD170(code));
        return Reply(e, 170, reply);
    }
    THART_ZorP350 p350;
    THART_ZorKR610 kr610;
};

TEST_F(ModelReplyTest, ShortRepliesAreRefusedAndChangeNothing)
{
    Bytes all;
    for (const char* t : { "ART-1", "SER-2", "DEV-3", "SENS-4" })
        Append(all, Text16(t));
    // Filled with non-zero bytes so that even one byte copied from a refused reply would show
    // against the zeros the holder starts with.
    const Bytes program(76, 0xA5), flash(16, 0x5A);
    // Each reply is sent one byte short of its layout, then whole.
    const struct {
        uint8_t Cmd, Code;
        Bytes Full;
    } cases[] = {
        { 170, 0, FactReply(0, BasicTable(0x0121)) },
        { 170, 2, FactReply(2, Text16("SN-77")) },
        { 170, 15, FactReply(15, all) },
        { 170, 240, FactReply(240, program) },
        { 170, 250, FactReply(250, flash) },
        { 171, 1, FactReply(1, Text16("ART-9")) },
        { 180, 0, Sim180Reply(2, 10, 1.5f, 3.5f, 60) },
        { 137, 0, Pair(0, 0) },
        { 183, 0, Pair(0, 0x0080) },
        { 191, 0, Pair(0, 0) },
    };
    // A new engine for each case keeps a value stored by one command from hiding, or causing, a
    // failure in the next. For 137, 183 and 191 the pair is the whole layout, so there the missing
    // byte belongs to the pair itself.
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.Cmd) << "/" << int(c.Code));
        THART_ZorP350 e;
        Address(e);
        // Issues the request that belongs to the case. It runs before each of the two replies, so
        // the full reply answers a fresh request and not the one whose reply was refused.
        const auto build = [&] {
            switch (c.Cmd) {
            case 170: return e.ReadFactoryIDTables_CMD170(c.Code);
            case 171: return e.WriteFactoryIDTables_CMD171(c.Code, QStringLiteral("ART-9"));
            case 180: return e.WriteSimulation_Cmd180();
            case 137: return e.ClearTOT1_Cmd137();
            case 183: return e.WriteRelayTestOnRelayOnline();
            // Takes 191, the one command in the table without its own label. A new row with
            // another command needs its own case above, or it would send a factory reset.
            default: return e.FactoryReset(0, 10);
            }
        };
        int changes = 0;
        // Hooked up after the address is set, so only notices caused by the replies are counted.
        e.OnChange = [&](TObject*, uint8_t) { ++changes; };
        TDeviceFactoryIDTablesDataHolder& h = *e.FactoryIDTables();
        ASSERT_TRUE(build());
        EXPECT_NE(Reply(e, c.Cmd, CutReply(c.Full, c.Full.size() - 1)), cerr_OK);
        EXPECT_EQ(changes, 0);
        EXPECT_FALSE(h.Valid());
        EXPECT_EQ(h.FWFeatureSubCode(), 0);
        EXPECT_EQ(h.ProgramVersionTableBytes()[0], 0);
        EXPECT_EQ(h.FlashIDTableBytes()[0], 0);
        // In the cut reply to 180 only P88 is incomplete and P85 is there in full with the value
        // 10. Reading 0 here shows that the length is checked before the first field is stored,
        // not while decoding.
        EXPECT_EQ(e.GetParam(85).Value, 0.0);

        ASSERT_TRUE(build());
        EXPECT_EQ(Reply(e, c.Cmd, c.Full), cerr_OK);
        // A full reply gives exactly one notice, however many fields it fills.
        EXPECT_EQ(changes, 1);
    }
}

// The firmware sub code also selects the sub type. On the P350, 0x0121 gives PRx350 and 0x0120
// gives PLx350, two codes that differ only in the lowest bit. The KR610 takes sub type 1 from
// 0x0001 but has no name for it.
TEST_F(ModelReplyTest, BasicTableSetsSubTypeAndWords)
{
    ASSERT_EQ(Read170(p350, 0, FactReply(0, BasicTable(0x0121))), cerr_OK);
    const TDeviceFactoryIDTablesDataHolder& h = *p350.FactoryIDTables();
    EXPECT_TRUE(h.Valid());
    EXPECT_EQ(h.P94WValue(), 3015);
    EXPECT_EQ(h.P95WValue(), 1203);
    EXPECT_EQ(h.P96WValue(), 2134);
    EXPECT_EQ(h.P98WValue(), 0x0051);
    EXPECT_EQ(h.P19Value(), 19);
    EXPECT_EQ(h.P18WValue(), 18);
    EXPECT_EQ(h.HWFeatureSubCode(), 0x0010);
    EXPECT_EQ(h.FWFeatureSubCode(), 0x0121);
    EXPECT_EQ(p350.DeviceIdentData()->SubTypeID(), 1);
    EXPECT_EQ(p350.DeviceIdentData()->SubTypeName(), QStringLiteral("PRx350"));

    // Read again on the same engine, so the new name has to replace the one set by the first
    // reply.
    ASSERT_EQ(Read170(p350, 0, FactReply(0, BasicTable(0x0120))), cerr_OK);
    EXPECT_EQ(p350.DeviceIdentData()->SubTypeName(), QStringLiteral("PLx350"));
    ASSERT_EQ(Read170(kr610, 0, FactReply(0, BasicTable(0x0001))), cerr_OK);
    EXPECT_EQ(kr610.DeviceIdentData()->SubTypeID(), 1);
    EXPECT_TRUE(kr610.DeviceIdentData()->SubTypeName().isEmpty());
}

TEST_F(ModelReplyTest, TextTablesEndAtTheFirstZeroAndReachTheIdentity)
{
    Bytes all;
    // The order is part number, serial number, device number, sensor serial number. The last text
    // has 17 characters, so Text16 drops its H and the field arrives without a zero. The decoder
    // must then stop at 16 bytes and not run on.
    for (const char* t : { "ART-1", "SER-2", "DEV-3", "SENSOR-4-ABCDEFGH" })
        Append(all, Text16(t));
    EXPECT_FALSE(p350.DevFactoryIDTablesReadedOk());
    ASSERT_EQ(Read170(p350, 15, FactReply(15, all)), cerr_OK);
    EXPECT_TRUE(p350.DevFactoryIDTablesReadedOk());
    const TDeviceFactoryIDTablesDataHolder& h = *p350.FactoryIDTables();
    EXPECT_EQ(h.PartNumber(), QStringLiteral("ART-1"));
    EXPECT_EQ(h.ZorvaneSerialNumber(), QStringLiteral("SER-2"));
    EXPECT_EQ(h.ElteroSzam(), QStringLiteral("DEV-3"));
    EXPECT_EQ(h.SensorSerialNumber(), QStringLiteral("SENSOR-4-ABCDEFG"));
    // Both h and id are references into the engine, so the checks after the write below see the
    // new state without fetching them again.
    const TDeviceIdentData& id = *p350.DeviceIdentData();
    EXPECT_EQ(id.DevicePartNumber(), QStringLiteral("ART-1"));
    EXPECT_EQ(id.SerialNumber(), QStringLiteral("SER-2"));
    EXPECT_EQ(id.DeviceElteroSzam(), QStringLiteral("DEV-3"));
    EXPECT_EQ(id.DeviceSensorSerialNumber(), QStringLiteral("SENSOR-4-ABCDEFG"));

    ASSERT_EQ(Read170(kr610, 16, FactReply(16, Text16("TANK 7"))), cerr_OK);
    EXPECT_EQ(kr610.FactoryIDTables()->LabeledName(), QStringLiteral("TANK 7"));

    // The reply to a write is handled like a read: the text reaches both the holder and the
    // identity record, and the holder no longer counts as modified.
    ASSERT_TRUE(p350.WriteFactoryIDTables_CMD171(2, QStringLiteral("NEW")));
    ASSERT_EQ(Reply(p350, 171, FactReply(2, Text16("NEW"))), cerr_OK);
    EXPECT_EQ(h.ZorvaneSerialNumber(), QStringLiteral("NEW"));
    EXPECT_EQ(id.SerialNumber(), QStringLiteral("NEW"));
    EXPECT_FALSE(p350.FactoryIDTables()->Modified());
}

// Part number was asked for and a serial number comes back. The reply is refused as a whole, so
// neither the field asked for nor the field named in the reply is filled.
TEST_F(ModelReplyTest, TablesOfAnotherCodeThanAskedAreNotTaken)
{
    EXPECT_NE(Read170(p350, 1, FactReply(2, Text16("SER-2"))), cerr_OK);
    EXPECT_TRUE(p350.FactoryIDTables()->PartNumber().isEmpty());
    EXPECT_TRUE(p350.FactoryIDTables()->ZorvaneSerialNumber().isEmpty());
}

TEST_F(ModelReplyTest, ByteTablesKeepTheirLengthAndLeaveValidAlone)
{
    Bytes program(76);
    // Values run from 1 to 76, all different and none zero, so a shifted, shortened or unfilled
    // table cannot compare equal.
    for (size_t i = 0; i < program.size(); ++i)
        program[i] = uint8_t(i + 1);
    ASSERT_EQ(Read170(p350, 240, FactReply(240, program)), cerr_OK);
    const TDeviceFactoryIDTablesDataHolder& h = *p350.FactoryIDTables();
    EXPECT_EQ(Bytes(h.ProgramVersionTableBytes().begin(), h.ProgramVersionTableBytes().end()), program);
    // Valid is set by the table of code 0. The program version bytes alone must not make the
    // holder look as if the basic words had been read.
    EXPECT_FALSE(h.Valid());
    const Bytes flash(16, 0x42);
    ASSERT_EQ(Read170(p350, 250, FactReply(250, flash)), cerr_OK);
    EXPECT_EQ(Bytes(h.FlashIDTableBytes().begin(), h.FlashIDTableBytes().end()), flash);
}

TEST_F(ModelReplyTest, SimulationReplyFillsP84ToP88)
{
    ASSERT_TRUE(p350.WriteSimulation_Cmd180());
    // 65535 is the largest word; decoded as signed it would come out as -1. 1.5 and 3.5 are exact
    // in binary, so they can be compared with plain equality after widening to double.
    ASSERT_EQ(Reply(p350, 180, Sim180Reply(1, 65535, 1.5f, 3.5f, 60)), cerr_OK);
    EXPECT_EQ(p350.GetParam(84).Value, 1.0);
    EXPECT_EQ(p350.GetParam(85).Value, 65535.0); // unsigned
    EXPECT_EQ(p350.GetParam(86).Value, 1.5);
    EXPECT_EQ(p350.GetParam(87).Value, 3.5);
    EXPECT_EQ(p350.GetParam(88).Value, 60.0);
    // Follows from P84 being 1 in the reply just taken.
    EXPECT_TRUE(p350.SimulationIsActive());
}

TEST_F(ModelReplyTest, FactoryResetKeepsNoSecurityLevelAndRelayTestReachesTheBlock)
{
    ASSERT_TRUE(p350.FactoryReset(0, 10));
    Bytes reply = Pair(0, 0);
    // An extra byte after the pair does not make the reply fail, but it is not taken as a security
    // level either: the level stays at -1 and not 3.
    reply.push_back(3);
    ASSERT_EQ(Reply(p350, 191, reply), cerr_OK);
    EXPECT_EQ(p350.FactoryResetSecurityLevel(), -1);

    ASSERT_TRUE(kr610.WriteRelayTestOnRelayOnline());
    // The error and status words differ, so swapping them on the way to the measurement block
    // would show.
    ASSERT_EQ(Reply(kr610, 183, Pair(0x0100, 0x0083)), cerr_OK);
    EXPECT_EQ(kr610.ZorMeasBlock()->es().status, 0x0083);
    EXPECT_EQ(kr610.ZorMeasBlock()->es().error, 0x0100);
}

// Firmware -------------------------------------------------------------------------------------------------------

TEST(ZorFwVersionTest, DecodesP94ToP96)
{
    using Fw = TDevInfoDevStaticControllersFwVersionsType;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Attribute 2 reads P96 by decimal digits: 1234 gives spec 1, major 2, minor 34 and no build.
    // Attribute 17 reads hex digits as decimal ones: 0x20151321 gives build 2015, then 1, 3 and
    // 21. In P95 = 1203 the 2 is the minor of sub controller 1 and the 0 the major of sub
    // controller 2; in P94 = 9315 the 3 and 15 belong to sub controller 3.
    const struct {
        const char* Name;
        double P96;
        uint8_t Attrib;
        double P95, P94;
        uint16_t Spec, Major, Minor, Build;
        bool Sub1, Sub2, Sub3;
        uint16_t Sub1Minor, Sub2Major, Sub3Major, Sub3Minor;
    } cases[] = {
        { "decimal", 1234, 2, 0, 0, 1, 2, 34, 99, false, false, false, 0, 0, 0, 0 },
        { "hex", double(0x20151321), 17, 1203, 9315, 1, 3, 21, 2015, true, true, true, 2, 0, 3, 15 },
        { "hex stops at a letter", double(0x2015A121), 17, 0, 0, 9, 9, 9, 2015, false, false, false, 0, 0, 0, 0 },
        { "sub controller 2 only", 1234, 2, 21, 0, 1, 2, 34, 99, false, true, false, 0, 2, 0, 0 },
        { "not a number", nan, 2, nan, nan, 9, 9, 9, 99, false, false, false, 0, 0, 0, 0 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        THART_ZorGenericParamItems params {};
        params[96].Value = c.P96;
        params[96].Attrib = c.Attrib;
        params[95].Value = c.P95;
        params[94].Value = c.P94;
        Fw fw;
        // The 9s and 99 mark fields the decoder leaves alone. With 0x2015A121 the build is taken,
        // but the A stops the rest, so spec, major and minor stay 9. SubC04Used starts as true to
        // prove that decoding clears it, even when the inputs are not numbers.
        fw.MainCFwVer.SpecVer = fw.MainCFwVer.MajorVer = fw.MainCFwVer.MinorVer = 9;
        fw.MainCFwVer.BuildVer = 99;
        fw.SubC04Used = true;
        DecodeZorFwVersion(params, fw);
        EXPECT_EQ(uint16_t(fw.MainCFwVer.SpecVer), c.Spec);
        EXPECT_EQ(uint16_t(fw.MainCFwVer.MajorVer), c.Major);
        EXPECT_EQ(uint16_t(fw.MainCFwVer.MinorVer), c.Minor);
        EXPECT_EQ(uint16_t(fw.MainCFwVer.BuildVer), c.Build);
        EXPECT_EQ(fw.SubC01Used, c.Sub1);
        EXPECT_EQ(uint16_t(fw.SubC01FwVer.MinorVer), c.Sub1Minor);
        EXPECT_EQ(fw.SubC02Used, c.Sub2);
        EXPECT_EQ(uint16_t(fw.SubC02FwVer.MajorVer), c.Sub2Major);
        EXPECT_EQ(fw.SubC03Used, c.Sub3);
        EXPECT_EQ(uint16_t(fw.SubC03FwVer.MajorVer), c.Sub3Major);
        EXPECT_EQ(uint16_t(fw.SubC03FwVer.MinorVer), c.Sub3Minor);
        EXPECT_FALSE(fw.SubC04Used);
    }
}

TEST(ZorFwVersionTest, FeatureFlagsAndFactoryTablesFollowTheMainFirmware)
{
    THART_ZorP350 p350;
    THART_ZorKR610 kr610;
    // Changes only major and minor in a copy of the stored versions and writes the copy back, so
    // the other version fields keep their values.
    const auto setFw = [](THART_Generic& e, uint16_t major, uint16_t minor) {
        TDevInfoDevStaticControllersFwVersionsType fw = e.DeviceIdentData()->DevFwInfo();
        fw.MainCFwVer.MajorVer = major;
        fw.MainCFwVer.MinorVer = minor;
        e.DeviceIdentData()->SetDevFwInfo(fw);
    };
    // Each limit is tested on both sides: 1.20 and 1.21 for the P350 feature flags, 3.15 and 3.16
    // for the KR610 factory tables. The KR610 has no feature flags even at 9.99.
    setFw(p350, 1, 20);
    EXPECT_FALSE(p350.IsDevFeatureFlagsRWSupported());
    setFw(p350, 1, 21);
    EXPECT_TRUE(p350.IsDevFeatureFlagsRWSupported());
    setFw(kr610, 9, 99);
    EXPECT_FALSE(kr610.IsDevFeatureFlagsRWSupported());
    setFw(kr610, 3, 15);
    EXPECT_FALSE(kr610.FactoryIDTablesSupported());
    setFw(kr610, 3, 16);
    EXPECT_TRUE(kr610.FactoryIDTablesSupported());
}

// The second hex digit from the right decides: 4, 5 and 7 mean a second output, while 3 and 8 do
// not. 0x12345 counts because that digit is 4 and higher digits are ignored; 5 fails because its
// second digit is 0. A negative value or NaN means no second output.
TEST(ZorKR610Test, SecondCurrentOutputFromP98)
{
    const struct {
        double P98;
        bool Second;
    } cases[] = {
        { 0x0051, true }, { 0x0031, false }, { 0x0041, true }, { 0x0071, true }, { 0x0081, false },
        { 5, false }, { 0x12345, true }, { -81, false }, { std::numeric_limits<double>::quiet_NaN(), false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.P98);
        EXPECT_EQ(THART_ZorKR610::HasSecondCurrentOutput(c.P98), c.Second);
    }
}

TEST(ZorKR610Test, MissingSecondOutputUnchecksItsParameters)
{
    THART_ZorKR610 e;
    Address(e);
    e.SetParamChecked(110, true);
    e.SetParamChecked(5, true);
    e.SetParam(98, 0x0031);
    // The batch is built after the parameters are checked, and P98 already holds 0x0031, a value
    // without a second output. The control item can thus be called directly, without any reply.
    e.PrepareParamReadBatch();
    const TBatchListItem* gate = e.BatchList().Item(1); // after the P98 read
    ASSERT_TRUE(gate && gate->IsControl());
    EXPECT_EQ(gate->ControlAndAnswerFnc(), 1);
    EXPECT_FALSE(e.GetParam(110).Checked);
    EXPECT_TRUE(e.GetParam(5).Checked);
}

} // namespace
