/*
 * Runs Bluetooth LE discovery, connection and GATT traffic through Qt Bluetooth, or refuses them
 * all when the build lacks it. A discovery round collects devices in FRound and FAll and hands the
 * round to OnDiscoveryEnd. StartServiceDiscovery then looks the identifier up in FAll, connects,
 * requests the details of the services and reports through OnServicesDiscovered. SetNotify and
 * Write work on the service objects kept from that step, so they return false before it. Enable
 * has to come first, because it creates the agent that discovery needs. Only one controller exists
 * at a time: a new service discovery drops the previous one.
 */
#include "comm/BluetoothLEBackend.h"

#ifdef TARVO_HAVE_QTBLUETOOTH
#include <QBluetoothDeviceDiscoveryAgent>
#include <QBluetoothLocalDevice>
#include <QLowEnergyController>
#include <QLowEnergyService>
#include <QPointer>

namespace {

// Maps Qt's property flags to the bleProp_ bits. A characteristic with Read and Notify gives 0x01
// | 0x10 = 0x11; a property without a counterpart here, such as Indicate, is dropped.
uint32_t PropertiesOf(const QLowEnergyCharacteristic& c)
{
    const auto p = c.properties();
    uint32_t r = 0;
    if (p & QLowEnergyCharacteristic::Read) r |= bleProp_Read;
    if (p & QLowEnergyCharacteristic::Write) r |= bleProp_Write;
    if (p & QLowEnergyCharacteristic::WriteNoResponse) r |= bleProp_WriteNoResponse;
    if (p & QLowEnergyCharacteristic::WriteSigned) r |= bleProp_SignedWrite;
    if (p & QLowEnergyCharacteristic::Notify) r |= bleProp_Notify;
    return r;
}

class TQtBluetoothLEBackend : public TBluetoothLEBackend {
public:
    ~TQtBluetoothLEBackend() override
    {
        // The signal lambdas capture this but use the emitting object as their context, so
        // deleting the controller, the services and the agent also ends the connections into this
        // backend.
        DropController();
        delete FAgent;
    }

    bool Enable() override
    {
        // A second call keeps the existing agent; another one would leave two sets of connections
        // reporting into the same lists.
        if (FAgent)
            return true;
        QBluetoothLocalDevice local;
        if (!local.isValid())
            return false;
        FAgent = new QBluetoothDeviceDiscoveryAgent();
        QObject::connect(FAgent, &QBluetoothDeviceDiscoveryAgent::deviceDiscovered, FAgent,
            [this](const QBluetoothDeviceInfo& info) { Seen(info); });
        // Queued: an error raised inside start() must not end a discovery its caller has not seen begin.
        QObject::connect(FAgent, &QBluetoothDeviceDiscoveryAgent::finished, FAgent, [this] { DiscoveryEnded(); },
            Qt::QueuedConnection);
        QObject::connect(FAgent, &QBluetoothDeviceDiscoveryAgent::canceled, FAgent, [this] { DiscoveryEnded(); },
            Qt::QueuedConnection);
        QObject::connect(FAgent, &QBluetoothDeviceDiscoveryAgent::errorOccurred, FAgent,
            [this](QBluetoothDeviceDiscoveryAgent::Error) { DiscoveryEnded(); }, Qt::QueuedConnection);
        return true;
    }
    bool Enabled() const override { return FAgent != nullptr; }

    bool StartDiscovery(int timeLimitMs, const QUuid& serviceFilter) override
    {
        if (!FAgent || FAgent->isActive())
            return false;
        // The filter and the emptied round must be in place before start(), since Seen reads the
        // one and fills the other. FAll is kept, so devices from earlier rounds can still be
        // found.
        FFilter = serviceFilter;
        FRound.clear();
        // A limit of zero or less becomes 0, which Qt treats as no time limit; such a round lasts
        // until CancelDiscovery.
        FAgent->setLowEnergyDiscoveryTimeout(timeLimitMs > 0 ? timeLimitMs : 0);
        FAgent->start(QBluetoothDeviceDiscoveryAgent::LowEnergyMethod);
        return FAgent->isActive() || FAgent->error() == QBluetoothDeviceDiscoveryAgent::NoError;
    }

    bool CancelDiscovery() override
    {
        if (!FAgent)
            return false;
        // Only requests the stop. The round's end arrives later through the canceled signal and
        // DiscoveryEnded, with the devices seen so far.
        FAgent->stop();
        return true;
    }

    QList<TBLEDeviceInfo> AllDiscoveredDevices() const override
    {
        QList<TBLEDeviceInfo> out;
        for (const QBluetoothDeviceInfo& i : FAll)
            out.append(Info(i));
        return out;
    }

    bool DeviceConnected(const QString& identifier) const override
    {
        if (!FController || FControllerId != identifier)
            return false;
        // The link counts as up from the moment it is connected, during and after service
        // discovery. Connecting and closing do not count.
        const auto s = FController->state();
        return s == QLowEnergyController::ConnectedState || s == QLowEnergyController::DiscoveringState
            || s == QLowEnergyController::DiscoveredState;
    }

