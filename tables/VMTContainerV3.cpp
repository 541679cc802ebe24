/*
 * Keeps a table of points with four columns each, a device pair and a user pair, in a current and
 * a saved copy. Point setters write a field, refresh the cached valid and changed states and then
 * report, inside an update bracket. The list funnels its many add, insert and update overloads
 * into three core methods that fill a point in one place. The holder connects the list to a
 * parameter model and a converter and moves tables to and from XML. Loaders read the element into
 * detached points first and call ReplaceItems only after the count and the size limit are met, so
 * a refused element leaves the table as it was.
 */
#include "tables/VMTContainerV3.h"

#include "core/XmlHelpers.h"
#include "core/HARTUnitCodeTable.h"
#include "core/HARTDeviceCodes.h"
#include "core/SafeFileSave.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFileDevice>
#include <QFileInfo>
#include <cmath>
#include <limits>
#include <string>

namespace {

// Exact comparison in which a NaN on either side differs.
bool Differs(double a, double b)
{
    // Writing NaN over NaN therefore counts as a change each time, while 0.0 and -0.0 count as
    // equal.
    return !(a == b);
}

} // namespace

// ---------------------------------------------------------------- point

TVMTableItem_V3::TVMTableItem_V3(TMyCollection* collection)
    : TBaseTableItem(collection)
{
    InitFields();
}

// Shares InitFields with the constructor, so a reset point and a new one start from the same field
// values.
void TVMTableItem_V3::Init()
{
    TBaseTableItem::Init();
    InitFields();
}

// Clears the current and saved copies of the columns and drops the flags, so no unknown pair or
// user mode survives a reset.
void TVMTableItem_V3::InitFields()
{
    FCur = {};
    FSaved = {};
    FUserValueModeUsedOn = false;
    FUserValuesTyped = false;
    FUserValuesUnknown = false;
    FDevValuesUnknown = false;
    FDevUnitsGiven = false;
}

namespace {
// Each pair has its own unknown flag, and this test picks the flag that applies to a column.
bool IsUserColumn(TVMTColumn c)
{
    return c == vmtcUserInput || c == vmtcUserOutput;
}
} // namespace

// The code wins over the stored text. Code 0 means that the text stands alone; a code whose lookup
// comes back empty also falls back to the text, so code 200 with "abc" and no entry gives "abc".
// Without a table the HART texts are used.
QString VMTUnitText(const TVMTUnit& unit, const TCustomUnitCodeTableComp* table)
{
    if (unit.Code == 0)
        return unit.Str;
    const QString text = table ? table->GetUnitStrByUnitCode(unit.Code) : HARTUnitTextByCode(unit.Code);
    return text.isEmpty() ? unit.Str : text;
}

// The reverse order of VMTUnitText: a text that is not blank wins, and the code is only asked when
// there is none. A blank text with code 200 gives the HART text of 200 or, failing that, the words
// "unit code 200", so a nonzero code is never shown as nothing.
QString VMTUnitLabel(const TVMTUnit& unit)
{
    if (!unit.Str.trimmed().isEmpty() || unit.Code == 0)
        return unit.Str;
    const QString text = HARTUnitTextByCode(unit.Code);
    return !text.isEmpty() ? text : QCoreApplication::translate("VMTContainerV3", "unit code %1").arg(unit.Code);
}

// Without a table the result is empty; the HART texts are not consulted here as they are in
// VMTUnitText.
QString TVMTableItem_V3::LookupUnitStr(uint8_t code) const
{
    return UnitCodeTableComp() ? UnitCodeTableComp()->GetUnitStrByUnitCode(code) : QString();
}

// Common path of value writes. An equal value returns early and leaves the valid flag alone: after
// ClearValue a column holds 0 and is not valid, and writing 0 keeps it so. Callers that mean 0 as
// a real value must raise the flag as well, for example through SetValueOkValid.
void TVMTableItem_V3::SetValueField(double& field, bool* valid, double value)
{
    if (!Differs(value, field))
        return;
    BeginUpdate();
    field = value;
    if (valid)
        *valid = true;
    SetItemChanged();
    // Refreshed before the notice, so that a listener that asks the point for its state gets the
    // one that fits the new value.
    UpdateValueStates();
    DoValueChanged();
    EndUpdate();
}

void TVMTableItem_V3::SetValue(TVMTColumn c, double value)
{
    // Only a real change ends the unknown state of the user pair; writing the number already held
    // does not.
    if (IsUserColumn(c) && FUserValuesUnknown && Differs(value, FCur[c].Value))
        FUserValuesUnknown = false;
    // Only a device column of a pair still marked unknown needs the extra step below.
    if (IsUserColumn(c) || !FDevValuesUnknown) {
        SetValueField(FCur[c].Value, &FCur[c].Valid, value);
        return;
    }
    BeginUpdate();
    SetValueField(FCur[c].Value, &FCur[c].Valid, value);
    EndDevValuesUnknownWhenKnown();
    EndUpdate();
}

// One known device value is not enough. With both columns at 0 and invalid, SetValue of input 4
// makes the input valid and the pair stays unknown; SetValue of output 20 then completes it and
// ends the state.
void TVMTableItem_V3::EndDevValuesUnknownWhenKnown()
{
    if (!FDevValuesUnknown || !FCur[vmtcInput].Valid || !FCur[vmtcOutput].Valid)
        return;
    // Must fall before the refresh, because GetValueOkValid looks at the user pair as long as this
    // flag is up.
    FDevValuesUnknown = false;
    UpdateValueStates();
    DoChanged(false);
}

// No valid flag is passed, so storing a saved value does not make a column valid.
void TVMTableItem_V3::SetSavedValue(TVMTColumn c, double value)
{
    SetValueField(FSaved[c].Value, nullptr, value);
}

void TVMTableItem_V3::SetValueValid(TVMTColumn c, bool value)
{
    // Stands before the early return, so that confirming a user column ends the unknown state even
    // if the column's flag is already up.
    if (value && IsUserColumn(c))
        FUserValuesUnknown = false;
    if (value == FCur[c].Valid)
        return;
    // Lowering a flag, or touching a pair that is not unknown, cannot complete the device pair, so
    // the short path does.
    if (!value || IsUserColumn(c) || !FDevValuesUnknown) {
        FCur[c].Valid = value;
        UpdateValueStates();
        DoValidChanged();
        return;
    }
    BeginUpdate();
    FCur[c].Valid = value;
    EndDevValuesUnknownWhenKnown();
    UpdateValueStates();
    DoValidChanged();
    EndUpdate();
}

// While the text follows the code, a direct write is dropped without a notice; the text can then
// only change through the code.
void TVMTableItem_V3::SetUnitStrField(QString& field, const QString& value)
{
    if (AutoUnitStrByUnitCodeOn() || value == field)
        return;
    field = value;
    DoChanged(false);
}

// While the text follows the code, a new code replaces the text by the table's answer, even an
// empty one. An equal code returns first and so does not look the text up again.
void TVMTableItem_V3::SetUnitCodeField(TVMTUnit& unit, uint8_t value)
{
    if (value == unit.Code)
        return;
    unit.Code = value;
    if (AutoUnitStrByUnitCodeOn() && UnitCodeTableComp())
        unit.Str = LookupUnitStr(value);
    DoChanged(false);
}

void TVMTableItem_V3::SetUnitStr(TVMTColumn c, const QString& value) { SetUnitStrField(FCur[c].Unit.Str, value); }
void TVMTableItem_V3::SetUnitCode(TVMTColumn c, uint8_t value) { SetUnitCodeField(FCur[c].Unit, value); }
void TVMTableItem_V3::SetSavedUnitStr(TVMTColumn c, const QString& value) { SetUnitStrField(FSaved[c].Unit.Str, value); }
void TVMTableItem_V3::SetSavedUnitCode(TVMTColumn c, uint8_t value) { SetUnitCodeField(FSaved[c].Unit, value); }

// Works in both modes: while texts follow codes the first call is ignored and the second brings
// the table's text, otherwise both parts are stored as given.
void TVMTableItem_V3::SetUnit(TVMTColumn c, const QString& str, uint8_t code)
{
    BeginUpdate();
    SetUnitStr(c, str);
    SetUnitCode(c, code);
    EndUpdate();
}

void TVMTableItem_V3::SetSavedUnit(TVMTColumn c, const QString& str, uint8_t code)
{
    BeginUpdate();
    SetSavedUnitStr(c, str);
    SetSavedUnitCode(c, code);
    EndUpdate();
}

void TVMTableItem_V3::DoAutoUnitStrByUnitCodeOnChange(bool newValue)
{
    // Acts only on the step from off to on. Switching off keeps the texts derived so far, and
    // without a table there is nothing to derive from.
    if (!newValue || AutoUnitStrByUnitCodeOn() || !UnitCodeTableComp())
        return;
    // The flag is not stored yet, so the text setters take these writes.
    const auto derive = [this](TVMTUnit& unit) {
        // Code 0 has no table text to follow, so such a column keeps the text it was given.
        if (unit.Code != 0)
            SetUnitStrField(unit.Str, LookupUnitStr(unit.Code));
    };
    derive(FCur[vmtcInput].Unit);
    derive(FCur[vmtcOutput].Unit);
    derive(FSaved[vmtcInput].Unit);
    derive(FSaved[vmtcOutput].Unit);
    derive(FCur[vmtcUserInput].Unit);
    derive(FCur[vmtcUserOutput].Unit);
    derive(FSaved[vmtcUserInput].Unit);
    derive(FSaved[vmtcUserOutput].Unit);
}

