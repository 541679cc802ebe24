#include "app/LaunchWindows.h"

#include "echomap/EchoMapViewerLaunch.h"
#include "files/ParameterEditorLaunch.h"

void LaunchParameterFileViewer(QWidget* parent, const QString& path)
{
    OpenParameterFileViewer(parent, path);
}

void LaunchEchoMapFileViewer(QWidget* parent, const QString& path)
{
    OpenEchoMapFileViewer(parent, path);
}

void LaunchLoadSaveDeviceSettings(QWidget* parent, TDev_HartGeneric& node, bool save)
{
    LoadSaveDeviceSettings(parent, node, save);
}
