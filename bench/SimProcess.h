#pragma once
// One tarvo2-sim in a process of its own, so the simulated devices' memory is
// not the benchmark's: started with the given options, its line's path read
// from its first output line, stopped when this goes.
#include <QProcess>
#include <QString>
#include <QStringList>

class TSimProcess {
public:
    bool Start(const QStringList& arguments)
    {
        FProcess.setProgram(QStringLiteral(TARVO_SIM_EXE));
        FProcess.setArguments(arguments);
        FProcess.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        FProcess.start();
        if (!FProcess.waitForStarted(10000))
            return false;
        while (!FProcess.canReadLine())
            if (!FProcess.waitForReadyRead(10000))
                return false;
        FPort = QString::fromLocal8Bit(FProcess.readLine()).trimmed();
        return !FPort.isEmpty();
    }
    ~TSimProcess()
    {
        if (FProcess.state() == QProcess::NotRunning)
            return;
        FProcess.terminate();
        if (!FProcess.waitForFinished(5000))
            FProcess.kill();
    }
    QString Port() const { return FPort; }

private:
    QProcess FProcess;
    QString FPort;
};