void TVMTableItem_V3::SetUserValueModeUsedOn(bool value)
{
    if (value == FUserValueModeUsedOn)
        return;
    FUserValueModeUsedOn = value;
    // The mode selects the pair that GetValueOkValid tests and adds the user pair to the
    // comparison with the saved copy, so both cached states can change here.
    UpdateValueStates();
    DoChanged(false);
}

// Needs the point-wide flag and both columns of one pair, and the mode picks the pair. In user
// mode, a valid user input with an invalid user output gives false, however valid the device pair
// is.
bool TVMTableItem_V3::GetValueOkValid() const
{
    // A pair typed whose device pair is not worked out yet counts by what was typed.
    if (FUserValueModeUsedOn || FDevValuesUnknown)
        return FValueOkValid && FCur[vmtcUserInput].Valid && FCur[vmtcUserOutput].Valid;
    return FValueOkValid && FCur[vmtcInput].Valid && FCur[vmtcOutput].Valid;
}

void TVMTableItem_V3::SetValueOkValid(bool value)
{
    BeginUpdate();
    // Unknown values stay unknown: the point as a whole says nothing of them.
    for (TVMTColumn c : kVMTColumns)
        if (!(value && (IsUserColumn(c) ? FUserValuesUnknown : FDevValuesUnknown)))
            SetValueValid(c, value);
    TBaseTableItem::SetValueOkValid(value);
    EndUpdate();
}

// Only the flags fall and the numbers stay, unlike SetDevValuesUnknown, which also sets its pair
// to 0.
void TVMTableItem_V3::SetUserValuesUnknown()
{
    BeginUpdate();
    SetValueValid(vmtcUserInput, false);
    SetValueValid(vmtcUserOutput, false);
    FUserValuesUnknown = true;
    EndUpdate();
}

void TVMTableItem_V3::SetDevValuesUnknown()
{
    BeginUpdate();
    // Raised first, so that the refreshes during the loop already judge the point by its user
    // pair.
    FDevValuesUnknown = true;
    for (TVMTColumn c : {vmtcInput, vmtcOutput}) {
        // Written directly, because SetValue would mark the column as valid.
        FCur[c].Value = 0;
        SetValueValid(c, false);
    }
    // SetValueValid returns early for a column that was already invalid, so the states may not yet
    // reflect the zeros.
    UpdateValueStates();
    DoValueChanged();
    EndUpdate();
}

void TVMTableItem_V3::SetItemOkDownloaded()
{
    BeginUpdate();
    // One point with this flag is enough for the list's DevUnitsGiven to answer true.
    FDevUnitsGiven = true;
    // A completed download settles the device pair as it stands, even where a value is 0 and
    // SetValue would have seen no change.
    if (FDevValuesUnknown) {
        FDevValuesUnknown = false;
        FCur[vmtcInput].Valid = FCur[vmtcOutput].Valid = true;
        UpdateValueStates();
        DoChanged(false);
    }
    TBaseTableItem::SetItemOkDownloaded();
    EndUpdate();
}

void TVMTableItem_V3::DoValidChanged()
{
    TBaseTableItem::DoValidChanged();
    // A change of validity alone also marks the item as changed, just as a new value does.
    SetItemChanged();
    UpdateValueStates();
}

// Looks at numbers only, not at units, and at the user pair only in user mode. With 4/20 current
// and saved, and a user output of 100 against a saved 90, the answer is false with the mode off
// and true with it on.
bool TVMTableItem_V3::ValuesDifferFromSaved() const
{
    const auto differs = [this](TVMTColumn c) { return Differs(FCur[c].Value, FSaved[c].Value); };
    if (differs(vmtcInput) || differs(vmtcOutput))
        return true;
    return FUserValueModeUsedOn && (differs(vmtcUserInput) || differs(vmtcUserOutput));
}

// Recomputes the two cached states from the columns. Code that writes a column or flag directly
// has to call this afterwards, or the caches describe the old content.
bool TVMTableItem_V3::UpdateValueStates()
{
    FValueValidState = GetValueOkValid();
    FValueChangedState = ValuesDifferFromSaved();
    return FValueValidState;
}

// The live comparison also catches differences written without a refresh, as CopyPairsFrom does.
bool TVMTableItem_V3::GetValueChangedState() const
{
    return FValueChangedState || ValuesDifferFromSaved();
}

// The loop resets values and flags of the current copy; it leaves the units and the saved copy
// alone.
void TVMTableItem_V3::ClearValue()
{
    BeginUpdate();
    TBaseTableItem::ClearValue();
    for (TVMTColumn c : kVMTColumns) {
        FCur[c].Value = 0;
        FCur[c].Valid = false;
    }
    // Cleared is not the same as unknown: with these flags down, SetValueOkValid(true) can mark
    // the columns valid again.
    FUserValuesUnknown = false;
    FDevValuesUnknown = false;
    UpdateValueStates();
    DoValueChanged();
    EndUpdate();
}

// Brings back the saved values and units through the normal setters, so notices are raised and
// texts still follow codes where that is switched on. It has no failing case.
bool TVMTableItem_V3::SetValueToSaved()
{
    BeginUpdate();
    for (TVMTColumn c : kVMTColumns) {
        SetValue(c, FSaved[c].Value);
        SetUnit(c, FSaved[c].Unit.Str, FSaved[c].Unit.Code);
    }
    UpdateValueStates();
    EndUpdate();
    return true;
}

// Accepts the current content as the saved one. Afterwards the two copies hold equal numbers and
// the changed state falls; a NaN is the exception, as it differs even from itself.
bool TVMTableItem_V3::SetValueOkSaved()
{
    BeginUpdate();
    for (TVMTColumn c : kVMTColumns) {
        SetSavedValue(c, FCur[c].Value);
        SetSavedUnit(c, FCur[c].Unit.Str, FCur[c].Unit.Code);
    }
    // Accepting also marks the point valid, except for the columns of a pair that is still
    // unknown.
    SetValueOkValid(true);
    UpdateValueStates();
    EndUpdate();
    return true;
}

// Copies numbers and units as they stand and converts nothing, so the target pair takes over the
// unit of the source pair.
void TVMTableItem_V3::CopyPair(TVMTColumn fromIn, TVMTColumn fromOut, TVMTColumn toIn, TVMTColumn toOut)
{
    BeginUpdate();
    // The pair copied is known in its new columns.
    if (IsUserColumn(toIn))
        FUserValuesUnknown = false;
    else
        FDevValuesUnknown = false;
    for (auto [from, to] : { std::pair { fromIn, toIn }, std::pair { fromOut, toOut } }) {
        SetValue(to, Value(from));
        SetUnit(to, FCur[from].Unit.Str, FCur[from].Unit.Code);
    }
    UpdateValueStates();
    EndUpdate();
}

void TVMTableItem_V3::CopyUserDataToDevData()
{
    CopyPair(vmtcUserInput, vmtcUserOutput, vmtcInput, vmtcOutput);
}

void TVMTableItem_V3::CopyDevDataToUserData()
{
    CopyPair(vmtcInput, vmtcOutput, vmtcUserInput, vmtcUserOutput);
}

// Takes the current columns and the unknown flags, but not the saved copy or the user mode, and
// raises no notice. The states are left for the caller to refresh; Copy does this by calling
// SetValueOkSaved next. The result tells whether a value or unit was different before.
bool TVMTableItem_V3::CopyPairsFrom(const TVMTableItem_V3& source)
{
    bool differs = false;
    for (TVMTColumn c : kVMTColumns) {
        // Compared before the overwrite. Once differs is true the comparisons are skipped, but the
        // copying below goes on for each column.
        differs = differs || Differs(FCur[c].Value, source.FCur[c].Value) || !(FCur[c].Unit == source.FCur[c].Unit);
        FCur[c].Value = source.FCur[c].Value;
        FCur[c].Unit = source.FCur[c].Unit;
    }
    FUserValuesUnknown = source.FUserValuesUnknown;
    // An unknown pair must not keep flags left over from this point's earlier content.
    if (FUserValuesUnknown)
        FCur[vmtcUserInput].Valid = FCur[vmtcUserOutput].Valid = false;
    FDevValuesUnknown = source.FDevValuesUnknown;
    if (FDevValuesUnknown)
        FCur[vmtcInput].Valid = FCur[vmtcOutput].Valid = false;
    FDevUnitsGiven = source.FDevUnitsGiven;
    return differs;
}

bool TVMTableItem_V3::AssignTo(TPersistent* dest) const
{
    // The fields of this class go only to a point of the same class; another kind of target gets
    // what the base class copies.
    if (auto* d = dynamic_cast<TVMTableItem_V3*>(dest)) {
        d->FCur = FCur;
        d->FSaved = FSaved;
        d->FUserValueModeUsedOn = FUserValueModeUsedOn;
        d->FUserValuesTyped = FUserValuesTyped;
        d->FUserValuesUnknown = FUserValuesUnknown;
        d->FDevValuesUnknown = FDevValuesUnknown;
        d->FDevUnitsGiven = FDevUnitsGiven;
    }
    // Runs before the flag is tested below, because the base copy can bring a different setting
    // for texts that follow codes.
    const bool done = TBaseTableItem::AssignTo(dest);
    // A point that follows its codes shows its table's text for each, whatever text the copy brought.
    if (auto* d = dynamic_cast<TVMTableItem_V3*>(dest); d && d->AutoUnitStrByUnitCodeOn() && d->UnitCodeTableComp())
        for (TVMTColumn c : kVMTColumns) {
            // VMTUnitText keeps the copied text where the table has none for the code, so a text
            // is not lost.
            d->FCur[c].Unit.Str = VMTUnitText(d->FCur[c].Unit, d->UnitCodeTableComp());
            d->FSaved[c].Unit.Str = VMTUnitText(d->FSaved[c].Unit, d->UnitCodeTableComp());
        }
    return done;
}

