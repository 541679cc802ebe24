/*
 * Runs the HART engine through single commands with no device on the line. A builder call puts a
 * request into the outgoing frame, RequestData cuts out its data bytes for comparison, and Answer
 * wraps a hand-made body in a reply frame and hands it to Process, after which the engine's
 * getters show what was decoded. The builder has to come first, because a reply is matched against
 * the command last sent. Several tests preset or clear a field before the reply, so that a
 * leftover cannot pass for a decoded value.
 */
#include "HartTestFrames.h"
#include "hart/HARTGeneric.h"

#include <QDate>
#include <cmath>
#include <gtest/gtest.h>

using namespace harttest;

namespace {

const Bytes kLAddr { 0x26, 0x0A, 0x01, 0x02, 0x03 };

class Commands : public ::testing::Test {
protected:
    // The number 0x010203 and the bytes 0x26 and 0x0A must match kLAddr, or the engine refuses the
    // replies for a wrong address. The last field, 5, is the revision; some tests switch to 7.
    void SetUp() override { engine.SetDeviceIDData({ true, 0, 0x010203, 0x26, 0x0A, 0, 5 }); }
    // Sends what the builder made and answers with data (response code 0, status 0 prepended).
    TComError Answer(uint8_t cmd, Bytes body)
    {
        body.insert(body.begin(), { 0, 0 });
        return engine.Process(Q(LongReply(kLAddr, cmd, body)));
    }
    Bytes RequestData() const
    {
        const Bytes f = FromQ(engine.OutgoingFrame());
        // Five preambles and eight header bytes (delimiter, five address bytes, command, byte
        // count) put the data at index 13; the check byte at the end is left off. This needs a
        // long frame with five preambles that was really built, since an empty one has no index
        // 13.
        return Bytes(f.begin() + 5 + 8, f.end() - 1);
    }
    THART_Generic engine;
};

Bytes Floats(std::initializer_list<float> values)
{
    Bytes b;
    for (float v : values)
        PutFloat(b, v);
    return b;
}

} // namespace

TEST_F(Commands, Cmd3PartialReplyClearsMissingVariables)
{
    ASSERT_TRUE(engine.RdCurrAndFourDVar());
    Bytes body = Floats({ 12.0f });
    body.push_back(45);
    for (uint8_t b : Floats({ 1.5f }))
        body.push_back(b);
    body.push_back(32);
    for (uint8_t b : Floats({ 21.0f }))
        body.push_back(b);
    // TV gets a value first, because a zero after the reply proves clearing only if something else
    // stood there.
    engine.MeasBlock()->SetTV(9.0f);
    engine.MeasBlock()->SetTVUnitANDUnitCode(QStringLiteral("x"), 4);
    ASSERT_EQ(Answer(3, body), cerr_OK);
    const THART_GenericMeasBlock& mb = *engine.MeasBlock();
    EXPECT_EQ(mb.Current(), 12.0f);
    EXPECT_EQ(mb.PV(), 1.5f);
    EXPECT_EQ(mb.PVUnitCode(), 45);
    EXPECT_EQ(mb.SV(), 21.0f);
    EXPECT_EQ(mb.SVUnitCode(), 32);
    EXPECT_EQ(mb.TV(), 0.0f);
    EXPECT_EQ(mb.TVUnit(), QString());
    EXPECT_EQ(mb.TVUnitCode(), 0);
    EXPECT_EQ(mb.QV(), 0.0f);
    EXPECT_TRUE(mb.Valid());
}

TEST_F(Commands, NaNPrimaryVariableReadsZeroAndNotValid)
{
    ASSERT_TRUE(engine.RdPrimaryVariable());
    // 7F C0 00 00 is a NaN. The command still succeeds and PV reads 0, so Valid is what tells this
    // from a measured zero.
    ASSERT_EQ(Answer(1, { 45, 0x7F, 0xC0, 0x00, 0x00 }), cerr_OK);
    EXPECT_EQ(engine.MeasBlock()->PV(), 0.0f);
    EXPECT_FALSE(engine.MeasBlock()->Valid());
}

