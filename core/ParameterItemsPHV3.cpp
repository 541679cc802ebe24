/*
 * Keeps an ordered collection of typed parameter items and, beside it, a set of real parameters
 * that gathers the items sharing a parameter number, such as the digits of a segmented value. New
 * items pass through Add, which checks id, number and segment and then lets the creation callback
 * build the object from two fields it has just filled in. Notify and Update carry additions,
 * removals and changes on to the real parameters, the time stamps and the listeners. Lookups share
 * FindFirst and the bulk marks share Mark. Wider edits run between BeginUpdate and EndUpdate, and
 * DoChanged stays silent while such a bracket is open.
 */
#include "core/ParameterItemsPHV3.h"

#include "core/HARTUnitCodeTable.h"
#include "core/TextFormat.h"
#include "core/ValueConvert.h"

#include <QDebug>
#include <limits>

namespace {

// Returns null for a class it does not know, and Add then gives up without touching the item.
TMyCollectionItem* CreateItem(TMyCollection* c, TParamItemClass cls, int32_t id)
{
    switch (cls) {
    case TParamItemClass::TFloatParamItem:
        return new TFloatParamItem(c, id);
    case TParamItemClass::TIntegerParamItem:
        return new TIntegerParamItem(c, id);
    case TParamItemClass::TByteParamItem:
        return new TByteParamItem(c, id);
    case TParamItemClass::TStringParamItem:
        return new TStringParamItem(c, id);
    default:
        return nullptr;
    }
}

bool IsDigitSegment(TParamSegmentedType s)
{
    // Relies on the four digit segments being consecutive enum values from A to D. Other methods
    // rely on the same order when they compute pst_SegmentedA plus a digit index.
    return s >= pst_SegmentedA && s <= pst_SegmentedD;
}

} // namespace

// The callback captures this and reads FNewClass and FNewID only when it runs, so both must be set
// before each creation. Add fills them in just before it calls TMyCollection::Add.
TParameterItemsPHV3::TParameterItemsPHV3(TPersistent* owner)
    : TTypedCollection(owner, [this](TMyCollection* c) { return CreateItem(c, FNewClass, FNewID); })
    , FRealParamItems(std::make_unique<TRealParamItems>(this))
{
    FDecimalSeparator = SystemDecimalSeparator();
}

TParameterItemsPHV3::~TParameterItemsPHV3()
{
    // Listeners hear of the destruction first, while the items still exist. Clear has to come
    // before the reset, because a removal notice ends in Notify, which dereferences
    // FRealParamItems.
    FEventLinks.Notify(&TBaseEventLink::OnBeforeDestroy, this);
    Clear();
    FRealParamItems.reset();
}

void TParameterItemsPHV3::SetEnabled(bool value)
{
    // Setting the current value again raises no event.
    if (FEnabled == value)
        return;
    FEnabled = value;
    FEventLinks.Notify(&TBaseEventLink::OnEnabledStateChanged, this);
    CallNotify(OnEnabledStateChanged, this);
}

// ---- units

TCustomUnitCodeTableComp* TParameterItemsPHV3::UnitCodeTableComp() const
{
    // The cast gives null both for an empty pointer and for an object of another class, so callers
    // see a single "no table" case.
    return dynamic_cast<TCustomUnitCodeTableComp*>(FMyUnitCodeToUnitConverter.data());
}

void TParameterItemsPHV3::SetUnitCodeTableComp(TCustomUnitCodeTableComp* value)
{
    if (UnitCodeTableComp() == value)
        return;
    FMyUnitCodeToUnitConverter = value;
    BeginUpdate();
    // Items hold their own reference to the table, so those already present must be told. Later
    // ones receive it in Add.
    for (int i = 0; i < Count(); ++i)
        GetItem(i)->SetUnitCodeTableComp(value);
    EndUpdate();
}

THARTValueConverter* TParameterItemsPHV3::ValueConverterComp() const
{
    return dynamic_cast<THARTValueConverter*>(FMyValueConverter.data());
}

void TParameterItemsPHV3::SetValueConverterComp(THARTValueConverter* value)
{
    if (ValueConverterComp() == value)
        return;
    FMyValueConverter = value;
    BeginUpdate();
    for (int i = 0; i < Count(); ++i)
        GetItem(i)->SetValueConverterComp(value);
    EndUpdate();
}

void TParameterItemsPHV3::SetAllAutoValueConvertEnabledByUnitCode(bool aEnabled)
{
    // There is no early return for an unchanged flag: items carry their own copy, which may differ
    // from the collection's, and this call brings them all back in line.
    FAutoValueConvertEnabled = aEnabled;
    for (int i = 0; i < Count(); ++i)
        GetItem(i)->SetAutoValueConvertEnabledByUnitCode(aEnabled);
}

// ---- adding

void TParameterItemsPHV3::Refuse(const QString& message)
{
    // Stored ahead of the call, so the text is in place whatever Error does next.
    FLastErrorText = message;
    Error(message, 0);
}