// Closes an entry made by hand: the known columns become valid, and the state records whether the
// point is new or was there before.
void TVMTableItem_V3::SetItemTyped(bool newPoint)
{
    BeginUpdate();
    SetValueOkValid(true);
    SetState(newPoint ? BTItemS_NewItemValueChanged : BTItemS_ItemValueChanged);
    EndUpdate();
}

// ---------------------------------------------------------------- point list

TVMTableItems_V3::TVMTableItems_V3(TPersistent* owner)
    : TBaseTableItems(owner, MakeItemFactory<TVMTableItem_V3>())
{
    CreateLinks();
}

TVMTableItems_V3::~TVMTableItems_V3()
{
    // Outside objects are let go while the list is still whole, since its members are destroyed
    // only after this body.
    SetParameterHolder(nullptr);
    SetEnabledUsedModeSettings(nullptr);
    FMyValueConverter = nullptr;
}

// The factory given to the constructor makes points of this class, which is what allows the static
// cast; a null result passes through unchanged.
TVMTableItem_V3* TVMTableItems_V3::Insert(int Index)
{
    return static_cast<TVMTableItem_V3*>(TMyCollection::Insert(Index));
}

// Either the table-level answer or a single point with given units is enough. An empty list
// without that answer gives false.
bool TVMTableItems_V3::DevUnitsGiven() const
{
    if (FDeviceTableUnitsAnswered)
        return true;
    for (int i = 0; i < Count(); ++i)
        if (Items(i)->DevUnitsGiven())
            return true;
    return false;
}

bool TVMTableItems_V3::RefusedAsDuplicate(double aInputValue) const
{
    if (Duplicates() == dupAccept)
        return false;
    for (int i = 0; i < Count(); ++i)
        if (!(std::fabs(Items(i)->InputValue() - aInputValue) > FDuplicatesRange))
            return true;
    return false;
}

// Fills a new or an existing point in one bracket. The two switches are separate because a new
// point must always take over the list's user mode, while an update without user data leaves the
// point's own mode and user pair values as they are.
void TVMTableItems_V3::InitPoint(TVMTableItem_V3* item, int aNoIndex, const std::array<double, 4>& aValues,
                                 const std::array<TVMTUnit, 4>& aUnits, bool withUser, bool setUserMode,
                                 const QString& aStatus)
{
    item->BeginUpdate();
    item->SetNoIndex(aNoIndex);
    for (TVMTColumn c : { vmtcInput, vmtcOutput }) {
        item->SetValue(c, aValues[c]);
        item->SetUnit(c, aUnits[c].Str, aUnits[c].Code);
    }
    if (setUserMode)
        item->SetUserValueModeUsedOn(FUserValueModeUsedOn);
    if (withUser)
        for (TVMTColumn c : { vmtcUserInput, vmtcUserOutput }) {
            item->SetValue(c, aValues[c]);
            item->SetUnit(c, aUnits[c].Str, aUnits[c].Code);
        }
    item->SetStatus(aStatus);
    // Needed besides SetValue, which skips a number equal to the one held: an input of 0 on a
    // fresh point would otherwise stay invalid.
    item->SetValueOkValid(true);
    item->EndUpdate();
}

namespace {

// Brings a device pair into the four-column form. The two zeros are placeholders, which InitPoint
// does not read when withUser is false.
std::array<double, 4> DevValues(double in, double out)
{
    return { in, out, 0, 0 };
}

std::array<TVMTUnit, 4> DevUnits(const QString& inStr, uint8_t inCode, const QString& outStr, uint8_t outCode)
{
    return { TVMTUnit { inStr, inCode }, TVMTUnit { outStr, outCode }, TVMTUnit {}, TVMTUnit {} };
}

} // namespace

// The AddNewItem overloads end here. A null result means that the input was refused as a duplicate
// or that Add gave no point.
TVMTableItem_V3* TVMTableItems_V3::AddCore(int aNoIndex, const std::array<double, 4>& aValues,
                                           const std::array<TVMTUnit, 4>& aUnits, bool withUser,
                                           const QString& aStatus)
{
    // Tested before Add, so a refused value leaves nothing behind to remove.
    if (RefusedAsDuplicate(aValues[vmtcInput]))
        return nullptr;
    TVMTableItem_V3* item = Add();
    if (!item)
        return nullptr;
    InitPoint(item, aNoIndex, aValues, aUnits, withUser, true, aStatus);
    // The new content becomes its own saved copy, so a point just added does not count as changed.
    item->SetValueOkSaved();
    return item;
}

// Places the point where the caller asks and does not consult RefusedAsDuplicate, unlike AddCore.
// The result is null when Insert gives no point.
TVMTableItem_V3* TVMTableItems_V3::InsertCore(int aIndex, int aNoIndex, const std::array<double, 4>& aValues,
                                              const std::array<TVMTUnit, 4>& aUnits, bool withUser,
                                              const QString& aStatus)
{
    TVMTableItem_V3* item = Insert(aIndex);
    if (!item)
        return nullptr;
    InitPoint(item, aNoIndex, aValues, aUnits, withUser, true, aStatus);
    item->SetValueOkSaved();
    return item;
}

// Unlike adding and inserting, this leaves the saved copy alone, so the point counts as changed if
// its new numbers differ from it.
bool TVMTableItems_V3::UpdateCore(int aIndex, int aNoIndex, int aItemNumber, const std::array<double, 4>& aValues,
                                  const std::array<TVMTUnit, 4>& aUnits, bool withUser, const QString& aStatus)
{
    TVMTableItem_V3* item = Items(aIndex);
    if (!item)
        return false;
    InitPoint(item, aNoIndex, aValues, aUnits, withUser, withUser, aStatus);
    // Done last, on the pointer already looked up: after the move, aIndex may name another point.
    MoveItemToIndex(item, aItemNumber);
    return true;
}

// Takes the units of the device columns from the list. The number is Count() + 1, worked out
// before the point exists, so the first point of an empty list is given 1.
TVMTableItem_V3* TVMTableItems_V3::AddNewItem(double aInputValue, double aOutputValue, const QString& aStatus)
{
    const auto& u = FColumnUnits;
    return AddCore(Count() + 1, DevValues(aInputValue, aOutputValue),
                   DevUnits(u[vmtcInput].Str, u[vmtcInput].Code, u[vmtcOutput].Str, u[vmtcOutput].Code), false,
                   aStatus);
}

// Passes empty texts along with the codes; where texts follow codes, SetUnit fills them from the
// table.
TVMTableItem_V3* TVMTableItems_V3::AddNewItem(int aItemNumber, double aInputValue, uint8_t aInputValueUnitCode,
                                              double aOutputValue, uint8_t aOutputValueUnitCode, const QString& aStatus)
{
    return AddNewItem(Count() + 1, aItemNumber, aInputValue, QString(), aInputValueUnitCode, aOutputValue, QString(),
                      aOutputValueUnitCode, aStatus);
}

// Passes code 0, which marks the text as standing alone.
TVMTableItem_V3* TVMTableItems_V3::AddNewItem(int aItemNumber, double aInputValue, const QString& aInputValueUnitStr,
                                              double aOutputValue, const QString& aOutputValueUnitStr,
                                              const QString& aStatus)
{
    return AddNewItem(Count() + 1, aItemNumber, aInputValue, aInputValueUnitStr, 0, aOutputValue, aOutputValueUnitStr,
                      0, aStatus);
}

TVMTableItem_V3* TVMTableItems_V3::AddNewItem(int aItemNumber, double aInputValue, const QString& aInputValueUnitStr,
                                              uint8_t aInputValueUnitCode, double aOutputValue,
                                              const QString& aOutputValueUnitStr, uint8_t aOutputValueUnitCode,
                                              const QString& aStatus)
{
    return AddNewItem(Count() + 1, aItemNumber, aInputValue, aInputValueUnitStr, aInputValueUnitCode, aOutputValue,
                      aOutputValueUnitStr, aOutputValueUnitCode, aStatus);
}

// The overloads that bring their own units meet here, each having filled in whatever part it was
// not given.
TVMTableItem_V3* TVMTableItems_V3::AddNewItem(int aNoIndex, int /*aItemNumber*/, double aInputValue,
                                              const QString& aInputValueUnitStr, uint8_t aInputValueUnitCode,
                                              double aOutputValue, const QString& aOutputValueUnitStr,
                                              uint8_t aOutputValueUnitCode, const QString& aStatus)
{
    return AddCore(aNoIndex, DevValues(aInputValue, aOutputValue),
                   DevUnits(aInputValueUnitStr, aInputValueUnitCode, aOutputValueUnitStr, aOutputValueUnitCode), false,
                   aStatus);
}

