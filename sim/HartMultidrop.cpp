/*
 * Connects a shared line to several simulated devices. Receive collects request frames from the
 * raw bytes and passes each to Dispatch, which finds the addressed device and returns its reply or
 * silence. The device list is guarded by a mutex because other threads may change it while the
 * line runs; the frame reader has no lock and belongs to the line thread. OtherDevicesReply builds
 * the answer a different device would give, for simulating misdirected replies.
 */
#include "sim/HartMultidrop.h"

#include <algorithm>

namespace sim {

std::shared_ptr<SimDevice> HartMultidrop::AddDevice(DeviceKind kind, uint8_t pollingAddress)
{
    DeviceConfig c;
    c.kind = kind;
    c.pollingAddress = pollingAddress;
    return AddDevice(c);
}

// The device is created before the lock is taken, so the line waits only for the list insertion.
std::shared_ptr<SimDevice> HartMultidrop::AddDevice(const DeviceConfig& config)
{
    auto d = CreateDevice(config);
    AddDevice(d);
    return d;
}

void HartMultidrop::AddDevice(std::shared_ptr<SimDevice> device)
{
    std::lock_guard lock(m_mutex);
    m_devices.push_back(std::move(device));
}

// Removes the first match only. Anyone still holding the shared pointer keeps the device alive.
bool HartMultidrop::RemoveDevice(uint8_t pollingAddress)
{
    std::lock_guard lock(m_mutex);
    const auto it = std::find_if(m_devices.begin(), m_devices.end(),
                                 [&](const auto& d) { return d->PollingAddress() == pollingAddress; });
    if (it == m_devices.end())
        return false;
    m_devices.erase(it);
    return true;
}

std::shared_ptr<SimDevice> HartMultidrop::Device(uint8_t pollingAddress) const
{
    std::lock_guard lock(m_mutex);
    for (const auto& d : m_devices)
        if (d->PollingAddress() == pollingAddress)
            return d;
    return nullptr;
}

// Returns a copy, so Dispatch can run the devices without holding the lock and one removed
// meanwhile stays valid until it has answered.
std::vector<std::shared_ptr<SimDevice>> HartMultidrop::Devices() const
{
    std::lock_guard lock(m_mutex);
    return m_devices;
}

void HartMultidrop::Receive(const uint8_t* data, size_t size, Clock::time_point now,
                            std::vector<PeerExchange>& out)
{
    std::vector<HartRequest> frames;
    m_reader.Feed(data, size, frames);
    // A request nobody answers is still recorded, with an empty reply.
    for (const auto& f : frames)
        out.push_back({f.raw, Dispatch(f, now)});
}

std::optional<Bytes> HartMultidrop::Dispatch(const HartRequest& request, Clock::time_point now)
{
    // The first device that takes the address answers; with two at one
    // address a real line would carry a collision instead.
    for (const auto& d : Devices()) {
        const bool mine = request.longFrame ? (request.IsBroadcast() || d->AcceptsLong(request.address))
                                            : d->AcceptsShort(request.address[0]);
        if (!mine)
            continue;
        if (auto reply = d->Answer(request, now))
            return reply;
        // A silent addressed device ends the search, but a broadcast goes on to the next device
        // until one answers.
        if (!request.IsBroadcast())
            return std::nullopt;
    }
    return std::nullopt;
}

std::optional<Bytes> HartMultidrop::OtherDevicesReply(const Bytes& request, int to, int from, int command,
                                                     Clock::time_point now)
{
    // A local reader is used so that partial input waiting in m_reader is not disturbed.
    HartFrameReader reader;
    std::vector<HartRequest> frames;
    reader.Feed(request.data(), request.size(), frames);
    const auto asked = Device(static_cast<uint8_t>(to));
    const auto other = Device(static_cast<uint8_t>(from));
    if (frames.size() != 1 || !asked || !other)
        return std::nullopt;
    const HartRequest& r = frames.front();
    // The asked device's own reply to another command (an adapter replaying
    // an earlier frame); to the command asked it would be the answer itself.
    if (to == from && command == r.command)
        return std::nullopt;
    // A broadcast is refused because it does not single out the asked device.
    const bool toAsked = r.longFrame ? asked->AcceptsLong(r.address) : asked->AcceptsShort(r.address[0]);
    if (!toAsked || r.IsBroadcast())
        return std::nullopt;
    HartRequest ask;
    ask.command = static_cast<uint8_t>(command);
    // Command 0 goes out as a short frame by polling address, other commands as long frames.
    ask.longFrame = command != 0;
    if (ask.longFrame)
        ask.address = other->LongAddress();
    else
        ask.address[0] = other->PollingAddress();
    // Clears the top two bits and copies the master bit, so the reply looks meant for the master
    // that sent the request.
    ask.address[0] = static_cast<uint8_t>((ask.address[0] & 0x3F) | (r.address[0] & 0x80));
    ask.preambles = r.preambles;
    return other->Answer(ask, now);
}

void HartMultidrop::ResetInput()
{
    m_reader.Reset();
}

bool HartMultidrop::HasPartialInput() const
{
    return m_reader.HasPartial();
}

} // namespace sim
