#pragma once
// Files written in place rather than replaced: a log appended to as rows
// arrive, a trend archive. They keep the rules of our saves (SafeFileSave.h):
// the path is walked by descriptors and a link on the way is followed only
// by the kernel's protected_symlinks rule; an existing file in a shared folder
// (sticky, and world- or group-writable, like /tmp) that belongs to another
// user - neither us nor the folder's owner - is refused, as the kernel's
// protected_regular rule refuses it where it is on: that user made the file,
// can read what we write and could have planted it. A read-only file (also
// for root) and anything but a plain file (a named pipe, a device) are
// refused without being opened for writing.
#include <QByteArray>
#include <QFile>
#include <QString>

enum class TInPlaceOpen {
    Opened,
    LinkRefused,        // a link another user planted in a shared folder
    ForeignFileRefused, // another user's file in a shared folder
    Failed,             // missing folder, read-only, not a plain file, ...
};

// Opens fileName for reading and writing, created when missing (never
// truncated here), into file with mode (ReadWrite and any further flags such as
// Unbuffered). file keeps the name given. Anything but Opened comes with why,
// a user text naming the file.
TInPlaceOpen OpenInPlace(QFile& file, const QString& fileName, QIODevice::OpenMode mode, QString* why = nullptr);

// Appends bytes at the end of file as one piece: when the disk is full or a
// write fails, the file is cut back to its size before, so it never ends in a
// torn row. False with why (the system's text).
bool AppendWhole(QFile& file, const QByteArray& bytes, QString* why = nullptr);

// Test seam: while a scope lives, files opened in place on this thread count
// as owned by the given user id (where a test cannot chown a file).
class TInPlaceOwnerScope {
public:
    explicit TInPlaceOwnerScope(unsigned owner);
    ~TInPlaceOwnerScope();
    TInPlaceOwnerScope(const TInPlaceOwnerScope&) = delete;
    TInPlaceOwnerScope& operator=(const TInPlaceOwnerScope&) = delete;

private:
    long FPrevious;
};
