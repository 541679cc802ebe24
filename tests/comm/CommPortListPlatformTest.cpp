// The system's own sources on whatever machine runs the tests: they must
// answer sensibly with or without udev, BlueZ, a system bus or USB devices.
#include "comm/CommPortListHolder.h"

#include "FakeBluetoothLEBackend.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

namespace {

// An empty file standing for a port.
bool MakePortFile(const QString& path)
{
    // Only the file's existence matters to the callers. QFile closes itself when f goes out of
    // scope, so no handle stays open; the result tells whether the file could be created.
    QFile f(path);
    return f.open(QIODevice::WriteOnly);
}

TEST(CommPortListPlatform, UdevSourceListsTtyNodesOrReportsItsAbsence)
{
    const std::unique_ptr<TUsbSerialSource> source = CreateUdevUsbSerialSource();
    QList<TUsbSerialNode> nodes;
    // The two answers are compared with each other, not with true: a machine without udev passes
    // as long as both say no.
    EXPECT_EQ(source->Enumerate(nodes), source->Available());
    // No minimum count is demanded, because a machine may have no USB serial device at all. Then
    // the loop body does not run.
    for (const TUsbSerialNode& n : nodes)
        EXPECT_FALSE(n.ttyName.isEmpty());
}

TEST(CommPortListPlatform, ExtraPortsAreExistingAbsolutePathsOnce)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString line = dir.filePath(QStringLiteral("demo-line"));
    QFile f(line);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    const QString missing = dir.filePath(QStringLiteral("gone"));
    // The colon-separated text holds five pieces: the real file, an empty one, a relative path, an
    // absolute path that does not exist, and the real file again. Just the first may come back, so
    // empty, relative, missing and repeated pieces each have to be dropped.
    const QList<TSerialPortEntry> entries
        = ExtraSerialPortEntries(line + QStringLiteral("::relative/tty:") + missing + QLatin1Char(':') + line);
    ASSERT_EQ(entries.size(), 1);
    EXPECT_EQ(entries[0].PortName, line);
    EXPECT_EQ(entries[0].DeviceName, line);
    EXPECT_TRUE(ExtraSerialPortEntries(QString()).isEmpty());
}

TEST(CommPortListPlatform, AnExtraPortMayDeclareTheModemItStandsFor)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString line = dir.filePath(QStringLiteral("modem-line"));
    ASSERT_TRUE(MakePortFile(line));
    // The part after the equals sign must end up in DeclaredModem and not in the path, otherwise
    // the existence check would look for a file called "modem-line=tqm719".
    const QList<TSerialPortEntry> entries = ExtraSerialPortEntries(line + QStringLiteral("=tqm719"));
    ASSERT_EQ(entries.size(), 1);
    EXPECT_EQ(entries[0].PortName, line);
    EXPECT_EQ(entries[0].DeclaredModem, QStringLiteral("tqm719"));
    // ExtraPortPaths has to cut off the declaration before it compares paths: here the same file
    // comes once with "=tqm719" and once without, and counts as one.
    EXPECT_EQ(ExtraPortPaths(line + QStringLiteral("=tqm719:relative:") + line), QStringList{line});

    // A name with both expectations empty declares nothing and must be refused by both lookups.
    struct Case {
        const char* name;
        const char* row;    // the USB row's name, empty: none
        const char* btName; // the declared Bluetooth pairing's name, empty: none
    };
    // Letter case does not matter, and "tqm719" without a number stands for the TQM719-2 row. Text
    // after "@" replaces the pairing's name, so "TQM719-BT@TQM719-BT Lab 2" gives "TQM719-BT Lab
    // 2". "Headset" or nothing after the "@" is refused, and so is a longer word such as
    // "tqm719-btx".
    const Case cases[] = {
        {"tqm719", "TQM719-2", ""}, {"TQM719", "TQM719-2", ""}, {"tqm719-0", "TQM719-0", ""}, {"Tqm719-4", "TQM719-4", ""},
        {"zepla-1", "ZEPLA-1", ""}, {"tqm719-bt", "", "TQM719-BT"}, {"TQM719-BT@TQM719-BT Lab 2", "", "TQM719-BT Lab 2"},
        {"tqm719-bt@Headset", "", ""}, {"tqm719-bt@", "", ""}, {"tqm719-btx", "", ""}, {"qmd-118", "", ""}, {"", "", ""},
        {"modem", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QString btName;
        // The expected result follows from the expected name: an empty btName means the call must
        // return false and, by the next check, leave the name empty.
        EXPECT_EQ(DeclaredClassicBTPairing(QString::fromLatin1(c.name), btName), *c.btName != '\0');
        EXPECT_EQ(btName, QString::fromLatin1(c.btName));
        const int row = DeclaredModemTableRow(QString::fromLatin1(c.name));
        // Bluetooth declarations come here too: they have a pairing name but no USB row. The loop
        // must go on to the next case, since -1 cannot index the table below.
        if (*c.row == '\0') {
            EXPECT_EQ(row, -1);
            continue;
        }
        ASSERT_GE(row, 0);
        EXPECT_EQ(ZorRowNamePrefix(ZorModemTable[size_t(row)]), QString::fromLatin1(c.row));
        EXPECT_TRUE(ZorModemTable[size_t(row)].ZorUSBModem);
    }
    EXPECT_TRUE(DeclarableModemNames().contains(QStringLiteral("tqm719-bt")));
    EXPECT_TRUE(DeclarableModemNames().contains(QStringLiteral("tqm719-2")));
}

