// Every saver of the program on a disk that fills up while it writes: the save
// fails and the old file stays byte-identical. The injected failures run
// everywhere; the real small file system runs where the test may mount one.
#include "core/SafeFileSave.h"

#include "ChildProcessRun.h"
#include "FilesTestSupport.h"
#include "SaverWorld.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <cerrno>
#include <cstring>
#include <functional>
#include <sys/mount.h>
#include <unistd.h>

using namespace filestest;
using fulldisk::TSaverCase;
using fulldisk::TSaverWorld;

namespace {

const QByteArray kOldBytes = QByteArrayLiteral("old file: must survive a failed save\n");

QStringList FolderEntries(const QString& folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System);
}

TEST(FullDiskSave, EverySaverWorksOnAHealthyDisk)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    TSaverWorld world;
    ASSERT_TRUE(world.modelOk);
    for (const TSaverCase& c : world.Cases()) {
        SCOPED_TRACE(c.name);
        const QString path = dir.filePath(QLatin1String(c.fileName));
        ASSERT_NO_FATAL_FAILURE(WriteBytes(path, kOldBytes));
        EXPECT_TRUE(c.Save(path));
        const QByteArray now = FileBytes(path);
        EXPECT_FALSE(now.isEmpty());
        EXPECT_NE(now, kOldBytes);
    }
}

// A write, the final flush, fsync or the rename fails: nothing is replaced and
// no temporary file is left behind.
TEST(FullDiskSave, InjectedFailureAtEveryStageKeepsTheOldFile)
{
    TSaverWorld world;
    ASSERT_TRUE(world.modelOk);
    const TSafeSaveStage stages[] = { TSafeSaveStage::Open, TSafeSaveStage::Write, TSafeSaveStage::Flush,
                                      TSafeSaveStage::Sync, TSafeSaveStage::Commit };
    for (const TSafeSaveStage stage : stages) {
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        for (const TSaverCase& c : world.Cases()) {
            SCOPED_TRACE(testing::Message() << c.name << ", stage " << int(stage));
            const QString path = dir.filePath(QLatin1String(c.fileName));
            ASSERT_NO_FATAL_FAILURE(WriteBytes(path, kOldBytes));
            const QStringList before = FolderEntries(dir.path());
            {
                const TSafeSaveFailureScope full(stage);
                EXPECT_FALSE(c.Save(path));
            }
            EXPECT_EQ(FileBytes(path), kOldBytes);
            EXPECT_EQ(FolderEntries(dir.path()), before);
        }
    }
}

// Each stage strikes at its own point of the save: before the temporary file
// exists, before its first byte, halfway through the data (the disk filling
// as the last of it goes out), with all of it written (fsync), and once it is
// closed. The old file stays, no temporary is left, and the reason is named.
TEST(FullDiskSave, EachStageStrikesAtItsOwnPoint)
{
    const QByteArray bytes(4000, 'x');
    const struct {
        TSafeSaveStage stage;
        qint64 held; // what the temporary file held when the save failed
    } cases[] = {
        { TSafeSaveStage::Open, 0 },
        { TSafeSaveStage::Write, 0 },
        { TSafeSaveStage::Flush, bytes.size() / 2 },
        { TSafeSaveStage::Sync, bytes.size() },
        { TSafeSaveStage::Commit, 0 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.stage));
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        const QString path = dir.filePath(QStringLiteral("stage.bin"));
        ASSERT_NO_FATAL_FAILURE(WriteBytes(path, kOldBytes));
        QString error;
        const TSafeSaveFailureScope full(c.stage);
        EXPECT_EQ(full.BytesHeldWhenStruck(), -1);
        EXPECT_FALSE(SaveFileSafely(path, bytes, &error));
        EXPECT_EQ(full.BytesHeldWhenStruck(), c.held);
        EXPECT_TRUE(error.contains(path) && error.contains(SystemErrorText(ENOSPC))) << error.toStdString();
        EXPECT_EQ(FileBytes(path), kOldBytes);
        EXPECT_EQ(FolderEntries(dir.path()), QStringList { QStringLiteral("stage.bin") });
    }
    // Without a scope nothing strikes.
    const TSafeSaveFailureScope none(TSafeSaveStage::None);
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    EXPECT_TRUE(SaveFileSafely(dir.filePath(QStringLiteral("ok.bin")), bytes));
    EXPECT_EQ(none.BytesHeldWhenStruck(), -1);
}

