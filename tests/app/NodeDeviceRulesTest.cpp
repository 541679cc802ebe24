/*
 * Tests two rules of the device and log windows: when saving a device must read it again first,
 * and how system messages get into a log that is not shown.
 */
#include "app/NodeDeviceWindowsGlue.h"
#include "app/SystemLogRows.h"

#include <gtest/gtest.h>

namespace {

TEST(NodeDeviceRules, SaveReReadsUnlessTheSameDeviceWasReadAtMostTenSecondsAgo)
{
    const QDateTime t0(QDate(2026, 3, 1), QTime(12, 0, 0));
    struct Case {
        bool refresh;
        QDateTime last;
        // lastRow is the device read last, -1 for none; row is the one being saved.
        int lastRow, row;
        qint64 afterMs;
        bool reRead;
    };
    const Case cases[] = {
        {true, QDateTime(), -1, 0, 0, true},   // never read
        {true, t0, 0, 0, 0, false},
        {true, t0, 0, 0, 10000, false},        // exactly 10 s: still fresh
        {true, t0, 0, 0, 10001, true},
        {true, t0, 1, 0, 1000, true},          // another device
        {true, t0, 0, 0, -5000, true},         // the clock went back
        {false, QDateTime(), -1, 0, 0, false}, // no re-read wanted
    };
    // The time of saving is t0 plus afterMs: 10000 ms still counts as fresh, 10001 ms does not,
    // and a negative age forces a new read.
    for (const Case& c : cases)
        EXPECT_EQ(TNodeDeviceWindowsGlue::SaveNeedsReRead(c.refresh, c.last, c.lastRow, c.row, t0.addMSecs(c.afterMs)), c.reRead)
            << c.refresh << " " << c.lastRow << " " << c.row << " " << c.afterMs;
}

TEST(SystemLogRows, RowsArriveWhileTheLogIsHiddenAndItStaysHidden)
{
    TComLog log(-1, false);
    log.Add_Log(QStringLiteral("SYS"), QStringLiteral("dropped"), LogClass_AutoByClassName);
    EXPECT_TRUE(log.ComRows().empty()) << "an ordinary hidden log records nothing";
    // The same hidden log that dropped the ordinary row takes this one.
    AddSystemLogRow(&log, QStringLiteral("SYS"), QStringLiteral("kept"));
    AddSystemLogRow(&log, QStringLiteral("ERR"), QStringLiteral("failed"));
    ASSERT_EQ(log.ComRows().size(), 2u);
    EXPECT_EQ(log.ComRows().front().Message, QStringLiteral("kept"));
    // The ERR row is counted among all rows and among the errors.
    EXPECT_EQ(log.ErrorRows().size(), 1u);
    EXPECT_FALSE(log.Visible());
    log.SetVisible(true);
    AddSystemLogRow(&log, QStringLiteral("SYS"), QStringLiteral("shown"));
    EXPECT_TRUE(log.Visible());
    EXPECT_EQ(log.ComRows().size(), 3u);
    // A null log is accepted, and the row is dropped.
    AddSystemLogRow(nullptr, QStringLiteral("SYS"), QStringLiteral("nowhere"));
}

} // namespace
