/*
 * Simulates a maker-specific level transmitter on top of the common HART device. HandleCommand is
 * the entry: it first brings simulation and totals up to date, then answers command 48, passes
 * other commands below 128 to the universal handler and sends the rest to a handler by number.
 * Measured values come from LevelAt, which takes the tank level or a simulated one, so values,
 * echoes, relay state and replies follow the same level. Most settings can be written only after
 * command 130 has opened a remote session, whose snapshot allows a cancel. The public accessors
 * lock; the command handlers work on the members directly.
 */
#include "sim/MakerDevice.h"

#include "core/HARTDeviceCodes.h"

#include <algorithm>
#include <cmath>

namespace sim {

namespace {

// Response codes of the handlers. HandleCommand sends the payload only with kOk, so whatever a
// handler wrote before failing is dropped.
constexpr uint8_t kOk = 0, kInvalidSelection = 2, kTooLarge = 3, kTooSmall = 4, kTooFewData = 5,
                  kAccessRestricted = 16;

// The list index of the level echo, as echo list replies carry it; a
// value no echo has when the echo is lost.
uint8_t SelectedPeakIndex(const std::vector<EchoItem>& list)
{
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i].level)
            return static_cast<uint8_t>(i);
    return 0xFF;
}

// The program version table: 76 bytes, version fields first, the rest zero.
void PutProgramVersionTable(ByteWriter& w)
{
    const Bytes head {1, 2, 25, 0, 1, 1, 2, 0, 1, 0, 5, 0};
    w.Raw(head).Fill(76 - head.size(), 0);
}

// The flash identification table: 16 bytes, chip ID and device ID, the rest zero.
void PutFlashIdTable(ByteWriter& w, uint32_t deviceId)
{
    w.U32(0xEF4018u).U32(deviceId).Fill(8, 0);
}

// Longer text is cut to 16 bytes and shorter text is filled with zeros, so a text of exactly 16
// characters has no terminator.
void PutText16(ByteWriter& w, const std::string& text)
{
    Bytes b(text.begin(), text.begin() + static_cast<long>(std::min<size_t>(text.size(), 16)));
    b.resize(16, 0);
    w.Raw(b);
}

// The caller must make sure that 16 bytes follow at; the iterators are not checked. Going through
// c_str() ends the text at its first zero byte.
std::string Text16(const Bytes& d, size_t at)
{
    std::string s(d.begin() + static_cast<long>(at), d.begin() + static_cast<long>(at + 16));
    return s.c_str();
}

bool IsLengthUnit(uint8_t u)
{
    return u == units::kMetre || u == units::kFeet || u == units::kInch || u == units::kCentimetre ||
           u == units::kMillimetre;
}

// Maps the single-bit codes 1, 2, 4, 8 and 16 to positions in m_factoryTexts. The result -1 means
// the code is not a single text, though it may still name a whole table.
int FactoryTextIndex(int code)
{
    switch (code) {
    case 1: return 0;
    case 2: return 1;
    case 4: return 2;
    case 8: return 3;
    case 16: return 4;
    default: return -1;
    }
}

} // namespace

// The lambda completes the configuration before the base class is built from it. A device ID of 0
// is replaced by one made from kind and polling address, so devices that differ in either get
// different IDs: kind value 1 at address 5 gives 0x201005.
MakerDevice::MakerDevice(const DeviceConfig& config)
    : SimDevice([&] {
          DeviceConfig c = config;
          if (c.deviceId == 0)
              c.deviceId = 0x200000u + (static_cast<uint32_t>(config.kind) << 12) + config.pollingAddress;
          return c;
      }()),
      m_params(DefaultParams(config.kind)),
      m_password(hartcodes::kDefaultUserPassword),
      m_echo(SimModelOf(config.kind).family == SimFamily::KR610)
{
    m_manufacturer = hartcodes::kMakerManufacturerCode;
    m_deviceType = hartcodes::ExpandedDeviceType(SimModelOf(m_kind).typeCode);
    m_tag = DeviceKindName(m_kind);
    std::transform(m_tag.begin(), m_tag.end(), m_tag.begin(), [](char c) { return static_cast<char>(std::toupper(c)); });
    m_longTag = "Simulated " + m_tag + " level transmitter";
    m_softwareRevision = 3;
    m_remoteSnapshot = m_params;
    // The calibration reply describes map 0, so its values are taken from that geometry and not
    // written a second time.
    const auto& g = m_echo.Geometry(0);
    m_calibration = {static_cast<float>(g.txRise), static_cast<float>(g.step), 0.0f, static_cast<float>(g.offset)};
    m_descriptor = {EchoModel::DefaultDescriptorPage(0), EchoModel::DefaultDescriptorPage(1)};
    m_featureFlags = 0x00000005;
    m_featureSubCode = SimModelOf(m_kind).featureSubCode;
    m_featureBytes[0] = 0x05; // digit 1 = 1, digit 2 = 1
    const std::string id = std::to_string(m_deviceId);
    m_factoryTexts = {std::string(DeviceKindName(m_kind)) + "-A1", "Z" + id, "0", "S" + id, IsKR610() ? "KR610 PROBE" : ""};
    m_sensorCal = {{0.5f, 0.5f}, {9.5f, 9.5f}};
    // Must come after the parameters are loaded, since it derives the primary variable and its
    // unit from parameter 1.
    ApplyPvMode();
}

// --- state access ---

ParamEntry MakerDevice::Param(int number) const
{
    return Locked([&] {
        if (number < 0 || number >= kParamCount)
            return ParamEntry{};
        // Works on a copy: a read-only entry gets its live value without the stored table
        // changing.
        ParamEntry e = m_params[static_cast<size_t>(number)];
        if (e.readOnly)
            e.value = LiveParam(number, Clock::now());
        return e;
    });
}

bool MakerDevice::SetParam(int number, double value)
{
    // Direct access for the simulation's owner: unlike command 132 it asks for no remote session
    // and makes no range check. ApplyPvMode follows because the number may be 1.
    return Locked([&] {
        if (number < 0 || number >= kParamCount || !m_params[static_cast<size_t>(number)].Exists())
            return false;
        m_params[static_cast<size_t>(number)].value = value;
        ApplyPvMode();
        return true;
    });
}

