// Where the serial transport may end an answer early: only at a complete, good
// reply to the request it sent.
#include "comm/HARTAnswerEnd.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// Preambles, then the frame with its XOR check byte appended.
Bytes Frame(int preambles, Bytes frame)
{
    uint8_t check = 0;
    for (uint8_t b : frame)
        check ^= b;
    frame.push_back(check);
    Bytes out(size_t(preambles), 0xFF);
    for (uint8_t b : frame)
        out.push_back(b);
    return out;
}

Bytes Cat(Bytes a, const Bytes& b)
{
    for (uint8_t x : b)
        a.push_back(x);
    return a;
}

Bytes Cut(Bytes a, size_t n)
{
    a.resize(a.size() - n);
    return a;
}

// Command 0 to polling address 1, and command 1 to a long address, as primary master.
const Bytes kShortRequest = Frame(5, { 0x02, 0x81, 0x00, 0x00 });
const Bytes kLongRequest = Frame(5, { 0x82, 0xA6, 0x0A, 0x01, 0x02, 0x03, 0x01, 0x00 });
// Their replies: response code, device status and data.
const Bytes kShortReply = Frame(5, { 0x06, 0x81, 0x00, 0x05, 0x00, 0x00, 0xFE, 0x26, 0x0A });
const Bytes kLongReply = Frame(5, { 0x86, 0xA6, 0x0A, 0x01, 0x02, 0x03, 0x01, 0x07, 0x00, 0x00, 0x27, 0x41, 0x20, 0x00, 0x00 });

struct ScanCase {
    std::string name;
    Bytes request;
    Bytes received;
    bool complete;
    int need;
    bool exact;
    bool damaged = false;
};

class HARTAnswerEndScan : public ::testing::TestWithParam<ScanCase> {};

TEST_P(HARTAnswerEndScan, Case)
{
    const ScanCase& c = GetParam();
    THARTAnswerEnd end;
    ASSERT_TRUE(end.SetRequest(c.request.data(), int(c.request.size())));
    const THARTAnswerEnd::TScan scan = end.Scan(c.received.data(), int(c.received.size()));
    EXPECT_EQ(scan.Complete, c.complete);
    EXPECT_EQ(scan.Need, c.need);
    EXPECT_EQ(scan.Exact, c.exact);
    EXPECT_EQ(scan.Damaged, c.damaged);
}

Bytes WithMasterAndBurstBits(Bytes reply)
{
    reply[6] ^= 0xC0; // address byte behind 5 preambles and the delimiter
    reply.back() ^= 0xC0;
    return reply;
}

Bytes WithCommand(Bytes reply, uint8_t cmd)
{
    reply.back() ^= reply[7] ^ cmd;
    reply[7] = cmd;
    return reply;
}

Bytes WithBadCheck(Bytes reply, uint8_t x = 0x5A)
{
    reply.back() ^= x;
    return reply;
}

// Bytes seen in front of a P350's reply on a field line: eleven preambles, then
// no frame.
const Bytes kJunk { 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x51, 0x41, 0x85, 0x0E, 0x4E, 0x4E,
                    0x00, 0x00, 0x00, 0x01, 0x41, 0xD4, 0x48, 0x00, 0x00, 0x00, 0x00, 0xFA, 0xC1, 0xE8, 0xA3, 0x52 };

