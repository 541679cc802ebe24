/*
 * Keeps lists of limit items, tests values against them and stores them as XML.
 * TLimitItemCollection holds the shared work: a switchable item factory, copying, and the frame of
 * writing and reading, while the two derived lists supply how one item is copied, written and
 * read. Reading fills a temporary list first and hands it to Assign, so a refused node leaves the
 * live list as it was. Changes arrive through Notify and Update, which set FModified and tell the
 * owning parameter item. Value checks stop at the first item that accepts the value.
 */
#include "core/LimitCollections.h"

using namespace paramxml;

namespace {

// A factory that creates the equal class while the collection asks for one.
TMyCollection::TItemFactory SwitchingFactory(bool& createEqual, TMyCollection::TItemFactory maxMin,
                                             TMyCollection::TItemFactory& equal)
{
    // The lambda holds references to the collection's own members, so a later change of
    // FCreateEqual or FEqualItemClass takes effect at the next Add(). Those members are
    // initialised after the base class that receives the lambda, so it may run only once they
    // exist. With an empty equal factory it falls back to the max/min one.
    return [&createEqual, maxMin, &equal](TMyCollection* c) {
        return createEqual && equal ? equal(c) : maxMin(c);
    };
}

QString CharText(QChar c)
{
    return QString(c);
}

} // namespace

// ---- TLimitItemCollection

template <class TItem>
TLimitItemCollection<TItem>::TLimitItemCollection(TPersistent* AOwner, TItemFactory ItemClass,
                                                  TItemFactory aEqualItemClass)
    : TMyOwnedCollection(AOwner, SwitchingFactory(FCreateEqual, ItemClass, FEqualItemClass))
    , FOwnerParamItem(dynamic_cast<ILimitOwnerParamItem*>(AOwner))
    , FEqualItemClass(std::move(aEqualItemClass))
{
}

// FCreateEqual is up just for the length of Add(), which makes the factory build the equal class.
// An item that comes back without equal mode, as the max/min fallback may give, is switched to it
// here, so the caller gets an equal-mode item or null.
template <class TItem>
TItem* TLimitItemCollection<TItem>::AddEqual()
{
    FCreateEqual = true;
    TItem* item = Add();
    FCreateEqual = false;
    if (item && !item->FEqModeOn) {
        item->FEqModeOn = true;
        item->DoChanged(false);
    }
    return item;
}

// The item is created at the end of the list and then moved to index, so notices raised by the
// addition see it in its first place.
template <class TItem>
TItem* TLimitItemCollection<TItem>::InsertEqual(int index)
{
    TItem* item = AddEqual();
    if (item)
        item->SetIndex(index);
    return item;
}

// Deletes from the front until the list is empty; the update bracket groups the notices of the
// single deletions.
template <class TItem>
void TLimitItemCollection<TItem>::DelAllItems()
{
    BeginUpdate();
    while (Count() > 0)
        Delete(0);
    EndUpdate();
}

template <class TItem>
bool TLimitItemCollection<TItem>::IsAnyCheckOn() const
{
    for (int i = 0; i < Count(); ++i)
        if (Items(i)->LimitCheckOn())
            return true;
    return false;
}

// Replaces the content with copies of the items in src. Clear() comes first, so src must not be
// this list; both Assign methods return early in that case.
template <class TItem>
bool TLimitItemCollection<TItem>::CopyItemsFrom(const TLimitItemCollection& src)
{
    Clear();
    bool ok = true;
    // The copy stands left of && so that it still runs after an earlier failure: if item 1 of 3
    // fails, item 2 is copied all the same and the result is false.
    for (int i = 0; i < src.Count(); ++i)
        ok = AddFromOtherItem(src.Items(i)) && ok;
    return ok;
}

// Writes the list's header values and then one "Item" child per item in list order. A failure part
// way leaves what was already written under aRoot, so the caller has to discard the node when this
// returns false.
template <class TItem>
bool TLimitItemCollection<TItem>::WriteItemsToXMLNode(pugi::xml_node aRoot, int aValueType) const
{
    if (!aRoot)
        return false;
    WriteInt(aRoot, "ValueType", aValueType);
    // The reader compares this count with the number of items it could read, so it has to match
    // the children appended below.
    WriteInt(aRoot, "ItemsCount", Count());
    WriteBool(aRoot, "Modified", FModified);
    for (int i = 0; i < Count(); ++i)
        if (!WriteItemToXMLNode(i, aRoot.append_child("Item")))
            return false;
    return true;
}

