#pragma once
// All echo data of one device: echo list, four echo maps, threshold map and
// interface threshold map, info parameters and the measured distance; the
// link to the device's threshold-curve descriptor; the echo-map file (".dat")
// and the CSV export.
#include "tables/EchoListItems.h"
#include "tables/EchoMapsItems.h"
#include "tables/EchomapInfoParams.h"
#include "tables/ThresholdCurveDescriptorSettings.h"
#include "tables/ThresholdMapItems.h"

#include <QIODevice>
#include <QPointer>

using TEInfoSHVersionType = TTCDSHVersionType;
using TEchoInfoSHProgressEvent = std::function<void(TObject* Sender, int32_t TotalSize, int32_t ProgressPoz)>;
using TEchoInfoSHLoadSavedCompleteEvent = std::function<void(TObject* Sender, int32_t NumberOfItems)>;
using TEchoInfoSHRefreshFlagChangedEvent = std::function<void(TObject* Sender, bool RefreshFlag)>;
using TEchoInfoSHAddAdditionalDataInfoToXMLNodeEvent = std::function<bool(TObject* Sender, pugi::xml_node aXMLNodeRoot)>;
using TEchoInfoSHReadAdditionalDataInfoFromXMLNodeEvent = std::function<bool(TObject* Sender, pugi::xml_node aXMLNodeRoot)>;
using TEchoInfoSHApplyThresholdCurveDescriptorSettingsToEvent = std::function<bool(TObject* Sender)>;

// Why the last load failed (the load result itself is 0 on any failure).
enum class TEchoInfoSHLoadError {
    None, NoStream, ParseError, NotEchoMapFile, CRCError, HeaderRefused, BadBlock, DeviceTypeMismatch
};

// What a load that succeeded left out: where (the line, 0 for none) and why.
struct TEchoInfoSHLoadNote {
    int Line = 0;
    QString Why;
};

class TEchoInfoSHEventLink : public TBaseEventLink {
public:
    using TBaseEventLink::TBaseEventLink;
    TNotifyEvent OnParamInfoChanged;
    TNotifyEvent OnSetRefreshFlag;
    TNotifyEvent OnClearRefreshFlag;
    TEchoInfoSHRefreshFlagChangedEvent OnRefreshFlagChanged;
    TNotifyEvent OnStartReCalcThreholdMaps;
    TNotifyEvent OnEndReCalcThresholdMaps;
    TEchoInfoSHApplyThresholdCurveDescriptorSettingsToEvent OnApplyThresholdCurveDescriptorSettingsTo;
};

class TEchoInfoStorageHolder : public TMyComponent {
public:
    explicit TEchoInfoStorageHolder(QObject* owner = nullptr);
    ~TEchoInfoStorageHolder() override;

    TNotifyEvent OnParamInfoChanged;
    TNotifyEvent OnSetRefreshFlag;
    TNotifyEvent OnClearRefreshFlag;
    TEchoInfoSHRefreshFlagChangedEvent OnRefreshFlagChanged;
    TNotifyEvent OnStartReCalcThreholdMaps;
    TNotifyEvent OnEndReCalcThresholdMaps;
    TEchoInfoSHApplyThresholdCurveDescriptorSettingsToEvent OnApplyThresholdCurveDescriptorSettingsTo;
    TNotifyEvent OnLoadStart;
    TEchoInfoSHProgressEvent OnLoadProgress;
    TEchoInfoSHLoadSavedCompleteEvent OnLoadComplete;
    TNotifyEvent OnSaveStart;
    TEchoInfoSHProgressEvent OnSaveProgress;
    TEchoInfoSHLoadSavedCompleteEvent OnSaveComplete;
    TEchoInfoSHAddAdditionalDataInfoToXMLNodeEvent OnAddExtendedDataToXMLHeader;
    TEchoInfoSHReadAdditionalDataInfoFromXMLNodeEvent OnEndReadExtendedDataFromXMLHeader;

    virtual TEInfoSHVersionType GetModuleVersion() const { return { 4, 7, 0, 0 }; }
    QString ModuleVersionStr() const { return ModuleVersionText(GetModuleVersion()); }
    QString LastLoadedModuleVersionStr() const { return ModuleVersionText(FLastLoadedModuleVersion); }
    bool LastLoadedCRCIsError() const { return FLastLoadedCRCIsError; }
    TEchoInfoSHLoadError LastLoadError() const { return FLastLoadError; }
    // Why the last load failed, naming the file where one was read; empty after a load that succeeded.
    QString LastLoadErrorText() const;
    // Why the last load refused a value of the file named: the file, the line
    // (where the value stands in plain text) and the value; empty otherwise.
    QString LoadErrorText(const QString& fileName) const;
    // What the last load that succeeded skipped (a sibling item with a number
    // missing or not read, or all of them when their count does not read), one
    // line each with the file and the line; empty when nothing.
    QString LastLoadSkippedText() const;

