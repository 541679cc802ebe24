#pragma once
// One simulated HART field device: identity, device variables over a simple
// tank, and the universal and common-practice commands. Thread-safe: the line
// thread answers requests while a test reads or changes the state.
#include "sim/HartFrame.h"
#include "sim/TankModel.h"

#include <array>
#include <memory>
#include <mutex>

namespace sim {

struct DeviceConfig {
    DeviceKind kind = DeviceKind::Hart5;
    uint8_t pollingAddress = 0;
    uint32_t deviceId = 0;  // 0: derived from kind and address
    int hartRevision = 0;   // 0: the kind's own (5 for hart5, 7 otherwise)
};

// HART unit codes the simulator uses.
namespace units {
constexpr uint8_t kDegC = 32, kDegF = 33, kKelvin = 35, kMilliAmp = 39, kGallon = 40, kLitre = 41,
                  kCubicMetre = 43, kFeet = 44, kMetre = 45, kInch = 47, kCentimetre = 48,
                  kMillimetre = 49, kPercent = 57, kKilogram = 61, kCubicMetrePerHour = 19,
                  kDecibel = 244, kNotUsed = 250, kNone = 251;
}

// Device status byte bits.
namespace devstatus {
constexpr uint8_t kMalfunction = 0x80, kConfigChanged = 0x40, kColdStart = 0x20,
                  kMoreStatus = 0x10, kCurrentFixed = 0x08, kCurrentSaturated = 0x04,
                  kNonPvOutOfLimits = 0x02, kPvOutOfLimits = 0x01;
}

class SimDevice {
public:
    explicit SimDevice(const DeviceConfig& config);
    virtual ~SimDevice();
    SimDevice(const SimDevice&) = delete;
    SimDevice& operator=(const SimDevice&) = delete;

    // --- line side ---
    bool AcceptsShort(uint8_t pollingAddress) const;
    bool AcceptsLong(const std::array<uint8_t, 5>& address) const;
    // The reply frame, or nothing when the device stays silent.
    std::optional<Bytes> Answer(const HartRequest& request, Clock::time_point now);

    // --- state, for tests and the command line ---
    DeviceKind Kind() const { return m_kind; }
    int HartRevision() const;
    uint8_t PollingAddress() const;
    void SetPollingAddress(uint8_t address);
    uint32_t DeviceId() const;
    uint8_t ManufacturerCode() const;
    uint16_t DeviceType() const;
    std::array<uint8_t, 5> LongAddress() const; // master and burst bits clear
    std::string Tag() const;
    void SetTag(const std::string& tag);
    std::string Descriptor() const;
    // Day, month and year - 1900, as commands 13 and 18 carry them.
    std::array<uint8_t, 3> DateBytes() const;
    std::string Message() const;
    std::string LongTag() const;
    bool Present() const;
    void SetPresent(bool present);
    // Answers only every Nth request addressed to it (1: all).
    void SetAnswerEvery(int n);
    // The next N requests get response code 32 (busy).
    void SetBusyReplies(int n);
    void SetWriteProtected(bool on);
    // The sensor's upper limit in metres its Sensor Info (command 14) gives.
    void SetSensorUpperLimit(float metres);
    double Level() const;
    void SetLevel(double metres); // stops the level's motion
    void SetLevelMotion(bool on);
    double PrimaryValue() const;
    uint8_t PrimaryUnit() const;
    bool ConfigChanged() const;
    uint16_t ConfigChangeCounter() const;
    uint8_t ResponsePreambles() const;
    float FixedCurrent() const; // 0 when not fixed

protected:
    struct CommandReply {
        uint8_t rc = 0;
        Bytes data;
    };
    // Called with m_mutex held. False: the command is not known here.
    virtual bool HandleCommand(uint8_t command, const Bytes& data, CommandReply& reply,
                               Clock::time_point now);
    virtual uint8_t DeviceStatusByte(Clock::time_point now) const;
    virtual void OnConfigWrite();
    virtual void OnMasterReset();

    // Device variables 0 level, 1 distance, 2 temperature, 3 volume, in base units.
    virtual double VariableBase(int code, Clock::time_point now) const;
    virtual uint8_t VariableBaseUnit(int code) const;
    virtual int VariableCount() const { return 4; }
    double VariableIn(int code, uint8_t unit, Clock::time_point now) const;
    float LoopCurrent(Clock::time_point now) const;
    float PercentOfRange(Clock::time_point now) const;
    double PvInPvUnit(Clock::time_point now) const;

    void PutIdentity(Bytes& out) const;
    bool HandleUniversal(uint8_t command, const Bytes& data, CommandReply& reply, Clock::time_point now);

    template <class F>
    auto Locked(F f) const
    {
        std::lock_guard lock(m_mutex);
        return f();
    }

    mutable std::mutex m_mutex;
    DeviceKind m_kind;
    int m_revision;
    uint8_t m_manufacturer;
    uint16_t m_deviceType;
    uint32_t m_deviceId;
    uint8_t m_pollingAddress;
    uint8_t m_loopCurrentMode = 1;
    uint8_t m_requestPreambles = 5;
    uint8_t m_responsePreambles = 5;
    uint8_t m_deviceRevision = 1;
    uint8_t m_softwareRevision = 1;
    uint8_t m_hardwareRevision = 1;
    uint8_t m_flags = 0;
    uint16_t m_privateLabel = 0;
    std::string m_tag = "SIM";
    std::string m_descriptor = "SIMULATED TANK";
    std::string m_message = "TARVO2 SIMULATOR";
    std::string m_longTag = "Simulated level transmitter";
    uint8_t m_day = 1, m_month = 1, m_year = 124;
    uint32_t m_finalAssembly = 0;
    uint32_t m_sensorSerial = 0;
    float m_sensorUpper = 12.0f;
    uint16_t m_configCounter = 0;
    bool m_configChanged = false;
    bool m_coldStart = true;
    bool m_writeProtected = false;
    uint8_t m_pvUnit = units::kMetre;
    std::array<uint8_t, 4> m_varUnits{units::kMetre, units::kMetre, units::kDegC, units::kCubicMetre};
    std::array<uint8_t, 4> m_assign{0, 1, 2, 3};
    float m_upperRange = 10.0f, m_lowerRange = 0.0f; // in the PV unit
    float m_damping = 0.5f;
    uint8_t m_alarmSelect = 0;
    uint8_t m_transferFunction = 0;
    float m_fixedCurrent = 0; // 0: not fixed
    double m_pvZeroOffset = 0; // metres
    TankModel m_tank;
    bool m_present = true;
    int m_answerEvery = 1;
    int m_requestCount = 0;
    int m_busyReplies = 0;
};

std::shared_ptr<SimDevice> CreateDevice(const DeviceConfig& config);

// Unit conversion from a variable's base unit (m, degC, m3); false when the unit
// does not fit the base.
bool ConvertFromBase(double value, uint8_t baseUnit, uint8_t unit, double& out);
bool ConvertToBase(double value, uint8_t unit, uint8_t baseUnit, double& out);

} // namespace sim
