/*
 * Converts a value from one HART unit code to another of the same class, then rounds it or turns
 * it into text. The ConvertValueByUnitCode overloads all come down to ConvertRaw, which asks a
 * custom handler if one is set; otherwise it looks up the class of both codes in the unit code
 * table and uses the fixed factors or, for manufacturer-specific codes, a second handler. Each
 * call leaves its unrounded value in FLastConvertedRAWValue, which the text form reads back. The
 * base class holds the unit code table and tracks whether it must delete it.
 */
#include "core/ValueConvert.h"

#include <QRegularExpression>
#include <cmath>
#include <span>

namespace {

using TConvertCell = double (*)(double);

// A class table: codes and, row by row, the factor from the row's unit to the column's.
struct TFactorTable {
    THARTValueUnitClassType unitClass;
    // A code's position here is both its row and its column in factors, so a new code needs a row
    // and a column at the same place, and reordering one array alone would silently pick wrong
    // factors.
    std::span<const uint16_t> codes;
    std::span<const double> factors; // codes.size() squared
};

constexpr uint16_t kPressureCodes[] = {11, 7, 8, 6, 239, 3};
constexpr double kPressure[] = {
    1, 0.00001, 0.01, 0.00014504, 0.1019744766, 0.000334561931,
    100000, 1, 1000, 14.504, 10197.44766, 33.4561931,
    100, 0.001, 1, 0.014504, 10.19744766, 0.0334561931,
    6894.76, 0.0689476, 68.9476, 1, 703.0895422, 2.30672422,
    9.806375414, 0.00009806375414, 0.09806375414, 0.00142231669, 1, 0.003280839895,
    2989.019573, 0.02989019573, 29.89019573, 0.4335273988, 304.8037064, 1,
};

constexpr uint16_t kVelocityCodes[] = {20, 21, 120};
constexpr double kVelocity[] = {
    1, 0.3048037064, 1097.293343,
    3.280839895, 1, 3600,
    0.0009113444153, 0.0002777777778, 1,
};

constexpr uint16_t kVolumeCodes[] = {43, 41, 40, 124, 112, 113, 46, 236};
constexpr double kVolume[] = {
    1, 1000, 264.1720524, 8.386414361, 35.31466672, 61023.74409, 6.28981077, 10,
    0.001, 1, 0.2641720524, 0.008386414361, 0.03531466672, 61.02374409, 0.00628981077, 0.01,
    0.003785411784, 3.785411784, 1, 0.03174603175, 0.1336805556, 231, 0.02380952381, 0.03785411784,
    0.1192404712, 119.2404712, 31.5, 1, 4.2109375, 7276.5, 0.75, 1.192404712,
    0.02831684659, 28.31684659, 7.480519481, 0.2374768089, 1, 1728, 0.1781076067, 0.2831684659,
    0.000016387064, 0.016387064, 0.004329004329, 0.0001374287089, 0.0005787037037, 1, 0.0001030715316, 0.00016387064,
    0.1589872949, 158.9872949, 42, 1.333333333, 5.614583333, 9702, 1, 1.589872949,
    0.1, 100, 26.41720524, 0.8386414361, 3.531466672, 6102.374409, 0.628981077, 1,
};

constexpr uint16_t kLengthCodes[] = {44, 45, 47, 48, 49};
constexpr double kLength[] = {
    1, 0.3048037064, 12, 30.48037064, 304.8037064,
    3.280839895, 1, 39.37007874, 100, 1000,
    0.08333333333, 0.0254, 1, 2.54, 25.4,
    0.03280839895, 0.01, 0.3937007874, 1, 10,
    0.003280839895, 0.001, 0.03937007874, 0.1, 1,
};

constexpr uint16_t kTimeCodes[] = {50, 51, 52, 53};
constexpr double kTime[] = {
    1, 60, 1.0 / 60, 1.0 / 1440,
    1.0 / 60, 1, 1.0 / 3600, 1.0 / 86400,
    60, 3600, 1, 1.0 / 24,
    1440, 86400, 24, 1,
};

constexpr uint16_t kMassCodes[] = {60, 61, 62, 63, 64, 65, 125};
constexpr double kMass[] = {
    1, 0.001, 0.000001, 0.002204622622, 0.000001102311311, 0.0000009842065276, 0.03527396195,
    1000, 1, 0.001, 2.204622622, 0.001102311311, 0.0009842065276, 35.27396195,
    1000000, 1000, 1, 2204.622622, 1.102311311, 0.9842065276, 35273.96195,
    453.59237, 0.45359237, 0.00045359237, 1, 0.0005, 0.0004464285714, 16,
    907184.74, 907.18474, 0.90718474, 2000, 1, 0.8928571429, 32000,
    1016046.909, 1016.046909, 1.016046909, 2240, 1.12, 1, 35840,
    28.34952313, 0.02834952313, 0.00002834952313, 0.0625, 0.00003125, 0.00002790178571, 1,
};

// Codes 91, 95 and 96 have equal rows and columns, as have 92 and 97, so a change to one row has
// to be repeated in its twins.
constexpr uint16_t kMassPerVolumeCodes[] = {91, 92, 95, 96, 97, 94, 98, 93};
constexpr double kMassPerVolume[] = {
    1, 1000, 1, 1, 1000, 62.42796058, 0.036127292, 8.345404452,
    0.001, 1, 0.001, 0.001, 1, 0.06242796058, 0.000036127292, 0.008345404452,
    1, 1000, 1, 1, 1000, 62.42796058, 0.036127292, 8.345404452,
    1, 1000, 1, 1, 1000, 62.42796058, 0.036127292, 8.345404452,
    0.001, 1, 0.001, 0.001, 1, 0.06242796058, 0.000036127292, 0.008345404452,
    0.01601846337, 16.01846337, 0.01601846337, 0.01601846337, 16.01846337, 1, 0.0005787037037, 0.1336805556,
    27.67990471, 27679.90471, 27.67990471, 27.67990471, 27679.90471, 1728, 1, 231,
    0.1198264273, 119.8264273, 0.1198264273, 0.1198264273, 119.8264273, 7.480519481, 0.004329004329, 1,
};

constexpr uint16_t kPotentialCodes[] = {36, 58};
constexpr double kPotential[] = {1, 0.001, 1000, 1};
constexpr uint16_t kCurrentCodes[] = {39};
constexpr double kCurrent[] = {1};
constexpr uint16_t kResistanceCodes[] = {37, 163};
constexpr double kResistance[] = {1, 0.001, 1000, 1};

// The first entry of a class is the one used, so a class belongs here once. Temperature is handled
// apart, since its units differ by an offset that a factor cannot express.
const TFactorTable kFactorTables[] = {
    {hvucType_Pressure, kPressureCodes, kPressure},
    {hvucType_Velocity, kVelocityCodes, kVelocity},
    {hvucType_Volume, kVolumeCodes, kVolume},
    {hvucType_Length, kLengthCodes, kLength},
    {hvucType_Time, kTimeCodes, kTime},
    {hvucType_Mass, kMassCodes, kMass},
    {hvucType_MassPerVolume, kMassPerVolumeCodes, kMassPerVolume},
    {hvucType_ElectronicPotencial, kPotentialCodes, kPotential},
    {hvucType_ElectronicCurrent, kCurrentCodes, kCurrent},
    {hvucType_Resistance, kResistanceCodes, kResistance},
};

// Temperature cells are written out as the formulas, so 32 degF gives 491.67 degR exactly.
constexpr uint16_t kTemperatureCodes[] = {32, 33, 34, 35};
// Indexed [from][to] in the order of kTemperatureCodes. The lambdas capture nothing, which lets
// them convert to plain TConvertCell pointers. Code 32 to code 33 turns 100 into 100 * 1.8 + 32 =
// 212.
const TConvertCell kTemperature[4][4] = {
    {[](double x) { return x; }, [](double x) { return x * 1.8 + 32; }, [](double x) { return x * 1.8 + 491.67; },
     [](double x) { return x + 273.15; }},
    {[](double x) { return (x - 32) / 1.8; }, [](double x) { return x; }, [](double x) { return x - 32 + 491.67; },
     [](double x) { return (x - 32) / 1.8 + 273.15; }},
    {[](double x) { return (x - 491.67) / 1.8; }, [](double x) { return x - 491.67 + 32; },
     [](double x) { return x; }, [](double x) { return (x - 491.67) / 1.8 + 273.15; }},
    {[](double x) { return x - 273.15; }, [](double x) { return (x - 273.15) * 1.8 + 32; },
     [](double x) { return (x - 273.15) * 1.8 + 491.67; }, [](double x) { return x; }},
};

int CodeIndex(std::span<const uint16_t> codes, uint16_t code)
{
    for (size_t i = 0; i < codes.size(); ++i)
        if (codes[i] == code)
            return static_cast<int>(i);
    return -1;
}

} // namespace

