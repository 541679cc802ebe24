#include "app/AddNetworkForm.h"
#include "app/NodeDeviceListView.h"
#include "app/NodeListForm.h"
#include "app/NodeokListForm.h"
#include "app/ScanningNetworkForm.h"
#include "app/SettingsFilePath.h"
#include "app/Tarvo2_MainForm.h"
#include "comm/ComEngine.h"
#include "comm/LogForm.h"
#include "core/IniFile.h"
#include "core/MessageService.h"
#include "devices/ZorDeviceWindows.h"
#include "files/DeviceParameterEditorViewerForm.h"
#include "hart/DevGeneric.h"
#include "sim/HartMultidrop.h"
#include "sim/SimLine.h"
#include "windows/ArchiveSettingsForm.h"
#include "windows/GenTrendWindow.h"

#include "GuiWait.h"
#include "NodeOnSimLine.h"
#include "../../comm/FakeCommPortListPlatform.h"

#include <QFileInfo>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTabBar>
#include <QTemporaryDir>
#include <QMenu>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// One simulated line with a P350 at address 0 and a KR610 at address 1.
struct SimulatedLine {
    std::shared_ptr<sim::HartMultidrop> hart = std::make_shared<sim::HartMultidrop>();
    std::unique_ptr<sim::SimLine> line;

    bool Start()
    {
        hart->AddDevice(sim::DeviceKind::P350, 0);
        hart->AddDevice(sim::DeviceKind::KR610, 1);
        line = std::make_unique<sim::SimLine>(hart);
        std::string error;
        return line->Start(&error);
    }
    QString Port() const { return QString::fromStdString(line->SlavePath()); }
    ~SimulatedLine()
    {
        if (line)
            line->Stop();
    }
};

class MainFormNetworks : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (SimulatedLine& l : lines)
            ASSERT_TRUE(l.Start());
        QList<TSerialPortEntry> ports;
        for (int i = 0; i < int(std::size(lines)); ++i)
            ports << TSerialPortEntry {QStringLiteral("\\Device\\Serial%1").arg(i), lines[i].Port()};
        // Ports nothing answers on, for counting networks.
        for (int i = 0; i < 10; ++i)
            ports << TSerialPortEntry {QStringLiteral("\\Device\\Serial%1").arg(i + 10), QStringLiteral("ttyNone%1").arg(i)};
        fake.System->Ports = ports;
        form = std::make_unique<TTarvo2_MainForm>(QStringList {}, nullptr, nullptr, fake.Make());
        messages.Answerer = [this](const TMessageRequest& r) {
            asked << r.Text;
            return (r.Buttons & mb_Yes) ? mb_Yes : mb_Ok;
        };
        // The add-network dialog shows; ArmDialog's user answers it.
        messages.FormRunner = [](QObject* f) { return qobject_cast<TAddNetworkForm*>(f) ? ExecDialogAsShown(f) : 0; };
        ASSERT_TRUE(form->CommunicationPortsList()->CreateComportListAndRefreshUSBModemToList());
        UseTwoAddressDefaults(*form->DefaultNetworkSettings());
        form->CreateAddNetworkFormOnce();
    }
    void TearDown() override { form.reset(); }

    // Runs "Add Network" through the dialog.
    bool AddNetwork(const QString& port = {})
    {
        ArmDialog(port);
        const bool added = form->AddNetwork();
        form->AddNetworkDialog()->OnAfterShowForm = nullptr;
        return added;
    }
    // The next time the dialog shows, it picks `port` (or keeps what it offers) and presses OK once its port scan is done.
    void ArmDialog(const QString& port)
    {
        TAddNetworkForm* dialog = form->AddNetworkDialog();
        auto press = std::make_shared<std::function<void(int)>>();
        *press = [dialog, port, press](int triesLeft) {
            if (!dialog->isVisible())
                return;
            if (dialog->SelfRefreshProgress() && triesLeft > 0) {
                QTimer::singleShot(10, dialog, [press, triesLeft] { (*press)(triesLeft - 1); });
                return;
            }
            if (!port.isEmpty())
                dialog->SetSelectedComPort(port);
            dialog->OkClick();
            if (dialog->isVisible())
                dialog->CancelClick();
        };
        dialog->OnAfterShowForm = [press](TObject*) { (*press)(1000); };
    }
    TNodeListForm* NodeWindow(int index) const
    {
        TOneNetworksNodeItem* item = form->GetNodeItem(index);
        return item ? item->NodeForm() : nullptr;
    }
    // Detection and the tag reading after it are over, and the list shows both devices.
    bool WaitDevicesListed(TNodeListForm* node)
    {
        return WaitFor([node] { return node->RowCount() == 2 && !node->HartNetwork()->ActivityInProgress(); }, 20000);
    }
    void ExpectDevicesShown(int networkIndex, const SimulatedLine& line)
    {
        TNodeListForm* node = NodeWindow(networkIndex);
        ASSERT_NE(node, nullptr);
        const int nodeID = form->GetNodeItem(networkIndex)->NodeID();
        for (int row = 0; row < 2; ++row) {
            const auto device = line.hart->Device(uint8_t(row));
            EXPECT_EQ(node->CellText(row, dlc_Address), QString::number(row));
            EXPECT_EQ(node->CellText(row, dlc_DeviceID), QStringLiteral("%1").arg(device->DeviceId(), 6, 16, QLatin1Char('0')));
            EXPECT_EQ(node->CellText(row, dlc_Tag), QString::fromStdString(device->Tag()).trimmed());
            EXPECT_EQ(node->RowState(row), drs_Valid);
        }
        EXPECT_EQ(form->NodeokListForm()->DeviceCountOf(nodeID), 2);
        EXPECT_NE(form->NodeokListForm()->FindDevice(nodeID, 1), nullptr);
    }
    TCommunicationPortListItem* PortItem(const QString& port) const
    {
        return form->CommunicationPortsList()->ComportListItems()->FoundItemByComportNev(port);
    }

    SimulatedLine lines[2];
    TZorDeviceWindows windows; // outlives the form's networks
    TFakeBackends fake;
    TScriptedMessageService messages;
    TMessageServiceScope messageScope {messages};
    std::unique_ptr<TTarvo2_MainForm> form;
    QStringList asked;
};

