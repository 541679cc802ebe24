#include "core/InPlaceFile.h"

#include "core/SafeFileSave.h"
#include "core/SaveTargetWalk.h"
#include "core/SaveTargetWalkSeams.h"

#include <QCoreApplication>
#include <QDir>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString TrInPlaceFile(const char* s)
{
    return QCoreApplication::translate("InPlaceFile", s);
}

} // namespace

TInPlaceOwnerScope::TInPlaceOwnerScope(unsigned owner)
    : FPrevious(savewalk::FileOwnerSeam())
{
    savewalk::SetFileOwnerSeam(long(owner));
}

TInPlaceOwnerScope::~TInPlaceOwnerScope()
{
    savewalk::SetFileOwnerSeam(FPrevious);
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
    const QString shown = QDir::toNativeSeparators(fileName);
    // Never blocks on a named pipe, never takes a terminal as ours; the file
    // is checked before it is written.
    constexpr int kFlags = O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
    savewalk::TFd fd;
    for (int attempt = 0; !fd.Valid(); ++attempt) {
        // Walked by descriptors, as our saves are.
        savewalk::TWalkedTarget target;
        QString text;
        switch (savewalk::WalkToTarget(fileName, target, &text)) {
        case savewalk::TWalkStatus::Ok: break;
        case savewalk::TWalkStatus::LinkRefused: return refused(TInPlaceOpen::LinkRefused, text);
        case savewalk::TWalkStatus::Failed: return refused(TInPlaceOpen::Failed, text);
        }
        switch (savewalk::RefusalOf(target, savewalk::TTargetUse::WriteInPlace, &text)) {
        case savewalk::TTargetRefusal::None: break;
        case savewalk::TTargetRefusal::ForeignInSharedFolder: return refused(TInPlaceOpen::ForeignFileRefused, text);
        default: return refused(TInPlaceOpen::Failed, text);
        }
        if (target.Exists) {
            fd.Reset(::openat(target.Folder.Get(), target.Name.constData(), kFlags));
            struct stat st {};
            if (fd.Valid() && (::fstat(fd.Get(), &st) != 0 || st.st_dev != target.Stat.st_dev
                               || st.st_ino != target.Stat.st_ino)) {
                fd.Reset(); // another file there since it was checked: looked at again
                errno = EEXIST;
            }
        } else {
            // Created only when missing, so that an existing file is judged
            // before anything is written into it.
            fd.Reset(::openat(target.Folder.Get(), target.Name.constData(), kFlags | O_CREAT | O_EXCL, 0666));
        }
        if (!fd.Valid() && ((errno != EEXIST && errno != ENOENT && errno != ELOOP) || attempt >= 2)) {
            const QString text = target.Exists ? TrInPlaceFile("\"%1\" could not be opened: %2.")
                                               : TrInPlaceFile("\"%1\" could not be created: %2.");
            return refused(TInPlaceOpen::Failed, text.arg(shown, SystemErrorText(errno)));
        }
    }
    // Blocking again for the writes: a plain file never waits anyway.
    ::fcntl(fd.Get(), F_SETFL, ::fcntl(fd.Get(), F_GETFL) & ~O_NONBLOCK);
    file.close();
    file.setFileName(fileName);
    if (!file.open(fd.Get(), mode, QFileDevice::AutoCloseHandle))
        return refused(TInPlaceOpen::Failed,
                       TrInPlaceFile("\"%1\" could not be opened: %2.").arg(shown, file.errorString()));
    fd.Release();
    return TInPlaceOpen::Opened;
}

bool AppendWhole(QFile& file, const QByteArray& bytes, QString* why)
{
    auto fail = [why](int error) {
        if (why)
            *why = SystemErrorText(error);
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
