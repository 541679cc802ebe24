#pragma once
// Shared pieces of the file tests: python runs, temporary folders, file bytes.
#include "common/PythonRunner.h"
#include "core/parametercontener.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace filestest {

inline QString DataScript(const char* name)
{
    QFile f(QStringLiteral(TARVO_SOURCE_DIR "/tests/data/files/") + QLatin1String(name));
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

inline QByteArray FileBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

inline void WriteBytes(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// Python's own reading of one of our files.
inline QJsonObject ReadBack(const QString& path, const QString& form, const QString& delimiter = QString())
{
    QStringList args { path, form };
    if (!delimiter.isEmpty())
        args << delimiter;
    const auto r = testsupport::RunPython(DataScript("read_back.py"), args);
    EXPECT_EQ(r.exitCode, 0) << r.err.constData();
    return QJsonDocument::fromJson(r.out).object();
}

// The values of a parameter table in its order, as a refused load must leave them.
inline QList<float> ParameterValues(const TParameterHolder& holder)
{
    QList<float> v;
    for (int i = 0; i < holder.Parameters()->Count(); ++i)
        v << holder.Parameters()->GetItem(i)->Value();
    return v;
}

// The line (1-based) of a byte of a file.
inline int LineOf(const QByteArray& bytes, qsizetype at)
{
    return int(bytes.left(at).count('\n')) + 1;
}

// A table file as the program writes it, changed in its last point, and the
// line of that point (no bytes when the point does not hold `from`).
struct TChanged {
    QByteArray bytes;
    int line = 0;
};

inline TChanged ChangeLastItem(const QByteArray& file, const QByteArray& from, const QByteArray& to)
{
    TChanged c;
    const qsizetype item = file.lastIndexOf("<Item ");
    const qsizetype at = file.indexOf(from, item);
    if (item < 0 || at < 0)
        return c;
    c.bytes = file;
    c.bytes.replace(at, from.size(), to);
    c.line = LineOf(file, item);
    return c;
}

// A table loader of the test's own table, which loads whatever device wrote the file.
template <class TLoader, class THolder>
void BindTableLoader(TLoader& loader, THolder& holder)
{
    loader.SetSavingVMTHolder(&holder);
    loader.SetMonitoringDeviceInfoIsMatchOn(false);
}

// A file the saver wrote of its table, in the folder.
template <class TSaver>
QByteArray SavedFileBytes(TSaver& saver, const QTemporaryDir& dir, const char* name, int points)
{
    const QString path = dir.filePath(QLatin1String(name));
    EXPECT_EQ(saver.SaveToFile(path, true), points) << name;
    return FileBytes(path);
}

inline void MakeFixtures(const char* script, const QString& dir)
{
    const auto r = testsupport::RunPython(DataScript(script), { dir });
    ASSERT_EQ(r.exitCode, 0) << r.err.constData();
}

} // namespace filestest
