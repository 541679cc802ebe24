#include "comm/ComEngine.h"
#include "core/TextFormat.h"

#include "comm/MyCHModbusSettings.h"
#include "comm/VRD330CommandEngine.h"
#include "comm/TQM719ComPort.h"

#include <QTimer>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <utility>

namespace {

const QString kTagSys = QStringLiteral("SYS");
const QString kTagStx = QStringLiteral("STX");
const QString kTagRetry = QStringLiteral("RETRY");
const QString kTagAck = QStringLiteral("ACK");
const QString kTagErr = QStringLiteral("ERR");
const QString kTagFerr = QStringLiteral("FERR");
const QString kTagWarning = QStringLiteral("WARNING");

const QString kNoAnswer = QStringLiteral("No answer!");
const QString kNoPortForSend = QStringLiteral("No Port for send!");
const QString kTxStateActive = QStringLiteral("Error: TX state active!");
const QString kPortGone = QStringLiteral("Error: the communication port failed; open it again before sending!");

// A held port wakes us once, when the hold ends: worth it from two bytes on.
constexpr int kLeastBytesToHold = 2;
// Held input is read this long after the last expected byte is due.
constexpr double kHoldMarginChars = 0.5;
constexpr double kLeastHoldMarginMs = 2.0;
// A device's reply begins this many characters after the request's last one
// at the earliest: its first character and two of turn-around.
constexpr int kReplyStartChars = 3;
constexpr uint8_t kHARTPreambleByte = 0xFF;
// Answers to one request that held no reply to it (other devices' replies, a
// stream of them) are dumped in the log this many times; the rest are not.
constexpr int kOtherAnswerDumps = 3;
// HART's slave time-out: a device begins its reply at most this many
// characters after the request's last one.
constexpr int kSlaveTimeOutChars = 28;
// 1200-baud 8O1 characters when the port has no line time.
constexpr double kDefaultCharMs = 11000.0 / 1200.0;
// The line's latest bytes kept to see whether a frame is under way on it: a
// whole frame of the longest kind fits.
constexpr int kLineBytesKept = 300;
static_assert(kLineBytesKept >= TComEngine::kLongestFrameChars);
// Bytes outside a transaction that come closer together than this (and the
// gap time) are one activity of the line: its rows beyond the first few are
// said in one row once it has ended.
constexpr int32_t kIdleActivityEndLeastMs = 1000;

// Modbus frames in the log: upper-case bytes with the CRC in brackets.
QString MbusDump(const QString& prefix, const uint8_t* data, int count, TComLog::TSecretBytes secret = {})
{
    QString s = prefix;
    for (int i = 0; i < count; ++i) {
        if (i == count - 2)
            s += QLatin1Char('[');
        // The Modbus check word covers the code too.
        const bool hidden = secret.Hides(i) || (!secret.Empty() && i >= count - 2);
        s += hidden ? QStringLiteral("**") : QStringLiteral("%1").arg(data[i], 2, 16, QLatin1Char('0')).toUpper();
        if (i == count - 1)
            s += QLatin1Char(']');
        s += QLatin1Char(' ');
    }
    return s;
}

} // namespace

TComEngine::TComEngine(QObject* owner)
    : TComponent(owner)
    , FTimer(new QTimer(this))
    , FShadowTime(new QTimer(this))
    , FGapWait(new QTimer(this))
    , FIdleEnd(new QTimer(this))
{
    FIdleEnd->setSingleShot(true);
    QObject::connect(FIdleEnd, &QTimer::timeout, this, [this] { IdleActivityEnded(); });
    FGapWait->setSingleShot(true);
    FGapWait->setTimerType(Qt::PreciseTimer);
    QObject::connect(FGapWait, &QTimer::timeout, this, [this] {
        if (FWriteDeferred && FComState == cst_TX)
            WriteTxBuffer(FDeferredKind);
    });
    FTimer->setSingleShot(true);
    // The answer's end is found by silence alone: a coarse timer may end the
    // gap up to 5 % early (cutting a slow answer) or late (idling the line).
    FTimer->setTimerType(Qt::PreciseTimer);
    QObject::connect(FTimer, &QTimer::timeout, this, [this] { OnPhaseTimer(); });
    FShadowTime->setSingleShot(true);
    QObject::connect(FShadowTime, &QTimer::timeout, this, [this] { OnShadowTimer(); });
    FClock.start();

    FCHModbusSettings = std::make_unique<TMyCHModbusSettings>(this);
    FVRDMBUSCommandEngine = std::make_unique<TVRD330CommandEngine>();
    FVRDMBUSCommandEngine->SetCHModbusSettings(FCHModbusSettings.get());
    FVRDMBUSCommandEngine->OnLogMsg = [this](TObject*, const QString& tag, const QString& text, int32_t) {
        Log(tag, text);
    };
    FComPortForMBusMode = std::make_unique<TComPort>();
    WireUpPort(FComPortForMBusMode.get());
    FCHModbusSettings->ApplyToComport(FComPortForMBusMode.get());
    FCHModbusSettings->OnChanged = [this](TObject*) { FCHModbusSettings->ApplyToComport(FComPortForMBusMode.get()); };

    Init();

    // The modem port: passes HART through and runs the modem's own commands.
    FComPort = std::make_unique<TTQM719ComPort>();
    FComPort->BeginUpdate();
    FComPort->SetBaudRate(br1200);
    FComPort->SetDataBits(dbEight);
    FComPort->SetStopBits(sbOneStopBit);
    FComPort->SetParity(prOdd);
    FComPort->EndUpdate();
    WireUpPort(FComPort.get());
}

TComEngine::~TComEngine()
{
    // Owners are being torn down: nothing is reported from here on.
    OnError = OnMessage = OnErrorByDataSend = OnStateChanged = nullptr;
    OnReceived = nullptr;
    OnComStateChanged = nullptr;
    OnComEngineTerminatedError = nullptr;
    OnStartConnecting = OnDisconnected = nullptr;
    OnConnectingEnd = nullptr;
    OnFrameWritten = nullptr;
    FLogForm = nullptr;
    FTimer->stop();
    FShadowTime->stop();
    FGapWait->stop();
    FIdleEnd->stop();
    for (TCustomComPort* port : { FComPort.get(), FComPortForMBusMode.get() }) {
        port->OnException = nullptr;
        port->Close();
    }
    if (FBLELink)
        FBLELink->Close();
    FCHModbusSettings->OnChanged = nullptr;
}

void TComEngine::WireUpPort(TCustomComPort* port)
{
    port->SetRtsToggle(true);
    port->OnRxChar = [this, port](TObject*, int) { PortRxChar(port->InputCount()); };
    port->OnBeforeOpen = [this, port](TObject*) { PortBeforeOpen(port); };
    port->OnAfterOpen = [this, port](TObject*) { PortAfterOpen(port); };
    port->OnBeforeClose = [this](TObject*) {
        for (TCustomComPort* p : { FComPort.get(), FComPortForMBusMode.get() })
            if (p && p->Connected())
                p->ClearBuffer(true, true);
    };
    port->OnAfterClose = [this, port](TObject*) { PortAfterClose(port); };
    port->OnException = [this](TObject*, TComPortFailure failure, const QString& msg, int32_t code,
                               const QString& text) { PortException(failure, msg, code, text); };
    port->OnLogMsg = [this](TObject*, const QString& tag, const QString& text, int32_t) { Log(tag, text); };
}

