#pragma once
// The threshold curve drawn over an echo map. A point may stand for a
// threshold setting point: it then shares that point's lock. A setting point
// that goes away unlinks its map points first, so none keeps a freed point.
#include "tables/EchoMapItems.h"
#include "tables/ThresholdSettingsItems.h"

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
    double AmplValue() const { return FAmplValue; }
    void SetAmplValue(double v);
    double DistValue() const { return FDistValue; }
    void SetDistValue(double v);
    bool DistValueValid() const { return FDistValueValid; }
    void SetDistValueValid(bool v) { Set(FDistValueValid, v); }
    const QString& AmplUnitStr() const { return FAmplValueUnitStr; }
    void SetAmplUnitStr(const QString& v);
    uint8_t AmplUnitCode() const { return FAmplValueUnitCode; }
    void SetAmplUnitCode(uint8_t v);
    const QString& DistUnitStr() const { return FDistValueUnitStr; }
    void SetDistUnitStr(const QString& v);
    uint8_t DistUnitCode() const { return FDistValueUnitCode; }
    void SetDistUnitCode(uint8_t v);
    void SetDistUnit(const QString& aDistUnitStr, uint8_t aDistUnitCode);
    void SetAmplUnit(const QString& aAmplUnitStr, uint8_t aAmplUnitCode);
    TThresholdSettingsItem* ThresholdSettingsItem() const { return FThresholdSettingsItem; }
    void SetThresholdSettingsItem(TThresholdSettingsItem* value);
    int32_t ThreholdSettingsItemID() const { return FThreholdSettingsItemID; }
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
    void SetLocked(bool v);

    bool IsThisXValueInLimit(double aXValue) const;
    bool IsThisYValueInLimit(double aYValue) const;
    bool IsThisValuesInLimit(double aXValue, double aYValue) const { return IsThisXValueInLimit(aXValue) && IsThisYValueInLimit(aYValue); }
    bool IsXAxisMovable() const;
    bool IsYAxisMovable() const;

protected:
    bool AssignTo(TPersistent* dest) const override;
    void Init() override;
    void SetValueOkValid(bool value) override;
    bool GetValueOkValid() const override { return TBaseItem::GetValueOkValid() && FDistValueValid; }
    void DoAutoUnitStrByUnitCodeOnChange(bool newValue) override;

private:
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
    double FAmplValue = 0;
    double FDistValue = 0;
    bool FDistValueValid = false;
    QString FAmplValueUnitStr;
    uint8_t FAmplValueUnitCode = 0;
    QString FDistValueUnitStr;
    uint8_t FDistValueUnitCode = 0;
    TThresholdSettingsItem* FThresholdSettingsItem = nullptr;
    std::unique_ptr<TThresholdSettingsItemEventLink> FThresholdSettingsItemEventLink;
    int32_t FThreholdSettingsItemID = -1;
    bool FEditableThisPoint = false;
    double FXAxisMovableMinValue = -1.0;
    double FXAxisMovableMaxValue = -1.0;
    bool FXAxisCheckOn = false;
    double FYAxisMovableMinValue = -1.0;
    double FYAxisMovableMaxValue = -1.0;
    bool FYAxisCheckOn = false;
    bool FLockedOn = false;
};

enum TThresholdMapItemsFGSettings { tHMIF_ByADInc, tHMIF_ByDist, tHMIF_ByAmpl };

using TThresholdMapItemsItemChangedEvent = std::function<void(TObject* Sender, TThresholdMapItem* Item)>;
using TThresholdMapItemsItemDelEvent = std::function<void(TObject* Sender, TThresholdMapItem* DeleteItem)>;
using TThresholdMapItemsRefreshFlagChangedEvent = std::function<void(TObject* Sender, bool RefreshFlagState)>;

