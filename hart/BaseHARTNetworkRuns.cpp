// Batch runs of the network: single-device runs, single commands, automatic
// repeats and the identification run over all devices.
#include "hart/BaseHARTNetwork.h"

#include "hart/DevGeneric.h"
#include "core/HARTDeviceCodes.h"
#include "hart/DeviceIdentData.h"

#include <QCoreApplication>
#include <QTimer>

namespace {

// Both error handlers compare the text they are given with this one to tell silence from other
// faults, so it works as a code as well as a message. A text that differs from it takes the path
// for other errors, where nothing is resent automatically.
const QString kNoAnswer = QStringLiteral("No answer!");

// Decides whether SingleCmdReceived may resend by itself after a damaged reply. A status not
// listed here, such as sys_stat_SendParams, goes on to the error observer instead.
bool IsReadingPurpose(TSystemStatus s)
{
    switch (s) {
    case sys_stat_GETDevINFO:
    case sys_stat_GetDevSTATUS:
    case sys_stat_NetworkPolling:
    case sys_stat_GETParams:
    case sys_stat_GETVMT:
    case sys_stat_OneCMD:
    case sys_stat_ReadSettings:
    case sys_stat_ReadingDeviceData: return true;
    default: return false;
    }
}

bool IsWriteTransfer(TSystemStatus s)
{
    // A table Send is a write session too: a refused point undoes it whole.
    return s == sys_stat_SendParams || s == sys_stat_SendSettings || s == sys_stat_SendVMT;
}

bool IsParameterTransfer(TSystemStatus s)
{
    return s == sys_stat_GETParams || s == sys_stat_SendParams || s == sys_stat_SendSettings || s == sys_stat_ReadSettings;
}

// A model that the lookup does not know counts as "no": its busy answer is then handled like any
// other refusal.
bool IsBusyMeansMenuLock(THART_Generic* e)
{
    const TDeviceIdentData& id = *e->DeviceIdentData();
    const std::optional<TMakerModelType> model = MakerModelTypeOf(id.TypeID(), id.FactoryID());
    return model && model->BusyMeansMenuLock;
}

// A free function has no tr() of its own, so the class name is passed as the context under which
// the translation is looked up.
QString RemoteLockedText()
{
    return QCoreApplication::translate("TBaseHARTNetwork",
                                       "Remote mode locked by manual menu!\r\nPlease exit from the device's manual menu\r\nand try again!");
}

// A whole answer that refuses: its response code's text says it, once. A
// frame at fault says what was wrong with it, and what the device said.
QString DeviceErrorText(THART_Generic* e)
{
    if (e->GetLastFrameError() == hferr_NONE && !e->HARTErrorStr().isEmpty())
        return e->HARTErrorStr();
    return QStringLiteral("HART: ") + e->LastFrameErrorStr() + QStringLiteral("\r\nDevice : ") + e->HARTErrorStr();
}

// Runs the query function of one list item before its frame is sent. An index without an item, or
// an item without a query, is passed over silently.
void CallQuery(THART_Generic* e, int index)
{
    if (const TBatchListItem* item = e->BatchList().Item(index); item && item->QueryFnc) {
        // The copy keeps the callable alive while it runs, as item may dangle once the list has
        // been rebuilt.
        TQueryFnc query = item->QueryFnc; // may rebuild the list
        query();
    }
}

} // namespace

// Changes nothing: nsr_Started means here that a run may start, not that one has. The device is
// looked up last, so a busy network answers nsr_Busy even for a wrong index.
TNetworkStartResult TBaseHARTNetwork::CheckStart(int index) const
{
    if (!FComEngine)
        return nsr_NoTransport;
    if (ActivityInProgress())
        return nsr_Busy;
    return GetDevice(index) ? nsr_Started : nsr_NoDevice;
}

// The index is that of the device, not of the batch item. If the status is still idle, this call
// opens a one-command run itself; that is how SendOneCmd works. BeginSingleRun has set its status
// before, so its requests skip that block.
void TBaseHARTNetwork::SendBatchItem(int index)
{
    THART_Generic* e = GetDevice(index);
    if (!e)
        return;
    // Cleared for each new request, because RemoteLeaveDue sends no leave request while this mark
    // is set.
    FSingleLastCMDNoAnswerError = false;
    if (FSystemStatus == sys_stat_NetworkPolling)
        e->IncTxCount();
    // The reply and error handlers find their device through this index, so it must be set before
    // the frame goes out.
    FLastCmdDeviceIndex = uint8_t(index);
    if (FSystemStatus == sys_stat_IDLE) {
        FOneDeviceCmdInProgress = true;
        FOneDeviceCmdCancelRequest = FOneDivceCmdCancelProgress = false;
        FSingleRunClosing = false;
        SetSystemStatus(sys_stat_OneCMD);
        FAktCmdBatchCommandNum = e->BatchList().Count();
        FAktCmdBatchIndexNum = 0;
        if (OnOneDeviceCMDStart)
            OnOneDeviceCMDStart(this, uint8_t(index), uint8_t(FAktCmdBatchCommandNum), FSystemStatus);
    }
    const TDeviceIdentData& id = *e->DeviceIdentData();
    // The ids are logged in hexadecimal, padded with zeros: a DevID of 0x1A2B appears as 001a2b.
    // The command number stays decimal.
    if (Logging())
        Log(QStringLiteral("STX"), QStringLiteral("Sending... Device: %1.%2.%3 - Cmd: %4 ")
                                   .arg(id.FactoryID(), 2, 16, QLatin1Char('0'))
                                   .arg(id.TypeID(), 2, 16, QLatin1Char('0'))
                                   .arg(id.DevID(), 6, 16, QLatin1Char('0'))
                                   .arg(e->CmdTransmitted()));
    SendFrame(e);
}