void TComEngine::Init()
{
    FMaxRetryCount = 5;
    FRetryCount = 0;
    FGapTime = 500;
    FWaitTimeout = 1000;
    FInTransaction = false;
    SetState(cst_IDLE);
    FRxCount = FTxCount = 0;
    FRxBuffer.fill(0);
    FTxbuffer.fill(0);
    FShadowCount = 0;
    FShadow_buffer.fill(0);
    FErrorFlagByErrorSend = false;
    Fcount_by_sended_byte = 0;
    FTimer->stop();
    FShadowTime->stop();
    OnError = nullptr;
}

QString TComEngine::StateText(TComState state)
{
    static const char* const kTexts[] = { "IDLE", "TX", "WAIT", "RX", "READY", "TIMEDOUT", "FAILED" };
    return QString::fromLatin1(kTexts[state]);
}

void TComEngine::SetState(TComState state)
{
    if (state != cst_RX)
        EndInputHold();
    if (state != cst_TX && FWriteDeferred) {
        FWriteDeferred = false;
        FGapWait->stop();
    }
    FComState = state;
    if (OnComStateChanged)
        OnComStateChanged(this, state);
    if (OnStateChanged)
        OnStateChanged(this, StateText(state));
}

void TComEngine::Log(const QString& tag, const QString& text)
{
    if (FLogForm)
        FLogForm->Add_Log(tag, text, LogClass_AutoByClassName);
}

QString TComEngine::TxDump() const
{
    if (FComMod == tComM_CentraHUBModBUSOverHART) // the buffer holds the Modbus engine's frame
        return MbusDump(QStringLiteral("MBUS-OutFrame: "), FTxbuffer.data(), FTxCount,
                        FVRDMBUSCommandEngine->OutgoingSecretBytes());
    return TComLog::TXDumpLogMasked(FTxbuffer.data(), FTxCount,
                                    TComLog::HartRequestSecretBytes(FTxbuffer.data(), FTxCount));
}

QString TComEngine::RxDump(const uint8_t* data, int count) const
{
    return TComLog::RXDumpLog(data, count);
}

QString TComEngine::LastOpenErrorText() const
{
    const TCustomComPort* port = ActivePort();
    return port ? port->LastOpenErrorText() : QString();
}

TCustomComPort* TComEngine::ActivePort() const
{
    switch (FComMod) {
    case tComM_SerialPort: return FComPort.get();
    case tComM_CentraHUBModBUSOverHART: return FComPortForMBusMode.get();
    case tComM_BluetoothBLE: break;
    }
    return nullptr;
}

bool TComEngine::LinkOpen() const
{
    if (FComMod == tComM_BluetoothBLE)
        return FBLELink && FBLELink->Connected();
    TCustomComPort* port = ActivePort();
    return port && port->Connected();
}

int TComEngine::LinkWrite(const uint8_t* data, int count)
{
    if (FComMod == tComM_BluetoothBLE)
        return FBLELink ? FBLELink->Write(data, count) : 0;
    TCustomComPort* port = ActivePort();
    return port ? port->Write(data, count) : 0;
}

bool TComEngine::Connected() const
{
    return LinkOpen();
}

void TComEngine::SetComMode(TComMode value)
{
    if (value == FComMod)
        return;
    Close();
    FComMod = value;
}

QString TComEngine::Port() const
{
    switch (FComMod) {
    case tComM_SerialPort: return FComPort->Port();
    case tComM_CentraHUBModBUSOverHART: return FComPortForMBusMode->Port();
    case tComM_BluetoothBLE: return FBLELink ? FBLELink->DeviceIdentifier() : QString();
    }
    return QString();
}

void TComEngine::SetPort(const QString& value)
{
    switch (FComMod) {
    case tComM_SerialPort: FComPort->SetPort(value); break;
    case tComM_CentraHUBModBUSOverHART:
        FCHModbusSettings->SetPort(value);
        FComPortForMBusMode->SetPort(value);
        break;
    case tComM_BluetoothBLE:
        if (FBLELink)
            FBLELink->SetDeviceIdentifier(value);
        // The modem port reaches the same device for its own commands.
        if (auto* modem = dynamic_cast<TTQM719ComPort*>(FComPort.get()))
            modem->BluetoothBLSettings()->SetDeviceIdentifier(value);
        break;
    }
}

TBaudRate TComEngine::BaudRate() const { return FComPort->BaudRate(); }
void TComEngine::SetBaudRate(TBaudRate value) { FComPort->SetBaudRate(value); }
TDataBits TComEngine::DataBits() const { return FComPort->DataBits(); }
void TComEngine::SetDataBits(TDataBits value) { FComPort->SetDataBits(value); }
TStopBits TComEngine::StopBits() const { return FComPort->StopBits(); }
void TComEngine::SetStopBits(TStopBits value) { FComPort->SetStopBits(value); }
TParityBits TComEngine::Parity() const { return FComPort->Parity(); }
void TComEngine::SetParity(TParityBits value) { FComPort->SetParity(value); }

void TComEngine::SetMaxRetryCount(int value)
{
    if (value >= 0 && value <= 9)
        FMaxRetryCount = static_cast<uint8_t>(value);
}

int TComEngine::GetAktMaxRetryCount() const
{
    if (FComMod == tComM_CentraHUBModBUSOverHART)
        return FCHModbusSettings->MaxRetryCount();
    return FMaxRetryCount;
}

void TComEngine::SetCHModbusSettings(const TMyCHModbusSettings* settings)
{
    if (settings)
        FCHModbusSettings->Assign(settings);
}

void TComEngine::SetBLELink(std::unique_ptr<IComEngineBLELink> link)
{
    FBLELink = std::move(link);
}

int32_t TComEngine::SerialAnswerTimeout(int txCount, int32_t waitTimeout, int retryCount)
{
    // Never shorter than the frame's own line time at 1200 baud, 11 bits a byte.
    const int32_t frame = txCount * 11000 / 1200;
    const int32_t base = waitTimeout + retryCount * 100;
    return frame <= base ? base : frame * 11 / 10;
}

int32_t TComEngine::AnswerTimeoutInterval() const
{
    switch (FComMod) {
    case tComM_SerialPort:
        return std::max(SerialAnswerTimeout(FTxCount, FWaitTimeout, FRetryCount), SlaveTimeOutInterval());
    case tComM_BluetoothBLE: return FBLELink ? FBLELink->TimeOutTimeInMiliSec() : 1000;
    case tComM_CentraHUBModBUSOverHART: return FCHModbusSettings->TimeOutTimeInMiliSec();
    }
    return 1000;
}

double TComEngine::LineCharMs() const
{
    return FComPort && FComPort->CharTimeMs() > 0 ? FComPort->CharTimeMs() : kDefaultCharMs;
}

int32_t TComEngine::GrantInterval() const
{
    return static_cast<int32_t>(std::ceil(kGrantChars * LineCharMs()));
}