// Tells whether a parameter number is already taken for the given segment. A whole parameter
// clashes with any item of that number, while a digit clashes with the same digit or with a whole
// parameter. If number 7 has only digit A, then adding digit B passes, but adding digit A again or
// an unsegmented 7 is a conflict. An undefined segment never conflicts.
bool TParameterItemsPHV3::Conflicts(int32_t aParamNumberID, TParamSegmentedType aSegmentType) const
{
    if (aSegmentType == pst_NotDefined)
        return false;
    return FindFirst([&](const TBaseParamItem* i) {
               if (i->ParameterNumberID() != aParamNumberID)
                   return false;
               if (aSegmentType == pst_NotSegmented)
                   return true;
               return IsDigitSegment(aSegmentType)
                      && (i->ParameterSegmentedType() == aSegmentType
                          || i->ParameterSegmentedType() == pst_NotSegmented);
           })
           != nullptr;
}

TBaseParamItem* TParameterItemsPHV3::Add(int32_t aParamID, TRParamType aRealType, TParamSegmentedType aSegmentType,
                                         int32_t aParamNumberID)
{
    // Cleared on each attempt, so a text found afterwards belongs to the latest Add.
    FLastErrorText.clear();
    // An id already in use is refused under every duplicates setting; the setting only decides
    // whether the refusal is reported. A value of -1 is always refused quietly, which covers the
    // -1 that GetNextFreeParamID returns when it runs out of ids.
    if (ItemIsExist(aParamID) || aParamID < 0 || aParamNumberID < 0) {
        if (aParamID != -1 && aParamNumberID != -1 && FDuplicates == dupError)
            Refuse(QStringLiteral("Already exist in this item ID (PID = %1)").arg(aParamID));
        return nullptr;
    }
    // Unlike the id, a repeated number is allowed under dupAccept. Under dupError the refusal is
    // reported, and under any other setting the caller just gets null.
    if (FDuplicates != dupAccept && Conflicts(aParamNumberID, aSegmentType)) {
        if (FDuplicates == dupError)
            Refuse(QStringLiteral("Already exist in this item ID (ParameterNumberID = %1)").arg(aParamNumberID));
        return nullptr;
    }
    // A segmented kind makes sense only for one of the digits A to D, so it is refused together
    // with a whole or undefined segment. Kinds outside the enum range are refused here too, before
    // anything is created.
    if (aRealType < ptype_Float || aRealType > ptype_Segmented_D_C_BA
        || (IsSegmentedRealType(aRealType) && !IsDigitSegment(aSegmentType)))
        return nullptr;
    FNewClass = GetParamItemClassByRealType(aRealType);
    FNewID = aParamID;
    // Inside the new item's bracket until it is described, so the real
    // parameters see it once, whole.
    auto* item = static_cast<TBaseParamItem*>(TMyCollection::Add());
    if (!item)
        return nullptr;
    // The search for the next free id starts from here, so adding id 100 by hand makes 101 the
    // next candidate.
    FLastParamID = aParamID;
    item->BeginUpdate();
    item->SetParameterNumberID(aParamNumberID);
    // The collection-wide settings are copied in here because their setters reach only the items
    // present at the time of the call.
    item->SetUnitCodeTableComp(UnitCodeTableComp());
    item->SetValueConverterComp(ValueConverterComp());
    item->SetAutoValueConvertEnabledByUnitCode(FAutoValueConvertEnabled);
    item->SetDecimalSeparator(FDecimalSeparator);
    item->SetParameterSegmentedType(aSegmentType);
    item->SetUsed(true);
    item->SetRealParamTypeValue(aRealType);
    item->EndUpdate();
    return item;
}

TBaseParamItem* TParameterItemsPHV3::Add(TRParamType aRealType, int32_t aParamNumberID,
                                         TParamSegmentedType aSegmentType)
{
    return Add(GetNextFreeParamID(), aRealType, aSegmentType, aParamNumberID);
}

TBaseParamItem* TParameterItemsPHV3::Insert(int aIndex, int32_t aParamID, TRParamType aRealType,
                                            TParamSegmentedType aSegmentType, int32_t aParamNumberID)
{
    // Appends first, so all the checks of Add apply, and then moves the item. A refused add leaves
    // the order untouched.
    TBaseParamItem* item = Add(aParamID, aRealType, aSegmentType, aParamNumberID);
    if (item)
        item->SetIndex(aIndex);
    return item;
}

TBaseParamItem* TParameterItemsPHV3::Insert(int aIndex, TRParamType aRealType, int32_t aParamNumberID,
                                            TParamSegmentedType aSegmentType)
{
    return Insert(aIndex, GetNextFreeParamID(), aRealType, aSegmentType, aParamNumberID);
}