class TThresholdMapItemsEventLinks : public TBaseEventLink {
public:
    using TBaseEventLink::TBaseEventLink;
    TThresholdMapItemsItemChangedEvent OnItemChanged;
    TThresholdMapItemsItemChangedEvent OnItemAdd;
    TThresholdMapItemsItemDelEvent OnItemDel;
    TNotifyEvent OnSetRefreshFlag;
    TNotifyEvent OnClearRefreshFlag;
    TThresholdMapItemsRefreshFlagChangedEvent OnRefreshFlagChanged;
};

class TThresholdMapItems : public TTypedCollection<TThresholdMapItem, TBaseItems>, public TUnitCodeTableSource {
public:
    explicit TThresholdMapItems(TPersistent* owner = nullptr);

    TThresholdMapItemsItemChangedEvent OnItemChanged;
    TThresholdMapItemsItemChangedEvent OnItemAdd;
    TThresholdMapItemsItemDelEvent OnItemDel;
    TNotifyEvent OnChanged;
    TNotifyEvent OnEnabledStateChanged;
    TNotifyEvent OnBeginUpdate;
    TNotifyEvent OnEndUpdate;
    TNotifyEvent OnSetRefreshFlag;
    TNotifyEvent OnClearRefreshFlag;
    TThresholdMapItemsRefreshFlagChangedEvent OnRefreshFlagChanged;

    TThresholdMapItem* Add();
    TThresholdMapItem* Insert(int aIndex);
    bool AddFromOtherItem(const TThresholdMapItem* aOtherItem);
    bool DelItem(int aIndex) { return Delete(aIndex); }
    void DelAllItems();
    void DelAllNotVisibleItems();
    void MoveItemUp(TThresholdMapItem* aWhichItem, uint16_t aStepUp);
    void MoveItemDown(TThresholdMapItem* aWhichItem, uint16_t aStepDown);
    TThresholdMapItem* AddNewItem(double aDistValue, const QString& aDistValueUnitStr, uint8_t aDistValueUnitCode,
                                  double aAmplValue, const QString& aAmplValueUnitStr, uint8_t aAmplValueUnitCode,
                                  uint16_t aADValue, TThresholdSettingsItem* aThresholdSettingsItem, int32_t aGroupID,
                                  int32_t aTypeID, bool aEditableThisPoint, bool aLocked);
    TThresholdMapItem* AddNewItem(double aDistValue, uint8_t aDistValueUnitCode, double aAmplValue,
                                  uint8_t aAmplValueUnitCode);
    TThresholdMapItem* AddNewItem(double aDistValue, const QString& aDistValueUnitStr, double aAmplValue,
                                  const QString& aAmplValueUnitStr);
    TThresholdMapItem* AddNewItem(double aDistValue, double aAmplValue);
    TThresholdMapItem* AddNewItem(uint16_t aADValue, double aDistValue, double aAmplValue,
                                  TThresholdSettingsItem* aThresholdSettingsItem);
    TThresholdMapItem* InsertNewItem(int aIndex, double aDistValue, const QString& aDistValueUnitStr,
                                     uint8_t aDistValueUnitCode, double aAmplValue, const QString& aAmplValueUnitStr,
                                     uint8_t aAmplValueUnitCode, uint16_t aADValue,
                                     TThresholdSettingsItem* aThresholdSettingsItem, int32_t aGroupID, int32_t aTypeID,
                                     bool aEditableThisPoint, bool aLocked);
    bool UpdateItem(int aIndex, double aDistValue, const QString& aDistValueUnitStr, uint8_t aDistValueUnitCode,
                    double aAmplValue, const QString& aAmplValueUnitStr, uint8_t aAmplValueUnitCode);
    TThresholdMapItem* InsertNewItem(int aIndex, double aDistValue, double aAmplValue);
    TThresholdMapItem* InsertNewItem(int aIndex, uint16_t aADValue, double aDistValue, double aAmplValue);
    bool UpdateItem(int aIndex, double aDistValue, uint8_t aDistValueUnitCode, double aAmplValue,
                    uint8_t aAmplValueUnitCode);
    bool UpdateItem(int aIndex, double aDistValue, const QString& aDistValueUnitStr, double aAmplValue,
                    const QString& aAmplValueUnitStr);
    bool UpdateItem(int aIndex, double aDistValue, double aAmplValue);
    TThresholdMapItem* GetItemByGroupIDAndTypeID(int32_t aGroupID, int32_t aTypeID) const;
    TThresholdMapItem* GetMinItemBy(TThresholdMapItemsFGSettings aWhichValue) const;
    TThresholdMapItem* GetMaxItemBy(TThresholdMapItemsFGSettings aWhichValue) const;
    void SetAllItemLocked(bool aLockedValue, int32_t aGroupID, int32_t aTypeID);
    double GetSampleAtZeroDistance() const;

