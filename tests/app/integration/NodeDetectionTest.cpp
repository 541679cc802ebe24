// The node window's detection part on a simulated line: what the scan dialog,
// the list and the logs are told, and what the user is asked at the end.
#include "NodeWindowRecorder.h"
#include "app/NodeDetection.h"
#include "app/NodeNetworkSettingsHolder.h"
#include "core/TextFormat.h"
#include "hart/integration/NetworkLineSupport.h"

using namespace nettest;

namespace {

// Fixture shared by the detection tests. The window recorder stands before the detection part
// because the latter is built with a reference to it, so the recorder also outlives it. The
// network, the engine and the simulated line come from the base.
class NodeDetection : public NetworkLine {
protected:
    // Call it after the devices are added, as each test here does. The ASSERTs inside only leave
    // this function, so a caller wraps it in ASSERT_NO_FATAL_FAILURE to stop as well.
    void SetUpDetection(int endAddress)
    {
        ASSERT_NO_FATAL_FAILURE(StartLine());
        detection.SetNetwork(&net);
        detection.Wire();
        // The range runs from 0 to endAddress, both included: SetUpDetection(0) scans address 0
        // alone, SetUpDetection(1) finds devices at 0 and 1.
        settings.SetSpecialDetectOn(true);
        settings.SetSDStartAddress(0);
        settings.SetSDEndAddress(uint8_t(endAddress));
        settings.SetMaxRetryCount(1);
        settings.SetOnlyFirstDetect(false);
    }
    // Waits in two steps: first for the recorded end of the detection, matched by part of the text
    // since the device count follows it, then for the network to fall idle, which takes in a tag
    // reading already under way. False when either step runs past its 30 seconds.
    bool WaitEnd()
    {
        return RunUntil([&] { return !window.events.filter(QStringLiteral("detection end")).isEmpty(); }, 30000)
            && RunUntil([&] { return !net.ActivityInProgress(); }, 30000);
    }

    TNodeWindowRecorder window;
    TNodeDetection detection {window};
    TNodeNetworkSettingsHolder settings;
};

// The requests of a device's prepared run: its control and separator steps send nothing.
int RequestsOf(THART_Generic& engine)
{
    int n = 0;
    // A null item is passed over like a control step, so the count holds only real requests.
    for (int i = 0; i < engine.BatchList().Count(); ++i)
        if (const TBatchListItem* item = engine.BatchList().Item(i); item && !item->IsControl() && !item->IsSeparator())
            ++n;
    return n;
}

// The parameter says whether the tags are read after the detection.
class NodeDetectionTags : public NodeDetection, public ::testing::WithParamInterface<bool> {};

TEST_P(NodeDetectionTags, TwoDevicesAreFoundListedAndTheirTagsReadWhenAsked)
{
    auto p350 = hart->AddDevice(sim::DeviceKind::P350, 0);
    hart->AddDevice(sim::DeviceKind::KR610, 1);
    ASSERT_NO_FATAL_FAILURE(SetUpDetection(2));
    detection.SetReadTagsAfterDetect(GetParam());
    ASSERT_TRUE(detection.Start(false, settings));
    ASSERT_TRUE(WaitEnd());
    ASSERT_FALSE(window.events.isEmpty());
    EXPECT_TRUE(window.events.first().startsWith(QStringLiteral("scan ")));
    // The first event carries the scan's maximum and is checked by its beginning alone; the rest
    // must match in number and order, with the list filled only after the detection has ended.
    EXPECT_EQ(window.events.mid(1), (QStringList{"found 0", "found 1", "scan end", "detection end 2", "list 2"}));
    EXPECT_TRUE(window.asked.isEmpty()) << window.asked.join('|').toStdString();
    EXPECT_TRUE(window.scan.contains(QStringLiteral("Detecting...  Short address: 0, Device found @0 #2")))
        << window.scan.join('|').toStdString();
    EXPECT_TRUE(window.log.contains(QStringLiteral("Detection process started... (Advanced detection mode...)")));
    EXPECT_TRUE(window.log.contains(QStringLiteral("Detection process is complete, the number of devices found: 2")));
    // The run after the detection reads each device's command 1; the detection itself never does.
    EXPECT_EQ(SeenCommands().count(QStringLiteral("1")), GetParam() ? 2 : 0) << SeenCommands().join(' ').toStdString();
    // Holds with the parameter off too, when no reading run follows, so the tag must not depend on
    // that run.
    EXPECT_EQ(net.GetDevice(0)->Tag().toStdString(), p350->Tag());
}

INSTANTIATE_TEST_SUITE_P(TagReading, NodeDetectionTags, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return std::string(info.param ? "On" : "Off");
                         });

