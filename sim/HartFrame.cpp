/*
 * Splits a received byte stream into HART requests, builds reply frames, and packs or unpacks the
 * number and text formats used in their data. HartFrameReader keeps unfinished input between calls
 * to Feed, which runs TakeFrame until the buffer holds no further complete frame. BuildHartReply
 * takes the address, the command and any expanded command number from the request, so a reply
 * matches what was asked. ByteWriter appends to a buffer owned by the caller, which must outlive
 * the writer.
 */
#include "sim/HartFrame.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace sim {

// The mask drops the master and burst bits, leaving the 38-bit unique address; all zero means
// every device is meant.
bool HartRequest::IsBroadcast() const
{
    return longFrame && (address[0] & 0x3F) == 0 && address[1] == 0 && address[2] == 0 &&
           address[3] == 0 && address[4] == 0;
}

// XOR over a frame that includes its own check byte gives 0, which is how TakeFrame tests it.
uint8_t XorCheck(const uint8_t* data, size_t size)
{
    uint8_t x = 0;
    for (size_t i = 0; i < size; ++i)
        x ^= data[i];
    return x;
}

// One chunk may hold several frames or part of one. The loop ends because TakeFrame removes bytes
// whenever it returns true.
void HartFrameReader::Feed(const uint8_t* data, size_t size, std::vector<HartRequest>& out)
{
    m_buffer.insert(m_buffer.end(), data, data + size);
    while (!m_buffer.empty() && TakeFrame(out)) {
    }
}

// A single 0xFF does not count as a partial frame; two of them, or one byte of another value, do.
bool HartFrameReader::HasPartial() const
{
    return std::any_of(m_buffer.begin(), m_buffer.end(), [](uint8_t b) { return b != 0xFF; }) ||
           m_buffer.size() > 1;
}

bool HartFrameReader::TakeFrame(std::vector<HartRequest>& out)
{
    // Find two preambles followed by a delimiter.
    size_t start = 0;
    bool found = false;
    for (size_t i = 2; i < m_buffer.size(); ++i) {
        if (m_buffer[i - 2] == 0xFF && m_buffer[i - 1] == 0xFF && m_buffer[i] != 0xFF) {
            start = i;
            found = true;
            break;
        }
    }
    // Without a delimiter after two preambles, nothing before the trailing 0xFF run can start a
    // frame. Keeping that run lets a frame whose preambles end this chunk be recognised in the
    // next one.
    if (!found) {
        // Keep only a possible run of preambles at the end.
        size_t keep = 0;
        while (keep < m_buffer.size() && m_buffer[m_buffer.size() - 1 - keep] == 0xFF)
            ++keep;
        keep = std::min<size_t>(keep, 30);
        m_buffer.erase(m_buffer.begin(), m_buffer.end() - static_cast<long>(keep));
        return false;
    }
    const uint8_t delim = m_buffer[start];
    // Only the bytes up to the delimiter go; returning true makes Feed search again in what
    // follows.
    if (delim != kDelimShortRequest && delim != kDelimLongRequest) {
        // A reply, burst frame or noise: not for a field device.
        m_buffer.erase(m_buffer.begin(), m_buffer.begin() + static_cast<long>(start) + 1);
        return true;
    }
    const bool isLong = delim == kDelimLongRequest;
    const size_t addrLen = isLong ? 5 : 1;
    const size_t header = 1 + addrLen + 2; // delimiter, address, command, byte count
    // Returning false leaves the buffer untouched, so the next Feed parses this frame again from
    // its start. The size test must precede reading the byte count.
    if (m_buffer.size() < start + header)
        return false;
    const size_t count = m_buffer[start + header - 1];
    // A long request without data takes 8 header bytes, 0 data bytes and the check byte, 9 in all.
    const size_t total = header + count + 1;
    if (m_buffer.size() < start + total)
        return false;

    HartRequest r;
    r.longFrame = isLong;
    std::copy_n(m_buffer.begin() + static_cast<long>(start) + 1, addrLen, r.address.begin());
    r.command = m_buffer[start + 1 + addrLen];
    r.data.assign(m_buffer.begin() + static_cast<long>(start + header),
                  m_buffer.begin() + static_cast<long>(start + header + count));
    // A frame with a wrong check byte is still delivered, marked in checkOk, and the receiver
    // decides what to do with it.
    r.checkOk = XorCheck(m_buffer.data() + start, total) == 0;
    // Counting backwards takes in the whole preamble run, not just the two bytes that matched, and
    // leaves earlier noise out of raw.
    size_t pre = 0;
    while (pre < start && m_buffer[start - 1 - pre] == 0xFF)
        ++pre;
    r.preambles = static_cast<int>(pre);
    r.raw.assign(m_buffer.begin() + static_cast<long>(start - pre),
                 m_buffer.begin() + static_cast<long>(start + total));
    // The expanded number, high byte first, moves out of data so that handlers see only the
    // parameters; raw still contains it.
    if (isLong && r.command == 31 && r.data.size() >= 2) {
        r.expanded = true;
        r.expandedCommand = static_cast<uint16_t>((r.data[0] << 8) | r.data[1]);
        r.data.erase(r.data.begin(), r.data.begin() + 2);
    }
    m_buffer.erase(m_buffer.begin(), m_buffer.begin() + static_cast<long>(start + total));
    out.push_back(std::move(r));
    return true;
}