TBaseParamItem* TParameterItemsPHV3::AddFromOtherItem(const TBaseParamItem* aOtherItem)
{
    if (!aOtherItem)
        return nullptr;
    // Digit items keep their segmented kind. For the others the kind is rebuilt from the value
    // type, so a whole item always arrives as plain float, integer, byte or string.
    TRParamType kind = aOtherItem->RealParamTypeValue();
    if (!IsDigitSegment(aOtherItem->ParameterSegmentedType())) {
        // Indexed directly by the value type, so the order of this table must match the order of
        // the pvt_ enum.
        static const TRParamType kByValueType[] = {ptype_Float, ptype_Integer, ptype_Byte, ptype_String};
        kind = kByValueType[aOtherItem->ParameterType()];
    }
    // The copy keeps the source's id, so the call fails if this collection already uses that id,
    // which includes copying an item within its own collection.
    TBaseParamItem* item = Add(aOtherItem->ParameterID(), kind, aOtherItem->ParameterSegmentedType(),
                               aOtherItem->ParameterNumberID());
    if (!item)
        return nullptr;
    item->Assign(aOtherItem);
    // Applied after Assign, so this collection's flag wins over whatever Assign took from the
    // source.
    item->SetAutoValueConvertEnabledByUnitCode(FAutoValueConvertEnabled);
    return item;
}

void TParameterItemsPHV3::DelAllItems()
{
    BeginUpdate();
    Clear();
    EndUpdate();
}

void TParameterItemsPHV3::DelAllSelectedItems()
{
    BeginUpdate();
    // Runs backwards because a deletion shifts the later items down and a forward loop would skip
    // one.
    for (int i = Count() - 1; i >= 0; --i)
        if (GetItem(i)->Selected())
            Delete(i);
    EndUpdate();
}

// Creates the items for a new parameter and returns the real parameter that groups them. The real
// parameter is not built here: it comes into being as the items are registered, which is why it is
// looked up by number afterwards. The digits are ignored for a kind that is not segmented.
TRealParamItem* TParameterItemsPHV3::AddNewParameters(int32_t aParamNumberID, TRParamType aRealType,
                                                      TParamDigits aDigits)
{
    if (aParamNumberID == -1)
        return nullptr;
    if (!IsSegmentedRealType(aRealType)) {
        return Add(aRealType, aParamNumberID, pst_NotSegmented)
                   ? FRealParamItems->GetItemByParamNumberID(aParamNumberID)
                   : nullptr;
    }
    if (aDigits == 0)
        return nullptr;
    bool last = false;
    BeginUpdate();
    // The digit index is also the offset from pst_SegmentedA. With the bits for A and C set, the
    // loop adds one item with pst_SegmentedA and one with pst_SegmentedA + 2.
    for (int d = 0; d < 4; ++d)
        if (aDigits & DigitBit(TParamDigitType(d)))
            last = Add(aRealType, aParamNumberID, TParamSegmentedType(pst_SegmentedA + d)) != nullptr;
    EndUpdate();
    return last ? FRealParamItems->GetItemByParamNumberID(aParamNumberID) : nullptr;
}

// Brings the digits of an existing segmented parameter in line with the requested set. If it holds
// A and B and the request is B and C, then A is removed, B is left alone with its value, and C is
// added. An empty set is refused, so this is not a way to delete a parameter.
bool TParameterItemsPHV3::UpdateParameters(int32_t aParamNumberID, TParamDigits aDigits)
{
    TRealParamItem* real = FRealParamItems->GetItemByParamNumberID(aParamNumberID);
    if (aParamNumberID == -1 || aDigits == 0 || !real || !IsSegmentedRealType(real->ParameterType()))
        return false;
    bool ok = true;
    BeginUpdate();
    real->BeginUpdate();
    // Stops at the first digit that cannot be added. Changes already made to earlier digits stay
    // in place.
    for (int d = 0; d < 4 && ok; ++d) {
        const auto digit = TParamDigitType(d);
        const bool wanted = aDigits & DigitBit(digit);
        if (wanted && !real->IsAssignedDigit(digit))
            ok = Add(ptype_Segmented, aParamNumberID, TParamSegmentedType(pst_SegmentedA + d)) != nullptr;
        else if (!wanted && real->IsAssignedDigit(digit))
            real->DelSubitemFromSegment(digit);
    }
    real->EndUpdate();
    EndUpdate();
    // The parameter can end up empty when a replacement fails, for example when it held only A, B
    // was requested and the add of B was refused.
    if (FRealParamItems->AutoDelEmptyItem() && real->IsAssignedEmpty())
        FRealParamItems->Delete(real->Index());
    return ok;
}

bool TParameterItemsPHV3::DelParameters(int32_t aParamNumberID, bool aDelEmptyRealParam)
{
    if (aParamNumberID == -1)
        return false;
    bool any = false;
    for (int i = Count() - 1; i >= 0; --i)
        if (GetItem(i)->ParameterNumberID() == aParamNumberID) {
            // A failed deletion ends the call at once; items deleted before it stay deleted.
            if (!Delete(i))
                return false;
            any = true;
        }
    TRealParamItem* real = FRealParamItems->GetItemByParamNumberID(aParamNumberID);
    // Applies only when the real parameters do not drop empty entries by themselves. It can also
    // remove an entry that had no items to begin with, and the result is then that of this
    // deletion.
    if (aDelEmptyRealParam && !FRealParamItems->AutoDelEmptyItem() && real && real->IsAssignedEmpty())
        return FRealParamItems->Delete(real->Index());
    return any;
}

