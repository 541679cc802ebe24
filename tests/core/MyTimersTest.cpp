/*
 * Runs real timers against the clock in both of their forms, a worker thread and a window timer on
 * the main thread. A new timer is enabled, threaded and synchronised, so setting a nonzero
 * interval and a handler is enough to start it. A synchronised tick is handed to the main thread
 * and waits there until events are processed. For that reason the tests wait through PumpUntil and
 * not by plain sleeping, except where the waiting itself is under test.
 */
#include "core/MyTimers.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <atomic>
#include <gtest/gtest.h>

namespace {

// Runs the event loop until pred holds or the (generous) limit passes.
bool PumpUntil(const std::function<bool()>& pred, int limitMs = 20000)
{
    // A condition that holds at once returns without pumping. Given one that is never true, the
    // function serves as a fixed pause with the event loop running.
    QElapsedTimer t;
    t.start();
    while (!pred() && t.elapsed() < limitMs) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(1);
    }
    // Asked once more because the last round of events may have made it true just as the time ran
    // out.
    return pred();
}

struct Mode {
    bool threaded;
    bool sync;
    TMyTimerEventTimeType eventTime;
};

class TimerModes : public ::testing::TestWithParam<Mode> {};

} // namespace

TEST_P(TimerModes, FiresRepeatedlyAndStops)
{
    const Mode m = GetParam();
    TMyTimer timer;
    // Atomic because a handler that is not synchronised runs in the timer thread while this thread
    // reads the counters.
    std::atomic<int> ticks { 0 };
    std::atomic<bool> onMain { true };
    QThread* mainThread = QThread::currentThread();
    timer.SetThreaded(m.threaded);
    timer.SetSyncEvent(m.sync);
    timer.SetEventTime(m.eventTime);
    timer.SetInterval(20);
    // The handler comes after all the settings, so no tick can be counted under a half-finished
    // mode.
    timer.SetOnTimer([&](TObject*) {
        if (QThread::currentThread() != mainThread)
            onMain = false;
        ++ticks;
    });
    EXPECT_EQ(timer.HasTimerThread(), m.threaded);
    EXPECT_EQ(timer.HasWindowTimer(), !m.threaded);
    ASSERT_TRUE(PumpUntil([&] { return ticks >= 3; }));
    // Only a threaded timer without synchronising calls its handler away from the main thread.
    EXPECT_EQ(onMain.load(), !m.threaded || m.sync);
    timer.SetEnabled(false);
    EXPECT_FALSE(timer.HasTimerThread());
    EXPECT_FALSE(timer.HasWindowTimer());
    const int after = ticks;
    // 80 ms is four intervals, long enough for a tick that escaped the stop to show up.
    PumpUntil([] { return false; }, 80);
    EXPECT_EQ(ticks.load(), after);
}

INSTANTIATE_TEST_SUITE_P(All, TimerModes,
    ::testing::Values(Mode { true, true, tmtePost }, Mode { true, true, tmtePre }, Mode { true, false, tmtePost },
        Mode { true, false, tmtePre }, Mode { false, true, tmtePost }));

TEST(MyTimer, PreFiresAtOnceAndPostAfterTheInterval)
{
    // With a long interval only the Pre timer fires within the first moments.
    for (TMyTimerEventTimeType et : { tmtePre, tmtePost }) {
        TMyTimer timer;
        std::atomic<int> ticks { 0 };
        timer.SetSyncEvent(false);
        timer.SetEventTime(et);
        timer.SetInterval(60000);
        timer.SetOnTimer([&](TObject*) { ++ticks; });
        // The Pre timer may take up to 20 seconds on a slow machine, but the Post timer gets only
        // 100 ms, far less than its interval of 60 seconds.
        PumpUntil([&] { return ticks > 0; }, et == tmtePre ? 20000 : 100);
        EXPECT_EQ(ticks.load(), et == tmtePre ? 1 : 0);
    }
}

