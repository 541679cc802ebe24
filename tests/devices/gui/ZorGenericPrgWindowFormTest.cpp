// The maker's programming window on the simulator's maker devices, opened the
// way the node window opens it (the network asks the program's window
// factory): the status read at opening, reading and sending parameters, the
// table and the identity in one Send, the password of a locked device, the
// Special page, the device-ID write of the service level, and the warning of
// a device whose manual menu holds the remote mode.
#include "app/gui/GuiWait.h"
#include "common/MakerGenericNetwork.h"
#include "common/UserNumberText.h"
#include "core/MessageService.h"
#include "core/TextFormat.h"
#include "devices/DevZorGeneric.h"
#include "devices/HARTZorGenericPrgWindowForm.h"
#include "devices/ZorDeviceWindows.h"
#include "devices/ZorGenericPrgRules.h"
#include "devices/ZorHARTNetwork.h"
#include "files/FilesTestSupport.h"
#include "files/ParameterEditForm.h"
#include "files/ParameterRowsModel.h"
#include "files/ParametersFrame.h"
#include "files/SetDeviceSecurityPSWForm.h"
#include "files/VMTListFrame.h"
#include "hart/integration/NetworkLineSupport.h"
#include "sim/MakerDevice.h"
#include "tables/VMTContainer.h"
#include "windows/DeviceInfoBoxFrame.h"
#include "windows/GenMeasWinRules.h"
#include "windows/OpenDevicePasswordForm.h"
#include "windows/gui/TypeKeys.h"

#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QFileDialog>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>

namespace {

// Fixture that plays the user of the programming window. Start puts one simulated device on the
// line and has the network under test detect it. Message boxes go to Answer, and forms go to
// RunForm in place of a modal run. Open asks the network for the window of device 0, and RunForm
// shows it, waits for the opening read, runs Scenario on it and then closes it. A test therefore
// sets Answer, Scenario and the passwords before Open, and what it checks after Open is the state
// left behind by a closed window.
class ZorPrgWindowLine : public nettest::NetworkLine {
protected:
    // Called from SetUp with the network under test. On return that network has finished its
    // detect with exactly one device, and the message service is wired to the fixture.
    void Start(TBaseHARTNetwork& network, sim::DeviceKind kind)
    {
        // The cast gives null when the line made something other than a maker device; the next
        // line then stops the test before the pointer is used.
        device = std::dynamic_pointer_cast<sim::MakerDevice>(hart->AddDevice(kind, 0));
        ASSERT_TRUE(device);
        // A fatal assertion leaves just the function it stands in, so a failed StartLine would go
        // on here without this wrapper.
        ASSERT_NO_FATAL_FAILURE(StartLine());
        // The engine is taken from the base fixture's own network before it is given to the one
        // under test, so that the two do not share it.
        net.SetComEngine(nullptr);
        network.SetWindowFactory(&windows);
        network.SetComEngine(&engine);
        network.SetOnlyFirstDetect(false);
        network.SetCancelTimeOutMs(1000);
        network.SetTickIntervalMs(20);
        int ends = 0;
        network.OnEndOfDetect = [&](TObject*, uint8_t) { ++ends; };
        // Detect just starts the work and returns; its end is reported through OnEndOfDetect, so
        // the events have to be pumped until the counter moves.
        ASSERT_EQ(network.Detect(0), nsr_Started);
        ASSERT_TRUE(RunUntil([&] { return ends > 0; }, 20000));
        // The handler holds a reference to ends, a local of this function. Left in place, it would
        // write to a dead variable at the next detect.
        network.OnEndOfDetect = nullptr;
        ASSERT_EQ(network.DeviceCount(), 1);
        // The text is noted before the answer is chosen, so asked keeps the questions and messages
        // in the order they came, whether or not the test has an Answer for them. With no Answer
        // set, SafeAnswer picks from the offered buttons.
        service.Answerer = [this](const TMessageRequest& r) {
            asked << r.Text;
            return Answer ? Answer(r) : SafeAnswer(r.Buttons);
        };
        service.FormRunner = [this](QObject* form) { return RunForm(form); };
    }

    // Stands in for the modal run of a form and returns its dialog result. It is entered again
    // while the window is still open: a click made by Scenario can open a password dialog, which
    // comes back here and is served by its own branch. The type of the object decides the branch,
    // and 0, the value of QDialog::Rejected, stands for a cancel.
    int RunForm(QObject* object)
    {
        if (auto* pw = qobject_cast<TOpenDevicePasswordForm*>(object)) {
            ++passwordDialogs;
            // An empty DevicePassword plays a user who cancels. The dialog has been counted by
            // then, so a cancelled question still raises passwordDialogs.
            if (DevicePassword.isEmpty())
                return 0;
            pw->PasswordEntry()->setText(DevicePassword);
            pw->OkButton()->click();
            return pw->result();
        }
        if (auto* np = qobject_cast<TSetDeviceSecurityPSW*>(object)) {
            ++newPasswordDialogs;
            // The same text goes into both entries, so the dialog sees a matching repeat.
            np->PasswordEntry(0)->setText(NewPassword);
            np->PasswordEntry(1)->setText(NewPassword);
            np->OkButton()->click();
            return np->result();
        }
        // Whatever is not the programming window goes to the test's OtherForm; a test that sets
        // none cancels such dialogs.
        auto* form = qobject_cast<THARTZorGenericPrgWForm*>(object);
        if (!form)
            return OtherForm ? OtherForm(object) : 0;
        window = form;
        form->show();
        // If the window does not attach to the network in time, Scenario is skipped. That is why
        // the tests check after Open that their scenario ran.
        if (!WaitFor([&] { return form->NetworkHooked(); }))
            return 0;
        // The status read of the opening.
        WaitFor([&] { return !form->isVisible() || Idle(*form); }, 20000);
        // Runs even if the window has closed itself by now, which the manual menu test relies on.
        // A fatal assertion inside Scenario leaves just the lambda, so the closing below still
        // takes place.
        if (Scenario)
            Scenario(*form);
        // A window that is still open is closed by Escape, as a user would do it. Closing can take
        // a while, so the wait goes on until it is hidden.
        if (form->isVisible()) {
            Key(form, Qt::Key_Escape);
            WaitFor([&] { return !form->isVisible(); }, 20000);
        }
        // True means that the window was still there after the Escape and the wait, so the closing
        // was refused or hung.
        closedWhileVisible = form->isVisible();
        window = nullptr;
        return form->result();
    }

