/*
 * Supplies the port list with what it needs from the system: the ports themselves, a trial open
 * that tells a free port from a refused one, Bluetooth pairings, arrival and removal events, and
 * DTR flashing. The scanning sources are const and clear their output before filling it. The list
 * of extra ports is parsed by one helper for both the scan and the polling monitor, so both split
 * an entry the same way. Events from the udev monitor and the polling monitor meet in a combined
 * monitor, whose single handler is the one a caller sets. The monitors and the blinker work
 * through Qt timers and a socket notifier, so they need a thread with a running event loop.
 */
#include "comm/CommPortListPlatform.h"

#include <cerrno>
#include <cstring>
#include "comm/ComPort.h"
#include "core/SafeFileRead.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSerialPort>
#include <QSerialPortInfo>
#include <QSocketNotifier>
#include <QTimer>

#include <algorithm>
#include <vector>

#ifdef TARVO_HAVE_QTDBUS
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#endif
#ifdef TARVO_HAVE_UDEV
#include <libudev.h>
#endif

QString PortAccessDeniedText(const QString& portName)
{
    return QStringLiteral("No permission to open %1: add your user to the 'dialout' group "
                          "(sudo usermod -aG dialout $USER) and log in again.")
        .arg(portName);
}

namespace {

// One entry of the list: the path and the modem it declares (after the last '=').
void SplitExtraPort(const QString& entry, QString& path, QString& modem)
{
    // The last '=' splits, so a path may hold one itself: "/tmp/a=b=tqm719" gives the path
    // "/tmp/a=b" and the modem "tqm719". Such a path without a modem needs a closing '=', as in
    // "/tmp/a=b=".
    const qsizetype eq = entry.lastIndexOf(QLatin1Char('='));
    path = eq < 0 ? entry : entry.left(eq);
    modem = eq < 0 ? QString() : entry.mid(eq + 1).trimmed();
}

} // namespace

QList<TSerialPortEntry> ExtraSerialPortEntries(const QString& list)
{
    QList<TSerialPortEntry> out;
    for (const QString& entry : list.split(QLatin1Char(':'), Qt::SkipEmptyParts)) {
        QString path, modem;
        SplitExtraPort(entry, path, modem);
        // QFile::exists follows links, so a link whose target is gone is left out just like a
        // missing file.
        if (!QDir::isAbsolutePath(path) || !QFile::exists(path))
            continue;
        // The first entry for a path wins, with its modem: "/tmp/p=x:/tmp/p=y" yields one port
        // that declares x.
        if (std::none_of(out.cbegin(), out.cend(), [&](const TSerialPortEntry& e) { return e.PortName == path; }))
            out.append({ path, path, modem });
    }
    return out;
}

QStringList ExtraPortPaths(const QString& list)
{
    // Paths that do not exist yet are kept here, unlike in ExtraSerialPortEntries, because the
    // monitor must watch them to see them arrive.
    QStringList out;
    for (const QString& entry : list.split(QLatin1Char(':'), Qt::SkipEmptyParts)) {
        QString path, modem;
        SplitExtraPort(entry, path, modem);
        if (QDir::isAbsolutePath(path) && !out.contains(path))
            out << path;
    }
    return out;
}

namespace {

QString TrailingNumber(const QString& name)
{
    // "ttyS12" gives "12"; a name without digits at its end gives an empty string, and the device
    // name built from it then has no number.
    static const QRegularExpression re(QStringLiteral("(\\d+)$"));
    const QRegularExpressionMatch m = re.match(name);
    return m.hasMatch() ? m.captured(1) : QString();
}

class TQtSerialPortEnumerator : public TSerialPortEnumerator {
public:
    bool Enumerate(QList<TSerialPortEntry>& out) const override
    {
        out.clear();
        for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts()) {
            const QString port = info.portName();
            QString device;
            // The prefix decides the class: "ttyS0" becomes "\Device\Serial0" and "rfcomm1"
            // becomes "\Device\BthModem1". "ttyUSB0" matches neither and takes its description, or
            // its system path when it has none.
            if (port.startsWith(QLatin1String("ttyS")))
                device = QStringLiteral("\\Device\\Serial") + TrailingNumber(port);
            else if (port.startsWith(QLatin1String("rfcomm")))
                device = QStringLiteral("\\Device\\BthModem") + TrailingNumber(port);
            else if (!info.description().isEmpty())
                device = info.description();
            else
                device = info.systemLocation();
            out.append({ device, port });
        }
        // The variable is read anew on each scan, and its ports follow those Qt reports.
        out.append(ExtraSerialPortEntries(qEnvironmentVariable(kExtraPortsVariable)));
        return true;
    }
};

