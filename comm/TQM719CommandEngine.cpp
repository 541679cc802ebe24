/*
 * Builds the requests of the modem protocol, reads the replies into two settings records, and
 * keeps firmware version, communication mode and result marks. A request goes out either as one
 * binary byte with a checksum or as an "AT" text, chosen by the communication mode, and its number
 * stays in FCmdTransmitted. The reply carries no number of its own, so the transmitted one selects
 * the handler that decodes it. Writing a setting of the engine's own configuration record sends
 * the configuration, which is why FProcessingProgress must be set while replies are decoded.
 */
#include "comm/TQM719CommandEngine.h"

#include <QStringLiteral>

#include <algorithm>

namespace {

// One PIN shared by the whole process. A settings record copies it in Init, so a later change
// reaches an existing record only when that record is initialised again.
QString& DefaultPIN()
{
    static QString pin = QStringLiteral("1234");
    return pin;
}

// DoLogMsg recognises frame dumps by these exact beginnings. If the logged wording and these
// strings drift apart, the dumps pass through unmasked.
const QString kOutFramePrefix = QStringLiteral("Out frame assembled. OutFrame: ");
const QString kReceivedPrefix = QStringLiteral("Received frame: ");

} // namespace

QString TQM719DefaultModulePIN()
{
    return DefaultPIN();
}

bool SetTQM719DefaultModulePIN(const QString& pin)
{
    // Exactly four ASCII digits are accepted; digits of other scripts fail the range test. On
    // failure the current PIN stays as it was.
    if (pin.size() != 4 || !std::all_of(pin.begin(), pin.end(), [](QChar c) { return c >= u'0' && c <= u'9'; }))
        return false;
    DefaultPIN() = pin;
    return true;
}

// Bytes from index secretFrom on are shown as "**"; a negative value masks nothing and 0 masks
// everything. The upper-case form ends each byte with a space, including the last, while the
// lower-case form puts spaces only between bytes. With 41 54 2B and secretFrom 2 the lower-case
// result is "41 54 **".
QString TQM719MaskedDump(const uint8_t* data, int count, int secretFrom, bool upperCase)
{
    QString s;
    for (int i = 0; i < count; ++i) {
        QString b = secretFrom >= 0 && i >= secretFrom ? QStringLiteral("**")
                                                        : QStringLiteral("%1").arg(data[i], 2, 16, QLatin1Char('0'));
        if (upperCase)
            s += b.toUpper() + QLatin1Char(' ');
        else
            s += (i ? QStringLiteral(" ") : QString()) + b;
    }
    return s;
}

// ---------------------------------------------------------------- settings records

void TTQM719SettingsRecord::MarkChanged()
{
    // Inside an update bracket the change is only noted, and EndUpdate reports it once however
    // many fields were written.
    FChanged = true;
    if (!IsUpdating())
        CallNotify(OnChanged, this);
}

void TTQM719SettingsRecord::BeginUpdate()
{
    FBracket.Open([this] {
        FChanged = false;
        CallNotify(OnBeginUpdate, this);
    });
}

void TTQM719SettingsRecord::EndUpdate()
{
    if (!FBracket.End())
        return;
    // OnChanged comes before OnEndUpdate and only if a field really changed since the flag was
    // last cleared. The flag is cleared between the two events, so a listener of OnEndUpdate sees
    // a record without pending changes.
    if (FChanged)
        CallNotify(OnChanged, this);
    FChanged = false;
    CallNotify(OnEndUpdate, this);
}

TTQM719CmdEConfigSettings::TTQM719CmdEConfigSettings(TTQM719CommandEngine* aTQM719CommandEngine)
    : FOwnerCommandEngine(aTQM719CommandEngine)
{
    Init();
}

// Writes the fields directly instead of through the setters, so a reset raises no event and sends
// nothing to the modem.
void TTQM719CmdEConfigSettings::Init()
{
    FOperatingMode = tqmMMode_HART;
    FSerIntfBaudSettings = tqmServIntfBaudRate38400;
    FLPRSSettings = tqmLPRSMode_RSOnlyOff;
    FBluetoothModulMode = tqmBTMode_Off;
    FChanged = false;
}

template <class T>
void TTQM719CmdEConfigSettings::Store(T& field, T value)
{
    // The change event needs a different value, but the resend request below does not: writing the
    // same value again still asks for a send. Records created without an engine skip that request.
    if (field != value) {
        field = value;
        MarkChanged();
    }
    // The engine's own record mirrors the modem: any write asks for it to be sent.
    if (FOwnerCommandEngine)
        FOwnerCommandEngine->ConfigResendRequested();
}

void TTQM719CmdEConfigSettings::SetOperatingMode(TTQM719ModemMode value) { Store(FOperatingMode, value); }
void TTQM719CmdEConfigSettings::SetServiceInterfaceBaudSettings(TTQM719SerIntfBaud value) { Store(FSerIntfBaudSettings, value); }
void TTQM719CmdEConfigSettings::SetLPRSSettings(TTQM719LPRSMode value) { Store(FLPRSSettings, value); }
void TTQM719CmdEConfigSettings::SetBluetoothModuleMode(TTQM719BluetoothModulMode value) { Store(FBluetoothModulMode, value); }

