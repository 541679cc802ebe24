/*
 * Keeps a bounded list of stamped rows, a second list of the error-class ones, and optionally a
 * file that grows with them. Add_Log is the way in: it builds the row, puts it in the main list,
 * then in the file, then in the error list if its class belongs there. List changes are announced
 * in before/after pairs, so a view can follow them. File appending works only between a successful
 * OpenAutoAppendFile and the next close, which a failed write also causes. The static dump helpers
 * turn frames into hex text and touch no log state.
 */
#include "comm/ComLog.h"
#include "core/InPlaceFile.h"
#include "core/SafeFileSave.h"
#include "core/TextFormat.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace {

QString TrComLog(const char* s)
{
    return QCoreApplication::translate("TComLog", s);
}

struct TTagRow {
    const char* Tag;
    TLogClassType Class;
};
constexpr TTagRow kTags[] = {
    { "STX", LogClass_STX },     { "FERR", LogClass_FERR },       { "ERR", LogClass_ERR },
    { "ACK", LogClass_ACK },     { "RETRY", LogClass_Retry },     { "FAILURE", LogClass_Failure },
    { "WARNING", LogClass_Warning },
};

// Two lower-case hex digits; a dump is built for every frame the log keeps.
void AppendHexByte(QString& s, uint8_t b)
{
    static constexpr char kDigits[] = "0123456789abcdef";
    s += QLatin1Char(kDigits[b >> 4]);
    s += QLatin1Char(kDigits[b & 0x0F]);
}

const QByteArray kLineEnd = QByteArrayLiteral("\r\n");

// Shared by the full save and the appended rows, so both write the same UTF-8 and CR LF form.
QByteArray EncodedLine(const QString& text)
{
    return text.toUtf8() + kLineEnd;
}

} // namespace

TComLog::TComLog(int id, bool visible, QObject* owner)
    : TComponent(owner)
    , FLogFormID(id)
    , FVisible(visible)
{
}

TComLog::~TComLog()
{
    CloseAutoAppendFile();
}

TLogClassType TComLog::ClassByTag(const QString& tag)
{
    // The whole tag has to match: "err" gives LogClass_ERR, but "ERROR" gives LogClass_None.
    const QString upper = tag.toUpper();
    for (const TTagRow& row : kTags)
        if (upper == QLatin1String(row.Tag))
            return row.Class;
    return LogClass_None;
}

QString TComLog::TimeStamp()
{
    return FormatDateTime(QStringLiteral("hh:nn:ss"), NowDateTime());
}

QString TComLog::FileLine(const TLogRow& row)
{
    return row.Time + QLatin1Char('\t') + row.Tag + QLatin1Char('\t') + row.Message;
}

void TComLog::Notify(TLogList list, TLogChange change, int index)
{
    if (OnListChange)
        OnListChange(list, change, index);
}

void TComLog::Append(TLogList list, std::deque<TLogRow>& rows, int maxBeforeDrop, const TLogRow& row)
{
    // The test comes before the new row is added, so a list settles at one row above the limit:
    // with 1000, it grows to 1001 rows, and the next one pushes out the oldest.
    if (static_cast<int>(rows.size()) > maxBeforeDrop) {
        if (list == TLogList::Com)
            FLogIsFull = true;
        Notify(list, TLogChange::Removing, 0);
        rows.pop_front();
        Notify(list, TLogChange::Removed, 0);
    }
    // Taken after a possible drop, so it is the place the new row really gets.
    const int index = static_cast<int>(rows.size());
    Notify(list, TLogChange::Inserting, index);
    rows.push_back(row);
    Notify(list, TLogChange::Inserted, index);
}

void TComLog::Add_Log(const QString& class_str, const QString& log_str, TLogClassType LogClass_Type)
{
    // This skips the file and the error list too, not just the main list.
    if (!FVisible)
        return;
    // The class is looked up from the uncut class_str; only the stored tag is shortened.
    TLogRow row { TimeStamp(), class_str.left(kMaxMessageLength), log_str,
                  LogClass_Type == LogClass_AutoByClassName ? ClassByTag(class_str) : LogClass_Type };
    // A message of 5000 characters keeps its first 4096 and ends with "(904 characters cut)", so
    // the stored text is slightly longer than the limit.
    if (row.Message.size() > kMaxMessageLength)
        row.Message = log_str.left(kMaxMessageLength) + QStringLiteral(" ... (%1 characters cut)").arg(log_str.size() - kMaxMessageLength);
    Append(TLogList::Com, FComRows, kMaxRowsBeforeDrop, row);
    AppendToFile(row);
    if (FErrorInLogTypesList.count(row.Class))
        Append(TLogList::Error, FErrorRows, kMaxErrorRowsBeforeDrop, row);
}

void TComLog::Clear_Log()
{
    // Clears both lists and the full flag; a file being appended to keeps its rows and stays open.
    Notify(TLogList::Com, TLogChange::Resetting, 0);
    FComRows.clear();
    Notify(TLogList::Com, TLogChange::Reset, 0);
    ClearErrorLog();
    FLogIsFull = false;
}

