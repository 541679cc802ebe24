/*
 * Keeps a list of entries, each with an ID, a caption and an echo map of its own, and lets two
 * maps refer to each other as siblings. The list tells registered links first and then its own
 * handlers about added, deleted and changed entries. Lookup by ID or caption yields the entries
 * that the pairing calls work on. Copying a whole list takes two passes, entries first and sibling
 * references second, since the references must point into the new list and not into the source.
 */
#include "tables/EchoMapsItems.h"

// ---------------------------------------------------------------- entry

TEchoMapsItem::TEchoMapsItem(TMyCollection* collection)
    : TBaseItem(collection)
    , FEchoMapItems(std::make_unique<TEchoMapItems>(this))
{
    // The map was created in the initializer list, so Init finds it and can clear it.
    TEchoMapsItem::Init();
}

void TEchoMapsItem::Init()
{
    TBaseItem::Init();
    FEItemID = -1;
    FCaptionName.clear();
    if (FEchoMapItems)
        FEchoMapItems->Clear();
}

void TEchoMapsItem::SetEItemID(int32_t value)
{
    if (value == FEItemID)
        return;
    FEItemID = value;
    DoChanged(false);
}

void TEchoMapsItem::SetCaptionName(const QString& value)
{
    if (value == FCaptionName)
        return;
    FCaptionName = value;
    DoChanged(false);
}

// Copies the contents into the entry's own map, so a pointer obtained from EchoMap() stays the
// same. Null and the entry's own map are ignored.
void TEchoMapsItem::SetEchoMap(const TEchoMapItems* value)
{
    if (!value || value == FEchoMapItems.get())
        return;
    FEchoMapItems->Assign(value);
    DoChanged(false);
}

// The target keeps its own map object and takes over the contents. Sibling references are put
// right by the list's Assign, which alone knows both lists.
bool TEchoMapsItem::AssignTo(TPersistent* dest) const
{
    if (auto* d = dynamic_cast<TEchoMapsItem*>(dest)) {
        d->FEItemID = FEItemID;
        d->FCaptionName = FCaptionName;
        d->FEchoMapItems->Assign(FEchoMapItems.get());
    }
    return TBaseItem::AssignTo(dest);
}

// ---------------------------------------------------------------- list

TEchoMapsItems::TEchoMapsItems(TPersistent* owner)
    : TTypedCollection<TEchoMapsItem, TBaseItems>(owner, MakeItemFactory<TEchoMapsItem>())
{
}

bool TEchoMapsItems::AddFromOtherItem(const TEchoMapsItem* aOtherItem)
{
    if (!aOtherItem)
        return false;
    TEchoMapsItem* item = Add();
    return item && item->Assign(aOtherItem);
}

void TEchoMapsItems::DelAllItems()
{
    BeginUpdate();
    // Each Delete(0) shortens the list, so the loop tests Count() anew and needs no index.
    while (Count() > 0)
        Delete(0);
    EndUpdate();
}

TEchoMapsItem* TEchoMapsItems::AddNewItem(int32_t aID, const QString& aCaptionName)
{
    // Count() is read before the entry is added: with three entries it gives 3, the last position
    // once there are four.
    return InsertNewItem(Count(), aID, aCaptionName);
}

TEchoMapsItem* TEchoMapsItems::InsertNewItem(int aIndex, int32_t aID, const QString& aCaptionName)
{
    TEchoMapsItem* item = Add();
    if (!item)
        return nullptr;
    MoveItemToIndex(item, aIndex);
    item->BeginUpdate();
    item->SetEItemID(aID);
    item->SetCaptionName(aCaptionName);
    item->SetValueOkValidProp(true);
    item->EndUpdate();
    return item;
}

int TEchoMapsItems::CountAllItemsItemCount() const
{
    int n = 0;
    for (int i = 0; i < Count(); ++i)
        n += GetItem(i)->EchoMap()->Count();
    return n;
}

// With duplicate IDs the first entry in list order is found; the setters here do not prevent
// duplicates.
TEchoMapsItem* TEchoMapsItems::FindItemByID(int32_t aID) const
{
    for (int i = 0; i < Count(); ++i)
        if (GetItem(i)->EItemID() == aID)
            return GetItem(i);
    return nullptr;
}

TEchoMapsItem* TEchoMapsItems::FindItemByCaptionName(const QString& aCaptionName) const
{
    for (int i = 0; i < Count(); ++i)
        if (GetItem(i)->CaptionName() == aCaptionName)
            return GetItem(i);
    return nullptr;
}

// Compares addresses, not contents. A null map gives nullptr, so Assign can pass on a missing
// sibling untested.
TEchoMapsItem* TEchoMapsItems::FindItemByMap(const TEchoMapItems* aMap) const
{
    for (int i = 0; i < Count(); ++i)
        if (aMap && GetItem(i)->EchoMap() == aMap)
            return GetItem(i);
    return nullptr;
}

