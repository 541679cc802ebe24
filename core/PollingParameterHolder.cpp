/*
 * Maintains a list of polled parameters keyed by number, reports its changes and converts it to
 * and from XML. The add overloads meet in InsertNewItem and the update overloads in UpdateOne, and
 * both bracket their setters with BeginUpdate and EndUpdate. List events go first to the
 * registered links, then to the list's own handler. Loading fills a temporary list and hands it to
 * Assign only after the count agrees, so refused XML leaves the target as it was.
 */
#include "core/PollingParameterHolder.h"

#include "core/ParamLimitItem.h"
#include "core/XmlHelpers.h"

#include <cmath>
#include <set>
#include <string_view>

// ---- TPollingParamItem

TPollingParamItem::TPollingParamItem(TMyCollection* collection)
    : TBaseItem(collection)
{
    // Virtual dispatch does not reach derived classes from a constructor; the qualified name makes
    // plain that this class's Init runs.
    TPollingParamItem::Init();
}

void TPollingParamItem::Init()
{
    TBaseItem::Init();
    // Fields are set directly, not through the setters, so these resets send no change notices.
    FSelected = false;
    FChecked = true;
    FUplDwnlChecked = false;
    FValueValid = false;
    FParameterNumberID = -1;
    FValue = 0;
    FValueUnitCode = 0;
    FValueUnitStr.clear();
    FParamCaptionName.clear();
    FGroupID = -1;
}

void TPollingParamItem::SetValue(double value)
{
    // NaN compares unequal even to itself, so NaN over NaN goes on to DoValueChanged. 0.0 and -0.0
    // compare equal, so the stored sign of a zero stays.
    if (value == FValue && !std::isnan(value))
        return;
    FValue = value;
    DoValueChanged();
}

void TPollingParamItem::SetSelected(bool value)
{
    if (value == FSelected)
        return;
    FSelected = value;
    // The general change notice goes out before the selection event. An item in no
    // TPollingParamItems collection sends only the first.
    DoChanged(false);
    if (auto* items = dynamic_cast<TPollingParamItems*>(Collection()))
        items->ItemSelected(this);
}

void TPollingParamItem::DoChanged(bool allItems)
{
    TBaseItem::DoChanged(allItems);
    // The item's own handler is held back while an update runs; it gets the current position in
    // the list, not the parameter number.
    if (!UpdateInProgress() && OnChanged)
        OnChanged(this, Index());
}

bool TPollingParamItem::AssignTo(TPersistent* dest) const
{
    // Copies straight into the target's fields, past its setters. The OnChanged handler is not
    // copied, so the target keeps its own listener. Any other kind of target is left to the base
    // class.
    auto* d = dynamic_cast<TPollingParamItem*>(dest);
    if (!d)
        return TBaseItem::AssignTo(dest);
    d->FSelected = FSelected;
    d->FChecked = FChecked;
    d->FUplDwnlChecked = FUplDwnlChecked;
    d->FParameterNumberID = FParameterNumberID;
    d->FValue = FValue;
    d->FValueValid = FValueValid;
    d->FValueUnitCode = FValueUnitCode;
    d->FValueUnitStr = FValueUnitStr;
    d->FParamCaptionName = FParamCaptionName;
    d->FGroupID = FGroupID;
    return TBaseItem::AssignTo(dest);
}

// ---- TPollingParamItems

TPollingParamItems::TPollingParamItems(TPersistent* AOwner)
    : TTypedCollection(AOwner, MakeItemFactory<TPollingParamItem>())
{
}

void TPollingParamItems::SetEnabled(bool value)
{
    // Setting the same state again returns here, so the event marks a real switch.
    if (value == FEnabled)
        return;
    FEnabled = value;
    FEventLinks.Notify(&TBaseEventLink::OnEnabledStateChanged, this);
    CallNotify(OnEnabledStateChanged, this);
}

void TPollingParamItems::NotifyItem(TPollingParamTableItemChangedEvent TPollingParamTableEventLinks::*member,
                                    const TPollingParamTableItemChangedEvent& own, TPollingParamItem* item)
{
    FEventLinks.ForEach([&](TPollingParamTableEventLinks* l) {
        // Unassigned callbacks are skipped, since calling an empty std::function throws.
        if (l->*member)
            (l->*member)(this, item);
    });
    if (own)
        own(this, item);
}

