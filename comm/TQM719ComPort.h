#pragma once
// Serial port of a TQM719 HART modem. Passes HART traffic through for the
// transport while no modem command runs; runs one modem command at a time
// (line settings of the command interface, DTR, answer time-out, end-of-answer
// gap, resends) and step lists of commands. Every wait is a timer state: the
// command and DTR timers are threaded TMyTimers whose ticks run on the main
// thread, the flashing timer runs on the event loop. A Bluetooth LE modem
// takes its commands over a Bluetooth LE link instead (IsBLEPath): frames go
// to its write characteristic, answers come as notifications, and a command
// on a closed link connects first.
#include "comm/BluetoothLELink.h"
#include "comm/ComPort.h"
#include "comm/MyBluetoothBLSettings.h"
#include "comm/TQM719CommandEngine.h"
#include "comm/TQM719SimpleCmdItems.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QString>
#include <QTimer>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <set>

class TMyTimer;
class TTQM719ComPort;

using TCommandBufferType = std::array<uint8_t, 128>;

enum TCommandEngineState {
    cmest_Idle, cmest_Tx, cmest_Wait, cmest_Rx, cmest_Ready, cmest_TimeOut, cmest_Failed, cmest_IdleNextCmd,
    cmset_WaitBTFound, cmest_WaitSwitchToBTSerialCommMode, cmest_WaitConnectTo,
};

enum TCommandSendSetting {
    CmdSendSet_SendImmediately,
    CmdSendSet_SendSettingsAfterOpen,
    CmdSendSet_OpenPortAutoIfNotOpen,
    CmdSendSet_ClosePortAutoAfterSendFinish,
    CmdSendSet_BTClosePortAutoAfterSendFinish,
    CmdSendSet_ReadFWVerAndStatusAfterOpen,
};
using TCommandSendSettings = std::set<TCommandSendSetting>;

enum TTempTQMPortState { TTQMst_Idle, TTQMst_Wait, TTQMst_Rx, TTQMst_Ready, TTQMst_TimeOut, TTQMst_Failed, TTQMst_FreePortAndIdle };

enum TCommandSendError {
    csErr_NoErrorCmdSuccessfull,
    csErr_DevicePortNotOpen,
    csErr_DeviceBusy,
    csErr_NoAnswerTimeOut,
    csErr_UnknowCommand,
    csErr_CommandLengthError,
    csErr_CommandChecksumError,
    csErr_IllegalCommandError,
    csErr_IllegalBaudError,
    csErr_NoDataFrameToSend,
    csErr_SendDataNotSuccessfull,
    csErr_FrameError,
    csErr_CommandSlaveError,
    csErr_NotCompatibleDevice,
    csErr_DevAnsweredErrorSeeErrorCode,
    csErr_ThisCmdNotImplementedThisCommMode,
    csErr_UnknownError,
    csErr_ImTryOpenPortButErrorAtOpen,
};

QString CommandSendErrorText(TCommandSendError e);
QString CommandEngineStateText(TCommandEngineState s);

// Line settings of the port (and its name) as a value that can be applied.
class TSLComportSettings : public TPersistent {
public:
    TBaudRate BaudRate = br9600;
    int32_t CustomBaudRate = 0;
    TParityBits Parity = prNone;
    TStopBits StopBits = sbOneStopBit;
    TDataBits DataBits = dbEight;
    QString Port;
    bool PortAutoApplyOn = true;

    bool LoadFromComport(const TCustomComPort* aComPort);
    bool ApplyToComport(TCustomComPort* aComPort, bool withPortName = true) const;
    bool Assign(const TPersistent* source) override;
};

class TCommandEComportSettings : public TSLComportSettings {
public:
    // Commands keep the user's line settings instead of these.
    bool UseUserComportSettings = false;
    bool Assign(const TPersistent* source) override;
};

