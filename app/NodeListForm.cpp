#include "app/NodeListForm.h"

#include "app/NodeStatusPanelView.h"
#include "app/NodeTextFormat.h"
#include "controls/ProgramIconsView.h"

#include "windows/DeviceHozzaferesForm.h"
#include "windows/TimeOutMsgForm.h"
#include "app/ScanningNetworkForm.h"
#include "app/LaunchWindows.h"
#include "comm/LogForm.h"
#include "core/DelphiTypes.h"
#include "core/TextFormat.h"
#include "hart/DevGeneric.h"
#include "hart/DeviceIdentData.h"
#include "hart/HARTZorGeneric.h"
#include "core/parametercontener.h"
#include "devices/ZorGenericPrgRules.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWindowStateChangeEvent>

namespace {

QString NodeText(int id, const QString& port)
{
    return QStringLiteral("Node %1[%2]").arg(Two(id), port);
}

} // namespace

// Life ----------------------------------------------------------------------------------

TNodeListForm::TNodeListForm(QWidget* AOwner, int FormID)
    : QWidget(AOwner)
    , FMyID(FormID)
    , FMyNodeNetworkSettings(std::make_unique<TNodeNetworkSettingsHolder>())
{
    setObjectName(QStringLiteral("NodeListForm%1").arg(FormID));
    setAttribute(Qt::WA_DeleteOnClose, false);
    BuildUi();
    WireParts();
    FDeviceHozzaferesForm = new TDeviceHozzaferesForm(this);
    FWaitConnectDHF = new TDeviceHozzaferesForm(this);
    FWaitConnectDHF->SetMessageTitle(QStringLiteral(" "));
    FWaitConnectDHF->SetMessageStr(tr("Open the communication port is in progress..."));
    FWaitConnectDHF->SetCancelAbortGombVisible(false);
    FScanningNetworkForm = new TScanningNetworkForm(this);
    // Dialogs of a node window behind another tab wait until it comes to the front.
    for (QWidget* dialog : std::initializer_list<QWidget*>{FScanningNetworkForm, FDeviceHozzaferesForm, FWaitConnectDHF})
        dialog->installEventFilter(this);
    RefreshTitle();
    resize(800, 200);
}

TNodeListForm::~TNodeListForm()
{
    FDestroying = true;
    // The list outlives this object's members while the widget goes: no notices back.
    FDeviceList->CanTickRow = nullptr;
    FDeviceList->OnRowTicked = nullptr;
    FDeviceList->OnEditCommit = nullptr;
    FDeviceList->OnEditCancel = nullptr;
    FDeviceList->OnEditFocusLost = nullptr;
    if (FHartNetworks)
        FHartNetworks->HideAllDeviceMeroAblak();
    delete FScanningNetworkForm;
    FScanningNetworkForm = nullptr;
    FTransport.Release();
    if (FHartNetworks) {
        UnwireNetworkEvents();
        FWindows.Release();
        FHartNetworks->SetComEngine(nullptr);
        delete FHartNetworks.data();
    }
    // Nobody else releases the transport once it is detached.
    delete FTransport.Engine();
}

void TNodeListForm::BuildUi()
{
    BuildActions();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    FToolBar = new QToolBar(this);
    FToolBar->setFixedHeight(27);
    FToolBar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    FToolBar->setIconSize(QSize(16, 16));
    const std::pair<QAction*, int> buttons[] = {
        {Action_DeviceDetecting, 80}, {Action_DeviceDetectingAll, 80}, {Action_NodeSettings, 100},
        {Action_DeviceSettings, 100}, {Action_PollingStartStop, 60}, {Action_TrendWindowOn, 60},
        {Action_TrendWindowClose, 60}, {Action_ShowDeviceEchoMapWindow, 80}, {Action_DeviceUserCalibration, 80},
    };
    for (const auto& [action, width] : buttons) {
        FToolBar->addAction(action);
        if (auto* button = qobject_cast<QToolButton*>(FToolBar->widgetForAction(action))) {
            button->setAutoRaise(true);
            button->setMinimumWidth(width);
        }
    }
    // Buttons that do not fit go behind the tool bar's extension arrow instead of widening the window.
    FToolBar->setMinimumWidth(0);
    // The way back after a lost port: the greyed list offers no menu then.
    auto* connectButton = new QToolButton(FToolBar);
    connectButton->setDefaultAction(Action_Connect);
    connectButton->setAutoRaise(true);
    connectButton->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    FToolBarConnect = FToolBar->insertWidget(FToolBar->actions().value(0), connectButton);
    FToolBarConnect->setVisible(false);
    layout->addWidget(FToolBar);

    FDeviceList = new TNodeDeviceListView(this);
    connect(FDeviceList, &QTreeWidget::itemSelectionChanged, this, [this] { DeviceListSelectionChanged(); });
    connect(FDeviceList, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* item, int column) {
        DeviceListDoubleClicked(FDeviceList->indexOfTopLevelItem(item), column);
    });
    connect(FDeviceList, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
        FPopupMenu->popup(FDeviceList->viewport()->mapToGlobal(pos));
    });
    layout->addWidget(FDeviceList, 1);

    FPopupMenu = new QMenu(this);
    FPopupMenu->addAction(Action_DeviceDetecting);
    FPopupMenu->addAction(Action_DeviceDetectingAll);
    FPopupMenu->addAction(Action_StopDeviceDetecting);
    FPopupMenu->addAction(Action_PollingStartStop);
    FPopupMenu->addAction(Action_NodeSettings);
    FPopupMenu->addSeparator();
    FPopupMenu->addAction(Action_Connect);
    FPopupMenu->addAction(Action_Disconnect);
    FPopupMenu->addSeparator();
    FDeviceSettingMenu = FPopupMenu->addMenu(tr("Device Setting"));
    FDeviceSettingMenu->addAction(Action_DeviceSettings);
    FDeviceSettingMenu->addAction(Action_LoadDeviceSettingsFromFile);
    FDeviceSettingMenu->addAction(Action_SaveDeviceSettingsToFile);
    FPopupMenu->addAction(Action_DeviceUserCalibration);
    FPopupMenu->addAction(Action_ClearSelectedDeviceCounters);
    FPopupMenu->addAction(Action_ClearAllDeviceCounters);
    FPopupMenu->addAction(Action_ShowDeviceEchoMapWindow);
    FPopupMenu->addAction(Action_CloseEchoMapWindow);
    FPopupMenu->addSeparator();
    FPopupMenu->addAction(Action_AllMeasWindowOn);
    FPopupMenu->addAction(Action_AllMeasWindowClose);
    FPopupMenu->addAction(Action_SelectInvertMeasWindow);
    FPopupMenu->addSeparator();
    FPopupMenu->addAction(Action_TrendWindowOn);
    FPopupMenu->addAction(Action_TrendWindowClose);
    FPopupMenu->addAction(Action_AllTrendWindowOn);
    FPopupMenu->addAction(Action_AllTrendWindowClose);
    FPopupMenu->addSeparator();
    FPopupMenu->addAction(Action_ShowDeviceStatusWindow);
    FPopupMenu->addAction(Action_LogWindowOnOff);
    connect(FPopupMenu, &QMenu::aboutToShow, this, [this] { PopupMenuAboutToShow(); });

    NodeStatusBar = new QStatusBar(this);
    NodeStatusBar->setSizeGripEnabled(false);
    // The polling panels share what is left rather than demanding 300 each:
    // a window wider than its tab is cut at the right, tool bar and all.
    const int panelWidths[4] = {110, 60, 150, 150};
    for (int i = 0; i < 4; ++i) {
        // The transport's messages widen their panel; the line state and the
        // polling texts change with every exchange and keep their room.
        FStatusPanels[i] = new TNodeStatusPanel(NodeStatusBar, panelWidths[i], i == 0,
                                                i == 1 ? Qt::AlignHCenter : Qt::AlignLeft);
        FStatusPanels[i]->setObjectName(QStringLiteral("NodeStatusPanel%1").arg(i));
        NodeStatusBar->addWidget(FStatusPanels[i], i >= 2 ? 1 : 0);
    }
    layout->addWidget(NodeStatusBar);
}