INSTANTIATE_TEST_SUITE_P(
    Replies, HARTAnswerEndScan,
    ::testing::Values(
        ScanCase { "ShortReplyComplete", kShortRequest, kShortReply, true, 0, false },
        ScanCase { "LongReplyComplete", kLongRequest, kLongReply, true, 0, false },
        ScanCase { "MasterAndBurstBitsDoNotMatter", kShortRequest, WithMasterAndBurstBits(kShortReply), true, 0, false },
        ScanCase { "TwoPreamblesAreEnough", kShortRequest, Bytes(kShortReply.begin() + 3, kShortReply.end()), true, 0, false },
        ScanCase { "EchoedRequestBeforeTheReply", kShortRequest, Cat(kShortRequest, kShortReply), true, 0, false },
        ScanCase { "NoiseBeforeTheReply", kShortRequest, Cat({ 0x12, 0x34, 0xFF }, kShortReply), true, 0, false },
        // Found wherever it starts: behind junk that follows preambles, behind a damaged copy.
        ScanCase { "JunkBehindPreamblesBeforeTheReply", kLongRequest, Cat(kJunk, kLongReply), true, 0, false },
        ScanCase { "DamagedReplyBeforeAGoodOne", kLongRequest, Cat(WithBadCheck(kLongReply), kLongReply), true, 0, false },
        // Whole when whole: what follows is not waited for.
        ScanCase { "StrayByteBehindAGoodReply", kShortRequest, Cat(kShortReply, { 0x00 }), true, 0, false },
        // Under way: the rest is known exactly once the byte count is in.
        ScanCase { "LastByteMissing", kLongRequest, Cut(kLongReply, 1), false, 1, true },
        ScanCase { "DataMissing", kLongRequest, Cut(kLongReply, 6), false, 6, true },
        ScanCase { "HeaderNotYetIn", kLongRequest, Bytes(kLongReply.begin(), kLongReply.begin() + 9), false, 7, false },
        ScanCase { "OnlyPreamblesSoFar", kLongRequest, Bytes(1, 0xFF), false, 4 + 8 + 3, false },
        ScanCase { "ManyPreamblesSoFar", kShortRequest, Bytes(9, 0xFF), false, 4 + 3, false },
        // Silence decides these.
        ScanCase { "BadCheckByte", kShortRequest, Cat(Cut(kShortReply, 1), { uint8_t(kShortReply.back() ^ 0x5A) }), false, 0, false, true },
        // A damaged reply whose wrong check byte reads as a preamble starts nothing.
        ScanCase { "BadCheckByteThatIsFF", kShortRequest, WithBadCheck(kShortReply, uint8_t(kShortReply.back() ^ 0xFF)), false, 0, false, true },
        ScanCase { "DamagedReplyThenAnotherUnderWay", kLongRequest, Cat(WithBadCheck(kLongReply), Cut(kLongReply, 2)), false, 2, true, true },
        ScanCase { "ReplyOfAnotherDevice", kShortRequest, Frame(5, { 0x06, 0x82, 0x00, 0x02, 0x00, 0x00 }), false, 0, false },
        ScanCase { "ReplyToAnotherCommand", kShortRequest, WithCommand(kShortReply, 0x01), false, 0, false },
        ScanCase { "OnePreambleIsNoFrameStart", kShortRequest, Bytes(kShortReply.begin() + 4, kShortReply.end()), false, 0, false },
        ScanCase { "NoiseOnly", kShortRequest, Bytes { 0x12, 0x34, 0x56 }, false, 0, false },
        ScanCase { "LongReplyToAShortRequest", kShortRequest, kLongReply, false, 0, false }),
    [](const ::testing::TestParamInfo<ScanCase>& info) { return info.param.name; });

TEST(HARTAnswerEnd, BytesThatAreNoRequestEndNothingEarly)
{
    THARTAnswerEnd end;
    const Bytes notHart { 0x01, 0x02, 0x03 };
    EXPECT_FALSE(end.SetRequest(notHart.data(), int(notHart.size())));
    EXPECT_FALSE(end.Active());
    const THARTAnswerEnd::TScan scan = end.Scan(kShortReply.data(), int(kShortReply.size()));
    EXPECT_FALSE(scan.Complete);
    EXPECT_EQ(scan.Need, 0);

    // A reply frame is no request either, nor is a request cut inside its header.
    EXPECT_FALSE(end.SetRequest(kShortReply.data(), int(kShortReply.size())));
    EXPECT_FALSE(end.SetRequest(kLongRequest.data(), 8));
    ASSERT_TRUE(end.SetRequest(kLongRequest.data(), int(kLongRequest.size())));
    end.Clear();
    EXPECT_FALSE(end.Scan(kLongReply.data(), int(kLongReply.size())).Complete);
}

} // namespace

// Whether the bytes may be the request's reply decides if its time-out may
// end the answer: noise and long preamble runs never hold a request.
struct UnderWayCase {
    std::string name;
    Bytes received;
    bool underWay;
};

class HARTAnswerEndUnderWay : public ::testing::TestWithParam<UnderWayCase> {};

TEST_P(HARTAnswerEndUnderWay, Case)
{
    const UnderWayCase& c = GetParam();
    THARTAnswerEnd end;
    ASSERT_TRUE(end.SetRequest(kLongRequest.data(), int(kLongRequest.size())));
    EXPECT_EQ(end.MayHoldOrBeginReply(c.received.data(), int(c.received.size())), c.underWay);
}