    // False until Open has set current, so the test is harmless on a fixture whose window was not
    // opened.
    bool Busy() const { return current && current->ActivityInProgress(); }
    // The run ended and what the window put off until after it (taking the
    // values as read, outside the network's call) has been done too: the last
    // event slice may end on the run's end, before the posted work.
    bool Idle(THARTZorGenericPrgWForm& w) const
    {
        if (Busy() || w.AblakTiltva())
            return false;
        // The posted work is run here at once. It may itself start a new run or block the window,
        // so both conditions are looked at a second time before the window counts as idle.
        QCoreApplication::sendPostedEvents();
        return !Busy() && !w.AblakTiltva();
    }
    // True says that nothing is running now, not that something ran. A click that started nothing
    // passes as well, so the tests also look at the commands sent or at the device.
    bool WaitIdle(THARTZorGenericPrgWForm& w)
    {
        return WaitFor([&] { return Idle(w); }, 30000);
    }
    // Commands the line saw from the given request on.
    std::vector<int> CommandsFrom(size_t first) const
    {
        return nettest::CommandsFrom(line->Requests(), first);
    }
    // Gives the position of the first cmd in the list, or -1 if it is absent. The order checks
    // compare such positions.
    static int FirstOf(const std::vector<int>& cmds, int cmd)
    {
        const auto it = std::find(cmds.begin(), cmds.end(), cmd);
        return it == cmds.end() ? -1 : int(it - cmds.begin());
    }
    // Searches from the back and turns the reverse iterator into a forward index. For 134 in {134,
    // 132, 134} the search stops at rbegin, rend - it is 3, and the result is 2; an absent command
    // gives -1.
    static int LastOf(const std::vector<int>& cmds, int cmd)
    {
        const auto it = std::find(cmds.rbegin(), cmds.rend(), cmd);
        return it == cmds.rend() ? -1 : int(cmds.rend() - it) - 1;
    }
    void Open(TBaseHARTNetwork& network)
    {
        // Has to be set before the window is asked for, because RunForm runs inside the next call
        // and its idle checks read current.
        current = &network;
        network.ShowDeviceProgAblak(0);
    }

