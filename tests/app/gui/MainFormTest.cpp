/*
 * Drives the application's main window with real Qt widgets and checks what a user would see:
 * menus, shortcuts, dock panels, start-up splash, about box, language choice and the viewers
 * opened for files. The tests build a form, put recorders or scripted sources in place of its
 * outside effects, trigger actions or run the event loop, and then read the state back. Those
 * hooks must be set before the form shows or the splash runs, since both can act at once. Dialogs
 * go through the message service, which a scope object replaces for the length of a test.
 */
#include "app/AboutForm.h"
#include "app/CommPortListScanSource.h"
#include "app/Localizer.h"
#include "app/SplashScreenForm.h"
#include "app/Tarvo2_MainForm.h"
#include "comm/LogForm.h"
#include "core/MessageService.h"
#include "devices/ZorDeviceWindows.h"

#include "GuiWait.h"
#include "app/TranslationFiles.h"
#include "../../comm/FakeCommPortListPlatform.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDockWidget>
#include <QMenu>
#include <QMenuBar>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>
#include <functional>

namespace {

// A port scan that reports a fixed script, one report per event-loop turn.
class TScriptedScan : public QObject, public IPortScanSource {
public:
    // The two arguments of one OnUpdateProgress call.
    struct Report {
        QString message;
        TSplashStep step;
    };
    QList<Report> script;
    // When false, the scan goes silent after its last report and OnEndUpdate is not called, so
    // something else has to close the splash.
    bool endsAtAll = true;
    int starts = 0;
    // The splash text as read back right after each report and once more after the end, so two
    // reports give three entries.
    QStringList statusSeen;
    // Not owned. While it is null the reports still go out, but no text is recorded.
    TFormSplashScreen* splash = nullptr;