// Reads into temp and leaves this list untouched. The header must be complete and its ValueType
// must equal aValueType, so a list saved for one value type is not loaded into a list of another.
template <class TItem>
bool TLimitItemCollection<TItem>::ReadItemsFromXMLNode(pugi::xml_node aRoot, int aValueType,
                                                       TLimitItemCollection& temp) const
{
    int valueType = -1, itemsCount = 0;
    bool modified = false;
    if (!aRoot || !ReadInt(aRoot, "ValueType", valueType) || valueType != aValueType
        || !ReadInt(aRoot, "ItemsCount", itemsCount) || !ReadBool(aRoot, "Modified", modified))
        return false;
    int read = 0;
    // Children that are no readable item are passed over without being counted. The total decides:
    // with ItemsCount 3 and two readable items the whole list is refused, while a foreign element
    // beside three good items does no harm.
    for (pugi::xml_node child : aRoot.children()) {
        TItem* item = nullptr;
        if (temp.ReadItemFromXMLNode(child, item))
            ++read;
    }
    if (read != itemsCount)
        return false;
    // Set last, because the notices raised while temp is filled turn its flag on; the stored state
    // has to win.
    temp.SetModified(modified);
    return true;
}

// The template's bodies are in this source file, so the two item types in use are instantiated
// here for other units to link against. A list over a further item type needs its own line.
template class TLimitItemCollection<TBaseMaxMinEqLimitItem>;
template class TLimitItemCollection<TBaseVersionLimitMaxMinEqItem>;

// ---- TBaseMaxMinEqLimitItems

TBaseMaxMinEqLimitItems::TBaseMaxMinEqLimitItems(TPersistent* AOwner, TItemFactory ItemClass,
                                                 TMaxMinEqLimitValueType aValueType, TItemFactory aEqualItemClass)
    : TLimitItemCollection(AOwner, std::move(ItemClass), std::move(aEqualItemClass))
    , FMaxMinEqType(aValueType)
{
}

// Adds a copy of an item that may have another value type than this list: an integer max/min item
// copied into a float list stays an integer max/min item. Null is refused.
bool TBaseMaxMinEqLimitItems::AddFromOtherItem(const TBaseMaxMinEqLimitItem* aOtherItem)
{
    if (!aOtherItem)
        return false;
    // The new item's class follows the other item's value type and mode.
    std::unique_ptr<TBaseMaxMinEqLimitItems> sameType;
    TItemFactory factory;
    const bool eq = aOtherItem->EqModeOn();
    switch (aOtherItem->ValueType()) {
    case mmLvT_Float:
        factory = eq ? MakeItemFactory<TFloatParamEqualLimitItem>() : MakeItemFactory<TFloatParamMaxMinLimitItem>();
        break;
    case mmLvT_Integer:
        factory = eq ? MakeItemFactory<TIntegerParamEqualLimitItem>() : MakeItemFactory<TIntegerParamMaxMinLimitItem>();
        break;
    case mmLvT_Byte:
        factory = eq ? MakeItemFactory<TByteParamEqualLimitItem>() : MakeItemFactory<TByteParamMaxMinLimitItem>();
        break;
    case mmLvT_String:
        factory = eq ? MakeItemFactory<TStringParamEqualLimitItem>() : MakeItemFactory<TStringParamMaxMinLimitItem>();
        break;
    }
    // The wanted factory takes the place of the equal one for a single Add(), with FCreateEqual up
    // so that it is used, even for a max/min item. AddEqual() would not do here, since it forces
    // equal mode on what it creates. The list's own factory is put back before the copy starts.
    TItemFactory saved = std::exchange(FEqualItemClass, factory);
    FCreateEqual = true;
    TBaseMaxMinEqLimitItem* item = Add();
    FCreateEqual = false;
    FEqualItemClass = std::move(saved);
    return item && item->Assign(aOtherItem);
}

// Accepts a list of another value type too, but FMaxMinEqType stays that of this list. The result
// is false when an item could not be copied; the items that could be are kept.
bool TBaseMaxMinEqLimitItems::Assign(const TPersistent* source)
{
    const auto* src = dynamic_cast<const TBaseMaxMinEqLimitItems*>(source);
    if (!src)
        return TMyOwnedCollection::Assign(source);
    if (src == this)
        return true;
    BeginUpdate();
    const bool ok = CopyItemsFrom(*src);
    // The selection is copied before EndUpdate(), so a refresh of the owner set off by the closing
    // notice already checks against the new dependence value.
    FLastNotInLimitsSelectedItemIndex = src->FLastNotInLimitsSelectedItemIndex;
    FSelectedDependenceValueInFloat = src->FSelectedDependenceValueInFloat;
    FSelectedDependenceValueInStr = src->FSelectedDependenceValueInStr;
    FModified = src->FModified;
    EndUpdate();
    // The closing notices set the flag again; the source's state is what was asked for.
    FModified = src->FModified;
    return ok;
}

