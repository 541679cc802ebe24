#pragma once
// The device nodes of the maker's two models (P350 family and KR610): they
// create the model engine and the model windows, and start the echo window's
// threshold and info-parameter operations on the network.
//
// The windows live in a window library the node cannot link; that library
// registers a TZorModelWindowFactory. Without one (or when it gives no
// window) the node creates nothing and says so in the network's log.
#include "hart/BaseHARTNetwork.h"
#include "hart/DevGeneric.h"
#include "devices/ZorModelEngine.h"

#include <QString>
#include <functional>
#include <memory>

class TDev_HartZorModelNode;

class TZorModelWindowFactory {
public:
    virtual ~TZorModelWindowFactory() = default;
    // formClass names the form the node asks for, e.g. "THARTZorKR610MeasWForm".
    virtual std::unique_ptr<IDevProgWindow> CreateDevProgWin(TDev_HartZorModelNode&, const QString& /*formClass*/) { return nullptr; }
    virtual std::unique_ptr<IDevMeasWindow> CreateDevMeasWin(TDev_HartZorModelNode&, const QString& /*formClass*/, int /*left*/,
                                                             int /*top*/, int /*width*/, int /*height*/)
    {
        return nullptr;
    }
    virtual std::unique_ptr<IDevTrendWindow> CreateDevTrendWin(TDev_HartZorModelNode&, const QString&) { return nullptr; }
    virtual std::unique_ptr<IDevStatusWindow> CreateDevStatusWin(TDev_HartZorModelNode&, const QString&) { return nullptr; }
    virtual std::unique_ptr<IDevAuxWindow> CreateDevEchoMapWin(TDev_HartZorModelNode&, const QString&) { return nullptr; }

    // Process-wide; not owned. nullptr removes it.
    static void Register(TZorModelWindowFactory* factory);
    static TZorModelWindowFactory* Registered();
};

// What the two model node families share.
class TDev_HartZorModelNode : public TDev_HartGeneric {
public:
    TDev_HartZorModelNode(TBaseHARTNetwork* owner, int DevID, int NodeID);

    THART_ZorModelEngine* ZorEngine() const { return dynamic_cast<THART_ZorModelEngine*>(DeviceHARTEngine()); }

    bool IsDeviceHasEchoMapWindow() const override { return true; }
    bool IsDeviceSupportedEchoMapWindow() const override;
    bool IsDeviceHasFactoryCalWindow() const override { return false; }
    bool IsDeviceSupportedFactoryCalWindow() const override { return true; }
    bool IsDeviceFactoryCalWindowShowEnabled() const override { return true; }
    // The echo window's Refresh: reads the echo list and maps the device supports.
    void EchoMapRefreshRequest() override;

    // Handlers of the echo window's events. Each starts its batch only on an
    // idle network; true when a batch was started.
    bool ApplyThresholdSettingsToDevice();
    bool ReadThresholdSettingsFromDevice();
    bool ResetThresholdSettingsFromDevice();
    bool WriteEchoInfoParamsToDevice();

    // Form names of this model's windows.
    virtual QString ProgFormClass() const = 0;
    virtual QString MeasFormClass() const = 0;
    virtual QString TrendFormClass() const = 0;
    virtual QString StatusFormClass() const = 0;
    virtual QString EchoFormClass() const = 0;

protected:
    std::unique_ptr<IDevProgWindow> CreateDevProgWin() override;
    std::unique_ptr<IDevMeasWindow> CreateDevMeasWin(int left, int top, int width, int height) override;
    std::unique_ptr<IDevTrendWindow> CreateDevTrendWin() override;
    std::unique_ptr<IDevStatusWindow> CreateDevStatusWin() override;
    std::unique_ptr<IDevAuxWindow> CreateDevEchoMapWin() override;
    std::unique_ptr<IDevAuxWindow> CreateDevFactoryCalWin() override { return nullptr; }

private:
    // Logs that the form is not there; passes the window through.
    template <class TWin>
    std::unique_ptr<TWin> Created(std::unique_ptr<TWin> window, const QString& formClass) const;
    // The engine's batch on an idle network, when prepare says there is one.
    bool StartWhenIdle(const std::function<bool(THART_ZorModelEngine&)>& prepare, TSystemStatus status);
};
