/*
 * Holds one echo per row, a distance and an amplitude each with a value, a unit text, a unit code
 * and a valid flag, and keeps the rows in a list with its own default units. The many AddNewItem,
 * InsertNewItem and UpdateItem overloads only supply missing arguments and end in one full form
 * each, which hands the values to Fill. Fill goes through the row's setters, so change tracking
 * and the automatic unit rule apply to it as to any other caller. A row stores the index of the
 * selected peak rather than a flag, and counts as selected when that index is its own. Unit text
 * has two sources: the caller's string while automatic units are off, the unit code table while
 * they are on.
 */
#include "tables/EchoListItems.h"

#include "core/HARTUnitCodeTable.h"

#include <cmath>

namespace {

// An unordered comparison counts as a difference.
bool SameDouble(double a, double b)
{
    // NaN never equals the stored value, not even a stored NaN, so a setter given NaN stores and
    // notifies on each call. 0.0 and -0.0 compare equal, so that change is not stored.
    return !(std::isnan(a) || std::isnan(b)) && a == b;
}

} // namespace

// ---------------------------------------------------------------- echo

TEchoListItem::TEchoListItem(TMyCollection* collection)
    : TBaseTableItem(collection)
{
    // The qualified name binds the call to this class's Init, so a derived class has to set its
    // own fields itself.
    TEchoListItem::Init();
}

// Writes the fields directly instead of through the setters, which would mark the values valid. A
// new row therefore has no valid value, no distance unit, amplitude in dB, and -1 as peak index,
// which means no peak.
void TEchoListItem::Init()
{
    TBaseTableItem::Init();
    FDistValue = 0;
    FDistValueValid = false;
    FDistUnitStr.clear();
    FDistUnitCode = 0;
    FAmplValue = 0;
    FAmplValueValid = false;
    FAmplUnitStr = DefaultAmplUnitStr();
    FAmplUnitCode = kUnitCode_dB;
    FIndexSPeak = -1;
    FExtraValue = 0;
    FExtraValue2 = 0;
    FAmplADValue = 0;
}

// Gives a null string when no unit table is set. The callers here test for the table first, so a
// missing table leaves the old text in place instead of blanking it.
QString TEchoListItem::UnitText(uint8_t code) const
{
    return UnitCodeTableComp() ? UnitCodeTableComp()->GetUnitStrByUnitCode(code) : QString();
}

void TEchoListItem::SetDistValue(double value)
{
    // An equal value returns before the valid flag is touched: writing 0 to a fresh row, which
    // already holds 0, leaves it invalid. Fill covers this by setting validity itself afterwards.
    if (SameDouble(value, FDistValue))
        return;
    BeginUpdate();
    FDistValue = value;
    // The value and its flag are both in place before UpdateValueStates and DoValueChanged, so
    // whatever these run sees a matching pair.
    SetDistValueValid(true);
    SetItemChanged();
    UpdateValueStates();
    DoValueChanged();
    EndUpdate();
}

void TEchoListItem::SetAmplValue(double value)
{
    // The same rule as for the distance: an equal amplitude neither notifies nor turns the valid
    // flag on.
    if (SameDouble(value, FAmplValue))
        return;
    BeginUpdate();
    FAmplValue = value;
    SetAmplValueValid(true);
    SetItemChanged();
    UpdateValueStates();
    DoValueChanged();
    EndUpdate();
}

void TEchoListItem::SetDistValueValid(bool value)
{
    if (value == FDistValueValid)
        return;
    FDistValueValid = value;
    DoValidChanged();
}

void TEchoListItem::SetAmplValueValid(bool value)
{
    if (value == FAmplValueValid)
        return;
    FAmplValueValid = value;
    DoValidChanged();
}

// Reached from both valid setters, and only when a flag really flips, so a repeated state does not
// mark the row as changed.
void TEchoListItem::DoValidChanged()
{
    TBaseTableItem::DoValidChanged();
    SetItemChanged();
}

// A row is valid only as a whole: base state, distance and amplitude must all be valid. With a
// good distance but an invalid amplitude the result is false.
bool TEchoListItem::GetValueOkValid() const
{
    return TBaseTableItem::GetValueOkValid() && FDistValueValid && FAmplValueValid;
}

// Sets all three parts that GetValueOkValid combines; if one were left out, setting true could
// still read back as false.
void TEchoListItem::SetValueOkValid(bool value)
{
    SetDistValueValid(value);
    SetAmplValueValid(value);
    TBaseTableItem::SetValueOkValid(value);
}