int TNodeListForm::ToolBarWidthHint()
{
    // A window of its own, never shown: its tool bar as the networks' will be, Connect included.
    TNodeListForm probe(nullptr, -1);
    probe.FToolBarConnect->setVisible(true);
    return probe.FToolBar->sizeHint().width();
}

void TNodeListForm::SetActionIcons()
{
    const std::pair<QAction*, const char*> icons[] = {
        {Action_DeviceDetecting, "detect"},
        {Action_DeviceDetectingAll, "detect_all"},
        {Action_StopDeviceDetecting, "stop_detect"},
        {Action_PollingStartStop, "polling"},
        {Action_NodeSettings, "node_settings"},
        {Action_Connect, "connect"},
        {Action_Disconnect, "disconnect"},
        {Action_DeviceSettings, "device_settings"},
        {Action_LoadDeviceSettingsFromFile, "load_settings"},
        {Action_SaveDeviceSettingsToFile, "save_settings"},
        {Action_DeviceUserCalibration, "calibration"},
        {Action_ClearSelectedDeviceCounters, "clear_counters"},
        {Action_ClearAllDeviceCounters, "clear_all_counters"},
        {Action_ShowDeviceEchoMapWindow, "echo_diagram"},
        {Action_CloseEchoMapWindow, "echo_diagram_close"},
        {Action_AllMeasWindowOn, "meas_window_all_on"},
        {Action_AllMeasWindowClose, "meas_window_all_close"},
        {Action_SelectInvertMeasWindow, "select_invert"},
        {Action_TrendWindowOn, "trend_on"},
        {Action_TrendWindowClose, "trend_close"},
        {Action_AllTrendWindowOn, "trend_all_on"},
        {Action_AllTrendWindowClose, "trend_all_close"},
        {Action_ShowDeviceStatusWindow, "device_status"},
        {Action_LogWindowOnOff, "log_window"},
    };
    for (const auto& [action, name] : icons)
        action->setIcon(ProgramIcon(QLatin1String(name)));
}

void TNodeListForm::BuildActions()
{
    auto make = [this](const QString& text, const QString& hint, void (TNodeListForm::*slot)()) {
        auto* action = new QAction(text, this);
        if (!hint.isEmpty())
            action->setToolTip(hint);
        if (slot)
            connect(action, &QAction::triggered, this, [this, slot] { (this->*slot)(); });
        return action;
    };
    Action_DeviceDetecting = new QAction(tr("Detect"), this);
    Action_DeviceDetecting->setToolTip(tr("Search device"));
    connect(Action_DeviceDetecting, &QAction::triggered, this, [this] { DeviceDetecting(false); });
    Action_DeviceDetectingAll = new QAction(tr("Detect All"), this);
    Action_DeviceDetectingAll->setToolTip(tr("All Device search for the entire address range"));
    connect(Action_DeviceDetectingAll, &QAction::triggered, this, [this] { DeviceDetecting(true); });
    Action_StopDeviceDetecting = make(tr("Stop detect"), QString(), &TNodeListForm::StopDeviceDetecting);
    Action_PollingStartStop = make(tr("Polling"), QString(), &TNodeListForm::PollingStartStop);
    Action_PollingStartStop->setCheckable(true);
    Action_NodeSettings = make(tr("Node Settings"), QString(), &TNodeListForm::NodeSettings);
    Action_Connect = make(tr("Connect"), QString(), &TNodeListForm::TryConnectToCommunicationPort);
    Action_Disconnect = make(tr("Disconnect"), QString(), &TNodeListForm::DisconnectFromCommunicationPort);
    Action_DeviceSettings = new QAction(tr("Device Settings"), this);
    Action_DeviceSettings->setToolTip(tr("Remote Programming"));
    connect(Action_DeviceSettings, &QAction::triggered, this, [this] { OpenDeviceProgWindow(); });
    // The menu names it in full, the tool button short.
    Action_DeviceUserCalibration = new QAction(tr("Device Calibration"), this);
    Action_DeviceUserCalibration->setIconText(tr("Calibration"));
    Action_DeviceUserCalibration->setToolTip(tr("Remote Calibration"));
    connect(Action_DeviceUserCalibration, &QAction::triggered, this, [this] {
        const int row = FDeviceList->SelectedRow();
        if (row < 0 || PollingInProgress() || !FHartNetworks)
            return;
        const TDeviceRowState state = RowState(row);
        if (state == drs_Valid || (state == drs_ZeroDevIDAllowed && FWindows.CalibrationEnabled(row))) {
            FEditing.SetEditedDevice(row);
            FWindows.ShowCalWindow(row, false);
        }
    });
    Action_LoadDeviceSettingsFromFile = make(tr("Load Settings from file..."), tr("Load Device Settings from file"),
                                             &TNodeListForm::LoadDeviceSettingsFromFile);
    Action_SaveDeviceSettingsToFile = make(tr("Save Settings to file..."), tr("Save Device Settings to file"),
                                           &TNodeListForm::SaveDeviceSettingsToFile);
    Action_ClearSelectedDeviceCounters = new QAction(tr("Clear Device counters"), this);
    Action_ClearSelectedDeviceCounters->setToolTip(tr("Clear selected device TX, RX counters"));
    connect(Action_ClearSelectedDeviceCounters, &QAction::triggered, this, [this] {
        const int row = FDeviceList->SelectedRow();
        if (IsUsableRow(row))
            FWindows.ClearCounters(row);
    });
    Action_ClearAllDeviceCounters = new QAction(tr("Clear all device counters"), this);
    Action_ClearAllDeviceCounters->setToolTip(tr("Clear all Device TX, RX counters"));
    connect(Action_ClearAllDeviceCounters, &QAction::triggered, this, [this] {
        for (int row = 0; row < RowCount(); ++row)
            if (IsUsableRow(row))
                FWindows.ClearCounters(row);
    });
    Action_AllMeasWindowOn = new QAction(tr("All measuring window On"), this);
    connect(Action_AllMeasWindowOn, &QAction::triggered, this, [this] {
        for (int row = 0; row < RowCount(); ++row)
            SetRowChecked(row, true);
    });
    Action_AllMeasWindowClose = new QAction(tr("Close all measure window"), this);
    connect(Action_AllMeasWindowClose, &QAction::triggered, this, [this] {
        FWindows.HideAllMeasWindows();
        for (int row = 0; row < RowCount(); ++row)
            SetRowChecked(row, false);
    });
    Action_SelectInvertMeasWindow = new QAction(tr("Select invert"), this);
    connect(Action_SelectInvertMeasWindow, &QAction::triggered, this, [this] {
        if (PollingInProgress()) {
            FPolling.Stop();
            UncheckPolling();
        }
        for (int row = 0; row < RowCount(); ++row)
            SetRowChecked(row, !RowChecked(row));
    });
    Action_ShowDeviceStatusWindow = new QAction(tr("Show Device Status Window"), this);
    connect(Action_ShowDeviceStatusWindow, &QAction::triggered, this, [this] {
        const int row = FDeviceList->SelectedRow();
        if (IsUsableRow(row))
            FWindows.ShowStatusWindow(row);
    });
    Action_LogWindowOnOff = new QAction(tr("Log Window On/Off"), this);
    Action_LogWindowOnOff->setCheckable(true);
    connect(Action_LogWindowOnOff, &QAction::triggered, this, [this] { SetLogWindowOnOffState(!IsLogWindowOn()); });
    Action_LogWindowOnOff->setVisible(false);
    Action_LogWindowOnOff->setEnabled(false);

    Action_TrendWindowOn = make(tr("Trend On"), tr("Show Device Trend Window"), &TNodeListForm::TrendWindowOn);
    Action_TrendWindowOn->setCheckable(true);
    Action_TrendWindowClose = make(tr("Trend Close"), tr("Close Device Trend Window"), &TNodeListForm::TrendWindowClose);
    Action_AllTrendWindowOn = make(tr("All Trend Window On"), QString(), &TNodeListForm::AllTrendWindowOn);
    Action_AllTrendWindowClose = make(tr("Close All Trend Window"), QString(), &TNodeListForm::AllTrendWindowClose);
    Action_ShowDeviceEchoMapWindow
        = make(tr("Echo Diagram"), tr("Show Echo Diagram window"), &TNodeListForm::ShowDeviceEchoMapWindow);
    Action_CloseEchoMapWindow = make(tr("Echo Diagram Close"), tr("Close Echo diagram window"), &TNodeListForm::CloseEchoMapWindow);

    for (QAction* a : {Action_TrendWindowOn, Action_TrendWindowClose, Action_AllTrendWindowOn,
                       Action_AllTrendWindowClose, Action_ShowDeviceEchoMapWindow, Action_CloseEchoMapWindow,
                       Action_DeviceSettings, Action_DeviceUserCalibration, Action_PollingStartStop,
                       Action_StopDeviceDetecting, Action_ClearSelectedDeviceCounters, Action_ClearAllDeviceCounters,
                       Action_AllMeasWindowOn, Action_AllMeasWindowClose, Action_SelectInvertMeasWindow,
                       Action_ShowDeviceStatusWindow, Action_LoadDeviceSettingsFromFile, Action_SaveDeviceSettingsToFile})
        a->setEnabled(false);
    Action_Disconnect->setEnabled(false);
    SetActionIcons();
}

