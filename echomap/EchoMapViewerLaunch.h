#pragma once
// Opens the offline echo-map viewer as a window of its own (modal to the
// program, freed when closed). With a path the file is loaded silently and the
// window shown only when the load succeeds; an empty path opens it empty.
// The settings file gives the chart's looks and the service-level digests.
#include <QString>

class QWidget;

void OpenEchoMapFileViewer(QWidget* parent, const QString& path, const QString& settingsFileName);
