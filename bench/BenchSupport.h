#pragma once
// What benchmarks that drive the event loop share: the application object,
// the line-time floor of what a simulated line carried, and CPU and memory
// readings of this process.
#include "sim/SimLine.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QTimer>

#include <sys/resource.h>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

// The transport and the network need an application object for their timers.
inline void EnsureApplication()
{
    if (QCoreApplication::instance())
        return;
    static int argc = 1;
    static char name[] = "tarvo_bench";
    static char* argv[] = { name, nullptr };
    static QCoreApplication app(argc, argv);
}

// Runs the event loop until done() holds or the deadline passes. The loop
// sleeps between events (processEvents with a time limit would spin and
// bill its spinning to the main thread's CPU time); a slow tick wakes it to
// look at the deadline.
inline bool RunEventsUntil(const std::function<bool()>& done, int timeoutMs)
{
    QTimer tick;
    tick.start(100);
    QDeadlineTimer deadline(timeoutMs);
    while (!done() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    return done();
}

// Milliseconds a character takes at 1200 baud with 11 bits, as the transport counts it.
constexpr double kCharMs = 11000.0 / 1200.0;

// The transport's answer time-out for one try of a frame (serial mode).
inline double AnswerTimeoutMs(size_t frameBytes, int waitTimeoutMs, int retry)
{
    const int frame = int(double(frameBytes) * kCharMs);
    const int base = waitTimeoutMs + retry * 100;
    return frame <= base ? base : int(frame * 1.1);
}

// The shortest time the exchanges on the line can take with these transport
// settings: every byte of a request and its answer at charMs (11 bits at
// 1200 baud on a paced line, 0 on a free one),
// the end-of-answer gap after each answer, and for a try that got no answer
// the full answer time-out. A try repeats the previous unanswered request's
// bytes; its time-out and gap grow as the transport's retry rules say.
inline double LineFloorMs(const std::vector<sim::LineRecord>& requests, const std::vector<sim::LineRecord>& replies,
                          int gapMs, int waitTimeoutMs, double charMs = kCharMs)
{
    double floor = 0;
    int retry = 0;
    bool lastAnswered = true;
    for (size_t i = 0; i < requests.size(); ++i) {
        const auto from = requests[i].time;
        const bool last = i + 1 == requests.size();
        const sim::LineRecord* reply = nullptr;
        for (const auto& r : replies)
            if (r.time >= from && (last || r.time < requests[i + 1].time)) {
                reply = &r;
                break;
            }
        retry = (!lastAnswered && i > 0 && requests[i].bytes == requests[i - 1].bytes) ? retry + 1 : 0;
        if (reply)
            floor += double(requests[i].bytes.size() + reply->bytes.size()) * charMs + gapMs + retry * 50;
        else
            floor += AnswerTimeoutMs(requests[i].bytes.size(), waitTimeoutMs, retry);
        lastAnswered = reply != nullptr;
    }
    return floor;
}

// CPU time of the calling thread: all protocol work runs on the main thread,
// while the simulated lines run on threads of their own. The kernel's part
// (waking up for every byte a 1200-baud line delivers) is kept apart from
// the time spent in our code and the libraries it calls.
struct ThreadCpu {
    double userMs = 0;
    double sysMs = 0;
    double TotalMs() const { return userMs + sysMs; }
    ThreadCpu operator-(const ThreadCpu& o) const { return { userMs - o.userMs, sysMs - o.sysMs }; }
};

inline ThreadCpu ThreadCpuNow()
{
    rusage u {};
    getrusage(RUSAGE_THREAD, &u);
    auto ms = [](const timeval& t) { return double(t.tv_sec) * 1000.0 + double(t.tv_usec) / 1000.0; };
    return { ms(u.ru_utime), ms(u.ru_stime) };
}

// A field of /proc/self/status in MiB ("VmRSS", "VmHWM"); 0 when unreadable.
inline double ProcStatusMiB(const std::string& field)
{
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind(field + ":", 0) == 0)
            return std::stod(line.substr(field.size() + 1)) / 1024.0;
    return 0;
}
