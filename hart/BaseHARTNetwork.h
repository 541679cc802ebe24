#pragma once
// TBaseHARTNetwork: the HART engine of one network (one transport). It keeps
// the device nodes found on the line, detects devices, runs command batches
// on one or all devices, polls measured values and tells its observers. It
// does no I/O itself: frames go to the transport, answers come back through
// the three handlers of the activity that runs.
#include "comm/ComEngine.h"
#include "hart/DevWindowSlots.h"
#include "hart/HARTGeneric.h"
#include "hart/HARTNetworkTyp.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QStringList>
#include <exception>
#include <functional>
#include <memory>
#include <vector>

class QTimer;
class TDev_HartGeneric;
class IDevWindowFactory;

// The caption of a run to one device, shown while it goes.
QString SingleRunTitle(TSystemStatus status);

class TBaseHARTNetwork : public TComponent {
public:
    static constexpr int kDefaultCancelTimeOutMs = 5000;
    static constexpr uint32_t kPollingGlobalMaxSeconds = 2592000; // 30 days

    TBaseHARTNetwork(QObject* owner, uint32_t myNID);
    ~TBaseHARTNetwork() override;

    uint32_t MyID() const { return FMyID; }
    // The factory of the windows of the nodes this network adds (not owned;
    // outlives the network). Nodes added before a change keep theirs.
    void SetWindowFactory(IDevWindowFactory* factory) { FWindowFactory = factory; }
    // The node of a maker's device without a model node of its own comes from
    // the layer that has that class; without a maker the base's device
    // factory gives such a device the maker's generic parameter list only.
    using TMakerNodeMaker = std::function<std::unique_ptr<TDev_HartGeneric>(TBaseHARTNetwork* owner, int devIndex, int nodeID)>;
    void SetMakerGenericNodeMaker(TMakerNodeMaker maker) { FMakerGenericNodeMaker = std::move(maker); }
    TComEngine* ComEngine() const { return FComEngine.data(); }
    void SetComEngine(TComEngine* engine)
    {
        FComEngine = engine;
        FHandlersInstalledOn = nullptr;
    }

    // Devices -----------------------------------------------------------------------
    int DeviceCount() const { return int(FDevices.size()); }
    THART_Generic* GetDevice(int index) const;
    TDev_HartGeneric* GetDevice_(int index) const;
    TDev_HartGeneric* NodeOfEngine(const THART_Generic* engine) const;
    // First node whose identity has this device ID (any manufacturer and type).
    THART_Generic* GetDeviceByDevID(uint32_t aDevID) const;
    // The node of exactly this device: manufacturer, device type and device ID.
    THART_Generic* GetDeviceByUniqueID(uint16_t factoryID, uint16_t typeID, uint32_t devID) const;
    void Devices_FreeAll();
    bool DevicePollingAddressIsUsed(uint8_t KeresendoSAddress, int AktAdr) const;
    bool DeviceIDPossibleZeroModeEnabled() const { return FDevIDPossibleZeroModeOn; }
    void SetDeviceIDPossibleZeroModeEnabled(bool value);

    TSystemStatus GetSystemStatus() const { return FSystemStatus; }
    // True while an activity has a request outstanding or is in progress.
    bool ActivityInProgress() const;
    // Ends the running activity as a send error; called when the transport loses its port
    // (a handler that replaces the transport's terminated-error event must call it).
    void TransportLost(const QString& text);
    void RegisterLink(THARTNetworkEventLinks* aEventLink) { FEventLinks.Add(aEventLink); }
    void UnRegisterLink(THARTNetworkEventLinks* aEventLink) { FEventLinks.Remove(aEventLink); }
    void Log(const QString& tag, const QString& text, TLogClassType type = LogClass_AutoByClassName) const;
    // Per-frame texts are built only when a log keeps them.
    bool Logging() const { return FComEngine && FComEngine->Logging(); }
    // Holds the network still while a window asks the user from inside one of
    // its events: its timers stop and what the transport reports meanwhile is
    // handed on only after the hold ends (from the event loop), so nothing
    // re-enters the asking window. Nests; the last end restarts the timers.
    void BeginHold();
    void EndHold();
    bool Held() const { return FHoldCount > 0; }

