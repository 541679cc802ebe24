/*
 * Runs request and answer exchanges with HART devices over one transport, and searches polling
 * addresses to fill the device list. InstallHandlers hooks the transport; DispatchReceived and
 * DispatchError then route its events to the activity named by FActiveHandlers. In detection,
 * BatchGate or BatchStep picks an item of the engine's batch list, its QueryFnc runs, SendFrame
 * sends the frame, and the answer goes through Process. Replies not meant for the waiting request
 * are sorted out before an answer counts. A cancel is a flag looked at between addresses, backed
 * by a timer that forces the end.
 */
#include "hart/BaseHARTNetwork.h"
#include "hart/DevGeneric.h"
#include "hart/HARTNetwork.h"
#include "core/HARTDeviceCodes.h"

#include <QCoreApplication>
#include <QDebug>
#include <QTimer>

namespace {

// Lower-case hex, padded with zeros: factory 0x26, type 5, ID 0x1A2B give "26.05.001a2b". The
// widths are minimums, so a larger value prints longer. The engine must not be null.
QString DeviceKey(THART_Generic* engine)
{
    const TDeviceIdentData& id = *engine->DeviceIdentData();
    return QStringLiteral("%1.%2.%3")
        .arg(id.FactoryID(), 2, 16, QLatin1Char('0'))
        .arg(id.TypeID(), 2, 16, QLatin1Char('0'))
        .arg(id.DevID(), 6, 16, QLatin1Char('0'));
}

// Commands 0, 11 and 21 are the HART requests that return a device's unique identifier. Detection
// adds a device to the list only on an answer to one of them.
bool IsIdentityCommand(uint16_t cmd)
{
    return cmd == 0 || cmd == 11 || cmd == 21;
}

} // namespace

TBaseHARTNetwork::TBaseHARTNetwork(QObject* owner, uint32_t myNID)
    : TComponent(owner), FMyID(myNID)
{
    // No interval is set here: StartCancelTimeOut gives it with each start. The timers are
    // children of this object, which is also the context of their connections, so no tick arrives
    // after it is gone.
    FTimeOutTimer_CancelTime = new QTimer(this);
    FTimeOutTimer_CancelTime->setSingleShot(true);
    QObject::connect(FTimeOutTimer_CancelTime, &QTimer::timeout, this, [this] { CancelTimeOutElapsed(); });
    FAutoRepeatTimer = new QTimer(this);
    FAutoRepeatTimer->setInterval(1000);
    QObject::connect(FAutoRepeatTimer, &QTimer::timeout, this, [this] { AutoRepeatTick(); });
    FPollingMaxTimeTimer = new QTimer(this);
    // Its ticks keep times of their own (see MaxTimerTakeTick), never early by more than they may be;
    // each start gives the wait to the next one.
    FPollingMaxTimeTimer->setTimerType(Qt::PreciseTimer);
    QObject::connect(FPollingMaxTimeTimer, &QTimer::timeout, this, [this] { MaxTimerTakeTick(); });
    SetPollingGlobalMaxTimerMode(true, kPollingGlobalMaxSeconds);
}

TBaseHARTNetwork::~TBaseHARTNetwork()
{
    // The dispatchers hold a guarded pointer: a transport that outlives the network calls nothing.
    Devices_FreeAll();
}

// A repeat timer that is already running takes the new interval at once. The tick length of the
// maximum-time timer is only stored here; that timer itself is not touched.
void TBaseHARTNetwork::SetTickIntervalMs(int ms)
{
    FAutoRepeatTimer->setInterval(ms);
    FMaxTimerTickMs = ms;
}

// Devices ------------------------------------------------------------------------------------

THART_Generic* TBaseHARTNetwork::GetDevice(int index) const
{
    TDev_HartGeneric* node = GetDevice_(index);
    return node ? node->DeviceHARTEngine() : nullptr;
}

// An index outside the list gives null, which lets callers pass one unchecked. GetDevice adds a
// second null case: a node that has no engine.
TDev_HartGeneric* TBaseHARTNetwork::GetDevice_(int index) const
{
    return index >= 0 && index < DeviceCount() ? FDevices[size_t(index)].get() : nullptr;
}

// The first match wins, and the device ID alone may repeat between makers or types. Where identity
// matters, as in detection, GetDeviceByUniqueID compares all three parts.
THART_Generic* TBaseHARTNetwork::GetDeviceByDevID(uint32_t aDevID) const
{
    for (const auto& node : FDevices)
        if (THART_Generic* e = node->DeviceHARTEngine(); e && e->DeviceIdentData()->DevID() == aDevID)
            return e;
    return nullptr;
}

THART_Generic* TBaseHARTNetwork::GetDeviceByUniqueID(uint16_t factoryID, uint16_t typeID, uint32_t devID) const
{
    for (const auto& node : FDevices) {
        THART_Generic* e = node->DeviceHARTEngine();
        if (!e)
            continue;
        const TDeviceIdentData& id = *e->DeviceIdentData();
        if (id.FactoryID() == factoryID && id.TypeID() == typeID && id.DevID() == devID)
            return e;
    }
    return nullptr;
}

void TBaseHARTNetwork::Devices_FreeAll()
{
    FDevices.clear();
}

// AktAdr is a position in the device list, not an address: the device there is left out, so that
// its own address does not count as taken. With -1 the whole list is compared.
bool TBaseHARTNetwork::DevicePollingAddressIsUsed(uint8_t KeresendoSAddress, int AktAdr) const
{
    for (int i = 0; i < DeviceCount(); ++i)
        if (i != AktAdr && GetDevice(i) && GetDevice(i)->DeviceIdentData()->ShortAddress() == KeresendoSAddress)
            return true;
    return false;
}

// The value is kept as well as handed to the present engines, because StartDetection and
// AddFoundDevice pass it on to the engines they create later.
void TBaseHARTNetwork::SetDeviceIDPossibleZeroModeEnabled(bool value)
{
    FDevIDPossibleZeroModeOn = value;
    for (int i = 0; i < DeviceCount(); ++i)
        if (THART_Generic* e = GetDevice(i))
            e->SetDevIDIsPossibleZeroModeOn(value);
}

