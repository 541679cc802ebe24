#pragma once
// Step lists of the modem port: command steps (send one modem command),
// decision steps (go on, skip one, stop) and end steps (run when the list ends,
// also after a failure, so that a module switched on is switched off again).
#include <cstdint>
#include <functional>
#include <vector>

enum TSimpleCmdItemType { SCmdIt_QueryFnc, SCmdIt_ControlFnc, SCmdIt_EndFnc };

using TQFunctionType = std::function<bool()>;
using TControlFunctionType = std::function<int32_t()>;
using TEndFunctionType = std::function<int32_t()>;

// A decision step's result: 0 go on, 1 skip the next step, anything else
// (kStepStop) ends the list. The kNo... codes stand for a missing function.
constexpr int32_t kStepStop = -1;
constexpr int32_t kNoControlFnc = -1000;
constexpr int32_t kNoEndFnc = -2000;

class TSimpleCmdItem {
public:
    TSimpleCmdItemType ItemType() const { return FItemType; }
    void SetItemType(TSimpleCmdItemType value) { FItemType = value; }
    uint16_t CmdNum() const { return FCmdNum; }
    void SetCmdNum(uint16_t value) { FCmdNum = value; }
    // Reading the parameter counts as executing the step (it is read when sent).
    int32_t QueryPValue() { FExecuted = true; return FQueryPValue; }
    void SetQueryPValue(int32_t value) { FQueryPValue = value; }
    int32_t ErrorCode() const { return FErrorCode; }
    void SetErrorCode(int32_t value) { FErrorCode = value; }
    bool Executed() const { return FExecuted; }
    bool HasQueryFnc() const { return static_cast<bool>(FQueryFnc); }
    bool HasControlFnc() const { return static_cast<bool>(FControlFnc); }

    bool ExecuteQueryFnc();
    int32_t ExecuteControlFnc();
    int32_t ExecuteEndFnc();

    TQFunctionType FQueryFnc;
    TControlFunctionType FControlFnc;
    TEndFunctionType FEndFnc;

private:
    TSimpleCmdItemType FItemType = SCmdIt_QueryFnc;
    uint16_t FCmdNum = 0;
    int32_t FQueryPValue = -1;
    int32_t FErrorCode = -1;
    bool FExecuted = false;
};

class TSimpleCmdItems {
public:
    int Count() const { return static_cast<int>(FItems.size()); }
    // Out of range gives nullptr.
    TSimpleCmdItem* Items(int index);
    TSimpleCmdItem* FirstItem() { return Items(0); }
    TSimpleCmdItem* LastItem() { return Items(Count() - 1); }
    void Clear() { FItems.clear(); }

    TSimpleCmdItem& AddNewCmdItem(uint16_t aCmdNum, int32_t aQueryPValue, TQFunctionType aQueryFnc = {});
    TSimpleCmdItem& AddNewControlItem(uint16_t aCmdNum, TControlFunctionType aControlFnc);
    TSimpleCmdItem& AddNewEndItem(uint16_t aCmdNum, int32_t aQueryPValue, TQFunctionType aQueryFnc,
                                  TControlFunctionType aControlFnc, TEndFunctionType aEndFnc);
    // Every command step answered with error code 0 (false for an empty list).
    bool IsAllItemExecuteSuccessed() const;

private:
    std::vector<TSimpleCmdItem> FItems;
};