// The four values must keep the column order of TVMTColumn, because InitPoint picks them by column
// number. The result has the user pair filled and valid as well.
TVMTableItem_V3* TVMTableItems_V3::AddNewItemWithUserData(double aInputValue, double aOutputValue,
                                                          double aUserInputValue, double aUserOutputValue,
                                                          const QString& aStatus)
{
    return AddCore(Count() + 1, { aInputValue, aOutputValue, aUserInputValue, aUserOutputValue }, FColumnUnits, true,
                   aStatus);
}

TVMTableItem_V3* TVMTableItems_V3::AddNewItemWithUserData(int aNoIndex, int /*aItemNumber*/,
                                                          const std::array<double, 4>& aValues,
                                                          const std::array<TVMTUnit, 4>& aUnits, const QString& aStatus)
{
    return AddCore(aNoIndex, aValues, aUnits, true, aStatus);
}

// The number does not follow the position: inserting at 0 into a list of three points passes 4,
// not 1.
TVMTableItem_V3* TVMTableItems_V3::InsertNewItem(int aIndex, double aInputValue, double aOutputValue,
                                                 const QString& aStatus)
{
    const auto& u = FColumnUnits;
    return InsertCore(aIndex, Count() + 1, DevValues(aInputValue, aOutputValue),
                      DevUnits(u[vmtcInput].Str, u[vmtcInput].Code, u[vmtcOutput].Str, u[vmtcOutput].Code), false,
                      aStatus);
}

TVMTableItem_V3* TVMTableItems_V3::InsertNewItem(int aIndex, int aItemNumber, double aInputValue,
                                                 uint8_t aInputValueUnitCode, double aOutputValue,
                                                 uint8_t aOutputValueUnitCode, const QString& aStatus)
{
    return InsertNewItem(aIndex, Count() + 1, aItemNumber, aInputValue, QString(), aInputValueUnitCode, aOutputValue,
                         QString(), aOutputValueUnitCode, aStatus);
}

TVMTableItem_V3* TVMTableItems_V3::InsertNewItem(int aIndex, int aItemNumber, double aInputValue,
                                                 const QString& aInputValueUnitStr, double aOutputValue,
                                                 const QString& aOutputValueUnitStr, const QString& aStatus)
{
    return InsertNewItem(aIndex, Count() + 1, aItemNumber, aInputValue, aInputValueUnitStr, 0, aOutputValue,
                         aOutputValueUnitStr, 0, aStatus);
}

TVMTableItem_V3* TVMTableItems_V3::InsertNewItem(int aIndex, int aItemNumber, double aInputValue,
                                                 const QString& aInputValueUnitStr, uint8_t aInputValueUnitCode,
                                                 double aOutputValue, const QString& aOutputValueUnitStr,
                                                 uint8_t aOutputValueUnitCode, const QString& aStatus)
{
    return InsertNewItem(aIndex, Count() + 1, aItemNumber, aInputValue, aInputValueUnitStr, aInputValueUnitCode,
                         aOutputValue, aOutputValueUnitStr, aOutputValueUnitCode, aStatus);
}

// Meeting point of the inserting overloads that bring their own units, as its AddNewItem
// counterpart is for adding.
TVMTableItem_V3* TVMTableItems_V3::InsertNewItem(int aIndex, int aNoIndex, int /*aItemNumber*/, double aInputValue,
                                                 const QString& aInputValueUnitStr, uint8_t aInputValueUnitCode,
                                                 double aOutputValue, const QString& aOutputValueUnitStr,
                                                 uint8_t aOutputValueUnitCode, const QString& aStatus)
{
    return InsertCore(aIndex, aNoIndex, DevValues(aInputValue, aOutputValue),
                      DevUnits(aInputValueUnitStr, aInputValueUnitCode, aOutputValueUnitStr, aOutputValueUnitCode),
                      false, aStatus);
}

TVMTableItem_V3* TVMTableItems_V3::InsertNewItemWithUserData(int aIndex, double aInputValue, double aOutputValue,
                                                             double aUserInputValue, double aUserOutputValue,
                                                             const QString& aStatus)
{
    return InsertCore(aIndex, Count() + 1, { aInputValue, aOutputValue, aUserInputValue, aUserOutputValue },
                      FColumnUnits, true, aStatus);
}

TVMTableItem_V3* TVMTableItems_V3::InsertNewItemWithUserData(int aIndex, int aNoIndex, int /*aItemNumber*/,
                                                             const std::array<double, 4>& aValues,
                                                             const std::array<TVMTUnit, 4>& aUnits,
                                                             const QString& aStatus)
{
    return InsertCore(aIndex, aNoIndex, aValues, aUnits, true, aStatus);
}

// Replaces the point's device units by those of the list's columns, even if the point had units of
// its own.
bool TVMTableItems_V3::UpdateItem(int aIndex, int aItemNumber, double aInputValue, double aOutputValue,
                                  const QString& aStatus)
{
    const auto& u = FColumnUnits;
    return UpdateCore(aIndex, -2, aItemNumber, DevValues(aInputValue, aOutputValue),
                      DevUnits(u[vmtcInput].Str, u[vmtcInput].Code, u[vmtcOutput].Str, u[vmtcOutput].Code), false,
                      aStatus);
}

bool TVMTableItems_V3::UpdateItem(int aIndex, int aItemNumber, double aInputValue, uint8_t aInputValueUnitCode,
                                  double aOutputValue, uint8_t aOutputValueUnitCode, const QString& aStatus)
{
    return UpdateItem(aIndex, -2, aItemNumber, aInputValue, QString(), aInputValueUnitCode, aOutputValue, QString(),
                      aOutputValueUnitCode, aStatus);
}

bool TVMTableItems_V3::UpdateItem(int aIndex, int aItemNumber, double aInputValue, const QString& aInputValueUnitStr,
                                  double aOutputValue, const QString& aOutputValueUnitStr, const QString& aStatus)
{
    return UpdateItem(aIndex, -2, aItemNumber, aInputValue, aInputValueUnitStr, 0, aOutputValue, aOutputValueUnitStr,
                      0, aStatus);
}

bool TVMTableItems_V3::UpdateItem(int aIndex, int aItemNumber, double aInputValue, const QString& aInputValueUnitStr,
                                  uint8_t aInputValueUnitCode, double aOutputValue, const QString& aOutputValueUnitStr,
                                  uint8_t aOutputValueUnitCode, const QString& aStatus)
{
    return UpdateItem(aIndex, -2, aItemNumber, aInputValue, aInputValueUnitStr, aInputValueUnitCode, aOutputValue,
                      aOutputValueUnitStr, aOutputValueUnitCode, aStatus);
}

bool TVMTableItems_V3::UpdateItem(int aIndex, int aNoIndex, int aItemNumber, double aInputValue,
                                  const QString& aInputValueUnitStr, uint8_t aInputValueUnitCode, double aOutputValue,
                                  const QString& aOutputValueUnitStr, uint8_t aOutputValueUnitCode,
                                  const QString& aStatus)
{
    return UpdateCore(aIndex, aNoIndex, aItemNumber, DevValues(aInputValue, aOutputValue),
                      DevUnits(aInputValueUnitStr, aInputValueUnitCode, aOutputValueUnitStr, aOutputValueUnitCode),
                      false, aStatus);
}

// With user data an update also sets the point's user mode to the list's, which the plain
// UpdateItem does not do.
bool TVMTableItems_V3::UpdateItemWithUserData(int aIndex, int aItemNumber, double aInputValue, double aOutputValue,
                                              double aUserInputValue, double aUserOutputValue, const QString& aStatus)
{
    return UpdateCore(aIndex, -2, aItemNumber, { aInputValue, aOutputValue, aUserInputValue, aUserOutputValue },
                      FColumnUnits, true, aStatus);
}

bool TVMTableItems_V3::UpdateItemWithUserData(int aIndex, int aNoIndex, int aItemNumber,
                                              const std::array<double, 4>& aValues,
                                              const std::array<TVMTUnit, 4>& aUnits, const QString& aStatus)
{
    return UpdateCore(aIndex, aNoIndex, aItemNumber, aValues, aUnits, true, aStatus);
}

bool TVMTableItems_V3::TableCheckIsOk(TTableCheckError& aTableError, bool SelectFirstWrongItem)
{
    // The generic check leaves the error alone for one point; it must start clean.
    aTableError = tce_NoError;
    return TBaseTableItems::TableCheckIsOk(aTableError, SelectFirstWrongItem);
}

void TVMTableItems_V3::DelAllNotDownloadedItem()
{
    BeginUpdate();
    // Runs backwards, since deleting point i moves the later ones down by one; going forwards
    // would skip the point after each deleted one.
    for (int i = Count() - 1; i >= 0; --i)
        if (!Items(i)->ItemDownloaded())
            Delete(i);
    EndUpdate();
}

void TVMTableItems_V3::ClearAllItemStatusStr()
{
    BeginUpdate();
    for (int i = 0; i < Count(); ++i)
        Items(i)->SetStatus(QString());
    EndUpdate();
}

void TVMTableItems_V3::SetUserValueModeUsedOn(bool value)
{
    if (value == FUserValueModeUsedOn)
        return;
    // Stored in the list as well as in the points, because AddCore and InsertCore hand this value
    // to points made later.
    FUserValueModeUsedOn = value;
    BeginUpdate();
    for (int i = 0; i < Count(); ++i)
        Items(i)->SetUserValueModeUsedOn(value);
    EndUpdate();
}