// Sets the reference on both sides, so that each map names the other. Without a sibling it clears
// both sides; false means that the item itself is missing.
bool TEchoMapsItems::PairSiblings(TEchoMapsItem* item, TEchoMapsItem* sibling)
{
    if (!item)
        return false;
    if (sibling) {
        item->EchoMap()->SetSiblingEchoMapItems(sibling->EchoMap());
        sibling->EchoMap()->SetSiblingEchoMapItems(item->EchoMap());
    } else {
        // The partner is read before the item's own reference is cleared, or its side would go on
        // pointing here.
        if (TEchoMapItems* old = item->EchoMap()->SiblingEchoMapItems())
            old->SetSiblingEchoMapItems(nullptr);
        item->EchoMap()->SetSiblingEchoMapItems(nullptr);
    }
    return true;
}

bool TEchoMapsItems::UnpairSiblings(TEchoMapsItem* item)
{
    return PairSiblings(item, nullptr);
}

// An unknown sibling ID arrives as nullptr and thus ends the item's pairing.
bool TEchoMapsItems::SetItemSibling(int32_t aItemID, int32_t aSiblingItemID)
{
    return PairSiblings(FindItemByID(aItemID), FindItemByID(aSiblingItemID));
}

bool TEchoMapsItems::SetItemSibling(const QString& aItemCaptionName, const QString& aSiblingItemCaptionName)
{
    return PairSiblings(FindItemByCaptionName(aItemCaptionName), FindItemByCaptionName(aSiblingItemCaptionName));
}

bool TEchoMapsItems::ClearItemSibling(int32_t aItemID)
{
    return UnpairSiblings(FindItemByID(aItemID));
}

bool TEchoMapsItems::ClearItemSibling(const QString& aItemCaptionName)
{
    return UnpairSiblings(FindItemByCaptionName(aItemCaptionName));
}

void TEchoMapsItems::ClearAllItemsEchoMap()
{
    BeginUpdate();
    for (int i = 0; i < Count(); ++i)
        GetItem(i)->EchoMap()->Clear();
    EndUpdate();
}

bool TEchoMapsItems::Assign(const TPersistent* Source)
{
    const auto* src = dynamic_cast<const TEchoMapsItems*>(Source);
    if (!src)
        return TTypedCollection::Assign(Source);
    // Clear below would otherwise empty the very list that is to be copied.
    if (src == this)
        return true;
    bool ok = true;
    BeginUpdate();
    Clear();
    // The call stands before "&& ok", so one failed copy does not keep the rest from being copied.
    for (int i = 0; i < src->Count(); ++i)
        ok = AddFromOtherItem(src->GetItem(i)) && ok;
    // The copied maps still name the source's maps as siblings: find the
    // sibling's entry in the source and pair with our entry of the same ID.
    for (int i = 0; i < Count(); ++i) {
        // If source entries 1 and 2 are paired, i = 0 finds entry 2 in the source and gives our
        // first map the map of our entry with ID 2. That entry may stand later in the list, hence
        // the separate pass. A sibling outside the source list gives nullptr.
        TEchoMapItems* map = GetItem(i)->EchoMap();
        const TEchoMapsItem* srcSibling = src->FindItemByMap(src->GetItem(i)->EchoMap()->SiblingEchoMapItems());
        TEchoMapsItem* own = srcSibling ? FindItemByID(srcSibling->EItemID()) : nullptr;
        map->SetSiblingEchoMapItems(own ? own->EchoMap() : nullptr);
    }
    EndUpdate();
    return ok;
}

// Any action other than cnAdded is reported as a deletion.
void TEchoMapsItems::Notify(TMyCollectionItem* item, TCollectionNotification action)
{
    auto* entry = static_cast<TEchoMapsItem*>(item);
    if (action == TCollectionNotification::cnAdded) {
        FEventLinks.ForEach([&](TEchoMapsItemsEventLinks* l) { if (l->OnItemAdd) l->OnItemAdd(this, entry); });
        if (OnItemAdd)
            OnItemAdd(this, entry);
    } else {
        FEventLinks.ForEach([&](TEchoMapsItemsEventLinks* l) { if (l->OnItemDel) l->OnItemDel(this, entry); });
        if (OnItemDel)
            OnItemDel(this, entry);
    }
}

void TEchoMapsItems::Update(TMyCollectionItem* item)
{
    // A null item names no single entry, so just the base call runs for it.
    if (auto* entry = static_cast<TEchoMapsItem*>(item)) {
        FEventLinks.ForEach([&](TEchoMapsItemsEventLinks* l) { if (l->OnItemChanged) l->OnItemChanged(this, entry); });
        if (OnItemChanged)
            OnItemChanged(this, entry);
    }
    TTypedCollection::Update(item);
}

void TEchoMapsItems::DoBeginUpdate()
{
    FEventLinks.Notify(&TEchoMapsItemsEventLinks::OnBeginUpdate, this);
    CallNotify(OnBeginUpdate, this);
}

void TEchoMapsItems::DoEndUpdate()
{
    FEventLinks.Notify(&TEchoMapsItemsEventLinks::OnEndUpdate, this);
    CallNotify(OnEndUpdate, this);
}

void TEchoMapsItems::DoChanged()
{
    // Inside an update bracket nothing is sent from here.
    if (UpdateInProgress())
        return;
    FEventLinks.Notify(&TEchoMapsItemsEventLinks::OnChanged, this);
    CallNotify(OnChanged, this);
}
