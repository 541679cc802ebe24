// The maker's commands on the engine alone: request bytes, reply decoding,
// status bits, names and the refusals that protect the device's settings.
#include "ZorTestSupport.h"
#include "core/IniFile.h"
#include "tables/VMTContainerV3.h"

#include <cmath>
#include <limits>

using namespace zortest;

namespace {

// Drives the engine without a transport. A test calls a request method, reads the frame it built
// through Built, and hands the device's answer to Reply, which returns the engine's verdict on it.
class ZorGenericTest : public ::testing::Test {
protected:
    void SetUp() override { Address(engine); }
    // Parses the frame the engine holds now, so it has to be called before another request
    // replaces that frame.
    Request Built() const { return ParseRequest(engine.OutgoingFrame()); }
    TPageEngine engine;
};

// Reply data of command 131/132: pair, number, attribute, unit, value.
Bytes ParamReply(uint8_t number, uint8_t attrib, uint8_t unit, const Bytes& value)
{
    Bytes d = Pair(0, 0);
    Append(d, { number, attrib, unit });
    Append(d, value);
    return d;
}

} // namespace

TEST_F(ZorGenericTest, PasswordGoesAsFourBcdDigits)
{
    // Each decimal digit takes four bits: 1234 goes out as 0x12 0x34. Of 12345 only the last four
    // digits are sent, 0x23 0x45. The second argument, 85, follows unchanged as the third byte.
    const struct {
        uint16_t Password;
        Bytes Wire;
    } cases[] = { { 0, { 0x00, 0x00 } }, { 1234, { 0x12, 0x34 } }, { 9999, { 0x99, 0x99 } }, { 12345, { 0x23, 0x45 } } };
    for (const auto& c : cases) {
        ASSERT_TRUE(engine.EnterExit(c.Password, 85));
        const Request r = Built();
        EXPECT_EQ(r.Cmd, 130);
        EXPECT_EQ(r.Data, (Bytes { c.Wire[0], c.Wire[1], 85 })) << c.Password;
    }
}

TEST_F(ZorGenericTest, ExitNameFollowsTheModeEntered)
{
    // Entering and leaving share command 130, so the name depends on the mode the engine last
    // entered. Leaving after sensor calibration names calibration; leaving after EnterRemote names
    // programming.
    engine.EnterSensCalMode();
    engine.ExitRemote();
    EXPECT_EQ(engine.GetCommandNameStr(130), "Exit remote calibration mode...");
    engine.EnterRemote();
    EXPECT_EQ(engine.GetCommandNameStr(130), "Enter remote programming mode...");
    engine.ExitRemote();
    EXPECT_EQ(engine.GetCommandNameStr(130), "Exit remote programming mode...");
    EXPECT_EQ(engine.GetCommandNameStr(128), "Read device variable (VOL)");
    EXPECT_EQ(engine.GetCommandNameStr(0), "Read Uniqued ID"); // the base's names stay
}

TEST_F(ZorGenericTest, StatusWordBits)
{
    // Each row sets one bit of the second word of the pair and then asks all eight queries. Only
    // the query of that bit may answer true, so two swapped or overlapping masks would show up.
    const struct {
        int Bit;
        bool (THART_ZorGeneric::*Query)() const;
    } bits[] = { { 3, &THART_ZorGeneric::DeviceIsManualMode }, { 4, &THART_ZorGeneric::DeviceIsRemoteMode },
                 { 5, &THART_ZorGeneric::SimulationIsActive }, { 6, &THART_ZorGeneric::UserPSWIsPresent },
                 { 8, &THART_ZorGeneric::DeviceIsUserLocked }, { 9, &THART_ZorGeneric::DeviceIsFactLocked },
                 { 11, &THART_ZorGeneric::DeviceIsDiagMode }, { 13, &THART_ZorGeneric::DeviceIsCalMode } };
    for (const auto& b : bits) {
        // Clears the state left by the row before, so that only the current bit can be set.
        ASSERT_TRUE(engine.LdDefault(0));
        ASSERT_EQ(Reply(engine, 135, Pair(0, uint16_t(1u << b.Bit))), cerr_OK);
        for (const auto& other : bits)
            EXPECT_EQ((engine.*other.Query)(), other.Bit == b.Bit) << "set " << b.Bit << " asked " << other.Bit;
    }
    ASSERT_TRUE(engine.LdDefault(0));
    // Here the bit is in the first word and the second is 0, so the calibrating state is judged
    // from the other word of the pair.
    ASSERT_EQ(Reply(engine, 135, Pair(0x8000, 0)), cerr_OK);
    EXPECT_FALSE(engine.DeviceCalibratingStatetOK());
}