TEST_F(MainFormNetworks, AddedNetworkDetectsAndListsTheDevicesWithIdentity)
{
    ASSERT_TRUE(AddNetwork(lines[0].Port()));
    ASSERT_EQ(form->NodeNums(), 1);
    TOneNetworksNodeItem* item = form->GetNodeItem(0);
    EXPECT_EQ(item->NodeID(), 0);
    EXPECT_EQ(item->NodeCaption(), lines[0].Port());
    EXPECT_EQ(item->Transport()->Port(), lines[0].Port());
    EXPECT_EQ(item->Transport()->WaitTimeout(), 1000);
    EXPECT_TRUE(PortItem(lines[0].Port())->Used());
    EXPECT_NE(form->NodeokListForm()->FindNode(0), nullptr);
    EXPECT_NE(form->FindNodeLogMenuItem(form->NodeLogWindowsMenu(), 0), nullptr);
    EXPECT_EQ(form->FindNodeItemByComPort(lines[0].Port()), item);
    EXPECT_TRUE(form->MainFormAction_DetectStartAllNode->isEnabled());
    EXPECT_TRUE(form->MainFormAction_DelNetwork->isEnabled());

    form->MainFormAction_DetectStartAllNode->trigger();
    ASSERT_TRUE(WaitDevicesListed(NodeWindow(0)));
    ExpectDevicesShown(0, lines[0]);
    // The node's transport writes its port messages into the program's system log too.
    QStringList systemRows;
    for (const TLogRow& r : form->SystemLog()->Log()->ComRows())
        systemRows << r.Tag + QLatin1Char(' ') + r.Message;
    EXPECT_TRUE(systemRows.contains(QStringLiteral("SYS ") + lines[0].Port() + QStringLiteral(" Opened.")))
        << systemRows.join(QLatin1Char('|')).toStdString();
}

// Node settings accepted on the same port change no port: the system log says
// nothing then, and names both ports when the port did change.
TEST_F(MainFormNetworks, ThePortChangeIsLoggedOnlyWhenThePortChanged)
{
    ASSERT_TRUE(AddNetwork(lines[0].Port()));
    TNodeListForm* node = NodeWindow(0);
    ASSERT_NE(node, nullptr);
    QString chosen;
    node->RunNodeSettingsDialog = [&chosen](QWidget*, TNodeSettingsDialogRequest& request) {
        request.SelectedPort = chosen;
        return int(QDialog::Accepted);
    };
    auto portChanges = [this] {
        QStringList rows;
        for (const TLogRow& r : form->SystemLog()->Log()->ComRows())
            if (r.Message.contains(QStringLiteral("com port changed")))
                rows << r.Tag + QLatin1Char(' ') + r.Message;
        return rows;
    };
    chosen = lines[0].Port();
    node->Action_NodeSettings->trigger();
    EXPECT_EQ(portChanges(), QStringList());
    chosen = lines[1].Port();
    node->Action_NodeSettings->trigger();
    EXPECT_EQ(portChanges(), QStringList { QStringLiteral("SYS Node: Node [00], com port changed: %1 to %2").arg(lines[0].Port(), lines[1].Port()) });
}

