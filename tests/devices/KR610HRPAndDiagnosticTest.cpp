// Command 229 and the hardware-diagnostic page of the KR610 engine: each
// reply layout at its full length and one byte short, built from the wire
// layout byte by byte.
#include "devices/HARTZorKR610.h"
#include "hart/ZorTestSupport.h"

#include <cmath>
#include <functional>
#include <limits>

using namespace zortest;
using harttest::PutFloat;

namespace {

// Shared by the tests of this section. The constructor passes the engine to Address before a test
// body runs, and the two accessors return references to objects reached through the engine, so a
// test sees what a reply has stored without fetching a copy.
struct EngineFixture : ::testing::Test {
    EngineFixture() { Address(engine); }
    THART_ZorKR610 engine;
    THRPManagementDataHolder_KR610& hrp() { return *engine.HRPManagementDataHolder(); }
    THRPCalibrationDataHolder_KR610& cal() { return *hrp().CalibrationsSettings(); }
};

// Status bytes, then the echoed function code (no error/status pair on 229).
Bytes HrpReply(uint8_t code)
{
    return { 0, 0, code };
}

// The buffer is taken by value and returned, so calls can be nested and the bytes come out from
// the inside outwards: U16s(Floats(HrpReply(2), floats), words) gives two status bytes, the code,
// the floats and then the words.
Bytes U16s(Bytes b, std::initializer_list<uint16_t> values)
{
    for (uint16_t v : values)
        PutU16(b, v);
    return b;
}

Bytes Floats(Bytes b, std::initializer_list<float> values)
{
    for (float v : values)
        PutFloat(b, v);
    return b;
}

// One reply layout. Code is sent in the request and must be the same number that Build hands to
// HrpReply, because the reply echoes it. Build and Check are functions, so the table itself holds
// no engine and Check can be run on the engine of the running test.
struct HrpCase {
    const char* Name;
    uint8_t Code;
    std::function<Bytes()> Build;
    std::function<void(THART_ZorKR610&)> Check;
};

std::vector<HrpCase> HrpCases()
{
    return {
        { "Voltages", 0,
          [] {
              Bytes b = HrpReply(0);
              b.push_back(9); // firmware
              // With the firmware byte before them, the nine words make a reply of 3 + 1 + 18 = 22
              // bytes. The first word goes out as 0xFF83 and must be read back as signed, giving
              // -125 and not 65411.
              return U16s(b, { uint16_t(-125), 18600, 3300, 2500, 1500, 1040, 5, 1200, 1187 });
          },
          [](THART_ZorKR610& e) {
              const auto& h = *e.HRPManagementDataHolder();
              const auto& m = *h.MeasedValues();
              EXPECT_EQ(h.FWVersion(), 9);
              EXPECT_TRUE(m.Valid());
              EXPECT_EQ(m.Temperature(), -125.0);
              EXPECT_EQ(m.LoopVoltageInmV(), 18600);
              EXPECT_EQ(m.InternalSupplyVoltageInmV(), 3300);
              EXPECT_EQ(m.VrefVoltageInmV(), 2500);
              EXPECT_EQ(m.VrefVoltageREF1V5InmV(), 1500);
              EXPECT_EQ(m.CurrentOutSenseInmV(), 1040);
              EXPECT_EQ(m.RelaySenseInmV(), 5);
              // The last two words of the voltage reply belong to the counter holder, so this
              // reply also makes the counters valid although only two of them were sent.
              EXPECT_TRUE(h.Counters()->Valid());
              EXPECT_EQ(h.Counters()->HARTRxCounter(), 1200);
              EXPECT_EQ(h.Counters()->HARTTxCounter(), 1187);
          } },
        { "Counters", 1, [] { return U16s(HrpReply(1), { 1, 2, 3, 4, 5, 6, 7, 8, 9 }); },
          [](THART_ZorKR610& e) {
              const auto& c = *e.HRPManagementDataHolder()->Counters();
              EXPECT_TRUE(c.Valid());
              // Word k carries k + 1, so two counters that changed places would both fail, and the
              // index printed on failure tells which ones.
              for (int k = 0; k < THRPCountersDataHolder_KR610::hcCount; ++k)
                  EXPECT_EQ(c.Counter(THRPCountersDataHolder_KR610::TCounter(k)), k + 1) << k;
          } },
        { "CountersOfCode170", 170, [] { return U16s(HrpReply(170), { 10, 0, 0, 0, 0, 0, 0, 0, 99 }); },
          [](THART_ZorKR610& e) {
              // Code 170 shares the layout of code 1: the first word is the receive counter and
              // the ninth is the relay fault counter.
              EXPECT_EQ(e.HRPManagementDataHolder()->Counters()->HARTRxCounter(), 10);
              EXPECT_EQ(e.HRPManagementDataHolder()->Counters()->RelayFaultCounter(), 99);
          } },
        { "CalibrationPV", 2, [] { return U16s(Floats(HrpReply(2), { 4.01f, 19.98f, 12.5f, 12.25f }), { 1020, 5100 }); },
          [](THART_ZorKR610& e) {
              // The four floats are the 4 mA and 20 mA set points, then the current by HART and by
              // SPI. The two words after them are the us4mA and us20mA values. The reply has 3 +
              // 16 + 4 = 23 bytes.
              const auto& cal = *e.HRPManagementDataHolder()->CalibrationsSettings();
              const auto& pv = *cal.PVCurrentOutCal();
              EXPECT_TRUE(cal.Valid());
              EXPECT_TRUE(pv.Valid());
              EXPECT_FLOAT_EQ(float(pv.SetPoint4mA()), 4.01f);
              EXPECT_FLOAT_EQ(float(pv.SetPoint20mA()), 19.98f);
              EXPECT_FLOAT_EQ(float(pv.CurrentByHART()), 12.5f);
              EXPECT_FLOAT_EQ(float(pv.CurrentBySPI()), 12.25f);
              EXPECT_EQ(pv.us4mA(), 1020);
              EXPECT_EQ(pv.us20mA(), 5100);
              // A PV reply makes the common calibration holder and its PV part valid but must
              // leave the SV part invalid. The next case checks the opposite direction.
              EXPECT_FALSE(cal.SVCurrentOutCal()->Valid());
          } },
        { "CalibrationSV", 4, [] { return U16s(Floats(HrpReply(4), { 4, 20, 8, 8.5f }), { 1, 2 }); },
          [](THART_ZorKR610& e) {
              const auto& cal = *e.HRPManagementDataHolder()->CalibrationsSettings();
              EXPECT_TRUE(cal.SVCurrentOutCal()->Valid());
              EXPECT_FLOAT_EQ(float(cal.SVCurrentOutCal()->CurrentBySPI()), 8.5f);
              EXPECT_FALSE(cal.PVCurrentOutCal()->Valid());
          } },
        { "StatusAndControlFlags", 3, [] { return U16s(HrpReply(3), { 0x8001, 0x0042 }); },
          [](THART_ZorKR610& e) {
              EXPECT_EQ(e.HRPManagementDataHolder()->StatusFlags(), 0x8001);
              EXPECT_EQ(e.HRPManagementDataHolder()->ControlFlags(), 0x0042);
          } },
        { "FlagsOfCode250", 250, [] { return U16s(HrpReply(250), { 7, 8 }); },
          [](THART_ZorKR610& e) { EXPECT_EQ(e.HRPManagementDataHolder()->ControlFlags(), 8); } },
        { "FixedCurrentSV", 40, [] { return Floats(HrpReply(40), { 12.0f }); },
          [](THART_ZorKR610& e) {
              // A current other than zero means that the mode is on, so the "off" flag stays
              // false. The value can be read both from the holder and through the engine.
              const auto& cal = *e.HRPManagementDataHolder()->CalibrationsSettings();
              EXPECT_DOUBLE_EQ(cal.SVFixedCurrentValue(), 12.0);
              EXPECT_FALSE(cal.SVFixedCurrentModeOff()) << "entering from 0 mA is a mode that is on";
              EXPECT_FLOAT_EQ(e.GetFixedCurrentValueSV(), 12.0f);
          } },
        { "Trim4mASV", 45, [] { return Floats(HrpReply(45), { 4.02f }); },
          [](THART_ZorKR610& e) { EXPECT_FLOAT_EQ(float(e.HRPManagementDataHolder()->CalibrationsSettings()->SV4mAValue()), 4.02f); } },
        { "Trim20mASV", 46, [] { return Floats(HrpReply(46), { 19.9f }); },
          [](THART_ZorKR610& e) { EXPECT_FLOAT_EQ(float(e.HRPManagementDataHolder()->CalibrationsSettings()->SV20mAValue()), 19.9f); } },
    };
}

// Each row runs as a test of its own with a new engine, so a value stored by one layout cannot
// satisfy the checks of another.
class HrpReplies : public EngineFixture, public ::testing::WithParamInterface<HrpCase> {};

// The short reply comes first, while the holder is still untouched: had any of it been taken over,
// Valid or the change counter would tell. The full reply then has to be accepted by the same
// engine, so a refused reply must not block the next one.
TEST_P(HrpReplies, FullReplyIsStoredAndOneByteShortChangesNothing)
{
    const HrpCase& c = GetParam();
    const Bytes full = c.Build();

    ASSERT_TRUE(engine.SendHRPManagementCmd_CMD229(c.Code, 12.0f));
    int changes = 0;
    // Counting starts after the first request but runs on through the second, so the final count
    // of 1 covers that request and its full reply together.
    engine.OnChange = [&](TObject*, uint8_t) { ++changes; };
    // The missing byte is the last one of the final word or float. For FixedCurrentSV that means 6
    // bytes in place of 7.
    EXPECT_NE(Reply(engine, 229, Bytes(full.begin(), full.end() - 1)), cerr_OK);
    EXPECT_FALSE(hrp().Valid());
    EXPECT_EQ(changes, 0);

    ASSERT_TRUE(engine.SendHRPManagementCmd_CMD229(c.Code, 12.0f));
    ASSERT_EQ(Reply(engine, 229, full), cerr_OK);
    EXPECT_TRUE(hrp().Valid());
    EXPECT_EQ(changes, 1);
    c.Check(engine);
}

// GoogleTest appends the returned name to the test name, so the names in the table must be unique
// and may hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Layouts, HrpReplies, ::testing::ValuesIn(HrpCases()),
                         [](const auto& info) { return std::string(info.param.Name); });

