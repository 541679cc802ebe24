// The node window's device operations on a simulated line: which actions a
// row enables and which device window each one asks the device's node for,
// for the maker's models, the maker's generic device and a generic HART
// device; the trend close questions; saving and loading device settings.
#include "GuiWait.h"
#include "NodeOnSimLine.h"
#include "app/LaunchWindows.h"
#include "app/NodeListForm.h"
#include "comm/LogForm.h"
#include "controls/MessageBoxDialog.h"
#include "common/TestWindowFactory.h"
#include "core/MessageService.h"
#include "common/UserNumberText.h"
#include "core/parametercontener.h"
#include "devices/ZorDeviceWindows.h"
#include "echomap/BaseListMapWForm.h"
#include "devices/ZorHARTNetwork.h"
#include "hart/HARTZorGeneric.h"
#include "hart/integration/NetworkLineSupport.h"
#include "sim/HartMultidrop.h"
#include "sim/MakerDevice.h"
#include "sim/SimDevice.h"
#include "sim/SimLine.h"
#include "windows/TimeOutMsgForm.h"

#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QMenu>
#include <QToolBar>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include <deque>
#include <iterator>
#include <memory>

namespace {

// Needs neither network nor line: it pins down what the form sets up by itself, before a device is
// known.
TEST(NodeWindowActions, CaptionsHintsToolBarAndInitialState)
{
    TNodeListForm form(nullptr, 2);
    struct Case {
        QAction* action;
        const char* text;
        const char* hint;
        bool initiallyEnabled;
    };
    const Case cases[] = {
        {form.Action_DeviceDetecting, "Detect", "Search device", true},
        {form.Action_DeviceDetectingAll, "Detect All", "All Device search for the entire address range", true},
        {form.Action_StopDeviceDetecting, "Stop detect", "", false},
        {form.Action_PollingStartStop, "Polling", "", false},
        {form.Action_NodeSettings, "Node Settings", "", true},
        {form.Action_Connect, "Connect", "", true},
        {form.Action_Disconnect, "Disconnect", "", false},
        {form.Action_DeviceSettings, "Device Settings", "Remote Programming", false},
        {form.Action_LoadDeviceSettingsFromFile, "Load Settings from file...", "Load Device Settings from file", false},
        {form.Action_SaveDeviceSettingsToFile, "Save Settings to file...", "Save Device Settings to file", false},
        {form.Action_DeviceUserCalibration, "Device Calibration", "Remote Calibration", false},
        {form.Action_ClearSelectedDeviceCounters, "Clear Device counters", "Clear selected device TX, RX counters", false},
        {form.Action_ClearAllDeviceCounters, "Clear all device counters", "Clear all Device TX, RX counters", false},
        {form.Action_ShowDeviceEchoMapWindow, "Echo Diagram", "Show Echo Diagram window", false},
        {form.Action_CloseEchoMapWindow, "Echo Diagram Close", "Close Echo diagram window", false},
        {form.Action_AllMeasWindowOn, "All measuring window On", "", false},
        {form.Action_AllMeasWindowClose, "Close all measure window", "", false},
        {form.Action_SelectInvertMeasWindow, "Select invert", "", false},
        {form.Action_TrendWindowOn, "Trend On", "Show Device Trend Window", false},
        {form.Action_TrendWindowClose, "Trend Close", "Close Device Trend Window", false},
        {form.Action_AllTrendWindowOn, "All Trend Window On", "", false},
        {form.Action_AllTrendWindowClose, "Close All Trend Window", "", false},
        {form.Action_ShowDeviceStatusWindow, "Show Device Status Window", "", false},
        {form.Action_LogWindowOnOff, "Log Window On/Off", "", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.action->text(), QLatin1String(c.text));
        // An empty hint means "not compared": an action without a tool tip of its own returns one
        // made from its text, so expecting an empty string would fail.
        if (*c.hint) {
            EXPECT_EQ(c.action->toolTip(), QLatin1String(c.hint)) << c.text;
        }
        EXPECT_EQ(c.action->isEnabled(), c.initiallyEnabled) << c.text;
    }
    EXPECT_TRUE(form.Action_PollingStartStop->isCheckable());

    auto* toolBar = form.findChild<QToolBar*>();
    ASSERT_NE(toolBar, nullptr);
    EXPECT_EQ(toolBar->maximumHeight(), 27);
    // Order matters here, since the list is compared by position. The captions belong to the
    // buttons and may be shorter than the action's text: "Device Calibration" is "Calibration" on
    // the tool bar.
    const std::pair<QAction*, const char*> buttons[] = {
        {form.Action_DeviceDetecting, "Detect"}, {form.Action_DeviceDetectingAll, "Detect All"},
        {form.Action_NodeSettings, "Node Settings"}, {form.Action_DeviceSettings, "Device Settings"},
        {form.Action_PollingStartStop, "Polling"}, {form.Action_TrendWindowOn, "Trend On"},
        {form.Action_TrendWindowClose, "Trend Close"}, {form.Action_ShowDeviceEchoMapWindow, "Echo Diagram"},
        {form.Action_DeviceUserCalibration, "Calibration"},
    };
    QList<QAction*> shown;
    // Separators and hidden actions are passed over, so regrouping the buttons does not fail the
    // test, but reordering them does.
    for (QAction* a : toolBar->actions())
        if (a->isVisible() && !a->isSeparator())
            shown << a;
    // Fatal, because the loop below uses the same index for both lists and would run past the end
    // of the shorter one.
    ASSERT_EQ(shown.size(), int(std::size(buttons)));
    for (int i = 0; i < shown.size(); ++i) {
        EXPECT_EQ(shown[i], buttons[i].first) << i;
        auto* button = qobject_cast<QToolButton*>(toolBar->widgetForAction(shown[i]));
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->text(), QLatin1String(buttons[i].second)) << "the tool button's short caption";
    }

