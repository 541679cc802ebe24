// The maker's batches on the line: what the simulated device receives, in
// which order and with which data, and what the engine makes of its answers.
#include "ZorLineSupport.h"

#include "tables/EchoInfoStorageHolderComp.h"
#include "tables/VMTContainer.h"

#include <cmath>
#include <set>

using namespace zortest;

namespace {

// A device engine as the model engines declare it, with command 141 taken as read.
class TLineEngine : public TPageEngine {
public:
    using TPageEngine::TPageEngine;
    // Accepts a command 141 reply once it has six data bytes, without storing any of them.
    bool Process_ReadDeviceVariablesExtCmd141() override { return HasData(6); }
};

// Runs an engine's prepared batch against one simulated device and keeps the requests seen on the
// line. A test sets values in the engine or the device, calls a Prepare method, then Run, and
// compares Seen with the expected commands and data. Engine and device keep their state between
// runs within a test, so tests that loop over cases have to reset marks and records themselves.
class ZorBatchLineTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(line.Open());
        ASSERT_TRUE(line.Identify(engine));
        // Drops the identification exchange, so that index 0 of Seen is the first request of the
        // batch under test.
        line.Line().ClearRecords();
    }

    RunResult Run() { return line.Run(engine); }
    // The cast is there because Seen is const while the line is reached through a non-const
    // accessor; the records are just read.
    std::vector<LineRequest> Seen() const { return SeenOnLine(const_cast<ZorLine&>(line).Line()); }

    ZorLine line;
    TLineEngine engine;
};

// Collects the mode bytes of the command 130 requests, whose data is a two-byte password followed
// by the mode. { 0x12, 0x34, 0 } yields 0. Positions in the result count the 130 requests, not the
// requests on the line.
std::vector<uint8_t> ModeBytes(const std::vector<LineRequest>& reqs)
{
    std::vector<uint8_t> modes;
    for (const auto& r : reqs)
        if (r.Cmd == 130 && r.Data.size() == 3)
            modes.push_back(r.Data[2]);
    return modes;
}

} // namespace

TEST_F(ZorBatchLineTest, PasswordWriteIsBracketedAndExitsWithTheNewPassword)
{
    engine.SetNewPassword(1234);
    engine.PreparePasswordWriteBatch();
    const RunResult r = Run();
    ASSERT_TRUE(r.Ok) << r.Message.toStdString();
    const auto seen = Seen();
    EXPECT_EQ(Commands(seen), (std::vector<int> { 130, 139, 130 }));
    // Remote mode is entered with the password still valid in the device, 0, and with mode 1.
    EXPECT_EQ(seen[0].Data, (Bytes { 0x00, 0x00, 1 }));
    // The password travels as decimal digits, one per half byte: 1234 becomes 0x12 0x34, not the
    // binary 0x04D2.
    EXPECT_EQ(seen[1].Data, (Bytes { 0x12, 0x34 }));
    // By now the device has taken the new password, so the closing request has to carry it; mode 0
    // leaves remote mode.
    EXPECT_EQ(seen[2].Data, (Bytes { 0x12, 0x34, 0 }));
    EXPECT_EQ(line.Device->Password(), 1234);
    EXPECT_EQ(line.Device->RemoteMode(), 0);
    EXPECT_EQ(engine.GetPassword(), 1234);
}

// With P00 marked among others, the batch first reads it from the device (131). If it differs, P00
// gets a remote mode bracket of its own before the other parameters are written in a second one.
TEST_F(ZorBatchLineTest, P00IsWrittenAloneAndOnlyWhenItChanged)
{
    // The device holds 2122. Writing 2122 changes nothing, so one bracket with parameter 5
    // remains; 2121 differs and adds the sequence 130, 132, 130 in front.
    const struct {
        double P00;
        std::vector<int> Cmds;
    } cases[] = {
        { 2122, { 131, 130, 132, 130 } },
        { 2121, { 131, 130, 132, 130, 130, 132, 130 } },
    };
    line.Device->SetParam(0, 2122);
    for (const auto& c : cases) {
        line.Line().ClearRecords();
        engine.SetP00NumberID(0);
        engine.ClearParamTableChecked();
        engine.SetParam(0, c.P00);
        engine.SetParam(5, 0.5);
        engine.SetParamChecked(0, true);
        engine.SetParamChecked(5, true);
        engine.PrepareParamWriteBatch();
        const RunResult r = Run();
        ASSERT_TRUE(r.Ok) << r.Message.toStdString();
        const auto seen = Seen();
        EXPECT_EQ(Commands(seen), c.Cmds) << c.P00;
        // The last request leaves remote mode, so the one before it is the last write: index 2 of
        // 4 or index 5 of 7. Its first data byte is the parameter number.
        EXPECT_EQ(seen.at(c.Cmds.size() - 2).Data.at(0), 5) << "the other parameter comes last";
        EXPECT_EQ(line.Device->Param(0).value, c.P00);
        EXPECT_DOUBLE_EQ(line.Device->Param(5).value, 0.5);
        // Puts the device's value back after a case that wrote it, so the result does not depend
        // on the order of the cases.
        line.Device->SetParam(0, 2122);
    }
}

