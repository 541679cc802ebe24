// tarvo2-sim: HART field devices on a pseudo-terminal.
#include "sim/SimCli.h"
#include "sim/TQM719Modem.h"

#include <csignal>
#include <cstdio>
#include <iostream>
#include <sys/stat.h>
#include <unistd.h>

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
    if (!options.link.empty()) {
        struct stat st {};
        if (::lstat(options.link.c_str(), &st) == 0) {
            if (!S_ISLNK(st.st_mode)) {
                std::cerr << "tarvo2-sim: " << options.link << " exists and is not a symbolic link\n";
                return 1;
            }
            ::unlink(options.link.c_str());
        }
        if (::symlink(line.SlavePath().c_str(), options.link.c_str()) != 0) {
            std::perror("tarvo2-sim: symlink");
            return 1;
        }
    }
    std::cout << line.SlavePath() << std::endl;
    if (modem)
        std::cout << modem->TwinPath() << std::endl;

    int signal = 0;
    sigwait(&stopSignals, &signal);
    line.Stop();
    if (!options.link.empty())
        ::unlink(options.link.c_str());
    return 0;
}