TEST_F(ZorGenericTest, EnterReportsSuccessUnlessLocked)
{
    std::vector<bool> reports;
    engine.OnEnterSuccess = [&](TObject*, bool ok) { reports.push_back(ok); };
    // 0x0010 is bit 4, the remote mode, and reports success. 0x0040 is bit 6, the one
    // UserPSWIsPresent reads, and reports failure. Both replies are accepted with cerr_OK, so a
    // caller has to rely on the report and not on the reply's result.
    for (uint16_t status : { uint16_t(0x0010), uint16_t(0x0040) }) {
        ASSERT_TRUE(engine.EnterRemote());
        ASSERT_EQ(Reply(engine, 130, Pair(0, status)), cerr_OK);
    }
    EXPECT_EQ(reports, (std::vector<bool> { true, false }));
}

TEST_F(ZorGenericTest, PasswordIsTakenOnlyWhenTheWriteSucceeded)
{
    engine.SetPassword(1111);
    engine.SetNewPassword(2222);
    ASSERT_TRUE(engine.WritePassword());
    EXPECT_EQ(Built().Data, (Bytes { 0x22, 0x22 }));
    // The first word is not zero, so the device did not take the write. The reply itself is valid
    // and gives cerr_OK, yet the old password stays in use; taking the new one here would lock the
    // engine out of later entries.
    ASSERT_EQ(Reply(engine, 139, Pair(0x0004, 0)), cerr_OK);
    EXPECT_EQ(engine.GetPassword(), 1111);
    // The new password is still waiting after the failed write, so it is sent again without being
    // set again.
    ASSERT_TRUE(engine.WritePassword());
    ASSERT_EQ(Reply(engine, 139, Pair(0, 0)), cerr_OK);
    EXPECT_EQ(engine.GetPassword(), 2222);
}

TEST_F(ZorGenericTest, DeviceIdMovesOnlyAfterTheDeviceConfirmed)
{
    const uint32_t oldID = engine.GetDevIDFromLAddress();
    ASSERT_TRUE(engine.WriteZorDevIDCmd140(engine.GuardCodes().DeviceIdWriteCode, 0x123456));
    const Request r = Built();
    // The access code goes first, high byte first, then the three bytes of the ID: 0x123456
    // becomes 12 34 56.
    EXPECT_EQ(r.Data, (Bytes { uint8_t(hartcodes::kDeviceIdWriteCode >> 8), uint8_t(hartcodes::kDeviceIdWriteCode), 0x12, 0x34, 0x56 }));
    EXPECT_EQ(engine.GetDevIDFromLAddress(), oldID) << "moved before the device answered";

    // A reply naming another ID leaves the address alone.
    Bytes other = Pair(0, 0);
    Append(other, { 0x65, 0x43, 0x21 });
    ASSERT_EQ(Reply(engine, 140, other), cerr_OK);
    EXPECT_EQ(engine.GetDevIDFromLAddress(), oldID);

    // Asked again so that the confirming reply answers a request of its own.
    ASSERT_TRUE(engine.WriteZorDevIDCmd140(engine.GuardCodes().DeviceIdWriteCode, 0x123456));
    Bytes same = Pair(0, 0);
    Append(same, { 0x12, 0x34, 0x56 });
    ASSERT_EQ(Reply(engine, 140, same), cerr_OK);
    // The long address and the identification data have to move together; otherwise the engine
    // would address one ID and show another.
    EXPECT_EQ(engine.GetDevIDFromLAddress(), 0x123456u);
    EXPECT_EQ(engine.DeviceIdentData()->DevID(), 0x123456u);
}

