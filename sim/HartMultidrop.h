#pragma once
// A HART multidrop line: field devices, each at its polling address, that
// answer the request frames addressed to them.
#include "sim/LinePeer.h"
#include "sim/SimDevice.h"

#include <memory>
#include <mutex>

namespace sim {

class HartMultidrop : public LinePeer {
public:
    // Thread-safe; a device added while the line runs answers from its next request on.
    std::shared_ptr<SimDevice> AddDevice(DeviceKind kind, uint8_t pollingAddress);
    std::shared_ptr<SimDevice> AddDevice(const DeviceConfig& config);
    void AddDevice(std::shared_ptr<SimDevice> device);
    bool RemoveDevice(uint8_t pollingAddress);
    // The device now at that polling address (also one that is not present).
    std::shared_ptr<SimDevice> Device(uint8_t pollingAddress) const;
    std::vector<std::shared_ptr<SimDevice>> Devices() const;

    void Receive(const uint8_t* data, size_t size, Clock::time_point now,
                 std::vector<PeerExchange>& out) override;
    void ResetInput() override;
    bool HasPartialInput() const override;
    std::optional<Bytes> OtherDevicesReply(const Bytes& request, int to, int from, int command,
                                           Clock::time_point now) override;

private:
    std::optional<Bytes> Dispatch(const HartRequest& request, Clock::time_point now);

    mutable std::mutex m_mutex;
    std::vector<std::shared_ptr<SimDevice>> m_devices;
    HartFrameReader m_reader; // line thread only
};

} // namespace sim
