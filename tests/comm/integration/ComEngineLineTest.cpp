// The transport against the simulated line on a pseudo-terminal.
#include "comm/ComEngine.h"
#include "sim/HartMultidrop.h"
#include "sim/SimLine.h"

#include "LineTestSupport.h"

#include <QLockFile>

#include <QRegularExpression>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

#include <chrono>
#include <functional>
#include <iostream>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

namespace {

// Factory reset (191) to the short address 0: mode 0x0A, access code 0x55AA.
const Bytes kFactoryReset { 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x02, 0x80, 191, 0x03, 0x0A, 0x55, 0xAA, 0x00 };

constexpr int kAnswerMs = 10000;
// For a silent line or an answer held back well beyond it.
constexpr int kShortAnswerMs = 120;
// Later than any answer time-out: the engine waits at least HART's slave
// time-out (28 characters, 257 ms) behind the request's own line time.
constexpr int kHeldBackMs = 700;

class ComEngineLine : public LineFixture {
protected:
    void SetUp() override
    {
        hart = std::make_shared<sim::HartMultidrop>();
        hart->AddDevice(sim::DeviceKind::Hart5, 0);
        ASSERT_NO_FATAL_FAILURE(StartLine(hart));
        engine.SetComMode(tComM_SerialPort);
        engine.SetPort(SlavePath());
        // Generous: on a loaded machine an answer may take long, and a late one
        // would add a retry to the requests the tests count. Tests of silence
        // and of late answers set short times themselves.
        engine.SetWaitTimeout(kAnswerMs);
        engine.SetGapTime(30);
        ASSERT_NO_FATAL_FAILURE(OpenEngine());
    }

    std::shared_ptr<sim::HartMultidrop> hart;
};

TEST_F(ComEngineLine, OneExchangeEndToEnd)
{
    ASSERT_TRUE(SendCommand0());
    EXPECT_EQ(engine.ComState(), cst_WAIT);
    ASSERT_TRUE(RunUntil([&] { return !received.empty(); }));
    ASSERT_EQ(line->Requests().size(), 1u);
    EXPECT_EQ(WithoutPreambles(line->Requests()[0].bytes), WithoutPreambles(kCommand0));
    ASSERT_EQ(line->Replies().size(), 1u);
    EXPECT_EQ(received[0], line->Replies()[0].bytes);
    EXPECT_EQ(engine.ComState(), cst_IDLE);
    EXPECT_TRUE(errors.isEmpty());
    const QStringList rows = Rows();
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0], QStringLiteral("STX:") + TComLog::TXDumpLog(kCommand0.data(), static_cast<int>(kCommand0.size())));
    EXPECT_EQ(rows[1], QStringLiteral("ACK:") + TComLog::RXDumpLog(received[0].data(), static_cast<int>(received[0].size())));
}

// The request is on the line when Send returns, not on a later pass of the
// event loop (which would come only after the windows of that wake are drawn).
TEST_F(ComEngineLine, ARequestIsOnTheLineWhenSendReturns)
{
    ASSERT_TRUE(SendCommand0());
    // The simulator reads the line on its own thread; this one runs no events.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (line->Requests().empty() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_EQ(line->Requests().size(), 1u);
    EXPECT_EQ(WithoutPreambles(line->Requests()[0].bytes), WithoutPreambles(kCommand0));
    ASSERT_TRUE(RunUntil([&] { return !received.empty(); }));
    EXPECT_TRUE(errors.isEmpty());
}

TEST_F(ComEngineLine, SilentDeviceGetsTheRetriesThenNoAnswer)
{
    sim::FaultSettings f;
    f.silentCount = -1;
    line->SetFaults(f);
    engine.SetWaitTimeout(kShortAnswerMs);
    engine.SetMaxRetryCount(2);
    ASSERT_TRUE(SendCommand0());
    ASSERT_TRUE(RunUntil([&] { return !errors.isEmpty(); }));
    EXPECT_EQ(errors, QStringList { "No answer!" });
    EXPECT_EQ(line->Requests().size(), 3u);
    EXPECT_EQ(engine.RetryCount(), 2);
    EXPECT_FALSE(engine.InTransaction());
    const QString dump = TComLog::TXDumpLog(kCommand0.data(), static_cast<int>(kCommand0.size()));
    EXPECT_EQ(Rows(), (QStringList { "STX:" + dump, "RETRY:" + dump, "RETRY:" + dump, "FERR:No answer!" }));
    EXPECT_TRUE(received.empty());
}

