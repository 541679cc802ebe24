// Any bytes as an existing trend archive that recording opens: the first
// byte picks the header options, the rest is the file. The archive is
// accepted exactly when its first line is the header the settings want (or,
// without a header, is no header and its last row is whole), a refused file
// keeps every byte, and an accepted one keeps its whole rows and grows by the
// new record: a last row without its line end (a write cut short after our
// last CR LF, no longer than a row of ours, the start of a row as these
// settings write it) is completed when all but its line end is there, else
// cut off; any other tail refuses the file.
#include "FuzzFiles.h"
#include "TrendFuzzCommon.h"

#include <QRegularExpression>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

// The start of a record of these settings ("yyyy.mm.dd hh:mm:ss", values with
// a decimal comma), judged here place by place, apart from the archive's reader.
bool StampStart(const QString& t, QChar timeSep)
{
    static const QString largest = QStringLiteral("9999.19.39 29:59:59"); // the largest digit of each place
    for (qsizetype i = 0; i < t.size() && i < largest.size(); ++i) {
        const QChar want = largest[i] == QLatin1Char(':') ? timeSep : largest[i];
        if (largest[i].isDigit() ? !(t[i].unicode() >= '0' && t[i] <= largest[i]) : t[i] != want)
            return false;
    }
    const auto whole = [&](qsizetype at, int lo, int hi) {
        if (t.size() < at + 2)
            return true;
        const int v = t.mid(at, 2).toInt();
        return v >= lo && v <= hi;
    };
    return (t.size() < 4 || t.left(4) != QLatin1String("0000")) && whole(5, 1, 12) && whole(8, 1, 31)
           && whole(11, 0, 23);
}

bool ValueStart(const QString& token, bool whole)
{
    static const QRegularExpression wholeValue(QStringLiteral(
        "^(null|INF|-INF|NAN|-?(0|[1-9][0-9]{0,18}),[0-9]{4}|-?[1-9](,[0-9]{1,14})?E(1[89]|[2-9][0-9]|[12][0-9][0-9]|30[0-8]))$"));
    static const QRegularExpression partValue(QStringLiteral(
        "^(|-|n|nu|nul|null|I|IN|INF|-I|-IN|-INF|N|NA|NAN|-?(0|[1-9][0-9]{0,18})(,[0-9]{0,4})?|-?[1-9],[0-9]{0,14}"
        "|-?[1-9](,[0-9]{1,14})?E([1-9][0-9]?|[12][0-9][0-9]|30[0-8])?)$"));
    if (token == QLatin1String("-0,0000"))
        return false;
    return (whole ? wholeValue : partValue).match(token).hasMatch();
}

bool RowStart(const QByteArray& tail, QChar sep, QChar timeSep, int fields)
{
    for (const char c : tail)
        if (static_cast<unsigned char>(c) >= 0x80)
            return false;
    const QString t = QString::fromLatin1(tail);
    if (!StampStart(t, timeSep))
        return false;
    if (t.size() <= 19)
        return true;
    QString rest = t.mid(19);
    for (int f = 0; f < fields; ++f) {
        if (rest.isEmpty())
            return true;
        if (rest[0] != sep)
            return false;
        rest.remove(0, 1);
        const QRegularExpressionMatch m
            = QRegularExpression(QStringLiteral("^[^%1\r]*").arg(QRegularExpression::escape(QString(sep)))).match(rest);
        const QString token = m.captured(0);
        const bool ends = token.size() < rest.size();
        if (!ValueStart(token, ends))
            return false;
        if (!ends)
            return true;
        rest.remove(0, token.size());
    }
    return rest.isEmpty() || rest == QLatin1String("\r");
}

// A whole record of these settings but for its line end: the time stamp,
// then each value whole after its separator.
bool RowWhole(const QByteArray& tail, QChar sep, QChar timeSep, int fields)
{
    for (const char c : tail)
        if (static_cast<unsigned char>(c) >= 0x80)
            return false;
    const QString t = QString::fromLatin1(tail);
    if (t.size() < 19 || !StampStart(t.left(19), timeSep))
        return false;
    const QStringList cells = t.mid(19).split(sep);
    if (cells.size() != fields + 1 || !cells[0].isEmpty())
        return false;
    for (qsizetype i = 1; i < cells.size(); ++i)
        if (!ValueStart(cells[i], true))
            return false;
    return true;
}

} // namespace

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

    // What the archive must decide, from the first line alone. A header begun
    // before the PV mode came lacks only its suffix, and is the same header.
    const QString header = archive.BuildArchiveHeader();
    const QString modeless = QString(header).remove(QStringLiteral(" - (Level)"));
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
    // The header alone, judged byte for byte: one line (a last CR aside) within the head.
    const QByteArray withoutCr = file.endsWith('\r') ? file.chopped(1) : file;
    const bool onlyFirstLine = !withoutCr.contains('\r') && !withoutCr.contains('\n') && withoutCr.size() <= 1024;
    const bool wholeRows = file.isEmpty() || file.endsWith('\n');
    // A row cut short: after a CR LF, no line end in it but a last CR, no
    // longer than the longest row (the time stamp, each value at most 24
    // characters after its separator, CR LF).
    const qsizetype lastLf = file.lastIndexOf('\n');
    const QByteArray tail = file.mid(lastLf + 1);
    const qsizetype longest = 19 + ((options & 8) ? 1 : 2) * (1 + 24) + 2;
    const bool tornRow = lastLf >= 1 && file.at(lastLf - 1) == '\r' && tail.size() <= longest
        && !tail.left(tail.size() - 1).contains('\r')
        && RowStart(tail, sep, csv->TimeSeparator(), (options & 8) ? 1 : 2);
    const bool acceptable = csv->SeparatorsAreConsistent()
        && (file.isEmpty()
            || (headerOn ? (first == header || first == modeless
                            || ((afterCaption(first) == afterCaption(header) || afterCaption(first) == afterCaption(modeless))
                                && sameTimeCell(first)))
                               && (wholeRows || onlyFirstLine || tornRow)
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
    const bool wholeRow = tornRow && RowWhole(tail, sep, csv->TimeSeparator(), (options & 8) ? 1 : 2);
    if (!file.isEmpty() && !wholeRows)
        expectedStart = tornRow && !wholeRow ? (file.endsWith('\r') ? file + "\n" : file.left(lastLf + 1))
                                             : file.endsWith('\r') ? file + "\n" : file + "\r\n";
    if (!now.startsWith(expectedStart) || now.size() == expectedStart.size() || !now.endsWith("\r\n"))
        std::abort();
    return 0;
}
