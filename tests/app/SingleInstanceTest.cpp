/*
 * Checks how a starting program finds out whether another copy is already running, hands over to
 * it through a local socket, and what it reports when that fails. The first fixture uses a socket
 * name in a temporary folder and plays both sides of the exchange; the second changes environment
 * variables to test how the default socket name is built. A running first copy answers through its
 * thread's event loop, so a test that expects an answer has to keep processing events while the
 * other side waits.
 */
#include "app/SingleInstance.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>
#include <cstring>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

class SingleInstanceTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }
    QString Name() const { return dir.filePath(QStringLiteral("instance.sock")); }

    // A later start runs on its own thread while this one serves the first copy.
    TStartInstanceResult StartSecondCopy(int timeoutMs, uint trustedUid = ::getuid())
    {
        // Stays at this value if the thread never gets through Start, so such a run cannot pass
        // for a real result.
        TStartInstanceResult result = TStartInstanceResult::NotChecked;
        std::unique_ptr<QThread> thread(QThread::create([&] {
            // Built inside the thread, so that its socket belongs to the thread that uses it.
            TSingleInstance second(Name());
            second.SetTrustedUserId(trustedUid);
            result = second.Start(timeoutMs);
        }));
        thread->start();
        const QDeadlineTimer deadline(30000);
        // The first copy lives on this thread and can answer only while events are processed.
        // Waiting for the thread directly would starve it, and the second copy would run into its
        // timeout.
        while (!thread->isFinished() && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        // The result is written by the other thread and may be read only after this join.
        thread->wait();
        // Delivers what the first copy still has queued, such as the second copy's disconnect,
        // before the caller counts activations.
        QCoreApplication::processEvents();
        return result;
    }

    QTemporaryDir dir;
};

TEST_F(SingleInstanceTest, SecondStartHandsOverToTheFirst)
{
    TSingleInstance first(Name());
    int activations = 0;
    first.OnActivateRequest = [&] { ++activations; };
    ASSERT_EQ(first.Start(500), TStartInstanceResult::FirstInstance);
    EXPECT_TRUE(first.IsListening());

    EXPECT_EQ(StartSecondCopy(10000), TStartInstanceResult::HandedOver);
    EXPECT_EQ(StartSecondCopy(10000), TStartInstanceResult::HandedOver);
    // One activation for each handover: the first copy goes on listening after serving a request.
    EXPECT_EQ(activations, 2);
    EXPECT_TRUE(first.IsListening());
}

TEST_F(SingleInstanceTest, StaleSocketOfACrashedCopyIsTakenOver)
{
    // A bound socket file nobody listens on, as a killed copy leaves it.
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    sockaddr_un addr {};
    addr.sun_family = AF_UNIX;
    const QByteArray path = QFile::encodeName(Name());
    // The address field has a fixed size. Strictly smaller leaves room for the closing zero byte,
    // which the cleared structure already provides.
    ASSERT_LT(size_t(path.size()), sizeof(addr.sun_path));
    memcpy(addr.sun_path, path.constData(), size_t(path.size()));
    // Binding creates the socket file, and closing the descriptor does not delete it. That leaves
    // a name which exists but refuses connections.
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)), 0);
    ::close(fd);
    ASSERT_TRUE(QFile::exists(Name()));

    TSingleInstance next(Name());
    EXPECT_EQ(next.Start(500), TStartInstanceResult::FirstInstance);
    EXPECT_TRUE(next.IsListening());
}

TEST_F(SingleInstanceTest, FirstCopyThatDoesNotAnswerLetsTheSecondStart)
{
    QLocalServer hung; // accepts at socket level, never answers
    ASSERT_TRUE(hung.listen(Name()));
    TSingleInstance second(Name());
    // No events are processed while Start waits, so the connection opens but no reply comes within
    // the 150 ms.
    EXPECT_EQ(second.Start(150), TStartInstanceResult::Unreachable);
    EXPECT_FALSE(second.IsListening()) << "the live name is not taken over";
    EXPECT_FALSE(second.LastErrorText().isEmpty());
}

