#include "core/SafeFileSave.h"

#include <QSaveFile>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace {

thread_local TSafeSaveStage gFailAt = TSafeSaveStage::None;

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
    QSaveFile f(fileName);
    if (Injected(TSafeSaveStage::Open))
        return fail(nullptr, InjectedText());
    if (!f.open(QIODevice::WriteOnly))
        return fail(&f, f.errorString());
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
