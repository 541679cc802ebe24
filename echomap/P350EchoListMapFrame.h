#pragma once
// The echo page of the P350-family programming windows: the echo page with
// the P350 echo window, whose four device operations it passes on to its
// host as its own events (sender = the page).
#include "echomap/EchoListMapFrame.h"
#include "windows/PrgSendPlan.h"

#include <functional>

class TP350EchoListMapWForm;

class TP350EchoListMapFrame : public TEchoListMapFrame {
    Q_OBJECT
public:
    explicit TP350EchoListMapFrame(QWidget* parent = nullptr);

    TEchoFrameNotifyEvent OnApplyThresholdSettingsToDevice;
    TEchoFrameNotifyEvent OnReadThreshodSettingsFromDevice;
    TEchoFrameNotifyEvent OnResetThresholdSettingsFromDevice;
    TEchoFrameNotifyEvent OnWriteEchoInfoParamsToDevice;
    // The device's sensor limits, passed to the window for its send rules.
    std::function<TPrgSensorLimits()> SensorLimits;
    // Reads them from the device, then runs `then`; false when it could not start.
    std::function<bool(std::function<void()> then)> ReadSensorLimits;
    // The host's one value store for the curve-wide values typed on this page
    // (set before the page first shows its window).
    std::function<void(int number, double value)> CurveWideValueStore;

protected:
    TBaseListMapWForm* CreateEchoListMapDiagramForm() override;
    void UserSecurityLevelChanged(uint8_t level) override;
    virtual TP350EchoListMapWForm* NewModelWindow();
    virtual bool RefreshAtFirstStart() const { return true; }
};
