#pragma once
// Timer component that fires OnTimer at a fixed interval, either from the
// event loop (QTimer) or from a thread of its own that counts the interval in
// 10 ms steps and runs the handler on the main thread (SyncEvent) or on itself.
//
// Stopping never deadlocks against a handler waiting for the main thread: a
// synchronised call is a queued request the timer thread waits for, and that
// wait is cancelled when the thread is asked to end. An unsynchronised handler
// runs on the timer thread and must not block on the main thread.
#include "core/MyBaseComp.h"

#include <QPointer>
#include <QString>
#include <QThread>
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>

class QTimer;
class TMyTimerCustom;

enum TMyTimerEventTimeType { tmtePre, tmtePost };
enum TThreadPriority { tpIdle, tpLowest, tpLower, tpNormal, tpHigher, tpHighest, tpTimeCritical };

// State the timer thread shares with the main thread.
struct TMyTimerShared {
    std::mutex FLock;
    std::condition_variable FWake;
    bool FTerminated = false;
    bool FPaused = false;
    std::atomic<uint32_t> FInterval { 1000 };
    std::atomic<uint32_t> FCurrentDuration { 0 };
    std::atomic<bool> FEnabled { true };
    std::atomic<bool> FSyncEvent { true };
    std::atomic<int> FEventTime { tmtePost };
    // Synchronised call in progress: the thread waits until it ran or was cancelled.
    uint64_t FSyncSerial = 0;
    uint64_t FSyncDone = 0;
};

class TMyTimerThread {
public:
    TMyTimerThread(TMyTimerCustom* owner, bool enabled);
    ~TMyTimerThread();
    TMyTimerThread(const TMyTimerThread&) = delete;
    TMyTimerThread& operator=(const TMyTimerThread&) = delete;

    bool Terminated() const;
    void Terminate();
    bool Paused() const;
    void SetPaused(bool value);
    bool Suspended() const { return !FStarted; }
    void SetInterval(uint32_t ms) { FShared->FInterval = ms; }
    void ResetCurrentDuration() { FShared->FCurrentDuration = 0; }
    void SetPriority(TThreadPriority p);
    // Runs fn on the owner's thread and waits; false when cancelled by termination.
    bool SynchronizeCall(const std::function<void()>& fn);
    bool IsTimerThread() const { return QThread::currentThread() == FThread.get(); }

private:
    friend class TMyTimerCustom;
    void Execute();
    bool StopWaiting() const;
    void Wait();
    void Start();

    TMyTimerCustom* FOwner;
    std::shared_ptr<TMyTimerShared> FShared;
    std::unique_ptr<QThread> FThread;
    bool FStarted = false;
    TThreadPriority FPriority = tpNormal;
    QString FException;
};

class TMyTimerCustom : public TMyComponent {
public:
    explicit TMyTimerCustom(QObject* owner = nullptr);
    ~TMyTimerCustom() override;

    bool Enabled() const { return FEnabled; }
    void SetEnabled(bool value);
    uint32_t Interval() const { return FInterval; }
    void SetInterval(uint32_t value);
    bool SyncEvent() const { return FSyncEvent; }
    void SetSyncEvent(bool value);
    bool Threaded() const { return FThreaded; }
    // Refused (false, LastError set) while the handler runs.
    bool SetThreaded(bool value);
    TMyTimerEventTimeType EventTime() const { return FEventTime; }
    void SetEventTime(TMyTimerEventTimeType value);
    TThreadPriority ThreadPriority() const { return FThreadPriority; }
    void SetThreadPriority(TThreadPriority value);
    const TNotifyEvent& OnTimer() const { return FOnTimer; }
    void SetOnTimer(TNotifyEvent handler);

    // Runs method on the main thread while the timer thread runs (the caller waits).
    void Synchronize(const std::function<void()>& method);
    const QString& LastError() const { return FLastError; }

    // What runs now: for callers and tests.
    bool HasTimerThread() const { return FTimerThread != nullptr; }
    bool HasWindowTimer() const { return FTimer != nullptr; }
    bool TimerThreadPaused() const { return FTimerThread && FTimerThread->Paused(); }

    static QString CannotChangeInTimerEventText(const QString& what);

protected:
    virtual void DoTimer();

private:
    friend class TMyTimerThread;
    void UpdateTimer();
    void FreeThread();
    void FreeWindowTimer();
    void PushSharedSettings();

    std::atomic<bool> FEnabled { true };
    uint32_t FInterval = 1000;
    TNotifyEvent FOnTimer;
    mutable std::mutex FHandlerLock;
    bool FSyncEvent = true;
    bool FThreaded = true;
    std::unique_ptr<TMyTimerThread> FTimerThread;
    std::unique_ptr<QTimer> FTimer;
    TMyTimerEventTimeType FEventTime = tmtePost;
    TThreadPriority FThreadPriority = tpNormal;
    std::atomic<bool> FInTimerEvent { false };
    std::atomic<bool> FDestroying { false };
    QString FLastError;
};

class TMyTimer : public TMyTimerCustom {
public:
    using TMyTimerCustom::TMyTimerCustom;
};
