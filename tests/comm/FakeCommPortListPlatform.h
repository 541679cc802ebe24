/*
 * One TFakeSystem holds what the test describes, and the port, open-test and pairing fakes read it
 * through a shared pointer at every call, so a change shows at the next query. TFakeBackends::Make
 * wires these fakes into the bundle the port list takes. The monitor and the Bluetooth LE backend
 * come from factories, so they exist only once the receiver has called them. The test then reaches
 * them through the raw pointers in TFakeBackends.
 */
#pragma once
// The system as a port-list test describes it: serial ports, open-test
// answers, BlueZ pairings with rfcomm ports, USB facts, a device monitor the
// test drives and a DTR blinker that records.
#include "comm/CommPortListPlatform.h"

#include "FakeBluetoothLEBackend.h"
#include "FakeUsbSerialSource.h"

#include <QMap>
#include <QMutex>

struct TFakeSystem {
    // Held by the three fakes below during each query; a test that changes the system while a
    // listing may run in another thread has to hold it too. The USB source reads its own state
    // without it.
    QMutex Lock;
    bool PortsReadable = true;
    QList<TSerialPortEntry> Ports;
    QMap<QString, TPortOpenTestResult> OpenResults; // missing: free
    QMap<QString, QString> OpenReasons;
    QStringList OpenTested;
    bool PairingsReadable = true; // false: no BlueZ
    QList<TBTPairing> Pairings;
    QList<TRfcommPort> Rfcomm;
    std::shared_ptr<TFakeUsbSerialSource::TState> Usb = std::make_shared<TFakeUsbSerialSource::TState>();
};

class TFakeSerialPorts : public TSerialPortEnumerator {
public:
    explicit TFakeSerialPorts(std::shared_ptr<TFakeSystem> s) : S(std::move(s)) {}
    bool Enumerate(QList<TSerialPortEntry>& out) const override
    {
        QMutexLocker l(&S->Lock);
        // Filled even when the result is false, so only the return value tells of a failure.
        out = S->Ports;
        return S->PortsReadable;
    }
    std::shared_ptr<TFakeSystem> S;
};

class TFakeOpenTester : public TPortOpenTester {
public:
    explicit TFakeOpenTester(std::shared_ptr<TFakeSystem> s) : S(std::move(s)) {}
    TPortOpenTestResult Test(const QString& port, QString* why) const override
    {
        QMutexLocker l(&S->Lock);
        S->OpenTested << port;
        // A port without a listed reason gets an empty string, which overwrites what the caller
        // had there.
        if (why)
            *why = S->OpenReasons.value(port);
        return S->OpenResults.value(port, TPortOpenTestResult::Free);
    }
    std::shared_ptr<TFakeSystem> S;
};

class TFakePairings : public TBluetoothPairingSource {
public:
    explicit TFakePairings(std::shared_ptr<TFakeSystem> s) : S(std::move(s)) {}
    bool Pairings(QList<TBTPairing>& out) const override
    {
        QMutexLocker l(&S->Lock);
        out = S->Pairings;
        return S->PairingsReadable;
    }
    bool RfcommPorts(QList<TRfcommPort>& out) const override
    {
        QMutexLocker l(&S->Lock);
        out = S->Rfcomm;
        // Succeeds even with PairingsReadable off; that flag fails the pairing query alone.
        return true;
    }
    std::shared_ptr<TFakeSystem> S;
};

class TFakeMonitor : public TDeviceMonitor {
public:
    bool Start() override { return true; }
    // Calls the handler directly in the test's thread and does not check that one is set.
    void Arrive(const QString& p) { OnPortEvent(true, p); }
    void Remove(const QString& p) { OnPortEvent(false, p); }
};

class TFakeDTRBlinker : public TDTRBlinker {
public:
    bool Start(const QString& port, int stepMs) override
    {
        Port = port;
        Step = stepMs;
        return IsRunning = true;
    }
    // Port and Step keep the values of the last start, so a test can still read them after the
    // stop.
    void Stop() override { IsRunning = false; }
    bool Running() const override { return IsRunning; }
    QString Port;
    int Step = 0;
    bool IsRunning = false;
};

struct TFakeBackends {
    std::shared_ptr<TFakeSystem> System = std::make_shared<TFakeSystem>();
    TFakeMonitor* Monitor = nullptr;
    TFakeBluetoothLEBackend* BLE = nullptr;
    TFakeDTRBlinker* Blinker = nullptr;

    TCommPortListBackends Make()
    {
        TCommPortListBackends b;
        b.SerialPorts = std::make_shared<TFakeSerialPorts>(System);
        b.OpenTester = std::make_shared<TFakeOpenTester>(System);
        b.UsbSerial = std::make_unique<TFakeUsbSerialSource>(System->Usb);
        b.Pairings = std::make_shared<TFakePairings>(System);
        // The factories capture this object, so it must stay in place for as long as they may be
        // called. Each call points Monitor or BLE at the newest instance, which the receiver owns.
        b.MonitorFactory = [this] {
            auto m = std::make_unique<TFakeMonitor>();
            Monitor = m.get();
            return std::unique_ptr<TDeviceMonitor>(std::move(m));
        };
        b.BLEFactory = [this] {
            auto f = std::make_unique<TFakeBluetoothLEBackend>();
            BLE = f.get();
            return std::unique_ptr<TBluetoothLEBackend>(std::move(f));
        };
        auto blinker = std::make_unique<TFakeDTRBlinker>();
        Blinker = blinker.get();
        b.DTRBlinker = std::move(blinker);
        return b;
    }
};
