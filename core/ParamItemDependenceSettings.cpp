/*
 * Keeps properties of one parameter item in step with other items: enabled state, limit bounds,
 * unit, value-name table, limit selection and value. Each setting holds an event link registered
 * with its source item; an event passes the FromSource test and then a handler computes the result
 * and writes it to the owner item. The bundle at the end owns the settings, finds their sources by
 * ID, evaluates them in index order and stores them as XML. Sources have to be resolved before
 * evaluation can have an effect. A changed source asks the owner item to rebuild, and the bundle
 * holds such requests back while it is rebuilding or being assigned.
 */
#include "core/ParamItemDependenceSettings.h"

#include "core/ParamLimitItem.h"
#include "core/ParameterItemsPHV3.h"
#include "core/RealParamItem.h"
#include "core/ValueConvert.h"

#include <algorithm>
#include <cmath>
#include <string_view>

using namespace paramxml;

namespace {

// Uses the item unchecked, so a possible null has to be ruled out first, as NumericValue does.
bool IsString(const TBaseParamItem* item)
{
    return item->ParameterType() == pvt_String;
}

// The value of a float, integer or byte item; false for a string item.
bool NumericValue(const TBaseParamItem* item, double& value)
{
    return item && !IsString(item) && item->GetValueAsFloat(value);
}

// An enumeration ordinal from a required attribute, refused outside 0..last.
template <class E>
bool ReadEnum(const pugi::xml_node& node, const char* name, E last, E& value)
{
    int v = 0;
    // The range is tested on the integer before the cast, so last must be the highest ordinal of
    // an enumeration that runs from 0 without gaps. On failure value keeps what it held.
    if (!ReadInt(node, name, v) || v < 0 || v > int(last))
        return false;
    value = E(v);
    return true;
}

// Optional attribute: a missing one keeps the default, a present one must read.
template <class F>
bool ReadOptional(const pugi::xml_node& node, const char* name, F read)
{
    return !node.attribute(name) || read();
}

} // namespace

// Turns a source value into a table key or index. The fraction is cut toward zero, so 2.9 gives 2
// and -2.9 gives -2. A null or string item, a failed read and NaN all give -1.
int32_t GetParamValueAsInteger(const TBaseParamItem* aItem)
{
    double v = 0;
    if (!NumericValue(aItem, v) || std::isnan(v))
        return -1;
    const double whole = std::trunc(v);
    // Converting a double outside the int32_t range is undefined in C++, so it is clamped first:
    // 3000000000 becomes 2147483647.
    return int32_t(std::clamp(whole, -2147483648.0, 2147483647.0));
}

// ---- TBaseDependenceSettings

TBaseDependenceSettings::TBaseDependenceSettings(TBaseParamItemDependenceSettings* AOwner,
                                                 TBaseParamItem* AOwnerParamItem)
    : FOwner(AOwner)
    , FOwnerParamItem(AOwnerParamItem)
    , FLinks(std::make_unique<TParamItemEventLink>(this))
{
    // A source going away must never be used again.
    FLinks->OnBeforeDestroy = [this](TObject* sender) {
        // Only the pointer is cleared. The ID stays, so a later rebuild can find an item with that
        // ID again.
        if (sender == FDependenceParamItem)
            FDependenceParamItem = nullptr;
    };
}

TBaseDependenceSettings::~TBaseDependenceSettings()
{
    // The source must drop the link before FLinks frees it, or its next event would go through a
    // dangling pointer.
    if (FDependenceParamItem)
        FDependenceParamItem->UnRegisterLink(FLinks.get());
}

TPersistent* TBaseDependenceSettings::GetOwner() const
{
    return FOwner;
}

// Moves the link from the old source to the new one without telling the owner. A null value
// detaches but leaves the stored ID as it is, which lets ReBuildSources look the item up again
// later.
void TBaseDependenceSettings::AttachSource(TBaseParamItem* value)
{
    if (FDependenceParamItem)
        FDependenceParamItem->UnRegisterLink(FLinks.get());
    FDependenceParamItem = value;
    if (value) {
        value->RegisterLink(FLinks.get());
        FDependenceParamItemID = value->ParameterID();
    }
}

// The entry for a deliberate change of source: it asks the owner item to rebuild, while
// ResolveSource attaches silently because it runs inside that rebuild.
void TBaseDependenceSettings::SetDependenceParamItem(TBaseParamItem* value)
{
    if (value == FDependenceParamItem)
        return;
    AttachSource(value);
    NotifyOwnerChanged();
}

void TBaseDependenceSettings::ResolveSource(TBaseParamItem* value)
{
    if (value != FDependenceParamItem)
        AttachSource(value);
}

void TBaseDependenceSettings::NotifyOwnerChanged()
{
    if (FOwner)
        FOwner->OwnerChanged();
}

// Filter for the link handlers: an event counts only if it comes from the current source, the
// setting is active and there is an owner item to write to.
bool TBaseDependenceSettings::FromSource(TObject* sender) const
{
    return FOwnerParamItem && IsActive() && sender == FDependenceParamItem;
}

// Derived classes copy their own fields first and call this last, because it ends by notifying the
// destination's owner, and the rebuild this may start should find the settings complete.
bool TBaseDependenceSettings::AssignTo(TPersistent* dest) const
{
    auto* d = dynamic_cast<TBaseDependenceSettings*>(dest);
    if (!d)
        return TPersistent::AssignTo(dest);
    d->FDependenceOn = GetDependenceOn();
    d->FDependenceParamItemID = FDependenceParamItemID;
    // The source is never copied across models: the destination finds its
    // own by ID when its item rebuilds.
    d->AttachSource(nullptr);
    d->NotifyOwnerChanged();
    return true;
}

bool TBaseDependenceSettings::WriteToXMLNode(pugi::xml_node aNode) const
{
    if (!aNode)
        return false;
    WriteBool(aNode, "DependenceOn", GetDependenceOn());
    WriteInt(aNode, "DependenceParamItemID", FDependenceParamItemID);
    return true;
}