uint16_t MakerDevice::Password() const { return Locked([&] { return m_password; }); }
void MakerDevice::SetPassword(uint16_t password) { Locked([&] { m_password = password; }); }
uint8_t MakerDevice::RemoteMode() const { return Locked([&] { return m_remoteMode; }); }
// StatusWord and ErrorWord use the same helpers as the command replies, evaluated at the moment of
// the call.
uint16_t MakerDevice::StatusWord() const { return Locked([&] { return StatusWordAt(Clock::now()); }); }
uint16_t MakerDevice::ErrorWord() const { return Locked([&] { return ErrorWordAt(Clock::now()); }); }
void MakerDevice::SetManualMode(bool on) { Locked([&] { m_manualMode = on; }); }
void MakerDevice::SetUserLock(bool on) { Locked([&] { m_userLock = on; }); }
void MakerDevice::SetFactoryLock(bool on) { Locked([&] { m_factoryLock = on; }); }
void MakerDevice::SetEchoLost(bool lost) { Locked([&] { m_echoLost = lost; }); }
uint16_t MakerDevice::FeatureSubCode() const { return Locked([&] { return m_featureSubCode; }); }
void MakerDevice::SetFeatureSubCode(uint16_t subCode) { Locked([&] { m_featureSubCode = subCode; }); }
void MakerDevice::SetExtraErrorBits(uint16_t bits) { Locked([&] { m_extraErrors = bits; }); }
void MakerDevice::SetWarningBits(uint16_t bits) { Locked([&] { m_warnings = bits; }); }
std::vector<LinPoint> MakerDevice::Linearisation() const { return Locked([&] { return m_lin; }); }
// A simulation whose time has run out still counts as active here until UpdateSimulation next
// runs.
bool MakerDevice::SimulationActive() const { return Locked([&] { return m_params[84].value != 0; }); }
Bytes MakerDevice::DescriptorPage(int page) const { return Locked([&] { return m_descriptor.at(static_cast<size_t>(page)); }); }

void MakerDevice::SetLinearisationUnits(uint8_t input, uint8_t output)
{
    Locked([&] {
        m_linInputUnit = input;
        m_linOutputUnit = output;
    });
}

// Points beyond kMaxLinPoints are dropped. Their order is not checked here; ErrorWordAt reports a
// table that does not rise.
void MakerDevice::SetLinearisation(const std::vector<LinPoint>& points)
{
    Locked([&] {
        m_lin = points;
        if (m_lin.size() > kMaxLinPoints)
            m_lin.resize(kMaxLinPoints);
    });
}

// 1 selects the inflow total, any other number the outflow total.
double MakerDevice::Totaliser(int which) const
{
    return Locked([&] { return which == 1 ? m_tank.InflowTotal() : m_tank.OutflowTotal(); });
}

std::vector<EchoItem> MakerDevice::EchoList() const
{
    return Locked([&] {
        const auto now = Clock::now();
        // The echo model works with distance from the sensor, so the level is subtracted from the
        // tank height: height 10 and level 4 give 6.
        return m_echo.List(m_tank.Height() - LevelAt(now), m_echoLost);
    });
}

std::vector<uint16_t> MakerDevice::EchoMap(int map) const
{
    return Locked([&] {
        const auto now = Clock::now();
        return m_echo.Map(map, m_tank.Height() - LevelAt(now), m_echoLost, Tick(now));
    });
}

std::string MakerDevice::FactoryText(int code) const
{
    return Locked([&] {
        const int i = FactoryTextIndex(code);
        return i < 0 ? std::string() : m_factoryTexts[static_cast<size_t>(i)];
    });
}

// --- measured values ---

uint32_t MakerDevice::Tick(Clock::time_point now) const
{
    // The noise of the echo maps changes with every sweep, one every five seconds.
    return static_cast<uint32_t>(std::chrono::duration_cast<std::chrono::seconds>(now.time_since_epoch()).count() / 5);
}

// Parameter 84 chooses the source: 2 holds the value of parameter 86, 1 is a triangle, 3 a rising
// and 4 a falling ramp between parameters 86 and 87, and other values give the tank. With limits 2
// and 6 and a cycle of 60 s, after 15 s t is 0.25: the triangle is at 4, the rising ramp at 3, the
// falling one at 5.
double MakerDevice::LevelAt(Clock::time_point now) const
{
    const int mode = static_cast<int>(m_params[84].value);
    if (mode == 2)
        return m_params[86].value;
    if (mode == 1 || mode == 3 || mode == 4) {
        const double lo = m_params[86].value, hi = m_params[87].value;
        // At least one second, because a cycle of 0 would divide by zero.
        const double cycle = std::max(1.0, m_params[85].value);
        const double t = std::fmod(std::chrono::duration<double>(now - m_simStart).count(), cycle) / cycle;
        if (mode == 3)
            return lo + (hi - lo) * t; // rising ramp
        if (mode == 4)
            return hi - (hi - lo) * t; // falling ramp
        return lo + (hi - lo) * (t < 0.5 ? 2 * t : 2 - 2 * t); // triangle
    }
    return m_tank.Level(now);
}

// Interpolates in the linearisation table. With points (1, 10) and (3, 50), level 2 gives 10 + 1 *
// 40 / 2 = 30. A level below the first point extends the first segment and one above the last
// point extends the last, so level 4 gives 70. Segments with equal inputs are skipped, which
// avoids a division by zero.
double MakerDevice::VolumeOf(double level) const
{
    if (LinearisationOn() && m_lin.size() >= 2) {
        for (size_t i = 1; i < m_lin.size(); ++i) {
            const auto& a = m_lin[i - 1];
            const auto& b = m_lin[i];
            if ((level <= b.in || i + 1 == m_lin.size()) && b.in != a.in)
                return a.out + (level - a.in) * (b.out - a.out) / (b.in - a.in);
        }
    }
    // Without a usable table, parameter 47 serves as volume per metre of level.
    return level * m_params[47].value;
}

// Values are in the base units listed in VariableBaseUnit. Only code 0 applies the zero offset;
// volume, mass and flow use the unshifted level. An unknown code gives NaN.
double MakerDevice::VariableBase(int code, Clock::time_point now) const
{
    const double level = LevelAt(now);
    switch (code) {
    case 0: return level - m_pvZeroOffset;
    case 1: return m_tank.Height() - level;
    case 2: return m_tank.Temperature(now);
    case 3: return VolumeOf(level);
    case 4: return VolumeOf(level) * kDensity;
    // Flow is the volume change over the last second scaled to an hour: a rise of 0.002 cubic
    // metres gives 7.2 per hour.
    case 5: {
        const auto back = now - std::chrono::seconds(1);
        return (VolumeOf(level) - VolumeOf(LevelAt(back))) * 3600.0;
    }
    case 6: return VolumeOf(m_tank.Height()) - VolumeOf(level);
    default: return std::nan("");
    }
}

uint8_t MakerDevice::VariableBaseUnit(int code) const
{
    // The order must match the codes in VariableBase, or values go out with the wrong unit.
    static constexpr uint8_t kBase[] = {units::kMetre, units::kMetre, units::kDegC, units::kCubicMetre,
                                        units::kKilogram, units::kCubicMetrePerHour, units::kCubicMetre};
    return code >= 0 && code < 7 ? kBase[code] : units::kNotUsed;
}

