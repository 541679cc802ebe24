// The batches of the model engines, read back step by step: each command step
// is built and its request read from the frame, each gate shows as "gate".
#include "devices/HARTZorKR610.h"
#include "devices/HARTZorP350.h"
#include "devices/ModelTestSupport.h"

using namespace zortest;

namespace {

// A step that sent nothing keeps -1 and empty data, so a test can compare commands and gates in
// one list.
struct Step {
    int Cmd = -1; // -1: a gate or separator
    Bytes Data;
};

// Really runs the query functions, so whatever they change in the engine has happened when this
// returns. ControlAndAnswerFnc is not called, so gates are listed but not evaluated, and no reply
// is handed in between the steps.
std::vector<Step> Steps(THART_Generic& engine)
{
    std::vector<Step> out;
    TBatchList& list = engine.BatchList();
    for (int i = 0; i < list.Count(); ++i) {
        const TBatchListItem item = *list.Item(i);
        Step s;
        // The order matters: the function may be empty, then it has to agree to send, and only
        // then is the frame worth reading. A command step whose query returns false is therefore
        // listed just like a gate.
        if (item.QueryFnc && item.QueryFnc() && engine.OutgoingFrameSize() > 0) {
            const Request r = ParseRequest(engine.OutgoingFrame());
            s.Cmd = r.Cmd;
            s.Data = r.Data;
        }
        out.push_back(s);
    }
    return out;
}

std::vector<int> Cmds(const std::vector<Step>& steps)
{
    std::vector<int> c;
    for (const Step& s : steps)
        c.push_back(s.Cmd);
    return c;
}

Bytes FloatBytes(float f)
{
    Bytes b;
    harttest::PutFloat(b, f);
    return b;
}

using P350BatchTest = ModelEngineTest<THART_ZorP350>;
using KR610BatchTest = ModelEngineTest<THART_ZorKR610>;

// Must stay equal to the default of Step::Cmd.
constexpr int kGate = -1;

TEST_F(P350BatchTest, SimulationStartAndExitSend180FromTheParameterTable)
{
    ASSERT_TRUE(engine.PrepareEnterExitSimulationMode(1, 10, 0.5f, 2.5f, 30));
    std::vector<Step> s = Steps(engine);
    // Remote mode is entered and left around command 180, and the status reads 128 and 48 follow
    // once it has been left.
    ASSERT_EQ(Cmds(s), (std::vector<int> { 130, 180, 130, 128, 48 }));
    EXPECT_EQ(s[0].Data.back(), 1);  // enter remote
    EXPECT_EQ(s[2].Data.back(), 0);  // exit remote
    EXPECT_EQ(s[1].Data, Sim180Data(1, 10, 0.5f, 2.5f, 30));
    EXPECT_TRUE(s[4].Data.empty());

    // Leaving changes only P84: the stored cycle time and values go out again.
    ASSERT_TRUE(engine.PrepareExitSimulationMode());
    s = Steps(engine);
    ASSERT_EQ(Cmds(s), (std::vector<int> { 130, 180, 130, 128, 48 }));
    EXPECT_EQ(s[1].Data, Sim180Data(0, 10, 0.5f, 2.5f, 30));
}

TEST_F(P350BatchTest, SimulationWordsBeyondTheirRangeGoOutAsZero)
{
    // Gives the table a valid set first, so that only the two parameters overwritten below are out
    // of range.
    ASSERT_TRUE(engine.PrepareEnterExitSimulationMode(2, 5, 1.0f, 1.0f, 7));
    engine.SetParam(85, 70000); // values the table got from elsewhere
    engine.SetParam(88, -3);
    ASSERT_TRUE(engine.WriteSimulation_Cmd180());
    // 70000 does not fit in 16 bits and -3 is negative. Both go out as 0, while the mode 2 and the
    // two floats are sent unchanged.
    EXPECT_EQ(ParseRequest(engine.OutgoingFrame()).Data, Sim180Data(2, 0, 1.0f, 1.0f, 0));
}

TEST_F(P350BatchTest, ServiceBatches)
{
    ASSERT_TRUE(engine.PrepareTOT1ClearBatch());
    std::vector<Step> s = Steps(engine);
    // The clear command 137 carries no data and is framed by entering and leaving remote mode.
    EXPECT_EQ(Cmds(s), (std::vector<int> { 130, 137, 130 }));
    EXPECT_TRUE(s[1].Data.empty());

    TZorGuardCodes codes;
    // The reset step sends this code after its selector with the high byte first, so 0x1357
    // becomes 0x13, 0x57.
    codes.FactoryResetCode = 0x1357;
    engine.SetGuardCodes(codes);
    ASSERT_TRUE(engine.PrepareFactoryResetWithOverwriteUserThresholdWithCalTh());
    s = Steps(engine);
    ASSERT_GE(s.size(), 3u);
    EXPECT_EQ(s[0].Cmd, 130);
    EXPECT_EQ(s[0].Data.back(), 170); // sensor-calibration mode
    EXPECT_EQ(s[1].Cmd, 191);
    EXPECT_EQ(s[1].Data, (Bytes { 10, 0x13, 0x57 }));
    EXPECT_EQ(s[2].Cmd, 130);

    ASSERT_TRUE(engine.PrepareFactoryResetWithFullFactoryReset());
    s = Steps(engine);
    ASSERT_EQ(Cmds(s), (std::vector<int> { 130, 191, 130 }));
    // The full reset uses the same three commands and differs in the selector, 85 in place of 10.
    EXPECT_EQ(s[1].Data[0], 85);
}

TEST_F(P350BatchTest, FixedCurrentGoesThroughCommand40)
{
    ASSERT_TRUE(engine.PrepareEnterFactoryCalModeWithFixCurrentMode(12.0f));
    std::vector<Step> s = Steps(engine);
    // The mode is entered with 130 and the current is set last, through command 40 with the float
    // alone as its data.
    ASSERT_EQ(Cmds(s), (std::vector<int> { 130, 135, 40 }));
    EXPECT_EQ(s[0].Data.back(), 85);
    EXPECT_EQ(s[2].Data, FloatBytes(12.0f));
    // No reply was handed in, so the flag already follows from preparing the batch or building its
    // requests, not from the device's answer.
    EXPECT_TRUE(engine.FixCurrentModeOnAtCalMode());

    ASSERT_TRUE(engine.PrepareExitFactoryCalModeWithCancel());
    s = Steps(engine);
    // Leaving goes in reverse: a current of 0 ends the fixed output first, and then 130 ends the
    // calibration mode with 2, its cancel value.
    ASSERT_EQ(Cmds(s), (std::vector<int> { 40, 130 }));
    EXPECT_EQ(s[0].Data, FloatBytes(0.0f));
    EXPECT_EQ(s[1].Data.back(), 2);
    EXPECT_FALSE(engine.FixCurrentModeOnAtCalMode());
}

TEST_F(P350BatchTest, PollingStatusAndIdentBatches)
{
    engine.PrepareMeasBatch();
    std::vector<Step> s = Steps(engine);
    ASSERT_GE(s.size(), 2u);
    // A pass begins before its first request: the values it reads are marked as its own.
    EXPECT_EQ(s[0].Cmd, kGate);
    const uint64_t pass = engine.MeasBlock()->ReadPass();
    // Steps did not run this gate, so it is called by hand here. It lets the batch go on with 1
    // and raises the pass number by exactly one.
    EXPECT_EQ(engine.BatchList().Item(0)->ControlAndAnswerFnc(), 1);
    EXPECT_EQ(engine.MeasBlock()->ReadPass(), pass + 1);
    EXPECT_EQ(s[1].Cmd, 141);
    // The polled parameters are declared but unchecked: no parameter read is due.
    const TPollingParamItems* polled = engine.PollingParameterHolder()->PollingParameterTable();
    ASSERT_EQ(polled->Count(), 2);
    EXPECT_NE(polled->FoundItem(72), nullptr);
    EXPECT_NE(polled->FoundItem(77), nullptr);
    EXPECT_FALSE(polled->FoundItem(72)->Checked());
    EXPECT_TRUE(polled->FoundItem(77)->UplDwnl());

    engine.PrepareGetDeviceStatusBatch();
    EXPECT_EQ(Cmds(Steps(engine)), (std::vector<int> { 128, 48 }));

    engine.PrepareIdentBatch();
    s = Steps(engine);
    ASSERT_FALSE(s.empty());
    EXPECT_EQ(s.back().Cmd, 170);
    EXPECT_EQ(s.back().Data, (Bytes { 0 }));
}

TEST_F(P350BatchTest, CalibrationPollingBatch)
{
    engine.SetDeviceCalUzemMod(true);
    engine.SetEnabledEnterFactCalModeAtDevMeasPolling(true);
    engine.PrepareMeasBatch();
    const std::vector<Step> s = Steps(engine);
    // In calibration mode the pass enters that mode with 130 before it reads anything, and a
    // further gate stands directly before command 3.
    ASSERT_EQ(Cmds(s), (std::vector<int> { kGate, kGate, 130, 48, 141, kGate, 3 }));
    EXPECT_EQ(s[2].Data.back(), 85);
    // The command-3 gate follows the option.
    const TBatchListItem* gate = engine.BatchList().Item(5);
    // The gate gives 2 while the option is off and 1 once it is on. The item was fetched once and
    // the batch is not rebuilt, so the option is looked up when the gate runs and can be switched
    // during polling.
    EXPECT_EQ(gate->ControlAndAnswerFnc(), 2);
    engine.SetEnabledCmd003ReadAtPolling(true);
    EXPECT_EQ(gate->ControlAndAnswerFnc(), 1);

    engine.SetFixCurrentValueAtCalMode(8.0f);
    // Switching the mode off also drops the stored current, here from 8 to 0, so it cannot carry
    // over into the next calibration.
    engine.SetDeviceCalUzemMod(false);
    EXPECT_EQ(engine.FixCurrentValueAtCalMode(), 0.0f);
}

TEST_F(KR610BatchTest, PollingStatusAndIdentBatches)
{
    engine.PrepareMeasBatch();
    const std::vector<int> cmds = Cmds(Steps(engine));
    ASSERT_GE(cmds.size(), 4u);
    // Only the first four steps are fixed by this test. Unlike the P350, the KR610 reads 128 and
    // 129 before 141 and declares no polled parameters.
    EXPECT_EQ(std::vector<int>(cmds.begin(), cmds.begin() + 4), (std::vector<int> { kGate, 128, 129, 141 }));
    EXPECT_EQ(engine.PollingParameterHolder()->PollingParameterTable()->Count(), 0);

    engine.PrepareIdentBatch();
    const std::vector<Step> s = Steps(engine);
    ASSERT_GE(s.size(), 2u);
    EXPECT_EQ(s[s.size() - 2].Cmd, kGate);
    EXPECT_EQ(s.back().Cmd, 170);
}

TEST_F(KR610BatchTest, ParameterBatchesFirstReadP98)
{
    // Only P110 is selected, yet the batch has to open with P98 and a gate before anything else is
    // read.
    engine.SetParamChecked(110, true);
    engine.PrepareParamReadBatch();
    const std::vector<Step> s = Steps(engine);
    ASSERT_GE(s.size(), 2u);
    EXPECT_EQ(s[0].Cmd, 131);
    EXPECT_EQ(s[0].Data, (Bytes { 98 }));
    EXPECT_EQ(s[1].Cmd, kGate);
}

TEST_F(KR610BatchTest, ThresholdResetEndsWithTheMapUnitGate)
{
    ASSERT_TRUE(engine.PrepareFactoryResetWithOverwriteUserThresholdWithCalTh());
    const std::vector<Step> s = Steps(engine);
    // The steps between the reset and the closing gate are left open, so only the second and the
    // last are checked.
    ASSERT_GE(s.size(), 4u);
    EXPECT_EQ(s[1].Cmd, 191);
    EXPECT_EQ(s.back().Cmd, kGate);
}

TEST(ModelFactoryIDBatchTest, ReadChoosesOneStep)
{
    const auto bit = FactIDBit;
    const TFactoryIDTableTypes fourTexts = bit(tFactIDTable_ArticleNumber) | bit(tFactIDTable_SerialNumber)
        | bit(tFactIDTable_ElteroSzam) | bit(tFactIDTable_SensorSerialNumber);
    // Article, serial, Eltero and sensor numbers have the codes 1, 2, 4 and 8, and all four
    // together are read with 15. A partial selection is not summed: Eltero with serial gives 2,
    // not 6. Basic wins over a partial selection but not over all four. The labelled name exists
    // for the KR610 only, where it also goes before the program version.
    const struct {
        TFactoryIDTableTypes Selection;
        int P350Code, KR610Code; // -1: no step
    } cases[] = {
        { fourTexts, 15, 15 },
        { TFactoryIDTableTypes(fourTexts | bit(tFactIDTable_Basic)), 15, 15 },
        { TFactoryIDTableTypes(bit(tFactIDTable_Basic) | bit(tFactIDTable_SerialNumber)), 0, 0 },
        { bit(tFactIDTable_ArticleNumber), 1, 1 },
        { TFactoryIDTableTypes(bit(tFactIDTable_ElteroSzam) | bit(tFactIDTable_SerialNumber)), 2, 2 },
        { bit(tFactIDTable_ElteroSzam), 4, 4 },
        { TFactoryIDTableTypes(bit(tFactIDTable_SensorSerialNumber) | bit(tFactIDTable_FlashID)), 8, 8 },
        { TFactoryIDTableTypes(bit(tFactIDTable_ProgramVersion) | bit(tFactIDTable_FlashID)), 240, 240 },
        { bit(tFactIDTable_FlashID), 250, 250 },
        { bit(tFactIDTable_LabeledName), -1, 16 },
        { TFactoryIDTableTypes(bit(tFactIDTable_LabeledName) | bit(tFactIDTable_ProgramVersion)), 240, 16 },
        { 0, -1, -1 },
    };
    THART_ZorP350 p350;
    THART_ZorKR610 kr610;
    Address(p350);
    Address(kr610);
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.Selection));
        // Both engines are used for all rows, so a refused selection must also empty the list that
        // an earlier row has filled.
        for (auto [engine, code] : { std::pair<THART_ZorModelEngine*, int>(&p350, c.P350Code), { &kr610, c.KR610Code } }) {
            EXPECT_EQ(engine->PrepareRdFactoryIDTables(c.Selection), code >= 0);
            const std::vector<Step> s = Steps(*engine);
            if (code < 0) {
                EXPECT_TRUE(s.empty());
                continue;
            }
            ASSERT_EQ(s.size(), 1u);
            EXPECT_EQ(s[0].Cmd, 170);
            EXPECT_EQ(s[0].Data, (Bytes { uint8_t(code) }));
        }
    }
}

