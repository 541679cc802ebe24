/*
 * Swaps the event handlers of a network, and on request those of its transport line, for lambdas
 * that forward to a sink, and later puts the old ones back. Hook saves the current handlers in a
 * TSaved record, then installs its own; Unhook copies that record back into whichever objects
 * still exist. The presence of FSaved is the hooked state. Since saving and restoring are plain
 * assignments, several hooks on one network must be released in reverse order, or an older hook's
 * handlers come back after it has let go.
 */
#include "hart/NetworkEventHook.h"

#include "comm/ComEngine.h"
#include "hart/BaseHARTNetwork.h"

struct TNetworkEventHook::TSaved {
    // QPointer turns null when its object is destroyed, so Unhook can tell a network or line that
    // is gone from one that still needs its handlers back.
    QPointer<TBaseHARTNetwork> Network;
    QPointer<TComEngine> Transport;
    bool RepeatTimer = false;
    TCEStateChangedEvent StateChanged;
    TCEMessageEvent Message;
    TNDeviceChangedEventPrgWF Changed;
    TNDeviceChangedEventPrgWF Error;
    TDeviceRepeatTimerProgressEvent Repeat;
    TDeviceSimpleCMDStartEvent Start;
    TDeviceSimpleCMDProgressEvent Progress;
    TDeviceSimpleCMDCancelEvent Cancel;
    TDeviceSimpleCMDEndEvent End;
    TDeviceSimpleCMDEndCancelEvent EndCancel;
    TDeviceSimpleCMDErrorEvent CmdError;
};

TNetworkEventHook::TNetworkEventHook() = default;

// Defined here, where TSaved is complete, because unique_ptr must be able to delete it.
TNetworkEventHook::~TNetworkEventHook()
{
    Unhook();
}

TBaseHARTNetwork* TNetworkEventHook::Network() const
{
    // Null both when nothing is hooked and when the hooked network has been destroyed; Hooked()
    // still says true in the second case.
    return FSaved ? FSaved->Network.data() : nullptr;
}

bool TNetworkEventHook::Hook(TBaseHARTNetwork* network, INetworkEventSink* sink, QObject* guard, bool repeatTimer,
                             bool transport)
{
    // Runs before the arguments are checked, so a call that returns false has still released the
    // earlier hook.
    Unhook();
    if (!network || !sink)
        return false;
    FSaved = std::make_unique<TSaved>();
    TSaved& s = *FSaved;
    s.Network = network;
    s.RepeatTimer = repeatTimer;
    // The handlers outlive neither the sink nor its guard: a late event after
    // the window has gone finds the guard empty and does nothing.
    QPointer<QObject> alive(guard);
    // Captured by value, so the handlers do not depend on this hook object. Only the guard is
    // watched: the sink must live at least as long, and with a null guard no event is delivered.
    auto live = [alive, sink]() -> INetworkEventSink* { return alive ? sink : nullptr; };
    if (TComEngine* line = transport ? network->ComEngine() : nullptr) {
        s.Transport = line;
        s.StateChanged = line->OnStateChanged;
        s.Message = line->OnMessage;
        line->OnStateChanged = [live](TObject*, const QString& text) {
            if (INetworkEventSink* k = live())
                k->ComEngineStateChanged(text);
        };
        line->OnMessage = [live](TObject*, const QString& text) {
            if (INetworkEventSink* k = live())
                k->ComEngineMessage(text);
        };
    }
    s.Changed = network->OnDeviceChangedPrgCalWF;
    s.Error = network->OnDeviceErrorPrgCalWF;
    // The mode goes through by reference, so the sink's choice reaches the network; with the guard
    // gone it keeps the value the network passed in.
    network->OnDeviceChangedPrgCalWF = [live](TObject*, uint8_t dev, TSystemStatus st, TRetryErrorMode& mode) {
        if (INetworkEventSink* k = live())
            k->DoDeviceChangedPrgWF(dev, st, mode);
    };
    network->OnDeviceErrorPrgCalWF = [live](TObject*, uint8_t dev, TSystemStatus st, TRetryErrorMode& mode) {
        if (INetworkEventSink* k = live())
            k->DoDeviceErrorPrgWF(dev, st, mode);
    };
    if (repeatTimer) {
        s.Repeat = network->OnRepeatTimerProgress;
        network->OnRepeatTimerProgress = [live](TObject*, uint32_t remaining, int state) {
            if (INetworkEventSink* k = live())
                k->DoRepeatTimerProgress(remaining, state);
        };
    }
    s.Start = network->OnOneDeviceCMDStart;
    s.Progress = network->OnOneDeviceCMDProgress;
    s.Cancel = network->OnOneDeviceCMDCancel;
    s.End = network->OnOneDeviceCMDEnd;
    s.EndCancel = network->OnOndeDeviceCMDEndCancel;
    s.CmdError = network->OnOneDeviceCMDError;
    network->OnOneDeviceCMDStart = [live](TObject*, uint8_t dev, uint8_t count, TSystemStatus status) {
        if (INetworkEventSink* k = live())
            k->DoOneDeviceCMDStart(dev, count, status);
    };
    network->OnOneDeviceCMDProgress = [live](TObject*, bool query, uint8_t dev, uint8_t count, uint8_t index,
                                             uint8_t cmd, const QString&) {
        if (INetworkEventSink* k = live())
            k->DoOneDeviceCMDProgress(query, dev, count, index, cmd);
    };
    network->OnOneDeviceCMDCancel = [live](TObject*, uint8_t, uint8_t, uint8_t, bool& enabled) {
        if (INetworkEventSink* k = live())
            k->DoOneDeviceCMDCancel(enabled);
    };
    network->OnOneDeviceCMDEnd = [live](TObject*, bool error) {
        if (INetworkEventSink* k = live())
            k->DoOneDeviceCMDEnd(error);
    };
    network->OnOndeDeviceCMDEndCancel = [live](TObject*, uint8_t, uint8_t, uint8_t) {
        if (INetworkEventSink* k = live())
            k->DoOneDeviceCMDEndCancel();
    };
    network->OnOneDeviceCMDError = [live](TObject*, const QString& text, uint8_t, TRetryErrorMode& mode) {
        if (INetworkEventSink* k = live())
            k->DoOneDeviceCMDError(text, mode);
    };
    return true;
}

void TNetworkEventHook::Unhook()
{
    if (!FSaved)
        return;
    // Taken out first: a handler put back may run code that asks Hooked().
    const std::unique_ptr<TSaved> saved = std::move(FSaved);
    if (TBaseHARTNetwork* net = saved->Network.data()) {
        net->OnOneDeviceCMDError = saved->CmdError;
        net->OnOndeDeviceCMDEndCancel = saved->EndCancel;
        net->OnOneDeviceCMDEnd = saved->End;
        net->OnOneDeviceCMDCancel = saved->Cancel;
        net->OnOneDeviceCMDProgress = saved->Progress;
        net->OnOneDeviceCMDStart = saved->Start;
        // Without this test the empty Repeat would overwrite a handler that Hook never took.
        if (saved->RepeatTimer)
            net->OnRepeatTimerProgress = saved->Repeat;
        net->OnDeviceErrorPrgCalWF = saved->Error;
        net->OnDeviceChangedPrgCalWF = saved->Changed;
    }
    if (TComEngine* transport = saved->Transport.data()) {
        transport->OnMessage = saved->Message;
        transport->OnStateChanged = saved->StateChanged;
    }
}