bool TBaseDependenceSettings::ReadFromXMLNode(pugi::xml_node aNode)
{
    return ReadCommon(aNode);
}

// Both attributes are read into locals before either is stored, so a missing or unreadable one
// leaves the on state and the ID unchanged.
bool TBaseDependenceSettings::ReadCommon(pugi::xml_node aNode)
{
    bool on = false;
    int id = -1;
    if (!aNode || !ReadBool(aNode, "DependenceOn", on) || !ReadInt(aNode, "DependenceParamItemID", id))
        return false;
    SetDependenceOn(on);
    SetDependenceParamItemID(id);
    return true;
}

// ---- maximum, minimum, equal

TParamItemMaxMinEqBaseDependenceSettings::TParamItemMaxMinEqBaseDependenceSettings(
    TBaseParamItemDependenceSettings* AOwner, TBaseParamItem* AOwnerParamItem, TBoundKind aKind)
    : TBaseDependenceSettings(AOwner, AOwnerParamItem)
    , FKind(aKind)
{
    BindLinkEvents();
}

void TParamItemMaxMinEqBaseDependenceSettings::BindLinkEvents()
{
    FLinks->OnValueChanged = [this](TObject* sender) {
        if (FromSource(sender))
            ApplyBound();
    };
}

void TParamItemMaxMinEqBaseDependenceSettings::SetWhichLimitItem(int32_t value)
{
    // Zero and negative indexes are ignored and the earlier index stays. ApplyBound makes the same
    // test before it looks up a limit item.
    if (value > 0)
        SetProp(FWhichMaxMinLimitItemIndex, value);
}

// Gives the offset in the source's unit, because ApplyBound adds it to the source's value. The
// mode decides which unit the stored offset is taken to be in: its own code, none at all, or the
// owner item's current unit. An offset of 50 in millimetres for a source in centimetres comes back
// as 5.
double TParamItemMaxMinEqBaseDependenceSettings::GetDependenceOffsetValue(uint8_t aSourceUnitCode) const
{
    THARTValueConverter* converter = FOwnerParamItem ? FOwnerParamItem->ValueConverterComp() : nullptr;
    auto convert = [&](uint8_t from) {
        double out = 0;
        // Without a converter the offset is used unchanged. If a converter is there but refuses
        // the pair of units, the offset counts as 0 and the bound becomes the bare source value.
        if (!converter)
            return FOffsetValue;
        return converter->ConvertValueByUnitCode(FOffsetValue, from, aSourceUnitCode, out) ? out : 0.0;
    };
    switch (FOffsetValueMode) {
    case dpeMMEqOffsetVMode_OnWithSelfUnitCode:
        return convert(FOffsetValueUnitCode);
    case dpeMMEqOffsetVMode_OnWithoutUnitCode:
        return FOffsetValue;
    case dpeMMEqOffsetVMode_SelfParamItemUnitCode:
        return FOwnerParamItem ? convert(FOwnerParamItem->ValueUnitCode()) : 0.0;
    default:
        return 0;
    }
}

// Computes source value plus offset and stores it as a bound of the owner's limit item, together
// with the source's unit code. Nothing is written if either item is a string, the limit item is
// missing or not numeric, or the source has no readable value.
void TParamItemMaxMinEqBaseDependenceSettings::ApplyBound()
{
    TBaseParamItem* src = FDependenceParamItem;
    TBaseParamItem* own = FOwnerParamItem;
    if (!src || !own || IsString(own) || IsString(src) || !IsActive())
        return;
    TBaseMaxMinEqLimitItem* limit = nullptr;
    if (FKind == bkEq)
        limit = own->EqualValueLimit();
    else if (FWhichMaxMinLimitItemIndex > 0 && own->ValueLimits())
        limit = own->ValueLimits()->Items(FWhichMaxMinLimitItemIndex);
    // The cast of a null limit gives null again, so a missing limit item and one of another type
    // leave through the same test below.
    auto* target = dynamic_cast<TNumTypeMaxMinLimitItem*>(limit);
    double value = 0;
    if (!target || !NumericValue(src, value))
        return;
    const double offset = GetDependenceOffsetValue(src->ValueUnitCode());
    double bound = 0;
    // The source's type sets the rounding. A float source of 10.7 with offset 0.5 gives 11.2, or
    // 11 if the owner item is not a float. An integer source of 10 with offset -2.7 gives 8, since
    // the offset alone is cut to -2.
    switch (src->ParameterType()) {
    case pvt_Float:
        bound = value + offset;
        if (own->ParameterType() != pvt_Float)
            bound = std::trunc(bound);
        break;
    case pvt_Integer:
        bound = std::trunc(offset) + value;
        break;
    default:
        // A byte bound stays a byte: a negative offset lowers it, never wraps it.
        bound = std::clamp(std::trunc(offset) + value, 0.0, 255.0);
        break;
    }
    // The equal kind shares the else branch with the maximum kind, so its value is stored through
    // SetMaxValue.
    if (FKind == bkMin)
        target->SetMinValue(bound, src->ValueUnitCode());
    else
        target->SetMaxValue(bound, src->ValueUnitCode());
}

bool TParamItemMaxMinEqBaseDependenceSettings::AssignTo(TPersistent* dest) const
{
    // FKind is not copied, so a maximum setting assigned to a minimum one still drives the
    // minimum. A destination of some other settings class fails this cast and receives just the
    // common fields from the base.
    if (auto* d = dynamic_cast<TParamItemMaxMinEqBaseDependenceSettings*>(dest)) {
        d->FWhichMaxMinLimitItemIndex = FWhichMaxMinLimitItemIndex;
        d->FOffsetValueMode = FOffsetValueMode;
        d->FOffsetValue = FOffsetValue;
        d->FOffsetValueUnitCode = FOffsetValueUnitCode;
    }
    return TBaseDependenceSettings::AssignTo(dest);
}

