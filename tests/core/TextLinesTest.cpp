// The shared line reader of the text files: how it cuts lines, what it
// refuses and what it says then.
#include "core/TextLines.h"

#include <QStringList>
#include <gtest/gtest.h>

namespace {

QStringList Lines(const TTextLines& lines)
{
    QStringList out;
    int expected = 1;
    for (const TTextLines::TLine& l : lines) {
        EXPECT_EQ(l.Number, expected++);
        out << lines.Decode(l.Bytes);
    }
    return out;
}

TEST(TextLines, CutsLinesAsTheReadersExpect)
{
    struct Case {
        const char* name;
        QByteArray bytes;
        bool loneCr;
        QStringList lines;
        int nonBlank;
    } cases[] = {
        { "empty", "", false, {}, 0 },
        { "one line end", "\r\n", false, { QString() }, 0 },
        { "CR LF and LF", "a\r\nb\nc\r\n", false, { "a", "b", "c" }, 3 },
        { "no final line end", "a\nb", false, { "a", "b" }, 2 },
        { "blank lines", "a\n \n\t\r\n\nb\n", false, { "a", " ", "\t", "", "b" }, 2 },
        { "byte-order mark", "\xEF\xBB\xBF" "a\nb\n", false, { "a", "b" }, 2 },
        { "lone CR is text", "a\rb\n", false, { "a\rb" }, 1 },
        { "lone CR ends a line", "a\rb\r\nc\r", true, { "a", "b", "c" }, 3 },
        { "CR CR LF", "\r\r\n", true, { "", "" }, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TTextLines lines(c.bytes, { 64, false, c.loneCr });
        ASSERT_TRUE(lines.Ok());
        EXPECT_EQ(Lines(lines), c.lines);
        EXPECT_EQ(lines.Count(), c.lines.size());
        EXPECT_EQ(lines.NonBlankCount(), c.nonBlank);
    }
}

struct TRefusalCase {
    const char* name;
    QByteArray bytes;
    TTextLines::TRefusal refusal;
    int line;
};

TEST(TextLines, RefusesALineLongerThanTheLimitAndHandsOutNoLine)
{
    const TRefusalCase cases[] = {
        { "exactly the limit", "head\n" + QByteArray(8, 'x') + "\r\n", TTextLines::tl_None, 0 },
        { "exactly the limit, last line", "head\n" + QByteArray(8, 'x'), TTextLines::tl_None, 0 },
        { "one byte more", "head\n" + QByteArray(9, 'x') + "\r\n", TTextLines::tl_LineTooLong, 2 },
        { "one byte more, last line", "head\n" + QByteArray(9, 'x'), TTextLines::tl_LineTooLong, 2 },
        { "no line end at all", QByteArray(1 << 20, ';'), TTextLines::tl_LineTooLong, 1 },
        { "a long line after good ones", "a\nb\nc\n" + QByteArray(100, ';') + "\nd\n", TTextLines::tl_LineTooLong, 4 },
    };
    for (const TRefusalCase& c : cases) {
        SCOPED_TRACE(c.name);
        const TTextLines lines(c.bytes, { 8, false, false });
        EXPECT_EQ(lines.Refusal(), c.refusal);
        EXPECT_EQ(lines.RefusedLine(), c.line);
        if (c.refusal == TTextLines::tl_None)
            continue;
        EXPECT_EQ(lines.Count(), 0);
        EXPECT_EQ(lines.begin(), lines.end());
        const QString text = lines.RefusalText(QStringLiteral("/some/folder/damaged.csv"));
        EXPECT_TRUE(text.contains(QStringLiteral("\"damaged.csv\", line %1:").arg(c.line))) << text.toStdString();
        EXPECT_FALSE(text.contains(QStringLiteral("/some/folder"))) << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("longer than 8 bytes"))) << text.toStdString();
    }
}

TEST(TextLines, LastLineWithoutLineEndIsACutOffFileWhereAsked)
{
    const TRefusalCase cases[] = {
        { "cut mid-row", "h\r\n1;2\r\n3;4", TTextLines::tl_CutOff, 3 },
        { "cut in the header", "Sour", TTextLines::tl_CutOff, 1 },
        { "whole", "h\r\n1;2\r\n3;4\r\n", TTextLines::tl_None, 0 },
        { "cut between CR and LF", "h\r\n1;2\r", TTextLines::tl_None, 0 },
        { "blanks after the last line end", "h\r\n1;2\r\n \t", TTextLines::tl_None, 0 },
        { "empty", "", TTextLines::tl_None, 0 },
    };
    for (const TRefusalCase& c : cases) {
        SCOPED_TRACE(c.name);
        const TTextLines lines(c.bytes, { 64, true, false });
        EXPECT_EQ(lines.Refusal(), c.refusal);
        EXPECT_EQ(lines.RefusedLine(), c.line);
        if (c.refusal != TTextLines::tl_None) {
            EXPECT_TRUE(lines.RefusalText(QStringLiteral("t.csv")).contains(QStringLiteral("cut off")));
            EXPECT_EQ(lines.begin(), lines.end());
        }
        // Without the rule the same bytes read.
        EXPECT_TRUE(TTextLines(c.bytes, { 64, false, false }).Ok());
    }
}

