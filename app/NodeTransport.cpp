/*
 * Links the node window to the communication engine of its network: opening and closing the port,
 * passing on settings, and handling a port that disappears. Wire routes the engine's events to the
 * handlers here, which update the window's status panels and dialogs. A lost port can be reported
 * by the engine (TerminatedError) or from outside (PortGone), in either order; both lead to the
 * modem-error state. FModemError records that state, so the user is told once, and Connect ends it
 * when the port is open again.
 */
#include "app/NodeTransport.h"

#include "app/NodeNetworkSettingsHolder.h"
#include "comm/ComEngine.h"
#include "hart/BaseHARTNetwork.h"

// Remembers the engine as well as the network, so that Engine can still reach it to close it when
// the network no longer supplies one.
void TNodeTransport::SetNetwork(TBaseHARTNetwork* network)
{
    FNetwork = network;
    FEngine = network ? network->ComEngine() : nullptr;
}

// The network's current engine takes precedence over the remembered one, so callers should ask
// here each time instead of keeping the pointer.
TComEngine* TNodeTransport::Engine() const
{
    if (FNetwork && FNetwork->ComEngine())
        return FNetwork->ComEngine();
    return FEngine.data();
}

bool TNodeTransport::PollingInProgress() const
{
    return FNetwork && FNetwork->PollingStateIsProgress();
}

void TNodeTransport::Wire()
{
    TComEngine* engine = Engine();
    // Once per transport: a handler replaced while the transport calls it would
    // free the running call (the network wraps ours the same way).
    if (!engine || FWiredOn == engine)
        return;
    FWiredOn = engine;
    // The handlers stay in the engine and may outlive this object. Each checks the weak pointer
    // before touching this, so a late event after destruction is dropped.
    std::weak_ptr<int> alive = FAlive;
    engine->OnStateChanged = [this, alive](TObject*, const QString& text) {
        if (!alive.expired())
            StateChanged(text);
    };
    engine->OnMessage = [this, alive](TObject*, const QString& text) {
        if (!alive.expired())
            Message(text);
    };
    engine->OnStartConnecting = [this, alive](TObject*) {
        if (!alive.expired())
            StartConnecting();
    };
    engine->OnConnectingEnd = [this, alive](TObject*, bool ok) {
        if (!alive.expired())
            ConnectingEnd(ok);
    };
    // The engine is captured separately because this cannot be used once the object is gone; the
    // handler then still closes the engine after a fatal error.
    engine->OnComEngineTerminatedError = [this, alive, engine = QPointer<TComEngine>(engine)](TObject*, const QString& text,
                                                                                            int32_t code) {
        if (!alive.expired())
            TerminatedError(text, code);
        else if (engine)
            engine->Close();
    };
}

void TNodeTransport::Release()
{
    TComEngine* engine = Engine();
    if (!engine)
        return;
    // The handlers are cleared before Close, so closing cannot send events back into a window that
    // is being let go.
    engine->OnReceived = nullptr;
    engine->OnStateChanged = nullptr;
    engine->OnMessage = nullptr;
    engine->OnError = nullptr;
    engine->OnErrorByDataSend = nullptr;
    engine->OnComStateChanged = nullptr;
    engine->OnComEngineTerminatedError = nullptr;
    engine->OnStartConnecting = nullptr;
    engine->OnConnectingEnd = nullptr;
    engine->OnDisconnected = nullptr;
    engine->Close();
}

void TNodeTransport::OpenIfNeeded()
{
    TComEngine* engine = Engine();
    if (!engine || PollingInProgress() || engine->Connected())
        return;
    // Wiring comes before Open so that the events of this connection attempt already reach the
    // window.
    Wire();
    engine->Open(true);
}

void TNodeTransport::Connect()
{
    OpenIfNeeded();
    TComEngine* engine = Engine();
    // A port still gone leaves the window as the loss left it: only an open port ends that state.
    if (!engine || engine->Connected())
        LeaveModemError();
    // Reads the state after the attempt. While polling runs, OpenIfNeeded does not try to open the
    // port, so no failure message is shown then either.
    if (engine && engine->Connected())
        FWindow.ShowConnected(true);
    else if (engine && !PollingInProgress())
        FWindow.Ask(mk_Warning, CouldNotOpenText(), mb_Ok, mb_None);
}

QString TNodeTransport::CouldNotOpenText() const
{
    QString text = QString::fromLatin1(kCouldNotOpenPortText);
    const TComEngine* engine = Engine();
    // With a known reason the text gains a blank line and the port, for example "COM3: " followed
    // by the reason; without one the general text stands alone.
    if (const QString reason = engine ? engine->LastOpenErrorText() : QString(); !reason.isEmpty())
        text += QStringLiteral("\r\n\r\n") + engine->Port() + QStringLiteral(": ") + reason;
    return text;
}

// Refuses while polling runs or the network is not idle, and returns false with the port and the
// window's state unchanged.
bool TNodeTransport::Disconnect()
{
    if (PollingInProgress() || (FNetwork && FNetwork->GetSystemStatus() != sys_stat_IDLE)) {
        FWindow.Ask(mk_Warning, tr("You can not disconnect because the polling is progressing now!"), mb_Ok, mb_None);
        return false;
    }
    TComEngine* engine = Engine();
    // Must be read before Close, after which an engine that was open could no longer be told from
    // one that was already closed.
    const bool wasOpen = engine && engine->Connected();
    if (engine)
        engine->Close();
    FWindow.ShowConnected(false);
    // Closing an open port says so itself; a port that is gone stays said.
    if (!wasOpen && FPortGone)
        FWindow.SetStatusPanel(0, PortRemovedText());
    return true;
}

