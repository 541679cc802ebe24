#pragma once
// A model echo window as the device node's echo-map window: shows it, passes
// the network's idle state on, and keeps a refresh asked for while the network
// is busy until the network is free again, telling the user it waits.
#include "echomap/EchoListMapRules.h"
#include "hart/DevWindowSlots.h"
#include "windows/PrgSendPlan.h"

#include <QPointer>

#include <functional>
#include <memory>

class TEchoInfoStorageHolder;
class TP350EchoListMapWForm;

// What the echo window of a model node reaches of its node, as functions, so
// that the window layer never includes the node's headers.
struct TModelEchoWindowOps {
    bool KR610 = false;
    uint8_t UserSecurityLevel = 17;
    std::function<TEchoInfoStorageHolder*()> Holder;       // the engine's echo storage, null without engine
    std::function<TEchoRequestRefusal()> NetworkState;     // None when a batch could start now
    std::function<bool()> Apply, Read, Reset, WriteInfo;   // true when the batch started
    std::function<TPrgSensorLimits()> SensorLimits;        // the device's, for the send rules
    std::function<bool()> ReadSensorInfo;                  // reads them (command 14); true when the read started
    // Why the last Apply sent nothing although the network was free (the
    // curve holds a point the device cannot take); empty when not so.
    std::function<QString()> ApplyRefusal;
    // Run once, right after the window first shows (before its first read).
    std::function<bool()> ReadFirmware;
    // What the device refused in the last run (request and answer a line each),
    // and whether it undid the run's write.
    std::function<QStringList()> LastRunRefusals;
    std::function<bool()> LastRunWriteUndone;
    // Marks the values the device refused in the last run apart from the others.
    std::function<void()> MarkRunRefusals;
};
class TEchoMapDevWindow;
// The node's echo window, prepared as the node wants it (own echo-data save,
// no load, buttons panel, read on first show, the engine's storage) with its
// four device operations bound.
std::unique_ptr<TEchoMapDevWindow> CreateModelEchoMapDevWindow(const TModelEchoWindowOps& ops);

class TEchoMapDevWindow final : public IDevAuxWindow {
    friend std::unique_ptr<TEchoMapDevWindow> CreateModelEchoMapDevWindow(const TModelEchoWindowOps& ops);

public:
    // Takes the window; `networkState` says why a request could not start now.
    TEchoMapDevWindow(std::unique_ptr<TP350EchoListMapWForm> window, std::function<TEchoRequestRefusal()> networkState,
                      std::function<bool()> readFirmware = {});
    ~TEchoMapDevWindow() override;

    void Show() override;
    int ShowModal() override;
    void Close() override;
    bool Showing() const override;
    bool Modal() const override { return false; }
    void CloseWithResult(int) override { Close(); }
    void SetCaption(const QString& caption) override;
    void SetRefreshEnabled(bool on) override;

    TP350EchoListMapWForm* Window() const { return FWindow.get(); }
    bool RefreshPending() const { return FRefreshPending; }
    // The device operation's result as the user sees it: a refused request is told.
    // aDetail: what the device side said besides (the point it refused).
    void ReportRequest(bool started, TEchoRequestRefusal whyNot, const QString& aDetail = QString());
    // The info write's run started: its end names what the device refused.
    void InfoWriteStarted(std::function<QStringList()> refusals, std::function<bool()> undone,
                          std::function<void()> markRefusals = {});
    // Passes a user level on to the window while it exists (safe to keep after the window went).
    std::function<void(uint8_t)> UserSecurityLevelSink() const;

private:
    void RefreshRequested();
    void WaitForTheNetwork();
    // Once the info write's run is over: every value the device refused, in one message.
    void TellWriteRefusals();

    std::unique_ptr<TP350EchoListMapWForm> FWindow;
    std::function<TEchoRequestRefusal()> FNetworkState;
    std::function<bool()> FReadFirmware;
    bool FRefreshPending = false;
    bool FFirstShow = true;
    // The info write started and its end is still to be told.
    bool FInfoWriteRunning = false;
    std::function<QStringList()> FLastRunRefusals;
    std::function<bool()> FLastRunWriteUndone;
    std::function<void()> FMarkRunRefusals;
    // What waits for the sensor's limits to be read (an Apply).
    std::function<void()> FAfterSensorRead;
};