// With no other parameter marked there is nothing to separate P00 from, so the preceding read is
// dropped and a single bracket is enough.
TEST_F(ZorBatchLineTest, OnlyP00MarkedIsWrittenTheOrdinaryWay)
{
    engine.SetP00NumberID(0);
    engine.SetParam(0, 2021);
    engine.SetParamChecked(0, true);
    engine.PrepareParamWriteBatch();
    ASSERT_TRUE(Run().Ok);
    EXPECT_EQ(Commands(Seen()), (std::vector<int> { 130, 132, 130 }));
    EXPECT_EQ(line.Device->Param(0).value, 2021);
}

TEST_F(ZorBatchLineTest, RemoteModeChosenByTheMarkedParameters)
{
    // A special mode is used when both the device and the user settings allow it. For parameter
    // 52, 0x3 with 0x3 gives mode 85, but 0x3 with 0x1 falls back to mode 1. For parameter 85, 0x7
    // with 0x7 gives 170, while a device with 0x3 gets mode 1 although the user allows 0x7.
    const struct {
        int Param;
        double Value;
        TRemoteModeEnTypes Device, User;
        uint8_t Mode;
        bool Written;
    } cases[] = {
        { 52, 1.5, 0x3, 0x3, 85, true },
        { 52, 2.5, 0x3, 0x1, 1, false }, // the device wants mode 85 for P50-P59
        { 85, 90, 0x7, 0x7, 170, true },
        { 85, 120, 0x3, 0x7, 1, true },
    };
    for (const auto& c : cases) {
        line.Line().ClearRecords();
        engine.ClearParamTableChecked();
        engine.Supported = c.Device;
        engine.SetUserRemoteModeSettings(c.User);
        engine.SetParam(c.Param, c.Value);
        engine.SetParamChecked(c.Param, true);
        engine.PrepareParamWriteBatch();
        const RunResult r = Run();
        EXPECT_EQ(r.Ok, c.Written) << c.Param << " " << r.Message.toStdString();
        // The first mode byte belongs to the request that enters remote mode, so it is there even
        // when the write is refused later.
        EXPECT_EQ(ModeBytes(Seen()).at(0), c.Mode);
        // Works because each case uses a value the device does not hold yet: the refused 2.5 finds
        // 1.5 from the case before it.
        EXPECT_EQ(line.Device->Param(c.Param).value == c.Value, c.Written);
        if (!r.Ok) { // as the network does after an error end in remote mode
            // Prepares the frame that leaves remote mode, and the next line sends it. Otherwise
            // the following case would start with the device still in the mode of the failed run.
            engine.CancelRemote();
            line.Exchange(engine.OutgoingFrame());
        }
    }
}

