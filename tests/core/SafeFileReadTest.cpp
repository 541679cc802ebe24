// The one open of our readers. What the user picked is refused at once when
// it is no plain file (a named pipe, also one a writer holds open, a folder,
// a socket, a device), when it is larger than the form's limit, or when it is
// missing or not the user's to read, each with the file and the reason; a
// plain file is read whole. Each case runs in a child process, so a reader
// that waited on a pipe would fail the test instead of hanging it.
#include "core/SafeFileRead.h"

#include "common/PlantedEntries.h"
#include "files/ChildProcessRun.h"

#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstring>
#include <fcntl.h>
#include <functional>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

using namespace childrun;
using testsupport::PlantSocket;

namespace {

QByteArray Native(const QString& path)
{
    return QFile::encodeName(path);
}

bool WriteFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}


constexpr qint64 kLimit = 1024 * 1024;

struct TReadCase {
    const char* name;
    std::function<bool(const QString& path)> plant;
    TFileReadRefusal refusal;
    const char* reason; // a word of the text, besides the file
    bool asOtherUser = false;
};

std::vector<TReadCase> ReadCases()
{
    return {
        { "a named pipe", [](const QString& p) { return ::mkfifo(Native(p).constData(), 0666) == 0; },
          TFileReadRefusal::NotPlainFile, "a named pipe, not a plain file" },
        { "a folder", [](const QString& p) { return QDir().mkdir(p); }, TFileReadRefusal::NotPlainFile,
          "a folder, not a plain file" },
        { "a socket", PlantSocket, TFileReadRefusal::NotPlainFile, "a socket, not a plain file" },
        { "a device (a link to /dev/zero)", [](const QString& p) { return QFile::link(QStringLiteral("/dev/zero"), p); },
          TFileReadRefusal::NotPlainFile, "a device, not a plain file" },
        { "a terminal (a link to /dev/tty)", [](const QString& p) { return QFile::link(QStringLiteral("/dev/tty"), p); },
          TFileReadRefusal::NotPlainFile, "a device, not a plain file" },
        { "a file larger than the limit",
          [](const QString& p) { QFile f(p); return f.open(QIODevice::WriteOnly) && f.resize(kLimit + 1); },
          TFileReadRefusal::TooLarge, "larger than 1 MB" },
        { "nothing", [](const QString&) { return true; }, TFileReadRefusal::Missing, "does not exist" },
        { "a link to nothing", [](const QString& p) { return QFile::link(p + QStringLiteral(".gone"), p); },
          TFileReadRefusal::Missing, "does not exist" },
        { "another user's file not open to others",
          [](const QString& p) { return WriteFile(p, "secret") && ::chmod(Native(p).constData(), 0600) == 0; },
          TFileReadRefusal::Failed, "no permission", true },
    };
}

TEST(SafeFileRead, RefusesAtOnceWhatIsNoPlainFileOfItsSize)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ASSERT_EQ(::chmod(Native(dir.path()).constData(), 0755), 0);
    bool skipped = false;
    int n = 0;
    for (const TReadCase& c : ReadCases()) {
        SCOPED_TRACE(c.name);
        if (c.asOtherUser && ::geteuid() != 0) {
            skipped = true;
            continue;
        }
        const QString path = dir.filePath(QStringLiteral("case%1.dat").arg(++n));
        ASSERT_TRUE(c.plant(path)) << std::strerror(errno);
        TChildSetup setup;
        if (c.asOtherUser)
            setup = { long(kSaverUid), long(kSaverGid) };
        QElapsedTimer clock;
        clock.start();
        const TChildResult r = RunInChild(setup, [&] {
            QByteArray bytes;
            QString why;
            const TFileReadRefusal refusal = ReadFileWhole(path, kLimit, bytes, &why);
            return QByteArray::number(int(refusal)) + '\n' + QByteArray::number(bytes.size()) + '\n' + why.toUtf8();
        }, 30);
        ASSERT_TRUE(r.Exited && r.ExitCode == 0) << Describe(r);
        EXPECT_LT(clock.elapsed(), 10000) << "refused at once, never waited on";
        const QList<QByteArray> out = r.Out.split('\n');
        ASSERT_EQ(out.size(), 3) << r.Out.constData();
        EXPECT_EQ(out[0].toInt(), int(c.refusal));
        EXPECT_EQ(out[1], "0") << "nothing is handed out";
        const QString why = QString::fromUtf8(out[2]);
        EXPECT_TRUE(why.contains(QDir::toNativeSeparators(path)) && why.contains(QLatin1String(c.reason)))
            << why.toStdString();
    }
    if (skipped)
        GTEST_SKIP() << "the other user's case needs root (setresuid); the others ran";
}