// The parts' notices.
void TNodeListForm::WireParts()
{
    FDeviceList->CanTickRow = [this](int row) { return IsUsableRow(row); };
    FDeviceList->OnRowTicked = [this](int row, bool ticked) { SetMeasWindowState(row, ticked); };
    FDeviceList->OnEditCommit = [this] { CommitCellEdit(); };
    FDeviceList->OnEditCancel = [this] { CancelCellEdit(); };
    FDeviceList->OnEditFocusLost = [this] {
        // A message box takes the focus while an edit is committed: that is no cancel.
        if (!FCommittingEdit)
            CancelCellEdit();
    };
    FWindows.OnProgWinShown = [this] { ProgWinShow(); };
    FWindows.OnProgWinClosed = [this](int row) { ProgWinClose(row); };
    FWindows.OnCalWinShown = [this] { UnwireNetworkEvents(); };
    FWindows.OnCalWinClosed = [this](int row) { CalWinClose(row); };
    FTransport.SetSystemLog([this](const QString& tag, const QString& text) {
        if (OnSystemLog)
            OnSystemLog(tag, text);
    });
    FBatches.Now = [this] { return CurrentTime(); };
}

// Properties ----------------------------------------------------------------------------

QString TNodeListForm::TitleText() const
{
    return QStringLiteral("Node %1[%2] - Device list...").arg(Two(FMyID), FComNev);
}

void TNodeListForm::RefreshTitle()
{
    setWindowTitle(TitleText());
}

void TNodeListForm::SetFormTitleComName(const QString& value)
{
    FComNev = value;
    RefreshTitle();
}

void TNodeListForm::SetHartNetwork(TBaseHARTNetwork* network)
{
    FHartNetworks = network;
    FTransport.SetNetwork(network);
    FDetection.SetNetwork(network);
    FBatches.SetNetwork(network);
    FPolling.SetNetwork(network);
    FWindows.SetNetwork(network);
}
void TNodeListForm::SetLogForm(TLogForm* logForm)
{
    FLogForm = logForm;
    Action_LogWindowOnOff->setVisible(logForm != nullptr);
    Action_LogWindowOnOff->setEnabled(logForm != nullptr);
}

void TNodeListForm::SetMyNodeNetworkSettings(const TNodeNetworkSettingsHolder* settings)
{
    if (settings)
        FMyNodeNetworkSettings->Assign(settings);
}

TComEngine* TNodeListForm::Transport() const
{
    return FTransport.Engine();
}
bool TNodeListForm::PollingInProgress() const
{
    return FPolling.InProgress();
}

// Messages ------------------------------------------------------------------------------

TMsgButton TNodeListForm::Ask(TMsgKind kind, const QString& text, TMsgButtons buttons, TMsgButton defaultButton)
{
    if (FQuestionsMuted) {
        for (TMsgButton b : {mb_Cancel, mb_Abort, mb_No})
            if (buttons & b)
                return b;
        return mb_Ok;
    }
    return AskUser(this, kind, text, buttons, defaultButton);
}

void TNodeListForm::Warning(const QString& text)
{
    Ask(mk_Warning, text, mb_Ok);
}

void TNodeListForm::Error(const QString& text)
{
    Ask(mk_Error, text, mb_Ok);
}

void TNodeListForm::NodeLog(const QString& text, TLogClassType type)
{
    if (FLogForm)
        FLogForm->Add_Log(QStringLiteral("SYS"), text, type);
}

// Status bar -----------------------------------------------------------------------------

void TNodeListForm::SetStatusPanel(int panel, const QString& text)
{
    if (panel == 1) {
        DrawLineStatePanel(text);
        return;
    }
    // A panel narrower than its text still tells all of it on hover.
    FStatusPanels[panel]->SetText(text);
}

void TNodeListForm::DrawLineStatePanel(const QString& text)
{
    QColor background;
    bool bold = false;
    LineStateLook(text, background, bold);
    FStatusPanels[1]->SetLook(background, bold);
    FStatusPanels[1]->SetText(text);
}

QString TNodeListForm::StatusPanelText(int panel) const
{
    return panel >= 0 && panel < 4 ? FStatusPanels[panel]->text() : QString();
}

// Event wiring ---------------------------------------------------------------------------

void TNodeListForm::WireTransportEvents()
{
    FTransport.Wire();
}
void TNodeListForm::WireNetworkEvents()
{
    WireTransportEvents();
    TBaseHARTNetwork* net = FHartNetworks.data();
    if (!net)
        return;
    FNetworkEventsWired = true;
    FDetection.Wire();
    FBatches.Wire();
    net->OnDeviceChanged = [this](TObject*, THART_Generic* device, TSystemStatus) { DeviceChanged(device); };
    net->OnDeviceFrameError = [this](TObject*, THART_Generic* device, TSystemStatus) { DeviceFrameError(device); };

    net->OnPollingDevicesStart = [this](TObject*, int) { PollingStarted(); };
    net->OnPollingDeviceEnd = [this](TObject*) { PollingEnded(); };
    net->OnPollingDeviceError = [this](TObject*, const QString& msg, int dev) {
        if (FPolling.DeviceError(msg, dev))
            FDeviceList->SetRowStatusText(dev, msg);
    };
    net->OnPollingDeviceProgress = [this](TObject*, int dev, int cmd, int state) {
        SetStatusPanel(2, FPolling.Progress(dev, cmd, state));
    };
    net->OnPollingDeviceNoMoreError = [this](TObject*, int dev) { FPolling.DeviceRecovered(dev); };
    net->OnPollingGlobalMaxTimerProgress = [this](TObject*, uint32_t remaining, bool elapsed) {
        QString text;
        if (FPolling.MaxTimerText(remaining, elapsed, true, text))
            SetStatusPanel(3, text);
    };
    FWindows.Wire();
}

void TNodeListForm::UnwireNetworkEvents()
{
    TBaseHARTNetwork* net = FHartNetworks.data();
    if (!net)
        return;
    FNetworkEventsWired = false;
    FDetection.Unwire();
    FBatches.Unwire();
    net->OnDeviceChanged = nullptr;
    net->OnDeviceFrameError = nullptr;
    net->OnPollingDevicesStart = nullptr;
    net->OnPollingDeviceEnd = nullptr;
    net->OnPollingDeviceError = nullptr;
    net->OnPollingDeviceProgress = nullptr;
    net->OnPollingDeviceNoMoreError = nullptr;
    net->OnPollingGlobalMaxTimerProgress = nullptr;
}

// The transport's notices -------------------------------------------------------------------------

