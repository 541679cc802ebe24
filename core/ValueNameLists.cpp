/*
 * Keeps a table of captioned lists that pair names with values and codes, each list belonging to a
 * group, and reads and writes the whole table as XML. A change in a list runs upward: the list
 * raises its own event, tells the entry that owns it, and the entry tells the table. Beside the
 * entries the table keeps references to those of the selected group; adding or removing an entry
 * marks these references stale, and they are rebuilt when next asked for. Reading fills a
 * temporary table first and copies it over with Assign only when every part was read.
 */
#include "core/ValueNameLists.h"

#include "core/ParamLimitItem.h"

#include <cmath>

using namespace paramxml;

// ---- TValueNameListItem

bool TValueNameListItem::AssignTo(TPersistent* dest) const
{
    // The copy runs from this item into dest, and only into another item of this class; anything
    // else gets false and is left alone. The fields are written directly, past the setters, so the
    // copy itself sends no notice.
    auto* item = dynamic_cast<TValueNameListItem*>(dest);
    if (!item)
        return false;
    item->FCaption = FCaption;
    item->FValue = FValue;
    item->FCode = FCode;
    item->FSpecTag = FSpecTag;
    item->FNoIndex = FNoIndex;
    return true;
}

QString TValueNameListItem::GetDisplayName() const
{
    return QStringLiteral("VNItem_%1").arg(FNoIndex);
}

// ---- TValueNameList

void TValueNameList::SetCaption(const QString& value)
{
    if (FCaption == value)
        return;
    FCaption = value;
    Update(nullptr);
}

void TValueNameList::SetGroupID(int32_t value)
{
    if (FGroupID == value)
        return;
    FGroupID = value;
    Update(nullptr);
}

TValueNameListItem* TValueNameList::Add()
{
    TValueNameListItem* item = TTypedCollection::Add();
    // The first entry gets 0, the third gets 2. The number is given once: entries that stay behind
    // after a removal are not renumbered here, so it need not match the position for good.
    if (item)
        item->SetNoIndex(Count() - 1);
    return item;
}

// Scans from the front, so among entries with equal values, captions or codes the one at the
// lowest position is found.
TValueNameListItem* TValueNameList::FindFirst(const std::function<bool(const TValueNameListItem*)>& match) const
{
    for (int i = 0; i < Count(); ++i)
        if (match(GetItem(i)))
            return GetItem(i);
    return nullptr;
}

void TValueNameList::SetAllItemSpecTagValueTo(bool aValue)
{
    BeginUpdate();
    for (int i = 0; i < Count(); ++i)
        GetItem(i)->SetSpecTag(aValue);
    EndUpdate();
}

bool TValueNameList::Assign(const TPersistent* source)
{
    const auto* src = dynamic_cast<const TValueNameList*>(source);
    if (!src)
        return TTypedCollection::Assign(source);
    if (src == this)
        return true;
    BeginUpdate();
    // Through the setters, so that a caption or group that really differs is announced; the
    // entries follow through the base class.
    SetCaption(src->FCaption);
    SetGroupID(src->FGroupID);
    const bool ok = TTypedCollection::Assign(source);
    EndUpdate();
    return ok;
}

// Passes the change up one level: the entry's NotifyChanged reports it to the table's collection.
// A list whose owner is no table entry stops at its own event.
void TValueNameList::DoChanged()
{
    CallNotify(OnChanged, this);
    if (auto* entry = dynamic_cast<TValueNameListsItem*>(GetOwner()))
        entry->NotifyChanged();
}

// ---- TValueNameListsItem

TValueNameListsItem::TValueNameListsItem(TMyCollection* collection)
    : TMyCollectionItem(collection)
    , FValueNameList(std::make_unique<TValueNameList>(this))
{
}

bool TValueNameListsItem::AssignTo(TPersistent* dest) const
{
    auto* item = dynamic_cast<TValueNameListsItem*>(dest);
    if (!item)
        return false;
    // Copies the contents into the list dest already owns, so the two entries do not share one and
    // pointers to dest's list stay valid.
    const bool ok = item->FValueNameList->Assign(FValueNameList.get());
    item->FNoIndex = FNoIndex;
    return ok;
}

QString TValueNameListsItem::GetDisplayName() const
{
    return QStringLiteral("VNLS_Item%1").arg(FNoIndex);
}

// ---- TSelectedGroupsListsItems

TSelectedGroupsListsItem* TSelectedGroupsListsItems::Add(TValueNameListsItem* aItem)
{
    auto* entry = static_cast<TSelectedGroupsListsItem*>(TMyOwnedCollection::Add());
    if (entry)
        entry->SetValueNameListsItem(aItem);
    return entry;
}

