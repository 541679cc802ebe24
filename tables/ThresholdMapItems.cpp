#include "tables/ThresholdMapItems.h"

#include <algorithm>

// ---------------------------------------------------------------- point

TThresholdMapItem::TThresholdMapItem(TMyCollection* collection)
    : TBaseEchoMapItem(collection)
    , FThresholdSettingsItemEventLink(std::make_unique<TThresholdSettingsItemEventLink>(this))
{
    TThresholdMapItem::Init();
    FThresholdSettingsItemEventLink->OnChanged = [this](TObject*) { SyncLockFromSettingsItem(); };
    FThresholdSettingsItemEventLink->OnEnabledStateChanged = [](TObject*) {};
    // The setting point is going away: forget it (its link list goes with it).
    FThresholdSettingsItemEventLink->OnBeforeDestroy = [this](TObject*) { FThresholdSettingsItem = nullptr; };
}

TThresholdMapItem::~TThresholdMapItem()
{
    SetThresholdSettingsItem(nullptr);
}

void TThresholdMapItem::Init()
{
    TBaseEchoMapItem::Init();
    FVisible = true;
    FGroupID = FTypeID = -1;
    FAmplValue = FDistValue = 0;
    FDistValueValid = false;
    FAmplValueUnitStr.clear();
    FAmplValueUnitCode = 0;
    FDistValueUnitStr.clear();
    FDistValueUnitCode = 0;
    FThreholdSettingsItemID = -1;
    FEditableThisPoint = false;
    FXAxisMovableMinValue = FXAxisMovableMaxValue = -1.0;
    FXAxisCheckOn = false;
    FYAxisMovableMinValue = FYAxisMovableMaxValue = -1.0;
    FYAxisCheckOn = false;
    FLockedOn = false;
}

void TThresholdMapItem::SetAmplValue(double v)
{
    if (SameDoubleOrBothNaN(v, FAmplValue))
        return;
    BeginUpdate();
    FAmplValue = v;
    DoValueChanged();
    EndUpdate();
}

void TThresholdMapItem::SetDistValue(double v)
{
    if (SameDoubleOrBothNaN(v, FDistValue))
        return;
    BeginUpdate();
    FDistValue = v;
    DoValueChanged();
    EndUpdate();
}

void TThresholdMapItem::SetAmplUnitStr(const QString& v)
{
    if (!AutoUnitStrByUnitCodeOn())
        Set(FAmplValueUnitStr, v);
}

void TThresholdMapItem::SetDistUnitStr(const QString& v)
{
    if (!AutoUnitStrByUnitCodeOn())
        Set(FDistValueUnitStr, v);
}

void TThresholdMapItem::SetAmplUnitCode(uint8_t v)
{
    if (v == FAmplValueUnitCode)
        return;
    FAmplValueUnitCode = v;
    if (AutoUnitStrByUnitCodeOn() && UnitCodeTableComp())
        FAmplValueUnitStr = UnitText(v);
    DoChanged(false);
}

void TThresholdMapItem::SetDistUnitCode(uint8_t v)
{
    if (v == FDistValueUnitCode)
        return;
    FDistValueUnitCode = v;
    if (AutoUnitStrByUnitCodeOn() && UnitCodeTableComp())
        FDistValueUnitStr = UnitText(v);
    DoChanged(false);
}

void TThresholdMapItem::SetDistUnit(const QString& aDistUnitStr, uint8_t aDistUnitCode)
{
    BeginUpdate();
    SetDistUnitStr(aDistUnitStr);
    SetDistUnitCode(aDistUnitCode);
    EndUpdate();
}

void TThresholdMapItem::SetAmplUnit(const QString& aAmplUnitStr, uint8_t aAmplUnitCode)
{
    BeginUpdate();
    SetAmplUnitStr(aAmplUnitStr);
    SetAmplUnitCode(aAmplUnitCode);
    EndUpdate();
}

void TThresholdMapItem::DoAutoUnitStrByUnitCodeOnChange(bool newValue)
{
    if (!newValue || !UnitCodeTableComp())
        return;
    if (FDistValueUnitCode != 0)
        SetDistUnitStr(UnitText(FDistValueUnitCode));
    if (FAmplValueUnitCode != 0)
        SetAmplUnitStr(UnitText(FAmplValueUnitCode));
}