    // Detection (device list cleared first unless kept) ----------------------------------
    TNetworkStartResult Detect(uint8_t aMaxAddress);
    TNetworkStartResult SpecialDetect(uint8_t MaxRetryNum, bool OnlyFirstDetectOn, uint8_t start_cim, uint8_t end_cim,
                                      bool aNoClearDeviceListBeforeStarDetect);
    void DetectCancel();
    bool DetectingIsProgress() const { return FDetectInProgress; }
    uint8_t AktMaxDetectIndex() const { return FMaxDetectIndex; }
    void ClearDetectAndBacthcmdIndex();
    bool OnlyFirstDetect() const { return FOnlyFirstDetect; }
    void SetOnlyFirstDetect(bool value) { FOnlyFirstDetect = value; }

    // Batch runs ---------------------------------------------------------------------
    TNetworkStartResult StartSingleBatchCommandList(int index, TSystemStatus sys_status);
    TNetworkStartResult SendOneCmd(int index);
    void CancelSingleBatch();
    TNetworkStartResult StartSingleBatchCommandListAutoTimerRepeatMode(int index, uint32_t AutoRepeatTimeInSec,
                                                                       TSystemStatus sys_status);
    void StopAutoTimerRepeatMode() { AutoRepeatStop(); }
    bool AutoRepeatTimerIsProgress() const { return FAutoRepeatTimerModeAktiv; }
    // Unattended (the reading after a detection): a request that stays
    // unanswered after the resends is noted and the run goes on without
    // asking; LastMultiRunMisses() says at its end what was not answered.
    TNetworkStartResult GetTagsMessage(bool unattended = false);
    struct TMultiRunMiss {
        int DevIndex = -1;
        uint16_t Cmd = 0;
        QString Reason; // "No answer!" or the frame error
        int Requests = 1; // this one and, for a device that fell silent, the rest of its run skipped with it
    };
    const std::vector<TMultiRunMiss>& LastMultiRunMisses() const { return FMultiMisses; }
    void CancelMultiBatchProgress();
    int GetNextMultiBatchDevIndex(int last_dev_index) const;
    bool BatchInProgress() const { return FBatchInProgress; }
    // A value the device refused in a settings or parameter transfer. A read
    // skips it and goes on; a write (Send) cancels its write session, so the
    // device undoes what the run wrote in it: the values it refuses (response
    // codes 2, 3, 4) are skipped up to the session's end so that every one is
    // named, any other refusal ends the run at once.
    struct TRunRefusal {
        int DevIndex = -1;
        uint16_t Cmd = 0;
        QString What;   // the request's name ("Write Parameter (P04)")
        QString Answer; // the device's response text ("PARAMETER TOO LARGE!")
        int Item = -1;  // the item the request named (the parameter number of a 131/132)
    };
    const std::vector<TRunRefusal>& LastRunRefusals() const { return FRunRefusals; }
    int LastRunRefusedItemCount() const { return int(FRunRefusals.size()); }
    // The last single-device run came to its end without error.
    bool LastRunWentThrough() const { return FRunWentThrough; }
    // The device refused a value of the last write run and its write session
    // was cancelled: it holds none of the values the run wrote in it.
    bool LastRunWriteUndone() const { return FRunWriteUndone; }

    // Polling ------------------------------------------------------------------------
    bool DevicesPollingOn_ATMeasWindowMode() { return PollingStart(); }
    void DevicesPollingStop();
    // why: what ended the work when the user did not (the polling end row says it).
    void TerminatedInProgressProcess(const QString& why = QString());
    bool UpdatePollingList(int devIndex, bool add, TPollingItemType kind);
    void RequestPollingPause() { FPollingPauseRequest = true; }
    void PollingResume();
    bool PollingStateIsProgress() const { return FPollingInProgress; }
    bool PollingStateIsPaused() const { return FPollingIsPaused; }
    int PollingProgressState() const { return FPollingInProgress ? FLastPollingState : -1; }
    int LastPollingDeviceIndex() const { return FPollingInProgress ? -1 : FPollingDeviceIndex; }
    bool PollingSystemMaxTimerActive() const { return FPollingGlobalMaxTimerModeEnabled; }
    bool PollingUserMaxTimerActive() const { return false; }
    void SetPollingGlobalMaxTimerMode(bool on, uint32_t seconds);
    bool PollingGlobalMaxTimerElapsedOnce() const { return FPollingGlobalMaxTimerMarLejartEgyszer; }
    const std::vector<std::unique_ptr<TPollingListItem>>& PollingList() const { return FPollingList; }
    int PollingErrorNumThreshold() const { return FPollingErrorNumThreshold; }

