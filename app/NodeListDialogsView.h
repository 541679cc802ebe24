#pragma once
// The node window's dialogs: the wait while the port opens, the scan and the
// batch progress dialogs, and the wait before the node settings dialog of a
// Bluetooth LE line. They are the window's children; while its tab is behind
// another one they wait there (TNodeDialogsBehindView).
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>

class QMdiSubWindow;
class QWidget;
class TBaseHARTNetwork;
class TDeviceHozzaferesForm;
class TNodeDialogsBehindView;
class TScanningNetworkForm;

class TNodeListDialogsView {
public:
    // `network` is the window's own, read when used.
    TNodeListDialogsView(QWidget& window, const QPointer<TBaseHARTNetwork>& network);
    ~TNodeListDialogsView();

    TScanningNetworkForm* ScanningNetworkForm() const { return FScanningNetworkForm; }
    TDeviceHozzaferesForm* DeviceHozzaferesForm() const { return FDeviceHozzaferesForm; }
    // The window's sub-window, once shown: dialogs behind another tab wait.
    void WatchArea(QMdiSubWindow* sub);
    // The window is going: the scan dialog goes first.
    void Release();

    // The wait while the port opens; the window is disabled meanwhile.
    void ShowConnecting(bool on);
    // The port was lost: the progress and scan dialogs close.
    void EndRunningDialogs();

    // The scan dialog of node `nodeID` on `port`; its Abort calls `cancel`.
    void ShowScanDialog(int nodeID, const QString& port, int maximum, const QString& text, int position,
                        std::function<void()> cancel);
    void UpdateScanDialog(const QString& text, int position, int cell);
    void UpdateScanLabel(const QString& text);
    void CloseScanDialog();

    // The progress dialog of a batch; its Cancel calls `cancel`.
    void ShowBatchProgress(const QString& caption, const QString& title, int maximum, bool barVisible,
                           std::function<void()> cancel);
    void UpdateBatchProgress(const QString& text, int position, int maximum);
    void UpdateBatchMaximum(int maximum);
    bool BatchCancelOffered() const;
    void EndBatchProgress();

    // A Bluetooth LE line takes a while before the node settings dialog shows.
    void ShowNodeSettingsWait();
    void EndNodeSettingsWait();

private:
    QWidget& FWindow;
    const QPointer<TBaseHARTNetwork>& FNetwork;
    TDeviceHozzaferesForm* FDeviceHozzaferesForm = nullptr;
    TDeviceHozzaferesForm* FWaitConnectDHF = nullptr;
    TScanningNetworkForm* FScanningNetworkForm = nullptr;
    std::unique_ptr<TNodeDialogsBehindView> FDialogsBehind;
};
