#include "core/SafeFileSave.h"

#include "core/SaveTargetWalk.h"
#include "core/SaveTargetWalkSeams.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QScopeGuard>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <utility>

namespace {

using savewalk::TFd;
using savewalk::TWalkedTarget;

thread_local TSafeSaveStage gFailAt = TSafeSaveStage::None;
// What the temporary file held when the injected failure struck; -1 before it struck.
thread_local qint64 gStruckBytes = -1;

// As many links as the kernel follows in one path before it gives up (ELOOP).
constexpr int kMaxLinks = 40;
// A temporary file that nobody touched for this long belongs to a save that
// was killed.
constexpr int kStaleTemporarySeconds = 60;
// Our temporary files are ".<name>.tarvo2-save-XXXXXX": hidden, and with a
// marker no user puts in a name, so the cleanup never takes a user's file.
constexpr char kTemporaryMarker[] = ".tarvo2-save-";
constexpr int kTemporaryRandomChars = 6;
// The longest name a folder entry may have (NAME_MAX of the usual file systems).
constexpr qsizetype kMaxNameBytes = 255;

QString TrSafeFileSave(const char* s)
{
    return QCoreApplication::translate("SafeFileSave", s);
}

bool LStat(const QString& path, struct stat& st)
{
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0;
}

// The kernel's protected_symlinks rule for a link found in folder.
bool MayFollowLink(const struct stat& link, const QString& folder)
{
    struct stat dir {};
    if (::stat(QFile::encodeName(folder).constData(), &dir) != 0)
        return false;
    const long seam = savewalk::LinkOwnerSeam();
    return !savewalk::SharedForLinks(dir) || savewalk::FolderTrusts(dir, seam >= 0 ? unsigned(seam) : link.st_uid);
}

QString ReadLink(const QString& path)
{
    QByteArray buf(4096, Qt::Uninitialized);
    const ssize_t n = ::readlink(QFile::encodeName(path).constData(), buf.data(), size_t(buf.size()));
    return n > 0 && n < buf.size() ? QFile::decodeName(buf.left(n)) : QString();
}

// ".<base>.tarvo2-save-", the base cut (on a character) so that the whole
// temporary name still fits in a folder entry.
QString TemporaryPrefixFor(const QString& base)
{
    const QString marker = QLatin1String(kTemporaryMarker);
    QString cut = base;
    while (!cut.isEmpty()
           && QFile::encodeName(cut).size() + 1 + marker.size() + kTemporaryRandomChars > kMaxNameBytes)
        cut.chop(cut.size() >= 2 && cut.at(cut.size() - 1).isLowSurrogate() ? 2 : 1);
    return QLatin1Char('.') + cut + marker;
}

bool IsRandomChar(char16_t c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9');
}

bool IsTemporaryNameOf(const QString& entry, const QString& base)
{
    const QString prefix = TemporaryPrefixFor(base);
    if (entry.size() != prefix.size() + kTemporaryRandomChars || !entry.startsWith(prefix))
        return false;
    return std::all_of(entry.begin() + prefix.size(), entry.end(), [](QChar c) { return IsRandomChar(c.unicode()); });
}

QString RandomChars()
{
    static constexpr char kChars[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    QString s;
    for (int i = 0; i < kTemporaryRandomChars; ++i)
        s += QLatin1Char(kChars[QRandomGenerator::global()->bounded(int(sizeof kChars) - 1)]);
    return s;
}

// Writes all bytes, retrying short writes and interrupted calls.
bool WriteAll(int fd, const QByteArray& bytes, int& error)
{
    qint64 done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            error = n < 0 ? errno : ENOSPC;
            return false;
        }
        done += n;
    }
    return true;
}

bool Injected(TSafeSaveStage stage)
{
    return gFailAt == stage;
}

// Whether the injected failure strikes here; notes what the temporary file
// (fd, -1 before it exists) holds at that moment.
bool Strikes(TSafeSaveStage stage, int fd)
{
    if (!Injected(stage))
        return false;
    struct stat st {};
    gStruckBytes = fd >= 0 && ::fstat(fd, &st) == 0 ? qint64(st.st_size) : 0;
    return true;
}

