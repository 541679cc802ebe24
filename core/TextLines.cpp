/*
 * Splits a text held in memory into lines by byte offsets. LineAt finds one line and is used
 * twice: the constructor walks the text with a bounded look ahead and settles refusal, counts and
 * encoding, and the iterator later walks it again without a bound. After a refusal begin() equals
 * end(), so FirstLines and range loops yield nothing. TColumnNumberForm compares the decimals of
 * numbers from row to row and shares no state with the line walk.
 */
#include "core/TextLines.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QStringList>

#include <cstring>

namespace {

QString TrTextLines(const char* s)
{
    return QCoreApplication::translate("TextLines", s);
}

struct TLineSpan {
    qsizetype End = 0;  // end of the text
    qsizetype Next = 0; // start of the next line
    bool Ended = false; // a line end follows the text
    bool TooLong = false;
    bool CrWithoutLf = false; // the file ends between the CR and the LF of this line
};

// The line that starts at from. Looks at most `window` bytes ahead (-1: no
// bound), so a file of one huge line is refused without reading it through.
TLineSpan LineAt(QByteArrayView d, qsizetype from, qsizetype window, bool loneCr)
{
    const char* p = d.data();
    const qsizetype stop = window < 0 || d.size() - from <= window ? d.size() : from + window;
    TLineSpan s;
    const void* nl = std::memchr(p + from, '\n', size_t(stop - from));
    qsizetype end = nl ? static_cast<const char*>(nl) - p : stop;
    if (loneCr) {
        // The search stops before the LF, so a CR LF pair falls through to the common path below.
        // With "a\rb\n" the first line is a, with End 1 and Next 2. A CR as the very last byte
        // counts as a lone one.
        if (const void* cr = std::memchr(p + from, '\r', size_t(end - from))) {
            const qsizetype at = static_cast<const char*>(cr) - p;
            if (at + 1 >= d.size() || p[at + 1] != '\n')
                return { at, at + 1, true, false };
        }
    }
    if (nl) {
        s.Next = end + 1;
        s.Ended = true;
    } else if (stop < d.size()) {
        // End and Next stay 0 here, so a caller must test TooLong before using them.
        s.TooLong = true;
        return s;
    } else {
        s.Next = d.size();
    }
    // Testing end > from keeps an empty line from looking at the byte before it. For "ab\r\ncd"
    // the LF is at 3, so Next is 4 and End drops to 2.
    if (end > from && p[end - 1] == '\r') {
        --end;
        // A file that ends between CR and LF ends its last row whole, but
        // without the LF every saver writes.
        s.CrWithoutLf = !s.Ended;
        s.Ended = true;
    }
    s.End = end;
    return s;
}

QByteArrayView WithoutBom(QByteArrayView bytes)
{
    return bytes.startsWith("\xEF\xBB\xBF") ? bytes.sliced(3) : bytes;
}

} // namespace

QString FileLineText(const QString& fileName, int line, const QString& why)
{
    if (fileName.isEmpty())
        return TrTextLines("Line %1: %2").arg(line).arg(why);
    return TrTextLines("\"%1\", line %2: %3").arg(QFileInfo(fileName).fileName()).arg(line).arg(why);
}

TTextLines::TTextLines(QByteArrayView bytes, const TTextLineRules& rules)
    : FData(WithoutBom(bytes))
    , FRules(rules)
{
    // The text plus a CR and an LF: no valid line needs a longer look ahead.
    const qsizetype window = FRules.MaxLineBytes + 2;
    int number = 0;
    for (qsizetype from = 0; from < FData.size();) {
        ++number;
        const TLineSpan s = LineAt(FData, from, window, FRules.LoneCrEndsLine);
        // A line one byte over the limit still has its LF inside the window, hence the second
        // test: with a limit of 4096 the window is 4098, and a 4097-byte line is found whole yet
        // refused.
        if (s.TooLong || s.End - from > FRules.MaxLineBytes) {
            FRefusal = tl_LineTooLong;
            break;
        }
        const bool blank = IsBlank(FData.sliced(from, s.End - from));
        if (!s.Ended && !blank && FRules.LastLineMustEnd) {
            FRefusal = tl_CutOff;
            break;
        }
        FNonBlank += blank ? 0 : 1;
        from = s.Next;
    }
    if (FRefusal != tl_None) {
        FRefusedLine = number;
        FNonBlank = 0;
        return;
    }
    FCount = number;
    FUtf8 = FData.isValidUtf8();
}