    TZorDeviceWindows windows; // outlives the networks' nodes
    std::shared_ptr<sim::MakerDevice> device;
    TScriptedMessageService service;
    // Declared after service, so it is destroyed first and does not outlive the service it refers
    // to.
    TMessageServiceScope scope {service};
    std::function<TMsgButton(const TMessageRequest&)> Answer;
    // The test's steps on the open window, called once from RunForm after the opening read.
    std::function<void(THARTZorGenericPrgWForm&)> Scenario;
    std::function<int(QObject*)> OtherForm; // dialogs the window opens
    // Typed into the device password dialog; left empty, the dialog is cancelled. A scenario may
    // change it between two clicks.
    QString DevicePassword;
    QString NewPassword;
    // Texts of the message boxes so far. Tests clear it before a step whose messages they want to
    // count.
    QStringList asked;
    // Both dialog counters run through the whole test and are not reset between steps, so a check
    // names the total so far or takes a difference.
    int passwordDialogs = 0;
    int newPasswordDialogs = 0;
    // Set just while RunForm has the window open; null before and after.
    THARTZorGenericPrgWForm* window = nullptr;
    TBaseHARTNetwork* current = nullptr;
    bool closedWhileVisible = false;
};

// The maker's device of a type without a model node, on the program's network.
class ZorGenericPrgWindow : public ZorPrgWindowLine {
protected:
    void SetUp() override
    {
        // The node maker is set before Start, since the detect in there is what gives the found
        // device its node.
        base.SetMakerGenericNodeMaker([](TBaseHARTNetwork* owner, int devIndex, int nodeID) {
            return std::make_unique<TDev_HartZorGeneric>(owner, devIndex, nodeID);
        });
        ASSERT_NO_FATAL_FAILURE(Start(base, sim::DeviceKind::ZorOther));
    }
    TMakerGenericNetwork base {nullptr, 6};
};

// Agrees to the upload and to sending the changed table, and leaves other questions to SafeAnswer.
// The texts are matched by their beginning because the upload question goes on with the values to
// be sent.
TMsgButton SendYesTableYesCloseNo(const TMessageRequest& r)
{
    if (r.Text.startsWith(QStringLiteral("Are you sure upload new settings")) || r.Text.startsWith(ZorTableChangedQuestionText()))
        return mb_Yes;
    return SafeAnswer(r.Buttons);
}

TEST_F(ZorGenericPrgWindow, OpenReadChangeAndSendTableParametersAndIdentityInOrder)
{
    Answer = SendYesTableYesCloseNo;
    // Set on the scenario's last line. It stays false if the window never came up or an assertion
    // ended the scenario early, and the check after Open then fails the test instead of passing it
    // unseen.
    bool ran = false;
    Scenario = [&](THARTZorGenericPrgWForm& w) {
        EXPECT_EQ(w.windowTitle(), QStringLiteral("Zorvane Generic Device..."));
        EXPECT_FALSE(w.IsAnyDevSettingsChanged()) << "the opening read marks nothing";
        EXPECT_EQ(w.ZorStatusPanelText(), QStringLiteral("Device is unlocked"));
        EXPECT_FALSE(w.SpecialSecurityClearPasswordGomb->isEnabled());
        ASSERT_FALSE(w.ZorEngine()->NewVMTTableModeOn());
        EXPECT_FALSE(w.VMT_Frm->isHidden()) << "the first-generation frame for the first-generation table";

        // Refresh reads every normal and info parameter.
        w.SetDownloadDeviceSettingsButtonOn(true);
        w.SetDownloadDeviceSettingsButtonEnabled(true);
        // The number of requests so far marks the start of this step, so CommandsFrom(before)
        // leaves out what the opening and earlier steps sent.
        size_t before = line->Requests().size();
        w.DownloadDeviceSettingsFromDeviceGomb->click();
        ASSERT_TRUE(WaitIdle(w));
        const std::vector<int> read = CommandsFrom(before);
        // Command 131 reads a parameter. The count is a lower bound, so repeated reads or a longer
        // parameter list do not break the check.
        EXPECT_GE(std::count(read.begin(), read.end(), 131), 17);
        TParameterItems* items = w.Items();
        ASSERT_NE(items, nullptr);
        EXPECT_FLOAT_EQ(items->GetItemByPID(6)->Value(), float(device->Param(6).value));
        // The info box and the Parameters page show the same number the device holds.
        const QString deviceHwCode = QStringLiteral("%1").arg(int(device->Param(98).value), 4, 10, QLatin1Char('0'));
        // The box shows the hardware code as a whole number padded with zeros to four digits, so a
        // value of 42 would be expected as 0042.
        EXPECT_EQ(w.fDeviceInfoBox->DeviceHW_Version(), deviceHwCode);
        ASSERT_NE(items->GetItemByPID(98), nullptr);
        EXPECT_FLOAT_EQ(items->GetItemByPID(98)->Value(), float(device->Param(98).value));
        EXPECT_EQ(items->GetDownloadUploadCheckedNum(), 0) << "the read's marks go at its end";
        EXPECT_FALSE(w.IsAnyDevSettingsChanged());
        EXPECT_EQ(w.LastParamsAcceptedMessage().second, 3);

        // Change a parameter, the table and the message.
        TParameterItem* damping = items->GetItemByPID(6);
        // 12.5 has an exact float form, so the device can be compared with it later without a
        // tolerance.
        ASSERT_TRUE(damping->SetValue(12.5f));
        // Setting the value on the item does not tick it here; the tick chooses the parameter for
        // sending.
        damping->SetCheckedForDownloadUpload(true);
        // The item was changed directly and not through a page, so the window has to be told to
        // look at its parameters again. VMTItemChanged below does the same for the table.
        w.ParametersChanged();
        TVMTHolder* table = w.VMT_Frm->VMT_Holders();
        ASSERT_NE(table, nullptr);
        table->AddNewItem(1.0f, 2.0f, QString());
        table->AddNewItem(2.0f, 5.0f, QString());
        table->AddNewItem(4.0f, 9.0f, QString());
        w.VMTItemChanged();
        w.MessageEdit->setText(QStringLiteral("SENT IN ONE BATCH"));
        ASSERT_TRUE(w.MentesGomb->isEnabled());

        before = line->Requests().size();
        // The click goes through the upload question and the table question, both answered with
        // Yes, before the batch starts.
        w.MentesGomb->click();
        ASSERT_TRUE(WaitIdle(w));
        const std::vector<int> sent = CommandsFrom(before);
        // Command 17 is the HART write of the message, which stands for the identity part of the
        // Send.
        const int identity = LastOf(sent, 17);
        const int tableFirst = FirstOf(sent, 134);
        const int tableLast = LastOf(sent, 134);
        const int paramFirst = FirstOf(sent, 132);
        const int sessionEnd = LastOf(sent, 130);
        // The positions are checked first because -1 for a missing command would satisfy the
        // comparisons below without proving an order.
        ASSERT_GE(identity, 0);
        ASSERT_GE(tableFirst, 0);
        ASSERT_GE(paramFirst, 0);
        // The last table write is compared with the first parameter write, so the whole table has
        // to be out before a parameter follows, with no mixing of the two.
        EXPECT_LT(tableLast, paramFirst) << "the table before the parameters";
        // The list holds the remote modes requested in this step: one entry and one exit. A second
        // session for the parameters would show as {1, 0, 1, 0}.
        EXPECT_EQ(nettest::RemoteModesFrom(line->Requests(), before), (std::vector<int> {1, 0})) << "in one session";
        EXPECT_LT(sessionEnd, identity) << "the identity after the session";
        // A successful Send clears the marks of the parameters, the table and the identity alike,
        // and with nothing left to send the button goes off too.
        EXPECT_FALSE(w.IsAnyDevSettingsChanged()) << asked.join(QStringLiteral(" | ")).toStdString();
        EXPECT_FALSE(w.ParameterItemChanged());
        EXPECT_FALSE(w.VMTItemSettingsChanged());
        EXPECT_FALSE(w.MentesGomb->isEnabled());
        EXPECT_FALSE(damping->ValueChanged());
        ran = true;
    };
    Open(base);
    ASSERT_TRUE(ran);
    EXPECT_FALSE(closedWhileVisible);
    EXPECT_DOUBLE_EQ(device->Param(6).value, 12.5);
    // Trimmed, so blanks that fill up the stored message do not count as a difference.
    EXPECT_EQ(QString::fromStdString(device->Message()).trimmed(), QStringLiteral("SENT IN ONE BATCH"));
    // The points have to arrive complete and in the order they were added: (1, 2), (2, 5), (4, 9).
    // The checks look at the input of the second and the output of the third.
    const std::vector<sim::LinPoint> lin = device->Linearisation();
    ASSERT_EQ(lin.size(), 3u);
    EXPECT_FLOAT_EQ(lin[1].in, 2.0f);
    EXPECT_FLOAT_EQ(lin[2].out, 9.0f);
    EXPECT_EQ(device->RemoteMode(), 0) << "the batch leaves the remote mode";
    EXPECT_EQ(passwordDialogs, 0) << "an unlocked device asks no password";
}

// The value a row of the parameters list shows, as a number.
double RowValue(const TParameters_Frame& f, int number)
{
    const int r = f.Rows()->RowOfNumber(number);
    // Starts as NaN, which equals no number. A missing row therefore fails a comparison instead of
    // passing as 0.
    double v = std::nan("");
    if (r >= 0)
        TryTextToFloat(f.Rows()->Row(r).Value, v);
    return v;
}

// Reads every normal and info parameter as the Refresh button of the advanced face does.
void RefreshAll(THARTZorGenericPrgWForm& w)
{
    // The button is switched on and enabled by hand first, because click() on a disabled Qt button
    // does nothing. The read just starts here; the caller waits with WaitIdle.
    w.SetDownloadDeviceSettingsButtonOn(true);
    w.SetDownloadDeviceSettingsButtonEnabled(true);
    w.DownloadDeviceSettingsFromDeviceGomb->click();
}

// A number the parameter refuses: the edit dialog says which values it takes
// and stays open, as the user typed it; a good number then closes it.
TEST_F(ZorGenericPrgWindow, AValueOutsideTheParameterLimitsKeepsTheEditDialogOpenWithTheReason)
{
    Answer = SendYesTableYesCloseNo;
    int dialogs = 0;
    bool stayedOpen = false;
    QString typedStays;
    // Types a refused number and then a good one into the same dialog, and notes the state between
    // the two. The checks stand in the scenario, after the dialog has closed.
    OtherForm = [&](QObject* object) -> int {
        auto* edit = qobject_cast<TParameterEditForm*>(object);
        if (!edit)
            return 0;
        ++dialogs;
        // Nothing else shows the dialog, since the form runner takes the place of its modal run,
        // and the mouse and key events below are meant for a visible widget.
        edit->show();
        auto* spin = qobject_cast<QDoubleSpinBox*>(edit->ValueEdit());
        if (!spin)
            return 0;
        // Clicks near the left edge, in the text and away from the arrows on the right, then
        // selects everything so that the new text replaces the old one, and presses OK.
        const auto type = [&](const QString& text) {
            QTest::mouseClick(spin, Qt::LeftButton, {}, QPoint(6, spin->height() / 2));
            QTest::keyClick(spin, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(spin, text);
            QTest::mouseClick(edit->OkButton(), Qt::LeftButton);
        };
        type(QStringLiteral("7"));
        // Still visible and with a result of 0, so OK neither closed nor accepted the dialog.
        stayedOpen = edit->isVisible() && edit->result() == 0;
        typedStays = spin->text();
        type(UserTyped("1.5"));
        return edit->result();
    };
    bool ran = false;
    Scenario = [&](THARTZorGenericPrgWForm& w) {
        TParameterItem* p5 = w.Items()->GetItemByPID(5);
        ASSERT_NE(p5, nullptr);
        // The test rests on this limit: if 7 were allowed, the first OK would close the dialog and
        // no refusal would be seen.
        ASSERT_TRUE(p5->MaxValueCheck() && p5->MaxValue() < 7.0f) << "the list limits P05 below 7";
        TParameters_Frame* f = w.Parameters_Frm;
        RefreshAll(w);
        ASSERT_TRUE(WaitIdle(w));
        ASSERT_TRUE(f->SelectParameter(5));
        // Cleared so that the count below covers the edit alone.
        asked.clear();
        // Returns after the dialog has been played through by OtherForm, so the results can be
        // checked at once without waiting.
        f->EditSelectedParameter();
        EXPECT_EQ(dialogs, 1);
        EXPECT_TRUE(stayedOpen) << "a refused number keeps the dialog open";
        EXPECT_TRUE(typedStays.startsWith(QStringLiteral("7"))) << typedStays.toStdString();
        // One message for two presses of OK: the refused 7 gave it, and the accepted 1.5 added
        // none.
        ASSERT_EQ(asked.size(), 1) << asked.join(QStringLiteral(" | ")).toStdString();
        EXPECT_EQ(asked[0], QStringLiteral("The entered parameter value is not correct!\r\n%1: The possible values are: [%2 m..%3 m]")
                                .arg(TParameterRowsModel::CaptionOf(*p5), BoxNumberText(p5->MinValue(), p5->ValueDecimalNum()),
                                     BoxNumberText(p5->MaxValue(), p5->ValueDecimalNum())))
            << "the refusal names its parameter, its limits as its box writes numbers";
        EXPECT_FLOAT_EQ(p5->Value(), 1.5f) << "the good number is taken";
        EXPECT_TRUE(w.ParameterItemChanged());
        ran = true;
    };
    Open(base);
    EXPECT_TRUE(ran);
}

TEST_F(ZorGenericPrgWindow, ParametersPageShowsReadsEditsAndSendsRows)
{
    // Set on the device before the window opens, so that 33 in the list has to come from a read.
    ASSERT_TRUE(device->SetParam(6, 33.0));
    Answer = SendYesTableYesCloseNo;
    // The dialog handler reads this by reference, so the scenario changes what the next edit
    // enters by setting it.
    double entered = 12.0;
    int editDialogs = 0;
    OtherForm = [&](QObject* object) -> int {
        auto* edit = qobject_cast<TParameterEditForm*>(object);
        if (!edit)
            return 0;
        ++editDialogs;
        // The dialog's entry is a decimal or a whole-number box depending on the parameter, so
        // both are served; for the latter the value is cut to an int.
        if (auto* f = qobject_cast<QDoubleSpinBox*>(edit->ValueEdit()))
            f->setValue(entered);
        else if (auto* i = qobject_cast<QSpinBox*>(edit->ValueEdit()))
            i->setValue(int(entered));
        edit->OkButton()->click();
        return edit->result();
    };
    bool ran = false;
    Scenario = [&](THARTZorGenericPrgWForm& w) {
        TParameters_Frame* f = w.Parameters_Frm;
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(f->ParameterHolder(), w.ParameterHolder());
        EXPECT_GT(f->ParametersNum(), 10);

        size_t before = line->Requests().size();
        RefreshAll(w);
        ASSERT_TRUE(WaitIdle(w));
        const std::vector<int> read = CommandsFrom(before);
        EXPECT_GE(std::count(read.begin(), read.end(), 131), 10);
        const int r6 = f->Rows()->RowOfNumber(6);
        ASSERT_GE(r6, 0);
        EXPECT_DOUBLE_EQ(RowValue(*f, 6), 33.0) << f->Rows()->Row(r6).Value.toStdString();
        EXPECT_EQ(f->Rows()->Row(r6).Status, QStringLiteral("OK!"));
        EXPECT_FALSE(w.IsAnyDevSettingsChanged()) << "a read changes nothing";

        // An edited row is checked, marked and makes Send possible.
        ASSERT_TRUE(f->SelectParameter(6));
        f->EditSelectedParameter();
        EXPECT_EQ(editDialogs, 1);
        EXPECT_EQ(f->Rows()->Row(r6).Changed, QStringLiteral("*"));
        EXPECT_TRUE(f->Rows()->Row(r6).Checked);
        EXPECT_TRUE(w.ParameterItemChanged());
        ASSERT_TRUE(w.MentesGomb->isEnabled());
        before = line->Requests().size();
        w.MentesGomb->click();
        ASSERT_TRUE(WaitIdle(w));
        const std::vector<int> sent = CommandsFrom(before);
        // Command 132 writes a parameter. Exactly one shows that the unedited rows stayed at home,
        // although the refresh had read them too.
        EXPECT_EQ(std::count(sent.begin(), sent.end(), 132), 1) << "only the edited row";
        EXPECT_DOUBLE_EQ(device->Param(6).value, 12.0);
        EXPECT_TRUE(f->Rows()->Row(r6).Changed.isEmpty()) << "the device took it";
        EXPECT_FALSE(w.IsAnyDevSettingsChanged()) << asked.join(QStringLiteral(" | ")).toStdString();

        // The list's own Send: the checked rows, without the window's Send.
        entered = 14.0;
        ASSERT_TRUE(f->SelectParameter(6));
        f->EditSelectedParameter();
        EXPECT_EQ(editDialogs, 2);
        ASSERT_TRUE(f->SendButton()->isEnabled());
        before = line->Requests().size();
        // Starts from the frame's own button and not from the window's Send, yet WaitIdle works
        // the same because it watches the network and the window.
        f->SendButton()->click();
        ASSERT_TRUE(WaitIdle(w));
        EXPECT_NE(FirstOf(CommandsFrom(before), 132), -1);
        EXPECT_DOUBLE_EQ(device->Param(6).value, 14.0);

        // The list's Get reads the checked rows back.
        ASSERT_TRUE(device->SetParam(6, 15.0));
        // The device was changed to 15 behind the window's back while the list still held 14, so
        // 15 in the row can come only from this read. Get takes ticked rows, hence the tick.
        f->Rows()->SetRowChecked(r6, true);
        f->GetButton()->click();
        ASSERT_TRUE(WaitIdle(w));
        EXPECT_DOUBLE_EQ(RowValue(*f, 6), 15.0);
        ran = true;
    };
    Open(base);
    ASSERT_TRUE(ran);
    EXPECT_EQ(passwordDialogs, 0);
}

TEST_F(ZorGenericPrgWindow, ABasicPagesEditShowsInTheListAtOnce)
{
    // No at the upload question: only what happens before it is looked at.
    Answer = [](const TMessageRequest& r) { return SafeAnswer(r.Buttons); };
    bool ran = false;
    Scenario = [&](THARTZorGenericPrgWForm& w) {
        // The basic face is asked for together with the profile mode, and the assertion below
        // makes sure that it really came on.
        w.SetProfileModeOn(true);
        w.SetBasicAdvancedMode(true);
        ASSERT_TRUE(w.BasicAdvancedMode());
        TParameters_Frame* f = w.Parameters_Frm;
        const int r6 = f->Rows()->RowOfNumber(6);
        ASSERT_GE(r6, 0);
        // A basic page edits the list's value by the one edit rule: the row
        // shows it, marked and ticked for Send, before any Send.
        ASSERT_EQ(ZorEditParamValue(w.Items()->GetItemByPID(6), 27.0), zpe_Changed);
        w.ParametersChanged();
        EXPECT_TRUE(f->Rows()->Row(r6).Checked);
        EXPECT_EQ(f->Rows()->Row(r6).Changed, QStringLiteral("*"));
        EXPECT_DOUBLE_EQ(RowValue(*f, 6), 27.0);
        // The question is asked within the click, so its text is in asked when the click returns
        // and no wait is needed.
        w.MentesGomb->click();
        // The Send's question names the value that goes, as the boxes write it.
        const QStringList sent = asked.filter(QStringLiteral("Are you sure upload new settings (parameters) into the device?\r\nSettings will be overwritten!"));
        ASSERT_EQ(sent.size(), 1) << asked.join(QLatin1Char('|')).toStdString();
        EXPECT_TRUE(sent[0].contains(QStringLiteral("(P06) = ") + SystemDecimalText("27.0"))) << sent[0].toStdString();
        ran = true;
    };
    Open(base);
    ASSERT_TRUE(ran);
}

TEST_F(ZorGenericPrgWindow, SettingsFileButtonsSaveAFilePythonReadsAndLoadOne)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The save and the load below both use this path. The temporary directory removes the file at
    // the end of the test.
    const QString path = dir.filePath(QStringLiteral("settings.par"));
    ASSERT_TRUE(device->SetParam(6, 21.0));
    Answer = SendYesTableYesCloseNo;
    int fileDialogs = 0;
    // The file dialog is not run: the path is selected in it and Accepted is returned as if the
    // user had confirmed. The same handler serves saving and loading.
    OtherForm = [&](QObject* object) -> int {
        auto* d = qobject_cast<QFileDialog*>(object);
        if (!d)
            return 0;
        ++fileDialogs;
        d->selectFile(path);
        return QDialog::Accepted;
    };
    bool ran = false;
    Scenario = [&](THARTZorGenericPrgWForm& w) {
        ASSERT_TRUE(w.SaveDeviceSettingsToFileGomb->isVisibleTo(&w));
        ASSERT_TRUE(w.LoadDeviceSettingsFromFileGomb->isVisibleTo(&w));
        RefreshAll(w);
        ASSERT_TRUE(WaitIdle(w));

        asked.clear();
        // With this box unticked the file is to hold just the writable normal and info parameters,
        // which the loop below checks item by item.
        ASSERT_FALSE(w.SaveAllParametersCheckBox->isChecked());
        w.SaveDeviceSettingsToFileGomb->click();
        EXPECT_EQ(fileDialogs, 1);
        ASSERT_FALSE(asked.isEmpty());
        EXPECT_TRUE(asked.last().startsWith(QStringLiteral("The parameters saved successfully done!"))) << asked.join(QStringLiteral(" | ")).toStdString();

        // Python reads what the device holds: the writable normal and info parameters.
        const QJsonObject back = filestest::ReadBack(path, QStringLiteral("xml"));
        // The file names the decimal separator it was written with; the point is the fallback if
        // no such entry is found.
        QString dec = QStringLiteral(".");
        for (const auto& kv : back[QStringLiteral("ls")].toArray())
            if (kv.toArray()[0].toString() == QStringLiteral("DecimalSeparator"))
                dec = kv.toArray()[1].toString();
        bool sawDamping = false;
        int count = 0;
        for (const auto& item : back[QStringLiteral("items")].toArray()) {
            // An item comes back as a list of name and value pairs; the map makes its attributes
            // reachable by name.
            QMap<QString, QString> a;
            for (const auto& kv : item.toArray())
                a[kv.toArray()[0].toString()] = kv.toArray()[1].toString();
            const int n = a[QStringLiteral("ID")].toInt();
            TParameterItem* it = w.Items()->GetItemByPID(n);
            ASSERT_NE(it, nullptr) << n;
            EXPECT_TRUE(it->ParamGroup() == pt_Normal || it->ParamGroup() == pt_Info) << n;
            EXPECT_FALSE(it->ReadOnlyParameter()) << n;
            ++count;
            if (n == 6) {
                sawDamping = true;
                EXPECT_DOUBLE_EQ(QString(a[QStringLiteral("Value")]).replace(dec, QStringLiteral(".")).toDouble(), 21.0);
            }
        }
        EXPECT_TRUE(sawDamping);
        // The loop has shown that no wrong parameter is in the file; the equal count shows that
        // none is missing.
        EXPECT_EQ(count, ZorMarkSettingsFileParameters(w.Items(), false));

        // Python keeps only the damping in the file, with a new value, as a hand-edited
        // file would; loading it makes it a change that Send writes.
        const auto edit = testsupport::RunPython(QStringLiteral(R"(
import sys, xml.etree.ElementTree as ET
path, number, value = sys.argv[1:4]
tree = ET.parse(path)
root = tree.getroot()
dec = root.find("Header/LocalSettings").get("DecimalSeparator", ".")
data = root[1]
for item in list(data):
    if item.get("ID") == number:
        item.set("Value", value.replace(".", dec))
    else:
        data.remove(item)
root.find("Header/Record_Number").text = "1"
root.find("Header/CRC_Checksum").text = ""
tree.write(path, encoding="utf-8", xml_declaration=True)
)"),
                                                 {path, QStringLiteral("6"), QStringLiteral("9")});
        // A failed script would leave the saved file as it was, and the load would then bring 21
        // again, so the test stops here with Python's error text.
        ASSERT_EQ(edit.exitCode, 0) << edit.err.constData();
        w.LoadDeviceSettingsFromFileGomb->click();
        EXPECT_EQ(fileDialogs, 2);
        EXPECT_TRUE(w.LastDevSettingsLoadFromFileIsOk()) << asked.join(QStringLiteral(" | ")).toStdString();
        EXPECT_FALSE(w.IsLoadFileUpdating());
        // The device still holds 21 and the file brings 9, so the loaded value counts as a change
        // waiting for Send.
        EXPECT_TRUE(w.ParameterItemChanged());
        EXPECT_FLOAT_EQ(w.Items()->GetItemByPID(6)->Value(), 9.0f);
        // Loading a file has to leave the window attached to the network, or the Send below could
        // not run.
        EXPECT_TRUE(w.NetworkHooked());
        ASSERT_TRUE(w.MentesGomb->isEnabled());
        w.MentesGomb->click();
        ASSERT_TRUE(WaitIdle(w));
        EXPECT_DOUBLE_EQ(device->Param(6).value, 9.0);
        EXPECT_FALSE(w.IsAnyDevSettingsChanged()) << asked.join(QStringLiteral(" | ")).toStdString();
        ran = true;
    };
    Open(base);
    ASSERT_TRUE(ran);
}

TEST_F(ZorGenericPrgWindow, CancelAtTheTableQuestionSendsNothing)
{
    // Yes at the first question and Cancel at the second stops the Send at its last step before
    // the line, when both a table and a message are waiting.
    Answer = [](const TMessageRequest& r) {
        if (r.Text.startsWith(QStringLiteral("Are you sure upload new settings")))
            return mb_Yes;
        if (r.Text.startsWith(ZorTableChangedQuestionText()))
            return mb_Cancel;
        return SafeAnswer(r.Buttons);
    };
    Scenario = [&](THARTZorGenericPrgWForm& w) {
        w.VMT_Frm->VMT_Holders()->AddNewItem(1.0f, 2.0f, QString());
        w.VMT_Frm->VMT_Holders()->AddNewItem(2.0f, 3.0f, QString());
        w.VMTItemChanged();
        w.MessageEdit->setText(QStringLiteral("NOT SENT"));
        const size_t before = line->Requests().size();
        w.MentesGomb->click();
        // There is no event to wait for when nothing is to happen, so the events run for a while
        // to let a wrongly started send show itself.
        Spin(300);
        EXPECT_TRUE(CommandsFrom(before).empty());
        // Cancel keeps the change, so the user can press Send again.
        EXPECT_TRUE(w.VMTItemSettingsChanged());
        EXPECT_TRUE(w.ZorEngine()->IsBatchListEmpty()) << "no prepared batch is left behind";
        // A later one-command run starts only its own command.
        w.ReadMessageGomb->click();
        ASSERT_TRUE(WaitIdle(w));
        // The mark was taken before the cancelled Send, so the list covers both clicks. Leftovers
        // of the prepared batch would appear here beside the single read of the message, command
        // 12.
        EXPECT_EQ(CommandsFrom(before), (std::vector<int> {12}));
    };
    Open(base);
    EXPECT_TRUE(device->Linearisation().empty());
}

TEST_F(ZorGenericPrgWindow, LockedDeviceAsksThePasswordThenWritesAndClearsIt)
{
    // Locked before the window opens, so the opening status read has to find it and show it in the
    // panel.
    device->SetPassword(4321);
    Answer = SendYesTableYesCloseNo;
    bool ran = false;
    Scenario = [&](THARTZorGenericPrgWForm& w) {
        EXPECT_EQ(w.ZorStatusPanelText(), QStringLiteral("User PSW present, Device is locked"));
        TParameterItem* damping = w.Items()->GetItemByPID(6);
        ASSERT_TRUE(damping->SetValue(20.0f));
        damping->SetCheckedForDownloadUpload(true);
        w.ParametersChanged();

        // Cancel at the password: nothing goes out, the change stays.
        size_t before = line->Requests().size();
        // DevicePassword is still empty, so RunForm cancels the password dialog.
        w.MentesGomb->click();
        Spin(300);
        EXPECT_EQ(passwordDialogs, 1);
        EXPECT_TRUE(CommandsFrom(before).empty());
        EXPECT_TRUE(w.ParameterItemChanged());

        DevicePassword = QStringLiteral("4321");
        w.MentesGomb->click();
        ASSERT_TRUE(WaitIdle(w));
        // The cancelled question was the first; the repeated Send asks again, which makes two.
        EXPECT_EQ(passwordDialogs, 2);
        EXPECT_DOUBLE_EQ(device->Param(6).value, 20.0);
        EXPECT_FALSE(w.IsAnyDevSettingsChanged()) << asked.join(QStringLiteral(" | ")).toStdString();

        // The Special page clears the password of a locked device.
        ASSERT_TRUE(w.SpecialSecurityClearPasswordGomb->isEnabled());
        w.SpecialSecurityClearPasswordGomb->click();
        ASSERT_TRUE(WaitIdle(w));
        // The password entered for the Send is not reused: clearing it asks once more.
        EXPECT_EQ(passwordDialogs, 3);
        // The simulated device has no password when this is 0.
        EXPECT_EQ(device->Password(), 0);
        ran = true;
    };
    Open(base);
    ASSERT_TRUE(ran);
}

// A device that answers a write with its write protection (response code 7,
// "INWRITE PROTECT!") is said to be write protected; only a Send for which the
// user entered the device's password blames the password.
TEST_F(ZorGenericPrgWindow, AWriteProtectionBlamesThePasswordOnlyWhenOneWasEntered)
{
    Answer = SendYesTableYesCloseNo;
    DevicePassword = QStringLiteral("4321");
    bool ran = false;
    Scenario = [&](THARTZorGenericPrgWForm& w) {
        // Set with the window already open, so it is the answer to a write that brings the
        // protection to light.
        device->SetWriteProtected(true);
        // One round of the test: whether the device is locked, the tag to write, and how the
        // message has to begin. The tags differ so that the second round is a real change as well.
        struct Case {
            bool locked;
            const char* tag;
            const char* said;
        };
        const Case cases[] = {
            {false, "LT-1", "The device is write protected!\r\nRemove the write protection and try again!"},
            {true, "LT-2", "The device is password protected!\r\nThe entered password is wrong, enter the correct password and try again!"},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.locked);
            device->SetPassword(c.locked ? 4321 : 0);
            // The maker's answers carry the status that says whether the device is locked.
            w.SetDownloadDeviceSettingsButtonOn(true);
            w.SetDownloadDeviceSettingsButtonEnabled(true);
            w.DownloadDeviceSettingsFromDeviceGomb->click();
            ASSERT_TRUE(WaitIdle(w));
            // The lock state the window knows comes from the refresh just done; if it were stale,
            // the round would test the wrong case.
            ASSERT_EQ(w.ZorEngine()->DeviceIsLocked(), c.locked);
            // The counter runs on over both rounds, so the round is judged by the difference: 0
            // for the unlocked device and 1 for the locked one.
            const int dialogs = passwordDialogs;
            asked.clear();
            w.TagEdit->setText(QString::fromLatin1(c.tag));
            const size_t before = line->Requests().size();
            w.MentesGomb->click();
            ASSERT_TRUE(WaitIdle(w));
            // The message may come after the run has ended, so it gets a wait of its own.
            ASSERT_TRUE(WaitFor([&] { return !asked.filter(QStringLiteral("INWRITE PROTECT!")).isEmpty(); }))
                << asked.join(QStringLiteral(" | ")).toStdString();
            EXPECT_EQ(passwordDialogs - dialogs, c.locked ? 1 : 0);
            const std::vector<int> cmds = CommandsFrom(before);
            // Command 18 carries the tag. Exactly one shows that the refused write is not
            // repeated.
            EXPECT_EQ(std::count(cmds.begin(), cmds.end(), 18), 1);
            const QStringList told = asked.filter(QStringLiteral("INWRITE PROTECT!"));
            ASSERT_EQ(told.size(), 1);
            EXPECT_TRUE(told[0].startsWith(QString::fromLatin1(c.said))) << told[0].toStdString();
            EXPECT_TRUE(w.IsGroupChanged(dsg_Tag)) << "the refused tag stays changed";
        }
        device->SetWriteProtected(false);
        device->SetPassword(0);
        ran = true;
    };
    Open(base);
    ASSERT_TRUE(ran);
}

