#pragma once
// What the node window's headless parts (transport, detection, batches) ask
// of the window itself: questions, log rows, status texts, the list it shows
// and, through Dialogs(), the dialogs over it. The node window implements the
// window's half, its dialogs view the dialogs' half; tests record both.
#include "comm/ComLog.h"
#include "core/MessageService.h"

#include <QString>

#include <functional>

class TDev_HartGeneric;

// The dialogs the parts show over the node window: the wait while the port
// opens, the scan dialog and a batch's progress dialog. The window's dialogs
// view implements it.
class INodeDialogsSide {
public:
    virtual ~INodeDialogsSide() = default;

    // Transport: the wait dialog while the port opens.
    virtual void ShowConnecting(bool on) = 0;
    // The port was lost: every dialog of a running activity closes.
    virtual void EndRunningDialogs() = 0;

    // Detection: the scan dialog opens (its Abort calling `cancel`), follows
    // the addresses (cell 1 not found, 2 found).
    virtual void ShowScanDialog(int maximum, const QString& text, int position, std::function<void()> cancel) = 0;
    virtual void UpdateScanDialog(const QString& text, int position, int cell) = 0;
    virtual void UpdateScanLabel(const QString& text) = 0;

    // Batches: the progress dialog of a run, its Cancel calling `cancel`.
    virtual void ShowBatchProgress(const QString& caption, const QString& title, int maximum, bool barVisible,
                                   std::function<void()> cancel) = 0;
    virtual void UpdateBatchProgress(const QString& text, int position, int maximum) = 0;
    virtual void UpdateBatchMaximum(int maximum) = 0;
    virtual bool BatchCancelOffered() const = 0;
    virtual void EndBatchProgress() = 0;
};

class INodeWindowSide {
public:
    virtual ~INodeWindowSide() = default;

    // A question or message to the user (muted once the window is going).
    virtual TMsgButton Ask(TMsgKind kind, const QString& text, TMsgButtons buttons, TMsgButton defaultButton) = 0;
    // A row of the node's own log.
    virtual void NodeLog(const QString& text, TLogClassType type) = 0;
    // Status-bar panels: 0 messages, 1 line state, 2 polling, 3 polling time limit.
    virtual void SetStatusPanel(int panel, const QString& text) = 0;
    virtual void SetRowStatusText(int row, const QString& text) = 0;

    // The dialogs over the window.
    virtual INodeDialogsSide& Dialogs() = 0;

    // Transport: the port came or went.
    virtual void ShowConnected(bool connected) = 0;
    // Runs `f` with the window's network events off (they were on: on again after).
    virtual void WithNetworkEventsOff(const std::function<void()>& f) = 0;
    // The window greys out for a lost port, or comes back.
    virtual void ShowModemError(bool on) = 0;
    // The loss was said: the trend windows close, those holding samples as
    // the user answers the trend question.
    virtual void CloseTrendWindowsOfLostPort() = 0;
    virtual void EnableWindow() = 0;

    // Detection: its scan ended (the scan dialog closes).
    virtual void EndScan() = 0;
    // A device answered while detecting (the network's device `index`).
    virtual void DeviceFound(int index) = 0;
    // The detection ended with `count` devices (the list is told before the rows come).
    virtual void DetectionEnded(int count) = 0;
    virtual void ListDevices(int count) = 0;

    // The device-settings file dialog and editor for the device's node.
    virtual void LaunchSettingsFile(TDev_HartGeneric& node, bool save) = 0;
};
