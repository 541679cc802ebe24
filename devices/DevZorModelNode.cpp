/*
 * Starts a model device's batch jobs and answers which windows it has. The jobs go through
 * StartWhenIdle: each passes a step that fills the engine's batch, and the network then runs it
 * under the given status. A true result means only that the run has started. MarkEchoWriteRefusals
 * belongs after a run, turning the network's list of refusals into marks on the parameters.
 */
#include "devices/DevZorModelNode.h"

#include "hart/BaseHARTNetwork.h"
#include "hart/HARTNetwork.h"
#include "tables/EchoInfoStorageHolderComp.h"

TDev_HartZorModelNode::TDev_HartZorModelNode(TBaseHARTNetwork* owner, int DevID, int NodeID)
    : TDev_HartZorGeneric(owner, DevID, NodeID)
{
}

bool TDev_HartZorModelNode::IsDeviceSupportedEchoMapWindow() const
{
    const THART_ZorModelEngine* e = ZorEngine();
    return e && e->IsFastTableByPageReadWriteModeSupported() && e->FastTableByPageReadWriteModeEnabled();
}

QString TDev_HartZorModelNode::WindowName(TDevWindowKind kind) const
{
    switch (kind) {
    case TDevWindowKind::Programming: return ProgFormClass();
    case TDevWindowKind::Measurement: return MeasFormClass();
    case TDevWindowKind::Trend: return TrendFormClass();
    case TDevWindowKind::Status: return StatusFormClass();
    case TDevWindowKind::EchoMap: return EchoFormClass();
    // The calibration kinds have no model form here; they leave the switch and get the base's
    // choice.
    case TDevWindowKind::UserCalibration:
    case TDevWindowKind::FactoryCalibration: break;
    }
    return TDev_HartZorGeneric::WindowName(kind);
}

bool TDev_HartZorModelNode::StartWhenIdle(const std::function<bool(THART_ZorModelEngine&)>& prepare,
                                          TSystemStatus status)
{
    TBaseHARTNetwork* net = Network();
    THART_ZorModelEngine* e = ZorEngine();
    // The order matters: the cast also rejects a null network before net is used, and the
    // transport is opened last, only when the other conditions hold.
    if (!dynamic_cast<THARTNetwork*>(net) || !e || net->GetSystemStatus() != sys_stat_IDLE
        || !net->OpenTransportForRequest())
        return false;
    // Prepared only after these checks, so a busy network leaves the engine's current batch
    // untouched.
    if (!prepare(*e))
        return false;
    return net->StartSingleBatchCommandList(e->Index(), status) == nsr_Started;
}

bool TDev_HartZorModelNode::ApplyThresholdSettingsToDevice()
{
    // Cleared first, so that any text found after a false result comes from this attempt.
    FThresholdApplyRefusal.clear();
    return StartWhenIdle(
        [this](THART_ZorModelEngine& e) {
            if (e.PrepareWriteTresholdCurveDescriptorInfo())
                return true;
            FThresholdApplyRefusal = e.LastDescriptorWriteCheck().Text();
            return false;
        },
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

bool TDev_HartZorModelNode::ReadSensorInfo()
{
    return StartWhenIdle(
        [](THART_ZorModelEngine& e) {
            e.ClearBatchList();
            // The item can run after this lambda has returned; e refers to the engine itself,
            // which must outlive the batch.
            e.AddNewBatchItem([&e] { return e.RdPVSensorInfo(); });
            return true;
        },
        sys_stat_ReadSettings);
}

void TDev_HartZorModelNode::MarkEchoWriteRefusals()
{
    THART_ZorModelEngine* e = ZorEngine();
    TEchoInfoStorageHolder* holder = e ? e->EchoInfoStorageHolder() : nullptr;
    if (!holder)
        return;
    const TBaseHARTNetwork* net = Network();
    TEchoMapInfoParamItems* items = holder->EchoInfoParameters();
    for (int i = 0; i < items->Count(); ++i) {
        TEchoMapInfoParamItem* item = items->GetItem(i);
        // Parameters not selected keep the mark they had.
        if (!item->SelectedToDownload())
            continue;
        // Stays empty when no refusal matches, and is then passed on in place of an older text;
        // with several matches the last one wins.
        QString answer;
        if (net)
            for (const TBaseHARTNetwork::TRunRefusal& r : net->LastRunRefusals())
                if (r.DevIndex == e->Index() && r.Cmd == 132 && r.Item == item->ItemNumberID())
                    answer = r.Answer;
        item->SetValueRefusal(answer);
    }
}

bool TDev_HartZorModelNode::ReadFwVersionBeforeFirstEchoRead()
{
    return StartWhenIdle([](THART_ZorModelEngine& e) { return e.PrepareRdFwVersionReadBatch(true); },
                         sys_stat_ReadingDeviceData);
}

void TDev_HartZorModelNode::UserSecurityLevelChanged(uint8_t level)
{
    TDev_HartZorGeneric::UserSecurityLevelChanged(level);
    if (OnEchoWindowUserSecurityLevel)
        OnEchoWindowUserSecurityLevel(level);
}

void TDev_HartZorModelNode::EchoMapRefreshRequest()
{
    StartWhenIdle(
        [](THART_ZorModelEngine& e) {
            const bool edit = e.SweepControlDataSettings()->UserSweepControlSettings()->EditModeEnabled();
            // In edit mode the third argument is false and the fourth true, otherwise the reverse,
            // so exactly one of the two is set.
            return e.PrepareReadSupportedEchoListAndMapsReadBatch(true, true, !edit, edit, true);
        },
        sys_stat_ReadingDeviceData);
}
