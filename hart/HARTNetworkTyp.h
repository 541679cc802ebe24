/*
 * Defines the vocabulary a network uses to report its work, and the record it keeps for one polled
 * device. Reports travel through std::function slots that an observer fills in; arguments passed
 * as non-const references carry the observer's answer back to the caller. A polling item gathers
 * command results during a pass and is then asked whether its requests were answered. Its error
 * count runs separately and is not touched by those results.
 */
#pragma once
// Types shared by the network engine and its observers: what a network is
// doing, how one polling address fared, the answers a window gives a run, the
// observer link with its fifteen events, and the polling list items.
#include "core/BaseEventLink.h"

#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

// The events below pass this type by pointer, so a declaration is enough and the device header
// need not be included here.
class THART_Generic;

// Values count up from 0 in this order, ending with 24 for sys_stat_OneCMDAtBackground.
// OnSystemStatusChanged hands the status over as a plain int, so inserting an entry in the middle
// shifts the numbers its handlers receive.
enum TSystemStatus : uint8_t {
    sys_stat_IDLE,
    // Distinct from sys_stat_IDLE, so a check for an idle network has to name both values if the
    // repeat timer should not matter.
    sys_stat_IDLE_BUT_AutoRepeatTimerActive,
    sys_stat_DETECTING,
    sys_stat_GETDevINFO,
    sys_stat_GetDevSTATUS,
    sys_stat_BatchReading,
    sys_stat_NetworkPolling,
    sys_stat_NetworkPollingIsPaused,
    sys_stat_DevicePrograming,
    sys_stat_DeviceCalibrating,
    sys_stat_GETParams,
    sys_stat_SendParams,
    sys_stat_GETVMT,
    sys_stat_SendVMT,
    sys_stat_OneCMD,
    sys_stat_SendSettings,
    sys_stat_ReadSettings,
    sys_stat_ReadCalData,
    sys_stat_SendCalData,
    sys_stat_ReadingDeviceData,
    sys_stat_EnterAnyRemoteMode,
    sys_stat_ExitAnyRemoteMode,
    sys_stat_RecordingNormalMode,
    sys_stat_RecordingSilentMode,
    sys_stat_OneCMDAtBackground,
};

// Passed with the search progress event. Found and not found also exist in a _searching_next form,
// so a handler interested in the outcome alone has to test for both forms.
enum TFoundTypes : uint8_t {
    f_searching,
    f_found,
    f_notfound,
    f_notfound_searching_next,
    f_found_searching_next,
    f_found_but_not_supported,
};

// Error events pass this by reference, and a handler replies by assigning one of these values to
// it.
enum TRetryErrorMode : uint8_t {
    rt_errMode_OK,
    rt_errMode_immediately_end_process,
    rt_errMode_Retry,
    rt_errMode_Next,
    rt_errMode_End,
    rt_errMode_EndError,
    rt_errModeEndErrorAndShowErr,
    rt_errMode_EndErrorQuery,
    rt_errMode_RetryIfNotUptoLimitQwery,
    rt_errMode_RetryClearRetryNumber,
};

// Why a network did not start what it was asked to.
enum TNetworkStartResult : uint8_t {
    // Success is 0, so compare with nsr_Started; used as a plain condition, the result is true
    // when the start failed.
    nsr_Started,
    nsr_Busy,          // another activity waits for an answer
    nsr_NoDevice,      // index not in the device list, or no device at all
    nsr_EmptyBatch,    // the device's batch list is empty
    nsr_NothingToSend, // the batch's control items ended it before any send
    nsr_BadRange,      // detection range refused
    nsr_NoTransport,   // no transport assigned
};

// Event types (argument lists after Sender).
using TSystemStateChangedEvent = std::function<void(TObject* Sender, int SystemStatus)>;
using TDeviceStartPollingEvent = std::function<void(TObject* Sender, int StartPollingDeviceNum)>;
using TDevicePollingEndEvent = std::function<void(TObject* Sender)>;
using TDevicePollingProgressEvent
    = std::function<void(TObject* Sender, int Progress_DevIndex, int Progress_DevCmdIndex, int PrState)>;
using TDevicePollingErrorEvent = std::function<void(TObject* Sender, const QString& ErrorMsg, int dev_id)>;
using TDevicePollingNoMoreErrorEvent = std::function<void(TObject* Sender, int dev_id)>;
using TDevicePollingProgressMaxTimerEvent
    = std::function<void(TObject* Sender, uint32_t RemainingTimerValueInSec, bool Elapsed)>;
using TDevicePollingProgressGlobalMaxTimerEvent = TDevicePollingProgressMaxTimerEvent;
using TDevicePollingPausedEvent = std::function<void(TObject* Sender, int DevIndex, int DevCmdIndex)>;
using TDevicePollingPausedResumeEvent = TDevicePollingPausedEvent;
using TDeviceSimpleCMDEndEvent = std::function<void(TObject* Sender, bool ProgressEnd_EndError)>;
using TDeviceSimpleCMDEndCancelEvent = std::function<void(TObject* Sender, uint8_t Dev_index_send_cmd,
                                                          uint8_t dev_batch_count_num, uint8_t akt_bacth_index)>;