TEST_F(ZorGenericTest, DeviceIdReplyOfZeroWithNothingPendingChangesNothing)
{
    const uint32_t oldID = engine.GetDevIDFromLAddress();
    ASSERT_TRUE(engine.WriteZorDevIDCmd140(0, 0));
    EXPECT_EQ(Built().Data, (Bytes { 0, 0, 0 })) << "no access code when it is 0";
    // The reply ends after the pair, with no ID to compare, and is refused.
    ASSERT_EQ(Reply(engine, 140, Pair(0, 0)), cerr_SLAVEERROR) << "too short";
    Bytes zero = Pair(0, 0);
    Append(zero, { 0, 0, 0 });
    // The reply's 0 equals the ID that was requested, yet the address must not turn into 0.
    ASSERT_EQ(Reply(engine, 140, zero), cerr_OK);
    EXPECT_EQ(engine.GetDevIDFromLAddress(), oldID);
}

TEST_F(ZorGenericTest, DeviceIdBatchNeedsSupport)
{
    // The base engine refuses and leaves its batch empty, so no half-built sequence can be
    // started. TPageEngine accepts and queues three commands.
    THART_ZorGeneric plain;
    EXPECT_FALSE(plain.PrepareWriteZorDevID(0x10));
    EXPECT_TRUE(plain.IsBatchListEmpty());
    EXPECT_TRUE(engine.PrepareWriteZorDevID(0x10));
    EXPECT_EQ(engine.BatchList().Count(), 3);
}

TEST_F(ZorGenericTest, FactoryResetStateAndGuardCodeSetting)
{
    // 255 stands until a reply to command 191 has delivered a state.
    EXPECT_EQ(engine.GetFactoryResetState(), 255);
    TZorGuardCodes codes;
    codes.FactoryResetCode = 0x0102;
    engine.SetGuardCodes(codes);
    ASSERT_TRUE(engine.PrepareFactoryResetWithClearUserLock());
    ASSERT_EQ(engine.BatchList().Count(), 3);
    // Calling the batch item's function builds its request, which shows the code set above and not
    // the default: after a leading 1, 0x0102 goes out as 01 02.
    ASSERT_TRUE(engine.BatchList().Item(1)->QueryFnc());
    EXPECT_EQ(Built().Cmd, 191);
    EXPECT_EQ(Built().Data, (Bytes { 1, 0x01, 0x02 }));
    Bytes d = Pair(0, 0);
    d.push_back(7);
    ASSERT_EQ(Reply(engine, 191, d), cerr_OK);
    EXPECT_EQ(engine.GetFactoryResetState(), 7);
}

TEST(ZorGuardCodesTest, SettingsReplaceDefaultsOnlyWithValidCodes)
{
    TIniFile ini;
    // 4660 fits in 16 bits and replaces the default. 70000 is above 65535 and is dropped rather
    // than cut to its low bits, and a key that is absent keeps its default as well.
    ini.SetText("[DeviceGuardCodes]\nDeviceIdWriteCode=4660\nFactoryResetCode=70000\n");
    const TZorGuardCodes codes = TZorGuardCodes::ReadFrom(ini);
    EXPECT_EQ(codes.DeviceIdWriteCode, 4660);
    EXPECT_EQ(codes.FactoryResetCode, hartcodes::kFactoryResetCode);
    EXPECT_EQ(codes.FeatureFlagsWriteCode, hartcodes::kFeatureFlagsWriteCode);
}

TEST_F(ZorGenericTest, SensorPointWriteInLearnMode)
{
    engine.SetSensorCalibItem(3, 1.5f, 2.5f);
    ASSERT_TRUE(engine.WrSensCalTableItem(3, true));
    // Point 3 goes out as 131, which is 128 + 3, when the second argument is true; the two floats
    // follow in the order they were set.
    Bytes expected { 131 };
    harttest::PutFloat(expected, 1.5f);
    harttest::PutFloat(expected, 2.5f);
    EXPECT_EQ(Built().Data, expected);
}

