#pragma once
// The maker's transmitters: P350, PL350, PQ450 and KR610. On top of the
// universal commands they answer the maker's commands: remote modes with a
// password, the 202-entry parameter table, the linearisation table, echo
// list and maps, table pages, simulation, totalisers, factory identity
// tables and factory reset. Every reply to a maker's command carries the
// error word and the status word behind the two HART status bytes.
#include "sim/EchoModel.h"
#include "sim/MakerParams.h"
#include "sim/SimDevice.h"

namespace sim {

// Status-word bits.
namespace makerstatus {
constexpr uint16_t kManualMode = 1u << 3, kRemote = 1u << 4, kSimulation = 1u << 5, kPasswordLocked = 1u << 6,
                   kRelay = 1u << 7, kUserLock = 1u << 8, kFactoryLock = 1u << 9, kDiagMode = 1u << 11,
                   kCalMode = 1u << 13, kValueStable = 1u << 14;
}
// Error-word bits the simulator raises by itself.
namespace makererror {
constexpr uint16_t kNoEcho = 1u << 0, kLinNotMonotonicIn = 1u << 3, kLinNotMonotonicOut = 1u << 4,
                   kLinTooFewPoints = 1u << 5;
}

struct LinPoint {
    float in = 0;  // level, metres
    float out = 0; // volume, cubic metres
};

class MakerDevice : public SimDevice {
public:
    explicit MakerDevice(const DeviceConfig& config);

    static constexpr int kMaxLinPoints = 32;

    ParamEntry Param(int number) const;
    // Stores a value without the device's checks (test set-up).
    bool SetParam(int number, double value);
    uint16_t Password() const;
    void SetPassword(uint16_t password);
    uint8_t RemoteMode() const; // 0 none, else the mode byte of command 130 that entered it
    uint16_t StatusWord() const;
    uint16_t ErrorWord() const;
    void SetManualMode(bool on);
    void SetUserLock(bool on);
    void SetFactoryLock(bool on);
    void SetEchoLost(bool lost);
    void SetExtraErrorBits(uint16_t bits);
    void SetWarningBits(uint16_t bits);
    std::vector<LinPoint> Linearisation() const;
    void SetLinearisation(const std::vector<LinPoint>& points);
    // The unit codes the table's replies (133, 134, page 1) name: metres and
    // cubic metres until set, as a device configured otherwise would name others.
    void SetLinearisationUnits(uint8_t input, uint8_t output);
    bool SimulationActive() const;
    double Totaliser(int which) const; // 1 or 2, cubic metres
    std::vector<EchoItem> EchoList() const;
    std::vector<uint16_t> EchoMap(int map) const;
    Bytes DescriptorPage(int page) const;
    std::string FactoryText(int code) const; // 1, 2, 4, 8, 16
    // The firmware feature sub-code the basic factory table reports (the
    // model row's until set), as a device of another firmware would.
    uint16_t FeatureSubCode() const;
    void SetFeatureSubCode(uint16_t subCode);
    // Sweep-control setting by its command-203 control index; -1 for none.
    int64_t SweepSetting(uint8_t controlIndex) const;

protected:
    bool HandleCommand(uint8_t command, const Bytes& data, CommandReply& reply, Clock::time_point now) override;
    uint8_t DeviceStatusByte(Clock::time_point now) const override;
    double VariableBase(int code, Clock::time_point now) const override;
    uint8_t VariableBaseUnit(int code) const override;
    int VariableCount() const override { return 7; }

private:
    bool IsKR610() const { return SimModelOf(m_kind).family == SimFamily::KR610; }
    bool InRemote() const { return m_remoteMode != 0; }
    uint16_t StatusWordAt(Clock::time_point now) const;
    uint16_t ErrorWordAt(Clock::time_point now) const;
    double LevelAt(Clock::time_point now) const;
    double VolumeOf(double level) const;
    // The calculation-mode digit (the thousands of P40; shape and bottom are the
    // ones and tens): the linearisation table is used.
    bool LinearisationOn() const { return static_cast<int>(m_params[40].value) / 1000 != 0; }
    // Mass is volume times the density of water.
    static constexpr double kDensity = 1000.0;
    double LiveParam(int number, Clock::time_point now) const;
    void UpdateSimulation(Clock::time_point now);
    void ApplyPvMode();
    void LoadParamDefaults();
    void FactoryReset(uint8_t mode);
    uint32_t Tick(Clock::time_point now) const;

