/*
 * Runs a modem's commands as timed transactions over a serial line or a Bluetooth LE link. The
 * command engine builds a frame and hands it to SendEntry; a state machine driven by timers then
 * writes it, gathers the answer until a gap of silence and gives it back to the engine in
 * AnswerTick. Longer jobs are step lists, whose end steps also run after an error. OnCommandTimer
 * continues from FCommandEngineState, so the state must be set before ArmTimer is called. SetState
 * with cmest_Idle ends command mode and gives the user's line settings back.
 */
#include "comm/TQM719ComPort.h"

#include "core/MyTimers.h"
#include "core/TextFormat.h"

#include <QPointer>

#include <algorithm>
#include <cstring>

namespace {

// Indexed by the value of TCommandSendError, so a new error code needs its text at the same place
// in this list. CommandSendErrorText takes csErr_ImTryOpenPortButErrorAtOpen as the last valid
// index and gives a null string beyond it.
const char* const kErrorTexts[] = {
    "No Error Cmd Successfull", "Device Port Not Open", "Device Busy", "No Answer - TimeOut", "Unknow Command",
    "Command Length Error", "Command Checksum Error", "Illegal Command Error", "Illegal Baud Error",
    "No Data Frame To Send", "Send Data Not Successfull", "Frame Error", "Command Slave Error",
    "Not Compatible Device", "Dev. Answered Error - See Error Code", "This Cmd. Not Implemented This Comm. Mode",
    "Unknown Error", "Try Open Port But Error Open Port",
};

// The same rule holds for TCommandEngineState, with cmest_WaitConnectTo as the last index.
const char* const kStateTexts[] = {
    "Idle", "Tx", "Wait", "Rx", "Ready", "TimeOut", "Failed", "Idle-StepNextCmd", "WaitBTFound",
    "WaitSwitchToBTSerMode", "WaitConnectTo",
};

const QString kNotCompatibleText = QStringLiteral("Device type is not compatible OR Bluetooth module not present!");

// Hands back a timer that is set up but switched off. The interval is just a starting value: the
// code that starts one of these timers sets the interval first.
std::unique_ptr<TMyTimer> MakeTimer(bool threaded, uint32_t interval, TNotifyEvent handler)
{
    auto t = std::make_unique<TMyTimer>();
    t->SetEnabled(false);
    t->SetThreaded(threaded);
    t->SetInterval(interval);
    t->SetOnTimer(std::move(handler));
    return t;
}

} // namespace

QString CommandSendErrorText(TCommandSendError e)
{
    const int i = static_cast<int>(e);
    return i >= 0 && i <= csErr_ImTryOpenPortButErrorAtOpen ? QString::fromLatin1(kErrorTexts[i]) : QString();
}

QString CommandEngineStateText(TCommandEngineState s)
{
    const int i = static_cast<int>(s);
    return i >= 0 && i <= cmest_WaitConnectTo ? QString::fromLatin1(kStateTexts[i]) : QString();
}

// ---------------------------------------------------------------- settings records

bool TSLComportSettings::LoadFromComport(const TCustomComPort* p)
{
    if (!p)
        return false;
    // Takes over the line as the port has it now. PortAutoApplyOn is a choice of the record itself
    // and stays as it was.
    BaudRate = p->BaudRate();
    CustomBaudRate = p->CustomBaudRate();
    Parity = p->Parity();
    StopBits = p->StopBits();
    DataBits = p->DataBits();
    Port = p->Port();
    return true;
}

bool TSLComportSettings::ApplyToComport(TCustomComPort* p, bool withPortName) const
{
    if (!p)
        return false;
    p->BeginUpdate();
    p->SetBaudRate(BaudRate);
    p->SetCustomBaudRate(CustomBaudRate);
    p->SetParity(Parity);
    p->SetStopBits(StopBits);
    p->SetDataBits(DataBits);
    p->EndUpdate();
    // The name goes out by a qualified call to the base SetPort. The overridden SetPort could take
    // it for a name chosen by the user and store it in one of the settings records. An empty name
    // leaves the port's name alone.
    if (withPortName && PortAutoApplyOn && !Port.isEmpty())
        p->TCustomComPort::SetPort(Port);
    return true;
}

bool TSLComportSettings::Assign(const TPersistent* source)
{
    const auto* s = dynamic_cast<const TSLComportSettings*>(source);
    if (!s)
        return TPersistent::Assign(source);
    BaudRate = s->BaudRate;
    CustomBaudRate = s->CustomBaudRate;
    Parity = s->Parity;
    StopBits = s->StopBits;
    DataBits = s->DataBits;
    Port = s->Port;
    PortAutoApplyOn = s->PortAutoApplyOn;
    return true;
}

bool TCommandEComportSettings::Assign(const TPersistent* source)
{
    if (!TSLComportSettings::Assign(source))
        return false;
    // A plain TSLComportSettings is accepted as source too. It has no UseUserComportSettings, so
    // the flag then keeps its value.
    if (const auto* s = dynamic_cast<const TCommandEComportSettings*>(source))
        UseUserComportSettings = s->UseUserComportSettings;
    return true;
}

// ---------------------------------------------------------------- Bluetooth LE settings

TTQM719BluetoothBLSettings::TTQM719BluetoothBLSettings(TCustomComPort* aComPort)
    : TMyBluetoothBLSettings(aComPort)
{
    // The base constructor ran its own Init, which set a gap of 10 ms. This second pass raises it
    // to 100 ms and sets the flag of this class.
    TTQM719BluetoothBLSettings::Init();
}

TCustomComPort* TTQM719BluetoothBLSettings::ComPort() const
{
    // The cast is unchecked and rests on the constructor, which takes a TCustomComPort as owner.
    return static_cast<TCustomComPort*>(Owner());
}

void TTQM719BluetoothBLSettings::Init()
{
    TMyBluetoothBLSettings::Init();
    FGapTimeInMiliSec = 100;
    FClosePortAfterFinishCmd = false;
}

bool TTQM719BluetoothBLSettings::AssignTo(TPersistent* dest) const
{
    // The extra flag is copied first because the base call ends in DoChanged: listeners of the
    // target then find it already up to date.
    if (auto* d = dynamic_cast<TTQM719BluetoothBLSettings*>(dest))
        d->FClosePortAfterFinishCmd = FClosePortAfterFinishCmd;
    return TMyBluetoothBLSettings::AssignTo(dest);
}

// ---------------------------------------------------------------- construction

TCustomComportTQM719::TCustomComportTQM719(QObject* owner)
    : TCustomComPort(owner)
    , FCommandEngine(std::make_unique<TTQM719CommandEngine>())
    , FAdditionalConfigSettings(std::make_unique<TTQM719CmdEConfigSettings>())
{
    FCommandTimeOutTimer = MakeTimer(true, 220, [this](TObject*) { OnCommandTimer(); });
    FDTRTimer = MakeTimer(true, 15, [this](TObject*) { OnDTRTimer(); });
    FFlashingTimer = MakeTimer(false, 500, [this](TObject*) { OnFlashingTimer(); });

    // Frames from the engine enter the transaction here. The hook returns nothing, so a refusal in
    // SendEntry reaches the caller through ReportError.
    FCommandEngine->OnOutgoingFrameAssembledComplete
        = [this](TObject*, const TCommandEngineFrameBufferType& frame, int32_t count) { SendEntry(frame.data(), count); };
    FCommandEngine->OnChanged = [this](TObject*) {
        // A non-zero low half of the word counts as an error answer. Then neither the stored error
        // state nor OnCommandSuccessfull is touched, and AnswerTick deals with the error.
        if (FCommandEngine->ErrorAndStatusWord() & 0xFFFF)
            return;
        FLastCommandSendErrorState = csErr_NoErrorCmdSuccessfull;
        if (OnCommandSuccessfull)
            OnCommandSuccessfull(this, static_cast<uint16_t>(FCommandEngine->LastReceivedCmdNum()));
    };
    FCommandEngine->OnLogMsg = [this](TObject*, const QString& tag, const QString& text, int32_t cls) {
        if (OnLogMsg)
            OnLogMsg(this, tag, text, cls);
    };

    // Both records start as a copy of the present line, which fills the custom baud rate and the
    // port name, and are then set to 38400 baud, 8 data bits, no parity, 1 stop bit. The Bluetooth
    // record is changed once more below and ends at 1200 baud with odd parity.
    for (TCommandEComportSettings* s : { &FCommandEngineComPortSettings, &FCommandEngineBTComPortSettings }) {
        s->LoadFromComport(this);
        s->BaudRate = br38400;
        s->DataBits = dbEight;
        s->StopBits = sbOneStopBit;
        s->Parity = prNone;
    }
    FCommandEngineBTComPortSettings.BaudRate = br1200;
    FCommandEngineBTComPortSettings.Parity = prOdd;
    FUserComPortSettings.LoadFromComport(this);
    FAdditionalConfigSettings->OnChanged = [this](TObject*) {
        if (FCommandSendSettings.count(CmdSendSet_SendImmediately))
            SendAllAdditionalConfigSettingsToModem();
    };

    FBluetoothBLSettings = std::make_unique<TTQM719BluetoothBLSettings>(this);
    FBluetoothBLSettings->BeginUpdate();
    FBluetoothBLSettings->SetSelectedServiceUUID(zorble::ServiceUUID);
    FBluetoothBLSettings->SetReadCharacteristicUUID(zorble::ReadCharacteristicUUID);
    FBluetoothBLSettings->SetWriteCharacteristicUUID(zorble::WriteCharacteristicUUID);
    FBluetoothBLSettings->EndUpdate();
    FBLECloseWaitTimer.setSingleShot(true);
    QObject::connect(&FBLECloseWaitTimer, &QTimer::timeout, this, [this] { BLECloseWaitTick(); });
    // Must come after the Bluetooth LE settings exist, because MakeBLELink copies them into the
    // new link.
    MakeBLELink(CreateQtBluetoothLEBackend());
}

TCustomComportTQM719::~TCustomComportTQM719()
{
    // Makes MakeBLELink below detach the old link without building a new one, and makes
    // BLEConnectResult ignore a late result. The handlers are emptied next, so the teardown that
    // follows does not call out through them.
    FDestroying = true;
    OnCommandEngineError = nullptr;
    OnCommandEngineStateChanged = nullptr;
    OnCommandSuccessfull = nullptr;
    OnModemTurnedOffSuccessfull = nullptr;
    OnFindBTModemEnd = nullptr;
    OnSerialCommModeChange = nullptr;
    OnCommandListStartProcess = nullptr;
    OnCommandListProcessing = nullptr;
    OnCommandListProcessEnd = nullptr;
    OnOpenedSuccesfull = nullptr;
    OnLogMsg = nullptr;
    OnException = nullptr;
    FCommandEngine->OnOutgoingFrameAssembledComplete = nullptr;
    FCommandEngine->OnChanged = nullptr;
    FCommandEngine->OnLogMsg = nullptr;
    FAdditionalConfigSettings->OnChanged = nullptr;
    // Timers first: no tick may reach a half-destroyed port.
    FCommandTimeOutTimer.reset();
    FDTRTimer.reset();
    FFlashingTimer.reset();
    FBLECloseWaitTimer.stop();
    FTempTQMPort.reset();
    MakeBLELink(nullptr);
    FBLELink.reset();
}

