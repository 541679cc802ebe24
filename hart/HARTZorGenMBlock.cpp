/*
 * Stores the decoded measurements and raises a change notice only when a stored value differs. The
 * error and status pair set by SetES feeds the validity of PV and SV and is the source of the
 * mode, relay and status texts. Level setters can pass their value on to SV, and the 64-bit totals
 * can be copied to the double totals; both run inside an update bracket so that listeners get one
 * notice.
 */
#include "hart/HARTZorGenMBlock.h"

#include "core/TextFormat.h"

#include <QCoreApplication>

THART_ZorGenericMeasBlock::THART_ZorGenericMeasBlock()
{
    // A virtual call in a constructor does not reach a subclass override, so a subclass has to
    // clear its own fields itself.
    THART_ZorGenericMeasBlock::ClearValues();
}

void THART_ZorGenericMeasBlock::ClearValues()
{
    THART_GenericMeasBlock::ClearValues();
    Fes = {};
    FLEV = 0;
    FLEVUnit.clear();
    FLEVUnitCode = 0;
    FLEVPercent = 0;
    FLEVPercentUnit = QStringLiteral("%");
    FDIST = 0;
    FDISTUnit.clear();
    FDISTUnitCode = 0;
    FTOT1 = FTOT2 = 0;
    FTOTUnit.clear();
    FTOTUnitCode = 0;
    FTOT1UInt64 = FTOT2UInt64 = 0;
    FTOTUInt64Unit.clear();
    FTOTUInt64UnitCode = 0;
    // With these false, PV_Valid and SV_Valid answer false after a clear, although the non-NaN
    // flags below are true.
    FPVValid = FSVValid = false;
    FPVUserValidNotNAN = FSVUserValidNotNAN = true;
    FRelayPresent = false;
    FEnabledSetLevValueToSVValue = true;
}

void THART_ZorGenericMeasBlock::StoreDouble(double& field, double value)
{
    // NaN is unequal even to itself, so storing NaN raises a notice each time.
    if (field == value)
        return;
    field = value;
    Changed();
}

void THART_ZorGenericMeasBlock::SetPV(float value)
{
    THART_GenericMeasBlock::SetPV(value);
    FPVValid = IsPVValidByES();
}

void THART_ZorGenericMeasBlock::SetSV(float value)
{
    THART_GenericMeasBlock::SetSV(value);
    // Uses the error word held at this moment, so the pair of the same reply has to be set before
    // SV.
    FSVValid = IsSVValidByES();
}

void THART_ZorGenericMeasBlock::SetPVValidStateNonNAN(bool value)
{
    if (FPVUserValidNotNAN == value)
        return;
    FPVUserValidNotNAN = value;
    FPVValid = IsPVValidByES();
    Changed();
}

void THART_ZorGenericMeasBlock::SetSVValidStateNonNAN(bool value)
{
    if (FSVUserValidNotNAN == value)
        return;
    FSVUserValidNotNAN = value;
    FSVValid = IsSVValidByES();
    Changed();
}

void THART_ZorGenericMeasBlock::SetES(uint32_t value)
{
    // 0x00010083 splits into error 0x0001 and status 0x0083: bit 0 of the error clears the
    // validity, and the status gives mode 3 with the relay bit set.
    const THART_ERRSTAT es { uint16_t(value >> 16), uint16_t(value) };
    if (es.error == Fes.error && es.status == Fes.status)
        return;
    Fes = es;
    // Recomputed before the notice, so a listener sees a validity that fits the new pair.
    FPVValid = IsPVValidByES();
    Changed();
}

void THART_ZorGenericMeasBlock::SetLEV(float value)
{
    // Marked before the comparison, so a level that arrives unchanged still counts as read.
    MarkRead(mv_LEV);
    if (FLEV == value)
        return;
    // One notice for the level and its SV copy.
    BeginUpdate();
    FLEV = value;
    if (FEnabledSetLevValueToSVValue)
        SetSV(value);
    Changed();
    EndUpdate();
}

void THART_ZorGenericMeasBlock::SetLEVUnit(const QString& value)
{
    if (FLEVUnit == value)
        return;
    // One notice for the level and its SV copy.
    BeginUpdate();
    FLEVUnit = value;
    if (FEnabledSetLevValueToSVValue)
        SetSVUnit(value);
    Changed();
    EndUpdate();
}

void THART_ZorGenericMeasBlock::SetLEVUnitCode(uint8_t value)
{
    if (FLEVUnitCode == value)
        return;
    // One notice for the level and its SV copy.
    BeginUpdate();
    FLEVUnitCode = value;
    if (FEnabledSetLevValueToSVValue)
        SetSVUnitCode(value);
    Changed();
    EndUpdate();
}

