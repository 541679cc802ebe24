#pragma once
// One sampled echo curve: samples with raw value, amplitude and distance, the
// sampling constants, the device's measuring window and a refresh flag.
//
// Each point asks the list it belongs to for the unit-code table, so two
// devices' maps never share (or show) each other's units.
#include "core/BaseEventLink.h"
#include "core/BaseItem.h"
#include "core/UpdateBracket.h"
#include "tables/EchoListItems.h"

#include <QPointer>
#include <QString>
#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "core/HARTUnitCodeTable.h"

// A list whose points take their unit texts from its table.
class TUnitCodeTableSource {
public:
    virtual TCustomUnitCodeTableComp* UnitCodeTableComp() const = 0;

protected:
    ~TUnitCodeTableSource() = default;
};

bool SameDoubleOrBothNaN(double a, double b); // NaN counts as different: false when either is NaN

// First of equal values wins; a NaN on either side replaces the candidate.
template <class TItems, class TItem, class TWhich>
TItem* ScanItemsBy(const TItems& items, TWhich which, bool wantMax, double (*value)(const TItem*, TWhich))
{
    TItem* best = items.GetItem(0);
    for (int i = 1; i < items.Count(); ++i) {
        TItem* item = items.GetItem(i);
        const double a = value(item, which);
        const double b = value(best, which);
        if (std::isnan(a) || std::isnan(b) || (wantMax ? a > b : a < b))
            best = item;
    }
    return best;
}


class TBaseEchoMapItem : public TBaseItem {
public:
    explicit TBaseEchoMapItem(TMyCollection* collection);

    uint16_t ADValue() const { return FADValue; }
    void SetADValue(uint16_t value);
    bool AutoUnitStrByUnitCodeOn() const { return FAutoUnitStrByUnitCodeOn; }
    void SetAutoUnitStrByUnitCodeOn(bool value);
    // The table of the list this point belongs to (nil outside a list).
    TCustomUnitCodeTableComp* UnitCodeTableComp() const;

protected:
    void Init() override;
    bool AssignTo(TPersistent* dest) const override;
    virtual void DoAutoUnitStrByUnitCodeOnChange(bool /*newValue*/) {}
    QString UnitText(uint8_t code) const;

private:
    friend class TEchoMapItems;
    uint16_t FADValue = 0;
    bool FAutoUnitStrByUnitCodeOn = false;
};

class TEchoMapItem : public TBaseEchoMapItem {
public:
    explicit TEchoMapItem(TMyCollection* collection);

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
    bool Negativ() const { return FNegativ; }
    void SetNegativ(bool value);
    void SetDistUnit(const QString& aDistUnitStr, uint8_t aDistUnitCode);
    void SetAmplUnit(const QString& aAmplUnitStr, uint8_t aAmplUnitCode);

protected:
    void Init() override;
    bool AssignTo(TPersistent* dest) const override;
    bool GetValueOkValid() const override { return TBaseItem::GetValueOkValid() && FDistValueValid; }
    void SetValueOkValid(bool value) override;
    void DoAutoUnitStrByUnitCodeOnChange(bool newValue) override;

private:
    friend class TEchoMapItems;
    double FAmplValue = 0;
    double FDistValue = 0;
    bool FDistValueValid = false;
    QString FAmplValueUnitStr;
    uint8_t FAmplValueUnitCode = 0;
    QString FDistValueUnitStr;
    uint8_t FDistValueUnitCode = 0;
    bool FNegativ = false;
};

// The device's measuring window on a map.
class TEchoMapWinInfo : public TPersistent {
public:
    explicit TEchoMapWinInfo(TPersistent* owner = nullptr)
        : FOwner(owner)
    {
    }
    TPersistent* GetOwner() const override { return FOwner; }

    TNotifyEvent OnChanged;
    void BeginUpdate() { FBracket.Begin(); }
    void EndUpdate();
    bool UpdateInProgress() const { return FBracket.InProgress(); }

