/*
 * Builds the node window's actions, puts them on a tool bar and a popup menu, runs the ones that
 * concern the rows' device windows, and keeps their states up to date. The tool bar and the menu
 * share the QAction objects in FActions, so one change of state shows in both. A triggered row
 * action finds its row, calls FWindows and in most cases ends in Refresh. Refresh takes a Snapshot
 * of transport, polling, list and windows, has NodeActionStates decide from it, and Apply sets the
 * result. The actions must exist before anything else here is built.
 */
#include "app/NodeListActionsView.h"

#include "app/NodeDeviceListView.h"
#include "app/NodeDeviceWindowsGlue.h"
#include "app/NodePolling.h"
#include "app/NodeTransport.h"
#include "comm/ComEngine.h"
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
    // The lookup uses the fixed context "TNodeListForm", so translations must be filed under that
    // name. Qt returns the text itself when it finds none.
    return QCoreApplication::translate("TNodeListForm", text);
}

} // namespace

TNodeListActionsView::TNodeListActionsView(QWidget& window, TNodeListActions& actions, TNodeDeviceListView* const& list,
                                           TNodeDeviceWindowsGlue& windows, TNodePolling& polling,
                                           const TNodeTransport& transport, const QPointer<TBaseHARTNetwork>& network)
    : FWindow(window)
    , FActions(actions)
    , FList(list)
    , FWindows(windows)
    , FPolling(polling)
    , FTransport(transport)
    , FNetwork(network)
{
    // The order matters: the tool bar and the wiring both use the action pointers that
    // BuildActions creates. The popup menu is not built here, so code that touches its parts has
    // to allow for their absence.
    BuildActions();
    BuildToolBar();
    WireRowActions();
}

void TNodeListActionsView::BuildActions()
{
    const auto tr = TrNodeListActions;
    auto make = [this](const QString& text, const QString& hint) {
        // The window is the parent and deletes the action; FActions only holds the pointer.
        auto* action = new QAction(text, &FWindow);
        // With no hint set, Qt derives the tool tip from the action's own text.
        if (!hint.isEmpty())
            action->setToolTip(hint);
        return action;
    };
    FActions.Action_DeviceDetecting = make(tr("Detect"), tr("Search device"));
    FActions.Action_DeviceDetectingAll = make(tr("Detect All"), tr("All Device search for the entire address range"));
    FActions.Action_StopDeviceDetecting = make(tr("Stop detect"), QString());
    FActions.Action_PollingStartStop = make(tr("Polling"), QString());
    // Apply sets the checked state only on checkable actions, so this flag is what lets the button
    // show whether polling runs.
    FActions.Action_PollingStartStop->setCheckable(true);
    FActions.Action_NodeSettings = make(tr("Node Settings"), QString());
    FActions.Action_Connect = make(tr("Connect"), QString());
    FActions.Action_Disconnect = make(tr("Disconnect"), QString());
    FActions.Action_DeviceSettings = make(tr("Device Settings"), tr("Remote Programming"));
    // The menu names it in full, the tool button short.
    FActions.Action_DeviceUserCalibration = make(tr("Device Calibration"), tr("Remote Calibration"));
    FActions.Action_DeviceUserCalibration->setIconText(tr("Calibration"));
    FActions.Action_LoadDeviceSettingsFromFile
        = make(tr("Load Settings from file..."), tr("Load Device Settings from file"));
    FActions.Action_SaveDeviceSettingsToFile = make(tr("Save Settings to file..."), tr("Save Device Settings to file"));
    FActions.Action_ClearSelectedDeviceCounters
        = make(tr("Clear Device counters"), tr("Clear selected device TX, RX counters"));
    FActions.Action_ClearAllDeviceCounters
        = make(tr("Clear all device counters"), tr("Clear all Device TX, RX counters"));
    FActions.Action_AllMeasWindowOn = make(tr("All measuring window On"), QString());
    FActions.Action_AllMeasWindowClose = make(tr("Close all measure window"), QString());
    FActions.Action_SelectInvertMeasWindow = make(tr("Select invert"), QString());
    FActions.Action_ShowDeviceStatusWindow = make(tr("Show Device Status Window"), QString());
    FActions.Action_LogWindowOnOff = make(tr("Log Window On/Off"), QString());
    FActions.Action_LogWindowOnOff->setCheckable(true);
    // Hidden, so the popup menu leaves it out although it is added there. Apply changes only the
    // enabled and checked states, so a Refresh does not bring it back.
    FActions.Action_LogWindowOnOff->setVisible(false);

    FActions.Action_TrendWindowOn = make(tr("Trend On"), tr("Show Device Trend Window"));
    FActions.Action_TrendWindowOn->setCheckable(true);
    FActions.Action_TrendWindowClose = make(tr("Trend Close"), tr("Close Device Trend Window"));
    FActions.Action_AllTrendWindowOn = make(tr("All Trend Window On"), QString());
    FActions.Action_AllTrendWindowClose = make(tr("Close All Trend Window"), QString());
    FActions.Action_ShowDeviceEchoMapWindow = make(tr("Echo Diagram"), tr("Show Echo Diagram window"));
    FActions.Action_CloseEchoMapWindow = make(tr("Echo Diagram Close"), tr("Close Echo diagram window"));

    // Nothing is detected, ticked or selected yet.
    Apply(NodeActionStates(TNodeWindowState()));
    // Comes last because the icon table reads every action pointer, and each must be set by then.
    SetActionIcons();
}

