#pragma once
// The command line of tarvo2-sim, parsed apart from main() so tests and the
// program read it the same way.
#include "sim/HartMultidrop.h"
#include "sim/SimLine.h"

#include <span>
#include <string>
#include <vector>

namespace sim {

struct CliOptions {
    struct DeviceFault {
        int address = -1; // -1: every device
        int answerEvery = 0;
        int busyReplies = 0;
    };
    struct PresenceChange {
        uint8_t address = 0;
        bool present = true;
        int afterMs = 0;
    };
    std::string link;
    bool help = false;
    // Every request and reply on stderr, one line each, as they pass.
    bool trace = false;
    // "tqm719": the devices sit behind a TQM719 modem (with its twin port).
    std::string modem;
    // A link to the modem's twin port; its firmware (72 = 7.2), -1: the default.
    std::string twinLink;
    int modemFirmware = -1;
    FaultSettings faults;
    // The stray fault begins this long after the start (0: at once).
    int strayAfterMs = 0;
    std::vector<DeviceConfig> devices;
    std::vector<DeviceFault> deviceFaults;
    std::vector<PresenceChange> presence;
};

// args without the program name. False with a message on a bad argument.
bool ParseCommandLine(const std::vector<std::string>& args, CliOptions& options, std::string& error);
// The device kinds are those of the given rows (the simulator's own by default).
std::string HelpText(std::span<const SimModel> models = kSimModels);
// One frame as a line of the trace: direction, delimiter kind, master bit,
// command, byte count, response code and status of a reply, data and check
// byte ("check ok" or "CHECK WRONG"); bytes that are no frame as they are.
std::string DescribeFrame(const Bytes& frame, bool reply);
// Adds the devices and applies the faults and presence changes to a line.
void ApplyOptions(const CliOptions& options, HartMultidrop& hart, SimLine& line);

} // namespace sim
