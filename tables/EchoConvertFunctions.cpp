/*
 * Converts raw echo readings through constant tables; no state is kept, so calls may come in any
 * order. Amplitudes and temperatures go through Interpolate, which draws straight lines between
 * table points, while sensor codes are first reduced to a key that picks a row of offsets.
 * DistanceToSampleIndex builds on that lookup: it takes off the sensor's distance offset before it
 * divides by the length of one sample. Out-of-range input yields a number, not an error.
 */
#include "tables/EchoConvertFunctions.h"

#include <cmath>
#include <iterator>

namespace {

// Straight line through the first point whose x is not below arg and the one
// before it. Repeated x values at the end of a table would make a zero-width
// segment; we step back to the last segment that has a width instead, so a
// value beyond the table end extrapolates and never divides 0 by 0.
double Interpolate(const double* xs, const double* ys, int n, double arg)
{
    // An arg at or below the first x, or a NaN, leaves i at 0 and gives the first y, so there is
    // no extrapolation downwards.
    int i = 0;
    while (i < n - 1 && xs[i] < arg)
        ++i;
    if (i == 0)
        return ys[0];
    // In kUv1X the value 3700 fills the last seven places. For arg 3741, i ends at 33 and lo steps
    // back to 26 (x 3659), which gives 500000 + 500000 * 82 / 41 = 1500000.
    int lo = i - 1;
    while (lo > 0 && xs[lo] == xs[i])
        --lo;
    if (xs[lo] == xs[i])
        return ys[i];
    if (lo != i - 1 && arg <= xs[i])
        return ys[i];
    return ys[lo] + (ys[i] - ys[lo]) * (arg - xs[lo]) / (xs[i] - xs[lo]);
}

constexpr double kDbX[] = { 0, 0, 0.0074, 0.0515, 0.1544, 0.375, 0.4265, 0.4449, 0.4632, 0.5147, 0.5809, 0.6324,
    0.6618, 0.6985, 0.7279, 0.7794, 0.8162, 0.8382, 0.8603, 0.8787, 0.9044, 0.9191, 0.9265, 0.9338, 0.9412, 0.9485,
    0.9632, 0.9706, 0.9739, 0.9779, 0.9823, 0.9853, 0.99, 1.0 };
constexpr double kDbY[] = { 0, 0, 6.021, 13.98, 20.001, 26.022, 29.544, 32.043, 33.981, 40.002, 46.023, 49.545, 52.044,
    53.982, 55.566, 58.065, 60.003, 61.587, 63.525, 66.024, 69.546, 72.045, 73.983, 75.567, 78.066, 80.004, 86.025,
    89.547, 92.046, 93.984, 96.907, 100.005, 113.984, 120.005 };
// Interpolate sees bare pointers and a literal count, so a new point has to go into both arrays,
// this check and the call.
static_assert(std::size(kDbX) == 34 && std::size(kDbY) == 34);

constexpr double kUv0X[] = { 0, 382, 423, 601, 997, 1666, 1830, 1884, 1952, 2130, 2348, 2526, 2649, 2758, 2867, 3058,
    3140, 3222, 3277, 3359, 3441, 3482, 3509, 3536, 3564, 3577, 3645, 3686, 3700, 3714, 3741, 3768, 3850, 4002 };
constexpr double kUv0Y[] = { 0, 1, 2, 5, 10, 20, 30, 40, 50, 100, 200, 300, 400, 500, 600, 800, 1000, 1200, 1500, 2000,
    3000, 4000, 5000, 6000, 8000, 10000, 20000, 30000, 40000, 50000, 70000, 100000, 500000, 1000000 };
constexpr double kUv1X[] = { 0, 396, 410, 464, 683, 956, 1174, 1475, 1611, 1748, 1830, 1871, 1939, 2021, 2130, 2212,
    2266, 2321, 2430, 2540, 2895, 3140, 3249, 3331, 3413, 3468, 3659, 3700, 3700, 3700, 3700, 3700, 3700, 3700 };
constexpr double kUv1Y[] = { 0, 40, 50, 100, 200, 300, 400, 500, 600, 800, 1000, 1200, 1500, 2000, 3000, 4000, 5000,
    6000, 8000, 10000, 20000, 30000, 40000, 50000, 70000, 100000, 500000, 1000000, 1000000, 1000000, 1000000,
    1000000, 1000000, 1000000 };
static_assert(std::size(kUv0X) == 34 && std::size(kUv0Y) == 34 && std::size(kUv1X) == 34 && std::size(kUv1Y) == 34);

constexpr double kTempX[] = { -600, -400, -200, -150, -100, -50, 0, 50, 100, 150, 200, 250, 300, 350, 400, 500, 600,
    690, 1000, 1600 };
constexpr double kTempY[] = { 223528, 233782, 243607, 245997, 248371, 250707, 253043, 255349, 257632, 259899, 262144,
    264373, 266579, 268763, 270938, 275229, 279458, 283207, 295236, 325888 };
static_assert(std::size(kTempX) == 20 && std::size(kTempY) == 20);

// poz must rise strictly within a row, since GetSensorADOffset divides by the step between
// neighbours. The steps are uneven, from 59 up to 649.
struct TSensorADRow {
    int key;
    double poz[9];
    double offset[9];
};
constexpr TSensorADRow kSensorADRows[] = {
    { 0x91, { 0, 59, 118, 177, 236, 295, 354, 413, 472 }, { 1390, 1309, 1228, 1024, 415, 0, 0, 0, 0 } },
    { 0x81, { 0, 59, 118, 177, 236, 295, 354, 413, 472 }, { 1712, 1594, 1476, 1391, 1191, 765, 666, 327, 0 } },
    { 0x71, { 0, 59, 236, 295, 354, 413, 472, 531, 590 }, { 1759, 1705, 1361, 1057, 873, 744, 517, 248, 0 } },
    { 0x61, { 0, 59, 354, 413, 472, 531, 590, 649, 708 }, { 1692, 1678, 1116, 1023, 838, 655, 406, 244, 0 } },
    { 0x41, { 0, 59, 708, 767, 826, 885, 944, 1003, 1062 }, { 1562, 1530, 854, 727, 599, 429, 264, 150, 0 } },
    { 0x51, { 0, 59, 708, 767, 826, 885, 944, 1003, 1062 }, { 1562, 1530, 854, 727, 599, 429, 264, 150, 0 } },
    { 0xA1, { 0, 59, 118, 177, 236, 295, 354, 413, 472 }, { 1228, 1024, 415, 0, 0, 0, 0, 0, 0 } },
    { 0x92, { 0, 59, 118, 177, 236, 295, 354, 413, 472 }, { 1175, 1042, 909, 770, 488, 210, 0, 0, 0 } },
    { 0x82, { 0, 59, 118, 177, 236, 295, 354, 413, 472 }, { 1615, 1507, 1384, 1286, 1145, 921, 648, 291, 0 } },
    { 0x72, { 0, 59, 236, 295, 354, 413, 472, 531, 590 }, { 1340, 1288, 1058, 944, 803, 510, 308, 156, 0 } },
    { 0x62, { 0, 59, 354, 413, 472, 531, 590, 649, 708 }, { 1733, 1701, 1310, 1137, 808, 659, 462, 160, 0 } },
    { 0x42, { 0, 59, 708, 767, 826, 885, 944, 1003, 1062 }, { 1401, 1373, 796, 635, 473, 386, 299, 150, 0 } },
    { 0x52, { 0, 59, 708, 767, 826, 885, 944, 1003, 1062 }, { 1562, 1530, 854, 727, 599, 429, 264, 150, 0 } },
    { 0xA2, { 0, 59, 118, 177, 236, 295, 354, 413, 472 }, { 1430, 960, 434, 0, 0, 0, 0, 0, 0 } },
};

struct TSensorDistRow {
    int key;
    double offset;
};
constexpr TSensorDistRow kSensorDistRows[] = { { 0x91, 0.03 }, { 0x92, 0.03 }, { 0x93, 0 }, { 0x81, 0.03 },
    { 0x82, 0.03 }, { 0x83, 0 }, { 0x71, 0.03 }, { 0x72, 0.03 }, { 0x73, 0 }, { 0x61, 0.03 }, { 0x62, 0.03 },
    { 0x64, 0 }, { 0x41, 0.042 }, { 0x44, 0 }, { 0x46, 0 }, { 0x42, 0.042 }, { 0x21, 0 }, { 0x22, 0 },
    { 0xC1, 0.037 }, { 0xA1, 0.037 }, { 0, 0.03 }, { 0, 0.03 }, { 0, 0.03 }, { 0, 0.03 } };

} // namespace