void TEchoListItem::SetDistUnitStr(const QString& value)
{
    // While automatic units are on the text belongs to the unit code, so a caller's string is
    // dropped without notice.
    if (!AutoUnitStrByUnitCodeOn())
        Set(FDistUnitStr, value);
}

void TEchoListItem::SetAmplUnitStr(const QString& value)
{
    if (!AutoUnitStrByUnitCodeOn())
        Set(FAmplUnitStr, value);
}

void TEchoListItem::SetDistUnitCode(uint8_t value)
{
    // An unchanged code returns here, so setting the same code again does not look the text up
    // anew.
    if (value == FDistUnitCode)
        return;
    FDistUnitCode = value;
    // With automatic units off, or without a table, only the code changes and the old text stays.
    if (AutoUnitStrByUnitCodeOn() && UnitCodeTableComp())
        FDistUnitStr = UnitText(value);
    DoChanged(false);
}

void TEchoListItem::SetAmplUnitCode(uint8_t value)
{
    if (value == FAmplUnitCode)
        return;
    FAmplUnitCode = value;
    if (AutoUnitStrByUnitCodeOn() && UnitCodeTableComp())
        FAmplUnitStr = UnitText(value);
    DoChanged(false);
}

void TEchoListItem::DoAutoUnitStrByUnitCodeOnChange(bool newValue)
{
    // Acts only on the switch from off to on, while the flag still reads off. That timing matters:
    // once it reads on, SetDistUnitStr and SetAmplUnitStr would ignore the texts set below.
    if (!newValue || AutoUnitStrByUnitCodeOn() || !UnitCodeTableComp())
        return;
    // Code 0 counts as no unit here, so a text given without a code survives the switch.
    if (FDistUnitCode != 0)
        SetDistUnitStr(UnitText(FDistUnitCode));
    if (FAmplUnitCode != 0)
        SetAmplUnitStr(UnitText(FAmplUnitCode));
}

void TEchoListItem::SetIndexSPeak(int value) { Set(FIndexSPeak, value); }
void TEchoListItem::SetAmplADValue(uint16_t value) { Set(FAmplADValue, value); }

void TEchoListItem::SetExtraValue(double value)
{
    if (!SameDouble(value, FExtraValue)) {
        FExtraValue = value;
        DoChanged(false);
    }
}

void TEchoListItem::SetExtraValue2(double value)
{
    if (!SameDouble(value, FExtraValue2)) {
        FExtraValue2 = value;
        DoChanged(false);
    }
}

// With automatic units off the given text is stored as it is; with them on it is ignored, and a
// changed code fetches the text from the table.
void TEchoListItem::SetDistUnit(const QString& aDistUnitStr, uint8_t aDistUnitCode)
{
    BeginUpdate();
    SetDistUnitStr(aDistUnitStr);
    SetDistUnitCode(aDistUnitCode);
    EndUpdate();
}

void TEchoListItem::SetAmplUnit(const QString& aAmplUnitStr, uint8_t aAmplUnitCode)
{
    BeginUpdate();
    SetAmplUnitStr(aAmplUnitStr);
    SetAmplUnitCode(aAmplUnitCode);
    EndUpdate();
}

// A row at index 2 is selected when FIndexSPeak is 2. The test for -1 keeps "no peak" from ever
// matching a row.
bool TEchoListItem::IsSelectedPeak() const
{
    return FIndexSPeak != -1 && FIndexSPeak == Index();
}

void TEchoListItem::SetSelectedPeak(bool aPeakSelected)
{
    if (IsSelectedPeak() == aPeakSelected)
        return;
    // Writes to this row only. Another row marked earlier keeps its mark, and SelectedPeakItem
    // returns the first one it finds.
    SetIndexSPeak(aPeakSelected ? Index() : -1);
}

void TEchoListItem::ClearValue()
{
    BeginUpdate();
    TBaseTableItem::ClearValue();
    // Written directly, because SetDistValue and SetAmplValue would turn the valid flags on. The
    // units, the peak index and the extra values are not reset here.
    FDistValue = 0;
    FAmplValue = 0;
    SetDistValueValid(false);
    SetAmplValueValid(false);
    SetAmplADValue(0);
    UpdateValueStates();
    DoValueChanged();
    EndUpdate();
}

