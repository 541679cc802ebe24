#pragma once
// The TQM719 modem's own command set: one-byte binary commands with an 8-bit sum
// (configuration, status, firmware, reset, switch to Bluetooth serial mode) and
// the "AT+" text commands of its Bluetooth module. Builds request frames and
// decodes replies into the configuration, the module settings and the firmware
// version; the modem port sends the frames and times the answers.
#include "comm/BaseCommandEngine.h"
#include "core/UpdateBracket.h"

#include <QString>

#include <cstdint>
#include <memory>

enum TTQM719ModemMode { tqmMMode_HART, tqmMMode_ServiceIntf };
enum TTQM719SerIntfBaud {
    tqmServIntfBaudRate38400,
    tqmServIntfBaudRate57600,
    tqmServIntfBaudRate115200,
    tqmServIntfBaudRate230400,
    tqmServIntfBaudRate460800,
    tqmServIntfBaudRate921600,
};
enum TTQM719LPRSMode { tqmLPRSMode_RSOnlyOff, tqmLPRSMode_RSOnlyOn, tqmLPRSMode_LoopPowerOffRSOff, tqmLPRSMode_LoopPowerOnRSOn };
enum TTQM719BluetoothModulMode { tqmBTMode_Off, tqmBTMode_On };
enum TTQM719CommunicationMode { tqmCommMode_USBSerialPort, tqmCommMode_BTSerialPort };

struct TTQM719FWVersion {
    uint8_t MajorVer = 0;
    uint8_t MinorVer = 0;
};

// Special command bytes (their bits 0-1 are never a valid operating mode).
constexpr uint8_t kTQM719CmdReset = 0x00;
constexpr uint8_t kTQM719CmdSwitchToBT = 0x03;
constexpr uint8_t kTQM719CmdStatus = 0x04;
constexpr uint8_t kTQM719CmdFWVersion = 0x07;

// Status bits of a binary reply (byte 1 bits 5-7).
constexpr uint16_t kTQM719StatusNoBTModule = 0x01;
constexpr uint16_t kTQM719StatusResetAck = 0x02;
constexpr uint16_t kTQM719StatusFWVersion = 0x04;
// Set by a reply handler when the modem answered "ER" (or not what was expected).
constexpr uint16_t kTQM719ErrorAnsweredError = 0x8000;

// The module's factory pairing PIN. A setting: the program reads it from its
// settings file; only four decimal digits are taken.
QString TQM719DefaultModulePIN();
bool SetTQM719DefaultModulePIN(const QString& pin);

// Bytes as "%0.2x " (or upper case "XX ") with the bytes from secretFrom on
// shown as "**": PINs and module names never reach a log in the clear.
QString TQM719MaskedDump(const uint8_t* data, int count, int secretFrom, bool upperCase);

class TTQM719CommandEngine;

// Change flag and update bracket shared by the modem's settings records: a
// change notifies at once, or once at the end of the outermost update.
class TTQM719SettingsRecord : public TPersistent {
public:
    bool IsChanged() const { return FChanged; }
    bool IsUpdating() const { return FBracket.InProgress(); }
    void BeginUpdate();
    void EndUpdate();

    TNotifyEvent OnChanged;
    TNotifyEvent OnBeginUpdate;
    TNotifyEvent OnEndUpdate;

protected:
    void MarkChanged();
    bool FChanged = false;

private:
    TUpdateBracket FBracket;
};

class TTQM719CmdEConfigSettings : public TTQM719SettingsRecord {
public:
    explicit TTQM719CmdEConfigSettings(TTQM719CommandEngine* aTQM719CommandEngine = nullptr);

    void Init();
    TTQM719ModemMode OperatingMode() const { return FOperatingMode; }
    void SetOperatingMode(TTQM719ModemMode value);
    TTQM719SerIntfBaud ServiceInterfaceBaudSettings() const { return FSerIntfBaudSettings; }
    void SetServiceInterfaceBaudSettings(TTQM719SerIntfBaud value);
    TTQM719LPRSMode LPRSSettings() const { return FLPRSSettings; }
    void SetLPRSSettings(TTQM719LPRSMode value);
    TTQM719BluetoothModulMode BluetoothModuleMode() const { return FBluetoothModulMode; }
    void SetBluetoothModuleMode(TTQM719BluetoothModulMode value);

