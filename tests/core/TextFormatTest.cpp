#include "core/TextFormat.h"

#include "common/CLocaleCheck.h"
#include "common/PythonRunner.h"

#include <QDate>
#include <QTime>
#include <charconv>
#include <cmath>
#include <cstring>
#include <gtest/gtest.h>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace {

struct FloatCase {
    double value;
    const char* text;
};

TEST(TextFormat, FloatToStrGeneralForm)
{
    const FloatCase cases[] = {
        {0.1, "0.1"},
        {static_cast<double>(0.1f), "0.100000001490116"},
        {1E20, "1E20"},
        {2.5E-7, "2.5E-7"},
        {123456789012345678.0, "1.23456789012346E17"},
        {-0.0005, "-0.0005"},
        {100, "100"},
        {1E15, "1E15"},
        {123456789012345.0, "123456789012345"},
        {999999999999999.0, "999999999999999"},
        {9999999999999999.0, "1E16"},   // rounds to 16 digits, so exponent form
        {0.0001, "0.0001"},
        {0.00001, "1E-5"},
        {-1.5E-10, "-1.5E-10"},
        {0.0, "0"},
        {-0.0, "0"},
        {1.0 / 3.0, "0.333333333333333"},
        {2.0 / 3.0, "0.666666666666667"},
        {97.65625, "97.65625"},
        {-12345.678, "-12345.678"},
        {1.7976931348623157E308, "1.79769313486232E308"},
        {std::numeric_limits<double>::quiet_NaN(), "NAN"},
        {std::numeric_limits<double>::infinity(), "INF"},
        {-std::numeric_limits<double>::infinity(), "-INF"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FloatToStr(c.value).toStdString(), c.text) << c.value;
    EXPECT_EQ(FloatToStr(-2.5, QLatin1Char(',')), QStringLiteral("-2,5"));
}

TEST(TextFormat, FloatToStrReadsBack)
{
    const double values[] = {0.1, 1.0 / 3.0, 2.5E-7, 1E20, -97.65625, 123456.789, 6.02214076E23};
    for (double v : values) {
        double back = 0;
        ASSERT_TRUE(TryTextToFloat(FloatToStr(v), back, QLatin1Char('.')));
        EXPECT_NEAR(back, v, std::fabs(v) * 1E-14);
    }
}

// Values the device holds as 4-byte floats come to us widened to double; in a
// file they are written with the fewest digits that read back to the same
// float. A double that is no float's value (typed by the user) and a whole
// number keep FloatToStr's form.
TEST(TextFormat, StoredFloatsAreWrittenInTheirShortestForm)
{
    const FloatCase cases[] = {
        {static_cast<double>(0.3f), "0.3"},
        {static_cast<double>(0.2f), "0.2"},
        {static_cast<double>(0.1f), "0.1"},
        {static_cast<double>(1.0f / 3.0f), "0.33333334"},
        {static_cast<double>(-12.7f), "-12.7"},
        {static_cast<double>(123456.79f), "123456.79"},
        {static_cast<double>(1E-5f), "1E-5"},
        {static_cast<double>(1E20f), "1E20"},
        {static_cast<double>(std::numeric_limits<float>::max()), "3.4028235E38"},
        {0.1, "0.1"},                       // typed: not a float's value
        {0.123456789012, "0.123456789012"}, // typed, more digits than a float holds
        {1.5, "1.5"},
        {33554432.0, "33554432"},           // whole: every digit stays
        {100.0, "100"},
        {0.0, "0"},
        {std::numeric_limits<double>::quiet_NaN(), "NAN"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(StoredFloatToStr(c.value).toStdString(), c.text) << c.value;
    EXPECT_EQ(StoredFloatToStr(static_cast<double>(0.3f), QLatin1Char(',')), QStringLiteral("0,3"));

    // Every float reads back as itself, over the whole range of exponents.
    uint32_t bits = 12345;
    for (int i = 0; i < 200000; ++i) {
        bits = bits * 1664525u + 1013904223u;
        float f;
        std::memcpy(&f, &bits, sizeof f);
        if (!std::isfinite(f))
            continue;
        double back = 0;
        ASSERT_TRUE(TryTextToFloat(StoredFloatToStr(f), back, QLatin1Char('.'))) << f;
        ASSERT_EQ(static_cast<float>(back), f) << StoredFloatToStr(f).toStdString();
    }
}

struct FormatCase {
    const char* fmt;
    QList<QVariant> args;
    const char* text;
};

TEST(TextFormat, FormatSpecifiers)
{
    const FormatCase cases[] = {
        {"%d", {42}, "42"},
        {"%0.2d", {3}, "03"},
        {"%.3d", {-5}, "-005"},
        {"%0.8d", {1234}, "00001234"},
        {"%5d|%-5d|", {7, 7}, "    7|7    |"},
        {"%08d", {5}, "       5"}, // Delphi has no zero flag: "08" is a width
        {"%d", {qint64(-9000000000)}, "-9000000000"},
        {"%u", {-1}, "4294967295"},
        {"%u", {3u}, "3"},
        {"%x", {255}, "FF"},
        {"%X", {255}, "FF"},
        {"%0.8x", {0x1F}, "0000001F"},
        {"%x", {-1}, "FFFFFFFF"},
        {"%x", {qint64(-1)}, "FFFFFFFFFFFFFFFF"},
        {"%s and %s", {QStringLiteral("a"), QStringLiteral("b")}, "a and b"},
        {"%.2s|%4s|%-4s|", {QStringLiteral("abcdef"), QStringLiteral("ab"), QStringLiteral("ab")}, "ab|  ab|ab  |"},
        {"%s", {QChar(u'z')}, "z"},
        {"%1:s %0:s %s", {QStringLiteral("x"), QStringLiteral("y"), QStringLiteral("z")}, "y x y"},
        {"%*d", {4, 9}, "   9"},
        {"%-*d|", {4, 9}, "9   |"},
        {"%.*f", {1, 2.25}, "2.3"},
        {"%f", {1.005}, "1.00"}, // 1.005 is 1.00499999999999989...
        {"%0.3f", {2.0}, "2.000"},
        {"%.0f", {2.5}, "3"},
        {"%.1f", {-0.04}, "0.0"},
        {"%f", {-1234.567}, "-1234.57"},
        {"%n", {1234567.891}, "1,234,567.89"},
        {"%.0n", {-999.5}, "-1,000"},
        {"%e", {1000.0}, "1.00000000000000E+003"},
        {"%.3e", {-0.00123456}, "-1.23E-003"},
        {"%e", {0.0}, "0.00000000000000E+000"},
        {"%g", {0.5}, "0.5"},
        {"%g", {1E20}, "1E020"},
        {"%.3g", {1234.5}, "1.23E003"},
        {"%g", {float(0.25f)}, "0.25"},
        {"100%%", {}, "100%"},
        {"%5.1f%%", {12.34}, " 12.3%"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Format(QString::fromLatin1(c.fmt), c.args).toStdString(), c.text) << c.fmt;
}

TEST(TextFormat, FormatLeavesBadSpecifiersAsWritten)
{
    const FormatCase cases[] = {
        {"%d", {2.5}, "%d"},                       // float for integer
        {"%f", {3}, "%f"},                         // integer for float
        {"%s", {7}, "%s"},                         // integer for string
        {"%d", {true}, "%d"},                      // Delphi refuses booleans for %d
        {"%d %d", {1}, "1 %d"},                    // missing argument
        {"%3:d", {1}, "%3:d"},                     // index past the end
        {"%*d", {QStringLiteral("w"), 1}, "%*d"}, // '*' needs an integer
        {"%*:s", {-1, QStringLiteral("x")}, "%*:s"},   // negative index from an argument
        {"%*:s", {1, QStringLiteral("x")}, "x"},
        {"%.*f", {-1, 2.5}, "%.*f"},                // negative precision
        {"%.2", {1}, "%.2"},                       // no type
        {"50% off", {1}, "50% off"},               // no specifier at all
        {"%q%d", {5}, "%q5"},                      // unknown type
        {"%99999999d", {1}, "%99999999d"},         // absurd width from data
        {"%", {}, "%"},
        {"%s %d", {1, 2}, "%s 2"},                 // the bad one still takes its argument
    };
    for (const auto& c : cases)
        EXPECT_EQ(Format(QString::fromLatin1(c.fmt), c.args).toStdString(), c.text) << c.fmt;
}

TEST(TextFormat, FormatUsesGivenSeparators)
{
    TFormatSettings fs;
    fs.DecimalSeparator = QLatin1Char(',');
    fs.ThousandSeparator = QLatin1Char('.');
    EXPECT_EQ(Format(QStringLiteral("%n / %.1f / %g"), {1234.5, 0.25, 0.5}, fs), QStringLiteral("1.234,50 / 0,3 / 0,5"));
}

struct PatternCase {
    const char* pattern;
    double value;
    const char* text;
};

// The fixed form without a format writes what the format would, rounding,
// signs, huge values and separators included.
TEST(TextFormat, FloatToStrFixedWritesWhatFormatWrites)
{
    const double values[] = { 0.0, -0.0, 7.5185, -7.5185, 0.0005, -0.0004, 2.675, 999.9995, 1234567.891, 1E18, 1E19, 1E20,
                              -3.25E-9, std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity() };
    TFormatSettings comma;
    comma.DecimalSeparator = QLatin1Char(',');
    for (const double v : values)
        for (const int decimals : { 0, 2, 3, 4, 18 }) {
            const QString fmt = QStringLiteral("%0.") + QString::number(decimals) + QLatin1Char('f');
            EXPECT_EQ(FloatToStrFixed(v, decimals), Format(fmt, { v })) << v << " " << decimals;
            EXPECT_EQ(FloatToStrFixed(v, decimals, QLatin1Char(',')), Format(fmt, { v }, comma)) << v << " " << decimals;
        }
    EXPECT_EQ(FloatToStrFixed(7.51849, 3), QStringLiteral("7.518"));
    EXPECT_EQ(FloatToStrFixed(-0.5, 0), Format(QStringLiteral("%0.0f"), { -0.5 }));
}

// A number as a box shows it and a message names it: the given decimals and
// separator, never a group separator, never an exponent, however large; the
// short form takes the separator of the user's locale.
TEST(TextFormat, BoxNumberTextIsTheBoxesForm)
{
    const struct {
        double value;
        int decimals;
        const char* comma; // with ','
    } cases[] = {
        { 1500, 3, "1500,000" },
        { 123456, 3, "123456,000" },
        { 1000, 0, "1000" },
        { 17.5, 1, "17,5" },
        { 0.3f, 3, "0,300" }, // a device's float keeps no noise
        { -0.0004, 3, "0,000" },
        { -2.5, 2, "-2,50" },
        { 1E20, 1, "100000000000000000000,0" },
        { 1234567.891, 2, "1234567,89" },
    };
    for (const auto& c : cases) {
        const QString text = BoxNumberText(c.value, c.decimals, QLatin1Char(','));
        EXPECT_EQ(text, QLatin1String(c.comma)) << c.value;
        EXPECT_FALSE(text.contains(QLatin1Char('E')) || text.contains(QLatin1Char('.')) || text.contains(QLatin1Char(' ')))
            << text.toStdString();
    }
    for (const char* name : { "de_DE", "hu_HU", "en_US", "C" }) {
        const QLocale before;
        QLocale::setDefault(QLocale(QLatin1String(name)));
        const QString point = QLocale().decimalPoint();
        EXPECT_EQ(BoxNumberText(1500, 3), QStringLiteral("1500") + point + QStringLiteral("000")) << name;
        EXPECT_EQ(BoxNumberText(123456.25, 1), QStringLiteral("123456") + point + QStringLiteral("3")) << name;
        QLocale::setDefault(before);
    }
    EXPECT_EQ(BoxNumberText(std::numeric_limits<double>::quiet_NaN(), 3, QLatin1Char(',')), QStringLiteral("NAN"));
}

TEST(TextFormat, FormatFloatPatterns)
{
    const PatternCase cases[] = {
        {"0", 2.5, "3"},
        {"0", -2.5, "-3"},
        {"0.0", 1.25, "1.3"},
        {"0.00", 3.14159, "3.14"},
        {"0.000", -0.0004, "0.000"},
        {"0.00", 1.005, "1.00"},
        {"#.##", 0.5, ".5"},
        {"#.##", 1234, "1234"},
        {"#.##", 0, ""},
        {"0.###", 1.5, "1.5"},
        {"0.###", 2, "2"},
        {"0.0#", 2, "2.0"},
        {"#,##0.00", 1234567.891, "1,234,567.89"},
        {"#,##0.00", -1234, "-1,234.00"},
        {"#,##0.00", 0, "0.00"},
        {"#,##0.00;(#,##0.00)", -1234, "(1,234.00)"},
        {"#,##0.00;;Zero", 0, "Zero"},
        {"#,##0.00;;Zero", 0.001, "Zero"},
        {"0.00;-0.00;'nil'", -0.001, "nil"},
        {"000", 7, "007"},
        {"0.000E+00", 1234, "1.234E+03"},
        {"0.000E+00", -0.00012346, "-1.235E-04"},
        {"#.###E-0", 1234, "1.234E3"},
        {"0.0E+00", 0, "0.0E+00"},
        {"00.0E+0", 12345, "12.3E+3"},
        {"0.0 'mm'", 12.34, "12.3 mm"},
        {"\"T=\"0.0", 5, "T=5.0"},
        {"", 0.1, "0.1"},
        {"0", 1E20, "1E20"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormatFloat(QString::fromLatin1(c.pattern), c.value).toStdString(), c.text) << c.pattern << " " << c.value;
    TFormatSettings fs;
    fs.DecimalSeparator = QLatin1Char(',');
    fs.ThousandSeparator = QLatin1Char(' ');
    EXPECT_EQ(FormatFloat(QStringLiteral("#,##0.00"), 12345.678, fs), QStringLiteral("12 345,68"));
}

struct DateCase {
    const char* pattern;
    const char* text;
};

TEST(TextFormat, FormatDateTimePatterns)
{
    const TDateTime t = EncodeDateTime(2024, 3, 7, 9, 5, 4, 32);
    const DateCase cases[] = {
        {"yyyy.mm.dd", "2024.03.07"},
        {"yyyy-mm-dd", "2024-03-07"},
        {"dd.mm.yyyy", "07.03.2024"},
        {"h:mm:ss", "9:05:04"},     // m after h is minutes
        {"hh:nn:ss", "09:05:04"},
        {"hh:nn:ss.zzz", "09:05:04.032"},
        {"yy/m/d", "24/3/7"},
        {"mmm mmmm ddd dddd", "Mar March Thu Thursday"},
        {"yyyy.mm.dd hh:mm", "2024.03.07 09:05"},
        {"'mm' yyyy", "mm 2024"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormatDateTime(QString::fromLatin1(c.pattern), t).toStdString(), c.text) << c.pattern;
    TFormatSettings fs;
    fs.DateSeparator = QLatin1Char('-');
    fs.TimeSeparator = QLatin1Char('.');
    EXPECT_EQ(FormatDateTime(QStringLiteral("dd/mm hh:nn"), t, fs), QStringLiteral("07-03 09.05"));
    EXPECT_EQ(FormatDateTime(QStringLiteral("yyyy.mm.dd hh:nn"), 0.25), QStringLiteral("1899.12.30 06:00"));
    EXPECT_EQ(FormatDateTime(QStringLiteral("yyyy.mm.dd hh:nn"), -1.25), QStringLiteral("1899.12.29 06:00"));
    EXPECT_EQ(FormatDateTime(QStringLiteral("yyyy"), std::numeric_limits<double>::quiet_NaN()), QString());
}

TEST(TextFormat, DateTimeTextReadsBack)
{
    const TDateTime t = EncodeDateTime(2023, 12, 31, 23, 59, 58, 125);
    const char* patterns[] = {"yyyy.mm.dd hh:nn:ss.zzz", "dd.mm.yyyy h:mm:ss.zzz", "yyyy-mm-dd hh:nn:ss.zzz"};
    for (const char* p : patterns) {
        TDateTime back = 0;
        const QString pattern = QString::fromLatin1(p);
        ASSERT_TRUE(TryStrToDateTimeFmt(FormatDateTime(pattern, t), pattern, back)) << p;
        EXPECT_NEAR(back, t, 1E-9) << p;
    }
}

TEST(TextFormat, DateTimeParsing)
{
    TDateTime v = -1;
    ASSERT_TRUE(TryStrToDateTimeFmt(QStringLiteral("2024.02.29"), QStringLiteral("yyyy.mm.dd"), v));
    EXPECT_DOUBLE_EQ(v, EncodeDateTime(2024, 2, 29));
    ASSERT_TRUE(TryStrToDateTimeFmt(QStringLiteral(" 2024.2.9 "), QStringLiteral("yyyy.mm.dd"), v));
    EXPECT_DOUBLE_EQ(v, EncodeDateTime(2024, 2, 9));
    ASSERT_TRUE(TryStrToDateTimeFmt(QStringLiteral("12:30:00"), QStringLiteral("hh:nn:ss"), v));
    EXPECT_DOUBLE_EQ(v, 0.5 + 30.0 / 1440.0);
    const DateCase bad[] = {
        {"yyyy.mm.dd", "2023.02.29"}, {"yyyy.mm.dd", "2024-02-01"}, {"yyyy.mm.dd", "2024.02.01x"},
        {"yyyy.mm.dd", ""}, {"hh:nn:ss", "24:00:00"}, {"hh:nn", "12:60"}, {"mmm yyyy", "Mar 2024"},
        {"yyyy.mm.dd", "2024.02"},
    };
    const TDateTime before = v;
    for (const auto& c : bad)
        EXPECT_FALSE(TryStrToDateTimeFmt(QString::fromLatin1(c.text), QString::fromLatin1(c.pattern), v)) << c.text;
    EXPECT_EQ(v, before) << "a failed parse leaves the value";
}

TEST(TextFormat, TextToFloat)
{
    struct Case {
        const char* text;
        QChar locale;
        double value;
    };
    const Case good[] = {
        {"1.5", QLatin1Char(','), 1.5}, {"1,5", QLatin1Char(','), 1.5}, {"  -2.25\t", QLatin1Char('.'), -2.25},
        {"+3", QLatin1Char('.'), 3}, {".5", QLatin1Char('.'), 0.5}, {"5.", QLatin1Char('.'), 5},
        {"1E3", QLatin1Char('.'), 1000}, {"2,5e-3", QLatin1Char(','), 0.0025}, {"97.65625", QLatin1Char(','), 97.65625},
    };
    for (const auto& c : good) {
        double v = 0;
        ASSERT_TRUE(TryTextToFloat(QString::fromLatin1(c.text), v, c.locale)) << c.text;
        EXPECT_DOUBLE_EQ(v, c.value) << c.text;
    }
    const Case bad[] = {
        {"", QLatin1Char('.'), 0}, {"   ", QLatin1Char('.'), 0}, {"1,5", QLatin1Char('.'), 0}, {"1.5x", QLatin1Char('.'), 0},
        {"1.2.3", QLatin1Char(','), 0}, {"1,2.3", QLatin1Char(','), 0}, {"nan", QLatin1Char('.'), 0}, {"inf", QLatin1Char('.'), 0},
        {"-Infinity", QLatin1Char('.'), 0}, {"1e999", QLatin1Char('.'), 0}, {"0x10", QLatin1Char('.'), 0}, {".", QLatin1Char('.'), 0},
        {"1e", QLatin1Char('.'), 0}, {"--1", QLatin1Char('.'), 0}, {"1 2", QLatin1Char('.'), 0},
    };
    for (const auto& c : bad) {
        double v = 7;
        EXPECT_FALSE(TryTextToFloat(QString::fromLatin1(c.text), v, c.locale)) << c.text;
        EXPECT_EQ(v, 7) << c.text;
    }
}

TEST(TextFormat, TextToInt)
{
    struct Case {
        const char* text;
        qint64 value;
    };
    const Case good32[] = {
        {"0", 0}, {" 42 ", 42}, {"-17", -17}, {"+5", 5}, {"$1F", 31}, {"0x1f", 31}, {"-$10", -16},
        {"$FFFFFFFF", -1}, {"2147483647", 2147483647}, {"-2147483648", -2147483648LL},
    };
    for (const auto& c : good32) {
        int v = 0;
        ASSERT_TRUE(TryTextToInt(QString::fromLatin1(c.text), v)) << c.text;
        EXPECT_EQ(v, c.value) << c.text;
    }
    const char* bad32[] = {"", "2147483648", "-2147483649", "$100000000", "1.0", "12a", "$", "0x", "1 2", "$G"};
    for (const char* t : bad32) {
        int v = 9;
        EXPECT_FALSE(TryTextToInt(QString::fromLatin1(t), v)) << t;
        EXPECT_EQ(v, 9);
    }
    qint64 v = 0;
    ASSERT_TRUE(TryTextToInt64(QStringLiteral("-9223372036854775808"), v));
    EXPECT_EQ(v, std::numeric_limits<qint64>::min());
    ASSERT_TRUE(TryTextToInt64(QStringLiteral("$FFFFFFFFFFFFFFFF"), v));
    EXPECT_EQ(v, -1);
    ASSERT_TRUE(TryTextToInt64(QStringLiteral("9000000000"), v));
    EXPECT_EQ(v, 9000000000LL);
    EXPECT_FALSE(TryTextToInt64(QStringLiteral("9223372036854775808"), v));
}

} // namespace

// The C library's locale (taken from the environment at start) changes no
// text: a comma locale once put its ',' among the digits ("0.2-" for 0.3).
namespace {

struct LocaleTextCase {
    double value;
    const char* general;    // FloatToStr, '.'
    const char* fixed3;     // FloatToStrFixed(3, ',')
    const char* formatted;  // Format("%0.2f|%e|%g|%n", ',' and '.')
    const char* picture;    // FormatFloat("#,##0.00", ',' and '.')
};

QString AllTexts(double v)
{
    TFormatSettings fs;
    fs.DecimalSeparator = QLatin1Char(',');
    fs.ThousandSeparator = QLatin1Char('.');
    return FloatToStr(v) + QLatin1Char('|') + FloatToStrFixed(v, 3, QLatin1Char(',')) + QLatin1Char('|')
        + Format(QStringLiteral("%0.2f|%e|%g|%n"), { v, v, v, v }, fs) + QLatin1Char('|')
        + FormatFloat(QStringLiteral("#,##0.00"), v, fs) + QLatin1Char('|') + StoredFloatToStr(double(float(v)))
        + QLatin1Char('|') + FloatToStrGeneral(v, 7, 2);
}

} // namespace

TEST(TextFormat, TextsAreTheSameInEveryCLocale)
{
    const LocaleTextCase cases[] = {
        { 0, "0", "0,000", "0,00", "0,00" },
        { 0.3, "0.3", "0,300", "0,30", "0,30" },
        { 100, "100", "100,000", "100,00", "100,00" },
        { 1234.5, "1234.5", "1234,500", "1234,50", "1.234,50" },
        { -7.75, "-7.75", "-7,750", "-7,75", "-7,75" },
        { 1e-7, "1E-7", "0,000", "0,00", "0,00" },
        { 2.226, "2.226", "2,226", "2,23", "2,23" },
    };
    for (const LocaleTextCase& c : cases) {
        SCOPED_TRACE(c.value);
        QString reference;
        for (const char* locale : kTestCLocales) {
            SCOPED_TRACE(locale);
            TCLocaleScope scope(locale);
            ASSERT_TRUE(CLocaleTaken(scope, locale));
            EXPECT_EQ(FloatToStr(c.value).toStdString(), c.general);
            EXPECT_EQ(FloatToStrFixed(c.value, 3, QLatin1Char(',')).toStdString(), c.fixed3);
            TFormatSettings fs;
            fs.DecimalSeparator = QLatin1Char(',');
            fs.ThousandSeparator = QLatin1Char('.');
            EXPECT_EQ(Format(QStringLiteral("%0.2f"), { c.value }, fs).toStdString(), c.formatted);
            EXPECT_EQ(FormatFloat(QStringLiteral("#,##0.00"), c.value, fs).toStdString(), c.picture);
            double back = 0;
            ASSERT_TRUE(TryTextToFloat(FloatToStr(c.value), back, QLatin1Char(',')));
            EXPECT_EQ(back, c.value);
            const QString all = AllTexts(c.value);
            if (reference.isEmpty())
                reference = all;
            EXPECT_EQ(all.toStdString(), reference.toStdString());
        }
    }
}

// A typed number: '.' is the decimal separator unless the locale groups with
// it; a group separator is refused, never dropped ("1.5" is not 15 under de_DE,
// "1,5" not 15 under en_US).
TEST(TextFormat, TypedNumbersTakeNoGroupSeparator)
{
    struct Case {
        const char* text;
        const char* locale;
        bool taken;
        double value;
    };
    const Case cases[] = {
        { "0.5", "de_DE", false, 0 },      { "1.000", "de_DE", false, 0 },   { "1,5", "de_DE", true, 1.5 },
        { "1.234,5", "de_DE", false, 0 },  { "1,234.5", "de_DE", false, 0 }, { "1234,5", "de_DE", true, 1234.5 },
        { "0.5", "hu_HU", true, 0.5 },     { "1.000", "hu_HU", true, 1 },    { "1,5", "hu_HU", true, 1.5 },
        { "1.234,5", "hu_HU", false, 0 },  { "1,234.5", "hu_HU", false, 0 }, { "1\u00a0234,5", "hu_HU", false, 0 },
        { "0.5", "en_US", true, 0.5 },     { "1.000", "en_US", true, 1 },    { "1,5", "en_US", false, 0 },
        { "1.234,5", "en_US", false, 0 },  { "1,234.5", "en_US", false, 0 }, { "-2.5e3", "en_US", true, -2500 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " under " + c.locale);
        const TNumberTyping typing = NumberTypingOf(QLocale(QLatin1String(c.locale)));
        double v = -1;
        ASSERT_EQ(TryTypedTextToFloat(QString::fromUtf8(c.text), v, typing), c.taken);
        if (c.taken) {
            EXPECT_DOUBLE_EQ(v, c.value);
        }
    }
    const TNumberTyping de = NumberTypingOf(QLocale(QStringLiteral("de_DE")));
    EXPECT_TRUE(TypedNumberKey(QLatin1Char('.'), de).isNull()) << "'.' groups under de_DE: refused";
    EXPECT_EQ(TypedNumberKey(QLatin1Char('.'), NumberTypingOf(QLocale(QStringLiteral("hu_HU")))), QLatin1Char(','));
    // An item whose texts use ',' in a '.' locale: ',' is its decimal separator, not a group.
    EXPECT_TRUE(NumberTypingFor(QLatin1Char(','), QLocale::c()).Group.isNull());
}

namespace {

// Values whose 17 correctly rounded digits end in a 5 right after the digits
// written, while the exact value lies below the half: rounded once they go
// down. A true half (2.5, 0.125) still goes up.
TEST(TextFormat, NumbersAreRoundedOnceFromTheExactValue)
{
    struct Case {
        const char* what;
        QString text;
        const char* expected;
    };
    for (const char* locale : kTestCLocales) {
        SCOPED_TRACE(locale);
        TCLocaleScope scope(locale);
        ASSERT_TRUE(CLocaleTaken(scope, locale));
        const Case cases[] = {
            { "general 415033.5641448705", FloatToStr(415033.5641448705), "415033.56414487" },
            { "%0.4f 13507.95285", Format(QStringLiteral("%0.4f"), { 13507.95285 }), "13507.9528" },
            { "fixed 2 of -3059205.335", FloatToStrFixed(-3059205.335, 2), "-3059205.33" },
            { "%.2n 1422346.845", Format(QStringLiteral("%.2n"), { 1422346.845 }), "1,422,346.84" },
            { "picture 0.0000 of 36493.68045", FormatFloat(QStringLiteral("0.0000"), 36493.68045), "36493.6804" },
            { "%e of 415033.5641448705", Format(QStringLiteral("%e"), { 415033.5641448705 }), "4.15033564144870E+005" },
            { "general of a true half", FloatToStrGeneral(0.125, 2, 0, QLatin1Char('.')), "0.13" },
            { "fixed of a true half", FloatToStrFixed(2.5, 0), "3" },
            { "fixed of a negative true half", FloatToStrFixed(-0.125, 2), "-0.13" },
            { "%0.4f beyond 17 digits", Format(QStringLiteral("%0.4f"), { 59561575565558.953125 }), "59561575565558.9531" },
        };
        for (const Case& c : cases)
            EXPECT_EQ(c.text.toStdString(), c.expected) << c.what;
    }
}

// A seeded sweep, checked by python's decimal (exact value of each double,
// rounded half up once): plain random doubles and doubles next to a half at
// the 16th digit or at the 5th decimal.
TEST(TextFormat, RoundingAgreesWithAnExactReference)
{
    std::mt19937_64 random(20261217);
    std::vector<double> values;
    for (int i = 0; i < 1500; ++i) {
        // Random bits: any magnitude.
        const quint64 bits = random();
        double v = 0;
        std::memcpy(&v, &bits, sizeof v);
        if (std::isfinite(v))
            values.push_back(v);
        // 15 digits, then a 5: the double next to that half.
        const std::string tie = std::to_string(100000000000000ULL + random() % 900000000000000ULL) + "5e"
                                + std::to_string(int(random() % 21) - 10);
        std::from_chars(tie.data(), tie.data() + tie.size(), v);
        values.push_back(random() % 2 ? -v : v);
        // A number with 4 decimals and a 5 after them.
        const std::string fixed = std::to_string(random() % 10000000) + "." + std::to_string(10000 + random() % 10000).substr(1) + "5";
        std::from_chars(fixed.data(), fixed.data() + fixed.size(), v);
        values.push_back(v);
    }
    QByteArray input;
    for (const double v : values) {
        char hex[64];
        const auto r = std::to_chars(hex, hex + sizeof hex, v, std::chars_format::hex);
        input += QByteArray(hex, r.ptr - hex) + ' ' + FloatToStr(v).toLatin1() + ' '
                 + Format(QStringLiteral("%e"), { v }).toLatin1();
        if (std::fabs(v) < 1e15)
            input += ' ' + FloatToStrFixed(v, 4).toLatin1() + ' ' + FormatFloat(QStringLiteral("0.0000"), v).toLatin1();
        input += '\n';
    }
    const QString script = QStringLiteral(R"(
import sys
from decimal import Decimal, Context, ROUND_HALF_UP
bad = 0
for line in sys.stdin:
    f = line.split()
    exact = Decimal(float.fromhex(f[0]))
    sig = Context(prec=15, rounding=ROUND_HALF_UP).plus(exact)
    want = [sig, sig]
    if len(f) > 3:
        dec = exact.quantize(Decimal('0.0001'), rounding=ROUND_HALF_UP)
        want += [dec, dec]
    for text, w in zip(f[1:], want):
        if Decimal(text) != w:
            bad += 1
            if bad <= 10: print(f[0], text, w)
print('mismatches', bad)
)");
    const testsupport::PythonResult py = testsupport::RunPython(script, {}, input);
    ASSERT_TRUE(py.started);
    ASSERT_EQ(py.exitCode, 0) << py.err.toStdString();
    EXPECT_TRUE(py.out.endsWith("mismatches 0\n")) << py.out.toStdString();
    EXPECT_GT(values.size(), size_t(4000));
}

} // namespace