// Codes 0 and 3 send just the code byte, while 40 and 46 send the code and a four-byte float.
// Comparing the whole data field also proves that the third argument, 99.0f, gets into none of
// these requests.
TEST_F(EngineFixture, HrpRequestCarriesTheValueOnlyForOutputCodes)
{
    struct Case {
        uint8_t Code;
        Bytes Data;
    };
    Bytes withValue { 40 };
    PutFloat(withValue, 12.5f);
    Bytes trim { 46 };
    PutFloat(trim, 12.5f);
    for (const Case& c : { Case { 0, { 0 } }, Case { 3, { 3 } }, Case { 40, withValue }, Case { 46, trim } }) {
        ASSERT_TRUE(engine.SendHRPManagementCmd_CMD229(c.Code, 12.5f, 99.0f));
        const Request r = ParseRequest(engine.OutgoingFrame());
        EXPECT_EQ(r.Cmd, 229);
        EXPECT_EQ(r.Data, c.Data) << int(c.Code);
    }
}

TEST_F(EngineFixture, HrpReplyWithoutCodeOrWithUnknownCodeIsRefused)
{
    // The first reply stops after the status bytes, so there is no code to look at. The second has
    // 3 + 22 = 25 bytes, more than the longest layout in HrpCases, so it can only be refused for
    // its code and not for its length.
    for (const Bytes& data : { Bytes { 0, 0 }, U16s(HrpReply(99), { 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11 }) }) {
        ASSERT_TRUE(engine.SendHRPCommand_ReadCounters());
        EXPECT_NE(Reply(engine, 229, data), cerr_OK);
    }
    EXPECT_FALSE(hrp().Valid());
    EXPECT_FALSE(hrp().Counters()->Valid());
}