    // Window operations by device index ---------------------------------------------------
    void ShowDeviceMeroAblak(int dev_index, int left, int top);
    void HideDeviceMeroAblak(int dev_index);
    void HideAllDeviceMeroAblak();
    void ShowDeviceProgAblak(int dev_index);
    void ShowDeviceCalAblak(int dev_index);
    void ShowDeviceTrendAblak(int dev_index);
    bool CloseDeviceTrendAblak(int dev_index, bool Win_Free_AT_Close);
    // Close query of a trend window shown through the network: asks before data are freed.
    void TrendCloseQuery(IDevTrendWindow* window, TTrendWinCloseSettings& how);
    // Pauses polling while it asks about each trend window; Cancel stops there.
    void CloseAllDeviceTrendAblak(bool Win_Free_AT_Close);
    // The port went: an empty trend window is hidden; one holding samples goes
    // only as its user answers the trend question (Yes frees it, No hides it,
    // Cancel leaves it and those after it open).
    void CloseAllDeviceTrendAblakOfLostPort();
    // The trend windows holding samples (which a detection would free with their nodes).
    QStringList TrendWindowsHoldingSamples() const;
    bool IsDeviceEchoMapSupported(int aDevIndex) const;
    bool IsDeviceEchoMapCreatedOk(int aDevIndex) const;
    bool ShowDeviceEchoMapAblak(int aDevIndex);
    void CloseDeviceEchoMapAblak(int aDevIndex, bool aWinFreeAtClose);
    bool IsDeviceSupportedFactoryCalWindow(int aDevIndex) const;
    bool IsDeviceFactoryCalWinCreatedOk(int aDevIndex) const;
    int ShowDeviceFactoryCalWinModal(int aDevIndex);
    void CloseDeviceFactoryCalWin(int aDevIndex, bool aFreeAndDestroyWindow);
    int MeasWindowNumbers() const;
    int TrendWindowNumbers() const;
    int VisibleTrendWindowNumbers() const;
    bool DeviceCalibrateIsEnabled(int dev_index) const;

    // Timing, shortened by tests.
    void SetCancelTimeOutMs(int ms) { FTimeOutTimer_TimeOutValue = ms; }
    void SetTickIntervalMs(int ms);
    int MaxReSendRetryNum() const { return FMaxReSendRetryNum; }
    // Replies to other requests this network passed over (each logged once),
    // and those of one device (its engine's statistics keep them too).
    int64_t StrayRepliesDropped() const { return FStrayRepliesDropped; }
    // Answers that held no frame of the asked device, not taken.
    int64_t NoReplyAnswersDropped() const { return FNoReplyBytesDropped; }