    // The device's settings, its file operations in the submenu "Device Setting".
    ASSERT_NE(form.ActionsView().DeviceSettingMenu(), nullptr);
    EXPECT_EQ(form.ActionsView().DeviceSettingMenu()->title(), QStringLiteral("Device Setting"));
    EXPECT_EQ(form.ActionsView().DeviceSettingMenu()->actions(),
              (QList<QAction*> {form.Action_DeviceSettings, form.Action_LoadDeviceSettingsFromFile,
                                form.Action_SaveDeviceSettingsToFile}));
    // Without rows nothing of a device can be chosen from the pop-up menu.
    form.ActionsView().PopupMenuAboutToShow();
    // These states are read after the call that prepares the pop-up menu, as a user would find
    // them on opening it.
    EXPECT_FALSE(form.ActionsView().DeviceSettingMenu()->isEnabled());
    EXPECT_FALSE(form.Action_ClearSelectedDeviceCounters->isEnabled());
    EXPECT_FALSE(form.Action_ClearAllDeviceCounters->isEnabled());
    EXPECT_FALSE(form.Action_TrendWindowOn->isEnabled());
}

enum class TNetKind { MakerModels, BaseFactory };

// The first device becomes row 0 and the second row 1; the name becomes part of the test's name.
struct TNetCase {
    const char* name;
    TNetKind net;
    sim::DeviceKind first, second;
};

// Detects two simulated devices with the network the parameter asks for, and records what the form
// asks, launches and reports. The tests derive their expectations from the nodes, so one body
// serves different device types.
class NodeDeviceOperations : public ::testing::TestWithParam<TNetCase> {
protected:
    void SetUp() override
    {
        hart->AddDevice(GetParam().first, 0);
        hart->AddDevice(GetParam().second, 1);
        line = std::make_unique<sim::SimLine>(hart);
        std::string error;
        ASSERT_TRUE(line->Start(&error)) << error;

        // The maker's models through the program's factory, or every device
        // through the base network's (the maker's generic list or a bare node).
        TBaseHARTNetwork* network = GetParam().net == TNetKind::MakerModels
            ? static_cast<TBaseHARTNetwork*>(new TZorHARTNetwork(nullptr, 4))
            : new TBaseHARTNetwork(nullptr, 4);
        // The trend tests hide, close and free windows, so the factory has to hand out real
        // objects here; test windows do without the program's own trend and measuring windows.
        windows.Trend = [](TDev_HartGeneric&) { return std::make_unique<nettest::TestTrendWindow>(); };
        windows.Meas = [](TDev_HartGeneric&) { return std::make_unique<nettest::TestMeasWindow>(); };
        network->SetWindowFactory(&windows);
        form = std::make_unique<TNodeListForm>(nullptr, 4);
        PutNodeOnSimLine(*form, network, line->SlavePath(), *log, 1);
        // Keeps the number of devices found by each detection, so a test can check both how often
        // detection ended and with what result.
        form->OnDeviceDetectEnd = [this](QObject*, int, int count) { detectEnds << count; };
        // Records the launch instead of opening a file dialog, for example "save:0" for saving row
        // 0's device. A test can so tell when the file operation would begin.
        form->OnLaunchLoadSaveDeviceSettings = [this](QWidget*, TDev_HartGeneric& node, bool save) {
            launches << QStringLiteral("%1:%2").arg(save ? "save" : "load").arg(node.MyDevID());
        };
        // Queued answers are used up in order, one for each question. Once the queue is empty the
        // request's default button is taken, or Ok if it names none.
        messages.Answerer = [this](const TMessageRequest& r) {
            asked << r.Text;
            if (!answers.empty()) {
                const TMsgButton a = answers.front();
                answers.pop_front();
                return a;
            }
            return r.DefaultButton != mb_None ? r.DefaultButton : mb_Ok;
        };
        form->show();
        form->TryConnectToCommunicationPort();
        // Checked before detection, so that a port that did not open is reported as such and not
        // as a detection that ran out of time.
        ASSERT_TRUE(Network()->ComEngine()->Connected());
        form->NodeDetectStart();
        ASSERT_TRUE(WaitFor([&] { return !detectEnds.isEmpty(); }, 30000));
        // Detection reports its end through a callback; the tests additionally need the network
        // idle and the form enabled before they trigger anything.
        ASSERT_TRUE(WaitFor([&] { return Idle(); }, 30000));
        ASSERT_EQ(form->RowCount(), 2);
    }

