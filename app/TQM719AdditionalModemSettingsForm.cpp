/*
 * Lets the user read and change extra settings of a modem through a TTQM719ComPort, and reads or
 * sets loop power and resistor for callers outside the dialog. Attaching a port saves its handlers
 * and installs the form's own, so results come back as port events that refresh the controls and
 * move the running job on. FRunningList tells which command list is under way and FOutOp which
 * outside request; letting the port go clears both. Messages and closing that port events ask for
 * wait for the event loop. Closing detaches the port after keeping what the caller still reads.
 */
#include "app/TQM719AdditionalModemSettingsForm.h"

#include "app/BTModulSetPINCodeForm.h"
#include "app/ModemButtonRowView.h"
#include "app/TQM719ModuleTextChecks.h"
#include "app/TQM719SelectedBTPortForm.h"
#include "comm/CommPortListHolder.h"
#include "core/MessageService.h"
#include "core/TextFormat.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindowStateChangeEvent>

#include <utility>

namespace {

const QString kReadFailedText = QStringLiteral("The modem settings read failed!\r\nPlease check the modem and try again!");
const QString kWriteFailedText = QStringLiteral("The modem settings write failed!\r\nPlease check the modem and try again!");
const QString kSilentBTPortText = QStringLiteral(
    "The Bluetooth port %1 did not answer after the switch: it is not the Bluetooth port of this modem.\r\n"
    "The modem was switched back to USB serial mode.");
// PortListEnd takes this text when the port is not back in USB mode after a silent switch; %1 is
// the Bluetooth port that was tried.
const QString kSwitchBackFailedText = QStringLiteral(
    "The Bluetooth port %1 did not answer after the switch, and the modem did not confirm the switch back to USB serial "
    "mode.\r\nSwitch the modem off and on before using it on its USB port.");

// The value is stored as the entry's user data, so the form finds and reads entries by value and
// does not depend on their order in the box.
void AddEntry(QComboBox* box, const QString& caption, int value)
{
    box->addItem(caption, value);
}

// Shows the entry with that value; the modem's "resistor off" counts as all off.
void SelectValue(QComboBox* box, int value)
{
    // findData() gives -1 for a value without an entry, which leaves the box with no choice;
    // ComboChanged and Apply test for that index.
    box->setCurrentIndex(box->findData(value));
}

// The box has no entry of its own for tqmLPRSMode_RSOnlyOff; without this mapping SelectValue
// would find nothing and empty the box.
int LPRSComboValue(TTQM719LPRSMode mode)
{
    return mode == tqmLPRSMode_RSOnlyOff ? tqmLPRSMode_LoopPowerOffRSOff : mode;
}

// Loop power on includes the resistor: LoopPowerOnRSOn gives true and true, RSOnlyOn gives false
// and true, and the remaining modes give false for both.
void FlagsOf(TTQM719LPRSMode mode, bool& lp, bool& rs)
{
    lp = mode == tqmLPRSMode_LoopPowerOnRSOn;
    rs = lp || mode == tqmLPRSMode_RSOnlyOn;
}

QPushButton* Button(const QString& caption, const QString& hint, QWidget* parent)
{
    auto* b = new QPushButton(caption, parent);
    b->setToolTip(hint);
    // Push buttons in a QDialog are auto-default unless told otherwise, and Enter in an edit could
    // then press one of them.
    b->setAutoDefault(false);
    return b;
}

} // namespace

// ---------------------------------------------------------------- construction

TTQM719AdditionalModemSettingsForm::TTQM719AdditionalModemSettingsForm(QWidget* parent)
    : QDialog(parent)
    , FOrigAdditionalConfigSettings(std::make_unique<TTQM719CmdEConfigSettings>())
{
    setWindowTitle(QStringLiteral("Modem additional settings..."));
    BuildControls();
    // Connected only after the boxes are filled, because adding the first entry already changes a
    // box's current index.
    ConnectControls();

    FWaitConnectDHF = new QDialog(this);
    FWaitConnectDHF->setModal(false);
    FWaitLabel = new QLabel(FWaitConnectDHF);
    (new QVBoxLayout(FWaitConnectDHF))->addWidget(FWaitLabel);
    RefreshDisplays();
}

TTQM719AdditionalModemSettingsForm::~TTQM719AdditionalModemSettingsForm()
{
    // With the callback gone, the FinishOut that DetachPort calls for a pending request ends it
    // without queueing a report.
    FOutDone = nullptr;
    DetachPort();
}