bool TEchoListItem::AssignTo(TPersistent* dest) const
{
    // Copies field by field past the setters, so the target's automatic unit rule cannot replace
    // the copied texts. A target of another type gets only what the base class copies.
    if (auto* d = dynamic_cast<TEchoListItem*>(dest)) {
        d->FDistValue = FDistValue;
        d->FDistValueValid = FDistValueValid;
        d->FDistUnitStr = FDistUnitStr;
        d->FDistUnitCode = FDistUnitCode;
        d->FAmplValue = FAmplValue;
        d->FAmplValueValid = FAmplValueValid;
        d->FAmplUnitStr = FAmplUnitStr;
        d->FAmplUnitCode = FAmplUnitCode;
        d->FIndexSPeak = FIndexSPeak;
        d->FExtraValue = FExtraValue;
        d->FExtraValue2 = FExtraValue2;
        d->FAmplADValue = FAmplADValue;
    }
    return TBaseTableItem::AssignTo(dest);
}

// ---------------------------------------------------------------- list

TEchoListItems::TEchoListItems(TPersistent* owner)
    : TBaseTableItems(owner, MakeItemFactory<TEchoListItem>())
{
}

void TEchoListItems::SetUplDwlChecked(bool value)
{
    if (value == FUplDwlChecked)
        return;
    FUplDwlChecked = value;
    // No single row is named, since the flag belongs to the whole list.
    Update(nullptr);
}

// Searches from the start and returns null when no row is selected; the two index methods below
// turn that into -1.
TEchoListItem* TEchoListItems::SelectedPeakItem() const
{
    for (int i = 0; i < Count(); ++i)
        if (GetItem(i)->IsSelectedPeak())
            return GetItem(i);
    return nullptr;
}

int TEchoListItems::SelectedPeakIndex() const
{
    const TEchoListItem* item = SelectedPeakItem();
    return item ? item->Index() : -1;
}

int TEchoListItems::SelectedPeakNoIndex() const
{
    const TEchoListItem* item = SelectedPeakItem();
    // This is the row's own number, not its position: in a list filled by the overloads that
    // number from Count() + 1, the row at index 0 has number 1.
    return item ? item->NoIndex() : -1;
}

void TEchoListItems::SetAllItemValueOkValidState(bool aStateValue)
{
    if (Count() == 0)
        return;
    BeginUpdate();
    for (int i = 0; i < Count(); ++i)
        GetItem(i)->SetValueOkValid(aStateValue);
    EndUpdate();
}

// Gives a new row the list's stored units. A row that is not a TEchoListItem is refused with
// false.
bool TEchoListItems::InitNewItem(TBaseTableItem* item)
{
    auto* echo = dynamic_cast<TEchoListItem*>(item);
    if (!echo)
        return false;
    echo->BeginUpdate();
    echo->SetDistUnit(FUnits.StoredDistStr(), FUnits.StoredDistCode());
    echo->SetAmplUnit(FUnits.StoredAmplStr(), FUnits.StoredAmplCode());
    echo->EndUpdate();
    return true;
}

void TEchoListItems::Fill(TEchoListItem* item, const TEchoValues& v)
{
    item->BeginUpdate();
    item->SetNoIndex(v.NoIndex);
    item->SetIndexSPeak(v.IndexSPeak);
    item->SetDistValue(v.DistValue);
    item->SetDistUnitStr(v.DistUnitStr);
    item->SetDistUnitCode(v.DistUnitCode);
    item->SetAmplValue(v.AmplValue);
    item->SetAmplUnitStr(v.AmplUnitStr);
    item->SetAmplUnitCode(v.AmplUnitCode);
    item->SetStatus(v.Status);
    // Has to follow the value setters, which skip equal values: a distance of 0 on a fresh row
    // would otherwise stay invalid. Every filled row thus ends up valid, whatever its values.
    item->SetValueOkValid(true);
    item->EndUpdate();
}

TEchoListItem* TEchoListItems::AddNewItem(int aNoIndex, int aIndexSPeak, double aDistValue,
                                          const QString& aDistValueUnitStr, uint8_t aDistValueUnitCode,
                                          double aAmplValue, const QString& aAmplValueUnitStr,
                                          uint8_t aAmplValueUnitCode, const QString& aStatus)
{
    TEchoListItem* item = Add();
    // Add can yield no row; the null is then passed on, so callers must test the result.
    if (item)
        Fill(item, { aNoIndex, aIndexSPeak, aDistValue, aDistValueUnitStr, aDistValueUnitCode, aAmplValue,
                       aAmplValueUnitStr, aAmplValueUnitCode, aStatus });
    return item;
}

