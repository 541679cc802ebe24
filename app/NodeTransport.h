#pragma once
// The node window's transport: opens and closes its port, follows the
// transport's events into the status bar and the logs, and holds the
// modem-error state a lost port leaves (the window greys out until the user
// connects again). The window keeps the wait dialog and the actions.
#include "app/NodeWindowSide.h"
#include "app/SystemLogRows.h"

#include <QCoreApplication>
#include <QPointer>
#include <QString>

#include <cstdint>
#include <memory>

class TBaseHARTNetwork;
class TComEngine;
class TNodeNetworkSettingsHolder;

class TNodeTransport {
    Q_DECLARE_TR_FUNCTIONS(TNodeTransport)

public:
    static constexpr const char* kCouldNotOpenPortText = "Could not open port!\r\nCheck the settings and the port!";
    static constexpr const char* kPortDisappearedText
        = "The communication port disappeared or no longer exists!\r\nCheck the Modem and / or the communication port!";

    explicit TNodeTransport(INodeWindowSide& window) : FWindow(window) {}

    // The network and the transport it carries (kept even once detached).
    void SetNetwork(TBaseHARTNetwork* network);
    TComEngine* Engine() const;
    // The program's system log, which gets the transport's messages too.
    void SetSystemLog(TSystemLogSink sink) { FSystemLog = std::move(sink); }
    // Takes the transport's events, once per transport.
    void Wire();
    // The window is going: the transport's events go and the port closes.
    void Release();

    // Opens the port unless it is open or polling holds it.
    void OpenIfNeeded();
    // The user's Connect: leaves the modem-error state and opens the port;
    // warns when it stays closed.
    void Connect();
    // The warning that the port stayed closed, with the system's reason when it gave one.
    QString CouldNotOpenText() const;
    // The user's Disconnect; refused (with a warning) while the network works. True when closed.
    bool Disconnect();

    // The node's settings changed: the transport takes the chosen port, mode and times.
    void ApplySettings(const TNodeNetworkSettingsHolder& settings, const QString& port);
    // Opens the port again when it was open before the settings dialog; `sayWhenClosed`:
    // a port that stays closed is said.
    void Reopen(bool wasConnected, bool sayWhenClosed);

    bool ModemError() const { return FModemError; }
    void EnterModemError();
    void LeaveModemError();
    // The port list says the port went: the window greys out and the status
    // bar says so. A loss not yet said (the port was closed, the node idle) is
    // said as the transport's own is: every activity ends, a log row, the message.
    void PortGone();
    // The port is there again: the status bar says so unless the port is open.
    void PortBack();

    // The transport's events.
    void StateChanged(const QString& text);
    void Message(const QString& text);
    void StartConnecting();
    void ConnectingEnd(bool connected);
    // The port vanished (code -1): every activity ends, the window greys out and says why.
    void TerminatedError(const QString& errorStr, int32_t code);

private:
    bool PollingInProgress() const;
    // What every loss of the port does before it is said: the status bar's
    // texts of the line go, every activity and its dialogs end, the window greys out.
    void EndForLostPort(const QString& errorStr);
    QString PortRemovedText() const;
    // The message that the port went, then the trend windows it leaves.
    void SayLoss();

    INodeWindowSide& FWindow;
    QPointer<TBaseHARTNetwork> FNetwork;
    QPointer<TComEngine> FEngine;
    const TComEngine* FWiredOn = nullptr; // compared only
    TSystemLogSink FSystemLog;
    bool FModemError = false;
    // The port list said the port went and has not said it came back.
    bool FPortGone = false;
    // The transport's handlers check it: nothing reaches a part that is gone.
    std::shared_ptr<int> FAlive = std::make_shared<int>(0);
};
