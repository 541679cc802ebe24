#include "app/NodeDeviceEventsView.h"

#include "app/NodeDeviceListView.h"
#include "hart/BaseHARTNetwork.h"
#include "hart/DeviceIdentData.h"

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
    case 13:
    case 18: list.ShowTagDescriptorDate(row, Device); break;
    default: break;
    }
    // A conflict found just now stays readable.
    if (list.RowState(row) != drs_AddressConflict)
        list.SetRowStatusText(row, DeviceRowStatusText(Device));
    return addressChanged;
}

void ShowDeviceFrameError(TNodeDeviceListView& list, const TBaseHARTNetwork& net, THART_Generic* Device)
{
    const int row = RowOfEngine(net, Device);
    if (row < 0)
        return;
    list.SetRowStatusText(row, DeviceRowStatusText(Device));
}
