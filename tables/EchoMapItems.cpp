#include "tables/EchoMapItems.h"

#include <algorithm>
#include <cmath>

bool SameDoubleOrBothNaN(double a, double b)
{
    return !(std::isnan(a) || std::isnan(b)) && a == b;
}

// ---------------------------------------------------------------- base point

TBaseEchoMapItem::TBaseEchoMapItem(TMyCollection* collection)
    : TBaseItem(collection)
{
    TBaseEchoMapItem::Init();
}

void TBaseEchoMapItem::Init()
{
    TBaseItem::Init();
    FADValue = 0;
}

void TBaseEchoMapItem::SetADValue(uint16_t value)
{
    if (value == FADValue)
        return;
    FADValue = value;
    DoValueChanged();
}

void TBaseEchoMapItem::SetAutoUnitStrByUnitCodeOn(bool value)
{
    if (value == FAutoUnitStrByUnitCodeOn)
        return;
    DoAutoUnitStrByUnitCodeOnChange(value);
    FAutoUnitStrByUnitCodeOn = value;
}

TCustomUnitCodeTableComp* TBaseEchoMapItem::UnitCodeTableComp() const
{
    const auto* source = dynamic_cast<const TUnitCodeTableSource*>(Collection());
    return source ? source->UnitCodeTableComp() : nullptr;
}

QString TBaseEchoMapItem::UnitText(uint8_t code) const
{
    TCustomUnitCodeTableComp* table = UnitCodeTableComp();
    return table ? table->GetUnitStrByUnitCode(code) : QString();
}

bool TBaseEchoMapItem::AssignTo(TPersistent* dest) const
{
    if (auto* d = dynamic_cast<TBaseEchoMapItem*>(dest))
        d->FADValue = FADValue;
    return TBaseItem::AssignTo(dest);
}

// ---------------------------------------------------------------- sample

TEchoMapItem::TEchoMapItem(TMyCollection* collection)
    : TBaseEchoMapItem(collection)
{
    TEchoMapItem::Init();
}

void TEchoMapItem::Init()
{
    TBaseEchoMapItem::Init();
    FAmplValue = 0;
    FDistValue = 0;
    FDistValueValid = false;
    FAmplValueUnitStr.clear();
    FAmplValueUnitCode = 0;
    FDistValueUnitStr.clear();
    FDistValueUnitCode = 0;
    FNegativ = false;
}

void TEchoMapItem::SetAmplValue(double value)
{
    if (SameDoubleOrBothNaN(value, FAmplValue))
        return;
    BeginUpdate();
    FAmplValue = value;
    DoValueChanged();
    EndUpdate();
}

void TEchoMapItem::SetDistValue(double value)
{
    if (SameDoubleOrBothNaN(value, FDistValue))
        return;
    BeginUpdate();
    FDistValue = value;
    DoValueChanged();
    EndUpdate();
}

void TEchoMapItem::SetDistValueValid(bool value)
{
    if (value == FDistValueValid)
        return;
    FDistValueValid = value;
    DoChanged(false);
}

void TEchoMapItem::SetNegativ(bool value)
{
    if (value == FNegativ)
        return;
    FNegativ = value;
    DoChanged(false);
}

void TEchoMapItem::SetAmplUnitStr(const QString& value)
{
    if (value == FAmplValueUnitStr || AutoUnitStrByUnitCodeOn())
        return;
    FAmplValueUnitStr = value;
    DoChanged(false);
}

void TEchoMapItem::SetDistUnitStr(const QString& value)
{
    if (value == FDistValueUnitStr || AutoUnitStrByUnitCodeOn())
        return;
    FDistValueUnitStr = value;
    DoChanged(false);
}

void TEchoMapItem::SetAmplUnitCode(uint8_t value)
{
    if (value == FAmplValueUnitCode)
        return;
    FAmplValueUnitCode = value;
    if (AutoUnitStrByUnitCodeOn() && UnitCodeTableComp())
        FAmplValueUnitStr = UnitText(value);
    DoChanged(false);
}

void TEchoMapItem::SetDistUnitCode(uint8_t value)
{
    if (value == FDistValueUnitCode)
        return;
    FDistValueUnitCode = value;
    if (AutoUnitStrByUnitCodeOn() && UnitCodeTableComp())
        FDistValueUnitStr = UnitText(value);
    DoChanged(false);
}