// ---------------------------------------------------------------- helpers

void TCustomComportTQM719::Log(const QString& tag, const QString& text)
{
    if (OnLogMsg)
        OnLogMsg(this, tag, text, LogClass_None);
}

QString TCustomComportTQM719::Dump(const uint8_t* data, int count, bool answer) const
{
    return TQM719MaskedDump(data, count, FCommandEngine->SecretFrom(answer), false);
}

void TCustomComportTQM719::SetState(TCommandEngineState s)
{
    // Done before the check for an unchanged state, so a repeated cmest_Idle still restores the
    // line and ends command mode but sends no second notice. Between two list steps the code uses
    // cmest_IdleNextCmd instead, which keeps the command line settings and
    // FCommandModeActiveProgress in force.
    if (s == cmest_Idle) {
        RestoreUserSettings();
        FCommandModeActiveProgress = false;
    }
    if (s == FCommandEngineState)
        return;
    FCommandEngineState = s;
    if (OnCommandEngineStateChanged)
        OnCommandEngineStateChanged(this, s);
}

void TCustomComportTQM719::ReportError(TCommandSendError e)
{
    FLastCommandSendErrorState = e;
    if (OnCommandEngineError)
        OnCommandEngineError(this, e);
}

bool TCustomComportTQM719::SendCommandThroughBluetooth() const
{
    // Either case is enough here: the engine is told to send by Bluetooth, or the mode is already
    // Bluetooth serial. IsBLEPath is stricter and wants both, plus a module of the BLE kind.
    return FCommandEngine->SendCommandThroughBluetooth() || FCommandEngine->CommunicationMode() == tqmCommMode_BTSerialPort;
}

QString TCustomComportTQM719::FWVersionInStr() const
{
    const TTQM719FWVersion v = FCommandEngine->FWVersion();
    if (v.MajorVer == 0 && v.MinorVer == 0)
        return QStringLiteral("??");
    return Format(QStringLiteral("%d.%d"), { v.MajorVer, v.MinorVer });
}

TTQM719CmdEConfigSettings* TCustomComportTQM719::AdditionalConfigSettings()
{
    // Reading also refreshes: with a live link the values held by the engine replace the ones in
    // this object. A caller that edits several settings must hold an update bracket, or the next
    // call here overwrites the edits made so far.
    if ((Connected() || BLELinkConnected()) && !FAdditionalConfigSettings->IsUpdating())
        FAdditionalConfigSettings->Assign(FCommandEngine->ConfigSettings());
    return FAdditionalConfigSettings.get();
}

bool TCustomComportTQM719::IsBluetoothModulPresent() const
{
    // Major version 0 means that no version is known yet, and then the answer is no whatever the
    // status bit says. A version has to be read before the operations that test this.
    return FCommandEngine->FWVersion().MajorVer != 0
        && (FCommandEngine->ErrorAndStatus().Status & kTQM719StatusNoBTModule) == 0;
}

bool TCustomComportTQM719::IsShouldBeBluetoothModule() const
{
    return FDevSubTypeID == 2 || FDevSubTypeID == 4 || FDevSubTypeID == 2000 || FDevSubTypeID == 2001;
}

bool TCustomComportTQM719::IsDeviceBusy() const
{
    return FSimpleCmdListProcessing || FCommandEngineState != cmest_Idle;
}

bool TCustomComportTQM719::IsBLEModulType() const
{
    // The firmware version can turn this to true after a version answer, so code that branches on
    // it may take another path later in the same session.
    return FDevSubTypeID == 2001 || FCommandEngine->FWVersionInDec() >= 71;
}

void TCustomComportTQM719::SetDevSubTypeID(int32_t id)
{
    if (id == FDevSubTypeID)
        return;
    FDevSubTypeID = id;
    // The type also steers the communication mode. 2000 switches to Bluetooth serial mode at once,
    // 2001 does so if commands already go by Bluetooth, and other types go back to USB unless
    // commands go by Bluetooth. An unchanged id has returned above and leaves the mode alone.
    if (id == 2000)
        FCommandEngine->SetCommunicationModeState(tqmCommMode_BTSerialPort);
    else if (id == 2001) {
        if (FCommandEngine->SendCommandThroughBluetooth())
            FCommandEngine->SetCommunicationModeState(tqmCommMode_BTSerialPort);
    } else if (!FCommandEngine->SendCommandThroughBluetooth())
        FCommandEngine->SetCommunicationModeState(tqmCommMode_USBSerialPort);
}

void TCustomComportTQM719::SetPort(const QString& name)
{
    // A name set by the user is stored with the record of the path in use; for a BLE module it is
    // the device identifier. While a command runs or its line settings are active, a new name is
    // part of that work and must not overwrite the stored choice.
    if (!FActiveSavedOldComPortSettings && !FCommandModeActiveProgress) {
        if (!SendCommandThroughBluetooth()) {
            FCommandEngineComPortSettings.Port = name;
            FUserComPortSettings.Port = name;
        } else if (IsBLEModulType()) {
            FBluetoothBLSettings->SetDeviceIdentifier(name);
        } else {
            FCommandEngineBTComPortSettings.Port = name;
        }
    }
    TCustomComPort::SetPort(name);
}

// ---------------------------------------------------------------- line settings

void TCustomComportTQM719::SwitchToCommandSettings()
{
    const bool bt = SendCommandThroughBluetooth();
    // A saved line means that the command settings are already active. Saving again would store
    // the command line as the user's line, and RestoreUserSettings would then bring back the wrong
    // values.
    if (FActiveSavedOldComPortSettings
        || (FCommandEngineComPortSettings.UseUserComportSettings
            && (FCommandEngineBTComPortSettings.UseUserComportSettings || !bt)))
        return;
    FUserComPortSettings.LoadFromComport(this);
    FActiveSavedOldComPortSettings = true;
    ApplyLineSettings(bt ? FCommandEngineBTComPortSettings : FCommandEngineComPortSettings, !bt);
}

// A line that cannot take a setting (a pseudo-terminal) is no failed command:
// the refusal is logged and the command goes on.
void TCustomComportTQM719::ApplyLineSettings(const TSLComportSettings& settings, bool withPortName)
{
    // DoException reads this flag: a failure of kind Other is then logged as a warning, while
    // other kinds still take their normal way.
    FApplyingLineSettings = true;
    settings.ApplyToComport(this, withPortName);
    FApplyingLineSettings = false;
}

void TCustomComportTQM719::RestoreUserSettings()
{
    if (!FActiveSavedOldComPortSettings)
        return;
    // Dropped before the line is touched, so a nested cmest_Idle finds nothing left to restore. In
    // Bluetooth serial mode the line values are put back but the saved port name is not.
    FActiveSavedOldComPortSettings = false;
    ApplyLineSettings(FUserComPortSettings, FCommandEngine->CommunicationMode() != tqmCommMode_BTSerialPort);
}

// ---------------------------------------------------------------- transaction

void TCustomComportTQM719::SendEntry(const uint8_t* data, int count)
{
    if (count <= 0)
        return;
    // Two guards for two kinds of busy: FInTransaction covers the time from raising DTR to the end
    // of the write, the state check covers the waits around it. cmest_IdleNextCmd is let through
    // because list steps are sent from it.
    if (FInTransaction) {
        ReportError(csErr_DeviceBusy);
        return;
    }
    if (FCommandEngineState != cmest_Idle && FCommandEngineState != cmest_IdleNextCmd) {
        Log(QStringLiteral("Err"), QStringLiteral("Device is busy!"));
        ReportError(csErr_DeviceBusy);
        return;
    }
    const int n = std::min<int>(count, static_cast<int>(FCmdTxbuffer.size()));
    std::memcpy(FCmdTxbuffer.data(), data, n);
    FCmdTxCount = static_cast<uint16_t>(n);
    // Set before the transaction starts: from here on DoRxChar, SetPort and DoException treat
    // bytes, port names and failures as the command's own. SetState with cmest_Idle clears it.
    FCommandModeActiveProgress = true;
    StartTransaction();
}

// An empty request ends at once; otherwise the answer buffer is emptied for it.
bool TCustomComportTQM719::PrepareAnswerBuffer()
{
    if (FCmdTxCount == 0) {
        Log(QStringLiteral("Err"), QStringLiteral("The CmdTxBuffer Count=0!"));
        // The state goes to idle before the error is reported, so a handler that sends the next
        // command at once is not refused as busy.
        SetState(cmest_Idle);
        ReportError(csErr_NoDataFrameToSend);
        return false;
    }
    StopTimer();
    FCmdRxCount = 0;
    FCmdRxOverflow = false;
    FCmdRxBuffer.fill(0);
    return true;
}

void TCustomComportTQM719::StartTransaction()
{
    // Flashing uses the same DTR line, so it ends first. It may also close a port that it opened
    // itself, and the checks below then see the true state.
    FlashingStop();
    if (!PrepareAnswerBuffer())
        return;
    if (IsBLEPath()) {
        BLEWrite(false);
        return;
    }
    if (!Connected() && FCommandSendSettings.count(CmdSendSet_OpenPortAutoIfNotOpen)) {
        SwitchToCommandSettings();
        FImOpenedThePort = SelfOpen();
        // When SelfOpen has reported an open error, just the cleanup is left. An open that failed
        // without one falls through to the check below and is reported as port not open.
        if (!FImOpenedThePort && FLastCommandSendErrorState == csErr_ImTryOpenPortButErrorAtOpen) {
            SetState(cmest_Idle);
            EndCmdList();
            return;
        }
    }
    if (!Connected()) {
        FInTransaction = false;
        SetState(cmest_Failed);
        Log(QStringLiteral("Err"), QStringLiteral("No Port for send - Not open!"));
        SetState(cmest_Idle);
        ReportError(csErr_DevicePortNotOpen);
        EndCmdList();
        AutomaticClose();
        return;
    }
    ClearBuffer(true, false);
    // The count belongs to one request. A resend enters at WriteRequest and so keeps its count,
    // which lets TimeOutTick reach its limit.
    FRetryCount = 0;
    WriteRequest(false);
}

