#pragma once
// Where the one settings file of the program lives. The path is fixed once,
// before any window exists, and read by everything that keeps settings.
#include "core/ProgramSettingsFile.h"

#include <QString>
#include <QStringList>
#include <functional>

inline constexpr const char* kDefaultSettingsFileName = "tarvo2.ini";

// Hardware addresses of the machine's non-loopback interfaces that have one,
// in the system's interface order, each as "00-1A-2B-3C-4D-5E".
QStringList LocalMacAddressList();

// "001A2B3C4D5E.ini" for the first address, or the fallback name.
QString SettingsFileNameFromMacList(const QStringList& macAddresses, const QString& fallbackName);

// True when a file can be created in the folder (probed with a temporary file
// that is removed again).
bool IsFolderWritable(const QString& folder);

struct TSettingsFileLocation {
    QString ProgramFolder;   // folder of the executable
    QString UserConfigFolder; // per-user fallback when the program folder is read-only
    QStringList MacAddresses;
    // The write probe; empty: IsFolderWritable.
    std::function<bool(const QString& folder)> FolderWritable;
};

// Resolves the settings file: named after the first hardware address, in the
// program folder when writable (an old fallback-named file there is renamed
// once), else in the per-user folder, which is created when missing. When the
// per-user file does not exist yet, it starts as a copy of the program
// folder's file, so settings shipped or left there are not lost.
QString ResolveSettingsFilePath(const TSettingsFileLocation& location, const QString& fallbackName);

// Fills SettingsFileNameWithPath for the running program.
void SetupSettingsFilePath(const QString& fallbackName = QString::fromLatin1(kDefaultSettingsFileName));
