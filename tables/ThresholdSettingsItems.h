#pragma once
// Setting points of a device's threshold curve (main threshold and mask):
// values in AD increments and coarse steps with min/max limits, the list of
// points of one threshold and the component that writes it as an XML block.
#include "core/BaseItem.h"
#include "tables/EchoListItems.h"
#include "tables/LinkedTableItems.h"

#include <pugixml.hpp>

class TThresholdSettingsItems;

class TThresholdSettingsItemEventLink : public TBaseItemEventLink {
public:
    using TBaseItemEventLink::TBaseItemEventLink;
};

// One limit pair; a bound applies only while its check flag is on.
template <class T>
struct TThresholdLimit {
    T Max{};
    bool MaxCheckOn = false;
    T Min{};
    bool MinCheckOn = false;
    bool operator==(const TThresholdLimit&) const = default;
    // Maximum first: with Min above Max nothing passes and clamping gives Max
    // for values above it and Min for all others.
    bool Test(T& v, bool clamp) const
    {
        const T* broken = nullptr;
        if (MaxCheckOn && v > Max)
            broken = &Max;
        else if (MinCheckOn && v < Min)
            broken = &Min;
        if (!broken)
            return true;
        if (clamp)
            v = *broken;
        return clamp;
    }
};

class TThresholdSettingsItem : public TLinkedTableItem<TThresholdSettingsItemEventLink> {
public:
    explicit TThresholdSettingsItem(TMyCollection* collection);
    ~TThresholdSettingsItem() override;

    int32_t Tag() const { return FTag; }
    void SetTag(int32_t v) { Set(FTag, v); }
    int32_t TSItemID() const { return FTSItemID; }
    void SetTSItemID(int32_t v) { Set(FTSItemID, v); }
    bool Enabled() const { return FEnabled; }
    void SetEnabled(bool v);
    const QString& CaptionName() const { return FCaptionName; }
    void SetCaptionName(const QString& v) { Set(FCaptionName, v); }
    bool Modified() const { return FModified; }
    void SetModified(bool v) { Set(FModified, v); }
    bool DownloadedOk() const { return FDownloadedOk; }
    void SetDownloadedOk(bool v) { Set(FDownloadedOk, v); }
    bool Locked() const { return FLockedOn; }
    void SetLocked(bool v) { Set(FLockedOn, v); }
    uint16_t ADCValue() const { return FADC_Value; }
    void SetADCValue(uint16_t v) { SetLimited(FADC_Value, v, ADC_Value); }
    uint16_t DevADCValue() const { return FDevADC_Value; }
    void SetDevADCValue(uint16_t v) { SetLimited(FDevADC_Value, v, DevADC_Value); }
    int32_t ADCOffset() const { return FADC_OffsetValue; }
    void SetADCOffset(int32_t v) { SetLimited(FADC_OffsetValue, v, ADC_OffsetValue); }
    double AmplValue() const { return FAmplValue; }
    void SetAmplValue(double v) { SetLimited(FAmplValue, v, AmplValueLimit); }
    uint8_t AmplValueUnitCode() const { return FAmplValueUnitCode; }
    void SetAmplValueUnitCode(uint8_t v) { Set(FAmplValueUnitCode, v); }
    const QString& AmplValueUnitStr() const { return FAmplValueUnitStr; }
    void SetAmplValueUnitStr(const QString& v) { Set(FAmplValueUnitStr, v); }
    uint16_t DistCoarse() const { return FDistCoarseValue; }
    void SetDistCoarse(uint16_t v) { SetLimited(FDistCoarseValue, v, DistCoarseValue); }
    uint16_t WidthCoarse() const { return FWidthCoarseValue; }
    void SetWidthCoarse(uint16_t v) { SetLimited(FWidthCoarseValue, v, WidthCoarseValue); }
    double DistValue() const { return FDistValue; }
    void SetDistValue(double v) { SetLimited(FDistValue, v, DistValueLimit); }
    uint8_t DistValueUnitCode() const { return FDistValueUnitCode; }
    void SetDistValueUnitCode(uint8_t v) { Set(FDistValueUnitCode, v); }
    const QString& DistValueUnitStr() const { return FDistValueUnitStr; }
    void SetDistValueUnitStr(const QString& v) { Set(FDistValueUnitStr, v); }
    double DistWidthValue() const { return FDistWidthValue; }
    void SetDistWidthValue(double v) { SetLimited(FDistWidthValue, v, DistWidthValueLimit); }
    int32_t ThGroupID() const { return FThGroupID; }
    void SetThGroupID(int32_t v) { Set(FThGroupID, v); }

