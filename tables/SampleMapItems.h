/*
 * Holds the point class, its event links and the list template that ties them together. A new
 * point first gets the column units stored in the list and then the list's automatic unit mode;
 * the overloads that add, insert or update a sample all end in FillSample. Additions and removals
 * pass through Notify, and changes through Update, where a null item stands for the list as a
 * whole; both set the modified mark. The overall change notice in DoChanged is held back while an
 * update bracket is open, so bulk work belongs inside one.
 */
#pragma once
// What an echo map and the threshold map drawn over it share: points with a
// raw value, a distance and an amplitude in the list's column units, the
// sampling constants, the refresh flag, and notices that reach the registered
// links first, in registration order, then the list's own handler.
//
// Each point asks the list it belongs to for the unit-code table, so two
// devices' maps never share (or show) each other's units.
#include "core/BaseEventLink.h"
#include "core/BaseItem.h"
#include "tables/EchoListItems.h"

#include <QPointer>
#include <QString>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>

#include "core/HARTUnitCodeTable.h"

// A list whose points take their unit texts from its table.
class TUnitCodeTableSource {
public:
    // Null is a regular answer: a point then stores its unit codes and leaves its texts as they
    // are.
    virtual TCustomUnitCodeTableComp* UnitCodeTableComp() const = 0;

protected:
    // Protected and not virtual: the interface is only a view of a list, and a list cannot be
    // deleted through it.
    ~TUnitCodeTableSource() = default;
};

bool SameDoubleOrBothNaN(double a, double b); // NaN counts as different: false when either is NaN

// First of equal values wins; a NaN on either side replaces the candidate.
template <class TItems, class TItem, class TWhich>
TItem* ScanItemsBy(const TItems& items, TWhich which, bool wantMax, double (*value)(const TItem*, TWhich))
{
    // The first point is the starting candidate, so on an empty list the loop does not run and the
    // result is whatever GetItem(0) gives.
    TItem* best = items.GetItem(0);
    for (int i = 1; i < items.Count(); ++i) {
        TItem* item = items.GetItem(i);
        const double a = value(item, which);
        const double b = value(best, which);
        // The comparisons are strict, which keeps the first of equals: 4, 7, 7 searched for the
        // maximum gives the point at index 1. After a NaN the search starts afresh with the next
        // point, so 9, NaN, 3 gives the point holding 3, and a NaN in last place is itself the
        // result.
        if (std::isnan(a) || std::isnan(b) || (wantMax ? a > b : a < b))
            best = item;
    }
    return best;
}

// A point of either map: raw value, distance and amplitude with their units.
class TBaseEchoMapItem : public TBaseItem {
public:
    explicit TBaseEchoMapItem(TMyCollection* collection);

    uint16_t ADValue() const { return FADValue; }
    void SetADValue(uint16_t value);
    bool AutoUnitStrByUnitCodeOn() const { return FAutoUnitStrByUnitCodeOn; }
    // Switching on replaces the texts of nonzero codes by the table's texts. Switching off changes
    // no text; it only lets the text setters work again.
    void SetAutoUnitStrByUnitCodeOn(bool value);
    // The table of the list this point belongs to (nil outside a list).
    TCustomUnitCodeTableComp* UnitCodeTableComp() const;

    double AmplValue() const { return FAmplValue; }
    void SetAmplValue(double value);
    double DistValue() const { return FDistValue; }
    void SetDistValue(double value);
    bool DistValueValid() const { return FDistValueValid; }
    void SetDistValueValid(bool value);
    const QString& AmplUnitStr() const { return FAmplValueUnitStr; }
    void SetAmplUnitStr(const QString& value);
    uint8_t AmplUnitCode() const { return FAmplValueUnitCode; }
    void SetAmplUnitCode(uint8_t value);
    const QString& DistUnitStr() const { return FDistValueUnitStr; }
    void SetDistUnitStr(const QString& value);
    uint8_t DistUnitCode() const { return FDistValueUnitCode; }
    void SetDistUnitCode(uint8_t value);
    // One bracket for text and code. In automatic mode the text argument is ignored and only a
    // changed code can alter the text.
    void SetDistUnit(const QString& aDistUnitStr, uint8_t aDistUnitCode);
    void SetAmplUnit(const QString& aAmplUnitStr, uint8_t aAmplUnitCode);

protected:
    void Init() override;
    bool AssignTo(TPersistent* dest) const override;
    // The distance has its own flag, so SetDistValueValid(false) alone makes the whole point count
    // as invalid, whatever the base flag says.
    bool GetValueOkValid() const override { return TBaseItem::GetValueOkValid() && FDistValueValid; }
    void SetValueOkValid(bool value) override;
    QString UnitText(uint8_t code) const;
    // The distance and amplitude with their units; each point kind calls it
    // only for a destination of its own kind.
    void CopySampleTo(TBaseEchoMapItem* dest) const;

private:
    friend class TEchoMapItems;
    void TakeUnitTextsFromCodes();

