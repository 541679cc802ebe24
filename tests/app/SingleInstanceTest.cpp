#include "app/SingleInstance.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>
#include <cstring>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

class SingleInstanceTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }
    QString Name() const { return dir.filePath(QStringLiteral("instance.sock")); }

    // A later start runs on its own thread while this one serves the first copy.
    TStartInstanceResult StartSecondCopy(int timeoutMs)
    {
        TStartInstanceResult result = TStartInstanceResult::NotChecked;
        std::unique_ptr<QThread> thread(QThread::create([&] {
            TSingleInstance second(Name());
            result = second.Start(timeoutMs);
        }));
        thread->start();
        const QDeadlineTimer deadline(10000);
        while (!thread->isFinished() && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        thread->wait();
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

    EXPECT_EQ(StartSecondCopy(2000), TStartInstanceResult::HandedOver);
    EXPECT_EQ(StartSecondCopy(2000), TStartInstanceResult::HandedOver);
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
    ASSERT_LT(size_t(path.size()), sizeof(addr.sun_path));
    memcpy(addr.sun_path, path.constData(), size_t(path.size()));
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
    ASSERT_TRUE(client.waitForConnected(1000));
    client.write(QByteArray(200, 'x'));
    client.flush();
    const QDeadlineTimer deadline(2000);
    while (client.state() == QLocalSocket::ConnectedState && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        if (client.state() == QLocalSocket::ConnectedState)
            client.waitForDisconnected(10);
    }
    EXPECT_EQ(client.state(), QLocalSocket::UnconnectedState);
    EXPECT_EQ(activations, 0);
}

TEST_F(SingleInstanceTest, UnusableSocketPlaceIsReportedNotMistakenForASecondCopy)
{
    TSingleInstance first(dir.filePath(QStringLiteral("no/such/folder/instance.sock")));
    EXPECT_EQ(first.Start(100), TStartInstanceResult::NotListening);
    EXPECT_FALSE(first.IsListening());
    EXPECT_FALSE(first.LastErrorText().isEmpty());
}

TEST(SingleInstance, DefaultNameIsPerUser)
{
    EXPECT_TRUE(TSingleInstance::DefaultServerName().startsWith(QLatin1String(kSingleInstanceName)));
    EXPECT_TRUE(TSingleInstance::DefaultServerName().endsWith(QString::number(getuid())));
}

} // namespace
