/*
 * Wraps a model's echo window for the device side, deciding when its requests may run and telling
 * the user when they may not. CreateModelEchoMapDevWindow builds the window and binds its buttons
 * to the operations in ops; the wrapper's constructor hooks the window's events. A refresh asked
 * for on a busy network is remembered in FRefreshPending instead of being refused. The window's
 * OnRefreshEnabledSet(true) is taken as the sign that the network is free again: it reports
 * refused values of the last write, queues the follow-up of a sensor read and starts the waiting
 * refresh.
 */
#include "echomap/EchoMapDevWindow.h"

#include "core/MessageService.h"
#include "echomap/KR610EchoListMapWForm.h"
#include "tables/EchoInfoStorageHolderComp.h"
#include "windows/HARTGenericPrgRules.h"

#include <QCoreApplication>
#include <QLabel>
#include <QTimer>

#include <utility>

namespace {
QString TrEchoMapDevWindow(const char* s) { return QCoreApplication::translate("TEchoMapDevWindow", s); }
} // namespace

// The window must not be null, as the body uses it at once. Either callback may be empty: without
// networkState the network counts as idle, and without readFirmware the first show reads nothing.
TEchoMapDevWindow::TEchoMapDevWindow(std::unique_ptr<TP350EchoListMapWForm> window,
                                     std::function<TEchoRequestRefusal()> networkState,
                                     std::function<bool()> readFirmware)
    : FWindow(std::move(window))
    , FNetworkState(std::move(networkState))
    , FReadFirmware(std::move(readFirmware))
{
    FWindow->OnRefreshStart = [this](QObject*) { RefreshRequested(); };
    FWindow->OnWinClosedEvent = [this](QObject*) {
        if (OnWinClosedEvent)
            OnWinClosedEvent(nullptr);
    };
    FWindow->OnWinShowEvent = [this](QObject*) {
        if (OnWinShowEvent)
            OnWinShowEvent(nullptr);
    };
    FWindow->OnFirstStartEvent = [this](QObject*) {
        // The first read asked for while the network is busy (the firmware
        // read runs) would be lost on the disabled Refresh: it waits instead.
        const TEchoInfoStorageHolder* h = FWindow->EchoInfoStorageHolder();
        // Waits only if the window would really have read by itself: the first-start refresh is on
        // and the echo map exists but is still empty.
        if (!FWindow->Action_Refresh->isEnabled() && FWindow->EnabledRefreshAtFirstStart() && h && h->EchoMap()
            && h->EchoMap()->Count() == 0)
            WaitForTheNetwork();
    };
    FWindow->OnRefreshEnabledSet = [this](bool on) {
        if (!on)
            return;
        TellWriteRefusals();
        // The exchange empties the member, so the follow-up runs once. It is queued with the
        // window as context, which drops it if the window is gone by then; a refresh started below
        // therefore goes first.
        if (std::function<void()> then = std::exchange(FAfterSensorRead, {}))
            QTimer::singleShot(0, FWindow.get(), then);
        // The network is free again: a waiting refresh runs now.
        if (FRefreshPending) {
            // Cleared before the request, because RefreshRequested sets it again if the network
            // turns out to be busy after all.
            FRefreshPending = false;
            FWindow->NoEchoSignalMsgInfoLabel->hide();
            RefreshRequested();
        }
    };
}

// The handlers capture this object, so they are removed before the members go; otherwise an event
// fired while the window is being destroyed would run on a half-destroyed wrapper.
TEchoMapDevWindow::~TEchoMapDevWindow()
{
    FWindow->OnRefreshStart = nullptr;
    FWindow->OnWinClosedEvent = nullptr;
    FWindow->OnWinShowEvent = nullptr;
    FWindow->OnRefreshEnabledSet = nullptr;
    FWindow->OnFirstStartEvent = nullptr;
}

