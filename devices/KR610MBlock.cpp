#include "devices/KR610MBlock.h"

#include "devices/KR610VariablesExtHolder.h"
#include "devices/ZorModelMBlockTexts.h"

THART_ZorKR610MeasBlock::THART_ZorKR610MeasBlock()
{
    SetRelayPresentState(true);
    SetEnabledSetLevValueToSVValue(false);
}

THART_ZorKR610MeasBlock::~THART_ZorKR610MeasBlock()
{
    SetVariablesExtHolder(nullptr);
}

void THART_ZorKR610MeasBlock::SetVariablesExtHolder(TZorKR610VariablesExtHolder* holder)
{
    if (holder == FVariablesExtHolder)
        return;
    if (FVariablesExtHolder)
        FVariablesExtHolder->OnEndUpdate = nullptr;
    FVariablesExtHolder = holder;
    if (FVariablesExtHolder)
        FVariablesExtHolder->OnEndUpdate = [this](TObject*) { VariablesExtHolderEndUpdate(); };
}

void THART_ZorKR610MeasBlock::SetLEVDISTUnitANDUnitCode(const QString& unit, uint8_t code)
{
    BeginUpdate();
    SetLEVUnitANDUnitCode(unit, code);
    SetDISTUnitANDUnitCode(unit, code);
    EndUpdate();
}

QString THART_ZorKR610MeasBlock::SensorTemperatureUnit() const
{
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

void THART_ZorKR610MeasBlock::VariablesExtHolderEndUpdate()
{
    const TZorKR610VariablesExtHolder* h = FVariablesExtHolder;
    if (!h)
        return;
    BeginUpdate();
    SetES(h->ErrorAndStatusBits());
    SetPVUnitANDUnitCode(h->PVValueUnitStr(), h->PVValueUnitCode());
    SetPV(float(h->PVValue()));
    SetSVUnitANDUnitCode(h->SVValueUnitStr(), h->SVValueUnitCode());
    SetSV(float(h->SVValue()));
    SetCurrent(float(h->OutputCurrentValue()));
    SetLEVDISTUnitANDUnitCode(h->LevDistValueUnitStr(), h->LevDistValueUnitCode());
    SetLEV(float(h->LevelValue()));
    SetDIST(float(h->DistValue()));
    SetSensorTempUnitANDUnitCode(h->SensorTempValueUnitStr(), h->SensorTempValueUnitCode());
    SetSensorTemp(float(h->SensorTempValue()));
    Changed();
    EndUpdate();
}

QString THART_ZorKR610MeasBlock::GetModeStateInStr() const
{
    return zormblock::ModeText(ModeState());
}

QString THART_ZorKR610MeasBlock::GetShortModeStateInStr() const
{
    return zormblock::ShortModeText(ModeState());
}

QString THART_ZorKR610MeasBlock::GetStatusStateInStr() const
{
    return zormblock::StatusText(es().error, zormblock::TModel::KR610);
}

QString THART_ZorKR610MeasBlock::GetShortStatusStateInStr() const
{
    return zormblock::ShortStatusText(es().error);
}
