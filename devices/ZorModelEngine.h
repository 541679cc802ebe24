#pragma once
// THART_ZorModelEngine: what the engines of the P350 family and of the KR610
// share on top of their echo commands: the model commands
// (simulation 180, totaliser clear 137, factory identity tables 170/171,
// HART test signal 182, relay test 183), the factory reset variants, the
// model batches (identification, polling, status, after a parameter read),
// the firmware decoding from P94-P96 and the supported table sets. The two
// engines add their command-141 layout and what only one model has.
#include "devices/DevFactoryIDTablesDataHolder.h"
#include "devices/HARTZorEchoModelCmds.h"

#include <memory>

// Factory identity tables a window selects (bits of TFactoryIDTableTypes).
enum TFactoryIDTableType : uint8_t {
    tFactIDTable_Basic = 0,
    tFactIDTable_ArticleNumber,
    tFactIDTable_SerialNumber,
    tFactIDTable_ElteroSzam,
    tFactIDTable_SensorSerialNumber,
    tFactIDTable_ProgramVersion,
    tFactIDTable_FlashID,
    tFactIDTable_LabeledName,
};
using TFactoryIDTableTypes = uint8_t;
constexpr TFactoryIDTableTypes FactIDBit(TFactoryIDTableType t) { return TFactoryIDTableTypes(1u << t); }
constexpr bool FactIDIn(TFactoryIDTableType t, TFactoryIDTableTypes set) { return (set & FactIDBit(t)) != 0; }

// Function codes of commands 170 and 171.
namespace zorfactid {
constexpr uint8_t kBasic = 0, kArticleNumber = 1, kSerialNumber = 2, kElteroSzam = 4, kSensorSerialNumber = 8,
                  kLabeledName = 16, kAllExceptBasic = 15, kProgramVersion = 240, kFlashID = 250;
// A text table on the wire: one character per byte, ended by a 0 byte or after 16.
constexpr int kTextBytes = 16;
// Reply bytes (from the response code) a read of this code needs; 0 for an unknown code.
int ReplyBytesNeeded(uint8_t code);
}

// Main controller firmware as major x 100 + minor.
int MainFwNumber(const TDevInfoDevStaticControllersFwVersionsType& fw);
// Firmware versions from parameters 94-96 of the table (the identity record's
// current record in, the updated one out).
void DecodeZorFwVersion(const THART_ZorGenericParamItems& params, TDevInfoDevStaticControllersFwVersionsType& fw);

class THART_ZorModelEngine : public THART_ZorEchoModelCmds {
public:
    THART_ZorModelEngine(QObject* owner, TZorEchoModel model, uint16_t devTypeID);
    ~THART_ZorModelEngine() override;

    QString GetCommandNameStr(uint16_t cmd) const override;

    // Owned records ---------------------------------------------------------------------------
    TDeviceFactoryIDTablesDataHolder* FactoryIDTables() const { return FDevFactoryIDTablesDataHolder.get(); }
    bool DevFactoryIDTablesReadedOk() const { return FDevFactoryIDTablesReadedOk; }

    // Calibration polling and fixed current ---------------------------------------------------
    void SetDeviceCalUzemMod(bool on);
    float FixCurrentValueAtCalMode() const { return FFixCurrentValueAtCalMode; }
    void SetFixCurrentValueAtCalMode(float v) { FFixCurrentValueAtCalMode = v; }
    bool FixCurrentModeOnAtCalMode() const { return FFixCurrentModeOnAtCalMode; }
    // Fixed current always goes through command 40.
    bool UseCMD040AtFixCurrentMode() const { return true; }
    void SetEnabledLoadDefaultAtEnterCalMode(bool v) { FLoadDefaultAtEnterCalMode = v; }
    void SetEnabledCmd003ReadAtPolling(bool v) { FReadOnCmd003AtCalPolling = v; }
    void SetEnabledEnterFactCalModeAtDevMeasPolling(bool v) { FEnabledEnterFactCalModeAtDevMeasPolling = v; }
    // endIndex: -1 all pairs, -2 only the selected peak; the index is -1 while disabled.
    void SetEnabledReadEchomapAtPolling(bool enabled, int endIndex);

