// The model nodes on a simulated line: a P350 and a KR610 are detected, get
// their node classes and engines, are polled through a measuring window a
// window library would supply, and the KR610's own commands are read.
#include "core/PollingParameterHolder.h"
#include "devices/DevZorTessamountKR610.h"
#include "devices/SimulatedModelRows.h"
#include "devices/DevZorTessamountP350.h"
#include "devices/HARTZorKR610.h"
#include "devices/HARTZorP350.h"
#include "devices/ZorHARTNetwork.h"
#include "hart/integration/NetworkLineSupport.h"
#include "sim/MakerDevice.h"
#include "core/HARTDeviceCodes.h"
#include "core/IniFile.h"
#include "core/parametercontener.h"
#include "hart/HARTZorGeneric.h"

#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <optional>

namespace {

using nettest::TestMeasWindow;

// The line and transport of the network tests, with the program's network of model nodes on it.
class ModelNodesLine : public nettest::NetworkLine {
protected:
    // The devices at addresses 0, 1, ...; setUp changes them before they are detected.
    void Start(const std::vector<sim::DeviceKind>& kinds, const std::function<void()>& setUp = {})
    {
        uint8_t address = 0;
        for (sim::DeviceKind kind : kinds)
            devices.push_back(std::dynamic_pointer_cast<sim::MakerDevice>(hart->AddDevice(kind, address++)));
        if (setUp)
            setUp();
        ASSERT_NO_FATAL_FAILURE(StartLine());
        net.SetComEngine(nullptr); // the test network of the base stays off the line
        engine.SetWaitTimeout(1000);
        models.SetComEngine(&engine);
        models.SetOnlyFirstDetect(false);
        models.SetCancelTimeOutMs(1000);
        models.SetTickIntervalMs(20);
        models.OnEndOfDetect = [this](TObject*, uint8_t) { ++detectEnds; };
        models.OnOneDeviceCMDEnd = [this](TObject*, bool error) { runEnds.push_back(error); };
        models.OnOneDeviceCMDError = [this](TObject*, const QString& text, uint8_t, TRetryErrorMode&) { runErrors << text; };
        ASSERT_EQ(models.Detect(uint8_t(devices.size() - 1)), nsr_Started);
        ASSERT_TRUE(RunUntil([&] { return detectEnds > 0; }, 20000));
        ASSERT_EQ(models.DeviceCount(), int(devices.size()));
    }
    void TearDown() override
    {
        models.DevicesPollingStop();
        NetworkLine::TearDown();
    }
    QStringList LogTexts() const
    {
        QStringList rows;
        for (const TLogRow& r : log.ComRows())
            rows << r.Message;
        return rows;
    }
    // The identification run that follows a detection: tag, message and the factory tables.
    void Identify()
    {
        ASSERT_EQ(models.GetTagsMessage(true), nsr_Started);
        ASSERT_TRUE(RunUntil([&] { return !models.ActivityInProgress(); }, 30000));
    }
    bool RunBatch(int device)
    {
        const size_t ends = runEnds.size();
        return models.StartSingleBatchCommandList(device, sys_stat_ReadingDeviceData) == nsr_Started
            && RunUntil([&] { return runEnds.size() > ends && !models.ActivityInProgress(); }, 15000);
    }

