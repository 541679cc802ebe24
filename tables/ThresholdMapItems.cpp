/*
 * Implements the points of a threshold curve and the list that holds them. A point can be tied to
 * a threshold setting point by an event link: changes of the setting point come back through the
 * link and refresh the map point's cached lock, while locking the map point is passed on to the
 * setting point. The list fills new points through one shared routine that wraps the setters in a
 * single update bracket, and it orders points by distance and then type ID. Copying a point
 * carries the tie along, so source and copy share one setting point.
 */
#include "tables/ThresholdMapItems.h"

#include <algorithm>

// ---------------------------------------------------------------- point

TThresholdMapItem::TThresholdMapItem(TMyCollection* collection)
    : TBaseEchoMapItem(collection)
    , FThresholdSettingsItemEventLink(std::make_unique<TThresholdSettingsItemEventLink>(this))
{
    // The base constructor can run only the base version of Init, so the fields of this class need
    // this second, explicitly qualified call.
    TThresholdMapItem::Init();
    FThresholdSettingsItemEventLink->OnChanged = [this](TObject*) { SyncLockFromSettingsItem(); };
    FThresholdSettingsItemEventLink->OnEnabledStateChanged = [](TObject*) {};
    // The setting point is going away: forget it (its link list goes with it).
    FThresholdSettingsItemEventLink->OnBeforeDestroy = [this](TObject*) { FThresholdSettingsItem = nullptr; };
}

// Takes the event link off the setting point while the link still exists. The link is owned by
// this point and is freed right after this body, so the setting point must have let go of it by
// then.
TThresholdMapItem::~TThresholdMapItem()
{
    SetThresholdSettingsItem(nullptr);
}

void TThresholdMapItem::Init()
{
    TBaseEchoMapItem::Init();
    FVisible = true;
    FGroupID = FTypeID = -1;
    FThreholdSettingsItemID = -1;
    FEditableThisPoint = false;
    FXAxisMovableMinValue = FXAxisMovableMaxValue = -1.0;
    FXAxisCheckOn = false;
    FYAxisMovableMinValue = FYAxisMovableMaxValue = -1.0;
    FYAxisCheckOn = false;
    FLockedOn = false;
}

// Moves the event link from the old setting point to the new one and takes over the new one's ID.
// Null only unlinks: FThreholdSettingsItemID then keeps its last value. Unregistering has to come
// first, because it needs the old pointer that the assignment overwrites.
void TThresholdMapItem::SetThresholdSettingsItem(TThresholdSettingsItem* value)
{
    if (value == FThresholdSettingsItem)
        return;
    if (FThresholdSettingsItem)
        FThresholdSettingsItem->UnRegisterLink(FThresholdSettingsItemEventLink.get());
    FThresholdSettingsItem = value;
    if (value) {
        value->RegisterLink(FThresholdSettingsItemEventLink.get());
        FThreholdSettingsItemID = value->TSItemID();
    }
}

// Runs when the linked setting point reports a change. A notice goes out only if the lock differs
// from the cached one, so changes to other setting fields cause none here.
void TThresholdMapItem::SyncLockFromSettingsItem()
{
    if (FThresholdSettingsItem && FThresholdSettingsItem->Locked() != FLockedOn) {
        FLockedOn = FThresholdSettingsItem->Locked();
        DoChanged(false);
    }
}

bool TThresholdMapItem::Locked() const
{
    return FThresholdSettingsItem ? FThresholdSettingsItem->Locked() : FLockedOn;
}

void TThresholdMapItem::SetLocked(bool v)
{
    if (v == FLockedOn)
        return;
    // The cache is set before the setting point is told: if that point reports back through the
    // link, SyncLockFromSettingsItem finds equal values and raises no second notice.
    FLockedOn = v;
    if (FThresholdSettingsItem)
        FThresholdSettingsItem->SetLocked(v);
    DoChanged(false);
}

// The bounds count only while the check is on, and both ends belong to the range: with 2.0 to 5.0,
// the value 5.0 passes and 5.1 does not.
bool TThresholdMapItem::IsThisXValueInLimit(double aXValue) const
{
    return !FXAxisCheckOn || (FXAxisMovableMinValue <= aXValue && aXValue <= FXAxisMovableMaxValue);
}

bool TThresholdMapItem::IsThisYValueInLimit(double aYValue) const
{
    return !FYAxisCheckOn || (FYAxisMovableMinValue <= aYValue && aYValue <= FYAxisMovableMaxValue);
}

