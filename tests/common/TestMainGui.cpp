#include "core/EventDispatcherChoice.h"
#include "core/SafeFileSave.h"
#include "CLocaleCheck.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace {

// The offscreen platform's screen as the program's reference screen,
// 1366 x 768 at 96 dpi, so that window sizes and places are tested as a
// field engineer's laptop shows them (the platform's own default is 800 x 600).
// The platform reads the file while the application starts.
QString WriteReferenceScreenFile()
{
    const QString path = QDir::temp().filePath(
        QStringLiteral("tarvo2-offscreen-screen-%1.json").arg(QCoreApplication::applicationPid()));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return QString();
    file.write(R"({"screens":[{"name":"Reference","x":0,"y":0,"width":1366,"height":768,)"
               R"("logicalDpi":96,"logicalBaseDpi":96,"dpr":1}]})");
    return path;
}

} // namespace

int main(int argc, char** argv)
{
    // Widget tests never need a display.
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    QString screenFile;
    if (platform.isEmpty() || platform == "offscreen") {
        screenFile = WriteReferenceScreenFile();
        qputenv("QT_QPA_PLATFORM", screenFile.isEmpty() ? QByteArrayLiteral("offscreen")
                                                        : "offscreen:configfile=" + QFile::encodeName(screenFile));
    }
    // As the program: a write past a file-size limit fails instead of ending the tests.
    IgnoreFileSizeLimitSignal();
    UsePlainEventDispatcher();
    QApplication app(argc, argv);
    if (!CLibraryLocaleAsExpected())
        return 2;
    if (!screenFile.isEmpty()) {
        QFile::remove(screenFile);
        qputenv("QT_QPA_PLATFORM", "offscreen"); // for child processes: the file is gone
    }
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
