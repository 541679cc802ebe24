/*
 * Reads the sensor temperature straight from the attached holder on each call, but copies the
 * totals and their unit into the block when CopyModelValues runs. Without a holder the temperature
 * and its unit code read as 0.
 */
#include "devices/P350MBlock.h"

#include "core/HARTUnitCodeTable.h"
#include "devices/P350VariablesExtHolder.h"

THART_ZorP350MeasBlock::THART_ZorP350MeasBlock()
    : TZorModelMeasBlock(zormblock::TModel::P350)
{
}

void THART_ZorP350MeasBlock::SetVariablesExtHolder(TZorP350VariablesExtHolder* holder)
{
    // Kept with its full type because the temperature getters and CopyModelValues read P350 fields
    // from it; the base gets the same object, so the two must change together.
    FVariablesExtHolder = holder;
    SetHolder(holder);
}

double THART_ZorP350MeasBlock::SensorTemperature() const
{
    return FVariablesExtHolder ? FVariablesExtHolder->SensorTempValue() : 0.0;
}

uint8_t THART_ZorP350MeasBlock::SensorTemperatureUnitCode() const
{
    return FVariablesExtHolder ? FVariablesExtHolder->SensorTempValueUnitCode() : 0;
}

QString THART_ZorP350MeasBlock::SensorTemperatureUnit() const
{
    switch (SensorTemperatureUnitCode()) {
    case kUnitDegC: return QStringLiteral("\u00B0C");
    case kUnitDegF: return QStringLiteral("\u00B0F");
    // A code that is neither Celsius nor Fahrenheit, such as the 0 given without a holder, shows
    // the QVUnit() text.
    default: return QVUnit();
    }
}

void THART_ZorP350MeasBlock::CopyModelValues()
{
    const TZorP350VariablesExtHolder* h = FVariablesExtHolder;
    SetTOTUnitANDUnitCode(h->TOTUnitStr(), h->TOTUnitCode());
    SetTOT1(h->TOT1());
    SetTOT2(h->TOT2());
}