TEST(MyTimer, IntervalZeroHoldsNothing)
{
    TMyTimer timer;
    timer.SetInterval(0);
    timer.SetOnTimer([](TObject*) {});
    EXPECT_FALSE(timer.HasTimerThread());
    EXPECT_FALSE(timer.HasWindowTimer());
}

TEST(MyTimer, ThreadedCannotChangeInTheHandler)
{
    TMyTimer timer;
    bool refused = false;
    int ticks = 0;
    timer.SetInterval(10);
    timer.SetOnTimer([&](TObject*) {
        // Only the first tick tries the change, so later ticks cannot overwrite the result.
        if (ticks++ == 0)
            refused = !timer.SetThreaded(false);
    });
    ASSERT_TRUE(PumpUntil([&] { return ticks >= 1; }));
    EXPECT_TRUE(refused);
    EXPECT_TRUE(timer.Threaded());
    EXPECT_EQ(timer.LastError(), QStringLiteral("Cannot change TMyTimer.Threaded in the timer event"));
    // Outside the handler the change is taken.
    EXPECT_TRUE(timer.SetThreaded(false));
    EXPECT_TRUE(timer.HasWindowTimer());
    EXPECT_FALSE(timer.HasTimerThread());
}

TEST(MyTimer, DisablingInTheHandlerPausesAndReenablingResumes)
{
    TMyTimer timer;
    int ticks = 0;
    timer.SetInterval(10);
    timer.SetOnTimer([&](TObject*) {
        ++ticks;
        timer.SetEnabled(false);
    });
    ASSERT_TRUE(PumpUntil([&] { return ticks >= 1; }));
    // Disabling inside the handler keeps the thread and only pauses it, whereas disabling from
    // outside removes it.
    EXPECT_TRUE(timer.HasTimerThread());
    EXPECT_TRUE(PumpUntil([&] { return timer.TimerThreadPaused(); }));
    PumpUntil([] { return false; }, 60);
    EXPECT_EQ(ticks, 1);
    timer.SetEnabled(true);
    EXPECT_TRUE(PumpUntil([&] { return ticks >= 2; }));
}

TEST(MyTimer, NewHandlerDoesNotRestart)
{
    TMyTimer timer;
    timer.SetInterval(10);
    timer.SetOnTimer([](TObject*) {});
    ASSERT_TRUE(timer.HasTimerThread());
    std::atomic<int> second { 0 };
    timer.SetOnTimer([&](TObject*) { ++second; });
    // The running thread is kept and simply calls the new handler from now on.
    EXPECT_TRUE(timer.HasTimerThread());
    EXPECT_TRUE(PumpUntil([&] { return second > 0; }));
}

TEST(MyTimer, DestroyWhileSynchronisedCallWaitsDoesNotDeadlock)
{
    // The thread posts its synchronised call and waits; the main thread does
    // not run it but destroys the timer: the wait must be cancelled.
    auto timer = std::make_unique<TMyTimer>();
    std::atomic<int> ticks { 0 };
    timer->SetInterval(10);
    timer->SetOnTimer([&](TObject*) { ++ticks; });
    // Six intervals give the thread time to queue its first call and block on it.
    QThread::msleep(60); // no events processed: the call stays queued
    QElapsedTimer t;
    t.start();
    timer.reset();
    EXPECT_LT(t.elapsed(), 2000);
    QCoreApplication::processEvents(); // the queued call is dropped with its target
    EXPECT_EQ(ticks.load(), 0);
}

TEST(MyTimer, StopInsideSynchronisedHandlerAndFreeInHandler)
{
    int ticks = 0;
    auto* timer = new TMyTimer();
    timer->SetInterval(10);
    timer->SetOnTimer([&](TObject* sender) {
        // Counted before the delete, because the handler may go away together with the timer and
        // its captures must not be used afterwards.
        ++ticks;
        delete static_cast<TMyTimer*>(sender);
    });
    EXPECT_TRUE(PumpUntil([&] { return ticks >= 1; }));
    // Five more intervals pass to show that no queued tick reaches the deleted timer.
    PumpUntil([] { return false; }, 50);
    EXPECT_EQ(ticks, 1);
}
