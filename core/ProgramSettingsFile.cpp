/*
 * Holds the settings path shared by all layers, empty at start.
 */
#include "core/ProgramSettingsFile.h"

QString SettingsFileNameWithPath;
