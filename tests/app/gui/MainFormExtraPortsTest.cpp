// The main form on ports named in TARVO2_EXTRA_PORTS, as the demo and a field
// engineer's simulator give them: a link to the simulator's pseudo-terminal.
// Unplugging is stopping the simulator (which removes its link), plugging in
// again is starting it on the same link. A port may declare the modem it
// stands for ("PATH=tqm719"), or the classic Bluetooth port of one
// ("PATH=tqm719-bt"); then the modem's buttons and dialogs work through the
// main form as on the maker's USB and Bluetooth modems.
#include "app/AddNetworkForm.h"
#include "app/NodeDeviceWindowsGlue.h"
#include "app/NodeListForm.h"
#include "app/NodeokListForm.h"
#include "app/TQM719AdditionalModemSettingsForm.h"
#include "app/TQM719SelectedBTPortForm.h"
#include "app/Tarvo2_MainForm.h"
#include "comm/LogForm.h"
#include "comm/TQM719ComPort.h"
#include "comm/TQM719PortListModem.h"
#include "core/MessageService.h"
#include "devices/HARTZorModelPrgWindowForm.h"
#include "devices/ZorDeviceWindows.h"
#include "hart/DevGeneric.h"
#include "sim/HartMultidrop.h"
#include "sim/SimLine.h"
#include "sim/TQM719Modem.h"
#include "windows/GenDevStatusANDErrorGraphForm.h"
#include "windows/GenTrendWindow.h"

#include "GuiWait.h"
#include "NodeOnSimLine.h"
#include "../../comm/FakeCommPortListPlatform.h"

#include <QComboBox>
#include <QDockWidget>
#include <QFile>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include <algorithm>
#include <deque>

namespace {

constexpr int kExtraPortsDeadlineMs = 30000;

class MainFormExtraPorts : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        link = dir.filePath(QStringLiteral("tarvo2-demo-line"));
        hart->AddDevice(sim::DeviceKind::P350, 0);
        hart->AddDevice(sim::DeviceKind::KR610, 1);
    }
    void TearDown() override
    {
        if (dialog)
            dialog->CancelClick();
        form.reset();
        if (line)
            line->Stop();
        qunsetenv(kExtraPortsVariable);
    }

    // The simulator starts on the link, as tarvo2-sim --link does.
    void Plug(std::shared_ptr<sim::LinePeer> peer)
    {
        line = std::make_unique<sim::SimLine>(std::move(peer));
        std::string error;
        ASSERT_TRUE(line->Start(&error)) << error;
        QFile::remove(link);
        ASSERT_TRUE(QFile::link(QString::fromStdString(line->SlavePath()), link));
    }
    // The simulator ends and takes its link with it.
    void Unplug()
    {
        line->Stop();
        QFile::remove(link);
    }

    // The main form with the system's port list, udev and extra-port watch
    // (Bluetooth stays scripted: the test machine's is none of our business).
    // beforeScan tunes the form before its first port scan.
    void MakeForm(const QString& extraPorts, const std::function<void(TTarvo2_MainForm&)>& beforeScan = {})
    {
        qputenv(kExtraPortsVariable, extraPorts.toLocal8Bit());
        TCommPortListBackends backends = fake.Make();
        TCommPortListBackends system = DefaultCommPortListBackends();
        backends.SerialPorts = system.SerialPorts;
        backends.OpenTester = system.OpenTester;
        backends.UsbSerial = std::move(system.UsbSerial);
        backends.MonitorFactory = system.MonitorFactory;
        form = std::make_unique<TTarvo2_MainForm>(QStringList {}, nullptr, nullptr, std::move(backends));
        form->SetDevWindowFactory(&windows);
        service.Answerer = [this](const TMessageRequest& r) {
            messages << r.Text;
            return (r.Buttons & mb_Yes) ? mb_Yes : mb_Ok;
        };
        // The add-network dialog shows and its armed user answers it; the modem forms are scripted.
        service.FormRunner = [this](QObject* f) {
            return qobject_cast<TAddNetworkForm*>(f) ? ExecDialogAsShown(f) : modemForm(qobject_cast<QDialog*>(f));
        };
        if (beforeScan)
            beforeScan(*form);
        ASSERT_TRUE(form->CommunicationPortsList()->CreateComportListAndRefreshUSBModemToList());
        UseTwoAddressDefaults(*form->DefaultNetworkSettings());
        form->CreateAddNetworkFormOnce();
        form->CreateModemMoreSettingsOnce();
        form->ModemMoreSettings()->OnOwnPortCreated = [](TTQM719ComPort* port) {
            port->SetCommandTimeoutTime(1000);
            port->SetCommandMaxRetryCount(3);
            port->SetCommandGapTime(50);
        };
        dialog = form->AddNetworkDialog();
        form->show();
    }

    // "Add Network" on the link, its OK pressed once the dialog's port scan is done.
    bool AddNetwork()
    {
        auto press = std::make_shared<std::function<void(int)>>();
        QPointer<TAddNetworkForm> d = dialog;
        const QString port = link;
        *press = [d, port, press](int triesLeft) {
            if (!d || !d->isVisible())
                return;
            if (d->SelfRefreshProgress() && triesLeft > 0) {
                QTimer::singleShot(10, d, [press, triesLeft] { (*press)(triesLeft - 1); });
                return;
            }
            d->SetSelectedComPort(port);
            d->OkClick();
            if (d->isVisible())
                d->CancelClick();
        };
        dialog->OnAfterShowForm = [press](TObject*) { (*press)(1000); };
        const bool added = form->AddNetwork();
        dialog->OnAfterShowForm = nullptr;
        return added;
    }
    TNodeListForm* Node() const { return form->GetNodeItem(0) ? form->GetNodeItem(0)->NodeForm() : nullptr; }
    // The simulator with both devices on the link, a network on it and both detected.
    void StartNetworkOnTheLine(TNodeListForm*& node)
    {
        ASSERT_NO_FATAL_FAILURE(Plug(hart));
        ASSERT_NO_FATAL_FAILURE(MakeForm(link));
        ASSERT_TRUE(AddNetwork());
        node = Node();
        ASSERT_NE(node, nullptr);
        ASSERT_TRUE(DetectBoth(node));
    }
    // The first row's programming window, opened once it has read the device;
    // whileOpen runs in it, then it closes.
    void InFirstRowsProgWindow(TNodeListForm* node, const std::function<void(THARTZorModelPrgWForm&)>& whileOpen)
    {
        modemForm = [&](QDialog* d) {
            auto* w = qobject_cast<THARTZorModelPrgWForm*>(d);
            if (!w)
                return int(QDialog::Rejected);
            w->show();
            EXPECT_TRUE(WaitFor([&] { return w->NetworkHooked() && Idle(node) && !w->AblakTiltva(); }, kExtraPortsDeadlineMs));
            whileOpen(*w);
            w->done(0);
            return w->result();
        };
        node->DeviceListView()->setCurrentItem(node->DeviceListView()->topLevelItem(0));
        ASSERT_TRUE(node->Action_DeviceSettings->isEnabled());
        node->Action_DeviceSettings->trigger();
        modemForm = [](QDialog*) { return int(QDialog::Rejected); };
    }
    void StartNetworkWithBothTrendsOpen(TNodeListForm*& node)
    {
        ASSERT_NO_FATAL_FAILURE(StartNetworkOnTheLine(node));
        for (int row = 0; row < 2; ++row) {
            node->DeviceListView()->setCurrentItem(node->DeviceListView()->topLevelItem(row));
            node->Action_TrendWindowOn->trigger();
            ASSERT_NE(node->HartNetwork()->GetDevice_(row)->DeviceTrendWin(), nullptr);
        }
    }
    bool Idle(TNodeListForm* node) const { return !node->HartNetwork()->ActivityInProgress() && node->isEnabled(); }
    // On failure it says where the detection stood, to tell a slow line from one that stalled.
    ::testing::AssertionResult DetectBoth(TNodeListForm* node)
    {
        node->NodeDetectStart();
        if (WaitFor([&] { return node->RowCount() == 2 && Idle(node); }, kExtraPortsDeadlineMs))
            return ::testing::AssertionSuccess();
        TBaseHARTNetwork* net = node->HartNetwork();
        return ::testing::AssertionFailure()
            << "rows " << node->RowCount() << ", window enabled " << node->isEnabled() << ", activity "
            << net->ActivityInProgress() << ", detecting " << net->DetectingIsProgress() << ", system status "
            << int(net->GetSystemStatus()) << ", asked: " << Log();
    }
    std::string Log() const { return messages.join(QLatin1Char('|')).toStdString(); }

    QTemporaryDir dir;
    QString link;
    std::shared_ptr<sim::HartMultidrop> hart = std::make_shared<sim::HartMultidrop>();
    std::unique_ptr<sim::SimLine> line;
    TFakeBackends fake;
    TZorDeviceWindows windows; // outlives the form's networks
    TScriptedMessageService service;
    TMessageServiceScope serviceScope {service};
    std::unique_ptr<TTarvo2_MainForm> form;
    QPointer<TAddNetworkForm> dialog;
    QStringList messages;
    std::function<int(QDialog*)> modemForm = [](QDialog*) { return int(QDialog::Rejected); };
};