bool ConvertByHARTUnitTables(THARTValueUnitClassType aUnitClass, uint16_t aOValueUnitCode, uint16_t aNewUnitCode,
                             double aOValue, double& aNewConvertedValue)
{
    if (aUnitClass == hvucType_Temperature) {
        const int from = CodeIndex(kTemperatureCodes, aOValueUnitCode);
        const int to = CodeIndex(kTemperatureCodes, aNewUnitCode);
        if (from < 0 || to < 0)
            return false;
        aNewConvertedValue = kTemperature[from][to](aOValue);
        return true;
    }
    for (const TFactorTable& table : kFactorTables) {
        if (table.unitClass != aUnitClass)
            continue;
        const int from = CodeIndex(table.codes, aOValueUnitCode);
        const int to = CodeIndex(table.codes, aNewUnitCode);
        if (from < 0 || to < 0)
            return false;
        // Row times row length plus column: for velocity, code 21 to code 120 is 1 * 3 + 2 = 5,
        // factor 3600, so 2 becomes 7200.
        aNewConvertedValue = aOValue * table.factors[from * table.codes.size() + to];
        return true;
    }
    return false;
}

// Scales, moves by a half away from zero and cuts: -2.678 at 2 decimals becomes -267.8, then
// -268.3, then -268, giving -2.68. NaN, infinities and negative counts return the value unchanged.
double RoundValueToDecimals(double aValue, int aDecimalNum)
{
    if (!std::isfinite(aValue) || aDecimalNum < 0)
        return aValue;
    const long double scale = std::pow(10.0L, -aDecimalNum);
    long double scaled = static_cast<long double>(aValue) / scale;
    scaled = std::trunc(scaled < 0 ? scaled - 0.5L : scaled + 0.5L);
    return static_cast<double>(scaled * scale);
}

