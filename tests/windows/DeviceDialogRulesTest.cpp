/*
 * Checks the plain rules behind the device dialogs without opening a window: where a dialog or
 * window is placed, which password entries are taken, how a remaining time is written and counted
 * down, and which dates an identity page shows. Most tests run a table of inputs through one
 * function and print the failing row's input or name. The functions under test get the screen,
 * today's date and the locale as arguments, so the results do not hang on the machine running
 * them. The tests share no state, so their order does not matter.
 */
#include "windows/DevIdentityValues.h"
#include "windows/DevicePasswordRules.h"
#include "windows/FormPozPlacement.h"
#include "windows/TimeOutMessageText.h"

#include <gtest/gtest.h>

namespace {

// Expected is the dialog's top-left corner in the reference's coordinates; the dialog's size is
// not part of the result.
struct TPlacementCase {
    TFormPozType Placement;
    QPoint Expected;
};

// Dialog 100 x 40; reference window at (200, 300), 301 x 151 (odd, so the
// halves truncate), right edge 501, bottom edge 451.
TEST(FormPozPlacement, EachPlacementAgainstTheReference)
{
    // The dialog's own corner (5, 7) must not show in any result: only its size counts. Centred
    // across, x is 200 + (301 - 100) / 2 = 300; centred down, y is 300 + (151 - 40) / 2 = 355.
    const QRect dialog(5, 7, 100, 40);
    const QRect reference(200, 300, 301, 151);
    const TPlacementCase cases[] = {
        {fp_Top, {300, 260}},          {fp_TopTop, {300, 300}},  {fp_Bottom, {300, 451}},
        {fp_BottomBottom, {300, 411}}, {fp_Left, {100, 355}},    {fp_LeftLeft, {200, 355}},
        {fp_Right, {501, 355}},        {fp_RightRight, {401, 355}}, {fp_Center, {300, 355}},
    };
    for (const TPlacementCase& c : cases)
        EXPECT_EQ(FormPozTopLeft(dialog, reference, c.Placement), c.Expected) << "placement " << int(c.Placement);
}

// A dialog larger than its reference gets a negative offset, and integer division cuts it toward
// zero: -101 / 2 is -50 across and -51 / 2 is -25 down. Rounding down would move the dialog one
// pixel left and up.
TEST(FormPozPlacement, LargerDialogAndNegativeHalvesTruncateTowardZero)
{
    // (100 - 201) / 2 = -50 (truncated), not -51.
    EXPECT_EQ(FormPozTopLeft(QRect(0, 0, 201, 101), QRect(10, 20, 100, 50), fp_Center), QPoint(10 - 50, 20 - 25));
    // Against itself the dialog stays where it is.
    const QRect d(40, 60, 120, 80);
    EXPECT_EQ(FormPozTopLeft(d, d, fp_Center), d.topLeft());
}

// Windows of one kind (two devices' trend windows) never open exactly over
// each other: the next one steps right and down, and starts again at the
// screen's top-left corner when it would leave the screen.
TEST(FormPozPlacement, CascadedWindowsStepOffThoseStandingOpen)
{
    // From (233, 70) one step gives (265, 102) and the bottom edge 702; a second gives (297, 134)
    // and 734. Both still fit the height of 740.
    const QRect available(0, 0, 1366, 740);
    const QRect place(233, 70, 900, 600);
    const QPoint step(32, 32);
    EXPECT_EQ(CascadedWindowGeometry(place, {}, available, step), place) << "alone: where it was placed";
    EXPECT_EQ(CascadedWindowGeometry(place, { { 10, 10 } }, available, step), place) << "nothing there";
    EXPECT_EQ(CascadedWindowGeometry(place, { place.topLeft() }, available, step).topLeft(), QPoint(265, 102));
    // The first window stands (3, -2) away from the place and still blocks it, and the first step
    // lands on the second window, so two steps are needed.
    EXPECT_EQ(CascadedWindowGeometry(place, { place.topLeft() + QPoint(3, -2), { 265, 102 } }, available, step).topLeft(),
              QPoint(297, 134))
        << "a few pixels off still counts as the same place";
    // No room further down: again from the top-left corner, a step further right each round.
    const QRect low(233, 130, 900, 600);
    // One step down would put the bottom edge at 162 + 600 = 762, past 740. The first place of the
    // new round is (32, 0); when that is taken too, the usual step leads on to (64, 32).
    EXPECT_EQ(CascadedWindowGeometry(low, { low.topLeft() }, available, step).topLeft(), QPoint(32, 0));
    EXPECT_EQ(CascadedWindowGeometry(low, { low.topLeft(), { 32, 0 } }, available, step).topLeft(), QPoint(64, 32));
    // Wider than the screen: it stays where it was placed.
    const QRect wide(0, 0, 1400, 600);
    EXPECT_EQ(CascadedWindowGeometry(wide, { wide.topLeft() }, available, step), wide);
}

// Number and Text are the expected results. A refused entry must give 0 and an empty text, so that
// no caller gets half of a bad entry.
struct TEntryCase {
    const char* Entry;
    bool NumberMode;
    TDevicePasswordSyntax Error;
    uint16_t Number;
    const char* Text;
};

// Centring adds half the free room to the available area's own corner: (1366 - 1100) / 2 = 133
// across, and below the top panel 24 + (720 - 400) / 2 = 184 down. A window too large is first cut
// to 1366 - 16 by 768 - 48 and then centred, which gives (8, 24).
TEST(FormPozPlacement, WindowsOpenCentredAtTheirDefaultSizeWithinTheScreen)
{
    struct Case {
        QSize wanted;
        QRect available;
        QRect expected;
    };
    const Case cases[] = {
        {{1100, 700}, {0, 0, 1366, 768}, {133, 34, 1100, 700}},
        {{500, 400}, {0, 24, 1366, 720}, {433, 184, 500, 400}},        // below a top panel
        {{1400, 900}, {0, 0, 1366, 768}, {8, 24, 1350, 720}},           // room left for the frame and title bar
        {{800, 600}, {1366, 0, 1920, 1080}, {1366 + 560, 240, 800, 600}}, // a second screen
    };
    for (const Case& c : cases)
        EXPECT_EQ(DefaultWindowGeometry(c.wanted, c.available), c.expected) << c.wanted.width() << "x" << c.wanted.height();
}

// In number mode one to four digits are taken and the text is filled up to four, so "42" and
// "0042" are the same password. In letter mode the text becomes capitals. A letter outside E, R
// and U is reported here as dps_LetterLength, unlike in the check of a new password.
TEST(DevicePasswordRules, UnlockEntryTable)
{
    const TEntryCase cases[] = {
        {"1234", true, dps_Ok, 1234, "1234"},
        {"0042", true, dps_Ok, 42, "0042"},
        {"42", true, dps_Ok, 42, "0042"},
        {"0", true, dps_Ok, 0, "0000"},
        {"9999", true, dps_Ok, 9999, "9999"},
        {"", true, dps_NotNumber, 0, ""},
        {"12345", true, dps_NotNumber, 0, ""},
        {"-1", true, dps_NotNumber, 0, ""},   // a sign is no digit: never wraps to 65535
        {"+12", true, dps_NotNumber, 0, ""},
        {" 12", true, dps_NotNumber, 0, ""},
        {"12 ", true, dps_NotNumber, 0, ""},
        {"1A", true, dps_NotNumber, 0, ""},
        {"$1F", true, dps_NotNumber, 0, ""},  // no hexadecimal either
        {"EEERRRUUU", false, dps_Ok, 0, "EEERRRUUU"},
        {"eruERUeru", false, dps_Ok, 0, "ERUERUERU"},
        {"EEERRRUU", false, dps_LetterLength, 0, ""},
        {"EEERRRUUX", false, dps_LetterLength, 0, ""},
        {"", false, dps_LetterLength, 0, ""},
    };
    for (const TEntryCase& c : cases) {
        // All three results are compared in refused rows too, so an error that still carries a
        // number or text fails.
        const TDevicePasswordCheck r = CheckDevicePasswordEntry(QString::fromUtf8(c.Entry), c.NumberMode);
        EXPECT_EQ(r.Error, c.Error) << c.Entry;
        EXPECT_EQ(r.Number, c.Number) << c.Entry;
        EXPECT_EQ(r.Text, QString::fromUtf8(c.Text)) << c.Entry;
    }
}

// Both entries are kept as typed, because the check has to compare them before the text is filled
// up or turned into capitals.
struct TNewCase {
    const char* First;
    const char* Second;
    bool NumberMode;
    TDevicePasswordSyntax Error;
    uint16_t Number;
    const char* Text;
};

// An empty entry is reported before a mismatch: "" against "12" is dps_FirstEmpty. The errors are
// finer than when unlocking: "12345" gives dps_NumberTooLong and "EEERRRUUA" gives
// dps_NotERULetter, where the unlock check answers dps_NotNumber and dps_LetterLength.
TEST(DevicePasswordRules, NewPasswordTypedTwiceTable)
{
    const TNewCase cases[] = {
        {"7", "7", true, dps_Ok, 7, "0007"},
        {"0815", "0815", true, dps_Ok, 815, "0815"},
        {"", "12", true, dps_FirstEmpty, 0, ""},
        {"", "", true, dps_FirstEmpty, 0, ""},
        {"12", "", true, dps_SecondEmpty, 0, ""},
        {"12", "13", true, dps_Mismatch, 0, ""},
        {"012", "12", true, dps_Mismatch, 0, ""}, // the texts are compared, not the numbers
        {"12345", "12345", true, dps_NumberTooLong, 0, ""},
        {"12A", "12A", true, dps_NotNumber, 0, ""},
        {"-1", "-1", true, dps_NotNumber, 0, ""},
        {"+1", "+1", true, dps_NotNumber, 0, ""},
        {"1 2", "1 2", true, dps_NotNumber, 0, ""},
        {"eeerrruuu", "eeerrruuu", false, dps_Ok, 0, "EEERRRUUU"},
        {"EEERRRUU", "EEERRRUU", false, dps_LetterLength, 0, ""},
        {"EEERRRUUA", "EEERRRUUA", false, dps_NotERULetter, 0, ""},
        {"EEERRRUUU", "EEERRRUUE", false, dps_Mismatch, 0, ""},
        {"", "EEERRRUUU", false, dps_FirstEmpty, 0, ""},
    };
    for (const TNewCase& c : cases) {
        const TDevicePasswordCheck r = CheckNewDevicePassword(QString::fromUtf8(c.First), QString::fromUtf8(c.Second), c.NumberMode);
        EXPECT_EQ(r.Error, c.Error) << c.First << " / " << c.Second;
        EXPECT_EQ(r.Number, c.Number) << c.First;
        EXPECT_EQ(r.Text, QString::fromUtf8(c.Text)) << c.First;
    }
}

TEST(DevicePasswordRules, WarningTexts)
{
    EXPECT_TRUE(DevicePasswordSyntaxText(dps_Ok).isEmpty());
    EXPECT_EQ(DevicePasswordSyntaxText(dps_NotNumber),
              QStringLiteral("Wrong password input!\r\nThe password can only: be a number between 0000-9999!"));
    // The two empty cases keep separate codes but share one text, so the user reads the same
    // message for either field.
    EXPECT_EQ(DevicePasswordSyntaxText(dps_FirstEmpty), DevicePasswordSyntaxText(dps_SecondEmpty));
    EXPECT_EQ(DevicePasswordSyntaxText(dps_NumberTooLong), QStringLiteral("Wrong password input!\r\nThe password length is max 4!"));
    EXPECT_EQ(DevicePasswordMaxLength(true), 4);
    EXPECT_EQ(DevicePasswordMaxLength(false), 9);
}

// Each occurrence of the placeholder is replaced, not just the first. 3725 seconds are 1 * 3600 +
// 2 * 60 + 5, so 1:02:05; minutes and seconds have two digits, hours as many as they need.
TEST(TimeOutMessageText, PlaceholderFilledOrRemoved)
{
    const QString msg = QStringLiteral("Wait <REMANING_TIME> more, then <REMANING_TIME>.");
    EXPECT_EQ(FillRemainingTime(msg, 5, true), QStringLiteral("Wait 0:00:05 more, then 0:00:05."));
    EXPECT_EQ(FillRemainingTime(msg, 3725, true), QStringLiteral("Wait 1:02:05 more, then 1:02:05."));
    // Only the placeholder itself goes; the blanks around it stay, which leaves two in a row after
    // "Wait".
    EXPECT_EQ(FillRemainingTime(msg, 5, false), QStringLiteral("Wait  more, then ."));
    // Case-sensitive: a look-alike stays.
    EXPECT_EQ(FillRemainingTime(QStringLiteral("a <remaning_time>"), 5, true), QStringLiteral("a <remaning_time>"));
    EXPECT_EQ(FillRemainingTime(QStringLiteral("plain"), 5, true), QStringLiteral("plain"));
    EXPECT_EQ(RemainingTimeText(0), QStringLiteral("0:00:00"));
    EXPECT_EQ(RemainingTimeText(36000 + 59), QStringLiteral("10:00:59"));
}

// Tick takes one second off and returns true once none is left: 3 gives false, false, true.
// Starting at 0 ends with the first tick. The same object is started twice, so Start must clear
// what the earlier run left.
TEST(TimeOutMessageText, CountDownEndsAfterItsSecondsAndZeroAfterOneTick)
{
    TTimeOutCountDown c;
    c.Start(3);
    EXPECT_FALSE(c.Tick());
    EXPECT_EQ(c.Remaining(), 2);
    EXPECT_FALSE(c.Tick());
    EXPECT_TRUE(c.Tick());
    EXPECT_EQ(c.Remaining(), 0);
    c.Start(0);
    EXPECT_TRUE(c.Tick());
}

// The first day of 1900 is still inside the range and the first day of 2100 is outside. A date
// outside it, or an invalid one, is replaced by today, while the text function shows an invalid
// date as empty.
TEST(DevIdentityValues, DateRangeAndTexts)
{
    const QDate today(2026, 12, 14);
    EXPECT_EQ(DevIdentDateOrToday(QDate(2001, 2, 3), today), QDate(2001, 2, 3));
    EXPECT_EQ(DevIdentDateOrToday(QDate(1900, 1, 1), today), QDate(1900, 1, 1));
    EXPECT_EQ(DevIdentDateOrToday(QDate(1899, 12, 31), today), today);
    EXPECT_EQ(DevIdentDateOrToday(QDate(2100, 1, 1), today), today);
    EXPECT_EQ(DevIdentDateOrToday(QDate(), today), today);
    EXPECT_EQ(DeviceInfoDateText(QDate(), QLocale::c()), QString());
    EXPECT_FALSE(DeviceInfoDateText(QDate(2024, 3, 9), QLocale::c()).isEmpty());
}

// A device's date reads the same on both identity pages and in the node list:
// the locale's short form with a four-digit year, which reads back as the
// very date for every year of the range (a two-digit year cannot tell 1924
// from 2024).
TEST(DevIdentityValues, TheDateFormIsTheLocalesShortFormWithAFourDigitYear)
{
    const struct {
        const char* locale;
        const char* format;
        const char* newYear2024;
    } cases[] = {
        {"de_DE", "dd.MM.yyyy", "01.01.2024"},
        {"en_US", "M/d/yyyy", "1/1/2024"},
        {"hu_HU", "yyyy. MM. dd.", "2024. 01. 01."},
        {"ko_KR", "yyyy. M. d.", "2024. 1. 1."},
        {"en_GB", "dd/MM/yyyy", "01/01/2024"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.locale);
        const QLocale locale(QString::fromLatin1(c.locale));
        EXPECT_EQ(DevIdentDateFormat(locale), QString::fromLatin1(c.format));
        EXPECT_EQ(DeviceInfoDateText(QDate(2024, 1, 1), locale), QString::fromLatin1(c.newYear2024));
        // The ends of the range and a leap day in each century are written and read back with the
        // same format.
        for (const QDate& date : {DevIdentDateMinimum(), QDate(1924, 2, 29), QDate(2024, 2, 29), DevIdentDateMaximum()})
            EXPECT_EQ(locale.toDate(DeviceInfoDateText(date, locale), DevIdentDateFormat(locale)), date)
                << date.toString(Qt::ISODate).toStdString();
    }
    // Quoted text stays as it is; a year of any width becomes four digits.
    EXPECT_EQ(FourDigitYearFormat(QStringLiteral("d 'yy' MM y")), QStringLiteral("d 'yy' MM yyyy"));
    EXPECT_EQ(FourDigitYearFormat(QStringLiteral("yyyy-MM-dd")), QStringLiteral("yyyy-MM-dd"));
    // A doubled quote inside quoted text is a literal quote and does not end the quoting, so the
    // year before it is widened and 'o''clock' stays.
    EXPECT_EQ(FourDigitYearFormat(QStringLiteral("dd.MM.yy 'o''clock'")), QStringLiteral("dd.MM.yyyy 'o''clock'"));
}

} // namespace
