#include "app/NodeBatches.h"

#include "app/NodeDeviceListRows.h"
#include "app/NodeDeviceWindowsGlue.h"
#include "app/NodeTextFormat.h"
#include "hart/BaseHARTNetwork.h"
#include "hart/DevGeneric.h"
#include "hart/DeviceIdentData.h"
#include "hart/HARTTypes.h"

#include <QTimer>

TNodeBatches::TNodeBatches(INodeWindowSide& window, TNodeDeviceWindowsGlue& windows, int nodeID)
    : FWindow(window)
    , FWindows(windows)
    , FNodeID(nodeID)
{
}

void TNodeBatches::Wire()
{
    TBaseHARTNetwork* net = FNetwork.data();
    if (!net)
        return;
    net->OnDevicesBatchCMDStart = [this](TObject*, uint8_t, int count) { MultiStart(count); };
    net->OnDevicesBatchCMDProgress = [this](TObject*, bool query, int dev, int count, uint8_t, int sum, uint8_t cmd,
                                            const QString&) { MultiProgress(query, dev, count, sum, cmd); };
    net->OnDevicesBatchCMDCancel = [this](TObject*, uint8_t, int, uint8_t, bool& enabled) { CancelQuery(enabled); };
    net->OnDevicesBatchCMDEnd = [this](TObject*, bool) { End(); };
    net->OnDevicesBatchCMDEndCancel = [this](TObject*, uint8_t, int, uint8_t) { End(); };
    net->OnDevicesBatchCMDError = [this](TObject*, const QString& msg, uint8_t dev, TRetryErrorMode& mode) {
        MultiError(msg, dev, mode);
    };
    net->OnOneDeviceCMDStart = [this](TObject*, uint8_t, uint8_t count, TSystemStatus status) { SingleStart(count, status); };
    net->OnOneDeviceCMDProgress = [this](TObject*, bool query, uint8_t dev, uint8_t count, uint8_t index, uint8_t cmd,
                                         const QString&) { SingleProgress(query, dev, count, index, cmd); };
    net->OnOneDeviceCMDCancel = [this](TObject*, uint8_t, uint8_t, uint8_t, bool& enabled) { CancelQuery(enabled); };
    net->OnOneDeviceCMDEnd = [this](TObject*, bool endError) {
        End();
        SingleEnd(endError, false);
    };
    net->OnOndeDeviceCMDEndCancel = [this](TObject*, uint8_t, uint8_t, uint8_t) {
        End();
        SingleEnd(true, true);
    };
    net->OnOneDeviceCMDError = [this](TObject*, const QString& msg, uint8_t dev, TRetryErrorMode& mode) {
        SingleError(msg, dev, mode);
    };
}

void TNodeBatches::Unwire()
{
    TBaseHARTNetwork* net = FNetwork.data();
    if (!net)
        return;
    net->OnDevicesBatchCMDStart = nullptr;
    net->OnDevicesBatchCMDProgress = nullptr;
    net->OnDevicesBatchCMDCancel = nullptr;
    net->OnDevicesBatchCMDEnd = nullptr;
    net->OnDevicesBatchCMDEndCancel = nullptr;
    net->OnDevicesBatchCMDError = nullptr;
    net->OnOneDeviceCMDStart = nullptr;
    net->OnOneDeviceCMDProgress = nullptr;
    net->OnOneDeviceCMDCancel = nullptr;
    net->OnOneDeviceCMDEnd = nullptr;
    net->OnOndeDeviceCMDEndCancel = nullptr;
    net->OnOneDeviceCMDError = nullptr;
}

QString TNodeBatches::Caption() const
{
    return QStringLiteral("Node [%1]").arg(Two(FNodeID));
}

QString TNodeBatches::ProgressText(int devIndex, int shownNumber, uint8_t cmd) const
{
    THART_Generic* engine = FNetwork ? FNetwork->GetDevice(devIndex) : nullptr;
    return QStringLiteral("Device: %1 [%2], %3")
        .arg(Two(shownNumber), Hex6(engine ? engine->DeviceIdentData()->DevID() : 0),
             engine ? engine->GetCommandNameStr(cmd) : QString());
}

