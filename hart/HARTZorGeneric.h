#pragma once
// THART_ZorGeneric: the engine of the maker's own transmitters. On top of the
// generic engine it speaks the maker's commands (remote modes and passwords,
// measured values, the 202-entry parameter table, linearisation pairs, the
// sensor-calibration table, device-ID write and factory reset) and prepares
// the batches that bracket every settings change with remote-mode entry and
// exit. Every reply to these commands carries the error/status word pair.
#include "hart/HARTGeneric.h"
#include "hart/HARTZorGenMBlock.h"
#include "core/HARTUnitCodeTable.h"
#include "core/PollingParameterHolder.h"
#include "hart/ZorGuardCodes.h"

#include <array>
#include <bitset>
#include <vector>

class TVMTHolder;
class TVMTableHolder_V3;
class TVMTableItems_V3;

using TEnterSuccessEvent = std::function<void(TObject* sender, bool succesOk)>;

enum TRemoteModeEnType : uint8_t { tRemMEnT_NormalMode = 0, tRemMEnT_FactCalMode = 1, tRemMEnT_SensAndDiagMode = 2 };
// A set of TRemoteModeEnType, one bit per member.
using TRemoteModeEnTypes = uint8_t;
constexpr TRemoteModeEnTypes RemoteModeBit(TRemoteModeEnType t) { return TRemoteModeEnTypes(1u << t); }
constexpr bool RemoteModeIn(TRemoteModeEnType t, TRemoteModeEnTypes set) { return (set & RemoteModeBit(t)) != 0; }

// Mode bytes of command 130.
namespace zorremote {
constexpr uint8_t kExit = 0, kEnter = 1, kCancel = 2, kFactCal = 85, kSensCal = 170;
}

constexpr int kZorParamCount = 202;
// Index value meaning "no such parameter" in the marked-parameter walk.
constexpr uint8_t kZorNoParam = 255;

struct THART_ZorGenericParamItem {
    double Value = 0;
    QString Dim;
    uint8_t Attrib = 0; // 17: unsigned 32-bit integer; other non-zero: single; 0: absent in page reads
    bool Checked = false;
    QString Status;
    bool SpecSingleValueISASCII_STR = false;
    uint8_t DimCode = 0;
};
using THART_ZorGenericParamItems = std::array<THART_ZorGenericParamItem, kZorParamCount>;

// An integer parameter (attribute 17) carries its decimal digits as
// hexadecimal digits: 0x0100 is 100. False (decimal unchanged) when a digit
// is a to f or the value is no unsigned 32-bit number.
bool ZorHexDigitsAsDecimal(double raw, double& decimal);
// The number an entry read from the device stands for, and the attribute it
// is held with: an integer whose digits read as a decimal number becomes that
// number with attribute 1; anything else stays as read. A write sends this
// number back.
double ZorParamNumber(const THART_ZorGenericParamItem& entry, uint8_t* attrib = nullptr);
// The reverse: a number in the form the device reports it with this attribute.
double ZorParamDeviceForm(double number, uint8_t attrib);

struct THART_ZorGenSENSItem {
    uint8_t Index = 0;
    QString Dim;
    float UnCal = 0;
    float Output = 0;
    QString ExtraDim;
    float Extra = 0;
    QString Status;
};

struct TZOR_SENSOR_Block {
    uint8_t Total = 0;
    std::array<THART_ZorGenSENSItem, 11> Items {};
};

class THART_ZorGeneric : public THART_Generic {
public:
    explicit THART_ZorGeneric(QObject* owner = nullptr);
    ~THART_ZorGeneric() override;

    void Init() override;
    QString GetClassName() const override { return QStringLiteral("HART_ZorGeneric"); }
    QString GetCommandNameStr(uint16_t cmd) const override;
    THART_ZorGenericMeasBlock* ZorMeasBlock() const { return static_cast<THART_ZorGenericMeasBlock*>(MeasBlock()); }
    const THART_ERRSTAT& ErrStat() const { return FErrStat; }
    // The text the batch run shows when the manual menu holds the remote mode.
    static QString RemoteModeLockedByManualMenuText();