// The check byte covers everything from the delimiter on, so begin is noted after the preambles.
// The mask 0xBF clears the burst bit and keeps the master bit. The byte count includes the status
// bytes and any expanded number, so data beyond 253 bytes, or 251 when expanded, is cut off.
Bytes BuildHartReply(const HartRequest& request, int preambles, uint8_t responseCode,
                     uint8_t deviceStatus, const Bytes& data)
{
    Bytes f(static_cast<size_t>(std::clamp(preambles, 2, 20)), 0xFF);
    const size_t begin = f.size();
    f.push_back(request.longFrame ? kDelimLongReply : kDelimShortReply);
    if (request.longFrame) {
        f.push_back(request.address[0] & 0xBF);
        f.insert(f.end(), request.address.begin() + 1, request.address.end());
    } else {
        f.push_back(request.address[0] & 0xBF);
    }
    f.push_back(request.command);
    Bytes body{responseCode, deviceStatus};
    if (request.expanded)
        ByteWriter(body).U16(request.expandedCommand);
    body.insert(body.end(), data.begin(), data.end());
    f.push_back(static_cast<uint8_t>(std::min<size_t>(body.size(), 255)));
    f.insert(f.end(), body.begin(), body.begin() + static_cast<long>(std::min<size_t>(body.size(), 255)));
    f.push_back(XorCheck(f.data() + begin, f.size() - begin));
    return f;
}

// Keeps the low 8 bits only; the wider writers rely on this and pass shifted values without
// masking. U16(0x1234) appends 0x12, 0x34 and U16LE appends 0x34, 0x12.
ByteWriter& ByteWriter::U8(unsigned v)
{
    m_out.push_back(static_cast<uint8_t>(v));
    return *this;
}
ByteWriter& ByteWriter::U16(unsigned v)
{
    return U8(v >> 8).U8(v);
}
ByteWriter& ByteWriter::U24(uint32_t v)
{
    return U8(v >> 16).U8(v >> 8).U8(v);
}
ByteWriter& ByteWriter::U32(uint32_t v)
{
    return U16(v >> 16).U16(v & 0xFFFF);
}
ByteWriter& ByteWriter::U64(uint64_t v)
{
    return U32(static_cast<uint32_t>(v >> 32)).U32(static_cast<uint32_t>(v));
}
// Sends the bit pattern of the float, high byte first: 1.0 becomes 3F 80 00 00.
ByteWriter& ByteWriter::F32(float v)
{
    return U32(std::bit_cast<uint32_t>(v));
}
ByteWriter& ByteWriter::U16LE(unsigned v)
{
    return U8(v).U8(v >> 8);
}
ByteWriter& ByteWriter::U32LE(uint32_t v)
{
    return U16LE(v & 0xFFFF).U16LE(v >> 16);
}
ByteWriter& ByteWriter::F32LE(float v)
{
    return U32LE(std::bit_cast<uint32_t>(v));
}
ByteWriter& ByteWriter::Raw(const Bytes& v)
{
    m_out.insert(m_out.end(), v.begin(), v.end());
    return *this;
}
ByteWriter& ByteWriter::Fill(size_t count, uint8_t v)
{
    m_out.insert(m_out.end(), count, v);
    return *this;
}

