#pragma once
// The multichannel controller as a Modbus RTU slave on the line: function 0x41
// carries one HART request to the devices behind it and brings back their
// answer; anything else gets a Modbus exception. Written from the wire layout
// alone, like the rest of the simulator.
#include "sim/LinePeer.h"

#include <memory>
#include <mutex>

namespace sim {

struct ModbusControllerFaults {
    int replyAddress = -1; // answer from this slave address instead of its own (-1: own)
    int exceptionCode = 0; // answer every request with this exception code (0: off)
};

class ModbusController : public LinePeer {
public:
    static constexpr uint8_t kHartFunction = 0x41;

    // hartSide: the HART line behind the controller (usually a HartMultidrop).
    explicit ModbusController(std::shared_ptr<LinePeer> hartSide, uint8_t address = 1);

    uint8_t Address() const;
    void SetFaults(const ModbusControllerFaults& faults);
    // The unwrapped HART requests passed on to the HART side, in order.
    std::vector<Bytes> HartRequests() const;

    void Receive(const uint8_t* data, size_t size, Clock::time_point now, std::vector<PeerExchange>& out) override;
    void ResetInput() override;
    bool HasPartialInput() const override;

    // CRC-16/MODBUS: reflected 0xA001, start 0xFFFF; sent low byte first.
    static uint16_t Crc16(const uint8_t* data, size_t size);
    static Bytes WithCrc(Bytes frame);

private:
    std::optional<Bytes> Answer(const Bytes& request, Clock::time_point now);
    Bytes Exception(uint8_t function, uint8_t code) const;

    std::shared_ptr<LinePeer> m_hart;
    const uint8_t m_address;
    mutable std::mutex m_mutex;
    ModbusControllerFaults m_faults;
    std::vector<Bytes> m_hartRequests;
    Bytes m_in; // line thread only
};

} // namespace sim
