#include "app/NodeActionRules.h"

TNodeActionStates NodeActionStates(const TNodeWindowState& s)
{
    TNodeActionStates a;
    auto& on = a.Enabled;
    const bool rows = s.Rows > 0 && !s.ModemError;
    // A usable row on a line that works.
    const bool row = s.RowUsable && !s.ModemError;
    // Polling, a detection's scan and a programming window hold the line.
    const bool lineFree = !s.Polling && !s.Scanning && !s.ProgWindowOpen;

    on[na_DeviceDetecting] = !s.ModemError && !s.Polling && !s.ProgWindowOpen;
    on[na_DeviceDetectingAll] = on[na_DeviceDetecting];
    on[na_StopDeviceDetecting] = s.DetectRequested;
    on[na_PollingStartStop] = (s.Polling || (s.PollingHasWork && !s.PollingHeldByDisconnect)) && !s.ModemError
        && !s.DetectRequested && !s.Scanning && !s.ProgWindowOpen;
    a.Checked[na_PollingStartStop] = s.Polling;
    on[na_NodeSettings] = lineFree;
    // After a lost port both are offered: Connect to try again, Disconnect to give the port up.
    on[na_Connect] = !s.Connected || s.ModemError;
    on[na_Disconnect] = s.Connected || s.ModemError;

    on[na_DeviceSettings] = row && s.WindowEnabled && lineFree;
    on[na_DeviceUserCalibration] = on[na_DeviceSettings] && s.RowCalibration;
    on[na_ClearSelectedDeviceCounters] = on[na_DeviceSettings];
    on[na_LoadDeviceSettingsFromFile] = on[na_DeviceSettings] && s.RowSaveLoad;
    on[na_SaveDeviceSettingsToFile] = on[na_LoadDeviceSettingsFromFile];
    on[na_ShowDeviceStatusWindow] = row && s.WindowEnabled && !s.Scanning && s.RowStatusWindow;
    on[na_ShowDeviceEchoMapWindow] = row && s.WindowEnabled && lineFree && s.RowEchoMap;
    on[na_CloseEchoMapWindow] = on[na_ShowDeviceEchoMapWindow];

    on[na_TrendWindowOn] = row && !s.Scanning && !s.ProgWindowOpen && s.RowTrend.Available;
    a.Checked[na_TrendWindowOn] = row && s.RowTrend.Visible;
    on[na_TrendWindowClose] = on[na_TrendWindowOn] && s.RowTrend.Exists;

    for (TNodeAction all : {na_AllMeasWindowOn, na_AllMeasWindowClose, na_AllTrendWindowOn, na_AllTrendWindowClose})
        on[all] = rows && !s.Scanning;
    // Select invert stops polling when it runs: the menu offers it only while polling is off.
    on[na_SelectInvertMeasWindow] = rows && !s.Scanning && !s.Polling;
    on[na_ClearAllDeviceCounters] = s.Rows > 0 && !s.Polling;

    on[na_LogWindowOnOff] = s.LogWindow && !s.Scanning;
    a.Checked[na_LogWindowOnOff] = s.LogWindow && s.LogWindowOn;
    return a;
}
