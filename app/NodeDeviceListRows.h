#pragma once
// The rows of the node window's device list: their columns and states, and
// a row as the address rules see it.
#include <QString>
#include <QtGlobal>

#include <cstdint>
#include <iterator>

enum TDeviceRowState : uint8_t {
    drs_None = 0,
    drs_Valid = 1,
    drs_InvalidDevID = 2,
    drs_ZeroDevIDAllowed = 3,
    drs_AddressConflict = 4,
};

// Columns of the device list. Each has its row in kDeviceListColumns below.
enum TDeviceListColumn : int {
    dlc_No,
    dlc_Address,
    dlc_Tag,
    dlc_Descriptor,
    dlc_Date,
    dlc_Message,
    dlc_Status,
    dlc_Factory,
    dlc_DeviceTypeID,
    dlc_DeviceID,
    dlc_Count,
};

// What the list shows of a column. Captions are translated in the context
// "TNodeDeviceListView".
struct TDeviceListColumnInfo {
    TDeviceListColumn Column;
    const char* Caption;
    int MinWidth;
    int Width;
    // Widens to the longest text it holds (never below Width).
    bool FitsText;
    // Red, not silver, in a row without a valid device ID.
    bool RedWhenInvalid;
    // Narrows again to its longest text (never below Width) when that text goes.
    bool ShrinksBack = false;
};

// The columns in their order, one row each.
inline constexpr TDeviceListColumnInfo kDeviceListColumns[] = {
    {dlc_No, QT_TRANSLATE_NOOP("TNodeDeviceListView", "No."), 40, 40, false, false},
    {dlc_Address, QT_TRANSLATE_NOOP("TNodeDeviceListView", "Address"), 60, 60, true, false},
    {dlc_Tag, QT_TRANSLATE_NOOP("TNodeDeviceListView", "Tag"), 30, 70, true, false},
    {dlc_Descriptor, QT_TRANSLATE_NOOP("TNodeDeviceListView", "Descriptor"), 70, 70, true, false},
    {dlc_Date, QT_TRANSLATE_NOOP("TNodeDeviceListView", "Date"), 50, 80, true, false},
    {dlc_Message, QT_TRANSLATE_NOOP("TNodeDeviceListView", "Message"), 80, 80, true, false},
    // Its texts change with every answer: it follows the longest one shown.
    {dlc_Status, QT_TRANSLATE_NOOP("TNodeDeviceListView", "Status"), 50, 160, true, true, true},
    {dlc_Factory, QT_TRANSLATE_NOOP("TNodeDeviceListView", "Factory"), 60, 60, true, false},
    {dlc_DeviceTypeID, QT_TRANSLATE_NOOP("TNodeDeviceListView", "Device type ID"), 80, 90, true, false},
    {dlc_DeviceID, QT_TRANSLATE_NOOP("TNodeDeviceListView", "Device ID"), 60, 70, true, true},
};

// A column of the enum without its row, out of order, or without a caption
// or a width does not build.
constexpr bool DeviceListColumnsComplete()
{
    for (int c = 0; c < dlc_Count; ++c) {
        const TDeviceListColumnInfo& info = kDeviceListColumns[c];
        if (info.Column != c || !info.Caption || !info.Caption[0] || info.MinWidth <= 0 || info.Width < info.MinWidth)
            return false;
    }
    return true;
}
static_assert(std::size(kDeviceListColumns) == dlc_Count, "every column of TDeviceListColumn needs its row");
static_assert(DeviceListColumnsComplete(), "a column row is out of order or lacks its caption or width");

inline constexpr const char* kDeviceRowInvalidDevIDText = "WARNING: Invalid DeviceID!";
// Rows of a network whose port is lost.
inline constexpr const char* kDeviceRowPortLostText = "Port lost: no connection";
// Rows kept from before a lost port, until a detection confirms them again.
inline constexpr const char* kDeviceRowNotConfirmedText = "Not confirmed since the port was lost: detect again";

class THART_Generic;

// The state a device's identity gives its row: a zero device ID is invalid
// unless the engine allows it; no engine is invalid.
TDeviceRowState IdentityRowState(const THART_Generic* engine);

// A row of the list as the polling-address rules see it.
struct TDeviceRowAddress {
    QString Address;
    TDeviceRowState State = drs_None;
};