    void TearDown() override
    {
        // The form is taken down while the line still runs. It also has to go before the members
        // its callbacks write to, and several of those are declared after it.
        form.reset();
        line->Stop();
    }

    TBaseHARTNetwork* Network() const { return form->HartNetwork(); }
    // Uses the row as the network's device index, so the list and the network must keep the same
    // order.
    TDev_HartGeneric* Node(int row) const { return Network()->GetDevice_(row); }
    bool Idle() const { return Network()->GetSystemStatus() == sys_stat_IDLE && form->isEnabled(); }
    void Select(int row) { form->DeviceListView()->setCurrentItem(form->DeviceListView()->topLevelItem(row)); }
    // Which window the last action asked the node for.
    QString LastRequest() const { return windows.Requested.isEmpty() ? QString() : windows.Requested.last(); }

    // Shared with the line, so a test can change a device's values while the line is serving it.
    std::shared_ptr<sim::HartMultidrop> hart = std::make_shared<sim::HartMultidrop>();
    std::unique_ptr<sim::SimLine> line;
    std::unique_ptr<TLogForm> log = std::make_unique<TLogForm>(nullptr, 4, true);
    // Declared before the form, whose network keeps a pointer to it, and so destroyed after it.
    TestWindowFactory windows;
    TScriptedMessageService messages;
    // Must be declared after the service it refers to, so that it is gone before the service is.
    TMessageServiceScope messageScope {messages};
    std::unique_ptr<TNodeListForm> form;
    std::deque<TMsgButton> answers;
    QStringList asked;
    QStringList launches;
    QList<int> detectEnds;
};

// The node's own answers say which actions to expect, so the same body holds for a model with an
// echo diagram and for a bare HART device without one.
TEST_P(NodeDeviceOperations, EachActionFollowsTheRowAndOpensItsWindowOfTheRowsNode)
{
    for (int row = 0; row < 2; ++row) {
        SCOPED_TRACE(row);
        TDev_HartGeneric* node = Node(row);
        ASSERT_NE(node, nullptr);
        Select(row);
        // Settings files need both: a node that declares it can save and load, and an engine of
        // the maker's generic type. A plain HART engine fails the cast, and both file actions must
        // then be disabled.
        const bool maker = node->IsDevicePossibleSaveANDLoadSettings()
            && dynamic_cast<THART_ZorGeneric*>(node->DeviceHARTEngine()) != nullptr;
        EXPECT_TRUE(form->Action_DeviceSettings->isEnabled());
        EXPECT_EQ(form->Action_LoadDeviceSettingsFromFile->isEnabled(), maker);
        EXPECT_EQ(form->Action_SaveDeviceSettingsToFile->isEnabled(), maker);
        EXPECT_EQ(form->Action_DeviceUserCalibration->isEnabled(), node->DeviceCalibrateIsExist());
        EXPECT_EQ(form->Action_ShowDeviceEchoMapWindow->isEnabled(), node->IsDeviceHasEchoMapWindow());
        // Follows the device's ability and not an open window: it is expected enabled here
        // although no echo window has been opened for this row.
        EXPECT_EQ(form->Action_CloseEchoMapWindow->isEnabled(), node->IsDeviceHasEchoMapWindow());
        EXPECT_TRUE(form->Action_ClearSelectedDeviceCounters->isEnabled());
        EXPECT_TRUE(form->Action_TrendWindowOn->isEnabled());
        // In the second round row 0 already has its trend window open, so this also shows that the
        // action looks at the selected row's node and not at the whole network.
        EXPECT_FALSE(form->Action_TrendWindowClose->isEnabled()) << "no trend window yet";

        form->ActionsView().PopupMenuAboutToShow();
        // Checked after the pop-up menu was prepared, because that is when a user would see this
        // action's state.
        EXPECT_EQ(form->Action_ShowDeviceStatusWindow->isEnabled(), node->IsDeviceHasStatusWindow());
        EXPECT_TRUE(form->ActionsView().DeviceSettingMenu()->isEnabled());

        form->Action_DeviceSettings->trigger();
        // The factory notes the name of each window asked for. Comparing the last one with the
        // node's own name for that kind catches an action that asks for another window or another
        // row's node.
        EXPECT_EQ(LastRequest(), node->WindowName(TDevWindowKind::Programming));
        if (form->Action_DeviceUserCalibration->isEnabled()) {
            form->Action_DeviceUserCalibration->trigger();
            EXPECT_EQ(LastRequest(), node->WindowName(TDevWindowKind::UserCalibration));
        }
        if (form->Action_ShowDeviceStatusWindow->isEnabled()) {
            form->Action_ShowDeviceStatusWindow->trigger();
            EXPECT_EQ(LastRequest(), node->WindowName(TDevWindowKind::Status));
        }
        if (form->Action_ShowDeviceEchoMapWindow->isEnabled()) {
            form->Action_ShowDeviceEchoMapWindow->trigger();
            // Having an echo window and being able to fill it are separate questions. A node can
            // enable the action and still lack support for the diagram; the user then gets a
            // message instead of a window.
            if (node->IsDeviceSupportedEchoMapWindow()) {
                EXPECT_EQ(LastRequest(), node->WindowName(TDevWindowKind::EchoMap));
            } else {
                ASSERT_FALSE(asked.isEmpty());
                EXPECT_TRUE(asked.last().startsWith(QStringLiteral("Attention! The echo diagram")));
            }
        }
        form->Action_TrendWindowOn->trigger();
        EXPECT_EQ(LastRequest(), node->WindowName(TDevWindowKind::Trend));
        ASSERT_NE(node->DeviceTrendWin(), nullptr);
        // The action doubles as an indicator: its check mark shows that the selected row's trend
        // window is on view.
        EXPECT_TRUE(form->Action_TrendWindowOn->isChecked());
        EXPECT_TRUE(form->Action_TrendWindowClose->isEnabled());
    }
}