// Only creates and arranges the controls. Their signals are joined in ConnectControls, and
// RefreshDisplays sets the texts, the enabled states and which tabs show.
void TTQM719AdditionalModemSettingsForm::BuildControls()
{
    OkGomb = Button(QStringLiteral("Ok"), {}, this);
    CancelGomb = Button(QStringLiteral("Cancel"), {}, this);
    ApplyGomb = Button(QStringLiteral("Apply"), {}, this);

    InfoGroupBox = new QGroupBox(QStringLiteral("Info"), this);
    FWVersionCaptionLabel = new QLabel(QStringLiteral("Version:"), InfoGroupBox);
    FWVersionValueLabel = new QLabel(QStringLiteral("-"), InfoGroupBox);
    SerialCommModeCaptionLabel = new QLabel(QStringLiteral("Serial communication mode:"), InfoGroupBox);
    SerialCommModeValueLabel = new QLabel(QStringLiteral("-"), InfoGroupBox);
    BTModulePStateValueLabel = new QLabel(QStringLiteral("-"), InfoGroupBox);
    BTModulePStateValueLabel->setToolTip(QStringLiteral("Bluetooth modul state"));
    auto* info = new QFormLayout(InfoGroupBox);
    info->addRow(FWVersionCaptionLabel, FWVersionValueLabel);
    info->addRow(SerialCommModeCaptionLabel, SerialCommModeValueLabel);
    info->addRow(BTModulePStateValueLabel);

    ModemSettingsPageControll = new QTabWidget(this);
    ModemSettingsTabSheet = new QWidget;
    LPRSSettingsCaptionLabel = new QLabel(QStringLiteral("Loop power & RS settings:"), ModemSettingsTabSheet);
    LPRSSettingsCBox = new QComboBox(ModemSettingsTabSheet);
    AddEntry(LPRSSettingsCBox, QStringLiteral("Loop Power & RS Off"), tqmLPRSMode_LoopPowerOffRSOff);
    AddEntry(LPRSSettingsCBox, QStringLiteral("Loop Power & RS On"), tqmLPRSMode_LoopPowerOnRSOn);
    AddEntry(LPRSSettingsCBox, QStringLiteral("Only RS On"), tqmLPRSMode_RSOnlyOn);
    SendReadVersionAndStatusGomb
        = Button(QStringLiteral("Refresh"), QStringLiteral("Read Modem version, status and settings info"), ModemSettingsTabSheet);
    SendResetCmdGomb = Button(QStringLiteral("Reset settings"),
                              QStringLiteral("Reset modem settings to default (Send reset command)"), ModemSettingsTabSheet);
    auto* page1 = new QFormLayout(ModemSettingsTabSheet);
    page1->addRow(LPRSSettingsCaptionLabel, LPRSSettingsCBox);
    page1->addRow(SendReadVersionAndStatusGomb);
    page1->addRow(SendResetCmdGomb);
    ModemSettingsPageControll->addTab(ModemSettingsTabSheet, QStringLiteral("Modem settings"));

    ModemBTModulSettingsTabSheet = new QWidget;
    BluetoothModulOnOffStateCaptionLabel = new QLabel(QStringLiteral("Bluetooth module state:"), ModemBTModulSettingsTabSheet);
    BluetoothModulOnOffStateCBox = new QComboBox(ModemBTModulSettingsTabSheet);
    AddEntry(BluetoothModulOnOffStateCBox, QStringLiteral("BT Module Off"), tqmBTMode_Off);
    AddEntry(BluetoothModulOnOffStateCBox, QStringLiteral("BT Module On"), tqmBTMode_On);
    BluetoothModulANameCaptionLabel = new QLabel(QStringLiteral("Bluetooth additional name:"), ModemBTModulSettingsTabSheet);
    BluetoothModulANameValueEdit = new QLineEdit(ModemBTModulSettingsTabSheet);
    SetBluetoothModulANameGomb = Button(QStringLiteral("Set Name"), {}, ModemBTModulSettingsTabSheet);
    SetBluetoothModulPINCodeCaptionLabel = new QLabel(QStringLiteral("Bluetooth pairing PIN code:"), ModemBTModulSettingsTabSheet);
    SetBluetoothModulPINCodeGomb
        // The module's default PIN is a setting and is never shown.
        = Button(QStringLiteral("Change PIN code"), QStringLiteral("Change the Bluetooth pairing PIN code"),
                 ModemBTModulSettingsTabSheet);
    auto* nameRow = new QHBoxLayout;
    nameRow->addWidget(BluetoothModulANameValueEdit, 1);
    nameRow->addWidget(SetBluetoothModulANameGomb);
    auto* page2 = new QFormLayout(ModemBTModulSettingsTabSheet);
    page2->addRow(BluetoothModulOnOffStateCaptionLabel, BluetoothModulOnOffStateCBox);
    page2->addRow(BluetoothModulANameCaptionLabel, nameRow);
    page2->addRow(SetBluetoothModulPINCodeCaptionLabel, SetBluetoothModulPINCodeGomb);
    ModemSettingsPageControll->addTab(ModemBTModulSettingsTabSheet, QStringLiteral("Bluetooth module settings"));

    ModemSpecialCommandsTabSheet = new QWidget;
    SwitchBTSerialModeGomb = Button(QStringLiteral("Switch to BT-serial mode"), QStringLiteral("Switch to Bluetooth-serial mode"),
                                    ModemSpecialCommandsTabSheet);
    SwitchUSBSerialModeGomb = Button(QStringLiteral("Switch to USB-serial mode"), QStringLiteral("Switch to USB-serial mode"),
                                     ModemSpecialCommandsTabSheet);
    SendSwitchModemToSleepModeGomb = Button(QStringLiteral("Switch to sleep mode"),
                                            QStringLiteral("Switch the modem in standby mode"), ModemSpecialCommandsTabSheet);
    auto* page3 = new QVBoxLayout(ModemSpecialCommandsTabSheet);
    page3->addWidget(SwitchBTSerialModeGomb);
    page3->addWidget(SwitchUSBSerialModeGomb);
    page3->addWidget(SendSwitchModemToSleepModeGomb);
    page3->addStretch();
    ModemSettingsPageControll->addTab(ModemSpecialCommandsTabSheet, QStringLiteral("Special commands"));
    // Every tab whole in the bar: the dialog is as wide as its three tabs, no scroll arrows.
    ModemSettingsPageControll->setUsesScrollButtons(false);
    ModemSettingsPageControll->setElideMode(Qt::ElideNone);

    AutoSendCmdImmediatelyCheckBox = new QCheckBox(QStringLiteral("Send settings immediately"), this);
    AutoSendCmdImmediatelyCheckBox->setToolTip(QStringLiteral("If the settings are changed automatically sends them..."));
    SaveOrigSettingsEnabledCheckBox = new QCheckBox(QStringLiteral("Revert to original settings"), this);
    SaveOrigSettingsEnabledCheckBox->setToolTip(
        QStringLiteral("If you click the \"Cancel\" button (or ESC), the settings will revert to the original settings"));

    ModemStatusBar = new QStatusBar(this);
    ModemStatusBar->setSizeGripEnabled(false);
    // Panel 0 takes the engine state, 1 the status number, 2 the error number and 3 the text of
    // the last command error.
    for (QLabel*& panel : ModemStatusPanels) {
        panel = new QLabel(ModemStatusBar);
        ModemStatusBar->addWidget(panel, 1);
    }

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(InfoGroupBox);
    layout->addWidget(ModemSettingsPageControll);
    layout->addWidget(AutoSendCmdImmediatelyCheckBox);
    layout->addWidget(SaveOrigSettingsEnabledCheckBox);
    layout->addLayout(ModemButtonRow({ OkGomb, CancelGomb, ApplyGomb }));
    layout->addWidget(ModemStatusBar);
}

void TTQM719AdditionalModemSettingsForm::ConnectControls()
{
    // The function passed along only stores one value in a configuration; ComboChanged decides
    // whether anything is sent at once. The same holds for the Bluetooth box below.
    connect(LPRSSettingsCBox, &QComboBox::currentIndexChanged, this, [this] {
        ComboChanged(LPRSSettingsCBox, [](TTQM719CmdEConfigSettings* c, int v) { c->SetLPRSSettings(static_cast<TTQM719LPRSMode>(v)); });
    });
    connect(BluetoothModulOnOffStateCBox, &QComboBox::currentIndexChanged, this, [this] {
        ComboChanged(BluetoothModulOnOffStateCBox, [](TTQM719CmdEConfigSettings* c, int v) {
            c->SetBluetoothModuleMode(static_cast<TTQM719BluetoothModulMode>(v));
        });
    });
    // textEdited is raised by typing and not by setText(), so RefreshNameFromModem does not mark
    // the name as changed by the user.
    connect(BluetoothModulANameValueEdit, &QLineEdit::textEdited, this, [this] { FAnySettingsChanged = true; });
    // click() does nothing on a disabled button, so Enter in the edit obeys the same conditions as
    // the mouse.
    connect(BluetoothModulANameValueEdit, &QLineEdit::returnPressed, this, [this] { SetBluetoothModulANameGomb->click(); });
    connect(SetBluetoothModulANameGomb, &QPushButton::clicked, this, [this] { SetNameClick(); });
    connect(SetBluetoothModulPINCodeGomb, &QPushButton::clicked, this, [this] { ChangePINClick(); });
    connect(SendReadVersionAndStatusGomb, &QPushButton::clicked, this, [this] {
        if (FTQM719ComPort)
            StartRefresh();
    });
    connect(SendResetCmdGomb, &QPushButton::clicked, this, [this] {
        if (FTQM719ComPort)
            FTQM719ComPort->SendResetCmdToModem();
    });
    connect(SwitchUSBSerialModeGomb, &QPushButton::clicked, this, [this] {
        if (FTQM719ComPort)
            FTQM719ComPort->SendSwitchToUsbSerialCommMode();
    });
    connect(SwitchBTSerialModeGomb, &QPushButton::clicked, this, [this] { SwitchToBTSerialMode(); });
    connect(SendSwitchModemToSleepModeGomb, &QPushButton::clicked, this, [this] { SleepClick(); });
    connect(AutoSendCmdImmediatelyCheckBox, &QCheckBox::toggled, this, [this](bool on) { SendImmediatelyToggled(on); });
    // The flag is read when the first read ends, to decide whether a copy of the settings is kept,
    // and again on cancelling. Ticking the box after that first read makes no copy.
    connect(SaveOrigSettingsEnabledCheckBox, &QCheckBox::toggled, this, [this](bool on) { FSaveOrigEnabled = on; });
    connect(ApplyGomb, &QPushButton::clicked, this, [this] { Apply(); });
    connect(OkGomb, &QPushButton::clicked, this, [this] { OkClick(); });
    connect(CancelGomb, &QPushButton::clicked, this, [this] { CancelAction(true); });
}

// ---------------------------------------------------------------- port

void TTQM719AdditionalModemSettingsForm::SetComPortTQM719(TTQM719ComPort* port)
{
    // Attaching the same port a second time would save the form's own handlers as if they were the
    // owner's.
    if (port == FTQM719ComPort)
        return;
    // FSaved has room for the handlers of one port, so the old port must get its own back before
    // the new one is attached.
    DetachPort();
    if (port)
        AttachPort(port);
    RefreshDisplays();
}