void TNodeListForm::ShowConnecting(bool on)
{
    if (!on) {
        FWaitConnectDHF->hide();
        setEnabled(true);
        FocusList();
        return;
    }
    FWaitConnectDHF->SetMessageTitle(QStringLiteral(" "));
    FWaitConnectDHF->SetMessageStr(tr("Open the communication port is in progress..."));
    FWaitConnectDHF->SetCancelAbortGombVisible(false);
    FWaitConnectDHF->SetProgressBarState(0, false);
    FWaitConnectDHF->FormRepozToOwnerFormPoz(this, fp_Center);
    FWaitConnectDHF->ShowProgress();
    setEnabled(false);
}

void TNodeListForm::ShowConnected(bool connected)
{
    Action_Connect->setEnabled(!connected);
    Action_Disconnect->setEnabled(connected);
}
void TNodeListForm::EndRunningDialogs()
{
    FDeviceHozzaferesForm->OnAbortRequest = nullptr;
    FDeviceHozzaferesForm->hide();
    CloseScanDialog();
}

void TNodeListForm::WithNetworkEventsOff(const std::function<void()>& f)
{
    const bool wasWired = FNetworkEventsWired;
    UnwireNetworkEvents();
    f();
    if (wasWired)
        WireNetworkEvents();
}

void TNodeListForm::EnableWindow()
{
    setEnabled(true);
}
// Connection -------------------------------------------------------------------------------

void TNodeListForm::OpenPortIfNeeded()
{
    FTransport.OpenIfNeeded();
}
void TNodeListForm::TryConnectToCommunicationPort()
{
    FTransport.Connect();
}
void TNodeListForm::DisconnectFromCommunicationPort()
{
    if (FTransport.Disconnect())
        SetPollingActionEnabled(false);
}
// Modem-error state -------------------------------------------------------------------------

void TNodeListForm::SetEnableDisableFormAtModemError(bool aFormEnabled)
{
    if (aFormEnabled)
        FTransport.LeaveModemError();
    else
        FTransport.EnterModemError();
}

void TNodeListForm::ShowModemError(bool on)
{
    if (!on) {
        FToolBarConnect->setVisible(false);
        // What the rows show is from before the port went: a detection confirms it.
        for (int row = 0; row < RowCount(); ++row)
            FDeviceList->SetCellText(row, dlc_Status, tr(kDeviceRowNotConfirmedText));
        Action_DeviceDetecting->setEnabled(true);
        Action_DeviceDetectingAll->setEnabled(true);
        Action_NodeSettings->setEnabled(true);
        Action_DeviceSettings->setEnabled(RowCount() > 0);
        FDeviceList->setEnabled(true);
        FDeviceList->SetModemErrorLook(false);
        FWindows.SetReadRequestsEnabled(FHartNetworks && FHartNetworks->GetSystemStatus() == sys_stat_IDLE);
        return;
    }
    if (FHartNetworks) {
        FWindows.HideAllMeasWindows();
        for (int row = 0; row < RowCount(); ++row)
            SetRowChecked(row, false);
        FWindows.CloseAllTrendWindows(false);
    }
    for (QAction* a : {Action_DeviceDetecting, Action_DeviceDetectingAll, Action_PollingStartStop,
                       Action_DeviceSettings, Action_DeviceUserCalibration, Action_TrendWindowOn,
                       Action_TrendWindowClose, Action_AllTrendWindowOn, Action_AllTrendWindowClose,
                       Action_ShowDeviceEchoMapWindow})
        a->setEnabled(false);
    Action_PollingStartStop->setChecked(false);
    // The trend windows were closed with the rest.
    Action_TrendWindowOn->setChecked(false);
    FTrendExists = false;
    FDeviceList->setEnabled(false);
    FDeviceList->SetModemErrorLook(true);
    // Nothing shown may claim an answer or a running poll that the lost port ended.
    for (int row = 0; row < RowCount(); ++row)
        FDeviceList->SetCellText(row, dlc_Status, tr(kDeviceRowPortLostText));
    SetStatusPanel(2, QString());
    SetStatusPanel(3, QString());
    FWindows.SetReadRequestsEnabled(false);
    Action_NodeSettings->setEnabled(true);
    Action_Connect->setEnabled(true);
    Action_Disconnect->setEnabled(true);
    FToolBarConnect->setVisible(true);
}

// Detection ---------------------------------------------------------------------------------

void TNodeListForm::NodeDetectStart()
{
    if (!Action_DeviceDetecting->isEnabled() || !FHartNetworks || FHartNetworks->DetectingIsProgress())
        return;
    const TSystemStatus status = FHartNetworks->GetSystemStatus();
    if (status == sys_stat_RecordingNormalMode || status == sys_stat_RecordingSilentMode)
        return;
    DeviceDetecting(false);
}

void TNodeListForm::DeviceDetecting(bool all)
{
    CancelCellEdit();
    if (!FHartNetworks)
        return;
    FWindows.HideAllMeasWindows();
    SetPollingActionEnabled(false);
    ClearDeviceList();
    WireNetworkEvents();
    Action_StopDeviceDetecting->setEnabled(true);
    TComEngine* engine = Transport();
    if (engine && !engine->Connected())
        OpenPortIfNeeded();
    if (!engine || !engine->Connected()) {
        Action_StopDeviceDetecting->setEnabled(false);
        Warning(QString::fromLatin1(kCouldNotOpenPortText));
        return;
    }
    FDetection.Start(all, *FMyNodeNetworkSettings);
}

void TNodeListForm::StopDeviceDetecting()
{
    FDetection.Stop();
}
void TNodeListForm::ShowScanDialog(int maximum, const QString& text, int position, std::function<void()> cancel)
{
    FScanningNetworkForm->setWindowTitle(tr("Scanning network...") + QStringLiteral(" (") + NodeText(FMyID, FComNev)
                                         + QStringLiteral(")"));
    FScanningNetworkForm->OnAbortNetworkScanning = [cancel](QObject*) { cancel(); };
    FScanningNetworkForm->InitState(maximum);
    FScanningNetworkForm->UpdateLabelsAndProgressBar(text, position, 0);
    FScanningNetworkForm->ShowFormCenterOnOwner();
    FScanningNetworkForm->show();
    FScanningNetworkForm->raise();
    setEnabled(false);
    // The dialog is our child: keep it usable while the window is disabled.
    FScanningNetworkForm->setEnabled(true);
    for (QAction* a : {Action_NodeSettings, Action_PollingStartStop, Action_LogWindowOnOff, Action_AllMeasWindowOn,
                       Action_AllMeasWindowClose, Action_SelectInvertMeasWindow, Action_ShowDeviceStatusWindow,
                       Action_DeviceSettings, Action_DeviceUserCalibration, Action_TrendWindowOn,
                       Action_TrendWindowClose, Action_AllTrendWindowOn, Action_AllTrendWindowClose,
                       Action_ShowDeviceEchoMapWindow, Action_CloseEchoMapWindow})
        a->setEnabled(false);
    Action_PollingStartStop->setChecked(false);
    Action_TrendWindowOn->setChecked(false);
    FTrendExists = false;
}

void TNodeListForm::UpdateScanDialog(const QString& text, int position, int cell)
{
    FScanningNetworkForm->UpdateLabelsAndProgressBar(text, position, cell);
}

void TNodeListForm::UpdateScanLabel(const QString& text)
{
    FScanningNetworkForm->UpdateLabels(text);
}

void TNodeListForm::DeviceFound(int index)
{
    if (FEnabledAddNewDevToLVOnFly)
        AddDeviceToList(index);
}
void TNodeListForm::CloseScanDialog()
{
    if (!FScanningNetworkForm)
        return;
    FScanningNetworkForm->hide();
    FScanningNetworkForm->OnAbortNetworkScanning = nullptr;
}

void TNodeListForm::AfterDetectActions()
{
    Action_DeviceDetecting->setEnabled(!FTransport.ModemError());
    Action_DeviceDetectingAll->setEnabled(!FTransport.ModemError());
    Action_NodeSettings->setEnabled(true);
    Action_LogWindowOnOff->setEnabled(FLogForm != nullptr);
    UpdateEmptyListActions();
    SetPollingActionEnabled(FDeviceList->AnyRowChecked());
    DeviceListSelectionChanged();
}

void TNodeListForm::EndScan()
{
    Action_StopDeviceDetecting->setEnabled(false);
    CloseScanDialog();
    setEnabled(true);
    AfterDetectActions();
}