    bool StartServiceDiscovery(const QString& identifier) override
    {
        // Points into FAll, so it holds only until that list changes; it is used up below before
        // control returns to the event loop.
        const QBluetoothDeviceInfo* info = Find(identifier);
        if (!info)
            return false;
        DropController();
        FControllerId = identifier;
        FController = QLowEnergyController::createCentral(*info);
        if (!FController)
            return false;
        QLowEnergyController* c = FController;
        QObject::connect(c, &QLowEnergyController::connected, c, [c] { c->discoverServices(); });
        QObject::connect(c, &QLowEnergyController::discoveryFinished, c, [this] { DiscoverDetails(); });
        // The identifier is captured by value because the parameter is a reference that need not
        // outlive this call.
        QObject::connect(c, &QLowEnergyController::disconnected, c, [this, identifier] {
            if (OnDeviceDisconnected)
                OnDeviceDisconnected(identifier);
        });
        QObject::connect(
            c, &QLowEnergyController::errorOccurred, c,
            [this](QLowEnergyController::Error) {
                // Before the report, a controller error ends the wait with whatever services
                // exist, possibly none, so the caller still gets an answer. After the report the
                // counter is -1 and the error is not reported again.
                if (FPendingDetails >= 0)
                    ReportServices();
            },
            Qt::QueuedConnection);
        // Moves the counter from -1 (nothing awaited) to 0 (attempt running) before connecting, so
        // that an error during the connect is reported.
        FPendingDetails = 0;
        c->connectToDevice();
        return true;
    }

    bool SetNotify(const QUuid& service, const QUuid& characteristic, bool on) override
    {
        QLowEnergyService* s = Service(service);
        if (!s)
            return false;
        const QLowEnergyCharacteristic ch = s->characteristic(QBluetoothUuid(characteristic));
        // Notification is switched by writing the client configuration descriptor; a
        // characteristic without one cannot notify, and the call returns false.
        const QLowEnergyDescriptor cccd = ch.isValid()
            ? ch.descriptor(QBluetoothUuid::DescriptorType::ClientCharacteristicConfiguration)
            : QLowEnergyDescriptor();
        if (!cccd.isValid())
            return false;
        s->writeDescriptor(cccd, on ? QLowEnergyCharacteristic::CCCDEnableNotification
                                    : QLowEnergyCharacteristic::CCCDDisable);
        // The descriptor write completes later, so the result covers only an error already known
        // at this point.
        return s->error() == QLowEnergyService::NoError;
    }

    bool Write(const QUuid& service, const QUuid& characteristic, const QByteArray& value) override
    {
        QLowEnergyService* s = Service(service);
        if (!s)
            return false;
        const QLowEnergyCharacteristic ch = s->characteristic(QBluetoothUuid(characteristic));
        if (!ch.isValid())
            return false;
        // The write without response is used only when it is offered and the plain write is not.
        // With both offered, the write with response wins.
        const bool noResponse = !(ch.properties() & QLowEnergyCharacteristic::Write)
            && (ch.properties() & QLowEnergyCharacteristic::WriteNoResponse);
        s->writeCharacteristic(ch, value,
            noResponse ? QLowEnergyService::WriteWithoutResponse : QLowEnergyService::WriteWithResponse);
        return s->error() == QLowEnergyService::NoError;
    }

    void Disconnect(const QString& identifier) override
    {
        if (FController && FControllerId == identifier)
            FController->disconnectFromDevice();
    }

private:
    static TBLEDeviceInfo Info(const QBluetoothDeviceInfo& i)
    {
        TBLEDeviceInfo d;
        // Some platforms hide the hardware address and give a device UUID instead. Find compares
        // against this same string, so both must go on using one format.
        d.Identifier = i.address().isNull() ? i.deviceUuid().toString() : i.address().toString();
        d.Name = i.name();
        QBluetoothLocalDevice local;
        // Without an address the pairing state cannot be queried, and the device is reported as
        // not paired.
        d.Paired = !i.address().isNull() && local.pairingStatus(i.address()) != QBluetoothLocalDevice::Unpaired;
        return d;
    }

    void Seen(const QBluetoothDeviceInfo& info)
    {
        if (!(info.coreConfigurations() & QBluetoothDeviceInfo::LowEnergyCoreConfiguration))
            return;
        // A null filter lets every LE device through; otherwise the service has to be among those
        // the device advertises.
        if (!FFilter.isNull() && !info.serviceUuids().contains(QBluetoothUuid(FFilter)))
            return;
        Remember(FRound, info);
        Remember(FAll, info);
    }

    // Keeps one entry per device: a repeated sighting overwrites the old entry in place, so a
    // device seen three times in a round is listed once with its latest data. Address and UUID are
    // both compared, as either may be null.
    static void Remember(QList<QBluetoothDeviceInfo>& list, const QBluetoothDeviceInfo& info)
    {
        for (QBluetoothDeviceInfo& i : list)
            if (i.address() == info.address() && i.deviceUuid() == info.deviceUuid()) {
                i = info;
                return;
            }
        list.append(info);
    }

