#include "core/TextFormat.h"

#include <QCoreApplication>
#include <QDate>
#include <QLocale>
#include <QTime>
#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <string_view>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

// Float text rules (Delphi FloatToText):
// - A value is rounded once, from its exact binary value, to the digits wanted;
//   a value exactly halfway rounds away from zero.
// - General form (FloatToStr, %g): `precision` significant digits (15 for FloatToStr),
//   trailing zeros and a bare decimal point dropped. With the value written as
//   d.ddd x 10^E, the fixed form is used for -4 <= E < precision, else "d.dddE<exp>"
//   with '-' only for negative exponents and at least expDigits digits (0 for
//   FloatToStr, 3 for %g): 1E15, 2.5E-7, 1.23456789012346E17, 0.0001.
// - %e: `precision` significant digits (default 15) always shown,
//   "E" with '+' or '-' and at least 3 exponent digits: 1.00000000000000E+003.
// - %f/%n/FormatFloat: rounded to the decimals asked; a value that rounds to zero
//   has no minus sign. Values of 1E18 and more fall back to the general form.
// - NaN and infinities are written "NAN", "INF", "-INF".

namespace {

constexpr int kMaxFieldWidth = 1024;      // width/precision from data beyond this is refused
constexpr double kMaxDateTime = 2958466.0; // 9999-12-31 and back

struct Decimal {
    bool negative = false;
    std::string digits; // significant digits, no trailing zeros; empty means zero
    int exponent = 0;   // value = 0.digits x 10^exponent
    // The double the digits stand for, while they are some of its correctly
    // rounded digits rather than all of its exact ones.
    double source = 0;
    bool hasSource = false;
};

// Digits of a to_chars text ("d.ddde-x", or "ddd.ddd" without an exponent),
// leading and trailing zeros dropped.
Decimal DecimalOfText(const char* begin, const char* end, bool negative)
{
    Decimal d;
    d.negative = negative;
    const char* e = std::find(begin, end, 'e');
    const char* point = std::find(begin, e, '.');
    const char* first = begin;
    while (first != e && (*first == '0' || *first == '.'))
        ++first;
    if (first == e)
        return d;
    const char* last = e;
    while (last[-1] == '0' || last[-1] == '.')
        --last;
    d.digits.reserve(size_t(last - first));
    for (const char* p = first; p != last; ++p)
        if (*p != '.')
            d.digits.push_back(*p);
    int x = 0;
    if (e != end)
        std::from_chars(e + 1 + (e[1] == '+' ? 1 : 0), end, x);
    // The first digit's place: 10^(exponent - 1).
    d.exponent = x + int(first < point ? point - first : point + 1 - first);
    return d;
}

// The first `count` significant digits of v, correctly rounded.
Decimal RoundedDigits(double v, int count)
{
    // to_chars, not printf: the C library's numeric locale (set from the
    // environment at start) would put its own separator among the digits.
    char buf[48];
    const auto r = std::to_chars(buf, buf + sizeof buf, std::fabs(v), std::chars_format::scientific, count - 1);
    Decimal d = DecimalOfText(buf, r.ptr, std::signbit(v));
    d.source = v;
    d.hasSource = true;
    return d;
}

Decimal ToDecimal(double v)
{
    return RoundedDigits(v, 17);
}

// Every digit of a finite double. Its binary places after the point are as
// many decimal places, so the fixed form with that many is exact.
Decimal ExactDecimal(double v)
{
    int binaryExponent = 0;
    const double fraction = std::frexp(std::fabs(v), &binaryExponent);
    const auto mantissa = static_cast<std::uint64_t>(std::ldexp(fraction, 53));
    const int places = mantissa == 0 ? 0 : std::max(0, 53 - binaryExponent - std::countr_zero(mantissa));
    char buf[1200]; // 309 digits before the point at most, 1074 places after it
    const auto r = std::to_chars(buf, buf + sizeof buf, std::fabs(v), std::chars_format::fixed, places);
    return DecimalOfText(buf, r.ptr, std::signbit(v));
}

// Rounds d once, from the exact value, half away from zero: to `count`
// significant digits, or with `atPoint` to `count` digits after the point.
void RoundAt(Decimal& d, int count, bool atPoint = false)
{
    const auto keepOf = [&] { return atPoint ? d.exponent + count : count; };
    int keep = keepOf();
    if (d.hasSource && keep >= 0) {
        // 17 digits tell nothing of the digits after them (a half there was
        // rounded to even): to keep 17 or more, two more are taken.
        if (keep >= 17) {
            d = RoundedDigits(d.source, std::min(keep + 2, 40));
            keep = keepOf();
        }
        // The rounded digits after the kept ones decide at once, unless they
        // are a lone 5: a rounded ...4999 or ...5001 as well as a true half.
        // Then, and beyond the 40 digits taken, the exact digits decide.
        if (keep >= 39 || (d.digits.size() == size_t(keep) + 1 && d.digits[size_t(keep)] == '5')) {
            d = ExactDecimal(d.source);
            keep = keepOf();
        }
    }
    if (keep >= static_cast<int>(d.digits.size()))
        return;
    if (keep < 0) {
        d.digits.clear();
        d.exponent = 0;
        return;
    }
    const bool up = d.digits[size_t(keep)] >= '5';
    d.digits.resize(size_t(keep));
    d.hasSource = false;
    if (up) {
        int i = keep - 1;
        while (i >= 0 && d.digits[size_t(i)] == '9')
            d.digits[size_t(i--)] = '0';
        if (i < 0) {
            d.digits.insert(d.digits.begin(), '1');
            ++d.exponent;
        } else {
            ++d.digits[size_t(i)];
        }
    }
    while (!d.digits.empty() && d.digits.back() == '0')
        d.digits.pop_back();
    if (d.digits.empty())
        d.exponent = 0;
}

QChar DigitAt(const Decimal& d, int pos)
{
    return pos >= 0 && pos < static_cast<int>(d.digits.size()) ? QLatin1Char(d.digits[pos]) : QLatin1Char('0');
}

QString IntegerPart(const Decimal& d)
{
    QString s;
    for (int i = 0; i < d.exponent; ++i)
        s += DigitAt(d, i);
    return s;
}

QString FractionPart(const Decimal& d, int count)
{
    QString s;
    for (int k = 0; k < count; ++k)
        s += DigitAt(d, d.exponent + k);
    return s;
}

QString NonFinite(double v)
{
    if (std::isnan(v))
        return QStringLiteral("NAN");
    return v < 0 ? QStringLiteral("-INF") : QStringLiteral("INF");
}

QString ExponentText(QChar letter, int e, int minDigits, bool alwaysSign)
{
    QString s(letter);
    if (e < 0)
        s += QLatin1Char('-');
    else if (alwaysSign)
        s += QLatin1Char('+');
    return s + QString::number(std::abs(e)).rightJustified(minDigits, QLatin1Char('0'));
}

QString Grouped(const QString& digits, QChar separator)
{
    QString s = digits;
    for (int i = s.size() - 3; i > 0; i -= 3)
        s.insert(i, separator);
    return s;
}

QString TrimFraction(QString frac, int minDigits)
{
    while (frac.size() > minDigits && frac.endsWith(QLatin1Char('0')))
        frac.chop(1);
    return frac;
}

QString SignOf(const Decimal& d)
{
    return d.negative && !d.digits.empty() ? QStringLiteral("-") : QString();
}

// The fixed form with that many decimals, the one writer of it (a box's
// text, a message's number, Format's "f" and "n"): rounded once from the
// value's exact digits, halves away from zero, as a number box rounds; never
// in exponent form, whatever its size.
QString FixedForm(Decimal d, int decimals, bool thousands, const TFormatSettings& fs)
{
    decimals = std::clamp(decimals, 0, 18);
    RoundAt(d, decimals, true);
    QString ip = IntegerPart(d);
    if (ip.isEmpty())
        ip = QStringLiteral("0");
    if (thousands)
        ip = Grouped(ip, fs.ThousandSeparator);
    QString s = SignOf(d) + ip;
    if (decimals > 0)
        s += fs.DecimalSeparator + FractionPart(d, decimals);
    return s;
}

QString FixedForm(double v, int decimals, bool thousands, const TFormatSettings& fs)
{
    return std::isfinite(v) ? FixedForm(ToDecimal(v), decimals, thousands, fs) : NonFinite(v);
}

// Format's "f" and "n" as Delphi writes them: the general form from 1e18 on.
// The digits are worked out once for both.
QString FormatFixedText(double v, int decimals, bool thousands, const TFormatSettings& fs)
{
    if (!std::isfinite(v))
        return NonFinite(v);
    Decimal d = ToDecimal(v);
    if (d.exponent > 18)
        return FloatToStrGeneral(v, 15, 0, fs.DecimalSeparator);
    return FixedForm(std::move(d), decimals, thousands, fs);
}

QString ExponentFormText(double v, int precision, QChar sep)
{
    if (!std::isfinite(v))
        return NonFinite(v);
    precision = std::clamp(precision, 1, 18);
    Decimal d = ToDecimal(v);
    RoundAt(d, precision);
    QString s = SignOf(d) + DigitAt(d, 0);
    if (precision > 1) {
        s += sep;
        for (int i = 1; i < precision; ++i)
            s += DigitAt(d, i);
    }
    const int e = d.digits.empty() ? 0 : d.exponent - 1;
    return s + ExponentText(QLatin1Char('E'), e, 3, true);
}

// ---- Format -------------------------------------------------------------------

bool IsIntegerType(const QVariant& v)
{
    switch (v.typeId()) {
    case QMetaType::Int: case QMetaType::UInt: case QMetaType::LongLong: case QMetaType::ULongLong:
    case QMetaType::Long: case QMetaType::ULong: case QMetaType::Short: case QMetaType::UShort:
    case QMetaType::Char: case QMetaType::SChar: case QMetaType::UChar:
        return true;
    default:
        return false;
    }
}

bool IsUnsignedType(const QVariant& v)
{
    const int t = v.typeId();
    return t == QMetaType::UInt || t == QMetaType::ULongLong || t == QMetaType::ULong
        || t == QMetaType::UShort || t == QMetaType::UChar;
}

// Bits of an integer argument as Delphi sees them: 64-bit types keep 64 bits,
// everything smaller is an Integer/Cardinal of 32 bits.
quint64 UnsignedBits(const QVariant& v)
{
    if (IsUnsignedType(v))
        return v.toULongLong();
    const qint64 s = v.toLongLong();
    const int t = v.typeId();
    if (t == QMetaType::LongLong || t == QMetaType::Long)
        return static_cast<quint64>(s);
    return static_cast<quint32>(static_cast<qint32>(s));
}

bool IsFloatType(const QVariant& v)
{
    return v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float;
}

bool StringArg(const QVariant& v, QString& s)
{
    switch (v.typeId()) {
    case QMetaType::QString: s = v.toString(); return true;
    case QMetaType::QChar: s = QString(v.toChar()); return true;
    case QMetaType::QByteArray: s = QString::fromUtf8(v.toByteArray()); return true;
    default: return false;
    }
}

QString ZeroPadded(QString digits, int precision)
{
    const bool neg = digits.startsWith(QLatin1Char('-'));
    if (neg)
        digits.remove(0, 1);
    if (precision > digits.size())
        digits = digits.rightJustified(precision, QLatin1Char('0'));
    return neg ? QLatin1Char('-') + digits : digits;
}

struct FormatSpec {
    int width = -1;
    int precision = -1;
    bool left = false;
    QChar type;
};

class FormatRun {
public:
    FormatRun(const QString& fmt, const QList<QVariant>& args, const TFormatSettings& fs)
        : fmt_(fmt), args_(args), fs_(fs) {}