void TThresholdMapItem::SetValueOkValid(bool value)
{
    BeginUpdate();
    SetDistValueValid(value);
    TBaseEchoMapItem::SetValueOkValid(value);
    EndUpdate();
}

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
    FLockedOn = v;
    if (FThresholdSettingsItem)
        FThresholdSettingsItem->SetLocked(v);
    DoChanged(false);
}

bool TThresholdMapItem::IsThisXValueInLimit(double aXValue) const
{
    return !FXAxisCheckOn || (FXAxisMovableMinValue <= aXValue && aXValue <= FXAxisMovableMaxValue);
}

bool TThresholdMapItem::IsThisYValueInLimit(double aYValue) const
{
    return !FYAxisCheckOn || (FYAxisMovableMinValue <= aYValue && aYValue <= FYAxisMovableMaxValue);
}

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
        d->FAmplValue = FAmplValue;
        d->FAmplValueUnitStr = FAmplValueUnitStr;
        d->FAmplValueUnitCode = FAmplValueUnitCode;
        d->FDistValue = FDistValue;
        d->FDistValueValid = FDistValueValid;
        d->FDistValueUnitStr = FDistValueUnitStr;
        d->FDistValueUnitCode = FDistValueUnitCode;
        d->FThreholdSettingsItemID = FThreholdSettingsItemID;
        d->SetThresholdSettingsItem(FThresholdSettingsItem);
        d->FThreholdSettingsItemID = FThreholdSettingsItemID;
        d->FEditableThisPoint = FEditableThisPoint;
        d->FXAxisCheckOn = FXAxisCheckOn;
        d->FXAxisMovableMinValue = FXAxisMovableMinValue;
        d->FXAxisMovableMaxValue = FXAxisMovableMaxValue;
        d->FYAxisCheckOn = FYAxisCheckOn;
        d->FYAxisMovableMinValue = FYAxisMovableMinValue;
        d->FYAxisMovableMaxValue = FYAxisMovableMaxValue;
        d->FLockedOn = Locked();
    }
    return TBaseEchoMapItem::AssignTo(dest);
}

// ---------------------------------------------------------------- map

TThresholdMapItems::TThresholdMapItems(TPersistent* owner)
    : TTypedCollection<TThresholdMapItem, TBaseItems>(owner, MakeItemFactory<TThresholdMapItem>())
{
}

bool TThresholdMapItems::InitNewItem(TThresholdMapItem* item)
{
    if (!item)
        return false;
    item->BeginUpdate();
    item->SetDistUnitStr(FUnits.StoredDistStr());
    item->SetDistUnitCode(FUnits.StoredDistCode());
    item->SetAmplUnitStr(FUnits.StoredAmplStr());
    item->SetAmplUnitCode(FUnits.StoredAmplCode());
    item->EndUpdate();
    return true;
}

TThresholdMapItem* TThresholdMapItems::Add()
{
    TThresholdMapItem* item = TTypedCollection::Add();
    InitNewItem(item);
    if (item)
        item->SetAutoUnitStrByUnitCodeOn(FAutoUnitByUnitCodeOn);
    return item;
}

TThresholdMapItem* TThresholdMapItems::Insert(int aIndex)
{
    TThresholdMapItem* item = Add();
    if (item)
        MoveItemToIndex(item, aIndex);
    return item;
}

bool TThresholdMapItems::AddFromOtherItem(const TThresholdMapItem* aOtherItem)
{
    if (!aOtherItem)
        return false;
    TThresholdMapItem* item = Add();
    return item && item->Assign(aOtherItem);
}

void TThresholdMapItems::DelAllItems()
{
    BeginUpdate();
    while (Count() > 0)
        Delete(0);
    EndUpdate();
}

void TThresholdMapItems::DelAllNotVisibleItems()
{
    BeginUpdate();
    for (int i = Count() - 1; i >= 0; --i)
        if (!GetItem(i)->Visible())
            Delete(i);
    EndUpdate();
}