    const QBluetoothDeviceInfo* Find(const QString& identifier) const
    {
        for (const QBluetoothDeviceInfo& i : FAll)
            if (Info(i).Identifier == identifier)
                return &i;
        return nullptr;
    }

    void DiscoveryEnded()
    {
        QList<TBLEDeviceInfo> devices;
        for (const QBluetoothDeviceInfo& i : FRound)
            devices.append(Info(i));
        if (OnDiscoveryEnd)
            OnDiscoveryEnd(devices);
    }

    // Creates a service object for each service found and counts it in FPendingDetails. With two
    // services the counter goes to 2, then 1 and 0 as their details arrive, and the last one
    // triggers ReportServices.
    void DiscoverDetails()
    {
        qDeleteAll(FServices);
        FServices.clear();
        for (const QBluetoothUuid& u : FController->services()) {
            QLowEnergyService* s = FController->createServiceObject(u);
            if (!s)
                continue;
            FServices.append(s);
            ++FPendingDetails;
            QObject::connect(s, &QLowEnergyService::stateChanged, s, [this](QLowEnergyService::ServiceState st) {
                if (st == QLowEnergyService::RemoteServiceDiscovered && FPendingDetails > 0 && --FPendingDetails == 0)
                    ReportServices();
            });
            QObject::connect(s, &QLowEnergyService::characteristicChanged, s,
                [this](const QLowEnergyCharacteristic& c, const QByteArray& v) { Changed(c, v, true); });
            QObject::connect(s, &QLowEnergyService::characteristicRead, s,
                [this](const QLowEnergyCharacteristic& c, const QByteArray& v) { Changed(c, v, true); });
            s->discoverDetails();
        }
        // With no service objects there is no state change to wait for, so the empty result is
        // reported at once.
        if (FPendingDetails == 0)
            ReportServices();
    }

    void Changed(const QLowEnergyCharacteristic& c, const QByteArray& v, bool ok)
    {
        if (OnCharacteristicChanged)
            OnCharacteristicChanged(QUuid(c.uuid()), v, ok);
    }

    void ReportServices()
    {
        // Set before the callback, so that a later error or state change does not produce a second
        // report.
        FPendingDetails = -1;
        QList<TBLEServiceInfo> out;
        for (QLowEnergyService* s : FServices) {
            TBLEServiceInfo si;
            si.Uuid = QUuid(s->serviceUuid());
            for (const QLowEnergyCharacteristic& c : s->characteristics())
                si.Characteristics.append({ QUuid(c.uuid()), PropertiesOf(c) });
            out.append(si);
        }
        if (OnServicesDiscovered)
            OnServicesDiscovered(out);
    }

    QLowEnergyService* Service(const QUuid& uuid) const
    {
        for (QLowEnergyService* s : FServices)
            if (QUuid(s->serviceUuid()) == uuid)
                return s;
        return nullptr;
    }

    // Returns to the state before any connection. The service objects belong to this class and are
    // deleted before the controller that created them; clearing the list keeps Service from
    // returning a dangling pointer.
    void DropController()
    {
        qDeleteAll(FServices);
        FServices.clear();
        delete FController;
        FController = nullptr;
        FControllerId.clear();
        FPendingDetails = -1;
    }

    // Null until Enable succeeds, which is also what Enabled reports.
    QBluetoothDeviceDiscoveryAgent* FAgent = nullptr;
    QUuid FFilter;
    // Devices of the current round only, handed to OnDiscoveryEnd.
    QList<QBluetoothDeviceInfo> FRound;
    // Devices of all rounds since creation; the source for Find and AllDiscoveredDevices.
    QList<QBluetoothDeviceInfo> FAll;
    QLowEnergyController* FController = nullptr;
    QString FControllerId;
    QList<QLowEnergyService*> FServices;
    // -1 when no report is due, 0 while connecting, above 0 the number of services whose details
    // are still awaited.
    int FPendingDetails = -1;
};

} // namespace

std::unique_ptr<TBluetoothLEBackend> CreateQtBluetoothLEBackend()
{
    return std::make_unique<TQtBluetoothLEBackend>();
}

#else

namespace {
// Stands in when Qt Bluetooth is not built in. Because Enable returns false, the link ends each
// attempt there and never waits for an event.
class TNoBluetoothLEBackend : public TBluetoothLEBackend {
public:
    bool Enable() override { return false; }
    bool Enabled() const override { return false; }
    bool StartDiscovery(int, const QUuid&) override { return false; }
    bool CancelDiscovery() override { return false; }
    QList<TBLEDeviceInfo> AllDiscoveredDevices() const override { return {}; }
    bool DeviceConnected(const QString&) const override { return false; }
    bool StartServiceDiscovery(const QString&) override { return false; }
    bool SetNotify(const QUuid&, const QUuid&, bool) override { return false; }
    bool Write(const QUuid&, const QUuid&, const QByteArray&) override { return false; }
    void Disconnect(const QString&) override {}
};
} // namespace

std::unique_ptr<TBluetoothLEBackend> CreateQtBluetoothLEBackend()
{
    return std::make_unique<TNoBluetoothLEBackend>();
}
#endif