    // Guard codes of the protected commands (settings; never logged).
    const TZorGuardCodes& GuardCodes() const { return FGuardCodes; }
    void SetGuardCodes(const TZorGuardCodes& codes) { FGuardCodes = codes; }

    // Status-word bits ------------------------------------------------------------
    bool DeviceIsManualMode() const { return StatusBit(3); }
    bool DeviceIsRemoteMode() const { return StatusBit(4); }
    bool SimulationIsActive() const { return StatusBit(5); }
    bool UserPSWIsPresent() const { return StatusBit(6); }
    bool DeviceIsUserLocked() const { return StatusBit(8); }
    bool DeviceIsFactLocked() const { return StatusBit(9); }
    virtual bool DeviceIsDiagMode() const { return StatusBit(11); }
    virtual bool DeviceIsCalMode() const { return StatusBit(13); }
    bool DeviceCalibratingStatetOK() const { return (FErrStat.error & 0x8000) == 0; }
    virtual bool DeviceIsLocked() const { return UserPSWIsPresent(); }
    virtual bool DeviceIsSupportedWriteDevIDCmd140() const { return false; }

    // Passwords and modes -----------------------------------------------------------
    void SetPassword(uint16_t v) { FPassword = v; }
    uint16_t GetPassword() const { return FPassword; }
    void SetNewPassword(uint16_t v) { FNewPassword = v; }
    uint16_t GetNewPassword() const { return FNewPassword; }
    uint8_t GetAktRemoteModeIndex() const { return FRemoteModeIndex; }
    TRemoteModeEnTypes UserRemoteModeSettings() const { return FUserRemoteModeSettings; }
    void SetUserRemoteModeSettings(TRemoteModeEnTypes v) { FUserRemoteModeSettings = v; }
    void SetUserRemoteModeSettingsToDefault() { FUserRemoteModeSettings = RemoteModeBit(tRemMEnT_NormalMode); }
    virtual TRemoteModeEnTypes GetSupportedRemoteModes() const
    {
        return RemoteModeBit(tRemMEnT_NormalMode) | RemoteModeBit(tRemMEnT_FactCalMode);
    }
    int32_t FactoryResetSecurityLevel() const { return FFactoryReset_SecurityLevel; }
    uint8_t GetFactoryResetState() const { return FFactoryReset_SecurityLevel < 0 ? 255 : uint8_t(FFactoryReset_SecurityLevel); }
    uint8_t LastRDWRNewIndex() const { return FLastRDWRNewIndex; }
    // Why the last builder refused to build (empty when it built or only lacked an address).
    const QString& LastBuildRefusal() const { return FLastBuildRefusal; }

    // Sensor-calibration table.
    void SetSensorCalibItem(int index, float uncal, float output);
    THART_ZorGenSENSItem GetSensorCalibItem(int index, uint8_t& total) const;
    void SetSensorCalibAutoExitOn(bool v) { FSensorCalibAutoExitOn = v; }

    // Parameter table -------------------------------------------------------------------
    THART_ZorGenericParamItem GetParam(int n) const;
    const THART_ZorGenericParamItems& GetAllParameters() const { return FParamTable; }
    void SetParam(int n, double value);
    // Stores a number that did not come from a parameter read in the form the
    // device reports that entry in, so every reader decodes the entry alike.
    void SetParamNumber(int n, double number);
    void SetParamStatus(int n, const QString& text);
    void SetParamChecked(int n, bool flag);
    int GetParamCheckedNum() const;
    void ClearParamTableChecked();
    uint8_t GetFirstCheckedParam() const { return GetNextCheckedParam(-1); }
    uint8_t GetNextCheckedParam(int last) const;
    void SetP00NumberID(int32_t v) { FP00NumberID = v; }
    TPollingParameterHolder* PollingParameterHolder() const { return FPollingParameterHolder.get(); }
    bool EnabledReadPollingParametersAtPolling() const { return FEnabledReadPollingParametersAtPolling; }
    void SetEnabledReadPollingParametersAtPolling(bool v) { FEnabledReadPollingParametersAtPolling = v; }