// One activity at a time: Detect and SpecialDetect answer nsr_Busy while any of these flags is
// set, and TransportLost reports nothing when none is.
bool TBaseHARTNetwork::ActivityInProgress() const
{
    return FDetectInProgress || FOneDeviceCmdInProgress || FBatchInProgress || FPollingInProgress;
}

std::unique_ptr<TDev_HartGeneric> TBaseHARTNetwork::CreateDeviceNode(const TDevice& record, int deviceIndex)
{
    // The maker's devices get their generic list; any other device a bare node.
    std::unique_ptr<TDev_HartGeneric> node;
    // An installed node maker comes before the built-in list node. If it returns null there is no
    // fallback: the result is null, just as when Setup() fails, and AddFoundDevice then reports
    // the device as not supported.
    if (record.DevFactID == hartcodes::kMakerManufacturerCode && FMakerGenericNodeMaker)
        node = FMakerGenericNodeMaker(this, deviceIndex, int(FMyID));
    else if (record.DevFactID == hartcodes::kMakerManufacturerCode)
        node = std::make_unique<TDev_HartBuiltInListNode>(this, deviceIndex, int(FMyID), QStringLiteral("DevZorGeneric_ParameterList"),
                                                          QStringLiteral("HartZorGeneric"));
    else
        node = std::make_unique<TDev_HartGeneric>(this, deviceIndex, int(FMyID));
    if (!node || !node->Setup())
        return nullptr;
    return node;
}

// Status, events, log ------------------------------------------------------------------------

void TBaseHARTNetwork::SetSystemStatus(TSystemStatus value)
{
    // Stored before the event is raised, so that a listener asking for the status gets the new
    // one.
    FSystemStatus = value;
    RaiseGuarded(&THARTNetworkEventLinks::OnSystemStatusChanged, OnSystemStatusChanged, int(value));
}

TDev_HartGeneric* TBaseHARTNetwork::NodeOfEngine(const THART_Generic* engine) const
{
    // The test of engine in the loop condition is needed: a node without an engine yields null
    // from GetDevice, and a null argument would otherwise match that node.
    for (int i = 0; engine && i < DeviceCount(); ++i)
        if (GetDevice(i) == engine)
            return GetDevice_(i);
    return nullptr;
}

void TBaseHARTNetwork::RaiseDeviceChanged(THART_Generic* engine)
{
    // The node first: what the event's listeners show is then already its own.
    if (TDev_HartGeneric* node = NodeOfEngine(engine))
        node->EngineAnswered();
    if (OnDeviceChanged)
        OnDeviceChanged(this, engine, FSystemStatus);
}

void TBaseHARTNetwork::RaiseDeviceFrameError(THART_Generic* engine)
{
    if (TDev_HartGeneric* node = NodeOfEngine(engine))
        node->EngineFrameError();
    if (OnDeviceFrameError)
        OnDeviceFrameError(this, engine, FSystemStatus);
}

void TBaseHARTNetwork::Log(const QString& tag, const QString& text, TLogClassType type) const
{
    // Without a transport or its log form the row is dropped silently. LogObserverFailure
    // therefore makes the same test itself and falls back to qWarning.
    if (FComEngine && FComEngine->LogForm())
        FComEngine->LogForm()->Add_Log(tag, text, type);
}

void TBaseHARTNetwork::LogObserverFailure(const QString& what) const
{
    const QString text = QStringLiteral("An observer of the network failed: %1").arg(what);
    if (FComEngine && FComEngine->LogForm())
        Log(QStringLiteral("WARNING"), text, LogClass_Warning);
    else
        qWarning().noquote() << text;
}

void TBaseHARTNetwork::LogProcessedAnswer(TComError result, THART_Generic* engine)
{
    // Another master's answer gets a row of its own (AnswerForOtherMaster).
    if (!Logging() || engine->LastReplyForOtherMaster())
        return;
    const QString head = QStringLiteral("Processing ... Device: %1, HART: %2, ").arg(DeviceKey(engine), engine->LastFrameErrorStr());
    const THART_ResponsesCode_ErrorStatus& rc = engine->LastResponseCodes();
    const QString codes = QStringLiteral("; Response Err.Codes: %1, %2, %3").arg(rc.Com_Error).arg(rc.ResponsesCMD).arg(rc.Status);
    const QString dev = engine->HARTErrorStr();
    // Without a reply frame the last command received is an earlier one's: name the request's.
    const int cmd = HeldNoReplyFrame(result, engine) ? engine->CmdTransmitted() : engine->CmdReceived();
    if (result == cerr_OK) {
        Log(QStringLiteral("SYS"), head + QStringLiteral("Device: %1 -> Cmd: %2").arg(dev).arg(cmd),
            engine->GetLastFrameError() == hferr_NONE ? LogClass_AutoByClassName : LogClass_Warning);
    } else if (result == cerr_SLAVEERROR) {
        // The response codes are added to the row here and in the last branch; a row for a good
        // answer or a wrong check byte goes without them.
        Log(QStringLiteral("FERR"), head + QStringLiteral("SLAVE ENGINE ERROR,  Device: %1 -> Cmd: %2").arg(dev).arg(cmd) + codes);
    } else if (engine->LastFrameErrorStr() == QLatin1String("CRC")) {
        // With a wrong check byte the received command number may itself be damaged, hence the
        // question marks around it.
        Log(QStringLiteral("FERR"), head + QStringLiteral("Device: %1 -> Cmd: ?? %2 ??").arg(dev).arg(cmd));
    } else {
        // Response code 32 in an intact frame means that the device is busy. It is logged as a
        // warning, since the exchange itself worked.
        const bool busy = engine->LastFrameErrorStr() == QLatin1String("OK") && rc.ResponsesCMD == 32;
        Log(QStringLiteral("FERR"), head + QStringLiteral("Device: %1 -> Cmd: %2").arg(dev).arg(cmd) + codes,
            busy ? LogClass_Warning : LogClass_AutoByClassName);
    }
}

// True for a damaged frame (CRC, LENGTH) and for an intact one whose response code is 32, busy. In
// DetectReceived the result only chooses the log text; the resend there depends on the retry
// counter alone.
bool TBaseHARTNetwork::IsResendableFrameError(TComError result, THART_Generic* engine)
{
    if (result != cerr_FRAMEERROR)
        return false;
    const QString text = engine->LastFrameErrorStr();
    return text == QLatin1String("CRC") || text == QLatin1String("LENGTH")
        || (text == QLatin1String("OK") && engine->LastResponseCodes().ResponsesCMD == 32);
}

