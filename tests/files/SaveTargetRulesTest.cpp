// What a save finds where it writes. A save replaces a file only where the
// user may write it and the new file can stand in its place: a read-only
// file, another user's file, a file whose group would be lost, a file with a
// second name and anything but a plain file (a named pipe, a folder, a
// socket, a device) are refused with the reason and left exactly as they
// were. A file that is replaced keeps its owner, group, mode and access list.
// The other-user cases run the savers in a child process as a second user.
#include "comm/ComLog.h"
#include "core/SafeFileSave.h"
#include "windows/ServiceLevelLogin.h"

#include "ChildProcessRun.h"
#include "common/PlantedEntries.h"
#include "FilesTestSupport.h"
#include "InPlaceWriters.h"
#include "SaverWorld.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>

#include <cerrno>
#include <cstring>
#include <map>
#include <memory>
#include <sched.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/xattr.h>
#include <unistd.h>

using namespace filestest;
using namespace childrun;
using testsupport::PlantSocket;
using fulldisk::TSaverCase;
using fulldisk::TSaverWorld;

namespace targetrules {

const QByteArray kOldBytes = QByteArrayLiteral("the user's file: must stay as it is\n");
constexpr gid_t kForeignGid = 4444;

bool Root()
{
    return ::geteuid() == 0;
}

QByteArray Native(const QString& path)
{
    return QFile::encodeName(path);
}

struct stat StatOf(const QString& path)
{
    struct stat st {};
    ::lstat(Native(path).constData(), &st);
    return st;
}

// Everything of a file a save must not change.
struct TFileState {
    mode_t mode = 0;
    uid_t uid = 0;
    gid_t gid = 0;
    ino_t ino = 0;
    nlink_t links = 0;
    QByteArray bytes;
    bool operator==(const TFileState&) const = default;
};

TFileState StateOf(const QString& path)
{
    const struct stat st = StatOf(path);
    return { st.st_mode, st.st_uid, st.st_gid, st.st_ino, st.st_nlink, S_ISREG(st.st_mode) ? FileBytes(path) : QByteArray() };
}

std::ostream& operator<<(std::ostream& os, const TFileState& s)
{
    return os << "mode " << std::oct << s.mode << std::dec << ", owner " << s.uid << ":" << s.gid << ", inode " << s.ino
              << ", " << s.links << " names, " << s.bytes.size() << " bytes";
}

// Our temporary files left in the folder.
QStringList Temporaries(const QString& folder)
{
    return QDir(folder).entryList({ QStringLiteral("*.tarvo2-save-*") }, QDir::Files | QDir::Hidden | QDir::System);
}

// One kind of thing a save may find where it writes.
struct TTargetCase {
    const char* name;
    // Makes it at path (the folder is the test's, 0777).
    std::function<bool(const QString& path)> plant;
    // A word of the refusal's reason.
    const char* reason;
    bool asOtherUser = false; // the savers run as the second user
    bool needsRoot = false;   // planting it needs root (a chown, a device node)
};

bool PlantFile(const QString& path, mode_t mode, long uid = -1, long gid = -1)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(kOldBytes) != kOldBytes.size())
        return false;
    f.close();
    if ((uid >= 0 || gid >= 0) && ::chown(Native(path).constData(), uid_t(uid), gid_t(gid)) != 0)
        return false;
    return ::chmod(Native(path).constData(), mode) == 0;
}


std::vector<TTargetCase> TargetCases()
{
    return {
        { "a read-only file of ours", [](const QString& p) { return PlantFile(p, 0444); }, "read-only" },
        { "another user's file in a folder we may write",
          [](const QString& p) { return PlantFile(p, 0644, kOtherUid, kOtherGid); }, "belongs to the user", true, true },
        { "another user's file that our group may write",
          [](const QString& p) { return PlantFile(p, 0664, kOtherUid, kSaverGid); }, "file of yours", true, true },
        { "our file in a group we are not in",
          [](const QString& p) { return PlantFile(p, 0664, kSaverUid, kForeignGid); }, "group", true, true },
        { "a file with a second name",
          [](const QString& p) {
              return PlantFile(p, 0644) && ::link(Native(p).constData(), Native(p + QStringLiteral(".2nd")).constData()) == 0;
          },
          "hard links" },
        { "a named pipe", [](const QString& p) { return ::mkfifo(Native(p).constData(), 0666) == 0; }, "named pipe" },
        { "a folder", [](const QString& p) { return QDir().mkdir(p); }, "folder" },
        { "a socket", [](const QString& p) { return PlantSocket(p); }, "socket" },
        { "a device",
          [](const QString& p) { return ::mknod(Native(p).constData(), S_IFCHR | 0666, ::makedev(1, 3)) == 0; }, "device",
          false, true },
    };
}

