/*
 * Checks the text functions behind lists of "caption=value" lines. A line is first split at its
 * separator, its value may then be split again into several, and the searches go through a list of
 * such lines for the index of the first match or -1. The last test turns value texts into numbers.
 * The functions get all they need as arguments, so the tests share no state and can run in any
 * order.
 */
#include "controls/CaptionValueEntries.h"

#include <gtest/gtest.h>

using namespace captionvalue;

namespace {

// The shown text differs from the caption in one row: "=5" has an empty caption, so the whole line
// is shown rather than nothing.
struct EntryCase {
    const char* line;
    const char* caption;
    const char* shown;
    const char* value;
};

class EntryParsing : public ::testing::TestWithParam<EntryCase> {};

TEST_P(EntryParsing, SplitsCaptionAndValueAtFirstSeparator)
{
    const EntryCase& c = GetParam();
    const QString line = QString::fromUtf8(c.line);
    EXPECT_EQ(EntryCaption(line, '='), QString::fromUtf8(c.caption));
    EXPECT_EQ(EntryShownText(line, '='), QString::fromUtf8(c.shown));
    EXPECT_EQ(EntryValue(line, '='), QString::fromUtf8(c.value));
}

INSTANTIATE_TEST_SUITE_P(Lines, EntryParsing,
    ::testing::Values(EntryCase{"mA=4", "mA", "mA", "4"},
                      EntryCase{"Both=2;3", "Both", "Both", "2;3"},
                      EntryCase{"Plain", "Plain", "Plain", ""},
                      EntryCase{"=5", "", "=5", "5"},
                      EntryCase{"Off=", "Off", "Off", ""},
                      EntryCase{"a=b=c", "a", "a", "b=c"},
                      EntryCase{"", "", "", ""},
                      EntryCase{"Grad °C=32", "Grad °C", "Grad °C", "32"}));

// An empty separator means the value is never split, so "2;3" stays one value.
TEST(CaptionValueEntries, MultiValuesSplitOnlyWithASeparator)
{
    EXPECT_EQ(SplitMultiValues("2;3;7", ";"), (QStringList{"2", "3", "7"}));
    EXPECT_EQ(SplitMultiValues("2;3", ""), (QStringList{"2;3"}));
    EXPECT_EQ(FirstValue("2;3", ";"), "2");
    EXPECT_EQ(FirstValue("2;3", ""), "2;3");
    EXPECT_EQ(FirstValue("9", ";"), "9");
}

struct FindCase {
    const char* value;
    const char* multiSeparator;
    int expected;
};

class FindingByValue : public ::testing::TestWithParam<FindCase> {};

// "3" is found in "B=2;3" at 1 when values are split, but without a separator only "C=3" at 2
// matches. The whole "2;3" matches too, and an empty value finds "Plain" at 3, before "D=".
TEST_P(FindingByValue, FirstEntryHoldingTheValueWins)
{
    const QStringList lines{"A=1", "B=2;3", "C=3", "Plain", "D=", "E=1;3"};
    const FindCase& c = GetParam();
    EXPECT_EQ(FindByValue(lines, c.value, '=', c.multiSeparator), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Values, FindingByValue,
    ::testing::Values(FindCase{"1", ";", 0}, FindCase{"2", ";", 1}, FindCase{"3", ";", 1},
                      FindCase{"2;3", ";", 1}, FindCase{"3", "", 2}, FindCase{"2", "", -1},
                      FindCase{"4", ";", -1}, FindCase{"", ";", 3}, FindCase{"Plain", ";", -1}));

TEST(CaptionValueEntries, FindsByCaptionIncludingLinesWithoutSeparator)
{
    const QStringList lines{"A=1", "Plain", "B=2", "A=9"};
    EXPECT_EQ(FindByCaption(lines, "A", '='), 0);
    EXPECT_EQ(FindByCaption(lines, "Plain", '='), 1);
    EXPECT_EQ(FindByCaption(lines, "B", '='), 2);
    EXPECT_EQ(FindByCaption(lines, "1", '='), -1);
}

// Fractions are cut towards zero, so -1.9 gives -1. The same -1 stands for text that is no number
// and for 1e99, which no int can hold, so a caller can't tell these from a real -1.
TEST(CaptionValueEntries, NumbersFromValueTexts)
{
    struct {
        const char* text;
        double asFloat;
        int asInteger;
    } const cases[] = {{"2", 2, 2},     {"1.5", 1.5, 1},  {"-1.9", -1.9, -1}, {" 7 ", 7, 7},
                       {"", -1, -1},    {"abc", -1, -1},  {"1e99", 1e99, -1}, {"0", 0, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_DOUBLE_EQ(ValueToFloat(c.text), c.asFloat);
        EXPECT_EQ(ValueToInteger(c.text), c.asInteger);
    }
}

} // namespace