    TEchoListItems* EchoList() const { return FEchoListItems.get(); }
    TEchoMapsItems* EchoMaps() const { return FEchoMapsItems.get(); }
    TEchoMapItems* EchoMapAt(int index) const;
    TEchoMapItems* EchoMap() const { return EchoMapAt(0); }
    TEchoMapItems* LFEchoMap() const { return EchoMapAt(0); }
    TEchoMapItems* SFEchoMap() const { return EchoMapAt(1); }
    TEchoMapItems* LWEchoMap() const { return EchoMapAt(2); }
    TEchoMapItems* SWEchoMap() const { return EchoMapAt(3); }
    TEchoMapsItem* EchoMapsItemAt(int index) const { return FEchoMapsItems->GetItem(index); }
    TThresholdMapItems* ThresholdMap() const { return FThresholdMapItems.get(); }
    TThresholdMapItems* InterfaceThresholdMap() const { return FInterfaceThresholdMapItems.get(); }
    TEchoMapInfoParameters* EchoMapParamInfos() const { return FEchoMapInfoParameters.get(); }
    TEchoMapInfoParamItems* EchoInfoParameters() const { return FEchoMapInfoParameters->EchoMapInfoParameters(); }

    TCustomUnitCodeTableComp* UnitCodeTableComp() const { return FUnitCodeToUnitStrConverter.data(); }
    void SetUnitCodeTableComp(TCustomUnitCodeTableComp* value);
    TEchoMapParamSource* ParameterHolder() const { return FParameterHolder; }
    // aTable: the parameter model's unit table, adopted when the holder has none.
    void SetParameterHolder(TEchoMapParamSource* value, TCustomUnitCodeTableComp* aTable = nullptr);
    // Not owned and not watched: whoever frees the descriptor clears this link first.
    TBaseThresholdCurveDescriptorSettings* ThresholdCurveDescriptorSettings() const { return FThresholdCurveDescriptorSettings; }
    void SetThresholdCurveDescriptorSettings(TBaseThresholdCurveDescriptorSettings* v) { FThresholdCurveDescriptorSettings = v; }
    // Whether the descriptor holds a curve the device or a file gave: until
    // then its points hold no values of the device's.
    bool ThresholdCurveKnown() const { return FThresholdCurveDescriptorSettings && FThresholdCurveDescriptorSettings->Valid(); }
    // The device type code of the device this holder belongs to; -1 for a
    // holder of no device (the offline viewer). A file of another device type
    // is refused before it can overwrite the device's descriptor.
    void SetDeviceTypeID(int32_t v) { FDeviceTypeID = v; }

    double MDistValue() const { return FMDistValue; }
    void SetMDistValue(double v) { FMDistValue = v; }
    bool MDistValueValid() const { return FMDistValueValid; }
    void SetMDistValueValid(bool v) { FMDistValueValid = v; }
    const QString& MDistValueUnitStr() const { return FMDistValueUnitStr; }
    void SetMDistValueUnitStr(const QString& v) { FMDistValueUnitStr = v; }
    uint8_t MDistValueUnitCode() const { return FMDistValueUnitCode; }
    void SetMDistValueUnitCode(uint8_t v) { FMDistValueUnitCode = v; }

    void RegisterLink(TEchoInfoSHEventLink* aEventLink) { FEventLinks.Add(aEventLink); }
    void UnRegisterLink(TEchoInfoSHEventLink* aEventLink) { FEventLinks.Remove(aEventLink); }
    bool RefreshFlag() const { return FRefreshFlag; }
    void SetRefreshFlag();
    void ClearRefreshFlag();
    bool StartReCalcThresholdMaps();
    bool ApplyThresholdCurveDescriptorSettingsTo();

    bool DelCurrentThresholdMaskPoint(int32_t aSelectedThPointIndex, bool aReCalcThresholdMapsEnabled);
    bool IsPossibleAddNewThresholdMaskPoint() const;
    bool AddToNewThreholdMaskPoint(uint16_t aDistCoarse, uint16_t aADCValue, uint16_t aWidthCoarse, double aDistValue,
                                   bool aReCalcThresholdMapsEnabled);
    bool SetCurrentThresholdPointLockedStateTo(int32_t aSelectedThPointIndex, bool aLockedState,
                                               bool aReCalcThresholdMapsEnabled);
    bool GetCurrentThresholdPointLockedState(int32_t aSelectedThPointIndex) const;
    bool SetResetUserThresholdSetToCalSet();
    int32_t SaveToFileOnlyUserThresholdDescriptorSettings(const QString& aFileNameWithPath, bool aIfFileExitOwerWrite,
                                                          bool aDataEncode);
    int32_t LoadOnlyThresholdDescriptorSettingsValuesFromFile(const QString& aFileNameWithPath, bool aCheckCRCAtLoad);
    // Why the last threshold file was refused when one of its values was bad
    // (the set, the point and the value), else empty.
    QString ThresholdLoadErrorText() const;
    // Why the last save to a file (echo map, CSV, threshold settings) failed:
    // the file and the system's reason; empty otherwise.
    const QString& LastSaveErrorText() const { return FLastSaveErrorText; }