TEST_F(P350BatchTest, FactoryTextWritesAreCutTo16Bytes)
{
    engine.FactoryIDTables()->SetPartNumber(QStringLiteral("ABCDEFGHIJKLMNOPQRST"));
    engine.FactoryIDTables()->SetSensorSerialNumber(QStringLiteral("S1"));
    ASSERT_TRUE(engine.PrepareWrFactoryIDTables(FactIDBit(tFactIDTable_ArticleNumber) | FactIDBit(tFactIDTable_SensorSerialNumber)
                                                    | FactIDBit(tFactIDTable_LabeledName),
                                                false));
    const std::vector<Step> s = Steps(engine);
    // Three texts are asked for but only two 171 steps follow, because the P350 has no step for
    // the labelled name.
    ASSERT_EQ(Cmds(s), (std::vector<int> { 128, 48, kGate, 130, 171, 171, 130 }));
    EXPECT_EQ(s[3].Data.back(), 85);
    Bytes article { 1 };
    // The code byte is followed by the first 16 of the 20 characters set above.
    for (char c : QByteArray("ABCDEFGHIJKLMNOP"))
        article.push_back(uint8_t(c));
    EXPECT_EQ(s[4].Data, article);
    Bytes sensor { 8, 'S', '1' };
    // A short text is padded with zeros to the full field: one code byte, "S1" and 14 zeros make
    // 17 bytes.
    sensor.resize(17, 0);
    EXPECT_EQ(s[5].Data, sensor);

    // The basic table cannot be written. The call returns false and leaves no steps behind,
    // although the batch before it had seven.
    EXPECT_FALSE(engine.PrepareWrFactoryIDTables(FactIDBit(tFactIDTable_Basic), true));
    EXPECT_TRUE(engine.IsBatchListEmpty());
}