TEST_F(ZorGenericTest, IntegerParameterReadsAsUnsigned)
{
    ASSERT_TRUE(engine.RdParam(7));
    // Attribute 17 makes the four bytes an integer, high byte first: 0 0 1 0 is 256. Four bytes of
    // 0xFF give 4294967295; read as signed they would be -1, and read as a float they would be
    // NaN.
    ASSERT_EQ(Reply(engine, 131, ParamReply(7, 17, 0, { 0, 0, 1, 0 })), cerr_OK);
    EXPECT_EQ(engine.GetParam(7).Value, 256.0);
    EXPECT_EQ(engine.GetParam(7).Attrib, 17);
    ASSERT_TRUE(engine.RdParam(8));
    ASSERT_EQ(Reply(engine, 131, ParamReply(8, 17, 0, { 0xFF, 0xFF, 0xFF, 0xFF })), cerr_OK);
    EXPECT_EQ(engine.GetParam(8).Value, 4294967295.0);
}

TEST_F(ZorGenericTest, ParameterReplyNamingAnotherNumberIsNotTheAnswer)
{
    // Another parameter of the table, or a number beyond it: the reply answers another request.
    for (uint8_t named : { uint8_t(10), uint8_t(230) }) {
        // A value known beforehand shows whether the stray reply has overwritten the entry asked
        // for.
        engine.SetParam(9, 5.0);
        ASSERT_TRUE(engine.RdParam(9));
        Bytes value;
        harttest::PutFloat(value, 3.0f);
        EXPECT_EQ(Reply(engine, 131, ParamReply(named, 1, 45, value)), cerr_FRAMEERROR) << int(named);
        EXPECT_TRUE(engine.LastReplyForOtherRequest());
        EXPECT_EQ(engine.GetParam(9).Value, 5.0);
        EXPECT_EQ(engine.GetParam(10).Value, 0.0) << "nor is the entry it names written";
    }
}

TEST_F(ZorGenericTest, WriteAnsweredForAnotherParameterIsNotTheAnswer)
{
    engine.SetParam(5, 2.0);
    ASSERT_TRUE(engine.WrParam(5));
    Bytes value;
    harttest::PutFloat(value, 2.0f);
    EXPECT_NE(Reply(engine, 132, ParamReply(6, 1, 45, value)), cerr_OK);
    EXPECT_TRUE(engine.LastReplyForOtherRequest());
    // The reply is kept with the name of the parameter it answered, P06, beside the request's own
    // name, P05, so a message can show both.
    ASSERT_EQ(engine.LastStrayReplies().size(), 1u);
    EXPECT_EQ(engine.LastStrayReplies()[0].Names, QStringLiteral("P06"));
    EXPECT_EQ(engine.RequestNames(), QStringLiteral("P05"));
    EXPECT_EQ(engine.GetParam(6).Value, 0.0) << "another entry was written";
}

TEST_F(ZorGenericTest, TablePointReplyNamingAnotherPointIsNotTheAnswer)
{
    // The reply below is complete and well formed; only its point number, 1 instead of 2, gets it
    // refused. Its count of 3 must not size the table either.
    ASSERT_TRUE(engine.RdVMTPair(2));
    Bytes d = Pair(0, 0);
    Append(d, { 3, 1, 45 }); // point 1's reply
    harttest::PutFloat(d, 1.25f);
    d.push_back(43);
    harttest::PutFloat(d, 7.5f);
    EXPECT_EQ(Reply(engine, 133, d), cerr_FRAMEERROR);
    EXPECT_TRUE(engine.LastReplyForOtherRequest());
    EXPECT_EQ(engine.VMTPointCount(), 0) << "nothing of it is stored";
}