class TQtPortOpenTester : public TPortOpenTester {
public:
    TPortOpenTestResult Test(const QString& portName, QString* why) const override
    {
        // An empty name counts as free without any device being opened.
        if (portName.isEmpty())
            return TPortOpenTestResult::Free;
        QSerialPort port;
        port.setPortName(portName);
        // Cleared first, so that a value left by an earlier call is not taken for a lock file
        // failure. It is copied right after the open, before another library call can overwrite
        // it.
        errno = 0;
        const bool opened = port.open(QIODevice::ReadWrite);
        // The lock file's failed write is the last call that set errno.
        const int lockErrno = errno;
        if (opened) {
            // The test really opens the port, so it must let go at once; the answer holds only for
            // that moment.
            port.close();
            return TPortOpenTestResult::Free;
        }
        switch (port.error()) {
        case QSerialPort::PermissionError:
            // An unwritable lock file beside a device we may open is no lack of rights.
            if (!PortDeviceAccessible(portName))
                return TPortOpenTestResult::AccessDenied;
            // PermissionError also covers a lock file that could not be taken. These codes mean
            // that the write itself failed: file too large, disk full, quota used up or file
            // system read-only. With another code the port is taken to be in use.
            if (lockErrno == EFBIG || lockErrno == ENOSPC || lockErrno == EDQUOT || lockErrno == EROFS) {
                if (why)
                    *why = QStringLiteral("its lock file cannot be written (%1)").arg(QString::fromLocal8Bit(std::strerror(lockErrno)));
                return TPortOpenTestResult::LockUnwritable;
            }
            return TPortOpenTestResult::Busy;
        case QSerialPort::DeviceNotFoundError: return TPortOpenTestResult::NotFound;
        // Errors not named above count as busy, so a port that failed to open is not reported as
        // free.
        default: return TPortOpenTestResult::Busy;
        }
    }
};

class TBlueZPairingSource : public TBluetoothPairingSource {
public:
    // False means that BlueZ could not be asked or gave no usable answer; true with an empty list
    // means that it answered and nothing is paired.
    bool Pairings(QList<TBTPairing>& out) const override
    {
        out.clear();
#ifdef TARVO_HAVE_QTDBUS
        QDBusConnection bus = QDBusConnection::systemBus();
        if (!bus.isConnected())
            return false;
        const QDBusMessage call = QDBusMessage::createMethodCall(QStringLiteral("org.bluez"), QStringLiteral("/"),
            QStringLiteral("org.freedesktop.DBus.ObjectManager"), QStringLiteral("GetManagedObjects"));
        // Blocks the calling thread for up to two seconds, so it does not belong on the user
        // interface's thread.
        const QDBusMessage reply = bus.call(call, QDBus::Block, 2000);
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
            return false;
        const QDBusArgument arg = reply.arguments().constFirst().value<QDBusArgument>();
        // The reply is a map of object paths, each holding a map of interface names, each holding
        // a map of properties. Another shape is refused here, before the reading below relies on
        // it.
        if (arg.currentType() != QDBusArgument::MapType)
            return false;
        arg.beginMap();
        while (!arg.atEnd()) {
            // Reading moves through the reply in order: the key comes before its value, and each
            // begin call needs its matching end call, or the following entries are read from the
            // wrong place.
            arg.beginMapEntry();
            QDBusObjectPath path;
            arg >> path;
            arg.beginMap();
            while (!arg.atEnd()) {
                QString iface;
                QVariantMap props;
                arg.beginMapEntry();
                // The properties are read even for interfaces that are then ignored, since only
                // reading moves on to the next entry.
                arg >> iface >> props;
                arg.endMapEntry();
                // BlueZ also lists devices it has merely discovered; those are not paired and are
                // passed over.
                if (iface == QLatin1String("org.bluez.Device1") && props.value(QStringLiteral("Paired")).toBool()) {
                    QString name = props.value(QStringLiteral("Name")).toString();
                    if (name.isEmpty())
                        name = props.value(QStringLiteral("Alias")).toString();
                    // Upper case here and in RfcommPorts lets the addresses of both lists be
                    // compared as plain text.
                    out.append({ name, props.value(QStringLiteral("Address")).toString().toUpper() });
                }
            }
            arg.endMap();
            arg.endMapEntry();
        }
        arg.endMap();
        return true;
#else
        return false;
#endif
    }

    // The kernel names each bound rfcomm tty's remote address in sysfs.
    bool RfcommPorts(QList<TRfcommPort>& out) const override
    {
        out.clear();
        const QDir dir(QStringLiteral("/sys/class/tty"));
        for (const QString& name : dir.entryList({ QStringLiteral("rfcomm*") }, QDir::AllEntries | QDir::System)) {
            // A Bluetooth address is 17 characters; the kernel's files tell a size of a page.
            QByteArray address;
            // A port whose address cannot be read, for instance because it vanished after the
            // listing, is left out and the rest are still reported.
            if (ReadFileWhole(dir.filePath(name) + QStringLiteral("/address"), 4096, address) != TFileReadRefusal::None)
                continue;
            out.append({ name, QString::fromLatin1(address).trimmed().toUpper() });
        }
        return true;
    }
};

