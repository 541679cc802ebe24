#pragma once
// The program's device-window factory: it makes each window of the maker's
// device nodes by the node's class and, for a programming window, the node's
// model row and label, from the window layers.
// Nodes it has no window of its own for get the generic windows.
#include "devices/DeviceModels.h"
#include "windows/GenericDeviceWindows.h"

#include <QString>

class THARTZorModelPrgWForm;
class THART_ZorModelEngine;
class TParameterHolder;

class TZorDeviceWindows final : public TGenericDeviceWindows {
public:
    // The settings file whose service-level digests every programming window
    // it makes checks its login against.
    void SetServiceLevelSettingsFile(const QString& settingsFile) { FServiceLevelSettingsFile = settingsFile; }

    std::unique_ptr<IDevProgWindow> CreateDevProgWin(TDev_HartGeneric& node) override;
    std::unique_ptr<IDevMeasWindow> CreateDevMeasWin(TDev_HartGeneric& node, int left, int top, int width,
                                                     int height) override;
    std::unique_ptr<IDevTrendWindow> CreateDevTrendWin(TDev_HartGeneric& node) override;
    std::unique_ptr<IDevCalWindow> CreateDevUserCalWin(TDev_HartGeneric& node) override;
    std::unique_ptr<IDevStatusWindow> CreateDevStatusWin(TDev_HartGeneric& node) override;
    std::unique_ptr<IDevAuxWindow> CreateDevEchoMapWin(TDev_HartGeneric& node) override;
    std::unique_ptr<IDevAuxWindow> CreateDevFactoryCalWin(TDev_HartGeneric& node) override;

    // A model's programming window under the label, from its family's window
    // table; null for a row no family's windows name.
    static std::unique_ptr<THARTZorModelPrgWForm> CreateModelProgWindow(const TZorDeviceModel& row, bool tessamount,
                                                                        THART_ZorModelEngine* engine,
                                                                        TBaseHARTNetwork* network,
                                                                        TParameterHolder* parameterHolder);

private:
    std::unique_ptr<IDevProgWindow> CreateMakerProgWin(TDev_HartGeneric& node);

    QString FServiceLevelSettingsFile;
};
