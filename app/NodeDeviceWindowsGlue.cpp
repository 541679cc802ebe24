/*
 * Turns row numbers of the device list into calls on one network, and the network's notices into
 * calls of the handlers set on this object. SetNetwork and Wire hook lambdas into the network, and
 * Release takes them out again. The only state kept is a weak pointer to the network and whether a
 * programming window is open; with no network a call does nothing or answers false or empty. Reads
 * for settings and status first prepare a batch in the device's engine, then ask the network to
 * run it.
 */
#include "app/NodeDeviceWindowsGlue.h"

#include "hart/BaseHARTNetwork.h"
#include "hart/DevGeneric.h"
#include "hart/DevWindowSlots.h"
#include "hart/HARTGeneric.h"
#include "hart/HARTZorGeneric.h"
#include "core/MessageService.h"
#include "core/parametercontener.h"

TNodeDeviceWindowsGlue::~TNodeDeviceWindowsGlue()
{
    // The lambdas set in Wire hold this object, so a network that outlives it must not keep them.
    // If the network went first, the QPointer is null and Release has nothing to do.
    Release();
}

void TNodeDeviceWindowsGlue::SetNetwork(TBaseHARTNetwork* network)
{
    // Release works on FNetwork, so the old network has to let go before the pointer changes.
    // Setting the same network again only hooks the lambdas in afresh.
    if (FNetwork != network)
        Release();
    FNetwork = network;
    Wire();
}

void TNodeDeviceWindowsGlue::Release()
{
    if (!FNetwork)
        return;
    FNetwork->OnDeviceProgWinShow = nullptr;
    FNetwork->OnDeviceProgWinClose = nullptr;
    FNetwork->OnDeviceCalWinShow = nullptr;
    FNetwork->OnDeviceCalWinClose = nullptr;
    FNetwork->OnTrendCloseQuestion = nullptr;
    FNetwork->OnOpenTransportForRequest = nullptr;
}

void TNodeDeviceWindowsGlue::Wire()
{
    if (!FNetwork)
        return;
    // The window lambdas look up their handler when the notice comes, so handlers may be set after
    // wiring. The open flag changes before the handler runs: a handler that asks ProgWindowOpen
    // gets the new state.
    FNetwork->OnDeviceProgWinShow = [this](TObject*, int, int) {
        FProgWindowOpen = true;
        if (OnProgWinShown)
            OnProgWinShown();
    };
    FNetwork->OnDeviceProgWinClose = [this](TObject*, int, int dev) {
        FProgWindowOpen = false;
        if (OnProgWinClosed)
            OnProgWinClosed(dev);
    };
    FNetwork->OnDeviceCalWinShow = [this](TObject*, int, int) {
        if (OnCalWinShown)
            OnCalWinShown();
    };
    FNetwork->OnTrendCloseQuestion = [](const QString& connectedID, bool toAllOffered) {
        const TMsgButtons buttons = toAllOffered ? (mb_Yes | mb_No | mb_Cancel | mb_NoToAll | mb_YesToAll)
                                                 : (mb_Yes | mb_No | mb_Cancel);
        switch (AskUser(nullptr, mk_Question, TrendCloseQuestionText(connectedID), buttons, mb_Cancel)) {
        case mb_Yes: return tca_Yes;
        case mb_No: return tca_No;
        case mb_YesToAll: return tca_YesToAll;
        case mb_NoToAll: return tca_NoToAll;
        // Cancel lands here together with any answer not named above, so an unexpected one is not
        // taken for a yes.
        default: return tca_Cancel;
        }
    };
    // With no handler set the request goes ahead as if the port were open.
    FNetwork->OnOpenTransportForRequest = [this] { return !OnOpenPortForRequest || OnOpenPortForRequest(); };
    FNetwork->OnDeviceCalWinClose = [this](TObject*, int, int dev) {
        // The calibration window's exchanges are not the list's to count.
        if (THART_Generic* engine = FNetwork ? FNetwork->GetDevice(dev) : nullptr)
            engine->ClearTxRxCounter();
        if (OnCalWinClosed)
            OnCalWinClosed(dev);
    };
}

void TNodeDeviceWindowsGlue::ShowProgWindow(int row)
{
    if (FNetwork)
        FNetwork->ShowDeviceProgAblak(row);
}

