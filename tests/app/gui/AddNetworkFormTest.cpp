/*
 * Drives the dialog that adds a network or edits a node's settings, against faked system ports and
 * scripted answers to its questions. The fixture builds a port list from the fake backends, gives
 * it and a default settings object to the form, and records each close result. Tests change the
 * faked ports or the list's items, act on the form as a user would, and then compare questions,
 * close results, port marks and settings. Port scans can run on another thread, so tests that show
 * the form wait for the scan to settle and lock the fake while changing ports.
 */
#include "app/AddNetworkForm.h"
#include "controls/CaptionValueComboBoxView.h"
#include "controls/CaptionValueEntries.h"
#include "core/MessageService.h"

#include "GuiWait.h"
#include "../../comm/FakeCommPortListPlatform.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QGroupBox>
#include <QPushButton>
#include <QSpinBox>
#include <gtest/gtest.h>

namespace {

// Answers the dialog's questions from a queue and records what was asked.
struct ScriptedPrompts {
    QStringList asked;
    // Used up from the front, one answer for each question.
    QList<TMsgButton> answers;

    ScriptedPrompts()
        : scope(service)
    {
        // Each question is recorded before it is answered, so a test can also prove that nothing
        // was asked.
        service.Answerer = [this](const TMessageRequest& r) {
            asked << r.Text;
            if (!answers.isEmpty())
                return answers.takeFirst();
            // With no answer queued, the dialog gets OK where that is offered and No otherwise. An
            // unexpected question therefore does not block the test, but it still shows up in the
            // record.
            return (r.Buttons & mb_Ok) ? mb_Ok : mb_No;
        };
    }

    TScriptedMessageService service;
    // Declared after the service it refers to, so it is built later and destroyed first.
    TMessageServiceScope scope;
};

class AddNetworkFormTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Must be filled before the list is created, since the scan that follows reads these
        // entries.
        fake.System->Ports = {{"\\Device\\Serial0", "ttyS0"}, {"\\Device\\Serial1", "ttyS1"}, {"\\Device\\Serial2", "ttyS2"}};
        list = std::make_unique<TCommunicationPortList>(nullptr, fake.Make());
        ASSERT_TRUE(list->CreateComportListAndRefreshUSBModemToList());
        form = std::make_unique<TAddNetworkForm>();
        form->SetDefaultNetworkSettings(&defaults);
        form->SetCommunicationPortList(list.get());
        // Comes after the defaults and the port list have been handed over, because it fills the
        // form from both.
        form->RefreshNetworkSettings();
        form->OnAfterClosedForm = [this](QObject*, int result) { closes << result; };
    }
    void TearDown() override
    {
        // The form goes first because it holds a plain pointer to the list. Resetting it here also
        // ends it before the prompts and the closes record, which are declared after it and would
        // otherwise be destroyed earlier.
        form.reset();
        list.reset();
    }
    // Gives null for a port the list does not hold, so use it without a check only for ports known
    // to be there.
    TCommunicationPortListItem* Item(const QString& port) const { return list->ComportListItems()->FoundItemByComportNev(port); }
    QStringList ComboValues() const
    {
        QStringList values;
        // An entry has the form caption=value. The caption may carry extra text about the port, so
        // the tests compare the value part.
        for (const QString& line : form->PortComboBox()->Items())
            values << captionvalue::EntryValue(line, QLatin1Char('='));
        return values;
    }
    // Shows the dialog (not modal) and waits for its first port refresh.
    void ShowAndSettle()
    {
        form->show();
        // Two conditions are needed: the list can have finished its scan while the form is still
        // taking over the result.
        ASSERT_TRUE(WaitFor([&] { return !form->SelfRefreshProgress() && !list->IsRefreshUpdateProgress(); }));
    }

    TFakeBackends fake;
    std::unique_ptr<TCommunicationPortList> list;
    TNodeNetworkSettingsHolder defaults;
    std::unique_ptr<TAddNetworkForm> form;
    ScriptedPrompts prompts;
    QList<int> closes;
};

