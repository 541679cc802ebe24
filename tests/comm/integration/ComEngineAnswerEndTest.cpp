// How a serial answer ends on a paced 1200-baud line: a complete, good reply
// ends it, and the next request follows after the grant time; the device's
// own reply whole but damaged ends once the line has been quiet for the grant
// time; anything else still waits for the gap.
#include "comm/ComEngine.h"
#include "sim/HartMultidrop.h"
#include "sim/SimLine.h"

#include "LineTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <iostream>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// The simulated device's own replies, cut short or followed by stray bytes:
// reply faults the line itself does not make.
class ReshapingPeer : public sim::LinePeer {
public:
    explicit ReshapingPeer(std::shared_ptr<sim::HartMultidrop> inner)
        : m_inner(std::move(inner))
    {
    }
    void Set(size_t cut, Bytes extra)
    {
        std::lock_guard lock(m_mutex);
        m_cut = cut;
        m_extra = std::move(extra);
    }
    void Receive(const uint8_t* data, size_t size, sim::Clock::time_point now,
                 std::vector<sim::PeerExchange>& out) override
    {
        const size_t first = out.size();
        m_inner->Receive(data, size, now, out);
        std::lock_guard lock(m_mutex);
        for (size_t i = first; i < out.size(); ++i)
            if (out[i].reply) {
                Bytes& r = *out[i].reply;
                r.resize(r.size() - std::min(r.size(), m_cut));
                r.insert(r.end(), m_extra.begin(), m_extra.end());
            }
    }
    void ResetInput() override { m_inner->ResetInput(); }
    bool HasPartialInput() const override { return m_inner->HasPartialInput(); }

private:
    std::shared_ptr<sim::HartMultidrop> m_inner;
    std::mutex m_mutex;
    size_t m_cut = 0;
    Bytes m_extra;
};

// When the last byte of a reply the line carried reached us.
Clock::time_point LastByteAt(const sim::LineRecord& reply)
{
    return reply.end;
}

double MsBetween(Clock::time_point from, Clock::time_point to)
{
    return std::chrono::duration<double, std::milli>(to - from).count();
}

class ComEngineAnswerEnd : public LineFixture {
protected:
    void SetUp() override
    {
        auto hart = std::make_shared<sim::HartMultidrop>();
        hart->AddDevice(sim::DeviceKind::Hart5, 0);
        peer = std::make_shared<ReshapingPeer>(hart);
        ASSERT_NO_FATAL_FAILURE(StartLine(peer));
        line->SetPace(true);
        engine.SetComMode(tComM_SerialPort);
        engine.SetPort(SlavePath());
        engine.SetWaitTimeout(3000);
        engine.SetMaxRetryCount(0);
        ASSERT_NO_FATAL_FAILURE(OpenEngine());
        // The delivery time is taken before the recorder's own handler runs.
        engine.OnReceived = [this](TObject*, TComBuffer& buffer, uint16_t& count) {
            deliveredAt.push_back(Clock::now());
            received.push_back(Bytes(buffer.begin(), buffer.begin() + count));
        };
    }

    std::shared_ptr<ReshapingPeer> peer;
    std::vector<Clock::time_point> deliveredAt;
};

// A reply whose last byte comes late (stall: a loaded line or adapter) must
// not shorten the quiet time behind it: the grant time counts from the last
// byte received, not from when it was due.
class ComEngineAnswerEndGrant : public ComEngineAnswerEnd, public ::testing::WithParamInterface<int> {};

TEST_P(ComEngineAnswerEndGrant, CompleteRepliesEndAfterTheGrantTimeNotTheGap)
{
    sim::FaultSettings f;
    f.pace = true;
    f.stallMs = GetParam();
    line->SetFaults(f);
    // A gap far longer than the test may take: every answer must end by its reply.
    engine.SetGapTime(120000);
    constexpr size_t kExchanges = 3;
    for (size_t i = 0; i < kExchanges; ++i) {
        ASSERT_TRUE(SendCommand0());
        ASSERT_TRUE(RunUntil([&] { return received.size() == i + 1; }, 20000)) << "exchange " << i;
    }
    EXPECT_TRUE(errors.isEmpty());
    const std::vector<sim::LineRecord> requests = line->Requests();
    const std::vector<sim::LineRecord> replies = line->Replies();
    ASSERT_EQ(requests.size(), kExchanges);
    ASSERT_EQ(replies.size(), kExchanges);
    const double grantMs = engine.GrantInterval();
    EXPECT_GE(grantMs, 8 * 1000.0 * sim::kCharSeconds);
    for (size_t i = 0; i < kExchanges; ++i) {
        EXPECT_EQ(received[i], replies[i].bytes) << "the whole reply, nothing more";
        // The line stays quiet behind each reply for at least the grant time.
        if (i + 1 < kExchanges) {
            EXPECT_GE(MsBetween(LastByteAt(replies[i]), requests[i + 1].time), grantMs - 1.0) << "after reply " << i;
        }
    }
    EXPECT_EQ(engine.ComState(), cst_IDLE);
}

