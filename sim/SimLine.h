#pragma once
// A simulated serial line on a pseudo-terminal. The line runs on its own
// thread with poll(), so a test can drive a Qt transport on the slave side
// while the peer answers independently of the test's event loop.
#include "sim/LinePeer.h"

#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <random>
#include <termios.h>
#include <thread>

namespace sim {

// The lock file that serial-port libraries (Qt's among them, in the UUCP way)
// keep for the port at `path` while they hold it open: "LCK.." and the name
// below /dev/ with '/' turned into '_', in the first of the usual lock folders
// that holds it or may be written; empty when there is none.
std::string SerialPortLockPath(const std::string& path);
// A living process holds that lock.
bool SerialPortLockHeld(const std::string& path);

class SimLine {
public:
    explicit SimLine(std::shared_ptr<LinePeer> peer);
    ~SimLine();
    SimLine(const SimLine&) = delete;
    SimLine& operator=(const SimLine&) = delete;

    // Opens the pseudo-terminal and starts the line thread.
    bool Start(std::string* error = nullptr);
    void Stop();
    bool Running() const;
    // Path of the slave side that a program opens as its serial port.
    std::string SlavePath() const;

    void SetFaults(const FaultSettings& faults);
    FaultSettings Faults() const;
    void SetAnswerDelayMs(int ms);
    void SetPace(bool on);
    // A partial request frame is dropped after this much silence.
    void SetInterByteTimeoutMs(int ms);

    // Request frames the peer has seen and replies sent, with their times
    // (a reply's time is when its first byte is due, its end when its last
    // byte was written).
    std::vector<LineRecord> Requests() const;
    std::vector<LineRecord> Replies() const;
    void ClearRecords();
    // Replies the random faults damaged or dropped; ClearRecords clears it too.
    FaultTally Tally() const;
    // Waits until at least `count` requests were seen; false on time-out.
    bool WaitForRequests(size_t count, int timeoutMs) const;
    // Waits until everything queued has been written to the line.
    bool WaitUntilIdle(int timeoutMs) const;

    // Closes the master side, as an unplugged adapter would: the slave's
    // reads and writes fail from now on. The line thread stops.
    void CloseMaster();

    // How often the line looked for other users of its port after one closed
    // it. Once none is left, the port is as a real one after its last close:
    // exclusive mode off, queues empty, the line's own settings back.
    size_t PortCloseChecks() const;

    // Runs `action` on the line thread after `delay`.
    void ScheduleAfter(std::chrono::milliseconds delay, std::function<void()> action);

    std::shared_ptr<LinePeer> Peer() const { return m_peer; }

private:
    // A stray that goes a while after a reply has ended (StrayReplyFault::behindMs).
    struct Behind {
        Bytes frame;
        int afterMs = -1; // -1: none
        int answers = -1;
    };
    struct Pending {
        Bytes bytes;
        uint64_t serial;
        bool burst = false; // written at once, also on a paced line
        Behind behind;
    };
    // Where a queued reply lies in the stream of bytes the line writes.
    struct ReplyMark {
        uint64_t stallAt; // the byte the line pauses before; ~0: none
        uint64_t end;     // one past the reply's last byte
        uint64_t serial;
        bool stalled = false;
        uint64_t start = 0; // its first byte
        bool burst = false;
        Behind behind;
        bool begun = false;
    };
    // The stray fault's replies while the request that began them is the last one.
    struct StrayStream {
        Bytes frame;
        Clock::time_point next;
        Clock::time_point until;
        int answers = -1;
        int periodMs = 1;
        int periodMaxMs = 1;
    };

    bool OpenPty(std::string* error);
    void Run();
    void StopThread();
    void Wake();
    void HandleInput(const uint8_t* data, size_t size, Clock::time_point now);
    Bytes ApplyReplyFaults(Bytes reply);
    const CommandFault* CommandFaultFor(const Bytes& request) const;
    bool HoldsBack(const Bytes& request);
    void QueueReply(Bytes reply, Clock::time_point due, int answers, bool stray = false);
    void QueueReply(Bytes reply, Clock::time_point due, int answers, bool stray, Behind behind);
    std::optional<Bytes> StrayFrame(const Bytes& request, Clock::time_point now);
    void NewRandomBytes(Bytes& frame);
    bool StartStrays(const Bytes& request, int answers, Clock::time_point now);
    void SendStrays(Clock::time_point now);
    size_t BurstLeft() const;
    bool Chance(int percent);
    bool DropAtRandom();
    void DamageAtRandom(Bytes& reply, size_t preambles);
    Clock::time_point ReplyDue(const Bytes& request, Clock::time_point now) const;
    void FlushDue(Clock::time_point now);
    size_t WritableNow(Clock::time_point now);
    // `now` is taken before the write, `after` once it returned.
    void BytesWritten(size_t n, Clock::time_point now, Clock::time_point after);
    bool HeldBackLate(Clock::time_point now);
    bool WriteOut(Clock::time_point now);
    int PollTimeoutMs(Clock::time_point now) const;
    void PortClosed();
    bool SlaveOpenElsewhere() const;

    std::shared_ptr<LinePeer> m_peer;
    int m_master = -1;
    int m_slaveHold = -1; // keeps the slave open so the master never sees a hang-up
    int m_wake[2] = {-1, -1};
    int m_closeWatch = -1; // inotify: a file on the slave was closed
    termios m_lineSettings{};
    std::string m_slavePath;
    std::thread m_thread;
    bool m_stop = false;
    bool m_running = false;

    mutable std::mutex m_mutex;
    mutable std::condition_variable m_changed;
    FaultSettings m_faults;
    int m_interByteTimeoutMs = 100;
    std::vector<LineRecord> m_requests;
    std::vector<LineRecord> m_replies;
    std::multimap<Clock::time_point, Pending> m_pending; // replies waiting for their delay
    Bytes m_out;                                         // bytes due now, in order
    uint64_t m_queued = 0;                               // bytes ever put into m_out
    uint64_t m_written = 0;                              // bytes ever written
    std::deque<ReplyMark> m_marks;
    uint64_t m_nextSerial = 0;
    std::vector<uint64_t> m_replySerials; // beside m_replies
    Clock::time_point m_resumeAt{};       // a stalled reply goes on from here
    bool m_chunkJudged = false;           // the next chunk's lateness is decided
    Clock::time_point m_nextPacedByte{};
    Clock::time_point m_lastInput{};
    std::multimap<Clock::time_point, std::function<void()>> m_actions;
    std::mt19937 m_random{12345};
    FaultTally m_tally;
    struct HeldReply {
        Bytes request; // from its delimiter on
        Bytes reply;
        int answers = -1;
    };
    std::optional<HeldReply> m_held;
    std::optional<StrayStream> m_strays;
    size_t m_portCloseChecks = 0;
};

} // namespace sim
