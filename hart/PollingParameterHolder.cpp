/*
 * Adds and looks up polled parameters and turns their field changes into OnChanged calls, at once
 * or when the update bracket closes.
 */
#include "hart/PollingParameterHolder.h"

TPollingParamItem* TPollingParamItems::Add(int numberID, bool uplDwnl, bool checked)
{
    FItems.push_back(std::make_unique<TPollingParamItem>(this));
    TPollingParamItem* item = FItems.back().get();
    // Bracketed so the three setters lead to a single notice instead of up to three.
    BeginUpdate();
    item->SetNumberID(numberID);
    item->SetUplDwnl(uplDwnl);
    item->SetChecked(checked);
    EndUpdate();
    return item;
}

TPollingParamItem* TPollingParamItems::GetItem(int index) const
{
    return index >= 0 && index < Count() ? FItems[size_t(index)].get() : nullptr;
}

bool TPollingParamItems::IsAnyUplDwnlChecked() const
{
    for (const auto& item : FItems)
        if (item->UplDwnl())
            return true;
    return false;
}

void TPollingParamItems::EndUpdate()
{
    if (!FBracket.End())
        return;
    // A bracket in which nothing changed closes without a notice.
    if (FBracket.AnyChanged())
        CallNotify(OnChanged, nullptr);
    FBracket.ClearChanged();
}

void TPollingParamItems::Changed()
{
    FBracket.MarkChanged();
    if (!FBracket.InProgress()) {
        CallNotify(OnChanged, nullptr);
        FBracket.ClearChanged();
    }
}
