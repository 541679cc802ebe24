// Polling of measured values and the window operations that keep the polling
// list in step with the open measurement and trend windows.
#include "hart/BaseHARTNetwork.h"

#include "hart/DevGeneric.h"

#include <QTimer>
#include <algorithm>

namespace {

// A missing engine or an index outside the batch counts as having no IndexFnc, so the callers,
// which pass the negated result on as `advance`, then step to the next command.
bool HasIndexFnc(THART_Generic* e, int index)
{
    const TBatchListItem* item = e ? e->BatchList().Item(index) : nullptr;
    return item && item->IndexFnc;
}

} // namespace

// A device has at most one item, because UpdatePollingList adds one only when this search finds
// none. The returned pointer is not owned and stays valid until the item leaves FPollingList.
// Adding other items does not move it, as the list holds pointers.
TPollingListItem* TBaseHARTNetwork::PollingItemOf(int devIndex) const
{
    for (const auto& item : FPollingList)
        if (item->Dev_Index == devIndex)
            return item.get();
    return nullptr;
}

TPollingListItem* TBaseHARTNetwork::CurrentPollingItem() const
{
    return PollingItemOf(FPollingDeviceIndex);
}

// Each report goes through here so that FLastPollingState stays current; PollingComStateChanged
// relies on it to avoid reporting state 1 twice for one request.
void TBaseHARTNetwork::PollingProgress(int devIndex, int cmdIndex, int state)
{
    FLastPollingState = state;
    RaisePlain(&THARTNetworkEventLinks::OnPollingProgress, OnPollingDeviceProgress, devIndex, cmdIndex, state);
}

// Returns true if polling is running on return, including when it ran before the call. The result
// is read from FPollingInProgress at the end because the first evaluation can already end the run,
// for instance through a control function.
bool TBaseHARTNetwork::PollingStart()
{
    AutoRepeatStop();
    if (DeviceCount() == 0)
        return false;
    if (FPollingInProgress)
        return true;
    if (!FPollingGlobalMaxTimerModeEnabled) {
        Log(QStringLiteral("SYS"), QStringLiteral("The Polling Max Timer has expired! Query the device can not be started again..."));
        return false;
    }
    if (!FComEngine || ActivityInProgress())
        return false;
    // A stop or pause request left set would act on the new run at its first answer, so all of
    // them are dropped before anything is sent.
    FPollingCancelRequest = FPollingPauseRequest = FPollingIsPaused = false;
    FPaused_DevIndex = FPaused_PollingIndex = FPaused_PollingCmdIndex = -1;
    if (MeasWindowNumbers() == 0 && VisibleTrendWindowNumbers() == 0)
        return false;
    // The list is rebuilt from the windows that are open now. A device with both windows passes
    // through UpdatePollingList twice: the first call creates a pit_MeasWinItem and the second
    // turns it into a pit_MeasTrendWinItem, so it is still polled once a cycle.
    FPollingList.clear();
    for (int i = 0; i < DeviceCount(); ++i) {
        TDev_HartGeneric* node = GetDevice_(i);
        if (node->DeviceMeasWin())
            UpdatePollingList(i, true, pit_MeasWinItem);
        if (node->DeviceTrendWin() && node->DeviceTrendWin()->Visible())
            UpdatePollingList(i, true, pit_TrendWinItem);
    }
    if (FPollingList.empty())
        return false;
    ForgetDetectIdentityReads();
    // PollingEnd sets the retry count back to 1, so this value holds only while polling runs.
    FComEngine->SetMaxRetryCount(FPollingErrorDevThreshold);
    InstallHandlers(THandlers::Polling);
    FLastPollingIndex = 0;
    FPollingCmdIndex = 0;
    FPollingSkipRestOfDevice = false;
    FPollingLostInRow = 0;
    FPollingSentInPass = 0;
    FPollingTurnsWithoutSend = 0;
    FPollingEndByMaxTimer = false;
    // FPollingDeviceIndex is an index among the devices, while FLastPollingIndex is a position in
    // FPollingList. They differ as soon as a device without a window precedes a polled one: with
    // only device 2 open, the position is 0 and the device index 2.
    FPollingDeviceIndex = FPollingList.front()->Dev_Index;
    // Must be set before the first evaluation, since PollingNextDevice and PollingEnd return at
    // once while it is false.
    FPollingInProgress = true;
    SetSystemStatus(sys_stat_NetworkPolling);
    Log(QStringLiteral("SYS"), QStringLiteral("Start polling... (Max timer is active! Remaining time: %1)")
                                   .arg(SecToHMSStr(FPollingGlobalMaxTimerValue ? FPollingGlobalMaxTimerValue : kPollingGlobalMaxSeconds)));
    RaisePlain(&THARTNetworkEventLinks::OnPollingStart, OnPollingDevicesStart, int(FPollingList.size()));
    MaxTimerStart();
    if (PollingEvaluateCurrent(false))
        PollingSendCurrent();
    return FPollingInProgress;
}

