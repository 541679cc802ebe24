#include "core/TextFormat.h"

#include "common/CLocaleCheck.h"
#include "common/PythonRunner.h"

#include <QDate>
#include <QTime>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <gtest/gtest.h>
#include <iostream>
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

// The one fixed form writes what the format would below 1e18, rounding,
// signs and separators included; from 1e18 on Format writes Delphi's general
// form and the fixed form its digits.
TEST(TextFormat, BoxNumberTextWritesWhatFormatWrites)
{
    const double values[] = { 0.0, -0.0, 7.5185, -7.5185, 0.0005, -0.0004, 2.675, 999.9995, 1234567.891, 1E18, 1E19, 1E20,
                              -3.25E-9, std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity() };
    TFormatSettings comma;
    comma.DecimalSeparator = QLatin1Char(',');
    for (const double v : values)
        for (const int decimals : { 0, 2, 3, 4, 18 }) {
            const QString fmt = QStringLiteral("%0.") + QString::number(decimals) + QLatin1Char('f');
            if (std::isfinite(v) && std::fabs(v) >= 1E18) {
                const QString digits = QStringLiteral("1") + QString(QString::number(std::log10(v)).toInt(), QLatin1Char('0'));
                const QString fraction = decimals > 0 ? QLatin1Char(',') + QString(decimals, QLatin1Char('0')) : QString();
                EXPECT_EQ(BoxNumberText(v, decimals, QLatin1Char(',')), digits + fraction) << v << " " << decimals;
                EXPECT_TRUE(Format(fmt, { v }).contains(QLatin1Char('E'))) << v << " " << decimals;
                continue;
            }
            EXPECT_EQ(BoxNumberText(v, decimals, QLatin1Char('.')), Format(fmt, { v })) << v << " " << decimals;
            EXPECT_EQ(BoxNumberText(v, decimals, QLatin1Char(',')), Format(fmt, { v }, comma)) << v << " " << decimals;
        }
    EXPECT_EQ(BoxNumberText(7.51849, 3, QLatin1Char('.')), QStringLiteral("7.518"));
    EXPECT_EQ(BoxNumberText(-0.5, 0, QLatin1Char('.')), Format(QStringLiteral("%0.0f"), { -0.5 }));
}

// Where the two fixed forms once differed, or could: halves, values just
// below a half, a device's float, large values. The text is what a number
// box writes (Qt's own fixed form, whose value the box then holds), with the
// separator given and no exponent.
TEST(TextFormat, BoxNumberTextRoundsAsTheBox)
{
    const struct {
        double value;
        int decimals;
        const char* text;
    } cases[] = {
        { 0.125, 2, "0.13" },           // a true half: away from zero
        { -0.125, 2, "-0.13" },
        { 2.5, 0, "3" },
        { 0.375, 2, "0.38" },
        { 2.675, 2, "2.67" },           // the double is 2.67499999...
        { 1.005, 2, "1.00" },           // the double is 1.00499999...
        { 1.015, 2, "1.01" },           // the double is 1.01499999...
        { 0.135, 2, "0.14" },           // the double is 0.13500000...1
        { double(12.05f), 1, "12.1" },  // a device's float, 12.0500001907...
        { double(0.3f), 3, "0.300" },
        { 999.9995, 3, "1000.000" },
        { 12.0, 1, "12.0" },
        { 123456789012.345, 2, "123456789012.35" }, // the double is 123456789012.345001...
        { 1E18, 2, "1000000000000000000.00" },
        { 1E20, 0, "100000000000000000000" },
        { -2.5E19, 1, "-25000000000000000000.0" },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(BoxNumberText(c.value, c.decimals, QLatin1Char('.')), QLatin1String(c.text)) << c.value;
        // The box's own writer gives the same digits.
        EXPECT_EQ(QLocale::c().toString(c.value, 'f', c.decimals), QLatin1String(c.text)) << c.value;
        QString comma = QString::fromLatin1(c.text);
        comma.replace(QLatin1Char('.'), QLatin1Char(','));
        EXPECT_EQ(BoxNumberText(c.value, c.decimals, QLatin1Char(',')), comma) << c.value;
    }
    // Where Qt's writer keeps the sign of a value rounded to zero ("-0.000"), the box form drops it.
    EXPECT_EQ(BoxNumberText(-0.0004, 3, QLatin1Char('.')), QStringLiteral("0.000"));
    EXPECT_EQ(BoxNumberText(std::numeric_limits<double>::infinity(), 2, QLatin1Char(',')), QStringLiteral("INF"));
    EXPECT_EQ(BoxNumberText(-std::numeric_limits<double>::infinity(), 2, QLatin1Char(',')), QStringLiteral("-INF"));
    EXPECT_EQ(BoxNumberText(1.5, -3, QLatin1Char('.')), QStringLiteral("2")) << "no decimals below 0";
    EXPECT_EQ(BoxNumberText(1.5, 40, QLatin1Char('.')), QStringLiteral("1.500000000000000000")) << "18 at most";
}