bool TTQM719CmdEConfigSettings::IsEqual(const TTQM719CmdEConfigSettings* s) const
{
    return s && s->FOperatingMode == FOperatingMode && s->FSerIntfBaudSettings == FSerIntfBaudSettings
        && s->FLPRSSettings == FLPRSSettings && s->FBluetoothModulMode == FBluetoothModulMode;
}

// Copies past the setters, so neither OnChanged nor a resend follows and the changed mark keeps
// its state. A caller that wants the modem to follow must send the settings itself.
bool TTQM719CmdEConfigSettings::Assign(const TPersistent* source)
{
    const auto* s = dynamic_cast<const TTQM719CmdEConfigSettings*>(source);
    if (!s)
        return TPersistent::Assign(source);
    FOperatingMode = s->FOperatingMode;
    FSerIntfBaudSettings = s->FSerIntfBaudSettings;
    FLPRSSettings = s->FLPRSSettings;
    FBluetoothModulMode = s->FBluetoothModulMode;
    return true;
}

// Packs the four settings into one byte: bits 0-1 mode, bit 2 Bluetooth module, bits 3-4 resistor
// and loop power, bits 5-7 baud. HART, module on, RSOnlyOn and baud value 2 give 0x01 + 0x04 +
// 0x08 + 0x40 = 0x4D. RSOnlyOff and LoopPowerOffRSOff both leave bits 3-4 clear, so the byte
// cannot tell them apart.
uint8_t TTQM719CmdEConfigSettings::EncodeConfigByte(TTQM719ModemMode mode, TTQM719SerIntfBaud baud,
                                                    TTQM719LPRSMode lprs, TTQM719BluetoothModulMode bt)
{
    uint8_t b = mode == tqmMMode_ServiceIntf ? 0x02 : 0x01;
    if (bt == tqmBTMode_On)
        b |= 0x04;
    if (lprs == tqmLPRSMode_RSOnlyOn)
        b |= 0x08;
    else if (lprs == tqmLPRSMode_LoopPowerOnRSOn)
        b |= 0x10;
    b |= static_cast<uint8_t>((static_cast<int>(baud) & 0x07) << 5);
    return b;
}

// ---------------------------------------------------------------- module settings

TTQM719BTModulAdditionalSettings::TTQM719BTModulAdditionalSettings(TTQM719CommandEngine* aTQM719CommandEngine)
    : FOwnerCommandEngine(aTQM719CommandEngine)
{
    Init();
}

void TTQM719BTModulAdditionalSettings::Init()
{
    FBluetoothModulAdditionalName.clear();
    FBluetoothModulType.clear();
    // Takes the default PIN in force at this moment, not the one from program start.
    FBluetoothModulPINPSW = TQM719DefaultModulePIN();
    FChanged = false;
}

void TTQM719BTModulAdditionalSettings::Store(QString& field, const QString& value)
{
    // Unlike the configuration record, a write here never triggers a send; the name and PIN go out
    // only through their own commands.
    if (field == value)
        return;
    field = value;
    MarkChanged();
}

void TTQM719BTModulAdditionalSettings::SetBluetoothModulAdditionalName(const QString& value) { Store(FBluetoothModulAdditionalName, value); }
void TTQM719BTModulAdditionalSettings::SetBluetoothModulPINPSW(const QString& value) { Store(FBluetoothModulPINPSW, value); }
void TTQM719BTModulAdditionalSettings::SetBluetoothModulType(const QString& value) { Store(FBluetoothModulType, value); }

// The module type is left out of the comparison: two records that differ only in type count as
// equal.
bool TTQM719BTModulAdditionalSettings::IsEqual(const TTQM719BTModulAdditionalSettings* s) const
{
    return s && s->FBluetoothModulAdditionalName == FBluetoothModulAdditionalName
        && s->FBluetoothModulPINPSW == FBluetoothModulPINPSW;
}

bool TTQM719BTModulAdditionalSettings::Assign(const TPersistent* source)
{
    const auto* s = dynamic_cast<const TTQM719BTModulAdditionalSettings*>(source);
    if (!s)
        return TPersistent::Assign(source);
    FBluetoothModulAdditionalName = s->FBluetoothModulAdditionalName;
    FBluetoothModulPINPSW = s->FBluetoothModulPINPSW;
    FBluetoothModulType = s->FBluetoothModulType;
    return true;
}

// ---------------------------------------------------------------- engine

TTQM719CommandEngine::TTQM719CommandEngine(QObject* owner)
    : TBaseCommandEngine(owner)
    , FConfigSettings(std::make_unique<TTQM719CmdEConfigSettings>(this))
    , FBTModulASettings(std::make_unique<TTQM719BTModulAdditionalSettings>(this))
{
    // The records are built in the initialiser list, so they exist when this runs. The qualified
    // name spells out that a constructor call does not reach an override in a derived class.
    TTQM719CommandEngine::ResetFrames();
}

TTQM719CommandEngine::~TTQM719CommandEngine() = default;

// Forgets what was learned from the modem: version, both records, turn-off and search results,
// with the mode back to USB. The records are reset through Init, so no configuration is sent on
// the way.
void TTQM719CommandEngine::ResetFrames()
{
    TBaseCommandEngine::ResetFrames();
    FFWVersion = {};
    if (FConfigSettings)
        FConfigSettings->Init();
    if (FBTModulASettings)
        FBTModulASettings->Init();
    FCommunicationMode = tqmCommMode_USBSerialPort;
    FModemTurnOffSuccessed = false;
    FFindModemBTSuccessed = false;
}