#ifdef TARVO_HAVE_UDEV
class TUdevDeviceMonitor : public TDeviceMonitor {
public:
    ~TUdevDeviceMonitor() override
    {
        // The notifier watches a descriptor that the monitor owns, so it must go before the
        // monitor, and the monitor before the udev context.
        FNotifier.reset();
        if (FMonitor)
            udev_monitor_unref(FMonitor);
        if (FUdev)
            udev_unref(FUdev);
    }

    bool Start() override
    {
        if (FMonitor)
            return true;
        FUdev = udev_new();
        if (!FUdev)
            return false;
        // The "udev" source reports a device after the udev rules have run, when its node and
        // access rights are set up; the "kernel" source would report it earlier.
        FMonitor = udev_monitor_new_from_netlink(FUdev, "udev");
        if (!FMonitor)
            return false;
        // The filter has to be in place before receiving is enabled.
        udev_monitor_filter_add_match_subsystem_devtype(FMonitor, "tty", nullptr);
        if (udev_monitor_enable_receiving(FMonitor) < 0)
            return false;
        FNotifier = std::make_unique<QSocketNotifier>(udev_monitor_get_fd(FMonitor), QSocketNotifier::Read);
        QObject::connect(FNotifier.get(), &QSocketNotifier::activated, FNotifier.get(), [this] { Receive(); });
        return true;
    }

private:
    void Receive()
    {
        // One event is taken per activation; if more are waiting, the descriptor stays readable
        // and the notifier fires again.
        udev_device* dev = udev_monitor_receive_device(FMonitor);
        if (!dev)
            return;
        const QString action = QString::fromUtf8(udev_device_get_action(dev));
        const char* sysname = udev_device_get_sysname(dev);
        const QString port = sysname ? QString::fromUtf8(sysname) : QString();
        // The action and the name belong to the device object, so they are copied into strings
        // before it is released.
        udev_device_unref(dev);
        // Only the port kinds a network can use: virtual consoles come and go too.
        static const QRegularExpression kinds(QStringLiteral("^(ttyS|ttyUSB|ttyACM|rfcomm)\\d+$"));
        // "ttyUSB0" passes and "tty1" does not.
        if (!kinds.match(port).hasMatch() || !OnPortEvent)
            return;
        // Other actions, such as "change", are ignored.
        if (action == QLatin1String("add"))
            OnPortEvent(true, port);
        else if (action == QLatin1String("remove"))
            OnPortEvent(false, port);
    }

    udev* FUdev = nullptr;
    udev_monitor* FMonitor = nullptr;
    std::unique_ptr<QSocketNotifier> FNotifier;
};
#endif

class TExtraPortsMonitor : public TDeviceMonitor {
public:
    TExtraPortsMonitor(const QStringList& paths, int periodMs)
        : FPaths(paths)
    {
        FTimer.setInterval(periodMs);
        QObject::connect(&FTimer, &QTimer::timeout, [this] { Look(); });
    }

    bool Start() override
    {
        if (FPaths.isEmpty())
            return false;
        // The present state is taken before the timer starts, so ports that already exist raise no
        // arrival event.
        FSeen.clear();
        for (const QString& path : FPaths)
            FSeen.append(Target(path));
        FTimer.start();
        return true;
    }

private:
    // What the port is now: empty when it is gone; a link, its target.
    static QString Target(const QString& path)
    {
        const QFileInfo info(path);
        if (!info.exists())
            return QString();
        // Returning the target makes a redirected link visible: from "/dev/pts/3" to "/dev/pts/5"
        // the result differs although the path is the same.
        return info.isSymLink() ? info.symLinkTarget() : info.absoluteFilePath();
    }

    void Look()
    {
        for (qsizetype i = 0; i < FPaths.size(); ++i) {
            const QString now = Target(FPaths[i]);
            if (now == FSeen[i])
                continue;
            const QString before = FSeen[i];
            // Stored before anything is told, so one change is reported once. A redirected link
            // has both values filled and gives a removal followed by an arrival; a vanished port
            // gives the removal alone.
            FSeen[i] = now;
            if (!before.isEmpty())
                Tell(false, FPaths[i]);
            if (!now.isEmpty())
                Tell(true, FPaths[i]);
        }
    }