// Entering and leaving both use code 40, and the value in the reply decides the state. The 12 mA
// reply has to come first: without it the final 0.0f could be just the initial value.
TEST_F(EngineFixture, LeavingFixedCurrentModeReadsAsZero)
{
    ASSERT_TRUE(engine.EnterExitFixCurrentModeSV(12.0f));
    ASSERT_EQ(Reply(engine, 229, Floats(HrpReply(40), { 12.0f })), cerr_OK);
    ASSERT_TRUE(engine.ExitFixCurrentModeSV());
    ASSERT_EQ(Reply(engine, 229, Floats(HrpReply(40), { 0.0f })), cerr_OK);
    EXPECT_TRUE(cal().SVFixedCurrentModeOff());
    EXPECT_EQ(engine.GetFixedCurrentValueSV(), 0.0f);
}

TEST_F(EngineFixture, FixedCurrentBatchTrimsOnlyAtFourAndTwentyMilliamps)
{
    for (float mA : { 4.0f, 12.0f, 20.0f }) {
        ASSERT_TRUE(engine.PrepareEnterFixCurrentModeSVWithClearBatch(mA));
        std::vector<int> codes;
        for (int i = 0; i < engine.BatchList().Count(); ++i) {
            // The query function builds its request in the engine's one outgoing frame, so the
            // code has to be read out before the next step is built. The first data byte is the
            // function code inside command 229.
            ASSERT_TRUE(engine.BatchList().Item(i)->QueryFnc());
            codes.push_back(ParseRequest(engine.OutgoingFrame()).Data.at(0));
        }
        // At 4 mA the batch enters the fixed current with 40 and trims with 45, at 20 mA it trims
        // with 46, and at 12 mA it sends 40 alone.
        const std::vector<int> expected = mA == 4.0f ? std::vector<int> { 40, 45 }
            : mA == 20.0f                            ? std::vector<int> { 40, 46 }
                                                     : std::vector<int> { 40 };
        EXPECT_EQ(codes, expected) << mA;
    }
}

