/*
 * Holds threshold setting points, the list that keeps them within a minimum and maximum count, and
 * the component that owns the list and turns it to and from XML. Changes travel upward: a point
 * notifies its links, the list calls OnChanged, and the component gathers that into one notice per
 * update bracket. Writers find a point by ID or by caption and set its values inside one bracket.
 * Loading reads each file point into a scratch point, checks it against the file's limits and
 * those of the existing points, and copies it only if it passes.
 */
#include "tables/ThresholdSettingsItems.h"

#include "core/XmlHelpers.h"
#include "tables/ThresholdXmlRead.h"

#include <QCoreApplication>
#include <array>

// ---------------------------------------------------------------- point

TThresholdSettingsItem::TThresholdSettingsItem(TMyCollection* collection)
    : TLinkedTableItem(collection)
{
    TThresholdSettingsItem::Init();
}

TThresholdSettingsItem::~TThresholdSettingsItem() = default;

// Puts the point back to its unset state: IDs at -1, disabled, not valid for use until a caller
// says so. Links registered by others are not touched.
void TThresholdSettingsItem::Init()
{
    TLinkedTableItem::Init();
    FTag = -1;
    FTSItemID = -1;
    FEnabled = false;
    FCaptionName.clear();
    FModified = FDownloadedOk = FSelected = FLockedOn = false;
    FADC_Value = FDevADC_Value = 0;
    FADC_OffsetValue = 0;
    FAmplValue = 0;
    FAmplValueUnitCode = 0;
    FAmplValueUnitStr.clear();
    FDistCoarseValue = FWidthCoarseValue = 0;
    FDistValue = 0;
    // Unit code and unit text are separate fields with nothing here to keep them in step, so they
    // are set as a pair. The short SetTHItemValuesTo overloads pass the same pair.
    FDistValueUnitCode = 45;
    FDistValueUnitStr = QStringLiteral("m");
    FDistWidthValue = 0;
    FThGroupID = -1;
    // Default-constructed limits replace old ones, so a reused point does not go on being judged
    // by the ranges of its earlier use.
    ADC_Value = {};
    DevADC_Value = {};
    ADC_OffsetValue = {};
    AmplValueLimit = {};
    DistCoarseValue = {};
    WidthCoarseValue = {};
    DistValueLimit = {};
    DistWidthValueLimit = {};
}

// Sends two notices on a real change: the general one first, then the one for links that care
// about the enabled state alone. By then FEnabled already holds the new value.
void TThresholdSettingsItem::SetEnabled(bool v)
{
    if (v == FEnabled)
        return;
    FEnabled = v;
    DoChanged(false);
    FEventLinkList.Notify(&TThresholdSettingsItemEventLink::OnEnabledStateChanged, this);
}

// Hands the event up to the owning list, which tells its own listeners. A point whose collection
// is of another type stays silent.
void TThresholdSettingsItem::SelectionChanged()
{
    if (auto* list = dynamic_cast<TThresholdSettingsItems*>(Collection()))
        list->ItemSelected(this);
}

// Tests the eight values against their limits in turn; the && chain ends at the first Test that
// returns false, so the fields after it are not looked at. With aSetValidValue the outcome is also
// stored as the point's validity, and with aTruncTo a change is reported whether or not a value
// was altered.
bool TThresholdSettingsItem::SelfCheckValidityAndSetValidityTo(bool aSetValidValue, bool aTruncTo)
{
    const bool result = ADC_Value.Test(FADC_Value, aTruncTo) && DevADC_Value.Test(FDevADC_Value, aTruncTo)
        && DistCoarseValue.Test(FDistCoarseValue, aTruncTo) && WidthCoarseValue.Test(FWidthCoarseValue, aTruncTo)
        && DistValueLimit.Test(FDistValue, aTruncTo) && DistWidthValueLimit.Test(FDistWidthValue, aTruncTo)
        && AmplValueLimit.Test(FAmplValue, aTruncTo) && ADC_OffsetValue.Test(FADC_OffsetValue, aTruncTo);
    if (aSetValidValue)
        SetValueOkValidProp(result);
    if (aTruncTo)
        DoChanged(false);
    return result;
}

// Copies values, state flags and limits straight into the target's fields, past its setters and
// their per-field notices. The event links are not among them: whoever listened to the target
// keeps listening to it.
bool TThresholdSettingsItem::AssignTo(TPersistent* dest) const
{
    if (auto* d = dynamic_cast<TThresholdSettingsItem*>(dest)) {
        d->FTag = FTag;
        d->FTSItemID = FTSItemID;
        d->FEnabled = FEnabled;
        d->FCaptionName = FCaptionName;
        d->FModified = FModified;
        d->FDownloadedOk = FDownloadedOk;
        d->FSelected = FSelected;
        d->FLockedOn = FLockedOn;
        d->FADC_Value = FADC_Value;
        d->FDevADC_Value = FDevADC_Value;
        d->FADC_OffsetValue = FADC_OffsetValue;
        d->FAmplValue = FAmplValue;
        d->FAmplValueUnitCode = FAmplValueUnitCode;
        d->FAmplValueUnitStr = FAmplValueUnitStr;
        d->FDistCoarseValue = FDistCoarseValue;
        d->FWidthCoarseValue = FWidthCoarseValue;
        d->FDistValue = FDistValue;
        d->FDistValueUnitCode = FDistValueUnitCode;
        d->FDistValueUnitStr = FDistValueUnitStr;
        d->FDistWidthValue = FDistWidthValue;
        d->FThGroupID = FThGroupID;
        d->ADC_Value = ADC_Value;
        d->DevADC_Value = DevADC_Value;
        d->ADC_OffsetValue = ADC_OffsetValue;
        d->AmplValueLimit = AmplValueLimit;
        d->DistCoarseValue = DistCoarseValue;
        d->WidthCoarseValue = WidthCoarseValue;
        d->DistValueLimit = DistValueLimit;
        d->DistWidthValueLimit = DistWidthValueLimit;
    }
    return TLinkedTableItem::AssignTo(dest);
}

// ---------------------------------------------------------------- list

TThresholdSettingsItems::TThresholdSettingsItems(TPersistent* owner)
    : TLinkedTableItems(owner)
{
}

// Returns null when the list takes no more points, so each caller in this file has to test the
// result.
TThresholdSettingsItem* TThresholdSettingsItems::Add()
{
    return IsItemAddingEnabled() ? TLinkedTableItems::Add() : nullptr;
}

bool TThresholdSettingsItems::AddFromOtherItem(const TThresholdSettingsItem* aOtherItem)
{
    if (!aOtherItem)
        return false;
    TThresholdSettingsItem* item = Add();
    return item && item->Assign(aOtherItem);
}

// Overwrites the point that carries the same TSItemID and never adds one; false means that no such
// point exists or that the copy failed.
bool TThresholdSettingsItems::CopyFromOtherItem(const TThresholdSettingsItem* aOtherItem)
{
    TThresholdSettingsItem* item = aOtherItem ? FoundItemByTSItemID(aOtherItem->TSItemID()) : nullptr;
    return item && item->Assign(aOtherItem);
}