TEST_F(ZorBatchLineTest, LinearisationWriteReadAndDeleteAll)
{
    TVMTHolder* table = engine.VMT_Table();
    // Five points with output twice the input, from 1 to 2 up to 5 to 10.
    for (int i = 1; i <= 5; ++i)
        table->AddNewItem(float(i), float(i * 2), QString());
    engine.PrepareVMTWriteBatch();
    RunResult r = Run();
    ASSERT_TRUE(r.Ok) << r.Message.toStdString();
    auto seen = Seen();
    // Six writes for five points: the items are numbered from 1, and number 6 closes the table.
    EXPECT_EQ(Commands(seen), (std::vector<int> { 130, 134, 134, 134, 134, 134, 134, 130 }));
    EXPECT_EQ(seen[6].Data.at(0), 6) << "closing item after the last point";
    ASSERT_EQ(line.Device->Linearisation().size(), 5u);
    EXPECT_EQ(line.Device->Linearisation()[4].out, 10.0f);

    // Singly (page mode off) and by pages.
    for (bool pages : { false, true }) {
        line.Line().ClearRecords();
        // Empties the local table, so that the points checked below must come from the device.
        table->DelAllItems();
        engine.SetFastTableByPageReadWriteModeEnabled(pages);
        engine.PrepareVMTReadBatch();
        r = Run();
        ASSERT_TRUE(r.Ok) << r.Message.toStdString();
        seen = Seen();
        if (pages) {
            EXPECT_EQ(Commands(seen), (std::vector<int> { 144 }));
        } else {
            // Single reads number the items from 0, unlike the writes. The sixth read, index 5,
            // goes one past the last point and ends the run. ASSERT protects the indexing in the
            // loop below.
            ASSERT_EQ(Commands(seen), (std::vector<int> { 133, 133, 133, 133, 133, 133 }));
            for (int i = 0; i < 6; ++i)
                EXPECT_EQ(seen[size_t(i)].Data.at(0), i);
        }
        ASSERT_EQ(table->TableSize(), 5);
        EXPECT_EQ(table->Items(2)->InputValue(), 3.0f);
        EXPECT_EQ(table->Items(2)->OutputValue(), 6.0f);
    }

    // Deleting leaves the local table as it is until the device took it.
    line.Line().ClearRecords();
    ASSERT_TRUE(engine.PrepareVMTDelAllItemBatch());
    EXPECT_EQ(table->TableSize(), 5);
    EXPECT_EQ(table->Items(4)->OutputValue(), 10.0f);
    ASSERT_TRUE(Run().Ok);
    seen = Seen();
    // Two writes do the deleting. Both sides then hold the single point 1 to 1 instead of an empty
    // table; the first point was 1 to 2 before.
    EXPECT_EQ(Commands(seen), (std::vector<int> { 130, 134, 134, 130 }));
    ASSERT_EQ(line.Device->Linearisation().size(), 1u);
    EXPECT_EQ(line.Device->Linearisation()[0].in, 1.0f);
    ASSERT_EQ(table->TableSize(), 1);
    EXPECT_EQ(table->Items(0)->InputValue(), 1.0f);
    EXPECT_EQ(table->Items(0)->OutputValue(), 1.0f);
}

TEST_F(ZorBatchLineTest, FactoryResetRestoresTheDefaults)
{
    // Moves the parameter off its default of 0.3, so that the reset has something to restore.
    line.Device->SetParam(5, 2.0);
    ASSERT_TRUE(engine.PrepareNormalFactoryReset());
    const RunResult r = Run();
    ASSERT_TRUE(r.Ok) << r.Message.toStdString();
    const auto seen = Seen();
    EXPECT_EQ(Commands(seen), (std::vector<int> { 130, 191, 130 }));
    EXPECT_EQ(ModeBytes(seen), (std::vector<uint8_t> { 170, 0 }));
    // The reset code follows a zero byte, high byte first.
    EXPECT_EQ(seen[1].Data, (Bytes { 0, uint8_t(hartcodes::kFactoryResetCode >> 8), uint8_t(hartcodes::kFactoryResetCode) }));
    EXPECT_DOUBLE_EQ(line.Device->Param(5).value, 0.3);
    EXPECT_NE(engine.GetFactoryResetState(), 255);
}

// Up to five marked parameters take one command 131 each; from six on the batch switches to
// reading pages with command 144.
TEST_F(ZorBatchLineTest, FiveMarksAreReadSinglySixByPages)
{
    const struct {
        std::vector<int> Marked;
        std::vector<int> Cmds;
    } cases[] = {
        { { 4, 5, 6, 7, 8 }, { 131, 131, 131, 131, 131 } },
        { { 4, 5, 6, 7, 8, 10 }, { 144, 144 } },
    };
    for (const auto& c : cases) {
        line.Line().ClearRecords();
        engine.ClearParamTableChecked();
        for (int n : c.Marked) {
            engine.SetParamChecked(n, true);
            // Puts a wrong value into the engine's table, so the comparison at the end passes just
            // for parameters that were really read.
            engine.SetParam(n, -1);
        }
        engine.PrepareParamReadBatch();
        const RunResult r = Run();
        ASSERT_TRUE(r.Ok) << r.Message.toStdString();
        EXPECT_EQ(Commands(Seen()), c.Cmds);
        // Both sides are compared as float, since a value such as 0.3 differs between single and
        // double precision.
        for (int n : c.Marked)
            EXPECT_FLOAT_EQ(float(engine.GetParam(n).Value), float(line.Device->Param(n).value)) << n;
    }
}

