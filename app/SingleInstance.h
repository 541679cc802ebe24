#pragma once
// One running copy of the program per user and display. The first copy listens
// on a local socket in the user's private runtime folder (mode 0700, so no other
// user can take the name first); a second copy asks it to come to the front and
// ends. Both ends check that the peer runs as the same user. A second copy that
// cannot reach the first (it hangs, the socket is unusable or belongs to someone
// else) starts normally after the user has been told.
#include <QObject>
#include <QString>
#include <QtGlobal>
#include <functional>
#include <memory>

class QLocalServer;

inline constexpr const char* kSingleInstanceName = "OneCopyTR2Tessamount";

enum class TStartInstanceResult {
    FirstInstance,   // we listen now; OnActivateRequest reports later starts
    HandedOver,      // another copy runs and was asked to come to the front
    Unreachable,     // another copy seems to run but did not answer; start anyway
    NotChecked,      // the single-instance mode is off in the settings
    NotListening,    // nobody else runs, but we could not listen (LastErrorText)
};

class TSingleInstance : public QObject {
public:
    explicit TSingleInstance(QString serverName = DefaultServerName(), QObject* parent = nullptr);
    ~TSingleInstance() override;

    // The socket's full path: "<runtime folder>/OneCopyTR2Tessamount-<uid>-<display>";
    // empty when there is no private runtime folder (then error says why).
    static QString DefaultServerName() { return DefaultServerName(nullptr); }
    static QString DefaultServerName(QString* error);
    // $XDG_RUNTIME_DIR, else a folder of our own in the temp folder; it must be a
    // real folder (no link), owned by us and closed to everyone else (created 0700).
    static QString PrivateRuntimeFolder(QString* error = nullptr);
    // The display the program shows on, as a name part ("0", "wayland-0").
    static QString DisplayNamePart();
    // The user ID of the process at the other end of a connected local socket.
    static bool PeerUserId(qintptr socketDescriptor, uint& uid);

    // Only peers running as this user are served and handed over to; tests
    // stand for another local user by changing it.
    void SetTrustedUserId(uint uid) { FTrustedUserId = uid; }

    // handOverTimeoutMs bounds the wait for the first copy's answer.
    TStartInstanceResult Start(int handOverTimeoutMs = 2000);
    bool IsListening() const;
    QString LastErrorText() const { return FLastErrorText; }

    // Raised in the first copy when a later copy asks it to come to the front.
    std::function<void()> OnActivateRequest;

private:
    bool TryHandOver(int timeoutMs, bool& reachedServer);
    bool Listen();
    void HandleNewConnection();

    QString FServerName;
    QString FLastErrorText;
    uint FTrustedUserId;
    std::unique_ptr<QLocalServer> FServer;
};