void TPollingParamItems::Notify(TMyCollectionItem* item, TCollectionNotification action)
{
    auto* p = static_cast<TPollingParamItem*>(item);
    // Only adding and deleting have item events, but every action marks the list as modified. The
    // handlers run first, so a handler that clears Modified sees it set again afterwards.
    if (action == TCollectionNotification::cnAdded)
        NotifyItem(&TPollingParamTableEventLinks::OnItemAdd, OnItemAdd, p);
    else if (action == TCollectionNotification::cnDeleting)
        NotifyItem(&TPollingParamTableEventLinks::OnItemDel, OnItemDel, p);
    FModified = true;
    TTypedCollection::Notify(item, action);
}

void TPollingParamItems::Update(TMyCollectionItem* item)
{
    // Without an item there is no item event to send and Modified stays as it is; only the base
    // class is told.
    if (item) {
        NotifyItem(&TPollingParamTableEventLinks::OnItemChanged, OnItemChanged, static_cast<TPollingParamItem*>(item));
        FModified = true;
    }
    TTypedCollection::Update(item);
}

void TPollingParamItems::ItemSelected(TPollingParamItem* aItem)
{
    // Sent at once, without a test for a running update, so a bulk selection reports each item
    // that flips.
    NotifyItem(&TPollingParamTableEventLinks::OnItemSelected, OnItemSelected, aItem);
}

void TPollingParamItems::DoBeginUpdate()
{
    FEventLinks.Notify(&TBaseEventLink::OnBeginUpdate, this);
    CallNotify(OnBeginUpdate, this);
}

void TPollingParamItems::DoEndUpdate()
{
    FEventLinks.Notify(&TBaseEventLink::OnEndUpdate, this);
    CallNotify(OnEndUpdate, this);
}

void TPollingParamItems::DoChanged()
{
    // Listeners hear nothing of single changes inside a BeginUpdate and EndUpdate pair.
    if (UpdateInProgress())
        return;
    FEventLinks.Notify(&TBaseEventLink::OnChanged, this);
    CallNotify(OnChanged, this);
}

void TPollingParamItems::ForAll(const std::function<void(TPollingParamItem*)>& fn)
{
    // One update bracket surrounds the whole pass. fn must not remove items, as the next one would
    // move into the current index and be skipped, and must not throw, as EndUpdate would then not
    // run.
    BeginUpdate();
    for (int i = 0; i < Count(); ++i)
        fn(GetItem(i));
    EndUpdate();
}

int TPollingParamItems::CountIf(const std::function<bool(const TPollingParamItem*)>& pred) const
{
    int n = 0;
    for (int i = 0; i < Count(); ++i)
        n += pred(GetItem(i)) ? 1 : 0;
    return n;
}

bool TPollingParamItems::AddFromOtherItem(const TPollingParamItem* aOtherItem)
{
    if (!aOtherItem)
        return false;
    // Copies the number along with the rest and does not look for an equal one, unlike
    // InsertNewItem.
    TPollingParamItem* item = Add();
    return item && item->Assign(aOtherItem);
}

TPollingParamItem* TPollingParamItems::FoundItem(int32_t aParameterNumID) const
{
    // Linear search; with equal numbers the earliest item wins.
    for (int i = 0; i < Count(); ++i)
        if (GetItem(i)->NumberID() == aParameterNumID)
            return GetItem(i);
    return nullptr;
}

TPollingParamItem* TPollingParamItems::InsertNewItem(int aIndex, int32_t aParameterNumID,
                                                     const QString& aParameterCaptionName, double aValue,
                                                     int32_t aValueUnitCode, const QString& aValueUnitStr,
                                                     int32_t aGroupID)
{
    // Checked before anything is created, so a refused number leaves the list unchanged.
    if (FoundItem(aParameterNumID))
        return nullptr;
    // A negative index means append, which is how AddNewItem uses it.
    TPollingParamItem* item = aIndex < 0 ? Add() : Insert(aIndex);
    if (!item)
        return nullptr;
    // The item starts with the defaults from Init; the bracket makes the following setters one
    // update.
    item->BeginUpdate();
    item->SetNumberID(aParameterNumID);
    item->SetCaptionName(aParameterCaptionName);
    item->SetValue(aValue);
    item->SetValueUnitCode(aValueUnitCode);
    item->SetValueUnitStr(aValueUnitStr);
    item->SetItemValid(true);
    item->SetGroupID(aGroupID);
    item->EndUpdate();
    return item;
}

