/*
 * Fires a handler at a fixed interval, either from a QTimer on the event loop or from a thread
 * that counts the interval itself. The setters end in UpdateTimer, which creates, restarts, pauses
 * or frees the two engines, or in PushSharedSettings, which only copies values to an existing
 * thread. The thread loop waits, calls DoTimer directly or through a call queued to the owner, and
 * idles while paused. Both sides meet in one shared state block, where a lock guards the end,
 * pause and call-serial fields.
 */
#include "core/MyTimers.h"

#include <QCoreApplication>
#include <QDebug>
#include <QTimer>
#include <chrono>
#include <exception>

namespace {

// Wait adds a literal 10 for each step of this length, so the two must change together.
constexpr auto kStep = std::chrono::milliseconds(10);

QThread::Priority ToQt(TThreadPriority p)
{
    switch (p) {
    case tpIdle: return QThread::IdlePriority;
    case tpLowest: return QThread::LowestPriority;
    case tpLower: return QThread::LowPriority;
    case tpNormal: return QThread::NormalPriority;
    case tpHigher: return QThread::HighPriority;
    case tpHighest: return QThread::HighestPriority;
    case tpTimeCritical: return QThread::TimeCriticalPriority;
    }
    return QThread::NormalPriority;
}

} // namespace

// ---------------------------------------------------------------- thread

TMyTimerThread::TMyTimerThread(TMyTimerCustom* owner, bool enabled)
    : FOwner(owner)
    , FShared(std::make_shared<TMyTimerShared>())
{
    FThread.reset(QThread::create([this] { Execute(); }));
    if (enabled)
        Start();
}

TMyTimerThread::~TMyTimerThread()
{
    // The thread must be joined before FThread is released, because Qt aborts the program when a
    // running QThread is destroyed.
    Terminate();
    if (FStarted)
        FThread->wait();
}

void TMyTimerThread::Start()
{
    // FStarted is never cleared, so one object starts its thread at most once.
    if (FStarted)
        return;
    FStarted = true;
    FThread->start(ToQt(FPriority));
}

bool TMyTimerThread::Terminated() const
{
    std::lock_guard lock(FShared->FLock);
    return FShared->FTerminated;
}

void TMyTimerThread::Terminate()
{
    {
        std::lock_guard lock(FShared->FLock);
        FShared->FTerminated = true;
        FShared->FPaused = false;
    }
    // Wakes the sleep steps and a wait for a synchronised call alike.
    FShared->FWake.notify_all();
}

bool TMyTimerThread::Paused() const
{
    std::lock_guard lock(FShared->FLock);
    return FShared->FPaused;
}

void TMyTimerThread::SetPaused(bool value)
{
    {
        std::lock_guard lock(FShared->FLock);
        if (FShared->FPaused == value)
            return;
        FShared->FPaused = value;
    }
    FShared->FWake.notify_all();
    // Leaving the paused state is also what starts a new thread. FPaused begins as false, so
    // SetPaused(false) alone would return early above; UpdateTimer therefore pauses first and
    // resumes last.
    if (!value && !FStarted)
        Start();
}

void TMyTimerThread::SetPriority(TThreadPriority p)
{
    FPriority = p;
    if (FStarted && FThread->isRunning())
        FThread->setPriority(ToQt(p));
}

// Reads FTerminated without locking, so the caller must hold FLock.
bool TMyTimerThread::StopWaiting() const
{
    return FShared->FTerminated || QCoreApplication::closingDown() || !FOwner;
}

// Counts steps, not clock time: an interval of 25 takes three steps and ends at a count of 30.
// Only termination satisfies the predicate, so the wake-up from SetPaused does not cut a step
// short.
void TMyTimerThread::Wait()
{
    FShared->FCurrentDuration = 0;
    std::unique_lock lock(FShared->FLock);
    while (!StopWaiting() && FShared->FCurrentDuration < FShared->FInterval) {
        FShared->FWake.wait_for(lock, kStep, [this] { return FShared->FTerminated; });
        FShared->FCurrentDuration += 10;
    }
}