    // Status and support ---------------------------------------------------------------------
    bool DeviceIsLocked() const override;
    bool DeviceIsSupportedWriteDevIDCmd140() const override { return true; }
    TFastPageTableSupportedModes GetSupportedPageReadTablesSet() const override;
    TFastPageTableSupportedModes GetSupportedPageWriteTablesSet() const override
    {
        return PageBit(tTSupM_OT12_ThresholdCurveDescriptor);
    }
    bool IsFastTableByPageReadWriteModeSupported() const override { return true; }
    bool IsDevSweepControlRWSupported() const override { return true; }
    uint8_t GetRemoteModeForTableWrite(uint8_t table) const override;
    int MainControllerFwNumber() const { return MainFwNumber(DeviceIdentData()->DevFwInfo()); }

    // Request builders ---------------------------------------------------------------------------
    bool ClearTOT1_Cmd137() { return BuildLongFrame(137); }
    // P84-P88 of the parameter table as they are when the request is built.
    bool WriteSimulation_Cmd180();
    bool SetHARTTestSignal_Cmd182(uint8_t mode);
    bool SetHARTTestSignalMode1200HzIn10Sec() { return SetHARTTestSignal_Cmd182(1); }
    bool SetHARTTestSignalMode2200HzIn10Sec() { return SetHARTTestSignal_Cmd182(0); }
    bool PrepareRelayTestMode(uint8_t mode);
    bool WriteRelayTestGoOnline() { return PrepareRelayTestMode(0); }
    bool WriteRelayTestOffRelayOffile() { return PrepareRelayTestMode(1); }
    bool WriteRelayTestOnRelayOnline() { return PrepareRelayTestMode(2); }
    bool ReadFactoryIDTables_CMD170(uint8_t code);
    bool ReadFactoryID_BasicID() { return ReadFactoryIDTables_CMD170(zorfactid::kBasic); }
    bool ReadFactoryID_DevFactoryArticleNumber() { return ReadFactoryIDTables_CMD170(zorfactid::kArticleNumber); }
    bool ReadFactoryID_DevSerialNumber() { return ReadFactoryIDTables_CMD170(zorfactid::kSerialNumber); }
    bool ReadFactoryID_DevElteroSzam() { return ReadFactoryIDTables_CMD170(zorfactid::kElteroSzam); }
    bool ReadFactoryID_DevSensorSerialNumber() { return ReadFactoryIDTables_CMD170(zorfactid::kSensorSerialNumber); }
    bool ReadFactoryID_AllExluseBasic() { return ReadFactoryIDTables_CMD170(zorfactid::kAllExceptBasic); }
    bool ReadFactoryID_ProgramVersionTable() { return ReadFactoryIDTables_CMD170(zorfactid::kProgramVersion); }
    bool ReadFactoryID_FlashID() { return ReadFactoryIDTables_CMD170(zorfactid::kFlashID); }
    bool WriteFactoryIDTables_CMD171(uint8_t code, const QString& text);
    bool WriteFactoryID_DevFactoryArticleNumber();
    bool WriteFactoryID_DevSerialNumber();
    bool WriteFactoryID_DevElteroSzam();
    bool WriteFactoryID_DevSensorSerialNumber();

    // Reply decoders (false: too short, not decoded) ----------------------------------------------
    virtual bool Process_ClearTOT1Cmd137() { return AcceptPair(6); }
    virtual bool Process_SimulationCmd180();
    virtual bool Process_HARTTestSignalCmd182() { return Accept(2); }
    virtual bool Process_RelayTestCmd183();
    virtual bool Process_ReadFactoryIDTablesCmd170();
    virtual bool Process_WriteFactoryIDTablesCmd171();
    bool Process_FACTORYRESET() override;

    // Batches --------------------------------------------------------------------------------------
    void PrepareIdentBatch() override;
    void PrepareMeasBatch() override;
    void AddBatchTo_GetDeviceStatusBatch() override;
    void AddBatchTo_GetInfosAfterParamRDBatch() override;
    bool RdFwVersionForBatch() override { return RdParam(96); }
    uint8_t CheckFwVersionForBatch() override { return DecodeFwVersionFromParams(); }
    uint8_t DecodeFwVersionFromParams();