// The window system gives the main window back its last focus widget once the
// dialog has gone: that widget must be in the network just added, or its tab
// leaves the front again and the next Detect scans the old line. After the
// detection the row drawn as chosen is the selected one.
TEST_F(MainFormNetworks, AddedNetworkStaysInFrontAndADetectedRowLookingChosenIsSelected)
{
    form->show();
    ASSERT_TRUE(AddNetwork(lines[0].Port()));
    TNodeListForm* first = NodeWindow(0);
    first->Action_DeviceDetecting->trigger();
    ASSERT_TRUE(WaitDevicesListed(first));
    // The scan and progress dialogs had the focus; the window system hands it back.
    QApplication::setActiveWindow(form.get());
    ASSERT_TRUE(WaitFor([first] { return first->Action_DeviceSettings->isEnabled(); }, 20000))
        << "the first row is drawn chosen after the detection, so it is the selection";
    TNodeDeviceListView* list = first->DeviceListView();
    EXPECT_EQ(list->SelectedRow(), 0);
    EXPECT_TRUE(first->isAncestorOf(QApplication::focusWidget()));

    ASSERT_TRUE(AddNetwork(lines[1].Port()));
    // The dialog had the window system's focus; now the main window has it back.
    QApplication::setActiveWindow(form->AddNetworkDialog());
    QApplication::setActiveWindow(form.get());
    Spin(50);
    EXPECT_EQ(form->NodeWindowArea()->activeSubWindow(), NodeWindow(1)->parentWidget());
    form->MainFormAction_DetectStartAllNode->setEnabled(false);
    NodeWindow(1)->Action_DeviceDetecting->trigger();
    ASSERT_TRUE(WaitDevicesListed(NodeWindow(1)));
    EXPECT_EQ(first->RowCount(), 2) << "the first network was not scanned again";

    // No selection, no row drawn as chosen.
    list->clearSelection();
    EXPECT_FALSE(list->currentIndex().isValid());
    EXPECT_FALSE(first->Action_DeviceSettings->isEnabled());
    form->hide();
}

TEST_F(MainFormNetworks, DeletedNetworkFreesItsPortForTheNextOne)
{
    ASSERT_TRUE(AddNetwork(lines[0].Port()));
    NodeWindow(0)->NodeDetectStart();
    ASSERT_TRUE(WaitDevicesListed(NodeWindow(0)));
    QPointer<TNodeListForm> node = NodeWindow(0);
    QPointer<TComEngine> transport = form->GetNodeItem(0)->Transport();

    ASSERT_TRUE(form->DeleteNetworkByNodeID(0));
    EXPECT_EQ(form->NodeNums(), 0);
    EXPECT_TRUE(node.isNull());
    EXPECT_TRUE(transport.isNull());
    EXPECT_FALSE(PortItem(lines[0].Port())->Used());
    EXPECT_EQ(form->NodeokListForm()->FindNode(0), nullptr);
    EXPECT_EQ(form->FindNodeLogMenuItem(form->NodeLogWindowsMenu(), 0), nullptr);
    EXPECT_FALSE(form->MainFormAction_DelNetwork->isEnabled());
    EXPECT_FALSE(form->DeleteNetworkByNodeID(0));

    // The same port opens again for a new network, whose numbering started over.
    ASSERT_TRUE(AddNetwork(lines[0].Port()));
    EXPECT_EQ(form->GetNodeItem(0)->NodeID(), 0);
    NodeWindow(0)->NodeDetectStart();
    ASSERT_TRUE(WaitDevicesListed(NodeWindow(0)));
    ExpectDevicesShown(0, lines[0]);
}

TEST_F(MainFormNetworks, DeletingADetectingNetworkEndsTheDetectionFirstAndFreesThePort)
{
    sim::FaultSettings silent;
    silent.silentCount = 1000000;
    lines[0].line->SetFaults(silent);
    ASSERT_TRUE(AddNetwork(lines[0].Port()));
    NodeWindow(0)->NodeDetectStart();
    ASSERT_TRUE(WaitFor([&] { return lines[0].line->Requests().size() >= 1; }));
    ASSERT_TRUE(NodeWindow(0)->HartNetwork()->DetectingIsProgress());

    QPointer<TComEngine> transport = form->GetNodeItem(0)->Transport();
    // The detection must end as such before its network goes.
    THARTNetworkEventLinks watcher;
    QStringList ends;
    watcher.OnErrorOfDeviceSearching = [&](TObject*, uint8_t, const QString& text, bool processEnd) {
        ends << text + (processEnd ? QStringLiteral(" (end)") : QString());
    };
    NodeWindow(0)->HartNetwork()->RegisterLink(&watcher);
    ASSERT_TRUE(form->DeleteNetworkByIndex(0));
    EXPECT_TRUE(ends.contains(QStringLiteral("The network was deleted. (end)"))) << ends.join('|').toStdString();
    EXPECT_TRUE(transport.isNull());
    // The answer time-out of the abandoned request passes with nothing left to reach.
    const size_t requests = lines[0].line->Requests().size();
    Spin(1300);
    EXPECT_EQ(lines[0].line->Requests().size(), requests);
    EXPECT_TRUE(asked.isEmpty()) << asked.join('|').toStdString();

    lines[0].line->SetFaults(sim::FaultSettings {});
    ASSERT_TRUE(AddNetwork(lines[0].Port()));
    NodeWindow(0)->NodeDetectStart();
    ASSERT_TRUE(WaitDevicesListed(NodeWindow(0)));
}