// Gives a new point the units of all four columns. An item of another class is left untouched and
// reported with false.
bool TVMTableItems_V3::InitNewItem(TBaseTableItem* item)
{
    auto* point = dynamic_cast<TVMTableItem_V3*>(item);
    if (!point)
        return false;
    point->BeginUpdate();
    for (TVMTColumn c : kVMTColumns)
        point->SetUnit(c, FColumnUnits[c].Str, FColumnUnits[c].Code);
    point->EndUpdate();
    return true;
}

// Demands that input and output both rise strictly from a to b, input judged first. (4, 0) then
// (4, 5) gives 7, (4, 5) then (8, 5) gives 11, and (4, 0) then (8, 5) gives 0. The negated
// comparisons make a NaN fail as well. Items of another class give 0.
int TVMTableItems_V3::CheckItemPair(TBaseTableItem* a, TBaseTableItem* b)
{
    auto* pa = dynamic_cast<TVMTableItem_V3*>(a);
    auto* pb = dynamic_cast<TVMTableItem_V3*>(b);
    if (!pa || !pb)
        return 0;
    if (!(pb->InputValue() > pa->InputValue()))
        return 7;
    if (!(pb->OutputValue() > pa->OutputValue()))
        return 11;
    return 0;
}

// For two points of this class only the device numbers count; different user values or units do
// not make them different here.
bool TVMTableItems_V3::ItemsAreDifferent(const TBaseTableItem* a, const TBaseTableItem* b) const
{
    const auto* pa = dynamic_cast<const TVMTableItem_V3*>(a);
    const auto* pb = dynamic_cast<const TVMTableItem_V3*>(b);
    if (pa && pb)
        return Differs(pa->InputValue(), pb->InputValue()) || Differs(pa->OutputValue(), pb->OutputValue());
    return TBaseTableItems::ItemsAreDifferent(a, b);
}

bool TVMTableItems_V3::TablesCompareIsOk(const TBaseTableItems* aATableItems,
                                         const TBaseTableItems* aBTableItems) const
{
    const auto* a = dynamic_cast<const TVMTableItems_V3*>(aATableItems);
    const auto* b = dynamic_cast<const TVMTableItems_V3*>(aBTableItems);
    if (!a || !b)
        return false;
    // Equal numbers mean nothing under different units: 4 to 20 in mA is not 4 to 20 in V. So the
    // units of both device columns must match before the points are compared.
    if (!(a->ColumnUnit(vmtcInput) == b->ColumnUnit(vmtcInput))
        || !(a->ColumnUnit(vmtcOutput) == b->ColumnUnit(vmtcOutput)))
        return false;
    return TBaseTableItems::TablesCompareIsOk(a, b);
}

bool TVMTableItems_V3::GetTableItemsValidState() const
{
    if (!TBaseTableItems::GetTableItemsValidState())
        return false;
    // One invalid point is enough to make the table invalid; for an empty table the base class
    // alone decides.
    for (int i = 0; i < Count(); ++i)
        if (!Items(i)->GetValueValidState())
            return false;
    return true;
}

bool TVMTableItems_V3::GetTableItemsChangedState() const
{
    if (TBaseTableItems::GetTableItemsChangedState())
        return true;
    // One changed point is enough, even where the base class sees no change in the table.
    for (int i = 0; i < Count(); ++i)
        if (Items(i)->GetValueChangedState())
            return true;
    return false;
}

// Takes over the settings as well as the points, and refuses a source of another class before
// anything is touched. The base call comes last and supplies the result.
bool TVMTableItems_V3::Assign(const TPersistent* Source)
{
    const auto* src = dynamic_cast<const TVMTableItems_V3*>(Source);
    if (!src)
        return false;
    if (src == this)
        return true;
    FUserValueModeUsedOn = src->FUserValueModeUsedOn;
    for (TVMTColumn c : kVMTColumns)
        FColumnUnits[c] = src->ColumnUnit(c);
    FDeviceTableUnits = src->FDeviceTableUnits;
    FDeviceTableUnitsAnswered = src->FDeviceTableUnitsAnswered;
    FDeviceTablePoints = src->FDeviceTablePoints;
    FDuplicatesRange = src->FDuplicatesRange;
    // The content is copied, not the pointer: each list keeps the settings object it was given, so
    // both must exist.
    if (FEnabledUsedModeSettings && src->FEnabledUsedModeSettings)
        FEnabledUsedModeSettings->Assign(src->FEnabledUsedModeSettings);
    FAutoConvertByUnitCodeOn = src->FAutoConvertByUnitCodeOn;
    FColumnAutoConvert = src->FColumnAutoConvert;
    return TBaseTableItems::Assign(src);
}

// Copies values and units into the existing points and makes them the saved state, without the
// settings that Assign brings. A source of 30 points and a limit of 21 copies 21 and returns
// false, because the counts differ. A negative limit means no limit.
bool TVMTableItems_V3::Copy(const TVMTableItems_V3* Source)
{
    if (!Source)
        return false;
    // As many points as the limit lets in; the result then reports the shortfall.
    const int wanted = TableMaxSize() >= 0 ? std::min(Source->Count(), TableMaxSize()) : Source->Count();
    if (Count() != wanted)
        SetTableSize(wanted);
    bool differs = false;
    // Taken again from the real count, because SetTableSize may not have reached the wanted size.
    const int n = std::min(Count(), Source->Count());
    BeginUpdate();
    for (int i = 0; i < n; ++i) {
        // The call stands to the left of ||, so each point is copied even after a difference was
        // found.
        differs = Items(i)->CopyPairsFrom(*Source->Items(i)) || differs;
        Items(i)->SetValueOkSaved();
    }
    EndUpdate();
    SetTableAllItemsValueOkSaved();
    for (TVMTColumn c : kVMTColumns) {
        const TVMTUnit u = Source->ColumnUnit(c);
        differs = differs || !(FColumnUnits[c] == u);
        FColumnUnits[c] = u;
    }
    FDuplicatesRange = Source->FDuplicatesRange;
    SetModified(differs);
    return Count() == Source->Count();
}

// Replaces the points but keeps this list's user mode and its setting for texts that follow codes.
// A false result means that a point could not be made; the points taken before it stay.
bool TVMTableItems_V3::TakePointsOf(const TVMTableItems_V3& Source)
{
    // Without this, Clear would empty the source before it is read.
    if (&Source == this)
        return true;
    bool ok = true;
    BeginUpdate();
    Clear();
    for (int i = 0; i < Source.Count(); ++i) {
        // A file may hold more points than the device: they are shown, and the
        // table check refuses to send them.
        auto* point = static_cast<TVMTableItem_V3*>(AddEvenWhenFull());
        if (!point) {
            ok = false;
            break;
        }
        point->Assign(Source.Items(i));
        point->SetUserValueModeUsedOn(FUserValueModeUsedOn);
        // The copy brought the source's flag; the point follows this list.
        point->SetAutoUnitStrByUnitCodeOn(false);
        // Off and then on again, because texts are derived only on the step from off to on;
        // setting a flag that is already on would leave the copied texts.
        point->SetAutoUnitStrByUnitCodeOn(AutoUnitDimByUnitCode());
    }
    for (TVMTColumn c : kVMTColumns)
        FColumnUnits[c] = Source.ColumnUnit(c);
    FUserValuesCalculatedEndOk = false;
    SetModified(true);
    EndUpdate();
    return ok;
}

// ---------------------------------------------------------------- holder

TVMTableHolder_V3::TVMTableHolder_V3(QObject* owner)
    : TCustomBaseTableHolder(owner)
    , FEnabledUsedModeSettings(std::make_unique<TCompPHSEnabledUsedMode>())
    , FParameterHolderLink(std::make_unique<TBaseEventLink>(this))
{
    // Called here and not left to the base constructor, where a virtual call would not yet reach
    // this class's CreateTableItems.
    CreateTable();
    // The model can go first. Its pointer is then dropped, so that the destructor does not try to
    // unregister from an object that is gone.
    FParameterHolderLink->OnBeforeDestroy = [this](TObject*) { FParameterHolder = nullptr; };
    VMTable()->SetEnabledUsedModeSettings(FEnabledUsedModeSettings.get());
}

TVMTableHolder_V3::~TVMTableHolder_V3()
{
    SetParameterHolder(nullptr);
    // The settings object is a member of the holder and is destroyed with it, so the list must let
    // go of it beforehand.
    if (VMTable())
        VMTable()->SetEnabledUsedModeSettings(nullptr);
}

std::unique_ptr<TBaseTableItems> TVMTableHolder_V3::CreateTableItems()
{
    return std::make_unique<TVMTableItems_V3>(this);
}

// Copies the content into the list already there; the argument stays with the caller, and null is
// ignored.
void TVMTableHolder_V3::SetVMTable(const TVMTableItems_V3* value)
{
    if (value && VMTable())
        VMTable()->Assign(value);
}

void TVMTableHolder_V3::SetParameterHolder(IVMTParamModel* value)
{
    if (value == FParameterHolder)
        return;
    // The old model is taken from the list first and then loses the link, so neither still refers
    // to it when the new one moves in.
    if (FParameterHolder) {
        if (VMTable())
            VMTable()->SetParameterHolder(nullptr);
        FParameterHolder->UnRegisterItemsLink(FParameterHolderLink.get());
    }
    FParameterHolder = value;
    if (!value)
        return;
    value->RegisterItemsLink(FParameterHolderLink.get());
    // The list gets the model only while its use is switched on; otherwise it waits here until
    // SetParameterHolderUsedOn(true).
    if (VMTable() && FUsedParameterHolder)
        VMTable()->SetParameterHolder(value);
}

