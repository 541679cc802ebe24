#include "devices/P350MBlock.h"

#include "devices/P350VariablesExtHolder.h"

#include <QCoreApplication>

namespace {

QString Tr(const char* text)
{
    return QCoreApplication::translate("THART_ZorP350MeasBlock", text);
}

const char* const kStatusTexts[16] = {
    QT_TRANSLATE_NOOP("THART_ZorP350MeasBlock", "No echo"),
    QT_TRANSLATE_NOOP("THART_ZorP350MeasBlock", "EEProm comm. error, HW error"),
    QT_TRANSLATE_NOOP("THART_ZorP350MeasBlock", "EEProm checksum error, Logical error in any block"),
    QT_TRANSLATE_NOOP("THART_ZorP350MeasBlock", "VM table error: L values monotonicity error"),
    QT_TRANSLATE_NOOP("THART_ZorP350MeasBlock", "VM table error: R values monotonicity error"),
    QT_TRANSLATE_NOOP("THART_ZorP350MeasBlock", "VM table error: Item count < 2"),
    QT_TRANSLATE_NOOP("THART_ZorP350MeasBlock", "VM table error: table overloaded"),
    QT_TRANSLATE_NOOP("THART_ZorP350MeasBlock", "EEPROM was uninitialized, Factory defaulted"),
    QT_TRANSLATE_NOOP("THART_ZorP350MeasBlock", "Long fall, Long finish"),
    QT_TRANSLATE_NOOP("THART_ZorP350MeasBlock", "TANK full"),
    QT_TRANSLATE_NOOP("THART_ZorP350MeasBlock", "Echo in far blocking range"),
    QT_TRANSLATE_NOOP("THART_ZorP350MeasBlock", "Temperature sensor error"),
    QT_TRANSLATE_NOOP("THART_ZorP350MeasBlock", "Calculation overflow or display formating error"),
    QT_TRANSLATE_NOOP("THART_ZorP350MeasBlock", "Relay state update error"),
    QT_TRANSLATE_NOOP("THART_ZorP350MeasBlock", "Internal integrity error"),
    QT_TRANSLATE_NOOP("THART_ZorP350MeasBlock", "Sensor power faliure"),
};
const char* const kShortStatusTexts[16] = {
    "No Echo (Err2)", "Err3", "Err16", "Err13", "Err14", "Err12", "Err15", "Err18",
    "Err7", "Err5", "Sub0", "t. Err", "Err4", "Err19", "Err17", "",
};
const char* const kModeTexts[6] = {
    QT_TRANSLATE_NOOP("THART_ZorP350MeasBlock", "Distance"),
    QT_TRANSLATE_NOOP("THART_ZorP350MeasBlock", "Level"),
    QT_TRANSLATE_NOOP("THART_ZorP350MeasBlock", "Volume"),
    QT_TRANSLATE_NOOP("THART_ZorP350MeasBlock", "Mass"),
    QT_TRANSLATE_NOOP("THART_ZorP350MeasBlock", "Flow"),
    QT_TRANSLATE_NOOP("THART_ZorP350MeasBlock", "Ullage volume"),
};
const char* const kShortModeTexts[6] = { "Dist", "Lev", "Vol", "Mass", "Flow", "UVol" };

constexpr uint8_t kUnitDegC = 32, kUnitDegF = 33;

} // namespace

THART_ZorP350MeasBlock::THART_ZorP350MeasBlock()
{
    SetRelayPresentState(true);
}

THART_ZorP350MeasBlock::~THART_ZorP350MeasBlock()
{
    SetVariablesExtHolder(nullptr);
}

void THART_ZorP350MeasBlock::SetVariablesExtHolder(TZorP350VariablesExtHolder* holder)
{
    if (holder == FVariablesExtHolder)
        return;
    if (FVariablesExtHolder)
        FVariablesExtHolder->OnEndUpdate = nullptr;
    FVariablesExtHolder = holder;
    if (FVariablesExtHolder)
        FVariablesExtHolder->OnEndUpdate = [this](TObject*) { VariablesExtHolderEndUpdate(); };
}

void THART_ZorP350MeasBlock::SetLEVDISTUnitANDUnitCode(const QString& unit, uint8_t code)
{
    BeginUpdate();
    SetLEVUnitANDUnitCode(unit, code);
    SetDISTUnitANDUnitCode(unit, code);
    EndUpdate();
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
    default: return QVUnit();
    }
}

void THART_ZorP350MeasBlock::VariablesExtHolderEndUpdate()
{
    const TZorP350VariablesExtHolder* h = FVariablesExtHolder;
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
    SetTOTUnitANDUnitCode(h->TOTUnitStr(), h->TOTUnitCode());
    SetTOT1(h->TOT1());
    SetTOT2(h->TOT2());
    Changed();
    EndUpdate();
}

int THART_ZorP350MeasBlock::StatusBitIndex() const
{
    const uint16_t error = es().error;
    if (error == 0)
        return -1;
    // The high byte names the state only when the low byte is clear.
    for (int bit = 0; bit < 16; ++bit) {
        if (error & (1u << bit))
            return bit;
    }
    return -1;
}

QString THART_ZorP350MeasBlock::GetShortStatusStateInStr() const
{
    const int bit = StatusBitIndex();
    return bit < 0 ? QString() : QString::fromLatin1(kShortStatusTexts[bit]);
}

QString THART_ZorP350MeasBlock::GetStatusStateInStr() const
{
    const int bit = StatusBitIndex();
    if (bit < 0)
        return Tr("Ok");
    return QString::fromLatin1(kShortStatusTexts[bit]) + QStringLiteral(" -> ") + Tr(kStatusTexts[bit]);
}

QString THART_ZorP350MeasBlock::GetModeStateInStr() const
{
    return ModeState() < 6 ? Tr(kModeTexts[ModeState()]) : QString();
}

QString THART_ZorP350MeasBlock::GetShortModeStateInStr() const
{
    return ModeState() < 6 ? QString::fromLatin1(kShortModeTexts[ModeState()]) : QString();
}
