// The maker's generic node without a line: its status window exists for any
// HART revision and takes the error/status pair of the last maker's reply;
// the volume and flow reads refresh the measurement window; without the
// program's network it reads no status.
#include "common/TestWindowFactory.h"
#include "devices/DevZorGeneric.h"
#include "hart/ZorTestSupport.h"

#include <gtest/gtest.h>

namespace {

// Drives a generic maker's node with stub windows and hand-fed replies, then checks what reached
// those windows. The fixture's factory gives each stub a reference to one shared Seen, so the
// counts can be read without holding the windows. A reply follows the engine call it answers:
// LdDefault for 135, RdDevVar_Flow for 129. Counts are not reset within a test, so later
// expectations build on earlier ones.
struct Seen {
    int meas = 0;
    int pairs = 0;
    THART_ERRSTAT pair {};
};

// Both interfaces sit in one object, so the maker's pair is recorded by the same window that is
// shown and closed.
class PairStatusWindow : public IDevStatusWindow, public IZorDevStatusWindow {
public:
    explicit PairStatusWindow(Seen& s) : FSeen(s) {}
    void Show() override { FShowing = true; }
    void Close() override { FShowing = false; }
    bool Showing() const override { return FShowing; }
    void SetRefreshEnabled(bool) override {}
    bool SetAdditionalStatusHolder(TBaseStatusAndErrorHolder*) override { return false; }
    void SetDeviceErrorAndStatus(const THART_ERRSTAT& value) override
    {
        // The count shows a push even when the pair equals the zeros Seen starts with.
        ++FSeen.pairs;
        FSeen.pair = value;
    }

private:
    Seen& FSeen;
    bool FShowing = false;
};

class MeasWindow : public IDevMeasWindow {
public:
    explicit MeasWindow(Seen& s) : FSeen(s) {}
    void SetMyDevHandleID(IDevNodeStatusWinLink*) override {}
    void UpdateMeasValueInWindow() override { ++FSeen.meas; }
    void RefreshPollingState(int) override {}
    void SetDeviceErrorModeOn(bool) override {}
    bool Showing() const override { return true; }

private:
    Seen& FSeen;
};

class ZorGenericNode : public ::testing::Test {
protected:
    void SetUp() override
    {
        windows.Status = [this](TDev_HartGeneric&) { return std::make_unique<PairStatusWindow>(seen); };
        windows.Meas = [this](TDev_HartGeneric&) { return std::make_unique<MeasWindow>(seen); };
        node.SetWindowFactory(&windows);
        // A failure here ends SetUp, and gtest then skips the test body.
        ASSERT_TRUE(node.Setup()) << node.LastSetupError().toStdString();
        zortest::Address(*node.DeviceHARTEngine());
    }
    THART_ZorGeneric& Engine() { return *node.ZorGenericEngine(); }

    // Declared before the node because members are destroyed in reverse order: the node goes
    // first, while the factory and the record its windows refer to still exist.
    Seen seen;
    TestWindowFactory windows;
    TDev_HartZorGeneric node { nullptr, 2, 7 };
};

TEST_F(ZorGenericNode, StatusWindowForRevisionFiveTakesTheMakersPair)
{
    ASSERT_NE(node.ZorGenericEngine(), nullptr);
    EXPECT_EQ(node.GetClassName(), QStringLiteral("ZorGeneric_Device"));
    EXPECT_GT(node.DeviceParameterHolder()->Parameters()->Count(), 0);
    EXPECT_EQ(node.DeviceHARTEngine()->DeviceIdentData()->DeviceHARTRev(), 5);
    EXPECT_TRUE(node.IsDeviceHasStatusWindow());
    ASSERT_TRUE(node.ShowDevStatusWin(false));
    EXPECT_EQ(windows.Requested.last(), QStringLiteral("TZorGenDeviceStatusANDErrorForm"));
    EXPECT_EQ(seen.pairs, 1) << "showing pushes the pair once";

    ASSERT_TRUE(Engine().LdDefault(0));
    // Two different values, so a swap of error and status would show.
    ASSERT_EQ(zortest::Reply(Engine(), 135, zortest::Pair(0x0208, 0x0041)), cerr_OK);
    EXPECT_EQ(seen.pair.error, 0x0208);
    EXPECT_EQ(seen.pair.status, 0x0041);

    // Without the program's network nothing is read (and nothing crashes).
    node.RequestDeviceStatus();
    // The LdDefault entry was used up by its reply above, so an empty list means the request
    // queued nothing.
    EXPECT_TRUE(Engine().IsBatchListEmpty());
}

TEST_F(ZorGenericNode, VolumeAndFlowReadsRefreshTheMeasurementWindowUnderTheOption)
{
    ASSERT_NE(node.ShowDevMeasWin(0, 0, 0, 0), nullptr);
    node.SetUpdateSettingOptions({ uAutoUpdateMeasWinFields });
    zortest::Bytes flow = zortest::Pair(0, 0);
    flow.resize(25, 0);
    ASSERT_TRUE(Engine().RdDevVar_Flow());
    ASSERT_EQ(zortest::Reply(Engine(), 129, flow), cerr_OK);
    EXPECT_EQ(seen.meas, 1);
    ASSERT_TRUE(Engine().LdDefault(0));
    ASSERT_EQ(zortest::Reply(Engine(), 135, zortest::Pair(0, 0)), cerr_OK);
    EXPECT_EQ(seen.meas, 1) << "other replies do not refresh it under the option";

    // The measurement option is no longer in the set, so the direct call takes the count from 1 to
    // 2.
    node.SetUpdateSettingOptions({ uAutoUpdateProgWinFields });
    node.UpdateDevMeasWinFields();
    EXPECT_EQ(seen.meas, 2) << "without the option every call refreshes, once";
}

} // namespace