// Passing no item reports a change of the list as a whole. Through Update() this also sets
// FModified, so choosing another dependence value marks the list as modified.
void TBaseMaxMinEqLimitItems::AnnounceChanged()
{
    Update(nullptr);
}

// Does nothing for a string list, whose selection is set as text. For the others the number leads
// and the text is derived from it, and an unchanged value raises no notice.
void TBaseMaxMinEqLimitItems::SetSelectedDependenceValueInFloat(double value)
{
    if (FMaxMinEqType == mmLvT_String || FSelectedDependenceValueInFloat == value)
        return;
    FSelectedDependenceValueInFloat = value;
    FSelectedDependenceValueInStr = FloatToDotStr(value);
    AnnounceChanged();
}

QString TBaseMaxMinEqLimitItems::SelectedDependenceValueInStr() const
{
    return FMaxMinEqType == mmLvT_String ? FSelectedDependenceValueInStr : FloatToDotStr(FSelectedDependenceValueInFloat);
}

// In a numeric list the text is parsed and passed on as a number, and text that is no number is
// ignored. A string list keeps the text itself and sets the number beside it: "12" gives 12, "abc"
// gives -1.
void TBaseMaxMinEqLimitItems::SetSelectedDependenceValueInStr(const QString& value)
{
    if (value == FSelectedDependenceValueInStr)
        return;
    double number = 0;
    const bool isNumber = DotStrToFloat(value, number);
    if (FMaxMinEqType != mmLvT_String) {
        if (isNumber)
            SetSelectedDependenceValueInFloat(number);
        return;
    }
    FSelectedDependenceValueInStr = value;
    FSelectedDependenceValueInFloat = isNumber ? number : -1;
    AnnounceChanged();
}

bool TBaseMaxMinEqLimitItems::DependenceModeInForce() const
{
    return FOwnerParamItem && FOwnerParamItem->ValueLimitsDependenceInForce();
}

// Numbers are compared exactly, without a tolerance, so the selected value must be the very same
// double as the item's. String lists compare the text, with regard to case.
bool TBaseMaxMinEqLimitItems::DependenceMatches(const TBaseMaxMinEqLimitItem* item) const
{
    if (FMaxMinEqType == mmLvT_String)
        return item->DependenceValueInStr() == FSelectedDependenceValueInStr;
    return item->DependenceValueInFloat() == FSelectedDependenceValueInFloat;
}

// Items are alternatives: one that accepts the value is enough. Without dependence the result
// starts as true, so a list with no switched-on item accepts everything. With dependence in force
// and items present it starts as false, so a value that no item covers is refused.
bool TBaseMaxMinEqLimitItems::CheckPasses(const std::function<bool(TBaseMaxMinEqLimitItem*)>& check)
{
    const bool dependence = DependenceModeInForce();
    bool result = !(dependence && Count() > 0);
    // Holds the last item that refused the value, or -1. It is not reset when a later item
    // accepts: if item 0 refuses and item 1 accepts, the result is true and the index stays 0.
    FLastNotInLimitsSelectedItemIndex = -1;
    auto pass = [&](auto considered) {
        for (int i = 0; i < Count(); ++i) {
            TBaseMaxMinEqLimitItem* item = Items(i);
            if (!item->LimitCheckOn() || !considered(item))
                continue;
            if (check(item)) {
                result = true;
                return;
            }
            result = false;
            FLastNotInLimitsSelectedItemIndex = i;
        }
    };
    // The first round takes the items bound to the selected dependence value, or, without
    // dependence, all switched-on items.
    pass([&](TBaseMaxMinEqLimitItem* item) {
        return !dependence || (item->DependenceModeEnabled() && DependenceMatches(item));
    });
    // Items without a dependence value of their own serve as the general limits. They are asked
    // when no bound item accepted the value, whether bound items refused it or none matched.
    if (!result && dependence)
        pass([](TBaseMaxMinEqLimitItem* item) { return !item->DependenceModeEnabled(); });
    return result;
}