// A list column of three decimals shows the digits a value needs: values
// three decimals would make alike are told apart, a device's float keeps its
// form, every text reads back as the single it stands for (a box showing it
// writes it back unchanged), and no more than nine decimals are written.
TEST(TextFormat, NeededDecimalsReadBackAsTheSameSingle)
{
    const struct {
        double value;
        const char* text;
    } cases[] = {
        { 0.0005, "0,0005" }, { 0.001, "0,001" },   { 1.5, "1,500" },         { 0.0, "0,000" },
        { -0.00025, "-0,00025" }, { double(0.3f), "0,300" }, { 1234.5678, "1234,5678" },
        { 0.000123456, "0,000123456" }, { 3.28084, "3,28084" }, { 1e-12, "0,000000000" }, { 2.0 / 3.0, "0,6666667" },
        { double(1234.5678f), "1234,5677" }, { 1e6 + 0.5, "1000000,500" }, { -2.5e-7, "-0,00000025" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(NeededDecimalsText(c.value, 3, QLatin1Char(',')), QLatin1String(c.text)) << c.value;
    EXPECT_EQ(NeededDecimals(0.0005, 3), 4);
    EXPECT_EQ(NeededDecimals(2.0, 0), 0);
    EXPECT_EQ(NeededDecimalsText(std::numeric_limits<double>::quiet_NaN(), 3, QLatin1Char('.')), QStringLiteral("NAN"));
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

// Whether text begins with a date-time its pattern writes: the lengths a whole
// one can take and whether text ends within one. Every stamp the writer makes
// is taken whole and in each of its beginnings.
TEST(TextFormat, DateTimeTextStart)
{
    struct Case {
        const char* pattern;
        const char* text;
        std::vector<int> ends;
        bool partial;
    } cases[] = {
        {"yyyy.mm.dd hh:mm:ss", "2025.12.09 12:19:29;2", {19}, false},
        {"yyyy.mm.dd hh:mm:ss", "2025.12.09 12:1", {}, true},
        {"yyyy.mm.dd hh:mm:ss", "2025.1", {}, true},
        {"yyyy.mm.dd hh:mm:ss", "2025.2", {}, false},          // no month 20-29
        {"yyyy.mm.dd hh:mm:ss", "2025.13.01 00:00:00", {}, false},
        {"yyyy.mm.dd hh:mm:ss", "2025.12.09 24:00:00", {}, false},
        {"yyyy.mm.dd hh:mm:ss", "2025.12.09 12:60:00", {}, false},
        {"yyyy.mm.dd hh:mm:ss", "31.12.99 23:59:59,7,20", {}, false},
        {"yyyy.mm.dd hh:mm:ss", "NOTE: keep this", {}, false},
        {"yyyy.mm.dd hh:mm:ss", "9999999999999", {}, false},
        {"yyyy/mm/dd hh:mm:ss", "2025-12-09 12:19:29", {19}, false}, // the date separator of fs
        {"yyyy/mm/dd hh:mm:ss", "2025/12/09 12:19:29", {}, false},
        {"d.m.yyyy h:m:s", "9.12.2025 7:5:3;1", {15}, false},
        {"d.m.yyyy h:m:s", "9.12.2025 7:5:34;1", {15, 16}, false}, // second 3 or 34
        {"d.m.yyyy h:m:s", "09.12.2025 7:5:3", {}, false},     // unpadded: no leading zero
        {"d.m.yyyy h:m:s", "9.12.2025 7:5:", {}, true},
        {"hnn", "930", {3}, false},                            // 9:30, not 93
        {"dd mmm yyyy", "09 Dec 2025", {11}, false},
        {"dd mmm yyyy", "09 De", {}, true},
        {"dd mmm yyyy", "09 Dez 2025", {}, false},
    };
    TFormatSettings fs;
    fs.DateSeparator = QLatin1Char('-');
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.pattern) + " | " + c.text);
        const TDateTimeTextStart m
            = MatchDateTimeTextStart(QString::fromLatin1(c.text), QString::fromLatin1(c.pattern), fs);
        EXPECT_EQ(m.Ends, c.ends);
        EXPECT_EQ(m.Partial, c.partial);
    }
    for (const char* p : {"yyyy.mm.dd hh:mm:ss", "d/m/yy h:m:s", "dddd d mmmm yyyy h:mm:ss"}) {
        const QString pattern = QString::fromLatin1(p);
        for (const TDateTime t : {EncodeDateTime(2026, 1, 5, 3, 4, 5), EncodeDateTime(1999, 12, 31, 23, 59, 59)}) {
            const QString stamp = FormatDateTime(pattern, t, fs);
            for (int n = 1; n < stamp.size(); ++n)
                EXPECT_TRUE(MatchDateTimeTextStart(stamp.left(n), pattern, fs).Partial) << p << " " << n;
            const TDateTimeTextStart whole = MatchDateTimeTextStart(stamp + QStringLiteral(";"), pattern, fs);
            EXPECT_NE(std::find(whole.Ends.begin(), whole.Ends.end(), int(stamp.size())), whole.Ends.end()) << p;
        }
    }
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
    const char* fixed3;     // BoxNumberText(3, ',')
    const char* formatted;  // Format("%0.2f|%e|%g|%n", ',' and '.')
    const char* picture;    // FormatFloat("#,##0.00", ',' and '.')
};

