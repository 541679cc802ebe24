// The modem settings dialog, the PIN form and the Bluetooth port form against
// the simulated TQM719 modem on a pseudo-terminal: reading and sending every
// setting, the PIN and name checks, a silent modem, a refused loop-power
// change and secrets kept out of the log. Message boxes and sub-forms go
// through the message service, answered by the test.
#include "app/BTModulSetPINCodeForm.h"
#include "app/TQM719AdditionalModemSettingsForm.h"
#include "app/TQM719SelectedBTPortForm.h"
#include "comm/CommPortListHolder.h"
#include "core/MessageService.h"
#include "sim/HartMultidrop.h"
#include "sim/SimLine.h"
#include "sim/TQM719Modem.h"

#include "GuiWait.h"
#include "common/CutTexts.h"
#include "common/ShownTexts.h"
#include "../../comm/FakeCommPortListPlatform.h"

#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>

#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <memory>

namespace {

// Deadlines only: every wait ends as soon as its condition holds.
constexpr int kDialogDeadlineMs = 30000;

// Answers in place of the user: message boxes are recorded and answered from
// a queue (Yes when it is empty); sub-forms run the test's script.
struct ScriptedUser {
    // Texts of the shown boxes in the order they came. Tests compare the whole list, so one
    // unexpected box also fails them.
    QStringList messages;
    // Consumed from the front, one per box. With only mb_Cancel queued, the first box gets Cancel
    // and the next falls back to Yes.
    std::deque<TMsgButton> answers;
    // By default a sub-form ends as if the user had cancelled it. A script has to return the
    // dialog's result code itself, because the form is handed to it instead of being run.
    std::function<int(QDialog*)> form = [](QDialog*) { return int(QDialog::Rejected); };

    ScriptedUser()
        : scope(service)
    {
        // Both handlers capture this, so the object must stay where it was built and must not be
        // copied or moved.
        service.Answerer = [this](const TMessageRequest& r) {
            messages << r.Text;
            if (answers.empty())
                return mb_Yes;
            const TMsgButton b = answers.front();
            answers.pop_front();
            return b;
        };
        service.FormRunner = [this](QObject* f) { return form(qobject_cast<QDialog*>(f)); };
    }

    // The order of these two members matters: scope is built from service, so service has to be
    // constructed first and destroyed last.
    TScriptedMessageService service;
    TMessageServiceScope scope;
};

// Sends one key press per character, carrying the text and no key code, so the edit handles it as
// user input. QLineEdit::setText would not emit textEdited, and code that reacts to typing would
// stay untested.
void Type(QLineEdit* edit, const QString& text)
{
    edit->setFocus();
    for (QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(edit, &press);
    }
}

// The event goes straight to the widget, so it works whether or not the widget has the focus.
void PressEnter(QWidget* w)
{
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(w, &press);
}

// Gives the bytes without the closing zero, in the form in which the modem records its commands,
// so that a text command can be compared with Commands().
std::vector<uint8_t> Ascii(const char* s)
{
    return std::vector<uint8_t>(s, s + std::strlen(s));
}

// Fixture with the whole chain in place: the dialog drives the port, the port talks over the
// pseudo-terminal to the line, and the line feeds the simulated modem. Tests act on the dialog and
// then check three ends: the modem's state and recorded commands, the dialog's controls, and the
// messages kept by user.
class ModemDialog : public ::testing::Test {
protected:
    void SetUp() override
    {
        hart = std::make_shared<sim::HartMultidrop>();
        hart->AddDevice(sim::DeviceKind::Hart5, 0);
        modem = std::make_shared<sim::TQM719Modem>(hart);
        // Known start values, so that each later change is visible. As the tests show, lprs 0 is
        // loop power and resistor off, 1 is the resistor alone and 2 is both on.
        SetModem([](sim::TQM719ModemState& s) {
            s.moduleOn = true;
            s.lprs = 1;
            s.name = "PumpHouse7";
            s.pin = "1234";
        });
        line = std::make_unique<sim::SimLine>(modem);
        std::string error;
        // The line must be running before the port is set up, because the path of its slave side
        // is what the port opens.
        ASSERT_TRUE(line->Start(&error)) << error;

        port = std::make_unique<TTQM719ComPort>();
        port->SetPort(QString::fromStdString(line->SlavePath()));
        port->SetBaudRate(br1200);
        port->SetParity(prOdd);
        // Answers come well before these on a loaded machine; the silence tests shorten them.
        port->SetCommandTimeoutTime(1000);
        port->SetCommandGapTime(50);
        // Only these two waits are replaced; the others keep their default values.
        TTQM719FixedWaits waits;
        waits.ModuleTextCmd = 1500;
        waits.SearchCmd = 1500;
        port->SetFixedWaits(waits);
        // The sub-type used with a modem that has its Bluetooth module. The test without a module
        // sets 0, and the Bluetooth serial tests meet 2000 and 2001.
        port->SetDevSubTypeID(2);
        // The owner's handlers are set before the dialog attaches. The port's log rows and the
        // dialog's go to separate lists, so a test can tell which way a row went.
        port->OnLogMsg = [this](TObject*, const QString& tag, const QString& text, int32_t) {
            ownerLog << tag + QLatin1Char(':') + text;
        };
        port->OnCommandEngineError = [this](TObject*, TCommandSendError e) { ownerErrors.push_back(e); };
        // Opened before the dialog gets the port, since the detach test expects a port that was
        // open beforehand to stay open.
        ASSERT_TRUE(port->Open());

        dialog = std::make_unique<TTQM719AdditionalModemSettingsForm>(nullptr);
        dialog->OnLogMsgEvent = [this](TObject*, const QString& tag, const QString& text, int32_t) {
            innerLog << tag + QLatin1Char(':') + text;
        };
        // Attaching comes last, when the port is open and both log handlers are in place.
        dialog->SetComPortTQM719(port.get());
    }

    // Taken down from the user's end: the dialog holds a plain pointer to the port, and the port
    // has the line's pseudo-terminal open, so each goes before what it uses.
    void TearDown() override
    {
        dialog.reset();
        port.reset();
        line->Stop();
    }

    // Copies the state, lets the caller change some fields and writes the whole copy back. A
    // change the modem makes in between would be overwritten, so call it while no command is under
    // way.
    void SetModem(const std::function<void(sim::TQM719ModemState&)>& change)
    {
        sim::TQM719ModemState s = modem->State();
        change(s);
        modem->SetState(s);
    }

    void MakeSilent(bool silent)
    {
        sim::FaultSettings f;
        // With -1 the silence lasts over all following commands instead of running out after a
        // number of them; 0 ends it.
        f.silentCount = silent ? -1 : 0;
        line->SetFaults(f);
        // A silent modem makes each command run to its timeout, so the waits drop from 1000 and
        // 1500 ms to 60 ms. Passing false restores the values of SetUp; keep the two places in
        // step.
        port->SetCommandTimeoutTime(silent ? 60 : 1000);
        TTQM719FixedWaits waits;
        waits.ModuleTextCmd = silent ? 60 : 1500;
        waits.SearchCmd = silent ? 60 : 1500;
        port->SetFixedWaits(waits);
    }

    // Both conditions are needed: a refresh consists of several commands, and between two of them
    // the port alone could look free.
    bool Idle() const { return !port->IsDeviceBusy() && !dialog->RefreshingProgress(); }