// True when the bytes held no frame at all, which leaves CmdReceived() at the value of some
// earlier answer.
bool TBaseHARTNetwork::HeldNoReplyFrame(TComError result, THART_Generic* engine)
{
    const THART_FRAMERROR fe = engine->GetLastFrameError();
    return result == cerr_FRAMEERROR && (fe == hferr_SYNCH || fe == hferr_NOFRAME);
}

// A true result means the answer has been dealt with here, by a resend or an error report, and the
// caller must return at once. Going on would treat data sent to another master as the answer to
// our request.
bool TBaseHARTNetwork::AnswerForOtherMaster(THART_Generic* engine)
{
    if (!engine->LastReplyForOtherMaster())
        return false;
    Log(QStringLiteral("WARNING"),
        QStringLiteral("Answer of device %1 to the %2 master ignored (Cmd: %3): we ask as the %4 master; taken as no answer.")
            .arg(DeviceKey(engine), engine->LastReplyPrimary() ? QStringLiteral("primary") : QStringLiteral("secondary"))
            .arg(engine->CmdReceived())
            .arg(engine->Primary() ? QStringLiteral("primary") : QStringLiteral("secondary")),
        LogClass_Warning);
    // As a request that got no answer: asked again as often as the transport
    // retries one, then whatever the activity does with "No answer!".
    if (FComEngine->GetReSendLastFrameNum() < FComEngine->GetAktMaxRetryCount())
        FComEngine->ReSendLastFrame();
    else
        DispatchError(QStringLiteral("No answer!"), false);
    return true;
}

QString TBaseHARTNetwork::StraySourceText(const THART_Generic::TStrayReply& stray) const
{
    // A short frame carries just a polling address, held in the first byte. It is not looked up in
    // the list, as several devices could have been given the same one.
    if (!stray.LongFrame)
        return QStringLiteral("polling address %1").arg(stray.Address[0]);
    for (int i = 0; i < DeviceCount(); ++i) {
        THART_Generic* e = GetDevice(i);
        THART_Laddress mine = e ? e->Laddress() : THART_Laddress {};
        // The two top bits of the first address byte are the master and burst flags, not part of
        // the identity. Our 0xA6 becomes 0x26 and then equals the stray's byte, which has to come
        // with those bits already cleared.
        mine.LAddressBytes[0] &= 0x3F;
        if (e && mine.LAddressBytes == stray.Address)
            return DeviceKey(e);
    }
    QString text = QStringLiteral("address");
    for (uint8_t b : stray.Address)
        text += QStringLiteral(" %1").arg(b, 2, 16, QLatin1Char('0'));
    return text;
}

// Rows a request gets for the replies not ours that came while it waited; the
// rest are said in one row when it ends.
constexpr int kStrayRowsPerRequest = 3;

// True tells the caller to leave the bytes alone: the wait goes on or has been ended with an
// error. False means they hold something of the engine's own device to process. It must run after
// Process(), which it asks for the result, and before any use of the answer.
bool TBaseHARTNetwork::DropRepliesNotOurs(THART_Generic* engine)
{
    const std::vector<THART_Generic::TStrayReply>& strays = engine->LastStrayReplies();
    if (strays.empty())
        return NoFrameOfItsDevice(engine);
    engine->AddStrayRxCount(uint32_t(strays.size()));
    const QByteArray request = engine->OutgoingFrame();
    // The first byte after the preambles is the delimiter, which tells a short request from a long
    // one. A short request is named by polling address, because the full identity may not be known
    // yet. An empty frame counts as long.
    const bool shortRequest = [&] {
        int i = 0;
        while (i < request.size() && uint8_t(request[i]) == kHARTPreamble)
            ++i;
        return i < request.size() && uint8_t(request[i]) == kDelimShortRequest;
    }();
    const QString to = shortRequest ? QStringLiteral("polling address %1").arg(engine->DeviceIdentData()->ShortAddress())
                                    : DeviceKey(engine);
    const auto what = [](uint16_t cmd, const QString& names) {
        return names.isEmpty() ? QStringLiteral("Cmd %1").arg(cmd) : QStringLiteral("Cmd %1 (%2)").arg(cmd).arg(names);
    };
    const QString awaited = what(engine->CmdTransmitted(), engine->RequestNames());
    FStrayAwaited = awaited + QStringLiteral(" to ") + to;
    for (const THART_Generic::TStrayReply& stray : strays) {
        // Counted before the row limit is applied, so "so far" in the texts includes replies
        // without a row. Five strays during one request give three rows and leave FStraysUnlogged
        // at 2 for SayUnloggedStrays.
        ++FStrayRepliesDropped;
        // A stream of them gives the request a few rows, not one each.
        if (FStrayRowsOfRequest >= kStrayRowsPerRequest) {
            ++FStraysUnlogged;
            continue;
        }
        ++FStrayRowsOfRequest;
        const QString form = stray.CutShort     ? QStringLiteral(", cut short,")
                             : stray.CheckWrong ? QStringLiteral(", check byte wrong,")
                                                : QString();
        Log(QStringLiteral("WARNING"),
            QStringLiteral("Reply of %1 to %2%3 is not the answer awaited (%4): dropped, not taken (%5 so far).")
                .arg(StraySourceText(stray), what(stray.Cmd, stray.Names), form, FStrayAwaited)
                .arg(FStrayRepliesDropped),
            LogClass_Warning);
    }
    // Strays may have come together with the awaited reply. Unless the engine marks the last reply
    // as one for another request, the rest is judged by whether it holds a frame of its own
    // device.
    if (!engine->LastReplyForOtherRequest())
        return NoFrameOfItsDevice(engine);
    WaitOnForAnswer();
    return true;
}

// The answer to ours may still come, until the request's own time-out; a
// transport that cannot wait on has none for it.
void TBaseHARTNetwork::WaitOnForAnswer()
{
    // With no activity running nobody waits for an answer, so there is neither a wait to prolong
    // nor an error to report.
    if (ActivityInProgress() && FComEngine && !FComEngine->WaitOnForAnswer())
        DispatchError(QStringLiteral("No answer!"), false);
}