    std::vector<std::shared_ptr<sim::MakerDevice>> devices;
    TestWindowFactory factory; // outlives the network's nodes
    TZorHARTNetwork models { nullptr, 4 };
};

// The guard codes a settings file gives reach the engines of the nodes the
// network creates: a factory reset carries the file's code, not the built-in
// one (the simulated device, which knows only its own, refuses it).
TEST_F(ModelNodesLine, GuardCodesOfTheSettingsFileGoOutWithAProtectedCommand)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("settings.ini"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("[DeviceGuardCodes]\r\nFactoryResetCode=4660\r\n");
    file.close();
    const TIniFile ini(path);
    ASSERT_TRUE(ini.LoadOk());
    ASSERT_NE(hartcodes::kFactoryResetCode, 4660);
    models.SetGuardCodes(TZorGuardCodes::ReadFrom(ini));
    ASSERT_NO_FATAL_FAILURE(Start({ sim::DeviceKind::P350 }));

    auto* e = dynamic_cast<THART_ZorGeneric*>(models.GetDevice(0));
    ASSERT_NE(e, nullptr);
    const size_t from = line->Requests().size();
    ASSERT_TRUE(e->PreapreFactoryResetWithOnlyMode(0));
    RunBatch(0);
    const auto requests = line->Requests();
    QStringList seen;
    int resets = 0;
    for (size_t i = from; i < requests.size(); ++i) {
        const Bytes& raw = requests[i].bytes;
        seen << QString::number(nettest::ParseRequest(raw).command);
        if (nettest::ParseRequest(raw).command != 191 || raw.size() < 4)
            continue;
        ++resets;
        // The code is the two data bytes before the check byte, high byte first.
        const int code = (int(raw[raw.size() - 3]) << 8) | int(raw[raw.size() - 2]);
        EXPECT_EQ(code, 4660);
    }
    EXPECT_GT(resets, 0) << "the factory reset went out: " << seen.join(QLatin1Char(' ')).toStdString() << " | " << runErrors.join(QStringLiteral(" | ")).toStdString();
}

TEST_F(ModelNodesLine, DetectedModelsGetTheirNodesAndArePolled)
{
    ASSERT_NO_FATAL_FAILURE(Start({ sim::DeviceKind::P350, sim::DeviceKind::KR610 }));
    auto* p350 = dynamic_cast<TDev_HARTZorTessamountP350*>(models.GetDevice_(0));
    auto* kr610 = dynamic_cast<TDev_HARTZorTessamountKR610*>(models.GetDevice_(1));
    ASSERT_NE(p350, nullptr);
    ASSERT_NE(kr610, nullptr);
    EXPECT_EQ(p350->GetClassName(), QStringLiteral("ZorP350_Device"));
    EXPECT_EQ(kr610->GetClassName(), QStringLiteral("ZorKR610_Device"));
    ASSERT_NE(dynamic_cast<THART_ZorP350*>(models.GetDevice(0)), nullptr);
    ASSERT_NE(dynamic_cast<THART_ZorKR610*>(models.GetDevice(1)), nullptr);
    EXPECT_GT(p350->DeviceParameterHolder()->Parameters()->Count(), 0);
    EXPECT_GT(kr610->DeviceParameterHolder()->Parameters()->Count(), 0);
    EXPECT_EQ(kr610->ProgFormClass(), QStringLiteral("THARTZorTessamountKR610PrgWForm"));

    // No window library yet: nothing is created, and the log says so.
    models.ShowDeviceMeroAblak(0, 0, 0);
    EXPECT_EQ(models.MeasWindowNumbers(), 0);
    EXPECT_TRUE(LogTexts().contains(
        QStringLiteral("ZorP350_Device: window THARTZorP350MeasWForm is not available yet, nothing created")));

    // The factory the program gives its networks, here with measuring windows only.
    factory.Meas = [](TDev_HartGeneric&) { return std::make_unique<TestMeasWindow>(); };
    p350->SetWindowFactory(&factory);
    kr610->SetWindowFactory(&factory);
    models.ShowDeviceMeroAblak(0, 0, 0);
    models.ShowDeviceMeroAblak(1, 0, 0);
    ASSERT_EQ(models.MeasWindowNumbers(), 2);
    EXPECT_EQ(factory.Requested, (QStringList { QStringLiteral("THARTZorP350MeasWForm"), QStringLiteral("THARTZorKR610MeasWForm") }));

    ASSERT_TRUE(models.DevicesPollingOn_ATMeasWindowMode());
    auto updates = [&](int i) { return static_cast<TestMeasWindow*>(models.GetDevice_(i)->DeviceMeasWin())->Updates; };
    ASSERT_TRUE(RunUntil([&] { return updates(0) >= 2 && updates(1) >= 2; }, 20000));
    models.DevicesPollingStop();
    ASSERT_TRUE(RunUntil([&] { return !models.PollingStateIsProgress(); }, 5000));

    for (int i = 0; i < 2; ++i) {
        const THART_GenericMeasBlock* block = models.GetDevice(i)->MeasBlock();
        EXPECT_GT(block->PV(), 0.0f) << i;
        EXPECT_LE(block->PV(), 10.0f) << i << " (a 10 m tank)";
        EXPECT_GT(models.GetDevice(i)->RxCount(), 0) << i;
    }
    // The KR610's command-141 reply reached its block: level, and the sensor temperature in QV.
    const auto* kb = dynamic_cast<THART_ZorKR610MeasBlock*>(models.GetDevice(1)->MeasBlock());
    ASSERT_NE(kb, nullptr);
    EXPECT_GT(kb->LEV(), 0.0f);
    EXPECT_LE(kb->LEV(), 10.0f);
    EXPECT_EQ(kb->SensorTemperatureUnitCode(), 32);
    EXPECT_NE(kb->SensorTemperature(), 0.0f);
}

// The node keeps its parameter table to what its device answered, on its own:
// no list view or window listens to the network here.
TEST_F(ModelNodesLine, TheNodesTableTakesTheParametersItsDeviceReported)
{
    ASSERT_NO_FATAL_FAILURE(Start({ sim::DeviceKind::P350 }));
    TDev_HartGeneric* node = models.GetDevice_(0);
    auto* engine = dynamic_cast<THART_ZorGeneric*>(models.GetDevice(0));
    ASSERT_NE(engine, nullptr);
    TParameterItems* items = node->DeviceParameterHolder()->Parameters();
    // Plain numbers the device holds, each given a value no table starts with.
    std::map<int, double> expected;
    for (int i = 0; i < items->Count() && expected.size() < 4; ++i) {
        const TParameterItem* item = items->GetItem(i);
        const int number = item->ParameterNumberID();
        const sim::ParamEntry entry = devices[0]->Param(number);
        if (!entry.Exists() || !entry.digitMax.empty() || item->ValueType() == t_pvalue_string4 || entry.max - entry.min < 2)
            continue;
        const double value = std::round((entry.min + (entry.max - entry.min) * 0.37) * 10.0) / 10.0;
        if (value == double(item->Value()) || !devices[0]->SetParam(number, value))
            continue;
        expected[number] = value;
        engine->SetParamChecked(number, true);
    }
    ASSERT_EQ(expected.size(), 4u);
    engine->PrepareParamReadBatch();
    ASSERT_TRUE(RunBatch(0));
    ASSERT_TRUE(runErrors.isEmpty()) << runErrors.join(QLatin1Char('|')).toStdString();
    for (const auto& [number, value] : expected) {
        const TParameterItem* item = items->GetItemByPID(number);
        ASSERT_NE(item, nullptr) << number;
        EXPECT_NEAR(item->Value(), value, std::abs(value) * 1e-5 + 1e-6) << "P" << number;
    }
}

// The parameter numbers that command-131 reads on the line asked for, in order.
std::vector<int> ParametersRead(const std::vector<sim::LineRecord>& requests)
{
    std::vector<int> read;
    for (const sim::LineRecord& r : requests) {
        size_t i = 0;
        while (i < r.bytes.size() && r.bytes[i] == 0xFF)
            ++i;
        // Long frame: delimiter, five address bytes, command, byte count, data.
        if (i + 8 < r.bytes.size() && r.bytes[i] == 0x82 && r.bytes[i + 6] == 131)
            read.push_back(r.bytes[i + 8]);
    }
    return read;
}

// The trend's polled parameters (the totaliser P77, the echo amplitude P72)
// are read in every polling pass, the first ticked one too, and a value
// counts for a pass only once that pass read it.
TEST_F(ModelNodesLine, PollingReadsEveryTickedParameterInEveryPass)
{
    ASSERT_NO_FATAL_FAILURE(Start({ sim::DeviceKind::P350 }));
    factory.Meas = [](TDev_HartGeneric&) { return std::make_unique<TestMeasWindow>(); };
    models.GetDevice_(0)->SetWindowFactory(&factory);
    models.ShowDeviceMeroAblak(0, 0, 0);
    auto* engine = dynamic_cast<THART_ZorP350*>(models.GetDevice(0));
    ASSERT_NE(engine, nullptr);
    TPollingParamItems* polled = engine->PollingParameterHolder()->PollingParameterTable();
    int passes = 0;
    models.OnPollingDeviceProgress = [&](TObject*, int, int, int state) { passes += state == 12; };
    const auto pollPasses = [&](int n) {
        passes = 0;
        line->ClearRecords();
        ASSERT_TRUE(models.DevicesPollingOn_ATMeasWindowMode());
        ASSERT_TRUE(RunUntil([&] { return passes >= n; }, 30000));
        models.DevicesPollingStop();
        ASSERT_TRUE(RunUntil([&] { return !models.PollingStateIsProgress(); }, 5000));
    };

    ASSERT_NO_FATAL_FAILURE(pollPasses(2));
    EXPECT_TRUE(ParametersRead(line->Requests()).empty()) << "nothing ticked, nothing read";
    EXPECT_FALSE(polled->FoundItem(77)->ValidValue());

    polled->FoundItem(77)->SetChecked(true);
    ASSERT_NO_FATAL_FAILURE(pollPasses(3));
    std::vector<int> read = ParametersRead(line->Requests());
    EXPECT_GE(std::count(read.begin(), read.end(), 77), 3) << "a lone ticked parameter, every pass";
    EXPECT_TRUE(polled->FoundItem(77)->ValidValue());
    EXPECT_NEAR(polled->FoundItem(77)->Value(), devices[0]->Totaliser(1), 0.05);
    EXPECT_FALSE(polled->FoundItem(72)->ValidValue()) << "not ticked: no value of this pass";

    polled->FoundItem(72)->SetChecked(true);
    ASSERT_NO_FATAL_FAILURE(pollPasses(3));
    read = ParametersRead(line->Requests());
    EXPECT_GE(std::count(read.begin(), read.end(), 72), 3);
    EXPECT_GE(std::count(read.begin(), read.end(), 77), 3);
    EXPECT_TRUE(polled->FoundItem(72)->ValidValue());
    EXPECT_GT(polled->FoundItem(72)->Value(), 0.0) << "the echo amplitude in dB";
    models.HideDeviceMeroAblak(0);
}

// The firmware feature sub-code the device at this long address sent in its
// basic factory table (command 170, table 0), read from the line's bytes.
std::optional<uint16_t> SubCodeSentBy(const std::vector<sim::LineRecord>& replies, const std::array<uint8_t, 5>& address)
{
    std::optional<uint16_t> sent;
    for (const sim::LineRecord& r : replies) {
        const auto& b = r.bytes;
        size_t i = 0;
        while (i < b.size() && b[i] == 0xFF)
            ++i;
        // Long reply: delimiter, address, command, byte count, response code, status,
        // error and status words, table code, ..., the sub-code last.
        if (i + 9 >= b.size() || b[i] != 0x86 || b[i + 6] != 170 || (b[i + 1] & 0x3F) != address[0]
            || !std::equal(address.begin() + 1, address.end(), b.begin() + long(i) + 2))
            continue;
        const size_t count = b[i + 7], data = i + 8;
        if (data + count >= b.size() || count < 9 || b[data] != 0 || b[data + 6] != 0)
            continue;
        uint8_t check = 0;
        for (size_t k = i; k < data + count; ++k)
            check ^= b[k];
        if (check == b[data + count])
            sent = uint16_t(b[data + count - 2] << 8 | b[data + count - 1]);
    }
    return sent;
}

// What each simulated device of a model sends on the line names that model's
// own row, so that a wrong member rule or simulator row cannot open a
// sibling's window unnoticed: the node's sub-code is the one the device sent.
TEST_F(ModelNodesLine, EverySimulatedDevicesAnswersSelectItsOwnModelRow)
{
    const std::vector<modelrows::TSimulatedRow> rows = modelrows::SimulatedRows();
    EXPECT_EQ(rows.size(), ZorDeviceModels().size());
    std::vector<sim::DeviceKind> kinds;
    for (const modelrows::TSimulatedRow& r : rows)
        kinds.push_back(r.Kind);
    ASSERT_NO_FATAL_FAILURE(Start(kinds));
    ASSERT_NO_FATAL_FAILURE(Identify());
    const auto replies = line->Replies();
    for (size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(rows[i].Sim->name);
        auto* node = dynamic_cast<TDev_HartZorModelNode*>(models.GetDevice_(int(i)));
        ASSERT_NE(node, nullptr);
        const std::optional<uint16_t> sent = SubCodeSentBy(replies, devices[i]->LongAddress());
        ASSERT_TRUE(sent.has_value()) << "the basic factory table went over the line";
        EXPECT_EQ(node->ZorEngine()->FactoryIDTables()->FWFeatureSubCode(), *sent);
        EXPECT_EQ(std::string_view(node->DeviceModel().Name), std::string_view(rows[i].Row->Name));
        EXPECT_EQ(node->IdentityRemark().toStdString(), "");
    }
}

// The family's type codes are the family's: a device of any of them opens the
// member its answers name. Devices whose firmware reports another member's
// sub-code than their type code's row.
TEST_F(ModelNodesLine, AFamilyDeviceOpensTheMemberItsAnswersNameWhateverItsTypeCode)
{
    struct Case {
        sim::DeviceKind Kind;
        uint16_t SubCode;
        uint8_t Member;
    };
    const Case cases[] = {
        { sim::DeviceKind::P350, 0x0120, hartcodes::kDevTypePQ450 },
        { sim::DeviceKind::P350, 0x0140, hartcodes::kDevTypePL350 },
        { sim::DeviceKind::PL350, 0x0121, hartcodes::kDevTypeP350 },
        { sim::DeviceKind::PQ450, 0x0140, hartcodes::kDevTypePL350 },
    };
    std::vector<sim::DeviceKind> kinds;
    for (const Case& c : cases)
        kinds.push_back(c.Kind);
    ASSERT_NO_FATAL_FAILURE(Start(kinds, [&] {
        for (size_t i = 0; i < std::size(cases); ++i)
            devices[i]->SetFeatureSubCode(cases[i].SubCode);
    }));
    ASSERT_NO_FATAL_FAILURE(Identify());
    for (size_t i = 0; i < std::size(cases); ++i) {
        const TZorDeviceModel& member = ZorOwnModel(cases[i].Member);
        SCOPED_TRACE(std::string(sim::DeviceKindName(cases[i].Kind)) + " answering as a " + member.Name);
        auto* node = dynamic_cast<TDev_HartZorModelNode*>(models.GetDevice_(int(i)));
        ASSERT_NE(node, nullptr);
        EXPECT_EQ(node->ZorEngine()->DeviceIdentData()->TypeID(), sim::SimModelOf(cases[i].Kind).typeCode);
        EXPECT_EQ(node->ProgFormClass().toStdString(), member.TessamountProgWindowClass);
        EXPECT_FALSE(node->IdentityRemark().isEmpty()) << "the log's remark on the type code";
    }
}

TEST_F(ModelNodesLine, KR610ReadsItsProcessorAndDiagnosticPage)
{
    ASSERT_NO_FATAL_FAILURE(Start({ sim::DeviceKind::KR610 }));
    auto* e = dynamic_cast<THART_ZorKR610*>(models.GetDevice(0));
    ASSERT_NE(e, nullptr);
    e->ClearBatchList();
    e->AddNewBatchItem([e] { return e->SendHRPCommand_ReadVoltages(); });
    e->AddNewBatchItem([e] { return e->SendHRPCommand_ReadCounters(); });
    e->AddNewBatchItem([e] { return e->SendHRPCommand_ReadCalibrationDataSV(); });
    e->AddNewBatchItem([e] { return e->SendHRPCommand_ReadInternalStatusAndControlInfo(); });
    e->AddNewBatchItem([e] { return e->EnterExitFixCurrentModeSV(12.0f); });
    e->AddNewBatchItem([e] { return e->ReadTableByPageCmd144(20, 0); });
    ASSERT_TRUE(RunBatch(0));
    EXPECT_EQ(runEnds, std::vector<bool> { false }) << runErrors.join(QLatin1Char('\n')).toStdString();

    const THRPManagementDataHolder_KR610& h = *e->HRPManagementDataHolder();
    EXPECT_TRUE(h.Valid());
    EXPECT_EQ(h.FWVersion(), 7);
    EXPECT_EQ(h.MeasedValues()->LoopVoltageInmV(), 18600);
    EXPECT_EQ(h.MeasedValues()->VrefVoltageREF1V5InmV(), 1500);
    EXPECT_EQ(h.Counters()->SPITxRxCounter(), 53000);
    EXPECT_EQ(h.Counters()->RelayCycleCounter(), 42);
    EXPECT_TRUE(h.CalibrationsSettings()->SVCurrentOutCal()->Valid());
    EXPECT_EQ(h.CalibrationsSettings()->SVCurrentOutCal()->us20mA(), 5100);
    EXPECT_EQ(h.StatusFlags(), 1);
    EXPECT_FLOAT_EQ(e->GetFixedCurrentValueSV(), 12.0f);

    const THWDiagnosticDataHolder& d = *e->HWDiagnosticData();
    EXPECT_TRUE(d.Valid());
    EXPECT_FLOAT_EQ(d.VRef(), 2.5f);
    EXPECT_FLOAT_EQ(d.V_loop(), 18.6f);
    EXPECT_EQ(d.AutoBiasValue(), 812);
    EXPECT_EQ(d.AmplifierGain(), 4);
}

TEST_F(ModelNodesLine, EchoWindowOperationsStartOnlyOnAnIdleNetworkWithSomethingToSend)
{
    ASSERT_NO_FATAL_FAILURE(Start({ sim::DeviceKind::KR610 }));
    auto* node = dynamic_cast<TDev_HartZorModelNode*>(models.GetDevice_(0));
    ASSERT_NE(node, nullptr);
    line->ClearRecords();
    EXPECT_FALSE(node->WriteEchoInfoParamsToDevice()) << "no info parameter is selected for sending";

    models.GetDevice(0)->PrepareMeasBatch();
    ASSERT_EQ(models.StartSingleBatchCommandList(0, sys_stat_ReadingDeviceData), nsr_Started);
    EXPECT_FALSE(node->ResetThresholdSettingsFromDevice()) << "the network is busy";
    ASSERT_TRUE(RunUntil([&] { return runEnds.size() == 1 && !models.ActivityInProgress(); }, 15000));
    auto sent191 = [&] {
        const auto seen = Seen();
        return std::count_if(seen.begin(), seen.end(), [](const nettest::SeenRequest& r) { return r.command == 191; });
    };
    EXPECT_EQ(sent191(), 0);

    EXPECT_TRUE(node->ResetThresholdSettingsFromDevice());
    ASSERT_TRUE(RunUntil([&] { return runEnds.size() == 2 && !models.ActivityInProgress(); }, 15000));
    EXPECT_EQ(sent191(), 1);

    line->ClearRecords();
    EXPECT_TRUE(node->ReadThresholdSettingsFromDevice());
    ASSERT_TRUE(RunUntil([&] { return runEnds.size() == 3 && !models.ActivityInProgress(); }, 15000));
    EXPECT_EQ(runEnds.back(), false) << runErrors.join(QLatin1Char('\n')).toStdString();
    const auto seen = Seen();
    EXPECT_TRUE(std::any_of(seen.begin(), seen.end(), [](const nettest::SeenRequest& r) { return r.command == 144; }));
}

} // namespace