TEchoListItem* TEchoListItems::AddNewItem(int aIndexSPeak, double aDistValue, const QString& aDistValueUnitStr,
                                          uint8_t aDistValueUnitCode, double aAmplValue,
                                          const QString& aAmplValueUnitStr, uint8_t aAmplValueUnitCode,
                                          const QString& aStatus)
{
    // Count() is read before the row is added, so with 3 rows present the new one gets number 4.
    return AddNewItem(Count() + 1, aIndexSPeak, aDistValue, aDistValueUnitStr, aDistValueUnitCode, aAmplValue,
                      aAmplValueUnitStr, aAmplValueUnitCode, aStatus);
}

TEchoListItem* TEchoListItems::AddNewItem(double aDistValue, double aAmplValue, const QString& aStatus)
{
    // Number and peak index are both Count() + 1, 4 and 4 for a list of 3, and the units are the
    // list's own.
    return AddNewItem(Count() + 1, Count() + 1, aDistValue, FUnits.StoredDistStr(), FUnits.StoredDistCode(), aAmplValue,
                      FUnits.StoredAmplStr(), FUnits.StoredAmplCode(), aStatus);
}

TEchoListItem* TEchoListItems::AddNewItem(int aIndexSPeak, double aDistValue, uint8_t aDistValueUnitCode,
                                          double aAmplValue, uint8_t aAmplValueUnitCode, const QString& aStatus)
{
    // The empty texts suit automatic units, where the code supplies the text; with them off they
    // clear the row's unit texts.
    return AddNewItem(aIndexSPeak, aDistValue, QString(), aDistValueUnitCode, aAmplValue, QString(),
                      aAmplValueUnitCode, aStatus);
}

TEchoListItem* TEchoListItems::AddNewItem(int aIndexSPeak, double aDistValue, const QString& aDistValueUnitStr,
                                          double aAmplValue, const QString& aAmplValueUnitStr, const QString& aStatus)
{
    // The reverse case: the texts only take effect with automatic units off, and the codes are
    // stored as 0.
    return AddNewItem(aIndexSPeak, aDistValue, aDistValueUnitStr, uint8_t(0), aAmplValue, aAmplValueUnitStr,
                      uint8_t(0), aStatus);
}

TEchoListItem* TEchoListItems::InsertNewItem(int aIndex, int aNoIndex, int aIndexSPeak, double aDistValue,
                                             const QString& aDistValueUnitStr, uint8_t aDistValueUnitCode,
                                             double aAmplValue, const QString& aAmplValueUnitStr,
                                             uint8_t aAmplValueUnitCode, const QString& aStatus)
{
    // The generic insert: no full-table test, no automatic units.
    auto* item = static_cast<TEchoListItem*>(TMyCollection::Insert(aIndex));
    // The cast above relies on the list's factory, which makes TEchoListItem rows; a null from the
    // insert stays null and is returned.
    if (item)
        Fill(item, { aNoIndex, aIndexSPeak, aDistValue, aDistValueUnitStr, aDistValueUnitCode, aAmplValue,
                       aAmplValueUnitStr, aAmplValueUnitCode, aStatus });
    return item;
}

TEchoListItem* TEchoListItems::InsertNewItem(int aIndex, double aDistValue, double aAmplValue, const QString& aStatus)
{
    // Taken before the insert: with 3 rows the new one gets number 4 and peak index 3. The other
    // rows are not renumbered here.
    const int n = Count();
    return InsertNewItem(aIndex, n + 1, n, aDistValue, FUnits.StoredDistStr(), FUnits.StoredDistCode(), aAmplValue,
                         FUnits.StoredAmplStr(), FUnits.StoredAmplCode(), aStatus);
}

TEchoListItem* TEchoListItems::InsertNewItem(int aIndex, int aIndexSPeak, double aDistValue,
                                             const QString& aDistValueUnitStr, uint8_t aDistValueUnitCode,
                                             double aAmplValue, const QString& aAmplValueUnitStr,
                                             uint8_t aAmplValueUnitCode, const QString& aStatus)
{
    return InsertNewItem(aIndex, Count() + 1, aIndexSPeak, aDistValue, aDistValueUnitStr, aDistValueUnitCode,
                         aAmplValue, aAmplValueUnitStr, aAmplValueUnitCode, aStatus);
}

