#pragma once
// Collections of owned items with a bracket of their own, typed access that
// tolerates bad indexes, assignment by copying items, moving and sorting.
//
// Items are created by the collection (Add/Insert through its item factory),
// so an item is fully constructed before it joins the collection and before any
// notice can reach it. Deleting goes through the collection (Delete, Clear,
// TMyCollectionItem::Free), which calls the item's BeforeDestroy while it is
// still whole.
#include "core/MyBaseComp.h"
#include "core/UpdateBracket.h"

#include <QList>
#include <QString>
#include <functional>

class TMyCollection;

enum class TCollectionNotification { cnAdded, cnExtracting, cnDeleting };

class TMyCollectionItem : public TPersistent {
public:
    explicit TMyCollectionItem(TMyCollection* collection);
    ~TMyCollectionItem() override;
    TMyCollectionItem(const TMyCollectionItem&) = delete;
    TMyCollectionItem& operator=(const TMyCollectionItem&) = delete;

    TMyCollection* Collection() const { return FCollection; }
    // Position in the collection, -1 when not in one.
    int Index() const;
    // Moves the item; a change notice follows (all items).
    void SetIndex(int value);
    int ID() const { return FID; }
    QString DisplayName() const { return GetDisplayName(); }
    TPersistent* GetOwner() const override;
    // Deletes the item through its collection (or directly when it has none).
    void Free();

    virtual void DoChanged(bool allItems);

protected:
    virtual QString GetDisplayName() const { return QString(); }
    // Called while the item is whole, just before it leaves the collection and is freed.
    virtual void BeforeDestroy() {}
    // Passes a change to the collection.
    void Changed(bool allItems);

private:
    friend class TMyCollection;
    TMyCollection* FCollection;
    int FID = -1;
    // In its collection's list: a change notice needs no search for the item.
    bool FListed = false;
    // Where the item was last seen: most lookups hit it, so Index() is not a
    // search of the list each time (loading N items would take N² steps).
    mutable int FIndexHint = -1;
};

class TMyCollection : public TPersistent {
public:
    using TItemFactory = std::function<TMyCollectionItem*(TMyCollection*)>;

    explicit TMyCollection(TItemFactory itemClass);
    ~TMyCollection() override;
    TMyCollection(const TMyCollection&) = delete;
    TMyCollection& operator=(const TMyCollection&) = delete;

    const TItemFactory& ItemClass() const { return FMyCollectionItemClass; }
    int Count() const { return static_cast<int>(FItems.size()); }

    TMyCollectionItem* Add();
    // Moves every item of other (a collection of the same item class) to the
    // end of this one, each as Add would add it (new ID, added notice), then
    // calls afterEach with it; other is left empty. No item is made or freed.
    void TakeItemsFrom(TMyCollection& other, const std::function<void(TMyCollectionItem*)>& afterEach = {});
    TMyCollectionItem* Insert(int index);
    // nil for an index out of range.
    TMyCollectionItem* GetItem(int index) const;
    // Assigns item to the item at index; an index out of range is ignored.
    void SetItem(int index, const TMyCollectionItem* item);
    TMyCollectionItem* FindItemID(int id) const;
    bool Delete(int index);
    void Clear();
    TMyCollectionItem* FirstItem() const { return GetItem(0); }
    TMyCollectionItem* LastItem() const { return GetItem(Count() - 1); }
    int IndexOf(const TMyCollectionItem* item) const { return static_cast<int>(FItems.indexOf(item)); }

    bool MoveItemToIndex(TMyCollectionItem* item, int newIndex);
    bool MoveItem(int index, int newIndex) { return MoveItemToIndex(GetItem(index), newIndex); }

    virtual void BeginUpdate();
    virtual void EndUpdate();
    bool UpdateInProgress() const { return FBracket.InProgress(); }

    void Sort();
    bool IsLastStateSorted() const { return FIsSorted; }

    bool Assign(const TPersistent* source) override;

    // Reports a list error (logged; we never raise).
    static void Error(const QString& message, int data);

    // Change path: every item change, insertion and removal comes here at once.
    virtual void Update(TMyCollectionItem* item);

protected:
    virtual void DoBeginUpdate() {}
    virtual void DoEndUpdate() {}
    virtual void DoChanged() {}
    virtual int CompareItems(const TMyCollectionItem* a, const TMyCollectionItem* b) const;
    virtual void Notify(TMyCollectionItem* item, TCollectionNotification action);
    // Platform's "added" hook.
    virtual void Added(TMyCollectionItem* /*item*/) {}

private:
    friend class TMyCollectionItem;
    void InsertItem(TMyCollectionItem* item);
    void RemoveItem(TMyCollectionItem* item);
    void DeleteItem(TMyCollectionItem* item);
    void QuickSort(int low, int high);

    QList<TMyCollectionItem*> FItems;
    TItemFactory FMyCollectionItemClass;
    TUpdateBracket FBracket;
    bool FIsSorted = false;
    bool FDestroying = false;
    int FNextID = 0;
};

class TMyOwnedCollection : public TMyCollection {
public:
    TMyOwnedCollection(TPersistent* owner, TItemFactory itemClass)
        : TMyCollection(std::move(itemClass))
        , FOwner(owner)
    {
    }
    TPersistent* GetOwner() const override { return FOwner; }

private:
    TPersistent* FOwner;
};

template <class TItem>
TMyCollection::TItemFactory MakeItemFactory()
{
    return [](TMyCollection* c) -> TMyCollectionItem* { return new TItem(c); };
}

// Typed forms of the accessors for a collection of TItem.
template <class TItem, class TBase = TMyOwnedCollection>
class TTypedCollection : public TBase {
public:
    using TBase::TBase;
    TItem* Add() { return static_cast<TItem*>(TBase::Add()); }
    TItem* Insert(int index) { return static_cast<TItem*>(TBase::Insert(index)); }
    TItem* GetItem(int index) const { return static_cast<TItem*>(TBase::GetItem(index)); }
    TItem* Items(int index) const { return GetItem(index); }
    void SetItem(int index, const TItem* item) { TBase::SetItem(index, item); }
    TItem* FirstItem() const { return static_cast<TItem*>(TBase::FirstItem()); }
    TItem* LastItem() const { return static_cast<TItem*>(TBase::LastItem()); }
    TItem* FindItemID(int id) const { return static_cast<TItem*>(TBase::FindItemID(id)); }
};