bool TParamItemMaxMinEqBaseDependenceSettings::WriteToXMLNode(pugi::xml_node aNode) const
{
    if (!TBaseDependenceSettings::WriteToXMLNode(aNode))
        return false;
    WriteInt(aNode, "WhichLimitItem", FWhichMaxMinLimitItemIndex);
    WriteInt(aNode, "OffsetValueMode", FOffsetValueMode);
    WriteFloat(aNode, "OffsetValue", FOffsetValue);
    WriteInt(aNode, "OffsetValueUnitCode", FOffsetValueUnitCode);
    return true;
}

bool TParamItemMaxMinEqBaseDependenceSettings::ReadFromXMLNode(pugi::xml_node aNode)
{
    if (!aNode)
        return false;
    // A node without WhichLimitItem refers to limit item 1.
    int which = 1;
    if (!ReadOptional(aNode, "WhichLimitItem", [&] { return ReadInt(aNode, "WhichLimitItem", which); }))
        return false;
    TDependenceMaxMinEqOffsetValueMode mode = dpeMMEqOffsetVMode_Off;
    double offset = 0;
    int code = 0;
    // The three offset attributes belong together. Without OffsetValueMode the offset is off and
    // the other two are not looked at; with it, both must be readable and the unit code must lie
    // in 0 to 255, because it is stored in a byte.
    if (aNode.attribute("OffsetValueMode")
        && (!ReadEnum(aNode, "OffsetValueMode", dpeMMEqOffsetVMode_SelfParamItemUnitCode, mode)
            || !ReadFloat(aNode, "OffsetValue", offset) || !ReadInt(aNode, "OffsetValueUnitCode", code) || code < 0
            || code > 255))
        return false;
    // Own fields are stored before ReadCommon, which can still fail and leave the setting partly
    // changed. The bundle reader avoids passing on such a state by reading into a temporary
    // bundle.
    SetWhichLimitItem(which);
    SetOffsetValueMode(mode);
    SetOffsetValue(offset);
    SetOffsetValueUnitCode(uint8_t(code));
    return ReadCommon(aNode);
}

// ---- enabled

TParamItemEnabledBaseDependenceSettings::TParamItemEnabledBaseDependenceSettings(
    TBaseParamItemDependenceSettings* AOwner, TBaseParamItem* AOwnerParamItem)
    : TBaseDependenceSettings(AOwner, AOwnerParamItem)
{
    BindLinkEvents();
}

void TParamItemEnabledBaseDependenceSettings::BindLinkEvents()
{
    FLinks->OnValueChanged = [this](TObject* sender) {
        if (FromSource(sender))
            ValueHandler();
    };
    FLinks->OnEnabledStateChanged = [this](TObject* sender) {
        if (FromSource(sender))
            EnabledHandler();
    };
}

void TParamItemEnabledBaseDependenceSettings::SetDependenceMode(TDependenceEnabledMode value)
{
    // The on flag follows the mode, so choosing any mode but Off also switches the dependence on.
    FDependenceOn = value != dpeMode_Off;
    SetProp(FDepedenceMode, value);
}

// Works out the state this setting alone asks for, without its partner. Normal mode mirrors the
// source's enabled state and so works for string sources as well. The other modes need a number,
// and without one the result is false.
bool TParamItemEnabledBaseDependenceSettings::CalcEnabledState() const
{
    const TBaseParamItem* src = FDependenceParamItem;
    if (!FOwnerParamItem || !IsActive() || !src)
        return false;
    if (FDepedenceMode == dpeMode_Normal)
        return src->Enabled();
    double value = 0;
    if (!NumericValue(src, value))
        return false;
    // When this flag is set, the source's own enabled state becomes part of the rule.
    const bool u = FUseDependenceParamEnabledState;
    const bool srcEnabled = src->Enabled();
    // The value is looked up in the owner item's selected list, not in the source's.
    auto listHolds = [&] {
        const TValueNameList* list = FOwnerParamItem->SelectedValueNameList();
        return list && list->GetItemByValue(value) != nullptr;
    };
    switch (FDepedenceMode) {
    case dpeMode_OnValue:
        return value == FDependenceOnValue && (!u || srcEnabled);
    case dpeMode_OffValue:
        return value != FDependenceOffValue && (!u || srcEnabled);
    case dpeMode_OnOffValue:
        // Here the two values are the ends of a closed range: with 2 as on value and 5 as off
        // value, sources from 2 to 5 enable the item, both ends included.
        return FDependenceOnValue <= value && value <= FDependenceOffValue && (!u || srcEnabled);
    case dpeMode_OnValueSelfVNLTable:
        return listHolds() && (!u || srcEnabled);
    case dpeMode_OffValueSelfVNLTable:
        // The negation covers both parts, so a disabled source gives true here even if its value
        // is in the list, whereas in the other value modes a disabled source gives false when the
        // flag is set.
        return u ? !(listHolds() && srcEnabled) : !listHolds();
    default:
        return false;
    }
}

// Combines this state with the partner's if the partner is switched on. If this setting gives true
// and the partner false, AND disables the item and OR enables it. A partner that is on but has no
// source counts as false. Both handlers check FOwnerParamItem before calling, since it is used
// here unchecked.
void TParamItemEnabledBaseDependenceSettings::ApplyEnabled()
{
    bool state = CalcEnabledState();
    if (const TParamItemEnabledBaseDependenceSettings* other = Partner(); other && other->GetDependenceOn()) {
        const bool otherState = other->CalcEnabledState();
        state = CombineMode() == sdepCalMode_LogicOR ? (state || otherState) : (state && otherState);
    }
    FOwnerParamItem->SetEnabled(state);
}

void TParamItemEnabledBaseDependenceSettings::ValueHandler()
{
    // Normal mode is left out because it depends on the source's enabled state alone, which
    // EnabledHandler takes care of.
    if (FOwnerParamItem && IsActive() && FDepedenceMode != dpeMode_Off && FDepedenceMode != dpeMode_Normal)
        ApplyEnabled();
}

void TParamItemEnabledBaseDependenceSettings::EnabledHandler()
{
    if (!FOwnerParamItem || !IsActive())
        return;
    if (FDepedenceMode == dpeMode_Normal)
        ApplyEnabled();
    else if (FUseDependenceParamEnabledState)
        ValueHandler();
}