// Turns the mode in parameter 1 into the primary variable, so it must run after any change of that
// parameter. The modes are not the variable codes: mode 0 selects 1, distance, and mode 1 selects
// 0, level. The clamp keeps the table index valid, so a stored 7 acts as mode 5.
void MakerDevice::ApplyPvMode()
{
    static constexpr uint8_t kVarOfMode[] = {1, 0, 3, 4, 5, 6};
    const auto mode = static_cast<size_t>(std::clamp(m_params[1].value, 0.0, 5.0));
    m_assign[0] = kVarOfMode[mode];
    m_pvUnit = VariableBaseUnit(m_assign[0]);
    // Only variables 0 to 3 have their unit set here.
    if (m_assign[0] < 4)
        m_varUnits[m_assign[0]] = m_pvUnit;
}

// Computes the read-only parameters that follow the process; other numbers return the stored
// value. The number must be in range, which the callers check.
double MakerDevice::LiveParam(int number, Clock::time_point now) const
{
    const double d = m_tank.Height() - LevelAt(now);
    switch (number) {
    case 64: return m_tank.Temperature(now);
    // Repeats the surface amplitude formula of EchoModel::Peaks; change both together or this
    // parameter and the echo list will disagree.
    case 72: return m_echoLost ? 0.0 : EchoModel::AdToDb(2800.0 * std::max(0.3, 1.0 - d / 40.0));
    // Volume flow divided by volume per metre gives the speed of the level: 7.2 with parameter 47
    // at 2 is 3.6 m/h.
    case 75: return VariableBase(5, now) / m_params[47].value; // m/h
    case 77: return m_tank.InflowTotal();
    default: return m_params[static_cast<size_t>(number)].value;
    }
}

// Ends a simulation by clearing parameter 84 once the minutes in parameter 88 have passed. Zero
// minutes means no time limit.
void MakerDevice::UpdateSimulation(Clock::time_point now)
{
    const double minutes = m_params[88].value;
    if (m_params[84].value != 0 && minutes > 0 && now - m_simStart >= std::chrono::duration<double>(minutes * 60))
        m_params[84].value = 0;
}

uint16_t MakerDevice::StatusWordAt(Clock::time_point now) const
{
    using namespace makerstatus;
    // The low three bits carry the mode, and the flags below are added to them.
    uint16_t s = static_cast<uint16_t>(static_cast<int>(m_params[1].value) & 0x07);
    if (m_manualMode)
        s |= kManualMode;
    if (InRemote())
        s |= kRemote;
    if (m_params[84].value != 0)
        s |= kSimulation;
    // This bit is how a master learns that command 130 was refused, since the refusal itself
    // returns kOk. With password 0 it stays clear.
    if (m_password != 0 && !InRemote())
        s |= kPasswordLocked;
    // A relay test overrides the level: 2 forces the relay on and 1 off. With 0 it switches at the
    // level in parameter 21.
    const bool relayOn = m_relayTest == 2 || (m_relayTest == 0 && LevelAt(now) >= m_params[21].value);
    if (relayOn)
        s |= kRelay;
    if (m_userLock)
        s |= kUserLock;
    if (m_factoryLock)
        s |= kFactoryLock;
    if (m_remoteMode == 170)
        s |= kDiagMode;
    if (m_remoteMode == 85)
        s |= kCalMode;
    if (!m_echoLost)
        s |= kValueStable;
    return s;
}

// Worked out anew on each call, so an error clears as soon as its cause is gone. The table checks
// apply only while linearisation is on.
uint16_t MakerDevice::ErrorWordAt(Clock::time_point) const
{
    using namespace makererror;
    uint16_t e = m_extraErrors;
    if (m_echoLost)
        e |= kNoEcho;
    if (LinearisationOn()) {
        if (m_lin.size() < 2)
            e |= kLinTooFewPoints;
        for (size_t i = 1; i < m_lin.size(); ++i) {
            if (m_lin[i].in <= m_lin[i - 1].in)
                e |= kLinNotMonotonicIn;
            // Outputs rise. A zero output only on points 1 and 2, where the next
            // may read zero too but never less; a zero on a later point is an error.
            const float before = m_lin[i - 1].out, out = m_lin[i].out;
            // Outputs 0, 0, 5 pass. With 0, 0, 0, 5 the step to point 4 sets the bit, because the
            // zero before it is on point 3.
            const bool zeroLetThrough = before == 0 && i <= 2;
            if ((before == 0 && !zeroLetThrough) || (zeroLetThrough ? out < before : out <= before))
                e |= kLinNotMonotonicOut;
        }
    }
    return e;
}

// Adds the more-status flag to the common byte, which tells the master to read command 48 for the
// details.
uint8_t MakerDevice::DeviceStatusByte(Clock::time_point now) const
{
    uint8_t s = SimDevice::DeviceStatusByte(now);
    if (ErrorWordAt(now) != 0 || m_warnings != 0)
        s |= devstatus::kMoreStatus;
    return s;
}

// --- dispatch ---

bool MakerDevice::HandleCommand(uint8_t command, const Bytes& data, CommandReply& reply, Clock::time_point now)
{
    // Both updates come before any reply is built, so a simulation that has just ended and the
    // totals already count in this answer.
    UpdateSimulation(now);
    m_tank.UpdateTotals(now);
    if (command < 128) {
        if (command == 48) {
            // Bytes 0-5 device-specific: error word, status word, warning word
            // (each high byte first); the HART 7 bytes after them are zero.
            Bytes st;
            ByteWriter(st).U16(ErrorWordAt(now)).U16(StatusWordAt(now)).U16(m_warnings);
            // HART 7 devices answer 25 bytes and earlier ones 6. Byte 13 exists only in the long
            // form, hence the second revision test.
            st.resize(m_revision >= 7 ? 25 : 6, 0);
            if (m_revision >= 7)
                st[13] = m_fixedCurrent != 0 ? 1 : 0;
            reply.data = st;
            return true;
        }
        return HandleUniversal(command, data, reply, now);
    }
    Bytes payload;
    ByteWriter w(payload);
    uint8_t rc = kOk;
    switch (command) {
    case 128:
    case 129:
        // Commands 128 and 129 share these first 10 bytes; then 128 adds percent and loop current,
        // and 129 the totals.
        w.U8(m_pvUnit).F32(static_cast<float>(PvInPvUnit(now))).U8(units::kMetre).F32(static_cast<float>(LevelAt(now)));
        if (command == 128)
            w.F32(static_cast<float>(LevelAt(now) / m_params[4].value * 100.0)).F32(LoopCurrent(now));
        else
            w.U8(units::kCubicMetre).F32(static_cast<float>(m_tank.InflowTotal())).F32(static_cast<float>(m_tank.OutflowTotal()));
        break;
    case 130: rc = RemoteCommand(data); break;
    case 131:
    case 132: rc = ParamCommand(command, data, w, now); break;
    case 133:
    case 134: rc = LinCommand(command, data, w); break;
    case 136: rc = EchoPairCommand(data, w, now); break;
    case 141: PutVariablesExt(w, now); break;
    case 144: rc = ReadPage(data, w, now); break;
    case 145: rc = WritePage(data, w); break;
    case 150:
    case 151:
    case 152:
    case 153: rc = SensorCalCommand(command, data, w, now); break;
    case 170:
    case 171: rc = FactoryTableCommand(command, data, w); break;
    case 206:
        // Returning false reports the command as not handled. Command 206 belongs to the other
        // family and 229 to the KR610 only.
        if (IsKR610())
            return false;
        rc = FeatureFlagsCommand(data, w);
        break;
    case 229:
        if (!IsKR610())
            return false;
        rc = HrpCommand(data, w, now);
        break;
    case 135: case 137: case 138: case 139: case 140: case 180: case 182: case 183: case 191: case 201: case 202:
        rc = ServiceCommand(command, data, w, now);
        break;
    case 203:
        rc = SweepWriteCommand(data, w);
        break;
    default:
        return false;
    }
    reply.rc = rc;
    if (rc == kOk) {
        ByteWriter w2(reply.data);
        // The error and status words go in front of the payload and are read after the handler
        // ran, so they already show its effect.
        if (CarriesErrorStatusPair(command))
            w2.U16(ErrorWordAt(now)).U16(StatusWordAt(now));
        w2.Raw(payload);
    }
    return true;
}

