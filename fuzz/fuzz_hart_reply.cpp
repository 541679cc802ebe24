// Arbitrary bytes through the reply path: RemoveSynchron, FrameAnalize, Process
// and every decoder. The first byte picks the command the engine last sent and
// the second its HART revision, so each decoder is reached.
#include "hart/HARTGeneric.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2)
        return 0;
    static THART_Generic engine;
    engine.SetDeviceIDData({ true, 1, 0x010203, 0x26, 0x0A, 0, data[1] & 1 ? 7 : 5 });
    engine.SetReceivedTransmittedCmdNum(0, data[0]);
    engine.ReadDeviceVariablesWithStatus(uint8_t(1 + data[0] % 8), {});
    engine.SetReceivedTransmittedCmdNum(0, data[0]);
    engine.Process(data + 2, int(size - 2));
    return 0;
}