// The system reports nothing about a link to a pseudo-terminal: the watch
// sees it go, come back, and point at a new terminal (removed, then arrived).
TEST(CommPortListPlatform, ExtraPortsAreWatched)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString a = dir.filePath(QStringLiteral("pty-a"));
    const QString b = dir.filePath(QStringLiteral("pty-b"));
    ASSERT_TRUE(MakePortFile(a));
    ASSERT_TRUE(MakePortFile(b));
    const QString link = dir.filePath(QStringLiteral("line"));
    ASSERT_TRUE(QFile::link(a, link));
    // The declaration after the equals sign belongs to the setting only; the events checked below
    // carry the bare link path.
    const std::unique_ptr<TDeviceMonitor> monitor = CreateExtraPortsMonitor(link + QStringLiteral("=tqm719"), 20);
    QStringList events;
    monitor->OnPortEvent = [&](bool arrived, const QString& port) { events << (arrived ? QStringLiteral("+") : QStringLiteral("-")) + port; };
    ASSERT_TRUE(monitor->Start());
    // A monitor without any path refuses to start.
    EXPECT_FALSE(CreateExtraPortsMonitor(QString())->Start()) << "nothing to watch";

    ASSERT_TRUE(QFile::remove(link));
    ASSERT_TRUE(WaitUntil([&] { return events.size() == 1; }, 5000));
    EXPECT_EQ(events, QStringList{QStringLiteral("-") + link});
    ASSERT_TRUE(QFile::link(a, link));
    ASSERT_TRUE(WaitUntil([&] { return events.size() == 2; }, 5000));
    EXPECT_EQ(events.last(), QStringLiteral("+") + link);
    // Started again at once: the link now points at another terminal.
    ASSERT_TRUE(QFile::remove(link));
    ASSERT_TRUE(QFile::link(b, link));
    // Nothing waits between the removal and the new link, so the watch may never see the link
    // missing. It has to notice the changed target and still report both steps, which takes the
    // count from 2 to 4.
    ASSERT_TRUE(WaitUntil([&] { return events.size() == 4; }, 5000));
    EXPECT_EQ(events.mid(2), (QStringList{QStringLiteral("-") + link, QStringLiteral("+") + link}));
    // A link whose terminal went (the simulator was killed) counts as gone.
    ASSERT_TRUE(QFile::remove(b));
    // The link itself still exists here but leads nowhere, so the watch must look at the target
    // and not just at the link.
    ASSERT_TRUE(WaitUntil([&] { return events.size() == 5; }, 5000));
    EXPECT_EQ(events.last(), QStringLiteral("-") + link);
}