// Remembers the port's handlers and send settings and then puts the form's in their place;
// DetachPort reverses this. The port must not be null, and an earlier port must have been
// detached.
void TTQM719AdditionalModemSettingsForm::AttachPort(TTQM719ComPort* port)
{
    FTQM719ComPort = port;
    FSaved = { port->OnBeforeOpen, port->OnCommandEngineError, port->OnCommandEngineStateChanged,
               port->OnCommandSuccessfull, port->OnLogMsg, port->OnOpenedSuccesfull,
               port->OnCommandListStartProcess, port->OnCommandListProcessing, port->OnCommandListProcessEnd,
               port->CommandSendSettings() };
    port->OnBeforeOpen = [this](TObject*) { PortBeforeOpen(); };
    port->OnCommandEngineError = [this](TObject*, TCommandSendError e) { PortCommandError(e); };
    port->OnCommandEngineStateChanged = [this](TObject*, TCommandEngineState s) { PortStateChanged(s); };
    port->OnCommandSuccessfull = [this](TObject*, uint16_t cmd) { PortCommandSuccess(cmd); };
    port->OnOpenedSuccesfull = [this](TObject*, bool) { PortOpened(); };
    // Start and progress of a command list are of no use to the form, so they are silenced and
    // only the end is followed.
    port->OnCommandListStartProcess = nullptr;
    port->OnCommandListProcessing = nullptr;
    port->OnCommandListProcessEnd = [this](TObject*, bool ok) { PortListEnd(ok); };
    FCommPortConnected = true;
    // Runs after FSaved is filled, because the TLogMsg_OnOriginal routing takes the log handler
    // from there.
    ApplyLogRouting();
    TCommandSendSettings settings = port->CommandSendSettings();
    // One flag is added to the set the port came with. The untouched set lies in FSaved and goes
    // back to a port that is not ours in DetachPort.
    settings.insert(CmdSendSet_OpenPortAutoIfNotOpen);
    port->SetCommandSendSettings(settings);
    // Remembered so that DetachPort closes the port only if it was not connected on arrival.
    FTQM719ComPortIsConnectedWhenIConnect = port->Connected();
    if (FSelectedCommMode == 1)
        port->SetForcedBLEMode(true);
    else
        SubTypeLookUp(QString());
    // A port already in Bluetooth-serial mode is itself the Bluetooth port, so its name is noted
    // as such. SwitchToBTSerialMode later preselects that name, and command 8 looks up the list
    // entry by it.
    if (port->CommunicationMode() == tqmCommMode_BTSerialPort && !port->IsBLEModulType())
        port->CommandEngineBTComPortSettings().Port = port->Port();
}

// Ends what is still running, gives the port back its handlers and settings, and frees it if the
// form made it. It may be called with no port attached.
void TTQM719AdditionalModemSettingsForm::DetachPort()
{
    TTQM719ComPort* port = FTQM719ComPort;
    // Has to come while FTQM719ComPort is still set, because FinishOut reads the loop power and
    // resistor state from the port for its result.
    if (FOutOp != TOutOp::None)
        FinishOut(false, csErr_UnknownError);
    FRunningList = TListKind::None;
    FTQM719ComPort = nullptr;
    FCommPortConnected = false;
    // done() fills this name and FLastLPRS again after the call, so both can still be asked for
    // once the dialog has closed.
    FLastPortName.clear();
    FLastLPRS.reset();
    if (!port) {
        FOwnPort.reset();
        return;
    }
    // Decided now, because FOwnPort gives up its pointer further down and could not be compared
    // any more.
    const bool owned = port == FOwnPort.get();
    // The network's port goes back to its owner as it was found; our own port
    // keeps no handler that could reach the dialog.
    const TSavedPortHandlers& h = owned ? TSavedPortHandlers {} : FSaved;
    port->OnBeforeOpen = h.OnBeforeOpen;
    port->OnCommandEngineError = h.OnCommandEngineError;
    port->OnCommandEngineStateChanged = h.OnCommandEngineStateChanged;
    port->OnCommandSuccessfull = h.OnCommandSuccessfull;
    port->OnLogMsg = h.OnLogMsg;
    port->OnOpenedSuccesfull = h.OnOpenedSuccesfull;
    port->OnCommandListStartProcess = h.OnCommandListStartProcess;
    port->OnCommandListProcessing = h.OnCommandListProcessing;
    port->OnCommandListProcessEnd = h.OnCommandListProcessEnd;
    if (!owned)
        port->SetCommandSendSettings(FSaved.SendSettings);
    // The handlers have been put back by now, so whatever the port reports while closing goes to
    // its owner and not to the form. A port that was connected on arrival stays open.
    if (!FTQM719ComPortIsConnectedWhenIConnect && port->Connected())
        port->Close();
    FSaved = {};
    if (owned) {
        if (port->IsBLEPath())
            port->CloseForcedBLEConnection(false);
        // A port's events may still be on the stack: free it from the event loop.
        FOwnPort.release()->deleteLater();
    }
}

// Builds a port for a caller that gives only a name. The port belongs to the form, and DetachPort
// frees it.
void TTQM719AdditionalModemSettingsForm::MakeOwnPort()
{
    auto port = std::make_unique<TTQM719ComPort>();
    port->SetCommandSendSettings({ CmdSendSet_SendImmediately });
    port->SetForcedBLEMode(FSelectedCommMode == 1);
    // The hook runs before AttachPort, so a log handler it sets is saved there and used while the
    // log mode is TLogMsg_OnOriginal.
    if (OnOwnPortCreated)
        OnOwnPortCreated(port.get());
    TTQM719ComPort* p = port.get();
    // Has to come before FOwnPort takes the new port: the detach releases whatever FOwnPort holds.
    DetachPort();
    FOwnPort = std::move(port);
    AttachPort(p);
}

// After closing there is no port, and the name that done() kept is returned instead.
QString TTQM719AdditionalModemSettingsForm::ComPortName() const
{
    return FTQM719ComPort ? FTQM719ComPort->Port() : FLastPortName;
}

// An empty name and the name already in use change nothing. With no port attached, one is made
// first, so a name alone is enough to use the form.
void TTQM719AdditionalModemSettingsForm::SetComPortName(const QString& name)
{
    if (name.isEmpty() || (FTQM719ComPort && name == FTQM719ComPort->Port()))
        return;
    if (!FTQM719ComPort)
        MakeOwnPort();
    // The new name is passed along because the port still has the old one until SetPort() below.
    if (FSelectedCommMode != 1)
        SubTypeLookUp(name);
    FTQM719ComPort->SetPort(name);
    RefreshDisplays();
}

// A port in Bluetooth-serial mode with subtype 2001 counts as mode 1 whatever was selected;
// otherwise the selected value is returned, also when no port is attached.
int TTQM719AdditionalModemSettingsForm::CommunicationMode() const
{
    if (FTQM719ComPort && FTQM719ComPort->CommunicationMode() == tqmCommMode_BTSerialPort
        && FTQM719ComPort->DevSubTypeID() == 2001)
        return 1;
    return FSelectedCommMode;
}

// Only mode 1 reaches the port at once. Leaving it is the task of ApplySelectedCommMode, which
// StartOut calls before an outside request.
void TTQM719AdditionalModemSettingsForm::SetCommunicationMode(int mode)
{
    FSelectedCommMode = mode;
    if (FTQM719ComPort && mode == 1)
        FTQM719ComPort->SetForcedBLEMode(true);
}

// Forcing the Bluetooth LE path off switches the port to USB mode: only a
// path that was forced is undone, so a classic Bluetooth-serial modem keeps
// its mode.
void TTQM719AdditionalModemSettingsForm::ApplySelectedCommMode()
{
    TTQM719ComPort* port = FTQM719ComPort;
    if (!port)
        return;
    if (FSelectedCommMode == 1)
        port->SetForcedBLEMode(true);
    else if (port->DevSubTypeID() == 2001 && port->CommandEngine()->SendCommandThroughBluetooth())
        port->SetForcedBLEMode(false);
}

void TTQM719AdditionalModemSettingsForm::SetCommunicationPortList(TCommunicationPortList* list)
{
    FCommunicationPortList = list;
    SubTypeLookUp(QString());
}