// Hardware-diagnostic page --------------------------------------------------------------------------

Bytes DiagPage(uint8_t page = 0, float vref = 3.0f)
{
    // Pair gives the first 6 bytes, ending with the error and status words. The table number 20,
    // the page, twelve floats and five words add 1 + 1 + 48 + 10, which makes 66 bytes.
    Bytes b = Pair(0x0102, 0x0304);
    b.push_back(20);
    b.push_back(page);
    // Eleven voltages in the order of TVoltage, then the board temperature as the twelfth float.
    for (float v : { vref, 9.5f, 2.0f, 1.6f, 1.2f, 3.0f, 3.0f, -3.0f, -3.0f, 0.01f, 18.5f, 41.25f })
        PutFloat(b, v);
    return U16s(b, { 812, 3, 410, 0xFFFF, 4 });
}

class DiagnosticPage : public EngineFixture {
protected:
    // Sends the request and then hands in the reply. The page asked for and the page byte inside
    // the reply are set separately, so callers must keep them in step. EXPECT_TRUE is used because
    // ASSERT_TRUE cannot stand in a function that returns a value.
    TComError Feed(const Bytes& reply, uint8_t page = 0)
    {
        EXPECT_TRUE(engine.ReadTableByPageCmd144(20, page));
        return Reply(engine, 144, reply);
    }
    THWDiagnosticDataHolder& diag() { return *engine.HWDiagnosticData(); }
};

