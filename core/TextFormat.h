#pragma once
// Delphi-compatible text formatting and tolerant parsing of numbers.
// Every writer and reader passes its separators explicitly; nothing here reads
// or changes process-wide settings.
#include "core/DelphiTypes.h"

#include <QChar>
#include <QList>
#include <QLocale>
#include <QString>
#include <QVariant>
#include <cstdint>
#include <vector>

struct TFormatSettings {
    QChar DecimalSeparator = QLatin1Char('.');
    QChar ThousandSeparator = QLatin1Char(',');
    QChar DateSeparator = QLatin1Char('/'); // replaces '/' in date patterns
    QChar TimeSeparator = QLatin1Char(':'); // replaces ':' in date patterns
};

// Delphi Format: "%" [index ":"] ["-"] [width] ["." precision] type, with type one of
// d u x X e f g n s and "%%". index, width and precision may be '*' (taken from the
// next argument, which must be an integer). Types are checked: d/u/x take integer
// variants, e/f/g/n take double or float, s takes QString/QChar/QByteArray. A
// specifier with a wrong or missing argument, or that is malformed, is copied to the
// result as written, so a format from data can never crash the program.
// Call as Format("%0.2d:%s", {3, QStringLiteral("x")}).
QString Format(const QString& fmt, const QList<QVariant>& args, const TFormatSettings& fs = {});

// The user locale's decimal separator.
QChar SystemDecimalSeparator();

// Delphi FloatToStr: general form with 15 significant digits (see TextFormat.cpp).
QString FloatToStr(double value, QChar decimalSeparator = QLatin1Char('.'));

// Values the device holds as 4-byte floats reach us widened to double; written
// with FloatToStr's 15 digits they carry the float's noise (0.3 becomes
// 0.300000011920929). IsStoredFloat: value is exactly a float's value, other
// than a whole number below 1e15 (which keeps every digit anyway).
bool IsStoredFloat(double value);
// For files: FloatToStr's form, but a stored float with the fewest digits that
// read back to the same float ("0.3"). Any other value - a double typed by the
// user, a whole number - is written as FloatToStr writes it.
QString StoredFloatToStr(double value, QChar decimalSeparator = QLatin1Char('.'));
// A value the device holds as a 4-byte float, whatever text it was read from
// (an older file's "0.300000011920929"): rounded to that float, so that
// StoredFloatToStr writes its shortest form. Whole numbers below 1e15 and
// values beyond a float stay as they are.
double DeviceSingle(double value);
// StoredFloatToStr of DeviceSingle.
QString DeviceSingleToStr(double value, QChar decimalSeparator = QLatin1Char('.'));

// Delphi FloatToStrF(ffGeneral, precision, expDigits): the general form with the given
// significant digits and minimum exponent digits.
QString FloatToStrGeneral(double value, int precision, int expDigits, QChar decimalSeparator = QLatin1Char('.'));

// A number with that many decimals (0 to 18), as a number box shows it and
// as every text that names a number with fixed decimals writes it (messages,
// lists, measured values): the decimal separator of the user's locale
// (QLocale()) or the one given, digits never grouped and never in exponent
// form ("1500,000", not "1.500", "1 500" or "1,5E+03"), rounded from the
// value's exact digits with halves away from zero as the box rounds
// (0.125 -> "0.13", 2.675 -> "2.67": the double is below the half), "NAN",
// "INF" and "-INF" for the values that are no number. Format's "%0.<n>f"
// writes the same below 1e18.
QString BoxNumberText(double value, int decimals);
QString BoxNumberText(double value, int decimals, QChar decimalSeparator);
// BoxNumberText with at least minDecimals and as many more (up to 9) as make
// the number shown read back as the same single-precision value (what the
// device holds): 0.0005 with 3 decimals is "0.0005", never "0.001" like
// 0.001; 1.5 is "1.500", 1234.5678 "1234.5678", 3.28084 "3.28084".
QString NeededDecimalsText(double value, int minDecimals, QChar decimalSeparator);
// The decimals NeededDecimalsText writes.
int NeededDecimals(double value, int minDecimals);

