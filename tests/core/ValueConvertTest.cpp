/*
 * Checks the unit code converter and its two free helpers, RoundValueToDecimals and
 * FloatToFixedText, from plain factors up to handlers and table ownership. Each test builds its
 * own THARTValueConverter, so settings, handlers and tables don't carry over between tests. Within
 * a test they do: later expectations lean on the rounding, separator or table set further up, so
 * the order of statements matters.
 */
#include "core/MSpecUnitCodeTable.h"
#include "core/ValueConvert.h"

#include <cmath>
#include <gtest/gtest.h>

namespace {

struct ConvCase {
    uint16_t from;
    uint16_t to;
    double value;
    bool ok;
    double expected;
};

// Runs each row through the overload that reports success and writes to an out parameter; expected
// is read only where ok is true, so failing rows carry a 0 there.
void ExpectCases(THARTValueConverter& conv, std::initializer_list<ConvCase> cases)
{
    for (const auto& c : cases) {
        // A start value that no row expects, so a write by a failed conversion shows up.
        double out = -12345;
        EXPECT_EQ(conv.ConvertValueByUnitCode(c.value, c.from, c.to, out), c.ok) << c.from << "->" << c.to;
        // The tolerance is mostly relative: 10197.44766 may be off by about 1e-5, while the 1e-12
        // keeps some room for tiny results.
        if (c.ok)
            EXPECT_NEAR(out, c.expected, std::abs(c.expected) * 1e-9 + 1e-12) << c.from << "->" << c.to;
        else
            EXPECT_EQ(out, -12345) << "failed conversion must not write " << c.from << "->" << c.to;
    }
}

TEST(ValueConvertTest, TablesPerUnitClass)
{
    THARTValueConverter conv;
    // A unit may be refused although others of its group convert: 43 to 41 works, 42 to 41
    // doesn't. Equal codes succeed even where no factor exists, as 16 to 16 does while 16 to 17
    // fails.
    ExpectCases(conv, {
        // temperature
        {32, 33, 100, true, 212}, {35, 32, 0, true, -273.15}, {33, 34, 32, true, 491.67},
        {34, 35, 491.67, true, 273.15},
        // pressure, with the factors that are not exact inverses
        {11, 6, 1, true, 0.00014504}, {6, 11, 1, true, 6894.76}, {7, 239, 1, true, 10197.44766},
        {3, 239, 1, true, 304.8037064}, {12, 11, 1, false, 0}, {4, 11, 1, false, 0}, {238, 7, 1, false, 0},
        // velocity, volume, length, time, mass, mass per volume
        {21, 120, 1, true, 3600}, {120, 20, 1, true, 0.0009113444153},
        {43, 41, 1, true, 1000}, {46, 40, 1, true, 42}, {113, 112, 1728, true, 1}, {42, 41, 1, false, 0},
        {110, 41, 1, false, 0},
        {44, 45, 1, true, 0.3048037064}, {45, 44, 1, true, 3.280839895}, {47, 48, 1, true, 2.54},
        {52, 51, 1, true, 3600}, {51, 53, 86400, true, 1},
        {61, 63, 1, true, 2.204622622}, {65, 64, 1, true, 1.12}, {63, 125, 1, true, 16},
        {98, 94, 1, true, 1728}, {92, 97, 5, true, 5},
        // potential, current, resistance
        {36, 58, 1500, true, 1.5}, {163, 37, 2, true, 2000}, {39, 39, 7, true, 7},
        // no table, different classes, equal codes
        {16, 17, 10, false, 0}, {45, 51, 5, false, 0}, {200, 200, 3, true, 3}, {16, 16, 4, true, 4},
    });
    // Round trips show the kept factors.
    double pa = conv.ConvertValueByUnitCode(conv.ConvertValueByUnitCode(1.0, 11, 6), 6, 11);
    // 0.00014504 * 6894.76 is about 1.000016, so replacing either factor by an exact inverse
    // breaks this.
    EXPECT_NEAR(pa, 1.000016, 1e-6);
    double ft = conv.ConvertValueByUnitCode(conv.ConvertValueByUnitCode(1.0, 44, 45), 45, 44);
    EXPECT_NEAR(ft, 1.0000122, 1e-7);
    EXPECT_EQ(conv.ConvertValueByUnitCode(5.0, 45, 51), 5.0) << "failed conversion gives the value back";
}

TEST(ValueConvertTest, RoundingBySettingsAndArgument)
{
    THARTValueConverter conv;
    conv.SetRoundOn(true);
    conv.SetDecimalNum(2);
    double v = 0;
    EXPECT_TRUE(conv.ConvertValueByUnitCode(1, 47, 48, v));
    EXPECT_DOUBLE_EQ(v, 2.54);
    EXPECT_TRUE(conv.ConvertValueByUnitCode(1, 44, 45, v));
    EXPECT_DOUBLE_EQ(v, 0.3);
    // The raw value keeps the digits that rounding took from the result.
    EXPECT_DOUBLE_EQ(conv.LastConvertedRAWValue(), 0.3048037064);
    // The last argument overrides the setting for this call: 3 gives three decimals, and -1 below
    // switches rounding off although it is on in the converter.
    EXPECT_TRUE(conv.ConvertValueByUnitCode(1, 44, 45, v, 3));
    EXPECT_DOUBLE_EQ(v, 0.305);
    EXPECT_TRUE(conv.ConvertValueByUnitCode(1, 44, 45, v, -1));
    EXPECT_DOUBLE_EQ(v, 0.3048037064);
    conv.SetDecimalNum(15);
    conv.SetDecimalNum(-2);
    // Still the 2 set at the top: -2 is ignored, not raised to 0, whereas a precision of 16 is
    // lowered to 15.
    EXPECT_EQ(conv.DecimalNum(), 2);
    conv.SetPrecision(16);
    EXPECT_EQ(conv.Precision(), 15);
    // Halves go away from zero on both sides; rounding to even would give 2 and -2.
    EXPECT_DOUBLE_EQ(RoundValueToDecimals(2.5, 0), 3);
    EXPECT_DOUBLE_EQ(RoundValueToDecimals(-2.5, 0), -3);
    EXPECT_DOUBLE_EQ(RoundValueToDecimals(-1.235, 2), -1.24);
}

TEST(ValueConvertTest, TextForm)
{
    THARTValueConverter conv;
    conv.SetRoundOn(true);
    conv.SetDecimalNum(2);
    QString text;
    // Here -2 takes the converter's own two decimals, and the text keeps the trailing zero.
    EXPECT_TRUE(conv.ConvertValueByUnitCode(1, 44, 45, text, -2));
    EXPECT_EQ(text, QStringLiteral("0.30"));
    EXPECT_TRUE(conv.ConvertValueByUnitCode(1, 44, 45, text, 5));
    EXPECT_EQ(text, QStringLiteral("0.30480"));
    // Unlike the numeric overload, a failed conversion still writes its output: the unconverted
    // value, formatted.
    EXPECT_FALSE(conv.ConvertValueByUnitCode(1.5, 45, 51, text, 3));
    EXPECT_EQ(text, QStringLiteral("1.500"));
    conv.SetDecimalSeparator(QLatin1Char(','));
    EXPECT_EQ(conv.ConvertValueByUnitCode(-1234.5, 45, 45, 1), QStringLiteral("-1234,5"));
    // Four significant digits come first, making 123.5, then two decimals pad it to 123.50.
    EXPECT_EQ(FloatToFixedText(123.456, 4, 2, QLatin1Char('.')), QStringLiteral("123.50"));
    EXPECT_EQ(FloatToFixedText(0.000123, 15, 6, QLatin1Char('.')), QStringLiteral("0.000123"));
    // A negative value that rounds to zero loses its sign.
    EXPECT_EQ(FloatToFixedText(-0.0001, 15, 2, QLatin1Char('.')), QStringLiteral("0.00"));
}

TEST(ValueConvertTest, EventsAndTables)
{
    THARTValueConverter conv;
    bool asked = false;
    conv.OnCustomValueConvert = [&](TObject*, double, uint16_t, uint16_t, double&, bool&) { asked = true; };
    double v = 0;
    EXPECT_FALSE(conv.ConvertValueByUnitCode(100, 32, 33, v)) << "custom event takes over, flag left false";
    EXPECT_TRUE(asked);
    // While set, this handler takes even pairs with a known factor, such as 32 to 33, so it must
    // go before the next checks.
    conv.OnCustomValueConvert = nullptr;

    THMSUnitCodeTableOneDevice mspec;
    // Code 249 reaches the converter through the table linked below, and its conversion goes to
    // the manufacturer handler, which doubles 1 to 2.
    mspec.UnitCodeTable()->TableItems()->AddNew(249, "unit", "", "");
    THARTUnitCodeTableComp table;
    table.SetManufacturerSpecificUnitCodeTable(&mspec);
    conv.SetUnitCodeTable(&table);
    std::vector<std::pair<int, int>> seen;
    conv.OnManufacturerSpecificValueConvert = [&](TObject*, double x, uint16_t f, uint16_t t, double& out, bool& ok) {
        seen.emplace_back(f, t);
        out = x * 2;
        ok = true;
    };
    EXPECT_TRUE(conv.ConvertValueByUnitCode(1, 45, 249, v));
    EXPECT_EQ(v, 2);
    ASSERT_EQ(seen.size(), 1u);

    auto* outside = new THARTUnitCodeTableComp;
    conv.SetUnitCodeTable(outside);
    // The converter must drop its pointer when a table it was given is destroyed; until another is
    // set, even 45 to 44 fails.
    delete outside;
    EXPECT_EQ(conv.UnitCodeTable(), nullptr);
    EXPECT_FALSE(conv.ConvertValueByUnitCode(1, 45, 44, v));
    // Setting null makes the converter use a table of its own, and conversion works again.
    conv.SetUnitCodeTable(nullptr);
    ASSERT_NE(conv.UnitCodeTable(), nullptr);
    EXPECT_TRUE(conv.OwnsUnitCodeTable());
    EXPECT_TRUE(conv.ConvertValueByUnitCode(1, 45, 44, v));
}

} // namespace
