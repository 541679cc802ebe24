#pragma once
// THART_ZorKR610: the engine of the KR610 probe.
#include "devices/KR610VariablesExtHolder.h"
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
    TZorDefHMSUnitCodeTableOneDevice* HMSUnitCodeTableOneDevice() const { return FHMSUnitCodeTableOneDevice.get(); }
    bool IsNeedReadFWInfoParamsSuccessfull() const { return FIsNeedReadFWInfoParamsSuccessfull; }
    void SetIsNeedReadFWInfoParamsSuccessfull(bool v) { FIsNeedReadFWInfoParamsSuccessfull = v; }
    float FixedCurrentModeValueSV() const { return FFixedCurrentModeValueSV; }
    void SetFixedCurrentModeValueSV(float v) { FFixedCurrentModeValueSV = v; }

    // Factory identity tables and the second current output came with main controller firmware 3.16.
    bool FactoryIDTablesSupported() const;
    // P98 as four hexadecimal digits: a second-last digit of 4-7 means a second current output.
    static bool HasSecondCurrentOutput(double p98);

    bool ReadFactoryID_DevLabeledName() { return ReadFactoryIDTables_CMD170(zorfactid::kLabeledName); }
    bool WriteFactoryID_DevLabeledName() { return WriteFactoryIDTables_CMD171(zorfactid::kLabeledName, FactoryIDTables()->LabeledName()); }

    bool Process_ReadDeviceVariablesExtCmd141() override;
    void AddBatchTo_ParamsRDBatch() override;
    void AddBatchTo_ParamsWRBatch() override;
    void AddBatchTo_RdFactoryIDTablesAtStart() override;

protected:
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
    // The P98 read and the gate that leaves out the second output's parameters.
    void AddBatchTo_SecondCurrentOutputCheck();
    uint8_t UncheckMissingSecondOutputParams();
    uint8_t ClearEchoMapOfOtherUnit();

    std::unique_ptr<TZorKR610VariablesExtHolder> FVariablesExtHolder;
    std::unique_ptr<TZorDefHMSUnitCodeTableOneDevice> FHMSUnitCodeTableOneDevice;
    bool FIsNeedReadFWInfoParamsSuccessfull = false;
    float FFixedCurrentModeValueSV = 0;
};