void TEchoMapItem::SetValueOkValid(bool value)
{
    BeginUpdate();
    SetDistValueValid(value);
    TBaseEchoMapItem::SetValueOkValid(value);
    EndUpdate();
}

void TEchoMapItem::SetDistUnit(const QString& aDistUnitStr, uint8_t aDistUnitCode)
{
    BeginUpdate();
    SetDistUnitStr(aDistUnitStr);
    SetDistUnitCode(aDistUnitCode);
    EndUpdate();
}

void TEchoMapItem::SetAmplUnit(const QString& aAmplUnitStr, uint8_t aAmplUnitCode)
{
    BeginUpdate();
    SetAmplUnitStr(aAmplUnitStr);
    SetAmplUnitCode(aAmplUnitCode);
    EndUpdate();
}

void TEchoMapItem::DoAutoUnitStrByUnitCodeOnChange(bool newValue)
{
    if (!newValue || !UnitCodeTableComp())
        return;
    if (FDistValueUnitCode != 0)
        SetDistUnitStr(UnitText(FDistValueUnitCode));
    if (FAmplValueUnitCode != 0)
        SetAmplUnitStr(UnitText(FAmplValueUnitCode));
}

bool TEchoMapItem::AssignTo(TPersistent* dest) const
{
    if (auto* d = dynamic_cast<TEchoMapItem*>(dest)) {
        d->FAmplValue = FAmplValue;
        d->FAmplValueUnitStr = FAmplValueUnitStr;
        d->FAmplValueUnitCode = FAmplValueUnitCode;
        d->FDistValue = FDistValue;
        d->FDistValueValid = FDistValueValid;
        d->FDistValueUnitStr = FDistValueUnitStr;
        d->FDistValueUnitCode = FDistValueUnitCode;
        d->FNegativ = FNegativ;
    }
    return TBaseEchoMapItem::AssignTo(dest);
}

// ---------------------------------------------------------------- window info

void TEchoMapWinInfo::ReportChanged()
{
    FBracket.MarkChanged();
    if (!FBracket.InProgress())
        CallNotify(OnChanged, this);
}

void TEchoMapWinInfo::EndUpdate()
{
    FBracket.Close([this] { CallNotify(OnChanged, this); }, [] {});
}

bool TEchoMapWinInfo::AssignTo(TPersistent* dest) const
{
    auto* d = dynamic_cast<TEchoMapWinInfo*>(dest);
    if (!d)
        return false;
    d->FUplDwlChecked = FUplDwlChecked;
    d->FValueOkValid = FValueOkValid;
    d->FWinStartPozIndex = FWinStartPozIndex;
    d->FWinWidthItemCount = FWinWidthItemCount;
    d->FWinStartPozDist = FWinStartPozDist;
    d->FWinWidthInDist = FWinWidthInDist;
    d->FDistUnitCode = FDistUnitCode;
    d->FWinHeightValue = FWinHeightValue;
    d->FWinHeightUnitCode = FWinHeightUnitCode;
    d->ReportChanged();
    return true;
}

// ---------------------------------------------------------------- map

TEchoMapItems::TEchoMapItems(TPersistent* owner)
    : TTypedCollection<TEchoMapItem, TBaseItems>(owner, MakeItemFactory<TEchoMapItem>())
    , FEchoMapWinInfo(std::make_unique<TEchoMapWinInfo>(this))
{
    FEchoMapWinInfo->OnChanged = [this](TObject*) { Update(nullptr); };
}

TEchoMapItems::~TEchoMapItems()
{
    ReferenceSibling(nullptr);
    for (TEchoMapItems* referrer : FReferencedBy)
        referrer->FSiblingEchoMapItems = nullptr;
    FEchoMapWinInfo->OnChanged = nullptr;
}

void TEchoMapItems::ReferenceSibling(TEchoMapItems* value)
{
    if (FSiblingEchoMapItems)
        std::erase(FSiblingEchoMapItems->FReferencedBy, this);
    FSiblingEchoMapItems = value;
    if (value)
        value->FReferencedBy.push_back(this);
}

void TEchoMapItems::SetSiblingEchoMapItems(TEchoMapItems* value)
{
    if (value == FSiblingEchoMapItems)
        return;
    ReferenceSibling(value);
    Update(nullptr);
}

