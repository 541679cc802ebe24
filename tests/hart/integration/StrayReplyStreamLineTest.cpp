// A stream of another device's replies where the asked device's should be (a
// device that answers out of turn, an adapter that replays a frame) holds no
// request longer than its own time-out and retry allow: the request is sent
// again and then given up as unanswered, in detection and in polling; the
// other devices are served meanwhile and Stop ends polling promptly. The
// strays are dropped and counted, their rows are limited, and the asked
// device is never blamed for them. The simulator withholds the P350's
// replies and sends the KR610's in their place, the same with a damaged check
// byte, or a stream of preambles or random bytes without a gap: nothing is
// read out of those either.
#include "NetworkLineSupport.h"

#include "devices/HARTZorKR610.h"
#include "devices/HARTZorP350.h"
#include "sim/MakerDevice.h"
#include "sim/SimCli.h"

#include <QElapsedTimer>
#include <QRegularExpression>

#include <algorithm>
#include <iostream>

using namespace nettest;

namespace {

// Answer time-out of the network the stream was first seen on, and the
// least gap its settings take.
constexpr int kWaitTimeoutMs = 800;
constexpr int kGapMs = 300;
// How long the simulator keeps a stream up for one request: far longer than
// the request may wait, so a request held by it shows.
constexpr int kStreamMs = 30000;
// Beyond the request's own time-outs: a loaded machine's late timers and the
// line time of the strays under way.
constexpr int kMarginMs = 5000;

class StrayStream : public NetworkLine, public ::testing::WithParamInterface<TStrayStreamCase> {
protected:
    void SetUp() override
    {
        UseP350ThenKR610Engines();
        p350 = std::dynamic_pointer_cast<sim::MakerDevice>(hart->AddDevice(sim::DeviceKind::P350, 0));
        kr610 = std::dynamic_pointer_cast<sim::MakerDevice>(hart->AddDevice(sim::DeviceKind::KR610, 1));
        ASSERT_NO_FATAL_FAILURE(StartLine());
        engine.SetWaitTimeout(kWaitTimeoutMs);
        engine.SetGapTime(kGapMs);
        ASSERT_TRUE(DetectAndWait(1));
        ASSERT_EQ(net.DeviceCount(), 2);
        net.OnDeviceFrameError = [this](TObject*, THART_Generic* e, TSystemStatus) {
            if (e == net.GetDevice(0))
                blamed << e->HARTErrorStr() + QStringLiteral(" / ") + e->LastFrameErrorStr();
        };
        line->ClearRecords();
        log.Clear_Log();
    }
    // The KR610's replies to command 1 in place of the P350's, at the case's pace.
    void StartStream()
    {
        sim::FaultSettings f;
        f.pace = true;
        f.stray = GetParam().Fault(0, 1, 1, kStreamMs);
        line->SetFaults(f);
        RecordLooks();
    }
    // Where the strays leave the line quiet for the grant time between them, no
    // frame goes into one the program could see (on a line without a gap the
    // longest wait ends it).
    void ExpectNoFrameIntoStrays() const
    {
        const TAfterStrays a = RequestsAfterStrays();
        std::cout << "[ stream ]   requests after a stray (line records): " << a.requests << ", inside it " << a.inside
                  << ", within the grant time behind it " << a.inGrant << ", the others " << a.leastMs << " to " << a.mostMs
                  << " ms after its last byte; frames written into a stray the program could see: " << SentIntoStrays()
                  << std::endl;
        if (GetParam().LeavesGaps()) {
            EXPECT_EQ(SentIntoStrays(), 0) << LineTrace();
        }
    }
    // Of the requests that got strays (each sending counted: the first and its
    // retry): how many, the longest one sending waited before the next went,
    // and the longest a request waited from its first sending to the next
    // other request (the next device's or address's).
    struct TWaited {
        int requests = 0;
        double longestMs = 0;
        double longestRequestMs = 0;
    };
    TWaited WaitedUnderStrays() const
    {
        const auto requests = line->Requests();
        std::vector<bool> hadStrays(requests.size(), false);
        for (const sim::LineRecord& r : line->Replies())
            if (r.stray && r.answers >= 0 && size_t(r.answers) < requests.size())
                hadStrays[size_t(r.answers)] = true;
        TWaited w;
        size_t first = 0; // the first sending of the request at i
        for (size_t i = 0; i + 1 < requests.size(); ++i) {
            if (i > 0 && requests[i].bytes != requests[i - 1].bytes)
                first = i;
            if (!hadStrays[i])
                continue;
            ++w.requests;
            const auto ms = [](sim::Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); };
            w.longestMs = std::max(w.longestMs, ms(requests[i + 1].time - requests[i].time));
            if (requests[i + 1].bytes != requests[i].bytes)
                w.longestRequestMs = std::max(w.longestRequestMs, ms(requests[i + 1].time - requests[first].time));
        }
        return w;
    }
    // What the request's own time-out and its one retry allow, the longest
    // its sendings wait for gaps in the line, and the margin.
    double BoundMs(int requestBytes) const
    {
        return TComEngine::SerialAnswerTimeout(requestBytes, kWaitTimeoutMs, 0)
            + TComEngine::SerialAnswerTimeout(requestBytes, kWaitTimeoutMs, 1) + engine.MostGapWaitInterval() + kMarginMs;
    }
    // A row of its own for a few strays of each request, one for the rest.
    QStringList StrayRows() const
    {
        return LogRows(QStringLiteral("WARNING")).filter(QRegularExpression(QStringLiteral("^Reply of .* is not the answer awaited")));
    }
    QStringList SummaryRows() const
    {
        return LogRows(QStringLiteral("WARNING")).filter(QStringLiteral("more replies that were not the answer awaited"));
    }
    // Answers that held no frame of the asked device.
    QStringList NoReplyRows() const
    {
        return LogRows(QStringLiteral("WARNING")).filter(QRegularExpression(QStringLiteral("^No reply of .* not taken as its answer")));
    }
    // Nothing read out of bytes that are no reply of the asked device: no
    // response code, no frame error of its.
    void ExpectNothingTakenFromTheBytes() const
    {
        for (const QString& tag : { QStringLiteral("SYS"), QStringLiteral("FERR") })
            for (const QString& row : LogRows(tag)) {
                EXPECT_FALSE(row.contains(QStringLiteral("Response Err.Code:"))) << row.toStdString();
                EXPECT_FALSE(row.contains(QStringLiteral("Communication error!"))) << row.toStdString();
                EXPECT_FALSE(row.contains(QStringLiteral("FRAMEERROR"))) << row.toStdString();
            }
    }
    // What was dropped is said: each stray in a row of its own or counted in
    // one for the rest; bytes without a frame of the device in a few rows.
    void ExpectDroppedAndSaid(int requests) const
    {
        if (GetParam().ReachTheEngine()) {
            EXPECT_GT(net.StrayRepliesDropped(), 0);
            EXPECT_EQ(StraysSaid(), net.StrayRepliesDropped());
        } else if (GetParam().form == sim::StrayForm::Preambles || GetParam().Frames()) {
            // More preambles than a reply sends begin no reply, damaged frames
            // back to back end no answer: the transport says them when the
            // request's time runs out.
            EXPECT_GT(LogRows(QStringLiteral("WARNING")).filter(QStringLiteral("Undefined Receive activity! Received")).size(), 0);
        } else if (GetParam().periodMs > GetParam().length * 11000 / 1200 + kGapMs) {
            // Bytes that end by a gap are an answer that holds no reply.
            EXPECT_GT(net.NoReplyAnswersDropped(), 0);
            EXPECT_GT(NoReplyRows().size(), 0);
        }
        EXPECT_LE(StrayRows().size() + NoReplyRows().size(), 3 * requests) << "a few rows for each request, however many strays";
    }
    // Every stray dropped is said: in a row of its own or counted in one for the rest.
    int64_t StraysSaid() const
    {
        int64_t n = StrayRows().size();
        for (const QString& row : SummaryRows())
            n += row.section(QLatin1Char(' '), 0, 0).toLongLong();
        return n;
    }
    std::shared_ptr<sim::MakerDevice> p350, kr610;
    QStringList blamed;
};

} // namespace

