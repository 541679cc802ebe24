/*
 * Simulates a HART field device on a tank: it answers request frames from stored settings and live
 * tank readings, and converts values between engineering units. A line asks AcceptsShort or
 * AcceptsLong whether a frame is meant for this device, then Answer filters the request, runs the
 * command through HandleCommand and HandleUniversal, and builds the reply frame with the status
 * byte. Readings flow from the tank in base units through VariableIn into the selected unit, and
 * from there into percent of range and loop current. Public methods take m_mutex; the calculation
 * and command helpers do not lock and rely on their caller holding it.
 */
#include "sim/SimDevice.h"

#include "sim/MakerDevice.h"

#include <algorithm>
#include <cmath>
#include <ctime>

namespace sim {

namespace rc {
// Response codes placed in CommandReply::rc. kSilent is an internal marker that is never sent:
// Answer turns it into no reply at all.
constexpr uint8_t kInvalidSelection = 2, kTooLarge = 3, kTooSmall = 4, kTooFewData = 5,
                  kWriteProtected = 7, kCommandSpecific9 = 9, kSpanTooSmall = 14, kBusy = 32,
                  kNotImplemented = 64, kSilent = 0xFF;
constexpr uint8_t kCommParityError = 0x88; // communication error: longitudinal parity
}

namespace {

constexpr uint8_t kGenericManufacturer = 0x26;
constexpr uint16_t kGenericHart5Type = 0x0A;
constexpr uint16_t kGenericHart7Type = 0x260B;

// Answer drops the data of a reply with a non-zero code unless this says the code is a warning. A
// new warning code that must carry data has to be added here.
bool IsWarning(uint8_t code)
{
    return code == 8 || code == 14; // reply still carries its data
}

// A purely proportional conversion. Units with an offset, such as Fahrenheit and Kelvin, do not
// fit and are handled separately in both conversion functions.
struct UnitFactor {
    uint8_t unit;
    uint8_t base;
    double factor; // value in unit = base value * factor
};
// Base units are listed with factor 1 so that converting a base unit to itself succeeds. The
// command handlers use a failed lookup as their test for an unsupported unit, so adding a row also
// makes that unit selectable.
constexpr UnitFactor kFactors[] = {
    {units::kMetre, units::kMetre, 1.0},          {units::kFeet, units::kMetre, 3.280839895},
    {units::kInch, units::kMetre, 39.37007874},   {units::kCentimetre, units::kMetre, 100.0},
    {units::kMillimetre, units::kMetre, 1000.0},  {units::kCubicMetre, units::kCubicMetre, 1.0},
    {units::kLitre, units::kCubicMetre, 1000.0},  {units::kGallon, units::kCubicMetre, 264.172052},
    {units::kDegC, units::kDegC, 1.0},           {units::kKilogram, units::kKilogram, 1.0},
    {units::kCubicMetrePerHour, units::kCubicMetrePerHour, 1.0},
};

} // namespace

// Returns false and leaves out untouched when no conversion exists; VariableIn depends on that.
// Example: 20 in degrees Celsius gives 20 * 1.8 + 32 = 68 in Fahrenheit, and 2 m gives 2 *
// 3.280839895 = 6.56 ft.
bool ConvertFromBase(double value, uint8_t baseUnit, uint8_t unit, double& out)
{
    if (baseUnit == units::kDegC && unit == units::kDegF) {
        out = value * 1.8 + 32.0;
        return true;
    }
    if (baseUnit == units::kDegC && unit == units::kKelvin) {
        out = value + 273.15;
        return true;
    }
    for (const auto& f : kFactors) {
        if (f.unit == unit && f.base == baseUnit) {
            out = value * f.factor;
            return true;
        }
    }
    return false;
}

// The exact inverse of ConvertFromBase, with the same table and the same rule that out is
// untouched on failure. Example: 100 inches gives 100 / 39.37007874 = 2.54 m.
bool ConvertToBase(double value, uint8_t unit, uint8_t baseUnit, double& out)
{
    if (baseUnit == units::kDegC && unit == units::kDegF) {
        out = (value - 32.0) / 1.8;
        return true;
    }
    if (baseUnit == units::kDegC && unit == units::kKelvin) {
        out = value - 273.15;
        return true;
    }
    for (const auto& f : kFactors) {
        if (f.unit == unit && f.base == baseUnit) {
            out = value / f.factor;
            return true;
        }
    }
    return false;
}

// The kind is used as a row index, so the order of DeviceKind must match the rows of kSimModels. A
// value past the end falls back to the first row rather than reading outside the table.
const SimModel& SimModelOf(DeviceKind kind)
{
    const auto index = static_cast<size_t>(kind);
    return index < std::size(kSimModels) ? kSimModels[index] : kSimModels[0];
}

// The row index becomes the kind, which relies on the same ordering as SimModelOf. The comparison
// is exact, including upper and lower case.
std::optional<DeviceKind> DeviceKindFromName(std::string_view name)
{
    for (size_t i = 0; i < std::size(kSimModels); ++i)
        if (name == kSimModels[i].name)
            return static_cast<DeviceKind>(i);
    return std::nullopt;
}

// Checks the range itself, because SimModelOf would otherwise report an unknown kind under the
// first model's name.
const char* DeviceKindName(DeviceKind kind)
{
    return static_cast<size_t>(kind) < std::size(kSimModels) ? SimModelOf(kind).name : "?";
}

bool IsMakerKind(DeviceKind kind)
{
    return SimModelOf(kind).family != SimFamily::Hart;
}

std::shared_ptr<SimDevice> CreateDevice(const DeviceConfig& config)
{
    if (IsMakerKind(config.kind))
        return std::make_shared<MakerDevice>(config);
    return std::make_shared<SimDevice>(config);
}

// Without a configured id, one is derived from kind and polling address so that devices on one
// line differ: kind 2 at address 3 gets 0x100000 + 0x2000 + 3 = 0x102003. Members are initialised
// in the order the class declares them, so m_revision must stay declared before m_deviceType,
// which reads it.
SimDevice::SimDevice(const DeviceConfig& config)
    : m_kind(config.kind),
      m_revision(config.hartRevision != 0 ? config.hartRevision : SimModelOf(config.kind).hartRevision),
      m_manufacturer(kGenericManufacturer),
      m_deviceType(m_revision >= 7 ? kGenericHart7Type : kGenericHart5Type),
      m_deviceId(config.deviceId != 0 ? config.deviceId & 0xFFFFFF
                                      : 0x100000u + (static_cast<uint32_t>(config.kind) << 12) + config.pollingAddress),
      m_pollingAddress(static_cast<uint8_t>(config.pollingAddress & 0x3F))
{
    // Only address 0 starts with an active loop current; a device at another address starts in
    // multidrop mode, see LoopCurrent.
    m_loopCurrentMode = m_pollingAddress == 0 ? 1 : 0;
    m_finalAssembly = m_deviceId;
    m_sensorSerial = m_deviceId;
}

SimDevice::~SimDevice() = default;

int SimDevice::HartRevision() const
{
    return Locked([&] { return m_revision; });
}
uint8_t SimDevice::PollingAddress() const
{
    return Locked([&] { return m_pollingAddress; });
}
void SimDevice::SetPollingAddress(uint8_t address)
{
    Locked([&] { m_pollingAddress = address & 0x3F; });
}
uint32_t SimDevice::DeviceId() const
{
    return Locked([&] { return m_deviceId; });
}
uint8_t SimDevice::ManufacturerCode() const
{
    return Locked([&] { return m_manufacturer; });
}
uint16_t SimDevice::DeviceType() const
{
    return Locked([&] { return m_deviceType; });
}
// Must agree with PutIdentity, since a master builds the long address from the identity reply.
// From revision 7 the first two bytes come from the 16-bit device type (0x260B gives 0x26, 0x0B),
// before that from manufacturer and type (0x26, 0x0A). The top two bits of the first byte are left
// clear because the frame uses them for master and burst flags.
std::array<uint8_t, 5> SimDevice::LongAddress() const
{
    std::lock_guard lock(m_mutex);
    const uint8_t b0 = m_revision >= 7 ? static_cast<uint8_t>((m_deviceType >> 8) & 0x3F) : (m_manufacturer & 0x3F);
    return {b0, static_cast<uint8_t>(m_deviceType & 0xFF), static_cast<uint8_t>(m_deviceId >> 16),
            static_cast<uint8_t>(m_deviceId >> 8), static_cast<uint8_t>(m_deviceId)};
}
std::string SimDevice::Tag() const
{
    return Locked([&] { return m_tag; });
}
void SimDevice::SetTag(const std::string& tag)
{
    Locked([&] { m_tag = tag; });
}
std::string SimDevice::Descriptor() const
{
    return Locked([&] { return m_descriptor; });
}
std::array<uint8_t, 3> SimDevice::DateBytes() const
{
    return Locked([&] { return std::array<uint8_t, 3> {m_day, m_month, m_year}; });
}
std::string SimDevice::Message() const
{
    return Locked([&] { return m_message; });
}
std::string SimDevice::LongTag() const
{
    return Locked([&] { return m_longTag; });
}
bool SimDevice::Present() const
{
    return Locked([&] { return m_present; });
}
void SimDevice::SetPresent(bool present)
{
    std::lock_guard lock(m_mutex);
    // Only the change from absent to present counts as a power-up; setting present again on a
    // running device leaves the flag alone.
    if (present && !m_present)
        m_coldStart = true; // it has just been powered up
    m_present = present;
}
void SimDevice::SetAnswerEvery(int n)
{
    std::lock_guard lock(m_mutex);
    // At least 1, because Answer divides by this value. Restarting the count makes the pattern
    // predictable: with 3, the first two requests stay unanswered and the third gets a reply.
    m_answerEvery = std::max(1, n);
    m_requestCount = 0;
}
void SimDevice::SetBusyReplies(int n)
{
    Locked([&] { m_busyReplies = std::max(0, n); });
}
void SimDevice::SetWriteProtected(bool on)
{
    Locked([&] { m_writeProtected = on; });
}
void SimDevice::SetSensorUpperLimit(float metres)
{
    Locked([&] { m_sensorUpper = metres; });
}
double SimDevice::Level() const
{
    return Locked([&] { return m_tank.Level(Clock::now()); });
}
void SimDevice::SetLevel(double metres)
{
    Locked([&] { m_tank.SetLevel(metres); });
}
void SimDevice::SetLevelMotion(bool on)
{
    Locked([&] { m_tank.SetMotion(on); });
}
double SimDevice::PrimaryValue() const
{
    return Locked([&] { return PvInPvUnit(Clock::now()); });
}
uint8_t SimDevice::PrimaryUnit() const
{
    return Locked([&] { return m_pvUnit; });
}
bool SimDevice::ConfigChanged() const
{
    return Locked([&] { return m_configChanged; });
}
uint16_t SimDevice::ConfigChangeCounter() const
{
    return Locked([&] { return m_configCounter; });
}
uint8_t SimDevice::ResponsePreambles() const
{
    return Locked([&] { return m_responsePreambles; });
}
float SimDevice::FixedCurrent() const
{
    return Locked([&] { return m_fixedCurrent; });
}

// The mask removes the master and burst bits that share the address byte with the six-bit polling
// address.
bool SimDevice::AcceptsShort(uint8_t pollingAddress) const
{
    std::lock_guard lock(m_mutex);
    return m_present && m_pollingAddress == (pollingAddress & 0x3F);
}

bool SimDevice::AcceptsLong(const std::array<uint8_t, 5>& address) const
{
    // LongAddress takes the mutex itself, so it has to be called before the lock below.
    const auto mine = LongAddress();
    std::lock_guard lock(m_mutex);
    return m_present && (address[0] & 0x3F) == mine[0] && std::equal(address.begin() + 1, address.end(), mine.begin() + 1);
}

// No value means the device stays silent, as opposed to replying with an error code. The lock is
// held throughout, so a reply and its status byte describe one consistent state.
std::optional<Bytes> SimDevice::Answer(const HartRequest& request, Clock::time_point now)
{
    std::lock_guard lock(m_mutex);
    if (!m_present)
        return std::nullopt;
    // Counted before the filters below, so a request that is then ignored for its address form or
    // command still advances the count.
    if (++m_requestCount % m_answerEvery != 0)
        return std::nullopt;
    if (!request.longFrame && request.command != 0)
        return std::nullopt; // a polling address carries command 0 only
    // A broadcast reaches each device on the line, so only the two commands that select a device
    // by its tag may be answered.
    if (request.IsBroadcast() && request.command != 11 && request.command != 21)
        return std::nullopt;
    // A damaged request is reported without running its command. This early reply carries status 0
    // and leaves the cold start flag and the busy count as they were.
    if (!request.checkOk)
        return BuildHartReply(request, m_responsePreambles, rc::kCommParityError, 0, {});

    CommandReply reply;
    // A busy reply replaces the command: nothing is executed or stored, and the count runs down by
    // one until normal service resumes.
    if (m_busyReplies > 0) {
        --m_busyReplies;
        reply.rc = rc::kBusy;
    } else if (request.expanded || !HandleCommand(request.command, request.data, reply, now)) {
        reply.rc = rc::kNotImplemented;
    }
    if (reply.rc == rc::kSilent)
        return std::nullopt;
    // A handler may have written part of its data before it met an error; that part must not reach
    // the master.
    if (reply.rc != 0 && !IsWarning(reply.rc))
        reply.data.clear();
    // Taken after the command ran, so the reply to a write already shows the configuration as
    // changed. The cold start flag is read first and cleared afterwards, which puts it in exactly
    // one normal reply.
    const uint8_t status = DeviceStatusByte(now);
    m_coldStart = false;
    Bytes frame = BuildHartReply(request, m_responsePreambles, reply.rc, status, reply.data);
    // The reset comes after the frame is built and after the cold start flag was cleared. The
    // reply to command 42 thus shows the state before the reset, and the next one reports the cold
    // start.
    if (request.command == 42 && reply.rc == 0)
        OnMasterReset();
    return frame;
}

uint8_t SimDevice::DeviceStatusByte(Clock::time_point now) const
{
    uint8_t s = 0;
    if (m_configChanged)
        s |= devstatus::kConfigChanged;
    if (m_coldStart)
        s |= devstatus::kColdStart;
    if (m_fixedCurrent != 0)
        s |= devstatus::kCurrentFixed;
    const float pct = PercentOfRange(now);
    // These limits are the percentages at which LoopCurrent clamps: 3.8 mA is (3.8 - 4) / 16 =
    // -1.25 %, and 20.5 mA is 103.125 %. Change both places together.
    if (m_fixedCurrent == 0 && (pct < -1.25f || pct > 103.125f))
        s |= devstatus::kCurrentSaturated;
    return s;
}

void SimDevice::OnMasterReset()
{
    m_fixedCurrent = 0;
    m_coldStart = true;
}

// Has to follow each stored configuration change. The flag can be cleared by command 38, while the
// counter keeps counting so that a master can tell whether something changed since it last looked.
void SimDevice::OnConfigWrite()
{
    m_configChanged = true;
    ++m_configCounter;
}

// Codes are 0 level, 1 distance, 2 temperature and 3 volume, in the units given by
// VariableBaseUnit. The zero offset applies to the level alone. Other codes give NaN, which passes
// through the later conversion unchanged.
double SimDevice::VariableBase(int code, Clock::time_point now) const
{
    switch (code) {
    case 0: return m_tank.Level(now) - m_pvZeroOffset;
    case 1: return m_tank.Distance(now);
    case 2: return m_tank.Temperature(now);
    case 3: return m_tank.Volume(now);
    default: return std::nan("");
    }
}

uint8_t SimDevice::VariableBaseUnit(int code) const
{
    static constexpr uint8_t kBase[] = {units::kMetre, units::kMetre, units::kDegC, units::kCubicMetre};
    return code >= 0 && code < 4 ? kBase[code] : units::kNotUsed;
}

// The result of the conversion is ignored on purpose of the contract: if the unit does not fit,
// out still holds the value in its base unit. Passing out as both input and output works because
// the input is taken by value.
double SimDevice::VariableIn(int code, uint8_t unit, Clock::time_point now) const
{
    double out = VariableBase(code, now);
    ConvertFromBase(out, VariableBaseUnit(code), unit, out);
    return out;
}

double SimDevice::PvInPvUnit(Clock::time_point now) const
{
    return VariableIn(m_assign[0], m_pvUnit, now);
}

// The range limits are held in the unit of the primary value, so no conversion is needed here. A
// reversed range also works: with lower 10 and upper 0, a value of 2.5 gives -7.5 / -10 = 75 %.
float SimDevice::PercentOfRange(Clock::time_point now) const
{
    const double span = m_upperRange - m_lowerRange;
    // Commands 36 and 37 set one limit at a time and can make both equal, so the division needs
    // this guard.
    if (span == 0)
        return 0;
    return static_cast<float>((PvInPvUnit(now) - m_lowerRange) / span * 100.0);
}

// A fixed current takes precedence over the parked multidrop current, and that over the measured
// value. Example: a range of 0 to 10 with a value of 2.5 is 25 %, hence 4 + 16 * 0.25 = 8 mA.
float SimDevice::LoopCurrent(Clock::time_point now) const
{
    if (m_fixedCurrent != 0)
        return m_fixedCurrent;
    if (m_pollingAddress != 0 && m_loopCurrentMode == 0)
        return 4.0f; // multidrop: the loop current is parked
    return std::clamp(4.0f + 16.0f * PercentOfRange(now) / 100.0f, 3.8f, 20.5f);
}

// Shared by commands 0, 11 and 21. The layout depends on the revision: 12 bytes before revision 7,
// and ten more from revision 7 on. The hardware revision sits in the upper five bits of its byte,
// so revision 2 is sent as 2 << 3 = 16.
void SimDevice::PutIdentity(Bytes& out) const
{
    ByteWriter w(out);
    w.U8(254);
    if (m_revision >= 7)
        w.U16(m_deviceType);
    else
        w.U8(m_manufacturer).U8(m_deviceType & 0xFF);
    w.U8(m_requestPreambles).U8(static_cast<unsigned>(m_revision)).U8(m_deviceRevision).U8(m_softwareRevision);
    w.U8((m_hardwareRevision << 3) | 0 /* Bell 202 current */).U8(m_flags).U24(m_deviceId);
    if (m_revision >= 7) {
        w.U8(m_responsePreambles).U8(static_cast<unsigned>(VariableCount())).U16(m_configCounter).U8(0);
        w.U16(m_manufacturer).U16(m_privateLabel).U8(1 /* process automation device */);
    }
}

bool SimDevice::HandleCommand(uint8_t command, const Bytes& data, CommandReply& reply, Clock::time_point now)
{
    return HandleUniversal(command, data, reply, now);
}

// Returns false only for a command this revision does not know, which Answer reports as not
// implemented. A refused request returns true with the reason in reply.rc. Handlers check their
// input before changing a member, so a refused write leaves the settings as they were.
bool SimDevice::HandleUniversal(uint8_t command, const Bytes& data, CommandReply& reply, Clock::time_point now)
{
    Bytes& out = reply.data;
    ByteWriter w(out);
    const bool rev7 = m_revision >= 7;
    // When needs or writable fails it has already set the response code, so the caller just
    // returns true. Being tested first, a request that is too short reports that even on a
    // write-protected device.
    auto needs = [&](size_t n) {
        if (data.size() >= n)
            return true;
        reply.rc = rc::kTooFewData;
        return false;
    };
    auto writable = [&] {
        if (!m_writeProtected)
            return true;
        reply.rc = rc::kWriteProtected;
        return false;
    };
    auto putVar = [&](int code) {
        const uint8_t unit = code >= 0 && code < 4 ? m_varUnits[static_cast<size_t>(code)] : units::kNotUsed;
        w.U8(unit).F32(static_cast<float>(VariableIn(code, unit, now)));
    };

    switch (command) {
    case 0:
        PutIdentity(out);
        return true;
    case 11:
    case 21:
        if (command == 21 && !rev7)
            return false;
        // The own tag is packed and unpacked again before comparing, so that both sides have gone
        // through the same six-bit character set and padding. The long tag is compared up to its
        // first 0 byte, at most 32 characters.
        if (command == 11 ? (needs(6) && UnpackAscii(data, 0, 6) == UnpackAscii(PackAscii(m_tag, 8), 0, 6))
                          : (needs(32) && std::string(data.begin(), data.begin() + 32).c_str() == m_longTag.substr(0, 32))) {
            PutIdentity(out);
        } else if (reply.rc == 0) {
            // The test for 0 separates a foreign tag from a request that was too short, where
            // needs has already set a code that must be sent.
            reply.rc = rc::kSilent; // another device's tag
        }
        return true;
    case 1:
        w.U8(m_pvUnit).F32(static_cast<float>(PvInPvUnit(now)));
        return true;
    case 2:
        w.F32(LoopCurrent(now)).F32(PercentOfRange(now));
        return true;
    case 3:
        w.F32(LoopCurrent(now));
        w.U8(m_pvUnit).F32(static_cast<float>(PvInPvUnit(now)));
        for (size_t i = 1; i < 4; ++i)
            putVar(m_assign[i]);
        return true;
    case 6: {
        if (!needs(1) || !writable())
            return true;
        const uint8_t addr = data[0];
        // Revision 7 allows the full six-bit address; earlier revisions have only four bits for
        // it.
        if (addr > (rev7 ? 63 : 15)) {
            reply.rc = rc::kInvalidSelection;
            return true;
        }
        m_pollingAddress = addr;
        // From revision 7 the master may choose the loop current mode in a second byte. Without
        // it, the mode follows the address: active at 0, parked elsewhere.
        m_loopCurrentMode = rev7 && data.size() >= 2 ? (data[1] != 0 ? 1 : 0) : (addr == 0 ? 1 : 0);
        OnConfigWrite();
        w.U8(m_pollingAddress);
        if (rev7)
            w.U8(m_loopCurrentMode);
        return true;
    }
    case 7:
        if (!rev7)
            return false;
        w.U8(m_pollingAddress).U8(m_loopCurrentMode);
        return true;
    case 8:
        if (!rev7)
            return false;
        w.Fill(4, 0);
        return true;
    case 9: {
        if (!rev7)
            return false;
        if (!needs(1))
            return true;
        const size_t count = std::min<size_t>(data.size(), 8);
        w.U8(0); // extended device status
        for (size_t i = 0; i < count; ++i) {
            const uint8_t code = data[i];
            int var = code;
            // Codes 246 to 249 name the primary to quaternary variable and are resolved through
            // the assignment, so 247 reads whatever m_assign[1] points to. The reply still repeats
            // the code that was asked for.
            if (code >= 246 && code <= 249)
                var = m_assign[code - 246u];
            w.U8(code).U8(0);
            if (code == 244) {
                w.U8(units::kPercent).F32(PercentOfRange(now)).U8(0xC0);
            } else if (code == 245) {
                w.U8(units::kMilliAmp).F32(LoopCurrent(now)).U8(0xC0);
            } else if (var >= 0 && var < 4) {
                const uint8_t unit = var == m_assign[0] ? m_pvUnit : m_varUnits[static_cast<size_t>(var)];
                w.U8(unit).F32(static_cast<float>(VariableIn(var, unit, now))).U8(0xC0);
            } else {
                // An unknown code fills its slot with a NaN and a bad status instead of failing
                // the command, so the other slots remain usable.
                w.U8(units::kNotUsed).U32(0x7FA00000).U8(0x30);
            }
        }
        const std::time_t t = std::time(nullptr);
        std::tm tm{};
        localtime_r(&t, &tm);
        // 1/32 ms since midnight: past 18:38 the count no longer fits an int.
        const int64_t seconds = tm.tm_hour * 3600 + tm.tm_min * 60 + tm.tm_sec;
        // The last second of the day gives 86399 * 32000 = 2764768000, which still fits an
        // unsigned 32-bit field.
        w.U32(static_cast<uint32_t>(seconds * 32000));
        return true;
    }
    case 12:
        w.Raw(PackAscii(m_message, 32));
        return true;
    case 13:
        w.Raw(PackAscii(m_tag, 8)).Raw(PackAscii(m_descriptor, 16)).U8(m_day).U8(m_month).U8(m_year);
        return true;
    case 14:
        w.U24(m_sensorSerial).U8(units::kMetre).F32(m_sensorUpper).F32(0.0f).F32(0.1f);
        return true;
    case 15:
        w.U8(m_alarmSelect).U8(m_transferFunction).U8(m_pvUnit).F32(m_upperRange).F32(m_lowerRange).F32(m_damping);
        w.U8(m_writeProtected ? 1 : 0).U8(rev7 ? 250 : m_manufacturer);
        if (rev7)
            w.U8(1); // analog channel
        return true;
    case 16:
        w.U24(m_finalAssembly);
        return true;
    case 17:
        if (!needs(24) || !writable())
            return true;
        // Packed text stores four characters in three bytes, so 24 bytes carry the 32 characters
        // of the message. In command 18, likewise, 6 bytes hold the 8-character tag and 12 the
        // 16-character descriptor.
        m_message = UnpackAscii(data, 0, 24);
        OnConfigWrite();
        w.Raw(PackAscii(m_message, 32));
        return true;
    case 18:
        if (!needs(21) || !writable())
            return true;
        m_tag = UnpackAscii(data, 0, 6);
        m_descriptor = UnpackAscii(data, 6, 12);
        m_day = data[18];
        m_month = data[19];
        m_year = data[20];
        OnConfigWrite();
        w.Raw(PackAscii(m_tag, 8)).Raw(PackAscii(m_descriptor, 16)).U8(m_day).U8(m_month).U8(m_year);
        return true;
    case 19:
        if (!needs(3) || !writable())
            return true;
        m_finalAssembly = ReadU24(data, 0);
        OnConfigWrite();
        w.U24(m_finalAssembly);
        return true;
    case 20:
    case 22: {
        if (!rev7)
            return false;
        if (command == 22) {
            if (!needs(32) || !writable())
                return true;
            m_longTag.assign(data.begin(), data.begin() + 32);
            m_longTag = m_longTag.c_str(); // up to the first 0 byte
            OnConfigWrite();
        }
        // The stored tag has no padding, while the reply field is always 32 bytes, so it is filled
        // up with zeros.
        Bytes tag(m_longTag.begin(), m_longTag.end());
        tag.resize(32, 0);
        w.Raw(tag);
        return true;
    }
    case 33: {
        if (!needs(1))
            return true;
        const size_t count = std::min<size_t>(data.size(), 4);
        for (size_t i = 0; i < count; ++i) {
            // A bad code refuses the whole request; slots already written for earlier codes are
            // removed by Answer.
            if (data[i] >= 4) {
                reply.rc = rc::kInvalidSelection;
                return true;
            }
            w.U8(data[i]);
            putVar(data[i]);
        }
        return true;
    }
    case 34: {
        if (!needs(4) || !writable())
            return true;
        const float d = ReadF32(data, 0);
        if (!std::isfinite(d) || d < 0) {
            reply.rc = rc::kTooSmall;
            return true;
        }
        if (d > 60) {
            reply.rc = rc::kTooLarge;
            return true;
        }
        m_damping = d;
        OnConfigWrite();
        w.F32(m_damping);
        return true;
    }
    case 35: {
        if (!needs(9) || !writable())
            return true;
        const float upper = ReadF32(data, 1), lower = ReadF32(data, 5);
        double upperBase = 0, lowerBase = 0;
        // Limits may come in any length unit the table knows; failing to convert to metres is what
        // marks the unit as invalid. NaN and infinity are refused here too, before they could slip
        // past the span comparison.
        if (!ConvertToBase(upper, data[0], units::kMetre, upperBase) ||
            !ConvertToBase(lower, data[0], units::kMetre, lowerBase) || !std::isfinite(upper) || !std::isfinite(lower)) {
            reply.rc = rc::kInvalidSelection;
            return true;
        }
        // The span is compared in metres whatever unit was sent: 3 inches is 0.0762 m and too
        // small. Taking the absolute value permits a reversed range.
        if (std::fabs(upperBase - lowerBase) < 0.1) {
            reply.rc = rc::kSpanTooSmall; // a warning: nothing is stored
            reply.data.clear();
            w.U8(data[0]).F32(upper).F32(lower);
            return true;
        }
        // The limits are stored in the unit of the primary value, not the one sent, because
        // PercentOfRange compares them directly. The reply repeats the values as the master sent
        // them.
        double u = 0, l = 0;
        ConvertFromBase(upperBase, units::kMetre, m_pvUnit, u);
        ConvertFromBase(lowerBase, units::kMetre, m_pvUnit, l);
        m_upperRange = static_cast<float>(u);
        m_lowerRange = static_cast<float>(l);
        OnConfigWrite();
        w.U8(data[0]).F32(upper).F32(lower);
        return true;
    }
    // Takes the present primary value as the upper (36) or lower (37) limit, so that it reads as
    // 100 % or 0 % from then on.
    case 36:
    case 37:
        if (!writable())
            return true;
        (command == 36 ? m_upperRange : m_lowerRange) = static_cast<float>(PvInPvUnit(now));
        OnConfigWrite();
        return true;
    case 38:
        if (rev7) {
            if (!needs(2))
                return true;
            // The master names the counter it has seen. If another write came in between, the
            // numbers differ and the flag stays set, so that change is not lost.
            if (ReadU16(data, 0) != m_configCounter) {
                reply.rc = rc::kCommandSpecific9; // counter mismatch
                return true;
            }
            w.U16(m_configCounter);
        }
        m_configChanged = false;
        return true;
    case 39:
        if (!needs(1))
            return true;
        if (data[0] > 1) {
            reply.rc = rc::kInvalidSelection;
            return true;
        }
        w.U8(data[0]);
        return true;
    case 40: {
        if (!needs(4))
            return true;
        const float mA = ReadF32(data, 0);
        // 0 is allowed because it ends fixed-current mode; other values must lie between 3.5 and
        // 23 mA.
        if (!std::isfinite(mA) || (mA != 0 && mA < 3.5f)) {
            reply.rc = rc::kTooSmall;
            return true;
        }
        if (mA > 23.0f) {
            reply.rc = rc::kTooLarge;
            return true;
        }
        m_fixedCurrent = mA;
        w.F32(mA);
        return true;
    }
    case 42:
        return true;
    case 43:
        if (!writable())
            return true;
        // The reading already has the old offset taken off, so it is added, not assigned. With an
        // offset of 0.2 and a tank level of 1.5 it reads 1.3; the new offset is 1.5 and the level
        // reads 0.
        m_pvZeroOffset += VariableBase(0, now);
        OnConfigWrite();
        return true;
    case 44: {
        if (!needs(1) || !writable())
            return true;
        double probe = 0;
        // The converted value is not used; the call just tests whether the unit can express a
        // length.
        if (!ConvertFromBase(1.0, units::kMetre, data[0], probe)) {
            reply.rc = rc::kInvalidSelection;
            return true;
        }
        // The range is carried over to the new unit by way of metres, so 0 to 10 m becomes 0 to
        // 32.8 ft and the percentage stays the same. This must happen before m_pvUnit changes, as
        // the old unit is needed to read the old limits.
        double u = 0, l = 0, ub = 0, lb = 0;
        ConvertToBase(m_upperRange, m_pvUnit, units::kMetre, ub);
        ConvertToBase(m_lowerRange, m_pvUnit, units::kMetre, lb);
        ConvertFromBase(ub, units::kMetre, data[0], u);
        ConvertFromBase(lb, units::kMetre, data[0], l);
        m_upperRange = static_cast<float>(u);
        m_lowerRange = static_cast<float>(l);
        m_pvUnit = data[0];
        // m_pvUnit duplicates the unit of the variable assigned as primary, so both are set
        // together; commands 51 and 53 do the same.
        m_varUnits[m_assign[0]] = data[0];
        OnConfigWrite();
        w.U8(m_pvUnit);
        return true;
    }
    case 45:
    case 46:
        if (!needs(4))
            return true;
        if (m_fixedCurrent == 0) {
            reply.rc = rc::kCommandSpecific9; // not in fixed-current mode
            return true;
        }
        w.F32(ReadF32(data, 0));
        return true;
    case 48: {
        Bytes st(rev7 ? 25 : 6, 0);
        if (rev7) {
            st[7] = 0; // operating mode
            st[13] = m_fixedCurrent != 0 ? 1 : 0;
        }
        w.Raw(st);
        return true;
    }
    case 49:
        if (!needs(3) || !writable())
            return true;
        m_sensorSerial = ReadU24(data, 0);
        OnConfigWrite();
        w.U24(m_sensorSerial);
        return true;
    case 50:
        for (uint8_t a : m_assign)
            w.U8(a);
        return true;
    case 51: {
        if (!needs(1) || !writable())
            return true;
        const size_t count = std::min<size_t>(data.size(), 4);
        // All codes are checked before the first is stored, so a refused request cannot leave a
        // half-changed assignment. Fewer than four codes change only the leading places, and the
        // reply lists the whole assignment.
        for (size_t i = 0; i < count; ++i) {
            if (data[i] >= VariableCount()) {
                reply.rc = rc::kInvalidSelection;
                return true;
            }
        }
        for (size_t i = 0; i < count; ++i)
            m_assign[i] = data[i];
        m_pvUnit = m_varUnits[m_assign[0]];
        OnConfigWrite();
        for (uint8_t a : m_assign)
            w.U8(a);
        return true;
    }
    case 53: {
        if (!needs(2) || !writable())
            return true;
        double probe = 0;
        // The range check comes first and keeps the index into m_varUnits valid. The unit must
        // suit the variable's own base unit, so litres are accepted for the volume but not for the
        // level.
        if (data[0] >= 4 || !ConvertFromBase(1.0, VariableBaseUnit(data[0]), data[1], probe)) {
            reply.rc = rc::kInvalidSelection;
            return true;
        }
        m_varUnits[data[0]] = data[1];
        if (data[0] == m_assign[0])
            m_pvUnit = data[1];
        OnConfigWrite();
        w.U8(data[0]).U8(data[1]);
        return true;
    }
    case 54: {
        if (!needs(1))
            return true;
        if (data[0] >= 4) {
            reply.rc = rc::kInvalidSelection;
            return true;
        }
        const uint8_t unit = m_varUnits[data[0]];
        double hi = 0;
        // The upper limit is 80 degrees for the temperature, height times area for the volume, and
        // the tank height for level and distance. A tank 10 m high with 2 square metres gives 20
        // cubic metres, or 20000 in litres.
        ConvertFromBase(data[0] == 2 ? 80.0 : (data[0] == 3 ? m_tank.Height() * m_tank.Area() : m_tank.Height()),
                        VariableBaseUnit(data[0]), unit, hi);
        w.U8(data[0]).U24(m_sensorSerial).U8(unit).F32(static_cast<float>(hi)).F32(data[0] == 2 ? -40.0f : 0.0f);
        w.F32(m_damping).F32(0.1f);
        if (rev7)
            w.U8(0).U8(0).U32(32000 /* 1 s in 1/32 ms */).U8(0);
        return true;
    }
    case 59:
        if (!needs(1) || !writable())
            return true;
        if (data[0] < 5) {
            reply.rc = rc::kTooSmall;
            return true;
        }
        if (data[0] > 20) {
            reply.rc = rc::kTooLarge;
            return true;
        }
        // Answer reads this after the command has run, so the reply to this very command already
        // uses the new number of preambles.
        m_responsePreambles = data[0];
        OnConfigWrite();
        w.U8(m_responsePreambles);
        return true;
    default:
        return false;
    }
}

} // namespace sim
