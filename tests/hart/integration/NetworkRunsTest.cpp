// Batch runs and polling of a network against simulated devices on a pty.
#include "NetworkLineSupport.h"

#include <map>
#include <QElapsedTimer>
#include <QTimer>

using namespace nettest;

namespace {

// Checks the network's batch runs and polling from the outside: what goes out on the line, which
// callbacks fire and what state is left. A test first calls SetUpDevices, which detects simulated
// devices and then clears the records and the log, so later counts cover only the test's own
// traffic. It then starts a run or polling, waits on a condition, and compares the recorded
// requests, the collected run ends and errors, and the system status. A run end of true means an
// end with error. The polling fixture builds on the same set-up and adds open windows, since
// polling works on devices that have one. The closing tests check the polling bookkeeping and the
// time format without any line.
class Runs : public NetworkLine {
protected:
    // Needs a count of at least 1: the last address passed to detection is count - 1, which for 0
    // would wrap to 255. The assertions return only from this helper, so callers wrap it in
    // ASSERT_NO_FATAL_FAILURE to stop the test as well.
    void SetUpDevices(int count = 1)
    {
        // Device i gets address i, so the index in devices matches the network's device index as
        // long as detection finds them all. Tests rely on this when they compare devices[i] with
        // GetDevice(i).
        for (int i = 0; i < count; ++i)
            devices.push_back(hart->AddDevice(i == 0 ? sim::DeviceKind::P350 : sim::DeviceKind::KR610, uint8_t(i)));
        ASSERT_NO_FATAL_FAILURE(StartLine());
        ASSERT_TRUE(DetectAndWait(uint8_t(count - 1)));
        ASSERT_EQ(net.DeviceCount(), count);
        // Detection itself sends requests and writes log rows; without these two clears every
        // exact command list below would start with them.
        line->ClearRecords();
        log.Clear_Log();
    }
    // Command numbers in the order sent, as text, so that a failed comparison prints readable
    // lists. Resends appear as repeated entries.
    QStringList LongCommands() const
    {
        QStringList out;
        for (const SeenRequest& r : Seen())
            out << QString::number(r.command);
        return out;
    }
    // Replaces the whole fault setting, so any other fault set earlier goes back to its default.
    // Tests pass an n far above the requests they expect, so that every answer in the run is
    // damaged.
    void BadChecks(int n)
    {
        sim::FaultSettings f;
        f.badCheckCount = n;
        line->SetFaults(f);
    }

