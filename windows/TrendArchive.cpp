#include "windows/TrendArchive.h"

#include "core/MessageService.h"
#include "core/SafeFileSave.h"
#include "core/HARTUnitCodeTable.h"
#include "core/InPlaceFile.h"
#include "core/TextFormat.h"
#include "core/TextLines.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStorageInfo>
#include <QStringDecoder>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <limits>
#include <set>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const char* const kTimeStamp = QT_TRANSLATE_NOOP("TTrendArchive", "Time stamp");

QString TrTrendArchive(const char* text)
{
    return QCoreApplication::translate("TTrendArchive", text);
}

const QString kCrLf = QStringLiteral("\r\n");
// The first line is looked for in this many bytes at the file's start.
constexpr qint64 kHeadBytes = 1024;

QString WriteErrorText()
{
    return TrTrendArchive("Error while saving the data! Make sure the drive is not write-protected and the "
                          "available free disk space!\r\nThe archiving process was stopped!");
}

QString StartRefusedText()
{
    return TrTrendArchive("Starting the recording mode is not possible!");
}

// "path": reason, as the system gives it.
QString FileReason(const QString& path, const QString& why)
{
    return QStringLiteral("\"%1\": %2").arg(QDir::toNativeSeparators(path), why);
}

QString LineWithoutEnd(QString line)
{
    while (line.endsWith(QLatin1Char('\n')) || line.endsWith(QLatin1Char('\r')))
        line.chop(1);
    return line;
}

// A file's line as a message quotes it: its control and format characters as
// their codes (a NUL would cut the message, an ESC or a right-to-left mark
// turn it). A run without a blank longer than a message box wraps (a sparse
// file's NULs) is cut there, and so is a line far longer than any header.
QString ShownLine(const QString& line)
{
    constexpr qsizetype kLongestRun = 60;
    constexpr qsizetype kShown = 256;
    const QString text = LineWithoutEnd(line);
    QString shown;
    qsizetype run = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const qsizetype width = text.at(i).isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        const QString piece = ControlsShown(text.mid(i, width));
        i += width - 1;
        run = piece == QStringLiteral(" ") ? 0 : run + piece.size();
        if (run > kLongestRun || shown.size() + piece.size() > kShown)
            return shown + QChar(0x2026);
        shown += piece;
    }
    return shown;
}

// A file's bytes as a message shows them: control characters as '?', a long run shortened.
QString ShownBytes(const QByteArray& bytes)
{
    constexpr qsizetype kShown = 80;
    // A CR or a tab shown as its code: a '?' would be read as the file's own.
    const QString text = ControlsShown(QString::fromUtf8(bytes.left(kShown)));
    return bytes.size() > kShown ? text + QStringLiteral("...") : text;
}

bool IsAsciiDigit(QChar c)
{
    return c.unicode() >= '0' && c.unicode() <= '9';
}

// The general form of a value stands for 1E18 and more, up to the largest double.
bool ExponentOfOurs(const QString& digits, bool whole)
{
    for (int e = 18; e <= 308; ++e) {
        const QString text = QString::number(e);
        if (whole ? text == digits : text.startsWith(digits))
            return true;
    }
    return false;
}

// Whether token is (whole) or can still become (not whole) a value as a
// record writes it: "null", a "%0.4f" number with the decimal separator dec,
// the general form it takes from 1E18 on, or INF, -INF, NAN.
bool ValueTextOfOurs(const QString& token, bool whole, QChar dec)
{
    for (const char* word : { "null", "INF", "-INF", "NAN" })
        if (whole ? token == QLatin1String(word) : QString::fromLatin1(word).startsWith(token))
            return true;
    const qsizetype intFrom = token.startsWith(QLatin1Char('-')) ? 1 : 0;
    qsizetype i = intFrom;
    while (i < token.size() && IsAsciiDigit(token[i]))
        ++i;
    const qsizetype intDigits = i - intFrom;
    if (intDigits == 0)
        return !whole && i == token.size();
    if ((intDigits > 1 && token[intFrom] == QLatin1Char('0')) || intDigits > 19)
        return false;
    if (i == token.size())
        return !whole;
    // A mantissa of the general form has one digit before the separator.
    const bool mantissa = intDigits == 1 && token[intFrom] != QLatin1Char('0');
    qsizetype fraction = -1;
    if (token[i] == dec) {
        const qsizetype from = ++i;
        while (i < token.size() && IsAsciiDigit(token[i]))
            ++i;
        fraction = i - from;
        if (i == token.size()) {
            // A value that rounds to zero is written without its sign: "-0,0000" is no value of ours.
            const bool signedZero = intFrom == 1 && fraction == 4
                                    && std::all_of(token.begin() + intFrom, token.end(),
                                                   [dec](QChar c) { return c == QLatin1Char('0') || c == dec; });
            if (whole)
                return fraction == 4 && !signedZero;
            return (fraction <= 4 && !signedZero) || (mantissa && fraction <= 14);
        }
    }
    if (token[i] != QLatin1Char('E') || !mantissa || fraction == 0 || fraction > 14)
        return false;
    return ExponentOfOurs(token.mid(i + 1), whole);
}

// Whether rest, what follows a time stamp, is (the start of) the values of a
// record: `fields` values, each after the list separator, then CR.
bool ValuesOfOurs(QString rest, int fields, QChar sep, QChar dec)
{
    for (int field = 0; field < fields; ++field) {
        if (rest.isEmpty())
            return true;
        if (rest[0] != sep)
            return false;
        rest.remove(0, 1);
        qsizetype end = 0;
        while (end < rest.size() && rest[end] != sep && rest[end] != QLatin1Char('\r'))
            ++end;
        const bool whole = end < rest.size();
        if (!ValueTextOfOurs(rest.left(end), whole, dec))
            return false;
        if (!whole)
            return true;
        rest.remove(0, end);
    }
    return rest.isEmpty() || rest == QStringLiteral("\r");
}

// Whether rest, what follows a time stamp, is the values of a whole record
// but for its line end: `fields` values, each after the list separator and
// whole in the records' form.
bool ValuesWhole(QString rest, int fields, QChar sep, QChar dec)
{
    for (int field = 0; field < fields; ++field) {
        if (rest.isEmpty() || rest[0] != sep)
            return false;
        rest.remove(0, 1);
        qsizetype end = 0;
        while (end < rest.size() && rest[end] != sep)
            ++end;
        if (!ValueTextOfOurs(rest.left(end), true, dec))
            return false;
        rest.remove(0, end);
    }
    return rest.isEmpty();
}

// How many bytes at the end of bytes begin a UTF-8 character they do not hold whole.
qsizetype IncompleteUtf8End(const QByteArray& bytes)
{
    qsizetype i = bytes.size();
    int following = 0;
    while (i > 0 && following < 3 && (static_cast<unsigned char>(bytes[i - 1]) & 0xC0) == 0x80) {
        --i;
        ++following;
    }
    if (i == 0)
        return 0;
    const unsigned char lead = static_cast<unsigned char>(bytes[i - 1]);
    const int length = (lead & 0xE0) == 0xC0 ? 2 : (lead & 0xF0) == 0xE0 ? 3 : (lead & 0xF8) == 0xF0 ? 4 : 0;
    return following + 1 < length ? following + 1 : 0;
}

// A time stamp of pattern for a week of each month: every name of a month and a weekday it can hold.
QStringList StampsOfEveryName(const QString& pattern, const TFormatSettings& fs)
{
    QStringList stamps;
    for (int month = 1; month <= 12; ++month)
        for (int day = 22; day <= 28; ++day)
            stamps << FormatDateTime(pattern, EncodeDateTime(2000, month, day, 23, 59, 59, 999), fs);
    return stamps;
}

// The characters beyond ASCII that the time stamps of pattern hold (names of months and days).
std::set<char32_t> StampCharacters(const QString& pattern, const TFormatSettings& fs)
{
    std::set<char32_t> characters;
    for (const QString& stamp : StampsOfEveryName(pattern, fs))
        for (const char32_t c : stamp.toUcs4())
            if (c >= 0x80)
                characters.insert(c);
    return characters;
}