// Fixed waits of the modem protocol; tests shorten them.
struct TTQM719FixedWaits {
    int32_t ModuleTextCmd = 2500; // answer time-out of 9, 10, 13, 15
    int32_t SearchCmd = 1000;     // answer time-out of 11 and 111, and the wait for the Bluetooth answer
    int32_t SearchAnswered = 600; // wait once the Bluetooth answer has begun
    int32_t SearchAnswerGap = 100;
    int32_t SwitchToBT = 500;
    int32_t DTRPause = 15;
    int32_t BLECloseWait = 3000;     // longest wait for the Bluetooth LE device to report the disconnect
    int32_t BLECloseWaitPoll = 20;
    int32_t BLEConnectGuard = 15000; // a connect that never ends fails the waiting command after this
};

// Settings of the modem's Bluetooth LE path: the link's settings (with a
// longer end-of-answer gap) and whether the link closes after each command.
// Created with the port, which it names as owner.
class TTQM719BluetoothBLSettings : public TMyBluetoothBLSettings {
public:
    explicit TTQM719BluetoothBLSettings(TCustomComPort* aComPort = nullptr);
    TCustomComPort* ComPort() const;
    bool IsUpdating() const { return UpdateInProgress(); }
    bool ClosePortAfterFinishCmd() const { return FClosePortAfterFinishCmd; }
    void SetClosePortAfterFinishCmd(bool v) { SetField(FClosePortAfterFinishCmd, v); }

protected:
    void Init() override;
    bool AssignTo(TPersistent* dest) const override;

private:
    bool FClosePortAfterFinishCmd = false;
};

using TOnCommandSendErrorEvent = std::function<void(TObject* Sender, TCommandSendError CommandSendError)>;
using TOnCommandEngineStateChangedEvent = std::function<void(TObject* Sender, TCommandEngineState CommandEngineState)>;
using TOnCommandSuccessfullEvent = std::function<void(TObject* Sender, uint16_t CmdNum)>;
using TOnCommandListStartProcessEvent = std::function<void(TObject* Sender, int32_t CmdListProgressCount)>;
using TOnCommandListProcessingEvent = std::function<void(TObject* Sender, int32_t ProgressPosition)>;
using TOnCommandListProcessEndEvent = std::function<void(TObject* Sender, bool SuccessfullEnd)>;
using TOnFindBTModemEndEvent = std::function<void(TObject* Sender, bool FoundBTSuccessfull, const QString& PortName)>;
using TOnSwitchToSerialCommModeEvent = std::function<void(TObject* Sender, bool SwitchToCommModeSuccesfull, const QString& PortName)>;

class TCustomComportTQM719 : public TCustomComPort {
public:
    explicit TCustomComportTQM719(QObject* owner = nullptr);
    ~TCustomComportTQM719() override;

    // ---- modem operations (results come as events)
    void SendResetCmdToModem();
    void SendReadStatusCmdToModem();
    void SendSwitchToBTSerialCommMode();
    void SendAllAdditionalConfigSettingsToModem();
    void SendBTModulSetAdditionalNameCmdToModem(const QString& aBTMAdditionalName);
    void SendBTModuleSetPSWCmdToModem(const QString& aBTMPSW);
    void SendTurnOffCmdToModem();
    // ---- step lists
    void SendReadFwVerAndStatusCmdToModem();
    void SendAllSettingsWithBTMASettingsToModem();
    void SendSwitchToUsbSerialCommMode();
    void SendSwitchToBTSerialCommModeWithBTPortPTest(const QString& aBTPortName);
    // The last such switch found its Bluetooth port silent and switched the modem back (or tried to).
    bool SwitchBTPortWasSilent() const { return FSwitchBTPortWasSilent; }
    bool SendFindBTModulCmdToModem(const QString& aBTPortName);

    bool IsBluetoothModulPresent() const;
    virtual bool IsShouldBeBluetoothModule() const;
    bool IsDeviceBusy() const;
    bool IsBLEModulType() const;
    bool IsBLEModulNewCmdType() const { return FCommandEngine->IsBLEModulNewCmdType(); }
    void SetDevSubTypeID(int32_t aDevSubTypeID);
    int32_t DevSubTypeID() const { return FDevSubTypeID; }