// Raises DTR and writes after the DTR pause (a timer state, never a nested wait).
void TCustomComportTQM719::WriteRequest(bool retry)
{
    if (IsBLEPath()) {
        BLEWrite(retry);
        return;
    }
    SetState(cmest_Tx);
    // Held until the write is done or has failed. It keeps SendEntry from accepting another frame
    // and AutomaticClose from closing the port during the DTR pause.
    FInTransaction = true;
    SwitchToCommandSettings();
    SetDTR(true);
    FDTRPhase = TDTRPhase::BeforeWrite;
    FDTRRetry = retry;
    // Switched off, given its interval and switched on again, so the pause starts afresh even if
    // the timer still runs from the last write. The lower limit of 1 ms keeps a negative pause
    // from becoming a huge unsigned interval.
    FDTRTimer->SetEnabled(false);
    FDTRTimer->SetInterval(static_cast<uint32_t>(std::max(1, FFixedWaits.DTRPause)));
    FDTRTimer->SetEnabled(true);
}

void TCustomComportTQM719::OnDTRTimer()
{
    FDTRTimer->SetEnabled(false);
    const TDTRPhase phase = FDTRPhase;
    // Cleared before the work, because WriteNow leads to AfterWrite, which sets the next phase and
    // starts this timer again. Clearing it afterwards would wipe that phase and leave DTR raised.
    FDTRPhase = TDTRPhase::None;
    // A failure during the pause may have ended the transaction already, and then nothing may be
    // written.
    if (phase == TDTRPhase::BeforeWrite && FInTransaction && FCommandEngineState == cmest_Tx)
        WriteNow(FDTRRetry);
    else if (phase == TDTRPhase::AfterWrite)
        SetDTR(false);
}

void TCustomComportTQM719::WriteNow(bool retry)
{
    Log(retry ? QStringLiteral("RETRY") : QStringLiteral("STX"), Dump(FCmdTxbuffer.data(), FCmdTxCount, false));
    FLastCmdSendByteCount = Connected() ? Write(FCmdTxbuffer.data(), FCmdTxCount) : 0;
    // Nothing written ends the command, while a short write is just logged and the answer is still
    // awaited. With 5 of 9 bytes sent the log shows (5/9) and the state goes on to cmest_Wait.
    if (FLastCmdSendByteCount <= 0) {
        WriteFailed();
        return;
    }
    if (FLastCmdSendByteCount < FCmdTxCount)
        Log(QStringLiteral("WARNING"), QStringLiteral("The number of bytes be sent does not match the number of bytes sent!")
                                           + Format(QStringLiteral(" (%d/%d)"), { FLastCmdSendByteCount, FCmdTxCount }));
    AfterWrite();
}

void TCustomComportTQM719::WriteFailed()
{
    // Shared by the serial and the Bluetooth LE write. Listeners see cmest_Failed first;
    // cmest_Idle then frees the port before the error is reported and a running list goes to its
    // end steps.
    FInTransaction = false;
    StopTimer();
    Log(QStringLiteral("Err"), QStringLiteral("Failed to send bytes of data! Send byte: ")
                                   + Format(QStringLiteral("%d/%d"), { FLastCmdSendByteCount, FCmdTxCount }));
    SetState(cmest_Failed);
    SetState(cmest_Idle);
    ReportError(csErr_SendDataNotSuccessfull);
    EndCmdList();
    AutomaticClose();
}

void TCustomComportTQM719::AfterWrite()
{
    StopTimer();
    SetState(cmest_Wait);
    // DTR falls one pause after the write, by the same DTR timer, while the answer timer already
    // runs beside it. A write over Bluetooth LE has not raised DTR, so it skips this.
    if (!(IsBLEModulType() && SendCommandThroughBluetooth())) {
        FDTRPhase = TDTRPhase::AfterWrite;
        FDTRTimer->SetEnabled(false);
        FDTRTimer->SetInterval(static_cast<uint32_t>(std::max(1, FFixedWaits.DTRPause)));
        FDTRTimer->SetEnabled(true);
    }
    // ArmTimer picks the wait from the state, so cmest_Wait has to be set before this call.
    ArmTimer();
    FInTransaction = false;
}

int32_t TCustomComportTQM719::AnswerTimeout() const
{
    // The command number overrides the general timeout on both paths: 9, 10, 13 and 15 use the
    // wait for module texts, 11 and 111 the search wait. Other commands use the Bluetooth LE
    // timeout or the port's own.
    switch (FCommandEngine->LastTransmittedCmdNum()) {
    case 9: case 10: case 13: case 15: return FFixedWaits.ModuleTextCmd;
    case 11: case 111: return FFixedWaits.SearchCmd;
    default: return IsBLEPath() ? FBluetoothBLSettings->TimeOutTimeInMiliSec() : FTimeOutTime;
    }
}

void TCustomComportTQM719::ArmTimer()
{
    switch (FCommandEngineState) {
    case cmest_Wait:
    case cmset_WaitBTFound: ArmTimerMs(AnswerTimeout()); break;
    // Here the timer measures silence and not the length of the answer: a new block of bytes
    // starts the gap again, and when it runs out the answer counts as complete.
    case cmest_Rx: ArmTimerMs(IsBLEPath() ? FBluetoothBLSettings->GapTimeInMiliSec() : FGapTime); break;
    case cmest_WaitSwitchToBTSerialCommMode: ArmTimerMs(FFixedWaits.SwitchToBT); break;
    case cmest_WaitConnectTo: ArmTimerMs(FFixedWaits.BLEConnectGuard); break;
    default: StopTimer(); break;
    }
}

void TCustomComportTQM719::ArmTimerMs(int32_t ms)
{
    FCommandTimeOutTimer->SetEnabled(false);
    // Values below 1 become 1. A timeout of -5 would otherwise turn into a very large unsigned
    // interval.
    FCommandTimeOutTimer->SetInterval(static_cast<uint32_t>(std::max(1, ms)));
    FCommandTimeOutTimer->SetEnabled(true);
}

void TCustomComportTQM719::StopTimer()
{
    FCommandTimeOutTimer->SetEnabled(false);
}

void TCustomComportTQM719::DoRxChar(int count)
{
    if (IsBLEPath() && FCommandModeActiveProgress) {
        // The answer comes as Bluetooth LE notifications, never on the line.
        uint8_t drop[64];
        while (Read(drop, sizeof drop) > 0) {
        }
        return;
    }
    if (!FCommandModeActiveProgress) {
        TCustomComPort::DoRxChar(count);
        return;
    }
    if (FCommandEngineState == cmest_Wait)
        SetState(cmest_Rx);
    if (FCommandEngineState != cmest_Rx) {
        // Bytes outside an answer window belong to no one: drop them.
        uint8_t drop[64];
        while (Read(drop, sizeof drop) > 0) {
        }
        return;
    }
    // Bytes that fit are kept and the rest is read away. With room for 10 bytes and 14 waiting, 10
    // are stored, 4 are dropped and FCmdRxOverflow makes AnswerTick fail the answer as too long.
    const int room = static_cast<int>(FCmdRxBuffer.size()) - FCmdRxCount;
    const int n = Read(FCmdRxBuffer.data() + FCmdRxCount, room);
    FCmdRxCount = static_cast<uint16_t>(FCmdRxCount + n);
    uint8_t drop[64];
    while (Read(drop, sizeof drop) > 0)
        FCmdRxOverflow = true;
    ArmTimer();
}

void TCustomComportTQM719::OnCommandTimer()
{
    // Stopped first, because the tick called below may arm the timer again for the next state.
    StopTimer();
    switch (FCommandEngineState) {
    case cmest_Wait: TimeOutTick(); break;
    case cmest_Rx: AnswerTick(); break;
    case cmset_WaitBTFound: SearchFoundTick(); break;
    case cmest_WaitSwitchToBTSerialCommMode: SwitchTimeTick(); break;
    case cmest_WaitConnectTo: BLEConnectGuardTick(); break;
    default:
        SetTempTQMPortState(TTQMst_Idle);
        SetState(cmest_Idle);
        EndCmdList();
        AutomaticClose();
        break;
    }
}

void TCustomComportTQM719::TimeOutTick()
{
    SetState(cmest_TimeOut);
    // With FMaxRetryCount 2 a silent modem gets the first send and two resends; the third timeout
    // finds FRetryCount at 2 and gives up.
    if (FRetryCount < FMaxRetryCount) {
        ++FRetryCount;
        FCmdRxCount = 0;
        WriteRequest(true);
        return;
    }
    SetState(cmest_Failed);
    FInTransaction = false;
    Log(QStringLiteral("Err"), QStringLiteral("No answer!"));
    // Inside a list a silent step reports no error: its error code stays as it was and the list
    // moves on. Later steps can read that code, as the Bluetooth port test does with -1.
    if (FSimpleCmdListProcessing) {
        SetState(cmest_IdleNextCmd);
        GoToNextStepOrEnd();
        return;
    }
    SetTempTQMPortState(TTQMst_Idle);
    SetState(cmest_Idle);
    ReportError(csErr_NoAnswerTimeOut);
    AutomaticClose();
}

void TCustomComportTQM719::AnswerTick()
{
    SetState(cmest_Ready);
    Log(QStringLiteral("ACK"), Dump(FCmdRxBuffer.data(), FCmdRxCount, true));
    if (FCmdRxOverflow) {
        Log(QStringLiteral("Err"), QStringLiteral("The answer is longer than the answer buffer!"));
        FailTransaction(csErr_CommandLengthError, QString());
        return;
    }
    const bool processed = FCommandEngine->ExecuteProcessRecivedData(FCmdRxBuffer.data(), FCmdRxCount);
    const uint16_t errorWord = FCommandEngine->ErrorAndStatus().Error;
    // Stored before the error exits below, so the end steps of a list can see what the device
    // answered. A step without an answer is not written here and keeps its earlier code.
    if (TSimpleCmdItem* step = RunningStep(); step && FSimpleCmdListProcessing)
        step->SetErrorCode(errorWord);
    // The engine did not accept the answer, and its reason is turned into the error for the
    // caller. For a frame error the finer cause is looked up, so a bad CRC is told apart from a
    // wrong length.
    if (!processed) {
        TCommandSendError e = csErr_UnknownError;
        switch (FCommandEngine->LastCommError()) {
        case SCmErr_WRONGCMD: e = csErr_IllegalCommandError; break;
        case SCmErr_UNKOWNCMD: e = csErr_UnknowCommand; break;
        case SCmErr_SLAVEERROR: e = csErr_CommandSlaveError; break;
        case SCmErr_FRAMEERROR:
            switch (FCommandEngine->LastFrameError()) {
            case scfErr_CRC: e = csErr_CommandChecksumError; break;
            case scfErr_Length: e = csErr_CommandLengthError; break;
            case scfErr_None: e = csErr_UnknownError; break;
            default: e = csErr_FrameError; break;
            }
            break;
        default: break;
        }
        FailTransaction(e, QString());
        return;
    }
    // The frame was accepted but carries an error from the device. AfterReply must not act on it
    // as if the command had been carried out.
    if (errorWord != 0) {
        FailTransaction(csErr_DevAnsweredErrorSeeErrorCode, QString());
        return;
    }
    AfterReply(FCommandEngine->LastReceivedCmdNum());
    if (FCommandEngineState == cmset_WaitBTFound)
        return; // the search goes on on the Bluetooth side
    if (FSimpleCmdListProcessing) {
        SetState(cmest_IdleNextCmd);
        GoToNextStepOrEnd();
        return;
    }
    SetState(cmest_Idle);
    AutomaticClose();
}