// Called with false after sending and with true after an answer. The observer gets the flag
// inverted, and the command number is taken from the request or from the reply accordingly.
void TBaseHARTNetwork::ReportSingleProgress(bool answerState)
{
    THART_Generic* e = GetDevice(FLastCmdDeviceIndex);
    if (!OnOneDeviceCMDProgress || !e)
        return;
    OnOneDeviceCMDProgress(this, !answerState, FLastCmdDeviceIndex, uint8_t(FAktCmdBatchCommandNum),
                           uint8_t(FAktCmdBatchIndexNum), uint8_t(answerState ? e->CmdReceived() : e->CmdTransmitted()),
                           e->HARTErrorStr());
}

// Starts a run over the list already prepared in the device. A result other than nsr_Started means
// that no run was opened and no run start was announced.
TNetworkStartResult TBaseHARTNetwork::StartSingleBatchCommandList(int index, TSystemStatus sys_status)
{
    const TNetworkStartResult check = CheckStart(index);
    if (check != nsr_Started)
        return check;
    // Has to come before the test for an empty list, since stopping the repeat mode empties the
    // list of the repeating device.
    AutoRepeatStop();
    THART_Generic* e = GetDevice(index);
    if (e->IsBatchListEmpty())
        return nsr_EmptyBatch;
    detectindex = 0;
    batchcmdindex = 0;
    FAktCmdBatchCommandNum = e->BatchList().Count();
    FAktCmdBatchIndexNum = 0;
    // Refusals left over from the previous run would otherwise turn the end of this one into an
    // error.
    ResetRunOutcome(e);
    if (!BatchGate(e))
        return nsr_NothingToSend;
    BeginSingleRun(index, sys_status);
    return nsr_Started;
}

// Common start of manual and repeated runs. The caller has checked the device and its list, reset
// the outcome and passed BatchGate; nothing of that is tested again here.
void TBaseHARTNetwork::BeginSingleRun(int index, TSystemStatus sys_status)
{
    ForgetDetectIdentityReads();
    THART_Generic* e = GetDevice(index);
    FComEngine->SetMaxRetryCount(3);
    FOneDeviceCmdInProgress = true;
    FOneDeviceCmdCancelRequest = FOneDivceCmdCancelProgress = false;
    FSingleRunClosing = false;
    FLastCmdDeviceIndex = uint8_t(index);
    // Must precede SendBatchItem, which would take an idle status for a single command and
    // overwrite the run's status and counters.
    SetSystemStatus(sys_status);
    CallQuery(e, batchcmdindex);
    // The total shown to the user covers the transfers as well as the list items: 3 items and 20
    // transfers are announced as 23.
    if (sys_status == sys_stat_GETParams || sys_status == sys_stat_SendParams)
        FAktCmdBatchCommandNum += e->ParamTransferCount();
    if (OnOneDeviceCMDStart)
        OnOneDeviceCMDStart(this, uint8_t(index), uint8_t(FAktCmdBatchCommandNum), sys_status);
    SendBatchItem(index);
    // The run may already be over when sending returns; progress reported then would come after
    // its end.
    if (FOneDeviceCmdInProgress)
        ReportSingleProgress(false);
}

// Sends one command without going through a batch list. No item's query function is called on this
// path, so the command has to be set up in the device beforehand.
TNetworkStartResult TBaseHARTNetwork::SendOneCmd(int index)
{
    const TNetworkStartResult check = CheckStart(index);
    if (check != nsr_Started)
        return check;
    batchcmdindex = 0;
    // Also brings the status back to sys_stat_IDLE if the repeat timer was waiting. SendBatchItem
    // opens the one-command run only in that status.
    AutoRepeatStop();
    ForgetDetectIdentityReads();
    ResetRunOutcome(GetDevice(index));
    FComEngine->SetMaxRetryCount(3);
    SendBatchItem(index);
    if (FOneDeviceCmdInProgress)
        ReportSingleProgress(false);
    return nsr_Started;
}

// Only places the request. It takes effect at the next answer or silence, between two frames, and
// the time-out limits the wait for that. A run that is already closing is left alone.
void TBaseHARTNetwork::CancelSingleBatch()
{
    if (!FOneDeviceCmdInProgress || FSingleRunClosing)
        return;
    FOneDeviceCmdCancelRequest = true;
    StartCancelTimeOut(FTimeOutTimer_TimeOutValue);
}