// An item with an IndexFnc is sent as it stands when the polling reaches it
// (its batch's gate has set it to its first index), and asks its IndexFnc
// before each further send, as single runs do: asking before the first send
// would pass over the first polled parameter, and a lone one for ever.
bool TBaseHARTNetwork::PollingEvaluateCurrent(bool indexFirst)
{
    THART_Generic* e = GetDevice(FPollingDeviceIndex);
    if (!e) {
        PollingNextDevice();
        return false;
    }
    TBatchList& list = e->BatchList();
    for (;;) {
        const TBatchListItem* item = list.Item(FPollingCmdIndex);
        if (!item) {
            PollingNextDevice();
            return false;
        }
        if (item->IsControl()) {
            // The function is taken out of the item before the call and `item` is not used
            // afterwards, so the call does not depend on the item staying in place.
            TControlAndAnswerFnc control = item->ControlAndAnswerFnc;
            const int at = FPollingCmdIndex;
            int next = kBatchIndexNone;
            // The result picks where the batch goes on. 2 passes over one item: at index 4 of 10
            // it leads to 6, but at index 8 it would lead to 10, outside the list, and the
            // device's pass ends. Any value other than 1, 2 or 3 ends polling for all devices, not
            // just this one.
            switch (control()) {
            case 1: next = list.NextBatchIndex(at); break;
            case 2: next = at + 2 < list.Count() ? at + 2 : kBatchIndexNone; break;
            case 3: next = list.SkipPastSeparator(at); break;
            default: PollingEnd(); return false;
            }
            if (next == kBatchIndexNone) {
                PollingNextDevice();
                return false;
            }
            FPollingCmdIndex = next;
            indexFirst = false;
            continue;
        }
        if (item->IsSeparator()) {
            TControlAndAnswerFnc separator = item->SeparatorCFnc;
            separator();
            ++FPollingCmdIndex;
            // Entered behind a separator, an IndexFnc decides before the first send.
            indexFirst = true;
            continue;
        }
        // An IndexFnc that reports kBatchIndexDone has no parameter left, so the walk steps behind
        // it. With any other result the item is sent, now with the index just chosen.
        if (item->IndexFnc && indexFirst) {
            TIndexFnc index = item->IndexFnc;
            if (index() == kBatchIndexDone) {
                ++FPollingCmdIndex;
                indexFirst = false;
                continue;
            }
        }
        return true;
    }
}

// Sends the item that PollingEvaluateCurrent stopped at; call it only after that returned true.
// The QueryFnc runs before SendBatchItem, so whatever it prepares is in place for the request.
void TBaseHARTNetwork::PollingSendCurrent()
{
    THART_Generic* e = GetDevice(FPollingDeviceIndex);
    if (!e)
        return;
    // A real send shows that the round is not idle, so the guard in PollingNextDevice starts
    // counting from zero again.
    FPollingTurnsWithoutSend = 0;
    if (const TBatchListItem* item = e->BatchList().Item(FPollingCmdIndex); item && item->QueryFnc) {
        TQueryFnc query = item->QueryFnc;
        query();
    }
    PollingProgress(FPollingDeviceIndex, FPollingCmdIndex, 1);
    // Counted before the send, so the first request of a pass is seen as 1 by
    // PollingAfterLostReply.
    ++FPollingSentInPass;
    SendBatchItem(FPollingDeviceIndex);
    // The item is looked up only after the send: if the send fails and polling ends through
    // PollingErrorBySend, the list has been cleared and an earlier pointer would dangle.
    if (TPollingListItem* p = CurrentPollingItem(); p && FPollingInProgress)
        p->SetQweryParancs(uint8_t(e->CmdTransmitted()));
}

// `advance` is false when the current item has an IndexFnc. The index then stays and the IndexFnc
// is asked for its next parameter, which is why the negated value is passed as indexFirst. For
// such an item at index 3, the next send is again 3 until it is done, and only then 4.
void TBaseHARTNetwork::PollingNextCommand(bool advance)
{
    if (FPollingSkipRestOfDevice) {
        PollingNextDevice();
        return;
    }
    if (advance)
        ++FPollingCmdIndex;
    THART_Generic* e = GetDevice(FPollingDeviceIndex);
    if (!e || FPollingCmdIndex >= e->BatchList().Count()) {
        PollingNextDevice();
        return;
    }
    if (PollingEvaluateCurrent(!advance))
        PollingSendCurrent();
}

// Closes the pass of the current device and begins that of the next. It can call itself again
// through PollingEvaluateCurrent when the next device has nothing to send.
void TBaseHARTNetwork::PollingNextDevice()
{
    if (!FPollingInProgress)
        return;
    // Devices whose lists only skip would otherwise be walked round for ever.
    if (++FPollingTurnsWithoutSend > int(FPollingList.size()) + 1) {
        // With 2 items in the list, three turns without a send are allowed and the fourth ends
        // polling. This also bounds the mutual recursion with PollingEvaluateCurrent.
        PollingEnd();
        return;
    }
    THART_Generic* e = GetDevice(FPollingDeviceIndex);
    // The result of the pass must be settled before NextPollingItem runs, because that may erase
    // this very item. A pass with only some answers marks the measured block as not valid, since
    // its values would come from different passes; a pass with none reports nothing here.
    if (TPollingListItem* item = CurrentPollingItem()) {
        if (item->IsAllParancsAnswered()) {
            PollingProgress(FPollingDeviceIndex, FPollingCmdIndex, 12);
        } else if (item->IsAnyParancsAnswered() && e) {
            e->MeasBlock()->SetValidState(false);
            PollingProgress(FPollingDeviceIndex, FPollingCmdIndex, 13);
        }
        // The next pass must count its answers from nothing, otherwise old ones would make it look
        // complete.
        item->DelAllCmdListItem();
    }
    FPollingCmdIndex = 0;
    FPollingSkipRestOfDevice = false;
    FPollingLostInRow = 0;
    FPollingSentInPass = 0;
    const int previous = FPollingDeviceIndex;
    // This concerns the device being left: if its batch is empty or its engine is gone, polling
    // ends for the other devices as well.
    const bool previousEmpty = !e || e->IsBatchListEmpty();
    const int next = NextPollingItem();
    if (next < 0 || previousEmpty) {
        PollingEnd();
        return;
    }
    FPollingDeviceIndex = FPollingList[size_t(next)]->Dev_Index;
    // With a single polled device the next one is the same, and its display is not reset between
    // passes.
    if (FPollingDeviceIndex != previous)
        PollingProgress(previous, 0, 0);
    if (PollingEvaluateCurrent(false))
        PollingSendCurrent();
}

