/*
 * Checks how the HART engine builds requests byte for byte and how it picks a reply out of
 * whatever bytes arrive. The fixture gives the engine a known device; a builder makes a request,
 * and Process then searches the input for a reply that fits it in master, address and command.
 * Small helpers cut, spoil or join frames for a table of replies that one shared test runs
 * through. Process reports on two levels, an overall result and a separate frame error. Further
 * tests cover response codes, replies meant for others and the byte-order helpers.
 */
#include "HartTestFrames.h"
#include "hart/HARTGeneric.h"

#include <gtest/gtest.h>

using namespace harttest;

namespace {

const Bytes kFrameLAddr { 0x26, 0x0A, 0x01, 0x02, 0x03 };

// An engine that knows a revision-5 device 0x26/0x0A/0x010203 at polling address 0.
class EngineFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        TDevice dev;
        dev.DevHARTType = 5;
        dev.DevFactID = 0x26;
        dev.DevTypeID = 0x0A;
        dev.DevID = 0x010203;
        engine.SetDeviceIDData(dev);
    }
    Bytes Frame() const { return FromQ(engine.OutgoingFrame()); }
    THART_Generic engine;
};

} // namespace

TEST_F(EngineFixture, RequestFramesByteForByte)
{
    ASSERT_TRUE(engine.RdUniqueID(0));
    // Command 0 goes out in a short frame with a one-byte address: 0x80 is polling address 0 with
    // the primary master's bit. The last byte is the XOR of all bytes behind the preambles: 02 ^
    // 80 ^ 00 ^ 00 = 82.
    EXPECT_EQ(Frame(), (Bytes { 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x02, 0x80, 0x00, 0x00, 0x82 }));

    engine.SetDeviceIDData({ false, 0, 0x010203, 0x26, 0x0A, 0, 5 });
    ASSERT_TRUE(engine.RdPrimaryVariable());
    EXPECT_EQ(Frame(), (Bytes { 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x82, 0xA6, 0x0A, 0x01, 0x02, 0x03, 0x01, 0x00, 0x2F }));

    ASSERT_TRUE(engine.WrPrimaryVariableUnits(7));
    // One data byte raises the byte count to 1, and the check byte follows: delimiter and address
    // give 2E, and 2E ^ 2C ^ 01 ^ 07 = 04.
    EXPECT_EQ(Frame(), (Bytes { 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x82, 0xA6, 0x0A, 0x01, 0x02, 0x03, 0x2C, 0x01, 0x07, 0x04 }));

    engine.SetPrimary(false);
    ASSERT_TRUE(engine.RdPrimaryVariable());
    EXPECT_EQ(Frame()[6], 0x26) << "secondary master clears bit 7";
}

TEST_F(EngineFixture, FailedBuilderLeavesNoFrame)
{
    // A good frame is built first, so that the size of 0 below shows that the failed builder
    // cleared it and did not leave the old request ready to send.
    ASSERT_TRUE(engine.RdPrimaryVariable());
    engine.SetDeviceIDData({ false, 0, 0, 0x26, 0x0A, 0, 5 });
    EXPECT_FALSE(engine.DevIDIsValid());
    EXPECT_FALSE(engine.RdPrimaryVariable());
    EXPECT_EQ(engine.OutgoingFrameSize(), 0);
    EXPECT_TRUE(engine.OutgoingFrame().isEmpty());
    // Device number 0 is refused unless this mode is on.
    engine.SetDevIDIsPossibleZeroModeOn(true);
    EXPECT_TRUE(engine.RdPrimaryVariable());

    EXPECT_FALSE(engine.ReadDeviceVariablesWithStatus(9, {}));
    EXPECT_EQ(engine.OutgoingFrameSize(), 0);
}

TEST_F(EngineFixture, PreambleCount)
{
    engine.SetPreamableCount(30);
    EXPECT_EQ(engine.PreamableCount(), 20);
    engine.SetPreamableCount(5);
    struct Case {
        uint8_t asked;
        int sent;
    };
    // The device names the preamble count it wants in its reply to command 0. The engine follows
    // 10, cuts 25 down to 20, and still sends 5 when asked for 3.
    for (Case c : { Case { 10, 10 }, Case { 25, 20 }, Case { 3, 5 } }) {
        ASSERT_TRUE(engine.RdUniqueID(0));
        ASSERT_EQ(engine.Process(Q(ShortReply(0x80, 0, Cmd0DataRev5(0x26, 0x0A, 0x010203, c.asked)))), cerr_OK);
        ASSERT_TRUE(engine.RdPrimaryVariable());
        const Bytes f = Frame();
        EXPECT_EQ(int(f.size()), c.sent + 9) << int(c.asked);
        EXPECT_EQ(f[size_t(c.sent)], 0x82);
    }
}