void TNodeListForm::DetectionEnded(int count)
{
    if (OnDeviceDetectEnd)
        OnDeviceDetectEnd(this, FMyID, count);
}

void TNodeListForm::ListDevices(int count)
{
    FillDeviceList(count);
    AfterDetectActions();
}
// The device list ---------------------------------------------------------------------------

bool TNodeListForm::IsUsableRow(int row) const
{
    const TDeviceRowState state = RowState(row);
    return row >= 0 && row < RowCount() && (state == drs_Valid || state == drs_ZeroDevIDAllowed) && FHartNetworks
        && FHartNetworks->GetDevice(row);
}

void TNodeListForm::FocusList()
{
    if (isVisible() && isEnabled())
        FDeviceList->setFocus();
}

void TNodeListForm::ClearDeviceList()
{
    FDeviceList->ClearRows();
    FDeviceNum = 0;
    UpdateEmptyListActions();
}

void TNodeListForm::FillDeviceList(int count)
{
    if (FEnabledAddNewDevToLVOnFly)
        ClearDeviceList();
    for (int i = 0; i < count; ++i) {
        AddDeviceToList(i);
        RefreshDeviceRow(i);
    }
}

void TNodeListForm::AddDeviceToList(int index)
{
    if (index < 0 || !FHartNetworks || index >= FHartNetworks->DeviceCount())
        return;
    THART_Generic* engine = FHartNetworks->GetDevice(index);
    if (!engine)
        return;
    TDevice dev;
    engine->GetDeviceIDData(dev);
    dev.Enabled = false;
    TDeviceRowState state = drs_Valid;
    if (dev.DevID == 0)
        state = engine->DevIDIsPossibleZeroModeOn() ? drs_ZeroDevIDAllowed : drs_InvalidDevID;
    FDeviceList->AddDeviceRow(dev, state);
    ++FDeviceNum;
    const QString text = tr("Add Device to list and create device object: ")
        + Format(QStringLiteral("saddr: %d; type: %d; DeviceId: %d"), {int(dev.Saddress), int(dev.DevTypeID), int(dev.DevID)});
    if (dev.DevID != 0)
        NodeLog(text);
    else
        NodeLog(text + QStringLiteral(" --> ") + QString::fromLatin1(kInvalidDevIDText), LogClass_Warning);
    UpdateEmptyListActions();
    if (OnAddDeviceToNode)
        OnAddDeviceToNode(this, FMyID, index, engine->Tag(), dev, uint8_t(FHartNetworks->DeviceCount()), QString());
}

void TNodeListForm::RefreshDeviceRow(int index)
{
    if (!FDeviceList->topLevelItem(index) || !FHartNetworks)
        return;
    THART_Generic* engine = FHartNetworks->GetDevice(index);
    if (!engine) {
        FDeviceList->SetRowState(index, drs_InvalidDevID);
        return;
    }
    FDeviceList->ShowIdentity(index, engine);
    FDeviceList->SetRowState(index, IdentityRowState(engine));
    FDeviceList->SetRowStatusText(index, engine->HARTErrorStr());
}

void TNodeListForm::CheckAddressConflicts()
{
    FDeviceList->MarkRows(FEditing.ConflictMarks(FDeviceList->RowAddresses()));
}

void TNodeListForm::UpdateEmptyListActions()
{
    const bool rows = RowCount() > 0;
    for (QAction* a : {Action_AllMeasWindowOn, Action_AllMeasWindowClose, Action_SelectInvertMeasWindow,
                       Action_AllTrendWindowOn, Action_AllTrendWindowClose})
        a->setEnabled(rows && !FTransport.ModemError());
    Action_ClearAllDeviceCounters->setEnabled(rows && !PollingInProgress());
    if (!rows) {
        Action_DeviceSettings->setEnabled(false);
        Action_ShowDeviceStatusWindow->setEnabled(false);
    }
}

void TNodeListForm::DeviceListSelectionChanged()
{
    const int row = FDeviceList->SelectedRow();
    const bool usable = IsUsableRow(row) && !FTransport.ModemError() && isEnabled();
    const bool devSettings = usable && !PollingInProgress();
    Action_DeviceSettings->setEnabled(devSettings);
    Action_DeviceUserCalibration->setEnabled(devSettings && FWindows.CalibrationEnabled(row));
    Action_ClearSelectedDeviceCounters->setEnabled(devSettings);
    Action_LoadDeviceSettingsFromFile->setEnabled(devSettings && FWindows.CanSaveAndLoadSettings(row));
    Action_SaveDeviceSettingsToFile->setEnabled(Action_LoadDeviceSettingsFromFile->isEnabled());
    Action_ShowDeviceStatusWindow->setEnabled(usable && FWindows.HasStatusWindow(row));
    Action_ShowDeviceEchoMapWindow->setEnabled(usable && FWindows.HasEchoMapWindow(row) && !PollingInProgress());
    Action_CloseEchoMapWindow->setEnabled(Action_ShowDeviceEchoMapWindow->isEnabled());
    RefreshTrendActions();
}

// Device windows of the selected row ----------------------------------------------------------

void TNodeListForm::RefreshTrendActions()
{
    const int row = FDeviceList->SelectedRow();
    const bool usable = IsUsableRow(row) && !FTransport.ModemError();
    const TDeviceTrendState trend = usable ? FWindows.TrendState(row) : TDeviceTrendState();
    Action_TrendWindowOn->setEnabled(trend.Available);
    Action_TrendWindowOn->setChecked(trend.Visible);
    FTrendExists = trend.Exists;
    Action_TrendWindowClose->setEnabled(Action_TrendWindowOn->isEnabled() && FTrendExists);
}

void TNodeListForm::RefreshPollingEnabled()
{
    SetPollingActionEnabled(FPolling.HasWork(FDeviceList->AnyRowChecked()));
}

void TNodeListForm::TrendWindowOn()
{
    CancelCellEdit();
    const int row = FDeviceList->SelectedRow();
    if (IsUsableRow(row))
        FWindows.ShowTrendWindow(row);
    RefreshPollingEnabled();
    RefreshTrendActions();
}

void TNodeListForm::TrendWindowClose()
{
    CancelCellEdit();
    const int row = FDeviceList->SelectedRow();
    if (IsUsableRow(row))
        FWindows.CloseTrendWindow(row);
    RefreshPollingEnabled();
    RefreshTrendActions();
}

void TNodeListForm::AllTrendWindowOn()
{
    CancelCellEdit();
    for (int row = 0; row < RowCount(); ++row)
        if (IsUsableRow(row))
            FWindows.ShowTrendWindow(row);
    RefreshPollingEnabled();
    RefreshTrendActions();
}

void TNodeListForm::AllTrendWindowClose()
{
    CancelCellEdit();
    FWindows.CloseAllTrendWindows(true);
    RefreshPollingEnabled();
    RefreshTrendActions();
}

void TNodeListForm::ShowDeviceEchoMapWindow()
{
    CancelCellEdit();
    const int row = FDeviceList->SelectedRow();
    if (!IsUsableRow(row))
        return;
    if (!FWindows.EchoMapSupported(row)) {
        Warning(tr("Attention! The echo diagram reading and drawing function is not supported on this unit!\r\n"
                   "Please upgrade your device to use this feature!"));
        return;
    }
    if (FWindows.EchoMapCreated(row)) {
        FWindows.ShowEchoMapWindow(row);
        return;
    }
    // Making the echo window takes a while: a notice over the main window says so meanwhile.
    const QString loading = tr("Loading progress... please wait!");
    TTimeOutMsgForm notice(window());
    notice.Show(QString(), loading, loading, 5);
    QCoreApplication::processEvents();
    FWindows.ShowEchoMapWindow(row);
    notice.close();
}

void TNodeListForm::CloseEchoMapWindow()
{
    CancelCellEdit();
    const int row = FDeviceList->SelectedRow();
    if (IsUsableRow(row))
        FWindows.CloseEchoMapWindow(row);
}

// Measuring windows and polling --------------------------------------------------------------

