/*
 * Checks the program's version text and link time, the trimming of trailing characters, and
 * date-times held as a count of days, with the fraction as time of day, against Qt's clock and
 * calendar.
 */
#include "core/DelphiTypes.h"
#include "core/ProgramVersion.h"

#include <gtest/gtest.h>

TEST(ProgramVersion, VersionTextHasFourNumbers)
{
    const QStringList parts = GetProgramVersionStr().split(QLatin1Char('.'));
    ASSERT_EQ(parts.size(), 4);
    for (const QString& p : parts) {
        bool ok = false;
        p.toInt(&ok);
        EXPECT_TRUE(ok) << p.toStdString();
        // A lone "0" passes because of the size check; "01" fails.
        EXPECT_FALSE(p.size() > 1 && p.startsWith(QLatin1Char('0'))) << "no leading zeros";
    }
}

TEST(ProgramVersion, LinkTimeZeroIsUnixEpoch)
{
    EXPECT_DOUBLE_EQ(UnixSecondsToDateTime(0), 25569.0);
    // 86400 seconds are one day, so the count goes from 25569 to 25570.
    EXPECT_DOUBLE_EQ(UnixSecondsToDateTime(86400), 25570.0);
    EXPECT_GT(GetProgramLinkDateTime(), UnixSecondsToDateTime(1700000000));
}

TEST(ProgramVersion, TrimRight)
{
    EXPECT_EQ(TrimRightSpaces(QStringLiteral("abc  ")), QStringLiteral("abc"));
    EXPECT_EQ(TrimRightSpaces(QStringLiteral("  ")), QString());
    EXPECT_EQ(TrimRightSpaces(QStringLiteral(" a b ")), QStringLiteral(" a b"));
    // The whole run of trailing zeros goes, not just one.
    EXPECT_EQ(TrimRightChar(QStringLiteral("12000"), QLatin1Char('0')), QStringLiteral("12"));
}

TEST(DelphiTypes, NowMatchesTheLocalClock)
{
    const TDateTime before = DateTimeFromQt(QDateTime::currentDateTime());
    const TDateTime now = NowDateTime();
    const TDateTime after = DateTimeFromQt(QDateTime::currentDateTime());
    // The unit is a day, so one second of slack is 1/86400.
    const double oneSecond = 1.0 / 86400.0;
    EXPECT_GE(now, before - oneSecond);
    EXPECT_LE(now, after + oneSecond);
}

TEST(DelphiTypes, RoundTripThroughQt)
{
    const TDateTime t = EncodeDateTime(2024, 2, 29, 13, 45, 10, 250);
    // Exact equality: the leap day and the 250 ms must survive the fraction of a day.
    EXPECT_EQ(DateTimeToQt(t), QDateTime(QDate(2024, 2, 29), QTime(13, 45, 10, 250)));
    EXPECT_DOUBLE_EQ(EncodeDateTime(1970, 1, 1), 25569.0);
}
