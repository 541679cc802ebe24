// The threshold-curve descriptor page (table 12) both ways: a page built from
// the wire layout read into the descriptor, the page written back, levels
// through the gain, the distance limits both directions share, refusals, the
// info-parameter mirror and the write acknowledgement.
#include "common/PythonRunner.h"
#include "devices/HARTZorP350.h"
#include "hart/ZorTestSupport.h"
#include "tables/EchoInfoStorageHolderComp.h"

#include <cstring>

using namespace zortest;
using harttest::PutFloat;

namespace {

// Shared by main points and mask windows. Width reaches the wire for mask windows only; PageBytes
// skips it for main points.
struct PagePoint {
    float Dist = 0;
    uint16_t Raw = 0;
    float Width = 0;
};

// The defaults form a page the engine accepts and writes back unchanged. Gain is 1 and selects
// Mult[1], counted from 0, so raw levels are shown doubled: the start point's 1000 appears as
// 2000. Tests change single fields and rely on the rest staying valid.
struct Page {
    uint8_t Unit = 45;
    uint16_t Inited = 1, Enabled = 1, Fix = 7, TxPk = 3500, Gain = 1;
    float Mult[4] = { 1.0f, 2.0f, 4.4f, 8.927f };
    uint16_t WidthRel = 10, HeightRel = 50;
    float WidthAbs = 0.2f;
    uint16_t HeightAbs = 300;
    PagePoint Main[3] = { { 0.3f, 1000, 0 }, { 2.0f, 400, 0 }, { 3.5f, 200, 0 } };
    // In the order the reader sorts them into (disabled windows have coarse distance 0).
    PagePoint Mask[4] = { {}, {}, { 1.0f, 500, 0.2f }, { 3.0f, 700, 0.3f } };
};

void LE16(Bytes& b, uint16_t v)
{
    b.push_back(uint8_t(v));
    b.push_back(uint8_t(v >> 8));
}

// The bits are copied into an integer and shifted out low byte first, so the result does not
// depend on the byte order of the host.
void LEF(Bytes& b, float f)
{
    uint32_t u = 0;
    std::memcpy(&u, &f, 4);
    for (int s = 0; s < 32; s += 8)
        b.push_back(uint8_t(u >> s));
}

// The order and sizes are the wire layout. The unit byte, five words, four floats, two words, a
// float and a word take 37 bytes; three main points of 6 bytes follow from offset 37 and four
// windows of 10 bytes from offset 55, 95 bytes in total. The fixed offsets used in the tests below
// depend on this.
Bytes PageBytes(const Page& p)
{
    Bytes b { p.Unit };
    for (uint16_t v : { p.Inited, p.Enabled, p.Fix, p.TxPk, p.Gain })
        LE16(b, v);
    for (float m : p.Mult)
        LEF(b, m);
    LE16(b, p.WidthRel);
    LE16(b, p.HeightRel);
    LEF(b, p.WidthAbs);
    LE16(b, p.HeightAbs);
    for (const PagePoint& m : p.Main) {
        LEF(b, m.Dist);
        LE16(b, m.Raw);
    }
    for (const PagePoint& w : p.Mask) {
        LEF(b, w.Dist);
        LE16(b, w.Raw);
        LEF(b, w.Width);
    }
    return b;
}

// Table number 12 and the page index stand in front of the page bytes, and the index has to match
// the one requested in ReadBytes.
Bytes ReadReply(const Page& p, uint8_t page = 0)
{
    Bytes b = Pair(0, 0);
    b.push_back(12);
    b.push_back(page);
    Append(b, PageBytes(p));
    return b;
}

// Calibration: sample n at n × 0.01 m.
Bytes Calibration202()
{
    Bytes b = Pair(0, 0);
    for (float v : { 0.0f, 0.01f, 0.0f, 0.0f })
        PutFloat(b, v);
    Append(b, { 1, 0, 0, 0 });
    return b;
}

class DescriptorPage : public ::testing::Test {
public:
    void SetUp() override
    {
        Address(engine);
        // The calibration has to be in place before a page is read, because coarse distances are
        // sample numbers: at 0.01 m per sample, 0.3 m becomes 30. Each reply is fed only after its
        // request was made.
        ASSERT_TRUE(engine.ReadSweepControl_Cmd202());
        ASSERT_EQ(Reply(engine, 202, Calibration202()), cerr_OK);
    }