    std::vector<std::shared_ptr<sim::SimDevice>> devices;
};

TEST_F(Runs, ReadingRunDecodesEveryItem)
{
    ASSERT_NO_FATAL_FAILURE(SetUpDevices());
    THART_Generic* e = net.GetDevice(0);
    e->PrepareMeasBatch();
    std::vector<int> changed;
    // Collects the command of each answer as it is taken in, which shows that decoding follows the
    // sending order and that no answer is reported twice.
    net.OnDeviceChanged = [&](TObject*, THART_Generic* d, TSystemStatus) { changed.push_back(d->CmdReceived()); };
    ASSERT_EQ(net.StartSingleBatchCommandList(0, sys_stat_ReadingDeviceData), nsr_Started);
    // The status has to change inside the start call itself: no events have been processed here
    // yet.
    EXPECT_EQ(net.GetSystemStatus(), sys_stat_ReadingDeviceData);
    ASSERT_TRUE(WaitRunEnd());
    EXPECT_EQ(runEnds, std::vector<bool> { false });
    EXPECT_EQ(changed, (std::vector<int> { 1, 2, 3 }));
    EXPECT_EQ(LongCommands(), (QStringList { "1", "2", "3" }));
    // A single run consumes its list. Starting again without preparing a new batch would give
    // nsr_EmptyBatch, as the next test shows.
    EXPECT_TRUE(e->IsBatchListEmpty());
    EXPECT_EQ(net.GetSystemStatus(), sys_stat_IDLE);
    EXPECT_EQ(LogRows(QStringLiteral("STX")).filter(QStringLiteral("Sending... Device:")).size(), 3);
}

TEST_F(Runs, EmptyListOrStoppingControlSendsNothing)
{
    ASSERT_NO_FATAL_FAILURE(SetUpDevices());
    THART_Generic* e = net.GetDevice(0);
    EXPECT_EQ(net.StartSingleBatchCommandList(0, sys_stat_ReadingDeviceData), nsr_EmptyBatch);
    // This item has no sender, only a control function, and its 0 stops the run before the read
    // added after it is reached. The list is not empty, yet nothing goes out, hence
    // nsr_NothingToSend instead of nsr_EmptyBatch.
    e->AddNewBatchItem({}, {}, [] { return uint8_t(0); });
    e->AddNewBatchItem([e] { return e->RdPrimaryVariable(); });
    EXPECT_EQ(net.StartSingleBatchCommandList(0, sys_stat_ReadingDeviceData), nsr_NothingToSend);
    // The list is dropped even though the run never started, so the unreached read cannot slip
    // into a later run.
    EXPECT_TRUE(e->IsBatchListEmpty());
    EXPECT_EQ(net.StartSingleBatchCommandList(5, sys_stat_ReadingDeviceData), nsr_NoDevice);
    // Gives a wrongly queued request time to reach the line; checking at once could miss it.
    RunFor(100);
    EXPECT_TRUE(line->Requests().empty());
    EXPECT_TRUE(runEnds.empty());
    EXPECT_EQ(net.GetSystemStatus(), sys_stat_IDLE);
}

TEST_F(Runs, ReadingRunResendsDamagedAnswersUpToTheLimit)
{
    ASSERT_NO_FATAL_FAILURE(SetUpDevices());
    net.GetDevice(0)->PrepareMeasBatch();
    BadChecks(100);
    ASSERT_EQ(net.StartSingleBatchCommandList(0, sys_stat_ReadingDeviceData), nsr_Started);
    ASSERT_TRUE(WaitRunEnd());
    // The first sending plus the allowed resends, all of command 1: with a limit of 3 that would
    // be four entries. Commands 2 and 3 must not appear, because the run does not go past an item
    // it could not read.
    EXPECT_EQ(LongCommands(), QStringList(1 + net.MaxReSendRetryNum(), QStringLiteral("1")));
    // The damaged answers add up to a single report, made when the resends are used up, not one
    // for each attempt.
    ASSERT_EQ(runErrors.size(), 1);
    EXPECT_TRUE(runErrors[0].startsWith(QStringLiteral("HART: CRC")));
    EXPECT_EQ(runEnds, std::vector<bool> { true });
}

// The status passed at the start decides the policy: under sys_stat_SendSettings a damaged answer
// is not followed by a resend. Such an answer does not tell whether the device has already carried
// out the write.
TEST_F(Runs, WritingRunFailsAtOnceOnADamagedAnswer)
{
    ASSERT_NO_FATAL_FAILURE(SetUpDevices());
    THART_Generic* e = net.GetDevice(0);
    e->ClearBatchList();
    e->AddBatchTo_WrMessageBatch(QStringLiteral("NEW TEXT"));
    BadChecks(100);
    ASSERT_EQ(net.StartSingleBatchCommandList(0, sys_stat_SendSettings), nsr_Started);
    ASSERT_TRUE(WaitRunEnd());
    EXPECT_EQ(LongCommands(), QStringList { "17" });
    EXPECT_EQ(runErrors.size(), 1);
    EXPECT_EQ(runEnds, std::vector<bool> { true });
}

TEST_F(Runs, HandlerEndingAfterAGoodAnswerStopsTheRun)
{
    ASSERT_NO_FATAL_FAILURE(SetUpDevices());
    net.GetDevice(0)->PrepareMeasBatch();
    // The handler runs after a good answer and can change the mode by reference. Ending here
    // leaves commands 2 and 3 unsent, but it still counts as an end without error.
    net.OnDeviceChangedPrgCalWF = [](TObject*, uint8_t, TSystemStatus, TRetryErrorMode& mode) { mode = rt_errMode_End; };
    ASSERT_EQ(net.StartSingleBatchCommandList(0, sys_stat_ReadingDeviceData), nsr_Started);
    ASSERT_TRUE(WaitRunEnd());
    EXPECT_EQ(LongCommands(), QStringList { "1" });
    EXPECT_EQ(runEnds, std::vector<bool> { false });
}

TEST_F(Runs, CancelEndsAtTheNextAnswerAndARefusalLetsItGoOn)
{
    ASSERT_NO_FATAL_FAILURE(SetUpDevices());
    net.GetDevice(0)->PrepareMeasBatch();
    int asked = 0;
    net.OnOneDeviceCMDCancel = [&](TObject*, uint8_t, uint8_t, uint8_t, bool& enabled) {
        // The first question sets asked to 1 and gives false, the second sets it to 2 and gives
        // true.
        enabled = ++asked > 1; // the first request is refused
    };
    ASSERT_EQ(net.StartSingleBatchCommandList(0, sys_stat_ReadingDeviceData), nsr_Started);
    // Only notes the wish to cancel: the question comes with the answer to command 1. As it is
    // refused, command 2 goes out.
    net.CancelSingleBatch();
    ASSERT_TRUE(RunUntil([&] { return asked == 1; }));
    // Has to be asked for again, because the refusal used up the first request. It must come
    // before command 2 is answered, or command 3 would also be sent.
    net.CancelSingleBatch();
    ASSERT_TRUE(RunUntil([&] { return runCancels == 1 && !net.ActivityInProgress(); }));
    EXPECT_EQ(LongCommands(), (QStringList { "1", "2" }));
    // A cancelled run is reported through the cancel callback only; it must not also count as a
    // run end.
    EXPECT_TRUE(runEnds.empty());
    EXPECT_EQ(net.GetSystemStatus(), sys_stat_IDLE);
}

TEST_F(Runs, CancelTimeOutForcesTheEndWhenNothingAnswers)
{
    ASSERT_NO_FATAL_FAILURE(SetUpDevices());
    net.GetDevice(0)->PrepareMeasBatch();
    // Taken away after detection, so the network still knows the device and starts the run, but no
    // answer comes at which a cancel could take effect.
    devices[0]->SetPresent(false);
    ASSERT_EQ(net.StartSingleBatchCommandList(0, sys_stat_ReadingDeviceData), nsr_Started);
    net.CancelSingleBatch();
    // The transport's retries outlast the 400 ms cancel time-out.
    ASSERT_TRUE(RunUntil([&] { return runCancels == 1; }, 10000));
    EXPECT_TRUE(LogRows(QStringLiteral("SYS")).contains(QStringLiteral("ERROR: HALT PROGRESS @ TIME OUT!")));
    EXPECT_EQ(net.GetSystemStatus(), sys_stat_IDLE);
    // The forced end must also release the line; otherwise the next start would be refused as
    // busy.
    EXPECT_FALSE(net.ActivityInProgress());
}

// A refusal by the device differs from a damaged answer in a writing run: the run goes on with the
// next item, here command 12, and only the end carries the error.
TEST_F(Runs, RefusedParameterIsReportedAtTheEnd)
{
    ASSERT_NO_FATAL_FAILURE(SetUpDevices());
    THART_Generic* e = net.GetDevice(0);
    e->ClearBatchList();
    // A temperature unit for a level: the device answers "invalid selection".
    e->AddNewBatchItem([e] { return e->WrPrimaryVariableUnits(32); });
    e->AddNewBatchItem([e] { return e->RdMessage(); });
    ASSERT_EQ(net.StartSingleBatchCommandList(0, sys_stat_SendSettings), nsr_Started);
    ASSERT_TRUE(WaitRunEnd());
    EXPECT_EQ(LongCommands(), (QStringList { "44", "12" }));
    EXPECT_EQ(net.LastRunRefusedItemCount(), 1);
    EXPECT_EQ(runEnds, std::vector<bool> { true });
}

TEST_F(Runs, LostPortEndsTheRunWithError)
{
    ASSERT_NO_FATAL_FAILURE(SetUpDevices());
    net.GetDevice(0)->PrepareMeasBatch();
    ASSERT_EQ(net.StartSingleBatchCommandList(0, sys_stat_ReadingDeviceData), nsr_Started);
    // Closed before any event is processed, so the loss meets a run that is already under way. The
    // run must end by itself with one error, not stay busy for ever.
    line->CloseMaster();
    ASSERT_TRUE(WaitRunEnd(1, 5000));
    EXPECT_EQ(runEnds, std::vector<bool> { true });
    EXPECT_EQ(runErrors.size(), 1);
    EXPECT_EQ(net.GetSystemStatus(), sys_stat_IDLE);
}

// Single runs, single commands, detection and the identification run exclude one another. The
// refused calls must also leave the waiting run untouched, which the end without error confirms.
TEST_F(Runs, SecondRunIsRefusedWhileOneWaits)
{
    ASSERT_NO_FATAL_FAILURE(SetUpDevices());
    net.GetDevice(0)->PrepareMeasBatch();
    ASSERT_EQ(net.StartSingleBatchCommandList(0, sys_stat_ReadingDeviceData), nsr_Started);
    EXPECT_EQ(net.StartSingleBatchCommandList(0, sys_stat_ReadingDeviceData), nsr_Busy);
    EXPECT_EQ(net.SendOneCmd(0), nsr_Busy);
    EXPECT_EQ(net.Detect(3), nsr_Busy);
    EXPECT_EQ(net.GetTagsMessage(), nsr_Busy);
    ASSERT_TRUE(WaitRunEnd());
    EXPECT_EQ(runEnds, std::vector<bool> { false });
}

TEST_F(Runs, SendOneCmdIsARunOfItsOwn)
{
    ASSERT_NO_FATAL_FAILURE(SetUpDevices());
    THART_Generic* e = net.GetDevice(0);
    // Builds the request in the engine but sends nothing; SendOneCmd then sends what the engine
    // holds, so this call has to come first.
    ASSERT_TRUE(e->RdTagDescDate());
    std::vector<int> statuses;
    net.OnSystemStatusChanged = [&](TObject*, int s) { statuses.push_back(s); };
    ASSERT_EQ(net.SendOneCmd(0), nsr_Started);
    ASSERT_TRUE(WaitRunEnd());
    // Exactly two changes: a repeated or intermediate status would lengthen the list and fail the
    // comparison.
    EXPECT_EQ(statuses, (std::vector<int> { sys_stat_OneCMD, sys_stat_IDLE }));
    EXPECT_EQ(LongCommands(), QStringList { "13" });
}

TEST_F(Runs, AutoRepeatCountsDownInTicks)
{
    ASSERT_NO_FATAL_FAILURE(SetUpDevices());
    net.GetDevice(0)->PrepareMeasBatch();
    std::vector<std::pair<uint32_t, int>> ticks;
    net.OnRepeatTimerProgress = [&](TObject*, uint32_t remaining, int state) { ticks.push_back({ remaining, state }); };
    ASSERT_EQ(net.StartSingleBatchCommandListAutoTimerRepeatMode(0, 3, sys_stat_ReadingDeviceData), nsr_Started);
    ASSERT_TRUE(RunUntil([&] { return runEnds.size() >= 2; }, 20000));
    net.StopAutoTimerRepeatMode();
    // Pairs of remaining ticks and state. After the start and the first cycle the countdown is set
    // to 3, then state 3 marks each tick: 2, 1, 0. State 4 comes both before the first countdown
    // and again at 0, where the second cycle begins.
    const std::vector<std::pair<uint32_t, int>> expected { { 3, 1 }, { 3, 4 }, { 3, 2 }, { 2, 3 }, { 1, 3 }, { 0, 3 }, { 0, 4 } };
    ASSERT_GE(ticks.size(), expected.size());
    // Only the beginning is compared, because stopping may add further notices after the expected
    // ones.
    EXPECT_EQ(std::vector(ticks.begin(), ticks.begin() + long(expected.size())), expected);
    EXPECT_FALSE(net.AutoRepeatTimerIsProgress());
    // The list stayed for the second cycle: six requests in all.
    ASSERT_TRUE(RunUntil([&] { return !net.ActivityInProgress(); }));
    // Cut to six entries, so that anything sent around the stop does not disturb the comparison of
    // the two full cycles.
    EXPECT_EQ(LongCommands().mid(0, 6), (QStringList { "1", "2", "3", "1", "2", "3" }));
}

TEST_F(Runs, AutoRepeatStopsAfterAnErrorEnd)
{
    ASSERT_NO_FATAL_FAILURE(SetUpDevices());
    net.GetDevice(0)->PrepareMeasBatch();
    // Far more damaged answers than one cycle needs, so a second cycle, if it were wrongly
    // started, could not succeed either.
    BadChecks(1000);
    ASSERT_EQ(net.StartSingleBatchCommandListAutoTimerRepeatMode(0, 1, sys_stat_ReadingDeviceData), nsr_Started);
    ASSERT_TRUE(WaitRunEnd());
    EXPECT_EQ(runEnds, std::vector<bool> { true });
    EXPECT_FALSE(net.AutoRepeatTimerIsProgress());
    EXPECT_EQ(net.GetSystemStatus(), sys_stat_IDLE);
}

TEST_F(Runs, IdentificationRunOverAllDevices)
{
    ASSERT_NO_FATAL_FAILURE(SetUpDevices(2));
    std::vector<bool> ends;
    net.OnDevicesBatchCMDEnd = [&](TObject*, bool error) { ends.push_back(error); };
    int startCount = 0;
    net.OnDevicesBatchCMDStart = [&](TObject*, uint8_t, int count) { startCount = count; };
    // Right after the detection, which has just read tag, descriptor, date
    // and message, the run leaves those reads out.
    ASSERT_EQ(net.GetTagsMessage(), nsr_Started);
    ASSERT_TRUE(RunUntil([&] { return !ends.empty(); }, 20000));
    EXPECT_EQ(ends, std::vector<bool> { false });
    // The count announced at the start covers the whole run: two devices with two commands each,
    // not the commands of one device.
    EXPECT_EQ(startCount, 4);
    EXPECT_EQ(LongCommands(), (QStringList { "1", "20", "1", "20" }));
    EXPECT_EQ(net.GetDevice(1)->Tag().toStdString(), devices[1]->Tag());

    // Any later run reads the whole identification.
    line->ClearRecords();
    ASSERT_EQ(net.GetTagsMessage(), nsr_Started);
    ASSERT_TRUE(RunUntil([&] { return ends.size() == 2; }, 20000));
    EXPECT_EQ(ends, (std::vector<bool> { false, false }));
    const auto seen = Seen();
    ASSERT_EQ(seen.size(), 8u);
    // Four requests for each device, so i / 4 gives device 0 for requests 0 to 3 and device 1 for
    // 4 to 7. The devices are read one after the other, not interleaved.
    for (size_t i = 0; i < seen.size(); ++i)
        EXPECT_EQ(seen[i].deviceId, devices[i / 4]->DeviceId()) << i;
    EXPECT_EQ(LongCommands(), (QStringList { "13", "12", "1", "20", "13", "12", "1", "20" }));
    EXPECT_EQ(net.GetSystemStatus(), sys_stat_IDLE);
    EXPECT_FALSE(net.BatchInProgress());
}

TEST_F(Runs, IdentificationRunAsksTheHandlerAboutASilentDevice)
{
    ASSERT_NO_FATAL_FAILURE(SetUpDevices(2));
    devices[0]->SetPresent(false);
    std::vector<bool> ends;
    net.OnDevicesBatchCMDEnd = [&](TObject*, bool error) { ends.push_back(error); };
    QStringList reports;
    net.OnDevicesBatchCMDError = [&](TObject*, const QString& text, uint8_t dev, TRetryErrorMode& mode) {
        reports << QStringLiteral("%1:%2").arg(dev).arg(text.section(QLatin1Char('\r'), 0, 0));
        // The handler receives retry as the preset choice. It must change the mode to give up the
        // silent device and let the run move on.
        EXPECT_EQ(mode, rt_errMode_Retry);
        mode = rt_errMode_Next;
    };
    ASSERT_EQ(net.GetTagsMessage(), nsr_Started);
    ASSERT_TRUE(RunUntil([&] { return !ends.empty(); }, 20000));
    EXPECT_EQ(reports, QStringList { "0:Error: No answer!" });
    // A device skipped by the handler's choice does not turn the end of the run into an error.
    EXPECT_EQ(ends, std::vector<bool> { false });
    // The second device was read whole (tag and message came with the detection).
    EXPECT_EQ(LongCommands().mid(LongCommands().size() - 2), (QStringList { "1", "20" }));
    EXPECT_TRUE(LogRows(QStringLiteral("ERR")).filter(QStringLiteral("go to next...")).size() == 1);
}

// An engine whose device holds a remote mode: a failed run has to leave it.
class RemoteEngine : public THART_Generic {
public:
    bool RemoteModeLeaveNeeded() const override { return true; }
    // Builds a request with command 130 and one data byte of 0. The test below recognises the
    // leaving step on the line by this number.
    bool CancelRemote() override
    {
        BeginLongSlaveFrame(Laddress(), 130);
        Put8bit(0);
        return EndLongSlaveFrame();
    }
};

TEST_F(Runs, LeavingTheRemoteModeBelongsToTheFailedRun)
{
    // Has to be set before SetUpDevices, because detection creates the engines; set later, device
    // 0 would already have an ordinary one.
    net.EngineFactory = [] { return std::make_unique<RemoteEngine>(); };
    ASSERT_NO_FATAL_FAILURE(SetUpDevices());
    THART_Generic* e = net.GetDevice(0);
    e->ClearBatchList();
    e->AddBatchTo_WrMessageBatch(QStringLiteral("NOT ALLOWED"));
    // Makes the device turn down the write, so the run fails and the leaving step is needed.
    devices[0]->SetWriteProtected(true);
    ASSERT_EQ(net.StartSingleBatchCommandList(0, sys_stat_SendSettings), nsr_Started);
    ASSERT_TRUE(WaitRunEnd());
    // Waits beyond the run end, so that a second end report or a late extra request would show up
    // in the checks. Command 130 belongs to the same run and brings no end of its own.
    RunFor(300);
    EXPECT_EQ(LongCommands(), (QStringList { "17", "130" }));
    EXPECT_EQ(runEnds, std::vector<bool> { true });
    EXPECT_EQ(net.GetSystemStatus(), sys_stat_IDLE);
}

class Polling : public Runs {
protected:
    // The windows are opened before polling starts, since a start without any is refused. The
    // callbacks are set here too, so no notice of the polling is missed.
    void OpenWindows(int count)
    {
        ASSERT_NO_FATAL_FAILURE(SetUpDevices(count));
        for (int i = 0; i < count; ++i)
            net.ShowDeviceMeroAblak(i, 0, 0);
        ASSERT_EQ(net.MeasWindowNumbers(), count);
        net.OnPollingDeviceError = [this](TObject*, const QString&, int dev) { errors.push_back(dev); };
        net.OnPollingDeviceNoMoreError = [this](TObject*, int dev) { noMore.push_back(dev); };
        net.OnPollingDeviceEnd = [this](TObject*) { ++ends; };
    }
    // One entry for each notice, holding the device index, so tests can check both how often and
    // for which device it came.
    std::vector<int> errors, noMore;
    int ends = 0;
};

TEST_F(Polling, DevicesAlternateAndWindowsRefresh)
{
    ASSERT_NO_FATAL_FAILURE(OpenWindows(2));
    ASSERT_TRUE(net.DevicesPollingOn_ATMeasWindowMode());
    EXPECT_EQ(net.GetSystemStatus(), sys_stat_NetworkPolling);
    ASSERT_TRUE(RunUntil([&] { return line->Requests().size() >= 12; }, 20000));
    net.DevicesPollingStop();
    ASSERT_TRUE(RunUntil([&] { return ends == 1; }));
    const auto seen = Seen();
    // Three requests make one pass, and passes alternate: requests 0 to 2 go to device 0, 3 to 5
    // to device 1, 6 to 8 to device 0 again. The recording may hold more than 12, as the stop
    // comes later.
    for (size_t i = 0; i < 12; ++i)
        EXPECT_EQ(seen[i].deviceId, devices[(i / 3) % 2]->DeviceId()) << i;
    auto* window = dynamic_cast<TestMeasWindow*>(net.GetDevice_(0)->DeviceMeasWin());
    ASSERT_NE(window, nullptr);
    // Two of the four passes belong to device 0, with three answers each, so at least six
    // refreshes.
    EXPECT_GE(window->Updates, 6);
    EXPECT_TRUE(LogRows(QStringLiteral("SYS")).contains(QStringLiteral("End polling by User.")));
    EXPECT_EQ(net.GetSystemStatus(), sys_stat_IDLE);
    EXPECT_EQ(net.GetDevice(0)->TxCount(), net.GetDevice(0)->RxCount());
}

TEST_F(Polling, ClosingTheLastWindowEndsPolling)
{
    ASSERT_NO_FATAL_FAILURE(OpenWindows(1));
    ASSERT_TRUE(net.DevicesPollingOn_ATMeasWindowMode());
    ASSERT_TRUE(RunUntil([&] { return line->Requests().size() >= 2; }));
    // Closing the window takes away the only polled device while polling is running. That must end
    // polling in the same way as a stop by the user, with the same log row.
    net.HideDeviceMeroAblak(0);
    ASSERT_TRUE(RunUntil([&] { return ends == 1 && !net.ActivityInProgress(); }));
    EXPECT_TRUE(LogRows(QStringLiteral("SYS")).contains(QStringLiteral("End polling by User.")));
    EXPECT_FALSE(net.DevicesPollingOn_ATMeasWindowMode()); // no window open
}

TEST_F(Polling, SilentDeviceRaisesErrorsFromTheThresholdOnAndClearsAfterGoodAnswers)
{
    ASSERT_NO_FATAL_FAILURE(OpenWindows(2));
    ASSERT_TRUE(net.DevicesPollingOn_ATMeasWindowMode());
    devices[1]->SetPresent(false);
    ASSERT_TRUE(RunUntil([&] { return errors.size() >= 2; }, 40000));
    // Counter 0..3 grows silently; the fifth failure and every further one report.
    EXPECT_EQ(net.PollingList()[1]->Error_DBNum(), net.PollingErrorNumThreshold() + 1);
    // The failures of device 1 must not be charged to device 0, although both share the line.
    EXPECT_EQ(std::count(errors.begin(), errors.end(), 0), 0);
    devices[1]->SetPresent(true);
    ASSERT_TRUE(RunUntil([&] { return !noMore.empty(); }, 20000));
    // The all-clear comes once, and only when good answers have brought the counter back to 0; a
    // single good answer after these failures is not enough.
    EXPECT_EQ(noMore, std::vector<int> { 1 });
    EXPECT_EQ(net.PollingList()[1]->Error_DBNum(), 0);
    net.DevicesPollingStop();
    ASSERT_TRUE(RunUntil([&] { return ends == 1; }));
    // Lost answers stay counted for good, unlike the error counter, which recovers.
    EXPECT_GT(net.GetDevice(1)->LostRxCount(), 0);
}

// An unplugged device costs one lost request a cycle: its pass ends at its
// first request left unanswered (that request and the transport's one retry),
// while the device that is there is read whole every cycle.
TEST_F(Polling, AnAbsentDeviceCostsOneLostRequestACycle)
{
    ASSERT_NO_FATAL_FAILURE(OpenWindows(2));
    devices[1]->SetPresent(false);
    constexpr int kCycles = 3;
    int cycleEnds = 0;
    std::vector<sim::LineRecord> requests;
    // Counted from one end of device 0's pass to another: the next request goes out after the notice.
    net.OnPollingDeviceProgress = [&](TObject*, int dev, int, int state) {
        if (dev != 0 || state != 12)
            return;
        // The first end of device 0's pass clears the records and the fourth copies them, so the
        // copy spans exactly three full cycles. Each holds one pass of device 1 and one of device
        // 0.
        if (++cycleEnds == 1)
            line->ClearRecords();
        else if (cycleEnds == 1 + kCycles)
            requests = line->Requests();
    };
    ASSERT_TRUE(net.DevicesPollingOn_ATMeasWindowMode());
    ASSERT_TRUE(RunUntil([&] { return cycleEnds >= 1 + kCycles; }, 60000)) << cycleEnds << " cycles";
    net.DevicesPollingStop();
    ASSERT_TRUE(RunUntil([&] { return ends == 1; }));
    std::map<std::pair<uint32_t, int>, int> sent; // (device, command) -> requests
    for (const sim::LineRecord& r : requests) {
        const nettest::SeenRequest seen = nettest::ParseRequest(r.bytes);
        ++sent[{ seen.deviceId, seen.command }];
    }
    const uint32_t present = devices[0]->DeviceId(), absent = devices[1]->DeviceId();
    // Three cycles give 3 requests for each command of the present device and 2 * 3 = 6 for
    // command 1 of the absent one. Comparing the whole map also proves that commands 2 and 3 never
    // went to the absent device.
    const std::map<std::pair<uint32_t, int>, int> expected {
        { { present, 1 }, kCycles }, { { present, 2 }, kCycles }, { { present, 3 }, kCycles },
        { { absent, 1 }, 2 * kCycles },
    };
    EXPECT_EQ(sent, expected);
}

TEST_F(Polling, MaxTimerEndsPollingAndAllowsANewStart)
{
    ASSERT_NO_FATAL_FAILURE(OpenWindows(1));
    net.SetPollingGlobalMaxTimerMode(false, 0);
    net.SetPollingGlobalMaxTimerMode(true, 3); // three ticks of 20 ms
    std::vector<bool> elapsed;
    net.OnPollingGlobalMaxTimerProgress = [&](TObject*, uint32_t, bool done) { elapsed.push_back(done); };
    ASSERT_TRUE(net.DevicesPollingOn_ATMeasWindowMode());
    ASSERT_TRUE(RunUntil([&] { return ends == 1; }, 20000));
    EXPECT_TRUE(LogRows(QStringLiteral("SYS")).contains(QStringLiteral("End polling by MaxTime timer. (by System max. timer)")));
    EXPECT_TRUE(net.PollingGlobalMaxTimerElapsedOnce());
    ASSERT_FALSE(elapsed.empty());
    // The last notice carries the done flag; the ones before it only report the countdown.
    EXPECT_TRUE(elapsed.back());
    ASSERT_TRUE(RunUntil([&] { return !net.ActivityInProgress(); }));
    // Polling that ended by the timer must not block a new start, even though the timer has
    // already elapsed once.
    net.ShowDeviceMeroAblak(0, 0, 0);
    EXPECT_TRUE(net.DevicesPollingOn_ATMeasWindowMode());
    net.DevicesPollingStop();
    ASSERT_TRUE(RunUntil([&] { return ends == 2; }, 20000));
}

// The countdown's ticks ride on the line's requests and answers, which redraw
// the node window anyway: a tick may come up to half a tick early, but two
// never come closer than that, the count never runs fast and no second is
// skipped.
TEST_F(Polling, MaxTimerTicksRideOnTheLineWithoutRunningFast)
{
    ASSERT_NO_FATAL_FAILURE(OpenWindows(1));
    const int tickMs = 800;
    net.SetTickIntervalMs(tickMs);
    net.SetPollingGlobalMaxTimerMode(false, 0);
    net.SetPollingGlobalMaxTimerMode(true, 4);
    QElapsedTimer clock;
    std::vector<uint32_t> shown;
    std::vector<qint64> at;
    net.OnPollingGlobalMaxTimerProgress = [&](TObject*, uint32_t left, bool done) {
        // The final notice marks the end and is not a tick, so it is kept out of the lists.
        if (done)
            return;
        // The clock starts at the first notice, so all times are measured from the showing of the
        // full count.
        if (shown.empty())
            clock.start();
        shown.push_back(left);
        at.push_back(clock.elapsed());
    };
    ASSERT_TRUE(net.DevicesPollingOn_ATMeasWindowMode());
    ASSERT_TRUE(RunUntil([&] { return ends == 1; }, 30000));
    EXPECT_EQ(shown, (std::vector<uint32_t> { 4, 3, 2, 1, 0 }));
    ASSERT_EQ(at.size(), 5u);
    int early = 0;
    for (size_t k = 1; k < at.size(); ++k) {
        // With 800 ms ticks, tick 1 may not come before 398 ms and tick 4 not before 2798 ms. The
        // bound grows by a full tick each time, so early ticks cannot add up.
        EXPECT_GE(at[k], qint64(k) * tickMs - tickMs / 2 - 2) << "tick " << k;
        EXPECT_GE(at[k] - at[k - 1], tickMs / 4) << "tick " << k;
        early += at[k] < qint64(k) * tickMs ? 1 : 0;
    }
    // At least one tick has to be early; if all came on time or late, nothing would show that they
    // ride on the traffic.
    EXPECT_GT(early, 0);
}

TEST_F(Polling, ClosingAllTrendWindowsAsksAndCancelKeepsThem)
{
    // No measuring windows are opened here: the trend windows alone put both devices on the
    // polling list.
    ASSERT_NO_FATAL_FAILURE(SetUpDevices(2));
    net.OnPollingDeviceEnd = [this](TObject*) { ++ends; };
    net.ShowDeviceTrendAblak(0);
    net.ShowDeviceTrendAblak(1);
    ASSERT_EQ(net.VisibleTrendWindowNumbers(), 2);
    ASSERT_TRUE(net.DevicesPollingOn_ATMeasWindowMode());
    ASSERT_EQ(net.PollingList().size(), 2u);
    int asked = 0;
    net.OnTrendCloseQuestion = [&](const QString&, bool toAll) {
        EXPECT_TRUE(toAll);
        ++asked;
        return tca_Cancel;
    };
    net.CloseAllDeviceTrendAblak(true);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(net.TrendWindowNumbers(), 2);
    const size_t before = line->Requests().size();
    // More than three new requests go beyond one pass of a device, so this is not just the request
    // that was under way during the question.
    ASSERT_TRUE(RunUntil([&] { return line->Requests().size() > before + 3; })); // still polling
    EXPECT_FALSE(net.PollingStateIsPaused());

    asked = 0;
    net.OnTrendCloseQuestion = [&](const QString&, bool) {
        ++asked;
        return tca_YesToAll;
    };
    // Closing the last trend window also leaves nothing to poll, so polling ends without a
    // separate stop.
    net.CloseAllDeviceTrendAblak(true);
    EXPECT_EQ(asked, 1); // the second window takes the same answer
    EXPECT_EQ(net.TrendWindowNumbers(), 0);
    ASSERT_TRUE(RunUntil([&] { return ends == 1 && !net.ActivityInProgress(); }));
}

TEST_F(Polling, LostPortEndsPollingWithAnError)
{
    ASSERT_NO_FATAL_FAILURE(OpenWindows(1));
    ASSERT_TRUE(net.DevicesPollingOn_ATMeasWindowMode());
    ASSERT_TRUE(RunUntil([&] { return line->Requests().size() >= 2; }));
    line->CloseMaster();
    ASSERT_TRUE(RunUntil([&] { return ends == 1; }, 20000));
    // A lost port is reported at once and only once, without waiting for the error threshold that
    // a silent device has to reach.
    EXPECT_EQ(errors, std::vector<int> { 0 });
    EXPECT_EQ(net.GetSystemStatus(), sys_stat_IDLE);
}

// A pass that sends one command for several reads (131 for each polled
// parameter): a later read of it lost leaves the pass partly answered, a
// later one answered does not make it wholly answered.
TEST(PollingListItem, ARepeatedCommandKeepsWhatEachOfItsRequestsGot)
{
    TPollingListItem item;
    item.SetDev_CMD_dbNUM(2);
    item.SetQweryParancs(141);
    item.SetErrorParancsNotAnswered(141);
    item.SetQweryParancs(131);
    item.SetOkParancsAnswered(131);
    item.SetQweryParancs(131);
    item.SetErrorParancsNotAnswered(131);
    EXPECT_TRUE(item.IsAnyParancsAnswered());
    EXPECT_FALSE(item.IsAllParancsAnswered());
    // Clears the command states but keeps the command count of 2, which the following cases still
    // rely on.
    item.DelAllCmdListItem();
    EXPECT_FALSE(item.IsAnyParancsAnswered());
    item.SetOkParancsAnswered(141);
    // An answer with an error, followed by a good one for the same command, still keeps the pass
    // from being wholly answered.
    item.SetOkParancsAnsweredButError(131);
    item.SetOkParancsAnswered(131);
    EXPECT_TRUE(item.IsAnyParancsAnswered());
    EXPECT_FALSE(item.IsAllParancsAnswered());
    item.DelAllCmdListItem();
    // The counterpart: with both commands answered well and no failure in between, the same item
    // does report a whole pass.
    item.SetOkParancsAnswered(141);
    item.SetOkParancsAnswered(131);
    EXPECT_TRUE(item.IsAllParancsAnswered());
}

TEST(PollingListItem, ErrorCounterAndCommandStates)
{
    TPollingListItem item;
    item.IncErrorDB();
    EXPECT_TRUE(item.ErrorStateTriggered());
    item.DecErrorDB();
    // One decrement more than there were increments: the counter stops at 0 and does not go
    // negative.
    item.DecErrorDB();
    EXPECT_EQ(item.Error_DBNum(), 0);
    item.SetDev_CMD_dbNUM(2);
    item.SetQweryParancs(1);
    item.SetOkParancsAnswered(1);
    item.SetOkParancsAnswered(2);
    item.SetOkParancsAnswered(3); // beyond the command count: not kept
    EXPECT_EQ(item.CmdList().size(), 2u);
    EXPECT_TRUE(item.IsAllParancsAnswered());
    // Command 2 was good before; its later loss spoils the whole, while the answer to command 1
    // keeps the pass partly answered.
    item.SetErrorParancsNotAnswered(2);
    EXPECT_FALSE(item.IsAllParancsAnswered());
    EXPECT_TRUE(item.IsAnyParancsAnswered());
    // Changing the command count discards the states kept so far, as they belong to a pass of
    // another length.
    item.SetDev_CMD_dbNUM(3);
    EXPECT_TRUE(item.CmdList().empty());
}

TEST(PollingTime, SecToHMSStr)
{
    // 3725 = 1 * 3600 + 2 * 60 + 5. Minutes and seconds are padded to two digits, hours are not.
    EXPECT_EQ(SecToHMSStr(3725), QStringLiteral("1:02:05"));
    // 2592000 / 3600 = 720: hours keep growing and are not turned into days.
    EXPECT_EQ(SecToHMSStr(2592000), QStringLiteral("720:00:00"));
    EXPECT_EQ(SecToHMSStr(0), QStringLiteral("0:00:00"));
}

} // namespace