TEST_F(KR610BatchTest, LabelledNameIsWrittenLast)
{
    engine.FactoryIDTables()->SetLabeledName(QStringLiteral("TANK 7"));
    ASSERT_TRUE(engine.PrepareWrFactoryIDTables(FactIDBit(tFactIDTable_LabeledName) | FactIDBit(tFactIDTable_SerialNumber), true));
    const std::vector<Step> s = Steps(engine);
    ASSERT_EQ(Cmds(s), (std::vector<int> { 128, 48, kGate, 130, 171, 171, 130 }));
    // The serial number, code 2, goes before the labelled name, code 16, inside the same
    // remote-mode bracket.
    EXPECT_EQ(s[4].Data[0], 2);
    EXPECT_EQ(s[5].Data[0], 16);
    EXPECT_EQ(s[5].Data[1], 'T');
}

TEST_F(P350BatchTest, AfterReadStepsEndWithTheTextTablesUntilRead)
{
    // The call below adds to the list, so the list is emptied first to leave just the steps under
    // test.
    engine.BatchList().Clear();
    engine.AddBatchTo_GetInfosAfterParamRDBatch();
    std::vector<Step> s = Steps(engine);
    ASSERT_GE(s.size(), 2u);
    EXPECT_EQ(s[s.size() - 2].Cmd, kGate);
    EXPECT_EQ(s.back().Cmd, 170);
    EXPECT_EQ(s.back().Data, (Bytes { 15 }));
}

