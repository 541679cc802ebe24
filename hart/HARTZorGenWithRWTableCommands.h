/*
 * Talks to echo transmitters in three layers: builders compose one command frame, Process_ methods
 * decode the reply to it, and batch methods chain such steps into a longer transfer. The layers
 * meet in shared state: the last table and page, the page count and the parameter page list.
 * Virtual bit sets state which tables a model can read or write by page, and model engines widen
 * them together with the decoder and payload hooks. Table numbers come in two schemes, wire index
 * and set bit, and each method expects one of them. The engine owns its data holders and hands
 * them out as raw pointers.
 */
#pragma once
// THART_ZorGenWithRWTableCmds: the engine base of the maker's echo-processing
// transmitters. It adds the echo data (echo list, four echo maps, info
// parameters), reading and writing device tables page by page (144/145), the
// echo-list pair command 136, the sweep commands 201-203, the feature-flag
// command 206 and the one-time firmware probe, with page-wise batches that
// fall back to the single-item commands when the device lacks page mode.
#include "hart/DevFeatureFlagsHolder.h"
#include "hart/HARTZorGeneric.h"
#include "hart/ReadWritePageListItemsHolder.h"
#include "hart/SweepControlDSHolder.h"

// Forward declarations are enough for the pointers below, but unique_ptr needs the complete type
// wherever it deletes its object. Code that destroys or replaces these holders therefore has to
// see the full definitions.
class TEchoInfoStorageHolder;
class TEchoMapItems;
class TZorHARTValueConverter;
class THARTUnitCodeTableComp;

// Table index on the wire (commands 144/145).
enum TTableRWIndexMode : uint8_t {
    // These values are the table byte of a page request. Index 2 is reserved, and that gap is what
    // shifts the later tables against the supported-table bits.
    tTRWIMode_ParamTable = 0,
    tTRWIMode_VMT = 1,
    tTRWIMode_RESERVED = 2,
    tTRWIMode_EchoList = 3,
    tTRWIMode_LFEchoMap = 4,
    tTRWIMode_SFEchoMap = 5,
    tTRWIMode_LWEchoMap = 6,
    tTRWIMode_SWEchoMap = 7,
};

// Bit positions of the supported-table sets; below 8 they differ from the
// wire numbering, from 8 on they agree.
enum TFastPageTableSupportedMode : uint8_t {
    // Bits 0 and 1 still match the wire index; from the echo list on, the bit is one lower. The LF
    // echo map, for example, is table 4 on the wire but bit 3 here. Both enums are unscoped, so
    // the compiler accepts one where the other is meant.
    tTSupM_ParamTable = 0,
    tTSupM_VMT = 1,
    tTSupM_EchoList = 2,
    tTSupM_LFEchoMap = 3,
    tTSupM_SFEchoMap = 4,
    tTSupM_LWEchoMap = 5,
    tTSupM_SWEchoMap = 6,
    tTSupM_CalTable = 7,
    tTSupM_OT10_ThermicHistrogramData = 10,
    tTSupM_OT11_VoltageHistrogramData = 11,
    tTSupM_OT12_ThresholdCurveDescriptor = 12,
    tTSupM_OT20_HWDiagnosticData = 20,
};
using TFastPageTableSupportedModes = uint32_t;
// Turns a bit position into its mask, so 3 gives 8. The range check matters because shifting a
// 32-bit value by a negative count or by 32 and more is undefined; such positions give the empty
// set, and a support query for them answers no.
constexpr TFastPageTableSupportedModes PageBit(int bit) { return bit >= 0 && bit < 32 ? (1u << bit) : 0; }

// Command-201 argument bytes.
namespace zorsweep {
// 129 is the one-shot value 1 with the top bit added (128 + 1). Going back to continuous sweeping
// is requested with 255.
constexpr uint8_t kOneShot = 1, kOneShotAnalyzeOff = 129, kContinuous = 255;
}

