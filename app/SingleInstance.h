#pragma once
// One running copy of the program per user. The first copy listens on a local
// socket; a second copy asks it to come to the front and ends. A second copy
// that cannot reach the first (it hangs, or the socket is unusable) starts
// normally after the user has been told.
#include <QObject>
#include <QString>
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

    // The per-user socket name (user ID appended so users do not meet).
    static QString DefaultServerName();

    // handOverTimeoutMs bounds the wait for the first copy's answer.
    TStartInstanceResult Start(int handOverTimeoutMs = 2000);
    bool IsListening() const;
    QString ServerName() const { return FServerName; }
    QString LastErrorText() const { return FLastErrorText; }

    // Raised in the first copy when a later copy asks it to come to the front.
    std::function<void()> OnActivateRequest;

private:
    bool TryHandOver(int timeoutMs, bool& reachedServer);
    bool Listen();
    void HandleNewConnection();

    QString FServerName;
    QString FLastErrorText;
    std::unique_ptr<QLocalServer> FServer;
};