int32_t TComEngine::LeastAnswerTimeout(int txCount, double charMs)
{
    return static_cast<int32_t>(std::ceil((txCount + kSlaveTimeOutChars) * charMs));
}

int32_t TComEngine::SlaveTimeOutInterval() const
{
    return LeastAnswerTimeout(FTxCount, LineCharMs());
}

int32_t TComEngine::GapInterval() const
{
    switch (FComMod) {
    // An answer that ends by silence leaves the line quiet for the grant time
    // at least, however short the gap is set.
    case tComM_SerialPort: return std::max(FGapTime + FRetryCount * 50, GrantInterval());
    case tComM_BluetoothBLE: return FBLELink ? FBLELink->GapTimeInMiliSec() : 1000;
    case tComM_CentraHUBModBUSOverHART: return FCHModbusSettings->GapTimeInMiliSec();
    }
    return 1000;
}

void TComEngine::ResetRxBuffer()
{
    FRxCount = 0;
    FRxBuffer.fill(0);
}

// --- opening and closing ---------------------------------------------------

void TComEngine::Open(bool aWaitEndConncetionProcess)
{
    const bool portHadFailed = FTerminatedErrorOn;
    FTerminatedErrorOn = false;
    FLineDeliversAsItGoes = false;
    FLineCount = 0;
    FLineActiveAt = std::numeric_limits<qint64>::min() / 2;
    FGapWaited = 0;
    FTimer->stop();
    FInTransaction = false;
    FAnswerDelivered = false;
    FRetryCount = 0;
    SetState(cst_IDLE);
    ResetRxBuffer();
    FTxCount = 0;
    FTxbuffer.fill(0);
    switch (FComMod) {
    case tComM_SerialPort:
    case tComM_CentraHUBModBUSOverHART: {
        if (FComMod == tComM_CentraHUBModBUSOverHART)
            Log(kTagSys, QStringLiteral("Spec. HART-OVER-ModBus activated..."));
        TCustomComPort* port = ActivePort();
        // A port that failed is reopened, not kept with its dead handle.
        if (portHadFailed && port->Connected())
            ClosePort(port);
        OpenPort(port);
        break;
    }
    case tComM_BluetoothBLE:
        if (FBLELink) {
            FBLELink->Open(aWaitEndConncetionProcess);
        } else {
            Log(kTagErr, QStringLiteral("No Bluetooth LE link is available!"));
            if (OnConnectingEnd)
                OnConnectingEnd(this, false);
        }
        break;
    }
}

void TComEngine::OpenPort(TCustomComPort* port)
{
    if (!port->Connected()) {
        CallNotify(OnStartConnecting, this);
        const bool raised = !port->Open();
        if (!port->Connected()) {
            // One line: the port and, when opening said why, the reason.
            QString text = QStringLiteral("Failed to open comport! (") + port->Port() + QStringLiteral(")");
            if (raised && !port->LastOpenErrorText().isEmpty())
                text += QStringLiteral(": ") + port->LastOpenErrorText();
            Log(kTagErr, text);
            if (OnMessage)
                OnMessage(this, text);
        }
    }
    if (OnConnectingEnd)
        OnConnectingEnd(this, port->Connected());
}

void TComEngine::ClosePort(TCustomComPort* port)
{
    if (!port->Connected())
        return;
    port->ClearBuffer(true, true);
    port->Close();
    CallNotify(OnDisconnected, this);
}

void TComEngine::Close()
{
    SetState(cst_IDLE);
    if (FShadowTime->isActive()) {
        FShadowTime->stop();
        FlushShadow();
    }
    SayUnloggedShadow();
    FShadowRows = 0;
    FAnswerDelivered = false;
    switch (FComMod) {
    case tComM_SerialPort: ClosePort(FComPort.get()); break;
    case tComM_CentraHUBModBUSOverHART:
        Log(kTagSys, QStringLiteral("HART-OVER ModBus mode off."));
        ClosePort(FComPortForMBusMode.get());
        break;
    case tComM_BluetoothBLE:
        if (FBLELink)
            FBLELink->Close();
        break;
    }
}

void TComEngine::PortBeforeOpen(TCustomComPort* port)
{
    const QString text = QStringLiteral("Start opening port: ") + port->Port();
    Log(kTagSys, text);
    if (OnMessage)
        OnMessage(this, text);
}

void TComEngine::PortAfterOpen(TCustomComPort* port)
{
    port->SetDTR(!FDTRChangeDisabled);
    Log(kTagSys, port->Port() + QStringLiteral(" Opened successfuly."));
    if (OnMessage)
        OnMessage(this, port->Port() + QStringLiteral(" Opened."));
}

void TComEngine::PortAfterClose(TCustomComPort* port)
{
    Log(kTagSys, QStringLiteral("Port Closed."));
    if (OnMessage)
        OnMessage(this, port->Port() + QStringLiteral(" Port Closed."));
}

void TComEngine::LastFrameDiscard()
{
    SetState(cst_IDLE);
    for (TCustomComPort* port : { FComPort.get(), FComPortForMBusMode.get() })
        if (port->Connected())
            port->ClearBuffer(true, true);
}

void TComEngine::GetInboundFrame(TComBuffer*& aBuffer, uint16_t& aCount)
{
    aBuffer = &FRxBuffer;
    aCount = FRxCount;
}

// --- sending -----------------------------------------------------------------

void TComEngine::FailNoPort()
{
    SetState(cst_FAILED);
    FInTransaction = false;
    Log(kTagErr, kNoPortForSend);
    SetState(cst_IDLE);
    if (OnError)
        OnError(this, kNoPortForSend);
}

void TComEngine::FailBLENotConnected()
{
    SetState(cst_FAILED);
    FInTransaction = false;
    Log(kTagErr, QStringLiteral("Not connected Bluetooth BLE device!"));
    SetState(cst_IDLE);
    if (OnError)
        OnError(this, QStringLiteral("Not connected Bluetooth BLE device"));
}

// Common start of a send and a resend: false (reported) when the link is not
// open; a Bluetooth LE link may instead hold the frame for its reconnect.
bool TComEngine::BeginTransaction(bool* heldForReconnect)
{
    FAnswerDelivered = false;
    FOtherAnswers = 0;
    DrainInput();
    DropShadow();
    SayUnloggedShadow();
    FShadowRows = 0;
    FGapWaited = 0;
    FTimer->stop();
    ResetRxBuffer();
    if (!LinkOpen()) {
        if (FComMod != tComM_BluetoothBLE)
            FailNoPort();
        else if (heldForReconnect && FBLELink && FBLELink->ReconnectForFrame())
            *heldForReconnect = true;
        else
            FailBLENotConnected();
        return false;
    }
    SetState(cst_TX);
    FRetryCount = 0;
    FInTransaction = true;
    return true;
}