    QString Run()
    {
        while (pos_ < fmt_.size()) {
            if (fmt_[pos_] != QLatin1Char('%')) {
                out_ += fmt_[pos_++];
                continue;
            }
            const int start = pos_++;
            QString text;
            if (ParseAndRender(text))
                out_ += text;
            else
                out_ += fmt_.mid(start, pos_ - start);
        }
        return out_;
    }

private:
    // Reads digits or '*'; false when the field is present but unusable.
    bool ReadNumber(int& value, bool& present)
    {
        present = false;
        if (pos_ < fmt_.size() && fmt_[pos_] == QLatin1Char('*')) {
            ++pos_;
            present = true;
            if (argIndex_ >= args_.size() || !IsIntegerType(args_[argIndex_]))
                return false;
            const qint64 v = args_[argIndex_++].toLongLong();
            if (v > kMaxFieldWidth || v < -kMaxFieldWidth)
                return false;
            value = static_cast<int>(v);
            return true;
        }
        qint64 v = 0;
        while (pos_ < fmt_.size() && fmt_[pos_].isDigit() && fmt_[pos_].unicode() < 128) {
            present = true;
            v = v * 10 + (fmt_[pos_++].unicode() - '0');
            if (v > kMaxFieldWidth)
                return false;
        }
        value = static_cast<int>(v);
        return true;
    }