// --- remote modes and passwords ---

uint8_t MakerDevice::RemoteCommand(const Bytes& data)
{
    // Bytes 0 and 1 hold the password as four BCD digits and byte 2 the mode.
    if (data.size() < 3)
        return kTooFewData;
    const uint8_t mode = data[2];
    if (mode == 0 || mode == 2) {
        // Mode 0 ends the session and keeps its changes, mode 2 takes them back. The rollback
        // covers parameters, linearisation and descriptor pages; a changed password or sensor
        // calibration stays.
        if (mode == 2 && InRemote()) {
            m_params = m_remoteSnapshot; // cancel: forget this session's changes
            m_lin = m_linSnapshot;
            m_descriptor = m_descriptorSnapshot;
            ApplyPvMode();
        }
        m_remoteMode = 0;
        return kOk;
    }
    if (mode != 1 && mode != 85 && mode != 170)
        return kInvalidSelection;
    const int given = DecodeBcd4(data[0], data[1]);
    // A password with a non-decimal digit decodes to -1 and matches nothing. A stored 0 means no
    // password, and then the digits do not matter.
    const bool passwordOk = m_password == 0 || given == m_password;
    // The user lock blocks mode 1, the factory lock modes 85 and 170.
    const bool locked = (mode == 1 && m_userLock) || (mode != 1 && m_factoryLock);
    if (!passwordOk || locked) {
        // Refused: the reply's status word shows the device still locked.
        m_remoteMode = 0;
        return kOk;
    }
    // The snapshot is taken only when a session opens. Switching from mode 1 to 85 keeps the first
    // one, so a cancel goes back to the start of the session.
    if (!InRemote()) {
        m_remoteSnapshot = m_params;
        m_linSnapshot = m_lin;
        m_descriptorSnapshot = m_descriptor;
    }
    m_remoteMode = mode;
    return kOk;
}

// --- parameters ---

// The current output's assignments are values of the primary variable.
uint8_t MakerDevice::ReportedUnit(int number) const
{
    if ((number == 10 || number == 11) && m_pvUnit != units::kNotUsed)
        return m_pvUnit;
    return m_params[static_cast<size_t>(number)].unit;
}

void MakerDevice::PutParamValue(ByteWriter& w, int number, Clock::time_point now) const
{
    // Both forms take 4 bytes. Together with attribute and unit that is the 6 bytes per parameter
    // that ReadPage counts on.
    const ParamEntry& e = m_params[static_cast<size_t>(number)];
    const double v = e.readOnly ? LiveParam(number, now) : e.value;
    if (e.attrib == kAttribInteger)
        w.U32(IntegerParamWire(v));
    else
        w.F32(static_cast<float>(v));
}

uint8_t MakerDevice::ParamCommand(uint8_t command, const Bytes& data, ByteWriter& w, Clock::time_point now)
{
    // Reading needs the number only; writing needs a 4-byte float after it, also for integer
    // parameters.
    if (data.empty() || (command == 132 && data.size() < 5))
        return kTooFewData;
    const int n = data[0];
    if (n >= kParamCount || !m_params[static_cast<size_t>(n)].Exists())
        return kInvalidSelection;
    ParamEntry& e = m_params[static_cast<size_t>(n)];
    if (command == 132) {
        // Parameters marked 85 can be changed only in that mode; the others accept any open
        // session.
        if (!InRemote() || e.readOnly || (e.remoteMode == 85 && m_remoteMode != 85))
            return kAccessRestricted;
        const double v = ReadF32(data, 1);
        // The check comes before the assignment, so a refused value leaves the parameter as it
        // was.
        if (const uint8_t rc = CheckParamValue(e, v))
            return rc;
        e.value = v;
        // A newly chosen simulation starts its cycle and its time limit from this moment.
        if (n == 84 && v != 0)
            m_simStart = now;
        ApplyPvMode();
        OnConfigWrite();
    }
    // Reads and writes share this reply, so a write is answered with what is now stored.
    w.U8(static_cast<unsigned>(n)).U8(e.attrib).U8(ReportedUnit(n));
    PutParamValue(w, n, now);
    return kOk;
}

// --- linearisation table ---

uint8_t MakerDevice::LinCommand(uint8_t command, const Bytes& data, ByteWriter& w)
{
    if (data.empty() || (command == 134 && data.size() < 9))
        return kTooFewData;
    const size_t n = data[0];
    if (command == 134) {
        if (!InRemote())
            return kAccessRestricted;
        if (n == 0)
            return kTooSmall;
        // Points can be replaced or added directly at the end, which keeps the table free of gaps:
        // with 3 points, 4 appends and 5 is refused.
        if (n > kMaxLinPoints || n > m_lin.size() + 1)
            return kTooLarge;
        const LinPoint p{ReadF32(data, 1), ReadF32(data, 5)};
        // Infinity and NaN are kept out because they would spread through the interpolation in
        // VolumeOf.
        if (!std::isfinite(p.in) || !std::isfinite(p.out))
            return kInvalidSelection;
        // A (0, 0) point closes the table: it ends just before it.
        if (p.in == 0 && p.out == 0)
            m_lin.resize(n - 1);
        else if (n == m_lin.size() + 1)
            m_lin.push_back(p);
        else
            m_lin[n - 1] = p;
        OnConfigWrite();
    } else if (n > m_lin.size()) {
        return kInvalidSelection;
    }
    // Number 0, or a point just removed, is answered with zeros. Writing (0, 0) to point 3 of 5
    // leaves 2 points, and the reply says count 2, point 3, values 0.
    const LinPoint p = n >= 1 && n <= m_lin.size() ? m_lin[n - 1] : LinPoint{};
    w.U8(static_cast<unsigned>(m_lin.size())).U8(static_cast<unsigned>(n));
    w.U8(m_linInputUnit).F32(p.in).U8(m_linOutputUnit).F32(p.out);
    return kOk;
}