TEST_F(ZorGenericPrgWindow, SpecialPageChangesPasswordRestartsAndLoadsDefaults)
{
    // Read by reference in Answer, so the same question gets No at first and Yes once the scenario
    // turns this on.
    bool restartYes = false;
    Answer = [&](const TMessageRequest& r) {
        if (r.Text.startsWith(QStringLiteral("The device will be restarted")))
            return restartYes ? mb_Yes : mb_No;
        if (r.Text.startsWith(QStringLiteral("The device is reset to the default values")))
            return mb_Yes;
        return SafeAnswer(r.Buttons);
    };
    NewPassword = QStringLiteral("1357");
    bool ran = false;
    Scenario = [&](THARTZorGenericPrgWForm& w) {
        // Unlocked: the new password is asked without the password dialog.
        w.SpecialSecurityChangePasswordGomb->click();
        ASSERT_TRUE(WaitIdle(w));
        // No device password was asked on the way, since the device had none yet; the one dialog
        // counted below is that for the new password.
        EXPECT_EQ(passwordDialogs, 0);
        EXPECT_EQ(newPasswordDialogs, 1);
        EXPECT_EQ(device->Password(), 1357);

        size_t before = line->Requests().size();
        w.DeviceRestartGomb->click();
        Spin(200);
        EXPECT_TRUE(CommandsFrom(before).empty()) << "a declined restart sends nothing";
        restartYes = true;
        w.DeviceRestartGomb->click();
        ASSERT_TRUE(WaitIdle(w));
        // Counted from before the declined click, so the exact list {42}, the HART device reset,
        // also proves that the first click sent nothing.
        EXPECT_EQ(CommandsFrom(before), (std::vector<int> {42}));

        // The device is locked now: loading defaults asks the password.
        device->SetParam(6, 77.0);
        // The password set by the first step of this scenario, now needed by RunForm if the window
        // asks for it.
        DevicePassword = QStringLiteral("1357");
        w.UpdateDeviceStatusPanelFromHART_ErrANDStat();
        before = line->Requests().size();
        w.LoadDeviceDefaultParametersSettingsGomb->click();
        ASSERT_TRUE(WaitIdle(w));
        EXPECT_NE(FirstOf(CommandsFrom(before), 135), -1) << "the load-defaults command";
        ran = true;
    };
    Open(base);
    ASSERT_TRUE(ran);
    // Looks just for the 77 being gone, so the test does not depend on what the default of this
    // parameter is.
    EXPECT_NE(device->Param(6).value, 77.0) << "the defaults replaced the changed value";
}