    bool ValueOkValid() const { return FValueOkValid; }
    void SetValueOkValid(bool v) { Set(FValueOkValid, v); }
    bool UplDwlChecked() const { return FUplDwlChecked; }
    void SetUplDwlChecked(bool v) { Set(FUplDwlChecked, v); }
    int32_t StartPozIndex() const { return FWinStartPozIndex; }
    void SetStartPozIndex(int32_t v) { Set(FWinStartPozIndex, v); }
    int32_t WidthItemCount() const { return FWinWidthItemCount; }
    void SetWidthItemCount(int32_t v) { Set(FWinWidthItemCount, v); }
    double StartPozDist() const { return FWinStartPozDist; }
    void SetStartPozDist(double v) { SetD(FWinStartPozDist, v); }
    double WidthInDist() const { return FWinWidthInDist; }
    void SetWidthInDist(double v) { SetD(FWinWidthInDist, v); }
    uint8_t DistUnitCode() const { return FDistUnitCode; }
    void SetDistUnitCode(uint8_t v) { Set(FDistUnitCode, v); }
    double Height() const { return FWinHeightValue; }
    void SetHeight(double v) { SetD(FWinHeightValue, v); }
    uint8_t HeightUnitCode() const { return FWinHeightUnitCode; }
    void SetHeightUnitCode(uint8_t v) { Set(FWinHeightUnitCode, v); }

protected:
    bool AssignTo(TPersistent* dest) const override;

private:
    void ReportChanged();
    template <class T>
    void Set(T& f, T v)
    {
        if (f == v)
            return;
        f = v;
        ReportChanged();
    }
    void SetD(double& f, double v)
    {
        if (SameDoubleOrBothNaN(f, v))
            return;
        f = v;
        ReportChanged();
    }

    TPersistent* FOwner;
    TUpdateBracket FBracket;
    bool FValueOkValid = false;
    bool FUplDwlChecked = true;
    int32_t FWinStartPozIndex = -1;
    int32_t FWinWidthItemCount = -1;
    double FWinStartPozDist = 0;
    double FWinWidthInDist = 0;
    uint8_t FDistUnitCode = 0;
    double FWinHeightValue = 0;
    uint8_t FWinHeightUnitCode = 0;
};

enum TEchoMapItemsFGSettings { tEMIF_ByADInc, tEMIF_ByDist, tEMIF_ByAmpl };

using TEchoMapItemsItemChangedEvent = std::function<void(TObject* Sender, TEchoMapItem* Item)>;
using TEchoMapItemsItemDelEvent = std::function<void(TObject* Sender, TEchoMapItem* DeleteItem)>;
using TEchoMapItemsRefreshFlagChangedEvent = std::function<void(TObject* Sender, bool RefreshFlagState)>;

class TEchoMapItemsEventLinks : public TBaseEventLink {
public:
    using TBaseEventLink::TBaseEventLink;
    TEchoMapItemsItemChangedEvent OnItemChanged;
    TEchoMapItemsItemChangedEvent OnItemAdd;
    TEchoMapItemsItemDelEvent OnItemDel;
    TNotifyEvent OnSetRefreshFlag;
    TNotifyEvent OnClearRefreshFlag;
    TEchoMapItemsRefreshFlagChangedEvent OnRefreshFlagChanged;
};

class TEchoMapItems : public TTypedCollection<TEchoMapItem, TBaseItems>, public TUnitCodeTableSource {
public:
    explicit TEchoMapItems(TPersistent* owner = nullptr);
    ~TEchoMapItems() override;

    TEchoMapItemsItemChangedEvent OnItemChanged;
    TEchoMapItemsItemChangedEvent OnItemAdd;
    TEchoMapItemsItemDelEvent OnItemDel;
    TNotifyEvent OnChanged;
    TNotifyEvent OnEnabledStateChanged;
    TNotifyEvent OnBeginUpdate;
    TNotifyEvent OnEndUpdate;
    TNotifyEvent OnSetRefreshFlag;
    TNotifyEvent OnClearRefreshFlag;
    TEchoMapItemsRefreshFlagChangedEvent OnRefreshFlagChanged;