// --- echo data and table pages ---

uint8_t MakerDevice::EchoPairCommand(const Bytes& data, ByteWriter& w, Clock::time_point now)
{
    if (data.empty())
        return kTooFewData;
    const auto list = m_echo.List(m_tank.Height() - LevelAt(now), m_echoLost);
    const size_t n = data[0];
    if (n > list.size())
        return kInvalidSelection;
    // Echo numbers start at 1. Number 0 returns just the count and the level index, with a zero
    // echo.
    const EchoItem e = n >= 1 ? list[n - 1] : EchoItem{};
    w.U8(static_cast<unsigned>(list.size())).U8(static_cast<unsigned>(n)).U8(SelectedPeakIndex(list));
    w.U8(units::kMetre).F32(e.distance).F32(e.amplitudeDb);
    return kOk;
}

uint8_t MakerDevice::ReadPage(const Bytes& data, ByteWriter& w, Clock::time_point now)
{
    if (data.size() < 2)
        return kTooFewData;
    const uint8_t table = data[0];
    const size_t page = data[1];
    // A one-shot sweep holds its echo data until the next sweep.
    const auto sweep = m_oneShot ? m_sweepTime : now;
    // Taken at the sweep time, so in one-shot mode all pages of a map come from the same surface
    // position even if the level moves between requests.
    const double distance = m_tank.Height() - LevelAt(sweep);
    w.U8(table).U8(static_cast<unsigned>(page));
    switch (table) {
    case 0:
        // Ten parameters of 6 bytes per page. Numbers that do not exist are filled with zeros so
        // that later entries keep their place.
        if (page * 10 >= kParamCount)
            return kInvalidSelection;
        for (size_t i = 0; i < 10; ++i) {
            const size_t n = page * 10 + i;
            if (n >= kParamCount || !m_params[n].Exists()) {
                w.Fill(6, 0);
                continue;
            }
            w.U8(m_params[n].attrib).U8(ReportedUnit(static_cast<int>(n)));
            PutParamValue(w, static_cast<int>(n), now);
        }
        return kOk;
    case 1: {
        // Page 0 is valid even for an empty table. With 10 points it is the only page; an eleventh
        // opens page 1.
        if (page > 0 && page * 10 >= m_lin.size())
            return kInvalidSelection;
        w.U8(static_cast<unsigned>(m_lin.size())).U8(m_linInputUnit).U8(m_linOutputUnit);
        for (size_t i = page * 10; i < page * 10 + 10; ++i) {
            const LinPoint p = i < m_lin.size() ? m_lin[i] : LinPoint{};
            w.F32(p.in).F32(p.out);
        }
        return kOk;
    }
    case 3: {
        const auto list = m_echo.List(distance, m_echoLost);
        if (page > 0 && page * 10 >= list.size())
            return kInvalidSelection;
        w.U8(static_cast<unsigned>(list.size())).U8(SelectedPeakIndex(list)).U8(units::kMetre);
        for (size_t i = page * 10; i < page * 10 + 10; ++i) {
            const EchoItem e = i < list.size() ? list[i] : EchoItem{};
            w.F32(e.distance).F32(e.amplitudeDb);
        }
        return kOk;
    }
    case 4: case 5: case 6: case 7: {
        // Tables 4 to 7 are maps 0 to 3. The seed comes from the sweep time too, which keeps the
        // noise equal from page to page.
        const auto samples = m_echo.Map(table - 4, distance, m_echoLost, Tick(sweep));
        // 80 samples per page: the 1200 samples of map 0 fill pages 0 to 14, while 600 samples end
        // halfway through page 7 and zeros fill the rest.
        if (page * 80 >= samples.size())
            return kInvalidSelection;
        w.U16(static_cast<unsigned>(samples.size()));
        for (size_t i = page * 80; i < page * 80 + 80; i += 2) {
            const unsigned a = i < samples.size() ? samples[i] : 0;
            const unsigned b = i + 1 < samples.size() ? samples[i + 1] : 0;
            // Packs two 12-bit samples into 3 bytes, with the high halves sharing the middle one:
            // 0xABC and 0x123 become BC 1A 23.
            w.U8(a & 0xFF).U8(((b >> 8) << 4) | (a >> 8)).U8(b & 0xFF);
        }
        return kOk;
    }
    case 10:
    case 11:
        if (page != 0)
            return kInvalidSelection;
        for (unsigned bin = 0; bin < 16; ++bin) // a histogram of hours per temperature or voltage band
            w.U16(table == 10 ? (bin > 4 && bin < 9 ? 400 + 37 * bin : 3) : (bin == 7 ? 1200 : 10));
        return kOk;
    case 12:
        if (page > 1)
            return kInvalidSelection;
        w.Raw(m_descriptor[page]);
        return kOk;
    case 20:
        // Supply readings of the KR610; the other family answers this table as an invalid
        // selection.
        if (!IsKR610() || page != 0)
            return kInvalidSelection;
        for (float v : {2.500f, 5.02f, 3.30f, 3.31f, 1.20f, 3.29f, 3.01f, -3.00f, -3.28f, 0.001f, 18.6f,
                        static_cast<float>(m_tank.Temperature(now) + 6.0)})
            w.F32(v);
        w.U16(812).U16(3).U16(410).U16(0).U16(4);
        return kOk;
    default:
        return kInvalidSelection;
    }
}

uint8_t MakerDevice::WritePage(const Bytes& data, ByteWriter& w)
{
    if (data.size() < 2)
        return kTooFewData;
    // Table 12 is the only writable one. This test also limits the page to 0 or 1, which the index
    // into m_descriptor below depends on.
    if (data[0] != 12 || data[1] > 1)
        return kInvalidSelection;
    if (data.size() < 2 + 95)
        return kTooFewData;
    if (!InRemote())
        return kAccessRestricted;
    Bytes page(data.begin() + 2, data.begin() + 2 + 95);
    // Of the page's contents only the unit byte is checked; the other 94 bytes are stored as sent.
    if (!IsLengthUnit(page[0]))
        return kInvalidSelection;
    m_descriptor[data[1]] = page;
    OnConfigWrite();
    w.U8(data[0]).U8(data[1]).Raw(page);
    return kOk;
}