void TParamItemEnabledBaseDependenceSettings::EvaluateDependence()
{
    // The handlers sort out the mode themselves. In Normal mode the first does nothing; in a value
    // mode with the flag set both run and write the same state.
    ValueHandler();
    EnabledHandler();
}

bool TParamItemEnabledBaseDependenceSettings::AssignTo(TPersistent* dest) const
{
    if (auto* d = dynamic_cast<TParamItemEnabledBaseDependenceSettings*>(dest)) {
        d->FDepedenceMode = FDepedenceMode;
        d->FDependenceOnValue = FDependenceOnValue;
        d->FDependenceOffValue = FDependenceOffValue;
        d->FUseDependenceParamEnabledState = FUseDependenceParamEnabledState;
    }
    return TBaseDependenceSettings::AssignTo(dest);
}

bool TParamItemEnabledBaseDependenceSettings::WriteToXMLNode(pugi::xml_node aNode) const
{
    if (!TBaseDependenceSettings::WriteToXMLNode(aNode))
        return false;
    WriteInt(aNode, "DependenceMode", FDepedenceMode);
    WriteFloat(aNode, "DependenceOffValue", FDependenceOffValue);
    WriteFloat(aNode, "DependenceOnValue", FDependenceOnValue);
    WriteBool(aNode, "UseAndDependenceParamEnabledState", FUseDependenceParamEnabledState);
    return true;
}

bool TParamItemEnabledBaseDependenceSettings::ReadFromXMLNode(pugi::xml_node aNode)
{
    TDependenceEnabledMode mode = dpeMode_Off;
    double off = 0, on = 0;
    bool useEnabled = false;
    // Mode and both values are required even if the mode does not use them. Only the flag may be
    // missing, which leaves it off.
    if (!aNode || !ReadEnum(aNode, "DependenceMode", dpeMode_OffValueSelfVNLTable, mode)
        || !ReadFloat(aNode, "DependenceOffValue", off) || !ReadFloat(aNode, "DependenceOnValue", on)
        || !ReadOptional(aNode, "UseAndDependenceParamEnabledState",
                         [&] { return ReadBool(aNode, "UseAndDependenceParamEnabledState", useEnabled); }))
        return false;
    SetDependenceMode(mode);
    SetDependenceOffValue(off);
    SetDependenceOnValue(on);
    SetUseAndDependenceParamEnabledState(useEnabled);
    return ReadCommon(aNode);
}

TParamItemEnabledBaseDependenceSettings* TParamItemEnabledDependenceSettings::Partner() const
{
    // Without a bundle there is no partner, and ApplyEnabled then uses this setting's own state.
    return FOwner ? FOwner->SecondaryEnabledDependenceSettings() : nullptr;
}

bool TParamItemEnabledDependenceSettings::AssignTo(TPersistent* dest) const
{
    if (auto* d = dynamic_cast<TParamItemEnabledDependenceSettings*>(dest))
        d->FSecDepEnabledCalcMode = FSecDepEnabledCalcMode;
    return TParamItemEnabledBaseDependenceSettings::AssignTo(dest);
}

bool TParamItemEnabledDependenceSettings::WriteToXMLNode(pugi::xml_node aNode) const
{
    if (!TParamItemEnabledBaseDependenceSettings::WriteToXMLNode(aNode))
        return false;
    WriteInt(aNode, "SecDepEnabledCalcMode", FSecDepEnabledCalcMode);
    return true;
}

bool TParamItemEnabledDependenceSettings::ReadFromXMLNode(pugi::xml_node aNode)
{
    // The combining mode is checked before the base reads anything but stored only after the base
    // has succeeded. A node without the attribute gets AND.
    TSecDepEnabledCalcMode mode = sdepCalMode_LogicAND;
    if (!aNode
        || !ReadOptional(aNode, "SecDepEnabledCalcMode",
                         [&] { return ReadEnum(aNode, "SecDepEnabledCalcMode", sdepCalMode_LogicOR, mode); }))
        return false;
    if (!TParamItemEnabledBaseDependenceSettings::ReadFromXMLNode(aNode))
        return false;
    SetSecDepEnabledCalcMode(mode);
    return true;
}

TParamItemEnabledBaseDependenceSettings* TParamItemSecondaryEnabledDependenceSettings::Partner() const
{
    return FOwner ? FOwner->EnabledDependenceSettings() : nullptr;
}

TSecDepEnabledCalcMode TParamItemSecondaryEnabledDependenceSettings::CombineMode() const
{
    // The mode is kept in the primary setting only. Reading it from there makes both settings
    // combine in the same way, whichever of them receives the event.
    return FOwner ? FOwner->EnabledDependenceSettings()->SecDepEnabledCalcMode() : sdepCalMode_LogicAND;
}

// ---- unit

TParamItemUnitDependenceSettings::TParamItemUnitDependenceSettings(TBaseParamItemDependenceSettings* AOwner,
                                                                   TBaseParamItem* AOwnerParamItem)
    : TBaseDependenceSettings(AOwner, AOwnerParamItem)
    , FAnyOtherParamLink(std::make_unique<TParamItemEventLink>(this))
{
    BindLinkEvents();
    // In this mode the unit comes from a third item that the source's value points to, so a change
    // of that item's value has to run the handler again. The mode test keeps a link left over from
    // an earlier mode without effect.
    FAnyOtherParamLink->OnValueChanged = [this](TObject* sender) {
        if (sender == FAnyOtherParamItem && FDepedenceMode == dpuMode_OtherParamValueAndSelfVNLTableATParamID
            && FOwnerParamItem && IsActive())
            ValueHandler();
    };
    FAnyOtherParamLink->OnBeforeDestroy = [this](TObject* sender) {
        if (sender == FAnyOtherParamItem)
            ListenToOther(nullptr);
    };
}

TParamItemUnitDependenceSettings::~TParamItemUnitDependenceSettings()
{
    // The other item must let go of the second link before that link is freed; the base destructor
    // handles only the link to the source.
    ListenToOther(nullptr);
}