    TTQM719CommandEngine* CommandEngine() const { return FOwnerCommandEngine; }
    bool IsEqual(const TTQM719CmdEConfigSettings* aEConfigSettings) const;
    bool Assign(const TPersistent* source) override;

    static uint8_t EncodeConfigByte(TTQM719ModemMode mode, TTQM719SerIntfBaud baud, TTQM719LPRSMode lprs,
                                    TTQM719BluetoothModulMode bt);

private:
    template <class T>
    void Store(T& field, T value);

    TTQM719CommandEngine* FOwnerCommandEngine; // not owned
    TTQM719ModemMode FOperatingMode = tqmMMode_HART;
    TTQM719SerIntfBaud FSerIntfBaudSettings = tqmServIntfBaudRate38400;
    TTQM719LPRSMode FLPRSSettings = tqmLPRSMode_RSOnlyOff;
    TTQM719BluetoothModulMode FBluetoothModulMode = tqmBTMode_Off;
};

class TTQM719BTModulAdditionalSettings : public TTQM719SettingsRecord {
public:
    explicit TTQM719BTModulAdditionalSettings(TTQM719CommandEngine* aTQM719CommandEngine = nullptr);

    void Init();
    QString BluetoothModulAdditionalName() const { return FBluetoothModulAdditionalName; }
    void SetBluetoothModulAdditionalName(const QString& value);
    QString BluetoothModulPINPSW() const { return FBluetoothModulPINPSW; }
    void SetBluetoothModulPINPSW(const QString& value);
    QString BluetoothModulType() const { return FBluetoothModulType; }
    void SetBluetoothModulType(const QString& value);

    void ClearChangedState() { FChanged = false; }
    bool IsEqual(const TTQM719BTModulAdditionalSettings* aBTMASettings) const;
    bool Assign(const TPersistent* source) override;

private:
    void Store(QString& field, const QString& value);

    [[maybe_unused]] TTQM719CommandEngine* FOwnerCommandEngine; // not owned
    QString FBluetoothModulAdditionalName;
    QString FBluetoothModulPINPSW;
    QString FBluetoothModulType;
};

class TTQM719CommandEngine : public TBaseCommandEngine {
public:
    // Longest texts the module keeps (older module / newer module).
    static constexpr int kNameLenOld = 10;
    static constexpr int kNameLenNew = 26;
    static constexpr int kPINLenOld = 4;
    static constexpr int kPINLenNew = 6;
    static constexpr int kTypeLen = 16;

    explicit TTQM719CommandEngine(QObject* owner = nullptr);
    ~TTQM719CommandEngine() override;

    void ResetFrames() override;
    void BeginFrame(uint8_t cmd) override;
    TCommandEngineFrameError CheckInboundFrame() override;
    int AddCheckBytes() override;
    TCommandEngineCommError ProcessReceivedFrame(const uint8_t* buffer, int count) override;
    void DoLogMsg(const QString& tag, const QString& text, int32_t logClass) override;

    bool SendCMDResetDevice();
    bool SendCMDGetStatus();
    bool SendCMDReadFWVersion();
    bool SendCMDSetModemOperatingMode(TTQM719ModemMode aModemOpMode);
    bool SendCMDSetServiceInterfaceBaud(TTQM719SerIntfBaud aServIntfBaud);
    bool SendCMDSetModemLPRSSettings(TTQM719LPRSMode aLPRSSettings);
    bool SendCMDSetBTModulOn();
    bool SendCmdSetBTModulOff();
    bool SendCMDSwitchToBTSerialCommMode();
    bool SendCMDSwitchToUsbSerialCommMode();
    bool SendCMDSwitchCommunicationMode(TTQM719CommunicationMode aCommunicationMode);
    bool SendCMDSetBTModuleName(const QString& aBTModuleName);
    bool SendCMDSetBTModulePSW(const QString& aBTModulePSW);
    bool SendCMDFindBTModem();
    bool SendCMDModemTurnOff();
    bool SendCMDGetBTModuleName();
    bool SendCMDGetBTModulePSW();
    bool SendCMDGetBTModuleType();
    bool SendCompleteConfigSettings(TTQM719ModemMode aOperatingMode, TTQM719SerIntfBaud aServIntfBaund,
                                    TTQM719LPRSMode aLPRSSettings, TTQM719BluetoothModulMode aBluetoothModuleMode);
    bool SendCompleteConfigSettings(const TTQM719CmdEConfigSettings* aSettings);
    bool SendCmd(int aCmdNum, int aCmdParam0);

