/*
 * Holds a list of polled parameters whose items report their own changes. Each item setter goes
 * through Set, which compares, stores and then calls Changed on the owning list; the list either
 * fires OnChanged right away or leaves it to EndUpdate. The holder at the end just owns one such
 * list and hands out pointers to it.
 */
#pragma once
// Parameters read along with the measured values while a device is polled:
// which parameter numbers, whether each is wanted, and the value last read.
#include "core/MyBaseComp.h"
#include "core/UpdateBracket.h"

#include <QString>
#include <memory>
#include <vector>

class TPollingParamItems;

class TPollingParamItem {
public:
    explicit TPollingParamItem(TPollingParamItems* owner) : FOwner(owner) {}

    bool UplDwnl() const { return FUplDwnl; }
    void SetUplDwnl(bool v) { Set(FUplDwnl, v); }
    bool Checked() const { return FChecked; }
    void SetChecked(bool v) { Set(FChecked, v); }
    int NumberID() const { return FNumberID; }
    void SetNumberID(int v) { Set(FNumberID, v); }
    double Value() const { return FValue; }
    void SetValue(double v) { Set(FValue, v); }
    uint8_t ValueUnitCode() const { return FValueUnitCode; }
    void SetValueUnitCode(uint8_t v) { Set(FValueUnitCode, v); }
    QString ValueUnitStr() const { return FValueUnitStr; }
    void SetValueUnitStr(const QString& v) { Set(FValueUnitStr, v); }
    bool ValidValue() const { return FValidValue; }
    void SetValidValue(bool v) { Set(FValidValue, v); }

private:
    template <class T>
    void Set(T& field, const T& value);

    // Not owned, and called on every real change, so it must be non-null and outlive the item; the
    // list sees to the latter by owning its items.
    TPollingParamItems* FOwner;
    bool FUplDwnl = false;
    bool FChecked = false;
    int FNumberID = -1;
    double FValue = 0;
    uint8_t FValueUnitCode = 0;
    QString FValueUnitStr;
    bool FValidValue = false;
};

class TPollingParamItems {
public:
    TPollingParamItem* Add(int numberID, bool uplDwnl = true, bool checked = true);
    int Count() const { return int(FItems.size()); }
    TPollingParamItem* GetItem(int index) const;
    bool IsAnyUplDwnlChecked() const;
    // Destroys the items, so pointers from Add or GetItem must not be used afterwards; OnChanged
    // is not called.
    void Clear() { FItems.clear(); }

    void BeginUpdate() { FBracket.Begin(); }
    void EndUpdate();
    // One notice per change outside a bracket, one per bracket otherwise.
    TNotifyEvent OnChanged;

private:
    friend class TPollingParamItem;
    void Changed();

    std::vector<std::unique_ptr<TPollingParamItem>> FItems;
    TUpdateBracket FBracket;
};

// Defined after TPollingParamItems because it calls Changed, which needs the complete class.
// Storing an equal value, such as 5 over 5, gives no notice.
template <class T>
void TPollingParamItem::Set(T& field, const T& value)
{
    if (field == value)
        return;
    field = value;
    FOwner->Changed();
}

class TPollingParameterHolder {
public:
    TPollingParamItems* PollingParameterTable() { return &FTable; }
    const TPollingParamItems* PollingParameterTable() const { return &FTable; }

private:
    TPollingParamItems FTable;
};