void TTQM719AdditionalModemSettingsForm::SetEnabledAutoCheckAndSetDevSubTypeID(bool on)
{
    FEnabledAutoCheckAndSetDevSubTypeID = on;
    SubTypeLookUp(QString());
}

// An empty name stands for the attached port's own. Nothing happens until the option is on and
// both port and list are set; since the setters call this again, they can come in any order.
void TTQM719AdditionalModemSettingsForm::SubTypeLookUp(const QString& name)
{
    if (!FEnabledAutoCheckAndSetDevSubTypeID || !FTQM719ComPort || !FCommunicationPortList)
        return;
    const int32_t id = FCommunicationPortList->GetSubTypeIDByComportName(name.isEmpty() ? FTQM719ComPort->Port() : name);
    // A port that is not in the list keeps the subtype it has.
    if (id != TCommunicationPortList::kPortNotListed)
        FTQM719ComPort->SetDevSubTypeID(id);
}

void TTQM719AdditionalModemSettingsForm::SetLogMsgOnMode(TLogMsgOnType mode)
{
    FLogMsgOn = mode;
    ApplyLogRouting();
}

void TTQM719AdditionalModemSettingsForm::ApplyLogRouting()
{
    if (!FTQM719ComPort)
        return;
    switch (FLogMsgOn) {
    case TLogMsg_Off: FTQM719ComPort->OnLogMsg = nullptr; break;
    case TLogMsg_OnOriginal: FTQM719ComPort->OnLogMsg = FSaved.OnLogMsg; break;
    case TLogMsg_OnInnerLog:
        // OnLogMsgEvent is tested for each message, so it can be set or cleared after the routing
        // was chosen.
        FTQM719ComPort->OnLogMsg = [this](TObject* sender, const QString& tag, const QString& text, int32_t cls) {
            if (OnLogMsgEvent)
                OnLogMsgEvent(sender, tag, text, cls);
        };
        break;
    }
}

// Gives null without a list or a name, so callers have to test the result before using it.
TCommunicationPortListItem* TTQM719AdditionalModemSettingsForm::ListItem(const QString& portName) const
{
    if (!FCommunicationPortList || portName.isEmpty())
        return nullptr;
    return FCommunicationPortList->ComportListItems()->FoundItemByComportNev(portName);
}

// Takes the state from the attached port's configuration or, after closing, from the copy done()
// kept. With neither, both flags are false and so is the result, which tells "unknown" apart from
// "both off".
bool TTQM719AdditionalModemSettingsForm::CurrentLPRSState(bool& loopPowerOn, bool& resistorOn) const
{
    loopPowerOn = resistorOn = false;
    if (!FTQM719ComPort && !FLastLPRS)
        return false;
    FlagsOf(FTQM719ComPort ? FTQM719ComPort->CommandEngine()->ConfigSettings()->LPRSSettings() : *FLastLPRS, loopPowerOn,
            resistorOn);
    return true;
}

// ---------------------------------------------------------------- displays

void TTQM719AdditionalModemSettingsForm::RefreshDisplays()
{
    TTQM719ComPort* port = FTQM719ComPort;
    const bool immediate = port && port->CommandSendSettings().count(CmdSendSet_SendImmediately);
    {
        // Unblocked, setChecked() would raise toggled, and SendImmediatelyToggled would write the
        // send settings back to the port during a mere refresh.
        const QSignalBlocker block(AutoSendCmdImmediatelyCheckBox);
        AutoSendCmdImmediatelyCheckBox->setChecked(immediate);
    }
    ApplyGomb->setEnabled(!immediate);
    if (!port) {
        FWVersionValueLabel->setText(QStringLiteral("-"));
        SerialCommModeValueLabel->setText(QStringLiteral("-"));
        BTModulePStateValueLabel->setText(QStringLiteral("-"));
        for (QLabel* panel : ModemStatusPanels)
            panel->clear();
        return;
    }
    // The upper 16 bits are the status and the lower 16 the error: 0x00020005 shows as "Status: 2"
    // and "Error: 5".
    const uint32_t word = port->ErrorAndStatus();
    FWVersionValueLabel->setText(port->FWVersionInStr());
    ModemStatusPanels[1]->setText(Format(QStringLiteral("Status: %d"), { static_cast<int>(word >> 16) }));
    ModemStatusPanels[2]->setText(Format(QStringLiteral("Error: %d"), { static_cast<int>(word & 0xFFFF) }));

    // While this is set, ComboChanged ignores the boxes. Otherwise filling them from the modem
    // would count as a choice of the user and could be sent back.
    FDisableEvent = true;
    const bool usb = port->CommunicationMode() == tqmCommMode_USBSerialPort;
    const bool present = port->IsBluetoothModulPresent();
    const TTQM719CmdEConfigSettings* config = port->CommandEngine()->ConfigSettings();
    SerialCommModeValueLabel->setText(usb ? QStringLiteral("USB-serial") : QStringLiteral("BT-serial"));
    // An unsent choice of the user stays until it is sent or given up.
    if (!FAnySettingsChanged) {
        SelectValue(LPRSSettingsCBox, LPRSComboValue(config->LPRSSettings()));
        SelectValue(BluetoothModulOnOffStateCBox, config->BluetoothModuleMode());
    }
    BTModulePStateValueLabel->setText(present ? QStringLiteral("BT module Ok, present.")
                                              : QStringLiteral("BT module not present."));
    const bool shouldHaveModule = port->IsShouldBeBluetoothModule();
    ModemSettingsPageControll->setTabVisible(ModemSettingsPageControll->indexOf(ModemBTModulSettingsTabSheet), shouldHaveModule);
    ModemSettingsPageControll->setTabVisible(ModemSettingsPageControll->indexOf(ModemSpecialCommandsTabSheet), shouldHaveModule);
    BTModulePStateValueLabel->setVisible(shouldHaveModule);
    BluetoothModulOnOffStateCBox->setEnabled(present);
    // Not isEnabled(): that also reads the dialog's own state while a command runs.
    const bool nameEditable = present && usb;
    BluetoothModulANameValueEdit->setEnabled(nameEditable);
    // A switch button is enabled only while the port is in another mode than the one the button
    // leads to.
    SwitchBTSerialModeGomb->setEnabled(port->CommunicationMode() != tqmCommMode_BTSerialPort);
    SwitchUSBSerialModeGomb->setEnabled(!usb);
    SendResetCmdGomb->setEnabled(usb);
    SetBluetoothModulANameGomb->setEnabled(nameEditable);
    SetBluetoothModulPINCodeGomb->setEnabled(nameEditable);
    FDisableEvent = false;
}

// The edit holds what the user typed; only a refresh the user asked for (or
// the first read) puts the module's name back into it.
void TTQM719AdditionalModemSettingsForm::RefreshNameFromModem()
{
    if (!FTQM719ComPort)
        return;
    BluetoothModulANameValueEdit->setText(FTQM719ComPort->BTModulAdditionalConfigSettings()->BluetoothModulAdditionalName());
}

// The longer limit needs both a firmware number above 70 and the new command type. Number 70
// exactly, or no port at all, gives the old limit.
int TTQM719AdditionalModemSettingsForm::ModuleNameMaxLength() const
{
    const TTQM719ComPort* port = FTQM719ComPort;
    const bool longNames = port && port->CommandEngine()->FWVersionInDec() > 70 && port->IsBLEModulNewCmdType();
    return longNames ? TTQM719CommandEngine::kNameLenNew : TTQM719CommandEngine::kNameLenOld;
}

// On a bad name this shows the reason and puts the focus back in the edit, so a caller only has to
// stop when it gets false.
bool TTQM719AdditionalModemSettingsForm::CheckName(const QString& name)
{
    const int maxLength = ModuleNameMaxLength();
    const TTQM719NameSyntaxErr err = CheckTQM719ModuleName(name, maxLength);
    if (err == nameErr_None)
        return true;
    ShowMessage(this, mk_Warning, TQM719NameErrorText(err, maxLength));
    BluetoothModulANameValueEdit->setFocus();
    return false;
}

