#pragma once
// Transport of one network: carries one HART frame at a time to the line,
// collects the answer, retries on time-out and reports line state, errors and
// log rows. An answer ends by silence (the gap); in serial mode also as soon as
// it holds a complete, good reply (bytes behind it are the line's), or a whole
// reply to another request (its owner judges it and waits on), or when the
// answer time-out has run out and the bytes neither hold nor begin the
// request's reply (noise, a preamble stream): then the request is sent again
// or given up. A request starts in a gap of the line: after a frame under way
// and the HART grant time behind the line's last byte. The answer time-out
// never ends before a prompt reply could have begun, and bytes that are only
// the echo of the request (adapters that echo the line) are no answer.
// Runs on the main thread, driven by the port's notifications and QTimers;
// nothing here waits.
#include "comm/ComLog.h"
#include "comm/ComPort.h"
#include "comm/HARTAnswerEnd.h"
#include "core/MyBaseComp.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QString>

#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>

class QTimer;
class TMyCHModbusSettings;
class TVRD330CommandEngine;

enum TComMode { tComM_SerialPort, tComM_BluetoothBLE, tComM_CentraHUBModBUSOverHART };
enum TComState { cst_IDLE, cst_TX, cst_WAIT, cst_RX, cst_READY, cst_TIMEDOUT, cst_FAILED };

constexpr int kComBufferSize = 1024;
using TComBuffer = std::array<uint8_t, kComBufferSize>;

using TComReceivedEvent = std::function<void(TObject* Sender, TComBuffer& Buffer, uint16_t& Count)>;
using TCEMessageEvent = std::function<void(TObject* Sender, const QString& Messagestr)>;
using TCEStateChangedEvent = TCEMessageEvent;
using TComStateChangedEvent = std::function<void(TObject* Sender, TComState ComState)>;
using TComEngineTerminatedErrorEvent = std::function<void(TObject* Sender, const QString& ErrorStr, int32_t ErrorCode)>;
using TComEngineConnectedEvent = std::function<void(TObject* Sender, bool ConnectedSuccesfull)>;

// The Bluetooth LE link of tComM_BluetoothBLE plugs in here. The engine keeps
// its states, buffers, timers and retries; the link moves bytes and hands
// received ones back through TComEngine::LinkBytesReceived.
class IComEngineBLELink {
public:
    virtual ~IComEngineBLELink() = default;
    virtual void Open(bool aWaitEndConncetionProcess) = 0;
    virtual void Close() = 0;
    virtual bool Connected() const = 0;
    // Bytes accepted for sending; 0 on failure.
    virtual int Write(const uint8_t* buffer, int count) = 0;
    virtual QString DeviceIdentifier() const = 0;
    virtual void SetDeviceIdentifier(const QString& id) = 0;
    virtual int32_t TimeOutTimeInMiliSec() const = 0;
    virtual int32_t GapTimeInMiliSec() const = 0;
    // A frame for a closed link: true when the link reconnects and then calls
    // TComEngine::SendPendingFrame (the frame waits in the transmit buffer).
    virtual bool ReconnectForFrame() { return false; }
};

class TComEngine : public TComponent {
public:
    static inline const QString kPortTerminatedText = QStringLiteral("A kommunikációs port megszünt!");
    // OnComEngineTerminatedError's code for a port that is gone.
    static constexpr int32_t kPortTerminatedCode = -1;
    // The HART link's grant time in characters: the quiet behind a frame
    // before the next request may go.
    static constexpr int kGrantChars = 8;
    // The longest frame on a HART line: 20 preambles, a long header (delimiter,
    // five address bytes, command, byte count), 255 data bytes, check byte.
    static constexpr int kLongestFrameChars = 20 + 8 + 255 + 1;
    // The longest a request waits for a gap in the line, in characters: the
    // longest frame and the grant time behind it (2677 ms at 1200 baud).
    static constexpr int kMostGapWaitChars = kLongestFrameChars + kGrantChars;

    explicit TComEngine(QObject* owner = nullptr);
    ~TComEngine() override;

