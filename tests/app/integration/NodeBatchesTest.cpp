// The node window's batch part on a simulated line: the progress dialog of
// the tag reading and of a run to one device, and the error questions.
#include "NodeWindowRecorder.h"
#include "app/NodeBatches.h"
#include "app/NodeDeviceWindowsGlue.h"
#include "app/NodeTextFormat.h"
#include "hart/integration/NetworkLineSupport.h"

using namespace nettest;

namespace {

class NodeBatches : public NetworkLine {
protected:
    void SetUpBatches()
    {
        p350 = hart->AddDevice(sim::DeviceKind::P350, 0);
        hart->AddDevice(sim::DeviceKind::KR610, 1);
        ASSERT_NO_FATAL_FAILURE(StartLine());
        ASSERT_TRUE(DetectAndWait(1));
        ASSERT_EQ(net.DeviceCount(), 2);
        batches.SetNetwork(&net);
        batches.Wire();
    }
    // A silent device's run takes its time-outs before it ends: generous bounds.
    bool WaitBatchEnd()
    {
        return RunUntil([&] { return window.events.contains(QStringLiteral("batch end")); }, 90000)
            && RunUntil([&] { return !net.ActivityInProgress(); }, 30000);
    }
    bool StartStatusRead(int row)
    {
        net.GetDevice(row)->PrepareGetDeviceStatusBatch();
        return net.StartSingleBatchCommandList(row, sys_stat_GetDevSTATUS) == nsr_Started;
    }

    std::shared_ptr<sim::SimDevice> p350;
    TNodeWindowRecorder window;
    TNodeDeviceWindowsGlue glue;
    TNodeBatches batches {window, glue, 4};
};

TEST_F(NodeBatches, TheTagReadingShowsItsProgressPerDeviceAndCloses)
{
    ASSERT_NO_FATAL_FAILURE(SetUpBatches());
    ASSERT_EQ(net.GetTagsMessage(), nsr_Started);
    ASSERT_TRUE(WaitBatchEnd());
    ASSERT_FALSE(window.events.isEmpty());
    EXPECT_TRUE(window.events.first().startsWith(QStringLiteral("batch Node [04]|Reading the devices \"Tag\" processing...|")))
        << window.events.first().toStdString();
    EXPECT_EQ(window.events.last(), QStringLiteral("batch end"));
    // Each device by its row's number, as the list and the tag reading's summary number it.
    QStringList numbered;
    for (const QString& row : std::as_const(window.progress))
        if (row.startsWith(QStringLiteral("Device: ")))
            numbered << row.left(row.indexOf(QLatin1Char(']')) + 1);
    numbered.removeDuplicates();
    EXPECT_EQ(numbered, (QStringList { QStringLiteral("Device: 01 [") + Hex6(net.GetDevice(0)->DeviceIdentData()->DevID()) + QLatin1Char(']'),
                                       QStringLiteral("Device: 02 [") + Hex6(net.GetDevice(1)->DeviceIdentData()->DevID()) + QLatin1Char(']') }));
    EXPECT_EQ(Hex6(net.GetDevice(0)->DeviceIdentData()->DevID()), Hex6(p350->DeviceId()));
    EXPECT_TRUE(window.asked.isEmpty()) << window.asked.join('|').toStdString();
}

TEST_F(NodeBatches, ARunToOneDeviceNamesItsWorkAndTheDeviceByNumber)
{
    ASSERT_NO_FATAL_FAILURE(SetUpBatches());
    ASSERT_TRUE(StartStatusRead(0));
    ASSERT_TRUE(WaitBatchEnd());
    ASSERT_FALSE(window.events.isEmpty());
    EXPECT_TRUE(window.events.first().startsWith(QStringLiteral("batch Node [04]|The device status query...|")))
        << window.events.first().toStdString();
    // One-based in a run to one device.
    const QString shown = QStringLiteral("Device: 01 [") + Hex6(p350->DeviceId()) + QStringLiteral("], ");
    EXPECT_FALSE(window.progress.filter(shown).isEmpty()) << window.progress.join('|').toStdString();
    EXPECT_TRUE(window.asked.isEmpty()) << window.asked.join('|').toStdString();
}

// A device that stops answering during a run: the question offers Retry and
// Cancel, and Cancel ends the run and closes the dialog.
TEST_F(NodeBatches, ASilentDeviceIsAskedAboutAndCancelEndsTheRun)
{
    ASSERT_NO_FATAL_FAILURE(SetUpBatches());
    p350->SetPresent(false);
    window.answers = {mb_Cancel};
    ASSERT_TRUE(StartStatusRead(0));
    ASSERT_TRUE(WaitBatchEnd()) << window.events.join('|').toStdString() << " asked: " << window.asked.join('|').toStdString();
    EXPECT_EQ(window.asked, QStringList{QStringLiteral("Error: No answer!")});
    ASSERT_EQ(window.offered.size(), 1u);
    EXPECT_EQ(window.offered[0], TMsgButtons(mb_Cancel | mb_Retry));
    EXPECT_EQ(window.events.last(), QStringLiteral("batch end"));
}

TEST_F(NodeBatches, TheCancelQuestionComesOnlyWhileTheDialogOffersCancel)
{
    ASSERT_NO_FATAL_FAILURE(SetUpBatches());
    struct Case {
        bool open;
        std::deque<TMsgButton> answers;
        bool expected;
        int asked;
    };
    const Case cases[] = {{false, {}, false, 0}, {true, {mb_No}, false, 1}, {true, {mb_Yes}, true, 1}};
    for (const Case& c : cases) {
        window.asked.clear();
        window.batchOpen = c.open;
        window.answers = c.answers;
        bool enabled = false;
        batches.CancelQuery(enabled);
        EXPECT_EQ(enabled, c.expected);
        EXPECT_EQ(window.asked.size(), c.asked);
    }
}

} // namespace
