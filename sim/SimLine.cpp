#include "sim/SimLine.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <csignal>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <poll.h>
#include <string_view>
#include <sys/inotify.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

namespace sim {

namespace {

std::string ErrnoText(const char* what)
{
    return std::string(what) + ": " + std::strerror(errno);
}

void CloseFd(int& fd)
{
    if (fd >= 0)
        ::close(fd);
    fd = -1;
}

Clock::duration CharTime()
{
    return std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(kCharSeconds));
}

bool ProcessAlive(long pid)
{
    return pid > 0 && (::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM);
}

// A request as read from its frame: preambles, delimiter, a short (1) or
// long (5) address, command, byte count, data.
struct FrameHead {
    bool valid = false;
    int command = -1;
    int firstData = -1;     // -1: no data
    uint32_t deviceId = 0;  // a long frame's: the last three address bytes
};

FrameHead ReadHead(const Bytes& request)
{
    FrameHead h;
    size_t i = 0;
    while (i < request.size() && request[i] == 0xFF)
        ++i;
    if (i >= request.size())
        return h;
    const bool longFrame = (request[i] & 0x80) != 0;
    const size_t command = i + 1 + (longFrame ? 5 : 1);
    if (command + 1 >= request.size())
        return h;
    h.valid = true;
    h.command = request[command];
    h.firstData = request[command + 1] > 0 && command + 2 < request.size() ? request[command + 2] : -1;
    if (longFrame)
        h.deviceId = uint32_t(request[i + 3]) << 16 | uint32_t(request[i + 4]) << 8 | request[i + 5];
    return h;
}

Bytes FromDelimiter(const Bytes& frame)
{
    size_t i = 0;
    while (i < frame.size() && frame[i] == 0xFF)
        ++i;
    return Bytes(frame.begin() + static_cast<long>(i), frame.end());
}

bool TakeCount(int& count)
{
    if (count == 0)
        return false;
    if (count > 0)
        --count;
    return true;
}

} // namespace

std::string SerialPortLockPath(const std::string& path)
{
    static const char* const kFolders[] = {"/var/lock", "/etc/locks", "/var/spool/locks", "/var/spool/uucp",
                                           "/tmp", "/var/tmp", "/var/lock/lockdev", "/run/lock"};
    std::string name = path.rfind("/dev/", 0) == 0 ? path.substr(5) : path;
    std::replace(name.begin(), name.end(), '/', '_');
    for (const char* folder : kFolders) {
        const std::string file = std::string(folder) + "/LCK.." + name;
        struct stat st {};
        if (::access(folder, R_OK) != 0)
            continue;
        if (::stat(file.c_str(), &st) == 0 || ::access(folder, W_OK) == 0)
            return file;
    }
    return {};
}

bool SerialPortLockHeld(const std::string& path)
{
    const std::string file = SerialPortLockPath(path);
    struct stat st {};
    if (file.empty() || ::stat(file.c_str(), &st) != 0)
        return false;
    // The first line holds the owner's process number; a lock still being
    // written counts as held.
    std::ifstream in(file);
    long pid = 0;
    if (!(in >> pid))
        return true;
    return ProcessAlive(pid);
}

SimLine::SimLine(std::shared_ptr<LinePeer> peer) : m_peer(std::move(peer)) {}

SimLine::~SimLine()
{
    Stop();
}

