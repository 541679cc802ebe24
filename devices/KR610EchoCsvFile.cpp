#include "devices/KR610EchoCsvFile.h"

#include "core/InPlaceFile.h"
#include "core/SafeFileRead.h"
#include "core/SafeFileSave.h"
#include "core/TextFormat.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <cerrno>
#include <cmath>
#include <unistd.h>

namespace kr610csv {

namespace {
constexpr int kMaxNameAttempts = 1000;

QString TrKR610EchoCsvFile(const char* s)
{
    return QCoreApplication::translate("KR610EchoCsvFile", s);
}
} // namespace

bool ReadFile(const QString& fileName, QByteArray& data, QString& error, bool* tooLarge)
{
    // A named pipe or a device is refused without being waited on.
    const TFileReadRefusal refusal = ReadFileWhole(fileName, kMaxFileBytes, data, &error);
    if (tooLarge)
        *tooLarge = refusal == TFileReadRefusal::TooLarge;
    return refusal == TFileReadRefusal::None;
}

QString TooManySamplesText()
{
    return TrKR610EchoCsvFile("The file holds more than %1 sample lines, more than an echo holds: it was not loaded.")
        .arg(kMaxSampleLines);
}

QString NoSampleText(const QString& fileName)
{
    return TrKR610EchoCsvFile("\"%1\" holds no sample: no line after the first gives a sample index and an AD value. "
                              "The echo was not changed.")
        .arg(QFileInfo(fileName).fileName());
}

QString EmptyFileText(const QString& fileName)
{
    return TrKR610EchoCsvFile("\"%1\" is empty. The echo was not changed.").arg(QFileInfo(fileName).fileName());
}

bool ReadLines(const QString& fileName, QStringList& lines, QString& error)
{
    QByteArray data;
    if (!ReadFile(fileName, data, error))
        return false;
    const TTextLines text(data, { 2 * kLineRules.MaxLineBytes, false, false });
    if (!text.Ok()) {
        error = text.RefusalText(fileName);
        return false;
    }
    lines.clear();
    for (const TTextLines::TLine& line : text)
        lines << QString::fromUtf8(line.Bytes);
    return true;
}

QStringList SplitFields(const QString& line)
{
    if (!line.contains(QLatin1Char(';')))
        return {};
    return line.split(QLatin1Char(';'));
}

bool FirstTwoFields(QByteArrayView line, QByteArrayView& field0, QByteArrayView& field1)
{
    const qsizetype first = line.indexOf(';');
    if (first < 0)
        return false;
    field0 = line.first(first);
    field1 = line.sliced(first + 1);
    if (const qsizetype second = field1.indexOf(';'); second >= 0)
        field1.truncate(second);
    return true;
}

bool TruncToRange(const QString& text, int64_t max, int64_t& value)
{
    double v = 0;
    if (!TryTextToFloat(text.trimmed(), v) || !std::isfinite(v))
        return false;
    v = std::trunc(v);
    if (v < 0 || v > double(max))
        return false;
    value = int64_t(v);
    return true;
}

QString OutputFileNameFor(const QString& fileName, int attempt)
{
    const QFileInfo info(fileName);
    const QString suffix = attempt <= 1 ? QString() : QStringLiteral("_%1").arg(attempt);
    return info.dir().filePath(QStringLiteral("new_") + info.fileName() + suffix + QStringLiteral(".csv"));
}

bool TNewFileWriter::Create(const QString& fileName, QString& error)
{
    for (int attempt = 1; attempt <= kMaxNameAttempts; ++attempt) {
        const QString name = OutputFileNameFor(fileName, attempt);
        FFile.setFileName(name);
        // NewOnly: created here or refused, so an existing file is never touched.
        if (FFile.open(QIODevice::WriteOnly | QIODevice::NewOnly))
            return true;
        if (QFileInfo::exists(name) || QFileInfo(name).isSymLink())
            continue;
        error = TrKR610EchoCsvFile("\"%1\" could not be created: %2.").arg(QDir::toNativeSeparators(name), FFile.errorString());
        return false;
    }
    error = QStringLiteral("No free file name for the output file");
    return false;
}

void TNewFileWriter::WriteLine(QByteArrayView line)
{
    FBytes.append(line.data(), line.size()).append("\r\n");
}

bool TNewFileWriter::Finish(QString& writtenName, QString& error)
{
    // Written in one piece past QFile's buffer, so a failure keeps the system's reason.
    QString why;
    if (AppendWhole(FFile, FBytes, &why) && ::fsync(FFile.handle()) != 0)
        why = SystemErrorText(errno);
    if (!why.isEmpty()) {
        error = TrKR610EchoCsvFile("\"%1\" could not be written: %2.").arg(QDir::toNativeSeparators(FFile.fileName()), why);
        FFile.close();
        FFile.remove();
        return false;
    }
    FFile.close();
    writtenName = FFile.fileName();
    return true;
}

} // namespace kr610csv
