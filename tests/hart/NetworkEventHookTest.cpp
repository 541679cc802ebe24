// The hook of a device window on the network's and the transport's events:
// what it replaced comes back as it was, a nested hook gives back the outer
// one's handlers, and a sink that has gone is never called.
#include "comm/ComEngine.h"
#include "hart/BaseHARTNetwork.h"
#include "hart/NetworkEventHook.h"

#include <QObject>
#include <QStringList>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Each callback appends one string made of the sink's name and the event's main argument, so
// comparing Seen with a list checks the order and the arguments at once. The name prefix tells two
// sinks apart when hooks are nested.
class TRecordingSink : public QObject, public INetworkEventSink {
public:
    explicit TRecordingSink(QString name) : FName(std::move(name)) {}
    void DoDeviceChangedPrgWF(uint8_t dev, TSystemStatus, TRetryErrorMode& mode) override
    {
        Seen << FName + QStringLiteral(":changed%1").arg(dev);
        // Fire starts with rt_errMode_End, so a different mode afterwards shows that the sink
        // wrote to the caller's variable and not to a copy.
        mode = rt_errMode_Next;
    }
    void DoDeviceErrorPrgWF(uint8_t, TSystemStatus, TRetryErrorMode&) override { Seen << FName + QStringLiteral(":error"); }
    void DoOneDeviceCMDStart(uint8_t, uint8_t count, TSystemStatus) override { Seen << FName + QStringLiteral(":start%1").arg(count); }
    void DoOneDeviceCMDProgress(bool, uint8_t, uint8_t, uint8_t index, uint8_t cmd) override
    {
        Seen << FName + QStringLiteral(":progress%1/%2").arg(index).arg(cmd);
    }
    void DoOneDeviceCMDCancel(bool& enabled) override
    {
        Seen << FName + QStringLiteral(":cancel");
        // Fire passes true here; false is the answer the test looks for afterwards.
        enabled = false;
    }
    void DoOneDeviceCMDEnd(bool error) override { Seen << FName + QStringLiteral(":end%1").arg(error); }
    void DoOneDeviceCMDEndCancel() override { Seen << FName + QStringLiteral(":endcancel"); }
    void DoOneDeviceCMDError(const QString& text, TRetryErrorMode&) override { Seen << FName + QStringLiteral(":cmderror ") + text; }
    void DoRepeatTimerProgress(uint32_t remaining, int) override { Seen << FName + QStringLiteral(":repeat%1").arg(remaining); }
    void ComEngineStateChanged(const QString& text) override { Seen << FName + QStringLiteral(":state ") + text; }

    QStringList Seen;

private:
    QString FName;
};

class NetworkEventHook : public ::testing::Test {
protected:
    // Only three events get an owner's handler before a hook is made: the command's end, the
    // repeat timer and the transport's message. The others stay empty, so a test can tell a
    // handler that was put back from an event that had none. The transport is attached first
    // because Hook is given only the network and has to reach the transport's events through it.
    void SetUp() override
    {
        net.SetComEngine(&transport);
        net.OnOneDeviceCMDEnd = [this](TObject*, bool error) { owner << QStringLiteral("owner:end%1").arg(error); };
        net.OnRepeatTimerProgress = [this](TObject*, uint32_t r, int) { owner << QStringLiteral("owner:repeat%1").arg(r); };
        transport.OnMessage = [this](TObject*, const QString& t) { owner << QStringLiteral("owner:message ") + t; };
    }
    // Raises seven events of the network and transport that a sink can hear, plus OnMessage, in a
    // fixed order that the expected lists repeat. Each handler is checked first because several
    // are empty while no hook is installed. The answers given by reference are kept in lastMode
    // and lastCancel.
    void Fire()
    {
        TRetryErrorMode mode = rt_errMode_End;
        bool cancel = true;
        if (net.OnDeviceChangedPrgCalWF)
            net.OnDeviceChangedPrgCalWF(&net, 2, sys_stat_GETParams, mode);
        if (net.OnOneDeviceCMDStart)
            net.OnOneDeviceCMDStart(&net, 0, 5, sys_stat_GETParams);
        if (net.OnOneDeviceCMDProgress)
            net.OnOneDeviceCMDProgress(&net, false, 0, 5, 1, 131, QString());
        if (net.OnOneDeviceCMDCancel)
            net.OnOneDeviceCMDCancel(&net, 0, 5, 1, cancel);
        if (net.OnOneDeviceCMDEnd)
            net.OnOneDeviceCMDEnd(&net, true);
        if (net.OnRepeatTimerProgress)
            net.OnRepeatTimerProgress(&net, 7, 0);
        if (transport.OnMessage)
            transport.OnMessage(&transport, QStringLiteral("TX"));
        if (transport.OnStateChanged)
            transport.OnStateChanged(&transport, QStringLiteral("RX"));
        lastMode = mode;
        lastCancel = cancel;
    }

