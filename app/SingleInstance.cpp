#include "app/SingleInstance.h"

#include <QLocalServer>
#include <QLocalSocket>
#include <unistd.h>

namespace {
const QByteArray kActivateRequest = "ACTIVATE\n";
const QByteArray kActivateAnswer = "OK\n";
}

TSingleInstance::TSingleInstance(QString serverName, QObject* parent)
    : QObject(parent)
    , FServerName(std::move(serverName))
{
}

TSingleInstance::~TSingleInstance() = default;

QString TSingleInstance::DefaultServerName()
{
    return QStringLiteral("%1-%2").arg(QLatin1String(kSingleInstanceName)).arg(getuid());
}

bool TSingleInstance::IsListening() const
{
    return FServer && FServer->isListening();
}

TStartInstanceResult TSingleInstance::Start(int handOverTimeoutMs)
{
    bool reachedServer = false;
    if (TryHandOver(handOverTimeoutMs, reachedServer))
        return TStartInstanceResult::HandedOver;
    if (reachedServer)
        return TStartInstanceResult::Unreachable; // the name is alive: never steal it
    return Listen() ? TStartInstanceResult::FirstInstance : TStartInstanceResult::NotListening;
}

bool TSingleInstance::TryHandOver(int timeoutMs, bool& reachedServer)
{
    QLocalSocket socket;
    socket.connectToServer(FServerName);
    if (!socket.waitForConnected(timeoutMs))
        return false;
    reachedServer = true;
    socket.write(kActivateRequest);
    if (!socket.waitForBytesWritten(timeoutMs)) {
        FLastErrorText = socket.errorString();
        return false;
    }
    QByteArray answer;
    while (!answer.contains('\n')) {
        if (!socket.waitForReadyRead(timeoutMs)) {
            FLastErrorText = QStringLiteral("The running copy did not answer.");
            return false;
        }
        answer += socket.readAll();
    }
    return answer == kActivateAnswer;
}

bool TSingleInstance::Listen()
{
    FServer = std::make_unique<QLocalServer>();
    FServer->setSocketOptions(QLocalServer::UserAccessOption);
    if (!FServer->listen(FServerName)) {
        // Nobody answered on the name, so a socket file left by a crashed copy is stale.
        QLocalServer::removeServer(FServerName);
        if (!FServer->listen(FServerName)) {
            FLastErrorText = FServer->errorString();
            FServer.reset();
            return false;
        }
    }
    connect(FServer.get(), &QLocalServer::newConnection, this, [this] { HandleNewConnection(); });
    return true;
}

void TSingleInstance::HandleNewConnection()
{
    while (QLocalSocket* socket = FServer->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, socket, [this, socket] {
            if (!socket->canReadLine()) {
                if (socket->bytesAvailable() > kActivateRequest.size())
                    socket->disconnectFromServer(); // not one of ours
                return;
            }
            if (socket->readLine(64) != kActivateRequest) {
                socket->disconnectFromServer();
                return;
            }
            socket->write(kActivateAnswer);
            socket->flush();
            if (OnActivateRequest)
                OnActivateRequest();
        });
    }
}
