// Command 141 on the model engines: both reply layouts at every length the
// devices send, built byte by byte from the wire layout.
#include "devices/HARTZorKR610.h"
#include "devices/HARTZorP350.h"
#include "core/ValueConvert.h"
#include "hart/AdditionalStatusHolders.h"
#include "devices/ModelTestSupport.h"

#include <cmath>
#include <limits>

using namespace zortest;
using harttest::PutFloat;

namespace {

// Writes the high half first; PutU32 takes care of the order within each half.
void PutU64(Bytes& b, uint64_t v)
{
    PutU32(b, uint32_t(v >> 32));
    PutU32(b, uint32_t(v));
}

// The values of one reply, which a test changes one at a time. The floats are sums of powers of
// two, so they widen to double without rounding and can be compared with EXPECT_EQ.
struct Common {
    uint16_t Error = 0x0000, Status = 0x0001, Warnings = 0x1234;
    float PV = 1.5f, SV = 2.5f, Level = 3.25f, Dist = 4.75f, Temp = 21.5f, Current = 12.0f;
    uint8_t TotUnit = 41;
};

// Bytes 0-27 of the reply.
Bytes Head(const Common& c)
{
    Bytes b = Pair(c.Error, c.Status);
    PutU16(b, c.Warnings);
    b.push_back(45);
    PutFloat(b, c.PV);
    b.push_back(45);
    PutFloat(b, c.SV);
    b.push_back(45);
    PutFloat(b, c.Level);
    PutFloat(b, c.Dist);
    b.push_back(c.TotUnit);
    return b;
}

// Bytes 44-58.
void Tail(Bytes& b, const Common& c)
{
    b.push_back(32);
    PutFloat(b, c.Temp);
    PutFloat(b, c.Current);
    b.push_back(40);
    b.push_back(50);
    PutU32(b, 7);
}

// The P350 sends each totaliser as one 64-bit count of millilitres. The fields after Tail form two
// groups: 28 bytes up to QV, then 10 bytes for the counter and the two temperature limits.
Bytes P350Reply(const Common& c, uint64_t tot1Ml, uint64_t tot2Ml)
{
    Bytes b = Head(c);
    PutU64(b, tot1Ml);
    PutU64(b, tot2Ml);
    Tail(b, c);
    PutFloat(b, 33.0f);  // P72
    PutFloat(b, 1.25f);  // P76
    b.push_back(120);    // P75 unit
    PutFloat(b, 0.5f);   // P75
    b.push_back(3);      // P02C
    PutU32(b, 2);        // P30
    b.push_back(32);     // TV unit
    PutFloat(b, 20.0f);  // TV
    b.push_back(39);     // QV unit
    PutFloat(b, 4.0f);   // QV
    PutU16(b, 0xBEEF);   // counter
    PutFloat(b, -10.0f); // min temperature
    PutFloat(b, 60.0f);  // max temperature
    return b;
}

// The same 16 totaliser bytes hold four 32-bit numbers here, a whole part and a fraction for each
// totaliser, so Tail starts at the same offset in both layouts. Five bytes of restart and watchdog
// data follow it.
Bytes KR610Reply(const Common& c)
{
    Bytes b = Head(c);
    PutU32(b, 100);
    PutU32(b, 5);
    PutU32(b, 200);
    PutU32(b, 6);
    Tail(b, c);
    PutU16(b, 3);
    PutU16(b, 2);
    b.push_back(9);
    return b;
}

// Takes the reply by value, so the caller's bytes stay whole. Tests pass a length shorter than the
// reply; a larger one would pad it with zeros.
Bytes Cut(Bytes b, size_t n)
{
    b.resize(n);
    return b;
}

// The engine answers only the request it built.
TComError Answer141(THART_ZorGenWithRWTableCmds& engine, const Bytes& data)
{
    // The request has to be built first, or the reply would have nothing to answer. This holds for
    // each reply, including a second one in the same test.
    EXPECT_TRUE(engine.ReadDeviceVariablesExtCmd141());
    return Reply(engine, 141, data);
}

using P350Cmd141Test = ModelEngineTest<THART_ZorP350>;
using KR610Cmd141Test = ModelEngineTest<THART_ZorKR610>;

TEST(ZorVariablesExtHolderLayouts, RepliesAreAsLongAsTheWireLayout)
{
    // Head, totalisers and Tail make 28 + 16 + 15 = 59 bytes. The P350 adds 38 for 97, the KR610
    // adds 5 for 64. The cut lengths used below rest on these sums.
    EXPECT_EQ(P350Reply({}, 0, 0).size(), 97u);
    EXPECT_EQ(KR610Reply({}).size(), 64u);
}

TEST_F(P350Cmd141Test, EachReplyLengthFillsItsGroups)
{
    // 59 bytes are the shortest reply that decodes, so 58 is one short. 59 + 28 = 87 adds the
    // middle group and 87 + 10 = 97 the last.
    const struct {
        size_t Length;
        bool Decoded, Middle, Last;
    } cases[] = { { 58, false, false, false }, { 59, true, false, false }, { 87, true, true, false }, { 97, true, true, true } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Length);
        // A new engine for each length starts with an empty holder, so a zero proves that the
        // group was not filled and is not a value from the case before.
        THART_ZorP350 e;
        Address(e);
        const TComError r = Answer141(e, Cut(P350Reply({}, 2500, 1000), c.Length));
        const TZorP350VariablesExtHolder& h = *e.VariablesExtHolder();
        EXPECT_EQ(r == cerr_OK, c.Decoded);
        EXPECT_EQ(h.PVValue(), c.Decoded ? 1.5 : 0.0);
        // This is the last field of the common part, so it shows that a 59-byte reply is decoded
        // right to its end.
        EXPECT_EQ(h.P01ValuePVMode(), c.Decoded ? 7u : 0u);
        EXPECT_EQ(h.P72Value_SelectedPeakAmplIndB(), c.Middle ? 33.0 : 0.0);
        EXPECT_EQ(h.QVValue(), c.Middle ? 4.0 : 0.0);
        EXPECT_EQ(h.P30Value_TVQVMode(), c.Middle ? 2u : 0u);
        EXPECT_EQ(h.PCountFureszValid(), c.Last);
        EXPECT_EQ(h.PCountFuresz(), c.Last ? 0xBEEF : 0);
        EXPECT_EQ(h.PTMinTempValue(), c.Last ? -10.0 : 0.0);
        EXPECT_EQ(h.PTMaxTempValue(), c.Last ? 60.0 : 0.0);
    }
}