using TDeviceSearchingStartEvent = std::function<void(TObject* Sender, int position, bool SpecialDetectModeOn)>;
using TDeviceSearchingProgressEvent = std::function<void(TObject* Sender, int position, int all_number,
                                                         TFoundTypes FoundedDevice, const QString& aProgressMsg)>;
using TDeviceSearchingCancelEvent = std::function<void(TObject* Sender, uint8_t count, bool& EnabledCancel)>;
using TNEndOfDetectEvent = std::function<void(TObject* Sender, uint8_t Count)>;
using TDeviceSearchingEndCancelEvent = std::function<void(TObject* Sender, uint8_t count)>;
using TErrorOfDetectEvent
    = std::function<void(TObject* Sender, uint8_t Count, const QString& ErrorMsg, bool process_end)>;
using TNDeviceChangedEvent = std::function<void(TObject* Sender, THART_Generic* Device, TSystemStatus SystemState)>;
using TDeviceSimpleCMDStartEvent = std::function<void(TObject* Sender, uint8_t Dev_index_send_cmd,
                                                      uint8_t dev_batch_count_num, TSystemStatus SystemStatus)>;
using TDeviceSimpleCMDProgressEvent = std::function<void(
    TObject* Sender, bool Simple_CMD_QUERY_STATE_OR_ANSWER_STATE, uint8_t Dev_index_send_cmd,
    uint8_t dev_batch_count_num, uint8_t akt_bacth_index, uint8_t SendedRecivedCMD, const QString& AktSimpleCMD_StatusStr)>;
using TDeviceSimpleCMDCancelEvent = std::function<void(TObject* Sender, uint8_t Dev_index_send_cmd,
                                                       uint8_t dev_batch_count_num, uint8_t akt_bacth_index,
                                                       bool& EnabledCancel)>;
using TDeviceSimpleCMDErrorEvent
    = std::function<void(TObject* Sender, const QString& ErrorMsg, uint8_t ErrorDevIndex, TRetryErrorMode& RetryReSendMode)>;
using TNDeviceChangedEventPrgWF = std::function<void(TObject* Sender, uint8_t ChangedDeviceIndex,
                                                     TSystemStatus SystemState, TRetryErrorMode& RetryReSendMode)>;
using TDeviceBatchCMDStartEvent = std::function<void(TObject* Sender, uint8_t Dev_index_send_cmd, int dev_batch_count_num)>;
using TDeviceBatchCMDProgressEvent = std::function<void(
    TObject* Sender, bool MULTI_CMD_QUERY_STATE_OR_ANSWER_STATE, int Dev_index_send_cmd, int dev_batch_count_num,
    uint8_t akt_bacth_index, int aktindexsumnum, uint8_t SendedRecivedCMD, const QString& AktMultiCMD_StatusStr)>;
using TDeviceBatchCMCancelEvent = std::function<void(TObject* Sender, uint8_t Dev_index_send_cmd,
                                                     int dev_batch_count_num, uint8_t akt_bacth_index, bool& EnabledCancel)>;
using TDeviceBatchCMDEndEvent = std::function<void(TObject* Sender, bool ProgressEnd_EndError)>;
using TDeviceBatchCMDEndCancelEvent
    = std::function<void(TObject* Sender, uint8_t Dev_index_send_cmd, int dev_batch_count_num, uint8_t akt_bacth_index)>;
using TDeviceBatchCMDErrorEvent
    = std::function<void(TObject* Sender, const QString& ErrorMsg, uint8_t ErrorDevIndex, TRetryErrorMode& RetryReSendMode)>;
using TDeviceRepeatTimerProgressEvent = std::function<void(TObject* Sender, uint32_t RemainingTimer, int TimerStateIndex)>;
using TNodeWinEvent = std::function<void(TObject* Sender, int NodeID, int DevID)>;

// Observer of one network. A destroyed link leaves the network's list by itself.
class THARTNetworkEventLinks : public TBaseEventLink {
public:
    using TBaseEventLink::TBaseEventLink;