    // Service preparers: true when a batch was built.
    bool PrepareEnterExitSimulationMode(uint16_t aSimModeP84, uint16_t aSimCycleTimeP85, float aSimLowerTripPointValueP86,
                                        float aSimUpperTripPointValueP87, uint16_t aSimOverAllTimeValueP88);
    bool PrepareExitSimulationMode() { return PrepareEnterExitSimulationMode(0, 0, 0, 0, 0); }
    bool PrepareReadSimulationParameters();
    void CheckOnSimulationParameters();
    bool PrepareTOT1ClearBatch();
    bool PrepareFactoryResetWithOverwriteUserThresholdWithCalTh();
    bool PrepareFactoryResetWithCalAndUserThresholdDataWithFWDefaults();
    bool PrepareFactoryResetWithFullFactoryReset();
    void AddBatchTo_FixCurrentMode(float current);
    bool PrepareEnterFixCurrentMode(float current);
    bool PrepareExitFixCurrentMode() { return PrepareEnterFixCurrentMode(0.0f); }
    bool PrepareEnterFactoryCalModeWithFixCurrentMode(float current);
    bool PrepareExitFactoryCalModeWithSave();
    bool PrepareExitFactoryCalModeWithCancel();
    bool PrepareEnterDiagModeWithFixCurrentMode(float current);
    bool PrepareExitDiagModeWithCancel() { return PrepareExitFactoryCalModeWithCancel(); }

    // Factory identity preparers.
    bool PrepareRdFactoryIDTables(TFactoryIDTableTypes selection);
    bool PrepareWrFactoryIDTables(TFactoryIDTableTypes selection, bool forcedExit);
    bool AddBatchTo_WrFactoryIDTables(TFactoryIDTableTypes selection, bool forcedExit);
    bool PrepareWriteOnlyZorvaneSerialNumber();
    bool CopySubCommandDataStorageToDevFactoryIDTablesData() { return false; }
    bool CopyDevFactoryIDTablesDataToSubCommandDataStorage() { return false; }

    // The read of one factory table a selection asks for; false for none.
    bool FactoryIDReadCodeFor(TFactoryIDTableTypes selection, uint8_t& code) const;

    // Model hooks, after the base's last slot.
    virtual void UpdateDevIdentFromFactoryIDTables();
    virtual void UpdateDevIdentAfterFactoryIDTablesWrite();
    virtual void AddBatchTo_RdFactoryIDTablesAtStart();

protected:
    int DecodeReply(uint16_t cmd) override;
    // Commands only one model decodes; kNoDecoder for none.
    virtual int DecodeModelReply(uint16_t /*cmd*/) { return kNoDecoder; }
    // The last choices of the factory read (sensor serial, program version, flash ID, labelled name).
    virtual bool FactoryIDReadCodeForRest(TFactoryIDTableTypes selection, uint8_t& code) const = 0;
    // Text tables the model writes with 171, in write order.
    virtual TFactoryIDTableTypes FactoryIDWritableTables() const;
    virtual QString SubTypeNameFor(uint16_t subType) const = 0;
    // The steps before command 141 in the polling batch.
    virtual void AddBatchTo_MeasStepsBefore141() {}
    // Gate of the after-read identity read: true while the texts are still to be read.
    virtual bool FactoryIDTextsReadNeeded() const { return !FDevFactoryIDTablesReadedOk; }
    // Steps that follow the descriptor read of a threshold-restoring factory reset.
    virtual void AddBatchTo_AfterThresholdFactoryReset() {}
    // A factory reset that restores threshold curves, then the descriptor read.
    bool PrepareThresholdFactoryReset(uint8_t mode);

    bool FDevFactoryIDTablesReadedOk = false;

private:
    bool WriteFactoryTextFor(TFactoryIDTableType table);
    void StoreFactoryText(uint8_t code, const QString& text);
    QString FactoryText(TFactoryIDTableType table) const;
    void CopyFactoryTextsToIdent();
    uint16_t SimParamWord(int n) const;

    std::unique_ptr<TDeviceFactoryIDTablesDataHolder> FDevFactoryIDTablesDataHolder;
    uint8_t FLastFactoryIDTableCode = 0;
    uint8_t FLastTestSignalMode = 0;
    uint8_t FLastRelayTestMode = 0;
    bool FDeviceCalUzemModOn = false;
    bool FFixCurrentModeOnAtCalMode = false;
    float FFixCurrentValueAtCalMode = 0;
    bool FReadOnCmd003AtCalPolling = false;
    bool FLoadDefaultAtEnterCalMode = true;
    bool FReadEnabledEchoMapAtDevMeasPolling = false;
    int FEchomapReadEndIndex = -2;
    bool FEnabledEnterFactCalModeAtDevMeasPolling = false;
};
