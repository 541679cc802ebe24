#pragma once
// Entry points of the parameter editor for the main window and the node window.
#include <cstdint>

class QString;
class QWidget;
class TDev_HartGeneric;

// The offline parameter viewer (one per program), showing the file when a
// path is given; an empty path opens it without a file.
void OpenParameterFileViewer(QWidget* parent, const QString& path);
// "Load/Save device settings to file" of the node window: save asks for the
// file and writes the device's normal and information parameters; load asks
// for the file, matches it against the device and sends it to the device.
void LoadSaveDeviceSettings(QWidget* parent, TDev_HartGeneric& node, bool save);
// The programming window's "Load from file...": the user picks a file, it is
// matched against the node's table and applied to it (the user chooses in the
// editor when the file does not match), nothing is sent. True when applied.
bool LoadDeviceSettingsIntoTable(QWidget* parent, TDev_HartGeneric& node, uint8_t userLevel);