TEST_P(NodeDeviceOperations, CountersClearForTheSelectedRowOrAll)
{
    // Counts as exchanges leave them.
    for (int row = 0; row < 2; ++row) {
        // Both rows get counts, so clearing row 1 can be told from clearing both: row 0 must still
        // hold its counts afterwards.
        Network()->GetDevice(row)->IncTxCount();
        Network()->GetDevice(row)->IncRxCount();
        ASSERT_GT(Network()->GetDevice(row)->TxCount(), 0);
    }
    Select(1);
    form->Action_ClearSelectedDeviceCounters->trigger();
    EXPECT_EQ(Network()->GetDevice(1)->TxCount(), 0);
    EXPECT_EQ(Network()->GetDevice(1)->RxCount(), 0);
    EXPECT_GT(Network()->GetDevice(0)->TxCount(), 0);
    // Prepares the pop-up menu again, so that "clear all" has its current state before it is
    // checked and triggered.
    form->ActionsView().PopupMenuAboutToShow();
    ASSERT_TRUE(form->Action_ClearAllDeviceCounters->isEnabled());
    form->Action_ClearAllDeviceCounters->trigger();
    EXPECT_EQ(Network()->GetDevice(0)->TxCount(), 0);
}

// The first pair goes through the model factory and the second through the base network's. The
// lambda makes the case names part of the test names, so they may hold only letters, digits and
// underscores and must differ.
INSTANTIATE_TEST_SUITE_P(Devices, NodeDeviceOperations,
                         ::testing::Values(TNetCase {"P350andKR610", TNetKind::MakerModels, sim::DeviceKind::P350, sim::DeviceKind::KR610},
                                           TNetCase {"MakersGenericAndGenericHart", TNetKind::BaseFactory, sim::DeviceKind::ZorOther,
                                                     sim::DeviceKind::Hart7}),
                         [](const ::testing::TestParamInfo<TNetCase>& info) { return std::string(info.param.name); });

// The maker's models only: the trend questions and the settings file operations.
class NodeMakerDeviceOperations : public NodeDeviceOperations {};

// The three answers build on one another: Cancel leaves the window shown for No to hide, and the
// hidden one is then there for Yes to free.
TEST_P(NodeMakerDeviceOperations, TrendCloseAsksBeforeDataAreThrownAway)
{
    Select(0);
    form->Action_TrendWindowOn->trigger();
    ASSERT_NE(Node(0)->DeviceTrendWin(), nullptr);
    const QString question = QStringLiteral("Are you sure to close the window (trend)? Any unsaved data will be lost!\r\n"
                                            "If you just want to hide the window, select \"No\"!");
    // Cancel: nothing changes.
    answers = {mb_Cancel};
    form->Action_TrendWindowClose->trigger();
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked.last(), question);
    ASSERT_NE(Node(0)->DeviceTrendWin(), nullptr);
    EXPECT_TRUE(Node(0)->DeviceTrendWin()->Visible());
    // No: only hidden, the data stay.
    answers = {mb_No};
    form->Action_TrendWindowClose->trigger();
    ASSERT_NE(Node(0)->DeviceTrendWin(), nullptr);
    EXPECT_FALSE(Node(0)->DeviceTrendWin()->Visible());
    // The two actions part here: "Trend On" follows visibility and loses its mark, while "Trend
    // Close" follows the window's existence and stays enabled.
    EXPECT_FALSE(form->Action_TrendWindowOn->isChecked());
    EXPECT_TRUE(form->Action_TrendWindowClose->isEnabled()) << "the hidden window still exists";
    // Yes: freed.
    answers = {mb_Yes};
    form->Action_TrendWindowClose->trigger();
    // A null pointer is how the node shows that the window has been freed and not merely hidden.
    EXPECT_EQ(Node(0)->DeviceTrendWin(), nullptr);
    EXPECT_FALSE(form->Action_TrendWindowClose->isEnabled());
}

