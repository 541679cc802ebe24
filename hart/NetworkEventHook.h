#pragma once
// A window that drives one device takes the network's one-device events and
// the transport's line events for as long as it is open, and gives them back
// as they were when it lets go. TNetworkEventHook keeps what it replaced and
// puts it back; INetworkEventSink is what the events are delivered to.
#include "hart/HARTNetworkTyp.h"

#include <QPointer>
#include <QString>

#include <cstdint>
#include <memory>

class QObject;
class TBaseHARTNetwork;

class INetworkEventSink {
public:
    virtual ~INetworkEventSink() = default;

    virtual void DoDeviceChangedPrgWF(uint8_t ChangedDeviceIndex, TSystemStatus SystemState, TRetryErrorMode& RetryReSendMode) = 0;
    virtual void DoDeviceErrorPrgWF(uint8_t ChangedDeviceIndex, TSystemStatus SystemState, TRetryErrorMode& RetryReSendMode) = 0;
    virtual void DoOneDeviceCMDStart(uint8_t Dev_index_send_cmd, uint8_t dev_batch_count_num, TSystemStatus SystemStatus) = 0;
    virtual void DoOneDeviceCMDProgress(bool queryState, uint8_t Dev_index_send_cmd, uint8_t dev_batch_count_num,
                                        uint8_t akt_bacth_index, uint8_t SendedRecivedCMD) = 0;
    virtual void DoOneDeviceCMDCancel(bool& EnabledCancel) = 0;
    virtual void DoOneDeviceCMDEnd(bool ProgressEnd_EndError) = 0;
    virtual void DoOneDeviceCMDEndCancel() = 0;
    virtual void DoOneDeviceCMDError(const QString& ErrorMsg, TRetryErrorMode& RetryReSendMode) = 0;
    // Taken only when the hook is asked to take the repeat timer too.
    virtual void DoRepeatTimerProgress(uint32_t /*RemainingTimer*/, int /*TimerStateIndex*/) {}
    // The transport's line state and its messages; a message nobody shows is dropped.
    virtual void ComEngineStateChanged(const QString& /*text*/) {}
    virtual void ComEngineMessage(const QString& /*text*/) {}
};

class TNetworkEventHook {
public:
    TNetworkEventHook();
    ~TNetworkEventHook();
    TNetworkEventHook(const TNetworkEventHook&) = delete;
    TNetworkEventHook& operator=(const TNetworkEventHook&) = delete;

    // Delivers the events to the sink while guard lives (the sink is usually
    // the guard itself). A second Hook gives the first one's events back first.
    // Without `transport` the line's events stay with whoever had them.
    // False without a network.
    bool Hook(TBaseHARTNetwork* network, INetworkEventSink* sink, QObject* guard, bool repeatTimer,
              bool transport = true);
    // Puts back what Hook replaced; nothing when not hooked.
    void Unhook();
    bool Hooked() const { return FSaved != nullptr; }
    TBaseHARTNetwork* Network() const;

private:
    struct TSaved;
    std::unique_ptr<TSaved> FSaved;
};
