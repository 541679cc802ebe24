#include "windows/GenericDeviceWindows.h"

// Each window kind is added here as its window lands.

std::unique_ptr<IDevProgWindow> TGenericDeviceWindows::CreateDevProgWin(TDev_HartGeneric&)
{
    return nullptr;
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