bool TComEngine::Send(const uint8_t* aBuffer, uint16_t aCount)
{
    if (aCount == 0 || !aBuffer) {
        SetState(cst_FAILED);
        Log(kTagErr, QStringLiteral("Error: The buffer Count=0! "));
        SetState(cst_IDLE);
        if (OnErrorByDataSend)
            OnErrorByDataSend(this, QStringLiteral("0 bytes send is impossible!"));
        return false;
    }
    if (FComState == cst_TX) {
        Log(kTagErr, kTxStateActive);
        if (OnErrorByDataSend)
            OnErrorByDataSend(this, kTxStateActive);
        return false;
    }
    const int limit = FComMod == tComM_CentraHUBModBUSOverHART ? 255 : kComBufferSize;
    if (FTerminatedErrorOn || aCount > limit) {
        const QString text = FTerminatedErrorOn
            ? kPortGone
            : QStringLiteral("Error: the frame is too long to send! (%1/%2)").arg(aCount).arg(limit);
        SetState(cst_FAILED);
        Log(kTagErr, text);
        SetState(cst_IDLE);
        if (OnErrorByDataSend)
            OnErrorByDataSend(this, text);
        return false;
    }
    FErrorFlagByErrorSend = false;
    FReSendLastFrameNum = 0;
    if (FComMod == tComM_BluetoothBLE) { // kept for a reconnect
        FTxCount = aCount;
        std::memcpy(FTxbuffer.data(), aBuffer, aCount);
    }
    bool held = false;
    if (!BeginTransaction(&held))
        return held;
    if (FComMod == tComM_CentraHUBModBUSOverHART) {
        int count = 0;
        if (!FVRDMBUSCommandEngine->SendHARTFrame(aBuffer, aCount)
            || !FVRDMBUSCommandEngine->GetOutgoingFrame(FTxbuffer.data(), count)) {
            const QString text = QStringLiteral("Get outgoing frame from CmdEngine-MBUS error!");
            Log(kTagErr, text);
            SetState(cst_FAILED);
            if (OnErrorByDataSend)
                OnErrorByDataSend(this, text);
            return false;
        }
        FTxCount = static_cast<uint16_t>(count);
    } else {
        FTxCount = aCount;
        std::memcpy(FTxbuffer.data(), aBuffer, aCount);
    }
    if (FComMod == tComM_SerialPort)
        FAnswerEnd.SetRequest(FTxbuffer.data(), FTxCount);
    else
        FAnswerEnd.Clear();
    if (Logging())
        Log(kTagStx, TxDump());
    return WriteTxBuffer(TWriteKind::Send);
}

bool TComEngine::WriteTxBuffer(TWriteKind kind)
{
    const auto lookedAt = std::chrono::steady_clock::now();
    LookAtLine();
    if (FComState != cst_TX)
        return false;
    if (const int32_t wait = GapWaitLeft(); wait > 0) {
        if (!FWriteDeferred)
            FDeferredSince = FClock.elapsed();
        FWriteDeferred = true;
        FDeferredKind = kind;
        WaitForGap(wait);
        return true;
    }
    if (FWriteDeferred)
        FGapWaited += FClock.elapsed() - FDeferredSince;
    FWriteDeferred = false;
    FGapWait->stop();
    const int written = LinkWrite(FTxbuffer.data(), FTxCount);
    Fcount_by_sended_byte = written;
    if (written != 0) {
        if (written != FTxCount)
            Log(kTagWarning, QStringLiteral("The number of bytes be sent does not match the number of bytes sent! ")
                                 + Format(QStringLiteral("(%d/%d)"), { written, FTxCount }));
        if (OnFrameWritten && FComMod == tComM_SerialPort)
            OnFrameWritten(this, lookedAt);
        AfterFrameWritten();
        return true;
    }
    FErrorFlagByErrorSend = true;
    Log(kTagErr, QStringLiteral("Failed to send bytes of data! Send byte: ") + Format(QStringLiteral("%d/%d"), { 0, FTxCount }));
    SetState(cst_FAILED);
    if (OnErrorByDataSend)
        OnErrorByDataSend(this, kind == TWriteKind::Retry ? QStringLiteral("Error: 0 byte send (@resend)!")
                                                          : QStringLiteral("Error: 0 byte send (@send)!"));
    return false;
}

// Bytes that have come and not been read yet are read now (serial mode): a
// frame is written only on what the line holds at that moment.
void TComEngine::LookAtLine()
{
    TCustomComPort* port = ActivePort();
    if (FComMod != tComM_SerialPort || !port || !port->Connected())
        return;
    if (port->InputHeld())
        port->ReleaseInput();
    else
        port->TakeWaitingInput();
}

// The line is looked at again when the wait is up, earlier at the end of a
// frame under way; bytes that come meanwhile wake nobody, so the main thread
// wakes a few times a frame, not for each byte. Once the line has fallen
// quiet its input is not held: the read time of a byte is when it came, and
// the quiet behind it counts from then.
void TComEngine::WaitForGap(int32_t wait)
{
    const qint64 now = FClock.elapsed();
    const bool bytesSinceLastLook = FLastByteAt >= FLastLineLookAt;
    FLastLineLookAt = now;
    const int rest = THARTAnswerEnd::FrameRestOnLine(FLineBytes.data(), FLineCount);
    const int32_t toFrameEnd = static_cast<int32_t>(std::ceil(rest * LineCharMs() + HoldMarginMs()));
    FGapWait->start(rest > 0 ? std::min(wait, toFrameEnd) : wait);
    if (TCustomComPort* port = ActivePort(); port && port->Connected() && (rest > 0 || bytesSinceLastLook))
        port->HoldInput();
}

int32_t TComEngine::MostGapWaitInterval() const
{
    return static_cast<int32_t>(std::ceil(kMostGapWaitChars * LineCharMs()));
}

// A request starts in a gap of the line: bytes on it, preambles and noise as
// well as frames, hold it until the frame under way has ended (its rest by its
// header) and the grant time has passed behind the last byte. A line busy for
// longer than the longest frame and the grant time behind it holds no frame
// under way (noise without end, a stream, frames back to back): it holds the
// request no longer; nor does a transaction wait longer than that for gaps in
// all, its first sending and its retries together.
int32_t TComEngine::GapWaitLeft() const
{
    if (FComMod != tComM_SerialPort || FLineCount == 0)
        return 0;
    const qint64 now = FClock.elapsed();
    const int rest = THARTAnswerEnd::FrameRestOnLine(FLineBytes.data(), FLineCount);
    const qint64 until = FLastByteAt + static_cast<qint64>(std::ceil(rest * LineCharMs())) + GrantInterval();
    if (until <= now)
        return 0;
    const qint64 most = MostGapWaitInterval();
    const qint64 waited = FGapWaited + (FWriteDeferred ? now - FDeferredSince : 0);
    const qint64 end = std::min({ until, FLineBusySince + most, now + most - waited });
    return static_cast<int32_t>(std::max<qint64>(end - now, 0));
}

void TComEngine::NoteLineBytes(const uint8_t* data, int count)
{
    const qint64 now = FClock.elapsed();
    // Read late (the input was held), the chunk's first byte came at the
    // latest this long before its last: the line was quiet before it only
    // when it was so even then.
    const auto firstAt = now - static_cast<qint64>((count - 1) * LineCharMs());
    if (firstAt - FLineActiveAt >= GrantInterval()) {
        FLineCount = 0;
        FLineBusySince = now;
    }
    FLastByteAt = now;
    FLineActiveAt = std::max(FLineActiveAt, now);
    if (count >= kLineBytesKept) {
        std::memcpy(FLineBytes.data(), data + count - kLineBytesKept, kLineBytesKept);
        FLineCount = kLineBytesKept;
        return;
    }
    if (FLineCount + count > kLineBytesKept) {
        const int drop = FLineCount + count - kLineBytesKept;
        std::memmove(FLineBytes.data(), FLineBytes.data() + drop, size_t(FLineCount - drop));
        FLineCount -= drop;
    }
    std::memcpy(FLineBytes.data() + FLineCount, data, size_t(count));
    FLineCount += count;
}