// Two 12-bit samples packed in three bytes.
struct T12BitPair {
    // Twelve bits hold 0 to 4095, so 16-bit fields have room to spare.
    uint16_t First = 0;
    uint16_t Second = 0;
};
// No length is passed, so the caller must make sure that three bytes can be read at the pointer.
T12BitPair Unpack12BitPair(const uint8_t* group);
// As above, with bit 0 of each sample moved to a flag and cleared.
T12BitPair Unpack12BitPairWithFlags(const uint8_t* group, bool& firstFlag, bool& secondFlag);
// Command-203 control index of a sweep setting; -1 for none.
int SweepControlIndexOf(TUSwChangedType setting);

// Lets code reach the sweep settings without depending on the engine class. The pointer is not
// const although the getter is, so callers can change the settings through it.
class ISweepControlDataSettings {
public:
    virtual ~ISweepControlDataSettings() = default;
    virtual TSweepControlDataSettingsHolder* GetSweepControlDataSettingsHolder() const = 0;
};

class THART_ZorGenWithRWTableCmds : public THART_ZorGeneric, public ISweepControlDataSettings {
public:
    explicit THART_ZorGenWithRWTableCmds(QObject* owner = nullptr);
    // Not defined inline, because the unique_ptr members point to types that are only forward
    // declared here and could not be deleted.
    ~THART_ZorGenWithRWTableCmds() override;

    void Init() override;
    QString GetClassName() const override { return QStringLiteral("HART_ZorGenWithRWTableCmds"); }
    QString GetCommandNameStr(uint16_t cmd) const override;

    // This getter and the ones below lend out raw pointers. The engine keeps ownership, so callers
    // must neither delete them nor use them after the engine is gone.
    TEchoInfoStorageHolder* EchoInfoStorageHolder() const { return FEchoInfoStorageHolder.get(); }
    TSweepControlDataSettingsHolder* SweepControlDataSettings() const { return FSweepControlDataSettingsHolder.get(); }
    TSweepControlDataSettingsHolder* GetSweepControlDataSettingsHolder() const override { return SweepControlDataSettings(); }
    // Do not cache this pointer across ReCreateDevFeatureFlagsHolder, which replaces the object
    // behind it.
    TDevFeatureFlagsHolder* DevFeatureFlagsHolder() const { return FFeatureFlagsSettingsHolder.get(); }
    TZorHARTValueConverter* ValueUnitConverter() const { return FValueUnitConverter.get(); }
    THARTUnitCodeTableComp* UnitCodeTable() const { return FUnitCodeTable.get(); }
    // The cast checks nothing: a table index above 7 comes back as a value without an enumerator.
    // Before the first request it reads as the parameter table, since the stored index starts at
    // 0.
    TTableRWIndexMode LastTableMode() const { return TTableRWIndexMode(FLastTableIndex); }
    uint8_t LastTableRWPageIndex() const { return FLastTableRWPageIndex; }
    int32_t LastTableSuccessRWPageIndex() const { return FLastTableSuccessRWPageIndex; }
    int32_t PossibleTablePageCount() const { return FPossibleTablePageCount; }
    uint8_t AllReadableWriteablePageCount() const { return FAllReadableWriteablePageCount; }
    bool EchoListMapAllInfoParamFirstReadSuccessOk() const { return FEchoListMapAllInfoParamFirstReadSuccessOk; }
    bool FastTableByPageReadWriteModeEnabled() const { return FFastTableByPageReadWriteModeEnabled; }
    // Only stores the flag. The engine's switch and the user's switch are separate, so setting one
    // leaves the other as it was.
    void SetFastTableByPageReadWriteModeEnabled(bool v) { FFastTableByPageReadWriteModeEnabled = v; }
    bool UserFastTableByPageReadWriteModeEnabled() const { return FFastTableByPageRWModeEnabledUser; }
    void SetUserFastTableByPageReadWriteModeEnabled(bool v) { FFastTableByPageRWModeEnabledUser = v; }
    bool FastTableByPageRWModePossibleUseTested() const { return FFastTableByPageRWModePossibleUseTested; }
    void SetEchoListMapOnlyInfoParamAutoTimerRepeatRefreshModeOn(bool v);

