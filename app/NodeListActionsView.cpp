#include "app/NodeListActionsView.h"

#include "app/NodeListForm.h"
#include "comm/LogForm.h"
#include "controls/ProgramIconsView.h"

#include <QAction>
#include <QBoxLayout>
#include <QMenu>
#include <QToolBar>
#include <QToolButton>

void TNodeListActionsView::BuildActions(TNodeListForm& f)
{
    auto tr = [](const char* text) { return TNodeListForm::tr(text); };
    auto make = [&f](const QString& text, const QString& hint, void (TNodeListForm::*slot)()) {
        auto* action = new QAction(text, &f);
        if (!hint.isEmpty())
            action->setToolTip(hint);
        if (slot)
            QObject::connect(action, &QAction::triggered, &f, [&f, slot] { (f.*slot)(); });
        return action;
    };
    f.Action_DeviceDetecting = new QAction(tr("Detect"), &f);
    f.Action_DeviceDetecting->setToolTip(tr("Search device"));
    QObject::connect(f.Action_DeviceDetecting, &QAction::triggered, &f, [&f] { f.DeviceDetecting(false); });
    f.Action_DeviceDetectingAll = new QAction(tr("Detect All"), &f);
    f.Action_DeviceDetectingAll->setToolTip(tr("All Device search for the entire address range"));
    QObject::connect(f.Action_DeviceDetectingAll, &QAction::triggered, &f, [&f] { f.DeviceDetecting(true); });
    f.Action_StopDeviceDetecting = make(tr("Stop detect"), QString(), &TNodeListForm::StopDeviceDetecting);
    f.Action_PollingStartStop = make(tr("Polling"), QString(), &TNodeListForm::PollingStartStop);
    f.Action_PollingStartStop->setCheckable(true);
    f.Action_NodeSettings = make(tr("Node Settings"), QString(), &TNodeListForm::NodeSettings);
    f.Action_Connect = make(tr("Connect"), QString(), &TNodeListForm::TryConnectToCommunicationPort);
    f.Action_Disconnect = make(tr("Disconnect"), QString(), &TNodeListForm::DisconnectFromCommunicationPort);
    f.Action_DeviceSettings = new QAction(tr("Device Settings"), &f);
    f.Action_DeviceSettings->setToolTip(tr("Remote Programming"));
    QObject::connect(f.Action_DeviceSettings, &QAction::triggered, &f, [&f] { f.OpenDeviceProgWindow(); });
    // The menu names it in full, the tool button short.
    f.Action_DeviceUserCalibration = new QAction(tr("Device Calibration"), &f);
    f.Action_DeviceUserCalibration->setIconText(tr("Calibration"));
    f.Action_DeviceUserCalibration->setToolTip(tr("Remote Calibration"));
    QObject::connect(f.Action_DeviceUserCalibration, &QAction::triggered, &f, [&f] {
        const int row = f.FDeviceList->SelectedRow();
        if (row < 0 || f.PollingInProgress() || !f.FHartNetworks)
            return;
        const TDeviceRowState state = f.RowState(row);
        if (state == drs_Valid || (state == drs_ZeroDevIDAllowed && f.FWindows.CalibrationEnabled(row))) {
            f.FEditing.SetEditedDevice(row);
            f.FWindows.ShowCalWindow(row, false);
        }
    });
    f.Action_LoadDeviceSettingsFromFile = make(tr("Load Settings from file..."), tr("Load Device Settings from file"),
                                             &TNodeListForm::LoadDeviceSettingsFromFile);
    f.Action_SaveDeviceSettingsToFile = make(tr("Save Settings to file..."), tr("Save Device Settings to file"),
                                           &TNodeListForm::SaveDeviceSettingsToFile);
    f.Action_ClearSelectedDeviceCounters = new QAction(tr("Clear Device counters"), &f);
    f.Action_ClearSelectedDeviceCounters->setToolTip(tr("Clear selected device TX, RX counters"));
    QObject::connect(f.Action_ClearSelectedDeviceCounters, &QAction::triggered, &f, [&f] {
        const int row = f.FDeviceList->SelectedRow();
        if (f.IsUsableRow(row))
            f.FWindows.ClearCounters(row);
    });
    f.Action_ClearAllDeviceCounters = new QAction(tr("Clear all device counters"), &f);
    f.Action_ClearAllDeviceCounters->setToolTip(tr("Clear all Device TX, RX counters"));
    QObject::connect(f.Action_ClearAllDeviceCounters, &QAction::triggered, &f, [&f] {
        for (int row = 0; row < f.RowCount(); ++row)
            if (f.IsUsableRow(row))
                f.FWindows.ClearCounters(row);
    });
    f.Action_AllMeasWindowOn = new QAction(tr("All measuring window On"), &f);
    QObject::connect(f.Action_AllMeasWindowOn, &QAction::triggered, &f, [&f] {
        for (int row = 0; row < f.RowCount(); ++row)
            f.SetRowChecked(row, true);
    });
    f.Action_AllMeasWindowClose = new QAction(tr("Close all measure window"), &f);
    QObject::connect(f.Action_AllMeasWindowClose, &QAction::triggered, &f, [&f] {
        f.FWindows.HideAllMeasWindows();
        for (int row = 0; row < f.RowCount(); ++row)
            f.SetRowChecked(row, false);
    });
    f.Action_SelectInvertMeasWindow = new QAction(tr("Select invert"), &f);
    QObject::connect(f.Action_SelectInvertMeasWindow, &QAction::triggered, &f, [&f] {
        if (f.PollingInProgress()) {
            f.FPolling.Stop();
            f.UncheckPolling();
        }
        for (int row = 0; row < f.RowCount(); ++row)
            f.SetRowChecked(row, !f.RowChecked(row));
    });
    f.Action_ShowDeviceStatusWindow = new QAction(tr("Show Device Status Window"), &f);
    QObject::connect(f.Action_ShowDeviceStatusWindow, &QAction::triggered, &f, [&f] {
        const int row = f.FDeviceList->SelectedRow();
        if (f.IsUsableRow(row))
            f.FWindows.ShowStatusWindow(row);
    });
    f.Action_LogWindowOnOff = new QAction(tr("Log Window On/Off"), &f);
    f.Action_LogWindowOnOff->setCheckable(true);
    QObject::connect(f.Action_LogWindowOnOff, &QAction::triggered, &f, [&f] { f.SetLogWindowOnOffState(!f.IsLogWindowOn()); });
    f.Action_LogWindowOnOff->setVisible(false);
    f.Action_LogWindowOnOff->setEnabled(false);

    f.Action_TrendWindowOn = make(tr("Trend On"), tr("Show Device Trend Window"), &TNodeListForm::TrendWindowOn);
    f.Action_TrendWindowOn->setCheckable(true);
    f.Action_TrendWindowClose = make(tr("Trend Close"), tr("Close Device Trend Window"), &TNodeListForm::TrendWindowClose);
    f.Action_AllTrendWindowOn = make(tr("All Trend Window On"), QString(), &TNodeListForm::AllTrendWindowOn);
    f.Action_AllTrendWindowClose = make(tr("Close All Trend Window"), QString(), &TNodeListForm::AllTrendWindowClose);
    f.Action_ShowDeviceEchoMapWindow
        = make(tr("Echo Diagram"), tr("Show Echo Diagram window"), &TNodeListForm::ShowDeviceEchoMapWindow);
    f.Action_CloseEchoMapWindow = make(tr("Echo Diagram Close"), tr("Close Echo diagram window"), &TNodeListForm::CloseEchoMapWindow);

    for (QAction* a : {f.Action_TrendWindowOn, f.Action_TrendWindowClose, f.Action_AllTrendWindowOn,
                       f.Action_AllTrendWindowClose, f.Action_ShowDeviceEchoMapWindow, f.Action_CloseEchoMapWindow,
                       f.Action_DeviceSettings, f.Action_DeviceUserCalibration, f.Action_PollingStartStop,
                       f.Action_StopDeviceDetecting, f.Action_ClearSelectedDeviceCounters,
                       f.Action_ClearAllDeviceCounters, f.Action_AllMeasWindowOn, f.Action_AllMeasWindowClose,
                       f.Action_SelectInvertMeasWindow, f.Action_ShowDeviceStatusWindow,
                       f.Action_LoadDeviceSettingsFromFile, f.Action_SaveDeviceSettingsToFile})
        a->setEnabled(false);
    f.Action_Disconnect->setEnabled(false);
    SetActionIcons(f);
}