TEST_F(ZorGenericPrgWindow, ManualMenuWarnsAndClosesTheWindow)
{
    device->SetManualMode(true);
    bool closedByItself = false;
    // The scenario does nothing but wait for the window to close. RunForm then finds it hidden and
    // sends no Escape, so the closing is the window's own doing.
    Scenario = [&](THARTZorGenericPrgWForm& w) { closedByItself = WaitFor([&] { return !w.isVisible(); }, 20000); };
    Open(base);
    EXPECT_TRUE(closedByItself) << "the window closes after the status read";
    EXPECT_TRUE(asked.contains(THART_ZorGeneric::RemoteModeLockedByManualMenuText())) << asked.join(QStringLiteral(" | ")).toStdString();
    EXPECT_FALSE(asked.join(QString()).contains(QStringLiteral("The settings changed!"))) << "nothing was marked changed";
    // The node has to let go of its window when it closes, or a later opening would meet a stale
    // pointer.
    EXPECT_EQ(base.GetDevice_(0)->DeviceProgWin(), nullptr);
}

// A P350 (its engine has the device-ID command) on the program's network.
class ZorModelPrgWindow : public ZorPrgWindowLine {
protected:
    // No node maker is set here, unlike in ZorGenericPrgWindow: the network under test is the one
    // that knows this model.
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(Start(models, sim::DeviceKind::P350)); }
    TZorHARTNetwork models {nullptr, 4};
};