void TComLog::ClearErrorLog()
{
    Notify(TLogList::Error, TLogChange::Resetting, 0);
    FErrorRows.clear();
    Notify(TLogList::Error, TLogChange::Reset, 0);
}

QString TComLog::TXDumpLog(const uint8_t* Buffer, int Count)
{
    return TXDumpLogMasked(Buffer, Count, {});
}

TComLog::TSecretBytes TComLog::HartRequestSecretBytes(const uint8_t* Buffer, int Count)
{
    // Skips the preamble to reach the delimiter, from which the other positions follow. With five
    // 0xFF bytes and delimiter 0x82, i is 5, the address takes 5 bytes and there are no expansion
    // bytes, so the command is at 11, the byte count at 12 and the data starts at 13. Command 130
    // with two data bytes then hides 13 and 14 and the check byte at 15.
    int i = 0;
    while (i < Count && Buffer[i] == 0xFF)
        ++i;
    if (i >= Count || (Buffer[i] & 0x07) != 0x02) // only a master's request
        return {};
    const int addressBytes = (Buffer[i] & 0x80) ? 5 : 1;
    const int expansionBytes = (Buffer[i] >> 5) & 0x03;
    const int cmdAt = i + 1 + addressBytes + expansionBytes;
    if (cmdAt + 1 >= Count)
        return {};
    const int dataAt = cmdAt + 2;
    const int dataCount = Buffer[cmdAt + 1];
    int first = 0, length = 0;
    switch (Buffer[cmdAt]) {
    case 130: case 139: case 206: length = 2; break; // password / access code first
    case 140: length = dataCount >= 5 ? 2 : 0; break; // the code is optional
    case 191: first = 1; length = 2; break; // after the reset mode
    default: break;
    }
    // Keeps the range within the data the frame declares: command 191 with two data bytes hides
    // one, and with none the length turns negative and nothing is hidden.
    length = std::min(length, dataCount - first);
    if (length <= 0)
        return {};
    const int checkAt = dataAt + dataCount;
    // A frame cut short gets its range clipped to Count, and -1 stands for a check byte that is
    // not in the buffer.
    return { std::min(Count, dataAt + first), std::min(Count, dataAt + first + length), checkAt < Count ? checkAt : -1 };
}

QString TComLog::TXDumpLogMasked(const uint8_t* Buffer, int Count, TSecretBytes Secret)
{
    QString s = QStringLiteral("OutFrame: ");
    // Three characters per byte (two digits and a blank) plus the two brackets around the last
    // byte.
    s.reserve(s.size() + 3 * Count + 2);
    for (int i = 0; i < Count; ++i) {
        const bool last = i == Count - 1;
        if (last)
            s += QLatin1Char('[');
        if (Secret.Hides(i))
            s += QLatin1String("**");
        else
            AppendHexByte(s, Buffer[i]);
        if (last)
            s += QLatin1Char(']');
        s += QLatin1Char(' ');
    }
    return s;
}

QString TComLog::RXDumpLog(const uint8_t* Buffer, int Count)
{
    // Marks the byte count, the last data byte and the check byte of the first
    // frame found (long-address layout); a frame cut before its byte count gets no marks.
    int countAt = -1, lastDataAt = -1, checkAt = -1;
    for (int i = 2; i <= Count - 2; ++i) {
        if (Buffer[i - 2] == 0xFF && Buffer[i - 1] == 0xFF && Buffer[i] != 0xFF) {
            if (i + 7 < Count) {
                // Delimiter, five address bytes and the command come before the byte count. With
                // the delimiter at 5, the count is at 12; if it holds 4, the last data byte is at
                // 16 and the check byte at 17. A count of 0 puts both marks on one byte, shown as
                // ">>>00<<<". Positions past the end are simply never reached by the loop below.
                countAt = i + 7;
                lastDataAt = countAt + Buffer[countAt];
                checkAt = lastDataAt + 1;
            }
            break;
        }
    }
    QString s = QStringLiteral("InputFrame: ");
    s.reserve(s.size() + 3 * Count + 10);
    for (int i = 0; i < Count; ++i) {
        if (i == checkAt)
            s += QLatin1Char('[');
        if (i == countAt)
            s += QLatin1Char('>');
        if (i == lastDataAt)
            s += QLatin1String(">>");
        AppendHexByte(s, Buffer[i]);
        if (i == countAt)
            s += QLatin1Char('<');
        if (i == lastDataAt)
            s += QLatin1String("<<");
        if (i == checkAt)
            s += QLatin1Char(']');
        s += QLatin1Char(' ');
    }
    return s;
}

bool TComLog::SaveComLogToFile(const QString& aFileName, QString* why)
{
    // Leaves the target file and why untouched.
    if (FComRows.empty())
        return false;
    return SaveFileSafely(aFileName, HeaderAndRows(), why);
}

QByteArray TComLog::HeaderAndRows() const
{
    QByteArray data = EncodedLine(kFileHeader);
    for (const TLogRow& row : FComRows)
        data += EncodedLine(FileLine(row));
    return data;
}