    uint16_t FADValue = 0;
    // Set per point, not read from the list: the list has to hand its own mode to new points in
    // Add and to present ones in SetAutoUnitDimByUnitCode.
    bool FAutoUnitStrByUnitCodeOn = false;
    double FAmplValue = 0;
    double FDistValue = 0;
    bool FDistValueValid = false;
    QString FAmplValueUnitStr;
    uint8_t FAmplValueUnitCode = 0;
    QString FDistValueUnitStr;
    uint8_t FDistValueUnitCode = 0;
};

// The handlers an observer fills in to follow one list. An observer may leave a point handler
// empty, since the list tests each of these before calling it. Sender is the list itself, so one
// link can tell several lists apart.
template <class TItem>
class TSampleMapItemsEventLinks : public TBaseEventLink {
public:
    using TItemEvent = std::function<void(TObject* Sender, TItem* Item)>;
    using TRefreshFlagChangedEvent = std::function<void(TObject* Sender, bool RefreshFlagState)>;

    using TBaseEventLink::TBaseEventLink;
    TItemEvent OnItemChanged;
    TItemEvent OnItemAdd;
    TItemEvent OnItemDel;
    TNotifyEvent OnSetRefreshFlag;
    TNotifyEvent OnClearRefreshFlag;
    TRefreshFlagChangedEvent OnRefreshFlagChanged;
};

// TItem: the point class; TLinks: its list's event links; TWhich: the scan
// enum of the list, by raw value, distance, amplitude in this order.
template <class TItem, class TLinks, class TWhich>
class TSampleMapItems : public TTypedCollection<TItem, TBaseItems>, public TUnitCodeTableSource {
    using TBase = TTypedCollection<TItem, TBaseItems>;

public:
    using TItemEvent = typename TLinks::TItemEvent;
    using TRefreshFlagChangedEvent = typename TLinks::TRefreshFlagChangedEvent;

    explicit TSampleMapItems(TPersistent* owner);

    TItemEvent OnItemChanged;
    TItemEvent OnItemAdd;
    TItemEvent OnItemDel;
    TNotifyEvent OnChanged;
    TNotifyEvent OnEnabledStateChanged;
    TNotifyEvent OnBeginUpdate;
    TNotifyEvent OnEndUpdate;
    TNotifyEvent OnSetRefreshFlag;
    TNotifyEvent OnClearRefreshFlag;
    // Raised only when the flag really changes, while the two handlers above answer each set or
    // clear call, repeated ones included.
    TRefreshFlagChangedEvent OnRefreshFlagChanged;

    TItem* Add();
    TItem* Insert(int aIndex);
    bool AddFromOtherItem(const TItem* aOtherItem);
    TItem* AddNewItem(double aDistValue, uint8_t aDistValueUnitCode, double aAmplValue, uint8_t aAmplValueUnitCode);
    TItem* AddNewItem(double aDistValue, const QString& aDistValueUnitStr, double aAmplValue,
                      const QString& aAmplValueUnitStr);
    TItem* AddNewItem(double aDistValue, double aAmplValue);
    TItem* InsertNewItem(int aIndex, double aDistValue, double aAmplValue);
    TItem* InsertNewItem(int aIndex, uint16_t aADValue, double aDistValue, double aAmplValue);
    bool UpdateItem(int aIndex, double aDistValue, const QString& aDistValueUnitStr, uint8_t aDistValueUnitCode,
                    double aAmplValue, const QString& aAmplValueUnitStr, uint8_t aAmplValueUnitCode);
    bool UpdateItem(int aIndex, double aDistValue, uint8_t aDistValueUnitCode, double aAmplValue,
                    uint8_t aAmplValueUnitCode);
    bool UpdateItem(int aIndex, double aDistValue, const QString& aDistValueUnitStr, double aAmplValue,
                    const QString& aAmplValueUnitStr);
    bool UpdateItem(int aIndex, double aDistValue, double aAmplValue);
    bool DelItem(int aIndex) { return this->Delete(aIndex); }
    void DelAllItems();
    void MoveItemUp(TItem* aWhichItem, uint16_t aStepUp);
    void MoveItemDown(TItem* aWhichItem, uint16_t aStepDown);

