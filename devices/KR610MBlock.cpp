/*
 * Mirrors the values of a bound holder into the base block. CopyModelValues writes unit text and
 * code first, then the temperature, all taken from FVariablesExtHolder, which it uses unchecked,
 * so SetVariablesExtHolder must have supplied a holder before.
 */
#include "devices/KR610MBlock.h"

#include "devices/KR610VariablesExtHolder.h"

THART_ZorKR610MeasBlock::THART_ZorKR610MeasBlock()
    : TZorModelMeasBlock(zormblock::TModel::KR610)
{
    SetEnabledSetLevValueToSVValue(false);
}

void THART_ZorKR610MeasBlock::SetVariablesExtHolder(TZorKR610VariablesExtHolder* holder)
{
    FVariablesExtHolder = holder;
    SetHolder(holder);
}

QString THART_ZorKR610MeasBlock::SensorTemperatureUnit() const
{
    // Codes 32 and 33 decide the text alone; for another code the stored unit text is returned.
    switch (QPVUnitCode()) {
    case 32: return QStringLiteral("°C");
    case 33: return QStringLiteral("°F");
    default: return QVUnit();
    }
}

void THART_ZorKR610MeasBlock::SetSensorTemp(float value)
{
    SetQV(value);
}

void THART_ZorKR610MeasBlock::SetSensorTempUnitANDUnitCode(const QString& unit, uint8_t code)
{
    BeginUpdate();
    if (unit != SensorTemperatureUnit())
        SetQVUnit(unit);
    SetQVUnitCode(code);
    EndUpdate();
}

void THART_ZorKR610MeasBlock::CopyModelValues()
{
    const TZorKR610VariablesExtHolder* h = FVariablesExtHolder;
    SetSensorTempUnitANDUnitCode(h->SensorTempValueUnitStr(), h->SensorTempValueUnitCode());
    SetSensorTemp(float(h->SensorTempValue()));
}