TEST_P(NodeMakerDeviceOperations, ClosingATrendWindowItselfAsksBeforeFreeingItsData)
{
    Select(1);
    form->Action_TrendWindowOn->trigger();
    IDevTrendWindow* trend = Node(1)->DeviceTrendWin();
    ASSERT_NE(trend, nullptr);
    // Fatal, because the loop below calls this handler directly, and calling an empty
    // std::function throws.
    ASSERT_TRUE(trend->OnTrendWinCloseQwery) << "a window shown through the network gets its close query";
    struct Case {
        TTrendWinCloseSettings setting;
        TMsgButton answer;
        TTrendWinCloseSettings result;
        int questions;
    };
    // From left to right: what the window proposes, the user's answer, what is to happen and how
    // many questions are asked. A proposed free answered with No turns into hiding, and Cancel
    // into no action at all.
    const Case cases[] = {
        {twcs_WinCloseFree, mb_Cancel, twcs_None, 1},
        {twcs_WinCloseFree, mb_No, twcs_WinCloseHide, 1},
        {twcs_WinCloseFree, mb_Yes, twcs_WinCloseFree, 1},
        {twcs_WinCloseHide, mb_Yes, twcs_WinCloseHide, 0}, // hiding loses nothing: no question
    };
    for (const Case& c : cases) {
        asked.clear();
        answers = {c.answer};
        TTrendWinCloseSettings how = c.setting;
        // The second argument goes both ways: it enters with the window's proposal and returns
        // with the decision.
        trend->OnTrendWinCloseQwery(nullptr, how);
        EXPECT_EQ(how, c.result) << int(c.setting) << " " << c.answer;
        EXPECT_EQ(asked.size(), c.questions);
        // The hiding case asks nothing and leaves its Yes in the queue, where it would answer some
        // later question.
        answers.clear();
    }
}

// With two windows open, a single question shows that the "to all" answers and Cancel settle the
// matter for both at once.
TEST_P(NodeMakerDeviceOperations, CloseAllTrendWindowsTakesYesOrNoToAll)
{
    struct Case {
        TMsgButton first;
        int questions;
        bool freed, visible;
    };
    // YesToAll frees both windows and NoToAll keeps them hidden, while Cancel leaves them on view.
    // The visible column does not count where the windows are freed, as there is nothing left to
    // ask.
    const Case cases[] = {
        {mb_YesToAll, 1, true, false},
        {mb_NoToAll, 1, false, false},
        {mb_Cancel, 1, false, true},
    };
    for (const Case& c : cases) {
        form->Action_AllTrendWindowOn->trigger();
        // Makes sure that both windows are on view before the question; otherwise a single
        // question would prove nothing about the second one.
        ASSERT_EQ(Network()->VisibleTrendWindowNumbers(), 2);
        asked.clear();
        answers = {c.first};
        form->Action_AllTrendWindowClose->trigger();
        EXPECT_EQ(asked.size(), c.questions) << c.first;
        for (int row = 0; row < 2; ++row) {
            IDevTrendWindow* trend = Node(row)->DeviceTrendWin();
            EXPECT_EQ(trend == nullptr, c.freed) << c.first;
            if (trend) {
                EXPECT_EQ(trend->Visible(), c.visible) << c.first;
            }
        }
        // Start the next case from two shown windows.
        for (int row = 0; row < 2; ++row)
            if (Node(row)->DeviceTrendWin())
                Node(row)->CloseDevTrendWin(true);
    }
}

TEST_P(NodeMakerDeviceOperations, SaveReReadsTheDeviceUnlessJustReadAndLoadReadsItsStatusFirst)
{
    QDateTime now = QDateTime::currentDateTime();
    // The form asks this function for the time, and the lambda reads the local variable by
    // reference. Moving the variable therefore ages the last read without any real waiting.
    form->CurrentTime = [&] { return now; };
    Select(0);
    ASSERT_TRUE(form->Action_SaveDeviceSettingsToFile->isEnabled());
    form->Action_SaveDeviceSettingsToFile->trigger();
    // trigger() returns while the device is still being read; the launch comes later, from the
    // event loop that WaitFor runs.
    EXPECT_TRUE(launches.isEmpty()) << "the file is written only after the device was read";
    ASSERT_TRUE(WaitFor([&] { return !launches.isEmpty() && Idle(); }, 60000));
    EXPECT_EQ(launches, QStringList {"save:0"});
    EXPECT_TRUE(asked.isEmpty()) << asked.join(QLatin1Char('|')).toStdString();

    // Within 10 seconds, the same device: saved at once.
    now = now.addSecs(10);
    // Exactly 10 seconds have gone by on the form's clock, so this pins the limit itself as still
    // fresh.
    form->Action_SaveDeviceSettingsToFile->trigger();
    EXPECT_EQ(launches, (QStringList {"save:0", "save:0"}));
    // Idle straight after the trigger shows that no new read was started for this save.
    EXPECT_TRUE(Idle());

    // Another device: read first.
    Select(1);
    form->Action_SaveDeviceSettingsToFile->trigger();
    // The clock has not moved since the last save, so the change of device alone must force this
    // read.
    EXPECT_EQ(launches.size(), 2);
    ASSERT_TRUE(WaitFor([&] { return launches.size() == 3 && Idle(); }, 60000));
    EXPECT_EQ(launches.last(), QStringLiteral("save:1"));

    // Later than 10 seconds: read again.
    now = now.addSecs(11);
    // Row 1 is still selected and was read 11 seconds ago on the form's clock, so only the age of
    // the read can cause another one.
    form->Action_SaveDeviceSettingsToFile->trigger();
    EXPECT_EQ(launches.size(), 3);
    ASSERT_TRUE(WaitFor([&] { return launches.size() == 4 && Idle(); }, 60000));

    // Without the re-read setting: at once.
    form->SetRefreshSettingsBeforeSave(false);
    Select(0);
    form->Action_SaveDeviceSettingsToFile->trigger();
    // Row 0 was last read 21 seconds ago, and row 1 has been read since, so either rule would have
    // asked for a read had the setting been on.
    EXPECT_EQ(launches.size(), 5);

    form->Action_LoadDeviceSettingsFromFile->trigger();
    // Loading does not go by the setting that was just switched off: it still waits for an
    // exchange with the device before it launches.
    EXPECT_EQ(launches.size(), 5) << "the status is read first";
    ASSERT_TRUE(WaitFor([&] { return launches.size() == 6 && Idle(); }, 60000));
    EXPECT_EQ(launches.last(), QStringLiteral("load:0"));
}

