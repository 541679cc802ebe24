// The node window on a simulated line: connect, detect, the device list and
// the network list fed from it, devices that stop answering, the batch error
// questions and the node-settings dialog.
#include "GuiWait.h"
#include "common/ShownTexts.h"
#include "common/WidgetEventCounter.h"
#include "echomap/gui/RightClickMenu.h"
#include "windows/gui/TypeKeys.h"
#include "NodeOnSimLine.h"
#include "windows/DeviceHozzaferesForm.h"
#include "app/NodeActionRules.h"
#include "app/NodeListForm.h"
#include "app/NodeokListForm.h"
#include "app/NodeStatusPanelView.h"
#include "app/ScanningNetworkForm.h"
#include "comm/LogForm.h"
#include "controls/MessageBoxDialog.h"
#include "core/MessageService.h"
#include "core/TextFormat.h"
#include "hart/DeviceIdentData.h"
#include "windows/DevIdentityValues.h"
#include "hart/integration/NetworkLineSupport.h"
#include "sim/HartMultidrop.h"
#include "sim/SimDevice.h"
#include "sim/SimLine.h"

#include <QAbstractButton>
#include <QPushButton>
#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QKeyEvent>
#include <QLayout>
#include <QMap>
#include <QTemporaryDir>
#include <QTimer>
#include <QHeaderView>
#include <QImage>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <iostream>
#include <thread>
#include <cerrno>
#include <cstdlib>
#include <memory>

namespace {

// Presses a button of whatever message box opens next, one answer per box.
class MessageBoxClicker {
public:
    explicit MessageBoxClicker(std::vector<QMessageBox::StandardButton> answers)
        : FAnswers(std::move(answers))
    {
        QObject::connect(&FTimer, &QTimer::timeout, [this] { Poll(); });
        FTimer.start(10);
    }
    QStringList Texts;
    QList<QMessageBox::StandardButtons> Buttons;
    // Each box's button captions, as the user reads them, by standard button.
    QList<QMap<QMessageBox::StandardButton, QString>> Captions;

private:
    void Poll()
    {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || box == FLast)
            return;
        FLast = box;
        Texts << box->text();
        Buttons << box->standardButtons();
        QMap<QMessageBox::StandardButton, QString> captions;
        for (QAbstractButton* b : box->buttons())
            captions[box->standardButton(b)] = b->text().remove(QLatin1Char('&'));
        Captions << captions;
        const QMessageBox::StandardButton answer
            = size_t(Texts.size()) <= FAnswers.size() ? FAnswers[Texts.size() - 1] : FAnswers.back();
        if (QAbstractButton* b = box->button(answer))
            b->click();
        else
            box->reject();
    }
    std::vector<QMessageBox::StandardButton> FAnswers;
    QPointer<QMessageBox> FLast;
    QTimer FTimer;
};

// The names of the node window's actions, for readable expectations.
const char* const kActionNames[na_Count] = {
    "Detect", "DetectAll", "StopDetect", "Polling", "NodeSettings", "Connect", "Disconnect", "DeviceSettings",
    "LoadSettings", "SaveSettings", "Calibration", "ClearCounters", "ClearAllCounters", "AllMeasOn", "AllMeasClose",
    "SelectInvert", "StatusWindow", "LogWindow", "TrendOn", "TrendClose", "AllTrendOn", "AllTrendClose", "Echo",
    "EchoClose",
};

QString Names(const std::array<bool, na_Count>& on)
{
    QStringList names;
    for (int i = 0; i < na_Count; ++i)
        if (on[size_t(i)])
            names << QLatin1String(kActionNames[i]);
    return names.join(QLatin1Char(' '));
}

// What the window's actions show now: enabled ones, then "| " and the ticked ones.
QString Shown(const TNodeListForm& form)
{
    std::array<bool, na_Count> enabled {}, checked {};
    for (int i = 0; i < na_Count; ++i) {
        const QAction* a = form.ActionsView().Action(TNodeAction(i));
        enabled[size_t(i)] = a->isEnabled();
        checked[size_t(i)] = a->isCheckable() && a->isChecked();
    }
    return Names(enabled) + QStringLiteral(" | ") + Names(checked);
}

QString Derived(const TNodeWindowState& s)
{
    const TNodeActionStates a = NodeActionStates(s);
    return Names(a.Enabled) + QStringLiteral(" | ") + Names(a.Checked);
}

// The window shows what its own state gives, and what the step expects.
void ExpectActions(const TNodeListForm& form, const char* step, const QString& expected)
{
    SCOPED_TRACE(step);
    EXPECT_EQ(Shown(form), Derived(form.ActionsView().Snapshot())) << "an action set outside the one owner";
    EXPECT_EQ(Shown(form).toStdString(), expected.toStdString());
}

class NodeWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        p350 = std::dynamic_pointer_cast<sim::SimDevice>(hart->AddDevice(sim::DeviceKind::P350, 0));
        kr610 = std::dynamic_pointer_cast<sim::SimDevice>(hart->AddDevice(sim::DeviceKind::KR610, 1));
        line = std::make_unique<sim::SimLine>(hart);
        std::string error;
        ASSERT_TRUE(line->Start(&error)) << error;

        form = std::make_unique<TNodeListForm>(nullptr, 4);
        // The program's device factory, with measuring windows as the window subsystem gives them.
        PutNodeOnSimLine(*form, new nettest::TestNetwork, line->SlavePath(), *log, 2);
        form->SetDownloadAutomatikDeviceInfoTagAndMessage(true);
        messages.Answerer = [this](const TMessageRequest& r) {
            asked << r.Text;
            return r.DefaultButton != mb_None ? r.DefaultButton : mb_Ok;
        };
        // As the main form feeds its network list.
        list.AddNode(4, Engine()->Port(), true, 0, QString());
        form->OnDeviceDetectEnd = [this](QObject*, int node, int count) {
            list.DelAllDeviceByNode(node);
            detectEnds << count;
        };
        form->OnAddDeviceToNode = [this](QObject*, int node, int dev, const QString& name, const TDevice&,
                                         uint8_t count, const QString& status) {
            list.UpdateNodeDeviceNumID(node, count);
            list.AddDeviceByNode(node, dev, name, false, status, NowDateTime());
        };
        form->show();
    }

    void TearDown() override
    {
        form.reset();
        line->Stop();
    }

    TComEngine* Engine() const { return form->HartNetwork()->ComEngine(); }
    bool Idle() const { return form->HartNetwork()->GetSystemStatus() == sys_stat_IDLE && form->isEnabled(); }

    // A lost pseudo-terminal's number soon serves another test's line (ctest
    // runs them side by side): a Connect while the port is gone must name a
    // port that cannot come back.
    void PortGoneForGood()
    {
        ASSERT_TRUE(goneDir.isValid());
        Engine()->SetPort(goneDir.filePath(QStringLiteral("gone")));
    }

    // The modem back after a lost port, on a fresh line the transport is set to.
    void FreshLine()
    {
        line->Stop();
        line = std::make_unique<sim::SimLine>(hart);
        std::string error;
        ASSERT_TRUE(line->Start(&error)) << error;
        Engine()->SetPort(QString::fromStdString(line->SlavePath()));
    }

    // Connects, detects and waits for the tag and message read that follows.
    void ConnectAndDetect()
    {
        form->TryConnectToCommunicationPort();
        ASSERT_TRUE(Engine()->Connected());
        form->NodeDetectStart();
        ASSERT_TRUE(WaitFor([&] { return !detectEnds.isEmpty(); }, 30000));
        ASSERT_TRUE(WaitFor([&] { return Idle(); }, 30000));
    }

    std::shared_ptr<sim::HartMultidrop> hart = std::make_shared<sim::HartMultidrop>();
    std::shared_ptr<sim::SimDevice> p350, kr610;
    std::unique_ptr<sim::SimLine> line;
    QTemporaryDir goneDir;
    std::unique_ptr<TLogForm> log = std::make_unique<TLogForm>(nullptr, 4, true);
    TNodeokListForm list;
    TScriptedMessageService messages;
    TMessageServiceScope messageScope {messages};
    std::unique_ptr<TNodeListForm> form;
    QStringList asked;
    QList<int> detectEnds;
};

TEST_F(NodeWindow, ConnectDetectListsBothDevicesWithIdentityAndInTheNetworkTree)
{
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Node 04[%1] - Device list...").arg(Engine()->Port()));
    ASSERT_NO_FATAL_FAILURE(ConnectAndDetect());
    EXPECT_FALSE(form->Action_Connect->isEnabled());
    EXPECT_TRUE(form->Action_Disconnect->isEnabled());
    EXPECT_EQ(detectEnds, QList<int>{2});
    EXPECT_TRUE(asked.isEmpty()) << asked.join(QLatin1Char('|')).toStdString();
    EXPECT_FALSE(form->DialogsView().ScanningNetworkForm()->isVisible());
    EXPECT_FALSE(form->DialogsView().DeviceHozzaferesForm()->isVisible());

    ASSERT_EQ(form->RowCount(), 2);
    const std::shared_ptr<sim::SimDevice> devices[] = {p350, kr610};
    for (int row = 0; row < 2; ++row) {
        SCOPED_TRACE(row);
        const auto& dev = devices[row];
        THART_Generic* engine = form->HartNetwork()->GetDevice(row);
        EXPECT_EQ(form->CellText(row, dlc_No), QString::number(row + 1));
        EXPECT_EQ(form->CellText(row, dlc_Address), QString::number(row));
        EXPECT_EQ(form->CellText(row, dlc_Tag).toStdString(), dev->Tag());
        EXPECT_EQ(form->CellText(row, dlc_DeviceID), QStringLiteral("%1").arg(dev->DeviceId(), 6, 16, QLatin1Char('0')));
        EXPECT_EQ(form->CellText(row, dlc_DeviceTypeID),
                  QStringLiteral("%1").arg(engine->DeviceIdentData()->TypeID(), 2, 10, QLatin1Char('0')));
        EXPECT_EQ(form->CellText(row, dlc_Factory),
                  GetFactoryStrByID(engine->DeviceIdentData()->FactoryID(), engine->DeviceIdentData()->TypeID()));
        EXPECT_EQ(form->CellText(row, dlc_Message), engine->Message());
        EXPECT_FALSE(form->CellText(row, dlc_Date).isEmpty());
        EXPECT_EQ(form->RowState(row), drs_Valid);
        EXPECT_FALSE(form->RowChecked(row));
        // The network list shows the same device under the network.
        QTreeWidgetItem* item = list.DeviceItem(4, row);
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->parent(), list.NodeItem(4));
        EXPECT_EQ(item->text(0), QStringLiteral("%1 [%2]").arg(row + 1).arg(QString::fromStdString(dev->Tag())));
    }
    EXPECT_EQ(list.NodeItem(4)->childCount(), 2);
    EXPECT_EQ(list.FindNode(4)->DeviceNum, 2);
    // The identity texts are not cut.
    QTreeWidget* view = form->DeviceListView();
    for (TDeviceListColumn column : {dlc_Tag, dlc_Descriptor, dlc_Date, dlc_Message, dlc_Factory, dlc_DeviceTypeID, dlc_DeviceID})
        for (int row = 0; row < 2; ++row)
            EXPECT_GT(view->columnWidth(column), view->fontMetrics().horizontalAdvance(form->CellText(row, column)))
                << int(column) << ": " << form->CellText(row, column).toStdString();
    EXPECT_EQ(form->DeviceNum(), 2);

    // The node log tells the story of the detection.
    QStringList rows;
    for (const TLogRow& r : log->Log()->ComRows())
        rows << r.Message;
    EXPECT_TRUE(rows.contains(QStringLiteral("Detection process started... (Advanced detection mode...)")));
    EXPECT_TRUE(rows.contains(QStringLiteral("Detection process is complete, the number of devices found: 2")));

    // A picture of the window for the documentation, when asked for.
    if (const QString shot = qEnvironmentVariable("TARVO_NODE_WINDOW_SCREENSHOT"); !shot.isEmpty()) {
        form->resize(1000, 240);
        form->FormMutat();
        Spin(200);
        EXPECT_TRUE(form->grab().save(shot));
    }

    form->DisconnectFromCommunicationPort();
    EXPECT_FALSE(Engine()->Connected());
    EXPECT_TRUE(form->Action_Connect->isEnabled());
    // Polling stays off after a disconnect until the user changes a row's tick.
    EXPECT_FALSE(form->Action_PollingStartStop->isEnabled());
    EXPECT_FALSE(form->Action_PollingStartStop->isChecked());
    form->SetRowChecked(0, !form->RowChecked(0));
    form->SetRowChecked(0, true);
    EXPECT_TRUE(form->Action_PollingStartStop->isEnabled()) << "a ticked row brings polling back";
}