// A command that ended in an error: the list ends (its end steps still run).
void TCustomComportTQM719::FailTransaction(TCommandSendError e, const QString& errText)
{
    if (!errText.isEmpty())
        Log(QStringLiteral("Err"), errText);
    FInTransaction = false;
    StopTimer();
    SetTempTQMPortState(TTQMst_Idle);
    // Outside a list the port is idle before the error goes out. In a list the error goes out
    // first and the state becomes cmest_IdleNextCmd, from which SendEntry still accepts the
    // command of an end step.
    const bool list = FSimpleCmdListProcessing;
    if (!list)
        SetState(cmest_Idle);
    ReportError(e);
    if (list) {
        SetState(cmest_IdleNextCmd);
        EndCmdList();
    }
    // The flag is read again because EndCmdList clears it when the list is finished but leaves it
    // set when an end step has sent a command. Going idle in that case would cut the command off.
    if (!FSimpleCmdListProcessing) {
        SetState(cmest_Idle);
        AutomaticClose();
    }
}

void TCustomComportTQM719::AfterReply(int cmdNum)
{
    switch (cmdNum) {
    case 8:
    case 108:
        if (FCommandEngine->CommunicationMode() == tqmCommMode_BTSerialPort) {
            if (cmdNum == 8) {
                // The port stays open here; just the hooks around a close are run. DoBeforeClose
                // also clears FImOpenedThePort, so AutomaticClose will not close the port after
                // the switch.
                DoBeforeClose();
                DoAfterClose();
            }
            if (!FCommandEngineBTComPortSettings.UseUserComportSettings && !IsBLEModulType())
                ApplyLineSettings(FCommandEngineBTComPortSettings, true);
        } else {
            if (cmdNum == 108 && IsBLEModulType())
                BLEClose(true);
            else
                Close();
            if (!FCommandEngineComPortSettings.UseUserComportSettings)
                ApplyLineSettings(FUserComPortSettings, true);
        }
        // The line now belongs to the new mode. Without this the next cmest_Idle would put the
        // line saved before the switch back on top of it.
        FActiveSavedOldComPortSettings = false;
        break;
    case 12:
    case 112:
        if (IsBLEPath())
            BLEClose(true);
        else
            Close();
        if (FCommandEngine->ModemTurnOffSuccesfulled())
            CallNotify(OnModemTurnedOffSuccessfull, this);
        break;
    case 11:
        // The answer on this port does not settle the search: bytes must also come in on the
        // temporary port. If at least 2 have arrived there the wait is SearchAnswered, otherwise
        // SearchCmd, and both end in SearchFoundTick.
        if (FTempTQMPortRxCount < 2 || FTempTQMPortState != TTQMst_Rx) {
            SetState(cmset_WaitBTFound);
            ArmTimerMs(FFixedWaits.SearchCmd);
        } else {
            SetTempTQMPortState(TTQMst_Ready);
            SetState(cmset_WaitBTFound);
            ArmTimerMs(FFixedWaits.SearchAnswered);
        }
        break;
    case 111:
        SetTempTQMPortState(TTQMst_FreePortAndIdle);
        break;
    default: break;
    }
}

void TCustomComportTQM719::SwitchTimeTick()
{
    // The end of this wait is no timeout error. The temporary port does the switching and sets
    // this engine's mode through its handlers, so the step after this one looks at the mode to
    // learn whether it worked.
    SetState(cmest_Ready);
    Log(QStringLiteral("ACK"), QStringLiteral("Wait \"SwitchToBTCommMode\" timer elapsed, step next cmd..."));
    if (FSimpleCmdListProcessing) {
        SetState(cmest_IdleNextCmd);
        GoToNextStepOrEnd();
        return;
    }
    SetState(cmest_Idle);
    AutomaticClose();
}

void TCustomComportTQM719::AutomaticClose()
{
    // A Bluetooth LE link goes by its own setting, whoever opened it, while a serial port is
    // closed here just when this class opened it (FImOpenedThePort). On both paths a running list
    // holds the close back until CmdListComplete agrees.
    if (IsBLEPath()) {
        if (FBluetoothBLSettings->ClosePortAfterFinishCmd() && BLELinkConnected() && !FInTransaction
            && (!FSimpleCmdListProcessing || CmdListComplete()))
            BLEClose(true);
        return;
    }
    const bool bt = FCommandEngine->CommunicationMode() == tqmCommMode_BTSerialPort;
    const bool wanted = bt ? FCommandSendSettings.count(CmdSendSet_BTClosePortAutoAfterSendFinish) != 0
                           : FCommandSendSettings.count(CmdSendSet_ClosePortAutoAfterSendFinish) != 0;
    if (wanted && FImOpenedThePort && Connected() && !FInTransaction
        && (!FSimpleCmdListProcessing || CmdListComplete()))
        Close();
}

bool TCustomComportTQM719::SelfOpen()
{
    // False for a port that was already open: the result means opened by this call, and
    // StartTransaction keeps it in FImOpenedThePort.
    if (Connected())
        return false;
    // While this is set, DoException notes a command's port failure in FErrorAtImTryOpenPort and
    // leaves the report to this method, so a failed open is reported once.
    FImTryOpenPortProgress = true;
    FErrorAtImTryOpenPort = false;
    bool ok = Open() && Connected();
    if (FErrorAtImTryOpenPort) {
        ok = false;
        FErrorAtImTryOpenPort = false;
        if (Connected())
            Close();
        FImTryOpenPortProgress = false;
        ReportError(csErr_ImTryOpenPortButErrorAtOpen);
    }
    FImTryOpenPortProgress = false;
    FErrorAtImTryOpenPort = false;
    return ok;
}

void TCustomComportTQM719::DoException(TComPortFailure failure, const QString& msg, int32_t code, const QString& text)
{
    if (FApplyingLineSettings && failure == TComPortFailure::Other) {
        Log(QStringLiteral("WARNING"), QStringLiteral("The line did not take its settings: ") + text);
        return;
    }
    if (!FCommandModeActiveProgress) {
        TCustomComPort::DoException(failure, msg, code, text);
        return;
    }
    // Both timers and the DTR phase are dropped first, so no later tick writes to the failed port.
    StopTimer();
    FDTRTimer->SetEnabled(false);
    FDTRPhase = TDTRPhase::None;
    FInTransaction = false;
    if (FTempTQMFindBTPortProgressing) {
        SetTempTQMPortState(TTQMst_Idle);
        FCommandEngine->ClearFindModemBTSuccessedState();
    }
    const int last = FCommandEngine->LastReceivedCmdNum();
    // A failure that comes while an answer is still awaited is a real one, even if the last
    // received command was one of the four below.
    const bool waiting = FCommandEngineState != cmest_Idle && FCommandEngineState != cmest_IdleNextCmd
        && FCommandEngineState != cmest_Ready;
    if (!waiting && (last == 8 || last == 108 || last == 12 || last == 112)) {
        // The command that closes or reconfigures the port has been answered already.
        FActiveSavedOldComPortSettings = false;
        SetState(cmest_Idle);
        EndCmdList();
        return;
    }
    SetState(cmest_Failed);
    Log(QStringLiteral("Err"), QStringLiteral("Modem port error: ") + PortFailureText(msg, code, text));
    if (FImTryOpenPortProgress) {
        FErrorAtImTryOpenPort = true;
        SetState(cmest_Idle);
        return; // the self-open reports it
    }
    FailTransaction(csErr_UnknownError, QString());
}

void TCustomComportTQM719::DoAfterOpen()
{
    if (!FDTRChangeDisabled)
        SetDTR(false);
    if (Connected() && !FSimpleCmdListProcessing && FCommandEngineState == cmest_Idle) {
        // At most one of the two starts. The version read runs as a list and makes the port busy,
        // so settings sent right after it would be refused.
        if (FCommandSendSettings.count(CmdSendSet_ReadFWVerAndStatusAfterOpen))
            SendReadFwVerAndStatusCmdToModem();
        else if (FCommandSendSettings.count(CmdSendSet_SendSettingsAfterOpen))
            SendAllAdditionalConfigSettingsToModem();
    }
    TCustomComPort::DoAfterOpen();
    if (OnOpenedSuccesfull)
        OnOpenedSuccesfull(this, Connected());
}

void TCustomComportTQM719::DoBeforeClose()
{
    // Ownership ends with the close, whoever asked for it, so a port opened later by the user is
    // not closed by AutomaticClose.
    FImOpenedThePort = false;
    const int last = FCommandEngine->LastReceivedCmdNum();
    if (FCommandModeActiveProgress && last != 8 && last != 108 && !(IsBLEModulType() && SendCommandThroughBluetooth()))
        ClearBuffer(true, true);
    TCustomComPort::DoBeforeClose();
}

// ---------------------------------------------------------------- single operations

bool TCustomComportTQM719::RefuseWhenBusy()
{
    // The callers test this before they send, so a busy port gives csErr_DeviceBusy and not a
    // second report that the send failed.
    if (!IsDeviceBusy())
        return false;
    ReportError(csErr_DeviceBusy);
    return true;
}

void TCustomComportTQM719::SendResetCmdToModem()
{
    if (FCommandEngine->CommunicationMode() == tqmCommMode_BTSerialPort)
        return ReportError(csErr_ThisCmdNotImplementedThisCommMode);
    if (!RefuseWhenBusy() && !FCommandEngine->SendCMDResetDevice())
        ReportError(csErr_SendDataNotSuccessfull);
}

void TCustomComportTQM719::SendReadStatusCmdToModem()
{
    if (!RefuseWhenBusy() && !FCommandEngine->SendCMDGetStatus())
        ReportError(csErr_SendDataNotSuccessfull);
}

void TCustomComportTQM719::SendSwitchToBTSerialCommMode()
{
    // Depends on a version answer read before. Until then the module counts as missing and the
    // switch is refused as not compatible.
    if (!IsBluetoothModulPresent()) {
        Log(QStringLiteral("Err"), kNotCompatibleText);
        return ReportError(csErr_NotCompatibleDevice);
    }
    if (!RefuseWhenBusy() && !FCommandEngine->SendCMDSwitchToBTSerialCommMode())
        ReportError(csErr_SendDataNotSuccessfull);
}

void TCustomComportTQM719::SendAllAdditionalConfigSettingsToModem()
{
    if (!RefuseWhenBusy() && !FCommandEngine->SendCompleteConfigSettings(FAdditionalConfigSettings.get()))
        ReportError(csErr_SendDataNotSuccessfull);
}