    void StartScan() override
    {
        ++starts;
        if (OnStartUpdate)
            OnStartUpdate();
        // The first report waits for the event loop, so StartScan returns before any progress
        // arrives. With an empty script this first turn goes straight to the end.
        QTimer::singleShot(0, this, [this] { Next(0); });
    }

private:
    // Reports entry i and queues the next. For a script of two, Next(0) and Next(1) report and
    // Next(2) ends the scan.
    void Next(qsizetype i)
    {
        if (i < script.size()) {
            OnUpdateProgress(script.at(i).message, script.at(i).step);
            if (splash)
                statusSeen << splash->StatusText();
            // The scan is the timer's context object, so a queued step is dropped if the scan is
            // destroyed first.
            QTimer::singleShot(1, this, [this, i] { Next(i + 1); });
        } else if (endsAtAll) {
            // The text is read after this call, so the splash has to outlive the end notification
            // itself.
            OnEndUpdate();
            if (splash)
                statusSeen << splash->StatusText();
        }
    }
};

// The splash runs through the message service, as every dialog of the main form,
// and shows for real until the scan closes it.
struct TSplashShown {
    // The runner counts the forms that really are splash screens and then shows them. It captures
    // this, so the object has to stay where it was built.
    TSplashShown()
    {
        messages.FormRunner = [this](QObject* f) {
            splashes += qobject_cast<TFormSplashScreen*>(f) != nullptr;
            return ExecDialogAsShown(f);
        };
    }
    // The splash is freed once it closed: only what ran is kept.
    bool RanOnce() const { return messages.FormsRun.size() == 1 && splashes == 1; }
    // Declared before the scope that refers to it: members are built in order and destroyed in
    // reverse, so the service outlives its scope.
    TScriptedMessageService messages;
    TMessageServiceScope scope {messages};
    int splashes = 0;
};

// Finds a top-level menu by its exact text, skipping menu bar entries without a submenu. Gives
// null when nothing matches, which the callers assert against before using the result.
QMenu* MenuTitled(QMainWindow& form, const QString& title)
{
    for (QAction* action : form.menuBar()->actions())
        if (action->menu() && action->text() == title)
            return action->menu();
    return nullptr;
}

TEST(MainForm, MenusActionsAndShortcuts)
{
    TTarvo2_MainForm form;
    EXPECT_EQ(form.windowTitle(), QStringLiteral("%1 - %2").arg(QApplication::applicationName(), form.VerzioStr()));
    EXPECT_TRUE(form.VerzioStr().startsWith(QLatin1Char('V')));
    struct Case {
        QAction* action;
        const char* text;
        QKeySequence shortcut;
    };
    // An empty sequence is compared too, so giving a shortcut to one of those three actions also
    // fails the test.
    const Case cases[] = {
        {form.MainFormAction_Exit, "Exit", QKeySequence(Qt::ALT | Qt::Key_F4)},
        {form.MainFormAction_AddNetwork, "Add Network", QKeySequence(Qt::CTRL | Qt::Key_H)},
        {form.MainFormAction_DelNetwork, "Del Network", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_D)},
        {form.MainFormAction_DelAllNetwork, "Del All Network", {}},
        {form.MainFormAction_ProjectWindowShowHide, "Project", QKeySequence(Qt::Key_F3)},
        {form.MainFormAction_About, "About...", {}},
        {form.MainFormAction_DetectStartAllNode, "Detect start all node", {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.action->text(), QLatin1String(c.text));
        EXPECT_EQ(c.action->shortcut(), c.shortcut) << c.text;
    }
    // Without networks nothing can be deleted or detected.
    EXPECT_FALSE(form.MainFormAction_DelNetwork->isEnabled());
    EXPECT_FALSE(form.MainFormAction_DelAllNetwork->isEnabled());
    EXPECT_FALSE(form.MainFormAction_DetectStartAllNode->isEnabled());

    // Collecting only the visible entries checks the order of the menus and that no further one
    // shows.
    QStringList visibleMenus;
    for (QAction* action : form.menuBar()->actions())
        if (action->isVisible())
            visibleMenus << action->text();
    EXPECT_EQ(visibleMenus, (QStringList {"File", "Network", "Setup", "View", "Tools", "Window", "Help"}));
    ASSERT_NE(MenuTitled(form, QStringLiteral("Tools")), nullptr);
    QMenu* view = MenuTitled(form, QStringLiteral("View"));
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(view->actions().contains(form.MainFormAction_SystemLog));
    EXPECT_TRUE(form.MainFormAction_SystemLog->isVisible());

    // The fast page mode is a radio pair starting at "Enabled".
    EXPECT_TRUE(form.IsFastPageRWModeEnabled());
    // Only the other action of the pair is triggered, so the first losing its check mark proves
    // that they exclude each other.
    form.MainFormAction_FastPageRWModeDisabled->trigger();
    EXPECT_FALSE(form.IsFastPageRWModeEnabled());
    EXPECT_FALSE(form.MainFormAction_FastPageRWModeEnabled->isChecked());
    form.MainFormAction_FastPageRWModeEnabled->trigger();
    EXPECT_TRUE(form.IsFastPageRWModeEnabled());

    for (int i = 0; i < TTarvo2_MainForm::kStatusPanelCount; ++i)
        EXPECT_NE(form.StatusPanel(i), nullptr);
    // The count is the first index past the last panel and must give null.
    EXPECT_EQ(form.StatusPanel(TTarvo2_MainForm::kStatusPanelCount), nullptr);
}

// Which viewer the form opened, and on what.
struct TLaunchRecorder {
    // One entry per launch, a kind prefix followed by the path, so a single list shows order and
    // target. A viewer opened without a file leaves just the prefix, as in "par:".
    QStringList calls;
    // The callbacks write into this recorder, so it must still exist whenever the form launches a
    // viewer.
    void Install(TTarvo2_MainForm& form)
    {
        form.OnLaunchParameterFileViewer = [this](QWidget*, const QString& path) { calls << QStringLiteral("par:") + path; };
        form.OnLaunchEchoMapFileViewer = [this](QWidget*, const QString& path) { calls << QStringLiteral("dat:") + path; };
    }
};

TEST(MainForm, ToolsMenuOpensBothOfflineViewersWithoutAFile)
{
    TTarvo2_MainForm form;
    TLaunchRecorder launches;
    launches.Install(form);
    QMenu* tools = MenuTitled(form, QStringLiteral("Tools"));
    ASSERT_NE(tools, nullptr);
    EXPECT_TRUE(tools->menuAction()->isVisible());
    // The exact count also guards the two index accesses below.
    ASSERT_EQ(tools->actions().size(), 2);
    EXPECT_EQ(tools->actions().at(0)->text(), QStringLiteral("Parameter file viewer..."));
    EXPECT_EQ(tools->actions().at(1)->text(), QStringLiteral("Echo map file viewer..."));
    tools->actions().at(0)->trigger();
    tools->actions().at(1)->trigger();
    EXPECT_EQ(launches.calls, (QStringList {"par:", "dat:"}));
}

TEST(MainForm, FileOnTheCommandLineOpensItsViewerOnceTheFormShows)
{
    struct Case {
        QStringList args;
        QStringList expected;
    };
    // The mixed case in ".DAT" and ".Par" shows that the extension matches regardless of case
    // while the path is handed on unchanged. Two files at once open nothing.
    const Case cases[] = {
        {{"/tmp/map.DAT"}, {"dat:/tmp/map.DAT"}},
        {{"/data/pump.Par"}, {"par:/data/pump.Par"}},
        // By the extension only: a folder named like a file type is no file of that type.
        {{"/tmp/x.dat.d/readme.txt"}, {}},
        {{"/home/u/my.par.files/notes"}, {}},
        {{"a.dat", "b.dat"}, {}},
    };
    for (const Case& c : cases) {
        TTarvo2_MainForm form(c.args);
        TLaunchRecorder launches;
        launches.Install(form);
        EXPECT_TRUE(launches.calls.isEmpty()) << "nothing opens before the form shows";
        form.show();
        // Two rounds, so that a launch queued while the first round handles the show still runs
        // before the check.
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        EXPECT_EQ(launches.calls, c.expected) << c.args.join(QLatin1Char(' ')).toStdString();
    }
}

TEST(MainForm, CommandLineSwitchesAndFiles)
{
    {
        TTarvo2_MainForm form({QStringLiteral("LOG_FORM_ON"), QStringLiteral("DEVID=0")});
        EXPECT_TRUE(form.DevIDPossibleZeroModeOn());
        EXPECT_TRUE(form.VisibleOnMainLogForm());
        form.show();
        EXPECT_TRUE(form.MainLogFormDockPanel()->isVisible());
        EXPECT_TRUE(form.MainFormAction_SystemLog->isChecked());
    }
    {
        // With a file instead of switches both modes stay off, so the form comes up with its
        // project panel and without the log.
        TTarvo2_MainForm form({QStringLiteral("/tmp/map.DAT")});
        EXPECT_EQ(form.CommandLineOptions().FileKind, TCommandLineFileKind::EchoMapFile);
        EXPECT_FALSE(form.DevIDPossibleZeroModeOn());
        form.show();
        EXPECT_FALSE(form.MainLogFormDockPanel()->isVisible());
        EXPECT_TRUE(form.ProjectDockPanel()->isVisible());
    }
}

TEST(MainForm, SystemLogRecordsTheStartAlsoWhileHidden)
{
    {
        TTarvo2_MainForm form({QStringLiteral("LOG_FORM_ON")});
        ASSERT_NE(form.SystemLog(), nullptr);
        EXPECT_EQ(form.SystemLog()->MYFormID(), -1);
        form.show();
        const auto& rows = form.SystemLog()->Log()->ComRows();
        // Asserted rather than expected, because front() on an empty container is undefined.
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_EQ(rows.front().Tag, QStringLiteral("SYS"));
        EXPECT_EQ(rows.front().Message, QStringLiteral("Program started."));
        // Closing the inner log window has to take its dock panel along and clear the menu's check
        // mark.
        form.SystemLog()->close();
        EXPECT_FALSE(form.MainFormAction_SystemLog->isChecked());
        EXPECT_FALSE(form.MainLogFormDockPanel()->isVisible());
    }
    // Without the switch the log is hidden, yet the start line must already be in it.
    TTarvo2_MainForm form;
    form.show();
    ASSERT_FALSE(form.MainLogFormDockPanel()->isVisible());
    ASSERT_EQ(form.SystemLog()->Log()->ComRows().size(), 1u) << "kept for when the log is opened";
    EXPECT_FALSE(form.SystemLog()->Log()->Visible()) << "the log window itself stays hidden";
}

TEST(MainForm, ProjectActionFollowsThePanel)
{
    TTarvo2_MainForm form;
    form.show();
    ASSERT_TRUE(form.ProjectDockPanel()->isVisible());
    form.MainFormAction_ProjectWindowShowHide->trigger();
    EXPECT_FALSE(form.ProjectDockPanel()->isVisible());
    EXPECT_FALSE(form.MainFormAction_ProjectWindowShowHide->isChecked());
    form.MainFormAction_ProjectWindowShowHide->trigger();
    EXPECT_TRUE(form.ProjectDockPanel()->isVisible());
    EXPECT_TRUE(form.MainFormAction_ProjectWindowShowHide->isChecked());
    // This way bypasses the action, so its check mark has to follow the panel's visibility and not
    // just its own trigger.
    form.ProjectDockPanel()->close(); // the panel's own close button
    EXPECT_FALSE(form.MainFormAction_ProjectWindowShowHide->isChecked());
}

TEST(MainForm, SplashFollowsTheScanAndClosesAtItsEnd)
{
    TSplashShown shown;
    TTarvo2_MainForm form;
    auto scan = std::make_unique<TScriptedScan>();
    // Ownership moves to the form below; the plain pointer is kept to read the results and is good
    // only while the form holds this source.
    TScriptedScan* s = scan.get();
    s->script = {{QStringLiteral("/dev/ttyS0"), TSplashStep::StepOn}, {QStringLiteral("/dev/ttyUSB0"), TSplashStep::StepOff}};
    form.SetPortScanSource(std::move(scan));
    // RunStartUpSplash returns only once the splash is gone, so the pointer has to be fetched from
    // inside its event loop. Queuing this before the run puts it ahead of the first report.
    QTimer::singleShot(0, &form, [&] { s->splash = form.SplashScreen(); });
    form.RunStartUpSplash(50, 10000);
    EXPECT_TRUE(shown.RanOnce());
    EXPECT_EQ(s->starts, 1);
    // Two reports and three texts: the last is read after OnEndUpdate, while the splash still
    // exists.
    EXPECT_EQ(s->statusSeen, (QStringList {"/dev/ttyS0", "/dev/ttyUSB0", "Complete."}));
    EXPECT_EQ(form.SplashScreen(), nullptr);
}

TEST(MainForm, SplashFollowsThePortListScan)
{
    TSplashShown splashShown;
    TFakeBackends fake;
    fake.System->Ports = {{"\\Device\\Serial0", "ttyS0"}, {"FT232R USB UART", "ttyUSB0"}};
    fake.System->Usb->Nodes = {FtdiNode("ttyUSB0", "TQM719-2 0815")};
    // The fake is filled first and then handed to the constructor, so the form's own port list and
    // scan source work on these ports and no real hardware is needed.
    TTarvo2_MainForm form({}, nullptr, nullptr, fake.Make());
    TCommunicationPortList* list = form.CommunicationPortsList();
    ASSERT_TRUE(list);
    auto* source = dynamic_cast<TCommPortListScanSource*>(form.PortScanSource());
    ASSERT_TRUE(source);
    EXPECT_EQ(source->PortList(), list);
    // Keeps the Bluetooth part of the scan short, so that the scan's end comes before the time
    // limit.
    list->BluetoothBLSettings()->SetMaxDiscoveryTimeInMiliSec(20);

    // Registered after the form's source, so it sees the splash as the form left it.
    QStringList reported, shown;
    int stepsOn = 0;
    TCommPortListEventLink watch;
    // Every report is kept in reported, but shown grows only while a splash exists. A report that
    // arrives without one makes the two lists differ.
    watch.OnUpdateProgressCommList = [&](TObject*, const QString& text, TCommUpdateProgressStates state) {
        reported << text;
        if (TFormSplashScreen* splash = form.SplashScreen()) {
            shown << splash->StatusText();
        }
        // The comparison adds 1 for a state that maps to StepOn and 0 otherwise.
        stepsOn += SplashStepOfProgressState(state) == TSplashStep::StepOn;
    };
    watch.OnEndUpdateCommList = [&](TObject*) {
        if (TFormSplashScreen* splash = form.SplashScreen())
            shown << splash->StatusText();
    };
    list->RegisterEventLink(&watch);

    form.RunStartUpSplash(50, 10000);
    EXPECT_TRUE(splashShown.RanOnce());
    EXPECT_EQ(form.SplashScreen(), nullptr);
    EXPECT_FALSE(list->IsRefreshUpdateProgress()) << "closed by the scan's end, not by the time limit";
    ASSERT_FALSE(reported.isEmpty());
    // The end callback adds its text to shown as well, so only the leading part, as long as
    // reported, is compared.
    EXPECT_EQ(shown.mid(0, reported.size()), reported);
    EXPECT_EQ(shown.last(), QStringLiteral("Complete."));
    EXPECT_GT(stepsOn, 0);
    EXPECT_TRUE(list->ComportListItems()->FoundItemByComportNev("ttyUSB0"));
}

TEST(MainForm, SplashDoesNotHangWhenTheScanNeverEnds)
{
    TSplashShown shown;
    TTarvo2_MainForm form;
    auto scan = std::make_unique<TScriptedScan>();
    scan->endsAtAll = false;
    form.SetPortScanSource(std::move(scan));
    // No end will come, so only the time limit can close the splash and let this call return.
    form.RunStartUpSplash(10, 300);
    EXPECT_TRUE(shown.RanOnce());
    EXPECT_EQ(form.SplashScreen(), nullptr);
}

TEST(MainForm, RestoreComesBackFromMinimisedOrHidden)
{
    TTarvo2_MainForm form;
    form.showMinimized();
    form.RestoreApplication();
    EXPECT_FALSE(form.isMinimized());
    form.hide();
    form.RestoreApplication();
    EXPECT_TRUE(form.isVisible());
}

TEST(MainForm, AboutBoxTakesVersionAndDate)
{
    TScriptedMessageService messages;
    TMessageServiceScope scope {messages};
    TTarvo2_MainForm form;
    form.show();
    // The about box runs through the message service, filled before it shows.
    QString versionShown;
    // Answers at once without showing a dialog, so the trigger below does not block. The version
    // is read here because a look after the trigger could not tell whether it was filled in too
    // late.
    messages.FormRunner = [&](QObject* f) {
        if (f == form.AboutForm())
            versionShown = form.AboutForm()->VersionText();
        return int(QDialog::Accepted);
    };
    form.MainFormAction_About->trigger();
    ASSERT_EQ(messages.FormsRun.size(), 1u);
    EXPECT_EQ(versionShown, form.VerzioStr());
    EXPECT_EQ(form.AboutForm()->VersionText(), form.VerzioStr());
    EXPECT_EQ(form.AboutForm()->DateText(), form.VerzioDatum());
}

TEST(MainForm, LanguageMenuListsEnglishAndMarksIt)
{
    // No folder to search for translations, which leaves English as the only entry.
    TLocalizer localizer({});
    TTarvo2_MainForm form({}, &localizer);
    const QList<QAction*> entries = form.LanguageMenu()->actions();
    ASSERT_EQ(entries.size(), 1);
    EXPECT_EQ(entries.first()->text(), QStringLiteral("English"));
    EXPECT_TRUE(entries.first()->isChecked());
}

TEST(MainForm, ChoosingALanguageRetranslatesTheForm)
{
    // Declared before the localizer and the form, so the folder is removed only after both are
    // gone.
    QTemporaryDir folder;
    if (!MakeTranslation(folder.path(), QStringLiteral("de"), QStringLiteral("Über...")))
        GTEST_SKIP() << "lrelease is not installed";
    TLocalizer localizer({folder.path()});
    TTarvo2_MainForm form({}, &localizer);
    QStringList errors;
    form.OnShowError = [&](const QString& text) { errors << text; };
    ASSERT_EQ(form.LanguageMenu()->actions().size(), 2);
    // English comes first and the translation found in the folder second. Later steps fetch the
    // entries again, so the test does not rely on the menu keeping its action objects.
    QAction* german = form.LanguageMenu()->actions().at(1);
    EXPECT_EQ(german->text(), QStringLiteral("Deutsch"));
    german->trigger();
    QApplication::processEvents(); // the language change arrives as an event
    EXPECT_EQ(form.MainFormAction_About->text(), QStringLiteral("Über..."));
    EXPECT_TRUE(form.LanguageMenu()->actions().at(1)->isChecked());
    form.LanguageMenu()->actions().at(0)->trigger();
    QApplication::processEvents();
    EXPECT_EQ(form.MainFormAction_About->text(), QStringLiteral("About..."));
    EXPECT_TRUE(errors.isEmpty());

    // A file that breaks after the start is refused with a message.
    QFile::remove(folder.filePath(QStringLiteral("tarvo2_de.qm")));
    // German is still listed although its file is gone, so the failure shows only on choosing it.
    // That must give one error and leave both the texts and the check mark on English.
    form.LanguageMenu()->actions().at(1)->trigger();
    QApplication::processEvents();
    EXPECT_EQ(errors.size(), 1);
    EXPECT_EQ(form.MainFormAction_About->text(), QStringLiteral("About..."));
    EXPECT_TRUE(form.LanguageMenu()->actions().at(0)->isChecked());
}

// The main form gives the factory's windows itself and its fast page mode.
TEST(MainFormWindowHost, TheFactoryReadsTheMainFormsWindowAndFastPageMode)
{
    // Lives outside the block, so it outlasts the form and can be asked again after the form is
    // destroyed.
    TZorDeviceWindows windows;
    {
        TTarvo2_MainForm main;
        main.SetDevWindowFactory(&windows);
        EXPECT_EQ(windows.Host().ProgramWindow.data(), &main);
        EXPECT_TRUE(windows.FastPageRWModeEnabled());
        main.MainFormAction_FastPageRWModeDisabled->trigger();
        EXPECT_FALSE(windows.FastPageRWModeEnabled());
        main.MainFormAction_FastPageRWModeEnabled->trigger();
        EXPECT_TRUE(windows.FastPageRWModeEnabled());
    }
    EXPECT_EQ(windows.Host().ProgramWindow.data(), nullptr) << "a gone main form is no window to minimise";
    // With no form left to ask, the mode reads as enabled, the same value a new form starts with.
    EXPECT_TRUE(windows.FastPageRWModeEnabled());
}

} // namespace