// Refuses once the list is at its minimal size. Loops that delete must therefore look at the
// result or run a fixed number of times.
bool TThresholdSettingsItems::Delete(int aIndex)
{
    return !IsMinimalSize() && TLinkedTableItems::Delete(aIndex);
}

void TThresholdSettingsItems::DelAllItems()
{
    BeginUpdate();
    // IsEmpty means "down to the minimum", so with a minimum of 4 a list of 10 loses 6 points and
    // stops. The break ends the loop when Delete refuses, which would otherwise repeat forever.
    while (Count() > 0 && !IsEmpty())
        if (!Delete(0))
            break;
    EndUpdate();
}

void TThresholdSettingsItems::DelAllSelectedItems()
{
    BeginUpdate();
    // After a deletion the next point slides into position i, so i stays put. It moves on for an
    // unselected point and also for a selected one that Delete refuses, which guarantees that the
    // loop ends.
    for (int i = 0; i < Count();)
        if (GetItem(i)->Selected() && Delete(i))
            continue;
        else
            ++i;
    EndUpdate();
}

// A negative maximum means no limit, so the list is never full; 0 means always full. With a
// maximum of 8 the answer is false at 7 points and true at 8.
bool TThresholdSettingsItems::IsFull() const
{
    if (FItemMaxCount > 0 && Count() < FItemMaxCount)
        return false;
    return FItemMaxCount >= 0;
}

// Compares with the minimum when there is one: with a minimum of 4, exactly 4 points count as
// empty, while 3 do not. Without a minimum it is the plain test for zero points.
bool TThresholdSettingsItems::IsEmpty() const
{
    if (FItemMinCount > 0)
        return Count() == FItemMinCount;
    return Count() == 0;
}

// Lowering the maximum below the current count removes points from the end. Values of 0 and below
// remove nothing; they only change what IsFull and later additions answer.
void TThresholdSettingsItems::SetMaxItemCount(int32_t value)
{
    if (value == FItemMaxCount)
        return;
    FItemMaxCount = value;
    Update(nullptr);
    if (value > 0 && value < Count())
        SetItemCountSize(value);
}

// Raising the minimum tops up a list that already has points. A list without points stays as it
// is, and the topping up is refused when the new minimum exceeds the maximum.
void TThresholdSettingsItems::SetMinItemCount(int32_t value)
{
    if (value == FItemMinCount)
        return;
    FItemMinCount = value;
    Update(nullptr);
    if (value > 0 && Count() > 0 && Count() < value)
        SetItemCountSize(value);
}

void TThresholdSettingsItems::SetItemCountSize(int n)
{
    if (n == Count() || n < 0)
        return;
    // A maximum of 0 blocks every resize, even a smaller one. A negative maximum lets any size
    // through.
    if (FItemMaxCount >= 0 && (FItemMaxCount == 0 || n > FItemMaxCount))
        return;
    const int before = Count();
    BeginUpdate();
    if (n < before) {
        // Takes points from the end, so those that remain keep their indexes: from 10 to 7 the
        // points at 9, 8 and 7 go. The loop counts attempts, not successes, so it ends even if
        // Delete refuses at the minimum.
        for (int k = before - n; k > 0; --k)
            Delete(Count() - 1);
    } else {
        for (int k = n - before; k > 0; --k)
            if (!InitNewItem(Add()))
                break;
    }
    EndUpdate();
    // Compares real counts and not n, since refused additions or deletions can leave the list
    // short of the wanted size.
    if (Count() != before)
        Update(nullptr);
}

// Its result tells SetItemCountSize whether Add delivered a point; null ends the growing loop
// there.
bool TThresholdSettingsItems::InitNewItem(TThresholdSettingsItem* item)
{
    if (!item)
        return false;
    item->BeginUpdate();
    item->EndUpdate();
    return true;
}

// Decides before anything is added, so a refused ID leaves no half-filled point behind. Duplicates
// pass freely under dupAccept, raise an error under dupError and are otherwise turned away
// quietly.
bool TThresholdSettingsItems::AdmitsID(int32_t aTSItemID) const
{
    if (FDuplicates == dupAccept || Count() == 0 || !FoundItemByTSItemID(aTSItemID))
        return true;
    if (FDuplicates == dupError)
        Error(QStringLiteral("List does not allow duplicates item ($0%x)"), 0);
    return false;
}

// Names a new point and marks it valid at once, although its measuring values are still those of
// Init. Null from a refused Add or Insert is passed through.
TThresholdSettingsItem* TThresholdSettingsItems::Setup(TThresholdSettingsItem* item, int32_t aTSItemID, bool aEnabled,
                                                       const QString& aCaptionName, int32_t aThGroupID)
{
    if (!item)
        return nullptr;
    item->BeginUpdate();
    item->SetTSItemID(aTSItemID);
    item->SetEnabled(aEnabled);
    item->SetCaptionName(aCaptionName);
    item->SetThGroupID(aThGroupID);
    item->SetValueOkValidProp(true);
    item->EndUpdate();
    return item;
}

TThresholdSettingsItem* TThresholdSettingsItems::AddNewItem(int32_t aTSItemID, bool aEnabled,
                                                            const QString& aCaptionName, int32_t aThGroupID)
{
    return AdmitsID(aTSItemID) ? Setup(Add(), aTSItemID, aEnabled, aCaptionName, aThGroupID) : nullptr;
}

TThresholdSettingsItem* TThresholdSettingsItems::InsertNewItem(int aIndex, int32_t aTSItemID, bool aEnabled,
                                                               const QString& aCaptionName, int32_t aThGroupID)
{
    return AdmitsID(aTSItemID) ? Setup(Insert(aIndex), aTSItemID, aEnabled, aCaptionName, aThGroupID) : nullptr;
}

// Linear search that returns the first match. With dupAccept several points can share an ID, and
// then the later ones are not reached this way.
TThresholdSettingsItem* TThresholdSettingsItems::FoundItemByTSItemID(int32_t aTSItemID) const
{
    for (int i = 0; i < Count(); ++i)
        if (GetItem(i)->TSItemID() == aTSItemID)
            return GetItem(i);
    return nullptr;
}

// The case of letters is ignored, so "Gate A" and "gate a" name the same point; the first in list
// order wins.
TThresholdSettingsItem* TThresholdSettingsItems::FoundItemByCaptionName(const QString& aCaptionName) const
{
    for (int i = 0; i < Count(); ++i)
        if (GetItem(i)->CaptionName().compare(aCaptionName, Qt::CaseInsensitive) == 0)
            return GetItem(i);
    return nullptr;
}

bool TThresholdSettingsItems::IsAnyItemModified() const
{
    for (int i = 0; i < Count(); ++i)
        if (GetItem(i)->Modified())
            return true;
    return false;
}