    // Support -----------------------------------------------------------------------------
    virtual TFastPageTableSupportedModes GetSupportedPageReadTablesSet() const
    {
        // These are bits 0 to 3, so the set is 15. A model with more maps overrides this and adds
        // their bits.
        return PageBit(tTSupM_ParamTable) | PageBit(tTSupM_VMT) | PageBit(tTSupM_EchoList) | PageBit(tTSupM_LFEchoMap);
    }
    // With the empty set, IsThisFastTablePageWriteSupported is false for every bit until a model
    // overrides this.
    virtual TFastPageTableSupportedModes GetSupportedPageWriteTablesSet() const { return 0; }
    // Independent of the table sets: the base lists four readable tables and still answers false
    // here, so a model with page mode has to override both kinds of answer.
    virtual bool IsFastTableByPageReadWriteModeSupported() const { return false; }
    virtual bool IsDevSweepControlRWSupported() const { return false; }
    virtual bool IsDevFeatureFlagsRWSupported() const { return false; }
    // Expects a set bit, not a wire index. Passing tTRWIMode_LFEchoMap (4) would ask about the SF
    // echo map, whose bit is 4.
    bool IsThisFastTablePageReadSupported(int bit) const { return (GetSupportedPageReadTablesSet() & PageBit(bit)) != 0; }
    bool IsThisFastTablePageWriteSupported(int bit) const { return (GetSupportedPageWriteTablesSet() & PageBit(bit)) != 0; }
    // True only if all requested tables are supported. With the base set 15, asking for both LF
    // and SF maps (8 + 16 = 24) leaves 8 after the mask, which is not 24, so the answer is false.
    // An empty request is always true.
    bool IsThisFastTablesPageReadSupported(TFastPageTableSupportedModes set) const { return (GetSupportedPageReadTablesSet() & set) == set; }
    bool IsThisFastTablesPageWriteSupported(TFastPageTableSupportedModes set) const { return (GetSupportedPageWriteTablesSet() & set) == set; }
    bool IsPossibleUsedFastTableByPageReadWriteMode() const;
    QString IsFastTableByPageReadWriteModeEnabledStateInStr() const;
    void CheckSupportedFastPageTablesAndSetEchoMapTablesEnabledState();
    int GetParamRWPageCountWFTPg() const;

    // Builders -------------------------------------------------------------------------------
    bool RdEchoListPairCmd136(uint8_t index);
    bool ReadDeviceVariablesExtCmd141() { return BuildLongFrame(141); }
    // The table is given in wire numbering, unlike in the support queries above.
    bool ReadTableByPageCmd144(uint8_t table, uint8_t page);
    bool WriteTableByPageCmd145(uint8_t table, uint8_t page);
    bool StartSweep_Cmd201(uint8_t aMeasuringCycleCountAndSweepMode);
    bool StartSweepOneShootModeOn() { return StartSweep_Cmd201(zorsweep::kOneShot); }
    bool StartSweepOneShootModeOnWithOffAnalyze() { return StartSweep_Cmd201(zorsweep::kOneShotAnalyzeOff); }
    // There is no separate stop command: the one-shot mode ends by sending 201 again with the
    // continuous value.
    bool StopSweepOneShootModeAndSwitchToContinousMode() { return StartSweep_Cmd201(zorsweep::kContinuous); }
    virtual bool ReadSweepControl_Cmd202() { return BuildLongFrame(202); }
    bool WriteSweepControl_Cmd203(uint8_t aControlIndex, uint32_t aControlValue);
    bool SetFeatureFlags_Cmd206(uint16_t aAccessCode, uint8_t aIndex, uint8_t aDecadeValue);
    // Reading has no command of its own. It is command 206 with all arguments zero, so replies to
    // reads and to writes arrive under the same command number.
    bool ReadFeatureFlags() { return SetFeatureFlags_Cmd206(0, 0, 0); }