INSTANTIATE_TEST_SUITE_P(LastByte, ComEngineAnswerEndGrant, ::testing::Values(0, 40),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return info.param == 0 ? std::string("OnTime") : "Late" + std::to_string(info.param) + "ms";
                         });

// The shortest answer time-out the settings accept (1 ms) is shorter than the
// request's own line time: the engine still waits until a prompt reply's first
// characters can be there, and never repeats a request over its reply. Only
// exchanges in which the simulated device did answer promptly can tell: on a
// loaded machine its thread may be late, and a late reply is rightly timed out.
TEST_F(ComEngineAnswerEnd, ShortestTimeoutNeverRepeatsARequestOverAPromptReply)
{
    engine.SetWaitTimeout(1);
    engine.SetMaxRetryCount(3);
    // Replies that merge end by silence.
    engine.SetGapTime(1500);
    // Later than its line time by at most this, the reply counts as prompt.
    constexpr double kPromptSlackMs = 10.0;
    constexpr int kJudged = 3, kMostAttempts = 15;
    const double charMs = 1000.0 * sim::kCharSeconds;
    int judged = 0;
    for (int attempt = 0; attempt < kMostAttempts && judged < kJudged; ++attempt) {
        line->ClearRecords();
        received.clear();
        errors.clear();
        log.Clear_Log();
        const Clock::time_point sentAt = Clock::now();
        ASSERT_TRUE(SendCommand0());
        ASSERT_TRUE(RunUntil([&] { return !received.empty() || !errors.isEmpty(); }, 20000)) << attempt;
        RunFor(50);
        const std::vector<sim::LineRecord> requests = line->Requests();
        const std::vector<sim::LineRecord> replies = line->Replies();
        ASSERT_FALSE(requests.empty());
        if (replies.empty() || replies[0].end == Clock::time_point {})
            continue;
        const double lineMs = double(requests[0].bytes.size() + replies[0].bytes.size()) * charMs;
        if (MsBetween(sentAt, replies[0].end) > lineMs + kPromptSlackMs)
            continue;
        ++judged;
        EXPECT_EQ(requests.size(), 1u) << "attempt " << attempt;
        EXPECT_EQ(Rows({ "RETRY" }), QStringList()) << "attempt " << attempt;
        EXPECT_TRUE(errors.isEmpty()) << "attempt " << attempt;
        ASSERT_EQ(received.size(), 1u) << "attempt " << attempt;
        EXPECT_EQ(received[0], replies[0].bytes) << "attempt " << attempt;
    }
    if (judged == 0)
        GTEST_SKIP() << "the simulated device never answered promptly on this machine";
}

// A slow adapter hands a reply over later than the line carried it. At the
// shortest time-out the engine still waits HART's slave time-out behind the
// request before it repeats it: a reply starting 100 ms late is taken, not
// run into by a second request (whose reply would merge with it).
TEST_F(ComEngineAnswerEnd, ShortestTimeoutWaitsTheSlaveTimeOutForALateReply)
{
    engine.SetWaitTimeout(1);
    engine.SetMaxRetryCount(3);
    engine.SetGapTime(1500);
    sim::FaultSettings f;
    f.pace = true;
    f.answerDelayMs = 100;
    line->SetFaults(f);
    constexpr size_t kExchanges = 3;
    for (size_t i = 0; i < kExchanges; ++i) {
        ASSERT_TRUE(SendCommand0());
        ASSERT_TRUE(RunUntil([&] { return received.size() == i + 1 || !errors.isEmpty(); }, 20000)) << i;
    }
    EXPECT_TRUE(errors.isEmpty()) << errors.join(QStringLiteral("; ")).toStdString();
    EXPECT_EQ(Rows({ "RETRY" }), QStringList());
    const std::vector<sim::LineRecord> requests = line->Requests();
    const std::vector<sim::LineRecord> replies = line->Replies();
    ASSERT_EQ(requests.size(), kExchanges) << "no request was sent twice";
    ASSERT_EQ(replies.size(), kExchanges);
    for (size_t i = 0; i < kExchanges; ++i)
        EXPECT_EQ(received[i], replies[i].bytes) << "exchange " << i << ": one whole reply, nothing merged";
}