    bool Assign(const TPersistent* Source) override;
    bool CopyOnlyValuesTo(TEchoInfoStorageHolder* aTarget) const;

    // The echo-map file. Results are record counts, 0 on failure.
    int32_t SaveToStream(QIODevice* aStream, bool aDataEncode);
    QByteArray SaveToBytes(bool aDataEncode, int32_t* aRecordCount = nullptr);
    int32_t LoadFromStream(QIODevice* aStream, bool aCheckCRCAtLoad, bool aCopyFromOnlyValuesToIn);
    int32_t LoadFromBytes(const QByteArray& bytes, bool aCheckCRCAtLoad, bool aCopyFromOnlyValuesToIn);
    int32_t SaveToFile(const QString& aFileNameWithPath, bool aIfFileExitOwerWrite, bool aDataEncode);
    int32_t LoadFromFile(const QString& aFileNameWithPath, bool aCheckCRCAtLoad);
    int32_t LoadOnlyValuesFromFile(const QString& aFileNameWithPath, bool aCheckCRCAtLoad);
    int32_t SaveToStreamCSV(QIODevice* aStream);
    QByteArray CSVText() const;
    int32_t SaveToCSVFile(const QString& aFileNameWithPath, bool aIfFileExitOwerWrite);
    int32_t AktLoadedItemCount() const { return FAktLoadedItemCount; }

protected:
    virtual bool AddOtherDataToXMLNode(pugi::xml_node aNode) { return bool(aNode); }
    virtual bool ReadOtherDataFromXMLNode(pugi::xml_node aNode) { return bool(aNode); }

private:
    class TFileWriter;
    class TFileReader;
    void DoParamInfoChanged();
    bool DoStartReCalcThresholdMaps();
    void BeginSaveProgress(int32_t aCount);
    void StepSaveProgress(uint16_t n);
    void EndSaveProgress(int32_t aCount);
    void BeginLoadProgress(int32_t aCount);
    void StepLoadProgress(uint16_t n);
    void EndLoadProgress(int32_t aCount);
    void SetLoadProgressTotal(int32_t aTotal);
    int32_t LoadFromFileWith(const QString& aFileNameWithPath, bool aCheckCRCAtLoad, bool aOnlyValues);
    TThresholdSettingsItems* UserMaskItems() const;
    int32_t Fail(TEchoInfoSHLoadError e);

    TEventLinkList<TEchoInfoSHEventLink> FEventLinks;
    std::unique_ptr<TEchoListItems> FEchoListItems;
    std::unique_ptr<TEchoMapInfoParameters> FEchoMapInfoParameters;
    QPointer<TCustomUnitCodeTableComp> FUnitCodeToUnitStrConverter;
    TEchoMapParamSource* FParameterHolder = nullptr;
    std::unique_ptr<TEchoMapsItems> FEchoMapsItems;
    std::unique_ptr<TThresholdMapItems> FThresholdMapItems;
    std::unique_ptr<TThresholdMapItems> FInterfaceThresholdMapItems;
    TBaseThresholdCurveDescriptorSettings* FThresholdCurveDescriptorSettings = nullptr;
    bool FRefreshFlag = false;
    int32_t FSaveUpdateCount = 0;
    int32_t FLoadUpdateCount = 0;
    int32_t FSaveingItemCount = 0;
    int32_t FAktSavedItemCount = 0;
    int32_t FAllSavedItemCount = 0;
    int32_t FLastAktSaveingItemCount = 0;
    int32_t FLoadingItemCount = 0;
    int32_t FAktLoadedItemCount = 0;
    int32_t FAllLoadedItemCount = 0;
    int32_t FLastAktLoadingItemCount = 0;
    TEInfoSHVersionType FLastLoadedModuleVersion;
    bool FLastLoadedCRCIsError = false;
    TEchoInfoSHLoadError FLastLoadError = TEchoInfoSHLoadError::None;
    QString FLastLoadFileName; // of the last load from a file, else empty
    QString FLastLoadWhy;      // the reader's or the parser's own words, where it gave some
    int FLastLoadErrorLine = 0;
    QString FLastLoadErrorWhy;
    std::vector<TEchoInfoSHLoadNote> FLastLoadSkipped;
    QString FLastSaveErrorText;
    int32_t FDeviceTypeID = -1;
    double FMDistValue = 0;
    bool FMDistValueValid = false;
    QString FMDistValueUnitStr;
    uint8_t FMDistValueUnitCode = 0;
};