// The name as the user gave it, with the reason.
QString SaveFailedText(const QString& fileName, int error, bool existed)
{
    const QString text = TrSafeFileSave("\"%1\" could not be saved: %2.")
                             .arg(QDir::toNativeSeparators(fileName), SystemErrorText(error));
    return existed ? text + QLatin1Char(' ') + TrSafeFileSave("The file there is unchanged.") : text;
}

// Names of our stale temporaries of base in the folder (a folder we cannot
// list has none we could find).
QList<QByteArray> StaleTemporaryNames(int folder, const QString& base)
{
    QList<QByteArray> stale;
    if (base.isEmpty())
        return stale;
    const int listFd = ::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (listFd < 0)
        return stale;
    DIR* dir = ::fdopendir(listFd);
    if (!dir) {
        ::close(listFd);
        return stale;
    }
    const time_t before = ::time(nullptr) - kStaleTemporarySeconds;
    while (const dirent* e = ::readdir(dir)) {
        if (!IsTemporaryNameOf(QFile::decodeName(e->d_name), base))
            continue;
        struct stat st {};
        // Only our own plain files: never a link, never another user's file.
        if (::fstatat(folder, e->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode)
            && st.st_uid == ::geteuid() && st.st_mtime < before)
            stale << QByteArray(e->d_name);
    }
    ::closedir(dir);
    return stale;
}

constexpr char kAccessAclName[] = "system.posix_acl_access";
// The user's own attributes (a note, a tag of a file manager, a checksum of a
// backup tool): any user may set them on a file of theirs, so a replacement
// carries them on.
constexpr char kUserAttributePrefix[] = "user.";

// The extended attributes of the walked file, read through a descriptor of it.
class TAttributeSource {
public:
    explicit TAttributeSource(const TWalkedTarget& t)
        // Opened for its attributes only: never blocks (it is a plain file, and
        // O_NONBLOCK besides), is checked to be the file walked to.
        : FFd(::openat(t.Folder.Get(), t.Name.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC))
        // A file we may write but not read: its attributes through the walk's own descriptor.
        , FProcPath("/proc/self/fd/" + QByteArray::number(t.Entry.Get()))
    {
        struct stat st {};
        FSame = FFd.Valid() && ::fstat(FFd.Get(), &st) == 0 && st.st_dev == t.Stat.st_dev && st.st_ino == t.Stat.st_ino;
    }

    // One attribute's value; false with the errno when it cannot be read
    // (ENODATA: the file has none of that name).
    bool Value(const char* name, QByteArray& value, int& error) const
    {
        return Sized(value, error, [&](char* to, size_t size) {
            return FSame ? ::fgetxattr(FFd.Get(), name, to, size) : ::getxattr(FProcPath.constData(), name, to, size);
        });
    }
    // The names of its attributes, each ended by a NUL.
    bool Names(QByteArray& names, int& error) const
    {
        return Sized(names, error, [&](char* to, size_t size) {
            return FSame ? ::flistxattr(FFd.Get(), to, size) : ::listxattr(FProcPath.constData(), to, size);
        });
    }

private:
    template <class Read>
    static bool Sized(QByteArray& bytes, int& error, Read read)
    {
        bytes.clear();
        for (int attempt = 0; attempt < 4; ++attempt) {
            const ssize_t size = read(nullptr, 0);
            if (size < 0) {
                error = errno;
                return false;
            }
            bytes.resize(size);
            const ssize_t got = read(bytes.data(), size_t(bytes.size()));
            if (got >= 0) {
                bytes.resize(got);
                return true;
            }
            if (errno != ERANGE) { // ERANGE: it grew meanwhile
                error = errno;
                return false;
            }
        }
        error = ERANGE;
        return false;
    }

    TFd FFd;
    QByteArray FProcPath;
    bool FSame = false;
};

// The access control list of the walked file: empty when it has none (or its
// file system knows none). False with the errno when it cannot be read.
bool ReadAccessAcl(const TAttributeSource& source, QByteArray& acl, int& error)
{
    if (source.Value(kAccessAclName, acl, error))
        return true;
    acl.clear();
    return error == ENODATA || error == ENOTSUP;
}