TEST_F(Commands, TagDescriptorDateAndMessage)
{
    engine.SetTag(QStringLiteral("lt-101"));
    engine.SetDescriptor(QStringLiteral("TANK 4"));
    engine.SetDate(EncodeDateTime(2024, 3, 9));
    ASSERT_TRUE(engine.WrTagDescDate());
    Bytes req = RequestData();
    // Four characters pack into three bytes: the tag's 8 take 6, the descriptor's 16 take 12, and
    // day, month and year less 1900 add 3, which makes 21. For 9 March 2024 the date is 9, 3, 124.
    // The packed form has no lower case, hence LT-101, and is filled up with spaces, which the
    // decoder trims.
    ASSERT_EQ(req.size(), 21u);
    EXPECT_EQ(PackedASCIIToStr(req.data(), 6), QStringLiteral("LT-101  "));
    EXPECT_EQ(PackedASCIIToStr(req.data() + 6, 12), QStringLiteral("TANK 4          "));
    EXPECT_EQ((Bytes(req.end() - 3, req.end())), (Bytes { 9, 3, 124 }));

    // The reply is the same layout; a day that does not exist gives 1 January 1900.
    req[18] = 31;
    req[19] = 2;
    engine.SetTag(QString());
    ASSERT_EQ(Answer(18, req), cerr_OK);
    EXPECT_EQ(engine.Tag(), QStringLiteral("LT-101"));
    EXPECT_EQ(engine.Descriptor(), QStringLiteral("TANK 4"));
    EXPECT_EQ(engine.Date(), EncodeDateTime(1900, 1, 1));

    engine.SetMessage(QStringLiteral("hello"));
    ASSERT_TRUE(engine.WrMessage());
    const Bytes msg = RequestData();
    ASSERT_EQ(msg.size(), 24u);
    engine.SetMessage(QString());
    ASSERT_EQ(Answer(17, msg), cerr_OK);
    EXPECT_EQ(engine.Message(), QStringLiteral("HELLO"));
}

TEST_F(Commands, LongTagBothWays)
{
    engine.DeviceIdentData()->SetLongTag(QStringLiteral("Level north"));
    ASSERT_TRUE(engine.WriteLongTag());
    const Bytes req = RequestData();
    ASSERT_EQ(req.size(), 32u);
    // The long tag is not packed: one byte for each character, case kept, zeros behind. Its 11
    // characters fill bytes 0 to 10, so byte 11 is the first filler.
    EXPECT_EQ(req[11], 0);
    engine.DeviceIdentData()->SetLongTag(QString());
    ASSERT_EQ(Answer(22, req), cerr_OK);
    EXPECT_EQ(engine.DeviceIdentData()->LongTag(), QStringLiteral("Level north"));
}

TEST_F(Commands, Cmd9SlotsAndLength)
{
    ASSERT_TRUE(engine.ReadDeviceVariablesWithStatus(3, { 0, 1, 2 }));
    EXPECT_EQ(RequestData(), (Bytes { 0, 1, 2 }));
    Bytes body { 0x11 };
    for (int i = 0; i < 3; ++i) {
        body.insert(body.end(), { uint8_t(i), uint8_t(64 + i), 45 });
        for (uint8_t b : Floats({ float(i) + 0.5f }))
            body.push_back(b);
        body.push_back(0xC0);
    }
    body.insert(body.end(), { 0, 0, 0x12, 0x34 });
    // One extended status byte, three slots of 8 (code, class, unit, 4 float bytes, status) and a
    // 4-byte time make 29; Answer adds 2. With one byte less the decoder gives cerr_SLAVEERROR,
    // and the same request can still be answered afterwards.
    ASSERT_EQ(body.size() + 2, 31u);
    Bytes shortBody(body.begin(), body.end() - 1);
    EXPECT_EQ(Answer(9, shortBody), cerr_SLAVEERROR);
    ASSERT_EQ(Answer(9, body), cerr_OK);
    auto* holder = dynamic_cast<TDevSlotItemsHolder*>(engine.SlotItemsHolder());
    ASSERT_NE(holder, nullptr);
    ASSERT_EQ(holder->SlotItems()->Count(), 3);
    EXPECT_EQ(holder->ExtendedDeviceStatus(), 0x11);
    const TDevSlotItem* s2 = holder->SlotItems()->GetItem(2);
    EXPECT_EQ(s2->VariableCode(), 2);
    EXPECT_EQ(s2->VariableClass(), 66);
    EXPECT_EQ(s2->VariableValue(), 2.5);
    EXPECT_EQ(s2->VariableStatus(), 0xC0);
    EXPECT_EQ(s2->TimeStamp(), 0x1234u);
    EXPECT_TRUE(s2->Enabled());
}

