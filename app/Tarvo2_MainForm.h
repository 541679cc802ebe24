#pragma once
// The program's main window: owner of the port scan, the default network
// settings, the system log and network list docks, the tabbed area for node
// windows, the menus and the settings file.
#include "app/CommandLine.h"
#include "app/MainSettings.h"
#include "app/NodeNetworkSettingsHolder.h"
#include "app/PortScanSource.h"
#include "app/TQM719AdditionalModemSettingsForm.h"
#include "app/LaunchWindows.h"
#include "comm/CommPortListHolder.h"
#include "hart/ZorGuardCodes.h"

#include <QDockWidget>
#include <QMainWindow>
#include <QPointer>
#include <functional>
#include <memory>
#include <vector>

class QAction;
class QActionGroup;
class QDockWidget;
class QLabel;
class QMdiArea;
class QMenu;
class QTreeWidget;
class TAboutForm;
class TAddNetworkForm;
class TBaseHARTNetwork;
class TComEngine;
class TFormSplashScreen;
class TLocalizer;
class TLogForm;
class TNodeListForm;
class TNodeokListForm;
struct TNodeSettingsDialogRequest;
class THARTNetwork;

// One network of the main form: its node window (which owns the network
// engine and the transport) and the log window's panel and menu entry.
class TTQM719PortListModem;

class TOneNetworksNodeItem : public TPersistent {
public:
    int NodeID() const { return FNodeID; }
    void SetNodeID(int value) { FNodeID = value; }
    bool NodeEnabled() const { return FNodeEnabled; }
    void SetNodeEnabled(bool value) { FNodeEnabled = value; }
    int Index() const { return FIndex; }
    void SetIndex(int value) { FIndex = value; }
    QString NodeCaption() const { return FCaptionStr; }
    void SetNodeCaption(const QString& value) { FCaptionStr = value; }
    QString NodeStatus() const { return FStatusStr; }
    void SetNodeStatus(const QString& value) { FStatusStr = value; }
    TNodeListForm* NodeForm() const;
    void SetNodeForm(TNodeListForm* form);
    QDockWidget* NodeLogFormDockPanel() const { return FNodeLogFormDockPanel.data(); }
    void SetNodeLogFormDockPanel(QDockWidget* panel) { FNodeLogFormDockPanel = panel; }
    QAction* NodeLogFormMenuItem() const { return FNodeLogFormMenuItem.data(); }
    void SetNodeLogFormMenuItem(QAction* item) { FNodeLogFormMenuItem = item; }

    bool NodeLogFormVisible() const;
    void SetNodeLogFormVisible(bool value);
    bool NodeLogFormEnabled() const;
    QString NodeLogFormCaption() const;
    // The node window's transport; none without a node window.
    TComEngine* Transport() const;

private:
    int FNodeID = -1;
    bool FNodeEnabled = false;
    int FIndex = -1;
    QString FCaptionStr;
    QString FStatusStr;
    QPointer<TNodeListForm> FNodeForm;
    QPointer<QDockWidget> FNodeLogFormDockPanel;
    QPointer<QAction> FNodeLogFormMenuItem;
};

class IDevWindowFactory;

class TTarvo2_MainForm : public QMainWindow {
    Q_OBJECT

public:
    static constexpr int kStatusPanelCount = 4;
    static constexpr int kMaxNodeNums = 10;
    // A network's entry in "Node Log Window(s)" carries its node ID plus this.
    static constexpr int kNodeLogMenuTagBase = 1011;

    // arguments: the command line without the program name. localizer may be
    // null (no language but English). portBackends: what the port list asks
    // of the system; empty means the system's own.
    explicit TTarvo2_MainForm(const QStringList& arguments = {}, TLocalizer* localizer = nullptr, QWidget* parent = nullptr,
                              TCommPortListBackends portBackends = {});
    ~TTarvo2_MainForm() override;

    // The factory of the device windows, given to every network created
    // after this call (not owned; outlives the form's networks).
    // Also tells the factory's windows of this window and of the fast page mode.
    void SetDevWindowFactory(IDevWindowFactory* factory);

    // The program's one port list.
    TCommunicationPortList* CommunicationPortsList() const { return FCommunicationPortsList.get(); }
    // What the port list's scans ask the TQM719 modems through (time limits, the port's times).
    TTQM719PortListModem* PortListModem() const { return FPortListModem.get(); }
    // The port scan at start: the port list's unless replaced before
    // RunStartUpSplash.
    void SetPortScanSource(std::unique_ptr<IPortScanSource> source);
    IPortScanSource* PortScanSource() const { return FPortScanSource.get(); }

