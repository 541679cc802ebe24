#include "windows/TrendArchive.h"

#include "core/MessageService.h"
#include "core/InPlaceFile.h"
#include "core/TextFormat.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QStorageInfo>

#include <cmath>
#include <sys/file.h>
#include <unistd.h>

namespace {

const char* const kTimeStamp = QT_TRANSLATE_NOOP("TTrendArchive", "Time stamp");

QString TrTrendArchive(const char* text)
{
    return QCoreApplication::translate("TTrendArchive", text);
}

const QString kCrLf = QStringLiteral("\r\n");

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
    const QString mode = PVModeText ? PVModeText() : QString();
    for (int i = 0; i < map->Count(); ++i) {
        const TMappingDataFieldsItem* item = map->GetItem(i);
        if (!item->Active())
            continue;
        THeaderColumn c { item->FieldValue(), {}, {} };
        if (FSettings->AttachUnitToDataFieldHeader())
            c.Unit = item->MeasureUnit();
        if (!PVSeriesName.isEmpty() && item->SeriesName() == PVSeriesName)
            c.Mode = mode;
        columns.push_back(c);
    }
    return columns;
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
    const TCSV_FileSettings* csv = FSettings->CSV_FileSettings();
    const QChar sep = csv->ListItemSeparator();
    QString header = timeStampText + QStringLiteral(" [%1 %2]").arg(csv->DateFormat(), csv->TimeFormat());
    for (const THeaderColumn& c : WantedColumns())
        header += sep + ColumnText(c);
    return header + kCrLf;
}

int TTrendArchive::WriteArchiveHeader(QFile* stream)
{
    if (!stream)
        return arc_ReadFailed;
    const QByteArray bytes = BuildArchiveHeader().toUtf8();
    // The write is buffered: only the flush tells whether the disk took it.
    if (stream->write(bytes) != bytes.size() || !stream->flush())
        return arc_WriteFailed;
    return arc_Ok;
}