void TTQM719AdditionalModemSettingsForm::ShowWait(const QString& message)
{
    FWaitLabel->setText(message);
    FWaitConnectDHF->show();
    // An outside request can run while the form is hidden; there is then no place to centre on,
    // and the window system picks one.
    if (isVisible())
        FWaitConnectDHF->move(geometry().center() - FWaitConnectDHF->rect().center());
}

void TTQM719AdditionalModemSettingsForm::CloseWait()
{
    FWaitConnectDHF->hide();
}

// Port events tell the user from the event loop: a message box's own loop must
// not run while the port is inside its handler.
void TTQM719AdditionalModemSettingsForm::ShowError(const QString& text, int closeResult)
{
    QTimer::singleShot(0, this, [this, text, closeResult] {
        // A hidden form would be a poor owner for the message box, so its parent is used.
        ShowMessage(isVisible() ? this : parentWidget(), mk_Error, text);
        // The test has to include 0, because QDialog::Rejected is 0. A negative value means that
        // the message is shown and the form stays open.
        if (closeResult >= 0) {
            FAnySettingsChanged = false;
            // The user has just been told, so done() must not ask about a busy port or unsaved
            // changes.
            FCloseAsked = true;
            done(closeResult);
        }
    });
}

// Closing waits for the event loop because done() detaches the port, while the callers of this
// method still run inside one of its events. FCloseAsked makes done() skip its questions.
void TTQM719AdditionalModemSettingsForm::CloseLater(int result)
{
    QTimer::singleShot(0, this, [this, result] {
        FCloseAsked = true;
        done(result);
    });
}

// ---------------------------------------------------------------- port events

void TTQM719AdditionalModemSettingsForm::PortBeforeOpen()
{
    if (!WaitAllowed())
        return;
    FWaitConnectDHF->setWindowTitle(QStringLiteral(" "));
    ShowWait(QStringLiteral("Open the communication port is in progress..."));
    // The form stays disabled until PortOpened or the idle state enables it again.
    setEnabled(false);
}

void TTQM719AdditionalModemSettingsForm::PortOpened()
{
    setEnabled(true);
    CloseWait();
}

// Shows the wait window while the engine works and takes it away on idle. Idle is also where the
// form is enabled again after a command that failed, since PortCommandError does not do it.
void TTQM719AdditionalModemSettingsForm::PortStateChanged(TCommandEngineState s)
{
    ModemStatusPanels[0]->setText(CommandEngineStateText(s));
    RefreshDisplays();
    if (s == cmest_Idle) {
        // An outside request is made of several commands with idle moments between them, so its
        // progress flag stays set until FinishOut.
        if (FOutOp == TOutOp::None)
            FRefreshingProgress = false;
        setEnabled(true);
        CloseWait();
    } else if (WaitAllowed()) {
        FWaitConnectDHF->setWindowTitle(windowTitle());
        ShowWait(QStringLiteral("Settings read / write..."));
        setEnabled(false);
    }
}

void TTQM719AdditionalModemSettingsForm::PortCommandError(TCommandSendError e)
{
    if (FOutOp == TOutOp::None)
        FRefreshingProgress = false;
    ModemStatusPanels[3]->setText(CommandSendErrorText(e));
    if (e == csErr_DevAnsweredErrorSeeErrorCode) {
        // The modem kept its own setting: show that, not the refused choice.
        FAnySettingsChanged = false;
    }
    RefreshDisplays();
    if (e != csErr_NoErrorCmdSuccessfull) {
        ShowError(QStringLiteral("Error: ") + CommandSendErrorText(e));
        // Read by PortListEnd, so that one failure does not bring a second, general message.
        if (FRunningList != TListKind::None)
            FErrorShownInList = true;
    }
    // The reads of an outside request are single commands, so an error ends the request here. A
    // send runs as a list: its error is only noted, and PortListEnd judges the list as a whole.
    switch (FOutOp) {
    case TOutOp::Read:
    case TOutOp::SetRead:
    case TOutOp::SetVerify: FinishOut(false, e); break;
    case TOutOp::SetSend:
        FOutError = e;
        // Once a command of the list was refused this stays true, whatever error comes after it.
        FOutRefused = FOutRefused || e == csErr_DevAnsweredErrorSeeErrorCode;
        break;
    case TOutOp::None: break;
    }
}

void TTQM719AdditionalModemSettingsForm::PortCommandSuccess(uint16_t cmd)
{
    TTQM719ComPort* port = FTQM719ComPort;
    if (!port)
        return;
    // In cmest_IdleNextCmd the mark stays set, so that the RefreshDisplays() below does not
    // overwrite a choice still shown in the boxes.
    if (port->CommandEngineState() != cmest_IdleNextCmd)
        FAnySettingsChanged = false;
    ModemStatusPanels[3]->clear();
    RefreshDisplays();
    // Only an answer outside a command list may move an outside request on; the same command
    // inside a list belongs to that list.
    const bool single = !port->SimpleCmdListProcessing();
    switch (cmd) {
    case 1:
    case 101:
        if (isVisible())
            RefreshDisplays();
        CallNotify(OnSettingsStatusChangedEvent, this);
        // This answers the status read sent by StartOut or PortListEnd. A Read succeeds with it. A
        // SetVerify still fails with the refusal's error, but FinishOut reports the state just
        // read. A SetRead goes on to the send, from the event loop because the port is still
        // inside this handler.
        if (single && FOutOp == TOutOp::Read)
            FinishOut(true, csErr_NoErrorCmdSuccessfull);
        else if (single && FOutOp == TOutOp::SetVerify)
            FinishOut(false, FOutError);
        else if (single && FOutOp == TOutOp::SetRead)
            QTimer::singleShot(0, this, [this] { SendOutLPRS(); });
        break;
    // The form closes as accepted, so the copy for restoring is given up. The entry is looked up
    // by the remembered Bluetooth port and not by the port's present name.
    case 8:
        FOrigACSActive = false;
        if (TCommunicationPortListItem* bt = ListItem(port->CommandEngineBTComPortSettings().Port); bt && bt->ZorBTModem())
            bt->SetEnabledMoreModemSettings(true);
        CloseLater(QDialog::Accepted);
        break;
    // The change mark is cleared because the form closes as rejected and there is nothing left to
    // save.
    case 12:
        FAnySettingsChanged = false;
        CloseLater(QDialog::Rejected);
        break;
    case 108:
        FOrigACSActive = false;
        if (TCommunicationPortListItem* bt = ListItem(port->Port()); bt && bt->ZorBTModem())
            bt->SetEnabledMoreModemSettings(false);
        // Looked up now, because done() detaches the port and drops the port list before the
        // caller can ask.
        if (port->CommunicationMode() == tqmCommMode_USBSerialPort)
            FSwitchToUsbSerialPortName = FindUsbPortAfterSwitch();
        CloseLater(QDialog::Accepted);
        break;
    default: break;
    }
}