// Unplugged while polling with the status and trend windows open: nothing
// goes on claiming an answer or a running poll, and no window can read; the
// node window is released when the port comes back, and detects again.
TEST_F(MainFormExtraPorts, APortLostWhilePollingIsShownAndReleasedWhenItComesBack)
{
    TNodeListForm* node = nullptr;
    ASSERT_NO_FATAL_FAILURE(StartNetworkOnTheLine(node));

    node->DeviceListView()->setCurrentItem(node->DeviceListView()->topLevelItem(0));
    node->Action_ShowDeviceStatusWindow->trigger();
    auto* status = dynamic_cast<TGenDeviceStatusANDErrorForm*>(node->HartNetwork()->GetDevice_(0)->DeviceStatusWin());
    ASSERT_NE(status, nullptr);
    ASSERT_TRUE(WaitFor([&] { return Idle(node) && status->RefreshEnabled(); }, kExtraPortsDeadlineMs));
    node->Action_TrendWindowOn->trigger();
    ASSERT_TRUE(node->Action_TrendWindowClose->isEnabled());
    IDevTrendWindow* trend = node->HartNetwork()->GetDevice_(0)->DeviceTrendWin();
    ASSERT_NE(trend, nullptr);
    const QString trendQuestion = TNodeDeviceWindowsGlue::TrendCloseQuestionText(trend->MyConnectedIDInStr());
    node->SetRowChecked(0, true);
    node->SetRowChecked(1, true);
    node->Action_PollingStartStop->trigger();
    ASSERT_TRUE(WaitFor([&] { return node->StatusPanelText(3).startsWith(QStringLiteral("Polling Max Timer Active!"))
                                     && !node->StatusPanelText(2).isEmpty() && !trend->IsTrendEmpty(); },
                        kExtraPortsDeadlineMs));

    messages.clear();
    Unplug();
    ASSERT_TRUE(WaitFor([&] { return node->IsFormDisabledAtModemError() && Idle(node); }, kExtraPortsDeadlineMs));
    // The port's removal reaches the main form too, and changes nothing more.
    Spin(1500);
    EXPECT_TRUE(node->IsFormDisabledAtModemError());
    // The trend's samples go only with the user's Yes, asked once the loss is said.
    EXPECT_EQ(messages, (QStringList{QString::fromLatin1(TNodeListForm::kPortDisappearedText), trendQuestion}));
    for (int row = 0; row < 2; ++row)
        EXPECT_EQ(node->CellText(row, dlc_Status), QString::fromLatin1(kDeviceRowPortLostText)) << row;
    EXPECT_TRUE(node->StatusPanelText(2).isEmpty());
    EXPECT_TRUE(node->StatusPanelText(3).isEmpty());
    // The port list's word that the port went is the last: the bar says so.
    EXPECT_EQ(node->StatusPanelText(0), QStringLiteral("Port removed: ") + link);
    EXPECT_FALSE(status->RefreshEnabled());
    EXPECT_FALSE(node->Action_TrendWindowOn->isEnabled());
    EXPECT_FALSE(node->Action_TrendWindowOn->isChecked()) << "the trend window went";
    EXPECT_FALSE(node->Action_TrendWindowClose->isEnabled());
    EXPECT_FALSE(node->Action_PollingStartStop->isEnabled());
    EXPECT_FALSE(node->Action_PollingStartStop->isChecked());
    EXPECT_TRUE(node->ActionsView().ToolBarConnectAction()->isVisible());

    // The simulator starts again on the same link: the node window is released.
    ASSERT_NO_FATAL_FAILURE(Plug(hart));
    ASSERT_TRUE(WaitFor([&] { return !node->IsFormDisabledAtModemError(); }, kExtraPortsDeadlineMs));
    // The status bar no longer says the port closed: it is back.
    EXPECT_EQ(node->StatusPanelText(0), QStringLiteral("Port arrived: ") + link);
    EXPECT_FALSE(node->ActionsView().ToolBarConnectAction()->isVisible());
    EXPECT_TRUE(node->DeviceListView()->isEnabled());
    EXPECT_TRUE(node->Action_DeviceDetecting->isEnabled());
    EXPECT_TRUE(status->RefreshEnabled());
    for (int row = 0; row < 2; ++row)
        EXPECT_EQ(node->CellText(row, dlc_Status), QString::fromLatin1(kDeviceRowNotConfirmedText)) << row;
    // The port list's refresh on the port's return leaves it to the network:
    // an open test there would hold its lock while the network opens it.
    TCommunicationPortList* ports = form->CommunicationPortsList();
    ASSERT_TRUE(WaitFor([&] { return ports->ComportListItems()->FoundItemByComportNev(link) && !ports->IsRefreshUpdateProgress(); },
                        kExtraPortsDeadlineMs));
    EXPECT_TRUE(ports->ComportListItems()->FoundItemByComportNev(link)->Used());
    EXPECT_FALSE(ports->ComportListItems()->FoundItemByComportNev(link)->OutUsed());
    ASSERT_TRUE(DetectBoth(node));
    for (int row = 0; row < 2; ++row)
        EXPECT_EQ(node->RowState(row), drs_Valid) << row;
    EXPECT_EQ(messages, (QStringList{QString::fromLatin1(TNodeListForm::kPortDisappearedText), trendQuestion})) << Log();
}

