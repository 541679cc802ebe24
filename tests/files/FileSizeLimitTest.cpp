// Under a file-size limit (ulimit -f, RLIMIT_FSIZE) a write past it raises
// SIGXFSZ, which ends a program that does not ignore it in the middle of a
// save. The program and the tests ignore it at start, so the write fails with
// EFBIG and takes the way of a full disk: the save fails with its reason, the
// old file stays, no temporary file is left, and the log's append file ends
// with its last whole row. Each case runs in a child process that sets the
// limit, as the shell would.
#include "comm/ComLog.h"
#include "core/SafeFileSave.h"
#include "devices/HARTZorKR610.h"

#include "ChildProcessRun.h"
#include "FilesTestSupport.h"
#include "SaverWorld.h"

#include <QDir>
#include <cerrno>

using namespace filestest;
using namespace childrun;
using fulldisk::TSaverCase;
using fulldisk::TSaverWorld;

namespace fsizelimit {

const QByteArray kOldBytes = QByteArrayLiteral("old file: must survive a save past the file-size limit\n");

QStringList Temporaries(const QString& folder)
{
    return QDir(folder).entryList({ QStringLiteral("*.tarvo2-save-*") }, QDir::Files | QDir::Hidden | QDir::System);
}

// `ulimit -f 0`: not a byte may be written. Every saver fails with the limit
// as its reason.
TEST(FileSizeLimit, EverySaverFailsWithTheReasonAndKeepsTheOldFile)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    TSaverWorld world;
    ASSERT_TRUE(world.modelOk);
    std::vector<TSaverCase> savers = world.Cases();
    for (const TSaverCase& s : savers)
        ASSERT_NO_FATAL_FAILURE(WriteBytes(dir.filePath(QLatin1String(s.fileName)), kOldBytes));
    TChildSetup limit;
    limit.FileSizeLimit = 0;
    TChildResult r;
    const QList<TSaveReport> reports = RunSavesInChild(
        limit, savers, [&](const TSaverCase& s) { return dir.filePath(QLatin1String(s.fileName)); }, r);
    ASSERT_TRUE(r.Exited && r.ExitCode == 0) << Describe(r) << " (SIGXFSZ is " << SIGXFSZ << ")";
    ASSERT_EQ(reports.size(), qsizetype(savers.size()));
    for (size_t i = 0; i < savers.size(); ++i) {
        SCOPED_TRACE(savers[i].name);
        const QString path = dir.filePath(QLatin1String(savers[i].fileName));
        EXPECT_FALSE(reports[qsizetype(i)].Saved);
        EXPECT_EQ(FileBytes(path), kOldBytes);
        const QString& why = reports[qsizetype(i)].Error;
        EXPECT_TRUE(why.contains(path) && why.contains(SystemErrorText(EFBIG))) << why.toStdString();
    }
    EXPECT_EQ(Temporaries(dir.path()), QStringList());
}

// The log appended to as rows arrive meets the limit in the middle of a row:
// the row is taken back, appending stops and says why.
TEST(FileSizeLimit, TheLogAppendStopsAtTheLastWholeRow)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("att.log"));
    const QString row = QString(40, QLatin1Char('r'));
    constexpr long kLimit = 1000;
    TChildSetup limit;
    limit.FileSizeLimit = kLimit;
    const TChildResult r = RunInChild(limit, [&] {
        TComLog log;
        QString why = QStringLiteral("appending never stopped");
        log.OnAutoAppendStopped = [&](const QString&, const QString& text) { why = text; };
        if (!log.OpenAutoAppendFile(path, true))
            return QByteArray("not opened");
        for (int i = 0; i < 1000 && log.AutoAppendToFileModeOn(); ++i)
            log.Add_Log(QStringLiteral("SYS"), row, LogClass_AutoByClassName);
        return why.toUtf8();
    });
    ASSERT_TRUE(r.Exited && r.ExitCode == 0) << Describe(r);
    EXPECT_EQ(QString::fromUtf8(r.Out), SystemErrorText(EFBIG));
    const QByteArray data = FileBytes(path);
    EXPECT_LE(data.size(), kLimit);
    EXPECT_GT(data.size(), kLimit - 100) << "rows were written up to the limit";
    EXPECT_TRUE(data.endsWith("\r\n"));
    EXPECT_EQ(data.count("\r\n"), data.count(row.toLatin1()) + 1) << "the header and whole rows only";
}

// The KR610's copy of an echo CSV with its distances meets the limit: the
// echo is loaded, the copy is not left half written, and the message names
// the copy and the limit (not "Unknown error").
TEST(FileSizeLimit, TheKR610EchoCopySaysTheLimit)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString echo = dir.filePath(QStringLiteral("echo.csv"));
    ASSERT_NO_FATAL_FAILURE(WriteBytes(echo, "Index;AD\r\n1;100\r\n2;200\r\n"));
    TChildSetup limit;
    limit.FileSizeLimit = 10;
    const TChildResult r = RunInChild(limit, [&] {
        THART_ZorKR610 engine;
        const TEchoCsvLoadReport report = engine.LoadEchoFromCsvFile(echo, 20, 0.01, 0.5);
        return QByteArray::number(int(report.Result)) + '\n' + report.ErrorText.toUtf8();
    });
    ASSERT_TRUE(r.Exited && r.ExitCode == 0) << Describe(r);
    EXPECT_TRUE(r.Out.startsWith(QByteArray::number(int(TEchoCsvLoadResult::ecl_OutputNotWritten)) + '\n'))
        << r.Out.constData();
    const QString why = QString::fromUtf8(r.Out);
    EXPECT_TRUE(why.contains(QStringLiteral("new_echo.csv.csv")) && why.contains(SystemErrorText(EFBIG)))
        << why.toStdString();
    EXPECT_EQ(QDir(dir.path()).entryList({ QStringLiteral("new_*") }, QDir::Files), QStringList());
}

} // namespace fsizelimit