// An item that is not numeric, which AddFromOtherItem can bring into the list, counts as refusing
// the value and is not skipped. The text overload treats items that are not string items the same
// way.
bool TBaseMaxMinEqLimitItems::IsValueInLimits(double aValue, uint8_t aValueUnitCode)
{
    return CheckPasses([&](TBaseMaxMinEqLimitItem* item) {
        auto* numeric = dynamic_cast<TNumTypeMaxMinLimitItem*>(item);
        return numeric && numeric->DoIsValueInLimit(aValueUnitCode, aValue);
    });
}

bool TBaseMaxMinEqLimitItems::IsValueInLimits(const QString& aValue)
{
    return CheckPasses([&](TBaseMaxMinEqLimitItem* item) {
        auto* text = dynamic_cast<TStringParamMaxMinLimitItem*>(item);
        return text && text->DoIsValueInLimit(aValue);
    });
}

// Offers the items to first in list order and stops when it returns true; the callback itself
// fills the caller's output. LimitCheckOn is not looked at here, and with dependence in force
// there is no second round over the general limits as in CheckPasses.
template <class FFirst>
bool TBaseMaxMinEqLimitItems::FirstLimit(FFirst first) const
{
    const bool dependence = DependenceModeInForce();
    for (int i = 0; i < Count(); ++i) {
        TBaseMaxMinEqLimitItem* item = Items(i);
        if (dependence
            && (!item->DependenceModeEnabled() || item->DependenceValueInFloat() != FSelectedDependenceValueInFloat))
            continue;
        if (first(item))
            return true;
    }
    return false;
}

bool TBaseMaxMinEqLimitItems::GetFirstLimitInOkValue(double& aOkValue, uint8_t& aOkValueUnitCode)
{
    return FirstLimit([&](TBaseMaxMinEqLimitItem* item) {
        auto* numeric = dynamic_cast<TNumTypeMaxMinLimitItem*>(item);
        return numeric && numeric->DoGetFirstLimitInValue(aOkValue, aOkValueUnitCode);
    });
}

bool TBaseMaxMinEqLimitItems::GetFirstLimitInOkValue(QString& aOkValue)
{
    return FirstLimit([&](TBaseMaxMinEqLimitItem* item) {
        auto* text = dynamic_cast<TStringParamMaxMinLimitItem*>(item);
        return text && text->DoGetFirstLimitInValue(aOkValue);
    });
}

// The flag is set and the owner refreshed before the base class passes the notice on, so whoever
// hears of it there finds the owner's states already renewed. Update() keeps the same order.
void TBaseMaxMinEqLimitItems::Notify(TMyCollectionItem* item, TCollectionNotification action)
{
    FModified = true;
    if (FOwnerParamItem)
        FOwnerParamItem->RefreshValueStatesIfLimitsOn();
    TMyOwnedCollection::Notify(item, action);
}

void TBaseMaxMinEqLimitItems::Update(TMyCollectionItem* item)
{
    FModified = true;
    if (FOwnerParamItem)
        FOwnerParamItem->RefreshValueStatesIfLimitsOn();
    TMyOwnedCollection::Update(item);
}