void TEchoMapDevWindow::Show()
{
    // The node window shows the "Loading progress..." notice while it makes
    // the window; the window itself adds none.
    const bool first = FFirstShow;
    // Cleared before the firmware read starts, so showing the window again does not repeat the
    // read.
    FFirstShow = false;
    if (FWindow->isMinimized())
        FWindow->showNormal();
    FWindow->show();
    FWindow->raise();
    FWindow->activateWindow();
    // The window's own first read follows the show (queued), so it finds the
    // firmware read running and waits for it.
    if (first && FReadFirmware)
        FReadFirmware();
}

int TEchoMapDevWindow::ShowModal()
{
    // Does not block: mrOk comes back at once while the window stays open, so the result says
    // nothing about what the user did.
    Show();
    return mrOk;
}

void TEchoMapDevWindow::Close() { FWindow->close(); }

bool TEchoMapDevWindow::Showing() const { return FWindow->isVisible(); }

void TEchoMapDevWindow::SetCaption(const QString& caption) { FWindow->setWindowTitle(caption); }

void TEchoMapDevWindow::SetRefreshEnabled(bool on) { FWindow->SetRefreshEnabled(on); }

void TEchoMapDevWindow::RefreshRequested()
{
    // Only a busy network passes by itself and is worth waiting for; the other refusals need the
    // user and are shown as a warning.
    const TEchoRequestRefusal why = FNetworkState ? FNetworkState() : TEchoRequestRefusal::None;
    if (why == TEchoRequestRefusal::NetworkBusy) {
        WaitForTheNetwork();
        return;
    }
    if (why != TEchoRequestRefusal::None) {
        ShowMessage(FWindow.get(), mk_Warning, EchoRequestRefusalText(why));
        return;
    }
    if (OnRefreshGombEvent)
        OnRefreshGombEvent(nullptr);
}

// Call it once the write is under way. The callbacks are kept until the run ends, when
// TellWriteRefusals asks them for the outcome; a later call replaces them.
void TEchoMapDevWindow::InfoWriteStarted(std::function<QStringList()> refusals, std::function<bool()> undone,
                                         std::function<void()> markRefusals)
{
    FInfoWriteRunning = true;
    FLastRunRefusals = std::move(refusals);
    FLastRunWriteUndone = std::move(undone);
    FMarkRunRefusals = std::move(markRefusals);
}

void TEchoMapDevWindow::TellWriteRefusals()
{
    // The flag is taken even if there is no callback to ask, so one write is reported at most once
    // and later enabling of Refresh stays silent.
    if (!std::exchange(FInfoWriteRunning, false) || !FLastRunRefusals)
        return;
    const QStringList lines = FLastRunRefusals();
    if (lines.isEmpty())
        return;
    if (FMarkRunRefusals)
        FMarkRunRefusals();
    // After the run, so the device's write mode closed before anything waits for a click.
    const QString text = PrgRefusedValuesText(lines, FLastRunWriteUndone && FLastRunWriteUndone());
    QTimer::singleShot(0, FWindow.get(), [window = QPointer<TP350EchoListMapWForm>(FWindow.get()), text] {
        if (window)
            ShowMessage(window, mk_Warning, text);
    });
}

std::function<void(uint8_t)> TEchoMapDevWindow::UserSecurityLevelSink() const
{
    // Captures a guarded pointer to the window instead of this object, so the caller may keep the
    // function after both are gone; it then does nothing.
    return [window = QPointer<TP350EchoListMapWForm>(FWindow.get())](uint8_t level) {
        if (window)
            window->SetUserSecurityLevel(level);
    };
}

void TEchoMapDevWindow::WaitForTheNetwork()
{
    // Not lost: it runs as soon as the network is idle, and the window says so.
    FRefreshPending = true;
    FWindow->NoEchoSignalMsgInfoLabel->setText(TrEchoMapDevWindow("The network is busy, the echo data will be read as soon as it is free..."));
    FWindow->NoEchoSignalMsgInfoLabel->show();
}

void TEchoMapDevWindow::ReportRequest(bool started, TEchoRequestRefusal whyNot, const QString& aDetail)
{
    // Silent also when there is no reason to give, since the text for None is empty.
    if (started || whyNot == TEchoRequestRefusal::None)
        return;
    const QString text = EchoRequestRefusalText(whyNot);
    ShowMessage(FWindow.get(), mk_Warning, aDetail.isEmpty() ? text : text + QStringLiteral("\r\n") + aDetail);
}