// Goes round the list starting behind the last position and skips items marked Item_Del. The
// current item is tried last, so a lone device is polled again and again. With 3 items and last
// position 2, the order is 0, 1, 2.
int TBaseHARTNetwork::NextPollingItem()
{
    const int n = int(FPollingList.size());
    if (n == 0)
        return -1;
    TPollingListItem* chosen = nullptr;
    for (int k = 1; k <= n && !chosen; ++k) {
        TPollingListItem* item = FPollingList[size_t((FLastPollingIndex + k) % n)].get();
        if (!item->Item_Del)
            chosen = item;
    }
    // Marked items are removed here, between two devices, when no answer is awaited for them. A
    // marked item that has meanwhile become a pit_MeasTrendWinItem belongs to an open window
    // again, so it only loses its mark.
    std::erase_if(FPollingList, [](const auto& item) {
        if (!item->Item_Del)
            return false;
        if (item->ItemType == pit_MeasTrendWinItem) {
            item->Item_Del = false;
            return false;
        }
        return true;
    });
    // Erasing shifts the positions, so the chosen item is found again by its address. If nothing
    // was chosen, no entry matches and -1 makes PollingNextDevice end the polling.
    FLastPollingIndex = -1;
    for (size_t i = 0; i < FPollingList.size(); ++i)
        if (FPollingList[i].get() == chosen)
            FLastPollingIndex = int(i);
    return FLastPollingIndex;
}

// Judges one received frame and then moves on through PollingAfterAnswer or PollingAfterLostReply.
// The early returns before the result is judged leave the position unchanged and send nothing.
void TBaseHARTNetwork::PollingReceived(const uint8_t* data, int count)
{
    if (!FPollingInProgress)
        return;
    THART_Generic* e = GetDevice(FPollingDeviceIndex);
    if (!e)
        return;
    TPollingListItem* item = CurrentPollingItem();
    const TComError result = e->Process(data, count);
    if (DropRepliesNotOurs(e))
        return;
    LogProcessedAnswer(result, e);
    if (AnswerForOtherMaster(e))
        return;
    if (result == cerr_OK) {
        FPollingLostInRow = 0;
        e->IncRxCount();
        if (item) {
            item->DecErrorDB();
            // The recovery event needs both an error count back at zero and an error state that
            // had been triggered, so a device with a few uncounted-out errors does not announce a
            // recovery.
            if (item->Error_DBNum() == 0 && item->ErrorStateTriggered()) {
                RaisePlain(&THARTNetworkEventLinks::OnNoMorePollingError, OnPollingDeviceNoMoreError, FPollingDeviceIndex);
                item->ClearErrorStateOk();
            }
            // An answer that arrived is booked under the command it carries, while a lost or
            // spoilt one is booked under the command that was sent, as no reliable answer names
            // it.
            item->SetOkParancsAnswered(uint8_t(e->CmdReceived()));
        }
        PollingProgress(FPollingDeviceIndex, FPollingCmdIndex, 3);
        if (TDev_HartGeneric* node = GetDevice_(FPollingDeviceIndex))
            node->UpdateDevMeasWinFields();
        RaiseDeviceChanged(e);
    } else {
        // Every failed answer counts once, as it comes (resent ones too).
        e->IncWrongCRCErrorRxCount();
        if (e->LastResponseCodes().ResponsesCMD == 32)
            e->IncDevBusyCount(1);
        PollingProgress(FPollingDeviceIndex, FPollingCmdIndex, 6);
        RaiseDeviceFrameError(e);
        const QString text = QStringLiteral("Error: \r\nHART: ") + e->HARTErrorStr() + QStringLiteral("\r\n ") + e->LastFrameErrorStr();
        // A reply the line spoiled (or a busy device) is asked for again, as in
        // every reading run; a stop or pause waiting for this answer comes first.
        if (IsResendableFrameError(result, e) || e->LastResponseCodes().Com_Error != 0) {
            // With a limit of 2, resend counts 0 and 1 send the frame again and 2 gives up. The
            // return skips PollingAfterAnswer, so the position stays and the answer to the resent
            // frame is judged here anew.
            if (FComEngine->GetReSendLastFrameNum() < FMaxReSendRetryNum && !FPollingCancelRequest && !FPollingPauseRequest) {
                FComEngine->ReSendLastFrame();
                return;
            }
            // Not got whole: no answer to this request.
            if (item)
                item->SetErrorParancsNotAnswered(uint8_t(e->CmdTransmitted()));
            PollingThreshold(text);
            PollingAfterLostReply(e, false);
            return;
        }
        // The reply came through whole, even if it carries an error, so the device is there and
        // the row of losses is broken.
        FPollingLostInRow = 0;
        if (item)
            item->SetOkParancsAnsweredButError(uint8_t(e->CmdReceived()));
        // Frame errors go through the threshold, apart from hferr_NONE and hferr_LEN, which raise
        // no event. A cerr_SLAVEERROR raises no polling error either, and other results are raised
        // at once without being counted.
        if (result == cerr_FRAMEERROR) {
            const THART_FRAMERROR fe = e->GetLastFrameError();
            if (fe != hferr_NONE && fe != hferr_LEN)
                PollingThreshold(text);
        } else if (result != cerr_SLAVEERROR) {
            RaisePlain(&THARTNetworkEventLinks::OnPollingError, OnPollingDeviceError, text, FPollingDeviceIndex);
        }
    }
    PollingAfterAnswer(!HasIndexFnc(e, FPollingCmdIndex));
}

// A device silent at the first request of its pass is taken as absent: the
// rest of its pass waits for the next cycle, so an unplugged device costs one
// lost request a cycle. A reply lost later (or spoilt, from a device that is
// there) costs only its own value: the device's other reads of the pass go on,
// so the pass still gives what it read. A second loss in a row looks like a
// device gone: its rest waits for the next cycle.
void TBaseHARTNetwork::PollingAfterLostReply(THART_Generic* engine, bool noAnswer)
{
    // If request 3 of a pass is lost, FPollingLostInRow becomes 1 and the pass goes on; if request
    // 4 is lost too, it becomes 2 and the rest is skipped. A spoilt reply to the first request
    // counts as one loss only, because noAnswer is false then.
    if ((noAnswer && FPollingSentInPass <= 1) || ++FPollingLostInRow >= 2)
        FPollingSkipRestOfDevice = true;
    PollingAfterAnswer(!HasIndexFnc(engine, FPollingCmdIndex));
}

