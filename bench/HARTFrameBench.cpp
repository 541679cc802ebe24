// Frame build and parse costs of the HART engine.
#include "hart/HARTGeneric.h"

#include <benchmark/benchmark.h>
#include <vector>

namespace {

// Builds a long-frame reply to command 3 from the given address; with 5 preambles and no noise it
// is 40 bytes: 5 + 10 header and status + 24 data + 1 check byte.
std::vector<uint8_t> Cmd3Reply(const THART_Laddress& a, int preambles, bool noise)
{
    std::vector<uint8_t> f;
    if (noise)
        f = { 0x13, 0xFF, 0x00, 0x7E, 0x55, 0xA5 };
    f.insert(f.end(), size_t(preambles), 0xFF);
    // Marks the delimiter, because the check byte must cover neither noise nor preambles.
    const size_t start = f.size();
    // The byte count 26 is the two status bytes plus the 24 data bytes added below; change them
    // together.
    f.insert(f.end(), { 0x86, uint8_t(a.LAddressBytes[0] | 0x80), a.LAddressBytes[1], a.LAddressBytes[2],
                          a.LAddressBytes[3], a.LAddressBytes[4], 3, 26, 0, 0 });
    for (int i = 0; i < 24; ++i)
        f.push_back(uint8_t(i == 4 ? 45 : 0x41));
    uint8_t x = 0;
    for (size_t i = start; i < f.size(); ++i)
        x ^= f[i];
    f.push_back(x);
    return f;
}

void BM_Cmd3BuildAndParse(benchmark::State& state)
{
    THART_Generic engine;
    engine.SetDeviceIDData({ true, 0, 0x010203, 0x26, 0x0A, 0, 5 });
    // Taken after SetDeviceIDData, so the reply carries the address the engine now uses.
    const auto reply = Cmd3Reply(engine.Laddress(), 5, false);
    for (auto _ : state) {
        engine.RdCurrAndFourDVar();
        benchmark::DoNotOptimize(engine.OutgoingFrameSize());
        benchmark::DoNotOptimize(engine.Process(reply.data(), int(reply.size())));
    }
}
BENCHMARK(BM_Cmd3BuildAndParse);

void BM_RemoveSynchron20PreamblesAndNoise(benchmark::State& state)
{
    THART_Generic engine;
    engine.SetDeviceIDData({ true, 0, 0x010203, 0x26, 0x0A, 0, 5 });
    const auto reply = Cmd3Reply(engine.Laddress(), 20, true);
    // The request is built once, before the loop, so only parsing the 61 bytes is timed.
    engine.RdCurrAndFourDVar();
    for (auto _ : state)
        benchmark::DoNotOptimize(engine.Process(reply.data(), int(reply.size())));
}
BENCHMARK(BM_RemoveSynchron20PreamblesAndNoise);

} // namespace
