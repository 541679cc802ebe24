/*
 * Lets echo-map entries work on a holder's parameter items without holding pointers to them. A
 * lookup finds the item and returns an adapter, made once per item and owned by the source, that
 * forwards each call. When the holder's items change, entries are told to bind again before
 * adapters of vanished items are freed. Both classes watch their target's destruction through a
 * link, so a dead target reads as null.
 */
#include "tables/EchoMapHolderParamSource.h"

TEchoMapParamItemAdapter::TEchoMapParamItemAdapter(TBaseParamItem* aItem)
    : FItem(aItem)
{
    // The lambda captures this, so an adapter must stay at its address; the source therefore holds
    // it by unique_ptr. The item passed in must not be null, as it is used right away.
    FLink.OnBeforeDestroy = [this](TObject*) { FItem = nullptr; };
    FItem->RegisterLink(&FLink);
}

TEchoMapParamItemAdapter::~TEchoMapParamItemAdapter()
{
    if (FItem)
        FItem->UnRegisterLink(&FLink);
}

double TEchoMapParamItemAdapter::Value() const
{
    double v = 0;
    // The && binds before the ?:, so a vanished item and a failed conversion both give 0.0, which
    // a caller cannot tell from a real zero.
    return FItem && FItem->GetValueAsFloat(v) ? v : 0.0;
}

bool TEchoMapParamItemAdapter::SetValue(double v)
{
    return FItem && FItem->SetValueFromFloat(v);
}

QString TEchoMapParamItemAdapter::ValueInStr() const
{
    return FItem ? FItem->ValueInStr() : QString();
}

void TEchoMapParamItemAdapter::SetValueInStr(const QString& v)
{
    if (FItem)
        FItem->SetValueInStr(v);
}

QString TEchoMapParamItemAdapter::ValueUnit() const
{
    return FItem ? FItem->ValueUnit() : QString();
}

uint8_t TEchoMapParamItemAdapter::ValueUnitCode() const
{
    return FItem ? FItem->ValueUnitCode() : 0;
}

QString TEchoMapParamItemAdapter::Caption() const
{
    return FItem ? FItem->Caption() : QString();
}

uint16_t TEchoMapParamItemAdapter::SecurityLevel() const
{
    return FItem ? FItem->SecurityLevel() : 0;
}

void TEchoMapParamItemAdapter::SetValueUnit(const QString& v)
{
    if (FItem)
        FItem->SetValueUnit(v);
}

void TEchoMapParamItemAdapter::SetValueUnitCode(uint8_t v)
{
    if (FItem)
        FItem->SetValueUnitCode(v);
}

void TEchoMapParamItemAdapter::SetCaption(const QString& v)
{
    if (FItem)
        FItem->SetCaption(v);
}

void TEchoMapParamItemAdapter::SetSecurityLevel(uint16_t v)
{
    if (FItem)
        FItem->SetSecurityLevel(v);
}

bool TEchoMapParamItemAdapter::ValueChanged() const
{
    return FItem && FItem->ValueChanged();
}

void TEchoMapParamItemAdapter::SetValueChangedState(bool v)
{
    if (FItem)
        FItem->SetValueChangedState(v);
}

bool TEchoMapParamItemAdapter::IsReadOnly() const
{
    return FItem && FItem->IsReadOnly();
}

void TEchoMapParamItemAdapter::RegisterLink(TParamItemEventLink* aLink)
{
    if (FItem)
        FItem->RegisterLink(aLink);
}

void TEchoMapParamItemAdapter::UnRegisterLink(TParamItemEventLink* aLink)
{
    if (FItem)
        FItem->UnRegisterLink(aLink);
}

TEchoMapHolderParamSource::TEchoMapHolderParamSource(TParameterHolderV3* aHolder)
{
    FLink.OnEndUpdate = [this](TObject*) { ItemsChanged(); };
    FLink.OnItemAdd = [this](TObject*, TBaseParamItem*) { ItemsChanged(); };
    FLink.OnItemDel = [this](TObject*, TBaseParamItem*) { ItemsChanged(); };
    FLink.OnBeforeDestroy = [this](TObject*) {
        // Cleared before the notice, so a lookup made by a listener gets null instead of reaching
        // into the dying holder.
        FHolder = nullptr;
        NotifyDestroyed();
    };
    SetHolder(aHolder);
}

TEchoMapHolderParamSource::~TEchoMapHolderParamSource()
{
    // Detaches the link and lets entries bind again while this class's lookup still answers, now
    // with null.
    SetHolder(nullptr);
    NotifyDestroyed();
}

void TEchoMapHolderParamSource::SetHolder(TParameterHolderV3* aHolder)
{
    if (aHolder == FHolder)
        return;
    if (FHolder)
        FHolder->UnRegisterLink(&FLink);
    FHolder = aHolder;
    if (aHolder)
        aHolder->RegisterLink(&FLink);
    // Comes after the new holder is stored, because entries bind again through FHolder during this
    // call.
    ItemsChanged();
}

TEchoMapBoundParam* TEchoMapHolderParamSource::GetItemByParamNumberIDAndParamDigitSType(int32_t aNID,
                                                                                        TParamDigitSType aDigit) const
{
    if (!FHolder || aNID < 0)
        return nullptr;
    TBaseParamItem* item = FHolder->Parameters()->GetItemByParamNumberIDAndParamDigitSType(aNID, aDigit);
    if (!item)
        return nullptr;
    // A new item can get the address of a deleted one. The old adapter then holds null under that
    // key, fails the comparison below and is replaced.
    std::unique_ptr<TEchoMapParamItemAdapter>& adapter = FAdapters[item];
    if (adapter && adapter->Item() != item)
        FDead.push_back(std::move(adapter)); // an entry may still hold it until it re-binds
    if (!adapter)
        adapter = std::make_unique<TEchoMapParamItemAdapter>(item);
    return adapter.get();
}

void TEchoMapHolderParamSource::ItemsChanged()
{
    // Entries re-bind first; then no entry holds an adapter of a gone item.
    NotifyItemsChanged();
    // Each entry has an adapter, since the lookup fills the slot it creates. An adapter whose item
    // died holds null and no longer matches its key.
    std::erase_if(FAdapters, [](const auto& entry) { return entry.second->Item() != entry.first; });
    FDead.clear();
}