    TEchoMapItem* Add();
    TEchoMapItem* Insert(int aIndex);
    bool AddFromOtherItem(const TEchoMapItem* aOtherItem);
    TEchoMapItem* AddNewItem(double aDistValue, const QString& aDistValueUnitStr, uint8_t aDistValueUnitCode,
                             double aAmplValue, const QString& aAmplValueUnitStr, uint8_t aAmplValueUnitCode,
                             uint16_t aADValue);
    TEchoMapItem* AddNewItem(double aDistValue, uint8_t aDistValueUnitCode, double aAmplValue, uint8_t aAmplValueUnitCode);
    TEchoMapItem* AddNewItem(double aDistValue, const QString& aDistValueUnitStr, double aAmplValue,
                             const QString& aAmplValueUnitStr);
    TEchoMapItem* AddNewItem(double aDistValue, double aAmplValue);
    TEchoMapItem* AddNewItem(uint16_t aADValue, double aDistValue, double aAmplValue);
    // A sample as a file holds it, in the list's units: its fields are set
    // at once and the list hears of it once (whole maps are loaded this way).
    TEchoMapItem* AddLoadedItem(uint16_t aADValue, double aDistValue, bool aDistValueValid, double aAmplValue,
                                bool aNegativ);
    // The same with the time stamp of the whole load (read once for the map, not per sample).
    TEchoMapItem* AddLoadedItem(uint16_t aADValue, double aDistValue, bool aDistValueValid, double aAmplValue,
                                bool aNegativ, TDateTime aLoadedAt);
    // AddFromOtherItem for every sample of another map, one change notice each.
    void AddCopiesOf(const TEchoMapItems* aOther);
    // A map filled only to be copied once (a file read into a temporary
    // holder): Assign from it moves its samples instead of copying them.
    void SetSamplesMoveOnAssign(bool value) { FSamplesMoveOnAssign = value; }
    TEchoMapItem* InsertNewItem(int aIndex, double aDistValue, const QString& aDistValueUnitStr,
                                uint8_t aDistValueUnitCode, double aAmplValue, const QString& aAmplValueUnitStr,
                                uint8_t aAmplValueUnitCode, uint16_t aADValue);
    TEchoMapItem* InsertNewItem(int aIndex, double aDistValue, double aAmplValue);
    TEchoMapItem* InsertNewItem(int aIndex, uint16_t aADValue, double aDistValue, double aAmplValue);
    bool UpdateItem(int aIndex, double aDistValue, const QString& aDistValueUnitStr, uint8_t aDistValueUnitCode,
                    double aAmplValue, const QString& aAmplValueUnitStr, uint8_t aAmplValueUnitCode);
    bool UpdateItem(int aIndex, double aDistValue, uint8_t aDistValueUnitCode, double aAmplValue,
                    uint8_t aAmplValueUnitCode);
    bool UpdateItem(int aIndex, double aDistValue, const QString& aDistValueUnitStr, double aAmplValue,
                    const QString& aAmplValueUnitStr);
    bool UpdateItem(int aIndex, double aDistValue, double aAmplValue);
    bool DelItem(int aIndex) { return Delete(aIndex); }
    void DelAllItems();
    void MoveItemUp(TEchoMapItem* aWhichItem, uint16_t aStepUp);
    void MoveItemDown(TEchoMapItem* aWhichItem, uint16_t aStepDown);