// A list without points answers false, so "all downloaded" cannot be reported before there is
// anything to download.
bool TThresholdSettingsItems::IsAllItemDownloadedOk() const
{
    for (int i = 0; i < Count(); ++i)
        if (!GetItem(i)->DownloadedOk())
            return false;
    return Count() > 0;
}

// True when each point is both valid and enabled, which is exactly when ReInitAndOrAddItem finds
// no point to reuse. A list without points gives false.
bool TThresholdSettingsItems::IsUsedItemCountMax() const
{
    for (int i = 0; i < Count(); ++i)
        if (!(GetItem(i)->ValueOkValid() && GetItem(i)->Enabled()))
            return false;
    return Count() > 0;
}

void TThresholdSettingsItems::SetAllItemModifyState(bool aValue) { ForEachItem([&](auto* p) { p->SetModified(aValue); }); }
void TThresholdSettingsItems::SetAllItemDownloadedOkState(bool aValue) { ForEachItem([&](auto* p) { p->SetDownloadedOk(aValue); }); }
void TThresholdSettingsItems::SetAllItemLocked(bool aValue) { ForEachItem([&](auto* p) { p->SetLocked(aValue); }); }

// Shared body of the SetTHItemValuesTo overloads. The failed lookup of any of them arrives here as
// null and becomes false; otherwise all values go in within one bracket.
bool TThresholdSettingsItems::SetValues(TThresholdSettingsItem* item, bool byID, uint16_t aADCValue,
                                        uint16_t aDevADCValue, uint16_t aDistCoarse, uint16_t aWidthCoarse,
                                        double aDistValue, uint8_t aDistValueUnitCode, const QString& aDistValueUnitStr,
                                        double aDistWidthValue, bool aValueValid, bool aEnabled, int32_t aADCOffsetValue)
{
    if (!item)
        return false;
    item->BeginUpdate();
    item->SetADCValue(aADCValue);
    item->SetDevADCValue(aDevADCValue);
    item->SetDistCoarse(aDistCoarse);
    item->SetWidthCoarse(aWidthCoarse);
    item->SetDistValue(aDistValue);
    item->SetDistValueUnitStr(aDistValueUnitStr);
    item->SetDistValueUnitCode(aDistValueUnitCode);
    item->SetDistWidthValue(aDistWidthValue);
    item->SetValueOkValidProp(aValueValid);
    // Writing by ID also clears the modified mark; writing by caption does not do so.
    if (byID)
        item->SetModified(false);
    item->SetEnabled(aEnabled);
    item->SetADCOffset(aADCOffsetValue);
    item->EndUpdate();
    return true;
}

bool TThresholdSettingsItems::SetTHItemValuesTo(int32_t aTSItemID, uint16_t aADCValue, uint16_t aDevADCValue,
                                                uint16_t aDistCoarse, uint16_t aWidthCoarse, double aDistValue,
                                                uint8_t aDistValueUnitCode, const QString& aDistValueUnitStr,
                                                double aDistWidthValue, bool aValueValid, bool aEnabled,
                                                int32_t aADCOffsetValue)
{
    return SetValues(FoundItemByTSItemID(aTSItemID), true, aADCValue, aDevADCValue, aDistCoarse, aWidthCoarse,
                     aDistValue, aDistValueUnitCode, aDistValueUnitStr, aDistWidthValue, aValueValid, aEnabled,
                     aADCOffsetValue);
}

bool TThresholdSettingsItems::SetTHItemValuesTo(const QString& aCaptionName, uint16_t aADCValue,
                                                uint16_t aDevADCValue, uint16_t aDistCoarse, uint16_t aWidthCoarse,
                                                double aDistValue, uint8_t aDistValueUnitCode,
                                                const QString& aDistValueUnitStr, double aDistWidthValue,
                                                bool aValueValid, bool aEnabled, int32_t aADCOffsetValue)
{
    return SetValues(FoundItemByCaptionName(aCaptionName), false, aADCValue, aDevADCValue, aDistCoarse, aWidthCoarse,
                     aDistValue, aDistValueUnitCode, aDistValueUnitStr, aDistWidthValue, aValueValid, aEnabled,
                     aADCOffsetValue);
}

// Overload without distances: it does not keep the old ones but resets distance and width to 0
// with the default unit pair.
bool TThresholdSettingsItems::SetTHItemValuesTo(int32_t aTSItemID, uint16_t aADCValue, uint16_t aDevADCValue,
                                                uint16_t aDistCoarse, uint16_t aWidthCoarse, bool aValueValid,
                                                bool aEnabled, int32_t aADCOffsetValue)
{
    return SetTHItemValuesTo(aTSItemID, aADCValue, aDevADCValue, aDistCoarse, aWidthCoarse, 0.0, 45,
                             QStringLiteral("m"), 0.0, aValueValid, aEnabled, aADCOffsetValue);
}

bool TThresholdSettingsItems::SetTHItemValuesTo(const QString& aCaptionName, uint16_t aADCValue,
                                                uint16_t aDevADCValue, uint16_t aDistCoarse, uint16_t aWidthCoarse,
                                                bool aValueValid, bool aEnabled, int32_t aADCOffsetValue)
{
    return SetTHItemValuesTo(aCaptionName, aADCValue, aDevADCValue, aDistCoarse, aWidthCoarse, 0.0, 45,
                             QStringLiteral("m"), 0.0, aValueValid, aEnabled, aADCOffsetValue);
}

namespace {

// Sets three of the point's eight limits; the other five keep what they had. A null item, meaning
// the lookup failed, gives false.
bool SetLimits(TThresholdSettingsItem* item, const TThresholdLimit<uint16_t>& aADC,
               const TThresholdLimit<uint16_t>& aDistCoarse, const TThresholdLimit<double>& aDist)
{
    if (!item)
        return false;
    item->BeginUpdate();
    item->SetLimit_ADC_Value(aADC);
    item->SetLimit_DistCoarseValue(aDistCoarse);
    item->SetLimit_DistValue(aDist);
    item->EndUpdate();
    return true;
}

bool SetValid(TThresholdSettingsItem* item, bool aValueValid)
{
    if (!item)
        return false;
    item->BeginUpdate();
    item->SetValueOkValidProp(aValueValid);
    item->EndUpdate();
    return true;
}

} // namespace

bool TThresholdSettingsItems::SetTHItemValidStateTo(int32_t aTSItemID, bool aValueValid)
{
    return SetValid(FoundItemByTSItemID(aTSItemID), aValueValid);
}

bool TThresholdSettingsItems::SetTHItemValidStateTo(const QString& aCaptionName, bool aValueValid)
{
    return SetValid(FoundItemByCaptionName(aCaptionName), aValueValid);
}

bool TThresholdSettingsItems::SetTHItemMaxMinValues(int32_t aTSItemID, const TThresholdLimit<uint16_t>& aADC,
                                                    const TThresholdLimit<uint16_t>& aDistCoarse,
                                                    const TThresholdLimit<double>& aDist)
{
    return SetLimits(FoundItemByTSItemID(aTSItemID), aADC, aDistCoarse, aDist);
}