    // Network events (links first, then these).
    TSystemStateChangedEvent OnSystemStatusChanged;
    TDeviceSearchingStartEvent OnDeviceSearchingStart;
    TDeviceSearchingProgressEvent OnDeviceSearchingProgress;
    TDeviceSearchingCancelEvent OnDetectCancelByUserEnabled;
    TDeviceSearchingEndCancelEvent OnDetectCancelByUser;
    TNEndOfDetectEvent OnEndOfDetect;
    TErrorOfDetectEvent OnErrorByDeviceDetect;
    TNDeviceChangedEvent OnDeviceChanged;
    TNDeviceChangedEvent OnDeviceFrameError;
    TDeviceSimpleCMDStartEvent OnOneDeviceCMDStart;
    TDeviceSimpleCMDProgressEvent OnOneDeviceCMDProgress;
    TDeviceSimpleCMDCancelEvent OnOneDeviceCMDCancel;
    TDeviceSimpleCMDEndEvent OnOneDeviceCMDEnd;
    TDeviceSimpleCMDEndCancelEvent OnOndeDeviceCMDEndCancel;
    TDeviceSimpleCMDErrorEvent OnOneDeviceCMDError;
    TNDeviceChangedEventPrgWF OnDeviceChangedPrgCalWF;
    TNDeviceChangedEventPrgWF OnDeviceErrorPrgCalWF;
    TDeviceBatchCMDStartEvent OnDevicesBatchCMDStart;
    TDeviceBatchCMDProgressEvent OnDevicesBatchCMDProgress;
    TDeviceBatchCMCancelEvent OnDevicesBatchCMDCancel;
    TDeviceBatchCMDEndEvent OnDevicesBatchCMDEnd;
    TDeviceBatchCMDEndCancelEvent OnDevicesBatchCMDEndCancel;
    TDeviceBatchCMDErrorEvent OnDevicesBatchCMDError;
    TDeviceRepeatTimerProgressEvent OnRepeatTimerProgress;
    TDeviceStartPollingEvent OnPollingDevicesStart;
    TDevicePollingProgressEvent OnPollingDeviceProgress;
    TDevicePollingEndEvent OnPollingDeviceEnd;
    TDevicePollingErrorEvent OnPollingDeviceError;
    TDevicePollingNoMoreErrorEvent OnPollingDeviceNoMoreError;
    TDevicePollingProgressGlobalMaxTimerEvent OnPollingGlobalMaxTimerProgress;
    TDevicePollingPausedEvent OnPollingPaused;
    TDevicePollingPausedResumeEvent OnPollingResumed;
    TNodeWinEvent OnDeviceProgWinShow;
    TNodeWinEvent OnDeviceProgWinClose;
    TNodeWinEvent OnDeviceCalWinShow;
    TNodeWinEvent OnDeviceCalWinClose;
    // Asked before a trend window holding data is freed ("to all" answers only
    // when several windows are closed). Unassigned: the window is hidden, never freed.
    std::function<TTrendCloseAnswer(const QString& connectedID, bool toAllOffered)> OnTrendCloseQuestion;
    // A device window asks for a read of its own (a status or echo window's
    // Refresh): the port is opened as the node window's own runs open it (after
    // a replug or a Disconnect). False when it stays closed; the handler has
    // said so. Unassigned: the read goes ahead as it is.
    std::function<bool()> OnOpenTransportForRequest;
    bool OpenTransportForRequest() { return !OnOpenTransportForRequest || OnOpenTransportForRequest(); }

protected:
    // The device factory: a node owned by the network, or none when the device
    // is not supported or its node could not be set up.
    virtual std::unique_ptr<TDev_HartGeneric> CreateDeviceNode(const TDevice& record, int deviceIndex);

private:
    enum class THandlers { Standing, Detect, MultiIdent, Polling };
    enum class TStep { Send, End, Wait };