// Lost while idle with the port open, back, and lost again twice while idle
// with the port closed: each loss is said alike (the message, an error row in
// the node's log, the status bar); the bar says what is now, after Disconnect
// too, and says the port's return.
TEST_F(MainFormExtraPorts, ALossAfterThePortCameBackIsSaidLikeTheFirst)
{
    TNodeListForm* node = nullptr;
    ASSERT_NO_FATAL_FAILURE(StartNetworkOnTheLine(node));
    node->SetLogWindowOnOffState(true);
    const QString removed = QStringLiteral("Port removed: ") + link;
    const QString arrived = QStringLiteral("Port arrived: ") + link;
    const auto errorRows = [&] {
        QStringList rows;
        for (const TLogRow& r : node->LogForm()->Log()->ComRows())
            if (r.Class == LogClass_ERR)
                rows << r.Message;
        return rows;
    };
    messages.clear();
    for (int loss = 1; loss <= 3; ++loss) {
        SCOPED_TRACE(loss);
        const int rowsBefore = int(errorRows().size());
        Unplug();
        ASSERT_TRUE(WaitFor([&] { return node->IsFormDisabledAtModemError() && node->StatusPanelText(0) == removed; },
                            kExtraPortsDeadlineMs))
            << node->StatusPanelText(0).toStdString();
        EXPECT_EQ(messages.size(), loss) << Log();
        EXPECT_EQ(messages.last(), QString::fromLatin1(TNodeListForm::kPortDisappearedText));
        EXPECT_EQ(errorRows().size(), rowsBefore + 1) << errorRows().join(QLatin1Char('|')).toStdString();
        for (int row = 0; row < 2; ++row)
            EXPECT_EQ(node->CellText(row, dlc_Status), QString::fromLatin1(kDeviceRowPortLostText)) << row;
        if (loss == 3) {
            node->DisconnectFromCommunicationPort();
            EXPECT_EQ(node->StatusPanelText(0), removed) << "Disconnect leaves what is now";
        }
        ASSERT_NO_FATAL_FAILURE(Plug(hart));
        ASSERT_TRUE(WaitFor([&] { return !node->IsFormDisabledAtModemError() && node->StatusPanelText(0) == arrived; },
                            kExtraPortsDeadlineMs))
            << node->StatusPanelText(0).toStdString();
    }
    EXPECT_EQ(messages.size(), 3) << Log();
}

// The port comes back, goes and comes back again while the user still has the
// loss message open: the node window follows the port at once, not the
// message, and the second loss is said too. Lost with the port open (the
// transport says it) and closed (only the port watch can).
TEST_F(MainFormExtraPorts, WhileTheLossMessageIsOpenTheNodeWindowFollowsThePort)
{
    TNodeListForm* node = nullptr;
    ASSERT_NO_FATAL_FAILURE(StartNetworkOnTheLine(node));
    const QString removed = QStringLiteral("Port removed: ") + link;
    const QString arrived = QStringLiteral("Port arrived: ") + link;
    const QString disappeared = QString::fromLatin1(TNodeListForm::kPortDisappearedText);
    const auto shows = [&](bool gone) {
        return node->IsFormDisabledAtModemError() == gone && node->DeviceListView()->isEnabled() == !gone
            && node->StatusPanelText(0) == (gone ? removed : arrived)
            && node->CellText(0, dlc_Status) == QString::fromLatin1(gone ? kDeviceRowPortLostText : kDeviceRowNotConfirmedText);
    };
    const auto shown = [&] {
        return QStringLiteral("disabled %1, bar '%2', row '%3'")
            .arg(int(node->IsFormDisabledAtModemError()))
            .arg(node->StatusPanelText(0), node->CellText(0, dlc_Status))
            .toStdString();
    };

    for (const bool portOpen : {true, false}) {
        SCOPED_TRACE(portOpen ? "lost open" : "lost closed");
        if (!portOpen)
            node->DisconnectFromCommunicationPort();
        ASSERT_EQ(node->HartNetwork()->ComEngine()->Connected(), portOpen);
        // The user answers the first message only once the port came back,
        // went again and came back again.
        int open = 0;
        QStringList seenWhileOpen;
        service.Answerer = [&](const TMessageRequest& r) {
            messages << r.Text;
            if (r.Text != disappeared || open > 0)
                return mb_Ok;
            ++open;
            // The port watch saw it go (an open port's transport may say so first).
            seenWhileOpen << (WaitFor([&] { return shows(true); }, kExtraPortsDeadlineMs) ? QString() : QString::fromStdString(shown()));
            for (const bool gone : {false, true, false}) {
                if (gone)
                    Unplug();
                else
                    Plug(hart);
                // The second loss is said in a message of its own.
                const bool followed = WaitFor([&] { return shows(gone) && (!gone || messages.size() == 2); }, kExtraPortsDeadlineMs);
                seenWhileOpen << (followed ? QString() : QString::fromStdString(shown()));
            }
            --open;
            return mb_Ok;
        };
        messages.clear();
        Unplug();
        ASSERT_TRUE(WaitFor([&] { return messages.size() == 2 && open == 0; }, 5 * kExtraPortsDeadlineMs))
            << Log() << "; while open: " << seenWhileOpen.join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(seenWhileOpen, (QStringList {QString(), QString(), QString(), QString()})) << "while the message was open";
        EXPECT_EQ(messages, (QStringList {disappeared, disappeared})) << "each loss said";
        // OK changes nothing: the port is back.
        Spin(1500);
        EXPECT_TRUE(shows(false)) << shown();
        EXPECT_EQ(messages.size(), 2) << Log();
        ASSERT_TRUE(DetectBoth(node));
    }
}

// The port goes while the P350's programming window is open: its row says so
// like the others when the window closes, and once the port is back a window
// closed without asking the device anything since says that the row is not
// confirmed, not the answer from before the loss.
TEST_F(MainFormExtraPorts, AProgrammingWindowOpenWhenThePortGoesLeavesNoRowClaimingAnAnswer)
{
    TNodeListForm* node = nullptr;
    ASSERT_NO_FATAL_FAILURE(StartNetworkOnTheLine(node));
    const QString lost = QString::fromLatin1(kDeviceRowPortLostText);
    const QString unconfirmed = QString::fromLatin1(kDeviceRowNotConfirmedText);
    const auto statuses = [&] { return QStringList {node->CellText(0, dlc_Status), node->CellText(1, dlc_Status)}; };
    for (const bool backBeforeClosing : {false, true}) {
        SCOPED_TRACE(backBeforeClosing ? "closed after the port came back" : "closed while the port is gone");
        QStringList whileOpen;
        ASSERT_NO_FATAL_FAILURE(InFirstRowsProgWindow(node, [&](THARTZorModelPrgWForm&) {
            EXPECT_EQ(node->CellText(0, dlc_Status), QStringLiteral("OK!")) << "the window read the device";
            Unplug();
            // Seen gone by the port watch too, so that it sees the port come back.
            EXPECT_TRUE(WaitFor([&] { return node->IsFormDisabledAtModemError()
                                             && node->StatusPanelText(0) == QStringLiteral("Port removed: ") + link; },
                                kExtraPortsDeadlineMs));
            whileOpen = statuses();
            if (backBeforeClosing) {
                Plug(hart);
                EXPECT_TRUE(WaitFor([&] { return !node->IsFormDisabledAtModemError(); }, kExtraPortsDeadlineMs));
            }
        }));
        EXPECT_EQ(whileOpen, (QStringList {lost, lost}));
        if (backBeforeClosing) {
            EXPECT_EQ(statuses(), (QStringList {unconfirmed, unconfirmed}));
        } else {
            EXPECT_EQ(statuses(), (QStringList {lost, lost})) << "the closed window's row too";
            ASSERT_NO_FATAL_FAILURE(Plug(hart));
            ASSERT_TRUE(WaitFor([&] { return !node->IsFormDisabledAtModemError(); }, kExtraPortsDeadlineMs));
            EXPECT_EQ(statuses(), (QStringList {unconfirmed, unconfirmed}));
        }
        // A detection confirms the rows again.
        ASSERT_TRUE(DetectBoth(node));
        EXPECT_EQ(statuses(), (QStringList {QStringLiteral("OK!"), QStringLiteral("OK!")}));
    }
}