TEST_F(Commands, Cmd33FillsOnlyWhatCame)
{
    EXPECT_FALSE(engine.RDTransVars(0, {}));
    EXPECT_FALSE(engine.RDTransVars(5, {}));
    // Counts of 0 and 5 are refused; with 3, the fourth code is not sent. The reply brings 12
    // bytes, two slots of 6, so the third slot exists but stays disabled.
    ASSERT_TRUE(engine.RDTransVars(3, { 7, 8, 9, 0 }));
    EXPECT_EQ(RequestData(), (Bytes { 7, 8, 9 }));
    Bytes body { 7, 45 };
    for (uint8_t b : Floats({ 3.0f }))
        body.push_back(b);
    body.insert(body.end(), { 8, 32 });
    for (uint8_t b : Floats({ 4.0f }))
        body.push_back(b);
    ASSERT_EQ(Answer(33, body), cerr_OK);
    auto* holder = dynamic_cast<TDevSlotItemsHolder*>(engine.SlotItemsHolder());
    ASSERT_EQ(holder->SlotItems()->Count(), 3);
    EXPECT_TRUE(holder->SlotItems()->GetItem(1)->Enabled());
    EXPECT_EQ(holder->SlotItems()->GetItem(1)->VariableValue(), 4.0);
    EXPECT_FALSE(holder->SlotItems()->GetItem(2)->Enabled());
}

TEST_F(Commands, Cmd50And51Assignments)
{
    ASSERT_TRUE(engine.RdDynamicVarAssign());
    ASSERT_EQ(Answer(50, { 4, 5 }), cerr_OK);
    THART_RdDynamicVariableAssigments a;
    EXPECT_EQ(engine.GetDynamicVarAssign(a), 2);
    EXPECT_EQ(a.PV_VarCode, 4);
    EXPECT_EQ(a.SV_VarCode, 5);
    EXPECT_EQ(a.TV_VarCode, 0);

    // A count of 0 makes the builder fail and leaves no frame. With a count of 4 and a last code
    // of 0, three bytes go out, not four.
    engine.SetDynamicVarAssign(0, 1, 2, 3, 4);
    EXPECT_FALSE(engine.WrDynamicVarAssign());
    EXPECT_EQ(engine.OutgoingFrameSize(), 0);
    engine.SetDynamicVarAssign(4, 1, 2, 3, 0);
    ASSERT_TRUE(engine.WrDynamicVarAssign());
    EXPECT_EQ(RequestData(), (Bytes { 1, 2, 3 }));
}

TEST_F(Commands, Cmd40FixedCurrent)
{
    ASSERT_TRUE(engine.EnterExitFixCurrentMode(0.0f));
    ASSERT_EQ(Answer(40, Floats({ 0.0f })), cerr_OK);
    EXPECT_TRUE(engine.FixedCurrentModeOff());
    EXPECT_EQ(engine.GetFixedCurrentValue(), 0.0f);
    ASSERT_TRUE(engine.EnterExitFixCurrentMode(12.0f));
    EXPECT_EQ(RequestData(), Floats({ 12.0f }));
    ASSERT_EQ(Answer(40, Floats({ 12.0f })), cerr_OK);
    EXPECT_FALSE(engine.FixedCurrentModeOff());
    EXPECT_EQ(engine.GetFixedCurrentValue(), 12.0f);
}

TEST_F(Commands, Cmd48StatusBytes)
{
    ASSERT_TRUE(engine.RdAllAdditionalTransmitteStatus());
    EXPECT_TRUE(RequestData().empty());
    ASSERT_EQ(Answer(48, { 1, 2, 3, 4, 5, 6, 7, 8 }), cerr_OK);
    auto* holder = dynamic_cast<TAdditionalTransmitterStatusAndError*>(engine.AdditionalTransmitterStatusAndError());
    ASSERT_NE(holder, nullptr);
    EXPECT_EQ(holder->UsedByteNum(), 8);
    EXPECT_TRUE(holder->UseEnabledOperatingMode2());
    EXPECT_FALSE(holder->UseEnabledAnalogOutputSaturated());
    EXPECT_TRUE(holder->UsedOn());
    // This request carries the first three status bytes of the last reply, so the eight-byte
    // answer has to come before it.
    ASSERT_TRUE(engine.ReadAdditionalTransmitteStatus(3));
    EXPECT_EQ(RequestData(), (Bytes { 1, 2, 3 }));
    Bytes many(40, 0xAA);
    ASSERT_EQ(Answer(48, many), cerr_OK);
    EXPECT_EQ(holder->UsedByteNum(), 25) << "at most 25 status bytes are kept";
}