// Writes one item as the attributes that ReadItemFromXMLNode expects; a name changed here must
// change there too. ID and NoIndex carry the same number, and the reader takes NoIndex.
bool TBaseMaxMinEqLimitItems::WriteItemToXMLNode(int index, pugi::xml_node element) const
{
    const TBaseMaxMinEqLimitItem* item = Items(index);
    if (!item || !element)
        return false;
    WriteInt(element, "ID", item->NoIndex());
    WriteInt(element, "NoIndex", item->NoIndex());
    WriteInt(element, "ValueType", item->ValueType());
    WriteText(element, "LimitCaption", item->LimitCaption());
    WriteBool(element, "EqModeOn", item->EqModeOn());
    WriteBool(element, "LimitCheckOnEnabled", item->LimitCheckOnEnabled());
    WriteBool(element, "LimitCheckOn", item->LimitCheckOn());
    WriteBool(element, "AutoConvertAtUnitCodeOn", item->AutoConvertAtUnitCodeOn());
    WriteBool(element, "DependenceModeOn", item->DependenceModeEnabled());
    WriteFloat(element, "DependenceValueInFloat", item->DependenceValueInFloat());
    WriteText(element, "DependenceValueInStr", item->DependenceValueInStr());
    if (const auto* n = dynamic_cast<const TNumTypeMaxMinLimitItem*>(item)) {
        WriteBool(element, "CheckUnitCodeOn", n->CheckUnitCodeOn());
        WriteBool(element, "MaxValueCheckOn", n->MaxValueCheckOn());
        WriteInt(element, "MaxValueUnitCode", n->MaxValueUnitCode());
        WriteBool(element, "MinValueCheckOn", n->MinValueCheckOn());
        WriteInt(element, "MinValueUnitCode", n->MinValueUnitCode());
        // Bounds are held as double for all numeric types, so integer and byte items are cut to
        // whole numbers of their type before they are written.
        auto writeBound = [&](const char* name, double v) {
            if (item->ValueType() == mmLvT_Integer)
                WriteInt(element, name, TIntegerParamMaxMinLimitItem::Truncated(v));
            else if (item->ValueType() == mmLvT_Byte)
                WriteInt(element, name, TByteParamMaxMinLimitItem::Truncated(v));
            else
                WriteFloat(element, name, v);
        };
        // An equal-mode item keeps its value in the maximum, so that one bound and its unit code
        // are stored under the Equal names and no minimum is written.
        if (item->EqModeOn()) {
            writeBound("EqualValue", n->MaxValueInFloat());
            WriteInt(element, "EqualValueUnitCode", n->MaxValueUnitCode());
        } else {
            writeBound("MaxValue", n->MaxValueInFloat());
            writeBound("MinValue", n->MinValueInFloat());
        }
    } else if (const auto* s = dynamic_cast<const TStringParamMaxMinLimitItem*>(item)) {
        WriteBool(element, "MaxValueCheckOn", s->MaxValueCheckOn());
        WriteBool(element, "MinValueCheckOn", s->MinValueCheckOn());
        // The class decides here, not EqModeOn, because only the equal class holds a whole text; a
        // max/min string item has single characters as its bounds. ReadStringPart makes the same
        // choice by class.
        if (const auto* e = dynamic_cast<const TStringParamEqualLimitItem*>(item))
            WriteText(element, "EqualValue", e->EqualValue());
        else {
            WriteText(element, "MaxValue", CharText(s->MaxValue()));
            WriteText(element, "MinValue", CharText(s->MinValue()));
        }
    }
    return true;
}

bool TBaseMaxMinEqLimitItems::AddMaxMinEqLimitItemsToXMLNode(pugi::xml_node aRoot) const
{
    return WriteItemsToXMLNode(aRoot, FMaxMinEqType);
}

namespace {

// The item must already be in its final mode, as EqModeOn() selects which values are expected.
// Unit codes are read as int and checked for 0 to 255 before the cast, since 256 would otherwise
// turn into 0.
bool ReadNumericPart(pugi::xml_node e, TNumTypeMaxMinLimitItem& n)
{
    bool checkUnit = false, maxOn = false, minOn = false;
    int maxCode = 0, minCode = 0;
    if (!ReadBool(e, "CheckUnitCodeOn", checkUnit) || !ReadBool(e, "MaxValueCheckOn", maxOn)
        || !ReadInt(e, "MaxValueUnitCode", maxCode) || !ReadBool(e, "MinValueCheckOn", minOn)
        || !ReadInt(e, "MinValueUnitCode", minCode) || maxCode < 0 || maxCode > 255 || minCode < 0 || minCode > 255)
        return false;
    n.SetCheckUnitCodeOn(checkUnit);
    n.SetMaxValueCheckOn(maxOn);
    n.SetMinValueCheckOn(minOn);
    n.SetMaxValueUnitCode(static_cast<uint8_t>(maxCode));
    n.SetMinValueUnitCode(static_cast<uint8_t>(minCode));
    if (n.EqModeOn()) {
        double eq = 0;
        int eqCode = 0;
        if (!ReadFloat(e, "EqualValue", eq) || !ReadInt(e, "EqualValueUnitCode", eqCode) || eqCode < 0 || eqCode > 255)
            return false;
        // The counterpart of the writer: the equal value goes into the maximum. EqualValueUnitCode
        // is set after MaxValueUnitCode and so replaces it where the two differ.
        n.SetMaxValueInFloat(eq);
        n.SetMaxValueUnitCode(static_cast<uint8_t>(eqCode));
        return true;
    }
    double maxV = 0, minV = 0;
    if (!ReadFloat(e, "MaxValue", maxV) || !ReadFloat(e, "MinValue", minV))
        return false;
    // Integer and byte bounds are whole numbers.
    if (n.ValueType() == mmLvT_Integer) {
        maxV = TIntegerParamMaxMinLimitItem::Truncated(maxV);
        minV = TIntegerParamMaxMinLimitItem::Truncated(minV);
    } else if (n.ValueType() == mmLvT_Byte) {
        maxV = TByteParamMaxMinLimitItem::Truncated(maxV);
        minV = TByteParamMaxMinLimitItem::Truncated(minV);
    }
    n.SetMaxValueInFloat(maxV);
    n.SetMinValueInFloat(minV);
    return true;
}

// Bounds of a max/min item are one character each: from "Zebra" only "Z" is taken. An empty text
// is refused, because at(0) needs at least one character.
bool ReadStringPart(pugi::xml_node e, TStringParamMaxMinLimitItem& s)
{
    bool maxOn = false, minOn = false;
    if (!ReadBool(e, "MaxValueCheckOn", maxOn) || !ReadBool(e, "MinValueCheckOn", minOn))
        return false;
    s.SetMaxValueCheckOn(maxOn);
    s.SetMinValueCheckOn(minOn);
    if (auto* eq = dynamic_cast<TStringParamEqualLimitItem*>(&s)) {
        QString text;
        if (!ReadText(e, "EqualValue", text))
            return false;
        eq->SetEqualValue(text);
        return true;
    }
    QString maxT, minT;
    if (!ReadText(e, "MaxValue", maxT) || !ReadText(e, "MinValue", minT) || maxT.isEmpty() || minT.isEmpty())
        return false;
    s.SetMaxValue(maxT.at(0));
    s.SetMinValue(minT.at(0));
    return true;
}

} // namespace