// The point between two requests where waiting pause and stop requests take effect. Neither
// interrupts a request that is still out.
void TBaseHARTNetwork::PollingAfterAnswer(bool advance)
{
    if (!FPollingInProgress)
        return;
    // The pause comes before the stop. If both are waiting, the run pauses with the stop still
    // set, and PollingResume carries it out.
    if (FPollingPauseRequest) {
        FPollingPauseRequest = false;
        PollingProgress(FPollingDeviceIndex, FPollingCmdIndex, 7);
        // The list position, the device and the command index are saved together with `advance`,
        // so that resuming takes the same step that would have followed now. The event names the
        // command expected next: paused at 4 with advance set, it passes 5.
        FPaused_DevIndex = FPollingDeviceIndex;
        FPaused_PollingIndex = FLastPollingIndex;
        FPaused_PollingCmdIndex = FPollingCmdIndex;
        FPaused_Advance = advance;
        FPollingIsPaused = true;
        if (OnPollingPaused)
            OnPollingPaused(this, FPaused_DevIndex, FPaused_PollingCmdIndex + (advance ? 1 : 0));
        return;
    }
    if (FPollingCancelRequest) {
        PollingEnd();
        return;
    }
    PollingNextCommand(advance);
}

// Continues a paused run from the saved position. If the pause has only been requested and not
// reached yet, clearing the request withdraws it and the run goes on undisturbed.
void TBaseHARTNetwork::PollingResume()
{
    FPollingPauseRequest = false;
    if (!FPollingInProgress || !FPollingIsPaused)
        return;
    FPollingIsPaused = false;
    FPollingDeviceIndex = FPaused_DevIndex;
    FLastPollingIndex = FPaused_PollingIndex;
    FPollingCmdIndex = FPaused_PollingCmdIndex;
    // Kept in a local because the field is reset before the event is raised and the value is still
    // needed for the next command.
    const bool advance = FPaused_Advance;
    FPaused_DevIndex = FPaused_PollingIndex = FPaused_PollingCmdIndex = -1;
    FPaused_Advance = false;
    if (OnPollingResumed)
        OnPollingResumed(this, FPollingDeviceIndex, FPollingCmdIndex + (advance ? 1 : 0));
    if (FPollingCancelRequest) {
        PollingEnd();
        return;
    }
    PollingNextCommand(advance);
}

// Keeps single errors quiet. With a threshold of 3, errors met at a count of 0 to 3 only raise the
// count, while a count of 4 raises the event and is not increased further. A threshold of 0
// reports each error at once.
void TBaseHARTNetwork::PollingThreshold(const QString& text)
{
    TPollingListItem* item = CurrentPollingItem();
    if (!item)
        return;
    if (FPollingErrorNumThreshold == 0 || item->Error_DBNum() > FPollingErrorNumThreshold)
        RaisePlain(&THARTNetworkEventLinks::OnPollingError, OnPollingDeviceError, text, FPollingDeviceIndex);
    else
        item->IncErrorDB();
}

// Handles a request that ended without a frame to judge. The kind of error is told by its text
// alone, so the caller's wording must match "No answer!" exactly to be counted as a lost reply.
void TBaseHARTNetwork::PollingError(const QString& text)
{
    if (!FPollingInProgress)
        return;
    THART_Generic* e = GetDevice(FPollingDeviceIndex);
    TPollingListItem* item = CurrentPollingItem();
    const bool noAnswer = text == QLatin1String("No answer!");
    if (e && noAnswer) {
        // Each retry was a lost request of its own, and a loss without retries still counts as
        // one. Clearing the count keeps these from being added again at the next loss.
        const int retries = FComEngine->RetryCount();
        e->AddLostRxCount(uint32_t(retries > 0 ? retries : 1));
        FComEngine->ClearRetryCount();
    }
    if (item && e)
        item->SetErrorParancsNotAnswered(uint8_t(e->CmdTransmitted()));
    PollingProgress(FPollingDeviceIndex, FPollingCmdIndex, noAnswer ? 5 : 8);
    PollingThreshold(text);
    // Here a waiting stop is carried out before a waiting pause is looked at.
    if (FPollingCancelRequest) {
        PollingEnd();
        return;
    }
    if (noAnswer)
        PollingAfterLostReply(e, true);
    else
        PollingNextCommand(true);
}

// A failure to send ends the whole run, not just this device's pass.
void TBaseHARTNetwork::PollingErrorBySend(const QString& text)
{
    if (!FPollingInProgress)
        return;
    // The device index and the reason are stored before PollingEnd: the reason is logged and then
    // cleared there, and the events it raises may lead to a change of the index.
    const int dev = FPollingDeviceIndex;
    FPollingEndReason = text;
    PollingEnd();
    PollingProgress(dev, -1, 8);
    RaisePlain(&THARTNetworkEventLinks::OnPollingError, OnPollingDeviceError, text, dev);
}

// Only reports progress and gives the countdown its chance to tick; the position in the batch is
// not moved here, not even on a timeout.
void TBaseHARTNetwork::PollingComStateChanged(TComState state)
{
    if (!FPollingInProgress)
        return;
    switch (state) {
    case cst_WAIT:
        MaxTimerTickEarly();
        // A request just sent has been reported as such: once is enough.
        if (FLastPollingState != 1)
            PollingProgress(FPollingDeviceIndex, FPollingCmdIndex, 1);
        break;
    case cst_RX:
        MaxTimerTickEarly();
        PollingProgress(FPollingDeviceIndex, FPollingCmdIndex, 2);
        break;
    case cst_TIMEDOUT: PollingProgress(FPollingDeviceIndex, FPollingCmdIndex, 5); break;
    default: break;
    }
}