TEST_F(ComEngineLine, ResendOnRequestStartsItsOwnCount)
{
    ASSERT_TRUE(SendCommand0());
    ASSERT_TRUE(RunUntil([&] { return received.size() == 1; }));
    log.Clear_Log();
    ASSERT_TRUE(engine.ReSendLastFrame());
    ASSERT_TRUE(RunUntil([&] { return received.size() == 2; }));
    EXPECT_EQ(engine.GetReSendLastFrameNum(), 1);
    ASSERT_EQ(line->Requests().size(), 2u);
    EXPECT_EQ(line->Requests()[1].bytes, line->Requests()[0].bytes);
    ASSERT_EQ(line->Replies().size(), 2u);
    EXPECT_EQ(received[1], line->Replies()[1].bytes);
    const QStringList rows = Rows({ "RETRY", "STX" });
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0], QStringLiteral("RETRY:Resend Last frame (Retry num: 1):"));
    EXPECT_TRUE(rows[1].startsWith("STX:OutFrame: "));
    engine.ClearReSendLastFrameNum();
    EXPECT_EQ(engine.GetReSendLastFrameNum(), 0);
}

TEST_F(ComEngineLine, LateAnswerIsLoggedOnceAsStrayBytes)
{
    sim::FaultSettings f;
    f.answerDelayMs = kHeldBackMs;
    line->SetFaults(f);
    engine.SetWaitTimeout(kShortAnswerMs);
    engine.SetMaxRetryCount(0);
    ASSERT_TRUE(SendCommand0());
    ASSERT_TRUE(RunUntil([&] { return !errors.isEmpty(); }));
    ASSERT_TRUE(RunUntil([&] { return !Rows({ "WARNING" }).isEmpty(); }));
    RunFor(150);
    const QStringList warnings = Rows({ "WARNING" });
    ASSERT_EQ(warnings.size(), 1);
    ASSERT_EQ(line->Replies().size(), 1u);
    const Bytes late = line->Replies()[0].bytes;
    EXPECT_EQ(warnings[0].toStdString(), (QStringLiteral("WARNING:Undefined Receive activity! Received ")
                  + TComLog::RXDumpLog(late.data(), static_cast<int>(late.size()))).toStdString());
    EXPECT_TRUE(received.empty());

    // The line is usable again.
    line->SetFaults({});
    engine.SetWaitTimeout(kAnswerMs);
    ASSERT_TRUE(SendCommand0());
    ASSERT_TRUE(RunUntil([&] { return received.size() == 1; }));
}

// An adapter that echoes the line hands every request back before the reply:
// the echo alone is no answer, so a silent device still times out, and an
// answering one is delivered with the echo in front.
TEST_F(ComEngineLine, EchoedRequestIsNoAnswer)
{
    sim::FaultSettings f;
    f.echoRequest = true;
    f.silentCount = 2;
    line->SetFaults(f);
    engine.SetWaitTimeout(kShortAnswerMs);
    engine.SetMaxRetryCount(1);
    ASSERT_TRUE(SendCommand0());
    ASSERT_TRUE(RunUntil([&] { return !errors.isEmpty() || !received.empty(); }));
    EXPECT_EQ(errors, QStringList { "No answer!" });
    EXPECT_TRUE(received.empty());
    EXPECT_EQ(line->Requests().size(), 2u) << "the request and its retry";

    engine.SetWaitTimeout(kAnswerMs);
    ASSERT_TRUE(SendCommand0());
    ASSERT_TRUE(RunUntil([&] { return !received.empty(); }));
    const std::vector<sim::LineRecord> replies = line->Replies();
    ASSERT_EQ(replies.size(), 1u);
    Bytes expected = kCommand0;
    expected.insert(expected.end(), replies[0].bytes.begin(), replies[0].bytes.end());
    EXPECT_EQ(received[0], expected);
    EXPECT_EQ(errors.size(), 1);
}

