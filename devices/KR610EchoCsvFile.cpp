#include "devices/KR610EchoCsvFile.h"

#include "core/TextFormat.h"

#include <QFile>
#include <QDir>
#include <QFileInfo>
#include <cmath>

namespace kr610csv {

namespace {
constexpr int kMaxNameAttempts = 1000;
}

bool ReadLines(const QString& fileName, QStringList& lines, QString& error)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        error = file.errorString();
        return false;
    }
    const QByteArray data = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        error = file.errorString();
        return false;
    }
    QString text = QString::fromUtf8(data);
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    lines = text.split(QLatin1Char('\n'));
    for (QString& line : lines)
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
    // A final line break ends the last line; it does not start another.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return true;
}

QStringList SplitFields(const QString& line)
{
    if (!line.contains(QLatin1Char(';')))
        return {};
    return line.split(QLatin1Char(';'));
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

bool WriteToNewFile(const QString& fileName, const QStringList& lines, QString& writtenName, QString& error)
{
    const QByteArray data = (lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toUtf8();
    for (int attempt = 1; attempt <= kMaxNameAttempts; ++attempt) {
        const QString name = OutputFileNameFor(fileName, attempt);
        QFile file(name);
        // NewOnly: created here or refused, so an existing file is never touched.
        if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            if (QFileInfo::exists(name))
                continue;
            error = file.errorString();
            return false;
        }
        const bool ok = file.write(data) == data.size() && file.flush();
        if (!ok) {
            error = file.errorString();
            file.close();
            file.remove();
            return false;
        }
        file.close();
        writtenName = name;
        return true;
    }
    error = QStringLiteral("No free file name for the output file");
    return false;
}

} // namespace kr610csv
