// The line's fault switches, two devices on one line, and a line that goes away.
#include "SimTestLink.h"

#include <algorithm>
#include <cerrno>
#include <functional>
#include <thread>

using namespace simtest;
using namespace std::chrono_literals;

namespace {

// Two devices of different revisions share the line at polling addresses 0 and 1. Most tests set a
// fault, talk to the first device and compare what the port read with the line's own records. The
// second device shows that others are left alone, or supplies the foreign replies.
class LineFaultTest : public LineFixture {
protected:
    void SetUp() override
    {
        first = hart->AddDevice(sim::DeviceKind::Hart5, 0);
        second = hart->AddDevice(sim::DeviceKind::Hart7, 1);
        first->SetLevel(3.0);
        second->SetLevel(3.0);
        StartLine();
    }
    Bytes Cmd1(const std::shared_ptr<sim::SimDevice>& d) { return Request(LongAddressOf(d), 1); }

    std::shared_ptr<sim::SimDevice> first;
    std::shared_ptr<sim::SimDevice> second;
};

// Replies carry the address they were asked by, with the primary master bit set, so polling
// address 1 comes back as 0x81.
TEST_F(LineFaultTest, TwoDevicesAnswerOnlyToTheirOwnAddresses)
{
    const Reply a = port->Transact(Request({0}, 0));
    const Reply b = port->Transact(Request({1}, 0));
    ASSERT_TRUE(a.found && b.found);
    EXPECT_EQ(a.address, Bytes{0x80});
    EXPECT_EQ(b.address, Bytes{0x81});
    EXPECT_EQ(a.data[4], 5);
    EXPECT_EQ(b.data[4], 7);
    EXPECT_FALSE(port->Transact(Request({2}, 0), kNoReplyMs).found);

    const Reply la = port->Transact(Cmd1(first));
    ASSERT_TRUE(la.found);
    Bytes expected = LongAddressOf(first);
    expected[0] |= 0x80;
    EXPECT_EQ(la.address, expected);
    Bytes other = LongAddressOf(second);
    // One flipped bit in the last byte gives a long address that no device on the line has.
    other[4] ^= 1;
    EXPECT_FALSE(port->Transact(Request(other, 1), kNoReplyMs).found);
    // Requests are recorded whether or not a device answers: three by polling address and two by
    // long address.
    EXPECT_EQ(line.Requests().size(), 5u);
}

// A pointer to the counter's member lets one test body serve each counted fault.
struct CountFault {
    const char* name;
    int sim::FaultSettings::*field;
};

class CountedFaultTest : public LineFaultTest, public ::testing::WithParamInterface<CountFault> {};

// With the counter at 2, replies 0 and 1 are faulty and reply 2 is good again.
TEST_P(CountedFaultTest, AppliesToTheNextRepliesOnly)
{
    sim::FaultSettings f;
    f.*(GetParam().field) = 2;
    line.SetFaults(f);
    const bool silent = GetParam().field == &sim::FaultSettings::silentCount;
    for (int i = 0; i < 3; ++i) {
        const bool faulty = i < 2;
        // Where silence is expected the wait is the short one; a reply that should come gets the
        // full time.
        const Reply r = port->Transact(Cmd1(first), silent && faulty ? kNoReplyMs : kReplyMs);
        if (GetParam().field == &sim::FaultSettings::silentCount) {
            EXPECT_EQ(r.found, !faulty) << i;
        } else {
            ASSERT_TRUE(r.found) << i;
            EXPECT_EQ(r.checkOk, !faulty) << i;
        }
    }
    // Each faulty reply uses up one count, and the counter stops at zero.
    EXPECT_EQ(line.Faults().*(GetParam().field), 0);
}

INSTANTIATE_TEST_SUITE_P(Faults, CountedFaultTest,
                         ::testing::Values(CountFault{"silent", &sim::FaultSettings::silentCount},
                                           CountFault{"badcheck", &sim::FaultSettings::badCheckCount},
                                           CountFault{"damage", &sim::FaultSettings::damageByteCount}),
                         [](const auto& info) { return std::string(info.param.name); });

// Faults chosen by command (and first data byte): only the replies to those
// requests are left out or damaged, every time, the others pass.
TEST_F(LineFaultTest, CommandFaultsHitOnlyTheChosenRequests)
{
    sim::FaultSettings f;
    // Each entry names the command, the first data byte it must have, with -1 for no condition,
    // and whether the reply is left out (true) or damaged (false).
    f.commandFaults = { { 1, -1, true }, { 3, -1, false }, { 33, 1, true } };
    line.SetFaults(f);
    // The second round shows that these faults are not used up as the counted ones are.
    for (int i = 0; i < 2; ++i) {
        EXPECT_FALSE(port->Transact(Cmd1(first), 200).found) << i;
        const Reply r3 = port->Transact(Request(LongAddressOf(first), 3), 500);
        ASSERT_TRUE(r3.found) << i;
        EXPECT_FALSE(r3.checkOk) << i;
        const Reply r2 = port->Transact(Request(LongAddressOf(first), 2), 500);
        ASSERT_TRUE(r2.found) << i;
        EXPECT_TRUE(r2.checkOk) << i;
    }
    // By the first data byte: command 33 for variable 1 is left out, for variable 0 answered.
    EXPECT_FALSE(port->Transact(Request(LongAddressOf(first), 33, { 1 }), 200).found);
    EXPECT_TRUE(port->Transact(Request(LongAddressOf(first), 33, { 0 }), 500).found);
    // The entries are still in place after they have been applied.
    EXPECT_EQ(line.Faults().commandFaults.size(), 3u);
}

// A held reply goes out just before the reply to the next request that is
// another one; the same request sent again does not release it. Each reply
// record names the request it answers.
TEST_F(LineFaultTest, HeldReplyComesAheadOfTheNextOtherRequestsReply)
{
    const Bytes read0 = Request(LongAddressOf(first), 33, {0});
    const Bytes read1 = Request(LongAddressOf(first), 33, {1});
    const Bytes otherDevice = Request(LongAddressOf(second), 33, {0});
    sim::FaultSettings f;
    // The reply is chosen by command 33, first data byte 0 and the first device's number.
    f.heldReply = {33, 0, first->DeviceId(), 1};
    line.SetFaults(f);
    EXPECT_FALSE(port->Transact(read0, kNoReplyMs).found) << "held";
    const Reply again = port->Transact(read0);
    ASSERT_TRUE(again.found) << "the request sent again is answered at once";
    EXPECT_EQ(again.data.at(0), 0);
    EXPECT_EQ(line.Tally().held, 1);
    // Written directly and not through Transact, because this one request brings two replies and
    // the bytes of both are needed.
    ASSERT_EQ(::write(port->Fd(), read1.data(), read1.size()), static_cast<ssize_t>(read1.size()));
    const Bytes both = port->ReadUntil(kReplyMs, [&](const Bytes& b) {
        const auto r = line.Replies();
        // The size test guards the two index accesses. The records give the number of bytes to
        // wait for, so reading does not stop after the first of the two frames.
        return r.size() == 3 && b.size() >= r[1].bytes.size() + r[2].bytes.size();
    });
    const Reply late = ParseReply(both);
    ASSERT_TRUE(late.found);
    EXPECT_EQ(late.data.at(0), 0) << "the held reply (variable 0) first";
    const std::vector<sim::LineRecord> replies = line.Replies();
    ASSERT_EQ(replies.size(), 3u);
    // The number is the index of the request answered. The replies go out in the order 1, 0, 2,
    // since request 0 had its reply held.
    EXPECT_EQ(replies[0].answers, 1) << "the request sent again";
    EXPECT_EQ(replies[1].answers, 0) << "the held one answers the first request";
    EXPECT_EQ(replies[2].answers, 2);
    EXPECT_LE(replies[1].time, replies[2].time);
    // The late reply is cut off by its recorded length, which leaves the second frame to be parsed
    // alone.
    const Reply own = ParseReply(Bytes(both.begin() + long(replies[1].bytes.size()), both.end()));
    ASSERT_TRUE(own.found);
    EXPECT_EQ(own.data.at(0), 1) << "then the reply to the request for variable 1";

    // Only the chosen device's reply is held.
    f.heldReply = {33, 0, first->DeviceId(), 1};
    // The fault is set anew, and the same command with the same data goes to the second device.
    // Its reply comes at once and the tally of held replies stays at 1.
    line.SetFaults(f);
    EXPECT_TRUE(port->Transact(otherDevice).found);
    EXPECT_EQ(line.Tally().held, 1);
}

// Another device's replies where the asked one's should be: the first when
// the asked reply is due, then one every period, until the next request. Each
// is the other device's whole reply (padded with preambles where asked for),
// marked as a stray and counted; beside them the asked device may answer too.
TEST_F(LineFaultTest, StrayRepliesOfAnotherDeviceComeEveryPeriodUntilTheNextRequest)
{
    const struct {
        const char* name;
        sim::StrayReplyFault stray;
        bool pace;
    } cases[] = {
        {"in place of the reply", {0, 1, 1, 100, 100, 0, 0, false, false}, false},
        {"beside it, padded", {0, 1, 1, 100, 100, 43, 0, true, false}, false},
        {"random periods, paced", {0, 1, 1, 100, 300, 0, 0, false, false}, true},
        {"handed over whole on a paced line", {0, 1, 1, 300, 300, 43, 0, false, true}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        sim::FaultSettings f;
        f.stray = c.stray;
        f.pace = c.pace;
        line.SetFaults(f);
        // Also sets the tally back, so request indexes and counts start from zero in each case.
        line.ClearRecords();
        port->Write(Cmd1(first));
        ASSERT_TRUE(WaitFor([&] {
            int n = 0;
            for (const auto& r : line.Replies())
                n += r.stray && r.end != sim::Clock::time_point{};
            return n >= 5;
        }, 20s));
        port->Write(Cmd1(second)); // ends the stream
        ASSERT_TRUE(WaitFor([&] { return line.Requests().size() == 2 && line.Replies().size() >= 1; }, 20s));
        // The records are read once nothing more is going out, so none of them changes during the
        // checks.
        ASSERT_TRUE(line.WaitUntilIdle(20000));
        const std::vector<sim::LineRecord> replies = line.Replies();
        const sim::Clock::time_point nextRequest = line.Requests().at(1).time;
        std::vector<sim::LineRecord> strays;
        int own = 0;
        for (const sim::LineRecord& r : replies) {
            if (r.stray) {
                strays.push_back(r);
                EXPECT_EQ(r.answers, 0);
                EXPECT_LE(r.time, nextRequest) << "none after the next request";
                const Reply stray = ParseReply(r.bytes);
                ASSERT_TRUE(stray.found && stray.checkOk);
                Bytes from = LongAddressOf(second);
                from[0] |= 0x80;
                EXPECT_EQ(stray.address, from) << "the other device's";
                EXPECT_EQ(stray.command, 1);
                if (c.stray.length > 0) {
                    EXPECT_EQ(r.bytes.size(), size_t(c.stray.length));
                }
                if (c.stray.burst) {
                    // On a paced line n bytes take at least n - 1 character times from first to
                    // last. A whole handover of 43 bytes must stay below 42 of them.
                    EXPECT_LT(r.end - r.time, std::chrono::duration<double>(sim::kCharSeconds * double(r.bytes.size() - 1)))
                        << "handed over at once";
                }
            } else if (r.answers == 0) {
                ++own;
            }
        }
        EXPECT_EQ(own, c.stray.beside ? 1 : 0) << "the asked device's own reply";
        ASSERT_GE(strays.size(), 5u);
        EXPECT_EQ(line.Tally().strays, int(strays.size()));
        for (size_t i = 1; i < strays.size(); ++i) {
            // The cast cuts off fractions of a millisecond, so a gap of 100.6 ms still meets an
            // upper bound of 100.
            const auto gap = std::chrono::duration_cast<std::chrono::milliseconds>(strays[i].time - strays[i - 1].time);
            EXPECT_GE(gap.count(), c.stray.periodMs) << i;
            EXPECT_LE(gap.count(), c.stray.periodMaxMs) << i;
        }
        if (c.stray.beside) {
            // The asked device's reply goes right behind the first stray.
            ASSERT_GE(replies.size(), 2u);
            EXPECT_TRUE(replies[0].stray);
            EXPECT_FALSE(replies[1].stray);
        }
    }
    // With a time limit the stream ends by itself.
    sim::FaultSettings f;
    // A stray every 50 ms for at most 300 ms. The wait further down is twice the limit, so a
    // stream that went on would be seen.
    f.stray = {0, 1, 1, 50, 50, 0, 300, false, false};
    line.SetFaults(f);
    line.ClearRecords();
    port->Write(Cmd1(first));
    ASSERT_TRUE(WaitFor([&] { return line.Replies().size() >= 2; }, 20s));
    std::this_thread::sleep_for(600ms); // past the limit: nothing more may come
    const std::vector<sim::LineRecord> replies = line.Replies();
    ASSERT_GE(replies.size(), 2u);
    // Measured between the starts of the first and the last stray.
    EXPECT_LE(replies.back().time - replies.front().time, 300ms);
    // Switching the fault off ends the strays under way.
    f.stray.forMs = 0;
    line.SetFaults(f);
    line.ClearRecords();
    port->Write(Cmd1(first));
    ASSERT_TRUE(WaitFor([&] { return line.Replies().size() >= 2; }, 20s));
    line.SetFaults({});
    // Counted right after the fault is cleared. The 300 ms that follow would have room for six
    // more strays.
    const size_t sent = line.Replies().size();
    std::this_thread::sleep_for(300ms);
    EXPECT_EQ(line.Replies().size(), sent);
}

// Another device's frame a set time behind the asked device's own reply (its
// last byte on the line), for each reply: tied to the requests, not to a clock.
TEST_F(LineFaultTest, AStrayBehindTheReplyGoesThatLongAfterItsLastByte)
{
    // Two distances, so that a fixed delay could not pass for the setting.
    for (const int behindMs : {20, 61}) {
        SCOPED_TRACE(behindMs);
        sim::FaultSettings f;
        f.pace = true;
        // The periods are zero here, as behindMs ties the stray to the end of the reply. The frame
        // is padded to 34 bytes.
        f.stray = {0, 1, 1, 0, 0, 34, 0, false, false};
        f.stray.behindMs = behindMs;
        line.SetFaults(f);
        line.ClearRecords();
        for (int n = 0; n < 2; ++n) {
            port->Write(Cmd1(first));
            // Each request brings two records, the reply and its stray, so two are awaited after
            // the first request and four after the second.
            ASSERT_TRUE(WaitFor([&] { return line.Replies().size() >= size_t(2 * n + 2); }, 20s));
            ASSERT_TRUE(line.WaitUntilIdle(20000));
        }
        const std::vector<sim::LineRecord> replies = line.Replies();
        ASSERT_EQ(replies.size(), 4u) << "one behind each reply, no more";
        EXPECT_EQ(line.Tally().strays, 2);
        // Taken in pairs: an even index is the device's own reply, the next one the stray behind
        // it.
        for (size_t i = 0; i < replies.size(); i += 2) {
            const sim::LineRecord& own = replies[i];
            const sim::LineRecord& stray = replies[i + 1];
            EXPECT_FALSE(own.stray);
            ASSERT_TRUE(stray.stray);
            EXPECT_EQ(stray.answers, own.answers);
            EXPECT_EQ(stray.bytes.size(), 34u);
            const Reply r = ParseReply(stray.bytes);
            ASSERT_TRUE(r.found && r.checkOk);
            EXPECT_EQ(r.address[4], LongAddressOf(second)[4]) << "the other device's";
            // Counted from the last byte of the reply to the first byte of the stray, not from
            // start to start.
            EXPECT_GE(stray.begun - own.end, std::chrono::milliseconds(behindMs));
            EXPECT_LE(own.begun, own.end + std::chrono::milliseconds(1)) << "first byte stamped once written";
            // Between the first and the last of 34 bytes lie 33 character times; asking for 30
            // leaves some slack.
            EXPECT_GE(stray.end - stray.begun, std::chrono::duration<double>(sim::kCharSeconds * 30)) << "paced";
        }
    }
}

TEST_F(LineFaultTest, APrefixGoesAsItStandsBeforeEachReply)
{
    sim::FaultSettings f;
    f.replyPrefix = {0xFF, 0xFF, 0xFF, 0x51, 0x41, 0x85, 0x0E};
    line.SetFaults(f);
    const Reply r = port->Transact(Cmd1(first));
    ASSERT_TRUE(r.found);
    // The reader has to pass over the prefix and still find the whole reply behind it.
    EXPECT_TRUE(r.checkOk);
    const Bytes sent = line.Replies().back().bytes;
    // Must be strictly longer, since the byte just behind the prefix is read below.
    ASSERT_GT(sent.size(), f.replyPrefix.size());
    EXPECT_TRUE(std::equal(f.replyPrefix.begin(), f.replyPrefix.end(), sent.begin()));
    EXPECT_EQ(sent[f.replyPrefix.size()], 0xFF) << "the reply's own preambles behind it";
}

TEST_F(LineFaultTest, DamagedByteLiesInsideTheFrameAndBadCheckOnTheCheckByte)
{
    auto rawReply = [&] {
        port->Write(Cmd1(first));
        return port->ReadUntil(kReplyMs, [](const Bytes& b) { return ParseReply(b).found; });
    };
    // The first reply carries the cold start bit in its status and would differ from the later
    // ones by more than the fault.
    rawReply(); // past the cold-start reply
    const Bytes good = rawReply();
    sim::FaultSettings f;
    f.damageByteCount = 1;
    line.SetFaults(f);
    const Bytes damaged = rawReply();
    // Reset, so that the second fault is tested without the first.
    f = {};
    f.badCheckCount = 1;
    line.SetFaults(f);
    const Bytes badCheck = rawReply();
    ASSERT_EQ(damaged.size(), good.size());
    ASSERT_EQ(badCheck.size(), good.size());
    // The comparison byte by byte works because the level does not change between the replies:
    // every difference comes from the fault.
    std::vector<size_t> changed;
    for (size_t i = 0; i < good.size(); ++i)
        if (damaged[i] != good[i])
            changed.push_back(i);
    ASSERT_EQ(changed.size(), 1u);
    EXPECT_GT(changed[0], 5u);               // after the preambles and the delimiter
    EXPECT_LT(changed[0], good.size() - 1);  // before the check byte
    EXPECT_FALSE(ParseReply(damaged).checkOk);
    // With a bad check byte the rest of the frame stays as it was.
    EXPECT_TRUE(std::equal(good.begin(), good.end() - 1, badCheck.begin()));
    EXPECT_NE(good.back(), badCheck.back());
}

// The foreign frame differs from ours in one address bit and its check byte is right, so a master
// can tell it only by the address.
TEST_F(LineFaultTest, OtherMasterRepliesAreWholeFramesWithoutThePrimaryBit)
{
    sim::FaultSettings f;
    f.otherMasterCount = 2;
    line.SetFaults(f);
    Bytes ours = LongAddressOf(first);
    ours[0] |= 0x80;
    Bytes theirs = ours;
    // Bit 7 of the first address byte names the primary master; cleared, it stands for the
    // secondary one.
    theirs[0] &= 0x7F;
    for (int i = 0; i < 3; ++i) {
        const Reply r = port->Transact(Cmd1(first));
        ASSERT_TRUE(r.found) << i;
        EXPECT_TRUE(r.checkOk) << i;
        // Two frames for the other master, then the third reply is ours again.
        EXPECT_EQ(r.address, i < 2 ? theirs : ours) << i;
    }
    EXPECT_EQ(line.Faults().otherMasterCount, 0);
}

TEST_F(LineFaultTest, PreamblesOnlyRepliesCarryNoFrame)
{
    sim::FaultSettings f;
    f.preamblesOnlyCount = 1;
    line.SetFaults(f);
    port->Write(Cmd1(first));
    // The preambles must come; after them, nothing.
    Bytes cut = port->ReadUntil(kReplyMs, [](const Bytes& b) { return b.size() >= 2; });
    // Listens on for the whole no-reply time, so a frame that came late would be caught.
    const Bytes after = port->ReadFor(kNoReplyMs);
    cut.insert(cut.end(), after.begin(), after.end());
    EXPECT_FALSE(ParseReply(cut).found);
    // all_of is true for an empty range, so the length has to be checked before it.
    ASSERT_GE(cut.size(), 2u);
    EXPECT_TRUE(std::all_of(cut.begin(), cut.end(), [](uint8_t b) { return b == 0xFF; })) << cut.size();
    // The count is used up, and the next request gets a normal reply.
    EXPECT_TRUE(port->Transact(Cmd1(first)).checkOk);
    EXPECT_EQ(line.Faults().preamblesOnlyCount, 0);
}

// A 0xFF in the noise would run together with the preambles, and the number of noise bytes could
// no longer be told.
TEST_F(LineFaultTest, NoiseComesBeforeThePreamblesAndNeverLooksLikeOne)
{
    sim::FaultSettings f;
    f.noiseBytes = 7;
    line.SetFaults(f);
    const Reply r = port->Transact(Cmd1(first));
    ASSERT_TRUE(r.found);
    EXPECT_TRUE(r.checkOk);
    EXPECT_EQ(r.noiseBefore, 7u);
    // The line's record includes the noise, so the seven bytes can be looked at one by one.
    const Bytes sent = line.Replies().back().bytes;
    for (size_t i = 0; i < 7; ++i)
        EXPECT_NE(sent[i], 0xFF);
}

TEST_F(LineFaultTest, EchoReturnsTheRequestBeforeTheReply)
{
    sim::FaultSettings f;
    f.echoRequest = true;
    line.SetFaults(f);
    const Bytes request = Cmd1(first);
    port->Write(request);
    const Bytes got = port->ReadUntil(kReplyMs, [&](const Bytes& b) {
        // Parsing starts behind the echo. The size test comes first because the iterator must not
        // go past the end of what has been read.
        return b.size() > request.size() && ParseReply(Bytes(b.begin() + static_cast<long>(request.size()), b.end())).found;
    });
    ASSERT_GT(got.size(), request.size());
    EXPECT_TRUE(std::equal(request.begin(), request.end(), got.begin()));
    EXPECT_TRUE(ParseReply(Bytes(got.begin() + static_cast<long>(request.size()), got.end())).checkOk);
}

// The choices are random, so the test compares what it saw with the line's own tally and sets only
// wide bounds on the numbers.
TEST_F(LineFaultTest, RandomFaultsAreTalliedAsTheyHappen)
{
    sim::FaultSettings f;
    f.damagePercent = 30;
    f.dropPercent = 30;
    line.SetFaults(f);
    int missing = 0, bad = 0;
    const size_t requestsBefore = line.Requests().size();
    for (int i = 0; i < 40; ++i) {
        // The line records its choice when the request arrives: a reply it
        // sent is read whole however late it comes, a dropped one is not waited for.
        const size_t repliesBefore = line.Replies().size();
        port->Write(Cmd1(first));
        ASSERT_TRUE(line.WaitForRequests(requestsBefore + size_t(i) + 1, kReplyMs));
        const std::vector<sim::LineRecord> replies = line.Replies();
        // Stays not found when the reply was dropped, and is then counted as missing.
        Reply r;
        if (replies.size() > repliesBefore) {
            const size_t bytes = replies.back().bytes.size();
            // Waits for the number of bytes sent and not for a frame that parses. A damaged reply
            // is thus read to its end and leaves nothing for the next round.
            r = ParseReply(port->ReadUntil(kReplyMs, [&](const Bytes& b) { return b.size() >= bytes; }));
        }
        missing += r.found ? 0 : 1;
        bad += r.found && !r.checkOk ? 1 : 0;
    }
    const sim::FaultTally tally = line.Tally();
    // A damaged byte count can make a reply look unfinished, so it shows as missing.
    EXPECT_EQ(missing + bad, tally.dropped + tally.damaged);
    // Missing replies are the dropped ones plus the damaged ones that could not be parsed, so they
    // can only be more.
    EXPECT_GE(missing, tally.dropped);
    // At 30 percent about twelve of the 40 replies are dropped on average; none at all would mean
    // that the setting has no effect.
    EXPECT_GT(tally.dropped, 0);
    EXPECT_GT(bad, 0);
    EXPECT_LT(missing + bad, 40);
    line.ClearRecords();
    // Clearing the records sets the tally back too.
    EXPECT_EQ(line.Tally().damaged + line.Tally().dropped, 0);
}

TEST_F(LineFaultTest, DelayAndPaceHoldTheReplyBack)
{
    sim::FaultSettings f;
    f.answerDelayMs = 40;
    f.pace = true;
    line.SetFaults(f);
    // The clock starts before the request is written, as its bytes take line time as well.
    const auto start = std::chrono::steady_clock::now();
    const Reply r = port->Transact(Cmd1(first));
    const auto took = std::chrono::steady_clock::now() - start;
    ASSERT_TRUE(r.found);
    const size_t frameBytes = line.Replies().back().bytes.size();
    // Never earlier than the delay plus the line time of the request and of every reply byte.
    const size_t requestBytes = line.Requests().back().bytes.size();
    // Only a lower bound, so a slow machine cannot fail the test.
    EXPECT_GE(took, 40ms + std::chrono::duration<double>(sim::kCharSeconds * double(requestBytes + frameBytes)));
    const auto rec = line.Replies().back();
    // The delay alone, from the record of the request to the start of the reply.
    EXPECT_GE(rec.time - line.Requests().back().time, 40ms);
}

TEST_F(LineFaultTest, StallHoldsBackEachReplysLastByte)
{
    const auto kChar = std::chrono::duration<double>(sim::kCharSeconds);
    // The run without a stall shows that pacing alone keeps to the same bound.
    for (const int stallMs : {0, 60}) {
        sim::FaultSettings f;
        f.pace = true;
        f.stallMs = stallMs;
        line.SetFaults(f);
        line.ClearRecords();
        const Reply r = port->Transact(Cmd1(first));
        ASSERT_TRUE(r.found) << stallMs;
        ASSERT_EQ(line.Replies().size(), 1u);
        const sim::LineRecord rec = line.Replies()[0];
        // The record's end is when the last byte went out: the paced bytes
        // before it and the stall, never earlier.
        ASSERT_NE(rec.end, sim::Clock::time_point{}) << stallMs;
        // The first byte goes out at the start, so n bytes have n - 1 character times between
        // them, and the stall is added once.
        EXPECT_GE(rec.end - rec.time, std::chrono::milliseconds(stallMs) + kChar * double(rec.bytes.size() - 1)) << stallMs;
        // A request's record has no duration: both of its times are the same.
        EXPECT_EQ(line.Requests()[0].end, line.Requests()[0].time);
    }
}

// Every chunk late: on a paced line each byte of the reply comes that much
// later than the line alone would carry it.
TEST_F(LineFaultTest, LateChunksComeLaterThanTheLineCarriesThem)
{
    const auto kChar = std::chrono::duration<double>(sim::kCharSeconds);
    sim::FaultSettings f;
    f.pace = true;
    // At 100 percent no byte is spared, which makes both the total time and the tally exact to
    // predict.
    f.latePercent = 100;
    f.lateMs = 20;
    line.SetFaults(f);
    line.ClearRecords();
    const Reply r = port->Transact(Cmd1(first));
    ASSERT_TRUE(r.found);
    ASSERT_EQ(line.Replies().size(), 1u);
    const sim::LineRecord rec = line.Replies()[0];
    ASSERT_NE(rec.end, sim::Clock::time_point{});
    // The 20 ms come on top of each character time and add up over the reply: ten bytes would need
    // at least nine times both.
    EXPECT_GE(rec.end - rec.time, (std::chrono::milliseconds(20) + kChar) * double(rec.bytes.size() - 1));
    // On a paced line every byte is a chunk of its own, so the tally equals the length of the
    // reply.
    EXPECT_EQ(line.Tally().late, int(rec.bytes.size()));
}

TEST_F(LineFaultTest, DeviceAnswersEveryNthRequestAndBusyReplies)
{
    // Of every three requests the third is answered, so the first two time out.
    first->SetAnswerEvery(3);
    EXPECT_FALSE(port->Transact(Cmd1(first), kNoReplyMs).found);
    EXPECT_FALSE(port->Transact(Cmd1(first), kNoReplyMs).found);
    EXPECT_TRUE(port->Transact(Cmd1(first)).found);
    EXPECT_TRUE(port->Transact(Cmd1(second)).found) << "the other device is not affected";
    // Back to answering each request, so that the busy reply is the only thing left to see.
    first->SetAnswerEvery(1);
    first->SetBusyReplies(1);
    // Response code 32 means busy. One such reply was ordered, and the next request is answered
    // normally.
    EXPECT_EQ(port->Transact(Cmd1(first)).responseCode, 32);
    EXPECT_EQ(port->Transact(Cmd1(first)).responseCode, 0);
}

TEST_F(LineFaultTest, DeviceAppearsAndDisappearsWhileRunning)
{
    second->SetPresent(false);
    EXPECT_FALSE(port->Transact(Request({1}, 0), kNoReplyMs).found);
    // The lambda holds its own shared pointer, so the device outlives the wait whatever the
    // fixture does.
    line.ScheduleAfter(20ms, [d = second] { d->SetPresent(true); });
    ASSERT_TRUE(WaitFor([&] { return second->Present(); }));
    const Reply back = port->Transact(Request({1}, 0));
    ASSERT_TRUE(back.found);
    EXPECT_EQ(back.status & 0x20, 0x20) << "a device that appears has just been powered up";
    // Removal goes by polling address, and address 0 is the first device.
    hart->RemoveDevice(0);
    EXPECT_FALSE(port->Transact(Request({0}, 0), kNoReplyMs).found);
}

TEST_F(LineFaultTest, GarbageAndPartialFramesAreDropped)
{
    // A short limit between bytes, so that the frame cut short is given up quickly.
    line.SetInterByteTimeoutMs(20);
    port->Write({0x12, 0xFF, 0x34, 0xFF, 0xFF, 0x02, 0x80, 0x00}); // garbage, then a frame cut short
    // The next request must wait until the piece has been dropped, or its bytes would be taken as
    // the rest of that frame.
    ASSERT_TRUE(WaitFor([&] { return line.Tally().cutShort == 1; }));
    const Reply r = port->Transact(Request({0}, 0));
    EXPECT_TRUE(r.found);
    // The delimiter 0x01 marks a burst frame, while a short request from a master has 0x02.
    Bytes burst = {0xFF, 0xFF, 0x01, 0x80, 0x01, 0x00, 0x00}; // a burst frame, not a request
    port->Write(burst);
    // Sent directly behind the burst frame, the request must still be recognised and answered.
    EXPECT_TRUE(port->Transact(Request({1}, 0)).found);
}

TEST_F(LineFaultTest, ClosingTheMasterFailsTheSlave)
{
    line.CloseMaster();
    uint8_t b = 0;
    pollfd p{port->Fd(), POLLIN, 0};
    // A hang-up is reported by poll even though only POLLIN was asked for, so the call returns
    // before its time is up.
    ASSERT_EQ(::poll(&p, 1, 500), 1);
    EXPECT_NE(p.revents & (POLLHUP | POLLERR), 0);
    // End of file or an error, but no data.
    EXPECT_LE(::read(port->Fd(), &b, 1), 0);
    EXPECT_FALSE(line.Running());
}

} // namespace