    void SetCommunicationModeState(TTQM719CommunicationMode aCommSt);
    void ClearFindModemBTSuccessedState() { FFindModemBTSuccessed = false; }
    bool IsBLEModulNewCmdType() const;

    // Error in the low 16 bits, status in the high 16 bits.
    uint32_t ErrorAndStatusWord() const { return FErrStat.Error | (static_cast<uint32_t>(FErrStat.Status) << 16); }
    TTQM719FWVersion FWVersion() const { return FFWVersion; }
    int FWVersionInDec() const { return FFWVersion.MajorVer * 10 + FFWVersion.MinorVer; }
    TTQM719CmdEConfigSettings* ConfigSettings() const { return FConfigSettings.get(); }
    TTQM719BTModulAdditionalSettings* BTModulAdditionalSettings() const { return FBTModulASettings.get(); }
    bool SendCommandThroughBluetooth() const { return FSendAndGetMsgBluetooth; }
    void SetSendCommandThroughBluetooth(bool value) { FSendAndGetMsgBluetooth = value; }
    TTQM719CommunicationMode CommunicationMode() const { return FCommunicationMode; }
    int LastTransmittedCmdNum() const { return FCmdTransmitted; }
    int LastReceivedCmdNum() const { return FCmdReceived; }
    bool ProcessingProgress() const { return FProcessingProgress; }
    bool ModemTurnOffSuccesfulled() const { return FModemTurnOffSuccessed; }
    bool FindModemBTSuccessed() const { return FFindModemBTSuccessed; }
    bool IsTextFrame() const { return FSendMoreTwoByteCmd || FSendAndGetMsgBluetooth; }

    // First byte index of a secret (PIN, module name) in the request or answer
    // of the last transmitted command; -1 when it carries none.
    int SecretFrom(bool answer) const;

    // Asked by the engine's own configuration record after a change.
    void ConfigResendRequested();

private:
    bool Refused() const { return FProcessingProgress; }
    bool SendBinary(uint8_t cmdNum, uint8_t commandByte);
    bool SendText(uint8_t cmdNum, const QByteArray& text);
    bool SendConfig(uint8_t cmdNum, TTQM719ModemMode mode, TTQM719SerIntfBaud baud, TTQM719LPRSMode lprs,
                    TTQM719BluetoothModulMode bt);
    bool SendLPRSText(TTQM719LPRSMode mode);
    // Reply text of at most n characters; false when fewer than n - 1 bytes came.
    bool ReadReplyText(int n, QString& text) const;
    QString ReplyHead() const;
    bool RunReplyHandler(bool& known);
    bool DecodeConfigByte(uint8_t b);
    bool HandleConfigReply();
    bool HandleTextReply(const char* ok, bool setErrorOnOther);
    bool HandleModuleTextReply(int limit, void (TTQM719BTModulAdditionalSettings::*setter)(const QString&));
    bool HandleLPRSTextReply(TTQM719LPRSMode mode);
    void SetError() { FErrStat.Error |= kTQM719ErrorAnsweredError; }

    TTQM719FWVersion FFWVersion;
    std::unique_ptr<TTQM719CmdEConfigSettings> FConfigSettings;
    std::unique_ptr<TTQM719BTModulAdditionalSettings> FBTModulASettings;
    bool FSendAndGetMsgBluetooth = false;
    bool FSendMoreTwoByteCmd = false;
    bool FProcessingProgress = false;
    TTQM719CommunicationMode FCommunicationMode = tqmCommMode_USBSerialPort;
    bool FModemTurnOffSuccessed = false;
    bool FFindModemBTSuccessed = false;
    [[maybe_unused]] bool FLoggingFrame = false;
};