TEST_F(EngineFixture, ExpandedCommandOnlyFromRevision7)
{
    engine.BeginLongSlaveFrame(engine.Laddress(), 1000);
    ASSERT_TRUE(engine.EndLongSlaveFrame());
    // One byte cannot hold 1000 (0x03E8), so the revision 5 frame carries just the low byte, 0xE8.
    // For revision 7 the command byte is 31 and the number travels as two data bytes, 03 E8.
    EXPECT_EQ(Frame()[5 + 6], uint8_t(1000 & 0xFF));

    engine.SetDeviceIDData({ false, 0, 0x010203, 0x26, 0xE0A5, 0, 7 });
    engine.BeginLongSlaveFrame(engine.Laddress(), 1000);
    ASSERT_TRUE(engine.EndLongSlaveFrame());
    const Bytes f = Frame();
    // The first address byte has room for the low six bits of the type's upper byte: E0 & 3F is
    // 20, and the primary master's bit makes it A0.
    EXPECT_EQ(f[5 + 1], 0x80 | (0xE0 & 0x3F));
    EXPECT_EQ(f[5 + 6], 31);
    EXPECT_EQ(f[5 + 7], 2);
    EXPECT_EQ(f[5 + 8], 0x03);
    EXPECT_EQ(f[5 + 9], 0xE8);
    EXPECT_EQ(engine.CmdTransmitted(), 1000);
    // A reply carries the expanded number behind the two status bytes.
    const Bytes laddr { 0xE0, 0xA5, 0x01, 0x02, 0x03 };
    EXPECT_EQ(engine.Process(Q(LongReply(laddr, 31, { 0, 0, 0x03, 0xE8, 9 }))), cerr_UNKOWNCMD);
    EXPECT_EQ(engine.CmdReceived(), 1000);
    EXPECT_EQ(engine.DataBytesReceived(), 3);
}

TEST_F(EngineFixture, Put16bitBCD)
{
    engine.BeginLongSlaveFrame(engine.Laddress(), 1);
    engine.Put16bitBCD(1234);
    engine.Put16bitBCD(12345);
    ASSERT_TRUE(engine.EndLongSlaveFrame());
    const Bytes f = Frame();
    // Two digits share a byte, and the last four digits are kept, so 12345 goes out as 23 45. The
    // data starts at index 13, behind 5 preambles and 8 header bytes.
    EXPECT_EQ((Bytes(f.begin() + 13, f.begin() + 17)), (Bytes { 0x12, 0x34, 0x23, 0x45 }));
}

// Replies to command 1 sent to the fixture's device.
struct ReplyCase {
    // Also becomes the tail of the generated test's name, so it must be unique and made of
    // letters, digits or underscores.
    const char* name;
    Bytes reply;
    TComError result;
    THART_FRAMERROR frameError;
    bool decoded;
};

class ReplyTable : public EngineFixture, public ::testing::WithParamInterface<ReplyCase> {};

// Seven data bytes: response code, status, unit code 45 and the float 2.5. In a reply with 5
// preambles they take indices 13 to 19, with the delimiter at 5 and the check byte at 20; the
// index arguments in the table below count this way.
static Bytes Cmd1Data(uint8_t rc = 0)
{
    Bytes d { rc, 0x00, 45 };
    PutFloat(d, 2.5f);
    return d;
}

// The check byte is not worked out again, so it no longer fits. XOR with 0x86 ^ 0x01 turns the
// delimiter 0x86 into 0x01, and XOR with 0x86 turns it into 0.
static Bytes Damaged(Bytes b, size_t index, uint8_t x)
{
    b[index] ^= x;
    return b;
}

// The byte count in the header is left alone and goes on claiming the full data. drop must not
// exceed the frame's size, or the subtraction wraps around.
static Bytes Truncated(Bytes b, size_t drop)
{
    b.resize(b.size() - drop);
    return b;
}

static Bytes ClaimMore(Bytes b)
{
    // Byte count one larger, check byte made right for the longer claim.
    b[5 + 7] += 1;
    b.back() ^= 0x00;
    uint8_t x = 0;
    // Starts behind the five preambles, which the check does not cover, and stops before the old
    // check byte. With the check made right, the byte count is the one thing wrong, so the engine
    // has to report the length.
    for (size_t i = 5; i + 1 < b.size(); ++i)
        x ^= b[i];
    b.back() = x;
    return b;
}

