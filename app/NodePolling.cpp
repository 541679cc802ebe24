/*
 * Connects a network's polling to the node window through callbacks. Wire installs handlers on the
 * network; each turns a notice into a change in the device's windows, a row error or a status-bar
 * text, and then calls the window's callback if one is set. The commands go the other way, from
 * the window to the network. Without a network the commands do nothing and the queries fall back
 * to false, apart from the ticked-row answer in HasWork.
 */
#include "app/NodePolling.h"

#include "app/NodeTextFormat.h"
#include "hart/BaseHARTNetwork.h"
#include "hart/DevGeneric.h"
#include "hart/DevWindowSlots.h"
#include "hart/HARTNetworkTyp.h"

namespace {

// A wait in milliseconds as "h:mm.ss,t".
QString WaitText(int ms)
{
    // A negative wait counts as zero. For example, 3723400 ms gives 1 hour, 02 minutes, 03 seconds
    // and 4 tenths: "1:02.03,4".
    ms = qMax(0, ms);
    return QStringLiteral("%1:%2.%3,%4").arg(ms / 3600000).arg(Two(ms / 60000 % 60), Two(ms / 1000 % 60)).arg(ms / 100 % 10);
}

} // namespace

// The handlers capture this, so Unwire must run before this object goes away or SetNetwork points
// it elsewhere; otherwise the old network would still call into it.
void TNodePolling::Wire()
{
    if (!FNetwork)
        return;
    FNetwork->OnPollingDevicesStart = [this](TObject*, int) {
        if (OnStarted)
            OnStarted();
    };
    FNetwork->OnPollingDeviceEnd = [this](TObject*) {
        if (OnEnded)
            OnEnded();
    };
    FNetwork->OnPollingDeviceError = [this](TObject*, const QString& msg, int dev) {
        // DeviceError stands first because it also marks the measuring window; with the operands
        // swapped, an unset ShowRowError would skip that.
        if (DeviceError(msg, dev) && ShowRowError)
            ShowRowError(dev, msg);
    };
    FNetwork->OnPollingDeviceProgress = [this](TObject*, int dev, int cmd, int state) {
        // Progress runs even when ShowStatus is unset, since it also refreshes the device's
        // windows.
        const QString text = Progress(dev, cmd, state);
        if (ShowStatus)
            ShowStatus(2, text);
    };
    FNetwork->OnPollingDeviceNoMoreError = [this](TObject*, int dev) { DeviceRecovered(dev); };
    FNetwork->OnPollingGlobalMaxTimerProgress = [this](TObject*, uint32_t remaining, bool elapsed) {
        QString text;
        if (MaxTimerText(remaining, elapsed, true, text) && ShowStatus)
            ShowStatus(3, text);
    };
}

void TNodePolling::Unwire()
{
    if (!FNetwork)
        return;
    FNetwork->OnPollingDevicesStart = nullptr;
    FNetwork->OnPollingDeviceEnd = nullptr;
    FNetwork->OnPollingDeviceError = nullptr;
    FNetwork->OnPollingDeviceProgress = nullptr;
    FNetwork->OnPollingDeviceNoMoreError = nullptr;
    FNetwork->OnPollingGlobalMaxTimerProgress = nullptr;
}

bool TNodePolling::InProgress() const
{
    return FNetwork && FNetwork->PollingStateIsProgress();
}

bool TNodePolling::Start(const std::vector<int>& tickedRows, QPoint at)
{
    if (!FNetwork)
        return false;
    // The windows are shown before polling is started. An empty list does not prevent the start;
    // the network's answer is returned as it is.
    for (int row : tickedRows)
        FNetwork->ShowDeviceMeroAblak(row, at.x(), at.y());
    return FNetwork->DevicesPollingOn_ATMeasWindowMode();
}

void TNodePolling::Stop()
{
    if (FNetwork)
        FNetwork->DevicesPollingStop();
}

void TNodePolling::SetMeasWindow(int row, bool on, QPoint at)
{
    if (!FNetwork || row < 0)
        return;
    // Hiding works at any time. A row ticked while polling is idle gets its window later, when
    // Start receives it among the ticked rows.
    if (!on)
        FNetwork->HideDeviceMeroAblak(row);
    else if (InProgress())
        FNetwork->ShowDeviceMeroAblak(row, at.x(), at.y());
}

void TNodePolling::EndWithoutTickedRows()
{
    if (!FNetwork)
        return;
    if (InProgress())
        FNetwork->DevicesPollingStop();
    // Runs whether or not polling was in progress, so windows left open while idle go too.
    FNetwork->HideAllDeviceMeroAblak();
}

bool TNodePolling::HasVisibleTrends() const
{
    return FNetwork && FNetwork->VisibleTrendWindowNumbers() > 0;
}

bool TNodePolling::HasWork(bool anyRowTicked) const
{
    return anyRowTicked || (FNetwork && (FNetwork->MeasWindowNumbers() > 0 || HasVisibleTrends()));
}

bool TNodePolling::DeviceError(const QString& errorMsg, int dev)
{
    if (TDev_HartGeneric* node = FNetwork ? FNetwork->GetDevice_(dev) : nullptr)
        if (IDevMeasWindow* w = node->DeviceMeasWin())
            w->SetDeviceErrorModeOn(true);
    // The window is marked above even when this returns false. The comparison needs the network's
    // exact wording, so a change to that text would make the error appear in the row.
    return errorMsg != QLatin1String("Error: 0 byte send (@send)!");
}

void TNodePolling::DeviceRecovered(int dev)
{
    if (TDev_HartGeneric* node = FNetwork ? FNetwork->GetDevice_(dev) : nullptr)
        if (IDevMeasWindow* w = node->DeviceMeasWin())
            w->SetDeviceErrorModeOn(false);
}

// In states 9, 10 and 11 cmdIndex carries a wait in milliseconds, not a command: state 10 with
// 2500 shows "0:00.02,5". States 3 to 8 and those above 11 return an empty text, which Wire passes
// on and so clears panel 2.
QString TNodePolling::Progress(int devIndex, int cmdIndex, int state)
{
    TDev_HartGeneric* node = FNetwork ? FNetwork->GetDevice_(devIndex) : nullptr;
    if (node) {
        if (IDevMeasWindow* w = node->DeviceMeasWin())
            w->RefreshPollingState(state);
        if (IDevTrendWindow* t = node->DeviceTrendWin())
            t->UpdateMeasValues(state);
    }
    const QString tag = node ? node->DeviceHARTEngine()->Tag() : QString();
    if (state < 3)
        return tr("Polling progress...  %1, %2").arg(tag).arg(state);
    if (state == 9)
        return tr("Polling progress...  %1, wait next cmd (%2)").arg(tag, WaitText(cmdIndex));
    if (state == 10)
        return tr("Polling progress...  %1, wait next device (%2)").arg(tag, WaitText(cmdIndex));
    if (state == 11)
        return tr("Polling progress...  %1, wait next cycle time (%2)").arg(tag, WaitText(cmdIndex));
    return QString();
}

bool TNodePolling::MaxTimerText(uint32_t remaining, bool elapsed, bool global, QString& text) const
{
    // Returning false leaves text untouched and the panel as it was. An elapsed timer that passes
    // this check returns true with an empty text, which clears the panel.
    if (!FNetwork || !global || FNetwork->PollingUserMaxTimerActive() || !FNetwork->PollingSystemMaxTimerActive())
        return false;
    text = elapsed ? QString() : tr("Polling Max Timer Active! - Remaining time: %1").arg(SecToHMSStr(remaining));
    return true;
}