bool TMyTimerThread::SynchronizeCall(const std::function<void()>& fn)
{
    // The queued lambda may still be pending when this object is gone, so it holds its own
    // reference to the shared state.
    const std::shared_ptr<TMyTimerShared> shared = FShared;
    uint64_t serial;
    {
        std::lock_guard lock(shared->FLock);
        if (shared->FTerminated)
            return false;
        serial = ++shared->FSyncSerial;
    }
    // Queued to the owner: dropped by Qt when the owner is gone; skipped when
    // the thread was told to end meanwhile (nobody waits for it then).
    QMetaObject::invokeMethod(
        FOwner,
        [shared, serial, fn] {
            {
                std::lock_guard lock(shared->FLock);
                if (shared->FTerminated)
                    return;
            }
            // Runs without the lock, since the handler may change the timer and so take FLock
            // again on this same thread.
            fn();
            {
                std::lock_guard lock(shared->FLock);
                shared->FSyncDone = serial;
            }
            shared->FWake.notify_all();
        },
        Qt::QueuedConnection);
    std::unique_lock lock(shared->FLock);
    shared->FWake.wait(lock, [&] { return shared->FSyncDone >= serial || shared->FTerminated; });
    // Termination ends the wait too, so the serial decides the result: with serial 4 and FSyncDone
    // still at 3, the call was cancelled.
    return shared->FSyncDone >= serial;
}

void TMyTimerThread::Execute()
{
    for (;;) {
        {
            std::lock_guard lock(FShared->FLock);
            if (FShared->FTerminated)
                break;
        }
        // Read once per pass, so a change made meanwhile cannot make one pass wait twice or not at
        // all. Post waits and then fires; Pre fires and then waits.
        const auto eventTime = static_cast<TMyTimerEventTimeType>(FShared->FEventTime.load());
        if (eventTime == tmtePost)
            Wait();
        bool stop;
        {
            std::lock_guard lock(FShared->FLock);
            stop = StopWaiting();
        }
        if (!stop && FShared->FEnabled) {
            // A handler error is reported and the loop goes on, in both modes.
            auto run = [this] {
                // The catch sits inside the callable because a synchronised call runs it on the
                // owner's thread, where a catch around the loop would not see the error.
                try {
                    FOwner->DoTimer();
                } catch (const std::exception& e) {
                    FException = QString::fromUtf8(e.what());
                    qWarning().noquote() << "Timer handler failed:" << FException;
                } catch (...) {
                    FException = QStringLiteral("unknown error");
                    qWarning().noquote() << "Timer handler failed:" << FException;
                }
            };
            if (FShared->FSyncEvent)
                SynchronizeCall(run);
            else
                run();
        }
        if (eventTime == tmtePre)
            Wait();
        std::unique_lock lock(FShared->FLock);
        while (FShared->FPaused && !FShared->FTerminated)
            FShared->FWake.wait_for(lock, kStep);
    }
}

// ---------------------------------------------------------------- timer

TMyTimerCustom::TMyTimerCustom(QObject* owner)
    : TMyComponent(owner)
{
}

TMyTimerCustom::~TMyTimerCustom()
{
    FDestroying = true;
    FEnabled = false;
    {
        // The lock is released before FreeThread joins the thread, which may itself need it in
        // DoTimer to finish.
        std::lock_guard lock(FHandlerLock);
        FOnTimer = nullptr;
    }
    FreeThread();
    FreeWindowTimer();
}

QString TMyTimerCustom::CannotChangeInTimerEventText(const QString& what)
{
    return QStringLiteral("Cannot change %1 in the timer event").arg(what);
}

void TMyTimerCustom::SetEnabled(bool value)
{
    if (FEnabled == value)
        return;
    FEnabled = value;
    UpdateTimer();
}

void TMyTimerCustom::SetInterval(uint32_t value)
{
    if (FInterval == value)
        return;
    FInterval = value;
    UpdateTimer();
}

void TMyTimerCustom::SetSyncEvent(bool value)
{
    FSyncEvent = value;
    PushSharedSettings();
}

void TMyTimerCustom::SetEventTime(TMyTimerEventTimeType value)
{
    FEventTime = value;
    PushSharedSettings();
}