bool TBaseHARTNetwork::NoFrameOfItsDevice(THART_Generic* engine)
{
    // A whole reply, or one whose header is ours even if the rest is damaged, goes on to normal
    // handling, where a frame error can lead to a resend. The wait is over at that point, so the
    // strays without a row are summed up first.
    if (engine->LastReplyWhole() || engine->LastReplyHeaderOurs()) {
        SayUnloggedStrays();
        return false;
    }
    ++FNoReplyBytesDropped;
    // Shares the row budget of DropRepliesNotOurs: after two stray rows, one more row of either
    // kind is written for this request. FNoReplyBytesDropped goes up regardless.
    if (FStrayRowsOfRequest < kStrayRowsPerRequest && Logging()) {
        ++FStrayRowsOfRequest;
        Log(QStringLiteral("WARNING"),
            QStringLiteral("No reply of %1 to Cmd %2 in the bytes received (HART: %3): not taken as its answer.")
                .arg(DeviceKey(engine))
                .arg(engine->CmdTransmitted())
                .arg(engine->LastFrameErrorStr()),
            LogClass_Warning);
    }
    WaitOnForAnswer();
    return true;
}

// Called wherever a wait ends: when a reply is accepted, on an error and before the next request.
// Clearing the count makes sure the same strays are not summed up twice.
void TBaseHARTNetwork::SayUnloggedStrays()
{
    if (FStraysUnlogged > 0)
        Log(QStringLiteral("WARNING"),
            QStringLiteral("%1 more replies that were not the answer awaited (%2) were dropped, not taken, without a row "
                           "of their own (%3 so far).")
                .arg(FStraysUnlogged)
                .arg(FStrayAwaited)
                .arg(FStrayRepliesDropped),
            LogClass_Warning);
    FStraysUnlogged = 0;
}

void TBaseHARTNetwork::InstallHandlers(THandlers which)
{
    if (!FComEngine)
        return;
    // Has to be set before the early return below: on a transport already hooked, this assignment
    // is the entire switch of activity.
    FActiveHandlers = which;
    // The transport keeps fixed dispatchers; an activity change only switches the
    // target, so a handler is never replaced while the transport is calling it.
    if (FHandlersInstalledOn == FComEngine.data())
        return;
    // Remembers which transport has the dispatchers, so that a different one gets its own set on
    // the next call, while the same one is not wrapped again. Repeated wrapping would chain the
    // termination handler to itself and report one loss several times.
    FHandlersInstalledOn = FComEngine.data();
    QPointer<TBaseHARTNetwork> self(this);
    FComEngine->OnReceived = [self](TObject*, TComBuffer& buffer, uint16_t& count) {
        if (self)
            self->DispatchReceived(buffer.data(), count);
    };
    FComEngine->OnError = [self](TObject*, const QString& text) {
        if (self)
            self->DispatchError(text, false);
    };
    FComEngine->OnErrorByDataSend = [self](TObject*, const QString& text) {
        if (self)
            self->DispatchError(text, true);
    };
    // State changes matter to polling alone; the other activities learn of a failure through the
    // error callbacks.
    FComEngine->OnComStateChanged = [self](TObject*, TComState state) {
        if (self && self->FActiveHandlers == THandlers::Polling)
            self->PollingComStateChanged(state);
    };
    // A lost port ends the transaction without an error report: the running
    // activity would wait for ever. The owner's own handler still runs first.
    FComEngine->OnComEngineTerminatedError = [self, previous = FComEngine->OnComEngineTerminatedError](
                                                 TObject* sender, const QString& text, int32_t code) {
        if (previous)
            previous(sender, text, code);
        // Tested after the owner's handler has run, since that handler may have destroyed the
        // network.
        if (self)
            self->TransportLost(text);
    };
}

// Reported as a send error, so that the running activity breaks off instead of moving on. In
// detection that ends the search; "No answer!" would merely lead to the next address.
void TBaseHARTNetwork::TransportLost(const QString& text)
{
    if (!ActivityInProgress())
        return;
    DispatchError(text, true);
}

void TBaseHARTNetwork::BeginHold()
{
    // Holds nest: just the first one stops the timers, and the matching last EndHold starts them
    // again. Stopping them at every level would lose the list of those that had been running.
    if (FHoldCount++ > 0)
        return;
    FHeldTimers.clear();
    for (QTimer* t : {FTimeOutTimer_CancelTime, FAutoRepeatTimer, FPollingMaxTimeTimer}) {
        if (t->isActive()) {
            t->stop();
            FHeldTimers.push_back(t);
        }
    }
}

void TBaseHARTNetwork::EndHold()
{
    // A surplus EndHold is ignored, which keeps the count from dropping below zero.
    if (FHoldCount == 0 || --FHoldCount > 0)
        return;
    // Each timer starts over with its full interval, not with what was left of it. A cancel
    // time-out of 5000 ms held after 4000 ms runs another 5000 ms.
    for (QTimer* t : FHeldTimers)
        t->start();
    FHeldTimers.clear();
    if (FHeldDispatches.empty())
        return;
    // Queued: the one ending the hold is still inside its own event.
    QMetaObject::invokeMethod(
        this,
        [pending = std::move(FHeldDispatches)] {
            // Replayed in order of arrival. If a new hold has begun by then, DispatchReceived and
            // DispatchError simply put the event back in the queue.
            for (const auto& dispatch : pending)
                dispatch();
        },
        Qt::QueuedConnection);
    // The list was moved from above, which leaves its content unspecified; clearing makes it
    // definitely empty for the next hold.
    FHeldDispatches.clear();
}

void TBaseHARTNetwork::DispatchReceived(const uint8_t* data, int count)
{
    if (FHoldCount > 0) {
        // The bytes are copied, because the pointer leads into the transport's buffer, which need
        // not keep them until the hold ends.
        FHeldDispatches.push_back([this, bytes = QByteArray(reinterpret_cast<const char*>(data), count)] {
            DispatchReceived(reinterpret_cast<const uint8_t*>(bytes.constData()), int(bytes.size()));
        });
        return;
    }
    switch (FActiveHandlers) {
    case THandlers::Standing: SingleCmdReceived(data, count); break;
    case THandlers::Detect: DetectReceived(data, count); break;
    case THandlers::MultiIdent: MultiIdentReceived(data, count); break;
    case THandlers::Polling: PollingReceived(data, count); break;
    }
}

