// The identity values of a programming window without widgets: a typed date
// is the date it names or refused with the reason, never another date; an
// identity text is compared as the device keeps it; one holder per value,
// whose device value a read sets alone and whose write's answer leaves an
// edit typed since alone.
#include "windows/DevIdentityValues.h"

#include <gtest/gtest.h>

namespace {

// Typed texts under a locale, each the date it names or refused.
struct TDateText {
    const char* locale;
    const char* text;
    QDate date;         // invalid: refused
    const char* reason; // a part of the refusal's text
    QDate held {};      // the date the device holds
};

class IdentityDateTexts : public ::testing::TestWithParam<TDateText> {};

TEST_P(IdentityDateTexts, NameTheirDateOrAreRefusedWithTheReason)
{
    const TDateText& c = GetParam();
    const QDate today(2026, 12, 18);
    const TIdentityDate d = IdentityDateFromText(QString::fromUtf8(c.text), QLocale(QString::fromLatin1(c.locale)), today, c.held);
    if (c.date.isValid()) {
        EXPECT_FALSE(d.Refused()) << d.Refusal.toStdString();
        EXPECT_EQ(d.Date, c.date);
    } else {
        ASSERT_TRUE(d.Refused()) << d.Date.toString(Qt::ISODate).toStdString();
        EXPECT_FALSE(d.Date.isValid());
        EXPECT_EQ(d.Text, QString::fromUtf8(c.text)) << "the text stays as typed";
        EXPECT_TRUE(d.Refusal.contains(QString::fromUtf8(c.reason))) << d.Refusal.toStdString();
    }
}

const TDateText kDateTexts[] = {
    {"de_DE", "20.06.2021", QDate(2021, 6, 20), ""},
    {"de_DE", "20.6.2021", QDate(2021, 6, 20), ""},
    {"de_DE", " 20.06.2021 ", QDate(2021, 6, 20), ""},
    {"de_DE", "20.06.21", QDate(2021, 6, 20), ""},
    {"de_DE", "01.01.45", QDate(2045, 1, 1), ""},
    {"de_DE", "01.01.46", QDate(1946, 1, 1), ""},
    {"de_DE", "29.02.2024", QDate(2024, 2, 29), ""},
    {"de_DE", "31.02.2021", QDate(), "Month 2 of 2021 has 28 days only"},
    {"de_DE", "29.02.2023", QDate(), "Month 2 of 2023 has 28 days only"},
    {"de_DE", "31.04.2021", QDate(), "Month 4 of 2021 has 30 days only"},
    {"de_DE", "15.13.2021", QDate(), "no month 13"},
    {"de_DE", "00.01.2021", QDate(), "no day 0"},
    {"de_DE", "20.06.202", QDate(), "Not a date"},
    {"de_DE", "20.06", QDate(), "Not a date"},
    {"de_DE", "01.15.01.202501.2025", QDate(), "Not a date"},
    {"de_DE", "20/06/2021", QDate(), "Not a date"},
    {"de_DE", "20.06.2021.", QDate(), "Not a date"},
    {"de_DE", "2O.06.2021", QDate(), "Not a date"},
    {"de_DE", "", QDate(), "No date"},
    {"de_DE", "31.12.1899", QDate(), "1900"},
    {"de_DE", "01.01.2100", QDate(), "2099"},
    {"en_US", "6/20/2021", QDate(2021, 6, 20), ""},
    {"en_US", "06/20/2021", QDate(2021, 6, 20), ""},
    {"en_US", "6/20/21", QDate(2021, 6, 20), ""},
    {"en_US", "2/31/2022", QDate(), "Month 2 of 2022 has 28 days only"},
    {"en_US", "20/6/2021", QDate(), "no month 20"},
    {"hu_HU", "2021. 06. 20.", QDate(2021, 6, 20), ""},
    {"hu_HU", "2021.06.20.", QDate(2021, 6, 20), ""},
    {"hu_HU", "2021.06.20", QDate(2021, 6, 20), ""},
    {"hu_HU", "2021. 02. 31.", QDate(), "28"},
    // The device's own date (another master's) is taken beyond the years; no other beyond them is.
    {"de_DE", "01.01.2100", QDate(2100, 1, 1), "", QDate(2100, 1, 1)},
    {"de_DE", "1.1.2100", QDate(2100, 1, 1), "", QDate(2100, 1, 1)},
    {"de_DE", "02.01.2100", QDate(), "2099", QDate(2100, 1, 1)},
    {"de_DE", "01.01.00", QDate(2000, 1, 1), "", QDate(2100, 1, 1)},
    {"en_US", "12/31/2155", QDate(2155, 12, 31), "", QDate(2155, 12, 31)},
    {"hu_HU", "2100. 01. 01.", QDate(2100, 1, 1), "", QDate(2100, 1, 1)},
    {"de_DE", "31.12.1899", QDate(), "1900", QDate(2100, 1, 1)},
};

INSTANTIATE_TEST_SUITE_P(Locales, IdentityDateTexts, ::testing::ValuesIn(kDateTexts));

// Two digits name the year from 80 years before today's to 19 after it.
TEST(IdentityDate, TwoDigitYearsLieInOneHundredYearsAroundToday)
{
    const QDate today(2026, 12, 18);
    EXPECT_EQ(IdentityTwoDigitYear(21, today), 2021);
    EXPECT_EQ(IdentityTwoDigitYear(45, today), 2045);
    EXPECT_EQ(IdentityTwoDigitYear(46, today), 1946);
    EXPECT_EQ(IdentityTwoDigitYear(99, today), 1999);
    EXPECT_EQ(IdentityTwoDigitYear(0, today), 2000);
    EXPECT_EQ(IdentityTwoDigitYear(0, QDate(2081, 1, 1)), 2100) << "a year never lies more than 80 back";
}

// A refused text is a value of its own: never the device's date, and the
// same only as the very same text.
TEST(IdentityDate, ARefusedTextIsNoDate)
{
    const TIdentityDate device = TIdentityDate::Of(QDate(2021, 2, 28));
    const TIdentityDate refused = IdentityDateFromText(QStringLiteral("31.02.2021"), QLocale(QStringLiteral("de_DE")));
    EXPECT_FALSE(refused == device);
    EXPECT_TRUE(refused == IdentityDateFromText(QStringLiteral("31.02.2021"), QLocale(QStringLiteral("de_DE"))));
    EXPECT_FALSE(refused == IdentityDateFromText(QStringLiteral("30.02.2021"), QLocale(QStringLiteral("de_DE"))));
    TDevIdentityField<TIdentityDate> field;
    field.SetDevice(device);
    field.Type(refused);
    EXPECT_TRUE(field.Changed());
    field.Type(IdentityDateFromText(QStringLiteral("28.2.2021"), QLocale(QStringLiteral("de_DE"))));
    EXPECT_FALSE(field.Changed()) << "the device's date in another form is no change";
}

// Tag, descriptor and message are compared as the device keeps them.
TEST(DevIdentityText, TheDevicesFormIsCapitalsWithoutTrailingBlanks)
{
    EXPECT_EQ(DevIdentTextForm(QStringLiteral("p350 ")), QStringLiteral("P350"));
    EXPECT_EQ(DevIdentTextForm(QStringLiteral("a\u00e4\u00df")), QStringLiteral("A\u00e4\u00df")) << "only a-z become capitals";
    TDevIdentityField<QString, TSameDevIdentText> tag;
    tag.SetDevice(QStringLiteral("P350"));
    tag.Type(QStringLiteral("p350"));
    EXPECT_FALSE(tag.Changed()) << "the device holds it already";
    tag.Type(QStringLiteral("p351"));
    EXPECT_TRUE(tag.Changed());
    EXPECT_TRUE(LongTagRefusal(QStringLiteral("Tank \u00e4")).isEmpty());
    EXPECT_TRUE(LongTagRefusal(QStringLiteral("Tank \u20ac")).contains(QStringLiteral("\u20ac")));
}

// The holder: a read sets the device's value alone and an edit waiting
// stays; the field's own Read takes the device's value; a write's answer
// settles the edit that went, not one typed while it was on the line.
TEST(DevIdentityField, ReadsAndAnswersKeepWhatTheUserTypedSince)
{
    TDevIdentityField<QString, TSameDevIdentText> tag;
    tag.SetDevice(QStringLiteral("P350"));
    EXPECT_EQ(tag.Pending(), QStringLiteral("P350"));

    tag.Type(QStringLiteral("MINE"));
    TakeIdentityAnswer(tag, QStringLiteral("OTHER"), ian_Read);
    EXPECT_EQ(tag.Device(), QStringLiteral("OTHER"));
    EXPECT_EQ(tag.Pending(), QStringLiteral("MINE")) << "a read keeps the edit";
    EXPECT_TRUE(tag.Changed());

    TakeIdentityAnswer(tag, QStringLiteral("OTHER"), ian_AskedRead);
    EXPECT_EQ(tag.Pending(), QStringLiteral("OTHER")) << "the user asked for the device's value";
    EXPECT_FALSE(tag.Changed());

    tag.Type(QStringLiteral("SENT"));
    tag.Sending();
    tag.Type(QStringLiteral("TYPED"));
    TakeIdentityAnswer(tag, QStringLiteral("SENT"), ian_Written);
    EXPECT_EQ(tag.Device(), QStringLiteral("SENT"));
    EXPECT_EQ(tag.Pending(), QStringLiteral("TYPED")) << "typed while the write was on the line";
    EXPECT_TRUE(tag.Changed());

    tag.Sending();
    TakeIdentityAnswer(tag, QStringLiteral("TYPED2"), ian_Written);
    EXPECT_EQ(tag.Pending(), QStringLiteral("TYPED2")) << "the edit that went is done: the device keeps what it answers";
    EXPECT_FALSE(tag.Changed());

    // An answer to a write the window did not send leaves the edit.
    tag.Type(QStringLiteral("NEXT"));
    TakeIdentityAnswer(tag, QStringLiteral("ELSE"), ian_Written);
    EXPECT_EQ(tag.Pending(), QStringLiteral("NEXT"));
    // An edit the device comes to hold is none.
    TakeIdentityAnswer(tag, QStringLiteral("next"), ian_Read);
    EXPECT_FALSE(tag.Changed());
}

} // namespace
