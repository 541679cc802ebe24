#pragma once
// The CSV archive of one trend window: live recording (one record appended and
// flushed per new sample) and "Save Trend" (every sample at once), the checks
// of an existing file's header, free space, and every failure with its text.
// It knows no widgets: the window feeds it samples and settings and shows what
// it reports through the hooks below.
#include "core/MessageService.h"
#include "windows/ArchiveSettings.h"
#include "windows/TrendSamples.h"

#include <QFile>
#include <QString>

#include <cstdint>
#include <functional>
#include <sys/types.h>
#include <memory>
#include <vector>

// Result codes of the archive operations (0 = success).
enum TArchiveResult : int {
    arc_Ok = 0,
    arc_OpenFailed = -1,
    arc_CreateFailed = -2,
    arc_WriteFailed = -3,
    arc_UnsuitableFormat = -4,
    arc_ReadFailed = -5,
    arc_FileInUse = -6, // another trend window (or program) archives into the file
    arc_LinkRefused = -7, // a link another user planted in a shared folder
    arc_ForeignFileRefused = -8, // another user's file in a shared folder
};
// Results of WriteArchiveRecord.
constexpr int kRecordNoFile = 251;
constexpr int kRecordNoSample = 253;
constexpr int kRecordWriteFailed = 254;

class TTrendArchive {
public:
    TTrendArchive(TArchiveSettings* settings, const TTrendSamples* samples);
    ~TTrendArchive();
    TTrendArchive(const TTrendArchive&) = delete;
    TTrendArchive& operator=(const TTrendArchive&) = delete;

    // The "Time stamp" caption of the header, translated and as written by any language.
    static QString TimeStampText();
    static QString UntranslatedTimeStampText();

    const QString& AktFilePath() const { return FAktFilePath; }
    void SetAktFilePath(const QString& path);

    // The header line with CR LF; also remembers its length in FAktHeaderLength.
    QString BuildArchiveHeader();
    QString BuildArchiveHeader(const QString& timeStampText) const;
    // Appends the header whole at the end of an empty file.
    int WriteArchiveHeader(QFile* stream);
    bool ReadArchiveFirstLine(QFile* stream, QString& line) const;
    int OpenArchiveFile();
    // Appends the record whole: a failed write leaves the file at its last whole row.
    int WriteArchiveRecord(int index, QFile* stream);
    bool AppendLastRecord(bool starting);
    bool SaveAllRecords();
    void CloseArchiveFile();
    // Stop and "Save Trend" leave the file: closed, so the user may move, edit
    // or delete it meanwhile, and known again by what it was when left. The
    // next open takes it as it was left only when it is that file unchanged;
    // otherwise it is opened as a file chosen afresh, and this window's
    // records in it are no longer counted.
    void LeaveArchiveFile();
    static QString GetArchiveErrorText(int code);
    // The text of a code of the last open, with the file and the system's
    // reason when there is one.
    QString ArchiveErrorMessage(int code) const;
    void ShowArchiveError(int code) const;
    int GetEstimatedRecordSize() const;
    // The most bytes a record of these settings takes, its CR LF included.
    int LongestRecordBytes() const;
    static QString FormatByteSize(qint64 value);

    // Recording and "Save Trend" states of the window.
    bool RecordingOn() const { return FRecordingOn; }
    bool SavingOn() const { return FActualTrendSavingProgress; }
    bool StartRecording();
    void StopRecording();
    bool SaveTrend();
    // "Clear Diagram": the window empties its series after this.
    bool ClearRecords();

    bool IsFileOpen() const { return FSaveFileStream != nullptr; }
    bool IsFileLeft() const { return FLeft.Valid; }
    qint64 StreamOpenStartPoz() const { return FSaveFileStreamOpenStartPoz; }
    int AktHeaderLength() const { return FAktHeaderLength; }
    int MeasuredRecordNum() const;
    int SavedRecordNum() const { return FSavedRecordNum; }
    qint64 AktualFileSize() const { return FAktualFileSize; }
    qint64 AktualFreeSpaceSize() const { return FAktualFreeSpaceSize; }
    // Measures the free space of the archive's folder (the program's without a path); -1 when unknown.
    qint64 RefreshFreeSpace();
    void RefreshFileSize();

