/*
 * Runs the main window: start-up, menus, docked windows, saved settings, and the life of each HART
 * network. A network is one FNodeLists entry tying together a node window in the MDI area, a log
 * panel and a row in the network list; BuildNetwork makes these and DeleteNetworkByIndex undoes
 * them. Port scans report through callbacks to the splash screen or status bar. One modem dialog
 * serves the modem requests in turn: PrepareModemDialog points it at a port, ReleaseModemDialog
 * gives the port back. Settings are loaded before the docks are built and saved before the
 * networks are deleted.
 */
#include "app/Tarvo2_MainForm.h"

#include "app/AboutForm.h"
#include "app/AddNetworkForm.h"
#include "app/CommPortListScanSource.h"
#include "app/Localizer.h"
#include "app/NodeListForm.h"
#include "app/NodeokListForm.h"
#include "app/SettingsFilePath.h"
#include "app/SplashScreenForm.h"
#include "app/SystemLogRows.h"
#include "app/TQM719AdditionalModemSettingsForm.h"
#include "comm/ComEngineBLELink.h"
#include "comm/LogForm.h"
#include "comm/TQM719PortListModem.h"
#include "controls/ProgramIconsView.h"
#include "core/DelphiTypes.h"
#include "app/SettingsFileCache.h"
#include "core/IniFile.h"
#include "core/MessageService.h"
#include "devices/ZorHARTNetwork.h"
#include "hart/DevWindowFactory.h"
#include "hart/HARTNetwork.h"
#include "core/ProgramVersion.h"

#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QDockWidget>
#include <QFileInfo>
#include <QLabel>
#include <QLocale>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QStatusBar>
#include <QStyle>
#include <QTabBar>
#include <QTimer>
#include <QToolBar>
#include <QTreeWidget>

#include <algorithm>

namespace {
// One minimum width per status panel. If kStatusPanelCount grows without a new number here, the
// added panel gets a minimum of 0.
constexpr int kStatusPanelWidths[TTarvo2_MainForm::kStatusPanelCount] = {80, 50, 50, 80};
}

// The order of the steps matters. The command line comes before the settings because it supplies a
// default for them, the settings come before the docks because these use the loaded flags and
// layout, and RetranslateUi comes after the docks because it sets the titles of both dock panels
// without testing them for null.
TTarvo2_MainForm::TTarvo2_MainForm(const QStringList& arguments, TLocalizer* localizer, QWidget* parent,
                                   TCommPortListBackends portBackends)
    : QMainWindow(parent)
    , FLocalizer(localizer)
{
    setObjectName(QStringLiteral("TTarvo2_MainForm"));
    FVerzioDatum = QLocale().toString(DateTimeToQt(GetProgramLinkDateTime()).date(), QLocale::ShortFormat);
    FVerzioStr = QStringLiteral("V") + GetProgramVersionStr();

    FCommandLine = ParseCommandLineArguments(arguments);
    FDevIDPossibleZeroModeOn = FCommandLine.DevIDPossibleZeroModeOn;
    // This is the default that LoadMainSettings passes when it reads Main_Log_Visible, so a key
    // stored in the file wins over the command line.
    FVisibleOnMainLogForm = FCommandLine.LogFormOn;
    // A file named on the command line opens in its viewer once the form shows.
    FShowEchomapListFormOn = FCommandLine.FileKind == TCommandLineFileKind::EchoMapFile;
    FShowParamEditViewFormOn = FCommandLine.FileKind == TCommandLineFileKind::ParameterFile;

    FDefaultNetworkSettings = std::make_unique<TNodeNetworkSettingsHolder>(this);
    FDefaultNetworkSettings->SetSpecialDetectOn(true);
    FDefaultNetworkSettings->SetOnlyFirstDetect(true);

    FSaveLoadSettingsFileNameWithPath = SettingsFileNameWithPath;
    // The result is not needed here: a failure leaves its message in FSettingsErrorText, and
    // AfterShowStartUp shows it once there is a window to show it on.
    LoadMainSettings(FSaveLoadSettingsFileNameWithPath);

    // A set of back ends without SerialPorts is replaced as a whole by the default set; the other
    // members of such a set are not used.
    FCommunicationPortsList = std::make_unique<TCommunicationPortList>(
        nullptr, portBackends.SerialPorts ? std::move(portBackends) : DefaultCommPortListBackends());
    // The scans test classic Bluetooth modems and search USB/Bluetooth twins through it.
    FPortListModem = std::make_unique<TTQM719PortListModem>();
    FPortListModem->Install(FCommunicationPortsList.get());
    SetPortScanSource(std::make_unique<TCommPortListScanSource>(FCommunicationPortsList.get()));
    FAboutForm = new TAboutForm(this);

    CreateActions();
    CreateMenusAndToolBar();
    CreateStatusBar();
    CreateCentralArea();
    resize(1016, 554 + menuBar()->sizeHint().height() + FToolBar->sizeHint().height() + statusBar()->sizeHint().height());
    if (QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    // Comes before DockMainWindows, so that the saved dock layout is restored into a window that
    // already has its saved size.
    ApplySavedPlacement();
    DockMainWindows();
    // Without a saved size the window gets its opening size only now, because OpeningSize asks the
    // network list's dock panel for its width and that panel is made in DockMainWindows. The
    // second move centres the window again after the resize.
    if (!FSavedGeometry.isValid())
        if (QScreen* screen = QGuiApplication::primaryScreen()) {
            resize(OpeningSize(screen->availableGeometry()));
            move(screen->availableGeometry().center() - rect().center());
        }
    RetranslateUi();
    FillLanguageMenu();
}

TTarvo2_MainForm::~TTarvo2_MainForm()
{
    // The callbacks capture this form, so they are cut before anything they reach is freed. A scan
    // report that came later would otherwise touch windows that are already gone.
    if (FPortScanSource) {
        FPortScanSource->OnStartUpdate = nullptr;
        FPortScanSource->OnUpdateProgress = nullptr;
        FPortScanSource->OnEndUpdate = nullptr;
        FPortScanSource->OnDevicesPortRemoved = nullptr;
        FPortScanSource->OnDevicesPortArrived = nullptr;
    }
    // The modem dialog gives a network's port back before the networks go.
    delete FModemMoreSettings.data();
    // The networks go first: each node window stops its network and closes
    // its port while the windows its events reach still exist.
    for (const auto& item : FNodeLists) {
        // After a normal close the list is already empty, because EndProgram has deleted the
        // networks. The loop does its work for a form that is destroyed without having been
        // closed.
        StopNetworkActivity(item->NodeForm());
        // Deleting the frame also deletes the node window inside it, which is its child. The
        // delete of NodeForm() below serves a window without a frame, and relies on NodeForm()
        // reading null once the window is gone.
        if (QWidget* frame = item->NodeForm() ? item->NodeForm()->parentWidget() : nullptr)
            delete frame;
        delete item->NodeForm();
        delete item->NodeLogFormDockPanel();
    }
    FNodeLists.clear();
    delete FAddNetworkForm.data();
    // The scan thread ends here, before the windows its reports reach go.
    FPortScanSource.reset();
    // Taken down in the reverse order of the constructor: the scan source was given the list, and
    // the modem helper was installed in the list, so the list goes after the source and before the
    // helper.
    FCommunicationPortsList.reset();
    FPortListModem.reset();
}

void TTarvo2_MainForm::CreateActions()
{
    // The actions are made without text; RetranslateUi gives them their captions, at start and
    // after each change of language. They are children of the form, so menus and the tool bar can
    // share them and a menu's clear() does not delete them.
    auto make = [this](const char* name, const QKeySequence& shortcut = {}) {
        auto* action = new QAction(this);
        action->setObjectName(QLatin1String(name));
        action->setShortcut(shortcut);
        return action;
    };
    MainFormAction_Exit = make("MainFormAction_Exit", QKeySequence(Qt::ALT | Qt::Key_F4));
    MainFormAction_AddNetwork = make("MainFormAction_AddNetwork", QKeySequence(Qt::CTRL | Qt::Key_H));
    MainFormAction_DelNetwork = make("MainFormAction_DelNetwork", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_D));
    MainFormAction_DelAllNetwork = make("MainFormAction_DelAllNetwork");
    MainFormAction_DetectStartAllNode = make("MainFormAction_DetectStartAllNode");
    MainFormAction_FastPageRWModeEnabled = make("MainFormAction_FastPageRWModeEnabled");
    MainFormAction_FastPageRWModeDisabled = make("MainFormAction_FastPageRWModeDisabled");
    MainFormAction_ProjectWindowShowHide = make("MainFormAction_ProjectWindowShowHide", QKeySequence(Qt::Key_F3));
    MainFormAction_SystemLog = make("MainFormAction_SystemLog");
    MainFormAction_NodeLogShowAll = make("MainFormAction_NodeLogShowAll");
    MainFormAction_NodeLogHideAll = make("MainFormAction_NodeLogHideAll");
    MainFormAction_NextWindow = make("MainFormAction_NextWindow");
    MainFormAction_PreviousWindow = make("MainFormAction_PreviousWindow");
    MainFormAction_About = make("MainFormAction_About");
    MainFormAction_ParameterFileViewer = make("MainFormAction_ParameterFileViewer");
    MainFormAction_EchoMapFileViewer = make("MainFormAction_EchoMapFileViewer");

    const std::pair<QAction*, const char*> icons[] = {
        {MainFormAction_Exit, "exit"},
        {MainFormAction_AddNetwork, "network_add"},
        {MainFormAction_DelNetwork, "network_delete"},
        {MainFormAction_DelAllNetwork, "network_delete_all"},
        {MainFormAction_DetectStartAllNode, "detect_all_nodes"},
        {MainFormAction_ProjectWindowShowHide, "project_window"},
        {MainFormAction_SystemLog, "log_window"},
        {MainFormAction_About, "about"},
    };
    for (const auto& [action, name] : icons)
        action->setIcon(ProgramIcon(QLatin1String(name)));

    // Enabled by the number of networks.
    MainFormAction_DelNetwork->setEnabled(false);
    MainFormAction_DelAllNetwork->setEnabled(false);
    MainFormAction_DetectStartAllNode->setEnabled(false);
    MainFormAction_NodeLogShowAll->setEnabled(false);
    MainFormAction_NodeLogHideAll->setEnabled(false);

    // The two entries behave as a pair of radio buttons. Nothing is connected to them:
    // IsFastPageRWModeEnabled reads the check mark of the first one when it is asked.
    FFastPageGroup = new QActionGroup(this);
    FFastPageGroup->setExclusive(true);
    for (QAction* action : {MainFormAction_FastPageRWModeEnabled, MainFormAction_FastPageRWModeDisabled}) {
        action->setCheckable(true);
        FFastPageGroup->addAction(action);
    }
    MainFormAction_FastPageRWModeEnabled->setChecked(true);

    MainFormAction_ProjectWindowShowHide->setCheckable(true);
    MainFormAction_ProjectWindowShowHide->setChecked(true);
    // The system log can always be brought back, whatever closed it.
    MainFormAction_SystemLog->setCheckable(true);

    connect(MainFormAction_Exit, &QAction::triggered, this, &QWidget::close);
    // The handlers of the checkable window actions hang on triggered, which a click or trigger()
    // sends but setChecked does not. That lets other code correct a check mark without showing or
    // hiding the panel in turn; connecting to toggled here would make the two chase each other.
    connect(MainFormAction_ProjectWindowShowHide, &QAction::triggered, this, [this] { ProjectWindowShowHide(); });
    connect(MainFormAction_About, &QAction::triggered, this, [this] { ShowAbout(); });
    connect(MainFormAction_ParameterFileViewer, &QAction::triggered, this, [this] {
        if (OnLaunchParameterFileViewer)
            OnLaunchParameterFileViewer(this, QString());
    });
    connect(MainFormAction_EchoMapFileViewer, &QAction::triggered, this, [this] {
        if (OnLaunchEchoMapFileViewer)
            OnLaunchEchoMapFileViewer(this, QString());
    });
    connect(MainFormAction_AddNetwork, &QAction::triggered, this, [this] { AddNetwork(); });
    connect(MainFormAction_DelNetwork, &QAction::triggered, this, [this] { DelNetworkAction(); });
    connect(MainFormAction_DelAllNetwork, &QAction::triggered, this, [this] { DelAllNetworkAction(); });
    connect(MainFormAction_DetectStartAllNode, &QAction::triggered, this, [this] { DetectStartAllNode(); });
    connect(MainFormAction_NodeLogShowAll, &QAction::triggered, this, [this] {
        for (const auto& item : FNodeLists)
            item->SetNodeLogFormVisible(true);
    });
    connect(MainFormAction_NodeLogHideAll, &QAction::triggered, this, [this] {
        for (const auto& item : FNodeLists)
            item->SetNodeLogFormVisible(false);
    });
}