    bool UplDwlChecked() const { return FUplDwlChecked; }
    void SetUplDwlChecked(bool value);
    bool Enabled() const { return FEnabled; }
    virtual void SetEnabled(bool value);
    bool Modified() const { return FModified; }
    // The only way to clear the mark. Notify and Update only ever set it, so the owner clears it
    // after loading or saving if it wants to see later edits.
    void SetModified(bool value) { FModified = value; }
    bool AutoUnitDimByUnitCode() const { return FAutoUnitByUnitCodeOn; }
    void SetAutoUnitDimByUnitCode(bool value);
    // Points reach this through TUnitCodeTableSource when they need the text for a code.
    TCustomUnitCodeTableComp* UnitCodeTableComp() const override { return FUnitCodeToUnitStrConverter.data(); }
    // Stores the pointer and nothing more: points already in automatic mode keep their present
    // texts until their code changes or the mode is switched off and on again.
    void SetUnitCodeTableComp(TCustomUnitCodeTableComp* value) { FUnitCodeToUnitStrConverter = value; }

    // These accessors hand the whole list to FUnits, while new points are filled from the values
    // stored in FUnits alone.
    QString DistUnitStr() const { return FUnits.DistStr(*this); }
    uint8_t DistUnitCode() const { return FUnits.DistCode(*this); }
    QString AmplUnitStr() const { return FUnits.AmplStr(*this); }
    uint8_t AmplUnitCode() const { return FUnits.AmplCode(*this); }
    void SetDistUnitStr(const QString& value) { FUnits.SetDistStr(*this, value); }
    void SetDistUnitCode(uint8_t value) { FUnits.SetDistCode(*this, value); }
    void SetAmplUnitStr(const QString& value) { FUnits.SetAmplStr(*this, value); }
    void SetAmplUnitCode(uint8_t value) { FUnits.SetAmplCode(*this, value); }
    void SetDistValueUnit(const QString& aDimStr, uint8_t aDimCode) { FUnits.SetDist(*this, aDimStr, aDimCode); }
    void SetAmplValueUnit(const QString& aDimStr, uint8_t aDimCode) { FUnits.SetAmpl(*this, aDimStr, aDimCode); }
    void SetDistValueUnit(const QString& aDimStr) { SetDistUnitStr(aDimStr); }
    void SetDistValueUnit(uint8_t aDimCode) { SetDistUnitCode(aDimCode); }
    void SetAmplValueUnit(const QString& aDimStr) { SetAmplUnitStr(aDimStr); }
    void SetAmplValueUnit(uint8_t aDimCode) { SetAmplUnitCode(aDimCode); }
    void SetDistAndAmplUnit(const QString& ds, uint8_t dc, const QString& as, uint8_t ac) { FUnits.SetBoth(*this, ds, dc, as, ac); }
    void SetDistAndAmplUnit(const QString& ds, const QString& as) { FUnits.SetBothStr(*this, ds, as); }
    void SetDistAndAmplUnit(uint8_t dc, uint8_t ac) { FUnits.SetBothCode(*this, dc, ac); }