// Detection: the P350's address is asked, sent again once and then passed as
// not answering; the KR610's address is asked next.
TEST_P(StrayStream, HoldsADetectionRequestNoLongerThanItsOwnTimeOuts)
{
    StartStream();
    QElapsedTimer took;
    took.start();
    const int before = detectEnds;
    ASSERT_EQ(net.Detect(1), nsr_Started);
    const bool ended = RunUntil([&] { return detectEnds > before; }, 3 * kStreamMs);
    const TWaited w = WaitedUnderStrays();
    std::cout << "[ stream ] detection, " << GetParam().name << ": " << w.requests << " sendings under strays, longest waited "
              << w.longestMs << " ms, longest request " << w.longestRequestMs << " ms; detection " << took.elapsed() << " ms; strays " << line->Tally().strays << ", dropped "
              << net.StrayRepliesDropped() << ", rows " << StrayRows().size() << "; " << SeenCommands().join(QLatin1Char(' ')).toStdString()
              << "; " << detectErrors.join(QLatin1Char('|')).toStdString() << std::endl;
    // The node log's rows of the asked address, as the user reads them.
    int shown = 0;
    for (const TLogRow& r : log.ComRows())
        if (r.Tag != QLatin1String("STX") && r.Tag != QLatin1String("ACK") && shown++ < 8)
            std::cout << "[ stream ]   " << r.Tag.toStdString() << ": " << r.Message.left(140).toStdString() << std::endl;
    ASSERT_TRUE(ended) << LineTrace();
    const QStringList seen = SeenCommands();
    EXPECT_EQ(seen.mid(0, 3), (QStringList {"0:0", "0:0", "1:0"})) << "the P350's address asked and sent again once, then the next\n"
                                                                      << LineTrace();
    EXPECT_EQ(w.requests, 2) << LineTrace();
    EXPECT_LE(w.longestRequestMs, BoundMs(int(line->Requests().front().bytes.size()))) << LineTrace();
    EXPECT_EQ(detectErrors, QStringList {QStringLiteral("No answer")}) << "the asked address did not answer";
    EXPECT_EQ(net.DeviceCount(), 1) << "the KR610, found behind it";
    ExpectDroppedAndSaid(w.requests);
    ExpectNothingTakenFromTheBytes();
    ExpectNoFrameIntoStrays();
}

