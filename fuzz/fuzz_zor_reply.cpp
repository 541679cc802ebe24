// Arbitrary reply data to the maker's commands. The first byte picks the
// command the engine last sent, the second the table page (144) or the
// running index; the rest becomes the data of a well-formed long reply, so
// every decoder of the maker's command set sees any length and content.
#include "hart/HARTZorGenWithRWTableCommands.h"

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const uint8_t kCommands[] = { 128, 129, 130, 131, 132, 133, 134, 135, 136, 139, 140,
                                         144, 145, 150, 151, 152, 153, 191, 201, 202, 203, 206 };
    if (size < 2 || size > 260)
        return 0;
    static THART_ZorGenWithRWTableCmds engine;
    static bool once = [] {
        THART_Laddress a;
        a.LAddressBytes = { 0x61, 0xA1, 0x20, 0x10, 0x01 };
        engine.SetLaddress(a);
        engine.DevFeatureFlagsHolder()->SetByteCounts(34);
        engine.SetP00NumberID(0);
        return true;
    }();
    (void)once;
    const uint8_t cmd = kCommands[data[0] % sizeof kCommands];
    switch (cmd) {
    case 144: engine.ReadTableByPageCmd144(data[1] & 7, data[1] >> 3); break;
    case 131: data[1] & 1 ? engine.RdSpecP00Param() : engine.RdParam(data[1]); break;
    case 133: engine.RdVMTPair(data[1]); break;
    case 136: engine.RdEchoListPairCmd136(data[1]); break;
    case 150: engine.RdSensCalTableItem(data[1]); break;
    default: engine.SetReceivedTransmittedCmdNum(0, cmd); break;
    }
    engine.SetReceivedTransmittedCmdNum(0, cmd);
    std::vector<uint8_t> frame(5, 0xFF);
    const size_t n = size - 2;
    frame.insert(frame.end(), { 0x86, 0x61, 0xA1, 0x20, 0x10, 0x01, cmd, uint8_t(n + 2), 0, 0 });
    frame.insert(frame.end(), data + 2, data + size);
    uint8_t x = 0;
    for (size_t i = 5; i < frame.size(); ++i)
        x ^= frame[i];
    frame.push_back(x);
    engine.Process(frame.data(), int(frame.size()));
    return 0;
}