// How far the text of a cell stands from the cell's own background, 0-255.
int TextContrast(QTreeWidget* view, int row, int column)
{
    const QRect rowRect = view->visualItemRect(view->topLevelItem(row));
    const QRect cell(view->header()->sectionViewportPosition(column), rowRect.top(), view->columnWidth(column), rowRect.height());
    const QImage image = view->viewport()->grab(cell).toImage();
    if (image.isNull())
        return 0;
    // The right end of the cell holds no text: its colour is the background.
    const int background = qGray(image.pixel(image.width() - 4, image.height() / 2));
    int most = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width() - 6; ++x)
            most = std::max(most, std::abs(qGray(image.pixel(x, y)) - background));
    return most;
}

// The colour a cell is drawn on: its right end holds no text.
QColor CellBackground(QTreeWidget* view, int row, int column)
{
    const QRect rowRect = view->visualItemRect(view->topLevelItem(row));
    const QRect cell(view->header()->sectionViewportPosition(column), rowRect.top(), view->columnWidth(column), rowRect.height());
    const QImage image = view->viewport()->grab(cell).toImage();
    return image.isNull() ? QColor() : QColor(image.pixel(image.width() - 4, image.height() / 2));
}

TEST_F(NodeWindow, TheSelectedRowStaysReadableAfterAnEdit)
{
    ASSERT_NO_FATAL_FAILURE(ConnectAndDetect());
    form->resize(1000, 240);
    QTreeWidget* view = form->DeviceListView();
    view->setCurrentItem(view->topLevelItem(0));
    ASSERT_EQ(form->DeviceListView()->selectedItems().size(), 1);
    ASSERT_TRUE(form->InPlaceEditingView().StartCellEdit(0, dlc_Tag));
    form->InPlaceEditingView().CellEditField()->setText(QStringLiteral("EDITED"));
    form->InPlaceEditingView().CommitCellEdit();
    ASSERT_TRUE(WaitFor([&] { return Idle() && form->CellText(0, dlc_Tag) == QLatin1String("EDITED"); }, 20000));
    Spin(50);
    for (int column : {int(dlc_Address), int(dlc_Tag), int(dlc_DeviceID)})
        EXPECT_GT(TextContrast(view, 0, column), 120) << column;
    EXPECT_GT(TextContrast(view, 1, dlc_Tag), 120) << "an unselected row";
    if (const QString shot = qEnvironmentVariable("TARVO_NODE_SELECTED_SCREENSHOT"); !shot.isEmpty()) {
        Spin(200);
        EXPECT_TRUE(form->grab().save(shot));
    }
}

TEST_F(NodeWindow, FitsTheTabBesideTheNetworkListWithoutCuttingItsToolBar)
{
    ASSERT_NO_FATAL_FAILURE(ConnectAndDetect());
    // What a main form of its first size leaves beside the network list.
    const int tabWidth = 760;
    EXPECT_LE(form->layout()->minimumSize().width(), tabWidth);
    form->resize(tabWidth, 240);
    Spin(50);
    EXPECT_EQ(form->width(), tabWidth);
    auto* toolBar = form->findChild<QToolBar*>();
    ASSERT_NE(toolBar, nullptr);
    EXPECT_LE(toolBar->geometry().right(), form->width());
    for (QAction* action : toolBar->actions()) {
        QWidget* button = toolBar->widgetForAction(action);
        if (button && button->isVisible()) {
            EXPECT_LE(button->geometry().right(), toolBar->width()) << action->text().toStdString();
        }
    }
}

// As it opens beside the network list on a 1366 x 768 screen the list shows
// every caption and text whole and in view; after a lost port the rows' "not
// confirmed" notes show whole too (scrolled to, if need be), and once a
// detection confirms the rows the list fits in view again. Every date and
// number follows the user's locale (CTest runs this once more under a comma locale).
TEST_F(NodeWindow, AtItsOpeningSizeTheListShowsEveryTextWhole)
{
    ASSERT_NO_FATAL_FAILURE(ConnectAndDetect());
    form->resize(1040, 480); // beside the network list in the main window
    Spin(50);
    EXPECT_TRUE(CutColumns(form.get()).isEmpty()) << CutColumns(form.get()).join('\n').toStdString();
    EXPECT_TRUE(NumbersWithOtherSeparator(ShownTexts(form.get()), SystemDecimalSeparator()).isEmpty());

    line->CloseMaster();
    form->HartNetwork()->GetTagsMessage();
    ASSERT_TRUE(WaitFor([&] { return form->IsFormDisabledAtModemError() && Idle(); }, 20000));
    ASSERT_NO_FATAL_FAILURE(FreshLine());
    form->TryConnectToCommunicationPort();
    ASSERT_TRUE(WaitFor([&] { return Engine()->Connected() && form->isEnabled(); }, 20000));
    ASSERT_EQ(form->CellText(0, dlc_Status), QString::fromLatin1(kDeviceRowNotConfirmedText));
    Spin(50);
    // The long note may need the list scrolled sideways, never cut.
    const QStringList cut = CutColumns(form.get(), false);
    EXPECT_TRUE(cut.isEmpty()) << cut.join('\n').toStdString();
    // Confirmed by a detection, the rows' short texts take the list's width again.
    detectEnds.clear();
    form->NodeDetectStart();
    ASSERT_TRUE(WaitFor([&] { return !detectEnds.isEmpty() && Idle(); }, 30000));
    Spin(50);
    EXPECT_TRUE(CutColumns(form.get()).isEmpty()) << CutColumns(form.get()).join('\n').toStdString();
}

TEST_F(NodeWindow, DetectionWithoutDevicesLeavesTheListEmpty)
{
    hart->Device(0)->SetPresent(false);
    hart->Device(1)->SetPresent(false);
    ASSERT_NO_FATAL_FAILURE(ConnectAndDetect());
    EXPECT_EQ(detectEnds, QList<int>{0});
    EXPECT_EQ(asked, QStringList{QString::fromLatin1(TNodeListForm::kNoDeviceAnsweredText)});
    EXPECT_EQ(form->StatusPanelText(0), QStringLiteral("No device answered."));
    EXPECT_EQ(form->RowCount(), 0);
    EXPECT_EQ(list.NodeItem(4)->childCount(), 0);
    EXPECT_FALSE(form->DialogsView().ScanningNetworkForm()->isVisible());
    EXPECT_TRUE(form->Action_DeviceDetecting->isEnabled());
}

TEST_F(NodeWindow, TheScanDialogShowsTheAddressesAndItsAbortStopsTheDetection)
{
    // Slow answers keep the detection running long enough to look at it.
    sim::FaultSettings faults;
    faults.answerDelayMs = 300;
    line->SetFaults(faults);
    form->TryConnectToCommunicationPort();
    form->NodeDetectStart();
    TScanningNetworkForm* scan = form->DialogsView().ScanningNetworkForm();
    ASSERT_TRUE(WaitFor([&] { return scan->FoundDeviceStr().startsWith(QStringLiteral("00 ")); }, 10000));
    EXPECT_TRUE(scan->isVisible());
    EXPECT_TRUE(scan->isEnabled());
    EXPECT_FALSE(form->isEnabled());
    EXPECT_EQ(scan->windowTitle(), QStringLiteral("Scanning network... (Node 04[%1])").arg(Engine()->Port()));
    EXPECT_EQ(scan->FoundDeviceStr().size(), 3 * 3); // addresses 0 to 2
    scan->AbortButton()->click();
    EXPECT_EQ(scan->MessageText(), QStringLiteral("The aborting in progress..."));
    ASSERT_TRUE(WaitFor([&] { return !detectEnds.isEmpty() && Idle(); }, 20000));
    EXPECT_FALSE(scan->isVisible());
    EXPECT_TRUE(form->isEnabled());
    QStringList rows;
    for (const TLogRow& r : log->Log()->ComRows())
        rows << r.Message;
    EXPECT_EQ(rows.filter(QStringLiteral("Detection aborted by the User, the number of devices found: ")).size(), 1);
}

TEST_F(NodeWindow, AnUnopenablePortIsReportedAndDetectionDoesNotStart)
{
    line->Stop();
    Engine()->SetPort(QStringLiteral("/dev/tarvo-no-such-port"));
    form->NodeDetectStart();
    // The warning gives the system's reason, as the serial port words it
    // (Qt's text, whatever the C library's locale).
    EXPECT_EQ(asked, QStringList{QString::fromLatin1(TNodeListForm::kCouldNotOpenPortText) + QStringLiteral("\r\n\r\n")
                                 + QStringLiteral("/dev/tarvo-no-such-port: ") + qt_error_string(ENOENT)});
    EXPECT_TRUE(detectEnds.isEmpty());
    EXPECT_TRUE(form->Action_DeviceDetecting->isEnabled());
    EXPECT_FALSE(form->Action_StopDeviceDetecting->isEnabled());
}

TEST_F(NodeWindow, ADeviceThatStopsAnsweringShowsItsErrorInItsRow)
{
    ASSERT_NO_FATAL_FAILURE(ConnectAndDetect());
    kr610->SetPresent(false);
    messages.Answerer = [this](const TMessageRequest& r) {
        asked << r.Text;
        return mb_Abort;
    };
    ASSERT_EQ(form->HartNetwork()->GetTagsMessage(), nsr_Started);
    ASSERT_TRUE(WaitFor([&] { return Idle(); }, 30000));
    ASSERT_EQ(asked.size(), 1);
    EXPECT_FALSE(form->CellText(1, dlc_Status).isEmpty());
    EXPECT_EQ(form->CellText(1, dlc_Status), asked.front());
    EXPECT_EQ(form->CellText(0, dlc_Status), form->HartNetwork()->GetDevice(0)->HARTErrorStr());
}

// Requests the line saw to this device ID (long frames) since the given count.
int RequestsTo(const sim::SimLine& line, size_t from, uint32_t devId)
{
    int n = 0;
    const auto requests = line.Requests();
    for (size_t i = from; i < requests.size(); ++i) {
        const auto& raw = requests[i].bytes;
        size_t p = 0;
        while (p < raw.size() && raw[p] == 0xFF)
            ++p;
        if (p + 6 < raw.size() && raw[p] == 0x82
            && (uint32_t(raw[p + 3]) << 16 | uint32_t(raw[p + 4]) << 8 | raw[p + 5]) == devId)
            ++n;
    }
    return n;
}

