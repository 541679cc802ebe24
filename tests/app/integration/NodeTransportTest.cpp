// The node window's transport part on a simulated line: connect and
// disconnect, the transport's messages, and the port that vanishes.
#include "NodeWindowRecorder.h"
#include "app/NodeNetworkSettingsHolder.h"
#include "app/NodeTransport.h"
#include "hart/integration/NetworkLineSupport.h"

using namespace nettest;

namespace {

// A port that cannot exist: unlike a gone terminal's path, no other program's line can have it.
const QString kNoSuchPort = QStringLiteral("/dev/tarvo-no-such-port");

class NodeTransport : public NetworkLine {
protected:
    void SetUpTransport()
    {
        ASSERT_NO_FATAL_FAILURE(StartLine());
        transport.SetNetwork(&net);
        transport.SetSystemLog([this](const QString& tag, const QString& text) { systemLog << tag + QLatin1Char(' ') + text; });
    }
    void TearDown() override
    {
        transport.Release();
        NetworkLine::TearDown();
    }

    TNodeWindowRecorder window;
    TNodeTransport transport {window};
    QStringList systemLog;
};

TEST_F(NodeTransport, ConnectOpensThePortAndItsMessagesReachStatusBarAndSystemLog)
{
    ASSERT_NO_FATAL_FAILURE(SetUpTransport());
    engine.Close();
    transport.Connect();
    ASSERT_TRUE(engine.Connected());
    EXPECT_EQ(window.events, (QStringList{"connecting", "connected", "connecting end", "connected"}));
    EXPECT_TRUE(window.asked.isEmpty()) << window.asked.join('|').toStdString();
    const QString opened = engine.Port() + QStringLiteral(" Opened.");
    EXPECT_EQ(window.status[0], opened);
    EXPECT_TRUE(systemLog.contains(QStringLiteral("SYS ") + opened)) << systemLog.join('|').toStdString();

    EXPECT_TRUE(transport.Disconnect());
    EXPECT_FALSE(engine.Connected());
    EXPECT_EQ(window.events.last(), QStringLiteral("disconnected"));
    EXPECT_EQ(window.status[0], engine.Port() + QStringLiteral(" Port Closed."));
}

TEST_F(NodeTransport, APortThatDoesNotOpenIsSaidOnce)
{
    ASSERT_NO_FATAL_FAILURE(SetUpTransport());
    engine.Close();
    engine.SetPort(kNoSuchPort);
    transport.Connect();
    EXPECT_FALSE(engine.Connected());
    // With the system's reason, as the log has it (Qt's own text, the same in every locale).
    const QString reason = kNoSuchPort + QStringLiteral(": No such file or directory");
    EXPECT_EQ(window.asked, QStringList{QString::fromLatin1(TNodeTransport::kCouldNotOpenPortText) + QStringLiteral("\r\n\r\n") + reason});
    // One log line with the port and the reason.
    EXPECT_EQ(LogRows(QStringLiteral("ERR")), QStringList{QStringLiteral("Failed to open comport! (%1): No such file or directory").arg(kNoSuchPort)});
    EXPECT_FALSE(window.events.contains(QStringLiteral("connected")));
}

TEST_F(NodeTransport, DisconnectIsRefusedWhileTheNetworkWorks)
{
    ASSERT_NO_FATAL_FAILURE(SetUpTransport());
    // Nothing answers: the detection keeps the line busy for a while.
    ASSERT_EQ(net.Detect(20), nsr_Started);
    EXPECT_FALSE(transport.Disconnect());
    EXPECT_TRUE(engine.Connected());
    EXPECT_EQ(window.asked, QStringList{QStringLiteral("You can not disconnect because the polling is progressing now!")});
    EXPECT_FALSE(window.events.contains(QStringLiteral("disconnected")));
    net.DetectCancel();
    ASSERT_TRUE(RunUntil([&] { return !net.DetectingIsProgress(); }, 20000));
}

TEST_F(NodeTransport, AVanishedPortEndsTheRunGreysTheWindowAndSaysWhyOnce)
{
    hart->AddDevice(sim::DeviceKind::P350, 0);
    ASSERT_NO_FATAL_FAILURE(SetUpTransport());
    ASSERT_TRUE(DetectAndWait(1));
    transport.Wire();
    line->CloseMaster();
    // The next exchange finds the port gone.
    ASSERT_EQ(net.GetTagsMessage(), nsr_Started);
    ASSERT_TRUE(RunUntil([&] { return transport.ModemError(); }, 20000));
    ASSERT_TRUE(RunUntil([&] { return !net.ActivityInProgress(); }, 20000));
    EXPECT_EQ(window.events,
              (QStringList{"dialogs end", "events off", "events on", "enabled", "modem error", "trend windows closed"}));
    EXPECT_EQ(window.asked, QStringList{QString::fromLatin1(TNodeTransport::kPortDisappearedText)});
    EXPECT_FALSE(engine.Connected());
    EXPECT_EQ(net.GetSystemStatus(), sys_stat_IDLE);

    // Connect while the port is still gone leaves the window as the loss left it.
    engine.SetPort(kNoSuchPort);
    transport.Connect();
    EXPECT_FALSE(engine.Connected());
    EXPECT_TRUE(transport.ModemError());
    EXPECT_FALSE(window.events.contains(QStringLiteral("modem error end")));
}

// Lost, back, lost again while the node is idle with its port closed: only
// the port list's word tells of the second loss, and it is said like the
// first (every activity ends, the message, a row of the node's log, the
// status bar). The status bar says what is now, after Disconnect too, until
// the port comes back.
TEST_F(NodeTransport, ALossAfterThePortCameBackIsSaidLikeTheFirst)
{
    hart->AddDevice(sim::DeviceKind::P350, 0);
    ASSERT_NO_FATAL_FAILURE(SetUpTransport());
    ASSERT_TRUE(DetectAndWait(0));
    transport.Wire();
    const QString port = engine.Port();
    const QString removed = QStringLiteral("Port removed: ") + port;
    const QString arrived = QStringLiteral("Port arrived: ") + port;
    const QString disappeared = QString::fromLatin1(TNodeTransport::kPortDisappearedText);

    // The first: the open port fails under the transport; the port list's word follows.
    line->CloseMaster();
    ASSERT_EQ(net.GetTagsMessage(), nsr_Started);
    ASSERT_TRUE(RunUntil([&] { return transport.ModemError() && !net.ActivityInProgress(); }, 20000));
    transport.PortGone();
    EXPECT_EQ(window.asked, QStringList {disappeared}) << "said once";
    EXPECT_EQ(window.status[0], removed);
    EXPECT_EQ(LogRows(QStringLiteral("ERR")).filter(QStringLiteral("ComEngineError")).size(), 1);
    const QString lineStateAfterLoss = window.status[1];

    for (int loss = 2; loss <= 3; ++loss) {
        SCOPED_TRACE(loss);
        // Back: the main form leaves the modem-error state and says so; the port stays closed.
        transport.LeaveModemError();
        transport.PortBack();
        EXPECT_EQ(window.status[0], arrived);
        EXPECT_FALSE(transport.ModemError());
        EXPECT_FALSE(engine.Connected());
        window.events.clear();
        window.log.clear();
        // Lost again: the port list's word only.
        transport.PortGone();
        EXPECT_TRUE(transport.ModemError());
        EXPECT_EQ(window.events, (QStringList {"dialogs end", "events off", "events on", "enabled", "modem error",
                                               "trend windows closed"}));
        EXPECT_EQ(window.asked.size(), loss);
        EXPECT_EQ(window.asked.last(), disappeared);
        EXPECT_EQ(window.log, QStringList {QStringLiteral("The communication port %1 disappeared or no longer exists!").arg(port)});
        EXPECT_EQ(window.status[0], removed);
        EXPECT_EQ(window.status[1], lineStateAfterLoss);
        // Disconnect closes nothing: the bar still says the port is gone.
        EXPECT_TRUE(transport.Disconnect());
        EXPECT_EQ(window.status[0], removed);
        // The port list's word again changes nothing more.
        transport.PortGone();
        EXPECT_EQ(window.asked.size(), loss);
    }
}

TEST_F(NodeTransport, TheModemErrorStateClosesThePortAndLeavesOnlyOnce)
{
    ASSERT_NO_FATAL_FAILURE(SetUpTransport());
    transport.EnterModemError();
    EXPECT_TRUE(transport.ModemError());
    EXPECT_FALSE(engine.Connected());
    transport.LeaveModemError();
    transport.LeaveModemError();
    EXPECT_FALSE(transport.ModemError());
    EXPECT_EQ(window.events, (QStringList{"modem error", "modem error end"}));
}

// After the node-settings dialog: the transport takes the chosen port and
// times and opens again when it was open; a port that stays closed is said.
TEST_F(NodeTransport, NewSettingsReachTheTransportWhichOpensAgain)
{
    ASSERT_NO_FATAL_FAILURE(SetUpTransport());
    const QString port = engine.Port();
    TNodeNetworkSettingsHolder settings;
    settings.SetCycleTime(700);
    settings.SetGapTime(40);
    struct Case {
        QString port;
        bool opens;
        QStringList asked;
    };
    const Case cases[] = {
        {port, true, {}},
        {kNoSuchPort, false, {QStringLiteral("Error! Unable to open com port!")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.port.toStdString());
        window.asked.clear();
        engine.Close();
        transport.ApplySettings(settings, c.port);
        transport.Reopen(true, true);
        EXPECT_EQ(engine.Port(), c.port);
        EXPECT_EQ(engine.WaitTimeout(), 700);
        EXPECT_EQ(engine.GapTime(), 40);
        EXPECT_EQ(engine.Connected(), c.opens);
        EXPECT_EQ(window.asked, c.asked);
        EXPECT_EQ(window.events.last(), QString::fromLatin1(c.opens ? "connected" : "disconnected"));
    }
    // A cancelled dialog leaves a port that was closed closed.
    window.events.clear();
    transport.Reopen(false, true);
    EXPECT_TRUE(window.events.isEmpty());
}

} // namespace