void TNodeBatches::ShowRun(const QString& title, int count, bool barVisible, void (TBaseHARTNetwork::*cancel)())
{
    QPointer<TBaseHARTNetwork> net(FNetwork);
    FWindow.Dialogs().ShowBatchProgress(Caption(), title, count, barVisible, [net, cancel] {
        if (net)
            (net.data()->*cancel)();
    });
}

void TNodeBatches::ShowProgress(bool query, int devIndex, int shownNumber, int position, int count, uint8_t cmd)
{
    if (query)
        FWindow.Dialogs().UpdateBatchMaximum(count);
    else
        FWindow.Dialogs().UpdateBatchProgress(ProgressText(devIndex, shownNumber, cmd), position, count);
}

void TNodeBatches::SingleStart(uint8_t count, TSystemStatus status)
{
    const QString title = SingleRunTitle(status);
    ShowRun(title, count, count != 0, &TBaseHARTNetwork::CancelSingleBatch);
}

void TNodeBatches::SingleProgress(bool query, uint8_t dev, uint8_t count, uint8_t index, uint8_t cmd)
{
    // A run to one device numbers it from one.
    ShowProgress(query, dev, dev + 1, index + 1, count, cmd);
}

void TNodeBatches::MultiStart(int count)
{
    ShowRun(tr("Reading the devices \"Tag\" processing..."), count, true, &TBaseHARTNetwork::CancelMultiBatchProgress);
}

void TNodeBatches::MultiProgress(bool query, int dev, int count, int sum, uint8_t cmd)
{
    // Numbered as the list's rows and the tag reading's summary number the devices.
    ShowProgress(query, dev, dev + 1, sum, count, cmd);
}

void TNodeBatches::CancelQuery(bool& enabled)
{
    if (!FWindow.Dialogs().BatchCancelOffered())
        return;
    enabled = FWindow.Ask(mk_Question, tr("Are you sure the process terminated?"), mb_Yes | mb_No, mb_No) == mb_Yes;
}

void TNodeBatches::End()
{
    FWindow.Dialogs().EndBatchProgress();
}

void TNodeBatches::SingleError(const QString& errorMsg, uint8_t dev, TRetryErrorMode& mode)
{
    // The row tells the run's last event: a request that got no answer or
    // could not go says so. The device's own refusals (the texts of several
    // lines, for the box) reached the row with the device's answer.
    if (THART_Generic* engine = FNetwork ? FNetwork->GetDevice(dev) : nullptr)
        FWindow.SetRowStatusText(dev, errorMsg.contains(QLatin1Char('\n')) ? DeviceRowStatusText(engine) : errorMsg);
    // The transport's own texts start with it already.
    const QString text = errorMsg.startsWith(QLatin1String("Error")) ? errorMsg : tr("Error: ") + errorMsg;
    ErrorAnswer(errorMsg, text, mode);
    // A save or load waits only for a run that goes on.
    if (mode != rt_errMode_Retry && mode != rt_errMode_Next && mode != rt_errMode_RetryIfNotUptoLimitQwery)
        ClearSaveLoadFlags();
}

void TNodeBatches::ErrorAnswer(const QString& errorMsg, const QString& text, TRetryErrorMode& mode)
{
    if (mode == rt_errMode_immediately_end_process) {
        // The node's own runs ask no password: a write protection is said as the device answered it.
        FWindow.Ask(mk_Error, errorMsg == GetErrorMessage(7) ? WriteProtectedRefusalText(false) : text, mb_Ok, mb_None);
        return;
    }
    if (mode == rt_errMode_Next) {
        const auto answer = FWindow.Ask(mk_Error,
                                        text + QStringLiteral("\r\n") + tr("Retry, process Cancel, or jump to the next item (Ignore)?"),
                                        mb_Cancel | mb_Retry | mb_Ignore, mb_Cancel);
        mode = answer == mb_Retry ? rt_errMode_Retry : answer == mb_Ignore ? rt_errMode_Next : rt_errMode_End;
        return;
    }
    const auto answer = FWindow.Ask(mk_Error, text, mb_Cancel | mb_Retry, mb_Cancel);
    mode = answer == mb_Retry ? rt_errMode_Retry : rt_errMode_End;
}

