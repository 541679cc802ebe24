/*
 * Declares a point of a threshold curve, the list of such points and the list's event link type.
 * Both classes build on shared echo map templates and base classes, and add grouping, visibility,
 * movement ranges and a lock to the plain sample. Setters compare first and send a notice only on
 * a real change: a point reports through DoChanged, the list through Update. The lock has two
 * homes, a cached flag in the point and the linked setting point, and the latter wins whenever a
 * link exists.
 */
#pragma once
// The threshold curve drawn over an echo map. A point may stand for a
// threshold setting point: it then shares that point's lock. A setting point
// that goes away unlinks its map points first, so none keeps a freed point.
#include "tables/EchoMapItems.h"
#include "tables/ThresholdSettingsItems.h"

// A curve point with its optional tie to a setting point. The movement ranges are kept per axis
// and are only answered here by the IsThis... and Is...Movable queries; the range setters do not
// move or clip the point, so the code that drags a point has to ask first.
class TThresholdMapItem : public TBaseEchoMapItem {
public:
    explicit TThresholdMapItem(TMyCollection* collection);
    ~TThresholdMapItem() override;

    bool Visible() const { return FVisible; }
    void SetVisible(bool v) { Set(FVisible, v); }
    int32_t GroupID() const { return FGroupID; }
    void SetGroupID(int32_t v) { Set(FGroupID, v); }
    int32_t TypeID() const { return FTypeID; }
    void SetTypeID(int32_t v) { Set(FTypeID, v); }
    TThresholdSettingsItem* ThresholdSettingsItem() const { return FThresholdSettingsItem; }
    void SetThresholdSettingsItem(TThresholdSettingsItem* value);
    int32_t ThreholdSettingsItemID() const { return FThreholdSettingsItemID; }
    // Changes the stored number alone and does not look up or link a setting point. A later
    // SetThresholdSettingsItem with a point overwrites it with that point's ID.
    void SetThreholdSettingsItemID(int32_t v) { Set(FThreholdSettingsItemID, v); }
    bool EditableThisPoint() const { return FEditableThisPoint; }
    void SetEditableThisPoint(bool v) { Set(FEditableThisPoint, v); }
    double XAxisMovableMinValue() const { return FXAxisMovableMinValue; }
    void SetXAxisMovableMinValue(double v) { Set(FXAxisMovableMinValue, v); }
    double XAxisMovableMaxValue() const { return FXAxisMovableMaxValue; }
    void SetXAxisMovableMaxValue(double v) { Set(FXAxisMovableMaxValue, v); }
    bool XAxisCheckOn() const { return FXAxisCheckOn; }
    void SetXAxisCheckOn(bool v) { Set(FXAxisCheckOn, v); }
    double YAxisMovableMinValue() const { return FYAxisMovableMinValue; }
    void SetYAxisMovableMinValue(double v) { Set(FYAxisMovableMinValue, v); }
    double YAxisMovableMaxValue() const { return FYAxisMovableMaxValue; }
    void SetYAxisMovableMaxValue(double v) { Set(FYAxisMovableMaxValue, v); }
    bool YAxisCheckOn() const { return FYAxisCheckOn; }
    void SetYAxisCheckOn(bool v) { Set(FYAxisCheckOn, v); }
    // The linked setting point's lock when there is one.
    bool Locked() const;
    // For a linked point this reaches beyond the point itself: the new lock is also written to the
    // setting point, whose lock other map points linked to it read too.
    void SetLocked(bool v);

    bool IsThisXValueInLimit(double aXValue) const;
    bool IsThisYValueInLimit(double aYValue) const;
    bool IsThisValuesInLimit(double aXValue, double aYValue) const { return IsThisXValueInLimit(aXValue) && IsThisYValueInLimit(aYValue); }
    bool IsXAxisMovable() const;
    bool IsYAxisMovable() const;

protected:
    bool AssignTo(TPersistent* dest) const override;
    void Init() override;

private:
    // Common body of the plain setters. An equal value returns early, so repeated assignments
    // raise no notice. Doubles are compared exactly, so even the smallest difference counts as a
    // change.
    template <class T>
    void Set(T& f, const T& v)
    {
        if (f == v)
            return;
        f = v;
        DoChanged(false);
    }
    void SyncLockFromSettingsItem();

    bool FVisible = true;
    int32_t FGroupID = -1;
    int32_t FTypeID = -1;
    // Not owned. Null while unlinked, and set back to null by the link's OnBeforeDestroy callback
    // when the setting point goes away first.
    TThresholdSettingsItem* FThresholdSettingsItem = nullptr;
    // Owned here but registered with the setting point by raw pointer, so it has to be
    // unregistered before this point is freed.
    std::unique_ptr<TThresholdSettingsItemEventLink> FThresholdSettingsItemEventLink;
    // Follows the linked point's ID at the moment of linking and outlives the link, so it can hold
    // a number while FThresholdSettingsItem is null.
    int32_t FThreholdSettingsItemID = -1;
    bool FEditableThisPoint = false;
    // Both bounds are inclusive and have no effect until FXAxisCheckOn is set; the Y fields work
    // the same way.
    double FXAxisMovableMinValue = -1.0;
    double FXAxisMovableMaxValue = -1.0;
    bool FXAxisCheckOn = false;
    double FYAxisMovableMinValue = -1.0;
    double FYAxisMovableMaxValue = -1.0;
    bool FYAxisCheckOn = false;
    // Answers Locked() while no setting point is linked. While one is, it serves as the last known
    // lock, against which SetLocked and SyncLockFromSettingsItem detect a change.
    bool FLockedOn = false;
};

