#include "devices/ZorDeviceWindows.h"

// Each window kind is added here as its window lands.

std::unique_ptr<IDevProgWindow> TZorDeviceWindows::CreateDevProgWin(TDev_HartGeneric&)
{
    return nullptr;
}

std::unique_ptr<IDevMeasWindow> TZorDeviceWindows::CreateDevMeasWin(TDev_HartGeneric&, int, int, int, int)
{
    return nullptr;
}

std::unique_ptr<IDevTrendWindow> TZorDeviceWindows::CreateDevTrendWin(TDev_HartGeneric&)
{
    return nullptr;
}

std::unique_ptr<IDevCalWindow> TZorDeviceWindows::CreateDevUserCalWin(TDev_HartGeneric&)
{
    return nullptr;
}

std::unique_ptr<IDevStatusWindow> TZorDeviceWindows::CreateDevStatusWin(TDev_HartGeneric&)
{
    return nullptr;
}

std::unique_ptr<IDevAuxWindow> TZorDeviceWindows::CreateDevEchoMapWin(TDev_HartGeneric&)
{
    return nullptr;
}

std::unique_ptr<IDevAuxWindow> TZorDeviceWindows::CreateDevFactoryCalWin(TDev_HartGeneric&)
{
    return nullptr;
}