    void SetSystemStatus(TSystemStatus value);
    void InstallHandlers(THandlers which);
    void DispatchReceived(const uint8_t* data, int count);
    void DispatchError(const QString& text, bool bySend);
    bool SendFrame(THART_Generic* engine);
    void LogProcessedAnswer(TComError result, THART_Generic* engine);
    // Calls one observer; what it throws is logged and the notice goes on.
    template <class F>
    void CallObserver(F&& call) const
    {
        try {
            call();
        } catch (const std::exception& e) {
            LogObserverFailure(QString::fromUtf8(e.what()));
        } catch (...) {
            LogObserverFailure(QStringLiteral("unknown error"));
        }
    }
    void LogObserverFailure(const QString& what) const;
    // Raises on every link in order, each call guarded, then on the network's own handler.
    template <class TEv, class... Args>
    void RaiseGuarded(TEv THARTNetworkEventLinks::*member, const TEv& own, const Args&... args)
    {
        FEventLinks.ForEach([&](THARTNetworkEventLinks* link) {
            if (!(link->*member))
                return;
            // One observer's failure must not keep the others from hearing of it.
            CallObserver([&] { (link->*member)(this, args...); });
        });
        if (own)
            own(this, args...);
    }
    // Links first, then the network's own handler; no guard (polling events).
    template <class TEv, class... Args>
    void RaisePlain(TEv THARTNetworkEventLinks::*member, const TEv& own, const Args&... args)
    {
        FEventLinks.ForEach([&](THARTNetworkEventLinks* link) {
            if (link->*member)
                (link->*member)(this, args...);
        });
        if (own)
            own(this, args...);
    }
    void RaiseDeviceChanged(THART_Generic* engine);
    void RaiseDeviceFrameError(THART_Generic* engine);
    static bool IsResendableFrameError(TComError result, THART_Generic* engine);
    // Bytes came but no reply frame among them (only preambles, or only our
    // own request echoed): nothing answered the request.
    static bool HeldNoReplyFrame(TComError result, THART_Generic* engine);
    // A whole reply to the other master (a hand-held on the loop): logged and
    // taken as no answer to our request. True when it was one.
    bool AnswerForOtherMaster(THART_Generic* engine);
    // Replies to other requests that came instead of, or in front of, the
    // answer: each is counted and, up to a few for each request, logged (the
    // rest are said in one row when the request ends). True when no answer
    // came with them: the request waits on for its own until its own time-out
    // (the caller does nothing more).
    bool DropRepliesNotOurs(THART_Generic* engine);
    // Bytes that hold no frame of the asked device (noise, preambles, another
    // address's damaged frame) are no answer: nothing is
    // read out of them and nobody is blamed; the request waits on for its
    // answer until its own time-out, as after another device's reply. True
    // when so (the caller does nothing more).
    bool NoFrameOfItsDevice(THART_Generic* engine);
    void WaitOnForAnswer();
    // The request ended: the replies not ours that got no row are said in one.
    void SayUnloggedStrays();
    QString StraySourceText(const THART_Generic::TStrayReply& stray) const;

    // Batch list walking (shared by every runner).
    bool BatchGate(THART_Generic* engine);
    // Makes next current, counting positions; false (ended) when there is none.
    bool MoveTo(int next, int positions, bool& ended);
    // Moves on after an answer; true when the current item is to be sent.
    bool BatchStep(THART_Generic* engine, bool advance, bool countCommands, bool& ended);
    bool EvaluateItem(THART_Generic* engine, bool& ended);

    // Detection.
    TNetworkStartResult StartDetection(bool keepList);
    void PrepareDetectBatchAndSend();
    void DetectReceived(const uint8_t* data, int count);
    void DetectError(const QString& text);
    void DetectErrorBySend(const QString& text);
    void DetectNextAddress();
    void DetectBreakOff(const QString& text);
    void DetectEnd(bool cancelled);
    void ResetSpecialSettings();
    void ForgetDetectIdentityReads();
    void ReportDetectProgress(int position, TFoundTypes found, const QString& text);
    int AddFoundDevice();

    // Single-device runs.
    TNetworkStartResult CheckStart(int index) const;
    void BeginSingleRun(int index, TSystemStatus sys_status);
    void SendBatchItem(int index);
    void SingleCmdReceived(const uint8_t* data, int count);
    void SingleCmdError(const QString& text);
    void SingleCmdErrorBySend(const QString& text);
    void SingleRunCarryOut(TRetryErrorMode mode, bool goodAnswer);
    void SingleRunContinue();
    void SingleRunStep(bool advance);
    void SingleRunError(const QString& text, TRetryErrorMode mode);
    void SingleRunEnd(bool ProgressEnd_EndError);
    void SingleRunEndCancel();
    void ResetRunOutcome(THART_Generic* e);
    void NoteRefusal(THART_Generic* e);
    // A refusal in a write run: named, and the run's write session undone.
    void NoteWriteRefusal(THART_Generic* e);
    void SingleRunFinish();
    bool SingleRunCancelQuery();
    bool RemoteLeaveDue(const THART_Generic* e) const;
    bool SendRemoteLeave(THART_Generic* engine);
    void ReportSingleProgress(bool answerState);
    void AutoRepeatStop();
    void AutoRepeatArm();
    void AutoRepeatTick();
    bool AutoRepeatRun();
    void ReportRepeat();

