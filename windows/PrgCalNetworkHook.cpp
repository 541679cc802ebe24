/*
 * Lets a window follow its network's batches through plain callbacks, and asks questions while the
 * network is held. The sink, handed to the network hook on construction, receives the events and
 * forwards each to the owner's matching callback. Callbacks are looked up at event time, so they
 * may be set after construction, and an unset one is skipped.
 */
#include "windows/PrgCalNetworkHook.h"

#include <QObject>

// Turns the network's one-device events into the hook's few callbacks.
class TPrgCalNetworkHook::TSink : public QObject, public INetworkEventSink {
public:
    explicit TSink(TPrgCalNetworkHook& owner)
        : FOwner(owner)
    {
    }

    void DoDeviceChangedPrgWF(uint8_t dev, TSystemStatus, TRetryErrorMode&) override
    {
        if (FOwner.OnDeviceChanged)
            FOwner.OnDeviceChanged(dev);
    }
    void DoDeviceErrorPrgWF(uint8_t dev, TSystemStatus, TRetryErrorMode&) override
    {
        if (FOwner.OnDeviceError)
            FOwner.OnDeviceError(dev);
    }
    // The start counts as progress with nothing done, so a display can begin at zero.
    void DoOneDeviceCMDStart(uint8_t, uint8_t count, TSystemStatus) override
    {
        if (FOwner.OnProgress)
            FOwner.OnProgress(count, 0);
    }
    void DoOneDeviceCMDProgress(bool query, uint8_t, uint8_t count, uint8_t index, uint8_t) override
    {
        // Query progress is left out. The index is passed on one higher: with a count of 5, index
        // 0 is reported as 1 of 5.
        if (!query && FOwner.OnProgress)
            FOwner.OnProgress(count, uint8_t(index + 1));
    }
    void DoOneDeviceCMDCancel(bool& enabled) override
    {
        if (FOwner.OnCancelQuery)
            FOwner.OnCancelQuery(enabled);
    }
    void DoOneDeviceCMDEnd(bool error) override
    {
        if (FOwner.OnEnd)
            FOwner.OnEnd(error);
    }
    void DoOneDeviceCMDEndCancel() override
    {
        if (FOwner.OnEnd)
            FOwner.OnEnd(true);
    }
    void DoOneDeviceCMDError(const QString& text, TRetryErrorMode& mode) override
    {
        if (FOwner.OnError)
            FOwner.OnError(text, mode);
    }

private:
    TPrgCalNetworkHook& FOwner;
};

TPrgCalNetworkHook::TPrgCalNetworkHook(TBaseHARTNetwork* network)
    : FSink(std::make_unique<TSink>(*this))
{
    // The line's state and messages stay with the node window.
    FHook.Hook(network, FSink.get(), FSink.get(), false, false);
}

TPrgCalNetworkHook::~TPrgCalNetworkHook()
{
    // Unhooks while the sink still exists, since the hook was given a bare pointer to it.
    FHook.Unhook();
}

TMsgButton AskUserNetworkHeld(QObject* parent, TBaseHARTNetwork* network, TMsgKind kind, const QString& text,
                              TMsgButtons buttons, TMsgButton defaultButton, const TMsgButtonCaptions& captions)
{
    // The network may be deleted while the question is open; the guarded pointer then turns null
    // and EndHold is skipped.
    QPointer<TBaseHARTNetwork> net(network);
    if (net)
        net->BeginHold();
    const TMsgButton answer = MessageService().Ask({parent, kind, text, buttons, defaultButton, captions});
    if (net)
        net->EndHold();
    return answer;
}