qint64 StorageFreeSpace(const QString& folder)
{
    const QStorageInfo info(folder);
    if (!info.isValid() || !info.isReady())
        return -1;
    return info.bytesAvailable();
}

} // namespace

TTrendArchive::TTrendArchive(TArchiveSettings* settings, const TTrendSamples* samples)
    : FSettings(settings)
    , FSamples(samples)
{
    FreeSpaceSource = StorageFreeSpace;
}

TTrendArchive::~TTrendArchive()
{
    if (FSaveFileStream)
        FSaveFileStream->close(); // also drops the lock
}

QString TTrendArchive::TimeStampText()
{
    return TrTrendArchive(kTimeStamp);
}

QString TTrendArchive::UntranslatedTimeStampText()
{
    return QString::fromLatin1(kTimeStamp);
}

int TTrendArchive::MeasuredRecordNum() const
{
    return FSamples->SampleCount() > 0 ? FSamples->SampleCount() : -1;
}

void TTrendArchive::InfoChanged() const
{
    if (OnArchiveInfoChanged)
        OnArchiveInfoChanged();
}

QString TTrendArchive::BuildArchiveHeader()
{
    const QString header = BuildArchiveHeader(TimeStampText());
    FAktHeaderLength = static_cast<int>(header.size());
    return header;
}

std::vector<TTrendArchive::THeaderColumn> TTrendArchive::WantedColumns() const
{
    std::vector<THeaderColumn> columns;
    const TDataFieldsMapping* map = FSettings->DataFieldsMap();
    // What has not come yet is left out: no text stands for it.
    const bool modeOpen = PVModeAwaited && PVModeAwaited();
    const QString mode = !modeOpen && PVModeText ? PVModeText() : QString();
    for (int i = 0; i < map->Count(); ++i) {
        const TMappingDataFieldsItem* item = map->GetItem(i);
        if (!item->Active())
            continue;
        THeaderColumn c { item->FieldValue(), {}, {} };
        if (FSettings->AttachUnitToDataFieldHeader()) {
            c.UnitOpen = UnitAwaited && UnitAwaited(i);
            if (!c.UnitOpen)
                c.Unit = item->MeasureUnit();
        }
        if (!PVSeriesName.isEmpty() && item->SeriesName() == PVSeriesName) {
            c.Mode = mode;
            c.ModeOpen = modeOpen && FSettings->IncludeDateFieldHeader();
        }
        columns.push_back(c);
    }
    return columns;
}

bool TTrendArchive::AnyColumnAwaited() const
{
    if (!FSettings->IncludeDateFieldHeader())
        return false;
    const std::vector<THeaderColumn> columns = WantedColumns();
    return std::any_of(columns.begin(), columns.end(), [](const THeaderColumn& c) { return c.UnitOpen || c.ModeOpen; });
}

namespace {

QString ColumnText(const TTrendArchive::THeaderColumn& c)
{
    QString text = c.Name;
    if (!c.Unit.isEmpty())
        text += QStringLiteral(" [") + c.Unit + QLatin1Char(']');
    if (!c.Mode.isEmpty())
        text += QStringLiteral(" - (") + c.Mode + QLatin1Char(')');
    return text;
}

// A header cell as the writer makes it for the field `name`; false for anything else.
bool ParseColumnText(const QString& cell, const QString& name, TTrendArchive::THeaderColumn& column)
{
    if (!cell.startsWith(name))
        return false;
    column = { name, {}, {} };
    QString rest = cell.mid(name.size());
    if (rest.startsWith(QStringLiteral(" ["))) {
        const qsizetype close = rest.indexOf(QLatin1Char(']'));
        if (close < 0)
            return false;
        column.Unit = rest.mid(2, close - 2);
        rest = rest.mid(close + 1);
    }
    if (rest.startsWith(QStringLiteral(" - (")) && rest.endsWith(QLatin1Char(')'))) {
        column.Mode = rest.mid(4, rest.size() - 5);
        rest.clear();
    }
    return rest.isEmpty();
}

bool TextsAgree(const QString& had, const QString& now)
{
    return had.isEmpty() || now.isEmpty() || had == now;
}

} // namespace

QString TTrendArchive::BuildArchiveHeader(const QString& timeStampText) const
{
    return BuildArchiveHeader(timeStampText, WantedColumns());
}

QString TTrendArchive::BuildArchiveHeader(const QString& timeStampText, const std::vector<THeaderColumn>& columns) const
{
    const TCSV_FileSettings* csv = FSettings->CSV_FileSettings();
    const QChar sep = csv->ListItemSeparator();
    QString header = timeStampText + QStringLiteral(" [%1 %2]").arg(csv->DateFormat(), csv->TimeFormat());
    for (const THeaderColumn& c : columns)
        header += sep + ColumnText(c);
    return header + kCrLf;
}

int TTrendArchive::WriteArchiveHeader(QFile* stream)
{
    if (!stream)
        return arc_ReadFailed;
    QString why;
    if (!AppendWhole(*stream, BuildArchiveHeader().toUtf8(), &why)) {
        FLastWhy = FileReason(FAktFilePath, why);
        return arc_WriteFailed;
    }
    return arc_Ok;
}

bool TTrendArchive::ReadArchiveFirstLine(QFile* stream, QString& line) const
{
    if (!stream)
        return false;
    const qint64 position = stream->pos();
    bool ok = false;
    if (stream->seek(0)) {
        const QByteArray head = stream->read(std::min<qint64>(stream->size(), kHeadBytes));
        if (!head.isEmpty()) {
            // Any line end ends it, also a lone CR; the head is never too long a line.
            const TTextLines lines(head, { .MaxLineBytes = kHeadBytes, .LoneCrEndsLine = true });
            const auto first = lines.begin();
            // The reader skipped the byte-order mark; a second one is the line's own text.
            QStringDecoder utf8(QStringDecoder::Utf8,
                                QStringConverter::Flag::ConvertInitialBom | QStringConverter::Flag::Stateless);
            line = (first != lines.end() ? QString(utf8(first->Bytes)) : QString()) + kCrLf;
            ok = true;
        }
    }
    stream->seek(position);
    return ok;
}

// The caption of the time-stamp column is translated: a header written under
// any language is the program's own when everything after that caption matches,
// so a language change never locks out an archive.
namespace {
QString WithoutCaption(const QString& line)
{
    const qsizetype at = line.indexOf(QStringLiteral(" ["));
    return at < 0 ? line : line.mid(at);
}
} // namespace

bool TTrendArchive::ColumnsAccept(const std::vector<THeaderColumn>& had, std::vector<THeaderColumn>& merged) const
{
    const std::vector<THeaderColumn> wanted = WantedColumns();
    if (had.size() != wanted.size())
        return false;
    merged = had;
    for (size_t i = 0; i < wanted.size(); ++i) {
        if (had[i].Name != wanted[i].Name || !TextsAgree(had[i].Unit, wanted[i].Unit)
            || !TextsAgree(had[i].Mode, wanted[i].Mode))
            return false;
        if (merged[i].Unit.isEmpty())
            merged[i].Unit = wanted[i].Unit;
        if (merged[i].Mode.isEmpty())
            merged[i].Mode = wanted[i].Mode;
    }
    return true;
}

// The caption of the time-stamp column may be of any language; its formats must be the settings'.
bool TTrendArchive::TimeCellAccepts(const QString& line) const
{
    const TCSV_FileSettings* csv = FSettings->CSV_FileSettings();
    const QString cell = line.section(csv->ListItemSeparator(), 0, 0);
    return WithoutCaption(cell) == QStringLiteral(" [%1 %2]").arg(csv->DateFormat(), csv->TimeFormat());
}