bool SimLine::Start(std::string* error)
{
    auto fail = [&](const std::string& text) {
        if (error)
            *error = text;
        CloseFd(m_master);
        CloseFd(m_slaveHold);
        CloseFd(m_wake[0]);
        CloseFd(m_wake[1]);
        CloseFd(m_closeWatch);
        return false;
    };
    if (m_running)
        return true;
    if (!OpenPty(error))
        return fail(error ? *error : std::string());
    m_slaveHold = ::open(m_slavePath.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (m_slaveHold < 0)
        return fail(ErrnoText("open slave"));
    termios tio{};
    if (::tcgetattr(m_slaveHold, &tio) == 0) {
        ::cfmakeraw(&tio);
        // As a real port's own settings: no odd flag without parity enable
        // (a pseudo-terminal never takes parity enable on), no flow control.
        tio.c_cflag &= ~(PARODD | CSTOPB | CRTSCTS);
        tio.c_cflag |= CLOCAL | CREAD;
        ::cfsetispeed(&tio, B1200);
        ::cfsetospeed(&tio, B1200);
        ::tcsetattr(m_slaveHold, TCSANOW, &tio);
    }
    ::tcgetattr(m_slaveHold, &m_lineSettings);
    // Without the watch a killed program's port settings stay; the line works on.
    m_closeWatch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (m_closeWatch >= 0 && ::inotify_add_watch(m_closeWatch, m_slavePath.c_str(), IN_CLOSE) < 0)
        CloseFd(m_closeWatch);
    ::fcntl(m_master, F_SETFL, ::fcntl(m_master, F_GETFL) | O_NONBLOCK);
    if (::pipe2(m_wake, O_NONBLOCK | O_CLOEXEC) != 0)
        return fail(ErrnoText("pipe2"));
    {
        std::lock_guard lock(m_mutex);
        m_stop = false;
        m_running = true;
    }
    m_thread = std::thread([this] { Run(); });
    return true;
}

// A pseudo-terminal's number is given again as soon as it is free. A program
// that closed its serial port on a pty whose other side had gone frees the
// number before it removes its lock file for it, and a port opened on the new
// pty in that moment is refused as locked. Such a number is kept (so it is not
// given again) until one without a held lock comes, then let go.
bool SimLine::OpenPty(std::string* error)
{
    constexpr int kMostTries = 16;
    std::vector<int> refused;
    auto release = [&] {
        for (int& fd : refused)
            CloseFd(fd);
    };
    for (int attempt = 0;; ++attempt) {
        int master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
        char name[256] = {};
        if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0
            || ::ptsname_r(master, name, sizeof name) != 0) {
            if (error)
                *error = ErrnoText(master < 0 ? "posix_openpt" : "grantpt/unlockpt/ptsname_r");
            CloseFd(master);
            release();
            return false;
        }
        if (attempt + 1 < kMostTries && SerialPortLockHeld(name)) {
            refused.push_back(master);
            continue;
        }
        m_master = master;
        m_slavePath = name;
        release();
        return true;
    }
}

void SimLine::StopThread()
{
    {
        std::lock_guard lock(m_mutex);
        m_stop = true;
    }
    Wake();
    if (m_thread.joinable())
        m_thread.join();
}

void SimLine::Stop()
{
    StopThread();
    CloseFd(m_master);
    CloseFd(m_slaveHold);
    CloseFd(m_wake[0]);
    CloseFd(m_wake[1]);
    CloseFd(m_closeWatch);
    std::lock_guard lock(m_mutex);
    m_running = false;
}

bool SimLine::Running() const
{
    std::lock_guard lock(m_mutex);
    return m_running && !m_stop;
}

std::string SimLine::SlavePath() const
{
    return m_slavePath;
}

void SimLine::CloseMaster()
{
    StopThread();
    CloseFd(m_master);
    // The slave we held would keep the line alive; an unplugged adapter has none.
    CloseFd(m_slaveHold);
    CloseFd(m_closeWatch);
}

void SimLine::SetFaults(const FaultSettings& faults)
{
    std::lock_guard lock(m_mutex);
    m_faults = faults;
    // Strays under way end with their fault.
    if (faults.stray.to < 0)
        m_strays.reset();
}

FaultSettings SimLine::Faults() const
{
    std::lock_guard lock(m_mutex);
    return m_faults;
}

void SimLine::SetAnswerDelayMs(int ms)
{
    std::lock_guard lock(m_mutex);
    m_faults.answerDelayMs = std::max(0, ms);
}

void SimLine::SetPace(bool on)
{
    std::lock_guard lock(m_mutex);
    m_faults.pace = on;
}

void SimLine::SetInterByteTimeoutMs(int ms)
{
    std::lock_guard lock(m_mutex);
    m_interByteTimeoutMs = std::max(1, ms);
}

std::vector<LineRecord> SimLine::Requests() const
{
    std::lock_guard lock(m_mutex);
    return m_requests;
}

std::vector<LineRecord> SimLine::Replies() const
{
    std::lock_guard lock(m_mutex);
    return m_replies;
}