bool TThresholdSettingsItems::SetTHItemMaxMinValues(const QString& aCaptionName, const TThresholdLimit<uint16_t>& aADC,
                                                    const TThresholdLimit<uint16_t>& aDistCoarse,
                                                    const TThresholdLimit<double>& aDist)
{
    return SetLimits(FoundItemByCaptionName(aCaptionName), aADC, aDistCoarse, aDist);
}

// Takes the first point that is invalid or disabled and fills it as a new one. Despite the name no
// point is added: if all are in use, the result is null. The point keeps its ID, caption and
// group, so its place in the threshold's scheme does not change.
TThresholdSettingsItem* TThresholdSettingsItems::ReInitAndOrAddItem(uint16_t aDistCoarse, uint16_t aADCValue,
                                                                    uint16_t aWidthCoarse, double aDistValue)
{
    TThresholdSettingsItem* item = nullptr;
    for (int i = 0; i < Count() && !item; ++i)
        if (!(GetItem(i)->ValueOkValid() && GetItem(i)->Enabled()))
            item = GetItem(i);
    if (!item)
        return nullptr;
    item->BeginUpdate();
    item->SetDistCoarse(aDistCoarse);
    // In group 2 a width of 0 is replaced by 20; a width of 5 stays 5, and in other groups 0 stays
    // 0.
    item->SetWidthCoarse(item->ThGroupID() == 2 && aWidthCoarse == 0 ? 20 : aWidthCoarse);
    item->SetADCValue(aADCValue);
    item->SetDistValue(aDistValue);
    // Reads the distance back from the point, so the stored value decides and not the argument. At
    // 0 or below the modified mark is left alone.
    if (item->DistValue() > 0)
        item->SetModified(true);
    item->SetDistWidthValue(0);
    item->SetEnabled(true);
    item->SetValueOkValidProp(true);
    item->EndUpdate();
    return item;
}

void TThresholdSettingsItems::SetAllItemADCOffsetValueTo(int32_t aNewOffsetValue, bool aOnlyEnabled)
{
    if (Count() == 0)
        return;
    ForEachItem([&](TThresholdSettingsItem* p) {
        if (!aOnlyEnabled || p->Enabled())
            p->SetADCOffset(aNewOffsetValue);
    });
}

// Valid points come first, ordered by coarse distance; invalid ones follow and count as equal
// among themselves. The 16-bit distances are subtracted as int, so 100 against 300 gives -200 and
// no wraparound.
int TThresholdSettingsItems::CompareItems(const TMyCollectionItem* a, const TMyCollectionItem* b) const
{
    const auto* pa = dynamic_cast<const TThresholdSettingsItem*>(a);
    const auto* pb = dynamic_cast<const TThresholdSettingsItem*>(b);
    if (!pa || !pb)
        return TLinkedTableItems::CompareItems(a, b);
    if (pa->ValueOkValid() && pb->ValueOkValid())
        return int(pa->DistCoarse()) - int(pb->DistCoarse());
    if (pa->ValueOkValid() != pb->ValueOkValid())
        return pa->ValueOkValid() ? -1 : 1;
    return 0;
}

bool TThresholdSettingsItems::Assign(const TPersistent* Source)
{
    const auto* src = dynamic_cast<const TThresholdSettingsItems*>(Source);
    if (!src)
        return TLinkedTableItems::Assign(Source);
    if (src == this)
        return true;
    BeginUpdate();
    Clear();
    FItemMaxCount = src->FItemMaxCount;
    FItemMinCount = src->FItemMinCount;
    FDuplicates = src->FDuplicates;
    // Adding is forced on while the points are copied, since Add returns null when it is off. The
    // source's own setting is taken over afterwards, so a list closed to additions can still be
    // copied.
    FItemAddingEnabled = true;
    for (int i = 0; i < src->Count(); ++i)
        AddFromOtherItem(src->GetItem(i));
    FItemAddingEnabled = src->FItemAddingEnabled;
    EndUpdate();
    return true;
}

void TThresholdSettingsItems::ItemSelected(TThresholdSettingsItem* item)
{
    if (item)
        NotifyLinksThenOwn(FEventLinks, &TThresholdSettingsItemsEventLink::OnSelectedItem, OnItemSelected, this, item);
}

// ---------------------------------------------------------------- component

TThresholdSettings::TThresholdSettings(QObject* owner)
    : TMyComponent(owner)
    , FThresholdSettingsItems(std::make_unique<TThresholdSettingsItems>(this))
{
    // Any change in the list marks the component as changed. Inside an update bracket
    // DoChangeNotice only records this, and EndUpdate sends the notice.
    FThresholdSettingsItems->OnChanged = [this](TObject*) {
        FThresholdSettingsChanged = true;
        DoChangeNotice();
    };
}

TThresholdSettings::~TThresholdSettings()
{
    // Unhooked first, because the list is destroyed after this body and a late change notice would
    // call into a component that is already being taken down.
    FThresholdSettingsItems->OnChanged = nullptr;
}

// Copies the contents and keeps the component's own list object, so the OnChanged hook and
// pointers to the list stay good. Null and the list itself are ignored.
void TThresholdSettings::SetThresholdSettingsItems(const TThresholdSettingsItems* value)
{
    if (value && value != FThresholdSettingsItems.get())
        FThresholdSettingsItems->Assign(value);
}

// Records the change in every case but calls OnChanged only outside a bracket.
void TThresholdSettings::DoChangeNotice()
{
    FChanged = true;
    if (FUpdateCount == 0)
        CallNotify(OnChanged, this);
}

void TThresholdSettings::BeginUpdate()
{
    // The outermost bracket starts with clean flags. A notice sent outside a bracket leaves
    // FChanged set, and without this reset an empty bracket would report a change that was
    // announced long ago.
    if (FUpdateCount == 0)
        FChanged = FThresholdSettingsChanged = false;
    ++FUpdateCount;
}

// The outermost EndUpdate sends one notice for however many changes came in between. Two nested
// brackets with three changes thus give one OnChanged, at the second EndUpdate. A call without a
// matching BeginUpdate is ignored, so the counter cannot go negative.
void TThresholdSettings::EndUpdate()
{
    if (FUpdateCount <= 0)
        return;
    if (--FUpdateCount > 0)
        return;
    if (FChanged || FThresholdSettingsChanged)
        DoChangeNotice();
    FChanged = FThresholdSettingsChanged = false;
}

bool TThresholdSettings::Assign(const TPersistent* Source)
{
    const auto* src = dynamic_cast<const TThresholdSettings*>(Source);
    if (!src)
        return TMyComponent::Assign(Source);
    if (src == this)
        return true;
    FValid = src->FValid;
    FThresholdSettingsItems->Assign(src->FThresholdSettingsItems.get());
    FMinADAmplValue = src->FMinADAmplValue;
    FMaxADAmplValue = src->FMaxADAmplValue;
    return true;
}