TSelectedGroupsListsItem* TSelectedGroupsListsItems::Insert(int index, TValueNameListsItem* aItem)
{
    TSelectedGroupsListsItem* entry = Add(aItem);
    if (entry)
        entry->SetIndex(index);
    return entry;
}

TValueNameListsItem* TSelectedGroupsListsItems::GetItem(int index) const
{
    auto* entry = static_cast<TSelectedGroupsListsItem*>(TMyOwnedCollection::GetItem(index));
    return entry ? entry->ValueNameListsItem() : nullptr;
}

void TSelectedGroupsListsItems::SetItem(int index, TValueNameListsItem* aItem)
{
    if (auto* entry = static_cast<TSelectedGroupsListsItem*>(TMyOwnedCollection::GetItem(index)))
        entry->SetValueNameListsItem(aItem);
}

void TSelectedGroupsListsItems::RemoveReferencesTo(const TValueNameListsItem* aItem)
{
    // Backwards, since Delete moves the later references down one place. aItem is compared as an
    // address and not read, so it may already be on its way out.
    for (int i = Count() - 1; i >= 0; --i)
        if (GetItem(i) == aItem)
            Delete(i);
}

// ---- TValueNameLists

TValueNameLists::TValueNameLists(TPersistent* owner)
    : TTypedCollection(owner, MakeItemFactory<TValueNameListsItem>())
    , FSelectedGroupsListsItems(std::make_unique<TSelectedGroupsListsItems>(this))
{
}

TValueNameLists::~TValueNameLists() = default;

TValueNameListsItem* TValueNameLists::Add()
{
    TValueNameListsItem* item = TTypedCollection::Add();
    if (item)
        item->SetNoIndex(Count() - 1);
    return item;
}

TValueNameListsItem* TValueNameLists::AddFromOtherValueNameList(const TValueNameList* aList)
{
    if (!aList)
        return nullptr;
    TValueNameListsItem* item = Add();
    if (item)
        item->SetValueNameList(aList);
    return item;
}

TValueNameList* TValueNameLists::GetValueNameListByGroupID(int32_t aGroupID) const
{
    for (int i = 0; i < Count(); ++i)
        if (GetItem(i)->ValueNameList()->GroupID() == aGroupID)
            return GetItem(i)->ValueNameList();
    return nullptr;
}

void TValueNameLists::SetSelectedGroupID(int32_t value)
{
    if (FSelectedGroupID == value)
        return;
    FSelectedGroupID = value;
    RebuildSelectedGroupsList(value);
}

TSelectedGroupsListsItems* TValueNameLists::SelectedGroupListsItems()
{
    // The flag is set by Notify. SetSelectedGroupID returns early for an unchanged group, so this
    // test is what brings in entries added since.
    if (FChangedListsTartalom)
        RebuildSelectedGroupsList(FSelectedGroupID);
    return FSelectedGroupsListsItems.get();
}

void TValueNameLists::RebuildSelectedGroupsList(int32_t aGroupID)
{
    // With lists of groups 1, 2, 1 and aGroupID 1 the result refers to entries 0 and 2; a negative
    // group leaves it empty.
    FSelectedGroupsListsItems->Clear();
    if (aGroupID >= 0)
        for (int i = 0; i < Count(); ++i)
            if (GetItem(i)->ValueNameList()->GroupID() == aGroupID)
                FSelectedGroupsListsItems->Add(GetItem(i));
    FChangedListsTartalom = false;
}

void TValueNameLists::Notify(TMyCollectionItem* item, TCollectionNotification action)
{
    FChangedListsTartalom = true;
    // The selected-group list must never point at an entry that is gone.
    if (action != TCollectionNotification::cnAdded)
        FSelectedGroupsListsItems->RemoveReferencesTo(static_cast<TValueNameListsItem*>(item));
    TTypedCollection::Notify(item, action);
}

bool TValueNameLists::Assign(const TPersistent* source)
{
    const auto* src = dynamic_cast<const TValueNameLists*>(source);
    if (!src)
        return TTypedCollection::Assign(source);
    if (src == this)
        return true;
    BeginUpdate();
    // Written directly: SetSelectedGroupID would build references to the entries that the next
    // step replaces. They are built afterwards from this table's own entries, since those of src
    // point into src.
    FSelectedGroupID = src->FSelectedGroupID;
    const bool ok = TTypedCollection::Assign(source);
    RebuildSelectedGroupsList(FSelectedGroupID);
    EndUpdate();
    return ok;
}