// The readers use at(), which checks bounds, so command handlers test the data size first and
// answer with a response code instead.
uint16_t ReadU16(const Bytes& d, size_t at)
{
    return static_cast<uint16_t>((d.at(at) << 8) | d.at(at + 1));
}
uint32_t ReadU24(const Bytes& d, size_t at)
{
    return (uint32_t(d.at(at)) << 16) | (uint32_t(d.at(at + 1)) << 8) | d.at(at + 2);
}
uint32_t ReadU32(const Bytes& d, size_t at)
{
    return (uint32_t(ReadU16(d, at)) << 16) | ReadU16(d, at + 2);
}
float ReadF32(const Bytes& d, size_t at)
{
    return std::bit_cast<float>(ReadU32(d, at));
}
uint16_t ReadU16LE(const Bytes& d, size_t at)
{
    return static_cast<uint16_t>(d.at(at) | (d.at(at + 1) << 8));
}
float ReadF32LE(const Bytes& d, size_t at)
{
    const uint32_t v = uint32_t(ReadU16LE(d, at)) | (uint32_t(ReadU16LE(d, at + 2)) << 16);
    return std::bit_cast<float>(v);
}

// The text is cut or padded to chars, then packed in groups of four, so 5 characters take 6 bytes
// like 8 do. "ABCD" has the codes 1, 2, 3, 4 and becomes 04 20 C4.
Bytes PackAscii(const std::string& text, size_t chars)
{
    std::string t = text.substr(0, chars);
    t.resize(chars, ' ');
    Bytes out;
    for (size_t i = 0; i < chars; i += 4) {
        uint8_t c[4];
        for (int k = 0; k < 4; ++k) {
            char ch = i + k < t.size() ? t[i + k] : ' ';
            if (ch >= 'a' && ch <= 'z')
                ch = static_cast<char>(ch - 'a' + 'A');
            c[k] = static_cast<uint8_t>(ch) & 0x3F;
        }
        out.push_back(static_cast<uint8_t>((c[0] << 2) | (c[1] >> 4)));
        out.push_back(static_cast<uint8_t>((c[1] << 4) | (c[2] >> 2)));
        out.push_back(static_cast<uint8_t>((c[2] << 6) | c[3]));
    }
    return out;
}

// Codes below 32 are letters and get 64 added back: 1 becomes 'A'. A last group shorter than three
// bytes is ignored, and the padding spaces are removed.
std::string UnpackAscii(const Bytes& d, size_t at, size_t bytes)
{
    std::string s;
    for (size_t i = 0; i + 2 < bytes; i += 3) {
        const uint8_t b0 = d.at(at + i), b1 = d.at(at + i + 1), b2 = d.at(at + i + 2);
        const uint8_t codes[4] = {static_cast<uint8_t>(b0 >> 2),
                                  static_cast<uint8_t>(((b0 & 0x03) << 4) | (b1 >> 4)),
                                  static_cast<uint8_t>(((b1 & 0x0F) << 2) | (b2 >> 6)),
                                  static_cast<uint8_t>(b2 & 0x3F)};
        for (uint8_t v : codes)
            s.push_back(static_cast<char>(v < 32 ? v + 64 : v));
    }
    while (!s.empty() && s.back() == ' ')
        s.pop_back();
    return s;
}

// 0x12 and 0x34 give 1234; 0x1A in either byte gives -1.
int DecodeBcd4(uint8_t hi, uint8_t lo)
{
    const int n[4] = {hi >> 4, hi & 0xF, lo >> 4, lo & 0xF};
    int v = 0;
    for (int d : n) {
        if (d > 9)
            return -1;
        v = v * 10 + d;
    }
    return v;
}

} // namespace sim