void SimLine::ClearRecords()
{
    std::lock_guard lock(m_mutex);
    m_requests.clear();
    m_replies.clear();
    m_replySerials.clear();
    m_tally = {};
    if (m_held)
        m_held->answers = -1;
}

FaultTally SimLine::Tally() const
{
    std::lock_guard lock(m_mutex);
    return m_tally;
}

bool SimLine::WaitForRequests(size_t count, int timeoutMs) const
{
    std::unique_lock lock(m_mutex);
    return m_changed.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                              [&] { return m_requests.size() >= count; });
}

bool SimLine::WaitUntilIdle(int timeoutMs) const
{
    std::unique_lock lock(m_mutex);
    return m_changed.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                              [&] { return m_pending.empty() && m_out.empty(); });
}

size_t SimLine::PortCloseChecks() const
{
    std::lock_guard lock(m_mutex);
    return m_portCloseChecks;
}

void SimLine::ScheduleAfter(std::chrono::milliseconds delay, std::function<void()> action)
{
    {
        std::lock_guard lock(m_mutex);
        m_actions.emplace(Clock::now() + delay, std::move(action));
    }
    Wake();
}

void SimLine::Wake()
{
    if (m_wake[1] >= 0) {
        const char c = 1;
        [[maybe_unused]] const auto n = ::write(m_wake[1], &c, 1);
    }
}

int SimLine::PollTimeoutMs(Clock::time_point now) const
{
    Clock::time_point next = Clock::time_point::max();
    if (!m_pending.empty())
        next = std::min(next, m_pending.begin()->first);
    if (!m_actions.empty())
        next = std::min(next, m_actions.begin()->first);
    if (m_strays)
        next = std::min(next, m_strays->next);
    if (!m_out.empty() && m_resumeAt > now)
        next = std::min(next, m_resumeAt);
    else if (!m_out.empty() && m_faults.pace && m_nextPacedByte > now)
        next = std::min(next, m_nextPacedByte); // otherwise poll() waits for POLLOUT
    if (m_peer->HasPartialInput())
        next = std::min(next, m_lastInput + std::chrono::milliseconds(m_interByteTimeoutMs));
    if (next == Clock::time_point::max())
        return 1000;
    const auto ms = std::chrono::ceil<std::chrono::milliseconds>(next - now).count();
    return static_cast<int>(std::clamp<long long>(ms, 0, 1000));
}

void SimLine::Run()
{
    uint8_t buffer[512];
    for (;;) {
        int timeout = 0;
        bool wantWrite = false;
        {
            std::lock_guard lock(m_mutex);
            if (m_stop)
                break;
            const auto now = Clock::now();
            timeout = PollTimeoutMs(now);
            wantWrite = !m_out.empty() && m_resumeAt <= now && (!m_faults.pace || m_nextPacedByte <= now);
        }
        pollfd fds[3] = {{m_master, static_cast<short>(POLLIN | (wantWrite ? POLLOUT : 0)), 0},
                         {m_wake[0], POLLIN, 0},
                         {m_closeWatch, POLLIN, 0}};
        const int r = ::poll(fds, m_closeWatch >= 0 ? 3 : 2, timeout);
        if (r < 0 && errno != EINTR)
            break;
        if (fds[1].revents & POLLIN) {
            char drain[64];
            while (::read(m_wake[0], drain, sizeof drain) > 0) {
            }
        }
        if (m_closeWatch >= 0 && (fds[2].revents & POLLIN))
            PortClosed();
        const auto now = Clock::now();
        // Bytes that came after poll() returned are read too, before anything
        // is written: a request is recorded ahead of every byte written after it.
        if ((fds[0].revents & POLLIN) || wantWrite) {
            const ssize_t n = ::read(m_master, buffer, sizeof buffer);
            if (n > 0)
                HandleInput(buffer, static_cast<size_t>(n), now);
        }
        std::vector<std::function<void()>> due;
        {
            std::lock_guard lock(m_mutex);
            while (!m_actions.empty() && m_actions.begin()->first <= now) {
                due.push_back(std::move(m_actions.begin()->second));
                m_actions.erase(m_actions.begin());
            }
            if (m_peer->HasPartialInput() && now - m_lastInput >= std::chrono::milliseconds(m_interByteTimeoutMs)) {
                m_peer->ResetInput();
                ++m_tally.cutShort;
            }
        }
        for (auto& a : due)
            a();
        std::lock_guard lock(m_mutex);
        SendStrays(now);
        FlushDue(now);
        WriteOut(now);
        m_changed.notify_all();
    }
}

