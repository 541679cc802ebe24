#pragma once
// Runs python3 as an independent reader of our output. The system interpreter
// is preferred: version-manager shims start many times slower.
#include <QByteArray>
#include <QString>
#include <QStringList>

namespace testsupport {

QString PythonExecutable();

struct PythonResult {
    bool started = false;
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

// python3 -c script [args...], with input on stdin.
PythonResult RunPython(const QString& script, const QStringList& args = {}, const QByteArray& input = {});

} // namespace testsupport
