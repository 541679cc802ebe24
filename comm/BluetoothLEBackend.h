#pragma once
// The few Bluetooth LE operations the transport and the port list need, behind
// a small interface: the program uses the Qt Bluetooth implementation, tests a
// scripted one. Every event is delivered on the thread that owns the backend.
#include <QByteArray>
#include <QList>
#include <QString>
#include <QUuid>
#include <functional>
#include <memory>

enum TBLECharacteristicProperty : uint32_t {
    bleProp_Read = 0x01,
    bleProp_Write = 0x02,
    bleProp_WriteNoResponse = 0x04,
    bleProp_SignedWrite = 0x08,
    bleProp_Notify = 0x10,
};

struct TBLEDeviceInfo {
    QString Identifier;
    QString Name;
    bool Paired = false;
};

struct TBLECharacteristicInfo {
    QUuid Uuid;
    uint32_t Properties = 0;
};

struct TBLEServiceInfo {
    QUuid Uuid;
    QList<TBLECharacteristicInfo> Characteristics;
};

class TBluetoothLEBackend {
public:
    virtual ~TBluetoothLEBackend() = default;

    // Switches the adapter side on; false when there is no usable adapter.
    virtual bool Enable() = 0;
    virtual bool Enabled() const = 0;
    // A discovery limited to timeLimitMs; a non-null filter keeps only devices
    // that advertise that service. False when it could not start.
    virtual bool StartDiscovery(int timeLimitMs, const QUuid& serviceFilter) = 0;
    // False when the platform refused the cancel.
    virtual bool CancelDiscovery() = 0;
    // Every device discovered so far (the manager's list).
    virtual QList<TBLEDeviceInfo> AllDiscoveredDevices() const = 0;
    virtual bool DeviceConnected(const QString& identifier) const = 0;
    // Connects and discovers the device's GATT services with their characteristics.
    virtual bool StartServiceDiscovery(const QString& identifier) = 0;
    virtual bool SetNotify(const QUuid& service, const QUuid& characteristic, bool on) = 0;
    virtual bool Write(const QUuid& service, const QUuid& characteristic, const QByteArray& value) = 0;
    virtual void Disconnect(const QString& identifier) = 0;

    std::function<void(const QList<TBLEDeviceInfo>& devices)> OnDiscoveryEnd;
    std::function<void(const QList<TBLEServiceInfo>& services)> OnServicesDiscovered;
    // A read or notification of a characteristic; success false for a bad GATT status.
    std::function<void(const QUuid& characteristic, const QByteArray& value, bool success)> OnCharacteristicChanged;
    std::function<void(const QString& identifier)> OnDeviceDisconnected;
};

// The Qt Bluetooth backend; without Qt Bluetooth in the build, a backend that
// cannot be enabled.
std::unique_ptr<TBluetoothLEBackend> CreateQtBluetoothLEBackend();