    TComError Read(const Page& p, uint8_t page = 0) { return ReadBytes(ReadReply(p, page), page); }
    TComError ReadBytes(const Bytes& reply, uint8_t page = 0)
    {
        // EXPECT is used because ASSERT returns without a value and cannot stand in a function
        // that returns the error code. Taking raw bytes lets a test hand in a damaged reply.
        EXPECT_TRUE(engine.ReadTableByPageCmd144(12, page));
        return Reply(engine, 144, reply);
    }
    // The page the engine puts into its command 145 request.
    TZorDescriptorWriteCheck Written(Bytes& page, int pageIndex = 0)
    {
        // Encodes straight from the descriptor without sending anything, so a test can look at the
        // bytes and at the reason for a refusal together.
        TZorDescriptorPage bytes;
        const TZorEchoPages pages = engine.EchoPages();
        const TZorDescriptorWriteCheck check = EncodeZorDescriptorPage(Desc(), pageIndex, pages, bytes);
        page.assign(bytes.begin(), bytes.end());
        return check;
    }
    TThresholdCurveDescriptorSettings* Desc() const { return engine.ThresholdCurveDescriptorSettings(); }
    TThresholdSettingsItems* Main() const
    {
        return Desc()->UserSettingsSet()->MainThresholdSettings()->ThresholdSettingsItems();
    }
    TThresholdSettingsItems* Masks() const
    {
        return Desc()->UserSettingsSet()->MaskThresholdSettings()->ThresholdSettingsItems();
    }
    double InfoValue(int number) const
    {
        return engine.EchoInfoStorageHolder()->EchoInfoParameters()->FindItemByParamNumberID(number)->Value();
    }

    THART_ZorP350 engine;
};

} // namespace

TEST_F(DescriptorPage, ReadFillsTheUserSet)
{
    Page p;
    // The windows arrive out of order on purpose. Their IDs follow the wire position, 4 to 7, so
    // the window at 3 m is number 4 and the one at 1 m is number 6, whatever place sorting gives
    // them later.
    p.Mask[0] = { 3.0f, 700, 0.3f };
    p.Mask[1] = {};
    p.Mask[2] = { 1.0f, 500, 0.2f };
    p.Mask[3] = {};
    ASSERT_EQ(Read(p), cerr_OK);
    const TThresholdCurveDescriptorSettings& d = *Desc();
    EXPECT_TRUE(d.Valid());
    EXPECT_EQ(d.DistanceUnitCode(), 45);
    EXPECT_EQ(d.InitedValue(), 1);
    EXPECT_EQ(d.Fix(), 7);
    EXPECT_EQ(d.TxPkAmplitude(), 3500);
    EXPECT_EQ(d.Gain(), 1);
    const TTHSettingsType& user = *d.UserSettingsSet();
    EXPECT_TRUE(user.Valid());
    EXPECT_TRUE(user.Enabled());
    EXPECT_FLOAT_EQ(float(user.GainMultiplier(1)), 2.0f);
    EXPECT_EQ(user.Aut_height_abs(), 300);
    EXPECT_FLOAT_EQ(float(user.Aut_width_abs()), 0.2f);
    EXPECT_TRUE(user.MainThresholdSettings()->Valid());

    const TThresholdSettingsItem* start = Main()->FoundItemByTSItemID(1);
    // The shown level is the raw one times the selected multiplier, 1000 x 2.0 = 2000, while the
    // raw level is kept beside it for writing back.
    EXPECT_EQ(start->ADCValue(), 2000);
    EXPECT_EQ(start->DevADCValue(), 1000);
    EXPECT_EQ(start->DistCoarse(), 30);
    EXPECT_TRUE(start->ValueOkValid());
    EXPECT_FALSE(start->Modified());

    // Valid windows first by coarse distance; distance 0 marks a disabled
    // window, which is valid at coarse distance 0.
    ASSERT_EQ(Masks()->Count(), 4);
    EXPECT_EQ(Masks()->GetItem(2)->TSItemID(), 6);
    EXPECT_EQ(Masks()->GetItem(2)->DistCoarse(), 100);
    EXPECT_EQ(Masks()->GetItem(2)->WidthCoarse(), 20);
    EXPECT_EQ(Masks()->GetItem(3)->TSItemID(), 4);
    EXPECT_EQ(Masks()->GetItem(3)->DevADCValue(), 700);
    EXPECT_EQ(Masks()->GetItem(3)->ADCValue(), 1400);
    EXPECT_FALSE(Masks()->FoundItemByTSItemID(5)->Enabled());
    EXPECT_TRUE(Masks()->FoundItemByTSItemID(5)->ValueOkValid());
    EXPECT_TRUE(Masks()->FoundItemByTSItemID(6)->Enabled());

    // The mirror: page 0 leaves the calibration set's entries alone.
    EXPECT_EQ(InfoValue(3000), 1.0);
    // 3021 and 3022 mirror the start point's coarse distance and raw level. 3039 to 3041 hold
    // coarse distance, coarse width and raw level of the window at 1 m: 100, 20 and 500. The
    // levels are mirrored raw, not multiplied.
    EXPECT_EQ(InfoValue(3021), 30.0);
    EXPECT_EQ(InfoValue(3022), 1000.0);
    EXPECT_EQ(InfoValue(3039), 100.0);
    EXPECT_EQ(InfoValue(3040), 20.0);
    EXPECT_EQ(InfoValue(3041), 500.0);
    EXPECT_FLOAT_EQ(float(InfoValue(3004)), 2.0f);
    EXPECT_EQ(InfoValue(3007), -1.0);
}

