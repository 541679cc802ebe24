/*
 * Gives the settings of a Bluetooth LE link their defaults and copies them to another object of
 * the same kind. Init runs from the constructor; AssignTo writes the target's fields directly and
 * then sends a change notice.
 */
#include "comm/MyBluetoothBLSettings.h"

TMyBluetoothBLSettings::TMyBluetoothBLSettings(QObject* owner)
    : TBasePropertyHolderToSubCommandEngine(owner)
{
    Init();
}

void TMyBluetoothBLSettings::Init()
{
    FDeviceIdentifier.clear();
    FSelectedServiceUUID = QUuid();
    FReadCharacteristicUUID = QUuid();
    FWriteCharacteristicUUID = QUuid();
    FMaxDiscoveryTimeInMiliSec = 2500;
    FEnabledAutoReConnect = true;
    FTimeOutTimeInMiliSec = 2500;
    FGapTimeInMiliSec = 10;
    FEnabledSerivceFilter = false;
}

bool TMyBluetoothBLSettings::AssignTo(TPersistent* dest) const
{
    auto* d = dynamic_cast<TMyBluetoothBLSettings*>(dest);
    if (!d)
        return TBasePropertyHolderToSubCommandEngine::AssignTo(dest);
    d->FDeviceIdentifier = FDeviceIdentifier;
    d->FSelectedServiceUUID = FSelectedServiceUUID;
    d->FReadCharacteristicUUID = FReadCharacteristicUUID;
    d->FWriteCharacteristicUUID = FWriteCharacteristicUUID;
    d->FMaxDiscoveryTimeInMiliSec = FMaxDiscoveryTimeInMiliSec;
    d->FEnabledAutoReConnect = FEnabledAutoReConnect;
    d->FTimeOutTimeInMiliSec = FTimeOutTimeInMiliSec;
    d->FGapTimeInMiliSec = FGapTimeInMiliSec;
    d->FEnabledSerivceFilter = FEnabledSerivceFilter;
    // The fields were written past their setters, so the target's listeners hear of the copy here,
    // with the whole set in place.
    d->DoChanged();
    return true;
}