// A removal's handler that waits on the user (the loss message, its own
// event loop) does not stop the watch: the port's return is told meanwhile.
TEST(CommPortListPlatform, TheWatchGoesOnWhileAHandlerWaits)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString a = dir.filePath(QStringLiteral("pty-a"));
    ASSERT_TRUE(MakePortFile(a));
    const QString link = dir.filePath(QStringLiteral("line"));
    ASSERT_TRUE(QFile::link(a, link));
    const std::unique_ptr<TDeviceMonitor> monitor = CreateExtraPortsMonitor(link, 20);
    QStringList events;
    bool backWhileWaiting = false;
    monitor->OnPortEvent = [&](bool arrived, const QString& port) {
        events << (arrived ? QStringLiteral("+") : QStringLiteral("-")) + port;
        // The arrival is reported by a second call while the first one still waits below. It must
        // return at once and not link and wait again.
        if (arrived)
            return;
        // The port comes back only inside the removal's handler, so its arrival can be seen there
        // only if the watch goes on during the call.
        EXPECT_TRUE(QFile::link(a, link));
        backWhileWaiting = WaitUntil([&] { return events.size() == 2; }, 5000);
    };
    ASSERT_TRUE(monitor->Start());
    ASSERT_TRUE(QFile::remove(link));
    // The outer limit is longer than the handler's own 5000, so a late arrival still gets
    // recorded, and backWhileWaiting then tells whether it came during the handler or after it.
    ASSERT_TRUE(WaitUntil([&] { return events.size() == 2; }, 10000)) << events.join(QLatin1Char(' ')).toStdString();
    EXPECT_TRUE(backWhileWaiting);
    EXPECT_EQ(events, (QStringList {QStringLiteral("-") + link, QStringLiteral("+") + link}));
}

TEST(CommPortListPlatform, DefaultBackendsScanWithoutHardware)
{
    TCommunicationPortList list;
    int ends = 0;
    list.OnEndUpdateCommList = [&](TObject*) { ++ends; };
    ASSERT_TRUE(list.CreateComportListAndRefreshUSBModemToListWithThread());
    // The wait is on the progress flag and not on the end event, because a machine without ports
    // fires no end event.
    ASSERT_TRUE(WaitUntil([&] { return !list.IsRefreshUpdateProgress(); }, 20000));
    for (int i = 0; i < list.ComportListItems()->Count(); ++i) {
        const TCommunicationPortListItem* item = list.ComportListItems()->GetItem(i);
        EXPECT_FALSE(item->ComportNev().isEmpty());
        EXPECT_FALSE(item->Caption().isEmpty());
    }
    EXPECT_EQ(ends, list.ComportListItems()->Count() > 0 ? 1 : 0);
}

// A pseudo-terminal has no DTR line: flashing goes on and says so once.
TEST(CommPortListPlatform, DTRFlashingOnAPseudoTerminalFailsHarmlessly)
{
    // O_NOCTTY keeps the terminal from becoming the test process's controlling terminal. The
    // master stays open until the end, as the other side depends on it, and grantpt and unlockpt
    // must both succeed before that side can be opened.
    const int master = posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master, 0);
    ASSERT_EQ(grantpt(master), 0);
    ASSERT_EQ(unlockpt(master), 0);
    const QString slave = QString::fromLocal8Bit(ptsname(master));

    TCommPortListBackends backends = DefaultCommPortListBackends();
    // The blinker belongs to backends, which therefore has to stay in scope as long as this
    // reference is used.
    TDTRBlinker& blinker = *backends.DTRBlinker;
    QStringList logs;
    blinker.OnLog = [&](const QString& t) { logs << t; };
    ASSERT_TRUE(blinker.Start(slave, 5));
    EXPECT_TRUE(WaitUntil([&] { return !logs.isEmpty(); }));
    // Further flashing steps get time to run, so that a message repeated at each step would show
    // up in the count below.
    DrainEvents(40);
    EXPECT_TRUE(blinker.Running());
    EXPECT_EQ(logs.size(), 1);
    EXPECT_TRUE(logs.value(0).contains("no DTR line"));
    blinker.Stop();
    EXPECT_FALSE(blinker.Running());
    // A port that cannot be opened fails at Start, unlike one that opens but lacks the line.
    EXPECT_FALSE(blinker.Start(QStringLiteral("/dev/does-not-exist"), 5));
    ::close(master);
}

} // namespace
