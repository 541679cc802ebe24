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

TEST(CommPortListPlatform, UdevSourceListsTtyNodesOrReportsItsAbsence)
{
    const std::unique_ptr<TUsbSerialSource> source = CreateUdevUsbSerialSource();
    QList<TUsbSerialNode> nodes;
    EXPECT_EQ(source->Enumerate(nodes), source->Available());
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
    const QList<TSerialPortEntry> entries
        = ExtraSerialPortEntries(line + QStringLiteral("::relative/tty:") + missing + QLatin1Char(':') + line);
    ASSERT_EQ(entries.size(), 1);
    EXPECT_EQ(entries[0].PortName, line);
    EXPECT_EQ(entries[0].DeviceName, line);
    EXPECT_TRUE(ExtraSerialPortEntries(QString()).isEmpty());
}

TEST(CommPortListPlatform, DefaultBackendsScanWithoutHardware)
{
    TCommunicationPortList list;
    int ends = 0;
    list.OnEndUpdateCommList = [&](TObject*) { ++ends; };
    ASSERT_TRUE(list.CreateComportListAndRefreshUSBModemToListWithThread());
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
    const int master = posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master, 0);
    ASSERT_EQ(grantpt(master), 0);
    ASSERT_EQ(unlockpt(master), 0);
    const QString slave = QString::fromLocal8Bit(ptsname(master));

    TCommPortListBackends backends = DefaultCommPortListBackends();
    TDTRBlinker& blinker = *backends.DTRBlinker;
    QStringList logs;
    blinker.OnLog = [&](const QString& t) { logs << t; };
    ASSERT_TRUE(blinker.Start(slave, 5));
    EXPECT_TRUE(WaitUntil([&] { return !logs.isEmpty(); }, 1000));
    DrainEvents(40);
    EXPECT_TRUE(blinker.Running());
    EXPECT_EQ(logs.size(), 1);
    EXPECT_TRUE(logs.value(0).contains("no DTR line"));
    blinker.Stop();
    EXPECT_FALSE(blinker.Running());
    EXPECT_FALSE(blinker.Start(QStringLiteral("/dev/does-not-exist"), 5));
    ::close(master);
}

} // namespace