// Handles a reply during a single run. The order of the tests matters: replies that do not belong
// to the run are sorted out first, then the answer to a leave request, the menu lock, a good
// answer, a damaged frame and finally a refusal. Each branch either sends the next frame, ends the
// run or asks the observer.
void TBaseHARTNetwork::SingleCmdReceived(const uint8_t* data, int count)
{
    THART_Generic* e = GetDevice(FLastCmdDeviceIndex);
    if (!e)
        return;
    detectindex = FLastCmdDeviceIndex;
    // Decoding comes before the checks of the run's state, so a late reply still updates the
    // device's data.
    const TComError result = e->Process(data, count);
    if (DropRepliesNotOurs(e))
        return;
    LogProcessedAnswer(result, e);
    if (!FOneDeviceCmdInProgress)
        return; // a late answer after a forced end: its data are kept, nothing more
    if (AnswerForOtherMaster(e))
        return;
    // Whatever the device says to the leave request, the run is closed: its end has already been
    // reported.
    if (FSingleRunClosing) {
        SingleRunFinish();
        return;
    }
    // Reading the device status goes on despite the menu flag, but a busy answer that means the
    // menu lock ends a run of any status. 32 is the HART response code for "busy".
    const bool menuLock = FSystemStatus != sys_stat_GetDevSTATUS && e->RemoteModeLockedByMenu();
    const bool busyLock = IsBusyMeansMenuLock(e) && e->LastResponseCodes().ResponsesCMD == 32;
    if (menuLock || busyLock) {
        // The run is ended first because SingleRunError only reports in this mode and leaves the
        // ending to its caller.
        SingleRunEnd(true);
        SingleRunError(RemoteLockedText(), rt_errMode_immediately_end_process);
        RaiseDeviceFrameError(e);
        return;
    }
    if (result == cerr_OK) {
        // Without an observer the mode stays OK and the run moves on to its next item.
        TRetryErrorMode mode = rt_errMode_OK;
        if (OnDeviceChangedPrgCalWF)
            OnDeviceChangedPrgCalWF(this, FLastCmdDeviceIndex, FSystemStatus, mode);
        RaiseDeviceChanged(e);
        // The refused run's write session is cancelled: nothing after it is sent.
        if (e->WriteSessionRefused() && e->CmdReceived() == 130 && !e->RemoteModeLeaveNeeded()) {
            FRunWriteUndone = true;
            SingleRunEnd(true);
            return;
        }
        SingleRunCarryOut(mode, true);
        return;
    }
    const bool resendable = IsResendableFrameError(result, e) || e->LastResponseCodes().Com_Error != 0;
    // With a limit of 3, resend counts of 0, 1 and 2 send the frame again, while 3 falls through
    // to the error handling below. A pending cancel request takes the place of the resend.
    if (resendable && IsReadingPurpose(FSystemStatus) && FComEngine->GetReSendLastFrameNum() < FMaxReSendRetryNum) {
        if (FOneDeviceCmdCancelRequest)
            SingleRunEndCancel();
        else
            FComEngine->ReSendLastFrame();
        return;
    }
    if (result == cerr_SLAVEERROR) {
        SingleRunEnd(true);
        SingleRunError(QStringLiteral("HART ENGINE SLAVE ERROR!"), rt_errMode_immediately_end_process);
        RaiseDeviceFrameError(e);
        return;
    }
    // The default is to ask the user; an observer can choose another course before the refusal
    // rules below are applied.
    TRetryErrorMode mode = rt_errMode_EndErrorQuery;
    if (OnDeviceErrorPrgCalWF)
        OnDeviceErrorPrgCalWF(this, FLastCmdDeviceIndex, FSystemStatus, mode);
    RaiseDeviceFrameError(e);
    // A refusal is the device's answer: asking again by itself gets the same.
    const bool refused = e->LastReplyRefused();
    if (refused && mode == rt_errMode_RetryIfNotUptoLimitQwery)
        mode = rt_errMode_EndErrorQuery;
    const uint8_t rc = e->LastResponseCodes().ResponsesCMD;
    // Too large, too small, invalid; the model whose busy answer means its menu lock
    // keeps the rule that its "INVALID SELECTION!" ends the run.
    const bool valueRefused = refused && (rc == 3 || rc == 4 || (rc == 2 && !IsBusyMeansMenuLock(e)));
    if (refused && IsWriteTransfer(FSystemStatus) && mode == rt_errMode_EndErrorQuery) {
        // No question while the device waits in its write mode: the session is
        // cancelled at once (a value refusal after the session's other writes,
        // so that the end names every one) and the end tells the user.
        NoteWriteRefusal(e);
        if (valueRefused)
            SingleRunCarryOut(rt_errMode_Next, false);
        else
            SingleRunEnd(true);
        return;
    }
    // Example: a parameter read in which one request is answered with code 2 continues with the
    // next item, unless the model's busy answer means its menu lock. The noted refusal still makes
    // the run end with an error.
    if (IsParameterTransfer(FSystemStatus) && valueRefused && mode == rt_errMode_EndErrorQuery) {
        // Skipped: a read goes on with the rest; the end names it.
        mode = rt_errMode_Next;
        NoteRefusal(e);
    }
    SingleRunCarryOut(mode, false);
}

// Called before each run. The mark on the device is cleared together with the list, since both
// describe the same session.
void TBaseHARTNetwork::ResetRunOutcome(THART_Generic* e)
{
    FRunRefusals.clear();
    FRunWentThrough = false;
    FRunWriteUndone = false;
    if (e)
        e->SetWriteSessionRefused(false);
}

// Must be called while the refusal is still the device's latest reply: command, name, answer text
// and index are all read from the device's current state. One entry is enough to make SingleRunEnd
// report an error.
void TBaseHARTNetwork::NoteRefusal(THART_Generic* e)
{
    const TRunRefusal refusal {FLastCmdDeviceIndex, e->CmdTransmitted(), e->GetCommandNameStr(e->CmdTransmitted()),
                               e->HARTErrorStr(), e->LastRDWRIndex()};
    FRunRefusals.push_back(refusal);
    Log(QStringLiteral("WARNING"),
        QStringLiteral("The device refused the value: %1 (Cmd: %2): %3").arg(refusal.What).arg(refusal.Cmd).arg(refusal.Answer),
        LogClass_Warning);
}

// The extra mark on the device lets SingleCmdReceived recognise, at a later good answer, that the
// session had been refused. It lasts until ResetRunOutcome.
void TBaseHARTNetwork::NoteWriteRefusal(THART_Generic* e)
{
    NoteRefusal(e);
    e->SetWriteSessionRefused(true);
}

