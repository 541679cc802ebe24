#pragma once
// THART_ZorKR610MeasBlock: the KR610's measured values, mirrored from its
// command-141 holder at the end of each of the holder's update brackets. The
// sensor temperature lives in the quaternary variable.
#include "hart/HARTZorGenMBlock.h"

class TZorKR610VariablesExtHolder;

class THART_ZorKR610MeasBlock : public THART_ZorGenericMeasBlock {
public:
    THART_ZorKR610MeasBlock();
    ~THART_ZorKR610MeasBlock() override;

    // Not owned. The owner of both clears it before freeing the holder.
    TZorKR610VariablesExtHolder* VariablesExtHolder() const { return FVariablesExtHolder; }
    void SetVariablesExtHolder(TZorKR610VariablesExtHolder* holder);

    float Dist() const { return DIST(); }
    QString DistUnit() const { return DISTunit(); }
    float LEV() const { return THART_ZorGenericMeasBlock::LEV(); }
    QString LEVDistUnit() const { return LEVunit(); }
    void SetLEVDISTUnitANDUnitCode(const QString& unit, uint8_t code);

    float SensorTemperature() const { return QV(); }
    uint8_t SensorTemperatureUnitCode() const { return QPVUnitCode(); }
    QString SensorTemperatureUnit() const;
    void SetSensorTemp(float value);
    void SetSensorTempUnitANDUnitCode(const QString& unit, uint8_t code);

protected:
    QString GetModeStateInStr() const override;
    QString GetShortModeStateInStr() const override;
    QString GetStatusStateInStr() const override;
    QString GetShortStatusStateInStr() const override;

private:
    void VariablesExtHolderEndUpdate();

    TZorKR610VariablesExtHolder* FVariablesExtHolder = nullptr;
};