void TThresholdMapItems::MoveItemUp(TThresholdMapItem* aWhichItem, uint16_t aStepUp)
{
    if (aWhichItem && aStepUp)
        MoveItemToIndex(aWhichItem, std::max(0, aWhichItem->Index() - int(aStepUp)));
}

void TThresholdMapItems::MoveItemDown(TThresholdMapItem* aWhichItem, uint16_t aStepDown)
{
    if (aWhichItem && aStepDown)
        MoveItemToIndex(aWhichItem, std::min(Count() - 1, aWhichItem->Index() + int(aStepDown)));
}

namespace {

TThresholdMapItem* FillPoint(TThresholdMapItem* p, double aDistValue, const QString& aDistValueUnitStr,
                             uint8_t aDistValueUnitCode, double aAmplValue, const QString& aAmplValueUnitStr,
                             uint8_t aAmplValueUnitCode, uint16_t aADValue, TThresholdSettingsItem* aSettingsItem,
                             int32_t aGroupID, int32_t aTypeID, bool aEditableThisPoint, bool aLocked)
{
    if (!p)
        return nullptr;
    p->BeginUpdate();
    p->SetDistValue(aDistValue);
    p->SetDistUnitStr(aDistValueUnitStr);
    p->SetDistUnitCode(aDistValueUnitCode);
    p->SetAmplValue(aAmplValue);
    p->SetAmplUnitStr(aAmplValueUnitStr);
    p->SetAmplUnitCode(aAmplValueUnitCode);
    p->SetADValue(aADValue);
    p->SetValueOkValidProp(true);
    p->SetThresholdSettingsItem(aSettingsItem);
    p->SetGroupID(aGroupID);
    p->SetTypeID(aTypeID);
    p->SetEditableThisPoint(aEditableThisPoint);
    p->SetLocked(aLocked);
    p->EndUpdate();
    return p;
}

} // namespace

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

TThresholdMapItem* TThresholdMapItems::AddNewItem(double aDistValue, uint8_t aDistValueUnitCode, double aAmplValue,
                                                  uint8_t aAmplValueUnitCode)
{
    return AddNewItem(aDistValue, QString(), aDistValueUnitCode, aAmplValue, QString(), aAmplValueUnitCode, 0, nullptr,
                      -1, -1, false, false);
}

TThresholdMapItem* TThresholdMapItems::AddNewItem(double aDistValue, const QString& aDistValueUnitStr,
                                                  double aAmplValue, const QString& aAmplValueUnitStr)
{
    return AddNewItem(aDistValue, aDistValueUnitStr, 0, aAmplValue, aAmplValueUnitStr, 0, 0, nullptr, -1, -1, false,
                      false);
}

TThresholdMapItem* TThresholdMapItems::AddNewItem(double aDistValue, double aAmplValue)
{
    return AddNewItem(uint16_t(0), aDistValue, aAmplValue, nullptr);
}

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

bool TThresholdMapItems::UpdateItem(int aIndex, double aDistValue, const QString& aDistValueUnitStr,
                                    uint8_t aDistValueUnitCode, double aAmplValue, const QString& aAmplValueUnitStr,
                                    uint8_t aAmplValueUnitCode)
{
    TThresholdMapItem* p = GetItem(aIndex);
    if (!p)
        return false;
    p->BeginUpdate();
    p->SetDistValue(aDistValue);
    p->SetDistUnitStr(aDistValueUnitStr);
    p->SetDistUnitCode(aDistValueUnitCode);
    p->SetAmplValue(aAmplValue);
    p->SetAmplUnitStr(aAmplValueUnitStr);
    p->SetAmplUnitCode(aAmplValueUnitCode);
    p->SetValueOkValidProp(true);
    p->EndUpdate();
    return true;
}

TThresholdMapItem* TThresholdMapItems::InsertNewItem(int aIndex, double aDistValue, double aAmplValue)
{
    return InsertNewItem(aIndex, uint16_t(0), aDistValue, aAmplValue);
}

TThresholdMapItem* TThresholdMapItems::InsertNewItem(int aIndex, uint16_t aADValue, double aDistValue,
                                                     double aAmplValue)
{
    return InsertNewItem(aIndex, aDistValue, FUnits.StoredDistStr(), FUnits.StoredDistCode(), aAmplValue,
                         FUnits.StoredAmplStr(), FUnits.StoredAmplCode(), aADValue, nullptr, -1, -1, false, false);
}