// Shifts the level of every point and holds it within the component's amplitude range. The result
// says whether there were points at all, not whether a level changed.
bool TThresholdSettings::AddOffsetValueToAllItemADAmpl(int32_t aNewOffsetValue)
{
    BeginUpdate();
    for (int i = 0; i < FThresholdSettingsItems->Count(); ++i) {
        TThresholdSettingsItem* p = FThresholdSettingsItems->GetItem(i);
        // The sum is formed in 64 bits so that a large offset cannot overflow. With a range of 0
        // to 4096, 4000 plus 200 is held at 4096, and 100 minus 300 at 0. The casts need both
        // bounds to fit into 16 bits.
        const int64_t s = int64_t(p->ADCValue()) + aNewOffsetValue;
        if (s < FMinADAmplValue)
            p->SetADCValue(uint16_t(FMinADAmplValue));
        else if (s > FMaxADAmplValue)
            p->SetADCValue(uint16_t(FMaxADAmplValue));
        else
            p->SetADCValue(uint16_t(s));
    }
    EndUpdate();
    return FThresholdSettingsItems->Count() > 0;
}

// ---------------------------------------------------------------- XML block

namespace {

// The limit attributes in the order the block writes and reads them.
template <class T>
void WriteLimit(pugi::xml_node n, const char* name, const TThresholdLimit<T>& l, bool checkFirst)
{
    // The name is built into four attributes, such as Max_ADC_Value, Max_ADC_ValueCheckOn,
    // Min_ADC_Value and Min_ADC_ValueCheckOn. The flag checkFirst swaps the two Max attributes and
    // must be the same in the ReadLimit call for that name.
    const std::string s = name;
    if (checkFirst) {
        WriteAttr(n, ("Max_" + s + "CheckOn").c_str(), l.MaxCheckOn);
        WriteAttr(n, ("Max_" + s).c_str(), l.Max);
    } else {
        WriteAttr(n, ("Max_" + s).c_str(), l.Max);
        WriteAttr(n, ("Max_" + s + "CheckOn").c_str(), l.MaxCheckOn);
    }
    WriteAttr(n, ("Min_" + s).c_str(), l.Min);
    WriteAttr(n, ("Min_" + s + "CheckOn").c_str(), l.MinCheckOn);
}

// One limit pair in the writer's order. A missing attribute ends the pass
// and keeps what was read before it (an older file); a bad one refuses it.
template <class T>
bool ReadLimit(thresholdxml::TStrictReader& r, pugi::xml_node n, const char* name, TThresholdLimit<T>& l, bool checkFirst)
{
    const std::string s = name;
    // Reads one attribute into its field, with the type taken from the field. False has two
    // meanings: missing, where the reader is not marked as failed, and bad, where it is. Callers
    // tell them apart through Failed().
    auto one = [&](const std::string& attr, auto& field) {
        if (!n.attribute(attr.c_str()))
            return false;
        r.Read<std::remove_reference_t<decltype(field)>>(attr.c_str(), [&](auto v) { field = v; });
        return !r.Failed();
    };
    // Attributes are found by name, so the order decides only where a gap ends the pass. If
    // Min_ADC_Value is missing, the maximum is kept and both minimum fields stay as they were.
    const bool max = checkFirst ? one("Max_" + s + "CheckOn", l.MaxCheckOn) && one("Max_" + s, l.Max)
                                : one("Max_" + s, l.Max) && one("Max_" + s + "CheckOn", l.MaxCheckOn);
    return max && one("Min_" + s, l.Min) && one("Min_" + s + "CheckOn", l.MinCheckOn);
}

// Gives the free functions and the class methods here one common translation context, so their
// messages are looked up in the same place.
QString TrThresholdSettingsItems(const char* s)
{
    return QCoreApplication::translate("ThresholdSettingsItems", s);
}

template <class T>
QString NumberText(T v)
{
    // Chosen at compile time: 16-bit and 32-bit integers are printed as whole numbers, floating
    // point values through FloatToStr.
    if constexpr (std::is_floating_point_v<T>)
        return FloatToStr(double(v));
    else
        return QString::number(v);
}

// A value the limits refuse: the file's own (the file says one thing, the
// point another) or the device's, which the point in the program holds.
template <class T>
void CheckWithin(thresholdxml::TStrictReader& r, const char* name, T value, const TThresholdLimit<T>& limit,
                 bool deviceLimit = false)
{
    // Tests a copy, so the value named in the message is the one from the file. Once the reader
    // has failed nothing more is tested, which keeps the first problem as the reported one.
    T v = value;
    if (r.Failed() || limit.Test(v, false))
        return;
    // Since the test has failed, whatever is not above an active maximum is reported as below the
    // minimum. For a maximum of 4096, the value 5000 gives "ADCValue=5000 lies above the point's
    // maximum 4096".
    const bool above = limit.MaxCheckOn && value > limit.Max;
    QString bound;
    if (deviceLimit)
        bound = above ? TrThresholdSettingsItems("above the device's maximum %1").arg(NumberText(limit.Max))
                      : TrThresholdSettingsItems("below the device's minimum %1").arg(NumberText(limit.Min));
    else
        bound = above ? TrThresholdSettingsItems("above the point's maximum %1").arg(NumberText(limit.Max))
                      : TrThresholdSettingsItems("below the point's minimum %1").arg(NumberText(limit.Min));
    r.Refuse(TrThresholdSettingsItems("%1=%2 lies %3").arg(QLatin1String(name), NumberText(value), bound));
}

template <class T>
bool AnyCheck(const TThresholdLimit<T>& l)
{
    return l.MaxCheckOn || l.MinCheckOn;
}

// Whether a point holds limits of its own (the device's or the model's, given
// when its threshold was made); a fresh scratch point holds none.
bool HasOwnLimits(const TThresholdSettingsItem& p)
{
    // Only the switches count: a limit with numbers in it but both checks off is treated as no
    // limit.
    return AnyCheck(p.Limit_ADC_Value()) || AnyCheck(p.Limit_DevADC_Value()) || AnyCheck(p.Limit_ADC_OffsetValue())
        || AnyCheck(p.Limit_AmplValue()) || AnyCheck(p.Limit_DistCoarseValue()) || AnyCheck(p.Limit_WidthCoarseValue())
        || AnyCheck(p.Limit_DistValue()) || AnyCheck(p.Limit_DistWidthValue());
}

// Transfers the eight limits and nothing else. The loader uses it to make a scratch point be
// judged like the existing point, without taking over that point's values.
void CopyLimits(const TThresholdSettingsItem& from, TThresholdSettingsItem& to)
{
    to.SetLimit_ADC_Value(from.Limit_ADC_Value());
    to.SetLimit_DevADC_Value(from.Limit_DevADC_Value());
    to.SetLimit_ADC_OffsetValue(from.Limit_ADC_OffsetValue());
    to.SetLimit_AmplValue(from.Limit_AmplValue());
    to.SetLimit_DistCoarseValue(from.Limit_DistCoarseValue());
    to.SetLimit_WidthCoarseValue(from.Limit_WidthCoarseValue());
    to.SetLimit_DistValue(from.Limit_DistValue());
    to.SetLimit_DistWidthValue(from.Limit_DistWidthValue());
}

// The point as the user knows it, from the file's own texts.
QString PointName(pugi::xml_node n)
{
    // Caption and ID are cut to 60 and 20 characters, so an overlong text in a damaged file cannot
    // swamp the message. The texts are shown raw, because the point may be refused before they are
    // read properly.
    QString caption = QString::fromUtf8(n.attribute("CaptionName").value()).left(60);
    const QString id = QString::fromUtf8(n.attribute("TSItemID").value()).left(20);
    if (caption.isEmpty())
        return TrThresholdSettingsItems("point with ID %1").arg(id);
    // The two-argument form of arg fills both places in one pass, so a caption that itself
    // contains "%2" is shown as written.
    return TrThresholdSettingsItems("point \"%1\" (ID %2)").arg(caption, id);
}

} // namespace

