#include "devices/DevZorModelNode.h"

#include "hart/BaseHARTNetwork.h"
#include "hart/HARTNetwork.h"

namespace {
TZorModelWindowFactory* gWindowFactory = nullptr;
} // namespace

void TZorModelWindowFactory::Register(TZorModelWindowFactory* factory)
{
    gWindowFactory = factory;
}

TZorModelWindowFactory* TZorModelWindowFactory::Registered()
{
    return gWindowFactory;
}

TDev_HartZorModelNode::TDev_HartZorModelNode(TBaseHARTNetwork* owner, int DevID, int NodeID)
    : TDev_HartGeneric(owner, DevID, NodeID)
{
}

bool TDev_HartZorModelNode::IsDeviceSupportedEchoMapWindow() const
{
    const THART_ZorModelEngine* e = ZorEngine();
    return e && e->IsFastTableByPageReadWriteModeSupported() && e->FastTableByPageReadWriteModeEnabled();
}

template <class TWin>
std::unique_ptr<TWin> TDev_HartZorModelNode::Created(std::unique_ptr<TWin> window, const QString& formClass) const
{
    if (!window && Network())
        Network()->Log(QStringLiteral("SYS"),
                       QStringLiteral("%1: window %2 is not available yet, nothing created").arg(GetClassName(), formClass));
    return window;
}

std::unique_ptr<IDevProgWindow> TDev_HartZorModelNode::CreateDevProgWin()
{
    TZorModelWindowFactory* f = TZorModelWindowFactory::Registered();
    return Created(f ? f->CreateDevProgWin(*this, ProgFormClass()) : nullptr, ProgFormClass());
}

std::unique_ptr<IDevMeasWindow> TDev_HartZorModelNode::CreateDevMeasWin(int left, int top, int width, int height)
{
    TZorModelWindowFactory* f = TZorModelWindowFactory::Registered();
    return Created(f ? f->CreateDevMeasWin(*this, MeasFormClass(), left, top, width, height) : nullptr, MeasFormClass());
}

std::unique_ptr<IDevTrendWindow> TDev_HartZorModelNode::CreateDevTrendWin()
{
    TZorModelWindowFactory* f = TZorModelWindowFactory::Registered();
    return Created(f ? f->CreateDevTrendWin(*this, TrendFormClass()) : nullptr, TrendFormClass());
}

std::unique_ptr<IDevStatusWindow> TDev_HartZorModelNode::CreateDevStatusWin()
{
    TZorModelWindowFactory* f = TZorModelWindowFactory::Registered();
    return Created(f ? f->CreateDevStatusWin(*this, StatusFormClass()) : nullptr, StatusFormClass());
}

std::unique_ptr<IDevAuxWindow> TDev_HartZorModelNode::CreateDevEchoMapWin()
{
    TZorModelWindowFactory* f = TZorModelWindowFactory::Registered();
    return Created(f ? f->CreateDevEchoMapWin(*this, EchoFormClass()) : nullptr, EchoFormClass());
}

bool TDev_HartZorModelNode::StartWhenIdle(const std::function<bool(THART_ZorModelEngine&)>& prepare,
                                          TSystemStatus status)
{
    TBaseHARTNetwork* net = Network();
    THART_ZorModelEngine* e = ZorEngine();
    if (!dynamic_cast<THARTNetwork*>(net) || !e || net->GetSystemStatus() != sys_stat_IDLE)
        return false;
    if (!prepare(*e))
        return false;
    return net->StartSingleBatchCommandList(e->Index(), status) == nsr_Started;
}

bool TDev_HartZorModelNode::ApplyThresholdSettingsToDevice()
{
    return StartWhenIdle([](THART_ZorModelEngine& e) { return e.PrepareWriteTresholdCurveDescriptorInfo(); },
                         sys_stat_SendSettings);
}

bool TDev_HartZorModelNode::ReadThresholdSettingsFromDevice()
{
    return StartWhenIdle([](THART_ZorModelEngine& e) { return e.PrepareReadTresholdCurveDescriptorInfo(); },
                         sys_stat_ReadSettings);
}

bool TDev_HartZorModelNode::ResetThresholdSettingsFromDevice()
{
    return StartWhenIdle([](THART_ZorModelEngine& e) { return e.PrepareFactoryResetWithOverwriteUserThresholdWithCalTh(); },
                         sys_stat_SendSettings);
}

bool TDev_HartZorModelNode::WriteEchoInfoParamsToDevice()
{
    return StartWhenIdle([](THART_ZorModelEngine& e) { return e.PrepareWriteEchoInfoAllSelectedToDownloadParam(); },
                         sys_stat_SendSettings);
}

void TDev_HartZorModelNode::EchoMapRefreshRequest()
{
    StartWhenIdle(
        [](THART_ZorModelEngine& e) {
            const bool edit = e.SweepControlDataSettings()->UserSweepControlSettings()->EditModeEnabled();
            return e.PrepareReadSupportedEchoListAndMapsReadBatch(true, true, !edit, edit, true);
        },
        sys_stat_ReadingDeviceData);
}
