// The serial library locks a port with a file in the system's lock folder.
// Under a file-size limit (or on a full disk) that file cannot be written and
// the library calls it a permission error: the user, who may open the port,
// must not be told to join the 'dialout' group.
#include "comm/ComPort.h"
#include "comm/CommPortListPlatform.h"
#include "sim/HartMultidrop.h"

#include "LineTestSupport.h"

#include <QDir>
#include <QFileInfo>

#include <cerrno>
#include <cstring>

#include <sys/resource.h>

namespace {

// `ulimit -f 0` for the test's own process, lifted again at its end (the test
// program ignores SIGXFSZ, so a write past it fails with EFBIG).
class TNoFileGrowth {
public:
    TNoFileGrowth()
    {
        FOk = ::getrlimit(RLIMIT_FSIZE, &FOld) == 0;
        rlimit none = FOld;
        none.rlim_cur = 0;
        FOk = FOk && ::setrlimit(RLIMIT_FSIZE, &none) == 0;
    }
    ~TNoFileGrowth()
    {
        if (FOk)
            ::setrlimit(RLIMIT_FSIZE, &FOld);
    }
    bool Ok() const { return FOk; }

private:
    rlimit FOld {};
    bool FOk = false;
};

bool SystemLocksSerialPorts()
{
    for (const char* folder : { "/var/lock", "/run/lock" }) {
        const QFileInfo info(QString::fromLatin1(folder));
        if (info.isDir() && info.isWritable())
            return true;
    }
    return false;
}

class PortLockFile : public LineFixture {
protected:
    void SetUp() override
    {
        auto hart = std::make_shared<sim::HartMultidrop>();
        hart->AddDevice(sim::DeviceKind::Hart5, 0);
        ASSERT_NO_FATAL_FAILURE(StartLine(hart));
        if (!SystemLocksSerialPorts())
            GTEST_SKIP() << "no writable lock folder: the serial library takes no lock file here";
    }
};

TEST_F(PortLockFile, AnUnwritableLockFileIsNoMissingRight)
{
    ASSERT_TRUE(PortDeviceAccessible(SlavePath()));
    const TCommPortListBackends backends = DefaultCommPortListBackends();
    ASSERT_TRUE(backends.OpenTester);
    ASSERT_EQ(backends.OpenTester->Test(SlavePath(), nullptr), TPortOpenTestResult::Free) << "the port opens without a limit";

    TPortOpenTestResult tested = TPortOpenTestResult::Free;
    bool opened = true;
    QString text, why;
    {
        const TNoFileGrowth limit;
        ASSERT_TRUE(limit.Ok());
        tested = backends.OpenTester->Test(SlavePath(), &why);
        TComPort port(nullptr);
        port.SetPort(SlavePath());
        opened = port.Open();
        text = port.LastOpenErrorText();
        port.Close();
    }
    // The lock could not be taken: the port cannot be used, and the port list says why.
    EXPECT_EQ(tested, TPortOpenTestResult::LockUnwritable);
    EXPECT_EQ(why, QStringLiteral("its lock file cannot be written (%1)").arg(QString::fromLocal8Bit(std::strerror(EFBIG))));
    EXPECT_FALSE(opened);
    EXPECT_FALSE(text.contains(QStringLiteral("dialout"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("lock file"))) << text.toStdString();

    EXPECT_FALSE(PortDeviceAccessible(QDir::temp().filePath(QStringLiteral("no-such-port-here"))));
}

} // namespace
