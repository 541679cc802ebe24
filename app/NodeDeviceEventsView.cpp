// The node window's part that follows the network's device and polling
// events: what each answer or frame error changes in the list and in the
// device's parameter table.
#include "app/NodeListForm.h"
#include "comm/LogForm.h"
#include "core/parametercontener.h"
#include "devices/ZorGenericPrgRules.h"
#include "hart/DevGeneric.h"
#include "hart/DeviceIdentData.h"
#include "hart/HARTZorGeneric.h"

void TNodeListForm::WireTransportEvents()
{
    FTransport.Wire();
}

void TNodeListForm::WireNetworkEvents()
{
    WireTransportEvents();
    TBaseHARTNetwork* net = FHartNetworks.data();
    if (!net)
        return;
    FNetworkEventsWired = true;
    FDetection.Wire();
    FBatches.Wire();
    net->OnDeviceChanged = [this](TObject*, THART_Generic* device, TSystemStatus) { DeviceChanged(device); };
    net->OnDeviceFrameError = [this](TObject*, THART_Generic* device, TSystemStatus) { DeviceFrameError(device); };

    net->OnPollingDevicesStart = [this](TObject*, int) { PollingStarted(); };
    net->OnPollingDeviceEnd = [this](TObject*) { PollingEnded(); };
    net->OnPollingDeviceError = [this](TObject*, const QString& msg, int dev) {
        if (FPolling.DeviceError(msg, dev))
            FDeviceList->SetRowStatusText(dev, msg);
    };
    net->OnPollingDeviceProgress = [this](TObject*, int dev, int cmd, int state) {
        SetStatusPanel(2, FPolling.Progress(dev, cmd, state));
    };
    net->OnPollingDeviceNoMoreError = [this](TObject*, int dev) { FPolling.DeviceRecovered(dev); };
    net->OnPollingGlobalMaxTimerProgress = [this](TObject*, uint32_t remaining, bool elapsed) {
        QString text;
        if (FPolling.MaxTimerText(remaining, elapsed, true, text))
            SetStatusPanel(3, text);
    };
    FWindows.Wire();
}

void TNodeListForm::UnwireNetworkEvents()
{
    TBaseHARTNetwork* net = FHartNetworks.data();
    if (!net)
        return;
    FNetworkEventsWired = false;
    FDetection.Unwire();
    FBatches.Unwire();
    net->OnDeviceChanged = nullptr;
    net->OnDeviceFrameError = nullptr;
    net->OnPollingDevicesStart = nullptr;
    net->OnPollingDeviceEnd = nullptr;
    net->OnPollingDeviceError = nullptr;
    net->OnPollingDeviceProgress = nullptr;
    net->OnPollingDeviceNoMoreError = nullptr;
    net->OnPollingGlobalMaxTimerProgress = nullptr;
}

int TNodeListForm::RowOfEngine(const THART_Generic* engine) const
{
    if (!engine || !FHartNetworks)
        return -1;
    for (int i = 0; i < FHartNetworks->DeviceCount(); ++i)
        if (FHartNetworks->GetDevice(i) == engine)
            return i;
    return -1;
}

void TNodeListForm::DeviceChanged(THART_Generic* Device)
{
    const int row = RowOfEngine(Device);
    if (!FDeviceList->topLevelItem(row))
        return;
    switch (Device->CmdReceived()) {
    case 6:
        FDeviceList->SetCellText(row, dlc_Address, QString::number(Device->DeviceIdentData()->ShortAddress()));
        CheckAddressConflicts();
        break;
    case 12:
    case 17: FDeviceList->SetCellText(row, dlc_Message, Device->Message()); break;
    case 131:
    case 132:
    case 144: UpdateFlatParameters(row, Device); break;
    case 13:
    case 18: FDeviceList->ShowTagDescriptorDate(row, Device); break;
    default: break;
    }
    // A conflict found just now stays readable.
    if (RowState(row) != drs_AddressConflict)
        FDeviceList->SetRowStatusText(row, Device->HARTErrorStr());
}

TParameterItem* TNodeListForm::FlatParameterOf(int row, const THART_Generic* Device) const
{
    const auto* zor = dynamic_cast<const THART_ZorGeneric*>(Device);
    TDev_HartGeneric* node = FHartNetworks ? FHartNetworks->GetDevice_(row) : nullptr;
    if (!zor || !node || !node->DeviceParameterHolder())
        return nullptr;
    return node->DeviceParameterHolder()->Parameters()->GetItemByPID(zor->LastRDWRIndex());
}

void TNodeListForm::UpdateFlatParameters(int row, THART_Generic* Device)
{
    // A read by pages (144) brings ten parameters at once, a single read or write one.
    const auto* zor = dynamic_cast<const THART_ZorGeneric*>(Device);
    TDev_HartGeneric* node = FHartNetworks ? FHartNetworks->GetDevice_(row) : nullptr;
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

void TNodeListForm::DeviceFrameError(THART_Generic* Device)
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
    FDeviceList->SetRowStatusText(row, Device->HARTErrorStr());
}
