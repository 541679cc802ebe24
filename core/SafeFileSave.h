#pragma once
// The one way our files are replaced. The bytes go to a new temporary file
// beside the target (".<name>.tarvo2-save-XXXXXX"); every write, fsync and the
// close must succeed before it is renamed over the target, so a full disk
// never leaves a short file in the old one's place.
#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>

enum class TSafeSaveAccess {
    Default,      // a new file gets the usual mode; an existing one keeps its own
    NewOwnerOnly, // a new file is the owner's alone (0600, no access list); an existing one keeps its own
    OwnerOnly,    // read and write for the owner only (0600, no access list), also when it existed
};

// True when fileName now holds exactly bytes; otherwise the old file (if any)
// is byte-identical and error says why: a user text naming the file and the
// system's reason. The path is walked by descriptors (SaveTargetWalk.h): a
// link is followed only by the kernel's protected_symlinks rule, also where
// the kernel has it off, and a folder swapped for a link meanwhile is caught.
// An existing file is replaced only where SaveTargetRefusal lets it, and the
// new one keeps its mode, its owner and group and its access control list.
// Stale temporary files that an interrupted save of the same file left
// beside it are removed first.
bool SaveFileSafely(const QString& fileName, const QByteArray& bytes, QString* error = nullptr,
                    TSafeSaveAccess access = TSafeSaveAccess::Default);

// The system's reason (an errno value) in the program's words, to follow a
// colon: "the disk is full".
QString SystemErrorText(int error);

// Creates the missing folders of path, the outermost first. False with why
// (the folder and the system's reason).
bool MakeFolderPath(const QString& path, QString* why = nullptr);

// Where a save of fileName writes: symbolic links followed as the kernel
// follows them (a dangling link names the file it would create). For
// messages; the saves themselves walk by descriptors.
struct TSaveTarget {
    QString Target;      // the real file, absolute
    QString RefusedLink; // a link on the way that a save must not follow, else empty
    QString LinkFolder;  // the shared folder that holds RefusedLink
};
TSaveTarget ResolveSaveTarget(const QString& fileName);

// Why a save of fileName would be refused before anything is written:
enum class TSaveRefusal {
    None,
    // The kernel's protected_symlinks rule, also where it is switched off: a
    // link in a world-writable sticky folder is followed only when it belongs
    // to us or to the folder's owner. Another local user could otherwise plant
    // one that turns our save into an overwrite of any file we may write.
    Link,
    // Another user's file in a sticky folder that others may write (world or
    // group): the kernel's protected_regular rule.
    ForeignFile,
    NotPlainFile, // a folder, a named pipe, a device: never opened
    ReadOnly,      // its mode lets us not write it (also root)
    OthersToWrite, // another user's file that its mode lets only others write
    ReadOnlyDisk,  // on a file system that may only be read
    NotWritable,   // the system refuses the write for another reason
    OtherOwner,   // another user's file we may write, but a replacement would be ours
    GroupNotKept, // its group is not one of ours
    HardLinked,   // its other names would keep the old bytes
};
// The refusal with the reason (a user text naming the file); None when a save
// may go on (it may still fail, as on a full disk).
TSaveRefusal SaveTargetRefusal(const QString& fileName, QString* why = nullptr);
bool SaveTargetRefused(const QString& fileName, QString* why = nullptr);
// The name exists, also as a dangling link (a save would create its target).
bool SaveTargetExists(const QString& fileName);
// The overwrite question for fileName; when the name is a link it also names
// the file that would really be replaced.
QString OverwriteQuestionText(const QString& question, const QString& fileName);

// A write past the file-size limit (ulimit -f) raises SIGXFSZ, which ends the
// program in the middle of a save. Ignored, the write fails with EFBIG and
// the save fails as on a full disk. Call once at start.
void IgnoreFileSizeLimitSignal();

// Temporary files of an interrupted save (".<name>.tarvo2-save-XXXXXX" beside
// the target, ours, untouched for a minute) that a save of fileName removes
// first. Only that marker counts: "<name>.backup" or "<name>.151225" are the
// user's own files.
QStringList StaleSaveTemporaries(const QString& fileName);

// Test seam: while a scope lives, saves on this thread fail at the given stage
// as they would on a full disk (the bytes written so far are dropped): Open
// before the temporary file exists, Write before its first byte, Flush after
// half of the data went in, Sync with all of it written (in place of fsync),
// Commit with the temporary closed, before the rename. Write also fails
// appends to files written in place (InPlaceFile.h) after half of their bytes.
enum class TSafeSaveStage { None, Open, Write, Flush, Sync, Commit };
bool SaveFailureInjected(TSafeSaveStage stage);

class TSafeSaveFailureScope {
public:
    explicit TSafeSaveFailureScope(TSafeSaveStage stage);
    ~TSafeSaveFailureScope();
    TSafeSaveFailureScope(const TSafeSaveFailureScope&) = delete;
    TSafeSaveFailureScope& operator=(const TSafeSaveFailureScope&) = delete;

    // What the temporary file held when a save failed at the stage (0 before
    // it exists or once closed); -1 while no save reached the stage.
    qint64 BytesHeldWhenStruck() const;

private:
    TSafeSaveStage FPrevious;
    qint64 FPreviousStruck;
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

// Test seam: while a scope lives, saves and opens in place on this thread call
// hook with each folder of their path just before they open it (a test swaps
// the folder for a link there).
class TSaveWalkHookScope {
public:
    explicit TSaveWalkHookScope(std::function<void(const QString& folder)> hook);
    ~TSaveWalkHookScope();
    TSaveWalkHookScope(const TSaveWalkHookScope&) = delete;
    TSaveWalkHookScope& operator=(const TSaveWalkHookScope&) = delete;

private:
    std::function<void(const QString& folder)> FPrevious;
};
