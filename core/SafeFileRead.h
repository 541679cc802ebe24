#pragma once
// The one way our readers open a file, as SafeFileSave.h is the one way our
// savers write one. What the user picked is looked at before it is opened:
// anything but a plain file (a folder, a named pipe, a device, a socket) is
// refused at once, never opened, so a pipe never freezes the window and a
// device is never read. The open itself does not wait (a pipe swapped in
// meanwhile is found on the descriptor and refused too), never makes a
// terminal ours, and leaves no descriptor to a started program. Each form has
// its own size limit: a larger file is refused before a byte is read, and one
// that grows past it while read is refused as well. Every refusal comes with
// a user text naming the file and the reason.
#include <QByteArray>
#include <QFile>
#include <QString>

enum class TFileReadRefusal {
    None,
    NoName,       // no file name was given
    Missing,      // there is no such file
    NotPlainFile, // a folder, a named pipe, a device, a socket: not opened
    TooLarge,     // larger than the form's limit: not read
    Failed,       // the system refused to open or read it (permissions, I/O)
};

// Opens fileName for reading into file, unless it is refused; why then names
// the file and the reason.
TFileReadRefusal OpenFileToRead(QFile& file, const QString& fileName, qint64 maxBytes, QString* why = nullptr);

// Opens and reads the whole file; bytes is empty after a refusal.
TFileReadRefusal ReadFileWhole(const QString& fileName, qint64 maxBytes, QByteArray& bytes, QString* why = nullptr);

// The limit in the user's words: "64 MB", "512 KB", "100 bytes".
QString ByteLimitText(qint64 bytes);
// "“file” is larger than 64 MB, more than such a file ever holds: it was not read."
QString FileTooLargeText(const QString& fileName, qint64 maxBytes);