void TTQM719CommandEngine::BeginFrame(uint8_t cmd)
{
    TBaseCommandEngine::BeginFrame(cmd);
    // Each frame starts as a binary one. A text request has to set this mark after the call, never
    // before it.
    FSendMoreTwoByteCmd = false;
}

// Appends the checksum and returns how many bytes were added, without moving FOutgoingIndex.
// Empty, text and full frames get none.
int TTQM719CommandEngine::AddCheckBytes()
{
    if (FOutgoingIndex == 0 || IsTextFrame() || FOutgoingIndex >= kCommandEngineFrameBufferSize)
        return 0;
    // The sum of the bytes modulo 256. For a request of one command byte it equals that byte, so
    // 0x4D is followed by 0x4D.
    uint8_t sum = 0;
    for (int i = 0; i < FOutgoingIndex; ++i)
        sum = static_cast<uint8_t>(sum + FOutgoingFrame[i]);
    FOutgoingFrame[FOutgoingIndex] = sum;
    return 1;
}

TCommandEngineFrameError TTQM719CommandEngine::CheckInboundFrame()
{
    if (FInboundIndex == 0)
        return scfErr_NoFrame;
    // The reply does not name its command, so it is taken as the answer to the last request.
    // Changing FCmdTransmitted therefore changes how the next reply is read.
    FCmdReceived = FCmdTransmitted;
    if (IsTextFrame()) {
        // Text answers have no status byte, so error and status are cleared here. Two characters
        // count as the regular length; other lengths give a length error that ProcessReceivedFrame
        // tolerates.
        FErrStat = {};
        FByteCountReceived = FInboundIndex;
        return FInboundIndex != 2 ? scfErr_Length : scfErr_None;
    }
    const uint8_t b0 = FInboundFrame[0];
    const uint8_t b1 = FInboundFrame[1];
    // The second byte holds the error code in its low five bits and the status in the upper three.
    // A reply 4D 20 6D has data 0x4D, error 0, status 1 and the matching checksum 0x4D + 0x20 =
    // 0x6D.
    FErrStat.Error = b1 & 0x1F;
    FErrStat.Status = b1 >> 5;
    FByteCountReceived = FInboundIndex;
    FLastReceivedCRC = FInboundFrame[2];
    FLastCalcCRC = static_cast<uint8_t>(b0 + b1);
    if (FLastReceivedCRC != FLastCalcCRC)
        return scfErr_CRC;
    // Takes off the status and checksum bytes, which leaves 1 for a regular three-byte reply. The
    // handlers of binary replies test this count before they read the data byte.
    FByteCountReceived -= 2;
    return FInboundIndex != 3 ? scfErr_Length : scfErr_None;
}

// Checks one received frame and runs its handler. FProcessingProgress is set throughout, because
// the handlers write settings through the setters, and each such write would otherwise send the
// configuration back to the modem.
TCommandEngineCommError TTQM719CommandEngine::ProcessReceivedFrame(const uint8_t* buffer, int count)
{
    FProcessingProgress = true;
    TBaseCommandEngine::ProcessReceivedFrame(buffer, count);
    // Text replies are as long as their text: the length check only notes it here.
    if (FLastFrameError == scfErr_Length && FLastCommError == SCmErr_FRAMEERROR && count <= kCommandEngineFrameBufferSize)
        FLastCommError = SCmErr_OK;
    // A checksum failure or a non-zero error code from the modem keeps the handlers from running,
    // so the settings and version stay as they were.
    if ((FLastFrameError == scfErr_None || FLastFrameError == scfErr_Length) && FErrStat.Error == 0) {
        if (FCmdReceived == FCmdTransmitted) {
            bool known = true;
            const int num = FCmdReceived;
            // A false result means the reply was too short or malformed and becomes a slave error,
            // unless the command number itself is unknown. A handled reply to anything but 12 or
            // 112 clears the turn-off mark, since the modem is evidently answering again.
            const bool handled = RunReplyHandler(known);
            if (!known)
                FLastCommError = SCmErr_UNKOWNCMD;
            else if (!handled)
                FLastCommError = SCmErr_SLAVEERROR;
            else if (num != 12 && num != 112)
                FModemTurnOffSuccessed = false;
        } else {
            FLastCommError = SCmErr_WRONGCMD;
        }
    }
    LogProcessingResult();
    FProcessingProgress = false;
    return FLastCommError;
}

// Replaces the dump of a frame with PIN or name by a masked one. The new text is made from the
// frame buffers, not from the passed text, so the line must be logged while the buffer still holds
// that frame.
void TTQM719CommandEngine::DoLogMsg(const QString& tag, const QString& text, int32_t logClass)
{
    if (text.startsWith(kOutFramePrefix) && SecretFrom(false) >= 0)
        return TBaseCommandEngine::DoLogMsg(
            tag, kOutFramePrefix + TQM719MaskedDump(FOutgoingFrame.data(), FOutgoingIndex, SecretFrom(false), true),
            logClass);
    if (text.startsWith(kReceivedPrefix) && SecretFrom(true) >= 0)
        return TBaseCommandEngine::DoLogMsg(
            tag, kReceivedPrefix + TQM719MaskedDump(FInboundFrame.data(), FInboundIndex, SecretFrom(true), true),
            logClass);
    TBaseCommandEngine::DoLogMsg(tag, text, logClass);
}

