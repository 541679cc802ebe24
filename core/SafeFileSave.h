#pragma once
// The one way our files are replaced. The bytes go to a new temporary file
// beside the target (".<name>.tarvo2-save-XXXXXX"); every write, fsync and the
// close must succeed before it is renamed over the target, so a full disk
// never leaves a short file in the old one's place.
#include <QByteArray>
#include <QString>
#include <QStringList>

enum class TSafeSaveAccess {
    Default,   // a new file gets the usual mode; an existing one keeps its own
    OwnerOnly, // read and write for the owner only (0600), also when it existed
};

// True when fileName now holds exactly bytes; otherwise the old file (if any)
// is byte-identical and error says why. A save never follows a link that
// SaveTargetRefused refuses, and it first removes stale temporary files that
// an interrupted save of the same file left beside it.
bool SaveFileSafely(const QString& fileName, const QByteArray& bytes, QString* error = nullptr,
                    TSafeSaveAccess access = TSafeSaveAccess::Default);

// Where a save of fileName writes: symbolic links followed as the kernel
// follows them (a dangling link names the file it would create).
struct TSaveTarget {
    QString Target;      // the real file, absolute
    QString RefusedLink; // a link on the way that a save must not follow, else empty
    QString LinkFolder;  // the shared folder that holds RefusedLink
};
TSaveTarget ResolveSaveTarget(const QString& fileName);

// The kernel's protected_symlinks rule, also where it is switched off: a link
// in a world-writable sticky folder is followed only when it belongs to us or
// to the folder's owner. Another local user could otherwise plant one that
// turns our save into an overwrite of any file we may write. True with the
// reason (a user text) when a save of fileName is refused.
bool SaveTargetRefused(const QString& fileName, QString* why = nullptr);
// The rule behind it for any entry of a folder: in a shared folder (world-
// writable and sticky, like /tmp) an entry is trusted only when it belongs to
// us or to the folder's owner; in any other folder every entry is. False
// also when the folder cannot be read.
bool SharedFolderTrusts(const QString& folder, unsigned entryOwner);
// The name exists, also as a dangling link (a save would create its target).
bool SaveTargetExists(const QString& fileName);
// The overwrite question for fileName; when the name is a link it also names
// the file that would really be replaced.
QString OverwriteQuestionText(const QString& question, const QString& fileName);

// Temporary files of an interrupted save (".<name>.tarvo2-save-XXXXXX" beside
// the target, ours, untouched for a minute) that a save of fileName removes
// first. Only that marker counts: "<name>.backup" or "<name>.151225" are the
// user's own files.
QStringList StaleSaveTemporaries(const QString& fileName);

// Test seam: while a scope lives, saves on this thread fail at the given stage
// as they would on a full disk (the bytes written so far are dropped). Write
// also fails appends to files written in place (InPlaceFile.h) after half of
// their bytes.
enum class TSafeSaveStage { None, Open, Write, Flush, Sync, Commit };
bool SaveFailureInjected(TSafeSaveStage stage);

class TSafeSaveFailureScope {
public:
    explicit TSafeSaveFailureScope(TSafeSaveStage stage);
    ~TSafeSaveFailureScope();
    TSafeSaveFailureScope(const TSafeSaveFailureScope&) = delete;
    TSafeSaveFailureScope& operator=(const TSafeSaveFailureScope&) = delete;

private:
    TSafeSaveStage FPrevious;
};

// Test seam: while a scope lives, links found by saves on this thread count as
// owned by the given user id (where a test cannot chown a link of its own).
class TSaveLinkOwnerScope {
public:
    explicit TSaveLinkOwnerScope(unsigned linkOwner);
    ~TSaveLinkOwnerScope();
    TSaveLinkOwnerScope(const TSaveLinkOwnerScope&) = delete;
    TSaveLinkOwnerScope& operator=(const TSaveLinkOwnerScope&) = delete;

private:
    long FPrevious;
};
