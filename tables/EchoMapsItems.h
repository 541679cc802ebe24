/*
 * Declares an entry that owns one echo map and the list that holds such entries. Clients reach a
 * map through its entry, found by ID, caption or map address, and pair maps through the list so
 * that both sides refer to each other. Listeners either set the list's own handlers or register an
 * event link.
 */
#pragma once
// The named, numbered echo maps of a device, with pairs of sibling maps.
#include "tables/EchoMapItems.h"

// One map with its number and name. The map lives as long as the entry, and assigning to the entry
// replaces the map's contents, not the object.
class TEchoMapsItem : public TBaseItem {
public:
    explicit TEchoMapsItem(TMyCollection* collection);

    int32_t EItemID() const { return FEItemID; }
    void SetEItemID(int32_t value);
    const QString& CaptionName() const { return FCaptionName; }
    void SetCaptionName(const QString& value);
    // Owned by the entry; callers must not delete it or keep it beyond the entry's life.
    TEchoMapItems* EchoMap() const { return FEchoMapItems.get(); }
    void SetEchoMap(const TEchoMapItems* value);

protected:
    void Init() override;
    bool AssignTo(TPersistent* dest) const override;

private:
    // -1 until an ID is set or copied in.
    int32_t FEItemID = -1;
    QString FCaptionName;
    std::unique_ptr<TEchoMapItems> FEchoMapItems;
};

using TEchoMapsItemsItemChangedEvent = std::function<void(TObject* Sender, TEchoMapsItem* Item)>;
using TEchoMapsItemsItemDelEvent = std::function<void(TObject* Sender, TEchoMapsItem* DeleteItem)>;

// A set of handlers for one listener; unset ones are skipped for the item events.
class TEchoMapsItemsEventLinks : public TBaseEventLink {
public:
    using TBaseEventLink::TBaseEventLink;
    TEchoMapsItemsItemChangedEvent OnItemChanged;
    TEchoMapsItemsItemChangedEvent OnItemAdd;
    TEchoMapsItemsItemDelEvent OnItemDel;
};

class TEchoMapsItems : public TTypedCollection<TEchoMapsItem, TBaseItems> {
public:
    explicit TEchoMapsItems(TPersistent* owner = nullptr);

    // These handlers run after those of the registered links.
    TNotifyEvent OnChanged;
    TEchoMapsItemsItemChangedEvent OnItemChanged;
    TEchoMapsItemsItemChangedEvent OnItemAdd;
    TEchoMapsItemsItemDelEvent OnItemDel;
    TNotifyEvent OnBeginUpdate;
    TNotifyEvent OnEndUpdate;

    bool AddFromOtherItem(const TEchoMapsItem* aOtherItem);
    bool DelItem(int aIndex) { return Delete(aIndex); }
    void DelAllItems();
    TEchoMapsItem* AddNewItem(int32_t aID, const QString& aCaptionName);
    TEchoMapsItem* InsertNewItem(int aIndex, int32_t aID, const QString& aCaptionName);
    int CountAllItemsItemCount() const;
    TEchoMapsItem* FindItemByID(int32_t aID) const;
    TEchoMapsItem* FindItemByCaptionName(const QString& aCaptionName) const;
    // The entry whose map is aMap, nil when none of ours.
    TEchoMapsItem* FindItemByMap(const TEchoMapItems* aMap) const;
    // Both overloads return false when the first entry is not found; an unknown sibling unpairs
    // that entry.
    bool SetItemSibling(int32_t aItemID, int32_t aSiblingItemID);
    bool SetItemSibling(const QString& aItemCaptionName, const QString& aSiblingItemCaptionName);
    bool ClearItemSibling(int32_t aItemID);
    bool ClearItemSibling(const QString& aItemCaptionName);
    // Empties the maps but keeps the entries with their IDs and captions.
    void ClearAllItemsEchoMap();

    void RegisterLink(TEchoMapsItemsEventLinks* aEventLink) { FEventLinks.Add(aEventLink); }
    void UnRegisterLink(TEchoMapsItemsEventLinks* aEventLink) { FEventLinks.Remove(aEventLink); }

    bool Assign(const TPersistent* Source) override;
    void Update(TMyCollectionItem* item) override;

protected:
    void Notify(TMyCollectionItem* item, TCollectionNotification action) override;
    void DoBeginUpdate() override;
    void DoEndUpdate() override;
    void DoChanged() override;

private:
    // Static, since pairing touches the two maps and nothing of the list.
    static bool PairSiblings(TEchoMapsItem* item, TEchoMapsItem* sibling);
    static bool UnpairSiblings(TEchoMapsItem* item);

    TEventLinkList<TEchoMapsItemsEventLinks> FEventLinks;
};