bool TNodeDeviceWindowsGlue::CalibrationEnabled(int row) const
{
    return FNetwork && FNetwork->DeviceCalibrateIsEnabled(row);
}

bool TNodeDeviceWindowsGlue::ShowCalWindow(int row, bool onlyWhenEnabled)
{
    // With onlyWhenEnabled false the device is not asked whether it allows calibration. The result
    // true says that the network was told to open the window, not that the window came up.
    if (!FNetwork || (onlyWhenEnabled && !CalibrationEnabled(row)))
        return false;
    FNetwork->ShowDeviceCalAblak(row);
    return true;
}

bool TNodeDeviceWindowsGlue::HasStatusWindow(int row) const
{
    TDev_HartGeneric* node = FNetwork ? FNetwork->GetDevice_(row) : nullptr;
    return node && node->IsDeviceHasStatusWindow();
}

void TNodeDeviceWindowsGlue::ShowStatusWindow(int row)
{
    if (TDev_HartGeneric* node = FNetwork ? FNetwork->GetDevice_(row) : nullptr)
        node->ShowDevStatusWin(false);
}

bool TNodeDeviceWindowsGlue::HasEchoMapWindow(int row) const
{
    TDev_HartGeneric* node = FNetwork ? FNetwork->GetDevice_(row) : nullptr;
    return node && node->IsDeviceHasEchoMapWindow();
}

bool TNodeDeviceWindowsGlue::EchoMapSupported(int row) const
{
    return FNetwork && FNetwork->IsDeviceEchoMapSupported(row);
}

bool TNodeDeviceWindowsGlue::EchoMapCreated(int row) const
{
    return FNetwork && FNetwork->IsDeviceEchoMapCreatedOk(row);
}

void TNodeDeviceWindowsGlue::ShowEchoMapWindow(int row)
{
    if (FNetwork)
        FNetwork->ShowDeviceEchoMapAblak(row);
}

void TNodeDeviceWindowsGlue::CloseEchoMapWindow(int row)
{
    if (FNetwork)
        FNetwork->CloseDeviceEchoMapAblak(row, true);
}

TDeviceTrendState TNodeDeviceWindowsGlue::TrendState(int row) const
{
    TDev_HartGeneric* node = FNetwork ? FNetwork->GetDevice_(row) : nullptr;
    IDevTrendWindow* trend = node ? node->DeviceTrendWin() : nullptr;
    // A trend window can exist and be hidden, hence separate flags: no node gives three times
    // false, a node without a trend window true, false, false, and a hidden window true, true,
    // false.
    return {node != nullptr, trend != nullptr, trend && trend->Visible()};
}

void TNodeDeviceWindowsGlue::ShowTrendWindow(int row)
{
    if (FNetwork)
        FNetwork->ShowDeviceTrendAblak(row);
}

void TNodeDeviceWindowsGlue::CloseTrendWindow(int row)
{
    if (FNetwork)
        FNetwork->CloseDeviceTrendAblak(row, true);
}

void TNodeDeviceWindowsGlue::CloseAllTrendWindows(bool free)
{
    if (FNetwork)
        FNetwork->CloseAllDeviceTrendAblak(free);
}

void TNodeDeviceWindowsGlue::CloseAllTrendWindowsOfLostPort()
{
    if (FNetwork)
        FNetwork->CloseAllDeviceTrendAblakOfLostPort();
}

void TNodeDeviceWindowsGlue::HideAllMeasWindows()
{
    if (FNetwork)
        FNetwork->HideAllDeviceMeroAblak();
}

void TNodeDeviceWindowsGlue::SetReadRequestsEnabled(bool on)
{
    if (!FNetwork)
        return;
    for (int row = 0; row < FNetwork->DeviceCount(); ++row)
        if (TDev_HartGeneric* node = FNetwork->GetDevice_(row)) {
            // A device may have no status window, and then there is nothing to switch; the echo
            // map's setting goes through the node itself.
            if (IDevStatusWindow* status = node->DeviceStatusWin())
                status->SetRefreshEnabled(on);
            node->SetEchoMapRefreshEnabled(on);
        }
}

void TNodeDeviceWindowsGlue::ClearCounters(int row)
{
    if (THART_Generic* engine = FNetwork ? FNetwork->GetDevice(row) : nullptr)
        engine->ClearTxRxCounter();
}