// "Save Settings to file..." and "Load Settings from file..." as the user
// runs them with the program's parameter editor: the file holds what the
// P350 holds (its parameters come by pages), and it goes back into the
// device after the device's values were changed, the hidden group's
// parameters with it.
TEST_P(NodeMakerDeviceOperations, ASettingsFileSavedFromTheDeviceLoadsBackIntoIt)
{
    // Device 0 is the first of the pair, the P350. The test needs the simulated device itself to
    // set values behind the program's back and to see what arrives.
    auto p350 = std::dynamic_pointer_cast<sim::MakerDevice>(hart->Device(0));
    ASSERT_TRUE(p350);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("p350.par"));
    // Puts the program's own launcher in place of the fixture's recorder, so a real file is
    // written and read.
    form->OnLaunchLoadSaveDeviceSettings = LaunchLoadSaveDeviceSettings;
    // Serves both the saving and the loading dialog: it picks the same path without showing
    // anything and reports acceptance. Any other form is turned down with 0.
    messages.FormRunner = [&](QObject* f) -> int {
        auto* d = qobject_cast<QFileDialog*>(f);
        if (!d)
            return 0;
        d->selectFile(path);
        return QDialog::Accepted;
    };
    answers = {};
    messages.Answerer = [this](const TMessageRequest& r) {
        asked << r.Text;
        // Yes goes only to the question that follows a successful check of the parameters. Other
        // questions get the cautious answer, so an unexpected one does not push the load onward.
        return r.Text.startsWith(QStringLiteral("The checking parameters are completed succesfully!")) ? mb_Yes
                                                                                                     : SafeAnswer(r.Buttons);
    };
    // A damping the built-in list does not start with: the file must take it from the device.
    const double damping = 12.5, unitFactor = p350->Param(7).value;
    ASSERT_TRUE(p350->SetParam(6, damping));
    Select(0);
    form->Action_SaveDeviceSettingsToFile->trigger();
    // The file can appear while the program is still at work, so the wait also asks for an idle
    // node before the file is read.
    ASSERT_TRUE(WaitFor([&] { return QFileInfo::exists(path) && Idle(); }, 60000)) << asked.join(QLatin1Char('|')).toStdString();
    QFile saved(path);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    // The file writes numbers with the user's decimal separator (its header
    // names it), each with the unit the device gave it.
    const TParameterItem* p06 = Node(0)->DeviceParameterHolder()->Parameters()->GetItemByPID(6);
    ASSERT_NE(p06, nullptr);
    // Without a unit the text built below would have an empty Unit field and would no longer show
    // that the unit came from the device.
    ASSERT_FALSE(p06->ValueUnitDim().isEmpty());
    // Built from the node's own unit text and code. The value passes through the user's number
    // format: with a decimal comma, 12.5 is expected as 12,5.
    const QString item = QStringLiteral(R"(<Item ID="6" Type="0" Value="%1" Unit="%2" UnitCode="%3" />)")
                             .arg(SystemDecimalText("12.5"), p06->ValueUnitDim())
                             .arg(p06->ValueUnitDimCode());
    const QByteArray bytes = saved.readAll();
    EXPECT_TRUE(bytes.contains(item.toUtf8())) << "the file holds what the device holds\n" << bytes.left(2000).toStdString();

    // The device changes; the node's table calls parameter 7 hidden.
    ASSERT_TRUE(p350->SetParam(6, damping + 5));
    // Both values now differ from the file, the damping at 17.5 and the factor at twice its old
    // value. If the load sent nothing they would stay that way, and the checks below would fail.
    ASSERT_TRUE(p350->SetParam(7, unitFactor * 2));
    Node(0)->DeviceParameterHolder()->Parameters()->GetItemByPID(7)->SetParamGroup(pt_Hidden);
    asked.clear();
    // Remembers where the line's record stands, so that the requests of the save and of the
    // detection are not counted as writes of the load.
    const size_t requests = line->Requests().size();
    form->Action_LoadDeviceSettingsFromFile->trigger();
    // An exact comparison works because 12.5 has an exact binary form, so neither the text in the
    // file nor a float changes it.
    ASSERT_TRUE(WaitFor([&] { return p350->Param(6).value == damping && Idle(); }, 60000))
        << asked.join(QLatin1Char('|')).toStdString();
    // A tolerance is needed here: the factor may be rounded on its way through the file's text and
    // a float.
    EXPECT_NEAR(p350->Param(7).value, unitFactor, 1e-6) << "the hidden group comes from the file too";
    EXPECT_FALSE(asked.join(QLatin1Char('|')).contains(QStringLiteral("busy"))) << asked.join(QLatin1Char('|')).toStdString();
    // Counts the requests with command 132 sent since the load began. More than one is needed to
    // show that the parameters did not travel in a single request.
    int writes = 0;
    for (size_t i = requests; i < line->Requests().size(); ++i)
        writes += nettest::ParseRequest(line->Requests()[i].bytes).command == 132 ? 1 : 0;
    EXPECT_GT(writes, 1) << "the parameters went out one by one";
}

