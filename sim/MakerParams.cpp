#include "sim/MakerParams.h"

#include <algorithm>
#include <cmath>

namespace sim {

namespace {

struct Def {
    int number;
    uint8_t attrib;
    uint8_t unit;
    double value;
    double min;
    double max;
    const char* digitMax;
    bool readOnly;
};

constexpr uint8_t F = kAttribFloat, I = kAttribInteger, FW = kAttribFirmware;
constexpr uint8_t M = 45, MA = 39, S = 51, MIN = 50, DB = 244, DEGC = 32, M3 = 43;

// Parameters common to the P350 family and the KR610.
constexpr Def kCommon[] = {
    {0, I, 0, 0, 0, 2122, "2122", false},    // measuring configuration, digit-coded
    {1, I, 0, 1, 0, 5, "0005", false},       // PV mode: distance, level, volume, mass, flow, ullage volume
    {2, I, 0, 0, 0, 345, "0345", false},     // units digit calculation system, tens length unit, hundreds time dimension
    {3, I, 0, 0, 0, 1, "0001", false},       // temperature sensor: 0 built-in, 1 external
    {4, F, M, 10.0, 0.2, 30.0, "", false},   // maximum measuring distance (tank height)
    {5, F, M, 0.3, 0.0, 5.0, "", false},     // close-end blocking distance
    {6, F, S, 10.0, 0.0, 999.0, "", false},  // damping, seconds
    {7, F, M, 1.0, 0.001, 1000.0, "", false}, // distance of one user unit
    {8, F, MA, 4.0, 3.8, 20.5, "", false},   // fixed current
    {10, F, M, 0.0, -30.0, 30.0, "", false}, // value at 4 mA
    {11, F, M, 10.0, -30.0, 30.0, "", false}, // value at 20 mA
    {12, F, 0, 0.0, 0.0, 112, "0112", false}, // units digit error current (0 hold, 1 3.6 mA, 2 22 mA), tens fixed current, hundreds startup mode
    {13, I, 0, 0, 0, 9999, "9999", false},   // relay mode, function and third setting, digit-coded
    {14, F, M, 0.0, -30.0, 30.0, "", false}, // relay energised value
    {15, F, M, 0.0, -30.0, 30.0, "", false}, // relay de-energised value
    {16, I, S, 0, 0, 999, "", false},        // relay delay time, s
    {17, F, 0, 1.0, 0.0, 1e6, "", false},    // relay pulse constant
    {18, I, 0, 102, 0, 9999, "", true},
    {19, I, 0, 3, 0, 255, "", true},
    {20, I, 0, 0, 0, 3, "", false},          // relay mode
    {21, F, M, 8.0, 0.0, 30.0, "", false},   // relay on
    {22, F, M, 7.5, 0.0, 30.0, "", false},   // relay off
    {30, I, 0, 0, 0, 5, "0005", false},      // TV/QV mode
    {34, F, 0, 0.0, -4095, 4095, "", false}, // threshold offset
    {38, I, 0, 1, 0, 65535, "", false},      // error mask of the relay
    {39, I, 0, 65535, 0, 65535, "", false},  // error mask of the field communication
    {40, I, 0, 0, 0, 9999, "9999", false},   // tank shape, bottom shape, calculation mode (linearisation), digit-coded
    {41, F, M, 0.0, 0.0, 100.0, "", false},  // tank / silo dimensions 1 to 5
    {42, F, M, 0.0, 0.0, 100.0, "", false},
    {43, F, M, 0.0, 0.0, 100.0, "", false},
    {44, F, M, 0.0, 0.0, 100.0, "", false},
    {45, F, M, 0.0, 0.0, 100.0, "", false},
    {46, F, M, 0.0, 0.0, 100.0, "", false},  // distance of the flow's zero level
    {47, F, M3, 2.0, 0.01, 1000.0, "", false}, // total tank volume; without a table the volume is level x P47 / m
    {50, F, M, 0.0, -1.0, 1.0, "", false},   // factory: distance offset
    {51, F, 0, 1.0, 0.5, 2.0, "", false},    // factory: distance gain
    {52, F, 0, 0.0, -100, 100, "", false},   // factory: temperature offset
    {53, I, 0, 0, 0, 255, "", false},        // factory: sensor type
    {60, F, 21, 343.8, 100.0, 2000.0, "", false}, // sound velocity, m/s
    {64, F, DEGC, 21.5, -50, 150, "", true}, // built-in sensor temperature
    {67, F, 0, 12.0, 0, 1000, "", true},     // delay of the reference pulse
    {68, F, 0, 125.0, 1, 4095, "", true},    // reference amplitude
    {69, F, 0, 30.0, 0, 4095, "", true},     // reference position in the window
    {70, I, 0, 0, 0, 65535, "", true},
    {71, I, 0, 1, 0, 255, "", true},
    {72, F, DB, 0.0, -100, 100, "", true},   // amplitude of the selected echo
    {73, F, 0, 7.0, 0, 4095, "", true},      // level position in the window
    {74, I, 0, 0, 0, 65535, "", true},
    {75, F, 0, 0.0, -1000, 1000, "", true},  // level change speed, m/h
    {76, F, 0, 0.0, -1000, 1000, "", true},
    {77, F, M3, 0.0, 0, 1e9, "", true},      // totaliser 1
    {78, I, 0, 0, 0, 65535, "", true},
    {79, I, 0, 2, 0, 255, "", true},         // gain of the level pulse
    {84, I, 0, 0, 0, 4, "", false},          // simulation mode
    {85, I, S, 60, 0, 999, "", false},       // simulation cycle time, s
    {86, F, M, 2.0, -30, 30, "", false},     // simulation lower value
    {87, F, M, 8.0, -30, 30, "", false},     // simulation upper value
    {88, I, MIN, 10, 1, 9999, "", false},    // simulation overall time, min
    {94, FW, 0, 105, 0, 9999, "", true},     // sub-controller 3 firmware
    {95, FW, 0, 1102, 0, 9999, "", true},    // sub-controllers 1 and 2 firmware
    {96, FW, 0, 1225, 0, 9999, "", true},    // main controller firmware
    {97, FW, 0, 17, 0, 9999, "", true},      // firmware build
    {98, I, 0, 31, 0, 9999, "", true},       // hardware identification, digit 2: relay
};

// KR610 only: interface threshold and the second current output.
constexpr Def kKR610[] = {
    {35, I, 0, 100, 0, 4095, "", false},     // interface threshold offset
    {108, I, 0, 0, 0, 3, "0003", false},     // error indication of the second current output
    {110, F, M, 0.0, -30, 30, "", false},    // second output: value at 4 mA
    {111, F, M, 10.0, -30, 30, "", false},   // second output: value at 20 mA
    {112, F, MA, 4.0, 3.8, 20.5, "", false}, // second output: fixed current
    {180, F, S, 0.0, 0, 999, "", false},     // second output: damping
};

void Put(ParamTable& t, const Def& d)
{
    ParamEntry& e = t[static_cast<size_t>(d.number)];
    e.attrib = d.attrib;
    e.unit = d.unit;
    e.value = d.value;
    e.min = d.min;
    e.max = d.max;
    e.digitMax = d.digitMax;
    e.readOnly = d.readOnly;
    e.remoteMode = d.number >= 50 && d.number <= 59 ? 85 : 1;
}

} // namespace

ParamTable DefaultParams(DeviceKind kind)
{
    ParamTable t{};
    for (const auto& d : kCommon)
        Put(t, d);
    const SimModel& model = SimModelOf(kind);
    if (model.family == SimFamily::KR610) {
        for (const auto& d : kKR610)
            Put(t, d);
        t[40].value = 1;      // the KR610's tank shapes are 1 to 5: a standing cylinder
        t[96].value = 1316; // firmware 3.16
        t[98].value = 51; // with a second current output
        t[95].value = 1203;
        t[12].digitMax = "0012"; // no startup mode
        t[12].max = 12;
    }
    if (model.mainFirmware != 0)
        t[96].value = model.mainFirmware;
    if (model.twoCalculationSystems) {
        t[2].digitMax = "0341"; // two calculation systems
        t[2].max = 341;
    }
    return t;
}

uint8_t CheckParamValue(const ParamEntry& e, double value)
{
    constexpr uint8_t kInvalidSelection = 2, kTooLarge = 3, kTooSmall = 4;
    if (!std::isfinite(value))
        return kInvalidSelection;
    if (e.WholeNumber() && value != std::floor(value))
        return kInvalidSelection;
    if (value > e.max)
        return kTooLarge;
    if (value < e.min)
        return kTooSmall;
    if (!e.digitMax.empty()) {
        int v = static_cast<int>(value);
        for (int k = 3; k >= 0; --k, v /= 10)
            if (v % 10 > e.digitMax[static_cast<size_t>(k)] - '0')
                return kInvalidSelection;
    }
    return 0;
}

uint32_t IntegerParamWire(double value)
{
    uint32_t wire = 0;
    auto v = static_cast<uint64_t>(std::clamp(std::floor(value), 0.0, 99999999.0));
    for (int shift = 0; v != 0; shift += 4, v /= 10)
        wire |= static_cast<uint32_t>(v % 10) << shift;
    return wire;
}

} // namespace sim
