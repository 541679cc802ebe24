/*
 * Forwards each launch to the module that does the work, so callers need only these plain
 * functions, and hands one settings file to both users of the service-level login.
 */
#include "app/LaunchWindows.h"

#include "app/SettingsFileCache.h"
#include "app/SettingsFilePath.h"
#include "devices/ZorDeviceWindows.h"
#include "echomap/EchoMapViewerLaunch.h"
#include "files/ParameterEditorLaunch.h"
#include "windows/ServiceLevelLogin.h"

void LaunchParameterFileViewer(QWidget* parent, const QString& path)
{
    OpenParameterFileViewer(parent, path);
}

void LaunchEchoMapFileViewer(QWidget* parent, const QString& path)
{
    OpenEchoMapFileViewer(parent, path, SettingsFileNameWithPath);
}

void LaunchLoadSaveDeviceSettings(QWidget* parent, TDev_HartGeneric& node, bool save)
{
    LoadSaveDeviceSettings(parent, node, save);
}

void SetUpServiceLevelLogin(TZorDeviceWindows& windows, const QString& settingsFile)
{
    // Both calls need the same path; otherwise the device windows and the program-wide guard would
    // work from different files.
    windows.SetServiceLevelSettingsFile(settingsFile);
    ProgramServiceLevelLoginGuard().SetSettingsFile(settingsFile, KeptSettingsFile().Read(settingsFile));
}