bool TMyTimerCustom::SetThreaded(bool value)
{
    if (FThreaded == value)
        return true;
    // Switching would free the thread or QTimer whose callback is running at this moment.
    if (FInTimerEvent) {
        FLastError = CannotChangeInTimerEventText(QStringLiteral("TMyTimer.Threaded"));
        qWarning().noquote() << FLastError;
        return false;
    }
    FThreaded = value;
    UpdateTimer();
    return true;
}

void TMyTimerCustom::SetThreadPriority(TThreadPriority value)
{
    if (FThreadPriority == value)
        return;
    FThreadPriority = value;
    if (FThreaded)
        UpdateTimer();
}

void TMyTimerCustom::SetOnTimer(TNotifyEvent handler)
{
    bool wasAssigned;
    {
        std::lock_guard lock(FHandlerLock);
        wasAssigned = static_cast<bool>(FOnTimer);
        FOnTimer = std::move(handler);
    }
    // Replacing one handler by another leaves the running interval alone; only gaining or losing a
    // handler starts or stops the timer.
    if (wasAssigned != static_cast<bool>(FOnTimer))
        UpdateTimer();
}

// The interval is not copied here; UpdateTimer passes it on. Without a thread the values stay in
// the component until UpdateTimer creates one.
void TMyTimerCustom::PushSharedSettings()
{
    if (!FTimerThread)
        return;
    TMyTimerShared& s = *FTimerThread->FShared;
    s.FEnabled = FEnabled.load();
    s.FSyncEvent = FSyncEvent;
    s.FEventTime = FEventTime;
}

void TMyTimerCustom::DoTimer()
{
    if (!FEnabled || FDestroying)
        return;
    TNotifyEvent handler;
    {
        std::lock_guard lock(FHandlerLock);
        // Called from a copy, so the handler may itself call SetOnTimer without blocking on
        // FHandlerLock.
        handler = FOnTimer;
    }
    if (!handler)
        return;
    // The handler may free the timer (on the main thread): touch nothing after it then.
    QPointer<QObject> alive(this);
    FInTimerEvent = true;
    try {
        handler(this);
    } catch (...) {
        if (alive)
            FInTimerEvent = false;
        throw;
    }
    if (alive)
        FInTimerEvent = false;
}

void TMyTimerCustom::Synchronize(const std::function<void()>& method)
{
    if (!method)
        return;
    // Queueing makes sense only from the timer thread; any other caller runs the method at once on
    // its own thread.
    if (!FTimerThread || !FTimerThread->IsTimerThread() || FTimerThread->Suspended() || FTimerThread->Terminated()) {
        method();
        return;
    }
    FTimerThread->SynchronizeCall(method);
}

void TMyTimerCustom::FreeThread()
{
    FTimerThread.reset();
}

void TMyTimerCustom::FreeWindowTimer()
{
    FTimer.reset();
}

void TMyTimerCustom::UpdateTimer()
{
    bool assigned;
    {
        std::lock_guard lock(FHandlerLock);
        assigned = static_cast<bool>(FOnTimer);
    }
    if (FInterval != 0 && FEnabled && assigned) {
        if (FThreaded) {
            FreeWindowTimer();
            if (!FTimerThread)
                FTimerThread = std::make_unique<TMyTimerThread>(this, false);
            // The loop is held while the settings change, and the count restarts from zero.
            FTimerThread->SetPaused(true);
            FTimerThread->ResetCurrentDuration();
            FTimerThread->SetInterval(FInterval);
            FTimerThread->SetPriority(FThreadPriority);
            PushSharedSettings();
            FTimerThread->SetPaused(false);
        } else {
            FreeThread();
            if (!FTimer) {
                FTimer = std::make_unique<QTimer>();
                QObject::connect(FTimer.get(), &QTimer::timeout, this, [this] { DoTimer(); });
            }
            // QTimer takes an int, so an interval of 3000000000 is cut to 2147483647. The start
            // call also restarts a timer that is already running.
            FTimer->setInterval(static_cast<int>(std::min<uint32_t>(FInterval, INT32_MAX)));
            FTimer->start();
        }
    } else if (FInTimerEvent) {
        // Neither can be freed from inside its own callback.
        if (FTimerThread) {
            PushSharedSettings();
            FTimerThread->SetPaused(true);
        }
        if (FTimer)
            FTimer->stop();
    } else {
        FreeThread();
        FreeWindowTimer();
    }
}