TEST_F(SingleInstanceTest, ForeignRequestIsRefused)
{
    TSingleInstance first(Name());
    int activations = 0;
    first.OnActivateRequest = [&] { ++activations; };
    ASSERT_EQ(first.Start(500), TStartInstanceResult::FirstInstance);

    QLocalSocket client;
    client.connectToServer(Name());
    ASSERT_TRUE(client.waitForConnected(10000));
    // Bytes that are not a valid request; the first copy should drop the connection without
    // treating them as an activation.
    client.write(QByteArray(200, 'x'));
    client.flush();
    const QDeadlineTimer deadline(20000);
    // Both ends live on this thread, so the loop serves the first copy's events and then gives the
    // client a short time to notice the disconnect.
    while (client.state() == QLocalSocket::ConnectedState && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        // Asked again because the events just processed may already have closed the connection,
        // and waiting on a closed socket is an error in Qt.
        if (client.state() == QLocalSocket::ConnectedState)
            client.waitForDisconnected(10);
    }
    EXPECT_EQ(client.state(), QLocalSocket::UnconnectedState);
    EXPECT_EQ(activations, 0);
}

TEST_F(SingleInstanceTest, UnusableSocketPlaceIsReportedNotMistakenForASecondCopy)
{
    TSingleInstance first(dir.filePath(QStringLiteral("no/such/folder/instance.sock")));
    // The parent folder does not exist, so there is neither a copy to reach nor a place to listen.
    // The result has to differ from HandedOver, or the program would end without a window.
    EXPECT_EQ(first.Start(100), TStartInstanceResult::NotListening);
    EXPECT_FALSE(first.IsListening());
    EXPECT_FALSE(first.LastErrorText().isEmpty());
}

// Another local user stands for us by a trusted user ID that is not ours.
TEST_F(SingleInstanceTest, PeerOfAnotherUserIsNeitherServedNorHandedOver)
{
    TSingleInstance first(Name());
    int activations = 0;
    first.OnActivateRequest = [&] { ++activations; };
    // Trusting the next user ID makes every connection from this process look foreign, so no
    // second account is needed.
    first.SetTrustedUserId(::getuid() + 1);
    ASSERT_EQ(first.Start(500), TStartInstanceResult::FirstInstance);
    // The second copy trusts the real user and accepts the listener; it is the first copy that
    // cuts the connection.
    EXPECT_EQ(StartSecondCopy(1000), TStartInstanceResult::Unreachable) << "a foreign client is cut off";
    EXPECT_EQ(activations, 0);

    // A listener of another user must not make this start end silently.
    TSingleInstance mine(Name());
    // Now the roles are turned: the starting copy distrusts the listener, which runs under the
    // real user ID.
    mine.SetTrustedUserId(::getuid() + 1);
    EXPECT_EQ(mine.Start(1000), TStartInstanceResult::Unreachable);
    EXPECT_TRUE(mine.LastErrorText().contains(QLatin1String("another user"))) << mine.LastErrorText().toStdString();
    EXPECT_EQ(activations, 0);
}