// Module commands go over the USB port to a fitted module only.
void TCustomComportTQM719::SendModuleCommand(const std::function<bool()>& send)
{
    // The order decides which error is reported when more than one applies: busy, wrong mode, no
    // module, failed send. The send function runs inside this call, so the lambdas below may hold
    // their argument by reference.
    if (RefuseWhenBusy())
        return;
    if (FCommandEngine->CommunicationMode() == tqmCommMode_BTSerialPort)
        return ReportError(csErr_ThisCmdNotImplementedThisCommMode);
    if (!IsBluetoothModulPresent())
        return ReportError(csErr_NotCompatibleDevice);
    if (!send())
        ReportError(csErr_SendDataNotSuccessfull);
}

void TCustomComportTQM719::SendBTModulSetAdditionalNameCmdToModem(const QString& name)
{
    SendModuleCommand([&] { return FCommandEngine->SendCMDSetBTModuleName(name); });
}

void TCustomComportTQM719::SendBTModuleSetPSWCmdToModem(const QString& pin)
{
    SendModuleCommand([&] { return FCommandEngine->SendCMDSetBTModulePSW(pin); });
}

void TCustomComportTQM719::SendTurnOffCmdToModem()
{
    if (!RefuseWhenBusy() && !FCommandEngine->SendCMDModemTurnOff())
        ReportError(csErr_SendDataNotSuccessfull);
}

// ---------------------------------------------------------------- step-list runner

void TCustomComportTQM719::ClearCmdList()
{
    // Drops the steps without running end steps or sending an event, so the callers first make
    // sure that no list is running.
    FSimpleCmdItemsList.Clear();
    FSimpleCmdCmdIndex = -1;
    FSimpleCmdListProcessing = false;
    FSimpleCmdListEnding = false;
}

bool TCustomComportTQM719::StartCmdList()
{
    if (FSimpleCmdListProcessing || FSimpleCmdItemsList.Count() == 0 || FCommandEngineState != cmest_Idle)
        return false;
    FSimpleCmdCmdIndex = 0;
    // Set before the first step, because a control step goes on through NextStep, which refuses
    // when no list runs. The start event comes after that step, and a first step that fails sends
    // none.
    FSimpleCmdListProcessing = true;
    if (!ExecuteStep(0)) {
        FSimpleCmdListProcessing = false;
        return false;
    }
    if (OnCommandListStartProcess)
        OnCommandListStartProcess(this, FSimpleCmdItemsList.Count());
    return true;
}

bool TCustomComportTQM719::ExecuteStep(int index)
{
    TSimpleCmdItem* item = FSimpleCmdItemsList.Items(index);
    if (!item)
        return false;
    switch (item->ItemType()) {
    case SCmdIt_QueryFnc:
        if (item->HasQueryFnc())
            return item->ExecuteQueryFnc();
        return FCommandEngine->SendCmd(item->CmdNum(), item->QueryPValue());
    case SCmdIt_ControlFnc: {
        if (!item->HasControlFnc())
            return false;
        const int32_t r = item->ExecuteControlFnc();
        // A control step sends nothing itself: 0 goes to the next step, 1 jumps over it, another
        // value stops the list. In the version list, a 1 at index 2 moves the index to 3 and
        // NextStep takes 4; a 1 there moves it to 5, and as there is no step 6 the list goes to
        // its end.
        if (r == 0)
            return NextStep();
        if (r == 1) {
            ++FSimpleCmdCmdIndex;
            return NextStep();
        }
        return false;
    }
    case SCmdIt_EndFnc:
        // For an end step with a condition, 0 sends its command and 1 passes on to the next step,
        // which must be an end step too and directly follow this one.
        if (item->HasControlFnc()) {
            const int32_t r = item->ExecuteControlFnc();
            if (r == 0)
                return item->HasQueryFnc() ? item->ExecuteQueryFnc()
                                           : FCommandEngine->SendCmd(item->CmdNum(), item->QueryPValue());
            if (r == 1) {
                TSimpleCmdItem* next = FSimpleCmdItemsList.Items(index + 1);
                if (next && next->ItemType() == SCmdIt_EndFnc) {
                    ++FSimpleCmdCmdIndex;
                    return ExecuteStep(index + 1);
                }
            }
            return false;
        }
        return item->ExecuteEndFnc() != kNoEndFnc;
    }
    return false;
}

bool TCustomComportTQM719::NextStep()
{
    if (!FSimpleCmdListProcessing)
        return false;
    TSimpleCmdItem* next = FSimpleCmdItemsList.Items(FSimpleCmdCmdIndex + 1);
    // End steps are not part of the normal course. Stopping before them gives false, and the
    // caller then runs EndCmdList, which starts them.
    if (!next || next->ItemType() == SCmdIt_EndFnc)
        return false;
    ++FSimpleCmdCmdIndex;
    if (OnCommandListProcessing)
        OnCommandListProcessing(this, FSimpleCmdCmdIndex);
    return ExecuteStep(FSimpleCmdCmdIndex);
}

void TCustomComportTQM719::GoToNextStepOrEnd()
{
    // An end step that sent a command continues with the following end steps.
    if (FSimpleCmdListEnding) {
        ++FSimpleCmdCmdIndex;
        EndCmdList();
        return;
    }
    if (!NextStep())
        EndCmdList();
}

bool TCustomComportTQM719::CmdListComplete()
{
    const int count = FSimpleCmdItemsList.Count();
    TSimpleCmdItem* last = FSimpleCmdItemsList.LastItem();
    return FSimpleCmdCmdIndex <= 0 || count == 0 || (last && count - 1 >= FSimpleCmdCmdIndex && last->Executed())
        || FSimpleCmdCmdIndex >= count;
}

void TCustomComportTQM719::EndCmdList()
{
    // A step may end the list itself and then return false, which makes its caller try to end it
    // again. The second call stops here.
    if (!FSimpleCmdListProcessing)
        return;
    const int count = FSimpleCmdItemsList.Count();
    if (FSimpleCmdCmdIndex < count) {
        // Goes from the present step to the first end step. In the search list a failure at index
        // 1 runs the index up to 8; if the condition of that step gives 1, the end step at 9 runs
        // in its place. The lower limit of 0 covers an index of -1.
        while (FSimpleCmdCmdIndex < count
               && FSimpleCmdItemsList.Items(std::max(0, FSimpleCmdCmdIndex))->ItemType() != SCmdIt_EndFnc)
            ++FSimpleCmdCmdIndex;
        if (FSimpleCmdCmdIndex < count && ExecuteStep(FSimpleCmdCmdIndex) && !CmdListComplete()
            && FCommandModeActiveProgress) {
            // That end step sent a command: the remaining end steps run after its answer.
            FSimpleCmdListEnding = true;
            return;
        }
    }
    // The result is read before the steps are cleared, and the list is gone and the state idle
    // before the event, so its handler can start a new list.
    const bool ok = FSimpleCmdItemsList.IsAllItemExecuteSuccessed();
    FSimpleCmdListProcessing = false;
    FSimpleCmdListEnding = false;
    FSimpleCmdItemsList.Clear();
    FSimpleCmdCmdIndex = -1;
    SetState(cmest_Idle);
    if (OnCommandListProcessEnd)
        OnCommandListProcessEnd(this, ok);
    AutomaticClose();
}

int32_t TCustomComportTQM719::ModulePresentDecision()
{
    return FCommandEngine->IsBLEModulNewCmdType() && IsBluetoothModulPresent() ? 0 : 1;
}

// ---------------------------------------------------------------- the lists

void TCustomComportTQM719::SendReadFwVerAndStatusCmdToModem()
{
    if (RefuseWhenBusy())
        return;
    ClearCmdList();
    FSimpleCmdItemsList.AddNewCmdItem(2, -1);
    FSimpleCmdItemsList.AddNewCmdItem(1, -1);
    FSimpleCmdItemsList.AddNewControlItem(0, [this] { return ModulePresentDecision(); });
    // The preset 0 stands until AnswerTick writes a code from an answer. A step that is skipped or
    // stays silent thus does not show the -1 that marks silence in the port test list.
    FSimpleCmdItemsList.AddNewCmdItem(13, -1).SetErrorCode(0);
    FSimpleCmdItemsList.AddNewControlItem(0, [this] { return ModulePresentDecision(); });
    FSimpleCmdItemsList.AddNewCmdItem(15, -1).SetErrorCode(0);
    if (!StartCmdList())
        ReportError(csErr_SendDataNotSuccessfull);
}

void TCustomComportTQM719::SendAllSettingsWithBTMASettingsToModem()
{
    if (RefuseWhenBusy())
        return;
    ClearCmdList();
    // 255 is not sent from here as a command number: this step has its own send function, and
    // ExecuteStep uses that in place of the number.
    FSimpleCmdItemsList.AddNewCmdItem(255, -1, [this] {
        return FCommandEngine->SendCompleteConfigSettings(FAdditionalConfigSettings.get());
    });
    if (IsBluetoothModulPresent() && BTModulAdditionalConfigSettings()->IsChanged()
        && FCommandEngine->CommunicationMode() == tqmCommMode_USBSerialPort)
        FSimpleCmdItemsList.AddNewCmdItem(9, -1);
    StartCmdList();
}

void TCustomComportTQM719::SendSwitchToUsbSerialCommMode()
{
    if (FCommandEngine->CommunicationMode() != tqmCommMode_BTSerialPort)
        return;
    if (RefuseWhenBusy())
        return;
    ClearCmdList();
    FSimpleCmdItemsList.AddNewCmdItem(108, -1);
    // An end step runs after a failure too, so the caller hears the outcome either way: true if
    // the engine is back in USB mode, together with the user's port name.
    FSimpleCmdItemsList.AddNewEndItem(108, -1, {}, {}, [this] {
        if (OnSerialCommModeChange)
            OnSerialCommModeChange(this, FCommandEngine->CommunicationMode() == tqmCommMode_USBSerialPort,
                                   FUserComPortSettings.Port);
        return 0;
    });
    if (!StartCmdList())
        ReportError(csErr_SendDataNotSuccessfull);
}