bool TTrendArchive::HeaderLineAccepts(const QString& line, std::vector<THeaderColumn>& columns, bool& provisional) const
{
    const QString text = LineWithoutEnd(line);
    const std::vector<THeaderColumn> wanted = WantedColumns();
    provisional = std::any_of(wanted.begin(), wanted.end(), [](const THeaderColumn& c) { return c.UnitOpen || c.ModeOpen; });
    if (!provisional) {
        // Exactly the header these settings build, its caption in any language
        // but within the first field: a caption holding the list separator
        // adds a column, and the line is no header of ours. A file begun
        // before the device reported its PV mode lacks only the mode's
        // suffix: the same header, whose mode is known from now on.
        columns = wanted;
        if (!TimeCellAccepts(text))
            return false;
        const QString had = WithoutCaption(text);
        std::vector<THeaderColumn> modeless = wanted;
        for (THeaderColumn& c : modeless)
            c.Mode.clear();
        return had == WithoutCaption(LineWithoutEnd(BuildArchiveHeader(TimeStampText(), wanted)))
               || had == WithoutCaption(LineWithoutEnd(BuildArchiveHeader(TimeStampText(), modeless)));
    }
    return ColumnsOfHeaderLine(text, columns, false);
}

bool TTrendArchive::ColumnsOfHeaderLine(const QString& text, std::vector<THeaderColumn>& columns, bool missingCame) const
{
    const std::vector<THeaderColumn> wanted = WantedColumns();
    const QStringList cells = LineWithoutEnd(text).split(FSettings->CSV_FileSettings()->ListItemSeparator());
    if (!TimeCellAccepts(cells.first()) || cells.size() - 1 != qsizetype(wanted.size()))
        return false;
    columns.assign(wanted.size(), {});
    for (size_t i = 0; i < wanted.size(); ++i) {
        THeaderColumn& had = columns[i];
        if (!ParseColumnText(cells[qsizetype(i) + 1], wanted[i].Name, had))
            return false;
        had.UnitMissing = missingCame && !wanted[i].UnitOpen && had.Unit == MissingUnitText()
                          && !wanted[i].Unit.isEmpty() && wanted[i].Unit != had.Unit;
        // An awaited text is taken as the file has it, until it comes; a mode
        // the file lacks had not come when it was begun.
        if ((!wanted[i].UnitOpen && !had.UnitMissing && had.Unit != wanted[i].Unit)
            || (!wanted[i].ModeOpen && !had.Mode.isEmpty() && had.Mode != wanted[i].Mode))
            return false;
        if (had.Mode.isEmpty())
            had.Mode = wanted[i].Mode;
        had.UnitOpen = wanted[i].UnitOpen;
        had.ModeOpen = wanted[i].ModeOpen;
    }
    return true;
}

bool TTrendArchive::MissingUnitsCame(const QString& line, std::vector<THeaderColumn>& columns) const
{
    return FSettings->IncludeDateFieldHeader() && FSettings->AttachUnitToDataFieldHeader()
           && ColumnsOfHeaderLine(line, columns, true)
           && std::any_of(columns.begin(), columns.end(), [](const THeaderColumn& c) { return c.UnitMissing; });
}

bool TTrendArchive::LooksLikeHeader(const QString& line) const
{
    const qsizetype sep = line.indexOf(FSettings->CSV_FileSettings()->ListItemSeparator());
    if (sep < 0)
        return false;
    // A record starts with a date, which never holds a bracket.
    const QString first = line.left(sep);
    return first.contains(TimeStampText()) || first.contains(UntranslatedTimeStampText())
           || first.contains(QStringLiteral(" ["));
}

int TTrendArchive::OpenArchiveFile()
{
    const bool headerOn = FSettings->IncludeDateFieldHeader();
    if (FSaveFileStream) {
        // A header that waits for its units is built, or checked, with the first records.
        if (HeaderWaiting())
            return arc_Ok;
        // The settings, or a unit or mode of the device, may have changed since the file was opened.
        std::vector<THeaderColumn> merged;
        if (OpenHeaderSuits(merged)) {
            // Units and modes that came with the samples are held to from now on.
            FAktHeaderColumns = merged;
            return arc_Ok;
        }
        if (!HoldsHeaderAlone(*FSaveFileStream)) {
            if (std::vector<THeaderColumn> came; MissingUnitsCame(FAktHeaderStr, came)) {
                FAktHeaderColumns = came;
                return GoOnBeside();
            }
            FLastWhy = TrTrendArchive("The file holds records under another header.") + kCrLf + HeaderChangeText();
            CloseArchiveFile();
            return arc_UnsuitableFormat;
        }
        if (!FSaveFileStream->resize(0) || !FSaveFileStream->seek(0)) {
            FLastWhy = FileReason(FAktFilePath, FSaveFileStream->errorString());
            CloseArchiveFile();
            return arc_WriteFailed;
        }
        FAktHeaderStr.clear();
        FAktHeaderColumns.clear();
        if (headerOn && AnyColumnAwaited()) {
            FHeaderDue = true;
        } else if (headerOn) {
            if (WriteArchiveHeader(FSaveFileStream.get()) != arc_Ok) {
                CloseArchiveFile();
                return arc_WriteFailed;
            }
            FAktHeaderStr = BuildArchiveHeader();
            FAktHeaderColumns = WantedColumns();
        }
        FSaveFileStreamOpenStartPoz = FSaveFileStream->pos();
        RefreshFileSize();
        return arc_Ok;
    }

    if (FLeft.Valid) {
        if (const int resumed = ResumeLeftFile(); resumed != kNotResumed)
            return resumed;
    }
    FAktHeaderStr.clear();
    FAktHeaderColumns.clear();
    FHeaderDue = FHeaderCheckDue = false;
    FLastWhy.clear();
    auto file = std::make_unique<QFile>();
    if (const int opened = OpenInPlaceChecked(*file); opened != arc_Ok)
        return opened;

    if (file->size() > 0) {
        QString line;
        if (!ReadArchiveFirstLine(file.get(), line)) {
            FLastWhy = FileReason(FAktFilePath, file->errorString());
            return arc_ReadFailed;
        }
        if (headerOn) {
            std::vector<THeaderColumn> columns;
            bool provisional = false;
            if (!HeaderLineAccepts(line, columns, provisional) && MissingUnitsCame(line, columns)) {
                // Nothing is written into it: its last row stays as it is.
                FAktHeaderStr = line;
                FAktHeaderColumns = columns;
                FSaveFileStream = std::move(file);
                return GoOnBeside();
            }
            if (!HeaderLineAccepts(line, columns, provisional)) {
                FLastWhy = TrTrendArchive("The first line of \"%1\":\r\n%2\r\nThe header these settings write:\r\n%3\r\n"
                                          "The file was left as it is.")
                               .arg(QDir::toNativeSeparators(FAktFilePath), ShownLine(line),
                                    ShownLine(BuildArchiveHeader()));
                return arc_UnsuitableFormat;
            }
            FAktHeaderStr = line;
            FAktHeaderColumns = columns;
            FHeaderCheckDue = provisional;
        } else if (LooksLikeHeader(line)) {
            FLastWhy = TrTrendArchive("Its first line is a header, and these settings write none.");
            return arc_UnsuitableFormat;
        }
        if (!CutTornTail(*file, headerOn)) {
            FHeaderCheckDue = false;
            return arc_UnsuitableFormat;
        }
        if (!file->seek(file->size())) {
            FLastWhy = FileReason(FAktFilePath, file->errorString());
            FHeaderCheckDue = false;
            return arc_ReadFailed;
        }
        FSaveFileStreamOpenStartPoz = file->pos();
    } else {
        if (headerOn && AnyColumnAwaited()) {
            FHeaderDue = true;
        } else if (headerOn) {
            if (WriteArchiveHeader(file.get()) != arc_Ok)
                return arc_WriteFailed;
            FAktHeaderStr = BuildArchiveHeader();
            FAktHeaderColumns = WantedColumns();
        }
        FSavedRecordNum = FLastSavedRecordINum = FLastSavedTrendRecordINum = -1;
        FSaveFileStreamOpenStartPoz = file->pos();
    }
    FSaveFileStream = std::move(file);
    RefreshFileSize();
    return arc_Ok;
}