TEchoListItem* TEchoListItems::InsertNewItem(int aIndex, int aIndexSPeak, double aDistValue,
                                             uint8_t aDistValueUnitCode, double aAmplValue,
                                             uint8_t aAmplValueUnitCode, const QString& aStatus)
{
    return InsertNewItem(aIndex, aIndexSPeak, aDistValue, QString(), aDistValueUnitCode, aAmplValue, QString(),
                         aAmplValueUnitCode, aStatus);
}

TEchoListItem* TEchoListItems::InsertNewItem(int aIndex, int aIndexSPeak, double aDistValue,
                                             const QString& aDistValueUnitStr, double aAmplValue,
                                             const QString& aAmplValueUnitStr, const QString& aStatus)
{
    return InsertNewItem(aIndex, aIndexSPeak, aDistValue, aDistValueUnitStr, uint8_t(0), aAmplValue,
                         aAmplValueUnitStr, uint8_t(0), aStatus);
}

bool TEchoListItems::UpdateItem(int aIndex, int aNoIndex, int aIndexSPeak, double aDistValue,
                                const QString& aDistValueUnitStr, uint8_t aDistValueUnitCode, double aAmplValue,
                                const QString& aAmplValueUnitStr, uint8_t aAmplValueUnitCode, const QString& aStatus)
{
    // An index without a row returns false and changes nothing.
    TEchoListItem* item = GetItem(aIndex);
    if (!item)
        return false;
    // NoIndex below -1 is ignored by the row, so -2 keeps it.
    Fill(item, { aNoIndex, aIndexSPeak, aDistValue, aDistValueUnitStr, aDistValueUnitCode, aAmplValue,
                   aAmplValueUnitStr, aAmplValueUnitCode, aStatus });
    // aIndexSPeak serves twice, as the stored peak index and as the position to move to, so
    // afterwards aIndex may name a different row.
    MoveItemToIndex(item, aIndexSPeak);
    return true;
}

bool TEchoListItems::UpdateItem(int aIndex, int aIndexSPeak, double aDistValue, double aAmplValue,
                                const QString& aStatus)
{
    return UpdateItem(aIndex, -2, aIndexSPeak, aDistValue, FUnits.StoredDistStr(), FUnits.StoredDistCode(), aAmplValue,
                      FUnits.StoredAmplStr(), FUnits.StoredAmplCode(), aStatus);
}

bool TEchoListItems::Assign(const TPersistent* Source)
{
    // The flag and units are taken over only from another TEchoListItems; for any other source, or
    // the list itself, the base class alone handles the call and decides the result.
    if (const auto* src = dynamic_cast<const TEchoListItems*>(Source); src && src != this) {
        FUplDwlChecked = src->FUplDwlChecked;
        FUnits.Store(src->DistUnitStr(), src->DistUnitCode(), src->AmplUnitStr(), src->AmplUnitCode());
    }
    return TBaseTableItems::Assign(Source);
}

bool TEchoListItems::UpdateItem(int aIndex, int aIndexSPeak, double aDistValue, const QString& aDistValueUnitStr,
                                uint8_t aDistValueUnitCode, double aAmplValue, const QString& aAmplValueUnitStr,
                                uint8_t aAmplValueUnitCode, const QString& aStatus)
{
    // The -2 stands for the number, so the row keeps the one it has; the shorter overloads below
    // come through here as well.
    return UpdateItem(aIndex, -2, aIndexSPeak, aDistValue, aDistValueUnitStr, aDistValueUnitCode, aAmplValue,
                      aAmplValueUnitStr, aAmplValueUnitCode, aStatus);
}

bool TEchoListItems::UpdateItem(int aIndex, int aIndexSPeak, double aDistValue, uint8_t aDistValueUnitCode,
                                double aAmplValue, uint8_t aAmplValueUnitCode, const QString& aStatus)
{
    return UpdateItem(aIndex, aIndexSPeak, aDistValue, QString(), aDistValueUnitCode, aAmplValue, QString(),
                      aAmplValueUnitCode, aStatus);
}

bool TEchoListItems::UpdateItem(int aIndex, int aIndexSPeak, double aDistValue, const QString& aDistValueUnitStr,
                                double aAmplValue, const QString& aAmplValueUnitStr, const QString& aStatus)
{
    return UpdateItem(aIndex, aIndexSPeak, aDistValue, aDistValueUnitStr, uint8_t(0), aAmplValue, aAmplValueUnitStr,
                      uint8_t(0), aStatus);
}
