// The model engines read the echo list, echo map 0 and the threshold-curve
// descriptor from the simulated device over its pseudo-terminal, and write
// the descriptor back.
#include "hart/integration/ZorLineSupport.h"

#include "devices/HARTZorKR610.h"
#include "devices/HARTZorP350.h"
#include "devices/ZorEchoPages.h"
#include "devices/ZorThresholdDescriptorPage.h"
#include "tables/EchoInfoStorageHolderComp.h"

#include <algorithm>
#include <cstring>
#include <set>

using namespace zortest;

namespace {

template <class TEngine>
struct ModelOf;
template <>
struct ModelOf<THART_ZorP350> {
    static constexpr sim::DeviceKind Kind = sim::DeviceKind::P350;
};
template <>
struct ModelOf<THART_ZorKR610> {
    static constexpr sim::DeviceKind Kind = sim::DeviceKind::KR610;
};

template <class TEngine>
class ZorEchoLine : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(line.Open());
        ASSERT_TRUE(line.Identify(engine));
        line.Device->SetLevel(5.0); // holds the echoes still
    }

    bool Send(bool built)
    {
        if (!built)
            return false;
        return engine.Process(harttest::Q(line.Exchange(engine.OutgoingFrame()))) == cerr_OK;
    }

    RunResult Run() { return line.Run(engine); }
    TEchoInfoStorageHolder* Storage() const { return engine.EchoInfoStorageHolder(); }
    bool IsKR610() const { return ModelOf<TEngine>::Kind == sim::DeviceKind::KR610; }

    ZorLine line { ModelOf<TEngine>::Kind };
    TEngine engine;
};

using Engines = ::testing::Types<THART_ZorP350, THART_ZorKR610>;
TYPED_TEST_SUITE(ZorEchoLine, Engines);

// The 10-byte mask windows of a descriptor page, in any order.
std::vector<Bytes> Windows(const Bytes& page)
{
    std::vector<Bytes> w;
    for (size_t at = 55; at + 10 <= page.size(); at += 10)
        w.emplace_back(page.begin() + long(at), page.begin() + long(at + 10));
    std::sort(w.begin(), w.end());
    return w;
}

} // namespace

TYPED_TEST(ZorEchoLine, EchoListAndMapWithTheirCalibration)
{
    auto& e = this->engine;
    ASSERT_TRUE(this->Send(e.ReadSweepControl_Cmd202()));
    const TEchoMapItems* map = this->Storage()->LFEchoMap();
    ASSERT_TRUE(map->OneSampleDistValid());
    EXPECT_NEAR(map->OneSampleDistanceValue(), 0.01, 1e-6);

    e.PrepareEchoListOnlyReadBatchSimpleCmds();
    RunResult r = this->Run();
    ASSERT_TRUE(r.Ok) << r.Message.toStdString();
    const auto echoes = this->line.Device->EchoList();
    const TEchoListItems* list = this->Storage()->EchoList();
    ASSERT_EQ(list->Count(), int(echoes.size()));
    for (size_t i = 0; i < echoes.size(); ++i)
        EXPECT_FLOAT_EQ(float(list->GetItem(int(i))->DistValue()), echoes[i].distance);

    // The sweep holds the echo data for the page reads; noise may change
    // between the two snapshots, never within one sweep.
    const std::vector<uint16_t> before = this->line.Device->EchoMap(0);
    ASSERT_TRUE(this->Send(e.StartSweepOneShootModeOn()));
    const std::vector<uint16_t> after = this->line.Device->EchoMap(0);
    e.PrepareLFEchoMapOnlyReadBatchWFTPg();
    r = this->Run();
    ASSERT_TRUE(r.Ok) << r.Message.toStdString();
    ASSERT_EQ(map->Count(), int(before.size()));
    EXPECT_EQ(e.PossibleTablePageCount(), int(before.size() + 79) / 80);
    const auto matches = [&](const std::vector<uint16_t>& sim) {
        for (int n = 0; n < map->Count(); ++n) {
            const uint16_t v = sim[size_t(n)];
            const TEchoMapItem* s = map->GetItem(n);
            const uint16_t ad = this->IsKR610() ? uint16_t(v & ~1u) : v;
            if (s->ADValue() != ad || s->Negativ() != (this->IsKR610() && (v & 1)))
                return false;
        }
        return true;
    };
    EXPECT_TRUE(matches(before) || matches(after));
    if (this->IsKR610()) {
        const auto negative = std::count_if(before.begin(), before.end(), [](uint16_t v) { return v & 1; });
        EXPECT_GT(negative, 0) << "the pipe echo is flagged";
    }
    // The device's calibration: transmit rise at sample 20, 0.01 m a sample.
    for (int n : { 0, 20, 520, map->Count() - 1 }) {
        EXPECT_NEAR(map->GetItem(n)->DistValue(), (n - 20) * 0.01, 1e-5) << n;
        EXPECT_TRUE(map->GetItem(n)->DistValueValid());
    }
}