    bool ParseSpec(FormatSpec& spec)
    {
        int n = 0;
        bool present = false;
        if (!ReadNumber(n, present))
            return false;
        if (present && pos_ < fmt_.size() && fmt_[pos_] == QLatin1Char(':')) {
            ++pos_;
            if (n < 0) // "%*:d" with a negative argument
                return false;
            argIndex_ = n;
            present = false;
        }
        if (!present && pos_ < fmt_.size() && fmt_[pos_] == QLatin1Char('-')) {
            ++pos_;
            spec.left = true;
        }
        if (!present && !ReadNumber(n, present))
            return false;
        if (present) {
            spec.left = spec.left || n < 0;
            spec.width = std::abs(n);
        }
        if (pos_ < fmt_.size() && fmt_[pos_] == QLatin1Char('.')) {
            ++pos_;
            if (!ReadNumber(n, present) || n < 0)
                return false;
            spec.precision = n;
        }
        if (pos_ >= fmt_.size())
            return false;
        spec.type = fmt_[pos_].toLower();
        if (!QStringLiteral("duxefgns").contains(spec.type))
            return false;
        ++pos_;
        return true;
    }

    bool ParseAndRender(QString& text)
    {
        if (pos_ < fmt_.size() && fmt_[pos_] == QLatin1Char('%')) {
            ++pos_;
            text = QStringLiteral("%");
            return true;
        }
        FormatSpec spec;
        if (!ParseSpec(spec) || argIndex_ >= args_.size())
            return false;
        if (!Render(spec, args_[argIndex_++], text))
            return false;
        if (text.size() < spec.width)
            text = spec.left ? text.leftJustified(spec.width) : text.rightJustified(spec.width);
        return true;
    }

    bool Render(const FormatSpec& spec, const QVariant& arg, QString& text) const
    {
        const char t = static_cast<char>(spec.type.unicode());
        if (t == 's') {
            if (!StringArg(arg, text))
                return false;
            if (spec.precision >= 0)
                text.truncate(spec.precision);
            return true;
        }
        if (t == 'd' || t == 'u' || t == 'x')
            return RenderInteger(t, spec.precision, arg, text);
        if (!IsFloatType(arg))
            return false;
        const double v = arg.toDouble();
        if (t == 'e')
            text = ExponentFormText(v, spec.precision < 0 ? 15 : spec.precision, fs_.DecimalSeparator);
        else if (t == 'g')
            text = FloatToStrGeneral(v, spec.precision < 0 ? 15 : spec.precision, 3, fs_.DecimalSeparator);
        else
            text = FormatFixedText(v, spec.precision < 0 ? 2 : spec.precision, t == 'n', fs_);
        return true;
    }

    static bool RenderInteger(char t, int precision, const QVariant& arg, QString& text)
    {
        if (!IsIntegerType(arg))
            return false;
        if (t == 'x')
            text = QString::number(UnsignedBits(arg), 16).toUpper();
        else if (t == 'u' || IsUnsignedType(arg))
            text = QString::number(UnsignedBits(arg));
        else
            text = QString::number(arg.toLongLong());
        text = ZeroPadded(text, precision);
        return true;
    }

