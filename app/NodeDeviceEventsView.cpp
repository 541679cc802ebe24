#include "app/NodeDeviceEventsView.h"

#include "app/NodeDeviceListView.h"
#include "app/NodePolling.h"
#include "core/parametercontener.h"
#include "devices/ZorGenericPrgRules.h"
#include "hart/BaseHARTNetwork.h"
#include "hart/DevGeneric.h"
#include "hart/DeviceIdentData.h"
#include "hart/HARTZorGeneric.h"

TNodeDeviceEventsView::TNodeDeviceEventsView(TNodeDeviceListView* const& list, TNodePolling& polling,
                                             const QPointer<TBaseHARTNetwork>& network)
    : FList(list)
    , FPolling(polling)
    , FNetwork(network)
{
}

void TNodeDeviceEventsView::Wire(TBaseHARTNetwork& net)
{
    net.OnDeviceChanged = [this](TObject*, THART_Generic* device, TSystemStatus) { DeviceChanged(device); };
    net.OnDeviceFrameError = [this](TObject*, THART_Generic* device, TSystemStatus) { DeviceFrameError(device); };

    net.OnPollingDevicesStart = [this](TObject*, int) {
        if (OnPollingStarted)
            OnPollingStarted();
    };
    net.OnPollingDeviceEnd = [this](TObject*) {
        if (OnPollingEnded)
            OnPollingEnded();
    };
    net.OnPollingDeviceError = [this](TObject*, const QString& msg, int dev) {
        if (FPolling.DeviceError(msg, dev))
            FList->SetRowStatusText(dev, msg);
    };
    net.OnPollingDeviceProgress = [this](TObject*, int dev, int cmd, int state) {
        const QString text = FPolling.Progress(dev, cmd, state);
        if (ShowStatus)
            ShowStatus(2, text);
    };
    net.OnPollingDeviceNoMoreError = [this](TObject*, int dev) { FPolling.DeviceRecovered(dev); };
    net.OnPollingGlobalMaxTimerProgress = [this](TObject*, uint32_t remaining, bool elapsed) {
        QString text;
        if (FPolling.MaxTimerText(remaining, elapsed, true, text) && ShowStatus)
            ShowStatus(3, text);
    };
}

void TNodeDeviceEventsView::Unwire(TBaseHARTNetwork& net)
{
    net.OnDeviceChanged = nullptr;
    net.OnDeviceFrameError = nullptr;
    net.OnPollingDevicesStart = nullptr;
    net.OnPollingDeviceEnd = nullptr;
    net.OnPollingDeviceError = nullptr;
    net.OnPollingDeviceProgress = nullptr;
    net.OnPollingDeviceNoMoreError = nullptr;
    net.OnPollingGlobalMaxTimerProgress = nullptr;
}

int TNodeDeviceEventsView::RowOfEngine(const THART_Generic* engine) const
{
    if (!engine || !FNetwork)
        return -1;
    for (int i = 0; i < FNetwork->DeviceCount(); ++i)
        if (FNetwork->GetDevice(i) == engine)
            return i;
    return -1;
}

void TNodeDeviceEventsView::DeviceChanged(THART_Generic* Device)
{
    const int row = RowOfEngine(Device);
    if (!FList->topLevelItem(row))
        return;
    switch (Device->CmdReceived()) {
    case 6:
        FList->SetCellText(row, dlc_Address, QString::number(Device->DeviceIdentData()->ShortAddress()));
        if (OnAddressChanged)
            OnAddressChanged();
        break;
    case 12:
    case 17: FList->SetCellText(row, dlc_Message, Device->Message()); break;
    case 131:
    case 132:
    case 144: UpdateFlatParameters(row, Device); break;
    case 13:
    case 18: FList->ShowTagDescriptorDate(row, Device); break;
    default: break;
    }
    // A conflict found just now stays readable.
    if (FList->RowState(row) != drs_AddressConflict)
        FList->SetRowStatusText(row, Device->HARTErrorStr());
}

TParameterItem* TNodeDeviceEventsView::FlatParameterOf(int row, const THART_Generic* Device) const
{
    const auto* zor = dynamic_cast<const THART_ZorGeneric*>(Device);
    TDev_HartGeneric* node = FNetwork ? FNetwork->GetDevice_(row) : nullptr;
    if (!zor || !node || !node->DeviceParameterHolder())
        return nullptr;
    return node->DeviceParameterHolder()->Parameters()->GetItemByPID(zor->LastRDWRIndex());
}

void TNodeDeviceEventsView::UpdateFlatParameters(int row, THART_Generic* Device)
{
    // A read by pages (144) brings ten parameters at once, a single read or write one.
    const auto* zor = dynamic_cast<const THART_ZorGeneric*>(Device);
    TDev_HartGeneric* node = FNetwork ? FNetwork->GetDevice_(row) : nullptr;
    if (!zor || !node || !node->DeviceParameterHolder())
        return;
    TParameterItems* items = node->DeviceParameterHolder()->Parameters();
    for (const int number : ZorParamsOfLastAnswer(zor, true)) {
        TParameterItem* item = items->GetItemByPID(number);
        if (!item)
            continue;
        item->BeginUpdate();
        ZorStoreReportedParam(item, zor->GetParam(number));
        item->EndUpdate();
    }
}

void TNodeDeviceEventsView::DeviceFrameError(THART_Generic* Device)
{
    const int row = RowOfEngine(Device);
    if (row < 0)
        return;
    const int cmd = Device->CmdTransmitted() & 0xFF;
    if (cmd == 131 || cmd == 132)
        if (TParameterItem* item = FlatParameterOf(row, Device))
            item->SetStatus(Device->HARTErrorStr() != QLatin1String("OK!") && Device->LastFrameErrorStr() == QLatin1String("OK")
                                ? Device->HARTErrorStr()
                                : QStringLiteral("HART: ") + Device->LastFrameErrorStr() + QStringLiteral(" error"));
    FList->SetRowStatusText(row, Device->HARTErrorStr());
}
