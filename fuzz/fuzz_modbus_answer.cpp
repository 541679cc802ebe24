// Any bytes as the controller's answer to a HART request: the Modbus engine
// must check them without reading or writing past its buffers.
#include "comm/MyCHModbusSettings.h"
#include "comm/VRD330CommandEngine.h"

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static TMyCHModbusSettings settings;
    static TVRD330CommandEngine engine;
    engine.SetCHModbusSettings(&settings);
    const uint8_t request[] = { 0xFF, 0xFF, 0x02, 0x80, 0x00, 0x00, 0x82 };
    engine.SendHARTFrame(request, sizeof request);
    engine.ProcessReceivedFrame(data, static_cast<int>(size));
    std::vector<uint8_t> out(256);
    int count = 0;
    if (engine.GetReceivedHARTFrame(out.data(), count) && (count <= 0 || count > 255))
        __builtin_trap();
    return 0;
}
