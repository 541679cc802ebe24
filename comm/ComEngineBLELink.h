#pragma once
// The Bluetooth LE link as the transport's tComM_BluetoothBLE mode: the engine
// keeps states, buffers, timers and retries; this moves frames and answer
// bytes and passes the link's log rows and events on as the engine's own.
#include "comm/BluetoothLELink.h"
#include "comm/ComEngine.h"

class TComEngineBLELink : public IComEngineBLELink {
public:
    TComEngineBLELink(TComEngine* engine, std::unique_ptr<TBluetoothLEBackend> backend);

    void Open(bool aWaitEndConncetionProcess) override { FLink.Open(aWaitEndConncetionProcess); }
    void Close() override { FLink.Close(); }
    bool Connected() const override { return FLink.Connected(); }
    int Write(const uint8_t* buffer, int count) override;
    QString DeviceIdentifier() const override { return FLink.BluetoothBLSettings()->DeviceIdentifier(); }
    void SetDeviceIdentifier(const QString& id) override { FLink.BluetoothBLSettings()->SetDeviceIdentifier(id); }
    int32_t TimeOutTimeInMiliSec() const override { return FLink.BluetoothBLSettings()->TimeOutTimeInMiliSec(); }
    int32_t GapTimeInMiliSec() const override { return FLink.BluetoothBLSettings()->GapTimeInMiliSec(); }
    bool ReconnectForFrame() override;

    TMyBluetoothBLSettings* BluetoothBLSettings() const { return FLink.BluetoothBLSettings(); }

private:
    TComEngine* FEngine;
    TBluetoothLELink FLink;
};

// Gives engine its Bluetooth LE link (the Qt Bluetooth one without a backend);
// returns the link for its settings.
TComEngineBLELink* InstallBluetoothLELink(TComEngine& engine, std::unique_ptr<TBluetoothLEBackend> backend = {});