void TCustomComportTQM719::SendSwitchToBTSerialCommModeWithBTPortPTest(const QString& aBTPortName)
{
    if (FCommandEngine->CommunicationMode() == tqmCommMode_BTSerialPort || aBTPortName.isEmpty() || IsBLEModulType())
        return;
    if (RefuseWhenBusy())
        return;
    // Kept in a field because the steps run after this function has returned. They query the
    // modem, turn its module on if needed, switch it and then query it once more through the
    // Bluetooth port; the end steps undo a switch that got no answer there and report the result.
    FBTPortNameAtSwitchToBTSerialCommMode = aBTPortName;
    ClearCmdList();
    FSimpleCmdItemsList.AddNewCmdItem(1, -1);
    FSimpleCmdItemsList.AddNewCmdItem(2, -1);
    FSimpleCmdItemsList.AddNewControlItem(0, [this] {
        if (IsBluetoothModulPresent())
            return 0;
        Log(QStringLiteral("Err"), kNotCompatibleText);
        ReportError(csErr_NotCompatibleDevice);
        return kStepStop;
    });
    FSimpleCmdItemsList.AddNewControlItem(0, [this] {
        return FCommandEngine->ConfigSettings()->BluetoothModuleMode() == tqmBTMode_On ? 1 : 0;
    });
    FSimpleCmdItemsList.AddNewCmdItem(7, 1);
    FSimpleCmdItemsList.AddNewCmdItem(8, -1, [this] { return PortTestAndSwitchStep(); }).SetErrorCode(0);
    // The modem took the switch; the chosen port must now answer as its
    // Bluetooth side. Another modem's port, or one of none, stays silent.
    FSimpleCmdItemsList.AddNewControlItem(0, [this] {
        return FCommandEngine->CommunicationMode() == tqmCommMode_BTSerialPort ? 0 : kStepStop;
    });
    // The index of the query added next, here 7. The end steps look up its error code to see
    // whether the modem answered on the Bluetooth port; they hold the index by value, because they
    // run later.
    const int statusStep = FSimpleCmdItemsList.Count();
    FSimpleCmdItemsList.AddNewCmdItem(1, -1);
    FSwitchBackSent = FSwitchBTPortWasSilent = false;
    FSimpleCmdItemsList.AddNewEndItem(
        108, -1, [this] { return SwitchBackAfterSilentBTPortStep(); },
        [this, statusStep] {
            const TSimpleCmdItem* status = FSimpleCmdItemsList.Items(statusStep);
            // Silence alone is not enough, since a list that stopped early did not reach that
            // query either. The mode must also show that the modem did switch, and FSwitchBackSent
            // keeps the switch back from going out twice.
            const bool silent = status && status->ErrorCode() == -1;
            return !FSwitchBackSent && silent && FCommandEngine->CommunicationMode() == tqmCommMode_BTSerialPort ? 0 : 1;
        },
        {});
    FSimpleCmdItemsList.AddNewEndItem(8, -1, {}, {}, [this, statusStep] {
        const TSimpleCmdItem* status = FSimpleCmdItemsList.Items(statusStep);
        const bool answered = status && status->ErrorCode() != -1;
        const bool switched = answered && FCommandEngine->CommunicationMode() == tqmCommMode_BTSerialPort;
        if (!answered && FCommandEngine->CommunicationMode() == tqmCommMode_BTSerialPort)
            Log(QStringLiteral("Err"), QStringLiteral("The modem did not confirm the switch back to USB serial mode: it may "
                                                      "stay in Bluetooth serial mode until it is switched off and on."));
        SetTempTQMPortState(TTQMst_FreePortAndIdle);
        // RestoreAfterPortTest clears FPortMovedForSwitch itself, so a port that an earlier
        // failure has already moved back is not closed and opened again.
        if (!switched && FPortMovedForSwitch)
            RestoreAfterPortTest();
        FPortMovedForSwitch = false;
        FSwitchBTPortWasSilent = FSwitchBackSent;
        if (OnSerialCommModeChange)
            OnSerialCommModeChange(this, switched, FBTPortNameAtSwitchToBTSerialCommMode);
        if (switched && OnCommandSuccessfull)
            OnCommandSuccessfull(this, 8);
        return 0;
    });
    if (!StartCmdList()) {
        FBTPortNameAtSwitchToBTSerialCommMode.clear();
        ReportError(csErr_SendDataNotSuccessfull);
    }
}

bool TCustomComportTQM719::SendFindBTModulCmdToModem(const QString& aBTPortName)
{
    if (FCommandEngine->CommunicationMode() == tqmCommMode_BTSerialPort || IsBLEModulType()) {
        ReportError(csErr_NotCompatibleDevice);
        return false;
    }
    if (IsDeviceBusy() || FTempTQMPortState != TTQMst_Idle) {
        ReportError(csErr_DeviceBusy);
        return false;
    }
    FTempUsbSerPortName = aBTPortName;
    FTempTQMRetryCount = 0;
    FTempTQMFindBTPortProgressing = false;
    ClearCmdList();
    // Gives 0 when this search turned the module on and it is still on. The normal step then turns
    // it off again, and the end step does so when the list broke off earlier. Once the module is
    // off, the end step's question gives 1 and just the final report runs.
    auto moduleWasSwitchedOn = [this] {
        return !FTempTQMBeforeBTOnState && FCommandEngine->ConfigSettings()->BluetoothModuleMode() == tqmBTMode_On ? 0 : 1;
    };
    FSimpleCmdItemsList.AddNewCmdItem(1, -1);
    FSimpleCmdItemsList.AddNewCmdItem(2, -1);
    FSimpleCmdItemsList.AddNewControlItem(0, [this] { return IsBluetoothModulPresent() ? 0 : kStepStop; });
    FSimpleCmdItemsList.AddNewControlItem(0, [this] {
        // The state from before the search is remembered, so a module that was already on stays
        // on. The 1 also skips the command that would turn it on.
        FTempTQMBeforeBTOnState = FCommandEngine->ConfigSettings()->BluetoothModuleMode() == tqmBTMode_On;
        return FTempTQMBeforeBTOnState ? 1 : 0;
    });
    FSimpleCmdItemsList.AddNewCmdItem(7, 1);
    FSimpleCmdItemsList.AddNewCmdItem(11, -1, [this] { return SearchStep(); });
    FSimpleCmdItemsList.AddNewControlItem(0, moduleWasSwitchedOn);
    FSimpleCmdItemsList.AddNewCmdItem(7, 0);
    FSimpleCmdItemsList.AddNewEndItem(7, 0, [this] { return FCommandEngine->SendCmd(7, 0); }, moduleWasSwitchedOn, {});
    FSimpleCmdItemsList.AddNewEndItem(11, -1, {}, {}, [this] {
        const bool found = FCommandEngine->FindModemBTSuccessed();
        FTempTQMFindBTPortProgressing = false;
        SetTempTQMPortState(TTQMst_FreePortAndIdle);
        if (OnFindBTModemEnd)
            OnFindBTModemEnd(this, found, FTempUsbSerPortName);
        return 0;
    });
    return StartCmdList();
}

// ---------------------------------------------------------------- temporary port

void TCustomComportTQM719::SetTempTQMPortState(TTempTQMPortState s)
{
    if (s == TTQMst_FreePortAndIdle) {
        if (FTempTQMPort) {
            // Freed later: this may run inside one of its own notifications.
            TTQM719ComPort* p = FTempTQMPort.release();
            // These handlers go before the close, so closing cannot report back through them.
            p->OnRxChar = nullptr;
            p->OnException = nullptr;
            p->Close();
            p->deleteLater();
        }
        s = TTQMst_Idle;
    }
    FTempTQMPortState = s;
}

TTQM719ComPort* TCustomComportTQM719::MakeTempPort()
{
    // An existing temporary port is reused with the settings of its last use, so both users set
    // what they need after this call.
    if (!FTempTQMPort)
        FTempTQMPort = std::make_unique<TTQM719ComPort>();
    FTempTQMPort->OnLogMsg = OnLogMsg;
    FTempTQMPort->OnException = [this](TObject*, TComPortFailure, const QString& msg, int32_t code, const QString& text) {
        Log(QStringLiteral("Err"), QStringLiteral("Error \"Temporary\" port: ") + PortFailureText(msg, code, text));
    };
    return FTempTQMPort.get();
}

bool TCustomComportTQM719::SearchStep()
{
    FTempTQMBOpenedPort = false;
    FCommandEngine->ClearFindModemBTSuccessedState();
    const QString candidate = FTempUsbSerPortName.isEmpty() ? FCommandEngineBTComPortSettings.Port : FTempUsbSerPortName;
    TTQM719ComPort* temp = MakeTempPort();
    // A port left open by the previous try is closed, so the new try starts on a freshly opened
    // one.
    if (temp->Connected() && temp->Port() == candidate)
        temp->Close();
    // Setup for the first try of a search. Retries come back with the flag set and skip it.
    if (!FTempTQMFindBTPortProgressing) {
        FTempTQMFindBTPortProgressing = true;
        temp->SetCommandSendSettings({});
        FCommandEngineBTComPortSettings.ApplyToComport(temp, false);
        temp->SetSendCommandThroughBluetooth(false);
        temp->OnRxChar = [this](TObject*, int) { TempPortRx(); };
    }
    temp->SetPort(candidate);
    FTempTQMPortRxCount = 0;
    FTempTQMPortRxBuffer.fill(0);
    FTempTQMPortMinNeedRxCount = 2;
    if (!temp->Connected())
        temp->Open();
    if (temp->Connected()) {
        // Set before the command goes out, so TempPortRx keeps bytes that arrive right after it.
        // It would read them away in the idle state.
        SetTempTQMPortState(TTQMst_Wait);
        if (FCommandEngine->SendCmd(11, -1))
            return true;
        SetTempTQMPortState(TTQMst_Failed);
        SetTempTQMPortState(TTQMst_Idle);
        ReportError(csErr_SendDataNotSuccessfull);
        SetState(cmest_Idle);
        EndCmdList();
        return false;
    }
    SetTempTQMPortState(TTQMst_Failed);
    Log(QStringLiteral("Err"), QStringLiteral("\"Temporary\" port open error. (") + candidate + QStringLiteral(")"));
    SetTempTQMPortState(TTQMst_Idle);
    if (FSimpleCmdListProcessing) {
        SetState(cmest_IdleNextCmd);
        GoToNextStepOrEnd();
    } else {
        SetState(cmest_Idle);
    }
    return false;
}

void TCustomComportTQM719::TempPortRx()
{
    if (!FTempTQMPort)
        return;
    if (FTempTQMPortState == TTQMst_Wait)
        SetTempTQMPortState(TTQMst_Rx);
    const int room = static_cast<int>(FTempTQMPortRxBuffer.size()) - FTempTQMPortRxCount;
    int n = 0;
    if (FTempTQMPortState == TTQMst_Rx || FTempTQMPortState == TTQMst_Ready)
        n = FTempTQMPort->Read(FTempTQMPortRxBuffer.data() + FTempTQMPortRxCount, room);
    FTempTQMPortRxCount = static_cast<uint16_t>(FTempTQMPortRxCount + n);
    uint8_t drop[64];
    while (FTempTQMPort->Read(drop, sizeof drop) > 0) {
    }
}