// An echo read from the device is the device's: no row of the echo list
// carries the changed mark, whether the list came pair by pair (136) or by
// pages (144), the first time or again.
TYPED_TEST(ZorEchoLine, EchoesReadFromTheDeviceCarryNoChangedMark)
{
    auto& e = this->engine;
    const auto unmarked = [this](const char* how) {
        const TEchoListItems* list = this->Storage()->EchoList();
        ASSERT_GT(list->Count(), 0) << how;
        for (int i = 0; i < list->Count(); ++i) {
            const TEchoListItem* echo = list->GetItem(i);
            EXPECT_EQ(echo->ItemState(), BTItemS_ItemValueDownloadedOk) << how << " echo " << i;
            EXPECT_TRUE(echo->ValueOkValid()) << how << " echo " << i;
        }
    };
    for (int pass = 0; pass < 2; ++pass) {
        e.PrepareEchoListOnlyReadBatchSimpleCmds();
        RunResult r = this->Run();
        ASSERT_TRUE(r.Ok) << r.Message.toStdString();
        unmarked("pair by pair");
        e.SetFastTableByPageReadWriteModeEnabled(true);
        ASSERT_TRUE(e.PrepareReadSupportedEchoListAndMapsReadBatch(true, true, true, false, true));
        r = this->Run();
        ASSERT_TRUE(r.Ok) << r.Message.toStdString();
        unmarked("by pages");
        e.SetFastTableByPageReadWriteModeEnabled(false);
    }
}

// The read the echo windows start: every info parameter the device gave
// keeps its value valid, the descriptor's mirror included; a parameter of the
// model's list (P06, Damping) comes with its page as the device holds it;
// what the model never asks for stays at the unread value.
TYPED_TEST(ZorEchoLine, FullEchoReadLeavesEveryGivenInfoParameterValid)
{
    auto& e = this->engine;
    ASSERT_TRUE(this->line.Device->SetParam(6, 17.5));
    e.SetFastTableByPageReadWriteModeEnabled(true);
    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass == 0 ? "first read" : "second read");
        ASSERT_TRUE(e.PrepareReadSupportedEchoListAndMapsReadBatch(true, true, true, false, true));
        const RunResult r = this->Run();
        ASSERT_TRUE(r.Ok) << r.Message.toStdString();
        const TEchoMapInfoParamItems* items = this->Storage()->EchoInfoParameters();
        for (int number : { 4, 5, 34, 72, 2026, 2027, 2029, 3000, 3001, 3002, 3003, 3021, 3022 }) {
            const TEchoMapInfoParamItem* item = items->FindItemByParamNumberID(number);
            ASSERT_NE(item, nullptr) << number;
            EXPECT_TRUE(item->ValueValid()) << number;
        }
        EXPECT_EQ(items->FindItemByParamNumberID(3001)->Value(), 3500.0);
        const TEchoMapInfoParamItem* damping = items->FindItemByParamNumberID(6);
        EXPECT_EQ(damping->Caption(), QStringLiteral("Damping"));
        EXPECT_TRUE(damping->ValueValid());
        EXPECT_DOUBLE_EQ(damping->Value(), 17.5);
        EXPECT_EQ(damping->ValueUnit(), QStringLiteral("sec")); // HART unit 51
        const TEchoMapInfoParamItem* unread = items->FindItemByParamNumberID(31);
        EXPECT_FALSE(unread->UsedOn());
        EXPECT_EQ(unread->Value(), -1.0);
    }
}

