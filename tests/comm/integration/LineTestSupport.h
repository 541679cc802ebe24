#pragma once
// Support of the transport's line tests: waiting on the event loop (the
// transport is driven by it) and a recorder of everything an engine reports.
#include "comm/ComEngine.h"
#include "sim/SimLine.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QStringList>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <memory>
#include <string>
#include <vector>

using Bytes = std::vector<uint8_t>;

// Runs the event loop until pred holds; false when timeoutMs passes first.
// A 10 ms tick keeps the deadline visible while nothing else happens.
inline bool RunUntil(const std::function<bool()>& pred, int timeoutMs = 20000)
{
    QTimer tick;
    tick.start(10);
    QDeadlineTimer deadline(timeoutMs);
    while (!pred()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    return true;
}

// Lets time pass where the expected answer is that nothing happens; posted
// events run at least once however late this thread gets its turn.
inline void RunFor(int ms)
{
    QDeadlineTimer deadline(ms);
    QCoreApplication::processEvents();
    RunUntil([&] { return deadline.hasExpired(); }, ms + 1000);
}

struct EngineRecorder {
    void Attach(TComEngine& engine)
    {
        engine.SetLogForm(&log);
        engine.OnReceived = [this](TObject*, TComBuffer& buffer, uint16_t& count) {
            received.push_back(Bytes(buffer.begin(), buffer.begin() + count));
        };
        engine.OnError = [this](TObject*, const QString& m) { errors << m; };
        engine.OnErrorByDataSend = [this](TObject*, const QString& m) { sendErrors << m; };
        engine.OnComEngineTerminatedError = [this](TObject*, const QString& m, int32_t code) {
            terminated << QStringLiteral("%1 (%2)").arg(m).arg(code);
        };
        engine.OnComStateChanged = [this](TObject*, TComState s) { states.push_back(s); };
    }

    // Rows as "TAG:text", optionally only those with the given tags.
    QStringList Rows(const QStringList& tags = {}) const
    {
        QStringList rows;
        for (const TLogRow& r : log.ComRows())
            if (tags.isEmpty() || tags.contains(r.Tag))
                rows << r.Tag + QLatin1Char(':') + r.Message;
        return rows;
    }

    TComLog log;
    std::vector<Bytes> received;
    QStringList errors, sendErrors, terminated;
    std::vector<TComState> states;
};

inline Bytes WithoutPreambles(const Bytes& b)
{
    auto it = b.begin();
    while (it != b.end() && *it == 0xFF)
        ++it;
    return Bytes(it, b.end());
}

// Command 0 to polling address 0, short frame.
inline const Bytes kCommand0 { 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x02, 0x80, 0x00, 0x00, 0x82 };

// Streams of another device's replies in place of the asked one's, as first
// seen on a field line: a reply every 900 ms, 43-byte bursts every 300 ms,
// replies of their own length every 100 to 300 ms (all on a paced line); and
// what else a line carries where the reply should be: a stream of preambles
// or of random bytes without a gap (24 bytes every 220 ms, their line time),
// random bytes or preambles every 900 ms, another device's replies with a
// damaged check byte (every 900 ms, or back to back).
struct TStrayStreamCase {
    const char* name;
    int periodMs;
    int periodMaxMs;
    int length; // 0: as the device sends it
    bool burst;
    sim::StrayForm form = sim::StrayForm::Frame;
    int command = -1; // the reply to this command; -1: the one the test names
    int from = -1;    // the device whose reply it is; -1: the one the test names

    // The device at `from` answers command `cmd` in place of the one at `to`,
    // for at most forMs.
    sim::StrayReplyFault Fault(int to, int from, int cmd, int forMs) const
    {
        return { to, this->from >= 0 ? this->from : from, command >= 0 ? command : cmd, periodMs, periodMaxMs, length, forMs, false, burst, form };
    }
    // Another device's replies told by their long address, whole or damaged;
    // not bytes that hold no frame, nor a damaged short frame (whose polling
    // address tells nothing).
    bool Frames() const
    {
        return form == sim::StrayForm::Frame || (form == sim::StrayForm::BadCheck && command != 0);
    }
    // Each leaves the line quiet for longer than the grant time before the next.
    bool LeavesGaps() const { return periodMs >= 900 || burst; }
    // Other devices' frames that end an answer of their own: whole and good
    // ones at once, damaged ones only by a gap behind them.
    bool ReachTheEngine() const { return form == sim::StrayForm::Frame || (Frames() && LeavesGaps()); }
};

inline void PrintTo(const TStrayStreamCase& c, std::ostream* os)
{
    *os << c.name;
}

inline const TStrayStreamCase kStrayStreams[] = {
    { "Every900ms", 900, 900, 0, false },
    { "Bursts43BytesEvery300ms", 300, 300, 43, true },
    { "Every100To300ms", 100, 300, 0, false },
    { "PreambleStream", 220, 220, 24, false, sim::StrayForm::Preambles },
    { "RandomByteStream", 220, 220, 24, false, sim::StrayForm::Random },
    { "RandomBytesEvery900ms", 900, 900, 24, false, sim::StrayForm::Random },
    { "PreambleBurstsEvery900ms", 900, 900, 24, false, sim::StrayForm::Preambles },
    { "DamagedCheckEvery900ms", 900, 900, 0, false, sim::StrayForm::BadCheck },
    { "DamagedCheckBackToBack", 190, 190, 0, false, sim::StrayForm::BadCheck },
    { "DamagedShortFrameEvery900ms", 900, 900, 0, false, sim::StrayForm::BadCheck, 0 },
};

// A simulated line with the engine opened on it (the mode set before OpenOn).
class LineFixture : public ::testing::Test, protected EngineRecorder {
protected:
    void StartLine(std::shared_ptr<sim::LinePeer> peer)
    {
        line = std::make_unique<sim::SimLine>(std::move(peer));
        std::string error;
        ASSERT_TRUE(line->Start(&error)) << error;
    }
    void OpenEngine()
    {
        Attach(engine);
        engine.Open();
        ASSERT_TRUE(engine.Connected()) << line->SlavePath() << ": " << Rows({ "ERR" }).join(" | ").toStdString();
        log.Clear_Log();
    }
    QString SlavePath() const { return QString::fromStdString(line->SlavePath()); }
    bool SendCommand0() { return engine.Send(kCommand0.data(), static_cast<uint16_t>(kCommand0.size())); }

    void TearDown() override
    {
        engine.Close();
        if (line)
            line->Stop();
    }

    std::unique_ptr<sim::SimLine> line;
    TComEngine engine;
};