TEST_F(P350Cmd141Test, FullReplyFillsHolderBlockAndStatus)
{
    ASSERT_EQ(Answer141(engine, P350Reply({}, 2500, 1000)), cerr_OK);
    const TZorP350VariablesExtHolder& h = *engine.VariablesExtHolder();
    EXPECT_EQ(h.ErrorAndStatusBits().status, 0x0001);
    EXPECT_EQ(h.WarningBits(), 0x1234);
    EXPECT_EQ(h.SVValue(), 2.5);
    EXPECT_EQ(h.LevelValue(), 3.25);
    EXPECT_EQ(h.DistValue(), 4.75);
    EXPECT_EQ(h.LevDistValueUnitStr(), engine.GetDim(45));
    EXPECT_EQ(h.SensorTempValue(), 21.5);
    EXPECT_EQ(h.OutputCurrentValue(), 12.0);
    // The reply has no unit byte for the output current, so this code is not taken from the common
    // part of the data.
    EXPECT_EQ(h.OutputCurrentValueUnitCode(), 39);
    EXPECT_EQ(h.SensorPercentRange(), 40);
    EXPECT_EQ(h.OutputPercentRange(), 50);
    EXPECT_EQ(h.P75UnitCode(), 120);
    EXPECT_EQ(h.P02CValue_TimeDimension(), 3);
    EXPECT_EQ(h.TOT1Int64MiliLiter(), 2500u);
    // With unit 41 the totaliser comes out in litres: 2500 millilitres become 2.5.
    EXPECT_DOUBLE_EQ(h.TOT1(), 2.5);
    EXPECT_DOUBLE_EQ(h.TOT2(), 1.0);
    EXPECT_EQ(h.PTTempValueUnitCode(), 32);
    EXPECT_NE(h.LastUpdateTime(), 0.0);
    EXPECT_TRUE(engine.ZorMeasBlock()->PV_Valid());
    TBaseStatusAndErrorHolder* status = engine.AdditionalTransmitterStatusAndError();
    ASSERT_NE(status, nullptr);
    EXPECT_TRUE(status->UsedOn());
    // The warning word 0x1234 follows two 16-bit words, so its high byte lands at index 4 and its
    // low byte at 5.
    EXPECT_EQ(status->GetByteValue(4), 0x12);
    EXPECT_EQ(status->GetByteValue(5), 0x34);
}