// Passes values to the engine without opening or closing it; Reopen is a separate step. The port
// comes from the argument, not from the settings' own SelectedComPort.
void TNodeTransport::ApplySettings(const TNodeNetworkSettingsHolder& settings, const QString& port)
{
    TComEngine* engine = Engine();
    if (!engine)
        return;
    const TCommunicationMode mode = settings.SelectedCommunicationMode();
    // Serial USB and TQM721VexloConnect both take the last branch, the serial port.
    engine->SetComMode(mode == tComMode_Bluetooth ? tComM_BluetoothBLE
                           : mode == tComMode_ModBusOverCHub ? tComM_CentraHUBModBUSOverHART
                                                             : tComM_SerialPort);
    engine->SetPort(port);
    engine->SetWaitTimeout(settings.CycleTime());
    engine->SetGapTime(settings.GapTime());
    engine->SetCHModbusSettings(settings.ModBusSettings());
}

// wasConnected is the state the caller saw before its change: a port that was closed then stays
// closed. After an attempt the window shows the real result, whether or not a message was asked
// for.
void TNodeTransport::Reopen(bool wasConnected, bool sayWhenClosed)
{
    TComEngine* engine = Engine();
    if (!engine || !wasConnected)
        return;
    Wire();
    engine->Open(true);
    if (sayWhenClosed && !engine->Connected())
        FWindow.Ask(mk_Information, tr("Error! Unable to open com port!"), mb_Ok, mb_None);
    FWindow.ShowConnected(engine->Connected());
}

void TNodeTransport::EnterModemError()
{
    if (FNetwork)
        FNetwork->TerminatedInProgressProcess();
    // Set before Close, so a loss reported during closing finds the state already entered and does
    // not announce it again.
    FModemError = true;
    FWindow.ShowModemError(true);
    if (TComEngine* engine = Engine())
        engine->Close();
}

void TNodeTransport::LeaveModemError()
{
    // Without this check each successful Connect would send ShowModemError(false) to a window that
    // was not in the error state.
    if (!FModemError)
        return;
    FModemError = false;
    FWindow.ShowModemError(false);
}

QString TNodeTransport::PortRemovedText() const
{
    const TComEngine* engine = Engine();
    return tr("Port removed: %1").arg(engine ? engine->Port() : QString());
}

void TNodeTransport::PortGone()
{
    // The transport's own failure may have said it already (the port was open).
    const bool said = FModemError;
    // Stays set until PortBack, so a Disconnect in between can put the removal text back in panel
    // 0.
    FPortGone = true;
    if (said) {
        EnterModemError();
    } else {
        EndForLostPort(TComEngine::kPortTerminatedText);
        const TComEngine* engine = Engine();
        FWindow.NodeLog(tr("The communication port %1 disappeared or no longer exists!").arg(engine ? engine->Port() : QString()),
                        LogClass_ERR);
    }
    // Comes after the branches because EndForLostPort blanks panels 0 to 2, which would wipe this
    // text.
    FWindow.SetStatusPanel(0, PortRemovedText());
    if (!said)
        SayLoss();
}

void TNodeTransport::PortBack()
{
    // Only the flag and the status text change. The modem-error state remains until Connect finds
    // the port open.
    FPortGone = false;
    const TComEngine* engine = Engine();
    if (engine && !engine->Connected())
        FWindow.SetStatusPanel(0, tr("Port arrived: %1").arg(engine->Port()));
}

void TNodeTransport::StateChanged(const QString& text)
{
    FWindow.SetStatusPanel(1, text);
}

void TNodeTransport::Message(const QString& text)
{
    FWindow.SetStatusPanel(0, text);
    if (FSystemLog)
        FSystemLog(QStringLiteral("SYS"), text);
}

void TNodeTransport::StartConnecting()
{
    FWindow.Dialogs().ShowConnecting(true);
}

void TNodeTransport::ConnectingEnd(bool connected)
{
    // A failed attempt only closes the connecting dialog here; the messages about it come from
    // Connect or Reopen.
    if (connected)
        FWindow.ShowConnected(true);
    FWindow.Dialogs().ShowConnecting(false);
}

void TNodeTransport::TerminatedError(const QString& errorStr, int32_t code)
{
    // Errors with other codes are ignored here; only the code for a terminated port starts the
    // loss handling.
    if (code != TComEngine::kPortTerminatedCode)
        return;
    // The port list may have said the loss first: it is said once.
    const bool said = FModemError;
    EndForLostPort(errorStr);
    if (!said)
        SayLoss();
}

void TNodeTransport::SayLoss()
{
    FWindow.Ask(mk_Error, QString::fromLatin1(kPortDisappearedText), mb_Ok, mb_None);
    // Then the trend windows, whose samples the user may still want: a port
    // back while the message stood has taken nothing from them.
    if (FModemError)
        FWindow.CloseTrendWindowsOfLostPort();
}

void TNodeTransport::EndForLostPort(const QString& errorStr)
{
    for (int panel = 0; panel < 3; ++panel)
        FWindow.SetStatusPanel(panel, QString());
    // Every running activity ends first, so nothing asks the user about a port that is gone.
    FWindow.Dialogs().EndRunningDialogs();
    // The network's events are off while its work is aborted, so those notices do not reach the
    // window. The lambda holds errorStr by reference and must therefore run before this function
    // returns.
    FWindow.WithNetworkEventsOff([this, &errorStr] {
        if (FNetwork) {
            FNetwork->TerminatedInProgressProcess(QStringLiteral("the communication port was lost."));
            FNetwork->TransportLost(errorStr);
        }
    });
    // Enabling comes before EnterModemError, so the error display is applied last and is not
    // overridden by it.
    FWindow.EnableWindow();
    EnterModemError();
}