    // Identification run over all devices.
    void MultiIdentReceived(const uint8_t* data, int count);
    void MultiIdentError(const QString& text);
    void MultiIdentErrorBySend(const QString& text);
    void MultiIdentStep(bool advance);
    void MultiIdentSendCurrent();
    void MultiIdentErrorReport(const QString& text, TRetryErrorMode mode);
    void MultiIdentEnd(bool ProgressEnd_EndError, bool cancelled);
    // Unattended: notes the current request as not answered and goes on with
    // the next item, or with the next device when this one has gone silent.
    void MultiIdentSkipUnanswered(const QString& reason, bool restOfDevice);
    // Item 0 of the next device that can be addressed; false (the run ended) when none is left.
    bool MultiIdentToNextDevice();
    void ReportMultiProgress(bool answerState);

    // Polling.
    bool PollingStart();
    void PollingReceived(const uint8_t* data, int count);
    void PollingError(const QString& text);
    void PollingErrorBySend(const QString& text);
    void PollingComStateChanged(TComState state);
    void PollingNextCommand(bool advance);
    void PollingNextDevice();
    // Applies control, separator and index items at the current command; true when it is to be sent.
    // indexFirst: the polling stays on the item it sent last, whose IndexFnc decides first.
    bool PollingEvaluateCurrent(bool indexFirst);
    void PollingSendCurrent();
    void PollingAfterAnswer(bool advance);
    void PollingAfterLostReply(THART_Generic* engine, bool noAnswer);
    void PollingThreshold(const QString& text);
    void PollingProgress(int devIndex, int cmdIndex, int state);
    void PollingEnd();
    int NextPollingItem();
    TPollingListItem* PollingItemOf(int devIndex) const;
    TPollingListItem* CurrentPollingItem() const;
    void MoveOffRemovedItem();
    void MaxTimerStart();
    void MaxTimerStop();
    void MaxTimerTick();
    void MaxTimerTickEarly();
    void MaxTimerTakeTick();
    int MaxTimerLeewayMs() const;

    // Cancel time-out.
    void StartCancelTimeOut(int ms);
    void StopCancelTimeOut();
    void CancelTimeOutElapsed();

    uint32_t FMyID;
    IDevWindowFactory* FWindowFactory = nullptr;
    TMakerNodeMaker FMakerGenericNodeMaker;
    QPointer<TComEngine> FComEngine;
    THandlers FActiveHandlers = THandlers::Standing;
    TComEngine* FHandlersInstalledOn = nullptr; // compared only, never dereferenced
    TEventLinkList<THARTNetworkEventLinks> FEventLinks;
    std::vector<std::unique_ptr<TDev_HartGeneric>> FDevices;
    bool FDevIDPossibleZeroModeOn = false;
    std::unique_ptr<THART_Generic> HART_DeviceForDetection;
    bool FOnlyFirstDetect = true;
    bool FSpecialDetectMetodOn = false;
    uint8_t FSpecialDetectKezdoCim = 0;
    uint8_t FSpecialDetectVegCim = 63;
    uint8_t FSpecialDetectMaxRetryNum = 1;
    bool FSpecialDetectOnlyFirstDetectOn = false;
    bool FSpecialDetectModeNoClearDevList = false;
    uint8_t FMaxDetectIndex = 63;
    uint8_t detectindex = 0;
    bool FDetectInProgress = false;
    bool FDetectStopRequest = false;
    uint8_t FDetectStateProgress = 0;
    uint8_t batchcmdindex = 255;
    int32_t FAktCmdBatchCommandNum = 0;
    int32_t FAktCmdBatchIndexNum = 0;
    uint8_t FLastCmdDeviceIndex = 0;
    int32_t FMaxReSendRetryNum = 5;
    int64_t FStrayRepliesDropped = 0;
    int64_t FNoReplyBytesDropped = 0;
    // Of the request under way: stray rows written, strays left without one, and what it awaits.
    int FStrayRowsOfRequest = 0;
    int64_t FStraysUnlogged = 0;
    QString FStrayAwaited;
    TSystemStatus FSystemStatus = sys_stat_IDLE;
    QTimer* FTimeOutTimer_CancelTime;
    bool FTimeOutTimer_Progress = false;
    int FTimeOutTimer_TimeOutValue = kDefaultCancelTimeOutMs;