void TParameterItemsPHV3::DelAllParameters()
{
    BeginUpdate();
    Clear();
    // Clearing the items can leave empty real parameters behind when automatic removal is off, so
    // they are cleared explicitly. DelAllItems leaves that step out.
    FRealParamItems->Clear();
    EndUpdate();
}

int TParameterItemsPHV3::CopyValuesOnly(const TParameterItemsPHV3* aOther)
{
    if (!aOther)
        return 0;
    // Real parameters are paired by position, not by number, so both collections should be built
    // in the same order. With 3 here and 5 in the other, the first 3 values are copied.
    const int n = std::min(ParameterItemsCount(), aOther->ParameterItemsCount());
    for (int i = 0; i < n; ++i)
        GetRealParameterItem(i)->SetValue(aOther->GetRealParameterItem(i)->Value());
    return 0;
}

// Searches upwards from the last id added and does not go back to fill gaps: with 5 added last and
// 6 in use, the answer is 7. An empty collection starts again at 0. Nothing is reserved, so two
// calls without an Add between them return the same id.
int32_t TParameterItemsPHV3::GetNextFreeParamID()
{
    if (Count() == 0)
        FLastParamID = -1;
    int32_t id = FLastParamID;
    do {
        // Tested before the increment, since going past the maximum of a signed integer is
        // undefined.
        if (id == std::numeric_limits<int32_t>::max())
            return -1;
        ++id;
    } while (ItemIsExist(id));
    return id;
}

// ---- lookups

TBaseParamItem* TParameterItemsPHV3::FindFirst(const std::function<bool(const TBaseParamItem*)>& match) const
{
    // Scans in index order, so when several items match, the one with the lowest index wins, and
    // moving items can change the answer.
    for (int i = 0; i < Count(); ++i)
        if (match(GetItem(i)))
            return GetItem(i);
    return nullptr;
}

TBaseParamItem* TParameterItemsPHV3::GetItemByParamID(int32_t aParamID) const
{
    return FindFirst([=](const TBaseParamItem* i) { return i->ParameterID() == aParamID; });
}

// Finds the item by id first and then checks its type, so a type mismatch gives null.
TBaseParamItem* TParameterItemsPHV3::GetItemByType(int32_t aParamID, TParamValueType aType) const
{
    TBaseParamItem* item = GetItemByParamID(aParamID);
    return item && item->ParameterType() == aType ? item : nullptr;
}

TBaseParamItem* TParameterItemsPHV3::GetItemByParamNumberID(int32_t aParamNumberID) const
{
    return FindFirst([=](const TBaseParamItem* i) { return i->ParameterNumberID() == aParamNumberID; });
}

TBaseParamItem* TParameterItemsPHV3::GetItemByParamNumberIDByType(int32_t aParamNumberID, TParamValueType aType) const
{
    // Both conditions are tested together, so an item of another type with the same number is
    // passed over instead of ending the search.
    return FindFirst([=](const TBaseParamItem* i) {
        return i->ParameterNumberID() == aParamNumberID && i->ParameterType() == aType;
    });
}

TBaseParamItem* TParameterItemsPHV3::GetItemByParamNumberIDAndSegmentType(int32_t aParamNumberID,
                                                                          TParamSegmentedType aSegment) const
{
    // The segment must match exactly: asking for digit A does not find an unsegmented item of the
    // same number.
    return FindFirst([=](const TBaseParamItem* i) {
        return i->ParameterNumberID() == aParamNumberID && i->ParameterSegmentedType() == aSegment;
    });
}

TBaseParamItem* TParameterItemsPHV3::GetItemByParamNumberIDAndParamDigitSType(int32_t aParamNumberID,
                                                                              TParamDigitSType aDigit) const
{
    // Anything outside digits A to D means the whole parameter. Digit C, for instance, becomes
    // pst_SegmentedA + 2.
    const TParamSegmentedType seg = aDigit >= pdst_DigitA && aDigit <= pdst_DigitD
                                        ? TParamSegmentedType(pst_SegmentedA + (aDigit - pdst_DigitA))
                                        : pst_NotSegmented;
    return GetItemByParamNumberIDAndSegmentType(aParamNumberID, seg);
}

