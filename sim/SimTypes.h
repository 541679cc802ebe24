#pragma once
// Types shared by the simulated line, its peers and the devices.
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sim {

using Clock = std::chrono::steady_clock;
using Bytes = std::vector<uint8_t>;

// Line faults. Counts: 0 off, -1 every time, N > 0 the next N times (the line
// counts them down as it applies them).
struct FaultSettings {
    int answerDelayMs = 0;   // from the request's last byte to the first reply byte
    bool pace = false;       // send as a 1200-baud 8O1 line: 11 bits per character
    int silentCount = 0;     // requests that get no reply
    int badCheckCount = 0;   // replies whose check byte is wrong
    int damageByteCount = 0; // replies with one byte inside the frame changed
    int otherMasterCount = 0; // replies that carry the other master's address bit (a whole, valid frame)
    int noiseBytes = 0;      // random bytes (never 0xFF) before each reply's preambles
    bool echoRequest = false; // every received byte is sent straight back
    int damagePercent = 0;    // chance (0-100) that a reply is damaged (check byte or a byte inside)
    int dropPercent = 0;      // chance (0-100) that an answer is not sent at all
    int stallMs = 0;          // each reply stops this long before its last byte, as on a loaded line
    int latePercent = 0;      // chance (0-100) that a chunk of a reply is handed over late, as by a slow adapter
    int lateMs = 0;           // how late such a chunk comes
};

// What the random faults did since the line started (or the tally was cleared).
struct FaultTally {
    int damaged = 0;
    int dropped = 0;
    int cutShort = 0; // unfinished requests dropped after the inter-byte time-out
    int late = 0;     // reply chunks handed over late
};

// One request frame the line received, or one reply it sent.
struct LineRecord {
    Bytes bytes;
    Clock::time_point time;
    // When the last byte went onto the line: a reply's is set once it has
    // been written (until then the epoch); a request's is its time.
    Clock::time_point end{};
};

// Seconds one character takes on a 1200-baud line with start, 8 data, parity and stop bits.
constexpr double kCharSeconds = 11.0 / 1200.0;

// ZorOther: a device of the maker of a type the program has no model node for.
enum class DeviceKind { Hart5, Hart7, P350, PL350, PQ450, KR610, ZorOther };

std::optional<DeviceKind> DeviceKindFromName(std::string_view name);
const char* DeviceKindName(DeviceKind kind);
bool IsMakerKind(DeviceKind kind);

} // namespace sim
