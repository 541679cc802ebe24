// Late replies on the line: a reply whose rest an adapter hands over late is
// collected whole, an answer that held only a reply to another request is
// waited on past, and bytes an earlier request left on the line never begin
// the next request's answer.
#include "comm/ComEngine.h"
#include "sim/HartMultidrop.h"
#include "sim/SimLine.h"

#include "LineTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <iostream>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

// Command 0 to polling address 1.
const Bytes kCommand0To1 { 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x02, 0x81, 0x00, 0x00, 0x83 };
// Command 0 to polling address 5, where no device is.
const Bytes kCommand0To5 { 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x02, 0x85, 0x00, 0x00, 0x87 };

class ComEngineLateReply : public LineFixture {
protected:
    void SetUp() override
    {
        hart = std::make_shared<sim::HartMultidrop>();
        hart->AddDevice(sim::DeviceKind::Hart5, 0);
        hart->AddDevice(sim::DeviceKind::Hart5, 1);
        ASSERT_NO_FATAL_FAILURE(StartLine(hart));
        engine.SetComMode(tComM_SerialPort);
        engine.SetPort(SlavePath());
        engine.SetWaitTimeout(1000);
        engine.SetGapTime(100);
        engine.SetMaxRetryCount(0);
        ASSERT_NO_FATAL_FAILURE(OpenEngine());
    }
    bool Send(const Bytes& frame) { return engine.Send(frame.data(), uint16_t(frame.size())); }
    // Answers that are not address 1's reply are another request's: wait on.
    void WaitOnForAddress1()
    {
        engine.OnReceived = [this](TObject*, TComBuffer& buffer, uint16_t& count) {
            received.push_back(Bytes(buffer.begin(), buffer.begin() + count));
            const Bytes& r = received.back();
            const Bytes ownHead { 0xFF, 0x06, 0x81 };
            const bool fromAddress1 = std::search(r.begin(), r.end(), ownHead.begin(), ownHead.end()) != r.end();
            if (!fromAddress1)
                waitedOn.push_back(engine.WaitOnForAnswer());
        };
    }
    std::shared_ptr<sim::HartMultidrop> hart;
    std::vector<bool> waitedOn;
};

} // namespace

// The adapter holds the check byte back longer than the gap: the reply was
// under way, so its rest is waited for and the answer is the whole reply.
TEST_F(ComEngineLateReply, ARestHandedOverLateIsCollectedIntoTheSameAnswer)
{
    sim::FaultSettings f;
    f.pace = true;
    f.stallMs = 400;
    line->SetFaults(f);
    ASSERT_TRUE(SendCommand0());
    ASSERT_TRUE(RunUntil([&] { return !received.empty() || !errors.isEmpty(); }));
    RunFor(300);
    ASSERT_EQ(line->Replies().size(), 1u);
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0], line->Replies()[0].bytes) << "the whole reply in one answer";
    EXPECT_TRUE(errors.isEmpty());
    EXPECT_EQ(Rows({ "WARNING" }), QStringList()) << "nothing of it left over";
}

// A rest that never comes: the answer ends the answer time-out beyond the gap
// after the last byte, with what came.
TEST_F(ComEngineLateReply, ARestThatStaysAwayEndsTheAnswerTheTimeOutBeyondTheGap)
{
    sim::FaultSettings f;
    f.pace = true;
    f.stallMs = 4000;
    line->SetFaults(f);
    const Clock::time_point sent = Clock::now();
    ASSERT_TRUE(SendCommand0());
    ASSERT_TRUE(RunUntil([&] { return !received.empty(); }));
    const Clock::time_point delivered = Clock::now();
    ASSERT_EQ(line->Replies().size(), 1u);
    const Bytes reply = line->Replies()[0].bytes;
    EXPECT_EQ(received[0], Bytes(reply.begin(), reply.end() - 1)) << "all but the late check byte";
    const double ms = std::chrono::duration<double, std::milli>(delivered - sent).count();
    const double lineMs = double(reply.size() - 1 + kCommand0.size()) * 1000.0 * sim::kCharSeconds;
    EXPECT_GE(ms, lineMs + engine.GapInterval() + engine.AnswerTimeoutInterval() - 5.0);
}

