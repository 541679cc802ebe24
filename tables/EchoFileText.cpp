/*
 * Turns numbers into short text, reads plain text back, and writes XML into a QByteArray while
 * folding the values into a checksum. An element starts with Open, takes its attributes through
 * the Attr overloads and AttrText, and ends with CloseEmpty or TextAndEnd, or with CloseStart, its
 * children and End. Put keeps the array larger than the text, with FUsed as the true end, so the
 * array is ready to use only after Out. The checksum covers values as a parser would return them,
 * in document order, not tags or layout; raw mode folds nothing.
 */
#include "tables/EchoFileText.h"

#include "core/CRC32Generator.h"
#include "core/TextFormat.h"
#include "core/XmlHelpers.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

namespace echotext {

namespace {

// "d.ddde[+-]xx" into its digits and the exponent of 0.ddd x 10^exponent.
void SplitScientific(const char* begin, const char* end, char* digits, int& count, int& exponent)
{
    // 1.25e+03 gives the digits 125 and exponent 4, for 0.125 x 10^4. from_chars takes a minus but
    // no plus sign, so the plus is skipped.
    count = 0;
    const char* p = begin;
    for (; p != end && *p != 'e'; ++p)
        if (*p != '.')
            digits[count++] = *p;
    int e = 0;
    if (p != end)
        std::from_chars(p + 1 + (p[1] == '+' ? 1 : 0), end, e);
    exponent = e + 1;
}

void StripZeros(const char* digits, int& count)
{
    while (count > 0 && digits[count - 1] == '0')
        --count;
}

} // namespace

void TByteSink::write(const void* data, size_t size)
{
    // Grown by doubling: appending alone may reallocate to the exact size each time.
    const qsizetype need = out_.size() + qsizetype(size);
    if (need > out_.capacity())
        out_.reserve(std::max(need, 2 * out_.capacity()));
    out_.append(static_cast<const char*>(data), qsizetype(size));
}

// Returns the length and writes no terminator, so callers must use the count.
int FormatFloat(double value, char* out)
{
    if (std::isnan(value)) {
        std::memcpy(out, "NAN", 3);
        return 3;
    }
    if (std::isinf(value)) {
        const char* t = value < 0 ? "-INF" : "INF";
        std::memcpy(out, t, std::strlen(t));
        return int(std::strlen(t));
    }
    char digits[24];
    int count = 0, exponent = 0;
    const double a = std::fabs(value);
    if (IsStoredFloat(a)) {
        // A device's 4-byte float: the fewest digits that read back to it.
        char buf[32];
        const auto r = std::to_chars(buf, buf + sizeof buf, float(a), std::chars_format::scientific);
        SplitScientific(buf, r.ptr, digits, count, exponent);
        StripZeros(digits, count);
    } else if (a != 0) {
        char buf[48];
        // The shortest text that reads back: with 15 digits or fewer it is
        // what rounding the 17-digit form to 15 digits gives as well.
        auto r = std::to_chars(buf, buf + sizeof buf, a, std::chars_format::scientific);
        SplitScientific(buf, r.ptr, digits, count, exponent);
        // Below the normal range the shortest text has fewer digits than
        // the precision, so it is no safe shortcut there.
        if (count > 15 || a < std::numeric_limits<double>::min()) {
            // Precision 16 means 17 significant digits. 1.0 / 3 has 16 in its shortest form, so it
            // comes here as 33333333333333331, and the sixteenth digit, 3, rounds it down to
            // 0.333333333333333.
            r = std::to_chars(buf, buf + sizeof buf, a, std::chars_format::scientific, 16);
            SplitScientific(buf, r.ptr, digits, count, exponent);
            StripZeros(digits, count);
            // 17 digits that end in a lone 5 after the 15th may come from
            // ...4999 rounded up: the exact value decides, as FloatToStr does.
            if (count == 16 && digits[15] == '5') {
                const QByteArray text = FloatToStr(value).toLatin1();
                std::memcpy(out, text.constData(), size_t(text.size()));
                return int(text.size());
            }
            if (count > 15) {
                const bool up = digits[15] >= '5';
                count = 15;
                int i = count - 1;
                // The carry runs left over nines. If all 15 are nines, the number becomes a single
                // 1 with the exponent one higher: 0.9999999999999999 ends as 1.
                if (up) {
                    while (i >= 0 && digits[i] == '9')
                        digits[i--] = '0';
                    if (i < 0) {
                        digits[0] = '1';
                        count = 1;
                        ++exponent;
                    } else {
                        ++digits[i];
                    }
                }
            }
        }
        StripZeros(digits, count);
    }
    // Zero has lost its only digit in StripZeros or never had one. This returns before the sign is
    // looked at, so negative zero is written as 0 too.
    if (count == 0) {
        out[0] = '0';
        return 1;
    }
    char* o = out;
    if (std::signbit(value))
        *o++ = '-';
    // Plain notation covers 0.0001 (exponent -3) up to 15 whole digits. 1e15 has exponent 16 and
    // becomes 1E15, and 0.00001 becomes 1E-5.
    if (exponent > 15 || exponent < -3) {
        *o++ = digits[0];
        if (count > 1) {
            *o++ = '.';
            std::memcpy(o, digits + 1, size_t(count - 1));
            o += count - 1;
        }
        *o++ = 'E';
        int e = exponent - 1;
        if (e < 0) {
            *o++ = '-';
            e = -e;
        }
        o = std::to_chars(o, o + 8, e).ptr;
        return int(o - out);
    }
    if (exponent <= 0)
        *o++ = '0';
    for (int i = 0; i < exponent; ++i)
        *o++ = i < count ? digits[i] : '0';
    if (count > exponent) {
        *o++ = '.';
        // A negative k stands for a zero between the point and the first digit: digit 5 with
        // exponent -2 gives 0.005.
        for (int k = exponent; k < count; ++k)
            *o++ = k >= 0 ? digits[k] : '0';
    }
    return int(o - out);
}

// Eighteen digits stay below 10^18, so v cannot overflow; longer text is refused even if it would
// fit. value is left alone on failure.
bool ReadPlainInt(std::string_view t, int64_t& value)
{
    const size_t sign = !t.empty() && t[0] == '-' ? 1 : 0;
    const size_t n = t.size() - sign;
    if (n == 0 || n > 18)
        return false;
    int64_t v = 0;
    for (size_t i = sign; i < t.size(); ++i) {
        const char c = t[i];
        if (c < '0' || c > '9')
            return false;
        v = v * 10 + (c - '0');
    }
    value = sign ? -v : v;
    return true;
}

// Accepts an optional minus, digits, an optional point with digits after it and an optional
// capital E exponent, and nothing else. The NAN and INF that FormatFloat writes are refused, as
// are a plus sign and spaces.
bool ReadPlainFloat(std::string_view t, double& value)
{
    // The digits as one integer and a power of ten, on the way through.
    uint64_t mantissa = 0;
    int digitCount = 0, fraction = 0;
    size_t i = 0;
    const auto digits = [&](bool isFraction) {
        const size_t from = i;
        for (; i < t.size() && t[i] >= '0' && t[i] <= '9'; ++i) {
            // Leading zeros do not count as digits but do count as fraction places: 0.00125 gives
            // mantissa 125, digitCount 3 and fraction 5. At most 19 digits go in, which a uint64_t
            // holds.
            if (digitCount < 19) {
                mantissa = mantissa * 10 + uint64_t(t[i] - '0');
                digitCount += mantissa != 0 ? 1 : 0;
                fraction += isFraction ? 1 : 0;
            } else if (!isFraction) {
                digitCount = 20; // too many for the short way
            }
        }
        return i > from;
    };
    const bool negative = i < t.size() && t[i] == '-';
    if (negative)
        ++i;
    if (!digits(false))
        return false;
    if (i < t.size() && t[i] == '.' && (++i, !digits(true)))
        return false;
    int exponent = 0;
    bool longExponent = false;
    if (i < t.size() && t[i] == 'E') {
        ++i;
        const bool minus = i < t.size() && t[i] == '-';
        if (minus)
            ++i;
        const size_t from = i;
        // Stops taking digits once the exponent reaches 1000, so the int cannot overflow;
        // longExponent then sends the text to from_chars.
        for (; i < t.size() && t[i] >= '0' && t[i] <= '9'; ++i)
            exponent = exponent < 1000 ? exponent * 10 + (t[i] - '0') : (longExponent = true, exponent);
        if (i == from)
            return false;
        exponent = minus ? -exponent : exponent;
    }
    if (i != t.size())
        return false;
    // Exact when the digits fit a double's mantissa and the power of ten is
    // itself exact: one correctly rounded multiplication or division.
    static constexpr double kPowers[] = { 1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                          1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22 };
    // 1.5E3 gives mantissa 15 and power 3 - 1 = 2, so 15 * 100 = 1500.
    const int power = exponent - fraction;
    if (digitCount <= 15 && !longExponent && power >= -22 && power <= 22) {
        double v = double(mantissa);
        v = power < 0 ? v / kPowers[-power] : v * kPowers[power];
        value = negative ? -v : v;
        return true;
    }
    double v = 0;
    // Too large an exponent, as in 1E999, reports an error here and the text is refused.
    const auto [ptr, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
    if (ec != std::errc() || ptr != t.data() + t.size() || !std::isfinite(v))
        return false;
    value = v;
    return true;
}

bool ReadPlainBool(std::string_view t, bool& value)
{
    if (t == "true")
        value = true;
    else if (t == "false")
        value = false;
    else
        return false;
    return true;
}

// ---------------------------------------------------------------- writer

TXmlTextWriter::TXmlTextWriter(QByteArray& out, bool raw, uint32_t crc)
    : FOut(out)
    , FSink(out)
    , FUsed(out.size())
    , FData(out.data())
    , FRaw(raw)
    , FCrc(crc)
{
}

void TXmlTextWriter::Put(std::string_view s)
{
    // Into the array's spare room; its size is set right in Out().
    if (FUsed + qsizetype(s.size()) > FOut.size()) {
        // s must not point into FOut, as the resize can move the array before the copy. FData is
        // fetched again for the same reason.
        FOut.resize(std::max<qsizetype>({ 2 * FOut.size(), FUsed + qsizetype(s.size()), 4096 }));
        FData = FOut.data();
    }
    std::memcpy(FData + FUsed, s.data(), s.size());
    FUsed += qsizetype(s.size());
}

// Sets the size, not just the capacity, because Put takes FOut.size() as the room it has.
void TXmlTextWriter::Reserve(qsizetype n)
{
    if (FOut.size() < n) {
        FOut.resize(n);
        FData = FOut.data();
    }
}

// Cuts off the spare room. Writing may go on afterwards, as Put then grows the array again.
QByteArray& TXmlTextWriter::Out()
{
    FOut.resize(FUsed);
    FData = FOut.data();
    return FOut;
}

void TXmlTextWriter::Indent(int depth)
{
    static const char kTabs[] = "\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t";
    if (FRaw)
        return;
    while (depth > 0) {
        const int n = std::min(depth, int(sizeof kTabs - 1));
        Put(std::string_view(kTabs, size_t(n)));
        depth -= n;
    }
}

void TXmlTextWriter::Open(int depth, const char* name)
{
    Indent(depth);
    Put("<");
    Put(name);
}

// With plain the caller vouches that value holds nothing to escape. The checksum takes the value
// unescaped, whatever was printed for it.
void TXmlTextWriter::AttrText(const char* name, std::string_view value, bool plain)
{
    Put(" ");
    Put(name);
    Put("=\"");
    if (plain) {
        Put(value);
    } else {
        // pugixml's own escaping of the value, so the text is what its writer gives.
        pugi::xml_document scratch;
        scratch.append_child("a").append_attribute("v").set_value(std::string(value).c_str());
        QByteArray printed;
        TByteSink sink(printed);
        scratch.first_child().print(sink, "", pugi::format_raw, pugi::encoding_utf8);
        // <a v="...."/>
        Put(std::string_view(printed.constData() + 6, size_t(printed.size() - 6 - 3)));
    }
    Put("\"");
    Fold(value);
}

void TXmlTextWriter::Attr(const char* name, int64_t value)
{
    char buf[24];
    const auto r = std::to_chars(buf, buf + sizeof buf, value);
    AttrText(name, std::string_view(buf, size_t(r.ptr - buf)), true);
}

void TXmlTextWriter::Attr(const char* name, double value)
{
    char buf[40];
    AttrText(name, std::string_view(buf, size_t(FormatFloat(value, buf))), true);
}

void TXmlTextWriter::Attr(const char* name, bool value)
{
    AttrText(name, value ? std::string_view("true") : std::string_view("false"), true);
}

void TXmlTextWriter::Attr(const char* name, const QString& value)
{
    const std::string utf8 = value.toStdString();
    // What a C string of it holds, as the document writer took it.
    const std::string_view v(utf8.c_str());
    bool plain = true;
    // The cast matters: bytes of multi-byte UTF-8 characters can be negative as char and would
    // test below 0x20.
    for (const char c : v)
        if (static_cast<uint8_t>(c) < 0x20 || c == '&' || c == '<' || c == '>' || c == '"')
            plain = false;
    AttrText(name, v, plain);
}

void TXmlTextWriter::CloseEmpty()
{
    Put(FRaw ? std::string_view("/>") : std::string_view(" />\n"));
}

void TXmlTextWriter::CloseStart()
{
    Put(FRaw ? std::string_view(">") : std::string_view(">\n"));
}

void TXmlTextWriter::End(int depth, const char* name)
{
    Indent(depth);
    Put("</");
    Put(name);
    Put(FRaw ? std::string_view(">") : std::string_view(">\n"));
}

// text goes out unescaped, so it must hold no markup characters. It shares a line with both tags,
// as added layout would become part of the text.
void TXmlTextWriter::TextAndEnd(const char* name, std::string_view text)
{
    Put(">");
    Put(text);
    Put("</");
    Put(name);
    Put(FRaw ? std::string_view(">") : std::string_view(">\n"));
    FoldText(text);
}

void TXmlTextWriter::Subtree(pugi::xml_node node, int depth)
{
    // Out trims the array first, because the sink appends at its end and spare room would land in
    // the middle of the text. FUsed and FData are taken anew after the print, as the sink changes
    // the array directly.
    const qsizetype from = Out().size();
    node.print(FSink, "\t", pugi::format_indent, pugi::encoding_utf8, unsigned(depth));
    FUsed = FOut.size();
    FData = FOut.data();
    if (FRaw)
        return;
    // Folded as a reader will see it: parsed back from what was printed.
    pugi::xml_document back;
    if (!ParseXml(back, QByteArray::fromRawData(FOut.constData() + from, FOut.size() - from)))
        return;
    pugi::xml_node n = back.first_child();
    const pugi::xml_node top = n;
    // Walks in document order without recursion: an element's attributes, its text if that is its
    // only child, then its children. An element with attribute 1 and a child holding 2 folds 1,
    // then 2, the order Attr and TextAndEnd would give.
    while (n) {
        if (n.type() == pugi::node_element) {
            for (pugi::xml_attribute a = n.first_attribute(); a; a = a.next_attribute())
                Fold(a.value());
            const pugi::xml_node only = n.first_child();
            if (only && only == n.last_child() && only.type() == pugi::node_pcdata)
                Fold(only.value());
        }
        if (n.first_child()) {
            n = n.first_child();
            continue;
        }
        // Climbs to the nearest ancestor with a next sibling, but not past top, so what follows
        // top is not folded.
        while (n && n != top && !n.next_sibling())
            n = n.parent();
        if (!n || n == top)
            break;
        n = n.next_sibling();
    }
}

void TXmlTextWriter::Fold(std::string_view value)
{
    if (!FRaw)
        FCrc.Add(value);
}

void TXmlTextWriter::FoldText(std::string_view text)
{
    // A parser returns CR LF (and a lone CR) as LF.
    size_t from = 0;
    // In a CR LF pair the CR is dropped and the LF is folded with the next piece; a lone CR folds
    // an LF of its own, also at the end of the text.
    for (size_t i = text.find('\r'); i != std::string_view::npos; i = text.find('\r', i + 1)) {
        Fold(text.substr(from, i - from));
        if (i + 1 >= text.size() || text[i + 1] != '\n')
            Fold("\n");
        from = i + 1;
    }
    Fold(text.substr(from));
}

uint32_t TXmlTextWriter::Crc()
{
    return FCrc.Crc();
}

} // namespace echotext
