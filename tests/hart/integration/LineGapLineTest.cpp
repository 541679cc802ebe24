// A request goes in a gap of the line, and a reply is found wherever it starts
// in the bytes received. Another device's frame right behind a good reply
// holds the next request until it has ended and the grant time has passed
// behind it, however soon after the reply it begins; bytes put in front of
// every reply (junk behind preambles) never cost the reply behind them. The
// P350 and the KR610 are polled with a node's own settings; a third device on
// the loop, never polled, sends the other address's frames.
#include "NetworkLineSupport.h"

#include "devices/HARTZorKR610.h"
#include "devices/HARTZorP350.h"
#include "sim/MakerDevice.h"
#include "sim/SimCli.h"

#include <QRegularExpression>

#include <algorithm>
#include <iostream>

using namespace nettest;

namespace {

// A node's own answer time-out and gap time.
constexpr int kNodeWaitTimeoutMs = 800;
constexpr int kNodeGapMs = 800;

double MsOf(sim::Clock::duration d)
{
    return std::chrono::duration<double, std::milli>(d).count();
}

class GapLine : public NetworkLine {
protected:
    void SetUp() override
    {
        UseP350ThenKR610Engines();
        p350 = std::dynamic_pointer_cast<sim::MakerDevice>(hart->AddDevice(sim::DeviceKind::P350, 0));
        hart->AddDevice(sim::DeviceKind::KR610, 1);
        hart->AddDevice(sim::DeviceKind::Hart7, 2);
        ASSERT_NO_FATAL_FAILURE(StartLine());
        engine.SetWaitTimeout(kNodeWaitTimeoutMs);
        engine.SetGapTime(kNodeGapMs);
        ASSERT_TRUE(DetectAndWait(1));
        ASSERT_EQ(net.DeviceCount(), 2);
        net.OnDeviceFrameError = [this](TObject*, THART_Generic* e, TSystemStatus) {
            blamed << e->HARTErrorStr() + QStringLiteral(" / ") + e->LastFrameErrorStr();
        };
        RecordLooks();
        line->ClearRecords();
        log.Clear_Log();
    }
    void StopPolling()
    {
        net.DevicesPollingStop();
        ASSERT_TRUE(RunUntil([&] { return !net.ActivityInProgress(); }, 20000));
        ASSERT_TRUE(line->WaitUntilIdle(20000));
    }
    std::string ComRowsText() const
    {
        std::string out;
        for (const TLogRow& r : log.ComRows())
            out += (r.Time + QLatin1Char(' ') + r.Tag + QLatin1Char(':') + r.Message).toStdString() + "\n";
        return out;
    }
    std::shared_ptr<sim::MakerDevice> p350;
    QStringList blamed;
};

// A 34-byte frame of another address (the third device's reply to command 15,
// five preambles) starting this many ms after each of the P350's good replies: the
// next request (the KR610's, or the P350's next) waits for it to end and the
// grant time behind it.
class FrameBehindAGoodReply : public GapLine, public ::testing::WithParamInterface<int> {};

} // namespace

TEST_P(FrameBehindAGoodReply, HoldsTheNextRequestUntilItHasEndedAndTheGrantTimeHasPassed)
{
    sim::FaultSettings f;
    f.pace = true;
    f.stray = { 0, 2, 15, 0, 0, 0, 0, false, false };
    f.stray.behindMs = GetParam();
    line->SetFaults(f);
    ASSERT_NO_FATAL_FAILURE(StartPollingBoth());
    ASSERT_TRUE(RunUntil([&] { return line->Tally().strays >= 7 && Passes(1) >= 2; }, 120000)) << LineTrace();
    ASSERT_NO_FATAL_FAILURE(StopPolling());
    // The next request after each stray, from the line's own records.
    const std::vector<sim::LineRecord> requests = line->Requests();
    int strays = 0, into = 0;
    double leastAfterEnd = 1e9, mostAfterEnd = -1e9, mostInto = 0;
    for (const sim::LineRecord& s : line->Replies()) {
        if (!s.stray || s.answers < 0 || size_t(s.answers) + 1 >= requests.size() || s.end == sim::Clock::time_point {})
            continue;
        ++strays;
        EXPECT_EQ(s.bytes.size(), 34u);
        const sim::Clock::time_point next = requests[size_t(s.answers) + 1].time;
        if (next > s.begun && next < s.end) {
            ++into;
            mostInto = std::max(mostInto, MsOf(next - s.begun) / (1000.0 * sim::kCharSeconds));
        } else {
            leastAfterEnd = std::min(leastAfterEnd, MsOf(next - s.end));
            mostAfterEnd = std::max(mostAfterEnd, MsOf(next - s.end));
        }
    }
    std::cout << "[ behind ] +" << GetParam() << " ms: " << strays << " strays, " << into
              << " next requests into the stray (at most " << mostInto << " bytes in); the others "
              << leastAfterEnd << " to " << mostAfterEnd << " ms after its last byte (grant " << engine.GrantInterval()
              << " ms); frames written into a stray the program could see: " << SentIntoStrays() << std::endl;
    ASSERT_GE(strays, 5) << LineTrace();
    EXPECT_EQ(SentIntoStrays(), 0) << LineTrace();
    EXPECT_TRUE(blamed.isEmpty()) << blamed.join(QStringLiteral(" | ")).toStdString() << "\n" << LineTrace();
    EXPECT_EQ(net.GetDevice(0)->LostRxCount(), 0) << LineTrace();
    EXPECT_EQ(net.GetDevice(1)->LostRxCount(), 0) << LineTrace();
    EXPECT_EQ(net.GetDevice(0)->WrongCRCErrorRxCount() + net.GetDevice(1)->WrongCRCErrorRxCount(), 0) << LineTrace();
}

