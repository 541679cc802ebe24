#pragma once
// Wire records and results shared by the HART engine, the network and the
// device models. Wire values are big-endian; the helpers below read and write
// them without caring for the host's byte order.
#include <QString>
#include <array>
#include <cstdint>

constexpr int kHARTBufferSize = 301;
using TBufferType = std::array<uint8_t, kHARTBufferSize>;

constexpr uint8_t kHARTPreamble = 0xFF;
constexpr uint8_t kDelimShortRequest = 0x02;
constexpr uint8_t kDelimLongRequest = 0x82;
constexpr uint8_t kDelimShortReply = 0x06;
constexpr uint8_t kDelimLongReply = 0x86;
constexpr uint8_t kHARTExpandedCommand = 31;
constexpr uint8_t kMaxPreambles = 20;

// The 5-byte long address in wire order.
struct THART_LAddressV5 {
    uint8_t Manuf_ID;
    uint8_t Type_ID;
    uint8_t DeviceID_HI;
    uint8_t DeviceID_MID;
    uint8_t DeviceID_LO;
};

struct THART_Laddress {
    std::array<uint8_t, 5> LAddressBytes {};

    // Revision 6 and below: manufacturer and type bytes.
    THART_LAddressV5 LAddressV5() const
    {
        return { LAddressBytes[0], LAddressBytes[1], LAddressBytes[2], LAddressBytes[3], LAddressBytes[4] };
    }
    // Revision 7 and above: the expanded device type in bytes 0-1.
    uint16_t ExpandedDeviceTypeID() const { return uint16_t(LAddressBytes[0] << 8 | LAddressBytes[1]); }
    void SetExpandedDeviceTypeID(uint16_t value)
    {
        LAddressBytes[0] = uint8_t(value >> 8);
        LAddressBytes[1] = uint8_t(value);
    }
    uint32_t DeviceID() const
    {
        return uint32_t(LAddressBytes[2]) << 16 | uint32_t(LAddressBytes[3]) << 8 | LAddressBytes[4];
    }
    void SetDeviceID(uint32_t id)
    {
        LAddressBytes[2] = uint8_t(id >> 16);
        LAddressBytes[3] = uint8_t(id >> 8);
        LAddressBytes[4] = uint8_t(id);
    }
    void Clear() { LAddressBytes.fill(0); }
    bool operator==(const THART_Laddress&) const = default;
};

struct THART_ResponsesCode_ErrorStatus {
    uint8_t ResponsesCMD = 0; // response code when not a communication error, else 0
    uint8_t Com_Error = 0;    // the whole first status byte when its bit 7 is set, else 0
    uint8_t Status = 0;       // device status byte
};

// The maker's error and status words behind the two standard status bytes.
struct THART_ERRSTAT {
    uint16_t error = 0;
    uint16_t status = 0;
};

enum THART_FRAMERROR : uint8_t {
    hferr_NONE = 0,
    hferr_NOFRAME = 1,
    hferr_CRC = 2,
    hferr_SYNCH = 3,
    hferr_SADDR = 4,
    hferr_LADDR = 5,
    hferr_CMD = 6,
    hferr_LEN = 7,
    hferr_SLAVEERROR = 8,
};
QString FrameErrorStr(THART_FRAMERROR error);

enum TComError : uint8_t {
    cerr_OK = 0,
    cerr_WRONGCMD = 1,
    cerr_UNKOWNCMD = 2,
    cerr_TIMEDOUT = 3,
    cerr_FRAMEERROR = 4,
    cerr_SLAVEERROR = 5,
};

// The address record the network keeps per device.
struct TDevice {
    bool Enabled = false;
    uint8_t Saddress = 0;
    uint32_t DevID = 0;
    uint16_t DevFactID = 0;
    uint16_t DevTypeID = 0;
    uint8_t DevSWRev = 0;
    int32_t DevHARTType = 5;
};

// Command records.
struct TPASCAL_RdPVSensorInfo {
    bool Received = false; // a command-14 reply was decoded
    uint32_t SerNum = 0;
    QString UnitLimitSpan;
    uint8_t UnitLimitSpanCode = 0;
    float UpperSensorLimit = 0;
    float LowerSensorLimit = 0;
    float Minimumspan = 0;
};

struct TPASCAL_RdPVOutputInfo {
    bool Received = false; // a command-15 reply was decoded
    uint8_t AlarmSelectCode = 0;
    uint8_t TransferFuntionCode = 0;
    QString PVrangeUnit;
    uint8_t PVrangeUnitCode = 0;
    float UpperRangeValue = 0;
    float LowerRangeValue = 0;
    float Damping = 0;
    uint8_t WriteProtectCode = 0;
    uint8_t PrivateLabelCode = 0;
    uint8_t PVAnalogChannelFlags = 0;
};

struct THART_RdWrPVRangeValue {
    uint8_t RangeUnitCode = 0;
    float Upper = 0;
    float Lower = 0;
};

struct THART_RdDynamicVariableClassifications {
    uint8_t PV_VarClass = 0;
    uint8_t SV_VarClass = 0;
    uint8_t TV_VarClass = 0;
    uint8_t QV_VarClass = 0;
};

struct THART_RdDynamicVariableAssigments {
    uint8_t PV_VarCode = 0;
    uint8_t SV_VarCode = 0;
    uint8_t TV_VarCode = 0;
    uint8_t TH_VarCode = 0;
};

struct THART_RdTransmitterVarInfoDelphi {
    uint8_t TransVarCode = 0;
    uint32_t TransSerNum = 0;
    uint8_t TransVarLimitUnits = 0;
    float TransVarUpperLimit = 0;
    float TransVarLowerLimit = 0;
    float TransVarDampingVal = 0;
    float TransVarMinSpanVal = 0;
    uint8_t DeviceVariableClassificationCode = 0;
    uint8_t DeviceVariableFamilyCode = 0;
    uint32_t DeviceVariableAcquisitionPeriod = 0;
    uint8_t DeviceVariableProperties = 0;
};

// Big-endian readers over wire bytes.
uint16_t Swap(const uint8_t* p);
int16_t SwapInt(const uint8_t* p);
uint32_t Swap24(const uint8_t* p);
uint32_t SwapLong(const uint8_t* p);
uint64_t SwapUInt64(const uint8_t* p);
THART_ERRSTAT SwapES(const uint8_t* p);
// A NaN on the wire yields 0 (test it with IsNaNSwapFloat).
float SwapFloat(const uint8_t* p);
bool IsNaNSwapFloat(const uint8_t* p);
bool IsInfiniteSwapFloat(const uint8_t* p);

// The text of a reply's first status byte.
QString GetErrorMessage(uint8_t firstStatusByte);
// The device's answer (response code 7) to a write it takes in no mode: it is write protected.
bool IsWriteProtectedAnswer(const QString& errorText);
// What the user is told of that answer. A password is blamed only when the user
// entered one for the refused write; otherwise the device is said to be write
// protected, as it answered.
QString WriteProtectedRefusalText(bool passwordEntered);
THART_ResponsesCode_ErrorStatus ResponseCodesFromBytes(uint8_t responseByte, uint8_t statusByte);