    // Shows the splash modally while the port scan runs; returns when it has
    // closed (scan end, or maxScreenTimeMs at the latest).
    void RunStartUpSplash(int minScreenTimeMs = 1500, int maxScreenTimeMs = 30000);
    TFormSplashScreen* SplashScreen() const;

    // The size the window opens at on a screen of this available area, when
    // no size was saved: its first size, wider where the screen allows a node
    // window beside the network list to show its tool bar whole.
    QSize OpeningSize(const QRect& available) const;

    // A later start asked us to come to the front.
    void RestoreApplication();

    bool IsFastPageRWModeEnabled() const;

    QString VerzioStr() const { return FVerzioStr; }
    QString VerzioDatum() const { return FVerzioDatum; }
    const TCommandLineOptions& CommandLineOptions() const { return FCommandLine; }
    bool DevIDPossibleZeroModeOn() const { return FDevIDPossibleZeroModeOn; }
    bool VisibleOnMainLogForm() const { return FVisibleOnMainLogForm; }
    bool VisibleOnNodeLogForm() const { return FVisibleOnNodeLogForm; }
    int NodeLogFormDefaultDocked() const { return FNodeLogFormDefaultDocked; }
    TNodeNetworkSettingsHolder* DefaultNetworkSettings() const { return FDefaultNetworkSettings.get(); }

    // The node windows of the networks live here as tabs.
    QMdiArea* NodeWindowArea() const { return FNodeWindowArea; }
    void SetNodeTabsVisible(bool visible);
    void KeepNodeWindowsInTabs();
    TNodeokListForm* NodeokListForm() const { return FNodeokListForm; }
    QDockWidget* ProjectDockPanel() const { return FProjectDockPanel; }
    QDockWidget* MainLogFormDockPanel() const { return FMainLogFormDockPanel; }
    TLogForm* SystemLog() const;
    QLabel* StatusPanel(int index) const;
    TAboutForm* AboutForm() const { return FAboutForm; }
    QMenu* LanguageMenu() const { return FLanguageMenu; }
    QMenu* NodeLogWindowsMenu() const { return FNodeLogWindowsMenu; }

    QAction* MainFormAction_Exit = nullptr;
    QAction* MainFormAction_AddNetwork = nullptr;
    QAction* MainFormAction_DelNetwork = nullptr;
    QAction* MainFormAction_DelAllNetwork = nullptr;
    QAction* MainFormAction_DetectStartAllNode = nullptr;
    QAction* MainFormAction_FastPageRWModeEnabled = nullptr;
    QAction* MainFormAction_FastPageRWModeDisabled = nullptr;
    QAction* MainFormAction_ProjectWindowShowHide = nullptr;
    QAction* MainFormAction_SystemLog = nullptr; // View menu; its check follows the system log panel
    QAction* MainFormAction_NodeLogShowAll = nullptr;
    QAction* MainFormAction_NodeLogHideAll = nullptr;
    QAction* MainFormAction_NextWindow = nullptr;
    QAction* MainFormAction_PreviousWindow = nullptr;
    QAction* MainFormAction_About = nullptr;
    QAction* MainFormAction_ParameterFileViewer = nullptr; // Tools
    QAction* MainFormAction_EchoMapFileViewer = nullptr;   // Tools

    // The offline viewers, opened by the Tools menu (empty path) and by a file
    // named on the command line (after the form was first shown).
    std::function<void(QWidget* parent, const QString& path)> OnLaunchParameterFileViewer = LaunchParameterFileViewer;
    std::function<void(QWidget* parent, const QString& path)> OnLaunchEchoMapFileViewer = LaunchEchoMapFileViewer;

    // The settings file: read by the constructor, written on close.
    bool LoadMainSettings(const QString& fileName);
    bool SaveMainSettings(const QString& fileName);
    // The settings file as read at start (read again only when it changed since).
    bool SettingsFileExists() const;
    const TIniFile& SettingsFile() const;
    // The text of the last failed load or save; empty after success.
    QString SettingsErrorText() const { return FSettingsErrorText; }
    // The devices' guard codes as the settings file gives them; every network
    // created from then on passes them to its nodes.
    const TZorGuardCodes& GuardCodes() const { return FGuardCodes; }
    // Builds a panel for a window and places it by the saved layout (record
    // and !noSavedLayout) or at the default site with the default visibility.
    QDockWidget* CreateDockPanelForLogForm(TLogForm* window, Qt::DockWidgetArea defaultSite, const TOneDockedSettingsPersistent* record,
                                           bool noSavedLayout, bool defaultVisible);
    QDockWidget* CreateDockPanelForNetworkList(QWidget* window, Qt::DockWidgetArea defaultSite, const TOneDockedSettingsPersistent* record,
                                               bool noSavedLayout, bool defaultVisible);
    TDockPanelLayout DockPanelLayout(const QDockWidget* panel) const;

