#pragma once
// Unit texts of HART unit codes as the device engine shows them. This is the
// engine's own short table, not the core unit-code table used for conversion.
#include <QString>
#include <span>

struct THARTUnitCodeStr {
    int Code;
    const char* Text;
};

std::span<const THARTUnitCodeStr> HARTUnitCodeStrTable();
// Text of the first row with that code; empty when there is none.
QString GetHARTUnitCodeStr(int unitCode);
