#include "app/NodeListActionsView.h"

#include "app/NodeDeviceListView.h"
#include "app/NodeDeviceWindowsGlue.h"
#include "app/NodePolling.h"
#include "app/NodeTransport.h"
#include "controls/ProgramIconsView.h"
#include "hart/BaseHARTNetwork.h"
#include "windows/TimeOutMsgForm.h"

#include <QAction>
#include <QBoxLayout>
#include <QCoreApplication>
#include <QMenu>
#include <QToolBar>
#include <QToolButton>

namespace {

// The actions speak as the node window does.
QString TrNodeListActions(const char* text)
{
    return QCoreApplication::translate("TNodeListForm", text);
}

} // namespace

TNodeListActionsView::TNodeListActionsView(QWidget& window, TNodeListActions& actions, TNodeDeviceListView* const& list,
                                           TNodeDeviceWindowsGlue& windows, TNodePolling& polling,
                                           const TNodeTransport& transport, const QPointer<TBaseHARTNetwork>& network)
    : FWindow(window)
    , A(actions)
    , FList(list)
    , FWindows(windows)
    , FPolling(polling)
    , FTransport(transport)
    , FNetwork(network)
{
    BuildActions();
    BuildToolBar();
    WireRowActions();
}

void TNodeListActionsView::BuildActions()
{
    const auto tr = TrNodeListActions;
    auto make = [this](const QString& text, const QString& hint) {
        auto* action = new QAction(text, &FWindow);
        if (!hint.isEmpty())
            action->setToolTip(hint);
        return action;
    };
    A.Action_DeviceDetecting = make(tr("Detect"), tr("Search device"));
    A.Action_DeviceDetectingAll = make(tr("Detect All"), tr("All Device search for the entire address range"));
    A.Action_StopDeviceDetecting = make(tr("Stop detect"), QString());
    A.Action_PollingStartStop = make(tr("Polling"), QString());
    A.Action_PollingStartStop->setCheckable(true);
    A.Action_NodeSettings = make(tr("Node Settings"), QString());
    A.Action_Connect = make(tr("Connect"), QString());
    A.Action_Disconnect = make(tr("Disconnect"), QString());
    A.Action_DeviceSettings = make(tr("Device Settings"), tr("Remote Programming"));
    // The menu names it in full, the tool button short.
    A.Action_DeviceUserCalibration = make(tr("Device Calibration"), tr("Remote Calibration"));
    A.Action_DeviceUserCalibration->setIconText(tr("Calibration"));
    A.Action_LoadDeviceSettingsFromFile = make(tr("Load Settings from file..."), tr("Load Device Settings from file"));
    A.Action_SaveDeviceSettingsToFile = make(tr("Save Settings to file..."), tr("Save Device Settings to file"));
    A.Action_ClearSelectedDeviceCounters = make(tr("Clear Device counters"), tr("Clear selected device TX, RX counters"));
    A.Action_ClearAllDeviceCounters = make(tr("Clear all device counters"), tr("Clear all Device TX, RX counters"));
    A.Action_AllMeasWindowOn = make(tr("All measuring window On"), QString());
    A.Action_AllMeasWindowClose = make(tr("Close all measure window"), QString());
    A.Action_SelectInvertMeasWindow = make(tr("Select invert"), QString());
    A.Action_ShowDeviceStatusWindow = make(tr("Show Device Status Window"), QString());
    A.Action_LogWindowOnOff = make(tr("Log Window On/Off"), QString());
    A.Action_LogWindowOnOff->setCheckable(true);
    A.Action_LogWindowOnOff->setVisible(false);
    A.Action_LogWindowOnOff->setEnabled(false);

    A.Action_TrendWindowOn = make(tr("Trend On"), tr("Show Device Trend Window"));
    A.Action_TrendWindowOn->setCheckable(true);
    A.Action_TrendWindowClose = make(tr("Trend Close"), tr("Close Device Trend Window"));
    A.Action_AllTrendWindowOn = make(tr("All Trend Window On"), QString());
    A.Action_AllTrendWindowClose = make(tr("Close All Trend Window"), QString());
    A.Action_ShowDeviceEchoMapWindow = make(tr("Echo Diagram"), tr("Show Echo Diagram window"));
    A.Action_CloseEchoMapWindow = make(tr("Echo Diagram Close"), tr("Close Echo diagram window"));

    for (QAction* a : {A.Action_TrendWindowOn, A.Action_TrendWindowClose, A.Action_AllTrendWindowOn,
                       A.Action_AllTrendWindowClose, A.Action_ShowDeviceEchoMapWindow, A.Action_CloseEchoMapWindow,
                       A.Action_DeviceSettings, A.Action_DeviceUserCalibration, A.Action_PollingStartStop,
                       A.Action_StopDeviceDetecting, A.Action_ClearSelectedDeviceCounters,
                       A.Action_ClearAllDeviceCounters, A.Action_AllMeasWindowOn, A.Action_AllMeasWindowClose,
                       A.Action_SelectInvertMeasWindow, A.Action_ShowDeviceStatusWindow,
                       A.Action_LoadDeviceSettingsFromFile, A.Action_SaveDeviceSettingsToFile})
        a->setEnabled(false);
    A.Action_Disconnect->setEnabled(false);
    SetActionIcons();
}

