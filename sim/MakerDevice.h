#pragma once
// The maker's transmitters: P350, PL350, PQ450 and KR610.
#include "sim/SimDevice.h"

namespace sim {

class MakerDevice : public SimDevice {
public:
    explicit MakerDevice(const DeviceConfig& config);
};

} // namespace sim