// A program that opened the port may leave it exclusive, with its own settings
// and with unread bytes, above all when it was killed. A real port forgets all
// that with its last close, and the device's own line settings never depended
// on the program: once nobody but the line holds the slave, it is so again.
// (Closes of the same kind come as one notice, so the users are looked up, not
// counted.) A program that opens the port in the moment between the look-up
// and the reset gets the line's settings first and sets its own after them.
void SimLine::PortClosed()
{
    alignas(inotify_event) char events[4096];
    while (::read(m_closeWatch, events, sizeof events) > 0) {
    }
    if (!SlaveOpenElsewhere()) {
        ::ioctl(m_slaveHold, TIOCNXCL);
        ::tcflush(m_slaveHold, TCIOFLUSH);
        ::tcsetattr(m_slaveHold, TCSANOW, &m_lineSettings);
    }
    std::lock_guard lock(m_mutex);
    ++m_portCloseChecks;
    m_changed.notify_all();
}

// Every process's open files show in /proc/<pid>/fd as links to their paths;
// a process whose files we may not see counts as not holding the slave. A
// process being killed has left its table before its files' close notices.
bool SimLine::SlaveOpenElsewhere() const
{
    DIR* procs = ::opendir("/proc");
    if (!procs)
        return true; // unknown: the port stays as it is
    const std::string self = std::to_string(::getpid());
    bool found = false;
    while (!found) {
        const dirent* p = ::readdir(procs);
        if (!p)
            break;
        if (p->d_name[0] < '0' || p->d_name[0] > '9')
            continue;
        DIR* fds = ::opendir((std::string("/proc/") + p->d_name + "/fd").c_str());
        if (!fds)
            continue;
        const bool ownProcess = self == p->d_name;
        while (const dirent* f = ::readdir(fds)) {
            if (f->d_name[0] < '0' || f->d_name[0] > '9')
                continue;
            if (ownProcess && std::atoi(f->d_name) == m_slaveHold)
                continue;
            char target[256];
            const ssize_t n = ::readlinkat(::dirfd(fds), f->d_name, target, sizeof target);
            if (n > 0 && std::string_view(target, static_cast<size_t>(n)) == m_slavePath) {
                found = true;
                break;
            }
        }
        ::closedir(fds);
    }
    ::closedir(procs);
    return found;
}

void SimLine::HandleInput(const uint8_t* data, size_t size, Clock::time_point now)
{
    std::vector<PeerExchange> exchanges;
    std::lock_guard lock(m_mutex);
    m_lastInput = now;
    if (m_faults.echoRequest) {
        m_out.insert(m_out.end(), data, data + size);
        m_queued += size;
    }
    m_peer->Receive(data, size, now, exchanges);
    for (auto& e : exchanges) {
        const int index = static_cast<int>(m_requests.size());
        m_requests.push_back({e.request, now, now});
        // A held reply goes out ahead of the next other request's own, once
        // that request is in: while it is outstanding.
        if (m_held && FromDelimiter(e.request) != m_held->request) {
            auto held = std::move(*m_held);
            m_held.reset();
            QueueReply(std::move(held.reply), ReplyDue(e.request, now) - std::chrono::milliseconds(m_faults.answerDelayMs),
                       held.answers);
        }
        // Any request ends the strays the one before it began; the asked
        // device's reply is withheld unless it goes beside them.
        m_strays.reset();
        if ((StartStrays(e.request, index, now) && !m_faults.stray.beside) || !e.reply)
            continue;
        Behind behind;
        if (m_faults.stray.behindMs >= 0)
            if (std::optional<Bytes> frame = StrayFrame(e.request, now))
                behind = Behind{std::move(*frame), m_faults.stray.behindMs, index};
        const CommandFault* chosen = CommandFaultFor(e.request);
        if ((chosen && chosen->drop) || TakeCount(m_faults.silentCount) || DropAtRandom())
            continue;
        Bytes reply = ApplyReplyFaults(std::move(*e.reply));
        if (chosen && !reply.empty())
            reply.back() ^= 0x5A;
        if (!m_held && HoldsBack(e.request)) {
            m_held = HeldReply{FromDelimiter(e.request), std::move(reply), index};
            ++m_tally.held;
            continue;
        }
        QueueReply(std::move(reply), ReplyDue(e.request, now), index, false, std::move(behind));
    }
    m_changed.notify_all();
}

