#pragma once
// For targets whose reader takes a file name: a folder of the process's own,
// in memory (/dev/shm) where there is one, removed when the process ends.
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

inline QString FuzzFilePath(const QString& name)
{
    static QTemporaryDir dir(QDir(QStringLiteral("/dev/shm")).exists()
                                 ? QStringLiteral("/dev/shm/tarvo-fuzz-XXXXXX")
                                 : QDir::tempPath() + QStringLiteral("/tarvo-fuzz-XXXXXX"));
    return dir.filePath(name);
}

inline bool WriteFuzzFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size() && f.flush();
}

inline QByteArray ReadFuzzFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
