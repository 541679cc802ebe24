// The batches the generic engine prepares; the network runs them.
#include "hart/HARTGeneric.h"

namespace {
// Control steps return these codes. In the address scan below, this one lets the run go on to the
// work that follows, while kControlPastSeparator leaves the scan's remaining steps out.
constexpr uint8_t kControlSkipOne = 1;
constexpr uint8_t kControlPastSeparator = 3;
constexpr uint8_t kSeparatorResult = 4;
} // namespace

// Takes over the four callbacks and returns what the list's Add gives. An item has either a query
// that builds a request or, with an empty query, a control or separator callback. Steps run after
// the preparing method has returned, so their lambdas must hold arguments by value.
int THART_Generic::AddNewBatchItem(TQueryFnc query, TIndexFnc index, TControlAndAnswerFnc control, TControlAndAnswerFnc separator)
{
    return FBatchList.Add({ std::move(query), std::move(index), std::move(control), std::move(separator) });
}

// Also resets the abort lock. Methods that call FBatchList.Clear() directly leave that flag as it
// was.
void THART_Generic::ClearBatchList()
{
    FBatchList.Clear();
    FDisableAbortBatchListProcess = false;
}

void THART_Generic::PrepareIdentBatch()
{
    ClearBatchList();
    if (!FTagDescDateReadAtDetect)
        AddBatchTo_RdTagDescDateBatch();
    if (!FMessageReadAtDetect)
        AddBatchTo_RdMessageBatch();
    // Reset only after both checks, so one detection saves one round of reads; preparing the batch
    // a second time queues the tag and message reads again.
    FTagDescDateReadAtDetect = FMessageReadAtDetect = false;
    AddNewBatchItem([this] { return RdPrimaryVariable(); });
    AddBatchTo_IfNeedRdLongTagBatch();
}

// A step without a request. It stands first in the measuring batch so that the pass is opened
// before the replies to commands 1, 2 and 3 are stored.
void THART_Generic::AddBatchTo_BeginMeasPass()
{
    AddNewBatchItem({}, {}, [this]() -> uint8_t {
        if (FMeasBlock)
            FMeasBlock->BeginReadPass();
        return batchstep::kGoOn;
    });
}

void THART_Generic::PrepareMeasBatch()
{
    FBatchList.Clear();
    AddBatchTo_BeginMeasPass();
    AddNewBatchItem([this] { return RdPrimaryVariable(); });
    AddNewBatchItem([this] { return RdCurrentPercentOfRange(); });
    AddNewBatchItem([this] { return RdCurrAndFourDVar(); });
}

// Adds nothing below revision 7, so PrepareGetDeviceStatusBatch can leave an empty list.
void THART_Generic::AddBatchTo_GetDeviceStatusBatch()
{
    if (IsHARTRev7OrAbove())
        AddNewBatchItem([this] { return RdAllAdditionalTransmitteStatus(); });
}

void THART_Generic::PrepareGetDeviceStatusBatch()
{
    FBatchList.Clear();
    AddBatchTo_GetDeviceStatusBatch();
}

void THART_Generic::PrepareStartInfoBatch()
{
    FBatchList.Clear();
    AddBatchTo_StartInfoBatch();
}

void THART_Generic::PrepareRecordingCMDBatch(int /*recordingMode*/, int /*recordingOptions*/)
{
    FBatchList.Clear();
}

void THART_Generic::PrepareSetHibaAram22mABatch()
{
    ClearBatchList();
    AddBatchTo_SetHibaAram22mABatch();
}

void THART_Generic::PrepareWrSAddressBatch(uint8_t address)
{
    FBatchList.Clear();
    AddBatchTo_WrSAddressBatch(address);
}

// Each write step holds its values: the identity changes only with the device's answer.
void THART_Generic::AddBatchTo_WrSAddressBatch(uint8_t address)
{
    AddNewBatchItem([this, address] { return WrPollAddr(address); });
}

void THART_Generic::AddBatchTo_WrTagDescDateBatch(const QString& tag, const QString& descriptor, const QDate& date)
{
    AddNewBatchItem([this, tag, descriptor, date] { return WrTagDescDate(tag, descriptor, date); });
}

void THART_Generic::AddBatchTo_RdTagDescDateBatch() { AddNewBatchItem([this] { return RdTagDescDate(); }); }

void THART_Generic::AddBatchTo_WrMessageBatch(const QString& message)
{
    AddNewBatchItem([this, message] { return WrMessage(message); });
}

void THART_Generic::AddBatchTo_RdMessageBatch() { AddNewBatchItem([this] { return RdMessage(); }); }

void THART_Generic::AddBatchTo_WrFinnalAssNBatch(uint32_t number)
{
    AddNewBatchItem([this, number] { return WrFinallAssNum(number); });
}

void THART_Generic::AddBatchTo_WrLongTagBatch(const QString& longTag)
{
    AddNewBatchItem([this, longTag] { return WriteLongTag(longTag); });
}
void THART_Generic::AddBatchTo_RdLongTagBatch() { AddNewBatchItem([this] { return ReadLongTag(); }); }

// The revision is tested while the batch is being prepared, not when the step runs, so the
// identity must be decoded beforehand.
void THART_Generic::AddBatchTo_IfNeedWrLongTagBatch(const QString& longTag)
{
    if (IsHARTRev7OrAbove())
        AddBatchTo_WrLongTagBatch(longTag);
}

void THART_Generic::AddBatchTo_IfNeedRdLongTagBatch()
{
    if (IsHARTRev7OrAbove())
        AddBatchTo_RdLongTagBatch();
}

void THART_Generic::PrepareReadCmd000AndDevIDInfos(uint8_t startAddress, uint8_t endAddress)
{
    ClearBatchList();
    FReadCmd000Batch_StartIndex = startAddress;
    FReadCmd000Batch_EndIndex = endAddress;
    AddBatchTo_ReadCmd000AndDevIDInfos();
}

void THART_Generic::AddBatchTo_ReadCmd000AndDevIDInfos()
{
    // Start: an empty address range jumps past the end separator.
    AddNewBatchItem({}, {}, [this]() -> uint8_t {
        // Start 5 with end 4 is empty and returns 3; start 5 with end 5 still scans one address.
        if (FReadCmd000Batch_EndIndex < FReadCmd000Batch_StartIndex)
            return kControlPastSeparator;
        FReadCmd000Batch_AktIndex = FReadCmd000Batch_StartIndex;
        return kControlSkipOne;
    });
    // The index is read when the step runs, not when it is queued, so this one item serves
    // whichever address the scan has reached.
    AddNewBatchItem([this] {
        RdUniqueID(FReadCmd000Batch_AktIndex);
        return true;
    });
    // Identity reads only for a device that answered command 0.
    AddNewBatchItem({}, {}, [this]() -> uint8_t {
        return FReadCmd000SuccessfullOk && FEnabledReadDevIDInfosAtDetect ? kControlSkipOne : kControlPastSeparator;
    });
    // Queued between the check and the separator, so these steps are left out together with the
    // tag and message reads.
    AddToExtCmdsToReadCmd000AndDevIDInfos();
    AddBatchTo_RdTagDescDateBatch();
    AddBatchTo_RdMessageBatch();
    AddNewBatchItem({}, {}, {}, [] { return kSeparatorResult; });
}
