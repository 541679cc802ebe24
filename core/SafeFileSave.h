#pragma once
// The one way our files are replaced. The bytes go to a temporary file beside
// the target; every write, the final flush and fsync must succeed before the
// temporary file is renamed over the target. A full disk often shows only at
// the flush of a small file, and QSaveFile's commit alone would still rename
// the short file over the old one.
#include <QByteArray>
#include <QString>

enum class TSafeSaveAccess {
    Default,   // a new file gets the usual mode; an existing one keeps its own
    OwnerOnly, // read and write for the owner only (0600), also when it existed
};

// True when fileName now holds exactly bytes; otherwise the old file (if any)
// is byte-identical and error says why.
bool SaveFileSafely(const QString& fileName, const QByteArray& bytes, QString* error = nullptr,
                    TSafeSaveAccess access = TSafeSaveAccess::Default);

// Test seam: while a scope lives, saves on this thread fail at the given stage
// as they would on a full disk (the bytes written so far are dropped).
enum class TSafeSaveStage { None, Open, Write, Flush, Sync, Commit };

class TSafeSaveFailureScope {
public:
    explicit TSafeSaveFailureScope(TSafeSaveStage stage);
    ~TSafeSaveFailureScope();
    TSafeSaveFailureScope(const TSafeSaveFailureScope&) = delete;
    TSafeSaveFailureScope& operator=(const TSafeSaveFailureScope&) = delete;

private:
    TSafeSaveStage FPrevious;
};
