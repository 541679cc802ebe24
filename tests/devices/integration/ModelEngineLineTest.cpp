// The model engines' batches against the simulated P350 and KR610 over a
// pseudo-terminal: what goes on the wire and what the device and the engine
// hold afterwards.
#include "devices/HARTZorKR610.h"
#include "devices/HARTZorP350.h"
#include "devices/ModelTestSupport.h"
#include "hart/integration/ZorLineSupport.h"
#include "tables/VMTContainerV3.h"

#include <iostream>

using namespace zortest;

namespace {

// Each test marks how many requests the line has seen, prepares a batch on the engine, runs it
// through RunOk and compares the requests after the mark with the expected ones. It then checks
// the simulated device and the engine separately, since either could be wrong while the other is
// right. The fixture pairs an engine class with a device kind and identifies the device before the
// test body, so batches start on an addressed engine. Cases for both models are templates over the
// fixture, which is why its members are public.
template <class TEngine, sim::DeviceKind Kind>
class ModelLineTest : public ::testing::Test {
public: // the table cases below share their steps across the two fixtures
    ModelLineTest()
        : line(Kind)
    {
    }
    void SetUp() override
    {
        ASSERT_TRUE(line.Open());
        ASSERT_TRUE(line.Identify(engine));
    }
    // Returns the requests after a mark taken with SeenCount. The mark is clamped to the list's
    // size, so one that is too large gives an empty list and not an iterator past the end.
    std::vector<LineRequest> SeenSince(size_t from) const
    {
        std::vector<LineRequest> all = SeenOnLine(const_cast<ZorLine&>(line).Line());
        return std::vector<LineRequest>(all.begin() + long(std::min(from, all.size())), all.end());
    }
    size_t SeenCount() const { return SeenOnLine(const_cast<ZorLine&>(line).Line()).size(); }
    // A failed ASSERT returns from this method only, so callers wrap it in ASSERT_NO_FATAL_FAILURE
    // to end the test as well.
    void RunOk()
    {
        const RunResult r = line.Run(engine);
        ASSERT_TRUE(r.Ok) << r.Message.toStdString();
    }
    // Find returns a pointer into the vector. Deleting the overload for temporaries stops
    // Find(SeenSince(from), 180) from compiling, as its result would dangle.
    static const LineRequest* Find(const std::vector<LineRequest>&& reqs, uint8_t cmd) = delete;
    // Gives the first match only, or null when the command was not sent; the pointer is valid as
    // long as the caller's vector is unchanged.
    static const LineRequest* Find(const std::vector<LineRequest>& reqs, uint8_t cmd)
    {
        for (const LineRequest& r : reqs) {
            if (r.Cmd == cmd)
                return &r;
        }
        return nullptr;
    }