TEST_F(AddNetworkFormTest, CaptionFollowsNodeIdAndOnlyTwoModesAreOffered)
{
    // A node ID of -1 stands for a network not yet created; other IDs appear with at least two
    // digits, so 3 becomes 03.
    const std::pair<int, const char*> cases[] = {{-1, "Add networks..."}, {3, "Node settings [Node 03]"}, {12, "Node settings [Node 12]"}};
    for (const auto& [id, caption] : cases) {
        form->SetNodeID(id);
        EXPECT_EQ(form->windowTitle(), QString::fromLatin1(caption)) << id;
    }
    EXPECT_EQ(form->ComModeComboBox()->Items(), (QStringList {"Serial / USB=0", "Bluetooth=1"}));
}

TEST_F(AddNetworkFormTest, PortBoxListsTheSerialPortsAndSelectsByName)
{
    EXPECT_EQ(ComboValues(), (QStringList {"ttyS0", "ttyS1", "ttyS2"}));
    form->SetSelectedComPort(QStringLiteral("ttyS1"));
    EXPECT_EQ(form->PortComboBox()->CaptionValue(), QStringLiteral("ttyS1"));
    EXPECT_EQ(form->SelectedComPortListItem(), Item("ttyS1"));

    // A name the list does not hold: kept as the working port, the box shows nothing.
    form->SetSelectedComPort(QStringLiteral("ttyS9"));
    // The port name and the box selection are separate: an unknown name is kept in the settings
    // although no entry can be selected for it.
    EXPECT_EQ(form->PortComboBox()->currentIndex(), -1);
    EXPECT_EQ(form->SelectedComPort(), QStringLiteral("ttyS9"));
    EXPECT_EQ(form->SelectedComPortListItem(), nullptr);

    // A disabled port is not offered.
    Item("ttyS0")->SetDisabled(true);
    // Handing the form its own settings again makes it rebuild the port box, which does not follow
    // the item's change by itself.
    form->SetNetworkSettings(form->NetworkSettings());
    EXPECT_EQ(ComboValues(), (QStringList {"ttyS1", "ttyS2"}));
}

TEST_F(AddNetworkFormTest, PortsAreOfferedWithTheirNumbersInOrder)
{
    // Given out of order on purpose. Sorting as text would put line10 and line11 before line2.
    fake.System->Ports = {{"\\Device\\Serial10", "/tmp/demo/line10"},
                          {"\\Device\\Serial2", "/tmp/demo/line2"},
                          {"\\Device\\Serial1", "/tmp/demo/line1"},
                          {"\\Device\\Serial11", "/tmp/demo/line11"}};
    auto lines = std::make_unique<TCommunicationPortList>(nullptr, fake.Make());
    ASSERT_TRUE(lines->CreateComportListAndRefreshUSBModemToList());
    // The form is switched to the new list before the next line destroys the old one; the other
    // way round it would hold a dangling pointer.
    form->SetCommunicationPortList(lines.get());
    list = std::move(lines);
    form->RefreshNetworkSettings();
    EXPECT_EQ(ComboValues(), (QStringList {"/tmp/demo/line1", "/tmp/demo/line2", "/tmp/demo/line10", "/tmp/demo/line11"}));
}

TEST_F(AddNetworkFormTest, OkWithAFreePortMarksItUsedAndAccepts)
{
    form->SetSelectedComPort(QStringLiteral("ttyS2"));
    form->OkClick();
    EXPECT_TRUE(prompts.asked.isEmpty()) << prompts.asked.join('|').toStdString();
    EXPECT_EQ(form->result(), QDialog::Accepted);
    EXPECT_EQ(closes, (QList<int> {QDialog::Accepted}));
    // Accepting marks the chosen port as taken, so that another network is warned about it.
    EXPECT_TRUE(Item("ttyS2")->Used());
    EXPECT_FALSE(Item("ttyS1")->Used());
}