TEST(ModelCommandNamesTest, ModelCommandsAndDescriptorPages)
{
    THART_ZorP350 p350;
    THART_ZorKR610 kr610;
    Address(p350);
    Address(kr610);
    for (THART_ZorModelEngine* e : std::initializer_list<THART_ZorModelEngine*> { &p350, &kr610 }) {
        EXPECT_EQ(e->GetCommandNameStr(170), QStringLiteral("Read ID Tables data"));
        EXPECT_EQ(e->GetCommandNameStr(171), QStringLiteral("Write ID Tables data"));
        EXPECT_EQ(e->GetCommandNameStr(180), QStringLiteral("Enter/Exit device simulation mode"));
        // The names of 144 and 145 depend on the table and page of the last request, so a request
        // has to be built before the name is asked for. Page 3 appears as "(03)".
        ASSERT_TRUE(e->ReadTableByPageCmd144(12, 3));
        EXPECT_EQ(e->GetCommandNameStr(144), QStringLiteral("Read threshold curve destriptor page (03)"));
        ASSERT_TRUE(e->WriteTableByPageCmd145(12, 1));
        EXPECT_EQ(e->GetCommandNameStr(145), QStringLiteral("Write threshold curve destriptor page (01)"));
    }
    ASSERT_TRUE(kr610.ReadTableByPageCmd144(20, 2));
    EXPECT_EQ(kr610.GetCommandNameStr(144), QStringLiteral("Read HW Diagnostic data page (02)"));
    // Table 20 is named as the diagnostic page by the KR610 alone. The P350 can request the same
    // table but must not give it that name.
    ASSERT_TRUE(p350.ReadTableByPageCmd144(20, 2));
    EXPECT_NE(p350.GetCommandNameStr(144), QStringLiteral("Read HW Diagnostic data page (02)"));
}

} // namespace