QPoint TNodeListForm::MeasWindowPosition() const
{
    const QWidget* top = window();
    const QRect r = top ? top->frameGeometry() : QRect(0, 0, 240, 260);
    return {r.left() + (r.width() - 240) / 2, r.top() + (r.height() - 260) / 2};
}

void TNodeListForm::SetMeasWindowState(int index, bool on)
{
    if (RowCount() > 0 && index >= 0 && FHartNetworks) {
        FPolling.SetMeasWindow(index, on, MeasWindowPosition());
        if (OnDeviceMeasWinChangeCheckedState)
            OnDeviceMeasWinChangeCheckedState(this, FMyID, index, on);
    }
    SetPollingActionEnabled(FDeviceList->AnyRowChecked() || FPolling.HasVisibleTrends());
}

void TNodeListForm::MeasWindowOnOFF(int dev_ID, bool on_off)
{
    if (RowCount() > 0 && dev_ID >= 0 && dev_ID < RowCount())
        SetRowChecked(dev_ID, on_off);
    if (!FDeviceList->AnyRowChecked() && FHartNetworks) {
        FPolling.EndWithoutTickedRows();
        SetPollingActionEnabled(false);
    }
}

void TNodeListForm::SetPollingActionEnabled(bool on)
{
    Action_PollingStartStop->setEnabled(on && !FTransport.ModemError());
    if (!on)
        Action_PollingStartStop->setChecked(false);
}

void TNodeListForm::UncheckPolling()
{
    Action_PollingStartStop->setChecked(false);
    Action_DeviceDetecting->setEnabled(!FTransport.ModemError());
    Action_DeviceDetectingAll->setEnabled(Action_DeviceDetecting->isEnabled());
    Action_NodeSettings->setEnabled(true);
}

void TNodeListForm::PollingStartStop()
{
    CancelCellEdit();
    if (!FHartNetworks)
        return;
    TComEngine* engine = Transport();
    if (engine && !engine->Connected()) {
        OpenPortIfNeeded();
        if (!engine->Connected()) {
            Action_PollingStartStop->setChecked(false);
            Warning(QString::fromLatin1(kCouldNotOpenPortText));
            return;
        }
    }
    if (PollingInProgress()) {
        FPolling.Stop();
        UncheckPolling();
        DeviceListSelectionChanged();
        return;
    }
    WireNetworkEvents();
    const bool started = FPolling.Start(FDeviceList->CheckedRows(), MeasWindowPosition());
    Action_PollingStartStop->setChecked(started);
    if (started)
        for (QAction* a : {Action_DeviceDetecting, Action_DeviceDetectingAll, Action_DeviceSettings,
                           Action_DeviceUserCalibration, Action_NodeSettings, Action_ShowDeviceEchoMapWindow,
                           Action_CloseEchoMapWindow})
            a->setEnabled(false);
}

void TNodeListForm::PollingStarted()
{
    if (!Action_PollingStartStop->isChecked())
        Action_PollingStartStop->setChecked(true);
    for (QAction* a : {Action_DeviceDetecting, Action_DeviceDetectingAll, Action_DeviceSettings,
                       Action_DeviceUserCalibration, Action_NodeSettings, Action_ShowDeviceEchoMapWindow,
                       Action_CloseEchoMapWindow})
        a->setEnabled(false);
}

void TNodeListForm::PollingEnded()
{
    Action_PollingStartStop->setChecked(false);
    RefreshPollingEnabled();
    UncheckPolling();
    DeviceListSelectionChanged();
    SetStatusPanel(2, QString());
}

// Device events ------------------------------------------------------------------------------

int TNodeListForm::RowOfEngine(const THART_Generic* engine) const
{
    if (!engine || !FHartNetworks)
        return -1;
    for (int i = 0; i < FHartNetworks->DeviceCount(); ++i)
        if (FHartNetworks->GetDevice(i) == engine)
            return i;
    return -1;
}

void TNodeListForm::DeviceChanged(THART_Generic* Device)
{
    const int row = RowOfEngine(Device);
    if (!FDeviceList->topLevelItem(row))
        return;
    switch (Device->CmdReceived()) {
    case 6:
        FDeviceList->SetCellText(row, dlc_Address, QString::number(Device->DeviceIdentData()->ShortAddress()));
        CheckAddressConflicts();
        break;
    case 12:
    case 17: FDeviceList->SetCellText(row, dlc_Message, Device->Message()); break;
    case 131:
    case 132:
    case 144: UpdateFlatParameters(row, Device); break;
    case 13:
    case 18: FDeviceList->ShowTagDescriptorDate(row, Device); break;
    default: break;
    }
    // A conflict found just now stays readable.
    if (RowState(row) != drs_AddressConflict)
        FDeviceList->SetRowStatusText(row, Device->HARTErrorStr());
}

TParameterItem* TNodeListForm::FlatParameterOf(int row, const THART_Generic* Device) const
{
    const auto* zor = dynamic_cast<const THART_ZorGeneric*>(Device);
    TDev_HartGeneric* node = FHartNetworks ? FHartNetworks->GetDevice_(row) : nullptr;
    if (!zor || !node || !node->DeviceParameterHolder())
        return nullptr;
    return node->DeviceParameterHolder()->Parameters()->GetItemByPID(zor->LastRDWRIndex());
}

void TNodeListForm::UpdateFlatParameters(int row, THART_Generic* Device)
{
    // A read by pages (144) brings ten parameters at once, a single read or write one.
    const auto* zor = dynamic_cast<const THART_ZorGeneric*>(Device);
    TDev_HartGeneric* node = FHartNetworks ? FHartNetworks->GetDevice_(row) : nullptr;
    if (!zor || !node || !node->DeviceParameterHolder())
        return;
    TParameterItems* items = node->DeviceParameterHolder()->Parameters();
    for (const int number : ZorParamsOfLastAnswer(zor, true)) {
        TParameterItem* item = items->GetItemByPID(number);
        if (!item)
            continue;
        item->BeginUpdate();
        ZorStoreReportedParam(item, zor->GetParam(number));
        item->EndUpdate();
    }
}

void TNodeListForm::DeviceFrameError(THART_Generic* Device)
{
    const int row = RowOfEngine(Device);
    if (row < 0)
        return;
    const int cmd = Device->CmdTransmitted() & 0xFF;
    if (cmd == 131 || cmd == 132)
        if (TParameterItem* item = FlatParameterOf(row, Device))
            item->SetStatus(Device->HARTErrorStr() != QLatin1String("OK!") && Device->LastFrameErrorStr() == QLatin1String("OK")
                                ? Device->HARTErrorStr()
                                : QStringLiteral("HART: ") + Device->LastFrameErrorStr() + QStringLiteral(" error"));
    FDeviceList->SetRowStatusText(row, Device->HARTErrorStr());
}

// Batches ------------------------------------------------------------------------------------

void TNodeListForm::ShowBatchProgress(const QString& caption, const QString& title, int maximum, bool barVisible,
                                      std::function<void()> cancel)
{
    TDeviceHozzaferesForm* d = FDeviceHozzaferesForm;
    d->SetProgressBarState(maximum, barVisible);
    d->SetCancelAbortGombVisible(true);
    d->setWindowTitle(caption);
    d->SetMessageTitle(title);
    d->SetMessageStr(QString());
    d->OnAbortRequest = [cancel](QObject*) { cancel(); };
    d->FormRepozToOwnerFormPoz(this, fp_Center);
    d->ShowProgress();
    setEnabled(false);
    d->setEnabled(true);
}
void TNodeListForm::UpdateBatchProgress(const QString& text, int position, int maximum)
{
    FDeviceHozzaferesForm->UpdateForm(text, position, maximum);
}