// The old file's user attributes onto the new one (fd). An empty text when
// all were kept.
QString KeepUserAttributes(int fd, const TAttributeSource& source, const QString& path)
{
    QByteArray names;
    int error = 0;
    if (!source.Names(names, error)) {
        if (error == ENOTSUP)
            return QString();
        return TrSafeFileSave("The extended attributes of \"%1\" could not be read: %2. It is left as it is.")
            .arg(path, SystemErrorText(error));
    }
    for (qsizetype at = 0; at < names.size();) {
        const QByteArray name(names.constData() + at);
        at += name.size() + 1;
        if (!name.startsWith(kUserAttributePrefix))
            continue;
        QByteArray value;
        if (!source.Value(name.constData(), value, error)) {
            if (error == ENODATA) // removed meanwhile
                continue;
            return TrSafeFileSave("The extended attribute \"%1\" of \"%2\" could not be read: %3. It is left as it is.")
                .arg(QString::fromUtf8(name), path, SystemErrorText(error));
        }
        if (::fsetxattr(fd, name.constData(), value.constData(), size_t(value.size()), 0) != 0)
            return TrSafeFileSave("The extended attribute \"%1\" of \"%2\" could not be kept: %3. It is left as it is.")
                .arg(QString::fromUtf8(name), path, SystemErrorText(errno));
    }
    return QString();
}

// The new file takes the old one's owner, group, mode, access control list
// and user attributes, before anyone else may open it. An empty text when all
// was kept.
QString KeepOwnership(int fd, const TWalkedTarget& t, TSafeSaveAccess access)
{
    const QString path = QDir::toNativeSeparators(t.Path);
    const struct stat& old = t.Stat;
    struct stat now {};
    if (::fstat(fd, &now) != 0)
        return TrSafeFileSave("\"%1\" could not be saved: %2.").arg(path, SystemErrorText(errno));
    if (now.st_uid != old.st_uid || now.st_gid != old.st_gid) {
        // Only root may give a file away; others were refused another user's file before.
        const uid_t owner = now.st_uid == old.st_uid ? uid_t(-1) : old.st_uid;
        if (::fchown(fd, owner, old.st_gid) != 0)
            return TrSafeFileSave("The owner and group of \"%1\" (%2, %3) could not be kept: %4. It is left as it is.")
                .arg(path, savewalk::UserName(old.st_uid), savewalk::GroupName(old.st_gid), SystemErrorText(errno));
    }
    const mode_t mode = access == TSafeSaveAccess::OwnerOnly ? mode_t(S_IRUSR | S_IWUSR) : mode_t(old.st_mode & 0777);
    if (::fchmod(fd, mode) != 0)
        return TrSafeFileSave("\"%1\" could not be saved: %2.").arg(path, SystemErrorText(errno));
    // Owner-only files (the password file) drop any list that grants others.
    const TAttributeSource source(t);
    QByteArray acl;
    int error = 0;
    if (access != TSafeSaveAccess::OwnerOnly && !ReadAccessAcl(source, acl, error))
        return TrSafeFileSave("The access list of \"%1\" could not be read: %2. It is left as it is.")
            .arg(path, SystemErrorText(error));
    if (!acl.isEmpty()) {
        if (::fsetxattr(fd, kAccessAclName, acl.constData(), size_t(acl.size()), 0) != 0)
            return TrSafeFileSave("The access list of \"%1\" could not be kept: %2. It is left as it is.")
                .arg(path, SystemErrorText(errno));
    } else if (::fremovexattr(fd, kAccessAclName) != 0 && errno != ENODATA && errno != ENOTSUP) {
        // One the folder's default list gave the new file that the old one had not.
        return TrSafeFileSave("The access list of \"%1\" could not be kept: %2. It is left as it is.")
            .arg(path, SystemErrorText(errno));
    }
    // They grant nobody anything: an owner-only file keeps them too.
    return KeepUserAttributes(fd, source, path);
}

// The temporary file beside the target: created new (never an existing name,
// never through a link), in the folder held open, removed again unless the
// rename took it.
class TTemporaryFile {
public:
    TTemporaryFile(int folder, const QString& base)
        : FFolder(folder)
        , FPrefix(TemporaryPrefixFor(base))
    {
    }
    ~TTemporaryFile()
    {
        if (FFd >= 0)
            ::close(FFd);
        if (!FName.isEmpty())
            ::unlinkat(FFolder, FName.constData(), 0);
    }
    TTemporaryFile(const TTemporaryFile&) = delete;
    TTemporaryFile& operator=(const TTemporaryFile&) = delete;