void SimLine::QueueReply(Bytes reply, Clock::time_point due, int answers, bool stray)
{
    QueueReply(std::move(reply), due, answers, stray, Behind{});
}

void SimLine::QueueReply(Bytes reply, Clock::time_point due, int answers, bool stray, Behind behind)
{
    LineRecord record{reply, due};
    record.answers = answers;
    record.stray = stray;
    m_replies.push_back(std::move(record));
    m_replySerials.push_back(m_nextSerial);
    m_pending.emplace(due, Pending{std::move(reply), m_nextSerial++, stray && m_faults.stray.burst, std::move(behind)});
}

// What the stray fault sends in place of (or beside) the reply to this
// request, in its form; none when the request is not to the asked device.
std::optional<Bytes> SimLine::StrayFrame(const Bytes& request, Clock::time_point now)
{
    const StrayReplyFault& f = m_faults.stray;
    if (f.to < 0 || f.from < 0)
        return std::nullopt;
    std::optional<Bytes> frame = m_peer->OtherDevicesReply(request, f.to, f.from, f.command, now);
    if (!frame || frame->empty())
        return std::nullopt;
    if (f.length > 0 && static_cast<size_t>(f.length) > frame->size())
        frame->insert(frame->begin(), static_cast<size_t>(f.length) - frame->size(), uint8_t(0xFF));
    if (f.form == StrayForm::BadCheck)
        frame->back() ^= 0x5A;
    else if (f.form == StrayForm::Preambles)
        std::fill(frame->begin(), frame->end(), uint8_t(0xFF));
    return frame;
}

void SimLine::NewRandomBytes(Bytes& frame)
{
    if (m_faults.stray.form == StrayForm::Random)
        for (uint8_t& b : frame)
            b = static_cast<uint8_t>(std::uniform_int_distribution<int>(0, 255)(m_random));
}

// The first stray goes when the asked device's reply is due, ahead of that
// reply where it goes too.
bool SimLine::StartStrays(const Bytes& request, int answers, Clock::time_point now)
{
    const StrayReplyFault& f = m_faults.stray;
    if (f.periodMs <= 0)
        return false;
    std::optional<Bytes> frame = StrayFrame(request, now);
    if (!frame)
        return false;
    const Clock::time_point due = ReplyDue(request, now);
    m_strays = StrayStream{std::move(*frame), due,
                           f.forMs > 0 ? due + std::chrono::milliseconds(f.forMs) : Clock::time_point::max(), answers,
                           f.periodMs, std::max(f.periodMs, f.periodMaxMs)};
    SendStrays(due);
    return true;
}

// Queues every stray that is due by `now`.
void SimLine::SendStrays(Clock::time_point now)
{
    while (m_strays && m_strays->next <= now) {
        if (m_strays->next > m_strays->until) {
            m_strays.reset();
            return;
        }
        NewRandomBytes(m_strays->frame);
        QueueReply(m_strays->frame, m_strays->next, m_strays->answers, true);
        ++m_tally.strays;
        m_strays->next += std::chrono::milliseconds(
            std::uniform_int_distribution<int>(m_strays->periodMs, m_strays->periodMaxMs)(m_random));
    }
}

bool SimLine::HoldsBack(const Bytes& request)
{
    const HeldReplyFault& h = m_faults.heldReply;
    if (h.count == 0 || h.command < 0)
        return false;
    const FrameHead head = ReadHead(request);
    if (!head.valid || head.command != h.command || (h.firstDataByte >= 0 && head.firstData != h.firstDataByte)
        || (h.deviceId != 0 && head.deviceId != h.deviceId))
        return false;
    return TakeCount(m_faults.heldReply.count);
}

