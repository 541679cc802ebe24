#pragma once
// The TQM719 HART modem on the simulated line. HART frames (starting with 0xFF
// preambles) pass through to the devices behind it; two equal bytes are a
// binary modem command (command byte and its 8-bit sum), "AT+" starts a text
// command of its Bluetooth module. A second pseudo-terminal is the classic
// Bluetooth twin port of the modem: the answer to a Bluetooth search ("HI")
// appears there, and in Bluetooth serial mode the modem takes its text
// commands and HART frames there. Written from the wire layout alone.
#include "sim/LinePeer.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace sim {

struct TQM719ModemState {
    uint8_t mode = 1;          // configuration bits 0-1: 1 HART, 2 service interface
    bool moduleOn = false;     // bit 2
    uint8_t lprs = 0;          // bits 3-4: 0 off, 1 resistor only, 2 loop power and resistor
    uint8_t baud = 0;          // bits 5-7
    uint8_t firmware = 72;     // decimal: 72 is 7.2
    bool hasModule = true;     // false: status bit 0 in every binary reply
    bool btSerialMode = false; // commands and HART go over the twin port
    bool turnedOff = false;    // after "AT+MO": silent until set back
    bool twinAnswersSearch = true;
    uint8_t errorBits = 0;     // bits 0-4 of every binary reply
    // A write that would change loop power/resistor is refused (error bit 1,
    // or "ER" in Bluetooth serial mode) and the modem keeps its setting.
    bool refuseLPRSChange = false;
    std::string name = "TQM719";
    std::string pin = "1234";
    std::string type = "TQM-BT";
};

class TQM719Modem : public LinePeer {
public:
    explicit TQM719Modem(std::shared_ptr<LinePeer> hartSide);
    ~TQM719Modem() override;

    // The twin port: a pseudo-terminal of its own with a reader thread.
    bool StartTwin(std::string* error = nullptr);
    void StopTwin();
    std::string TwinPath() const;

    TQM719ModemState State() const;
    void SetState(const TQM719ModemState& state);
    // Modem commands seen on the USB and on the twin side, in order.
    std::vector<Bytes> Commands() const;
    std::vector<Bytes> TwinCommands() const;

    uint8_t ConfigByte() const;

    void Receive(const uint8_t* data, size_t size, Clock::time_point now, std::vector<PeerExchange>& out) override;
    void ResetInput() override;
    bool HasPartialInput() const override;
    std::optional<Bytes> OtherDevicesReply(const Bytes& request, int to, int from, int command,
                                           Clock::time_point now) override
    {
        return m_hart->OtherDevicesReply(request, to, from, command, now);
    }

private:
    // One complete command from the front of `in`, or nothing yet.
    std::optional<Bytes> TakeCommand(Bytes& in) const;
    std::optional<Bytes> Answer(const Bytes& command, bool twinSide);
    std::optional<Bytes> AnswerText(const std::string& text, bool twinSide);
    Bytes Binary(uint8_t data, uint8_t status) const;
    bool RefusesLPRS(uint8_t lprs) const;
    Bytes Refused() const;
    Bytes Field(const std::string& value, size_t width) const;
    void TwinRun();
    void TwinWrite(const Bytes& bytes);

    std::shared_ptr<LinePeer> m_hart;
    mutable std::mutex m_mutex;
    TQM719ModemState m_state;
    std::vector<Bytes> m_commands;
    std::vector<Bytes> m_twinCommands;
    Bytes m_in;       // USB line thread only
    bool m_inHart = false;
    Bytes m_twinIn;   // twin thread only
    int m_twinMaster = -1;
    int m_twinSlaveHold = -1;
    std::string m_twinPath;
    std::thread m_twinThread;
    std::atomic<bool> m_twinStop { false };
    bool m_searchAnswerDue = false;
    Clock::time_point m_searchAnswerAt {};
};

} // namespace sim