    // The sampling constants from here on are plain stored values: setting one raises no notice
    // and does not set the modified mark.
    double SampleTimeInUSec() const { return FSampleTimeInUSec; }
    void SetSampleTimeInUSec(double v) { FSampleTimeInUSec = v; }
    double OneSampleDistanceValue() const { return FOneSampleDistanceValue; }
    void SetOneSampleDistanceValue(double v) { FOneSampleDistanceValue = v; }
    uint8_t OneSampleDistanceValueUnitCode() const { return FOneSampleDistanceValueUnitCode; }
    void SetOneSampleDistanceValueUnitCode(uint8_t v) { FOneSampleDistanceValueUnitCode = v; }
    bool OneSampleDistValid() const { return FOneSampleDistValid; }
    void SetOneSampleDistValid(bool v) { FOneSampleDistValid = v; }
    int32_t IndexOfSampleAtZeroDistance() const { return FIndexOfSampleAtZeroDistance; }
    void SetIndexOfSampleAtZeroDistance(int32_t v) { FIndexOfSampleAtZeroDistance = v; }
    double GetSampleAtZeroDistance() const;

    TItem* GetMinItemBy(TWhich aWhichValue) const;
    TItem* GetMaxItemBy(TWhich aWhichValue) const;

    bool RefreshFlag() const { return FRefreshFlag; }
    void SetRefreshFlag() { SetRefresh(true); }
    void ClearRefreshFlag() { SetRefresh(false); }
    void RegisterLink(TLinks* aEventLink) { FEventLinks.Add(aEventLink); }
    void UnRegisterLink(TLinks* aEventLink) { FEventLinks.Remove(aEventLink); }

    void Update(TMyCollectionItem* item) override;

protected:
    void Notify(TMyCollectionItem* item, TCollectionNotification action) override;
    void DoBeginUpdate() override;
    void DoEndUpdate() override;
    void DoChanged() override;
    // Virtual, so a list kind can prepare its points differently. Add calls it while the new point
    // is still in manual unit mode and does not look at its result.
    virtual bool InitNewItem(TItem* item);

    // Values and units set on a point in one bracket; the point is valid after.
    static TItem* FillSample(TItem* item, double aDistValue, const QString& aDistValueUnitStr,
                             uint8_t aDistValueUnitCode, double aAmplValue, const QString& aAmplValueUnitStr,
                             uint8_t aAmplValueUnitCode, uint16_t aADValue);
    // The list's own settings of another list, without a notice (Assign brackets it).
    void AssignListSettings(const TSampleMapItems& src);
    // Runs fn between BeginUpdate and EndUpdate. Brackets hold back only the overall change notice
    // of DoChanged; Update still passes on each changed point it is given.
    template <class F>
    void InBracket(F fn)
    {
        this->BeginUpdate();
        fn();
        this->EndUpdate();
    }

    TEventLinkList<TLinks> FEventLinks;
    bool FUplDwlChecked = true;
    bool FEnabled = true;
    bool FModified = false;
    bool FAutoUnitByUnitCodeOn = false;
    // The column units of the list; its stored texts and codes are what new points and the
    // overloads without unit arguments receive.
    TColumnUnits<TSampleMapItems> FUnits;
    double FSampleTimeInUSec = 0;
    double FOneSampleDistanceValue = 1.0;
    uint8_t FOneSampleDistanceValueUnitCode = 0;
    bool FOneSampleDistValid = false;
    // The default of -1 names no point, and GetSampleAtZeroDistance then answers -1.0.
    int32_t FIndexOfSampleAtZeroDistance = -1;
    bool FRefreshFlag = false;
    // A QPointer does not own the table and turns null when the table is destroyed, so points see
    // no table instead of a dangling one.
    QPointer<TCustomUnitCodeTableComp> FUnitCodeToUnitStrConverter;

private:
    void SetRefresh(bool value);
    static double ValueBy(const TItem* item, TWhich which);
};

// ---------------------------------------------------------------- members
// Out of the class, so that the lists' explicit instantiations (in their
// .cpp files) are the only ones compiled.

template <class TItem, class TLinks, class TWhich>
TSampleMapItems<TItem, TLinks, TWhich>::TSampleMapItems(TPersistent* owner)
    : TBase(owner, MakeItemFactory<TItem>())
{
}

// Gives a point the units stored in the list, in one bracket; false only for a null point.
template <class TItem, class TLinks, class TWhich>
bool TSampleMapItems<TItem, TLinks, TWhich>::InitNewItem(TItem* item)
{
    if (!item)
        return false;
    item->BeginUpdate();
    // Needs a point in manual unit mode. In automatic mode the stored text would be ignored here
    // and only the code would arrive.
    item->SetDistUnit(FUnits.StoredDistStr(), FUnits.StoredDistCode());
    item->SetAmplUnit(FUnits.StoredAmplStr(), FUnits.StoredAmplCode());
    item->EndUpdate();
    return true;
}