int TTrendArchive::OpenInPlaceChecked(QFile& file)
{
    // Opened in place under the rules of our saves: no planted link, no other
    // user's file in a shared folder. Unbuffered: every row reaches the file
    // whole or not at all (AppendWhole).
    // Anything there (a named pipe, a device, a link) is opened, not created:
    // its refusal is the one to tell.
    const QFileInfo target(FAktFilePath);
    const bool exists = !FAktFilePath.isEmpty() && (target.exists() || target.isSymLink());
    switch (OpenInPlace(file, FAktFilePath, QIODevice::ReadWrite | QIODevice::Unbuffered, &FLastWhy)) {
    case TInPlaceOpen::Opened: break;
    case TInPlaceOpen::LinkRefused: return arc_LinkRefused;
    case TInPlaceOpen::ForeignFileRefused: return arc_ForeignFileRefused;
    case TInPlaceOpen::Failed: return exists ? arc_OpenFailed : arc_CreateFailed;
    }
    // A file marked read-only is kept as it is, even where the system would let us write it (root).
    struct stat st {};
    if (::fstat(file.handle(), &st) == 0 && (st.st_mode & 0222) == 0) {
        FLastWhy = FileReason(FAktFilePath, SystemErrorText(EACCES) + TrTrendArchive(" (read-only)"));
        return arc_OpenFailed;
    }
    // One writer per file: another window (or program) archiving here is refused.
    if (::flock(file.handle(), LOCK_EX | LOCK_NB) != 0)
        return arc_FileInUse;
    return arc_Ok;
}

namespace {
qint64 Nanoseconds(const timespec& t)
{
    return qint64(t.tv_sec) * 1000000000 + t.tv_nsec;
}
} // namespace

void TTrendArchive::LeaveArchiveFile()
{
    if (!FSaveFileStream)
        return;
    struct stat st {};
    FLeft = {};
    if (::fstat(FSaveFileStream->handle(), &st) == 0)
        FLeft = { true, st.st_dev, st.st_ino, qint64(st.st_size), Nanoseconds(st.st_mtim), Nanoseconds(st.st_ctim) };
    FSaveFileStream.reset(); // also drops the lock
    RefreshFileSize();
    InfoChanged();
}

int TTrendArchive::ResumeLeftFile()
{
    const TLeftFile left = std::exchange(FLeft, {});
    const auto same = [&left](const struct stat& st) {
        return st.st_dev == left.Device && st.st_ino == left.Inode && qint64(st.st_size) == left.Size
               && Nanoseconds(st.st_mtim) == left.Modified && Nanoseconds(st.st_ctim) == left.Changed;
    };
    const auto changed = [this] {
        // Chosen afresh: what this window wrote into the file it left is not counted in this one.
        FSavedRecordNum = FLastSavedRecordINum = FLastSavedTrendRecordINum = -1;
        return kNotResumed;
    };
    struct stat st {};
    if (::stat(QFile::encodeName(FAktFilePath).constData(), &st) != 0 || !same(st))
        return changed();
    FLastWhy.clear();
    auto file = std::make_unique<QFile>();
    if (const int opened = OpenInPlaceChecked(*file); opened != arc_Ok)
        return opened;
    if (::fstat(file->handle(), &st) != 0 || !same(st))
        return changed();
    if (!file->seek(file->size())) {
        FLastWhy = FileReason(FAktFilePath, file->errorString());
        return arc_ReadFailed;
    }
    // The header, the units the samples brought and where this window's
    // records begin are as they were; the settings may have changed since.
    FSaveFileStream = std::move(file);
    RefreshFileSize();
    return OpenArchiveFile();
}

bool TTrendArchive::OpenHeaderSuits(std::vector<THeaderColumn>& merged) const
{
    if (!FSettings->IncludeDateFieldHeader())
        return FAktHeaderStr.isEmpty();
    return !FAktHeaderStr.isEmpty() && TimeCellAccepts(FAktHeaderStr) && ColumnsAccept(FAktHeaderColumns, merged);
}

QString TTrendArchive::HeaderChangeText() const
{
    const QString path = QDir::toNativeSeparators(FAktFilePath);
    const std::vector<THeaderColumn> now = WantedColumns();
    auto quoted = [](const QString& text) { return QStringLiteral("\"%1\"").arg(text); };
    QStringList changes;
    if (now.size() == FAktHeaderColumns.size()) {
        for (size_t i = 0; i < now.size(); ++i) {
            const THeaderColumn& had = FAktHeaderColumns[i];
            const THeaderColumn& is = now[i];
            if (had.Name != is.Name)
                continue;
            if (had.UnitMissing && had.Unit != is.Unit && !is.UnitOpen)
                changes << TrTrendArchive("The unit of the column \"%1\" has come from the device: it is %2; the "
                                          "header of \"%3\" has \"%4\", written before it came.")
                               .arg(is.Name, is.Unit.isEmpty() ? TrTrendArchive("none") : quoted(is.Unit), path,
                                    had.Unit);
            else if (had.Unit != is.Unit && !is.UnitOpen)
                changes << TrTrendArchive("The unit of the column \"%1\" changed: it is now %2, the header of \"%3\" "
                                          "has %4.")
                               .arg(is.Name, is.Unit.isEmpty() ? TrTrendArchive("none") : quoted(is.Unit), path,
                                    had.Unit.isEmpty() ? TrTrendArchive("none") : quoted(had.Unit));
            if (had.Mode != is.Mode && !is.ModeOpen)
                changes << TrTrendArchive("The mode of the column \"%1\" changed: it is now %2, the header of \"%3\" "
                                          "has %4.")
                               .arg(is.Name, is.Mode.isEmpty() ? TrTrendArchive("none") : quoted(is.Mode), path,
                                    had.Mode.isEmpty() ? TrTrendArchive("none") : quoted(had.Mode));
        }
    }
    if (!FSettings->IncludeDateFieldHeader())
        return TrTrendArchive("The header of \"%1\":\r\n%2\r\nThese settings write no header.")
            .arg(path, ShownLine(FAktHeaderStr));
    if (changes.isEmpty())
        changes << TrTrendArchive("The header these settings write differs from the file's.");
    return changes.join(kCrLf) + kCrLf
           + TrTrendArchive("The header of \"%1\":\r\n%2\r\nThe header of the records from now on:\r\n%3")
                 .arg(path, ShownLine(FAktHeaderStr), ShownLine(BuildArchiveHeader(TimeStampText())));
}

QString TTrendArchive::FreeFileBeside(const QString& path, QStringList* tried)
{
    const QFileInfo info(path);
    QString stem = info.completeBaseName();
    const QString suffix = info.suffix().isEmpty() ? QString() : QLatin1Char('.') + info.suffix();
    // "trend.csv" goes on in "trend (2).csv", that one in "trend (3).csv".
    static const QRegularExpression kNumbered(QStringLiteral("^(.*) \\((\\d{1,6})\\)$"));
    int number = 2;
    if (const QRegularExpressionMatch m = kNumbered.match(stem); m.hasMatch()) {
        stem = m.captured(1);
        number = m.captured(2).toInt() + 1;
    }
    for (const int last = number + kNumberedNamesTried; number < last; ++number) {
        const QString name = info.dir().filePath(QStringLiteral("%1 (%2)%3").arg(stem, QString::number(number), suffix));
        const QFileInfo candidate(name);
        if (!candidate.exists() && !candidate.isSymLink())
            return name;
        if (tried)
            *tried << name;
    }
    return QString();
}