    int32_t TresholdMapID() const { return FTresholdMapID; }
    void SetTresholdMapID(int32_t v) { SetNotified(FTresholdMapID, v); }
    const QString& CaptionName() const { return FCaptionName; }
    void SetCaptionName(const QString& v) { SetNotified(FCaptionName, v); }
    bool UplDwlChecked() const { return FUplDwlChecked; }
    void SetUplDwlChecked(bool v) { SetNotified(FUplDwlChecked, v); }
    bool ShowInhibitItems() const { return FShowInhibitItems; }
    void SetShowInhibitItems(bool v) { SetNotified(FShowInhibitItems, v); }
    bool Enabled() const { return FEnabled; }
    virtual void SetEnabled(bool value);
    bool Modified() const { return FModified; }
    void SetModified(bool v) { FModified = v; }
    bool AutoUnitDimByUnitCode() const { return FAutoUnitByUnitCodeOn; }
    void SetAutoUnitDimByUnitCode(bool value);
    TCustomUnitCodeTableComp* UnitCodeTableComp() const override { return FUnitCodeToUnitStrConverter.data(); }
    void SetUnitCodeTableComp(TCustomUnitCodeTableComp* value) { FUnitCodeToUnitStrConverter = value; }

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

    bool RefreshFlag() const { return FRefreshFlag; }
    void SetRefreshFlag();
    void ClearRefreshFlag();
    void RegisterLink(TThresholdMapItemsEventLinks* aEventLink) { FEventLinks.Add(aEventLink); }
    void UnRegisterLink(TThresholdMapItemsEventLinks* aEventLink) { FEventLinks.Remove(aEventLink); }

    bool Assign(const TPersistent* Source) override;
    void Update(TMyCollectionItem* item) override;

protected:
    void Notify(TMyCollectionItem* item, TCollectionNotification action) override;
    void DoBeginUpdate() override;
    void DoEndUpdate() override;
    void DoChanged() override;
    int CompareItems(const TMyCollectionItem* a, const TMyCollectionItem* b) const override;
    virtual bool InitNewItem(TThresholdMapItem* item);

private:
    template <class T>
    void SetNotified(T& f, const T& v)
    {
        if (f == v)
            return;
        f = v;
        Update(nullptr);
    }
    void SetRefresh(bool value);

    TEventLinkList<TThresholdMapItemsEventLinks> FEventLinks;
    int32_t FTresholdMapID = 0;
    QString FCaptionName;
    bool FUplDwlChecked = true;
    bool FEnabled = true;
    bool FShowInhibitItems = true;
    bool FModified = false;
    bool FAutoUnitByUnitCodeOn = false;
    TColumnUnits<TThresholdMapItems> FUnits;
    double FSampleTimeInUSec = 0;
    double FOneSampleDistanceValue = 1.0;
    uint8_t FOneSampleDistanceValueUnitCode = 0;
    bool FOneSampleDistValid = false;
    int32_t FIndexOfSampleAtZeroDistance = -1;
    bool FRefreshFlag = false;
    QPointer<TCustomUnitCodeTableComp> FUnitCodeToUnitStrConverter;
};
