/*
 * Reads three 16-bit codes from one ini section, keeping the built-in default for each key that
 * has no usable value.
 */
#include "hart/ZorGuardCodes.h"

#include "core/IniFile.h"

namespace {
uint16_t ReadCode(const TIniFile& ini, const QString& section, const char* key, uint16_t fallback)
{
    const int v = ini.ReadInteger(section, QString::fromLatin1(key), fallback);
    // Tested as int before narrowing: 65536 would otherwise wrap to 0 rather than give the
    // fallback.
    return v >= 0 && v <= 0xFFFF ? uint16_t(v) : fallback;
}
} // namespace

TZorGuardCodes TZorGuardCodes::ReadFrom(const TIniFile& ini, const QString& section)
{
    TZorGuardCodes codes;
    codes.DeviceIdWriteCode = ReadCode(ini, section, "DeviceIdWriteCode", codes.DeviceIdWriteCode);
    codes.FactoryResetCode = ReadCode(ini, section, "FactoryResetCode", codes.FactoryResetCode);
    codes.FeatureFlagsWriteCode = ReadCode(ini, section, "FeatureFlagsWriteCode", codes.FeatureFlagsWriteCode);
    return codes;
}
