#include "core/SafeFileSave.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QScopeGuard>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace {

thread_local TSafeSaveStage gFailAt = TSafeSaveStage::None;
thread_local long gLinkOwner = -1;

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

uid_t LinkOwner(const struct stat& link)
{
    return gLinkOwner >= 0 ? uid_t(gLinkOwner) : link.st_uid;
}

// The kernel's protected_symlinks rule for a link found in folder.
bool MayFollowLink(const struct stat& link, const QString& folder)
{
    return SharedFolderTrusts(folder, LinkOwner(link));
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

QString ErrnoText(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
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

QString InjectedText()
{
    return ErrnoText(ENOSPC);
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
{
    gFailAt = stage;
}

TSafeSaveFailureScope::~TSafeSaveFailureScope()
{
    gFailAt = FPrevious;
}

TSaveLinkOwnerScope::TSaveLinkOwnerScope(unsigned linkOwner)
    : FPrevious(gLinkOwner)
{
    gLinkOwner = long(linkOwner);
}

TSaveLinkOwnerScope::~TSaveLinkOwnerScope()
{
    gLinkOwner = FPrevious;
}

bool SharedFolderTrusts(const QString& folder, unsigned entryOwner)
{
    struct stat dir {};
    if (::stat(QFile::encodeName(folder).constData(), &dir) != 0)
        return false;
    constexpr mode_t kShared = S_ISVTX | S_IWOTH;
    if ((dir.st_mode & kShared) != kShared)
        return true;
    return entryOwner == ::geteuid() || entryOwner == dir.st_uid;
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

bool SaveTargetRefused(const QString& fileName, QString* why)
{
    const TSaveTarget t = ResolveSaveTarget(fileName);
    if (t.RefusedLink.isEmpty())
        return false;
    if (why)
        *why = TrSafeFileSave("\"%1\" is a link in the shared folder \"%2\" that neither you nor the folder's owner "
                              "made; it points to \"%3\".\r\nSaving through it is refused: choose another name.")
                   .arg(QDir::toNativeSeparators(t.RefusedLink), QDir::toNativeSeparators(t.LinkFolder),
                        QDir::toNativeSeparators(t.Target));
    return true;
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
    const QFileInfo target(ResolveSaveTarget(fileName).Target);
    const QString base = target.fileName();
    QStringList stale;
    if (base.isEmpty())
        return stale;
    const QDir dir = target.dir();
    const time_t before = ::time(nullptr) - kStaleTemporarySeconds;
    const QStringList entries = dir.entryList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QString& entry : entries) {
        if (!IsTemporaryNameOf(entry, base))
            continue;
        const QString path = dir.filePath(entry);
        struct stat st {};
        // Only our own plain files: never a link, never another user's file.
        if (LStat(path, st) && S_ISREG(st.st_mode) && st.st_uid == ::geteuid() && st.st_mtime < before)
            stale << path;
    }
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
        return fail(QStringLiteral("No file name"));
    QString why;
    if (SaveTargetRefused(fileName, &why))
        return fail(why);
    // The links are followed here, by the rule above, and nowhere below: the
    // folder is held open and the rename replaces the name itself.
    const QFileInfo target(ResolveSaveTarget(fileName).Target);
    const QByteArray base = QFile::encodeName(target.fileName());
    for (const QString& stale : StaleSaveTemporaries(target.filePath()))
        QFile::remove(stale);
    if (Injected(TSafeSaveStage::Open))
        return fail(InjectedText());
    const int folder = ::open(QFile::encodeName(target.path()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0)
        return fail(ErrnoText(errno));
    const auto closeFolder = qScopeGuard([folder] { ::close(folder); });
    // A new file gets the usual mode (the umask applies); an existing one keeps its own.
    struct stat old {};
    const bool exists = ::fstatat(folder, base.constData(), &old, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(old.st_mode);
    const bool ownMode = exists || access == TSafeSaveAccess::OwnerOnly;
    const mode_t mode = access == TSafeSaveAccess::OwnerOnly ? mode_t(S_IRUSR | S_IWUSR) : mode_t(old.st_mode & 0777);
    TTemporaryFile temporary(folder, target.fileName());
    int err = 0;
    // Created for the owner alone and opened up only once it has its mode.
    if (!temporary.Create(ownMode ? mode_t(S_IRUSR | S_IWUSR) : mode_t(0666), err))
        return fail(ErrnoText(err));
    if (ownMode && ::fchmod(temporary.Fd(), mode) != 0)
        return fail(ErrnoText(errno));
    if (Injected(TSafeSaveStage::Write))
        return fail(InjectedText());
    if (!WriteAll(temporary.Fd(), bytes, err))
        return fail(ErrnoText(err));
    if (Injected(TSafeSaveStage::Flush))
        return fail(InjectedText());
    if (Injected(TSafeSaveStage::Sync))
        return fail(InjectedText());
    if (::fsync(temporary.Fd()) != 0)
        return fail(ErrnoText(errno));
    // A full disk may show only here (network file systems).
    if (!temporary.Close(err))
        return fail(ErrnoText(err));
    if (Injected(TSafeSaveStage::Commit))
        return fail(InjectedText());
    if (!temporary.RenameTo(base, err))
        return fail(ErrnoText(err));
    ::fsync(folder); // the new name itself survives a power cut
    return true;
}