// Gives the index of the first byte to hide, or -1 for none. Answers to 13 and 14 are hidden
// completely, requests 9 and 10 behind their five-character prefix: "AT+P=1234" is logged as 41 54
// 2B 50 3D ** ** ** **.
int TTQM719CommandEngine::SecretFrom(bool answer) const
{
    if (answer)
        return FCmdTransmitted == 13 || FCmdTransmitted == 14 ? 0 : -1;
    return FCmdTransmitted == 9 || FCmdTransmitted == 10 ? 5 : -1; // behind "AT+N=" / "AT+P="
}

bool TTQM719CommandEngine::IsBLEModulNewCmdType() const
{
    // Version 72 counts as new only while the last status does not report a missing module; above
    // 72 the version alone decides. The result selects name and PIN lengths and the line end of
    // the name command.
    const int v = FWVersionInDec();
    return v > 72 || (v == 72 && (FErrStat.Status & kTQM719StatusNoBTModule) == 0);
}

// Reached from each setter of the engine's own record. While a reply is decoded nothing is sent,
// because the values then come from the modem. A send that is refused leaves the new value in the
// record.
void TTQM719CommandEngine::ConfigResendRequested()
{
    if (!FProcessingProgress)
        SendCompleteConfigSettings(FConfigSettings.get());
}

void TTQM719CommandEngine::SetCommunicationModeState(TTQM719CommunicationMode aCommSt)
{
    // Held so that the module-mode write below sends nothing.
    const bool held = FProcessingProgress;
    FProcessingProgress = true;
    FCommunicationMode = aCommSt;
    FSendAndGetMsgBluetooth = aCommSt == tqmCommMode_BTSerialPort;
    FConfigSettings->SetBluetoothModuleMode(FSendAndGetMsgBluetooth ? tqmBTMode_On : tqmBTMode_Off);
    // Put back rather than cleared: the replies to 8 and 108 call this while FProcessingProgress
    // is already set, and clearing it would let later writes of the same reply send.
    FProcessingProgress = held;
}

// ---------------------------------------------------------------- requests

bool TTQM719CommandEngine::SendBinary(uint8_t cmdNum, uint8_t commandByte)
{
    // A false result means that no frame was begun, so the previous request and its number stay
    // valid.
    if (Refused())
        return false;
    BeginFrame(cmdNum);
    PutByte(commandByte);
    EndFrame();
    return true;
}

bool TTQM719CommandEngine::SendText(uint8_t cmdNum, const QByteArray& text)
{
    if (Refused())
        return false;
    BeginFrame(cmdNum);
    // Must stand between BeginFrame, which clears the mark, and EndFrame, which finishes the
    // frame.
    FSendMoreTwoByteCmd = true;
    for (char c : text)
        PutByte(static_cast<uint8_t>(c));
    EndFrame();
    return true;
}

bool TTQM719CommandEngine::SendConfig(uint8_t cmdNum, TTQM719ModemMode mode, TTQM719SerIntfBaud baud,
                                      TTQM719LPRSMode lprs, TTQM719BluetoothModulMode bt)
{
    // The configuration byte exists only in the binary protocol. It always carries all four
    // settings, so a command that changes one sends the other three from the stored record, and an
    // outdated record would overwrite the modem's own values.
    if (FSendAndGetMsgBluetooth)
        return false;
    return SendBinary(cmdNum, TTQM719CmdEConfigSettings::EncodeConfigByte(mode, baud, lprs, bt));
}

bool TTQM719CommandEngine::SendCMDResetDevice()
{
    // There is no text form of the reset, so over Bluetooth this returns false without sending.
    return !FSendAndGetMsgBluetooth && SendBinary(0, kTQM719CmdReset);
}

bool TTQM719CommandEngine::SendCMDGetStatus()
{
    // The same question has two numbers: 1 for the binary form and 101 for the text form. The
    // number, not the mode, later decides how the reply is parsed.
    return FSendAndGetMsgBluetooth ? SendText(101, "AT+S?") : SendBinary(1, kTQM719CmdStatus);
}

bool TTQM719CommandEngine::SendCMDReadFWVersion()
{
    return FSendAndGetMsgBluetooth ? SendText(102, "AT+V?") : SendBinary(2, kTQM719CmdFWVersion);
}

bool TTQM719CommandEngine::SendCMDSetModemOperatingMode(TTQM719ModemMode aModemOpMode)
{
    const auto* c = FConfigSettings.get();
    return SendConfig(3, aModemOpMode, c->ServiceInterfaceBaudSettings(), c->LPRSSettings(), c->BluetoothModuleMode());
}

bool TTQM719CommandEngine::SendCMDSetServiceInterfaceBaud(TTQM719SerIntfBaud aServIntfBaud)
{
    const auto* c = FConfigSettings.get();
    return SendConfig(4, c->OperatingMode(), aServIntfBaud, c->LPRSSettings(), c->BluetoothModuleMode());
}