    const QString& fmt_;
    const QList<QVariant>& args_;
    const TFormatSettings& fs_;
    QString out_;
    int pos_ = 0;
    int argIndex_ = 0;
};

// ---- FormatFloat ----------------------------------------------------------------

bool IsQuote(QChar c)
{
    return c == QLatin1Char('\'') || c == QLatin1Char('"');
}

// Index just past a quoted literal starting at i (an unterminated one runs to the end).
int SkipQuoted(const QString& s, int i)
{
    const int close = s.indexOf(s[i], i + 1);
    return close < 0 ? s.size() : close + 1;
}

QStringList SplitSections(const QString& pattern)
{
    QStringList sections;
    int start = 0;
    for (int i = 0; i < pattern.size();) {
        if (IsQuote(pattern[i])) {
            i = SkipQuoted(pattern, i);
        } else if (pattern[i] == QLatin1Char(';') && sections.size() < 2) {
            sections << pattern.mid(start, i - start);
            start = ++i;
        } else {
            ++i;
        }
    }
    sections << pattern.mid(start);
    return sections;
}

struct Picture {
    int intPlaceholders = 0;
    int intZeros = 0;   // placeholders from the first '0' before the point
    int fracPlaceholders = 0;
    int fracZeros = 0;  // fraction digits up to the last '0'
    bool thousands = false;
    bool scientific = false;
    bool expSign = false;
    int expDigits = 0;
    QChar expLetter = QLatin1Char('E');
    int start = -1;     // span of the number picture in the section
    int end = -1;
};

bool IsExponentAt(const QString& s, int i)
{
    return (s[i] == QLatin1Char('E') || s[i] == QLatin1Char('e')) && i + 1 < s.size()
        && (s[i + 1] == QLatin1Char('+') || s[i + 1] == QLatin1Char('-'));
}

void MarkSpan(Picture& p, int i, int endIndex)
{
    if (p.start < 0)
        p.start = i;
    p.end = endIndex;
}

Picture AnalysePicture(const QString& s)
{
    Picture p;
    bool point = false;
    bool zeroSeen = false;
    for (int i = 0; i < s.size();) {
        const QChar c = s[i];
        if (IsQuote(c)) {
            i = SkipQuoted(s, i);
            continue;
        }
        if (c == QLatin1Char('0') || c == QLatin1Char('#')) {
            MarkSpan(p, i, i + 1);
            if (point) {
                ++p.fracPlaceholders;
                if (c == QLatin1Char('0'))
                    p.fracZeros = p.fracPlaceholders;
            } else {
                ++p.intPlaceholders;
                zeroSeen = zeroSeen || c == QLatin1Char('0');
                p.intZeros += zeroSeen ? 1 : 0;
            }
        } else if (c == QLatin1Char('.') && !point) {
            point = true;
            MarkSpan(p, i, i + 1);
        } else if (c == QLatin1Char(',') && !point && p.start >= 0) {
            p.thousands = true;
            MarkSpan(p, i, i + 1);
        } else if (p.start >= 0 && !p.scientific && IsExponentAt(s, i)) {
            p.scientific = true;
            p.expLetter = c;
            p.expSign = s[i + 1] == QLatin1Char('+');
            int j = i + 2;
            while (j < s.size() && s[j] == QLatin1Char('0'))
                ++j;
            p.expDigits = j - i - 2;
            MarkSpan(p, i, j);
            i = j;
            continue;
        }
        ++i;
    }
    return p;
}

// Literal characters of s[from, to), quotes removed. Inside the picture span only
// characters that are not picture characters count.
QString Literals(const QString& s, int from, int to, bool inSpan)
{
    QString out;
    for (int i = from; i < to;) {
        if (IsQuote(s[i])) {
            const int next = std::min(SkipQuoted(s, i), to);
            out += s.mid(i + 1, next - i - 1).remove(s[i]);
            i = next;
            continue;
        }
        if (inSpan && IsExponentAt(s, i)) {
            i += 2;
            while (i < to && s[i] == QLatin1Char('0'))
                ++i;
            continue;
        }
        if (!inSpan || !QStringLiteral("0#.,").contains(s[i]))
            out += s[i];
        ++i;
    }
    return out;
}

// d as RoundForPicture left it.
QString PictureNumber(const Picture& p, const Decimal& d, const TFormatSettings& fs)
{
    QString ip;
    QString frac;
    int exp = 0;
    if (p.scientific) {
        const int intDigits = std::max(1, p.intPlaceholders);
        exp = d.digits.empty() ? 0 : d.exponent - intDigits;
        for (int i = 0; i < intDigits; ++i)
            ip += DigitAt(d, i);
        while (ip.size() > p.intZeros && ip.startsWith(QLatin1Char('0')))
            ip.remove(0, 1);
        for (int k = 0; k < p.fracPlaceholders; ++k)
            frac += DigitAt(d, intDigits + k);
    } else {
        ip = IntegerPart(d).rightJustified(p.intZeros, QLatin1Char('0'));
        frac = FractionPart(d, p.fracPlaceholders);
    }
    if (p.thousands)
        ip = Grouped(ip, fs.ThousandSeparator);
    frac = TrimFraction(frac, p.fracZeros);
    QString s = ip;
    if (!frac.isEmpty())
        s += fs.DecimalSeparator + frac;
    if (p.scientific)
        s += ExponentText(p.expLetter, exp, p.expDigits, p.expSign);
    return s;
}

QString RenderSection(const QString& section, const Picture& p, const QString& number)
{
    if (p.start < 0)
        return Literals(section, 0, section.size(), false);
    return Literals(section, 0, p.start, false) + number + Literals(section, p.start, p.end, true)
        + Literals(section, p.end, section.size(), false);
}

// Rounded once for the picture: to its significant digits, or to its decimals.
void RoundForPicture(const Picture& p, Decimal& d)
{
    if (p.scientific)
        RoundAt(d, std::max(1, p.intPlaceholders) + p.fracPlaceholders);
    else
        RoundAt(d, p.fracPlaceholders, true);
}

// ---- Date and time --------------------------------------------------------------

const char* const kShortMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
const char* const kLongMonths[] = {"January", "February", "March", "April", "May", "June", "July",
                                   "August", "September", "October", "November", "December"};
const char* const kShortDays[] = {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};
const char* const kLongDays[] = {"Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday", "Sunday"};

const QDate kDateOrigin(1899, 12, 30);

// Days before the origin are negative with a positive time of day, as Delphi keeps them.
bool DecodeDateTime(TDateTime value, QDate& date, QTime& time)
{
    if (!std::isfinite(value) || std::fabs(value) > kMaxDateTime)
        return false;
    qint64 days = static_cast<qint64>(std::trunc(value));
    qint64 ms = std::llround(std::fabs(value - std::trunc(value)) * kMsPerDay);
    if (ms >= static_cast<qint64>(kMsPerDay)) {
        ms -= static_cast<qint64>(kMsPerDay);
        ++days;
    }
    date = kDateOrigin.addDays(days);
    time = QTime::fromMSecsSinceStartOfDay(static_cast<int>(ms));
    return date.isValid() && time.isValid();
}

TDateTime EncodeFromParts(const QDate& date, const QTime& time)
{
    const double days = static_cast<double>(kDateOrigin.daysTo(date));
    const double frac = time.msecsSinceStartOfDay() / kMsPerDay;
    return days >= 0 ? days + frac : days - frac;
}

int RunLength(const QString& s, int i)
{
    int n = 1;
    while (i + n < s.size() && s[i + n].toLower() == s[i].toLower())
        ++n;
    return n;
}

QString Num(int v, int width)
{
    return QString::number(v).rightJustified(width, QLatin1Char('0'));
}

// One date/time field: letter, how many pattern characters it uses, and its
// meaning after resolving 'm' (month or minute).
struct DateField {
    char kind = 0;   // y M d h n s z, or 0 for none
    int count = 0;   // characters taken from the pattern
    int width = 0;   // 1 = no padding; 2, 3 or 4 digits; 3/4 for names (M, d)
    bool name = false;
};

DateField FieldAt(const QString& pattern, int i, bool afterHour)
{
    DateField f;
    const char c = static_cast<char>(pattern[i].toLower().unicode());
    const int run = RunLength(pattern, i);
    switch (c) {
    case 'y':
        f = {'y', run, run <= 2 ? 2 : 4, false};
        break;
    case 'm':
        if (afterHour)
            f = {'n', std::min(run, 2), std::min(run, 2), false};
        else
            f = {'M', std::min(run, 4), std::min(run, 4), run >= 3};
        break;
    case 'd':
        f = {'d', std::min(run, 4), std::min(run, 4), run >= 3};
        break;
    case 'h': case 'n': case 's':
        f = {c, std::min(run, 2), std::min(run, 2), false};
        break;
    case 'z':
        f = {'z', run >= 3 ? 3 : 1, run >= 3 ? 3 : 1, false};
        break;
    default:
        break;
    }
    return f;
}

QString FieldText(const DateField& f, const QDate& date, const QTime& time)
{
    switch (f.kind) {
    case 'y': return f.width == 2 ? Num(date.year() % 100, 2) : Num(date.year(), 4);
    case 'M':
        if (f.name)
            return QLatin1String((f.width == 3 ? kShortMonths : kLongMonths)[date.month() - 1]);
        return Num(date.month(), f.width);
    case 'd':
        if (f.name)
            return QLatin1String((f.width == 3 ? kShortDays : kLongDays)[date.dayOfWeek() - 1]);
        return Num(date.day(), f.width);
    case 'h': return Num(time.hour(), f.width);
    case 'n': return Num(time.minute(), f.width);
    case 's': return Num(time.second(), f.width);
    case 'z': return Num(time.msec(), f.width);
    default: return QString();
    }
}

QChar SeparatorFor(QChar c, const TFormatSettings& fs)
{
    if (c == QLatin1Char('/'))
        return fs.DateSeparator;
    if (c == QLatin1Char(':'))
        return fs.TimeSeparator;
    return c;
}

struct ParsedDateTime {
    int year = 1899, month = 12, day = 30, hour = 0, minute = 0, second = 0, msec = 0;
};

bool ReadDigits(const QString& text, int& pos, int maxDigits, int& value)
{
    int n = 0;
    value = 0;
    while (n < maxDigits && pos < text.size() && text[pos].unicode() >= '0' && text[pos].unicode() <= '9') {
        value = value * 10 + (text[pos++].unicode() - '0');
        ++n;
    }
    return n > 0;
}

bool StoreField(const DateField& f, int v, ParsedDateTime& p)
{
    switch (f.kind) {
    case 'y': p.year = f.width == 2 ? (v < 50 ? 2000 + v : 1900 + v) : v; return true;
    case 'M': p.month = v; return true;
    case 'd': p.day = v; return true;
    case 'h': p.hour = v; return true;
    case 'n': p.minute = v; return true;
    case 's': p.second = v; return true;
    case 'z': p.msec = v; return true;
    default: return false;
    }
}

int MaxDigitsOf(const DateField& f)
{
    return f.kind == 'y' ? f.width : f.kind == 'z' ? 3 : 2;
}

} // namespace