void TParamItemUnitDependenceSettings::BindLinkEvents()
{
    FLinks->OnValueChanged = [this](TObject* sender) {
        if (FromSource(sender))
            ValueHandler();
    };
    FLinks->OnValueUnitChanged = [this](TObject* sender) {
        if (FromSource(sender))
            UnitHandler();
    };
}

void TParamItemUnitDependenceSettings::SetDependenceMode(TDependenceUnitMode value)
{
    FDependenceOn = value != dpuMode_Off;
    SetProp(FDepedenceMode, value);
}

// Keeps the second link registered with at most one item. The early return prevents a second
// registration when the same item is found again, and null stops listening.
void TParamItemUnitDependenceSettings::ListenToOther(TBaseParamItem* item)
{
    if (item == FAnyOtherParamItem)
        return;
    if (FAnyOtherParamItem)
        FAnyOtherParamItem->UnRegisterLink(FAnyOtherParamLink.get());
    FAnyOtherParamItem = item;
    if (item)
        item->RegisterLink(FAnyOtherParamLink.get());
}

// Sets unit text and code in one update of the owner item. The convert flag is cleared for the two
// writes and gets its earlier value back before EndUpdate, so a caller's own choice survives.
void TParamItemUnitDependenceSettings::ApplyUnit(const QString& aUnit, uint8_t aUnitCode)
{
    TBaseParamItem* own = FOwnerParamItem;
    const bool disabled = own->DisabledAutoValueConvertAtUpdateInProgress();
    own->BeginUpdate();
    own->SetDisabledAutoValueConvertAtUpdateInProgress(false);
    own->SetValueUnit(aUnit);
    own->SetValueUnitCode(aUnitCode);
    own->SetDisabledAutoValueConvertAtUpdateInProgress(disabled);
    own->EndUpdate();
}

void TParamItemUnitDependenceSettings::UnitHandler()
{
    // Copying the source's unit is the only mode served here. ValueHandler leaves exactly this
    // mode out, so the two handlers never both apply a unit.
    if (FOwnerParamItem && IsActive() && FDepedenceMode == dpuMode_OtherParamUnit)
        ApplyUnit(FDependenceParamItem->GetValueUnitForced(), FDependenceParamItem->ValueUnitCode());
}

void TParamItemUnitDependenceSettings::ValueHandler()
{
    TBaseParamItem* src = FDependenceParamItem;
    TBaseParamItem* own = FOwnerParamItem;
    if (!own || !IsActive() || FDepedenceMode == dpuMode_OtherParamUnit)
        return;
    const int32_t v = GetParamValueAsInteger(src);
    switch (FDepedenceMode) {
    case dpuMode_OtherParamValueAndNameListTable:
        // The source looks up its own value in its own table; the next case looks up the same
        // value in the owner item's table.
        ApplyUnit(src->GetNameFromSelectedVNListBySelfValue(), uint8_t(src->GetCodeFromSelectedVNListBySelfValue()));
        break;
    case dpuMode_OtherParamValueAndSelfNameListTable:
        ApplyUnit(own->GetNameFromSelectedVNListByValue(v), uint8_t(own->GetCodeFromSelectedVNListByValue(v)));
        break;
    // Takes two lookups. If the source's value is 2 and the owner's table has code 17 for 2, the
    // item with parameter ID 17 is used; that item's integer value then picks the unit text and
    // code from its own table.
    case dpuMode_OtherParamValueAndSelfVNLTableATParamID: {
        TParameterItemsPHV3* items = own->ParameterItems();
        TBaseParamItem* other = items ? items->GetItemByParamID(own->GetCodeFromSelectedVNListByValue(v)) : nullptr;
        // Called for null too, so if no item has the ID the earlier one is no longer listened to.
        // The unit then stays as it was.
        ListenToOther(other);
        if (other)
            ApplyUnit(other->GetNameFromSelectedVNListByValue(GetParamValueAsInteger(other)),
                      uint8_t(other->GetCodeFromSelectedVNListByValue(GetParamValueAsInteger(other))));
        break;
    }
    default:
        break;
    }
}

void TParamItemUnitDependenceSettings::EvaluateDependence()
{
    ValueHandler();
    UnitHandler();
}

bool TParamItemUnitDependenceSettings::AssignTo(TPersistent* dest) const
{
    // The third item is not copied. The destination finds its own the next time ValueHandler runs
    // in that mode.
    if (auto* d = dynamic_cast<TParamItemUnitDependenceSettings*>(dest))
        d->FDepedenceMode = FDepedenceMode;
    return TBaseDependenceSettings::AssignTo(dest);
}

bool TParamItemUnitDependenceSettings::WriteToXMLNode(pugi::xml_node aNode) const
{
    if (!TBaseDependenceSettings::WriteToXMLNode(aNode))
        return false;
    WriteInt(aNode, "DependenceMode", FDepedenceMode);
    return true;
}

bool TParamItemUnitDependenceSettings::ReadFromXMLNode(pugi::xml_node aNode)
{
    TDependenceUnitMode mode = dpuMode_Off;
    if (!aNode || !ReadEnum(aNode, "DependenceMode", dpuMode_OtherParamValueAndSelfVNLTableATParamID, mode))
        return false;
    SetDependenceMode(mode);
    return ReadCommon(aNode);
}

// ---- value-name tables

TParamItemValueNameListTablesDependenceSettings::TParamItemValueNameListTablesDependenceSettings(
    TBaseParamItemDependenceSettings* AOwner, TBaseParamItem* AOwnerParamItem, bool aSecondary)
    : TBaseDependenceSettings(AOwner, AOwnerParamItem)
    , FSecondary(aSecondary)
{
    BindLinkEvents();
}

void TParamItemValueNameListTablesDependenceSettings::BindLinkEvents()
{
    FLinks->OnValueChanged = [this](TObject* sender) {
        if (FromSource(sender))
            EvaluateDependence();
    };
}

