#pragma once
// The 16-bit codes the maker's devices check before protected commands
// (device-ID write 140, factory reset 191, feature-flag write 206). They are
// settings: the defaults are ours, the settings file may replace them. They
// are never logged or shown.
#include "core/HARTDeviceCodes.h"

#include <QString>

class TIniFile;

struct TZorGuardCodes {
    uint16_t DeviceIdWriteCode = hartcodes::kDeviceIdWriteCode;
    uint16_t FactoryResetCode = hartcodes::kFactoryResetCode;
    uint16_t FeatureFlagsWriteCode = hartcodes::kFeatureFlagsWriteCode;

    // Values outside 0-65535 keep the default.
    static TZorGuardCodes ReadFrom(const TIniFile& ini, const QString& section = QStringLiteral("DeviceGuardCodes"));
};
