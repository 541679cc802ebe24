#pragma once
// The KR610's hardware diagnostic values: electronics voltages, loop voltage,
// board temperature, receiver bias and gain, with the error/status pair that
// came with them. Each voltage has an acceptable range (A..B, both 0: none).
#include "core/BasePropertyHolders.h"

#include <array>
#include <cstdint>

class TDeviceIdentData;
class THART_ZorKR610MeasBlock;

class THWDiagnosticDataHolder : public TBasePropertyHolderObj {
public:
    // The single-precision values in page order; each has its A/B bounds.
    enum TVoltage : int {
        dvVRef,
        dvVPuffer,
        dvV_MP01_PLL2,
        dvV_MP02_PLL1,
        dvV_MP03_P1V2,
        dvV_MP04_P3VP,
        dvV_MP05_PP3V0,
        dvV_MP06_M3V0,
        dvV_MP07_M3VP,
        dvV_MP08_GND,
        dvV_loop,
        dvVoltageCount
    };
    struct TBounds {
        float A = 0;
        float B = 0;
    };

    explicit THWDiagnosticDataHolder(QObject* owner = nullptr);

    bool Valid() const { return FValid; }
    float VRef() const { return FVoltage[dvVRef]; }
    float VPuffer() const { return FVoltage[dvVPuffer]; }
    float V_MP01_PLL2() const { return FVoltage[dvV_MP01_PLL2]; }
    float V_MP02_PLL1() const { return FVoltage[dvV_MP02_PLL1]; }
    float V_MP03_P1V2() const { return FVoltage[dvV_MP03_P1V2]; }
    float V_MP04_P3VP() const { return FVoltage[dvV_MP04_P3VP]; }
    float V_MP05_PP3V0() const { return FVoltage[dvV_MP05_PP3V0]; }
    float V_MP06_M3V0() const { return FVoltage[dvV_MP06_M3V0]; }
    float V_MP07_M3VP() const { return FVoltage[dvV_MP07_M3VP]; }
    float V_MP08_GND() const { return FVoltage[dvV_MP08_GND]; }
    float V_loop() const { return FVoltage[dvV_loop]; }
    float Voltage(TVoltage which) const { return FVoltage[which]; }
    float BoardTemperature() const { return FBoardTemperature; }
    uint16_t AutoBiasValue() const { return FAutoBiasValue; }
    uint16_t BiasSignedSamplesAvg() const { return FBiasSignedSamplesAvg; }
    uint16_t BiasRectifiedSamplesAvg() const { return FBiasRectifiedSamplesAvg; }
    uint16_t NotUSEDWord() const { return FNotUSEDWord; }
    uint16_t AmplifierGain() const { return FAmplifierGain; }
    uint16_t ErrorBitsValue() const { return FErrorBitsValue; }
    uint16_t StatusBitsValue() const { return FStatusBitsValue; }

    void SetValid(bool v) { SetField(FValid, v); }
    void SetVoltage(TVoltage which, float v) { SetField(FVoltage[which], v); }
    void SetVRef(float v) { SetVoltage(dvVRef, v); }
    void SetVPuffer(float v) { SetVoltage(dvVPuffer, v); }
    void SetV_MP01_PLL2(float v) { SetVoltage(dvV_MP01_PLL2, v); }
    void SetV_MP02_PLL1(float v) { SetVoltage(dvV_MP02_PLL1, v); }
    void SetV_MP03_P1V2(float v) { SetVoltage(dvV_MP03_P1V2, v); }
    void SetV_MP04_P3VP(float v) { SetVoltage(dvV_MP04_P3VP, v); }
    void SetV_MP05_PP3V0(float v) { SetVoltage(dvV_MP05_PP3V0, v); }
    void SetV_MP06_M3V0(float v) { SetVoltage(dvV_MP06_M3V0, v); }
    void SetV_MP07_M3VP(float v) { SetVoltage(dvV_MP07_M3VP, v); }
    void SetV_MP08_GND(float v) { SetVoltage(dvV_MP08_GND, v); }
    void SetV_loop(float v) { SetVoltage(dvV_loop, v); }
    void SetBoardTemperature(float v) { SetField(FBoardTemperature, v); }
    void SetAutoBiasValue(uint16_t v) { SetField(FAutoBiasValue, v); }
    void SetBiasSignedSamplesAvg(uint16_t v) { SetField(FBiasSignedSamplesAvg, v); }
    void SetBiasRectifiedSamplesAvg(uint16_t v) { SetField(FBiasRectifiedSamplesAvg, v); }
    void SetNotUSEDWord(uint16_t v) { SetField(FNotUSEDWord, v); }
    void SetAmplifierGain(uint16_t v) { SetField(FAmplifierGain, v); }
    void SetErrorBitsValue(uint16_t v) { SetField(FErrorBitsValue, v); }
    void SetStatusBitsValue(uint16_t v) { SetField(FStatusBitsValue, v); }

    TBounds Bounds(TVoltage which) const { return FBounds[which]; }
    // In range when no range is set or the value is neither below A nor above B (NaN passes).
    bool IsInRange(TVoltage which) const;

    // Not owned; the engine sets them right after creating the holder.
    TDeviceIdentData* DeviceIdentData = nullptr;
    THART_ZorKR610MeasBlock* MeasBlock = nullptr;

    void Init() override;

protected:
    bool AssignTo(TPersistent* dest) const override;

private:
    void InitValues();

    bool FValid = false;
    std::array<float, dvVoltageCount> FVoltage {};
    float FBoardTemperature = 0;
    uint16_t FAutoBiasValue = 0;
    uint16_t FBiasSignedSamplesAvg = 0;
    uint16_t FBiasRectifiedSamplesAvg = 0;
    uint16_t FNotUSEDWord = 0;
    uint16_t FAmplifierGain = 0;
    uint16_t FErrorBitsValue = 0;
    uint16_t FStatusBitsValue = 0;
    std::array<TBounds, dvVoltageCount> FBounds {};
};
