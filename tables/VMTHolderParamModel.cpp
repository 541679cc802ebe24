/*
 * Lets a linearisation table read parameters from a parameter holder through small adapters, kept
 * one per item asked for. A lookup by number and digit finds the item in the holder and hands out
 * its adapter, which stays owned here. Changes travel the other way through event links: a holder
 * event notifies the registered tables, and then adapters whose item has gone are freed.
 */
#include "tables/VMTHolderParamModel.h"

// aItem must not be null, because the link is registered with it at once.
TVMTParamItemAdapter::TVMTParamItemAdapter(TBaseParamItem* aItem)
    : FItem(aItem)
{
    // Once the item announces its end, reads fall back to empty values and the destructor no
    // longer tries to unregister from it.
    FLink.OnBeforeDestroy = [this](TObject*) { FItem = nullptr; };
    FItem->RegisterLink(&FLink);
}

TVMTParamItemAdapter::~TVMTParamItemAdapter()
{
    if (FItem)
        FItem->UnRegisterLink(&FLink);
}

TVMTParamValueKind TVMTParamItemAdapter::ValueKind() const
{
    if (!FItem)
        return TVMTParamValueKind::Other;
    return FItem->ParameterType() == pvt_String ? TVMTParamValueKind::Text : TVMTParamValueKind::Number;
}

double TVMTParamItemAdapter::NumberValue() const
{
    double v = 0;
    // A text item, a failed conversion and a gone item all give 0.0.
    return FItem && FItem->ParameterType() != pvt_String && FItem->GetValueAsFloat(v) ? v : 0.0;
}

void TVMTParamItemAdapter::RegisterLink(TParamItemEventLink* link)
{
    if (FItem)
        FItem->RegisterLink(link);
}

void TVMTParamItemAdapter::UnRegisterLink(TParamItemEventLink* link)
{
    if (FItem)
        FItem->UnRegisterLink(link);
}

TVMTHolderParamModel::TVMTHolderParamModel(TParameterHolderV3* aHolder)
    : FHolder(aHolder)
{
    FLink.OnEndUpdate = [this](TObject*) { ItemsChanged(); };
    FLink.OnChanged = [this](TObject*) { ItemsChanged(); };
    FLink.OnItemAdd = [this](TObject*, TBaseParamItem*) { ItemsChanged(); };
    FLink.OnItemDel = [this](TObject*, TBaseParamItem*) { ItemsChanged(); };
    FLink.OnBeforeDestroy = [this](TObject*) {
        // Cleared before the notification, so a table that asks for an item while handling it gets
        // null and does not reach the dying holder.
        FHolder = nullptr;
        FLinks.Notify(&TBaseEventLink::OnBeforeDestroy, nullptr);
    };
    if (aHolder)
        aHolder->RegisterLink(&FLink);
}

TVMTHolderParamModel::~TVMTHolderParamModel()
{
    if (FHolder)
        FHolder->UnRegisterLink(&FLink);
    FLinks.Notify(&TBaseEventLink::OnBeforeDestroy, nullptr);
}

IVMTParamItem* TVMTHolderParamModel::GetItemByParamNumberIDAndParamDigitSType(int aParamNumberID, TParamDigitSType aDigit)
{
    // Both ends of the digit range, pdst_NotSegmented and pdst_DigitD, are accepted.
    if (!FHolder || aParamNumberID < 0 || aDigit < pdst_NotSegmented || aDigit > pdst_DigitD)
        return nullptr;
    TBaseParamItem* item =
        FHolder->Parameters()->GetItemByParamNumberIDAndParamDigitSType(aParamNumberID, aDigit);
    if (!item)
        return nullptr;
    std::unique_ptr<TVMTParamItemAdapter>& adapter = FAdapters[item];
    // A new item can be created at the address of a destroyed one. The key then matches, but the
    // old adapter's item is already null.
    if (adapter && adapter->Item() != item)
        FDead.push_back(std::move(adapter)); // a table may still hold it until it re-binds
    if (!adapter)
        adapter = std::make_unique<TVMTParamItemAdapter>(item);
    return adapter.get();
}

// Gives null for an adapter of another class as well as for one whose item is gone.
const TBaseParamItem* TVMTHolderParamModel::ItemOf(const IVMTParamItem* aItem)
{
    const auto* adapter = dynamic_cast<const TVMTParamItemAdapter*>(aItem);
    return adapter ? adapter->Item() : nullptr;
}

bool TVMTHolderParamModel::GetVersionEditable(const IVMTParamItem* aItem) const
{
    // Without a holder the answer is true.
    return !FHolder || FHolder->GetVersionEditable(ItemOf(aItem));
}

bool TVMTHolderParamModel::GetVersionUseable(const IVMTParamItem* aItem) const
{
    return !FHolder || FHolder->GetVersionUseable(ItemOf(aItem));
}

void TVMTHolderParamModel::RegisterItemsLink(TBaseEventLink* link)
{
    FLinks.Add(link);
}

void TVMTHolderParamModel::UnRegisterItemsLink(TBaseEventLink* link)
{
    FLinks.Remove(link);
}

void TVMTHolderParamModel::ItemsChanged()
{
    // Tables re-bind first; then no table holds an adapter of a gone item.
    FLinks.Notify(&TBaseEventLink::OnChanged, nullptr);
    // The key is only compared as an address and never followed, since its item may be gone.
    std::erase_if(FAdapters, [](const auto& entry) { return entry.second->Item() != entry.first; });
    FDead.clear();
}