    // Command groups; each fills the reply after the error/status pair.
    uint8_t RemoteCommand(const Bytes& data);
    uint8_t ParamCommand(uint8_t command, const Bytes& data, ByteWriter& w, Clock::time_point now);
    uint8_t LinCommand(uint8_t command, const Bytes& data, ByteWriter& w);
    uint8_t EchoPairCommand(const Bytes& data, ByteWriter& w, Clock::time_point now);
    uint8_t ReadPage(const Bytes& data, ByteWriter& w, Clock::time_point now);
    uint8_t WritePage(const Bytes& data, ByteWriter& w);
    uint8_t ServiceCommand(uint8_t command, const Bytes& data, ByteWriter& w, Clock::time_point now);
    uint8_t FactoryTableCommand(uint8_t command, const Bytes& data, ByteWriter& w);
    uint8_t SensorCalCommand(uint8_t command, const Bytes& data, ByteWriter& w, Clock::time_point now);
    uint8_t FeatureFlagsCommand(const Bytes& data, ByteWriter& w);
    uint8_t HrpCommand(const Bytes& data, ByteWriter& w, Clock::time_point now);
    bool CarriesErrorStatusPair(uint8_t command) const;
    void PutEchoCalibration(ByteWriter& w) const;
    void PutVariablesExt(ByteWriter& w, Clock::time_point now);
    uint8_t ReportedUnit(int number) const;
    void PutParamValue(ByteWriter& w, int number, Clock::time_point now) const;
    uint8_t SweepWriteCommand(const Bytes& data, ByteWriter& w);
    uint32_t* SweepField(uint8_t controlIndex);

    ParamTable m_params;
    ParamTable m_remoteSnapshot; // restored when remote mode is cancelled
    std::vector<LinPoint> m_lin;
    uint8_t m_linInputUnit = units::kMetre;
    uint8_t m_linOutputUnit = units::kCubicMetre;
    std::vector<LinPoint> m_linSnapshot;
    uint16_t m_password;
    uint8_t m_remoteMode = 0;
    bool m_manualMode = false;
    bool m_userLock = false;
    bool m_factoryLock = false;
    bool m_echoLost = false;
    uint16_t m_extraErrors = 0;
    uint16_t m_warnings = 0;
    int m_relayTest = 0; // 0 online, 1 forced off, 2 forced on
    Clock::time_point m_simStart{};
    std::array<float, 4> m_calibration{}; // P2026 to P2029
    uint32_t m_displayMultiplier = 1;     // P2030
    EchoModel m_echo;
    std::array<Bytes, 2> m_descriptor;
    std::array<Bytes, 2> m_descriptorSnapshot; // as the parameters, for a cancelled session
    bool m_oneShot = false;
    Clock::time_point m_sweepTime{};
    std::array<uint8_t, 30> m_featureBytes{};
    uint16_t m_featureSubCode = 0;
    uint32_t m_featureFlags = 0;
    std::array<std::string, 5> m_factoryTexts; // article, serial, deviation, sensor serial, labelled name
    struct SensorPoint {
        float uncal = 0;
        float output = 0;
    };
    std::vector<SensorPoint> m_sensorCal;
    float m_fixedCurrentSV = 0;
    // Sweep control written with 203: frequency, average, then the long and
    // the short sweep's length, window, damping, drive, depletion, energy, gain.
    struct SweepControl {
        uint32_t frequency = 40000, average = 4;
        uint32_t longLength = 10, longWindow = 120, longDamping = 50, longDrive = 8, longDepl = 4, longEnergy = 80, longGain = 0;
        uint32_t shortLength = 2, shortWindow = 40, shortDamping = 20, shortDrive = 4, shortDepl = 2, shortEnergy = 50, shortGain = 0;
        uint32_t longOffsetTenthUs = 25, shortOffsetTenthUs = 10;
    } m_sweep;
    uint16_t m_restarts = 3;
};

} // namespace sim