// Our own frame is on the line for its line time: a line that was quiet
// before it is busy from it on, one that was not stays busy through it.
void TComEngine::NoteOwnFrame()
{
    if (FComMod != tComM_SerialPort)
        return;
    const qint64 now = FClock.elapsed();
    if (now - FLineActiveAt >= GrantInterval()) {
        FLineCount = 0;
        FLineBusySince = now;
    }
    FLineActiveAt = now + static_cast<qint64>(std::ceil(FTxCount * LineCharMs()));
}

void TComEngine::AfterFrameWritten()
{
    NoteOwnFrame();
    FWaitedOn = false;
    FTimer->stop();
    SetState(cst_WAIT);
    if (FTerminatedErrorOn) {
        SetState(cst_FAILED);
        return;
    }
    ArmPhaseTimer();
}

bool TComEngine::ReSendLastFrame()
{
    if (FComState == cst_TX || FTerminatedErrorOn) {
        const QString text = FTerminatedErrorOn ? kPortGone : kTxStateActive;
        SetState(cst_FAILED);
        if (OnErrorByDataSend)
            OnErrorByDataSend(this, text);
        return false;
    }
    bool held = false;
    if (!BeginTransaction(&held))
        return false;
    ++FReSendLastFrameNum;
    Log(kTagRetry, Format(QStringLiteral("Resend Last frame (Retry num: %d):"), { FReSendLastFrameNum }));
    if (Logging())
        Log(kTagStx, TxDump());
    return WriteTxBuffer(TWriteKind::Resend);
}

// --- timers ------------------------------------------------------------------

void TComEngine::ArmPhaseTimer()
{
    if (FShadowTime->isActive()) {
        FShadowTime->stop();
        FlushShadow();
    }
    int32_t interval = 0;
    if (FComState == cst_WAIT) {
        interval = AnswerTimeoutInterval();
        FWrittenAt = FClock.elapsed();
        FWaitDeadline = FWrittenAt + interval;
        if (HoldWhileWaiting(interval))
            return;
    } else if (FComState == cst_RX) {
        interval = std::min(GapLeft(), DeadlineLeft());
    } else {
        return;
    }
    FTimer->stop();
    FTimer->setInterval(std::max<int32_t>(interval, 0));
    FTimer->start();
}

void TComEngine::OnPhaseTimer()
{
    FTimer->stop();
    switch (FComState) {
    case cst_WAIT:
        if (FWaitHeld) {
            EndWaitHold();
            if (FComState != cst_WAIT || FTimer->isActive())
                break;
        }
        // Bytes already waiting in the port are an answer arriving, not a time-out.
        if (TCustomComPort* port = ActivePort(); port && port->TakeWaitingInput()
            && (FComState != cst_WAIT || FTimer->isActive()))
            break;
        SetState(cst_TIMEDOUT);
        TimeOutStep();
        break;
    case cst_RX:
        switch (FRxPhase) {
        case TRxPhase::Collect: EndCollect(); break;
        case TRxPhase::Gap:
            // Chunks only note their time; the gap is checked when it could have run out.
            GapElapsed();
            break;
        }
        break;
    case cst_TIMEDOUT: TimeOutStep(); break;
    default: SetState(cst_IDLE); break;
    }
}

bool TComEngine::TimeRanOutWithoutReply() const
{
    return FComMod == tComM_SerialPort && FAnswerEnd.Active() && FClock.elapsed() >= FWaitDeadline
        && !MayHoldOwnReply(FRxBuffer.data(), FRxCount);
}

int32_t TComEngine::DeadlineLeft() const
{
    if (FComMod != tComM_SerialPort || !FAnswerEnd.Active() || MayHoldOwnReply(FRxBuffer.data(), FRxCount))
        return std::numeric_limits<int32_t>::max();
    return static_cast<int32_t>(std::max<qint64>(FWaitDeadline - FClock.elapsed(), 0));
}

void TComEngine::GapElapsed()
{
    if (TimeRanOutWithoutReply()) {
        // Bytes already waiting in the port (a late event loop) are looked at
        // before the request is given up on what came before them.
        if (TCustomComPort* port = ActivePort(); port && port->TakeWaitingInput()
            && (FComState != cst_RX || FTimer->isActive()))
            return;
        if (FComState == cst_RX && TimeRanOutWithoutReply()) {
            TimeOutNow();
            return;
        }
    }
    if (GapLeft() > 0) {
        ArmGapLeft();
        return;
    }
    if (const int32_t rest = RestOfReplyLeft(); rest > 0) {
        FRestWait = true;
        FTimer->stop();
        FTimer->setInterval(rest);
        FTimer->start();
        return;
    }
    EndAnswer();
}

int32_t TComEngine::RestOfReplyLeft() const
{
    if (FComMod != tComM_SerialPort || !FAnswerEnd.Active())
        return 0;
    if (FAnswerEnd.Scan(FRxBuffer.data(), FRxCount).Need <= 0)
        return 0;
    // The rest gets the answer time-out beyond the gap.
    return static_cast<int32_t>(GapInterval() + AnswerTimeoutInterval() - FLastRx.elapsed());
}

void TComEngine::DrainInput()
{
    TCustomComPort* port = ActivePort();
    if (FComState != cst_IDLE || !port || !port->Connected())
        return;
    const uint16_t held = FShadowCount;
    if (port->TakeWaitingInput() && FShadowCount > held) {
        FShadowTime->stop();
        FlushShadow();
    }
}

bool TComEngine::WaitOnForAnswer()
{
    if (!FAnswerDelivered || FComState != cst_IDLE || FTerminatedErrorOn || !FInTransaction)
        return false;
    FAnswerDelivered = false;
    FWaitedOn = true;
    // What came while the answer was being judged begins the next one.
    const TComBuffer early = FShadow_buffer;
    const uint16_t earlyCount = FShadowCount;
    FShadowTime->stop();
    FShadowCount = 0;
    FShadow_buffer.fill(0);
    ResetRxBuffer();
    FTimer->stop();
    // The request's own answer time-out holds: replies that are not its answer
    // never lengthen it, however many come. A reply right behind them still
    // gets the time of its first characters.
    const qint64 left = FWaitDeadline - FClock.elapsed();
    if (left <= 0 && !MayHoldOwnReply(early.data(), earlyCount)) {
        TimeOutNow();
        return true;
    }
    SetState(cst_WAIT);
    const auto replyStart = static_cast<qint64>(std::ceil(kReplyStartChars * LineCharMs()));
    FTimer->setInterval(static_cast<int>(std::max(left, replyStart)));
    FTimer->start();
    if (earlyCount > 0) {
        BytesArriving();
        ReceiveBytes(early.data(), earlyCount);
    } else if (TCustomComPort* port = ActivePort(); port && port->Connected()) {
        port->TakeWaitingInput();
    }
    return true;
}