// Uses the source's integer value as the index of the list, or of the list group for the secondary
// setting. A source without a usable number passes -1 on.
void TParamItemValueNameListTablesDependenceSettings::EvaluateDependence()
{
    TBaseParamItem* own = FOwnerParamItem;
    if (!own || !IsActive())
        return;
    const int32_t v = GetParamValueAsInteger(FDependenceParamItem);
    if (FSecondary)
        own->SetSelectedValueNameListGroupIndex(v);
    else
        own->SetSelectedValueNameListIndex(v);
    // The new table has to be selected before the value is reset. The links are notified last, so
    // items that depend on this one see table and value together.
    own->SetValueToFirstLimitOkValueWithUnit();
    own->NotifyLinksValueChanged();
}

// ---- value limits

TParamItemValueLimitsDependenceSettings::TParamItemValueLimitsDependenceSettings(
    TBaseParamItemDependenceSettings* AOwner, TBaseParamItem* AOwnerParamItem)
    : TBaseDependenceSettings(AOwner, AOwnerParamItem)
{
    BindLinkEvents();
}

void TParamItemValueLimitsDependenceSettings::BindLinkEvents()
{
    FLinks->OnValueChanged = [this](TObject* sender) {
        if (FromSource(sender))
            EvaluateDependence();
    };
}

void TParamItemValueLimitsDependenceSettings::SetDependenceMode(TDependenceValueLimitsMode value)
{
    FDependenceOn = value != dpVLMode_Off;
    SetProp(FDepedenceMode, value);
}

// Hands the owner's limits the value by which they select among their entries. If the source gives
// no readable value or has no selected entry, the earlier selection stays.
void TParamItemValueLimitsDependenceSettings::EvaluateDependence()
{
    TBaseParamItem* own = FOwnerParamItem;
    TBaseParamItem* src = FDependenceParamItem;
    if (!own || !IsActive() || !own->ValueLimits())
        return;
    TBaseMaxMinEqLimitItems* limits = own->ValueLimits();
    if (FDepedenceMode == dpVLMode_ParamValue) {
        double v = 0;
        // Here the source's type decides between text and number, because its own value is passed
        // on.
        if (IsString(src))
            limits->SetSelectedDependenceValueInStr(src->ValueInStr());
        else if (NumericValue(src, v))
            limits->SetSelectedDependenceValueInFloat(v);
    } else if (FDepedenceMode == dpVLMode_ParamValueNameListNoIndex) {
        const TValueNameListsItem* entry = src->SelectedValueNameListsItem();
        if (!entry)
            return;
        // Here the owner's type decides, because the entry number fits either form: 3 is passed as
        // the text "3" to a string item and as the number 3 otherwise.
        if (IsString(own))
            limits->SetSelectedDependenceValueInStr(QString::number(entry->NoIndex()));
        else
            limits->SetSelectedDependenceValueInFloat(entry->NoIndex());
    }
}

bool TParamItemValueLimitsDependenceSettings::AssignTo(TPersistent* dest) const
{
    if (auto* d = dynamic_cast<TParamItemValueLimitsDependenceSettings*>(dest))
        d->FDepedenceMode = FDepedenceMode;
    return TBaseDependenceSettings::AssignTo(dest);
}

bool TParamItemValueLimitsDependenceSettings::WriteToXMLNode(pugi::xml_node aNode) const
{
    if (!TBaseDependenceSettings::WriteToXMLNode(aNode))
        return false;
    WriteInt(aNode, "DependenceMode", FDepedenceMode);
    return true;
}

bool TParamItemValueLimitsDependenceSettings::ReadFromXMLNode(pugi::xml_node aNode)
{
    TDependenceValueLimitsMode mode = dpVLMode_Off;
    if (!aNode || !ReadEnum(aNode, "DependenceMode", dpVLMode_ParamValueNameListNoIndex, mode))
        return false;
    SetDependenceMode(mode);
    return ReadCommon(aNode);
}

// ---- value

TParamItemValueGetDependenceSettings::TParamItemValueGetDependenceSettings(TBaseParamItemDependenceSettings* AOwner,
                                                                           TBaseParamItem* AOwnerParamItem)
    : TBaseDependenceSettings(AOwner, AOwnerParamItem)
{
    BindLinkEvents();
}

void TParamItemValueGetDependenceSettings::BindLinkEvents()
{
    FLinks->OnValueChanged = [this](TObject* sender) {
        if (FromSource(sender))
            ApplyDependenceValue();
    };
    FLinks->OnValueUnitChanged = [this](TObject* sender) {
        // A unit change at the source matters only if the unit is carried over along with the
        // value.
        if (FromSource(sender) && FValueUnitUseSettings == dpVUnitUSet_UseUnitCode)
            ApplyDependenceValue();
    };
    // The source's enabled state triggers a transfer only in the two modes whose condition
    // includes it.
    FLinks->OnEnabledStateChanged = [this](TObject* sender) {
        if (FromSource(sender)
            && (FDepedenceMode == dpVMode_OnlyDepParamEnabled || FDepedenceMode == dpVMode_OnlySelfAndDepParamEnabled))
            ApplyDependenceValue();
    };
}

void TParamItemValueGetDependenceSettings::SetDependenceMode(TDependenceValueMode value)
{
    FDependenceOn = value != dpVMode_Off;
    SetProp(FDepedenceMode, value);
}

void TParamItemValueGetDependenceSettings::EvaluateDependence()
{
    // The value, unit and enabled handlers all run the same transfer, which
    // gives the same result each time: once is enough.
    ApplyDependenceValue();
}

// Uses both items unchecked and relies on the tests ApplyDependenceValue makes before calling it.
bool TParamItemValueGetDependenceSettings::ModeAllows() const
{
    switch (FDepedenceMode) {
    case dpVMode_OnAlways:
        return true;
    case dpVMode_OnlySelfEnabled:
        return FOwnerParamItem->Enabled();
    case dpVMode_OnlyDepParamEnabled:
        return FDependenceParamItem->Enabled();
    case dpVMode_OnlySelfAndDepParamEnabled:
        return FOwnerParamItem->Enabled() && FDependenceParamItem->Enabled();
    default:
        return false;
    }
}