// The error, status and warning words are the device-specific bytes 0 to 5 of
// command 48, high bytes first: every reply brings them up to date.
TEST_F(P350Cmd141Test, ErrorStatusAndWarningWordsAreTheAdditionalStatusBytes0To5)
{
    Common c;
    c.Error = 0x0203;
    c.Status = 0x4101;
    c.Warnings = 0x0004;
    ASSERT_EQ(Answer141(engine, P350Reply(c, 0, 0)), cerr_OK);
    TBaseStatusAndErrorHolder* status = engine.AdditionalTransmitterStatusAndError();
    ASSERT_NE(status, nullptr);
    const uint8_t expected[] = { 0x02, 0x03, 0x41, 0x01, 0x00, 0x04 };
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(status->GetByteValue(i), expected[i]) << "byte " << i;
    EXPECT_GE(status->UsedByteNum(), 6) << "the six bytes are in use";
    // Sends a second reply with the error word cleared. Bytes 0 and 1 must return to zero, so new
    // words replace the old ones instead of being merged with them.
    c.Error = 0;
    ASSERT_EQ(Answer141(engine, P350Reply(c, 0, 0)), cerr_OK);
    EXPECT_EQ(status->GetByteValue(0), 0x00);
    EXPECT_EQ(status->GetByteValue(1), 0x00);
}

TEST_F(P350Cmd141Test, TotalisersConvertFromMillilitresWithoutSignErrors)
{
    Common cubic;
    cubic.TotUnit = 43; // cubic metres
    // The largest 64-bit count would read as -1 if it were treated as signed, which the check for
    // a positive result catches.
    const uint64_t most = std::numeric_limits<uint64_t>::max();
    ASSERT_EQ(Answer141(engine, P350Reply(cubic, most, 2500000)), cerr_OK);
    const TZorP350VariablesExtHolder& h = *engine.VariablesExtHolder();
    EXPECT_EQ(h.TOT1Int64MiliLiter(), most);
    EXPECT_GT(h.TOT1(), 0.0);
    EXPECT_DOUBLE_EQ(h.TOT1(), double(most) / 1e6);
    // One cubic metre is 1,000,000 millilitres, so 2500000 gives 2.5.
    EXPECT_DOUBLE_EQ(h.TOT2(), 2.5);
}

TEST_F(P350Cmd141Test, UnknownTotaliserUnitLeavesLitres)
{
    Common odd;
    odd.TotUnit = 250;
    ASSERT_EQ(Answer141(engine, P350Reply(odd, 4000, 0)), cerr_OK);
    // Unit 250 has no conversion, so 4000 millilitres stay at 4.0 litres and the reply is still
    // accepted.
    EXPECT_DOUBLE_EQ(engine.VariablesExtHolder()->TOT1(), 4.0);
}

TEST_F(P350Cmd141Test, NaNPrimaryMarksBlockInvalid)
{
    Common nan;
    // The reply decodes normally; only the validity mark of the measured value tells that the
    // number is unusable.
    nan.PV = std::numeric_limits<float>::quiet_NaN();
    ASSERT_EQ(Answer141(engine, P350Reply(nan, 0, 0)), cerr_OK);
    EXPECT_FALSE(engine.ZorMeasBlock()->PV_Valid());
}