// Creates the point, gives it the list's units and only then the list's unit mode. The result is
// null when the base list creates no point.
template <class TItem, class TLinks, class TWhich>
TItem* TSampleMapItems<TItem, TLinks, TWhich>::Add()
{
    TItem* item = TBase::Add();
    InitNewItem(item);
    // Must follow InitNewItem: switching the mode on looks up the texts for the codes just stored,
    // and from then on texts set directly are refused.
    if (item)
        item->SetAutoUnitStrByUnitCodeOn(FAutoUnitByUnitCodeOn);
    return item;
}

// Adds the point as Add does and then moves it, so observers see an added point before it stands
// at aIndex. The point is returned whatever the move did.
template <class TItem, class TLinks, class TWhich>
TItem* TSampleMapItems<TItem, TLinks, TWhich>::Insert(int aIndex)
{
    TItem* item = Add();
    if (item)
        this->MoveItemToIndex(item, aIndex);
    return item;
}

template <class TItem, class TLinks, class TWhich>
bool TSampleMapItems<TItem, TLinks, TWhich>::AddFromOtherItem(const TItem* aOtherItem)
{
    // Tested before Add, so a null source leaves the list untouched.
    if (!aOtherItem)
        return false;
    TItem* item = Add();
    return item && item->Assign(aOtherItem);
}

// The common end of the overloads that add, insert and update. It takes a null point, which lets
// callers pass the result of Add or Insert on without a test.
template <class TItem, class TLinks, class TWhich>
TItem* TSampleMapItems<TItem, TLinks, TWhich>::FillSample(TItem* item, double aDistValue,
                                                          const QString& aDistValueUnitStr, uint8_t aDistValueUnitCode,
                                                          double aAmplValue, const QString& aAmplValueUnitStr,
                                                          uint8_t aAmplValueUnitCode, uint16_t aADValue)
{
    if (!item)
        return nullptr;
    item->BeginUpdate();
    item->SetDistValue(aDistValue);
    // In automatic mode this call does nothing and the code setter below looks the text up. In
    // manual mode text and code are both kept as passed, with no check that they agree.
    item->SetDistUnitStr(aDistValueUnitStr);
    item->SetDistUnitCode(aDistValueUnitCode);
    item->SetAmplValue(aAmplValue);
    item->SetAmplUnitStr(aAmplValueUnitStr);
    item->SetAmplUnitCode(aAmplValueUnitCode);
    item->SetADValue(aADValue);
    item->SetValueOkValidProp(true);
    item->EndUpdate();
    return item;
}

// Units given by code only. In manual mode the empty text replaces the one Add took from the list,
// and switching the automatic mode on later fills it from the table for a nonzero code.
template <class TItem, class TLinks, class TWhich>
TItem* TSampleMapItems<TItem, TLinks, TWhich>::AddNewItem(double aDistValue, uint8_t aDistValueUnitCode,
                                                          double aAmplValue, uint8_t aAmplValueUnitCode)
{
    return FillSample(Add(), aDistValue, QString(), aDistValueUnitCode, aAmplValue, QString(), aAmplValueUnitCode, 0);
}

// Units given by text only, with code 0 replacing the codes taken from the list. A later switch to
// automatic mode skips code 0 and so leaves these texts alone.
template <class TItem, class TLinks, class TWhich>
TItem* TSampleMapItems<TItem, TLinks, TWhich>::AddNewItem(double aDistValue, const QString& aDistValueUnitStr,
                                                          double aAmplValue, const QString& aAmplValueUnitStr)
{
    return FillSample(Add(), aDistValue, aDistValueUnitStr, 0, aAmplValue, aAmplValueUnitStr, 0, 0);
}

// Uses the list's stored units and raw value 0.
template <class TItem, class TLinks, class TWhich>
TItem* TSampleMapItems<TItem, TLinks, TWhich>::AddNewItem(double aDistValue, double aAmplValue)
{
    return FillSample(Add(), aDistValue, FUnits.StoredDistStr(), FUnits.StoredDistCode(), aAmplValue,
                      FUnits.StoredAmplStr(), FUnits.StoredAmplCode(), 0);
}