// Deleted from the network list while it polls or runs a command batch: the
// run ends first, the node window and the device windows go with the
// network, and the line hears nothing more.
TEST_F(MainFormNetworks, DeletingFromTheNetworkListStopsPollingOrABatchFirst)
{
    form->SetDevWindowFactory(&windows);
    enum class TRun { Polling, Batch };
    for (const TRun run : {TRun::Polling, TRun::Batch}) {
        SCOPED_TRACE(run == TRun::Polling ? "polling" : "batch");
        lines[0].line->SetFaults(sim::FaultSettings {});
        ASSERT_TRUE(AddNetwork(lines[0].Port()));
        QPointer<TNodeListForm> node = NodeWindow(0);
        ASSERT_NE(node, nullptr);
        node->NodeDetectStart();
        ASSERT_TRUE(WaitDevicesListed(node));
        TBaseHARTNetwork* network = node->HartNetwork();
        QPointer<QWidget> measWindow;
        if (run == TRun::Polling) {
            node->SetRowChecked(0, true);
            ASSERT_TRUE(node->Action_PollingStartStop->isEnabled());
            node->Action_PollingStartStop->trigger();
            ASSERT_TRUE(network->PollingStateIsProgress());
            measWindow = dynamic_cast<QWidget*>(network->GetDevice_(0)->DeviceMeasWin());
            ASSERT_FALSE(measWindow.isNull()) << "polling shows the ticked row's measuring window";
            const size_t polled = lines[0].line->Requests().size();
            ASSERT_TRUE(WaitFor([&] { return lines[0].line->Requests().size() > polled + 2; }, 20000));
        } else {
            // The device falls silent: the status batch waits for an answer when the network goes.
            sim::FaultSettings silent;
            silent.silentCount = 1000000;
            lines[0].line->SetFaults(silent);
            const size_t before = lines[0].line->Requests().size();
            network->GetDevice_(1)->DeviceHARTEngine()->PrepareGetDeviceStatusBatch();
            ASSERT_EQ(network->StartSingleBatchCommandList(1, sys_stat_GetDevSTATUS), nsr_Started);
            ASSERT_TRUE(WaitFor([&] { return lines[0].line->Requests().size() > before; }));
            ASSERT_TRUE(network->ActivityInProgress());
        }
        QPointer<TComEngine> transport = form->GetNodeItem(0)->Transport();
        const int nodeID = form->GetNodeItem(0)->NodeID();
        asked.clear();
        form->NodeokListForm()->TreeView()->setCurrentItem(form->NodeokListForm()->NodeItem(nodeID));
        form->NodeokListForm()->DelNetworkClick();
        EXPECT_EQ(asked, QStringList {QStringLiteral("Are you sure you want to delete %1 Node?").arg(nodeID, 2, 10, QLatin1Char('0'))});
        EXPECT_EQ(form->GetNodeItem(0), nullptr);
        EXPECT_TRUE(node.isNull());
        EXPECT_TRUE(measWindow.isNull());
        EXPECT_TRUE(transport.isNull());
        EXPECT_EQ(form->NodeokListForm()->NodeItem(nodeID), nullptr);
        EXPECT_FALSE(PortItem(lines[0].Port())->Used());
        // Past the answer time-out of the abandoned request nothing more goes out.
        const size_t requests = lines[0].line->Requests().size();
        Spin(1500);
        EXPECT_EQ(lines[0].line->Requests().size(), requests);
    }
}

TEST_F(MainFormNetworks, TenNetworksAtMostAndNumberingGoesOn)
{
    for (int i = 0; i < TTarvo2_MainForm::kMaxNodeNums; ++i)
        ASSERT_TRUE(AddNetwork()) << i;
    EXPECT_EQ(form->NodeNums(), 10);
    EXPECT_FALSE(form->MainFormAction_AddNetwork->isEnabled());
    EXPECT_EQ(form->NodeWindowArea()->subWindowList().size(), 10);
    QStringList ports;
    for (int i = 0; i < 10; ++i)
        ports << form->GetNodeItem(i)->NodeCaption();
    ports.removeDuplicates();
    EXPECT_EQ(ports.size(), 10); // every network got a port of its own

    EXPECT_FALSE(form->AddNetwork());
    EXPECT_EQ(asked, QStringList {"The maximum number of nodes: 10, you can not create more!"});
    EXPECT_EQ(form->NodeNums(), 10);

    // A deleted ID is not given again while networks are left.
    ASSERT_TRUE(form->DeleteNetworkByNodeID(0));
    EXPECT_TRUE(form->MainFormAction_AddNetwork->isEnabled());
    ASSERT_TRUE(AddNetwork());
    EXPECT_EQ(form->GetNodeItem(9)->NodeID(), 10);
    EXPECT_NE(form->FindNodeLogMenuItem(form->NodeLogWindowsMenu(), 10), nullptr);

    form->DeleteAllNetworks();
    EXPECT_EQ(form->NodeNums(), 0);
    EXPECT_EQ(form->NodeIDNums(), 0);
    for (int i = 0; i < 10; ++i)
        EXPECT_FALSE(PortItem(QStringLiteral("ttyNone%1").arg(i))->Used()) << i;
}