bool TTQM719CommandEngine::SendLPRSText(TTQM719LPRSMode mode)
{
    // 205 and 206 send the same text. The separate numbers let the reply handler store the mode
    // that was asked for, as the "OK" does not say which one it was.
    switch (mode) {
    case tqmLPRSMode_RSOnlyOff: return SendText(205, "AT+OF");
    case tqmLPRSMode_RSOnlyOn: return SendText(105, "AT+RS");
    case tqmLPRSMode_LoopPowerOffRSOff: return SendText(206, "AT+OF");
    case tqmLPRSMode_LoopPowerOnRSOn: return SendText(106, "AT+LP");
    }
    return false;
}

bool TTQM719CommandEngine::SendCMDSetModemLPRSSettings(TTQM719LPRSMode aLPRSSettings)
{
    if (FSendAndGetMsgBluetooth)
        return SendLPRSText(aLPRSSettings);
    const auto* c = FConfigSettings.get();
    // Both resistor-only values go as command 5: the configuration byte carries either.
    const uint8_t num = aLPRSSettings == tqmLPRSMode_RSOnlyOff || aLPRSSettings == tqmLPRSMode_RSOnlyOn ? 5 : 6;
    return SendConfig(num, c->OperatingMode(), c->ServiceInterfaceBaudSettings(), aLPRSSettings, c->BluetoothModuleMode());
}

// The stored record is not changed here; it follows when the configuration byte of the reply is
// decoded.
bool TTQM719CommandEngine::SendCMDSetBTModulOn()
{
    const auto* c = FConfigSettings.get();
    return SendConfig(7, c->OperatingMode(), c->ServiceInterfaceBaudSettings(), c->LPRSSettings(), tqmBTMode_On);
}

bool TTQM719CommandEngine::SendCmdSetBTModulOff()
{
    const auto* c = FConfigSettings.get();
    return SendConfig(7, c->OperatingMode(), c->ServiceInterfaceBaudSettings(), c->LPRSSettings(), tqmBTMode_Off);
}

bool TTQM719CommandEngine::SendCMDSwitchCommunicationMode(TTQM719CommunicationMode aCommunicationMode)
{
    // Each direction works only from the opposite mode. Asking for the mode already active returns
    // false, so a caller cannot take false as proof of a failed link.
    if (aCommunicationMode == tqmCommMode_USBSerialPort)
        return FSendAndGetMsgBluetooth && SendText(108, "AT+SU");
    return !FSendAndGetMsgBluetooth && SendBinary(8, kTQM719CmdSwitchToBT);
}

bool TTQM719CommandEngine::SendCMDSwitchToBTSerialCommMode()
{
    return SendCMDSwitchCommunicationMode(tqmCommMode_BTSerialPort);
}

bool TTQM719CommandEngine::SendCMDSwitchToUsbSerialCommMode()
{
    return SendCMDSwitchCommunicationMode(tqmCommMode_USBSerialPort);
}

bool TTQM719CommandEngine::SendCMDSetBTModuleName(const QString& aBTModuleName)
{
    // Tested before the record is written, so that a refused request does not leave a name in the
    // record that was never sent.
    if (FSendAndGetMsgBluetooth || Refused())
        return false;
    FBTModulASettings->SetBluetoothModulAdditionalName(aBTModuleName);
    const bool newType = IsBLEModulNewCmdType();
    const int limit = FWVersionInDec() > 70 && newType ? kNameLenNew : kNameLenOld;
    // The name is cut to the limit after conversion to Latin-1, where one character is one byte;
    // the record keeps the uncut name. The line end for the new type is added after the cut and
    // does not count towards the limit.
    QByteArray text = QByteArrayLiteral("AT+N=") + aBTModuleName.toLatin1().left(limit);
    if (newType)
        text += '\n';
    return SendText(9, text);
}

bool TTQM719CommandEngine::SendCMDSetBTModulePSW(const QString& aBTModulePSW)
{
    // A PIN that is too long is refused, not cut as a name is: a shortened PIN would lock the user
    // out with the one they typed. The stored PIN is not touched here.
    if (FSendAndGetMsgBluetooth || aBTModulePSW.size() > kPINLenNew)
        return false;
    return SendText(10, QByteArrayLiteral("AT+P=") + aBTModulePSW.toLatin1());
}

bool TTQM719CommandEngine::SendCMDFindBTModem()
{
    if (FSendAndGetMsgBluetooth || Refused())
        return false;
    // Cleared before the search starts, so an earlier hit cannot pass for the result of this one.
    FFindModemBTSuccessed = false;
    return SendText(11, "AT+FB");
}

bool TTQM719CommandEngine::SendCMDModemTurnOff()
{
    return FSendAndGetMsgBluetooth ? SendText(112, "AT+MO") : SendText(12, "AT+MO");
}

bool TTQM719CommandEngine::SendCMDGetBTModuleName() { return SendText(13, "AT+N?"); }
bool TTQM719CommandEngine::SendCMDGetBTModulePSW() { return SendText(14, "AT+P?"); }
bool TTQM719CommandEngine::SendCMDGetBTModuleType() { return SendText(15, "AT+T?"); }

