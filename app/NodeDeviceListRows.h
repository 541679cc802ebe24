#pragma once
// The rows of the node window's device list: their columns and states, and
// a row as the address rules see it.
#include <QString>

#include <cstdint>

enum TDeviceRowState : uint8_t {
    drs_None = 0,
    drs_Valid = 1,
    drs_InvalidDevID = 2,
    drs_ZeroDevIDAllowed = 3,
    drs_AddressConflict = 4,
};

// Columns of the device list.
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