static Bytes WithNoise(const Bytes& b)
{
    Bytes n { 0x13, 0xFF, 0x00, 0x82, 0x55 };
    n.insert(n.end(), b.begin() + 2, b.end()); // three preambles remain
    return n;
}

// Command 1 to the fixture's device as the engine sends it, come back from an
// adapter that echoes the line.
static const Bytes kEchoedCmd1 { 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x82, 0xA6, 0x0A, 0x01, 0x02, 0x03, 0x01, 0x00, 0x2F };

// Bytes seen in front of a P350's reply on a field line: eleven preambles, then
// no frame (a start that turns out to be none).
static const Bytes kJunkBehindPreambles { 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x51, 0x41,
                                          0x85, 0x0E, 0x4E, 0x4E, 0x00, 0x00, 0x00, 0x01, 0x41, 0xD4, 0x48, 0x00, 0x00,
                                          0x00, 0x00, 0xFA, 0xC1, 0xE8, 0xA3, 0x52 };
// The tail of an earlier reply that came late: its data hold two 0xFF bytes.
static const Bytes kLateTail { 0x40, 0x20, 0xFF, 0xFF, 0x00, 0x00, 0x12, 0x7C };

static Bytes Then(Bytes a, const Bytes& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

static Bytes EchoThen(const Bytes& b, const Bytes& before = {})
{
    Bytes e = before;
    e.insert(e.end(), kEchoedCmd1.begin(), kEchoedCmd1.end());
    e.insert(e.end(), b.begin(), b.end());
    return e;
}

// hferr_SYNCH means that no reply start was found, as with one preamble or the bare echo;
// hferr_LEN means a start with too few bytes behind it. hferr_NONE beside cerr_FRAMEERROR is no
// contradiction: the delimiter, the master bit or a response code of 9 ruled the reply out.
// TooShortForDecoder is a whole frame with two bytes where command 1 needs five, so the decoder
// answers cerr_SLAVEERROR. In the joined rows a whole reply wins over what came before it.
INSTANTIATE_TEST_SUITE_P(Replies, ReplyTable,
    ::testing::Values(
        ReplyCase { "Good", LongReply(kFrameLAddr, 1, Cmd1Data()), cerr_OK, hferr_NONE, true },
        ReplyCase { "NoiseThenThreePreambles", WithNoise(LongReply(kFrameLAddr, 1, Cmd1Data())), cerr_OK, hferr_NONE, true },
        ReplyCase { "DamagedCheckByte", Damaged(LongReply(kFrameLAddr, 1, Cmd1Data()), 18, 0x01), cerr_FRAMEERROR, hferr_CRC, false },
        ReplyCase { "DamagedDataByte", Damaged(LongReply(kFrameLAddr, 1, Cmd1Data()), 15, 0x40), cerr_FRAMEERROR, hferr_CRC, false },
        ReplyCase { "OnePreambleOnly", LongReply(kFrameLAddr, 1, Cmd1Data(), 1), cerr_FRAMEERROR, hferr_SYNCH, false },
        ReplyCase { "BurstDelimiter", Damaged(LongReply(kFrameLAddr, 1, Cmd1Data()), 5, 0x86 ^ 0x01), cerr_FRAMEERROR, hferr_NONE, false },
        ReplyCase { "ZeroDelimiter", Damaged(LongReply(kFrameLAddr, 1, Cmd1Data()), 5, 0x86), cerr_FRAMEERROR, hferr_NONE, false },
        ReplyCase { "OtherMastersReply", LongReply(kFrameLAddr, 1, Cmd1Data(), 5, false), cerr_FRAMEERROR, hferr_NONE, false },
        ReplyCase { "WrongAddress", LongReply({ 0x26, 0x0A, 0x01, 0x02, 0x04 }, 1, Cmd1Data()), cerr_FRAMEERROR, hferr_LADDR, false },
        ReplyCase { "WrongCommand", LongReply(kFrameLAddr, 2, Cmd1Data()), cerr_FRAMEERROR, hferr_CMD, false },
        ReplyCase { "ResponseCodeSet", LongReply(kFrameLAddr, 1, Cmd1Data(9)), cerr_FRAMEERROR, hferr_NONE, false },
        ReplyCase { "TruncatedFrame", Truncated(LongReply(kFrameLAddr, 1, Cmd1Data()), 3), cerr_FRAMEERROR, hferr_LEN, false },
        ReplyCase { "ByteCountClaimsMore", ClaimMore(LongReply(kFrameLAddr, 1, Cmd1Data())), cerr_FRAMEERROR, hferr_LEN, false },
        ReplyCase { "HeaderOnly", Bytes { 0xFF, 0xFF, 0x86, 0xA6, 0x0A }, cerr_FRAMEERROR, hferr_LEN, false },
        ReplyCase { "NoStatusBytes", LongReply(kFrameLAddr, 1, { 0 }), cerr_FRAMEERROR, hferr_LEN, false },
        ReplyCase { "TooShortForDecoder", LongReply(kFrameLAddr, 1, { 0, 0, 45, 0x40 }), cerr_SLAVEERROR, hferr_NONE, false },
        ReplyCase { "Nothing", Bytes {}, cerr_FRAMEERROR, hferr_NOFRAME, false },
        ReplyCase { "ThreeBytes", Bytes { 0xFF, 0xFF, 0x86 }, cerr_FRAMEERROR, hferr_SYNCH, false },
        ReplyCase { "EchoedRequestThenReply", EchoThen(LongReply(kFrameLAddr, 1, Cmd1Data())), cerr_OK, hferr_NONE, true },
        ReplyCase { "NoiseEchoedRequestThenReply", EchoThen(LongReply(kFrameLAddr, 1, Cmd1Data()), { 0x13, 0x00 }), cerr_OK, hferr_NONE, true },
        ReplyCase { "EchoedRequestOnly", kEchoedCmd1, cerr_FRAMEERROR, hferr_SYNCH, false },
        ReplyCase { "EchoedRequestThenDamagedReply", EchoThen(Damaged(LongReply(kFrameLAddr, 1, Cmd1Data()), 18, 0x01)), cerr_FRAMEERROR, hferr_CRC, false },
        // A frame is found wherever it starts: the search goes on behind a start that is no frame.
        ReplyCase { "JunkBehindElevenPreamblesThenReply", Then(kJunkBehindPreambles, LongReply(kFrameLAddr, 1, Cmd1Data())), cerr_OK, hferr_NONE, true },
        ReplyCase { "LateReplysTailThenReply", Then(kLateTail, LongReply(kFrameLAddr, 1, Cmd1Data())), cerr_OK, hferr_NONE, true },
        ReplyCase { "DamagedReplyThenGoodOne", Then(Damaged(LongReply(kFrameLAddr, 1, Cmd1Data()), 18, 0x01), LongReply(kFrameLAddr, 1, Cmd1Data())), cerr_OK, hferr_NONE, true },
        ReplyCase { "CutReplyThenWholeOne", Then(Truncated(LongReply(kFrameLAddr, 1, Cmd1Data()), 3), LongReply(kFrameLAddr, 1, Cmd1Data())), cerr_OK, hferr_NONE, true },
        ReplyCase { "BurstFrameThenReply", Then(Damaged(LongReply(kFrameLAddr, 1, Cmd1Data()), 5, 0x86 ^ 0x01), LongReply(kFrameLAddr, 1, Cmd1Data())), cerr_OK, hferr_NONE, true },
        // Without a whole reply behind it, what the first start holds is said.
        ReplyCase { "JunkBehindElevenPreamblesOnly", kJunkBehindPreambles, cerr_FRAMEERROR, hferr_NONE, false },
        ReplyCase { "JunkThenDamagedReply", Then(kJunkBehindPreambles, Damaged(LongReply(kFrameLAddr, 1, Cmd1Data()), 18, 0x01)), cerr_FRAMEERROR, hferr_CRC, false },
        ReplyCase { "LateReplysTailThenTruncatedReply", Then(kLateTail, Truncated(LongReply(kFrameLAddr, 1, Cmd1Data()), 3)), cerr_FRAMEERROR, hferr_LEN, false }),
    [](const auto& info) { return std::string(info.param.name); });

TEST_P(ReplyTable, CheckAndDecode)
{
    const ReplyCase& c = GetParam();
    ASSERT_TRUE(engine.RdPrimaryVariable());
    EXPECT_EQ(engine.Process(Q(c.reply)), c.result);
    EXPECT_EQ(engine.GetLastFrameError(), c.frameError);
    // Comparing with c.decoded checks both directions: the values must arrive in the rows that
    // succeed and stay out in the others. The fixture makes a new engine for each row, so 2.5
    // cannot be left from an earlier one.
    EXPECT_EQ(engine.MeasBlock()->PV() == 2.5f, c.decoded);
    EXPECT_EQ(engine.MeasBlock()->PVUnitCode() == 45, c.decoded);
    EXPECT_TRUE(engine.Primary()) << "the reply never sets our master role";
}

TEST_F(EngineFixture, ResponseCodeTexts)
{
    struct Case {
        uint8_t rc;
        const char* text;
        uint8_t responses;
        uint8_t comError;
    };
    // Bit 7 of the first status byte marks a communication error, so 0x82 goes to Com_Error and
    // the other codes go to ResponsesCMD. Code 9 has no text of its own here and is shown by
    // number. The frame itself arrived whole, hence the frame error text OK.
    for (Case c : { Case { 0x82, "Communication error!", 0, 0x82 }, Case { 9, "Response Err.Code: 9", 9, 0 },
             Case { 2, "INVALID SELECTION!", 2, 0 }, Case { 32, "DEVICE BUSY!", 32, 0 } }) {
        ASSERT_TRUE(engine.RdPrimaryVariable());
        EXPECT_EQ(engine.Process(Q(LongReply(kFrameLAddr, 1, Cmd1Data(c.rc)))), cerr_FRAMEERROR);
        EXPECT_EQ(engine.HARTErrorStr(), QString::fromLatin1(c.text));
        EXPECT_EQ(engine.LastResponseCodes().ResponsesCMD, c.responses);
        EXPECT_EQ(engine.LastResponseCodes().Com_Error, c.comError);
        EXPECT_EQ(engine.LastFrameErrorStr(), QStringLiteral("OK"));
    }
}

TEST_F(EngineFixture, ReplyMasterBitKeptApart)
{
    // Asking as the secondary master: the device's answer to the primary master is not ours.
    engine.SetPrimary(false);
    ASSERT_TRUE(engine.RdPrimaryVariable());
    Bytes addr = kFrameLAddr;
    // 0x40 is the burst bit in the first address byte, so 0x26 becomes 0x66. The address check has
    // to look past it, or the device's own answer below would be refused.
    addr[0] |= 0x40;
    EXPECT_EQ(engine.Process(Q(LongReply(addr, 1, Cmd1Data(), 5, true))), cerr_FRAMEERROR);
    EXPECT_TRUE(engine.LastReplyForOtherMaster());
    EXPECT_TRUE(engine.LastReplyPrimary());
    EXPECT_NE(engine.MeasBlock()->PV(), 2.5f) << "another master's answer is never decoded";
    EXPECT_FALSE(engine.Primary()) << "a reply never sets our master role";
    // Its own answer, with the burst bit: taken.
    ASSERT_EQ(engine.Process(Q(LongReply(addr, 1, Cmd1Data(), 5, false))), cerr_OK);
    EXPECT_FALSE(engine.LastReplyForOtherMaster());
    EXPECT_FALSE(engine.LastReplyPrimary());
    EXPECT_TRUE(engine.BurstMode());
    EXPECT_EQ(engine.MeasBlock()->PV(), 2.5f);
}

TEST_F(EngineFixture, OversizedInputIsClipped)
{
    ASSERT_TRUE(engine.RdPrimaryVariable());
    Bytes big(2000, 0xFF);
    const Bytes reply = LongReply(kFrameLAddr, 1, Cmd1Data());
    // The reply is written over the first bytes, so it lies in the part that is kept; the 0xFF
    // bytes behind it must not disturb it.
    std::copy(reply.begin(), reply.end(), big.begin());
    EXPECT_EQ(engine.Process(Q(big)), cerr_OK);
    EXPECT_EQ(engine.MeasBlock()->PV(), 2.5f);
}

// Replies of another device in front of the answer, however many (more than
// the inbound buffer holds), are passed over; another device's frame cut short
// or damaged is no frame error of ours either, unless its address could be
// ours with one byte spoilt. The asked device's view of its last reply stays.
TEST_F(EngineFixture, PilesOfOtherDevicesRepliesAreNeverOurFrameError)
{
    const Bytes other { 0x26, 0x0B, 0x04, 0x05, 0x06 };
    const Bytes stray = LongReply(other, 1, Cmd1Data());
    const Bytes own = LongReply(kFrameLAddr, 1, Cmd1Data());
    const auto pile = [&](int strays) {
        Bytes b;
        for (int i = 0; i < strays; ++i)
            b.insert(b.end(), stray.begin(), stray.end());
        return b;
    };
    const auto with = [](Bytes a, const Bytes& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    // One stray reply has 21 bytes. Cutting off 7 leaves 14 of the last one, enough to read its
    // address, so it counts as the fifteenth. The row cut inside the header counts just the three
    // whole ones.
    const Bytes pile15 = pile(15);
    // Our address with one byte spoilt and a wrong check byte: may be ours.
    Bytes spoilt = own;
    spoilt[5 + 3] ^= 0x10;
    const struct {
        const char* name;
        Bytes bytes;
        TComError result;
        // True when nothing but other devices' replies came in. strays is how many of them are
        // recorded, and the two flags after it describe the last one.
        bool otherOnly;
        size_t strays;
        bool cutShort;
        bool checkWrong;
    } cases[] = {
        {"a pile past the buffer, then ours", with(pile(20), own), cerr_OK, false, 20, false, false},
        {"a pile past the buffer", pile(20), cerr_FRAMEERROR, true, 20, false, false},
        {"a pile whose last one is cut short", Bytes(pile15.begin(), pile15.end() - 7), cerr_FRAMEERROR, true, 15, true, false},
        {"a pile whose last one is cut in its header", with(pile(3), Bytes {0xFF, 0xFF, 0xFF, 0x86, 0xA6}), cerr_FRAMEERROR, true, 3, false, false},
        {"another's damaged frame", with(Bytes(stray.begin(), stray.end() - 1), Bytes {uint8_t(stray.back() ^ 0x5A)}), cerr_FRAMEERROR, true,
         1, false, true},
        {"a damaged frame that may be ours", spoilt, cerr_FRAMEERROR, false, 0, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(engine.RdPrimaryVariable());
        // The first row decodes 2.5, which would still stand in the later rows without this.
        engine.MeasBlock()->SetPV(0.0f);
        EXPECT_EQ(engine.Process(Q(c.bytes)), c.result);
        EXPECT_EQ(engine.LastReplyForOtherRequest(), c.otherOnly);
        ASSERT_EQ(engine.LastStrayReplies().size(), c.strays);
        if (c.strays > 0) {
            const THART_Generic::TStrayReply& last = engine.LastStrayReplies().back();
            EXPECT_EQ(last.Address[2], 0x04);
            EXPECT_EQ(last.CutShort, c.cutShort);
            EXPECT_EQ(last.CheckWrong, c.checkWrong);
        }
        EXPECT_EQ(engine.MeasBlock()->PV(), c.result == cerr_OK ? 2.5f : 0.0f);
        if (c.otherOnly) {
            EXPECT_NE(engine.HARTErrorStr(), QStringLiteral("Communication error!")) << "the other device's frame says nothing of ours";
        }
    }
}

TEST(HARTFrameTexts, FrameErrorTexts)
{
    const std::pair<THART_FRAMERROR, const char*> rows[] = { { hferr_NONE, "OK" }, { hferr_NOFRAME, "NOFRAME" },
        { hferr_CRC, "CRC" }, { hferr_SYNCH, "SYNCH" }, { hferr_SADDR, "SADDR" }, { hferr_LADDR, "LADDR" },
        { hferr_CMD, "CMD" }, { hferr_LEN, "LENGTH" }, { hferr_SLAVEERROR, "DEVICE ERROR" } };
    for (auto [e, text] : rows)
        EXPECT_EQ(FrameErrorStr(e), QString::fromLatin1(text));
}

TEST(HARTByteOrder, SwapHelpers)
{
    const uint8_t nan[4] = { 0x7F, 0xC0, 0, 0 }, inf[4] = { 0x7F, 0x80, 0, 0 }, one[4] = { 0x3F, 0x80, 0, 0 };
    EXPECT_EQ(SwapFloat(nan), 0.0f);
    // SwapFloat gives 0.0 for a NaN, so this call is what tells it from a real zero.
    EXPECT_TRUE(IsNaNSwapFloat(nan));
    EXPECT_TRUE(IsInfiniteSwapFloat(inf));
    EXPECT_EQ(SwapFloat(one), 1.0f);
    const uint8_t es[4] = { 0x12, 0x34, 0x56, 0x78 };
    EXPECT_EQ(SwapES(es).error, 0x1234);
    EXPECT_EQ(SwapES(es).status, 0x5678);
    const uint8_t b8[8] = { 1, 2, 3, 4, 5, 6, 7, 8 };
    EXPECT_EQ(SwapUInt64(b8), 0x0102030405060708ull);
    // Reads two bytes of the four, whereas SwapES splits all four into two 16-bit halves.
    EXPECT_EQ(SwapInt(es), 0x1234);
}