    void Init();
    void Open(bool aWaitEndConncetionProcess = false);
    void Close();
    bool Send(const uint8_t* aBuffer, uint16_t aCount);
    bool ReSendLastFrame();
    int GetAktMaxRetryCount() const;
    int GetReSendLastFrameNum() const { return FReSendLastFrameNum; }
    void ClearReSendLastFrameNum() { FReSendLastFrameNum = 0; }
    void ClearRetryCount() { FRetryCount = 0; }
    void LastFrameDiscard();
    // The answer just delivered held no reply to the request, only replies to
    // other requests (a late one, another device's): the transaction waits on
    // for its own until the request's own answer time-out runs out (however
    // many such replies come, the time-out is never started again), then
    // retries and fails as usual. What already arrived since is taken as the
    // answer's beginning. False when no answer was delivered since the last
    // request went, or the port has failed.
    bool WaitOnForAnswer();
    void GetInboundFrame(TComBuffer*& aBuffer, uint16_t& aCount);

    TComMode ComMode() const { return FComMod; }
    void SetComMode(TComMode value);
    bool Connected() const;
    // The system's reason why the last open of the serial port failed (as the
    // log has it); empty after an open that worked or on a Bluetooth LE link.
    QString LastOpenErrorText() const;
    QString Port() const;
    void SetPort(const QString& value);
    TBaudRate BaudRate() const;
    void SetBaudRate(TBaudRate value);
    TDataBits DataBits() const;
    void SetDataBits(TDataBits value);
    TStopBits StopBits() const;
    void SetStopBits(TStopBits value);
    TParityBits Parity() const;
    void SetParity(TParityBits value);
    int32_t GapTime() const { return FGapTime; }
    void SetGapTime(int32_t value) { FGapTime = value; }
    int32_t WaitTimeout() const { return FWaitTimeout; }
    void SetWaitTimeout(int32_t value) { FWaitTimeout = value; }
    TComState ComState() const { return FComState; }
    QString ComStateText() const { return StateText(FComState); }
    static QString StateText(TComState state);
    bool InTransaction() const { return FInTransaction; }
    void SetInTransaction(bool value) { FInTransaction = value; }
    int MaxRetryCount() const { return FMaxRetryCount; }
    void SetMaxRetryCount(int value);
    int RetryCount() const { return FRetryCount; }
    void SetRetryCount(int value) { FRetryCount = static_cast<uint8_t>(value); }
    TComLog* LogForm() const { return FLogForm.data(); }
    void SetLogForm(TComLog* log) { FLogForm = log; }
    // Whether a log row would be kept: frame dumps are built only then.
    bool Logging() const { return FLogForm && FLogForm->Visible(); }
    bool DTRChangeDisabled() const { return FDTRChangeDisabled; }
    void SetDTRChangeDisabled(bool value) { FDTRChangeDisabled = value; }
    bool TerminatedErrorOn() const { return FTerminatedErrorOn; }
    // The answer time-out and end-of-answer gap that arming would use now.
    int32_t AnswerTimeoutInterval() const;
    int32_t GapInterval() const;
    // The quiet time after a complete reply before the next request (serial
    // mode): 8 character times of the modem port, so another master gets its turn.
    int32_t GrantInterval() const;
    // The longest a transaction (a frame and its retries) waits for gaps in
    // the line before its frames go (serial mode): kMostGapWaitChars of the
    // modem port. It ends within its answer time-outs and this.
    int32_t MostGapWaitInterval() const;
    // The least answer time-out in serial mode: the request's own line time and
    // HART's slave time-out behind it, however short the time-out is set. A
    // device may begin its reply that late; a request repeated sooner runs
    // into that reply.
    int32_t SlaveTimeOutInterval() const;
    static int32_t LeastAnswerTimeout(int txCount, double charMs);
    static int32_t SerialAnswerTimeout(int txCount, int32_t waitTimeout, int retryCount);
    // How many times the bytes of the last answer were taken from the port
    // (since its last echo): each is a wake of the main thread.
    int AnswerChunks() const { return FAnswerChunks; }

    TCustomComPort* ComPort() const { return FComPort.get(); }
    TCustomComPort* ComPortForMBusMode() const { return FComPortForMBusMode.get(); }
    TMyCHModbusSettings* CHModbusSettings() const { return FCHModbusSettings.get(); }
    void SetCHModbusSettings(const TMyCHModbusSettings* settings);
    void SetBLELink(std::unique_ptr<IComEngineBLELink> link);
    // Entry of received bytes for links that do not come through a port (Bluetooth LE).
    void LinkBytesReceived(const uint8_t* data, int count);
    // Writes the frame held for a reconnecting Bluetooth LE link, now connected.
    void SendPendingFrame();

