#pragma once
// THART_ZorP350MeasBlock: the P350 family's measured values. It follows the
// command-141 holder: every closed update bracket of the holder is copied in
// one bracket of the block.
#include "hart/HARTZorGenMBlock.h"

class TZorP350VariablesExtHolder;

class THART_ZorP350MeasBlock : public THART_ZorGenericMeasBlock {
public:
    THART_ZorP350MeasBlock();
    ~THART_ZorP350MeasBlock() override;

    // Not owned; the engine sets it after creating the holder and clears it before freeing it.
    TZorP350VariablesExtHolder* VariablesExtHolder() const { return FVariablesExtHolder; }
    void SetVariablesExtHolder(TZorP350VariablesExtHolder* holder);

    float Dist() const { return DIST(); }
    QString DistUnit() const { return DISTunit(); }
    QString LEVDistUnit() const { return LEVunit(); }
    void SetLEVDISTUnitANDUnitCode(const QString& unit, uint8_t code);
    // The block's sensor temperature always follows the holder.
    double SensorTemperature() const;
    uint8_t SensorTemperatureUnitCode() const;
    QString SensorTemperatureUnit() const;

protected:
    QString GetStatusStateInStr() const override;
    QString GetShortStatusStateInStr() const override;
    QString GetModeStateInStr() const override;
    QString GetShortModeStateInStr() const override;

private:
    void VariablesExtHolderEndUpdate();
    // Index of the error bit that names the state; -1 for a clear word.
    int StatusBitIndex() const;

    TZorP350VariablesExtHolder* FVariablesExtHolder = nullptr;
};