// A value typed in the programming window and sent after the port went is
// not sent, and the window says why; the value stays typed, to be sent once
// the port is back.
TEST_F(MainFormExtraPorts, ASendAfterThePortWentSaysItWasNotSentAndKeepsTheValueTyped)
{
    TNodeListForm* node = nullptr;
    ASSERT_NO_FATAL_FAILURE(StartNetworkOnTheLine(node));
    const QString notSent = QStringLiteral("The settings were not sent: the network is busy or not connected!");
    QStringList asked;
    bool sendStillOn = false;
    QString tagShown;
    ASSERT_NO_FATAL_FAILURE(InFirstRowsProgWindow(node, [&](THARTZorModelPrgWForm& window) {
        THARTZorModelPrgWForm* w = &window;
        w->TagEdit->selectAll();
        QTest::keyClicks(w->TagEdit, QStringLiteral("TANK7"));
        EXPECT_TRUE(w->MentesGomb->isEnabled());
        Unplug();
        EXPECT_TRUE(WaitFor([&] { return node->IsFormDisabledAtModemError() && Idle(node); }, kExtraPortsDeadlineMs));
        service.Answerer = [&](const TMessageRequest& r) {
            asked << r.Text;
            return (r.Buttons & mb_Yes) ? mb_Yes : mb_Ok;
        };
        w->MentesGomb->click();
        Spin(1500);
        sendStillOn = w->MentesGomb->isEnabled();
        tagShown = w->TagEdit->text();
        service.Answerer = [](const TMessageRequest& r) { return (r.Buttons & mb_Yes) ? mb_Yes : mb_Ok; };
    }));
    ASSERT_FALSE(asked.isEmpty());
    EXPECT_EQ(asked.back(), notSent) << asked.join('|').toStdString();
    EXPECT_EQ(tagShown, QStringLiteral("TANK7"));
    EXPECT_TRUE(sendStillOn) << "the value typed is still to be sent";
}

// Both devices' trend windows hold samples when the port goes: after the
// message that it went, each is asked about as closing it would ask ("Yes"
// frees it, "No" hides it with its samples, "Cancel" leaves it and those after
// it open, "No to All" hides them all). A hidden one comes back once the port
// is back, and a detection, which would free it with its device, asks first.
struct TLostTrendCase {
    const char* name;
    std::vector<TMsgButton> answers;
    // Per row: freed, hidden (with its samples), or shown.
    std::vector<const char*> after;
};

class MainFormLostTrend : public MainFormExtraPorts, public ::testing::WithParamInterface<TLostTrendCase> {};

TEST_P(MainFormLostTrend, ATrendHoldingSamplesGoesWithThePortOnlyAsItsUserAnswers)
{
    const TLostTrendCase& c = GetParam();
    TNodeListForm* node = nullptr;
    ASSERT_NO_FATAL_FAILURE(StartNetworkWithBothTrendsOpen(node));
    TBaseHARTNetwork* net = node->HartNetwork();
    auto trend = [&](int row) { return dynamic_cast<TGenTrendWindow*>(net->GetDevice_(row)->DeviceTrendWin()); };
    QPointer<TGenTrendWindow> windows[2] = {trend(0), trend(1)};
    const QString questions[2] = {TNodeDeviceWindowsGlue::TrendCloseQuestionText(windows[0]->MyConnectedIDInStr()),
                                  TNodeDeviceWindowsGlue::TrendCloseQuestionText(windows[1]->MyConnectedIDInStr())};
    ASSERT_TRUE(node->Action_PollingStartStop->isEnabled());
    node->Action_PollingStartStop->trigger();
    ASSERT_TRUE(WaitFor([&] { return !windows[0]->IsTrendEmpty() && !windows[1]->IsTrendEmpty(); }, kExtraPortsDeadlineMs));

    std::deque<TMsgButton> answers(c.answers.begin(), c.answers.end());
    std::vector<TMessageRequest> asked;
    service.Answerer = [&](const TMessageRequest& r) {
        asked.push_back(r);
        if (r.Text == QString::fromLatin1(TNodeListForm::kPortDisappearedText) || answers.empty())
            return mb_Ok;
        const TMsgButton b = answers.front();
        answers.pop_front();
        return b;
    };
    Unplug();
    ASSERT_TRUE(WaitFor([&] { return node->IsFormDisabledAtModemError() && Idle(node) && answers.empty(); }, kExtraPortsDeadlineMs));
    Spin(1500);
    ASSERT_EQ(asked.size(), 1 + c.answers.size());
    EXPECT_EQ(asked[0].Text, QString::fromLatin1(TNodeListForm::kPortDisappearedText)) << "first the loss";
    for (size_t i = 1; i < asked.size(); ++i) {
        EXPECT_EQ(asked[i].Text, questions[i - 1]);
        EXPECT_EQ(asked[i].Buttons, mb_Yes | mb_No | mb_Cancel | mb_NoToAll | mb_YesToAll);
        EXPECT_EQ(asked[i].DefaultButton, mb_Cancel);
    }
    for (int row = 0; row < 2; ++row) {
        SCOPED_TRACE(row);
        const QString after = QString::fromLatin1(c.after[size_t(row)]);
        if (after == QStringLiteral("freed")) {
            EXPECT_EQ(trend(row), nullptr);
            continue;
        }
        ASSERT_EQ(trend(row), windows[row].data());
        EXPECT_FALSE(windows[row]->IsTrendEmpty());
        EXPECT_EQ(windows[row]->isVisible(), after == QStringLiteral("shown"));
    }

    // Back: a trend kept comes back with its samples; a detection asks before it frees them.
    asked.clear();
    ASSERT_NO_FATAL_FAILURE(Plug(hart));
    ASSERT_TRUE(WaitFor([&] { return !node->IsFormDisabledAtModemError(); }, kExtraPortsDeadlineMs));
    QStringList kept;
    for (int row = 0; row < 2; ++row) {
        if (!trend(row))
            continue;
        kept << windows[row]->MyConnectedIDInStr();
        const int samples = windows[row]->Samples().SampleCount();
        node->DeviceListView()->setCurrentItem(node->DeviceListView()->topLevelItem(row));
        ASSERT_TRUE(node->Action_TrendWindowOn->isEnabled());
        node->Action_TrendWindowOn->trigger();
        EXPECT_TRUE(windows[row]->isVisible());
        EXPECT_EQ(windows[row]->Samples().SampleCount(), samples);
    }
    if (kept.isEmpty())
        return;
    const QString detectQuestion = QStringLiteral("Detecting the devices again closes their windows. These trend windows "
                                                  "hold samples; any unsaved data will be lost!\r\n%1\r\nDetect anyway?")
                                       .arg(kept.join(QStringLiteral("\r\n")));
    service.Answerer = [&](const TMessageRequest& r) {
        asked.push_back(r);
        return mb_No;
    };
    node->NodeDetectStart();
    Spin(500);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].Text, detectQuestion);
    EXPECT_EQ(asked[0].Buttons, mb_Yes | mb_No);
    EXPECT_EQ(asked[0].DefaultButton, mb_No);
    EXPECT_FALSE(net->DetectingIsProgress()) << "No: nothing is detected";
    EXPECT_EQ(node->RowCount(), 2);
    for (int row = 0; row < 2; ++row) {
        if (QString::fromLatin1(c.after[size_t(row)]) != QStringLiteral("freed")) {
            EXPECT_EQ(trend(row), windows[row].data()) << row;
        }
    }
    service.Answerer = [&](const TMessageRequest& r) {
        asked.push_back(r);
        return mb_Yes;
    };
    ASSERT_TRUE(DetectBoth(node));
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[1].Text, detectQuestion);
    EXPECT_TRUE(windows[0].isNull() && windows[1].isNull()) << "freed with their devices";
}