const CommandFault* SimLine::CommandFaultFor(const Bytes& request) const
{
    if (m_faults.commandFaults.empty())
        return nullptr;
    const FrameHead head = ReadHead(request);
    if (!head.valid)
        return nullptr;
    for (const CommandFault& f : m_faults.commandFaults)
        if (f.command == head.command && (f.firstDataByte < 0 || f.firstDataByte == head.firstData))
            return &f;
    return nullptr;
}

Bytes SimLine::ApplyReplyFaults(Bytes reply)
{
    if (reply.empty())
        return reply;
    size_t preambles = 0;
    while (preambles < reply.size() && reply[preambles] == 0xFF)
        ++preambles;
    // As the device's answer to the other master (a hand-held communicator on
    // the same loop): the master bit of the address byte flipped, the check byte
    // made right again, so only the address tells that it is not ours.
    if (reply.size() > preambles + 2 && TakeCount(m_faults.otherMasterCount)) {
        reply[preambles + 1] ^= 0x80;
        reply.back() ^= 0x80;
    }
    if (TakeCount(m_faults.preamblesOnlyCount)) {
        reply.resize(preambles);
        return reply;
    }
    if (TakeCount(m_faults.badCheckCount))
        reply.back() ^= 0x5A;
    if (reply.size() > preambles + 2 && TakeCount(m_faults.damageByteCount)) {
        // A byte between the delimiter and the check byte.
        const size_t at = preambles + 1 + (reply.size() - preambles - 2) / 2;
        reply[at] ^= 0x24;
    }
    DamageAtRandom(reply, preambles);
    if (m_faults.noiseBytes > 0) {
        std::uniform_int_distribution<int> byte(0, 0xFE);
        Bytes noise(static_cast<size_t>(m_faults.noiseBytes));
        for (auto& b : noise)
            b = static_cast<uint8_t>(byte(m_random));
        reply.insert(reply.begin(), noise.begin(), noise.end());
    }
    reply.insert(reply.begin(), m_faults.replyPrefix.begin(), m_faults.replyPrefix.end());
    return reply;
}

// On a paced line the request itself takes its line time: the device can only
// answer once its last character has arrived.
Clock::time_point SimLine::ReplyDue(const Bytes& request, Clock::time_point now) const
{
    auto due = now + std::chrono::milliseconds(m_faults.answerDelayMs);
    if (m_faults.pace)
        due += CharTime() * static_cast<int>(request.size());
    return due;
}

bool SimLine::Chance(int percent)
{
    if (percent <= 0)
        return false;
    return std::uniform_int_distribution<int>(0, 99)(m_random) < percent;
}

bool SimLine::DropAtRandom()
{
    if (!Chance(m_faults.dropPercent))
        return false;
    ++m_tally.dropped;
    return true;
}

// Half of the damaged replies get a wrong check byte, the others one wrong
// byte between the delimiter and the check byte.
void SimLine::DamageAtRandom(Bytes& reply, size_t preambles)
{
    if (reply.size() < preambles + 3 || !Chance(m_faults.damagePercent))
        return;
    ++m_tally.damaged;
    if (m_tally.damaged % 2 == 1) {
        reply.back() ^= 0x5A;
        return;
    }
    const size_t inside = reply.size() - preambles - 2;
    const size_t at = preambles + 1 + std::uniform_int_distribution<size_t>(0, inside - 1)(m_random);
    reply[at] ^= static_cast<uint8_t>(std::uniform_int_distribution<int>(1, 255)(m_random));
}

void SimLine::FlushDue(Clock::time_point now)
{
    while (!m_pending.empty() && m_pending.begin()->first <= now) {
        const Pending& p = m_pending.begin()->second;
        // A paced character reaches the other side once its stop bit is sent.
        if (m_out.empty() && m_faults.pace)
            m_nextPacedByte = std::max(m_nextPacedByte, now + CharTime());
        m_out.insert(m_out.end(), p.bytes.begin(), p.bytes.end());
        const uint64_t end = m_queued + p.bytes.size();
        const bool stall = m_faults.stallMs > 0 && !p.bytes.empty();
        m_marks.push_back({stall ? end - 1 : ~uint64_t(0), end, p.serial, false, m_queued, p.burst, p.behind});
        m_queued = end;
        m_pending.erase(m_pending.begin());
    }
}