    // Hooks the window fills.
    QString PVSeriesName;                                   // the PV series' name
    std::function<QString()> PVModeText;                    // mode text shown with PV, empty for none
    std::function<void()> OnRefreshSeriesUnits;             // before the header of a new recording is built
    std::function<void()> OnArchiveInfoChanged;             // counters, sizes or states changed
    std::function<void()> OnProcessMessages;                // after each record of a long save
    std::function<void(bool busy, int position, int maximum)> OnSaveProgress;
    // Free bytes available to the user in a folder, -1 when unknown; QStorageInfo by default.
    std::function<qint64(const QString& folder)> FreeSpaceSource;
    QObject* MessageParent = nullptr;
    // Shows a message; the installed message service directly when unset. A
    // window sets it to show what a sample's record reports after the sample
    // (the network's reply handler must not wait on a message box).
    std::function<void(TMsgKind kind, const QString& text)> OnMessage;
    // Whether a field's unit, and the PV field's mode, is still to come from
    // the device: its series is sampled, but no reply has brought it yet. A new
    // archive's header waits for them with the records (kHeaderWaitRecords at
    // most: a line whose replies for it all fail must not keep the records in
    // memory); a unit that has not come then is written as MissingUnitText()
    // and said once, and coming later goes on in a new file.
    std::function<bool(int field)> UnitAwaited;
    std::function<bool()> PVModeAwaited;
    static constexpr int kHeaderWaitRecords = 1;
    // How many numbered names beside the archive a recording that must go on
    // in a new file tries ("trend (2).csv" on).
    static constexpr int kNumberedNamesTried = 1000;
    // True while records wait for the header's units.
    bool HeaderWaiting() const { return FHeaderDue || FHeaderCheckDue; }

    // One column of the header: the field's caption, its unit and mode texts
    // (empty while not known, or not written), and whether they are awaited.
    struct THeaderColumn {
        QString Name;
        QString Unit;
        QString Mode;
        bool UnitOpen = false;
        bool ModeOpen = false;
        bool UnitMissing = false; // written as the unit the system does not know: none had come
    };
    // How a header writes a unit that no reply brought: the HART text of an unknown unit.
    static QString MissingUnitText();
    static constexpr uint16_t kUnitCodeUnknown = 252;

private:
    void InfoChanged() const;
    std::vector<THeaderColumn> WantedColumns() const;
    QString BuildArchiveHeader(const QString& timeStampText, const std::vector<THeaderColumn>& columns) const;
    // Whether a file's header line (or the open file's remembered columns) suits
    // the header the settings build now: same time stamp formats, the same
    // fields in the same order, and no unit or mode text that contradicts one
    // already there. A unit or mode the header lacks (not known yet when the
    // file was started) contradicts nothing: what the file was started with
    // stays, and a value that came with a later sample is remembered, so a
    // later change of it is caught. `merged` gets the columns with both.
    //
    // An existing file's header (HeaderLineAccepts) must be the one the
    // settings build, unit for unit: a column of another unit, or of none,
    // would mix values of two units. Only an awaited unit or mode is taken as it
    // stands for now and checked once it has come (SettleHeader); a PV mode the
    // header lacks (it was begun before the device reported one) is the same
    // header.
    bool HeaderLineAccepts(const QString& line, std::vector<THeaderColumn>& columns, bool& provisional) const;
    bool TimeCellAccepts(const QString& line) const;
    // The columns of a header line that is the header these settings write but
    // for texts still awaited, a PV mode that had not come when it was begun
    // and, with missingCame, units it wrote as missing (MissingUnitText())
    // that have come since (marked UnitMissing).
    bool ColumnsOfHeaderLine(const QString& text, std::vector<THeaderColumn>& columns, bool missingCame) const;
    // The header line is this program's, written before a unit had come, and
    // the unit has come since: the records go on in a numbered file beside it,
    // as a recording that sees the unit come goes on.
    bool MissingUnitsCame(const QString& line, std::vector<THeaderColumn>& columns) const;
    bool ColumnsAccept(const std::vector<THeaderColumn>& had, std::vector<THeaderColumn>& merged) const;
    bool AnyColumnAwaited() const;
    void Tell(TMsgKind kind, const QString& text) const;
    bool LooksLikeHeader(const QString& line) const;
    bool ModeWritesFiles() const;
    bool FlushToDisk();
    void FailRecording(const QString& text);
    // A write that failed: the file keeps its whole rows; says which file and why.
    void FailWrite(const QString& why);
    // An accepted file whose last row is not whole (a write cut short) is cut
    // back to its last whole row; false, the file untouched, when its tail is
    // no row of ours cut short or it cannot be cut.
    bool CutTornTail(QFile& file, bool headerOn);
    // What the bytes after the last line end are of a record as these
    // settings write it (its time stamp in their form, their separators, the
    // number form of the records): none, its start (a row of ours cut short),
    // or the whole row but for its line end.
    enum class TTailRow { None, Start, Whole };
    TTailRow TailAsRow(const QByteArray& tail) const;
    TTailRow RowOfText(const QString& text) const;
    int ActiveFieldCount() const;
    // How a record of these settings looks, for a refusal.
    QString RowFormText() const;
    // The open file holds the remembered header and nothing after its line end.
    bool HoldsHeaderAlone(QFile& file) const;
    QByteArray RecordBytes(int index) const;
    // The header still to write, or the awaited units to check, before the
    // waiting records go out; false when the file's header refuses them.
    // note: which units have not come, to be said once the records are out.
    bool SettleHeader(QByteArray& prefix, QString& note);
    // The open file's header still suits the settings and the units and modes
    // the device gives; merged as ColumnsAccept gives it.
    bool OpenHeaderSuits(std::vector<THeaderColumn>& merged) const;
    // Which column's unit or mode changed, and both headers, for the user.
    QString HeaderChangeText() const;
    // A name beside path that no file has: "trend.csv" -> "trend (2).csv";
    // empty when none is found. tried gets the names found taken, in turn.
    static QString FreeFileBeside(const QString& path, QStringList* tried = nullptr);
    // A unit or mode changed while recording: the open file keeps its rows
    // and header, the recording goes on in a new file beside it, which the
    // settings then name; says so. False, recording stopped, when no new file
    // can be made.
    bool ContinueInNewFile();
    // Why no file beside the archive could be made: the error code, the
    // change, what keeps its records and the system's reason (or, NamesTaken,
    // that every numbered name is taken).
    struct TNewFileRefusal {
        int Code = arc_Ok;
        QString Change, Kept, Why;
        bool NamesTaken = false;
    };
    // The file for the records from now on beside the archive (the open one
    // and its header as FAktHeader* hold them); false with why not.
    bool GoOnInNewFile(TNewFileRefusal& refusal);
    // The open file's header wrote a unit as missing that has come: the
    // records go on beside it; an error code with FLastWhy when they cannot.
    int GoOnBeside();
    // Opens FAktFilePath in place under the rules of our saves, one writer at a time.
    int OpenInPlaceChecked(QFile& file);
    // The file left by Stop or "Save Trend", when it is there unchanged: open
    // again as it was left, then checked against the settings as an open file
    // is. kNotResumed when it changed or is gone (its records no longer counted).
    int ResumeLeftFile();
    static constexpr int kNotResumed = 1;
    // Writes the records from the first not yet written to the newest.
    bool WriteDueRecords(bool tell = true);
    // Stop or close: records that wait for the header's units go out as they stand.
    void WriteWaitingRecords(bool tell = true);
    // The folder of the archive cannot take a file: false with the system's reason.
    bool FolderRefuses(QString& why) const;
    // A missing or refused folder read as unknown free space: says so and why.
    bool RefusedFolderSaid(const QString& lead);
    // The archive's file with the free space found and the space needed.
    QString FreeSpaceText(qint64 free, qint64 needed) const;