QString AllTexts(double v)
{
    TFormatSettings fs;
    fs.DecimalSeparator = QLatin1Char(',');
    fs.ThousandSeparator = QLatin1Char('.');
    return FloatToStr(v) + QLatin1Char('|') + BoxNumberText(v, 3, QLatin1Char(',')) + QLatin1Char('|')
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
            EXPECT_EQ(BoxNumberText(c.value, 3, QLatin1Char(',')).toStdString(), c.fixed3);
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
            { "fixed 2 of -3059205.335", BoxNumberText(-3059205.335, 2, QLatin1Char('.')), "-3059205.33" },
            { "%.2n 1422346.845", Format(QStringLiteral("%.2n"), { 1422346.845 }), "1,422,346.84" },
            { "picture 0.0000 of 36493.68045", FormatFloat(QStringLiteral("0.0000"), 36493.68045), "36493.6804" },
            { "%e of 415033.5641448705", Format(QStringLiteral("%e"), { 415033.5641448705 }), "4.15033564144870E+005" },
            { "general of a true half", FloatToStrGeneral(0.125, 2, 0, QLatin1Char('.')), "0.13" },
            { "fixed of a true half", BoxNumberText(2.5, 0, QLatin1Char('.')), "3" },
            { "fixed of a negative true half", BoxNumberText(-0.125, 2, QLatin1Char('.')), "-0.13" },
            { "%0.4f beyond 17 digits", Format(QStringLiteral("%0.4f"), { 59561575565558.953125 }), "59561575565558.9531" },
            // A true half right after the 17th digit: the 17 digits were rounded to even.
            { "fixed 2 of a half at the 18th digit", BoxNumberText(908491973422036.625, 2, QLatin1Char('.')), "908491973422036.63" },
            { "%0.4f of a half at the 18th digit", Format(QStringLiteral("%0.4f"), { 6947657097837.78125 }), "6947657097837.7813" },
            { "general 17 of a half at the 18th digit", FloatToStrGeneral(1835750394314355.25, 17, 0, QLatin1Char('.')),
              "1835750394314355.3" },
            { "picture of a half at the 18th digit", FormatFloat(QStringLiteral("#,##0.000"), 73405942561187.0625),
              "73,405,942,561,187.063" },
            { "%e 17 of a negative half at the 18th digit", Format(QStringLiteral("%.17e"), { -1835750394314354.25 }),
              "-1.8357503943143543E+015" },
        };
        for (const Case& c : cases)
            EXPECT_EQ(c.text.toStdString(), c.expected) << c.what;
    }
}

