/*
 * Plays a modem that speaks its own command set and passes HART frames on to the peer behind it.
 * Receive splits the bytes of the USB side between HART and commands, and Answer works on one
 * modem state. A second pseudo-terminal, the twin, has its own thread and feeds the same HART peer
 * and the same state, so both sides take m_mutex before they touch either. The state's
 * btSerialMode decides which side carries HART: the USB side while it is off, the twin while it is
 * on.
 */
#include "sim/TQM719Modem.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

namespace sim {

namespace {

Bytes Text(const std::string& s)
{
    return Bytes(s.begin(), s.end());
}

bool StartsWith(const Bytes& b, const char* prefix)
{
    const size_t n = std::strlen(prefix);
    return b.size() >= n && std::equal(prefix, prefix + n, b.begin());
}

constexpr auto kSearchAnswerDelay = std::chrono::milliseconds(30);

} // namespace

TQM719Modem::TQM719Modem(std::shared_ptr<LinePeer> hartSide) : m_hart(std::move(hartSide)) {}

TQM719Modem::~TQM719Modem()
{
    StopTwin();
}

bool TQM719Modem::StartTwin(std::string* error)
{
    // errno is turned into text before StopTwin runs, because its close calls may overwrite it.
    // StopTwin copes with a half-opened twin.
    auto fail = [&](const char* what) {
        if (error)
            *error = std::string(what) + ": " + std::strerror(errno);
        StopTwin();
        return false;
    };
    if (m_twinMaster >= 0)
        return true;
    m_twinMaster = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (m_twinMaster < 0 || ::grantpt(m_twinMaster) != 0 || ::unlockpt(m_twinMaster) != 0)
        return fail("twin pty");
    char name[256] = {};
    if (::ptsname_r(m_twinMaster, name, sizeof name) != 0)
        return fail("ptsname_r");
    m_twinPath = name;
    // Held open so that the master sees no hang-up when a program closes its end; poll() would
    // then return at once every time and TwinRun would spin.
    m_twinSlaveHold = ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (m_twinSlaveHold < 0)
        return fail("open twin slave");
    // Without raw mode the terminal would echo the modem's answers back to the master as if they
    // were input, and would hold bytes back until a line end.
    termios tio {};
    if (::tcgetattr(m_twinSlaveHold, &tio) == 0) {
        ::cfmakeraw(&tio);
        ::tcsetattr(m_twinSlaveHold, TCSANOW, &tio);
    }
    ::fcntl(m_twinMaster, F_SETFL, ::fcntl(m_twinMaster, F_GETFL) | O_NONBLOCK);
    // StopTwin leaves this set, so a restart has to clear it before the thread first looks at it.
    m_twinStop = false;
    m_twinThread = std::thread([this] { TwinRun(); });
    return true;
}

// The thread is joined before the descriptors are closed, since it polls and reads the master
// until it ends. The wait is normally one poll time-out at most. A repeated call finds nothing
// left to do.
void TQM719Modem::StopTwin()
{
    m_twinStop = true;
    if (m_twinThread.joinable())
        m_twinThread.join();
    for (int* fd : { &m_twinMaster, &m_twinSlaveHold })
        if (*fd >= 0) {
            ::close(*fd);
            *fd = -1;
        }
}

std::string TQM719Modem::TwinPath() const
{
    return m_twinPath;
}

TQM719ModemState TQM719Modem::State() const
{
    std::lock_guard lock(m_mutex);
    return m_state;
}

// Replaces the whole state, turnedOff included; no command can switch the module back on after
// AT+MO.
void TQM719Modem::SetState(const TQM719ModemState& state)
{
    std::lock_guard lock(m_mutex);
    m_state = state;
}

std::vector<Bytes> TQM719Modem::Commands() const
{
    std::lock_guard lock(m_mutex);
    return m_commands;
}

std::vector<Bytes> TQM719Modem::TwinCommands() const
{
    std::lock_guard lock(m_mutex);
    return m_twinCommands;
}

// Bits 0-1 mode, bit 2 module on, bits 3-4 lprs, bits 5-7 baud: mode 1, module on, lprs 2 and baud
// 5 give 0xB5. The caller holds m_mutex, as for the other helpers that read m_state.
uint8_t TQM719Modem::ConfigByte() const
{
    return static_cast<uint8_t>((m_state.mode & 0x03) | (m_state.moduleOn ? 0x04 : 0) | ((m_state.lprs & 0x03) << 3)
                                | ((m_state.baud & 0x07) << 5));
}

// Three bytes: the data, the status in the top three bits above five error bits, and the sum of
// both modulo 256. Data 0xB5 with status 0x02 and no errors gives B5 40 F5; without a module
// status bit 0 is added and it becomes B5 60 15.
Bytes TQM719Modem::Binary(uint8_t data, uint8_t status) const
{
    if (!m_state.hasModule)
        status |= 0x01;
    const uint8_t b1 = static_cast<uint8_t>((m_state.errorBits & 0x1F) | (status << 5));
    return { data, b1, static_cast<uint8_t>(data + b1) };
}

bool TQM719Modem::RefusesLPRS(uint8_t lprs) const
{
    return m_state.refuseLPRSChange && lprs != m_state.lprs;
}

// The configuration stays as it was; the reply shows it with error bit 1.
Bytes TQM719Modem::Refused() const
{
    Bytes r = Binary(ConfigByte(), 0x00);
    r[1] |= 0x02;
    // The sum covers the byte just changed, so it is formed again.
    r[2] = static_cast<uint8_t>(r[0] + r[1]);
    return r;
}

// Module texts come in fixed-width fields, padded with NUL bytes.
Bytes TQM719Modem::Field(const std::string& value, size_t width) const
{
    Bytes b = Text(value.substr(0, width));
    b.resize(width, 0);
    return b;
}

// Takes the next whole command off the front of `in`; empty means that more bytes are needed, and
// what is left stays for the next call. A binary command is one byte sent twice: from 12 05 05 the
// 12 is dropped and 05 05 returned. A lone "AT" is kept, as the "+" may still come.
std::optional<Bytes> TQM719Modem::TakeCommand(Bytes& in) const
{
    if (in.size() < 2)
        return std::nullopt;
    if (in[0] == in[1]) {
        Bytes cmd(in.begin(), in.begin() + 2);
        in.erase(in.begin(), in.begin() + 2);
        return cmd;
    }
    if (!StartsWith(in, "AT+") && !(in.size() < 3 && in[0] == 'A' && in[1] == 'T')) {
        in.erase(in.begin()); // not a command of ours: resynchronise
        return TakeCommand(in);
    }
    if (in.size() < 5)
        return std::nullopt;
    size_t end = 5;
    if (StartsWith(in, "AT+N=") || StartsWith(in, "AT+P=")) {
        // Ended by a line feed, or by the end of what arrived in one piece.
        const auto lf = std::find(in.begin() + 5, in.end(), '\n');
        end = lf == in.end() ? in.size() : static_cast<size_t>(lf - in.begin()) + 1;
    }
    Bytes cmd(in.begin(), in.begin() + static_cast<long>(end));
    in.erase(in.begin(), in.begin() + static_cast<long>(end));
    return cmd;
}

void TQM719Modem::Receive(const uint8_t* data, size_t size, Clock::time_point now, std::vector<PeerExchange>& out)
{
    {
        std::lock_guard lock(m_mutex);
        if (m_state.turnedOff)
            return;
        // The side is chosen once per chunk, by its first byte, and HART keeps the input while its
        // peer waits for the rest of a frame. Without this test two 0xFF preambles would pass for
        // a binary command and be answered as unknown.
        if (m_inHart || (m_in.empty() && size > 0 && data[0] == 0xFF)) {
            // In btSerialMode HART bytes on this side are dropped, and a frame begun earlier is
            // given up.
            m_inHart = !m_state.btSerialMode;
            if (m_inHart) {
                m_hart->Receive(data, size, now, out);
                m_inHart = m_hart->HasPartialInput();
            }
            return;
        }
        m_in.insert(m_in.end(), data, data + size);
        while (auto cmd = TakeCommand(m_in)) {
            m_commands.push_back(*cmd);
            out.push_back({ *cmd, Answer(*cmd, false) });
        }
    }
}

void TQM719Modem::ResetInput()
{
    m_in.clear();
    m_inHart = false;
    m_hart->ResetInput();
}

bool TQM719Modem::HasPartialInput() const
{
    // The twin feeds the same HART peer, so its unfinished frame counts here only if this side is
    // in HART input.
    return !m_in.empty() || (m_inHart && m_hart->HasPartialInput());
}

// An empty result means the command is recorded but gets no reply. TakeCommand guarantees the two
// bytes read here.
std::optional<Bytes> TQM719Modem::Answer(const Bytes& command, bool twinSide)
{
    if (command[0] == 'A' && command[1] == 'T')
        return AnswerText(std::string(command.begin(), command.end()), twinSide);
    if (twinSide)
        return std::nullopt; // binary commands only on the USB side
    const uint8_t b = command[0];
    switch (b) {
    case 0x00: return Binary(ConfigByte(), 0x02);
    case 0x04: return Binary(ConfigByte(), 0x00);
    case 0x07: return Binary(m_state.firmware, 0x04);
    case 0x03:
        if (!m_state.hasModule)
            return Binary(ConfigByte(), 0x00);
        m_state.moduleOn = true;
        // From now on Receive drops HART, and the text commands behind the btSerialMode check are
        // open to the USB side, until AT+SU.
        m_state.btSerialMode = true;
        return Binary(ConfigByte(), 0x00);
    default:
        break;
    }
    // The command byte has the layout of ConfigByte: 0x55 sets mode 1, module on, lprs 2 and baud
    // 2. The commands handled above end in bits 00 or 11, so they cannot collide with these.
    if ((b & 0x03) == 0x01 || (b & 0x03) == 0x02) {
        if (RefusesLPRS((b >> 3) & 0x03))
            return Refused();
        m_state.mode = b & 0x03;
        m_state.moduleOn = (b & 0x04) != 0 && m_state.hasModule;
        m_state.lprs = (b >> 3) & 0x03;
        // Codes 6 and 7 are stored as 5, and the reply shows it: 0xE1 is answered with data 0xA1.
        m_state.baud = static_cast<uint8_t>(std::min(b >> 5, 5));
        return Binary(ConfigByte(), 0x00);
    }
    Bytes r = Binary(ConfigByte(), 0x00);
    r[1] |= 0x01; // unknown command
    r[2] = static_cast<uint8_t>(r[0] + r[1]);
    return r;
}

// The order of the checks sets who may ask what. Without a module everything gets ER; name, PIN,
// type and switching off work from both sides in either mode; the search is for the USB side only;
// the rest needs btSerialMode there, while the twin may always use it.
std::optional<Bytes> TQM719Modem::AnswerText(const std::string& text, bool twinSide)
{
    const std::string head = text.substr(0, 5);
    const bool newModule = m_state.firmware >= 72;
    const Bytes ok = Text("OK"), er = Text("ER");
    if (!m_state.hasModule)
        return er;
    if (head == "AT+N=") {
        std::string name = text.substr(5);
        if (!name.empty() && name.back() == '\n')
            name.pop_back();
        m_state.name = name;
        return ok;
    }
    if (head == "AT+P=") {
        const std::string pin = text.substr(5);
        const bool digits = std::all_of(pin.begin(), pin.end(), [](char c) { return c >= '0' && c <= '9'; });
        // An empty PIN passes the digit test, so the length check is what refuses it. Firmware
        // from 72 on takes 4 to 6 digits, older firmware exactly 4.
        if (!digits || pin.size() < 4 || pin.size() > (newModule ? 6u : 4u))
            return er;
        m_state.pin = pin;
        return ok;
    }
    if (head == "AT+N?")
        return Field(m_state.name, newModule ? 26 : 10);
    if (head == "AT+P?")
        return Field(m_state.pin, newModule ? 6 : 4);
    if (head == "AT+T?")
        return Field(m_state.type, 16);
    if (head == "AT+MO") {
        // The OK to this command still goes out, since the flag is tested only when the next bytes
        // arrive.
        m_state.turnedOff = true;
        return ok;
    }
    if (head == "AT+FB" && !twinSide) {
        if (!m_state.moduleOn)
            return er;
        // The module finds the PC's Bluetooth side: its greeting arrives on the twin port.
        m_searchAnswerDue = m_state.twinAnswersSearch;
        // Only the time is noted here; TwinRun sends the greeting on the first pass of its loop
        // after it.
        m_searchAnswerAt = Clock::now() + kSearchAnswerDelay;
        return ok;
    }
    if (!twinSide && !m_state.btSerialMode)
        return er;
    if (head == "AT+S?")
        return Text(m_state.lprs == 1 ? "RS" : m_state.lprs == 2 ? "LP" : "OF");
    // The last two decimal digits: 72 gives "72", 105 gives "05".
    if (head == "AT+V?")
        return Bytes { static_cast<uint8_t>('0' + m_state.firmware / 10 % 10), static_cast<uint8_t>('0' + m_state.firmware % 10) };
    if (head == "AT+RS" || head == "AT+LP" || head == "AT+OF") {
        const uint8_t lprs = head == "AT+RS" ? 1 : head == "AT+LP" ? 2 : 0;
        if (RefusesLPRS(lprs))
            return er;
        m_state.lprs = lprs;
        return ok;
    }
    if (head == "AT+SU") {
        m_state.btSerialMode = false;
        return ok;
    }
    return er;
}

void TQM719Modem::TwinWrite(const Bytes& bytes)
{
    // The master is non-blocking, so bytes that find the queue full are lost instead of stalling
    // the twin thread.
    if (m_twinMaster >= 0 && !bytes.empty())
        [[maybe_unused]] const auto n = ::write(m_twinMaster, bytes.data(), bytes.size());
}

void TQM719Modem::TwinRun()
{
    uint8_t buffer[256];
    // Serves as a flag only: it holds one dummy byte while the HART peer waits for the rest of a
    // frame from this side.
    Bytes hartIn;
    while (!m_twinStop) {
        pollfd fd { m_twinMaster, POLLIN, 0 };
        // The short time-out bounds how long a stop or a due greeting waits on a quiet port.
        const int r = ::poll(&fd, 1, 10);
        bool greet = false;
        {
            std::lock_guard lock(m_mutex);
            greet = m_searchAnswerDue && Clock::now() >= m_searchAnswerAt;
            if (greet)
                m_searchAnswerDue = false;
        }
        if (greet)
            TwinWrite(Text("HI"));
        if (r <= 0 || !(fd.revents & POLLIN))
            continue;
        const ssize_t n = ::read(m_twinMaster, buffer, sizeof buffer);
        if (n <= 0)
            continue;
        std::vector<PeerExchange> out;
        {
            std::lock_guard lock(m_mutex);
            if (m_state.turnedOff || !m_state.btSerialMode)
                continue; // the module is no serial link now: bytes vanish
            if (buffer[0] == 0xFF || !hartIn.empty()) {
                m_hart->Receive(buffer, static_cast<size_t>(n), Clock::now(), out);
                hartIn.assign(m_hart->HasPartialInput() ? 1 : 0, 0);
            } else {
                m_twinIn.insert(m_twinIn.end(), buffer, buffer + n);
                while (auto cmd = TakeCommand(m_twinIn)) {
                    m_twinCommands.push_back(*cmd);
                    out.push_back({ *cmd, Answer(*cmd, true) });
                }
            }
        }
        // Written after the lock is released, so a write does not hold up the other side. These
        // replies go straight to the twin, without the delays and faults of SimLine.
        for (const PeerExchange& e : out)
            if (e.reply)
                TwinWrite(*e.reply);
    }
}

} // namespace sim
