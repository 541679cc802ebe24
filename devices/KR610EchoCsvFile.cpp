#include "devices/KR610EchoCsvFile.h"

#include "core/TextFormat.h"
#include "core/XmlHelpers.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <cmath>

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
    if (tooLarge)
        *tooLarge = false;
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        error = file.errorString();
        return false;
    }
    const qint64 limitMB = kMaxFileBytes / (1024 * 1024);
    const QString tooLargeText = TrKR610EchoCsvFile("The file is larger than %1 MB, far more than an echo holds: it was "
                                                    "not read.")
                                     .arg(limitMB);
    // Refused before a byte is read; ReadDeviceUpTo also stops a file that grows.
    if (file.size() > kMaxFileBytes || !ReadDeviceUpTo(&file, kMaxFileBytes, data)) {
        const bool large = file.error() == QFileDevice::NoError;
        if (tooLarge)
            *tooLarge = large;
        error = large ? tooLargeText : file.errorString();
        data.clear();
        return false;
    }
    return true;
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
    if (FFailed)
        return;
    FFailed = FFile.write(line.data(), line.size()) != line.size() || FFile.write("\r\n", 2) != 2;
}

bool TNewFileWriter::Finish(QString& writtenName, QString& error)
{
    if (FFailed || !FFile.flush()) {
        error = TrKR610EchoCsvFile("\"%1\" could not be written: %2.")
                    .arg(QDir::toNativeSeparators(FFile.fileName()), FFile.errorString());
        FFile.close();
        FFile.remove();
        return false;
    }
    FFile.close();
    writtenName = FFile.fileName();
    return true;
}

} // namespace kr610csv