// The single way out of a run, whatever caused it. A call while no polling runs does nothing, so
// callers need not check first.
void TBaseHARTNetwork::PollingEnd()
{
    if (!FPollingInProgress)
        return;
    PollingProgress(FPollingDeviceIndex, FPollingCmdIndex, 0);
    if (FPollingMaxTimeTimer->isActive())
        MaxTimerStop();
    // Batches are cleared for all devices, polled or not, while the closing report goes only to
    // those in the list. That is why the list may be cleared only after this loop.
    for (int i = 0; i < DeviceCount(); ++i) {
        if (THART_Generic* e = GetDevice(i))
            e->ClearBatchList();
        if (PollingItemOf(i))
            PollingProgress(i, -1, 0);
    }
    FPollingList.clear();
    InstallHandlers(THandlers::Standing);
    if (FComEngine)
        FComEngine->SetMaxRetryCount(1);
    FPollingInProgress = FPollingCancelRequest = FPollingPauseRequest = FPollingIsPaused = false;
    FPollingSkipRestOfDevice = false;
    FPaused_DevIndex = FPaused_PollingIndex = FPaused_PollingCmdIndex = -1;
    FPaused_Advance = false;
    // The maximum timer takes precedence over a stored reason, and with neither the end is put
    // down to the user. Both are cleared right after, so that they do not show up in the log of
    // the next run.
    Log(QStringLiteral("SYS"), FPollingEndByMaxTimer        ? QStringLiteral("End polling by MaxTime timer. (by System max. timer)")
                               : !FPollingEndReason.isEmpty() ? QStringLiteral("End polling: %1").arg(FPollingEndReason)
                                                              : QStringLiteral("End polling by User."));
    FPollingEndByMaxTimer = false;
    FPollingEndReason.clear();
    RaisePlain(&THARTNetworkEventLinks::OnPollingEnd, OnPollingDeviceEnd);
    // A status that has changed to something else in the meantime is left alone.
    if (FSystemStatus == sys_stat_NetworkPolling)
        SetSystemStatus(sys_stat_IDLE);
    StopCancelTimeOut();
}

// In a running poll this only sets a request, which takes effect when the outstanding request has
// been answered or lost. The countdown stops at once, even if polling goes on for that last
// answer.
void TBaseHARTNetwork::DevicesPollingStop()
{
    if (FPollingMaxTimeTimer->isActive())
        MaxTimerStop();
    if (!FPollingInProgress)
        return;
    // A paused run has nothing outstanding that could carry the stop out later.
    if (FPollingIsPaused)
        PollingEnd();
    else
        FPollingCancelRequest = true;
}

// Unlike DevicesPollingStop, this ends the run at once without waiting for an outstanding answer.
// The reason must be set first because PollingEnd logs it.
void TBaseHARTNetwork::TerminatedInProgressProcess(const QString& why)
{
    if (FSystemStatus == sys_stat_NetworkPolling || FSystemStatus == sys_stat_NetworkPollingIsPaused) {
        FPollingEndReason = why;
        PollingEnd();
    }
}

// Called when the item of the current device has been marked for removal. If no unmarked item of
// another device is left, polling ends and the list is cleared, so the caller must not use its
// item afterwards.
void TBaseHARTNetwork::MoveOffRemovedItem()
{
    const bool other = std::any_of(FPollingList.begin(), FPollingList.end(),
                                   [this](const auto& i) { return !i->Item_Del && i->Dev_Index != FPollingDeviceIndex; });
    if (!other) {
        PollingEnd();
        return;
    }
    // On resuming, 255 lies beyond the end of any batch with fewer items, so PollingNextCommand
    // goes straight to the next device.
    if (FPollingIsPaused)
        FPaused_PollingCmdIndex = 255; // resumes with the next item
    else
        FPollingSkipRestOfDevice = true; // the outstanding answer still belongs to this device
}

// Keeps one item per device and records in its type which windows need it. The result is true only
// if a new item was added; merging and removing return false.
bool TBaseHARTNetwork::UpdatePollingList(int devIndex, bool add, TPollingItemType kind)
{
    TDev_HartGeneric* node = GetDevice_(devIndex);
    if (!node)
        return false;
    TPollingListItem* item = PollingItemOf(devIndex);
    bool result = false;
    if (add) {
        if (!item) {
            auto fresh = std::make_unique<TPollingListItem>();
            fresh->ItemType = kind;
            fresh->Dev_Index = devIndex;
            // The batch must be prepared before its length is read in the next step. An existing
            // item does not have its batch prepared again.
            node->DeviceHARTEngine()->PrepareMeasBatch();
            fresh->SetDev_CMD_dbNUM(node->DeviceHARTEngine()->BatchList().Count());
            FPollingList.push_back(std::move(fresh));
            result = true;
        } else if (item->ItemType == pit_No_Visual_Item) {
            item->ItemType = kind;
        } else if ((item->ItemType == pit_MeasWinItem && kind == pit_TrendWinItem)
                   || (item->ItemType == pit_TrendWinItem && kind == pit_MeasWinItem)) {
            item->ItemType = pit_MeasTrendWinItem;
        }
    } else if (item) {
        // If one of two windows closes, the item stays for the other: a pit_MeasTrendWinItem
        // losing the measurement window becomes a pit_TrendWinItem.
        const TPollingItemType other = kind == pit_MeasWinItem ? pit_TrendWinItem : pit_MeasWinItem;
        if (item->ItemType == pit_MeasTrendWinItem) {
            item->ItemType = other;
        } else if (!FPollingInProgress) {
            std::erase_if(FPollingList, [item](const auto& p) { return p.get() == item; });
        } else if (item->ItemType == kind || item->ItemType == pit_No_Visual_Item || item->ItemType == pit_TrendWinItem) {
            // While polling runs the item is only marked, since an answer may still be awaited for
            // it; NextPollingItem erases it later. Without polling it is erased directly above.
            item->Item_Del = true;
            if (devIndex == FPollingDeviceIndex)
                MoveOffRemovedItem();
        }
    }
    // Also carries out a waiting stop immediately, without the outstanding answer. Callers must
    // therefore expect polling to be over and the list empty on return.
    if (FPollingInProgress && (FPollingCancelRequest || (MeasWindowNumbers() == 0 && VisibleTrendWindowNumbers() == 0)))
        PollingEnd();
    return result;
}

// Global max timer -----------------------------------------------------------------------------

