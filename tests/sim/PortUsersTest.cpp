// The line's port towards the programs that open it. A program makes the port
// exclusive (Qt's serial port does), sets its own line settings and may leave
// bytes unread; a killed one cannot undo any of it. A pseudo-terminal never
// takes parity on, so a program that set odd parity leaves only the odd flag
// behind, and the next program's request for odd parity then changes nothing
// and is refused (EINVAL): it cannot open the port. As a real port after its
// last close, the line's port is free, empty and in the line's own settings
// again once its last user is gone, and never while a user remains.
#include "SimTestLink.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <sys/ioctl.h>
#include <sys/wait.h>

using namespace simtest;
using namespace std::chrono_literals;

namespace {

struct PortState {
    bool opened = false;
    int exclusive = -1; // 1 exclusive, 0 not, -1 unknown
    bool oddFlag = false;
    speed_t speed = B0;
    int waiting = -1; // bytes a reader would get at once
};

// What a program opening the port now finds, before it sets anything.
PortState StateOf(const std::string& path)
{
    PortState s;
    const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (fd < 0)
        return s;
    s.opened = true;
    int on = 0;
    if (::ioctl(fd, TIOCGEXCL, &on) == 0)
        s.exclusive = on;
    termios t{};
    if (::tcgetattr(fd, &t) == 0) {
        s.oddFlag = (t.c_cflag & PARODD) != 0;
        s.speed = ::cfgetospeed(&t);
    }
    ::ioctl(fd, FIONREAD, &s.waiting);
    ::close(fd);
    return s;
}

// The settings the program asks its port for: raw, 8O1 at 1200 baud.
bool SetProgramSettings(int fd)
{
    termios t{};
    if (::tcgetattr(fd, &t) != 0)
        return false;
    ::cfmakeraw(&t);
    t.c_cflag |= CLOCAL | CREAD | PARENB | PARODD;
    ::cfsetispeed(&t, B1200);
    ::cfsetospeed(&t, B1200);
    return ::tcsetattr(fd, TCSANOW, &t) == 0;
}

struct UserActions {
    bool exclusive = false;   // makes the port exclusive
    bool ownSettings = false; // the program's line settings
    bool unreadReply = false; // asks the device and never reads the reply
};

// A program that opened the port and was then killed: it never closed the
// port itself, the kernel did. Only plain system calls run in the child.
class KilledUser {
public:
    KilledUser(const std::string& path, const UserActions& a)
    {
        int ready[2];
        if (::pipe(ready) != 0)
            return;
        const Bytes request = Request({0}, 0);
        m_child = ::fork();
        if (m_child == 0) {
            const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
            bool ok = fd >= 0;
            if (a.exclusive)
                ok = ok && ::ioctl(fd, TIOCEXCL) == 0;
            if (a.ownSettings)
                ok = ok && SetProgramSettings(fd);
            if (a.unreadReply)
                ok = ok && ::write(fd, request.data(), request.size()) == static_cast<ssize_t>(request.size());
            const char c = ok ? '1' : '0';
            [[maybe_unused]] const auto n = ::write(ready[1], &c, 1);
            for (;;)
                ::pause();
        }
        ::close(ready[1]);
        char c = 0;
        m_ready = m_child > 0 && ::read(ready[0], &c, 1) == 1 && c == '1';
        ::close(ready[0]);
    }
    ~KilledUser() { Kill(); }
    bool Ready() const { return m_ready; }
    void Kill()
    {
        if (m_child <= 0)
            return;
        ::kill(m_child, SIGKILL);
        ::waitpid(m_child, nullptr, 0);
        m_child = -1;
    }

private:
    pid_t m_child = -1;
    bool m_ready = false;
};

struct UsersCase {
    const char* name;
    UserActions actions;
    bool otherUserOpen; // another program has the port open when the first one dies
};

class PortUsers : public LineFixture {
protected:
    void SetUp() override
    {
        hart->AddDevice(sim::DeviceKind::Hart5, 0);
        StartLine();
        port.reset(); // only the users of each case hold the port
        ASSERT_TRUE(WaitFor([&] { return line.PortCloseChecks() >= 1; }));
    }
    // Runs `close` and waits until the line has looked at its port after it.
    bool AfterClose(const std::function<void()>& close)
    {
        const size_t before = line.PortCloseChecks();
        close();
        return WaitFor([&] { return line.PortCloseChecks() > before; });
    }
};

class PortAfterKilledUser : public PortUsers, public ::testing::WithParamInterface<UsersCase> {};

TEST_P(PortAfterKilledUser, IsTheLinesOwnAgainOnlyWithoutUsers)
{
    const UsersCase& c = GetParam();
    const std::string path = line.SlavePath();
    std::unique_ptr<Port> other;
    if (c.otherUserOpen) {
        other = std::make_unique<Port>(path);
        ASSERT_TRUE(other->Ok());
    }
    KilledUser user(path, c.actions);
    ASSERT_TRUE(user.Ready()) << "the user could not set the port up";
    if (c.actions.unreadReply) {
        ASSERT_TRUE(line.WaitForRequests(1, 10000));
        ASSERT_TRUE(line.WaitUntilIdle(10000));
    }
    ASSERT_TRUE(AfterClose([&] { user.Kill(); }));
    if (other) {
        // Nothing is taken from a user that remains.
        if (c.actions.exclusive) {
            int on = 0;
            ASSERT_EQ(::ioctl(other->Fd(), TIOCGEXCL, &on), 0);
            EXPECT_EQ(on, 1);
        }
        if (c.actions.ownSettings) {
            termios t{};
            ASSERT_EQ(::tcgetattr(other->Fd(), &t), 0);
            EXPECT_NE(t.c_cflag & PARODD, 0u);
        }
        ASSERT_TRUE(AfterClose([&] { other.reset(); }));
    }
    const PortState s = StateOf(path);
    ASSERT_TRUE(s.opened);
    EXPECT_EQ(s.exclusive, 0) << "the port stays exclusive without a user";
    EXPECT_FALSE(s.oddFlag) << "the killed program's settings stay";
    EXPECT_EQ(s.speed, speed_t(B1200));
    EXPECT_EQ(s.waiting, 0) << "a reply nobody read waits for the next program";
    // The next program opens it, sets its line up and talks to the device.
    Port next(path);
    ASSERT_TRUE(next.Ok());
    EXPECT_TRUE(SetProgramSettings(next.Fd())) << std::strerror(errno);
    const Reply r = next.Transact(Request({0}, 0));
    EXPECT_TRUE(r.found);
    EXPECT_EQ(r.noiseBefore, 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Users, PortAfterKilledUser,
    ::testing::Values(UsersCase{"ExclusiveOnlyUser", {true, false, false}, false},
                      UsersCase{"ExclusiveWithAnotherUser", {true, false, false}, true},
                      UsersCase{"OwnSettingsOnlyUser", {false, true, false}, false},
                      UsersCase{"OwnSettingsWithAnotherUser", {false, true, false}, true},
                      UsersCase{"UnreadReplyOnlyUser", {false, false, true}, false},
                      UsersCase{"EverythingOnlyUser", {true, true, true}, false}),
    [](const ::testing::TestParamInfo<UsersCase>& info) { return std::string(info.param.name); });

// Another user coming and going (root passes the exclusive check) takes
// nothing from the program that holds the port.
TEST_F(PortUsers, AUserComingAndGoingLeavesTheHolderItsMode)
{
    Port holder(line.SlavePath());
    ASSERT_TRUE(holder.Ok());
    ASSERT_EQ(::ioctl(holder.Fd(), TIOCEXCL), 0);
    auto passing = std::make_unique<Port>(line.SlavePath());
    ASSERT_TRUE(passing->Ok());
    ASSERT_TRUE(AfterClose([&] { passing.reset(); }));
    int on = 0;
    ASSERT_EQ(::ioctl(holder.Fd(), TIOCGEXCL, &on), 0);
    EXPECT_EQ(on, 1);
    EXPECT_TRUE(holder.Transact(Request({0}, 0)).found);
}

} // namespace