INSTANTIATE_TEST_SUITE_P(Answers, MainFormLostTrend,
                         ::testing::Values(TLostTrendCase {"YesThenNo", {mb_Yes, mb_No}, {"freed", "hidden"}},
                                           TLostTrendCase {"Cancel", {mb_Cancel}, {"shown", "shown"}},
                                           TLostTrendCase {"NoToAll", {mb_NoToAll}, {"hidden", "hidden"}},
                                           TLostTrendCase {"YesToAll", {mb_YesToAll}, {"freed", "freed"}}),
                         [](const ::testing::TestParamInfo<TLostTrendCase>& info) { return std::string(info.param.name); });

// Deleting the network or closing the program frees the devices with their
// trend windows: while one holds samples the user is asked first, and Cancel
// leaves the network, its windows and their samples as they were.
struct TTrendGoingCase {
    const char* name;
    std::function<void(TTarvo2_MainForm&, int nodeID)> act;
    const char* question; // %1: the windows, one a line
    bool deletes;         // Yes deletes the network (closing is only cancelled here)
};

void PrintTo(const TTrendGoingCase& c, std::ostream* os)
{
    *os << c.name;
}

class MainFormTrendGoing : public MainFormExtraPorts, public ::testing::WithParamInterface<TTrendGoingCase> {};

TEST_P(MainFormTrendGoing, ATrendHoldingSamplesGoesWithItsNetworkOnlyAfterAYes)
{
    const TTrendGoingCase& c = GetParam();
    TNodeListForm* node = nullptr;
    ASSERT_NO_FATAL_FAILURE(StartNetworkWithBothTrendsOpen(node));
    TBaseHARTNetwork* net = node->HartNetwork();
    QPointer<TGenTrendWindow> windows[2] = {dynamic_cast<TGenTrendWindow*>(net->GetDevice_(0)->DeviceTrendWin()),
                                            dynamic_cast<TGenTrendWindow*>(net->GetDevice_(1)->DeviceTrendWin())};
    ASSERT_TRUE(node->Action_PollingStartStop->isEnabled());
    node->Action_PollingStartStop->trigger();
    ASSERT_TRUE(WaitFor([&] { return !windows[0]->IsTrendEmpty() && !windows[1]->IsTrendEmpty(); }, kExtraPortsDeadlineMs));
    node->Action_PollingStartStop->trigger();
    ASSERT_TRUE(WaitFor([&] { return Idle(node); }, kExtraPortsDeadlineMs));
    const int samples[2] = {windows[0]->Samples().SampleCount(), windows[1]->Samples().SampleCount()};
    const QString question = QString::fromLatin1(c.question)
                                 .arg(windows[0]->MyConnectedIDInStr() + QStringLiteral("\r\n") + windows[1]->MyConnectedIDInStr());
    const int nodeID = form->GetNodeItem(0)->NodeID();
    QPointer<TNodeListForm> guarded(node);

    for (const TMsgButton answer : {mb_Cancel, mb_Yes}) {
        SCOPED_TRACE(answer == mb_Cancel ? "Cancel" : "Yes");
        if (answer == mb_Yes && !c.deletes)
            break;
        std::vector<TMessageRequest> asked;
        service.Answerer = [&](const TMessageRequest& r) {
            asked.push_back(r);
            return r.Text == question ? answer : mb_Yes;
        };
        form->NodeokListForm()->TreeView()->setCurrentItem(form->NodeokListForm()->NodeItem(nodeID));
        c.act(*form, nodeID);
        Spin(300);
        const auto it = std::find_if(asked.begin(), asked.end(), [&](const TMessageRequest& r) { return r.Text == question; });
        ASSERT_NE(it, asked.end()) << "asked: " << asked.size() << (asked.empty() ? "" : " " + asked.back().Text.toStdString());
        EXPECT_EQ(it->Buttons, mb_Yes | mb_Cancel);
        EXPECT_EQ(it->DefaultButton, mb_Cancel);
        if (answer == mb_Cancel) {
            ASSERT_FALSE(guarded.isNull()) << "Cancel keeps the network";
            EXPECT_NE(form->GetNodeItem(0), nullptr);
            EXPECT_TRUE(form->isVisible());
            for (int row = 0; row < 2; ++row) {
                ASSERT_FALSE(windows[row].isNull()) << row;
                EXPECT_EQ(windows[row]->Samples().SampleCount(), samples[row]) << row;
            }
        } else {
            EXPECT_TRUE(guarded.isNull()) << "Yes deletes the network";
            EXPECT_TRUE(windows[0].isNull() && windows[1].isNull());
        }
        service.Answerer = [](const TMessageRequest& r) { return (r.Buttons & mb_Yes) ? mb_Yes : mb_Ok; };
    }
}

INSTANTIATE_TEST_SUITE_P(
    Roads, MainFormTrendGoing,
    ::testing::Values(
        TTrendGoingCase {"ListDelNetwork", [](TTarvo2_MainForm& f, int) { f.NodeokListForm()->DelNetworkClick(); },
                         "Deleting the network closes its windows. These trend windows hold samples; any unsaved data will "
                         "be lost!\r\n%1\r\nDelete anyway?",
                         true},
        TTrendGoingCase {"ListDelAllNetwork", [](TTarvo2_MainForm& f, int) { f.NodeokListForm()->DelAllNetworkClick(); },
                         "Deleting the network closes its windows. These trend windows hold samples; any unsaved data will "
                         "be lost!\r\n%1\r\nDelete anyway?",
                         true},
        TTrendGoingCase {"ListDelSelectedNetwork",
                         [](TTarvo2_MainForm& f, int) { f.NodeokListForm()->DelSelectedNetworkClick(); },
                         "Deleting the network closes its windows. These trend windows hold samples; any unsaved data will "
                         "be lost!\r\n%1\r\nDelete anyway?",
                         true},
        TTrendGoingCase {"MainDelAllNetwork", [](TTarvo2_MainForm& f, int) { f.MainFormAction_DelAllNetwork->trigger(); },
                         "Deleting the network closes its windows. These trend windows hold samples; any unsaved data will "
                         "be lost!\r\n%1\r\nDelete anyway?",
                         true},
        TTrendGoingCase {"Exit", [](TTarvo2_MainForm& f, int) { f.MainFormAction_Exit->trigger(); },
                         "Closing the program closes every window. These trend windows hold samples; any unsaved data will "
                         "be lost!\r\n%1\r\nClose anyway?",
                         false}),
    [](const ::testing::TestParamInfo<TTrendGoingCase>& info) { return std::string(info.param.name); });