// Ends a command list: it chooses the message, closes the form if Ok or Cancel waits for that, and
// gives an outside send its outcome. A kind of None means that the form did not start the list,
// and its failure then brings no general message.
void TTQM719AdditionalModemSettingsForm::PortListEnd(bool ok)
{
    const TListKind kind = FRunningList;
    const bool errorShown = FErrorShownInList;
    const bool firstRead = FFirstReadSettings;
    FRunningList = TListKind::None;
    FErrorShownInList = false;
    // Taken and cleared in one step, so the test for a silent port belongs to this list and not to
    // a later one.
    const QString switchedTo = std::exchange(FSwitchingToBTPortName, QString());
    if (!switchedTo.isEmpty() && FTQM719ComPort && FTQM719ComPort->SwitchBTPortWasSilent()) {
        // Nothing may offer further settings of a modem through a port that stayed silent.
        if (TCommunicationPortListItem* bt = ListItem(switchedTo); bt && bt->ZorBTModem())
            bt->SetEnabledMoreModemSettings(false);
        const bool backOnUsb = FTQM719ComPort->CommunicationMode() == tqmCommMode_USBSerialPort;
        ShowError((backOnUsb ? kSilentBTPortText : kSwitchBackFailedText).arg(switchedTo));
    }
    if (ok) {
        FAnySettingsChanged = false;
        // A write list leaves the name edit alone; only a read started by StartRefresh puts the
        // modem's name into it.
        if (kind == TListKind::Read && FNameRefreshDue)
            RefreshNameFromModem();
        if (FApplySettingsAndExit)
            CloseLater(QDialog::Accepted);
        else if (FCancelSettingsAndExit)
            CloseLater(QDialog::Rejected);
        else if (firstRead && FSaveOrigEnabled && FTQM719ComPort) {
            // Taken from the first read, so it holds what the modem had before this form changed
            // anything. CancelAction compares with it and can send it back.
            FOrigAdditionalConfigSettings->Assign(FTQM719ComPort->CommandEngine()->ConfigSettings());
            FOrigACSActive = true;
        }
    } else if (firstRead) {
        // Without a first read the form has nothing true to show, so it closes after the message.
        ShowError(kReadFailedText, QDialog::Rejected);
    } else if (!errorShown && kind != TListKind::None) {
        // Answers missing inside a list report no error of their own.
        ShowError(kind == TListKind::Read ? kReadFailedText : kWriteFailedText);
    }
    // Cleared for a failed list too: after a failed write the form stays open, and a later list
    // must not close it by surprise.
    FNameRefreshDue = false;
    FApplySettingsAndExit = false;
    FCancelSettingsAndExit = false;
    FRefreshingProgress = false;
    FFirstReadSettings = false;
    RefreshDisplays();

    if (FOutOp == TOutOp::SetSend) {
        bool lp = false, rs = false;
        // Loop power brings the resistor along: when loop power on and resistor off are asked for,
        // the modem's state of on and on meets the request. That is why the test below compares
        // with FOutRS || FOutLP.
        CurrentLPRSState(lp, rs);
        // An answer that leaves another state than asked for is a refusal too
        // (a text command's "ER" in Bluetooth serial mode reports no error).
        if (ok && (lp != FOutLP || rs != (FOutRS || FOutLP))) {
            ok = false;
            FOutRefused = true;
            FOutError = csErr_DevAnsweredErrorSeeErrorCode;
            ShowError(QStringLiteral("Error: ") + CommandSendErrorText(FOutError));
        }
        // A list that failed without a refusal ends the request at once. If no command reported an
        // error, csErr_NoAnswerTimeOut is given, so a failure does not carry the success code.
        if (ok)
            FinishOut(true, csErr_NoErrorCmdSuccessfull);
        else if (FOutRefused) {
            // Ask what the modem kept rather than trusting our last copy.
            FOutOp = TOutOp::SetVerify;
            // The port or the request may be gone by the time this runs, for example after a
            // detach, so both are tested again.
            QTimer::singleShot(0, this, [this] {
                if (FTQM719ComPort && FOutOp == TOutOp::SetVerify)
                    FTQM719ComPort->SendReadStatusCmdToModem();
            });
        } else
            FinishOut(false, FOutError == csErr_NoErrorCmdSuccessfull ? csErr_NoAnswerTimeOut : FOutError);
    }
}

// Prefers the twin of the present port if it is no Bluetooth modem port and is free, then a twin
// known only by name, and finally the first unused port of the list. A twin that is in use also
// leads to that last choice. Without a list the result is empty.
QString TTQM719AdditionalModemSettingsForm::FindUsbPortAfterSwitch() const
{
    if (!FCommunicationPortList)
        return {};
    if (TCommunicationPortListItem* item = ListItem(FTQM719ComPort ? FTQM719ComPort->Port() : QString())) {
        TCommunicationPortListItem* twin = item->SiblingItem();
        if (twin && !twin->ZorBTModem() && !twin->Used() && !twin->OutUsed())
            return twin->ComportNev();
        if (!twin && !item->SiblingComportNev().isEmpty())
            return item->SiblingComportNev();
    }
    return FCommunicationPortList->GetFirstUnUsedComportName();
}

// ---------------------------------------------------------------- showing and closing

void TTQM719AdditionalModemSettingsForm::showEvent(QShowEvent* e)
{
    ModemSettingsPageControll->setCurrentWidget(ModemSettingsTabSheet);
    FCloseAsked = false;
    // The USB port an earlier use switched back to is no answer of this one,
    // also when the port is still busy and the first read does not start.
    FSwitchToUsbSerialPortName.clear();
    RefreshDisplays();
    QDialog::showEvent(e);
    // Queued so that the form can appear before the read starts. Whether it still shows and has an
    // idle port is tested only then.
    QTimer::singleShot(0, this, [this] {
        if (!isVisible() || !FTQM719ComPort || FTQM719ComPort->IsDeviceBusy())
            return;
        // Turns this read into the first one: its failure closes the form, and its success may
        // take the copy used for restoring.
        FFirstReadSettings = true;
        StartRefresh();
    });
}

// Minimizing the form takes the parent's top-level window down with it.
void TTQM719AdditionalModemSettingsForm::changeEvent(QEvent* e)
{
    if (e->type() == QEvent::WindowStateChange && (windowState() & Qt::WindowMinimized)) {
        if (QWidget* top = parentWidget() ? parentWidget()->window() : nullptr)
            top->showMinimized();
    }
    QDialog::changeEvent(e);
}

void TTQM719AdditionalModemSettingsForm::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_F10 && e->modifiers() == (Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier)) {
        SetLogMsgOnMode(FLogMsgOn == TLogMsg_OnInnerLog ? TLogMsg_OnOriginal : TLogMsg_OnInnerLog);
        ShowMessage(this, mk_Information, QStringLiteral("Ok - Communication log Enabled"));
        return;
    }
    QDialog::keyPressEvent(e);
}

// Closes without the questions of done() and, unlike CancelAction, without offering to restore the
// settings.
void TTQM719AdditionalModemSettingsForm::CloseFormCancelNotDoAnything()
{
    FAnySettingsChanged = false;
    CloseLater(QDialog::Rejected);
}

// Esc and the window's close button arrive here. Unlike the Cancel button they leave the change
// mark set, so done() still asks before unsaved changes are lost.
void TTQM719AdditionalModemSettingsForm::reject()
{
    CancelAction(false);
}

// The way out for each kind of close. Only a rejection that was not announced through FCloseAsked
// brings questions, and an answer against closing returns with the form open and the port still
// attached.
void TTQM719AdditionalModemSettingsForm::done(int r)
{
    const bool asked = FCloseAsked;
    // Cleared at once, so the permission counts for this one close.
    FCloseAsked = false;
    if (r == QDialog::Rejected && !asked) {
        if (FTQM719ComPort && FTQM719ComPort->IsDeviceBusy()
            && AskUser(this, mk_Question, QStringLiteral("Are you sure abort the current process?"), mb_Yes | mb_No)
                != mb_Yes)
            return;
        if (FAnySettingsChanged
            && AskUser(this, mk_Question,
                       QStringLiteral("The settings changed but not saved!\r\nAre you sure exit whitout save the changed settings?"),
                       mb_Yes | mb_Cancel)
                != mb_Yes)
            return;
    }
    CloseWait();
    // Comes before the detach, so code that runs on the finished signal still finds the port
    // attached.
    QDialog::done(r);
    // What the caller reads after the dialog closed outlives the port.
    const QString portName = ComPortName();
    std::optional<TTQM719LPRSMode> lprs;
    FLinkAtClose = {};
    if (TTQM719ComPort* port = FTQM719ComPort) {
        lprs = port->CommandEngine()->ConfigSettings()->LPRSSettings();
        FLinkAtClose = {true, port->IsBLEModulType(), port->CommunicationMode(), port->BluetoothBLSettings()->DeviceIdentifier()};
    }
    // Clears the last name and the last state, which is why both were copied above and are stored
    // only after it.
    DetachPort();
    FLastPortName = portName;
    FLastLPRS = lprs;
    // Has to be set again before the next use; without a list there is no subtype lookup and no
    // switch to Bluetooth.
    FCommunicationPortList = nullptr;
}

// ---------------------------------------------------------------- user actions