TEST_F(ComEngineLine, StrayBytesBeyondTheShadowBufferAreLoggedInParts)
{
    sim::FaultSettings f;
    f.answerDelayMs = kHeldBackMs;
    f.noiseBytes = 1100;
    line->SetFaults(f);
    engine.SetWaitTimeout(kShortAnswerMs);
    engine.SetMaxRetryCount(0);
    ASSERT_TRUE(SendCommand0());
    ASSERT_TRUE(RunUntil([&] { return !errors.isEmpty(); }));
    ASSERT_TRUE(RunUntil([&] { return !line->Replies().empty(); }));
    const QString prefix = QStringLiteral("WARNING:Undefined Receive activity! Received InputFrame: ");
    auto bytesIn = [&](const QString& w) {
        return static_cast<int>(w.mid(prefix.size()).split(QLatin1Char(' '), Qt::SkipEmptyParts).size());
    };
    auto logged = [&] {
        int n = 0;
        for (const QString& w : Rows({ "WARNING" }))
            n += bytesIn(w);
        return n;
    };
    const int replyBytes = static_cast<int>(line->Replies()[0].bytes.size());
    ASSERT_TRUE(RunUntil([&] { return logged() >= replyBytes; }, 10000));
    const QStringList warnings = Rows({ "WARNING" });
    ASSERT_EQ(warnings.size(), 2);
    for (const QString& w : warnings) {
        ASSERT_TRUE(w.startsWith(prefix));
        EXPECT_LE(bytesIn(w), kComBufferSize);
    }
    EXPECT_EQ(logged(), replyBytes);
}

TEST_F(ComEngineLine, OverlongAnswerRestartsTheBufferWithoutOverflow)
{
    sim::FaultSettings f;
    f.noiseBytes = 1500;
    line->SetFaults(f);
    ASSERT_TRUE(SendCommand0());
    ASSERT_TRUE(RunUntil([&] { return !received.empty(); }));
    EXPECT_LE(received[0].size(), static_cast<size_t>(kComBufferSize));
    const QStringList warnings = Rows({ "WARNING" });
    ASSERT_FALSE(warnings.isEmpty());
    EXPECT_TRUE(warnings[0].startsWith("WARNING:Receive buffer overflow!"));
    // The reply itself (the line's last bytes) is the end of what was kept.
    const Bytes reply = line->Replies()[0].bytes;
    const Bytes tail(reply.end() - 10, reply.end());
    EXPECT_EQ(Bytes(received[0].end() - 10, received[0].end()), tail);
}

TEST_F(ComEngineLine, UnpluggedAdapterFailsTheEngineOnceUntilReopened)
{
    line->CloseMaster();
    ASSERT_TRUE(RunUntil([&] { return !terminated.isEmpty(); }));
    RunFor(100);
    EXPECT_EQ(terminated, QStringList { "A kommunikációs port megszünt! (-1)" });
    EXPECT_TRUE(engine.TerminatedErrorOn());
    EXPECT_FALSE(engine.Connected()) << "the dead port is closed";
    const QStringList errRows = Rows({ "ERR" });
    // One line for one loss, with the reason the system gave for it.
    ASSERT_EQ(errRows.size(), 1) << errRows.join('\n').toStdString();
    // In the system's own words: its error number and the text that goes with it.
    const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("^ERR:ComEngineError: \\w[\\w ]*: (.+) \\(system error (\\d+)\\)$"))
                                          .match(errRows[0]);
    ASSERT_TRUE(m.hasMatch()) << errRows[0].toStdString();
    EXPECT_EQ(m.captured(1), QString::fromLocal8Bit(std::strerror(m.captured(2).toInt()))) << errRows[0].toStdString();
    EXPECT_FALSE(errRows[0].contains(QStringLiteral("Win")));
    // The line hung up: the reason is the line's own, not what errno held from an earlier call.
    // An idle pseudo-terminal whose other end closed: the read gives nothing, the line gives EIO.
    EXPECT_EQ(errRows[0], QStringLiteral("ERR:ComEngineError: Port lost: %1 (system error %2)").arg(QString::fromLocal8Bit(std::strerror(EIO))).arg(EIO));

    EXPECT_FALSE(SendCommand0());
    EXPECT_FALSE(engine.ReSendLastFrame());
    EXPECT_EQ(sendErrors.size(), 2);
    EXPECT_EQ(terminated.size(), 1);

    // The gone terminal's number may already be another program's line:
    // reopening is tried on a port that cannot exist.
    engine.SetPort(QStringLiteral("/dev/tarvo-no-such-port"));
    engine.Open();
    EXPECT_FALSE(engine.TerminatedErrorOn());
}