bool TThresholdMapItems::UpdateItem(int aIndex, double aDistValue, uint8_t aDistValueUnitCode, double aAmplValue,
                                    uint8_t aAmplValueUnitCode)
{
    return UpdateItem(aIndex, aDistValue, QString(), aDistValueUnitCode, aAmplValue, QString(), aAmplValueUnitCode);
}

bool TThresholdMapItems::UpdateItem(int aIndex, double aDistValue, const QString& aDistValueUnitStr,
                                    double aAmplValue, const QString& aAmplValueUnitStr)
{
    return UpdateItem(aIndex, aDistValue, aDistValueUnitStr, 0, aAmplValue, aAmplValueUnitStr, 0);
}

bool TThresholdMapItems::UpdateItem(int aIndex, double aDistValue, double aAmplValue)
{
    return UpdateItem(aIndex, aDistValue, FUnits.StoredDistStr(), FUnits.StoredDistCode(), aAmplValue,
                      FUnits.StoredAmplStr(), FUnits.StoredAmplCode());
}

TThresholdMapItem* TThresholdMapItems::GetItemByGroupIDAndTypeID(int32_t aGroupID, int32_t aTypeID) const
{
    for (int i = 0; i < Count(); ++i)
        if (GetItem(i)->GroupID() == aGroupID && GetItem(i)->TypeID() == aTypeID)
            return GetItem(i);
    return nullptr;
}

namespace {

double PointValueBy(const TThresholdMapItem* p, TThresholdMapItemsFGSettings which)
{
    switch (which) {
    case tHMIF_ByADInc: return p->ADValue();
    case tHMIF_ByDist: return p->DistValue();
    case tHMIF_ByAmpl: return p->AmplValue();
    }
    return 0;
}

} // namespace

TThresholdMapItem* TThresholdMapItems::GetMinItemBy(TThresholdMapItemsFGSettings aWhichValue) const
{
    return ScanItemsBy<TThresholdMapItems, TThresholdMapItem>(*this, aWhichValue, false, &PointValueBy);
}

TThresholdMapItem* TThresholdMapItems::GetMaxItemBy(TThresholdMapItemsFGSettings aWhichValue) const
{
    return ScanItemsBy<TThresholdMapItems, TThresholdMapItem>(*this, aWhichValue, true, &PointValueBy);
}

void TThresholdMapItems::SetAllItemLocked(bool aLockedValue, int32_t aGroupID, int32_t aTypeID)
{
    BeginUpdate();
    for (int i = 0; i < Count(); ++i) {
        TThresholdMapItem* p = GetItem(i);
        if ((aGroupID == -1 || p->GroupID() == aGroupID) && (aTypeID == -1 || p->TypeID() == aTypeID))
            p->SetLocked(aLockedValue);
    }
    EndUpdate();
}

double TThresholdMapItems::GetSampleAtZeroDistance() const
{
    const TThresholdMapItem* p = GetItem(FIndexOfSampleAtZeroDistance);
    return p ? p->DistValue() : -1.0;
}

void TThresholdMapItems::SetEnabled(bool value)
{
    if (value == FEnabled)
        return;
    FEnabled = value;
    NotifyLinksThenOwn(FEventLinks, &TThresholdMapItemsEventLinks::OnEnabledStateChanged, OnEnabledStateChanged, this);
}

void TThresholdMapItems::SetAutoUnitDimByUnitCode(bool value)
{
    if (value == FAutoUnitByUnitCodeOn)
        return;
    FAutoUnitByUnitCodeOn = value;
    BeginUpdate();
    for (int i = 0; i < Count(); ++i)
        GetItem(i)->SetAutoUnitStrByUnitCodeOn(value);
    EndUpdate();
}