    TCEMessageEvent OnError;
    TCEMessageEvent OnMessage;
    TComReceivedEvent OnReceived;
    TCEStateChangedEvent OnStateChanged;
    TCEMessageEvent OnErrorByDataSend;
    TComStateChangedEvent OnComStateChanged;
    TComEngineTerminatedErrorEvent OnComEngineTerminatedError;
    TNotifyEvent OnStartConnecting;
    TComEngineConnectedEvent OnConnectingEnd;
    TNotifyEvent OnDisconnected;
    // A frame went onto the line (serial mode); lookedAt is when the engine
    // last looked at the line before writing it: bytes that came later were
    // not known to it. Lets tests judge the line by what the program knew.
    std::function<void(TObject* Sender, std::chrono::steady_clock::time_point lookedAt)> OnFrameWritten;

private:
    enum class TWriteKind { Send, Retry, Resend };
    // What the phase timer waits for while an answer comes in: silence (the
    // gap), or the rest of a reply whose header said how much is still to come
    // (the port's input held meanwhile).
    enum class TRxPhase { Gap, Collect };

    void SetState(TComState state);
    void Log(const QString& tag, const QString& text);
    QString TxDump() const;
    QString RxDump(const uint8_t* data, int count) const;
    TCustomComPort* ActivePort() const;
    bool LinkOpen() const;
    int LinkWrite(const uint8_t* data, int count);
    void WireUpPort(TCustomComPort* port);
    void ArmPhaseTimer();
    void OnPhaseTimer();
    void OnShadowTimer();
    void TimeOutStep();
    void ProcessModbusAnswer();
    void Deliver();
    void EndWithError(const QString& text);
    bool OtherAnswerPastDumps();
    void FailNoPort();
    void FailBLENotConnected();
    bool BeginTransaction(bool* heldForReconnect = nullptr);
    bool WriteTxBuffer(TWriteKind kind);
    void AfterFrameWritten();
    // How long the frame to write still waits for a gap in the line (serial mode).
    int32_t GapWaitLeft() const;
    void LookAtLine();
    void WaitForGap(int32_t wait);
    void NoteLineBytes(const uint8_t* data, int count);
    void NoteOwnFrame();
    void ResetRxBuffer();
    void BytesArriving();
    void AnswerBytesAdded(bool extendsGap);
    bool StartCollect(int need);
    void EndCollect();
    bool IsEchoOfRequest() const;
    void EchoEnded();
    double LineCharMs() const;
    void EndInputHold();
    double HoldMarginMs() const;
    bool HoldWhileWaiting(int32_t timeout);
    void EndWaitHold();
    void JudgeFirstChunk(const THARTAnswerEnd::TScan& scan);
    int32_t GapLeft() const;
    void ArmGapLeft();
    void EndAnswer();
    // The answer ends after its first `end` bytes; the rest begin the next.
    void EndAnswerAt(int end);
    // The bytes may hold (or begin) the reply to the request sent.
    bool MayHoldOwnReply(const uint8_t* data, int count) const;
    void TimeOutNow();
    // Silence has lasted the gap: the answer ends, unless a reply to our
    // request has begun and its rest is still due (a slow adapter hands a
    // chunk over late): that gets the answer time-out beyond the gap, so it
    // is not left to arrive while the next request is outstanding.
    void GapElapsed();
    // Serial mode: the request's answer time-out has run out and the bytes
    // neither hold nor begin its reply.
    bool TimeRanOutWithoutReply() const;
    // Until the answer time-out ends an answer that holds no reply of its
    // own; the longest interval when it cannot (the reply is there or begun).
    int32_t DeadlineLeft() const;
    int32_t RestOfReplyLeft() const;
    // Bytes already received when a request goes answer an earlier one: out.
    void DrainInput();
    void PortRxChar(int count);
    void ReceiveBytes(const uint8_t* data, int count);
    void ShadowBytes(const uint8_t* data, int count);
    void FlushShadow();
    void SayUnloggedShadow();
    void IdleActivityEnded();
    void DropShadow();
    void PortAfterOpen(TCustomComPort* port);
    void PortAfterClose(TCustomComPort* port);
    void PortBeforeOpen(TCustomComPort* port);
    void PortException(TComPortFailure failure, const QString& msg, int32_t code, const QString& text);
    void OpenPort(TCustomComPort* port);
    void ClosePort(TCustomComPort* port);