void TTQM719AdditionalModemSettingsForm::StartRefresh()
{
    // The flags are set before the send, so that an event raised inside that call already finds
    // them. The caller must have made sure that a port is attached.
    FRefreshingProgress = true;
    FNameRefreshDue = true;
    FRunningList = TListKind::Read;
    FErrorShownInList = false;
    FTQM719ComPort->SendReadFwVerAndStatusCmdToModem();
    // With no list running, no PortListEnd is to come, so the flags are reset here. If the list
    // has already ended inside the call, FFirstReadSettings is clear and no second message
    // follows.
    if (!FTQM719ComPort->SimpleCmdListProcessing()) {
        FRunningList = TListKind::None;
        FRefreshingProgress = false;
        if (FFirstReadSettings) {
            FFirstReadSettings = false;
            ShowError(kReadFailedText, QDialog::Rejected);
        }
    }
}

// Changes the port's configuration with immediate sending switched off, so the edit itself sends
// nothing and the caller can send the result once. A port must be attached.
void TTQM719AdditionalModemSettingsForm::EditConfigQuietly(const std::function<void(TTQM719CmdEConfigSettings*)>& edit)
{
    TTQM719ComPort* port = FTQM719ComPort;
    const TCommandSendSettings saved = port->CommandSendSettings();
    TCommandSendSettings quiet = saved;
    quiet.erase(CmdSendSet_SendImmediately);
    port->SetCommandSendSettings(quiet);
    TTQM719CmdEConfigSettings* c = port->AdditionalConfigSettings();
    c->BeginUpdate();
    // Built on the modem's last report, so only what the user changed differs.
    c->Assign(port->CommandEngine()->ConfigSettings());
    edit(c);
    c->EndUpdate();
    // Put back only after EndUpdate(), so a change announced at the end of the update still finds
    // immediate sending off.
    port->SetCommandSendSettings(saved);
}

void TTQM719AdditionalModemSettingsForm::ComboChanged(QComboBox* box,
                                                     const std::function<void(TTQM719CmdEConfigSettings*, int)>& store)
{
    // Leaves out changes made by RefreshDisplays and a box with no choice, which has no value to
    // store.
    if (FDisableEvent || !FTQM719ComPort || box->currentIndex() < 0)
        return;
    // Set before sending, because port events call RefreshDisplays, which would put the modem's
    // old value back into an unmarked box.
    FAnySettingsChanged = true;
    const int value = box->currentData().toInt();
    // Without immediate sending the choice just stays in the box, and Apply reads it from there.
    if (FTQM719ComPort->CommandSendSettings().count(CmdSendSet_SendImmediately)) {
        EditConfigQuietly([&](TTQM719CmdEConfigSettings* c) { store(c, value); });
        FTQM719ComPort->SendAllAdditionalConfigSettingsToModem();
    }
}

// Sends the name by itself and at once, whether or not immediate sending is on; the choices in the
// boxes are not touched.
void TTQM719AdditionalModemSettingsForm::SetNameClick()
{
    const QString name = BluetoothModulANameValueEdit->text();
    if (FTQM719ComPort && CheckName(name))
        FTQM719ComPort->SendBTModulSetAdditionalNameCmdToModem(name);
}

void TTQM719AdditionalModemSettingsForm::ChangePINClick()
{
    if (!FTQM719ComPort)
        return;
    TBTModulSetPINCodeForm form(this);
    // The port may be detached while the PIN form is open, so it is tested again.
    if (MessageService().ExecForm(&form) == QDialog::Accepted && FTQM719ComPort)
        FTQM719ComPort->SendBTModuleSetPSWCmdToModem(form.PINCodeInStr());
}

void TTQM719AdditionalModemSettingsForm::SleepClick()
{
    if (!FTQM719ComPort)
        return;
    const QString text = QStringLiteral(
        "Attention!\r\nAre you sure that the modem switches to standby mode? \r\nIf the modem switches to standby (sleep) mode it is "
        "referred to as the modem only to wake up pressing the buttons found on the side or by reconnecting!");
    if (AskUser(this, mk_Question, text, mb_Yes | mb_Cancel) == mb_Yes)
        FTQM719ComPort->SendTurnOffCmdToModem();
}

// Looks first for the Bluetooth twin of the present USB port and offers only that one. Without a
// twin the user is asked whether to choose among the Bluetooth modem ports of the whole list,
// which may belong to another modem.
void TTQM719AdditionalModemSettingsForm::SwitchToBTSerialMode()
{
    TTQM719ComPort* port = FTQM719ComPort;
    if (!port || !FCommunicationPortList)
        return;
    QStringList lines, hints;
    auto offer = [&](const TCommunicationPortListItem* item) {
        const QString shown = item->ComportNev() + QStringLiteral(" (") + item->AliasName() + QStringLiteral(")");
        // Each line pairs the shown text with the plain port name: COM5 with the alias BT becomes
        // "COM5 (BT)=COM5".
        lines << shown + QLatin1Char('=') + item->ComportNev();
        hints << shown;
    };
    QString preselect;
    bool automatic = false;
    if (TCommunicationPortListItem* own = ListItem(port->Port()); own && own->ZorUSBModem()) {
        TCommunicationPortListItem* twin = own->SiblingItem();
        if (twin && twin->ZorBTModem()) {
            offer(twin);
            preselect = twin->ComportNev();
            automatic = true;
        }
    }
    if (!automatic) {
        const TCommunicationPortListItems* items = FCommunicationPortList->ComportListItems();
        for (int i = 0; i < items->Count(); ++i)
            if (items->Items(i)->ZorBTModem())
                offer(items->Items(i));
        // The remembered Bluetooth port is only preselected; the user still chooses.
        preselect = port->CommandEngineBTComPortSettings().Port;
    }
    // With no port to offer, a modem of the BLE type is switched directly, as it needs no port to
    // be chosen; for others the user is told and nothing is sent.
    if (lines.isEmpty()) {
        if (port->IsBLEModulType())
            port->SendSwitchToBTSerialCommMode();
        else
            ShowMessage(this, mk_Warning,
                        QStringLiteral("Can not find selectable communications port with Bluetooth!\r\nPlease check your Bluetooth modem and/or a pair of!"));
        return;
    }
    if (!automatic) {
        const QString question
            = QStringLiteral("Automatically it failed to find Bluetooth modem for your USB communication port!\r\nPlease check your Bluetooth modem and/or a pair of!")
            + QStringLiteral("\r\n")
            + QStringLiteral("Or you want to choose your existing Bluetooth ports one?\r\n\r\nAttention!\r\nIn this case, \"foreign\" Bluetooth (not part of the modem currently being used) ports can be selected!");
        if (AskUser(this, mk_Question, question, mb_Yes | mb_Cancel) != mb_Yes)
            return;
    }
    TTQM719SelectedBTPortForm form(this);
    form.SetComPortItemsList(lines);
    form.SetComPortItemsHintsList(hints);
    form.SetSelectedComPort(preselect);
    if (MessageService().ExecForm(&form) == QDialog::Accepted && FTQM719ComPort) {
        // Stored before the send, because PortListEnd needs the name if the port turns out silent.
        FSwitchingToBTPortName = form.SelectedComPort();
        FTQM719ComPort->SendSwitchToBTSerialCommModeWithBTPortPTest(FSwitchingToBTPortName);
    }
}

void TTQM719AdditionalModemSettingsForm::SendImmediatelyToggled(bool on)
{
    if (FTQM719ComPort) {
        // The set is read, changed and written back as a whole, so the port's other flags stay as
        // they are.
        TCommandSendSettings s = FTQM719ComPort->CommandSendSettings();
        if (on)
            s.insert(CmdSendSet_SendImmediately);
        else
            s.erase(CmdSendSet_SendImmediately);
        FTQM719ComPort->SetCommandSendSettings(s);
    }
    ApplyGomb->setEnabled(!on);
}