void TParamItemValueGetDependenceSettings::ApplyDependenceValue()
{
    if (!FOwnerParamItem || !IsActive() || !ModeAllows())
        return;
    // The flag is raised before BeginUpdate and dropped after EndUpdate, so it also covers what
    // the item does when the update closes. Transfer is a separate method because it returns from
    // several places, and none of them may skip EndUpdate or the reset of the flag.
    FDependenceTemporaryDisabled = true;
    FOwnerParamItem->BeginUpdate();
    Transfer();
    FOwnerParamItem->EndUpdate();
    FDependenceTemporaryDisabled = false;
}

void TParamItemValueGetDependenceSettings::Transfer()
{
    TBaseParamItem* own = FOwnerParamItem;
    TBaseParamItem* src = FDependenceParamItem;
    // The unit is set before the value, so the number that follows is stored under the unit it was
    // taken from.
    if (FValueUnitUseSettings == dpVUnitUSet_UseUnitCode) {
        own->SetValueUnitCode(src->ValueUnitCode());
        own->SetValueUnit(src->GetValueUnitForced());
    }
    // A successful conversion function has done the whole transfer. After a failed one the first
    // two value choices fall back to the plain copy below.
    if (FMyConvertFuctionEnabled && own->MySpecValueConvertFunction()) {
        if (own->RunSpecValueConvertFunction(src, FWhichValueUseSettings))
            return;
        // The item's own real-to-real conversion failed: the source's raw
        // value would be a wrong one, so the item keeps its value.
        if (FWhichValueUseSettings == dpVWhichValueSet_RealToReal)
            return;
    }
    // Null unless the owner is a string item, which takes the source's text instead of a number.
    auto* ownText = dynamic_cast<TStringParamItem*>(own);
    switch (FWhichValueUseSettings) {
    // A string source is passed to a numeric owner as text through SetValueInStr; other sources go
    // as numbers. The links are notified even if no number could be read.
    case dpVWhichValueSet_SubParamValue: {
        double v = 0;
        if (ownText)
            ownText->SetValue(src->ValueInStr());
        else if (IsString(src))
            own->SetValueInStr(src->ValueInStr());
        else if (NumericValue(src, v))
            own->SetValueFromFloat(v);
        own->NotifyLinksValueChanged();
        break;
    }
    case dpVWhichValueSet_RealParamValue:
        // A source without a real item leaves the owner's value untouched and sends no
        // notification.
        if (TRealParamItem* real = src->MyRealParamItem()) {
            if (ownText)
                ownText->SetValue(real->ValueInStr());
            else
                own->SetValueFromFloat(real->Value());
            own->NotifyLinksValueChanged();
        }
        break;
    case dpVWhichValueSet_RealToReal:
        // Both sides need a real item. Number and text are copied separately, so the destination
        // shows the source's text as it stands.
        if (src->MyRealParamItem() && own->MyRealParamItem()) {
            own->MyRealParamItem()->SetValue(src->MyRealParamItem()->Value());
            own->MyRealParamItem()->SetValueInStr(src->MyRealParamItem()->ValueInStr());
        }
        break;
    }
}

bool TParamItemValueGetDependenceSettings::AssignTo(TPersistent* dest) const
{
    if (auto* d = dynamic_cast<TParamItemValueGetDependenceSettings*>(dest)) {
        d->FDepedenceMode = FDepedenceMode;
        d->FValueUnitUseSettings = FValueUnitUseSettings;
        d->FWhichValueUseSettings = FWhichValueUseSettings;
        d->FMyConvertFuctionEnabled = FMyConvertFuctionEnabled;
    }
    return TBaseDependenceSettings::AssignTo(dest);
}

bool TParamItemValueGetDependenceSettings::WriteToXMLNode(pugi::xml_node aNode) const
{
    if (!TBaseDependenceSettings::WriteToXMLNode(aNode))
        return false;
    WriteInt(aNode, "DependenceMode", FDepedenceMode);
    WriteInt(aNode, "UnitUseSettings", FValueUnitUseSettings);
    WriteInt(aNode, "WhichValueUseSettings", FWhichValueUseSettings);
    WriteBool(aNode, "MyConvertFunctionEnabled", FMyConvertFuctionEnabled);
    return true;
}

bool TParamItemValueGetDependenceSettings::ReadFromXMLNode(pugi::xml_node aNode)
{
    TDependenceValueMode mode = dpVMode_Off;
    TDependenceValueUnitUseSettings unitUse = dpVUnitUSet_UseUnitCode;
    TDependenceValueWhichValueSettings which = dpVWhichValueSet_SubParamValue;
    bool convert = false;
    // The three enumerations are required; a node without MyConvertFunctionEnabled leaves the
    // conversion function off.
    if (!aNode || !ReadEnum(aNode, "DependenceMode", dpVMode_OnlySelfAndDepParamEnabled, mode)
        || !ReadEnum(aNode, "UnitUseSettings", dpVUnitUSet_NotUseDisableUnitCode, unitUse)
        || !ReadEnum(aNode, "WhichValueUseSettings", dpVWhichValueSet_RealToReal, which)
        || !ReadOptional(aNode, "MyConvertFunctionEnabled",
                         [&] { return ReadBool(aNode, "MyConvertFunctionEnabled", convert); }))
        return false;
    SetDependenceMode(mode);
    SetUnitUseSettings(unitUse);
    SetWhichValueUseSettings(which);
    SetMyConvertFunctionEnabled(convert);
    return ReadCommon(aNode);
}

// ---- the bundle

namespace {
// Element names in document order, with the bundle's setting index of each.
struct TChildName {
    const char* Name;
    // Passed to Setting(), so it must match the case numbers there.
    int Setting;
    // If false, a missing or unreadable element switches its setting off; if true, it makes the
    // whole read fail.
    bool Required;
};
// A further optional entry needs its own branch in GetDependenceSettingsFromXMLNode, which treats
// an optional index other than 1 as the value setting.
constexpr TChildName kChildren[] = {
    {"EnabledDependenceSettings", 0, true},
    {"SecondaryEnabledDependenceSettings", 1, false},
    {"MaxValueDependenceSettings", 2, true},
    {"MinValueDependenceSettings", 3, true},
    {"EqValueDependenceSettings", 4, true},
    {"UnitDependenceSettings", 5, true},
    {"ValueNameTableDependenceSettings", 6, true},
    {"ValueNameTableSecondaryDependenceSettings", 7, true},
    {"ValueLimitsDependenceSettings", 8, true},
    {"GetValueDependenceSettings", 9, false},
};
} // namespace