std::unique_ptr<TEchoMapDevWindow> CreateModelEchoMapDevWindow(const TModelEchoWindowOps& ops)
{
    std::unique_ptr<TP350EchoListMapWForm> w;
    // Both kinds are held as the base type, so the set-up below is the same for either model.
    if (ops.KR610)
        w = std::make_unique<TKR610EchoListMapWForm>();
    else
        w = std::make_unique<TP350EchoListMapWForm>();
    w->SetUserSecurityLevel(ops.UserSecurityLevel);
    // The node's window saves echo data itself and offers no load.
    w->SetEnabledSelfFileSaveLoadMethods(true);
    w->SetVisibleSelfFileSave(true);
    w->SetEnabledSelfFileSave(true);
    w->SetVisibleSelfFileLoad(false);
    w->SetEnabledSeflFileLoad(true);
    w->ShowButtonsPanel(true);
    w->SetEnabledRefreshAtFirstStart(true);
    if (ops.Holder)
        w->SetEchoInfoStorageHolder(ops.Holder());
    w->SensorLimits = ops.SensorLimits;

    TP350EchoListMapWForm* window = w.get();
    auto dev = std::make_unique<TEchoMapDevWindow>(std::move(w), ops.NetworkState, ops.ReadFirmware);
    TEchoMapDevWindow* devWindow = dev.get();
    // False means that no read was started and then will not be called. On true it is stored and
    // runs after Refresh is next enabled. The raw devWindow is usable here because the wrapper
    // owns the window that holds this function.
    window->ReadSensorLimits = [read = ops.ReadSensorInfo, devWindow](std::function<void()> then) {
        if (!read || !read())
            return false;
        devWindow->FAfterSensorRead = std::move(then);
        return true;
    };
    // Each operation first hands the window the engine's echo storage; one that
    // cannot start is told to the user, never dropped silently.
    const auto bind = [&ops, window, devWindow](const std::function<bool()>& op, TEchoRequestRefusal idleRefusal,
                                                const std::function<QString()>& detail = {}) {
        return [holder = ops.Holder, state = ops.NetworkState, op, window, devWindow, idleRefusal, detail](QObject*) {
            if (holder)
                window->SetEchoInfoStorageHolder(holder());
            // Sampled before the operation, since a started one makes the network busy itself. If
            // it fails, this tells the reasons apart: on an idle network idleRefusal is shown with
            // the detail text, otherwise the state found beforehand is shown without it. A failed
            // Apply on an idle network thus reads as Refused plus the ApplyRefusal text.
            const TEchoRequestRefusal before = state ? state() : TEchoRequestRefusal::None;
            const bool started = op && op();
            const bool idle = before == TEchoRequestRefusal::None;
            devWindow->ReportRequest(started, idle ? idleRefusal : before,
                                     idle && !started && detail ? detail() : QString());
        };
    };
    window->OnApplyThresholdSettingsToDevice = bind(ops.Apply, TEchoRequestRefusal::Refused, ops.ApplyRefusal);
    window->OnReadThresholdSettingsFromDevice = bind(ops.Read, TEchoRequestRefusal::Refused);
    window->OnResetThresholdSettingsFromDevice = bind(ops.Reset, TEchoRequestRefusal::Refused);
    // Wraps the bound write, because the device's refusals are known only after the run: the three
    // callbacks are handed over here and used when Refresh is enabled again.
    window->OnWriteEchoInfoParamsToDevice = [write = bind(ops.WriteInfo, TEchoRequestRefusal::NothingToSend), devWindow,
                                             state = ops.NetworkState, refusals = ops.LastRunRefusals,
                                             undone = ops.LastRunWriteUndone, mark = ops.MarkRunRefusals](QObject* sender) {
        write(sender);
        // Started when the network left its idle state for it.
        if (state && state() == TEchoRequestRefusal::NetworkBusy)
            devWindow->InfoWriteStarted(refusals, undone, mark);
    };
    return dev;
}