    ZorLine line;
    TEngine engine;
};

using P350LineTest = ModelLineTest<THART_ZorP350, sim::DeviceKind::P350>;
using KR610LineTest = ModelLineTest<THART_ZorKR610, sim::DeviceKind::KR610>;

TEST_F(P350LineTest, SimulationStartsAndEndsWithTheStoredSettings)
{
    size_t from = SeenCount();
    ASSERT_TRUE(engine.PrepareEnterExitSimulationMode(1, 10, 2.0f, 6.0f, 5));
    ASSERT_NO_FATAL_FAILURE(RunOk());
    std::vector<LineRequest> seen = SeenSince(from);
    // The whole list is compared, so an extra, absent or reordered request fails here.
    EXPECT_EQ(Commands(seen), (std::vector<int> { 130, 180, 130, 128, 48 }));
    const LineRequest* start = Find(seen, 180);
    ASSERT_NE(start, nullptr);
    EXPECT_EQ(start->Data, Sim180Data(1, 10, 2.0f, 6.0f, 5));
    EXPECT_TRUE(line.Device->SimulationActive());
    EXPECT_EQ(line.Device->Param(85).value, 10.0);
    EXPECT_TRUE(engine.SimulationIsActive());
    EXPECT_EQ(engine.GetParam(87).Value, 6.0);

    from = SeenCount();
    ASSERT_TRUE(engine.PrepareExitSimulationMode());
    ASSERT_NO_FATAL_FAILURE(RunOk());
    seen = SeenSince(from);
    const LineRequest* stop = Find(seen, 180);
    ASSERT_NE(stop, nullptr);
    // The exit call takes no arguments, so 10, 2, 6 and 5 must come from settings held since the
    // start; only the leading 1 becomes 0.
    EXPECT_EQ(stop->Data, Sim180Data(0, 10, 2.0f, 6.0f, 5));
    EXPECT_FALSE(line.Device->SimulationActive());
    EXPECT_EQ(line.Device->Param(85).value, 10.0);
    EXPECT_FALSE(engine.SimulationIsActive());
    EXPECT_EQ(engine.GetParam(84).Value, 0.0);
}

TEST_F(P350LineTest, IdentificationReadsBasicTableAndFirmware)
{
    engine.PrepareIdentBatch();
    ASSERT_NO_FATAL_FAILURE(RunOk());
    const TDeviceFactoryIDTablesDataHolder& h = *engine.FactoryIDTables();
    EXPECT_TRUE(h.Valid());
    EXPECT_EQ(h.P96WValue(), uint16_t(line.Device->Param(96).value));
    EXPECT_EQ(h.FWFeatureSubCode() & 1, 1);
    EXPECT_EQ(engine.DeviceIdentData()->SubTypeName(), QStringLiteral("PRx350"));
    // The firmware parameter is sent as four decimal digits: the special-version digit, major, two of minor.
    const int p96 = int(line.Device->Param(96).value);
    const TDevInfoDevStaticControllersFwVersionsType& fw = engine.DeviceIdentData()->DevFwInfo();
    // For example, 1234 splits into special version 1, major 2 and minor 34.
    EXPECT_EQ(uint16_t(fw.MainCFwVer.SpecVer), p96 / 1000);
    EXPECT_EQ(uint16_t(fw.MainCFwVer.MajorVer), p96 / 100 % 10);
    EXPECT_EQ(uint16_t(fw.MainCFwVer.MinorVer), p96 % 100);
}

TEST_F(P350LineTest, TextTablesAreReadAfterTheParametersUntilHeld)
{
    engine.SetParamChecked(1, true);
    engine.PrepareParamReadBatch();
    engine.AddBatchTo_GetInfosAfterParamRDBatch();
    size_t from = SeenCount();
    ASSERT_NO_FATAL_FAILURE(RunOk());
    const std::vector<LineRequest> seen = SeenSince(from);
    const LineRequest* read = Find(seen, 170);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->Data, (Bytes { 15 }));
    EXPECT_TRUE(engine.DevFactoryIDTablesReadedOk());
    EXPECT_EQ(engine.FactoryIDTables()->ZorvaneSerialNumber().toStdString(), line.Device->FactoryText(2));
    EXPECT_EQ(engine.DeviceIdentData()->DevicePartNumber().toStdString(), line.Device->FactoryText(1));

    // The same preparation as before, but the engine now holds the text tables, so this time the
    // absence of command 170 is the passing result.
    engine.PrepareParamReadBatch();
    engine.AddBatchTo_GetInfosAfterParamRDBatch();
    from = SeenCount();
    ASSERT_NO_FATAL_FAILURE(RunOk());
    const std::vector<LineRequest> again = SeenSince(from);
    EXPECT_EQ(Find(again, 170), nullptr);
}

