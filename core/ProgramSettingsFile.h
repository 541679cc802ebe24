#pragma once
// The program's one settings file. Its path is fixed at start-up, before any
// window exists (app's SetupSettingsFilePath); windows of every layer keep
// their looks there, the main form its layout and networks.
#include <QString>

// Full path of the settings file; empty until the program fixed it, and in
// tests that keep no settings.
extern QString SettingsFileNameWithPath;
