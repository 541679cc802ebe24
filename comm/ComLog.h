#pragma once
// The log sink of one log window: stamped rows with a class, the error list,
// tab-separated saving and appending to a file as rows arrive. Headless, so the
// transport and its tests log without a display; TLogForm shows it.
#include "core/MyBaseComp.h"

#include <QFile>
#include <QString>

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <set>
#include <vector>

enum TLogClassType : int32_t {
    LogClass_None = 0,
    LogClass_AutoByClassName = 1,
    LogClass_STX = 2,
    LogClass_FERR = 3,
    LogClass_ERR = 4,
    LogClass_ACK = 5,
    LogClass_Retry = 6,
    LogClass_Failure = 7,
    LogClass_Warning = 8,
};
using TLogClassTypeSets = std::set<TLogClassType>;

// One row. Time is the "hh:nn:ss" text; Tag is the class text as given
// ("Class" column of the communication list, "Source" of the error list).
struct TLogRow {
    QString Time;
    QString Tag;
    QString Message;
    TLogClassType Class = LogClass_None;
};

// A log row offered by a component that has no log window of its own.
using TOnLogMsgEvent
    = std::function<void(TObject* Sender, const QString& LogClassName, const QString& LogMsg, int32_t LogClassType)>;

enum class TLogList { Com, Error };
enum class TLogChange { Inserting, Inserted, Removing, Removed, Resetting, Reset };

class TComLog : public TComponent {
public:
    static constexpr int kMaxRowsBeforeDrop = 1000;
    // A flooding line must not grow memory: the error list drops its oldest
    // rows like the communication list, and a message is cut at this length.
    static constexpr int kMaxErrorRowsBeforeDrop = kMaxRowsBeforeDrop;
    static constexpr int kMaxMessageLength = 4096;
    static inline const QString kFileHeader = QStringLiteral("System Time\tClass\tMessage");

    explicit TComLog(int id = -1, bool visible = true, QObject* owner = nullptr);
    ~TComLog() override;

    void Add_Log(const QString& class_str, const QString& log_str, TLogClassType LogClass_Type);
    void Clear_Log();
    void ClearErrorLog();

    // A hidden window records nothing; the form keeps this in step with itself.
    bool Visible() const { return FVisible; }
    void SetVisible(bool value) { FVisible = value; }

    int MYFormID() const { return FLogFormID; }
    bool LogIsFull() const { return FLogIsFull; }
    const std::deque<TLogRow>& ComRows() const { return FComRows; }
    const std::deque<TLogRow>& ErrorRows() const { return FErrorRows; }

    // The class a tag stands for, LogClass_None when none matches (case-insensitive).
    static TLogClassType ClassByTag(const QString& tag);
    static QString TXDumpLog(const uint8_t* Buffer, int Count);
    // Where a HART request carries a password or access code (the maker's
    // 130, 139, 140, 191 and 206): [First, Last) in Buffer, empty when none.
    // CheckAt is the frame's check byte, derived from the code as well: with the
    // rest of the frame it would narrow a 4-digit code to a few candidates.
    struct TSecretBytes {
        int First = 0;
        int Last = 0;
        int CheckAt = -1;
        bool Empty() const { return Last <= First; }
        bool Hides(int i) const { return !Empty() && ((i >= First && i < Last) || i == CheckAt); }
    };
    static TSecretBytes HartRequestSecretBytes(const uint8_t* Buffer, int Count);
    // TXDumpLog with the secret bytes and the check byte shown as "**": codes never reach a log.
    static QString TXDumpLogMasked(const uint8_t* Buffer, int Count, TSecretBytes Secret);
    static QString RXDumpLog(const uint8_t* Buffer, int Count);
    // "hh:nn:ss" of the current time.
    static QString TimeStamp();
    // One file line without its CR LF.
    static QString FileLine(const TLogRow& row);

    // Replaces aFileName with the header and every row; false with no rows or
    // on a write error, which why words (the file and the system's reason).
    bool SaveComLogToFile(const QString& aFileName, QString* why = nullptr);

    // Appending as rows arrive. OpenAutoAppendFile creates (or overwrites) the file
    // with the header and the rows held, through SaveFileSafely (a failure leaves
    // the old file as it was), or continues one that starts with the header. The
    // file is then appended to in place under the rules of InPlaceFile.h; why says
    // what failed. A continued file whose last row has no line end keeps that
    // row; it gets its line end, and a "WARNING" row says so.
    bool OpenAutoAppendFile(const QString& fileName, bool overwrite, QString* why = nullptr);
    void CloseAutoAppendFile();
    bool AutoAppendToFileModeOn() const { return FAutoAppendToFileModeOn; }
    QString AutoAppendToFileFileNameWithPath() const { return FAutoAppendToFileFileNameWithPath; }
    void SetAutoAppendToFileFileNameWithPath(const QString& name) { FAutoAppendToFileFileNameWithPath = name; }
    bool AutoAppendFileOverWriteOn() const { return FAutoAppendFileOverWriteOn; }

    // Observers of both lists (the form's views): called before and after each change.
    std::function<void(TLogList list, TLogChange change, int index)> OnListChange;
    // Appending stopped because a row could not be written (a full disk, a
    // removed medium): the file ends with the last whole row; why is the
    // system's text.
    std::function<void(const QString& fileName, const QString& why)> OnAutoAppendStopped;

private:
    void Notify(TLogList list, TLogChange change, int index);
    void Append(TLogList list, std::deque<TLogRow>& rows, int maxBeforeDrop, const TLogRow& row);
    void AppendToFile(const TLogRow& row);
    // The header and every row held, as a file holds them.
    QByteArray HeaderAndRows() const;
    // Ends a last row that has no line end; ended gets that row's text (empty
    // when the file ended with a line end), why what failed.
    static bool EndLastLine(QFile& file, QString* ended, QString* why);

    int FLogFormID;
    bool FVisible;
    bool FLogIsFull = false;
    TLogClassTypeSets FErrorInLogTypesList { LogClass_FERR, LogClass_ERR, LogClass_Warning };
    std::deque<TLogRow> FComRows;
    std::deque<TLogRow> FErrorRows;
    bool FAutoAppendToFileModeOn = false;
    QString FAutoAppendToFileFileNameWithPath;
    bool FAutoAppendFileOverWriteOn = false;
    std::unique_ptr<QFile> FAutoAppendFileStream;
};