TEST_F(MainFormNetworks, DetectAllStartsEveryIdleNodeWindow)
{
    ASSERT_TRUE(AddNetwork(lines[0].Port()));
    ASSERT_TRUE(AddNetwork(lines[1].Port()));
    EXPECT_EQ(NodeWindow(0)->RowCount(), 0);
    form->MainFormAction_DetectStartAllNode->trigger();
    EXPECT_TRUE(NodeWindow(0)->HartNetwork()->ActivityInProgress());
    EXPECT_TRUE(NodeWindow(1)->HartNetwork()->ActivityInProgress());
    ASSERT_TRUE(WaitDevicesListed(NodeWindow(0)));
    ASSERT_TRUE(WaitDevicesListed(NodeWindow(1)));
    ExpectDevicesShown(0, lines[0]);
    ExpectDevicesShown(1, lines[1]);

    // A node window that is still detecting keeps its detection.
    const size_t before = lines[0].line->Requests().size();
    NodeWindow(0)->NodeDetectStart();
    form->MainFormAction_DetectStartAllNode->trigger();
    ASSERT_TRUE(WaitDevicesListed(NodeWindow(0)));
    ASSERT_TRUE(WaitDevicesListed(NodeWindow(1)));
    const size_t oneRun = before; // one detection plus its tag reading
    EXPECT_EQ(lines[0].line->Requests().size(), before + oneRun);
}

} // namespace

namespace {

TEST_F(MainFormNetworks, DelNetworkActsOnTheActiveNodeWindowAndLogMenuEntriesOnTheirOwn)
{
    form->show();
    ASSERT_TRUE(AddNetwork());
    ASSERT_TRUE(AddNetwork());
    ASSERT_TRUE(AddNetwork());
    QMdiArea* area = form->NodeWindowArea();
    ASSERT_EQ(area->subWindowList().size(), 3);

    // Each log menu entry switches its own network's log window.
    for (int id : {0, 2}) {
        QAction* entry = form->FindNodeLogMenuItem(form->NodeLogWindowsMenu(), id);
        ASSERT_NE(entry, nullptr) << id;
        EXPECT_EQ(entry->text(), form->FindNodeItemByNodeID(id)->NodeLogFormCaption());
        entry->trigger();
        EXPECT_TRUE(form->FindNodeItemByNodeID(id)->NodeLogFormVisible()) << id;
        EXPECT_TRUE(entry->isChecked()) << id;
    }
    EXPECT_FALSE(form->FindNodeItemByNodeID(1)->NodeLogFormVisible());

    area->setActiveSubWindow(area->subWindowList().at(1));
    form->MainFormAction_DelNetwork->trigger();
    EXPECT_EQ(asked, QStringList {"Are you sure you want to delete 01 Node?"});
    EXPECT_EQ(form->FindNodeItemByNodeID(1), nullptr);
    EXPECT_NE(form->FindNodeItemByNodeID(0), nullptr);
    EXPECT_NE(form->FindNodeItemByNodeID(2), nullptr);
    EXPECT_EQ(form->NodeNums(), 2);

    // The network list's own delete asks, then removes the network everywhere.
    asked.clear();
    bool allowed = false;
    form->NodeokListForm()->OnNodeListFormCanDeleteNodeItem(form->NodeokListForm(), 2, allowed);
    EXPECT_TRUE(allowed);
    EXPECT_EQ(asked, QStringList {"Are you sure you want to delete 02 Node?"});
    form->NodeokListForm()->OnNodeListFormDeletedNodeItem(form->NodeokListForm(), 2);
    EXPECT_EQ(form->FindNodeItemByNodeID(2), nullptr);
    EXPECT_EQ(form->NodeNums(), 1);
    form->hide();
}

} // namespace

