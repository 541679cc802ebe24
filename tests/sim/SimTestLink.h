#pragma once
// Test side of a simulated line: opens the pty slave with plain POSIX calls and
// reads HART replies with a small reader of its own, so the simulator's codec
// is checked against an independent one.
#include "sim/HartMultidrop.h"
#include "sim/SimLine.h"

#include <gtest/gtest.h>

#include <bit>
#include <chrono>
#include <fcntl.h>
#include <functional>
#include <poll.h>
#include <string>
#include <thread>
#include <termios.h>
#include <unistd.h>
#include <vector>

namespace simtest {

using Bytes = std::vector<uint8_t>;

// Bound of a wait for bytes that must come.
inline constexpr int kReplyMs = 20000;
// Window of a wait whose expected answer is silence: short, since it always
// runs out; a reply that should not come comes at once on an idle line.
inline constexpr int kNoReplyMs = 150;

// Checks pred every few milliseconds until it holds; false after the bound.
inline bool WaitFor(const std::function<bool()>& pred, std::chrono::milliseconds bound = std::chrono::seconds(10))
{
    const auto deadline = std::chrono::steady_clock::now() + bound;
    while (!pred()) {
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

struct Reply {
    bool found = false;
    bool checkOk = false;
    bool longFrame = false;
    Bytes address;
    int command = -1;
    int responseCode = -1;
    int status = -1;
    Bytes data; // after the two status bytes
    size_t noiseBefore = 0; // bytes before the preambles
    int preambles = 0;

    uint16_t U16(size_t at) const { return static_cast<uint16_t>((data.at(at) << 8) | data.at(at + 1)); }
    uint32_t U24(size_t at) const { return (uint32_t(data.at(at)) << 16) | U16(at + 1); }
    uint32_t U32(size_t at) const { return (uint32_t(U16(at)) << 16) | U16(at + 2); }
    float F32(size_t at) const { return std::bit_cast<float>(U32(at)); }
    uint16_t U16LE(size_t at) const { return static_cast<uint16_t>(data.at(at) | (data.at(at + 1) << 8)); }
    float F32LE(size_t at) const
    {
        return std::bit_cast<float>(uint32_t(U16LE(at)) | (uint32_t(U16LE(at + 2)) << 16));
    }
};

// Parses the first reply frame in `raw`. Only the reply layout is assumed:
// preambles 0xFF, delimiter 0x06 or 0x86, address, command, count, data, check.
inline Reply ParseReply(const Bytes& raw)
{
    Reply r;
    size_t i = 0;
    while (i < raw.size()) {
        size_t run = 0;
        while (i + run < raw.size() && raw[i + run] == 0xFF)
            ++run;
        if (run >= 2 && i + run < raw.size() && (raw[i + run] == 0x06 || raw[i + run] == 0x86)) {
            r.noiseBefore = i;
            r.preambles = static_cast<int>(run);
            i += run;
            break;
        }
        i += run == 0 ? 1 : run;
    }
    if (i >= raw.size())
        return r;
    const size_t start = i;
    r.longFrame = raw[i] == 0x86;
    const size_t addrLen = r.longFrame ? 5 : 1;
    if (raw.size() < start + addrLen + 3)
        return r;
    r.address.assign(raw.begin() + static_cast<long>(start + 1), raw.begin() + static_cast<long>(start + 1 + addrLen));
    r.command = raw[start + 1 + addrLen];
    const size_t count = raw[start + 2 + addrLen];
    const size_t dataAt = start + 3 + addrLen;
    if (raw.size() < dataAt + count + 1 || count < 2)
        return r;
    uint8_t x = 0;
    for (size_t k = start; k <= dataAt + count; ++k)
        x ^= raw[k];
    r.found = true;
    r.checkOk = x == 0;
    r.responseCode = raw[dataAt];
    r.status = raw[dataAt + 1];
    r.data.assign(raw.begin() + static_cast<long>(dataAt + 2), raw.begin() + static_cast<long>(dataAt + count));
    return r;
}

// A request frame with five preambles: short when `address` has one byte.
inline Bytes Request(const Bytes& address, uint8_t command, const Bytes& data = {}, bool primary = true)
{
    Bytes f(5, 0xFF);
    f.push_back(address.size() == 1 ? 0x02 : 0x82);
    Bytes a = address;
    a[0] = static_cast<uint8_t>((a[0] & 0x3F) | (primary ? 0x80 : 0));
    f.insert(f.end(), a.begin(), a.end());
    f.push_back(command);
    f.push_back(static_cast<uint8_t>(data.size()));
    f.insert(f.end(), data.begin(), data.end());
    uint8_t x = 0;
    for (size_t k = 5; k < f.size(); ++k)
        x ^= f[k];
    f.push_back(x);
    return f;
}

inline Bytes FloatBytes(float v)
{
    const uint32_t u = std::bit_cast<uint32_t>(v);
    return {static_cast<uint8_t>(u >> 24), static_cast<uint8_t>(u >> 16), static_cast<uint8_t>(u >> 8),
            static_cast<uint8_t>(u)};
}

inline std::string UnpackAscii(const Bytes& d, size_t at, size_t bytes)
{
    std::string s;
    for (size_t i = 0; i + 2 < bytes; i += 3) {
        const uint32_t v = (uint32_t(d.at(at + i)) << 16) | (uint32_t(d.at(at + i + 1)) << 8) | d.at(at + i + 2);
        for (int k = 3; k >= 0; --k) {
            const int c = (v >> (6 * k)) & 0x3F;
            s.push_back(static_cast<char>(c < 32 ? c + 64 : c));
        }
    }
    while (!s.empty() && s.back() == ' ')
        s.pop_back();
    return s;
}

inline Bytes PackAscii(const std::string& text, size_t chars)
{
    std::string t = text;
    t.resize(chars, ' ');
    Bytes out;
    for (size_t i = 0; i < chars; i += 4) {
        uint32_t v = 0;
        for (size_t k = 0; k < 4; ++k)
            v = (v << 6) | (static_cast<uint8_t>(std::toupper(static_cast<unsigned char>(t[i + k]))) & 0x3F);
        out.push_back(static_cast<uint8_t>(v >> 16));
        out.push_back(static_cast<uint8_t>(v >> 8));
        out.push_back(static_cast<uint8_t>(v));
    }
    return out;
}

// Opens the slave side of a line raw and exchanges frames on it.
class Port {
public:
    explicit Port(const std::string& path)
    {
        m_fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
        if (m_fd >= 0) {
            termios t{};
            ::tcgetattr(m_fd, &t);
            ::cfmakeraw(&t);
            ::tcsetattr(m_fd, TCSANOW, &t);
        }
    }
    ~Port()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    bool Ok() const { return m_fd >= 0; }
    int Fd() const { return m_fd; }

    // Each request after the first starts on a drained line: a reply that came
    // late to an earlier one is never taken as the answer to this one. Before
    // the first, what waits is left for the test to see.
    void Write(const Bytes& b)
    {
        if (m_wrote)
            Drain();
        m_wrote = true;
        ASSERT_EQ(::write(m_fd, b.data(), b.size()), static_cast<ssize_t>(b.size()));
    }
    // Drops whatever has arrived and not been read.
    void Drain()
    {
        uint8_t buf[512];
        while (::read(m_fd, buf, sizeof buf) > 0) {
        }
    }

    // Reads until `done` says the bytes are complete or `ms` pass without one.
    template <class Done>
    Bytes ReadUntil(int ms, Done done)
    {
        Bytes got;
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (!done(got)) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now()).count();
            if (left <= 0)
                break;
            pollfd p{m_fd, POLLIN, 0};
            if (::poll(&p, 1, static_cast<int>(left)) <= 0)
                continue;
            uint8_t buf[512];
            const ssize_t n = ::read(m_fd, buf, sizeof buf);
            if (n <= 0)
                break;
            got.insert(got.end(), buf, buf + n);
        }
        return got;
    }
    Bytes ReadFor(int ms)
    {
        return ReadUntil(ms, [](const Bytes&) { return false; });
    }
    // One reply frame; an empty result after `ms` means no reply. The default
    // waits for a reply that must come: it returns as soon as the reply is
    // whole, and a loaded machine may starve the simulator's thread for a
    // while. Where no reply is the expected answer, pass kNoReplyMs.
    Reply Transact(const Bytes& request, int ms = kReplyMs)
    {
        Write(request);
        return ParseReply(ReadUntil(ms, [](const Bytes& b) { return ParseReply(b).found; }));
    }

private:
    int m_fd = -1;
    bool m_wrote = false;
};

// A line with its devices and an open port on it.
class LineFixture : public ::testing::Test {
protected:
    void StartLine()
    {
        std::string error;
        ASSERT_TRUE(line.Start(&error)) << error;
        port = std::make_unique<Port>(line.SlavePath());
        ASSERT_TRUE(port->Ok());
    }
    Bytes LongAddressOf(const std::shared_ptr<sim::SimDevice>& d) const
    {
        const auto a = d->LongAddress();
        return Bytes(a.begin(), a.end());
    }

    std::shared_ptr<sim::HartMultidrop> hart = std::make_shared<sim::HartMultidrop>();
    sim::SimLine line{hart};
    std::unique_ptr<Port> port;
};

} // namespace simtest