TEST_F(P350LineTest, FactoryTextWriteAndByteTables)
{
    engine.FactoryIDTables()->SetSensorSerialNumber(QStringLiteral("SENSOR-0123456789"));
    ASSERT_TRUE(engine.PrepareWrFactoryIDTables(FactIDBit(tFactIDTable_SensorSerialNumber), false));
    ASSERT_NO_FATAL_FAILURE(RunOk());
    // The text set above has 17 characters and 16 are kept: the final 9 is dropped, on the device
    // and in the engine's identification data alike.
    EXPECT_EQ(line.Device->FactoryText(8), "SENSOR-012345678");
    EXPECT_EQ(engine.DeviceIdentData()->DeviceSensorSerialNumber(), QStringLiteral("SENSOR-012345678"));
    EXPECT_EQ(line.Device->RemoteMode(), 0);

    ASSERT_TRUE(engine.PrepareRdFactoryIDTables(FactIDBit(tFactIDTable_FlashID)));
    ASSERT_NO_FATAL_FAILURE(RunOk());
    const auto& flash = engine.FactoryIDTables()->FlashIDTableBytes();
    // Bytes 4 to 7 hold the ID, high byte first: 0x12, 0x34, 0x56, 0x78 give 0x12345678. The casts
    // come before the shifts so that a high byte of 0x80 or more does not shift into the sign bit
    // of an int.
    const uint32_t deviceID = uint32_t(flash[4]) << 24 | uint32_t(flash[5]) << 16 | uint32_t(flash[6]) << 8 | flash[7];
    EXPECT_EQ(deviceID, engine.Laddress().DeviceID());
    ASSERT_TRUE(engine.PrepareRdFactoryIDTables(FactIDBit(tFactIDTable_ProgramVersion)));
    ASSERT_NO_FATAL_FAILURE(RunOk());
    EXPECT_EQ(engine.FactoryIDTables()->ProgramVersionTableBytes()[2], 25);
}

TEST_F(P350LineTest, TotaliserClearAndThresholdReset)
{
    // Filling the tank from 1 m to 9 m counts inflow; a fixed level adds none afterwards.
    line.Device->SetLevel(1.0);
    engine.PrepareMeasBatch();
    ASSERT_NO_FATAL_FAILURE(RunOk());
    line.Device->SetLevel(9.0);
    engine.PrepareMeasBatch();
    ASSERT_NO_FATAL_FAILURE(RunOk());
    // Without a count to clear, the zero checked after the clear batch would prove nothing.
    ASSERT_GT(line.Device->Totaliser(1), 1.0);
    EXPECT_GT(engine.VariablesExtHolder()->TOT1Int64MiliLiter(), 0u);
    ASSERT_TRUE(engine.PrepareTOT1ClearBatch());
    ASSERT_NO_FATAL_FAILURE(RunOk());
    EXPECT_EQ(line.Device->Totaliser(1), 0.0);
    EXPECT_EQ(line.Device->RemoteMode(), 0);
    // The engine's own total is checked after a fresh measuring batch, with the level still at 9 m
    // so that no new inflow hides the clear.
    engine.PrepareMeasBatch();
    ASSERT_NO_FATAL_FAILURE(RunOk());
    EXPECT_EQ(engine.VariablesExtHolder()->TOT1Int64MiliLiter(), 0u);

    // The pages must differ beforehand, or their equality after the reset would show nothing.
    ASSERT_NE(line.Device->DescriptorPage(0), line.Device->DescriptorPage(1));
    const size_t from = SeenCount();
    ASSERT_TRUE(engine.PrepareFactoryResetWithOverwriteUserThresholdWithCalTh());
    ASSERT_NO_FATAL_FAILURE(RunOk());
    const std::vector<LineRequest> seen = SeenSince(from);
    const LineRequest* reset = Find(seen, 191);
    ASSERT_NE(reset, nullptr);
    ASSERT_EQ(reset->Data.size(), 3u);
    EXPECT_EQ(reset->Data[0], 10);
    EXPECT_EQ(line.Device->DescriptorPage(0), line.Device->DescriptorPage(1));
}

TEST_F(KR610LineTest, IdentificationPollingAndSecondOutput)
{
    engine.PrepareIdentBatch();
    ASSERT_NO_FATAL_FAILURE(RunOk());
    EXPECT_TRUE(engine.FactoryIDTables()->Valid());
    EXPECT_TRUE(engine.FactoryIDTablesSupported());

    size_t from = SeenCount();
    engine.PrepareMeasBatch();
    ASSERT_NO_FATAL_FAILURE(RunOk());
    std::vector<int> cmds = Commands(SeenSince(from));
    // Guards the begin() + 3 below. Only the first three commands are fixed; the batch may go on
    // with others.
    ASSERT_GE(cmds.size(), 3u);
    EXPECT_EQ(std::vector<int>(cmds.begin(), cmds.begin() + 3), (std::vector<int> { 128, 129, 141 }));
    EXPECT_TRUE(engine.VariablesExtHolder()->RCWCLWRValid());

    // The simulated probe has a second output: its parameters stay marked and are read.
    engine.SetParamChecked(110, true);
    from = SeenCount();
    engine.PrepareParamReadBatch();
    ASSERT_NO_FATAL_FAILURE(RunOk());
    // Find would stop at the first 131, which may name another parameter, so every request is
    // searched for the one carrying 110.
    bool read110 = false;
    for (const LineRequest& r : SeenSince(from))
        read110 = read110 || (r.Cmd == 131 && r.Data == Bytes { 110 });
    EXPECT_TRUE(read110);
}