// Turns a mode into the run's next step. goodAnswer tells whether the reply itself was in order:
// EndError then also shows a text, and EndErrorQuery ends the run instead of asking.
void TBaseHARTNetwork::SingleRunCarryOut(TRetryErrorMode mode, bool goodAnswer)
{
    THART_Generic* e = GetDevice(FLastCmdDeviceIndex);
    switch (mode) {
    case rt_errMode_OK:
    case rt_errMode_Next: SingleRunContinue(); break;
    case rt_errMode_Retry: FComEngine->ReSendLastFrame(); break;
    case rt_errMode_End: SingleRunEnd(false); break;
    case rt_errMode_EndError:
        SingleRunEnd(true);
        if (goodAnswer && e)
            SingleRunError(DeviceErrorText(e), rt_errMode_immediately_end_process);
        break;
    case rt_errModeEndErrorAndShowErr:
        SingleRunEnd(true);
        if (e)
            SingleRunError(DeviceErrorText(e), rt_errMode_immediately_end_process);
        break;
    case rt_errMode_EndErrorQuery:
        if (goodAnswer)
            SingleRunEnd(true);
        else if (e)
            SingleRunError(DeviceErrorText(e), rt_errMode_EndError);
        break;
    case rt_errMode_RetryIfNotUptoLimitQwery:
        // Resends by itself up to the limit, then leaves the decision to the observer.
        if (FComEngine->GetReSendLastFrameNum() < FMaxReSendRetryNum)
            FComEngine->ReSendLastFrame();
        else if (e)
            SingleRunError(DeviceErrorText(e), rt_errMode_EndError);
        break;
    case rt_errMode_RetryClearRetryNumber:
        // Cleared before the resend, so the automatic repeats get their full number again.
        FComEngine->ClearReSendLastFrameNum();
        FComEngine->ReSendLastFrame();
        break;
    case rt_errMode_immediately_end_process:
    default: SingleRunEnd(true); break;
    }
}

// Asks whether the cancel request still stands. The observer may set the flag to false, which
// withdraws the request and lets the run go on; without an observer the request is carried out.
bool TBaseHARTNetwork::SingleRunCancelQuery()
{
    // Stopped before the question, so that the time-out does not run on while the observer
    // decides.
    StopCancelTimeOut();
    bool enabled = FOneDeviceCmdCancelRequest;
    if (OnOneDeviceCMDCancel)
        OnOneDeviceCMDCancel(this, FLastCmdDeviceIndex, uint8_t(FAktCmdBatchCommandNum), uint8_t(FAktCmdBatchIndexNum), enabled);
    FOneDeviceCmdCancelRequest = enabled;
    return enabled;
}

// The point between two commands where a cancel request is acted on after an answer.
void TBaseHARTNetwork::SingleRunContinue()
{
    if (FOneDeviceCmdCancelRequest && !FOneDivceCmdCancelProgress && SingleRunCancelQuery()) {
        SingleRunEndCancel();
        return;
    }
    SingleRunStep(true);
}

// Closes the answered item, moves to the next one and sends it. Progress is reported twice, once
// for the answer and once for the new request.
void TBaseHARTNetwork::SingleRunStep(bool advance)
{
    THART_Generic* e = GetDevice(FLastCmdDeviceIndex);
    if (!e) {
        SingleRunEnd(true);
        return;
    }
    ReportSingleProgress(true);
    bool ended = false;
    // False for the two transfers whose total BeginSingleRun has enlarged by ParamTransferCount.
    const bool countCommands = FSystemStatus != sys_stat_GETParams && FSystemStatus != sys_stat_SendParams;
    if (!BatchStep(e, advance, countCommands, ended)) {
        // The list is through. This is a good end only as long as no refusal was noted;
        // SingleRunEnd checks that.
        SingleRunEnd(false);
        return;
    }
    CallQuery(e, batchcmdindex);
    SendBatchItem(FLastCmdDeviceIndex);
    if (FOneDeviceCmdInProgress)
        ReportSingleProgress(false);
}

// Handles silence and other transport errors. Unlike a damaged reply, silence leads to a resend
// whatever the run's status, writes included. After the limit, and for other texts, the observer
// decides.
void TBaseHARTNetwork::SingleCmdError(const QString& text)
{
    if (!FOneDeviceCmdInProgress)
        return;
    // No answer to the leave request: the run is closed without another report or resend.
    if (FSingleRunClosing) {
        SingleRunFinish();
        return;
    }
    if (text == kNoAnswer) {
        FSingleLastCMDNoAnswerError = true;
        if (FComEngine->GetReSendLastFrameNum() < FMaxReSendRetryNum) {
            if (FOneDeviceCmdCancelRequest)
                SingleRunEndCancel();
            else
                FComEngine->ReSendLastFrame();
            return;
        }
    }
    SingleRunError(text, rt_errMode_EndError);
}

// The frame could not be sent, so no resend or question is offered: the error is reported and the
// run is ended.
void TBaseHARTNetwork::SingleCmdErrorBySend(const QString& text)
{
    if (!FOneDeviceCmdInProgress)
        return;
    if (FSingleRunClosing) {
        SingleRunFinish();
        return;
    }
    SingleRunError(text, rt_errMode_immediately_end_process);
    SingleRunEnd(true);
}

// Reports an error and, unless the mode is rt_errMode_immediately_end_process, carries out the
// observer's answer. With that mode the caller must end the run itself.
void TBaseHARTNetwork::SingleRunError(const QString& text, TRetryErrorMode mode)
{
    if (!OnOneDeviceCMDError) {
        // Nobody can answer the question, so the run is ended rather than left waiting.
        if (mode != rt_errMode_immediately_end_process)
            SingleRunEnd(true);
        return;
    }
    // A separate variable, because the original mode is still needed after the observer has
    // changed its answer.
    TRetryErrorMode answer = mode;
    OnOneDeviceCMDError(this, text, FLastCmdDeviceIndex, answer);
    // The run may have been ended while the observer had control; acting on its answer would then
    // send a frame outside a run.
    if (mode == rt_errMode_immediately_end_process || !FOneDeviceCmdInProgress)
        return;
    switch (answer) {
    case rt_errMode_Retry: FComEngine->ReSendLastFrame(); break;
    case rt_errMode_Next: SingleRunStep(true); break;
    case rt_errMode_End:
    case rt_errMode_EndError: SingleRunEnd(true); break;
    case rt_errMode_RetryClearRetryNumber:
        FComEngine->ClearReSendLastFrameNum();
        FComEngine->ReSendLastFrame();
        break;
    default: break; // waits: the window's cancel or the cancel time-out ends it
    }
}