class SaveTargetRules : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // The second user must reach the test's folder.
        ASSERT_EQ(::chmod(Native(dir.path()).constData(), 0777), 0);
        ASSERT_TRUE(world.modelOk);
    }
    QString Folder(const TTargetCase& c, int n)
    {
        const QString folder = dir.filePath(QStringLiteral("case%1").arg(n));
        EXPECT_TRUE(QDir().mkdir(folder));
        EXPECT_EQ(::chmod(Native(folder).constData(), 0777), 0) << c.name;
        return folder;
    }

    QTemporaryDir dir;
    TSaverWorld world;
};

// Every saver, in a child (as the second user where the case says), against
// the planted thing: refused with its reason, the thing left as it was. The
// child also keeps a save that would wait forever on a named pipe from
// hanging the tests.
TEST_F(SaveTargetRules, EverySaverRefusesWhatItMayNotReplace)
{
    int n = 0;
    bool skipped = false;
    for (const TTargetCase& c : TargetCases()) {
        SCOPED_TRACE(c.name);
        if ((c.needsRoot || c.asOtherUser) && !Root()) {
            skipped = true;
            continue;
        }
        const QString folder = Folder(c, ++n);
        std::vector<TSaverCase> savers = world.Cases();
        QList<TFileState> before;
        for (const TSaverCase& s : savers) {
            const QString path = QDir(folder).filePath(QLatin1String(s.fileName));
            ASSERT_TRUE(c.plant(path)) << s.name << ": " << std::strerror(errno);
            before << StateOf(path);
        }
        TChildSetup setup;
        if (c.asOtherUser)
            setup = { long(kSaverUid), long(kSaverGid) };
        TChildResult r;
        const QList<TSaveReport> reports = RunSavesInChild(
            setup, savers, [&](const TSaverCase& s) { return QDir(folder).filePath(QLatin1String(s.fileName)); }, r);
        ASSERT_TRUE(r.Exited && r.ExitCode == 0) << Describe(r);
        ASSERT_EQ(reports.size(), qsizetype(savers.size()));
        for (size_t i = 0; i < savers.size(); ++i) {
            SCOPED_TRACE(savers[i].name);
            const QString path = QDir(folder).filePath(QLatin1String(savers[i].fileName));
            EXPECT_FALSE(reports[qsizetype(i)].Saved);
            EXPECT_EQ(StateOf(path), before[qsizetype(i)]);
            const QString& why = reports[qsizetype(i)].Error;
            EXPECT_TRUE(why.contains(QFileInfo(path).fileName()) && why.contains(QLatin1String(c.reason)))
                << why.toStdString();
        }
        EXPECT_EQ(Temporaries(folder), QStringList());
    }
    if (skipped)
        GTEST_SKIP() << "the other user's and device cases need root (chown, setresuid, mknod); the others ran";
}