// The bySend flag picks the handler, and in detection also the outcome: a send error breaks the
// search off, while another error does so unless its text is exactly "No answer!". Whoever reports
// a missing answer must use that very text.
void TBaseHARTNetwork::DispatchError(const QString& text, bool bySend)
{
    if (FHoldCount > 0) {
        FHeldDispatches.push_back([this, text, bySend] { DispatchError(text, bySend); });
        return;
    }
    SayUnloggedStrays();
    switch (FActiveHandlers) {
    case THandlers::Standing: bySend ? SingleCmdErrorBySend(text) : SingleCmdError(text); break;
    case THandlers::Detect: bySend ? DetectErrorBySend(text) : DetectError(text); break;
    case THandlers::MultiIdent: bySend ? MultiIdentErrorBySend(text) : MultiIdentError(text); break;
    case THandlers::Polling: bySend ? PollingErrorBySend(text) : PollingError(text); break;
    }
}

bool TBaseHARTNetwork::SendFrame(THART_Generic* engine)
{
    // A request the engine could not build has no bytes: the transport reports
    // that as a send error to the running activity.
    const QByteArray frame = engine->OutgoingFrame();
    engine->NoteRequestSent();
    // Must come before the next line and before new strays arrive: the summary still names the
    // previous request through FStrayAwaited. Resetting the row count then gives the new request
    // its own three rows.
    SayUnloggedStrays();
    FStrayRowsOfRequest = 0;
    return FComEngine->Send(reinterpret_cast<const uint8_t*>(frame.constData()), uint16_t(frame.size()));
}

// Batch list walking ----------------------------------------------------------------------------

bool TBaseHARTNetwork::BatchGate(THART_Generic* engine)
{
    // The gate moves a copy of the index, and the member is written once the outcome is known. 255
    // marks that no item passed. The positions skipped count towards progress in both cases.
    int index = batchcmdindex;
    int positions = 0;
    const bool pass = engine->BatchList().BatchGate(index, &positions);
    FAktCmdBatchIndexNum += positions;
    batchcmdindex = pass ? uint8_t(index) : 255;
    return pass;
}

// The common exit of the list walk: sets ended when there is no next item, and never clears it,
// which BatchStep does at its start. The positions argument feeds the progress count and does not
// affect where the walk goes.
bool TBaseHARTNetwork::MoveTo(int next, int positions, bool& ended)
{
    if (next == kBatchIndexNone) {
        ended = true;
        return false;
    }
    FAktCmdBatchIndexNum += positions;
    batchcmdindex = uint8_t(next);
    return true;
}

// Works through separators and controls, which send nothing, until an item to be sent is reached.
// On true batchcmdindex points to that item, and the caller has to run its QueryFnc and send the
// frame. On false ended is set and the batch is over.
bool TBaseHARTNetwork::EvaluateItem(THART_Generic* engine, bool& ended)
{
    TBatchList& list = engine->BatchList();
    for (;;) {
        const TBatchListItem* item = list.Item(batchcmdindex);
        if (!item) {
            ended = true;
            return false;
        }
        if (item->IsSeparator()) {
            // Copied out of the item first: the call may rebuild the list and with it destroy the
            // item that holds the function being run. For the same reason item is not used again
            // after the call.
            TControlAndAnswerFnc fn = item->SeparatorCFnc; // may rebuild the list
            fn();
            ++FAktCmdBatchCommandNum;
            if (!MoveTo(list.NextBatchIndex(batchcmdindex), 0, ended))
                return false;
            // Entered without advance: an IndexFnc decides before the first send.
            const TBatchListItem* n = list.Item(batchcmdindex);
            if (n->IndexFnc && !n->IsControl() && !n->IsSeparator()) {
                TIndexFnc index = n->IndexFnc;
                // Any value but kBatchIndexDone means that there is something to send for this
                // item. Done at the first call means that it has nothing to ask for, so it is
                // stepped over without a request.
                if (index() != kBatchIndexDone)
                    return true;
                if (!MoveTo(list.NextBatchIndex(batchcmdindex), 1, ended))
                    return false;
            }
            continue;
        }
        if (!item->IsControl())
            return true;
        TControlAndAnswerFnc fn = item->ControlAndAnswerFnc;
        // The position is noted before the call, so the jumps below start from this control even
        // if the function changes batchcmdindex.
        const int at = batchcmdindex;
        // The control's answer steers the walk: 1 goes to the next item, 2 leaves out one item, 3
        // goes on behind the next separator, and any other value ends the batch.
        switch (fn()) {
        case 1:
            if (!MoveTo(list.NextBatchIndex(at), 1, ended))
                return false;
            break;
        case 2:
            // With the control at 4 and seven items the walk goes on at 6; with six items position
            // 6 does not exist and the batch ends.
            if (!MoveTo(at + 2 < list.Count() ? at + 2 : kBatchIndexNone, 2, ended))
                return false;
            break;
        case 3: {
            // The distance jumped goes into the progress count: from 4 to 9 adds 5. When no
            // separator follows, MoveTo ends the batch and disregards the distance.
            const int next = list.SkipPastSeparator(at);
            if (!MoveTo(next, next - at, ended))
                return false;
            break;
        }
        default:
            ended = true;
            return false;
        }
    }
}

// Chooses what to send after an answer. With advance false an ordinary item stays current and is
// asked again. An item with an IndexFnc ignores advance and decides for itself. As in
// EvaluateItem, true means that batchcmdindex is ready to be sent.
bool TBaseHARTNetwork::BatchStep(THART_Generic* engine, bool advance, bool countCommands, bool& ended)
{
    ended = false;
    TBatchList& list = engine->BatchList();
    const TBatchListItem* item = list.Item(batchcmdindex);
    if (!item) {
        ended = true;
        return false;
    }
    if (item->IsSeparator() || item->IsControl())
        return EvaluateItem(engine, ended);
    if (item->IndexFnc) {
        TIndexFnc index = item->IndexFnc;
        // The item repeats until its IndexFnc reports the end: two values other than
        // kBatchIndexDone give two more requests from the same position, and the Done after them
        // moves on. This serves reads that need several requests from one list entry.
        if (index() != kBatchIndexDone) {
            if (countCommands)
                ++FAktCmdBatchCommandNum;
            ++FAktCmdBatchIndexNum;
            return true;
        }
    } else if (!advance) {
        return true;
    }
    if (!MoveTo(list.NextBatchIndex(batchcmdindex), 1, ended))
        return false;
    return EvaluateItem(engine, ended);
}

