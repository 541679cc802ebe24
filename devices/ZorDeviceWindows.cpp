/*
 * Chooses the window class for a device node by testing the node's type at run time, from the most
 * specific class to the generic one, and falls back to the base factory when no test matches.
 * Programming windows take a longer path: the node's model row is looked up in the family tables,
 * the window is given its host, and the service-level digests are loaded last. The echo map window
 * is not tied to the node class; it gets a set of callbacks that reach the node.
 */
#include "devices/ZorDeviceWindows.h"
#include "windows/HARTGenericPrgRules.h"

#include "devices/DevZorKR610.h"
#include "devices/DevZorP350.h"
#include "devices/HARTZorGenTrendWindow.h"
#include "devices/HARTZorGenericPrgWindowForm.h"
#include "devices/HARTZorKR610PrgWindowForm.h"
#include "devices/HARTZorP350PrgWindowForm.h"
#include "devices/HARTZorGenericMeasWForm.h"
#include "devices/HARTZorKR610MeasWForm.h"
#include "devices/HARTZorKR610TrendWindow.h"
#include "devices/HARTZorP350MeasWForm.h"
#include "devices/HARTZorP350TrendWindow.h"
#include "devices/ZorKR610DeviceStatusANDErrorForm.h"
#include "devices/ZorP350DeviceStatusANDErrorForm.h"
#include "echomap/EchoMapDevWindow.h"
#include "hart/HARTNetwork.h"

// For every node that is not the maker's, the generic windows.

std::unique_ptr<THARTZorModelPrgWForm> TZorDeviceWindows::CreateModelProgWindow(const TZorDeviceModel& row,
                                                                              bool tessamount,
                                                                              THART_ZorModelEngine* e,
                                                                              TBaseHARTNetwork* net,
                                                                              TParameterHolder* ph)
{
    // The P350 table is searched before the KR610 one and the first entry with the row's DevTypeID
    // wins. The label then selects one of that entry's two makers: with tessamount true,
    // m.Tessamount is called with the engine, network and holder.
    for (std::span<const TZorProgWindowMakers> family : { P350FamilyProgWindows(), KR610ProgWindows() })
        for (const TZorProgWindowMakers& m : family)
            if (m.DevTypeID == row.DevTypeID)
                return (tessamount ? m.Tessamount : m.Plain)(e, net, ph);
    // Null is a normal result here: CreateMakerProgWin then goes on to its next choice.
    return nullptr;
}

// Sets up the login in one place for whatever CreateMakerProgWin returns, the base factory's
// windows included. A null result or a window of another class fails the cast and is passed on
// unchanged.
std::unique_ptr<IDevProgWindow> TZorDeviceWindows::CreateDevProgWin(TDev_HartGeneric& node)
{
    std::unique_ptr<IDevProgWindow> w = CreateMakerProgWin(node);
    // The digests are read as the window is made: a password set meanwhile counts.
    if (auto* login = dynamic_cast<THARTGenericProfilePrgWForm*>(w.get()))
        login->SetServiceLevelPasswords(TServiceLevelPasswords::ReadFromFile(FServiceLevelSettingsFile));
    return w;
}

// Tries the model's own window, then the maker's generic window, then the base factory. Each of
// the first two needs its engine, so a node without one moves on to the next choice instead of
// getting a window that cannot work.
std::unique_ptr<IDevProgWindow> TZorDeviceWindows::CreateMakerProgWin(TDev_HartGeneric& node)
{
    if (auto* model = dynamic_cast<TDev_HartZorModelNode*>(&node); model && model->ZorEngine()) {
        // Logged before the table lookup, so the warning appears even when no model window is
        // found. It needs both a remark and a network to log to.
        if (const QString remark = node.IdentityRemark(); !remark.isEmpty() && node.Network())
            node.Network()->Log(QStringLiteral("SYS"), remark, LogClass_Warning);
        if (auto w = CreateModelProgWindow(model->DeviceModel(), model->TessamountLabel(), model->ZorEngine(),
                                           node.Network(), node.DeviceParameterHolder())) {
            TakeHost(*w);
            // Applied while the window is still held by its model type; only model windows receive
            // this setting, and they get its value at the moment they are made.
            w->SetFastPageRWModeEnabled(FastPageRWModeEnabled());
            return w;
        }
    }
    if (auto* zor = dynamic_cast<TDev_HartZorGeneric*>(&node); zor && zor->ZorGenericEngine()) {
        auto w = std::make_unique<THARTZorGenericPrgWForm>(zor->ZorGenericEngine(), node.Network(), node.DeviceParameterHolder());
        TakeHost(*w);
        return w;
    }
    return TGenericDeviceWindows::CreateDevProgWin(node);
}

// The two model classes are tested before TDev_HartZorGeneric. A model node that also passes the
// generic test would otherwise get the generic window, so a new model's test belongs above that
// one.
std::unique_ptr<IDevMeasWindow> TZorDeviceWindows::CreateDevMeasWin(TDev_HartGeneric& node, int left, int top, int width, int height)
{
    THART_Generic* engine = node.DeviceHARTEngine();
    if (dynamic_cast<TDev_HARTZorP350*>(&node))
        return std::make_unique<THARTZorP350MeasWForm>(engine, node.MyNodeID(), node.MyDevID(), left, top, width,
                                                       height);
    if (dynamic_cast<TDev_HARTZorKR610*>(&node))
        return std::make_unique<THARTZorKR610MeasWForm>(engine, node.MyNodeID(), node.MyDevID(), left, top, width,
                                                        height);
    if (dynamic_cast<TDev_HartZorGeneric*>(&node))
        return std::make_unique<THARTZorGenericMeasWForm>(engine, node.MyNodeID(), node.MyDevID(), left, top, width,
                                                          height);
    return TGenericDeviceWindows::CreateDevMeasWin(node, left, top, width, height);
}

