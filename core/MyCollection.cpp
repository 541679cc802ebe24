/*
 * Keeps an ordered list of owned items and reports what happens to it. Items come from the
 * factory, join through InsertItem and normally leave through RemoveItem; both keep the item's
 * collection pointer and listed flag in step with the list, and the item's destructor relies on
 * them. Insertions, removals, moves and item changes all run into Update, which clears the sorted
 * flag and calls DoChanged.
 */
#include "core/MyCollection.h"

#include <utility>

#include <QDebug>

TMyCollectionItem::TMyCollectionItem(TMyCollection* collection)
    : FCollection(collection)
{
}

TMyCollectionItem::~TMyCollectionItem()
{
    // Freed directly instead of through the collection: just leave the list.
    if (FCollection && FListed)
        FCollection->FItems.removeAt(FCollection->FItems.lastIndexOf(this));
}

int TMyCollectionItem::Index() const
{
    if (!FCollection)
        return -1;
    const QList<TMyCollectionItem*>& items = FCollection->FItems;
    // A stale hint does no harm, because the item found there must be this one. If the item at 0
    // is deleted, an item with hint 3 fails the test, is searched for and gets hint 2.
    if (FIndexHint >= 0 && FIndexHint < items.size() && items.at(FIndexHint) == this)
        return FIndexHint;
    FIndexHint = FCollection->IndexOf(this);
    return FIndexHint;
}

void TMyCollectionItem::SetIndex(int value)
{
    const int cur = Index();
    // An item without a collection has index -1, so the first test also keeps FCollection from
    // being used when null.
    if (cur < 0 || cur == value || value < 0 || value >= FCollection->Count())
        return;
    FCollection->FItems.move(cur, value);
    Changed(true);
}

TPersistent* TMyCollectionItem::GetOwner() const
{
    return FCollection;
}

void TMyCollectionItem::Free()
{
    if (FCollection && FListed)
        FCollection->DeleteItem(this);
    else
        delete this;
}

void TMyCollectionItem::DoChanged(bool allItems)
{
    Changed(allItems);
}

void TMyCollectionItem::Changed(bool allItems)
{
    // An item still under construction is not listed yet, so its setters send no notices.
    if (FCollection && FListed)
        FCollection->Update(allItems ? nullptr : this);
}

TMyCollection::TMyCollection(TItemFactory itemClass)
    : FMyCollectionItemClass(std::move(itemClass))
{
}

TMyCollection::~TMyCollection()
{
    // No notices while the collection goes: descendants are gone already.
    FDestroying = true;
    while (!FItems.isEmpty()) {
        TMyCollectionItem* item = FItems.takeLast();
        item->BeforeDestroy();
        // Cleared after BeforeDestroy, which can still reach the collection, and before delete, so
        // the destructor doesn't search a list the item has already left.
        item->FCollection = nullptr;
        delete item;
    }
}

TMyCollectionItem* TMyCollection::Add()
{
    TMyCollectionItem* item = FMyCollectionItemClass ? FMyCollectionItemClass(this) : nullptr;
    if (!item)
        return nullptr;
    InsertItem(item);
    FIsSorted = false;
    Added(item);
    return item;
}

void TMyCollection::TakeItemsFrom(TMyCollection& other, const std::function<void(TMyCollectionItem*)>& afterEach)
{
    if (&other == this || other.FItems.isEmpty())
        return;
    // The source list is emptied first, so handlers of the extracting notices already see other
    // without items.
    const QList<TMyCollectionItem*> items = std::exchange(other.FItems, {});
    for (TMyCollectionItem* item : items) {
        other.Notify(item, TCollectionNotification::cnExtracting);
        item->FListed = false;
        item->FCollection = nullptr;
    }
    other.Update(nullptr);
    FItems.reserve(FItems.size() + items.size());
    for (TMyCollectionItem* item : items) {
        InsertItem(item);
        FIsSorted = false;
        Added(item);
        if (afterEach)
            afterEach(item);
    }
}

TMyCollectionItem* TMyCollection::Insert(int index)
{
    // The item is appended and announced at the end, then moved. With three items, Insert(1) adds
    // at 3 and moves to 1; Insert(7) is out of range and leaves it at 3.
    TMyCollectionItem* item = Add();
    if (item)
        item->SetIndex(index);
    return item;
}

TMyCollectionItem* TMyCollection::GetItem(int index) const
{
    if (index < 0 || index >= Count())
        return nullptr;
    return FItems.at(index);
}

void TMyCollection::SetItem(int index, const TMyCollectionItem* item)
{
    if (TMyCollectionItem* target = GetItem(index))
        target->Assign(item);
}

TMyCollectionItem* TMyCollection::FindItemID(int id) const
{
    for (TMyCollectionItem* item : FItems)
        if (item->FID == id)
            return item;
    return nullptr;
}

bool TMyCollection::Delete(int index)
{
    TMyCollectionItem* item = GetItem(index);
    if (!item)
        return false;
    DeleteItem(item);
    return true;
}