TEST_F(ZorBatchLineTest, EchoListAndMapPagesFillTheStorage)
{
    engine.PrepareEchoListAndLFEchoMapReadBatch(true);
    const RunResult r = Run();
    ASSERT_TRUE(r.Ok) << r.Message.toStdString();
    const auto seen = Seen();
    ASSERT_FALSE(seen.empty());
    // The page reads are framed by two 201 requests, with data 1 at the start and 255 at the end.
    EXPECT_EQ(seen.front().Cmd, 201);
    EXPECT_EQ(seen.front().Data, (Bytes { 1 }));
    EXPECT_EQ(seen.back().Cmd, 201);
    EXPECT_EQ(seen.back().Data, (Bytes { 255 }));

    const TEchoInfoStorageHolder* storage = engine.EchoInfoStorageHolder();
    const auto echoes = line.Device->EchoList();
    ASSERT_EQ(storage->EchoList()->Count(), int(echoes.size()));
    for (size_t i = 0; i < echoes.size(); ++i)
        EXPECT_NEAR(storage->EchoList()->GetItem(int(i))->DistValue(), echoes[i].distance, 0.2) << i;

    // Every sample as the device sent it: unpack the map pages from the line.
    std::vector<uint16_t> sent;
    for (const sim::LineRecord& rec : line.Line().Replies()) {
        Bytes b = rec.bytes;
        size_t i = 0;
        // Skips the preamble, whose length may vary; i then stands on the delimiter.
        while (i < b.size() && b[i] == 0xFF)
            ++i;
        // A long frame has 8 bytes before its payload: delimiter, five address bytes, command at
        // offset 6 and byte count. Of the payload, 130 bytes are needed: 10 up to the samples and
        // 120 of samples. The length is tested first so that the indexing stays in range. Table 4
        // is the LF echo map.
        if (b.size() < i + 8 + 130 || b[i + 6] != 144 || b[i + 8 + 6] != 4)
            continue;
        const uint8_t* d = b.data() + i + 8;
        const int total = d[8] << 8 | d[9];
        const int page = d[7];
        // 40 groups of three bytes hold two 12-bit samples each, 80 samples a page. Bytes 0x34
        // 0x12 0x56 give 0x234 (low half of the middle byte on top) and 0x156 (high half on top).
        for (int g = 0; g < 40; ++g) {
            const uint8_t* p = d + 10 + 3 * g;
            // Samples beyond the total are filler on the last page. With 200 samples, page 2
            // starts at 160 and is used up to group 19.
            for (int s = 0; s < 2; ++s)
                if (page * 80 + 2 * g + s < total)
                    sent.push_back(uint16_t(s == 0 ? p[0] | (p[1] & 0x0F) << 8 : p[2] | (p[1] >> 4) << 8));
        }
    }
    const TEchoMapItems* map = storage->LFEchoMap();
    ASSERT_EQ(map->Count(), int(line.Device->EchoMap(0).size()));
    // Pages are appended in the order they were sent, so the comparison needs every page exactly
    // once and in ascending order.
    ASSERT_EQ(sent.size(), size_t(map->Count()));
    for (int k = 0; k < map->Count(); ++k)
        ASSERT_EQ(map->GetItem(k)->ADValue(), sent[size_t(k)]) << k;
    EXPECT_GT(map->OneSampleDistanceValue(), 0.0);
    EXPECT_FALSE(storage->RefreshFlag());
}

TEST_F(ZorBatchLineTest, StatusBitsFollowTheDevice)
{
    line.Device->SetUserLock(true);
    // A single request built and processed by hand, without a batch; the status flags checked
    // below come in with its reply.
    ASSERT_TRUE(engine.RdDevVar_Vol());
    ASSERT_EQ(engine.Process(harttest::Q(line.Exchange(engine.OutgoingFrame()))), cerr_OK);
    EXPECT_TRUE(engine.DeviceIsUserLocked());
    EXPECT_FALSE(engine.DeviceIsRemoteMode());
    EXPECT_GT(engine.ZorMeasBlock()->LEV(), 0.0f);
}

