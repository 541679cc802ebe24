#include "app/LaunchWindows.h"
#include "app/Localizer.h"
#include "app/MainSettings.h"
#include "app/SettingsFileCache.h"
#include "app/SettingsFilePath.h"
#include "app/SingleInstance.h"
#include "app/SystemLogRows.h"
#include "app/Tarvo2_MainForm.h"
#include "app/UnattendedMessages.h"
#include "comm/LogForm.h"
#include "core/EventDispatcherChoice.h"
#include "core/SafeFileSave.h"
#include "core/StopSignals.h"
#include "controls/MessageBoxDialog.h"
#include "devices/DeviceModels.h"
#include "devices/ZorDeviceWindows.h"
#include "windows/ServiceLevelLogin.h"

#include <QApplication>

int main(int argc, char** argv)
{
    // Under a file-size limit (ulimit -f) a save then fails with its reason
    // instead of the program dying in the middle of it.
    IgnoreFileSizeLimitSignal();
    UsePlainEventDispatcher();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tarvo2"));
    QApplication::setOrganizationName(QStringLiteral("Tessamount"));
    TMessageBoxService messages;
    InstallMessageService(&messages);

    // The settings file is fixed before anything reads it.
    SetupSettingsFilePath();
    // --set-level-password / --clear-level-password write the settings file and end.
    if (const auto rc = RunServiceLevelPasswordCommandOnConsole(QApplication::arguments().mid(1), SettingsFileNameWithPath))
        return *rc;

    TSingleInstance instance;
    const TStartInstanceResult started = ReadOnlyBeStartOnce(KeptSettingsFile().Read(SettingsFileNameWithPath)) ? instance.Start() : TStartInstanceResult::NotChecked;
    switch (started) {
    case TStartInstanceResult::HandedOver:
        return 0;
    case TStartInstanceResult::Unreachable:
        ShowMessage(nullptr, mk_Information,
                                 QApplication::translate("main", "Another copy of Tarvo2 seems to be running but does not answer.\n"
                                                                 "This copy starts anyway.\n\n%1")
                                     .arg(instance.LastErrorText()));
        break;
    case TStartInstanceResult::NotListening:
        qWarning("Later starts cannot find this copy: %s", qPrintable(instance.LastErrorText()));
        break;
    case TStartInstanceResult::FirstInstance:
    case TStartInstanceResult::NotChecked:
        break;
    }

    TLocalizer localizer(TLocalizer::DefaultSearchFolders(), TLocalizer::DefaultChoiceFile());
    // The HART layer names the models' codes and knows their busy rule from their rows.
    ZorRegisterModelTypes();
    // Outlives the form and so every network and node it is given to.
    TZorDeviceWindows deviceWindows;
    SetUpServiceLevelLogin(deviceWindows, SettingsFileNameWithPath);
    TTarvo2_MainForm form(QApplication::arguments().mid(1), &localizer);
    form.SetDevWindowFactory(&deviceWindows);
    instance.OnActivateRequest = [&form] { form.RestoreApplication(); };
    form.RunStartUpSplash();
    form.show();
    // A logout, Ctrl+C or kill ends the program as its own close does: every
    // event loop stops first (a question open then gets no answer), then the
    // form closes, saving the settings and giving the ports back as it found
    // them (exclusive mode off, their old line settings).
    int stopSignal = 0;
    InstallStopSignals([&stopSignal](int signal) {
        stopSignal = signal;
        // exit(), not quit(): quit() asks the windows first, and an open device
        // window that keeps its close would keep the program running.
        QCoreApplication::exit(0);
    });
    const int result = app.exec();
    if (stopSignal != 0) {
        // Nobody may be left to answer a message box (a logout): what the close
        // has to say, such as settings that could not be saved, goes to the
        // system log and to standard error, and the program ends.
        TUnattendedMessageService unattended;
        unattended.OnMessage = [&form](TMsgKind, const QString& text) {
            if (TLogForm* log = form.SystemLog())
                AddSystemLogRow(log->Log(), QStringLiteral("ERR"), text, LogClass_ERR);
        };
        TMessageServiceScope scope(unattended);
        form.close();
    }
    return result;
}
