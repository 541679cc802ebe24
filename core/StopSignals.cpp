/*
 * Carries a stop signal out of the handler through a pipe: the handler writes its number as one
 * byte, and a notifier on the read end passes it to the callback. Both use gStopPipe, which stays
 * open once made, so a later install returns false.
 */
#include "core/StopSignals.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr int kStopSignals[] = {SIGTERM, SIGINT, SIGHUP};
int gStopPipe[2] = {-1, -1};

void OnStopSignal(int signal)
{
    // The interrupted code may be about to read errno, which write can change.
    const int savedErrno = errno;
    const auto byte = static_cast<unsigned char>(signal);
    [[maybe_unused]] const auto n = ::write(gStopPipe[1], &byte, 1);
    errno = savedErrno;
}

} // namespace

bool InstallStopSignals(std::function<void(int signal)> onStop)
{
    auto* app = QCoreApplication::instance();
    if (!app || !onStop || gStopPipe[0] >= 0)
        return false;
    if (::pipe2(gStopPipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        gStopPipe[0] = gStopPipe[1] = -1;
        return false;
    }
    auto* notifier = new QSocketNotifier(gStopPipe[0], QSocketNotifier::Read, app);
    QObject::connect(notifier, &QSocketNotifier::activated, app, [notifier, onStop = std::move(onStop)] {
        unsigned char byte = 0;
        if (::read(gStopPipe[0], &byte, 1) != 1)
            return;
        notifier->setEnabled(false);
        // Done before onStop, so a second signal works even while onStop is busy; a signal left
        // ignored has another handler and stays so.
        for (int s : kStopSignals) {
            struct sigaction current {};
            if (::sigaction(s, nullptr, &current) == 0 && current.sa_handler == OnStopSignal)
                std::signal(s, SIG_DFL);
        }
        onStop(byte);
    });
    // Handlers come last, when the pipe they write to exists.
    struct sigaction action {};
    action.sa_handler = OnStopSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int s : kStopSignals) {
        struct sigaction old {};
        // A signal the caller chose to ignore (nohup) stays ignored.
        if (::sigaction(s, nullptr, &old) == 0 && old.sa_handler == SIG_IGN)
            continue;
        ::sigaction(s, &action, nullptr);
    }
    return true;
}