TPollingParamItem* TPollingParamItems::AddNewItem(int32_t aParameterNumID, const QString& aParameterCaptionName,
                                                  double aValue, int32_t aValueUnitCode, const QString& aValueUnitStr,
                                                  int32_t aGroupID)
{
    return InsertNewItem(-1, aParameterNumID, aParameterCaptionName, aValue, aValueUnitCode, aValueUnitStr, aGroupID);
}

TPollingParamItem* TPollingParamItems::AddNewItem(int32_t aParameterNumID, double aValue, int32_t aValueUnitCode,
                                                  const QString& aValueUnitStr, int32_t aGroupID)
{
    return InsertNewItem(-1, aParameterNumID, QString(), aValue, aValueUnitCode, aValueUnitStr, aGroupID);
}

// Null pointers for caption or value mean leave that field alone, which lets the three UpdateItem
// forms share this code.
bool TPollingParamItems::UpdateOne(int32_t aNumber, const QString* aCaption, const double* aValue, int32_t aCode,
                                   const QString& aUnit)
{
    TPollingParamItem* item = FoundItem(aNumber);
    // An unknown number creates an item only when the list allows it; otherwise the caller gets
    // false and nothing changes.
    if (!item && FAddNewItemATUpdateNotFound)
        item = Add();
    if (!item)
        return false;
    item->BeginUpdate();
    // Needed for an item just added, whose number is still -1; a found item already has this
    // number.
    item->SetNumberID(aNumber);
    if (aCaption)
        item->SetCaptionName(*aCaption);
    if (aValue)
        item->SetValue(*aValue);
    // Code 5 with a text stores both, -1 stores neither, and -2 replaces the text while the old
    // code stays.
    if (aCode >= 0) {
        item->SetValueUnitCode(aCode);
        item->SetValueUnitStr(aUnit);
    } else if (aCode <= -2)
        item->SetValueUnitStr(aUnit);
    item->SetItemValid(true);
    item->EndUpdate();
    return true;
}

bool TPollingParamItems::UpdateItem(int32_t aParameterNumID, const QString& aParameterCaptionName, double aValue,
                                    int32_t aValueUnitCode, const QString& aValueUnitStr)
{
    return UpdateOne(aParameterNumID, &aParameterCaptionName, &aValue, aValueUnitCode, aValueUnitStr);
}

bool TPollingParamItems::UpdateItem(int32_t aParameterNumID, double aValue, int32_t aValueUnitCode,
                                    const QString& aValueUnitStr)
{
    return UpdateOne(aParameterNumID, nullptr, &aValue, aValueUnitCode, aValueUnitStr);
}

bool TPollingParamItems::UpdateItemUnit(int32_t aParameterNumID, int32_t aValueUnitCode, const QString& aValueUnitStr)
{
    return UpdateOne(aParameterNumID, nullptr, nullptr, aValueUnitCode, aValueUnitStr);
}

float TPollingParamItems::GetValue(int32_t aParameterNumID) const
{
    const TPollingParamItem* item = FoundItem(aParameterNumID);
    // Narrows to float, so 16777217 comes back as 16777216. An unknown number also gives 0, so use
    // FoundItem to tell it from a real zero.
    return item ? float(item->Value()) : 0.0f;
}

QString TPollingParamItems::GetValueUnitStr(int32_t aParameterNumID) const
{
    const TPollingParamItem* item = FoundItem(aParameterNumID);
    return item ? item->ValueUnitStr() : QString();
}

bool TPollingParamItems::Assign(const TPersistent* Source)
{
    const auto* src = dynamic_cast<const TPollingParamItems*>(Source);
    if (!src)
        return TTypedCollection::Assign(Source);
    // Without this, Clear would empty the source before it is copied.
    if (src == this)
        return true;
    bool ok = true;
    BeginUpdate();
    Clear();
    FAddNewItemATUpdateNotFound = src->FAddNewItemATUpdateNotFound;
    // Copied directly, so OnEnabledStateChanged is not raised by an assignment.
    FEnabled = src->FEnabled;
    // The call stands before && so that the remaining items are still copied after one has failed.
    for (int i = 0; i < src->Count(); ++i)
        ok = AddFromOtherItem(src->GetItem(i)) && ok;
    FModified = true;
    EndUpdate();
    return ok;
}