void TTarvo2_MainForm::CreateMenusAndToolBar()
{
    // Menus are added with empty titles in their final order; RetranslateUi fills the titles in.
    FFileMenu = menuBar()->addMenu(QString());
    FFileMenu->addAction(MainFormAction_Exit);

    FNetworkMenu = menuBar()->addMenu(QString());
    FNetworkMenu->addActions({MainFormAction_AddNetwork, MainFormAction_DelNetwork, MainFormAction_DelAllNetwork});

    FSetupMenu = menuBar()->addMenu(QString());
    FLanguageMenu = FSetupMenu->addMenu(QString());
    FFastPageMenu = FSetupMenu->addMenu(QString());
    FFastPageMenu->addActions(FFastPageGroup->actions());

    FViewMenu = menuBar()->addMenu(QString());
    FViewMenu->addAction(MainFormAction_ProjectWindowShowHide);
    FNodeLogWindowsMenu = FViewMenu->addMenu(QString());
    FNodeLogWindowsMenu->setObjectName(QStringLiteral("MainFormAction_NodeLogWindows"));
    FNodeLogWindowsMenu->addAction(MainFormAction_NodeLogShowAll);
    FNodeLogWindowsMenu->addAction(MainFormAction_NodeLogHideAll);
    // The entries of the single networks go below this line: AddNodeLogMenuItem appends one when a
    // network is built and RemoveNodeLogMenuItem takes it out when the network is deleted.
    FNodeLogWindowsMenu->addSeparator();
    connect(FNodeLogWindowsMenu, &QMenu::aboutToShow, this, [this] { NodeLogMenuAboutToShow(); });
    FViewMenu->addAction(MainFormAction_SystemLog);

    // The offline viewers: from here, or from the command line.
    FToolsMenu = menuBar()->addMenu(QString());
    FToolsMenu->addAction(MainFormAction_ParameterFileViewer);
    FToolsMenu->addAction(MainFormAction_EchoMapFileViewer);

    FWindowMenu = menuBar()->addMenu(QString());
    connect(FWindowMenu, &QMenu::aboutToShow, this, [this] { FillWindowMenu(); });
    // Filled once now so that the next and previous actions start out disabled. The MDI area does
    // not exist yet at this point, which is why FillWindowMenu tests FNodeWindowArea for null.
    FillWindowMenu();

    FHelpMenu = menuBar()->addMenu(QString());
    FHelpMenu->addAction(MainFormAction_About);

    FToolBar = addToolBar(QString());
    // saveState and restoreState recognise a tool bar by its object name, so this name has to stay
    // the same from one run to the next.
    FToolBar->setObjectName(QStringLiteral("MainToolBar"));
    FToolBar->setMovable(false);
    FToolBar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    FToolBar->setIconSize(QSize(24, 24));
    FToolBar->addAction(MainFormAction_AddNetwork);
    FToolBar->addAction(MainFormAction_DetectStartAllNode);

    // The form's pop-up menu shares the actions, so it shows their enabled state.
    setContextMenuPolicy(Qt::ActionsContextMenu);
    addActions({MainFormAction_AddNetwork, MainFormAction_DelNetwork, MainFormAction_DelAllNetwork});
}

void TTarvo2_MainForm::CreateStatusBar()
{
    for (int i = 0; i < kStatusPanelCount; ++i) {
        FStatusPanels[i] = new QLabel(this);
        FStatusPanels[i]->setMinimumWidth(kStatusPanelWidths[i]);
        FStatusPanels[i]->setFrameShape(QFrame::StyledPanel);
        statusBar()->addWidget(FStatusPanels[i]);
    }
}

QLabel* TTarvo2_MainForm::StatusPanel(int index) const
{
    return index >= 0 && index < kStatusPanelCount ? FStatusPanels[index] : nullptr;
}

void TTarvo2_MainForm::CreateCentralArea()
{
    FNodeWindowArea = new QMdiArea(this);
    FNodeWindowArea->setObjectName(QStringLiteral("NodeWindowArea"));
    FNodeWindowArea->setViewMode(QMdiArea::TabbedView);
    FNodeWindowArea->setDocumentMode(true);
    FNodeWindowArea->setTabsMovable(true);
    setCentralWidget(FNodeWindowArea);
    // Must come after setViewMode: the tab bar that SetNodeTabsVisible looks for is made by the
    // MDI area when it goes into tabbed view. With no network or just one the bar stays hidden.
    SetNodeTabsVisible(false);
    // Connected here and not in CreateActions because the receiver, the MDI area, is made in this
    // method.
    connect(MainFormAction_NextWindow, &QAction::triggered, FNodeWindowArea, &QMdiArea::activateNextSubWindow);
    connect(MainFormAction_PreviousWindow, &QAction::triggered, FNodeWindowArea, &QMdiArea::activatePreviousSubWindow);
}

void TTarvo2_MainForm::KeepNodeWindowsInTabs()
{
    // A tab taken away leaves the others as plain sub-windows unless they are
    // maximised again, as tabbed windows are.
    const QList<QMdiSubWindow*> windows = FNodeWindowArea->subWindowList();
    if (windows.isEmpty())
        return;
    // Remembered before the loop because showing a window maximised can make it the active one. If
    // no window is active, the last in the list comes to the front.
    QMdiSubWindow* active = FNodeWindowArea->activeSubWindow();
    if (!active)
        active = windows.back();
    // Frames the user has closed stay closed; showMaximized would bring them back as tabs.
    for (QMdiSubWindow* window : windows)
        if (!window->isHidden())
            window->showMaximized();
    FNodeWindowArea->setActiveSubWindow(active);
}

void TTarvo2_MainForm::SetNodeTabsVisible(bool visible)
{
    // Finds the MDI area's own tab bar by type. In a view without tabs there is none and the call
    // does nothing.
    if (auto* tabs = FNodeWindowArea->findChild<QTabBar*>())
        tabs->setVisible(visible);
}

namespace {
// A rectangle moved (and if need be shrunk) onto the screen it mostly lies on,
// so a window saved on a monitor that is gone comes back where it can be seen.
QRect FitOnScreen(QRect rect)
{
    QScreen* screen = QGuiApplication::screenAt(rect.center());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen)
        return rect;
    const QRect area = screen->availableGeometry();
    // The size is cut before the position is bounded. A rectangle wider than the screen would
    // otherwise give qBound an upper limit below its lower one.
    rect.setWidth(qMin(rect.width(), area.width()));
    rect.setHeight(qMin(rect.height(), area.height()));
    // QRect::right() is left + width - 1, hence the + 1. On an area from 0 to 1919, a window 800
    // wide saved at left 1800 may start at 1919 - 800 + 1 = 1120 at most, so it moves to 1120 and
    // ends exactly at the right edge.
    rect.moveLeft(qBound(area.left(), rect.left(), area.right() - rect.width() + 1));
    rect.moveTop(qBound(area.top(), rect.top(), area.bottom() - rect.height() + 1));
    return rect;
}

// The top area has no index of its own and becomes dsiOther, which SiteOfDockedStateIndex turns
// into the left site. The exact place of such a panel comes back through the saved dock layout
// instead. Floating is not an area, so DockPanelLayout deals with it before calling this.
int DockedStateIndexOf(Qt::DockWidgetArea area)
{
    switch (area) {
    case Qt::LeftDockWidgetArea: return dsiLeft;
    case Qt::RightDockWidgetArea: return dsiRight;
    case Qt::BottomDockWidgetArea: return dsiBottom;
    default: return dsiOther;
    }
}

// An index that is neither right nor bottom falls back to the left site, including dsiFloating and
// values the file should not hold. PlaceDockPanel tests for floating separately.
Qt::DockWidgetArea SiteOfDockedStateIndex(int index)
{
    switch (index) {
    case dsiRight: return Qt::RightDockWidgetArea;
    case dsiBottom: return Qt::BottomDockWidgetArea;
    default: return Qt::LeftDockWidgetArea;
    }
}
}

QDockWidget* TTarvo2_MainForm::WrapInDockPanel(QWidget* window)
{
    if (!window)
        return nullptr;
    auto* panel = new QDockWidget(this);
    panel->setObjectName(window->objectName() + QStringLiteral("DockPanel"));
    panel->setFeatures(QDockWidget::DockWidgetClosable | QDockWidget::DockWidgetMovable | QDockWidget::DockWidgetFloatable);
    // Taken before setWidget, which makes the window a child of the panel and lets the panel's
    // layout resize it. PlaceDockPanel falls back on this size when there is no saved one.
    const QRect bounds = window->geometry();
    panel->setWidget(window);
    panel->setWindowTitle(window->windowTitle());
    panel->setGeometry(bounds);
    return panel;
}

// Puts a panel in its dock site, or floats it, and sets its visibility. The record counts only
// when it is given and noSavedLayout is false; otherwise the panel's own geometry, defaultSite and
// defaultVisible are used. Gives back the panel, or null for a null panel, so the result of
// WrapInDockPanel can be passed straight in.
QDockWidget* TTarvo2_MainForm::PlaceDockPanel(QDockWidget* panel, Qt::DockWidgetArea defaultSite, const TOneDockedSettingsPersistent* record,
                                              bool noSavedLayout, bool defaultVisible)
{
    if (!panel)
        return nullptr;
    const bool saved = record && !noSavedLayout;
    const QRect bounds = saved ? QRect(record->FLeft, record->FTop, record->FWidth, record->FHeight) : panel->geometry();

    const bool floating = saved && record->FDockedStateIndex == dsiFloating;
    const Qt::DockWidgetArea site = !saved ? defaultSite : SiteOfDockedStateIndex(record->FDockedStateIndex);
    // A second panel in a site goes beside the first as a tab.
    QDockWidget* first = nullptr;
    // Takes the first docked panel found in the same site. Floating panels are left out because
    // there is nothing in the site to put a tab beside.
    for (QDockWidget* other : findChildren<QDockWidget*>())
        if (other != panel && !other->isFloating() && dockWidgetArea(other) == site && !first)
            first = other;
    if (first && !floating)
        tabifyDockWidget(first, panel);
    else
        addDockWidget(site, panel);
    // The panel has been added to a site even when it is to float, so the main window manages it
    // and it has a place to dock back to. Only then is it set floating, and its geometry is given
    // last because it is a screen position from here on.
    if (floating) {
        panel->setFloating(true);
        // A record with a width or height of 0 still gives a window of at least 50 by 50, large
        // enough to be seen and dragged. FitOnScreen then brings it onto a screen that exists.
        panel->setGeometry(FitOnScreen(QRect(record->FFloatLeft, record->FFloatTop, qMax(bounds.width(), 50), qMax(bounds.height(), 50))));
    } else if (bounds.isValid()) {
        // In the bottom site the main window decides the width, so only the height can be asked
        // for; in the side sites it is the other way round.
        const bool across = site == Qt::BottomDockWidgetArea;
        resizeDocks({panel}, {across ? bounds.height() : bounds.width()}, across ? Qt::Vertical : Qt::Horizontal);
    }
    panel->setVisible(saved ? record->FVisible : defaultVisible);
    return panel;
}

