#include "app/NodeDeviceWindowsGlue.h"

#include "hart/BaseHARTNetwork.h"
#include "hart/DevGeneric.h"
#include "hart/DevWindowSlots.h"
#include "hart/HARTGeneric.h"

TNodeDeviceWindowsGlue::~TNodeDeviceWindowsGlue()
{
    Release();
}

void TNodeDeviceWindowsGlue::SetNetwork(TBaseHARTNetwork* network)
{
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
}

void TNodeDeviceWindowsGlue::Wire()
{
    if (!FNetwork)
        return;
    FNetwork->OnDeviceProgWinShow = [this](TObject*, int, int) {
        if (OnProgWinShown)
            OnProgWinShown();
    };
    FNetwork->OnDeviceProgWinClose = [this](TObject*, int, int dev) {
        if (OnProgWinClosed)
            OnProgWinClosed(dev);
    };
    FNetwork->OnDeviceCalWinShow = [this](TObject*, int, int) {
        if (OnCalWinShown)
            OnCalWinShown();
    };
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

void TNodeDeviceWindowsGlue::HideAllMeasWindows()
{
    if (FNetwork)
        FNetwork->HideAllDeviceMeroAblak();
}

void TNodeDeviceWindowsGlue::ClearCounters(int row)
{
    if (THART_Generic* engine = FNetwork ? FNetwork->GetDevice(row) : nullptr)
        engine->ClearTxRxCounter();
}