// How many of the queued bytes may go now: a reply that stalls stops before
// its last byte and goes on once the stall is over.
size_t SimLine::WritableNow(Clock::time_point now)
{
    size_t limit = m_out.size();
    for (ReplyMark& m : m_marks) {
        if (m.stallAt == ~uint64_t(0) || m.stallAt < m_written)
            continue;
        if (m.stallAt == m_written && !m.stalled) {
            m.stalled = true;
            m_resumeAt = (m_faults.pace ? std::max(m_nextPacedByte, now) : now)
                + std::chrono::milliseconds(m_faults.stallMs);
        }
        if (m.stallAt > m_written)
            limit = std::min<size_t>(limit, size_t(m.stallAt - m_written));
        break;
    }
    return now < m_resumeAt ? 0 : limit;
}

void SimLine::BytesWritten(size_t n, Clock::time_point now, Clock::time_point after)
{
    m_out.erase(m_out.begin(), m_out.begin() + static_cast<long>(n));
    const uint64_t from = m_written;
    m_written += n;
    const auto record = [this](uint64_t serial) -> LineRecord* {
        for (size_t i = m_replySerials.size(); i-- > 0;)
            if (m_replySerials[i] == serial)
                return &m_replies[i];
        return nullptr;
    };
    for (ReplyMark& m : m_marks) {
        if (m.start >= m_written)
            break;
        LineRecord* r = record(m.serial);
        if (!m.begun) {
            m.begun = true;
            if (r)
                r->begun = after;
        }
        if (r && m.end > from)
            r->written.insert(r->written.end(), size_t(std::min(m.end, m_written) - std::max(m.start, from)), now);
    }
    while (!m_marks.empty() && m_marks.front().end <= m_written) {
        ReplyMark& m = m_marks.front();
        if (LineRecord* r = record(m.serial))
            r->end = now;
        if (m.behind.afterMs >= 0) {
            NewRandomBytes(m.behind.frame);
            QueueReply(std::move(m.behind.frame), now + std::chrono::milliseconds(m.behind.afterMs), m.behind.answers, true);
            ++m_tally.strays;
        }
        m_marks.pop_front();
    }
}

// Bytes left of a reply that is handed over whole, from the next byte to write on.
size_t SimLine::BurstLeft() const
{
    for (const ReplyMark& m : m_marks)
        if (m.end > m_written)
            return m.burst && m.start <= m_written ? size_t(m.end - m_written) : 0;
    return 0;
}

// A slow adapter holds a chunk back now and then; the line waits with it.
bool SimLine::HeldBackLate(Clock::time_point now)
{
    if (m_chunkJudged)
        return false;
    m_chunkJudged = true;
    if (m_faults.lateMs <= 0 || !Chance(m_faults.latePercent))
        return false;
    ++m_tally.late;
    m_resumeAt = now + std::chrono::milliseconds(m_faults.lateMs);
    return true;
}

bool SimLine::WriteOut(Clock::time_point now)
{
    if (m_out.empty() || m_master < 0)
        return false;
    const size_t allowed = WritableNow(now);
    if (allowed == 0)
        return false;
    if (m_faults.pace) {
        if (m_nextPacedByte > now || HeldBackLate(now))
            return false;
        // A frame handed over whole goes at once; the next character after it.
        const size_t n = std::max<size_t>(1, std::min(allowed, BurstLeft()));
        const ssize_t written = ::write(m_master, m_out.data(), n);
        if (written <= 0)
            return false;
        BytesWritten(static_cast<size_t>(written), now, Clock::now());
        m_chunkJudged = false;
        // A late wake-up may catch up one character, never start a burst.
        m_nextPacedByte = m_nextPacedByte + CharTime() < now ? now + CharTime() : m_nextPacedByte + CharTime();
        return true;
    }
    if (HeldBackLate(now))
        return false;
    const ssize_t n = ::write(m_master, m_out.data(), allowed);
    if (n <= 0)
        return false;
    BytesWritten(static_cast<size_t>(n), now, Clock::now());
    m_chunkJudged = false;
    return true;
}

} // namespace sim