QString FloatToFixedText(double aValue, int aPrecision, int aDigits, QChar aDecimalSeparator)
{
    const int precision = std::clamp(aPrecision, 1, 17);
    auto withSeparator = [&](QString text) {
        return text.replace(QLatin1Char('.'), aDecimalSeparator);
    };
    if (!std::isfinite(aValue))
        return std::isnan(aValue) ? QStringLiteral("NAN") : (aValue > 0 ? QStringLiteral("INF") : QStringLiteral("-INF"));
    if (aDigits < 0)
        return withSeparator(QString::number(aValue, 'g', precision));
    // Round to the significant digits first, then lay the digits out.
    const QString e = QString::number(aValue, 'e', precision - 1);
    // With 1234.5678, precision 6 and 2 decimals, e is 1.23457e+03: the digits 123457 split after
    // exponent + 1 = 4 of them into 1234 and 57, giving 1234.57.
    const qsizetype ePos = e.indexOf(QLatin1Char('e'));
    const int exponent = e.mid(ePos + 1).toInt();
    // The exponent is that of the rounded value: 999999.7 at precision 6 becomes 1.00000e+06,
    // whose seven whole digits no longer fit, so the general form takes over.
    if (exponent >= precision)
        return withSeparator(QString::number(aValue, 'g', precision));
    const bool negative = e.startsWith(QLatin1Char('-'));
    QString digits = e.left(ePos);
    digits.remove(QLatin1Char('-'));
    digits.remove(QLatin1Char('.'));
    QString whole, fraction;
    if (exponent >= 0) {
        whole = digits.left(exponent + 1);
        fraction = digits.mid(exponent + 1);
    } else {
        whole = QStringLiteral("0");
        // A negative exponent means zeros between the mark and the first digit: 0.00123 has
        // exponent -3, so two zeros go before its digits.
        fraction = QString(-exponent - 1, QLatin1Char('0')) + digits;
    }
    const int digitCount = std::min(aDigits, 18);
    fraction = fraction.left(digitCount).leftJustified(digitCount, QLatin1Char('0'));
    QString text = whole;
    if (digitCount > 0)
        text += aDecimalSeparator + fraction;
    // A negative value whose shown digits are all 0 loses its sign: -0.0004 with 3 decimals gives
    // 0.000.
    const bool allZero = !text.contains(QRegularExpression(QStringLiteral("[1-9]")));
    return negative && !allZero ? QLatin1Char('-') + text : text;
}