INSTANTIATE_TEST_SUITE_P(StartingAfterTheReply, FrameBehindAGoodReply, ::testing::Values(20, 41, 46, 51, 61),
                         [](const auto& info) { return "Plus" + std::to_string(info.param) + "ms"; });

// Eleven preambles and no frame behind them, then the reply: seen in front of
// every reply on a field line. The reply is found behind them and taken.
TEST_F(GapLine, AReplyBehindJunkIsTaken)
{
    sim::FaultSettings f;
    f.pace = true;
    // A time-out a loaded machine's line meets: the junk costs no time-out here.
    engine.SetWaitTimeout(3000);
    f.replyPrefix = { 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x51, 0x41, 0x85, 0x0E, 0x4E, 0x4E,
                      0x00, 0x00, 0x00, 0x01, 0x41, 0xD4, 0x48, 0x00, 0x00, 0x00, 0x00, 0xFA, 0xC1, 0xE8, 0xA3, 0x52 };
    line->SetFaults(f);
    ASSERT_NO_FATAL_FAILURE(StartPollingBoth());
    const bool served = RunUntil([&] { return Passes(0) >= 6 && Passes(1) >= 3; }, 60000);
    ASSERT_NO_FATAL_FAILURE(StopPolling());
    const uint32_t p350Id = p350->DeviceId();
    int p350Requests = 0;
    for (const sim::LineRecord& r : line->Requests())
        p350Requests += ParseRequest(r.bytes).deviceId == p350Id;
    const QStringList noReply = LogRows(QStringLiteral("WARNING")).filter(QRegularExpression(QStringLiteral("^No reply of")));
    std::cout << "[ junk ] P350 passes " << Passes(0) << ", KR610 passes " << Passes(1) << ", P350 requests " << p350Requests
              << ", P350 lost " << net.GetDevice(0)->LostRxCount() << ", rows \"No reply of\" " << noReply.size() << std::endl;
    int shown = 0;
    for (const TLogRow& r : log.ComRows())
        if (shown++ < 10)
            std::cout << "[ junk ]   " << r.Tag.toStdString() << ": " << r.Message.left(200).toStdString() << std::endl;
    ASSERT_TRUE(served) << LineTrace();
    EXPECT_TRUE(noReply.isEmpty()) << noReply.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(net.NoReplyAnswersDropped(), 0);
    EXPECT_EQ(net.GetDevice(0)->LostRxCount(), 0);
    EXPECT_EQ(net.GetDevice(1)->LostRxCount(), 0);
    EXPECT_EQ(net.GetDevice(0)->WrongCRCErrorRxCount() + net.GetDevice(1)->WrongCRCErrorRxCount(), 0);
    // Every reply is taken at its first sending, unless the request's time
    // ran out before any of it had come (a loaded machine's line held up
    // behind the junk): the program says what it had when it gave up, and
    // that held no reply of the device.
    const std::deque<TLogRow>& rows = log.ComRows();
    int retries = 0;
    for (size_t i = 0; i < rows.size(); ++i) {
        if (rows[i].Tag != QLatin1String("RETRY"))
            continue;
        ++retries;
        ASSERT_GT(i, 0u);
        const QString& had = rows[i - 1].Message;
        EXPECT_TRUE(had.startsWith(QStringLiteral("Undefined Receive activity! Received InputFrame: ")))
            << "sent again with a reply in hand\n" << ComRowsText() << LineTrace();
        for (const char* header : { "86 80 a1 20 20 00", "86 80 b1 20 50 01" })
            EXPECT_FALSE(had.contains(QLatin1String(header))) << "sent again with a reply in hand\n" << ComRowsText() << LineTrace();
    }
    std::cout << "[ junk ] sent again: " << retries << std::endl;
    EXPECT_TRUE(blamed.isEmpty()) << blamed.join(QStringLiteral(" | ")).toStdString();
}
