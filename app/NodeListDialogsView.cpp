/*
 * Runs three dialogs over one node window: a wait without a cancel button while the port opens, a
 * scan dialog, and a progress dialog shared by batches and the wait before the node settings.
 * Showing the port wait, a scan or a batch disables the window; ending the port wait or a batch
 * enables it again and then runs OnWindowBack. The end of a scan leaves the enabling to the caller
 * and is told through OnScanChanged. Cancel callbacks are handed to a dialog when it is shown and
 * dropped when it closes.
 */
#include "app/NodeListDialogsView.h"

#include "app/NodeDialogsBehindView.h"
#include "app/ScanningNetworkForm.h"
#include "hart/BaseHARTNetwork.h"
#include "windows/DeviceHozzaferesForm.h"

#include <QCoreApplication>
#include <QWidget>

namespace {

// The dialogs speak as the node window does.
QString TrNodeListDialogs(const char* text)
{
    return QCoreApplication::translate("TNodeListForm", text);
}

} // namespace

TNodeListDialogsView::TNodeListDialogsView(QWidget& window, const QPointer<TBaseHARTNetwork>& network)
    : FWindow(window)
    , FNetwork(network)
{
    FDeviceHozzaferesForm = new TDeviceHozzaferesForm(&window);
    FWaitConnectDHF = new TDeviceHozzaferesForm(&window);
    FWaitConnectDHF->SetMessageTitle(QStringLiteral(" "));
    FWaitConnectDHF->SetMessageStr(TrNodeListDialogs("Open the communication port is in progress..."));
    FWaitConnectDHF->SetCancelAbortGombVisible(false);
    FScanningNetworkForm = new TScanningNetworkForm(&window);
    // Dialogs of a node window behind another tab wait until it comes to the front.
    FDialogsBehind = std::make_unique<TNodeDialogsBehindView>(
        &window, std::initializer_list<QWidget*> {FScanningNetworkForm, FDeviceHozzaferesForm, FWaitConnectDHF});
    // The port wait falls through both tests to false, so only the scan dialog (while detecting)
    // and the progress dialog (while the network is active) can still be wanted. Without a network
    // neither is.
    FDialogsBehind->StillWanted = [this](QWidget* dialog) {
        return FNetwork
            && (dialog == FScanningNetworkForm ? FNetwork->DetectingIsProgress()
                                               : dialog == FDeviceHozzaferesForm && FNetwork->ActivityInProgress());
    };
}

// Defined here because the unique_ptr needs the complete TNodeDialogsBehindView to delete it, and
// the header only declares that class.
TNodeListDialogsView::~TNodeListDialogsView() = default;

void TNodeListDialogsView::WatchArea(QMdiSubWindow* sub)
{
    FDialogsBehind->WatchArea(sub);
}

void TNodeListDialogsView::Release()
{
    // CloseScanDialog tests the pointer for null, so a close that comes after this finds nothing
    // to touch.
    delete FScanningNetworkForm;
    FScanningNetworkForm = nullptr;
}

void TNodeListDialogsView::ShowConnecting(bool on)
{
    if (!on) {
        FWaitConnectDHF->hide();
        // Enabled before OnWindowBack runs: its listener puts the focus in the list only when the
        // window is enabled.
        FWindow.setEnabled(true);
        if (OnWindowBack)
            OnWindowBack();
        return;
    }
    FWaitConnectDHF->SetMessageTitle(QStringLiteral(" "));
    FWaitConnectDHF->SetMessageStr(TrNodeListDialogs("Open the communication port is in progress..."));
    FWaitConnectDHF->SetCancelAbortGombVisible(false);
    FWaitConnectDHF->SetProgressBarState(0, false);
    FWaitConnectDHF->FormRepozToOwnerFormPoz(&FWindow, fp_Center);
    FWaitConnectDHF->ShowProgress();
    FWindow.setEnabled(false);
}

void TNodeListDialogsView::EndRunningDialogs()
{
    // The callback goes before the hide, so closing the dialog here cannot reach the batch's
    // cancel. The window's enabled state is not changed.
    FDeviceHozzaferesForm->OnAbortRequest = nullptr;
    FDeviceHozzaferesForm->hide();
    CloseScanDialog();
}