    // The eight limit pairs (fields Max_X, Max_XCheckOn, Min_X, Min_XCheckOn).
    const TThresholdLimit<uint16_t>& Limit_ADC_Value() const { return ADC_Value; }
    const TThresholdLimit<uint16_t>& Limit_DevADC_Value() const { return DevADC_Value; }
    const TThresholdLimit<int32_t>& Limit_ADC_OffsetValue() const { return ADC_OffsetValue; }
    const TThresholdLimit<double>& Limit_AmplValue() const { return AmplValueLimit; }
    const TThresholdLimit<uint16_t>& Limit_DistCoarseValue() const { return DistCoarseValue; }
    const TThresholdLimit<uint16_t>& Limit_WidthCoarseValue() const { return WidthCoarseValue; }
    const TThresholdLimit<double>& Limit_DistValue() const { return DistValueLimit; }
    const TThresholdLimit<double>& Limit_DistWidthValue() const { return DistWidthValueLimit; }
    void SetLimit_ADC_Value(const TThresholdLimit<uint16_t>& v) { Set(ADC_Value, v); }
    void SetLimit_DevADC_Value(const TThresholdLimit<uint16_t>& v) { Set(DevADC_Value, v); }
    void SetLimit_ADC_OffsetValue(const TThresholdLimit<int32_t>& v) { Set(ADC_OffsetValue, v); }
    void SetLimit_AmplValue(const TThresholdLimit<double>& v) { Set(AmplValueLimit, v); }
    void SetLimit_DistCoarseValue(const TThresholdLimit<uint16_t>& v) { Set(DistCoarseValue, v); }
    void SetLimit_WidthCoarseValue(const TThresholdLimit<uint16_t>& v) { Set(WidthCoarseValue, v); }
    void SetLimit_DistValue(const TThresholdLimit<double>& v) { Set(DistValueLimit, v); }
    void SetLimit_DistWidthValue(const TThresholdLimit<double>& v) { Set(DistWidthValueLimit, v); }

    bool SelfCheckValidityAndSetValidityTo(bool aSetValidValue, bool aTruncTo);
    uint16_t GetAdcValueWithOffset() const { return uint16_t(FADC_Value + uint16_t(FADC_OffsetValue)); }
    uint16_t GetAdcValueWithoutOffset() const { return uint16_t(FADC_Value - uint16_t(FADC_OffsetValue)); }

protected:
    bool AssignTo(TPersistent* dest) const override;
    void Init() override;
    void SelectionChanged() override;

private:
    template <class T>
    void Set(T& f, const T& v)
    {
        if (f == v)
            return;
        f = v;
        DoChanged(false);
    }
    template <class T>
    void SetLimited(T& f, T v, const TThresholdLimit<T>& limit)
    {
        if (f == v || !limit.Test(v, false))
            return;
        f = v;
        DoChanged(false);
    }

    int32_t FTag = -1;
    int32_t FTSItemID = -1;
    bool FEnabled = false;
    QString FCaptionName;
    bool FModified = false;
    bool FDownloadedOk = false;
    bool FLockedOn = false;
    uint16_t FADC_Value = 0;
    uint16_t FDevADC_Value = 0;
    int32_t FADC_OffsetValue = 0;
    double FAmplValue = 0;
    uint8_t FAmplValueUnitCode = 0;
    QString FAmplValueUnitStr;
    uint16_t FDistCoarseValue = 0;
    uint16_t FWidthCoarseValue = 0;
    double FDistValue = 0;
    uint8_t FDistValueUnitCode = 45;
    QString FDistValueUnitStr = QStringLiteral("m");
    double FDistWidthValue = 0;
    int32_t FThGroupID = -1;
    TThresholdLimit<uint16_t> ADC_Value;
    TThresholdLimit<uint16_t> DevADC_Value;
    TThresholdLimit<int32_t> ADC_OffsetValue;
    TThresholdLimit<double> AmplValueLimit;
    TThresholdLimit<uint16_t> DistCoarseValue;
    TThresholdLimit<uint16_t> WidthCoarseValue;
    TThresholdLimit<double> DistValueLimit;
    TThresholdLimit<double> DistWidthValueLimit;
};

using TThresholdSettingsItemsItemChangedEvent = std::function<void(TObject* Sender, TThresholdSettingsItem* Item)>;
using TThresholdSettingsItemsItemDelEvent = std::function<void(TObject* Sender, TThresholdSettingsItem* DeleteItem)>;
using TThresholdSettingsItemsItemSelectedEvent = std::function<void(TObject* Sender, TThresholdSettingsItem* SelectedItem)>;

