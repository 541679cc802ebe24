/*
 * Carries a device's answer or frame error into its row of the node window's list. The functions
 * find the row by the engine's place in the network, then let the last received command decide
 * which cells are rewritten.
 */
#include "app/NodeDeviceEventsView.h"

#include "app/NodeDeviceListView.h"
#include "hart/BaseHARTNetwork.h"
#include "hart/DeviceIdentData.h"

namespace {

// Compares pointers, not addresses or IDs, so a device whose polling address just changed is still
// found. The index serves as row number; -1 means not in the network.
int RowOfEngine(const TBaseHARTNetwork& net, const THART_Generic* engine)
{
    if (!engine)
        return -1;
    for (int i = 0; i < net.DeviceCount(); ++i)
        if (net.GetDevice(i) == engine)
            return i;
    return -1;
}

// The identity texts a command's answer carries.
void ShowIdentityTexts(TNodeDeviceListView& list, int row, const THART_Generic* device)
{
    switch (device->CmdReceived()) {
    case 12:
    case 17: list.ShowCell(row, dlc_Message, device); break;
    case 13:
    case 18: list.ShowTagDescriptorDate(row, device); break;
    default: break;
    }
}

} // namespace

bool ShowDeviceChanged(TNodeDeviceListView& list, const TBaseHARTNetwork& net, THART_Generic* Device)
{
    const int row = RowOfEngine(net, Device);
    // An unknown engine gives row -1, for which topLevelItem() returns null. This also keeps a
    // null Device from being dereferenced below.
    if (!list.topLevelItem(row))
        return false;
    const bool addressChanged = Device->CmdReceived() == 6;
    if (addressChanged)
        list.ShowCell(row, dlc_Address, Device);
    else
        ShowIdentityTexts(list, row, Device);
    // A conflict found just now stays readable.
    if (list.RowState(row) != drs_AddressConflict)
        list.SetRowStatusText(row, DeviceRowStatusText(Device));
    return addressChanged;
}

void ShowIdentityAnswer(TNodeDeviceListView& list, const TBaseHARTNetwork& net, THART_Generic* Device)
{
    const int row = RowOfEngine(net, Device);
    if (list.topLevelItem(row))
        ShowIdentityTexts(list, row, Device);
}

void ShowDeviceFrameError(TNodeDeviceListView& list, const TBaseHARTNetwork& net, THART_Generic* Device)
{
    const int row = RowOfEngine(net, Device);
    if (row < 0)
        return;
    list.SetRowStatusText(row, DeviceRowStatusText(Device));
}