// Every integer parameter of the echo info list shows the number the device
// holds (and the programming window shows), not its wire form: the device
// sends an integer's decimal digits as hexadecimal digits (100 as 0x100).
// Written back, the device keeps the number it had.
TYPED_TEST(ZorEchoLine, IntegerInfoParametersAreTheNumbersTheDeviceHolds)
{
    struct Planted {
        int Number;
        double Value; // its wire form reads as another number
    };
    const std::vector<Planted> planted = this->IsKR610()
        ? std::vector<Planted> { { 35, 100 }, { 70, 1234 }, { 71, 12 }, { 74, 99 }, { 78, 4321 }, { 79, 17 }, { 98, 51 } }
        : std::vector<Planted> { { 70, 1234 }, { 71, 12 }, { 74, 99 }, { 78, 4321 }, { 79, 17 }, { 98, 31 } };
    for (const Planted& p : planted)
        ASSERT_TRUE(this->line.Device->SetParam(p.Number, p.Value)) << p.Number;
    auto& e = this->engine;
    e.SetFastTableByPageReadWriteModeEnabled(true);
    ASSERT_TRUE(e.PrepareReadSupportedEchoListAndMapsReadBatch(true, true, true, false, true));
    const RunResult r = this->Run();
    ASSERT_TRUE(r.Ok) << r.Message.toStdString();

    // The table holds every used info parameter the device keeps as an
    // integer, and the model knows the same set (older files need it).
    TEchoMapInfoParamItems* items = this->Storage()->EchoInfoParameters();
    std::set<int> integers;
    for (int i = 0; i < items->Count(); ++i) {
        const int n = items->GetItem(i)->ItemNumberID();
        if (items->GetItem(i)->UsedOn() && n >= 0 && n < sim::kParamCount
            && this->line.Device->Param(n).attrib == sim::kAttribInteger)
            integers.insert(n);
    }
    std::set<int> table;
    for (const Planted& p : planted)
        table.insert(p.Number);
    EXPECT_EQ(integers, table);
    const std::span<const int> known = ZorEchoInfoIntegerParams(this->IsKR610() ? TZorEchoModel::KR610 : TZorEchoModel::P350);
    EXPECT_EQ(std::set<int>(known.begin(), known.end()), table);
    for (const Planted& p : planted) {
        const TEchoMapInfoParamItem* item = items->FindItemByParamNumberID(p.Number);
        ASSERT_NE(item, nullptr) << p.Number;
        EXPECT_TRUE(item->ValueValid()) << p.Number;
        EXPECT_EQ(item->Value(), this->line.Device->Param(p.Number).value) << "P" << p.Number;
    }
    if (!this->IsKR610())
        return;

    // The interface threshold offset written back from the list: the device
    // gets the number it showed, not the wire form's reading (256).
    TEchoMapInfoParamItem* offset = items->FindItemByParamNumberID(35);
    offset->SetSelectedToDownload(true);
    this->line.Line().ClearRecords();
    ASSERT_TRUE(e.PrepareWriteEchoInfoAllSelectedToDownloadParam());
    ASSERT_TRUE(this->Run().Ok);
    const auto seen = SeenOnLine(this->line.Line());
    const auto write = std::find_if(seen.begin(), seen.end(), [](const LineRequest& q) { return q.Cmd == 132; });
    ASSERT_NE(write, seen.end());
    ASSERT_EQ(write->Data.size(), 5u);
    EXPECT_EQ(write->Data[0], 35);
    const uint32_t bits = uint32_t(write->Data[1]) << 24 | uint32_t(write->Data[2]) << 16 | uint32_t(write->Data[3]) << 8 | write->Data[4];
    float sent = 0;
    std::memcpy(&sent, &bits, 4);
    EXPECT_EQ(sent, 100.0f);
    EXPECT_EQ(this->line.Device->Param(35).value, 100.0);
    EXPECT_EQ(offset->Value(), 100.0);
}