// The sweep's values: plain random doubles, doubles next to a half at the
// 16th digit or at the 5th decimal, and doubles that are a true half right
// after their 17th digit (M / 2^j with M odd has j decimals, the last a 5;
// with 18 - j digits before the point that is the 18th digit).
std::vector<double> SweepValues(quint64 seed, int rounds)
{
    std::mt19937_64 random(seed);
    std::vector<double> values;
    for (int i = 0; i < rounds; ++i) {
        const quint64 bits = random();
        double v = 0;
        std::memcpy(&v, &bits, sizeof v);
        if (std::isfinite(v))
            values.push_back(v);
        const std::string tie = std::to_string(100000000000000ULL + random() % 900000000000000ULL) + "5e"
                                + std::to_string(int(random() % 21) - 10);
        std::from_chars(tie.data(), tie.data() + tie.size(), v);
        values.push_back(random() % 2 ? -v : v);
        const std::string fixed = std::to_string(random() % 10000000) + "." + std::to_string(10000 + random() % 10000).substr(1) + "5";
        std::from_chars(fixed.data(), fixed.data() + fixed.size(), v);
        values.push_back(v);
        const int places = 2 + int(random() % 6);
        const quint64 low = quint64(std::pow(10.0, 17 - places)) << places;
        const quint64 high = std::min(quint64(std::pow(10.0, 18 - places)) << places, quint64(1) << 53);
        const quint64 odd = (low + random() % (high - low)) | 1;
        v = std::ldexp(double(odd < high ? odd : odd - 2), -places);
        values.push_back(random() % 2 ? -v : v);
    }
    return values;
}

// Each value's texts, one line each: the value in hex, then the texts in the
// order of the checker's forms; "-" where a form does not write the fixed form.
QByteArray SweepLines(const std::vector<double>& values, size_t from, size_t to)
{
    QByteArray lines;
    const auto add = [&lines](const QString& text) { lines += ' ' + text.toLatin1(); };
    for (size_t i = from; i < to; ++i) {
        const double v = values[i];
        char hex[64];
        const auto r = std::to_chars(hex, hex + sizeof hex, v, std::chars_format::hex);
        lines += QByteArray(hex, r.ptr - hex);
        add(FloatToStr(v));
        add(Format(QStringLiteral("%e"), { v }));
        add(FloatToStrGeneral(v, 17, 0, QLatin1Char('.')));
        if (std::fabs(v) < 1e18) {
            add(BoxNumberText(v, 4, QLatin1Char('.')));
            add(FormatFloat(QStringLiteral("0.0000"), v));
            add(BoxNumberText(v, 2, QLatin1Char('.')));
            add(Format(QStringLiteral("%0.4f"), { v }));
            add(FormatFloat(QStringLiteral("#,##0.000"), v));
        }
        lines += '\n';
    }
    return lines;
}

// Python's decimal rounds the exact value of each double half up once; counts
// per form, the first lines that differ and the total.
const char* const kSweepChecker = R"(
import sys
from decimal import Decimal, Context, ROUND_HALF_UP
forms = [('FloatToStr', 15), ('%e', 15), ('general 17', 17), ('fixed 4', -4), ('picture 0.0000', -4),
         ('fixed 2', -2), ('%0.4f', -4), ('picture #,##0.000', -3)]