// Cancel time-out ------------------------------------------------------------------------------

void TBaseHARTNetwork::StartCancelTimeOut(int ms)
{
    // A second cancel while the time is running does not push the deadline back.
    if (FTimeOutTimer_Progress)
        return;
    FTimeOutTimer_Progress = true;
    FTimeOutTimer_CancelTime->start(ms);
}

void TBaseHARTNetwork::StopCancelTimeOut()
{
    FTimeOutTimer_Progress = false;
    FTimeOutTimer_CancelTime->stop();
}

void TBaseHARTNetwork::CancelTimeOutElapsed()
{
    // The flag is tested because StopCancelTimeOut may have withdrawn the request before this call
    // got its turn.
    if (!FTimeOutTimer_Progress)
        return;
    StopCancelTimeOut();
    Log(QStringLiteral("SYS"), QStringLiteral("ERROR: HALT PROGRESS @ TIME OUT!"));
    // The status tells which activity failed to stop in time, and that one is ended directly,
    // without waiting for its answer. The device information status covers two kinds of run, a
    // batch over devices and a single one, told apart by FBatchInProgress.
    switch (FSystemStatus) {
    case sys_stat_IDLE_BUT_AutoRepeatTimerActive: AutoRepeatStop(); break;
    case sys_stat_DETECTING: DetectEnd(true); break;
    case sys_stat_GETDevINFO:
        if (FBatchInProgress) {
            MultiIdentEnd(false, false);
            break;
        }
        SingleRunEndCancel();
        break;
    case sys_stat_NetworkPolling:
    case sys_stat_NetworkPollingIsPaused: PollingEnd(); break;
    default: SingleRunEndCancel(); break;
    }
}

// Detection ------------------------------------------------------------------------------------

TNetworkStartResult TBaseHARTNetwork::Detect(uint8_t aMaxAddress)
{
    if (ActivityInProgress())
        return nsr_Busy;
    // HART polling addresses run from 0 to 63. Detect(0) asks address 0 alone; Detect(200) is cut
    // to 63. The start comes from FSpecialDetectKezdoCim, which ResetSpecialSettings has put back
    // to 0 after any special search.
    FMaxDetectIndex = std::min<uint8_t>(aMaxAddress, 63);
    return StartDetection(false);
}

TNetworkStartResult TBaseHARTNetwork::SpecialDetect(uint8_t MaxRetryNum, bool OnlyFirstDetectOn, uint8_t start_cim,
                                                    uint8_t end_cim, bool aNoClearDeviceListBeforeStarDetect)
{
    // A range of 10 to 5 or a start of 64 is refused before anything is changed, whereas an end
    // too high is cut: 5 to 200 becomes 5 to 63. All settings are written after the busy test, so
    // a refused call does not disturb a running search.
    if (end_cim < start_cim || start_cim >= 64)
        return nsr_BadRange;
    if (ActivityInProgress())
        return nsr_Busy;
    FSpecialDetectKezdoCim = start_cim;
    FSpecialDetectVegCim = std::min<uint8_t>(end_cim, 63);
    FMaxDetectIndex = FSpecialDetectVegCim;
    FSpecialDetectMaxRetryNum = MaxRetryNum;
    FSpecialDetectOnlyFirstDetectOn = OnlyFirstDetectOn;
    FSpecialDetectModeNoClearDevList = aNoClearDeviceListBeforeStarDetect;
    FSpecialDetectMetodOn = true;
    return StartDetection(aNoClearDeviceListBeforeStarDetect);
}

TNetworkStartResult TBaseHARTNetwork::StartDetection(bool keepList)
{
    if (!FComEngine) {
        // SpecialDetect has already written its settings by now. Left in place, its start address
        // and retry count would carry over into the next plain Detect.
        ResetSpecialSettings();
        return nsr_NoTransport;
    }
    AutoRepeatStop();
    FDetectStopRequest = false;
    if (!keepList) {
        FPollingList.clear();
        // Destroys the nodes and their engines, so engine pointers taken from the list earlier are
        // invalid from here on. With keepList the old devices stay and are refreshed when they
        // answer.
        Devices_FreeAll();
    }
    ForgetDetectIdentityReads();
    detectindex = 0;
    batchcmdindex = 0;
    FComEngine->SetMaxRetryCount(FSpecialDetectMaxRetryNum);
    InstallHandlers(THandlers::Detect);
    // One spare engine does all the asking in the search. Devices that are found get engines of
    // their own in AddFoundDevice, which copies the identity over from this one.
    HART_DeviceForDetection = std::make_unique<THART_Generic>();
    HART_DeviceForDetection->SetDevIDIsPossibleZeroModeOn(FDevIDPossibleZeroModeOn);
    detectindex = FSpecialDetectKezdoCim;
    // Set before the status and start events, so that a listener trying to start another activity
    // from them gets nsr_Busy.
    FDetectInProgress = true;
    SetSystemStatus(sys_stat_DETECTING);
    RaiseGuarded(&THARTNetworkEventLinks::OnDeviceSearchingStart, OnDeviceSearchingStart, int(detectindex),
                 FSpecialDetectMetodOn);
    PrepareDetectBatchAndSend();
    return nsr_Started;
}

void TBaseHARTNetwork::PrepareDetectBatchAndSend()
{
    THART_Generic* engine = HART_DeviceForDetection.get();
    engine->PrepareReadCmd000AndDevIDInfos(detectindex, FMaxDetectIndex);
    ReportDetectProgress(detectindex, f_searching, QString());
    FAktCmdBatchCommandNum = engine->BatchList().Count();
    FAktCmdBatchIndexNum = 0;
    batchcmdindex = 0;
    // When no item passes the gate nothing is sent and no answer will come to drive the search on,
    // so the next address has to be taken directly.
    if (!BatchGate(engine)) {
        DetectNextAddress();
        return;
    }
    // QueryFnc has to run first, because SendFrame sends whatever the engine's OutgoingFrame()
    // holds at that moment.
    engine->BatchList().Item(batchcmdindex)->QueryFnc();
    SendFrame(engine);
}