// The reply held back for the first request comes while the second is
// outstanding: the owner finds it is not the answer and waits on, and the
// second request takes its own reply, with no retry.
TEST_F(ComEngineLateReply, WaitingOnPastAReplyToAnotherRequestTakesTheOwnReply)
{
    for (const int answerDelayMs : { 0, 300 }) {
        SCOPED_TRACE(answerDelayMs);
        line->ClearRecords();
        received.clear();
        waitedOn.clear();
        errors.clear();
        WaitOnForAddress1();
        sim::FaultSettings f;
        f.answerDelayMs = answerDelayMs;
        f.heldReply = { 0, -1, 0, 1 };
        line->SetFaults(f);
        engine.SetWaitTimeout(150);
        ASSERT_TRUE(SendCommand0());
        ASSERT_TRUE(RunUntil([&] { return !errors.isEmpty(); }));
        EXPECT_EQ(errors, QStringList { "No answer!" });
        engine.SetWaitTimeout(1000);
        ASSERT_TRUE(Send(kCommand0To1));
        ASSERT_TRUE(RunUntil([&] { return waitedOn.size() < received.size(); }));
        RunFor(100);
        const std::vector<sim::LineRecord> replies = line->Replies();
        ASSERT_EQ(replies.size(), 2u);
        EXPECT_EQ(replies[0].answers, 0) << "the first request's reply";
        EXPECT_GE(replies[0].time, line->Requests().at(1).time) << "went out while the second request was outstanding";
        Bytes both = replies[0].bytes;
        both.insert(both.end(), replies[1].bytes.begin(), replies[1].bytes.end());
        // Back to back the two come as one answer; apart, the second after waiting on.
        if (received.size() == 1) {
            EXPECT_EQ(received[0], both);
            EXPECT_TRUE(waitedOn.empty());
        } else {
            ASSERT_EQ(received.size(), 2u);
            EXPECT_EQ(received[0], replies[0].bytes);
            EXPECT_EQ(waitedOn, std::vector<bool> { true });
            EXPECT_EQ(received[1], replies[1].bytes);
        }
        EXPECT_EQ(line->Requests().size(), 2u) << "no retry";
        EXPECT_EQ(errors.size(), 1);
    }
}

// Waiting on keeps the retry rules: nothing more comes, the request is sent
// again and then fails as any unanswered one.
TEST_F(ComEngineLateReply, WaitingOnTimesOutAndRetriesAsUsual)
{
    WaitOnForAddress1();
    sim::FaultSettings f;
    f.heldReply = { 0, -1, 0, 1 };
    line->SetFaults(f);
    engine.SetWaitTimeout(150);
    ASSERT_TRUE(SendCommand0());
    ASSERT_TRUE(RunUntil([&] { return !errors.isEmpty(); }));
    errors.clear();
    engine.SetMaxRetryCount(1);
    ASSERT_TRUE(Send(kCommand0To5));
    ASSERT_TRUE(RunUntil([&] { return !errors.isEmpty(); }));
    EXPECT_EQ(errors, QStringList { "No answer!" });
    EXPECT_EQ(waitedOn, std::vector<bool> { true });
    EXPECT_EQ(line->Requests().size(), 3u) << "the second request and its one retry";
    EXPECT_EQ(Rows({ "RETRY" }).size(), 1);
    EXPECT_FALSE(engine.WaitOnForAnswer()) << "nothing delivered since";
}