QDockWidget* TTarvo2_MainForm::CreateDockPanelForLogForm(TLogForm* window, Qt::DockWidgetArea defaultSite, const TOneDockedSettingsPersistent* record,
                                                         bool noSavedLayout, bool defaultVisible)
{
    // A log window is its own dock panel.
    return PlaceDockPanel(window, defaultSite, record, noSavedLayout, defaultVisible);
}

QDockWidget* TTarvo2_MainForm::CreateDockPanelForNetworkList(QWidget* window, Qt::DockWidgetArea defaultSite, const TOneDockedSettingsPersistent* record,
                                                             bool noSavedLayout, bool defaultVisible)
{
    QDockWidget* panel = PlaceDockPanel(WrapInDockPanel(window), defaultSite, record, noSavedLayout, defaultVisible);
    // Replaces the name made in WrapInDockPanel by the name of the settings section, which is also
    // the name restoreState looks for. It has to be set before DockMainWindows calls restoreState.
    if (panel)
        panel->setObjectName(mainsettings::kProjectFormSection);
    return panel;
}

void TTarvo2_MainForm::DockMainWindows()
{
    setDockOptions(QMainWindow::AnimatedDocks | QMainWindow::AllowTabbedDocks | QMainWindow::AllowNestedDocks);

    auto* systemLog = new TLogForm(this, -1, false);
    FSystemLogForm = systemLog;
    systemLog->setWindowTitle(tr("System Log window"));
    const int workHeight = QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->availableGeometry().height() : 768;
    systemLog->setGeometry(0, workHeight - 150, 800, 150);
    // The record is filled with the defaults first and then handed to ReadDockPanelLayout. If
    // nothing was saved, logSaved is false, the record is ignored, and FVisibleOnMainLogForm
    // decides whether the panel shows.
    TOneDockedSettingsPersistent logRecord;
    logRecord.SetBoundsFromRect(systemLog->geometry());
    logRecord.FVisible = FVisibleOnMainLogForm;
    const bool logSaved = SettingsFileExists() && ReadDockPanelLayout(&SettingsFile(), mainsettings::kMainLogFormSection, &logRecord);
    FMainLogFormDockPanel = CreateDockPanelForLogForm(systemLog, Qt::BottomDockWidgetArea, &logRecord, !logSaved, FVisibleOnMainLogForm);
    // restoreState matches panels by object name. A changed name here would make the layout saved
    // by an earlier run pass this panel by.
    FMainLogFormDockPanel->setObjectName(mainsettings::kMainLogFormSection);
    // The two connections run in opposite directions. The panel's own toggle action reports any
    // showing or closing and moves the mark; a click on the menu entry shows or hides the panel
    // according to its new mark.
    connect(FMainLogFormDockPanel->toggleViewAction(), &QAction::toggled, MainFormAction_SystemLog, &QAction::setChecked);
    connect(MainFormAction_SystemLog, &QAction::triggered, FMainLogFormDockPanel, &QDockWidget::setVisible);

    // Made without a parent because WrapInDockPanel puts it into a dock panel, which then owns it.
    FNodeokListForm = new TNodeokListForm(nullptr, true);
    FNodeokListForm->setGeometry(0, 0, 240, 400);
    FNodeokListForm->SetAddNetworkMenuEnabled(true);
    WireNetworkList();
    TOneDockedSettingsPersistent listRecord;
    listRecord.SetBoundsFromRect(FNodeokListForm->geometry());
    listRecord.FVisible = FVisibleOnProjectForm;
    const bool listSaved = SettingsFileExists() && ReadDockPanelLayout(&SettingsFile(), mainsettings::kProjectFormSection, &listRecord);
    FProjectDockPanel = CreateDockPanelForNetworkList(FNodeokListForm, Qt::LeftDockWidgetArea, &listRecord, !listSaved, FVisibleOnProjectForm);
    // The check mark follows the panel, however it was closed.
    connect(FProjectDockPanel->toggleViewAction(), &QAction::toggled, MainFormAction_ProjectWindowShowHide, &QAction::setChecked);

    // The exact arrangement (sizes, tabs) as the user left it; which panels
    // show is the saved keys' business.
    const bool logVisible = !FMainLogFormDockPanel->isHidden();
    // isHidden and not isVisible: the main form itself is not shown yet, so isVisible would be
    // false for both panels whatever their own state is.
    const bool listVisible = !FProjectDockPanel->isHidden();
    if (!FSavedDockLayout.isEmpty())
        restoreState(FSavedDockLayout);
    // restoreState brings back the visibility stored in the layout as well, so the states read
    // just before it are set again here.
    FMainLogFormDockPanel->setVisible(logVisible);
    FProjectDockPanel->setVisible(listVisible);
    MainFormAction_SystemLog->setChecked(logVisible);
    MainFormAction_ProjectWindowShowHide->setChecked(listVisible);
}

TDockPanelLayout TTarvo2_MainForm::DockPanelLayout(const QDockWidget* panel) const
{
    TDockPanelLayout layout;
    if (!panel)
        return layout;
    layout.Floating = panel->isFloating();
    // dockWidgetArea takes a non-const pointer, hence the cast. A floating panel is not asked for
    // its area, since it may still be tied to the site it came from.
    layout.DockedStateIndex = layout.Floating ? int(dsiFloating) : DockedStateIndexOf(dockWidgetArea(const_cast<QDockWidget*>(panel)));
    layout.Bounds = panel->geometry();
    layout.OriginalSize = panel->size();
    // geometry() is a screen position for a floating panel but a position inside the main form for
    // a docked one. FloatPos is therefore a place on the screen only when Floating is set, which
    // is also the case in which PlaceDockPanel uses a float position.
    layout.FloatPos = panel->geometry().topLeft();
    // Asked of the main form, so the answer holds while it is hidden at close.
    layout.Visible = panel->isVisibleTo(this);
    return layout;
}

QSize TTarvo2_MainForm::OpeningSize(const QRect& available) const
{
    // Beside the network list a node window's tool bar shows every caption
    // whole; the screen (less the window's frame) is the limit.
    const int list = FProjectDockPanel ? FProjectDockPanel->sizeHint().width()
            + style()->pixelMetric(QStyle::PM_DockWidgetSeparatorExtent, nullptr, this)
                                       : 0;
    const int wanted = list + TNodeListForm::ToolBarWidthHint() + 2 * style()->pixelMetric(QStyle::PM_MdiSubWindowFrameWidth, nullptr, this) + 8;
    const int room = available.width() - 16;
    // Widens the window but never makes it narrower than it is, and leaves the height alone. With
    // a width of 1016, a wanted width of 1400 and a screen 1366 wide, room is 1350 and so is the
    // result. On a screen 1000 wide, room is 984 and the width stays 1016.
    return {std::max(width(), std::min(wanted, room)), height()};
}

void TTarvo2_MainForm::ApplySavedPlacement()
{
    // FSavedGeometry is invalid when no size was stored; the window then keeps the centred place
    // the constructor gave it.
    if (FSavedGeometry.isValid())
        setGeometry(FitOnScreen(FSavedGeometry));
    // Set after the geometry, so the saved rectangle is what the window returns to when the user
    // ends the maximised state.
    if (FSavedMaximized)
        setWindowState(windowState() | Qt::WindowMaximized);
}

bool TTarvo2_MainForm::SettingsFileExists() const
{
    return !FSaveLoadSettingsFileNameWithPath.isEmpty() && QFileInfo::exists(FSaveLoadSettingsFileNameWithPath);
}

// Both callers test SettingsFileExists first, so the kept copy is not asked for a file that is not
// there.
const TIniFile& TTarvo2_MainForm::SettingsFile() const
{
    return KeptSettingsFile().Read(FSaveLoadSettingsFileNameWithPath);
}

// Reads the settings into the form's fields. A missing file is no error: the defaults stay and the
// result is true. An unreadable file gives false. A file that can be read but not written gives
// true and still sets FSettingsErrorText, so the result alone does not tell whether there is
// something to show.
bool TTarvo2_MainForm::LoadMainSettings(const QString& fileName)
{
    using namespace mainsettings;
    FSettingsErrorText.clear();
    if (fileName.isEmpty() || !QFileInfo::exists(fileName))
        return true;
    const TIniFile& ini = KeptSettingsFile().Read(fileName);
    if (!ini.LoadOk()) {
        FSettingsErrorText = tr("The settings file \"%1\" could not be read: %2\nThe program starts with its default settings.")
                                 .arg(fileName, ini.ErrorString());
        return false;
    }
    // Said now, not only when Exit finds it cannot save.
    if (QString why; !ini.Writable(&why))
        FSettingsErrorText = tr("The settings file \"%1\" was read, but it cannot be saved again as it stands: %2.\n"
                                "What is changed in the settings now will not be kept.")
                                 .arg(fileName, why);
    // The field's present value is passed as the default, so a missing key leaves it as it was.
    // For the log windows that present value may come from the command line.
    FVisibleOnNodeLogForm = ini.ReadBool(kMainFormSection, QStringLiteral("Node_Log_Visible"), FVisibleOnNodeLogForm);
    FNodeLogFormDefaultDocked = ini.ReadInteger(kMainFormSection, QStringLiteral("Node_Log_Default_Docked_State_Index"), FNodeLogFormDefaultDocked);
    if (ini.ValueExists(kMainFormSection, QStringLiteral("Project_Form_Visible")))
        FVisibleOnProjectForm = ini.ReadBool(kMainFormSection, QStringLiteral("Project_Form_Visible"), true);
    FVisibleOnMainLogForm = ini.ReadBool(kMainFormSection, QStringLiteral("Main_Log_Visible"), FVisibleOnMainLogForm);
    // Width and height must both be there before a placement counts; left and top fall back to 0.
    // A stored width or height of 0 gives an invalid rectangle, which the rest of the form treats
    // as no saved placement.
    if (ini.ValueExists(kMainFormSection, QStringLiteral("Width")) && ini.ValueExists(kMainFormSection, QStringLiteral("Height")))
        FSavedGeometry = QRect(ini.ReadInteger(kMainFormSection, QStringLiteral("Left"), 0), ini.ReadInteger(kMainFormSection, QStringLiteral("Top"), 0),
                               ini.ReadInteger(kMainFormSection, QStringLiteral("Width"), 0), ini.ReadInteger(kMainFormSection, QStringLiteral("Height"), 0));
    FSavedMaximized = ini.ReadBool(kMainFormSection, QStringLiteral("Maximized"), false);
    // The dock layout is binary data, kept as Base64 so that it fits on one line of the text file.
    // A missing key gives an empty array, and DockMainWindows then skips restoreState.
    FSavedDockLayout = QByteArray::fromBase64(ini.ReadString(kMainFormSection, QStringLiteral("Dock_Layout"), QString()).toLatin1());
    ReadNetworkSettings(&ini, kDefaultNetworkSettingsSection, FDefaultNetworkSettings.get());
    FGuardCodes = TZorGuardCodes::ReadFrom(ini);
    return true;
}