// A checked range of zero width pins the axis: with both bounds at 3.0 the point cannot move even
// when unlocked. The bounds start out equal at -1.0, so switching the check on before giving a
// range pins it too.
bool TThresholdMapItem::IsXAxisMovable() const
{
    if (FXAxisCheckOn && FXAxisMovableMinValue == FXAxisMovableMaxValue)
        return false;
    return !FLockedOn;
}

bool TThresholdMapItem::IsYAxisMovable() const
{
    if (FYAxisCheckOn && FYAxisMovableMinValue == FYAxisMovableMaxValue)
        return false;
    return !FLockedOn;
}

bool TThresholdMapItem::AssignTo(TPersistent* dest) const
{
    if (auto* d = dynamic_cast<TThresholdMapItem*>(dest)) {
        d->FVisible = FVisible;
        d->FGroupID = FGroupID;
        d->FTypeID = FTypeID;
        CopySampleTo(d);
        d->FThreholdSettingsItemID = FThreholdSettingsItemID;
        d->SetThresholdSettingsItem(FThresholdSettingsItem);
        // Linking has just replaced the ID with that of the setting point, so the source's stored
        // ID is written once more and survives even where the two differ.
        d->FThreholdSettingsItemID = FThreholdSettingsItemID;
        d->FEditableThisPoint = FEditableThisPoint;
        d->FXAxisCheckOn = FXAxisCheckOn;
        d->FXAxisMovableMinValue = FXAxisMovableMinValue;
        d->FXAxisMovableMaxValue = FXAxisMovableMaxValue;
        d->FYAxisCheckOn = FYAxisCheckOn;
        d->FYAxisMovableMinValue = FYAxisMovableMinValue;
        d->FYAxisMovableMaxValue = FYAxisMovableMaxValue;
        // Takes the effective lock, which for a linked source is read from the setting point and
        // not from the cached flag.
        d->FLockedOn = Locked();
    }
    return TBaseEchoMapItem::AssignTo(dest);
}

// ---------------------------------------------------------------- map

template class TSampleMapItems<TThresholdMapItem, TThresholdMapItemsEventLinks, TThresholdMapItemsFGSettings>;

TThresholdMapItems::TThresholdMapItems(TPersistent* owner)
    : TThresholdMapItemsBase(owner)
{
}

void TThresholdMapItems::DelAllNotVisibleItems()
{
    BeginUpdate();
    // Runs from the end because a deletion moves the later points down by one; going forward, the
    // point after each deleted one would be skipped.
    for (int i = Count() - 1; i >= 0; --i)
        if (!GetItem(i)->Visible())
            Delete(i);
    EndUpdate();
}

TThresholdMapItem* TThresholdMapItems::FillPoint(TThresholdMapItem* p, double aDistValue,
                                                 const QString& aDistValueUnitStr, uint8_t aDistValueUnitCode,
                                                 double aAmplValue, const QString& aAmplValueUnitStr,
                                                 uint8_t aAmplValueUnitCode, uint16_t aADValue,
                                                 TThresholdSettingsItem* aSettingsItem, int32_t aGroupID,
                                                 int32_t aTypeID, bool aEditableThisPoint, bool aLocked)
{
    if (!p)
        return nullptr;
    p->BeginUpdate();
    FillSample(p, aDistValue, aDistValueUnitStr, aDistValueUnitCode, aAmplValue, aAmplValueUnitStr,
               aAmplValueUnitCode, aADValue);
    // The link is made before the lock is set, so that locking the new point also locks its
    // setting point.
    p->SetThresholdSettingsItem(aSettingsItem);
    p->SetGroupID(aGroupID);
    p->SetTypeID(aTypeID);
    p->SetEditableThisPoint(aEditableThisPoint);
    p->SetLocked(aLocked);
    p->EndUpdate();
    return p;
}

TThresholdMapItem* TThresholdMapItems::AddNewItem(double aDistValue, const QString& aDistValueUnitStr,
                                                  uint8_t aDistValueUnitCode, double aAmplValue,
                                                  const QString& aAmplValueUnitStr, uint8_t aAmplValueUnitCode,
                                                  uint16_t aADValue, TThresholdSettingsItem* aThresholdSettingsItem,
                                                  int32_t aGroupID, int32_t aTypeID, bool aEditableThisPoint,
                                                  bool aLocked)
{
    return FillPoint(Add(), aDistValue, aDistValueUnitStr, aDistValueUnitCode, aAmplValue, aAmplValueUnitStr,
                     aAmplValueUnitCode, aADValue, aThresholdSettingsItem, aGroupID, aTypeID, aEditableThisPoint,
                     aLocked);
}