// The tag reading after a detection runs unattended: a device that falls
// silent is not asked about in the middle; one summary tells it at the end.
TEST_F(NodeDetection, TagReadingGoesOnPastASilentDeviceAndSumsUpAtItsEnd)
{
    hart->AddDevice(sim::DeviceKind::P350, 0);
    auto kr610 = hart->AddDevice(sim::DeviceKind::KR610, 1);
    ASSERT_NO_FATAL_FAILURE(SetUpDetection(1));
    detection.SetReadTagsAfterDetect(true);
    // The node window's question about a failed tag read, were it asked.
    QStringList batchQuestions;
    // Answers Next so that an unexpected question would not hold up the run; the texts gathered
    // here must stay empty.
    net.OnDevicesBatchCMDError = [&](TObject*, const QString& text, uint8_t, TRetryErrorMode& mode) {
        batchQuestions << text;
        mode = rt_errMode_Next;
    };
    // The KR610 goes silent the moment the detection has found it.
    THARTNetworkEventLinks silence;
    // The end of the search is the one moment between finding the device and reading its tag:
    // silenced earlier it would not be found, later it might have answered already. The shorter
    // wait keeps the repeated time-outs brief.
    silence.OnDeviceSearchingEnd = [&](TObject*, uint8_t) {
        kr610->SetPresent(false);
        engine.SetWaitTimeout(150);
    };
    net.RegisterLink(&silence);
    // Every request the KR610's run would have sent counts, the ones left unasked too.
    int kr610Requests = 0;
    // Each start overwrites the count, so the value from the last start is the one compared below.
    net.OnDevicesBatchCMDStart = [&](TObject*, uint8_t, int) { kr610Requests = RequestsOf(*net.GetDevice(1)); };
    ASSERT_TRUE(detection.Start(false, settings));
    ASSERT_TRUE(WaitEnd());
    // The summary may come after WaitEnd has returned, so it is waited for on its own.
    ASSERT_TRUE(RunUntil([&] { return !window.asked.isEmpty(); }, 30000));
    // The links object is local while the network belongs to the fixture, so it is taken off
    // before it goes out of scope.
    net.UnRegisterLink(&silence);
    EXPECT_TRUE(batchQuestions.isEmpty()) << batchQuestions.join('|').toStdString();
    // With a single request nothing would be left to skip. With 5, the head would count 5 misses
    // and the tail 4 skipped, the first having been asked and not answered.
    ASSERT_GT(kr610Requests, 1);
    const QString head = Format(QString::fromLatin1(TNodeDetection::kTagReadMissesText), {kr610Requests});
    ASSERT_EQ(window.asked.size(), 1) << window.asked.join('|').toStdString();
    EXPECT_TRUE(window.asked[0].startsWith(head + QStringLiteral("\r\n"))) << window.asked[0].toStdString();
    // Row 1 is shown as device 02, its identifier as six hex digits filled with zeros: 0x1A2B
    // would read 001a2b.
    EXPECT_TRUE(window.asked[0].contains(QStringLiteral("Device: 02 [%1]").arg(kr610->DeviceId(), 6, 16, QLatin1Char('0'))))
        << window.asked[0].toStdString();
    EXPECT_TRUE(window.asked[0].endsWith(QStringLiteral("No answer!")
                                         + Format(QString::fromLatin1(TNodeDetection::kTagReadSkippedText), {kr610Requests - 1})))
        << window.asked[0].toStdString();
    // The status bar shows the summary's head without its closing colon.
    EXPECT_EQ(window.status[0] + QLatin1Char(':'), head);
    EXPECT_EQ(window.log.filter(head).size(), 1) << window.log.join('|').toStdString();
    // Exactly one entry: the device that answered gets no status text in its row.
    EXPECT_EQ(window.rowStatus, QStringList {QStringLiteral("1:No answer!")});
    EXPECT_EQ(net.GetSystemStatus(), sys_stat_IDLE);
}

