/*
 * Turns a numeric unit code into the text shown for it. The data is one constant table, handed out
 * whole as a span or searched row by row for a single code. Texts are not unique, for example
 * codes 16 and 18 both give gal/min, so a text cannot be turned back into its code.
 */
#include "hart/HARTGenericUnits.h"

namespace {

// The engine's own unit texts, in table order: the first match wins. Codes
// present with an empty text show no unit, as do codes that are absent.
constexpr THARTUnitCodeStr kUnitCodeStrings[] = {
    { 1, "" }, { 2, "" }, { 3, "ftH2O" }, { 4, "mmH2O" }, { 5, "Hgmm" }, { 6, "psi" }, { 7, "Bar" }, { 8, "mBar" },
    { 9, "" }, { 10, "" }, { 11, "Pa" }, { 12, "kPa" }, { 13, "" }, { 14, "" }, { 15, "cuft/min" },
    { 16, "gal/min" }, { 17, "liter/min" }, { 18, "gal/min" }, { 19, "CuMtr/hour" }, { 20, "ft/s" }, { 21, "m/s" },
    { 22, "gal/s" }, { 23, "" }, { 24, "liter/s" }, { 25, "" }, { 26, "cuft/sec" }, { 27, "cuft/day" },
    { 28, "CuMtr/sec" }, { 29, "CuMtr/day" }, { 30, "gal/hour" }, { 31, "gal/day" }, { 32, "degC" }, { 33, "degF" },
    { 34, "degR" }, { 35, "gradK" }, { 36, "mV" }, { 37, "Ohm" }, { 38, "Hz" }, { 39, "mA" }, { 40, "gal" },
    { 41, "liter" }, { 42, "gal" }, { 43, "CuMtr" }, { 44, "ft" }, { 45, "m" }, { 46, "bbl" }, { 47, "inch" },
    { 48, "cm" }, { 49, "mm" }, { 50, "min" }, { 51, "sec" }, { 52, "hour" }, { 53, "day" }, { 54, "" }, { 55, "" },
    { 56, "" }, { 57, "%" }, { 58, "V" }, { 59, "pH" }, { 60, "gram" }, { 61, "kg" }, { 62, "t" }, { 63, "lb" },
    { 64, "t" }, { 65, "t" }, { 66, "mSiemen" }, { 67, "uSiemen" }, { 70, "" }, { 71, "" }, { 72, "" }, { 73, "" },
    { 74, "" }, { 75, "" }, { 76, "" }, { 77, "t/min" }, { 78, "t/hour" }, { 79, "t/day" }, { 80, "lb/sec" },
    { 81, "lb/min" }, { 82, "lb/hour" }, { 83, "lb/day" }, { 84, "t/min" }, { 85, "t/hour" }, { 86, "t/day" },
    { 87, "t/hour" }, { 88, "t/day" }, { 89, "" }, { 90, "" }, { 91, "g/cm3" }, { 92, "kg/CuMtr" }, { 93, "" },
    { 94, "" }, { 95, "" }, { 96, "" }, { 97, "" }, { 98, "" }, { 99, "" }, { 100, "" }, { 101, "" }, { 102, "" },
    { 103, "" }, { 104, "" }, { 105, "" }, { 106, "" }, { 107, "" }, { 108, "" }, { 109, "" }, { 110, "" },
    { 111, "" }, { 112, "CuFt" }, { 113, "" }, { 120, "m/h" }, { 130, "" }, { 131, "CuMtr/min" }, { 132, "" },
    { 133, "" }, { 134, "" }, { 135, "" }, { 136, "" }, { 137, "" }, { 138, "liter/hour" }, { 139, "ppm" },
    { 150, "" }, { 151, "" }, { 152, "" }, { 153, "" }, { 160, "" }, { 235, "" }, { 236, "hL" }, { 237, "" },
    { 238, "InH2O" }, { 239, "mmH2O" }, { 240, "liter/day" }, { 241, "" }, { 242, "ms" }, { 243, "ft/h" },
    { 244, "dB" }, { 245, "" }, { 246, "" }, { 156, "dB" },
};
// Stops the build when a row is added or lost without changing this count. It does not notice a
// wrong or repeated code.
static_assert(std::size(kUnitCodeStrings) == 140);

} // namespace

// The span points at static storage, so callers may keep it for as long as the program runs.
std::span<const THARTUnitCodeStr> HARTUnitCodeStrTable()
{
    return kUnitCodeStrings;
}

QString GetHARTUnitCodeStr(int unitCode)
{
    // The rows are not fully sorted, since 156 stands after 246, so a binary search would not be
    // reliable here. Code 32 gives degC.
    for (const auto& row : kUnitCodeStrings)
        if (row.Code == unitCode)
            return QString::fromLatin1(row.Text);
    // Code 68 has no row and ends here with a null string, while code 1 gives an empty one;
    // isEmpty() is true for both.
    return QString();
}