// Fills the item passed in, or creates one when item is null. False can also come after the item
// was added and partly filled, which is why the list is read into a temporary one.
bool TBaseMaxMinEqLimitItems::ReadItemFromXMLNode(pugi::xml_node e, TBaseMaxMinEqLimitItem*& item)
{
    if (e.type() != pugi::node_element || std::string_view(e.name()) != "Item")
        return false;
    bool eqMode = false;
    if (!ReadBool(e, "EqModeOn", eqMode))
        return false;
    // The mode is read before anything else because it picks the class to create, and the class in
    // turn decides which values are read below.
    if (!item)
        item = eqMode ? AddEqual() : Add();
    if (!item)
        return false;
    bool ok = true;
    if (auto* n = dynamic_cast<TNumTypeMaxMinLimitItem*>(item))
        ok = ReadNumericPart(e, *n);
    else if (auto* s = dynamic_cast<TStringParamMaxMinLimitItem*>(item))
        ok = ReadStringPart(e, *s);
    int noIndex = 0;
    bool enabled = true, checkOn = false;
    if (!ok || !ReadInt(e, "NoIndex", noIndex) || !ReadBool(e, "LimitCheckOnEnabled", enabled)
        || !ReadBool(e, "LimitCheckOn", checkOn))
        return false;
    item->SetNoIndex(noIndex);
    item->SetLimitCheckOnEnabled(enabled);
    item->SetLimitCheckOn(checkOn);
    bool autoConvert = true;
    // This attribute may be absent, and the item then keeps the setting it was created with. If it
    // is present but unreadable, the item is refused.
    if (e.attribute("AutoConvertAtUnitCodeOn")) {
        if (!ReadBool(e, "AutoConvertAtUnitCodeOn", autoConvert))
            return false;
        item->SetAutoConvertAtUnitCodeOn(autoConvert);
    }
    // The dependence values and the caption form one optional group, recognised by its first
    // attribute. A node without it is accepted and leaves the four properties alone; a node with
    // it must have the other three as well.
    if (e.attribute("DependenceModeOn")) {
        bool depOn = false;
        double depFloat = -1;
        QString depStr, caption;
        if (!ReadBool(e, "DependenceModeOn", depOn) || !ReadFloat(e, "DependenceValueInFloat", depFloat)
            || !ReadText(e, "DependenceValueInStr", depStr) || !ReadText(e, "LimitCaption", caption))
            return false;
        item->SetDependenceModeEnabled(depOn);
        item->SetDependenceValueInFloat(depFloat);
        item->SetDependenceValueInStr(depStr);
        item->SetLimitCaption(caption);
    }
    return true;
}

// The caller owns the list returned. Float also serves as the default, so a value outside the
// enumeration gives a float list and not null.
std::unique_ptr<TBaseMaxMinEqLimitItems> CreateMaxMinEqLimitItems(TPersistent* AOwner, TMaxMinEqLimitValueType aType)
{
    switch (aType) {
    case mmLvT_Integer:
        return std::make_unique<TIntegerParamMaxMinEqLimitItems>(AOwner);
    case mmLvT_Byte:
        return std::make_unique<TByteParamMaxMinEqLimitItems>(AOwner);
    case mmLvT_String:
        return std::make_unique<TStringParamMaxMinEqLimitItems>(AOwner);
    default:
        return std::make_unique<TFloatParamMaxMinEqLimitItems>(AOwner);
    }
}