void TBaseHARTNetwork::SetPollingGlobalMaxTimerMode(bool on, uint32_t seconds)
{
    // Zero seconds means off. While the mode is off, PollingStart refuses to start.
    if (on && seconds == 0)
        on = false;
    // A new number of seconds is taken only when the mode changes from off to on; a call with the
    // mode already on keeps the old value.
    if (on == FPollingGlobalMaxTimerModeEnabled)
        return;
    FPollingGlobalMaxTimerModeEnabled = on;
    if (on) {
        FPollingGlobalMaxTimerValue = seconds;
    } else {
        FPollingGlobalMaxTimerValue = 0;
        FPollingMaxTimeTimer->stop();
    }
}

void TBaseHARTNetwork::MaxTimerStart()
{
    if (FPollingMaxTimeTimer->isActive())
        return;
    // Zero stands for no value set, and the built-in maximum is used instead.
    FAktPollingGlobalMaxTimerValue = FPollingGlobalMaxTimerValue ? FPollingGlobalMaxTimerValue : kPollingGlobalMaxSeconds;
    if (OnPollingGlobalMaxTimerProgress)
        OnPollingGlobalMaxTimerProgress(this, FAktPollingGlobalMaxTimerValue, false);
    FMaxTimerClock.start();
    // With a tick of 1000 ms, the first tick is due at 1000 but the timer fires only at 1500,
    // which leaves time for line activity to take the tick from 500 on.
    FMaxTimerNextMs = FMaxTimerTickMs;
    FMaxTimerTakenMs = 0;
    FPollingMaxTimeTimer->start(FMaxTimerTickMs + MaxTimerLeewayMs());
}

// The countdown only shows the time left, and a tick of its own would wake
// the thread and redraw the node window once a second while polling. A tick
// is taken instead when a request goes out or an answer starts, which redraw
// that window anyway, up to half a tick before or after its time; its own
// timer takes it half a tick late when the line gives no such moment.
int TBaseHARTNetwork::MaxTimerLeewayMs() const
{
    return FMaxTimerTickMs / 2;
}

// Each tick has its own time on the clock from the start, whenever it is
// taken; a countdown held up past its next tick's leeway goes on a tick from now.
void TBaseHARTNetwork::MaxTimerTakeTick()
{
    const qint64 now = FMaxTimerClock.elapsed();
    FMaxTimerTakenMs = now;
    // With a tick of 1000 ms, a tick due at 1000 and taken early at 700 leaves the next one due at
    // 2000, and the timer is set to 1800 ms, that is to 2500. If it is taken only at 5000, the
    // next is due at 6000 and the missed ticks are not made up.
    FMaxTimerNextMs += FMaxTimerTickMs;
    if (FMaxTimerNextMs + MaxTimerLeewayMs() <= now)
        FMaxTimerNextMs = now + FMaxTimerTickMs;
    // The timer is restarted before the tick is counted, because the last tick stops it and a
    // restart after that would set it going again.
    FPollingMaxTimeTimer->start(int(FMaxTimerNextMs + MaxTimerLeewayMs() - now));
    MaxTimerTick();
}

// Two ticks are never taken closer than the leeway, so the count never runs fast.
void TBaseHARTNetwork::MaxTimerTickEarly()
{
    if (!FPollingMaxTimeTimer->isActive())
        return;
    const qint64 now = FMaxTimerClock.elapsed();
    // With a tick of 1000 ms, a tick due at 1000 but taken at 1400 makes the next one due at 2000.
    // Its window opens at 1500, yet the second condition holds it back until 1900.
    if (now >= FMaxTimerNextMs - MaxTimerLeewayMs() && now - FMaxTimerTakenMs >= MaxTimerLeewayMs())
        MaxTimerTakeTick();
}

void TBaseHARTNetwork::MaxTimerTick()
{
    // Zero is shown for one tick before the run is stopped: a start value of 3 shows 2, 1 and 0,
    // and the fourth tick stops it.
    if (FAktPollingGlobalMaxTimerValue > 0) {
        --FAktPollingGlobalMaxTimerValue;
        if (OnPollingGlobalMaxTimerProgress)
            OnPollingGlobalMaxTimerProgress(this, FAktPollingGlobalMaxTimerValue, false);
        return;
    }
    MaxTimerStop();
    Log(QStringLiteral("SYS"), QStringLiteral("Polling Max Timer is elapsed (System max. timer). Polling stop in progress..."));
    // Must be set before DevicesPollingStop, which ends a paused run within the call and logs the
    // reason there.
    FPollingEndByMaxTimer = true;
    // Informational only: the next start counts the full time again.
    FPollingGlobalMaxTimerMarLejartEgyszer = true;
    DevicesPollingStop();
}

void TBaseHARTNetwork::MaxTimerStop()
{
    FPollingMaxTimeTimer->stop();
    // The last argument tells the final report from the running ones. Switching the mode off
    // clears the flag first, so no final report comes then.
    if (FPollingGlobalMaxTimerModeEnabled && OnPollingGlobalMaxTimerProgress)
        OnPollingGlobalMaxTimerProgress(this, FAktPollingGlobalMaxTimerValue, true);
}

// Window operations --------------------------------------------------------------------------------

int TBaseHARTNetwork::MeasWindowNumbers() const
{
    return int(std::count_if(FDevices.begin(), FDevices.end(), [](const auto& n) { return n->DeviceMeasWin() != nullptr; }));
}

int TBaseHARTNetwork::TrendWindowNumbers() const
{
    return int(std::count_if(FDevices.begin(), FDevices.end(), [](const auto& n) { return n->DeviceTrendWin() != nullptr; }));
}

// Hidden trend windows do not count here, so they do not keep polling alive, although
// TrendWindowNumbers includes them.
int TBaseHARTNetwork::VisibleTrendWindowNumbers() const
{
    return int(std::count_if(FDevices.begin(), FDevices.end(),
                             [](const auto& n) { return n->DeviceTrendWin() && n->DeviceTrendWin()->Visible(); }));
}

bool TBaseHARTNetwork::DeviceCalibrateIsEnabled(int dev_index) const
{
    TDev_HartGeneric* node = GetDevice_(dev_index);
    return node && node->DeviceCalibrateIsExist();
}