bool TTQM719CommandEngine::SendCompleteConfigSettings(TTQM719ModemMode aOperatingMode, TTQM719SerIntfBaud aServIntfBaund,
                                                      TTQM719LPRSMode aLPRSSettings,
                                                      TTQM719BluetoothModulMode aBluetoothModuleMode)
{
    // The text protocol can carry only the resistor and loop power setting; mode, baud and module
    // setting are dropped here.
    if (FSendAndGetMsgBluetooth)
        return SendCMDSetModemLPRSSettings(aLPRSSettings);
    return SendConfig(255, aOperatingMode, aServIntfBaund, aLPRSSettings, aBluetoothModuleMode);
}

bool TTQM719CommandEngine::SendCompleteConfigSettings(const TTQM719CmdEConfigSettings* aSettings)
{
    if (!aSettings)
        return false;
    return SendCompleteConfigSettings(aSettings->OperatingMode(), aSettings->ServiceInterfaceBaudSettings(),
                                      aSettings->LPRSSettings(), aSettings->BluetoothModuleMode());
}

// Runs a command by number. A negative parameter means the value from the stored records; false
// means an unknown number, a parameter out of range or a request that was not sent.
bool TTQM719CommandEngine::SendCmd(int aCmdNum, int aCmdParam0)
{
    const auto* c = FConfigSettings.get();
    const bool stored = aCmdParam0 < 0;
    switch (aCmdNum) {
    case 0: return SendCMDResetDevice();
    case 1: case 101: return SendCMDGetStatus();
    case 2: case 102: return SendCMDReadFWVersion();
    case 3:
        // The upper bound is tested before the cast, so no value outside the enumeration gets into
        // the configuration byte.
        if (!stored && aCmdParam0 > tqmMMode_ServiceIntf)
            return false;
        return SendCMDSetModemOperatingMode(stored ? c->OperatingMode() : static_cast<TTQM719ModemMode>(aCmdParam0));
    case 4:
        if (!stored && aCmdParam0 > tqmServIntfBaudRate921600)
            return false;
        return SendCMDSetServiceInterfaceBaud(stored ? c->ServiceInterfaceBaudSettings()
                                                     : static_cast<TTQM719SerIntfBaud>(aCmdParam0));
    case 5:
        // Any parameter other than 1 means off. With the stored value the number sent may differ
        // from the one asked for: a stored LoopPowerOnRSOn makes this go out as command 6.
        return SendCMDSetModemLPRSSettings(stored ? c->LPRSSettings()
                                                  : aCmdParam0 == 1 ? tqmLPRSMode_RSOnlyOn : tqmLPRSMode_RSOnlyOff);
    case 6:
        return SendCMDSetModemLPRSSettings(stored ? c->LPRSSettings()
                                                  : aCmdParam0 == 1 ? tqmLPRSMode_LoopPowerOnRSOn
                                                                    : tqmLPRSMode_LoopPowerOffRSOff);
    case 7:
        if (stored ? c->BluetoothModuleMode() == tqmBTMode_On : aCmdParam0 == 1)
            return SendCMDSetBTModulOn();
        return SendCmdSetBTModulOff();
    case 8: return SendCMDSwitchToBTSerialCommMode();
    case 9: return SendCMDSetBTModuleName(FBTModulASettings->BluetoothModulAdditionalName());
    case 10:
        // A number has no leading zeros: 42 is sent as "AT+P=42". A PIN that begins with zero must
        // therefore come from the record, by a negative parameter. More than six digits also falls
        // back to the record.
        return SendCMDSetBTModulePSW(stored || aCmdParam0 > 999999 ? FBTModulASettings->BluetoothModulPINPSW()
                                                                   : QString::number(aCmdParam0));
    case 11: return SendCMDFindBTModem();
    case 12: case 112: return SendCMDModemTurnOff();
    case 13: return SendCMDGetBTModuleName();
    case 14: return SendCMDGetBTModulePSW();
    case 15: return SendCMDGetBTModuleType();
    // The numbers 105, 205, 106 and 206 name the text form directly and use it without looking at
    // the communication mode.
    case 105: return SendLPRSText(tqmLPRSMode_RSOnlyOn);
    case 205: return SendLPRSText(tqmLPRSMode_RSOnlyOff);
    case 106: return SendLPRSText(tqmLPRSMode_LoopPowerOnRSOn);
    case 206: return SendLPRSText(tqmLPRSMode_LoopPowerOffRSOff);
    case 108: return SendCMDSwitchToUsbSerialCommMode();
    case 255: return SendCompleteConfigSettings(c);
    default: return false;
    }
}

// ---------------------------------------------------------------- replies

bool TTQM719CommandEngine::ReadReplyText(int n, QString& text) const
{
    text.clear();
    // One byte fewer than n is still enough, so a reply may be one short of the full field.
    // Anything shorter fails with an empty text.
    if (FByteCountReceived < n - 1)
        return false;
    // Zero bytes are skipped and do not count towards n; a line end stops the reading. With n = 4
    // the bytes "A", 0, "B", line end, "C" give "AB".
    for (int i = 0; i < FInboundIndex && text.size() < n; ++i) {
        const uint8_t b = FInboundFrame[i];
        if (b == 0)
            continue;
        if (b == '\n')
            break;
        text += QChar::fromLatin1(static_cast<char>(b));
    }
    return true;
}