template <class TItem, class TLinks, class TWhich>
TItem* TSampleMapItems<TItem, TLinks, TWhich>::InsertNewItem(int aIndex, double aDistValue, double aAmplValue)
{
    return InsertNewItem(aIndex, uint16_t(0), aDistValue, aAmplValue);
}

// The only one of the add and insert overloads that takes a raw value; the others leave it at 0.
template <class TItem, class TLinks, class TWhich>
TItem* TSampleMapItems<TItem, TLinks, TWhich>::InsertNewItem(int aIndex, uint16_t aADValue, double aDistValue,
                                                             double aAmplValue)
{
    return FillSample(Insert(aIndex), aDistValue, FUnits.StoredDistStr(), FUnits.StoredDistCode(), aAmplValue,
                      FUnits.StoredAmplStr(), FUnits.StoredAmplCode(), aADValue);
}

template <class TItem, class TLinks, class TWhich>
bool TSampleMapItems<TItem, TLinks, TWhich>::UpdateItem(int aIndex, double aDistValue,
                                                        const QString& aDistValueUnitStr, uint8_t aDistValueUnitCode,
                                                        double aAmplValue, const QString& aAmplValueUnitStr,
                                                        uint8_t aAmplValueUnitCode)
{
    // An index without a point ends here with false and no notice.
    TItem* item = this->GetItem(aIndex);
    if (!item)
        return false;
    // The point's own raw value is passed back in, so an update leaves it as it was: a point with
    // raw value 812 still has 812 afterwards. The point is marked valid even if it was not before.
    FillSample(item, aDistValue, aDistValueUnitStr, aDistValueUnitCode, aAmplValue, aAmplValueUnitStr,
               aAmplValueUnitCode, item->ADValue());
    return true;
}

template <class TItem, class TLinks, class TWhich>
bool TSampleMapItems<TItem, TLinks, TWhich>::UpdateItem(int aIndex, double aDistValue, uint8_t aDistValueUnitCode,
                                                        double aAmplValue, uint8_t aAmplValueUnitCode)
{
    return UpdateItem(aIndex, aDistValue, QString(), aDistValueUnitCode, aAmplValue, QString(), aAmplValueUnitCode);
}

template <class TItem, class TLinks, class TWhich>
bool TSampleMapItems<TItem, TLinks, TWhich>::UpdateItem(int aIndex, double aDistValue,
                                                        const QString& aDistValueUnitStr, double aAmplValue,
                                                        const QString& aAmplValueUnitStr)
{
    return UpdateItem(aIndex, aDistValue, aDistValueUnitStr, 0, aAmplValue, aAmplValueUnitStr, 0);
}

// Puts the list's stored units on the point along with the values, replacing units the point had
// of its own.
template <class TItem, class TLinks, class TWhich>
bool TSampleMapItems<TItem, TLinks, TWhich>::UpdateItem(int aIndex, double aDistValue, double aAmplValue)
{
    return UpdateItem(aIndex, aDistValue, FUnits.StoredDistStr(), FUnits.StoredDistCode(), aAmplValue,
                      FUnits.StoredAmplStr(), FUnits.StoredAmplCode());
}

template <class TItem, class TLinks, class TWhich>
void TSampleMapItems<TItem, TLinks, TWhich>::DelAllItems()
{
    // Deletes from the front until Count is 0. The loop relies on Delete(0) shortening the list
    // each time; the bracket keeps the overall change notice from going out per point.
    InBracket([this] {
        while (this->Count() > 0)
            this->Delete(0);
    });
}

// Moves towards index 0 and stops there: index 2 with a step of 5 gives max(0, -3), so 0. The
// point must belong to this list, since its own Index is used as the position here. A null point
// or a step of 0 does nothing.
template <class TItem, class TLinks, class TWhich>
void TSampleMapItems<TItem, TLinks, TWhich>::MoveItemUp(TItem* aWhichItem, uint16_t aStepUp)
{
    if (aWhichItem && aStepUp)
        this->MoveItemToIndex(aWhichItem, std::max(0, aWhichItem->Index() - int(aStepUp)));
}