TEST_F(KR610Cmd141Test, ReplyLengthDecidesTheCounters)
{
    ASSERT_EQ(Answer141(engine, KR610Reply({})), cerr_OK);
    const TZorKR610VariablesExtHolder& h = *engine.VariablesExtHolder();
    EXPECT_TRUE(h.RCWCLWRValid());
    EXPECT_EQ(h.RestartCounter(), 3);
    EXPECT_EQ(h.WatchdogCounter(), 2);
    EXPECT_EQ(h.LastWatchdogReason(), 9);
    EXPECT_EQ(h.TOT1Int(), 100u);
    EXPECT_EQ(h.TOT1Fract(), 5u);
    EXPECT_EQ(h.TOT2Int(), 200u);
    EXPECT_EQ(h.TOT2Fract(), 6u);
    EXPECT_EQ(h.SensorTempValue(), 21.5);

    Common next;
    next.PV = 9.0f;
    // 63 bytes are one short of the counter group. The reply still counts, so PV changes to 9,
    // while the counters keep their old values and are marked invalid.
    ASSERT_EQ(Answer141(engine, Cut(KR610Reply(next), 63)), cerr_OK);
    EXPECT_FALSE(h.RCWCLWRValid());
    EXPECT_EQ(h.RestartCounter(), 3);
    EXPECT_EQ(h.PVValue(), 9.0);

    // 58 bytes lack part of the common section, so the whole reply is refused and PV stays at 9.
    EXPECT_NE(Answer141(engine, Cut(KR610Reply({}), 58)), cerr_OK);
    EXPECT_EQ(h.PVValue(), 9.0);
}

TEST_F(KR610Cmd141Test, NaNSecondaryMarksBlockInvalid)
{
    Common nan;
    // Only the secondary value is NaN, so the two marks have to be set independently of each
    // other.
    nan.SV = std::numeric_limits<float>::quiet_NaN();
    ASSERT_EQ(Answer141(engine, KR610Reply(nan)), cerr_OK);
    EXPECT_TRUE(engine.ZorMeasBlock()->PV_Valid());
    EXPECT_FALSE(engine.ZorMeasBlock()->SV_Valid());
}

TEST_F(KR610Cmd141Test, Unit249ConvertsThroughParameter7)
{
    constexpr uint8_t kUnit = THART_ZorKR610::kUnitCodeKR610Unit;
    EXPECT_EQ(engine.GetDim(kUnit), QStringLiteral("unit"));
    TZorHARTValueConverter& conv = *engine.ValueUnitConverter();
    // Parameter 7 is the number of these units per metre. With 4, 2 m become 8 units and 8 units
    // become 2 m again. 100 mm are first 0.1 m and then 0.4 units.
    engine.SetParam(7, 4.0);
    double v = 0;
    ASSERT_TRUE(conv.ConvertValueByUnitCode(2.0, 45, kUnit, v));
    EXPECT_DOUBLE_EQ(v, 8.0);
    ASSERT_TRUE(conv.ConvertValueByUnitCode(8.0, kUnit, 45, v));
    EXPECT_DOUBLE_EQ(v, 2.0);
    ASSERT_TRUE(conv.ConvertValueByUnitCode(100.0, 49, kUnit, v)); // millimetres
    EXPECT_DOUBLE_EQ(v, 0.4);

    // A factor of 0 refuses both directions, as the programming window does.
    engine.SetParam(7, 0.0);
    EXPECT_FALSE(conv.ConvertValueByUnitCode(8.0, kUnit, 45, v));
    // The marker -1 shows that a refused conversion leaves the output variable untouched.
    v = -1;
    EXPECT_FALSE(conv.ConvertValueByUnitCode(2.0, 45, kUnit, v));
    EXPECT_EQ(v, -1);
    EXPECT_FALSE(conv.LastRefusal().isEmpty());
}

} // namespace