void TBaseHARTNetwork::ShowDeviceMeroAblak(int dev_index, int left, int top)
{
    TDev_HartGeneric* node = GetDevice_(dev_index);
    if (!node || node->DeviceMeasWin())
        return;
    // The device joins the list only if its window really opened. In a running poll its turn comes
    // when the round reaches the new item.
    if (node->ShowDevMeasWin(left, top, 0, 0))
        UpdatePollingList(dev_index, true, pit_MeasWinItem);
}

void TBaseHARTNetwork::HideDeviceMeroAblak(int dev_index)
{
    TDev_HartGeneric* node = GetDevice_(dev_index);
    if (!node)
        return;
    UpdatePollingList(dev_index, false, pit_MeasWinItem);
    node->CloseDevMeasWin();
    // During UpdatePollingList the window was still open and counted, so the check for the last
    // window has to be repeated after closing it.
    if (FPollingInProgress && MeasWindowNumbers() == 0 && VisibleTrendWindowNumbers() == 0)
        DevicesPollingStop();
}

void TBaseHARTNetwork::HideAllDeviceMeroAblak()
{
    // In a running poll this leaves a stop request, which UpdatePollingList then carries out at
    // the first device hidden in the loop.
    DevicesPollingStop();
    for (int i = 0; i < DeviceCount(); ++i)
        HideDeviceMeroAblak(i);
}

namespace {
// Gives the identity as zero-padded hexadecimal: 10, 3 and 4660 become "0a.03.001234".
QString NodeKey(THART_Generic* e)
{
    const TDeviceIdentData& id = *e->DeviceIdentData();
    return QStringLiteral("%1.%2.%3")
        .arg(id.FactoryID(), 2, 16, QLatin1Char('0'))
        .arg(id.TypeID(), 2, 16, QLatin1Char('0'))
        .arg(id.DevID(), 6, 16, QLatin1Char('0'));
}
} // namespace

void TBaseHARTNetwork::ShowDeviceProgAblak(int dev_index)
{
    TDev_HartGeneric* node = GetDevice_(dev_index);
    if (!node)
        return;
    FLasDevProgWinIndex = dev_index;
    const QString key = NodeKey(node->DeviceHARTEngine());
    Log(QStringLiteral("SYS"), QStringLiteral("Open device prog. window... (%1)").arg(key));
    // The handlers are set before the window is shown, so an event raised during showing reaches
    // them. The key is captured by value, so the closing line in the log names the same device as
    // the opening line.
    node->OnPrgWinShow = OnDeviceProgWinShow;
    node->OnPrgWinClosed = [this, key](TObject* sender, int nodeID, int devID) {
        Log(QStringLiteral("SYS"), QStringLiteral("Close device prog. window... (%1)").arg(key));
        if (OnDeviceProgWinClose)
            OnDeviceProgWinClose(sender, nodeID, devID);
    };
    node->ShowDevProgWin();
}

void TBaseHARTNetwork::ShowDeviceCalAblak(int dev_index)
{
    TDev_HartGeneric* node = GetDevice_(dev_index);
    if (!node)
        return;
    const QString key = NodeKey(node->DeviceHARTEngine());
    Log(QStringLiteral("SYS"), QStringLiteral("Open device cal. window... (%1)").arg(key));
    node->OnCalWinShow = OnDeviceCalWinShow;
    node->OnCalWinClosed = [this, key](TObject* sender, int nodeID, int devID) {
        Log(QStringLiteral("SYS"), QStringLiteral("Close device cal. window... (%1)").arg(key));
        if (OnDeviceCalWinClose)
            OnDeviceCalWinClose(sender, nodeID, devID);
    };
    node->ShowDevUserCalWin();
}

void TBaseHARTNetwork::ShowDeviceTrendAblak(int dev_index)
{
    TDev_HartGeneric* node = GetDevice_(dev_index);
    if (!node)
        return;
    if (node->DeviceTrendWin()) {
        node->ShowDevTrendWin();
        return;
    }
    // The handlers must be in place before ShowDevTrendWin below, so that the first show event
    // already brings the device into the polling list.
    node->OnTrendWinShow = [this, dev_index](TObject*, int, int) { UpdatePollingList(dev_index, true, pit_TrendWinItem); };
    node->OnTrendWinClose = [this, dev_index](TObject*, int, int) {
        UpdatePollingList(dev_index, false, pit_TrendWinItem);
        // The closing window is still counted at this point, so a count of 1 means that none will
        // remain.
        if (FPollingInProgress && MeasWindowNumbers() == 0 && TrendWindowNumbers() == 1)
            DevicesPollingStop();
    };
    node->OnTrendWinClosed = [this, dev_index](TObject*, int, int) { UpdatePollingList(dev_index, false, pit_TrendWinItem); };
    node->OnTrendWinHide = [this](TObject*, int, int) {
        if (MeasWindowNumbers() == 0 && VisibleTrendWindowNumbers() == 0 && FPollingList.empty())
            PollingEnd();
    };
    // The handler is stored in the window it refers to, so the captured pointer is valid when the
    // window calls it.
    if (IDevTrendWindow* window = node->ShowDevTrendWin())
        window->OnTrendWinCloseQwery = [this, window](TObject*, TTrendWinCloseSettings& how) { TrendCloseQuery(window, how); };
}

// The user closes a trend window himself: data are freed only after a Yes.
void TBaseHARTNetwork::TrendCloseQuery(IDevTrendWindow* window, TTrendWinCloseSettings& how)
{
    if (how != twcs_WinCloseFree || window->IsTrendEmpty())
        return;
    switch (AskTrendClose(window, true, false)) {
    case tca_Yes:
    case tca_YesToAll: how = twcs_WinCloseFree; break;
    case tca_No:
    case tca_NoToAll: how = twcs_WinCloseHide; break;
    default: how = twcs_None; break;
    }
}

// Asks only when data would really be lost. An empty window is freed without a question, and a
// window that is not to be freed gets tca_No, which the callers turn into hiding.
TTrendCloseAnswer TBaseHARTNetwork::AskTrendClose(IDevTrendWindow* window, bool freeIt, bool toAllOffered)
{
    if (!freeIt || window->IsTrendEmpty())
        return freeIt ? tca_Yes : tca_No;
    // Without someone to ask, data are never thrown away: the window is hidden.
    return OnTrendCloseQuestion ? OnTrendCloseQuestion(window->MyConnectedIDInStr(), toAllOffered) : tca_No;
}