// The files written in place (the log's append file, the trend archive) keep
// the same rules, except that a file with a second name is written as it is:
// appending changes the one file both names show.
TEST_F(SaveTargetRules, FilesWrittenInPlaceRefuseWhatTheyMayNotWrite)
{
    int n = 100;
    inplacetest::TInPlaceWriters writers;
    std::vector<TSaverCase> opens;
    for (const auto& w : writers.All()) {
        auto why = std::make_shared<QString>();
        opens.push_back({ w.name, w.name, [open = w.open, why](const QString& p) { return open(p, *why); },
                          [why] { return *why; } });
    }
    for (const TTargetCase& c : TargetCases()) {
        SCOPED_TRACE(c.name);
        const QString reason = QLatin1String(c.reason);
        // Written in place, a file keeps its owner, group and other names.
        if (reason == QLatin1String("hard links") || reason == QLatin1String("group") || reason == QLatin1String("file of yours"))
            continue;
        if ((c.needsRoot || c.asOtherUser) && !Root())
            continue;
        const QString folder = Folder(c, ++n);
        QList<TFileState> before;
        for (const TSaverCase& o : opens) {
            ASSERT_TRUE(c.plant(QDir(folder).filePath(QLatin1String(o.fileName)))) << std::strerror(errno);
            before << StateOf(QDir(folder).filePath(QLatin1String(o.fileName)));
        }
        TChildSetup setup;
        if (c.asOtherUser)
            setup = { long(kSaverUid), long(kSaverGid) };
        TChildResult r;
        const QList<TSaveReport> reports = RunSavesInChild(
            setup, opens, [&](const TSaverCase& o) { return QDir(folder).filePath(QLatin1String(o.fileName)); }, r);
        ASSERT_TRUE(r.Exited && r.ExitCode == 0) << Describe(r);
        ASSERT_EQ(reports.size(), qsizetype(opens.size()));
        for (size_t i = 0; i < opens.size(); ++i) {
            SCOPED_TRACE(opens[i].name);
            EXPECT_FALSE(reports[qsizetype(i)].Saved);
            EXPECT_EQ(StateOf(QDir(folder).filePath(QLatin1String(opens[i].fileName))), before[qsizetype(i)]);
            EXPECT_FALSE(reports[qsizetype(i)].Error.isEmpty());
        }
    }
}

TEST_F(SaveTargetRules, ALogAppendedToAFileWithTwoNamesWritesTheOneFile)
{
    const QString path = dir.filePath(QStringLiteral("att.log"));
    const QString second = dir.filePath(QStringLiteral("att-too.log"));
    ASSERT_NO_FATAL_FAILURE(WriteBytes(path, "System Time\tClass\tMessage\r\n"));
    ASSERT_EQ(::link(Native(path).constData(), Native(second).constData()), 0);
    TComLog log;
    QString why;
    ASSERT_TRUE(log.OpenAutoAppendFile(path, false, &why)) << why.toStdString();
    log.Add_Log(QStringLiteral("SYS"), QStringLiteral("a new row"), LogClass_AutoByClassName);
    log.CloseAutoAppendFile();
    EXPECT_TRUE(FileBytes(second).contains("a new row"));
    EXPECT_EQ(StatOf(path).st_ino, StatOf(second).st_ino);
}

// The dialogs ask before their overwrite question: the same refusal, the same words.
TEST_F(SaveTargetRules, TheRefusalIsKnownBeforeAnythingIsWritten)
{
    const QString path = dir.filePath(QStringLiteral("ro.par"));
    ASSERT_TRUE(PlantFile(path, 0444));
    QString why;
    EXPECT_EQ(SaveTargetRefusal(path, &why), TSaveRefusal::ReadOnly);
    EXPECT_TRUE(why.contains(path)) << why.toStdString();
    QString error;
    EXPECT_FALSE(SaveFileSafely(path, "new", &error));
    EXPECT_EQ(error, why);
    const QString fifo = dir.filePath(QStringLiteral("pipe.par"));
    ASSERT_EQ(::mkfifo(Native(fifo).constData(), 0666), 0);
    EXPECT_EQ(SaveTargetRefusal(fifo), TSaveRefusal::NotPlainFile);
    const QString fresh = dir.filePath(QStringLiteral("new.par"));
    EXPECT_EQ(SaveTargetRefusal(fresh, &why), TSaveRefusal::None);
    // The settings file read from a named pipe is refused at once, never waited on.
    const TChildResult r = RunInChild({}, [&] {
        TIniFile ini(fifo);
        return QByteArray(ini.LoadOk() ? "read" : "refused") + '\n' + ini.ErrorString().toUtf8();
    }, 30);
    ASSERT_TRUE(r.Exited) << Describe(r);
    EXPECT_TRUE(r.Out.startsWith("refused\n")) << r.Out.constData();
}