// ---- XML

bool TValueNameLists::AddValueNameListsToXMLNode(pugi::xml_node aNode) const
{
    if (!aNode)
        return false;
    WriteInt(aNode, "SelectedGroupID", FSelectedGroupID);
    pugi::xml_node table = aNode.append_child("VNLTableItems");
    WriteInt(table, "ItemsCount", Count());
    for (int i = 0; i < Count(); ++i) {
        const TValueNameListsItem* entry = GetItem(i);
        const TValueNameList* list = entry->ValueNameList();
        pugi::xml_node e = table.append_child("Item");
        // ID and NoIndex carry the same number; reading takes NoIndex only. The mark SpecTag is
        // not stored.
        WriteInt(e, "ID", entry->NoIndex());
        WriteInt(e, "NoIndex", entry->NoIndex());
        pugi::xml_node l = e.append_child("ValueNameList");
        WriteText(l, "Caption", list->Caption());
        WriteInt(l, "GroupID", list->GroupID());
        pugi::xml_node items = l.append_child("VNLItems");
        WriteInt(items, "ItemsCount", list->Count());
        for (int j = 0; j < list->Count(); ++j) {
            const TValueNameListItem* v = list->GetItem(j);
            pugi::xml_node ve = items.append_child("Item");
            WriteInt(ve, "ID", v->NoIndex());
            WriteInt(ve, "NoIndex", v->NoIndex());
            WriteText(ve, "Caption", v->Caption());
            WriteFloat(ve, "Value", v->Value());
            WriteInt(ve, "Code", v->Code());
        }
    }
    return true;
}

namespace {

// A caption may be missing (it stays empty); numbers must be present and convert.
bool ReadCaption(pugi::xml_node e, QString& caption)
{
    return !e.attribute("Caption") || ReadText(e, "Caption", caption);
}

bool ReadListEntries(pugi::xml_node items, TValueNameList& list)
{
    // The count must be present and readable, but the entries are found by walking the elements;
    // comments and text between them are skipped.
    int count = 0;
    if (!ReadInt(items, "ItemsCount", count))
        return false;
    for (pugi::xml_node ve = items.first_child(); ve; ve = ve.next_sibling()) {
        if (ve.type() != pugi::node_element)
            continue;
        int noIndex = 0, code = 0;
        double value = 0;
        QString caption;
        if (!ReadInt(ve, "NoIndex", noIndex) || !ReadFloat(ve, "Value", value) || !ReadInt(ve, "Code", code)
            || !ReadCaption(ve, caption))
            return false;
        TValueNameListItem* v = list.Add();
        v->SetNoIndex(noIndex);
        v->SetCaption(caption);
        v->SetValue(value);
        v->SetCode(code);
    }
    return true;
}

bool ReadTableEntry(pugi::xml_node e, TValueNameLists& table)
{
    int noIndex = 0;
    if (!ReadInt(e, "NoIndex", noIndex))
        return false;
    TValueNameListsItem* entry = table.Add();
    entry->SetNoIndex(noIndex);
    // An entry without a list element is accepted and keeps its empty list; once the element is
    // there, its GroupID is required, while VNLItems may be missing.
    const pugi::xml_node l = e.child("ValueNameList");
    if (!l)
        return true;
    TValueNameList* list = entry->ValueNameList();
    QString caption;
    int group = 0;
    if (!ReadCaption(l, caption) || !ReadInt(l, "GroupID", group))
        return false;
    list->SetCaption(caption);
    list->SetGroupID(group);
    const pugi::xml_node items = l.child("VNLItems");
    return !items || ReadListEntries(items, *list);
}

} // namespace

bool TValueNameLists::GetValueNameListsFromXMLNode(pugi::xml_node aNode)
{
    if (!aNode)
        return false;
    TValueNameLists temp(nullptr);
    int selected = 0;
    if (!ReadInt(aNode, "SelectedGroupID", selected))
        return false;
    // Set past the setter, as temp has no entries to refer to yet; Assign carries the number over
    // and builds the references.
    temp.FSelectedGroupID = selected;
    const pugi::xml_node table = aNode.child("VNLTableItems");
    int count = 0;
    if (!table || !ReadInt(table, "ItemsCount", count))
        return false;
    for (pugi::xml_node e = table.first_child(); e; e = e.next_sibling())
        if (e.type() == pugi::node_element && !ReadTableEntry(e, temp))
            return false;
    return Assign(&temp);
}