// Loads the list as a whole or not at all where reading is concerned: Assign() runs after the
// complete node was accepted. The temporary list has this one as its owner and lives until the
// return.
bool TBaseMaxMinEqLimitItems::GetMaxMinEqLimitItemsFromXMLNode(pugi::xml_node aRoot)
{
    std::unique_ptr<TBaseMaxMinEqLimitItems> temp = CreateMaxMinEqLimitItems(this, FMaxMinEqType);
    if (!ReadItemsFromXMLNode(aRoot, FMaxMinEqType, *temp))
        return false;
    // The selection and the last refused index are not part of the XML. Assign() copies them from
    // its source, so they are handed to temp first; otherwise loading would reset them.
    temp->FSelectedDependenceValueInFloat = FSelectedDependenceValueInFloat;
    temp->FSelectedDependenceValueInStr = FSelectedDependenceValueInStr;
    temp->FLastNotInLimitsSelectedItemIndex = FLastNotInLimitsSelectedItemIndex;
    return Assign(temp.get());
}

// ---- TBaseVersionLimitMaxMinEqItems

TBaseVersionLimitMaxMinEqItems::TBaseVersionLimitMaxMinEqItems(TPersistent* AOwner, TItemFactory ItemClass,
                                                               TItemFactory aEqualItemClass)
    : TLimitItemCollection(AOwner, std::move(ItemClass), std::move(aEqualItemClass))
{
}

// The list's own two factories cover the items it can copy, so AddEqual() or Add() is enough and
// no factory has to be swapped in.
bool TBaseVersionLimitMaxMinEqItems::AddFromOtherItem(const TBaseVersionLimitMaxMinEqItem* aOtherItem)
{
    if (!aOtherItem)
        return false;
    TBaseVersionLimitMaxMinEqItem* item = aOtherItem->EqModeOn() ? AddEqual() : Add();
    return item && item->Assign(aOtherItem);
}

// FModified is set after EndUpdate(), because the notices raised by the copying go through
// AnnounceChanged() and turn it on.
bool TBaseVersionLimitMaxMinEqItems::Assign(const TPersistent* source)
{
    const auto* src = dynamic_cast<const TBaseVersionLimitMaxMinEqItems*>(source);
    if (!src)
        return TMyOwnedCollection::Assign(source);
    if (src == this)
        return true;
    BeginUpdate();
    const bool ok = CopyItemsFrom(*src);
    EndUpdate();
    FModified = src->FModified;
    return ok;
}

// An empty list accepts any value. A list whose items are all switched off accepts none, unlike
// TBaseMaxMinEqLimitItems without dependence, since here the result turns true only through a
// switched-on item.
bool TBaseVersionLimitMaxMinEqItems::Scan(uint32_t aValue, bool editable)
{
    bool result = Count() == 0;
    for (int i = 0; i < Count() && !result; ++i) {
        TBaseVersionLimitMaxMinEqItem* item = Items(i);
        if (item->LimitCheckOn())
            result = editable ? item->IsValueInLimitEditable(aValue) : item->IsValueInLimitUseable(aValue);
    }
    return result;
}

bool TBaseVersionLimitMaxMinEqItems::IsValueInLimitsUseable(uint32_t aValue)
{
    return Scan(aValue, false);
}

bool TBaseVersionLimitMaxMinEqItems::IsValueInLimitsEditable(uint32_t aValue)
{
    return Scan(aValue, true);
}

// Marks the list and tells the owner; an owner that does not implement ILimitOwnerParamItem gives
// a null pointer here and is not told. Both Notify() and Update() pass through this method.
void TBaseVersionLimitMaxMinEqItems::AnnounceChanged()
{
    FModified = true;
    if (FOwnerParamItem)
        FOwnerParamItem->VersionLimitsChanged();
}

void TBaseVersionLimitMaxMinEqItems::Notify(TMyCollectionItem* item, TCollectionNotification action)
{
    AnnounceChanged();
    TMyOwnedCollection::Notify(item, action);
}

void TBaseVersionLimitMaxMinEqItems::Update(TMyCollectionItem* item)
{
    AnnounceChanged();
    TMyOwnedCollection::Update(item);
}