// "Save Settings to file..." and "Load Settings from file..." open their
// file dialog over the node window, centred on it, not at the screen's corner
// over a helper window that never shows.
TEST_P(NodeMakerDeviceOperations, SettingsFileDialogsStandOverTheNodeWindow)
{
    TMessageBoxService boxes;
    // Takes the place of the fixture's scripted service inside this test, because a dialog has a
    // parent and a position worth checking only if it really runs. The timer below therefore has
    // to close it.
    TMessageServiceScope realBoxes(boxes);
    form->OnLaunchLoadSaveDeviceSettings = LaunchLoadSaveDeviceSettings;
    // Well away from the screen's corner: the centre lies near (650, 410), so a dialog left in the
    // corner cannot pass the check at the end.
    form->setGeometry(300, 200, 700, 420);
    struct TSeen {
        QString Over;
        QPoint Centre;
    };
    QList<TSeen> seen;
    QTimer poll;
    // A modal dialog holds up the code that opened it, but timers go on firing in its event loop.
    // That is how the test gets hold of the dialog, looks at it and closes it.
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        // The dialog may be active before it is on view and has its final place; the next tick, 20
        // ms later, tries again.
        if (!dialog || !dialog->isVisible())
            return;
        QWidget* owner = dialog->parentWidget() ? dialog->parentWidget()->window() : nullptr;
        // The window is recognised by its address and not by its title, so another window with the
        // same caption would not get the mark.
        seen << TSeen {owner ? owner->windowTitle() + (owner == form.get() ? QStringLiteral(" (node)") : QString()) : QStringLiteral("none"),
                       dialog->frameGeometry().center()};
        // Ends the dialog as a user's Cancel would, so no file is chosen and the held-up action
        // can finish.
        dialog->reject();
    });
    poll.start(20);
    Select(0);
    // Without the re-read the save goes straight to its dialog, and the test does not spend time
    // reading the device.
    form->SetRefreshSettingsBeforeSave(false);
    form->Action_SaveDeviceSettingsToFile->trigger();
    ASSERT_TRUE(WaitFor([&] { return seen.size() == 1 && Idle(); }, 30000));
    form->Action_LoadDeviceSettingsFromFile->trigger();
    ASSERT_TRUE(WaitFor([&] { return seen.size() == 2 && Idle(); }, 30000));
    poll.stop();
    for (const TSeen& s : seen) {
        EXPECT_TRUE(s.Over.endsWith(QStringLiteral(" (node)"))) << "the dialog stands over " << s.Over.toStdString();
        // The 40 pixels leave room for window frames and small shifts in placing, yet are far less
        // than the distance to the corner.
        EXPECT_NEAR(s.Centre.x(), form->frameGeometry().center().x(), 40) << "centred on the node window";
        EXPECT_NEAR(s.Centre.y(), form->frameGeometry().center().y(), 40);
    }
}

// An echo window that only counts what the node asks of it.
class CountingEchoWindow : public IDevAuxWindow {
public:
    void Show() override { ++Shown; }
    int ShowModal() override { return mrOk; }
    void Close() override {}
    // Close does nothing here, so the window counts as showing from its first Show onwards.
    bool Showing() const override { return Shown > 0; }
    bool Modal() const override { return false; }
    void CloseWithResult(int) override {}
    void SetCaption(const QString&) override {}
    void SetRefreshEnabled(bool) override {}
    int Shown = 0;
};

// The notice is looked for from inside the factory, the one moment when the window is being made;
// before and after it none may be on view.
TEST_P(NodeMakerDeviceOperations, EchoDiagramIsMadeUnderALoadingNotice)
{
    QStringList notices;
    auto visibleNotices = [] {
        QStringList titles;
        // Searches the application's top-level windows, so a notice is found whoever made it.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* n = qobject_cast<TTimeOutMsgForm*>(w); n && n->isVisible())
                titles << n->MessageTitleText();
        return titles;
    };
    // Only borrowed: the window itself is handed on through the unique_ptr, and this pointer lets
    // the test read its counter.
    CountingEchoWindow* made = nullptr;
    windows.EchoMap = [&](TDev_HartGeneric&) {
        notices << visibleNotices();
        auto w = std::make_unique<CountingEchoWindow>();
        made = w.get();
        return w;
    };
    Select(0);
    ASSERT_TRUE(form->Action_ShowDeviceEchoMapWindow->isEnabled());
    ASSERT_TRUE(Node(0)->IsDeviceSupportedEchoMapWindow()) << "the simulated P350 reads its tables by pages";
    form->Action_ShowDeviceEchoMapWindow->trigger();
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(notices, QStringList {QStringLiteral("Loading progress... please wait!")});
    EXPECT_EQ(made->Shown, 1);
    EXPECT_TRUE(visibleNotices().isEmpty()) << "the notice goes once the window is there";
    // A window that exists is just shown again.
    form->Action_ShowDeviceEchoMapWindow->trigger();
    // The count rises on the same object while the list of notices stays at one entry, so the
    // factory was not asked a second time.
    EXPECT_EQ(made->Shown, 2);
    EXPECT_EQ(notices.size(), 1);
    EXPECT_TRUE(visibleNotices().isEmpty());
}

