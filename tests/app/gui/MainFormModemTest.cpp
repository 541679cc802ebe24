// The add-network dialog's modem requests answered by the main form through
// the modem settings dialog, against the simulated TQM719 modem on a
// pseudo-terminal: the loop-power and resistor buttons show what the modem
// answered, a refused or unanswered change puts back the modem's state, and
// "Further modem settings..." runs the modem dialog through the message service; when a
// network is edited, the modem dialog works on that network's port.
#include "app/AddNetworkForm.h"
#include "app/NodeListForm.h"
#include "comm/ComEngine.h"
#include "comm/LogForm.h"
#include "controls/CaptionValueComboBoxView.h"
#include "core/MessageService.h"
#include "app/TQM719AdditionalModemSettingsForm.h"
#include "app/Tarvo2_MainForm.h"
#include "sim/HartMultidrop.h"
#include "sim/SimLine.h"
#include "sim/TQM719Modem.h"

#include "GuiWait.h"
#include "../../comm/FakeCommPortListPlatform.h"
#include "../../comm/ModemBehindBLE.h"

#include <QComboBox>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>

#include <deque>

namespace {

// Ceiling in milliseconds for the waits on port scans and modem answers. It is not a delay:
// running into it makes the wait fail, so raising it costs a passing test nothing.
constexpr int kDeadlineMs = 30000;

// Fixture that stacks the parts from the wire upwards: the HART bus sits behind the modem, the
// modem behind the pseudo-terminal, and the form finds that terminal through the fake port list.
// Message boxes and dialogs go to the scripted service, which notes texts in messages and hands
// the modem dialog to modemForm.
class MainFormModem : public ::testing::Test {
protected:
    void SetUp() override
    {
        hart = std::make_shared<sim::HartMultidrop>();
        hart->AddDevice(sim::DeviceKind::Hart5, 0);
        modem = std::make_shared<sim::TQM719Modem>(hart);
        line = std::make_unique<sim::SimLine>(modem);
        std::string error;
        ASSERT_TRUE(line->Start(&error)) << error;
        // Read after Start succeeded. The same string names the serial port, the USB node and the
        // port the tests select, so list lookups and comparisons all go by path.
        path = QString::fromStdString(line->SlavePath());

        // The pseudo-terminal poses as the maker's USB modem.
        fake.System->Ports = {TSerialPortEntry {QStringLiteral("FT232R USB UART"), path}};
        fake.System->Usb->Nodes = {FtdiNode(path, QStringLiteral("TQM719-2 0815"))};
        form = std::make_unique<TTarvo2_MainForm>(QStringList {}, nullptr, nullptr, fake.Make());
        // Answers Yes wherever it is offered and Ok otherwise, so no question stops a test. Each
        // text is kept, which lets a test prove that nothing was asked by finding messages empty.
        service.Answerer = [this](const TMessageRequest& r) {
            messages << r.Text;
            return (r.Buttons & mb_Yes) ? mb_Yes : mb_Ok;
        };
        // The add-network dialog shows and its armed user answers it; the modem forms are scripted.
        service.FormRunner = [this](QObject* f) {
            // modemForm is looked up at call time, so a test can replace it after SetUp has run.
            return qobject_cast<TAddNetworkForm*>(f) ? ExecDialogAsShown(f) : modemForm(qobject_cast<QDialog*>(f));
        };
        ASSERT_TRUE(form->CommunicationPortsList()->CreateComportListAndRefreshUSBModemToList());
        form->CreateAddNetworkFormOnce();
        // Both forms are created here and not on first use, because the port hook and the dialog
        // pointer set below need them to exist.
        form->CreateModemMoreSettingsOnce();
        // Answer times well above a loaded machine's delays; the silence case shortens them.
        form->ModemMoreSettings()->OnOwnPortCreated = [this](TTQM719ComPort* port) {
            // silent is read when a port is created, not here in SetUp. Setting it later changes
            // only the next port, from 1000 ms with up to 3 retries to 80 ms with none.
            port->SetCommandTimeoutTime(silent ? 80 : 1000);
            port->SetCommandMaxRetryCount(silent ? 0 : 3);
            port->SetCommandGapTime(50);
            // A port on the Bluetooth LE path reaches the modem behind the scripted platform.
            auto backend = std::make_unique<TModemBehindBLE>(bleModem);
            // The modem has to be listed before the move below, which leaves backend empty. Each
            // port gets its own backend, but all of them lead to the one bleModem, whose state and
            // command count therefore carry over from port to port.
            ListModemAs(*backend, kBLEModem);
            port->SetBluetoothLEBackend(std::move(backend));
            TTQM719BluetoothBLSettings* s = port->BluetoothBLSettings();
            s->SetTimeOutTimeInMiliSec(2000);
            s->SetGapTimeInMiliSec(40);
            s->SetMaxDiscoveryTimeInMiliSec(3000);
        };
        dialog = form->AddNetworkDialog();
    }