void TNodeListActionsView::SetActionIcons()
{
    const std::pair<QAction*, const char*> icons[] = {
        {A.Action_DeviceDetecting, "detect"},
        {A.Action_DeviceDetectingAll, "detect_all"},
        {A.Action_StopDeviceDetecting, "stop_detect"},
        {A.Action_PollingStartStop, "polling"},
        {A.Action_NodeSettings, "node_settings"},
        {A.Action_Connect, "connect"},
        {A.Action_Disconnect, "disconnect"},
        {A.Action_DeviceSettings, "device_settings"},
        {A.Action_LoadDeviceSettingsFromFile, "load_settings"},
        {A.Action_SaveDeviceSettingsToFile, "save_settings"},
        {A.Action_DeviceUserCalibration, "calibration"},
        {A.Action_ClearSelectedDeviceCounters, "clear_counters"},
        {A.Action_ClearAllDeviceCounters, "clear_all_counters"},
        {A.Action_ShowDeviceEchoMapWindow, "echo_diagram"},
        {A.Action_CloseEchoMapWindow, "echo_diagram_close"},
        {A.Action_AllMeasWindowOn, "meas_window_all_on"},
        {A.Action_AllMeasWindowClose, "meas_window_all_close"},
        {A.Action_SelectInvertMeasWindow, "select_invert"},
        {A.Action_TrendWindowOn, "trend_on"},
        {A.Action_TrendWindowClose, "trend_close"},
        {A.Action_AllTrendWindowOn, "trend_all_on"},
        {A.Action_AllTrendWindowClose, "trend_all_close"},
        {A.Action_ShowDeviceStatusWindow, "device_status"},
        {A.Action_LogWindowOnOff, "log_window"},
    };
    for (const auto& [action, name] : icons)
        action->setIcon(ProgramIcon(QLatin1String(name)));
}