    // Declared before net, so it is destroyed after it; net holds the address given in SetUp.
    TComEngine transport;
    TBaseHARTNetwork net {nullptr, 4};
    // What the handlers from SetUp recorded; it stays empty as long as a hook has replaced them.
    QStringList owner;
    TRetryErrorMode lastMode = rt_errMode_End;
    bool lastCancel = true;
};

TEST_F(NetworkEventHook, DeliversWhileHookedAndGivesBackWhatItReplaced)
{
    TRecordingSink window(QStringLiteral("w"));
    TNetworkEventHook hook;
    // A null network is refused and leaves the hook unhooked, so the same object can be used for
    // the real one below.
    EXPECT_FALSE(hook.Hook(nullptr, &window, &window, true));
    EXPECT_FALSE(hook.Hooked());
    ASSERT_TRUE(hook.Hook(&net, &window, &window, true));
    EXPECT_EQ(hook.Network(), &net);
    Fire();
    EXPECT_EQ(window.Seen, (QStringList {"w:changed2", "w:start5", "w:progress1/131", "w:cancel", "w:end1", "w:repeat7",
                                         "w:state RX"}));
    EXPECT_EQ(lastMode, rt_errMode_Next) << "the sink answers through the event's reference";
    EXPECT_FALSE(lastCancel);
    EXPECT_TRUE(owner.isEmpty()) << "the transport's messages are the sink's to drop";

    hook.Unhook();
    EXPECT_FALSE(hook.Hooked());
    window.Seen.clear();
    Fire();
    EXPECT_TRUE(window.Seen.isEmpty());
    // The three handlers of SetUp in Fire's order; the message shows that the transport's events
    // are given back too, not only the network's.
    EXPECT_EQ(owner, (QStringList {"owner:end1", "owner:repeat7", "owner:message TX"}));
    EXPECT_FALSE(net.OnOneDeviceCMDStart) << "an event nobody had is nobody's again";
}

TEST_F(NetworkEventHook, NestedHookGivesBackTheOuterOneAndLeavesTheRepeatTimer)
{
    TRecordingSink window(QStringLiteral("w"));
    TRecordingSink editor(QStringLiteral("e"));
    TNetworkEventHook outer;
    ASSERT_TRUE(outer.Hook(&net, &window, &window, true));
    {
        TNetworkEventHook inner;
        // With false as the last argument the repeat timer is not taken over, so its event still
        // goes to the window through the outer hook.
        ASSERT_TRUE(inner.Hook(&net, &editor, &editor, false));
        Fire();
    } // the inner hook goes with its owner
    EXPECT_EQ(editor.Seen, (QStringList {"e:changed2", "e:start5", "e:progress1/131", "e:cancel", "e:end1", "e:state RX"}));
    EXPECT_EQ(window.Seen, (QStringList {"w:repeat7"})) << "the repeat timer stays with the outer hook";
    window.Seen.clear();
    Fire();
    // With the inner hook destroyed and no explicit Unhook, all seven events reach the window
    // again; before that the editor had six and the window one.
    EXPECT_EQ(window.Seen.size(), 7);
    outer.Unhook();
    // Two rounds of events have passed, yet the owner heard no command end: neither hook passes an
    // event on to the handler it replaced.
    EXPECT_FALSE(owner.contains(QStringLiteral("owner:end1")));
    Fire();
    EXPECT_TRUE(owner.contains(QStringLiteral("owner:end1")));
}

TEST_F(NetworkEventHook, SinkThatHasGoneIsNeverCalled)
{
    auto window = std::make_unique<TRecordingSink>(QStringLiteral("w"));
    TNetworkEventHook hook;
    ASSERT_TRUE(hook.Hook(&net, window.get(), window.get(), true));
    // The sink dies before the hook, as when a window closes first. The handlers now have no
    // object to call and must notice that themselves.
    window.reset();
    Fire(); // the handlers are still installed, and do nothing
    // Giving back the handlers must work without the sink, since it touches only the network and
    // the transport.
    hook.Unhook();
    Fire();
    EXPECT_TRUE(owner.contains(QStringLiteral("owner:end1")));
}

} // namespace