// Reports the end of a run and then closes it, either at once or after the answer to a leave
// request. Until then FOneDeviceCmdInProgress stays set. The argument is true for an end with
// error; noted refusals force it to true.
void TBaseHARTNetwork::SingleRunEnd(bool ProgressEnd_EndError)
{
    if (!FOneDeviceCmdInProgress || FSingleRunClosing)
        return;
    THART_Generic* e = GetDevice(FLastCmdDeviceIndex);
    if (!FRunRefusals.empty()) {
        ProgressEnd_EndError = true;
        Log(QStringLiteral("WARNING"), QStringLiteral("%1 value(s) refused by the device and not written").arg(FRunRefusals.size()),
            LogClass_Warning);
    }
    FRunWentThrough = !ProgressEnd_EndError;
    // The repeat mode keeps the list, because AutoRepeatRun needs it for the next round and gives
    // up when it is empty.
    if (!FAutoRepeatTimerModeAktiv && e)
        e->ClearBatchList();
    // Kept for SingleRunFinish, which returns to idle only if the status is still the one the run
    // ended with.
    FSingleRunStatus = FSystemStatus;
    FSingleRunEndError = ProgressEnd_EndError;
    // The windows take in the Send's outcome at the end: a refused session's
    // cancel follows, so they learn here that nothing of it was kept.
    if (ProgressEnd_EndError && e && RemoteLeaveDue(e))
        FRunWriteUndone = !FRunRefusals.empty();
    if (OnOneDeviceCMDEnd)
        CallObserver([&] { OnOneDeviceCMDEnd(this, ProgressEnd_EndError); });
    FEventLinks.ForEach([&](THARTNetworkEventLinks* link) {
        if (link->OnOneDeviceCMDEnd)
            CallObserver([&] { link->OnOneDeviceCMDEnd(this, ProgressEnd_EndError); });
    });
    // The run stays open here; the handlers call SingleRunFinish once the leave request is
    // settled.
    if (ProgressEnd_EndError && e && SendRemoteLeave(e))
        return;
    SingleRunFinish();
}

// Ends a run on request. Unlike SingleRunEnd it empties the list in repeat mode too and raises the
// cancel event in place of the normal end event.
void TBaseHARTNetwork::SingleRunEndCancel()
{
    if (!FOneDeviceCmdInProgress || FSingleRunClosing)
        return;
    THART_Generic* e = GetDevice(FLastCmdDeviceIndex);
    if (e)
        e->ClearBatchList();
    const uint8_t dev = FLastCmdDeviceIndex, cmds = uint8_t(FAktCmdBatchCommandNum), pos = uint8_t(FAktCmdBatchIndexNum);
    RaiseGuarded(&THARTNetworkEventLinks::OnOneDeviceCMDEndCancel, OnOndeDeviceCMDEndCancel, dev, cmds, pos);
    FOneDivceCmdCancelProgress = true;
    FSingleRunStatus = FSystemStatus;
    FSingleRunEndError = true; // leaves the auto-repeat mode
    if (e && SendRemoteLeave(e))
        return;
    SingleRunFinish();
}

// Only a check, without side effects, so SingleRunEnd can ask it before telling its observers. A
// device whose last request went unanswered gets no leave request, which would probably meet the
// same silence.
bool TBaseHARTNetwork::RemoteLeaveDue(const THART_Generic* e) const
{
    return e->DeviceIdentData()->FactoryID() == hartcodes::kMakerManufacturerCode && !FSingleLastCMDNoAnswerError
        && e->RemoteModeLeaveNeeded();
}

// True means that the closing is taken care of: it follows with the reply, or is already done if
// sending failed. The caller must call SingleRunFinish only after false.
bool TBaseHARTNetwork::SendRemoteLeave(THART_Generic* e)
{
    if (!RemoteLeaveDue(e))
        return false;
    // A failed or refused run's session is undone, never kept in part.
    if (!e->CancelRemote())
        return false;
    FRunWriteUndone = !FRunRefusals.empty();
    // The leave request belongs to the run: its answer only closes the run.
    FSingleRunClosing = true;
    if (!SendFrame(e))
        SingleRunFinish();
    return true;
}

// Closes the run for good. The first test makes a second call harmless, which can happen when a
// send error has already closed the run before SendRemoteLeave does.
void TBaseHARTNetwork::SingleRunFinish()
{
    if (!FOneDeviceCmdInProgress)
        return;
    FSingleRunClosing = false;
    FOneDeviceCmdInProgress = false;
    // Must come before AutoRepeatArm, which starts the waiting time only from the idle status.
    if (FSystemStatus == FSingleRunStatus)
        SetSystemStatus(sys_stat_IDLE);
    StopCancelTimeOut();
    if (FSingleRunEndError)
        AutoRepeatStop();
    else
        AutoRepeatArm();
}

// Automatic repeat ------------------------------------------------------------------------------

TNetworkStartResult TBaseHARTNetwork::StartSingleBatchCommandListAutoTimerRepeatMode(int index, uint32_t AutoRepeatTimeInSec,
                                                                                     TSystemStatus sys_status)
{
    if (FAutoRepeatTimerModeAktiv)
        return nsr_Busy;
    const TNetworkStartResult check = CheckStart(index);
    if (check != nsr_Started)
        return check;
    FAutoRepeatTimerModeAktiv = true;
    FAutoRepeatTimerTimeValue = AutoRepeatTimeInSec;
    FAktRepeatTimerTimeValue = int32_t(AutoRepeatTimeInSec);
    FAutoRepeatTimerDevIndex = uint8_t(index);
    FAutoRepeatTimerDevSysStat = sys_status;
    // States passed to the observer: 1 before the first run, 2 when the timer is armed, 3 while it
    // counts down, 4 when a run is due or under way, 0 after the stop.
    FAutoRepeatTimerStateIndex = 1;
    ReportRepeat();
    if (!AutoRepeatRun()) {
        AutoRepeatStop();
        return nsr_NothingToSend;
    }
    // Sending may already have failed and stopped the repeat mode; state 4 would then overwrite
    // the 0 set by the stop.
    if (FAutoRepeatTimerModeAktiv && FOneDeviceCmdInProgress) {
        FAutoRepeatTimerStateIndex = 4;
        ReportRepeat();
    }
    return nsr_Started;
}