TFloatParamItem* TParameterItemsPHV3::GetItemFloatType(int32_t aParamID) const
{
    // The static casts in this group depend on the value type and the item class always going
    // together; GetItemByType has checked the former, and null passes through unchanged.
    return static_cast<TFloatParamItem*>(GetItemByType(aParamID, pvt_Float));
}
TIntegerParamItem* TParameterItemsPHV3::GetItemIntegerType(int32_t aParamID) const
{
    return static_cast<TIntegerParamItem*>(GetItemByType(aParamID, pvt_Integer));
}
TByteParamItem* TParameterItemsPHV3::GetItemByteType(int32_t aParamID) const
{
    return static_cast<TByteParamItem*>(GetItemByType(aParamID, pvt_Byte));
}
TStringParamItem* TParameterItemsPHV3::GetItemStringType(int32_t aParamID) const
{
    return static_cast<TStringParamItem*>(GetItemByType(aParamID, pvt_String));
}
TFloatParamItem* TParameterItemsPHV3::GetItemByParamNumberIDFloatType(int32_t aParamNumberID) const
{
    return static_cast<TFloatParamItem*>(GetItemByParamNumberIDByType(aParamNumberID, pvt_Float));
}
TIntegerParamItem* TParameterItemsPHV3::GetItemByParamNumberIDIntegerType(int32_t aParamNumberID) const
{
    return static_cast<TIntegerParamItem*>(GetItemByParamNumberIDByType(aParamNumberID, pvt_Integer));
}
TByteParamItem* TParameterItemsPHV3::GetItemByParamNumberIDByteType(int32_t aParamNumberID) const
{
    return static_cast<TByteParamItem*>(GetItemByParamNumberIDByType(aParamNumberID, pvt_Byte));
}
TStringParamItem* TParameterItemsPHV3::GetItemByParamNumberIDStringType(int32_t aParamNumberID) const
{
    return static_cast<TStringParamItem*>(GetItemByParamNumberIDByType(aParamNumberID, pvt_String));
}

// ---- values by number

bool TParameterItemsPHV3::SetParamValueByParamNumberID(int32_t aParamNumberID, TParamDigitSType aDigit, double aValue)
{
    TBaseParamItem* item = GetItemByParamNumberIDAndParamDigitSType(aParamNumberID, aDigit);
    // Numbers are not written into string items; those are reached through the QString overload.
    if (!item || item->ParameterType() == pvt_String)
        return false;
    item->SetValueFromFloat(aValue);
    return true;
}

bool TParameterItemsPHV3::SetParamValueByParamNumberID(int32_t aParamNumberID, TParamDigitSType aDigit,
                                                       int32_t aValue)
{
    // A double holds every 32-bit integer exactly, so nothing is lost on the way. The explicit
    // cast also selects the double overload instead of calling this one again.
    return SetParamValueByParamNumberID(aParamNumberID, aDigit, double(aValue));
}

bool TParameterItemsPHV3::SetParamValueByParamNumberID(int32_t aParamNumberID, TParamDigitSType aDigit,
                                                       uint8_t aValue)
{
    return SetParamValueByParamNumberID(aParamNumberID, aDigit, double(aValue));
}

bool TParameterItemsPHV3::SetParamValueByParamNumberID(int32_t aParamNumberID, TParamDigitSType aDigit,
                                                       const QString& aValue)
{
    // Only string items accept text. A numeric item makes the cast fail, and the call returns
    // false without parsing anything.
    auto* item = dynamic_cast<TStringParamItem*>(GetItemByParamNumberIDAndParamDigitSType(aParamNumberID, aDigit));
    if (!item)
        return false;
    item->SetValue(aValue);
    return true;
}

bool TParameterItemsPHV3::SetParamValueChangeStateByParamNumberID(int32_t aParamNumberID, bool aState)
{
    // Affects only the first item with this number, so the other digits of a segmented parameter
    // keep their state.
    TBaseParamItem* item = GetItemByParamNumberID(aParamNumberID);
    if (!item)
        return false;
    item->SetValueChangedState(aState);
    return true;
}

void TParameterItemsPHV3::MoveItemUp(TBaseParamItem* aItem, uint16_t aStep)
{
    // The step is promoted to int, so the difference can go below zero before it is clamped. Index
    // 2 with step 5 gives 0.
    if (aItem && aStep != 0)
        MoveItemToIndex(aItem, std::max(0, aItem->Index() - aStep));
}

void TParameterItemsPHV3::MoveItemDown(TBaseParamItem* aItem, uint16_t aStep)
{
    // Clamped to the last position: with 9 items, index 7 and step 5 give 8.
    if (aItem && aStep != 0)
        MoveItemToIndex(aItem, std::min(Count() - 1, aItem->Index() + aStep));
}

// ---- bulk marks

void TParameterItemsPHV3::Mark(bool aUsedOnly, bool aIgnoreEnabled, TParamItemGroupTypes aGroups,
                               const std::function<void(TBaseParamItem*)>& set)
{
    // One bracket spans the whole pass, which keeps DoChanged quiet until the marking is done.
    BeginUpdate();
    for (int i = 0; i < Count(); ++i) {
        TBaseParamItem* item = GetItem(i);
        // An item must pass every active filter. A group mask of 0 switches the group filter off
        // instead of matching nothing.
        if ((aUsedOnly && !item->Used()) || (!aIgnoreEnabled && !item->Enabled())
            || (aGroups != 0 && !(aGroups & GroupBit(item->ParamGroup()))))
            continue;
        set(item);
    }
    EndUpdate();
}