TEST_F(Commands, OutputInfoAndRevision7Tails)
{
    Bytes body { 0, 1, 45 };
    for (uint8_t b : Floats({ 10.0f, 0.5f, 2.0f }))
        body.push_back(b);
    body.insert(body.end(), { 1, 0 });
    ASSERT_TRUE(engine.RdPVOutputInfo());
    ASSERT_EQ(Answer(15, body), cerr_OK);
    EXPECT_EQ(engine.OutputInfo().UpperRangeValue, 10.0f);
    EXPECT_EQ(engine.Damping(), 2.0f);
    EXPECT_TRUE(engine.DeviceIsWriteProtected());
    EXPECT_EQ(engine.OutputInfo().PVAnalogChannelFlags, 0);

    engine.SetDeviceIDData({ true, 0, 0x010203, 0x26, 0x0A01, 0, 7 });
    // A two-byte device type fills the first two address bytes, 0x0A and 0x01. Answer uses the old
    // address, so these replies are built by hand and bring their own two status zeros.
    const Bytes laddr7 { 0x0A, 0x01, 0x01, 0x02, 0x03 };
    ASSERT_TRUE(engine.RdTransmitterVarInfo(2));
    Bytes v { 0, 0, 2, 0, 0, 9, 45 };
    for (uint8_t b : Floats({ 5.0f, -1.0f, 0.2f, 0.1f }))
        v.push_back(b);
    EXPECT_EQ(engine.Process(Q(LongReply(laddr7, 54, v))), cerr_OK) << "a short revision-7 reply keeps its tail zero";
    EXPECT_EQ(engine.GetTransmitterVarInfo().TransVarUpperLimit, 5.0f);
    EXPECT_EQ(engine.GetTransmitterVarInfo().DeviceVariableAcquisitionPeriod, 0u);
    // Of these seven bytes the second is the family code, 4. Then come the period 00 00 01 00,
    // high byte first, which is 0x100, and the properties, 0x80.
    v.insert(v.end(), { 3, 4, 0, 0, 1, 0, 0x80 });
    ASSERT_TRUE(engine.RdTransmitterVarInfo(2));
    ASSERT_EQ(engine.Process(Q(LongReply(laddr7, 54, v))), cerr_OK);
    EXPECT_EQ(engine.GetTransmitterVarInfo().DeviceVariableFamilyCode, 4);
    EXPECT_EQ(engine.GetTransmitterVarInfo().DeviceVariableAcquisitionPeriod, 0x100u);
    EXPECT_EQ(engine.GetTransmitterVarInfo().DeviceVariableProperties, 0x80);
}

TEST_F(Commands, PollAddressRevisionDifference)
{
    engine.DeviceIdentData()->SetShortAddress(0);
    ASSERT_TRUE(engine.WrPollAddr());
    EXPECT_EQ(RequestData(), (Bytes { 0 }));
    engine.SetDeviceIDData({ true, 0, 0x010203, 0x26, 0x0A01, 0, 7 });
    ASSERT_TRUE(engine.WrPollAddr());
    EXPECT_EQ(RequestData(), (Bytes { 0, 1 }));
}

TEST_F(Commands, UnknownCommandAndNames)
{
    // The frame for command 7 is put together by hand. The engine has a name for this command but
    // no decoder, so the reply is refused as unknown; its number is kept all the same, as the name
    // read back below shows.
    engine.BeginLongSlaveFrame(engine.Laddress(), 7);
    ASSERT_TRUE(engine.EndLongSlaveFrame());
    EXPECT_EQ(Answer(7, { 1, 2 }), cerr_UNKOWNCMD);
    EXPECT_EQ(engine.GetCommandNameStr(5), QString());
    EXPECT_EQ(engine.GetCommandNameStr(0), QStringLiteral("Read Uniqued ID"));
    EXPECT_EQ(engine.GetLastReceivedCommandNameStr(), QStringLiteral("Read Loop Configuration"));
    EXPECT_EQ(engine.GetClassName(), QStringLiteral("HART_Generic"));
}

TEST_F(Commands, UnitTextsFromTheUnitTable)
{
    struct Case {
        uint8_t code;
        const char* text;
    };
    // A code without a text, here 1 and 200, gives an empty string and no placeholder.
    for (Case c : { Case { 1, "" }, Case { 200, "" }, Case { 45, "m" }, Case { 39, "mA" } })
        EXPECT_EQ(engine.GetDim(c.code), QString::fromUtf8(c.text)) << int(c.code);
    ASSERT_TRUE(engine.RdPrimaryVariable());
    ASSERT_EQ(Answer(1, { 45, 0x3F, 0x80, 0, 0 }), cerr_OK);
    EXPECT_EQ(engine.MeasBlock()->PVUnit(), QStringLiteral("m"));
}