// Appends one "Item" node with the values as attributes and the limits in a "LimitSettings" child.
// The attribute names are the contract with GetThresholdSettingsItemFromXMLNode; a name changed on
// one side alone would no longer be read back.
bool TThresholdSettings::AddThresholdSettingsItemToXMLNode(const TThresholdSettingsItem* p, pugi::xml_node aParent)
{
    if (!p || !aParent)
        return false;
    pugi::xml_node n = aParent.append_child("Item");
    WriteAttr(n, "ID", p->ID());
    WriteAttr(n, "TSItemID", p->TSItemID());
    WriteAttr(n, "ThGroupID", p->ThGroupID());
    WriteAttr(n, "Enabled", p->Enabled());
    WriteAttr(n, "CaptionName", p->CaptionName());
    WriteAttr(n, "Modified", p->Modified());
    WriteAttr(n, "DownloadedOk", p->DownloadedOk());
    WriteAttr(n, "Selected", p->Selected());
    WriteAttr(n, "ADCValue", p->ADCValue());
    WriteAttr(n, "DevADCValue", p->DevADCValue());
    WriteAttr(n, "AmplValue", p->AmplValue());
    WriteAttr(n, "AmplValueUnitCode", p->AmplValueUnitCode());
    WriteAttr(n, "AmplValueUnit", p->AmplValueUnitStr());
    WriteAttr(n, "DistCoarseValue", p->DistCoarse());
    WriteAttr(n, "WidthCoarseValue", p->WidthCoarse());
    WriteSingleAttr(n, "DistValue", p->DistValue());
    WriteAttr(n, "DistValueUnitCode", p->DistValueUnitCode());
    WriteAttr(n, "DistValueUnit", p->DistValueUnitStr());
    WriteSingleAttr(n, "DistWidthValue", p->DistWidthValue());
    WriteAttr(n, "ValueOkValid", p->ValueOkValid());
    WriteAttr(n, "Locked", p->Locked());
    WriteAttr(n, "Tag", p->Tag());
    WriteAttr(n, "AdcOffset", p->ADCOffset());
    pugi::xml_node l = n.append_child("LimitSettings");
    // ADC_Value is the one limit written with its check flag first; the reader passes the same
    // true for it.
    WriteLimit(l, "ADC_Value", p->Limit_ADC_Value(), true);
    WriteLimit(l, "DevADC_Value", p->Limit_DevADC_Value(), false);
    WriteLimit(l, "ADC_OffsetValue", p->Limit_ADC_OffsetValue(), false);
    WriteLimit(l, "AmplValue", p->Limit_AmplValue(), false);
    WriteLimit(l, "DistCoarseValue", p->Limit_DistCoarseValue(), false);
    WriteLimit(l, "WidthCoarseValue", p->Limit_WidthCoarseValue(), false);
    WriteLimit(l, "DistValue", p->Limit_DistValue(), false);
    WriteLimit(l, "DistWidthValue", p->Limit_DistWidthValue(), false);
    return true;
}

bool TThresholdSettings::GetThresholdSettingsItemFromXMLNode(pugi::xml_node n, TThresholdSettingsItem* aTarget)
{
    return GetThresholdSettingsItemFromXMLNode(n, aTarget, nullptr);
}