// A named pipe with a writer that holds it open would hand out what it is
// given; a device would hand out without end: neither is read.
TEST(SafeFileRead, APipeWithAWriterIsNotReadEither)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("pipe.dat"));
    ASSERT_EQ(::mkfifo(Native(path).constData(), 0666), 0);
    const int reader = ::open(Native(path).constData(), O_RDONLY | O_NONBLOCK);
    const int writer = ::open(Native(path).constData(), O_WRONLY | O_NONBLOCK);
    ASSERT_GE(writer, 0);
    ASSERT_EQ(::write(writer, "<junk/>\n", 8), 8);
    QByteArray bytes;
    QString why;
    EXPECT_EQ(ReadFileWhole(path, kLimit, bytes, &why), TFileReadRefusal::NotPlainFile);
    QFile file;
    EXPECT_EQ(OpenFileToRead(file, path, kLimit, &why), TFileReadRefusal::NotPlainFile);
    EXPECT_FALSE(file.isOpen());
    char left[16] = {};
    EXPECT_EQ(::read(reader, left, sizeof left), 8) << "the pipe keeps what was written into it";
    ::close(writer);
    ::close(reader);
}

// Reading takes no more memory than the file: a limit that lets through a
// 1 GiB file would need it all, and the limit refuses it before a byte.
TEST(SafeFileRead, AFileLargerThanTheLimitCostsNoMemory)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("huge.xml"));
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_TRUE(f.resize(qint64(1) << 30));
    }
    TChildSetup setup;
    setup.AddressSpaceLimit = 1L << 30;
    const TChildResult r = RunInChild(setup, [&] {
        QByteArray bytes;
        QString why;
        const TFileReadRefusal refusal = ReadFileWhole(path, 16LL * 1024 * 1024, bytes, &why);
        return QByteArray::number(int(refusal)) + '\n' + why.toUtf8();
    });
    ASSERT_TRUE(r.Exited && r.ExitCode == 0) << Describe(r);
    EXPECT_TRUE(r.Out.startsWith(QByteArray::number(int(TFileReadRefusal::TooLarge)) + '\n')) << r.Out.constData();
    EXPECT_TRUE(r.Out.contains("larger than 16 MB")) << r.Out.constData();
}

TEST(SafeFileRead, APlainFileIsReadWholeAndOpenedToRead)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("plain.csv"));
    QByteArray data;
    for (int i = 0; i < 100000; ++i)
        data += QByteArray::number(i) + ";x\r\n";
    ASSERT_TRUE(WriteFile(path, data));
    QByteArray bytes;
    QString why = QStringLiteral("untouched");
    EXPECT_EQ(ReadFileWhole(path, data.size(), bytes, &why), TFileReadRefusal::None);
    EXPECT_EQ(bytes, data);
    EXPECT_EQ(why, QStringLiteral("untouched"));
    // One byte over the limit is refused.
    EXPECT_EQ(ReadFileWhole(path, data.size() - 1, bytes, &why), TFileReadRefusal::TooLarge);
    EXPECT_TRUE(bytes.isEmpty());
    QFile file;
    ASSERT_EQ(OpenFileToRead(file, path, data.size(), &why), TFileReadRefusal::None);
    EXPECT_EQ(file.readAll(), data);
    // A link to a plain file is read as the file.
    const QString link = dir.filePath(QStringLiteral("link.csv"));
    ASSERT_TRUE(QFile::link(path, link));
    EXPECT_EQ(ReadFileWhole(link, data.size(), bytes, &why), TFileReadRefusal::None);
    EXPECT_EQ(bytes, data);
    EXPECT_EQ(ReadFileWhole(QString(), 10, bytes, &why), TFileReadRefusal::NoName);
    // A file whose size the system does not tell (the kernel's own files say 4096 or 0) is read to its end.
    EXPECT_EQ(ReadFileWhole(QStringLiteral("/proc/self/status"), 1024 * 1024, bytes, &why), TFileReadRefusal::None);
    EXPECT_TRUE(bytes.startsWith("Name:")) << bytes.left(40).constData();
}

TEST(SafeFileRead, TheLimitInTheUsersWords)
{
    EXPECT_EQ(ByteLimitText(64LL * 1024 * 1024), QStringLiteral("64 MB"));
    EXPECT_EQ(ByteLimitText(512 * 1024), QStringLiteral("512 KB"));
    EXPECT_EQ(ByteLimitText(1000), QStringLiteral("1000 bytes"));
    EXPECT_EQ(FileTooLargeText(QStringLiteral("/t/a.ini"), 16LL * 1024 * 1024),
              QStringLiteral("\"/t/a.ini\" is larger than 16 MB, more than such a file ever holds: it was not read."));
}

} // namespace