    // Decoders ---------------------------------------------------------------------------------
    virtual bool Process_RdEchoListPairCmd136();
    virtual bool Process_ReadTableByPageCmd144();
    // The map index is the wire index minus 4, so the LW echo map, table 6, is map 2. Each map has
    // its own virtual method, which lets a model replace the decoding of one and keep the others.
    virtual bool Process_LFEchoMapPage() { return ProcessEchoMapPage(0); }
    virtual bool Process_SFEchoMapPage() { return ProcessEchoMapPage(1); }
    virtual bool Process_LWEchoMapPage() { return ProcessEchoMapPage(2); }
    virtual bool Process_SWEchoMapPage() { return ProcessEchoMapPage(3); }
    // Hook for tables beyond the ones decoded here; false means the table was not handled.
    virtual bool ProcessOtherTableReadPageAnswer(uint8_t /*table*/) { return false; }
    // The base supplies no payload, which fits its empty write set. A model that adds write bits
    // must fill the page here as well.
    virtual bool PutTableWritePageData(uint8_t /*table*/, uint8_t /*page*/) { return false; }
    virtual bool Process_WriteTableByPageCmd145();
    virtual bool ProcessOtherTableWritePageAnswer(uint8_t /*table*/) { return false; }
    // The request for command 141 can be built by any engine, but its reply is refused here, so a
    // model that uses it must override this.
    virtual bool Process_ReadDeviceVariablesExtCmd141() { return false; }
    virtual bool Process_ReadSweepControl_Cmd202();
    bool Process_WriteSweepControl_Cmd203();
    bool Process_StartSweep_Cmd201();
    bool Process_SetFeatureFlags_Cmd206();

    // Echo helpers -------------------------------------------------------------------------------
    virtual double SampleIndexToDistance(int index, uint8_t fromUnit, uint8_t toUnit, double oneSampleDistance) const;
    // Counterpart of SampleIndexToDistance; a model that overrides one should keep the other
    // consistent, or an index will not map back to its distance. The sample spacing comes before
    // the distance, and since both are doubles, swapped arguments compile unnoticed.
    virtual int DistanceToMapSampleIndex(uint8_t fromUnit, uint8_t toUnit, double oneSampleDistance, double distance) const;
    virtual uint16_t AmplDBToADValue(double dB) const;
    virtual bool RecalcEchoListAmplADValues(bool useMap);
    void MarkEchoInfoParamsForRead();
    void CopyParamsToEchoInfoParams();
    bool BuildParamPageList();

    // Batch steps the model engines provide -----------------------------------------------------
    // The firmware-version request; the base has none and builds nothing.
    virtual bool RdFwVersionForBatch() { return true; }
    virtual uint8_t CheckFwVersionForBatch() { return 1; }
    virtual uint8_t GetRemoteModeForTableWrite(uint8_t /*table*/) const { return 0; }
    // Routes the inherited VMT question to the per-table hook, so a model answers for all tables
    // in GetRemoteModeForTableWrite alone.
    uint8_t GetRemoteModeForVMTWrite() const override { return GetRemoteModeForTableWrite(tTRWIMode_VMT); }
    virtual bool EndEchoListAndLFMapReadForBatch();
    virtual bool EndEchoListAndMapsReadForBatch();
    virtual uint8_t SetEchoMapWinInfoFromSweepControl();
    // Empty here and in the three hooks that follow, so models without a threshold curve need no
    // override.
    virtual void AddBatchTo_ReadTresholdCurveDescriptorInfo() {}
    virtual void AddBatchTo_WriteTresholdCurveDescriptorInfo() {}
    virtual void DoStartReCalcThresholdMaps() {}
    virtual void DoEndReCalcThresholdMaps() {}