// Prepares a round as StartSingleBatchCommandList does, but without AutoRepeatStop, which would
// end the mode and empty the list that is to be sent again. False means that no run was opened.
bool TBaseHARTNetwork::AutoRepeatRun()
{
    THART_Generic* e = GetDevice(FAutoRepeatTimerDevIndex);
    if (FAutoRepeatTimerDevSysStat == sys_stat_IDLE || !e || e->IsBatchListEmpty())
        return false;
    detectindex = 0;
    batchcmdindex = 0;
    FAktCmdBatchCommandNum = e->BatchList().Count();
    FAktCmdBatchIndexNum = 0;
    ResetRunOutcome(e);
    if (!BatchGate(e))
        return false;
    BeginSingleRun(FAutoRepeatTimerDevIndex, FAutoRepeatTimerDevSysStat);
    return true;
}

// Called when a run has ended well. The tests keep a timer that is already running from being
// restarted and leave another activity's status untouched.
void TBaseHARTNetwork::AutoRepeatArm()
{
    if (!FAutoRepeatTimerModeAktiv || FAutoRepeatTimer->isActive() || FSystemStatus != sys_stat_IDLE)
        return;
    FAktRepeatTimerTimeValue = int32_t(FAutoRepeatTimerTimeValue);
    FAutoRepeatTimerStateIndex = 2;
    FAutoRepeatTimer->start();
    SetSystemStatus(sys_stat_IDLE_BUT_AutoRepeatTimerActive);
    ReportRepeat();
}

// One timer tick. The countdown reaches 0 first and the run starts on the tick after that: with a
// value of 2, the ticks give 1, then 0, and the third one starts the run.
void TBaseHARTNetwork::AutoRepeatTick()
{
    if (!FAutoRepeatTimerModeAktiv) {
        FAutoRepeatTimer->stop();
        return;
    }
    if (FAktRepeatTimerTimeValue > 0) {
        --FAktRepeatTimerTimeValue;
        FAutoRepeatTimerStateIndex = 3;
        ReportRepeat();
        return;
    }
    // Stopped for the length of the run; AutoRepeatArm starts it again after a good end.
    FAutoRepeatTimer->stop();
    FAutoRepeatTimerStateIndex = 4;
    ReportRepeat();
    if (!AutoRepeatRun())
        AutoRepeatStop();
}

// Leaves the repeat mode and empties the device's list. It returns at once if neither the mode nor
// the timer is active, so the start methods can call it unconditionally.
void TBaseHARTNetwork::AutoRepeatStop()
{
    if (!FAutoRepeatTimerModeAktiv && !FAutoRepeatTimer->isActive())
        return;
    if (THART_Generic* e = GetDevice(FAutoRepeatTimerDevIndex))
        e->ClearBatchList();
    FAutoRepeatTimer->stop();
    FAutoRepeatTimerModeAktiv = false;
    FAutoRepeatTimerStateIndex = 0;
    FAktRepeatTimerTimeValue = 0;
    // Only the waiting status is reset; a run still in progress keeps its own until
    // SingleRunFinish.
    if (FSystemStatus == sys_stat_IDLE_BUT_AutoRepeatTimerActive)
        SetSystemStatus(sys_stat_IDLE);
    ReportRepeat();
}

void TBaseHARTNetwork::ReportRepeat()
{
    // The counter is signed and the observer's value is not: without the limit, -1 would be shown
    // as 4294967295.
    if (OnRepeatTimerProgress)
        OnRepeatTimerProgress(this, uint32_t(std::max(FAktRepeatTimerTimeValue, 0)), int(FAutoRepeatTimerStateIndex));
}

// Identification run over all devices -------------------------------------------------------------

int TBaseHARTNetwork::GetNextMultiBatchDevIndex(int last_dev_index) const
{
    for (int i = std::max(last_dev_index + 1, 0); i < DeviceCount(); ++i) {
        THART_Generic* e = GetDevice(i);
        if (e && (e->DeviceIdentData()->DevID() != 0 || e->DevIDIsPossibleZeroModeOn()))
            return i;
    }
    return -1;
}

// Identifies the devices one after another. Each eligible device gets its own list; the replies
// then drive the run through MultiIdentReceived and MultiIdentStep. With unattended set, missing
// answers are recorded and skipped instead of raising a question.
TNetworkStartResult TBaseHARTNetwork::GetTagsMessage(bool unattended)
{
    if (!FComEngine)
        return nsr_NoTransport;
    if (ActivityInProgress())
        return nsr_Busy;
    AutoRepeatStop();
    if (DeviceCount() == 0)
        return nsr_NoDevice;
    FComEngine->SetMaxRetryCount(1);
    InstallHandlers(THandlers::MultiIdent);
    // Has to be set before MultiIdentEnd can be called below; that method returns at once without
    // it and would leave the run's handlers installed.
    FBatchInProgress = true;
    FMultiPreparedCount = 0;
    FMultiUnattended = unattended;
    FMultiMisses.clear();
    for (int i = 0; i < DeviceCount(); ++i) {
        // Uses the search as a filter: device i is eligible exactly when the search from i - 1
        // stops at i.
        if (GetNextMultiBatchDevIndex(i - 1) != i)
            continue;
        GetDevice(i)->PrepareIdentBatch();
        ++FMultiPreparedCount;
    }
    if (FMultiPreparedCount == 0) {
        MultiIdentEnd(true, false);
        return nsr_NothingToSend;
    }
    detectindex = uint8_t(GetNextMultiBatchDevIndex(-1));
    batchcmdindex = 0;
    FAktCmdBatchIndexNum = 0;
    FBatchStopRequest = false;
    SetSystemStatus(sys_stat_GETDevINFO);
    THART_Generic* e = GetDevice(detectindex);
    // The first item is sent as it stands, without the tests for separators and control items that
    // MultiIdentStep makes.
    CallQuery(e, 0);
    // Two commands are counted for each prepared device, so 4 devices are announced as 8.
    if (OnDevicesBatchCMDStart)
        OnDevicesBatchCMDStart(this, detectindex, 2 * FMultiPreparedCount);
    SendFrame(e);
    if (FBatchInProgress)
        ReportMultiProgress(false);
    return nsr_Started;
}