TEST_F(DescriptorPage, LevelsAndLimitsOfMainPoints)
{
    // A result above 4095 is capped and stays valid: 3000 x 2 = 6000 shows 4095. A distance, raw
    // level or multiplier out of range makes the shown level 0 and the point invalid. The limit of
    // -10 m itself still counts as inside.
    const struct {
        const char* Name;
        float Dist;
        uint16_t Raw;
        float Mult2;
        uint16_t ADC;
        bool Valid;
    } cases[] = {
        { "gain 2", 0.3f, 1000, 2.0f, 2000, true },
        { "capped", 0.3f, 3000, 2.0f, 4095, true },
        { "beyond 250 m", 251.0f, 1000, 2.0f, 0, false },
        { "at -10 m", -10.0f, 1000, 2.0f, 2000, true },
        { "below -10 m", -10.5f, 1000, 2.0f, 0, false },
        { "raw above 4095", 0.3f, 4096, 2.0f, 0, false },
        { "multiplier out of range", 0.3f, 1000, 25.0f, 0, false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        Page p;
        p.Main[0] = { c.Dist, c.Raw, 0 };
        p.Mult[1] = c.Mult2;
        // Values out of range do not fail the read. The reply is accepted, and the raw level and
        // distance are kept as received, so the problem shows only in the validity flags.
        ASSERT_EQ(Read(p), cerr_OK);
        const TThresholdSettingsItem* start = Main()->FoundItemByTSItemID(1);
        EXPECT_EQ(start->ADCValue(), c.ADC);
        EXPECT_EQ(start->DevADCValue(), c.Raw);
        EXPECT_EQ(start->ValueOkValid(), c.Valid);
        // One invalid point is enough to make the whole main threshold invalid.
        EXPECT_EQ(Desc()->UserSettingsSet()->MainThresholdSettings()->Valid(), c.Valid);
        EXPECT_FLOAT_EQ(float(start->DistValue()), c.Dist);
    }
}

TEST_F(DescriptorPage, OffsetComesFromTheFifthInfoParameter)
{
    // The offset has to be set before the read, which takes it over into the descriptor. It is
    // added after the gain, 1000 x 2 + 100 = 2100, and must not find its way into the bytes
    // written back.
    engine.EchoInfoStorageHolder()->EchoInfoParameters()->GetItem(5)->SetValue(100);
    ASSERT_EQ(Read(Page {}), cerr_OK);
    EXPECT_EQ(Desc()->ThresholdOffsetValue(), 100.0);
    EXPECT_EQ(Main()->FoundItemByTSItemID(1)->ADCValue(), 2100);
    Bytes out;
    ASSERT_TRUE(Written(out).Ok());
    EXPECT_EQ(out, PageBytes(Page {}));
}

TEST_F(DescriptorPage, ShortReplyLeavesTheDescriptor)
{
    Bytes reply = ReadReply(Page {});
    // A single missing byte at the very end is the hardest case: everything before it could be
    // decoded. The raw level still being 0 shows that nothing was stored before the length was
    // found wanting.
    reply.pop_back();
    EXPECT_NE(ReadBytes(reply), cerr_OK);
    EXPECT_FALSE(Desc()->Valid());
    EXPECT_EQ(Main()->FoundItemByTSItemID(1)->DevADCValue(), 0);
}

TEST_F(DescriptorPage, UnchangedPageGoesBackByteForByte)
{
    // 2.111 (as a single) times 1500 displays 3166, which divided back gives
    // 1499: the level the user did not touch must still reach the device as 1500.
    Page p;
    p.Mult[1] = 2.111f;
    p.Main[0].Raw = 1500;
    p.Main[1].Raw = 3000; // displayed capped at 4095
    ASSERT_EQ(Read(p), cerr_OK);
    // The cap loses information: 4095 divided by 2.111 gives 1939, not 3000. Only the raw level
    // kept from the read can restore the page.
    EXPECT_EQ(Main()->FoundItemByTSItemID(2)->ADCValue(), 4095);
    Bytes out;
    ASSERT_TRUE(Written(out).Ok());
    EXPECT_EQ(out, PageBytes(p));
}

TEST_F(DescriptorPage, EditedValuesAreWrittenThroughTheGain)
{
    ASSERT_EQ(Read(Page {}), cerr_OK);
    TThresholdSettingsItem* start = Main()->FoundItemByTSItemID(1);
    start->SetADCValue(2400);
    start->SetDistValue(0.75);
    // At 500 m an enabled window would be refused for its distance. This one is disabled, so the
    // write has to succeed.
    TThresholdSettingsItem* disabled = Masks()->FoundItemByTSItemID(5);
    disabled->SetDistValue(500.0); // ignored: a disabled window goes as distance 0
    Bytes out;
    ASSERT_TRUE(Written(out).Ok());
    ASSERT_EQ(out.size(), 95u);
    // Read back by an independent reader of the little-endian layout.
    const auto r = testsupport::RunPython(QStringLiteral(R"(
import struct, sys
b = bytes.fromhex(sys.stdin.read())
h = struct.unpack_from('<BHHHHH4fHHfH', b, 0)
main = [struct.unpack_from('<fH', b, 37 + 6 * k) for k in range(3)]
masks = [struct.unpack_from('<fHf', b, 55 + 10 * k) for k in range(4)]
print(h[0], h[1], h[2], h[5], round(h[7], 4))
print(' '.join('%.4f:%d' % m for m in main))
print(' '.join('%.4f:%d:%.4f' % m for m in masks))
)"),
                                          {}, QByteArray(reinterpret_cast<const char*>(out.data()), qsizetype(out.size())).toHex());
    ASSERT_TRUE(r.started);
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QStringList lines = QString::fromUtf8(r.out).trimmed().split(QLatin1Char('\n'));
    ASSERT_EQ(lines.size(), 3);
    // Unit, inited, enabled, gain index and the multiplier that index selects, as unpacked by
    // Python. On the next line the typed 2400 has become 2400 / 2.0 = 1200.
    EXPECT_EQ(lines[0].trimmed(), QStringLiteral("45 1 1 1 2.0"));
    EXPECT_EQ(lines[1].trimmed(), QStringLiteral("0.7500:1200 2.0000:400 3.5000:200"));
    // Collection order, as the reader sorted the windows.
    EXPECT_EQ(lines[2].trimmed(), QStringLiteral("0.0000:0:0.0000 0.0000:0:0.0000 1.0000:500:0.2000 3.0000:700:0.3000"));
}

// The level the point editor promises is the one the device gives back: the
// typed level written through the gain, then that page read again.
TEST_F(DescriptorPage, TheLevelTheDeviceHoldsIsWhatTheNextReadShows)
{
    Page p;
    p.Mult[1] = 2.111f; // the user set's gain (stage 1)
    ASSERT_EQ(Read(p), cerr_OK);
    // Every round reads the written page back, so the next level is typed over what the device
    // then holds. With 2.111 a typed 2400 is sent as 1136 and comes back as 2398; a typed 1 is
    // sent as 0 and comes back as 0.
    for (int level : { 0, 1, 1200, 2400, 4095 }) {
        SCOPED_TRACE(level);
        TThresholdSettingsItem* start = Main()->FoundItemByTSItemID(1);
        uint16_t held = 0;
        ASSERT_TRUE(ZorThresholdLevelTheDeviceHolds(*Desc(), *start, level, held));
        start->SetADCValue(uint16_t(level));
        Bytes out;
        ASSERT_TRUE(Written(out).Ok());
        Page back = p;
        // The start point's raw level lies behind its four distance bytes, at 37 + 4 = 41, low
        // byte first.
        back.Main[0].Raw = uint16_t(out[41] | (out[42] << 8));
        ASSERT_EQ(Read(back), cerr_OK);
        EXPECT_EQ(Main()->FoundItemByTSItemID(1)->ADCValue(), held);
    }
    // The 7 is a marker that no call here would produce by itself; it shows that a refused level
    // leaves the output argument untouched.
    uint16_t held = 7;
    TThresholdSettingsItem* start = Main()->FoundItemByTSItemID(1);
    EXPECT_FALSE(ZorThresholdLevelTheDeviceHolds(*Desc(), *start, 4096, held));
    EXPECT_FALSE(ZorThresholdLevelTheDeviceHolds(*Desc(), *start, -1, held));
    EXPECT_EQ(held, 7) << "a refused level promises nothing";
}

// The user set's gain shows the raw levels of both pages; going back, the
// calibration page's main points divide by the calibration set's gain and its
// mask windows by the user set's.
TEST_F(DescriptorPage, EachPageAndThresholdUsesItsGain)
{
    // The two gains must differ, or a mix-up between the sets would go unseen. The user page is
    // read first, because its gain of 2.0 also scales the levels shown for the calibration page.
    Page user;
    user.Mult[1] = 2.0f;
    ASSERT_EQ(Read(user, 0), cerr_OK);
    Page cal;
    cal.Mult[1] = 3.0f;
    ASSERT_EQ(Read(cal, 1), cerr_OK);
    ASSERT_DOUBLE_EQ(Desc()->GetAktUserGainValue(), 2.0);
    ASSERT_DOUBLE_EQ(Desc()->GetAktCalGainValue(), 3.0);

    const auto point = [this](int page, bool mask) {
        TTHSettingsType* set = page == 0 ? Desc()->UserSettingsSet() : Desc()->CalSettingsSet();
        TThresholdSettings* th = mask ? set->MaskThresholdSettings() : set->MainThresholdSettings();
        // Main start point (raw 1000); the window at 1 m (raw 500), third after sorting.
        return mask ? th->ThresholdSettingsItems()->GetItem(2) : th->ThresholdSettingsItems()->FoundItemByTSItemID(1);
    };
    const struct {
        const char* Name;
        int Page;
        bool Mask;
        uint16_t ReadADC;   // shown after reading
        uint16_t EditedADC; // what the user sets
        uint16_t SentRaw;   // what the page carries then
    } cases[] = {
        { "user page, main point", 0, false, 2000, 3000, 1500 },
        { "user page, mask window", 0, true, 1000, 3000, 1500 },
        { "calibration page, main point", 1, false, 2000, 3000, 1000 },
        { "calibration page, mask window", 1, true, 1000, 3000, 1500 },
    };
    // Both pages are read once, before the loop, and each row edits a point of its own. On the
    // calibration page an edited 3000 goes out as 3000 / 3 = 1000 for the main point, but as 3000
    // / 2 = 1500 for the mask window.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TThresholdSettingsItem* pt = point(c.Page, c.Mask);
        ASSERT_NE(pt, nullptr);
        EXPECT_EQ(pt->ADCValue(), c.ReadADC);
        pt->SetADCValue(c.EditedADC);
        Bytes out;
        ASSERT_TRUE(Written(out, c.Page).Ok());
        // For a mask window: 55 for the first window, two windows of 10 bytes further, then 4 past
        // its distance, which makes 79.
        const size_t at = c.Mask ? 55 + 10 * 2 + 4 : 41;
        EXPECT_EQ(out.at(at) | out.at(at + 1) << 8, c.SentRaw);
    }
}