TYPED_TEST(ZorEchoLine, DescriptorGoesBackAsTheDeviceSentIt)
{
    auto& e = this->engine;
    ASSERT_TRUE(e.PrepareReadTresholdCurveDescriptorInfo());
    RunResult r = this->Run();
    ASSERT_TRUE(r.Ok) << r.Message.toStdString();
    const TThresholdCurveDescriptorSettings* d = e.ThresholdCurveDescriptorSettings();
    ASSERT_TRUE(d->Valid());
    TThresholdSettingsItems* main = d->UserSettingsSet()->MainThresholdSettings()->ThresholdSettingsItems();
    EXPECT_EQ(main->StartPoint()->DevADCValue(), 1500);
    EXPECT_EQ(main->StartPoint()->ADCValue(), 3166); // 2.111 (a single) × 1500, truncated
    EXPECT_EQ(main->StartPoint()->DistCoarse(), 50);
    EXPECT_FALSE(e.EchoInfoStorageHolder()->ThresholdMap()->RefreshFlag());

    const Bytes original = this->line.Device->DescriptorPage(0);
    ASSERT_TRUE(e.PrepareWriteTresholdCurveDescriptorInfo());
    r = this->Run();
    ASSERT_TRUE(r.Ok) << r.Message.toStdString();
    const Bytes written = this->line.Device->DescriptorPage(0);
    ASSERT_EQ(written.size(), original.size());
    // Every value as the device sent it; the windows may come in another order.
    EXPECT_TRUE(std::equal(original.begin(), original.begin() + 55, written.begin()));
    EXPECT_EQ(Windows(written), Windows(original));
    EXPECT_EQ(this->line.Device->RemoteMode(), 0);
    EXPECT_TRUE(main->StartPoint()->DownloadedOk());

    // An edited level reaches the device through the gain.
    main->StartPoint()->SetADCValue(2000);
    ASSERT_TRUE(e.PrepareWriteTresholdCurveDescriptorInfo());
    r = this->Run();
    ASSERT_TRUE(r.Ok) << r.Message.toStdString();
    const Bytes edited = this->line.Device->DescriptorPage(0);
    EXPECT_EQ(edited[41] | edited[42] << 8, 947); // Trunc(2000 / 2.111)
}

// A typed level the device cannot hold to the increment (900 through the gain
// of 2.111 is held as 899) is listed, once sent, as the device holds it: the
// level a read gives back, with the sent mark. Main points and mask windows.
TYPED_TEST(ZorEchoLine, ASentLevelIsListedAsTheDeviceHoldsIt)
{
    auto& e = this->engine;
    ASSERT_TRUE(e.PrepareReadTresholdCurveDescriptorInfo());
    ASSERT_TRUE(this->Run().Ok);
    TThresholdCurveDescriptorSettings* d = e.ThresholdCurveDescriptorSettings();
    TThresholdSettingsItems* main = d->UserSettingsSet()->MainThresholdSettings()->ThresholdSettingsItems();
    TThresholdSettingsItems* masks = d->UserSettingsSet()->MaskThresholdSettings()->ThresholdSettingsItems();
    ASSERT_GT(masks->Count(), 0);
    struct TCase {
        TThresholdSettingsItem* Point;
        uint16_t Typed;
    };
    const std::vector<TCase> cases { { main->MidPoint(), 900 }, { main->EndPoint(), 1001 }, { masks->GetItem(0), 950 } };
    std::vector<int> promised;
    for (const TCase& c : cases) {
        c.Point->SetADCValue(c.Typed);
        c.Point->SetModified(true);
        uint16_t held = 0;
        ASSERT_TRUE(ZorThresholdLevelTheDeviceHolds(*d, *c.Point, c.Typed, held));
        promised.push_back(held);
    }
    EXPECT_NE(promised[0], 900) << "the case needs a level the gain does not hold";
    ASSERT_TRUE(e.PrepareWriteTresholdCurveDescriptorInfo());
    ASSERT_TRUE(this->Run().Ok);
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].Point->CaptionName().toStdString());
        EXPECT_EQ(cases[i].Point->ADCValue(), promised[i]);
        EXPECT_TRUE(cases[i].Point->DownloadedOk());
        EXPECT_FALSE(cases[i].Point->Modified());
    }
    // A read of the device gives the same levels (the main points: the device
    // may give the mask windows back in another order).
    const std::vector<int> sent { main->MidPoint()->ADCValue(), main->EndPoint()->ADCValue() };
    ASSERT_TRUE(e.PrepareReadTresholdCurveDescriptorInfo());
    ASSERT_TRUE(this->Run().Ok);
    EXPECT_EQ((std::vector<int> { main->MidPoint()->ADCValue(), main->EndPoint()->ADCValue() }), sent);
}

