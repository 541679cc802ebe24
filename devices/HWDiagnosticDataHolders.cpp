#include "devices/HWDiagnosticDataHolders.h"

namespace {
constexpr std::array<THWDiagnosticDataHolder::TBounds, THWDiagnosticDataHolder::dvVoltageCount> kDefaultBounds { {
    { 2.95f, 3.05f },  // VRef
    { 9.0f, 10.0f },   // VPuffer
    { 1.7f, 2.2f },    // V_MP01_PLL2
    { 1.4f, 1.9f },    // V_MP02_PLL1
    { 1.15f, 1.25f },  // V_MP03_P1V2
    { 2.9f, 3.1f },    // V_MP04_P3VP
    { 2.9f, 3.1f },    // V_MP05_PP3V0
    { -3.1f, -2.9f },  // V_MP06_M3V0
    { -3.1f, -2.9f },  // V_MP07_M3VP
    { -0.05f, 0.05f }, // V_MP08_GND
    { 0.0f, 0.0f },    // V_loop
} };
} // namespace

THWDiagnosticDataHolder::THWDiagnosticDataHolder(QObject* owner)
    : TBasePropertyHolderObj(owner)
    , FBounds(kDefaultBounds)
{
    InitValues();
}

void THWDiagnosticDataHolder::Init()
{
    TBasePropertyHolderObj::Init();
    InitValues();
}

void THWDiagnosticDataHolder::InitValues()
{
    FValid = false;
    FVoltage.fill(0.0f);
    FBoardTemperature = 0;
    FAutoBiasValue = FBiasSignedSamplesAvg = FBiasRectifiedSamplesAvg = FNotUSEDWord = FAmplifierGain = 0;
    FErrorBitsValue = FStatusBitsValue = 0;
}

bool THWDiagnosticDataHolder::IsInRange(TVoltage which) const
{
    const TBounds b = FBounds[which];
    if (b.A == 0 && b.B == 0)
        return true;
    const float v = FVoltage[which];
    return !(v < b.A) && !(v > b.B);
}

bool THWDiagnosticDataHolder::AssignTo(TPersistent* dest) const
{
    auto* d = dynamic_cast<THWDiagnosticDataHolder*>(dest);
    if (!d)
        return TBasePropertyHolderObj::AssignTo(dest);
    d->FValid = FValid;
    d->FVoltage = FVoltage;
    d->FBoardTemperature = FBoardTemperature;
    d->FAutoBiasValue = FAutoBiasValue;
    d->FBiasSignedSamplesAvg = FBiasSignedSamplesAvg;
    d->FBiasRectifiedSamplesAvg = FBiasRectifiedSamplesAvg;
    d->FNotUSEDWord = FNotUSEDWord;
    d->FAmplifierGain = FAmplifierGain;
    d->FErrorBitsValue = FErrorBitsValue;
    d->FStatusBitsValue = FStatusBitsValue;
    d->FBounds = FBounds;
    d->DoChanged();
    return true;
}
