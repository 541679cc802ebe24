// The transport against the simulated line on a pseudo-terminal.
#include "comm/ComEngine.h"
#include "sim/HartMultidrop.h"
#include "sim/SimLine.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// Command 0 to polling address 0, short frame.
const Bytes kCommand0 { 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x02, 0x80, 0x00, 0x00, 0x82 };

Bytes WithoutPreambles(const Bytes& b)
{
    auto it = b.begin();
    while (it != b.end() && *it == 0xFF)
        ++it;
    return Bytes(it, b.end());
}

class ComEngineLine : public ::testing::Test {
protected:
    void SetUp() override
    {
        hart = std::make_shared<sim::HartMultidrop>();
        hart->AddDevice(sim::DeviceKind::Hart5, 0);
        line = std::make_unique<sim::SimLine>(hart);
        std::string error;
        ASSERT_TRUE(line->Start(&error)) << error;
        engine.SetComMode(tComM_SerialPort);
        engine.SetPort(QString::fromStdString(line->SlavePath()));
        engine.SetWaitTimeout(120);
        engine.SetGapTime(30);
        engine.SetLogForm(&log);
        engine.OnReceived = [this](TObject*, TComBuffer& buffer, uint16_t& count) {
            received.push_back(Bytes(buffer.begin(), buffer.begin() + count));
        };
        engine.OnError = [this](TObject*, const QString& m) { errors << m; };
        engine.OnErrorByDataSend = [this](TObject*, const QString& m) { sendErrors << m; };
        engine.OnComEngineTerminatedError = [this](TObject*, const QString& m, int32_t code) {
            terminated << QStringLiteral("%1 (%2)").arg(m).arg(code);
        };
        engine.Open();
        ASSERT_TRUE(engine.Connected());
        log.Clear_Log();
    }

    void TearDown() override
    {
        engine.Close();
        if (line)
            line->Stop();
    }

    // Runs the event loop until pred holds; false when timeoutMs passes first.
    static bool RunUntil(const std::function<bool()>& pred, int timeoutMs = 3000)
    {
        QTimer tick; // wakes the loop so the deadline is seen
        tick.start(10);
        QDeadlineTimer deadline(timeoutMs);
        while (!pred()) {
            if (deadline.hasExpired())
                return false;
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        }
        return true;
    }
    static void RunFor(int ms)
    {
        QDeadlineTimer deadline(ms);
        RunUntil([&] { return deadline.hasExpired(); }, ms + 1000);
    }

    bool SendCommand0() { return engine.Send(kCommand0.data(), static_cast<uint16_t>(kCommand0.size())); }

    // Rows as "TAG:text", optionally only those with the given tags.
    QStringList Rows(const QStringList& tags = {}) const
    {
        QStringList rows;
        for (const TLogRow& r : log.ComRows())
            if (tags.isEmpty() || tags.contains(r.Tag))
                rows << r.Tag + QLatin1Char(':') + r.Message;
        return rows;
    }

    std::shared_ptr<sim::HartMultidrop> hart;
    std::unique_ptr<sim::SimLine> line;
    TComLog log;
    TComEngine engine;
    std::vector<Bytes> received;
    QStringList errors, sendErrors, terminated;
    std::vector<TComState> states;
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

TEST_F(ComEngineLine, SilentDeviceGetsTheRetriesThenNoAnswer)
{
    sim::FaultSettings f;
    f.silentCount = -1;
    line->SetFaults(f);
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
    f.answerDelayMs = 300;
    line->SetFaults(f);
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
    ASSERT_TRUE(SendCommand0());
    ASSERT_TRUE(RunUntil([&] { return received.size() == 1; }));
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
    ASSERT_FALSE(errRows.isEmpty());
    EXPECT_TRUE(errRows[0].startsWith("ERR:ComEngineError:  ComportMsg: ")) << errRows[0].toStdString();

    EXPECT_FALSE(SendCommand0());
    EXPECT_FALSE(engine.ReSendLastFrame());
    EXPECT_EQ(sendErrors.size(), 2);
    EXPECT_EQ(terminated.size(), 1);

    engine.Open();
    EXPECT_FALSE(engine.TerminatedErrorOn());
}

TEST_F(ComEngineLine, UnplugDuringAnExchangeEndsInFailedState)
{
    sim::FaultSettings f;
    f.silentCount = -1;
    line->SetFaults(f);
    engine.OnComStateChanged = [this](TObject*, TComState s) { states.push_back(s); };
    ASSERT_TRUE(SendCommand0());
    ASSERT_TRUE(RunUntil([&] { return !line->Requests().empty(); }));
    line->CloseMaster();
    ASSERT_TRUE(RunUntil([&] { return !terminated.isEmpty(); }));
    RunFor(400); // past the answer time-out: no retry follows a port failure
    EXPECT_EQ(engine.ComState(), cst_FAILED);
    EXPECT_TRUE(errors.isEmpty());
    EXPECT_EQ(Rows({ "RETRY" }).size(), 0);
    EXPECT_EQ(states.front(), cst_TX);
}

} // namespace
