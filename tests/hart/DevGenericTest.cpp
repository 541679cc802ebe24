// The device node without a line: window slots, refresh rules, private messages.
#include "HartTestFrames.h"
#include "common/TestWindowFactory.h"
#include "hart/DevGeneric.h"
#include "hart/HARTNetwork.h"

#include <gtest/gtest.h>

using namespace harttest;

namespace {

// Kept outside the windows because the node owns those, while the tests read the counts.
struct Counters {
    int meas = 0, statusShown = 0, statusClosed = 0, holders = 0;
};

// Keeps the node link it is handed, so a test can ask for the status window the way a measuring
// window does.
class CountingMeasWindow : public IDevMeasWindow {
public:
    explicit CountingMeasWindow(Counters& c) : FCounters(c) {}
    void SetMyDevHandleID(IDevNodeStatusWinLink* node) override { Node = node; }
    void UpdateMeasValueInWindow() override { ++FCounters.meas; }
    void RefreshPollingState(int) override {}
    void SetDeviceErrorModeOn(bool) override {}
    bool Showing() const override { return true; }
    IDevNodeStatusWinLink* Node = nullptr;

private:
    Counters& FCounters;
};

class CountingStatusWindow : public IDevStatusWindow {
public:
    explicit CountingStatusWindow(Counters& c) : FCounters(c) {}
    void Show() override
    {
        FShowing = true;
        ++FCounters.statusShown;
    }
    void Close() override
    {
        FShowing = false;
        ++FCounters.statusClosed;
    }
    bool Showing() const override { return FShowing; }
    void SetRefreshEnabled(bool) override {}
    bool SetAdditionalStatusHolder(TBaseStatusAndErrorHolder* holder) override
    {
        // Adds 1 for a real holder and 0 for null, so detaching a holder would not count.
        FCounters.holders += holder != nullptr;
        return true;
    }

private:
    Counters& FCounters;
    bool FShowing = false;
};

class WindowNode : public TDev_HartGeneric {
public:
    // The factory callbacks hold a reference to the counters, so the counters must outlive the
    // node. Only measuring and status windows get a callback; the other kinds stay without one.
    WindowNode(Counters& c, QString resource = {}) : TDev_HartGeneric(nullptr, 4, 2), FResource(std::move(resource))
    {
        FWindows.Meas = [&c](TDev_HartGeneric&) { return std::make_unique<CountingMeasWindow>(c); };
        FWindows.Status = [&c](TDev_HartGeneric&) { return std::make_unique<CountingStatusWindow>(c); };
        SetWindowFactory(&FWindows);
    }
    // Setup needs this override in place, which holds because the tests call Setup only after the
    // object is fully constructed. An empty name means the node has no parameter list.
    QString GetParameterResourceName() const override { return FResource; }

private:
    TestWindowFactory FWindows;
    QString FResource;
};

// A decoded reply of the given command, so the engine raises its change event.
void Answer(THART_Generic& e, uint8_t cmd, const Bytes& data)
{
    Bytes body { 0, 0 }; // response code and device status
    body.insert(body.end(), data.begin(), data.end());
    // The reply carries the engine's own long address, so it matches the device the engine is
    // talking to. The tests send the matching request before they call this.
    const auto& a = e.Laddress().LAddressBytes;
    const Bytes reply = LongReply(Bytes(a.begin(), a.end()), cmd, body);
    e.Process(reply.data(), int(reply.size()));
}

class Node : public ::testing::Test {
protected:
    // The identity is set before the window opens, at revision 5, which the status window test
    // relies on. The cast gives access to the counting window's Node field; the node keeps
    // ownership, so the pointer is only borrowed.
    void SetUp() override
    {
        ASSERT_TRUE(node.Setup());
        THART_Generic& e = *node.DeviceHARTEngine();
        e.SetDeviceIDData({ true, 0, 0x010203, 0x26, 0x0A, 1, 5 });
        window = dynamic_cast<CountingMeasWindow*>(node.ShowDevMeasWin(1, 2, 0, 0));
        ASSERT_NE(window, nullptr);
    }
    // Declared before the node so that it is destroyed after it; the node's windows hold a
    // reference to it.
    Counters c;
    WindowNode node { c };
    CountingMeasWindow* window = nullptr;
};

TEST_F(Node, DefaultsOfAGenericNode)
{
    EXPECT_EQ(node.GetClassName(), QStringLiteral("Generic_Device"));
    EXPECT_EQ(node.GetDeviceLibVersion(), QStringLiteral("1.0.0.0"));
    EXPECT_EQ(node.UserSecurityLevel(), 17);
    // The measuring window option is not among the defaults, so a test that wants replies to
    // refresh that window has to set it.
    EXPECT_EQ(node.UpdateSettingOptions(), (TUpdateOptions { uAutoUpdateProgWinFields, uAutoUpdateStatusWinFields }));
    EXPECT_FALSE(node.IsDevicePossibleSaveANDLoadSettings()); // no list named
    EXPECT_EQ(node.ShowDevProgWin(), mrNone);               // no window factory here
    EXPECT_EQ(node.ShowDevTrendWin(), nullptr);
}

TEST_F(Node, MeasurementOptionRefreshesOnlyOnMeasuredValues)
{
    node.SetUpdateSettingOptions({ uAutoUpdateMeasWinFields });
    THART_Generic& e = *node.DeviceHARTEngine();
    ASSERT_TRUE(e.RdTagDescDate());
    // Command 13 returns tag, descriptor and date, 6 + 12 + 3 = 21 bytes. It holds no measured
    // value, so the count must stay at 0.
    Answer(e, 13, Bytes(21, 0));
    EXPECT_EQ(c.meas, 0);
    ASSERT_TRUE(e.RdCurrentPercentOfRange());
    // Two big-endian floats: 0x41400000 is 12.0 and 0x42480000 is 50.0. They agree with each
    // other, as 12 mA is half of the 4 to 20 mA range.
    Answer(e, 2, { 0x41, 0x40, 0, 0, 0x42, 0x48, 0, 0 });
    EXPECT_EQ(c.meas, 1);
    // Polling refreshes directly with the default options, whatever the command.
    node.SetUpdateSettingOptions({ uAutoUpdateProgWinFields, uAutoUpdateStatusWinFields });
    // The measuring option is off again, so the step from 1 to 2 can only come from this direct
    // call.
    node.UpdateDevMeasWinFields();
    EXPECT_EQ(c.meas, 2);
}

// OnChange is tested as a callable, empty or set. With the status option alone the engine has no
// handler to call; choosing the program window option installs one again.
TEST_F(Node, StatusOptionAloneRemovesTheEngineHandler)
{
    node.SetUpdateSettingOptions({ uAutoUpdateStatusWinFields });
    EXPECT_FALSE(node.DeviceHARTEngine()->OnChange);
    node.SetUpdateSettingOptions({ uAutoUpdateProgWinFields });
    EXPECT_TRUE(node.DeviceHARTEngine()->OnChange);
}

TEST_F(Node, StatusWindowOnlyFromRevision7AndThroughTheMeasuringWindow)
{
    ASSERT_EQ(window->Node, &node);
    // Revision 5: no status window, asking to show it does nothing.
    EXPECT_FALSE(node.IsDeviceHasStatusWindow());
    window->Node->ShowOrCloseStatusWindow(true);
    EXPECT_EQ(c.statusShown, 0);
    EXPECT_FALSE(window->Node->StatusWindowShowing());

    // Only the identity changes, on the same node and with the same measuring window. Revision 7
    // alone is then enough for the status window to be offered, without another Setup.
    node.DeviceHARTEngine()->SetDeviceIDData({ true, 0, 0x010203, 0x26, 0x0A0B, 1, 7 });
    ASSERT_TRUE(node.IsDeviceHasStatusWindow());
    window->Node->ShowOrCloseStatusWindow(true);
    EXPECT_EQ(c.statusShown, 1);
    // Showing the window hands it one status holder, which is not null.
    EXPECT_EQ(c.holders, 1);
    EXPECT_TRUE(window->Node->StatusWindowShowing());
    // The request goes from the measuring window through the node to the status window, whose own
    // flag then answers StatusWindowShowing.
    window->Node->ShowOrCloseStatusWindow(false);
    EXPECT_EQ(c.statusClosed, 1);
    EXPECT_FALSE(window->Node->StatusWindowShowing());
}

// Setup, the ability to save and load settings, and an empty error text must agree in each row.
// For the unknown list Setup returns false, saving is not possible and an error text is left to
// read.
TEST(NodeParameters, BuiltInListsLoadAndAMissingOneFails)
{
    struct Case {
        const char* resource;
        bool loads;
    };
    for (Case c : { Case { "DevZorGeneric_ParameterList", true }, Case { "DevZorP350_ParameterList", true },
                    Case { "DevZorKR610_ParameterList", true }, Case { "NoSuchList", false } }) {
        // A fresh pair for each row, so no error text or loaded list carries over. The counters
        // come first because the node's factory refers to them.
        Counters counters;
        WindowNode node(counters, QString::fromLatin1(c.resource));
        EXPECT_EQ(node.Setup(), c.loads) << c.resource;
        EXPECT_EQ(node.IsDevicePossibleSaveANDLoadSettings(), c.loads) << c.resource;
        EXPECT_EQ(node.LastSetupError().isEmpty(), c.loads) << c.resource;
    }
}

} // namespace