TEST_F(ZorGenericTest, IntegerParameterAFloatCannotCarryIsRefused)
{
    // A float has 24 significant bits. 16777216 is 2 to the power of 24 and fits exactly; 16777217
    // would arrive as 16777216, and 4294967295 as 4294967296. Such integers are refused, while 0.1
    // with attribute 1 is an ordinary float value and may be rounded.
    const struct {
        uint8_t Attrib;
        double Value;
        bool Sent;
    } cases[] = { { 17, 16777216.0, true }, { 17, 16777217.0, false }, { 17, 4294967295.0, false }, { 1, 0.1, true } };
    for (const auto& c : cases) {
        // The attribute comes from the device's reply, so the parameter is read before the write
        // can be judged by its kind.
        ASSERT_TRUE(engine.RdParam(20));
        Bytes v;
        harttest::PutFloat(v, 1.0f);
        ASSERT_EQ(Reply(engine, 131, ParamReply(20, c.Attrib, 0, v)), cerr_OK);
        engine.SetParam(20, c.Value);
        EXPECT_EQ(engine.WrParam(20), c.Sent) << c.Value;
        // A refused write leaves no frame behind that could be sent by mistake, and gives a reason
        // instead.
        EXPECT_EQ(engine.OutgoingFrameSize() > 0, c.Sent);
        EXPECT_EQ(engine.LastBuildRefusal().isEmpty(), c.Sent);
    }
}

TEST_F(ZorGenericTest, LinearisationPairsFillTheActiveTable)
{
    // The same exchange runs against the older and the newer table, since the mode decides which
    // of them the reply fills and the write reads.
    for (bool newer : { false, true }) {
        engine.SetNewVMTTableModeOn(newer);
        ASSERT_TRUE(engine.RdVMTPair(2));
        Bytes d = Pair(0, 0);
        Append(d, { 3, 2, 45 }); // the count, the point asked for
        harttest::PutFloat(d, 1.25f);
        d.push_back(43);
        harttest::PutFloat(d, 7.5f);
        ASSERT_EQ(Reply(engine, 133, d), cerr_OK);
        // The table takes the device's count of 3 although only point 2 has been read.
        EXPECT_EQ(engine.VMTPointCount(), 3);
        ASSERT_TRUE(engine.WrVMTPair(2)) << newer;
        const Request r = Built();
        // The write carries the point number and the two values without their unit codes.
        Bytes expected { 2 };
        harttest::PutFloat(expected, 1.25f);
        harttest::PutFloat(expected, 7.5f);
        EXPECT_EQ(r.Data, expected);
        // Points count from 1, so 0 and 4 lie just outside a table of three.
        EXPECT_FALSE(engine.WrVMTPair(0));
        EXPECT_FALSE(engine.WrVMTPair(4));
    }
}

// The table's device units are unknown until the device names them; the
// answer for the count alone (an empty table) names them too.
TEST_F(ZorGenericTest, AnEmptyTablesAnswerNamesTheDevicesTableUnits)
{
    engine.SetNewVMTTableModeOn(true);
    const TVMTableItems_V3* table = engine.NewVMT_Table()->VMTable();
    // Code 0 means that no unit is known yet; DevUnitsGiven tells this apart from a unit the
    // device has named.
    EXPECT_EQ(table->ColumnUnit(vmtcOutput).Code, 0);
    EXPECT_FALSE(table->DevUnitsGiven());
    ASSERT_TRUE(engine.RdVMTPair(0));
    Bytes d = Pair(0, 0);
    Append(d, { 0, 0, 45 }); // no point, the count asked for
    harttest::PutFloat(d, 0.0f);
    d.push_back(43);
    harttest::PutFloat(d, 0.0f);
    ASSERT_EQ(Reply(engine, 133, d), cerr_OK);
    EXPECT_EQ(engine.VMTPointCount(), 0);
    EXPECT_TRUE(table->DeviceTableUnitsAnswered());
    EXPECT_EQ(table->ColumnUnit(vmtcInput).Code, 45);
    EXPECT_EQ(table->ColumnUnit(vmtcOutput).Code, 43);
}