// The selection and check marks pass disabled items too; only the
// upload/download marks follow the ignore-enabled flag.
void TParameterItemsPHV3::SelectAll(bool u) { Mark(u, true, 0, [](TBaseParamItem* i) { i->SetSelected(true); }); }
void TParameterItemsPHV3::DeSelectAll(bool u) { Mark(u, true, 0, [](TBaseParamItem* i) { i->SetSelected(false); }); }
void TParameterItemsPHV3::SelectInvert(bool u)
{
    Mark(u, true, 0, [](TBaseParamItem* i) { i->SetSelected(!i->Selected()); });
}
void TParameterItemsPHV3::CheckedAll(bool u) { Mark(u, true, 0, [](TBaseParamItem* i) { i->SetChecked(true); }); }
void TParameterItemsPHV3::CheckedAll(TParamItemGroupTypes g, bool u, bool aNotReadOnly)
{
    // Read-only items are not skipped when aNotReadOnly is set; their check mark is actively
    // cleared.
    Mark(u, true, g, [=](TBaseParamItem* i) { i->SetChecked(!(aNotReadOnly && i->ReadOnly())); });
}
void TParameterItemsPHV3::UnCheckedAll(bool u) { Mark(u, true, 0, [](TBaseParamItem* i) { i->SetChecked(false); }); }
void TParameterItemsPHV3::CheckedInvert(bool u)
{
    Mark(u, true, 0, [](TBaseParamItem* i) { i->SetChecked(!i->Checked()); });
}
void TParameterItemsPHV3::CheckedAllDwnlUpl(TParamItemGroupTypes g, bool u, bool aOnlyDwnlUpl)
{
    // With aOnlyDwnlUpl the check mark becomes a copy of the upload/download mark, so items
    // without that mark lose their check.
    Mark(u, true, g, [=](TBaseParamItem* i) { i->SetChecked(!aOnlyDwnlUpl || i->UplDwnChecked()); });
}
void TParameterItemsPHV3::CheckedSelected(bool u)
{
    // Copies the selection in both directions, so unselected items are unchecked.
    Mark(u, true, 0, [](TBaseParamItem* i) { i->SetChecked(i->Selected()); });
}
void TParameterItemsPHV3::DwnlUplCheckedAll(bool u, bool e)
{
    Mark(u, e, 0, [](TBaseParamItem* i) { i->SetUplDwnChecked(true); });
}
void TParameterItemsPHV3::DwnlUplCheckedAll(TParamItemGroupTypes g, bool u, bool e, bool aNotReadOnly)
{
    Mark(u, e, g, [=](TBaseParamItem* i) { i->SetUplDwnChecked(!(aNotReadOnly && i->ReadOnly())); });
}
void TParameterItemsPHV3::DwnlUplCheckedAllChecked(TParamItemGroupTypes g, bool u, bool e, bool aOnlyChecked)
{
    // The reverse of CheckedAllDwnlUpl: with aOnlyChecked the upload/download mark follows the
    // check mark, and unchecked items lose it.
    Mark(u, e, g, [=](TBaseParamItem* i) { i->SetUplDwnChecked(!aOnlyChecked || i->Checked()); });
}
void TParameterItemsPHV3::DwnlUplCheckedAllChanged(TParamItemGroupTypes g, bool u, bool e)
{
    // Replaces the earlier marks within the filter, so an unchanged item ends up unmarked even if
    // it was marked before.
    Mark(u, e, g, [](TBaseParamItem* i) { i->SetUplDwnChecked(i->ValueChanged()); });
}
void TParameterItemsPHV3::DwnlUplUnCheckedAll(bool u, bool e)
{
    Mark(u, e, 0, [](TBaseParamItem* i) { i->SetUplDwnChecked(false); });
}
void TParameterItemsPHV3::DwnlUplCheckedInvert(bool u, bool e)
{
    Mark(u, e, 0, [](TBaseParamItem* i) { i->SetUplDwnChecked(!i->UplDwnChecked()); });
}
void TParameterItemsPHV3::DwnlUplCheckedSelected(bool u, bool e)
{
    Mark(u, e, 0, [](TBaseParamItem* i) { i->SetUplDwnChecked(i->Selected()); });
}

// ---- validity

namespace {
template <class FMarked>
bool AllMarkedValid(const TParameterItemsPHV3& c, bool aUsedOnly, FMarked marked)
{
    // Records whether any item was marked at all. With nothing marked the answer is false, so an
    // empty selection does not count as valid.
    bool any = false;
    for (int i = 0; i < c.Count(); ++i) {
        const TBaseParamItem* item = c.GetItem(i);
        if ((aUsedOnly && !item->Used()) || !marked(item))
            continue;
        any = true;
        if (!item->ValueValid())
            return false;
    }
    return any;
}
} // namespace

bool TParameterItemsPHV3::IsAllSelectedItemValid(bool aUsedOnly) const
{
    return AllMarkedValid(*this, aUsedOnly, [](const TBaseParamItem* i) { return i->Selected(); });
}