    TComMode FComMod = tComM_BluetoothBLE;
    std::unique_ptr<TCustomComPort> FComPort;
    std::unique_ptr<TCustomComPort> FComPortForMBusMode;
    bool FTerminatedErrorOn = false;
    QTimer* FTimer; // child of this
    TComState FComState = cst_IDLE;
    TComBuffer FRxBuffer {};
    TComBuffer FTxbuffer {};
    uint16_t FRxCount = 0;
    uint16_t FTxCount = 0;
    QTimer* FShadowTime; // child of this
    QTimer* FGapWait;    // child of this: a frame to write waits for a gap in the line
    QTimer* FIdleEnd;    // child of this: bytes outside a transaction have stopped
    bool FWriteDeferred = false;
    TWriteKind FDeferredKind = TWriteKind::Send;
    qint64 FDeferredSince = 0;
    // What the transaction's earlier sendings waited for gaps, and when the
    // line was last looked at while waiting (FClock time).
    qint64 FGapWaited = 0;
    qint64 FLastLineLookAt = 0;
    // The line's latest bytes since it was last quiet for the grant time,
    // when the last of them came (FClock time, as read), when the line was
    // last busy (those bytes or our own frame) and since when it has been.
    std::array<uint8_t, 300> FLineBytes {};
    int FLineCount = 0;
    qint64 FLastByteAt = 0;
    qint64 FLineActiveAt = std::numeric_limits<qint64>::min() / 2;
    qint64 FLineBusySince = 0;
    TComBuffer FShadow_buffer {};
    uint16_t FShadowCount = 0;
    // Rows of bytes outside a transaction since the last request, and those
    // not given a row of their own.
    int FShadowRows = 0;
    int FShadowUnlogged = 0;
    int64_t FShadowUnloggedBytes = 0;
    bool FInTransaction = false;
    uint8_t FRetryCount = 0;
    uint8_t FMaxRetryCount = 5;
    int32_t FGapTime = 500;
    int32_t FWaitTimeout = 1000;
    QPointer<TComLog> FLogForm;
    bool FErrorFlagByErrorSend = false;
    int32_t Fcount_by_sended_byte = 0;
    int32_t FReSendLastFrameNum = 0;
    bool FDTRChangeDisabled = false;
    std::unique_ptr<TMyCHModbusSettings> FCHModbusSettings;
    std::unique_ptr<TVRD330CommandEngine> FVRDMBUSCommandEngine;
    std::unique_ptr<IComEngineBLELink> FBLELink;
    TRxPhase FRxPhase = TRxPhase::Gap;
    QElapsedTimer FLastRx; // the last chunk that extends the answer
    QElapsedTimer FClock;
    qint64 FWaitDeadline = 0; // FClock time the answer time-out runs out
    THARTAnswerEnd FAnswerEnd;
    // Learned from the answers: the line hands a reply over as it goes, so
    // its first bytes are best read once its header can be there.
    bool FLineDeliversAsItGoes = false;
    // While waiting, the input is held until a prompt reply's header could be in.
    bool FWaitHeld = false;
    bool FReadingHeldWait = false;
    qint64 FWrittenAt = 0; // FClock time the request went out
    int FAnswerChunks = 0;
    // An answer was delivered and no request has gone since.
    bool FAnswerDelivered = false;
    // The phase timer waits for the rest of a reply under way, past the gap.
    bool FRestWait = false;
    // The answer holds the device's own reply, whole with a wrong check byte,
    // and nothing more under way.
    bool FOwnReplyDamaged = false;
    // Answers of this request that held replies to other requests only.
    int FOtherAnswers = 0;
    // Since the request went (or went again), its owner waited on past
    // replies to other requests: its own time-out holds against more of them.
    bool FWaitedOn = false;
};
