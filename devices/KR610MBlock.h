#pragma once
// THART_ZorKR610MeasBlock: the KR610's measured values, mirrored from its
// command-141 holder. The sensor temperature lives in the quaternary variable;
// the level is not copied into SV.
#include "devices/ZorModelMBlock.h"

class TZorKR610VariablesExtHolder;

class THART_ZorKR610MeasBlock : public TZorModelMeasBlock {
public:
    THART_ZorKR610MeasBlock();

    TZorKR610VariablesExtHolder* VariablesExtHolder() const { return FVariablesExtHolder; }
    void SetVariablesExtHolder(TZorKR610VariablesExtHolder* holder);

    float SensorTemperature() const { return QV(); }
    uint8_t SensorTemperatureUnitCode() const { return QPVUnitCode(); }
    QString SensorTemperatureUnit() const;
    void SetSensorTemp(float value);
    void SetSensorTempUnitANDUnitCode(const QString& unit, uint8_t code);

protected:
    void CopyModelValues() override;

private:
    TZorKR610VariablesExtHolder* FVariablesExtHolder = nullptr;
};