// ---- TBaseValueConverter

TBaseValueConverter::TBaseValueConverter(QObject* owner)
    : TMyComponent(owner)
{
}

TBaseValueConverter::~TBaseValueConverter()
{
    ReleaseOwnTable();
}

void TBaseValueConverter::InitDefaultUnitCodeTable()
{
    StoreUnitCodeTable(CreateDefaultUnitCodeTable(), true);
}

TCustomUnitCodeTableComp* TBaseValueConverter::UnitCodeTable() const
{
    return FMyUnitCodeTable.data();
}

// The QPointer is null once the table has been destroyed elsewhere, and deleting null does
// nothing.
void TBaseValueConverter::ReleaseOwnTable()
{
    if (FOwnsTable)
        delete FMyUnitCodeTable.data();
    FMyUnitCodeTable = nullptr;
    FOwnsTable = false;
}

void TBaseValueConverter::StoreUnitCodeTable(TCustomUnitCodeTableComp* table, bool owned)
{
    // Without this test ReleaseOwnTable could delete the very table about to be kept. The
    // ownership flag stays as it was, so a converter handed its own table still owns it.
    if (table == FMyUnitCodeTable.data())
        return;
    ReleaseOwnTable();
    FMyUnitCodeTable = table;
    FOwnsTable = owned && table;
}

bool TBaseValueConverter::AssignTo(TPersistent* dest) const
{
    // With no table here, SetUnitCodeTable gives the destination one of its own. If a shared table
    // dies with this converter, the destination's pointer turns null and its conversions fail
    // unless a custom handler is set. Event handlers are not copied.
    auto* conv = dynamic_cast<THARTValueConverter*>(dest);
    if (!conv)
        return TMyComponent::AssignTo(dest);
    // The destination shares our table; a table we own stays ours.
    conv->SetUnitCodeTable(FMyUnitCodeTable.data());
    conv->SetDecimalNum(FDecimalNum);
    conv->SetPrecision(FPrecision);
    conv->SetRoundOn(FRoundModeOn);
    return true;
}

// ---- THARTValueConverter

THARTValueConverter::THARTValueConverter(QObject* owner)
    : TBaseValueConverter(owner)
{
    // In the base constructor the virtual call would still reach the base version and return null.
    // A subclass with another default table must run this again in its own constructor.
    InitDefaultUnitCodeTable();
}

TCustomUnitCodeTableComp* THARTValueConverter::CreateDefaultUnitCodeTable()
{
    return new THARTUnitCodeTableComp(this);
}

// A table passed in stays the caller's to delete. Null replaces even a default table already in
// place with a new one.
void THARTValueConverter::SetUnitCodeTable(TCustomUnitCodeTableComp* value)
{
    if (!value) {
        StoreUnitCodeTable(nullptr, false);
        InitDefaultUnitCodeTable();
        return;
    }
    StoreUnitCodeTable(value, false);
}

// -1 means no fixed count: rounding by the settings is then skipped and the text takes the general
// form.
void THARTValueConverter::SetDecimalNum(int value)
{
    if (value >= -1 && value <= 14)
        FDecimalNum = value;
}

void THARTValueConverter::SetPrecision(int value)
{
    if (value >= 0 && value <= 15)
        FPrecision = value;
}

bool THARTValueConverter::AssignTo(TPersistent* dest) const
{
    if (auto* conv = dynamic_cast<THARTValueConverter*>(dest))
        conv->FDecimalSeparator = FDecimalSeparator;
    return TBaseValueConverter::AssignTo(dest);
}

bool THARTValueConverter::CallEvent(const TCustomValueConvertEvent& event, double aOValue, uint16_t aOValueUnitCode,
                                    uint16_t aNewUnitCode, double& aValue)
{
    if (!event)
        return false;
    // A handler has to set ok itself; left alone it counts as a refusal, as does a missing
    // handler.
    bool ok = false;
    event(this, aOValue, aOValueUnitCode, aNewUnitCode, aValue, ok);
    return ok;
}