// Stores window placement, dock layout, node log layouts and the default network settings. An
// empty file name gives false without a message, a case EndProgram keeps apart from a real
// failure. It has to run while the dock panels and networks still exist, because their positions
// are read from the live windows.
bool TTarvo2_MainForm::SaveMainSettings(const QString& fileName)
{
    using namespace mainsettings;
    FSettingsErrorText.clear();
    if (fileName.isEmpty())
        return false;
    // The copy read at start, unless the file changed since: then read again,
    // so nothing another window or program wrote in between is lost.
    TIniFile& ini = KeptSettingsFile().ForUpdate(fileName);
    if (!ini.LoadOk()) {
        // Writing now would drop every section we could not read.
        FSettingsErrorText = tr("The settings file \"%1\" could not be read, so it was not overwritten: %2").arg(fileName, ini.ErrorString());
        return false;
    }
    // Drops the "V" that the constructor put in front: "V1.2" is stored as "1.2".
    ini.WriteString(kMainFormSection, QStringLiteral("Program_Version"), FVerzioStr.mid(1));
    ini.WriteBool(kMainFormSection, QStringLiteral("Node_Log_Visible"), FVisibleOnNodeLogForm);
    ini.WriteInteger(kMainFormSection, QStringLiteral("Node_Log_Default_Docked_State_Index"), FNodeLogFormDefaultDocked);
    if (FProjectDockPanel)
        ini.WriteBool(kMainFormSection, QStringLiteral("Project_Form_Visible"), FProjectDockPanel->isVisibleTo(this));
    else
        ini.DeleteKey(kMainFormSection, QStringLiteral("Project_Form_Visible"));
    // Main_Log_Visible is only ever written by hand: storing it here would make
    // LOG_FORM_ON useless after the first close with the log hidden.
    const QRect placement = normalGeometry().isValid() ? normalGeometry() : geometry();
    // The placement is the one from before maximising, if there is one. Storing the maximised
    // rectangle would leave the user nothing smaller to return to after the next start; the
    // maximised state has a key of its own.
    ini.WriteInteger(kMainFormSection, QStringLiteral("Left"), placement.left());
    ini.WriteInteger(kMainFormSection, QStringLiteral("Top"), placement.top());
    ini.WriteInteger(kMainFormSection, QStringLiteral("Width"), placement.width());
    ini.WriteInteger(kMainFormSection, QStringLiteral("Height"), placement.height());
    ini.WriteBool(kMainFormSection, QStringLiteral("Maximized"), isMaximized());
    ini.WriteString(kMainFormSection, QStringLiteral("Dock_Layout"), QString::fromLatin1(saveState().toBase64()));
    if (FProjectDockPanel)
        WriteDockPanelLayout(&ini, kProjectFormSection, DockPanelLayout(FProjectDockPanel));
    // A handler set in OnCollectNodeLogLayouts takes the place of the form's own collection, it
    // does not add to it.
    WriteNodeLogLayouts(&ini, kNodeLogFormsSection, OnCollectNodeLogLayouts ? OnCollectNodeLogLayouts() : VisibleNodeLogLayouts());
    // Unchanged default settings are not written, so their section stays as it stands in the file.
    if (FDefaultNetworkSettings->ChangedSettings())
        WriteNetworkSettings(&ini, kDefaultNetworkSettingsSection, FDefaultNetworkSettings.get());
    if (QString why; !KeptSettingsFile().Save(&why)) {
        // The error names the file and the system's reason.
        FSettingsErrorText = tr("The settings could not be saved.\n%1").arg(why);
        return false;
    }
    return true;
}

QList<TNodeLogLayoutEntry> TTarvo2_MainForm::VisibleNodeLogLayouts() const
{
    // The caption is the network's port name and follows it when the port changes. BuildNetwork
    // looks a layout up by port name, so a log window gets its place back when a network is added
    // on the same port again.
    QList<TNodeLogLayoutEntry> nodeLogs;
    // Only logs that were on; asked of the main form, which is already hidden at close.
    for (const auto& item : FNodeLists)
        if (QDockWidget* panel = item->NodeLogFormDockPanel(); panel && panel->isVisibleTo(this))
            nodeLogs << TNodeLogLayoutEntry {item->NodeCaption(), DockPanelLayout(panel)};
    return nodeLogs;
}

// Sets the window title, menu titles and action captions in the current language. A new menu or
// action needs its line here, because the creating methods leave the text empty.
void TTarvo2_MainForm::RetranslateUi()
{
    setWindowTitle(QStringLiteral("%1 - %2").arg(QApplication::applicationName().isEmpty() ? QStringLiteral("Tarvo2") : QApplication::applicationName(), FVerzioStr));
    FFileMenu->setTitle(tr("File"));
    FNetworkMenu->setTitle(tr("Network"));
    FSetupMenu->setTitle(tr("Setup"));
    FLanguageMenu->setTitle(tr("Language"));
    FFastPageMenu->setTitle(tr("Fast page read/write mode"));
    FViewMenu->setTitle(tr("View"));
    FNodeLogWindowsMenu->setTitle(tr("Node Log Window(s)"));
    FToolsMenu->setTitle(tr("Tools"));
    FWindowMenu->setTitle(tr("Window"));
    FHelpMenu->setTitle(tr("Help"));
    MainFormAction_Exit->setText(tr("Exit"));
    MainFormAction_AddNetwork->setText(tr("Add Network"));
    MainFormAction_DelNetwork->setText(tr("Del Network"));
    MainFormAction_DelAllNetwork->setText(tr("Del All Network"));
    MainFormAction_DetectStartAllNode->setText(tr("Detect start all node"));
    MainFormAction_DetectStartAllNode->setToolTip(tr("Detect all node"));
    MainFormAction_FastPageRWModeEnabled->setText(tr("Enabled"));
    MainFormAction_FastPageRWModeDisabled->setText(tr("Disabled"));
    MainFormAction_ProjectWindowShowHide->setText(tr("Project"));
    MainFormAction_SystemLog->setText(tr("System Log"));
    MainFormAction_NodeLogShowAll->setText(tr("Show All"));
    MainFormAction_NodeLogHideAll->setText(tr("Hide All"));
    MainFormAction_NextWindow->setText(tr("Next window"));
    MainFormAction_PreviousWindow->setText(tr("Previous window"));
    MainFormAction_About->setText(tr("About..."));
    MainFormAction_ParameterFileViewer->setText(tr("Parameter file viewer..."));
    MainFormAction_EchoMapFileViewer->setText(tr("Echo map file viewer..."));
    FToolBar->setWindowTitle(tr("Tool bar"));
    FProjectDockPanel->setWindowTitle(tr("Network list"));
    FMainLogFormDockPanel->setWindowTitle(tr("System Log window"));
}

void TTarvo2_MainForm::changeEvent(QEvent* event)
{
    // The test for FFileMenu keeps an early language event from reaching menus that have not been
    // made yet.
    if (event->type() == QEvent::LanguageChange && FFileMenu)
        RetranslateUi();
    QMainWindow::changeEvent(event);
}

void TTarvo2_MainForm::FillLanguageMenu()
{
    FLanguageMenu->clear();
    // The group is made anew each time, so it cannot hold on to entries of an earlier list. Those
    // entries themselves belong to the menu and went with clear().
    delete FLanguageGroup;
    FLanguageGroup = new QActionGroup(this);
    FLanguageGroup->setExclusive(true);
    // Without a localizer the menu shows a single English entry, marked as the current language.
    const QList<TLocalizerLanguage> languages = FLocalizer ? FLocalizer->Languages()
                                                            : QList<TLocalizerLanguage> {{QStringLiteral("en"), QStringLiteral("English"), QString()}};
    const QString current = FLocalizer ? FLocalizer->CurrentLanguage() : QStringLiteral("en");
    for (const TLocalizerLanguage& language : languages) {
        QAction* action = FLanguageMenu->addAction(language.NativeName);
        action->setData(language.Code);
        action->setCheckable(true);
        action->setChecked(language.Code == current);
        FLanguageGroup->addAction(action);
        // The code is captured by value because the language it comes from sits in a list that
        // ends with this method, while the entry lives on in the menu.
        connect(action, &QAction::triggered, this, [this, code = language.Code] {
            if (!FLocalizer || !FLocalizer->SetLanguage(code))
                ShowError(tr("The language file could not be loaded."));
            // The check mark shows the language in use.
            const QString current = FLocalizer ? FLocalizer->CurrentLanguage() : QStringLiteral("en");
            // The click has already moved the mark to the chosen entry. If the language could not
            // be loaded, this moves it back to the one still in use.
            for (QAction* entry : FLanguageGroup->actions())
                entry->setChecked(entry->data().toString() == current);
        });
    }
}

void TTarvo2_MainForm::FillWindowMenu()
{
    // clear() deletes the window entries, which belong to the menu. The next and previous actions
    // belong to the form, so they survive and can be added again.
    FWindowMenu->clear();
    FWindowMenu->addAction(MainFormAction_NextWindow);
    FWindowMenu->addAction(MainFormAction_PreviousWindow);
    const QList<QMdiSubWindow*> windows = FNodeWindowArea ? FNodeWindowArea->subWindowList() : QList<QMdiSubWindow*>();
    // With one window there is nothing to step to. The state is renewed when the menu is filled,
    // that is, at start and whenever the menu is about to open.
    MainFormAction_NextWindow->setEnabled(windows.size() > 1);
    MainFormAction_PreviousWindow->setEnabled(windows.size() > 1);
    if (windows.isEmpty())
        return;
    FWindowMenu->addSeparator();
    for (QMdiSubWindow* window : windows) {
        QAction* action = FWindowMenu->addAction(window->windowTitle());
        action->setCheckable(true);
        action->setChecked(window == FNodeWindowArea->activeSubWindow());
        // The list is rebuilt only when the menu opens, so an entry can outlive its window. The
        // QPointer turns null in that case and the click does nothing.
        connect(action, &QAction::triggered, FNodeWindowArea, [area = FNodeWindowArea, w = QPointer<QMdiSubWindow>(window)] {
            if (w)
                area->setActiveSubWindow(w);
        });
    }
}

void TTarvo2_MainForm::SetDevWindowFactory(IDevWindowFactory* factory)
{
    // The factory is handed to networks in BuildNetwork, so it should be set before the first
    // network is added: networks built earlier are not given the new one here.
    FDevWindowFactory = factory;
    if (!factory)
        return;
    TDevWindowHost host;
    host.ProgramWindow = this;
    // The factory can live longer than this form. The QPointer then reads null and the answer is
    // true, the same state the menu starts in.
    host.IsFastPageRWModeEnabled = [form = QPointer<TTarvo2_MainForm>(this)] {
        return !form || form->IsFastPageRWModeEnabled();
    };
    factory->SetHost(std::move(host));
}

bool TTarvo2_MainForm::IsFastPageRWModeEnabled() const
{
    return MainFormAction_FastPageRWModeEnabled->isChecked();
}

void TTarvo2_MainForm::ProjectWindowShowHide()
{
    // The panel decides, not the check mark: a checkable action has already flipped its mark by
    // the time triggered arrives. The mark is then set from the new state, so the two agree even
    // if they had drifted apart.
    const bool show = !FProjectDockPanel->isVisible();
    FProjectDockPanel->setVisible(show);
    MainFormAction_ProjectWindowShowHide->setChecked(show);
}

void TTarvo2_MainForm::ShowAbout()
{
    FAboutForm->SetVersionAndDate(FVerzioStr, FVerzioDatum);
    MessageService().ExecForm(FAboutForm);
}

void TTarvo2_MainForm::ShowError(const QString& text)
{
    // A handler in OnShowError replaces the message box. The box gets no parent while the form is
    // hidden, which is the case when EndProgram reports that the settings could not be saved.
    if (OnShowError)
        OnShowError(text);
    else
        ShowMessage(isVisible() ? this : nullptr, mk_Warning, text);
}

TLogForm* TTarvo2_MainForm::SystemLog() const
{
    return FSystemLogForm.data();
}

void TTarvo2_MainForm::AddSystemLog(const QString& tag, const QString& text)
{
    // A row that arrives when the log window is gone is dropped, so callers need not test for it.
    if (FSystemLogForm)
        AddSystemLogRow(FSystemLogForm->Log(), tag, text);
}

void TTarvo2_MainForm::RestoreApplication()
{
    // A minimised window still counts as visible to Qt, so this case is tested before isVisible.
    if (isMinimized())
        showNormal();
    else if (!isVisible())
        show();
    raise();
    activateWindow();
}

void TTarvo2_MainForm::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    // Show events come again when the window is hidden and shown later; the start-up work must run
    // just once.
    if (FAfterShowPosted)
        return;
    FAfterShowPosted = true;
    AddSystemLog(QStringLiteral("SYS"), tr("Program started."));
    // Posted instead of called, so that the show event finishes first. AfterShowStartUp may open a
    // message box, which would otherwise run its own event loop inside the show event.
    QTimer::singleShot(0, this, [this] { AfterShowStartUp(); });
}

