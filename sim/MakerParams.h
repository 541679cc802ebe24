#pragma once
// The maker's parameter table: P00 to P201, each with the attribute the device
// reports (17: unsigned 32-bit integer; any other non-zero value: single
// precision; 0: no such parameter), a unit, limits and, for digit-coded
// parameters, the highest value of each of the four decimal digits.
#include "sim/SimTypes.h"

#include <array>
#include <string>

namespace sim {

constexpr int kParamCount = 202;
constexpr uint8_t kAttribFloat = 1;
constexpr uint8_t kAttribFirmware = 2; // single, four decimal digits: spec, major, minor
constexpr uint8_t kAttribInteger = 17;

struct ParamEntry {
    uint8_t attrib = 0;
    uint8_t unit = 0;
    double value = 0;
    double min = 0;
    double max = 0;
    std::string digitMax; // "ABCD": highest thousands, hundreds, tens, units digit; empty: not digit-coded
    bool readOnly = false;
    uint8_t remoteMode = 1; // 1: any remote mode; 85: factory calibration mode only

    bool Exists() const { return attrib != 0; }
    // Integer, firmware and digit-coded parameters hold whole numbers only.
    bool WholeNumber() const { return attrib == kAttribInteger || attrib == kAttribFirmware || !digitMax.empty(); }
};

using ParamTable = std::array<ParamEntry, kParamCount>;

// The table as delivered for a model.
ParamTable DefaultParams(DeviceKind kind);

// Response code for writing `value` into `entry` (0: accepted). The value
// arrives as a single-precision float even for integer parameters.
uint8_t CheckParamValue(const ParamEntry& entry, double value);

// How an integer parameter (attribute 17) goes out in a reply: its decimal
// digits as hexadecimal digits, so 100 goes out as 0x00000100.
uint32_t IntegerParamWire(double value);

} // namespace sim
