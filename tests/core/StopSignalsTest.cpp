// A stop signal reaches the event loop instead of ending the process; a
// second one ends it at once, as without the handler.
#include "core/StopSignals.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <csignal>
#include <map>
#include <vector>

namespace {

TEST(StopSignals, TermRunsTheStopOnceInTheEventLoopThenTheDefaultHolds)
{
    // A signal ignored before (nohup) stays ignored.
    std::map<int, bool> ignored;
    for (int s : {SIGTERM, SIGINT, SIGHUP}) {
        struct sigaction before {};
        ASSERT_EQ(::sigaction(s, nullptr, &before), 0);
        ignored[s] = before.sa_handler == SIG_IGN;
    }
    std::vector<int> stops;
    ASSERT_TRUE(InstallStopSignals([&stops](int signal) { stops.push_back(signal); }));
    EXPECT_FALSE(InstallStopSignals([](int) {})) << "one handler a process";
    ASSERT_EQ(::raise(SIGTERM), 0);
    EXPECT_TRUE(stops.empty()) << "nothing runs inside the signal handler";
    QElapsedTimer waited;
    waited.start();
    while (stops.empty() && waited.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    ASSERT_EQ(stops, std::vector<int>{SIGTERM});
    for (int s : {SIGTERM, SIGINT, SIGHUP}) {
        struct sigaction now {};
        ASSERT_EQ(::sigaction(s, nullptr, &now), 0);
        EXPECT_EQ(now.sa_handler, ignored[s] ? SIG_IGN : SIG_DFL) << "a second signal " << s << " must end the program";
    }
}

} // namespace