bool TParameterItemsPHV3::IsAllCheckedItemValid(bool aUsedOnly) const
{
    return AllMarkedValid(*this, aUsedOnly, [](const TBaseParamItem* i) { return i->Checked(); });
}

bool TParameterItemsPHV3::PassesVersionFilter(const TBaseParamItem* item) const
{
    // The filter is optional and comes from the owner. If the owner does not implement the
    // interface, or has the check switched off, every item passes.
    const auto* filter = dynamic_cast<const IParamVersionFilter*>(GetOwner());
    if (!filter || !filter->CheckOnActualVersion())
        return true;
    return item->IsVersionEditAndVisibleMe(filter->ActualVersion());
}

bool TParameterItemsPHV3::IsAnyParamInvalid(bool aUsedOnly) const
{
    // Items hidden by the version filter cannot make the collection invalid. An empty collection
    // gives false here.
    return FindFirst([&](const TBaseParamItem* i) {
               return (!aUsedOnly || i->Used()) && PassesVersionFilter(i) && !i->ValueValid();
           })
           != nullptr;
}

bool TParameterItemsPHV3::IsAnyParamValueChanged(bool aUsedOnly) const
{
    return FindFirst([&](const TBaseParamItem* i) {
               return (!aUsedOnly || i->Used()) && PassesVersionFilter(i) && i->ValueChanged();
           })
           != nullptr;
}

bool TParameterItemsPHV3::Valid() const
{
    // Stricter than IsAnyParamInvalid: unused items and those outside the version filter count as
    // well, and an empty collection is not valid.
    return Count() > 0 && !FindFirst([](const TBaseParamItem* i) { return !i->ValueValid(); });
}

// ---- bulk values

void TParameterItemsPHV3::SetAllParamValueToSavedValue(bool aUsedOnly, bool aWithUnit)
{
    for (int i = 0; i < Count(); ++i) {
        TBaseParamItem* item = GetItem(i);
        // Read-only items keep their present value, whatever aUsedOnly says.
        if ((aUsedOnly && !item->Used()) || item->ReadOnly())
            continue;
        if (aWithUnit)
            item->SetValueToSavedWithUnit();
        else
            item->SetValueToSaved();
    }
}

void TParameterItemsPHV3::SetAllParamValueToDefaultValue(bool aUsedOnly, bool aWithUnit)
{
    for (int i = 0; i < Count(); ++i) {
        TBaseParamItem* item = GetItem(i);
        if ((aUsedOnly && !item->Used()) || item->ReadOnly())
            continue;
        if (aWithUnit)
            item->SetValueToDefaultWithUnit();
        else
            item->SetValueToDefault();
    }
}

void TParameterItemsPHV3::SetAllParamValueToLast(bool aUsedOnly)
{
    for (int i = 0; i < Count(); ++i)
        if ((!aUsedOnly || GetItem(i)->Used()) && !GetItem(i)->ReadOnly())
            GetItem(i)->SetValueToLast();
}

void TParameterItemsPHV3::SetAllParamValueOkSaved(bool aUsedOnly)
{
    // Read-only items take part here, unlike in the three resets above.
    for (int i = 0; i < Count(); ++i)
        if (!aUsedOnly || GetItem(i)->Used())
            GetItem(i)->SetValueOkSavedWithUnit();
}

void TParameterItemsPHV3::ReBuildAllItemsDepencenceSettings()
{
    for (int i = 0; i < Count(); ++i)
        GetItem(i)->ReBuildDepencenceSettings();
}

void TParameterItemsPHV3::ReRefreshAllParamsValuesFromDepencence()
{
    for (int i = 0; i < Count(); ++i)
        GetItem(i)->RefreshDependenceParamsValues();
}

// ---- assignment

bool TParameterItemsPHV3::Assign(const TPersistent* source)
{
    const auto* src = dynamic_cast<const TParameterItemsPHV3*>(source);
    if (!src)
        return TTypedCollection::Assign(source);
    // Must come before DelAllParameters, which would otherwise empty the source as well.
    if (src == this)
        return true;
    bool ok = true;
    BeginUpdate();
    DelAllParameters();
    // Written straight to the field, so OnEnabledStateChanged is not raised by an assignment.
    FEnabled = src->FEnabled;
    FAutoValueConvertEnabled = src->FAutoValueConvertEnabled;
    FChangedTimeStamp = src->FChangedTimeStamp;
    FValueChangedTimeStamp = src->FValueChangedTimeStamp;
    // Copied before the items, because Add consults it. A source that accepts repeated numbers
    // could otherwise not be reproduced under a stricter setting.
    FDuplicates = src->FDuplicates;
    for (int i = 0; i < src->Count(); ++i)
        ok = AddFromOtherItem(src->GetItem(i)) && ok;
    for (int i = 0; i < src->ParameterItemsCount(); ++i) {
        const TRealParamItem* s = src->GetRealParameterItem(i);
        TRealParamItem* d = FRealParamItems->GetItemByParamNumberID(s->ParameterNumberID());
        // A real parameter of the source may have no items, in which case the item loop did not
        // create its counterpart.
        if (!d)
            d = FRealParamItems->Add(s->ParameterNumberID(), s->ParameterType());
        if (!d) {
            ok = false;
            continue;
        }
        d->BeginUpdate();
        d->SetCaptionName(s->CaptionName());
        d->SetDescription(s->Description());
        d->SetStatusStr(s->StatusStr());
        d->SetStatusIndex(s->StatusIndex());
        d->EndUpdate();
    }
    // Restored after the loop, because each Add has overwritten it.
    FLastParamID = src->FLastParamID;
    EndUpdate();
    // Set last, since adding items has turned the flag on through Notify.
    FModified = src->FModified;
    return ok;
}