// What an earlier request left in the port when the next one goes is no part
// of its answer: it is logged and dropped.
TEST_F(ComEngineLateReply, BytesLeftByAnEarlierRequestAreDrainedBeforeTheNextGoes)
{
    sim::FaultSettings f;
    f.answerDelayMs = 1500; // well past the answer time-out, however late its timer runs
    line->SetFaults(f);
    engine.SetWaitTimeout(150);
    ASSERT_TRUE(SendCommand0());
    ASSERT_TRUE(RunUntil([&] { return !errors.isEmpty(); }));
    // The late reply reaches the port while nothing reads it.
    const auto deadline = Clock::now() + std::chrono::seconds(20);
    while (line->Replies().empty() || line->Replies()[0].end == sim::Clock::time_point {}) {
        ASSERT_LT(Clock::now(), deadline);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    line->SetFaults({});
    engine.SetWaitTimeout(1000);
    ASSERT_TRUE(SendCommand0());
    ASSERT_TRUE(RunUntil([&] { return !received.empty(); }));
    const std::vector<sim::LineRecord> replies = line->Replies();
    ASSERT_EQ(replies.size(), 2u);
    EXPECT_EQ(received[0], replies[1].bytes) << "only the second request's own reply";
    const QStringList warnings = Rows({ "WARNING" });
    ASSERT_EQ(warnings.size(), 1);
    EXPECT_EQ(warnings[0], QStringLiteral("WARNING:Undefined Receive activity! Received ")
                  + TComLog::RXDumpLog(replies[0].bytes.data(), int(replies[0].bytes.size())));
}

// Address 0's replies keep coming in place of address 1's: each is handed to
// the owner at its end, the owner waits on, and the request still ends at its
// own answer time-out and retry, however many come: "No answer!". Only a few
// of them are dumped in the log for each sending. So too a stream of
// preambles or random bytes without a gap, and damaged replies.
TEST_F(ComEngineLateReply, AStreamOfOtherRepliesEndsAtTheRequestsOwnTimeOuts)
{
    std::vector<TStrayStreamCase> cases(std::begin(kStrayStreams), std::end(kStrayStreams));
    cases.push_back({ "BackToBack", 50, 50, 0, false });
    WaitOnForAddress1();
    engine.SetWaitTimeout(800);
    engine.SetMaxRetryCount(1);
    for (const TStrayStreamCase& c : cases) {
        SCOPED_TRACE(c.name);
        line->ClearRecords();
        received.clear();
        waitedOn.clear();
        errors.clear();
        log.Clear_Log();
        sim::FaultSettings f;
        f.pace = true;
        f.stray = c.Fault(1, 0, 0, 30000);
        line->SetFaults(f);
        const Clock::time_point sent = Clock::now();
        ASSERT_TRUE(Send(kCommand0To1));
        ASSERT_TRUE(RunUntil([&] { return !errors.isEmpty(); }, 60000));
        const double ms = std::chrono::duration<double, std::milli>(Clock::now() - sent).count();
        EXPECT_EQ(errors, QStringList { "No answer!" });
        // The request's own answer time-outs, the longest its sendings wait for
        // a gap in the line, and a large margin for a loaded machine; the
        // stream itself would last 30 s.
        const double bound = TComEngine::SerialAnswerTimeout(int(kCommand0To1.size()), 800, 0)
            + TComEngine::SerialAnswerTimeout(int(kCommand0To1.size()), 800, 1) + engine.MostGapWaitInterval() + 5000.0;
        EXPECT_LE(ms, bound);
        EXPECT_EQ(line->Requests().size(), 2u) << "the request and its one retry";
        EXPECT_EQ(Rows({ "RETRY" }).size(), 1);
        // A stream without a gap ends no answer: the time-out ends the request.
        if (c.ReachTheEngine()) {
            EXPECT_FALSE(received.empty());
        }
        EXPECT_EQ(std::count(waitedOn.begin(), waitedOn.end(), true), long(waitedOn.size())) << "waited on after each";
        const Bytes ownHead { 0xFF, 0x06, 0x81 };
        for (const Bytes& r : received)
            EXPECT_TRUE(std::search(r.begin(), r.end(), ownHead.begin(), ownHead.end()) == r.end()) << "only address 0's replies";
        EXPECT_LE(Rows({ "ACK" }).size(), 6) << "three dumps for each sending at most";
        line->SetFaults({});
        RunFor(100);
        line->WaitUntilIdle(20000);
        RunFor(100);
    }
}

// The longest a request waits for a gap in the line: the longest frame and the
// grant time behind it, counted from when the line was last quiet. A stream
// of preambles (no gap in it) that began before the request holds it no
// longer, and the request then ends at its own time-out.
TEST_F(ComEngineLateReply, AStreamHoldsTheNextRequestNoLongerThanTheLongestFrame)
{
    const int32_t most = engine.MostGapWaitInterval();
    EXPECT_EQ(most, int32_t(std::ceil((20 + 8 + 255 + 1 + 8) * 1000.0 * sim::kCharSeconds)))
        << "the longest frame and the grant time, at 1200 baud";
    engine.SetWaitTimeout(800);
    std::vector<Clock::time_point> looks;
    engine.OnFrameWritten = [&](TObject*, Clock::time_point lookedAt) { looks.push_back(lookedAt); };
    sim::FaultSettings f;
    f.pace = true;
    f.stray = { 1, 0, 0, 220, 220, 24, 30000, false, false, sim::StrayForm::Preambles };
    line->SetFaults(f);
    // Address 1's reply is a stream of preambles: no answer.
    ASSERT_TRUE(Send(kCommand0To1));
    ASSERT_TRUE(RunUntil([&] { return !errors.isEmpty(); }, 20000));
    EXPECT_EQ(errors, QStringList { "No answer!" });
    // The next request meets the stream still under way; the end of the
    // stream's last piece may come as its answer.
    errors.clear();
    received.clear();
    const Clock::time_point sent = Clock::now();
    ASSERT_TRUE(Send(kCommand0To5));
    ASSERT_TRUE(RunUntil([&] { return !errors.isEmpty() || !received.empty(); }, 20000)) << Rows().join(QLatin1Char('\n')).toStdString();
    ASSERT_EQ(looks.size(), 2u);
    const double waited = std::chrono::duration<double, std::milli>(looks[1] - sent).count();
    const double ended = std::chrono::duration<double, std::milli>(Clock::now() - sent).count();
    std::cout << "[ bound ] the request met a preamble stream: written after " << waited << " ms (bound " << most
              << " ms), its transaction ended after " << ended << " ms" << std::endl;
    // The bound and a loaded machine's late timers.
    EXPECT_LE(waited, most + 2000.0);
    EXPECT_LE(ended, most + TComEngine::SerialAnswerTimeout(int(kCommand0To5.size()), 800, 0) + 4000.0);
}

// Beside the strays the asked device answers too: its reply is taken.
TEST_F(ComEngineLateReply, TheOwnReplyAmongAStreamOfOthersIsTaken)
{
    WaitOnForAddress1();
    engine.SetWaitTimeout(800);
    engine.SetMaxRetryCount(1);
    sim::FaultSettings f;
    f.pace = true;
    f.stray = {1, 0, 0, 100, 100, 0, 30000, true, false};
    line->SetFaults(f);
    ASSERT_TRUE(Send(kCommand0To1));
    ASSERT_TRUE(RunUntil([&] { return waitedOn.size() < received.size() || !errors.isEmpty(); }, 20000));
    EXPECT_TRUE(errors.isEmpty());
    const Bytes ownHead { 0xFF, 0x06, 0x81 };
    EXPECT_NE(std::search(received.back().begin(), received.back().end(), ownHead.begin(), ownHead.end()), received.back().end());
    EXPECT_EQ(line->Requests().size(), 1u) << "no retry";
}