// A paced reply is taken from the port in two reads once the engine has seen
// that the line hands replies over byte by byte: one when its header can be
// in, one when it is whole (not also one for its first byte). Each read is a
// wake of the program. Only exchanges whose reply, and the one before, came
// promptly can tell: on a loaded machine the device's thread may be late.
TEST_F(ComEngineAnswerEnd, APacedReplyIsReadWhenItsHeaderCanBeInAndWhenWhole)
{
    engine.SetGapTime(3000);
    constexpr double kPromptSlackMs = 10.0;
    const double charMs = 1000.0 * sim::kCharSeconds;
    int fewest = 1000, judged = 0;
    bool previousPrompt = false;
    for (int i = 0; i < 8 && judged < 3; ++i) {
        line->ClearRecords();
        received.clear();
        const Clock::time_point sentAt = Clock::now();
        ASSERT_TRUE(SendCommand0());
        ASSERT_TRUE(RunUntil([&] { return !received.empty(); }, 20000)) << i;
        const std::vector<sim::LineRecord> requests = line->Requests();
        const std::vector<sim::LineRecord> replies = line->Replies();
        ASSERT_EQ(requests.size(), 1u) << i;
        ASSERT_EQ(replies.size(), 1u) << i;
        EXPECT_EQ(received[0], replies[0].bytes) << i;
        const double lineMs = double(requests[0].bytes.size() + replies[0].bytes.size()) * charMs;
        const bool prompt = MsBetween(sentAt, replies[0].end) <= lineMs + kPromptSlackMs;
        if (prompt && previousPrompt) {
            ++judged;
            fewest = std::min(fewest, engine.AnswerChunks());
        }
        previousPrompt = prompt;
        RunFor(2 * engine.GrantInterval());
    }
    EXPECT_TRUE(errors.isEmpty());
    if (judged == 0)
        GTEST_SKIP() << "the simulated device never answered promptly twice in a row on this machine";
    EXPECT_EQ(fewest, 2);
}

// Held or not, the line's rules stay: an unpaced reply is read at once and
// whole, and a reply that starts later than a prompt one is read as it comes,
// with no retry and nothing cut.
struct ReadCase {
    std::string name;
    bool pace;
    int answerDelayMs;
};

class ComEngineAnswerEndReads : public ComEngineAnswerEnd, public ::testing::WithParamInterface<ReadCase> {};

