#include "app/NodeDeviceEventsView.h"

#include "app/NodeDeviceListView.h"
#include "core/parametercontener.h"
#include "devices/ZorGenericPrgRules.h"
#include "hart/BaseHARTNetwork.h"
#include "hart/DevGeneric.h"
#include "hart/DeviceIdentData.h"
#include "hart/HARTZorGeneric.h"

namespace {

int RowOfEngine(const TBaseHARTNetwork& net, const THART_Generic* engine)
{
    if (!engine)
        return -1;
    for (int i = 0; i < net.DeviceCount(); ++i)
        if (net.GetDevice(i) == engine)
            return i;
    return -1;
}

// The item of the device's flat parameter table that the last 131/132 exchange named.
TParameterItem* FlatParameterOf(const TBaseHARTNetwork& net, int row, const THART_Generic* Device)
{
    const auto* zor = dynamic_cast<const THART_ZorGeneric*>(Device);
    TDev_HartGeneric* node = net.GetDevice_(row);
    if (!zor || !node || !node->DeviceParameterHolder())
        return nullptr;
    return node->DeviceParameterHolder()->Parameters()->GetItemByPID(zor->LastRDWRIndex());
}

void UpdateFlatParameters(const TBaseHARTNetwork& net, int row, THART_Generic* Device)
{
    // A read by pages (144) brings ten parameters at once, a single read or write one.
    const auto* zor = dynamic_cast<const THART_ZorGeneric*>(Device);
    TDev_HartGeneric* node = net.GetDevice_(row);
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

} // namespace

bool ShowDeviceChanged(TNodeDeviceListView& list, const TBaseHARTNetwork& net, THART_Generic* Device)
{
    const int row = RowOfEngine(net, Device);
    if (!list.topLevelItem(row))
        return false;
    bool addressChanged = false;
    switch (Device->CmdReceived()) {
    case 6:
        list.ShowCell(row, dlc_Address, Device);
        addressChanged = true;
        break;
    case 12:
    case 17: list.ShowCell(row, dlc_Message, Device); break;
    case 131:
    case 132:
    case 144: UpdateFlatParameters(net, row, Device); break;
    case 13:
    case 18: list.ShowTagDescriptorDate(row, Device); break;
    default: break;
    }
    // A conflict found just now stays readable.
    if (list.RowState(row) != drs_AddressConflict)
        list.SetRowStatusText(row, Device->HARTErrorStr());
    return addressChanged;
}

void ShowDeviceFrameError(TNodeDeviceListView& list, const TBaseHARTNetwork& net, THART_Generic* Device)
{
    const int row = RowOfEngine(net, Device);
    if (row < 0)
        return;
    const int cmd = Device->CmdTransmitted() & 0xFF;
    if (cmd == 131 || cmd == 132)
        if (TParameterItem* item = FlatParameterOf(net, row, Device))
            item->SetStatus(Device->HARTErrorStr() != QLatin1String("OK!") && Device->LastFrameErrorStr() == QLatin1String("OK")
                                ? Device->HARTErrorStr()
                                : QStringLiteral("HART: ") + Device->LastFrameErrorStr() + QStringLiteral(" error"));
    list.SetRowStatusText(row, Device->HARTErrorStr());
}
