#pragma once
// Items and lists of the small settings tables (echo-map info parameters,
// threshold setting points) that tell their event links of every change:
// first the links in registration order, then the list's own handler.
#include "core/BaseItem.h"
#include "tables/EchoListItems.h" // NotifyLinksThenOwn

#include <functional>

// An item whose destroy, value, validity, bracket and change notices reach
// its links after its own handling.
template <class TLink>
class TLinkedTableItem : public TBaseItem {
public:
    using TBaseItem::TBaseItem;

    void RegisterLink(TLink* aEventLink) { FEventLinkList.Add(aEventLink); }
    void UnRegisterLink(TLink* aEventLink) { FEventLinkList.Remove(aEventLink); }
    bool Selected() const { return FSelected; }
    void SetSelected(bool v)
    {
        if (v == FSelected)
            return;
        FSelected = v;
        DoChanged(false);
        SelectionChanged();
    }

    void DoChanged(bool allItems) override
    {
        TBaseItem::DoChanged(allItems);
        if (!UpdateInProgress())
            FEventLinkList.Notify(&TLink::OnChanged, this);
    }

protected:
    // Tells the owning list; after the item's own change notice.
    virtual void SelectionChanged() {}
    void BeforeDestroy() override
    {
        TBaseItem::BeforeDestroy();
        // Observers holding this item (map points, list rows) drop it here.
        FEventLinkList.Notify(&TLink::OnBeforeDestroy, this);
    }
    void DoValueChanged() override
    {
        TBaseItem::DoValueChanged();
        FEventLinkList.Notify(&TLink::OnValueChanged, this);
    }
    void DoValidChanged() override
    {
        TBaseItem::DoValidChanged();
        FEventLinkList.Notify(&TLink::OnValidChanged, this);
    }
    void DoBeginUpdate() override
    {
        TBaseItem::DoBeginUpdate();
        FEventLinkList.Notify(&TLink::OnBeginUpdate, this);
    }
    void DoEndUpdate() override
    {
        TBaseItem::DoEndUpdate();
        FEventLinkList.Notify(&TLink::OnEndUpdate, this);
    }

    TEventLinkList<TLink> FEventLinkList;
    bool FSelected = false;
};

// A list whose added, deleted and changed items, brackets, changes and
// enabled state reach its links, then its own handlers.
template <class TItem, class TLink>
class TLinkedTableItems : public TTypedCollection<TItem, TBaseItems> {
    using TBase = TTypedCollection<TItem, TBaseItems>;

public:
    using TItemEvent = std::function<void(TObject* Sender, TItem* Item)>;

    explicit TLinkedTableItems(TPersistent* owner)
        : TBase(owner, MakeItemFactory<TItem>())
    {
    }

    TNotifyEvent OnChanged;
    TNotifyEvent OnEnabledStateChanged;
    TNotifyEvent OnBeginUpdate;
    TNotifyEvent OnEndUpdate;
    TItemEvent OnItemChanged;
    TItemEvent OnItemAdd;
    TItemEvent OnItemDel;
    TItemEvent OnItemSelected;

    TDuplicates Duplicates() const { return FDuplicates; }
    void SetDuplicates(TDuplicates v) { FDuplicates = v; }
    bool Enabled() const { return FEnabled; }
    virtual void SetEnabled(bool value)
    {
        if (value == FEnabled)
            return;
        FEnabled = value;
        NotifyAll(&TLink::OnEnabledStateChanged, OnEnabledStateChanged);
    }
    void RegisterLink(TLink* aEventLink) { FEventLinks.Add(aEventLink); }
    void UnRegisterLink(TLink* aEventLink) { FEventLinks.Remove(aEventLink); }

    // Every item, in one bracket.
    void SelectAll() { ForEachItem([](TItem* p) { p->SetSelected(true); }); }
    void DeSelectAll() { ForEachItem([](TItem* p) { p->SetSelected(false); }); }
    void SelectInvert() { ForEachItem([](TItem* p) { p->SetSelected(!p->Selected()); }); }

    void Update(TMyCollectionItem* item) override
    {
        if (item)
            NotifyLinksThenOwn(FEventLinks, &TLink::OnItemChanged, OnItemChanged, this, static_cast<TItem*>(item));
        TBase::Update(item);
    }

protected:
    void Notify(TMyCollectionItem* item, TCollectionNotification action) override
    {
        auto* entry = static_cast<TItem*>(item);
        if (action == TCollectionNotification::cnAdded)
            NotifyLinksThenOwn(FEventLinks, &TLink::OnItemAdd, OnItemAdd, this, entry);
        else
            NotifyLinksThenOwn(FEventLinks, &TLink::OnItemDel, OnItemDel, this, entry);
    }
    void DoBeginUpdate() override { NotifyAll(&TLink::OnBeginUpdate, OnBeginUpdate); }
    void DoEndUpdate() override { NotifyAll(&TLink::OnEndUpdate, OnEndUpdate); }
    void DoChanged() override
    {
        if (!this->UpdateInProgress())
            NotifyAll(&TLink::OnChanged, OnChanged);
    }
    // The plain notices belong to the link base: the typed list converts them.
    void NotifyAll(TNotifyEvent TLink::*member, const TNotifyEvent& own)
    {
        FEventLinks.Notify(member, this);
        CallNotify(own, this);
    }

    template <class F>
    void ForEachItem(F fn)
    {
        this->BeginUpdate();
        for (int i = 0; i < this->Count(); ++i)
            fn(this->GetItem(i));
        this->EndUpdate();
    }

    TEventLinkList<TLink> FEventLinks;
    TDuplicates FDuplicates = dupIgnore;
    bool FEnabled = true;
};
