#pragma once
// A device window's hold on its network while it runs batches of its own: for
// as long as it lives it takes the network's programming/calibration-window
// answer events and the single-device batch events, and then gives back the
// handlers it found (the node window's, which it detached for the window).
#include "core/MessageService.h"
#include "hart/BaseHARTNetwork.h"
#include "hart/NetworkEventHook.h"

#include <QPointer>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>

class TPrgCalNetworkHook {
public:
    explicit TPrgCalNetworkHook(TBaseHARTNetwork* network);
    ~TPrgCalNetworkHook();
    TPrgCalNetworkHook(const TPrgCalNetworkHook&) = delete;
    TPrgCalNetworkHook& operator=(const TPrgCalNetworkHook&) = delete;

    // One answer of a device: taken, or refused by the device.
    std::function<void(uint8_t deviceIndex)> OnDeviceChanged;
    std::function<void(uint8_t deviceIndex)> OnDeviceError;
    std::function<void(uint8_t count, uint8_t index)> OnProgress;
    // The run ended: failed after an error; a cancelled run ends failed too.
    std::function<void(bool failed)> OnEnd;
    // The run stopped at an error and waits for what to do.
    std::function<void(const QString& text, TRetryErrorMode& mode)> OnError;
    std::function<void(bool& enabled)> OnCancelQuery;

private:
    class TSink;
    std::unique_ptr<TSink> FSink;
    TNetworkEventHook FHook;
};

// A question asked while the network holds its run, so that no answer
// reaches the asking window before the user has answered.
TMsgButton AskUserNetworkHeld(QObject* parent, TBaseHARTNetwork* network, TMsgKind kind, const QString& text,
                              TMsgButtons buttons, TMsgButton defaultButton,
                              const TMsgButtonCaptions& captions = {});