namespace {

TEST_F(MainFormNetworks, NodeSettingsMoveTheNetworkToAnotherPort)
{
    ASSERT_TRUE(AddNetwork(lines[0].Port()));
    ArmDialog(lines[1].Port());
    NodeWindow(0)->NodeSettings();
    form->AddNetworkDialog()->OnAfterShowForm = nullptr;

    TOneNetworksNodeItem* item = form->GetNodeItem(0);
    EXPECT_EQ(item->Transport()->Port(), lines[1].Port());
    EXPECT_EQ(form->NodeokListForm()->FindNode(0)->ComportNev, lines[1].Port());
    EXPECT_FALSE(PortItem(lines[0].Port())->Used());
    EXPECT_TRUE(PortItem(lines[1].Port())->Used());
    EXPECT_EQ(form->AddNetworkDialog()->NodeID(), -1); // ready for the next addition

    NodeWindow(0)->NodeDetectStart();
    ASSERT_TRUE(WaitDevicesListed(NodeWindow(0)));
    EXPECT_GT(lines[1].line->Requests().size(), 0u);
    EXPECT_EQ(lines[0].line->Requests().size(), 0u);
}

} // namespace

namespace {

TEST_F(MainFormNetworks, LogPanelsThatWereOnKeepTheirLayoutForTheSamePort)
{
    form->show();
    ASSERT_TRUE(AddNetwork(QStringLiteral("ttyNone0")));
    ASSERT_TRUE(AddNetwork(QStringLiteral("ttyNone1")));
    form->GetNodeItem(0)->SetNodeLogFormVisible(true);
    ASSERT_TRUE(form->GetNodeItem(0)->NodeLogFormVisible());
    ASSERT_FALSE(form->GetNodeItem(1)->NodeLogFormVisible());
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("settings.ini"));
    form->hide(); // as at close
    ASSERT_TRUE(form->SaveMainSettings(file));

    TOneDockedSettingsPersistent record;
    EXPECT_TRUE(ReadSavedNodeLogLayout(file, mainsettings::kNodeLogFormsSection, &record, QStringLiteral("ttyNone0")));
    EXPECT_TRUE(record.FVisible);
    EXPECT_FALSE(ReadSavedNodeLogLayout(file, mainsettings::kNodeLogFormsSection, &record, QStringLiteral("ttyNone1")));
}

} // namespace

