#pragma once
// The device nodes of the maker's two models (P350 family and KR610): they
// create the model engine, name the model windows that the window factory
// makes for them, and start the echo window's threshold and info-parameter
// operations on the network.
#include "hart/BaseHARTNetwork.h"
#include "devices/DevZorGeneric.h"
#include "devices/DeviceModels.h"
#include "devices/ZorModelEngine.h"

#include <QString>
#include <functional>
#include <memory>

// What the two model node families share.
class TDev_HartZorModelNode : public TDev_HartZorGeneric {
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
    // Why the last Apply sent nothing when the engine refused the curve (a
    // point the device cannot take); empty when it was not refused so.
    const QString& ThresholdApplyRefusal() const { return FThresholdApplyRefusal; }
    bool ReadThresholdSettingsFromDevice();
    bool ResetThresholdSettingsFromDevice();
    bool WriteEchoInfoParamsToDevice();
    // The sensor's limits (Sensor Info, command 14), read before an Apply
    // that writes a distance they bound.
    bool ReadSensorInfo();
    // After an echo-value write the device refused a value of: each value
    // still waiting to be sent takes the device's refusal of its write (none
    // when the device took it).
    void MarkEchoWriteRefusals();
    // Before the echo window's first read: the firmware version, unless the
    // page-mode test has already run. True when the batch started.
    bool ReadFwVersionBeforeFirstEchoRead();

    // The echo window follows the node's user level; its factory sets this
    // (it must do nothing once the window is gone).
    std::function<void(uint8_t)> OnEchoWindowUserSecurityLevel;
    void UserSecurityLevelChanged(uint8_t level) override;

    // Form names of this model's windows (the log names them when absent).
    QString WindowName(TDevWindowKind kind) const override;
    // The row of the model the device is (in a family, the member its answers name).
    virtual const TZorDeviceModel& DeviceModel() const = 0;
    // The class of that model's programming window under the node's label, as
    // the log names it (the window factory makes the window from the row).
    QString ProgFormClass() const { return QString::fromLatin1(DeviceModel().ProgWindowClassFor(TessamountLabel())); }
    // The nodes the network creates carry Tessamount's label.
    virtual bool TessamountLabel() const { return false; }
    virtual QString MeasFormClass() const = 0;
    virtual QString TrendFormClass() const = 0;
    virtual QString StatusFormClass() const = 0;
    virtual QString EchoFormClass() const = 0;

private:
    // The engine's batch on an idle network, when prepare says there is one.
    bool StartWhenIdle(const std::function<bool(THART_ZorModelEngine&)>& prepare, TSystemStatus status);

    QString FThresholdApplyRefusal;
};