void TEchoMapItems::SetEchoMapWinInfo(const TEchoMapWinInfo* value)
{
    if (value && value != FEchoMapWinInfo.get())
        FEchoMapWinInfo->Assign(value);
}

TCustomUnitCodeTableComp* TEchoMapItems::UnitCodeTableComp() const
{
    return FUnitCodeToUnitStrConverter.data();
}

void TEchoMapItems::SetUnitCodeTableComp(TCustomUnitCodeTableComp* value)
{
    FUnitCodeToUnitStrConverter = value;
}

bool TEchoMapItems::InitNewItem(TEchoMapItem* item)
{
    if (!item)
        return false;
    item->BeginUpdate();
    item->SetDistUnit(FUnits.StoredDistStr(), FUnits.StoredDistCode());
    item->SetAmplUnit(FUnits.StoredAmplStr(), FUnits.StoredAmplCode());
    item->EndUpdate();
    return true;
}

TEchoMapItem* TEchoMapItems::Add()
{
    TEchoMapItem* item = TTypedCollection::Add();
    InitNewItem(item);
    if (item)
        item->SetAutoUnitStrByUnitCodeOn(FAutoUnitByUnitCodeOn);
    return item;
}

TEchoMapItem* TEchoMapItems::Insert(int aIndex)
{
    TEchoMapItem* item = Add();
    if (item)
        MoveItemToIndex(item, aIndex);
    return item;
}

bool TEchoMapItems::AddFromOtherItem(const TEchoMapItem* aOtherItem)
{
    if (!aOtherItem)
        return false;
    TEchoMapItem* item = Add();
    return item && item->Assign(aOtherItem);
}