    void FlashingDTR(int32_t aCount, int32_t aFlashingDelayTimeInMSec);
    void FlashingDTR(const QString& aPortName, int32_t aCount, int32_t aFlashingDelayTimeInMSec);
    void FlashingDTROn(const QString& aPortName, int32_t aFlashingDelayTimeInMSec) { FlashingDTR(aPortName, -1, aFlashingDelayTimeInMSec); }
    void FlashingDTROff() { FlashingDTR(0, 0); }

    void SetPort(const QString& name) override;

    // ---- Bluetooth LE path
    // On: sub-type 2001, commands through Bluetooth, Bluetooth serial mode. Off:
    // USB mode (the sub-type stays).
    void SetForcedBLEMode(bool aEnabled);
    // Closes the link; with aWaitDisconnect the close holds (as a timer state)
    // until the device reports the disconnect or the wait ends.
    void CloseForcedBLEConnection(bool aWaitDisconnect);
    TTQM719BluetoothBLSettings* BluetoothBLSettings() const { return FBluetoothBLSettings.get(); }
    void SetBluetoothBLSettings(const TTQM719BluetoothBLSettings* value);
    // The platform side of the link (the Qt Bluetooth one by default).
    void SetBluetoothLEBackend(std::unique_ptr<TBluetoothLEBackend> backend);
    // Modem commands go over Bluetooth LE.
    bool IsBLEPath() const;
    bool BLELinkConnected() const { return FBLELink && FBLELink->Connected(); }
    bool BLEConnectClosingProgress() const { return FBLConnectClosingProgress; }
    bool SendDataBytesAfterConnectOn() const { return FSendDataBytesAfterConnectOn; }

    // ---- properties
    uint32_t ErrorAndStatus() const { return FCommandEngine->ErrorAndStatusWord(); }
    TTQM719CommandEngine* CommandEngine() const { return FCommandEngine.get(); }
    TCommandEComportSettings& CommandEngineComPortSettings() { return FCommandEngineComPortSettings; }
    TCommandEComportSettings& CommandEngineBTComPortSettings() { return FCommandEngineBTComPortSettings; }
    TSLComportSettings& UserComPortSettings() { return FUserComPortSettings; }
    // The editable copy, refreshed from the modem's last report while connected.
    TTQM719CmdEConfigSettings* AdditionalConfigSettings();
    TTQM719BTModulAdditionalSettings* BTModulAdditionalConfigSettings() const { return FCommandEngine->BTModulAdditionalSettings(); }
    void SetBluetoothModuleAdditionalName(const QString& name) { BTModulAdditionalConfigSettings()->SetBluetoothModulAdditionalName(name); }
    int32_t CommandGapTime() const { return FGapTime; }
    void SetCommandGapTime(int32_t ms) { if (ms > 0) FGapTime = ms; }
    int32_t CommandTimeoutTime() const { return FTimeOutTime; }
    void SetCommandTimeoutTime(int32_t ms) { if (ms > 0) FTimeOutTime = ms; }
    int32_t CommandMaxRetryCount() const { return FMaxRetryCount; }
    void SetCommandMaxRetryCount(int32_t n) { if (n >= 0 && n <= 10) FMaxRetryCount = n; }
    const TCommandSendSettings& CommandSendSettings() const { return FCommandSendSettings; }
    void SetCommandSendSettings(const TCommandSendSettings& s) { FCommandSendSettings = s; }
    void SetFixedWaits(const TTQM719FixedWaits& w) { FFixedWaits = w; }
    QString FWVersionInStr() const;
    TTQM719FWVersion FWVersion() const { return FCommandEngine->FWVersion(); }
    TTQM719CommunicationMode CommunicationMode() const { return FCommandEngine->CommunicationMode(); }
    TCommandEngineState CommandEngineState() const { return FCommandEngineState; }
    TCommandSendError LastCommandSendError() const { return FLastCommandSendErrorState; }
    bool ModeBTFindSuccessfull() const { return FCommandEngine->FindModemBTSuccessed(); }
    bool SendCommandThroughBluetooth() const;
    void SetSendCommandThroughBluetooth(bool value) { FCommandEngine->SetSendCommandThroughBluetooth(value); }
    bool DTRChangeDisabled() const { return FDTRChangeDisabled; }
    void SetDTRChangeDisabled(bool value) { FDTRChangeDisabled = value; }
    bool CommandModeActive() const { return FCommandModeActiveProgress; }
    bool SimpleCmdListProcessing() const { return FSimpleCmdListProcessing; }
    TTQM719ComPort* TempTQMPort() const { return FTempTQMPort.get(); }
    void SetOnException(decltype(TCustomComPort::OnException) handler) { OnException = std::move(handler); }