// The window's opening read asks the table's units alone: the answer names
// them and the device's count, and the list keeps its points.
TEST_F(ZorGenericTest, AUnitsReadLeavesTheListAsItIs)
{
    engine.SetNewVMTTableModeOn(true);
    TVMTableItems_V3* table = engine.NewVMT_Table()->VMTable();
    // One local point with values of its own, so that a reply that resized or overwrote the list
    // would be noticed.
    ASSERT_NE(table->AddNewItem(2, 3, QString()), nullptr);
    // -1 means that the device's count is unknown, which differs from a device that answered 0.
    EXPECT_EQ(table->DeviceTablePoints(), -1);
    // Uses command 133 like a read of the count. The reply looks the same for both, so the engine
    // has to remember which of the two was asked.
    ASSERT_TRUE(engine.RdVMTUnits());
    Bytes d = Pair(0, 0);
    Append(d, { 5, 0, 45 }); // five points held, the count asked for
    harttest::PutFloat(d, 0.0f);
    d.push_back(43);
    harttest::PutFloat(d, 0.0f);
    ASSERT_EQ(Reply(engine, 133, d), cerr_OK);
    EXPECT_EQ(table->Count(), 1) << "the list as it was";
    EXPECT_EQ(table->Items(0)->OutputValue(), 3.0);
    // The device's count is stored apart from the list's own, 5 against 1.
    EXPECT_EQ(table->DeviceTablePoints(), 5);
    EXPECT_TRUE(table->DeviceTableUnitsAnswered());
    EXPECT_EQ(table->DeviceTableUnit(true).Code, 43);
    // Named as the pages name it, not as the engine spells the answer.
    EXPECT_EQ(table->DeviceTableUnit(true).Str, QStringLiteral("CuMt"));
    EXPECT_EQ(table->DeviceTableUnit(false).Str, QStringLiteral("m"));
    // The next read of the table is a read again.
    ASSERT_TRUE(engine.RdVMTPair(0));
    // The same reply bytes as before, but after RdVMTPair(0) they resize the list from 1 item to
    // 5.
    ASSERT_EQ(Reply(engine, 133, d), cerr_OK);
    EXPECT_EQ(table->Count(), 5);
    EXPECT_EQ(table->Items(0)->Unit(vmtcOutput).Str, QStringLiteral("CuMt"));
}

// The answer to a point written names the point and the device's count: a
// device that still holds more points than the table sends (its closing
// point ends them) holds the point written all the same; the closing point's
// answer, beyond the device's new end, stores nothing.
TEST_F(ZorGenericTest, APointWrittenIsTheDevicesWhileItHoldsMoreThanTheTable)
{
    engine.SetNewVMTTableModeOn(true);
    TVMTableItems_V3* table = engine.NewVMT_Table()->VMTable();
    for (int n = 1; n <= 3; ++n)
        ASSERT_NE(table->AddNewItem(n, n * 10, QString()), nullptr);
    // Builds the answer to command 134: the count the device holds, the point, then unit and value
    // of the input and of the output.
    const auto reply = [&](uint8_t held, uint8_t point, float in, float out) {
        Bytes d = Pair(0, 0);
        Append(d, { held, point, 45 });
        harttest::PutFloat(d, in);
        d.push_back(43);
        harttest::PutFloat(d, out);
        return Reply(engine, 134, d);
    };
    ASSERT_TRUE(engine.WrVMTPair(2));
    // The device still holds 32 points while the table has 3. Point 2 is marked as downloaded, and
    // the 32 is kept as the device's count without stretching the list. Items counts from 0, so
    // point 2 is Items(1).
    ASSERT_EQ(reply(32, 2, 2, 20), cerr_OK);
    EXPECT_EQ(table->Items(1)->ItemState(), BTItemS_ItemValueDownloadedOk);
    EXPECT_EQ(table->Items(1)->Status(), QStringLiteral("OK!"));
    EXPECT_EQ(table->DeviceTablePoints(), 32);
    ASSERT_TRUE(engine.WrVMTZeroItem());
    // The closing point is number 4, one after the table's three, and the device now holds 3.
    // Storing it would add a fourth item of zeros.
    ASSERT_EQ(reply(3, 4, 0, 0), cerr_OK);
    EXPECT_EQ(table->Count(), 3);
    EXPECT_EQ(table->DeviceTablePoints(), 3);
}