QString TTQM719CommandEngine::ReplyHead() const
{
    QString t;
    // The result can be ignored: after a failure the text is empty and matches none of the
    // expected words.
    ReadReplyText(2, t);
    return t;
}

bool TTQM719CommandEngine::DecodeConfigByte(uint8_t b)
{
    // The bracket joins the writes below into one change event. It does not hold back the resend
    // request of each setter; FProcessingProgress does that.
    FConfigSettings->BeginUpdate();
    const int baud = b >> 5;
    // Three bits can hold more values than there are rates, so an unknown one falls back to 38400
    // instead of being cast.
    FConfigSettings->SetServiceInterfaceBaudSettings(baud <= tqmServIntfBaudRate921600 ? static_cast<TTQM719SerIntfBaud>(baud)
                                                                                      : tqmServIntfBaudRate38400);
    // The bit pairs 00 and 11 name no mode and leave the stored one unchanged.
    if ((b & 0x03) == 0x01)
        FConfigSettings->SetOperatingMode(tqmMMode_HART);
    else if ((b & 0x03) == 0x02)
        FConfigSettings->SetOperatingMode(tqmMMode_ServiceIntf);
    FConfigSettings->SetBluetoothModuleMode(b & 0x04 ? tqmBTMode_On : tqmBTMode_Off);
    // Reverses the packing: 0x4D gives 1 here, RSOnlyOn. Clear bits are read as LoopPowerOffRSOff,
    // so a modem set to RSOnlyOff comes back under that other value. The pattern 3 changes
    // nothing.
    switch ((b >> 3) & 0x03) {
    case 0: FConfigSettings->SetLPRSSettings(tqmLPRSMode_LoopPowerOffRSOff); break;
    case 1: FConfigSettings->SetLPRSSettings(tqmLPRSMode_RSOnlyOn); break;
    case 2: FConfigSettings->SetLPRSSettings(tqmLPRSMode_LoopPowerOnRSOn); break;
    default: break;
    }
    FConfigSettings->EndUpdate();
    return true;
}

bool TTQM719CommandEngine::HandleConfigReply()
{
    if (FByteCountReceived < 1)
        return false;
    // With this status bit the data byte is a firmware version. Decoding it as configuration would
    // fill the record with wrong settings; the change event is raised either way.
    if ((FErrStat.Status & kTQM719StatusFWVersion) == 0)
        DecodeConfigByte(FInboundFrame[0]);
    DoChanged();
    return true;
}

// "OK" (or "HI") gives a change event; with setErrorOnOther anything else is an error, else only "ER".
bool TTQM719CommandEngine::HandleTextReply(const char* ok, bool setErrorOnOther)
{
    if (FByteCountReceived < 2)
        return false;
    const QString head = ReplyHead();
    if (head == QLatin1String(ok))
        DoChanged();
    else if (setErrorOnOther || head == QLatin1String("ER"))
        SetError();
    return true;
}

bool TTQM719CommandEngine::HandleModuleTextReply(int limit, void (TTQM719BTModulAdditionalSettings::*setter)(const QString&))
{
    if (FByteCountReceived < 2)
        return false;
    if (ReplyHead() == QLatin1String("ER")) {
        SetError();
        return true;
    }
    QString text;
    // Too short for the field: a broken answer, never an empty value.
    if (!ReadReplyText(limit, text))
        return false;
    (FBTModulASettings.get()->*setter)(text);
    // The setter has just marked the record as changed, but the value came from the modem, so
    // nothing is left to be sent.
    FBTModulASettings->ClearChangedState();
    DoChanged();
    return true;
}

bool TTQM719CommandEngine::HandleLPRSTextReply(TTQM719LPRSMode mode)
{
    if (FByteCountReceived < 2)
        return false;
    if (ReplyHead() == QLatin1String("OK")) {
        // "OK" does not repeat the setting, so the mode belonging to the command number is stored.
        FConfigSettings->BeginUpdate();
        FConfigSettings->SetLPRSSettings(mode);
        FConfigSettings->EndUpdate();
        DoChanged();
    } else {
        // A refused switch must not read as done: the caller shows the modem's error.
        SetError();
    }
    return true;
}