double ADValueToDB(uint16_t aADValue, uint16_t aLowerRef, uint16_t aUpperRef, uint8_t /*aTableSelector*/)
{
    // Both selectable tables hold the same points.
    const int32_t range = int32_t(aUpperRef) - int32_t(aLowerRef);
    // Equal references would divide by zero, so they count as position 0, which is -80 dB. With
    // references 1000 and 3000 a value of 2000 lies at 0.5 and gives about 38.28 - 80 = -41.72 dB.
    const double poz = range == 0 ? 0.0 : double(int32_t(aADValue) - int32_t(aLowerRef)) / double(range);
    if (poz < 0)
        return -80.0;
    return Interpolate(kDbX, kDbY, 34, poz) - 80.0;
}

double ADValueToMicroVolt(uint16_t aADValue, uint8_t aTableIndex)
{
    const bool t1 = aTableIndex == 1;
    return Interpolate(t1 ? kUv1X : kUv0X, t1 ? kUv1Y : kUv0Y, 34, double(aADValue));
}

double GetSoundVelocityTempFactor(int32_t aTempInTenthDegC)
{
    // Outside -50 to 150 degC the factor is constant. Inside, the table value is divided by
    // 262144, its entry for 20 degC, so 0 degC gives 253043 / 262144 = 0.9653.
    if (aTempInTenthDegC < -500)
        return 0.8724699;
    if (aTempInTenthDegC > 1500)
        return 1.2236765;
    return Interpolate(kTempX, kTempY, 20, double(aTempInTenthDegC)) / 262144.0;
}