void TNodeListDialogsView::ShowScanDialog(int maximum, const QString& text, int position, std::function<void()> cancel)
{
    FScanning = true;
    FScanningNetworkForm->setWindowTitle(TrNodeListDialogs("Scanning network...") + QStringLiteral(" (")
                                         + (NodeName ? NodeName() : QString()) + QStringLiteral(")"));
    // The lambda keeps its own copy of `cancel`, which must outlive this call.
    FScanningNetworkForm->OnAbortNetworkScanning = [cancel](QObject*) { cancel(); };
    FScanningNetworkForm->InitState(maximum);
    FScanningNetworkForm->UpdateLabelsAndProgressBar(text, position, 0);
    FScanningNetworkForm->ShowFormCenterOnOwner();
    FScanningNetworkForm->show();
    FScanningNetworkForm->raise();
    FWindow.setEnabled(false);
    // The dialog is our child: keep it usable while the window is disabled.
    FScanningNetworkForm->setEnabled(true);
    if (OnScanChanged)
        OnScanChanged();
}

void TNodeListDialogsView::UpdateScanDialog(const QString& text, int position, int cell)
{
    FScanningNetworkForm->UpdateLabelsAndProgressBar(text, position, cell);
}

void TNodeListDialogsView::UpdateScanLabel(const QString& text)
{
    FScanningNetworkForm->UpdateLabels(text);
}

void TNodeListDialogsView::CloseScanDialog()
{
    if (!FScanningNetworkForm)
        return;
    FScanningNetworkForm->hide();
    FScanningNetworkForm->OnAbortNetworkScanning = nullptr;
    // Remembered so that OnScanChanged runs only for a real change: closing a scan that was not
    // open is silent. FScanning is cleared first, because the listener reads Scanning().
    const bool wasScanning = FScanning;
    FScanning = false;
    if (wasScanning && OnScanChanged)
        OnScanChanged();
}

void TNodeListDialogsView::ShowBatchProgress(const QString& caption, const QString& title, int maximum,
                                             bool barVisible, std::function<void()> cancel)
{
    TDeviceHozzaferesForm* d = FDeviceHozzaferesForm;
    d->SetProgressBarState(maximum, barVisible);
    // Set each time, since ShowNodeSettingsWait hides the button on this same dialog.
    d->SetCancelAbortGombVisible(true);
    d->setWindowTitle(caption);
    d->SetMessageTitle(title);
    d->SetMessageStr(QString());
    d->OnAbortRequest = [cancel](QObject*) { cancel(); };
    d->FormRepozToOwnerFormPoz(&FWindow, fp_Center);
    d->ShowProgress();
    // The order counts as in ShowScanDialog: disabling the window disables its child dialogs too,
    // so the dialog is enabled after it.
    FWindow.setEnabled(false);
    d->setEnabled(true);
}

void TNodeListDialogsView::UpdateBatchProgress(const QString& text, int position, int maximum)
{
    FDeviceHozzaferesForm->UpdateForm(text, position, maximum);
}

void TNodeListDialogsView::UpdateBatchMaximum(int maximum)
{
    FDeviceHozzaferesForm->UpdateProgressbarMax(maximum);
}

bool TNodeListDialogsView::BatchCancelOffered() const
{
    return FDeviceHozzaferesForm->GetCancelAbortGombVisible();
}

void TNodeListDialogsView::EndBatchProgress()
{
    FDeviceHozzaferesForm->hide();
    FDeviceHozzaferesForm->OnAbortRequest = nullptr;
    FWindow.setEnabled(true);
    if (OnWindowBack)
        OnWindowBack();
}

void TNodeListDialogsView::ShowNodeSettingsWait()
{
    FDeviceHozzaferesForm->SetCancelAbortGombVisible(false);
    FDeviceHozzaferesForm->SetProgressBarState(0, false);
    FDeviceHozzaferesForm->SetMessageTitle(QString());
    FDeviceHozzaferesForm->FormRepozToOwnerFormPoz(&FWindow, fp_Center);
    FDeviceHozzaferesForm->ShowProgress();
}

void TNodeListDialogsView::EndNodeSettingsWait()
{
    // May run twice for one wait, once when the settings dialog shows and once when it has
    // returned; hiding and enabling again change nothing.
    FDeviceHozzaferesForm->hide();
    FWindow.setEnabled(true);
}