void TBaseHARTNetwork::ReportDetectProgress(int position, TFoundTypes found, const QString& text)
{
    // After a cancel request progress is no longer reported, and FDetectStateProgress keeps its
    // last value.
    if (FDetectStopRequest)
        return;
    FDetectStateProgress = found;
    // The end of the scale is 63 whatever range is searched: a search up to address 15 finishes at
    // 15 of 63.
    RaiseGuarded(&THARTNetworkEventLinks::OnDeviceSearchingProgress, OnDeviceSearchingProgress, position, 63, found, text);
}

// Returns 0 when the device was added, 1 when no usable node could be made for it and 2 when its
// factory, type and device ID are already listed. The node enters the list as the very last step,
// so a failure leaves no half-filled entry.
int TBaseHARTNetwork::AddFoundDevice()
{
    THART_Generic* det = HART_DeviceForDetection.get();
    TDevice record;
    det->GetDeviceIDData(record);
    if (GetDeviceByUniqueID(record.DevFactID, record.DevTypeID, record.DevID))
        return 2;
    std::unique_ptr<TDev_HartGeneric> node = CreateDeviceNode(record, DeviceCount());
    if (!node || !node->DeviceHARTEngine())
        return 1;
    node->SetWindowFactory(FWindowFactory);
    THART_Generic* e = node->DeviceHARTEngine();
    e->SetDeviceIDData(record);
    e->CopyUniqueIDDataFromOther(det);
    // The count before push_back is the position the node is about to take: with three devices
    // listed the new one gets index 3.
    e->SetIndex(uint8_t(DeviceCount()));
    e->SetDevIDIsPossibleZeroModeOn(FDevIDPossibleZeroModeOn);
    e->SetReceivedTransmittedCmdNum(det->CmdReceived(), det->CmdTransmitted());
    FDevices.push_back(std::move(node));
    return 0;
}

void TBaseHARTNetwork::DetectReceived(const uint8_t* data, int count)
{
    if (!FDetectInProgress || !HART_DeviceForDetection)
        return;
    THART_Generic* det = HART_DeviceForDetection.get();
    const TComError result = det->Process(data, count);
    // The order of these tests matters: strays go first, so that they are neither logged as our
    // answer nor matched with a device, and then answers to another master. What follows can rely
    // on the frame concerning our own request.
    if (DropRepliesNotOurs(det))
        return;
    LogProcessedAnswer(result, det);
    if (AnswerForOtherMaster(det))
        return;
    const TDeviceIdentData& did = *det->DeviceIdentData();
    // The later requests of a batch are answered after the device was listed, so tag, date and
    // message reach its entry here. A device kept from an earlier search is refreshed in the same
    // way.
    if (THART_Generic* known = GetDeviceByUniqueID(did.FactoryID(), did.TypeID(), did.DevID())) {
        known->SetReceivedTransmittedCmdNum(det->CmdReceived(), det->CmdTransmitted());
        if (det->ReadCmd000TagDateRdSuccessfull()) {
            known->SetTag(det->Tag());
            known->SetDescriptor(det->Descriptor());
            known->SetDate(det->Date());
        }
        if (det->ReadCmd000MsgRdSuccessfull())
            known->SetMessage(det->Message());
        if (det->ReadCmd000TagDateRdSuccessfull() || det->ReadCmd000MsgRdSuccessfull()) {
            // Joined with what was set before, so a message read does not wipe out the mark of an
            // earlier tag read.
            known->SetIdentityReadAtDetect(known->TagDescDateReadAtDetect() || det->ReadCmd000TagDateRdSuccessfull(),
                                           known->MessageReadAtDetect() || det->ReadCmd000MsgRdSuccessfull());
            RaiseDeviceChanged(known);
        }
    }
    if (result == cerr_OK) {
        const QString key = QStringLiteral("Found device (%1)...").arg(DeviceKey(det));
        if (IsIdentityCommand(det->CmdReceived())) {
            switch (AddFoundDevice()) {
            case 0:
                ReportDetectProgress(detectindex, f_found, QString());
                Log(QStringLiteral("SYS"), key);
                break;
            case 2:
                ReportDetectProgress(detectindex, f_found_but_not_supported, QString());
                Log(QStringLiteral("SYS"), key + QStringLiteral(", but this is already in the list!"), LogClass_Warning);
                break;
            default:
                det->ClearReadCmd000SuccessfullOkState();
                ReportDetectProgress(detectindex, f_found_but_not_supported, QString());
                Log(QStringLiteral("SYS"), key + QStringLiteral(", but not supported!"));
                break;
            }
        } else {
            ReportDetectProgress(detectindex, f_searching, det->GetLastReceivedCommandNameStr());
        }
        bool ended = false;
        // Goes on with the same address while its batch has items to send; once the list is
        // through, the next address follows.
        if (BatchStep(det, true, true, ended)) {
            det->BatchList().Item(batchcmdindex)->QueryFnc();
            SendFrame(det);
            return;
        }
        DetectNextAddress();
        return;
    }
    if (IsIdentityCommand(det->CmdReceived()))
        ReportDetectProgress(detectindex, f_notfound, QString());
    if (result == cerr_FRAMEERROR) {
        if (IsResendableFrameError(result, det))
            Log(QStringLiteral("FERR"), QStringLiteral("HART: ") + det->LastFrameErrorStr());
        else
            Log(QStringLiteral("FERR"), QStringLiteral("FRAMEERROR!"));
        // The limit is inclusive: with FMaxReSendRetryNum at 1, counter readings of 0 and 1 send
        // the frame again, and 2 gives the address up. Other kinds of error are not repeated at
        // all.
        if (FComEngine->GetReSendLastFrameNum() <= FMaxReSendRetryNum) {
            FComEngine->ReSendLastFrame();
            return;
        }
        RaiseGuarded(&THARTNetworkEventLinks::OnErrorOfDeviceSearching, OnErrorByDeviceDetect, uint8_t(DeviceCount()),
                     QStringLiteral("Frame error"), false);
    } else {
        Log(QStringLiteral("ERR"), QStringLiteral("Error by device detect..."));
        RaiseGuarded(&THARTNetworkEventLinks::OnErrorOfDeviceSearching, OnErrorByDeviceDetect, uint8_t(DeviceCount()),
                     QStringLiteral("Unknow error"), false);
    }
    DetectNextAddress();
}