// Switching off takes the model from the list only. The holder keeps the pointer and the link, so
// switching on again restores it.
void TVMTableHolder_V3::SetParameterHolderUsedOn(bool value)
{
    if (value == FUsedParameterHolder)
        return;
    FUsedParameterHolder = value;
    if (VMTable())
        VMTable()->SetParameterHolder(value ? FParameterHolder : nullptr);
}

// The holder keeps its own object, to which the list has a pointer, and copies the content into
// it. Null and the object itself are ignored.
void TVMTableHolder_V3::SetEnabledUsedModeSettings(const TCompPHSEnabledUsedMode* value)
{
    if (value && value != FEnabledUsedModeSettings.get())
        FEnabledUsedModeSettings->Assign(value);
}

void TVMTableHolder_V3::SetValueConverterComp(THARTValueConverter* value)
{
    if (value == FValueConverter)
        return;
    FValueConverter = value;
    if (VMTable())
        VMTable()->SetMyValueConverter(value);
}

void TVMTableHolder_V3::SetAutoConvertByUnitCodeEnabled(bool value)
{
    if (VMTable())
        VMTable()->SetAutoConvertByUnitCodeEnabled(value);
}

void TVMTableHolder_V3::SetUserValueModeUsedOn(bool value)
{
    if (VMTable())
        VMTable()->SetUserValueModeUsedOn(value);
}

void TVMTableHolder_V3::SetDecimalSeparator(QChar value)
{
    // Kept here too, because the XML writing and reading of the holder use this copy.
    FDecimalSeparator = value;
    if (VMTable())
        VMTable()->SetDecimalSeparator(value);
}

// From another holder of this class only the list is taken; separator, model and converter stay as
// they are. Without a list on either side the result is false.
bool TVMTableHolder_V3::Assign(const TPersistent* Source)
{
    const auto* src = dynamic_cast<const TVMTableHolder_V3*>(Source);
    if (!src)
        return TCustomBaseTableHolder::Assign(Source);
    return src == this || (VMTable() && src->VMTable() && VMTable()->Assign(src->VMTable()));
}

// A separator other than '.' is used as set. With '.', the system's is returned, so a comma system
// reads with ',' although the holder writes with '.'.
QChar TVMTableHolder_V3::ReadSeparator() const
{
    return FDecimalSeparator != QLatin1Char('.') ? FDecimalSeparator : SystemDecimalSeparator();
}

// ---------------------------------------------------------------- point element

namespace {

// Attribute name stems of the point element, in column order.
const char* const kCurrentStem[] = { "Input", "Output", "UserInput", "UserOutput" };
// The user names put "User" before "Saved". These stems are part of the file form, so a change
// here makes existing files lose those columns on reading.
const char* const kSavedStem[] = { "SavedInput", "SavedOutput", "UserSavedInput", "UserSavedOutput" };

// Returns a temporary string. Its c_str() lives until the end of the full expression, so use it
// inside the call and do not store the pointer.
std::string Name(const char* stem, const char* suffix)
{
    return std::string(stem) + suffix;
}

void WriteColumn(pugi::xml_node node, const char* stem, double value, const TVMTUnit& unit, bool aShowUnit, QChar sep)
{
    WriteAttr(node, Name(stem, "Value").c_str(), StoredFloatToStr(value, sep));
    if (!aShowUnit)
        return;
    WriteAttr(node, Name(stem, "Unit").c_str(), unit.Str);
    WriteAttr(node, Name(stem, "UnitCode").c_str(), int(unit.Code));
}

void WriteUnitPair(pugi::xml_node node, const char* stem, const TVMTUnit& unit)
{
    WriteAttr(node, Name(stem, "Unit").c_str(), unit.Str);
    // Turned into int because uint8_t is a character type and could otherwise be written as a
    // character.
    WriteAttr(node, Name(stem, "UnitCode").c_str(), int(unit.Code));
}

// A unit code attribute: absent keeps code; present must be an integer 0..255.
bool ReadUnitCodeAttr(const pugi::xml_node& node, const std::string& name, uint8_t& code)
{
    int v = code;
    // Checked before the cast, which would wrap 256 to 0 and so turn a bad code into a legal one.
    if (!ReadAttr(node, name.c_str(), v) || v < 0 || v > 255)
        return false;
    code = static_cast<uint8_t>(v);
    return true;
}

// Table-level unit pair: text and code, both optional, a bad one fails.
bool ReadUnitPair(const pugi::xml_node& node, const char* stem, TVMTUnit& unit)
{
    // Stops at the first failure, when the text may already be stored; callers must therefore read
    // into a scratch unit.
    return ReadAttr(node, Name(stem, "Unit").c_str(), unit.Str)
        && ReadUnitCodeAttr(node, Name(stem, "UnitCode"), unit.Code);
}

// Holds one element while it is read, so that a point is only touched once the whole element has
// been accepted. The defaults are what an absent attribute leaves behind.
struct TPointRead {
    int NoIndex = -1;
    std::array<double, 4> Values {};
    std::array<TVMTUnit, 4> Units {};
    std::array<double, 4> SavedValues {};
    std::array<TVMTUnit, 4> SavedUnits {};
};

// Lenient reads of the point element: a missing, empty or unreadable value stays 0,
// a missing text stays empty, an unreadable code gives 0. A code outside 0..255
// refuses the element (it would otherwise relabel the value with another unit).
// A file that must be taken whole checks its elements before (files/).
bool ReadPointColumn(const pugi::xml_node& node, const char* stem, double& value, TVMTUnit& unit, QChar sep)
{
    const pugi::xml_attribute v = node.attribute(Name(stem, "Value").c_str());
    // Set back to 0, so that the result does not depend on what a failed conversion left in value.
    if (v && *v.value() && !TryFileTextToFloat(XmlString(v.value()), value, sep))
        value = 0;
    const pugi::xml_attribute t = node.attribute(Name(stem, "Unit").c_str());
    if (t && *t.value())
        unit.Str = XmlString(t.value());
    const pugi::xml_attribute c = node.attribute(Name(stem, "UnitCode").c_str());
    if (!c)
        return true;
    qint64 code = 0;
    if (!TryTextToInt64(XmlString(c.value()), code))
        return true;
    // Cutting 300 down to eight bits would give 44, a different unit, so the element is refused
    // instead.
    if (code < 0 || code > 255)
        return false;
    unit.Code = static_cast<uint8_t>(code);
    return true;
}

// Strict about the frame and lenient about the content: the element must be named "Item" and have
// a whole-number ID, while missing values are accepted.
bool ReadPoint(const pugi::xml_node& node, TPointRead& p, QChar sep)
{
    if (!node || std::string_view(node.name()) != "Item")
        return false;
    const pugi::xml_attribute id = node.attribute("ID");
    int noIndex = 0;
    if (!id || !*id.value() || !TryTextToInt(XmlString(id.value()), noIndex))
        return false;
    // Numbers below -1 become -1: -5 gives -1, while 0 and 7 stay.
    p.NoIndex = noIndex < -1 ? -1 : noIndex;
    for (int c = 0; c < kVMTColumnCount; ++c)
        if (!ReadPointColumn(node, kCurrentStem[c], p.Values[c], p.Units[c], sep)
            || !ReadPointColumn(node, kSavedStem[c], p.SavedValues[c], p.SavedUnits[c], sep))
            return false;
    return true;
}

// Writes the current and the saved copy as two separate sets, so a point whose file values differ
// from its saved ones still counts as changed after loading.
void ApplyPoint(const TPointRead& p, TVMTableItem_V3* item)
{
    item->BeginUpdate();
    const bool follow = item->AutoUnitStrByUnitCodeOn();
    // Switched off for the writes, since SetUnitStrField drops texts while they follow codes.
    item->SetAutoUnitStrByUnitCodeOn(false);
    item->SetNoIndex(p.NoIndex);
    for (TVMTColumn c : { vmtcInput, vmtcOutput, vmtcUserInput, vmtcUserOutput }) {
        item->SetValue(c, p.Values[c]);
        item->SetUnit(c, p.Units[c].Str, p.Units[c].Code);
    }
    // Also marks columns valid whose value is 0, which SetValue passes over on a fresh point.
    item->SetValueOkValid(true);
    for (TVMTColumn c : { vmtcInput, vmtcOutput, vmtcUserInput, vmtcUserOutput }) {
        item->SetSavedValue(c, p.SavedValues[c]);
        item->SetSavedUnit(c, p.SavedUnits[c].Str, p.SavedUnits[c].Code);
    }
    // Going from off to on derives the texts of nonzero codes again if the point has a table.
    item->SetAutoUnitStrByUnitCodeOn(follow);
    item->EndUpdate();
}

} // namespace