// The 130, 133 and 134 requests as the device received them: 130 with its
// mode, 133 and 134 with the point they name.
std::string TableFrames(const std::vector<LineRequest>& reqs)
{
    std::string out;
    for (const LineRequest& r : reqs) {
        // Requests without data are skipped, which makes reading Data[0] below valid.
        if ((r.Cmd != 130 && r.Cmd != 133 && r.Cmd != 134) || r.Data.empty())
            continue;
        // The mode of command 130 is its third data byte; a shorter request shows as -1. A write
        // of two points and a closing item reads "130:1 134#1 134#2 134#3 130:0 ".
        const int arg = r.Cmd == 130 ? (r.Data.size() >= 3 ? r.Data[2] : -1) : r.Data[0];
        out += std::to_string(r.Cmd) + (r.Cmd == 130 ? ":" : "#") + std::to_string(arg) + " ";
    }
    return out;
}

// The device holds 32 points: a table of 32 goes without a closing item, is
// kept whole and reads back as written; a shorter one still closes.
template <class Fixture>
void FullTableGoesWithoutClosingItem(Fixture& t)
{
    // These are the two sides of the limit: 32 points leave no room for a closing item, while 31
    // leave exactly one place, so it goes out as point 32.
    for (const int points : {32, 31}) {
        SCOPED_TRACE(points);
        // Emptied in each round, so the points found afterwards come from this write and not from
        // the previous round.
        t.line.Device->SetLinearisation({});
        TVMTableItems_V3* table = t.engine.NewVMT_Table()->VMTable();
        table->DelAllItems();
        for (int n = 1; n <= points; ++n)
            ASSERT_NE(table->AddNewItem(double(n), double(10 * n), QString()), nullptr) << n;
        const size_t from = t.SeenCount();
        t.engine.PrepareVMTWriteBatch();
        ASSERT_NO_FATAL_FAILURE(t.RunOk());
        std::string expected = "130:1 ";
        for (int n = 1; n <= points; ++n)
            expected += "134#" + std::to_string(n) + " ";
        if (points < 32)
            expected += "134#" + std::to_string(points + 1) + " "; // the closing (0, 0)
        expected += "130:0 ";
        const std::string seen = TableFrames(t.SeenSince(from));
        EXPECT_EQ(seen, expected);
        std::cout << "write " << points << ": " << seen << "\n";
        // The closing item is not counted as a point: 31 points give a size of 31 although 32
        // items were sent. The size is asserted first because back() needs a table that is not
        // empty.
        ASSERT_EQ(t.line.Device->Linearisation().size(), size_t(points));
        EXPECT_EQ(t.line.Device->Linearisation().back().out, float(10 * points));
        for (int i = 0; i < table->Count(); ++i)
            EXPECT_EQ(table->Items(i)->Status(), QStringLiteral("OK!")) << i;

        // The engine's table is emptied so that the values compared below can only come from the
        // read.
        table->DelAllItems();
        t.engine.PrepareVMTReadBatch();
        ASSERT_NO_FATAL_FAILURE(t.RunOk());
        ASSERT_EQ(table->Count(), points);
        EXPECT_EQ(table->Items(points - 1)->InputValue(), double(points));
        EXPECT_EQ(table->Items(points - 1)->OutputValue(), double(10 * points));
    }
}

TEST_F(P350LineTest, FullTableGoesWithoutClosingItem)
{
    // A failed ASSERT in the helper ends the helper only; nothing follows the call, so it needs no
    // wrapper.
    FullTableGoesWithoutClosingItem(*this);
}

TEST_F(KR610LineTest, FullTableGoesWithoutClosingItem)
{
    FullTableGoesWithoutClosingItem(*this);
}

} // namespace