bool THARTValueConverter::ConvertRaw(double aOValue, uint16_t aOValueUnitCode, uint16_t aNewUnitCode, double& aValue)
{
    FLastRefusal.clear();
    // A custom handler decides alone, even for equal codes, and its refusal is not retried with
    // the tables. The reason is cleared first, so what the handler sets outlives the call.
    if (OnCustomValueConvert)
        return CallEvent(OnCustomValueConvert, aOValue, aOValueUnitCode, aNewUnitCode, aValue);
    TCustomUnitCodeTableComp* table = UnitCodeTable();
    if (!table)
        return false;
    // Equal codes succeed before any class lookup, so this also holds for a code the table does
    // not know.
    if (aOValueUnitCode == aNewUnitCode) {
        aValue = aOValue;
        return true;
    }
    const int fromClass = table->GetUnitClassTypeByUnitCode(aOValueUnitCode);
    const int toClass = table->GetUnitClassTypeByUnitCode(aNewUnitCode);
    if (fromClass == hvucType_ManufacturerSpecific || toClass == hvucType_ManufacturerSpecific)
        return CallEvent(OnManufacturerSpecificValueConvert, aOValue, aOValueUnitCode, aNewUnitCode, aValue);
    if (fromClass != toClass)
        return false;
    return ConvertByHARTUnitTables(static_cast<THARTValueUnitClassType>(fromClass), aOValueUnitCode, aNewUnitCode,
                                   aOValue, aValue);
}

bool THARTValueConverter::ConvertValueByUnitCode(double aOValue, uint16_t aOValueUnitCode, uint16_t aNewUnitCode,
                                                 double& aNewConvertedValue, int aDecimalNum)
{
    // A local copy, so a refused conversion leaves the caller's variable alone whatever a handler
    // wrote; FLastConvertedRAWValue takes the value even then.
    double value = aNewConvertedValue;
    const bool ok = ConvertRaw(aOValue, aOValueUnitCode, aNewUnitCode, value);
    FLastConvertedRAWValue = value;
    if (!ok)
        return false;
    // With rounding on and 2 decimals set, an argument of -2 rounds to 2, 3 rounds to 3 and -1 not
    // at all. An explicit count works with rounding off too.
    if (FRoundModeOn && FDecimalNum != -1 && aDecimalNum == -2)
        value = RoundValueToDecimals(value, FDecimalNum);
    else if (aDecimalNum >= 0)
        value = RoundValueToDecimals(value, aDecimalNum);
    aNewConvertedValue = value;
    return true;
}

bool THARTValueConverter::ConvertValueByUnitCode(double aOValue, uint16_t aOValueUnitCode, uint16_t aNewUnitCode,
                                                 double& aNewConvertedValue)
{
    return ConvertValueByUnitCode(aOValue, aOValueUnitCode, aNewUnitCode, aNewConvertedValue, -2);
}

bool THARTValueConverter::ConvertValueByUnitCode(double aOValue, uint16_t aOValueUnitCode, uint16_t aNewUnitCode,
                                                 QString& aNewConvertedValueInStr, int aDecimalNum)
{
    double value = 0;
    const bool ok = ConvertValueByUnitCode(aOValue, aOValueUnitCode, aNewUnitCode, value);
    double shown = value;
    // A refused conversion shows the unconverted input. An explicit count starts from the raw
    // value, as the settings may have rounded the other: with rounding to 1 decimal, 2.345 is 2.3
    // in value, yet 3 decimals must show 2.345.
    if (!ok)
        shown = aOValue;
    else if (aDecimalNum != -2)
        shown = FLastConvertedRAWValue;
    const int digits = aDecimalNum == -2 ? FDecimalNum : aDecimalNum;
    aNewConvertedValueInStr = FloatToFixedText(shown, FPrecision, digits, FDecimalSeparator);
    return ok;
}

double THARTValueConverter::ConvertValueByUnitCode(double aOValue, uint16_t aOValueUnitCode, uint16_t aNewUnitCode)
{
    double value = aOValue;
    return ConvertValueByUnitCode(aOValue, aOValueUnitCode, aNewUnitCode, value) ? value : aOValue;
}

// An int as fourth argument selects this overload, a double variable the numeric one. The success
// flag is dropped here; the overload with a QString reference returns it.
QString THARTValueConverter::ConvertValueByUnitCode(double aOValue, uint16_t aOValueUnitCode, uint16_t aNewUnitCode,
                                                    int aDecimalNum)
{
    QString text;
    ConvertValueByUnitCode(aOValue, aOValueUnitCode, aNewUnitCode, text, aDecimalNum);
    return text;
}