TEST_F(DescriptorPage, ValuesTheDeviceCannotTakeRefuseThePage)
{
    const struct {
        const char* Name;
        std::function<void(DescriptorPage&)> Edit;
        TZorDescriptorWriteResult Result;
        // A refusal names either a point or a multiplier and leaves the other field 0. Multipliers
        // are reported from 1, although SetGainMultiplier counts from 0, so index 3 is reported as
        // 4.
        int PointID;
        int Multiplier;
    } cases[] = {
        { "far negative distance", [](DescriptorPage& t) { t.Main()->FoundItemByTSItemID(1)->SetDistValue(-200000.0); },
          TZorDescriptorWriteResult::DistanceOutOfRange, 1, 0 },
        { "end point beyond 250 m", [](DescriptorPage& t) { t.Main()->FoundItemByTSItemID(3)->SetDistValue(250.5); },
          TZorDescriptorWriteResult::DistanceOutOfRange, 3, 0 },
        { "window wider than the limit", [](DescriptorPage& t) { t.Masks()->FoundItemByTSItemID(4)->SetDistWidthValue(300.0); },
          TZorDescriptorWriteResult::WidthOutOfRange, 4, 0 },
        { "level below the offset", [](DescriptorPage& t) {
              // With an offset of 500, a shown level of 100 would need a negative raw level, which
              // the page cannot carry.
              t.Desc()->SetThresholdOffsetValue(500);
              t.Main()->FoundItemByTSItemID(2)->SetADCValue(100);
          },
          TZorDescriptorWriteResult::LevelOutOfRange, 2, 0 },
        { "multiplier 25 at position 1", [](DescriptorPage& t) { t.Desc()->UserSettingsSet()->SetGainMultiplier(0, 25.0); },
          TZorDescriptorWriteResult::MultiplierOutOfRange, 0, 1 },
        { "zero multiplier", [](DescriptorPage& t) { t.Desc()->UserSettingsSet()->SetGainMultiplier(3, 0.0); },
          TZorDescriptorWriteResult::MultiplierOutOfRange, 0, 4 },
        { "unit without conversion", [](DescriptorPage& t) { t.Main()->FoundItemByTSItemID(1)->SetDistValueUnitCode(32); },
          TZorDescriptorWriteResult::UnitNotConvertible, 1, 0 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        // The page is read again for every row, so each edit starts from values the encoder
        // accepts.
        ASSERT_EQ(Read(Page {}), cerr_OK);
        c.Edit(*this);
        // Taken after the edit, so in the row with multiplier 25 the expected value is 25 itself:
        // the encoder must refuse a bad value and not quietly put a default in its place.
        const double before = Desc()->UserSettingsSet()->GainMultiplier(0);
        Bytes out;
        const TZorDescriptorWriteCheck check = Written(out);
        EXPECT_EQ(check.Result, c.Result);
        EXPECT_EQ(check.PointID, c.PointID);
        EXPECT_EQ(check.Multiplier, c.Multiplier);
        EXPECT_FALSE(check.Text().isEmpty());
        EXPECT_EQ(Desc()->UserSettingsSet()->GainMultiplier(0), before) << "nothing is replaced";
        // The batch is not built and says why.
        EXPECT_FALSE(engine.PrepareWriteTresholdCurveDescriptorInfo());
        EXPECT_TRUE(engine.IsBatchListEmpty());
        EXPECT_EQ(engine.LastDescriptorWriteCheck().Result, c.Result);
    }
}

TEST_F(DescriptorPage, AcknowledgedWriteMarksPointsSentAndRebuildsTheMap)
{
    ASSERT_EQ(Read(Page {}), cerr_OK);
    Main()->FoundItemByTSItemID(2)->SetDistValue(2.5);
    Main()->FoundItemByTSItemID(2)->SetModified(true);
    Desc()->SetModified(true);
    // Preparing builds the batch from the edited descriptor and sending comes after it. The
    // request data is the table number, the page index and the 95 page bytes, 97 in all.
    ASSERT_TRUE(engine.PrepareWriteTresholdCurveDescriptorInfo());
    ASSERT_TRUE(engine.WriteTableByPageCmd145(12, 0));
    const Request sent = ParseRequest(engine.OutgoingFrame());
    EXPECT_EQ(sent.Cmd, 145);
    ASSERT_EQ(sent.Data.size(), 97u);
    EXPECT_EQ(sent.Data[0], 12);
    EXPECT_EQ(sent.Data[1], 0);
    Bytes ack = Pair(0, 0);
    Append(ack, { 12, 0 });
    ASSERT_EQ(Reply(engine, 145, ack), cerr_OK);
    // The acknowledgement covers the whole page, so untouched points are marked as sent too, not
    // just the edited one.
    for (int i = 0; i < Main()->Count(); ++i) {
        EXPECT_TRUE(Main()->GetItem(i)->DownloadedOk());
        EXPECT_FALSE(Main()->GetItem(i)->Modified());
    }
    EXPECT_EQ(Main()->FoundItemByTSItemID(2)->DistCoarse(), 250) << "the edited point keeps the coarse value it was sent with";
    EXPECT_FALSE(Desc()->Modified());
    // The mirror follows the acknowledged write: 2.5 m at 0.01 m per sample is 250, where the read
    // had given 200.
    EXPECT_EQ(InfoValue(3023), 250.0);
}