void TNodeListActionsView::SetActionIcons()
{
    // The pointers are copied into the table when this runs and are used without a null check. A
    // new action needs a line here to get its icon in the menu and on the tool bar.
    const std::pair<QAction*, const char*> icons[] = {
        {FActions.Action_DeviceDetecting, "detect"},
        {FActions.Action_DeviceDetectingAll, "detect_all"},
        {FActions.Action_StopDeviceDetecting, "stop_detect"},
        {FActions.Action_PollingStartStop, "polling"},
        {FActions.Action_NodeSettings, "node_settings"},
        {FActions.Action_Connect, "connect"},
        {FActions.Action_Disconnect, "disconnect"},
        {FActions.Action_DeviceSettings, "device_settings"},
        {FActions.Action_LoadDeviceSettingsFromFile, "load_settings"},
        {FActions.Action_SaveDeviceSettingsToFile, "save_settings"},
        {FActions.Action_DeviceUserCalibration, "calibration"},
        {FActions.Action_ClearSelectedDeviceCounters, "clear_counters"},
        {FActions.Action_ClearAllDeviceCounters, "clear_all_counters"},
        {FActions.Action_ShowDeviceEchoMapWindow, "echo_diagram"},
        {FActions.Action_CloseEchoMapWindow, "echo_diagram_close"},
        {FActions.Action_AllMeasWindowOn, "meas_window_all_on"},
        {FActions.Action_AllMeasWindowClose, "meas_window_all_close"},
        {FActions.Action_SelectInvertMeasWindow, "select_invert"},
        {FActions.Action_TrendWindowOn, "trend_on"},
        {FActions.Action_TrendWindowClose, "trend_close"},
        {FActions.Action_AllTrendWindowOn, "trend_all_on"},
        {FActions.Action_AllTrendWindowClose, "trend_all_close"},
        {FActions.Action_ShowDeviceStatusWindow, "device_status"},
        {FActions.Action_LogWindowOnOff, "log_window"},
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
    // Each action with the least width of its button in pixels. A longer translated text can still
    // make the button wider.
    const std::pair<QAction*, int> buttons[] = {
        {FActions.Action_DeviceDetecting, 80},
        {FActions.Action_DeviceDetectingAll, 80},
        {FActions.Action_NodeSettings, 100},
        {FActions.Action_DeviceSettings, 100},
        {FActions.Action_PollingStartStop, 60},
        {FActions.Action_TrendWindowOn, 60},
        {FActions.Action_TrendWindowClose, 60},
        {FActions.Action_ShowDeviceEchoMapWindow, 80},
        {FActions.Action_DeviceUserCalibration, 80},
    };
    for (const auto& [action, width] : buttons) {
        FToolBar->addAction(action);
        // The tool bar makes the button itself when an action is added, so it has to be fetched
        // back to be styled. The cast gives null for any other kind of widget, which is then left
        // as it is.
        if (auto* button = qobject_cast<QToolButton*>(FToolBar->widgetForAction(action))) {
            button->setAutoRaise(true);
            button->setMinimumWidth(width);
        }
    }
    // Buttons that do not fit go behind the tool bar's extension arrow instead of widening the window.
    FToolBar->setMinimumWidth(0);
    // The way back after a lost port, also on the tool bar (the greyed list takes no clicks).
    auto* connectButton = new QToolButton(FToolBar);
    // The button takes its text, icon, tool tip and enabled state from the action and triggers it
    // on a click, so it needs no wiring of its own.
    connectButton->setDefaultAction(FActions.Action_Connect);
    connectButton->setAutoRaise(true);
    connectButton->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    // Inserted before the first action, which puts it at the left end. The returned action stands
    // for the button's place on the tool bar: visibility must be switched through it, not through
    // the button. Hiding it leaves Action_Connect itself visible in the popup menu.
    FToolBarConnect = FToolBar->insertWidget(FToolBar->actions().value(0), connectButton);
    FToolBarConnect->setVisible(false);
}

void TNodeListActionsView::BuildPopupMenu()
{
    FPopupMenu = new QMenu(&FWindow);
    FPopupMenu->addAction(FActions.Action_DeviceDetecting);
    FPopupMenu->addAction(FActions.Action_DeviceDetectingAll);
    FPopupMenu->addAction(FActions.Action_StopDeviceDetecting);
    FPopupMenu->addAction(FActions.Action_PollingStartStop);
    FPopupMenu->addAction(FActions.Action_NodeSettings);
    FPopupMenu->addSeparator();
    FPopupMenu->addAction(FActions.Action_Connect);
    FPopupMenu->addAction(FActions.Action_Disconnect);
    FPopupMenu->addSeparator();
    // Kept in a member because a submenu has its own enabled state, which Apply sets along with
    // the Device Settings action.
    FDeviceSettingMenu = FPopupMenu->addMenu(TrNodeListActions("Device Setting"));
    FDeviceSettingMenu->addAction(FActions.Action_DeviceSettings);
    FDeviceSettingMenu->addAction(FActions.Action_LoadDeviceSettingsFromFile);
    FDeviceSettingMenu->addAction(FActions.Action_SaveDeviceSettingsToFile);
    FPopupMenu->addAction(FActions.Action_DeviceUserCalibration);
    FPopupMenu->addAction(FActions.Action_ClearSelectedDeviceCounters);
    FPopupMenu->addAction(FActions.Action_ClearAllDeviceCounters);
    FPopupMenu->addAction(FActions.Action_ShowDeviceEchoMapWindow);
    FPopupMenu->addAction(FActions.Action_CloseEchoMapWindow);
    FPopupMenu->addSeparator();
    FPopupMenu->addAction(FActions.Action_AllMeasWindowOn);
    FPopupMenu->addAction(FActions.Action_AllMeasWindowClose);
    FPopupMenu->addAction(FActions.Action_SelectInvertMeasWindow);
    FPopupMenu->addSeparator();
    FPopupMenu->addAction(FActions.Action_TrendWindowOn);
    FPopupMenu->addAction(FActions.Action_TrendWindowClose);
    FPopupMenu->addAction(FActions.Action_AllTrendWindowOn);
    FPopupMenu->addAction(FActions.Action_AllTrendWindowClose);
    FPopupMenu->addSeparator();
    FPopupMenu->addAction(FActions.Action_ShowDeviceStatusWindow);
    FPopupMenu->addAction(FActions.Action_LogWindowOnOff);
    // Qt emits aboutToShow before the menu appears, so the entries are brought up to date before
    // the user sees them.
    QObject::connect(FPopupMenu, &QMenu::aboutToShow, &FWindow, [this] { PopupMenuAboutToShow(); });
}

// The actions of the selected row's device windows ------------------------------------------

void TNodeListActionsView::WireRowActions()
{
    // Takes handlers without parameters; the lambda drops the checked flag that triggered carries.
    // The connection ends with FWindow, while the lambda uses this object, so this object must
    // still exist whenever an action can fire.
    auto wire = [this](QAction* action, void (TNodeListActionsView::*slot)()) {
        QObject::connect(action, &QAction::triggered, &FWindow, [this, slot] { (this->*slot)(); });
    };
    wire(FActions.Action_TrendWindowOn, &TNodeListActionsView::TrendWindowOn);
    wire(FActions.Action_TrendWindowClose, &TNodeListActionsView::TrendWindowClose);
    wire(FActions.Action_AllTrendWindowOn, &TNodeListActionsView::AllTrendWindowOn);
    wire(FActions.Action_AllTrendWindowClose, &TNodeListActionsView::AllTrendWindowClose);
    wire(FActions.Action_ShowDeviceEchoMapWindow, &TNodeListActionsView::ShowDeviceEchoMapWindow);
    wire(FActions.Action_CloseEchoMapWindow, &TNodeListActionsView::CloseEchoMapWindow);
    wire(FActions.Action_SelectInvertMeasWindow, &TNodeListActionsView::InvertMeasWindows);
    // Reads the selection directly instead of through UsableSelectedRow, so BeforeRowAction is not
    // run, and no Refresh follows.
    QObject::connect(FActions.Action_ClearSelectedDeviceCounters, &QAction::triggered, &FWindow, [this] {
        const int row = FList->SelectedRow();
        if (IsUsableRow(row))
            FWindows.ClearCounters(row);
    });
    // Goes through the whole list whatever is selected; rows that are not usable are skipped.
    QObject::connect(FActions.Action_ClearAllDeviceCounters, &QAction::triggered, &FWindow, [this] {
        for (int row = 0; row < FList->RowCount(); ++row)
            if (IsUsableRow(row))
                FWindows.ClearCounters(row);
    });
    // Ticks every row, usable or not. This handler only sets the ticks and does not call FWindows.
    QObject::connect(FActions.Action_AllMeasWindowOn, &QAction::triggered, &FWindow, [this] {
        for (int row = 0; row < FList->RowCount(); ++row)
            FList->SetRowChecked(row, true);
    });
    // Besides hiding the windows it clears all ticks, which are also what Snapshot passes to
    // FPolling.HasWork.
    QObject::connect(FActions.Action_AllMeasWindowClose, &QAction::triggered, &FWindow, [this] {
        FWindows.HideAllMeasWindows();
        for (int row = 0; row < FList->RowCount(); ++row)
            FList->SetRowChecked(row, false);
    });
    QObject::connect(FActions.Action_ShowDeviceStatusWindow, &QAction::triggered, &FWindow, [this] {
        const int row = FList->SelectedRow();
        if (IsUsableRow(row))
            FWindows.ShowStatusWindow(row);
    });
}

bool TNodeListActionsView::IsUsableRow(int row) const
{
    // The callers pass SelectedRow() or a loop index unchecked, so this is the test that stands
    // between them and FWindows. The network pointer is null once the network object has been
    // destroyed.
    return FList->IsUsableRow(row, FNetwork.data());
}

int TNodeListActionsView::UsableSelectedRow()
{
    // Runs before the selection is read, so that a selection or row state changed by the hook is
    // the one the action works on.
    if (BeforeRowAction)
        BeforeRowAction();
    const int row = FList->SelectedRow();
    return IsUsableRow(row) ? row : -1;
}

void TNodeListActionsView::TrendWindowOn()
{
    if (const int row = UsableSelectedRow(); row >= 0)
        FWindows.ShowTrendWindow(row);
    // Needed even when no window was opened. The action is checkable, so the click has already
    // flipped its check mark; for example, a click while it is checked unchecks it. Apply then
    // sets the mark from the actual state again.
    Refresh();
}

void TNodeListActionsView::TrendWindowClose()
{
    if (const int row = UsableSelectedRow(); row >= 0)
        FWindows.CloseTrendWindow(row);
    Refresh();
}

void TNodeListActionsView::AllTrendWindowOn()
{
    // Called directly, since this action needs no selected row and so does not go through
    // UsableSelectedRow. The hook runs once, not once for each row.
    if (BeforeRowAction)
        BeforeRowAction();
    for (int row = 0; row < FList->RowCount(); ++row)
        if (IsUsableRow(row))
            FWindows.ShowTrendWindow(row);
    Refresh();
}

void TNodeListActionsView::AllTrendWindowClose()
{
    if (BeforeRowAction)
        BeforeRowAction();
    FWindows.CloseAllTrendWindows(true);
    Refresh();
}

void TNodeListActionsView::ShowDeviceEchoMapWindow()
{
    const int row = UsableSelectedRow();
    if (row < 0)
        return;
    // Asked before anything is created, so a device without echo support gets the warning and no
    // window. If Warn is not set, the action just ends.
    if (!FWindows.EchoMapSupported(row)) {
        if (Warn)
            Warn(TrNodeListActions(
                "Attention! The echo diagram reading and drawing function is not supported on this unit!\r\n"
                "Please upgrade your device to use this feature!"));
        return;
    }
    // A window that exists already is simply shown; the loading notice is only for the first time,
    // when it has to be made.
    if (FWindows.EchoMapCreated(row)) {
        FWindows.ShowEchoMapWindow(row);
        return;
    }
    // Making the echo window takes a while: a notice over the main window says so meanwhile.
    const QString loading = TrNodeListActions("Loading progress... please wait!");
    TTimeOutMsgForm notice(FWindow.window());
    notice.Show(QString(), loading, loading, 5);
    // The call below holds up the event loop until the window is made. Without handling the
    // pending events first, the notice would not get painted in time.
    QCoreApplication::processEvents();
    FWindows.ShowEchoMapWindow(row);
    notice.close();
}

void TNodeListActionsView::CloseEchoMapWindow()
{
    // No Refresh follows here; the popup menu updates its entries when it opens.
    if (const int row = UsableSelectedRow(); row >= 0)
        FWindows.CloseEchoMapWindow(row);
}

void TNodeListActionsView::InvertMeasWindows()
{
    // Polling is stopped before the ticks change and is not started again here.
    if (FPolling.InProgress())
        FPolling.Stop();
    // Every row is flipped, usable or not: ticks of on, off, on become off, on, off.
    for (int row = 0; row < FList->RowCount(); ++row)
        FList->SetRowChecked(row, !FList->RowChecked(row));
    Refresh();
}

// What the actions offer ------------------------------------------------------------------------

TNodeWindowState TNodeListActionsView::Snapshot() const
{
    TNodeWindowState s;
    s.ModemError = FTransport.ModemError();
    // Without an engine the state counts as not connected.
    s.Connected = FTransport.Engine() && FTransport.Engine()->Connected();
    s.WindowEnabled = FWindow.isEnabled();
    s.Polling = FPolling.InProgress();
    s.PollingHeldByDisconnect = FPollingHeldByDisconnect;
    s.ProgWindowOpen = FWindows.ProgWindowOpen();
    // Without a list the row fields keep the defaults of TNodeWindowState.
    if (FList) {
        s.Rows = FList->RowCount();
        s.PollingHasWork = FPolling.HasWork(FList->AnyRowChecked());
        const int row = FList->SelectedRow();
        // The windows are asked about a row only when it is usable. With no usable selection the
        // row fields stay at their defaults, and NodeActionStates decides from those.
        if (IsUsableRow(row)) {
            s.RowUsable = true;
            s.RowCalibration = FWindows.CalibrationEnabled(row);
            s.RowSaveLoad = FWindows.CanSaveAndLoadSettings(row);
            s.RowStatusWindow = FWindows.HasStatusWindow(row);
            s.RowEchoMap = FWindows.HasEchoMapWindow(row);
            s.RowTrend = FWindows.TrendState(row);
        }
    }
    // Called last, when the hook can be given a snapshot with all the values above filled in.
    if (WindowState)
        WindowState(s);
    return s;
}

QAction* TNodeListActionsView::Action(TNodeAction action) const
{
    // Indexed by TNodeAction, so the entries must stand in the order of that enum. A swapped pair
    // would give each action the other's state. A missing entry leaves a null at the end, which
    // Apply would use unchecked, while one too many does not compile.
    QAction* const actions[na_Count] = {
        FActions.Action_DeviceDetecting,
        FActions.Action_DeviceDetectingAll,
        FActions.Action_StopDeviceDetecting,
        FActions.Action_PollingStartStop,
        FActions.Action_NodeSettings,
        FActions.Action_Connect,
        FActions.Action_Disconnect,
        FActions.Action_DeviceSettings,
        FActions.Action_LoadDeviceSettingsFromFile,
        FActions.Action_SaveDeviceSettingsToFile,
        FActions.Action_DeviceUserCalibration,
        FActions.Action_ClearSelectedDeviceCounters,
        FActions.Action_ClearAllDeviceCounters,
        FActions.Action_AllMeasWindowOn,
        FActions.Action_AllMeasWindowClose,
        FActions.Action_SelectInvertMeasWindow,
        FActions.Action_ShowDeviceStatusWindow,
        FActions.Action_LogWindowOnOff,
        FActions.Action_TrendWindowOn,
        FActions.Action_TrendWindowClose,
        FActions.Action_AllTrendWindowOn,
        FActions.Action_AllTrendWindowClose,
        FActions.Action_ShowDeviceEchoMapWindow,
        FActions.Action_CloseEchoMapWindow,
    };
    return action >= 0 && action < na_Count ? actions[action] : nullptr;
}

void TNodeListActionsView::Apply(const TNodeActionStates& states)
{
    // The loop stays within na_Count, so Action returns a table entry each time. Setting a check
    // mark here emits toggled but not triggered, so the handlers wired in WireRowActions do not
    // run.
    for (int i = 0; i < na_Count; ++i) {
        QAction* action = Action(TNodeAction(i));
        action->setEnabled(states.Enabled[i]);
        if (action->isCheckable())
            action->setChecked(states.Checked[i]);
    }
    // BuildActions already calls Apply before any menu exists, hence the check. When Device
    // Settings is disabled the whole submenu is too, so its load and save entries cannot be
    // reached there whatever their own states are.
    if (FDeviceSettingMenu)
        FDeviceSettingMenu->setEnabled(states.Enabled[na_DeviceSettings]);
}

void TNodeListActionsView::Refresh()
{
    // One snapshot serves both the actions and the tool bar's Connect button, so the two cannot
    // disagree. BuildToolBar must have run before, as the button's action is used without a check.
    const TNodeWindowState state = Snapshot();
    Apply(NodeActionStates(state));
    // The way back after a lost port, also on the tool bar (the greyed list takes no clicks).
    FToolBarConnect->setVisible(state.ModemError);
}

void TNodeListActionsView::PopupMenuAboutToShow()
{
    // The hook goes first, so that the entries reflect whatever it changes.
    if (BeforeRowAction)
        BeforeRowAction();
    Refresh();
}