    bool FOneDeviceCmdInProgress = false;
    bool FOneDeviceCmdCancelRequest = false;
    bool FOneDivceCmdCancelProgress = false;
    bool FSingleLastCMDNoAnswerError = false;
    // The leave-remote-mode request after a failed run is still outstanding.
    bool FSingleRunClosing = false;
    TSystemStatus FSingleRunStatus = sys_stat_IDLE;
    bool FSingleRunEndError = false;
    std::vector<TRunRefusal> FRunRefusals;
    bool FRunWentThrough = false;
    bool FRunWriteUndone = false;
    bool FBatchInProgress = false;
    bool FBatchStopRequest = false;
    int FMultiPreparedCount = 0;
    bool FMultiUnattended = false;
    std::vector<TMultiRunMiss> FMultiMisses;
    QTimer* FAutoRepeatTimer;
    bool FAutoRepeatTimerModeAktiv = false;
    uint32_t FAutoRepeatTimerTimeValue = 10;
    int32_t FAktRepeatTimerTimeValue = 0;
    uint32_t FAutoRepeatTimerStateIndex = 0;
    uint8_t FAutoRepeatTimerDevIndex = 0;
    TSystemStatus FAutoRepeatTimerDevSysStat = sys_stat_IDLE;

    std::vector<std::unique_ptr<TPollingListItem>> FPollingList;
    int FLastPollingIndex = 0;
    int FPollingDeviceIndex = 0;
    int FPollingCmdIndex = 0;
    bool FPollingInProgress = false;
    bool FPollingCancelRequest = false;
    bool FPollingPauseRequest = false;
    bool FPollingIsPaused = false;
    int FPaused_DevIndex = -1;
    int FPaused_PollingIndex = -1;
    int FPaused_PollingCmdIndex = -1;
    bool FPaused_Advance = false; // the paused answer's item was done: resume at the next one
    int FPollingErrorNumThreshold = 3;
    int FPollingErrorDevThreshold = 1;
    int FLastPollingState = 0;
    bool FPollingGlobalMaxTimerModeEnabled = false;
    uint32_t FPollingGlobalMaxTimerValue = 0;
    uint32_t FAktPollingGlobalMaxTimerValue = 0;
    bool FPollingGlobalMaxTimerMarLejartEgyszer = false;
    bool FPollingEndByMaxTimer = false;
    QString FPollingEndReason; // empty: the user (or the last window) ended polling
    bool FPollingSkipRestOfDevice = false;
    int FPollingLostInRow = 0; // requests of the current device's pass left unanswered one after another
    int FPollingSentInPass = 0; // requests sent in the current device's pass (resends not counted)
    bool CloseTrendWindow(int dev_index, bool freeIt);
    TTrendCloseAnswer AskTrendClose(IDevTrendWindow* window, bool freeIt, bool toAllOffered);
    // Closes every trend window, freeing those freeIt names as the answers to the trend question allow.
    void CloseAllTrendWindows(const std::function<bool(IDevTrendWindow*)>& freeIt);
    int FPollingTurnsWithoutSend = 0;
    QTimer* FPollingMaxTimeTimer;
    int FMaxTimerTickMs = 1000;
    QElapsedTimer FMaxTimerClock; // from the countdown's start
    qint64 FMaxTimerNextMs = 0; // the next tick's time on that clock
    qint64 FMaxTimerTakenMs = 0; // when the last tick was taken
    int FLasDevProgWinIndex = -1;
    int FHoldCount = 0;
    std::vector<QTimer*> FHeldTimers;
    std::vector<std::function<void()>> FHeldDispatches;
};