// Sends both boxes and a changed name as one list. True means only that the list has started; its
// outcome arrives in PortListEnd. False means that nothing is under way, and the user has been
// told if there was a port.
bool TTQM719AdditionalModemSettingsForm::Apply()
{
    TTQM719ComPort* port = FTQM719ComPort;
    if (!port)
        return false;
    const QString name = BluetoothModulANameValueEdit->text();
    // isEnabledTo() ignores the state of the form itself, which is disabled while commands run. A
    // name that cannot be edited now is neither checked nor sent.
    const bool nameChanged = BluetoothModulANameValueEdit->isEnabledTo(this)
        && name != port->BTModulAdditionalConfigSettings()->BluetoothModulAdditionalName();
    if (nameChanged && !CheckName(name))
        return false;
    // The user has chosen to write new settings, so cancelling later no longer offers the original
    // ones.
    FOrigACSActive = false;
    // With no choice in the box, currentData() is invalid and toInt() gives 0. The index tests
    // below keep that 0 out of the configuration, which then retains the modem's value.
    const auto lprs = static_cast<TTQM719LPRSMode>(LPRSSettingsCBox->currentData().toInt());
    const auto module = static_cast<TTQM719BluetoothModulMode>(BluetoothModulOnOffStateCBox->currentData().toInt());
    EditConfigQuietly([&](TTQM719CmdEConfigSettings* c) {
        if (LPRSSettingsCBox->currentIndex() >= 0)
            c->SetLPRSSettings(lprs);
        if (BluetoothModulOnOffStateCBox->currentIndex() >= 0)
            c->SetBluetoothModuleMode(module);
    });
    if (nameChanged)
        port->SetBluetoothModuleAdditionalName(name);
    FRunningList = TListKind::Write;
    FErrorShownInList = false;
    port->SendAllSettingsWithBTMASettingsToModem();
    if (!port->SimpleCmdListProcessing()) {
        FRunningList = TListKind::None;
        ShowError(kWriteFailedText);
        return false;
    }
    return true;
}

void TTQM719AdditionalModemSettingsForm::OkClick()
{
    if (FAnySettingsChanged) {
        // Set before Apply(), because the list could end inside it. PortListEnd closes the form
        // after a good write; after a failed one it clears this flag and the form stays open.
        FApplySettingsAndExit = true;
        if (!Apply())
            FApplySettingsAndExit = false;
        return;
    }
    FOrigACSActive = false;
    done(QDialog::Accepted);
}

void TTQM719AdditionalModemSettingsForm::CancelAction(bool fromButton)
{
    if (fromButton)
        FAnySettingsChanged = false;
    TTQM719ComPort* port = FTQM719ComPort;
    // Restoring is offered only if a copy was taken, the option is still ticked and the modem's
    // last report differs from the copy.
    if (port && FOrigACSActive && FSaveOrigEnabled
        && !port->CommandEngine()->ConfigSettings()->IsEqual(FOrigAdditionalConfigSettings.get())
        && AskUser(this, mk_Question, QStringLiteral("The modem settings have been changed, restore the original settings?"),
                   mb_Yes | mb_No)
            == mb_Yes) {
        // The form does not close yet: PortListEnd does it, with Rejected, when the original
        // settings have been written.
        FCancelSettingsAndExit = true;
        FOrigACSActive = false;
        EditConfigQuietly([this](TTQM719CmdEConfigSettings* c) { c->Assign(FOrigAdditionalConfigSettings.get()); });
        FRunningList = TListKind::Write;
        FErrorShownInList = false;
        port->SendAllSettingsWithBTMASettingsToModem();
        if (port->SimpleCmdListProcessing())
            return;
        // The message comes up and the form stays open. FOrigACSActive is already off, so the next
        // Cancel no longer asks about restoring.
        FRunningList = TListKind::None;
        FCancelSettingsAndExit = false;
        ShowError(kWriteFailedText);
        return;
    }
    done(QDialog::Rejected);
}

// ---------------------------------------------------------------- out-of-dialog loop power and resistor

bool TTQM719AdditionalModemSettingsForm::RefreshStatusSettingsFromModem(TModemLPRSResultEvent onDone)
{
    return StartOut(TOutOp::Read, std::move(onDone));
}

bool TTQM719AdditionalModemSettingsForm::SetAndSendLPRSStateFromOut(bool aLPOnOffSt, bool aRSOnOffSt,
                                                                    TModemLPRSResultEvent onDone)
{
    FOutLP = aLPOnOffSt;
    FOutRS = aRSOnOffSt;
    // The whole configuration goes back to the modem: read it first, so only
    // loop power and resistor change.
    return StartOut(TOutOp::SetRead, std::move(onDone));
}

// Accepts one outside request at a time. False means that nothing was started and onDone is
// dropped uncalled: there is no port, a read or another request is under way, or the device is
// busy. After true the result comes later through FinishOut.
bool TTQM719AdditionalModemSettingsForm::StartOut(TOutOp op, TModemLPRSResultEvent onDone)
{
    TTQM719ComPort* port = FTQM719ComPort;
    if (!port || FRefreshingProgress || FOutOp != TOutOp::None || port->IsDeviceBusy())
        return false;
    // The request's state is complete before the command goes out, so an answer arriving inside
    // the send call already finds it.
    FOutOp = op;
    FOutRefused = false;
    FOutError = csErr_NoErrorCmdSuccessfull;
    FOutDone = std::move(onDone);
    FRefreshingProgress = true;
    FForcedShowPrForm = !isVisible();
    ApplySelectedCommMode();
    port->SendReadStatusCmdToModem();
    return true;
}

// Second half of a set request, run once the modem's present configuration has been read.
void TTQM719AdditionalModemSettingsForm::SendOutLPRS()
{
    TTQM719ComPort* port = FTQM719ComPort;
    // This call was queued, so the request may have ended or the port may have gone in the
    // meantime.
    if (!port || FOutOp != TOutOp::SetRead)
        return;
    FOutOp = TOutOp::SetSend;
    // Loop power decides first: on and off gives LoopPowerOnRSOn, off and on gives RSOnlyOn, and
    // off and off gives LoopPowerOffRSOff.
    const TTQM719LPRSMode mode = FOutLP ? tqmLPRSMode_LoopPowerOnRSOn
        : FOutRS                        ? tqmLPRSMode_RSOnlyOn
                                        : tqmLPRSMode_LoopPowerOffRSOff;
    EditConfigQuietly([mode](TTQM719CmdEConfigSettings* c) { c->SetLPRSSettings(mode); });
    FRunningList = TListKind::Write;
    FErrorShownInList = false;
    port->SendAllSettingsWithBTMASettingsToModem();
    // If the list already ended inside the send, PortListEnd has moved FOutOp on and the request
    // must not be finished a second time.
    if (!port->SimpleCmdListProcessing() && FOutOp == TOutOp::SetSend) {
        FRunningList = TListKind::None;
        ShowError(kWriteFailedText);
        // If the port reports no error, csErr_SendDataNotSuccessfull stands in, so the failed
        // result does not carry the success code.
        FinishOut(false, port->LastCommandSendError() == csErr_NoErrorCmdSuccessfull ? csErr_SendDataNotSuccessfull
                                                                                    : port->LastCommandSendError());
    }
}

// Ends an outside request and queues its report. The result carries the state known now, also for
// a failure, so the caller can show what the modem holds.
void TTQM719AdditionalModemSettingsForm::FinishOut(bool ok, TCommandSendError e)
{
    TModemLPRSResult result;
    result.Success = ok;
    result.Error = ok ? csErr_NoErrorCmdSuccessfull : e;
    CurrentLPRSState(result.LoopPowerOn, result.ResistorOn);
    // The request is over before its callback runs, so the callback can start the next one.
    FOutOp = TOutOp::None;
    FRefreshingProgress = false;
    FForcedShowPrForm = false;
    CloseWait();
    TModemLPRSResultEvent done = std::move(FOutDone);
    // A moved-from std::function is left in an unspecified state, so it is emptied explicitly.
    FOutDone = nullptr;
    // Reported from the event loop: the caller may detach or reuse the dialog.
    if (done)
        QTimer::singleShot(0, this, [done, result] { done(result); });
}