TEST_F(NodeWindow, BatchErrorButtonsDoWhatTheySay)
{
    struct Case {
        const char* name;
        std::vector<QMessageBox::StandardButton> answers;
        bool secondDeviceRead; // the run went on past the silent device
        int questions;         // how many times the error was asked
    };
    const Case cases[] = {
        {"Abort ends the run", {QMessageBox::Abort}, false, 1},
        {"Ignore goes on with the next device", {QMessageBox::Ignore}, true, 1},
        {"Retry asks the device again", {QMessageBox::Retry, QMessageBox::Abort}, false, 2},
    };
    ASSERT_NO_FATAL_FAILURE(ConnectAndDetect());
    // The real message box, pressed below.
    TMessageBoxService boxes;
    TMessageServiceScope realBoxes(boxes);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        p350->SetPresent(false);
        const size_t before = line->Requests().size();
        MessageBoxClicker clicker(c.answers);
        ASSERT_EQ(form->HartNetwork()->GetTagsMessage(), nsr_Started);
        ASSERT_TRUE(WaitFor([&] { return Idle(); }, 40000));
        ASSERT_EQ(clicker.Texts.size(), c.questions) << clicker.Texts.join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(clicker.Buttons.front(), QMessageBox::Abort | QMessageBox::Retry | QMessageBox::Ignore);
        EXPECT_EQ(RequestsTo(*line, before, kr610->DeviceId()) > 0, c.secondDeviceRead);
        EXPECT_FALSE(form->DialogsView().DeviceHozzaferesForm()->isVisible());
        EXPECT_TRUE(form->isEnabled());
        p350->SetPresent(true);
    }
}

TEST_F(NodeWindow, SingleDeviceErrorAnswersMapToRunModes)
{
    struct Case {
        TRetryErrorMode proposed;
        TMsgButton pressed;
        TRetryErrorMode expected;
        TMsgButtons offered;
    };
    const TMsgButtons cri = mb_Cancel | mb_Retry | mb_Ignore;
    const TMsgButtons cr = mb_Cancel | mb_Retry;
    const Case cases[] = {
        {rt_errMode_Next, mb_Cancel, rt_errMode_End, cri},
        {rt_errMode_Next, mb_Retry, rt_errMode_Retry, cri},
        {rt_errMode_Next, mb_Ignore, rt_errMode_Next, cri},
        {rt_errMode_Retry, mb_Cancel, rt_errMode_End, cr},
        {rt_errMode_Retry, mb_Retry, rt_errMode_Retry, cr},
    };
    TMsgButtons offered = mb_None;
    TMsgButton press = mb_None;
    messages.Answerer = [&](const TMessageRequest& r) {
        offered = r.Buttons;
        return press;
    };
    // The window answers through the network's own error event.
    form->TryConnectToCommunicationPort();
    form->NodeDetectStart();
    ASSERT_TRUE(WaitFor([&] { return !detectEnds.isEmpty(); }, 30000));
    ASSERT_TRUE(WaitFor([&] { return Idle(); }, 30000));
    ASSERT_TRUE(form->HartNetwork()->OnOneDeviceCMDError);
    for (const Case& c : cases) {
        press = c.pressed;
        TRetryErrorMode mode = c.proposed;
        form->HartNetwork()->OnOneDeviceCMDError(form->HartNetwork(), QStringLiteral("No answer"), 0, mode);
        EXPECT_EQ(mode, c.expected) << int(c.proposed) << " " << int(c.pressed);
        EXPECT_EQ(offered, c.offered);
    }
}

TEST_F(NodeWindow, ALostPortPutsTheWindowIntoTheModemErrorState)
{
    ASSERT_NO_FATAL_FAILURE(ConnectAndDetect());
    asked.clear();
    line->CloseMaster();
    // The next exchange finds the port gone.
    form->HartNetwork()->GetTagsMessage();
    ASSERT_TRUE(WaitFor([&] { return form->IsFormDisabledAtModemError(); }, 20000));
    ASSERT_TRUE(WaitFor([&] { return Idle(); }, 20000));
    EXPECT_EQ(asked.count(QString::fromLatin1(TNodeListForm::kPortDisappearedText)), 1) << asked.join(QLatin1Char('|')).toStdString();
    EXPECT_FALSE(form->DeviceListView()->isEnabled());
    EXPECT_FALSE(form->Action_DeviceDetecting->isEnabled());
    EXPECT_FALSE(form->Action_DeviceDetectingAll->isEnabled());
    EXPECT_FALSE(form->Action_PollingStartStop->isEnabled());
    EXPECT_TRUE(form->Action_NodeSettings->isEnabled());
    EXPECT_TRUE(form->Action_Connect->isEnabled());
    EXPECT_TRUE(form->Action_Disconnect->isEnabled());
    EXPECT_FALSE(Engine()->Connected());
    EXPECT_FALSE(form->DialogsView().DeviceHozzaferesForm()->isVisible());

    // The main form reports the modem back.
    form->SetEnableDisableFormAtModemError(true);
    EXPECT_FALSE(form->IsFormDisabledAtModemError());
    EXPECT_TRUE(form->DeviceListView()->isEnabled());
    EXPECT_TRUE(form->Action_DeviceDetecting->isEnabled());
    EXPECT_EQ(form->CellText(0, dlc_Status), QString::fromLatin1(kDeviceRowNotConfirmedText));
}

TEST_F(NodeWindow, AfterALostPortTheToolBarConnectReopensItAndDetectionConfirmsTheRows)
{
    ASSERT_NO_FATAL_FAILURE(ConnectAndDetect());
    EXPECT_FALSE(form->ActionsView().ToolBarConnectAction()->isVisible());
    line->CloseMaster();
    form->HartNetwork()->GetTagsMessage();
    ASSERT_TRUE(WaitFor([&] { return form->IsFormDisabledAtModemError() && Idle(); }, 20000));
    // The tool bar offers Connect too, beside the greyed list.
    QAction* connect = form->ActionsView().ToolBarConnectAction();
    EXPECT_TRUE(connect->isVisible());
    auto* button = qobject_cast<QToolButton*>(form->findChild<QToolBar*>()->widgetForAction(connect));
    ASSERT_NE(button, nullptr);
    // The tool bar lays its buttons out from the event loop.
    EXPECT_TRUE(WaitFor([&] { return button->isVisible(); }, 5000));
    EXPECT_TRUE(button->isEnabled());

    // The modem comes back (on a fresh line).
    ASSERT_NO_FATAL_FAILURE(FreshLine());
    button->click();
    ASSERT_TRUE(WaitFor([&] { return Engine()->Connected() && form->isEnabled(); }, 20000));
    EXPECT_FALSE(form->IsFormDisabledAtModemError());
    EXPECT_FALSE(connect->isVisible());
    EXPECT_TRUE(form->Action_DeviceDetecting->isEnabled());
    EXPECT_TRUE(form->DeviceListView()->isEnabled());
    ASSERT_EQ(form->RowCount(), 2);
    for (int row = 0; row < 2; ++row)
        EXPECT_EQ(form->CellText(row, dlc_Status), QString::fromLatin1(kDeviceRowNotConfirmedText)) << row;

    detectEnds.clear();
    form->NodeDetectStart();
    ASSERT_TRUE(WaitFor([&] { return !detectEnds.isEmpty() && Idle(); }, 30000));
    ASSERT_EQ(form->RowCount(), 2);
    for (int row = 0; row < 2; ++row) {
        EXPECT_NE(form->CellText(row, dlc_Status), QString::fromLatin1(kDeviceRowNotConfirmedText)) << row;
        EXPECT_EQ(form->RowState(row), drs_Valid) << row;
    }
}

// A status window as the node sees it: its Refresh asks the node to read the status.
class RefreshingStatusWindow : public IDevStatusWindow {
public:
    void Show() override { FShowing = true; }
    void Close() override { FShowing = false; }
    bool Showing() const override { return FShowing; }
    void SetRefreshEnabled(bool on) override { RefreshEnabled = on; }
    bool SetAdditionalStatusHolder(TBaseStatusAndErrorHolder*) override { return false; }
    void Refresh()
    {
        if (RefreshEnabled && OnRefreshEvent)
            OnRefreshEvent(nullptr, NodeID, DevID);
    }
    bool RefreshEnabled = false;
    int NodeID = 0, DevID = 0;

private:
    bool FShowing = false;
};

// The port is gone and back (replugged), or the user disconnected it: a status
// window's Refresh opens it as polling and detection do, and reads the status.
TEST_F(NodeWindow, StatusRefreshOpensAPortThatCameBackOrWasDisconnected)
{
    ASSERT_NO_FATAL_FAILURE(ConnectAndDetect());
    auto* network = dynamic_cast<nettest::TestNetwork*>(form->HartNetwork());
    ASSERT_NE(network, nullptr);
    RefreshingStatusWindow* status = nullptr;
    network->Windows.Status = [&](TDev_HartGeneric&) {
        auto w = std::make_unique<RefreshingStatusWindow>();
        status = w.get();
        return w;
    };
    TDev_HartGeneric* node = network->GetDevice_(1);
    ASSERT_NE(node, nullptr);
    ASSERT_TRUE(node->ShowDevStatusWin(true));
    ASSERT_NE(status, nullptr);
    status->NodeID = node->MyNodeID();
    status->DevID = node->MyDevID();
    const auto sent48 = [&] {
        int n = 0;
        for (const sim::LineRecord& r : line->Requests())
            n += nettest::ParseRequest(r.bytes).command == 48;
        return n;
    };

    line->CloseMaster();
    form->HartNetwork()->GetTagsMessage();
    ASSERT_TRUE(WaitFor([&] { return form->IsFormDisabledAtModemError() && Idle(); }, 20000));
    EXPECT_FALSE(status->RefreshEnabled) << "no Refresh while the port is lost";
    // Replugged: the main form reports the port back; nobody has opened it yet.
    line->Stop();
    line = std::make_unique<sim::SimLine>(hart);
    std::string error;
    ASSERT_TRUE(line->Start(&error)) << error;
    Engine()->SetPort(QString::fromStdString(line->SlavePath()));
    form->SetEnableDisableFormAtModemError(true);
    ASSERT_FALSE(Engine()->Connected());
    ASSERT_TRUE(status->RefreshEnabled);
    asked.clear();
    status->Refresh();
    ASSERT_TRUE(WaitFor([&] { return sent48() == 1 && Idle(); }, 20000)) << asked.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(Engine()->Connected());
    EXPECT_TRUE(asked.isEmpty()) << asked.join(QLatin1Char('|')).toStdString();

    form->DisconnectFromCommunicationPort();
    ASSERT_FALSE(Engine()->Connected());
    status->Refresh();
    ASSERT_TRUE(WaitFor([&] { return sent48() == 2 && Idle(); }, 20000)) << asked.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(Engine()->Connected());
    EXPECT_TRUE(asked.isEmpty()) << asked.join(QLatin1Char('|')).toStdString();

    // A port that cannot be opened is said, and nothing is sent.
    form->DisconnectFromCommunicationPort();
    Engine()->SetPort(QStringLiteral("/nonexistent/tty"));
    status->Refresh();
    EXPECT_FALSE(Engine()->Connected());
    EXPECT_TRUE(asked.contains(QString::fromLatin1(TNodeListForm::kCouldNotOpenPortText) + QStringLiteral("\r\n\r\n")
                               + QStringLiteral("/nonexistent/tty: ") + qt_error_string(ENOENT)))
        << asked.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(sent48(), 2);
    node->CloseDevStatusWin();
}

TEST_F(NodeWindow, CancelledNodeSettingsLeaveTheNetworkAsItWas)
{
    form->TryConnectToCommunicationPort();
    ASSERT_TRUE(Engine()->Connected());
    const QString port = Engine()->Port();
    int changes = 0;
    form->OnChangeNodeSettings = [&](QObject*, const QString&, const QString&, int) { ++changes; };
    bool portClosedWhileShown = false;
    form->RunNodeSettingsDialog = [&](QWidget*, TNodeSettingsDialogRequest& r) {
        portClosedWhileShown = !Engine()->Connected();
        EXPECT_EQ(r.NodeID, 4);
        EXPECT_EQ(r.SelectedPort, port);
        r.Settings->SetCycleTime(4321);
        r.Settings->SetSDEndAddress(9);
        r.SelectedPort = QStringLiteral("/dev/elsewhere");
        return int(QDialog::Rejected);
    };
    form->NodeSettings();
    EXPECT_TRUE(portClosedWhileShown);
    EXPECT_TRUE(Engine()->Connected());
    EXPECT_EQ(Engine()->Port(), port);
    EXPECT_EQ(form->MyNodeNetworkSettings()->SDEndAddress(), 2);
    EXPECT_NE(form->MyNodeNetworkSettings()->CycleTime(), 4321);
    EXPECT_EQ(form->FormTitleComName(), port);
    EXPECT_EQ(changes, 0);
    EXPECT_FALSE(form->Action_Connect->isEnabled());

    // Accepted: the settings and the timing go to the node and its transport.
    form->RunNodeSettingsDialog = [&](QWidget*, TNodeSettingsDialogRequest& r) {
        r.Settings->SetCycleTime(1500);
        r.Settings->SetSDEndAddress(1);
        return int(QDialog::Accepted);
    };
    form->NodeSettings();
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(form->MyNodeNetworkSettings()->SDEndAddress(), 1);
    EXPECT_EQ(Engine()->WaitTimeout(), 1500);
    EXPECT_TRUE(Engine()->Connected());
}

