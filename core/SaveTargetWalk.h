#pragma once
// How our saves reach the file they write (SafeFileSave.h, InPlaceFile.h):
// the path is walked one entry at a time by descriptors, each folder opened
// without following a link relative to the one before, so a folder swapped
// for a link between the check and the open is caught; a link is followed
// only by the kernel's protected_symlinks rule, checked on the descriptors.
// Then the rules that keep an existing file from being written.
#include <QByteArray>
#include <QString>

#include <sys/stat.h>

namespace savewalk {

// A descriptor, closed when it goes.
class TFd {
public:
    TFd() = default;
    explicit TFd(int fd)
        : FFd(fd)
    {
    }
    ~TFd() { Reset(); }
    TFd(TFd&& other) noexcept
        : FFd(other.Release())
    {
    }
    TFd& operator=(TFd&& other) noexcept;
    TFd(const TFd&) = delete;
    TFd& operator=(const TFd&) = delete;

    int Get() const { return FFd; }
    bool Valid() const { return FFd >= 0; }
    int Release();
    void Reset(int fd = -1);

private:
    int FFd = -1;
};

enum class TWalkStatus {
    Ok,
    LinkRefused, // a link on the way that the kernel's rule would not follow
    Failed,      // a folder on the way is missing, not a folder, not ours to enter, ...
};

// The end of a walk: the folder that holds the target (an O_PATH descriptor)
// and the target's entry in it, never a link.
struct TWalkedTarget {
    TFd Folder;
    struct stat FolderStat {};
    QByteArray Name;
    QString Path;        // the real path, for messages
    bool Exists = false; // an entry of that name is there
    TFd Entry;           // O_PATH descriptor of it when it exists
    struct stat Stat {};
};

// Walks fileName (relative to the current folder). Anything but Ok comes
// with why, a user text naming the file, and error, the system's errno.
TWalkStatus WalkToTarget(const QString& fileName, TWalkedTarget& out, QString* why = nullptr, int* error = nullptr);

enum class TTargetUse {
    Replace,      // a new file renamed over it
    WriteInPlace, // opened and written as it is
};

enum class TTargetRefusal {
    None,
    NotPlainFile,          // a folder, a named pipe, a device, a socket
    ForeignInSharedFolder, // another user's file in a sticky folder others may write
    ReadOnly,              // its mode lets it not be written (root too)
    OthersToWrite,         // another user's file that its mode lets only others write
    ReadOnlyDisk,          // on a file system that may only be read
    NotWritable,           // the system refuses the write for another reason
    OtherOwner,            // writable, but a replacement could not keep its owner
    GroupNotKept,          // a replacement could not keep its group
    HardLinked,            // a replacement would leave its other names with the old bytes
};

// Why the existing target of a walk may not be used so; None when it may.
TTargetRefusal RefusalOf(const TWalkedTarget& target, TTargetUse use, QString* why = nullptr);

// A sticky folder that others may write to: world-writable for links (the
// kernel's protected_symlinks), also only group-writable for files
// (protected_regular at its stricter setting).
bool SharedForLinks(const struct stat& folder);
bool SharedForFiles(const struct stat& folder);
// An entry of a shared folder is trusted only when it is ours or the folder owner's.
bool FolderTrusts(const struct stat& folder, unsigned entryOwner);

// What an entry that is no plain file is, to follow "is": "a named pipe".
QString KindOfEntry(mode_t mode);

// The owner's name, or the number where there is none.
QString UserName(unsigned uid);
QString GroupName(unsigned gid);

} // namespace savewalk