// The device must exist, as the node is used without a check; both callers have found its window
// beforehand.
bool TBaseHARTNetwork::CloseTrendWindow(int dev_index, bool freeIt)
{
    TDev_HartGeneric* node = GetDevice_(dev_index);
    UpdatePollingList(dev_index, false, pit_TrendWinItem);
    if (!node->CloseDevTrendWin(freeIt)) {
        UpdatePollingList(dev_index, true, pit_TrendWinItem); // a window that refuses keeps its item
        return false;
    }
    return true;
}

bool TBaseHARTNetwork::CloseDeviceTrendAblak(int dev_index, bool Win_Free_AT_Close)
{
    TDev_HartGeneric* node = GetDevice_(dev_index);
    IDevTrendWindow* window = node ? node->DeviceTrendWin() : nullptr;
    if (!window)
        return false;
    // The window's own setting can ask for freeing even if the caller did not, but freeing still
    // needs a yes when it holds data.
    const bool freeIt = Win_Free_AT_Close || window->FTrenWinMyCloseSettings == twcs_WinCloseFree;
    const TTrendCloseAnswer answer = AskTrendClose(window, freeIt, false);
    if (answer == tca_Cancel)
        return false;
    return CloseTrendWindow(dev_index, answer == tca_Yes || answer == tca_YesToAll);
}

void TBaseHARTNetwork::CloseAllDeviceTrendAblak(bool Win_Free_AT_Close)
{
    CloseAllTrendWindows([Win_Free_AT_Close](IDevTrendWindow* window) {
        return Win_Free_AT_Close || window->FTrenWinMyCloseSettings == twcs_WinCloseFree;
    });
}

void TBaseHARTNetwork::CloseAllDeviceTrendAblakOfLostPort()
{
    // Samples the port can no longer add to are still the user's: they go
    // only with his Yes, as when he closes the window himself.
    CloseAllTrendWindows([](IDevTrendWindow* window) { return !window->IsTrendEmpty(); });
}

void TBaseHARTNetwork::CloseAllTrendWindows(const std::function<bool(IDevTrendWindow*)>& freeWanted)
{
    // The pause is requested so that no further request starts while questions are open;
    // PollingResume at the end also withdraws it if it never took effect.
    if (VisibleTrendWindowNumbers() > 0)
        RequestPollingPause();
    // tca_Cancel can stand for "no answer yet" because a real cancel leaves the loop and is never
    // stored here.
    TTrendCloseAnswer toAll = tca_Cancel; // none given yet
    for (int i = 0; i < DeviceCount(); ++i) {
        IDevTrendWindow* window = GetDevice_(i)->DeviceTrendWin();
        if (!window)
            continue;
        const bool freeIt = freeWanted(window);
        // An answer given for all is used only for windows that are to be freed; the others go
        // through AskTrendClose, which hides them without asking. After a cancel, windows already
        // handled stay closed and the rest stay open.
        TTrendCloseAnswer answer = toAll != tca_Cancel && freeIt ? toAll : AskTrendClose(window, freeIt, true);
        if (answer == tca_Cancel)
            break;
        if (answer == tca_NoToAll || answer == tca_YesToAll)
            toAll = answer;
        CloseTrendWindow(i, answer == tca_Yes || answer == tca_YesToAll);
    }
    PollingResume();
}

// Hidden windows are listed too, since their samples are still held.
QStringList TBaseHARTNetwork::TrendWindowsHoldingSamples() const
{
    QStringList windows;
    for (int i = 0; i < DeviceCount(); ++i)
        if (const IDevTrendWindow* window = GetDevice_(i)->DeviceTrendWin(); window && !window->IsTrendEmpty())
            windows << window->MyConnectedIDInStr();
    return windows;
}

bool TBaseHARTNetwork::IsDeviceEchoMapSupported(int aDevIndex) const
{
    TDev_HartGeneric* node = GetDevice_(aDevIndex);
    return node && node->IsDeviceSupportedEchoMapWindow();
}

bool TBaseHARTNetwork::IsDeviceEchoMapCreatedOk(int aDevIndex) const
{
    TDev_HartGeneric* node = GetDevice_(aDevIndex);
    return node && node->IsDeviceEchoMapCreatedOk();
}

bool TBaseHARTNetwork::ShowDeviceEchoMapAblak(int aDevIndex)
{
    TDev_HartGeneric* node = GetDevice_(aDevIndex);
    return node && node->ShowDevEchoMapWin();
}

void TBaseHARTNetwork::CloseDeviceEchoMapAblak(int aDevIndex, bool aWinFreeAtClose)
{
    if (TDev_HartGeneric* node = GetDevice_(aDevIndex))
        node->CloseDevEchoMapWin(aWinFreeAtClose);
}

bool TBaseHARTNetwork::IsDeviceSupportedFactoryCalWindow(int aDevIndex) const
{
    TDev_HartGeneric* node = GetDevice_(aDevIndex);
    return node && node->IsDeviceSupportedFactoryCalWindow();
}

bool TBaseHARTNetwork::IsDeviceFactoryCalWinCreatedOk(int aDevIndex) const
{
    TDev_HartGeneric* node = GetDevice_(aDevIndex);
    return node && node->IsDeviceFactoryCalWinCreatedOk();
}

int TBaseHARTNetwork::ShowDeviceFactoryCalWinModal(int aDevIndex)
{
    TDev_HartGeneric* node = GetDevice_(aDevIndex);
    // -1 tells the caller that there is no such device, so no window was shown.
    return node ? node->ShowDeviceFactoryCalWinModal() : -1;
}

void TBaseHARTNetwork::CloseDeviceFactoryCalWin(int aDevIndex, bool aFreeAndDestroyWindow)
{
    if (TDev_HartGeneric* node = GetDevice_(aDevIndex))
        node->CloseDeviceFactoryCalWin(aFreeAndDestroyWindow);
}
