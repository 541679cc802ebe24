// Replies the line spoiled or sent to another master, and values the device
// refuses: what is asked again, what counts as no answer, and what a run goes
// on with. Everything against the simulator on a pty.
#include "NetworkLineSupport.h"
#include "hart/HARTZorGeneric.h"
#include "sim/MakerDevice.h"
#include "tables/VMTContainer.h"
#include "sim/SimCli.h"

#include <algorithm>

using namespace nettest;

namespace {

class ReplyFaults : public NetworkLine {
protected:
    void SetUpDevices(std::vector<sim::DeviceKind> kinds)
    {
        for (size_t i = 0; i < kinds.size(); ++i)
            devices.push_back(hart->AddDevice(kinds[i], uint8_t(i)));
        ASSERT_NO_FATAL_FAILURE(StartLine());
        ASSERT_TRUE(DetectAndWait(uint8_t(kinds.size() - 1)));
        ASSERT_EQ(net.DeviceCount(), int(kinds.size()));
        line->ClearRecords();
        log.Clear_Log();
    }
    std::vector<int> Commands() const
    {
        std::vector<int> out;
        for (const SeenRequest& r : Seen())
            out.push_back(r.command);
        return out;
    }
    // Requests that repeat the one before them (a resend), as runs of equal commands.
    std::vector<int> RepeatRuns() const
    {
        std::vector<int> runs;
        const std::vector<int> cmds = Commands();
        for (size_t i = 1, run = 1; i <= cmds.size(); ++i) {
            if (i < cmds.size() && cmds[i] == cmds[i - 1]) {
                ++run;
                continue;
            }
            if (run > 1)
                runs.push_back(int(run));
            run = 1;
        }
        return runs;
    }
    // The trace of the line, for a failure's message.
    std::string Trace() const
    {
        std::string out;
        for (const auto& r : line->Requests())
            out += sim::DescribeFrame(r.bytes, false) + "\n";
        return out;
    }
    void SetFaults(sim::FaultSettings f) { line->SetFaults(f); }