TEST_F(ZorModelPrgWindow, DeviceIdIsWrittenOnlyAtTheServiceLevelWithCommand140)
{
    bool ran = false;
    Scenario = [&](THARTZorGenericPrgWForm& w) {
        // The device ID as the node list writes it, and said so; the address
        // under one name on both identity pages.
        EXPECT_EQ(w.DeviceID->text(), MeasDeviceIDText(device->DeviceId()));
        QStringList captions;
        // findChildren goes through all descendants, hidden pages included, so the counts below
        // cover the whole window and not just the page in front.
        for (const QLabel* l : w.findChildren<QLabel*>())
            captions << l->text();
        EXPECT_EQ(captions.filter(QStringLiteral("Device ID (hex):")).size(), 1);
        EXPECT_EQ(captions.filter(QStringLiteral("HART Device Short Address:")).size(), 2) << captions.join('|').toStdString();
        EXPECT_TRUE(captions.filter(QStringLiteral("Polling address")).isEmpty());
        w.SetBasicAdvancedMode(false); // the model window opens on its basic face
        EXPECT_EQ(w.VMT_Frm->isHidden(), w.ZorEngine()->NewVMTTableModeOn()) << "one table frame, of the engine's generation";
        EXPECT_FALSE(w.WriteDeviceIDGomb->isVisibleTo(&w));
        EXPECT_FALSE(w.DeviceID->isEnabled());
        size_t before = line->Requests().size();
        w.WriteDeviceIDClick(); // a click that slipped through: refused below the level
        Spin(200);
        EXPECT_TRUE(CommandsFrom(before).empty());

        // Raising the level while the window is open has to take effect at once: the button and
        // the field come on, and the engine gains the remote mode bit tested below.
        w.SetUserSecurityLevel(127);
        EXPECT_TRUE(w.WriteDeviceIDGomb->isVisibleTo(&w));
        EXPECT_TRUE(w.WriteDeviceIDGomb->isEnabled());
        EXPECT_TRUE(w.DeviceID->isEnabled());
        EXPECT_NE(w.ZorEngine()->UserRemoteModeSettings() & RemoteModeBit(tRemMEnT_FactCalMode), 0);

        w.DeviceID->setValue(0);
        // An ID of 0 is refused by the window itself. The mark from before the first click is
        // still in use, so the empty list covers both refused attempts.
        w.WriteDeviceIDGomb->click();
        EXPECT_TRUE(asked.contains(QStringLiteral("Invalid Device ID!")));
        EXPECT_TRUE(CommandsFrom(before).empty());

        // Typed as it is shown: hexadecimal digits.
        w.DeviceID->setFocus();
        w.DeviceID->selectAll();
        // The g is no hexadecimal digit and is dropped, so seven keys leave six digits.
        Type(w.DeviceID, QStringLiteral("12345g6"));
        EXPECT_EQ(w.DeviceID->text(), QStringLiteral("123456")) << "no other key is taken";
        // The text is read in base 16: 123456 stands for 0x123456, which is 1193046 in decimal.
        EXPECT_EQ(w.DeviceID->value(), 0x123456);
        w.WriteDeviceIDGomb->click();
        ASSERT_TRUE(WaitIdle(w));
        const std::vector<int> sent = CommandsFrom(before);
        // Counted since before the two refused clicks, so exactly one 140 belongs to the accepted
        // write.
        EXPECT_EQ(std::count(sent.begin(), sent.end(), 140), 1);
        EXPECT_EQ(device->DeviceId(), 0x123456u);

        // Going back down has to take the rights away again: the button disappears and the
        // engine's mode bit is cleared, not just left unused.
        w.SetUserSecurityLevel(17);
        EXPECT_FALSE(w.WriteDeviceIDGomb->isVisibleTo(&w));
        EXPECT_EQ(w.ZorEngine()->UserRemoteModeSettings() & RemoteModeBit(tRemMEnT_FactCalMode), 0);
        ran = true;
    };
    Open(models);
    ASSERT_TRUE(ran);
}

} // namespace