class TThresholdSettingsItemsEventLink : public TBaseEventLink {
public:
    using TBaseEventLink::TBaseEventLink;
    TThresholdSettingsItemsItemChangedEvent OnItemChanged;
    TThresholdSettingsItemsItemChangedEvent OnItemAdd;
    TThresholdSettingsItemsItemDelEvent OnItemDel;
    TThresholdSettingsItemsItemSelectedEvent OnSelectedItem;
};

class TThresholdSettingsItems : public TLinkedTableItems<TThresholdSettingsItem, TThresholdSettingsItemsEventLink> {
public:
    explicit TThresholdSettingsItems(TPersistent* owner = nullptr);

    TThresholdSettingsItem* StartPoint() const { return GetItem(0); }
    TThresholdSettingsItem* MidPoint() const { return GetItem(1); }
    TThresholdSettingsItem* EndPoint() const { return GetItem(Count() - 1); }
    TThresholdSettingsItem* Add();
    bool AddFromOtherItem(const TThresholdSettingsItem* aOtherItem);
    bool CopyFromOtherItem(const TThresholdSettingsItem* aOtherItem);
    bool Delete(int aIndex);
    bool DelItem(int aIndex) { return Delete(aIndex); }
    void DelAllItems();
    void DelAllSelectedItems();
    bool IsFull() const;
    bool IsEmpty() const;
    bool IsReallyEmpty() const { return Count() == 0; }
    bool IsMinimalSize() const { return FItemMinCount > 0 && Count() == FItemMinCount; }
    bool IsItemAddingEnabled() const { return FItemAddingEnabled && !IsFull(); }
    bool ItemAddingEnabled() const { return FItemAddingEnabled; }
    void LockAddingNewItem() { FItemAddingEnabled = false; }
    void UnLockAddingNewItem() { FItemAddingEnabled = true; }
    int32_t MaxItemCount() const { return FItemMaxCount; }
    void SetMaxItemCount(int32_t value);
    int32_t MinItemCount() const { return FItemMinCount; }
    void SetMinItemCount(int32_t value);
    int ItemCountSize() const { return Count(); }
    void SetItemCountSize(int n);

    TThresholdSettingsItem* AddNewItem(int32_t aTSItemID, bool aEnabled, const QString& aCaptionName, int32_t aThGroupID);
    TThresholdSettingsItem* InsertNewItem(int aIndex, int32_t aTSItemID, bool aEnabled, const QString& aCaptionName,
                                          int32_t aThGroupID);
    TThresholdSettingsItem* FoundItemByTSItemID(int32_t aTSItemID) const;
    TThresholdSettingsItem* FoundItemByCaptionName(const QString& aCaptionName) const;
    bool IsAnyItemModified() const;
    bool IsAllItemDownloadedOk() const;
    bool IsUsedItemCountMax() const;
    void SetAllItemModifyState(bool aValue);
    void SetAllItemDownloadedOkState(bool aValue);
    void SetAllItemLocked(bool aValue);
    bool SetTHItemValuesTo(int32_t aTSItemID, uint16_t aADCValue, uint16_t aDevADCValue, uint16_t aDistCoarse,
                           uint16_t aWidthCoarse, double aDistValue, uint8_t aDistValueUnitCode,
                           const QString& aDistValueUnitStr, double aDistWidthValue, bool aValueValid, bool aEnabled,
                           int32_t aADCOffsetValue);
    bool SetTHItemValuesTo(const QString& aCaptionName, uint16_t aADCValue, uint16_t aDevADCValue,
                           uint16_t aDistCoarse, uint16_t aWidthCoarse, double aDistValue, uint8_t aDistValueUnitCode,
                           const QString& aDistValueUnitStr, double aDistWidthValue, bool aValueValid, bool aEnabled,
                           int32_t aADCOffsetValue);
    bool SetTHItemValuesTo(int32_t aTSItemID, uint16_t aADCValue, uint16_t aDevADCValue, uint16_t aDistCoarse,
                           uint16_t aWidthCoarse, bool aValueValid, bool aEnabled, int32_t aADCOffsetValue);
    bool SetTHItemValuesTo(const QString& aCaptionName, uint16_t aADCValue, uint16_t aDevADCValue,
                           uint16_t aDistCoarse, uint16_t aWidthCoarse, bool aValueValid, bool aEnabled,
                           int32_t aADCOffsetValue);
    bool SetTHItemValidStateTo(int32_t aTSItemID, bool aValueValid);
    bool SetTHItemValidStateTo(const QString& aCaptionName, bool aValueValid);
    bool SetTHItemMaxMinValues(int32_t aTSItemID, const TThresholdLimit<uint16_t>& aADC,
                               const TThresholdLimit<uint16_t>& aDistCoarse, const TThresholdLimit<double>& aDist);
    bool SetTHItemMaxMinValues(const QString& aCaptionName, const TThresholdLimit<uint16_t>& aADC,
                               const TThresholdLimit<uint16_t>& aDistCoarse, const TThresholdLimit<double>& aDist);
    TThresholdSettingsItem* ReInitAndOrAddItem(uint16_t aDistCoarse, uint16_t aADCValue, uint16_t aWidthCoarse,
                                               double aDistValue);
    void SetAllItemADCOffsetValueTo(int32_t aNewOffsetValue, bool aOnlyEnabled);