bool TTrendArchive::GoOnInNewFile(TNewFileRefusal& refusal)
{
    int& code = refusal.Code;
    QString& change = refusal.Change;
    QString& why = refusal.Why;
    bool& namesTaken = refusal.NamesTaken;
    const QString oldPath = FAktFilePath;
    const QString shownOld = QDir::toNativeSeparators(oldPath);
    change = HeaderChangeText();
    const int written = FLastSavedRecordINum;
    const int from = FRecordFromIndex;
    // The old file keeps every whole row; the records from now on go into a
    // file of their own beside it, never one that is there already.
    FSaveFileStream.reset();
    FHeaderDue = FHeaderCheckDue = false;
    QStringList taken;
    const QString next = FreeFileBeside(oldPath, &taken);
    FAktFilePath = next;
    FLastWhy.clear();
    code = next.isEmpty() ? int(arc_CreateFailed) : OpenArchiveFile();
    if (code != arc_Ok) {
        // No name was free: that, not the drive, is the cause.
        namesTaken = next.isEmpty() && !taken.isEmpty();
        why = !namesTaken
                  ? FLastWhy
                  : TrTrendArchive("Every name tried for it is taken: \"%1\" to \"%2\" (%3 names) are "
                                   "there already in \"%4\", and a file that is there is never "
                                   "written into. Move or remove some of them, or choose another "
                                   "archive file.")
                        .arg(QFileInfo(taken.first()).fileName(), QFileInfo(taken.last()).fileName(),
                             QString::number(taken.size()), QDir::toNativeSeparators(QFileInfo(oldPath).absolutePath()));
        FAktFilePath = oldPath;
        refusal.Kept = TrTrendArchive("\"%1\" keeps its records; a new file beside it could not be made, so the "
                              "recording was stopped.")
                   .arg(shownOld);
        return false;
    }
    // Only the records not yet written go into the new file.
    FLastSavedRecordINum = written;
    FRecordFromIndex = from;
    FFileFirstSample = std::max(0, from >= 0 ? std::max(written + 1, from) : MeasuredRecordNum() - 1);
    FRecordsWaited = 0;
    FSettings->CSV_FileSettings()->SetFilePath(next);
    Tell(mk_Warning, change + kCrLf
                         + TrTrendArchive("\"%1\" keeps its records; the recording goes on in the new file \"%2\".")
                               .arg(shownOld, QDir::toNativeSeparators(next)));
    InfoChanged();
    return true;
}

bool TTrendArchive::ContinueInNewFile()
{
    TNewFileRefusal r;
    if (GoOnInNewFile(r))
        return true;
    FailRecording(r.Change + kCrLf + r.Kept + kCrLf + (r.NamesTaken ? r.Why : ArchiveErrorMessage(r.Code)));
    return false;
}

int TTrendArchive::GoOnBeside()
{
    TNewFileRefusal r;
    if (GoOnInNewFile(r))
        return arc_Ok;
    // Said with the code's own text: the system's reason alone follows.
    FLastWhy = r.Change + kCrLf + r.Kept + (r.Why.isEmpty() ? QString() : kCrLf + r.Why);
    return r.Code;
}

TTrendArchive::TTailRow TTrendArchive::RowOfText(const QString& text) const
{
    const TCSV_FileSettings* csv = FSettings->CSV_FileSettings();
    const TDateTimeTextStart stamp
        = MatchDateTimeTextStart(text, csv->DateFormat() + QLatin1Char(' ') + csv->TimeFormat(), csv->FormatSettings());
    const int fields = ActiveFieldCount();
    const QChar sep = csv->ListItemSeparator(), dec = csv->DecimalSeparator();
    // Whole: every column there, each value whole in the archive's form (a
    // row without fields is whole where its time stamp can go no further).
    const bool whole = std::any_of(stamp.Ends.begin(), stamp.Ends.end(), [&](int end) {
        return fields > 0 ? ValuesWhole(text.mid(end), fields, sep, dec) : end == text.size() && !stamp.Partial;
    });
    if (whole)
        return TTailRow::Whole;
    if (stamp.Partial || std::any_of(stamp.Ends.begin(), stamp.Ends.end(),
                                     [&](int end) { return ValuesOfOurs(text.mid(end), fields, sep, dec); }))
        return TTailRow::Start;
    return TTailRow::None;
}

TTrendArchive::TTailRow TTrendArchive::TailAsRow(const QByteArray& tail) const
{
    // A record is UTF-8 text; a write cut short may have ended it within a character.
    const qsizetype cut = IncompleteUtf8End(tail);
    QStringDecoder utf8(QStringDecoder::Utf8, QStringConverter::Flag::Stateless);
    const QString text = utf8(tail.left(tail.size() - cut));
    if (utf8.hasError())
        return TTailRow::None;
    if (cut == 0)
        return RowOfText(text);
    // The character begun there is one the time stamps of these settings hold.
    const QByteArray begun = tail.right(cut);
    const TCSV_FileSettings* csv = FSettings->CSV_FileSettings();
    const QString pattern = csv->DateFormat() + QLatin1Char(' ') + csv->TimeFormat();
    for (const char32_t c : StampCharacters(pattern, csv->FormatSettings())) {
        const QString character = QString::fromUcs4(&c, 1);
        if (character.toUtf8().startsWith(begun) && RowOfText(text + character) != TTailRow::None)
            return TTailRow::Start;
    }
    return TTailRow::None;
}

int TTrendArchive::ActiveFieldCount() const
{
    int fields = 0;
    for (int i = 0; i < FSettings->DataFieldsMap()->Count(); ++i)
        fields += FSettings->DataFieldsMap()->GetItem(i)->Active() ? 1 : 0;
    return fields;
}

QString TTrendArchive::RowFormText() const
{
    const TCSV_FileSettings* csv = FSettings->CSV_FileSettings();
    return TrTrendArchive("A row of these settings starts with its time stamp as \"%1\", then \"%2\" and each "
                          "value as \"%3\" or \"null\".")
        .arg(csv->DateFormat() + QLatin1Char(' ') + csv->TimeFormat(), QString(csv->ListItemSeparator()),
             Format(QStringLiteral("%0.4f"), { -12.5 }, csv->FormatSettings()));
}

bool TTrendArchive::CutTornTail(QFile& file, bool headerOn)
{
    const qint64 size = file.size();
    const qint64 longest = LongestRecordBytes();
    // Far enough back for a row of ours with the CR LF before it, or for a
    // header alone: a longer tail is refused without reading it through.
    const qint64 window = std::min<qint64>(size, std::max<qint64>(longest + 2, kHeadBytes + 1));
    QByteArray end;
    if (!file.seek(size - window) || (end = file.read(window)).size() != window) {
        FLastWhy = FileReason(FAktFilePath, file.errorString());
        return false;
    }
    if (end.endsWith('\n'))
        return true;
    const QString path = QDir::toNativeSeparators(FAktFilePath);
    const qsizetype lf = end.lastIndexOf('\n');
    const QByteArray tail = end.mid(lf + 1);
    // A CR before the tail's last byte ends a row too: no line end of ours.
    const bool innerCr = tail.left(tail.size() - 1).contains('\r');
    const QString kept = TrTrendArchive(" The file was left as it is.");
    // Only a file that carries this program's header is surely an archive of
    // ours: another file is never cut.
    if (!headerOn) {
        const QString bytes = lf < 0 && window < size ? TrTrendArchive("more than %1").arg(window)
                                                      : QString::number(tail.size());
        FLastWhy = TrTrendArchive("The last row of \"%1\" is not whole (%2 bytes without a line end: \"%3\"). "
                                  "Records appended to it would join that row, and a file without this program's "
                                  "header is never cut back.")
                       .arg(path, bytes, ShownBytes(tail))
                   + kept;
        return false;
    }
    QString why;
    // A last line whole but for its line end (or its LF) gets it.
    const auto complete = [&](const QString& said) {
        if (!AppendWhole(file, tail.endsWith('\r') ? QByteArray("\n") : QByteArray("\r\n"), &why)) {
            FLastWhy = FileReason(FAktFilePath, why);
            return false;
        }
        Tell(mk_Information, said);
        return true;
    };
    if (lf < 0 && window == size && !innerCr && tail.size() - (tail.endsWith('\r') ? 1 : 0) <= kHeadBytes) {
        // The first line is the whole file: the header.
        return complete(TrTrendArchive("The header of the archive \"%1\" had no whole line end (left by a "
                                       "write cut short): it was completed, and the new records follow it.")
                            .arg(path));
    }
    // A row cut short by a write of ours follows our last CR LF, is no longer
    // than the longest row these settings write, holds no line end and is the
    // start of a row as these settings write it.
    const QString tailBytes = QString::number(tail.size());
    if (innerCr)
        why = TrTrendArchive("The end of \"%1\" holds rows ended by a CR alone (in its last %2 bytes, which no LF "
                             "ends): this program ends its rows with CR LF.")
                  .arg(path, tailBytes);
    else if (tail.size() > longest)
        why = TrTrendArchive("The last %1 bytes of \"%2\" hold no line end: more than the longest row these settings "
                             "write (%3 bytes), so no write of this program cut short left them.")
                  .arg(tailBytes, path, QString::number(longest));
    else if (lf < 1 || end.at(lf - 1) != '\r')
        why = TrTrendArchive("The last line end of \"%1\" is no CR LF, which this program writes: the %2 bytes after "
                             "it are no row of its own cut short.")
                  .arg(path, tailBytes);
    const TTailRow row = why.isEmpty() ? TailAsRow(tail) : TTailRow::None;
    if (why.isEmpty() && row == TTailRow::None)
        why = TrTrendArchive("The end of \"%1\" is no row of this program cut short: \"%2\" (%3 bytes without a "
                             "line end). ")
                  .arg(path, ShownBytes(tail), tailBytes)
              + RowFormText();
    if (!why.isEmpty()) {
        FLastWhy = why + kept;
        return false;
    }
    if (tail.endsWith('\r')) {
        // The row went out whole but for its LF.
        return complete(TrTrendArchive("The last row of the archive \"%1\" had no LF after its CR (left by a "
                                       "write cut short): the LF was added, and the new records follow it.")
                            .arg(path));
    }
    if (row == TTailRow::Whole) {
        // Every column is there, each value whole: only the line end was not written.
        return complete(TrTrendArchive("The last row of the archive \"%1\" had no line end (left by a write cut "
                                       "short), yet every value of it is whole: \"%2\".\r\nThe row was kept and "
                                       "its CR LF added; the new records follow it.")
                            .arg(path, ShownBytes(tail)));
    }
    if (!file.resize(size - tail.size())) {
        FLastWhy = FileReason(FAktFilePath, file.errorString());
        return false;
    }
    Tell(mk_Warning, TrTrendArchive("The last row of the archive \"%1\" was not whole (%2 bytes without a line end, "
                                    "left by a write cut short: \"%3\").\r\nThe file was cut back to its last whole "
                                    "row; the new records follow it.")
                         .arg(path, tailBytes, ShownBytes(tail)));
    return true;
}

