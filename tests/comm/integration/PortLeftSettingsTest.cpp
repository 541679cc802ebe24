// A port whose line settings an earlier program left behind (killed while it
// held the line) opens, and the open sets every setting the line needs: odd
// parity with parity enable, 8 bits, 1 stop bit, no flow control, raw, 1200
// baud. On a pseudo-terminal the odd flag without parity enable is what a
// killed program leaves, and the open's request for odd parity is then no
// change at all (refused as EINVAL) unless the open deals with it.
#include "comm/ComEngine.h"
#include "sim/HartMultidrop.h"
#include "sim/SimLine.h"

#include "LineTestSupport.h"
#include "common/PythonRunner.h"

#include <QProcess>

#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

namespace {

struct LeftCase {
    const char* name;
    tcflag_t cflagOn, cflagOff, lflagOn, iflagOn, oflagOn;
    speed_t speed;
};

class PortLeftSettings : public LineFixture, public ::testing::WithParamInterface<LeftCase> {
protected:
    void SetUp() override
    {
        auto hart = std::make_shared<sim::HartMultidrop>();
        hart->AddDevice(sim::DeviceKind::Hart5, 0);
        ASSERT_NO_FATAL_FAILURE(StartLine(hart));
        // Held open here while the engine opens: the line cannot tidy up
        // behind it, as behind a program just killed.
        left = ::open(line->SlavePath().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
        ASSERT_GE(left, 0);
    }
    void TearDown() override
    {
        engine.Close();
        if (left >= 0)
            ::close(left);
    }
    termios Now() const
    {
        termios t {};
        EXPECT_EQ(::tcgetattr(left, &t), 0);
        return t;
    }
    int left = -1;
};

TEST_P(PortLeftSettings, OpensAndSetsEveryLineSetting)
{
    const LeftCase& c = GetParam();
    termios t = Now();
    t.c_cflag = (t.c_cflag | c.cflagOn) & ~c.cflagOff;
    t.c_lflag |= c.lflagOn;
    t.c_iflag |= c.iflagOn;
    t.c_oflag |= c.oflagOn;
    ::cfsetispeed(&t, c.speed);
    ::cfsetospeed(&t, c.speed);
    ASSERT_EQ(::tcsetattr(left, TCSANOW, &t), 0);
    ASSERT_NE(Now().c_cflag & PARODD, 0u) << "the state a killed program leaves";

    engine.SetComMode(tComM_SerialPort);
    engine.SetPort(SlavePath());
    engine.SetWaitTimeout(10000);
    ASSERT_NO_FATAL_FAILURE(OpenEngine());
    const termios now = Now();
    EXPECT_NE(now.c_cflag & PARODD, 0u) << "odd parity";
    EXPECT_EQ(now.c_cflag & CSIZE, tcflag_t(CS8));
    EXPECT_EQ(now.c_cflag & (CSTOPB | CRTSCTS), 0u) << "1 stop bit, no hardware flow control";
    EXPECT_NE(now.c_cflag & CREAD, 0u);
    EXPECT_EQ(now.c_lflag & (ICANON | ECHO | ISIG | IEXTEN), 0u) << "raw";
    EXPECT_EQ(now.c_iflag & (IXON | IXOFF | ICRNL | INLCR | ISTRIP), 0u) << "no software flow control, bytes as they are";
    EXPECT_EQ(now.c_oflag & OPOST, 0u);
    EXPECT_EQ(::cfgetospeed(&now), speed_t(B1200));
    // And the line works.
    ASSERT_TRUE(SendCommand0());
    ASSERT_TRUE(RunUntil([&] { return !received.empty(); }));
}

// Killed while it held the line: the line keeps what the program set, as the
// pseudo-terminal took it (the odd flag without parity enable); a close would
// have put back what it found. The next start asks for exactly that again.
TEST_F(PortLeftSettings, TheNextStartAfterAKilledOneOpensTheLine)
{
    engine.SetComMode(tComM_SerialPort);
    engine.SetPort(SlavePath());
    engine.SetWaitTimeout(10000);
    ASSERT_NO_FATAL_FAILURE(OpenEngine());
    const termios killedAt = Now();
    EXPECT_NE(killedAt.c_cflag & PARODD, 0u);
    engine.Close();
    ASSERT_EQ(::tcsetattr(left, TCSANOW, &killedAt), 0);
    log.Clear_Log();
    ASSERT_NO_FATAL_FAILURE(OpenEngine());
    EXPECT_TRUE(Rows({ "ERR" }).isEmpty()) << Rows().join(QLatin1Char('\n')).toStdString();
    EXPECT_NE(Now().c_cflag & PARODD, 0u);
    ASSERT_TRUE(SendCommand0());
    ASSERT_TRUE(RunUntil([&] { return !received.empty(); }));
}

// A real process holds the line at 8O1, as this program sets it, and is
// killed (SIGKILL, no close of its own): the next start opens the line.
TEST_F(PortLeftSettings, AStartAfterAProgramKilledWhileItHeldTheLine)
{
    ::close(left);
    left = -1;
    const QString script = QStringLiteral(R"(
import os, sys, termios, time
fd = os.open(sys.argv[1], os.O_RDWR | os.O_NOCTTY | os.O_NONBLOCK)
a = termios.tcgetattr(fd)
a[0] = 0; a[1] = 0; a[3] = 0
a[2] = (a[2] & ~(termios.CSIZE | termios.CSTOPB | termios.CRTSCTS)) | termios.CS8 | termios.PARENB | termios.PARODD | termios.CREAD | termios.CLOCAL
a[4] = a[5] = termios.B1200
termios.tcsetattr(fd, termios.TCSANOW, a)
print("held", flush=True)
time.sleep(600)
)");
    QProcess holder;
    holder.start(testsupport::PythonExecutable(), { QStringLiteral("-c"), script, SlavePath() });
    ASSERT_TRUE(holder.waitForStarted(30000));
    ASSERT_TRUE(holder.waitForReadyRead(30000)) << holder.readAllStandardError().toStdString();
    ASSERT_TRUE(holder.readAllStandardOutput().startsWith("held")) << holder.readAllStandardError().toStdString();
    ASSERT_EQ(::kill(pid_t(holder.processId()), SIGKILL), 0);
    ASSERT_TRUE(holder.waitForFinished(30000));

    engine.SetComMode(tComM_SerialPort);
    engine.SetPort(SlavePath());
    engine.SetWaitTimeout(10000);
    ASSERT_NO_FATAL_FAILURE(OpenEngine());
    EXPECT_TRUE(Rows({ "ERR" }).isEmpty()) << Rows().join(QLatin1Char('\n')).toStdString();
    ASSERT_TRUE(SendCommand0());
    ASSERT_TRUE(RunUntil([&] { return !received.empty(); }));
}

INSTANTIATE_TEST_SUITE_P(
    Left, PortLeftSettings,
    ::testing::Values(
        // What a program killed while it held the line at 8O1 leaves on a pseudo-terminal.
        LeftCase { "OddFlagWithoutParityEnable", PARODD, PARENB, 0, 0, 0, B1200 },
        LeftCase { "EverythingElseToo", PARODD | CSTOPB | CRTSCTS | CS7, PARENB | CS8, ICANON | ECHO | ISIG | IEXTEN,
                   IXON | IXOFF | ICRNL, OPOST | ONLCR, B9600 }),
    [](const ::testing::TestParamInfo<LeftCase>& info) { return std::string(info.param.name); });

} // namespace
