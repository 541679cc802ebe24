#pragma once
// What benchmarks that drive the event loop share: the application object,
// the line-time floor of what a simulated line carried, and CPU and memory
// readings of this process.
#include "core/EventDispatcherChoice.h"
#include "sim/SimLine.h"

#include <charconv>
#include <QApplication>
#include <QCoreApplication>
#include <QTimer>

#include <sys/resource.h>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// The benchmarks' application object. The benchmark program's main destroys
// it (DestroyBenchApplication) before it returns, while all that Qt made for
// it still stands: an object destroyed at exit would go after Qt's own
// function-static objects (its input devices among them) and crash there.
inline std::unique_ptr<QCoreApplication>& BenchApplication()
{
    static std::unique_ptr<QCoreApplication> app;
    return app;
}

inline void DestroyBenchApplication()
{
    BenchApplication().reset();
}

namespace benchapp {
inline int argc = 1;
inline char name[] = "tarvo_bench";
inline char* argv[] = { name, nullptr };
} // namespace benchapp

// The transport and the network need an application object for their timers.
inline void EnsureApplication()
{
    if (QCoreApplication::instance())
        return;
    UsePlainEventDispatcher();
    BenchApplication() = std::make_unique<QCoreApplication>(benchapp::argc, benchapp::argv);
}

// Widgets need the full application object, made before any benchmark asks
// for the plain one; offscreen unless a platform was chosen.
inline void EnsureWidgetApplication();

// A file of widget benchmarks asks for that object from a static initialiser;
// main makes it once Google Benchmark has read its flags: the application
// object takes the C library's locale from the environment, and the flags'
// numbers ("--benchmark_min_time=0.5") are read through it.
inline bool& WidgetApplicationRequested()
{
    static bool requested = false;
    return requested;
}

inline void RequestWidgetApplication()
{
    WidgetApplicationRequested() = true;
}

inline void EnsureWidgetApplication()
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (QCoreApplication::instance())
        return;
    UsePlainEventDispatcher();
    BenchApplication() = std::make_unique<QApplication>(benchapp::argc, benchapp::argv);
}

// Runs the event loop until done() holds or the deadline passes. The loop
// sleeps between events (processEvents with a time limit would spin and
// bill its spinning to the main thread's CPU time); only the deadline's own
// timer wakes it besides the work measured, so the wake-ups counted are ours.
inline bool RunEventsUntil(const std::function<bool()>& done, int timeoutMs)
{
    bool expired = false;
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, [&expired] { expired = true; });
    deadline.start(timeoutMs);
    while (!done() && !expired)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    return done();
}

// Milliseconds a character takes at 1200 baud with 11 bits, as the transport counts it.
constexpr double kCharMs = 11000.0 / 1200.0;
// The HART link's grant time: the line stays quiet this long after a reply
// before the next request, so that another master gets its turn.
constexpr double kGrantMs = 8 * kCharMs;

// The transport's answer time-out for one try of a frame (serial mode).
inline double AnswerTimeoutMs(size_t frameBytes, int waitTimeoutMs, int retry)
{
    const int frame = int(double(frameBytes) * kCharMs);
    const int base = waitTimeoutMs + retry * 100;
    return frame <= base ? base : int(frame * 1.1);
}

// The physical minimum of the exchanges on the line: every byte of a request
// and its answer at charMs (11 bits at 1200 baud on a paced line, 0 on a free
// one) and the grant time after each answer; a try that got no answer costs
// its full answer time-out. A try repeats the previous unanswered request's
// bytes; its time-out grows as the transport's retry rules say.
inline double LineFloorMs(const std::vector<sim::LineRecord>& requests, const std::vector<sim::LineRecord>& replies,
                          int waitTimeoutMs, double charMs = kCharMs)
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
            floor += double(requests[i].bytes.size() + reply->bytes.size()) * charMs + kGrantMs;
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
// wakes counts the thread's context switches: each time it slept (in poll)
// and was woken again, which is what a byte-by-byte line costs.
struct ThreadCpu {
    double userMs = 0;
    double sysMs = 0;
    double wakes = 0;
    double TotalMs() const { return userMs + sysMs; }
    ThreadCpu operator-(const ThreadCpu& o) const { return { userMs - o.userMs, sysMs - o.sysMs, wakes - o.wakes }; }
};

inline ThreadCpu ThreadCpuNow()
{
    rusage u {};
    getrusage(RUSAGE_THREAD, &u);
    auto ms = [](const timeval& t) { return double(t.tv_sec) * 1000.0 + double(t.tv_usec) / 1000.0; };
    return { ms(u.ru_utime), ms(u.ru_stime), double(u.ru_nvcsw + u.ru_nivcsw) };
}

// A field of /proc/self/status in MiB ("VmRSS", "VmHWM"); 0 when unreadable.
inline double ProcStatusMiB(const std::string& field)
{
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind(field + ":", 0) == 0) {
            // "VmRSS:	   1234 kB": whole kilobytes, read without the C library's locale.
            const size_t from = line.find_first_not_of(" \t", field.size() + 1);
            long long kb = 0;
            if (from == std::string::npos
                || std::from_chars(line.data() + from, line.data() + line.size(), kb).ec != std::errc())
                return 0;
            return double(kb) / 1024.0;
        }
    return 0;
}

// Resets the process's peak resident size, so VmHWM shows the peak from here on.
inline void ResetPeakMemory()
{
    std::ofstream("/proc/self/clear_refs") << "5";
}