bool TVMTableHolder_V3::AddVMTItemToXMLNode(const TVMTableItem_V3* aVMTItem, pugi::xml_node aVMTXMLRoot,
                                            bool aShowUnit, bool aShowSavedValues, bool aShowUserValues) const
{
    if (!aVMTItem || !aVMTXMLRoot)
        return false;
    pugi::xml_node node = aVMTXMLRoot.append_child("Item");
    if (!node)
        return false;
    const QChar sep = FDecimalSeparator;
    WriteAttr(node, "ID", aVMTItem->NoIndex());
    // User values that could not be worked out of the device's are unknown: none is written.
    const bool userKnown = aVMTItem->UserPairKnown();
    // Columns 0 and 1 are the device pair, 2 and 3 the user pair, so two columns mean the device
    // pair alone.
    const int columns = aShowUserValues && userKnown ? 4 : 2;
    // Device values not yet worked out of the user values typed are none: the
    // point gives its user pair alone (its device units stay, unclaimed).
    const bool devUnknown = columns == 4 && aVMTItem->DevValuesUnknown();
    for (int c = 0; c < columns; ++c) {
        const auto col = static_cast<TVMTColumn>(c);
        if (devUnknown && c < 2) {
            if (aShowUnit)
                WriteUnitPair(node, kCurrentStem[c], aVMTItem->Unit(col));
            continue;
        }
        WriteColumn(node, kCurrentStem[c], aVMTItem->Value(col), aVMTItem->Unit(col), aShowUnit, sep);
    }
    // Saved values are written for the same columns, even for a device pair whose current values
    // were left out above.
    if (aShowSavedValues)
        for (int c = 0; c < columns; ++c) {
            const auto col = static_cast<TVMTColumn>(c);
            WriteColumn(node, kSavedStem[c], aVMTItem->SavedValue(col), aVMTItem->SavedUnit(col), aShowUnit, sep);
        }
    return true;
}

// The point stays untouched when the element is refused, because reading and applying are separate
// steps.
bool TVMTableHolder_V3::GetVMTItemFromXMLNode(const pugi::xml_node& aVMTXMLItem, TVMTableItem_V3* aVMTItem) const
{
    TPointRead p;
    if (!aVMTItem || !ReadPoint(aVMTXMLItem, p, ReadSeparator()))
        return false;
    ApplyPoint(p, aVMTItem);
    return true;
}

// ---------------------------------------------------------------- table element

bool TVMTableHolder_V3::GetValuesInXmlNode(pugi::xml_node aXmlRootItem, bool aOnlyValidOkItem, bool aAddSavedValues,
                                           bool aAddUserValues)
{
    TVMTableItems_V3* list = VMTable();
    int total = 0;
    // Counts the points that will be written; the conditional applies to the whole || test. With
    // three points of which two are valid, it gives 2 in valid-only mode and 3 otherwise.
    for (int i = 0; list && i < list->Count(); ++i)
        total += !aOnlyValidOkItem || list->Items(i)->ValueOkValid() ? 1 : 0;
    // An empty table, or one without a valid point in valid-only mode, writes nothing and counts
    // as a failure.
    if (!aXmlRootItem || total == 0)
        return false;
    DoSaveStart();
    // Has to match the number of Item elements, since the loader refuses an element where the two
    // differ.
    WriteAttr(aXmlRootItem, "Record_Number", total);
    WriteUnitPair(aXmlRootItem, "Input", list->ColumnUnit(vmtcInput));
    WriteUnitPair(aXmlRootItem, "Output", list->ColumnUnit(vmtcOutput));
    if (aAddSavedValues) {
        WriteAttr(aXmlRootItem, "SavedRecord_Number", list->SavedTableSize());
        WriteUnitPair(aXmlRootItem, "SavedInput", list->SavedColumnUnit(vmtcInput));
        WriteUnitPair(aXmlRootItem, "SavedOutput", list->SavedColumnUnit(vmtcOutput));
    }
    if (aAddUserValues) {
        WriteUnitPair(aXmlRootItem, "UserInput", list->ColumnUnit(vmtcUserInput));
        WriteUnitPair(aXmlRootItem, "UserOutput", list->ColumnUnit(vmtcUserOutput));
        WriteUnitPair(aXmlRootItem, "UserSavedInput", list->SavedColumnUnit(vmtcUserInput));
        WriteUnitPair(aXmlRootItem, "UserSavedOutput", list->SavedColumnUnit(vmtcUserOutput));
    }
    int written = 0;
    for (int i = 0; i < list->Count(); ++i) {
        const TVMTableItem_V3* item = list->Items(i);
        if (aOnlyValidOkItem && !item->ValueOkValid())
            continue;
        // Units are left off the points: they stand once on the table element, and the loader
        // gives them to each point.
        if (AddVMTItemToXMLNode(item, aXmlRootItem, false, aAddSavedValues, aAddUserValues))
            ++written;
        DoSaveProgress(total, written);
    }
    // A partial write keeps the element's count true but still fails.
    if (written != total && written > 0)
        WriteAttr(aXmlRootItem, "Record_Number", written);
    DoSaveComplete(written);
    return written == total;
}

namespace {

// Scratch copy of the table-level units, so that a refused element changes none of the list's.
struct TTableUnits {
    std::array<TVMTUnit, 4> Current;
    std::array<TVMTUnit, 4> Saved;
};

bool ReadTableUnits(const pugi::xml_node& root, TTableUnits& u)
{
    // These two texts must be present, though they may be empty; the other unit attributes are
    // optional.
    if (!root.attribute("InputUnit") || !root.attribute("OutputUnit"))
        return false;
    for (int c = 0; c < kVMTColumnCount; ++c)
        if (!ReadUnitPair(root, kCurrentStem[c], u.Current[c]) || !ReadUnitPair(root, kSavedStem[c], u.Saved[c]))
            return false;
    return true;
}

// Element children in document order, whatever their names.
template <class F>
bool ForEachElement(pugi::xml_node first, F fn)
{
    // Ends at the first element that fn refuses. Text and comments between elements are passed
    // over, and a null first node gives true, as there is nothing to refuse.
    for (pugi::xml_node n = first; n; n = n.next_sibling())
        if (n.type() == pugi::node_element && !fn(n))
            return false;
    return true;
}

} // namespace

// Makes no checks of its own and cannot be undone, so callers must have verified the points and
// their count first.
void TVMTableHolder_V3::ReplaceItems(const std::vector<std::unique_ptr<TVMTableItem_V3>>& points,
                                     const std::array<TVMTUnit, 4>& units, int savedTableSize, int total)
{
    TVMTableItems_V3* list = VMTable();
    DoLoadStart();
    const bool follow = list->AutoUnitDimByUnitCode();
    list->BeginUpdate();
    list->Clear(); // every point, whatever the minimum size

    // Off while loading, so that the unit texts of the file are stored as they are and not
    // replaced by those of the table.
    list->SetAutoUnitDimByUnitCode(false);
    list->SetInputAndOutputValueUnit(units[vmtcInput].Str, units[vmtcInput].Code, units[vmtcOutput].Str,
                                     units[vmtcOutput].Code);
    int added = 0;
    for (const auto& p : points) {
        // Adds from the detached point, which stays owned by the caller; only points really added
        // are counted.
        added += list->AddFromOtherItem(p.get()) ? 1 : 0;
        DoLoadProgress(total, added);
    }
    list->SetSavedTableSize(savedTableSize);
    list->EndUpdate();
    DoLoadComplete(added);
    // Restored after the list has been filled and the load reported.
    list->SetAutoUnitDimByUnitCode(follow);
}

bool TVMTableHolder_V3::LoadValuesFromXmlNode(const pugi::xml_node& aXmlRootItem)
{
    TVMTableItems_V3* list = VMTable();
    int recordNumber = 0;
    int savedSize = 0;
    TTableUnits units;
    // The presence of Record_Number is tested on its own, because ReadAttr lets an absent
    // attribute pass. "ID" and "SavedRecord_Number" fill the same variable, so the second one wins
    // where both are given.
    if (!list || !aXmlRootItem || !aXmlRootItem.attribute("Record_Number")
        || !ReadAttr(aXmlRootItem, "Record_Number", recordNumber) || recordNumber < 0
        || !ReadTableUnits(aXmlRootItem, units) || !ReadAttr(aXmlRootItem, "ID", savedSize)
        || !ReadAttr(aXmlRootItem, "SavedRecord_Number", savedSize))
        return false;
    // Everything is read first; the table changes only when the whole element is sound.
    std::vector<std::unique_ptr<TVMTableItem_V3>> points;
    const QChar sep = ReadSeparator();
    const bool read = ForEachElement(aXmlRootItem.first_child(), [&](const pugi::xml_node& n) {
        TPointRead p;
        if (!ReadPoint(n, p, sep))
            return false;
        // Units on a single point are overruled by those of the table element, which is where the
        // writer puts them.
        p.Units = units.Current;
        p.SavedUnits = units.Saved;
        // Made without a collection, so building the point does not touch the table.
        auto point = std::make_unique<TVMTableItem_V3>(nullptr);
        ApplyPoint(p, point.get());
        points.push_back(std::move(point));
        return true;
    });
    const int n = static_cast<int>(points.size());
    // Record_Number 5 with four items is refused, and so are five items where the limit is four. A
    // negative limit allows any number.
    if (!read || n != recordNumber || (list->TableMaxSize() >= 0 && n > list->TableMaxSize()))
        return false;
    ReplaceItems(points, units.Current, savedSize, recordNumber);
    // ReplaceItems returns nothing, so the final count shows whether each point got in.
    return list->Count() == recordNumber;
}

// ---------------------------------------------------------------- older file form

