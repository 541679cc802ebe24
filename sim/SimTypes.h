#pragma once
// Types shared by the simulated line, its peers and the devices, and the
// table of the simulated models.
#include "core/HARTDeviceCodes.h"

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sim {

using Clock = std::chrono::steady_clock;
using Bytes = std::vector<uint8_t>;

// Every reply to the HART requests of one command (and, where firstDataByte is
// 0 or more, whose first data byte is that one, such as the parameter number
// of a command-131 read) is left out or gets a wrong check byte.
struct CommandFault {
    int command = -1;
    int firstDataByte = -1;
    bool drop = true; // false: a wrong check byte
};

// The reply to the next request of this command (whose first data byte is
// firstDataByte where that is 0 or more, addressed to the device with this
// ID where deviceId is not 0) is held back and goes out just before the reply
// to the next request that is another one (a request sent again is the same),
// as a slow adapter hands a late reply over while the next request is
// outstanding. count as for the counts below.
struct HeldReplyFault {
    int command = -1;
    int firstDataByte = -1;
    uint32_t deviceId = 0;
    int count = 0;
};

// Another device's replies where the asked device's should be, as on a loop
// with a device that answers out of turn or an adapter that replays a reply:
// a request to the device at polling address `to` gets, when its reply is due,
// the reply of the device at `from` to command `command` without data (command
// 0 by its polling address, any other to its long address; `from` may be
// `to` itself with another command than the one asked), and that again
// every period (a random one from periodMs to periodMaxMs) until the next
// request comes or, where forMs is set, that long after the first. `length`:
// each one padded with preambles to that many bytes (0: as the device sends
// it). `beside`: the asked device's own reply goes right behind the first one;
// otherwise it is withheld. `burst`: each one is handed over at once, also on
// a paced line, as by an adapter that passes whole frames on. `form`: what
// goes instead of that reply as it stands (same length): the reply with a
// wrong check byte, preambles only, or random bytes (new ones each time); a
// period no longer than its line time makes a stream without gaps.
// `behindMs` (0 or more): one more goes that many ms after the asked device's
// own reply has ended (its last byte on the line), once for each reply, as
// another device that answers right behind it; with a period of 0 only that
// one, and the asked device's reply is never withheld.
enum class StrayForm : uint8_t { Frame, BadCheck, Preambles, Random };
struct StrayReplyFault {
    int to = -1; // -1: off
    int from = -1;
    int command = 1;
    int periodMs = 0;
    int periodMaxMs = 0;
    int length = 0;
    int forMs = 0;
    bool beside = false;
    bool burst = false;
    StrayForm form = StrayForm::Frame;
    int behindMs = -1;
};

// Line faults. Counts: 0 off, -1 every time, N > 0 the next N times (the line
// counts them down as it applies them).
struct FaultSettings {
    int answerDelayMs = 0;   // from the request's last byte to the first reply byte
    bool pace = false;       // send as a 1200-baud 8O1 line: 11 bits per character
    int silentCount = 0;     // requests that get no reply
    int badCheckCount = 0;   // replies whose check byte is wrong
    int damageByteCount = 0; // replies with one byte inside the frame changed
    int otherMasterCount = 0; // replies that carry the other master's address bit (a whole, valid frame)
    int preamblesOnlyCount = 0; // replies cut to their preambles: the frame behind them never comes
    int noiseBytes = 0;      // random bytes (never 0xFF) before each reply's preambles
    Bytes replyPrefix;        // these bytes, as they stand, before every reply (and its noise)
    bool echoRequest = false; // every received byte is sent straight back
    int damagePercent = 0;    // chance (0-100) that a reply is damaged (check byte or a byte inside)
    int dropPercent = 0;      // chance (0-100) that an answer is not sent at all
    int stallMs = 0;          // each reply stops this long before its last byte, as on a loaded line
    int latePercent = 0;      // chance (0-100) that a chunk of a reply is handed over late, as by a slow adapter
    int lateMs = 0;           // how late such a chunk comes
    std::vector<CommandFault> commandFaults; // replies to chosen requests, every time
    HeldReplyFault heldReply; // a reply held back past the next request
    StrayReplyFault stray;    // another device's replies in place of (or beside) the asked one's
};

// What the random faults did since the line started (or the tally was cleared).
struct FaultTally {
    int damaged = 0;
    int dropped = 0;
    int cutShort = 0; // unfinished requests dropped after the inter-byte time-out
    int late = 0;     // reply chunks handed over late
    int held = 0;     // replies held back past the next request
    int strays = 0;   // other devices' replies sent in place of or beside the asked one's
};

// One request frame the line received, or one reply it sent.
struct LineRecord {
    Bytes bytes;
    Clock::time_point time;
    // When the last byte went onto the line: a reply's is set once it has
    // been written (until then the epoch), stamped before the write; a
    // request's is its time.
    Clock::time_point end{};
    // A reply's first byte: stamped once it has been written, so it was on
    // the line by then (the epoch until then).
    Clock::time_point begun{};
    // A reply: when each of its bytes went onto the line (stamped before the
    // write, as `end`), as far as written.
    std::vector<Clock::time_point> written{};
    // A reply: the index in Requests() of the request it answers (-1: the
    // records were cleared since).
    int answers = -1;
    // A reply of another device than the one asked (the stray fault).
    bool stray = false;
};

// Seconds one character takes on a 1200-baud line with start, 8 data, parity and stop bits.
constexpr double kCharSeconds = 11.0 / 1200.0;

// A simulated device kind: the index of its row in kSimModels. The rows the
// tests name have an enumerator; a further row is reached by its name on the
// command line (DeviceKindFromName). ZorOther: a device of the maker of a type
// the program has no model node for.
enum class DeviceKind { Hart5, Hart7, P350, PL350, PQ450, KR610, ZorOther };

// What tells a simulated model from another; everything else is its family's.
enum class SimFamily : uint8_t { Hart, P350, KR610 };
struct SimModel {
    const char* name;        // on the command line, lower case; also the tag's
    SimFamily family;
    uint8_t hartRevision;    // the default one
    uint8_t typeCode;        // the maker's device-type code (0 for a generic device)
    // The firmware feature sub-code of the factory identity tables: bit 0 is
    // the device sub-type (set on the P350, clear on the PL350); with bits 1,
    // 2 and 11-15 ignored, 0x120 marks a PQ450.
    uint16_t featureSubCode;
    uint16_t mainFirmware;          // P96 where it differs from the family's (0: the family's)
    bool twoCalculationSystems;     // P02 offers two calculation systems, not six
};

inline constexpr SimModel kSimModels[] = {
    {"hart5", SimFamily::Hart, 5, 0, 0, 0, false},
    {"hart7", SimFamily::Hart, 7, 0, 0, 0, false},
    {"p350", SimFamily::P350, 7, hartcodes::kDevTypeP350, 0x0121, 0, false},
    {"pl350", SimFamily::P350, 7, hartcodes::kDevTypePL350, 0x0140, 0, true},
    {"pq450", SimFamily::P350, 7, hartcodes::kDevTypePQ450, 0x0124, 1240, true},
    {"kr610", SimFamily::KR610, 7, hartcodes::kDevTypeKR610, 0x0201, 0, true},
    {"zorother", SimFamily::P350, 7, hartcodes::kDevTypeZB710, 0x0121, 0, false},
};

constexpr bool SameName(const char* a, std::string_view b)
{
    return std::string_view(a) == b;
}
static_assert(SameName(kSimModels[int(DeviceKind::Hart5)].name, "hart5")
              && SameName(kSimModels[int(DeviceKind::Hart7)].name, "hart7")
              && SameName(kSimModels[int(DeviceKind::P350)].name, "p350")
              && SameName(kSimModels[int(DeviceKind::PL350)].name, "pl350")
              && SameName(kSimModels[int(DeviceKind::PQ450)].name, "pq450")
              && SameName(kSimModels[int(DeviceKind::KR610)].name, "kr610")
              && SameName(kSimModels[int(DeviceKind::ZorOther)].name, "zorother"),
              "each named kind is its row");

// The kind's row; the first row for a kind beyond the table.
const SimModel& SimModelOf(DeviceKind kind);
std::optional<DeviceKind> DeviceKindFromName(std::string_view name);
const char* DeviceKindName(DeviceKind kind);
bool IsMakerKind(DeviceKind kind);

} // namespace sim