void TNodeListForm::UpdateBatchMaximum(int maximum)
{
    FDeviceHozzaferesForm->UpdateProgressbarMax(maximum);
}
bool TNodeListForm::BatchCancelOffered() const
{
    return FDeviceHozzaferesForm->GetCancelAbortGombVisible();
}
void TNodeListForm::EndBatchProgress()
{
    FDeviceHozzaferesForm->hide();
    FDeviceHozzaferesForm->OnAbortRequest = nullptr;
    setEnabled(true);
    FocusList();
    DeviceListSelectionChanged();
}
void TNodeListForm::LaunchSettingsFile(TDev_HartGeneric& node, bool save)
{
    if (OnLaunchLoadSaveDeviceSettings)
        OnLaunchLoadSaveDeviceSettings(this, node, save);
}
void TNodeListForm::SaveDeviceSettingsToFile()
{
    CancelCellEdit();
    const int row = FDeviceList->SelectedRow();
    if (IsUsableRow(row))
        FBatches.SaveSettings(row);
}
void TNodeListForm::LoadDeviceSettingsFromFile()
{
    CancelCellEdit();
    const int row = FDeviceList->SelectedRow();
    if (IsUsableRow(row))
        FBatches.LoadSettings(row);
}
void TNodeListForm::PopupMenuAboutToShow()
{
    CancelCellEdit();
    const int row = FDeviceList->SelectedRow();
    const bool polling = PollingInProgress();
    const bool listRow = FDeviceList->isEnabled() && RowCount() > 0 && IsUsableRow(row) && !FTransport.ModemError();
    Action_DeviceSettings->setEnabled(listRow && !polling);
    Action_SelectInvertMeasWindow->setEnabled(!polling && RowCount() > 0 && !FTransport.ModemError());
    if (listRow) {
        RefreshTrendActions();
        Action_ShowDeviceStatusWindow->setEnabled(FWindows.HasStatusWindow(row));
        // Polling holds the line: the echo map waits until it stops.
        Action_ShowDeviceEchoMapWindow->setEnabled(FWindows.HasEchoMapWindow(row) && !polling);
    } else {
        Action_TrendWindowOn->setEnabled(false);
        Action_TrendWindowOn->setChecked(false);
        FTrendExists = false;
        Action_ShowDeviceStatusWindow->setEnabled(false);
        Action_ShowDeviceEchoMapWindow->setEnabled(false);
    }
    Action_TrendWindowClose->setEnabled(Action_TrendWindowOn->isEnabled() && FTrendExists);
    Action_CloseEchoMapWindow->setEnabled(Action_ShowDeviceEchoMapWindow->isEnabled());
    FDeviceSettingMenu->setEnabled(Action_DeviceSettings->isEnabled());
    Action_ClearSelectedDeviceCounters->setEnabled(Action_DeviceSettings->isEnabled());
    Action_ClearAllDeviceCounters->setEnabled(RowCount() > 0 && !polling);
    if (Action_LogWindowOnOff->isVisible())
        Action_LogWindowOnOff->setChecked(IsLogWindowOn());
}

// Device windows -------------------------------------------------------------------------------

void TNodeListForm::ProgWinShow()
{
    UnwireNetworkEvents();
    for (QAction* a : {Action_DeviceDetecting, Action_DeviceDetectingAll, Action_NodeSettings, Action_DeviceSettings,
                       Action_DeviceUserCalibration, Action_TrendWindowOn, Action_TrendWindowClose,
                       Action_ShowDeviceEchoMapWindow, Action_CloseEchoMapWindow})
        a->setEnabled(false);
    SetPollingActionEnabled(false);
}

void TNodeListForm::ProgWinClose(int DevID)
{
    RefreshDeviceRow(DevID);
    if (THART_Generic* engine = FHartNetworks ? FHartNetworks->GetDevice(DevID) : nullptr)
        FEditing.SetOtherDevice(FEditing.FindRowWithAddress(
            FDeviceList->RowAddresses(), QString::number(engine->DeviceIdentData()->ShortAddress()), DevID));
    CheckAddressConflicts();
    WireNetworkEvents();
    Action_DeviceDetecting->setEnabled(!FTransport.ModemError());
    Action_DeviceDetectingAll->setEnabled(!FTransport.ModemError());
    Action_NodeSettings->setEnabled(true);
    RefreshPollingEnabled();
    DeviceListSelectionChanged();
}

void TNodeListForm::CalWinClose(int DevID)
{
    RefreshDeviceRow(DevID);
    WireNetworkEvents();
}

// Node settings ---------------------------------------------------------------------------------

void TNodeListForm::NodeSettings()
{
    CancelCellEdit();
    if (PollingInProgress()) {
        FPolling.Stop();
        UncheckPolling();
    }
    TComEngine* engine = Transport();
    if (!RunNodeSettingsDialog || !engine)
        return;
    TNodeSettingsDialogRequest request;
    request.NodeID = FMyID;
    if (engine->CHModbusSettings())
        FMyNodeNetworkSettings->SetModBusSettings(engine->CHModbusSettings());
    // The dialog works on a copy: a cancelled dialog leaves the node's settings untouched.
    TNodeNetworkSettingsHolder working;
    working.Assign(FMyNodeNetworkSettings.get());
    request.Settings = &working;
    request.SelectedPort = engine->Port();
    if (engine->ComMode() == tComM_BluetoothBLE) {
        FDeviceHozzaferesForm->SetCancelAbortGombVisible(false);
        FDeviceHozzaferesForm->SetProgressBarState(0, false);
        FDeviceHozzaferesForm->SetMessageTitle(QString());
        FDeviceHozzaferesForm->FormRepozToOwnerFormPoz(this, fp_Center);
        FDeviceHozzaferesForm->ShowProgress();
        QPointer<TNodeListForm> self(this);
        request.AfterShow = [self] {
            if (!self)
                return;
            self->FDeviceHozzaferesForm->hide();
            self->setEnabled(true);
        };
    }
    const bool wasConnected = engine->Connected();
    engine->Close();
    Action_Connect->setEnabled(true);
    Action_Disconnect->setEnabled(false);
    const int result = RunNodeSettingsDialog(this, request);
    FDeviceHozzaferesForm->hide();
    setEnabled(true);
    engine = Transport(); // the dialog may have run an event loop
    if (!engine)
        return;
    // Cancelled or refused: the network stays as it was, port open again when it was open.
    if (result != QDialog::Accepted || request.SelectedPort.isEmpty())
        return FTransport.Reopen(wasConnected, false);
    FMyNodeNetworkSettings->Assign(&working);
    const QString oldPort = FComNev;
    const QString newPort = request.SelectedPort;
    if (OnChangeNodeSettings)
        OnChangeNodeSettings(this, oldPort, newPort, FMyID);
    SetFormTitleComName(newPort);
    if (request.HasPortItem)
        engine->SetDTRChangeDisabled(request.PortItemDTRChangeDisabled);
    FTransport.ApplySettings(*FMyNodeNetworkSettings, newPort);
    FTransport.Reopen(wasConnected, true);
    FTransport.LeaveModemError();
}

// Log window -------------------------------------------------------------------------------------

bool TNodeListForm::IsLogWindowEnabled() const
{
    return FLogForm && Action_LogWindowOnOff->isVisible() && Action_LogWindowOnOff->isEnabled();
}

bool TNodeListForm::IsLogWindowOn()
{
    bool on = false;
    if (FLogForm) {
        if (FLogForm->isFloating() && FLogForm->isMinimized())
            on = false;
        else
            on = FLogForm->isVisible();
    }
    Action_LogWindowOnOff->setChecked(on);
    return on;
}

bool TNodeListForm::SetLogWindowOnOffState(bool aLogWindowOn)
{
    if (FLogForm) {
        if (aLogWindowOn) {
            if (FLogForm->isMinimized())
                FLogForm->showNormal();
            FLogForm->show();
            FLogForm->raise();
        } else {
            FLogForm->close();
        }
    }
    return IsLogWindowOn();
}

// Showing and hiding ------------------------------------------------------------------------------

void TNodeListForm::RaiseDockedLog()
{
    // A docked log sharing its place with others comes to the front with its network.
    if (FLogForm && !FLogForm->isFloating() && FLogForm->isVisible())
        FLogForm->raise();
}

QWidget* TNodeListForm::Frame()
{
    if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget()))
        return sub;
    return this;
}

void TNodeListForm::FormElrejt()
{
    Frame()->hide();
    FMyHide = true;
}