void TMyCollection::DeleteItem(TMyCollectionItem* item)
{
    Notify(item, TCollectionNotification::cnDeleting);
    // Must precede RemoveItem, which cuts the item's link to the collection.
    item->BeforeDestroy();
    RemoveItem(item);
    delete item;
}

void TMyCollection::Clear()
{
    if (FItems.isEmpty())
        return;
    BeginUpdate();
    while (!FItems.isEmpty())
        DeleteItem(FItems.last());
    EndUpdate();
}

void TMyCollection::InsertItem(TMyCollectionItem* item)
{
    item->FCollection = this;
    // IDs only count up and are not reused after a deletion, so an ID differs from an index.
    item->FID = FNextID++;
    FItems.append(item);
    item->FListed = true;
    item->FIndexHint = int(FItems.size()) - 1;
    Notify(item, TCollectionNotification::cnAdded);
    Update(nullptr);
}

void TMyCollection::RemoveItem(TMyCollectionItem* item)
{
    // Sent while the item is still in the list, unlike the same notice in TakeItemsFrom.
    Notify(item, TCollectionNotification::cnExtracting);
    // From the back: a list is cleared from its end.
    if (item->FListed)
        FItems.removeAt(FItems.lastIndexOf(item));
    item->FListed = false;
    item->FCollection = nullptr;
    Update(nullptr);
}

bool TMyCollection::MoveItemToIndex(TMyCollectionItem* item, int newIndex)
{
    if (!item || newIndex < 0 || newIndex >= Count())
        return false;
    const int cur = IndexOf(item);
    if (cur < 0 || cur == newIndex)
        return false;
    FItems.move(cur, newIndex);
    Update(nullptr);
    return true;
}

void TMyCollection::BeginUpdate()
{
    FBracket.Open([this] { DoBeginUpdate(); });
}

void TMyCollection::EndUpdate()
{
    FBracket.Close([this] { DoChanged(); }, [this] { DoEndUpdate(); });
}

void TMyCollection::Update(TMyCollectionItem*)
{
    if (FDestroying)
        return;
    FBracket.MarkChanged();
    FIsSorted = false;
    // Runs at once even in an open bracket; BeginUpdate does not hold it back.
    DoChanged();
}

int TMyCollection::CompareItems(const TMyCollectionItem*, const TMyCollectionItem*) const
{
    // Descendants supply the order. With all items equal Sort still swaps: a, b, c becomes c, b,
    // a.
    return 0;
}

void TMyCollection::Notify(TMyCollectionItem*, TCollectionNotification) {}

void TMyCollection::Sort()
{
    if (Count() >= 2)
        QuickSort(0, Count() - 1);
    // Set last, because each swap goes through Update, which clears the flag.
    FIsSorted = true;
}

void TMyCollection::QuickSort(int low, int high)
{
    // Hoare partition over the items themselves; swaps move items through
    // their index, so the change path sees every move. Not stable.
    int lo = low;
    while (lo < high) {
        int i = lo;
        int j = high;
        int p = (lo + high) / 2;
        do {
            // The strict comparisons stop both scans at items equal to the pivot, which keeps i
            // and j in range; CompareItems must therefore be a consistent order.
            while (CompareItems(FItems.at(i), FItems.at(p)) < 0)
                ++i;
            while (CompareItems(FItems.at(j), FItems.at(p)) > 0)
                --j;
            if (i <= j) {
                if (i != j) {
                    TMyCollectionItem* a = FItems.at(i);
                    TMyCollectionItem* b = FItems.at(j);
                    // Two moves make one swap. For w, x, y, z with i = 0 and j = 3, the first
                    // gives x, y, z, w and the second z, x, y, w.
                    a->SetIndex(j);
                    b->SetIndex(i);
                    // The pivot is known by position, so p must follow it when it is swapped.
                    if (p == i)
                        p = j;
                    else if (p == j)
                        p = i;
                }
                ++i;
                --j;
            }
        } while (i <= j);
        // Recurses into the left part only; the loop goes on with the right one.
        if (lo < j)
            QuickSort(lo, j);
        lo = i;
    }
}

bool TMyCollection::Assign(const TPersistent* source)
{
    const auto* src = dynamic_cast<const TMyCollection*>(source);
    if (!src)
        return TPersistent::Assign(source);
    // Must come before Clear, which would empty the source too.
    if (src == this)
        return true;
    BeginUpdate();
    Clear();
    bool ok = true;
    for (const TMyCollectionItem* s : src->FItems) {
        TMyCollectionItem* item = Add();
        // ok stands last so that a failed item does not keep later ones from being copied.
        ok = item && item->Assign(s) && ok;
    }
    EndUpdate();
    return ok;
}

void TMyCollection::Error(const QString& message, int data)
{
    qWarning().noquote() << QStringLiteral("List error: %1 (%2)").arg(message).arg(data);
}