// Reads a point in three stages: parse into a scratch point, check against the limits, then copy
// to aTarget. Each refusal comes before the copying starts, so a rejected node leaves the target
// unchanged. A null argument or another node name gives false without a text in aWhy.
bool TThresholdSettings::GetThresholdSettingsItemFromXMLNode(pugi::xml_node n, TThresholdSettingsItem* aTarget,
                                                             QString* aWhy)
{
    if (!n || !aTarget || std::string_view(n.name()) != "Item")
        return false;
    thresholdxml::TStrictReader r(n);
    // Common way out for a refused point: it puts the point's name before the problem, if the
    // caller wants a text, and gives the false to return.
    auto refused = [&](const QString& problem) {
        if (aWhy)
            *aWhy = PointName(n) + QStringLiteral(": ") + problem;
        return false;
    };
    // The item number must be present and readable, but it serves as a check of the node only; id
    // is not carried into the target.
    int id = 0;
    if (!n.attribute("ID") || !ReadAttr(n, "ID", id))
        return refused(n.attribute("ID") ? QuotedXmlAttribute(n, "ID") + TrThresholdSettingsItems(" is no item number")
                                         : TrThresholdSettingsItems("the item number \"ID\" is missing"));
    // The scratch point lives in a list of its own, whose limits are unset. Values can thus be
    // parsed first and judged later, with a message that names the bound they break.
    TThresholdSettingsItems scratchList;
    TThresholdSettingsItem* t = scratchList.Add();
    r.Read<int32_t>("Tag", [&](int32_t v) { t->SetTag(v); });
    r.Read<int32_t>("TSItemID", [&](int32_t v) { t->SetTSItemID(v); });
    r.Read<int32_t>("ThGroupID", [&](int32_t v) { t->SetThGroupID(v); });
    r.Read<bool>("Enabled", [&](bool v) { t->SetEnabled(v); });
    r.Read<QString>("CaptionName", [&](const QString& v) { t->SetCaptionName(v); });
    r.Read<bool>("Modified", [&](bool v) { t->SetModified(v); });
    r.Read<bool>("DownloadedOk", [&](bool v) { t->SetDownloadedOk(v); });
    r.Read<bool>("Selected", [&](bool v) { t->SetSelected(v); });
    r.Read<uint16_t>("ADCValue", [&](uint16_t v) { t->SetADCValue(v); });
    r.Read<uint16_t>("DevADCValue", [&](uint16_t v) { t->SetDevADCValue(v); });
    r.Read<double>("AmplValue", [&](double v) { t->SetAmplValue(v); });
    r.Read<uint8_t>("AmplValueUnitCode", [&](uint8_t v) { t->SetAmplValueUnitCode(v); });
    r.Read<QString>("AmplValueUnit", [&](const QString& v) { t->SetAmplValueUnitStr(v); });
    r.Read<uint16_t>("DistCoarseValue", [&](uint16_t v) { t->SetDistCoarse(v); });
    r.Read<uint16_t>("WidthCoarseValue", [&](uint16_t v) { t->SetWidthCoarse(v); });
    r.Read<double>("DistValue", [&](double v) { t->SetDistValue(v); });
    r.Read<uint8_t>("DistValueUnitCode", [&](uint8_t v) { t->SetDistValueUnitCode(v); });
    r.Read<QString>("DistValueUnit", [&](const QString& v) { t->SetDistValueUnitStr(v); });
    r.Read<double>("DistWidthValue", [&](double v) { t->SetDistWidthValue(v); });
    r.Read<bool>("ValueOkValid", [&](bool v) { t->SetValueOkValidProp(v); });
    r.Read<bool>("Locked", [&](bool v) { t->SetLocked(v); });
    r.Read<int32_t>("AdcOffset", [&](int32_t v) { t->SetADCOffset(v); });
    if (r.Failed())
        return refused(r.Problem());

    // The limits are gathered in local copies. They start from the unset ones of the scratch
    // point, which also remain in force if the file has no "LimitSettings".
    auto adc = t->Limit_ADC_Value();
    auto devAdc = t->Limit_DevADC_Value();
    auto offset = t->Limit_ADC_OffsetValue();
    auto ampl = t->Limit_AmplValue();
    auto distCoarse = t->Limit_DistCoarseValue();
    auto widthCoarse = t->Limit_WidthCoarseValue();
    auto dist = t->Limit_DistValue();
    auto distWidth = t->Limit_DistWidthValue();
    if (pugi::xml_node l = n.child("LimitSettings")) {
        // The chain ends at the first incomplete limit, and those after it stay unset. Its result
        // is dropped on purpose, since a gap is allowed; only a bad attribute, seen through
        // lr.Failed(), refuses the point.
        thresholdxml::TStrictReader lr(l);
        (void)(ReadLimit(lr, l, "ADC_Value", adc, true) && ReadLimit(lr, l, "DevADC_Value", devAdc, false)
            && ReadLimit(lr, l, "ADC_OffsetValue", offset, false) && ReadLimit(lr, l, "AmplValue", ampl, false)
            && ReadLimit(lr, l, "DistCoarseValue", distCoarse, false)
            && ReadLimit(lr, l, "WidthCoarseValue", widthCoarse, false) && ReadLimit(lr, l, "DistValue", dist, false)
            && ReadLimit(lr, l, "DistWidthValue", distWidth, false));
        if (lr.Failed())
            return refused(lr.Problem());
    }
    // First the file is held against itself: a value outside the limits stated beside it refuses
    // the point. The first breach found is the one reported.
    CheckWithin(r, "ADCValue", t->ADCValue(), adc);
    CheckWithin(r, "DevADCValue", t->DevADCValue(), devAdc);
    CheckWithin(r, "AdcOffset", t->ADCOffset(), offset);
    CheckWithin(r, "AmplValue", t->AmplValue(), ampl);
    CheckWithin(r, "DistCoarseValue", t->DistCoarse(), distCoarse);
    CheckWithin(r, "WidthCoarseValue", t->WidthCoarse(), widthCoarse);
    CheckWithin(r, "DistValue", t->DistValue(), dist);
    CheckWithin(r, "DistWidthValue", t->DistWidthValue(), distWidth);
    // A target with limits of its own is judged by them, and keeps them: a
    // file cannot widen what the device takes (Max_ADC_Value="65535" would
    // let a level of 9000 through that Send could never write).
    if (HasOwnLimits(*aTarget)) {
        const TThresholdSettingsItem& own = *aTarget;
        CheckWithin(r, "ADCValue", t->ADCValue(), own.Limit_ADC_Value(), true);
        CheckWithin(r, "DevADCValue", t->DevADCValue(), own.Limit_DevADC_Value(), true);
        CheckWithin(r, "AdcOffset", t->ADCOffset(), own.Limit_ADC_OffsetValue(), true);
        CheckWithin(r, "AmplValue", t->AmplValue(), own.Limit_AmplValue(), true);
        CheckWithin(r, "DistCoarseValue", t->DistCoarse(), own.Limit_DistCoarseValue(), true);
        CheckWithin(r, "WidthCoarseValue", t->WidthCoarse(), own.Limit_WidthCoarseValue(), true);
        CheckWithin(r, "DistValue", t->DistValue(), own.Limit_DistValue(), true);
        CheckWithin(r, "DistWidthValue", t->DistWidthValue(), own.Limit_DistWidthValue(), true);
        // From here on the file's limits are dropped for the target's own, so that the SetLimit
        // calls at the end write back what the target already had.
        adc = own.Limit_ADC_Value();
        devAdc = own.Limit_DevADC_Value();
        offset = own.Limit_ADC_OffsetValue();
        ampl = own.Limit_AmplValue();
        distCoarse = own.Limit_DistCoarseValue();
        widthCoarse = own.Limit_WidthCoarseValue();
        dist = own.Limit_DistValue();
        distWidth = own.Limit_DistWidthValue();
    }
    if (r.Failed())
        return refused(r.Problem());

    // Values first, tested against the target's limits as they were; then the limits.
    TThresholdSettingsItem* d = aTarget;
    // Nothing can be refused from here on. The bracket gathers the many setter calls into one
    // update.
    d->BeginUpdate();
    d->SetTag(t->Tag());
    d->SetTSItemID(t->TSItemID());
    d->SetDownloadedOk(t->DownloadedOk());
    d->SetSelected(t->Selected());
    d->SetThGroupID(t->ThGroupID());
    d->SetCaptionName(t->CaptionName());
    d->SetEnabled(t->Enabled());
    d->SetADCValue(t->ADCValue());
    d->SetDevADCValue(t->DevADCValue());
    d->SetADCOffset(t->ADCOffset());
    d->SetDistCoarse(t->DistCoarse());
    d->SetWidthCoarse(t->WidthCoarse());
    d->SetDistValue(t->DistValue());
    d->SetDistValueUnitStr(t->DistValueUnitStr());
    d->SetDistValueUnitCode(t->DistValueUnitCode());
    d->SetDistWidthValue(t->DistWidthValue());
    d->SetAmplValue(t->AmplValue());
    d->SetAmplValueUnitStr(t->AmplValueUnitStr());
    d->SetAmplValueUnitCode(t->AmplValueUnitCode());
    d->SetModified(t->Modified());
    d->SetValueOkValidProp(t->ValueOkValid());
    d->SetLocked(t->Locked());
    d->SetLimit_ADC_Value(adc);
    d->SetLimit_DevADC_Value(devAdc);
    d->SetLimit_ADC_OffsetValue(offset);
    d->SetLimit_AmplValue(ampl);
    d->SetLimit_DistCoarseValue(distCoarse);
    d->SetLimit_WidthCoarseValue(widthCoarse);
    d->SetLimit_DistValue(dist);
    d->SetLimit_DistWidthValue(distWidth);
    d->EndUpdate();
    return true;
}