namespace {

TEST_F(MainFormNetworks, DeletingOneOfTwoNetworksLeavesTheOtherFillingTheArea)
{
    form->resize(1000, 700);
    form->show();
    ASSERT_TRUE(AddNetwork());
    ASSERT_TRUE(AddNetwork());
    Spin(50);
    for (int deleted : {0, 1}) {
        SCOPED_TRACE(deleted);
        // The other one is in front, and then the one that goes.
        form->NodeWindowArea()->setActiveSubWindow(form->NodeWindowArea()->subWindowList().at(deleted));
        TNodeListForm* kept = NodeWindow(1 - deleted);
        ASSERT_NE(kept, nullptr);
        auto* frame = qobject_cast<QMdiSubWindow*>(kept->parentWidget());
        ASSERT_NE(frame, nullptr);
        ASSERT_TRUE(form->DeleteNetworkByIndex(deleted));
        Spin(50);
        EXPECT_TRUE(frame->isMaximized());
        EXPECT_EQ(frame->geometry(), form->NodeWindowArea()->viewport()->rect());
        EXPECT_EQ(form->NodeWindowArea()->activeSubWindow(), frame);
        ASSERT_TRUE(AddNetwork());
        Spin(50);
    }
    form->hide();
}

TEST_F(MainFormNetworks, DetectingNetworksShowOnlyTheScanDialogOfTheNetworkInFront)
{
    form->resize(1000, 700);
    form->show();
    ASSERT_TRUE(AddNetwork(lines[0].Port()));
    ASSERT_TRUE(AddNetwork(lines[1].Port()));
    // Slow answers keep both detections running long enough to look.
    for (SimulatedLine& l : lines)
        l.line->SetAnswerDelayMs(700);
    QMdiArea* area = form->NodeWindowArea();
    area->setActiveSubWindow(area->subWindowList().at(1));
    form->MainFormAction_DetectStartAllNode->trigger();
    auto scanShown = [&](int index) { return NodeWindow(index)->DialogsView().ScanningNetworkForm()->isVisible(); };
    auto detecting = [&] {
        return NodeWindow(0)->HartNetwork()->DetectingIsProgress() && NodeWindow(1)->HartNetwork()->DetectingIsProgress();
    };
    ASSERT_TRUE(WaitFor([&] { return detecting() && scanShown(1) && !scanShown(0); }, 10000))
        << scanShown(0) << scanShown(1);
    // The other tab to the front: its dialog comes, the first one goes.
    area->setActiveSubWindow(area->subWindowList().at(0));
    ASSERT_TRUE(WaitFor([&] { return scanShown(0) && !scanShown(1); }, 10000)) << scanShown(0) << scanShown(1);
    ASSERT_TRUE(WaitDevicesListed(NodeWindow(0)));
    ASSERT_TRUE(WaitDevicesListed(NodeWindow(1)));
    // A dialog kept back for a detection that has ended does not come back.
    area->setActiveSubWindow(area->subWindowList().at(1));
    Spin(50);
    EXPECT_FALSE(scanShown(0));
    EXPECT_FALSE(scanShown(1));
    form->hide();
}

TEST_F(MainFormNetworks, DocumentTabsShowFromTwoNetworksOn)
{
    form->show();
    ASSERT_TRUE(AddNetwork());
    Spin(50);
    QTabBar* tabs = form->NodeWindowArea()->findChild<QTabBar*>();
    ASSERT_NE(tabs, nullptr);
    EXPECT_FALSE(tabs->isVisible());
    ASSERT_TRUE(AddNetwork());
    Spin(50);
    EXPECT_TRUE(tabs->isVisible());
    // The network just added is in front, also once the main window is
    // active again after the dialog (as when a window manager hands it back).
    for (const QEvent::Type type : {QEvent::WindowDeactivate, QEvent::WindowActivate}) {
        QEvent event(type);
        QApplication::sendEvent(form.get(), &event);
    }
    Spin(50);
    EXPECT_EQ(form->NodeWindowArea()->activeSubWindow(), NodeWindow(1)->parentWidget());
    EXPECT_EQ(tabs->currentIndex(), 1);
    ASSERT_TRUE(form->DeleteNetworkByIndex(1));
    Spin(50);
    EXPECT_FALSE(tabs->isVisible());
    form->hide();
}

// File > Exit and closing the main window end the program while networks
// work: one polls with its measuring and trend windows open and the trend
// recording into a CSV archive, another detects on a silent line, and the
// parameter viewer is open. The event loop returns, every window goes, the
// lines hear nothing more, the archive stops growing and the settings file is
// written once, with what stood on screen.
enum class TEnding { ExitAction, WindowClose };

class MainFormExit : public MainFormNetworks, public ::testing::WithParamInterface<TEnding> {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // Read by the form's constructor, written at its close.
        SettingsFileNameWithPath = dir.filePath(QStringLiteral("001A2B3C4D5E.ini"));
        MainFormNetworks::SetUp();
        form->SetDevWindowFactory(&windows);
        // The trend's archive settings, as a user fills them in.
        messages.FormRunner = [this](QObject* window) {
            if (qobject_cast<TAddNetworkForm*>(window))
                return ExecDialogAsShown(window);
            auto* dialog = qobject_cast<TArchiveSettingsForm*>(window);
            if (!dialog)
                return 0;
            dialog->FilePathEdit->setText(archive);
            dialog->DateFormatEdit->setText(QStringLiteral("yyyy.mm.dd"));
            dialog->TimeFormatEdit->setText(QStringLiteral("hh:mm:ss"));
            dialog->DecimalSeparatorEdit->setText(QStringLiteral("."));
            dialog->ListSeparatorEdit->setText(QStringLiteral(";"));
            return dialog->StoreEdits() ? 1 : 0;
        };
        form->show();
    }
    void TearDown() override
    {
        MainFormNetworks::TearDown();
        SettingsFileNameWithPath.clear();
    }
    size_t Heard(int line) const { return lines[line].line->Requests().size(); }
    qint64 ArchiveSize() const { return QFileInfo(archive).size(); }

    QTemporaryDir dir;
    QString archive = dir.filePath(QStringLiteral("trend.csv"));
};

