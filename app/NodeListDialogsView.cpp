// The node window's dialogs: the wait while the port opens, the scan and
// batch progress, and the node settings.
#include "app/NodeListForm.h"
#include "app/NodeTextFormat.h"
#include "app/ScanningNetworkForm.h"
#include "comm/LogForm.h"
#include "windows/DeviceHozzaferesForm.h"

#include <QAction>
#include <QDialog>

namespace {

QString NodeText(int id, const QString& port)
{
    return QStringLiteral("Node %1[%2]").arg(Two(id), port);
}

} // namespace

void TNodeListForm::ShowConnecting(bool on)
{
    if (!on) {
        FWaitConnectDHF->hide();
        setEnabled(true);
        FocusList();
        return;
    }
    FWaitConnectDHF->SetMessageTitle(QStringLiteral(" "));
    FWaitConnectDHF->SetMessageStr(tr("Open the communication port is in progress..."));
    FWaitConnectDHF->SetCancelAbortGombVisible(false);
    FWaitConnectDHF->SetProgressBarState(0, false);
    FWaitConnectDHF->FormRepozToOwnerFormPoz(this, fp_Center);
    FWaitConnectDHF->ShowProgress();
    setEnabled(false);
}

void TNodeListForm::EndRunningDialogs()
{
    FDeviceHozzaferesForm->OnAbortRequest = nullptr;
    FDeviceHozzaferesForm->hide();
    CloseScanDialog();
}

void TNodeListForm::ShowScanDialog(int maximum, const QString& text, int position, std::function<void()> cancel)
{
    FScanningNetworkForm->setWindowTitle(tr("Scanning network...") + QStringLiteral(" (") + NodeText(FMyID, FComNev)
                                         + QStringLiteral(")"));
    FScanningNetworkForm->OnAbortNetworkScanning = [cancel](QObject*) { cancel(); };
    FScanningNetworkForm->InitState(maximum);
    FScanningNetworkForm->UpdateLabelsAndProgressBar(text, position, 0);
    FScanningNetworkForm->ShowFormCenterOnOwner();
    FScanningNetworkForm->show();
    FScanningNetworkForm->raise();
    setEnabled(false);
    // The dialog is our child: keep it usable while the window is disabled.
    FScanningNetworkForm->setEnabled(true);
    for (QAction* a : {Action_NodeSettings, Action_PollingStartStop, Action_LogWindowOnOff, Action_AllMeasWindowOn,
                       Action_AllMeasWindowClose, Action_SelectInvertMeasWindow, Action_ShowDeviceStatusWindow,
                       Action_DeviceSettings, Action_DeviceUserCalibration, Action_TrendWindowOn,
                       Action_TrendWindowClose, Action_AllTrendWindowOn, Action_AllTrendWindowClose,
                       Action_ShowDeviceEchoMapWindow, Action_CloseEchoMapWindow})
        a->setEnabled(false);
    Action_PollingStartStop->setChecked(false);
    Action_TrendWindowOn->setChecked(false);
    FTrendExists = false;
}

void TNodeListForm::UpdateScanDialog(const QString& text, int position, int cell)
{
    FScanningNetworkForm->UpdateLabelsAndProgressBar(text, position, cell);
}

void TNodeListForm::UpdateScanLabel(const QString& text)
{
    FScanningNetworkForm->UpdateLabels(text);
}

void TNodeListForm::CloseScanDialog()
{
    if (!FScanningNetworkForm)
        return;
    FScanningNetworkForm->hide();
    FScanningNetworkForm->OnAbortNetworkScanning = nullptr;
}

void TNodeListForm::ShowBatchProgress(const QString& caption, const QString& title, int maximum, bool barVisible,
                                      std::function<void()> cancel)
{
    TDeviceHozzaferesForm* d = FDeviceHozzaferesForm;
    d->SetProgressBarState(maximum, barVisible);
    d->SetCancelAbortGombVisible(true);
    d->setWindowTitle(caption);
    d->SetMessageTitle(title);
    d->SetMessageStr(QString());
    d->OnAbortRequest = [cancel](QObject*) { cancel(); };
    d->FormRepozToOwnerFormPoz(this, fp_Center);
    d->ShowProgress();
    setEnabled(false);
    d->setEnabled(true);
}

void TNodeListForm::UpdateBatchProgress(const QString& text, int position, int maximum)
{
    FDeviceHozzaferesForm->UpdateForm(text, position, maximum);
}

void TNodeListForm::UpdateBatchMaximum(int maximum)
{
    FDeviceHozzaferesForm->UpdateProgressbarMax(maximum);
}

bool TNodeListForm::BatchCancelOffered() const
{
    return FDeviceHozzaferesForm->GetCancelAbortGombVisible();
}

void TNodeListForm::EndBatchProgress()
{
    FDeviceHozzaferesForm->hide();
    FDeviceHozzaferesForm->OnAbortRequest = nullptr;
    setEnabled(true);
    FocusList();
    DeviceListSelectionChanged();
}

void TNodeListForm::NodeSettings()
{
    CancelCellEdit();
    if (PollingInProgress()) {
        FPolling.Stop();
        UncheckPolling();
    }
    TComEngine* engine = Transport();
    if (!RunNodeSettingsDialog || !engine)
        return;
    TNodeSettingsDialogRequest request;
    request.NodeID = FMyID;
    if (engine->CHModbusSettings())
        FMyNodeNetworkSettings->SetModBusSettings(engine->CHModbusSettings());
    // The dialog works on a copy: a cancelled dialog leaves the node's settings untouched.
    TNodeNetworkSettingsHolder working;
    working.Assign(FMyNodeNetworkSettings.get());
    request.Settings = &working;
    request.SelectedPort = engine->Port();
    if (engine->ComMode() == tComM_BluetoothBLE) {
        FDeviceHozzaferesForm->SetCancelAbortGombVisible(false);
        FDeviceHozzaferesForm->SetProgressBarState(0, false);
        FDeviceHozzaferesForm->SetMessageTitle(QString());
        FDeviceHozzaferesForm->FormRepozToOwnerFormPoz(this, fp_Center);
        FDeviceHozzaferesForm->ShowProgress();
        QPointer<TNodeListForm> self(this);
        request.AfterShow = [self] {
            if (!self)
                return;
            self->FDeviceHozzaferesForm->hide();
            self->setEnabled(true);
        };
    }
    const bool wasConnected = engine->Connected();
    engine->Close();
    Action_Connect->setEnabled(true);
    Action_Disconnect->setEnabled(false);
    const int result = RunNodeSettingsDialog(this, request);
    FDeviceHozzaferesForm->hide();
    setEnabled(true);
    engine = Transport(); // the dialog may have run an event loop
    if (!engine)
        return;
    // Cancelled or refused: the network stays as it was, port open again when it was open.
    if (result != QDialog::Accepted || request.SelectedPort.isEmpty())
        return FTransport.Reopen(wasConnected, false);
    FMyNodeNetworkSettings->Assign(&working);
    const QString oldPort = FComNev;
    const QString newPort = request.SelectedPort;
    if (OnChangeNodeSettings)
        OnChangeNodeSettings(this, oldPort, newPort, FMyID);
    SetFormTitleComName(newPort);
    if (request.HasPortItem)
        engine->SetDTRChangeDisabled(request.PortItemDTRChangeDisabled);
    FTransport.ApplySettings(*FMyNodeNetworkSettings, newPort);
    FTransport.Reopen(wasConnected, true);
    FTransport.LeaveModemError();
}