// Moves towards the end and stops at the last place: among 5 points, index 3 with a step of 4
// gives min(4, 7), so 4. The same conditions hold as for MoveItemUp.
template <class TItem, class TLinks, class TWhich>
void TSampleMapItems<TItem, TLinks, TWhich>::MoveItemDown(TItem* aWhichItem, uint16_t aStepDown)
{
    if (aWhichItem && aStepDown)
        this->MoveItemToIndex(aWhichItem, std::min(this->Count() - 1, aWhichItem->Index() + int(aStepDown)));
}

template <class TItem, class TLinks, class TWhich>
void TSampleMapItems<TItem, TLinks, TWhich>::SetUplDwlChecked(bool value)
{
    if (value == FUplDwlChecked)
        return;
    FUplDwlChecked = value;
    // Null means the list itself changed: the point handlers are skipped, the base list is told,
    // and the modified mark is set.
    Update(nullptr);
}

template <class TItem, class TLinks, class TWhich>
void TSampleMapItems<TItem, TLinks, TWhich>::SetEnabled(bool value)
{
    if (value == FEnabled)
        return;
    // Stored before the notices, so a handler that asks Enabled() gets the new state. Unlike the
    // check flag above, this does not set the modified mark.
    FEnabled = value;
    FEventLinks.Notify(&TLinks::OnEnabledStateChanged, this);
    CallNotify(OnEnabledStateChanged, this);
}

template <class TItem, class TLinks, class TWhich>
void TSampleMapItems<TItem, TLinks, TWhich>::SetAutoUnitDimByUnitCode(bool value)
{
    if (value == FAutoUnitByUnitCodeOn)
        return;
    // Set before the walk, so a point added by a handler during it already takes the new mode from
    // Add.
    FAutoUnitByUnitCodeOn = value;
    InBracket([&] {
        for (int i = 0; i < this->Count(); ++i)
            this->GetItem(i)->SetAutoUnitStrByUnitCodeOn(value);
    });
}

template <class TItem, class TLinks, class TWhich>
double TSampleMapItems<TItem, TLinks, TWhich>::GetSampleAtZeroDistance() const
{
    const TItem* item = this->GetItem(FIndexOfSampleAtZeroDistance);
    return item ? item->DistValue() : -1.0;
}

template <class TItem, class TLinks, class TWhich>
double TSampleMapItems<TItem, TLinks, TWhich>::ValueBy(const TItem* item, TWhich which)
{
    // Relies on the order of the list's scan enum: 0 raw value, 1 distance, 2 amplitude. An enum
    // in another order would compile and search the wrong column. For a value outside these each
    // point counts as 0, so a scan keeps the first point.
    switch (static_cast<int>(which)) {
    case 0: return item->ADValue();
    case 1: return item->DistValue();
    case 2: return item->AmplValue();
    }
    return 0;
}

template <class TItem, class TLinks, class TWhich>
TItem* TSampleMapItems<TItem, TLinks, TWhich>::GetMinItemBy(TWhich aWhichValue) const
{
    // The strict search keeps the first of equal minima. The point stays in the list's hands; only
    // a pointer to it is returned.
    return ScanItemsBy<TSampleMapItems, TItem>(*this, aWhichValue, false, &ValueBy);
}

template <class TItem, class TLinks, class TWhich>
TItem* TSampleMapItems<TItem, TLinks, TWhich>::GetMaxItemBy(TWhich aWhichValue) const
{
    return ScanItemsBy<TSampleMapItems, TItem>(*this, aWhichValue, true, &ValueBy);
}

// Shared by SetRefreshFlag and ClearRefreshFlag. Two SetRefreshFlag calls from a cleared state
// give one OnRefreshFlagChanged with true, but two OnSetRefreshFlag.
template <class TItem, class TLinks, class TWhich>
void TSampleMapItems<TItem, TLinks, TWhich>::SetRefresh(bool value)
{
    if (FRefreshFlag != value) {
        // Stored before the notice, so handlers that read RefreshFlag() see the new state.
        FRefreshFlag = value;
        NotifyLinksThenOwn(FEventLinks, &TLinks::OnRefreshFlagChanged, OnRefreshFlagChanged, this, value);
    }
    // Goes by the argument, not the stored flag, so this call still reports its own request if a
    // handler above has altered the flag.
    if (value)
        NotifyLinksThenOwn(FEventLinks, &TLinks::OnSetRefreshFlag, OnSetRefreshFlag, this);
    else
        NotifyLinksThenOwn(FEventLinks, &TLinks::OnClearRefreshFlag, OnClearRefreshFlag, this);
}