// ---- change path

template <class TEvent, class TLinkEvent>
void TParameterItemsPHV3::NotifyItem(TLinkEvent TParameterItemsPHV3EventLink::*member, const TEvent& own,
                                     TBaseParamItem* item)
{
    // Takes the link's handler as a member pointer, so one routine serves all the item events.
    // Links without that handler are passed over, and the collection's own event comes after them.
    FEventLinks.ForEach([&](TParameterItemsPHV3EventLink* l) {
        if (l->*member)
            (l->*member)(this, item);
    });
    if (own)
        own(this, item);
}

void TParameterItemsPHV3::Notify(TMyCollectionItem* item, TCollectionNotification action)
{
    auto* p = static_cast<TBaseParamItem*>(item);
    if (action == TCollectionNotification::cnAdded) {
        // The real parameters are updated before the event, so a listener already finds the item
        // registered.
        FRealParamItems->AddParamFromSubItem(p);
        NotifyItem(&TParameterItemsPHV3EventLink::OnItemAdd, OnItemAdd, p);
    } else {
        // Runs for both notices of a deletion, so RemoveParamFromSubItem has to cope with an item
        // that has already been taken out.
        FRealParamItems->RemoveParamFromSubItem(p);
        // A deletion also extracts: one notice, while the item is still whole.
        if (action == TCollectionNotification::cnDeleting)
            NotifyItem(&TParameterItemsPHV3EventLink::OnItemDel, OnItemDel, p);
    }
    FModified = true;
    TTypedCollection::Notify(item, action);
}

void TParameterItemsPHV3::TakeTimeStamps(const TBaseParamItem* item)
{
    // The two read-only modes ignore changes to read-only items, and the two manual modes ignore
    // items whose last change was marked as excluded. Both stamps then keep their old values.
    const bool skip = ((FTimeStampMode == tsmt_ExceptReadOnly || FTimeStampMode == tsmt_ExceptReadOnlyValue)
                       && item->ReadOnly())
                      || ((FTimeStampMode == tsmt_ExceptManual || FTimeStampMode == tsmt_ExceptManualValue)
                          && item->LastChangedExcludedOn());
    if (skip)
        return;
    const bool valueMode =
        FTimeStampMode == tsmt_AllValue || FTimeStampMode == tsmt_ExceptReadOnlyValue
        || FTimeStampMode == tsmt_ExceptManualValue;
    // In a value mode both stamps get the time of the last value change. In the other modes
    // FChangedTimeStamp takes the item's general change time, so the two can differ.
    FChangedTimeStamp = valueMode ? item->LastValueChangedTime() : item->LastChangedTime();
    FValueChangedTimeStamp = item->LastValueChangedTime();
}

void TParameterItemsPHV3::Update(TMyCollectionItem* item)
{
    // A null item stands for a change to the collection as a whole, so the steps for a single item
    // are left out.
    if (auto* p = static_cast<TBaseParamItem*>(item)) {
        // Called again on every change, because an item's number or segment may have been set
        // after it was added. AddParamFromSubItem must therefore accept an item it already knows.
        FRealParamItems->AddParamFromSubItem(p);
        TakeTimeStamps(p);
        NotifyItem(&TParameterItemsPHV3EventLink::OnItemChanged, OnItemChanged, p);
    }
    TTypedCollection::Update(item);
    FModified = true;
}

void TParameterItemsPHV3::ItemSelected(TBaseParamItem* aItem)
{
    NotifyItem(&TParameterItemsPHV3EventLink::OnItemSelected, OnItemSelected, aItem);
}

void TParameterItemsPHV3::DoChanged()
{
    // Holds back the notice inside a bracket, so listeners are not called for each step of a bulk
    // edit.
    if (UpdateInProgress())
        return;
    FEventLinks.Notify(&TBaseEventLink::OnChanged, this);
    CallNotify(OnChanged, this);
}

void TParameterItemsPHV3::DoBeginUpdate()
{
    // Links are told before the collection's own handler, the same order as in the other notices.
    FEventLinks.Notify(&TBaseEventLink::OnBeginUpdate, this);
    CallNotify(OnBeginUpdate, this);
}

void TParameterItemsPHV3::DoEndUpdate()
{
    FEventLinks.Notify(&TBaseEventLink::OnEndUpdate, this);
    CallNotify(OnEndUpdate, this);
}
