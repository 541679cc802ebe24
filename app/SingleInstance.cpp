/*
 * Makes a later start of the program wake the running copy over a local socket. Start first tries
 * to hand over: an answered request ends the matter, a server that was reached but gave no proper
 * answer keeps the name, and only when no connection is made does Listen claim it. The listening
 * side works from the event loop, answers a correct request line and then calls OnActivateRequest.
 * Both sides compare the peer's user id with their own before any request or answer passes.
 */
#include "app/SingleInstance.h"

#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QRegularExpression>

#include <cerrno>
#include <cstring>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
const QByteArray kActivateRequest = "ACTIVATE\n";
const QByteArray kActivateAnswer = "OK\n";

QString SystemError()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}
} // namespace

TSingleInstance::TSingleInstance(QString serverName, QObject* parent)
    : QObject(parent)
    , FServerName(std::move(serverName))
    , FTrustedUserId(::getuid())
{
    // Called only for its error text, which explains why there is no name; Start then returns
    // NotListening.
    if (FServerName.isEmpty())
        PrivateRuntimeFolder(&FLastErrorText);
}

TSingleInstance::~TSingleInstance() = default;

QString TSingleInstance::PrivateRuntimeFolder(QString* error)
{
    auto fail = [error](const QString& text) {
        if (error)
            *error = text;
        return QString();
    };
    QString folder = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (folder.isEmpty()) {
        folder = QDir(QDir::tempPath()).filePath(QStringLiteral("tarvo2-runtime-%1").arg(::getuid()));
        // A folder left by an earlier start is reused, so EEXIST is no failure; the checks below
        // decide whether it will do.
        if (::mkdir(QFile::encodeName(folder).constData(), S_IRWXU) != 0 && errno != EEXIST)
            return fail(QStringLiteral("Cannot create %1: %2").arg(folder, SystemError()));
    }
    // lstat: a link planted by someone else is refused, not followed.
    struct stat st {};
    if (::lstat(QFile::encodeName(folder).constData(), &st) != 0)
        return fail(QStringLiteral("Cannot use %1: %2").arg(folder, SystemError()));
    // Any group or other permission bit is refused: 0700 passes, 0750 does not.
    if (!S_ISDIR(st.st_mode) || st.st_uid != ::getuid() || (st.st_mode & (S_IRWXG | S_IRWXO)) != 0)
        return fail(QStringLiteral("%1 is not a folder of this user closed to others (mode 0700)").arg(folder));
    return folder;
}

QString TSingleInstance::DisplayNamePart()
{
    QString display = qEnvironmentVariable("WAYLAND_DISPLAY");
    if (display.isEmpty())
        display = qEnvironmentVariable("DISPLAY");
    if (display.isEmpty())
        return QStringLiteral("nodisplay");
    static const QRegularExpression unsafe(QStringLiteral("[^A-Za-z0-9._-]"));
    // ":0" becomes "_0" and then "0", while "wayland-0" stays as it is. A slash is replaced too,
    // so the result is one file name and not a path. The cut to 40 characters helps to keep within
    // the short length limit of socket paths.
    display.replace(unsafe, QStringLiteral("_"));
    while (display.startsWith(QLatin1Char('_')) || display.startsWith(QLatin1Char('.')))
        display.remove(0, 1);
    return display.isEmpty() ? QStringLiteral("nodisplay") : display.left(40);
}

QString TSingleInstance::DefaultServerName(QString* error)
{
    const QString folder = PrivateRuntimeFolder(error);
    if (folder.isEmpty())
        return QString();
    return QDir(folder).filePath(
        QStringLiteral("%1-%2-%3").arg(QLatin1String(kSingleInstanceName)).arg(::getuid()).arg(DisplayNamePart()));
}

// The id comes from the kernel's record of the connection, not from anything the peer sends. On
// failure uid is left unchanged.
bool TSingleInstance::PeerUserId(qintptr socketDescriptor, uint& uid)
{
    ucred cred {};
    socklen_t size = sizeof(cred);
    if (socketDescriptor < 0 || ::getsockopt(int(socketDescriptor), SOL_SOCKET, SO_PEERCRED, &cred, &size) != 0)
        return false;
    uid = cred.uid;
    return true;
}

bool TSingleInstance::IsListening() const
{
    return FServer && FServer->isListening();
}

TStartInstanceResult TSingleInstance::Start(int handOverTimeoutMs)
{
    if (FServerName.isEmpty())
        return TStartInstanceResult::NotListening; // FLastErrorText says why
    bool reachedServer = false;
    if (TryHandOver(handOverTimeoutMs, reachedServer))
        return TStartInstanceResult::HandedOver;
    if (reachedServer)
        return TStartInstanceResult::Unreachable; // the name is alive: never steal it
    return Listen() ? TStartInstanceResult::FirstInstance : TStartInstanceResult::NotListening;
}

// Blocks the caller. The timeout applies to each wait separately, so the whole exchange can take
// several times timeoutMs. reachedServer tells Start whether a false result means a free name or
// one in use.
bool TSingleInstance::TryHandOver(int timeoutMs, bool& reachedServer)
{
    QLocalSocket socket;
    socket.connectToServer(FServerName);
    if (!socket.waitForConnected(timeoutMs))
        return false;
    reachedServer = true;
    uint peer = 0;
    if (!PeerUserId(socket.socketDescriptor(), peer) || peer != FTrustedUserId) {
        // Not our own copy: it must neither silence this start nor learn of it.
        FLastErrorText = QStringLiteral("The single-instance socket %1 is held by another user.").arg(FServerName);
        return false;
    }
    socket.write(kActivateRequest);
    if (!socket.waitForBytesWritten(timeoutMs)) {
        FLastErrorText = socket.errorString();
        return false;
    }
    QByteArray answer;
    // The answer may arrive in pieces, so reading goes on until a newline is in.
    while (!answer.contains('\n')) {
        if (!socket.waitForReadyRead(timeoutMs)) {
            FLastErrorText = QStringLiteral("The running copy did not answer.");
            return false;
        }
        answer += socket.readAll();
    }
    // The whole reply must match; extra bytes after "OK" and its newline count as no hand-over.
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
    // One signal can stand for several waiting connections, so the queue is emptied each time.
    while (QLocalSocket* socket = FServer->nextPendingConnection()) {
        // The server owns its sockets and would otherwise keep closed ones until it is destroyed
        // itself.
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        uint peer = 0;
        if (!PeerUserId(socket->socketDescriptor(), peer) || peer != FTrustedUserId) {
            socket->disconnectFromServer(); // another user never brings our window up
            continue;
        }
        connect(socket, &QLocalSocket::readyRead, socket, [this, socket] {
            // readyRead can come before the line is complete. The request is 9 bytes with its
            // newline, so up to 9 bytes without one means wait, and more means the peer is cut
            // off.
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
            // Pushes the answer out before the callback runs, as the other copy is waiting against
            // a timeout and the callback may take long.
            socket->flush();
            if (OnActivateRequest)
                OnActivateRequest();
        });
    }
}