void THART_ZorGenericMeasBlock::SetLEVUnitANDUnitCode(const QString& unit, uint8_t code)
{
    // Unit and code are two separate updates; a caller that wants one notice has to bracket the
    // call itself.
    SetLEVUnit(unit);
    SetLEVUnitCode(code);
}

void THART_ZorGenericMeasBlock::SetDISTUnitCode(uint8_t value) { Store(FDISTUnitCode, value); }
void THART_ZorGenericMeasBlock::SetTOTUnitCode(uint8_t value) { Store(FTOTUnitCode, value); }
void THART_ZorGenericMeasBlock::SetTOTUInt64UnitCode(uint8_t value) { Store(FTOTUInt64UnitCode, value); }

void THART_ZorGenericMeasBlock::SetDISTUnitANDUnitCode(const QString& unit, uint8_t code)
{
    SetDISTUnit(unit);
    SetDISTUnitCode(code);
}

void THART_ZorGenericMeasBlock::SetTOTUnitANDUnitCode(const QString& unit, uint8_t code)
{
    SetTOTUnit(unit);
    SetTOTUnitCode(code);
}

void THART_ZorGenericMeasBlock::SetTOT1UInt64(uint64_t value, bool copy)
{
    BeginUpdate();
    Store(FTOT1UInt64, value);
    // A double holds whole numbers exactly up to 2^53, so 9007199254740993 is copied as
    // 9007199254740992; the 64-bit field keeps the exact total.
    if (copy)
        SetTOT1(double(value));
    EndUpdate();
}

void THART_ZorGenericMeasBlock::SetTOT2UInt64(uint64_t value, bool copy)
{
    BeginUpdate();
    Store(FTOT2UInt64, value);
    if (copy)
        SetTOT2(double(value));
    EndUpdate();
}

void THART_ZorGenericMeasBlock::SetTOTUInt64UnitANDUnitCode(const QString& unit, uint8_t code, bool copy)
{
    Store(FTOTUInt64Unit, unit);
    SetTOTUInt64UnitCode(code);
    if (copy)
        SetTOTUnitANDUnitCode(unit, code);
}

namespace {
// Indexed by ModeState, so the order is that of the mode numbers and must match kShortModeNames.
// The macro only marks the texts; TrHARTZorGenMBlock translates them when asked, under the same
// context name.
const char* const kModeNames[] = {
    QT_TRANSLATE_NOOP("THART_ZorGenericMeasBlock", "Distance"),
    QT_TRANSLATE_NOOP("THART_ZorGenericMeasBlock", "Level"),
    QT_TRANSLATE_NOOP("THART_ZorGenericMeasBlock", "Level %"),
    QT_TRANSLATE_NOOP("THART_ZorGenericMeasBlock", "Volume"),
    QT_TRANSLATE_NOOP("THART_ZorGenericMeasBlock", "Volume %"),
    QT_TRANSLATE_NOOP("THART_ZorGenericMeasBlock", "Flow"),
    QT_TRANSLATE_NOOP("THART_ZorGenericMeasBlock", "Mass"),
};
const char* const kShortModeNames[] = { "Dist", "Lev", "Lev%", "Vol", "Vol%", "Flow", "Mass" };

QString TrHARTZorGenMBlock(const char* text)
{
    return QCoreApplication::translate("THART_ZorGenericMeasBlock", text);
}
} // namespace

QString THART_ZorGenericMeasBlock::GetModeStateInStr() const
{
    // The mode has three bits but there are seven names, so mode 7 gives an empty string instead
    // of reading past the table.
    return ModeState() < 7 ? TrHARTZorGenMBlock(kModeNames[ModeState()]) : QString();
}

QString THART_ZorGenericMeasBlock::GetShortModeStateInStr() const
{
    return ModeState() < 7 ? QString::fromLatin1(kShortModeNames[ModeState()]) : QString();
}

QString THART_ZorGenericMeasBlock::GetStatusStateInStr() const
{
    // Only the two words are translated, which keeps the placeholders out of the translations.
    // Error 1 and status 128 give "Error: 1, Status: 128" untranslated.
    const QString fmt = TrHARTZorGenMBlock("Error:") + QStringLiteral(" %d, ") + TrHARTZorGenMBlock("Status:") + QStringLiteral(" %d");
    return Format(fmt, { int(Fes.error), int(Fes.status) });
}

QString THART_ZorGenericMeasBlock::GetRelayStateInStr() const
{
    return GetRelayState() ? TrHARTZorGenMBlock("Relay energised") : TrHARTZorGenMBlock("Relay de-energised");
}