QString Format(const QString& fmt, const QList<QVariant>& args, const TFormatSettings& fs)
{
    return FormatRun(fmt, args, fs).Run();
}

namespace {

// The general form of d, laid out for precision significant digits.
QString GeneralText(const Decimal& d, int precision, int expDigits, QChar decimalSeparator)
{
    if (d.digits.empty())
        return QStringLiteral("0");
    QString s = SignOf(d);
    const int count = static_cast<int>(d.digits.size());
    if (d.exponent > precision || d.exponent < -3) {
        s += DigitAt(d, 0);
        if (count > 1)
            s += decimalSeparator + QString::fromLatin1(d.digits.data() + 1, count - 1);
        return s + ExponentText(QLatin1Char('E'), d.exponent - 1, expDigits, false);
    }
    const QString ip = IntegerPart(d);
    s += ip.isEmpty() ? QStringLiteral("0") : ip;
    if (count > d.exponent)
        s += decimalSeparator + FractionPart(d, count - d.exponent);
    return s;
}

} // namespace

QString FloatToStrGeneral(double value, int precision, int expDigits, QChar decimalSeparator)
{
    if (!std::isfinite(value))
        return NonFinite(value);
    precision = std::clamp(precision, 1, 18);
    Decimal d = ToDecimal(value);
    RoundAt(d, precision);
    return GeneralText(d, precision, expDigits, decimalSeparator);
}

