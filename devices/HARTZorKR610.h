#pragma once
// THART_ZorKR610: the engine of the KR610 probe.
#include "devices/KR610VariablesExtHolder.h"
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

protected:
    // Echo data.
    THARTValueConverter* EchoValueConverter() const override;
    const TZorVariablesExtHolderBase* EchoVariablesExt() const override;

private:
    std::unique_ptr<TZorKR610VariablesExtHolder> FVariablesExtHolder;
    std::unique_ptr<TZorDefHMSUnitCodeTableOneDevice> FHMSUnitCodeTableOneDevice;
    std::unique_ptr<THARTUnitCodeTableComp> FModelUnitTable;
    std::unique_ptr<TZorHARTValueConverter> FModelConverter;
};
