/*
 * Passes the port list's notices on to the callbacks of the scan source, turning each progress
 * state into a step of the bar on the way. The constructor fills one event link and registers it
 * with the list, and the destructor withdraws it. StartScan only starts the work; with a list, its
 * results come back through that link.
 */
#include "app/CommPortListScanSource.h"

// Similar names can fall into different groups: prst_OKFoundPort gives StepOff, while
// prst_OKFoundPortAndAdd gives StepOn.
TSplashStep SplashStepOfProgressState(TCommUpdateProgressStates state)
{
    switch (state) {
    case prst_Wait:
    case prst_SearchPortNext:
    case prst_OKFoundPort:
    case prst_TestPortUsedOther:
    case prst_USBMODEMUpdateSearch:
    case prst_TestUSBModemIsZorvaneModem:
    case prst_USBMODEMTestPortUsedOther:
    case prst_TestUSBAndBTPairIsOk:
        return TSplashStep::StepOff;
    case prst_END:
    case prst_StartSearchPort:
    case prst_OKFoundPortAndAdd:
    case prst_OkPortIsHere:
    case prst_PortUsedOther:
    case prst_PortOKFree:
    case prst_USBMODEMFound:
    case prst_USBMODEMNotFound:
    case prst_USBMODEMStartUpdateItem:
    case prst_USBMODEMEndUpdateItem:
    case prst_ZorvaneModemFound:
    case prst_ZorvaneModemNotFound:
    case prst_USBMODEMFoundAndAddNewItem:
    case prst_USBMODEMPortUsedOther:
    case prst_USBMODEMPortOKFree:
    case prst_SearchUSBAndBTPair:
    case prst_SearchEndUSBAndBTPair:
    case prst_USBAndBTPairOkFound:
    case prst_USBAndBTPairNotOkNotFound:
        return TSplashStep::StepOn;
    // These states are named one by one, though they give the same None as the fallback below, so
    // that the switch needs no default label and a compiler can warn when a new state is not
    // sorted in.
    case prst_IDLE:
    case prst_PortDisappeared:
    case prst_StartUpdateItem:
    case prst_EndUpdateItem:
    case prst_USBMODEMSearch:
    case prst_USBMODEMPortDisappeared:
    case prst_SearchBluetoothBLEDevices:
    case prst_WaitSearchBluetoothBLEDevices:
    case prst_SearchEndBluetoothBLEDevices:
    case prst_FoundBluetoothBLEDevice:
        return TSplashStep::None;
    }
    // Reached only by a value that matches no case.
    return TSplashStep::None;
}

TCommPortListScanSource::TCommPortListScanSource(TCommunicationPortList* list)
    : FList(list)
{
    // Handlers are read at call time, so they may be set after construction.
    FLink.OnStartUpdateCommList = [this](TObject*) {
        if (OnStartUpdate)
            OnStartUpdate();
    };
    FLink.OnUpdateProgressCommList = [this](TObject*, const QString& text, TCommUpdateProgressStates state) {
        if (OnUpdateProgress)
            OnUpdateProgress(text, SplashStepOfProgressState(state));
    };
    FLink.OnEndUpdateCommList = [this](TObject*) {
        if (OnEndUpdate)
            OnEndUpdate();
    };
    FLink.OnDevicesPortArrived = [this](TObject*, const QString& port) {
        if (OnDevicesPortArrived)
            OnDevicesPortArrived(port);
    };
    FLink.OnDevicesPortRemove = [this](TObject*, const QString& port) {
        if (OnDevicesPortRemoved)
            OnDevicesPortRemoved(port);
    };
    // Registration comes last, so the first notice already finds every handler in place. The list
    // is given the address of a member, which is why the destructor has to take it back.
    if (FList)
        FList->RegisterEventLink(&FLink);
}

TCommPortListScanSource::~TCommPortListScanSource()
{
    // FList turns null by itself when the list is destroyed first, and then there is nothing to
    // withdraw from.
    if (FList)
        FList->UnRegisterEventLink(&FLink);
}

// Without a list, OnEndUpdate runs inside this call, before it returns, so it has to be set before
// the scan is started.
void TCommPortListScanSource::StartScan()
{
    if (FList)
        FList->CreateComportListAndRefreshUSBModemToListWithThread();
    else if (OnEndUpdate)
        OnEndUpdate(); // nothing to scan: the splash need not wait
}