// Every saver's failure names the file and the system's reason, on a full
// disk and in a folder the user may not write (run as a second user).
TEST(FullDiskSave, EverySaverNamesTheFileAndTheReason)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    TSaverWorld world;
    ASSERT_TRUE(world.modelOk);
    std::vector<TSaverCase> savers = world.Cases();
    for (const TSaverCase& c : savers) {
        SCOPED_TRACE(c.name);
        const QString path = dir.filePath(QLatin1String(c.fileName));
        ASSERT_NO_FATAL_FAILURE(WriteBytes(path, kOldBytes));
        const TSafeSaveFailureScope full(TSafeSaveStage::Write);
        EXPECT_FALSE(c.Save(path));
        EXPECT_TRUE(c.LastError().contains(path) && c.LastError().contains(SystemErrorText(ENOSPC)))
            << c.LastError().toStdString();
    }
    if (::geteuid() != 0)
        GTEST_SKIP() << "a folder root may not write needs a second user (setresuid, as root); the full disk ran";
    // Ours to read, not to write: the files are new there.
    const QString locked = dir.filePath(QStringLiteral("locked"));
    ASSERT_TRUE(QDir().mkdir(locked));
    ASSERT_EQ(::chmod(QFile::encodeName(dir.path()).constData(), 0755), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(locked).constData(), 0755), 0);
    childrun::TChildResult r;
    const QList<childrun::TSaveReport> reports = childrun::RunSavesInChild(
        { long(childrun::kSaverUid), long(childrun::kSaverGid) }, savers,
        [&](const TSaverCase& c) { return QDir(locked).filePath(QLatin1String(c.fileName)); }, r);
    ASSERT_TRUE(r.Exited && r.ExitCode == 0) << childrun::Describe(r);
    ASSERT_EQ(reports.size(), qsizetype(savers.size()));
    for (const childrun::TSaveReport& report : reports) {
        SCOPED_TRACE(report.Name.toStdString());
        EXPECT_FALSE(report.Saved);
        EXPECT_TRUE(report.Error.contains(locked) && report.Error.contains(SystemErrorText(EACCES)))
            << report.Error.toStdString();
    }
    EXPECT_EQ(FolderEntries(locked), QStringList());
}

TEST(FullDiskSave, FailedSaverReportsTheWriteError)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    TSaverWorld world;
    const QString path = dir.filePath(QStringLiteral("p.par"));
    ASSERT_NO_FATAL_FAILURE(WriteBytes(path, kOldBytes));
    const TSafeSaveFailureScope full(TSafeSaveStage::Flush);
    EXPECT_EQ(world.paramSaver.SaveToFile(path, true), 0);
    EXPECT_EQ(world.paramSaver.LastErrorCodeATSave(), slerr::WriteFailed);

    TIniFile ini(dir.filePath(QStringLiteral("s.ini")));
    ini.WriteString(QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C"));
    EXPECT_FALSE(ini.UpdateFile());
    EXPECT_FALSE(ini.ErrorString().isEmpty());
}

// A small tmpfs filled to the last block: the write of a file smaller than the
// write buffer fails only at the final flush.
class SmallFullFileSystem : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        mountPoint = dir.filePath(QStringLiteral("fs"));
        ASSERT_TRUE(QDir().mkpath(mountPoint));
        if (::geteuid() != 0)
            GTEST_SKIP() << "mounting a small file system needs root; the injected failures cover the savers";
        if (::mount("tarvo-test", QFile::encodeName(mountPoint).constData(), "tmpfs", 0, "size=256k") != 0)
            GTEST_SKIP() << "cannot mount a tmpfs here (" << std::strerror(errno) << ")";
        mounted = true;
    }
    void TearDown() override
    {
        if (mounted)
            ::umount2(QFile::encodeName(mountPoint).constData(), MNT_DETACH);
    }
    // Fills every free block with one filler file.
    void FillUp()
    {
        QFile filler(QDir(mountPoint).filePath(QStringLiteral("filler")));
        ASSERT_TRUE(filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
        const QByteArray block(4096, 'x');
        while (filler.write(block) == block.size()) {
        }
        const QByteArray byte(1, 'x');
        while (filler.write(byte) == 1) {
        }
    }

    QTemporaryDir dir;
    QString mountPoint;
    bool mounted = false;
};

TEST_F(SmallFullFileSystem, EverySaverFailsAndKeepsTheOldFile)
{
    TSaverWorld world;
    ASSERT_TRUE(world.modelOk);
    const std::vector<TSaverCase> cases = world.Cases();
    for (const TSaverCase& c : cases) {
        const QString path = QDir(mountPoint).filePath(QLatin1String(c.fileName));
        ASSERT_NO_FATAL_FAILURE(WriteBytes(path, kOldBytes));
        ASSERT_EQ(FileBytes(path), kOldBytes) << c.name;
    }
    ASSERT_NO_FATAL_FAILURE(FillUp());
    for (const TSaverCase& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = QDir(mountPoint).filePath(QLatin1String(c.fileName));
        EXPECT_FALSE(c.Save(path));
        EXPECT_EQ(FileBytes(path), kOldBytes);
    }
}

// The log appended to as rows arrive: once the disk is full the file ends
// with the last whole row (CR LF), appending stops and the log says so.
TEST_F(SmallFullFileSystem, TheLogAppendStopsAtTheLastWholeRow)
{
    const QString path = QDir(mountPoint).filePath(QStringLiteral("att.log"));
    TComLog log;
    QString why;
    log.OnAutoAppendStopped = [&](const QString&, const QString& text) { why = text; };
    ASSERT_TRUE(log.OpenAutoAppendFile(path, true));
    ASSERT_NO_FATAL_FAILURE(FillUp());
    const QString row = QString(300, QLatin1Char('r'));
    for (int i = 0; i < 100000 && log.AutoAppendToFileModeOn(); ++i)
        log.Add_Log(QStringLiteral("SYS"), row, LogClass_AutoByClassName);
    EXPECT_FALSE(log.AutoAppendToFileModeOn());
    EXPECT_EQ(why, SystemErrorText(ENOSPC));
    const QByteArray data = FileBytes(path);
    EXPECT_TRUE(data.endsWith("\r\n"));
    EXPECT_EQ(data.count("\r\n"), data.count(row.toLatin1()) + 1) << "the header and whole rows only";
}

} // namespace