    bool Create(mode_t mode, int& error)
    {
        for (int attempt = 0; attempt < 100; ++attempt) {
            const QByteArray name = QFile::encodeName(FPrefix + RandomChars());
            const int fd = ::openat(FFolder, name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
            if (fd >= 0) {
                FFd = fd;
                FName = name;
                return true;
            }
            if (errno != EEXIST) {
                error = errno;
                return false;
            }
        }
        error = EEXIST;
        return false;
    }
    int Fd() const { return FFd; }
    bool Close(int& error)
    {
        const int fd = std::exchange(FFd, -1);
        if (::close(fd) != 0 && errno != EINTR) {
            error = errno;
            return false;
        }
        return true;
    }
    // Renamed over target (in the same folder): the temporary file is gone.
    bool RenameTo(const QByteArray& target, int& error)
    {
        if (::renameat(FFolder, FName.constData(), FFolder, target.constData()) != 0) {
            error = errno;
            return false;
        }
        FName.clear();
        return true;
    }

private:
    int FFolder;
    QString FPrefix;
    int FFd = -1;
    QByteArray FName;
};

} // namespace

bool SaveFailureInjected(TSafeSaveStage stage)
{
    return Injected(stage);
}

TSafeSaveFailureScope::TSafeSaveFailureScope(TSafeSaveStage stage)
    : FPrevious(gFailAt)
    , FPreviousStruck(gStruckBytes)
{
    gFailAt = stage;
    gStruckBytes = -1;
}

TSafeSaveFailureScope::~TSafeSaveFailureScope()
{
    gFailAt = FPrevious;
    gStruckBytes = FPreviousStruck;
}

qint64 TSafeSaveFailureScope::BytesHeldWhenStruck() const
{
    return gStruckBytes;
}

TSaveLinkOwnerScope::TSaveLinkOwnerScope(unsigned linkOwner)
    : FPrevious(savewalk::LinkOwnerSeam())
{
    savewalk::SetLinkOwnerSeam(long(linkOwner));
}

TSaveLinkOwnerScope::~TSaveLinkOwnerScope()
{
    savewalk::SetLinkOwnerSeam(FPrevious);
}

TSaveWalkHookScope::TSaveWalkHookScope(std::function<void(const QString& folder)> hook)
    : FPrevious(savewalk::WalkHook())
{
    savewalk::SetWalkHook(std::move(hook));
}

TSaveWalkHookScope::~TSaveWalkHookScope()
{
    savewalk::SetWalkHook(std::move(FPrevious));
}

QString SystemErrorText(int error)
{
    switch (error) {
    case ENOSPC: return TrSafeFileSave("the disk is full");
    case EDQUOT: return TrSafeFileSave("your disk quota is used up");
    case EFBIG: return TrSafeFileSave("the file would grow beyond the largest file size allowed (ulimit -f)");
    case EROFS: return TrSafeFileSave("the disk is read-only");
    case EACCES:
    case EPERM: return TrSafeFileSave("you have no permission for it");
    case ENOENT: return TrSafeFileSave("there is no such file or folder");
    case ENOTDIR: return TrSafeFileSave("a part of the path is not a folder");
    case EISDIR: return TrSafeFileSave("it is a folder");
    case ELOOP: return TrSafeFileSave("too many links on the way");
    case ENAMETOOLONG: return TrSafeFileSave("the name is too long");
    case EIO: return TrSafeFileSave("the disk reported an input/output error");
    case ETXTBSY: return TrSafeFileSave("a running program uses the file");
    case EBUSY: return TrSafeFileSave("the file or folder is in use");
    case EMFILE:
    case ENFILE: return TrSafeFileSave("too many files are open");
    case ENOMEM: return TrSafeFileSave("out of memory");
    case ENXIO:
    case ENODEV: return TrSafeFileSave("the device is not there");
    case ENOTSUP: return TrSafeFileSave("the file system does not support it");
    default: return QString::fromLocal8Bit(std::strerror(error));
    }
}