void TNodeListActionsView::SetActionIcons(TNodeListForm& f)
{
    const std::pair<QAction*, const char*> icons[] = {
        {f.Action_DeviceDetecting, "detect"},
        {f.Action_DeviceDetectingAll, "detect_all"},
        {f.Action_StopDeviceDetecting, "stop_detect"},
        {f.Action_PollingStartStop, "polling"},
        {f.Action_NodeSettings, "node_settings"},
        {f.Action_Connect, "connect"},
        {f.Action_Disconnect, "disconnect"},
        {f.Action_DeviceSettings, "device_settings"},
        {f.Action_LoadDeviceSettingsFromFile, "load_settings"},
        {f.Action_SaveDeviceSettingsToFile, "save_settings"},
        {f.Action_DeviceUserCalibration, "calibration"},
        {f.Action_ClearSelectedDeviceCounters, "clear_counters"},
        {f.Action_ClearAllDeviceCounters, "clear_all_counters"},
        {f.Action_ShowDeviceEchoMapWindow, "echo_diagram"},
        {f.Action_CloseEchoMapWindow, "echo_diagram_close"},
        {f.Action_AllMeasWindowOn, "meas_window_all_on"},
        {f.Action_AllMeasWindowClose, "meas_window_all_close"},
        {f.Action_SelectInvertMeasWindow, "select_invert"},
        {f.Action_TrendWindowOn, "trend_on"},
        {f.Action_TrendWindowClose, "trend_close"},
        {f.Action_AllTrendWindowOn, "trend_all_on"},
        {f.Action_AllTrendWindowClose, "trend_all_close"},
        {f.Action_ShowDeviceStatusWindow, "device_status"},
        {f.Action_LogWindowOnOff, "log_window"},
    };
    for (const auto& [action, name] : icons)
        action->setIcon(ProgramIcon(QLatin1String(name)));
}