void MakerDevice::PutVariablesExt(ByteWriter& w, Clock::time_point now)
{
    const double level = LevelAt(now);
    const double temp = m_tank.Temperature(now);
    w.U16(m_warnings);
    w.U8(m_pvUnit).F32(static_cast<float>(PvInPvUnit(now)));
    w.U8(m_varUnits[m_assign[1]]).F32(static_cast<float>(VariableIn(m_assign[1], m_varUnits[m_assign[1]], now)));
    w.U8(units::kMetre).F32(static_cast<float>(level)).F32(static_cast<float>(m_tank.Height() - level));
    w.U8(units::kCubicMetre);
    const double tot1 = m_tank.InflowTotal(), tot2 = m_tank.OutflowTotal();
    // Both forms take 8 bytes per total. The KR610 sends whole units and millionths, so 12.5
    // becomes 12 and 500000; the other family sends one 64-bit count of millionths, 12500000.
    if (IsKR610()) {
        auto putTot = [&](double v) {
            const double whole = std::floor(v);
            w.U32(static_cast<uint32_t>(whole)).U32(static_cast<uint32_t>((v - whole) * 1e6));
        };
        putTot(tot1);
        putTot(tot2);
    } else {
        w.U64(static_cast<uint64_t>(std::llround(tot1 * 1e6))).U64(static_cast<uint64_t>(std::llround(tot2 * 1e6)));
    }
    w.U8(units::kDegC).F32(static_cast<float>(temp)).F32(LoopCurrent(now));
    // Clamped before the conversion, because a level below zero or above full scale would not fit
    // the percent byte.
    w.U8(static_cast<unsigned>(std::clamp(level / m_params[4].value * 100.0, 0.0, 100.0)));
    w.U8(static_cast<unsigned>(std::clamp(PercentOfRange(now), 0.0f, 100.0f)));
    w.U32(static_cast<uint32_t>(m_params[1].value));
    // The KR610's reply ends here; the fields below belong to the other family.
    if (IsKR610()) {
        w.U16(m_restarts).U16(1).U8(2);
        return;
    }
    w.F32(static_cast<float>(LiveParam(72, now))).F32(static_cast<float>(m_params[76].value));
    w.U8(units::kNotUsed).F32(static_cast<float>(LiveParam(75, now)));
    // Picks the hundreds digit: a value of 345 gives 3.
    w.U8(static_cast<unsigned>(static_cast<int>(m_params[2].value) / 100 % 10)); // P02 digit C
    w.U32(static_cast<uint32_t>(m_params[30].value));
    w.U8(units::kDegC).F32(static_cast<float>(temp)).U8(units::kCubicMetre).F32(static_cast<float>(VolumeOf(level)));
    w.U16(m_restarts).F32(18.0f).F32(26.5f);
}

// --- service commands ---

void MakerDevice::LoadParamDefaults()
{
    // Leaves out read-only entries and those reserved for mode 85, so a user reset cannot undo the
    // factory calibration.
    const ParamTable defaults = DefaultParams(m_kind);
    for (size_t n = 0; n < m_params.size(); ++n)
        if (!m_params[n].readOnly && m_params[n].remoteMode != 85)
            m_params[n] = defaults[n];
    ApplyPvMode();
}

// Modes 0, 1 and 2 build on each other: parameters, then also the user lock, then also the
// linearisation table. Mode 10 copies the calibration page over the user page, and 11 restores
// both pages. An unknown mode does nothing, but command 191 has already refused it.
void MakerDevice::FactoryReset(uint8_t mode)
{
    switch (mode) {
    case 0: LoadParamDefaults(); break;
    case 1: LoadParamDefaults(); m_userLock = false; break;
    case 2: LoadParamDefaults(); m_userLock = false; m_lin.clear(); break;
    case 3: m_params[98].value = DefaultParams(m_kind)[98].value; break;
    case 4: {
        const ParamTable defaults = DefaultParams(m_kind);
        // Mode 4 restores the sensor calibration: parameters 50 to 59 and the two default points.
        for (size_t n = 50; n < 60; ++n)
            m_params[n] = defaults[n];
        m_sensorCal = {{0.5f, 0.5f}, {9.5f, 9.5f}};
        break;
    }
    case 10: m_descriptor[0] = m_descriptor[1]; break;
    case 11: m_descriptor = {EchoModel::DefaultDescriptorPage(0), EchoModel::DefaultDescriptorPage(1)}; break;
    case 85:
        // Unlike LoadParamDefaults this replaces the complete table, including read-only entries
        // and those reserved for mode 85.
        m_params = DefaultParams(m_kind);
        ApplyPvMode();
        m_lin.clear();
        m_userLock = false;
        m_password = hartcodes::kDefaultUserPassword;
        m_descriptor = {EchoModel::DefaultDescriptorPage(0), EchoModel::DefaultDescriptorPage(1)};
        m_tank.ClearInflow();
        m_tank.ClearOutflow();
        break;
    default: break;
    }
}

