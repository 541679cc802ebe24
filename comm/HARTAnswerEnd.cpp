#include "comm/HARTAnswerEnd.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr uint8_t kPreamble = 0xFF;
constexpr uint8_t kShortRequest = 0x02;
constexpr uint8_t kLongRequest = 0x82;
constexpr uint8_t kShortReply = 0x06;
constexpr uint8_t kLongReply = 0x86;
// Response code, device status and the check byte: the least a reply carries behind its header.
constexpr int kLeastTail = 3;
// Devices answer with five preambles or more (two are the least a reader
// needs); should one send fewer, the reply is only read a few characters late.
constexpr int kUsualPreambles = 5;

// Delimiter, address, command and byte count.
int HeaderSize(bool isLong)
{
    return isLong ? 8 : 4;
}

int AddressSize(bool isLong)
{
    return isLong ? 5 : 1;
}

// A frame may carry up to 20 preambles: a longer run is no reply starting.
constexpr int kMostPreambles = 20;

int TrailingPreambles(const uint8_t* data, int count)
{
    int n = 0;
    while (n < count && data[count - 1 - n] == kPreamble)
        ++n;
    return n;
}

// A frame starts at the first byte that is no preamble behind at least two.
bool StartsFrame(const uint8_t* d, int i)
{
    return i >= 2 && d[i] != kPreamble && d[i - 1] == kPreamble && d[i - 2] == kPreamble;
}

} // namespace

bool THARTAnswerEnd::SetRequest(const uint8_t* frame, int count)
{
    FActive = false;
    if (!frame)
        return false;
    for (int i = 2; i < count; ++i) {
        if (!StartsFrame(frame, i))
            continue;
        const bool isLong = frame[i] == kLongRequest;
        if ((!isLong && frame[i] != kShortRequest) || count < i + HeaderSize(isLong))
            return false;
        FLong = isLong;
        std::memcpy(FAddress, frame + i + 1, size_t(AddressSize(isLong)));
        FCommand = frame[i + HeaderSize(isLong) - 2];
        FActive = true;
        return true;
    }
    return false;
}

// As the reply's reader checks it: the address without its master and burst
// bits, the rest of a long address, and the command byte.
bool THARTAnswerEnd::Matches(const uint8_t* frame) const
{
    const uint8_t* address = frame + 1;
    if ((address[0] & 0x3F) != (FAddress[0] & 0x3F))
        return false;
    if (FLong && std::memcmp(address + 1, FAddress + 1, 4) != 0)
        return false;
    return frame[HeaderSize(FLong) - 2] == FCommand;
}

int THARTAnswerEnd::HeaderReach() const
{
    return kUsualPreambles + HeaderSize(FLong) + kLeastTail;
}

THARTAnswerEnd::TScan THARTAnswerEnd::Scan(const uint8_t* data, int count) const
{
    TScan r;
    if (!FActive || !data)
        return r;
    const uint8_t delimiter = FLong ? kLongReply : kShortReply;
    const int header = HeaderSize(FLong);
    int damagedEnd = 0;
    for (int i = 2; i < count; ++i) {
        if (data[i] != delimiter || !StartsFrame(data, i))
            continue;
        if (count < i + header) {
            r.Need = i + header + kLeastTail - count;
            return r;
        }
        if (!Matches(data + i))
            continue;
        const int end = i + header + data[i + header - 1] + 1;
        if (count < end) {
            r.Need = end - count;
            r.Exact = true;
            return r;
        }
        uint8_t check = 0;
        for (int k = i; k < end; ++k)
            check ^= data[k];
        // Bytes behind a good reply are not its. A damaged one may have a
        // good one behind it; else silence decides.
        if (check == 0) {
            r.Complete = true;
            r.Damaged = false;
            r.End = end;
            return r;
        }
        r.Damaged = true;
        damagedEnd = end;
    }
    // No reply yet: trailing preambles (not a damaged one's check byte) may start one.
    const int preambles = TrailingPreambles(data + damagedEnd, count - damagedEnd);
    if (preambles > 0)
        r.Need = std::max(0, kUsualPreambles - preambles) + header + kLeastTail;
    return r;
}

bool THARTAnswerEnd::MayHoldReply(const uint8_t* data, int count) const
{
    if (!FActive || !data)
        return true;
    const uint8_t delimiter = FLong ? kLongReply : kShortReply;
    for (int i = 2; i < count; ++i)
        if (data[i] == delimiter && StartsFrame(data, i) && (count < i + HeaderSize(FLong) || Matches(data + i)))
            return true;
    return false;
}

bool THARTAnswerEnd::MayHoldOrBeginReply(const uint8_t* data, int count) const
{
    if (!FActive || !data || count <= 0)
        return false;
    const int preambles = TrailingPreambles(data, count);
    return (preambles > 0 && preambles <= kMostPreambles) || MayHoldReply(data, count);
}

int THARTAnswerEnd::FrameRestOnLine(const uint8_t* data, int count)
{
    if (!data)
        return 0;
    for (int i = 2; i < count; ++i) {
        if (!StartsFrame(data, i))
            continue;
        const bool isLong = data[i] & 0x80;
        const int header = HeaderSize(isLong);
        if (count < i + header)
            return header + kLeastTail - (count - i);
        const int end = i + header + data[i + header - 1] + 1;
        if (end > count)
            return end - count;
        uint8_t check = 0;
        for (int k = i; k < end; ++k)
            check ^= data[k];
        // A whole frame is passed; a start that is no frame (junk behind
        // preambles, a damaged frame) only to its next byte.
        if (check == 0)
            i = end + 1;
    }
    return 0;
}

int THARTAnswerEnd::OtherRepliesEnd(const uint8_t* data, int count) const
{
    if (!FActive || !data)
        return 0;
    int last = 0;
    for (int i = 2; i < count; ++i) {
        if ((data[i] != kShortReply && data[i] != kLongReply) || !StartsFrame(data, i))
            continue;
        const bool isLong = data[i] == kLongReply;
        const int header = HeaderSize(isLong);
        if (count < i + header)
            break;
        const int end = i + header + data[i + header - 1] + 1;
        if (end > count)
            break;
        uint8_t check = 0;
        for (int k = i; k < end; ++k)
            check ^= data[k];
        // A damaged frame, or the request's own reply: not for this rule.
        if (check != 0 || (isLong == FLong && Matches(data + i)))
            return 0;
        last = end;
        i = end + 1; // the next frame's preambles follow
    }
    return last > 0 && !MayHoldReply(data + last, count - last) ? last : 0;
}