void TCustomComportTQM719::SearchFoundTick()
{
    switch (FTempTQMPortState) {
    case TTQMst_Wait:
        SetTempTQMPortState(TTQMst_TimeOut);
        if (FTempTQMRetryCount < FTempTQMMaxRetryCount && FTempTQMFindBTPortProgressing) {
            ++FTempTQMRetryCount;
            // The waiting state has to be left before SearchStep, or SendEntry would refuse the
            // repeated command 11 as busy.
            SetState(cmest_IdleNextCmd);
            SearchStep();
            return;
        }
        SetTempTQMPortState(TTQMst_Failed);
        Log(QStringLiteral("Err"), QStringLiteral("No answer @ BT!"));
        if (FTempTQMPortRxCount > 0)
            Log(QStringLiteral("ACK"), QStringLiteral("Received@Timeout: ")
                                           + TQM719MaskedDump(FTempTQMPortRxBuffer.data(), FTempTQMPortRxCount, -1, false));
        SetTempTQMPortState(TTQMst_Idle);
        if (FSimpleCmdListProcessing) {
            SetState(cmest_IdleNextCmd);
            GoToNextStepOrEnd();
            return;
        }
        SetState(cmest_Idle);
        ReportError(csErr_NoAnswerTimeOut);
        EndCmdList();
        return;
    case TTQMst_Rx:
    case TTQMst_Ready:
        SetTempTQMPortState(TTQMst_Ready);
        // The bytes from the temporary port take the place of a normal answer, and cmest_Rx leads
        // the next tick to AnswerTick. The frame is thus processed like one received on this port.
        FCmdRxBuffer = FTempTQMPortRxBuffer;
        FCmdRxCount = FTempTQMPortRxCount;
        FCmdRxOverflow = false;
        SetState(cmest_Rx);
        ArmTimerMs(FFixedWaits.SearchAnswerGap);
        return;
    default:
        Log(QStringLiteral("Err"), QStringLiteral("Invalid state @ CmdEngineState=\"cmset_WaitBTFound\"!"));
        SetTempTQMPortState(TTQMst_FreePortAndIdle);
        SetState(cmest_Idle);
        ReportError(csErr_UnknownError);
        EndCmdList();
        return;
    }
}

bool TCustomComportTQM719::PortTestAndSwitchStep()
{
    // The ports change parts in this step: this one moves to the Bluetooth port, and a temporary
    // one takes over the USB port to send the switch command. The flag comes first, so that a
    // failing open is handled as part of a command.
    FCommandModeActiveProgress = true;
    FTempUsbSerPortName = Port();
    FCommandEngineBTComPortSettings.Port = FBTPortNameAtSwitchToBTSerialCommMode;
    // The old name and whether the port was open are noted before the move, since
    // RestoreAfterPortTest needs both.
    FTempTQMBOpenedPort = Connected();
    // The Bluetooth port must open: that proves it belongs to a live modem link.
    if (Connected())
        Close();
    TCustomComPort::SetPort(FBTPortNameAtSwitchToBTSerialCommMode);
    FPortMovedForSwitch = true;
    if (!SelfOpen()) {
        RestoreAfterPortTest();
        EndCmdList();
        return false;
    }
    SetState(cmest_IdleNextCmd);
    SetTempTQMPortState(TTQMst_Idle);
    TTQM719ComPort* temp = MakeTempPort();
    if (temp->Connected())
        temp->Close();
    temp->SetCommandSendSettings({ CmdSendSet_SendImmediately, CmdSendSet_OpenPortAutoIfNotOpen });
    temp->CommandEngineComPortSettings().Assign(&FCommandEngineComPortSettings);
    temp->CommandEngineBTComPortSettings().Port = FBTPortNameAtSwitchToBTSerialCommMode;
    temp->CommandEngineBTComPortSettings().UseUserComportSettings = true;
    temp->SetDevSubTypeID(2);
    temp->SetSendCommandThroughBluetooth(false);
    temp->SetPort(FTempUsbSerPortName);
    temp->CommandEngineComPortSettings().Port = FTempUsbSerPortName;
    temp->SetFixedWaits(FFixedWaits);
    temp->SetCommandTimeoutTime(FTimeOutTime);
    temp->SetCommandGapTime(FGapTime);
    temp->OnRxChar = nullptr;
    temp->OnCommandEngineError = [this](TObject*, TCommandSendError e) { TempPortFailed(e); };
    // Shows the temporary port's progress as if it were this port's own. Its cmest_Idle is passed
    // on while this port waits for the switch; at other times it takes this port to idle as well.
    temp->OnCommandEngineStateChanged = [this](TObject*, TCommandEngineState s) {
        if ((s != cmest_Idle || FCommandEngineState == cmest_WaitSwitchToBTSerialCommMode) && OnCommandEngineStateChanged)
            OnCommandEngineStateChanged(this, s);
        else if (s == cmest_Idle && FCommandEngineState != cmest_WaitSwitchToBTSerialCommMode)
            SetState(cmest_Idle);
    };
    // This engine did not send the switch, so its mode is set from what the temporary port's
    // answer showed. 108 is the way back, sent by SwitchBackAfterSilentBTPortStep.
    temp->OnCommandSuccessfull = [this](TObject* sender, uint16_t cmdNum) {
        auto* t = static_cast<TTQM719ComPort*>(sender);
        // The switch counts as done once the Bluetooth port answered (the list's end says so).
        if (cmdNum == 8 && t->CommunicationMode() == tqmCommMode_BTSerialPort && (t->ErrorAndStatus() & 0xFFFF) == 0)
            FCommandEngine->SetCommunicationModeState(tqmCommMode_BTSerialPort);
        else if (cmdNum == 108 && t->CommunicationMode() == tqmCommMode_USBSerialPort)
            FCommandEngine->SetCommunicationModeState(tqmCommMode_USBSerialPort);
    };
    // State and timer come before the send, because handlers of the temporary port may run during
    // it and look at this state.
    SetState(cmest_WaitSwitchToBTSerialCommMode);
    ArmTimer();
    if (temp->CommandEngine()->SendCMDSwitchToBTSerialCommMode())
        return true;
    StopTimer();
    SetState(cmest_IdleNextCmd);
    ReportError(csErr_SendDataNotSuccessfull);
    temp->Close();
    RestoreAfterPortTest();
    EndCmdList();
    return false;
}

bool TCustomComportTQM719::SwitchBackAfterSilentBTPortStep()
{
    // Set at the very start. If the temporary port fails, TempPortFailed ends the list while the
    // index still stands on this end step, and the flag then makes the step's condition pass on to
    // the last step and not try again.
    FSwitchBackSent = true;
    Log(QStringLiteral("Err"), QStringLiteral("The Bluetooth port %1 did not answer: it is not this modem's. "
                                              "The modem is switched back to USB serial mode.")
                                   .arg(FBTPortNameAtSwitchToBTSerialCommMode));
    TTQM719ComPort* temp = FTempTQMPort.get();
    if (!temp)
        return false;
    FCommandModeActiveProgress = true;
    // The state leads the timer to SwitchTimeTick, which goes on to the last end step. With 2
    // resends and a timeout of 1000 ms the sum below adds 3000 ms to the normal switch wait.
    SetState(cmest_WaitSwitchToBTSerialCommMode);
    // Long enough for the temporary port's resends too.
    ArmTimerMs(FFixedWaits.SwitchToBT + (FMaxRetryCount + 1) * FTimeOutTime);
    if (temp->CommandEngine()->SendCMDSwitchToUsbSerialCommMode())
        return true;
    StopTimer();
    SetState(cmest_IdleNextCmd);
    Log(QStringLiteral("Err"), QStringLiteral("The switch back to USB serial mode could not be sent: the modem stays in Bluetooth serial mode."));
    return false;
}

void TCustomComportTQM719::RestoreAfterPortTest()
{
    FPortMovedForSwitch = false;
    if (Connected())
        Close();
    // The base call changes the name without storing it as a choice of the user. The port is
    // opened again just when it was open before the test.
    TCustomComPort::SetPort(FTempUsbSerPortName);
    if (FTempTQMBOpenedPort)
        Open();
}

void TCustomComportTQM719::TempPortFailed(TCommandSendError e)
{
    // Read before the port is moved back, since closing and opening can change the state.
    const bool waiting = FCommandEngineState == cmest_WaitSwitchToBTSerialCommMode;
    RestoreAfterPortTest();
    if (waiting)
        StopTimer();
    SetState(cmest_Idle);
    ReportError(e);
    // The list stands at the port test: its end step reports the outcome.
    if (FSimpleCmdListProcessing) {
        FSimpleCmdListProcessing = true;
        EndCmdList();
    }
}

// ---------------------------------------------------------------- DTR flashing

void TCustomComportTQM719::FlashingStop()
{
    FFlashingTimer->SetEnabled(false);
    if (!FFlashingEnabled)
        return;
    // A running command owns DTR, so the level is set just when the port is idle. At rest it is
    // low, or raised when FDTRChangeDisabled is set.
    if (FCommandEngineState == cmest_Idle && !FCommandModeActiveProgress && Connected())
        SetDTR(FDTRChangeDisabled);
    FFlashingStateOn = false;
    // Undoes what FlashingDTR set up: closes a port that it opened itself, then puts back the name
    // that was in use before.
    if (FFlashingImOpenThePort) {
        Close();
        FFlashingImOpenThePort = false;
    }
    if (!FFlashingPortName.isEmpty()) {
        SetPort(FFlashingPortName);
        FFlashingPortName.clear();
    }
    FFlashingEnabled = false;
}

void TCustomComportTQM719::FlashingDTR(int32_t aCount, int32_t aDelay)
{
    if (SendCommandThroughBluetooth())
        return;
    if (aCount == 0) {
        FlashingStop();
        return;
    }
    if (!Connected() && FCommandSendSettings.count(CmdSendSet_OpenPortAutoIfNotOpen) && !FFlashingEnabled)
        FFlashingImOpenThePort = Open();
    if (!Connected() || FCommandEngineState != cmest_Idle || FCommandModeActiveProgress || FFlashingEnabled || aDelay <= 0)
        return;
    // One flash takes two ticks. For 3 flashes the count starts at 6: the ticks that bring it to
    // 5, 4, 3, 2 and 1 set DTR on, off, on, off, on, and the sixth reaches 0 and calls
    // FlashingStop, which sets the resting level. A negative request becomes -1 and goes on until
    // it is stopped.
    FFlashingCount = aCount > 0 ? aCount * 2 : -1;
    FFlashingTimer->SetInterval(static_cast<uint32_t>(aDelay));
    FFlashingStateOn = true;
    SetDTR(false);
    FFlashingEnabled = true;
    FFlashingTimer->SetEnabled(true);
}

void TCustomComportTQM719::FlashingDTR(const QString& aPortName, int32_t aCount, int32_t aDelay)
{
    if (FCommandEngineState == cmest_Idle && !FCommandModeActiveProgress && !FFlashingEnabled
        && !SendCommandThroughBluetooth()) {
        // An open port of another name is closed and its name kept. FlashingStop puts that name
        // back but does not open the port again.
        if (Connected() && Port() != aPortName) {
            FFlashingPortName = Port();
            Close();
        } else {
            FFlashingPortName.clear();
        }
        SetPort(aPortName);
    }
    FlashingDTR(aCount, aDelay);
}