    void TearDown() override
    {
        // dialog is still null when an assertion stopped SetUp early, and TearDown runs even then.
        // Otherwise this closes the dialog that a test left showing.
        if (dialog)
            dialog->CancelClick();
        // The form goes before the line stops, so a port it still holds is closed while the
        // pseudo-terminal exists.
        form.reset();
        line->Stop();
    }

    // Changes a copy of the current state and writes it back whole, so a test names only the
    // fields it cares about. Call it before ShowOnModem when the first answer should already carry
    // the change.
    void SetModem(const std::function<void(sim::TQM719ModemState&)>& change)
    {
        sim::TQM719ModemState s = modem->State();
        change(s);
        modem->SetState(s);
    }

    // No modem request runs and the modem dialog gave its port back.
    bool Idle() const
    {
        const TTQM719AdditionalModemSettingsForm* m = form->ModemMoreSettings();
        // Both halves are needed: while the modem dialog stands open its refresh can be over
        // although it still holds the port.
        return !m->RefreshingProgress() && !m->ComPortTQM719();
    }

    // Shows the add-network dialog (not modal) on the modem's port and waits
    // for the port scan and the modem's first answer.
    void ShowOnModem()
    {
        // -1 means that a network is being added. The editing test passes a real NodeID instead.
        dialog->SetNodeID(-1);
        dialog->show();
        // The dialog's own refresh and the port list's update are separate flags, and the lookup
        // below needs both to be over.
        ASSERT_TRUE(WaitFor([&] { return !dialog->SelfRefreshProgress() && !form->CommunicationPortsList()->IsRefreshUpdateProgress(); },
                            kDeadlineMs));
        const TCommunicationPortListItem* item = form->CommunicationPortsList()->ComportListItems()->FoundItemByComportNev(path);
        ASSERT_NE(item, nullptr) << form->CommunicationPortsList()->ComportListItems()->Count();
        ASSERT_TRUE(item->ZorUSBModem());
        ASSERT_TRUE(item->HasMoreModemSettings());
        ASSERT_TRUE(item->EnabledMoreModemSettings());
        // Choosing the port asks the modem for its state.
        dialog->SetSelectedComPort(path);
        ASSERT_FALSE(dialog->LPButton()->isHidden());
        // Idle alone could hold before the request has even started. A command in the modem's log
        // shows that it was asked, and Idle then shows that the exchange is finished.
        ASSERT_TRUE(WaitFor([&] { return !modem->Commands().empty() && Idle(); }, kDeadlineMs)) << Log();
    }

    // Loop power is the first digit and the resistor the second: "01" is the resistor alone, "11"
    // both.
    QString Buttons() const
    {
        return QStringLiteral("%1%2").arg(int(dialog->LPButton()->isChecked())).arg(int(dialog->RSButton()->isChecked()));
    }
    // Same digit order, but read from the state the dialog keeps apart from its buttons. After a
    // refused or unanswered change both strings must be back at the old value.
    QString Confirmed() const { return QStringLiteral("%1%2").arg(int(dialog->BfStateLP())).arg(int(dialog->BfStateRS())); }
    std::string Log() const { return messages.join(QLatin1Char('|')).toStdString(); }

