#include "devices/ZorDeviceWindows.h"

// Each window kind is added here as its window lands; until then, and for
// every node that is not the maker's, the generic window.

std::unique_ptr<IDevProgWindow> TZorDeviceWindows::CreateDevProgWin(TDev_HartGeneric& node)
{
    return TGenericDeviceWindows::CreateDevProgWin(node);
}

std::unique_ptr<IDevMeasWindow> TZorDeviceWindows::CreateDevMeasWin(TDev_HartGeneric& node, int left, int top, int width, int height)
{
    return TGenericDeviceWindows::CreateDevMeasWin(node, left, top, width, height);
}

std::unique_ptr<IDevTrendWindow> TZorDeviceWindows::CreateDevTrendWin(TDev_HartGeneric& node)
{
    return TGenericDeviceWindows::CreateDevTrendWin(node);
}

std::unique_ptr<IDevCalWindow> TZorDeviceWindows::CreateDevUserCalWin(TDev_HartGeneric& node)
{
    return TGenericDeviceWindows::CreateDevUserCalWin(node);
}

std::unique_ptr<IDevStatusWindow> TZorDeviceWindows::CreateDevStatusWin(TDev_HartGeneric& node)
{
    return TGenericDeviceWindows::CreateDevStatusWin(node);
}

std::unique_ptr<IDevAuxWindow> TZorDeviceWindows::CreateDevEchoMapWin(TDev_HartGeneric& node)
{
    return TGenericDeviceWindows::CreateDevEchoMapWin(node);
}

std::unique_ptr<IDevAuxWindow> TZorDeviceWindows::CreateDevFactoryCalWin(TDev_HartGeneric& node)
{
    return TGenericDeviceWindows::CreateDevFactoryCalWin(node);
}
