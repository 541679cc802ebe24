// The node owns the windows its factory made: a window the user closes is
// freed later from the event loop, a node that goes frees its windows first,
// and no window is freed twice or calls into a freed node (the sanitizer
// build runs this too).
#include "common/TestWindowFactory.h"
#include "hart/BaseHARTNetwork.h"
#include "hart/DevGeneric.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

namespace {

// Lives outside the windows so the numbers can still be read after a window is gone. A second free
// of the same window would show as one count too many.
struct Lives {
    int created = 0;
    int destroyed = 0;
};

// A window that counts its life and can be closed as by the user.
class FakeStatusWindow : public IDevStatusWindow {
public:
    explicit FakeStatusWindow(Lives& l) : FLives(l) { ++FLives.created; }
    ~FakeStatusWindow() override { ++FLives.destroyed; }
    void Show() override { FShowing = true; }
    void Close() override { FShowing = false; }
    bool Showing() const override { return FShowing; }
    void SetRefreshEnabled(bool) override {}
    bool SetAdditionalStatusHolder(TBaseStatusAndErrorHolder*) override { return true; }
    // Raises both events, the second after the first has returned, so a handler that freed the
    // window at once would leave this method running on a dead object. Close, which the node
    // calls, raises neither.
    void UserCloses()
    {
        FShowing = false;
        if (OnCloseEvent)
            OnCloseEvent(nullptr);
        if (OnClosedEvent)
            OnClosedEvent(nullptr);
    }

private:
    Lives& FLives;
    bool FShowing = false;
};

class FakeTrendWindow : public IDevTrendWindow {
public:
    explicit FakeTrendWindow(Lives& l) : FLives(l) { ++FLives.created; }
    ~FakeTrendWindow() override { ++FLives.destroyed; }
    void Show() override { FVisible = true; }
    void Hide() override { FVisible = false; }
    bool Visible() const override { return FVisible; }
    // Lets the node free the window whenever it asks; a refusal is not played through here.
    bool CanFree() override { return true; }
    bool IsTrendEmpty() const override { return true; }
    QString MyConnectedIDInStr() const override { return QStringLiteral("trend"); }
    void UpdateMeasValues(int) override {}
    // The same two-step close as in the status window: hidden first, then both events, with the
    // window still needed between them.
    void UserCloses()
    {
        FVisible = false;
        if (OnTrendWinClose)
            OnTrendWinClose(nullptr);
        if (OnTrendWinClosed)
            OnTrendWinClosed(nullptr);
    }

private:
    Lives& FLives;
    bool FVisible = false;
};

class FakeAuxWindow : public IDevAuxWindow {
public:
    explicit FakeAuxWindow(Lives& l) : FLives(l) { ++FLives.created; }
    ~FakeAuxWindow() override { ++FLives.destroyed; }
    void Show() override { FShowing = true; }
    int ShowModal() override { return mrOk; }
    // Unlike the other two fakes, this one raises its closed event from Close itself, so the node
    // hears about the closing even when it started it.
    void Close() override
    {
        FShowing = false;
        if (OnWinClosedEvent)
            OnWinClosedEvent(nullptr);
    }
    bool Showing() const override { return FShowing; }
    bool Modal() const override { return false; }
    // The result is dropped, as no test reads one.
    void CloseWithResult(int) override { Close(); }
    void SetCaption(const QString&) override {}
    void SetRefreshEnabled(bool) override {}

private:
    Lives& FLives;
    bool FShowing = false;
};

// Declares an echo map window, so that all three kinds of fake window can be opened on one node.
class EchoNode : public TDev_HartGeneric {
public:
    EchoNode() : TDev_HartGeneric(nullptr, 1, 1) {}
    bool IsDeviceHasEchoMapWindow() const override { return true; }
};

class Ownership : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The callbacks run only when a window is asked for, so no window is counted as created
        // during SetUp.
        windows.Status = [this](TDev_HartGeneric&) { return std::make_unique<FakeStatusWindow>(lives); };
        windows.Trend = [this](TDev_HartGeneric&) { return std::make_unique<FakeTrendWindow>(lives); };
        windows.EchoMap = [this](TDev_HartGeneric&) { return std::make_unique<FakeAuxWindow>(lives); };
        node = std::make_unique<EchoNode>();
        node->SetWindowFactory(&windows);
        ASSERT_TRUE(node->Setup());
        // Revision 7: the node has a status window.
        node->DeviceHARTEngine()->SetDeviceIDData({ true, 0, 0x010203, 0x26, 0x0A0B, 1, 7 });
    }
    // The order of these members matters: they are destroyed from the bottom up, so the node goes
    // first with its windows, whose destructors still write to lives.
    Lives lives;
    TestWindowFactory windows; // outlives the node
    std::unique_ptr<EchoNode> node;
};

