#pragma once
// What answers on a simulated line. The line moves bytes and applies line
// faults; a peer turns received bytes into replies. HART field devices are one
// peer (HartMultidrop); a Modbus controller or a modem can be others.
#include "sim/SimTypes.h"

#include <optional>
#include <vector>

namespace sim {

struct PeerExchange {
    Bytes request;               // the complete frame as received
    std::optional<Bytes> reply;  // nothing: the peer stays silent
};

class LinePeer {
public:
    virtual ~LinePeer() = default;
    // Called on the line thread with every chunk read from the line. Appends
    // one exchange per complete request frame found.
    virtual void Receive(const uint8_t* data, size_t size, Clock::time_point now,
                         std::vector<PeerExchange>& out) = 0;
    // The line was quiet long enough that a partial frame is dropped.
    virtual void ResetInput() {}
    virtual bool HasPartialInput() const { return false; }
    // When `request` (as received) is addressed to the device at polling
    // address `to`: the reply the device at `from` gives to command `command`
    // without data, asked as the request's master asks (command 0 by its
    // polling address, any other command to its long address). Nothing
    // otherwise, or when either device is not there.
    virtual std::optional<Bytes> OtherDevicesReply(const Bytes& /*request*/, int /*to*/, int /*from*/, int /*command*/,
                                                   Clock::time_point /*now*/)
    {
        return std::nullopt;
    }
};

} // namespace sim