TEST_F(ZorGenericTest, RemoteEntryModeFollowsMarksDeviceAndUser)
{
    // A special mode needs its bit in the device's set and in the user's. Parameter 52 gives 85
    // when both have 0x2; in the third row the user lacks it and the mode falls back to 1. With 52
    // and 85 marked, 170 needs 0x4 on both sides; the fourth row's device lacks it, and the result
    // is 1, not 85.
    const struct {
        std::vector<int> Marked;
        TRemoteModeEnTypes Device, User;
        uint8_t Mode;
    } cases[] = {
        { { 5 }, 0x7, 0x7, 1 },
        { { 52 }, 0x3, 0x3, 85 },
        { { 52 }, 0x3, 0x1, 1 },
        { { 52, 85 }, 0x3, 0x7, 1 },
        { { 52, 85 }, 0x7, 0x7, 170 },
    };
    for (const auto& c : cases) {
        // Marks add up, so those of the row before have to go first.
        engine.ClearParamTableChecked();
        for (int n : c.Marked)
            engine.SetParamChecked(n, true);
        engine.Supported = c.Device;
        engine.SetUserRemoteModeSettings(c.User);
        EXPECT_EQ(engine.RemoteEntryModeForCheckedParams(), c.Mode) << c.Marked.back();
    }
}

TEST_F(ZorGenericTest, MarkedParameterWalk)
{
    // 0 is a valid parameter number, so an empty selection needs kZorNoParam as its answer.
    EXPECT_EQ(engine.GetFirstCheckedParam(), kZorNoParam);
    // Takes in both ends of the table, 0 and 201; 202 is the first number beyond it and leaves the
    // count at 3.
    for (int n : { 0, 17, 201 })
        engine.SetParamChecked(n, true);
    engine.SetParamChecked(202, true); // ignored
    EXPECT_EQ(engine.GetParamCheckedNum(), 3);
    EXPECT_EQ(engine.GetFirstCheckedParam(), 0);
    EXPECT_EQ(engine.GetNextCheckedParam(0), 17);
    EXPECT_EQ(engine.GetNextCheckedParam(17), 201);
    EXPECT_EQ(engine.GetNextCheckedParam(201), kZorNoParam);
}

TEST_F(ZorGenericTest, MeasuredValuesOfCommand128)
{
    ASSERT_TRUE(engine.RdDevVar_Vol());
    Bytes d = Pair(0x0001, 0x0083);
    d.push_back(45);
    // A NaN stands for a value the device cannot give. PV is then stored as 0 and marked invalid,
    // while the block as a whole stays valid and the values after it are still decoded.
    harttest::PutFloat(d, std::numeric_limits<float>::quiet_NaN());
    d.push_back(45);
    harttest::PutFloat(d, 4.5f);
    harttest::PutFloat(d, 45.0f);
    harttest::PutFloat(d, 11.2f);
    ASSERT_EQ(Reply(engine, 128, d), cerr_OK);
    const THART_ZorGenericMeasBlock* mb = engine.ZorMeasBlock();
    EXPECT_TRUE(mb->Valid());
    EXPECT_EQ(mb->PV(), 0.0f);
    EXPECT_FALSE(mb->PV_Valid());
    EXPECT_EQ(mb->LEV(), 4.5f);
    EXPECT_EQ(mb->SV(), 4.5f) << "level copied into SV";
    EXPECT_EQ(mb->LEVpercent(), 45.0f);
    EXPECT_FLOAT_EQ(mb->Current(), 11.2f);
    EXPECT_EQ(mb->ModeState(), 3);
    EXPECT_TRUE(mb->RelayState());
    // One byte less cuts the last float short, and the reply must be refused rather than decoded
    // in part.
    d.pop_back();
    ASSERT_TRUE(engine.RdDevVar_Vol());
    EXPECT_NE(Reply(engine, 128, Bytes(d.begin(), d.begin() + 23)), cerr_OK);
}