bool TTrendArchive::ReadArchiveFirstLine(QFile* stream, QString& line) const
{
    if (!stream)
        return false;
    const qint64 position = stream->pos();
    bool ok = false;
    if (stream->seek(0)) {
        const QByteArray head = stream->read(std::min<qint64>(stream->size(), 1024));
        if (!head.isEmpty()) {
            const QString text = QString::fromUtf8(head);
            qsizetype end = text.indexOf(QLatin1Char('\r'));
            const qsizetype lf = text.indexOf(QLatin1Char('\n'));
            if (end < 0 || (lf >= 0 && lf < end))
                end = lf;
            line = (end < 0 ? text : text.left(end)) + kCrLf;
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

bool TTrendArchive::HeaderLineAccepts(const QString& line, std::vector<THeaderColumn>& merged) const
{
    QString text = line;
    while (text.endsWith(QLatin1Char('\n')) || text.endsWith(QLatin1Char('\r')))
        text.chop(1);
    const QStringList cells = text.split(FSettings->CSV_FileSettings()->ListItemSeparator());
    if (!TimeCellAccepts(cells.first()))
        return false;
    const std::vector<THeaderColumn> wanted = WantedColumns();
    if (cells.size() - 1 != qsizetype(wanted.size()))
        return false;
    std::vector<THeaderColumn> had(wanted.size());
    for (size_t i = 0; i < wanted.size(); ++i)
        if (!ParseColumnText(cells[qsizetype(i) + 1], wanted[i].Name, had[i]))
            return false;
    return ColumnsAccept(had, merged);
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
        // The settings may have changed since the file was opened.
        std::vector<THeaderColumn> merged;
        const bool keeps = headerOn ? !FAktHeaderStr.isEmpty() && TimeCellAccepts(FAktHeaderStr)
                                          && ColumnsAccept(FAktHeaderColumns, merged)
                                    : FAktHeaderStr.isEmpty();
        if (keeps) {
            // Units and modes that came with the samples are held to from now on.
            FAktHeaderColumns = merged;
            return arc_Ok;
        }
        if (FSaveFileStream->size() != FAktHeaderStr.toUtf8().size()) {
            CloseArchiveFile();
            return arc_UnsuitableFormat;
        }
        if (headerOn) {
            if (!FSaveFileStream->seek(0) || WriteArchiveHeader(FSaveFileStream.get()) != arc_Ok
                || !FSaveFileStream->resize(FSaveFileStream->pos())) {
                CloseArchiveFile();
                return arc_WriteFailed;
            }
            FAktHeaderStr = BuildArchiveHeader();
            FAktHeaderColumns = WantedColumns();
        } else {
            if (!FSaveFileStream->resize(0) || !FSaveFileStream->seek(0)) {
                CloseArchiveFile();
                return arc_WriteFailed;
            }
            FAktHeaderStr.clear();
            FAktHeaderColumns.clear();
        }
        FSaveFileStreamOpenStartPoz = FSaveFileStream->pos();
        RefreshFileSize();
        return arc_Ok;
    }

    FAktHeaderStr.clear();
    FAktHeaderColumns.clear();
    // Opened in place under the rules of our saves: no planted link, no other
    // user's file in a shared folder.
    auto file = std::make_unique<QFile>();
    const bool exists = !FAktFilePath.isEmpty() && QFileInfo(FAktFilePath).isFile();
    switch (OpenInPlace(*file, FAktFilePath, QIODevice::ReadWrite)) {
    case TInPlaceOpen::Opened: break;
    case TInPlaceOpen::LinkRefused: return arc_LinkRefused;
    case TInPlaceOpen::ForeignFileRefused: return arc_ForeignFileRefused;
    case TInPlaceOpen::Failed: return exists ? arc_OpenFailed : arc_CreateFailed;
    }
    // One writer per file: another window (or program) archiving here is refused.
    if (::flock(file->handle(), LOCK_EX | LOCK_NB) != 0)
        return arc_FileInUse;

    if (file->size() > 0) {
        QString line;
        if (!ReadArchiveFirstLine(file.get(), line))
            return arc_ReadFailed;
        if (headerOn) {
            std::vector<THeaderColumn> merged;
            if (!HeaderLineAccepts(line, merged))
                return arc_UnsuitableFormat;
            FAktHeaderStr = line;
            FAktHeaderColumns = merged;
        } else if (LooksLikeHeader(line)) {
            return arc_UnsuitableFormat;
        }
        if (!file->seek(file->size()))
            return arc_ReadFailed;
        FSaveFileStreamOpenStartPoz = file->pos();
    } else {
        if (headerOn) {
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

int TTrendArchive::WriteArchiveRecord(int index, QFile* stream)
{
    if (!stream)
        return kRecordNoFile;
    if (index < 0 || index >= FSamples->SampleCount())
        return kRecordNoSample;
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
    const QByteArray bytes = line.toUtf8();
    if (stream->write(bytes) != bytes.size() || !stream->flush())
        return kRecordWriteFailed;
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
    if (free < 0 || free < GetEstimatedRecordSize() + FAktHeaderLength) {
        FailRecording(starting ? TrTrendArchive("Error! There is not enough free disk space to save the record!\r\n"
                                    "Starting the recording mode is not possible!")
                               : TrTrendArchive("Error! There is not enough free disk space to continue the recording!\r\n"
                                    "The archiving process is stopped!\r\nPlease free up some space on the disk!"));
        return false;
    }
    if (starting && OnRefreshSeriesUnits)
        OnRefreshSeriesUnits();
    const int opened = OpenArchiveFile();
    if (opened != arc_Ok) {
        FRecordingOn = false;
        Tell(mk_Error,
                    starting ? TrTrendArchive("Starting the recording mode is not possible!") + kCrLf + GetArchiveErrorText(opened)
                             : GetArchiveErrorText(opened));
        InfoChanged();
        return false;
    }
    if (starting)
        return true;
    const int newest = MeasuredRecordNum() - 1;
    if (FLastSavedRecordINum >= newest)
        return true;
    if (WriteArchiveRecord(newest, FSaveFileStream.get()) != 0 || !FlushToDisk()) {
        FailRecording(TrTrendArchive("Error while saving the data! Make sure the drive is not write-protected and the "
                         "available free disk space!\r\nThe archiving process was stopped!"));
        return false;
    }
    // The count is -1 before the first record.
    FSavedRecordNum = std::max(FSavedRecordNum, 0) + 1;
    FLastSavedRecordINum = newest;
    RefreshFileSize();
    if (OnProcessMessages)
        OnProcessMessages();
    return true;
}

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
    if (free < 0 || free < needed) {
        Tell(mk_Error, TrTrendArchive("There is not enough free space on your hard drive to save the Trend!"));
        return false;
    }
    const int opened = OpenArchiveFile();
    if (opened != arc_Ok) {
        ShowArchiveError(opened);
        InfoChanged();
        return false;
    }
    const int last = MeasuredRecordNum() - 1;
    int written = 0;
    if (FLastSavedTrendRecordINum < last) {
        if (FLastSavedTrendRecordINum < FLastSavedRecordINum) {
            // Live recording wrote some of these samples: write this window's records again from their start.
            if (!FSaveFileStream->seek(FSaveFileStreamOpenStartPoz)) {
                CloseArchiveFile();
                Tell(mk_Error,
                            TrTrendArchive("Positioning error in the file!\r\nThe archiving process was stopped!"));
                return false;
            }
            FSavedRecordNum = 0;
            FLastSavedTrendRecordINum = -1;
        }
        if (OnSaveProgress)
            OnSaveProgress(true, 0, last);
        bool failed = false;
        for (int i = FLastSavedTrendRecordINum + 1; i <= last; ++i) {
            if (WriteArchiveRecord(i, FSaveFileStream.get()) != 0) {
                failed = true;
                break;
            }
            FSavedRecordNum = std::max(FSavedRecordNum, 0) + 1;
            FLastSavedRecordINum = FLastSavedTrendRecordINum = i;
            ++written;
            if (OnProcessMessages)
                OnProcessMessages();
            if (OnSaveProgress)
                OnSaveProgress(true, i, last);
        }
        // A rewrite may be shorter than what stood there: nothing of the old tail may stay.
        if (!failed && (!FSaveFileStream->resize(FSaveFileStream->pos()) || !FlushToDisk()))
            failed = true;
        if (OnSaveProgress)
            OnSaveProgress(false, last, last);
        if (failed) {
            CloseArchiveFile();
            Tell(mk_Error,
                        TrTrendArchive("Error while saving the data! Make sure the drive is not write-protected and the "
                           "available free disk space!\r\nThe archiving process was stopped!"));
            return false;
        }
        RefreshFileSize();
    }
    if (written > 0)
        Tell(mk_Information, TrTrendArchive("Trend saved successfully."));
    return true;
}

void TTrendArchive::CloseArchiveFile()
{
    FSaveFileStream.reset();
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
    FRecordingOn = false;
    InfoChanged();
}

bool TTrendArchive::SaveTrend()
{
    if (FRecordingOn || FActualTrendSavingProgress || FSamples->SampleCount() == 0)
        return false;
    FActualTrendSavingProgress = true;
    InfoChanged();
    const bool ok = SaveAllRecords();
    FActualTrendSavingProgress = false;
    InfoChanged();
    return ok;
}

bool TTrendArchive::ClearRecords()
{
    if (FRecordingOn || FActualTrendSavingProgress)
        return false;
    FSavedRecordNum = FLastSavedRecordINum = FLastSavedTrendRecordINum = -1;
    if (FSaveFileStream)
        FSaveFileStreamOpenStartPoz = FSaveFileStream->pos();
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

void TTrendArchive::ShowArchiveError(int code) const
{
    if (code != arc_Ok)
        Tell(mk_Error, GetArchiveErrorText(code));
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