void TBaseHARTNetwork::DetectError(const QString& text)
{
    if (!FDetectInProgress)
        return;
    // Silence is the normal result at an unused address, so the search continues. Any other text
    // means that the transport itself failed, and the search breaks off.
    if (text == QLatin1String("No answer!")) {
        RaiseGuarded(&THARTNetworkEventLinks::OnErrorOfDeviceSearching, OnErrorByDeviceDetect, uint8_t(DeviceCount()),
                     QStringLiteral("No answer"), false);
        ReportDetectProgress(detectindex, f_notfound, QString());
        DetectNextAddress();
        return;
    }
    DetectBreakOff(text);
}

void TBaseHARTNetwork::DetectErrorBySend(const QString& text)
{
    if (FDetectInProgress)
        DetectBreakOff(text);
}

void TBaseHARTNetwork::DetectBreakOff(const QString& text)
{
    // Raised while FDetectInProgress is still set, so a search started from this event is refused
    // as busy. The last argument is true because the search stops here; errors that concern one
    // address pass false.
    RaiseGuarded(&THARTNetworkEventLinks::OnErrorOfDeviceSearching, OnErrorByDeviceDetect, uint8_t(DeviceCount()), text, true);
    HART_DeviceForDetection.reset();
    InstallHandlers(THandlers::Standing);
    ResetSpecialSettings();
    FDetectInProgress = false;
    StopCancelTimeOut();
    // The status comes last: a listener that reacts to idle by starting a new search finds the
    // handlers, settings and timer already reset.
    SetSystemStatus(sys_stat_IDLE);
}

void TBaseHARTNetwork::DetectNextAddress()
{
    if (FDetectStopRequest) {
        // The search has reached a point where it can stop, so the forced end is no longer needed.
        // Should the cancel be refused below, a timer left running would still end the search
        // later.
        StopCancelTimeOut();
        // Consent is assumed unless someone objects. The links are asked until the first one sets
        // the value to false; OnDetectCancelByUserEnabled is asked last and can still change the
        // outcome either way.
        bool enabled = true;
        FEventLinks.ForEach([&](THARTNetworkEventLinks* link) {
            if (enabled && link->OnDeviceSearchingCancel) {
                CallObserver([&] { link->OnDeviceSearchingCancel(this, uint8_t(DeviceCount()), enabled); });
            }
        });
        if (OnDetectCancelByUserEnabled)
            OnDetectCancelByUserEnabled(this, uint8_t(DeviceCount()), enabled);
        // A refusal withdraws the request, and the search carries on with the next address as if
        // no cancel had been asked for.
        FDetectStopRequest = enabled;
        if (enabled) {
            DetectEnd(true);
            return;
        }
    }
    if ((!FOnlyFirstDetect || DeviceCount() == 0) && detectindex < FMaxDetectIndex) {
        ++detectindex;
        // Tested after the step: in a special search from 5 to 8 for the first device only, a find
        // at 6 moves detectindex to 7 and ends the search there, before 7 is asked.
        if (FSpecialDetectMetodOn
            && (detectindex > FSpecialDetectVegCim || (FSpecialDetectOnlyFirstDetectOn && DeviceCount() > 0))) {
            DetectEnd(false);
            return;
        }
        PrepareDetectBatchAndSend();
        return;
    }
    DetectEnd(false);
}

// Tag and message that the detection read are fresh only for the
// identification run that follows it; anything else in between makes them old.
void TBaseHARTNetwork::ForgetDetectIdentityReads()
{
    for (int i = 0; i < DeviceCount(); ++i)
        if (THART_Generic* e = GetDevice(i))
            e->SetIdentityReadAtDetect(false, false);
}

// Back to the values of a plain search: addresses 0 to 63 and one retry. FMaxDetectIndex is left
// alone, because both ways to start a search set it themselves.
void TBaseHARTNetwork::ResetSpecialSettings()
{
    FSpecialDetectKezdoCim = 0;
    FSpecialDetectVegCim = 63;
    FSpecialDetectMetodOn = false;
    FSpecialDetectMaxRetryNum = 1;
    FSpecialDetectOnlyFirstDetectOn = false;
    FSpecialDetectModeNoClearDevList = false;
}

void TBaseHARTNetwork::DetectEnd(bool cancelled)
{
    // Makes a second call harmless, for instance when the forced end has already closed the
    // search; the end events are then not raised again.
    if (!FDetectInProgress)
        return;
    // The engine may be the caller's own answer handler: free it once the stack unwinds.
    if (HART_DeviceForDetection)
        HART_DeviceForDetection.release()->deleteLater();
    InstallHandlers(THandlers::Standing);
    FDetectInProgress = false;
    FDetectStopRequest = false;
    ResetSpecialSettings();
    const uint8_t count = uint8_t(DeviceCount());
    if (cancelled)
        RaiseGuarded(&THARTNetworkEventLinks::OnDeviceSearchingEndCancel, OnDetectCancelByUser, count);
    else
        RaiseGuarded(&THARTNetworkEventLinks::OnDeviceSearchingEnd, OnEndOfDetect, count);
    SetSystemStatus(sys_stat_IDLE);
    StopCancelTimeOut();
}

void TBaseHARTNetwork::DetectCancel()
{
    if (!FDetectInProgress)
        return;
    // This only asks for the end. The request now under way and the rest of its batch still run,
    // and DetectNextAddress then acts on the flag. If that point is not reached within the
    // time-out, CancelTimeOutElapsed ends the search itself.
    FDetectStopRequest = true;
    StartCancelTimeOut(FTimeOutTimer_TimeOutValue);
}

void TBaseHARTNetwork::ClearDetectAndBacthcmdIndex()
{
    detectindex = 0;
    batchcmdindex = 0;
}

QString SingleRunTitle(TSystemStatus status)
{
    // The translation context is spelled out because a free function has no tr() of the class. A
    // status without a title of its own gives an empty string.
    switch (status) {
    case sys_stat_GetDevSTATUS: return QCoreApplication::translate("TBaseHARTNetwork", "The device status query...");
    case sys_stat_GETParams:
    case sys_stat_ReadSettings: return QCoreApplication::translate("TBaseHARTNetwork", "Device parameters, settings reading...");
    case sys_stat_SendParams: return QCoreApplication::translate("TBaseHARTNetwork", "Downloading the device settings...");
    default: return {};
    }
}