    // Batches -----------------------------------------------------------------------------------
    void PrepareIdentBatch() override;
    void AddBatchTo_GetInfosAfterParamRDBatch() override;
    void AddBatchTo_ParamsRDBatch() override;
    void AddBatchTo_VMTRDBatch() override;
    void PrepareParamReadBatchWFTPg();
    void AddBatchTo_ParamReadBatchWFTPg();
    void PrepareVMTReadBatchWFTPg();
    void AddBatchTo_VMTReadBatchWFTPg();
    void PrepareEchoListReadBatchSimpleCmds();
    void PrepareEchoListOnlyReadBatchSimpleCmds();
    void PrepareEchoListAndParamReadBatchWFTPg();
    void PrepareEchoListOnlyReadBatchWFTPg();
    // The four wrappers pass the wire index, whereas PrepareReadSelectedEchoListAndMapsReadBatch
    // takes a set of supported-table bits.
    void PrepareLFEchoMapOnlyReadBatchWFTPg() { PrepareEchoMapOnlyReadBatchWFTPg(tTRWIMode_LFEchoMap); }
    void PrepareSFEchoMapOnlyReadBatchWFTPg() { PrepareEchoMapOnlyReadBatchWFTPg(tTRWIMode_SFEchoMap); }
    void PrepareLWEchoMapOnlyReadBatchWFTPg() { PrepareEchoMapOnlyReadBatchWFTPg(tTRWIMode_LWEchoMap); }
    void PrepareSWEchoMapOnlyReadBatchWFTPg() { PrepareEchoMapOnlyReadBatchWFTPg(tTRWIMode_SWEchoMap); }
    void PrepareEchoListWithParametersReadBatch();
    void PrepareEchoListOnlyReadBatch();
    void PrepareEchoListAndLFEchoMapReadBatch(bool aReadAllEchoInfoParams);
    void PrepareEchoListAndLFEchoMapReadBatchWFTPg(bool aClearInfoParamFirstReadStatusFlag);
    // Reads the echo list and maps of aSelected (bits of the supported-table
    // set) page by page, with the info parameters; false when nothing can be read.
    bool PrepareReadSelectedEchoListAndMapsReadBatch(TFastPageTableSupportedModes aSelected, bool aCheckStateOfUplDwlChecked,
                                                     bool aReadAllEchoInfoParams, bool aSwitchOnContinousMeasModeAfterReadEnd,
                                                     bool aStartWithOffAnalyze, bool aClearAllEchoInfoStorageHolderDataBeforeDownloadNew);
    bool PrepareReadSupportedEchoListAndMapsReadBatch(bool aCheckStateOfUplDwlChecked, bool aReadAllEchoInfoParams,
                                                      bool aSwitchOnContinousMeasModeAfterReadEnd, bool aStartWithOffAnalyze,
                                                      bool aClearAllEchoInfoStorageHolderDataBeforeDownloadNew)
    {
        // The supported set also carries the parameter table and VMT bits (1 and 2), so the
        // selection passed on is wider than the echo tables. The five bools go by position, and
        // reordering them would compile without a warning.
        return PrepareReadSelectedEchoListAndMapsReadBatch(GetSupportedPageReadTablesSet(), aCheckStateOfUplDwlChecked,
                                                           aReadAllEchoInfoParams, aSwitchOnContinousMeasModeAfterReadEnd,
                                                           aStartWithOffAnalyze, aClearAllEchoInfoStorageHolderDataBeforeDownloadNew);
    }
    void AddBatchTo_RdFwVersionReadBatch();
    bool PrepareRdFwVersionReadBatch(bool aCheckBeforeStart);
    bool PrepareWriteSelectedSweepControlSettingsWriteBatch(TUSwChangedTypes aSelected);
    bool PrepareWriteChangedSweepControlSettingsWriteBatch();
    bool AddBatchTo_WriteAllChangedFeatureFlagsSettingsWriteBatch(bool aForcedExitCalModeEnabled, bool aLoadParamDefaultEnabled);
    bool PrepareWriteAllChangedFeatureFlagsSettingsWriteBatch(bool aForcedExitCalModeEnabled, bool aLoadParamDefaultEnabled);
    virtual bool PrepareWriteEchoInfoAllSelectedToDownloadParam();

protected:
    int DecodeReply(uint16_t cmd) override;
    // A model's own page decoder knows its table's page count.
    void SetPossibleTablePageCount(int32_t v) { FPossibleTablePageCount = v; }
    virtual std::unique_ptr<TDevFeatureFlagsHolder> CreateDevFeatureFlagsHolder();
    // The base constructor cannot reach a descendant's factory: a descendant calls this from its own.
    void ReCreateDevFeatureFlagsHolder() { FFeatureFlagsSettingsHolder = CreateDevFeatureFlagsHolder(); }
    // Takes the map index 0 to 3, not the table number.
    bool ProcessEchoMapPage(int mapIndex);
    TEchoMapItems* MapOfTable(uint8_t table) const;

private:
    // The reply to a page request names its table and page.
    void ExpectTablePageEcho(uint8_t table, uint8_t page);
    bool ProcessParamPage();
    bool ProcessVMTPage();
    bool ProcessEchoListPage();
    bool PageLongEnough(uint8_t table) const;
    void RecalcOneSampleDistance(TEchoMapItems* map) const;
    double InfoParamValue(int number, bool& exists) const;
    void RecalcWindowDistances();
    // Page loop of table T (steps 1-4, and 5 for a map).
    void AddBatchTo_PageLoop(uint8_t table);
    uint8_t PageLoopAfterFirstPage(uint8_t table);
    uint8_t NextPageForBatch();
    void AddBatchTo_ParamPageLoop(uint8_t emptyAnswer);
    uint8_t StartParamPageCursor(uint8_t emptyAnswer);
    bool ReadParamCursorPage();
    uint8_t NextParamPageForBatch();
    void AddBatchTo_EchoInfoParamPages();
    void PrepareEchoMapOnlyReadBatchWFTPg(uint8_t table);
    uint8_t TakeNextSweepSetting();
    bool WriteSweepSettingForBatch();
    uint8_t TakeNextFeatureDigit(bool first);
    bool WriteFeatureDigitForBatch();
    bool AddEchoHeaderInfo(pugi::xml_node header);

