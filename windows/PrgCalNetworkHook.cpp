#include "windows/PrgCalNetworkHook.h"

TPrgCalNetworkHook::TPrgCalNetworkHook(TBaseHARTNetwork* network)
    : FNetwork(network)
{
    if (!network)
        return;
    TBaseHARTNetwork& net = *network;
    FChanged = net.OnDeviceChangedPrgCalWF;
    FError = net.OnDeviceErrorPrgCalWF;
    FStart = net.OnOneDeviceCMDStart;
    FProgress = net.OnOneDeviceCMDProgress;
    FCancel = net.OnOneDeviceCMDCancel;
    FEnd = net.OnOneDeviceCMDEnd;
    FEndCancel = net.OnOndeDeviceCMDEndCancel;
    FCmdError = net.OnOneDeviceCMDError;
    // The handlers live no longer than this hook: the destructor takes them back.
    net.OnDeviceChangedPrgCalWF = [this](TObject*, uint8_t dev, TSystemStatus, TRetryErrorMode&) {
        if (OnDeviceChanged)
            OnDeviceChanged(dev);
    };
    net.OnDeviceErrorPrgCalWF = [this](TObject*, uint8_t dev, TSystemStatus, TRetryErrorMode&) {
        if (OnDeviceError)
            OnDeviceError(dev);
    };
    net.OnOneDeviceCMDStart = [this](TObject*, uint8_t, uint8_t count, TSystemStatus) {
        if (OnProgress)
            OnProgress(count, 0);
    };
    net.OnOneDeviceCMDProgress = [this](TObject*, bool query, uint8_t, uint8_t count, uint8_t index, uint8_t,
                                        const QString&) {
        if (!query && OnProgress)
            OnProgress(count, uint8_t(index + 1));
    };
    net.OnOneDeviceCMDCancel = [this](TObject*, uint8_t, uint8_t, uint8_t, bool& enabled) {
        if (OnCancelQuery)
            OnCancelQuery(enabled);
    };
    net.OnOneDeviceCMDEnd = [this](TObject*, bool error) {
        if (OnEnd)
            OnEnd(error);
    };
    net.OnOndeDeviceCMDEndCancel = [this](TObject*, uint8_t, uint8_t, uint8_t) {
        if (OnEnd)
            OnEnd(true);
    };
    net.OnOneDeviceCMDError = [this](TObject*, const QString& text, uint8_t, TRetryErrorMode& mode) {
        if (OnError)
            OnError(text, mode);
    };
}

TPrgCalNetworkHook::~TPrgCalNetworkHook()
{
    TBaseHARTNetwork* net = FNetwork.data();
    if (!net)
        return;
    net->OnDeviceChangedPrgCalWF = FChanged;
    net->OnDeviceErrorPrgCalWF = FError;
    net->OnOneDeviceCMDStart = FStart;
    net->OnOneDeviceCMDProgress = FProgress;
    net->OnOneDeviceCMDCancel = FCancel;
    net->OnOneDeviceCMDEnd = FEnd;
    net->OnOndeDeviceCMDEndCancel = FEndCancel;
    net->OnOneDeviceCMDError = FCmdError;
}

TMsgButton AskUserNetworkHeld(QObject* parent, TBaseHARTNetwork* network, TMsgKind kind, const QString& text,
                              TMsgButtons buttons, TMsgButton defaultButton)
{
    QPointer<TBaseHARTNetwork> net(network);
    if (net)
        net->BeginHold();
    const TMsgButton answer = AskUser(parent, kind, text, buttons, defaultButton);
    if (net)
        net->EndHold();
    return answer;
}