bool MakeFolderPath(const QString& path, QString* why)
{
    const QFileInfo info(path);
    if (info.isDir())
        return true;
    const QString absolute = info.absoluteFilePath();
    const QString parent = QFileInfo(absolute).path();
    if (parent != absolute && !MakeFolderPath(parent, why))
        return false;
    if (::mkdir(QFile::encodeName(absolute).constData(), 0777) == 0 || (errno == EEXIST && QFileInfo(absolute).isDir()))
        return true;
    if (why)
        *why = TrSafeFileSave("The folder \"%1\" could not be created: %2.")
                   .arg(QDir::toNativeSeparators(absolute), SystemErrorText(errno));
    return false;
}

void IgnoreFileSizeLimitSignal()
{
    std::signal(SIGXFSZ, SIG_IGN);
}

TSaveTarget ResolveSaveTarget(const QString& fileName)
{
    TSaveTarget result;
    if (fileName.isEmpty())
        return result;
    QStringList todo = QFileInfo(fileName).absoluteFilePath().split(QLatin1Char('/'), Qt::SkipEmptyParts);
    QString done; // resolved so far, "" for the root
    int links = 0;
    while (!todo.isEmpty()) {
        const QString part = todo.takeFirst();
        if (part == QLatin1String("."))
            continue;
        if (part == QLatin1String("..")) {
            done.truncate(std::max<qsizetype>(0, done.lastIndexOf(QLatin1Char('/'))));
            continue;
        }
        const QString folder = done.isEmpty() ? QStringLiteral("/") : done;
        const QString next = done + QLatin1Char('/') + part;
        struct stat st {};
        if (!LStat(next, st) || !S_ISLNK(st.st_mode)) {
            // Missing from here on, or a plain entry: taken as written.
            done = next;
            continue;
        }
        const QString target = ReadLink(next);
        if (++links > kMaxLinks || target.isEmpty()) {
            done = next; // a loop: opening it fails
            continue;
        }
        if (result.RefusedLink.isEmpty() && !MayFollowLink(st, folder)) {
            result.RefusedLink = next;
            result.LinkFolder = folder;
        }
        if (target.startsWith(QLatin1Char('/')))
            done.clear();
        todo = target.split(QLatin1Char('/'), Qt::SkipEmptyParts) + todo;
    }
    result.Target = done.isEmpty() ? QStringLiteral("/") : done;
    return result;
}

TSaveRefusal SaveTargetRefusal(const QString& fileName, QString* why)
{
    TWalkedTarget target;
    switch (savewalk::WalkToTarget(fileName, target, why)) {
    case savewalk::TWalkStatus::Ok: break;
    case savewalk::TWalkStatus::LinkRefused: return TSaveRefusal::Link;
    case savewalk::TWalkStatus::Failed: return TSaveRefusal::None; // the save says why
    }
    switch (savewalk::RefusalOf(target, savewalk::TTargetUse::Replace, why)) {
    case savewalk::TTargetRefusal::None: return TSaveRefusal::None;
    case savewalk::TTargetRefusal::NotPlainFile: return TSaveRefusal::NotPlainFile;
    case savewalk::TTargetRefusal::ForeignInSharedFolder: return TSaveRefusal::ForeignFile;
    case savewalk::TTargetRefusal::ReadOnly: return TSaveRefusal::ReadOnly;
    case savewalk::TTargetRefusal::OthersToWrite: return TSaveRefusal::OthersToWrite;
    case savewalk::TTargetRefusal::ReadOnlyDisk: return TSaveRefusal::ReadOnlyDisk;
    case savewalk::TTargetRefusal::NotWritable: return TSaveRefusal::NotWritable;
    case savewalk::TTargetRefusal::OtherOwner: return TSaveRefusal::OtherOwner;
    case savewalk::TTargetRefusal::GroupNotKept: return TSaveRefusal::GroupNotKept;
    case savewalk::TTargetRefusal::HardLinked: return TSaveRefusal::HardLinked;
    }
    return TSaveRefusal::None;
}

bool SaveTargetRefused(const QString& fileName, QString* why)
{
    return SaveTargetRefusal(fileName, why) != TSaveRefusal::None;
}

bool SaveTargetExists(const QString& fileName)
{
    const QFileInfo info(fileName);
    return info.exists() || info.isSymLink();
}

QString OverwriteQuestionText(const QString& question, const QString& fileName)
{
    if (!QFileInfo(fileName).isSymLink())
        return question;
    return question + QStringLiteral("\r\n\r\n")
        + TrSafeFileSave("\"%1\" is a link; the file replaced is:\r\n%2")
              .arg(QDir::toNativeSeparators(fileName), QDir::toNativeSeparators(ResolveSaveTarget(fileName).Target));
}