// Writes the header attributes and then one node per point. An empty list is written with a count
// of 0 and succeeds; a list of which no point could be written gives false.
bool TThresholdSettings::GetThresholdSettingsItemsValuesInXmlNode(pugi::xml_node aXmlRootItem,
                                                                  const TThresholdSettingsItems* aSaveItems) const
{
    if (!aXmlRootItem || !aSaveItems)
        return false;
    WriteAttr(aXmlRootItem, "RecordNumber", aSaveItems->Count());
    WriteAttr(aXmlRootItem, "Valid", FValid);
    WriteAttr(aXmlRootItem, "MaxADAmplValue", FMaxADAmplValue);
    WriteAttr(aXmlRootItem, "MinADAmplValue", FMinADAmplValue);
    pugi::xml_node data = aXmlRootItem.append_child("ItemsData");
    int n = 0;
    for (int i = 0; i < aSaveItems->Count(); ++i)
        n += AddThresholdSettingsItemToXMLNode(aSaveItems->GetItem(i), data) ? 1 : 0;
    // If only some of the points went in, the count is written again as n, because the loader
    // compares RecordNumber with the number of points it read.
    if (n > 0 && n < aSaveItems->Count()) {
        WriteAttr(aXmlRootItem, "RecordNumber", n);
        return true;
    }
    return n == aSaveItems->Count();
}

// Fills a list from XML in one of two ways. With aCopyDataToDirect the list keeps its points, and
// those with a matching TSItemID are overwritten; otherwise it is cleared and filled anew. The
// reason for a failure is left in FLastLoadError. Problems in the header or a missing "ItemsData"
// end the call before the list is touched.
bool TThresholdSettings::LoadThresholdSettingsItemsValuesFromXmlNode(pugi::xml_node aXmlRootItem,
                                                                     TThresholdSettingsItems* aLoadItems,
                                                                     bool aCopyDataToDirect)
{
    if (!aXmlRootItem || !aLoadItems)
        return false;
    // Stays at -1 if loading stops before the points are reached, which sets that case apart from
    // 0 points loaded.
    FAktLoadedItemCount = -1;
    FLastLoadError.clear();
    int recordNumber = 0;
    bool valid = false;
    int maxAmpl = 4096;
    int minAmpl = 0;
    thresholdxml::TStrictReader r(aXmlRootItem);
    // The count is demanded explicitly, as the closing comparison would mean nothing without it.
    if (!aXmlRootItem.attribute("RecordNumber"))
        r.Refuse(TrThresholdSettingsItems("the point count \"RecordNumber\" is missing"));
    r.Read<int32_t>("RecordNumber", [&](int32_t v) { recordNumber = v; });
    r.Read<bool>("Valid", [&](bool v) { valid = v; });
    r.Read<int32_t>("MaxADAmplValue", [&](int32_t v) { maxAmpl = v; });
    r.Read<int32_t>("MinADAmplValue", [&](int32_t v) { minAmpl = v; });
    if (!r.Failed() && recordNumber < 0)
        r.Refuse(TrThresholdSettingsItems("the point count %1 is no count")
                     .arg(QuotedXmlAttribute(aXmlRootItem, "RecordNumber")));
    if (r.Failed()) {
        FLastLoadError = r.Problem();
        return false;
    }
    pugi::xml_node data = aXmlRootItem.child("ItemsData");
    if (!data) {
        FLastLoadError = TrThresholdSettingsItems("the points (\"ItemsData\") are missing");
        return false;
    }
    // The limits a file point is judged by: those of the list's own point of
    // its ID, else of the list's first point (the device's or the model's,
    // which every point of a threshold shares); never the file's own.
    TThresholdSettingsItems ownLimits;
    // These are copies because Clear may empty aLoadItems below, while its limits are still needed
    // for each file point.
    for (int i = 0; i < aLoadItems->Count(); ++i)
        ownLimits.AddFromOtherItem(aLoadItems->GetItem(i));
    bool error = false;
    int loaded = 0;
    TThresholdSettingsItems scratchList;
    aLoadItems->BeginUpdate();
    if (!aCopyDataToDirect)
        aLoadItems->Clear();
    for (pugi::xml_node item = data.first_child(); item; item = item.next_sibling()) {
        // A fresh scratch point each time: a file point's values are never
        // judged by the limits of the point read before it.
        scratchList.Clear();
        TThresholdSettingsItem* scratch = scratchList.Add();
        // Without a TSItemID the search runs with -1, the number of a point whose ID was never
        // set. If that finds nothing, the first point's limits are used.
        int id = -1;
        if (item.attribute("TSItemID"))
            ReadAttr(item, "TSItemID", id);
        const TThresholdSettingsItem* own = ownLimits.FoundItemByTSItemID(id);
        if (!own)
            own = ownLimits.FirstItem();
        // With an empty target list there is nothing to copy; the scratch point then has no
        // limits, and the file point is judged by those in the file.
        if (own)
            CopyLimits(*own, *scratch);
        // A refused point ends the loop and makes the whole load fail. Points taken over before it
        // remain in the list.
        if (!GetThresholdSettingsItemFromXMLNode(item, scratch, &FLastLoadError)) {
            error = true;
            break;
        }
        // Unlike a refused point, one that finds no place does not end the loop: the rest are
        // still tried, and the first such message is kept. The point is missing from loaded, so
        // with 10 announced and 9 placed the load reports failure.
        const bool ok = aCopyDataToDirect ? aLoadItems->CopyFromOtherItem(scratch) : aLoadItems->AddFromOtherItem(scratch);
        if (!ok && FLastLoadError.isEmpty())
            FLastLoadError = aCopyDataToDirect
                ? TrThresholdSettingsItems("%1 is no point of this threshold").arg(PointName(item))
                : TrThresholdSettingsItems("%1 is one point more than this threshold holds").arg(PointName(item));
        loaded += ok ? 1 : 0;
    }
    // Closes the bracket on every path through the loop, including the one after a refused point,
    // since that leaves by break and not by return.
    aLoadItems->EndUpdate();
    FMinADAmplValue = minAmpl;
    FMaxADAmplValue = maxAmpl;
    FValid = valid;
    FAktLoadedItemCount = loaded;
    // The count message is the last resort: a text already set names the point at fault and says
    // more than a mismatch of numbers.
    if (!error && loaded != recordNumber && FLastLoadError.isEmpty())
        FLastLoadError = TrThresholdSettingsItems("the point count %1 does not match the %2 points read")
                             .arg(QuotedXmlAttribute(aXmlRootItem, "RecordNumber"))
                             .arg(loaded);
    return !error && loaded == recordNumber;
}
