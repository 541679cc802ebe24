#pragma once
// One first-generation table-file load of fuzz input under a name that picks
// the reader. A load that reports a code must leave the table untouched.
#include "files/VMTSaveAndLoader.h"

#include <cstdint>
#include <cstdlib>

inline void FuzzVMTLoad(const uint8_t* data, size_t size, const char* fileName)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    TVMTHolder table;
    table.SetTableMaxSize(32);
    table.AddNewItem(1.f, 2.f, QString());
    TVMTSaveAndLoader loader;
    loader.SetSavingVMTHolder(&table);
    const int taken = loader.LoadFromBytes(bytes, QString::fromLatin1(fileName));
    if (loader.LastErrorCodeATLoad() != 0 && (taken != 0 || table.Count() != 1 || table.Items(0)->InputValue() != 1.f))
        std::abort();
    if (taken > 32)
        std::abort();
}