    TArchiveSettings* FSettings;
    const TTrendSamples* FSamples;
    QString FAktFilePath;
    std::unique_ptr<QFile> FSaveFileStream;
    qint64 FSaveFileStreamOpenStartPoz = 0;
    QString FAktHeaderStr;
    std::vector<THeaderColumn> FAktHeaderColumns; // of the open file's header, with what samples added
    int FAktHeaderLength = 0;
    bool FHeaderDue = false;      // a new archive's header waits for its units
    bool FHeaderCheckDue = false; // an existing header's awaited units are to be checked
    int FRecordsWaited = 0;
    int FRecordFromIndex = -1;    // the first sample this recording archives, -1 until its first record
    int FFileFirstSample = 0;     // the first sample the open file may hold (a file a recording went on in)
    QString FLastWhy;             // why the last open or write failed (file and system reason)
    int FSavedRecordNum = -1;
    int FLastSavedRecordINum = -1;
    int FLastSavedTrendRecordINum = -1;
    qint64 FAktualFileSize = -1;
    qint64 FAktualFreeSpaceSize = -1;
    bool FRecordingOn = false;
    bool FActualTrendSavingProgress = false;
    // What the file was when left: its identity, size and times.
    struct TLeftFile {
        bool Valid = false;
        dev_t Device = 0;
        ino_t Inode = 0;
        qint64 Size = -1;
        qint64 Modified = 0; // ns
        qint64 Changed = 0;  // ns
    };
    TLeftFile FLeft;
};