enum TThresholdMapItemsFGSettings { tHMIF_ByADInc, tHMIF_ByDist, tHMIF_ByAmpl };

// Reordering the enum or putting a new value between these three stops the build here; a new value
// can go at the end.
static_assert(tHMIF_ByADInc == 0 && tHMIF_ByDist == 1 && tHMIF_ByAmpl == 2, "the scans read the order");

// Adds no members of its own; it inherits the constructors and gives this list's links a distinct
// type for the template below.
class TThresholdMapItemsEventLinks : public TSampleMapItemsEventLinks<TThresholdMapItem> {
public:
    using TSampleMapItemsEventLinks::TSampleMapItemsEventLinks;
};

using TThresholdMapItemsItemChangedEvent = TThresholdMapItemsEventLinks::TItemEvent;
using TThresholdMapItemsItemDelEvent = TThresholdMapItemsEventLinks::TItemEvent;
using TThresholdMapItemsRefreshFlagChangedEvent = TThresholdMapItemsEventLinks::TRefreshFlagChangedEvent;

using TThresholdMapItemsBase =
    TSampleMapItems<TThresholdMapItem, TThresholdMapItemsEventLinks, TThresholdMapItemsFGSettings>;
// Keeps each including source file from instantiating the template again. The matching explicit
// instantiation stands in ThresholdMapItems.cpp, and the program would not link without it.
extern template class TSampleMapItems<TThresholdMapItem, TThresholdMapItemsEventLinks, TThresholdMapItemsFGSettings>;

// The curve itself. The using declarations are needed because the AddNewItem and InsertNewItem
// overloads declared here would otherwise hide the base class versions of the same names.
class TThresholdMapItems : public TThresholdMapItemsBase {
public:
    explicit TThresholdMapItems(TPersistent* owner = nullptr);

    using TThresholdMapItemsBase::AddNewItem;
    using TThresholdMapItemsBase::InsertNewItem;
    void DelAllNotVisibleItems();
    TThresholdMapItem* AddNewItem(double aDistValue, const QString& aDistValueUnitStr, uint8_t aDistValueUnitCode,
                                  double aAmplValue, const QString& aAmplValueUnitStr, uint8_t aAmplValueUnitCode,
                                  uint16_t aADValue, TThresholdSettingsItem* aThresholdSettingsItem, int32_t aGroupID,
                                  int32_t aTypeID, bool aEditableThisPoint, bool aLocked);
    TThresholdMapItem* AddNewItem(uint16_t aADValue, double aDistValue, double aAmplValue,
                                  TThresholdSettingsItem* aThresholdSettingsItem);
    TThresholdMapItem* InsertNewItem(int aIndex, double aDistValue, const QString& aDistValueUnitStr,
                                     uint8_t aDistValueUnitCode, double aAmplValue, const QString& aAmplValueUnitStr,
                                     uint8_t aAmplValueUnitCode, uint16_t aADValue,
                                     TThresholdSettingsItem* aThresholdSettingsItem, int32_t aGroupID, int32_t aTypeID,
                                     bool aEditableThisPoint, bool aLocked);
    TThresholdMapItem* GetItemByGroupIDAndTypeID(int32_t aGroupID, int32_t aTypeID) const;
    void SetAllItemLocked(bool aLockedValue, int32_t aGroupID, int32_t aTypeID);

    int32_t TresholdMapID() const { return FTresholdMapID; }
    void SetTresholdMapID(int32_t v) { SetNotified(FTresholdMapID, v); }
    const QString& CaptionName() const { return FCaptionName; }
    void SetCaptionName(const QString& v) { SetNotified(FCaptionName, v); }
    bool ShowInhibitItems() const { return FShowInhibitItems; }
    void SetShowInhibitItems(bool v) { SetNotified(FShowInhibitItems, v); }

    bool Assign(const TPersistent* Source) override;

protected:
    int CompareItems(const TMyCollectionItem* a, const TMyCollectionItem* b) const override;

private:
    // A point filled in one bracket, linked to its setting point.
    static TThresholdMapItem* FillPoint(TThresholdMapItem* p, double aDistValue, const QString& aDistValueUnitStr,
                                        uint8_t aDistValueUnitCode, double aAmplValue,
                                        const QString& aAmplValueUnitStr, uint8_t aAmplValueUnitCode,
                                        uint16_t aADValue, TThresholdSettingsItem* aSettingsItem, int32_t aGroupID,
                                        int32_t aTypeID, bool aEditableThisPoint, bool aLocked);
    // The list's counterpart to the point's Set: it skips equal values and reports through
    // Update(nullptr), which names no single point as the changed one.
    template <class T>
    void SetNotified(T& f, const T& v)
    {
        if (f == v)
            return;
        f = v;
        Update(nullptr);
    }

    int32_t FTresholdMapID = 0;
    QString FCaptionName;
    bool FShowInhibitItems = true;
};
