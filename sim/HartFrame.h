#pragma once
// HART data-link framing, written from the wire layout alone: preambles 0xFF,
// delimiter (0x02/0x82 request, 0x06/0x86 reply), address (1 or 5 bytes), command,
// byte count, data, and a check byte that XORs delimiter through data.
#include "sim/SimTypes.h"

#include <array>
#include <string>

namespace sim {

constexpr uint8_t kDelimShortRequest = 0x02;
constexpr uint8_t kDelimLongRequest = 0x82;
constexpr uint8_t kDelimShortReply = 0x06;
constexpr uint8_t kDelimLongReply = 0x86;

struct HartRequest {
    bool longFrame = false;
    std::array<uint8_t, 5> address{}; // short frames use address[0] only
    uint8_t command = 0;              // 31 when an expanded command follows
    bool expanded = false;
    uint16_t expandedCommand = 0;
    Bytes data;                       // after the byte count (and after the expanded number)
    Bytes raw;                        // the frame as received, preambles included
    bool checkOk = true;
    int preambles = 0;

    uint8_t PollingAddress() const { return address[0] & 0x3F; }
    bool PrimaryMaster() const { return (address[0] & 0x80) != 0; }
    bool IsBroadcast() const;
};

// Collects request frames from a byte stream. Bytes before at least two
// preambles, and frames other than requests, are dropped.
class HartFrameReader {
public:
    void Feed(const uint8_t* data, size_t size, std::vector<HartRequest>& out);
    void Reset() { m_buffer.clear(); }
    bool HasPartial() const;

private:
    bool TakeFrame(std::vector<HartRequest>& out); // false: wait for more bytes
    Bytes m_buffer;
};

// Builds the reply frame to a request: same address (burst bit clear), the
// request's command, the two status bytes and the data.
Bytes BuildHartReply(const HartRequest& request, int preambles, uint8_t responseCode,
                     uint8_t deviceStatus, const Bytes& data);

uint8_t XorCheck(const uint8_t* data, size_t size);

// Big-endian writers and readers used by every command layout.
class ByteWriter {
public:
    explicit ByteWriter(Bytes& out) : m_out(out) {}
    ByteWriter& U8(unsigned v);
    ByteWriter& U16(unsigned v);
    ByteWriter& U24(uint32_t v);
    ByteWriter& U32(uint32_t v);
    ByteWriter& U64(uint64_t v);
    ByteWriter& F32(float v);
    ByteWriter& U16LE(unsigned v);
    ByteWriter& U32LE(uint32_t v);
    ByteWriter& F32LE(float v);
    ByteWriter& Raw(const Bytes& v);
    ByteWriter& Fill(size_t count, uint8_t v);

private:
    Bytes& m_out;
};

uint16_t ReadU16(const Bytes& d, size_t at);
uint32_t ReadU24(const Bytes& d, size_t at);
uint32_t ReadU32(const Bytes& d, size_t at);
float ReadF32(const Bytes& d, size_t at);
uint16_t ReadU16LE(const Bytes& d, size_t at);
float ReadF32LE(const Bytes& d, size_t at);

// HART packed ASCII: four 6-bit characters in three bytes.
Bytes PackAscii(const std::string& text, size_t chars);
std::string UnpackAscii(const Bytes& d, size_t at, size_t bytes);
// Four BCD digits in two bytes; -1 when a nibble is not a decimal digit.
int DecodeBcd4(uint8_t hi, uint8_t lo);

} // namespace sim