TEST_P(MainFormExit, EndsTheProgramWithEverythingStoppedAndSettingsSavedOnce)
{
    // Network 0 polls the P350 with its measuring and trend windows, the trend recording.
    ASSERT_TRUE(AddNetwork(lines[0].Port()));
    QPointer<TNodeListForm> node = NodeWindow(0);
    ASSERT_NE(node, nullptr);
    node->NodeDetectStart();
    ASSERT_TRUE(WaitDevicesListed(node));
    form->GetNodeItem(0)->SetNodeLogFormVisible(true);
    TBaseHARTNetwork* network = node->HartNetwork();
    node->SetRowChecked(0, true);
    node->Action_PollingStartStop->trigger();
    ASSERT_TRUE(network->PollingStateIsProgress());
    QPointer<QWidget> measWindow = dynamic_cast<QWidget*>(network->GetDevice_(0)->DeviceMeasWin());
    ASSERT_FALSE(measWindow.isNull());
    node->DeviceListView()->setCurrentItem(node->DeviceListView()->topLevelItem(0));
    node->Action_TrendWindowOn->trigger();
    auto* trend = dynamic_cast<TGenTrendWindow*>(network->GetDevice_(0)->DeviceTrendWin());
    ASSERT_NE(trend, nullptr);
    QPointer<QWidget> trendWindow = trend;
    // Its samples would go with the program: that alone is asked, and Yes ends it.
    const QString trendQuestion = QStringLiteral("Closing the program closes every window. These trend windows hold samples; "
                                                 "any unsaved data will be lost!\r\n%1\r\nClose anyway?")
                                      .arg(trend->MyConnectedIDInStr());
    ASSERT_TRUE(trend->StartRecording()) << asked.join('|').toStdString();
    const qint64 started = ArchiveSize();
    ASSERT_TRUE(WaitFor([&] { return ArchiveSize() > started; }, 20000)) << "the archive grows while polling";

    // Network 1 detects on a line that never answers.
    sim::FaultSettings silent;
    silent.silentCount = 1000000;
    lines[1].line->SetFaults(silent);
    ASSERT_TRUE(AddNetwork(lines[1].Port()));
    QPointer<TNodeListForm> detecting = NodeWindow(1);
    ASSERT_NE(detecting, nullptr);
    const size_t before = Heard(1);
    detecting->NodeDetectStart();
    ASSERT_TRUE(WaitFor([&] { return Heard(1) > before; }));
    ASSERT_TRUE(detecting->HartNetwork()->DetectingIsProgress());

    form->MainFormAction_ParameterFileViewer->trigger();
    QPointer<QWidget> viewer;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (qobject_cast<TDeviceParameterEditorViewerForm*>(w) && w->isVisible())
            viewer = w;
    ASSERT_FALSE(viewer.isNull());

    int saves = 0;
    form->OnCollectNodeLogLayouts = [&] {
        ++saves;
        return form->VisibleNodeLogLayouts();
    };
    asked.clear();
    // A generous bound: the loop must end by itself well before it.
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [] { QCoreApplication::exit(99); });
    guard.start(60000);
    QTimer::singleShot(0, form.get(), [this] {
        if (GetParam() == TEnding::ExitAction)
            form->MainFormAction_Exit->trigger();
        else
            form->close();
    });
    const int rc = QApplication::exec();
    guard.stop();
    // The program would end here; the test process goes on, so the quit Qt
    // posted for the last window closed must not end a later test's dialog.
    QCoreApplication::removePostedEvents(qApp, QEvent::Quit);
    ASSERT_EQ(rc, 0) << "the event loop did not end";

    EXPECT_EQ(asked, QStringList {trendQuestion});
    EXPECT_EQ(saves, 1);
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(form->NodeNums(), 0);
    EXPECT_TRUE(node.isNull());
    EXPECT_TRUE(detecting.isNull());
    EXPECT_TRUE(measWindow.isNull());
    EXPECT_TRUE(trendWindow.isNull());
    EXPECT_FALSE(!viewer.isNull() && viewer->isVisible());
    for (QWidget* w : QApplication::topLevelWidgets())
        EXPECT_FALSE(w->isVisible()) << w->metaObject()->className() << " " << w->windowTitle().toStdString();

    // Past the answer time-out of whatever was under way, nothing more goes out or is archived.
    const size_t heard[] = {Heard(0), Heard(1)};
    const qint64 archived = ArchiveSize();
    Spin(1500);
    EXPECT_EQ(Heard(0), heard[0]);
    EXPECT_EQ(Heard(1), heard[1]);
    EXPECT_EQ(ArchiveSize(), archived);

    // The file holds the form and the log panel that was on when Exit came.
    TIniFile ini(SettingsFileNameWithPath);
    ASSERT_TRUE(ini.LoadOk()) << ini.ErrorString().toStdString();
    for (const char* key : {"Program_Version", "Left", "Top", "Width", "Height", "Maximized", "Dock_Layout",
                            "Project_Form_Visible"})
        EXPECT_TRUE(ini.ValueExists(mainsettings::kMainFormSection, QLatin1String(key))) << key;
    EXPECT_FALSE(ini.ValueExists(mainsettings::kMainFormSection, QStringLiteral("Main_Log_Visible")));
    EXPECT_FALSE(ini.ReadString(mainsettings::kMainFormSection, QStringLiteral("Dock_Layout"), QString()).isEmpty());
    TOneDockedSettingsPersistent record;
    ASSERT_TRUE(ReadSavedNodeLogLayout(SettingsFileNameWithPath, mainsettings::kNodeLogFormsSection, &record, lines[0].Port()));
    EXPECT_TRUE(record.FVisible);
    EXPECT_FALSE(
        ReadSavedNodeLogLayout(SettingsFileNameWithPath, mainsettings::kNodeLogFormsSection, &record, lines[1].Port()));
}

INSTANTIATE_TEST_SUITE_P(Endings, MainFormExit, ::testing::Values(TEnding::ExitAction, TEnding::WindowClose),
                         [](const ::testing::TestParamInfo<TEnding>& info) {
                             return info.param == TEnding::ExitAction ? std::string("FileExit")
                                                                      : std::string("MainWindowClosed");
                         });

} // namespace
