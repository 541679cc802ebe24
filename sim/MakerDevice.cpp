#include "sim/MakerDevice.h"

namespace sim {

MakerDevice::MakerDevice(const DeviceConfig& config) : SimDevice(config) {}

} // namespace sim