void TThresholdMapItems::SetRefresh(bool value)
{
    if (FRefreshFlag != value) {
        FRefreshFlag = value;
        NotifyLinksThenOwn(FEventLinks, &TThresholdMapItemsEventLinks::OnRefreshFlagChanged, OnRefreshFlagChanged, this, value);
    }
    if (value)
        NotifyLinksThenOwn(FEventLinks, &TThresholdMapItemsEventLinks::OnSetRefreshFlag, OnSetRefreshFlag, this);
    else
        NotifyLinksThenOwn(FEventLinks, &TThresholdMapItemsEventLinks::OnClearRefreshFlag, OnClearRefreshFlag, this);
}

void TThresholdMapItems::SetRefreshFlag() { SetRefresh(true); }
void TThresholdMapItems::ClearRefreshFlag() { SetRefresh(false); }

int TThresholdMapItems::CompareItems(const TMyCollectionItem* a, const TMyCollectionItem* b) const
{
    const auto* pa = dynamic_cast<const TThresholdMapItem*>(a);
    const auto* pb = dynamic_cast<const TThresholdMapItem*>(b);
    if (!pa || !pb)
        return TTypedCollection::CompareItems(a, b);
    if (pa->DistValue() != pb->DistValue())
        return pa->DistValue() < pb->DistValue() ? -1 : 1;
    return pa->TypeID() == pb->TypeID() ? 0 : (pa->TypeID() < pb->TypeID() ? -1 : 1);
}

bool TThresholdMapItems::Assign(const TPersistent* Source)
{
    const auto* src = dynamic_cast<const TThresholdMapItems*>(Source);
    if (!src)
        return TTypedCollection::Assign(Source);
    if (src == this)
        return true;
    bool ok = true;
    BeginUpdate();
    Clear();
    FTresholdMapID = src->FTresholdMapID;
    FCaptionName = src->FCaptionName;
    FUplDwlChecked = src->FUplDwlChecked;
    FEnabled = src->FEnabled;
    FShowInhibitItems = src->FShowInhibitItems;
    FAutoUnitByUnitCodeOn = src->FAutoUnitByUnitCodeOn;
    FUnits.Store(src->DistUnitStr(), src->DistUnitCode(), src->AmplUnitStr(), src->AmplUnitCode());
    FSampleTimeInUSec = src->FSampleTimeInUSec;
    FOneSampleDistanceValue = src->FOneSampleDistanceValue;
    FOneSampleDistanceValueUnitCode = src->FOneSampleDistanceValueUnitCode;
    FOneSampleDistValid = src->FOneSampleDistValid;
    FIndexOfSampleAtZeroDistance = src->FIndexOfSampleAtZeroDistance;
    for (int i = 0; i < src->Count(); ++i)
        ok = AddFromOtherItem(src->GetItem(i)) && ok;
    FModified = true;
    EndUpdate();
    return ok;
}

void TThresholdMapItems::Notify(TMyCollectionItem* item, TCollectionNotification action)
{
    auto* p = static_cast<TThresholdMapItem*>(item);
    if (action == TCollectionNotification::cnAdded)
        NotifyLinksThenOwn(FEventLinks, &TThresholdMapItemsEventLinks::OnItemAdd, OnItemAdd, this, p);
    else
        NotifyLinksThenOwn(FEventLinks, &TThresholdMapItemsEventLinks::OnItemDel, OnItemDel, this, p);
    FModified = true;
}

void TThresholdMapItems::Update(TMyCollectionItem* item)
{
    if (auto* p = static_cast<TThresholdMapItem*>(item))
        NotifyLinksThenOwn(FEventLinks, &TThresholdMapItemsEventLinks::OnItemChanged, OnItemChanged, this, p);
    TTypedCollection::Update(item);
    FModified = true;
}

void TThresholdMapItems::DoBeginUpdate()
{
    NotifyLinksThenOwn(FEventLinks, &TThresholdMapItemsEventLinks::OnBeginUpdate, OnBeginUpdate, this);
}

void TThresholdMapItems::DoEndUpdate()
{
    NotifyLinksThenOwn(FEventLinks, &TThresholdMapItemsEventLinks::OnEndUpdate, OnEndUpdate, this);
}

void TThresholdMapItems::DoChanged()
{
    if (!UpdateInProgress())
        NotifyLinksThenOwn(FEventLinks, &TThresholdMapItemsEventLinks::OnChanged, OnChanged, this);
}
