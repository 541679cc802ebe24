/*
 * Runs a Python script in a child process, feeds it the input and blocks until its output and exit
 * code can be collected.
 */
#include "PythonRunner.h"

#include <QFileInfo>
#include <QProcess>

namespace testsupport {

QString PythonExecutable()
{
    static const QString exe = QFileInfo::exists(QStringLiteral("/usr/bin/python3")) ? QStringLiteral("/usr/bin/python3")
                                                                                     : QStringLiteral("python3");
    return exe;
}

PythonResult RunPython(const QString& script, const QStringList& args, const QByteArray& input)
{
    PythonResult r;
    QProcess p;
    p.start(PythonExecutable(), QStringList{QStringLiteral("-c"), script} + args);
    // A failed start returns the defaults: started false, exitCode -1.
    if (!p.waitForStarted(30000))
        return r;
    r.started = true;
    p.write(input);
    // A script that reads stdin to its end would wait forever without this.
    p.closeWriteChannel();
    p.waitForFinished(120000);
    // A crash gives -1 in place of an exit code.
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = p.readAllStandardOutput();
    r.err = p.readAllStandardError();
    return r;
}

} // namespace testsupport