int TTrendArchive::LongestRecordBytes() const
{
    const TCSV_FileSettings* csv = FSettings->CSV_FileSettings();
    const TFormatSettings fs = csv->FormatSettings();
    const QString pattern = csv->DateFormat() + QLatin1Char(' ') + csv->TimeFormat();
    qsizetype stamp = 0;
    for (const QString& text : StampsOfEveryName(pattern, fs))
        stamp = std::max(stamp, text.toUtf8().size());
    // The widest value text: fixed below 1E18, the general form above.
    qsizetype value = QByteArray("null").size();
    for (const double v : { -9.99999999999999E17, -std::numeric_limits<double>::max(), -1.23456789012345E-300,
                            -std::numeric_limits<double>::infinity() })
        value = std::max(value, Format(QStringLiteral("%0.4f"), { v }, fs).toUtf8().size());
    const qsizetype separator = QString(csv->ListItemSeparator()).toUtf8().size();
    return int(stamp + ActiveFieldCount() * (separator + value) + 2);
}

bool TTrendArchive::HoldsHeaderAlone(QFile& file) const
{
    if (FAktHeaderStr.isEmpty())
        return file.size() == 0;
    // Byte for byte: the remembered header is decoded text, and the file's
    // bytes need not be UTF-8.
    const qint64 size = file.size();
    if (size > kHeadBytes + 2 || !file.seek(0))
        return false;
    QByteArray bytes = file.read(size);
    file.seek(size);
    if (bytes.size() != size)
        return false;
    if (bytes.endsWith('\n'))
        bytes.chop(1);
    if (bytes.endsWith('\r'))
        bytes.chop(1);
    return !bytes.contains('\n') && !bytes.contains('\r');
}

QByteArray TTrendArchive::RecordBytes(int index) const
{
    const TCSV_FileSettings* csv = FSettings->CSV_FileSettings();
    // The record's own separators: nothing process-wide is read or changed.
    const TFormatSettings fs = csv->FormatSettings();
    const QChar sep = csv->ListItemSeparator();
    QString line = FormatDateTime(csv->DateFormat() + QLatin1Char(' ') + csv->TimeFormat(), FSamples->Time(index), fs);
    const TDataFieldsMapping* map = FSettings->DataFieldsMap();
    static const QString kValueFormat = QStringLiteral("%0.4f");
    for (int i = 0; i < map->Count(); ++i) {
        if (!map->GetItem(i)->Active())
            continue;
        line += sep;
        if (FSamples->HasValue(i, index))
            line += Format(kValueFormat, { FSamples->Value(i, index) }, fs);
        else
            line += QStringLiteral("null");
    }
    line += kCrLf;
    return line.toUtf8();
}

int TTrendArchive::WriteArchiveRecord(int index, QFile* stream)
{
    if (!stream)
        return kRecordNoFile;
    if (index < 0 || index >= FSamples->SampleCount())
        return kRecordNoSample;
    QString why;
    if (!AppendWhole(*stream, RecordBytes(index), &why)) {
        FLastWhy = FileReason(stream->fileName(), why);
        return kRecordWriteFailed;
    }
    return 0;
}

bool TTrendArchive::ModeWritesFiles() const
{
    return FSettings->FileSaveMode() == sfMode_CSV || FSettings->FileSaveMode() == sfMode_EDF;
}

bool TTrendArchive::FlushToDisk()
{
    return FSaveFileStream && FSaveFileStream->flush() && ::fsync(FSaveFileStream->handle()) == 0;
}

void TTrendArchive::Tell(TMsgKind kind, const QString& text) const
{
    if (OnMessage)
        OnMessage(kind, text);
    else
        ShowMessage(MessageParent, kind, text);
}

void TTrendArchive::FailRecording(const QString& text)
{
    FRecordingOn = false;
    CloseArchiveFile();
    Tell(mk_Error, text);
}

void TTrendArchive::FailWrite(const QString& why)
{
    FailRecording(WriteErrorText() + kCrLf + FileReason(FAktFilePath, why) + kCrLf
                  + TrTrendArchive("The file keeps every whole row written before."));
}

bool TTrendArchive::FolderRefuses(QString& why) const
{
    if (FAktFilePath.isEmpty())
        return false;
    const QByteArray folder = QFile::encodeName(QFileInfo(FAktFilePath).absolutePath());
    struct stat st {};
    if (::stat(folder.constData(), &st) != 0) {
        why = SystemErrorText(errno);
        return true;
    }
    if (!S_ISDIR(st.st_mode)) {
        why = SystemErrorText(ENOTDIR);
        return true;
    }
    if (::access(folder.constData(), W_OK | X_OK) != 0) {
        why = SystemErrorText(errno);
        return true;
    }
    return false;
}

// The free space of a folder that is missing (or no folder, or closed to us)
// is unknown: the file cannot be made there, which is what the user must hear.
bool TTrendArchive::RefusedFolderSaid(const QString& lead)
{
    QString why;
    if (!FolderRefuses(why))
        return false;
    const QString text = GetArchiveErrorText(arc_CreateFailed) + kCrLf
                         + FileReason(QFileInfo(FAktFilePath).absolutePath(), why);
    FailRecording(lead.isEmpty() ? text : lead + kCrLf + text);
    return true;
}

QString TTrendArchive::FreeSpaceText(qint64 free, qint64 needed) const
{
    const QString path = QDir::toNativeSeparators(FAktFilePath);
    if (free < 0)
        return TrTrendArchive("The free space of the disk that holds \"%1\" is unknown.").arg(path);
    return TrTrendArchive("The disk that holds \"%1\" has %2 free; %3 are needed.")
        .arg(path, FormatByteSize(free), FormatByteSize(needed));
}

QString TTrendArchive::MissingUnitText()
{
    return HARTUnitTextByCode(kUnitCodeUnknown);
}

