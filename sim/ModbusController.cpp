/*
 * Answers as a Modbus RTU slave that carries HART requests to a second line peer and wraps the
 * answer for the way back. Receive gathers line bytes in m_in, cuts out whole frames with
 * ExpectedLength and passes those with the right CRC and address to Answer, which calls the HART
 * side or falls back on Exception. WithCrc seals both kinds of reply. The mutex guards the fault
 * settings and the request record; m_in has no lock and belongs to the line thread.
 */
#include "sim/ModbusController.h"

namespace sim {

namespace {

// Exception codes of the controller.
constexpr uint8_t kUnknownFunction = 1;
constexpr uint8_t kWrongQuantity = 3;
constexpr uint8_t kOtherError = 5;
constexpr uint8_t kHartError = 6;

// Requests of the standard functions all have eight bytes; ours carries its length.
size_t ExpectedLength(const Bytes& in)
{
    // The third byte holds the HART length, so with fewer bytes 0 tells Receive to wait for more.
    if (in.size() < 3)
        return 0;
    // The 5 covers address, function, length byte and two CRC bytes: 9 HART bytes make a frame of
    // 14.
    return in[1] == ModbusController::kHartFunction ? size_t(in[2]) + 5 : 8;
}

} // namespace

ModbusController::ModbusController(std::shared_ptr<LinePeer> hartSide, uint8_t address)
    : m_hart(std::move(hartSide))
    , m_address(address)
{
}

uint8_t ModbusController::Address() const
{
    return m_address;
}

void ModbusController::SetFaults(const ModbusControllerFaults& faults)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_faults = faults;
}

std::vector<Bytes> ModbusController::HartRequests() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_hartRequests;
}

uint16_t ModbusController::Crc16(const uint8_t* data, size_t size)
{
    uint16_t crc = 0xFFFF;
    for (size_t i = 0; i < size; ++i) {
        crc ^= data[i];
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 1u) ? uint16_t((crc >> 1) ^ 0xA001u) : uint16_t(crc >> 1);
    }
    return crc;
}

Bytes ModbusController::WithCrc(Bytes frame)
{
    const uint16_t crc = Crc16(frame.data(), frame.size());
    frame.push_back(uint8_t(crc & 0xFF));
    frame.push_back(uint8_t(crc >> 8));
    return frame;
}

void ModbusController::Receive(const uint8_t* data, size_t size, Clock::time_point now, std::vector<PeerExchange>& out)
{
    m_in.insert(m_in.end(), data, data + size);
    // One chunk may hold several requests or end inside one, so the length is worked out anew
    // after each cut and the rest stays in m_in.
    for (size_t need = ExpectedLength(m_in); need != 0 && m_in.size() >= need; need = ExpectedLength(m_in)) {
        Bytes request(m_in.begin(), m_in.begin() + long(need));
        m_in.erase(m_in.begin(), m_in.begin() + long(need));
        const uint16_t crc = Crc16(request.data(), need - 2);
        // A slave ignores frames with a wrong CRC and frames for other slaves.
        if (request[need - 2] != (crc & 0xFF) || request[need - 1] != (crc >> 8) || request[0] != m_address) {
            out.push_back({ request, std::nullopt });
            continue;
        }
        out.push_back({ request, Answer(request, now) });
    }
}

std::optional<Bytes> ModbusController::Answer(const Bytes& request, Clock::time_point now)
{
    // Works on a copy, because Exception locks the same non-recursive mutex and must be called
    // with it free.
    ModbusControllerFaults faults;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        faults = m_faults;
    }
    const uint8_t function = request[1];
    // Comes before every other check, so with this fault set nothing is recorded or sent to the
    // HART side.
    if (faults.exceptionCode != 0)
        return Exception(function, uint8_t(faults.exceptionCode));
    if (function != kHartFunction)
        return Exception(function, kUnknownFunction);
    const size_t n = request[2];
    if (n == 0)
        return Exception(function, kWrongQuantity);
    const Bytes hart(request.begin() + 3, request.begin() + 3 + long(n));
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_hartRequests.push_back(hart);
    }
    // Each wrapped request is a whole HART frame: nothing is carried over.
    m_hart->ResetInput();
    std::vector<PeerExchange> exchanges;
    m_hart->Receive(hart.data(), hart.size(), now, exchanges);
    m_hart->ResetInput();
    // Only the first exchange counts; a silent HART side becomes exception 6.
    if (exchanges.empty() || !exchanges.front().reply)
        return Exception(function, kHartError);
    const Bytes& answer = *exchanges.front().reply;
    // The length field of the reply is one byte, hence the limit of 255.
    if (answer.empty() || answer.size() > 255)
        return Exception(function, kOtherError);
    Bytes reply { uint8_t(faults.replyAddress >= 0 ? faults.replyAddress : m_address), kHartFunction,
                  uint8_t(answer.size()) };
    reply.insert(reply.end(), answer.begin(), answer.end());
    return WithCrc(std::move(reply));
}

Bytes ModbusController::Exception(uint8_t function, uint8_t code) const
{
    int address = m_address;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_faults.replyAddress >= 0)
            address = m_faults.replyAddress;
    }
    // The top bit marks an exception: function 0x41 goes back as 0xC1.
    return WithCrc({ uint8_t(address), uint8_t(function | 0x80), code });
}

void ModbusController::ResetInput()
{
    m_in.clear();
}

bool ModbusController::HasPartialInput() const
{
    return !m_in.empty();
}

} // namespace sim