bool TComEngine::MayHoldOwnReply(const uint8_t* data, int count) const
{
    if (count <= 0)
        return false;
    // Without the request's address at hand (Bluetooth LE, Modbus) nothing is said of them.
    if (FComMod != tComM_SerialPort || !FAnswerEnd.Active())
        return false;
    return FAnswerEnd.MayHoldOrBeginReply(data, count);
}

// The request's time is up: its time-out step (a retry, or "No answer!") runs
// from the event loop; bytes that come meanwhile wait in the port.
void TComEngine::TimeOutNow()
{
    FRxPhase = TRxPhase::Gap;
    // What came is no answer; a few such dumps for each request.
    if (FRxCount > 0 && Logging() && ++FOtherAnswers <= kOtherAnswerDumps)
        Log(kTagWarning, QStringLiteral("Undefined Receive activity! Received ") + RxDump(FRxBuffer.data(), FRxCount));
    ResetRxBuffer();
    SetState(cst_TIMEDOUT);
    FTimer->stop();
    FTimer->setInterval(0);
    FTimer->start();
}

void TComEngine::EndAnswerAt(int end)
{
    FRxPhase = TRxPhase::Gap;
    FTimer->stop();
    const int rest = FRxCount - end;
    FRxCount = static_cast<uint16_t>(end);
    // Held where an owner that waits on takes them as its answer's beginning;
    // with nobody waiting they are logged as bytes outside a transaction.
    if (rest > 0) {
        const TComBuffer tail = FRxBuffer;
        std::fill(FRxBuffer.begin() + end, FRxBuffer.end(), uint8_t(0));
        ShadowBytes(tail.data() + end, rest);
    }
    EndAnswer();
}

void TComEngine::EndAnswer()
{
    SetState(cst_READY);
    if (FComMod == tComM_CentraHUBModBUSOverHART)
        ProcessModbusAnswer();
    else
        Deliver();
}

void TComEngine::TimeOutStep()
{
    FErrorFlagByErrorSend = false;
    DropShadow();
    if (FComState != cst_TIMEDOUT || FTerminatedErrorOn)
        return;
    FTimer->stop();
    if (FRetryCount < GetAktMaxRetryCount()) {
        SetState(cst_TX);
        ++FRetryCount;
        FInTransaction = true;
        ResetRxBuffer();
        if (!LinkOpen()) {
            if (FComMod != tComM_BluetoothBLE)
                FailNoPort();
            // Idle while reconnecting, or the held frame would meet its own TX state.
            else if (FBLELink && FBLELink->ReconnectForFrame())
                SetState(cst_IDLE);
            else
                FailBLENotConnected();
            return;
        }
        if (Logging())
            Log(kTagRetry, TxDump());
        WriteTxBuffer(TWriteKind::Retry);
        return;
    }
    SetState(cst_FAILED);
    FInTransaction = false;
    Log(kTagFerr, kNoAnswer);
    SetState(cst_IDLE);
    if (OnError)
        OnError(this, kNoAnswer);
}

void TComEngine::Deliver()
{
    if (Logging() && !OtherAnswerPastDumps())
        Log(kTagAck, RxDump(FRxBuffer.data(), FRxCount));
    SetState(cst_IDLE);
    FAnswerDelivered = true;
    if (OnReceived)
        OnReceived(this, FRxBuffer, FRxCount);
}

// A stream of replies that cannot be the request's (another address or
// command) must not flood the log: past the first few, their dumps go.
bool TComEngine::OtherAnswerPastDumps()
{
    if (FComMod != tComM_SerialPort || !FAnswerEnd.Active() || FAnswerEnd.MayHoldReply(FRxBuffer.data(), FRxCount))
        return false;
    return ++FOtherAnswers > kOtherAnswerDumps;
}

void TComEngine::EndWithError(const QString& text)
{
    FRxCount = 0;
    SetState(cst_IDLE);
    if (OnError)
        OnError(this, text);
}

void TComEngine::ProcessModbusAnswer()
{
    TVRD330CommandEngine& mbus = *FVRDMBUSCommandEngine;
    Log(kTagAck, MbusDump(QStringLiteral("MBUS-InputFrame: "), FRxBuffer.data(), FRxCount));
    Log(kTagSys, QStringLiteral("Processing received MBUS-frame..."));
    if (!mbus.ExecuteProcessRecivedData(FRxBuffer.data(), FRxCount)) {
        Log(kTagSys, QStringLiteral("Error - not successfull processing received MBUS-frame..."));
        EndWithError(kNoAnswer);
        return;
    }
    Log(kTagSys, QStringLiteral("MBUS-frame processed ok."));
    const int code = mbus.ErrorAndStatus().Error;
    if (code != 0) {
        Log(kTagErr, QStringLiteral("MBUS-frame received error! -> Error code: %1 ErrorMsg: %2")
                         .arg(code)
                         .arg(TVRD330CommandEngine::ModbusErrorCodeText(code)));
        if (code == 6) {
            Log(kTagFerr, kNoAnswer);
            EndWithError(kNoAnswer);
        } else {
            EndWithError(QStringLiteral("MBUS-frame received error!"));
        }
        return;
    }
    if (mbus.ReceivedModbusFunctionCode() != kModbusFncHARTOverModbus) {
        Log(kTagErr, QStringLiteral("Error Received MBUS Function code!"));
        EndWithError(QStringLiteral("Error Received MBUS Function code!"));
        return;
    }
    ResetRxBuffer();
    int count = 0;
    if (!mbus.GetReceivedHARTFrame(FRxBuffer.data(), count)) {
        Log(kTagErr, QStringLiteral("Error unpacking HART frame from MBUS-frame!"));
        EndWithError(QStringLiteral("Error unpacking HARTFrame from MBUS-frame!"));
        return;
    }
    FRxCount = static_cast<uint16_t>(count);
    Log(kTagSys, QStringLiteral("Unpacking HART frame from MBUS-frame ok. Send unpacked frame to HART engine..."));
    Deliver();
}

// --- receiving ---------------------------------------------------------------

// First bytes of an answer turn waiting into receiving.
void TComEngine::BytesArriving()
{
    // A request whose time ran out keeps its time-out step due.
    if (FComState != cst_RX && FComState != cst_TIMEDOUT)
        FTimer->stop();
    if (FComState == cst_WAIT) {
        FRxPhase = TRxPhase::Gap;
        FRestWait = false;
        FOwnReplyDamaged = false;
        FAnswerChunks = 0;
        FLastRx.start();
        SetState(cst_RX);
        ArmPhaseTimer();
    }
}

