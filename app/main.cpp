#include "app/Localizer.h"
#include "app/MainSettings.h"
#include "app/SettingsFilePath.h"
#include "app/SingleInstance.h"
#include "app/Tarvo2_MainForm.h"
#include "devices/ZorHARTNetwork.h"

#include <QApplication>
#include <QMessageBox>

namespace {

// The program's main form: its networks know the maker's device models, which
// the application library itself cannot link.
class TTarvo2ProgramForm : public TTarvo2_MainForm {
public:
    using TTarvo2_MainForm::TTarvo2_MainForm;

protected:
    THARTNetwork* CreateNetworkEngine(int nodeID) override { return new TZorHARTNetwork(nullptr, uint32_t(nodeID)); }
};

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tarvo2"));
    QApplication::setOrganizationName(QStringLiteral("Tessamount"));

    // The settings file is fixed before anything reads it.
    SetupSettingsFilePath();

    TSingleInstance instance;
    const TStartInstanceResult started = ReadOnlyBeStartOnce(SettingsFileNameWithPath) ? instance.Start() : TStartInstanceResult::NotChecked;
    switch (started) {
    case TStartInstanceResult::HandedOver:
        return 0;
    case TStartInstanceResult::Unreachable:
        QMessageBox::information(nullptr, QApplication::applicationName(),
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
    TTarvo2ProgramForm form(QApplication::arguments().mid(1), &localizer);
    instance.OnActivateRequest = [&form] { form.RestoreApplication(); };
    form.RunStartUpSplash();
    form.show();
    return app.exec();
}
