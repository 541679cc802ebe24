#pragma once
// THART_ZorKR610: the engine of the KR610 probe.
#include "devices/HWDiagnosticDataHolders.h"
#include "devices/KR610EchoCsvFile.h"
#include "devices/KR610MBlock.h"
#include "devices/KR610VariablesExtHolder.h"
#include "devices/KR610_HRPManagementDataHolders.h"
#include "devices/ZorKR610AStatusErrors.h"
#include "devices/ZorModelEngine.h"

#include <memory>

class TZorDefHMSUnitCodeTableOneDevice;

class THART_ZorKR610 : public THART_ZorModelEngine {
public:
    // The device's own length unit; one metre is P7 of them.
    static constexpr uint8_t kUnitCodeKR610Unit = 249;

    explicit THART_ZorKR610(QObject* owner = nullptr);
    ~THART_ZorKR610() override;

    void Init() override;
    QString GetClassName() const override { return QStringLiteral("HART_ZorKR610"); }
    QString GetDim(uint8_t unitCode) const override;
    QString GetCommandNameStr(uint16_t cmd) const override;
    TZorKR610VariablesExtHolder* VariablesExtHolder() const { return FVariablesExtHolder.get(); }
    TAdditionalDevStatusAndErrorKR610* AdditionalDevStatusAndError() const
    {
        return dynamic_cast<TAdditionalDevStatusAndErrorKR610*>(AdditionalTransmitterStatusAndError());
    }

    // Factory identity tables and the second current output came with main controller firmware 3.16.
    bool FactoryIDTablesSupported() const;
    // P98 as four hexadecimal digits: a second-last digit of 4-7 means a second current output.
    static bool HasSecondCurrentOutput(double p98);

    bool ReadFactoryID_DevLabeledName() { return ReadFactoryIDTables_CMD170(zorfactid::kLabeledName); }
    bool WriteFactoryID_DevLabeledName() { return WriteFactoryIDTables_CMD171(zorfactid::kLabeledName, FactoryIDTables()->LabeledName()); }

    bool Process_ReadDeviceVariablesExtCmd141() override;
    void AddBatchTo_ParamsRDBatch() override;
    void AddBatchTo_ParamsWRPrologue() override;
    void AddBatchTo_RdFactoryIDTablesAtStart() override;

    // KR610-only operations ---------------------------------------------------------------------
    THART_ZorKR610MeasBlock* KR610MeasBlock() const { return static_cast<THART_ZorKR610MeasBlock*>(MeasBlock()); }
    THWDiagnosticDataHolder* HWDiagnosticData() const { return FHWDiagnosticDataHolder.get(); }
    THRPManagementDataHolder_KR610* HRPManagementDataHolder() const { return FHRPManagementDataHolder.get(); }

    // Replaces echo map 0 with the samples of a CSV file (all or nothing) and
    // writes a copy with the computed distances beside it.
    TEchoCsvLoadReport LoadEchoFromCsvFile(const QString& aFileNameWithPath, double aCoarseTXRise, double aRatio,
                                           double aOffset);

    // Command 229: function code, and for codes 40, 45 and 46 aParamA as a float.
    bool SendHRPManagementCmd_CMD229(uint8_t aFunctionCode, float aParamA = 0, float aParamB = 0);
    bool SendHRPCommand_ReadVoltages() { return SendHRPManagementCmd_CMD229(0); }
    bool SendHRPCommand_ReadCounters() { return SendHRPManagementCmd_CMD229(1); }
    bool SendHRPCommand_ReadCalibrationDataPV() { return SendHRPManagementCmd_CMD229(2); }
    bool SendHRPCommand_ReadInternalStatusAndControlInfo() { return SendHRPManagementCmd_CMD229(3); }
    bool SendHRPCommand_ReadCalibrationDataSV() { return SendHRPManagementCmd_CMD229(4); }
    bool EnterExitFixCurrentModeSV(float mA) { return SendHRPManagementCmd_CMD229(40, mA); }
    bool ExitFixCurrentModeSV() { return EnterExitFixCurrentModeSV(0.0f); }
    bool TrimDACZeroSV(float mA) { return SendHRPManagementCmd_CMD229(45, mA); }
    bool TrimDACGainSV(float mA) { return SendHRPManagementCmd_CMD229(46, mA); }
    // Fixed current of the second output; at exactly 4 or 20 mA also the matching trim.
    bool PrepareEnterFixCurrentModeSVWithClearBatch(float mA);
    float GetFixedCurrentValueSV() const;
    bool Process_SendHRPManagementCmd_CMD229();
    // Command 144 page 0 of wire table 20.
    bool Process_HWDiagnosticDataPage();
    bool ProcessOtherTableReadPageAnswer(uint8_t table) override;

protected:
    std::unique_ptr<THART_GenericMeasBlock> AllocMeasBlock() override;
    int DecodeModelReply(uint16_t cmd) override;
    std::unique_ptr<TBaseStatusAndErrorHolder> AllocAdditionalTransmitterStatusHolder(int hartRev) override;
    bool FactoryIDReadCodeForRest(TFactoryIDTableTypes selection, uint8_t& code) const override;
    TFactoryIDTableTypes FactoryIDWritableTables() const override;
    QString SubTypeNameFor(uint16_t /*subType*/) const override { return QString(); }
    void AddBatchTo_MeasStepsBefore141() override;
    bool FactoryIDTextsReadNeeded() const override;
    // Echo data; the engine's converter knows unit 249.
    THARTValueConverter* EchoValueConverter() const override;
    const TZorVariablesExtHolderBase* EchoVariablesExt() const override { return FVariablesExtHolder.get(); }
    void AddBatchTo_AfterThresholdFactoryReset() override;

private:
    void ProcessHRPVoltages();
    void ProcessHRPCounters();
    void ProcessHRPCalibration(THRPCurrentCalibrationDataHolder* record);
    void ProcessHRPFixedOrTrim(uint8_t code);
    // The P98 read and the gate that leaves out the second output's parameters.
    void AddBatchTo_SecondCurrentOutputCheck();
    uint8_t UncheckMissingSecondOutputParams();
    uint8_t ClearEchoMapOfOtherUnit();

    std::unique_ptr<TZorKR610VariablesExtHolder> FVariablesExtHolder;
    std::unique_ptr<TZorDefHMSUnitCodeTableOneDevice> FHMSUnitCodeTableOneDevice;
    bool FIsNeedReadFWInfoParamsSuccessfull = false;
    std::unique_ptr<THWDiagnosticDataHolder> FHWDiagnosticDataHolder;
    std::unique_ptr<THRPManagementDataHolder_KR610> FHRPManagementDataHolder;
    float FFixedCurrentModeValueSV = 0;
};