// Polling: every P350 request is given up after its retry and the KR610 is
// polled between; the P350 is never blamed for the KR610's frames; Stop ends
// polling within a request's own time-outs.
TEST_P(StrayStream, HoldsAPollingRequestNoLongerThanItsOwnTimeOutsAndStopEndsPromptly)
{
    net.ShowDeviceMeroAblak(0, 0, 0);
    net.ShowDeviceMeroAblak(1, 0, 0);
    int ends = 0;
    std::vector<std::pair<int, int>> states;
    net.OnPollingDeviceProgress = [&](TObject*, int dev, int, int state) { states.emplace_back(dev, state); };
    net.OnPollingDeviceEnd = [&](TObject*) { ++ends; };
    ASSERT_TRUE(net.DevicesPollingOn_ATMeasWindowMode());
    const auto krPasses = [&] { return std::count(states.begin(), states.end(), std::pair<int, int>(1, 12)); };
    ASSERT_TRUE(RunUntil([&] { return krPasses() >= 1; }, 30000));
    StartStream();
    const long before = krPasses();
    // Two passes of the KR610 with the P350's requests between them given up.
    QElapsedTimer passes;
    passes.start();
    const bool served = RunUntil([&] { return krPasses() >= before + 2; }, 3 * kStreamMs);
    std::cout << "[ stream ] polling, " << GetParam().name << ": two KR610 passes after " << passes.elapsed() << " ms, longest waited "
              << WaitedUnderStrays().longestMs << " ms" << std::endl;
    ASSERT_TRUE(served) << LineTrace();
    // Stop while a P350 request is held by strays.
    const uint32_t p350Id = p350->DeviceId();
    ASSERT_TRUE(RunUntil([&] {
        const auto requests = line->Requests();
        if (requests.empty() || ParseRequest(requests.back().bytes).deviceId != p350Id)
            return false;
        for (const sim::LineRecord& r : line->Replies())
            if (r.stray && r.answers == int(requests.size()) - 1)
                return true;
        return false;
    }, 3 * kStreamMs));
    QElapsedTimer stop;
    stop.start();
    net.DevicesPollingStop();
    ASSERT_TRUE(RunUntil([&] { return ends == 1; }, 2 * kStreamMs));
    const qint64 stopMs = stop.elapsed();
    ASSERT_TRUE(RunUntil([&] { return !net.ActivityInProgress(); }, 20000));
    const TWaited w = WaitedUnderStrays();
    std::cout << "[ stream ] polling, " << GetParam().name << ": " << w.requests << " sendings under strays, longest waited "
              << w.longestMs << " ms, longest request " << w.longestRequestMs << " ms; Stop to end " << stopMs << " ms; strays " << line->Tally().strays << ", dropped "
              << net.StrayRepliesDropped() << ", rows " << StrayRows().size() << ", blamed " << blamed.size() << std::endl;
    ASSERT_GE(w.requests, 2);
    EXPECT_LE(w.longestRequestMs, BoundMs(int(line->Requests().back().bytes.size()))) << LineTrace();
    EXPECT_LE(double(stopMs), BoundMs(int(line->Requests().back().bytes.size())));
    EXPECT_EQ(LogRows(QStringLiteral("SYS")).filter(QStringLiteral("End polling by User.")).size(), 1);
    EXPECT_TRUE(blamed.isEmpty()) << blamed.join(QStringLiteral(" | ")).toStdString();
    EXPECT_EQ(net.GetDevice(0)->WrongCRCErrorRxCount(), 0) << "no answer of the P350 was damaged: none came";
    EXPECT_GT(net.GetDevice(0)->LostRxCount(), 0) << "its requests went unanswered";
    if (GetParam().ReachTheEngine()) {
        EXPECT_GT(net.GetDevice(0)->StrayRxCount(), 0);
    }
    EXPECT_EQ(net.GetDevice(1)->LostRxCount(), 0) << "the KR610 answered every request";
    // The KR610's requests meet at most the strays still on the line when they go.
    ExpectDroppedAndSaid(int(w.requests + krPasses()));
    ExpectNothingTakenFromTheBytes();
    ExpectNoFrameIntoStrays();
}