TEST_F(AddNetworkFormTest, OkWithoutAUsableChoiceSaysWhyAndStaysOpen)
{
    struct Case {
        const char* name;
        std::function<void()> prepare;
        const char* message;
    };
    // The cases run on one form and build on each other: ttyS1 stays deleted and ttyS2 stays
    // disabled. That is why ttyS0 alone is left in the box at the end.
    const Case cases[] = {
        {"nothing chosen", [&] { form->SetSelectedComPort(QString()); }, "Please select a communication channel!"},
        {"port gone from the list",
         [&] {
             // Chosen while it is still in the list and removed afterwards, so that OK is what
             // discovers the loss.
             form->SetSelectedComPort(QStringLiteral("ttyS1"));
             list->ComportListItems()->DelItemByComportNev(QStringLiteral("ttyS1"));
         },
         "The selected com port (ttyS1) can not be found in the list of communication ports!\r\nPlease select an other one from the list!"},
        {"port disabled",
         [&] {
             form->SetSelectedComPort(QStringLiteral("ttyS2"));
             Item("ttyS2")->SetDisabled(true);
         },
         "The selected com port (ttyS2) is disabled, it can not be used!\r\nPlease select an other one from the list!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        prompts.asked.clear();
        c.prepare();
        form->OkClick();
        EXPECT_EQ(prompts.asked, QStringList {QString::fromLatin1(c.message)});
        // An empty record means the dialog did not close, since every close is written there.
        EXPECT_TRUE(closes.isEmpty());
    }
    EXPECT_FALSE(Item("ttyS2")->Used());
    // The box no longer offers what cannot be chosen.
    EXPECT_EQ(ComboValues(), QStringList {"ttyS0"});
}

TEST_F(AddNetworkFormTest, PortInUseAsksWhetherToChooseAnother)
{
    // outUsed tells who holds the port: false for another network of this program, true for
    // another program. The expected closes are empty where the dialog stays open.
    struct Case {
        const char* name;
        bool outUsed;
        TMsgButton answer;
        const char* question;
        QList<int> closes;
    };
    const Case cases[] = {
        {"other network, Yes", false, mb_Yes, "The selected com port (ttyS1) already in use!\r\nChoose another port?", {}},
        {"other network, No", false, mb_No, "The selected com port (ttyS1) already in use!\r\nChoose another port?", {QDialog::Rejected}},
        {"other program, Yes", true, mb_Yes,
         "The selected com port (ttyS1) already in use, this port use by another program!\r\nChoose another port?", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        prompts.asked.clear();
        closes.clear();
        // Exactly one of the two marks is set in each case, so a mark from the case before cannot
        // affect the question.
        Item("ttyS1")->SetUsed(!c.outUsed);
        Item("ttyS1")->SetOutUsed(c.outUsed);
        form->SetSelectedComPort(QStringLiteral("ttyS1"));
        prompts.answers = {c.answer};
        form->OkClick();
        EXPECT_EQ(prompts.asked, QStringList {QString::fromLatin1(c.question)});
        // Yes returns to the dialog to pick another port, while No gives up and closes it as
        // rejected.
        EXPECT_EQ(closes, c.closes);
    }
}

// A port whose lock file cannot be written (ulimit -f 0, a full disk) is
// listed as not usable with the reason, and OK on it says that reason.
TEST_F(AddNetworkFormTest, APortWhoseLockFileCannotBeWrittenIsListedAsNotUsableWithTheReason)
{
    const QString reason = QStringLiteral("its lock file cannot be written (File too large)");
    fake.System->Ports << TSerialPortEntry {"/tmp/tarvo2-demo-line", "/tmp/tarvo2-demo-line"};
    // The fake looks up its result and reason by port name, so both keys have to match the entry
    // added above.
    fake.System->OpenResults[QStringLiteral("/tmp/tarvo2-demo-line")] = TPortOpenTestResult::LockUnwritable;
    fake.System->OpenReasons[QStringLiteral("/tmp/tarvo2-demo-line")] = reason;
    // The list was built in SetUp, before this port existed; it has to be scanned again to pick up
    // the port and its test result.
    ASSERT_TRUE(list->CreateComportListAndRefreshUSBModemToList());
    form->RefreshNetworkSettings();
    EXPECT_TRUE(form->PortComboBox()->Items().contains(
        QStringLiteral("/tmp/tarvo2-demo-line [/tmp/tarvo2-demo-line] - not usable: %1=/tmp/tarvo2-demo-line").arg(reason)))
        << form->PortComboBox()->Items().join(QLatin1Char('|')).toStdString();
    form->SetSelectedComPort(QStringLiteral("/tmp/tarvo2-demo-line"));
    prompts.answers = {mb_Yes};
    form->OkClick();
    EXPECT_EQ(prompts.asked, QStringList {QStringLiteral("The selected com port (/tmp/tarvo2-demo-line) can not be used: %1\r\nChoose another port?").arg(reason)});
    EXPECT_TRUE(closes.isEmpty());
}

TEST_F(AddNetworkFormTest, EditingKeepsItsOwnPortAndMovingFreesTheOldOne)
{
    // Stands for the mark set by the network being edited; without an entry port the same mark
    // would bring up the question about a port in use.
    Item("ttyS1")->SetUsed(true);
    form->SetNodeID(4);
    form->SetSelectedComPort(QStringLiteral("ttyS1"));
    ShowAndSettle();
    // Showing the form records the port it was opened with, which OK later compares with the
    // chosen one.
    EXPECT_EQ(form->EntryComPort(), QStringLiteral("ttyS1"));

    form->OkClick(); // unchanged port: no question
    EXPECT_TRUE(prompts.asked.isEmpty());
    EXPECT_EQ(closes, QList<int> {QDialog::Accepted});

    closes.clear();
    // Opened again so that ttyS1 is recorded as the entry port once more before the move to ttyS2.
    ShowAndSettle();
    form->SetSelectedComPort(QStringLiteral("ttyS2"));
    form->OkClick();
    EXPECT_EQ(closes, QList<int> {QDialog::Accepted});
    // Moving to another port has to release the old one, or it would stay reported as in use with
    // no network on it.
    EXPECT_FALSE(Item("ttyS1")->Used());
    EXPECT_TRUE(Item("ttyS2")->Used());
}

TEST_F(AddNetworkFormTest, FieldsEditTheWorkingSettingsAndSaveAsDefault)
{
    form->SetMoreMode(true);
    form->SetSpecialDetectModeEnabledAndVisible(true);
    // The field names and the settings do not match one to one: the timeout field writes
    // CycleTime, and the cycle time field writes GapTime. The 1200 and 500 are checked that way
    // round below.
    form->TimeoutSpinEdit()->setValue(1200);
    form->CycleTimeSpinEdit()->setValue(500);
    form->SpecialDetectGroup()->setChecked(true);
    form->StartAddressSpinEdit()->setValue(3);
    form->EndAddressSpinEdit()->setValue(2); // below the start: held at the start
    form->MaxRetrySpinEdit()->setValue(4);
    form->FullRangeCheckBox()->setChecked(true);
    const TNodeNetworkSettingsHolder* s = form->NetworkSettings();
    EXPECT_EQ(s->CycleTime(), 1200);
    EXPECT_EQ(s->GapTime(), 500);
    EXPECT_EQ(s->SDStartAddress(), 3);
    EXPECT_EQ(s->SDEndAddress(), 3);
    EXPECT_EQ(s->MaxRetryCount(), 4);
    EXPECT_TRUE(s->FullAddressRangeOn());
    // Editing touches the form's working copy; the defaults stay as they were until OK is pressed
    // with the save box ticked.
    EXPECT_FALSE(defaults.ChangedSettings());

    form->SetSelectedComPort(QStringLiteral("ttyS0"));
    form->SaveAsDefaultCheckBox()->setChecked(true);
    form->OkClick();
    EXPECT_TRUE(defaults.ChangedSettings());
    EXPECT_EQ(defaults.CycleTime(), 1200);
    EXPECT_EQ(defaults.SelectedComPort(), QStringLiteral("ttyS0"));

    // "Clear default settings" starts the defaults over and loads them.
    form->ClearDefaultSettingsClick();
    TNodeNetworkSettingsHolder fresh;
    fresh.Init(tComMode_SerialUsb);
    // The expected value comes from a fresh holder, so this also shows that the 1200 saved before
    // is gone.
    EXPECT_EQ(defaults.CycleTime(), fresh.CycleTime());
    EXPECT_EQ(form->TimeoutSpinEdit()->value(), fresh.CycleTime());
}

// The room the port box needs for its text, frame and arrow.
int PortTextWidth(const QComboBox* box)
{
    QStyleOptionComboBox option;
    option.initFrom(box);
    // The option has to carry the current text as well as the widget's state, since a style may
    // use either to work out the size.
    option.currentText = box->currentText();
    const QSize text(box->fontMetrics().boundingRect(box->currentText()).width(), box->fontMetrics().height());
    // The style adds its own frame and arrow to the text size, so the result holds for whichever
    // style the test runs under.
    return box->style()->sizeFromContents(QStyle::CT_ComboBox, &option, text, box).width();
}

// A long port name (a simulator's link in the user's run folder) shows whole
// as the dialog opens, before "More >>", and still after "More >>" and "<< Less".
TEST_F(AddNetworkFormTest, AtItsOpeningSizeTheChosenPortShowsWhole)
{
    const QString link = QStringLiteral("/run/user/1000/a-rather-long-folder/tarvo2-demo-line");
    fake.System->Ports = {{"\\Device\\Serial0", link}};
    auto lines = std::make_unique<TCommunicationPortList>(nullptr, fake.Make());
    ASSERT_TRUE(lines->CreateComportListAndRefreshUSBModemToList());
    // As above, the new list is handed over before the old one is destroyed.
    form->SetCommunicationPortList(lines.get());
    list = std::move(lines);
    form->RefreshNetworkSettings();
    form->SetSelectedComPort(link);
    // A failed assertion inside the helper ends only the helper. This wrapper makes it end the
    // test too.
    ASSERT_NO_FATAL_FAILURE(ShowAndSettle());
    QApplication::processEvents();
    QComboBox* box = form->PortComboBox();
    // Guards the width checks: with an empty or different text, the needed width would be small
    // and they would pass without proving anything.
    ASSERT_TRUE(box->currentText().contains(link));
    EXPECT_GE(box->width(), PortTextWidth(box)) << box->currentText().toStdString();
    // The first click unfolds the further settings and the second folds them again; the box is
    // measured after both.
    for (int click = 0; click < 2; ++click) {
        form->MoreLessClick();
        QApplication::processEvents();
        EXPECT_GE(box->width(), PortTextWidth(box)) << form->MoreLessButton()->text().toStdString();
    }
}

TEST_F(AddNetworkFormTest, MoreAndLessFoldTheFurtherSettings)
{
    form->SetSpecialDetectModeEnabledAndVisible(true);
    form->MoreLessClick();
    // The unfolded state is kept in the settings too, not just in the visible panel.
    EXPECT_TRUE(form->NetworkSettings()->MoreModeOn());
    EXPECT_EQ(form->MoreLessButton()->text(), QStringLiteral("<< Less"));
    EXPECT_FALSE(form->MoreSettingsPanel()->isHidden());
    form->MoreLessClick();
    EXPECT_EQ(form->MoreLessButton()->text(), QStringLiteral("More >>"));
    EXPECT_TRUE(form->MoreSettingsPanel()->isHidden());
}

TEST_F(AddNetworkFormTest, LoopPowerNeverStaysOnWithoutTheResistor)
{
    // The two modem buttons are shown only for a port that has these settings and has them
    // enabled, so both marks are set before the port is selected.
    Item("ttyS0")->SetHasMoreModemSettings(true);
    Item("ttyS0")->SetEnabledMoreModemSettings(true);
    QStringList sent;
    bool accept = true;
    // Takes the place of the code that sends the command to the modem. Each call is noted as port,
    // loop power and resistor, and the return value tells the form whether the command was
    // accepted.
    form->OnMoreModemSettingsSendCmd = [&](QObject*, const QString& port, TCommunicationMode, bool lp, bool rs) {
        sent << QStringLiteral("%1 %2%3").arg(port).arg(int(lp)).arg(int(rs));
        return accept;
    };
    form->SetSelectedComPort(QStringLiteral("ttyS0"));
    ASSERT_FALSE(form->LPButton()->isHidden());
    ASSERT_FALSE(form->RSButton()->isHidden());
    EXPECT_TRUE(form->MoreModemSettingsButton()->isHidden() == false);
    EXPECT_FALSE(form->MoreModemSettingsButton()->isEnabled()); // no handler installed

    // Gives both button states as two digits, loop power first: 01 means power off and resistor
    // on.
    auto buttons = [&] { return QStringLiteral("%1%2").arg(int(form->LPButton()->isChecked())).arg(int(form->RSButton()->isChecked())); };
    form->LPButton()->click();
    // Switching the power on brings the resistor with it, so one click turns 00 into 11.
    EXPECT_EQ(buttons(), QStringLiteral("11"));
    form->RSButton()->click();
    // With the power on, a click on the resistor button takes the power off and leaves the
    // resistor on. A second click is needed to switch the resistor off, so the pair 10 never
    // occurs.
    EXPECT_EQ(buttons(), QStringLiteral("01"));
    form->RSButton()->click();
    EXPECT_EQ(buttons(), QStringLiteral("00"));
    // Three clicks gave three commands, each carrying the full pair, so no state in between is
    // sent to the modem.
    EXPECT_EQ(sent, (QStringList {"ttyS0 11", "ttyS0 01", "ttyS0 00"}));

    accept = false; // a refused command puts the buttons back
    form->LPButton()->click();
    EXPECT_EQ(buttons(), QStringLiteral("00"));
    // The state the form keeps has to go back along with the buttons, or the next click would
    // start from a wrong value.
    EXPECT_FALSE(form->BfStateLP());
}

TEST_F(AddNetworkFormTest, ShowingRefreshesThePortListAndReportsAfterShow)
{
    int afterShows = 0;
    form->OnAfterShowForm = [&](TObject*) { ++afterShows; };
    // Added after the scan in SetUp, so it can reach the box only through the refresh that showing
    // the form starts.
    fake.System->Ports << TSerialPortEntry {"\\Device\\Serial3", "ttyS3"};
    ShowAndSettle();
    // Waited for separately, because the notice may come later than the end of the refresh.
    EXPECT_TRUE(WaitFor([&] { return afterShows == 1; }));
    EXPECT_EQ(ComboValues(), (QStringList {"ttyS0", "ttyS1", "ttyS2", "ttyS3"}));
    EXPECT_TRUE(form->isEnabled());
    form->CancelClick();
    EXPECT_EQ(closes, QList<int> {QDialog::Rejected});
}

TEST_F(AddNetworkFormTest, AScanAlreadyRunningDoesNotLeaveTheDialogWaiting)
{
    // The list's own scan is held inside the system's port enumeration.
    fake.System->Lock.lock();
    // Started while the lock is held, so the scan is certain to be still running when the form is
    // shown.
    ASSERT_TRUE(list->RefreshComportListAndUSBModemToListWithThread(false, true, true, false, false));
    form->show();
    // The form does not start a refresh of its own on top of the running scan, so it has none to
    // wait for.
    EXPECT_FALSE(form->SelfRefreshProgress());
    // The lock is still held here, so the waiting scan sees the new port as soon as it is
    // released.
    fake.System->Ports << TSerialPortEntry {"\\Device\\Serial3", "ttyS3"};
    fake.System->Lock.unlock();
    ASSERT_TRUE(WaitFor([&] { return !list->IsRefreshUpdateProgress(); }));
    EXPECT_TRUE(form->isEnabled());
    // The three ports from SetUp and ttyS3: the form has taken over the result of a scan it did
    // not start.
    EXPECT_EQ(ComboValues().size(), 4);
    form->CancelClick();
    EXPECT_EQ(closes, QList<int> {QDialog::Rejected});
}

TEST_F(AddNetworkFormTest, RemovingTheEditedNetworksPortAsksForAnother)
{
    Item("ttyS1")->SetUsed(true);
    form->SetSelectedComPort(QStringLiteral("ttyS1"));
    ShowAndSettle();
    // The question below depends on the lost port being the one the dialog was opened with.
    ASSERT_EQ(form->EntryComPort(), QStringLiteral("ttyS1"));

    {
        // The scan thread reads the same list. The block ends the lock before the removal is
        // reported, since the scan that follows needs it.
        QMutexLocker lock(&fake.System->Lock);
        fake.System->Ports.removeAt(1);
    }
    // Queued before the event, because the question comes up while the test is waiting below.
    prompts.answers = {mb_Yes};
    list->DevicePortRemoved(QStringLiteral("ttyS1"));
    ASSERT_TRUE(WaitFor([&] { return !form->SelfRefreshProgress() && !list->IsRefreshUpdateProgress(); }));
    EXPECT_EQ(prompts.asked,
              QStringList {"The modem (port) it is used up to now has been removed, it can not be found!\r\nPlease select an other one "
                           "from the list!\r\nYou want to select the first available port?"});
    // Yes selects the first port still available, which is ttyS0 once ttyS1 is gone.
    EXPECT_EQ(form->SelectedComPort(), QStringLiteral("ttyS0"));
    form->CancelClick();
}

TEST_F(AddNetworkFormTest, ArrivingModemOfTheMakerIsProposed)
{
    form->SetSelectedComPort(QStringLiteral("ttyS0"));
    ShowAndSettle();
    // A precondition: with automatic refresh off, an arriving port would not have to be picked up.
    ASSERT_TRUE(form->NetworkSettings()->AutoRefreshComportList());
    {
        QMutexLocker lock(&fake.System->Lock);
        fake.System->Ports << TSerialPortEntry {"FT232R USB UART", "ttyUSB0"};
        // The USB data has to name the same port as the entry above, so that the scan can join the
        // two and recognise the modem.
        fake.System->Usb->Nodes = {FtdiNode("ttyUSB0", "TQM719-2 0815")};
    }
    list->DevicePortArrived(QStringLiteral("ttyUSB0"));
    ASSERT_TRUE(WaitFor([&] { return !form->SelfRefreshProgress() && !list->IsRefreshUpdateProgress(); }));
    ASSERT_NE(Item("ttyUSB0"), nullptr);
    EXPECT_TRUE(Item("ttyUSB0")->ZorUSBModem());
    // The selection moves from ttyS0 to the new modem without a question; the check of the prompts
    // below confirms that.
    EXPECT_EQ(form->SelectedComPort(), QStringLiteral("ttyUSB0"));
    EXPECT_EQ(form->PortComboBox()->CaptionValue(), QStringLiteral("ttyUSB0"));
    EXPECT_TRUE(prompts.asked.isEmpty());
    form->CancelClick();
}

TEST_F(AddNetworkFormTest, TheModemUnderTheCursorFlashesWhileTheListIsOpen)
{
    ShowAndSettle();
    // Marked after the scan, which would have put the system's facts back.
    Item("ttyS1")->SetZorUSBModem(true);
    Item("ttyS1")->SetTypeID(100);
    form->SetSelectedComPort(QStringLiteral("ttyS1"));
    form->PortComboBox()->showPopup();
    // The flashing is bound to the open list: it starts with the popup on the current entry and
    // must stop when the popup closes.
    EXPECT_TRUE(fake.Blinker->Running());
    EXPECT_EQ(fake.Blinker->Port, QStringLiteral("ttyS1"));
    form->PortComboBox()->hidePopup();
    EXPECT_FALSE(fake.Blinker->Running());
    form->CancelClick();
}

} // namespace
