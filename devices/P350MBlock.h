#pragma once
// THART_ZorP350MeasBlock: the P350 family's measured values. It follows the
// command-141 holder: every closed update bracket of the holder is copied in
// one bracket of the block.
#include "devices/ZorModelMBlock.h"

class TZorP350VariablesExtHolder;

class THART_ZorP350MeasBlock : public TZorModelMeasBlock {
public:
    THART_ZorP350MeasBlock();

    TZorP350VariablesExtHolder* VariablesExtHolder() const { return FVariablesExtHolder; }
    void SetVariablesExtHolder(TZorP350VariablesExtHolder* holder);
    // The block's sensor temperature always follows the holder.
    double SensorTemperature() const;
    uint8_t SensorTemperatureUnitCode() const;
    QString SensorTemperatureUnit() const;

protected:
    void CopyModelValues() override;

private:
    TZorP350VariablesExtHolder* FVariablesExtHolder = nullptr;
};