TYPED_TEST(ZorEchoLine, RefusedDescriptorSendsNothing)
{
    auto& e = this->engine;
    ASSERT_TRUE(e.PrepareReadTresholdCurveDescriptorInfo());
    ASSERT_TRUE(this->Run().Ok);
    e.ThresholdCurveDescriptorSettings()->UserSettingsSet()->SetGainMultiplier(2, 30.0);
    const Bytes original = this->line.Device->DescriptorPage(0);
    this->line.Line().ClearRecords();
    EXPECT_FALSE(e.PrepareWriteTresholdCurveDescriptorInfo());
    EXPECT_EQ(e.LastDescriptorWriteCheck().Result, TZorDescriptorWriteResult::MultiplierOutOfRange);
    EXPECT_EQ(e.LastDescriptorWriteCheck().Multiplier, 3);
    EXPECT_TRUE(SeenOnLine(this->line.Line()).empty());
    EXPECT_EQ(this->line.Device->DescriptorPage(0), original);
}

TYPED_TEST(ZorEchoLine, DescriptorBatchesOnTheWire)
{
    auto& e = this->engine;
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        this->line.Line().ClearRecords();
        ASSERT_TRUE(e.PrepareReadTresholdCurveDescriptorInfo());
        ASSERT_TRUE(this->Run().Ok);
        const auto seen = SeenOnLine(this->line.Line());
        // The KR610 asks for the calibration only while it has none.
        const bool calibration = !this->IsKR610() || run == 0;
        const std::vector<int> expected = calibration ? std::vector<int> { 202, 144 } : std::vector<int> { 144 };
        EXPECT_EQ(Commands(seen), expected);
        EXPECT_EQ(seen.back().Data, (Bytes { 12, 0 }));
    }
    this->line.Line().ClearRecords();
    ASSERT_TRUE(e.PrepareWriteTresholdCurveDescriptorInfo());
    ASSERT_TRUE(this->Run().Ok);
    const auto seen = SeenOnLine(this->line.Line());
    EXPECT_EQ(Commands(seen), (std::vector<int> { 130, 145, 130 }));
    ASSERT_EQ(seen[1].Data.size(), 97u);
    EXPECT_EQ(seen[1].Data[0], 12);
}

// The selected peak is the surface echo wherever it lies in the list (first,
// between the pipe and the multiple echo, last), read by pages and by pairs;
// with the echo lost no echo is the selected peak.
TYPED_TEST(ZorEchoLine, SelectedPeakIsTheSurfaceEcho)
{
    struct Case {
        double Level; // m in the 10 m tank; < 0: echo lost
        bool Pages;
    };
    const Case cases[] = { { 8.0, true }, { 5.0, true }, { 3.0, true }, { -1.0, true },
                           { 8.0, false }, { 5.0, false }, { 3.0, false }, { -1.0, false } };
    auto& e = this->engine;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "level " << c.Level << (c.Pages ? ", pages" : ", pairs"));
        this->line.Device->SetEchoLost(c.Level < 0);
        if (c.Level >= 0)
            this->line.Device->SetLevel(c.Level);
        e.SetFastTableByPageReadWriteModeEnabled(c.Pages);
        if (c.Pages)
            e.PrepareEchoListOnlyReadBatchWFTPg();
        else
            e.PrepareEchoListOnlyReadBatchSimpleCmds();
        const RunResult r = this->Run();
        ASSERT_TRUE(r.Ok) << r.Message.toStdString();
        const TEchoListItems* list = this->Storage()->EchoList();
        ASSERT_GE(list->Count(), 1);
        const TEchoListItem* peak = list->SelectedPeakItem();
        if (c.Level < 0) {
            EXPECT_EQ(peak, nullptr);
            continue;
        }
        EXPECT_NE(peak, nullptr);
        if (peak) {
            EXPECT_NEAR(peak->DistValue(), 10.0 - c.Level, 1e-4);
        }
    }
}