    // Linearisation tables: the older and the newer holder; one is active.
    TVMTHolder* VMT_Table() const { return FVMTTable.get(); }
    TVMTableHolder_V3* NewVMT_Table() const { return FNewVMTTable.get(); }
    bool NewVMTTableModeOn() const { return FVMTNewTableModeOn; }
    void SetNewVMTTableModeOn(bool v) { FVMTNewTableModeOn = v; }
    // The units the maker's devices keep their table in: level in metres,
    // output in cubic metres.
    static uint8_t VMTDeviceUnitCode(bool input) { return input ? kUnitMetre : kUnitCubicMetre; }
    void SetVMTTableMaxSize(int n);
    int VMTPointCount() const;

    // Request builders (false: nothing built) -------------------------------------------
    bool RdDevVar_Vol() { return BuildLongFrame(128); }
    bool RdDevVar_Flow() { return BuildLongFrame(129); }
    bool EnterExit(uint16_t password, uint8_t mode);
    bool EnterRemote() { return EnterExit(FPassword, zorremote::kEnter); }
    bool ExitRemote() { return EnterExit(FPassword, zorremote::kExit); }
    bool CancelRemote() override { return EnterExit(FPassword, zorremote::kCancel); }
    // A run that failed after it entered a remote mode (the device's status
    // word still shows it) must not leave the device there.
    bool RemoteModeLeaveNeeded() const override
    {
        return DeviceIsRemoteMode() && FRemoteModeIndex != zorremote::kExit && FRemoteModeIndex != zorremote::kCancel;
    }
    bool EnterFactCalMode() { return EnterExit(FPassword, zorremote::kFactCal); }
    bool EnterSensCalMode() { return EnterExit(FPassword, zorremote::kSensCal); }
    bool EnterDiagMode() { return EnterExit(FPassword, zorremote::kSensCal); }
    bool LdDefault(uint8_t mode);
    bool WritePassword();
    virtual bool WriteZorDevIDCmd140(uint16_t accessCode, uint32_t newID);
    virtual bool RdSensCalTableItem(uint8_t index);
    virtual bool WrSensCalTableItem(uint8_t index, bool learn);
    virtual bool DelSensCalTableItem(uint8_t index);
    bool RestoreSensCalTable() { return DelSensCalTableItem(255); }
    bool ClearSensorInfo(uint8_t mode);
    bool ClearSensorInfo_ClearOnly() { return ClearSensorInfo(0); }
    bool ClearSensorInfo_FirstCalib() { return ClearSensorInfo(1); }
    bool FactoryReset(uint16_t code, uint8_t mode);
    bool RdParam(uint8_t n);
    bool RdSpecP00Param();
    bool WrParam(uint8_t n);
    bool RdVMTPair(uint8_t n);
    // Command 133 for point 0, whose answer gives the table's units and point count alone.
    bool RdVMTUnits();
    bool WrVMTPair(uint8_t n);
    bool WrVMTZeroItem();
    bool WrWMT1_1ValueItem();
    bool WrDelVMTZeroItem();

    // Reply decoders (false: too short or refused) -----------------------------------------
    virtual bool Process_RDDEVVAR_VOL();
    virtual bool Process_RDDEVVAR_FLOW();
    bool Process_ENTEREXIT();
    bool Process_LDDEFAULT() { return AcceptPair(6); }
    bool Process_WRITEPASSWORD();
    virtual bool Process_WRITEZORDEVID();
    virtual bool Process_RDSENSCALTABLE();
    virtual bool Process_WRSENSCALTABLE();
    virtual bool Process_DELSENSCALTABLE();
    bool Process_CLEARSENSORINFO() { return AcceptPair(6); }
    virtual bool Process_FACTORYRESET();
    bool Process_RDPARAM();
    bool Process_RDVMTPAIR();
    bool Process_WRVMTPAIR();

