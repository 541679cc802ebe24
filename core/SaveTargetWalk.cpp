#include "core/SaveTargetWalk.h"
#include "core/SaveTargetWalkSeams.h"

#include "core/SafeFileSave.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <cerrno>
#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/statvfs.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace savewalk {

namespace {

thread_local long gLinkOwner = -1;
thread_local long gFileOwner = -1;
thread_local TWalkHook gWalkHook;

// As many links as the kernel follows in one path before it gives up (ELOOP).
constexpr int kMaxWalkLinks = 40;
// An entry swapped again and again while we look at it.
constexpr int kMaxWalkRetries = 8;

QString TrSaveTargetWalk(const char* s)
{
    return QCoreApplication::translate("SaveTargetWalk", s);
}

QString Native(const QString& path)
{
    return QDir::toNativeSeparators(path);
}

QString JoinPath(const QString& folder, const QString& name)
{
    return folder.endsWith(QLatin1Char('/')) ? folder + name : folder + QLatin1Char('/') + name;
}

QString LinkText(int linkFd)
{
    QByteArray buf(4096, Qt::Uninitialized);
    const ssize_t n = ::readlinkat(linkFd, "", buf.data(), size_t(buf.size()));
    return n > 0 && n < buf.size() ? QFile::decodeName(buf.left(n)) : QString();
}

bool SameFile(const struct stat& a, const struct stat& b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// One folder of the walk: its descriptor and where it is.
struct TWalkFolder {
    TFd Fd;
    QString Path;
};

} // namespace

TFd& TFd::operator=(TFd&& other) noexcept
{
    if (this != &other)
        Reset(other.Release());
    return *this;
}

int TFd::Release()
{
    return std::exchange(FFd, -1);
}

void TFd::Reset(int fd)
{
    if (FFd >= 0)
        ::close(FFd);
    FFd = fd;
}

bool SharedForLinks(const struct stat& folder)
{
    constexpr mode_t kShared = S_ISVTX | S_IWOTH;
    return (folder.st_mode & kShared) == kShared;
}

bool SharedForFiles(const struct stat& folder)
{
    return (folder.st_mode & S_ISVTX) != 0 && (folder.st_mode & (S_IWOTH | S_IWGRP)) != 0;
}

bool FolderTrusts(const struct stat& folder, unsigned entryOwner)
{
    return entryOwner == ::geteuid() || entryOwner == folder.st_uid;
}

QString UserName(unsigned uid)
{
    struct passwd pw {};
    struct passwd* found = nullptr;
    char buf[1024];
    if (::getpwuid_r(uid_t(uid), &pw, buf, sizeof buf, &found) == 0 && found && found->pw_name)
        return QString::fromLocal8Bit(found->pw_name);
    return QString::number(uid);
}

QString GroupName(unsigned gid)
{
    struct group gr {};
    struct group* found = nullptr;
    char buf[4096];
    if (::getgrgid_r(gid_t(gid), &gr, buf, sizeof buf, &found) == 0 && found && found->gr_name)
        return QString::fromLocal8Bit(found->gr_name);
    return QString::number(gid);
}

void SetLinkOwnerSeam(long uid)
{
    gLinkOwner = uid;
}

long LinkOwnerSeam()
{
    return gLinkOwner;
}

void SetFileOwnerSeam(long uid)
{
    gFileOwner = uid;
}

long FileOwnerSeam()
{
    return gFileOwner;
}

void SetWalkHook(TWalkHook hook)
{
    gWalkHook = std::move(hook);
}

TWalkHook WalkHook()
{
    return gWalkHook;
}

TWalkStatus WalkToTarget(const QString& fileName, TWalkedTarget& out, QString* why, int* error)
{
    auto failed = [&](int err, const QString& where) {
        if (error)
            *error = err;
        if (why)
            *why = TrSaveTargetWalk("\"%1\" cannot be reached: %2 (\"%3\").")
                       .arg(Native(fileName), SystemErrorText(err), Native(where));
        return TWalkStatus::Failed;
    };
    if (fileName.isEmpty())
        return failed(ENOENT, fileName);
    std::vector<TWalkFolder> folders;
    folders.push_back({ TFd(::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC)), QStringLiteral("/") });
    if (!folders.back().Fd.Valid())
        return failed(errno, QStringLiteral("/"));
    QStringList todo = QFileInfo(fileName).absoluteFilePath().split(QLatin1Char('/'), Qt::SkipEmptyParts);
    if (todo.isEmpty())
        return failed(EISDIR, QStringLiteral("/"));
    int links = 0;
    int retries = 0;
    while (!todo.isEmpty()) {
        const QString part = todo.takeFirst();
        if (part == QLatin1String("."))
            continue;
        if (part == QLatin1String("..")) {
            if (folders.size() > 1)
                folders.pop_back();
            continue;
        }
        const bool last = todo.isEmpty();
        const TWalkFolder& here = folders.back();
        const QByteArray name = QFile::encodeName(part);
        const QString path = JoinPath(here.Path, part);
        TFd entry(::openat(here.Fd.Get(), name.constData(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
        struct stat st {};
        if (!entry.Valid()) {
            if (errno == ENOENT && last) {
                // A new file of that name.
                if (::fstat(here.Fd.Get(), &out.FolderStat) != 0)
                    return failed(errno, here.Path);
                out.Folder = std::move(folders.back().Fd);
                out.Name = name;
                out.Path = path;
                out.Exists = false;
                return TWalkStatus::Ok;
            }
            return failed(errno, path);
        }
        if (::fstat(entry.Get(), &st) != 0)
            return failed(errno, path);
        if (S_ISLNK(st.st_mode)) {
            struct stat folder {};
            if (::fstat(here.Fd.Get(), &folder) != 0)
                return failed(errno, here.Path);
            const uid_t owner = gLinkOwner >= 0 ? uid_t(gLinkOwner) : st.st_uid;
            if (SharedForLinks(folder) && !FolderTrusts(folder, owner)) {
                if (error)
                    *error = EACCES;
                if (why)
                    *why = TrSaveTargetWalk("\"%1\" is a link in the shared folder \"%2\" that neither you nor the "
                                            "folder's owner made; it points to \"%3\".\r\nSaving through it is "
                                            "refused: choose another name.")
                               .arg(Native(path), Native(here.Path), Native(ResolveSaveTarget(fileName).Target));
                return TWalkStatus::LinkRefused;
            }
            const QString target = LinkText(entry.Get());
            if (++links > kMaxWalkLinks || target.isEmpty())
                return failed(ELOOP, path);
            if (target.startsWith(QLatin1Char('/')))
                folders.resize(1);
            todo = target.split(QLatin1Char('/'), Qt::SkipEmptyParts) + todo;
            if (todo.isEmpty())
                return failed(EISDIR, path);
            continue;
        }
        if (last) {
            if (::fstat(here.Fd.Get(), &out.FolderStat) != 0)
                return failed(errno, here.Path);
            out.Folder = std::move(folders.back().Fd);
            out.Name = name;
            out.Path = path;
            out.Exists = true;
            out.Entry = std::move(entry);
            out.Stat = st;
            return TWalkStatus::Ok;
        }
        if (!S_ISDIR(st.st_mode))
            return failed(ENOTDIR, path);
        if (gWalkHook)
            gWalkHook(path);
        // Not through a link: an entry swapped for one since it was looked at
        // is looked at again.
        TFd next(::openat(here.Fd.Get(), name.constData(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (!next.Valid()) {
            if ((errno == ELOOP || errno == ENOTDIR || errno == ENOENT) && ++retries <= kMaxWalkRetries) {
                todo.prepend(part);
                continue;
            }
            return failed(errno, path);
        }
        struct stat now {};
        if (::fstat(next.Get(), &now) != 0)
            return failed(errno, path);
        if (!SameFile(now, st) && ++retries <= kMaxWalkRetries) {
            todo.prepend(part);
            continue;
        }
        folders.push_back({ std::move(next), path });
    }
    // The path ended in "." or "..": a folder.
    return failed(EISDIR, folders.back().Path);
}

QString KindOfEntry(mode_t mode)
{
    if (S_ISDIR(mode))
        return TrSaveTargetWalk("a folder");
    if (S_ISFIFO(mode))
        return TrSaveTargetWalk("a named pipe");
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return TrSaveTargetWalk("a device");
    if (S_ISSOCK(mode))
        return TrSaveTargetWalk("a socket");
    return TrSaveTargetWalk("not a plain file");
}

namespace {

// Whether we may write the file: its mode as the kernel reads it, also for
// root, who may write anything but should not override a file marked
// read-only, and its disk. 0, or the errno why not.
int WriteDenied(const TWalkedTarget& t)
{
    if (::geteuid() != 0)
        return ::faccessat(t.Folder.Get(), t.Name.constData(), W_OK, AT_EACCESS) == 0 ? 0 : errno;
    struct statvfs disk {};
    if (::fstatvfs(t.Entry.Get(), &disk) != 0)
        return errno;
    if (disk.f_flag & ST_RDONLY)
        return EROFS;
    return (t.Stat.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0 ? EACCES : 0;
}

bool InOurGroups(gid_t gid)
{
    if (gid == ::getegid())
        return true;
    const int n = ::getgroups(0, nullptr);
    if (n <= 0)
        return false;
    std::vector<gid_t> groups(size_t(n), 0);
    const int got = ::getgroups(n, groups.data());
    for (int i = 0; i < got; ++i)
        if (groups[size_t(i)] == gid)
            return true;
    return false;
}

} // namespace

TTargetRefusal RefusalOf(const TWalkedTarget& t, TTargetUse use, QString* why)
{
    auto refused = [why](TTargetRefusal r, const QString& text) {
        if (why)
            *why = text;
        return r;
    };
    if (!t.Exists)
        return TTargetRefusal::None;
    const QString path = Native(t.Path);
    const mode_t mode = t.Stat.st_mode;
    if (!S_ISREG(mode))
        return refused(TTargetRefusal::NotPlainFile,
                       TrSaveTargetWalk("\"%1\" is %2, not a plain file: it is left as it is. Choose another name.")
                           .arg(path, KindOfEntry(mode)));
    const uid_t owner = gFileOwner >= 0 ? uid_t(gFileOwner) : t.Stat.st_uid;
    if (SharedForFiles(t.FolderStat) && !FolderTrusts(t.FolderStat, owner))
        return refused(TTargetRefusal::ForeignInSharedFolder,
                       TrSaveTargetWalk("\"%1\" belongs to another user (%3) of the shared folder \"%2\", who can "
                                        "read what is written into it and may have put it there.\r\nWriting into it "
                                        "is refused: choose another name.")
                           .arg(path, Native(QFileInfo(t.Path).path()), UserName(owner)));
    if (const int denied = WriteDenied(t); denied != 0) {
        // Root is denied by the mode alone.
        if (denied == EACCES && owner != ::geteuid() && ::geteuid() != 0)
            return refused(TTargetRefusal::OthersToWrite,
                           TrSaveTargetWalk("\"%1\" belongs to the user %2 and you may not write it: it is left as it "
                                            "is. Choose another name.")
                               .arg(path, UserName(owner)));
        if (denied == EACCES)
            return refused(TTargetRefusal::ReadOnly,
                           TrSaveTargetWalk("\"%1\" is read-only: it is left as it is. Choose another name, or make "
                                            "the file writable first.")
                               .arg(path));
        if (denied == EROFS)
            return refused(TTargetRefusal::ReadOnlyDisk,
                           TrSaveTargetWalk("\"%1\" is on a disk that may only be read: it is left as it is. Choose "
                                            "a folder on another disk.")
                               .arg(path));
        return refused(TTargetRefusal::NotWritable,
                       TrSaveTargetWalk("\"%1\" cannot be written: %2. It is left as it is.")
                           .arg(path, SystemErrorText(denied)));
    }
    if (use == TTargetUse::WriteInPlace)
        return TTargetRefusal::None;
    const bool root = ::geteuid() == 0;
    if (!root && owner != ::geteuid())
        return refused(TTargetRefusal::OtherOwner,
                       TrSaveTargetWalk("\"%1\" belongs to the user %2: saving would replace it with a file of "
                                        "yours, so it is left as it is. Choose another name.")
                           .arg(path, UserName(owner)));
    if (t.Stat.st_nlink > 1)
        return refused(TTargetRefusal::HardLinked,
                       TrSaveTargetWalk("\"%1\" has %2 names (hard links): saving would give the new contents to "
                                        "this name only and leave the old ones under the others, so it is left as "
                                        "it is. Choose another name.")
                           .arg(path)
                           .arg(t.Stat.st_nlink));
    if (!root && !InOurGroups(t.Stat.st_gid))
        return refused(TTargetRefusal::GroupNotKept,
                       TrSaveTargetWalk("\"%1\" belongs to the group %2, which you are not a member of: saving "
                                        "would give it your own group, so it is left as it is. Choose another name.")
                           .arg(path, GroupName(t.Stat.st_gid)));
    return TTargetRefusal::None;
}

} // namespace savewalk