    TOnCommandSendErrorEvent OnCommandEngineError;
    TOnCommandEngineStateChangedEvent OnCommandEngineStateChanged;
    TOnCommandSuccessfullEvent OnCommandSuccessfull;
    TNotifyEvent OnModemTurnedOffSuccessfull;
    TOnFindBTModemEndEvent OnFindBTModemEnd;
    TOnSwitchToSerialCommModeEvent OnSerialCommModeChange;
    TOnCommandListStartProcessEvent OnCommandListStartProcess;
    TOnCommandListProcessingEvent OnCommandListProcessing;
    TOnCommandListProcessEndEvent OnCommandListProcessEnd;
    std::function<void(TObject* Sender, bool Success)> OnOpenedSuccesfull;

protected:
    void DoRxChar(int count) override;
    void DoAfterOpen() override;
    void DoBeforeClose() override;
    void DoException(TComPortFailure failure, const QString& msg, int32_t code, const QString& text) override;

private:
    enum class TDTRPhase { None, BeforeWrite, AfterWrite };

    // transaction
    void SendEntry(const uint8_t* data, int count);
    void StartTransaction();
    void WriteRequest(bool retry);
    void WriteNow(bool retry);
    void AfterWrite();
    void ArmTimer();
    void ArmTimerMs(int32_t ms);
    void StopTimer();
    void OnCommandTimer();
    void OnDTRTimer();
    void TimeOutTick();
    void AnswerTick();
    void AfterReply(int cmdNum);
    void SwitchTimeTick();
    void FailTransaction(TCommandSendError e, const QString& errText);
    void AutomaticClose();
    bool SelfOpen();
    void SetState(TCommandEngineState s);
    void ReportError(TCommandSendError e);
    void Log(const QString& tag, const QString& text);
    QString Dump(const uint8_t* data, int count, bool answer) const;
    int32_t AnswerTimeout() const;
    void SwitchToCommandSettings();
    void RestoreUserSettings();
    void ApplyLineSettings(const TSLComportSettings& settings, bool withPortName);
    bool RefuseWhenBusy();
    void SendModuleCommand(const std::function<bool()>& send);
    // step lists
    void ClearCmdList();
    bool StartCmdList();
    bool ExecuteStep(int index);
    bool NextStep();
    void GoToNextStepOrEnd();
    void EndCmdList();
    bool CmdListComplete();
    TSimpleCmdItem* RunningStep() { return FSimpleCmdItemsList.Items(FSimpleCmdCmdIndex); }
    int32_t ModulePresentDecision();
    // temporary port
    void SetTempTQMPortState(TTempTQMPortState s);
    TTQM719ComPort* MakeTempPort();
    bool SearchStep();
    void SearchFoundTick();
    void TempPortRx();
    bool PortTestAndSwitchStep();
    // The chosen Bluetooth port stayed silent after the switch: back to USB
    // serial mode over the USB port, through the temporary port.
    bool SwitchBackAfterSilentBTPortStep();
    void TempPortFailed(TCommandSendError e);
    void RestoreAfterPortTest();
    // flashing
    void FlashingStop();
    void OnFlashingTimer();
    // Bluetooth LE path
    bool PrepareAnswerBuffer();
    void WriteFailed();
    void MakeBLELink(std::unique_ptr<TBluetoothLEBackend> backend);
    bool BLEConnect();
    void BLEConnectResult(bool ok);
    void BLEWrite(bool retry);
    void BLEWriteNow(bool retry);
    void BLESendPending();
    void BLENotConnected();
    void BLEReceived(const QByteArray& bytes);
    void BLEClose(bool aWait);
    void BLECloseWaitTick();
    void BLEConnectGuardTick();