bool TTrendArchive::SettleHeader(QByteArray& prefix, QString& note)
{
    std::vector<THeaderColumn> columns;
    if (FHeaderDue) {
        // A unit no reply has brought goes into the header as the system
        // writes a unit it does not know.
        columns = WantedColumns();
        for (THeaderColumn& c : columns)
            if (c.UnitOpen) {
                c.Unit = MissingUnitText();
                c.UnitMissing = true;
            }
        const QString header = BuildArchiveHeader(TimeStampText(), columns);
        FAktHeaderLength = int(header.size());
        prefix = header.toUtf8();
        FAktHeaderStr = header;
        FHeaderDue = false;
        FSaveFileStreamOpenStartPoz = prefix.size();
    } else if (FHeaderCheckDue) {
        // The units have come (or the wait is over): the file's header must have them.
        bool provisional = false;
        if (!HeaderLineAccepts(FAktHeaderStr, columns, provisional)) {
            const QString text = GetArchiveErrorText(arc_UnsuitableFormat) + kCrLf
                                 + TrTrendArchive("Its first line:\r\n%1\r\nThe header of this recording:\r\n%2")
                                       .arg(ShownLine(FAktHeaderStr), ShownLine(BuildArchiveHeader()));
            FailRecording(text);
            return false;
        }
        // What is still awaited stands as the file has it.
        FHeaderCheckDue = false;
    } else {
        return true;
    }
    FAktHeaderColumns = columns;
    // Said once, as the header goes out: which unit has not come, and what the header holds for it.
    QStringList missing;
    for (const THeaderColumn& c : columns)
        if (c.UnitOpen)
            missing << TrTrendArchive("The unit of the column \"%1\" has not come from the device (no reply has "
                                      "brought it yet): the header of \"%2\" has \"%3\".")
                           .arg(c.Name, QDir::toNativeSeparators(FAktFilePath), ColumnText(c));
    if (FRecordingOn && std::any_of(columns.begin(), columns.end(), [](const THeaderColumn& c) { return c.UnitMissing; }))
        missing << TrTrendArchive("If it comes later, the records from then on go into a new file whose header has it.");
    note = missing.join(kCrLf);
    return true;
}

bool TTrendArchive::WriteDueRecords(bool tell)
{
    const int newest = MeasuredRecordNum() - 1;
    if (FRecordFromIndex < 0)
        FRecordFromIndex = newest;
    const int first = std::max(FLastSavedRecordINum + 1, FRecordFromIndex);
    if (newest < first)
        return true;
    // The records wait while the header's units have not come, a few passes at most.
    if (HeaderWaiting() && AnyColumnAwaited() && FRecordsWaited < kHeaderWaitRecords) {
        ++FRecordsWaited;
        return true;
    }
    // The units an existing header waited for have come: another one than the
    // header's puts the records into a new file (whose header may wait again).
    std::vector<THeaderColumn> columns;
    bool provisional = false;
    if (FHeaderCheckDue && !HeaderLineAccepts(FAktHeaderStr, columns, provisional))
        return ContinueInNewFile() && WriteDueRecords(tell);
    QByteArray bytes;
    QString note;
    if (!SettleHeader(bytes, note))
        return false;
    for (int i = first; i <= newest; ++i)
        bytes += RecordBytes(i);
    QString why;
    if (!AppendWhole(*FSaveFileStream, bytes, &why)) {
        FailWrite(why);
        return false;
    }
    if (!FlushToDisk()) {
        FailWrite(SystemErrorText(errno));
        return false;
    }
    // The count is -1 before the first record.
    FSavedRecordNum = std::max(FSavedRecordNum, 0) + (newest - first + 1);
    FLastSavedRecordINum = newest;
    RefreshFileSize();
    if (tell && !note.isEmpty())
        Tell(mk_Warning, note);
    return true;
}

bool TTrendArchive::AppendLastRecord(bool starting)
{
    if (!starting && (!FRecordingOn || FActualTrendSavingProgress))
        return false;
    if (!ModeWritesFiles())
        return false;
    QString why;
    if (!FSettings->CSV_FileSettings()->SeparatorsAreConsistent(&why)) {
        FailRecording(why);
        return false;
    }
    const qint64 free = RefreshFreeSpace();
    if (free < 0 && RefusedFolderSaid(starting ? StartRefusedText() : WriteErrorText()))
        return false;
    if (const qint64 needed = GetEstimatedRecordSize() + FAktHeaderLength; free < 0 || free < needed) {
        FailRecording((starting ? TrTrendArchive("Error! There is not enough free disk space to save the record!\r\n"
                                     "Starting the recording mode is not possible!")
                                : TrTrendArchive("Error! There is not enough free disk space to continue the recording!\r\n"
                                     "The archiving process is stopped!\r\nPlease free up some space on the disk!"))
                      + kCrLf + FreeSpaceText(free, needed));
        return false;
    }
    if (starting) {
        if (OnRefreshSeriesUnits)
            OnRefreshSeriesUnits();
        // The first record is the newest sample when the first record is due.
        FRecordFromIndex = -1;
        FRecordsWaited = 0;
    }
    // A unit or mode that changed while recording: the file's records keep
    // their header, the recording goes on in a new file beside it.
    std::vector<THeaderColumn> merged;
    if (!starting && FSaveFileStream && !HeaderWaiting() && !OpenHeaderSuits(merged)
        && !HoldsHeaderAlone(*FSaveFileStream) && !ContinueInNewFile())
        return false;
    const int opened = OpenArchiveFile();
    if (opened != arc_Ok) {
        FRecordingOn = false;
        // The file refused may have changed since it was left: its size is said as it is now.
        RefreshFileSize();
        Tell(mk_Error, starting ? StartRefusedText() + kCrLf + ArchiveErrorMessage(opened) : ArchiveErrorMessage(opened));
        InfoChanged();
        return false;
    }
    if (starting)
        return true;
    if (!WriteDueRecords())
        return false;
    if (OnProcessMessages)
        OnProcessMessages();
    return true;
}

namespace {
bool PiecesBeginWith(const std::vector<QByteArray>& pieces, const QByteArray& old)
{
    qsizetype offset = 0;
    for (const QByteArray& p : pieces) {
        if (offset >= old.size())
            return true;
        if (old.mid(offset, p.size()) != p.left(old.size() - offset))
            return false;
        offset += p.size();
    }
    return offset >= old.size();
}
} // namespace

bool TTrendArchive::SaveAllRecords()
{
    if (!FActualTrendSavingProgress || FRecordingOn || !ModeWritesFiles())
        return false;
    QString why;
    if (!FSettings->CSV_FileSettings()->SeparatorsAreConsistent(&why)) {
        Tell(mk_Error, why);
        return false;
    }
    const qint64 needed = static_cast<qint64>(GetEstimatedRecordSize())
                              * (MeasuredRecordNum() - std::max(FSavedRecordNum, 0))
                          + FAktHeaderLength;
    const qint64 free = RefreshFreeSpace();
    if (free < 0 && RefusedFolderSaid(QString()))
        return false;
    if (free < 0 || free < needed) {
        Tell(mk_Error, TrTrendArchive("There is not enough free space on your hard drive to save the Trend!") + kCrLf
                           + FreeSpaceText(free, needed));
        return false;
    }
    const int opened = OpenArchiveFile();
    if (opened != arc_Ok) {
        RefreshFileSize();
        ShowArchiveError(opened);
        InfoChanged();
        return false;
    }
    const int last = MeasuredRecordNum() - 1;
    if (FLastSavedTrendRecordINum >= last)
        return true;
    int from = FLastSavedTrendRecordINum + 1;
    qint64 at = FSaveFileStream->size();
    // Live recording wrote some of these samples: this window's records are
    // written again from their start, so none stands twice.
    const bool again = FLastSavedTrendRecordINum < FLastSavedRecordINum;
    if (again) {
        from = 0;
        at = FSaveFileStreamOpenStartPoz;
    }
    // A file a recording went on in (a unit changed) holds the samples from the change on.
    from = std::max(from, FFileFirstSample);
    QByteArray header;
    QString note;
    if (!SettleHeader(header, note))
        return false;
    if (!header.isEmpty())
        at = 0;
    // The bytes to stand from `at` on, in pieces that each end a row.
    std::vector<QByteArray> pieces;
    if (!header.isEmpty())
        pieces.push_back(header);
    for (int i = from; i <= last; ++i)
        pieces.push_back(RecordBytes(i));
    QByteArray old;
    if (at < FSaveFileStream->size()) {
        if (!FSaveFileStream->seek(at)) {
            CloseArchiveFile();
            Tell(mk_Error, TrTrendArchive("Positioning error in the file!\r\nThe archiving process was stopped!"));
            return false;
        }
        old = FSaveFileStream->read(FSaveFileStream->size() - at);
    }
    // What stands there already is kept when the new rows begin with it (the
    // same settings wrote it); otherwise the new rows replace it.
    const bool prefixKept = PiecesBeginWith(pieces, old);
    const qint64 kept = prefixKept ? old.size() : 0;
    if (!prefixKept && !FSaveFileStream->resize(at)) {
        FailWrite(FSaveFileStream->errorString());
        return false;
    }
    if (OnSaveProgress)
        OnSaveProgress(true, 0, last);
    bool failed = false;
    qint64 offset = 0;
    const int firstRecordPiece = header.isEmpty() ? 0 : 1;
    for (size_t i = 0; i < pieces.size() && !failed; ++i) {
        const QByteArray& p = pieces[i];
        const qint64 skip = std::clamp<qint64>(kept - offset, 0, p.size());
        offset += p.size();
        if (skip < p.size() && !AppendWhole(*FSaveFileStream, p.mid(skip), &why))
            failed = true;
        if (!failed && int(i) >= firstRecordPiece) {
            const int index = from + int(i) - firstRecordPiece;
            if (OnProcessMessages)
                OnProcessMessages();
            if (OnSaveProgress)
                OnSaveProgress(true, index, last);
        }
    }
    if (!failed && !FlushToDisk()) {
        failed = true;
        why = SystemErrorText(errno);
    }
    if (OnSaveProgress)
        OnSaveProgress(false, last, last);
    if (failed) {
        // All or nothing: the file goes back to what it held before, as far as it can.
        if (FSaveFileStream->resize(at + (prefixKept ? old.size() : 0)) && !prefixKept)
            AppendWhole(*FSaveFileStream, old);
        FailWrite(why);
        return false;
    }
    FSavedRecordNum = (again ? 0 : std::max(FSavedRecordNum, 0)) + (last - from + 1);
    FLastSavedRecordINum = FLastSavedTrendRecordINum = last;
    RefreshFileSize();
    if (!note.isEmpty())
        Tell(mk_Warning, note);
    Tell(mk_Information, TrTrendArchive("Trend saved successfully."));
    return true;
}