// A second port named in TARVO2_EXTRA_PORTS appears while "Add Network" is
// open with the first one chosen: the choice shown stays, and OK takes it.
TEST_F(MainFormExtraPorts, AnotherExtraPortAppearingKeepsThePortChosenInAddNetwork)
{
    const QString second = dir.filePath(QStringLiteral("tarvo2-second-line"));
    ASSERT_NO_FATAL_FAILURE(Plug(hart));
    ASSERT_NO_FATAL_FAILURE(MakeForm(link + QLatin1Char(':') + second));
    TCommunicationPortList* ports = form->CommunicationPortsList();
    ASSERT_NE(ports->ComportListItems()->FoundItemByComportNev(link), nullptr);
    ASSERT_EQ(ports->ComportListItems()->FoundItemByComportNev(second), nullptr);
    dialog->SetNodeID(-1);
    dialog->RefreshNetworkSettings();
    dialog->show();
    ASSERT_TRUE(WaitFor([&] { return !dialog->SelfRefreshProgress() && !ports->IsRefreshUpdateProgress(); }, kExtraPortsDeadlineMs));
    dialog->SetSelectedComPort(link);
    ASSERT_EQ(dialog->PortComboBox()->CaptionValue(), link);
    for (const bool autoUpdate : {true, false}) {
        SCOPED_TRACE(autoUpdate ? "automatic port list update" : "updated on the user's Yes");
        dialog->AutoUpdateCheckBox()->setChecked(autoUpdate);
        // Without the automatic update the dialog asks, when it is the active window.
        dialog->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(dialog));
        sim::SimLine other(std::make_shared<sim::HartMultidrop>());
        std::string error;
        ASSERT_TRUE(other.Start(&error)) << error;
        QFile::remove(second);
        ASSERT_TRUE(QFile::link(QString::fromStdString(other.SlavePath()), second));
        ASSERT_TRUE(WaitFor([&] { return ports->ComportListItems()->FoundItemByComportNev(second) && !dialog->SelfRefreshProgress()
                                         && !ports->IsRefreshUpdateProgress(); },
                            kExtraPortsDeadlineMs));
        Spin(500);
        EXPECT_EQ(dialog->SelectedComPort(), link);
        EXPECT_EQ(dialog->PortComboBox()->CaptionValue(), link);
        if (!autoUpdate) {
            EXPECT_TRUE(messages.contains(QStringLiteral("New modem connected!\r\nDo you want to update the list of "
                                                         "communication ports?")))
                << Log();
        }
        other.Stop();
        QFile::remove(second);
        ASSERT_TRUE(WaitFor([&] { return !ports->ComportListItems()->FoundItemByComportNev(second) && !dialog->SelfRefreshProgress()
                                         && !ports->IsRefreshUpdateProgress(); },
                            kExtraPortsDeadlineMs));
        Spin(500);
        EXPECT_EQ(dialog->SelectedComPort(), link);
    }
    messages.clear();
    dialog->OkClick();
    EXPECT_FALSE(messages.contains(QStringLiteral("Please select a communication channel!"))) << Log();
    EXPECT_EQ(dialog->result(), int(QDialog::Accepted));
    EXPECT_TRUE(ports->ComportListItems()->FoundItemByComportNev(link)->Used());
}

// Unticking every row of a polling network, in the node window or in the
// network list, ends polling and leaves Polling disabled: nothing is ticked.
TEST_F(MainFormExtraPorts, UntickingEveryRowEndsPollingAndDisablesIt)
{
    TNodeListForm* node = nullptr;
    ASSERT_NO_FATAL_FAILURE(StartNetworkOnTheLine(node));
    const int nodeID = form->GetNodeItem(0)->NodeID();
    for (const bool inNetworkList : {false, true}) {
        SCOPED_TRACE(inNetworkList ? "network list" : "node window");
        node->SetRowChecked(0, true);
        node->SetRowChecked(1, true);
        node->Action_PollingStartStop->trigger();
        ASSERT_TRUE(WaitFor([&] { return node->HartNetwork()->PollingStateIsProgress() && !node->StatusPanelText(2).isEmpty(); },
                            kExtraPortsDeadlineMs));
        for (int row = 0; row < 2; ++row) {
            if (inNetworkList)
                form->NodeokListForm()->DeviceItem(nodeID, row)->setCheckState(0, Qt::Unchecked);
            else
                node->SetRowChecked(row, false);
        }
        ASSERT_TRUE(WaitFor([&] { return !node->HartNetwork()->PollingStateIsProgress() && Idle(node); }, kExtraPortsDeadlineMs));
        Spin(300);
        EXPECT_FALSE(node->RowChecked(0) || node->RowChecked(1));
        EXPECT_FALSE(node->Action_PollingStartStop->isEnabled());
        EXPECT_FALSE(node->Action_PollingStartStop->isChecked());
        EXPECT_TRUE(node->Action_DeviceDetecting->isEnabled());
    }
}

// At the main window's opening size the node window's tool bar shows every
// caption whole and the network list the network's number; the network just
// added comes to the front.
// The caption the network list draws for an entry in the room it has.
QString ShownCaption(QTreeWidget* tree, QTreeWidgetItem* item)
{
    auto* captions = dynamic_cast<TNetworkListCaptionDelegate*>(tree->itemDelegate());
    if (!captions)
        return QStringLiteral("<no caption delegate>");
    QStyleOptionViewItem option;
    option.initFrom(tree->viewport());
    option.widget = tree;
    option.rect = tree->visualItemRect(item);
    return captions->ShownText(option, tree->indexFromItem(item));
}

TEST_F(MainFormExtraPorts, AtTheOpeningSizeCaptionsAndTheNetworkNumberShowWhole)
{
    ASSERT_NO_FATAL_FAILURE(Plug(hart));
    ASSERT_NO_FATAL_FAILURE(MakeForm(link));
    // As on a 1366 x 768 screen (the test's own screen is smaller).
    const QRect screen(0, 0, 1366, 768);
    const QSize opening = form->OpeningSize(screen);
    EXPECT_LE(opening.width(), screen.width());
    form->resize(opening);
    ASSERT_TRUE(AddNetwork());
    Spin(200);
    TNodeListForm* node = Node();
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(form->NodeWindowArea()->activeSubWindow(), node->parentWidget());
    auto* toolBar = node->findChild<QToolBar*>();
    ASSERT_NE(toolBar, nullptr);
    for (QAction* action : {node->Action_DeviceDetecting, node->Action_DeviceDetectingAll, node->Action_NodeSettings,
                            node->Action_DeviceSettings, node->Action_PollingStartStop, node->Action_TrendWindowOn,
                            node->Action_TrendWindowClose, node->Action_ShowDeviceEchoMapWindow,
                            node->Action_DeviceUserCalibration}) {
        SCOPED_TRACE(action->text().toStdString());
        auto* button = qobject_cast<QToolButton*>(toolBar->widgetForAction(action));
        ASSERT_NE(button, nullptr);
        EXPECT_TRUE(button->isVisible()) << "not behind the extension arrow";
        EXPECT_GE(button->width(), button->sizeHint().width()) << "caption cut";
        EXPECT_LE(button->geometry().right(), toolBar->width());
    }

    QTreeWidget* tree = form->NodeokListForm()->findChild<QTreeWidget*>();
    ASSERT_NE(tree, nullptr);
    QTreeWidgetItem* item = form->NodeokListForm()->NodeItem(form->GetNodeItem(0)->NodeID());
    ASSERT_NE(item, nullptr);
    const QString shown = ShownCaption(tree, item);
    EXPECT_LT(tree->fontMetrics().horizontalAdvance(shown), tree->visualItemRect(item).width());
    EXPECT_NE(shown, item->text(0)) << "the caption is longer than its room";
    EXPECT_TRUE(shown.startsWith(QStringLiteral("Network 00 ["))) << shown.toStdString();
    EXPECT_EQ(shown.right(3), item->text(0).right(3)) << "the port's end is kept: " << shown.toStdString();
}