uint8_t MakerDevice::ServiceCommand(uint8_t command, const Bytes& data, ByteWriter& w, Clock::time_point now)
{
    // Commands 182, 183, 201 and 202 work without a remote session; the others here need one.
    const bool needsRemote = command != 182 && command != 183 && command != 201 && command != 202;
    if (needsRemote && !InRemote())
        return kAccessRestricted;
    switch (command) {
    case 135:
        if (data.empty())
            return kTooFewData;
        // Both 0 and 1 are accepted and do the same.
        if (data[0] > 1)
            return kInvalidSelection;
        LoadParamDefaults();
        OnConfigWrite();
        return kOk;
    case 137:
        m_tank.ClearInflow();
        return kOk;
    case 138:
        m_tank.ClearOutflow();
        return kOk;
    case 139: {
        if (data.size() < 2)
            return kTooFewData;
        // Four BCD digits limit the password to 0 to 9999. Setting 0 removes the protection, as
        // RemoteCommand then accepts any digits.
        const int p = DecodeBcd4(data[0], data[1]);
        if (p < 0)
            return kInvalidSelection;
        m_password = static_cast<uint16_t>(p);
        return kOk;
    }
    case 140: {
        if (data.size() < 3)
            return kTooFewData;
        // With 5 bytes or more the write code comes first and the ID starts at byte 2. With 3 or 4
        // bytes the ID starts at byte 0 and the code counts as 0.
        const uint16_t code = data.size() >= 5 ? ReadU16(data, 0) : 0;
        const uint32_t id = ReadU24(data, data.size() >= 5 ? 2 : 0);
        if (code != hartcodes::kDeviceIdWriteCode)
            return kAccessRestricted;
        // 0 is refused because the constructor uses it to mean that no ID was given.
        if (id == 0)
            return kInvalidSelection;
        // The reply goes out from the old address; the new one holds from the next request.
        m_deviceId = id;
        w.U24(id);
        return kOk;
    }
    case 180: {
        // The layout is mode, cycle in seconds, low and high limit as floats, and duration in
        // minutes. All 14 bytes are required even to stop.
        if (data.size() < 14)
            return kTooFewData;
        const uint16_t mode = ReadU16(data, 0);
        if (mode > 4)
            return kInvalidSelection;
        // Mode 0 stops the simulation and leaves the stored limits and times alone; the reply then
        // shows those.
        if (mode != 0) {
            m_params[85].value = ReadU16(data, 2);
            m_params[86].value = ReadF32(data, 4);
            m_params[87].value = ReadF32(data, 8);
            m_params[88].value = ReadU16(data, 12);
            m_simStart = now;
        }
        m_params[84].value = mode;
        w.U16(mode).U16(static_cast<unsigned>(m_params[85].value)).F32(static_cast<float>(m_params[86].value));
        w.F32(static_cast<float>(m_params[87].value)).U16(static_cast<unsigned>(m_params[88].value));
        return kOk;
    }
    case 182:
        if (data.empty())
            return kTooFewData;
        // The argument is checked and acknowledged, but no state changes.
        return data[0] > 1 ? kInvalidSelection : kOk;
    case 183:
        if (data.empty())
            return kTooFewData;
        if (data[0] > 2)
            return kInvalidSelection;
        // Takes effect through StatusWordAt, where 0 returns the relay to following the level.
        m_relayTest = data[0];
        return kOk;
    case 191:
        if (data.size() < 3)
            return kTooFewData;
        // An ordinary session in mode 1 is not enough for a reset: it takes mode 170 or 85 and the
        // reset code as well.
        if (m_remoteMode != 170 && m_remoteMode != 85)
            return kAccessRestricted;
        if (ReadU16(data, 1) != hartcodes::kFactoryResetCode)
            return kAccessRestricted;
        // Keep this list in step with the cases of FactoryReset.
        if (data[0] > 4 && data[0] != 10 && data[0] != 11 && data[0] != 85)
            return kInvalidSelection;
        FactoryReset(data[0]);
        OnConfigWrite();
        w.U8(0); // security level after the reset
        return kOk;
    case 201:
        if (data.empty())
            return kTooFewData;
        // 255 returns to continuous sweeps. 1 and 129 freeze the time used by ReadPage, and
        // repeating them takes a fresh sweep.
        if (data[0] == 255) {
            m_oneShot = false;
        } else if (data[0] == 1 || data[0] == 129) {
            m_oneShot = true;
            m_sweepTime = now;
        } else {
            return kInvalidSelection;
        }
        w.U8(0);
        return kOk;
    case 202:
        PutEchoCalibration(w);
        return kOk;
    default:
        return kInvalidSelection;
    }
}

bool MakerDevice::CarriesErrorStatusPair(uint8_t command) const
{
    // The HRP answers 229 itself: its function code follows the status bytes.
    return command != 229;
}

void MakerDevice::PutEchoCalibration(ByteWriter& w) const
{
    // The four floats go out high byte first, the multiplier after them low byte first.
    for (float v : m_calibration)
        w.F32(v);
    // Only the P350 family has the display multiplier; the KR610's reply ends before it.
    if (!IsKR610())
        w.U32LE(m_displayMultiplier);
}

uint8_t MakerDevice::FactoryTableCommand(uint8_t command, const Bytes& data, ByteWriter& w)
{
    if (data.empty())
        return kTooFewData;
    const uint8_t code = data[0];
    const int text = FactoryTextIndex(code);
    // Text 4, code 16, exists on the KR610 only, for reading as well as writing.
    if (text == 4 && !IsKR610())
        return kInvalidSelection;
    if (command == 171) {
        if (text < 0)
            return kInvalidSelection;
        if (data.size() < 17)
            return kTooFewData;
        if (m_remoteMode != 85)
            return kAccessRestricted;
        // The reply below is built from the stored text, so it shows the text as cut at its first
        // zero byte.
        m_factoryTexts[static_cast<size_t>(text)] = Text16(data, 1);
        w.U8(code);
        PutText16(w, m_factoryTexts[static_cast<size_t>(text)]);
        return kOk;
    }
    w.U8(code);
    if (text >= 0) {
        PutText16(w, m_factoryTexts[static_cast<size_t>(text)]);
    } else if (code == 0) {
        // The firmware words are decimal, the hardware codes as the parameters go out.
        for (int n : {94, 95, 96})
            w.U16(static_cast<unsigned>(m_params[static_cast<size_t>(n)].value));
        // The mask keeps the low 16 bits, the width this field has in the table.
        w.U16(IntegerParamWire(m_params[98].value) & 0xFFFF);
        w.U8(static_cast<unsigned>(m_params[19].value)).U16(IntegerParamWire(m_params[18].value) & 0xFFFF);
        w.U16(0x0010).U16(m_featureSubCode);
    } else if (code == 15) {
        // Code 15 is 1 + 2 + 4 + 8: the first four texts in one reply, 64 bytes.
        for (size_t i = 0; i < 4; ++i)
            PutText16(w, m_factoryTexts[i]);
    } else if (code == 240) {
        PutProgramVersionTable(w);
    } else if (code == 250) {
        PutFlashIdTable(w, m_deviceId);
    } else {
        return kInvalidSelection;
    }
    return kOk;
}

uint8_t MakerDevice::SensorCalCommand(uint8_t command, const Bytes& data, ByteWriter& w, Clock::time_point now)
{
    // All four commands need factory calibration mode, and this is tested before the data length.
    if (m_remoteMode != 85)
        return kAccessRestricted;
    if (data.empty() || (command == 151 && data.size() < 9))
        return kTooFewData;
    // The top bit of the first byte is a flag for command 151, so it is removed from the index:
    // 0x82 means point 2 with the flag set.
    const size_t index = data[0] & 0x7F;
    switch (command) {
    case 150:
        if (index >= m_sensorCal.size())
            return kInvalidSelection;
        w.U8(static_cast<unsigned>(m_sensorCal.size())).U8(static_cast<unsigned>(index));
        w.U8(units::kMetre).F32(m_sensorCal[index].uncal).F32(m_sensorCal[index].output);
        w.U8(units::kDegC).F32(static_cast<float>(m_tank.Temperature(now)));
        return kOk;
    case 151: {
        // At most 8 points, without gaps: an index equal to the current count appends, a smaller
        // one replaces.
        if (index > 7 || index > m_sensorCal.size())
            return kInvalidSelection;
        SensorPoint p{ReadF32(data, 1), ReadF32(data, 5)};
        // With the flag set, the distance sent in bytes 1 to 4 is ignored, though those bytes must
        // still be there.
        if ((data[0] & 0x80) != 0)
            p.uncal = static_cast<float>(m_tank.Height() - LevelAt(now)); // learn: the distance measured now
        if (index == m_sensorCal.size())
            m_sensorCal.push_back(p);
        else
            m_sensorCal[index] = p;
        w.U8(static_cast<unsigned>(m_sensorCal.size())).U8(static_cast<unsigned>(index));
        return kOk;
    }
    case 152:
        // 255 is compared with the whole byte, before the masked index is used, and restores the
        // two default points.
        if (data[0] == 255)
            m_sensorCal = {{0.5f, 0.5f}, {9.5f, 9.5f}};
        else if (index < m_sensorCal.size())
            m_sensorCal.erase(m_sensorCal.begin() + static_cast<long>(index));
        else
            return kInvalidSelection;
        w.U8(static_cast<unsigned>(m_sensorCal.size()));
        return kOk;
    default:
        // Command 153 ends up here: 0 and 1 are acknowledged without any change.
        return data[0] > 1 ? kInvalidSelection : kOk;
    }
}

