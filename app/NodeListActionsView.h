#pragma once
// The node window's actions, its tool bar and the device list's pop-up menu:
// the window keeps the actions (TNodeListActions) and wires those that reach
// its port, detection, polling, batches and editing; this view builds them,
// keeps what they offer by the list, the port and polling, and runs the
// actions that only touch the selected row's device windows. What each
// action offers is set in one place (Refresh) from the window's state.
#include "app/NodeActionRules.h"

#include <QPointer>
#include <QString>

#include <functional>

class QAction;
class QBoxLayout;
class QMenu;
class QToolBar;
class QWidget;
class TBaseHARTNetwork;
class TNodeDeviceListView;
class TNodeDeviceWindowsGlue;
class TNodePolling;
class TNodeTransport;

// The node window's actions (tool bar and the list's pop-up menu).
struct TNodeListActions {
    QAction* Action_DeviceDetecting = nullptr;
    QAction* Action_DeviceDetectingAll = nullptr;
    QAction* Action_StopDeviceDetecting = nullptr;
    QAction* Action_PollingStartStop = nullptr;
    QAction* Action_NodeSettings = nullptr;
    QAction* Action_Connect = nullptr;
    QAction* Action_Disconnect = nullptr;
    QAction* Action_DeviceSettings = nullptr;
    QAction* Action_LoadDeviceSettingsFromFile = nullptr;
    QAction* Action_SaveDeviceSettingsToFile = nullptr;
    QAction* Action_DeviceUserCalibration = nullptr;
    QAction* Action_ClearSelectedDeviceCounters = nullptr;
    QAction* Action_ClearAllDeviceCounters = nullptr;
    QAction* Action_AllMeasWindowOn = nullptr;
    QAction* Action_AllMeasWindowClose = nullptr;
    QAction* Action_SelectInvertMeasWindow = nullptr;
    QAction* Action_ShowDeviceStatusWindow = nullptr;
    QAction* Action_LogWindowOnOff = nullptr;
    QAction* Action_TrendWindowOn = nullptr;
    QAction* Action_TrendWindowClose = nullptr;
    QAction* Action_AllTrendWindowOn = nullptr;
    QAction* Action_AllTrendWindowClose = nullptr;
    QAction* Action_ShowDeviceEchoMapWindow = nullptr;
    QAction* Action_CloseEchoMapWindow = nullptr;
};

class TNodeListActionsView {
public:
    // Builds the actions (children of `window`, with their icons, in their
    // starting enabled state) and the tool bar (Connect hidden). `list` and
    // `network` are the window's own, read when used.
    TNodeListActionsView(QWidget& window, TNodeListActions& actions, TNodeDeviceListView* const& list,
                         TNodeDeviceWindowsGlue& windows, TNodePolling& polling, const TNodeTransport& transport,
                         const QPointer<TBaseHARTNetwork>& network);
    // The list's pop-up menu, once the list is there.
    void BuildPopupMenu();

    QToolBar* ToolBar() const { return FToolBar; }
    // The tool bar's Connect, shown only while the port is lost.
    QAction* ToolBarConnectAction() const { return FToolBarConnect; }
    QMenu* PopupMenu() const { return FPopupMenu; }
    QMenu* DeviceSettingMenu() const { return FDeviceSettingMenu; }

    // Before an action of the selected row runs and when the menu opens (an open cell edit ends).
    std::function<void()> BeforeRowAction;
    // A refusal the user must read.
    std::function<void(const QString& text)> Warn;
    // What only the window knows: whether a detection was asked for or
    // scans, and its log window.
    std::function<void(TNodeWindowState& state)> WindowState;

    // The one place that sets what every action offers: the window's state
    // now, through NodeActionStates. Run whenever that state changes.
    void Refresh();
    TNodeWindowState Snapshot() const;
    void Apply(const TNodeActionStates& states);
    QAction* Action(TNodeAction action) const;
    // The menu opens: an open cell edit ends, the actions follow the selected row.
    void PopupMenuAboutToShow();
    // Disconnect holds polling back until the user changes a row's tick.
    void HoldPollingUntilTickChanges(bool hold) { FPollingHeldByDisconnect = hold; }

private:
    void BuildActions();
    void SetActionIcons();
    void BuildToolBar();
    void WireRowActions();
    bool IsUsableRow(int row) const;
    // The selected row when it is usable (an open cell edit ended first), else -1.
    int UsableSelectedRow();

    // The actions of the selected row's device windows.
    void TrendWindowOn();
    void TrendWindowClose();
    void AllTrendWindowOn();
    void AllTrendWindowClose();
    void ShowDeviceEchoMapWindow();
    void CloseEchoMapWindow();
    void InvertMeasWindows();

    QWidget& FWindow;
    TNodeListActions& FActions;
    TNodeDeviceListView* const& FList;
    TNodeDeviceWindowsGlue& FWindows;
    TNodePolling& FPolling;
    const TNodeTransport& FTransport;
    const QPointer<TBaseHARTNetwork>& FNetwork;

    QToolBar* FToolBar = nullptr;
    QAction* FToolBarConnect = nullptr;
    QMenu* FPopupMenu = nullptr;
    QMenu* FDeviceSettingMenu = nullptr;
    bool FPollingHeldByDisconnect = false;
};