// With room beside the node window, the network list's panel grows until the
// network's caption shows whole (the port's path, not "/t…e"); the node
// window's tool bar keeps every button whole.
TEST_F(MainFormExtraPorts, TheNetworkListGrowsToShowItsCaptionsWithRoomToSpare)
{
    ASSERT_NO_FATAL_FAILURE(Plug(hart));
    ASSERT_NO_FATAL_FAILURE(MakeForm(link));
    const QSize opening = form->OpeningSize(QRect(0, 0, 1366, 768));
    form->resize(opening);
    Spin(200);
    TNodeokListForm* list = form->NodeokListForm();
    QTreeWidget* tree = list->TreeView();
    auto* panel = qobject_cast<QDockWidget*>(list->parentWidget());
    ASSERT_NE(panel, nullptr);
    const int firstPanelWidth = panel->width();
    // The caption holds the link's path, as long as the temporary folder's
    // name makes it: the room it needs is what the list measures of it once
    // it is there. The network goes again, and comes back with that room.
    ASSERT_TRUE(AddNetwork());
    Spin(200);
    const int panelWanted = list->CaptionsWidth() + panel->width() - tree->viewport()->width();
    ASSERT_TRUE(form->DeleteNetworkByIndex(0));
    Spin(200);
    // The node window keeps its width beside the panel, which takes at most 2/5 of the main window.
    constexpr int kSpare = 100;
    form->resize(std::max(opening.width() + panelWanted - firstPanelWidth, (panelWanted * 5 + 1) / 2) + kSpare, opening.height());
    Spin(200);
    ASSERT_TRUE(AddNetwork());
    Spin(200);
    QTreeWidgetItem* item = list->NodeItem(form->GetNodeItem(0)->NodeID());
    ASSERT_NE(item, nullptr);
    ASSERT_GT(list->CaptionsWidth(), 240 - 30) << "the caption is longer than the panel's first width";
    EXPECT_GE(tree->viewport()->width(), list->CaptionsWidth());
    EXPECT_EQ(ShownCaption(tree, item), item->text(0));
    auto* toolBar = Node()->findChild<QToolBar*>();
    ASSERT_NE(toolBar, nullptr);
    for (QAction* action : toolBar->actions()) {
        auto* button = qobject_cast<QToolButton*>(toolBar->widgetForAction(action));
        if (button) {
            EXPECT_GE(button->width(), button->sizeHint().width()) << action->text().toStdString();
        }
    }
}

// A port that declares the TQM719 it stands for: the add-network dialog's
// modem buttons and "Further modem settings..." reach the simulated modem,
// and unplugging it closes the modem dialog without doing anything.
TEST_F(MainFormExtraPorts, ADeclaredModemPortRunsTheModemDialogsThroughTheMainForm)
{
    auto modemHart = std::make_shared<sim::HartMultidrop>();
    modemHart->AddDevice(sim::DeviceKind::Hart5, 0);
    auto modem = std::make_shared<sim::TQM719Modem>(modemHart);
    sim::TQM719ModemState s = modem->State();
    s.lprs = 1;
    modem->SetState(s);
    ASSERT_NO_FATAL_FAILURE(Plug(modem));
    ASSERT_NO_FATAL_FAILURE(MakeForm(link + QStringLiteral("=tqm719")));

    const TCommunicationPortListItem* item = form->CommunicationPortsList()->ComportListItems()->FoundItemByComportNev(link);
    ASSERT_NE(item, nullptr);
    EXPECT_TRUE(item->ZorUSBModem());
    EXPECT_EQ(item->TypeID(), 100);
    EXPECT_EQ(item->SubTypeID(), 2);
    EXPECT_TRUE(item->HasMoreModemSettings());
    EXPECT_TRUE(item->EnabledMoreModemSettings());
    EXPECT_TRUE(item->Caption().contains(QStringLiteral("TQM-719"))) << item->Caption().toStdString();

    dialog->SetNodeID(-1);
    dialog->show();
    ASSERT_TRUE(WaitFor([&] { return !dialog->SelfRefreshProgress() && !form->CommunicationPortsList()->IsRefreshUpdateProgress(); },
                        kExtraPortsDeadlineMs));
    dialog->SetSelectedComPort(link);
    ASSERT_FALSE(dialog->LPButton()->isHidden());
    ASSERT_TRUE(WaitFor([&] { return !modem->Commands().empty() && !form->ModemMoreSettings()->ComPortTQM719(); }, kExtraPortsDeadlineMs))
        << Log();
    EXPECT_FALSE(dialog->LPButton()->isChecked());
    EXPECT_TRUE(dialog->RSButton()->isChecked()) << "the modem's resistor is on";
    ASSERT_TRUE(dialog->MoreModemSettingsButton()->isEnabled());

    // The modem dialog reads the modem and sends what the user changes.
    QString version;
    modemForm = [&](QDialog* d) {
        auto* m = static_cast<TTQM719AdditionalModemSettingsForm*>(d);
        m->show();
        EXPECT_TRUE(WaitFor([&] { return modem->Commands().size() >= 4 && !m->RefreshingProgress(); }, kExtraPortsDeadlineMs)) << Log();
        version = m->FWVersionValueLabel->text();
        m->LPRSSettingsCBox->setCurrentIndex(m->LPRSSettingsCBox->findData(tqmLPRSMode_LoopPowerOnRSOn));
        EXPECT_TRUE(WaitFor([&] { return modem->State().lprs == 2 && !m->ComPortTQM719()->IsDeviceBusy(); }, kExtraPortsDeadlineMs)) << Log();
        m->OkGomb->click();
        EXPECT_TRUE(WaitFor([&] { return !m->isVisible(); }, kExtraPortsDeadlineMs)) << Log();
        return m->result();
    };
    dialog->MoreModemSettingsButton()->click();
    ASSERT_TRUE(WaitFor([&] { return !form->ModemMoreSettings()->ComPortTQM719(); }, kExtraPortsDeadlineMs));
    EXPECT_EQ(version, QStringLiteral("7.2"));
    EXPECT_EQ(modem->State().lprs, 2);
    EXPECT_TRUE(dialog->LPButton()->isChecked());
    EXPECT_TRUE(messages.isEmpty()) << Log();

    // Unplugged while the modem dialog is open: it closes, asking nothing.
    bool closedByRemoval = false;
    int answer = -1;
    modemForm = [&](QDialog* d) {
        auto* m = static_cast<TTQM719AdditionalModemSettingsForm*>(d);
        m->show();
        EXPECT_TRUE(WaitFor([&] { return !m->RefreshingProgress() && !m->ComPortTQM719()->IsDeviceBusy(); }, kExtraPortsDeadlineMs));
        Unplug();
        closedByRemoval = WaitFor([&] { return !m->isVisible(); }, kExtraPortsDeadlineMs);
        answer = m->result();
        return answer;
    };
    messages.clear();
    dialog->MoreModemSettingsButton()->click();
    EXPECT_TRUE(closedByRemoval);
    EXPECT_EQ(answer, int(QDialog::Rejected));
    for (const QString& m : messages)
        EXPECT_FALSE(m.contains(QStringLiteral("Are you sure"))) << m.toStdString();
}

