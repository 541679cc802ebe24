#include "windows/GenericDeviceWindows.h"

#include "hart/BaseHARTNetwork.h"
#include "hart/DevGeneric.h"
#include "windows/GenericCalWForm.h"
#include "windows/GenericMeasWGenGraphicForm.h"
#include "windows/H7GenAStatusForm.h"
#include "windows/HARTGenericPrgWindowForm.h"

// Each window kind is added here as its window lands.

std::unique_ptr<IDevProgWindow> TGenericDeviceWindows::CreateDevProgWin(TDev_HartGeneric& node)
{
    if (!node.DeviceHARTEngine())
        return nullptr;
    auto w = std::make_unique<THARTGenericPrgWForm>(node.DeviceHARTEngine(), node.Network(), node.DeviceParameterHolder());
    TakeHost(*w);
    return w;
}

void TGenericDeviceWindows::TakeHost(THARTGenericPrgWForm& window) const
{
    window.SetProgramWindow(qobject_cast<QWidget*>(Host().ProgramWindow.data()));
}

std::unique_ptr<IDevMeasWindow> TGenericDeviceWindows::CreateDevMeasWin(TDev_HartGeneric& node, int left, int top,
                                                                         int width, int height)
{
    // The shared measurement window until generic devices get one with values.
    return std::make_unique<TGenericMeasWFormGenGraphic>(node.DeviceHARTEngine(), node.MyNodeID(), node.MyDevID(), left,
                                                         top, width, height);
}

std::unique_ptr<IDevTrendWindow> TGenericDeviceWindows::CreateDevTrendWin(TDev_HartGeneric&)
{
    return nullptr;
}

std::unique_ptr<IDevCalWindow> TGenericDeviceWindows::CreateDevUserCalWin(TDev_HartGeneric& node)
{
    auto window = std::make_unique<TGenericCalWForm>(node.DeviceHARTEngine(), node.DeviceParameterHolder());
    window->SetNetwork(node.Network());
    window->SetUserSecurityLevel(node.UserSecurityLevel());
    return window;
}

std::unique_ptr<IDevStatusWindow> TGenericDeviceWindows::CreateDevStatusWin(TDev_HartGeneric& node)
{
    const THART_Generic* engine = node.DeviceHARTEngine();
    if (!engine || engine->DeviceIdentData()->DeviceHARTRev() <= 6)
        return nullptr;
    return std::make_unique<TH7GenAStatusForm>(&node, node.MyNodeID(), node.MyDevID());
}

std::unique_ptr<IDevAuxWindow> TGenericDeviceWindows::CreateDevEchoMapWin(TDev_HartGeneric&)
{
    return nullptr;
}

std::unique_ptr<IDevAuxWindow> TGenericDeviceWindows::CreateDevFactoryCalWin(TDev_HartGeneric&)
{
    return nullptr;
}