    bool UplDwlChecked() const { return FUplDwlChecked; }
    void SetUplDwlChecked(bool value);
    bool Enabled() const { return FEnabled; }
    virtual void SetEnabled(bool value);
    bool Modified() const { return FModified; }
    void SetModified(bool value) { FModified = value; }
    bool AutoUnitDimByUnitCode() const { return FAutoUnitByUnitCodeOn; }
    void SetAutoUnitDimByUnitCode(bool value);
    TCustomUnitCodeTableComp* UnitCodeTableComp() const override;
    void SetUnitCodeTableComp(TCustomUnitCodeTableComp* value);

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
    void SetDistAndAmplUnit(const QString& dist_aDimStr, uint8_t dist_aDimCode, const QString& ampl_aDimStr,
                            uint8_t ampl_aDimCode)
    {
        FUnits.SetBoth(*this, dist_aDimStr, dist_aDimCode, ampl_aDimStr, ampl_aDimCode);
    }
    void SetDistAndAmplUnit(const QString& dist_aDimStr, const QString& ampl_aDimStr) { FUnits.SetBothStr(*this, dist_aDimStr, ampl_aDimStr); }
    void SetDistAndAmplUnit(uint8_t dist_aDimCode, uint8_t ampl_aDimCode) { FUnits.SetBothCode(*this, dist_aDimCode, ampl_aDimCode); }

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

    // Not owned. A map that is freed clears every reference to itself.
    TEchoMapItems* SiblingEchoMapItems() const { return FSiblingEchoMapItems; }
    void SetSiblingEchoMapItems(TEchoMapItems* value);
    TEchoMapWinInfo* EchoMapWinInfo() const { return FEchoMapWinInfo.get(); }
    void SetEchoMapWinInfo(const TEchoMapWinInfo* value);

    TEchoMapItem* GetMinItemBy(TEchoMapItemsFGSettings aWhichValue) const;
    TEchoMapItem* GetMaxItemBy(TEchoMapItemsFGSettings aWhichValue) const;

    bool RefreshFlag() const { return FRefreshFlag; }
    void SetRefreshFlag();
    void ClearRefreshFlag();
    void RegisterLink(TEchoMapItemsEventLinks* aEventLink) { FEventLinks.Add(aEventLink); }
    void UnRegisterLink(TEchoMapItemsEventLinks* aEventLink) { FEventLinks.Remove(aEventLink); }

    bool Assign(const TPersistent* Source) override;
    void Update(TMyCollectionItem* item) override;

protected:
    void Notify(TMyCollectionItem* item, TCollectionNotification action) override;
    void DoBeginUpdate() override;
    void DoEndUpdate() override;
    void DoChanged() override;
    virtual bool InitNewItem(TEchoMapItem* item);

private:
    template <class F>
    void InBracket(F fn)
    {
        BeginUpdate();
        fn();
        EndUpdate();
    }
    TEchoMapItem* Fill(TEchoMapItem* item, double aDistValue, const QString& aDistValueUnitStr,
                       uint8_t aDistValueUnitCode, double aAmplValue, const QString& aAmplValueUnitStr,
                       uint8_t aAmplValueUnitCode, uint16_t aADValue);
    void ReferenceSibling(TEchoMapItems* value);
    // A copy of another list's sample appended with one change notice.
    void AppendCopyOf(const TEchoMapItem* aOther, TDateTime aNow);
    // AddCopiesOf by moving the other map's samples over; it is left empty.
    void TakeSamplesOf(TEchoMapItems* aOther);

    TEventLinkList<TEchoMapItemsEventLinks> FEventLinks;
    bool FUplDwlChecked = true;
    bool FEnabled = true;
    bool FModified = false;
    bool FAutoUnitByUnitCodeOn = false;
    TColumnUnits<TEchoMapItems> FUnits;
    double FSampleTimeInUSec = 0;
    double FOneSampleDistanceValue = 1.0;
    uint8_t FOneSampleDistanceValueUnitCode = 0;
    bool FOneSampleDistValid = false;
    int32_t FIndexOfSampleAtZeroDistance = -1;
    TEchoMapItems* FSiblingEchoMapItems = nullptr;
    std::vector<TEchoMapItems*> FReferencedBy; // maps whose sibling is this one
    std::unique_ptr<TEchoMapWinInfo> FEchoMapWinInfo;
    bool FRefreshFlag = false;
    bool FSamplesMoveOnAssign = false;
    QPointer<TCustomUnitCodeTableComp> FUnitCodeToUnitStrConverter;
};
