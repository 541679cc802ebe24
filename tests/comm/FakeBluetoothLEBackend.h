/*
 * Discovery, cancel and service discovery answer in two steps: the call returns at once whether it
 * was accepted, and the callback follows on a later turn of the event loop. Script fields choose
 * the outcome and record fields keep what the caller did. A test can also raise platform events
 * itself, and these run their callbacks directly inside the call. WaitUntil and DrainEvents turn
 * the loop, without which no queued answer arrives.
 */
#pragma once
// Scripted Bluetooth LE platform for the link and port-list tests: answers
// asynchronously through the event loop, as the real platform does.
#include "comm/BluetoothLEBackend.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <ostream>

class TFakeBluetoothLEBackend : public TBluetoothLEBackend {
public:
    // Script.
    bool CanEnable = true;
    bool AcceptDiscovery = true;
    bool DiscoveryEndsByItself = true;
    enum class TCancel { EndsDiscovery, NeverEnds, Refused } CancelBehaviour = TCancel::EndsDiscovery;
    QList<TBLEDeviceInfo> Devices;
    bool AcceptServiceDiscovery = true;
    QList<TBLEServiceInfo> Services;
    bool ConnectsOnServiceDiscovery = true;
    bool AcceptNotify = true;
    bool AcceptWrite = true;

    // Record.
    bool IsEnabled = false;
    int DiscoveryStarts = 0;
    QUuid LastFilter;
    int Cancels = 0;
    QList<QByteArray> Written;
    QList<bool> NotifyCalls;
    QStringList Disconnects;
    QString ConnectedId;

    bool Enable() override { return IsEnabled = CanEnable; }
    bool Enabled() const override { return IsEnabled; }
    bool StartDiscovery(int, const QUuid& filter) override
    {
        if (!AcceptDiscovery)
            return false;
        // Counts accepted starts only. With DiscoveryEndsByItself off, nothing ends the discovery
        // but a cancel or the test.
        ++DiscoveryStarts;
        LastFilter = filter;
        if (DiscoveryEndsByItself)
            Later([this] { EndDiscovery(); });
        return true;
    }
    bool CancelDiscovery() override
    {
        ++Cancels;
        if (CancelBehaviour == TCancel::Refused)
            return false;
        // NeverEnds still returns true: the caller is told that the cancel was accepted, but no
        // end event follows.
        if (CancelBehaviour == TCancel::EndsDiscovery)
            Later([this] { EndDiscovery(); });
        return true;
    }
    QList<TBLEDeviceInfo> AllDiscoveredDevices() const override { return Devices; }
    bool DeviceConnected(const QString& id) const override { return !id.isEmpty() && id == ConnectedId; }
    bool StartServiceDiscovery(const QString& id) override
    {
        if (!AcceptServiceDiscovery)
            return false;
        // Services and ConnectsOnServiceDiscovery are read when the callback runs, not at the
        // call. ConnectedId is set first, so the handler already finds the device connected.
        Later([this, id] {
            if (ConnectsOnServiceDiscovery)
                ConnectedId = id;
            if (OnServicesDiscovered)
                OnServicesDiscovered(Services);
        });
        return true;
    }
    bool SetNotify(const QUuid&, const QUuid&, bool on) override
    {
        NotifyCalls.append(on);
        return AcceptNotify || !on;
    }
    bool Write(const QUuid&, const QUuid&, const QByteArray& value) override
    {
        if (!AcceptWrite)
            return false;
        Written.append(value);
        return true;
    }
    void Disconnect(const QString& id) override
    {
        Disconnects.append(id);
        // Raises no OnDeviceDisconnected, unlike DropConnection.
        if (ConnectedId == id)
            ConnectedId.clear();
    }

    // Platform-side events driven by a test.
    void EndDiscovery()
    {
        if (OnDiscoveryEnd)
            OnDiscoveryEnd(Devices);
    }
    void Notify(const QByteArray& bytes, bool success = true)
    {
        if (OnCharacteristicChanged)
            OnCharacteristicChanged(QUuid(), bytes, success);
    }
    void DropConnection()
    {
        // The id is copied because it is cleared before the callback, so a handler that asks
        // DeviceConnected gets false.
        const QString id = ConnectedId;
        ConnectedId.clear();
        if (OnDeviceDisconnected)
            OnDeviceDisconnected(id);
    }

private:
    template <class F>
    static void Later(F f)
    {
        // The timer belongs to the application, not to this backend, so the backend has to live
        // until its queued callbacks have run.
        QTimer::singleShot(0, QCoreApplication::instance(), f);
    }
};

// Runs the event loop until pred holds or timeoutMs passed; returns pred().
template <class P>
bool WaitUntil(P pred, int timeoutMs = 20000)
{
    QElapsedTimer t;
    t.start();
    while (!pred() && t.elapsed() < timeoutMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    // Asked once more, so a condition met in the last pass before the time-out still counts.
    return pred();
}

// Lets every event already queued run.
inline void DrainEvents(int ms = 30)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}
