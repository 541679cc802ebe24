#pragma once
// The one way the main form, the command line and the node window open the
// offline viewers and the device-settings file operations. Callers hold these
// as replaceable function members, so they can be swapped in tests.
#include <QString>

class QWidget;
class TDev_HartGeneric;
class TZorDeviceWindows;

// Tools menu (empty path: the viewer asks for a file) and a ".par" file on the command line.
void LaunchParameterFileViewer(QWidget* parent, const QString& path);
// Tools menu (empty path) and a ".dat" file on the command line.
void LaunchEchoMapFileViewer(QWidget* parent, const QString& path);
// "Load Settings from file..." (save false) and "Save Settings to file..." (save true) of a node window.
void LaunchLoadSaveDeviceSettings(QWidget* parent, TDev_HartGeneric& node, bool save);
// The service-level login of the whole program: the windows the factory makes
// and the offline echo-map viewer check the digests of the settings file, and
// the count of wrong passwords and the lock's end are kept there.
void SetUpServiceLevelLogin(TZorDeviceWindows& windows, const QString& settingsFile);