// The model's own echo window, made the first time: the node window's notice
// stands over it meanwhile, and it is the only one (the window adds none of
// its own, placed nowhere); none stays once the window shows its first read.
TEST_P(NodeMakerDeviceOperations, FirstEchoWindowShowsOnlyTheNodeWindowsNotice)
{
    TZorDeviceWindows models;
    // Swaps in the maker's own windows for the echo diagram only; trend and measuring windows
    // remain the fixture's test windows.
    windows.EchoMap = [&](TDev_HartGeneric& n) { return models.CreateDevEchoMapWin(n); };
    // Notes each notice at the moment it is shown, together with the window it stands over.
    // Polling could miss one that shows only briefly.
    struct TNoticeWatch : QObject {
        QWidget* Over = nullptr;
        QStringList Shown;
        bool eventFilter(QObject* o, QEvent* e) override
        {
            if (auto* n = qobject_cast<TTimeOutMsgForm*>(o); n && e->type() == QEvent::Show)
                Shown << QStringLiteral("%1 over %2")
                             .arg(n->MessageTitleText(), n->parentWidget() && n->parentWidget()->window() == Over
                                                             ? "the node window" : "nothing");
            // False passes the event on, so watching changes nothing in how the program runs.
            return false;
        }
    } watch;
    watch.Over = form->window();
    // Installed on the application object, the filter sees the events of all widgets in this
    // thread, including notices that do not exist yet.
    qApp->installEventFilter(&watch);
    Select(0);
    ASSERT_TRUE(form->Action_ShowDeviceEchoMapWindow->isEnabled());
    form->Action_ShowDeviceEchoMapWindow->trigger();
    // Waits for the window and for the end of its first read, since a notice may rightly be on
    // view until then.
    ASSERT_TRUE(WaitFor([&] { return Node(0)->IsDeviceShowingEchoMapWindow() && Idle(); }, 30000));
    // Gives a late notice another 200 ms to appear while the filter is still watching.
    Spin(200);
    qApp->removeEventFilter(&watch);
    // Comparing the whole list catches a second notice as well as one that stands over nothing.
    EXPECT_EQ(watch.Shown, QStringList {QStringLiteral("Loading progress... please wait! over the node window")});
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (auto* n = qobject_cast<TTimeOutMsgForm*>(w)) {
            EXPECT_FALSE(n->isVisible()) << "a notice stays";
        }
    }
    form->Action_CloseEchoMapWindow->trigger();
}

// Detect All while the P350's echo window reads (its first read, right after
// it opened) waits for that read and then finds both devices; it was refused
// and left the device list empty.
TEST_P(NodeMakerDeviceOperations, DetectAllWhileTheEchoWindowReadsFindsEveryDevice)
{
    TZorDeviceWindows models;
    windows.EchoMap = [&](TDev_HartGeneric& n) { return models.CreateDevEchoMapWin(n); };
    Select(0);
    ASSERT_TRUE(form->Action_ShowDeviceEchoMapWindow->isEnabled());
    form->Action_ShowDeviceEchoMapWindow->trigger();
    // Fatal, because the test means something only if the echo window's read is still under way
    // when detection is asked for.
    ASSERT_NE(Network()->GetSystemStatus(), sys_stat_IDLE) << "the echo window reads";
    // Drops the entry left by the detection in SetUp, so the wait below ends only with the new
    // one.
    detectEnds.clear();
    ASSERT_TRUE(form->Action_DeviceDetectingAll->isEnabled());
    form->Action_DeviceDetectingAll->trigger();
    // A longer limit than elsewhere: the running read has to end first, and then the entire
    // address range is searched.
    ASSERT_TRUE(WaitFor([&] { return !detectEnds.isEmpty(); }, 120000));
    ASSERT_TRUE(WaitFor([&] { return Idle(); }, 30000));
    // A single entry of 2 means that one detection ran to its end and found both devices; a
    // refused one would give no entry or another count.
    EXPECT_EQ(detectEnds, QList<int>{2});
    EXPECT_EQ(form->RowCount(), 2);
}

// The derived fixture is a suite of its own and needs its own instantiation. It runs only the
// tests defined for it, with the maker's pair alone, since they rely on settings files and an echo
// diagram.
INSTANTIATE_TEST_SUITE_P(Devices, NodeMakerDeviceOperations,
                         ::testing::Values(TNetCase {"P350andKR610", TNetKind::MakerModels, sim::DeviceKind::P350, sim::DeviceKind::KR610}),
                         [](const ::testing::TestParamInfo<TNetCase>& info) { return std::string(info.param.name); });

} // namespace
