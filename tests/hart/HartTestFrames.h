#pragma once
// Reply frames written from the wire layout, independent of the engine's
// own builder: preambles, delimiter, address, command, byte count, data, XOR.
#include <QByteArray>
#include <cstdint>
#include <initializer_list>
#include <vector>

namespace harttest {

using Bytes = std::vector<uint8_t>;

inline uint8_t Xor(const Bytes& b)
{
    uint8_t x = 0;
    for (uint8_t v : b)
        x ^= v;
    return x;
}

inline Bytes WithPreambles(const Bytes& frame, int preambles)
{
    Bytes out(size_t(preambles), 0xFF);
    out.insert(out.end(), frame.begin(), frame.end());
    return out;
}

// data begins with response code and device status.
inline Bytes ShortReply(uint8_t address, uint8_t cmd, const Bytes& data, int preambles = 5)
{
    Bytes f { 0x06, address, cmd, uint8_t(data.size()) };
    f.insert(f.end(), data.begin(), data.end());
    f.push_back(Xor(f));
    return WithPreambles(f, preambles);
}

// A device's reply echoes the master bit of the request: the primary master's unless told.
inline Bytes LongReply(const Bytes& laddress5, uint8_t cmd, const Bytes& data, int preambles = 5, bool primary = true)
{
    Bytes f { 0x86 };
    f.insert(f.end(), laddress5.begin(), laddress5.end());
    if (primary)
        f[1] |= 0x80;
    f.push_back(cmd);
    f.push_back(uint8_t(data.size()));
    f.insert(f.end(), data.begin(), data.end());
    f.push_back(Xor(f));
    return WithPreambles(f, preambles);
}

inline QByteArray Q(const Bytes& b)
{
    return QByteArray(reinterpret_cast<const char*>(b.data()), qsizetype(b.size()));
}

inline Bytes FromQ(const QByteArray& q)
{
    return Bytes(q.begin(), q.end());
}

inline void PutFloat(Bytes& b, float v)
{
    uint32_t u;
    static_assert(sizeof u == sizeof v);
    __builtin_memcpy(&u, &v, 4);
    for (int s = 24; s >= 0; s -= 8)
        b.push_back(uint8_t(u >> s));
}

// Command-0 reply data of a revision-5 device (response code and status first).
inline Bytes Cmd0DataRev5(uint8_t manuf, uint8_t type, uint32_t devID, uint8_t preambles = 5)
{
    return { 0, 0, 254, manuf, type, preambles, 5, 1, 3, 0x09, 0, uint8_t(devID >> 16), uint8_t(devID >> 8), uint8_t(devID) };
}

// Command-0 reply data of a revision-7 device.
inline Bytes Cmd0DataRev7(uint16_t expType, uint32_t devID, uint16_t manuf, uint16_t privateLabel)
{
    return { 0, 0, 254, uint8_t(expType >> 8), uint8_t(expType), 5, 7, 2, 4, 0x11, 0,
        uint8_t(devID >> 16), uint8_t(devID >> 8), uint8_t(devID), 5, 4, 0x12, 0x34, 0x01,
        uint8_t(manuf >> 8), uint8_t(manuf), uint8_t(privateLabel >> 8), uint8_t(privateLabel), 0x40 };
}

} // namespace harttest
