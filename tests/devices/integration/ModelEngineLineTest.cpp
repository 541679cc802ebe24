// The model engines' batches against the simulated P350 and KR610 over a
// pseudo-terminal: what goes on the wire and what the device and the engine
// hold afterwards.
#include "devices/HARTZorKR610.h"
#include "devices/HARTZorP350.h"
#include "devices/ModelTestSupport.h"
#include "hart/integration/ZorLineSupport.h"

using namespace zortest;

namespace {

template <class TEngine, sim::DeviceKind Kind>
class ModelLineTest : public ::testing::Test {
protected:
    ModelLineTest()
        : line(Kind)
    {
    }
    void SetUp() override
    {
        ASSERT_TRUE(line.Open());
        ASSERT_TRUE(line.Identify(engine));
    }
    std::vector<LineRequest> SeenSince(size_t from) const
    {
        std::vector<LineRequest> all = SeenOnLine(const_cast<ZorLine&>(line).Line());
        return std::vector<LineRequest>(all.begin() + long(std::min(from, all.size())), all.end());
    }
    size_t SeenCount() const { return SeenOnLine(const_cast<ZorLine&>(line).Line()).size(); }
    void RunOk()
    {
        const RunResult r = line.Run(engine);
        ASSERT_TRUE(r.Ok) << r.Message.toStdString();
    }
    static const LineRequest* Find(const std::vector<LineRequest>&& reqs, uint8_t cmd) = delete;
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
    EXPECT_EQ(line.Device->FactoryText(8), "SENSOR-012345678");
    EXPECT_EQ(engine.DeviceIdentData()->DeviceSensorSerialNumber(), QStringLiteral("SENSOR-012345678"));
    EXPECT_EQ(line.Device->RemoteMode(), 0);

    ASSERT_TRUE(engine.PrepareRdFactoryIDTables(FactIDBit(tFactIDTable_FlashID)));
    ASSERT_NO_FATAL_FAILURE(RunOk());
    const auto& flash = engine.FactoryIDTables()->FlashIDTableBytes();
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
    ASSERT_GT(line.Device->Totaliser(1), 1.0);
    EXPECT_GT(engine.VariablesExtHolder()->TOT1Int64MiliLiter(), 0u);
    ASSERT_TRUE(engine.PrepareTOT1ClearBatch());
    ASSERT_NO_FATAL_FAILURE(RunOk());
    EXPECT_EQ(line.Device->Totaliser(1), 0.0);
    EXPECT_EQ(line.Device->RemoteMode(), 0);
    engine.PrepareMeasBatch();
    ASSERT_NO_FATAL_FAILURE(RunOk());
    EXPECT_EQ(engine.VariablesExtHolder()->TOT1Int64MiliLiter(), 0u);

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
    ASSERT_GE(cmds.size(), 3u);
    EXPECT_EQ(std::vector<int>(cmds.begin(), cmds.begin() + 3), (std::vector<int> { 128, 129, 141 }));
    EXPECT_TRUE(engine.VariablesExtHolder()->RCWCLWRValid());

    // The simulated probe has a second output: its parameters stay marked and are read.
    engine.SetParamChecked(110, true);
    from = SeenCount();
    engine.PrepareParamReadBatch();
    ASSERT_NO_FATAL_FAILURE(RunOk());
    bool read110 = false;
    for (const LineRequest& r : SeenSince(from))
        read110 = read110 || (r.Cmd == 131 && r.Data == Bytes { 110 });
    EXPECT_TRUE(read110);
}

} // namespace