// Short form for a plain point: the units are the ones stored in the list, group and type stay
// unset at -1, and the point is neither editable nor locked.
TThresholdMapItem* TThresholdMapItems::AddNewItem(uint16_t aADValue, double aDistValue, double aAmplValue,
                                                  TThresholdSettingsItem* aThresholdSettingsItem)
{
    return AddNewItem(aDistValue, FUnits.StoredDistStr(), FUnits.StoredDistCode(), aAmplValue,
                      FUnits.StoredAmplStr(), FUnits.StoredAmplCode(), aADValue, aThresholdSettingsItem, -1, -1,
                      false, false);
}

TThresholdMapItem* TThresholdMapItems::InsertNewItem(int aIndex, double aDistValue, const QString& aDistValueUnitStr,
                                                     uint8_t aDistValueUnitCode, double aAmplValue,
                                                     const QString& aAmplValueUnitStr, uint8_t aAmplValueUnitCode,
                                                     uint16_t aADValue, TThresholdSettingsItem* aThresholdSettingsItem,
                                                     int32_t aGroupID, int32_t aTypeID, bool aEditableThisPoint,
                                                     bool aLocked)
{
    return FillPoint(Insert(aIndex), aDistValue, aDistValueUnitStr, aDistValueUnitCode, aAmplValue,
                     aAmplValueUnitStr, aAmplValueUnitCode, aADValue, aThresholdSettingsItem, aGroupID, aTypeID,
                     aEditableThisPoint, aLocked);
}

// Returns the first exact match or null. Here -1 is compared like any other number and finds
// points whose IDs are unset; it is no wildcard as in SetAllItemLocked.
TThresholdMapItem* TThresholdMapItems::GetItemByGroupIDAndTypeID(int32_t aGroupID, int32_t aTypeID) const
{
    for (int i = 0; i < Count(); ++i)
        if (GetItem(i)->GroupID() == aGroupID && GetItem(i)->TypeID() == aTypeID)
            return GetItem(i);
    return nullptr;
}

void TThresholdMapItems::SetAllItemLocked(bool aLockedValue, int32_t aGroupID, int32_t aTypeID)
{
    BeginUpdate();
    for (int i = 0; i < Count(); ++i) {
        TThresholdMapItem* p = GetItem(i);
        // An argument of -1 matches any value: group 2 with type -1 reaches every point of group
        // 2, and -1 for both reaches the whole list.
        if ((aGroupID == -1 || p->GroupID() == aGroupID) && (aTypeID == -1 || p->TypeID() == aTypeID))
            p->SetLocked(aLockedValue);
    }
    EndUpdate();
}

int TThresholdMapItems::CompareItems(const TMyCollectionItem* a, const TMyCollectionItem* b) const
{
    const auto* pa = dynamic_cast<const TThresholdMapItem*>(a);
    const auto* pb = dynamic_cast<const TThresholdMapItem*>(b);
    if (!pa || !pb)
        return TTypedCollection::CompareItems(a, b);
    // Points at equal distance are ordered by type ID, so type 1 at 10.0 sorts before type 2 at
    // 10.0.
    if (pa->DistValue() != pb->DistValue())
        return pa->DistValue() < pb->DistValue() ? -1 : 1;
    return pa->TypeID() == pb->TypeID() ? 0 : (pa->TypeID() < pb->TypeID() ? -1 : 1);
}

bool TThresholdMapItems::Assign(const TPersistent* Source)
{
    const auto* src = dynamic_cast<const TThresholdMapItems*>(Source);
    if (!src)
        return TTypedCollection::Assign(Source);
    // Without this test, Clear below would empty the very list that is to be copied.
    if (src == this)
        return true;
    bool ok = true;
    BeginUpdate();
    Clear();
    FTresholdMapID = src->FTresholdMapID;
    FCaptionName = src->FCaptionName;
    FShowInhibitItems = src->FShowInhibitItems;
    AssignListSettings(*src);
    // The call stands before "&& ok", so a failed point does not stop the ones after it from being
    // copied; it only turns the result to false.
    for (int i = 0; i < src->Count(); ++i)
        ok = AddFromOtherItem(src->GetItem(i)) && ok;
    FModified = true;
    EndUpdate();
    return ok;
}