TEST_F(Ownership, ANodeFreedWhileItsWindowsShowFreesEachOnce)
{
    ASSERT_TRUE(node->ShowDevStatusWin(true));
    ASSERT_NE(node->ShowDevTrendWin(), nullptr);
    ASSERT_TRUE(node->ShowDevEchoMapWin());
    ASSERT_EQ(lives.created, 3);
    node.reset();
    // All three are gone as soon as the node is, before the event loop has run.
    EXPECT_EQ(lives.destroyed, 3);
    // Nothing queued by a window may reach the freed node.
    QCoreApplication::processEvents();
    // Still 3: an event left over for a window or the node would raise the count or touch freed
    // memory.
    EXPECT_EQ(lives.destroyed, 3);
}

TEST_F(Ownership, AWindowTheUserClosesIsFreedLaterFromTheEventLoop)
{
    ASSERT_TRUE(node->ShowDevStatusWin(true));
    auto* status = static_cast<FakeStatusWindow*>(node->DeviceStatusWin());
    // The free is only queued here, so the pointer stays valid until processEvents below and must
    // not be used after it.
    status->UserCloses();
    // Still alive inside its own close event.
    EXPECT_EQ(node->DeviceStatusWin(), status);
    EXPECT_EQ(lives.destroyed, 0);
    QCoreApplication::processEvents();
    // The node forgets the pointer together with the free, so a later show cannot return a dead
    // window.
    EXPECT_EQ(node->DeviceStatusWin(), nullptr);
    EXPECT_EQ(lives.destroyed, 1);

    auto* trend = static_cast<FakeTrendWindow*>(node->ShowDevTrendWin());
    ASSERT_NE(trend, nullptr);
    trend->UserCloses();
    EXPECT_EQ(lives.destroyed, 1);
    QCoreApplication::processEvents();
    EXPECT_EQ(node->DeviceTrendWin(), nullptr);
    EXPECT_EQ(lives.destroyed, 2);

    // A new window comes from the factory again.
    ASSERT_TRUE(node->ShowDevStatusWin(true));
    // Status, trend and status again make three windows, of which two are destroyed by now.
    EXPECT_EQ(lives.created, 3);
}

TEST_F(Ownership, ANodeFreedRightAfterAUserCloseDropsTheLaterFree)
{
    ASSERT_TRUE(node->ShowDevStatusWin(true));
    static_cast<FakeStatusWindow*>(node->DeviceStatusWin())->UserCloses();
    node.reset(); // the queued free must not run on the freed node
    // The node frees the closed window itself instead of leaving it to the queued call, hence 1
    // before the event loop runs and still 1 after it.
    EXPECT_EQ(lives.destroyed, 1);
    QCoreApplication::processEvents();
    EXPECT_EQ(lives.destroyed, 1);
}

TEST_F(Ownership, ClosingAWindowThroughTheNodeHidesOrFreesAsAsked)
{
    ASSERT_NE(node->ShowDevTrendWin(), nullptr);
    // False keeps the object and its pointer and only makes it invisible; true below frees it at
    // once and clears the pointer, without the event loop.
    EXPECT_TRUE(node->CloseDevTrendWin(false)); // hide
    ASSERT_NE(node->DeviceTrendWin(), nullptr);
    EXPECT_FALSE(node->DeviceTrendWin()->Visible());
    EXPECT_TRUE(node->CloseDevTrendWin(true)); // free
    EXPECT_EQ(node->DeviceTrendWin(), nullptr);
    EXPECT_EQ(lives.destroyed, 1);

    ASSERT_TRUE(node->ShowDevEchoMapWin());
    // The window's closed event fires during this call too, yet nothing is destroyed at this
    // point. The next call with true brings the count from 1 to 2.
    node->CloseDevEchoMapWin(false);
    EXPECT_EQ(lives.destroyed, 1);
    node->CloseDevEchoMapWin(true);
    EXPECT_EQ(lives.destroyed, 2);
}

// The node says it has an echo map window, but without a factory there is nothing to make one, so
// showing fails with false, null or mrNone and does not crash.
TEST(OwnershipWithoutFactory, ANodeWithoutWindowsOpensNothing)
{
    EchoNode node;
    ASSERT_TRUE(node.Setup());
    EXPECT_EQ(node.ShowDevTrendWin(), nullptr);
    EXPECT_FALSE(node.ShowDevEchoMapWin());
    EXPECT_EQ(node.ShowDevProgWin(), mrNone);
}

} // namespace