namespace {

// An empty text still leaves the element itself in place, just without content.
pugi::xml_node AppendText(pugi::xml_node parent, const char* name, const QString& text)
{
    pugi::xml_node n = parent.append_child(name);
    if (!text.isEmpty())
        n.text().set(text.toStdString().c_str());
    return n;
}

} // namespace

bool TVMTableHolder_V3::BuildOldDocument(pugi::xml_document& doc, int aTypeID, const QString& aTypeName, int& written)
{
    TVMTableItems_V3* list = VMTable();
    written = 0;
    // The older form always wrote its numbers with a comma.
    const QChar sep = QLatin1Char(',');
    pugi::xml_node root = doc.append_child("VMT_Settings_File");
    pugi::xml_node header = root.append_child("Header");
    AppendText(header, "Version", QStringLiteral("DTM Tarvo2.1.2.42 szerint"));
    AppendText(header, "ModuleVersion", QStringLiteral("3.1.0"));
    pugi::xml_node local = header.append_child("LocalSettings");
    // States the separators used below inside the file itself.
    WriteAttr(local, "DecimalSeparator", QString(sep));
    WriteAttr(local, "ListItemSeparator", ";");
    WriteAttr(local, "DateFormat", "yyyy.MM.dd.");
    WriteAttr(local, "DateSeparator", ".");
    WriteAttr(local, "TimeFormat", "hh:mm:ss");
    WriteAttr(local, "TimeSeparator", ":");
    pugi::xml_node device = header.append_child("DeviceDatas");
    pugi::xml_node factory = device.append_child("FactoryInfo");
    WriteAttr(factory, "FactoryID", QString::number(hartcodes::kMakerManufacturerCode));
    WriteAttr(factory, "FactoryName", "ZORVANE");
    pugi::xml_node type = device.append_child("TypeInfo");
    WriteAttr(type, "TypeID", aTypeID);
    WriteAttr(type, "TypeName", aTypeName);
    for (const char* empty : { "SerialNumber", "Tag", "Descriptor", "Messages" })
        device.append_child(empty);
    AppendText(device, "Date", FormatDateTime(QStringLiteral("yyyy.mm.dd."), list->LastChanged()));
    // The loader compares this number with the items it finds and refuses the file when they
    // differ.
    AppendText(header, "Record_Number", QString::number(list->Count()));
    pugi::xml_node data = root.append_child("VMT_Data");
    // This form has no table-level units, so each item carries its codes, and the loader takes the
    // column units from the first item. Only current device values are written.
    for (int i = 0; i < list->Count(); ++i) {
        const TVMTableItem_V3* item = list->Items(i);
        pugi::xml_node n = data.append_child("Item");
        // The position counted from 0, not the point's own number.
        WriteAttr(n, "ID", i);
        WriteAttr(n, "InputValue", StoredFloatToStr(item->InputValue(), sep));
        WriteAttr(n, "InputUnitCode", int(item->InputUnitCode()));
        WriteAttr(n, "OutputValue", StoredFloatToStr(item->OutputValue(), sep));
        WriteAttr(n, "OutputUnitCode", int(item->OutputUnitCode()));
        ++written;
        DoSaveProgress(list->Count(), written);
    }
    return written == list->Count();
}

// Returns the number of points written, with 0 for a failure. The document is built as bytes
// first, so the stream is only touched once the content is complete.
int TVMTableHolder_V3::SaveVMTToStreamOld(QIODevice* aStream, int aTypeID, const QString& aTypeName)
{
    if (!aStream || !VMTable() || !aStream->isWritable())
        return 0;
    DoSaveStart();
    pugi::xml_document doc;
    int written = 0;
    bool ok = BuildOldDocument(doc, aTypeID, aTypeName, written);
    const QByteArray bytes = XmlToBytes(doc);
    // Old content is removed first; otherwise the tail of a longer document would remain after a
    // shorter one. The resize stands to the left of &&, so it runs in any case.
    if (auto* file = qobject_cast<QFileDevice*>(aStream))
        ok = file->resize(0) && ok;
    else if (auto* buffer = qobject_cast<QBuffer*>(aStream))
        buffer->buffer().clear();
    // A sequential device cannot seek and so ends with 0; a short write counts as a failure too.
    ok = ok && aStream->seek(0) && aStream->write(bytes) == bytes.size();
    DoSaveComplete(written);
    return ok ? written : 0;
}

// Returns the points written, or 0 when nothing was saved. The tests run before DoSaveStart, so a
// refused call raises no save event.
int TVMTableHolder_V3::SaveVMTToFileOld(const QString& aFileName, const QString& AFilePath, int aTypeID,
                                        const QString& aTypeName, bool aIfFileExitOwerWrite, QString* why)
{
    const QString fileName = AFilePath.isEmpty() ? aFileName : QDir(AFilePath).filePath(aFileName);
    // An empty table is not worth a file, and never replaces one.
    if (aFileName.isEmpty() || !VMTable() || VMTable()->Count() == 0)
        return 0;
    if (!AFilePath.isEmpty() && !MakeFolderPath(AFilePath, why))
        return 0;
    // An existing file is left as it is unless overwriting was asked for; in that case 0 comes
    // back without a text in why.
    if (QFileInfo::exists(fileName) && !aIfFileExitOwerWrite)
        return 0;
    DoSaveStart();
    pugi::xml_document doc;
    int written = 0;
    const bool ok = BuildOldDocument(doc, aTypeID, aTypeName, written) && SaveXmlFile(doc, fileName, why);
    DoSaveComplete(written);
    return ok ? written : 0;
}

// A document without the expected root gives a null node, for which the reader below answers 0.
int TVMTableHolder_V3::LoadVMTFromFileOld(const QString& aFileNameWithPath, QString* why)
{
    pugi::xml_document doc;
    if (!LoadXmlFile(doc, aFileNameWithPath, why))
        return 0;
    return LoadValuesFromXmlNodeOld(doc.child("VMT_Settings_File"));
}

namespace {

// Unit of a column of the older form: the first item's code, with its text when
// the item carries one (the newer writers' form) or else the text of the code.
bool ReadOldColumnUnit(const pugi::xml_node& firstItem, const char* stem, const TCustomUnitCodeTableComp* table,
                       TVMTUnit& unit)
{
    if (!ReadUnitCodeAttr(firstItem, Name(stem, "UnitCode"), unit.Code))
        return false;
    const pugi::xml_attribute text = firstItem.attribute(Name(stem, "Unit").c_str());
    // A text that is present but empty is taken as it is; only an absent one leads to a lookup.
    if (text)
        unit.Str = XmlString(text.value());
    else if (unit.Code != 0)
        unit.Str = table ? table->GetUnitStrByUnitCode(unit.Code) : HARTUnitTextByCode(unit.Code);
    return true;
}

} // namespace

// Distinct results for a missing header, a bad count and refused content let the caller tell them
// apart; otherwise the number of points loaded is returned.
int TVMTableHolder_V3::LoadValuesFromXmlNodeOld(const pugi::xml_node& aXmlRootItem)
{
    TVMTableItems_V3* list = VMTable();
    if (!aXmlRootItem || !list)
        return 0;
    const pugi::xml_node header = aXmlRootItem.child("Header");
    if (!header)
        return vmtold::NoHeader;
    int recordNumber = 0;
    const pugi::xml_node countNode = header.child("Record_Number");
    if (!countNode || !TryTextToInt(XmlString(countNode.text().get()), recordNumber) || recordNumber < 0)
        return vmtold::BadRecordNumber;
    // child() on a null node gives another null node, so a missing VMT_Data looks like a list
    // without items. That passes only if Record_Number is 0.
    const pugi::xml_node firstItem = aXmlRootItem.child("VMT_Data").child("Item");
    std::array<TVMTUnit, 4> units {};
    if (firstItem
        && (!ReadOldColumnUnit(firstItem, "Input", list->UnitCodeTableComp(), units[vmtcInput])
            || !ReadOldColumnUnit(firstItem, "Output", list->UnitCodeTableComp(), units[vmtcOutput])))
        return vmtold::Refused;
    std::vector<std::unique_ptr<TVMTableItem_V3>> points;
    const QChar sep = ReadSeparator();
    const bool read = ForEachElement(firstItem, [&](const pugi::xml_node& n) {
        TPointRead p;
        // The older writer always used a comma.
        if (!ReadPoint(n, p, sep == QLatin1Char('.') ? QLatin1Char(',') : sep))
            return false;
        // The device units of the first item apply to all points, since a column has one unit;
        // user units stay those of each item.
        p.Units = { units[vmtcInput], units[vmtcOutput], p.Units[vmtcUserInput], p.Units[vmtcUserOutput] };
        p.SavedUnits = {};
        auto point = std::make_unique<TVMTableItem_V3>(nullptr);
        ApplyPoint(p, point.get());
        points.push_back(std::move(point));
        return true;
    });
    const int n = static_cast<int>(points.size());
    // All or nothing: a short, broken or oversized list leaves the table as it was.
    if (!read || n != recordNumber || (list->TableMaxSize() >= 0 && n > list->TableMaxSize()))
        return vmtold::Refused;
    // The saved table size is set to 0, as the older writer stores no saved table.
    ReplaceItems(points, units, 0, recordNumber);
    // A sound file without items also gives 0, but by then the table has been emptied, so 0 alone
    // does not tell that nothing changed.
    return list->Count();
}