INSTANTIATE_TEST_SUITE_P(Streams, StrayStream, ::testing::ValuesIn(kStrayStreams),
                         [](const auto& info) { return std::string(info.param.name); });

// The asked device's own whole reply to another command (13) in place of its
// answer: no answer of this request, never read as one.
const TStrayStreamCase kOwnAddressStreams[] = {
    { "OwnReplyToAnotherCommandEvery900ms", 900, 900, 0, false, sim::StrayForm::Frame, 13, 0 },
};
INSTANTIATE_TEST_SUITE_P(OwnAddress, StrayStream, ::testing::ValuesIn(kOwnAddressStreams),
                         [](const auto& info) { return std::string(info.param.name); });

namespace {

// The asked device's own reply right behind the first stray, and strays every
// 900 ms after it (the simulator's stray=0:1:900:beside): the reply is taken
// as soon as it is whole, and the next request goes in the next gap of the
// line, never in the middle of a stray.
class StraysBehindAGoodReply : public StrayStream {};

double Ms(sim::Clock::duration d)
{
    return std::chrono::duration<double, std::milli>(d).count();
}

} // namespace

TEST_F(StraysBehindAGoodReply, TheReplyIsTakenWhenWholeAndTheNextRequestGoesInAGap)
{
    RecordLooks();
    net.ShowDeviceMeroAblak(0, 0, 0);
    net.ShowDeviceMeroAblak(1, 0, 0);
    ASSERT_TRUE(net.DevicesPollingOn_ATMeasWindowMode());
    sim::FaultSettings f;
    f.pace = true;
    f.stray = { 0, 1, 1, 900, 900, 0, 0, true, false };
    line->SetFaults(f);
    const uint32_t p350Id = p350->DeviceId();
    // Enough of the P350's good replies to judge.
    const auto goodReplies = [&] {
        const auto requests = line->Requests();
        int n = 0;
        for (const sim::LineRecord& r : line->Replies())
            n += !r.stray && r.answers >= 0 && size_t(r.answers) + 1 < requests.size()
                && ParseRequest(requests[size_t(r.answers)].bytes).deviceId == p350Id;
        return n;
    };
    ASSERT_TRUE(RunUntil([&] { return goodReplies() >= 8; }, 120000)) << LineTrace();
    net.DevicesPollingStop();
    ASSERT_TRUE(RunUntil([&] { return !net.ActivityInProgress(); }, 20000));
    const auto requests = line->Requests();
    const auto replies = line->Replies();
    std::vector<double> after;
    for (const sim::LineRecord& r : replies)
        if (!r.stray && r.answers >= 0 && size_t(r.answers) + 1 < requests.size()
            && ParseRequest(requests[size_t(r.answers)].bytes).deviceId == p350Id)
            after.push_back(Ms(requests[size_t(r.answers) + 1].time - r.end));
    ASSERT_GE(after.size(), 8u);
    std::vector<double> sorted = after;
    std::sort(sorted.begin(), sorted.end());
    std::cout << "[ beside ] next request after the P350's good reply (ms): median " << sorted[sorted.size() / 2] << ", max "
              << sorted.back() << ", all";
    for (double ms : after)
        std::cout << ' ' << ms;
    std::cout << std::endl;
    // Each reply was taken as soon as it was whole: the answer the program
    // took ends with the reply, without the stray that came right behind it
    // (one that waited for the line to fall quiet would hold it).
    int taken = 0;
    for (const TLogRow& r : log.ComRows())
        if (const qsizetype at = r.Message.indexOf(QLatin1String("a1 20 20 00 8d")); r.Tag == QLatin1String("ACK") && at >= 0) {
            ++taken;
            EXPECT_FALSE(r.Message.mid(at).contains(QLatin1String("b1 20 50 01 01"))) << r.Message.toStdString();
        }
    EXPECT_GE(taken, 4);
    // The grant time behind the reply, or a stray's rest and the grant behind
    // it: about 300 ms here. However late a loaded machine's timers, no
    // request is held longer than the longest wait for a gap.
    EXPECT_LT(sorted.back(), engine.MostGapWaitInterval() + 2000.0) << LineTrace();
    // No frame went once the program could see a stray under way (its first
    // byte on the line before the program last looked): not before the stray
    // had ended and the grant time had passed behind it.
    const TAfterStrays stats = RequestsAfterStrays();
    std::cout << "[ beside ] frames written " << looks.size() << ", into a stray the program could see or its grant time: "
              << SentIntoStrays() << "; requests after a stray (line records): " << stats.requests << ", inside it "
              << stats.inside << ", within the grant time behind it " << stats.inGrant << ", the others " << stats.leastMs
              << " to " << stats.mostMs << " ms after its last byte" << std::endl;
    EXPECT_EQ(SentIntoStrays(), 0) << LineTrace();
    EXPECT_TRUE(blamed.isEmpty()) << blamed.join(QStringLiteral(" | ")).toStdString();
}

