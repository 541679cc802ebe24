// What a reader finds where the user pointed it. Every reader of the program
// refuses at once what is no plain file (a named pipe, also one a writer
// holds open, a folder, a socket, a device), a file far larger than its form
// holds and a file the user may not read, each with the file and the reason,
// and leaves it as it was. The readers run in a child process, as the second
// user where the case says: a reader that waited on a pipe, or took a device
// or a huge file into memory, fails the test by hanging or being killed.
#include "ChildProcessRun.h"
#include "common/PlantedEntries.h"
#include "FilesTestSupport.h"
#include "ReaderWorld.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

using namespace childrun;
using testsupport::PlantSocket;
using readers::TReaderCase;

namespace readtargets {

QByteArray Native(const QString& path)
{
    return QFile::encodeName(path);
}

// What is written into a pipe that a writer holds open: the reader must not take it.
const QByteArray kPipeJunk = QByteArrayLiteral("junk\n");

struct TPlanted {
    int pipeFd = -1; // the writer's end of a pipe planted with a writer
};

struct TReadTarget {
    const char* name;
    std::function<bool(const QString& path, TPlanted& planted)> plant;
    const char* reason; // a word of every reader's refusal
    bool asOtherUser = false;
    bool needsRoot = false;
    bool huge = false; // a file larger than any form holds (readers of any size skip it)
};


std::vector<TReadTarget> ReadTargets()
{
    const auto fifo = [](const QString& p, TPlanted&) { return ::mkfifo(Native(p).constData(), 0666) == 0; };
    return {
        { "a named pipe", fifo, "named pipe" },
        { "a named pipe a writer holds open, with data in it",
          [fifo](const QString& p, TPlanted& planted) {
              // Opened for reading and writing, a pipe does not wait for a partner.
              planted.pipeFd = fifo(p, planted) ? ::open(Native(p).constData(), O_RDWR | O_NONBLOCK) : -1;
              return planted.pipeFd >= 0 && ::write(planted.pipeFd, kPipeJunk.constData(), size_t(kPipeJunk.size()))
                  == kPipeJunk.size();
          },
          "named pipe" },
        { "a folder", [](const QString& p, TPlanted&) { return QDir().mkdir(p); }, "folder" },
        { "a socket", [](const QString& p, TPlanted&) { return PlantSocket(p); }, "socket" },
        { "a link to a device without end (/dev/zero)",
          [](const QString& p, TPlanted&) { return QFile::link(QStringLiteral("/dev/zero"), p); }, "device" },
        { "a file far larger than any such file (1 GiB)",
          [](const QString& p, TPlanted&) {
              QFile f(p);
              return f.open(QIODevice::WriteOnly) && f.resize(qint64(1) << 30);
          },
          "larger than", false, false, true },
        { "a file the user may not read (another user's, 0600)",
          [](const QString& p, TPlanted&) {
              QFile f(p);
              return f.open(QIODevice::WriteOnly) && f.write("<x/>") == 4
                  && ::chmod(Native(p).constData(), 0600) == 0;
          },
          "no permission", true, true },
    };
}

struct TEntryState {
    mode_t mode = 0;
    ino_t ino = 0;
    off_t size = 0;
    bool operator==(const TEntryState&) const = default;
};

TEntryState EntryOf(const QString& path)
{
    struct stat st {};
    ::lstat(Native(path).constData(), &st);
    return { st.st_mode, st.st_ino, st.st_size };
}

TEST(ReadTargetRules, EveryReaderRefusesAtOnceWhatItMayNotRead)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The second user must reach the test's folders.
    ASSERT_EQ(::chmod(Native(dir.path()).constData(), 0755), 0);
    const std::vector<TReaderCase> readers = readers::ReaderCases();
    bool skipped = false;
    int n = 0;
    for (const TReadTarget& t : ReadTargets()) {
        SCOPED_TRACE(t.name);
        if ((t.needsRoot || t.asOtherUser) && ::geteuid() != 0) {
            skipped = true;
            continue;
        }
        const QString folder = dir.filePath(QStringLiteral("case%1").arg(++n));
        ASSERT_TRUE(QDir().mkdir(folder));
        ASSERT_EQ(::chmod(Native(folder).constData(), 0755), 0);
        std::vector<TPlanted> planted(readers.size());
        std::vector<TEntryState> before;
        for (size_t i = 0; i < readers.size(); ++i) {
            const QString path = QDir(folder).filePath(QLatin1String(readers[i].fileName));
            ASSERT_TRUE(t.plant(path, planted[i])) << readers[i].name << ": " << std::strerror(errno);
            before.push_back(EntryOf(path));
        }
        TChildSetup setup;
        if (t.asOtherUser)
            setup = { long(kSaverUid), long(kSaverGid) };
        // A huge file read whole would need more than this.
        setup.AddressSpaceLimit = 1L << 30;
        QElapsedTimer clock;
        clock.start();
        const TChildResult r = RunInChild(setup, [&] {
            QList<TSaveReport> reports;
            for (const TReaderCase& reader : readers) {
                TSaveReport report { QLatin1String(reader.name), false, QString() };
                if (t.huge && reader.AnySize) {
                    reports << report;
                    continue;
                }
                try {
                    report.Saved = reader.Read(QDir(folder).filePath(QLatin1String(reader.fileName)), report.Error);
                } catch (const std::exception& e) {
                    report.Saved = true;
                    report.Error = QStringLiteral("threw ") + QLatin1String(e.what());
                }
                reports << report;
            }
            return EncodeReports(reports);
        });
        ASSERT_TRUE(r.Exited && r.ExitCode == 0) << Describe(r);
        EXPECT_LT(clock.elapsed(), 20000) << "every reader refused at once";
        const QList<TSaveReport> reports = DecodeReports(r.Out);
        ASSERT_EQ(reports.size(), qsizetype(readers.size()));
        for (size_t i = 0; i < readers.size(); ++i) {
            SCOPED_TRACE(readers[i].name);
            if (t.huge && readers[i].AnySize)
                continue;
            const QString path = QDir(folder).filePath(QLatin1String(readers[i].fileName));
            const TSaveReport& report = reports[qsizetype(i)];
            EXPECT_FALSE(report.Saved) << report.Error.toStdString();
            EXPECT_EQ(EntryOf(path), before[i]) << "left as it was";
            if (readers[i].SaysWhy) {
                EXPECT_TRUE(report.Error.contains(path) && report.Error.contains(QLatin1String(t.reason)))
                    << report.Error.toStdString();
            }
            if (planted[i].pipeFd >= 0) {
                char left[16] = {};
                EXPECT_EQ(::read(planted[i].pipeFd, left, sizeof left), kPipeJunk.size()) << "the pipe keeps its data";
                ::close(planted[i].pipeFd);
            }
        }
        // No reader left a file of its own beside them (the KR610's copy with distances).
        EXPECT_EQ(QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System).size(),
                  qsizetype(readers.size()));
    }
    if (skipped)
        GTEST_SKIP() << "the other user's case needs root (setresuid); the others ran";
}

} // namespace readtargets
