#pragma once
// What the node window's actions offer, derived in one place from what the
// window is doing: every action's enabled and checked state is a function of
// this snapshot, so no event has to remember which actions it touches.
#include "app/NodeDeviceWindowsGlue.h"

#include <array>
#include <cstddef>

// The node window's actions, in the order of TNodeListActions.
enum TNodeAction {
    na_DeviceDetecting,
    na_DeviceDetectingAll,
    na_StopDeviceDetecting,
    na_PollingStartStop,
    na_NodeSettings,
    na_Connect,
    na_Disconnect,
    na_DeviceSettings,
    na_LoadDeviceSettingsFromFile,
    na_SaveDeviceSettingsToFile,
    na_DeviceUserCalibration,
    na_ClearSelectedDeviceCounters,
    na_ClearAllDeviceCounters,
    na_AllMeasWindowOn,
    na_AllMeasWindowClose,
    na_SelectInvertMeasWindow,
    na_ShowDeviceStatusWindow,
    na_LogWindowOnOff,
    na_TrendWindowOn,
    na_TrendWindowClose,
    na_AllTrendWindowOn,
    na_AllTrendWindowClose,
    na_ShowDeviceEchoMapWindow,
    na_CloseEchoMapWindow,
    na_Count
};

// What the window is doing, as one snapshot.
struct TNodeWindowState {
    bool ModemError = false;
    bool Connected = false;
    // The window takes input (no wait, scan or progress dialog over it).
    bool WindowEnabled = true;
    // A detection was asked for and has not ended (it may wait for the network).
    bool DetectRequested = false;
    // The scan dialog of a running detection is up.
    bool Scanning = false;
    bool Polling = false;
    // The user disconnected: polling is not offered until a row's tick changes.
    bool PollingHeldByDisconnect = false;
    // Polling has something to show: a ticked row, a measuring or a visible trend window.
    bool PollingHasWork = false;
    bool ProgWindowOpen = false;
    int Rows = 0;
    bool LogWindow = false;
    bool LogWindowOn = false;
    // The selected row; all false when no usable row is selected.
    bool RowUsable = false;
    bool RowCalibration = false;
    bool RowSaveLoad = false;
    bool RowStatusWindow = false;
    bool RowEchoMap = false;
    TDeviceTrendState RowTrend;
};

struct TNodeActionStates {
    std::array<bool, na_Count> Enabled {};
    std::array<bool, na_Count> Checked {};
};

TNodeActionStates NodeActionStates(const TNodeWindowState& s);