namespace {

// Bytes that are no frame (random, preambles) or another device's damaged
// frame right before each of the P350's own replies (one for each of its
// requests, never on a clock of its own that could meet the KR610's
// exchanges): the reply behind them is its answer, taken and never blamed on
// it; the KR610 is polled between.
class NoiseBesideAGoodReply : public StrayStream {};

} // namespace

TEST_P(NoiseBesideAGoodReply, TheReplyBehindIsTakenAndNobodyBlamed)
{
    ASSERT_NO_FATAL_FAILURE(StartPollingBoth());
    sim::FaultSettings f;
    f.pace = true;
    f.stray = GetParam().Fault(0, 1, 1, 1);
    f.stray.beside = true;
    line->SetFaults(f);
    ASSERT_TRUE(RunUntil([&] { return Passes(1) >= 3 && Passes(0) >= 3; }, 120000)) << LineTrace();
    net.DevicesPollingStop();
    ASSERT_TRUE(RunUntil([&] { return !net.ActivityInProgress(); }, 20000));
    std::cout << "[ beside ] " << GetParam().name << ": strays " << line->Tally().strays << ", P350 lost "
              << net.GetDevice(0)->LostRxCount() << ", crc " << net.GetDevice(0)->WrongCRCErrorRxCount() << std::endl;
    EXPECT_GT(line->Tally().strays, 0);
    EXPECT_TRUE(blamed.isEmpty()) << blamed.join(QStringLiteral(" | ")).toStdString() << "\n" << LineTrace();
    EXPECT_EQ(net.GetDevice(0)->WrongCRCErrorRxCount(), 0) << "the P350's replies came whole\n" << LineTrace();
    EXPECT_EQ(net.GetDevice(0)->LostRxCount(), 0) << "every P350 reply came behind the noise\n" << LineTrace();
    EXPECT_EQ(net.GetDevice(1)->LostRxCount(), 0);
    ExpectNothingTakenFromTheBytes();
}

const TStrayStreamCase kBesideForms[] = {
    { "RandomBytes", 900, 900, 24, false, sim::StrayForm::Random },
    // With the reply's own, no more preambles than a device sends: a late line
    // still shows a reply under way at the time-out (a longer run is none).
    { "Preambles", 900, 900, 12, false, sim::StrayForm::Preambles },
    { "DamagedCheck", 900, 900, 0, false, sim::StrayForm::BadCheck },
};
INSTANTIATE_TEST_SUITE_P(Forms, NoiseBesideAGoodReply, ::testing::ValuesIn(kBesideForms),
                         [](const auto& info) { return std::string(info.param.name); });

namespace {

// The asked device's own reply with a damaged check byte, on the line with
// the KR610: its frame error, sent again and then answered, in detection and
// in polling; the other device is not touched by it.
class AskedDevicesDamagedReply : public StrayStream {};

} // namespace