    // Shows the dialog and waits for its first read: version, status, name and type.
    void ShowAndRead()
    {
        dialog->show();
        // The command count is part of the condition because right after show() nothing may have
        // been sent yet, and Idle() alone could end the wait too early.
        ASSERT_TRUE(WaitFor([&] { return modem->Commands().size() >= 4 && Idle(); }, kDialogDeadlineMs)) << Log();
        ASSERT_TRUE(user.messages.isEmpty()) << user.messages.join(QLatin1Char('|')).toStdString();
    }

    // The count is the total since the modem was created, not the number of new commands. After
    // ShowAndRead it is at least 4, so the next command is awaited with 5.
    bool WaitCommands(size_t count)
    {
        return WaitFor([&] { return modem->Commands().size() >= count && Idle(); }, kDialogDeadlineMs);
    }

    // Text for failure messages: the port's rows first, then the dialog's, then the boxes. The
    // rows are grouped by source, not sorted by time.
    std::string Log() const
    {
        return (ownerLog + innerLog + user.messages).join(QLatin1Char('\n')).toStdString();
    }

    std::shared_ptr<sim::HartMultidrop> hart;
    std::shared_ptr<sim::TQM719Modem> modem;
    std::unique_ptr<sim::SimLine> line;
    std::unique_ptr<TTQM719ComPort> port;
    // Declared before the dialog, so the scripted message service is in force before the dialog is
    // created and is destroyed after it.
    ScriptedUser user;
    std::unique_ptr<TTQM719AdditionalModemSettingsForm> dialog;
    QStringList ownerLog, innerLog;
    std::vector<TCommandSendError> ownerErrors;
};

TEST_F(ModemDialog, FirstReadShowsEverySetting)
{
    ShowAndRead();
    // SetUp sets no firmware, so this is the simulator's own default as the dialog writes it.
    EXPECT_EQ(dialog->FWVersionValueLabel->text(), QStringLiteral("7.2"));
    EXPECT_EQ(dialog->SerialCommModeValueLabel->text(), QStringLiteral("USB-serial"));
    EXPECT_EQ(dialog->BTModulePStateValueLabel->text(), QStringLiteral("BT module Ok, present."));
    EXPECT_EQ(dialog->LPRSSettingsCBox->currentText(), QStringLiteral("Only RS On"));
    EXPECT_EQ(dialog->BluetoothModulOnOffStateCBox->currentText(), QStringLiteral("BT Module On"));
    EXPECT_EQ(dialog->BluetoothModulANameValueEdit->text(), QStringLiteral("PumpHouse7"));
    EXPECT_EQ(dialog->ModemStatusPanels[2]->text(), QStringLiteral("Error: 0"));
    EXPECT_TRUE(dialog->ModemSettingsPageControll->isTabVisible(1));
    EXPECT_TRUE(dialog->SetBluetoothModulPINCodeGomb->isEnabled());
    // The modem is already in USB serial mode, so there is nothing to switch to.
    EXPECT_FALSE(dialog->SwitchUSBSerialModeGomb->isEnabled());
    // Filling the controls from the modem must not count as a change by the user; otherwise OK and
    // Esc would act on settings nobody touched.
    EXPECT_FALSE(dialog->AnySettingsChanged());
}

// The dialog opens at the size its layout asks for, with all three pages'
// names whole in the tab bar and no scroll arrows, and every text whole.
TEST_F(ModemDialog, AtItsOpeningSizeEveryTabIsWhole)
{
    ShowAndRead();
    // Lets the pending layout events run, so that the tab rectangles below are final.
    QApplication::processEvents();
    QTabBar* bar = dialog->ModemSettingsPageControll->tabBar();
    int visibleTabs = 0;
    for (int i = 0; i < bar->count(); ++i) {
        if (!bar->isTabVisible(i))
            continue;
        ++visibleTabs;
        SCOPED_TRACE(bar->tabText(i).toStdString());
        // QRect::right() is the last pixel inside the rectangle, hence the minus one. In a bar 300
        // wide, a tab at x 200 with width 100 has its right edge at 299 and just fits.
        EXPECT_LE(bar->tabRect(i).right(), bar->width() - 1) << "reached only by scrolling";
        EXPECT_GE(bar->tabRect(i).width(), bar->fontMetrics().horizontalAdvance(bar->tabText(i))) << "its name cut";
    }
    EXPECT_EQ(visibleTabs, 3) << "the Bluetooth and special command pages of a modem with its module";
    // QTabBar keeps its scroll arrows as tool button children even when they are not needed, so
    // their visibility is checked, not their existence.
    for (QToolButton* arrow : bar->findChildren<QToolButton*>())
        EXPECT_FALSE(arrow->isVisible()) << "scroll arrow";
    // Every page's texts whole, the special commands' page left in front.
    for (int i = bar->count() - 1; i >= 0; --i) {
        if (!bar->isTabVisible(i))
            continue;
        dialog->ModemSettingsPageControll->setCurrentIndex(i);
        // A page gets its layout when it comes to the front, so events have to run before its
        // texts are measured.
        QApplication::processEvents();
        const QStringList cut = CutTexts(dialog.get()) + CutColumns(dialog.get());
        EXPECT_TRUE(cut.isEmpty()) << bar->tabText(i).toStdString() << ":\n" << cut.join('\n').toStdString();
    }
    dialog->ModemSettingsPageControll->setCurrentWidget(dialog->ModemSpecialCommandsTabSheet);
    QApplication::processEvents();
    // geometry() is in the coordinates of the button's parent, so comparing it with the sheet's
    // rectangle holds for buttons that lie directly on the sheet.
    for (QPushButton* b : { dialog->SwitchBTSerialModeGomb, dialog->SwitchUSBSerialModeGomb,
                            dialog->SendSwitchModemToSleepModeGomb })
        EXPECT_TRUE(b->isVisible() && dialog->ModemSpecialCommandsTabSheet->rect().contains(b->geometry()))
            << b->text().toStdString();
}

TEST_F(ModemDialog, WithoutModuleTheModulePagesStayHidden)
{
    // Both sides have to agree before the dialog is shown: the modem has no module, and the port's
    // sub-type says so too.
    SetModem([](sim::TQM719ModemState& s) { s.hasModule = false; });
    port->SetDevSubTypeID(0);
    dialog->show();
    // Two commands are enough here, since without a module there is no name or type to ask for.
    ASSERT_TRUE(WaitFor([&] { return modem->Commands().size() >= 2 && Idle(); }, kDialogDeadlineMs));
    EXPECT_EQ(dialog->BTModulePStateValueLabel->text(), QStringLiteral("BT module not present."));
    EXPECT_FALSE(dialog->ModemSettingsPageControll->isTabVisible(1));
    EXPECT_FALSE(dialog->ModemSettingsPageControll->isTabVisible(2));
    EXPECT_FALSE(dialog->BluetoothModulANameValueEdit->isEnabled());
}

// One choice in the loop power box. The start value differs from the chosen one in each case (1 to
// 0, 2 to 1, 0 to 2), because selecting the entry already shown would raise no change signal and
// send nothing.
struct LPRSCase {
    const char* caption;
    uint8_t modemLPRS;
    uint8_t before;
};

class ModemDialogLPRS : public ModemDialog, public ::testing::WithParamInterface<LPRSCase> {};

TEST_P(ModemDialogLPRS, SentAtOnceWhenSendImmediatelyIsOn)
{
    // Set before the dialog is shown, so the first read already displays the start value.
    SetModem([](sim::TQM719ModemState& s) { s.lprs = GetParam().before; });
    ShowAndRead();
    dialog->AutoSendCmdImmediatelyCheckBox->setChecked(true);
    // With immediate sending nothing is left waiting, so Apply has no work.
    EXPECT_FALSE(dialog->ApplyGomb->isEnabled());
    const size_t before = modem->Commands().size();
    dialog->LPRSSettingsCBox->setCurrentIndex(dialog->LPRSSettingsCBox->findText(QString::fromLatin1(GetParam().caption)));
    ASSERT_TRUE(WaitCommands(before + 1)) << Log();
    EXPECT_EQ(modem->State().lprs, GetParam().modemLPRS);
    // Loop power and module state travel in one configuration command. Changing one must therefore
    // repeat the other as last read, or the module would be switched off along the way.
    EXPECT_TRUE(modem->State().moduleOn) << "the rest of the configuration is sent as the modem reported it";
    EXPECT_EQ(dialog->LPRSSettingsCBox->currentText(), QString::fromLatin1(GetParam().caption));
    EXPECT_TRUE(user.messages.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Choices, ModemDialogLPRS,
                         ::testing::Values(LPRSCase { "Loop Power & RS Off", 0, 1 }, LPRSCase { "Only RS On", 1, 2 },
                                           LPRSCase { "Loop Power & RS On", 2, 0 }));

TEST_F(ModemDialog, NothingGoesOutBeforeApplyThenEverySettingDoes)
{
    ShowAndRead();
    dialog->AutoSendCmdImmediatelyCheckBox->setChecked(false);
    ASSERT_TRUE(dialog->ApplyGomb->isEnabled());
    const size_t before = modem->Commands().size();
    // Entries are looked up by their mode value here, so the test does not depend on captions.
    dialog->LPRSSettingsCBox->setCurrentIndex(dialog->LPRSSettingsCBox->findData(tqmLPRSMode_LoopPowerOnRSOn));
    dialog->BluetoothModulOnOffStateCBox->setCurrentIndex(dialog->BluetoothModulOnOffStateCBox->findData(tqmBTMode_Off));
    dialog->BluetoothModulANameValueEdit->clear();
    Type(dialog->BluetoothModulANameValueEdit, QStringLiteral("Tank 12"));
    // Gives a command sent by mistake time to arrive; without this pause the check below could
    // pass too early.
    Spin(100);
    EXPECT_EQ(modem->Commands().size(), before);
    EXPECT_TRUE(dialog->AnySettingsChanged());

    dialog->ApplyGomb->click();
    // Three settings changed but two commands are awaited: loop power and module state share the
    // configuration command, and the name goes in one of its own.
    ASSERT_TRUE(WaitCommands(before + 2)) << Log();
    const sim::TQM719ModemState s = modem->State();
    EXPECT_EQ(s.lprs, 2);
    EXPECT_FALSE(s.moduleOn);
    EXPECT_EQ(s.name, "Tank 12");
    EXPECT_FALSE(dialog->AnySettingsChanged());
    EXPECT_TRUE(user.messages.isEmpty());
}

TEST_F(ModemDialog, OkWithChangesAppliesAndCloses)
{
    ShowAndRead();
    dialog->AutoSendCmdImmediatelyCheckBox->setChecked(false);
    dialog->LPRSSettingsCBox->setCurrentIndex(dialog->LPRSSettingsCBox->findData(tqmLPRSMode_LoopPowerOffRSOff));
    dialog->OkGomb->click();
    // OK first sends the changes and closes once they are through, so closing has to be awaited
    // and cannot be checked right after the click.
    ASSERT_TRUE(WaitFor([&] { return !dialog->isVisible(); }, kDialogDeadlineMs));
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    EXPECT_EQ(modem->State().lprs, 0);
    EXPECT_EQ(dialog->ComPortTQM719(), nullptr) << "closing detaches";
    EXPECT_EQ(dialog->ComPortName(), port->Port()) << "the caller still reads the port's name";
    // Both start as true, so the false values below can only come from the call.
    bool lp = true, rs = true;
    EXPECT_TRUE(dialog->CurrentLPRSState(lp, rs));
    EXPECT_FALSE(lp);
    EXPECT_FALSE(rs);
}

TEST_F(ModemDialog, SetNameAndPINReachTheModule)
{
    ShowAndRead();
    dialog->BluetoothModulANameValueEdit->clear();
    Type(dialog->BluetoothModulANameValueEdit, QStringLiteral("Silo-3"));
    PressEnter(dialog->BluetoothModulANameValueEdit);
    // Four commands of the first read and then the name. Enter in the edit sends it, without the
    // Set button.
    ASSERT_TRUE(WaitCommands(5)) << Log();
    EXPECT_EQ(modem->State().name, "Silo-3");

    // Plays the user in the PIN form. Clicking OK stores the result in the form, and returning it
    // stands for what running the form would have given.
    user.form = [](QDialog* d) {
        auto* form = dynamic_cast<TBTModulSetPINCodeForm*>(d);
        form->show();
        form->PINCodeEdit->setText(QStringLiteral("0042"));
        form->RetryPINCodeEdit->setText(QStringLiteral("0042"));
        form->OKGomb->click();
        return form->result();
    };
    ASSERT_TRUE(dialog->SetBluetoothModulPINCodeGomb->isEnabled()) << "a command in between leaves it usable";
    dialog->SetBluetoothModulPINCodeGomb->click();
    // The sixth command: four reads, the name and the PIN.
    ASSERT_TRUE(WaitCommands(6)) << Log();
    EXPECT_EQ(modem->State().pin, "0042") << "leading zeros go to the module as typed";
    EXPECT_EQ(modem->Commands().back(), Ascii("AT+P=0042"));
    EXPECT_TRUE(user.messages.isEmpty());
}

TEST_F(ModemDialog, NameEditKeepsWhatWasTypedUntilRefresh)
{
    ShowAndRead();
    dialog->AutoSendCmdImmediatelyCheckBox->setChecked(true);
    dialog->BluetoothModulANameValueEdit->clear();
    Type(dialog->BluetoothModulANameValueEdit, QStringLiteral("NotYetSent"));
    // A command in between refreshes every display.
    dialog->LPRSSettingsCBox->setCurrentIndex(dialog->LPRSSettingsCBox->findData(tqmLPRSMode_LoopPowerOnRSOn));
    // The fifth command is the configuration change. Its answer refreshes the displays but must
    // leave the unsent name alone.
    ASSERT_TRUE(WaitCommands(5)) << Log();
    EXPECT_EQ(dialog->BluetoothModulANameValueEdit->text(), QStringLiteral("NotYetSent"));

    dialog->SendReadVersionAndStatusGomb->click();
    // An explicit refresh repeats the four reads, so 5 becomes 9. The user asked for the modem's
    // values, so the typed name gives way to the stored one.
    ASSERT_TRUE(WaitCommands(9)) << Log();
    EXPECT_EQ(dialog->BluetoothModulANameValueEdit->text(), QStringLiteral("PumpHouse7"));
}

// One name and what becomes of it. The length limit depends on the firmware: 10 characters with 60
// and 26 with 72 in these cases.
struct NameCase {
    const char16_t* name;
    uint8_t firmware;
    const char* message; // empty: sent
};

class ModemDialogName : public ModemDialog, public ::testing::WithParamInterface<NameCase> {};

TEST_P(ModemDialogName, CheckedBeforeSending)
{
    SetModem([](sim::TQM719ModemState& s) { s.firmware = GetParam().firmware; });
    dialog->show();
    // The number of reads at show can differ with the firmware, so two commands are the minimum
    // and Idle() waits for the rest.
    ASSERT_TRUE(WaitFor([&] { return modem->Commands().size() >= 2 && Idle(); }, kDialogDeadlineMs)) << Log();
    const size_t before = modem->Commands().size();
    const QString name = QString::fromUtf16(GetParam().name);
    // Set directly instead of typed, so the check made on sending is what decides.
    dialog->BluetoothModulANameValueEdit->setText(name);
    dialog->SetBluetoothModulANameGomb->click();
    const QString expected = QString::fromUtf8(GetParam().message);
    if (expected.isEmpty()) {
        ASSERT_TRUE(WaitCommands(before + 1)) << Log();
        EXPECT_EQ(QString::fromStdString(modem->State().name), name);
        EXPECT_TRUE(user.messages.isEmpty());
    } else {
        // The refusal comes within the click itself, so no wait is needed. The pause after it only
        // shows that no command follows.
        EXPECT_EQ(user.messages, QStringList { expected });
        Spin(50);
        EXPECT_EQ(modem->Commands().size(), before);
        EXPECT_EQ(dialog->BluetoothModulANameValueEdit->text(), name) << "the text stays for correcting";
    }
}

// The limits are tried from both sides: 26 characters pass and 27 fail with firmware 72, 10 pass
// and 11 fail with 60. The last name has 6 characters, so its accented letter is the sole reason
// for refusal.
INSTANTIATE_TEST_SUITE_P(
    Cases, ModemDialogName,
    ::testing::Values(NameCase { u"", 72, "Wrong name input!\r\nThe input field can not be empty!" },
                      NameCase { u"TwentySevenCharactersLongXY", 72, "Wrong name input!\r\nThe name length is max 26!" },
                      NameCase { u"TwentySixCharactersLongXYZ", 72, "" },
                      NameCase { u"ElevenChars", 60, "Wrong name input!\r\nThe name length is max 10!" },
                      NameCase { u"TenLetters", 60, "" },
                      NameCase { u"Kútfej", 72,
                                 "Wrong name input!\r\nThe name can only contain English letters, digits, spaces and the signs of an English keyboard!" }));

TEST_F(ModemDialog, RefusedLoopPowerChangeShowsTheErrorAndTheModemsState)
{
    ShowAndRead();
    // Switched on after the first read, so the dialog starts from a good state and just the change
    // is refused.
    SetModem([](sim::TQM719ModemState& s) { s.refuseLPRSChange = true; });
    dialog->AutoSendCmdImmediatelyCheckBox->setChecked(true);
    dialog->LPRSSettingsCBox->setCurrentIndex(dialog->LPRSSettingsCBox->findData(tqmLPRSMode_LoopPowerOnRSOn));
    ASSERT_TRUE(WaitFor([&] { return !user.messages.isEmpty() && Idle(); }, kDialogDeadlineMs)) << Log();
    EXPECT_EQ(user.messages, QStringList { QStringLiteral("Error: Dev. Answered Error - See Error Code") });
    EXPECT_EQ(modem->State().lprs, 1);
    // The user chose loop power on, but the box returns to what the modem still has. With that,
    // nothing counts as changed any more.
    EXPECT_EQ(dialog->LPRSSettingsCBox->currentText(), QStringLiteral("Only RS On"));
    EXPECT_FALSE(dialog->AnySettingsChanged());
}

// ---- loop power and resistor from outside the dialog (the main form's use)

struct OutResult {
    // Kept apart from the result, because a failed call also ends with a callback and Success
    // false could not be told from one that has not come yet.
    bool done = false;
    TModemLPRSResult r;
};

TEST_F(ModemDialog, LoopPowerReadAndWriteFromOutside)
{
    OutResult read;
    // The return value tells whether the request was started; the outcome comes later through the
    // callback. The callback writes to a local by reference, so the test must wait for it before
    // leaving.
    ASSERT_TRUE(dialog->RefreshStatusSettingsFromModem([&](const TModemLPRSResult& r) { read = { true, r }; }));
    EXPECT_FALSE(dialog->RefreshStatusSettingsFromModem([](const TModemLPRSResult&) {})) << "one at a time";
    ASSERT_TRUE(WaitFor([&] { return read.done; }, kDialogDeadlineMs));
    EXPECT_TRUE(read.r.Success);
    EXPECT_FALSE(read.r.LoopPowerOn);
    EXPECT_TRUE(read.r.ResistorOn);

    OutResult write;
    ASSERT_TRUE(dialog->SetAndSendLPRSStateFromOut(true, true, [&](const TModemLPRSResult& r) { write = { true, r }; }));
    ASSERT_TRUE(WaitFor([&] { return write.done; }, kDialogDeadlineMs));
    EXPECT_TRUE(write.r.Success) << Log();
    EXPECT_TRUE(write.r.LoopPowerOn);
    EXPECT_TRUE(write.r.ResistorOn);
    const sim::TQM719ModemState s = modem->State();
    EXPECT_EQ(s.lprs, 2);
    EXPECT_TRUE(s.moduleOn) << "the configuration was read before it was written back";
    EXPECT_TRUE(user.messages.isEmpty());
    // Guards the index below. Command 0 is the status read of the first request, 1 the read made
    // before writing, and 2 the write itself.
    ASSERT_GE(modem->Commands().size(), 3u);
    EXPECT_EQ(modem->Commands()[1], (std::vector<uint8_t> { 0x04, 0x04 })) << "the modem is read first";
}

TEST_F(ModemDialog, RefusedLoopPowerFromOutsideReportsWhatTheModemKept)
{
    SetModem([](sim::TQM719ModemState& s) { s.refuseLPRSChange = true; });
    OutResult write;
    ASSERT_TRUE(dialog->SetAndSendLPRSStateFromOut(true, true, [&](const TModemLPRSResult& r) { write = { true, r }; }));
    // Waits for the callback and the box alike, since the test does not rely on which of them
    // comes first.
    ASSERT_TRUE(WaitFor([&] { return write.done && !user.messages.isEmpty(); }, kDialogDeadlineMs)) << Log();
    EXPECT_FALSE(write.r.Success);
    EXPECT_EQ(write.r.Error, csErr_DevAnsweredErrorSeeErrorCode);
    // After a refusal the result carries the modem's own values, not the requested ones. The state
    // is still 1, so loop power is off and the resistor on, although both were asked for.
    EXPECT_FALSE(write.r.LoopPowerOn);
    EXPECT_TRUE(write.r.ResistorOn);
    EXPECT_EQ(user.messages, QStringList { QStringLiteral("Error: Dev. Answered Error - See Error Code") });
    EXPECT_EQ(modem->Commands().back(), (std::vector<uint8_t> { 0x04, 0x04 })) << "the modem's state is read again";
}

// ---- a silent modem

TEST_F(ModemDialog, SilentModemAtShowGivesTheReadMessageAndCloses)
{
    // Silenced before the dialog is shown, so the very first read fails. With nothing to display,
    // the dialog closes by itself.
    MakeSilent(true);
    dialog->show();
    ASSERT_TRUE(WaitFor([&] { return !dialog->isVisible(); }, kDialogDeadlineMs)) << Log();
    // The list must hold exactly this one box, so a failed read may not report each command on its
    // own.
    EXPECT_EQ(user.messages, QStringList { QStringLiteral("The modem settings read failed!\r\nPlease check the modem and try again!") });
    EXPECT_EQ(dialog->result(), QDialog::Rejected);
}

TEST_F(ModemDialog, SilentModemFromOutsideGivesAMessageAndFailure)
{
    MakeSilent(true);
    OutResult read;
    ASSERT_TRUE(dialog->RefreshStatusSettingsFromModem([&](const TModemLPRSResult& r) { read = { true, r }; }));
    ASSERT_TRUE(WaitFor([&] { return read.done && !user.messages.isEmpty(); }, kDialogDeadlineMs));
    EXPECT_FALSE(read.r.Success);
    EXPECT_EQ(read.r.Error, csErr_NoAnswerTimeOut);
    EXPECT_EQ(user.messages, QStringList { QStringLiteral("Error: No Answer - TimeOut") });

    // Cleared so that the wait after the write sees a new message and not the one left by the
    // read.
    user.messages.clear();
    OutResult write;
    ASSERT_TRUE(dialog->SetAndSendLPRSStateFromOut(false, false, [&](const TModemLPRSResult& r) { write = { true, r }; }));
    ASSERT_TRUE(WaitFor([&] { return write.done && !user.messages.isEmpty(); }, kDialogDeadlineMs));
    EXPECT_FALSE(write.r.Success);
    // Both were to be switched off, which would be state 0. The modem still has 1, so the failed
    // request changed nothing.
    EXPECT_EQ(modem->State().lprs, 1);
}

TEST_F(ModemDialog, SilentModemOnRefreshGivesTheReadMessageAndStays)
{
    ShowAndRead();
    // Silenced after a good first read: here the dialog already has values to show, so a failed
    // refresh leaves it open, unlike a failure at show.
    MakeSilent(true);
    dialog->SendReadVersionAndStatusGomb->click();
    ASSERT_TRUE(WaitFor([&] { return !user.messages.isEmpty() && Idle(); }, kDialogDeadlineMs)) << Log();
    EXPECT_EQ(user.messages, QStringList { QStringLiteral("The modem settings read failed!\r\nPlease check the modem and try again!") });
    EXPECT_TRUE(dialog->isVisible());
}

// ---- secrets and the log

class ModemDialogLog : public ModemDialog, public ::testing::WithParamInterface<TLogMsgOnType> {};

// Runs once for each log mode. It sends a name and a PIN, reads the name back, and then searches
// all rows written on the way.
TEST_P(ModemDialogLog, PINAndNameNeverReachTheLogInTheClear)
{
    ownerLog.clear(); // the port's own open report
    // Chosen before the dialog is shown, so the rows of the first read already go to the list
    // under test.
    dialog->SetLogMsgOnMode(GetParam());
    ShowAndRead();
    dialog->BluetoothModulANameValueEdit->setText(QStringLiteral("Qx7Secret"));
    dialog->SetBluetoothModulANameGomb->click();
    // Waits for the modem to hold the name and not just for a command to arrive, so the PIN
    // follows a finished command.
    ASSERT_TRUE(WaitFor([&] { return modem->State().name == "Qx7Secret" && Idle(); }, kDialogDeadlineMs)) << Log();
    user.form = [](QDialog* d) {
        auto* form = static_cast<TBTModulSetPINCodeForm*>(d);
        form->PINCodeEdit->setText(QStringLiteral("8642"));
        form->RetryPINCodeEdit->setText(QStringLiteral("8642"));
        form->OKGomb->click();
        return form->result();
    };
    dialog->SetBluetoothModulPINCodeGomb->click();
    ASSERT_TRUE(WaitFor([&] { return modem->State().pin == "8642" && Idle(); }, kDialogDeadlineMs)) << Log();
    dialog->SendReadVersionAndStatusGomb->click(); // the module's name comes back in an answer
    // Ten commands: four at show, the name, the PIN, and four for the refresh.
    ASSERT_TRUE(WaitCommands(10)) << Log();
    EXPECT_EQ(dialog->BluetoothModulANameValueEdit->text(), QStringLiteral("Qx7Secret"));
    // Both branches are members of the same type, so this refers to the list itself and also sees
    // rows added later.
    const QStringList& rows = GetParam() == TLogMsg_OnInnerLog ? innerLog : ownerLog;
    EXPECT_TRUE((GetParam() == TLogMsg_OnInnerLog ? ownerLog : innerLog).isEmpty());
    // At least one sent row per command. This proves that the log was really written; an empty one
    // would pass the search below without meaning anything.
    EXPECT_GE(rows.filter(QStringLiteral("STX:")).size(), 10);
    const QString all = rows.join(QLatin1Char('\n'));
    // The values are looked for as text and as hex dumps: 38 36 34 32 are the ASCII codes of 8642,
    // and 51 78 37 those of the start of the name, Qx7.
    for (const char* secret : { "Qx7Secret", "8642", "38 36 34 32", "51 78 37" })
        EXPECT_FALSE(all.contains(QLatin1String(secret), Qt::CaseInsensitive)) << secret << "\n" << Log();
}

INSTANTIATE_TEST_SUITE_P(Modes, ModemDialogLog, ::testing::Values(TLogMsg_OnOriginal, TLogMsg_OnInnerLog));

TEST_F(ModemDialog, HiddenSwitchTogglesTheCommunicationLog)
{
    dialog->SetLogMsgOnMode(TLogMsg_OnOriginal);
    QKeyEvent press(QEvent::KeyPress, Qt::Key_F10, Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier);
    // Sent to the dialog directly, so the key combination is tried without showing the dialog.
    QApplication::sendEvent(dialog.get(), &press);
    EXPECT_EQ(dialog->LogMsgOnMode(), TLogMsg_OnInnerLog);
    EXPECT_EQ(user.messages, QStringList { QStringLiteral("Ok - Communication log Enabled") });
    QApplication::sendEvent(dialog.get(), &press);
    EXPECT_EQ(dialog->LogMsgOnMode(), TLogMsg_OnOriginal);
}

TEST_F(ModemDialog, DetachGivesThePortBackAsFound)
{
    ShowAndRead();
    // Attaching adds this setting to the port. SetUp set none, so after detaching the set has to
    // be empty again.
    EXPECT_TRUE(port->CommandSendSettings().count(CmdSendSet_OpenPortAutoIfNotOpen));
    dialog->SetComPortTQM719(nullptr);
    EXPECT_TRUE(port->CommandSendSettings().empty());
    EXPECT_TRUE(port->Connected()) << "it was open when the dialog came";
    ownerErrors.clear();
    // Two commands in a row on purpose: the first keeps the port busy, so the second is refused.
    // That gives an error without disturbing the line.
    port->SendReadStatusCmdToModem();
    port->SendResetCmdToModem();
    ASSERT_TRUE(WaitFor([&] { return !ownerErrors.empty() && Idle(); }, kDialogDeadlineMs));
    EXPECT_EQ(ownerErrors.front(), csErr_DeviceBusy) << "errors reach the owner's handler again";
}

TEST_F(ModemDialog, SleepAsksAndClosesAfterTheModemTurnedOff)
{
    ShowAndRead();
    // One answer for two questions: the first click is cancelled, and the second finds the queue
    // empty and gets Yes.
    user.answers = { mb_Cancel };
    dialog->SendSwitchModemToSleepModeGomb->click();
    // Time for a wrongly sent sleep command to take effect before the state is checked.
    Spin(50);
    EXPECT_FALSE(modem->State().turnedOff);
    dialog->SendSwitchModemToSleepModeGomb->click();
    ASSERT_TRUE(WaitFor([&] { return !dialog->isVisible(); }, kDialogDeadlineMs)) << Log();
    EXPECT_TRUE(modem->State().turnedOff);
    EXPECT_EQ(dialog->result(), QDialog::Rejected);
    EXPECT_EQ(user.messages.size(), 2);
}

TEST_F(ModemDialog, ResetGoesToTheModem)
{
    ShowAndRead();
    dialog->SendResetCmdGomb->click();
    ASSERT_TRUE(WaitCommands(5)) << Log();
    EXPECT_EQ(modem->Commands().back(), (std::vector<uint8_t> { 0x00, 0x00 }));
}

TEST_F(ModemDialog, CancelWithRevertSendsTheFirstReadBack)
{
    // Ticked before the dialog is shown, because the values to go back to are those of the first
    // read.
    dialog->SaveOrigSettingsEnabledCheckBox->setChecked(true);
    ShowAndRead();
    dialog->AutoSendCmdImmediatelyCheckBox->setChecked(true);
    dialog->LPRSSettingsCBox->setCurrentIndex(dialog->LPRSSettingsCBox->findData(tqmLPRSMode_LoopPowerOnRSOn));
    ASSERT_TRUE(WaitFor([&] { return modem->State().lprs == 2 && Idle(); }, kDialogDeadlineMs)) << Log();
    // The change was already sent, so Cancel has to undo it on the modem. The question gets the
    // default Yes, the saved state goes out, and then the dialog closes.
    dialog->CancelGomb->click();
    ASSERT_TRUE(WaitFor([&] { return !dialog->isVisible(); }, kDialogDeadlineMs)) << Log();
    EXPECT_EQ(user.messages, QStringList { QStringLiteral("The modem settings have been changed, restore the original settings?") });
    EXPECT_EQ(modem->State().lprs, 1);
    EXPECT_EQ(dialog->result(), QDialog::Rejected);
}

TEST_F(ModemDialog, EscWithUnsavedChangesAsksFirst)
{
    ShowAndRead();
    dialog->AutoSendCmdImmediatelyCheckBox->setChecked(false);
    Type(dialog->BluetoothModulANameValueEdit, QStringLiteral("x"));
    user.answers = { mb_Cancel };
    // Esc ends in reject() in a QDialog, so calling it takes the same path. Cancel in the box
    // keeps the dialog open; the second call gets Yes and closes it at once.
    dialog->reject();
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(user.messages.size(), 1);
    dialog->reject();
    EXPECT_FALSE(dialog->isVisible());
}

// ---- switching to Bluetooth serial mode: which ports are offered

TEST_F(ModemDialog, BluetoothPortChoice)
{
    // The list works on fake backends, so the ports of the machine running the test do not get
    // into it.
    TFakeBackends fake;
    TCommunicationPortList list(nullptr, fake.Make());
    auto* items = list.ComportListItems();
    TCommunicationPortListItem* usb = items->AddNewItem(port->Port(), QStringLiteral("USB"), QStringLiteral("USB"));
    usb->SetZorUSBModem(true);
    TCommunicationPortListItem* bt1 = items->AddNewItem(QStringLiteral("/dev/rfcomm1"), QStringLiteral("BT1"), QStringLiteral("BT1"));
    bt1->SetZorBTModem(true);
    bt1->SetAliasName(QStringLiteral("TQM719-BT 1"));
    TCommunicationPortListItem* bt2 = items->AddNewItem(QStringLiteral("/dev/rfcomm2"), QStringLiteral("BT2"), QStringLiteral("BT2"));
    bt2->SetZorBTModem(true);
    bt2->SetAliasName(QStringLiteral("TQM719-BT 2"));
    dialog->SetEnabledAutoCheckAndSetDevSubTypeID(false);
    dialog->SetCommunicationPortList(&list);
    ShowAndRead();

    QStringList offered;
    // Records what the form offers and rejects it, so no switch takes place and the second part
    // starts from the same state.
    user.form = [&](QDialog* d) {
        offered = static_cast<TTQM719SelectedBTPortForm*>(d)->ComPortItemsList();
        return int(QDialog::Rejected);
    };
    // No known twin: a question first, then every Bluetooth port of the maker.
    dialog->SwitchBTSerialModeGomb->click();
    // The question and the form are both handled inside the click, so the results can be checked
    // without waiting.
    ASSERT_EQ(user.messages.size(), 1);
    EXPECT_TRUE(user.messages[0].startsWith(QStringLiteral("Automatically it failed to find Bluetooth modem")));
    // Each entry is the caption, an equals sign and the port path. The USB item is in the list too
    // but must not be offered.
    EXPECT_EQ(offered, (QStringList { QStringLiteral("/dev/rfcomm1 (TQM719-BT 1)=/dev/rfcomm1"),
                                      QStringLiteral("/dev/rfcomm2 (TQM719-BT 2)=/dev/rfcomm2") }));

    // The twin known: only it, without the question.
    user.messages.clear();
    // From here the USB item names its Bluetooth counterpart, which narrows the choice to one port
    // and makes the question needless.
    usb->SetSiblingComportNev(QStringLiteral("/dev/rfcomm2"));
    dialog->SwitchBTSerialModeGomb->click();
    EXPECT_TRUE(user.messages.isEmpty());
    EXPECT_EQ(offered, QStringList { QStringLiteral("/dev/rfcomm2 (TQM719-BT 2)=/dev/rfcomm2") });
}

// A modem without a twin, the user picks another modem's Bluetooth port: the
// port stays silent after the switch, so the modem goes back to USB serial
// mode, the user is told, and the silent port offers no further settings.
TEST_F(ModemDialog, SwitchToAnotherModemsBluetoothPortSwitchesBackAndSaysSo)
{
    SetModem([](sim::TQM719ModemState& s) { s.firmware = 70; });
    auto other = std::make_shared<sim::TQM719Modem>(std::make_shared<sim::HartMultidrop>());
    std::string error;
    // A second modem with its own Bluetooth side. Its port exists and can be opened, but it does
    // not belong to the modem being switched.
    ASSERT_TRUE(other->StartTwin(&error)) << error;
    const QString usbPath = port->Port();
    const QString otherBt = QString::fromStdString(other->TwinPath());
    TFakeBackends fake;
    TCommunicationPortList list(nullptr, fake.Make());
    list.ComportListItems()->AddNewItem(usbPath, QStringLiteral("USB"), QStringLiteral("USB"))->SetZorUSBModem(true);
    TCommunicationPortListItem* bt = list.ComportListItems()->AddNewItem(otherBt, QStringLiteral("BT"), QStringLiteral("BT"));
    bt->SetZorBTModem(true);
    bt->SetAliasName(QStringLiteral("TQM719-BT other"));
    dialog->SetEnabledAutoCheckAndSetDevSubTypeID(false);
    dialog->SetCommunicationPortList(&list);
    dialog->show();
    ASSERT_TRUE(WaitFor([&] { return modem->Commands().size() >= 2 && Idle(); }, kDialogDeadlineMs)) << Log();

    user.form = [&](QDialog* d) {
        auto* form = static_cast<TTQM719SelectedBTPortForm*>(d);
        form->show();
        form->SetSelectedComPort(otherBt);
        form->OkGomb->click();
        return form->result();
    };
    user.answers = { mb_Yes }; // "...choose your existing Bluetooth ports one?"
    dialog->SwitchBTSerialModeGomb->click();
    // Two messages are expected, the question and the final report. The wait is four times the
    // usual one, because the switch, the silent port and the way back all come before the report.
    ASSERT_TRUE(WaitFor([&] { return user.messages.size() >= 2 && !port->IsDeviceBusy(); }, 4 * kDialogDeadlineMs)) << Log();
    EXPECT_EQ(user.messages[1], QStringLiteral("The Bluetooth port %1 did not answer after the switch: it is not the Bluetooth "
                                               "port of this modem.\r\nThe modem was switched back to USB serial mode.")
                                    .arg(otherBt));
    EXPECT_TRUE(dialog->isVisible());
    // The switch must be undone on the modem and on the port alike; if just one of them went back,
    // they could no longer talk to each other.
    EXPECT_FALSE(modem->State().btSerialMode);
    EXPECT_EQ(port->CommunicationMode(), tqmCommMode_USBSerialPort);
    EXPECT_EQ(port->Port(), usbPath);
    EXPECT_FALSE(bt->EnabledMoreModemSettings());
    EXPECT_EQ(modem->Commands().back(), Ascii("AT+SU"));
    other->StopTwin();
}

TEST_F(ModemDialog, SwitchToBluetoothSerialModeAndBackFindsTheUsbPort)
{
    std::string error;
    ASSERT_TRUE(modem->StartTwin(&error)) << error;
    SetModem([](sim::TQM719ModemState& s) { s.firmware = 70; }); // a classic module, not Bluetooth LE
    const QString usbPath = port->Port();
    const QString twinPath = QString::fromStdString(modem->TwinPath());
    TFakeBackends fake;
    TCommunicationPortList list(nullptr, fake.Make());
    TCommunicationPortListItem* usb = list.ComportListItems()->AddNewItem(usbPath, QStringLiteral("USB"), QStringLiteral("USB"));
    usb->SetZorUSBModem(true);
    // The two items name each other as siblings. The way to Bluetooth uses this link, and the way
    // back uses the one set on the Bluetooth item.
    usb->SetSiblingComportNev(twinPath);
    TCommunicationPortListItem* bt = list.ComportListItems()->AddNewItem(twinPath, QStringLiteral("BT"), QStringLiteral("BT"));
    bt->SetZorBTModem(true);
    bt->SetSiblingComportNev(usbPath);
    dialog->SetEnabledAutoCheckAndSetDevSubTypeID(false);
    dialog->SetCommunicationPortList(&list);
    dialog->show();
    ASSERT_TRUE(WaitFor([&] { return modem->Commands().size() >= 2 && Idle(); }, kDialogDeadlineMs)) << Log();

    QString offered;
    user.form = [&](QDialog* d) {
        auto* form = static_cast<TTQM719SelectedBTPortForm*>(d);
        form->show();
        // Read before anything is selected, so it shows the form's own choice: a single entry is
        // preselected on show.
        offered = form->SelectedComPort();
        form->OkGomb->click();
        return form->result();
    };
    dialog->SwitchBTSerialModeGomb->click();
    ASSERT_TRUE(WaitFor([&] { return !dialog->isVisible() && !port->IsDeviceBusy(); }, kDialogDeadlineMs)) << Log();
    EXPECT_EQ(offered, twinPath) << "the known twin is offered and chosen";
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    EXPECT_TRUE(modem->State().btSerialMode);
    // The counterpart of the failed switch: a port that answered after the switch does offer the
    // further settings.
    EXPECT_TRUE(bt->EnabledMoreModemSettings());
    EXPECT_TRUE(user.messages.isEmpty()) << Log();

    // The network now runs over the twin; back to USB serial mode from there.
    port->Close();
    port->SetPort(twinPath);
    ASSERT_TRUE(port->Open());
    // Closing the dialog detached the port, so the port has to be given again before the next
    // show. The list is set again as well.
    dialog->SetComPortTQM719(port.get());
    dialog->SetCommunicationPortList(&list);
    dialog->show();
    // Commands arriving over the Bluetooth side are recorded separately, so this also proves that
    // the dialog uses the twin path.
    ASSERT_TRUE(WaitFor([&] { return modem->TwinCommands().size() >= 2 && Idle(); }, kDialogDeadlineMs)) << Log();
    EXPECT_EQ(dialog->SerialCommModeValueLabel->text(), QStringLiteral("BT-serial"));
    ASSERT_TRUE(dialog->SwitchUSBSerialModeGomb->isEnabled());
    dialog->SwitchUSBSerialModeGomb->click();
    ASSERT_TRUE(WaitFor([&] { return !dialog->isVisible() && !port->IsDeviceBusy(); }, kDialogDeadlineMs)) << Log();
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    EXPECT_FALSE(modem->State().btSerialMode);
    // The caller learns from here which port to use next. It is the sibling set on the Bluetooth
    // item.
    EXPECT_EQ(dialog->GetSwitchedToUsbSerialPortName(), usbPath);
    EXPECT_FALSE(bt->EnabledMoreModemSettings());

    // Shown again while the port is still busy (no first read starts): the
    // USB port of the last use is no answer of this one.
    port->SetPort(usbPath);
    dialog->SetComPortTQM719(port.get());
    dialog->SetCommunicationPortList(&list);
    // Makes the port busy before the dialog appears, which is the case in which no first read is
    // started.
    port->SendReadStatusCmdToModem();
    ASSERT_TRUE(port->IsDeviceBusy());
    dialog->show();
    ASSERT_TRUE(WaitFor([&] { return Idle(); }, kDialogDeadlineMs)) << Log();
    // The name from the previous use must be gone as soon as the dialog is shown, not just after a
    // successful read; otherwise a caller would change to a port nobody switched to.
    EXPECT_TRUE(dialog->GetSwitchedToUsbSerialPortName().isEmpty());
    dialog->OkGomb->click();
    ASSERT_TRUE(WaitFor([&] { return !dialog->isVisible(); }, kDialogDeadlineMs)) << Log();
    EXPECT_TRUE(dialog->GetSwitchedToUsbSerialPortName().isEmpty());
    modem->StopTwin();
}

TEST_F(ModemDialog, BluetoothLEChoicePutsThePortOnItsPathAndOnlyThatIsUndone)
{
    // Choosing 1 changes the port at once: sub-type and communication mode both move to the
    // Bluetooth path, with no command needed.
    dialog->SetCommunicationMode(1);
    EXPECT_EQ(port->DevSubTypeID(), 2001);
    EXPECT_EQ(port->CommunicationMode(), tqmCommMode_BTSerialPort);
    EXPECT_EQ(dialog->CommunicationMode(), 1);

    // Choosing 0 has to undo that completely. Otherwise the status read below would still take the
    // Bluetooth path and get no answer from the serial line.
    dialog->SetCommunicationMode(0);
    OutResult read;
    ASSERT_TRUE(dialog->RefreshStatusSettingsFromModem([&](const TModemLPRSResult& r) { read = { true, r }; }));
    ASSERT_TRUE(WaitFor([&] { return read.done; }, kDialogDeadlineMs)) << Log();
    EXPECT_TRUE(read.r.Success) << "the status read went over the serial port again";
    EXPECT_EQ(port->CommunicationMode(), tqmCommMode_USBSerialPort);
}

TEST_F(ModemDialog, ClassicBluetoothSerialModemKeepsItsModeForAStatusRead)
{
    SetModem([](sim::TQM719ModemState& s) { s.btSerialMode = true; });
    // This mode comes from the port's sub-type and not from a choice in the dialog, so the status
    // read must leave it as it is.
    port->SetDevSubTypeID(2000);
    ASSERT_EQ(port->CommunicationMode(), tqmCommMode_BTSerialPort);
    OutResult read;
    ASSERT_TRUE(dialog->RefreshStatusSettingsFromModem([&](const TModemLPRSResult& r) { read = { true, r }; }));
    ASSERT_TRUE(WaitFor([&] { return read.done; }, kDialogDeadlineMs)) << Log();
    EXPECT_TRUE(read.r.Success) << Log();
    EXPECT_TRUE(read.r.ResistorOn);
    EXPECT_FALSE(read.r.LoopPowerOn);
    EXPECT_EQ(port->CommunicationMode(), tqmCommMode_BTSerialPort);
    // In Bluetooth serial mode the status is asked for with a text command, not with the bytes 04
    // 04 used in USB mode.
    EXPECT_EQ(modem->Commands().back(), Ascii("AT+S?"));
}

// ---- the small forms alone

struct PINFormCase {
    const char* pin;
    const char* retry;
    const char* message; // empty: accepted
    // Which field should have the focus after a refusal. It is the second one just when that alone
    // was left empty; in the other refused cases it is the first.
    bool focusRetry;
};

class PINForm : public ::testing::TestWithParam<PINFormCase> {};

TEST_P(PINForm, OkChecksAndReports)
{
    // Created before the form, so the boxes it raises are already answered by the test.
    ScriptedUser user;
    TBTModulSetPINCodeForm form(nullptr);
    form.show();
    EXPECT_TRUE(form.PasswordHide());
    EXPECT_EQ(form.PINCodeEdit->echoMode(), QLineEdit::Password);
    form.PINCodeEdit->setText(QString::fromLatin1(GetParam().pin));
    form.RetryPINCodeEdit->setText(QString::fromLatin1(GetParam().retry));
    form.OKGomb->click();
    const QString message = QString::fromLatin1(GetParam().message);
    if (message.isEmpty()) {
        EXPECT_TRUE(user.messages.isEmpty());
        EXPECT_EQ(form.result(), QDialog::Accepted);
        // The text keeps leading zeros and the number does not: 0007 gives the string 0007 and the
        // value 7. What goes to the module has to be the text.
        EXPECT_EQ(form.PINCodeInStr(), QString::fromLatin1(GetParam().pin));
        EXPECT_EQ(form.PINCode(), QString::fromLatin1(GetParam().pin).toUInt());
    } else {
        EXPECT_EQ(user.messages, QStringList { message });
        EXPECT_TRUE(form.isVisible());
        EXPECT_TRUE(form.PINCodeInStr().isEmpty()) << "nothing is padded into a PIN";
        // focusWidget() tells which child would have the focus even if the window is not active,
        // so this works without a window manager.
        EXPECT_EQ(form.focusWidget(), GetParam().focusRetry ? form.RetryPINCodeEdit : form.PINCodeEdit);
    }
}

// The cases fix the order of the checks. 1234 and 4321 fail on the mismatch, 12345 on the maximum
// length, and 12 on the exact length, which comes last. -123 has four characters and would parse
// as a number, but is refused because of its sign.
INSTANTIATE_TEST_SUITE_P(
    Cases, PINForm,
    ::testing::Values(PINFormCase { "", "", "Wrong password input!\r\nThe input field can not be empty!", false },
                      PINFormCase { "1234", "", "Wrong password input!\r\nThe input field can not be empty!", true },
                      PINFormCase { "1234", "4321", "Wrong password input!\r\nThe two passwords do not match!", false },
                      PINFormCase { "12345", "12345", "Wrong password input!\r\nThe password length is max 4!", false },
                      PINFormCase { "-123", "-123", "Wrong password input!\r\nThe password can only: be a number between 0000-9999!", false },
                      PINFormCase { "12a4", "12a4", "Wrong password input!\r\nThe password can only: be a number between 0000-9999!", false },
                      PINFormCase { "12", "12", "Wrong password input!\r\nThe password must be exactly 4 digits (0000-9999)!", false },
                      PINFormCase { "0007", "0007", "", false }, PINFormCase { "9999", "9999", "", false }));

TEST(PINFormKeys, EnterMovesOnAndHideFollowsTheCheckBox)
{
    ScriptedUser user;
    TBTModulSetPINCodeForm form(nullptr);
    form.show();
    form.PINCodeEdit->setText(QStringLiteral("1111"));
    // Enter in the first field moves to the second without checking anything; Enter in the second
    // acts like OK.
    PressEnter(form.PINCodeEdit);
    EXPECT_EQ(form.focusWidget(), form.RetryPINCodeEdit);
    // The check box governs both fields, so the test looks at the second one.
    form.HidePasswordCheckBox->setChecked(false);
    EXPECT_EQ(form.RetryPINCodeEdit->echoMode(), QLineEdit::Normal);
    form.RetryPINCodeEdit->setText(QStringLiteral("1111"));
    PressEnter(form.RetryPINCodeEdit);
    EXPECT_EQ(form.result(), QDialog::Accepted);
    EXPECT_EQ(form.PINCodeInStr(), QStringLiteral("1111"));
}

TEST(SelectedBTPortForm, SelectionRules)
{
    ScriptedUser user;
    TTQM719SelectedBTPortForm form(nullptr);
    // The first alias contains an equals sign. Cutting at the first one would give
    // "B)=/dev/rfcomm0" as the port, so the path has to be taken from behind the last.
    form.SetComPortItemsList({ QStringLiteral("/dev/rfcomm0 (A=B)=/dev/rfcomm0"), QStringLiteral("/dev/rfcomm1 (C)=/dev/rfcomm1") });
    form.show();
    // With two entries nothing is preselected, so OK asks for a choice and the form stays open.
    form.OkGomb->click();
    EXPECT_EQ(user.messages, QStringList { QStringLiteral("Please select Comport!") });
    EXPECT_TRUE(form.isVisible());
    // The selection is made by port path, while the box shows just the caption before the
    // separator.
    form.SetSelectedComPort(QStringLiteral("/dev/rfcomm1"));
    EXPECT_EQ(form.SelectedBTComPortComboBox->currentText(), QStringLiteral("/dev/rfcomm1 (C)"));
    form.SelectedBTComPortComboBox->setCurrentIndex(0);
    EXPECT_EQ(form.SelectedComPort(), QStringLiteral("/dev/rfcomm0")) << "an alias with '=' does not split the value";
    PressEnter(form.SelectedBTComPortComboBox);
    EXPECT_EQ(form.result(), QDialog::Accepted);

    TTQM719SelectedBTPortForm single(nullptr);
    single.SetComPortItemsList({ QStringLiteral("/dev/rfcomm5 (X)=/dev/rfcomm5") });
    single.show();
    EXPECT_EQ(single.SelectedComPort(), QStringLiteral("/dev/rfcomm5")) << "a single entry is chosen on show";
    // An emptied list must also drop the earlier selection, or the form would still report a port
    // that is no longer offered.
    single.SetComPortItemsList({});
    EXPECT_TRUE(single.SelectedComPort().isEmpty());
}

} // namespace
