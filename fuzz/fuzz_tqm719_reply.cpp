// Any bytes as the modem's answer: the first byte picks the command that was
// sent, the rest is the reply. Decoding must stay inside its buffers and keep
// the configuration within its value ranges.
#include "comm/TQM719CommandEngine.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const int kCommands[] = { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 101, 102, 105, 106, 108, 112, 205, 206, 255 };
    if (size == 0)
        return 0;
    TTQM719CommandEngine engine;
    const bool bluetooth = data[0] & 0x80;
    if (bluetooth)
        engine.SetCommunicationModeState(tqmCommMode_BTSerialPort);
    engine.SendCmd(kCommands[(data[0] & 0x7F) % (sizeof kCommands / sizeof kCommands[0])], -1);
    engine.ExecuteProcessRecivedData(data + 1, static_cast<int>(size - 1));
    const auto* c = engine.ConfigSettings();
    if (c->ServiceInterfaceBaudSettings() > tqmServIntfBaudRate921600 || c->LPRSSettings() > tqmLPRSMode_LoopPowerOnRSOn
        || engine.BTModulAdditionalSettings()->BluetoothModulAdditionalName().size() > TTQM719CommandEngine::kNameLenNew
        || engine.BTModulAdditionalSettings()->BluetoothModulType().size() > TTQM719CommandEngine::kTypeLen)
        __builtin_trap();
    return 0;
}
