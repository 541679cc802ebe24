// Any bytes as an existing trend archive that recording opens: the first
// byte picks the header options, the rest is the file. The archive is
// accepted exactly when its first line is the header the settings want (or,
// without a header, is no header and its last row is whole), a refused file
// keeps every byte, and an accepted one keeps its whole rows and grows by the
// new record: a last row without its line end (a write cut short) is
// completed when all but its line end is there, else cut off.
#include "FuzzFiles.h"
#include "TrendFuzzCommon.h"

#include <QRegularExpression>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const QString path = FuzzFilePath(QStringLiteral("trend.csv"));
    QuietMessages();
    if (size < 1)
        return 0;
    const uint8_t options = data[0];
    const QByteArray file(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
    if (!WriteFuzzFile(path, file))
        return 0;

    TTrendArchiveWorld world(path, !(options & 8));
    TCSV_FileSettings* csv = world.Csv();
    csv->SetDateFormat(QStringLiteral("yyyy.mm.dd"));
    csv->SetTimeFormat(QStringLiteral("hh:mm:ss"));
    csv->SetDecimalSeparator(QLatin1Char(','));
    csv->SetListItemSeparator((options & 4) ? QLatin1Char('/') : QLatin1Char(';'));
    world.settings.SetIncludeDateFieldHeader(options & 1);
    world.settings.SetAttachUnitToDataFieldHeader(options & 2);
    TTrendArchive& archive = *world.archive;
    if (options & 16)
        archive.PVModeText = [] { return QStringLiteral("Level"); };

    // What the archive must decide, from the first line alone.
    const QString header = archive.BuildArchiveHeader();
    const QString text = QString::fromUtf8(file.left(1024));
    const qsizetype end = text.indexOf(QRegularExpression(QStringLiteral("[\r\n]")));
    const QString first = (end < 0 ? text : text.left(end)) + QStringLiteral("\r\n");
    const QChar sep = csv->ListItemSeparator();
    const QString firstField = first.left(first.indexOf(sep));
    const bool looksLikeHeader = first.contains(sep)
        && (firstField.contains(TTrendArchive::TimeStampText()) || firstField.contains(QStringLiteral(" [")));
    const auto afterCaption = [](const QString& line) {
        const qsizetype at = line.indexOf(QStringLiteral(" ["));
        return at < 0 ? line : line.mid(at);
    };
    // The caption, of any language, stands in the first field: one holding the
    // separator adds a column, and the line is no header of ours.
    const auto sameTimeCell = [&](const QString& line) {
        return afterCaption(line.section(sep, 0, 0)) == afterCaption(header.section(sep, 0, 0));
    };
    const bool headerOn = options & 1;
    const QByteArray firstBytes = first.chopped(2).toUtf8();
    const bool onlyFirstLine = file == firstBytes || file == firstBytes + "\r";
    const bool wholeRows = file.isEmpty() || file.endsWith('\n');
    const bool acceptable = csv->SeparatorsAreConsistent()
        && (file.isEmpty()
            || (headerOn ? (first == header || (afterCaption(first) == afterCaption(header) && sameTimeCell(first)))
                               && (file.contains('\n') || onlyFirstLine)
                         : !looksLikeHeader && wholeRows));

    const bool started = archive.StartRecording();
    if (started != acceptable)
        std::abort();
    if (!started) {
        if (ReadFuzzFile(path) != file)
            std::abort();
        return 0;
    }
    world.Sample(46000.5, 2.5, 4.0);
    if (!archive.AppendLastRecord(false))
        std::abort();
    archive.CloseArchiveFile();
    const QByteArray now = ReadFuzzFile(path);
    QByteArray expectedStart = file.isEmpty() && headerOn ? header.toUtf8() : file;
    if (!file.isEmpty() && !wholeRows)
        expectedStart = file.endsWith('\r')              ? file + "\n"
                        : file.contains('\n')            ? file.left(file.lastIndexOf('\n') + 1)
                                                         : file + "\r\n";
    if (!now.startsWith(expectedStart) || now.size() == expectedStart.size() || !now.endsWith("\r\n"))
        std::abort();
    return 0;
}