bool IsStoredFloat(double value)
{
    if (!std::isfinite(value) || std::fabs(value) > double(std::numeric_limits<float>::max()))
        return false;
    if (double(float(value)) != value)
        return false;
    return !(std::trunc(value) == value && std::fabs(value) < 1e15);
}

QString StoredFloatToStr(double value, QChar decimalSeparator)
{
    if (!IsStoredFloat(value))
        return FloatToStr(value, decimalSeparator);
    // The shortest digits that read back to the same float.
    char buf[32];
    const auto r = std::to_chars(buf, buf + sizeof buf, std::fabs(float(value)), std::chars_format::scientific);
    return GeneralText(DecimalOfText(buf, r.ptr, std::signbit(value)), 15, 0, decimalSeparator);
}

double DeviceSingle(double value)
{
    if (!std::isfinite(value) || std::fabs(value) > double(std::numeric_limits<float>::max()))
        return value;
    if (std::trunc(value) == value && std::fabs(value) < 1e15)
        return value;
    return double(float(value));
}

QString DeviceSingleToStr(double value, QChar decimalSeparator)
{
    return StoredFloatToStr(DeviceSingle(value), decimalSeparator);
}

QString FloatToStr(double value, QChar decimalSeparator)
{
    return FloatToStrGeneral(value, 15, 0, decimalSeparator);
}

QString BoxNumberText(double value, int decimals)
{
    const QString point = QLocale().decimalPoint();
    return BoxNumberText(value, decimals, point.isEmpty() ? QLatin1Char('.') : point[0]);
}

QString BoxNumberText(double value, int decimals, QChar decimalSeparator)
{
    TFormatSettings fs;
    fs.DecimalSeparator = decimalSeparator;
    return FixedForm(value, decimals, false, fs);
}

int NeededDecimals(double value, int minDecimals)
{
    constexpr int kMostDecimals = 9;
    const int least = std::max(minDecimals, 0);
    if (!std::isfinite(value))
        return least;
    // The text must read back as the single the device holds (a box's OK
    // without a change writes what it shows): 1234.5678 is not 1234.568.
    for (int n = least; n < kMostDecimals; ++n)
        if (float(QLocale::c().toDouble(BoxNumberText(value, n, QLatin1Char('.')))) == float(value))
            return n;
    return std::max(least, kMostDecimals);
}

QString NeededDecimalsText(double value, int minDecimals, QChar decimalSeparator)
{
    return BoxNumberText(value, NeededDecimals(value, minDecimals), decimalSeparator);
}

QString FormatFloat(const QString& pattern, double value, const TFormatSettings& fs)
{
    if (!std::isfinite(value))
        return NonFinite(value);
    const QStringList sections = SplitSections(pattern);
    const bool useNegative = value < 0 && sections.size() > 1 && !sections[1].isEmpty();
    const QString& section = sections[useNegative ? 1 : 0];
    if (section.isEmpty())
        return FloatToStr(value, fs.DecimalSeparator);
    const Picture p = AnalysePicture(section);
    Decimal d = ToDecimal(value);
    if (!p.scientific && d.exponent > 18)
        return FloatToStr(value, fs.DecimalSeparator);
    RoundForPicture(p, d);
    if (d.digits.empty()) {
        if (sections.size() > 2 && !sections[2].isEmpty()) {
            const Picture zp = AnalysePicture(sections[2]);
            return RenderSection(sections[2], zp, PictureNumber(zp, Decimal{}, fs));
        }
        d.negative = false;
    }
    if (useNegative)
        d.negative = false;
    const QString sign = d.negative ? QStringLiteral("-") : QString();
    return RenderSection(section, p, sign + PictureNumber(p, d, fs));
}

QString FormatDateTime(const QString& pattern, TDateTime value, const TFormatSettings& fs)
{
    QDate date;
    QTime time;
    if (!DecodeDateTime(value, date, time))
        return QString();
    QString out;
    bool afterHour = false;
    for (int i = 0; i < pattern.size();) {
        if (IsQuote(pattern[i])) {
            const int next = SkipQuoted(pattern, i);
            out += pattern.mid(i + 1, next - i - 1).remove(pattern[i]);
            i = next;
            continue;
        }
        const DateField f = FieldAt(pattern, i, afterHour);
        if (f.kind == 0) {
            out += SeparatorFor(pattern[i++], fs);
            continue;
        }
        out += FieldText(f, date, time);
        afterHour = f.kind == 'h';
        i += f.count;
    }
    return out;
}

bool TryStrToDateTimeFmt(const QString& text, const QString& pattern, TDateTime& value, const TFormatSettings& fs)
{
    const QString t = text.trimmed();
    ParsedDateTime parsed;
    int pos = 0;
    bool afterHour = false;
    for (int i = 0; i < pattern.size();) {
        const DateField f = FieldAt(pattern, i, afterHour);
        if (f.name || IsQuote(pattern[i]))
            return false;
        if (f.kind == 0) {
            if (pos >= t.size() || t[pos] != SeparatorFor(pattern[i], fs))
                return false;
            ++pos;
            ++i;
            continue;
        }
        int v = 0;
        if (!ReadDigits(t, pos, MaxDigitsOf(f), v) || !StoreField(f, v, parsed))
            return false;
        afterHour = f.kind == 'h';
        i += f.count;
    }
    if (pos != t.size())
        return false;
    const QDate date(parsed.year, parsed.month, parsed.day);
    const QTime time(parsed.hour, parsed.minute, parsed.second, parsed.msec);
    if (!date.isValid() || !time.isValid())
        return false;
    value = EncodeFromParts(date, time);
    return true;
}