// On an idle port the last read found nothing and left EAGAIN in errno; the
// read that meets the hung-up line reads nothing without an error of its own,
// so the serial library calls it a resource error in EAGAIN's words. The log
// gives the line's own reason instead.
TEST_F(ComEngineLine, AnIdlePortThatGoesAwayGivesTheLinesReasonNotALeftOverOne)
{
    line->CloseMaster();
    errno = EAGAIN;
    ASSERT_TRUE(RunUntil([&] { return !terminated.isEmpty(); }));
    EXPECT_EQ(Rows({ "ERR" }), QStringList { QStringLiteral("ERR:ComEngineError: Port lost: %1 (system error %2)")
                                                 .arg(QString::fromLocal8Bit(std::strerror(EIO)))
                                                 .arg(EIO) });
}

TEST_F(ComEngineLine, UnplugDuringAnExchangeEndsInFailedState)
{
    sim::FaultSettings f;
    f.silentCount = -1;
    line->SetFaults(f);
    // A long answer time-out: on a loaded machine the short one could run out
    // before the unplug is seen, and its retry would be a true one.
    engine.SetWaitTimeout(1500);
    states.clear();
    ASSERT_TRUE(SendCommand0());
    ASSERT_TRUE(RunUntil([&] { return !line->Requests().empty(); }));
    line->CloseMaster();
    ASSERT_TRUE(RunUntil([&] { return !terminated.isEmpty(); }));
    RunFor(1800); // past the answer time-out: no retry follows a port failure
    EXPECT_EQ(engine.ComState(), cst_FAILED);
    EXPECT_TRUE(errors.isEmpty());
    EXPECT_EQ(Rows({ "RETRY" }).size(), 0);
    EXPECT_EQ(states.front(), cst_TX);
}

TEST_F(ComEngineLine, AccessCodeNeverReachesTheLog)
{
    ASSERT_TRUE(engine.Send(kFactoryReset.data(), static_cast<uint16_t>(kFactoryReset.size())));
    ASSERT_TRUE(RunUntil([&] { return !line->Requests().empty(); }));
    // The device gets the code; the log does not.
    EXPECT_EQ(WithoutPreambles(line->Requests()[0].bytes), WithoutPreambles(kFactoryReset));
    const QStringList rows = Rows({ "STX" });
    ASSERT_FALSE(rows.isEmpty());
    EXPECT_TRUE(rows[0].endsWith(QStringLiteral("bf 03 0a ** ** [**] "))) << rows[0].toStdString();
    for (const QString& r : Rows())
        EXPECT_FALSE(r.contains(QStringLiteral("55 aa"), Qt::CaseInsensitive)) << r.toStdString();
}

// A program that closes its port on a pseudo-terminal whose other side has
// gone frees the terminal's number before it removes its lock file for the
// port. A line started in that moment gets the same number, and a port opened
// on it would be refused as locked (on a loaded machine running several test
// programs at once the moment is long enough): the line passes it over.
TEST(ComEngineLinePty, ANumberStillLockedByAnotherProgramIsPassedOver)
{
    auto hart = std::make_shared<sim::HartMultidrop>();
    hart->AddDevice(sim::DeviceKind::Hart5, 0);
    auto first = std::make_unique<sim::SimLine>(hart);
    ASSERT_TRUE(first->Start());
    const std::string number = first->SlavePath();
    const QString lockPath = QString::fromStdString(sim::SerialPortLockPath(number));
    ASSERT_FALSE(lockPath.isEmpty());
    QLockFile leftover(lockPath); // the other program's, still there
    ASSERT_TRUE(leftover.tryLock(0)) << lockPath.toStdString();
    {
        TComEngine refused;
        refused.SetComMode(tComM_SerialPort);
        refused.SetPort(QString::fromStdString(number));
        refused.Open();
        ASSERT_FALSE(refused.Connected()) << "the lock stands in the port's way";
    }
    first->Stop();

    sim::SimLine second(hart);
    ASSERT_TRUE(second.Start());
    TComEngine engine;
    EngineRecorder rec;
    rec.Attach(engine);
    engine.SetComMode(tComM_SerialPort);
    engine.SetPort(QString::fromStdString(second.SlavePath()));
    engine.Open();
    EXPECT_TRUE(engine.Connected()) << second.SlavePath() << ": " << rec.Rows({ "ERR" }).join(" | ").toStdString();
    ASSERT_TRUE(engine.Send(kCommand0.data(), static_cast<uint16_t>(kCommand0.size())));
    EXPECT_TRUE(RunUntil([&] { return !rec.received.empty(); }));
    engine.Close();
    second.Stop();
}

} // namespace