// Replies of preambles alone answer nothing: each request is asked again,
// then counted in the one summary and said in the log under its own command
// (nothing read out of them), and the device's row does not say "OK!".
TEST_F(NodeDetection, PreamblesOnlyRepliesAreNoAnswerToTheirOwnRequest)
{
    hart->AddDevice(sim::DeviceKind::P350, 0);
    ASSERT_NO_FATAL_FAILURE(SetUpDetection(0));
    detection.SetReadTagsAfterDetect(true);
    size_t detectionRequests = 0;
    THARTNetworkEventLinks cut;
    cut.OnDeviceSearchingEnd = [&](TObject*, uint8_t) {
        // Remembers how many requests the detection made, so that the tag reading's own can be cut
        // out of the whole list later. The faults start only here, since the detection needs whole
        // replies to find the device.
        detectionRequests = line->Requests().size();
        sim::FaultSettings f;
        f.preamblesOnlyCount = -1;
        line->SetFaults(f);
    };
    net.RegisterLink(&cut);
    int requests = 0;
    net.OnDevicesBatchCMDStart = [&](TObject*, uint8_t, int) { requests = RequestsOf(*net.GetDevice(0)); };
    ASSERT_TRUE(detection.Start(false, settings));
    ASSERT_TRUE(WaitEnd());
    // Both conditions count: the list of sent requests is read next and must not grow any more.
    ASSERT_TRUE(RunUntil([&] { return !window.asked.isEmpty() && !net.ActivityInProgress(); }, 60000))
        << SeenCommands().join(' ').toStdString();
    net.UnRegisterLink(&cut);

    const QStringList sent = SeenCommands().mid(int(detectionRequests));
    ASSERT_GE(sent.size(), 2) << "the request is asked again";
    // All are repeats of one request: the run gives up on the device at its first unanswered
    // request and does not go on to the next.
    EXPECT_EQ(sent.count(sent[0]), sent.size()) << sent.join(' ').toStdString();
    // Takes what follows the last colon, or the whole entry when it has none: "1" stays "1".
    const QString cmd = sent[0].section(QLatin1Char(':'), -1);
    // Nothing is read out of them: no frame error, a few rows that name the request's command.
    EXPECT_TRUE(LogRows(QStringLiteral("FERR")).filter(QStringLiteral("HART: SYNCH")).isEmpty());
    const QStringList cutRows = LogRows(QStringLiteral("WARNING")).filter(QStringLiteral("(HART: SYNCH): not taken as its answer"));
    EXPECT_GE(cutRows.size(), 1) << LogRows(QStringLiteral("WARNING")).join('|').toStdString();
    // A request gives at most one such row, however often it is repeated.
    EXPECT_LE(cutRows.size(), sent.size());
    for (const QString& row : cutRows)
        EXPECT_TRUE(row.contains(QStringLiteral(" to Cmd %1 ").arg(cmd))) << row.toStdString();

    // The head counts all requests of the device's run, also those never sent, not the repeats
    // seen on the line.
    const QString head = Format(QString::fromLatin1(TNodeDetection::kTagReadMissesText), {requests});
    ASSERT_EQ(window.asked.size(), 1) << window.asked.join('|').toStdString();
    EXPECT_TRUE(window.asked[0].startsWith(head + QStringLiteral("\r\n"))) << window.asked[0].toStdString();
    EXPECT_TRUE(window.asked[0].contains(QStringLiteral("(Cmd %1): No answer!").arg(cmd))) << window.asked[0].toStdString();
    EXPECT_EQ(window.rowStatus, QStringList {QStringLiteral("0:No answer!")});
}

// A new detection starts with an empty status bar: the summary of the one
// before no longer holds.
TEST_F(NodeDetection, ANewDetectionClearsTheSummaryOfTheLast)
{
    auto p350 = hart->AddDevice(sim::DeviceKind::P350, 0);
    ASSERT_NO_FATAL_FAILURE(SetUpDetection(0));
    detection.SetReadTagsAfterDetect(true);
    THARTNetworkEventLinks silence;
    silence.OnDeviceSearchingEnd = [&](TObject*, uint8_t) {
        p350->SetPresent(false);
        engine.SetWaitTimeout(150);
    };
    net.RegisterLink(&silence);
    ASSERT_TRUE(detection.Start(false, settings));
    ASSERT_TRUE(WaitEnd());
    ASSERT_TRUE(RunUntil([&] { return !window.asked.isEmpty() && !net.ActivityInProgress(); }, 30000));
    // Taken off before the second detection, whose end would otherwise silence the device again.
    net.UnRegisterLink(&silence);
    // Makes sure there is a summary to clear, else the check after the second start would prove
    // nothing.
    ASSERT_FALSE(window.status[0].isEmpty());

    p350->SetPresent(true);
    engine.SetWaitTimeout(1000);
    // Without this WaitEnd would find the first detection's end and return too early.
    window.events.clear();
    ASSERT_TRUE(detection.Start(false, settings));
    // Checked before the event loop runs again, so Start itself must have cleared the text.
    EXPECT_EQ(window.status[0], QString());
    ASSERT_TRUE(WaitEnd());
    ASSERT_TRUE(RunUntil([&] { return !net.ActivityInProgress(); }, 30000));
    EXPECT_EQ(window.status[0], QString());
    // The questions were not cleared in between: the one entry is the first run's summary, and the
    // second run added none.
    EXPECT_EQ(window.asked.size(), 1) << window.asked.join('|').toStdString();
}