namespace {

// Walks a pattern over text as FormatDateTime writes it, trying each width an
// unpadded field and each name a named one may have.
class DateTimeStartWalk {
public:
    DateTimeStartWalk(const QString& text, const QString& pattern, const TFormatSettings& fs, TDateTimeTextStart& out)
        : text_(text), pattern_(pattern), fs_(fs), out_(out)
    {
    }

    void Walk(int i, int pos, bool afterHour)
    {
        if (i >= pattern_.size()) {
            out_.Ends.push_back(pos);
            return;
        }
        if (pos >= text_.size()) {
            out_.Partial = true;
            return;
        }
        if (IsQuote(pattern_[i])) {
            const int next = SkipQuoted(pattern_, i);
            Expect(pattern_.mid(i + 1, next - i - 1).remove(pattern_[i]), next, pos, afterHour);
            return;
        }
        const DateField f = FieldAt(pattern_, i, afterHour);
        if (f.kind == 0) {
            Expect(QString(SeparatorFor(pattern_[i], fs_)), i + 1, pos, afterHour);
            return;
        }
        const int next = i + f.count;
        const bool hour = f.kind == 'h';
        if (f.name) {
            const bool month = f.kind == 'M';
            const char* const* names = month ? (f.width == 3 ? kShortMonths : kLongMonths)
                                             : (f.width == 3 ? kShortDays : kLongDays);
            for (int k = 0; k < (month ? 12 : 7); ++k)
                Expect(QLatin1String(names[k]), next, pos, hour);
            return;
        }
        Digits(f, next, pos, hour);
    }

private:
    void Expect(const QString& literal, int next, int pos, bool afterHour)
    {
        const QString here = text_.mid(pos, literal.size());
        if (here.size() < literal.size()) {
            out_.Partial = out_.Partial || literal.startsWith(here);
            return;
        }
        if (here == literal)
            Walk(next, pos + int(literal.size()), afterHour);
    }

    // Padded fields take exactly their width, unpadded ones as many digits as
    // the value has; a value outside the field's range is no date-time.
    void Digits(const DateField& f, int next, int pos, bool hour)
    {
        int lo = 0, hi = 59;
        switch (f.kind) {
        case 'y': lo = f.width == 2 ? 0 : 1; hi = f.width == 2 ? 99 : 9999; break;
        case 'M': lo = 1; hi = 12; break;
        case 'd': lo = 1; hi = 31; break;
        case 'h': hi = 23; break;
        case 'z': hi = 999; break;
        default: break;
        }
        const int most = f.width == 1 ? (f.kind == 'z' ? 3 : 2) : f.width;
        for (int count = f.width == 1 ? 1 : f.width; count <= most; ++count) {
            int have = 0, value = 0;
            while (have < count && pos + have < text_.size() && text_[pos + have].unicode() >= '0'
                   && text_[pos + have].unicode() <= '9') {
                value = value * 10 + (text_[pos + have].unicode() - '0');
                ++have;
            }
            if (f.width == 1 && count > 1 && have > 0 && text_[pos] == QLatin1Char('0'))
                continue; // unpadded: no leading zero
            if (have == count) {
                if (value >= lo && value <= hi)
                    Walk(next, pos + count, hour);
                continue;
            }
            if (pos + have < text_.size())
                continue;
            // The text ends within the field: some value with these first digits must fit.
            int scale = 1;
            for (int k = have; k < count; ++k)
                scale *= 10;
            if (value * scale <= hi && value * scale + scale - 1 >= lo)
                out_.Partial = true;
        }
    }

    const QString& text_;
    const QString& pattern_;
    const TFormatSettings& fs_;
    TDateTimeTextStart& out_;
};

} // namespace

TDateTimeTextStart MatchDateTimeTextStart(const QString& text, const QString& pattern, const TFormatSettings& fs)
{
    TDateTimeTextStart out;
    DateTimeStartWalk(text, pattern, fs, out).Walk(0, 0, false);
    std::sort(out.Ends.begin(), out.Ends.end());
    out.Ends.erase(std::unique(out.Ends.begin(), out.Ends.end()), out.Ends.end());
    return out;
}

QChar SystemDecimalSeparator()
{
    const QString s = QLocale::system().decimalPoint();
    return s.isEmpty() ? QLatin1Char('.') : s[0];
}

namespace {

bool IsDecimalNumberText(std::string_view s)
{
    size_t i = 0;
    auto digits = [&] {
        const size_t from = i;
        while (i < s.size() && s[i] >= '0' && s[i] <= '9')
            ++i;
        return i - from;
    };
    if (i < s.size() && (s[i] == '+' || s[i] == '-'))
        ++i;
    size_t mantissa = digits();
    if (i < s.size() && s[i] == '.') {
        ++i;
        mantissa += digits();
    }
    if (mantissa == 0)
        return false;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        ++i;
        if (i < s.size() && (s[i] == '+' || s[i] == '-'))
            ++i;
        if (digits() == 0)
            return false;
    }
    return i == s.size();
}