// Runs once, right after the form first shows. A problem with the settings is reported before a
// viewer opens over the window. Both viewer flags come from the one kind of file on the command
// line, so one viewer opens at most.
void TTarvo2_MainForm::AfterShowStartUp()
{
    activateWindow();
    setFocus();
    CreateAddNetworkFormOnce();
    if (!FSettingsErrorText.isEmpty())
        ShowError(FSettingsErrorText);
    if (FShowEchomapListFormOn) {
        // Cleared before the call, so the request is used up even if the handler comes back to
        // this form.
        FShowEchomapListFormOn = false;
        if (OnLaunchEchoMapFileViewer)
            OnLaunchEchoMapFileViewer(this, FCommandLine.FileName);
    } else if (FShowParamEditViewFormOn) {
        FShowParamEditViewFormOn = false;
        if (OnLaunchParameterFileViewer)
            OnLaunchParameterFileViewer(this, FCommandLine.FileName);
    }
}

void TTarvo2_MainForm::closeEvent(QCloseEvent* event)
{
    // Once the program is ending the question is no longer asked: the networks are already being
    // stopped. The text must hold a %1, where TrendSamplesMayGo puts the names of the trend
    // windows.
    if (!FEnding
        && !TrendSamplesMayGo(AllNodeForms(), tr("Closing the program closes every window. These trend windows hold samples; "
                                                 "any unsaved data will be lost!\r\n%1\r\nClose anyway?"))) {
        event->ignore();
        return;
    }
    EndProgram();
    QMainWindow::closeEvent(event);
    // Asked for explicitly, so that a window EndProgram could only hide does not keep the event
    // loop running.
    QCoreApplication::quit();
}

// Shuts the program down in a fixed order: stop the networks, save the settings, delete the
// networks, close the windows left over. Saving after the deletion would lose the positions of the
// node logs, and saving before the stop would let a running detection open a question in between.
void TTarvo2_MainForm::EndProgram()
{
    if (FEnding)
        return;
    // Set before anything else, because the steps below can send close events that come back here.
    FEnding = true;
    hide();
    // Nothing may go on talking to a line or asking while the settings are
    // taken: polling, trend recording, detections and batches end here.
    for (const auto& item : FNodeLists)
        StopNetworkActivity(item->NodeForm());
    // Saved while every panel still stands where the user left it.
    if (!SaveMainSettings(FSaveLoadSettingsFileNameWithPath) && !FSaveLoadSettingsFileNameWithPath.isEmpty())
        ShowError(FSettingsErrorText);
    // Each network takes its node window, log window and device windows with it.
    DeleteAllNetworks();
    // Left over: the viewers and dialogs of our own, each on top of the now hidden form.
    QList<QPointer<QWidget>> windows;
    // Closing one window can delete another that is in the list. The windows are therefore
    // collected as QPointers first, and each is tested again just before it is closed.
    for (QWidget* window : QApplication::topLevelWidgets())
        if (window != this && window->isVisible())
            windows << window;
    for (const QPointer<QWidget>& window : windows)
        if (window) {
            window->close();
            // One that would stay must not keep the program alive.
            if (window)
                window->hide();
        }
}

// ---- the port scan ----

void TTarvo2_MainForm::SetPortScanSource(std::unique_ptr<IPortScanSource> source)
{
    // The source used so far is freed by this assignment, and its callbacks go with it. The new
    // one starts without any, so they are connected right after.
    FPortScanSource = std::move(source);
    ConnectPortScanSource();
}

void TTarvo2_MainForm::ConnectPortScanSource()
{
    if (!FPortScanSource)
        return;
    FPortScanSource->OnStartUpdate = [this] { StartUpdateCommList(); };
    FPortScanSource->OnUpdateProgress = [this](const QString& message, TSplashStep step) { UpdateProgressCommList(message, step); };
    FPortScanSource->OnEndUpdate = [this] { EndUpdateCommList(); };
    FPortScanSource->OnDevicesPortRemoved = [this](const QString& port) { DevicesPortRemoved(port); };
    FPortScanSource->OnDevicesPortArrived = [this](const QString& port) { DevicesPortArrived(port); };
}

// Shows the splash screen and returns when it has closed. The scan starts from the splash screen's
// own show event, so StartUpdateCommList already finds it visible, and EndUpdateCommList closes it
// when the scan is done. Without a scan source nothing would report an end, so the splash screen
// is told to close at once.
void TTarvo2_MainForm::RunStartUpSplash(int minScreenTimeMs, int maxScreenTimeMs)
{
    auto* splash = new TFormSplashScreen(this);
    FSplashScreen = splash;
    splash->SetFadeCloseMode(true);
    splash->SetEventsModeOn(true);
    splash->SetDelay(700);
    splash->SetDelayMinScreenTime(minScreenTimeMs);
    splash->SetDelayMaxScreenTime(maxScreenTimeMs);
    splash->SetVersion(FVerzioStr);
    splash->SetDatum(FVerzioDatum);
    splash->OnSplashScreenShow = [this](TObject*) {
        if (FPortScanSource)
            FPortScanSource->StartScan();
        else if (FSplashScreen)
            FSplashScreen->CloseWithFadeIfNeed();
    };
    MessageService().ExecForm(splash);
    // Cleared before the delete, so a late scan report goes to the status bar and not to a splash
    // screen on its way out.
    FSplashScreen = nullptr;
    delete splash;
}

TFormSplashScreen* TTarvo2_MainForm::SplashScreen() const
{
    return FSplashScreen.data();
}

void TTarvo2_MainForm::StartUpdateCommList()
{
    // While the splash screen shows, progress goes there; the status bar is used for the scans
    // that run later.
    if (FSplashScreen && FSplashScreen->isVisible())
        return;
    statusBar()->showMessage(tr("Update Communication Ports list is in progress..."));
}

void TTarvo2_MainForm::UpdateProgressCommList(const QString& message, TSplashStep step)
{
    if (FSplashScreen && FSplashScreen->isVisible()) {
        FSplashScreen->SetLoadProgressStatusLabelStr(message);
        // A step that is neither StepOn nor StepOff changes the text alone.
        if (step == TSplashStep::StepOn)
            FSplashScreen->StepOn();
        else if (step == TSplashStep::StepOff)
            FSplashScreen->StepOff();
    }
}

void TTarvo2_MainForm::EndUpdateCommList()
{
    // Tested again here, because the splash screen may have closed during the scan, for example at
    // its longest screen time.
    if (FSplashScreen && FSplashScreen->isVisible()) {
        FSplashScreen->SetLoadProgressStatusLabelStr(tr("Complete."));
        FSplashScreen->CloseWithFadeIfNeed();
    }
    statusBar()->clearMessage();
}

void TTarvo2_MainForm::DevicesPortRemoved(const QString& portName)
{
    AddSystemLog(QStringLiteral("SYS"), tr("Port removed: %1").arg(portName));
    // The network and its window are kept; the window is only told that the modem is gone.
    // DevicesPortArrived tells the same window the opposite when a port of that name comes back.
    // Both find it by the port set in the network's transport.
    if (TOneNetworksNodeItem* item = FindNodeItemByComPort(portName); item && item->NodeForm())
        item->NodeForm()->SetEnableDisableFormAtModemError(false);
    // The modem dialog of a port that went has nothing left to talk to.
    if (FModemMoreSettings && FModemMoreSettings->isVisible() && FModemMoreSettings->ComPortName() == portName)
        FModemMoreSettings->CloseFormCancelNotDoAnything();
}

void TTarvo2_MainForm::DevicesPortArrived(const QString& portName)
{
    AddSystemLog(QStringLiteral("SYS"), tr("Port arrived: %1").arg(portName));
    if (TOneNetworksNodeItem* item = FindNodeItemByComPort(portName); item && item->NodeForm())
        item->NodeForm()->SetEnableDisableFormAtModemError(true);
}

// ---- the networks ----

TNodeListForm* TOneNetworksNodeItem::NodeForm() const
{
    return FNodeForm.data();
}

void TOneNetworksNodeItem::SetNodeForm(TNodeListForm* form)
{
    FNodeForm = form;
}

bool TOneNetworksNodeItem::NodeLogFormVisible() const
{
    return FNodeForm && FNodeForm->IsLogWindowOn();
}

void TOneNetworksNodeItem::SetNodeLogFormVisible(bool value)
{
    // A request for a log window that is not enabled is dropped without a sign. Code that shows
    // the state, such as NodeLogMenuItemClick, reads it back afterwards.
    if (FNodeForm && FNodeForm->IsLogWindowEnabled())
        FNodeForm->SetLogWindowOnOffState(value);
}

bool TOneNetworksNodeItem::NodeLogFormEnabled() const
{
    return FNodeForm && FNodeForm->IsLogWindowEnabled();
}

QString TOneNetworksNodeItem::NodeLogFormCaption() const
{
    // Empty until the node window has its log window, so BuildNetwork adds the menu entry after
    // SetLogForm.
    return FNodeForm && FNodeForm->LogForm() ? FNodeForm->LogForm()->windowTitle() : QString();
}

TComEngine* TOneNetworksNodeItem::Transport() const
{
    // Null as long as the entry has no node window or the window has no network; the callers test
    // for it.
    TBaseHARTNetwork* network = FNodeForm ? FNodeForm->HartNetwork() : nullptr;
    return network ? network->ComEngine() : nullptr;
}

TAddNetworkForm* TTarvo2_MainForm::AddNetworkDialog() const
{
    return FAddNetworkForm.data();
}

// One dialog serves both for adding a network and for editing the settings of an existing one; the
// node ID tells the two apart, with -1 for a new network. The pointer is tested and not a flag, so
// a dialog that has been freed is made again.
void TTarvo2_MainForm::CreateAddNetworkFormOnce()
{
    if (FAddNetworkForm)
        return;
    auto* dialog = new TAddNetworkForm(this);
    FAddNetworkForm = dialog;
    dialog->SetDefaultNetworkSettings(FDefaultNetworkSettings.get());
    dialog->SetCommunicationPortList(FCommunicationPortsList.get());
    dialog->OnClickMoreModemSettingsGomb = [this](QObject* sender, QString& port, TCommunicationMode mode) {
        return ShowModemMoreSettings(sender, port, mode);
    };
    dialog->OnMoreModemSettingsSendCmd = [this](QObject* sender, const QString& port, TCommunicationMode mode, bool lp, bool rs) {
        return SendModemLPRSState(sender, port, mode, lp, rs);
    };
    dialog->OnMoreModemSettingsRefreshStatus = [this](QObject* sender, const QString& port, TCommunicationMode mode, bool& lp,
                                                      bool& rs) { return RefreshModemLPRSState(sender, port, mode, lp, rs); };
    dialog->OnAfterClosedForm = [this](QObject*, int) { AddNetworkFormClosed(); };
}

// ---- the modem behind the add-network dialog's port

// Points the modem dialog at the port the add-network dialog asks about: the
// open modem port of the network being edited, else a port of its own.
TTQM719AdditionalModemSettingsForm* TTarvo2_MainForm::PrepareModemDialog(QObject* sender, const QString& port,
                                                                         TCommunicationMode mode)
{
    // Refuses a sender that is not the dialog in use. The null result tells the callers that
    // nothing was prepared, so they must not release anything either.
    auto* dialog = qobject_cast<TAddNetworkForm*>(sender);
    if (!dialog || dialog != FAddNetworkForm || port.isEmpty())
        return nullptr;
    // One modem request at a time: the running one owns the port.
    if (FModemMoreSettings && FModemMoreSettings->RefreshingProgress())
        return nullptr;
    // Kept in a field because the log rows and SelectedNetworkModemPort need the network after
    // this method returns. For a new network it is null, and a pointer from an earlier request is
    // cleared with it.
    FSelectedNodeItem = dialog->NodeID() == -1 ? nullptr : FindNodeItemByNodeID(dialog->NodeID());
    CreateModemMoreSettingsOnce();
    TTQM719AdditionalModemSettingsForm* modem = FModemMoreSettings;
    modem->SetCommunicationPortList(FCommunicationPortsList.get());
    modem->SetEnabledAutoCheckAndSetDevSubTypeID(true);
    modem->SetCommunicationMode(mode == tComMode_Bluetooth ? 1 : 0);
    modem->OnLogMsgEvent = [this](TObject*, const QString& tag, const QString& text, int32_t) { ModemLogToNodeLog(tag, text); };
    modem->SetLogMsgOnMode(TLogMsg_OnInnerLog);
    modem->OnSettingsStatusChangedEvent = [this](TObject*) { RefreshLPRSButtons(); };
    TTQM719ComPort* networkPort = SelectedNetworkModemPort();
    // A port left from an earlier request of another network or name goes first.
    if (modem->ComPortTQM719() && modem->ComPortTQM719() != networkPort)
        modem->SetComPortTQM719(nullptr);
    if (networkPort)
        modem->SetComPortTQM719(networkPort);
    // The name comes last: if the dialog has no network port by now, the name makes it create a
    // port of its own. Set earlier, it could do so for a network whose port is already open.
    modem->SetComPortName(port);
    return modem;
}