QString TNodeDeviceWindowsGlue::TrendCloseQuestionText(const QString& connectedID)
{
    // A translation has to keep the %1, because the ID is put in after the text was looked up.
    return tr("Are you sure to close the window (%1)? Any unsaved data will be lost!\r\n"
              "If you just want to hide the window, select \"No\"!")
        .arg(connectedID);
}

TDev_HartGeneric* TNodeDeviceWindowsGlue::Node(int row) const
{
    return FNetwork ? FNetwork->GetDevice_(row) : nullptr;
}

bool TNodeDeviceWindowsGlue::CanSaveAndLoadSettings(int row) const
{
    TDev_HartGeneric* node = Node(row);
    // The cast is a type test: the engine must be a THART_ZorGeneric, and the node must agree as
    // well.
    return node && dynamic_cast<THART_ZorGeneric*>(node->DeviceHARTEngine()) && node->IsDevicePossibleSaveANDLoadSettings();
}

bool TNodeDeviceWindowsGlue::SaveNeedsReRead(bool refreshBeforeSave, const QDateTime& lastReRead, int lastReReadRow, int row,
                                             const QDateTime& now)
{
    if (!refreshBeforeSave)
        return false;
    // An invalid time means no re-read was noted, and a re-read of another row says nothing about
    // this one.
    if (!lastReRead.isValid() || lastReReadRow != row)
        return true;
    // Exactly 10000 ms still counts as fresh, 10001 does not. A negative span means the clock was
    // set back since the re-read, so its age is unknown and the device is read again.
    const qint64 ms = lastReRead.msecsTo(now);
    return ms < 0 || ms > 10000;
}

// The marks live in two places, the holder's items and the engine's table. Both are cleared and
// then set together, so that nothing from an earlier selection stays marked. True reports a
// started batch, not a finished one.
bool TNodeDeviceWindowsGlue::StartSettingsReRead(int row)
{
    TDev_HartGeneric* node = Node(row);
    auto* engine = node ? dynamic_cast<THART_ZorGeneric*>(node->DeviceHARTEngine()) : nullptr;
    TParameterHolder* holder = node ? node->DeviceParameterHolder() : nullptr;
    if (!engine || !holder)
        return false;
    TParameterItems* items = holder->Parameters();
    items->ClearAll_DownloadUploadCheckedState();
    engine->ClearParamTableChecked();
    items->ClearAllStatusStrAndIndex();
    int marked = 0;
    for (int i = 0; i < items->Count(); ++i) {
        TParameterItem* item = items->Items(i);
        if (!item->Used())
            continue;
        item->SetCheckedForDownloadUpload(true);
        engine->SetParamChecked(item->ParameterNumberID(), true);
        ++marked;
    }
    // The network is not asked in this case, but the earlier marks and status texts are already
    // cleared.
    if (marked == 0)
        return false;
    engine->PrepareParamReadBatch();
    return FNetwork->StartSingleBatchCommandList(row, sys_stat_GETParams) == nsr_Started;
}

bool TNodeDeviceWindowsGlue::StartStatusRead(int row)
{
    THART_Generic* engine = FNetwork ? FNetwork->GetDevice(row) : nullptr;
    if (!engine)
        return false;
    // This has to come before the start, as the network is told only the row and the kind of
    // batch.
    engine->PrepareGetDeviceStatusBatch();
    return FNetwork->StartSingleBatchCommandList(row, sys_stat_GetDevSTATUS) == nsr_Started;
}

QString TNodeDeviceWindowsGlue::LoadRefusal(int row) const
{
    TDev_HartGeneric* node = Node(row);
    auto* engine = node ? dynamic_cast<THART_ZorGeneric*>(node->DeviceHARTEngine()) : nullptr;
    // The empty text also comes for a row without such an engine, so it does not prove that the
    // row can load settings; CanSaveAndLoadSettings answers that.
    if (!engine)
        return QString();
    if (engine->DeviceIsManualMode())
        return tr("Remote mode locked by manual menu!\r\nPlease exit from the device's manual menu\r\nand try again!");
    // Manual mode was asked first, so a device in manual mode that is also write protected gets
    // the manual mode text. A lock is reported as write protection.
    if (engine->DeviceIsWriteProtected() || engine->DeviceIsLocked())
        return tr("The device is write protected!\r\nRemove the write protection and try again!");
    return QString();
}