// The simulator's modem on its two ptys, the USB one declared a TQM719 and the
// twin its classic Bluetooth port. The modem is in Bluetooth serial mode: the
// program's scan tests the Bluetooth port (its settings may be edited) and
// pairs the two ports, so switching to USB serial mode and to Bluetooth serial
// mode lands on the right port each time, asking nothing.
TEST_F(MainFormExtraPorts, ADeclaredBluetoothTwinIsTestedPairedAndSwitchedBothWays)
{
    auto modemHart = std::make_shared<sim::HartMultidrop>();
    modemHart->AddDevice(sim::DeviceKind::Hart5, 0);
    auto modem = std::make_shared<sim::TQM719Modem>(modemHart);
    sim::TQM719ModemState s = modem->State();
    s.firmware = 70; // a classic Bluetooth module
    s.btSerialMode = true;
    s.moduleOn = true;
    modem->SetState(s);
    std::string error;
    ASSERT_TRUE(modem->StartTwin(&error)) << error;
    const QString twinLink = dir.filePath(QStringLiteral("tarvo2-demo-bt"));
    ASSERT_TRUE(QFile::link(QString::fromStdString(modem->TwinPath()), twinLink));
    ASSERT_NO_FATAL_FAILURE(Plug(modem));
    // Answer times a loaded machine keeps, on the scans' port and the modem dialog's.
    auto tune = [](TTQM719ComPort* port) {
        port->SetCommandTimeoutTime(1000);
        port->SetCommandGapTime(50);
        TTQM719FixedWaits waits;
        waits.SearchCmd = 1500;
        waits.SwitchToBT = 1500; // the twin port's answer must come within it
        port->SetFixedWaits(waits);
    };
    ASSERT_NO_FATAL_FAILURE(MakeForm(link + QStringLiteral("=tqm719:") + twinLink + QStringLiteral("=tqm719-bt"),
                                     [&](TTarvo2_MainForm& f) { tune(f.PortListModem()->Port()); }));
    form->ModemMoreSettings()->OnOwnPortCreated = tune;
    const auto twinCommands = modem->TwinCommands();
    EXPECT_NE(std::find(twinCommands.begin(), twinCommands.end(), sim::Bytes {'A', 'T', '+', 'S', '?'}), twinCommands.end())
        << "the Bluetooth port's state test went over the twin";
    const TCommunicationPortListItems* items = form->CommunicationPortsList()->ComportListItems();
    const TCommunicationPortListItem* bt = items->FoundItemByComportNev(twinLink);
    ASSERT_NE(bt, nullptr);
    EXPECT_TRUE(bt->ZorBTModem());
    EXPECT_TRUE(bt->EnabledMoreModemSettings());
    EXPECT_EQ(bt->SiblingComportNev(), link);
    EXPECT_EQ(items->FoundItemByComportNev(link)->SiblingComportNev(), twinLink);

    dialog->SetNodeID(-1);
    dialog->show();
    ASSERT_TRUE(WaitFor([&] { return !dialog->SelfRefreshProgress() && !form->CommunicationPortsList()->IsRefreshUpdateProgress(); },
                        kExtraPortsDeadlineMs));
    dialog->SetSelectedComPort(twinLink);
    ASSERT_TRUE(WaitFor([&] { return !form->ModemMoreSettings()->ComPortTQM719(); }, kExtraPortsDeadlineMs)) << Log();
    ASSERT_TRUE(dialog->MoreModemSettingsButton()->isEnabled()) << "the Bluetooth port offers its modem settings";

    // The modem dialog switches; the Bluetooth port choice, when it comes, takes what it offers.
    QStringList offered;
    QString shownMode;
    bool toBluetooth = false;
    modemForm = [&](QDialog* d) {
        if (auto* choice = dynamic_cast<TTQM719SelectedBTPortForm*>(d)) {
            offered = choice->ComPortItemsList();
            choice->show();
            choice->OkGomb->click();
            return choice->result();
        }
        auto* m = static_cast<TTQM719AdditionalModemSettingsForm*>(d);
        // Its first read: the firmware and the status, over the port the dialog was given.
        const size_t seen = modem->Commands().size() + modem->TwinCommands().size();
        m->show();
        EXPECT_TRUE(WaitFor([&] { return modem->Commands().size() + modem->TwinCommands().size() >= seen + 2 && !m->RefreshingProgress()
                                         && !m->ComPortTQM719()->IsDeviceBusy(); },
                            kExtraPortsDeadlineMs))
            << Log();
        shownMode = m->SerialCommModeValueLabel->text();
        (toBluetooth ? m->SwitchBTSerialModeGomb : m->SwitchUSBSerialModeGomb)->click();
        EXPECT_TRUE(WaitFor([&] { return !m->isVisible(); }, kExtraPortsDeadlineMs)) << Log();
        return m->result();
    };
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        toBluetooth = false;
        dialog->MoreModemSettingsButton()->click();
        ASSERT_TRUE(WaitFor([&] { return !form->ModemMoreSettings()->ComPortTQM719(); }, kExtraPortsDeadlineMs)) << Log();
        EXPECT_EQ(shownMode, QStringLiteral("BT-serial"));
        EXPECT_FALSE(modem->State().btSerialMode);
        EXPECT_EQ(dialog->SelectedComPort(), link) << "back on the modem's USB port";

        toBluetooth = true;
        offered.clear();
        ASSERT_TRUE(WaitFor([&] { return dialog->MoreModemSettingsButton()->isEnabled() && !form->ModemMoreSettings()->ComPortTQM719(); },
                            kExtraPortsDeadlineMs));
        dialog->MoreModemSettingsButton()->click();
        ASSERT_TRUE(WaitFor([&] { return !form->ModemMoreSettings()->ComPortTQM719(); }, kExtraPortsDeadlineMs)) << Log();
        EXPECT_EQ(shownMode, QStringLiteral("USB-serial"));
        EXPECT_EQ(offered.size(), 1) << "only the twin is offered";
        EXPECT_TRUE(modem->State().btSerialMode);
        EXPECT_EQ(dialog->SelectedComPort(), twinLink) << "on the modem's Bluetooth port";
        ASSERT_TRUE(WaitFor([&] { return dialog->MoreModemSettingsButton()->isEnabled() && !form->ModemMoreSettings()->ComPortTQM719(); },
                            kExtraPortsDeadlineMs));
    }
    EXPECT_TRUE(messages.isEmpty()) << Log();
    dialog->CancelClick();
    modem->StopTwin();
}

} // namespace
