#include "echomap/P350EchoListMapFrame.h"

#include "echomap/P350EchoListMapWForm.h"

TP350EchoListMapFrame::TP350EchoListMapFrame(QWidget* parent)
    : TEchoListMapFrame(parent)
{
}

TP350EchoListMapWForm* TP350EchoListMapFrame::NewModelWindow() { return new TP350EchoListMapWForm(nullptr); }

TBaseListMapWForm* TP350EchoListMapFrame::CreateEchoListMapDiagramForm()
{
    TP350EchoListMapWForm* w = NewModelWindow();
    w->SetUserSecurityLevel(UserSecurityLevel());
    const auto relay = [this](const TEchoFrameNotifyEvent* e) {
        return [this, e](QObject*) {
            if (*e)
                (*e)(this);
        };
    };
    w->OnApplyThresholdSettingsToDevice = relay(&OnApplyThresholdSettingsToDevice);
    w->OnReadThresholdSettingsFromDevice = relay(&OnReadThreshodSettingsFromDevice);
    w->OnResetThresholdSettingsFromDevice = relay(&OnResetThresholdSettingsFromDevice);
    w->OnWriteEchoInfoParamsToDevice = relay(&OnWriteEchoInfoParamsToDevice);
    w->SensorLimits = [this] { return SensorLimits ? SensorLimits() : TPrgSensorLimits {}; };
    w->ReadSensorLimits = [this](std::function<void()> then) { return ReadSensorLimits && ReadSensorLimits(std::move(then)); };
    if (CurveWideValueStore)
        w->SetCurveWideValueStore([this](int number, double value) { CurveWideValueStore(number, value); });
    w->SetEnabledRefreshAtFirstStart(RefreshAtFirstStart());
    // The window runs its echo-data files through this page.
    w->SetEchoListMapSaveLoadSettingsIntf(this);
    return w;
}

void TP350EchoListMapFrame::UserSecurityLevelChanged(uint8_t level)
{
    if (TBaseListMapWForm* w = EchoListMapDiagramForm())
        w->SetUserSecurityLevel(level);
}
