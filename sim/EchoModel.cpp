/*
 * Derives the echo data of one simulated level gauge from a single input, the distance to the
 * surface. Peaks turns that distance into a short sorted list of echoes; List converts it to
 * decibels and marks the level echo, while Map draws the same peaks as bell curves over noise and
 * transmit ringing. Since both start from Peaks, the list and the sampled curves agree. Nothing is
 * stored between calls, so equal arguments give equal results.
 */
#include "sim/EchoModel.h"

#include "sim/HartFrame.h"

#include <algorithm>
#include <cmath>

namespace sim {

namespace {

constexpr double kPeakWidth = 0.04; // metres, one standard deviation
constexpr double kMaxAd = 4095.0;

// Mixes sample number and sweep seed into repeatable noise, so a map read page by page within one
// tick stays consistent.
uint32_t Hash(uint32_t a, uint32_t b)
{
    uint32_t h = a * 0x9E3779B1u ^ (b + 0x7F4A7C15u + (a << 6) + (a >> 2));
    h ^= h >> 15;
    h *= 0x2C1B3C6Du;
    h ^= h >> 12;
    return h;
}

} // namespace

EchoModel::EchoModel(bool flagNegativeSamples) : m_flagNegative(flagNegativeSamples)
{
    m_maps[0] = {1200, 20, 0.01, 0.0};
    m_maps[1] = {600, 10, 0.02, 0.0};
    m_maps[2] = {400, 10, 0.03, 0.0};
    m_maps[3] = {400, 10, 0.03, 0.0};
}

// Clamping to 1 keeps the logarithm defined: 4000 counts give 20*log10(32), about 30.1 dB, and 0
// counts give about -41.9 dB.
double EchoModel::AdToDb(double ad)
{
    return 20.0 * std::log10(std::max(ad, 1.0) / kReferenceAmplitude);
}

std::vector<EchoModel::Peak> EchoModel::Peaks(double d, bool echoLost) const
{
    // The pipe echo is present even when the surface echo is lost.
    std::vector<Peak> p{{kObstacleDistance, 900.0, true}};
    if (!echoLost) {
        p.push_back({d, 2800.0 * std::max(0.3, 1.0 - d / 40.0), false});
        p.push_back({2 * d, 700.0, false}); // the first multiple echo
    }
    // Map 0 sets the range for all maps: (1199 - 20) * 0.01 = 11.79 m, so a surface at 6 m loses
    // its multiple at 12 m.
    const double range = m_maps[0].DistanceOf(m_maps[0].samples - 1);
    std::erase_if(p, [&](const Peak& k) { return k.distance <= 0.35 || k.distance >= range; });
    std::sort(p.begin(), p.end(), [](const Peak& a, const Peak& b) { return a.distance < b.distance; });
    return p;
}

std::vector<EchoItem> EchoModel::List(double d, bool echoLost) const
{
    std::vector<EchoItem> out;
    for (const auto& p : Peaks(d, echoLost))
        out.push_back({static_cast<float>(p.distance), static_cast<float>(AdToDb(p.amplitude)),
                       !echoLost && p.distance == d});
    return out;
}

std::vector<uint16_t> EchoModel::Map(int map, double d, bool echoLost, uint32_t tick) const
{
    const auto& g = Geometry(map);
    const auto peaks = Peaks(d, echoLost);
    std::vector<uint16_t> s(static_cast<size_t>(g.samples));
    for (int n = 0; n < g.samples; ++n) {
        const double x = g.DistanceOf(n);
        // The map number shifts the seed, so maps of one sweep get different noise, between 30 and
        // 149 counts.
        double v = 30.0 + Hash(static_cast<uint32_t>(n), tick + static_cast<uint32_t>(map) * 7919u) % 120;
        if (x >= -0.05)
            v += 3600.0 * std::exp(-std::max(0.0, x) / 0.12); // transmit ringing
        bool negative = false;
        for (const auto& p : peaks) {
            const double z = (x - p.distance) / kPeakWidth;
            const double add = p.amplitude * std::exp(-0.5 * z * z);
            v += add;
            negative = negative || (p.negative && add > 50.0);
        }
        auto sample = static_cast<uint16_t>(std::clamp(v, 0.0, kMaxAd));
        // The lowest bit is given up as a sign flag. With 900 counts at the pipe, the limit of 50
        // flags samples within about 0.096 m of it.
        if (m_flagNegative)
            sample = static_cast<uint16_t>((sample & ~1u) | (negative ? 1u : 0u));
        s[static_cast<size_t>(n)] = sample;
    }
    return s;
}

// The writes must add up to 95 bytes, the length WritePage requires, and the first byte must be a
// length unit.
Bytes EchoModel::DefaultDescriptorPage(int page)
{
    const bool cal = page == 1;
    Bytes b;
    ByteWriter w(b);
    w.U8(45).U16LE(1).U16LE(1).U16LE(0).U16LE(3500).U16LE(1);
    w.F32LE(1.0f).F32LE(2.111f).F32LE(4.4f).F32LE(8.927f);
    w.U16LE(10).U16LE(50).F32LE(0.2f).U16LE(300);
    w.F32LE(0.3f).U16LE(cal ? 1400 : 1500);   // main threshold: start
    w.F32LE(5.0f).U16LE(cal ? 350 : 400);     // mid
    w.F32LE(11.0f).U16LE(cal ? 180 : 200);    // end
    w.F32LE(static_cast<float>(kObstacleDistance)).U16LE(cal ? 650 : 700).F32LE(0.3f); // mask over the pipe
    for (int i = 0; i < 3; ++i)
        w.F32LE(0).U16LE(0).F32LE(0); // disabled mask windows
    return b;
}

} // namespace sim