bool TComLog::OpenAutoAppendFile(const QString& fileName, bool overwrite, QString* why)
{
    // Any earlier file is closed first, so a failure further down leaves appending off. The name
    // and overwrite choice are stored even then.
    CloseAutoAppendFile();
    FAutoAppendToFileFileNameWithPath = fileName;
    FAutoAppendFileOverWriteOn = overwrite;
    auto failed = [why](const QString& text) {
        if (why)
            *why = text;
        return false;
    };
    QString text;
    // A new start goes through the safe save: a full disk or the file-size
    // limit leaves the old file whole, never cut to nothing.
    if ((overwrite || !QFileInfo::exists(fileName)) && !SaveFileSafely(fileName, HeaderAndRows(), &text))
        return failed(text);
    auto file = std::make_unique<QFile>();
    // Unbuffered: every row reaches the file whole or not at all (AppendWhole).
    if (OpenInPlace(*file, fileName, QIODevice::ReadWrite | QIODevice::Unbuffered, &text) != TInPlaceOpen::Opened)
        return failed(text);
    if (!overwrite) {
        // Only a file of ours is continued, never an unrelated text file.
        const QByteArray head = file->read(1024);
        const QString shown = QDir::toNativeSeparators(fileName);
        // Tells a failed read from an empty file; the empty one goes on to the header check and is
        // refused there.
        if (head.isEmpty() && file->error() != QFileDevice::NoError)
            return failed(TrComLog("\"%1\" could not be read: %2.").arg(shown, file->errorString()));
        if (!head.contains(kFileHeader.toUtf8()))
            return failed(TrComLog("\"%1\" is no log of this program (its start holds no \"%2\" header line): it "
                                   "is not continued, and was left as it is.")
                              .arg(shown, QString(kFileHeader).replace(QLatin1Char('\t'), QLatin1Char(' '))));
    }
    // A last row without its line end (a write cut short, or text the user
    // added) is kept as it stands; the new rows start on a line of their own.
    QString ended;
    if (!overwrite && !EndLastLine(*file, &ended, &text))
        return failed(text);
    // Appending is switched on only once every check has passed, and before the warning below, so
    // that the warning row lands in the file as well. Rows already held are not copied into a
    // continued file.
    FAutoAppendFileStream = std::move(file);
    FAutoAppendToFileModeOn = true;
    if (!ended.isEmpty())
        Add_Log(QStringLiteral("WARNING"),
                TrComLog("The last row of \"%1\" had no whole line end (\"%2\"): it was kept as it is, and the new rows "
                         "start on a line of their own after it.")
                    .arg(QDir::toNativeSeparators(fileName), ended),
                LogClass_Warning);
    return true;
}

bool TComLog::EndLastLine(QFile& file, QString* ended, QString* why)
{
    // Enough for the 80 characters shown below: at three UTF-8 bytes each they need 240, so a
    // character split by the start of this window is not among them.
    constexpr qint64 kLook = 256;
    const qint64 size = file.size();
    QByteArray end;
    if (size > 0 && (!file.seek(std::max<qint64>(0, size - kLook)) || (end = file.read(kLook)).isEmpty())) {
        *why = TrComLog("\"%1\" could not be read: %2.").arg(QDir::toNativeSeparators(file.fileName()), file.errorString());
        return false;
    }
    if (end.isEmpty() || end.endsWith('\n'))
        return true;
    QString text;
    // A row ending in a lone CR gets just the LF, completing its line end instead of adding a
    // second CR.
    if (!AppendWhole(file, end.endsWith('\r') ? QByteArrayLiteral("\n") : kLineEnd, &text)) {
        *why = TrComLog("\"%1\" could not be written: %2.").arg(QDir::toNativeSeparators(file.fileName()), text);
        return false;
    }
    // The row as the message shows it: its last characters, a tab as a blank, other control characters as '?'.
    QByteArray last = end.mid(end.lastIndexOf('\n') + 1);
    if (last.endsWith('\r'))
        last.chop(1);
    QString row = QString::fromUtf8(last).right(80);
    for (QChar& c : row)
        if (c.unicode() < 0x20)
            c = c == QLatin1Char('\t') ? QLatin1Char(' ') : QLatin1Char('?');
    *ended = row;
    return true;
}

void TComLog::CloseAutoAppendFile()
{
    // Can be called with nothing open. The file name is kept, as AppendToFile still reports it
    // after closing.
    FAutoAppendToFileModeOn = false;
    if (FAutoAppendFileStream)
        FAutoAppendFileStream->close();
    FAutoAppendFileStream.reset();
}

void TComLog::AppendToFile(const TLogRow& row)
{
    if (!FAutoAppendToFileModeOn || !FAutoAppendFileStream)
        return;
    // A file that stops taking rows (disk full, removed medium) ends appending
    // instead of failing on every row; it keeps every whole row before.
    QString why;
    if (AppendWhole(*FAutoAppendFileStream, EncodedLine(FileLine(row)), &why))
        return;
    // Closed before the handler runs, so a row logged from the handler does not try the failed
    // file again.
    CloseAutoAppendFile();
    if (OnAutoAppendStopped)
        OnAutoAppendStopped(FAutoAppendToFileFileNameWithPath, why);
}
