// The program ended by a stop signal while its settings cannot be saved (here
// under a file-size limit of 0, as `ulimit -f 0` sets): nobody may be there to
// answer a message box, so it ends by itself and says why on standard error.
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>

namespace {

#ifdef TARVO_APP_EXE
// True once the process catches the signal: its handler is installed.
bool Catches(qint64 pid, int signal)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return false;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (!line.startsWith("SigCgt:"))
            continue;
        bool ok = false;
        const qulonglong mask = line.mid(7).trimmed().toULongLong(&ok, 16);
        return ok && (mask >> (signal - 1) & 1) != 0;
    }
    return false;
}

TEST(StopSignalEnd, TermWhileTheSettingsCannotBeSavedEndsWithTheReasonOnStandardError)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // A copy of its own: the settings file belongs beside the program.
    const QString exe = dir.filePath(QStringLiteral("tarvo2"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(TARVO_APP_EXE), exe));
    QProcess program;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), dir.path());
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), dir.path());
    env.insert(QStringLiteral("HOME"), dir.path());
    env.remove(QStringLiteral("TARVO2_EXTRA_PORTS"));
    program.setProcessEnvironment(env);
    program.setWorkingDirectory(dir.path());
    program.setChildProcessModifier([] {
        const rlimit none {0, 0};
        ::setrlimit(RLIMIT_FSIZE, &none);
    });
    program.start(exe, {});
    ASSERT_TRUE(program.waitForStarted(30000)) << program.errorString().toStdString();
    QElapsedTimer waited;
    waited.start();
    while (!Catches(program.processId(), SIGTERM) && program.state() == QProcess::Running && waited.elapsed() < 120000)
        QThread::msleep(50);
    ASSERT_TRUE(Catches(program.processId(), SIGTERM)) << program.readAllStandardError().toStdString();
    ::kill(pid_t(program.processId()), SIGTERM);
    const bool ended = program.waitForFinished(60000);
    if (!ended) {
        program.kill();
        program.waitForFinished(10000);
    }
    const QString err = QString::fromLocal8Bit(program.readAllStandardError());
    ASSERT_TRUE(ended) << "still waiting after the signal: " << err.toStdString();
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0);
    EXPECT_TRUE(err.contains(QStringLiteral("tarvo2: The settings could not be saved."))) << err.toStdString();
}
#endif

} // namespace