// Delphi FormatFloat: '0' '#' '.' ',' "E+" "E-" 'quoted' "quoted" and up to three
// ';' sections (positive; negative; zero). An empty pattern gives FloatToStr.
QString FormatFloat(const QString& pattern, double value, const TFormatSettings& fs = {});

// Delphi FormatDateTime for y yy yyyy m mm mmm mmmm d dd ddd dddd h hh n nn s ss
// z zzz, '/' and ':' (the separators of fs), quoted literals; 'm' right after an
// hour field means minutes. Other characters are copied.
QString FormatDateTime(const QString& pattern, TDateTime value, const TFormatSettings& fs = {});

// Reads text written with the numeric fields of pattern (same letters as above,
// names excluded), in the pattern's own field order whatever the locale.
bool TryStrToDateTimeFmt(const QString& text, const QString& pattern, TDateTime& value,
                         const TFormatSettings& fs = {});

// How text can begin with a date-time that FormatDateTime(pattern, ., fs)
// writes, each numeric field in its digits and range (month 1-12, day 1-31,
// hour 0-23, minute and second 0-59): Ends holds each length a whole one at
// its start can have, Partial whether text ends within one.
struct TDateTimeTextStart {
    std::vector<int> Ends;
    bool Partial = false;
};
TDateTimeTextStart MatchDateTimeTextStart(const QString& text, const QString& pattern, const TFormatSettings& fs = {});

// Number text with '.' or localeSeparator as decimal separator, blanks around
// allowed; refuses empty text, junk, NaN/infinity texts and out-of-range values.
bool TryTextToFloat(const QString& text, double& value, QChar localeSeparator = SystemDecimalSeparator());

// A number that ends in its decimal mark ("9," or "9."), which no saver
// writes: a digit after it is missing (in a last row without its line end,
// the row was cut in the middle of the number). No file number, in any form,
// and why.
bool EndsInDecimalMark(const QString& text);
QString EndsInDecimalMarkWhy(const QString& text);
// The one reader of a number in a file, of every form (table and parameter
// files; XML, CSV and text): '.' or the file's decimal mark, blanks around;
// a number that ends in its decimal mark is none (EndsInDecimalMark).
bool TryFileTextToFloat(const QString& text, double& value, QChar decimalSeparator = QLatin1Char(','));
// A text for a message with its control and format characters (a NUL, a
// right-to-left override) shown as their codes ("\x06", "\u202e"), so that
// they neither cut nor turn the message.
QString ControlsShown(QString text);
// The start of a file's text for a message: at most 40 characters, shown as
// ControlsShown shows them.
QString LineExcerpt(const QString& text);

// How the user types a number: the locale's decimal and group separators. A
// group separator is never taken out of typed text (it would turn "1.5" into 15
// under de_DE), and '.' is the decimal separator wherever it is not the group
// separator (hu_HU, en_US); where it is (de_DE), '.' is refused.
struct TNumberTyping {
    QChar Decimal = QLatin1Char('.');
    QChar Group = QLatin1Char(',');
};
TNumberTyping NumberTypingOf(const QLocale& locale);
// The typing of an item whose texts use decimalSeparator, in locale: the
// locale's group separator unless it is that decimal separator.
TNumberTyping NumberTypingFor(QChar decimalSeparator, const QLocale& locale);
// One typed key as a number box takes it: '.' becomes the decimal separator
// where it is not the group separator; a group separator gives a null QChar
// (refused); any other key stays as it is.
QChar TypedNumberKey(QChar key, const TNumberTyping& typing);
// Typed text with every key as TypedNumberKey takes it; false when it holds a
// group separator.
bool TypedNumberText(QString& text, const TNumberTyping& typing);
// A typed number: TypedNumberText, then TryTextToFloat with the decimal
// separator. "1.000" under de_DE and "1,5" under en_US are refused.
bool TryTypedTextToFloat(const QString& text, double& value, const TNumberTyping& typing);

// Delphi StrToInt: decimal, or hexadecimal with '$' or "0x" ("$1F", "-0x10"); a
// hexadecimal text of all 8 (16) digits wraps like Delphi ("$FFFFFFFF" = -1).
bool TryTextToInt(const QString& text, int& value);
bool TryTextToInt64(const QString& text, qint64& value);