// ---- TPollingParameterHolder

TPollingParameterHolder::TPollingParameterHolder(QObject* owner)
    : TMyComponent(owner)
    , FParamterTable(std::make_unique<TPollingParamItems>(this))
{
}

TPollingParameterHolder::~TPollingParameterHolder() = default;

bool TPollingParameterHolder::Assign(const TPersistent* Source)
{
    const auto* src = dynamic_cast<const TPollingParameterHolder*>(Source);
    if (!src)
        return TMyComponent::Assign(Source);
    // Only the table is copied; LastLoadedPNum keeps describing this holder's own last load.
    return FParamterTable->Assign(src->FParamterTable.get());
}

bool TPollingParameterHolder::AddParametersToXMLNode(pugi::xml_node aXMLRoot, const QString& aItemsRootName) const
{
    if (!aXMLRoot || aItemsRootName.isEmpty())
        return false;
    // append_child adds a block even if one of that name exists, while loading takes the first, so
    // the root should not already hold one.
    pugi::xml_node block = aXMLRoot.append_child(aItemsRootName.toUtf8().constData());
    // The count goes in twice: 0 before the items and the real number after the loop.
    paramxml::WriteInt(block, "RecordCount", 0);
    int written = 0;
    for (int i = 0; i < FParamterTable->Count(); ++i) {
        const TPollingParamItem* item = FParamterTable->GetItem(i);
        pugi::xml_node e = block.append_child("Item");
        // The selected, checked and upload flags are not written, so loaded items come back with
        // the defaults from Init.
        paramxml::WriteInt(e, "PID", item->NumberID());
        paramxml::WriteText(e, "CaptionName", item->CaptionName());
        paramxml::WriteFloat(e, "Value", item->Value());
        paramxml::WriteText(e, "Unit", item->ValueUnitStr());
        paramxml::WriteInt(e, "UnitCode", item->ValueUnitCode());
        paramxml::WriteInt(e, "Group", item->GroupID());
        ++written;
    }
    paramxml::WriteInt(block, "RecordCount", written);
    return written == FParamterTable->Count();
}

bool TPollingParameterHolder::GetParametersFromXMLNode(pugi::xml_node aXMLRoot, TPollingParamItems* aParameterTable,
                                                       const QString& aItemsRootName)
{
    using namespace paramxml;
    pugi::xml_node block = aXMLRoot && !aItemsRootName.isEmpty()
                               ? aXMLRoot.child(aItemsRootName.toUtf8().constData())
                               : pugi::xml_node();
    int expected = 0;
    // Leaving here keeps LastLoadedPNum as it was, whereas a wrong count below sets it to -1.
    if (!block || !ReadInt(block, "RecordCount", expected))
        return false;
    // Has no links or handlers, so filling it disturbs no listener of the target.
    TPollingParamItems temp;
    int read = 0;
    for (pugi::xml_node e = block.first_child(); e; e = e.next_sibling()) {
        // Skips XML comments and elements with other names; they do not count as records.
        if (e.type() != pugi::node_element || std::string_view(e.name()) != "Item")
            continue;
        int pid = 0, code = 0, group = 0;
        double value = 0;
        QString caption, unit;
        // All six fields are required. An incomplete item is passed over here and then makes the
        // count fall short.
        if (!ReadInt(e, "PID", pid) || !ReadText(e, "CaptionName", caption) || !ReadFloat(e, "Value", value)
            || !ReadText(e, "Unit", unit) || !ReadInt(e, "UnitCode", code) || !ReadInt(e, "Group", group))
            continue;
        // A repeated number is refused and not counted: a RecordCount of 3 with PIDs 7, 8, 7 reads
        // 2, and the load fails.
        if (temp.AddNewItem(pid, caption, value, code, unit, group))
            ++read;
    }
    if (read != expected) {
        FLastLoadedPNum = -1;
        return false;
    }
    // Set for a list passed in by the caller as well, not just for the own one.
    FLastLoadedPNum = read;
    (aParameterTable ? aParameterTable : FParamterTable.get())->Assign(&temp);
    return true;
}
