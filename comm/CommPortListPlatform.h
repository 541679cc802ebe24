#pragma once
// What the port list asks of the system, behind small interfaces so that the
// list runs on fakes in tests and keeps working when udev, BlueZ or the
// system bus are absent. Sources are called from the scan thread: they keep no
// state between calls.
#include "comm/BluetoothLEBackend.h"
#include "comm/FTDI_ChipClass.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

// One serial port: the device name classifies it ("\Device\Serial<n>" a plain
// port of the PC, "\Device\BthModem<n>" a Bluetooth serial port, otherwise the
// device's own description); the port name is what the transport opens.
struct TSerialPortEntry {
    QString DeviceName;
    QString PortName;
    // The modem an extra port declares it stands for ("tqm719"); empty: none.
    QString DeclaredModem = {};
};

class TSerialPortEnumerator {
public:
    virtual ~TSerialPortEnumerator() = default;
    // False when the system's port list cannot be read at all.
    virtual bool Enumerate(QList<TSerialPortEntry>& out) const = 0;
};

// LockUnwritable: a device the user may open whose lock file cannot be
// written (a full disk, a file-size limit): no network can use it then.
enum class TPortOpenTestResult { Free, Busy, AccessDenied, NotFound, LockUnwritable };

class TPortOpenTester {
public:
    virtual ~TPortOpenTester() = default;
    // why: the reason a port that cannot be used (LockUnwritable) is refused.
    virtual TPortOpenTestResult Test(const QString& portName, QString* why) const = 0;
};

// A paired Bluetooth device and a bound rfcomm serial port.
struct TBTPairing {
    QString Name;
    QString Address; // upper-case hex, colons
};
struct TRfcommPort {
    QString PortName;
    QString Address;
};

class TBluetoothPairingSource {
public:
    virtual ~TBluetoothPairingSource() = default;
    virtual bool Pairings(QList<TBTPairing>& out) const = 0;
    virtual bool RfcommPorts(QList<TRfcommPort>& out) const = 0;
};

// Serial port arrival and removal.
class TDeviceMonitor {
public:
    virtual ~TDeviceMonitor() = default;
    virtual bool Start() = 0;
    std::function<void(bool arrived, const QString& portName)> OnPortEvent;
};

// Flashes DTR of a port so that the user can see which modem it is.
class TDTRBlinker {
public:
    virtual ~TDTRBlinker() = default;
    virtual bool Start(const QString& portName, int stepMs) = 0;
    virtual void Stop() = 0;
    virtual bool Running() const = 0;
    std::function<void(const QString& text)> OnLog;
};

struct TCommPortListBackends {
    std::shared_ptr<const TSerialPortEnumerator> SerialPorts;
    std::shared_ptr<const TPortOpenTester> OpenTester;
    std::unique_ptr<TUsbSerialSource> UsbSerial;
    std::shared_ptr<const TBluetoothPairingSource> Pairings;
    std::function<std::unique_ptr<TDeviceMonitor>()> MonitorFactory;
    std::function<std::unique_ptr<TBluetoothLEBackend>()> BLEFactory;
    std::unique_ptr<TDTRBlinker> DTRBlinker;
};

// The system's own: QSerialPortInfo, QSerialPort, udev, BlueZ over the system
// bus and sysfs, Qt Bluetooth.
TCommPortListBackends DefaultCommPortListBackends();

// The text shown when the user may not open a port.
QString PortAccessDeniedText(const QString& portName);

// Ports the system does not list (a pseudo-terminal, a link to one) that the
// user names in the environment variable TARVO2_EXTRA_PORTS, separated by ':';
// only absolute paths that exist are taken, each once. "PATH=MODEM" declares
// the modem the port stands for (a simulated TQM719: "PATH=tqm719"), since
// such a port has no USB data to tell it by, or the modem's classic Bluetooth
// port it stands for ("PATH=tqm719-bt", a pairing BlueZ would give).
inline constexpr const char* kExtraPortsVariable = "TARVO2_EXTRA_PORTS";
QList<TSerialPortEntry> ExtraSerialPortEntries(const QString& list);
// The absolute paths the list names, whether they exist or not.
QStringList ExtraPortPaths(const QString& list);

// Arrival and removal of the ports the list names: the system tells nothing
// about a pseudo-terminal or a link, so their existence (and what a link
// points to) is looked at every periodMs. A port whose link now points
// elsewhere was removed and has arrived.
std::unique_ptr<TDeviceMonitor> CreateExtraPortsMonitor(const QString& list, int periodMs = 500);
