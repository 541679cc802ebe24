#pragma once
// The echo page of the P350-family programming windows: the echo page with
// the P350 echo window, whose four device operations it passes on to its
// host as its own events (sender = the page).
#include "echomap/EchoListMapFrame.h"

class TP350EchoListMapWForm;

class TP350EchoListMapFrame : public TEchoListMapFrame {
    Q_OBJECT
public:
    explicit TP350EchoListMapFrame(QWidget* parent = nullptr);

    TEchoFrameNotifyEvent OnApplyThresholdSettingsToDevice;
    TEchoFrameNotifyEvent OnReadThreshodSettingsFromDevice;
    TEchoFrameNotifyEvent OnResetThresholdSettingsFromDevice;
    TEchoFrameNotifyEvent OnWriteEchoInfoParamsToDevice;

protected:
    TBaseListMapWForm* CreateEchoListMapDiagramForm() override;
    void UserSecurityLevelChanged(uint8_t level) override;
    virtual TP350EchoListMapWForm* NewModelWindow();
    virtual bool RefreshAtFirstStart() const { return true; }
};
