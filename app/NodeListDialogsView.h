#pragma once
// The node window's dialogs: the wait while the port opens, the scan and the
// batch progress dialogs, and the wait before the node settings dialog of a
// Bluetooth LE line. They are the window's children; while its tab is behind
// another one they wait there (TNodeDialogsBehindView).
#include "app/NodeWindowSide.h"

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

class TNodeListDialogsView : public INodeDialogsSide {
public:
    // `network` is the window's own, read when used.
    TNodeListDialogsView(QWidget& window, const QPointer<TBaseHARTNetwork>& network);
    ~TNodeListDialogsView() override;

    TScanningNetworkForm* ScanningNetworkForm() const { return FScanningNetworkForm; }
    TDeviceHozzaferesForm* DeviceHozzaferesForm() const { return FDeviceHozzaferesForm; }
    // The window's sub-window, once shown: dialogs behind another tab wait.
    void WatchArea(QMdiSubWindow* sub);
    // The window is going: the scan dialog goes first.
    void Release();

    // The node's name in the scan dialog's caption ("Node 04[port]").
    std::function<QString()> NodeName;
    // A dialog closed and gave the window back (the list takes the focus).
    std::function<void()> OnWindowBack;
    // The scan dialog opened or closed.
    std::function<void()> OnScanChanged;

    // The wait while the port opens; the window is disabled meanwhile.
    void ShowConnecting(bool on) override;
    // The port was lost: the progress and scan dialogs close.
    void EndRunningDialogs() override;

    // The scan dialog; its Abort calls `cancel`.
    void ShowScanDialog(int maximum, const QString& text, int position, std::function<void()> cancel) override;
    void UpdateScanDialog(const QString& text, int position, int cell) override;
    void UpdateScanLabel(const QString& text) override;
    void CloseScanDialog();
    // The scan dialog is up (it may wait behind another tab).
    bool Scanning() const { return FScanning; }

    // The progress dialog of a batch; its Cancel calls `cancel`.
    void ShowBatchProgress(const QString& caption, const QString& title, int maximum, bool barVisible,
                           std::function<void()> cancel) override;
    void UpdateBatchProgress(const QString& text, int position, int maximum) override;
    void UpdateBatchMaximum(int maximum) override;
    bool BatchCancelOffered() const override;
    void EndBatchProgress() override;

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
    bool FScanning = false;
};