TEchoMapItem* TEchoMapItems::Fill(TEchoMapItem* item, double aDistValue, const QString& aDistValueUnitStr,
                                  uint8_t aDistValueUnitCode, double aAmplValue, const QString& aAmplValueUnitStr,
                                  uint8_t aAmplValueUnitCode, uint16_t aADValue)
{
    if (!item)
        return nullptr;
    item->BeginUpdate();
    item->SetDistValue(aDistValue);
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

TEchoMapItem* TEchoMapItems::AddNewItem(double aDistValue, const QString& aDistValueUnitStr,
                                        uint8_t aDistValueUnitCode, double aAmplValue,
                                        const QString& aAmplValueUnitStr, uint8_t aAmplValueUnitCode,
                                        uint16_t aADValue)
{
    return Fill(Add(), aDistValue, aDistValueUnitStr, aDistValueUnitCode, aAmplValue, aAmplValueUnitStr,
                aAmplValueUnitCode, aADValue);
}

TEchoMapItem* TEchoMapItems::AddNewItem(double aDistValue, uint8_t aDistValueUnitCode, double aAmplValue,
                                        uint8_t aAmplValueUnitCode)
{
    return AddNewItem(aDistValue, QString(), aDistValueUnitCode, aAmplValue, QString(), aAmplValueUnitCode, 0);
}

TEchoMapItem* TEchoMapItems::AddNewItem(double aDistValue, const QString& aDistValueUnitStr, double aAmplValue,
                                        const QString& aAmplValueUnitStr)
{
    return AddNewItem(aDistValue, aDistValueUnitStr, 0, aAmplValue, aAmplValueUnitStr, 0, 0);
}

TEchoMapItem* TEchoMapItems::AddNewItem(double aDistValue, double aAmplValue)
{
    return AddNewItem(aDistValue, FUnits.StoredDistStr(), FUnits.StoredDistCode(), aAmplValue, FUnits.StoredAmplStr(), FUnits.StoredAmplCode(), 0);
}

TEchoMapItem* TEchoMapItems::AddNewItem(uint16_t aADValue, double aDistValue, double aAmplValue)
{
    return AddNewItem(aDistValue, FUnits.StoredDistStr(), FUnits.StoredDistCode(), aAmplValue, FUnits.StoredAmplStr(), FUnits.StoredAmplCode(), aADValue);
}

TEchoMapItem* TEchoMapItems::AddLoadedItem(uint16_t aADValue, double aDistValue, bool aDistValueValid,
                                           double aAmplValue, bool aNegativ)
{
    return AddLoadedItem(aADValue, aDistValue, aDistValueValid, aAmplValue, aNegativ, NowDateTime());
}

TEchoMapItem* TEchoMapItems::AddLoadedItem(uint16_t aADValue, double aDistValue, bool aDistValueValid,
                                           double aAmplValue, bool aNegativ, TDateTime aLoadedAt)
{
    // What Add and the setters leave, without a bracket and notice per field.
    TEchoMapItem* item = TTypedCollection::Add();
    if (!item)
        return nullptr;
    item->FAutoUnitStrByUnitCodeOn = FAutoUnitByUnitCodeOn;
    item->FADValue = aADValue;
    item->FDistValue = aDistValue;
    item->FDistValueValid = aDistValueValid;
    item->FAmplValue = aAmplValue;
    item->FNegativ = aNegativ;
    item->FDistValueUnitCode = FUnits.StoredDistCode();
    item->FAmplValueUnitCode = FUnits.StoredAmplCode();
    if (!FAutoUnitByUnitCodeOn) {
        item->FDistValueUnitStr = FUnits.StoredDistStr();
        item->FAmplValueUnitStr = FUnits.StoredAmplStr();
    }
    item->SetLastChangedTime(aLoadedAt);
    item->SetLastValueChangedTime(aLoadedAt);
    Update(item);
    return item;
}

void TEchoMapItems::AppendCopyOf(const TEchoMapItem* aOther, TDateTime aNow)
{
    TEchoMapItem* item = TTypedCollection::Add();
    if (!item)
        return;
    item->FAutoUnitStrByUnitCodeOn = FAutoUnitByUnitCodeOn;
    item->FADValue = aOther->FADValue;
    item->FValueOkValid = aOther->FValueOkValid;
    item->FAmplValue = aOther->FAmplValue;
    item->FAmplValueUnitStr = aOther->FAmplValueUnitStr;
    item->FAmplValueUnitCode = aOther->FAmplValueUnitCode;
    item->FDistValue = aOther->FDistValue;
    item->FDistValueValid = aOther->FDistValueValid;
    item->FDistValueUnitStr = aOther->FDistValueUnitStr;
    item->FDistValueUnitCode = aOther->FDistValueUnitCode;
    item->FNegativ = aOther->FNegativ;
    item->SetLastValueChangedTime(aOther->LastValueChangedTime());
    item->SetLastChangedTime(aNow);
    Update(item);
}

void TEchoMapItems::AddCopiesOf(const TEchoMapItems* aOther)
{
    if (!aOther || aOther == this)
        return;
    const TDateTime now = NowDateTime();
    InBracket([&] {
        for (int i = 0; i < aOther->Count(); ++i)
            AppendCopyOf(aOther->GetItem(i), now);
    });
}

// What AppendCopyOf leaves on each sample, without making and freeing one.
void TEchoMapItems::TakeSamplesOf(TEchoMapItems* aOther)
{
    const TDateTime now = NowDateTime();
    TakeItemsFrom(*aOther, [&](TMyCollectionItem* taken) {
        auto* item = static_cast<TEchoMapItem*>(taken);
        item->FAutoUnitStrByUnitCodeOn = FAutoUnitByUnitCodeOn;
        item->SetLastChangedTime(now);
        Update(item);
    });
}

TEchoMapItem* TEchoMapItems::InsertNewItem(int aIndex, double aDistValue, const QString& aDistValueUnitStr,
                                           uint8_t aDistValueUnitCode, double aAmplValue,
                                           const QString& aAmplValueUnitStr, uint8_t aAmplValueUnitCode,
                                           uint16_t aADValue)
{
    return Fill(Insert(aIndex), aDistValue, aDistValueUnitStr, aDistValueUnitCode, aAmplValue, aAmplValueUnitStr,
                aAmplValueUnitCode, aADValue);
}

TEchoMapItem* TEchoMapItems::InsertNewItem(int aIndex, double aDistValue, double aAmplValue)
{
    return InsertNewItem(aIndex, uint16_t(0), aDistValue, aAmplValue);
}

TEchoMapItem* TEchoMapItems::InsertNewItem(int aIndex, uint16_t aADValue, double aDistValue, double aAmplValue)
{
    return InsertNewItem(aIndex, aDistValue, FUnits.StoredDistStr(), FUnits.StoredDistCode(), aAmplValue, FUnits.StoredAmplStr(), FUnits.StoredAmplCode(), aADValue);
}

bool TEchoMapItems::UpdateItem(int aIndex, double aDistValue, const QString& aDistValueUnitStr,
                               uint8_t aDistValueUnitCode, double aAmplValue, const QString& aAmplValueUnitStr,
                               uint8_t aAmplValueUnitCode)
{
    TEchoMapItem* item = GetItem(aIndex);
    if (!item)
        return false;
    Fill(item, aDistValue, aDistValueUnitStr, aDistValueUnitCode, aAmplValue, aAmplValueUnitStr, aAmplValueUnitCode,
         item->ADValue());
    return true;
}

bool TEchoMapItems::UpdateItem(int aIndex, double aDistValue, uint8_t aDistValueUnitCode, double aAmplValue,
                               uint8_t aAmplValueUnitCode)
{
    return UpdateItem(aIndex, aDistValue, QString(), aDistValueUnitCode, aAmplValue, QString(), aAmplValueUnitCode);
}

bool TEchoMapItems::UpdateItem(int aIndex, double aDistValue, const QString& aDistValueUnitStr, double aAmplValue,
                               const QString& aAmplValueUnitStr)
{
    return UpdateItem(aIndex, aDistValue, aDistValueUnitStr, 0, aAmplValue, aAmplValueUnitStr, 0);
}

bool TEchoMapItems::UpdateItem(int aIndex, double aDistValue, double aAmplValue)
{
    return UpdateItem(aIndex, aDistValue, FUnits.StoredDistStr(), FUnits.StoredDistCode(), aAmplValue, FUnits.StoredAmplStr(), FUnits.StoredAmplCode());
}

void TEchoMapItems::DelAllItems()
{
    InBracket([this] {
        while (Count() > 0)
            Delete(0);
    });
}

void TEchoMapItems::MoveItemUp(TEchoMapItem* aWhichItem, uint16_t aStepUp)
{
    if (aWhichItem && aStepUp)
        MoveItemToIndex(aWhichItem, std::max(0, aWhichItem->Index() - int(aStepUp)));
}

void TEchoMapItems::MoveItemDown(TEchoMapItem* aWhichItem, uint16_t aStepDown)
{
    if (aWhichItem && aStepDown)
        MoveItemToIndex(aWhichItem, std::min(Count() - 1, aWhichItem->Index() + int(aStepDown)));
}

void TEchoMapItems::SetUplDwlChecked(bool value)
{
    if (value == FUplDwlChecked)
        return;
    FUplDwlChecked = value;
    Update(nullptr);
}

void TEchoMapItems::SetEnabled(bool value)
{
    if (value == FEnabled)
        return;
    FEnabled = value;
    FEventLinks.Notify(&TEchoMapItemsEventLinks::OnEnabledStateChanged, this);
    CallNotify(OnEnabledStateChanged, this);
}

void TEchoMapItems::SetAutoUnitDimByUnitCode(bool value)
{
    if (value == FAutoUnitByUnitCodeOn)
        return;
    FAutoUnitByUnitCodeOn = value;
    InBracket([&] { for (int i = 0; i < Count(); ++i) GetItem(i)->SetAutoUnitStrByUnitCodeOn(value); });
}

double TEchoMapItems::GetSampleAtZeroDistance() const
{
    const TEchoMapItem* item = GetItem(FIndexOfSampleAtZeroDistance);
    return item ? item->DistValue() : -1.0;
}

namespace {

double ValueBy(const TEchoMapItem* item, TEchoMapItemsFGSettings which)
{
    switch (which) {
    case tEMIF_ByADInc: return item->ADValue();
    case tEMIF_ByDist: return item->DistValue();
    case tEMIF_ByAmpl: return item->AmplValue();
    }
    return 0;
}

} // namespace

TEchoMapItem* TEchoMapItems::GetMinItemBy(TEchoMapItemsFGSettings aWhichValue) const
{
    return ScanItemsBy<TEchoMapItems, TEchoMapItem>(*this, aWhichValue, false, &ValueBy);
}

TEchoMapItem* TEchoMapItems::GetMaxItemBy(TEchoMapItemsFGSettings aWhichValue) const
{
    return ScanItemsBy<TEchoMapItems, TEchoMapItem>(*this, aWhichValue, true, &ValueBy);
}

void TEchoMapItems::SetRefreshFlag()
{
    if (!FRefreshFlag) {
        FRefreshFlag = true;
        FEventLinks.ForEach([this](TEchoMapItemsEventLinks* l) { if (l->OnRefreshFlagChanged) l->OnRefreshFlagChanged(this, true); });
        if (OnRefreshFlagChanged)
            OnRefreshFlagChanged(this, true);
    }
    FEventLinks.Notify(&TEchoMapItemsEventLinks::OnSetRefreshFlag, this);
    CallNotify(OnSetRefreshFlag, this);
}

void TEchoMapItems::ClearRefreshFlag()
{
    if (FRefreshFlag) {
        FRefreshFlag = false;
        FEventLinks.ForEach([this](TEchoMapItemsEventLinks* l) { if (l->OnRefreshFlagChanged) l->OnRefreshFlagChanged(this, false); });
        if (OnRefreshFlagChanged)
            OnRefreshFlagChanged(this, false);
    }
    FEventLinks.Notify(&TEchoMapItemsEventLinks::OnClearRefreshFlag, this);
    CallNotify(OnClearRefreshFlag, this);
}

bool TEchoMapItems::Assign(const TPersistent* Source)
{
    const auto* src = dynamic_cast<const TEchoMapItems*>(Source);
    if (!src)
        return TTypedCollection::Assign(Source);
    if (src == this)
        return true;
    InBracket([&] {
        Clear();
        FUplDwlChecked = src->FUplDwlChecked;
        FEnabled = src->FEnabled;
        FAutoUnitByUnitCodeOn = src->FAutoUnitByUnitCodeOn;
        FUnits.Store(src->DistUnitStr(), src->DistUnitCode(), src->AmplUnitStr(), src->AmplUnitCode());
        FSampleTimeInUSec = src->FSampleTimeInUSec;
        FOneSampleDistanceValue = src->FOneSampleDistanceValue;
        FOneSampleDistanceValueUnitCode = src->FOneSampleDistanceValueUnitCode;
        FOneSampleDistValid = src->FOneSampleDistValid;
        FIndexOfSampleAtZeroDistance = src->FIndexOfSampleAtZeroDistance;
        // The same sibling map; the list of maps re-resolves it among its own maps.
        if (src->FSiblingEchoMapItems != this)
            SetSiblingEchoMapItems(src->FSiblingEchoMapItems);
        FEchoMapWinInfo->Assign(src->FEchoMapWinInfo.get());
        if (src->FSamplesMoveOnAssign)
            TakeSamplesOf(const_cast<TEchoMapItems*>(src));
        else
            AddCopiesOf(src);
        FModified = true;
    });
    return true;
}

// Once per sample while a map fills: a list without links costs no call.
void TEchoMapItems::Notify(TMyCollectionItem* item, TCollectionNotification action)
{
    auto* sample = static_cast<TEchoMapItem*>(item);
    if (action == TCollectionNotification::cnAdded) {
        if (FEventLinks.Count() > 0)
            FEventLinks.ForEach([&](TEchoMapItemsEventLinks* l) { if (l->OnItemAdd) l->OnItemAdd(this, sample); });
        if (OnItemAdd)
            OnItemAdd(this, sample);
    } else {
        if (FEventLinks.Count() > 0)
            FEventLinks.ForEach([&](TEchoMapItemsEventLinks* l) { if (l->OnItemDel) l->OnItemDel(this, sample); });
        if (OnItemDel)
            OnItemDel(this, sample);
    }
    FModified = true;
}

void TEchoMapItems::Update(TMyCollectionItem* item)
{
    if (auto* sample = static_cast<TEchoMapItem*>(item)) {
        if (FEventLinks.Count() > 0)
            FEventLinks.ForEach([&](TEchoMapItemsEventLinks* l) { if (l->OnItemChanged) l->OnItemChanged(this, sample); });
        if (OnItemChanged)
            OnItemChanged(this, sample);
    }
    TTypedCollection::Update(item);
    FModified = true;
}

void TEchoMapItems::DoBeginUpdate()
{
    FEventLinks.Notify(&TEchoMapItemsEventLinks::OnBeginUpdate, this);
    CallNotify(OnBeginUpdate, this);
}

void TEchoMapItems::DoEndUpdate()
{
    FEventLinks.Notify(&TEchoMapItemsEventLinks::OnEndUpdate, this);
    CallNotify(OnEndUpdate, this);
}

void TEchoMapItems::DoChanged()
{
    if (UpdateInProgress())
        return;
    FEventLinks.Notify(&TEchoMapItemsEventLinks::OnChanged, this);
    CallNotify(OnChanged, this);
}