    // ---- the networks
    // Runs the add-network dialog and, on OK, builds a network on the chosen port.
    bool AddNetwork();
    // Stops what the network is doing, frees its windows, engine and transport
    // (the port is free again) and drops it from the lists.
    bool DeleteNetworkByIndex(int index);
    bool DeleteNetworkByNodeID(int nodeID);
    void DeleteAllNetworks();
    TOneNetworksNodeItem* GetNodeItem(int index) const;
    TOneNetworksNodeItem* FindNodeItemByNodeID(int nodeID) const;
    TOneNetworksNodeItem* FindNodeItemByComPort(const QString& port) const;
    int NodeNums() const { return FNodeNums; }
    int NodeIDNums() const { return FNodeIDNums; }
    void UpdateNetworkActions();
    void UpdateDeleteConnectActions();
    void AddNodeLogMenuItem(QMenu* menu, TOneNetworksNodeItem* item);
    QAction* FindNodeLogMenuItem(QMenu* menu, int nodeID) const;
    bool RemoveNodeLogMenuItem(QMenu* menu, int nodeID);
    // "Detect start all node": every node window starts a detection where one may start.
    void DetectStartAllNode();
    // "Del Network": the network whose node window is active, after a question.
    void DelNetworkAction();
    void DelAllNetworkAction();
    void CreateAddNetworkFormOnce();
    TAddNetworkForm* AddNetworkDialog() const;

    // The modem settings dialog, made on the first modem request of the add-network dialog.
    void CreateModemMoreSettingsOnce();
    TTQM719AdditionalModemSettingsForm* ModemMoreSettings() const { return FModemMoreSettings.data(); }
    // The network the modem dialog works for; none while adding a network.
    TOneNetworksNodeItem* SelectedNodeItem() const { return FSelectedNodeItem; }

    // Shows an error to the user; a message of the message service unless replaced (tests).
    std::function<void(const QString& text)> OnShowError;
    // The network log panels to keep in the settings file (the networks fill it).
    std::function<QList<TNodeLogLayoutEntry>()> OnCollectNodeLogLayouts;
    // The log panels of the networks that are on, as the settings file keeps
    // them when OnCollectNodeLogLayouts is not set.
    QList<TNodeLogLayoutEntry> VisibleNodeLogLayouts() const;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void CreateActions();
    void CreateMenusAndToolBar();
    void CreateStatusBar();
    void CreateCentralArea();
    void DockMainWindows();
    // A window without a panel of its own gets one.
    QDockWidget* WrapInDockPanel(QWidget* window);
    QDockWidget* PlaceDockPanel(QDockWidget* panel, Qt::DockWidgetArea defaultSite, const TOneDockedSettingsPersistent* record,
                                bool noSavedLayout, bool defaultVisible);
    void ApplySavedPlacement();
    void RetranslateUi();
    void FillLanguageMenu();
    void FillWindowMenu();
    void ConnectPortScanSource();
    void AfterShowStartUp();
    void AddSystemLog(const QString& tag, const QString& text);
    void ShowError(const QString& text);

    void ProjectWindowShowHide();
    void ShowAbout();

    // Port scan answers.
    void StartUpdateCommList();
    void UpdateProgressCommList(const QString& message, TSplashStep step);
    void EndUpdateCommList();
    void DevicesPortRemoved(const QString& portName);
    void DevicesPortArrived(const QString& portName);

