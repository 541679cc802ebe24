// The sweep-control write of both model engines against the simulated device
// over a pseudo-terminal: the commands on the wire, the settings the device
// holds afterwards, and the engine's holder after the replies.
#include "devices/HARTZorKR610.h"
#include "devices/HARTZorP350.h"
#include "devices/ModelTestSupport.h"
#include "hart/integration/ZorLineSupport.h"

using namespace zortest;

namespace {

// Pairs an engine type with the simulated device kind it talks to, so each typed test instance
// takes both from one parameter and cannot mix models.
template <class TEngine, sim::DeviceKind Kind>
struct TModel {
    using Engine = TEngine;
    static constexpr sim::DeviceKind kKind = Kind;
};

template <class M>
class ModelSweepWriteLineTest : public ::testing::Test {
protected:
    ModelSweepWriteLineTest()
        : line(M::kKind)
    {
    }
    // The line must be open before Identify can exchange frames with the device. A fatal failure
    // here makes gtest skip the test body, so tests may rely on an identified engine.
    void SetUp() override
    {
        ASSERT_TRUE(line.Open());
        ASSERT_TRUE(line.Identify(engine));
    }
    size_t SeenCount() const { return SeenOnLine(const_cast<ZorLine&>(line).Line()).size(); }
    // Requests recorded after the first `from` ones. The start is clamped to the record count, so
    // a `from` beyond the end gives an empty list instead of an invalid iterator.
    std::vector<LineRequest> SeenSince(size_t from) const
    {
        std::vector<LineRequest> all = SeenOnLine(const_cast<ZorLine&>(line).Line());
        return std::vector<LineRequest>(all.begin() + long(std::min(from, all.size())), all.end());
    }

    ZorLine line;
    typename M::Engine engine;
};

using Models = ::testing::Types<TModel<THART_ZorKR610, sim::DeviceKind::KR610>,
                                TModel<THART_ZorP350, sim::DeviceKind::P350>>;
TYPED_TEST_SUITE(ModelSweepWriteLineTest, Models);

struct SweepCase {
    TUSwChangedType Setting;
    uint32_t Value;
    uint8_t ControlIndex; // the device's index of the setting
};

// Long and short sweep settings, given out of order: they go lowest setting first.
const SweepCase kCases[] = {
    {tUSwC_ShortWindowPosInSampleCount, 55, 129},
    {tUSwC_Frequency, 41000, 3},
    {tUSwC_LongFixGain, 2, 8},
    {tUSC_AverageNumber, 8, 7},
    {tUSwC_ShortSweepEnergyInPercent, 65, 134},
};

// Expected data of one setting write: the index byte, then the value with its high byte first. For
// index 3 and 41000 (0xA028) that is 3, 0, 0, 0xA0, 0x28.
Bytes Cmd203Data(uint8_t index, uint32_t value)
{
    return {index, uint8_t(value >> 24), uint8_t(value >> 16), uint8_t(value >> 8), uint8_t(value)};
}

TYPED_TEST(ModelSweepWriteLineTest, ChangedSettingsReachTheDeviceInFactoryCalibrationMode)
{
    TSweepControlDataSettingsHolder* h = this->engine.SweepControlDataSettings();
    for (const SweepCase& c : kCases)
        h->UserSweepControlSettings()->SetValue(c.Setting, c.Value);
    ASSERT_TRUE(this->engine.PrepareWriteChangedSweepControlSettingsWriteBatch());
    // Counted just before the run, so the identification traffic from SetUp stays out of the
    // comparison.
    const size_t from = this->SeenCount();
    const RunResult r = this->line.Run(this->engine);
    ASSERT_TRUE(r.Ok) << r.Message.toStdString();

    const std::vector<LineRequest> seen = this->SeenSince(from);
    // Fatal on mismatch, because the front, back and indexed accesses below need all eight
    // requests.
    ASSERT_EQ(Commands(seen), (std::vector<int>{130, 201, 203, 203, 203, 203, 203, 130}));
    EXPECT_EQ(seen.front().Data.back(), 85) << "the writes run in factory-calibration mode";
    EXPECT_EQ(seen.back().Data.back(), 0);
    // Ascending by device index, unlike the order in kCases.
    const std::vector<Bytes> expectedWrites = {Cmd203Data(3, 41000), Cmd203Data(7, 8), Cmd203Data(8, 2),
                                               Cmd203Data(129, 55), Cmd203Data(134, 65)};
    // The offset 2 skips the leading 130 and 201, so write 0 is seen[2] and write 4 is seen[6].
    for (size_t i = 0; i < expectedWrites.size(); ++i)
        EXPECT_EQ(seen[2 + i].Data, expectedWrites[i]) << "write " << i;

    for (const SweepCase& c : kCases) {
        SCOPED_TRACE(int(c.ControlIndex));
        EXPECT_EQ(this->line.Device->SweepSetting(c.ControlIndex), int64_t(c.Value));
    }
    // The replies carried the device's record: the holder now agrees with it.
    EXPECT_EQ(h->UserSweepControlSettings()->LongWindowPosInSampleCount(),
              uint32_t(this->line.Device->SweepSetting(1)));
    // With no setting left marked as changed, preparing another batch returns false.
    EXPECT_FALSE(h->IsAnyUserSettingsChanged());
    EXPECT_FALSE(this->engine.PrepareWriteChangedSweepControlSettingsWriteBatch());
}

} // namespace