int GetSensorKey(float aSensorCode)
{
    // Codes beyond the device range (or not a number) behave as code 0.
    const double code = std::isfinite(aSensorCode) ? std::trunc(double(aSensorCode)) : 0.0;
    // The thousands part is not cut to one digit: 10100 gives 10 * 16 + 1 = 0xA1. The limit of 1e9
    // keeps the result within an int.
    const int64_t c = code < 0 || code > 1e9 ? 0 : int64_t(code);
    return int((c / 1000) * 16 + (c / 100) % 10);
}

double GetSensorDistanceOffset(float aSensorCode)
{
    const int key = GetSensorKey(aSensorCode);
    // The first match wins. Key 0, which codes below 100 give, finds a row with 0.03; a key with
    // no row gets 0.
    for (const TSensorDistRow& row : kSensorDistRows)
        if (row.key == key)
            return row.offset;
    return 0.0;
}

uint16_t GetSensorADOffset(uint16_t aSamplePoz, bool aFixValue, float aSensorCode)
{
    const int key = GetSensorKey(aSensorCode);
    for (const TSensorADRow& row : kSensorADRows) {
        if (row.key != key)
            continue;
        double v;
        if (aFixValue) {
            v = row.offset[0] - 546.0;
        } else if (aSamplePoz > row.poz[8]) {
            v = row.offset[8];
        } else {
            // j starts at 1 so that j - 1 is a valid point. Key 0x91 at position 100 stops at j =
            // 2: 1309 - 81 * 41 / 59 = 1252.7, cut to 1252.
            int j = 1;
            while (j < 8 && row.poz[j] < aSamplePoz)
                ++j;
            v = row.offset[j - 1]
                + (row.offset[j] - row.offset[j - 1]) * (aSamplePoz - row.poz[j - 1]) / (row.poz[j] - row.poz[j - 1]);
        }
        return v < 0 ? 0 : uint16_t(std::trunc(v));
    }
    return 0;
}

int32_t DistanceToSampleIndex(uint8_t aDistUnitIndex, double aDistance, double aCorrection, double aSensorCode,
                              double aSoundVelocity, double aTempFactor)
{
    // Written as a negated comparison so that NaN is refused too.
    if (!(aDistance > 0.0001))
        return 0;
    static constexpr double kScale[] = { 1.0, 0.001, 0.3048, 0.0254 };
    const double scale = aDistUnitIndex < 4 ? kScale[aDistUnitIndex] : 1.0;
    // The unit scale applies to distance and correction, but the sensor offset is in metres
    // already. 10 m, no correction, code 9100, velocity 320 and factor 1 give 9.97 * 2000000 /
    // 31250 = 638.08, so index 640.
    const double d = (aDistance + aCorrection) * scale - GetSensorDistanceOffset(float(aSensorCode));
    const double per = kLongEchoMapSampleTimeInUSec * aSoundVelocity * aTempFactor;
    if (!(per > 0) || !std::isfinite(per) || !std::isfinite(d))
        return 0;
    const double index = std::trunc(d * 2000000.0 / per) + 2;
    if (index < 0)
        return 0;
    // Limited while still a double, as a huge quotient would not fit the cast.
    return index > 5000 ? 5000 : int32_t(index);
}
