/*
 * Keeps a list of page numbers and a cursor, FLastSelectedItemIndex, that walks it. New items
 * first pass Allows, which applies the duplicate rule, and are then written by Fill or copied by
 * Assign. To walk the list, the cursor is set to -1 and StepNextSelectedItem called until it
 * returns null. The cursor is a plain index, so inserting or moving items here does not make it
 * follow the item it stood on.
 */
#include "hart/ReadWritePageListItemsHolder.h"

#include <algorithm>

TReadWritePageListItem::TReadWritePageListItem(TMyCollection* collection)
    : TBaseItem(collection)
{
}

void TReadWritePageListItem::Init()
{
    TBaseItem::Init();
    FPageIndex = -1;
}

void TReadWritePageListItem::SetPageIndex(int32_t v)
{
    if (FPageIndex == v)
        return;
    FPageIndex = v;
    DoValueChanged();
}

bool TReadWritePageListItem::AssignTo(TPersistent* dest) const
{
    // Bypasses SetPageIndex and so its change notice; the base class copies the rest and decides
    // the result.
    if (auto* other = dynamic_cast<TReadWritePageListItem*>(dest))
        other->FPageIndex = FPageIndex;
    return TBaseItem::AssignTo(dest);
}

TReadWritePageListItems::TReadWritePageListItems(TPersistent* owner)
    : TBaseItemsOf<TReadWritePageListItem>(owner)
{
}

void TReadWritePageListItems::SetLastSelectedItemIndex(int32_t v)
{
    if (FLastSelectedItemIndex == v)
        return;
    FLastSelectedItemIndex = v;
    DoChanged();
}

void TReadWritePageListItems::DelAllItems()
{
    BeginUpdate();
    Clear();
    EndUpdate();
}

bool TReadWritePageListItems::Allows(int32_t aPageIndex) const
{
    // Accepting duplicates or an empty list needs no search. For a list with pages 3 and 5, page 5
    // is refused under dupIgnore, while page 4 passes.
    if (FDuplicates == dupAccept || Count() == 0 || !FindItemByPageIndex(aPageIndex))
        return true;
    if (FDuplicates == dupError)
        Error(QStringLiteral("List does not allow duplicates item ($0%x)"), aPageIndex);
    return false;
}

void TReadWritePageListItems::Fill(TReadWritePageListItem* item, int32_t aPageIndex)
{
    item->BeginUpdate();
    item->SetPageIndex(aPageIndex);
    item->SetValueOkValidProp(true);
    item->EndUpdate();
}

TReadWritePageListItem* TReadWritePageListItems::AddNewItem(int32_t aPageIndex)
{
    if (!Allows(aPageIndex))
        return nullptr;
    TReadWritePageListItem* item = Add();
    Fill(item, aPageIndex);
    return item;
}

TReadWritePageListItem* TReadWritePageListItems::InsertNewItem(int aIndex, int32_t aPageIndex)
{
    if (!Allows(aPageIndex))
        return nullptr;
    TReadWritePageListItem* item = Insert(aIndex);
    if (item)
        Fill(item, aPageIndex);
    return item;
}

TReadWritePageListItem* TReadWritePageListItems::AddFromOtherItem(const TReadWritePageListItem* aOtherItem)
{
    if (!aOtherItem || !Allows(aOtherItem->PageIndex()))
        return nullptr;
    TReadWritePageListItem* item = Add();
    item->Assign(aOtherItem);
    return item;
}

bool TReadWritePageListItems::UpdateItem(int aIndex, int32_t aPageIndex)
{
    TReadWritePageListItem* item = GetItem(aIndex);
    if (!item)
        return false;
    Fill(item, aPageIndex);
    return true;
}

TReadWritePageListItem* TReadWritePageListItems::FindItemByPageIndex(int32_t aPageIndex) const
{
    for (int i = 0; i < Count(); ++i)
        if (GetItem(i)->PageIndex() == aPageIndex)
            return GetItem(i);
    return nullptr;
}

void TReadWritePageListItems::MoveItemUp(TReadWritePageListItem* aWhichItem, int aStepUp)
{
    if (!aWhichItem || aStepUp == 0)
        return;
    // Stops at the top: index 1 moved up by 3 gives -2, which becomes 0. Only that end is limited,
    // so the step should be positive.
    MoveItemToIndex(aWhichItem, std::max(0, IndexOf(aWhichItem) - aStepUp));
}

void TReadWritePageListItems::MoveItemDown(TReadWritePageListItem* aWhichItem, int aStepDown)
{
    if (!aWhichItem || aStepDown == 0)
        return;
    MoveItemToIndex(aWhichItem, std::min(Count() - 1, IndexOf(aWhichItem) + aStepDown));
}

bool TReadWritePageListItems::Assign(const TPersistent* source)
{
    const auto* other = dynamic_cast<const TReadWritePageListItems*>(source);
    if (!other)
        return TBaseItemsOf<TReadWritePageListItem>::Assign(source);
    BeginUpdate();
    Clear();
    // Taken over before the items are copied, because AddFromOtherItem checks them against the
    // rule in force; a leftover dupIgnore would drop repeated pages of a dupAccept source.
    FDuplicates = other->FDuplicates;
    FLastSelectedItemIndex = other->FLastSelectedItemIndex;
    for (int i = 0; i < other->Count(); ++i)
        AddFromOtherItem(other->GetItem(i));
    EndUpdate();
    return true;
}

void TReadWritePageListItems::ClearAndInitLastSelectedItem()
{
    DelAllItems();
    InitLastSelectedItem();
}

TReadWritePageListItem* TReadWritePageListItems::StepNextSelectedItem()
{
    // With two items and the cursor at -1, successive calls return item 0, item 1 and then null;
    // the cursor stays at 1 at the end, which is what IsEndStepNextSelectedItem tests for.
    TReadWritePageListItem* next = GetNextSelectedItem();
    if (next)
        SetLastSelectedItemIndex(FLastSelectedItemIndex + 1);
    return next;
}
