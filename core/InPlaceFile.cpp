#include "core/InPlaceFile.h"

#include "core/SafeFileSave.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

thread_local long gInPlaceOwner = -1;

QString TrInPlaceFile(const char* s)
{
    return QCoreApplication::translate("InPlaceFile", s);
}

QString SystemText(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// Another user's file in a shared folder: the kernel's protected_regular rule.
bool ForeignFileInSharedFolder(const struct stat& file, const QString& folder)
{
    return !SharedFolderTrusts(folder, gInPlaceOwner >= 0 ? unsigned(gInPlaceOwner) : unsigned(file.st_uid));
}

} // namespace

TInPlaceOwnerScope::TInPlaceOwnerScope(unsigned owner)
    : FPrevious(gInPlaceOwner)
{
    gInPlaceOwner = long(owner);
}

TInPlaceOwnerScope::~TInPlaceOwnerScope()
{
    gInPlaceOwner = FPrevious;
}

TInPlaceOpen OpenInPlace(QFile& file, const QString& fileName, QIODevice::OpenMode mode, QString* why)
{
    auto refused = [why](TInPlaceOpen result, const QString& text) {
        if (why)
            *why = text;
        return result;
    };
    if (fileName.isEmpty())
        return refused(TInPlaceOpen::Failed, TrInPlaceFile("No file name was given."));
    QString text;
    if (SaveTargetRefused(fileName, &text))
        return refused(TInPlaceOpen::LinkRefused, text);
    // Links were followed above, by that rule; a link planted since is not.
    const QString target = ResolveSaveTarget(fileName).Target;
    const QByteArray path = QFile::encodeName(target);
    constexpr int kFlags = O_RDWR | O_NOFOLLOW | O_CLOEXEC;
    int fd = -1;
    for (int attempt = 0; fd < 0 && attempt < 2; ++attempt) {
        // Created only when missing, so that an existing file is judged before
        // anything is written into it.
        fd = ::open(path.constData(), kFlags);
        if (fd < 0 && errno == ENOENT)
            fd = ::open(path.constData(), kFlags | O_CREAT | O_EXCL, 0666);
        if (fd < 0 && errno != EEXIST)
            break;
    }
    if (fd < 0)
        return refused(TInPlaceOpen::Failed, QStringLiteral("\"%1\": %2").arg(QDir::toNativeSeparators(fileName),
                                                                               SystemText(errno)));
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return refused(TInPlaceOpen::Failed,
                       TrInPlaceFile("\"%1\" is not a plain file.").arg(QDir::toNativeSeparators(fileName)));
    }
    const QString folder = QFileInfo(target).path();
    if (ForeignFileInSharedFolder(st, folder)) {
        ::close(fd);
        return refused(TInPlaceOpen::ForeignFileRefused,
                       TrInPlaceFile("\"%1\" belongs to another user of the shared folder \"%2\", who can read what "
                                     "is written into it.\r\nWriting into it is refused: choose another name.")
                           .arg(QDir::toNativeSeparators(target), QDir::toNativeSeparators(folder)));
    }
    file.close();
    file.setFileName(fileName);
    if (!file.open(fd, mode, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return refused(TInPlaceOpen::Failed, file.errorString());
    }
    return TInPlaceOpen::Opened;
}

bool AppendWhole(QFile& file, const QByteArray& bytes, QString* why)
{
    auto fail = [why](int error) {
        if (why)
            *why = SystemText(error);
        return false;
    };
    if (!file.isOpen())
        return fail(EBADF);
    if (!file.flush())
        return fail(EIO);
    const int fd = file.handle();
    const off_t before = ::lseek(fd, 0, SEEK_END);
    if (before < 0)
        return fail(errno);
    const bool injected = SaveFailureInjected(TSafeSaveStage::Write);
    // An injected full disk takes half of the bytes, as a real one takes what fits.
    const qsizetype whole = injected ? bytes.size() / 2 : bytes.size();
    qsizetype done = 0;
    int error = 0;
    while (done < whole) {
        const ssize_t n = ::write(fd, bytes.constData() + done, size_t(whole - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            error = n < 0 ? errno : ENOSPC;
            break;
        }
        done += n;
    }
    if (injected && error == 0)
        error = ENOSPC;
    if (error != 0) {
        // Cut back to the last whole row; what was there stays.
        while (::ftruncate(fd, before) != 0 && errno == EINTR) {
        }
        file.seek(before);
        return fail(error);
    }
    file.seek(before + done);
    return true;
}