// With no device on the line the user gets one question, and the list is not filled.
TEST_F(NodeDetection, AnEmptyLineIsSaidInStatusBarAndQuestion)
{
    ASSERT_NO_FATAL_FAILURE(SetUpDetection(1));
    ASSERT_TRUE(detection.Start(false, settings));
    ASSERT_TRUE(WaitEnd());
    EXPECT_EQ(window.asked, QStringList{QString::fromLatin1(TNodeDetection::kNoDeviceAnsweredText)});
    EXPECT_EQ(window.status[0], QStringLiteral("No device answered."));
    EXPECT_TRUE(window.events.filter(QStringLiteral("list")).isEmpty());
}

TEST_F(NodeDetection, DevicesWithoutAModelAreCountedAndSaidToBeUnsupported)
{
    hart->AddDevice(sim::DeviceKind::Hart5, 0);
    hart->AddDevice(sim::DeviceKind::ZorOther, 1);
    ASSERT_NO_FATAL_FAILURE(SetUpDetection(1));
    ASSERT_TRUE(detection.Start(false, settings));
    ASSERT_TRUE(WaitEnd());
    const QString unsupported = Format(QString::fromLatin1(TNodeDetection::kUnsupportedDevicesText), {2});
    // Both sentences come in one question, parted by a line break, while the status bar and the
    // log get the count alone.
    EXPECT_EQ(window.asked,
              QStringList{QString::fromLatin1(TNodeDetection::kNoSupportedDeviceText) + QStringLiteral("\r\n") + unsupported});
    EXPECT_EQ(window.status[0], unsupported);
    EXPECT_TRUE(window.log.contains(unsupported));
    EXPECT_TRUE(window.scan.filter(QStringLiteral("Device found, not supported")).size() == 2) << window.scan.join('|').toStdString();
}

// Stopped by the window's Stop or by the scan dialog's Abort: no question.
class NodeDetectionStop : public NodeDetection, public ::testing::WithParamInterface<bool> {};

TEST_P(NodeDetectionStop, AStoppedDetectionEndsByTheUserWithoutAQuestion)
{
    // A wide range, 0 to 30 with nobody answering, keeps the scan going long enough to be stopped
    // midway.
    ASSERT_NO_FATAL_FAILURE(SetUpDetection(30));
    ASSERT_TRUE(detection.Start(false, settings));
    // The first scan line comes from opening the dialog, so a second one proves that the scan is
    // moving. By then the dialog's cancel callback has been handed over too.
    ASSERT_TRUE(RunUntil([&] { return window.scan.size() > 1; }, 20000));
    if (GetParam())
        window.scanCancel();
    else
        detection.Stop();
    ASSERT_TRUE(WaitEnd());
    EXPECT_TRUE(window.log.contains(QStringLiteral("Detection aborted by the User, the number of devices found: 0")))
        << window.log.join('|').toStdString();
    EXPECT_TRUE(window.asked.isEmpty()) << window.asked.join('|').toStdString();
    EXPECT_TRUE(window.events.contains(QStringLiteral("scan end")));
}

// The names tell the two ways of stopping apart in the test's name: false calls Stop, true the
// dialog's callback.
INSTANTIATE_TEST_SUITE_P(By, NodeDetectionStop, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return std::string(info.param ? "DialogAbort" : "Stop");
                         });

TEST_F(NodeDetection, ARefusedStartPutsTheWindowBackAndLogsWhy)
{
    ASSERT_NO_FATAL_FAILURE(SetUpDetection(30));
    // Another detection holds the network.
    ASSERT_EQ(net.Detect(30), nsr_Started);
    // The refusal is told by the return value, and the scan dialog must be closed again all the
    // same.
    EXPECT_FALSE(detection.Start(false, settings));
    EXPECT_TRUE(window.events.contains(QStringLiteral("scan end")));
    EXPECT_TRUE(window.log.contains(QStringLiteral("Detection could not start (the network is busy or the range is wrong).")));
    // Ends the detection this test began itself and waits for it, so that the fixture is not torn
    // down with the line at work.
    net.DetectCancel();
    ASSERT_TRUE(RunUntil([&] { return !net.DetectingIsProgress(); }, 20000));
}

} // namespace
