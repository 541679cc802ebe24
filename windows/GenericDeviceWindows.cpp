#include "windows/GenericDeviceWindows.h"

#include "hart/DevGeneric.h"
#include "windows/HARTGenericPrgWindowForm.h"

// Each window kind is added here as its window lands.

std::unique_ptr<IDevProgWindow> TGenericDeviceWindows::CreateDevProgWin(TDev_HartGeneric& node)
{
    if (!node.DeviceHARTEngine())
        return nullptr;
    return std::make_unique<THARTGenericPrgWForm>(node.DeviceHARTEngine(), node.Network(), node.DeviceParameterHolder());
}

std::unique_ptr<IDevMeasWindow> TGenericDeviceWindows::CreateDevMeasWin(TDev_HartGeneric&, int, int, int, int)
{
    return nullptr;
}

std::unique_ptr<IDevTrendWindow> TGenericDeviceWindows::CreateDevTrendWin(TDev_HartGeneric&)
{
    return nullptr;
}

std::unique_ptr<IDevCalWindow> TGenericDeviceWindows::CreateDevUserCalWin(TDev_HartGeneric&)
{
    return nullptr;
}

std::unique_ptr<IDevStatusWindow> TGenericDeviceWindows::CreateDevStatusWin(TDev_HartGeneric&)
{
    return nullptr;
}

std::unique_ptr<IDevAuxWindow> TGenericDeviceWindows::CreateDevEchoMapWin(TDev_HartGeneric&)
{
    return nullptr;
}

std::unique_ptr<IDevAuxWindow> TGenericDeviceWindows::CreateDevFactoryCalWin(TDev_HartGeneric&)
{
    return nullptr;
}