void TCustomComportTQM719::OnFlashingTimer()
{
    if (FCommandModeActiveProgress || !Connected() || !FFlashingEnabled) {
        FFlashingTimer->SetEnabled(false);
        return;
    }
    if (FFlashingCount > 0)
        --FFlashingCount;
    if (FFlashingCount > 0 || FFlashingCount == -1) {
        SetDTR(FFlashingStateOn);
        FFlashingStateOn = !FFlashingStateOn;
        return;
    }
    FlashingStop();
}

// ---------------------------------------------------------------- Bluetooth LE path

void TCustomComportTQM719::MakeBLELink(std::unique_ptr<TBluetoothLEBackend> backend)
{
    if (FBLELink) {
        // The old link's events must not reach us once it is replaced.
        FBLELink->OnLog = nullptr;
        FBLELink->OnStartConnecting = nullptr;
        FBLELink->OnConnectingEnd = nullptr;
        FBLELink->OnReceived = nullptr;
        FBLELink->OnDisconnected = nullptr;
    }
    // During destruction the old link is merely cut off from this object. At other times a null
    // backend still gives a new link object, which BLEClose allows for by testing Backend.
    if (!backend && FDestroying)
        return;
    FBLELink = std::make_unique<TBluetoothLELink>(std::move(backend));
    FBLELink->BluetoothBLSettings()->Assign(FBluetoothBLSettings.get());
    FBLELink->OnLog = [this](const QString& tag, const QString& text) {
        Log(tag == QLatin1String("ERR") ? QStringLiteral("Err") : QString(), text);
    };
    FBLELink->OnStartConnecting = [this] { DoBeforeOpen(); };
    FBLELink->OnConnectingEnd = [this](bool ok) { BLEConnectResult(ok); };
    FBLELink->OnReceived = [this](const QByteArray& bytes) { BLEReceived(bytes); };
}

void TCustomComportTQM719::SetBluetoothLEBackend(std::unique_ptr<TBluetoothLEBackend> backend)
{
    // A close still being awaited belongs to the old backend. Its timer and flags have to go, or
    // BLEConnect would hold back the first connect on the new one.
    FBLECloseWaitTimer.stop();
    FBLConnectClosingProgress = false;
    FBLEConnectAfterClose = false;
    MakeBLELink(std::move(backend));
}

void TCustomComportTQM719::SetBluetoothBLSettings(const TTQM719BluetoothBLSettings* value)
{
    if (value)
        FBluetoothBLSettings->Assign(value);
}

bool TCustomComportTQM719::IsBLEPath() const
{
    return IsBLEModulType() && FCommandEngine->CommunicationMode() == tqmCommMode_BTSerialPort
        && FCommandEngine->SendCommandThroughBluetooth();
}

void TCustomComportTQM719::SetForcedBLEMode(bool aEnabled)
{
    if (aEnabled) {
        FDevSubTypeID = 2001; // without the mode switch of SetDevSubTypeID
        FCommandEngine->SetSendCommandThroughBluetooth(true);
        FCommandEngine->SetCommunicationModeState(tqmCommMode_BTSerialPort);
    } else {
        // The device type stays as it is; the way back to USB is made by the send flag and the
        // mode alone.
        FCommandEngine->SetSendCommandThroughBluetooth(false);
        FCommandEngine->SetCommunicationModeState(tqmCommMode_USBSerialPort);
    }
}

void TCustomComportTQM719::CloseForcedBLEConnection(bool aWaitDisconnect)
{
    BLEClose(aWaitDisconnect);
}

// False when connected or discovering already; otherwise the result comes
// through BLEConnectResult (at once when the attempt cannot start).
bool TCustomComportTQM719::BLEConnect()
{
    if (FBLELink->Connected() || FBLELink->DiscoveringIsProgress())
        return false;
    if (FBLConnectClosingProgress) {
        FBLEConnectAfterClose = true; // starts once the device has let go
        return true;
    }
    // Each attempt uses the settings as they are now.
    FBLELink->BluetoothBLSettings()->Assign(FBluetoothBLSettings.get());
    FBLELink->Open(false);
    return true;
}

void TCustomComportTQM719::BLEConnectResult(bool ok)
{
    if (FDestroying)
        return;
    // A command waiting for the link is ended first, so its error is reported before the result of
    // the open.
    if (!ok)
        BLENotConnected();
    if (OnOpenedSuccesfull)
        OnOpenedSuccesfull(this, ok);
    if (!ok)
        return;
    // Taken and cleared before the send, so one connect sends the waiting request once. The state
    // check below leaves out a command that has ended in the meantime.
    const bool pending = FSendDataBytesAfterConnectOn;
    FSendDataBytesAfterConnectOn = false;
    if (pending && FBluetoothBLSettings->EnabledAutoReConnect() && FCommandEngineState == cmest_WaitConnectTo)
        BLESendPending();
}

// A command that cannot reach the modem ends with "port not open", so its
// caller always hears how it ended.
void TCustomComportTQM719::BLENotConnected()
{
    // Noted first, because SetState with cmest_Idle clears the flag, and the error is to be
    // reported just when a command was waiting.
    const bool command = FCommandModeActiveProgress;
    StopTimer();
    FSendDataBytesAfterConnectOn = false;
    FInTransaction = false;
    Log(QStringLiteral("Err"), QStringLiteral("BLE not connected!"));
    if (!command && FCommandEngineState == cmest_Idle)
        return;
    SetState(cmest_Failed);
    SetState(cmest_Idle);
    if (command)
        ReportError(csErr_DevicePortNotOpen);
    EndCmdList();
    AutomaticClose();
}

void TCustomComportTQM719::BLEWrite(bool retry)
{
    if (FBLELink->LinkUsable()) {
        BLEWriteNow(retry);
        return;
    }
    if (FBluetoothBLSettings->EnabledAutoReConnect()) {
        // The request stays in the send buffer while the link is made. Flag, state and guard timer
        // are set before BLEConnect, because the result may come back inside that call and depends
        // on them.
        FSendDataBytesAfterConnectOn = true;
        FBLEPendingIsRetry = retry;
        SetState(cmest_WaitConnectTo);
        ArmTimer();
        if (BLEConnect())
            return;
    }
    BLENotConnected();
}

void TCustomComportTQM719::BLEWriteNow(bool retry)
{
    SetState(cmest_Tx);
    FInTransaction = true;
    // A first send starts the count; a resend keeps it, so TimeOutTick still reaches its limit.
    if (!retry)
        FRetryCount = 0;
    Log(retry ? QStringLiteral("RETRY") : QStringLiteral("STX"), Dump(FCmdTxbuffer.data(), FCmdTxCount, false));
    const bool written = FBLELink->WriteFrame(QByteArray(reinterpret_cast<const char*>(FCmdTxbuffer.data()), FCmdTxCount));
    FLastCmdSendByteCount = written ? FCmdTxCount : 0;
    if (!written) {
        WriteFailed();
        return;
    }
    AfterWrite();
}

void TCustomComportTQM719::BLESendPending()
{
    // Also stops the connect guard, which runs on the same timer, and empties the answer buffer
    // after the reconnect.
    if (!PrepareAnswerBuffer())
        return;
    if (!FBLELink->LinkUsable()) {
        BLENotConnected();
        return;
    }
    // A resend that had to reconnect still counts as a resend: a modem that
    // keeps dropping the link cannot make the command go on for ever.
    BLEWriteNow(FBLEPendingIsRetry);
}

void TCustomComportTQM719::BLEReceived(const QByteArray& bytes)
{
    if (!FCommandModeActiveProgress || (FCommandEngineState != cmest_Wait && FCommandEngineState != cmest_Rx))
        return; // no answer is awaited: the bytes belong to no one
    // Stopped while the bytes are stored, so the gap is measured from the end of this block.
    StopTimer();
    if (FCommandEngineState == cmest_Wait)
        SetState(cmest_Rx);
    // Bytes beyond the answer buffer are dropped and make the answer fail as too long.
    const int room = static_cast<int>(FCmdRxBuffer.size()) - FCmdRxCount;
    const int n = std::min<int>(room, static_cast<int>(bytes.size()));
    std::memcpy(FCmdRxBuffer.data() + FCmdRxCount, bytes.constData(), n);
    FCmdRxCount = static_cast<uint16_t>(FCmdRxCount + n);
    if (n < bytes.size())
        FCmdRxOverflow = true;
    // Every notification re-arms the gap, so any answer ends.
    ArmTimer();
}

void TCustomComportTQM719::BLEConnectGuardTick()
{
    Log(QStringLiteral("Err"), QStringLiteral("BLE connect did not end in time!"));
    FBLEConnectAfterClose = false;
    // A connect still under way ends as failed and fails the command with it.
    FBLELink->Close();
    // If the close has already brought a failed result, BLENotConnected has run and this state is
    // over. The check keeps the command from being ended twice.
    if (FCommandEngineState == cmest_WaitConnectTo)
        BLENotConnected();
}

void TCustomComportTQM719::BLEClose(bool aWait)
{
    if (FBLConnectClosingProgress || !FBLELink)
        return;
    // Read before the close, because the wait below needs the id and the link may no longer have
    // it afterwards.
    const QString device = FBLELink->SelectedDevice();
    FBLConnectClosingProgress = true; // held while the link's own notices run
    FBLELink->Close();
    TBluetoothLEBackend* backend = FBLELink->Backend();
    // The device can stay connected for a while after the close. FBLConnectClosingProgress stays
    // set for that time, so BLEConnect just notes the wish to connect and BLECloseWaitTick starts
    // it.
    if (aWait && backend && !device.isEmpty() && backend->DeviceConnected(device)) {
        FBLEClosingDevice = device;
        FBLECloseWaitClock.start();
        FBLECloseWaitTimer.start(std::max(1, FFixedWaits.BLECloseWaitPoll));
        return;
    }
    FBLConnectClosingProgress = false;
    FBLEConnectAfterClose = false;
}

void TCustomComportTQM719::BLECloseWaitTick()
{
    TBluetoothLEBackend* backend = FBLELink ? FBLELink->Backend() : nullptr;
    // The wait has two ends: the device has let go, or BLECloseWait has run out. The second keeps
    // a device that does not let go from holding back new connects for ever.
    if (backend && backend->DeviceConnected(FBLEClosingDevice)
        && FBLECloseWaitClock.elapsed() < FFixedWaits.BLECloseWait) {
        FBLECloseWaitTimer.start(std::max(1, FFixedWaits.BLECloseWaitPoll));
        return;
    }
    FBLConnectClosingProgress = false;
    FBLEClosingDevice.clear();
    if (!FBLEConnectAfterClose)
        return;
    FBLEConnectAfterClose = false;
    // The command may have ended during the wait, so its state is checked before the connect that
    // was held back is started. If that connect cannot start, the command ends here as not
    // connected.
    if (FCommandEngineState == cmest_WaitConnectTo && !BLEConnect())
        BLENotConnected();
}
