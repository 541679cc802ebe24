#include "core/SafeFileSave.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <sys/stat.h>
#include <unistd.h>

namespace {

thread_local TSafeSaveStage gFailAt = TSafeSaveStage::None;
thread_local long gLinkOwner = -1;

// As many links as the kernel follows in one path before it gives up (ELOOP).
constexpr int kMaxLinks = 40;
// QSaveFile names its temporary file <name>.XXXXXX; one that nobody touched
// for this long belongs to a save that was killed.
constexpr int kStaleTemporarySeconds = 60;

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
    struct stat dir {};
    if (::stat(QFile::encodeName(folder).constData(), &dir) != 0)
        return false;
    constexpr mode_t kShared = S_ISVTX | S_IWOTH;
    if ((dir.st_mode & kShared) != kShared)
        return true;
    const uid_t owner = LinkOwner(link);
    return owner == ::geteuid() || owner == dir.st_uid;
}

QString ReadLink(const QString& path)
{
    QByteArray buf(4096, Qt::Uninitialized);
    const ssize_t n = ::readlink(QFile::encodeName(path).constData(), buf.data(), size_t(buf.size()));
    return n > 0 && n < buf.size() ? QFile::decodeName(buf.left(n)) : QString();
}

bool IsTemporaryNameOf(const QString& entry, const QString& base)
{
    if (entry.size() != base.size() + 7 || !entry.startsWith(base) || entry.at(base.size()) != QLatin1Char('.'))
        return false;
    for (qsizetype i = base.size() + 1; i < entry.size(); ++i) {
        const char16_t c = entry.at(i).unicode();
        if (!((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9')))
            return false;
    }
    return true;
}

bool Injected(TSafeSaveStage stage)
{
    return gFailAt == stage;
}

QString InjectedText()
{
    return QString::fromLocal8Bit(std::strerror(ENOSPC));
}

} // namespace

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
    auto fail = [&](QSaveFile* f, const QString& text) {
        if (f && f->isOpen())
            f->cancelWriting(); // the temporary file is removed, the target never touched
        if (error)
            *error = text;
        return false;
    };
    if (fileName.isEmpty())
        return fail(nullptr, QStringLiteral("No file name"));
    QString why;
    if (SaveTargetRefused(fileName, &why))
        return fail(nullptr, why);
    // The links are followed here, by the rule above, not again by QSaveFile.
    const QString target = ResolveSaveTarget(fileName).Target;
    for (const QString& stale : StaleSaveTemporaries(target))
        QFile::remove(stale);
    QSaveFile f(target);
    if (Injected(TSafeSaveStage::Open))
        return fail(nullptr, InjectedText());
    if (!f.open(QIODevice::WriteOnly))
        return fail(&f, f.errorString());
    // A link planted since the check above would be followed by the commit.
    if (struct stat st {}; LStat(target, st) && S_ISLNK(st.st_mode) && SaveTargetRefused(target, &why))
        return fail(&f, why);
    if (access == TSafeSaveAccess::OwnerOnly && ::fchmod(f.handle(), S_IRUSR | S_IWUSR) != 0)
        return fail(&f, QString::fromLocal8Bit(std::strerror(errno)));
    qint64 done = 0;
    while (done < bytes.size()) {
        const qint64 n = Injected(TSafeSaveStage::Write) ? -1 : f.write(bytes.constData() + done, bytes.size() - done);
        if (n <= 0)
            return fail(&f, n < 0 && !Injected(TSafeSaveStage::Write) ? f.errorString() : InjectedText());
        done += n;
    }
    if (Injected(TSafeSaveStage::Flush))
        return fail(&f, InjectedText());
    if (!f.flush() || f.error() != QFileDevice::NoError)
        return fail(&f, f.errorString());
    if (Injected(TSafeSaveStage::Sync))
        return fail(&f, InjectedText());
    if (::fsync(f.handle()) != 0)
        return fail(&f, QString::fromLocal8Bit(std::strerror(errno)));
    if (Injected(TSafeSaveStage::Commit))
        return fail(&f, InjectedText());
    if (!f.commit())
        return fail(nullptr, f.errorString());
    return true;
}