    static inline const QString kBLEModem = QStringLiteral("C4:00:00:00:71:90");
    std::shared_ptr<sim::HartMultidrop> hart;
    std::shared_ptr<sim::TQM719Modem> modem;
    // A second modem with its own state and command log, so a test can tell whether the Bluetooth
    // LE or the USB modem was addressed.
    sim::TQM719Modem bleModem {std::make_shared<TSilentHart>()};
    std::unique_ptr<sim::SimLine> line;
    QString path;
    TFakeBackends fake;
    TScriptedMessageService service;
    // Declared after service, which it uses, and before form. Members are destroyed in reverse
    // order, so the scripted service stays in place until the form is gone.
    TMessageServiceScope serviceScope {service};
    std::unique_ptr<TTarvo2_MainForm> form;
    // Not an owner: the pointer turns null by itself if the dialog is destroyed.
    QPointer<TAddNetworkForm> dialog;
    QStringList messages;
    bool silent = false;
    std::function<int(QDialog*)> modemForm = [](QDialog*) { return int(QDialog::Rejected); };
};

TEST_F(MainFormModem, ButtonsShowWhatTheModemAnswered)
{
    // lprs 0 is both off, 1 the resistor alone and 2 loop power with the resistor, so 2 has to
    // show as "11".
    SetModem([](sim::TQM719ModemState& s) { s.lprs = 2; });
    // An ASSERT inside the helper only leaves the helper. This wrapper ends the test as well.
    ASSERT_NO_FATAL_FAILURE(ShowOnModem());
    EXPECT_EQ(Buttons(), QStringLiteral("11"));
    EXPECT_EQ(Confirmed(), QStringLiteral("11"));

    struct Step {
        const char* name;
        QPushButton* button;
        uint8_t modemLPRS;
        const char* shown;
    };
    // The steps build on each other and cannot be reordered. From 2, the resistor button leaves 1,
    // pressed again it leaves 0, and loop power then goes straight to 2.
    const Step steps[] = {
        {"resistor only", dialog->RSButton(), 1, "01"},
        {"all off", dialog->RSButton(), 0, "00"},
        {"loop power takes the resistor along", dialog->LPButton(), 2, "11"},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        // Taken before the click, so that the wait below cannot pass on commands from an earlier
        // step.
        const size_t before = modem->Commands().size();
        step.button->click();
        ASSERT_TRUE(WaitFor([&] { return modem->Commands().size() > before && Idle(); }, kDeadlineMs)) << Log();
        EXPECT_EQ(modem->State().lprs, step.modemLPRS);
        EXPECT_EQ(Buttons(), QString::fromLatin1(step.shown));
        EXPECT_EQ(Confirmed(), QString::fromLatin1(step.shown));
    }
    EXPECT_TRUE(messages.isEmpty()) << Log();
}

TEST_F(MainFormModem, RefusedChangeShowsTheErrorAndTheModemsState)
{
    SetModem([](sim::TQM719ModemState& s) {
        s.lprs = 1;
        s.refuseLPRSChange = true;
    });
    ASSERT_NO_FATAL_FAILURE(ShowOnModem());
    ASSERT_EQ(Buttons(), QStringLiteral("01"));
    dialog->LPButton()->click();
    // Checked straight after the click with no wait between, because the answer will put the
    // buttons back to "01".
    EXPECT_EQ(Buttons(), QStringLiteral("11")) << "the request shows until the modem answers";
    ASSERT_TRUE(WaitFor([&] { return !messages.isEmpty() && Idle(); }, kDeadlineMs)) << Log();
    EXPECT_EQ(messages, QStringList {QStringLiteral("Error: Dev. Answered Error - See Error Code")});
    EXPECT_EQ(modem->State().lprs, 1);
    EXPECT_EQ(Buttons(), QStringLiteral("01"));
    EXPECT_EQ(Confirmed(), QStringLiteral("01"));
}

TEST_F(MainFormModem, UnansweredChangeGoesBackToTheLastKnownState)
{
    SetModem([](sim::TQM719ModemState& s) { s.lprs = 0; });
    ASSERT_NO_FATAL_FAILURE(ShowOnModem());
    ASSERT_EQ(Buttons(), QStringLiteral("00"));
    // Must come before the click. The port used by ShowOnModem has been given back, so the change
    // creates a new one that picks up the short times.
    silent = true;
    sim::FaultSettings f;
    f.silentCount = -1;
    // The line falls silent only now, since the first answer had to get through to give the
    // buttons a known state to return to.
    line->SetFaults(f);
    dialog->RSButton()->click();
    ASSERT_TRUE(WaitFor([&] { return !messages.isEmpty() && Idle(); }, kDeadlineMs)) << Log();
    EXPECT_EQ(messages.first(), QStringLiteral("Error: No Answer - TimeOut"));
    EXPECT_EQ(Buttons(), QStringLiteral("00"));
    EXPECT_EQ(Confirmed(), QStringLiteral("00"));
}

TEST_F(MainFormModem, FurtherModemSettingsRunsTheModemDialogOnThePort)
{
    SetModem([](sim::TQM719ModemState& s) { s.lprs = 1; });
    ASSERT_NO_FATAL_FAILURE(ShowOnModem());
    ASSERT_TRUE(dialog->MoreModemSettingsButton()->isEnabled());
    QString portInDialog;
    // The locals are captured by reference, which works because the dialog runs inside the button
    // click below and is over before that click returns.
    modemForm = [&](QDialog* d) {
        auto* m = static_cast<TTQM719AdditionalModemSettingsForm*>(d);
        m->show();
        portInDialog = m->ComPortName();
        // The command count runs from the start of the test and so includes what ShowOnModem
        // caused.
        EXPECT_TRUE(WaitFor([&] { return modem->Commands().size() >= 4 && !m->RefreshingProgress(); }, kDeadlineMs)) << Log();
        // The user turns loop power on in the modem dialog and presses Ok.
        m->LPRSSettingsCBox->setCurrentIndex(m->LPRSSettingsCBox->findData(tqmLPRSMode_LoopPowerOnRSOn));
        // Ok is pressed only when the modem has taken the new mode and the port is quiet, so
        // closing the dialog cuts off no command.
        EXPECT_TRUE(WaitFor([&] { return modem->State().lprs == 2 && !m->ComPortTQM719()->IsDeviceBusy(); }, kDeadlineMs)) << Log();
        m->OkGomb->click();
        EXPECT_TRUE(WaitFor([&] { return !m->isVisible(); }, kDeadlineMs)) << Log();
        // The dialog was shown and not executed, so its result is passed on by hand as the form
        // runner's return value.
        return m->result();
    };
    dialog->MoreModemSettingsButton()->click();
    EXPECT_EQ(portInDialog, path);
    ASSERT_TRUE(WaitFor([&] { return Idle(); }, kDeadlineMs));
    EXPECT_EQ(modem->State().lprs, 2);
    EXPECT_EQ(dialog->SelectedComPort(), path);
    EXPECT_EQ(Buttons(), QStringLiteral("11")) << "the buttons follow what the modem dialog left";
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_TRUE(messages.isEmpty()) << Log();
    EXPECT_EQ(form->SelectedNodeItem(), nullptr) << "adding: no network";
}

// After the settings dialog of a Bluetooth LE modem the add-network dialog
// follows the modem: it keeps the modem's identifier and the Bluetooth LE
// mode, whether or not the last scan listed it (a free USB modem of the
// maker is on the list too), and it goes to Serial/USB with the USB port
// when the user switched the modem to USB-serial mode.
TEST_F(MainFormModem, FurtherModemSettingsOnABluetoothLEModemTakesItsPortAndMode)
{
    SetModem([](sim::TQM719ModemState& s) { s.lprs = 1; });
    sim::TQM719ModemState bleState = bleModem.State();
    bleState.btSerialMode = true;
    bleModem.SetState(bleState);
    struct Case {
        const char* name;
        bool listed;
        bool switchToUsb;
    };
    const Case cases[] = {{"not listed", false, false}, {"listed by the scan", true, false}, {"switched to USB-serial", true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Put back for each case, because switching to USB-serial clears btSerialMode in the
        // shared modem.
        bleModem.SetState(bleState);
        ASSERT_NE(fake.BLE, nullptr);
        fake.BLE->Devices.clear();
        if (c.listed)
            fake.BLE->Devices = {{kBLEModem, QStringLiteral("TQM719 LE 7"), true}};
        dialog->SetNodeID(-1);
        dialog->SetWorkingMode(tComMode_Bluetooth);
        dialog->show();
        ASSERT_TRUE(WaitFor([&] { return !dialog->SelfRefreshProgress() && !form->CommunicationPortsList()->IsRefreshUpdateProgress(); },
                            kDeadlineMs));
        if (c.listed) {
            // The user scans for Bluetooth LE devices.
            dialog->RefreshClick();
            ASSERT_TRUE(WaitFor([&] { return !dialog->SelfRefreshProgress() && !form->CommunicationPortsList()->IsRefreshUpdateProgress(); },
                                kDeadlineMs));
        }
        // Makes sure the case really is what its name says before the modem dialog is tried.
        const bool inList = form->CommunicationPortsList()->ComportListItems()->FoundItemByComportNev(kBLEModem) != nullptr;
        ASSERT_EQ(inList, c.listed);
        dialog->SetSelectedComPort(kBLEModem);
        ASSERT_TRUE(WaitFor([&] { return Idle(); }, kDeadlineMs)) << Log();
        const size_t before = bleModem.Commands().size();
        QString portInDialog;
        // Assigned anew in each pass, since it refers to this pass's c, before and portInDialog.
        modemForm = [&](QDialog* d) {
            auto* m = static_cast<TTQM719AdditionalModemSettingsForm*>(d);
            m->show();
            portInDialog = m->ComPortName();
            EXPECT_TRUE(m->ComPortTQM719() && m->ComPortTQM719()->IsBLEPath());
            EXPECT_TRUE(WaitFor([&] { return bleModem.Commands().size() > before && !m->RefreshingProgress(); }, kDeadlineMs)) << Log();
            if (c.switchToUsb)
                m->SwitchUSBSerialModeGomb->click(); // the dialog closes itself once the modem took it
            else
                m->OkGomb->click();
            EXPECT_TRUE(WaitFor([&] { return !m->isVisible(); }, kDeadlineMs)) << Log();
            return m->result();
        };
        dialog->MoreModemSettingsClick();
        EXPECT_EQ(portInDialog, kBLEModem);
        ASSERT_TRUE(WaitFor([&] { return Idle(); }, kDeadlineMs));
        if (c.switchToUsb) {
            EXPECT_FALSE(bleModem.State().btSerialMode);
            // The fake system lists a single serial port, so path is the only place the dialog can
            // move to.
            EXPECT_EQ(dialog->SelectedComPort(), path);
            EXPECT_EQ(dialog->WorkingMode(), tComMode_SerialUsb);
            EXPECT_EQ(dialog->PortComboBox()->CaptionValue(), path) << "the port box shows the port";
        } else {
            EXPECT_EQ(dialog->SelectedComPort(), kBLEModem) << "not the free USB modem " << path.toStdString();
            EXPECT_EQ(dialog->WorkingMode(), tComMode_Bluetooth);
        }
        EXPECT_TRUE(dialog->isVisible());
        dialog->CancelClick();
    }
}

TEST_F(MainFormModem, EditingANetworkUsesItsOpenPortAndGivesItBack)
{
    SetModem([](sim::TQM719ModemState& s) { s.lprs = 1; });
    TNodeNetworkSettingsHolder* d = form->DefaultNetworkSettings();
    // Narrows the detection to address 0, where the fixture put its only device. This has to be
    // set before the network is added.
    d->SetSpecialDetectOn(true);
    d->SetSDStartAddress(0);
    d->SetSDEndAddress(0);
    d->SetCycleTime(1000);
    // The add-network dialog takes the modem's port and OK once its port scan is over.
    auto press = std::make_shared<std::function<void(int)>>();
    *press = [this, press](int triesLeft) {
        if (!dialog->isVisible())
            return;
        if (dialog->SelfRefreshProgress() && triesLeft > 0) {
            // A timer and not a loop, so that the dialog's events and its scan keep running. With
            // 1000 tries 10 ms apart it waits about 10 seconds, then goes on regardless.
            QTimer::singleShot(10, dialog, [press, triesLeft] { (*press)(triesLeft - 1); });
            return;
        }
        dialog->SetSelectedComPort(path);
        dialog->OkClick();
        // If OK did not close the dialog, cancelling lets AddNetwork return and the assertion
        // fail, where the test would otherwise hang.
        if (dialog->isVisible())
            dialog->CancelClick();
    };
    dialog->OnAfterShowForm = [press](TObject*) { (*press)(1000); };
    ASSERT_TRUE(form->AddNetwork()) << Log();
    // Without this, showing the dialog again for editing would press OK by itself.
    dialog->OnAfterShowForm = nullptr;
    TOneNetworksNodeItem* item = form->GetNodeItem(0);
    ASSERT_NE(item, nullptr);
    auto* port = dynamic_cast<TTQM719ComPort*>(item->Transport()->ComPort());
    ASSERT_NE(port, nullptr);
    // The network has to be at rest first, or the values noted below could be ones that its own
    // work had set for a while.
    ASSERT_TRUE(WaitFor([&] { return Idle() && !item->NodeForm()->HartNetwork()->ActivityInProgress(); }, 20000));
    const TCommandSendSettings sendSettings = port->CommandSendSettings();
    // Function objects cannot be compared with each other, so only whether a handler is set is
    // noted.
    const bool hadListEnd = bool(port->OnCommandListProcessEnd);
    const bool wasOpen = port->Connected();
    const size_t before = modem->Commands().size();

    dialog->SetNodeID(item->NodeID());
    dialog->show();
    ASSERT_TRUE(WaitFor([&] { return !dialog->SelfRefreshProgress() && !form->CommunicationPortsList()->IsRefreshUpdateProgress(); },
                        kDeadlineMs));
    dialog->SetSelectedComPort(path);
    // Idle also means that the modem dialog has let go of the network's port, so the checks below
    // see it as it was handed back.
    ASSERT_TRUE(WaitFor([&] { return modem->Commands().size() > before && Idle(); }, kDeadlineMs)) << Log();
    EXPECT_EQ(form->SelectedNodeItem(), item);
    EXPECT_EQ(Buttons(), QStringLiteral("01"));
    EXPECT_EQ(port->Connected(), wasOpen) << "the port is left open or closed as the network had it";
    EXPECT_EQ(port->CommandSendSettings(), sendSettings);
    EXPECT_EQ(bool(port->OnCommandListProcessEnd), hadListEnd);
    EXPECT_TRUE(messages.isEmpty()) << Log();
}

} // namespace
