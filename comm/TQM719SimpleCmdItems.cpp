/*
 * Keeps an ordered list of steps made of callbacks and runs one callback of a step on request;
 * walking the list and acting on the results is up to the caller. A step's error code starts at
 * -1, so a command step counts as failed until a caller sets it to 0.
 */
#include "comm/TQM719SimpleCmdItems.h"

bool TSimpleCmdItem::ExecuteQueryFnc()
{
    // Set before the call and even without a function, so it tells that the step was reached, not
    // that it worked.
    FExecuted = true;
    return FQueryFnc ? FQueryFnc() : false;
}

int32_t TSimpleCmdItem::ExecuteControlFnc()
{
    FExecuted = true;
    return FControlFnc ? FControlFnc() : kNoControlFnc;
}

int32_t TSimpleCmdItem::ExecuteEndFnc()
{
    FExecuted = true;
    return FEndFnc ? FEndFnc() : kNoEndFnc;
}

TSimpleCmdItem* TSimpleCmdItems::Items(int index)
{
    return index >= 0 && index < Count() ? &FItems[static_cast<size_t>(index)] : nullptr;
}

TSimpleCmdItem& TSimpleCmdItems::AddNewCmdItem(uint16_t aCmdNum, int32_t aQueryPValue, TQFunctionType aQueryFnc)
{
    // The returned reference points into the vector: another add or a Clear may invalidate it.
    TSimpleCmdItem& item = FItems.emplace_back();
    item.SetItemType(SCmdIt_QueryFnc);
    item.SetCmdNum(aCmdNum);
    item.SetQueryPValue(aQueryPValue);
    item.FQueryFnc = std::move(aQueryFnc);
    return item;
}

TSimpleCmdItem& TSimpleCmdItems::AddNewControlItem(uint16_t aCmdNum, TControlFunctionType aControlFnc)
{
    TSimpleCmdItem& item = FItems.emplace_back();
    item.SetItemType(SCmdIt_ControlFnc);
    item.SetCmdNum(aCmdNum);
    item.FControlFnc = std::move(aControlFnc);
    return item;
}

TSimpleCmdItem& TSimpleCmdItems::AddNewEndItem(uint16_t aCmdNum, int32_t aQueryPValue, TQFunctionType aQueryFnc,
                                               TControlFunctionType aControlFnc, TEndFunctionType aEndFnc)
{
    TSimpleCmdItem& item = FItems.emplace_back();
    item.SetItemType(SCmdIt_EndFnc);
    item.SetCmdNum(aCmdNum);
    item.SetQueryPValue(aQueryPValue);
    item.FQueryFnc = std::move(aQueryFnc);
    item.FControlFnc = std::move(aControlFnc);
    item.FEndFnc = std::move(aEndFnc);
    return item;
}

bool TSimpleCmdItems::IsAllItemExecuteSuccessed() const
{
    if (FItems.empty())
        return false;
    // Decision and end steps are not looked at, so a list holding only those passes.
    for (const TSimpleCmdItem& item : FItems)
        if (item.ItemType() == SCmdIt_QueryFnc && item.ErrorCode() != 0)
            return false;
    return true;
}