TEST_F(NodeWindow, CellEditsAreCheckedBeforeAnythingIsWritten)
{
    ASSERT_NO_FATAL_FAILURE(ConnectAndDetect());
    struct Case {
        TDeviceListColumn column;
        QString text;
        QString warning;
    };
    const Case cases[] = {
        // The characters the device cannot keep are named, with those it can.
        {dlc_Tag, QStringLiteral("A~B"), QStringLiteral("Error! Incorrect syntax for Tag fields!\r\n"
                                                        "The HART character set has no ~.\n")
                                             + PackedASCIIAllowedText()},
        {dlc_Message, QStringLiteral("a~b{\u00e9~"), QStringLiteral("Error! Incorrect syntax for Message fields!\r\n"
                                                                  "The HART character set has no ~ { \u00e9.\n")
                                                   + PackedASCIIAllowedText()},
        {dlc_Address, QStringLiteral("x1"), QStringLiteral("Error! The \"address\" Only can be numbers!")},
        {dlc_Address, QStringLiteral("64"), QStringLiteral("Error! The address used to be between 0 and 63!")},
    };
    const size_t before = line->Requests().size();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        asked.clear();
        ASSERT_TRUE(form->InPlaceEditingView().StartCellEdit(0, c.column));
        form->InPlaceEditingView().CellEditField()->setText(c.text);
        form->InPlaceEditingView().CommitCellEdit();
        EXPECT_EQ(asked, QStringList{c.warning});
        // The field stays for another try.
        EXPECT_TRUE(form->InPlaceEditingView().CellEditField()->isVisible());
        form->InPlaceEditingView().CancelCellEdit();
        EXPECT_FALSE(form->InPlaceEditingView().CellEditField()->isVisible());
    }
    EXPECT_EQ(line->Requests().size(), before);

    // A text longer than the device's field is typed whole and refused on
    // Enter with the limit named; the field keeps the focus for a shorter one.
    form->activateWindow();
    ASSERT_TRUE(WaitFor([&] { return form->isActiveWindow(); }, 5000));
    const std::pair<TDeviceListColumn, int> limits[] = {{dlc_Tag, 8}, {dlc_Descriptor, 16}, {dlc_Message, 32}};
    for (const auto& [column, length] : limits) {
        SCOPED_TRACE(length);
        asked.clear();
        ASSERT_TRUE(form->InPlaceEditingView().StartCellEdit(0, column));
        QLineEdit* field = form->InPlaceEditingView().CellEditField();
        field->clear();
        Type(field, QString(length + 1, QLatin1Char('X')));
        EXPECT_EQ(field->text(), QString(length + 1, QLatin1Char('X')));
        Key(field, Qt::Key_Return);
        EXPECT_EQ(asked, QStringList{QStringLiteral("Too long, max length is: %1").arg(length)});
        EXPECT_TRUE(field->isVisible());
        EXPECT_TRUE(field->hasFocus());
        form->InPlaceEditingView().CancelCellEdit();
    }
    EXPECT_EQ(line->Requests().size(), before);
    // Columns that are never edited.
    EXPECT_FALSE(form->InPlaceEditingView().StartCellEdit(0, dlc_DeviceID));
    EXPECT_FALSE(form->InPlaceEditingView().StartCellEdit(0, dlc_Status));
}

TEST_F(NodeWindow, EditedTagAndAddressGoToTheDeviceAndConflictsAreMarked)
{
    ASSERT_NO_FATAL_FAILURE(ConnectAndDetect());
    ASSERT_TRUE(form->InPlaceEditingView().StartCellEdit(0, dlc_Tag));
    form->InPlaceEditingView().CellEditField()->setText(QStringLiteral("LEVEL-07"));
    form->InPlaceEditingView().CommitCellEdit();
    ASSERT_TRUE(WaitFor([&] { return Idle() && p350->Tag() == "LEVEL-07"; }, 20000));
    EXPECT_EQ(form->CellText(0, dlc_Tag), QStringLiteral("LEVEL-07"));

    // Row 1 moves to address 0, which row 0 holds: asked, kept, both marked.
    asked.clear();
    messages.Answerer = [this](const TMessageRequest& r) {
        asked << r.Text;
        return mb_Yes;
    };
    ASSERT_TRUE(form->InPlaceEditingView().StartCellEdit(1, dlc_Address));
    form->InPlaceEditingView().CellEditField()->setText(QStringLiteral("0"));
    form->InPlaceEditingView().CommitCellEdit();
    ASSERT_TRUE(WaitFor([&] { return Idle() && form->CellText(1, dlc_Address) == QLatin1String("0"); }, 20000));
    ASSERT_EQ(asked.size(), 2);
    EXPECT_TRUE(asked.front().startsWith(QStringLiteral("Error! Address conflict! The specified address (0) is already in use!")));
    EXPECT_TRUE(asked.back().startsWith(QStringLiteral("Write the polling address 0 to the device?")));
    EXPECT_EQ(kr610->PollingAddress(), 0);
    // Both rows are yellow on the screen, not only in their data.
    form->resize(1000, 240);
    form->DeviceListView()->clearSelection();
    Spin(50);
    for (int row = 0; row < 2; ++row) {
        EXPECT_EQ(form->RowState(row), drs_AddressConflict) << row;
        EXPECT_EQ(form->CellText(row, dlc_Status), QStringLiteral("Error! \"Polling Address\" conflict!")) << row;
        EXPECT_EQ(form->DeviceListView()->topLevelItem(row)->background(dlc_Tag).color(), QColor(Qt::yellow));
        for (int column : {int(dlc_Address), int(dlc_Tag), int(dlc_Status)})
            EXPECT_EQ(CellBackground(form->DeviceListView(), row, column), QColor(Qt::yellow)) << row << "/" << column;
    }

    // Moving it away again turns the other row back to normal.
    ASSERT_TRUE(form->InPlaceEditingView().StartCellEdit(1, dlc_Address));
    form->InPlaceEditingView().CellEditField()->setText(QStringLiteral("5"));
    form->InPlaceEditingView().CommitCellEdit();
    ASSERT_TRUE(WaitFor([&] { return Idle() && form->CellText(1, dlc_Address) == QLatin1String("5"); }, 20000));
    EXPECT_EQ(kr610->PollingAddress(), 5);
    EXPECT_EQ(form->RowState(0), drs_Valid);
    EXPECT_EQ(form->RowState(1), drs_Valid);
}

// Another master (a hand-held on the loop) writes the identity behind the
// list. A tag or descriptor typed into its cell goes in a command 18 that
// carries the two fields not edited as the device holds them then (a 13
// just before it): the other master's descriptor and date survive. Small
// letters show and go as the capitals the device keeps; a text the device
// holds already (typed back in small letters, or written meanwhile by the
// other master) is no write; a message goes alone in its 17.
TEST_F(NodeWindow, ACellEditKeepsWhatAnotherMasterWroteAndWritesOnlyAChange)
{
    ASSERT_NO_FATAL_FAILURE(ConnectAndDetect());
    form->activateWindow();
    ASSERT_TRUE(WaitFor([&] { return form->isActiveWindow(); }, 5000));
    struct Case {
        const char* name;
        TDeviceListColumn column;
        const char* otherTag; // written by the other master first; nullptr: nothing
        const char* otherDescriptor;
        std::vector<uint8_t> otherDate;
        const char* typed; // key by key
        const char* shown; // what the edit field shows of it
        std::vector<int> commands;
        const char* tag; // what the device then holds
        const char* descriptor;
    };
    const Case cases[] = {
        {"the tag beside another master's descriptor and date", dlc_Tag, "P350", "OTHER DESC", {15, 3, 122}, "nodetag",
         "NODETAG", {13, 18}, "NODETAG", "OTHER DESC"},
        {"the descriptor beside another master's tag", dlc_Descriptor, "HANDHELD", "OTHER DESC", {15, 3, 122},
         "level 2", "LEVEL 2", {13, 18}, "HANDHELD", "LEVEL 2"},
        {"the device's own tag in small letters", dlc_Tag, nullptr, nullptr, {}, "handheld", "HANDHELD", {}, "HANDHELD",
         "LEVEL 2"},
        {"a tag the other master wrote already", dlc_Tag, "SAMETAG", "LEVEL 2", {15, 3, 122}, "sametag", "SAMETAG", {13},
         "SAMETAG", "LEVEL 2"},
    };
    messages.Answerer = [this](const TMessageRequest& r) {
        asked << r.Text;
        return r.DefaultButton;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.otherTag) {
            ASSERT_TRUE(nettest::WriteIdentityAsOtherMaster(*p350, c.otherTag, c.otherDescriptor, c.otherDate));
        }
        asked.clear();
        const size_t before = line->Requests().size();
        ASSERT_TRUE(form->InPlaceEditingView().StartCellEdit(0, c.column));
        QLineEdit* field = form->InPlaceEditingView().CellEditField();
        field->selectAll();
        Type(field, QString::fromLatin1(c.typed));
        EXPECT_EQ(field->text(), QString::fromLatin1(c.shown));
        Key(field, Qt::Key_Return);
        EXPECT_FALSE(field->isVisible());
        if (c.commands.empty())
            Spin(300); // nothing is to happen: a short wait shows it
        ASSERT_TRUE(WaitFor([&] { return Idle() && nettest::CommandsFrom(line->Requests(), before).size() >= c.commands.size(); },
                            20000));
        EXPECT_EQ(nettest::CommandsFrom(line->Requests(), before), c.commands);
        EXPECT_TRUE(asked.isEmpty()) << asked.join(QLatin1Char('|')).toStdString();
        if (std::count(c.commands.begin(), c.commands.end(), 18)) {
            const std::vector<uint8_t> data = nettest::LastDataOf(line->Requests(), before, 18);
            EXPECT_EQ(nettest::TagOf(data), QString::fromLatin1(c.tag));
            EXPECT_EQ(nettest::DescriptorOf(data), QString::fromLatin1(c.descriptor));
            EXPECT_EQ(nettest::DateBytes(data), c.otherDate) << "the date the device holds";
        }
        EXPECT_EQ(p350->Tag(), c.tag);
        EXPECT_EQ(p350->Descriptor(), c.descriptor);
        const std::array<uint8_t, 3> date = p350->DateBytes();
        EXPECT_EQ(std::vector<uint8_t>(date.begin(), date.end()), (std::vector<uint8_t> {15, 3, 122}));
        // The row shows what the device answered.
        EXPECT_EQ(form->CellText(0, dlc_Tag), QString::fromLatin1(c.tag));
        EXPECT_EQ(form->CellText(0, dlc_Descriptor), QString::fromLatin1(c.descriptor));
        EXPECT_EQ(form->CellText(0, dlc_Date), DeviceInfoDateText(QDate(2022, 3, 15)));
    }

    // The message goes alone, as capitals; typed back, nothing goes.
    for (const auto& [typed, commands] : {std::pair {"checked", std::vector<int> {17}}, std::pair {"Checked", std::vector<int> {}}}) {
        SCOPED_TRACE(typed);
        const size_t before = line->Requests().size();
        ASSERT_TRUE(form->InPlaceEditingView().StartCellEdit(1, dlc_Message));
        QLineEdit* field = form->InPlaceEditingView().CellEditField();
        field->selectAll();
        Type(field, QString::fromLatin1(typed));
        EXPECT_EQ(field->text(), QStringLiteral("CHECKED"));
        Key(field, Qt::Key_Return);
        if (commands.empty())
            Spin(300);
        ASSERT_TRUE(WaitFor([&] { return Idle() && kr610->Message() == "CHECKED"; }, 20000));
        EXPECT_EQ(nettest::CommandsFrom(line->Requests(), before), commands);
        EXPECT_EQ(form->CellText(1, dlc_Message), QStringLiteral("CHECKED"));
    }
}