    // Told once the look is over: a handler that waits on the user (the
    // loss message) would hold this timer, and Qt fires no timer again
    // while its own handler runs, so a port back meanwhile went unseen.
    void Tell(bool arrived, const QString& port)
    {
        // FTimer is the context of the queued call, so calls still waiting are dropped when the
        // monitor and its timer are destroyed.
        QMetaObject::invokeMethod(
            &FTimer,
            [this, arrived, port] {
                if (OnPortEvent)
                    OnPortEvent(arrived, port);
            },
            Qt::QueuedConnection);
    }

    QStringList FPaths;
    // Runs parallel to FPaths: entry i holds what Target last gave for path i, empty when it was
    // gone.
    QStringList FSeen;
    QTimer FTimer;
};

// Several monitors as one: the system's and the extra ports'.
class TCombinedDeviceMonitor : public TDeviceMonitor {
public:
    explicit TCombinedDeviceMonitor(std::vector<std::unique_ptr<TDeviceMonitor>> parts)
        : FParts(std::move(parts))
    {
        // The parts look up this object's handler when an event comes, so it may be set after
        // construction. They hold its address, so it must not be moved.
        for (auto& part : FParts)
            part->OnPortEvent = [this](bool arrived, const QString& port) {
                if (OnPortEvent)
                    OnPortEvent(arrived, port);
            };
    }

    bool Start() override
    {
        bool any = false;
        // Start stands on the left of the "or" so that each part is started; the other way round,
        // the first success would skip the rest.
        for (auto& part : FParts)
            any = part->Start() || any;
        return any;
    }

private:
    std::vector<std::unique_ptr<TDeviceMonitor>> FParts;
};

// Each timer step flips the line, so one full on and off cycle lasts twice stepMs, and the first
// flip comes one step after Start.
class TSerialDTRBlinker : public TDTRBlinker {
public:
    TSerialDTRBlinker()
    {
        QObject::connect(&FTimer, &QTimer::timeout, [this] { Step(); });
    }
    bool Start(const QString& portName, int stepMs) override
    {
        // Ends flashing on the former port first, because an open QSerialPort cannot be opened
        // again under another name.
        Stop();
        FPort.setPortName(portName);
        if (!FPort.open(QIODevice::ReadWrite)) {
            Log(QStringLiteral("DTR flashing: cannot open %1 (%2)").arg(portName, FPort.errorString()));
            return false;
        }
        FTimer.start(stepMs);
        return true;
    }
    void Stop() override
    {
        FTimer.stop();
        if (FPort.isOpen())
            FPort.close();
    }
    bool Running() const override { return FTimer.isActive(); }

private:
    void Step()
    {
        // The level flips and the timer goes on even when the line cannot be set, so Running stays
        // true until Stop.
        FLevel = !FLevel;
        // A pseudo-terminal has no DTR line: note it once and go on.
        if (!FPort.setDataTerminalReady(FLevel) && !FWarned) {
            FWarned = true;
            Log(QStringLiteral("DTR flashing: %1 has no DTR line (%2)").arg(FPort.portName(), FPort.errorString()));
        }
    }
    void Log(const QString& text)
    {
        if (OnLog)
            OnLog(text);
        else
            qInfo("%s", qPrintable(text));
    }

    QSerialPort FPort;
    QTimer FTimer;
    bool FLevel = false;
    bool FWarned = false;
};

} // namespace

std::unique_ptr<TDeviceMonitor> CreateExtraPortsMonitor(const QString& list, int periodMs)
{
    return std::make_unique<TExtraPortsMonitor>(ExtraPortPaths(list), periodMs);
}

TCommPortListBackends DefaultCommPortListBackends()
{
    TCommPortListBackends b;
    b.SerialPorts = std::make_shared<TQtSerialPortEnumerator>();
    b.OpenTester = std::make_shared<TQtPortOpenTester>();
    b.UsbSerial = CreateUdevUsbSerialSource();
    b.Pairings = std::make_shared<TBlueZPairingSource>();
    // A factory rather than a finished object: Qt timers belong to the thread that creates them,
    // so the caller picks the thread by where it calls this.
    b.MonitorFactory = [] {
        std::vector<std::unique_ptr<TDeviceMonitor>> parts;
#ifdef TARVO_HAVE_UDEV
        parts.push_back(std::make_unique<TUdevDeviceMonitor>());
#endif
        // The variable is read when the monitor is made, and its paths then stay fixed for that
        // monitor's life. Without udev support this polling part is the only one.
        parts.push_back(CreateExtraPortsMonitor(qEnvironmentVariable(kExtraPortsVariable)));
        return std::unique_ptr<TDeviceMonitor>(new TCombinedDeviceMonitor(std::move(parts)));
    };
    b.BLEFactory = [] { return CreateQtBluetoothLEBackend(); };
    b.DTRBlinker = std::make_unique<TSerialDTRBlinker>();
    return b;
}
