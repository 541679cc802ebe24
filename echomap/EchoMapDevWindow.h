#pragma once
// A model echo window as the device node's echo-map window: shows it (with
// the "Loading progress..." note while its first read runs), passes the
// network's idle state on, and keeps a refresh asked for while the network
// is busy until the network is free again, telling the user it waits.
#include "echomap/EchoListMapRules.h"
#include "hart/DevWindowSlots.h"

#include <QPointer>

#include <functional>
#include <memory>

class TEchoInfoStorageHolder;
class TP350EchoListMapWForm;
class TTimeOutMsgForm;

// What the echo window of a model node reaches of its node, as functions, so
// that the window layer never includes the node's headers.
struct TModelEchoWindowOps {
    bool KR610 = false;
    uint8_t UserSecurityLevel = 17;
    std::function<TEchoInfoStorageHolder*()> Holder;       // the engine's echo storage, null without engine
    std::function<TEchoRequestRefusal()> NetworkState;     // None when a batch could start now
    std::function<bool()> Apply, Read, Reset, WriteInfo;   // true when the batch started
};
// The node's echo window, prepared as the node wants it (own echo-data save,
// no load, buttons panel, read on first show, the engine's storage) with its
// four device operations bound.
std::unique_ptr<IDevAuxWindow> CreateModelEchoMapDevWindow(const TModelEchoWindowOps& ops);

class TEchoMapDevWindow final : public IDevAuxWindow {
public:
    // Takes the window; `networkState` says why a request could not start now.
    TEchoMapDevWindow(std::unique_ptr<TP350EchoListMapWForm> window, std::function<TEchoRequestRefusal()> networkState);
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
    void ReportRequest(bool started, TEchoRequestRefusal whyNot);

private:
    void RefreshRequested();
    void CloseWaitForm();

    std::unique_ptr<TP350EchoListMapWForm> FWindow;
    std::function<TEchoRequestRefusal()> FNetworkState;
    std::unique_ptr<TTimeOutMsgForm> FWaitForm;
    bool FRefreshPending = false;
    bool FFirstShow = true;
};
