/*
 * Holds the P350 values of a decoded reply as plain fields, each with a getter and a setter that
 * goes through the base's SetField. Init and AssignTo override the base to cover these fields too.
 * The class neither converts nor cross-checks: values that belong together, such as a number and
 * its unit code, are stored independently, and whoever fills the holder must keep them consistent.
 */
#pragma once
// The P350 family's decoded command-141 reply.
#include "devices/ZorVariablesExtCommon.h"

class TZorP350VariablesExtHolder : public TZorVariablesExtHolderBase {
public:
    explicit TZorP350VariablesExtHolder(QObject* owner = nullptr);

    // The integer and the floating-point form of a total are separate fields; neither getter
    // derives its result from the other.
    uint64_t TOT1Int64MiliLiter() const { return FTOT1Int64MiliLiter; }
    uint64_t TOT2Int64MiliLiter() const { return FTOT2Int64MiliLiter; }
    double TOT1() const { return FTOT1; }
    double TOT2() const { return FTOT2; }
    double P72Value_SelectedPeakAmplIndB() const { return FP72; }
    double P76Value() const { return FP76; }
    uint8_t P75UnitCode() const { return FP75UnitCode; }
    double P75Value_LevelChangeSpeed() const { return FP75; }
    uint8_t P02CValue_TimeDimension() const { return FP02C; }
    uint32_t P30Value_TVQVMode() const { return FP30; }
    uint8_t TVUnitCode() const { return FTVUnitCode; }
    double TVValue() const { return FTVValue; }
    uint8_t QVUnitCode() const { return FQVUnitCode; }
    double QVValue() const { return FQVValue; }
    uint16_t PCountFuresz() const { return FPCountFuresz; }
    // Tells whether PCountFuresz() holds a usable count; a count of 0 alone does not say so, since
    // 0 is also the start value.
    bool PCountFureszValid() const { return FPCountFureszValid; }
    double PTMaxTempValue() const { return FPTMaxTempValue; }
    double PTMinTempValue() const { return FPTMinTempValue; }
    uint8_t PTTempValueUnitCode() const { return FPTTempValueUnitCode; }
    QString PTTempValueUnitStr() const { return FPTTempValueUnitStr; }

    // Changing the integer total leaves TOT1 as it was, so a new total has to be set in both
    // forms.
    void SetTOT1Int64MiliLiter(uint64_t v) { SetField(FTOT1Int64MiliLiter, v); }
    void SetTOT2Int64MiliLiter(uint64_t v) { SetField(FTOT2Int64MiliLiter, v); }
    void SetTOT1(double v) { SetField(FTOT1, v); }
    void SetTOT2(double v) { SetField(FTOT2, v); }
    void SetP72Value_SelectedPeakAmplIndB(double v) { SetField(FP72, v); }
    void SetP76Value(double v) { SetField(FP76, v); }
    void SetP75UnitCode(uint8_t v) { SetField(FP75UnitCode, v); }
    void SetP75Value_LevelChangeSpeed(double v) { SetField(FP75, v); }
    void SetP02CValue_TimeDimension(uint8_t v) { SetField(FP02C, v); }
    void SetP30Value_TVQVMode(uint32_t v) { SetField(FP30, v); }
    void SetTVUnitCode(uint8_t v) { SetField(FTVUnitCode, v); }
    void SetTVValue(double v) { SetField(FTVValue, v); }
    void SetQVUnitCode(uint8_t v) { SetField(FQVUnitCode, v); }
    void SetQVValue(double v) { SetField(FQVValue, v); }
    void SetPCountFuresz(uint16_t v) { SetField(FPCountFuresz, v); }
    // Independent of SetPCountFuresz: storing a count does not make it valid, and clearing the
    // flag keeps the old count.
    void SetPCountFureszValid(bool v) { SetField(FPCountFureszValid, v); }
    void SetPTMaxTempValue(double v) { SetField(FPTMaxTempValue, v); }
    void SetPTMinTempValue(double v) { SetField(FPTMinTempValue, v); }
    // Does not refresh the unit text; SetPTTempValueUnitStr has to follow with the matching text.
    void SetPTTempValueUnitCode(uint8_t v) { SetField(FPTTempValueUnitCode, v); }
    void SetPTTempValueUnitStr(const QString& v) { SetField(FPTTempValueUnitStr, v); }

protected:
    // Also called from the constructor, so it must not rely on anything a derived class sets up.
    void Init() override;
    // Copies the P350 fields only when the destination is a P350 holder too; otherwise the base
    // decides the result.
    bool AssignTo(TPersistent* dest) const override;

private:
    uint64_t FTOT1Int64MiliLiter = 0, FTOT2Int64MiliLiter = 0;
    double FTOT1 = 0, FTOT2 = 0;
    double FP72 = 0, FP76 = 0;
    uint8_t FP75UnitCode = 0;
    double FP75 = 0;
    uint8_t FP02C = 0;
    uint32_t FP30 = 0;
    uint8_t FTVUnitCode = 0;
    double FTVValue = 0;
    uint8_t FQVUnitCode = 0;
    double FQVValue = 0;
    uint16_t FPCountFuresz = 0;
    bool FPCountFureszValid = false;
    double FPTMaxTempValue = 0, FPTMinTempValue = 0;
    // The same start code as in Init; change both together, or the text Init looks up will no
    // longer match this default.
    uint8_t FPTTempValueUnitCode = 32;
    // Empty only until the constructor runs Init, which fills it from the unit code.
    QString FPTTempValueUnitStr;
};