    bool Assign(const TPersistent* Source) override;
    virtual void ItemSelected(TThresholdSettingsItem* item);

protected:
    int CompareItems(const TMyCollectionItem* a, const TMyCollectionItem* b) const override;
    virtual bool InitNewItem(TThresholdSettingsItem* item);

private:
    bool AdmitsID(int32_t aTSItemID) const;
    TThresholdSettingsItem* Setup(TThresholdSettingsItem* item, int32_t aTSItemID, bool aEnabled,
                                  const QString& aCaptionName, int32_t aThGroupID);
    bool SetValues(TThresholdSettingsItem* item, bool byID, uint16_t aADCValue, uint16_t aDevADCValue,
                   uint16_t aDistCoarse, uint16_t aWidthCoarse, double aDistValue, uint8_t aDistValueUnitCode,
                   const QString& aDistValueUnitStr, double aDistWidthValue, bool aValueValid, bool aEnabled,
                   int32_t aADCOffsetValue);

    int32_t FItemMaxCount = -1;
    int32_t FItemMinCount = -1;
    bool FItemAddingEnabled = true;
};

class TThresholdSettings : public TMyComponent {
public:
    explicit TThresholdSettings(QObject* owner = nullptr);
    ~TThresholdSettings() override;

    TNotifyEvent OnChanged;
    TThresholdSettingsItems* ThresholdSettingsItems() const { return FThresholdSettingsItems.get(); }
    void SetThresholdSettingsItems(const TThresholdSettingsItems* value);
    bool Valid() const { return FValid; }
    void SetValid(bool v) { FValid = v; }
    int32_t MinADAmplValue() const { return FMinADAmplValue; }
    void SetMinADAmplValue(int32_t v) { FMinADAmplValue = v; }
    int32_t MaxADAmplValue() const { return FMaxADAmplValue; }
    void SetMaxADAmplValue(int32_t v) { FMaxADAmplValue = v; }
    int32_t AktLoadedItemCount() const { return FAktLoadedItemCount; }
    bool Enabled() const { return FThresholdSettingsItems && FThresholdSettingsItems->Enabled(); }
    void SetEnabled(bool v) { FThresholdSettingsItems->SetEnabled(v); }

    void BeginUpdate();
    void EndUpdate();
    bool Assign(const TPersistent* Source) override;
    bool AddOffsetValueToAllItemADAmpl(int32_t aNewOffsetValue);

    bool GetThresholdSettingsItemsValuesInXmlNode(pugi::xml_node aXmlRootItem, const TThresholdSettingsItems* aSaveItems) const;
    bool LoadThresholdSettingsItemsValuesFromXmlNode(pugi::xml_node aXmlRootItem, TThresholdSettingsItems* aLoadItems,
                                                     bool aCopyDataToDirect);
    static bool AddThresholdSettingsItemToXMLNode(const TThresholdSettingsItem* aItem, pugi::xml_node aParent);
    static bool GetThresholdSettingsItemFromXMLNode(pugi::xml_node aNode, TThresholdSettingsItem* aTarget);
    // The same, refusing a point with a value that is no number of its kind or
    // that the point's own limits refuse; aWhy names the point and the value.
    static bool GetThresholdSettingsItemFromXMLNode(pugi::xml_node aNode, TThresholdSettingsItem* aTarget,
                                                    QString* aWhy);
    // Why the last block read failed, when a value of the file was refused.
    const QString& LastLoadError() const { return FLastLoadError; }

private:
    void DoChangeNotice();

    std::unique_ptr<TThresholdSettingsItems> FThresholdSettingsItems;
    bool FValid = false;
    int32_t FUpdateCount = 0;
    bool FChanged = false;
    bool FThresholdSettingsChanged = false;
    int32_t FMinADAmplValue = 0;
    int32_t FMaxADAmplValue = 4096;
    int32_t FAktLoadedItemCount = 0;
    QString FLastLoadError;
};