// Decodes the reply by command number. The result false means an unusable reply, known = false an
// unhandled number. A refusal by the modem still returns true and is reported through SetError.
bool TTQM719CommandEngine::RunReplyHandler(bool& known)
{
    known = true;
    const bool newType = IsBLEModulNewCmdType();
    switch (FCmdReceived) {
    case 0:
        if (FByteCountReceived < 1)
            return false;
        DecodeConfigByte(FInboundFrame[0]);
        // The configuration is taken over in any case, but the change event needs the modem's
        // confirmation of the reset.
        if (FErrStat.Status & kTQM719StatusResetAck)
            DoChanged();
        return true;
    case 1: case 3: case 4: case 5: case 6: case 7:
        return HandleConfigReply();
    case 2:
        if (FByteCountReceived < 1)
            return false;
        if (FErrStat.Status & kTQM719StatusFWVersion) {
            // The version comes as one binary number: 72 becomes 7 and 2. Without the status bit
            // the byte is something else and the known version stays.
            FFWVersion = { static_cast<uint8_t>(FInboundFrame[0] / 10), static_cast<uint8_t>(FInboundFrame[0] % 10) };
            DoChanged();
        }
        return true;
    case 8:
        if (FByteCountReceived < 1)
            return false;
        if ((FErrStat.Status & kTQM719StatusFWVersion) == 0) {
            DecodeConfigByte(FInboundFrame[0]);
            // Comes after the decoding, so the module setting ends as on even if the byte still
            // reported it off.
            SetCommunicationModeState(tqmCommMode_BTSerialPort);
            DoChanged();
        }
        return true;
    case 255:
        if (FByteCountReceived < 1)
            return false;
        if (FErrStat.Status & kTQM719StatusFWVersion)
            FFWVersion = { static_cast<uint8_t>(FInboundFrame[0] / 10), static_cast<uint8_t>(FInboundFrame[0] % 10) };
        else
            DecodeConfigByte(FInboundFrame[0]);
        DoChanged();
        return true;
    case 9:
        if (FByteCountReceived < 2)
            return false;
        // The name was stored when the request was sent; "OK" only confirms it by clearing the
        // changed mark. After "ER" the record keeps the refused name, still marked as changed.
        if (ReplyHead() == QLatin1String("OK")) {
            FBTModulASettings->ClearChangedState();
            DoChanged();
        } else if (ReplyHead() == QLatin1String("ER")) {
            SetError();
        }
        return true;
    case 10: return HandleTextReply("OK", false);
    case 11:
        if (FByteCountReceived < 2)
            return false;
        // Raising the transmitted number to 111 makes the next frame count as the answer to 111,
        // with no further request sent. Only that second answer decides whether the modem was
        // found.
        if (ReplyHead() == QLatin1String("OK")) {
            // The second answer comes later, from the Bluetooth side.
            FCmdTransmitted = 111;
            FSendMoreTwoByteCmd = true;
            DoChanged();
        } else {
            SetError();
        }
        return true;
    case 111:
        if (FByteCountReceived < 2)
            return false;
        // Assigned for both outcomes, so a wrong greeting also clears the mark.
        FFindModemBTSuccessed = ReplyHead() == QLatin1String("HI");
        if (FFindModemBTSuccessed)
            DoChanged();
        else
            SetError();
        return true;
    case 12: case 112:
        if (FByteCountReceived < 2)
            return false;
        FModemTurnOffSuccessed = ReplyHead() == QLatin1String("OK");
        if (FModemTurnOffSuccessed)
            DoChanged();
        else
            SetError();
        return true;
    case 13:
        // The length must fit the module type, as it sets both the shortest accepted reply and the
        // point where reading stops.
        return HandleModuleTextReply(newType ? kNameLenNew : kNameLenOld,
                                     &TTQM719BTModulAdditionalSettings::SetBluetoothModulAdditionalName);
    case 14:
        return HandleModuleTextReply(newType ? kPINLenNew : kPINLenOld, &TTQM719BTModulAdditionalSettings::SetBluetoothModulPINPSW);
    case 15: return HandleModuleTextReply(kTypeLen, &TTQM719BTModulAdditionalSettings::SetBluetoothModulType);
    case 101: {
        if (FByteCountReceived < 2)
            return false;
        const QString head = ReplyHead();
        // The text status tells only the resistor and loop power setting. An unknown word leaves
        // the record alone but still raises the change event.
        FConfigSettings->BeginUpdate();
        if (head == QLatin1String("RS"))
            FConfigSettings->SetLPRSSettings(tqmLPRSMode_RSOnlyOn);
        else if (head == QLatin1String("LP"))
            FConfigSettings->SetLPRSSettings(tqmLPRSMode_LoopPowerOnRSOn);
        else if (head == QLatin1String("OF"))
            FConfigSettings->SetLPRSSettings(tqmLPRSMode_LoopPowerOffRSOff);
        FConfigSettings->EndUpdate();
        DoChanged();
        return true;
    }
    case 102: {
        if (FByteCountReceived < 2)
            return false;
        const uint8_t major = FInboundFrame[0], minor = FInboundFrame[1];
        // Two decimal digits or it is no version.
        if (major < '0' || major > '9' || minor < '0' || minor > '9')
            return false;
        // Here the version arrives as two characters, not as one number: "72" gives 7 and 2.
        FFWVersion = { static_cast<uint8_t>(major - '0'), static_cast<uint8_t>(minor - '0') };
        DoChanged();
        return true;
    }
    case 105: return HandleLPRSTextReply(tqmLPRSMode_RSOnlyOn);
    case 205: return HandleLPRSTextReply(tqmLPRSMode_RSOnlyOff);
    case 106: return HandleLPRSTextReply(tqmLPRSMode_LoopPowerOnRSOn);
    case 206: return HandleLPRSTextReply(tqmLPRSMode_LoopPowerOffRSOff);
    case 108:
        if (FByteCountReceived < 2)
            return false;
        // Any other answer leaves the engine in Bluetooth mode without raising an error, so a
        // caller has to check the mode and not just the result.
        if (ReplyHead() == QLatin1String("OK")) {
            SetCommunicationModeState(tqmCommMode_USBSerialPort);
            DoChanged();
        }
        return true;
    default:
        known = false;
        return false;
    }
}