// Without the rule each line says whether its line end followed, so that a
// reader can take a last row that is whole and refuse one cut short; a last
// line ended by a CR without its LF is whole, but not ended as a saver ends it.
TEST(TextLines, EachLineSaysWhetherItsLineEndFollowed)
{
    const struct {
        const char* name;
        QByteArray bytes;
        QList<bool> ended;
        QList<bool> endMissing;
        bool loneCr = false; // a lone CR ends a line (then a CR at the end is a whole line end)
    } cases[] = {
        { "every line ended", "h\r\n1;2\n", { true, true }, { false, false } },
        { "the last line without its end", "h\r\n1;2\r\n3;4", { true, true, false }, { false, false, true } },
        { "cut between CR and LF", "h\r\n1;2\r", { true, true }, { false, true } },
        { "a lone CR as a line end", "a\rb", { true, false }, { false, true }, true },
        { "a lone CR at the end as a line end", "a\rb\r", { true, true }, { false, false }, true },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QList<bool> ended, endMissing;
        for (const TTextLines::TLine& l : TTextLines(c.bytes, { 64, false, c.loneCr })) {
            ended << l.Ended;
            endMissing << l.EndMissing();
        }
        EXPECT_EQ(ended, c.ended);
        EXPECT_EQ(endMissing, c.endMissing);
    }
}

TEST(TextLines, OneEncodingForTheWholeFile)
{
    // One byte that is no UTF-8 makes every line Latin-1, not just its own.
    const QByteArray mixed("\xc3\xa9\n\xe9\n");
    const TTextLines latin1(mixed, {});
    EXPECT_FALSE(latin1.Utf8());
    EXPECT_EQ(Lines(latin1), (QStringList { QStringLiteral("\u00c3\u00a9"), QStringLiteral("\u00e9") }));
    const QByteArray clean("\xc3\xa9\nx\n");
    const TTextLines utf8(clean, {});
    EXPECT_TRUE(utf8.Utf8());
    EXPECT_EQ(Lines(utf8), (QStringList { QStringLiteral("\u00e9"), QStringLiteral("x") }));
    EXPECT_EQ(utf8.FirstLines(1), QStringList { QStringLiteral("\u00e9") });
    EXPECT_EQ(utf8.FirstLines(5).size(), 2);
}

TEST(TextLines, FileLineTextWithAndWithoutAName)
{
    EXPECT_EQ(FileLineText(QStringLiteral("/a/b.csv"), 3, QStringLiteral("why")), QStringLiteral("\"b.csv\", line 3: why"));
    EXPECT_EQ(FileLineText(QString(), 3, QStringLiteral("why")), QStringLiteral("Line 3: why"));
}

} // namespace

// A last row without its line end may have been cut inside a number: a
// number written with other decimals than every row's before it in its
// column (35 or 350,0 after rows of 200,00) was; one written as they are
// (30,00), or in a column whose rows differ, or the first, is whole as far as
// the file tells.
TEST(TextLines, ANumberWrittenOtherwiseThanItsColumnsRowsBeforeWasCut)
{
    const struct {
        const char* name;
        QStringList before;
        const char* last;
        bool fits;
    } cases[] = {
        { "as the rows before", { "100,00", "200,00" }, "30,00", true },
        { "no decimals after rows of two", { "100,00", "200,00" }, "35", false },
        { "one decimal after rows of two", { "100,00", "200,00" }, "350,0", false },
        { "a decimal point as the rows before", { "1.0", "2.0" }, "3.5", true },
        { "whole numbers after whole numbers", { "1", "2" }, "3", true },
        { "an exponent keeps its mantissa's decimals", { "1,25E3" }, "2,50E-1", true },
        { "the first row", {}, "3", true },
        { "rows of several forms", { "1", "2,5" }, "3", true },
        { "blanks around", { " 1,00 " }, "2,00  ", true },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TColumnNumberForm form;
        for (const QString& n : c.before)
            form.See(n);
        EXPECT_EQ(form.Fits(QString::fromLatin1(c.last)), c.fits);
    }
    EXPECT_EQ(TColumnNumberForm::DecimalsOf(u"12,50"), 2);
    EXPECT_EQ(TColumnNumberForm::DecimalsOf(u"12"), -1);
    EXPECT_EQ(TColumnNumberForm::DecimalsOf(u"1.E5"), 0);
}
