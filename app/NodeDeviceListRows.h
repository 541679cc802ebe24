#pragma once
// The rows of the node window's device list: their columns and states, and
// a row as the address rules see it.
#include "app/NodeTextFormat.h"
#include "core/DelphiTypes.h"
#include "hart/DeviceIdentData.h"
#include "hart/HARTGeneric.h"
#include "hart/HARTTypes.h"
#include "windows/DevIdentityValues.h"

#include <QString>
#include <QtGlobal>

#include <cstdint>
#include <iterator>
#include <span>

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

inline constexpr const char* kDeviceRowInvalidDevIDText = "WARNING: Invalid DeviceID!";

// What a cell's text is made of: its row, the device's identity record and,
// once its identity is shown, the device's engine (null when the row is added).
struct TDeviceListCellSource {
    int Row;
    const TDevice& Ident;
    const THART_Generic* Engine;
    TDeviceRowState State;
};
using TDeviceListCellText = QString (*)(const TDeviceListCellSource& cell);

// When the list writes a column's cell from its row's text.
enum TDeviceListCellWrite : uint8_t {
    // When the row is added for a found device.
    dcw_Added = 1,
    // Each time the device's identity is shown (after detection, a closed
    // programming or calibration window).
    dcw_Identity = 2,
};

// What the list shows of a column. Captions are translated in the context
// "TNodeDeviceListView".
struct TDeviceListColumnInfo {
    TDeviceListColumn Column;
    const char* Caption;
    // The cell's text, written when Writes says (TDeviceListCellWrite).
    TDeviceListCellText Text;
    uint8_t Writes;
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
    {dlc_No, QT_TRANSLATE_NOOP("TNodeDeviceListView", "No."),
     [](const TDeviceListCellSource& c) { return QString::number(c.Row + 1); }, dcw_Added, 40, 40, false, false},
    {dlc_Address, QT_TRANSLATE_NOOP("TNodeDeviceListView", "Address"),
     [](const TDeviceListCellSource& c) { return QString::number(c.Ident.Saddress); }, dcw_Added | dcw_Identity, 60, 60,
     true, false},
    {dlc_Tag, QT_TRANSLATE_NOOP("TNodeDeviceListView", "Tag"),
     [](const TDeviceListCellSource& c) { return c.Engine ? c.Engine->Tag() : QString(); }, dcw_Identity, 30, 70, true,
     false},
    {dlc_Descriptor, QT_TRANSLATE_NOOP("TNodeDeviceListView", "Descriptor"),
     [](const TDeviceListCellSource& c) { return c.Engine ? c.Engine->Descriptor() : QString(); }, dcw_Identity, 70, 70,
     true, false},
    // The device's date as its identity pages show it; none before the device gave one.
    {dlc_Date, QT_TRANSLATE_NOOP("TNodeDeviceListView", "Date"),
     [](const TDeviceListCellSource& c) {
         const TDateTime value = c.Engine ? c.Engine->Date() : 0;
         const QDate date = DateTimeToQt(value).date();
         return value > 0 ? DeviceInfoDateText(date) : QString();
     },
     dcw_Identity, 50, 80, true, false},
    {dlc_Message, QT_TRANSLATE_NOOP("TNodeDeviceListView", "Message"),
     [](const TDeviceListCellSource& c) { return c.Engine ? c.Engine->Message() : QString(); }, dcw_Identity, 80, 80,
     true, false},
    // Written when added; the device's answers write it afterwards (SetRowStatusText).
    // Its texts change with every answer: it follows the longest one shown.
    {dlc_Status, QT_TRANSLATE_NOOP("TNodeDeviceListView", "Status"),
     [](const TDeviceListCellSource& c) {
         return c.State != drs_Valid ? QString::fromLatin1(kDeviceRowInvalidDevIDText) : QString();
     },
     dcw_Added, 50, 160, true, true, true},
    {dlc_Factory, QT_TRANSLATE_NOOP("TNodeDeviceListView", "Factory"),
     [](const TDeviceListCellSource& c) { return GetFactoryStrByID(c.Ident.DevFactID, c.Ident.DevTypeID); }, dcw_Added,
     60, 60, true, false},
    {dlc_DeviceTypeID, QT_TRANSLATE_NOOP("TNodeDeviceListView", "Device type ID"),
     [](const TDeviceListCellSource& c) { return Two(c.Ident.DevTypeID); }, dcw_Added, 80, 90, true, false},
    {dlc_DeviceID, QT_TRANSLATE_NOOP("TNodeDeviceListView", "Device ID (hex)"),
     [](const TDeviceListCellSource& c) { return Hex6(c.Ident.DevID); }, dcw_Added | dcw_Identity, 60, 70, true, true},
};

// A column of the enum without its row, out of order, or without a caption,
// a text or a width does not build.
constexpr bool DeviceListColumnsComplete(std::span<const TDeviceListColumnInfo> rows)
{
    if (rows.size() != size_t(dlc_Count))
        return false;
    for (int c = 0; c < dlc_Count; ++c) {
        const TDeviceListColumnInfo& info = rows[size_t(c)];
        if (info.Column != c || !info.Caption || !info.Caption[0] || !info.Text || info.Writes == 0
            || info.MinWidth <= 0 || info.Width < info.MinWidth)
            return false;
    }
    return true;
}
static_assert(std::size(kDeviceListColumns) == dlc_Count, "every column of TDeviceListColumn needs its row");
static_assert(DeviceListColumnsComplete(kDeviceListColumns),
              "a column row is out of order or lacks its caption, text or width");

// Rows of a network whose port is lost.
inline constexpr const char* kDeviceRowPortLostText = "Port lost: no connection";
// Rows kept from before a lost port, until a detection confirms them again.
inline constexpr const char* kDeviceRowNotConfirmedText = "Not confirmed since the port was lost: detect again";

// The state a device's identity gives its row: a zero device ID is invalid
// unless the engine allows it; no engine is invalid.
TDeviceRowState IdentityRowState(const THART_Generic* engine);

// What the "Status" cell says of the device's last exchange: "No answer!"
// when its last request got none (or only preambles, or another master's
// reply), "HART: <frame error> error" for a damaged reply, else the device's
// own response text. Empty without an engine.
QString DeviceRowStatusText(const THART_Generic* engine);

// A row of the list as the polling-address rules see it.
struct TDeviceRowAddress {
    QString Address;
    TDeviceRowState State = drs_None;
};