QStringList StaleSaveTemporaries(const QString& fileName)
{
    QStringList stale;
    TWalkedTarget target;
    if (savewalk::WalkToTarget(fileName, target) != savewalk::TWalkStatus::Ok)
        return stale;
    const QString folder = QFileInfo(target.Path).path();
    for (const QByteArray& name : StaleTemporaryNames(target.Folder.Get(), QFile::decodeName(target.Name)))
        stale << QDir(folder).filePath(QFile::decodeName(name));
    return stale;
}

bool SaveFileSafely(const QString& fileName, const QByteArray& bytes, QString* error, TSafeSaveAccess access)
{
    auto fail = [&](const QString& text) {
        if (error)
            *error = text;
        return false;
    };
    if (fileName.isEmpty())
        return fail(TrSafeFileSave("No file name was given."));
    // Walked by descriptors: the folder found is the folder written to, and
    // the rename below replaces the name itself, never through a link.
    TWalkedTarget target;
    QString why;
    if (savewalk::WalkToTarget(fileName, target, &why) != savewalk::TWalkStatus::Ok)
        return fail(why);
    if (savewalk::RefusalOf(target, savewalk::TTargetUse::Replace, &why) != savewalk::TTargetRefusal::None)
        return fail(why);
    const int folder = target.Folder.Get();
    const bool exists = target.Exists;
    const QString base = QFile::decodeName(target.Name);
    for (const QByteArray& stale : StaleTemporaryNames(folder, base))
        ::unlinkat(folder, stale.constData(), 0);
    if (Strikes(TSafeSaveStage::Open, -1))
        return fail(SaveFailedText(fileName, ENOSPC, exists));
    TTemporaryFile temporary(folder, base);
    int err = 0;
    // Created for the owner alone and opened up only once it has its owner,
    // mode and access list; a new file gets the usual mode (the umask applies).
    const bool ownMode = exists || access != TSafeSaveAccess::Default;
    if (!temporary.Create(ownMode ? mode_t(S_IRUSR | S_IWUSR) : mode_t(0666), err))
        return fail(SaveFailedText(fileName, err, exists));
    if (exists) {
        if (const QString kept = KeepOwnership(temporary.Fd(), target, access); !kept.isEmpty())
            return fail(kept);
    } else if (access != TSafeSaveAccess::Default) {
        if (::fchmod(temporary.Fd(), S_IRUSR | S_IWUSR) != 0)
            return fail(SaveFailedText(fileName, errno, exists));
        // The owner's alone: no list the folder's default gave it.
        ::fremovexattr(temporary.Fd(), kAccessAclName);
    }
    if (Strikes(TSafeSaveStage::Write, temporary.Fd()))
        return fail(SaveFailedText(fileName, ENOSPC, exists));
    // The disk fills as the last of the data goes out: the first half is in.
    if (Injected(TSafeSaveStage::Flush)) {
        WriteAll(temporary.Fd(), bytes.left(bytes.size() / 2), err);
        Strikes(TSafeSaveStage::Flush, temporary.Fd());
        return fail(SaveFailedText(fileName, ENOSPC, exists));
    }
    if (!WriteAll(temporary.Fd(), bytes, err))
        return fail(SaveFailedText(fileName, err, exists));
    // Every byte written; the disk refuses to keep them.
    if (Strikes(TSafeSaveStage::Sync, temporary.Fd()))
        return fail(SaveFailedText(fileName, ENOSPC, exists));
    if (::fsync(temporary.Fd()) != 0)
        return fail(SaveFailedText(fileName, errno, exists));
    // A full disk may show only here (network file systems).
    if (!temporary.Close(err))
        return fail(SaveFailedText(fileName, err, exists));
    if (Strikes(TSafeSaveStage::Commit, -1))
        return fail(SaveFailedText(fileName, ENOSPC, exists));
    if (!temporary.RenameTo(target.Name, err))
        return fail(SaveFailedText(fileName, err, exists));
    // The new name itself survives a power cut.
    if (const TFd sync(::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC)); sync.Valid())
        ::fsync(sync.Get());
    return true;
}