void TComEngine::PortRxChar(int count)
{
    BytesArriving();
    // In any other state the bytes stay in the port's queue; a frame about
    // to be written (or waiting for a gap) watches the line.
    if (FComState != cst_RX && FComState != cst_IDLE && FComState != cst_TX)
        return;
    TCustomComPort* port = ActivePort();
    if (!port || count <= 0)
        return;
    // The usual case: straight into the answer. Asking for all the room left
    // also keeps the port watching the line.
    if (FComState == cst_RX && FRxCount + count <= kComBufferSize) {
        const int n = port->Read(FRxBuffer.data() + FRxCount, kComBufferSize - FRxCount);
        if (n > 0) {
            NoteLineBytes(FRxBuffer.data() + FRxCount, n);
            FRxCount = static_cast<uint16_t>(FRxCount + n);
            AnswerBytesAdded(true);
        }
        return;
    }
    std::array<uint8_t, kComBufferSize> chunk;
    while (count > 0) {
        const int n = port->Read(chunk.data(), std::min(count, kComBufferSize));
        if (n <= 0)
            break;
        NoteLineBytes(chunk.data(), n);
        ReceiveBytes(chunk.data(), n);
        count -= n;
    }
}

// Once per chunk of an answer, whatever its size: the gap restarts (by the
// chunk's time alone), and in serial mode the bytes may already hold the whole
// reply or say how many more are due.
void TComEngine::AnswerBytesAdded(bool extendsGap)
{
    // The rest of a reply under way came: from here on silence counts the gap again.
    const bool restCame = std::exchange(FRestWait, false);
    ++FAnswerChunks;
    // Beyond 300 bytes later chunks no longer extend the answer.
    if (extendsGap && FRxCount <= 300)
        FLastRx.start();
    if (IsEchoOfRequest()) {
        EchoEnded();
        return;
    } else if (FComMod == tComM_SerialPort && FAnswerEnd.Active()) {
        const THARTAnswerEnd::TScan scan = FAnswerEnd.Scan(FRxBuffer.data(), FRxCount);
        if (FAnswerChunks == 1)
            JudgeFirstChunk(scan);
        FOwnReplyDamaged = scan.Damaged && scan.Need == 0;
        // Whole is whole: bytes behind the reply (strays) do not keep it open;
        // they are the line's, and the next request waits for a gap in them.
        if (scan.Complete) {
            EndAnswerAt(scan.End);
            return;
        }
        // Whole replies to other requests: their owner judges them now, while
        // the request's own time still runs, not after a pile of them. What
        // came behind them begins the next answer.
        if (const int end = FAnswerEnd.OtherRepliesEnd(FRxBuffer.data(), FRxCount); end > 0) {
            EndAnswerAt(end);
            return;
        }
        // The request's time ran out and nothing of its own reply is there:
        // whatever else keeps coming (noise, preambles, others' frames), the
        // request is sent again or given up now.
        if (TimeRanOutWithoutReply()) {
            TimeOutNow();
            return;
        }
        if (scan.Need >= kLeastBytesToHold && StartCollect(scan.Need))
            return;
    }
    if (FRxPhase != TRxPhase::Gap) {
        FRxPhase = TRxPhase::Gap;
        FTimer->stop();
    }
    // The device's own reply damaged and whole ends sooner than a gap armed
    // for an earlier piece of it (a loaded machine reads it in pieces).
    if (restCame || !FTimer->isActive() || FOwnReplyDamaged)
        ArmGapLeft();
}

// More of the reply is due in `need` characters: read it then, in one go,
// instead of being woken for every byte. The grant time is not folded into the
// hold: a reply's last byte may come later than due (a loaded line or
// adapter), and the quiet time behind it counts from when it was read. Never
// past the gap, so silence still ends an answer that never completes.
bool TComEngine::StartCollect(int need)
{
    TCustomComPort* port = FComPort.get();
    if (!port || !port->Connected())
        return false;
    const int32_t due = static_cast<int32_t>(std::ceil(need * LineCharMs() + HoldMarginMs()));
    const int32_t hold = std::min({ GapLeft(), due, DeadlineLeft() });
    if (hold <= 0)
        return false;
    FRxPhase = TRxPhase::Collect;
    FTimer->stop();
    FTimer->setInterval(hold);
    FTimer->start();
    port->HoldInput();
    return true;
}

void TComEngine::EndCollect()
{
    FRxPhase = TRxPhase::Gap;
    // What arrived meanwhile comes in now, through PortRxChar.
    if (FComPort)
        FComPort->ReleaseInput();
    if (FComState != cst_RX || FRxPhase != TRxPhase::Gap || FTimer->isActive())
        return;
    GapElapsed();
}

// Serial mode: what came is the request as it was written, and nothing more.
bool TComEngine::IsEchoOfRequest() const
{
    return FComMod == tComM_SerialPort && FTxCount > 0 && FRxCount == FTxCount
        && std::memcmp(FRxBuffer.data(), FTxbuffer.data(), FTxCount) == 0;
}

// An adapter that echoes the line gave our request back: that is no answer.
// Wait on for one until the answer time-out runs out, as if no echo had come,
// but give a prompt reply behind the echo the time of its first characters.
// The echo stays in front of the answer; the frame finder passes over it.
void TComEngine::EchoEnded()
{
    FTimer->stop();
    SetState(cst_WAIT);
    const qint64 left = FWaitDeadline - FClock.elapsed();
    const auto replyStart = static_cast<qint64>(std::ceil(kReplyStartChars * LineCharMs()));
    FTimer->setInterval(static_cast<int>(std::max(left, replyStart)));
    FTimer->start();
}

double TComEngine::HoldMarginMs() const
{
    return std::max(kLeastHoldMarginMs, kHoldMarginChars * LineCharMs());
}

// On a line that hands a reply over as it goes, the answer is not read before
// a prompt reply's header can be in: the first wake then knows how long the
// reply is, instead of waking once for its first byte and again for its
// header. Never past the answer time-out; a reply that starts later is read
// from its first byte on, as on any other line.
bool TComEngine::HoldWhileWaiting(int32_t timeout)
{
    TCustomComPort* port = FComPort.get();
    if (!FLineDeliversAsItGoes || FComMod != tComM_SerialPort || !FAnswerEnd.Active() || !port
        || !port->Connected())
        return false;
    const auto reach = static_cast<int32_t>(
        std::ceil((FTxCount + FAnswerEnd.HeaderReach()) * LineCharMs() + HoldMarginMs()));
    if (reach >= timeout)
        return false;
    FTimer->stop();
    FTimer->setInterval(reach);
    FTimer->start();
    port->HoldInput();
    FWaitHeld = true;
    return true;
}

// What came while waiting is read now, through PortRxChar; nothing at all
// means this device answers late, and from now on answers are read as they come.
void TComEngine::EndWaitHold()
{
    FWaitHeld = false;
    FReadingHeldWait = true;
    if (FComPort)
        FComPort->ReleaseInput();
    FReadingHeldWait = false;
    if (FComState != cst_WAIT || FTimer->isActive())
        return;
    FLineDeliversAsItGoes = false;
    const qint64 left = FWaitDeadline - FClock.elapsed();
    if (left > 0) {
        FTimer->setInterval(static_cast<int>(left));
        FTimer->start();
    }
}

// The first chunk of an answer tells how the line hands replies over: read
// at its first byte without the header, byte by byte; read after a hold with
// more than the line could have carried since the request, whole.
void TComEngine::JudgeFirstChunk(const THARTAnswerEnd::TScan& scan)
{
    if (!FReadingHeldWait) {
        if (scan.Need > 0 && !scan.Exact)
            FLineDeliversAsItGoes = true;
        return;
    }
    const double carried = double(FClock.elapsed() - FWrittenAt) / LineCharMs() - FTxCount;
    if (FRxCount > carried + kReplyStartChars)
        FLineDeliversAsItGoes = false;
}