// Same order of tests as for the measurement window. The trend windows receive the node itself as
// a plain pointer, so no ownership passes to them.
std::unique_ptr<IDevTrendWindow> TZorDeviceWindows::CreateDevTrendWin(TDev_HartGeneric& node)
{
    if (dynamic_cast<TDev_HARTZorP350*>(&node))
        return std::make_unique<THARTZorP350TrendWindow>(&node, node.MyNodeID(), node.MyDevID());
    if (dynamic_cast<TDev_HARTZorKR610*>(&node))
        return std::make_unique<THARTZorKR610TrendWindow>(&node, node.MyNodeID(), node.MyDevID());
    if (dynamic_cast<TDev_HartZorGeneric*>(&node))
        return std::make_unique<THARTZorGenTrendWindow>(&node, node.MyNodeID(), node.MyDevID());
    return TGenericDeviceWindows::CreateDevTrendWin(node);
}

std::unique_ptr<IDevCalWindow> TZorDeviceWindows::CreateDevUserCalWin(TDev_HartGeneric& node)
{
    // No node class gets a window of its own here; the base factory serves them all.
    return TGenericDeviceWindows::CreateDevUserCalWin(node);
}

std::unique_ptr<IDevStatusWindow> TZorDeviceWindows::CreateDevStatusWin(TDev_HartGeneric& node)
{
    // Model classes first again, so that the generic status window remains the last choice before
    // the base factory.
    if (dynamic_cast<TDev_HARTZorP350*>(&node))
        return std::make_unique<TZorP350DeviceStatusANDErrorForm>(&node, node.MyNodeID(), node.MyDevID());
    if (dynamic_cast<TDev_HARTZorKR610*>(&node))
        return std::make_unique<TZorKR610DeviceStatusANDErrorForm>(&node, node.MyNodeID(), node.MyDevID());
    if (dynamic_cast<TDev_HartZorGeneric*>(&node))
        return std::make_unique<TZorGenDeviceStatusANDErrorForm>(&node, node.MyNodeID(), node.MyDevID());
    return TGenericDeviceWindows::CreateDevStatusWin(node);
}

// Fills the window's operations with lambdas that hold a plain pointer to the node. They look up
// the engine and network when called, so they follow a change of either after the window opens,
// but they must not be called once the node is gone.
std::unique_ptr<IDevAuxWindow> TZorDeviceWindows::CreateDevEchoMapWin(TDev_HartGeneric& node)
{
    auto* model = dynamic_cast<TDev_HartZorModelNode*>(&node);
    if (!model)
        return TGenericDeviceWindows::CreateDevEchoMapWin(node);
    TModelEchoWindowOps ops;
    ops.KR610 = model->DeviceModel().Flags.KR610Frames;
    // A copy taken when the window is made; it does not follow the node by itself, which is what
    // the sink attached below is for.
    ops.UserSecurityLevel = node.UserSecurityLevel();
    ops.Holder = [model]() -> TEchoInfoStorageHolder* {
        THART_ZorModelEngine* e = model->ZorEngine();
        // Null tells the window that there is no echo storage, because the node has no engine at
        // the moment.
        return e ? e->EchoInfoStorageHolder() : nullptr;
    };
    ops.NetworkState = [model] {
        TBaseHARTNetwork* net = model->Network();
        // The cast fails for a null network as well as for one of another kind, so net can be used
        // without a further test below.
        if (!dynamic_cast<THARTNetwork*>(net) || !model->ZorEngine())
            return TEchoRequestRefusal::NoConnection;
        // Any state other than idle counts as busy. A connected node whose network is in the
        // middle of a run therefore gets NetworkBusy, not NoConnection.
        return net->GetSystemStatus() == sys_stat_IDLE ? TEchoRequestRefusal::None : TEchoRequestRefusal::NetworkBusy;
    };
    ops.Apply = [model] { return model->ApplyThresholdSettingsToDevice(); };
    ops.ApplyRefusal = [model] { return model->ThresholdApplyRefusal(); };
    ops.Read = [model] { return model->ReadThresholdSettingsFromDevice(); };
    ops.Reset = [model] { return model->ResetThresholdSettingsFromDevice(); };
    ops.WriteInfo = [model] { return model->WriteEchoInfoParamsToDevice(); };
    ops.SensorLimits = [model] { return PrgSensorLimitsOf(model->ZorEngine()); };
    ops.ReadSensorInfo = [model] { return model->ReadSensorInfo(); };
    ops.MarkRunRefusals = [model] { model->MarkEchoWriteRefusals(); };
    ops.LastRunRefusals = [model] { return PrgRunRefusalLines(model->Network()); };
    // Without a network there is no last run, so the answer is false.
    ops.LastRunWriteUndone = [model] { return model->Network() && model->Network()->LastRunWriteUndone(); };
    ops.ReadFirmware = [model] { return model->ReadFwVersionBeforeFirstEchoRead(); };
    std::unique_ptr<TEchoMapDevWindow> window = CreateModelEchoMapDevWindow(ops);
    // Hands the node the window's own sink, so later security levels can be passed to the open
    // window. It has to be taken before the window is returned to the caller, while its concrete
    // type is known.
    model->OnEchoWindowUserSecurityLevel = window->UserSecurityLevelSink();
    return window;
}

std::unique_ptr<IDevAuxWindow> TZorDeviceWindows::CreateDevFactoryCalWin(TDev_HartGeneric& node)
{
    // Passed straight to the base factory for every node.
    return TGenericDeviceWindows::CreateDevFactoryCalWin(node);
}