INSTANTIATE_TEST_SUITE_P(
    Bytes, HARTAnswerEndUnderWay,
    ::testing::Values(UnderWayCase { "FivePreambles", Bytes(5, 0xFF), true },
                      UnderWayCase { "TwentyPreambles", Bytes(20, 0xFF), true },
                      UnderWayCase { "APreambleStream", Bytes(21, 0xFF), false },
                      UnderWayCase { "HeaderNotAllIn", Bytes(kLongReply.begin(), kLongReply.begin() + 9), true },
                      UnderWayCase { "ItsDataStillDue", Cut(kLongReply, 3), true },
                      UnderWayCase { "WholeReply", kLongReply, true },
                      UnderWayCase { "WholeButDamaged", Cat(Cut(kLongReply, 1), { uint8_t(kLongReply.back() ^ 0x5A) }), true },
                      UnderWayCase { "AnotherCommandsReplyUnderWay", Cut(WithCommand(kLongReply, 0x02), 3), false },
                      UnderWayCase { "Noise", Bytes { 0x12, 0x86, 0x41, 0x00 }, false },
                      UnderWayCase { "NoiseEndingInTwoPreambles", Bytes { 0x12, 0x86, 0xFF, 0xFF }, true }),
    [](const ::testing::TestParamInfo<UnderWayCase>& info) { return info.param.name; });

// A request waits for a frame under way on the line to end, whoever's it is.
TEST(HARTAnswerEnd, FrameRestOnLineCountsWhatIsStillDue)
{
    EXPECT_EQ(THARTAnswerEnd::FrameRestOnLine(kLongReply.data(), int(kLongReply.size())), 0);
    EXPECT_EQ(THARTAnswerEnd::FrameRestOnLine(kLongReply.data(), int(kLongReply.size()) - 4), 4);
    EXPECT_EQ(THARTAnswerEnd::FrameRestOnLine(kShortRequest.data(), 7), 4 + 3 - 2) << "header not all in";
    const Bytes two = Cat(kShortReply, Cut(kLongReply, 2));
    EXPECT_EQ(THARTAnswerEnd::FrameRestOnLine(two.data(), int(two.size())), 2) << "the second frame";
    const Bytes noise { 0x12, 0x34, 0x56, 0xFF };
    EXPECT_EQ(THARTAnswerEnd::FrameRestOnLine(noise.data(), int(noise.size())), 0);
    const Bytes junkThenReply = Cat(kJunk, kLongReply);
    EXPECT_EQ(THARTAnswerEnd::FrameRestOnLine(junkThenReply.data(), int(junkThenReply.size())), 0)
        << "the junk's false byte count does not hide the whole reply behind it";
    const Bytes junkThenCut = Cat(kJunk, Cut(kLongReply, 5));
    EXPECT_EQ(THARTAnswerEnd::FrameRestOnLine(junkThenCut.data(), int(junkThenCut.size())), 5);
    const Bytes damagedThenCut = Cat(WithBadCheck(kLongReply), Cut(kLongReply, 3));
    EXPECT_EQ(THARTAnswerEnd::FrameRestOnLine(damagedThenCut.data(), int(damagedThenCut.size())), 3);
    const Bytes stray = Cat(kShortReply, { 0x00 });
    THARTAnswerEnd end;
    ASSERT_TRUE(end.SetRequest(kShortRequest.data(), int(kShortRequest.size())));
    const THARTAnswerEnd::TScan scan = end.Scan(stray.data(), int(stray.size()));
    EXPECT_TRUE(scan.Complete);
    EXPECT_EQ(scan.End, int(kShortReply.size())) << "the reply ends before the stray byte";
    THARTAnswerEnd longEnd;
    ASSERT_TRUE(longEnd.SetRequest(kLongRequest.data(), int(kLongRequest.size())));
    const Bytes behindDamaged = Cat(Cat(WithBadCheck(kLongReply), kLongReply), { 0x00 });
    const THARTAnswerEnd::TScan good = longEnd.Scan(behindDamaged.data(), int(behindDamaged.size()));
    EXPECT_TRUE(good.Complete);
    EXPECT_EQ(good.End, int(2 * kLongReply.size())) << "the good reply behind the damaged one";
}