TEST_F(DiagnosticPage, FullPageFillsEveryField)
{
    ASSERT_EQ(DiagPage().size(), 66u);
    ASSERT_EQ(Feed(DiagPage()), cerr_OK);
    const THWDiagnosticDataHolder& h = diag();
    EXPECT_TRUE(h.Valid());
    EXPECT_EQ(h.ErrorBitsValue(), 0x0102);
    EXPECT_EQ(h.StatusBitsValue(), 0x0304);
    // Must have as many entries as dvVoltageCount, in enum order. A voltage added to the enum
    // needs a value here and in DiagPage, or the loop below reads past the array.
    const float expected[] = { 3.0f, 9.5f, 2.0f, 1.6f, 1.2f, 3.0f, 3.0f, -3.0f, -3.0f, 0.01f, 18.5f };
    for (int v = 0; v < THWDiagnosticDataHolder::dvVoltageCount; ++v)
        EXPECT_FLOAT_EQ(h.Voltage(THWDiagnosticDataHolder::TVoltage(v)), expected[v]) << v;
    EXPECT_FLOAT_EQ(h.BoardTemperature(), 41.25f);
    EXPECT_EQ(h.AutoBiasValue(), 812);
    EXPECT_EQ(h.BiasSignedSamplesAvg(), 3);
    EXPECT_EQ(h.BiasRectifiedSamplesAvg(), 410);
    EXPECT_EQ(h.NotUSEDWord(), 0xFFFF);
    EXPECT_EQ(h.AmplifierGain(), 4);
    // The holder's links must point to the engine's own identification data and measurement block,
    // not to copies.
    EXPECT_EQ(h.DeviceIdentData, engine.DeviceIdentData());
    EXPECT_EQ(h.MeasBlock, engine.KR610MeasBlock());
}

TEST_F(DiagnosticPage, ShortPageOrOtherPageIsIgnored)
{
    const Bytes full = DiagPage();
    struct Case {
        const char* Name;
        Bytes Reply;
        uint8_t Page;
    };
    // The cases hold 65 bytes, 8 bytes (up to and including the page number) and a full 66 bytes.
    // The last is refused although page 1 was asked for and the length is right, so only page 0
    // can fill the holder here. The cases share one engine, so anything one of them stored would
    // show in the next.
    for (const Case& c : { Case { "one byte short", Bytes(full.begin(), full.end() - 1), 0 },
                           Case { "only the header", Bytes(full.begin(), full.begin() + 8), 0 },
                           Case { "page 1", DiagPage(1), 1 } }) {
        EXPECT_NE(Feed(c.Reply, c.Page), cerr_OK) << c.Name;
        EXPECT_FALSE(diag().Valid()) << c.Name;
        EXPECT_EQ(diag().VRef(), 0.0f) << c.Name;
    }
}

TEST_F(DiagnosticPage, SamePageTwiceNotifiesOnceAndLeavesItUnmodified)
{
    int notices = 0;
    diag().OnChanged = [&](TObject*) { ++notices; };
    ASSERT_EQ(Feed(DiagPage()), cerr_OK);
    EXPECT_EQ(notices, 1);
    EXPECT_TRUE(diag().Modified());
    // An accepted page with the same content gives no notice and also resets Modified, which
    // therefore speaks of the latest page only. The NaN page after it differs in VRef and raises
    // the count to 2.
    ASSERT_EQ(Feed(DiagPage()), cerr_OK);
    EXPECT_EQ(notices, 1);
    EXPECT_FALSE(diag().Modified());
    ASSERT_EQ(Feed(DiagPage(0, std::numeric_limits<float>::quiet_NaN())), cerr_OK);
    EXPECT_TRUE(std::isnan(diag().VRef())) << "the device's NaN is kept, not read as 0";
    EXPECT_EQ(notices, 2);
}

} // namespace