uint8_t MakerDevice::FeatureFlagsCommand(const Bytes& data, ByteWriter& w)
{
    if (data.size() < 4)
        return kTooFewData;
    const uint16_t code = ReadU16(data, 0);
    const uint8_t index = data[2];
    const uint8_t value = data[3];
    // Index 0 only reads and needs no code; the reply is the same after a write.
    if (index != 0) {
        if (code != hartcodes::kFeatureFlagsWriteCode)
            return kAccessRestricted;
        if (index == 1 || index == 2) {
            // Two 2-bit settings in the first feature byte.
            if (value > 3)
                return kTooLarge;
            const int shift = index == 1 ? 0 : 2;
            // Clears the two bits of the setting before the new value goes in. From 0x05, index 2
            // with value 3 gives 0x01 | 0x0C = 0x0D, and the setting of index 1 is kept.
            m_featureBytes[0] = static_cast<uint8_t>((m_featureBytes[0] & ~(3 << shift)) | (value << shift));
        } else if (index >= 10 && index < 40) {
            // Indexes 10 to 39 write whole bytes 0 to 29, so index 10 replaces both 2-bit settings
            // at once.
            m_featureBytes[index - 10u] = value;
        } else {
            return kInvalidSelection;
        }
        OnConfigWrite();
    }
    w.U8(index).U32(m_featureFlags);
    for (uint8_t b : m_featureBytes)
        w.U8(b);
    return kOk;
}

uint8_t MakerDevice::HrpCommand(const Bytes& data, ByteWriter& w, Clock::time_point now)
{
    if (data.empty())
        return kTooFewData;
    const uint8_t code = data[0];
    // The function code leads the reply. If the code turns out to be unknown, HandleCommand
    // discards this byte with the rest.
    w.U8(code);
    switch (code) {
    case 0:
        // Temperature goes out in tenths as a signed 16-bit number: 21.5 becomes 215 and -5
        // becomes 0xFFCE.
        w.U8(7).U16(static_cast<unsigned>(static_cast<int16_t>(m_tank.Temperature(now) * 10))).U16(18600).U16(3300);
        w.U16(2500).U16(1500).U16(1040).U16(5).U16(1200).U16(1187);
        return kOk;
    case 1: case 85: case 170:
        for (unsigned v : {1200u, 1187u, 2u, 53000u, 0u, 1u, 0u, 42u, 0u})
            w.U16(v);
        return kOk;
    case 2:
    case 4:
        w.F32(4.0f).F32(20.0f).F32(LoopCurrent(now)).F32(LoopCurrent(now)).U16(1020).U16(5100);
        return kOk;
    case 3: case 128: case 133: case 138: case 245: case 246: case 250:
        w.U16(0x0001).U16(0x0000);
        return kOk;
    case 40:
    case 45:
    case 46: {
        if (data.size() < 5)
            return kTooFewData;
        const float mA = ReadF32(data, 1);
        // Accepts 0 or a current from 3.5 to 23 mA. NaN and infinity are answered as too small.
        if (!std::isfinite(mA) || (mA != 0 && mA < 3.5f))
            return kTooSmall;
        if (mA > 23.0f)
            return kTooLarge;
        // The three codes share the check and the echoed value, but only 40 stores the current.
        if (code == 40)
            m_fixedCurrentSV = mA;
        w.F32(mA);
        return kOk;
    }
    default:
        return kInvalidSelection;
    }
}

// Returns a pointer into m_sweep, so reading and writing share one mapping. Index 128 and up are
// the short-range counterparts of 0 and up. Frequency (3) and average (7) serve both ranges, which
// is why 131 and 135 give nullptr.
uint32_t* MakerDevice::SweepField(uint8_t controlIndex)
{
    SweepControl& c = m_sweep;
    switch (controlIndex) {
    case 0: return &c.longLength;
    case 1: return &c.longWindow;
    case 2: return &c.longDamping;
    case 3: return &c.frequency;
    case 4: return &c.longDrive;
    case 5: return &c.longDepl;
    case 6: return &c.longEnergy;
    case 7: return &c.average;
    case 8: return &c.longGain;
    case 128: return &c.shortLength;
    case 129: return &c.shortWindow;
    case 130: return &c.shortDamping;
    case 132: return &c.shortDrive;
    case 133: return &c.shortDepl;
    case 134: return &c.shortEnergy;
    case 136: return &c.shortGain;
    default: return nullptr;
    }
}

int64_t MakerDevice::SweepSetting(uint8_t controlIndex) const
{
    return Locked([&]() -> int64_t {
        // The cast is needed because SweepField returns a writable pointer; the value is only
        // read. The 64-bit result leaves room for -1 beside all 32-bit values.
        const uint32_t* f = const_cast<MakerDevice*>(this)->SweepField(controlIndex);
        return f ? int64_t(*f) : -1;
    });
}

// 203: one sweep-control setting, in factory-calibration mode; the reply
// carries the whole sweep-control record.
uint8_t MakerDevice::SweepWriteCommand(const Bytes& data, ByteWriter& w)
{
    if (data.size() < 5)
        return kTooFewData;
    if (m_remoteMode != 85)
        return kAccessRestricted;
    // The index is checked before anything is stored, so an unknown one changes nothing.
    uint32_t* field = SweepField(data[0]);
    if (!field)
        return kInvalidSelection;
    *field = ReadU32(data, 1);
    const SweepControl& c = m_sweep;
    // The field keeps all 32 bits written, while the reply carries the low 8 or 16 bits of each
    // setting.
    w.U8(0).U32(c.frequency).U8(c.average);
    w.U16(c.longLength).U16(c.longWindow).U16(c.longDamping);
    w.U8(c.longDrive).U8(c.longDepl).U8(c.longEnergy).U8(c.longGain);
    w.U16(c.shortLength).U16(c.shortWindow).U16(c.shortDamping);
    w.U8(c.shortDrive).U8(c.shortDepl).U8(c.shortEnergy).U8(c.shortGain);
    // The two offsets are reported here but have no index in SweepField, so command 203 cannot
    // change them.
    w.U16(c.longOffsetTenthUs).U16(c.shortOffsetTenthUs);
    return kOk;
}

} // namespace sim