TEST_F(ZorBatchLineTest, ManualMenuAbortsTheRunWithItsMessage)
{
    line.Device->SetManualMode(true);
    engine.SetNewPassword(4321);
    engine.PreparePasswordWriteBatch();
    const RunResult r = Run();
    EXPECT_FALSE(r.Ok);
    EXPECT_EQ(r.Message, "Remote mode locked by manual menu!\r\nPlease exit from the device's manual menu\r\nand try again!");
    // The run stops at the refused entry into remote mode: neither the password write nor a
    // closing request goes out.
    EXPECT_EQ(Commands(Seen()), (std::vector<int> { 130 }));
    EXPECT_EQ(line.Device->Password(), 0);
}

TEST_F(ZorBatchLineTest, SweepWriteSendsTheChangedSettingsLowestFirst)
{
    TSweepControlDataSettingsHolder* h = engine.SweepControlDataSettings();
    // Set before the frequency on purpose of the order check: this is setting 7 and the frequency
    // is setting 3, and the batch sends 3 first.
    h->UserSweepControlSettings()->SetValue(tUSC_AverageNumber, 8);
    h->UserSweepControlSettings()->SetValue(tUSwC_Frequency, 41000);
    ASSERT_TRUE(engine.PrepareWriteChangedSweepControlSettingsWriteBatch());
    const RunResult r = Run();
    ASSERT_TRUE(r.Ok) << r.Message.toStdString();
    const auto seen = Seen();
    ASSERT_EQ(Commands(seen), (std::vector<int> { 130, 201, 203, 203, 130 }));
    EXPECT_EQ(ModeBytes(seen), (std::vector<uint8_t> { 85, 0 }));
    EXPECT_EQ(seen[1].Data, (Bytes { 129 }));
    // The setting number is followed by its value in four bytes, high byte first: 41000 is 0xA028.
    EXPECT_EQ(seen[2].Data, (Bytes { 3, 0, 0, 0xA0, 0x28 }));
    EXPECT_EQ(seen[3].Data, (Bytes { 7, 0, 0, 0, 8 }));
    EXPECT_EQ(line.Device->SweepSetting(3), 41000);
    EXPECT_EQ(line.Device->SweepSetting(7), 8);
    // Settings not sent take the device's values.
    EXPECT_EQ(h->UserSweepControlSettings()->LongWindowPosInSampleCount(), uint32_t(line.Device->SweepSetting(1)));
    EXPECT_FALSE(h->IsAnyUserSettingsChanged());
    // After the run the user settings equal the device's, so there is nothing left to send and no
    // batch is prepared.
    EXPECT_FALSE(engine.PrepareWriteChangedSweepControlSettingsWriteBatch());
}

TEST_F(ZorBatchLineTest, FeatureDigitsAreWrittenOneByOne)
{
    TDevFeatureFlagsHolder* h = engine.DevFeatureFlagsHolder();
    h->SetByteCounts(34);
    // This item is written under number 1 and lands in the lowest two bits of byte 4; the next one
    // is written under number 12 and fills byte 6.
    TFeatureDigitsItem* pair = h->FeatureFlagsDigits()->AddNewItem(1, 1, 4, 1, 2, true, true, "setting 1");
    TFeatureDigitsItem* whole = h->FeatureFlagsDigits()->AddNewItem(2, 12, 6, 7, 8, true, true, "byte 2");
    ASSERT_TRUE(pair && whole);
    engine.ClearBatchList();
    // The flags have to be read first, because a change is judged against the bytes the device
    // holds.
    engine.AddNewBatchItem([this] { return engine.ReadFeatureFlags(); });
    ASSERT_TRUE(Run().Ok);
    EXPECT_FALSE(h->IsAnyByteModified());

    pair->SetValue(2);
    whole->SetValue(0x5A);
    line.Line().ClearRecords();
    ASSERT_TRUE(engine.PrepareWriteAllChangedFeatureFlagsSettingsWriteBatch(true, false));
    const RunResult r = Run();
    ASSERT_TRUE(r.Ok) << r.Message.toStdString();
    const auto seen = Seen();
    ASSERT_EQ(Commands(seen), (std::vector<int> { 130, 206, 206, 130 }));
    const uint8_t hi = uint8_t(hartcodes::kFeatureFlagsWriteCode >> 8), lo = uint8_t(hartcodes::kFeatureFlagsWriteCode);
    // The two-byte write code, high byte first, then the item's number and its new value.
    EXPECT_EQ(seen[1].Data, (Bytes { hi, lo, 1, 2 }));
    EXPECT_EQ(seen[2].Data, (Bytes { hi, lo, 12, 0x5A }));
    EXPECT_FALSE(pair->Modified());
    EXPECT_TRUE(whole->DownloadedOk());

    // What the device now holds, read back into a second engine.
    TLineEngine other;
    ASSERT_TRUE(line.Identify(other));
    other.DevFeatureFlagsHolder()->SetByteCounts(34);
    other.ClearBatchList();
    other.AddNewBatchItem([&other] { return other.ReadFeatureFlags(); });
    ASSERT_TRUE(line.Run(other).Ok);
    uint8_t b4 = 0, b6 = 0;
    ASSERT_TRUE(other.DevFeatureFlagsHolder()->GetValue(4, b4));
    ASSERT_TRUE(other.DevFeatureFlagsHolder()->GetValue(6, b6));
    EXPECT_EQ((b4 >> 0) & 3, 2);
    EXPECT_EQ(b6, 0x5A);
}