    std::unique_ptr<TEchoInfoStorageHolder> FEchoInfoStorageHolder;
    bool FReadParamtersAtEchoReadingProcess = false;
    std::unique_ptr<THARTUnitCodeTableComp> FUnitCodeTable;
    // Members are destroyed in reverse order, so the converter goes before the unit code table
    // declared above it.
    std::unique_ptr<TZorHARTValueConverter> FValueUnitConverter;
    uint8_t FStartSweepMeasuringCycleCount = 0;
    uint8_t FStartSweepRemainingCycleCount = 0;
    // Starts at 0, which is also the parameter table, so the value alone does not show whether a
    // table was ever requested.
    uint8_t FLastTableIndex = 0;
    uint8_t FLastTableRWPageIndex = 0;
    // Wider than the page index and signed, so that -1 can stand apart from page 0, which is a
    // valid page.
    int32_t FLastTableSuccessRWPageIndex = -1;
    // Starts at -1, which no real page count can be; code that loops over pages has to allow for
    // it.
    int32_t FPossibleTablePageCount = -1;
    uint8_t FAllReadableWriteablePageCount = 0;
    std::unique_ptr<TReadWritePageListItems> FReadWritePageItemsListForParams;
    bool FFastTableByPageReadWriteModeEnabled = true;
    // Starts false while the two enabling flags start true: page mode is allowed from the
    // beginning but not yet tested.
    bool FFastTableByPageRWModePossibleUseTested = false;
    bool FFastTableByPageRWModeEnabledUser = true;
    bool FEnabledAutoCheckSupportedFastPageModesAtDevChanged = true;
    bool FEchoListMapOnlyInfoParamAutoTimerRepeatRefreshModeOn = false;
    bool FEchoListMapOnlyInfoParamFirstReadSuccess = false;
    bool FEchoListMapAllInfoParamFirstReadSuccessOk = false;
    std::unique_ptr<TSweepControlDataSettingsHolder> FSweepControlDataSettingsHolder;
    TUSwChangedTypes FSweepControlAktCmdList = 0;
    TUSwChangedTypes FSweepControlSuccessedCmdList = 0;
    std::unique_ptr<TDevFeatureFlagsHolder> FFeatureFlagsSettingsHolder;
    bool FFeatureFlagsRWPossibleUseTested = false;
    // Starts at 255, which keeps it distinct from index 0, the one ReadFeatureFlags sends.
    uint8_t FLastFeFlagsRWIndex = 255;
    uint8_t FLastFeFlagsDigitID = 0;
};
