// tarvo2-sim: HART field devices on a pseudo-terminal.
#include "sim/SimCli.h"
#include "sim/TQM719Modem.h"

#include <charconv>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <iostream>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A symbolic link to a pty; an existing file that is no link is left alone.
bool MakeLink(const std::string& link, const std::string& target)
{
    struct stat st {};
    if (::lstat(link.c_str(), &st) == 0) {
        if (!S_ISLNK(st.st_mode)) {
            std::cerr << "tarvo2-sim: " << link << " exists and is not a symbolic link\n";
            return false;
        }
        ::unlink(link.c_str());
    }
    if (::symlink(target.c_str(), link.c_str()) != 0) {
        std::perror("tarvo2-sim: symlink");
        return false;
    }
    return true;
}

// Removes the link only while it is still ours: a link to our pty. What a user
// put there since (a file, another link) stays.
// "%9.3f" without the C library's locale: the trace reads the same everywhere.
std::string SecondsText(double seconds)
{
    char buf[32];
    const auto r = std::to_chars(buf, buf + sizeof buf, seconds, std::chars_format::fixed, 3);
    std::string text(buf, r.ptr);
    return text.size() < 9 ? std::string(9 - text.size(), ' ') + text : text;
}

void RemoveOwnLink(const std::string& link, const std::string& target)
{
    if (link.empty() || target.empty())
        return;
    char now[4096] = {};
    const ssize_t n = ::readlink(link.c_str(), now, sizeof now - 1);
    if (n > 0 && std::string(now, size_t(n)) == target)
        ::unlink(link.c_str());
}

} // namespace

int main(int argc, char** argv)
{
    sim::CliOptions options;
    std::string error;
    if (!sim::ParseCommandLine(std::vector<std::string>(argv + 1, argv + argc), options, error)) {
        std::cerr << "tarvo2-sim: " << error << '\n';
        return 2;
    }
    if (options.help) {
        std::cout << sim::HelpText();
        return 0;
    }

    // Block the stop signals before the line thread starts, then wait for one.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    sigaddset(&stopSignals, SIGHUP);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    auto hart = std::make_shared<sim::HartMultidrop>();
    std::shared_ptr<sim::TQM719Modem> modem;
    if (options.modem == "tqm719") {
        modem = std::make_shared<sim::TQM719Modem>(hart);
        if (options.modemFirmware >= 0) {
            sim::TQM719ModemState state = modem->State();
            state.firmware = static_cast<uint8_t>(options.modemFirmware);
            modem->SetState(state);
        }
        if (!modem->StartTwin(&error)) {
            std::cerr << "tarvo2-sim: " << error << '\n';
            return 1;
        }
    }
    sim::SimLine line(modem ? std::shared_ptr<sim::LinePeer>(modem) : hart);
    sim::ApplyOptions(options, *hart, line);
    if (!line.Start(&error)) {
        std::cerr << "tarvo2-sim: " << error << '\n';
        return 1;
    }
    if (!options.link.empty() && !MakeLink(options.link, line.SlavePath()))
        return 1;
    if (modem && !options.twinLink.empty() && !MakeLink(options.twinLink, modem->TwinPath())) {
        RemoveOwnLink(options.link, line.SlavePath());
        return 1;
    }
    std::cout << line.SlavePath() << std::endl;
    if (modem)
        std::cout << modem->TwinPath() << std::endl;

    if (options.trace) {
        // Requests and replies as they pass, in the order they went on the line.
        size_t requests = 0, replies = 0;
        const auto start = sim::Clock::now();
        const timespec tick {0, 50 * 1000 * 1000};
        while (sigtimedwait(&stopSignals, nullptr, &tick) < 0) {
            const auto req = line.Requests();
            const auto rep = line.Replies();
            while (requests < req.size() || replies < rep.size()) {
                const bool takeRequest = replies >= rep.size()
                    || (requests < req.size() && req[requests].time <= rep[replies].time);
                const sim::LineRecord& r = takeRequest ? req[requests++] : rep[replies++];
                const double at = std::chrono::duration<double>(r.time - start).count();
                std::fprintf(stderr, "%s %s%s\n", SecondsText(at).c_str(), sim::DescribeFrame(r.bytes, !takeRequest).c_str(),
                             r.stray ? " [stray]" : "");
            }
        }
    } else {
        int signal = 0;
        sigwait(&stopSignals, &signal);
    }
    line.Stop();
    RemoveOwnLink(options.link, line.SlavePath());
    if (modem)
        RemoveOwnLink(options.twinLink, modem->TwinPath());
    return 0;
}