void TNodeListActionsView::BuildToolBar()
{
    FToolBar = new QToolBar(&FWindow);
    FToolBar->setFixedHeight(27);
    FToolBar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    FToolBar->setIconSize(QSize(16, 16));
    const std::pair<QAction*, int> buttons[] = {
        {A.Action_DeviceDetecting, 80}, {A.Action_DeviceDetectingAll, 80}, {A.Action_NodeSettings, 100},
        {A.Action_DeviceSettings, 100}, {A.Action_PollingStartStop, 60}, {A.Action_TrendWindowOn, 60},
        {A.Action_TrendWindowClose, 60}, {A.Action_ShowDeviceEchoMapWindow, 80}, {A.Action_DeviceUserCalibration, 80},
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
    connectButton->setDefaultAction(A.Action_Connect);
    connectButton->setAutoRaise(true);
    connectButton->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    FToolBarConnect = FToolBar->insertWidget(FToolBar->actions().value(0), connectButton);
    FToolBarConnect->setVisible(false);
}

void TNodeListActionsView::BuildPopupMenu()
{
    FPopupMenu = new QMenu(&FWindow);
    FPopupMenu->addAction(A.Action_DeviceDetecting);
    FPopupMenu->addAction(A.Action_DeviceDetectingAll);
    FPopupMenu->addAction(A.Action_StopDeviceDetecting);
    FPopupMenu->addAction(A.Action_PollingStartStop);
    FPopupMenu->addAction(A.Action_NodeSettings);
    FPopupMenu->addSeparator();
    FPopupMenu->addAction(A.Action_Connect);
    FPopupMenu->addAction(A.Action_Disconnect);
    FPopupMenu->addSeparator();
    FDeviceSettingMenu = FPopupMenu->addMenu(TrNodeListActions("Device Setting"));
    FDeviceSettingMenu->addAction(A.Action_DeviceSettings);
    FDeviceSettingMenu->addAction(A.Action_LoadDeviceSettingsFromFile);
    FDeviceSettingMenu->addAction(A.Action_SaveDeviceSettingsToFile);
    FPopupMenu->addAction(A.Action_DeviceUserCalibration);
    FPopupMenu->addAction(A.Action_ClearSelectedDeviceCounters);
    FPopupMenu->addAction(A.Action_ClearAllDeviceCounters);
    FPopupMenu->addAction(A.Action_ShowDeviceEchoMapWindow);
    FPopupMenu->addAction(A.Action_CloseEchoMapWindow);
    FPopupMenu->addSeparator();
    FPopupMenu->addAction(A.Action_AllMeasWindowOn);
    FPopupMenu->addAction(A.Action_AllMeasWindowClose);
    FPopupMenu->addAction(A.Action_SelectInvertMeasWindow);
    FPopupMenu->addSeparator();
    FPopupMenu->addAction(A.Action_TrendWindowOn);
    FPopupMenu->addAction(A.Action_TrendWindowClose);
    FPopupMenu->addAction(A.Action_AllTrendWindowOn);
    FPopupMenu->addAction(A.Action_AllTrendWindowClose);
    FPopupMenu->addSeparator();
    FPopupMenu->addAction(A.Action_ShowDeviceStatusWindow);
    FPopupMenu->addAction(A.Action_LogWindowOnOff);
    QObject::connect(FPopupMenu, &QMenu::aboutToShow, &FWindow, [this] { PopupMenuAboutToShow(); });
}

// The actions of the selected row's device windows ------------------------------------------

void TNodeListActionsView::WireRowActions()
{
    auto wire = [this](QAction* action, void (TNodeListActionsView::*slot)()) {
        QObject::connect(action, &QAction::triggered, &FWindow, [this, slot] { (this->*slot)(); });
    };
    wire(A.Action_TrendWindowOn, &TNodeListActionsView::TrendWindowOn);
    wire(A.Action_TrendWindowClose, &TNodeListActionsView::TrendWindowClose);
    wire(A.Action_AllTrendWindowOn, &TNodeListActionsView::AllTrendWindowOn);
    wire(A.Action_AllTrendWindowClose, &TNodeListActionsView::AllTrendWindowClose);
    wire(A.Action_ShowDeviceEchoMapWindow, &TNodeListActionsView::ShowDeviceEchoMapWindow);
    wire(A.Action_CloseEchoMapWindow, &TNodeListActionsView::CloseEchoMapWindow);
    wire(A.Action_SelectInvertMeasWindow, &TNodeListActionsView::InvertMeasWindows);
    QObject::connect(A.Action_ClearSelectedDeviceCounters, &QAction::triggered, &FWindow, [this] {
        const int row = FList->SelectedRow();
        if (IsUsableRow(row))
            FWindows.ClearCounters(row);
    });
    QObject::connect(A.Action_ClearAllDeviceCounters, &QAction::triggered, &FWindow, [this] {
        for (int row = 0; row < FList->RowCount(); ++row)
            if (IsUsableRow(row))
                FWindows.ClearCounters(row);
    });
    QObject::connect(A.Action_AllMeasWindowOn, &QAction::triggered, &FWindow, [this] {
        for (int row = 0; row < FList->RowCount(); ++row)
            FList->SetRowChecked(row, true);
    });
    QObject::connect(A.Action_AllMeasWindowClose, &QAction::triggered, &FWindow, [this] {
        FWindows.HideAllMeasWindows();
        for (int row = 0; row < FList->RowCount(); ++row)
            FList->SetRowChecked(row, false);
    });
    QObject::connect(A.Action_ShowDeviceStatusWindow, &QAction::triggered, &FWindow, [this] {
        const int row = FList->SelectedRow();
        if (IsUsableRow(row))
            FWindows.ShowStatusWindow(row);
    });
}

bool TNodeListActionsView::IsUsableRow(int row) const
{
    return FList->IsUsableRow(row, FNetwork.data());
}

int TNodeListActionsView::UsableSelectedRow()
{
    if (BeforeRowAction)
        BeforeRowAction();
    const int row = FList->SelectedRow();
    return IsUsableRow(row) ? row : -1;
}

void TNodeListActionsView::TrendWindowOn()
{
    if (const int row = UsableSelectedRow(); row >= 0)
        FWindows.ShowTrendWindow(row);
    RefreshPollingEnabled();
    RefreshTrendActions();
}

void TNodeListActionsView::TrendWindowClose()
{
    if (const int row = UsableSelectedRow(); row >= 0)
        FWindows.CloseTrendWindow(row);
    RefreshPollingEnabled();
    RefreshTrendActions();
}

void TNodeListActionsView::AllTrendWindowOn()
{
    if (BeforeRowAction)
        BeforeRowAction();
    for (int row = 0; row < FList->RowCount(); ++row)
        if (IsUsableRow(row))
            FWindows.ShowTrendWindow(row);
    RefreshPollingEnabled();
    RefreshTrendActions();
}

void TNodeListActionsView::AllTrendWindowClose()
{
    if (BeforeRowAction)
        BeforeRowAction();
    FWindows.CloseAllTrendWindows(true);
    RefreshPollingEnabled();
    RefreshTrendActions();
}

void TNodeListActionsView::ShowDeviceEchoMapWindow()
{
    const int row = UsableSelectedRow();
    if (row < 0)
        return;
    if (!FWindows.EchoMapSupported(row)) {
        if (Warn)
            Warn(TrNodeListActions("Attention! The echo diagram reading and drawing function is not supported on this unit!\r\n"
                                   "Please upgrade your device to use this feature!"));
        return;
    }
    if (FWindows.EchoMapCreated(row)) {
        FWindows.ShowEchoMapWindow(row);
        return;
    }
    // Making the echo window takes a while: a notice over the main window says so meanwhile.
    const QString loading = TrNodeListActions("Loading progress... please wait!");
    TTimeOutMsgForm notice(FWindow.window());
    notice.Show(QString(), loading, loading, 5);
    QCoreApplication::processEvents();
    FWindows.ShowEchoMapWindow(row);
    notice.close();
}

void TNodeListActionsView::CloseEchoMapWindow()
{
    if (const int row = UsableSelectedRow(); row >= 0)
        FWindows.CloseEchoMapWindow(row);
}

void TNodeListActionsView::InvertMeasWindows()
{
    if (FPolling.InProgress()) {
        FPolling.Stop();
        UncheckPolling();
    }
    for (int row = 0; row < FList->RowCount(); ++row)
        FList->SetRowChecked(row, !FList->RowChecked(row));
}

// What the actions offer, by the list, the port and polling ----------------------------------

void TNodeListActionsView::ListChanged()
{
    const bool rows = FList->RowCount() > 0;
    for (QAction* a : {A.Action_AllMeasWindowOn, A.Action_AllMeasWindowClose, A.Action_SelectInvertMeasWindow,
                       A.Action_AllTrendWindowOn, A.Action_AllTrendWindowClose})
        a->setEnabled(rows && !FTransport.ModemError());
    A.Action_ClearAllDeviceCounters->setEnabled(rows && !FPolling.InProgress());
    if (!rows) {
        A.Action_DeviceSettings->setEnabled(false);
        A.Action_ShowDeviceStatusWindow->setEnabled(false);
    }
}

void TNodeListActionsView::SelectionChanged()
{
    const int row = FList->SelectedRow();
    const bool polling = FPolling.InProgress();
    const bool usable = IsUsableRow(row) && !FTransport.ModemError() && FWindow.isEnabled();
    const bool devSettings = usable && !polling;
    A.Action_DeviceSettings->setEnabled(devSettings);
    A.Action_DeviceUserCalibration->setEnabled(devSettings && FWindows.CalibrationEnabled(row));
    A.Action_ClearSelectedDeviceCounters->setEnabled(devSettings);
    A.Action_LoadDeviceSettingsFromFile->setEnabled(devSettings && FWindows.CanSaveAndLoadSettings(row));
    A.Action_SaveDeviceSettingsToFile->setEnabled(A.Action_LoadDeviceSettingsFromFile->isEnabled());
    A.Action_ShowDeviceStatusWindow->setEnabled(usable && FWindows.HasStatusWindow(row));
    A.Action_ShowDeviceEchoMapWindow->setEnabled(usable && FWindows.HasEchoMapWindow(row) && !polling);
    A.Action_CloseEchoMapWindow->setEnabled(A.Action_ShowDeviceEchoMapWindow->isEnabled());
    RefreshTrendActions();
}

void TNodeListActionsView::RefreshTrendActions()
{
    const int row = FList->SelectedRow();
    const bool usable = IsUsableRow(row) && !FTransport.ModemError();
    const TDeviceTrendState trend = usable ? FWindows.TrendState(row) : TDeviceTrendState();
    A.Action_TrendWindowOn->setEnabled(trend.Available);
    A.Action_TrendWindowOn->setChecked(trend.Visible);
    FTrendExists = trend.Exists;
    A.Action_TrendWindowClose->setEnabled(A.Action_TrendWindowOn->isEnabled() && FTrendExists);
}

void TNodeListActionsView::RefreshPollingEnabled()
{
    SetPollingActionEnabled(FPolling.HasWork(FList->AnyRowChecked()));
}

void TNodeListActionsView::SetPollingActionEnabled(bool on)
{
    A.Action_PollingStartStop->setEnabled(on && !FTransport.ModemError());
    if (!on)
        A.Action_PollingStartStop->setChecked(false);
}

void TNodeListActionsView::UncheckPolling()
{
    A.Action_PollingStartStop->setChecked(false);
    A.Action_DeviceDetecting->setEnabled(!FTransport.ModemError());
    A.Action_DeviceDetectingAll->setEnabled(A.Action_DeviceDetecting->isEnabled());
    A.Action_NodeSettings->setEnabled(true);
}

void TNodeListActionsView::AfterDetection(bool logWindow)
{
    A.Action_DeviceDetecting->setEnabled(!FTransport.ModemError());
    A.Action_DeviceDetectingAll->setEnabled(!FTransport.ModemError());
    A.Action_NodeSettings->setEnabled(true);
    A.Action_LogWindowOnOff->setEnabled(logWindow);
    ListChanged();
    SetPollingActionEnabled(FList->AnyRowChecked());
    SelectionChanged();
}

void TNodeListActionsView::ScanStarted()
{
    for (QAction* a : {A.Action_NodeSettings, A.Action_PollingStartStop, A.Action_LogWindowOnOff,
                       A.Action_AllMeasWindowOn, A.Action_AllMeasWindowClose, A.Action_SelectInvertMeasWindow,
                       A.Action_ShowDeviceStatusWindow, A.Action_DeviceSettings, A.Action_DeviceUserCalibration,
                       A.Action_TrendWindowOn, A.Action_TrendWindowClose, A.Action_AllTrendWindowOn,
                       A.Action_AllTrendWindowClose, A.Action_ShowDeviceEchoMapWindow, A.Action_CloseEchoMapWindow})
        a->setEnabled(false);
    A.Action_PollingStartStop->setChecked(false);
    A.Action_TrendWindowOn->setChecked(false);
    FTrendExists = false;
}

void TNodeListActionsView::PollingStarted()
{
    if (!A.Action_PollingStartStop->isChecked())
        A.Action_PollingStartStop->setChecked(true);
    for (QAction* a : {A.Action_DeviceDetecting, A.Action_DeviceDetectingAll, A.Action_DeviceSettings,
                       A.Action_DeviceUserCalibration, A.Action_NodeSettings, A.Action_ShowDeviceEchoMapWindow,
                       A.Action_CloseEchoMapWindow})
        a->setEnabled(false);
}

void TNodeListActionsView::PollingEnded()
{
    A.Action_PollingStartStop->setChecked(false);
    RefreshPollingEnabled();
    UncheckPolling();
    SelectionChanged();
}

void TNodeListActionsView::ProgWindowShown()
{
    for (QAction* a : {A.Action_DeviceDetecting, A.Action_DeviceDetectingAll, A.Action_NodeSettings,
                       A.Action_DeviceSettings, A.Action_DeviceUserCalibration, A.Action_TrendWindowOn,
                       A.Action_TrendWindowClose, A.Action_ShowDeviceEchoMapWindow, A.Action_CloseEchoMapWindow})
        a->setEnabled(false);
    SetPollingActionEnabled(false);
}

void TNodeListActionsView::ProgWindowClosed()
{
    A.Action_DeviceDetecting->setEnabled(!FTransport.ModemError());
    A.Action_DeviceDetectingAll->setEnabled(!FTransport.ModemError());
    A.Action_NodeSettings->setEnabled(true);
    RefreshPollingEnabled();
    SelectionChanged();
}

void TNodeListActionsView::ShowConnected(bool connected)
{
    A.Action_Connect->setEnabled(!connected);
    A.Action_Disconnect->setEnabled(connected);
}

void TNodeListActionsView::ShowModemError(bool on)
{
    if (!on) {
        FToolBarConnect->setVisible(false);
        A.Action_DeviceDetecting->setEnabled(true);
        A.Action_DeviceDetectingAll->setEnabled(true);
        A.Action_NodeSettings->setEnabled(true);
        A.Action_DeviceSettings->setEnabled(FList->RowCount() > 0);
        return;
    }
    for (QAction* a : {A.Action_DeviceDetecting, A.Action_DeviceDetectingAll, A.Action_PollingStartStop,
                       A.Action_DeviceSettings, A.Action_DeviceUserCalibration, A.Action_TrendWindowOn,
                       A.Action_TrendWindowClose, A.Action_AllTrendWindowOn, A.Action_AllTrendWindowClose,
                       A.Action_ShowDeviceEchoMapWindow})
        a->setEnabled(false);
    A.Action_PollingStartStop->setChecked(false);
    // The trend windows were closed with the rest.
    A.Action_TrendWindowOn->setChecked(false);
    FTrendExists = false;
    A.Action_NodeSettings->setEnabled(true);
    A.Action_Connect->setEnabled(true);
    A.Action_Disconnect->setEnabled(true);
    FToolBarConnect->setVisible(true);
}

void TNodeListActionsView::PopupMenuAboutToShow()
{
    if (BeforeRowAction)
        BeforeRowAction();
    const int row = FList->SelectedRow();
    const bool polling = FPolling.InProgress();
    const int rows = FList->RowCount();
    const bool listRow = FList->isEnabled() && rows > 0 && IsUsableRow(row) && !FTransport.ModemError();
    A.Action_DeviceSettings->setEnabled(listRow && !polling);
    A.Action_SelectInvertMeasWindow->setEnabled(!polling && rows > 0 && !FTransport.ModemError());
    if (listRow) {
        RefreshTrendActions();
        A.Action_ShowDeviceStatusWindow->setEnabled(FWindows.HasStatusWindow(row));
        // Polling holds the line: the echo map waits until it stops.
        A.Action_ShowDeviceEchoMapWindow->setEnabled(FWindows.HasEchoMapWindow(row) && !polling);
    } else {
        A.Action_TrendWindowOn->setEnabled(false);
        A.Action_TrendWindowOn->setChecked(false);
        FTrendExists = false;
        A.Action_ShowDeviceStatusWindow->setEnabled(false);
        A.Action_ShowDeviceEchoMapWindow->setEnabled(false);
    }
    A.Action_TrendWindowClose->setEnabled(A.Action_TrendWindowOn->isEnabled() && FTrendExists);
    A.Action_CloseEchoMapWindow->setEnabled(A.Action_ShowDeviceEchoMapWindow->isEnabled());
    FDeviceSettingMenu->setEnabled(A.Action_DeviceSettings->isEnabled());
    A.Action_ClearSelectedDeviceCounters->setEnabled(A.Action_DeviceSettings->isEnabled());
    A.Action_ClearAllDeviceCounters->setEnabled(rows > 0 && !polling);
    if (OnMenuOpens)
        OnMenuOpens();
}
