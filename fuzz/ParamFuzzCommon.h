#pragma once
// One parameter-file load of fuzz input under a name that picks the reader.
// A load that reports a code must leave the device table untouched.
#include "files/ParameterSaveAndLoader.h"

#include <cstdint>
#include <cstdlib>

inline void FuzzParameterLoad(const uint8_t* data, size_t size, const char* fileName)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    TParameterHolder device;
    for (int n = 1; n <= 4; ++n) {
        TParameterItem* it = device.Parameters()->AddUsed();
        it->SetParameterNumberID(n);
        it->SetValueType(TFlatParamValueType(n - 1));
        it->SetMaxValue(100.f);
        it->SetMaxValueCheck(true);
    }
    TParameterSaveAndLoader loader;
    loader.SetSaveLoadParameterHolder(&device);
    loader.SetReportOnParameterMatching(false);
    const int applied = loader.LoadFromBytes(bytes, QString::fromLatin1(fileName));
    if (loader.LastErrorCodeATLoad() != 0 && applied != 0)
        std::abort();
    if (applied > device.Parameters()->Count())
        std::abort();
}