    // Slots start empty, and calling an empty std::function throws std::bad_function_call, so the
    // sender has to test a slot first. The status arrives as an int holding a TSystemStatus value.
    TSystemStateChangedEvent OnSystemStatusChanged;
    TDeviceStartPollingEvent OnPollingStart;
    TDevicePollingEndEvent OnPollingEnd;
    TDevicePollingProgressEvent OnPollingProgress;
    TDevicePollingErrorEvent OnPollingError;
    TDevicePollingNoMoreErrorEvent OnNoMorePollingError;
    // The remaining time is in whole seconds as uint32_t, the type SecToHMSStr() takes.
    TDevicePollingProgressMaxTimerEvent OnPollingMaxTimerProgress;
    TDeviceSimpleCMDEndEvent OnOneDeviceCMDEnd;
    TDeviceSimpleCMDEndCancelEvent OnOneDeviceCMDEndCancel;
    TDeviceSearchingStartEvent OnDeviceSearchingStart;
    TDeviceSearchingProgressEvent OnDeviceSearchingProgress;
    // EnabledCancel is a reference, so the handler's assignment decides what the sender reads back
    // after the call.
    TDeviceSearchingCancelEvent OnDeviceSearchingCancel;
    TNEndOfDetectEvent OnDeviceSearchingEnd;
    TDeviceSearchingEndCancelEvent OnDeviceSearchingEndCancel;
    // The process_end argument is separate from the message, so a handler should not take the
    // error itself as the end of the search.
    TErrorOfDetectEvent OnErrorOfDeviceSearching;
};

// Polling list ----------------------------------------------------------------------

enum TPollingCMDStates : uint8_t { pcmd_NotDef, pcmd_Qwery, pcmd_Answered, pcmd_NoAnswered, pcmd_AnsweredButError };
// The combined kind is 3, a value of its own, so comparing with pit_MeasWinItem or
// pit_TrendWinItem does not match it.
enum TPollingItemType : uint8_t { pit_No_Visual_Item, pit_MeasWinItem, pit_TrendWinItem, pit_MeasTrendWinItem };

// SetState() builds this from a braced pair, so the command number has to stay the first member
// and the state the second.
struct TPollingCMDItem {
    uint8_t Cmd_ID = 0;
    TPollingCMDStates Cmd_State = pcmd_NotDef;
};

// State of one polled device. The error count with its latched flag spans passes, while the
// command list and the two pass flags describe one pass and are reset together by
// DelAllCmdListItem().
class TPollingListItem {
public:
    TPollingItemType ItemType = pit_No_Visual_Item;
    // A plain field: changing it leaves the error count and the command states of the previous
    // device in place.
    int Dev_Index = 0;
    bool Item_Del = false;

    int32_t Error_DBNum() const { return FErr_db; }
    bool ErrorStateTriggered() const { return FErr_ModOn; }
    void IncErrorDB();
    void DecErrorDB();
    void ClearErrorDB();
    // Resets the flag but keeps the count, so the next IncErrorDB() raises the flag again.
    void ClearErrorStateOk() { FErr_ModOn = false; }

    int Dev_CMD_dbNUM() const { return FCmdDbNum; }
    // A different number discards the recorded states; the same number keeps them, so this call is
    // no substitute for DelAllCmdListItem() at the start of a pass.
    void SetDev_CMD_dbNUM(int value);
    void DelAllCmdListItem()
    {
        FCmdList.clear();
        // The flags must go with the list: a leftover miss would keep IsAllParancsAnswered() false
        // throughout the next pass.
        FAnsweredInPass = FMissedInPass = false;
    }
    // Refers to the live list. Recording a new command or clearing the list can invalidate
    // iterators into it.
    const std::vector<TPollingCMDItem>& CmdList() const { return FCmdList; }

    // Sending a command again puts its entry back to pcmd_Qwery, so IsAllParancsAnswered() is
    // false until the reply, while IsAnyParancsAnswered() keeps an earlier answer.
    void SetQweryParancs(uint8_t parancsNum) { SetState(parancsNum, pcmd_Qwery); }
    void SetOkParancsAnswered(uint8_t parancsNum) { SetState(parancsNum, pcmd_Answered); }
    void SetErrorParancsNotAnswered(uint8_t parancsNum) { SetState(parancsNum, pcmd_NoAnswered); }
    void SetOkParancsAnsweredButError(uint8_t parancsNum) { SetState(parancsNum, pcmd_AnsweredButError); }
    // False for an empty list. The list size is not compared with FCmdDbNum, so the result covers
    // the requests recorded so far and is meant to be asked once the pass is over. If 131 is
    // missed once and answered later, its entry reads pcmd_Answered but the result stays false.
    bool IsAllParancsAnswered() const;
    bool IsAnyParancsAnswered() const;

private:
    void SetState(uint8_t cmd, TPollingCMDStates state);

    // Stays at 0 or above, because DecErrorDB() stops at 0.
    int32_t FErr_db = 0;
    // Latched: one IncErrorDB() followed by one DecErrorDB() gives a count of 0 with this flag
    // still true.
    bool FErr_ModOn = false;
    // Upper limit for FCmdList. While it is 0 no command is listed, though the pass flags are
    // still updated.
    int FCmdDbNum = 0;
    std::vector<TPollingCMDItem> FCmdList;
    // The list keeps one entry per command number, and a pass sends one
    // command for several reads (131 for each polled parameter): whether any
    // request of the pass was answered, or any was not, is kept apart so a
    // later read of the same command cannot hide it.
    bool FAnsweredInPass = false;
    bool FMissedInPass = false;
};

// "%d:%0.2d:%0.2d" of a second count, hours unbounded.
QString SecToHMSStr(uint32_t seconds);
