#pragma once
// The windows of generic HART device nodes. The maker's factory derives from
// it and falls back to it for every node it has no window of its own for.
// A window that does not exist yet comes back null; the node logs that.
#include "hart/DevWindowFactory.h"

class THARTGenericPrgWForm;

class TGenericDeviceWindows : public IDevWindowFactory {
public:
    std::unique_ptr<IDevProgWindow> CreateDevProgWin(TDev_HartGeneric& node) override;
    std::unique_ptr<IDevMeasWindow> CreateDevMeasWin(TDev_HartGeneric& node, int left, int top, int width,
                                                     int height) override;
    std::unique_ptr<IDevTrendWindow> CreateDevTrendWin(TDev_HartGeneric& node) override;
    std::unique_ptr<IDevCalWindow> CreateDevUserCalWin(TDev_HartGeneric& node) override;
    std::unique_ptr<IDevStatusWindow> CreateDevStatusWin(TDev_HartGeneric& node) override;
    std::unique_ptr<IDevAuxWindow> CreateDevEchoMapWin(TDev_HartGeneric& node) override;
    std::unique_ptr<IDevAuxWindow> CreateDevFactoryCalWin(TDev_HartGeneric& node) override;

protected:
    // What a programming window takes from the program when it is made.
    void TakeHost(THARTGenericPrgWForm& window) const;
};
