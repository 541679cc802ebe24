/*
 * Holds what is needed to find and talk to one Bluetooth LE device, and names a fixed set of
 * service and characteristic ids. Callers write through setters that go by way of SetField, while
 * Init and AssignTo write the fields directly. A null service id counts as none chosen. The ids in
 * zorble are ready values that a port can put into these settings.
 */
#pragma once
// Settings of a Bluetooth LE link: which device, which GATT service and
// characteristics, discovery limit, reconnect and the answer timings.
#include "core/BasePropertyHolders.h"

#include <QString>
#include <QUuid>

class TMyBluetoothBLSettings : public TBasePropertyHolderToSubCommandEngine {
public:
    explicit TMyBluetoothBLSettings(QObject* owner = nullptr);

    QString DeviceIdentifier() const { return FDeviceIdentifier; }
    void SetDeviceIdentifier(const QString& v) { SetField(FDeviceIdentifier, v); }
    QUuid SelectedServiceUUID() const { return FSelectedServiceUUID; }
    void SetSelectedServiceUUID(const QUuid& v) { SetField(FSelectedServiceUUID, v); }
    QUuid ReadCharacteristicUUID() const { return FReadCharacteristicUUID; }
    void SetReadCharacteristicUUID(const QUuid& v) { SetField(FReadCharacteristicUUID, v); }
    QUuid WriteCharacteristicUUID() const { return FWriteCharacteristicUUID; }
    void SetWriteCharacteristicUUID(const QUuid& v) { SetField(FWriteCharacteristicUUID, v); }
    int32_t MaxDiscoveryTimeInMiliSec() const { return FMaxDiscoveryTimeInMiliSec; }
    void SetMaxDiscoveryTimeInMiliSec(int32_t v) { SetField(FMaxDiscoveryTimeInMiliSec, v); }
    bool EnabledAutoReConnect() const { return FEnabledAutoReConnect; }
    void SetEnabledAutoReConnect(bool v) { SetField(FEnabledAutoReConnect, v); }
    int32_t TimeOutTimeInMiliSec() const { return FTimeOutTimeInMiliSec; }
    void SetTimeOutTimeInMiliSec(int32_t v) { SetField(FTimeOutTimeInMiliSec, v); }
    int32_t GapTimeInMiliSec() const { return FGapTimeInMiliSec; }
    void SetGapTimeInMiliSec(int32_t v) { SetField(FGapTimeInMiliSec, v); }
    bool EnabledServiceFilter() const { return FEnabledSerivceFilter; }
    void SetEnabledServiceFilter(bool v) { SetField(FEnabledSerivceFilter, v); }

    // The default QUuid is the null id, which is also what Init stores, so this is true until a
    // service has been set.
    bool IsServiceUUIDEmpty() const { return FSelectedServiceUUID.isNull(); }

protected:
    void Init() override;
    bool AssignTo(TPersistent* dest) const override;

protected:
    QString FDeviceIdentifier;
    QUuid FSelectedServiceUUID;
    QUuid FReadCharacteristicUUID;
    QUuid FWriteCharacteristicUUID;
    // These starting values repeat the ones in Init. A changed default has to be changed in both
    // places, because Init runs in the constructor and overrules them.
    int32_t FMaxDiscoveryTimeInMiliSec = 2500;
    bool FEnabledAutoReConnect = true;
    int32_t FTimeOutTimeInMiliSec = 2500;
    int32_t FGapTimeInMiliSec = 10;
    bool FEnabledSerivceFilter = false;
};

// The GATT layout of the maker's Bluetooth LE HART modems.
namespace zorble {
inline const QUuid ServiceUUID { QStringLiteral("{78561101-B19C-45A0-9762-34807607F5A2}") };
inline const QUuid ReadCharacteristicUUID { QStringLiteral("{78562001-B19C-45A0-9762-34807607F5A2}") };
inline const QUuid WriteCharacteristicUUID { QStringLiteral("{78562002-B19C-45A0-9762-34807607F5A2}") };
}