// A file we may not write is refused for its own cause, with its own reason:
// its mode (root too, also on another user's file), its owner, its disk.
TEST_F(SaveTargetRules, EachCauseOfAFileNotWritableHasItsOwnRefusal)
{
    if (!Root())
        GTEST_SKIP() << "another user's file and a read-only disk need root";
    const QString folder = dir.filePath(QStringLiteral("causes"));
    ASSERT_TRUE(QDir().mkdir(folder));
    ASSERT_EQ(::chmod(Native(folder).constData(), 0777), 0);
    const char* const readOnly
        = "\"%1\" is read-only: it is left as it is. Choose another name, or make the file writable first.";
    const struct {
        const char* what;
        const char* name;
        mode_t mode;
        long owner;
        TChildSetup setup;
        bool readOnlyDisk;
        TSaveRefusal refusal;
        const char* reason;
    } cases[] = {
        { "its mode", "mode.par", 0444, -1, {}, false, TSaveRefusal::ReadOnly, readOnly },
        { "its mode, for root on another user's file", "others-mode.par", 0444, long(kOtherUid), {}, false,
          TSaveRefusal::ReadOnly, readOnly },
        { "its owner", "owner.par", 0644, long(kOtherUid), { long(kSaverUid), long(kSaverGid) }, false,
          TSaveRefusal::OthersToWrite, "\"%1\" belongs to the user " },
        { "its disk", "disk.par", 0644, -1, {}, true, TSaveRefusal::ReadOnlyDisk,
          "\"%1\" is on a disk that may only be read: it is left as it is. Choose a folder on another disk." },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString path = QDir(folder).filePath(QLatin1String(c.name));
        ASSERT_TRUE(PlantFile(path, c.mode, c.owner, c.owner));
        const TChildResult r = RunInChild(c.setup, [&] {
            // The folder bound again, read-only, in a mount namespace of the child's own.
            if (c.readOnlyDisk
                && (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0
                    || ::mount(Native(folder).constData(), Native(folder).constData(), nullptr, MS_BIND, nullptr) != 0
                    || ::mount(nullptr, Native(folder).constData(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr)
                        != 0))
                return QByteArray("no read-only mount here");
            QString why;
            const TSaveRefusal refusal = SaveTargetRefusal(path, &why);
            return QByteArray::number(int(refusal)) + '\n' + why.toUtf8();
        });
        ASSERT_TRUE(r.Exited) << Describe(r);
        if (r.Out == "no read-only mount here")
            continue; // a system without mount namespaces: the case cannot be made
        const qsizetype end = r.Out.indexOf('\n');
        EXPECT_EQ(r.Out.left(end).toInt(), int(c.refusal)) << r.Out.constData();
        EXPECT_TRUE(QString::fromUtf8(r.Out.mid(end + 1)).startsWith(QString::fromLatin1(c.reason).arg(path)))
            << r.Out.constData();
        EXPECT_EQ(FileBytes(path), kOldBytes);
    }
}

// ---------------------------------------------------------------- what a replacement keeps

// The access control list of a file as its extended attribute holds it
// (Linux's binary form): owner rw, one named user r, group none, mask r,
// others none. No library is needed to write or compare it.
QByteArray AccessAcl(uid_t namedUser)
{
    QByteArray acl;
    auto add16 = [&](uint16_t v) { acl.append(char(v & 0xff)).append(char(v >> 8)); };
    auto add32 = [&](uint32_t v) { add16(uint16_t(v & 0xffff)), add16(uint16_t(v >> 16)); };
    add32(2); // version
    auto entry = [&](uint16_t tag, uint16_t perm, uint32_t id) { add16(tag), add16(perm), add32(id); };
    constexpr uint32_t kUndefined = 0xffffffff;
    entry(0x01, 6, kUndefined); // owner
    entry(0x02, 4, namedUser);  // named user
    entry(0x04, 0, kUndefined); // owning group
    entry(0x10, 4, kUndefined); // mask
    entry(0x20, 0, kUndefined); // others
    return acl;
}

QByteArray AclOf(const QString& path, const char* name = "system.posix_acl_access")
{
    QByteArray acl(1024, 0);
    const ssize_t n = ::lgetxattr(Native(path).constData(), name, acl.data(), size_t(acl.size()));
    return n < 0 ? QByteArray() : acl.left(n);
}

TEST_F(SaveTargetRules, AReplacedFileKeepsItsAccessListModeAndGroup)
{
    const QString probe = dir.filePath(QStringLiteral("probe"));
    ASSERT_TRUE(PlantFile(probe, 0600));
    const QByteArray acl = AccessAcl(kOtherUid);
    if (::setxattr(Native(probe).constData(), "system.posix_acl_access", acl.constData(), size_t(acl.size()), 0) != 0)
        GTEST_SKIP() << "this file system keeps no access control lists (" << std::strerror(errno) << ")";
    ASSERT_EQ(AclOf(probe), acl);
    for (const TSaverCase& s : world.Cases()) {
        SCOPED_TRACE(s.name);
        const QString path = dir.filePath(QLatin1String(s.fileName));
        ASSERT_TRUE(PlantFile(path, 0600));
        ASSERT_EQ(::setxattr(Native(path).constData(), "system.posix_acl_access", acl.constData(), size_t(acl.size()), 0), 0);
        if (Root()) {
            ASSERT_EQ(::chown(Native(path).constData(), uid_t(-1), kForeignGid), 0);
        }
        const struct stat old = StatOf(path);
        ASSERT_TRUE(s.Save(path)) << s.LastError().toStdString();
        const struct stat now = StatOf(path);
        EXPECT_NE(FileBytes(path), kOldBytes);
        EXPECT_NE(now.st_ino, old.st_ino) << "replaced, not written in place";
        EXPECT_EQ(now.st_gid, old.st_gid);
        EXPECT_EQ(now.st_mode, old.st_mode);
        EXPECT_EQ(AclOf(path), acl) << "the other user may still read it, the group may not";
    }
    // A written password narrows the settings file to its owner, the one save
    // that does: the list goes, the group keeps no right.
    const QString passwords = dir.filePath(QStringLiteral("passwords.ini"));
    ASSERT_TRUE(PlantFile(passwords, 0640));
    ASSERT_EQ(::setxattr(Native(passwords).constData(), "system.posix_acl_access", acl.constData(), size_t(acl.size()), 0), 0);
    QString why;
    ASSERT_EQ(SetServiceLevelPassword(passwords, slu_SuperUser, QStringLiteral("pass1234"), 1, &why), sslp_Ok)
        << why.toStdString();
    EXPECT_EQ(StatOf(passwords).st_mode & 07777, 0600u);
    EXPECT_EQ(AclOf(passwords), QByteArray());
}

// The user's own extended attributes ("user.*": a note, a file manager's tag)
// stay with a replaced file, whichever saver replaced it, also with the
// settings file narrowed to its owner.
using TUserAttributes = std::map<std::string, QByteArray>;

TUserAttributes UserAttributesOf(const QString& path)
{
    TUserAttributes found;
    QByteArray names(4096, 0);
    const ssize_t n = ::llistxattr(Native(path).constData(), names.data(), size_t(names.size()));
    for (qsizetype at = 0; n > 0 && at < n;) {
        const QByteArray name(names.constData() + at);
        at += name.size() + 1;
        if (!name.startsWith("user."))
            continue;
        QByteArray value(65536, 0);
        const ssize_t size = ::lgetxattr(Native(path).constData(), name.constData(), value.data(), size_t(value.size()));
        found[name.toStdString()] = size < 0 ? QByteArray("(unreadable)") : value.left(size);
    }
    return found;
}

bool SetUserAttributes(const QString& path, const TUserAttributes& attributes)
{
    for (const auto& [name, value] : attributes)
        if (::setxattr(Native(path).constData(), name.c_str(), value.constData(), size_t(value.size()), 0) != 0)
            return false;
    return true;
}

TEST_F(SaveTargetRules, AReplacedFileKeepsItsUserAttributes)
{
    const TUserAttributes attributes = {
        { "user.note", "keepme" },
        { "user.xdg.tags", "tank 3,backup" },
        { "user.empty", QByteArray() },
        { "user.binary", QByteArray("\x00\xff\x01 checksum", 13) },
        { "user.large", QByteArray(3000, 'x') }, // more than a first guess of its size
    };
    const QString probe = dir.filePath(QStringLiteral("probe"));
    ASSERT_TRUE(PlantFile(probe, 0600));
    if (!SetUserAttributes(probe, attributes))
        GTEST_SKIP() << "this file system keeps no user attributes (" << std::strerror(errno) << ")";
    ASSERT_EQ(UserAttributesOf(probe), attributes);
    for (const TSaverCase& s : world.Cases()) {
        SCOPED_TRACE(s.name);
        const QString path = dir.filePath(QLatin1String(s.fileName));
        ASSERT_TRUE(PlantFile(path, 0640));
        ASSERT_TRUE(SetUserAttributes(path, attributes));
        const ino_t old = StatOf(path).st_ino;
        ASSERT_TRUE(s.Save(path)) << s.LastError().toStdString();
        EXPECT_NE(StatOf(path).st_ino, old) << "replaced, not written in place";
        EXPECT_EQ(UserAttributesOf(path), attributes);
    }
    // A written password narrows the settings file to its owner: its list goes, its notes stay.
    const QString passwords = dir.filePath(QStringLiteral("passwords.ini"));
    ASSERT_TRUE(PlantFile(passwords, 0640));
    ASSERT_TRUE(SetUserAttributes(passwords, attributes));
    QString why;
    ASSERT_EQ(SetServiceLevelPassword(passwords, slu_SuperUser, QStringLiteral("pass1234"), 1, &why), sslp_Ok)
        << why.toStdString();
    EXPECT_EQ(StatOf(passwords).st_mode & 07777, 0600u);
    EXPECT_EQ(UserAttributesOf(passwords), attributes);
    // Attributes the file had not are not made up.
    const QString plain = dir.filePath(QStringLiteral("plain.par"));
    ASSERT_TRUE(SaveFileSafely(plain, "first"));
    ASSERT_TRUE(SaveFileSafely(plain, "second"));
    EXPECT_EQ(UserAttributesOf(plain), TUserAttributes());
    // A user who may write a file of theirs but not read it (root reads any)
    // may not read its attributes either: such a file is refused with the
    // reason and left as it was, where one without them is saved.
    if (!Root())
        return;
    std::vector<TSaverCase> savers = world.Cases();
    // A log is continued only after it was read (is it one of ours?).
    std::erase_if(savers, [](const TSaverCase& s) { return std::string_view(s.fileName) == "append.txt"; });
    for (const bool withAttributes : { false, true }) {
        SCOPED_TRACE(withAttributes ? "with user attributes" : "without user attributes");
        const QString folder = dir.filePath(withAttributes ? QStringLiteral("noted") : QStringLiteral("bare"));
        ASSERT_TRUE(QDir().mkdir(folder));
        ASSERT_EQ(::chown(Native(folder).constData(), kSaverUid, kSaverGid), 0);
        const auto pathOf = [&](const TSaverCase& s) { return QDir(folder).filePath(QLatin1String(s.fileName)); };
        for (const TSaverCase& s : savers) {
            ASSERT_TRUE(PlantFile(pathOf(s), 0200, kSaverUid, kSaverGid));
            if (withAttributes) {
                ASSERT_TRUE(SetUserAttributes(pathOf(s), attributes));
            }
        }
        TChildResult r;
        const QList<TSaveReport> reports = RunSavesInChild({ long(kSaverUid), long(kSaverGid) }, savers, pathOf, r);
        ASSERT_TRUE(r.Exited && r.ExitCode == 0) << Describe(r);
        for (const TSaveReport& report : reports) {
            SCOPED_TRACE(report.Name.toStdString());
            EXPECT_EQ(report.Saved, !withAttributes) << report.Error.toStdString();
            if (withAttributes) {
                EXPECT_TRUE(report.Error.contains(QLatin1String("could not be read: you have no permission for it. It is left as it is.")))
                    << report.Error.toStdString();
            }
        }
        for (const TSaverCase& s : savers) {
            SCOPED_TRACE(s.name);
            EXPECT_EQ(StatOf(pathOf(s)).st_mode & 07777, 0200u);
            EXPECT_EQ(UserAttributesOf(pathOf(s)), withAttributes ? attributes : TUserAttributes());
            if (withAttributes) {
                EXPECT_EQ(FileBytes(pathOf(s)), kOldBytes);
            }
        }
    }
}

// A file without a list in a folder whose default list would give new files one.
TEST_F(SaveTargetRules, AReplacedFileTakesNoListItHadNot)
{
    const QString folder = dir.filePath(QStringLiteral("shared-by-list"));
    ASSERT_TRUE(QDir().mkdir(folder));
    const QByteArray acl = AccessAcl(kOtherUid);
    if (::setxattr(Native(folder).constData(), "system.posix_acl_default", acl.constData(), size_t(acl.size()), 0) != 0)
        GTEST_SKIP() << "this file system keeps no access control lists (" << std::strerror(errno) << ")";
    const QString path = QDir(folder).filePath(QStringLiteral("p.par"));
    ASSERT_TRUE(PlantFile(path, 0600));
    ASSERT_EQ(::removexattr(Native(path).constData(), "system.posix_acl_access"), 0);
    ASSERT_TRUE(SaveFileSafely(path, "new"));
    EXPECT_EQ(AclOf(path), QByteArray());
    EXPECT_EQ(StatOf(path).st_mode & 07777, 0600u);
    // A new file takes the folder's default list, as any new file does.
    const QString fresh = QDir(folder).filePath(QStringLiteral("fresh.par"));
    ASSERT_TRUE(SaveFileSafely(fresh, "new"));
    EXPECT_FALSE(AclOf(fresh).isEmpty());
}

// Root saving a user's file: the file stays the user's.
TEST_F(SaveTargetRules, RootReplacingAUsersFileKeepsItsOwner)
{
    if (!Root())
        GTEST_SKIP() << "only root may save another user's file";
    for (const TSaverCase& s : world.Cases()) {
        SCOPED_TRACE(s.name);
        const QString path = dir.filePath(QLatin1String(s.fileName));
        ASSERT_TRUE(PlantFile(path, 0640, kOtherUid, kOtherGid));
        ASSERT_TRUE(s.Save(path)) << s.LastError().toStdString();
        const struct stat now = StatOf(path);
        EXPECT_NE(FileBytes(path), kOldBytes);
        EXPECT_EQ(now.st_uid, kOtherUid);
        EXPECT_EQ(now.st_gid, kOtherGid);
        EXPECT_EQ(now.st_mode & 07777, 0640u);
    }
}

// The second user saving a file of its own, in its own group, in a folder it
// may write: the rules above refuse nothing that is really the user's.
TEST_F(SaveTargetRules, TheUsersOwnFileIsSaved)
{
    if (!Root())
        GTEST_SKIP() << "running as the second user needs root (setresuid)";
    const QString folder = dir.filePath(QStringLiteral("own"));
    ASSERT_TRUE(QDir().mkdir(folder));
    ASSERT_EQ(::chown(Native(folder).constData(), kSaverUid, kSaverGid), 0);
    std::vector<TSaverCase> savers = world.Cases();
    for (const TSaverCase& s : savers)
        ASSERT_TRUE(PlantFile(QDir(folder).filePath(QLatin1String(s.fileName)), 0640, kSaverUid, kSaverGid));
    TChildResult r;
    const QList<TSaveReport> reports = RunSavesInChild(
        { long(kSaverUid), long(kSaverGid) }, savers,
        [&](const TSaverCase& s) { return QDir(folder).filePath(QLatin1String(s.fileName)); }, r);
    ASSERT_TRUE(r.Exited && r.ExitCode == 0) << Describe(r);
    for (const TSaveReport& report : reports)
        EXPECT_TRUE(report.Saved) << report.Name.toStdString() << ": " << report.Error.toStdString();
    for (const TSaverCase& s : savers) {
        const struct stat now = StatOf(QDir(folder).filePath(QLatin1String(s.fileName)));
        EXPECT_EQ(now.st_uid, kSaverUid) << s.name;
        EXPECT_EQ(now.st_gid, kSaverGid) << s.name;
    }
}

} // namespace targetrules