void TTrendArchive::WriteWaitingRecords(bool tell)
{
    if (FRecordingOn && FSaveFileStream && HeaderWaiting() && FRecordsWaited > 0) {
        FRecordsWaited = kHeaderWaitRecords;
        WriteDueRecords(tell);
    }
}

void TTrendArchive::CloseArchiveFile()
{
    // Records that waited for the header's units go out first, as they stand
    // (the header says what has not come; the closing has no one to tell).
    WriteWaitingRecords(false);
    FSaveFileStream.reset();
    FLeft = {};
    FHeaderDue = FHeaderCheckDue = false;
    FFileFirstSample = 0;
    FSavedRecordNum = FLastSavedRecordINum = FLastSavedTrendRecordINum = -1;
    FRecordingOn = false;
    FActualTrendSavingProgress = false;
    RefreshFileSize();
}

bool TTrendArchive::StartRecording()
{
    if (FRecordingOn)
        return true;
    if (FActualTrendSavingProgress)
        return false;
    FRecordingOn = AppendLastRecord(true);
    InfoChanged();
    return FRecordingOn;
}

void TTrendArchive::StopRecording()
{
    if (FActualTrendSavingProgress)
        return;
    // Records that waited for the header's units go out now, as they stand.
    WriteWaitingRecords();
    FRecordingOn = false;
    LeaveArchiveFile();
    InfoChanged();
}

void TTrendArchive::SetAktFilePath(const QString& path)
{
    if (path != FAktFilePath)
        FLeft = {};
    FAktFilePath = path;
}

bool TTrendArchive::SaveTrend()
{
    if (FRecordingOn || FActualTrendSavingProgress || FSamples->SampleCount() == 0)
        return false;
    FActualTrendSavingProgress = true;
    InfoChanged();
    const bool ok = SaveAllRecords();
    LeaveArchiveFile();
    FActualTrendSavingProgress = false;
    InfoChanged();
    return ok;
}

bool TTrendArchive::ClearRecords()
{
    if (FRecordingOn || FActualTrendSavingProgress)
        return false;
    FSavedRecordNum = FLastSavedRecordINum = FLastSavedTrendRecordINum = -1;
    FFileFirstSample = 0;
    if (FSaveFileStream)
        FSaveFileStreamOpenStartPoz = FSaveFileStream->pos();
    else if (FLeft.Valid)
        FSaveFileStreamOpenStartPoz = FLeft.Size;
    InfoChanged();
    return true;
}

QString TTrendArchive::GetArchiveErrorText(int code)
{
    switch (code) {
    case arc_OpenFailed: return TrTrendArchive("Error! Could not open the file! Check the file or choose another file!");
    case arc_CreateFailed:
        return TrTrendArchive("Error! Failed to create file!\r\nCheck the drive, the available space and your authority! And "
                  "try again!");
    case arc_WriteFailed: return TrTrendArchive("Error! Unable to write to disk, check the disk drive!");
    case arc_UnsuitableFormat:
        return TrTrendArchive("Selected archive file has unsuitable format! Please select another file for archiving!");
    case arc_ReadFailed: return TrTrendArchive("Error! The selected file can not be read! Please select another file.");
    case arc_FileInUse:
        return TrTrendArchive("Error! The selected file is being written by another trend window! Please select another "
                  "file for archiving!");
    case arc_LinkRefused:
        return TrTrendArchive("Error! The selected file is a link that another user made in a shared folder; writing "
                  "through it is refused! Please select another file for archiving!");
    case arc_ForeignFileRefused:
        return TrTrendArchive("Error! The selected file belongs to another user of a shared folder, who could read "
                  "the archive; writing into it is refused! Please select another file for archiving!");
    default: return QString();
    }
}

QString TTrendArchive::ArchiveErrorMessage(int code) const
{
    const QString text = GetArchiveErrorText(code);
    return FLastWhy.isEmpty() || text.isEmpty() ? text : text + kCrLf + FLastWhy;
}

void TTrendArchive::ShowArchiveError(int code) const
{
    if (code != arc_Ok)
        Tell(mk_Error, ArchiveErrorMessage(code));
}

int TTrendArchive::GetEstimatedRecordSize() const
{
    return 10 * FSettings->DataFieldsMap()->Count() + 20;
}

QString TTrendArchive::FormatByteSize(qint64 value)
{
    if (value == -1)
        return QString();
    static const char* const kUnits[] = { " Bytes", " KiB", " MiB", " GiB", " TiB", " PiB" };
    double v = static_cast<double>(value);
    int divisions = 0;
    while (divisions < 5 && std::trunc(v / 1024.0) != 0) {
        v /= 1024.0;
        ++divisions;
    }
    TFormatSettings fs;
    fs.DecimalSeparator = SystemDecimalSeparator();
    fs.ThousandSeparator = fs.DecimalSeparator == QLatin1Char(',') ? QLatin1Char('.') : QLatin1Char(',');
    const double fraction = v - std::trunc(v);
    const QString number = Format(fraction * 10 <= 1 ? QStringLiteral("%.0n") : QStringLiteral("%.2n"), { v }, fs);
    return number + QString::fromLatin1(kUnits[divisions]);
}

qint64 TTrendArchive::RefreshFreeSpace()
{
    QString folder = FAktFilePath.isEmpty() ? QCoreApplication::applicationDirPath()
                                            : QFileInfo(FAktFilePath).absolutePath();
    const qint64 before = FAktualFreeSpaceSize;
    FAktualFreeSpaceSize = FreeSpaceSource ? FreeSpaceSource(folder) : -1;
    if (FAktualFreeSpaceSize != before)
        InfoChanged();
    return FAktualFreeSpaceSize;
}

void TTrendArchive::RefreshFileSize()
{
    const qint64 before = FAktualFileSize;
    if (FSaveFileStream)
        FAktualFileSize = FSaveFileStream->size();
    else if (!FAktFilePath.isEmpty() && QFileInfo(FAktFilePath).isFile())
        FAktualFileSize = QFileInfo(FAktFilePath).size();
    else
        FAktualFileSize = -1;
    if (FAktualFileSize != before)
        InfoChanged();
}