bad = {name: 0 for name, _ in forms}
texts = 0
shown = 0
for line in sys.stdin:
    f = line.split()
    exact = Decimal(float.fromhex(f[0]))
    for text, (name, digits) in zip(f[1:], forms):
        texts += 1
        if digits > 0:
            want = Context(prec=digits, rounding=ROUND_HALF_UP).plus(exact)
        else:
            want = exact.quantize(Decimal(1).scaleb(digits), rounding=ROUND_HALF_UP)
        if Decimal(text.replace(',', '')) != want:
            bad[name] += 1
            shown += 1
            if shown <= 10: print(name, f[0], text, want)
for name, _ in forms: print('form', name, bad[name])
print('texts', texts)
print('mismatches', sum(bad.values()))
)";

struct SweepResult {
    qint64 texts = 0;
    qint64 mismatches = 0;
    QByteArray firstDiffering; // the checker's first lines that differ, or why it failed
    std::vector<std::pair<QByteArray, qint64>> perForm;
};

SweepResult CheckSweep(const std::vector<double>& values)
{
    SweepResult result;
    // In chunks, so that a sweep of millions stays within the checker's time.
    constexpr size_t kChunk = 50000;
    for (size_t from = 0; from < values.size(); from += kChunk) {
        const testsupport::PythonResult py = testsupport::RunPython(
            QString::fromLatin1(kSweepChecker), {}, SweepLines(values, from, std::min(values.size(), from + kChunk)));
        if (!py.started || py.exitCode != 0) {
            result.mismatches = -1;
            result.firstDiffering = py.err;
            return result;
        }
        size_t form = 0;
        for (const QByteArray& line : py.out.split('\n')) {
            const qint64 count = line.mid(line.lastIndexOf(' ') + 1).toLongLong();
            if (line.startsWith("form ")) {
                const QByteArray name = line.mid(5, line.lastIndexOf(' ') - 5);
                if (form == result.perForm.size())
                    result.perForm.emplace_back(name, 0);
                result.perForm[form++].second += count;
            } else if (line.startsWith("texts ")) {
                result.texts += count;
            } else if (line.startsWith("mismatches ")) {
                result.mismatches += count;
            } else if (!line.isEmpty() && result.firstDiffering.count('\n') < 10) {
                result.firstDiffering += line + '\n';
            }
        }
    }
    return result;
}

// A seeded sweep, checked by python's decimal. TARVO_ROUNDING_SWEEP_ROUNDS
// (four values a round) and TARVO_ROUNDING_SWEEP_SEED run a larger one by hand.
TEST(TextFormat, RoundingAgreesWithAnExactReference)
{
    bool sized = false, seeded = false;
    const int rounds = qEnvironmentVariableIntValue("TARVO_ROUNDING_SWEEP_ROUNDS", &sized);
    const quint64 seed = qEnvironmentVariable("TARVO_ROUNDING_SWEEP_SEED").toULongLong(&seeded);
    const std::vector<double> values = SweepValues(seeded ? seed : 20261217, sized && rounds > 0 ? rounds : 1500);
    const SweepResult sweep = CheckSweep(values);
    ASSERT_GE(sweep.mismatches, 0) << sweep.firstDiffering.toStdString();
    EXPECT_EQ(sweep.mismatches, 0) << sweep.firstDiffering.toStdString();
    EXPECT_GT(values.size(), size_t(5500));
    EXPECT_GT(sweep.texts, qint64(5) * qint64(values.size()));
    if (sized) {
        std::cout << values.size() << " values, " << sweep.texts << " texts, " << sweep.mismatches << " mismatches\n";
        for (const auto& [name, count] : sweep.perForm)
            std::cout << "  " << name.toStdString() << ": " << count << '\n';
        std::cout << sweep.firstDiffering.toStdString();
    }
}

} // namespace
