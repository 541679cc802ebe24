#include "core/SafeFileRead.h"

#include "core/SafeFileSave.h"
#include "core/SaveTargetWalk.h"

#include <QCoreApplication>
#include <QDir>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using savewalk::TFd;

QString TrSafeFileRead(const char* s)
{
    return QCoreApplication::translate("SafeFileRead", s);
}

QString Shown(const QString& fileName)
{
    return QDir::toNativeSeparators(fileName);
}

TFileReadRefusal Refused(TFileReadRefusal refusal, QString* why, const QString& text)
{
    if (why)
        *why = text;
    return refusal;
}

TFileReadRefusal NotPlain(const QString& fileName, mode_t mode, QString* why)
{
    return Refused(TFileReadRefusal::NotPlainFile, why,
                   TrSafeFileRead("\"%1\" is %2, not a plain file: it was not read.")
                       .arg(Shown(fileName), savewalk::KindOfEntry(mode)));
}

TFileReadRefusal CannotOpen(const QString& fileName, int error, QString* why)
{
    if (error == ENOENT)
        return Refused(TFileReadRefusal::Missing, why, TrSafeFileRead("\"%1\" does not exist.").arg(Shown(fileName)));
    return Refused(TFileReadRefusal::Failed, why,
                   TrSafeFileRead("\"%1\" could not be opened: %2.").arg(Shown(fileName), SystemErrorText(error)));
}

// What a stat (of the name, or of the opened descriptor) found: a plain file of at most maxBytes.
TFileReadRefusal Judge(const QString& fileName, int statResult, const struct stat& st, qint64 maxBytes, QString* why)
{
    if (statResult != 0)
        return CannotOpen(fileName, errno, why);
    if (!S_ISREG(st.st_mode))
        return NotPlain(fileName, st.st_mode, why);
    if (st.st_size > maxBytes)
        return Refused(TFileReadRefusal::TooLarge, why, FileTooLargeText(fileName, maxBytes));
    return TFileReadRefusal::None;
}

// The checked descriptor of a plain file of at most maxBytes, blocking again.
TFileReadRefusal OpenChecked(const QString& fileName, qint64 maxBytes, TFd& fd, struct stat& st, QString* why)
{
    if (fileName.isEmpty())
        return Refused(TFileReadRefusal::NoName, why, TrSafeFileRead("No file name was given."));
    const QByteArray path = QFile::encodeName(fileName);
    // Looked at first, so that a pipe or a device is never opened at all.
    if (const TFileReadRefusal r = Judge(fileName, ::stat(path.constData(), &st), st, maxBytes, why);
        r != TFileReadRefusal::None)
        return r;
    // Something else may stand there by now: the open never waits, and the
    // descriptor is looked at again.
    fd.Reset(::open(path.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (!fd.Valid())
        return CannotOpen(fileName, errno, why);
    if (const TFileReadRefusal r = Judge(fileName, ::fstat(fd.Get(), &st), st, maxBytes, why); r != TFileReadRefusal::None)
        return r;
    ::fcntl(fd.Get(), F_SETFL, ::fcntl(fd.Get(), F_GETFL) & ~O_NONBLOCK);
    return TFileReadRefusal::None;
}

} // namespace

TFileReadRefusal OpenFileToRead(QFile& file, const QString& fileName, qint64 maxBytes, QString* why)
{
    file.close();
    TFd fd;
    struct stat st {};
    if (const TFileReadRefusal r = OpenChecked(fileName, maxBytes, fd, st, why); r != TFileReadRefusal::None)
        return r;
    if (!file.open(fd.Get(), QIODevice::ReadOnly, QFileDevice::AutoCloseHandle))
        return Refused(TFileReadRefusal::Failed, why,
                       TrSafeFileRead("\"%1\" could not be opened: %2.").arg(Shown(fileName), file.errorString()));
    fd.Release();
    return TFileReadRefusal::None;
}

TFileReadRefusal ReadFileWhole(const QString& fileName, qint64 maxBytes, QByteArray& bytes, QString* why)
{
    bytes.clear();
    TFd fd;
    struct stat st {};
    if (const TFileReadRefusal r = OpenChecked(fileName, maxBytes, fd, st, why); r != TFileReadRefusal::None)
        return r;
    // The size told is a hint only (a file may grow or shrink as it is read,
    // the system's files tell 4096): read to the end, never past the limit.
    constexpr qint64 kPiece = 64 * 1024;
    QByteArray data;
    qint64 have = 0;
    for (;;) {
        // One byte past the limit is enough to know the file is too large.
        const qint64 piece = std::min<qint64>(std::max<qint64>(kPiece, st.st_size - have + 1), maxBytes + 1 - have);
        data.resize(have + piece);
        const ssize_t n = ::read(fd.Get(), data.data() + have, size_t(piece));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return Refused(TFileReadRefusal::Failed, why,
                           TrSafeFileRead("\"%1\" could not be read: %2.").arg(Shown(fileName), SystemErrorText(errno)));
        if (n == 0)
            break;
        have += n;
        if (have > maxBytes)
            return Refused(TFileReadRefusal::TooLarge, why, FileTooLargeText(fileName, maxBytes));
    }
    data.truncate(have);
    bytes = std::move(data);
    return TFileReadRefusal::None;
}

QString ByteLimitText(qint64 bytes)
{
    constexpr qint64 kKB = 1024;
    constexpr qint64 kMB = 1024 * kKB;
    if (bytes >= kMB && bytes % kMB == 0)
        return TrSafeFileRead("%1 MB").arg(bytes / kMB);
    if (bytes >= kKB && bytes % kKB == 0)
        return TrSafeFileRead("%1 KB").arg(bytes / kKB);
    return TrSafeFileRead("%1 bytes").arg(bytes);
}

QString FileTooLargeText(const QString& fileName, qint64 maxBytes)
{
    return TrSafeFileRead("\"%1\" is larger than %2, more than such a file ever holds: it was not read.")
        .arg(Shown(fileName), ByteLimitText(maxBytes));
}