// The request is dropped if the current device does not allow its list to be broken off. Otherwise
// it is acted on at the next answer or silence.
void TBaseHARTNetwork::CancelMultiBatchProgress()
{
    if (!FBatchInProgress)
        return;
    if (THART_Generic* e = GetDevice(detectindex); e && e->DisableAbortBatchListProcess())
        return;
    FBatchStopRequest = true;
    StartCancelTimeOut(FTimeOutTimer_TimeOutValue);
}

void TBaseHARTNetwork::ReportMultiProgress(bool answerState)
{
    THART_Generic* e = GetDevice(detectindex);
    if (!OnDevicesBatchCMDProgress || !e)
        return;
    OnDevicesBatchCMDProgress(this, !answerState, detectindex, 2 * DeviceCount(), batchcmdindex, FAktCmdBatchIndexNum,
                              uint8_t(answerState ? e->CmdReceived() : e->CmdTransmitted()), e->HARTErrorStr());
}

// Handles a reply in the identification run. A damaged frame is resent up to the limit. A reply
// with an error that a resend cannot cure is reported, and the run then goes on like after a good
// one.
void TBaseHARTNetwork::MultiIdentReceived(const uint8_t* data, int count)
{
    if (!FBatchInProgress)
        return;
    THART_Generic* e = GetDevice(detectindex);
    if (!e) {
        MultiIdentEnd(true, false);
        return;
    }
    const TComError result = e->Process(data, count);
    if (DropRepliesNotOurs(e))
        return;
    LogProcessedAnswer(result, e);
    if (AnswerForOtherMaster(e))
        return;
    // Such a frame counts as silence and takes the same way as a real time-out.
    if (HeldNoReplyFrame(result, e)) {
        MultiIdentError(kNoAnswer);
        return;
    }
    if (result != cerr_OK) {
        RaiseDeviceFrameError(e);
        if (IsResendableFrameError(result, e)) {
            if (FComEngine->GetReSendLastFrameNum() < FMaxReSendRetryNum) {
                if (FBatchStopRequest)
                    MultiIdentEnd(false, true);
                else
                    FComEngine->ReSendLastFrame();
                return;
            }
            if (FMultiUnattended) {
                // Only this command is given up: the device did send something, so its remaining
                // requests are still tried.
                MultiIdentSkipUnanswered(QStringLiteral("HART: ") + e->LastFrameErrorStr(), false);
                return;
            }
            MultiIdentErrorReport(QStringLiteral("Error!\r\n") + DeviceErrorText(e), rt_errMode_End);
            return;
        }
    } else {
        RaiseDeviceChanged(e);
    }
    if (FBatchStopRequest) {
        StopCancelTimeOut();
        // The cancel stands unless the observer sets this to false; the run then continues with
        // the next item.
        bool enabled = true;
        if (OnDevicesBatchCMDCancel)
            OnDevicesBatchCMDCancel(this, detectindex, 2 * DeviceCount(), batchcmdindex, enabled);
        FBatchStopRequest = enabled;
        if (enabled) {
            MultiIdentEnd(false, true);
            return;
        }
    }
    ReportMultiProgress(true);
    MultiIdentStep(true);
}

// Moves through the lists until there is a request to send or the run ends. With advance false,
// the item at batchcmdindex is examined as it is; this is used after a jump that has already set
// the index.
void TBaseHARTNetwork::MultiIdentStep(bool advance)
{
    for (;;) {
        THART_Generic* e = GetDevice(detectindex);
        if (!e) {
            MultiIdentEnd(false, false);
            return;
        }
        if (advance) {
            ++FAktCmdBatchIndexNum;
            if (batchcmdindex + 1 < e->BatchList().Count()) {
                ++batchcmdindex;
            } else {
                if (!MultiIdentToNextDevice())
                    return;
                // The index now belongs to another device, so the pointer has to follow before its
                // first item is read.
                e = GetDevice(detectindex);
            }
        }
        const TBatchListItem* item = e->BatchList().Item(batchcmdindex);
        if (!item || item->IsSeparator()) {
            advance = true;
            continue;
        }
        if (item->IsControl()) {
            // Copied before the call, so that the callable outlives a change of the list made by
            // the function itself.
            TControlAndAnswerFnc control = item->ControlAndAnswerFnc;
            const uint8_t r = control();
            if (r == 1 || r == 3) {
                advance = true;
                continue;
            }
            // Result 2 skips one item. In a list of 5, item 1 leads to item 3, which is examined
            // without a further advance; item 3 would lead to 5, past the end, so the next device
            // follows.
            if (r == 2) {
                if (batchcmdindex + 2 < e->BatchList().Count()) {
                    batchcmdindex += 2;
                    advance = false;
                } else {
                    batchcmdindex = uint8_t(e->BatchList().Count()); // past the end: on to the next device
                    advance = true;
                }
                continue;
            }
            // Any other result of the control function ends the whole run, not just this device's
            // list.
            MultiIdentEnd(false, false);
            return;
        }
        MultiIdentSendCurrent();
        return;
    }
}

void TBaseHARTNetwork::MultiIdentSendCurrent()
{
    THART_Generic* e = GetDevice(detectindex);
    CallQuery(e, batchcmdindex);
    SendFrame(e);
    if (FBatchInProgress)
        ReportMultiProgress(false);
}