TEST_P(ComEngineAnswerEndReads, EveryReplyIsReadWholeWithNoRetry)
{
    const ReadCase& c = GetParam();
    engine.SetGapTime(3000);
    engine.SetMaxRetryCount(3);
    sim::FaultSettings f;
    f.pace = c.pace;
    f.answerDelayMs = c.answerDelayMs;
    line->SetFaults(f);
    for (size_t i = 0; i < 3; ++i) {
        ASSERT_TRUE(SendCommand0());
        ASSERT_TRUE(RunUntil([&] { return received.size() == i + 1; }, 20000)) << i;
        RunFor(2 * engine.GrantInterval());
    }
    const std::vector<sim::LineRecord> requests = line->Requests();
    const std::vector<sim::LineRecord> replies = line->Replies();
    ASSERT_EQ(requests.size(), 3u) << "no request was repeated";
    ASSERT_EQ(replies.size(), 3u);
    for (size_t i = 0; i < 3; ++i)
        EXPECT_EQ(received[i], replies[i].bytes) << i;
    EXPECT_EQ(Rows({ "RETRY" }), QStringList());
    EXPECT_TRUE(errors.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Lines, ComEngineAnswerEndReads,
                         ::testing::Values(ReadCase { "Unpaced", false, 0 },
                                           ReadCase { "PacedLateDevice", true, 300 },
                                           ReadCase { "UnpacedLateDevice", false, 300 }),
                         [](const ::testing::TestParamInfo<ReadCase>& info) { return info.param.name; });

struct GapCase {
    std::string name;
    sim::FaultSettings faults;
    size_t cut;
    Bytes extra;
};

class ComEngineAnswerEndByGap : public ComEngineAnswerEnd, public ::testing::WithParamInterface<GapCase> {};

TEST_P(ComEngineAnswerEndByGap, AnswerEndsOneGapAfterItsLastByte)
{
    const GapCase& c = GetParam();
    constexpr int kGapMs = 700;
    engine.SetGapTime(kGapMs);
    sim::FaultSettings f = c.faults;
    f.pace = true;
    line->SetFaults(f);
    peer->Set(c.cut, c.extra);
    ASSERT_TRUE(SendCommand0());
    ASSERT_TRUE(RunUntil([&] { return !received.empty(); }, 10000));
    const std::vector<sim::LineRecord> replies = line->Replies();
    ASSERT_EQ(replies.size(), 1u);
    EXPECT_EQ(received[0], replies[0].bytes);
    // Load can only make the end later, never earlier.
    EXPECT_GE(MsBetween(LastByteAt(replies[0]), deliveredAt[0]), kGapMs - 5.0);
}

// An answer that ends by silence, with the gap set far below the grant time:
// the line still stays quiet behind the reply for the grant time.
TEST_F(ComEngineAnswerEnd, AShortGapStillKeepsTheGrantTimeBehindAReply)
{
    engine.SetGapTime(5);
    sim::FaultSettings f;
    f.pace = true;
    f.badCheckCount = 1;
    line->SetFaults(f);
    for (size_t i = 0; i < 2; ++i) {
        ASSERT_TRUE(SendCommand0());
        ASSERT_TRUE(RunUntil([&] { return received.size() == i + 1; }, 20000)) << i;
    }
    const std::vector<sim::LineRecord> requests = line->Requests();
    const std::vector<sim::LineRecord> replies = line->Replies();
    ASSERT_EQ(requests.size(), 2u);
    ASSERT_EQ(replies.size(), 2u);
    EXPECT_EQ(received[0], replies[0].bytes) << "the damaged reply, ended by silence";
    EXPECT_GE(MsBetween(LastByteAt(replies[0]), requests[1].time), engine.GrantInterval() - 1.0);
}

// The device's own reply, whole but with a wrong check byte (or a byte
// spoilt inside it), ends once the line has been quiet for the grant time
// behind it, not after the gap: it is asked for again that soon.
TEST_F(ComEngineAnswerEnd, AWholeDamagedReplyEndsOnceTheLineIsQuietForTheGrantTime)
{
    // A gap far longer than the test may take: the answer must end without it.
    engine.SetGapTime(120000);
    for (const bool byteInside : { false, true }) {
        SCOPED_TRACE(byteInside ? "a byte inside" : "the check byte");
        received.clear();
        deliveredAt.clear();
        line->ClearRecords();
        sim::FaultSettings f;
        f.pace = true;
        (byteInside ? f.damageByteCount : f.badCheckCount) = 1;
        line->SetFaults(f);
        ASSERT_TRUE(SendCommand0());
        ASSERT_TRUE(RunUntil([&] { return !received.empty(); }, 20000));
        const std::vector<sim::LineRecord> replies = line->Replies();
        ASSERT_EQ(replies.size(), 1u);
        EXPECT_EQ(received[0], replies[0].bytes);
        const double ms = MsBetween(LastByteAt(replies[0]), deliveredAt[0]);
        std::cout << "[ damaged ] delivered " << ms << " ms after its last byte (grant " << engine.GrantInterval() << " ms)" << std::endl;
        // Load can only make the end later, never earlier.
        EXPECT_GE(ms, engine.GrantInterval() - 1.0);
    }
}

// Stray bytes right behind a good reply do not keep it open: it is delivered
// as soon as it is whole, without them.
TEST_F(ComEngineAnswerEnd, StrayBytesBehindAGoodReplyDoNotKeepItOpen)
{
    constexpr int kGapMs = 700;
    engine.SetGapTime(kGapMs);
    sim::FaultSettings f;
    f.pace = true;
    line->SetFaults(f);
    const Bytes strays { 0x00, 0x00 };
    peer->Set(0, strays);
    ASSERT_TRUE(SendCommand0());
    ASSERT_TRUE(RunUntil([&] { return !received.empty(); }, 10000));
    ASSERT_TRUE(RunUntil([&] { return line->Replies()[0].end != sim::Clock::time_point {}; }, 10000));
    const std::vector<sim::LineRecord> replies = line->Replies();
    ASSERT_EQ(replies.size(), 1u);
    EXPECT_EQ(received[0], Bytes(replies[0].bytes.begin(), replies[0].bytes.end() - int(strays.size())));
    EXPECT_LT(MsBetween(LastByteAt(replies[0]), deliveredAt[0]), kGapMs / 2.0) << "not held for the gap";
}

INSTANTIATE_TEST_SUITE_P(
    NoCompleteReply, ComEngineAnswerEndByGap,
    ::testing::Values(// Its rest is waited for beyond the gap (ComEngineLateReply): later still.
                      GapCase { "CutShort", {}, 1, {} },
                      GapCase { "NoiseInsteadOfAReply", {}, 1000, { 0x12, 0x34, 0x56, 0x78 } }),
    [](const ::testing::TestParamInfo<GapCase>& info) { return info.param.name; });

} // namespace