// Leaves out the links, the handlers, the unit-code table, the modified mark and the refresh flag,
// which stay those of this list.
template <class TItem, class TLinks, class TWhich>
void TSampleMapItems<TItem, TLinks, TWhich>::AssignListSettings(const TSampleMapItems& src)
{
    FUplDwlChecked = src.FUplDwlChecked;
    FEnabled = src.FEnabled;
    // Only the list's flag is copied; points already present keep their own mode, while points
    // added afterwards receive this one through Add.
    FAutoUnitByUnitCodeOn = src.FAutoUnitByUnitCodeOn;
    // Read through the source list's accessors but put straight into this list's stored units,
    // ready for new points.
    FUnits.Store(src.DistUnitStr(), src.DistUnitCode(), src.AmplUnitStr(), src.AmplUnitCode());
    FSampleTimeInUSec = src.FSampleTimeInUSec;
    FOneSampleDistanceValue = src.FOneSampleDistanceValue;
    FOneSampleDistanceValueUnitCode = src.FOneSampleDistanceValueUnitCode;
    FOneSampleDistValid = src.FOneSampleDistValid;
    FIndexOfSampleAtZeroDistance = src.FIndexOfSampleAtZeroDistance;
}

// Once per sample while a map fills: a list without links costs no call.
template <class TItem, class TLinks, class TWhich>
void TSampleMapItems<TItem, TLinks, TWhich>::Notify(TMyCollectionItem* item, TCollectionNotification action)
{
    // The cast holds because the list's factory makes TItem points; a point of another class must
    // never enter the list.
    auto* sample = static_cast<TItem*>(item);
    // Any action other than cnAdded is reported as a removal.
    if (action == TCollectionNotification::cnAdded) {
        if (FEventLinks.Count() > 0)
            FEventLinks.ForEach([&](TLinks* l) { if (l->OnItemAdd) l->OnItemAdd(this, sample); });
        if (OnItemAdd)
            OnItemAdd(this, sample);
    } else {
        if (FEventLinks.Count() > 0)
            FEventLinks.ForEach([&](TLinks* l) { if (l->OnItemDel) l->OnItemDel(this, sample); });
        if (OnItemDel)
            OnItemDel(this, sample);
    }
    // Set after the handlers, so a handler that clears the mark during its own call finds it set
    // again afterwards.
    FModified = true;
}

template <class TItem, class TLinks, class TWhich>
void TSampleMapItems<TItem, TLinks, TWhich>::Update(TMyCollectionItem* item)
{
    // Null skips the point handlers. There is no test for an open bracket, so each changed point
    // passed in is reported even during bulk work.
    if (auto* sample = static_cast<TItem*>(item)) {
        if (FEventLinks.Count() > 0)
            FEventLinks.ForEach([&](TLinks* l) { if (l->OnItemChanged) l->OnItemChanged(this, sample); });
        if (OnItemChanged)
            OnItemChanged(this, sample);
    }
    // The base list is told after the point handlers, and the mark is set last.
    TBase::Update(item);
    FModified = true;
}

template <class TItem, class TLinks, class TWhich>
void TSampleMapItems<TItem, TLinks, TWhich>::DoBeginUpdate()
{
    FEventLinks.Notify(&TLinks::OnBeginUpdate, this);
    CallNotify(OnBeginUpdate, this);
}

template <class TItem, class TLinks, class TWhich>
void TSampleMapItems<TItem, TLinks, TWhich>::DoEndUpdate()
{
    FEventLinks.Notify(&TLinks::OnEndUpdate, this);
    CallNotify(OnEndUpdate, this);
}

template <class TItem, class TLinks, class TWhich>
void TSampleMapItems<TItem, TLinks, TWhich>::DoChanged()
{
    // Silent inside a bracket: observers hear of a bulk change only from a call made once the
    // bracket has closed.
    if (this->UpdateInProgress())
        return;
    FEventLinks.Notify(&TLinks::OnChanged, this);
    CallNotify(OnChanged, this);
}