TEST_F(ZorBatchLineTest, SelectedEchoReadTakesOnlyReadableTables)
{
    TEchoInfoStorageHolder* storage = engine.EchoInfoStorageHolder();
    for (int m = 0; m < 4; ++m)
        storage->EchoMapAt(m)->EchoMapWinInfo()->SetUplDwlChecked(false);
    // An empty selection prepares nothing and returns false.
    EXPECT_FALSE(engine.PrepareReadSelectedEchoListAndMapsReadBatch(0, false, true, true, false, false));
    // Map 2 is selected but the device does not declare it readable.
    const TFastPageTableSupportedModes selected = PageBit(tTSupM_EchoList) | PageBit(tTSupM_LFEchoMap) | PageBit(tTSupM_SFEchoMap);
    ASSERT_TRUE(engine.PrepareReadSelectedEchoListAndMapsReadBatch(selected, false, true, true, true, true));
    const RunResult r = Run();
    ASSERT_TRUE(r.Ok) << r.Message.toStdString();
    // A set, because one table can take several page requests; here it matters just which tables
    // were asked for.
    std::set<int> tables;
    const auto seen = Seen();
    for (const auto& q : seen)
        if (q.Cmd == 144)
            tables.insert(q.Data.at(0));
    EXPECT_EQ(tables.count(3), 1u);
    EXPECT_EQ(tables.count(4), 1u);
    // Tables 3 and 4 are the echo list and the LF map. Table 5, the SF map, is dropped from the
    // selection without failing the batch.
    EXPECT_EQ(tables.count(5), 0u);
    EXPECT_EQ(seen.front().Data, (Bytes { 129 }));
    EXPECT_EQ(seen.back().Data, (Bytes { 255 }));
    EXPECT_EQ(storage->LFEchoMap()->Count(), int(line.Device->EchoMap(0).size()));
    EXPECT_EQ(storage->SFEchoMap()->Count(), 0);
    EXPECT_TRUE(engine.EchoListMapAllInfoParamFirstReadSuccessOk());
}

TEST_F(ZorBatchLineTest, LinearisationPageCountAndFullTable)
{
    // A page holds ten points, so the count is rounded up: 11 points need 2 pages, and 32 need 4,
    // the last with two points.
    const struct {
        int Points;
        size_t Pages;
    } reads[] = { { 10, 1 }, { 11, 2 }, { 32, 4 } };
    for (const auto& c : reads) {
        std::vector<sim::LinPoint> pts;
        for (int i = 0; i < c.Points; ++i)
            pts.push_back({ float(i + 1), float(3 * (i + 1)) });
        line.Device->SetLinearisation(pts);
        line.Line().ClearRecords();
        engine.PrepareVMTReadBatch();
        ASSERT_TRUE(Run().Ok);
        EXPECT_EQ(Commands(Seen()), std::vector<int>(c.Pages, 144)) << c.Points;
        ASSERT_EQ(engine.VMTPointCount(), c.Points);
        EXPECT_EQ(engine.VMT_Table()->Items(c.Points - 1)->OutputValue(), float(3 * c.Points));
    }
    // A full table needs no closing item.
    line.Line().ClearRecords();
    // Writes back the 32 points left in the engine's table by the last read above, so the 32-point
    // row has to stay last in the list.
    engine.PrepareVMTWriteBatch();
    const RunResult w = Run();
    ASSERT_TRUE(w.Ok) << w.Message.toStdString() << " after " << Seen().size();
    std::vector<int> expected { 130 };
    expected.insert(expected.end(), 32, 134);
    expected.push_back(130);
    EXPECT_EQ(Commands(Seen()), expected);
}