void TNodeBatches::MultiError(const QString& errorMsg, uint8_t dev, TRetryErrorMode& mode)
{
    if (FNetwork && FNetwork->GetDevice(dev))
        FWindow.SetRowStatusText(dev, errorMsg);
    if (mode == rt_errMode_immediately_end_process) {
        FWindow.Ask(mk_Error, tr("Error: ") + errorMsg, mb_Ok, mb_None);
        return;
    }
    // Each button does what it says: Abort ends the run, Retry asks again, Ignore goes on with the next item.
    if (errorMsg != GetErrorMessage(7)) {
        const auto answer = FWindow.Ask(mk_Error, errorMsg, mb_Abort | mb_Retry | mb_Ignore, mb_Abort);
        mode = answer == mb_Retry ? rt_errMode_Retry : answer == mb_Ignore ? rt_errMode_Next : rt_errMode_End;
        return;
    }
    // A write protection does not go by asking again: OK ends the run, Ignore skips the device.
    const auto answer = FWindow.Ask(mk_Error, WriteProtectedRefusalText(false), mb_Ok | mb_Ignore, mb_Ok);
    mode = answer == mb_Ignore ? rt_errMode_Next : rt_errMode_End;
}

void TNodeBatches::ClearSaveLoadFlags()
{
    FSaveWhenDone = false;
    FLoadWhenDone = false;
}

void TNodeBatches::SingleEnd(bool endError, bool cancelled)
{
    if (cancelled || endError) {
        ClearSaveLoadFlags();
        return;
    }
    if (FSaveWhenDone) {
        FSaveWhenDone = false;
        FLastReRead = Now();
        FLastReReadRow = FSaveRow;
        LaunchSettingsFileWhenIdle(FSaveRow, true, kSettingsFileLaunchTries);
    }
    if (FLoadWhenDone) {
        FLoadWhenDone = false;
        if (!FWindows.CanSaveAndLoadSettings(FLoadRow))
            return;
        const QString refusal = FWindows.LoadRefusal(FLoadRow);
        if (!refusal.isEmpty())
            FWindow.Ask(mk_Error, refusal, mb_Ok, mb_None);
        else
            LaunchSettingsFileWhenIdle(FLoadRow, false, kSettingsFileLaunchTries);
    }
}

void TNodeBatches::LaunchSettingsFileWhenIdle(int row, bool save, int triesLeft)
{
    // The run that ended is still closing (the device may be leaving its
    // remote mode): the file dialog and the download the editor starts wait
    // until the network is idle, outside the network's call.
    const int waitMs = triesLeft == kSettingsFileLaunchTries ? 0 : 50;
    QTimer::singleShot(waitMs, &FLaunchContext, [this, row, save, triesLeft] {
        TBaseHARTNetwork* net = FNetwork.data();
        if (!net || !FWindows.CanSaveAndLoadSettings(row))
            return;
        if (net->ActivityInProgress() || net->GetSystemStatus() != sys_stat_IDLE) {
            if (triesLeft > 0)
                LaunchSettingsFileWhenIdle(row, save, triesLeft - 1);
            else
                FWindow.Ask(mk_Warning, tr("The network is busy, try again later!"), mb_Ok, mb_None);
            return;
        }
        FWindow.LaunchSettingsFile(*FWindows.Node(row), save);
    });
}

void TNodeBatches::SaveSettings(int row)
{
    if (!FWindows.CanSaveAndLoadSettings(row))
        return;
    FSaveWhenDone = false;
    if (!TNodeDeviceWindowsGlue::SaveNeedsReRead(FRefreshSettingsBeforeSave, FLastReRead, FLastReReadRow, row, Now())) {
        FWindow.LaunchSettingsFile(*FWindows.Node(row), true);
        return;
    }
    // The file gets what the device holds now: read it first, save at the run's end.
    FSaveWhenDone = true;
    FSaveRow = row;
    if (!FWindows.StartSettingsReRead(row))
        FSaveWhenDone = false;
}

void TNodeBatches::LoadSettings(int row)
{
    if (!FWindows.CanSaveAndLoadSettings(row))
        return;
    // The status read tells whether the device takes settings now.
    FLoadWhenDone = true;
    FLoadRow = row;
    if (!FWindows.StartStatusRead(row))
        FLoadWhenDone = false;
}
