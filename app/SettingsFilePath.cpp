#include "app/SettingsFilePath.h"

#include "core/IniFile.h"
#include "core/SafeFileRead.h"
#include "core/SafeFileSave.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QNetworkInterface>
#include <QStandardPaths>
#include <QTemporaryFile>

QStringList LocalMacAddressList()
{
    QStringList result;
    const auto interfaces = QNetworkInterface::allInterfaces();
    for (const QNetworkInterface& iface : interfaces) {
        if (iface.flags().testFlag(QNetworkInterface::IsLoopBack))
            continue;
        const QString mac = iface.hardwareAddress();
        // Only Ethernet-style six-byte addresses; tunnels report none or zeros.
        if (mac.size() != 17 || mac == QLatin1String("00:00:00:00:00:00"))
            continue;
        result << mac.toUpper().replace(QLatin1Char(':'), QLatin1Char('-'));
    }
    return result;
}

QString SettingsFileNameFromMacList(const QStringList& macAddresses, const QString& fallbackName)
{
    if (macAddresses.isEmpty() || macAddresses.first().isEmpty())
        return fallbackName;
    QString name = macAddresses.first();
    name.remove(QLatin1Char('-'));
    return name + QStringLiteral(".ini");
}

bool IsFolderWritable(const QString& folder)
{
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        return false;
    // A unique probe name: a stray probe file left by someone else must not
    // make the folder look read-only.
    QTemporaryFile probe(QDir(folder).filePath(QStringLiteral("chk.XXXXXX.tmp")));
    return probe.open();
}

QString ResolveSettingsFilePath(const TSettingsFileLocation& location, const QString& fallbackName)
{
    const QDir programDir(location.ProgramFolder);
    const QString fileName = SettingsFileNameFromMacList(location.MacAddresses, fallbackName);
    const QString programPath = programDir.filePath(fileName);
    const QString oldPath = programDir.filePath(fallbackName);

    const bool writable = location.FolderWritable ? location.FolderWritable(location.ProgramFolder)
                                                  : IsFolderWritable(location.ProgramFolder);
    if (writable) {
        // A failed rename leaves the old file in place; we then start afresh.
        if (fileName != fallbackName && QFile::exists(oldPath) && !QFile::exists(programPath))
            QFile::rename(oldPath, programPath);
        return programPath;
    }

    const QDir configDir(location.UserConfigFolder);
    if (location.UserConfigFolder.isEmpty() || !configDir.mkpath(QStringLiteral(".")))
        return programPath; // nowhere better: reads still work, writes will fail and say so
    const QString userPath = configDir.filePath(fileName);
    if (!QFile::exists(userPath)) {
        const QString seed = QFile::exists(programPath) ? programPath : oldPath;
        // Read as every settings file is (a named pipe there never holds up
        // the start); the copy is the user's own.
        if (QByteArray bytes; ReadFileWhole(seed, TIniFile::kMaxFileBytes, bytes) == TFileReadRefusal::None)
            SaveFileSafely(userPath, bytes, nullptr, TSafeSaveAccess::NewOwnerOnly);
    }
    return userPath;
}

void SetupSettingsFilePath(const QString& fallbackName)
{
    TSettingsFileLocation location;
    location.ProgramFolder = QCoreApplication::applicationDirPath();
    location.UserConfigFolder = QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
    location.MacAddresses = LocalMacAddressList();
    SettingsFileNameWithPath = ResolveSettingsFilePath(location, fallbackName);
}
