/*
 * Plain getters return stored fields, while mode and relay state are worked out from the stored
 * pair on each call. Setters go through the store helpers or compare for themselves, so repeating
 * an equal value raises no notice. A subclass can give the error and status bits another meaning
 * by overriding the virtual tests, which the setters and getters here call.
 */
#pragma once
// Measured values of the maker's devices: level, distance, totalisers and the
// error/status pair of the last maker reply, with the measuring mode and the
// relay state that pair encodes.
#include "hart/HARTGenericMeasBlock.h"
#include "hart/HARTTypes.h"

class THART_ZorGenericMeasBlock : public THART_GenericMeasBlock {
public:
    THART_ZorGenericMeasBlock();

    // Two independent conditions must both hold: the device's error word allows the value, and the
    // caller has not reported it as NaN.
    bool PV_Valid() const { return FPVValid && FPVUserValidNotNAN; }
    bool SV_Valid() const { return FSVValid && FSVUserValidNotNAN; }
    THART_ERRSTAT es() const { return Fes; }
    float LEV() const { return FLEV; }
    QString LEVunit() const { return FLEVUnit; }
    float LEVpercent() const { return FLEVPercent; }
    QString LEVpercentUnit() const { return FLEVPercentUnit; }
    float DIST() const { return FDIST; }
    QString DISTunit() const { return FDISTUnit; }
    uint8_t DISTUnitCode() const { return FDISTUnitCode; }
    double TOT1() const { return FTOT1; }
    double TOT2() const { return FTOT2; }
    QString TOTunit() const { return FTOTUnit; }
    uint8_t TOTUnitCode() const { return FTOTUnitCode; }
    uint64_t TOT1UInt64() const { return FTOT1UInt64; }
    uint64_t TOT2UInt64() const { return FTOT2UInt64; }
    QString TOTUInt64unit() const { return FTOTUInt64Unit; }
    uint8_t TOTUInt64UnitCode() const { return FTOTUInt64UnitCode; }
    // Measuring mode: status word bits 0-2.
    uint8_t ModeState() const { return uint8_t(Fes.status & 0x07); }
    bool RelayState() const { return GetRelayState(); }
    QString RelayStateInStr() const { return GetRelayStateInStr(); }
    bool RelayPresent() const { return GetRelayPresent(); }
    bool EnabledSetLevValueToSVValue() const { return FEnabledSetLevValueToSVValue; }

    void ClearValues() override;
    void SetPV(float value) override;
    void SetPVValidStateNonNAN(bool value) override;
    void SetSV(float value) override;
    void SetSVValidStateNonNAN(bool value) override;
    // SetLEVUnitANDUnitCode calls this too, so an override sees the code by either way in.
    virtual void SetLEVUnitCode(uint8_t value);
    virtual void SetDISTUnitCode(uint8_t value);
    virtual void SetTOTUnitCode(uint8_t value);
    virtual void SetTOTUInt64UnitCode(uint8_t value);
    // Bit 0 of the error word rules out PV and SV alike. The result is cached in FPVValid and
    // FSVValid, so an override whose answer depends on other data needs a fresh setter call to
    // show.
    virtual bool IsPVValidByES() const { return (Fes.error & 0x0001) == 0; }
    virtual bool IsSVValidByES() const { return (Fes.error & 0x0001) == 0; }
    // Bit 7 lies apart from the mode bits: status 0x0083 is mode 3 with the relay energised.
    virtual bool GetRelayState() const { return (Fes.status & 0x0080) != 0; }
    virtual QString GetRelayStateInStr() const;
    // Comes from SetRelayPresentState, not from the status word, so GetRelayState alone does not
    // tell that a relay is fitted.
    virtual bool GetRelayPresent() const { return FRelayPresent; }

    // The pair as received: error word in the high half.
    void SetES(uint32_t value);
    // Packs the pair the way the other overload splits it: error 0x0001 and status 0x0083 become
    // 0x00010083.
    void SetES(THART_ERRSTAT value) { SetES((uint32_t(value.error) << 16) | value.status); }
    void SetLEV(float value);
    void SetLEVUnit(const QString& value);
    void SetLEVUnitANDUnitCode(const QString& unit, uint8_t code);
    void SetLEVPercent(float value) { StoreFloat(FLEVPercent, value); }
    void SetLEVPercentUnit(const QString& value) { Store(FLEVPercentUnit, value); }
    void SetDIST(float value) { StoreFloat(FDIST, value); }
    void SetDISTUnit(const QString& value) { Store(FDISTUnit, value); }
    void SetDISTUnitANDUnitCode(const QString& unit, uint8_t code);
    void SetTOT1(double value) { StoreDouble(FTOT1, value); }
    void SetTOT2(double value) { StoreDouble(FTOT2, value); }
    void SetTOTUnit(const QString& value) { Store(FTOTUnit, value); }
    void SetTOTUnitANDUnitCode(const QString& unit, uint8_t code);
    // With copy set the value also goes to TOT1, rounded where a double cannot hold it; without it
    // TOT1 keeps its former value.
    void SetTOT1UInt64(uint64_t value, bool copy);
    void SetTOT2UInt64(uint64_t value, bool copy);
    void SetTOTUInt64UnitANDUnitCode(const QString& unit, uint8_t code, bool copy);
    // Switching this on copies nothing by itself; SV follows from the next level, unit or code
    // that changes.
    void SetEnabledSetLevValueToSVValue(bool value) { Store(FEnabledSetLevValueToSVValue, value); }
    void SetRelayPresentState(bool value) { Store(FRelayPresent, value); }

protected:
    QString GetModeStateInStr() const override;
    QString GetShortModeStateInStr() const override;
    QString GetStatusStateInStr() const override;
    QString GetShortStatusStateInStr() const override { return GetStatusStateInStr(); }
    void StoreDouble(double& field, double value);

private:
    // Snapshot of IsPVValidByES, renewed by SetPV, by SetES with a new pair and when the non-NaN
    // flag changes.
    bool FPVValid = false;
    bool FPVUserValidNotNAN = true;
    bool FSVValid = false;
    bool FSVUserValidNotNAN = true;
    THART_ERRSTAT Fes;
    float FLEV = 0;
    QString FLEVUnit;
    uint8_t FLEVUnitCode = 0;
    float FLEVPercent = 0;
    // Becomes "%" through ClearValues in the constructor, and returns to it on each later clear.
    QString FLEVPercentUnit;
    float FDIST = 0;
    QString FDISTUnit;
    uint8_t FDISTUnitCode = 0;
    double FTOT1 = 0, FTOT2 = 0;
    QString FTOTUnit;
    uint8_t FTOTUnitCode = 0;
    // Kept beside the double totals because these hold the full 64-bit count without rounding.
    uint64_t FTOT1UInt64 = 0, FTOT2UInt64 = 0;
    QString FTOTUInt64Unit;
    uint8_t FTOTUInt64UnitCode = 0;
    bool FRelayPresent = false;
    bool FEnabledSetLevValueToSVValue = true;
};
