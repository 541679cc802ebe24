/*
 * Answers three window launch requests with an information message naming the feature; the parent
 * window, file name and device arguments are ignored, so nothing is opened, read or written.
 */
#include "app/WindowLaunch.h"

#include "core/MessageService.h"

#include <QCoreApplication>

namespace {
void NotInThisBuild(const QString& what)
{
    // Headless layer: the message service finds its own window to sit on.
    ShowMessage(nullptr, mk_Information,
                QCoreApplication::translate("WindowLaunch", "%1 is not available in this build of the program.").arg(what));
}
} // namespace

void LaunchParameterFileViewer(QWidget*, const QString&)
{
    NotInThisBuild(QCoreApplication::translate("WindowLaunch", "The parameter file viewer"));
}

void LaunchEchoMapFileViewer(QWidget*, const QString&)
{
    NotInThisBuild(QCoreApplication::translate("WindowLaunch", "The echo map file viewer"));
}

void LaunchLoadSaveDeviceSettings(QWidget*, TDev_HartGeneric&, bool save)
{
    // The flag only picks the wording; each text is a whole phrase because it becomes the start of
    // the message's sentence.
    NotInThisBuild(save ? QCoreApplication::translate("WindowLaunch", "Saving device settings to a file")
                        : QCoreApplication::translate("WindowLaunch", "Loading device settings from a file"));
}