    // The networks.
    void BuildNetwork(int nodeID, const QString& port, const TNodeNetworkSettingsHolder* settings);
    void WireNodeWindow(TNodeListForm* form);
    void WireNetworkList();
    void StopNetworkActivity(TNodeListForm* form);
    // Deleting a network frees its devices with their trend windows: samples
    // held there go only after the user's Yes to the question.
    bool TrendSamplesMayGo(const std::vector<TNodeListForm*>& forms, const QString& question);
    bool TrendSamplesOfNodesMayGo(const std::vector<int>& nodeIDs);
    std::vector<TNodeListForm*> AllNodeForms() const;
    // Exit and closing the main window end the program: everything stops,
    // the settings are saved once, every window goes, the event loop returns.
    void EndProgram();
    void NodeLogMenuAboutToShow();
    void NodeLogMenuItemClick(QAction* item);
    int RunNodeSettingsDialog(QWidget* parent, TNodeSettingsDialogRequest& request);
    // Answers to the add-network dialog's modem requests.
    TTQM719AdditionalModemSettingsForm* PrepareModemDialog(QObject* sender, const QString& port, TCommunicationMode mode);
    void ReleaseModemDialog();
    TTQM719ComPort* SelectedNetworkModemPort() const;
    int ShowModemMoreSettings(QObject* sender, QString& port, TCommunicationMode mode);
    void FollowModemLink(const TTQM719AdditionalModemSettingsForm::TLinkAtClose& link, QString& port, int& answer);
    bool SendModemLPRSState(QObject* sender, const QString& port, TCommunicationMode mode, bool loopPowerOn, bool resistorOn);
    bool RefreshModemLPRSState(QObject* sender, const QString& port, TCommunicationMode mode, bool& loopPowerOn, bool& resistorOn);
    void ShowModemLPRSResult(const TModemLPRSResult& result, const QString& port, bool previousLP, bool previousRS);
    void RefreshLPRSButtons();
    void ModemLogToNodeLog(const QString& tag, const QString& text);
    void AddNetworkFormClosed();
    // The engine of a new network: the program's network of the maker's
    // models (tests put other networks here).
    virtual THARTNetwork* CreateNetworkEngine(int nodeID);
    IDevWindowFactory* FDevWindowFactory = nullptr;

    TCommandLineOptions FCommandLine;
    QString FVerzioStr;
    QString FVerzioDatum;
    QString FSaveLoadSettingsFileNameWithPath;
    bool FDevIDPossibleZeroModeOn = false;
    bool FVisibleOnMainLogForm = false;
    bool FVisibleOnProjectForm = true;
    bool FVisibleOnNodeLogForm = false;
    int FNodeLogFormDefaultDocked = 3;
    bool FShowEchomapListFormOn = false;
    bool FShowParamEditViewFormOn = false;
    bool FAfterShowPosted = false;
    bool FRefreshActive = false;
    bool FEnding = false;
    QString FSettingsErrorText;
    TZorGuardCodes FGuardCodes;
    QRect FSavedGeometry;
    bool FSavedMaximized = false;
    QByteArray FSavedDockLayout;

    std::unique_ptr<TNodeNetworkSettingsHolder> FDefaultNetworkSettings;
    std::unique_ptr<TCommunicationPortList> FCommunicationPortsList;
    std::unique_ptr<TTQM719PortListModem> FPortListModem;
    std::unique_ptr<IPortScanSource> FPortScanSource;
    TLocalizer* FLocalizer = nullptr;
    QPointer<TFormSplashScreen> FSplashScreen;
    TAboutForm* FAboutForm = nullptr;

    std::vector<std::unique_ptr<TOneNetworksNodeItem>> FNodeLists;
    int FNodeNums = 0;
    int FNodeIDNums = 0;
    TOneNetworksNodeItem* FSelectedNodeItem = nullptr;
    QPointer<TAddNetworkForm> FAddNetworkForm;
    QPointer<TTQM719AdditionalModemSettingsForm> FModemMoreSettings;

    QMdiArea* FNodeWindowArea = nullptr;
    TNodeokListForm* FNodeokListForm = nullptr;
    QPointer<TLogForm> FSystemLogForm;
    QDockWidget* FProjectDockPanel = nullptr;
    QDockWidget* FMainLogFormDockPanel = nullptr;
    QLabel* FStatusPanels[kStatusPanelCount] = {};

    QMenu* FFileMenu = nullptr;
    QMenu* FNetworkMenu = nullptr;
    QMenu* FSetupMenu = nullptr;
    QMenu* FLanguageMenu = nullptr;
    QMenu* FFastPageMenu = nullptr;
    QMenu* FViewMenu = nullptr;
    QMenu* FNodeLogWindowsMenu = nullptr;
    QMenu* FToolsMenu = nullptr;
    QMenu* FWindowMenu = nullptr;
    QMenu* FHelpMenu = nullptr;
    QToolBar* FToolBar = nullptr;
    QActionGroup* FFastPageGroup = nullptr;
    QActionGroup* FLanguageGroup = nullptr;
};