void TNodeListActionsView::BuildToolBar(TNodeListForm& f, QBoxLayout* layout)
{
    f.FToolBar = new QToolBar(&f);
    f.FToolBar->setFixedHeight(27);
    f.FToolBar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    f.FToolBar->setIconSize(QSize(16, 16));
    const std::pair<QAction*, int> buttons[] = {
        {f.Action_DeviceDetecting, 80}, {f.Action_DeviceDetectingAll, 80}, {f.Action_NodeSettings, 100},
        {f.Action_DeviceSettings, 100}, {f.Action_PollingStartStop, 60}, {f.Action_TrendWindowOn, 60},
        {f.Action_TrendWindowClose, 60}, {f.Action_ShowDeviceEchoMapWindow, 80}, {f.Action_DeviceUserCalibration, 80},
    };
    for (const auto& [action, width] : buttons) {
        f.FToolBar->addAction(action);
        if (auto* button = qobject_cast<QToolButton*>(f.FToolBar->widgetForAction(action))) {
            button->setAutoRaise(true);
            button->setMinimumWidth(width);
        }
    }
    // Buttons that do not fit go behind the tool bar's extension arrow instead of widening the window.
    f.FToolBar->setMinimumWidth(0);
    // The way back after a lost port: the greyed list offers no menu then.
    auto* connectButton = new QToolButton(f.FToolBar);
    connectButton->setDefaultAction(f.Action_Connect);
    connectButton->setAutoRaise(true);
    connectButton->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    f.FToolBarConnect = f.FToolBar->insertWidget(f.FToolBar->actions().value(0), connectButton);
    f.FToolBarConnect->setVisible(false);
    layout->addWidget(f.FToolBar);
}

void TNodeListActionsView::BuildPopupMenu(TNodeListForm& f)
{
    auto tr = [](const char* text) { return TNodeListForm::tr(text); };
    f.FPopupMenu = new QMenu(&f);
    f.FPopupMenu->addAction(f.Action_DeviceDetecting);
    f.FPopupMenu->addAction(f.Action_DeviceDetectingAll);
    f.FPopupMenu->addAction(f.Action_StopDeviceDetecting);
    f.FPopupMenu->addAction(f.Action_PollingStartStop);
    f.FPopupMenu->addAction(f.Action_NodeSettings);
    f.FPopupMenu->addSeparator();
    f.FPopupMenu->addAction(f.Action_Connect);
    f.FPopupMenu->addAction(f.Action_Disconnect);
    f.FPopupMenu->addSeparator();
    f.FDeviceSettingMenu = f.FPopupMenu->addMenu(tr("Device Setting"));
    f.FDeviceSettingMenu->addAction(f.Action_DeviceSettings);
    f.FDeviceSettingMenu->addAction(f.Action_LoadDeviceSettingsFromFile);
    f.FDeviceSettingMenu->addAction(f.Action_SaveDeviceSettingsToFile);
    f.FPopupMenu->addAction(f.Action_DeviceUserCalibration);
    f.FPopupMenu->addAction(f.Action_ClearSelectedDeviceCounters);
    f.FPopupMenu->addAction(f.Action_ClearAllDeviceCounters);
    f.FPopupMenu->addAction(f.Action_ShowDeviceEchoMapWindow);
    f.FPopupMenu->addAction(f.Action_CloseEchoMapWindow);
    f.FPopupMenu->addSeparator();
    f.FPopupMenu->addAction(f.Action_AllMeasWindowOn);
    f.FPopupMenu->addAction(f.Action_AllMeasWindowClose);
    f.FPopupMenu->addAction(f.Action_SelectInvertMeasWindow);
    f.FPopupMenu->addSeparator();
    f.FPopupMenu->addAction(f.Action_TrendWindowOn);
    f.FPopupMenu->addAction(f.Action_TrendWindowClose);
    f.FPopupMenu->addAction(f.Action_AllTrendWindowOn);
    f.FPopupMenu->addAction(f.Action_AllTrendWindowClose);
    f.FPopupMenu->addSeparator();
    f.FPopupMenu->addAction(f.Action_ShowDeviceStatusWindow);
    f.FPopupMenu->addAction(f.Action_LogWindowOnOff);
    QObject::connect(f.FPopupMenu, &QMenu::aboutToShow, &f, [&f] { f.PopupMenuAboutToShow(); });
}

// What the actions offer, by the list, the port and polling ----------------------------------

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