// Returns false for an item that is not a TNumTypeVersionLimitMaxMinItem, which makes the writing
// of the whole list fail. In equal mode the maximum holds the value, as in the other list.
bool TBaseVersionLimitMaxMinEqItems::WriteItemToXMLNode(int index, pugi::xml_node e) const
{
    const auto* item = dynamic_cast<const TNumTypeVersionLimitMaxMinItem*>(Items(index));
    if (!item || !e)
        return false;
    WriteInt(e, "ID", item->NoIndex());
    WriteInt(e, "NoIndex", item->NoIndex());
    WriteInt(e, "ValueType", 0);
    WriteText(e, "LimitCaption", item->LimitCaption());
    WriteBool(e, "EqModeOn", item->EqModeOn());
    WriteBool(e, "LimitCheckOnEnabled", item->LimitCheckOnEnabled());
    WriteBool(e, "LimitCheckOn", item->LimitCheckOn());
    WriteBool(e, "Useable", item->Useable());
    WriteBool(e, "Editable", item->Editable());
    WriteBool(e, "MaxValueCheckOn", item->MaxValueCheckOn());
    WriteBool(e, "MinValueCheckOn", item->MinValueCheckOn());
    if (item->EqModeOn())
        WriteInt(e, "EqualValue", item->MaxValue());
    else {
        WriteInt(e, "MaxValue", item->MaxValue());
        WriteInt(e, "MinValue", item->MinValue());
    }
    return true;
}

// Version lists have no value type of their own; the 0 written here is the one
// GetMaxMinEqLimitItemsFromXMLNode asks for when reading.
bool TBaseVersionLimitMaxMinEqItems::AddMaxMinEqLimitItemsToXMLNode(pugi::xml_node aRoot) const
{
    return WriteItemsToXMLNode(aRoot, 0);
}

// Unlike the reader of the other list, it requires the caption and has no optional group. The
// values are collected in locals and set once the last one was read, so a refused node leaves a
// new item with the values it was created with.
bool TBaseVersionLimitMaxMinEqItems::ReadItemFromXMLNode(pugi::xml_node e, TBaseVersionLimitMaxMinEqItem*& item)
{
    if (e.type() != pugi::node_element || std::string_view(e.name()) != "Item")
        return false;
    bool eqMode = false;
    if (!ReadBool(e, "EqModeOn", eqMode))
        return false;
    if (!item)
        item = eqMode ? AddEqual() : Add();
    auto* n = dynamic_cast<TNumTypeVersionLimitMaxMinItem*>(item);
    if (!n)
        return false;
    bool maxOn = false, minOn = false, enabled = true, checkOn = false, useable = true, editable = true;
    qint64 maxV = 0, minV = 0;
    int noIndex = 0;
    QString caption;
    if (!ReadBool(e, "MaxValueCheckOn", maxOn) || !ReadBool(e, "MinValueCheckOn", minOn))
        return false;
    // Read as 64 bits so that the upper half of the unsigned range fits. The cast below then maps
    // both -1 and 4294967295 to 4294967295, so either spelling of such a number loads alike.
    if (eqMode ? !ReadInt64(e, "EqualValue", maxV) : (!ReadInt64(e, "MaxValue", maxV) || !ReadInt64(e, "MinValue", minV)))
        return false;
    if (!ReadInt(e, "NoIndex", noIndex) || !ReadBool(e, "LimitCheckOnEnabled", enabled)
        || !ReadBool(e, "LimitCheckOn", checkOn) || !ReadText(e, "LimitCaption", caption)
        || !ReadBool(e, "Useable", useable) || !ReadBool(e, "Editable", editable))
        return false;
    n->SetMaxValueCheckOn(maxOn);
    n->SetMinValueCheckOn(minOn);
    // Stored as their low 32 bits.
    n->SetMaxValue(static_cast<uint32_t>(maxV));
    if (!eqMode)
        n->SetMinValue(static_cast<uint32_t>(minV));
    n->SetNoIndex(noIndex);
    n->SetLimitCheckOnEnabled(enabled);
    n->SetLimitCheckOn(checkOn);
    n->SetLimitCaption(caption);
    n->SetUseable(useable);
    n->SetEditable(editable);
    return true;
}

// The && keeps the order: Assign() replaces the live items only after temp was read in full.
bool TBaseVersionLimitMaxMinEqItems::GetMaxMinEqLimitItemsFromXMLNode(pugi::xml_node aRoot)
{
    TVersionLimitMaxMinEqItems temp(this);
    return ReadItemsFromXMLNode(aRoot, 0, temp) && Assign(&temp);
}