    std::unique_ptr<TTQM719CommandEngine> FCommandEngine;
    std::unique_ptr<TMyTimer> FCommandTimeOutTimer;
    std::unique_ptr<TMyTimer> FDTRTimer;
    std::unique_ptr<TMyTimer> FFlashingTimer;
    bool FCommandModeActiveProgress = false;
    TCommandEngineState FCommandEngineState = cmest_Idle;
    TCommandEComportSettings FCommandEngineComPortSettings;
    TCommandEComportSettings FCommandEngineBTComPortSettings;
    TSLComportSettings FUserComPortSettings;
    TCommandSendError FLastCommandSendErrorState = csErr_NoErrorCmdSuccessfull;
    int32_t FDevSubTypeID = 0;
    TCommandSendSettings FCommandSendSettings;
    bool FImTryOpenPortProgress = false;
    bool FErrorAtImTryOpenPort = false;
    bool FImOpenedThePort = false;
    int32_t FGapTime = 220;
    int32_t FTimeOutTime = 220;
    int32_t FMaxRetryCount = 3;
    int32_t FRetryCount = 0;
    TTQM719FixedWaits FFixedWaits;
    TDTRPhase FDTRPhase = TDTRPhase::None;
    bool FDTRRetry = false;
    TCommandBufferType FCmdRxBuffer {};
    TCommandBufferType FCmdTxbuffer {};
    uint16_t FCmdRxCount = 0;
    uint16_t FCmdTxCount = 0;
    bool FCmdRxOverflow = false;
    bool FInTransaction = false;
    int32_t FLastCmdSendByteCount = 0;
    int32_t FFlashingCount = -1;
    bool FFlashingStateOn = false;
    bool FFlashingEnabled = false;
    bool FFlashingImOpenThePort = false;
    QString FFlashingPortName;
    bool FDTRChangeDisabled = false;
    bool FActiveSavedOldComPortSettings = false;
    bool FApplyingLineSettings = false;
    std::unique_ptr<TTQM719CmdEConfigSettings> FAdditionalConfigSettings;
    // step lists
    TSimpleCmdItems FSimpleCmdItemsList;
    bool FSimpleCmdListProcessing = false;
    bool FSimpleCmdListEnding = false;
    int32_t FSimpleCmdCmdIndex = -1;
    // temporary port
    QString FTempUsbSerPortName;
    std::unique_ptr<TTQM719ComPort> FTempTQMPort;
    TTempTQMPortState FTempTQMPortState = TTQMst_Idle;
    bool FTempTQMBOpenedPort = false;
    TCommandBufferType FTempTQMPortRxBuffer {};
    uint16_t FTempTQMPortRxCount = 0;
    uint16_t FTempTQMPortMinNeedRxCount = 0;
    bool FTempTQMFindBTPortProgressing = false;
    int32_t FTempTQMMaxRetryCount = 2;
    int32_t FTempTQMRetryCount = 0;
    bool FTempTQMBeforeBTOnState = false;
    QString FBTPortNameAtSwitchToBTSerialCommMode;
    bool FPortMovedForSwitch = false; // this port stands on the Bluetooth name for the switch's test
    bool FSwitchBackSent = false;
    bool FSwitchBTPortWasSilent = false;
    // Bluetooth LE path
    std::unique_ptr<TTQM719BluetoothBLSettings> FBluetoothBLSettings;
    std::unique_ptr<TBluetoothLELink> FBLELink;
    bool FSendDataBytesAfterConnectOn = false;
    bool FBLEPendingIsRetry = false;
    bool FBLConnectClosingProgress = false;
    bool FBLEConnectAfterClose = false;
    QString FBLEClosingDevice;
    QElapsedTimer FBLECloseWaitClock;
    QTimer FBLECloseWaitTimer;
    bool FDestroying = false;
};

class TTQM719ComPort : public TCustomComportTQM719 {
public:
    using TCustomComportTQM719::TCustomComportTQM719;
};
