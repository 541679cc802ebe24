// The KR610's diagnostic and HRP management holders: defaults, copies,
// owned sub-holders and the notices their operations promise.
#include "devices/HWDiagnosticDataHolders.h"
#include "devices/KR610_HRPManagementDataHolders.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

namespace {

// Replaces whatever handler the holder had and leaves it with none. The handler refers to the
// local n, so it must be removed before the function returns, or a later notice would write to a
// dead variable.
int CountNotices(TBasePropertyHolderObj& h, const std::function<void()>& action)
{
    int n = 0;
    h.OnChanged = [&](TObject*) { ++n; };
    action();
    h.OnChanged = nullptr;
    return n;
}

using V = THWDiagnosticDataHolder;

TEST(HWDiagnosticDataHolder, FreshHolderHasZerosAndTheRangeTable)
{
    V h;
    EXPECT_FALSE(h.Valid());
    for (int v = 0; v < V::dvVoltageCount; ++v)
        EXPECT_EQ(h.Voltage(V::TVoltage(v)), 0.0f);
    EXPECT_EQ(h.BoardTemperature(), 0.0f);
    EXPECT_EQ(h.AmplifierGain(), 0);
    EXPECT_EQ(h.ErrorBitsValue(), 0);
    struct Row {
        V::TVoltage Which;
        float A, B;
    };
    // Every voltage is listed with its lower bound A and upper bound B. The pair 0, 0 for the loop
    // voltage stands for no limits, as RangeCheckCases confirms with 1000 V being in range.
    for (const Row& r : { Row { V::dvVRef, 2.95f, 3.05f }, Row { V::dvVPuffer, 9.0f, 10.0f },
                          Row { V::dvV_MP01_PLL2, 1.7f, 2.2f }, Row { V::dvV_MP02_PLL1, 1.4f, 1.9f },
                          Row { V::dvV_MP03_P1V2, 1.15f, 1.25f }, Row { V::dvV_MP04_P3VP, 2.9f, 3.1f },
                          Row { V::dvV_MP05_PP3V0, 2.9f, 3.1f }, Row { V::dvV_MP06_M3V0, -3.1f, -2.9f },
                          Row { V::dvV_MP07_M3VP, -3.1f, -2.9f }, Row { V::dvV_MP08_GND, -0.05f, 0.05f },
                          Row { V::dvV_loop, 0.0f, 0.0f } }) {
        EXPECT_EQ(h.Bounds(r.Which).A, r.A) << r.Which;
        EXPECT_EQ(h.Bounds(r.Which).B, r.B) << r.Which;
    }
}

TEST(HWDiagnosticDataHolder, RangeCheckCases)
{
    struct Case {
        V::TVoltage Which;
        float Value;
        bool InRange;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // The bounds belong to the range: 2.95 passes for 2.95 to 3.05, and 3.06 does not. For the
    // negative supply A is the more negative end, so -3.2 falls below -3.1. NaN counts as in
    // range.
    for (const Case& c : { Case { V::dvVRef, 3.0f, true }, Case { V::dvVRef, 2.95f, true }, Case { V::dvVRef, 3.06f, false },
                           Case { V::dvV_MP06_M3V0, -3.2f, false }, Case { V::dvV_MP06_M3V0, -3.0f, true },
                           Case { V::dvVRef, nan, true }, Case { V::dvV_loop, 1000.0f, true } }) {
        V h;
        h.SetVoltage(c.Which, c.Value);
        EXPECT_EQ(h.IsInRange(c.Which), c.InRange) << c.Which << " " << c.Value;
    }
}

TEST(HWDiagnosticDataHolder, NaNIsAlwaysAChangeAndInitKeepsTheBounds)
{
    V h;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // NaN compares unequal even to itself, so setting it twice gives two notices.
    EXPECT_EQ(CountNotices(h, [&] { h.SetVRef(nan); h.SetVRef(nan); }), 2);
    h.SetValid(true);
    // Init takes back the values and the Valid flag, but the bounds are not data of a reading and
    // must survive it.
    h.Init();
    EXPECT_FALSE(h.Valid());
    EXPECT_EQ(h.VRef(), 0.0f);
    EXPECT_EQ(h.Bounds(V::dvVRef).B, 3.05f);
}

TEST(HWDiagnosticDataHolder, AssignCopiesValuesButNotTheLinks)
{
    V src, dst;
    src.SetValid(true);
    src.SetVRef(3.01f);
    src.SetAmplifierGain(7);
    src.SetStatusBitsValue(0x4000);
    int marker = 0;
    // The address of marker only serves as a recognisable pointer value. It is compared after the
    // copy and never used as an object here, so Assign must leave the link alone.
    dst.DeviceIdentData = reinterpret_cast<TDeviceIdentData*>(&marker);
    // Four fields differ between the two holders, yet the copy has to report them in a single
    // notice.
    EXPECT_EQ(CountNotices(dst, [&] { EXPECT_TRUE(dst.Assign(&src)); }), 1);
    EXPECT_TRUE(dst.Valid());
    EXPECT_EQ(dst.VRef(), 3.01f);
    EXPECT_EQ(dst.AmplifierGain(), 7);
    EXPECT_EQ(dst.StatusBitsValue(), 0x4000);
    EXPECT_EQ(dst.Bounds(V::dvVPuffer).A, 9.0f);
    EXPECT_EQ(dst.DeviceIdentData, reinterpret_cast<TDeviceIdentData*>(&marker));
    THRPCountersDataHolder_KR610 other;
    // A holder of another class is refused by the return value.
    EXPECT_FALSE(dst.Assign(&other));
}

// HRP management -----------------------------------------------------------------------------------

TEST(HRPManagementDataHolder, FreshHolderHasItsThreeInvalidSubHolders)
{
    THRPManagementDataHolder_KR610 h;
    EXPECT_FALSE(h.Valid());
    EXPECT_EQ(h.FWVersion(), 0);
    EXPECT_EQ(h.StatusFlags(), 0);
    // These checks must end the test when they fail, because the lines after them use the
    // pointers.
    ASSERT_NE(h.MeasedValues(), nullptr);
    ASSERT_NE(h.Counters(), nullptr);
    ASSERT_NE(h.CalibrationsSettings(), nullptr);
    EXPECT_FALSE(h.MeasedValues()->Valid());
    EXPECT_FALSE(h.Counters()->Valid());
    EXPECT_FALSE(h.CalibrationsSettings()->Valid());
    EXPECT_FALSE(h.CalibrationsSettings()->PVCurrentOutCal()->Valid());
    EXPECT_FALSE(h.CalibrationsSettings()->SVFixedCurrentModeOff());
}

TEST(HRPManagementDataHolder, SettingASubHolderCopiesIntoTheOwnedOne)
{
    THRPManagementDataHolder_KR610 h;
    // The address is kept from before the call, so the test can tell copying into the owned object
    // from taking over the pointer of other, which is a local variable and would be left dangling.
    THRPCountersDataHolder_KR610* owned = h.Counters();
    THRPCountersDataHolder_KR610 other;
    other.SetHARTRxCounter(42);
    other.SetValid(true);
    EXPECT_EQ(CountNotices(h, [&] { h.SetCounters(&other); }), 1);
    EXPECT_EQ(h.Counters(), owned);
    EXPECT_EQ(h.Counters()->HARTRxCounter(), 42);
    EXPECT_TRUE(h.Counters()->Valid());
    // Null and the holder's own sub-holder are both ignored: there is no notice and the 42 stays.
    EXPECT_EQ(CountNotices(h, [&] { h.SetCounters(nullptr); h.SetCounters(owned); }), 0);
    EXPECT_EQ(h.Counters()->HARTRxCounter(), 42);
}

TEST(HRPManagementDataHolder, ClearAllCountersNotifiesEvenWhenNothingChanged)
{
    THRPCountersDataHolder_KR610 c;
    c.SetValid(true);
    // The argument says whether Valid is cleared too. With false, on counters that are zero
    // already, the notice still comes and Valid stays set; with true, the counters are zeroed and
    // Valid falls.
    EXPECT_EQ(CountNotices(c, [&] { c.ClearAllCounters(false); }), 1);
    EXPECT_TRUE(c.Valid());
    c.SetRelayCycleCounter(5);
    EXPECT_EQ(CountNotices(c, [&] { c.ClearAllCounters(true); }), 1);
    EXPECT_EQ(c.RelayCycleCounter(), 0);
    EXPECT_FALSE(c.Valid());

    THRPManagementDataHolder_KR610 h;
    h.Counters()->SetHARTTxCounter(3);
    h.Counters()->SetValid(true);
    // Works through the owned counters and zeroes them, but keeps them valid like
    // ClearAllCounters(false).
    h.InitAllCounters();
    EXPECT_EQ(h.Counters()->HARTTxCounter(), 0);
    EXPECT_TRUE(h.Counters()->Valid());
}

TEST(HRPManagementDataHolder, FlagWordsNotifyExactlyOnce)
{
    THRPManagementDataHolder_KR610 h;
    // Two words change in the first call and none in the second, and both calls give one notice. A
    // caller can thus count on one notice for each call, whether or not the values are new.
    EXPECT_EQ(CountNotices(h, [&] { h.SetStatusAndControlFlagsValues(1, 2); }), 1);
    EXPECT_EQ(CountNotices(h, [&] { h.SetStatusAndControlFlagsValues(1, 2); }), 1);
    EXPECT_EQ(h.StatusFlags(), 1);
    EXPECT_EQ(h.ControlFlags(), 2);
    // Only the low byte is kept: 0x1234 becomes 0x34.
    h.SetFWVersionValue(0x1234);
    EXPECT_EQ(h.FWVersion(), 0x34);
}

TEST(HRPManagementDataHolder, AssignKeepsEachHoldersOwnSubHolders)
{
    THRPManagementDataHolder_KR610 src, dst;
    src.SetValid(true);
    src.SetStatusFlags(0x10);
    src.MeasedValues()->SetLoopVoltageInmV(18000);
    src.CalibrationsSettings()->SVCurrentOutCal()->SetSetPoint20mA(19.5);
    src.CalibrationsSettings()->SetSVFixedCurrentModeOff(true);
    // Taken before Assign, so that the comparison below proves that the values were copied into
    // the existing objects. Code that holds these pointers or has handlers on them keeps working
    // after a copy.
    const auto* ownMeasured = dst.MeasedValues();
    const auto* ownSV = dst.CalibrationsSettings()->SVCurrentOutCal();
    int measuredNotices = 0;
    // Watches the sub-holder itself: the copy has to notify there too, and once only.
    dst.MeasedValues()->OnChanged = [&](TObject*) { ++measuredNotices; };
    EXPECT_TRUE(dst.Assign(&src));
    EXPECT_EQ(dst.MeasedValues(), ownMeasured);
    EXPECT_EQ(dst.CalibrationsSettings()->SVCurrentOutCal(), ownSV);
    EXPECT_NE(dst.MeasedValues(), src.MeasedValues());
    EXPECT_TRUE(dst.Valid());
    EXPECT_EQ(dst.StatusFlags(), 0x10);
    EXPECT_EQ(dst.MeasedValues()->LoopVoltageInmV(), 18000);
    EXPECT_EQ(dst.CalibrationsSettings()->SVCurrentOutCal()->SetPoint20mA(), 19.5);
    EXPECT_TRUE(dst.CalibrationsSettings()->SVFixedCurrentModeOff());
    EXPECT_EQ(measuredNotices, 1);
    // The counters are a holder as well, but of another class, so Assign returns false.
    EXPECT_FALSE(dst.Assign(src.Counters()));
}

TEST(HRPManagementDataHolder, InitResetsEverythingWithoutNotices)
{
    THRPManagementDataHolder_KR610 h;
    h.SetValid(true);
    h.Counters()->SetHARTRxCounter(4);
    h.CalibrationsSettings()->PVCurrentOutCal()->SetValid(true);
    // Values are set at three depths beforehand, and Init has to reach them all. The count covers
    // notices of h alone, since the sub-holders have no handler here.
    EXPECT_EQ(CountNotices(h, [&] { h.Init(); }), 0);
    EXPECT_FALSE(h.Valid());
    EXPECT_EQ(h.Counters()->HARTRxCounter(), 0);
    EXPECT_FALSE(h.CalibrationsSettings()->PVCurrentOutCal()->Valid());
}

} // namespace