// Parses a trimmed integer text into the low `bits` bits; decimal texts must fit
// the signed range, hexadecimal ones may use all bits (Delphi wraps them).
bool ParseInteger(const QString& text, int bits, qint64& value)
{
    const QString t = text.trimmed();
    int i = 0;
    const bool neg = t.startsWith(QLatin1Char('-'));
    if (neg || t.startsWith(QLatin1Char('+')))
        i = 1;
    int base = 10;
    if (t.mid(i, 1) == QLatin1String("$")) {
        base = 16;
        i += 1;
    } else if (t.mid(i, 2).compare(QLatin1String("0x"), Qt::CaseInsensitive) == 0) {
        base = 16;
        i += 2;
    }
    if (i >= t.size())
        return false;
    const quint64 limit = base == 16 ? (bits == 64 ? ~0ULL : (1ULL << bits) - 1)
                                     : (1ULL << (bits - 1)) - (neg ? 0 : 1);
    quint64 acc = 0;
    for (; i < t.size(); ++i) {
        const int d = QStringLiteral("0123456789abcdef").indexOf(t[i].toLower());
        if (d < 0 || d >= base || acc > (limit - d) / base)
            return false;
        acc = acc * base + d;
    }
    // Two's complement wrap: C++20 defines the unsigned to signed conversions.
    const quint64 result = neg ? 0ULL - acc : acc;
    value = bits == 32 ? static_cast<qint32>(static_cast<quint32>(result)) : static_cast<qint64>(result);
    return true;
}

} // namespace

bool TryTextToFloat(const QString& text, double& value, QChar localeSeparator)
{
    const QStringView t = QStringView(text).trimmed();
    // A number is ASCII: read as such with '.' as its decimal mark, on the
    // stack (a file of many rows reads a number each).
    std::array<char, 64> small {};
    std::string large;
    char* out = small.data();
    if (t.size() > qsizetype(small.size())) {
        large.resize(size_t(t.size()));
        out = large.data();
    }
    for (qsizetype i = 0; i < t.size(); ++i) {
        const QChar c = t[i] == localeSeparator ? QLatin1Char('.') : t[i];
        if (c.unicode() > 0x7F)
            return false;
        out[i] = char(c.unicode());
    }
    const std::string_view s(out, size_t(t.size()));
    if (!IsDecimalNumberText(s))
        return false;
    const char* begin = s.data() + (s[0] == '+' ? 1 : 0);
    double v = 0;
    const auto [ptr, ec] = std::from_chars(begin, s.data() + s.size(), v);
    if (ec != std::errc() || ptr != s.data() + s.size() || !std::isfinite(v))
        return false;
    value = v;
    return true;
}

bool EndsInDecimalMark(const QString& text)
{
    const QStringView t = QStringView(text).trimmed();
    return t.size() >= 2 && (t.endsWith(QLatin1Char(',')) || t.endsWith(QLatin1Char('.'))) && t.at(t.size() - 2).isDigit();
}

bool TryFileTextToFloat(const QString& text, double& value, QChar decimalSeparator)
{
    return !EndsInDecimalMark(text) && TryTextToFloat(text, value, decimalSeparator);
}

QString EndsInDecimalMarkWhy(const QString& text)
{
    return QCoreApplication::translate("SaveAndLoader",
                                       "\"%1\" ends in its decimal mark, as no number the program writes does: a "
                                       "digit after it is missing.")
        .arg(LineExcerpt(text.trimmed()));
}

QString ControlsShown(QString text)
{
    for (qsizetype i = text.size() - 1; i >= 0; --i) {
        const QChar c = text.at(i);
        if (c.category() == QChar::Other_Control)
            text.replace(i, 1, QStringLiteral("\\x%1").arg(c.unicode(), 2, 16, QLatin1Char('0')));
        // A line or paragraph separator would break the line a message quotes.
        else if (c.category() == QChar::Other_Format || c.category() == QChar::Separator_Line
                 || c.category() == QChar::Separator_Paragraph)
            text.replace(i, 1, QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0')));
    }
    return text;
}

QString LineExcerpt(const QString& text)
{
    constexpr int kShown = 40;
    return ControlsShown(text.size() <= kShown ? text : text.left(kShown) + QChar(0x2026));
}

TNumberTyping NumberTypingOf(const QLocale& locale)
{
    const QString dec = locale.decimalPoint();
    return NumberTypingFor(dec.isEmpty() ? QLatin1Char('.') : dec.at(0), locale);
}

TNumberTyping NumberTypingFor(QChar decimalSeparator, const QLocale& locale)
{
    TNumberTyping t;
    t.Decimal = decimalSeparator;
    const QString group = locale.groupSeparator();
    t.Group = group.size() == 1 && group.at(0) != decimalSeparator ? group.at(0) : QChar();
    return t;
}

QChar TypedNumberKey(QChar key, const TNumberTyping& typing)
{
    if (!typing.Group.isNull() && key == typing.Group)
        return QChar();
    return key == QLatin1Char('.') ? typing.Decimal : key;
}

bool TypedNumberText(QString& text, const TNumberTyping& typing)
{
    for (QChar& c : text) {
        const QChar taken = TypedNumberKey(c, typing);
        if (taken.isNull())
            return false;
        c = taken;
    }
    return true;
}

bool TryTypedTextToFloat(const QString& text, double& value, const TNumberTyping& typing)
{
    QString t = text;
    return TypedNumberText(t, typing) && TryTextToFloat(t, value, typing.Decimal);
}

bool TryTextToInt(const QString& text, int& value)
{
    qint64 v = 0;
    if (!ParseInteger(text, 32, v))
        return false;
    value = static_cast<int>(v);
    return true;
}

bool TryTextToInt64(const QString& text, qint64& value)
{
    return ParseInteger(text, 64, value);
}