// AOwner may be null, as in the temporary bundle used for reading XML; OwnerChanged then does
// nothing.
TBaseParamItemDependenceSettings::TBaseParamItemDependenceSettings(TBaseParamItem* AOwner)
    : FOwnerParamItem(AOwner)
    , FEnabled(std::make_unique<TParamItemEnabledDependenceSettings>(this, AOwner))
    , FSecondaryEnabled(std::make_unique<TParamItemSecondaryEnabledDependenceSettings>(this, AOwner))
    , FMax(std::make_unique<TParamItemMaxDependenceSettings>(this, AOwner))
    , FMin(std::make_unique<TParamItemMinDependenceSettings>(this, AOwner))
    , FEq(std::make_unique<TParamItemEqDependenceSettings>(this, AOwner))
    , FUnit(std::make_unique<TParamItemUnitDependenceSettings>(this, AOwner))
    , FVNL(std::make_unique<TParamItemValueNameListTablesDependenceSettings>(this, AOwner))
    , FVNLSecondary(std::make_unique<TParamItemValueNameListTablesSecondaryDependenceSettings>(this, AOwner))
    , FValueLimits(std::make_unique<TParamItemValueLimitsDependenceSettings>(this, AOwner))
    , FValueGet(std::make_unique<TParamItemValueGetDependenceSettings>(this, AOwner))
{
}

TBaseParamItemDependenceSettings::~TBaseParamItemDependenceSettings() = default;

// Gives null outside 0 to 9. The loops over kSettingCount use the result unchecked, so that count
// and this switch have to grow together.
TBaseDependenceSettings* TBaseParamItemDependenceSettings::Setting(int index) const
{
    switch (index) {
    case 0: return FEnabled.get();
    case 1: return FSecondaryEnabled.get();
    case 2: return FMax.get();
    case 3: return FMin.get();
    case 4: return FEq.get();
    case 5: return FUnit.get();
    case 6: return FVNL.get();
    case 7: return FVNLSecondary.get();
    case 8: return FValueLimits.get();
    case 9: return FValueGet.get();
    default: return nullptr;
    }
}

void TBaseParamItemDependenceSettings::OwnerChanged()
{
    // A rebuild already running would otherwise start itself again, and an assignment would cause
    // one rebuild per setting.
    if (FRebuilding || FAssignDepth > 0 || !FOwnerParamItem)
        return;
    FOwnerParamItem->ReBuildDepencenceSettings();
}

// Looks up each setting's source by its stored ID. A negative ID means no source and skips the
// lookup. If the lookup finds nothing, the setting is detached but keeps its ID for the next
// rebuild.
void TBaseParamItemDependenceSettings::ReBuildSources(
    const std::function<TBaseParamItem*(int32_t aParamID)>& findByParamID)
{
    FRebuilding = true;
    for (int i = 0; i < kSettingCount; ++i) {
        TBaseDependenceSettings* s = Setting(i);
        s->ResolveSource(s->DependenceParamItemID() < 0 ? nullptr : findByParamID(s->DependenceParamItemID()));
    }
    FRebuilding = false;
}

// Runs in index order: enabled state first, then bounds, unit, name tables and limit selection,
// and the value transfer last, when the rest of the item is already set up.
void TBaseParamItemDependenceSettings::EvaluateAll()
{
    for (int i = 0; i < kSettingCount; ++i)
        Setting(i)->EvaluateDependence();
}

void TBaseParamItemDependenceSettings::SetTemporaryDisabled(bool aTemporaryDisabled)
{
    for (int i = 0; i < kSettingCount; ++i)
        Setting(i)->SetTemporaryDisabled(aTemporaryDisabled);
}

bool TBaseParamItemDependenceSettings::AssignTo(TPersistent* dest) const
{
    auto* d = dynamic_cast<TBaseParamItemDependenceSettings*>(dest);
    if (!d)
        return TPersistent::AssignTo(dest);
    bool ok = true;
    // Each setting notifies this bundle when it has been assigned. The raised depth swallows those
    // calls, and the single OwnerChanged after the loop rebuilds once with all settings in place.
    ++d->FAssignDepth;
    for (int i = 0; i < kSettingCount; ++i)
        ok = d->Setting(i)->Assign(Setting(i)) && ok;
    --d->FAssignDepth;
    d->OwnerChanged();
    return ok;
}

bool TBaseParamItemDependenceSettings::AddDependenceSettingsToXMLNode(pugi::xml_node aRoot) const
{
    if (!aRoot)
        return false;
    for (const TChildName& c : kChildren)
        if (!Setting(c.Setting)->WriteToXMLNode(aRoot.append_child(c.Name)))
            return false;
    return true;
}

bool TBaseParamItemDependenceSettings::GetDependenceSettingsFromXMLNode(pugi::xml_node aRoot)
{
    if (!aRoot || std::string_view(aRoot.name()) != "DependenceSettings")
        return false;
    // Everything is read into a bundle without an owner item and copied over at the end, so a
    // failed read leaves the present settings unchanged.
    TBaseParamItemDependenceSettings temp(nullptr);
    for (const TChildName& c : kChildren) {
        // pugixml returns a null node for a missing child, which the readers refuse, so a missing
        // element and an unreadable one are treated alike.
        if (temp.Setting(c.Setting)->ReadFromXMLNode(aRoot.child(c.Name)))
            continue;
        if (c.Required)
            return false;
        // An optional setting may have stored some fields before its read failed; mode Off keeps
        // those from having an effect.
        if (c.Setting == 1)
            temp.FSecondaryEnabled->SetDependenceMode(dpeMode_Off);
        else
            temp.FValueGet->SetDependenceMode(dpVMode_Off);
    }
    return Assign(&temp);
}