// Strays while no request waits (another device answering out of turn every
// 100 ms) get a few rows, as during a request, and one row for the rest when
// the port closes.
TEST_F(ComEngineLine, StraysWhileIdleGetAFewRowsAndOneForTheRest)
{
    hart->AddDevice(sim::DeviceKind::Hart5, 1);
    sim::FaultSettings f;
    f.stray = { 0, 1, 0, 100, 100, 0, 0, true, false };
    line->SetFaults(f);
    ASSERT_TRUE(SendCommand0());
    ASSERT_TRUE(RunUntil([&] { return !received.empty(); }));
    ASSERT_TRUE(RunUntil([&] { return line->Tally().strays >= 12; }, 20000));
    RunFor(300);
    const QString row = QStringLiteral("WARNING:Undefined Receive activity! Received ");
    const auto idleRows = [&] {
        int n = 0;
        for (const QString& w : Rows({ "WARNING" }))
            n += w.startsWith(row);
        return n;
    };
    EXPECT_EQ(idleRows(), 3) << Rows().join(QLatin1Char('\n')).toStdString();
    engine.Close();
    const QStringList rest = Rows({ "WARNING" }).filter(QStringLiteral("more times"));
    ASSERT_EQ(rest.size(), 1) << Rows().join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(rest[0].startsWith(QStringLiteral("WARNING:Undefined Receive activity! "))) << rest[0].toStdString();
    EXPECT_EQ(idleRows(), 3);
}

// Strays while no request waits that then stop (another device answering out
// of turn every 100 ms for two seconds): the rows beyond the first few are
// said in one row once the line has fallen quiet, stamped then, not when the
// next request goes or the port closes.
TEST_F(ComEngineLine, StraysWhileIdleAreSaidWhenTheyEnd)
{
    hart->AddDevice(sim::DeviceKind::Hart5, 1);
    std::vector<std::pair<QString, sim::Clock::time_point>> added;
    log.OnListChange = [&](TLogList list, TLogChange change, int index) {
        if (list == TLogList::Com && change == TLogChange::Inserted)
            added.emplace_back(log.ComRows()[size_t(index)].Message, sim::Clock::now());
    };
    sim::FaultSettings f;
    f.stray = { 0, 1, 0, 100, 100, 0, 2000, true, false };
    line->SetFaults(f);
    ASSERT_TRUE(SendCommand0());
    ASSERT_TRUE(RunUntil([&] { return !received.empty(); }));
    ASSERT_TRUE(line->Replies().front().stray);
    // The strays have stopped: their two seconds are over and nothing more is due on the line.
    const sim::Clock::time_point over = line->Replies().front().time + std::chrono::milliseconds(2100);
    ASSERT_TRUE(RunUntil([&] { return sim::Clock::now() > over && line->WaitUntilIdle(0); }, 20000));
    ASSERT_GE(line->Tally().strays, 12);
    sim::Clock::time_point lastStray {};
    for (const sim::LineRecord& r : line->Replies())
        if (r.stray)
            lastStray = std::max(lastStray, r.end);
    const auto summary = [&] {
        for (const auto& [text, at] : added)
            if (text.contains(QStringLiteral("more times")))
                return std::optional<std::pair<QString, sim::Clock::time_point>>(std::make_pair(text, at));
        return std::optional<std::pair<QString, sim::Clock::time_point>> {};
    };
    // The gap time, a second at least, and a loaded machine's late timers.
    const bool said = RunUntil([&] { return summary().has_value(); }, 8000);
    if (said)
        std::cout << "[ idle ] \"" << summary()->first.toStdString() << "\" written "
                  << std::chrono::duration<double, std::milli>(summary()->second - lastStray).count()
                  << " ms after the last stray's last byte" << std::endl;
    ASSERT_TRUE(said) << "said before any request or close\n" << Rows().join(QLatin1Char('\n')).toStdString();
    EXPECT_GE(summary()->second, lastStray);
    EXPECT_TRUE(summary()->first.startsWith(QStringLiteral("Undefined Receive activity! "))) << summary()->first.toStdString();
    int idleRows = 0;
    for (const QString& w : Rows({ "WARNING" }))
        idleRows += w.startsWith(QStringLiteral("WARNING:Undefined Receive activity! Received "));
    EXPECT_EQ(idleRows, 3);
    // Nothing more for them when the port closes.
    engine.Close();
    EXPECT_EQ(Rows({ "WARNING" }).filter(QStringLiteral("more times")).size(), 1) << Rows().join(QLatin1Char('\n')).toStdString();
    log.OnListChange = nullptr;
}