void TNodeListForm::FormMutat()
{
    QWidget* frame = Frame();
    frame->showNormal();
    show();
    frame->raise();
    FMyHide = false;
}

void TNodeListForm::showEvent(QShowEvent* event)
{
    RefreshTitle();
    if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget())) {
        sub->installEventFilter(this);
        if (QMdiArea* area = sub->mdiArea(); area && area != FWatchedArea) {
            FWatchedArea = area;
            connect(area, &QMdiArea::subWindowActivated, this, [this] { ShowDialogsWhenInFront(); });
        }
    }
    QWidget::showEvent(event);
}

void TNodeListForm::closeEvent(QCloseEvent* event)
{
    if (OnCloseNodeDeviceForm)
        OnCloseNodeDeviceForm(this, FMyID);
    QWidget::closeEvent(event);
}

void TNodeListForm::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::WindowStateChange && isWindow() && (windowState() & Qt::WindowMinimized)) {
        // Minimising hides the window instead and tells the main form, once.
        setWindowState(windowState() & ~Qt::WindowMinimized);
        if (!FHidePending && !FMyHide) {
            FHidePending = true;
            QMetaObject::invokeMethod(this, [this] {
                FHidePending = false;
                FormElrejt();
            }, Qt::QueuedConnection);
            if (OnCloseNodeDeviceForm)
                OnCloseNodeDeviceForm(this, FMyID);
        }
    } else if (event->type() == QEvent::ActivationChange || event->type() == QEvent::LanguageChange) {
        RefreshTitle();
        if (event->type() == QEvent::ActivationChange && isActiveWindow())
            RaiseDockedLog();
    }
    QWidget::changeEvent(event);
}

bool TNodeListForm::InFrontOfOtherNodes() const
{
    auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget());
    QMdiArea* area = sub ? sub->mdiArea() : nullptr;
    const QMdiSubWindow* current = area ? area->currentSubWindow() : nullptr;
    return !current || current == sub;
}

void TNodeListForm::ShowDialogsWhenInFront()
{
    const bool inFront = InFrontOfOtherNodes();
    for (QWidget* dialog : std::initializer_list<QWidget*>{FScanningNetworkForm, FDeviceHozzaferesForm, FWaitConnectDHF}) {
        if (!dialog)
            continue;
        if (inFront && FDialogsBehind.contains(dialog)) {
            FDialogsBehind.removeAll(dialog);
            // A run that ended while the dialog was kept back hid nothing we would see.
            const bool stillWanted = FHartNetworks
                && (dialog == FScanningNetworkForm ? FHartNetworks->DetectingIsProgress()
                                                   : dialog == FDeviceHozzaferesForm && FHartNetworks->ActivityInProgress());
            if (stillWanted)
                dialog->show();
        } else if (!inFront && dialog->isVisible()) {
            HideDialogBehind(dialog);
        }
    }
}

void TNodeListForm::HideDialogBehind(QWidget* dialog)
{
    if (!FDialogsBehind.contains(dialog))
        FDialogsBehind << dialog;
    FHidingBehind = true;
    dialog->hide();
    FHidingBehind = false;
}

bool TNodeListForm::eventFilter(QObject* watched, QEvent* event)
{
    if (auto* dialog = qobject_cast<QWidget*>(watched); dialog && dialog->parentWidget() == this && dialog->isWindow()) {
        if (event->type() == QEvent::Show && !InFrontOfOtherNodes()) {
            // Many networks detecting at once would pile their dialogs up.
            QMetaObject::invokeMethod(this, [this, d = QPointer<QWidget>(dialog)] {
                if (d && d->isVisible() && !InFrontOfOtherNodes())
                    HideDialogBehind(d);
            }, Qt::QueuedConnection);
        } else if (event->type() == QEvent::Hide && !FHidingBehind) {
            FDialogsBehind.removeAll(dialog);
        }
        return QWidget::eventFilter(watched, event);
    }
    auto* sub = qobject_cast<QMdiSubWindow*>(watched);
    if (sub && sub == parentWidget() && event->type() == QEvent::WindowActivate)
        RaiseDockedLog();
    if (sub && sub == parentWidget()) {
        if (event->type() == QEvent::WindowStateChange && (sub->windowState() & Qt::WindowMinimized) && !FHidePending
            && !FMyHide) {
            FHidePending = true;
            QMetaObject::invokeMethod(this, [this, sub = QPointer<QMdiSubWindow>(sub)] {
                FHidePending = false;
                if (!sub)
                    return;
                sub->setWindowState(sub->windowState() & ~Qt::WindowMinimized);
                FormElrejt();
            }, Qt::QueuedConnection);
            if (OnCloseNodeDeviceForm)
                OnCloseNodeDeviceForm(this, FMyID);
        }
    }
    return QWidget::eventFilter(watched, event);
}

// In-place editing -------------------------------------------------------------------------------

void TNodeListForm::OpenDeviceProgWindow()
{
    CancelCellEdit();
    const int row = FDeviceList->SelectedRow();
    if (row < 0 || PollingInProgress() || !FHartNetworks)
        return;
    OpenPortIfNeeded();
    if (IsUsableRow(row)) {
        FEditing.SetEditedDevice(row);
        FWindows.ShowProgWindow(row);
    }
}

void TNodeListForm::DeviceListDoubleClicked(int row, int column)
{
    if (PollingInProgress() || FTransport.ModemError())
        return;
    if (row < 0 || RowState(row) == drs_InvalidDevID)
        return;
    if (!StartCellEdit(row, TDeviceListColumn(column)))
        OpenDeviceProgWindow();
}

bool TNodeListForm::StartCellEdit(int row, TDeviceListColumn column)
{
    if (!FItemSubItemEditEnabled || !FDeviceList->topLevelItem(row) || !TNodeInPlaceEditing::CanEdit(column, RowState(row)))
        return false;
    FEditing.Begin(row, column, CellText(row, column));
    FDeviceList->ShowEditField(row, column);
    return true;
}

void TNodeListForm::CancelCellEdit()
{
    if (FEditing.Row() < 0 && !CellEditField()->isVisible())
        return;
    FDeviceList->HideEditField();
    FEditing.End();
    FocusList();
}

void TNodeListForm::CommitCellEdit()
{
    const int row = FEditing.Row();
    const TDeviceListColumn column = FEditing.Column();
    THART_Generic* engine = FHartNetworks && row >= 0 ? FHartNetworks->GetDevice(row) : nullptr;
    const TCellEditCheck check = FEditing.Check(CellEditField()->text(), engine, FDeviceList->RowAddresses());
    if (check.Verdict == cev_Cancel) {
        CancelCellEdit();
        return;
    }
    // A message box takes the focus: that is no cancel.
    FCommittingEdit = true;
    auto keepEditing = [this] {
        FCommittingEdit = false;
        CellEditField()->setFocus();
    };
    if (check.Verdict == cev_Invalid) {
        Warning(check.Text);
        return keepEditing();
    }
    if (check.Verdict == cev_AskConflict) {
        const TMsgButton answer = Ask(mk_Warning, check.Text, mb_Yes | mb_No | mb_Cancel, mb_No);
        if (answer == mb_No)
            return keepEditing();
        if (answer != mb_Yes) {
            FCommittingEdit = false;
            CancelCellEdit();
            return;
        }
    }
    // A HART 5 device may change its loop current with its address: ask first.
    if (column == dlc_Address
        && Ask(mk_Question, TNodeInPlaceEditing::AddressWriteQuestion(check.Address, engine), mb_Yes | mb_No, mb_No)
               != mb_Yes) {
        FCommittingEdit = false;
        CancelCellEdit();
        return;
    }
    FCommittingEdit = false;
    FDeviceList->EditField()->hide();
    const bool built = column == dlc_Address ? FEditing.WriteAddress(engine, row, check.Address, check.OtherRow)
                                             : FEditing.WriteText(engine, column, CellEditField()->text());
    // The engine builds the request; the network sends what was built.
    if (built)
        SendEditedValue(row);
}

void TNodeListForm::SendEditedValue(int row)
{
    WireNetworkEvents();
    OpenPortIfNeeded();
    FHartNetworks->SendOneCmd(row);
}