void TComEngine::EndInputHold()
{
    FWaitHeld = false;
    FRxPhase = TRxPhase::Gap;
    if (FComPort && FComPort->InputHeld())
        FComPort->CancelInputHold();
}

// The device's own reply is in, whole and damaged, and nothing else is under
// way: it is asked again once the line has been quiet for the grant time,
// not after the whole gap.
int32_t TComEngine::GapLeft() const
{
    return static_cast<int32_t>((FOwnReplyDamaged ? GrantInterval() : GapInterval()) - FLastRx.elapsed());
}

void TComEngine::ArmGapLeft()
{
    FTimer->stop();
    FTimer->setInterval(std::max<int32_t>(std::min(GapLeft(), DeadlineLeft()), 0));
    FTimer->start();
}

void TComEngine::SendPendingFrame()
{
    if (FComState == cst_TX || FTerminatedErrorOn || FTxCount == 0) {
        const QString text = FComState == cst_TX ? kTxStateActive
            : FTerminatedErrorOn                  ? kPortGone
                                                  : QStringLiteral("Error: no frame is held to send!");
        SetState(cst_FAILED);
        if (OnErrorByDataSend)
            OnErrorByDataSend(this, text);
        return;
    }
    if (!BeginTransaction())
        return;
    if (Logging())
        Log(kTagStx, TxDump());
    WriteTxBuffer(TWriteKind::Send);
}

void TComEngine::LinkBytesReceived(const uint8_t* data, int count)
{
    BytesArriving();
    ReceiveBytes(data, count);
}

void TComEngine::ReceiveBytes(const uint8_t* data, int count)
{
    if (count <= 0)
        return;
    if (FComState == cst_IDLE || FComState == cst_TX) {
        ShadowBytes(data, count);
        // A frame waiting for a gap looks at the line again when its wait is
        // up; more bytes of what has begun need not wake anybody before.
        if (FWriteDeferred && FComMod == tComM_SerialPort && FComPort)
            FComPort->HoldInput();
        return;
    }
    if (FComState != cst_RX)
        return;
    if (FRxCount + count > kComBufferSize) {
        // The answer cannot be one frame any more: start anew with this chunk,
        // keeping its latest bytes when it alone is too long.
        const int keep = std::min(count, kComBufferSize);
        Log(kTagWarning, QStringLiteral("Receive buffer overflow! The answer starts anew (%1 bytes dropped).")
                             .arg(FRxCount + count - keep));
        FRxBuffer.fill(0);
        std::memcpy(FRxBuffer.data(), data + (count - keep), keep);
        FRxCount = static_cast<uint16_t>(keep);
        AnswerBytesAdded(false);
        return;
    }
    std::memcpy(FRxBuffer.data() + FRxCount, data, count);
    FRxCount = static_cast<uint16_t>(FRxCount + count);
    AnswerBytesAdded(true);
}

void TComEngine::ShadowBytes(const uint8_t* data, int count)
{
    while (count > 0) {
        const int take = std::min(count, kComBufferSize - FShadowCount);
        std::memcpy(FShadow_buffer.data() + FShadowCount, data, take);
        FShadowCount = static_cast<uint16_t>(FShadowCount + take);
        data += take;
        count -= take;
        if (count > 0) {
            // Full: what is held is reported now, the rest starts a new buffer.
            FlushShadow();
            continue;
        }
        if (!FShadowTime->isActive()) {
            FShadowTime->setInterval(std::max<int32_t>(FGapTime, 0));
            FShadowTime->start();
        }
    }
    // Past its few rows the line's activity is watched for its end.
    if (FShadowRows >= kOtherAnswerDumps)
        FIdleEnd->start(std::max(FGapTime, kIdleActivityEndLeastMs));
}

// Bytes outside a transaction get as many rows between two requests as the
// replies that are not a request's answer get during one; the rest one row
// when their activity has ended (the line quiet for the gap time, a second at
// least), or else when the next request goes or the port closes.
void TComEngine::FlushShadow()
{
    if (FShadowCount > 0 && Logging()) {
        if (FShadowRows < kOtherAnswerDumps) {
            ++FShadowRows;
            Log(kTagWarning,
                QStringLiteral("Undefined Receive activity! Received ") + RxDump(FShadow_buffer.data(), FShadowCount));
        } else {
            ++FShadowUnlogged;
            FShadowUnloggedBytes += FShadowCount;
        }
    }
    FShadowCount = 0;
    FShadow_buffer.fill(0);
}

void TComEngine::SayUnloggedShadow()
{
    FIdleEnd->stop();
    if (FShadowUnlogged > 0)
        Log(kTagWarning, QStringLiteral("Undefined Receive activity! %1 more times, %2 bytes, without a row of their own.")
                             .arg(FShadowUnlogged)
                             .arg(FShadowUnloggedBytes));
    FShadowUnlogged = 0;
    FShadowUnloggedBytes = 0;
}

// The line has been quiet since the last bytes outside a transaction: those
// not yet given a row are said now, at the time their activity ended.
void TComEngine::IdleActivityEnded()
{
    if (FComState != cst_IDLE)
        return;
    if (FShadowTime->isActive()) {
        FShadowTime->stop();
        FlushShadow();
    }
    SayUnloggedShadow();
}

void TComEngine::DropShadow()
{
    if (!FShadowTime->isActive())
        return;
    FShadowTime->stop();
    FShadowCount = 0;
    FShadow_buffer.fill(0);
}

void TComEngine::OnShadowTimer()
{
    FShadowTime->stop();
    if (FComState == cst_IDLE) {
        FlushShadow();
        return;
    }
    FShadowCount = 0;
    FShadow_buffer.fill(0);
}

// --- port failure --------------------------------------------------------------

void TComEngine::PortException(TComPortFailure failure, const QString& msg, int32_t code, const QString& text)
{
    if (FComMod == tComM_BluetoothBLE)
        return;
    if (failure != TComPortFailure::Lost && failure != TComPortFailure::Read && failure != TComPortFailure::Write)
        return;
    DropShadow();
    FTimer->stop();
    SetState(cst_FAILED);
    // Reported once, the first failure's reason in one log line (the dying
    // port's later errors say nothing new); the flag blocks sending until the
    // next Open whether or not anyone listens.
    if (FTerminatedErrorOn)
        return;
    Log(kTagErr, QStringLiteral("ComEngineError: ") + PortFailureText(msg, code, text));
    FTerminatedErrorOn = true;
    if (OnComEngineTerminatedError)
        OnComEngineTerminatedError(this, kPortTerminatedText, kPortTerminatedCode);
    // A lost port would keep reporting errors from the event loop: close it once
    // this notification has returned.
    QPointer<TComEngine> self(this);
    QTimer::singleShot(0, this, [self] {
        if (self && self->FTerminatedErrorOn)
            if (TCustomComPort* port = self->ActivePort())
                self->ClosePort(port);
    });
}
