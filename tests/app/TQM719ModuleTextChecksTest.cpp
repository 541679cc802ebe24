// The checks of a new module PIN and name: every refusal has its own code, in
// the order the form reports them, and only the module's exact forms pass.
#include "app/TQM719ModuleTextChecks.h"

#include <gtest/gtest.h>

namespace {

// One call of the PIN check: the new PIN, its repetition and the code expected for the pair. The
// text is UTF-16 so that digits outside ASCII can be tested as well.
struct PINCase {
    const char16_t* pin;
    const char16_t* retry;
    TTQM719PINSyntaxErr expected;
};

class PINCheck : public ::testing::TestWithParam<PINCase> {};

// Several faults can apply at once, and the table fixes which is reported. Two empty fields give
// pinErr_Empty, an empty repetition is named before the mismatch it also causes, and 1a is
// pinErr_NotNumber although it is also too short.
TEST_P(PINCheck, GivesTheFirstFault)
{
    const PINCase& c = GetParam();
    EXPECT_EQ(CheckTQM719PIN(QString::fromUtf16(c.pin), QString::fromUtf16(c.retry)), c.expected);
}

// Signs and spaces are refused even where the text has four characters and could be read as a
// number. The Arabic-Indic digits are digits in Unicode but not 0 to 9, so they fail too. 0042
// passes because the PIN is text and keeps its leading zeros.
INSTANTIATE_TEST_SUITE_P(Cases, PINCheck,
                         ::testing::Values(PINCase { u"", u"", pinErr_Empty }, PINCase { u"", u"1234", pinErr_Empty },
                                           PINCase { u"1234", u"", pinErr_RetryEmpty },
                                           PINCase { u"1234", u"1235", pinErr_NotMatch },
                                           PINCase { u"12345", u"12345", pinErr_TooLong },
                                           PINCase { u"-123", u"-123", pinErr_NotNumber },
                                           PINCase { u"+123", u"+123", pinErr_NotNumber },
                                           PINCase { u" 123", u" 123", pinErr_NotNumber },
                                           PINCase { u"12a4", u"12a4", pinErr_NotNumber },
                                           PINCase { u"\u0661\u0662\u0663\u0664", u"\u0661\u0662\u0663\u0664", pinErr_NotNumber },
                                           PINCase { u"12", u"12", pinErr_TooShort },
                                           PINCase { u"1a", u"1a", pinErr_NotNumber },
                                           PINCase { u"0042", u"0042", pinErr_None },
                                           PINCase { u"9999", u"9999", pinErr_None }));

struct NameCase {
    const char16_t* name;
    // The limit is passed in by the caller. ElevenChars has 11 characters, so it is too long for
    // 10 and fits in 26.
    int maxLength;
    TTQM719NameSyntaxErr expected;
};

class NameCheck : public ::testing::TestWithParam<NameCase> {};

TEST_P(NameCheck, GivesTheFault)
{
    const NameCase& c = GetParam();
    EXPECT_EQ(CheckTQM719ModuleName(QString::fromUtf16(c.name), c.maxLength), c.expected);
}

// TenLetters has exactly 10 characters, which shows that the limit itself is allowed. Control
// characters such as a line feed or tab are refused, and so is a letter outside ASCII.
INSTANTIATE_TEST_SUITE_P(Cases, NameCheck,
                         ::testing::Values(NameCase { u"", 10, nameErr_Empty }, NameCase { u"Tank 7", 10, nameErr_None },
                                           NameCase { u"TenLetters", 10, nameErr_None },
                                           NameCase { u"ElevenChars", 10, nameErr_TooLong },
                                           NameCase { u"ElevenChars", 26, nameErr_None },
                                           NameCase { u"Line\nfeed", 26, nameErr_BadChar },
                                           NameCase { u"Tab\there", 26, nameErr_BadChar },
                                           NameCase { u"Kútfej", 26, nameErr_BadChar }));

TEST(ModuleTextMessages, EveryRefusalHasItsText)
{
    // The list is written out by hand, so a new error code has to be added here to have its text
    // checked.
    for (TTQM719PINSyntaxErr e : { pinErr_NotMatch, pinErr_NotNumber, pinErr_TooLong, pinErr_Empty, pinErr_RetryEmpty, pinErr_TooShort })
        EXPECT_TRUE(TQM719PINErrorText(e).startsWith(QStringLiteral("Wrong password input!\r\n"))) << e;
    // No error gives an empty text, so a caller can tell from the text alone that there is nothing
    // to show.
    EXPECT_TRUE(TQM719PINErrorText(pinErr_None).isEmpty());
    EXPECT_EQ(TQM719PINErrorText(pinErr_TooLong), QStringLiteral("Wrong password input!\r\nThe password length is max 4!"));
    // The number in the message comes from the limit passed in, not from a fixed text.
    EXPECT_EQ(TQM719NameErrorText(nameErr_TooLong, 26), QStringLiteral("Wrong name input!\r\nThe name length is max 26!"));
    EXPECT_TRUE(TQM719NameErrorText(nameErr_None, 10).isEmpty());
}

} // namespace