void TTarvo2_MainForm::CreateModemMoreSettingsOnce()
{
    if (!FModemMoreSettings)
        FModemMoreSettings = new TTQM719AdditionalModemSettingsForm(this);
}

// After each use: no log rows from the modem dialog, and the port goes back
// to its network (or is closed and freed when the dialog made it), so the
// network's own events run again and a new network can open the port.
void TTarvo2_MainForm::ReleaseModemDialog()
{
    TTQM719AdditionalModemSettingsForm* modem = FModemMoreSettings;
    if (!modem)
        return;
    modem->OnLogMsgEvent = nullptr;
    modem->SetLogMsgOnMode(TLogMsg_Off);
    // Letting go also ends the Bluetooth LE link of a port the dialog made;
    // a network's port keeps the connection its network had.
    if (modem->ComPortTQM719())
        modem->SetComPortTQM719(nullptr);
}

TTQM719ComPort* TTarvo2_MainForm::SelectedNetworkModemPort() const
{
    // Null for a new network, for one without a transport, and for a port that is not a TQM719
    // modem port. PrepareModemDialog then lets the modem dialog use its own port.
    TComEngine* transport = FSelectedNodeItem ? FSelectedNodeItem->Transport() : nullptr;
    return transport ? dynamic_cast<TTQM719ComPort*>(transport->ComPort()) : nullptr;
}

// Shows the modem dialog and tells the add-network dialog what to do with its port choice. If the
// modem went back to USB-serial mode, port becomes the port found and the answer is mmsa_Select;
// otherwise an accepted dialog gives its own port name and mmsa_SelectOrFreeModem. After a cancel
// the answer starts as mmsa_Nothing.
int TTarvo2_MainForm::ShowModemMoreSettings(QObject* sender, QString& port, TCommunicationMode mode)
{
    TTQM719AdditionalModemSettingsForm* modem = PrepareModemDialog(sender, port, mode);
    if (!modem)
        return mmsa_Nothing;
    const int result = MessageService().ExecForm(modem);
    int answer = mmsa_Nothing;
    // The pointer is tested again because the modem dialog may have been freed while its modal
    // loop ran.
    if (FModemMoreSettings && result == QDialog::Accepted) {
        const QString switched = modem->GetSwitchedToUsbSerialPortName();
        if (!switched.isEmpty()) {
            port = switched;
            answer = mmsa_Select;
        } else {
            port = modem->ComPortName();
            answer = mmsa_SelectOrFreeModem;
        }
    }
    // Done after a cancel as well: the modem may have been switched while the dialog was open, and
    // cancelling does not undo that.
    if (FModemMoreSettings)
        FollowModemLink(FModemMoreSettings->LinkAtClose(), port, answer);
    RefreshLPRSButtons();
    ReleaseModemDialog();
    return answer;
}

// A modem with a Bluetooth LE module may have changed how it is reached: the
// add-network dialog follows its link kind, and a modem reached over
// Bluetooth LE stays chosen by its own identifier even when the last scan did
// not list it (never a USB modem in its place).
void TTarvo2_MainForm::FollowModemLink(const TTQM719AdditionalModemSettingsForm::TLinkAtClose& link, QString& port,
                                       int& answer)
{
    if (!link.Known || !link.BLEModule || !FAddNetworkForm || !FAddNetworkForm->isVisible())
        return;
    // The working mode is set before the answer is looked at, so the add-network dialog follows
    // the modem's link whatever the user chose to do with the port.
    const bool ble = link.Mode == tqmCommMode_BTSerialPort;
    FAddNetworkForm->SetWorkingMode(ble ? tComMode_Bluetooth : tComMode_SerialUsb);
    if (answer < 0 || link.BLEIdentifier.isEmpty())
        return;
    if (!ble) {
        // Gone back to USB-serial: its Bluetooth LE name is no port any more
        // (the modem dialog may offer it as "switched to"); the dialog takes a free modem.
        if (port == link.BLEIdentifier) {
            port.clear();
            answer = mmsa_SelectOrFreeModem;
        }
        return;
    }
    // An answer that is already mmsa_Select names a definite port and is left alone.
    if (answer == mmsa_SelectOrFreeModem) {
        port = link.BLEIdentifier;
        answer = mmsa_Select;
    }
}

bool TTarvo2_MainForm::SendModemLPRSState(QObject* sender, const QString& port, TCommunicationMode mode, bool loopPowerOn,
                                          bool resistorOn)
{
    // The buttons already show the request; what they showed before is the
    // state to go back to when the modem cannot be reached.
    const bool previousLP = FAddNetworkForm ? FAddNetworkForm->BfStateLP() : false;
    const bool previousRS = FAddNetworkForm ? FAddNetworkForm->BfStateRS() : false;
    TTQM719AdditionalModemSettingsForm* modem = PrepareModemDialog(sender, port, mode);
    if (!modem)
        return false;
    // The answer comes after this method has returned, so the port name and the earlier states are
    // captured by value. The modem dialog stays bound to the port until then, and the callback
    // releases it.
    const bool started = modem->SetAndSendLPRSStateFromOut(loopPowerOn, resistorOn, [this, port, previousLP, previousRS](const TModemLPRSResult& r) {
        ShowModemLPRSResult(r, port, previousLP, previousRS);
        ReleaseModemDialog();
    });
    // No callback follows a request that did not start, so the port has to be given back here.
    if (!started)
        ReleaseModemDialog();
    return started;
}

// The two flags go in as the state the buttons show now. They are filled in here only when the
// dialog is already reading the modem and its last report can answer at once; in the other case
// the method returns true as soon as the request has started, and the buttons change later through
// ShowModemLPRSResult.
bool TTarvo2_MainForm::RefreshModemLPRSState(QObject* sender, const QString& port, TCommunicationMode mode, bool& loopPowerOn,
                                             bool& resistorOn)
{
    if (FRefreshActive)
        return false;
    // The modem dialog is reading the modem itself: its last report answers.
    if (FModemMoreSettings && FModemMoreSettings->RefreshingProgress() && FModemMoreSettings->ComPortTQM719())
        return FModemMoreSettings->CurrentLPRSState(loopPowerOn, resistorOn);
    TTQM719AdditionalModemSettingsForm* modem = PrepareModemDialog(sender, port, mode);
    if (!modem)
        return false;
    const bool previousLP = loopPowerOn;
    const bool previousRS = resistorOn;
    // Set before the request starts, so that an answer arriving during the call finds the flag set
    // and clears it for good. Setting it afterwards could leave it on and block later refreshes.
    FRefreshActive = true;
    const bool started = modem->RefreshStatusSettingsFromModem([this, port, previousLP, previousRS](const TModemLPRSResult& r) {
        FRefreshActive = false;
        ShowModemLPRSResult(r, port, previousLP, previousRS);
        ReleaseModemDialog();
    });
    if (!started) {
        FRefreshActive = false;
        ReleaseModemDialog();
    }
    return started;
}

// The buttons follow the modem's answer: its state after a success or a
// refusal, the state before the request when it did not answer at all. An
// answer for a port no longer chosen changes nothing.
void TTarvo2_MainForm::ShowModemLPRSResult(const TModemLPRSResult& result, const QString& port, bool previousLP, bool previousRS)
{
    if (!FAddNetworkForm || !FAddNetworkForm->isVisible() || FAddNetworkForm->SelectedComPort() != port)
        return;
    // A refusal carries the state the modem kept. If loop power was off, the user asked for on and
    // the modem refused, LoopPowerOn is false and the button goes back to off by the modem's own
    // word. After a timeout the result holds no report, so the earlier states are used.
    if (result.Success || result.Error == csErr_DevAnsweredErrorSeeErrorCode)
        FAddNetworkForm->UpadateRSLPButtonsStates(result.LoopPowerOn, result.ResistorOn);
    else
        FAddNetworkForm->UpadateRSLPButtonsStates(previousLP, previousRS);
}

void TTarvo2_MainForm::RefreshLPRSButtons()
{
    bool lp = false;
    bool rs = false;
    if (FModemMoreSettings && FAddNetworkForm && FAddNetworkForm->isVisible() && FModemMoreSettings->CurrentLPRSState(lp, rs))
        FAddNetworkForm->UpadateRSLPButtonsStates(lp, rs);
}

void TTarvo2_MainForm::ModemLogToNodeLog(const QString& tag, const QString& text)
{
    // While a new network is being added there is no network log to write to, and the rows are
    // dropped.
    if (FSelectedNodeItem && FSelectedNodeItem->NodeForm() && FSelectedNodeItem->NodeForm()->LogForm())
        FSelectedNodeItem->NodeForm()->LogForm()->Add_Log(tag, text, LogClass_AutoByClassName);
}

void TTarvo2_MainForm::AddNetworkFormClosed()
{
    // Catches a port the modem dialog still holds when the add-network dialog closes. Without this
    // the port would stay taken and the new network could not open it.
    if (FModemMoreSettings && FModemMoreSettings->ComPortTQM719())
        ReleaseModemDialog();
}

THARTNetwork* TTarvo2_MainForm::CreateNetworkEngine(int nodeID)
{
    auto* network = new TZorHARTNetwork(nullptr, uint32_t(nodeID));
    network->SetGuardCodes(FGuardCodes);
    return network;
}

// Asks for the settings of a new network and builds it when the dialog is accepted with a port.
// The limit is tested here as well as in UpdateNetworkActions, because this method can also be
// called without the menu.
bool TTarvo2_MainForm::AddNetwork()
{
    CreateAddNetworkFormOnce();
    if (FNodeNums >= kMaxNodeNums) {
        ShowMessage(this, mk_Information, tr("The maximum number of nodes: %1, you can not create more!").arg(kMaxNodeNums));
        return false;
    }
    // The default port is the first candidate; GetFirstUnUsedComportName then picks a port no
    // network uses, so the dialog opens with a choice that can be taken as it is.
    FCommunicationPortsList->SetDefaultCommPortName(FDefaultNetworkSettings->SelectedComPort());
    const QString offered = FCommunicationPortsList->GetFirstUnUsedComportName();
    TAddNetworkForm* dialog = FAddNetworkForm;
    dialog->SetSpecialDetectModeEnabledAndVisible(true);
    dialog->SetDefaultNetworkSettings(FDefaultNetworkSettings.get());
    dialog->RefreshNetworkSettings();
    dialog->SetSelectedComPort(offered);
    // Marks the dialog as working on a new network. PrepareModemDialog reads this to know that no
    // open network port belongs to the request.
    dialog->SetNodeID(-1);
    const int result = MessageService().ExecForm(dialog);
    // The dialog may have been freed while its loop ran (program end).
    if (!FAddNetworkForm || result != QDialog::Accepted || FAddNetworkForm->SelectedComPort().isEmpty())
        return false;
    // Node IDs are not given out again while networks exist. With networks 0 and 1, deleting 0
    // leaves the counter at 2, so the next network is 2 and cannot be taken for the old one.
    // Deleting the last network sets the counter back to 0.
    const int nodeID = FNodeIDNums;
    BuildNetwork(nodeID, FAddNetworkForm->SelectedComPort(), FAddNetworkForm->NetworkSettings());
    return true;
}