    // Batches ---------------------------------------------------------------------------
    void PrepareMeasBatch() override;
    void AddBatchTo_GetDeviceStatusBatch() override;
    void AddBatchTo_StartInfoBatch() override {}
    void AddBatchTo_SetHibaAram22mABatch() override;
    void PrepareLoadDefaultBatch(uint8_t mode);
    void PreparePasswordWriteBatch();
    bool PrepareFactoryReset(uint16_t code, uint8_t mode);
    bool PreapreFactoryResetWithOnlyMode(uint8_t mode) { return PrepareFactoryReset(FGuardCodes.FactoryResetCode, mode); }
    bool PrepareNormalFactoryReset() { return PreapreFactoryResetWithOnlyMode(0); }
    bool PrepareFactoryResetWithClearUserLock() { return PreapreFactoryResetWithOnlyMode(1); }
    bool PrepareFactoryResetWithClearUserLockAndLoadDefault() { return PreapreFactoryResetWithOnlyMode(2); }
    bool PrepareFactoryResetWithP98HWIDReinit() { return PreapreFactoryResetWithOnlyMode(3); }
    bool PrepareFactoryResetWithResetCalData() { return PreapreFactoryResetWithOnlyMode(4); }
    virtual bool PrepareWriteZorDevID(uint32_t newID);
    void AddBatchTo_EnterRemoteMode();
    void AddBatchTo_EnterRemoteMode(uint8_t mode); // a 130 mode byte
    void AddBatchTo_EnterFactCalMode();
    void AddBatchTo_EnterSensCalMode();
    void AddBatchTo_ExitRemoteMode();
    void AddBatchTo_ExitRemoteModeWithCancel();

    void PrepareCalTableReadBatch();
    void AddBatchTo_CalTableReadBatch();
    void PrepareCalTableWriteBatch();
    void AddBatchTo_CalTableWriteBatch();
    void PrepareCalTableOneItemWriteBatch(uint8_t index, bool learn, bool firstCalibration);
    void PrepareCalTableOneItemDelBatch(uint8_t index);
    void PrepareCalTableRestoreBatch();
    void PrepareClearSensorInfoClearOnlyBatch();
    void PrepareClearSensorInfoFirstCalibBatch();

    void PrepareParamReadBatch();
    virtual void AddBatchTo_ParamsRDBatch();
    // Reads these parameters (command 131) when the batch gets there, in
    // place of the parameters checked before: after a write that may have
    // changed what the device holds of them (their unit).
    void AddBatchTo_ReadParamsAgain(const std::vector<int>& numbers);
    void PrepareParamWriteBatch();
    // The checked parameters in a write session of their own.
    void AddBatchTo_ParamsWRBatch();
    // What goes before the parameters' session (P00's own session).
    virtual void AddBatchTo_ParamsWRPrologue();
    void PrepareVMTReadBatch();
    virtual void AddBatchTo_VMTRDBatch();
    // The units and the point count of the device's table (command 133 for
    // point 0): the table's points are left as they are.
    void AddBatchTo_VMTUnitsRDBatch();
    void PrepareVMTWriteBatch();
    // The linearisation table in a write session of its own.
    void AddBatchTo_VMTWRBatch();
    // The table and the checked parameters in one write session when both
    // enter the same mode, so that a refusal undoes the table too.
    void AddBatchTo_VMTAndParamsWRBatch();
    virtual bool PrepareVMTDelAllItemBatch();
    virtual void AddBatchTo_ReadPollingParameters();
    void AddBatchTo_ReadPollingParametersIfEnabledRead();

    // Batch steps.
    virtual bool WrHibaAram22mAParamForBatch();
    virtual uint8_t GetRemoteModeForCheckedParams() const;
    virtual uint8_t CheckPollingParametersForBatch();
    virtual uint8_t CopyParamsToPollingParameters();
    virtual bool WriteZorDevIDForBatch() { return WriteZorDevIDCmd140(FGuardCodes.DeviceIdWriteCode, FNewDeviceDevID); }
    uint8_t NextParamIndexForBatch();
    // The command-130 mode byte that enters remote mode for the marked parameters.
    uint8_t RemoteEntryModeForCheckedParams() const;
    // The same for a write of the linearisation table.
    uint8_t RemoteEntryModeForTableWrite() const;
    virtual uint8_t GetRemoteModeForVMTWrite() const { return tRemMEnT_NormalMode; }

