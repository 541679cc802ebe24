#pragma once
// Value-name lists: captions for the values of a parameter, grouped so that an
// item can offer the names of one group at a time; and their XML element.
#include "core/MyCollection.h"

#include <functional>
#include <memory>
#include <pugixml.hpp>

// Stores a different value and passes the change to the item's collection.
template <class T, class TItem>
void SetNotified(T& field, const T& value, TItem* item)
{
    if (field == value)
        return;
    field = value;
    item->NotifyChanged();
}

class TValueNameListItem : public TMyCollectionItem {
public:
    explicit TValueNameListItem(TMyCollection* collection)
        : TMyCollectionItem(collection)
    {
    }
    void NotifyChanged() { Changed(false); }

    QString Caption() const { return FCaption; }
    void SetCaption(const QString& value) { SetNotified(FCaption, value, this); }
    double Value() const { return FValue; }
    // A NaN on either side counts as a change (NaN compares unequal).
    void SetValue(double value) { SetNotified(FValue, value, this); }
    int32_t Code() const { return FCode; }
    void SetCode(int32_t value) { SetNotified(FCode, value, this); }
    int32_t NoIndex() const { return FNoIndex; }
    void SetNoIndex(int32_t value) { SetNotified(FNoIndex, value, this); }
    bool SpecTag() const { return FSpecTag; }
    // A mark for callers: no notice.
    void SetSpecTag(bool value) { FSpecTag = value; }

protected:
    bool AssignTo(TPersistent* dest) const override;
    QString GetDisplayName() const override;

private:
    QString FCaption;
    double FValue = 0;
    int32_t FCode = 0;
    bool FSpecTag = false;
    int32_t FNoIndex = 0;
};

class TValueNameList : public TTypedCollection<TValueNameListItem> {
public:
    explicit TValueNameList(TPersistent* owner)
        : TTypedCollection(owner, MakeItemFactory<TValueNameListItem>())
    {
    }

    QString Caption() const { return FCaption; }
    void SetCaption(const QString& value);
    int32_t GroupID() const { return FGroupID; }
    void SetGroupID(int32_t value);
    // Every change, also inside a bracket, is announced at once.
    TNotifyEvent OnChanged;

    // The new entry's NoIndex is its position.
    TValueNameListItem* Add();
    // Exact match; a NaN matches nothing. nil when nothing matches.
    TValueNameListItem* GetItemByValue(double aValue) const
    {
        return FindFirst([aValue](const TValueNameListItem* i) { return i->Value() == aValue; });
    }
    // Letter case counts.
    TValueNameListItem* GetItemByCaption(const QString& aCaption) const
    {
        return FindFirst([&aCaption](const TValueNameListItem* i) { return i->Caption() == aCaption; });
    }
    TValueNameListItem* GetItemByCodeValue(int32_t aCode) const
    {
        return FindFirst([aCode](const TValueNameListItem* i) { return i->Code() == aCode; });
    }
    void SetAllItemSpecTagValueTo(bool aValue);

    bool Assign(const TPersistent* source) override;

protected:
    // OnChanged, then the table entry that owns the list.
    void DoChanged() override;

private:
    TValueNameListItem* FindFirst(const std::function<bool(const TValueNameListItem*)>& match) const;

    QString FCaption;
    int32_t FGroupID = 0;
};

class TValueNameListsItem : public TMyCollectionItem {
public:
    explicit TValueNameListsItem(TMyCollection* collection);
    void NotifyChanged() { Changed(false); }

    TValueNameList* ValueNameList() const { return FValueNameList.get(); }
    // Copies the given list into the owned one.
    void SetValueNameList(const TValueNameList* value) { FValueNameList->Assign(value); }
    int32_t NoIndex() const { return FNoIndex; }
    void SetNoIndex(int32_t value) { SetNotified(FNoIndex, value, this); }

protected:
    bool AssignTo(TPersistent* dest) const override;
    QString GetDisplayName() const override;

private:
    std::unique_ptr<TValueNameList> FValueNameList;
    int32_t FNoIndex = 0;
};

class TSelectedGroupsListsItem : public TMyCollectionItem {
public:
    using TMyCollectionItem::TMyCollectionItem;
    // Not owned: an entry of the table the list was built from.
    TValueNameListsItem* ValueNameListsItem() const { return FValueNameListsItem; }
    void SetValueNameListsItem(TValueNameListsItem* value) { FValueNameListsItem = value; }

private:
    TValueNameListsItem* FValueNameListsItem = nullptr;
};

class TSelectedGroupsListsItems : public TMyOwnedCollection {
public:
    explicit TSelectedGroupsListsItems(TPersistent* owner)
        : TMyOwnedCollection(owner, MakeItemFactory<TSelectedGroupsListsItem>())
    {
    }
    TSelectedGroupsListsItem* Add(TValueNameListsItem* aItem);
    TSelectedGroupsListsItem* Insert(int index, TValueNameListsItem* aItem);
    // The table entry referred to at index; nil when out of range.
    TValueNameListsItem* GetItem(int index) const;
    void SetItem(int index, TValueNameListsItem* aItem);
    // Drops every reference to aItem (the table entry is going away).
    void RemoveReferencesTo(const TValueNameListsItem* aItem);
};

class TValueNameLists : public TTypedCollection<TValueNameListsItem> {
public:
    explicit TValueNameLists(TPersistent* owner);
    ~TValueNameLists() override;

    TNotifyEvent OnChanged;

    TValueNameListsItem* Add();
    // nil for nil; else a new entry holding a copy of aList.
    TValueNameListsItem* AddFromOtherValueNameList(const TValueNameList* aList);
    TValueNameList* GetValueNameListByGroupID(int32_t aGroupID) const;

    int32_t SelectedGroupID() const { return FSelectedGroupID; }
    // A negative group empties the selected-group list.
    void SetSelectedGroupID(int32_t value);
    // Rebuilt first when entries were added or removed since the last build.
    TSelectedGroupsListsItems* SelectedGroupListsItems();

    bool Assign(const TPersistent* source) override;

    // False only without an element.
    bool AddValueNameListsToXMLNode(pugi::xml_node aNode) const;
    // All or nothing: on failure the table is left as it was.
    bool GetValueNameListsFromXMLNode(pugi::xml_node aNode);

protected:
    void DoChanged() override { CallNotify(OnChanged, this); }
    void Notify(TMyCollectionItem* item, TCollectionNotification action) override;

private:
    void RebuildSelectedGroupsList(int32_t aGroupID);

    std::unique_ptr<TSelectedGroupsListsItems> FSelectedGroupsListsItems;
    int32_t FSelectedGroupID = 0;
    bool FChangedListsTartalom = false;
};