// Makes everything that belongs to one network: list entry, node window, log window, transport,
// HART network, tab, row in the network list and menu entry. The parts depend on each other in
// this order. The transport needs the log, the network needs the transport, and the node window
// gets the finished network and closes and frees it later.
void TTarvo2_MainForm::BuildNetwork(int nodeID, const QString& port, const TNodeNetworkSettingsHolder* settings)
{
    auto entry = std::make_unique<TOneNetworksNodeItem>();
    TOneNetworksNodeItem* item = entry.get();
    item->SetNodeID(nodeID);
    item->SetNodeCaption(port);
    item->SetNodeEnabled(true);
    item->SetIndex(int(FNodeLists.size()));
    // The entry is in the list before its parts are made, so lookups by node ID work for events
    // that the steps below cause. The list holds pointers, so item stays valid when the list
    // grows.
    FNodeLists.push_back(std::move(entry));

    auto* form = new TNodeListForm(nullptr, nodeID);
    item->SetNodeForm(form);
    form->SetFormTitleComName(port);

    auto* log = new TLogForm(this, nodeID, false);
    // The stored number chooses the place of a log window without a saved layout: 0 floating, 1
    // left, 2 right, anything else bottom.
    const int docked = FNodeLogFormDefaultDocked;
    const Qt::DockWidgetArea site = docked == 1 ? Qt::LeftDockWidgetArea : docked == 2 ? Qt::RightDockWidgetArea : Qt::BottomDockWidgetArea;
    TOneDockedSettingsPersistent record;
    record.SetBoundsFromRect(log->geometry());
    record.FVisible = FVisibleOnNodeLogForm;
    if (docked == 0)
        record.FDockedStateIndex = dsiFloating;
    const bool saved = SettingsFileExists() && ReadSavedNodeLogLayout(&SettingsFile(), mainsettings::kNodeLogFormsSection, &record, port);
    // The record is used in two cases: when a layout was saved for this port, and when new logs
    // are to float. In the second case nothing was read, but the record carries dsiFloating and
    // the log's own bounds, so it must not be ignored. With docked 3 and nothing saved, the fourth
    // argument is true and the log goes to the bottom site.
    item->SetNodeLogFormDockPanel(CreateDockPanelForLogForm(log, site, &record, !saved && docked != 0, FVisibleOnNodeLogForm));

    auto* engine = new TComEngine(nullptr);
    const TCommunicationMode mode = settings->SelectedCommunicationMode();
    // Any mode other than Bluetooth LE and Modbus over the hub is run as a serial port.
    engine->SetComMode(mode == tComMode_Bluetooth ? tComM_BluetoothBLE
                           : mode == tComMode_ModBusOverCHub ? tComM_CentraHUBModBUSOverHART
                                                             : tComM_SerialPort);
    if (mode == tComMode_Bluetooth)
        InstallBluetoothLELink(*engine);
    engine->SetPort(port);
    engine->SetWaitTimeout(settings->CycleTime());
    engine->SetGapTime(settings->GapTime());
    engine->SetCHModbusSettings(settings->ModBusSettings());
    // A port that is not in the list, for example one that has just gone, leaves the transport's
    // own DTR setting in place.
    if (const TCommunicationPortListItem* portItem = FCommunicationPortsList->ComportListItems()->FoundItemByComportNev(port))
        engine->SetDTRChangeDisabled(portItem->DisabledModemDTRChanged());
    engine->SetLogForm(log->Log());

    THARTNetwork* network = CreateNetworkEngine(nodeID);
    network->SetWindowFactory(FDevWindowFactory);
    network->SetDeviceIDPossibleZeroModeEnabled(FDevIDPossibleZeroModeOn);
    network->SetOnlyFirstDetect(false);
    network->SetComEngine(engine);

    form->SetHartNetwork(network);
    form->SetLogForm(log);
    form->SetDownloadAutomatikDeviceInfoTagAndMessage(true);
    form->SetMyNodeNetworkSettings(settings);
    WireNodeWindow(form);

    QMdiSubWindow* frame = FNodeWindowArea->addSubWindow(form);
    // Closing the tab then only hides the frame, and the network lives on. A double click on its
    // row in the network list brings the frame back; deleting is left to DeleteNetworkByIndex.
    frame->setAttribute(Qt::WA_DeleteOnClose, false);
    frame->resize(800, 200);
    frame->show();
    // The network just added is the one the user works with next: its tab comes to the front.
    FNodeWindowArea->setActiveSubWindow(frame);
    // And keeps it when the main window is active again after the dialog: the
    // window gives the focus back to its last focus widget, whose tab would
    // otherwise come to the front again.
    form->FocusList();

    FNodeokListForm->AddNode(nodeID, port, true, 0, QString());
    AddSystemLog(QStringLiteral("SYS"), QStringLiteral("Hálózat (Network) hozzáadva: Node [%1], com port: %2").arg(nodeID, 2, 10, QLatin1Char('0')).arg(port));
    // Two counters: FNodeNums is how many networks there are and drives the actions and the limit,
    // FNodeIDNums is the next free ID.
    ++FNodeNums;
    UpdateNetworkActions();
    UpdateDeleteConnectActions();
    ++FNodeIDNums;
    // Added last, because the entry's caption, mark and enabled state are read from the log window
    // through the node window.
    AddNodeLogMenuItem(FNodeLogWindowsMenu, item);
}

void TTarvo2_MainForm::WireNodeWindow(TNodeListForm* form)
{
    // The callbacks look the network up by its ID instead of holding the entry, so one that comes
    // late finds nothing and does no harm to the list.
    form->OnChangeNodeSettings = [this](QObject*, const QString& oldPort, const QString& newPort, int id) {
        FNodeokListForm->UpdateNodePortNevID(id, newPort);
        if (TOneNetworksNodeItem* item = FindNodeItemByNodeID(id))
            item->SetNodeCaption(newPort);
        // New settings on the same port are no port change.
        if (oldPort != newPort)
            AddSystemLog(QStringLiteral("SYS"),
                         QStringLiteral("Node: Node [%1], com port changed: %2 to %3").arg(id, 2, 10, QLatin1Char('0')).arg(oldPort, newPort));
    };
    form->OnSystemLog = [this](const QString& tag, const QString& text) { AddSystemLog(tag, text); };
    form->OnCloseNodeDeviceForm = [this](QObject*, int id) { FNodeokListForm->UpdateNodeEnabledStateID(id, false); };
    form->OnDeviceDetectEnd = [this](QObject*, int id, int) { FNodeokListForm->DelAllDeviceByNode(id); };
    form->OnAddDeviceToNode = [this](QObject*, int id, int devIndex, const QString& name, const TDevice&, uint8_t count,
                                     const QString& status) {
        FNodeokListForm->UpdateNodeDeviceNumID(id, count);
        FNodeokListForm->AddDeviceByNode(id, devIndex, name, false, status, NowDateTime());
    };
    form->OnDeviceMeasWinChangeCheckedState = [this](QObject*, int id, int devIndex, bool state) {
        FNodeokListForm->UpdateDeviceCheckedState(id, devIndex, state);
    };
    form->RunNodeSettingsDialog = [this](QWidget* parent, TNodeSettingsDialogRequest& request) {
        return RunNodeSettingsDialog(parent, request);
    };
}

// Runs the add-network dialog on the settings of an existing network. The request is changed only
// when the dialog is accepted; after a cancel it still holds what the node window put in.
int TTarvo2_MainForm::RunNodeSettingsDialog(QWidget*, TNodeSettingsDialogRequest& request)
{
    CreateAddNetworkFormOnce();
    TAddNetworkForm* dialog = FAddNetworkForm;
    dialog->SetSpecialDetectModeEnabledAndVisible(true);
    dialog->SetNodeID(request.NodeID);
    dialog->SetNetworkSettings(request.Settings);
    dialog->SetSelectedComPort(request.SelectedPort);
    const TNotifyEvent ownerAfterShow = dialog->OnAfterShowForm;
    // The handler refers to the request, which lives only as long as this call. It wraps the
    // handler that was there before and is taken off again after the dialog closes.
    dialog->OnAfterShowForm = [&request, ownerAfterShow](TObject* sender) {
        if (request.AfterShow)
            request.AfterShow();
        CallNotify(ownerAfterShow, sender);
    };
    const int result = MessageService().ExecForm(dialog);
    // The dialog may be gone when its loop ends, and then nothing of it may be touched, not even
    // to put the old handler back.
    if (!FAddNetworkForm)
        return QDialog::Rejected;
    dialog->OnAfterShowForm = ownerAfterShow;
    // Back to the mark of a new network, so a later request from this dialog is not taken for one
    // about the network just edited.
    dialog->SetNodeID(-1);
    if (result != QDialog::Accepted)
        return result;
    request.Settings->Assign(dialog->NetworkSettings());
    request.SelectedPort = dialog->SelectedComPort();
    const TCommunicationPortListItem* item = dialog->SelectedComPortListItem();
    request.HasPortItem = item != nullptr;
    request.PortItemDTRChangeDisabled = item && item->DisabledModemDTRChanged();
    return result;
}

void TTarvo2_MainForm::WireNetworkList()
{
    TNodeokListForm* list = FNodeokListForm;
    list->OnNodesListFormOnChangeDeviceCheckedState = [this](QObject*, int id, int devIndex, bool state) {
        if (TOneNetworksNodeItem* item = FindNodeItemByNodeID(id); item && item->NodeForm())
            item->NodeForm()->MeasWindowOnOFF(devIndex, state);
    };
    list->OnNodeListFormOnDBClickATNodeItem = [this](QObject*, int id) {
        if (TOneNetworksNodeItem* item = FindNodeItemByNodeID(id); item && item->NodeForm()) {
            item->NodeForm()->FormMutat();
            // A closed tab hides its frame too: bring both back.
            if (auto* frame = qobject_cast<QMdiSubWindow*>(item->NodeForm()->parentWidget())) {
                frame->show();
                FNodeWindowArea->setActiveSubWindow(frame);
            }
        }
    };
    // The list asks first and deletes later: this handler only sets allowed, and the deletion
    // comes through OnNodeListFormDeletedNodeItem. The question about trend samples follows only
    // after the first one was answered with yes. The ID is shown with two digits, so 5 reads 05.
    list->OnNodeListFormCanDeleteNodeItem = [this](QObject*, int id, bool& allowed) {
        allowed = AskUser(this, mk_Warning, tr("Are you sure you want to delete %1 Node?").arg(id, 2, 10, QLatin1Char('0')),
                          mb_Yes | mb_No)
                == mb_Yes
            && TrendSamplesOfNodesMayGo({id});
    };
    list->OnNodeListFormDeletedNodeItem = [this](QObject*, int id) { DeleteNetworkByNodeID(id); };
    list->OnNodeListFormCanDeleteAllNodeItem = [this](QObject*, bool& allowed) {
        allowed = AskUser(this, mk_Warning, tr("Are you sure you want to delete all the Node?"), mb_Yes | mb_No)
                == mb_Yes
            && TrendSamplesMayGo(AllNodeForms(), QString());
    };
    list->OnNodesListFormOnDelSelectedNodeEnabled = [this, list](QObject*, bool& allowed) {
        allowed = AskUser(this, mk_Warning, tr("Are you sure you want to delete all selected Node?"), mb_Yes | mb_No)
                == mb_Yes
            && TrendSamplesOfNodesMayGo(list->SelectedNodeIDs());
    };
    list->OnNodeListFormAddNetworkEvent = [this](QObject*) {
        // Goes through the action, which is disabled at the maximum number of networks, so the
        // list's menu keeps to the same limit as the main menu.
        if (MainFormAction_AddNetwork->isEnabled())
            MainFormAction_AddNetwork->trigger();
    };
    list->OnNodeListFormOnClose = [this](QObject*) { MainFormAction_ProjectWindowShowHide->setChecked(false); };
}

std::vector<TNodeListForm*> TTarvo2_MainForm::AllNodeForms() const
{
    // The list can hold null pointers for entries without a node window; TrendSamplesMayGo skips
    // them.
    std::vector<TNodeListForm*> forms;
    for (const auto& item : FNodeLists)
        forms.push_back(item->NodeForm());
    return forms;
}