TEST_F(AskedDevicesDamagedReply, DetectionSendsAgainAndFindsBoth)
{
    sim::FaultSettings f;
    f.pace = true;
    f.badCheckCount = 1;
    line->SetFaults(f);
    const int before = detectEnds;
    ASSERT_EQ(net.Detect(1), nsr_Started);
    ASSERT_TRUE(RunUntil([&] { return detectEnds > before; }, 60000)) << LineTrace();
    EXPECT_EQ(SeenCommands().mid(0, 2), (QStringList { "0:0", "0:0" })) << LineTrace();
    EXPECT_EQ(net.DeviceCount(), 2);
    EXPECT_TRUE(detectErrors.isEmpty()) << detectErrors.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(LogRows(QStringLiteral("FERR")).contains(QStringLiteral("HART: CRC"))) << LineTrace();
}

// Each is asked for again once the line has been quiet for the grant time
// behind it, not after the gap (set far longer here than the test allows).
TEST_F(AskedDevicesDamagedReply, PollingSendsAgainAndLosesNothing)
{
    constexpr int kLongGapMs = 4000;
    engine.SetGapTime(kLongGapMs);
    ASSERT_NO_FATAL_FAILURE(StartPollingBoth());
    ASSERT_TRUE(RunUntil([&] { return Passes(0) >= 1 && Passes(1) >= 1; }, 60000));
    const int64_t crcBefore = net.GetDevice(0)->WrongCRCErrorRxCount() + net.GetDevice(1)->WrongCRCErrorRxCount();
    const size_t firstReply = line->Replies().size();
    sim::FaultSettings f;
    f.pace = true;
    f.badCheckCount = 3;
    line->SetFaults(f);
    ASSERT_TRUE(RunUntil([&] { return line->Faults().badCheckCount == 0; }, 60000)) << LineTrace();
    const long p0 = Passes(0), p1 = Passes(1);
    ASSERT_TRUE(RunUntil([&] { return Passes(0) >= p0 + 2 && Passes(1) >= p1 + 2; }, 60000)) << LineTrace();
    net.DevicesPollingStop();
    ASSERT_TRUE(RunUntil([&] { return !net.ActivityInProgress(); }, 20000));
    EXPECT_EQ(net.GetDevice(0)->WrongCRCErrorRxCount() + net.GetDevice(1)->WrongCRCErrorRxCount() - crcBefore, 3)
        << "each damaged reply is its device's frame error\n" << LineTrace();
    EXPECT_EQ(net.GetDevice(0)->LostRxCount(), 0) << "each sent again and answered\n" << LineTrace();
    EXPECT_EQ(net.GetDevice(1)->LostRxCount(), 0) << LineTrace();
    EXPECT_EQ(net.StrayRepliesDropped(), 0) << "no damaged reply of the asked device taken for another's";
    // When each went again, behind the damaged reply's last byte.
    const std::vector<sim::LineRecord> requests = line->Requests();
    const std::vector<sim::LineRecord> replies = line->Replies();
    std::vector<double> resendMs;
    for (size_t i = firstReply; i < replies.size(); ++i) {
        const sim::LineRecord& r = replies[i];
        uint8_t x = 0;
        for (size_t k = size_t(std::find_if(r.bytes.begin(), r.bytes.end(), [](uint8_t b) { return b != 0xFF; }) - r.bytes.begin());
             k < r.bytes.size(); ++k)
            x ^= r.bytes[k];
        if (x == 0 || r.answers < 0 || size_t(r.answers) + 1 >= requests.size())
            continue;
        EXPECT_EQ(requests[size_t(r.answers) + 1].bytes, requests[size_t(r.answers)].bytes) << "the same request again";
        resendMs.push_back(Ms(requests[size_t(r.answers) + 1].time - r.end));
    }
    std::cout << "[ damaged ] sent again after the damaged reply's last byte (ms):";
    for (double ms : resendMs)
        std::cout << ' ' << ms;
    std::cout << " (grant " << engine.GrantInterval() << " ms, gap " << kLongGapMs << " ms)" << std::endl;
    ASSERT_EQ(resendMs.size(), 3u) << LineTrace();
    for (double ms : resendMs) {
        EXPECT_GE(ms, engine.GrantInterval() - 1.0);
        // The grant time and a loaded machine's late timers: far below the gap.
        EXPECT_LT(ms, kLongGapMs / 2.0) << LineTrace();
    }
}