    TEnterSuccessEvent OnEnterSuccess;

protected:
    std::unique_ptr<THART_GenericMeasBlock> AllocMeasBlock() override;
    int DecodeReply(uint16_t cmd) override;
    bool StatusBit(int bit) const { return (FErrStat.status >> bit) & 1; }
    // Reply data byte k after the two HART status bytes.
    uint8_t R(int k) const { return D()[2 + k]; }
    const uint8_t* RP(int k) const { return D() + 2 + k; }
    // The reply must name the item at reply data byte k (after the two HART status bytes).
    void ExpectEchoR(int k, uint8_t value, const char* format) { ExpectReplyEcho(2 + k, value, format); }
    // Stores the pair when the reply holds minData bytes.
    bool StorePair(int minData);
    bool AcceptPair(int minData);
    // The point loop index step: next point while below the table's count, else 255.
    uint8_t NextVMTPointForBatch();
    // The active table's count and points (point N is item N-1).
    bool VMTPointValues(int point, float& in, float& out) const;
    bool VMTTableIsFull() const;
    void VMTSetPointCount(int n);
    void VMTMarkValid();
    void VMTStorePoint(int point, uint8_t inCode, float in, uint8_t outCode, float out);
    // The units the device's table answer names, also of an empty table.
    void VMTStoreDeviceUnits(uint8_t inCode, uint8_t outCode);
    // The points the device's table holds, as its answer names them.
    void VMTStoreDevicePoints(int n);
    // The newer table's end-of-read step: user columns from the device columns.
    uint8_t VMTReadEndForBatch();
    // The active table without its empty points; how many are left.
    int DropEmptyVMTPoints();
    // Batch steps without a session of their own.
    void AddBatchTo_VMTWrites();
    void AddBatchTo_FirstCheckedParam(uint8_t whenNone);
    void AddBatchTo_CheckedParamWrites();
    uint8_t RemoteEntryModeFor(uint8_t remoteMode) const;

    THART_ZorGenericParamItems FParamTable;
    THART_ERRSTAT FErrStat;
    TZorGuardCodes FGuardCodes;
    QString FLastBuildRefusal;

private:
    // The parameters whose read this polling pass answered: only they are
    // values of the pass (a lost reply leaves the table's older value).
    std::bitset<kZorParamCount> FPolledParamsRead;

    uint8_t NextSensorPointForBatch();
    void AddBatchTo_EnterCalIfNeeded();
    void AddBatchTo_ExitCalIfAuto();
    void StoreParamFromReply(THART_ZorGenericParamItem& item, bool withAttrib);
    // Opens the block's bracket; the caller closes it.
    void StoreMeasHead(THART_ZorGenericMeasBlock* mb);

    uint32_t FNewDeviceDevID = 0;
    std::unique_ptr<TVMTHolder> FVMTTable;
    std::unique_ptr<TVMTableHolder_V3> FNewVMTTable;
    bool FVMTNewTableModeOn = false;
    bool FVMTUnitsOnlyRead = false; // the running 133 asks for the table's units alone
    uint16_t FNewPassword = 0;
    uint16_t FPassword = 0;
    uint8_t FLDefault = 0;
    uint8_t FRemoteModeIndex = 0;
    uint8_t FRemoteModeIndexLast = 0;
    uint16_t FFactoryResetPsw = 0;
    uint8_t FFactoryResetMode = 0;
    int32_t FFactoryReset_SecurityLevel = -1;
    TZOR_SENSOR_Block FSensorTable;
    bool FSensorCalibAutoExitOn = false;
    int32_t FP00NumberID = -1;
    THART_ZorGenericParamItem FSpecP00ParamItem;
    std::unique_ptr<TPollingParameterHolder> FPollingParameterHolder;
    bool FEnabledReadPollingParametersAtPolling = true;
    TRemoteModeEnTypes FUserRemoteModeSettings = RemoteModeBit(tRemMEnT_NormalMode);
};