bool TTarvo2_MainForm::TrendSamplesOfNodesMayGo(const std::vector<int>& nodeIDs)
{
    std::vector<TNodeListForm*> forms;
    for (int id : nodeIDs)
        if (TOneNetworksNodeItem* item = FindNodeItemByNodeID(id))
            forms.push_back(item->NodeForm());
    return TrendSamplesMayGo(forms, QString());
}

// True when the windows of these networks may be closed. With no samples held the answer is true
// without a question. An empty question stands for the deletion text; a text given by the caller
// needs a %1 for the list of windows. Cancel is the default button, so Enter pressed by habit
// loses nothing.
bool TTarvo2_MainForm::TrendSamplesMayGo(const std::vector<TNodeListForm*>& forms, const QString& question)
{
    QStringList holding;
    for (TNodeListForm* form : forms)
        if (TBaseHARTNetwork* network = form ? form->HartNetwork() : nullptr)
            holding << network->TrendWindowsHoldingSamples();
    if (holding.isEmpty())
        return true;
    const QString text = question.isEmpty() ? tr("Deleting the network closes its windows. These trend windows hold samples; "
                                                 "any unsaved data will be lost!\r\n%1\r\nDelete anyway?")
                                            : question;
    return AskUser(this, mk_Warning, text.arg(holding.join(QStringLiteral("\r\n"))), mb_Yes | mb_Cancel, mb_Cancel) == mb_Yes;
}

// Ends what a network is doing before its window goes. At program end it runs twice for the same
// network, from EndProgram and again from DeleteNetworkByIndex, so the steps must stand being
// repeated.
void TTarvo2_MainForm::StopNetworkActivity(TNodeListForm* form)
{
    TBaseHARTNetwork* network = form ? form->HartNetwork() : nullptr;
    if (!network)
        return;
    // The window is going: it must not ask anything about the run it loses.
    form->MuteQuestions();
    // The repeat timer stops first, so it cannot start a new round while the running one is being
    // ended.
    network->StopAutoTimerRepeatMode();
    network->TerminatedInProgressProcess();
    // A detection or a run waits for an answer: end it now, as a lost line,
    // so no answer reaches a network that no longer exists.
    if (network->ActivityInProgress())
        network->TransportLost(tr("The network was deleted."));
}

// Removes one network and what belongs to it. The port is marked free, activity stops, then log
// window, node window and frame go, and then the row and menu entry. The list entry is erased
// last, because the steps before still read from it. False for an index out of range.
bool TTarvo2_MainForm::DeleteNetworkByIndex(int index)
{
    if (index < 0 || index >= int(FNodeLists.size()))
        return false;
    TOneNetworksNodeItem* item = FNodeLists[size_t(index)].get();
    const int nodeID = item->NodeID();
    TNodeListForm* form = item->NodeForm();
    QString port;
    // Read now, since the settings are freed with the node window. The caption, which is also the
    // port name, stands in when the settings name no port.
    if (form) {
        port = form->MyNodeNetworkSettings()->SelectedComPort();
        if (port.isEmpty())
            port = item->NodeCaption();
    }
    TCommunicationPortListItem* portItem = port.isEmpty() ? nullptr : FCommunicationPortsList->ComportListItems()->FoundItemByComportNev(port);
    // Makes the port available to the next network. A port that was unplugged has no list entry
    // any more, so its use is forgotten by name; otherwise it would come back as taken.
    if (portItem)
        portItem->SetUsed(false);
    else if (!port.isEmpty())
        FCommunicationPortsList->ForgetGonePortUse(port);
    StopNetworkActivity(form);
    if (form && form->LogForm()) {
        if (QDockWidget* panel = item->NodeLogFormDockPanel())
            panel->close();
        item->SetNodeLogFormVisible(false);
        TLogForm* log = form->LogForm();
        // The node window lets go of the log before the log is freed.
        form->SetLogForm(nullptr);
        delete log;
    }
    if (form) {
        // The node window closes the port and frees its network and transport.
        QWidget* frame = form->parentWidget();
        // removeSubWindow takes the frame out of the area without deleting it, so the frame is
        // deleted below. The node window goes before it, because the frame is its parent and would
        // delete it a second time the other way round.
        if (auto* subWindow = qobject_cast<QMdiSubWindow*>(frame))
            FNodeWindowArea->removeSubWindow(subWindow);
        delete form;
        delete frame;
        KeepNodeWindowsInTabs();
    }
    FNodeokListForm->DelNodeID(nodeID);
    if (form) {
        FNodeNums = qMax(0, FNodeNums - 1);
        UpdateNetworkActions();
        UpdateDeleteConnectActions();
    }
    // With no network left an ID can no longer be mixed up with an older one, so counting starts
    // again.
    if (FNodeNums == 0)
        FNodeIDNums = 0;
    const QString id = QStringLiteral("%1").arg(nodeID, 2, 10, QLatin1Char('0'));
    AddSystemLog(QStringLiteral("SYS"), portItem ? QStringLiteral("Network delete: Node [%1], com port is free again (%2).").arg(id, port)
                                                 : QStringLiteral("Network delete: Node [%1], com port is free again.").arg(id));
    RemoveNodeLogMenuItem(FNodeLogWindowsMenu, nodeID);
    // The modem requests keep a pointer to the entry being edited; it must not outlive the entry.
    if (FSelectedNodeItem == item)
        FSelectedNodeItem = nullptr;
    FNodeLists.erase(FNodeLists.begin() + index);
    return true;
}

bool TTarvo2_MainForm::DeleteNetworkByNodeID(int nodeID)
{
    for (size_t i = 0; i < FNodeLists.size(); ++i)
        if (FNodeLists[i]->NodeID() == nodeID)
            return DeleteNetworkByIndex(int(i));
    return false;
}

void TTarvo2_MainForm::DeleteAllNetworks()
{
    // Deletes from the front until the list is empty, since each deletion moves the others down by
    // one. The result is the same if a deletion brings further ones with it.
    while (!FNodeLists.empty())
        DeleteNetworkByIndex(0);
    FNodeNums = 0;
    FNodeIDNums = 0;
    UpdateNetworkActions();
    UpdateDeleteConnectActions();
}

TOneNetworksNodeItem* TTarvo2_MainForm::GetNodeItem(int index) const
{
    return index >= 0 && index < int(FNodeLists.size()) ? FNodeLists[size_t(index)].get() : nullptr;
}

TOneNetworksNodeItem* TTarvo2_MainForm::FindNodeItemByNodeID(int nodeID) const
{
    for (const auto& item : FNodeLists)
        if (item->NodeID() == nodeID)
            return item.get();
    return nullptr;
}

TOneNetworksNodeItem* TTarvo2_MainForm::FindNodeItemByComPort(const QString& port) const
{
    // Compares with the port the transport is set to, not with the caption, so entries without a
    // transport are passed over.
    for (const auto& item : FNodeLists)
        if (const TComEngine* engine = item->Transport(); engine && engine->Port() == port)
            return item.get();
    return nullptr;
}

void TTarvo2_MainForm::UpdateNetworkActions()
{
    MainFormAction_DetectStartAllNode->setEnabled(FNodeNums > 0);
    MainFormAction_AddNetwork->setEnabled(FNodeNums != kMaxNodeNums);
}

void TTarvo2_MainForm::UpdateDeleteConnectActions()
{
    MainFormAction_DelNetwork->setEnabled(FNodeNums > 0);
    MainFormAction_DelAllNetwork->setEnabled(FNodeNums > 0);
    // The tab bar shows from two networks on; a single network fills the area without it.
    SetNodeTabsVisible(FNodeNums >= 2);
}

void TTarvo2_MainForm::AddNodeLogMenuItem(QMenu* menu, TOneNetworksNodeItem* item)
{
    if (!menu || !item)
        return;
    auto* action = new QAction(item->NodeLogFormCaption(), menu);
    // The node ID is stored with a fixed offset, which the lookup adds and the click handler takes
    // off again. A change here has to be made in both places.
    action->setData(item->NodeID() + kNodeLogMenuTagBase);
    action->setCheckable(true);
    action->setEnabled(item->NodeLogFormEnabled());
    action->setChecked(item->NodeLogFormVisible());
    connect(action, &QAction::triggered, this, [this, action] { NodeLogMenuItemClick(action); });
    menu->addAction(action);
    item->SetNodeLogFormMenuItem(action);
}

QAction* TTarvo2_MainForm::FindNodeLogMenuItem(QMenu* menu, int nodeID) const
{
    if (!menu)
        return nullptr;
    // Separators and the show and hide entries carry no data. Their empty value would convert to
    // 0, so isValid is tested before the number is compared.
    for (QAction* action : menu->actions())
        if (action->data().isValid() && action->data().toInt() == nodeID + kNodeLogMenuTagBase)
            return action;
    return nullptr;
}

bool TTarvo2_MainForm::RemoveNodeLogMenuItem(QMenu* menu, int nodeID)
{
    QAction* action = FindNodeLogMenuItem(menu, nodeID);
    if (!action)
        return false;
    menu->removeAction(action);
    // removeAction does not delete the action. It is freed later, not at once, so that a signal it
    // is still sending can finish.
    action->deleteLater();
    return true;
}

void TTarvo2_MainForm::NodeLogMenuAboutToShow()
{
    // The marks are renewed when the menu opens, because a log window can also be closed by its
    // own button without the menu knowing.
    for (const auto& item : FNodeLists)
        if (QAction* action = item->NodeLogFormMenuItem()) {
            action->setChecked(item->NodeLogFormVisible());
            action->setEnabled(item->NodeLogFormEnabled());
        }
    MainFormAction_NodeLogShowAll->setEnabled(!FNodeLists.empty());
    MainFormAction_NodeLogHideAll->setEnabled(!FNodeLists.empty());
}

void TTarvo2_MainForm::NodeLogMenuItemClick(QAction* action)
{
    TOneNetworksNodeItem* item = FindNodeItemByNodeID(action->data().toInt() - kNodeLogMenuTagBase);
    if (!item)
        return;
    // The action has already toggled its mark: it now shows the state wanted.
    item->SetNodeLogFormVisible(action->isChecked());
    // Read back, because a log window that is not enabled ignores the request and the mark must
    // not claim otherwise.
    action->setChecked(item->NodeLogFormVisible());
}

void TTarvo2_MainForm::DetectStartAllNode()
{
    // A node window may be freed while another one detects: walk a snapshot.
    QList<QPointer<TNodeListForm>> forms;
    for (const auto& item : FNodeLists)
        forms << item->NodeForm();
    for (const QPointer<TNodeListForm>& form : forms)
        if (form)
            form->NodeDetectStart();
}

// Deletes the network whose tab is in front. With no active window, or one that belongs to no
// entry, nothing happens and nothing is asked.
void TTarvo2_MainForm::DelNetworkAction()
{
    QMdiSubWindow* active = FNodeWindowArea->activeSubWindow();
    for (size_t i = 0; i < FNodeLists.size(); ++i) {
        TNodeListForm* form = FNodeLists[i]->NodeForm();
        if (!form || !active || active->widget() != form)
            continue;
        const int id = FNodeLists[i]->NodeID();
        if (AskUser(this, mk_Warning, tr("Are you sure you want to delete %1 Node?").arg(id, 2, 10, QLatin1Char('0')),
                    mb_Yes | mb_No)
                == mb_Yes
            && TrendSamplesMayGo({form}, QString()))
            DeleteNetworkByIndex(int(i));
        // Leaves the loop after the match whatever the answer was: the deletion has changed the
        // list the loop runs over.
        return;
    }
}

void TTarvo2_MainForm::DelAllNetworkAction()
{
    // The samples are asked about only after the first yes, and a no to either question keeps
    // every network.
    if (AskUser(this, mk_Warning, tr("Are you sure you want to delete all the Node?"), mb_Yes | mb_No)
            == mb_Yes
        && TrendSamplesMayGo(AllNodeForms(), QString()))
        DeleteAllNetworks();
}
