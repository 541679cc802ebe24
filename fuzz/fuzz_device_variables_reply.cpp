// Arbitrary reply data to the model engines' own decoders (the variables of
// command 141 and the KR610's own length unit in the universal replies). The
// first byte picks the model and the command; the rest becomes the data of a
// well-formed long reply, so the decoders see any length and content.
#include "devices/HARTZorKR610.h"
#include "devices/HARTZorP350.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace {

void Answer(THART_ZorGenWithRWTableCmds& engine, uint8_t cmd, const uint8_t* data, size_t n)
{
    switch (cmd) {
    case 141: engine.ReadDeviceVariablesExtCmd141(); break;
    case 1: engine.RdPrimaryVariable(); break;
    default: engine.RdCurrAndFourDVar(); break;
    }
    const auto& a = engine.Laddress().LAddressBytes;
    std::vector<uint8_t> frame(5, 0xFF);
    frame.insert(frame.end(), { 0x86, uint8_t(a[0] | 0x80), a[1], a[2], a[3], a[4], cmd, uint8_t(n + 2), 0, 0 });
    frame.insert(frame.end(), data, data + n);
    uint8_t x = 0;
    for (size_t i = 5; i < frame.size(); ++i)
        x ^= frame[i];
    frame.push_back(x);
    engine.Process(frame.data(), int(frame.size()));
}

template <class TEngine>
TEngine& Engine()
{
    static TEngine engine;
    static bool once = [] {
        THART_Laddress a;
        a.LAddressBytes = { 0x61, 0xA1, 0x20, 0x10, 0x01 };
        engine.SetLaddress(a);
        return true;
    }();
    (void)once;
    return engine;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const uint8_t kCommands[] = { 141, 1, 3 };
    if (size < 1 || size > 250)
        return 0;
    const uint8_t cmd = kCommands[(data[0] >> 1) % sizeof kCommands];
    if (data[0] & 1)
        Answer(Engine<THART_ZorKR610>(), cmd, data + 1, size - 1);
    else
        Answer(Engine<THART_ZorP350>(), cmd, data + 1, size - 1);
    return 0;
}