// The default name depends on the environment, which belongs to the whole process. The fixture
// therefore saves three variables and puts them back, so that later tests see what they had
// before.
class SingleInstanceNameTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        savedRuntime = qgetenv("XDG_RUNTIME_DIR");
        savedDisplay = qgetenv("DISPLAY");
        savedWayland = qgetenv("WAYLAND_DISPLAY");
        // A Wayland display takes precedence over DISPLAY in the name, so one inherited from the
        // desktop would spoil the expected results.
        qunsetenv("WAYLAND_DISPLAY");
        qputenv("DISPLAY", ":7");
    }
    void TearDown() override
    {
        Restore("XDG_RUNTIME_DIR", savedRuntime);
        Restore("DISPLAY", savedDisplay);
        Restore("WAYLAND_DISPLAY", savedWayland);
    }
    static void Restore(const char* name, const QByteArray& value)
    {
        // A null array means the variable was not set, while an empty one means it was set to
        // nothing; the two are restored differently.
        if (value.isNull())
            qunsetenv(name);
        else
            qputenv(name, value);
    }
    QString Folder(const char* name, QFile::Permissions mode)
    {
        const QString f = dir.filePath(QLatin1String(name));
        EXPECT_TRUE(QDir().mkpath(f));
        // Set explicitly because the mode of a newly made folder also depends on the process's
        // umask.
        EXPECT_TRUE(QFile::setPermissions(f, mode));
        return f;
    }
    static mode_t ModeOf(const QString& path)
    {
        struct stat st {};
        // lstat looks at a link itself instead of its target. The mask removes the file type, and
        // 0 stands for a path that cannot be read.
        return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode & 07777 : 0;
    }

    QTemporaryDir dir;
    QByteArray savedRuntime, savedDisplay, savedWayland;
};

TEST_F(SingleInstanceNameTest, NameLivesInThePrivateRuntimeFolderPerUserAndDisplay)
{
    const QString runtime = Folder("run", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime));
    const QString name = TSingleInstance::DefaultServerName();
    // The display :7 contributes just 7. A colon inside the value becomes an underscore, so
    // host:1.0 gives host_1.0 below.
    EXPECT_EQ(name, QStringLiteral("%1/%2-%3-7").arg(runtime, QLatin1String(kSingleInstanceName)).arg(::getuid()));
    qputenv("DISPLAY", "host:1.0");
    EXPECT_EQ(TSingleInstance::DefaultServerName(),
              QStringLiteral("%1/%2-%3-host_1.0").arg(runtime, QLatin1String(kSingleInstanceName)).arg(::getuid()));
    qputenv("WAYLAND_DISPLAY", "wayland-0");
    EXPECT_TRUE(TSingleInstance::DefaultServerName().endsWith(QLatin1String("-wayland-0")));

    TSingleInstance first(name);
    ASSERT_EQ(first.Start(500), TStartInstanceResult::FirstInstance);
    // Starting to listen must not have loosened the folder's mode.
    EXPECT_EQ(ModeOf(runtime), 0700u);
}

TEST_F(SingleInstanceNameTest, RuntimeFolderOpenToOthersOrALinkIsRefused)
{
    const QString open = Folder("open", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadOther
                                            | QFile::WriteOther | QFile::ExeOther);
    const QString link = dir.filePath(QStringLiteral("link"));
    // The link's target is itself private, so a refusal can come only from its being a link.
    ASSERT_TRUE(QFile::link(Folder("target", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner), link));
    for (const QString& folder : { open, link }) {
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(folder));
        QString error;
        EXPECT_TRUE(TSingleInstance::DefaultServerName(&error).isEmpty()) << folder.toStdString();
        EXPECT_FALSE(error.isEmpty());
        // A refused folder gives an empty name, and starting with that name must end in an error
        // and not listen somewhere else.
        TSingleInstance instance(TSingleInstance::DefaultServerName());
        EXPECT_EQ(instance.Start(100), TStartInstanceResult::NotListening);
        EXPECT_FALSE(instance.LastErrorText().isEmpty());
    }
}

TEST_F(SingleInstanceNameTest, WithoutRuntimeFolderOneOfOurOwnIsMade)
{
    qunsetenv("XDG_RUNTIME_DIR");
    const QString name = TSingleInstance::DefaultServerName();
    ASSERT_FALSE(name.isEmpty());
    const QString folder = QFileInfo(name).absolutePath();
    EXPECT_NE(folder, QDir(QDir::tempPath()).absolutePath()) << "never a shared folder";
    // The folder made as a replacement has to be as closed to others as a proper runtime folder.
    EXPECT_EQ(ModeOf(folder), 0700u);
}

} // namespace
