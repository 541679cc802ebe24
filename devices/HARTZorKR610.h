#pragma once
// THART_ZorKR610: the engine of the KR610 probe.
#include "devices/HWDiagnosticDataHolders.h"
#include "devices/KR610EchoCsvFile.h"
#include "devices/KR610MBlock.h"
#include "devices/KR610VariablesExtHolder.h"
#include "devices/KR610_HRPManagementDataHolders.h"
#include "devices/HARTZorEchoModelCmds.h"

#include <memory>

class THARTUnitCodeTableComp;
class TZorHARTValueConverter;
class TZorDefHMSUnitCodeTableOneDevice;

class THART_ZorKR610 : public THART_ZorEchoModelCmds {
public:
    // The device's own length unit; one metre is P7 of them.
    static constexpr uint8_t kUnitCodeKR610Unit = 249;

    explicit THART_ZorKR610(QObject* owner = nullptr);
    ~THART_ZorKR610() override;

    QString GetClassName() const override { return QStringLiteral("HART_ZorKR610"); }
    QString GetDim(uint8_t unitCode) const override;
    TZorKR610VariablesExtHolder* VariablesExtHolder() const { return FVariablesExtHolder.get(); }
    // Knows unit 249 through parameter 7.
    TZorHARTValueConverter* ModelValueConverter() const { return FModelConverter.get(); }
    TZorDefHMSUnitCodeTableOneDevice* HMSUnitCodeTableOneDevice() const { return FHMSUnitCodeTableOneDevice.get(); }

    bool Process_ReadDeviceVariablesExtCmd141() override;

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
    int DecodeReply(uint16_t cmd) override;
    // Echo data.
    THARTValueConverter* EchoValueConverter() const override;
    const TZorVariablesExtHolderBase* EchoVariablesExt() const override;

private:
    void ProcessHRPVoltages();
    void ProcessHRPCounters();
    void ProcessHRPCalibration(THRPCurrentCalibrationDataHolder* record);
    void ProcessHRPFixedOrTrim(uint8_t code);

private:
    std::unique_ptr<TZorKR610VariablesExtHolder> FVariablesExtHolder;
    std::unique_ptr<TZorDefHMSUnitCodeTableOneDevice> FHMSUnitCodeTableOneDevice;
    std::unique_ptr<THARTUnitCodeTableComp> FModelUnitTable;
    std::unique_ptr<TZorHARTValueConverter> FModelConverter;
    std::unique_ptr<THWDiagnosticDataHolder> FHWDiagnosticDataHolder;
    std::unique_ptr<THRPManagementDataHolder_KR610> FHRPManagementDataHolder;
    float FFixedCurrentModeValueSV = 0;
};