// Silence is treated by priority: a pending cancel ends the run, an unattended run resends up to
// the limit and then skips, and an attended one asks, with a retry as the preset answer. Any other
// text ends the run.
void TBaseHARTNetwork::MultiIdentError(const QString& text)
{
    if (!FBatchInProgress)
        return;
    if (text == kNoAnswer) {
        if (FBatchStopRequest) {
            MultiIdentEnd(false, true);
            return;
        }
        if (FMultiUnattended) {
            // Nobody is there to answer a question: resend as a single run would, then go on.
            if (FComEngine->GetReSendLastFrameNum() < FMaxReSendRetryNum)
                FComEngine->ReSendLastFrame();
            else
                MultiIdentSkipUnanswered(text, true);
            return;
        }
        MultiIdentErrorReport(QStringLiteral("Error: %1\r\nDevice: %2").arg(text).arg(detectindex), rt_errMode_Retry);
        return;
    }
    Log(QStringLiteral("ERR"), QStringLiteral("Error: %1(%2 device), process end!").arg(text).arg(detectindex));
    MultiIdentErrorReport(QStringLiteral("Error: ") + text, rt_errMode_immediately_end_process);
}

// Records a request left unanswered and goes on. restOfDevice is true after silence, which gives
// up the device's remaining list, and false after damaged frames, which give up one command.
void TBaseHARTNetwork::MultiIdentSkipUnanswered(const QString& reason, bool restOfDevice)
{
    THART_Generic* e = GetDevice(detectindex);
    const uint16_t cmd = e ? e->CmdTransmitted() : 0;
    // Counts the requests lost. Silence at the first item of a list with two requests and a
    // separator gives 2; control items and separators are not counted.
    int requests = 1;
    if (restOfDevice && e)
        for (int i = batchcmdindex + 1; i < e->BatchList().Count(); ++i)
            if (const TBatchListItem* item = e->BatchList().Item(i); item && !item->IsControl() && !item->IsSeparator())
                ++requests;
    FMultiMisses.push_back({detectindex, cmd, reason, requests});
    Log(QStringLiteral("WARNING"),
        QStringLiteral("Error: %1 (%2 device, Cmd: %3), go to next...").arg(reason).arg(detectindex).arg(cmd), LogClass_Warning);
    if (FBatchStopRequest) {
        MultiIdentEnd(false, true);
        return;
    }
    if (!restOfDevice)
        MultiIdentStep(true);
    else if (MultiIdentToNextDevice())
        MultiIdentStep(false);
}

// False means that the run has been ended here, so callers must return without sending anything
// more.
bool TBaseHARTNetwork::MultiIdentToNextDevice()
{
    const int next = GetNextMultiBatchDevIndex(detectindex);
    if (next < 0) {
        MultiIdentEnd(false, false);
        return false;
    }
    detectindex = uint8_t(next);
    batchcmdindex = 0;
    return true;
}

void TBaseHARTNetwork::MultiIdentErrorBySend(const QString& text)
{
    if (!FBatchInProgress)
        return;
    const QString message = QStringLiteral("Fatal error! Error: ") + text;
    Log(QStringLiteral("ERR"), message);
    MultiIdentErrorReport(message, rt_errMode_immediately_end_process);
}

// Reports an error and follows the observer's answer. Without an observer the run ends with an
// error, whatever the mode; with rt_errMode_immediately_end_process the answer is ignored.
void TBaseHARTNetwork::MultiIdentErrorReport(const QString& text, TRetryErrorMode mode)
{
    TRetryErrorMode answer = mode;
    if (!OnDevicesBatchCMDError) {
        MultiIdentEnd(true, false);
        return;
    }
    OnDevicesBatchCMDError(this, text, detectindex, answer);
    // The observer may have let the run end in the meantime; nothing may be resent then.
    if (!FBatchInProgress)
        return;
    if (mode == rt_errMode_immediately_end_process) {
        MultiIdentEnd(true, false);
        return;
    }
    switch (answer) {
    case rt_errMode_Retry:
        Log(QStringLiteral("ERR"), QStringLiteral("Error: %1(%2 device), retry...").arg(text).arg(detectindex));
        FComEngine->ReSendLastFrame();
        break;
    case rt_errMode_Next:
        Log(QStringLiteral("ERR"), QStringLiteral("Error: %1(%2 device), go to next...").arg(text).arg(detectindex));
        if (MultiIdentToNextDevice())
            MultiIdentStep(false);
        break;
    case rt_errMode_End: MultiIdentEnd(true, false); break;
    default: break;
    }
}

// Single exit of the identification run. It gives the handlers back and clears the run's flags
// before the observers are told. FMultiMisses is kept until the next run starts, so the misses can
// still be read.
void TBaseHARTNetwork::MultiIdentEnd(bool ProgressEnd_EndError, bool cancelled)
{
    if (!FBatchInProgress)
        return;
    for (int i = 0; i < DeviceCount(); ++i)
        if (THART_Generic* e = GetDevice(i))
            e->ClearBatchList();
    InstallHandlers(THandlers::Standing);
    FBatchInProgress = false;
    FBatchStopRequest = false;
    // An unattended run that had to leave requests unanswered did not end well.
    ProgressEnd_EndError = ProgressEnd_EndError || !FMultiMisses.empty();
    FMultiUnattended = false;
    // Saved before the reset, because the cancel event reports where the run was broken off.
    const uint8_t dev = detectindex, item = batchcmdindex;
    detectindex = batchcmdindex = 0;
    FAktCmdBatchCommandNum = FAktCmdBatchIndexNum = 0;
    if (cancelled) {
        if (OnDevicesBatchCMDEndCancel)
            OnDevicesBatchCMDEndCancel(this, dev, 2 * DeviceCount(), item);
    } else if (OnDevicesBatchCMDEnd) {
        OnDevicesBatchCMDEnd(this, ProgressEnd_EndError);
    }
    SetSystemStatus(sys_stat_IDLE);
    StopCancelTimeOut();
}
