/*
 * Puts one simulated device on a pseudo-terminal and lets a protocol engine talk to it over
 * blocking calls in the test's own thread. The calls go in the order Open, Identify, Run: Open
 * sets the descriptor that the exchanges use, and Identify gives the engine the address for what
 * follows. Run takes frames from the engine and hands the raw replies back to it, so checking and
 * decoding stay with the engine. Afterwards a test can turn the simulator's record of requests
 * into commands and data, to compare what really went over the line.
 */
#pragma once
// Runs an engine's batch list against the simulator over its pseudo-terminal:
// build frame, write, read the reply, Process, next item. The batch runner of
// the network works the same way; here it is spelt out for the tests.
#include "hart/ZorTestSupport.h"
#include "sim/HartMultidrop.h"
#include "sim/MakerDevice.h"
#include "sim/SimLine.h"

#include <QElapsedTimer>

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

namespace zortest {

struct LineRequest {
    uint8_t Cmd = 0;
    Bytes Data;
};

// The requests the simulator received, read from their bytes.
inline std::vector<LineRequest> SeenOnLine(const sim::SimLine& line)
{
    std::vector<LineRequest> out;
    for (const sim::LineRecord& rec : line.Requests()) {
        const Bytes& b = rec.bytes;
        size_t i = 0;
        while (i < b.size() && b[i] == 0xFF)
            ++i;
        // The size test stands first, since it is what makes reading b[i] and the header bytes
        // valid.
        if (i + 8 > b.size() || (b[i] & 0x7F) != 0x02 || !(b[i] & 0x80))
            continue;
        LineRequest r;
        r.Cmd = b[i + 6];
        const size_t n = b[i + 7];
        // The end is clamped to the record, so a count larger than what arrived gives shorter
        // data. With five preambles and a count of 4 the data is bytes 13 to 16, and the check
        // byte stays out.
        r.Data.assign(b.begin() + long(i + 8), b.begin() + long(std::min(b.size(), i + 8 + n)));
        out.push_back(r);
    }
    return out;
}

inline std::vector<int> Commands(const std::vector<LineRequest>& reqs)
{
    std::vector<int> cmds;
    for (const auto& r : reqs)
        cmds.push_back(r.Cmd);
    return cmds;
}

// Ok is set only when the batch gate reports the end of the list; each other way out leaves a
// message. Requests counts every frame sent, repeats included.
struct RunResult {
    bool Ok = false;
    QString Message;
    int Requests = 0;
};

class ZorLine {
public:
    explicit ZorLine(sim::DeviceKind kind = sim::DeviceKind::P350)
        : FHart(std::make_shared<sim::HartMultidrop>())
        , FLine(FHart)
    {
        // Null if the kind given is not a MakerDevice.
        Device = std::dynamic_pointer_cast<sim::MakerDevice>(FHart->AddDevice(kind, 0));
    }
    ~ZorLine()
    {
        // The descriptor is still -1 if Open failed early, and then there is nothing to close.
        if (FFd >= 0)
            ::close(FFd);
        FLine.Stop();
    }

    bool Open()
    {
        if (!FLine.Start())
            return false;
        FFd = ::open(FLine.SlavePath().c_str(), O_RDWR | O_NOCTTY);
        if (FFd < 0)
            return false;
        termios t {};
        ::tcgetattr(FFd, &t);
        ::cfmakeraw(&t);
        ::tcsetattr(FFd, TCSANOW, &t);
        return true;
    }

    // Command 0 to polling address 0, so that the engine knows the long address.
    bool Identify(THART_Generic& engine)
    {
        if (!engine.RdUniqueID(0))
            return false;
        const Bytes reply = Exchange(engine.OutgoingFrame());
        return engine.Process(harttest::Q(reply)) == cerr_OK;
    }

    // A short write gives an empty reply, which the caller passes to the engine like a timeout.
    Bytes Exchange(const QByteArray& frame)
    {
        if (::write(FFd, frame.constData(), size_t(frame.size())) != frame.size())
            return {};
        return ReadFrame(2000);
    }

    // Runs the engine's batch list to its end. A device whose manual menu
    // holds the remote mode ends the run with the engine's message.
    RunResult Run(THART_ZorGeneric& engine, int maxRequests = 400)
    {
        RunResult res;
        TBatchList& list = engine.BatchList();
        int index = 0;
        while (res.Requests < maxRequests) {
            if (!list.BatchGate(index)) {
                res.Ok = true;
                return res;
            }
            // Copied, so that IndexFnc below does not depend on the list keeping its entry in
            // place.
            const TBatchListItem item = *list.Item(index);
            if (!item.QueryFnc()) {
                res.Message = QStringLiteral("request not built");
                return res;
            }
            if (engine.OutgoingFrameSize() == 0) { // a step with nothing to send
                index = list.NextBatchIndex(index);
                continue;
            }
            // Starts as an error so that the loop is entered; up to three tries are made. The
            // limit is checked between items only, so a run may go over maxRequests by two.
            TComError err = cerr_FRAMEERROR;
            for (int attempt = 0; attempt < 3 && err != cerr_OK; ++attempt) {
                ++res.Requests;
                const Bytes reply = Exchange(engine.OutgoingFrame());
                err = engine.Process(harttest::Q(reply));
                if (engine.DeviceIsManualMode()) {
                    res.Message = THART_ZorGeneric::RemoteModeLockedByManualMenuText();
                    list.Clear();
                    return res;
                }
            }
            if (err != cerr_OK) {
                res.Message = QStringLiteral("command %1 failed").arg(engine.CmdTransmitted());
                return res;
            }
            if (OnAnswered)
                OnAnswered(engine);
            // An item whose IndexFnc is not done yet keeps its index, and its QueryFnc builds the
            // next frame on the following pass. An item without one is finished after a single
            // answer.
            if (item.IndexFnc && item.IndexFnc() != kBatchIndexDone)
                continue;
            index = list.NextBatchIndex(index);
        }
        res.Message = QStringLiteral("too many requests");
        return res;
    }

    sim::SimLine& Line() { return FLine; }
    std::shared_ptr<sim::MakerDevice> Device;
    // After each answered request, where the network tells its progress.
    std::function<void(THART_ZorGeneric&)> OnAnswered;

private:
    // Collects bytes until a whole frame is there or the time is up, and then returns what has
    // come, possibly nothing. The short poll lets the deadline be checked every 20 ms.
    Bytes ReadFrame(int timeoutMs)
    {
        Bytes b;
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < timeoutMs) {
            pollfd p { FFd, POLLIN, 0 };
            if (::poll(&p, 1, 20) <= 0)
                continue;
            uint8_t buf[256];
            const ssize_t n = ::read(FFd, buf, sizeof buf);
            if (n > 0)
                b.insert(b.end(), buf, buf + n);
            if (Complete(b))
                return b;
        }
        return b;
    }

    // The last header byte is the data count, and one check byte follows the data. Five preambles
    // and a long frame with two data bytes need 5 + 8 + 2 + 1 = 16 bytes. The check byte is not
    // verified here.
    static bool Complete(const Bytes& b)
    {
        size_t i = 0;
        while (i < b.size() && b[i] == 0xFF)
            ++i;
        if (i >= b.size())
            return false;
        const size_t header = (b[i] & 0x80) ? 8 : 4;
        if (b.size() < i + header)
            return false;
        return b.size() >= i + header + b[i + header - 1] + 1;
    }

    std::shared_ptr<sim::HartMultidrop> FHart;
    sim::SimLine FLine;
    int FFd = -1;
};

} // namespace zortest