// The Tag cell one step off: eight characters with one the device cannot
// keep is refused naming it, before anything goes; a tag another master
// wrote, typed in small letters with a trailing blank, is read (13) and not
// written, and typed once more goes nowhere; another master writing the tag
// and descriptor between the program's 13 and its 18 leaves the device the
// typed tag, and the row shows what the device then holds.
TEST_F(NodeWindow, TheTagCellOneStepOff)
{
    ASSERT_NO_FATAL_FAILURE(ConnectAndDetect());
    form->activateWindow();
    ASSERT_TRUE(WaitFor([&] { return form->isActiveWindow(); }, 5000));
    messages.Answerer = [this](const TMessageRequest& r) {
        asked << r.Text;
        return r.DefaultButton;
    };
    ASSERT_TRUE(nettest::WriteIdentityAsOtherMaster(*p350, "HELD", "DESC", {15, 3, 122}));
    struct Case {
        const char* name;
        const char* typed; // key by key
        const char* refusal; // the characters named, or nullptr
        std::vector<int> commands;
        const char* tag; // what the device then holds
        const char* row; // what the row shows then
    };
    const Case cases[] = {
        {"eight characters, one forbidden", "tank~1ab", "The HART character set has no ~.", {}, "HELD", "P350"},
        {"another master's tag, small letters and a blank", "held ", nullptr, {13}, "HELD", "HELD"},
        {"the same once more", "held ", nullptr, {}, "HELD", "HELD"},
        {"a new tag", "tank1", nullptr, {13, 18}, "TANK1", "TANK1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        asked.clear();
        const size_t before = line->Requests().size();
        ASSERT_TRUE(form->InPlaceEditingView().StartCellEdit(0, dlc_Tag));
        QLineEdit* field = form->InPlaceEditingView().CellEditField();
        field->selectAll();
        Type(field, QString::fromLatin1(c.typed));
        Key(field, Qt::Key_Return);
        if (c.refusal) {
            ASSERT_EQ(asked.size(), 1);
            EXPECT_TRUE(asked[0].contains(QString::fromLatin1(c.refusal))) << asked[0].toStdString();
            EXPECT_TRUE(field->isVisible());
            form->InPlaceEditingView().CancelCellEdit();
        }
        if (c.commands.empty())
            Spin(300); // nothing is to happen: a short wait shows it
        ASSERT_TRUE(WaitFor([&] { return Idle() && nettest::CommandsFrom(line->Requests(), before).size() >= c.commands.size(); },
                            20000));
        EXPECT_EQ(nettest::CommandsFrom(line->Requests(), before), c.commands);
        EXPECT_EQ(p350->Tag(), c.tag);
        EXPECT_EQ(p350->Descriptor(), "DESC");
        EXPECT_EQ(form->CellText(0, dlc_Tag), QString::fromLatin1(c.row));
    }

    // Another master writes between the 13's answer and the 18: the replies
    // come late, and the other master writes as soon as the 13 is in.
    sim::FaultSettings late;
    late.answerDelayMs = 400;
    line->SetFaults(late);
    const size_t before = line->Requests().size();
    std::atomic<bool> wrote {false}, stop {false};
    std::thread other([&] {
        while (!stop) {
            const std::vector<int> commands = nettest::CommandsFrom(line->Requests(), before);
            if (!commands.empty() && commands[0] == 13) {
                wrote = nettest::WriteIdentityAsOtherMaster(*p350, "OTHER", "OTHER DESC", {16, 3, 122});
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });
    ASSERT_TRUE(form->InPlaceEditingView().StartCellEdit(0, dlc_Tag));
    QLineEdit* field = form->InPlaceEditingView().CellEditField();
    field->selectAll();
    Type(field, QStringLiteral("mine"));
    Key(field, Qt::Key_Return);
    const bool done = WaitFor([&] { return Idle() && nettest::CommandsFrom(line->Requests(), before).size() >= 2; }, 20000);
    stop = true;
    other.join();
    line->SetFaults(sim::FaultSettings {});
    ASSERT_TRUE(done);
    ASSERT_TRUE(wrote);
    const std::vector<int> commands = nettest::CommandsFrom(line->Requests(), before);
    const std::vector<uint8_t> data = nettest::LastDataOf(line->Requests(), before, 18);
    std::cout << "another master between the 13 and the 18: commands " << commands.size() << ", 18 tag '"
              << nettest::TagOf(data).toStdString() << "' desc '" << nettest::DescriptorOf(data).toStdString()
              << "'; device holds " << p350->Tag() << " / " << p350->Descriptor() << "; row "
              << form->CellText(0, dlc_Tag).toStdString() << " / " << form->CellText(0, dlc_Descriptor).toStdString()
              << "; said: " << asked.join(QLatin1Char('|')).toStdString() << "\n";
    EXPECT_EQ(commands, (std::vector<int> {13, 18}));
    EXPECT_EQ(p350->Tag(), "MINE");
    EXPECT_EQ(form->CellText(0, dlc_Tag), QStringLiteral("MINE"));
    EXPECT_EQ(form->CellText(0, dlc_Descriptor), QString::fromStdString(p350->Descriptor()));
}

// The address-conflict question keeps its text and names its buttons by
// what each does, in the real message box; each does what it says.
TEST_F(NodeWindow, TheAddressConflictQuestionsButtonsSayWhatTheyDo)
{
    ASSERT_NO_FATAL_FAILURE(ConnectAndDetect());
    TMessageBoxService boxes;
    TMessageServiceScope realBoxes(boxes);
    const QMap<QMessageBox::StandardButton, QString> named = {
        {QMessageBox::Yes, QStringLiteral("Keep the new address")},
        {QMessageBox::No, QStringLiteral("Type another address")},
        {QMessageBox::Cancel, QStringLiteral("Keep the old address")},
    };
    const struct {
        const char* name;
        QMessageBox::StandardButton pressed;
        bool fieldStaysOpen;
        bool written;
    } cases[] = {
        {"Type another address", QMessageBox::No, true, false},
        {"Keep the old address", QMessageBox::Cancel, false, false},
        {"Keep the new address", QMessageBox::Yes, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const size_t before = line->Requests().size();
        // The second box is the write's own question, agreed to.
        MessageBoxClicker clicker({c.pressed, QMessageBox::Yes});
        ASSERT_TRUE(form->InPlaceEditingView().StartCellEdit(1, dlc_Address));
        QLineEdit* field = form->InPlaceEditingView().CellEditField();
        field->setText(QStringLiteral("0"));
        Key(field, Qt::Key_Return);
        if (c.written) {
            ASSERT_TRUE(WaitFor([&] { return Idle() && kr610->PollingAddress() == 0; }, 20000));
        }
        ASSERT_FALSE(clicker.Texts.isEmpty());
        EXPECT_EQ(clicker.Texts[0], QStringLiteral("Error! Address conflict! The specified address (0) is already in use!\r\n"
                                                   "To keep this a new address or change?"));
        EXPECT_EQ(clicker.Buttons[0], QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        EXPECT_EQ(clicker.Captions[0], named);
        EXPECT_EQ(field->isVisible(), c.fieldStaysOpen);
        const std::vector<int> cmds = nettest::CommandsFrom(line->Requests(), before);
        EXPECT_EQ(std::count(cmds.begin(), cmds.end(), 6) > 0, c.written);
        EXPECT_EQ(form->CellText(1, dlc_Address), QLatin1String(c.written ? "0" : "1"));
        form->InPlaceEditingView().CancelCellEdit();
    }
}

TEST_F(NodeWindow, ANewPollingAddressIsWrittenOnlyAfterTheUserAgrees)
{
    ASSERT_NO_FATAL_FAILURE(ConnectAndDetect());
    std::vector<TMessageRequest> questions;
    for (const TMsgButton answer : {mb_No, mb_Yes}) {
        SCOPED_TRACE(int(answer));
        questions.clear();
        messages.Answerer = [&](const TMessageRequest& r) {
            questions.push_back(r);
            return answer;
        };
        const size_t before = line->Requests().size();
        ASSERT_TRUE(form->InPlaceEditingView().StartCellEdit(1, dlc_Address));
        form->InPlaceEditingView().CellEditField()->setText(QStringLiteral("7"));
        form->InPlaceEditingView().CommitCellEdit();
        ASSERT_EQ(questions.size(), 1u);
        EXPECT_EQ(questions[0].Buttons, mb_Yes | mb_No);
        EXPECT_EQ(questions[0].DefaultButton, mb_No);
        // The loop-current warning where the device's revision calls for it.
        EXPECT_EQ(questions[0].Text, TNodeInPlaceEditing::AddressWriteQuestion(7, form->HartNetwork()->GetDevice(1)));
        EXPECT_TRUE(questions[0].Text.startsWith(QStringLiteral("Write the polling address 7 to the device?")));
        EXPECT_FALSE(form->InPlaceEditingView().CellEditField()->isVisible());
        if (answer == mb_No) {
            // Refused before the engine built a request.
            EXPECT_EQ(form->HartNetwork()->GetDevice(1)->DeviceIdentData()->ShortAddress(), 1);
            EXPECT_EQ(line->Requests().size(), before);
            EXPECT_EQ(kr610->PollingAddress(), 1);
            EXPECT_EQ(form->CellText(1, dlc_Address), QStringLiteral("1"));
        } else {
            ASSERT_TRUE(WaitFor([&] { return Idle() && form->CellText(1, dlc_Address) == QLatin1String("7"); }, 20000));
            EXPECT_EQ(kr610->PollingAddress(), 7);
        }
    }
}

// What a cell edit wrote reaches the identity, the row and the address the
// program talks to only with the device's answer: a write the device refuses
// (write protected) or never answers (its reply lost) leaves all three as the
// device last told them, and the row says why; an answered one shows it.
TEST_F(NodeWindow, ACellEditChangesTheRowAndIdentityOnlyWithTheDevicesAnswer)
{
    ASSERT_NO_FATAL_FAILURE(ConnectAndDetect());
    enum Fault { Answered, Refused, Lost, Damaged };
    struct Case {
        const char* name;
        int row;
        TDeviceListColumn column;
        QString typed;
        Fault fault;
        int command; // the write the edit sends
    };
    const Case cases[] = {
        {"a refused tag", 0, dlc_Tag, QStringLiteral("NEWTAG"), Refused, 18},
        {"an unanswered tag", 0, dlc_Tag, QStringLiteral("LOSTTAG"), Lost, 18},
        {"a refused message", 1, dlc_Message, QStringLiteral("REFUSED MESSAGE"), Refused, 17},
        {"an unanswered address", 1, dlc_Address, QStringLiteral("5"), Lost, 6},
        {"a refused address", 1, dlc_Address, QStringLiteral("7"), Refused, 6},
        {"an answered tag", 0, dlc_Tag, QStringLiteral("LEVEL-08"), Answered, 18},
        {"an answered descriptor", 0, dlc_Descriptor, QStringLiteral("TANK 2 OUTLET"), Answered, 18},
        {"an answered message", 1, dlc_Message, QStringLiteral("CHECKED"), Answered, 17},
        {"an answered address", 1, dlc_Address, QStringLiteral("9"), Answered, 6},
        {"a refused tag again", 0, dlc_Tag, QStringLiteral("NEWTAG"), Refused, 18},
        {"a tag whose reply came damaged", 0, dlc_Tag, QStringLiteral("CRCTAG"), Damaged, 18},
    };
    // What the program holds of the row's device, for each edited column.
    auto held = [&](int row, TDeviceListColumn column) {
        const THART_Generic* engine = form->HartNetwork()->GetDevice(row);
        switch (column) {
        case dlc_Address: return QString::number(engine->DeviceIdentData()->ShortAddress());
        case dlc_Tag: return engine->Tag();
        case dlc_Descriptor: return engine->Descriptor();
        default: return engine->Message();
        }
    };
    const std::shared_ptr<sim::SimDevice> devices[] = {p350, kr610};
    messages.Answerer = [this](const TMessageRequest& r) {
        asked << r.Text;
        return r.Text.startsWith(QStringLiteral("Write the polling address")) ? mb_Yes : r.DefaultButton;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString old = form->CellText(c.row, c.column);
        ASSERT_EQ(held(c.row, c.column), old);
        const QString otherAddress = form->CellText(1 - c.row, dlc_Address);
        sim::FaultSettings faults;
        if (c.fault == Lost || c.fault == Damaged)
            faults.commandFaults.push_back({c.command, -1, c.fault == Lost});
        line->SetFaults(faults);
        devices[c.row]->SetWriteProtected(c.fault == Refused);
        asked.clear();
        const size_t before = line->Requests().size();

        ASSERT_TRUE(form->InPlaceEditingView().StartCellEdit(c.row, c.column));
        form->InPlaceEditingView().CellEditField()->setText(c.typed);
        form->InPlaceEditingView().CommitCellEdit();
        // Until the answer the row shows what the device held.
        EXPECT_EQ(form->CellText(c.row, c.column), old);
        EXPECT_EQ(held(c.row, c.column), old);
        // A lost answer is asked for again and again (24 requests) before the run gives up.
        const qsizetype questions = c.column == dlc_Address ? 1 : 0;
        const bool ended = WaitFor(
            [&] { return Idle() && (c.fault == Answered ? held(c.row, c.column) == c.typed : asked.size() > questions); },
            120000);
        line->SetFaults(sim::FaultSettings {});
        devices[c.row]->SetWriteProtected(false);
        ASSERT_TRUE(ended) << asked.join(QLatin1Char('|')).toStdString();
        const std::vector<int> cmds = nettest::CommandsFrom(line->Requests(), before);
        EXPECT_GE(std::count(cmds.begin(), cmds.end(), c.command), 1) << "the write went";
        const QString shown = c.fault == Answered ? c.typed : old;
        EXPECT_EQ(held(c.row, c.column), shown) << "the identity";
        EXPECT_EQ(form->CellText(c.row, c.column), shown) << "the row";
        EXPECT_EQ(form->CellText(1 - c.row, dlc_Address), otherAddress);
        EXPECT_FALSE(form->InPlaceEditingView().CellEditField()->isVisible());
        // The error box says why, and the row's status tells this last
        // exchange, not one before it (the refusals above).
        if (c.fault == Answered) {
            EXPECT_EQ(form->RowState(c.row), drs_Valid);
            EXPECT_EQ(form->CellText(c.row, dlc_Status), QStringLiteral("OK!"));
        } else if (c.fault == Refused) {
            EXPECT_TRUE(asked.back().endsWith(QStringLiteral("INWRITE PROTECT!"))) << asked.back().toStdString();
            EXPECT_EQ(form->CellText(c.row, dlc_Status), QStringLiteral("INWRITE PROTECT!"));
        } else if (c.fault == Lost) {
            EXPECT_EQ(asked.back(), QStringLiteral("Error: No answer!"));
            EXPECT_EQ(form->CellText(c.row, dlc_Status), QStringLiteral("No answer!"));
        } else {
            EXPECT_TRUE(asked.back().startsWith(QStringLiteral("Error: HART: CRC"))) << asked.back().toStdString();
            EXPECT_EQ(form->CellText(c.row, dlc_Status), QStringLiteral("HART: CRC error"));
        }
        if (c.column == dlc_Address) {
            EXPECT_EQ(devices[c.row]->PollingAddress(), c.fault == Refused ? 5 : c.typed.toInt())
                << "a lost answer does not undo what the device did";
        }
    }
}

TEST_F(NodeWindow, TickedRowsArePolledAndTheProgressIsShown)
{
    ASSERT_NO_FATAL_FAILURE(ConnectAndDetect());
    QStringList measChanges;
    form->OnDeviceMeasWinChangeCheckedState = [&](QObject*, int node, int dev, bool on) {
        measChanges << QStringLiteral("%1/%2:%3").arg(node).arg(dev).arg(on);
    };
    EXPECT_FALSE(form->Action_PollingStartStop->isEnabled());
    form->SetRowChecked(0, true);
    EXPECT_EQ(measChanges, QStringList{QStringLiteral("4/0:1")});
    ASSERT_TRUE(form->Action_PollingStartStop->isEnabled());
    form->Action_PollingStartStop->trigger();
    ASSERT_TRUE(form->HartNetwork()->PollingStateIsProgress());
    EXPECT_TRUE(form->Action_PollingStartStop->isChecked());
    EXPECT_FALSE(form->Action_DeviceDetecting->isEnabled());
    EXPECT_FALSE(form->Action_NodeSettings->isEnabled());
    const QString tag = form->HartNetwork()->GetDevice(0)->Tag();
    ASSERT_TRUE(WaitFor([&] { return form->StatusPanelText(2).startsWith(QStringLiteral("Polling progress...  ") + tag); }, 10000));
    EXPECT_TRUE(form->StatusPanelText(3).startsWith(QStringLiteral("Polling Max Timer Active! - Remaining time: ")));
    // Disconnecting is refused while polling runs.
    asked.clear();
    form->DisconnectFromCommunicationPort();
    EXPECT_EQ(asked, QStringList{QStringLiteral("You can not disconnect because the polling is progressing now!")});
    EXPECT_TRUE(Engine()->Connected());

    form->Action_PollingStartStop->trigger();
    ASSERT_TRUE(WaitFor([&] { return !form->HartNetwork()->PollingStateIsProgress() && Idle(); }, 10000));
    EXPECT_FALSE(form->Action_PollingStartStop->isChecked());
    EXPECT_TRUE(form->Action_DeviceDetecting->isEnabled());
    EXPECT_TRUE(form->StatusPanelText(2).isEmpty());

    // The main form unticks the last row: polling is off and cannot start.
    form->MeasWindowOnOFF(0, false);
    EXPECT_FALSE(form->RowChecked(0));
    EXPECT_FALSE(form->Action_PollingStartStop->isEnabled());
    EXPECT_EQ(measChanges.last(), QStringLiteral("4/0:0"));
}

// Unticking every row of a polling network ends polling, and Polling cannot
// start again with nothing ticked.
TEST_F(NodeWindow, UntickingEveryRowEndsPollingAndDisablesIt)
{
    ASSERT_NO_FATAL_FAILURE(ConnectAndDetect());
    form->SetRowChecked(0, true);
    form->SetRowChecked(1, true);
    form->Action_PollingStartStop->trigger();
    ASSERT_TRUE(form->HartNetwork()->PollingStateIsProgress());
    ASSERT_TRUE(WaitFor([&] { return !form->StatusPanelText(2).isEmpty(); }, 10000));
    form->SetRowChecked(0, false);
    EXPECT_TRUE(form->Action_PollingStartStop->isEnabled()) << "a row is still ticked";
    form->SetRowChecked(1, false);
    ASSERT_TRUE(WaitFor([&] { return !form->HartNetwork()->PollingStateIsProgress() && Idle(); }, 10000));
    Spin(100);
    EXPECT_FALSE(form->Action_PollingStartStop->isEnabled());
    EXPECT_FALSE(form->Action_PollingStartStop->isChecked());
    EXPECT_TRUE(form->Action_DeviceDetecting->isEnabled());
}

// A port lost while polling ends polling, and the log says so, not that the user did.
TEST_F(NodeWindow, APortLostWhilePollingEndsPollingSayingWhy)
{
    ASSERT_NO_FATAL_FAILURE(ConnectAndDetect());
    form->SetRowChecked(0, true);
    form->Action_PollingStartStop->trigger();
    ASSERT_TRUE(form->HartNetwork()->PollingStateIsProgress());
    ASSERT_TRUE(WaitFor([&] { return !form->StatusPanelText(2).isEmpty(); }, 10000));
    line->CloseMaster();
    ASSERT_TRUE(WaitFor([&] { return form->IsFormDisabledAtModemError() && Idle(); }, 20000));
    QStringList ends;
    for (const TLogRow& r : log->Log()->ComRows())
        if (r.Message.startsWith(QStringLiteral("End polling")))
            ends << r.Tag + QLatin1Char(':') + r.Message;
    EXPECT_EQ(ends, QStringList{QStringLiteral("SYS:End polling: the communication port was lost.")});
}

// Connect while the port is still gone: the window stays as the loss left it
// (only what works without the port is offered), and says why.
TEST_F(NodeWindow, AFailedConnectWhileThePortIsStillGoneKeepsTheActionsOfTheLoss)
{
    ASSERT_NO_FATAL_FAILURE(ConnectAndDetect());
    line->CloseMaster();
    form->HartNetwork()->GetTagsMessage();
    ASSERT_TRUE(WaitFor([&] { return form->IsFormDisabledAtModemError() && Idle(); }, 20000));
    const QString lost = Shown(*form);
    EXPECT_EQ(lost, QStringLiteral("NodeSettings Connect Disconnect ClearAllCounters LogWindow | LogWindow"));
    asked.clear();
    ASSERT_NO_FATAL_FAILURE(PortGoneForGood());
    form->TryConnectToCommunicationPort();
    EXPECT_FALSE(Engine()->Connected());
    ASSERT_EQ(asked.size(), 1);
    EXPECT_TRUE(asked[0].startsWith(QString::fromLatin1(TNodeListForm::kCouldNotOpenPortText))) << asked[0].toStdString();
    EXPECT_TRUE(form->IsFormDisabledAtModemError());
    EXPECT_FALSE(form->DeviceListView()->isEnabled());
    ExpectActions(*form, "after the failed Connect", lost);
    for (int row = 0; row < form->RowCount(); ++row)
        EXPECT_EQ(form->CellText(row, dlc_Status), QString::fromLatin1(kDeviceRowPortLostText)) << row;
}

// After a lost port the list is grey, yet a right click on it opens the
// window's menu (a disabled list would pass the click on to the main
// window's menu): it offers only what acts without the port, and each of
// those acts when picked there.
TEST_F(NodeWindow, TheGreyListOfALostPortOpensItsMenuAndWhatItOffersActs)
{
    ASSERT_NO_FATAL_FAILURE(ConnectAndDetect());
    // Polled for a while, the devices' counters count.
    form->SetRowChecked(0, true);
    form->SetRowChecked(1, true);
    form->Action_PollingStartStop->trigger();
    auto counted = [&](int row) {
        const THART_Generic* engine = form->HartNetwork()->GetDevice(row);
        return engine->TxCount() + engine->RxCount();
    };
    ASSERT_TRUE(WaitFor([&] { return counted(0) > 0 && counted(1) > 0; }, 30000));
    line->CloseMaster();
    ASSERT_TRUE(WaitFor([&] { return form->IsFormDisabledAtModemError() && Idle(); }, 20000));
    ASSERT_FALSE(form->DeviceListView()->isEnabled());
    ASSERT_TRUE(form->LogWindowShowing());
    QWidget* rows = form->DeviceListView()->viewport();
    const QPoint onRow = form->DeviceListView()->visualItemRect(form->DeviceListView()->topLevelItem(1)).center();

    const TOpenedMenu offered = RightClickMenu(rows, onRow);
    ASSERT_TRUE(offered.Opened) << "no menu opened on the grey list";
    QStringList expected {QStringLiteral("Node Settings"), QStringLiteral("Connect"), QStringLiteral("Disconnect"),
                          QStringLiteral("Clear all device counters"), QStringLiteral("Log Window On/Off")};
    expected.sort();
    EXPECT_EQ(offered.EnabledPaths(), expected);

    ASSERT_TRUE(RightClickMenu(rows, onRow, QStringLiteral("Clear all device counters")).Picked);
    EXPECT_EQ(counted(0), 0);
    EXPECT_EQ(counted(1), 0);

    ASSERT_TRUE(RightClickMenu(rows, onRow, QStringLiteral("Log Window On/Off")).Picked);
    EXPECT_FALSE(form->LogWindowShowing());
    EXPECT_FALSE(log->isVisible());
    ASSERT_TRUE(RightClickMenu(rows, onRow, QStringLiteral("Log Window On/Off")).Picked);
    EXPECT_TRUE(form->LogWindowShowing());

    // Disconnect gives the port up without a question: it stays closed, also
    // once the port is back and the list released, until the user opens it.
    asked.clear();
    ASSERT_TRUE(RightClickMenu(rows, onRow, QStringLiteral("Disconnect")).Picked);
    EXPECT_TRUE(asked.isEmpty()) << asked.join(QLatin1Char('|')).toStdString();
    EXPECT_FALSE(Engine()->Connected());
    EXPECT_TRUE(form->IsFormDisabledAtModemError()) << "only an open port ends the loss";
    ASSERT_NO_FATAL_FAILURE(FreshLine());
    form->SetEnableDisableFormAtModemError(true);
    Spin(200);
    EXPECT_TRUE(form->DeviceListView()->isEnabled());
    EXPECT_FALSE(Engine()->Connected());
    EXPECT_TRUE(line->Requests().empty()) << "nothing went to the port that came back";
    // The released list's own menu opens as ever.
    const TOpenedMenu released = RightClickMenu(rows, onRow);
    ASSERT_TRUE(released.Opened);
    EXPECT_TRUE(released.Enabled(QStringLiteral("Detect"))) << released.EnabledPaths().join(QLatin1Char('|')).toStdString();
}

// The first status panel tells the last event: once the port is back, it no
// longer says that the port closed with its loss or failed to open while gone.
TEST_F(NodeWindow, ThePortsReturnReplacesWhatTheStatusBarSaidWhileItWasGone)
{
    const struct {
        const char* name;
        bool connectWhileGone;
        const char* saidWhileGone;
    } cases[] = {
        {"closed by its loss", false, " Port Closed."},
        {"a Connect while it was gone", true, "Failed to open comport! ("},
    };
    ASSERT_NO_FATAL_FAILURE(ConnectAndDetect());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        line->CloseMaster();
        form->HartNetwork()->GetTagsMessage();
        ASSERT_TRUE(WaitFor([&] { return form->IsFormDisabledAtModemError() && Idle(); }, 20000));
        if (c.connectWhileGone) {
            ASSERT_NO_FATAL_FAILURE(PortGoneForGood());
            form->TryConnectToCommunicationPort();
            ASSERT_FALSE(Engine()->Connected());
        }
        EXPECT_TRUE(form->StatusPanelText(0).contains(QLatin1String(c.saidWhileGone))) << form->StatusPanelText(0).toStdString();
        ASSERT_NO_FATAL_FAILURE(FreshLine());
        // As the main form does when the port arrives.
        form->SetEnableDisableFormAtModemError(true);
        EXPECT_EQ(form->StatusPanelText(0), QStringLiteral("Port arrived: ") + Engine()->Port());
        // Opened again, the panel says so.
        form->TryConnectToCommunicationPort();
        ASSERT_TRUE(Engine()->Connected());
        EXPECT_EQ(form->StatusPanelText(0), Engine()->Port() + QStringLiteral(" Opened."));
    }
}

// Devices that answer the detection but that the program has no model for
// (another maker's, or the maker's type without a model) are counted and named.
TEST_F(NodeWindow, ForeignDevicesAreCountedAndSaidToBeUnsupported)
{
    p350->SetPresent(false);
    kr610->SetPresent(false);
    hart->AddDevice(sim::DeviceKind::Hart5, 2);
    hart->AddDevice(sim::DeviceKind::Hart7, 3);
    hart->AddDevice(sim::DeviceKind::ZorOther, 4);
    form->MyNodeNetworkSettings()->SetSDEndAddress(4);
    ASSERT_NO_FATAL_FAILURE(ConnectAndDetect());
    EXPECT_EQ(detectEnds, QList<int>{0});
    EXPECT_EQ(form->RowCount(), 0);
    const QString unsupported = Format(QString::fromLatin1(TNodeListForm::kUnsupportedDevicesText), {3});
    EXPECT_EQ(asked, QStringList{QString::fromLatin1(TNodeListForm::kNoSupportedDeviceText) + QStringLiteral("\r\n") + unsupported});
    EXPECT_EQ(form->StatusPanelText(0), unsupported);

    // Beside a supported one: listed, and the others still counted.
    asked.clear();
    detectEnds.clear();
    p350->SetPresent(true);
    form->NodeDetectStart();
    ASSERT_TRUE(WaitFor([&] { return !detectEnds.isEmpty() && Idle(); }, 30000));
    EXPECT_EQ(form->RowCount(), 1);
    EXPECT_TRUE(asked.isEmpty()) << asked.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(form->StatusPanelText(0), unsupported);
}

TEST_F(NodeWindow, TrendWindowsFollowTheSelectedRowAndEnablePolling)
{
    ASSERT_NO_FATAL_FAILURE(ConnectAndDetect());
    EXPECT_FALSE(form->Action_TrendWindowOn->isEnabled());
    EXPECT_TRUE(form->Action_AllTrendWindowOn->isEnabled());
    form->DeviceListView()->setCurrentItem(form->DeviceListView()->topLevelItem(1));
    ASSERT_TRUE(form->Action_TrendWindowOn->isEnabled());
    EXPECT_FALSE(form->Action_TrendWindowClose->isEnabled());
    EXPECT_FALSE(form->Action_ShowDeviceEchoMapWindow->isEnabled()); // no echo window for this node
    form->Action_TrendWindowOn->trigger();
    IDevTrendWindow* trend = form->HartNetwork()->GetDevice_(1)->DeviceTrendWin();
    ASSERT_NE(trend, nullptr);
    EXPECT_TRUE(trend->Visible());
    EXPECT_TRUE(form->Action_TrendWindowOn->isChecked());
    EXPECT_TRUE(form->Action_TrendWindowClose->isEnabled());
    // A visible trend window is reason enough to poll.
    EXPECT_TRUE(form->Action_PollingStartStop->isEnabled());

    // Data in the window: the user is asked, and No only hides it.
    messages.Answerer = [this](const TMessageRequest& r) {
        asked << r.Text;
        return mb_No;
    };
    form->Action_TrendWindowClose->trigger();
    EXPECT_EQ(asked.size(), 1);
    EXPECT_FALSE(trend->Visible());
    EXPECT_FALSE(form->Action_TrendWindowOn->isChecked());
    EXPECT_FALSE(form->Action_PollingStartStop->isEnabled());

    form->Action_AllTrendWindowOn->trigger();
    EXPECT_EQ(form->HartNetwork()->VisibleTrendWindowNumbers(), 2);
    form->Action_AllTrendWindowClose->trigger();
    EXPECT_EQ(form->HartNetwork()->VisibleTrendWindowNumbers(), 0);
}

TEST_F(NodeWindow, PollingProgressTexts)
{
    ASSERT_NO_FATAL_FAILURE(ConnectAndDetect());
    const QString tag = form->HartNetwork()->GetDevice(1)->Tag();
    struct Case {
        int cmdIndex, state;
        QString text;
    };
    const Case cases[] = {
        {0, 1, QStringLiteral("Polling progress...  %1, 1").arg(tag)},
        {3725400, 9, QStringLiteral("Polling progress...  %1, wait next cmd (1:02.05,4)").arg(tag)},
        {59999, 10, QStringLiteral("Polling progress...  %1, wait next device (0:00.59,9)").arg(tag)},
        {0, 11, QStringLiteral("Polling progress...  %1, wait next cycle time (0:00.00,0)").arg(tag)},
        {0, 5, QString()},
    };
    auto& progress = form->HartNetwork()->OnPollingDeviceProgress;
    ASSERT_TRUE(progress);
    for (const Case& c : cases) {
        progress(form->HartNetwork(), 1, c.cmdIndex, c.state);
        EXPECT_EQ(form->StatusPanelText(2), c.text) << c.state;
    }
}

// The line state changes several times per exchange: each change repaints
// its panel in the state's colours and nothing else, and lays nothing out.
TEST_F(NodeWindow, LineStatesRepaintOnlyTheirPanel)
{
    form->TryConnectToCommunicationPort();
    ASSERT_TRUE(Engine()->Connected());
    form->resize(760, 240);
    auto* panel = form->findChild<TNodeStatusPanel*>(QStringLiteral("NodeStatusPanel1"));
    ASSERT_NE(panel, nullptr);
    {
        // Let the resize's own layouts and paints end first (slow on a loaded machine).
        WidgetEventCounter settling(form.get());
        int seen = -1;
        ASSERT_TRUE(WaitFor([&] {
            Spin(150);
            int now = settling.Layouts;
            for (int n : settling.Paints)
                now += n;
            const bool quiet = now == seen;
            seen = now;
            return quiet;
        }, 20000));
    }
    struct Case {
        QString state;
        QColor background;
        bool bold;
    };
    const Case cases[] = {
        {QStringLiteral("TX"), Qt::yellow, true},   {QStringLiteral("WAIT"), Qt::yellow, true},
        {QStringLiteral("RX"), QColor(0, 255, 0), true}, {QStringLiteral("READY"), QColor(), false},
        {QStringLiteral("FAILED"), Qt::red, true},  {QStringLiteral("IDLE"), QColor(), false},
    };
    WidgetEventCounter counter(form.get());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.state.toStdString());
        const int paintsBefore = counter.Paints.value(panel);
        Engine()->OnStateChanged(Engine(), c.state);
        ASSERT_TRUE(WaitFor([&] { return counter.Paints.value(panel) > paintsBefore; }, 10000));
        Spin(30);
        EXPECT_EQ(form->StatusPanelText(1), c.state);
        EXPECT_EQ(panel->Background(), c.background);
        EXPECT_EQ(panel->Bold(), c.bold);
        EXPECT_EQ(counter.Paints.value(panel), paintsBefore + 1);
    }
    EXPECT_EQ(counter.Layouts, 0);
    for (auto it = counter.Paints.cbegin(); it != counter.Paints.cend(); ++it)
        EXPECT_EQ(it.key(), panel) << it.key()->metaObject()->className() << " " << it.key()->objectName().toStdString();
}

// The polling countdown takes the room its text needs, so the time left is
// never cut off; the progress panel keeps at least its own least width.
TEST_F(NodeWindow, PollingCountdownIsShownWhole)
{
    ASSERT_NO_FATAL_FAILURE(ConnectAndDetect());
    auto* countdown = form->findChild<TNodeStatusPanel*>(QStringLiteral("NodeStatusPanel3"));
    auto* progress = form->findChild<TNodeStatusPanel*>(QStringLiteral("NodeStatusPanel2"));
    ASSERT_NE(countdown, nullptr);
    ASSERT_NE(progress, nullptr);
    auto& tick = form->HartNetwork()->OnPollingGlobalMaxTimerProgress;
    ASSERT_TRUE(tick);
    const int progressLeast = progress->minimumSizeHint().width();
    for (const int width : {form->width(), 700}) {
        SCOPED_TRACE(width);
        form->resize(width, form->height());
        tick(form->HartNetwork(), 719 * 3600 + 56 * 60 + 41, false);
        const QString text = form->StatusPanelText(3);
        ASSERT_TRUE(text.endsWith(QStringLiteral("719:56:41"))) << text.toStdString();
        const int needed = countdown->fontMetrics().horizontalAdvance(text);
        EXPECT_TRUE(WaitFor([&] { return countdown->width() > needed; }, 10000))
            << countdown->width() << " < " << needed;
        EXPECT_GE(progress->width(), progressLeast);
        tick(form->HartNetwork(), 0, true);
    }
}

TEST_F(NodeWindow, LogWindowSwitchesFollowTheLogWindow)
{
    EXPECT_TRUE(form->IsLogWindowEnabled());
    EXPECT_TRUE(form->Action_LogWindowOnOff->isVisible());
    log->show();
    EXPECT_TRUE(form->IsLogWindowOn());
    EXPECT_TRUE(form->Action_LogWindowOnOff->isChecked());
    EXPECT_FALSE(form->SetLogWindowOnOffState(false));
    EXPECT_FALSE(log->isVisible());
    EXPECT_FALSE(form->Action_LogWindowOnOff->isChecked());
    form->Action_LogWindowOnOff->trigger();
    EXPECT_TRUE(log->isVisible());
    EXPECT_TRUE(form->Action_LogWindowOnOff->isChecked());
    form->SetLogForm(nullptr);
    EXPECT_FALSE(form->IsLogWindowEnabled());
    EXPECT_FALSE(form->IsLogWindowOn());
    EXPECT_FALSE(form->Action_LogWindowOnOff->isVisible());
}

TEST_F(NodeWindow, DestroyingTheWindowClosesThePortAndFreesNetworkAndTransport)
{
    ASSERT_NO_FATAL_FAILURE(ConnectAndDetect());
    QPointer<TBaseHARTNetwork> network(form->HartNetwork());
    QPointer<TComEngine> engine(Engine());
    QPointer<TLogForm> logForm(log.get());
    form.reset();
    EXPECT_TRUE(network.isNull());
    EXPECT_TRUE(engine.isNull());
    // The log window belongs to its creator.
    EXPECT_FALSE(logForm.isNull());
    // The port is free again: another transport opens it.
    TComEngine again;
    again.SetComMode(tComM_SerialPort);
    again.SetPort(QString::fromStdString(line->SlavePath()));
    again.Open();
    EXPECT_TRUE(again.Connected());
    again.Close();
}

TEST_F(NodeWindow, MinimisingHidesAndTellsTheOwner)
{
    QList<int> closed;
    form->OnCloseNodeDeviceForm = [&](QObject*, int id) { closed << id; };
    form->showMinimized();
    ASSERT_TRUE(WaitFor([&] { return form->ImHide(); }));
    EXPECT_EQ(closed, QList<int>{4});
    EXPECT_FALSE(form->isVisible());
    form->FormMutat();
    EXPECT_FALSE(form->ImHide());
    EXPECT_TRUE(form->isVisible());
}

// What the actions offer comes from one place: a table of window states and
// the actions each enables and ticks, applied to the real window's actions;
// then the window on the simulated line, step by step, shows at every step the
// actions its own state gives and what the user expects.
TEST_F(NodeWindow, EachStateGivesItsActionsOnTheRealWindow)
{
    TNodeWindowState idle;
    idle.LogWindow = true;
    TNodeWindowState rows = idle;
    rows.Connected = true;
    rows.Rows = 2;
    TNodeWindowState row = rows;
    row.RowUsable = row.RowCalibration = row.RowSaveLoad = row.RowStatusWindow = row.RowEchoMap = true;
    row.RowTrend = {true, false, false};
    TNodeWindowState trend = row;
    trend.RowTrend = {true, true, true};
    trend.PollingHasWork = true;
    TNodeWindowState polling = trend;
    polling.Polling = true;
    TNodeWindowState scanning = idle;
    scanning.Connected = true;
    scanning.DetectRequested = scanning.Scanning = true;
    scanning.WindowEnabled = false;
    TNodeWindowState waiting = rows;
    waiting.DetectRequested = true;
    TNodeWindowState prog = row;
    prog.ProgWindowOpen = true;
    TNodeWindowState batch = row;
    batch.WindowEnabled = false;
    TNodeWindowState lost = row;
    lost.ModemError = true;
    lost.Connected = false;
    TNodeWindowState disconnected = trend;
    disconnected.Connected = false;
    disconnected.PollingHeldByDisconnect = true;
    TNodeWindowState bareRow = rows;
    bareRow.RowUsable = true;
    bareRow.LogWindowOn = true;

    const struct {
        const char* name;
        TNodeWindowState state;
        const char* shown;
    } cases[] = {
        {"nothing yet", idle, "Detect DetectAll NodeSettings Connect LogWindow | "},
        {"rows, none selected", rows,
         "Detect DetectAll NodeSettings Disconnect ClearAllCounters AllMeasOn AllMeasClose SelectInvert LogWindow "
         "AllTrendOn AllTrendClose | "},
        {"a row that offers everything", row,
         "Detect DetectAll NodeSettings Disconnect DeviceSettings LoadSettings SaveSettings Calibration ClearCounters "
         "ClearAllCounters AllMeasOn AllMeasClose SelectInvert StatusWindow LogWindow TrendOn AllTrendOn AllTrendClose "
         "Echo EchoClose | "},
        {"its trend window shows", trend,
         "Detect DetectAll Polling NodeSettings Disconnect DeviceSettings LoadSettings SaveSettings Calibration "
         "ClearCounters ClearAllCounters AllMeasOn AllMeasClose SelectInvert StatusWindow LogWindow TrendOn TrendClose "
         "AllTrendOn AllTrendClose Echo EchoClose | TrendOn"},
        {"polling", polling,
         "Polling Disconnect AllMeasOn AllMeasClose StatusWindow LogWindow TrendOn TrendClose AllTrendOn "
         "AllTrendClose | Polling TrendOn"},
        {"the scan dialog is up", scanning, "Detect DetectAll StopDetect Disconnect | "},
        {"a detection waits for the network", waiting,
         "Detect DetectAll StopDetect NodeSettings Disconnect ClearAllCounters AllMeasOn AllMeasClose SelectInvert "
         "LogWindow AllTrendOn AllTrendClose | "},
        {"a programming window is open", prog,
         "Disconnect ClearAllCounters AllMeasOn AllMeasClose SelectInvert StatusWindow LogWindow AllTrendOn "
         "AllTrendClose | "},
        {"a batch's progress dialog is up", batch,
         "Detect DetectAll NodeSettings Disconnect ClearAllCounters AllMeasOn AllMeasClose SelectInvert LogWindow "
         "TrendOn AllTrendOn AllTrendClose | "},
        {"the port was lost", lost, "NodeSettings Connect Disconnect ClearAllCounters LogWindow | "},
        // Disconnect takes polling away until a tick changes, rows ticked or not.
        {"the user disconnected", disconnected,
         "Detect DetectAll NodeSettings Connect DeviceSettings LoadSettings SaveSettings Calibration ClearCounters "
         "ClearAllCounters AllMeasOn AllMeasClose SelectInvert StatusWindow LogWindow TrendOn TrendClose AllTrendOn "
         "AllTrendClose Echo EchoClose | TrendOn"},
        {"a row without windows, log window shown", bareRow,
         "Detect DetectAll NodeSettings Disconnect DeviceSettings ClearCounters ClearAllCounters AllMeasOn "
         "AllMeasClose SelectInvert LogWindow AllTrendOn AllTrendClose | LogWindow"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        form->ActionsView().Apply(NodeActionStates(c.state));
        EXPECT_EQ(Shown(*form), QString::fromLatin1(c.shown));
        EXPECT_EQ(form->ActionsView().DeviceSettingMenu()->isEnabled(),
                  form->Action_DeviceSettings->isEnabled()) << "the submenu follows Device Settings";
    }
}

TEST_F(NodeWindow, OnTheLineEveryStepShowsWhatTheWindowsStateGives)
{
    ExpectActions(*form, "a new window", QStringLiteral("Detect DetectAll NodeSettings Connect LogWindow | LogWindow"));
    form->TryConnectToCommunicationPort();
    ASSERT_TRUE(Engine()->Connected());
    ExpectActions(*form, "connected", QStringLiteral("Detect DetectAll NodeSettings Disconnect LogWindow | LogWindow"));

    // While the scan dialog is up.
    bool seenScanning = false;
    QString duringScan;
    QObject probe;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, &probe, [&] {
        if (!seenScanning && form->ActionsView().Snapshot().Scanning) {
            seenScanning = true;
            duringScan = Shown(*form);
            EXPECT_EQ(duringScan, Derived(form->ActionsView().Snapshot()));
        }
    });
    timer.start(5);
    form->NodeDetectStart();
    ASSERT_TRUE(WaitFor([&] { return form->RowCount() == 2 && Idle() && !form->Action_StopDeviceDetecting->isEnabled(); },
                        30000));
    timer.stop();
    ASSERT_TRUE(seenScanning);
    EXPECT_TRUE(duringScan.startsWith(QStringLiteral("Detect DetectAll StopDetect Disconnect"))) << duringScan.toStdString();
    EXPECT_FALSE(duringScan.contains(QStringLiteral("NodeSettings"))) << duringScan.toStdString();
    ExpectActions(*form, "two rows, none selected",
           QStringLiteral("Detect DetectAll NodeSettings Disconnect ClearAllCounters AllMeasOn AllMeasClose SelectInvert "
                          "LogWindow AllTrendOn AllTrendClose | LogWindow"));

    form->DeviceListView()->setCurrentItem(form->DeviceListView()->topLevelItem(0));
    const QString p350Row = QStringLiteral("Detect DetectAll NodeSettings Disconnect DeviceSettings ClearCounters "
                                           "ClearAllCounters AllMeasOn AllMeasClose SelectInvert StatusWindow LogWindow "
                                           "TrendOn AllTrendOn AllTrendClose | LogWindow");
    ExpectActions(*form, "the P350 selected", p350Row);

    // The menu opens over the row: the same.
    form->ActionsView().PopupMenuAboutToShow();
    ExpectActions(*form, "the menu opens", p350Row);

    form->SetRowChecked(0, true);
    // A ticked row offers polling.
    const QString tickedRow = QString(p350Row).replace(QStringLiteral("Detect DetectAll "),
                                                       QStringLiteral("Detect DetectAll Polling "));
    ExpectActions(*form, "its row ticked", tickedRow);
    EXPECT_TRUE(form->Action_PollingStartStop->isEnabled());

    form->Action_PollingStartStop->trigger();
    ASSERT_TRUE(form->HartNetwork()->PollingStateIsProgress());
    ExpectActions(*form, "polling", QStringLiteral("Polling Disconnect AllMeasOn AllMeasClose StatusWindow LogWindow TrendOn "
                                     "AllTrendOn AllTrendClose | Polling LogWindow"));

    form->Action_PollingStartStop->trigger();
    ASSERT_TRUE(WaitFor([&] { return !form->HartNetwork()->PollingStateIsProgress() && Idle(); }, 10000));
    ExpectActions(*form, "polling stopped", tickedRow);

    form->SetRowChecked(0, false);
    ExpectActions(*form, "untick", p350Row);

    // The port goes: only the way back is offered.
    line->CloseMaster();
    form->HartNetwork()->GetTagsMessage();
    ASSERT_TRUE(WaitFor([&] { return form->IsFormDisabledAtModemError() && Idle(); }, 20000));
    ExpectActions(*form, "the port lost", QStringLiteral("NodeSettings Connect Disconnect ClearAllCounters LogWindow | LogWindow"));
    form->SetEnableDisableFormAtModemError(true);
    // The port is closed: Connect, not Disconnect, and the rest as before.
    ExpectActions(*form, "the modem back",
                  QString(p350Row).replace(QStringLiteral("Disconnect"), QStringLiteral("Connect")));
    EXPECT_TRUE(form->Action_DeviceDetecting->isEnabled());
}

} // namespace