    std::vector<std::shared_ptr<sim::SimDevice>> devices;
};

// Polling one generic device (commands 1, 2, 3 each cycle), with its progress states.
class PollingFaults : public ReplyFaults {
protected:
    void StartPolling()
    {
        ASSERT_NO_FATAL_FAILURE(SetUpDevices({sim::DeviceKind::P350}));
        net.ShowDeviceMeroAblak(0, 0, 0);
        net.OnPollingDeviceProgress = [this](TObject*, int, int, int state) { states.push_back(state); };
        net.OnPollingDeviceEnd = [this](TObject*) { ++ends; };
        ASSERT_TRUE(net.DevicesPollingOn_ATMeasWindowMode());
        ASSERT_TRUE(WaitCycles(2));
    }
    int Count(int state) const { return int(std::count(states.begin(), states.end(), state)); }
    // Cycles the device ended, answered whole (12) or not.
    bool WaitCycles(int n)
    {
        const int until = Count(12) + Count(13) + n;
        return RunUntil([&] { return Count(12) + Count(13) >= until; }, 30000);
    }
    void Stop()
    {
        net.DevicesPollingStop();
        ASSERT_TRUE(RunUntil([&] { return ends == 1 && !net.ActivityInProgress(); }, 10000));
    }
    std::vector<int> states;
    int ends = 0;
};

struct TSpoilCase {
    const char* name;
    int badCheck;
    int damageByte;
    int busy; // replies with response code 32
};

class PollingSpoiledReply : public PollingFaults, public ::testing::WithParamInterface<TSpoilCase> {};

TEST_P(PollingSpoiledReply, IsAskedAgainAndThePassKeepsItsValue)
{
    const TSpoilCase& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(StartPolling());
    line->ClearRecords();
    states.clear();
    const int64_t badBefore = net.GetDevice(0)->WrongCRCErrorRxCount();
    sim::FaultSettings f;
    f.badCheckCount = c.badCheck;
    f.damageByteCount = c.damageByte;
    SetFaults(f);
    if (c.busy > 0)
        devices[0]->SetBusyReplies(c.busy);
    ASSERT_TRUE(WaitCycles(3));
    ASSERT_NO_FATAL_FAILURE(Stop());
    // One resend of the spoiled request, and every pass answered whole.
    EXPECT_EQ(RepeatRuns(), std::vector<int> {2}) << Trace();
    EXPECT_EQ(Count(13), 0) << "no pass misses a value";
    EXPECT_GE(Count(12), 3);
    EXPECT_EQ(net.GetDevice(0)->WrongCRCErrorRxCount() - badBefore, 1) << "the spoiled reply is counted";
}

INSTANTIATE_TEST_SUITE_P(Faults, PollingSpoiledReply,
                         ::testing::Values(TSpoilCase {"BadCheckByte", 1, 0, 0}, TSpoilCase {"DamagedByte", 0, 1, 0},
                                           TSpoilCase {"DeviceBusy", 0, 0, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PollingFaults, FiveResendsThenTheRequestCountsAsNotAnswered)
{
    ASSERT_NO_FATAL_FAILURE(StartPolling());
    line->ClearRecords();
    sim::FaultSettings f;
    f.badCheckCount = 6;
    SetFaults(f);
    ASSERT_TRUE(RunUntil([&] { return line->Faults().badCheckCount == 0; }, 30000));
    ASSERT_TRUE(WaitCycles(2));
    ASSERT_NO_FATAL_FAILURE(Stop());
    // The request and five resends, then the pass's next read (commands 1, 2
    // and 3 in turn): a lost reply costs only its own value.
    const std::vector<int> cmds = Commands();
    size_t at = 0;
    while (at + 6 < cmds.size() && std::count(cmds.begin() + long(at), cmds.begin() + long(at) + 6, cmds[at]) != 6)
        ++at;
    ASSERT_LT(at + 6, cmds.size()) << Trace();
    EXPECT_EQ(cmds[at + 6], cmds[at] % 3 + 1) << Trace();
    EXPECT_EQ(RepeatRuns().size(), 1u) << "no other resend" << Trace();
    EXPECT_EQ(net.GetSystemStatus(), sys_stat_IDLE);
    EXPECT_GE(net.GetDevice(0)->WrongCRCErrorRxCount(), 6);
}

// A reply with the other master's address bit answers a hand-held's request, not ours.
TEST_F(ReplyFaults, OtherMastersReplyToASingleRunIsNoAnswerAndIsAskedAgain)
{
    ASSERT_NO_FATAL_FAILURE(SetUpDevices({sim::DeviceKind::P350}));
    THART_Generic* e = net.GetDevice(0);
    sim::FaultSettings f;
    f.otherMasterCount = 1;
    SetFaults(f);
    ASSERT_TRUE(e->RdPrimaryVariable());
    ASSERT_EQ(net.SendOneCmd(0), nsr_Started);
    ASSERT_TRUE(WaitRunEnd());
    EXPECT_EQ(Commands(), (std::vector<int> {1, 1})) << Trace();
    EXPECT_EQ(runEnds, std::vector<bool> {false});
    EXPECT_TRUE(e->Primary()) << "our master role stays";
    EXPECT_NEAR(e->MeasBlock()->PV(), devices[0]->PrimaryValue(), 0.05) << "the value of our own answer";
    const QStringList warnings = LogRows(QStringLiteral("WARNING")).filter(QStringLiteral("secondary master"));
    ASSERT_EQ(warnings.size(), 1) << LogRows(QStringLiteral("WARNING")).join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(warnings[0].contains(QStringLiteral("taken as no answer")));
}

TEST_F(ReplyFaults, OtherMastersRepliesAtDetectionAreNoAnswer)
{
    // Count of replies to the other master -> whether the device is listed.
    const struct {
        int replies;
        int found;
        int requests;
    } cases[] = {{1, 1, 2}, {2, 0, 2}};
    devices.push_back(hart->AddDevice(sim::DeviceKind::P350, 0));
    ASSERT_NO_FATAL_FAILURE(StartLine());
    for (const auto& c : cases) {
        line->ClearRecords();
        detectErrors.clear();
        sim::FaultSettings f;
        f.otherMasterCount = c.replies;
        SetFaults(f);
        ASSERT_TRUE(DetectAndWait(0));
        EXPECT_EQ(detectCount, c.found) << c.replies;
        EXPECT_EQ(CommandsSince(line->Requests(), 0, 0), c.requests) << c.replies << "\n" << Trace();
        EXPECT_EQ(detectErrors.contains(QStringLiteral("No answer")), c.found == 0) << c.replies;
        SetFaults({});
    }
}

TEST_F(PollingFaults, OtherMastersReplyWhilePollingIsAskedAgain)
{
    ASSERT_NO_FATAL_FAILURE(StartPolling());
    line->ClearRecords();
    states.clear();
    sim::FaultSettings f;
    f.otherMasterCount = 1;
    SetFaults(f);
    ASSERT_TRUE(WaitCycles(3));
    ASSERT_NO_FATAL_FAILURE(Stop());
    EXPECT_EQ(RepeatRuns(), std::vector<int> {2}) << Trace();
    EXPECT_EQ(Count(13), 0);
}

// The reading after a detection runs unattended: nothing asks, what stays
// unanswered is noted for the end.
class UnattendedIdentification : public ReplyFaults {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(SetUpDevices({sim::DeviceKind::P350, sim::DeviceKind::KR610}));
        net.OnDevicesBatchCMDEnd = [this](TObject*, bool error) { ends.push_back(error); };
        net.OnDevicesBatchCMDError = [this](TObject*, const QString& text, uint8_t, TRetryErrorMode& mode) {
            asked << text;
            mode = rt_errMode_End;
        };
    }
    std::vector<bool> ends;
    QStringList asked;
};

TEST_F(UnattendedIdentification, ALossyMomentIsResentWithoutAsking)
{
    // The first request and its transport retry, then the first resend and its retry, go unanswered.
    sim::FaultSettings f;
    f.silentCount = 3;
    SetFaults(f);
    ASSERT_EQ(net.GetTagsMessage(true), nsr_Started);
    ASSERT_TRUE(RunUntil([&] { return !ends.empty(); }, 30000));
    EXPECT_TRUE(asked.isEmpty()) << asked.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(ends, std::vector<bool> {false});
    EXPECT_TRUE(net.LastMultiRunMisses().empty());
    EXPECT_EQ(net.GetDevice(1)->Tag().toStdString(), devices[1]->Tag());
}

TEST_F(UnattendedIdentification, ASilentDeviceIsNotedAndTheOthersAreRead)
{
    devices[0]->SetPresent(false);
    engine.SetWaitTimeout(150);
    ASSERT_EQ(net.GetTagsMessage(true), nsr_Started);
    ASSERT_TRUE(RunUntil([&] { return !ends.empty(); }, 60000));
    EXPECT_TRUE(asked.isEmpty()) << asked.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(ends, std::vector<bool> {true}) << "the end says not all was answered";
    ASSERT_EQ(net.LastMultiRunMisses().size(), 1u);
    EXPECT_EQ(net.LastMultiRunMisses()[0].DevIndex, 0);
    EXPECT_EQ(net.LastMultiRunMisses()[0].Reason, QStringLiteral("No answer!"));
    // The silent device's request six times (each with one transport retry), then the other device whole.
    const std::vector<int> cmds = Commands();
    ASSERT_GE(cmds.size(), 12u) << Trace();
    EXPECT_EQ(std::count(cmds.begin(), cmds.begin() + 12, cmds[0]), 12) << Trace();
    EXPECT_EQ(std::vector<int>(cmds.begin() + 12, cmds.end()), (std::vector<int> {1, 20})) << Trace();
    EXPECT_EQ(net.GetSystemStatus(), sys_stat_IDLE);
}

TEST_F(UnattendedIdentification, AnAttendedRunStillAsks)
{
    devices[0]->SetPresent(false);
    engine.SetWaitTimeout(150);
    ASSERT_EQ(net.GetTagsMessage(), nsr_Started);
    ASSERT_TRUE(RunUntil([&] { return !ends.empty(); }, 30000));
    EXPECT_EQ(asked, QStringList {QStringLiteral("Error: No answer!\r\nDevice: 0")});
}

// Values a maker's device refuses in a write run: the request is not repeated,
// nothing is asked while the device waits in its write mode, the session is
// cancelled (mode 2, the device undoes it) and the run names every refusal.
struct TRefusalCase {
    const char* name;
    sim::DeviceKind kind;
    std::vector<std::pair<int, double>> values;
    std::vector<const char*> answers; // the refusals, in order
    std::vector<int> commands;        // the requests of the run
};

class WriteRefusal : public ReplyFaults {
protected:
    void Start(sim::DeviceKind kind)
    {
        net.EngineFactory = [] { return std::make_unique<THART_ZorGeneric>(); };
        ASSERT_NO_FATAL_FAILURE(SetUpDevices({kind}));
        maker = std::dynamic_pointer_cast<sim::MakerDevice>(devices[0]);
        ASSERT_TRUE(maker);
        zor = dynamic_cast<THART_ZorGeneric*>(net.GetDevice(0));
        ASSERT_TRUE(zor);
        // As the maker's programming window answers a failed write.
        net.OnDeviceErrorPrgCalWF = [](TObject*, uint8_t, TSystemStatus, TRetryErrorMode& mode) {
            mode = rt_errMode_RetryIfNotUptoLimitQwery;
        };
    }
    void StartWrite(const std::vector<std::pair<int, double>>& values)
    {
        zor->ClearParamTableChecked();
        for (const auto& [n, v] : values) {
            zor->SetParam(n, v);
            zor->SetParamChecked(n, true);
        }
        zor->PrepareParamWriteBatch();
        ASSERT_EQ(net.StartSingleBatchCommandList(0, sys_stat_SendSettings), nsr_Started);
        ASSERT_TRUE(WaitRunEnd());
        RunFor(300); // a closing request after the end would show here
    }
    std::vector<int> RemoteModes() const { return RemoteModesFrom(line->Requests(), 0); }
    std::shared_ptr<sim::MakerDevice> maker;
    THART_ZorGeneric* zor = nullptr;
};

class UndoneRefusal : public WriteRefusal, public ::testing::WithParamInterface<TRefusalCase> {};

TEST_P(UndoneRefusal, CancelsTheSessionAtOnceAndNamesEveryRefusal)
{
    const TRefusalCase& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(Start(c.kind));
    // What the windows learn when the run ends: they take in the Send's outcome then.
    std::vector<bool> undoneAtEnd;
    net.OnOneDeviceCMDEnd = [&](TObject*, bool error) {
        runEnds.push_back(error);
        undoneAtEnd.push_back(net.LastRunWriteUndone());
    };
    std::vector<double> before;
    for (const auto& v : c.values)
        before.push_back(maker->Param(v.first).value);
    ASSERT_NO_FATAL_FAILURE(StartWrite(c.values));
    EXPECT_EQ(Commands(), c.commands) << Trace();
    EXPECT_EQ(RemoteModes(), (std::vector<int> {1, 2})) << "entered, then cancelled\n" << Trace();
    EXPECT_EQ(runEnds, std::vector<bool> {true});
    EXPECT_EQ(undoneAtEnd, std::vector<bool> {true}) << "the run's end already says the session was undone";
    EXPECT_TRUE(runErrors.isEmpty()) << "nothing asked while the device waits: " << runErrors.join(QLatin1Char('|')).toStdString();
    ASSERT_EQ(net.LastRunRefusals().size(), c.answers.size());
    for (size_t i = 0; i < c.answers.size(); ++i) {
        EXPECT_EQ(net.LastRunRefusals()[i].Cmd, 132);
        EXPECT_EQ(net.LastRunRefusals()[i].Answer, QString::fromLatin1(c.answers[i]));
    }
    EXPECT_TRUE(net.LastRunRefusals()[0].What.startsWith(QStringLiteral("Write Parameter (P")));
    EXPECT_FALSE(net.LastRunWentThrough());
    EXPECT_TRUE(net.LastRunWriteUndone());
    for (size_t i = 0; i < c.values.size(); ++i) {
        if (c.values[i].first == 64) // read-only: a measured value
            continue;
        EXPECT_DOUBLE_EQ(maker->Param(c.values[i].first).value, before[i])
            << "P" << c.values[i].first << ": the device holds none of the run's values";
    }
    EXPECT_EQ(maker->RemoteMode(), 0) << "the device is not left in write mode";
    EXPECT_EQ(LogRows(QStringLiteral("WARNING")).filter(QString::fromLatin1(c.answers[0])).size(), 1);
}

// Table points and parameters of one Send: P00 first in a session of its own
// (the device's rule), then one session for the table and the rest.
struct TSessionCase {
    const char* name;
    double p00;                  // what P00 is set to
    double p04;                  // and P04
    std::vector<int> modes;      // the command-130 mode bytes on the line
    std::vector<int> commands;   // the requests of the run
    bool tableKept;              // the device holds the run's table afterwards
    bool p00Kept;                // and P00 (its own session closed before a refusal)
};

class TableAndParamsSession : public WriteRefusal, public ::testing::WithParamInterface<TSessionCase> {};

TEST_P(TableAndParamsSession, OneSessionAfterP00sOwn)
{
    const TSessionCase& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(Start(sim::DeviceKind::P350));
    zor->SetP00NumberID(0);
    const std::vector<sim::LinPoint> tableBefore = maker->Linearisation();
    const double p00 = maker->Param(0).value, p04 = maker->Param(4).value;
    for (int i = 1; i <= 2; ++i)
        zor->VMT_Table()->AddNewItem(float(i), float(i * 2), QString());
    zor->ClearParamTableChecked();
    for (const auto& [n, v] : std::vector<std::pair<int, double>> {{0, c.p00}, {4, c.p04}}) {
        zor->SetParam(n, v);
        zor->SetParamChecked(n, true);
    }
    zor->ClearBatchList();
    zor->AddBatchTo_VMTAndParamsWRBatch();
    ASSERT_EQ(net.StartSingleBatchCommandList(0, sys_stat_SendSettings), nsr_Started);
    ASSERT_TRUE(WaitRunEnd());
    RunFor(300); // a closing request after the end would show here
    EXPECT_EQ(Commands(), c.commands) << Trace();
    EXPECT_EQ(RemoteModes(), c.modes) << Trace();
    EXPECT_EQ(maker->Linearisation().size(), c.tableKept ? 2u : tableBefore.size());
    const bool refused = !net.LastRunRefusals().empty();
    EXPECT_EQ(net.LastRunWriteUndone(), refused);
    EXPECT_EQ(maker->Param(0).value, c.p00Kept ? c.p00 : p00);
    EXPECT_EQ(maker->Param(4).value, refused ? p04 : c.p04);
    EXPECT_EQ(maker->RemoteMode(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Sends, TableAndParamsSession,
    ::testing::Values(
        TSessionCase {"Kept", 2111, 12.0, {1, 0, 1, 0}, {131, 130, 132, 130, 130, 134, 134, 134, 132, 130}, true, true},
        // A refused P00 ends the Send before the table's session begins.
        TSessionCase {"P00Refused", 2922, 12.0, {1, 2}, {131, 130, 132, 130}, false, false},
        // A refusal in the main session undoes the table with it; P00's own session stays.
        TSessionCase {"P04Refused", 2111, 999.0, {1, 0, 1, 2}, {131, 130, 132, 130, 130, 134, 134, 134, 132, 130}, false,
                      true}),
    [](const auto& info) { return std::string(info.param.name); });

INSTANTIATE_TEST_SUITE_P(
    Answers, UndoneRefusal,
    ::testing::Values(
        // Value refusals: the session's other writes still go, so that every refusal is named.
        TRefusalCase {"TooLarge", sim::DeviceKind::KR610, {{4, 999.0}, {6, 20.0}}, {"PARAMETER TOO LARGE!"}, {130, 132, 132, 130}},
        TRefusalCase {"TooSmall", sim::DeviceKind::P350, {{4, 0.05}, {6, 20.0}}, {"PARAMETER TOO SMALL!"}, {130, 132, 132, 130}},
        TRefusalCase {"InvalidSelection", sim::DeviceKind::P350, {{3, 0.5}, {6, 20.0}}, {"INVALID SELECTION!"}, {130, 132, 132, 130}},
        TRefusalCase {"Several", sim::DeviceKind::P350, {{4, 999.0}, {6, 20.0}, {5, -1.0}},
                      {"PARAMETER TOO LARGE!", "PARAMETER TOO SMALL!"}, {130, 132, 132, 132, 130}},
        // A write the device does not allow at all, and the KR610's "INVALID
        // SELECTION!", end the run at once: the cancel follows the refusal.
        TRefusalCase {"AccessRestricted", sim::DeviceKind::KR610, {{5, 0.5}, {6, 20.0}, {64, 30.0}, {85, 30.0}},
                      {"ACCESS RESTRICTED!"}, {130, 132, 132, 132, 130}},
        TRefusalCase {"KR610InvalidSelection", sim::DeviceKind::KR610, {{3, 0.5}, {6, 25.0}}, {"INVALID SELECTION!"},
                      {130, 132, 130}}),
    [](const auto& info) { return std::string(info.param.name); });

// A whole answer that refuses is said by its response code's text, once: no
// "HART: OK" before it, no "Device :" label.
TEST_F(WriteRefusal, ARefusingAnswerIsSaidByItsResponseCodesText)
{
    ASSERT_NO_FATAL_FAILURE(Start(sim::DeviceKind::P350));
    std::vector<std::string> said;
    net.OnOneDeviceCMDError = [&](TObject*, const QString& text, uint8_t, TRetryErrorMode& mode) {
        said.push_back(text.toStdString());
        mode = rt_errMode_EndError;
    };
    // As a window that shows the device's refusal and ends the run.
    net.OnDeviceErrorPrgCalWF = [](TObject*, uint8_t, TSystemStatus, TRetryErrorMode& mode) {
        mode = rt_errModeEndErrorAndShowErr;
    };
    zor->ClearBatchList();
    zor->AddBatchTo_EnterRemoteMode(3); // no mode of the device's
    ASSERT_EQ(net.StartSingleBatchCommandList(0, sys_stat_SendSettings), nsr_Started);
    ASSERT_TRUE(WaitRunEnd());
    ASSERT_FALSE(said.empty()) << Trace();
    EXPECT_EQ(said.front(), "INVALID SELECTION!") << Trace();
}

} // namespace