QString TTextLines::RefusalWhy() const
{
    switch (FRefusal) {
    case tl_None: return QString();
    case tl_LineTooLong:
        return TrTextLines("the line is longer than %1 bytes, longer than any line of such a file.").arg(FRules.MaxLineBytes);
    case tl_CutOff: return CutOffWhy();
    }
    return QString();
}

QString TTextLines::CutOffWhy()
{
    return TrTextLines("the line has no line end: the file looks cut off in the middle of it.");
}

// The last mark wins, so in 1.234,50 the dot is passed over and the result is 2. An exponent ends
// the digits: 1.5E-3 gives 1. A mark with nothing after it gives 0, not -1.
int TColumnNumberForm::DecimalsOf(QStringView number)
{
    number = number.trimmed();
    qsizetype mark = -1;
    qsizetype end = number.size();
    for (qsizetype i = 0; i < number.size(); ++i) {
        const QChar c = number.at(i);
        if (c == QLatin1Char('.') || c == QLatin1Char(','))
            mark = i;
        else if (c == QLatin1Char('E') || c == QLatin1Char('e')) {
            end = i;
            break;
        }
    }
    return mark < 0 || mark >= end ? -1 : int(end - mark - 1);
}

// The first row sets the form; one differing row sets FMixed for good, after which Fits accepts
// everything.
void TColumnNumberForm::See(QStringView number)
{
    const int decimals = DecimalsOf(number);
    if (FRows++ == 0)
        FDecimals = decimals;
    else if (decimals != FDecimals)
        FMixed = true;
}

bool TColumnNumberForm::Fits(QStringView number) const
{
    return FRows == 0 || FMixed || DecimalsOf(number) == FDecimals;
}

QString TTextLines::RefusalText(const QString& fileName) const
{
    return Ok() ? QString() : FileLineText(fileName, FRefusedLine, RefusalWhy());
}

bool TTextLines::IsBlank(QByteArrayView line)
{
    for (const char c : line)
        if (c != ' ' && c != '\t' && c != '\r' && c != '\v' && c != '\f')
            return false;
    return true;
}

QString TTextLines::Decode(QByteArrayView line) const
{
    return FUtf8 ? QString::fromUtf8(line) : QString::fromLatin1(line);
}

QStringList TTextLines::FirstLines(int count) const
{
    QStringList lines;
    for (auto it = begin(); it != end() && lines.size() < count; ++it)
        lines << Decode(it->Bytes);
    return lines;
}

TTextLines::const_iterator TTextLines::begin() const
{
    return const_iterator(this, Ok() ? 0 : FData.size());
}

TTextLines::const_iterator TTextLines::end() const
{
    return const_iterator(this, FData.size());
}

TTextLines::const_iterator::const_iterator(const TTextLines* owner, qsizetype from)
    : FOwner(owner)
    , FNext(from)
{
    ++*this;
}

TTextLines::const_iterator& TTextLines::const_iterator::operator++()
{
    const QByteArrayView d = FOwner->FData;
    if (FNext >= d.size()) {
        FNext = d.size();
        // Number goes back to 0, which tells the end from the last line: both have FNext at the
        // data size, so operator== compares Number as well.
        FLine = TLine();
        return *this;
    }
    // Every line was measured when the file was taken: no bound is needed here.
    const TLineSpan s = LineAt(d, FNext, -1, FOwner->FRules.LoneCrEndsLine);
    FLine.Number += 1;
    FLine.Bytes = d.sliced(FNext, s.End - FNext);
    FLine.Ended = s.Ended;
    FLine.CrWithoutLf = s.CrWithoutLf;
    FNext = s.Next;
    return *this;
}
