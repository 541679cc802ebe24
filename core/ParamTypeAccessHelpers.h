#pragma once
// Value types of the parameter model, the item class that holds each, and the
// user's security word of an access level.
#include <cstdint>

enum TParamValueType { pvt_Float, pvt_Integer, pvt_Byte, pvt_String };

enum TRParamType {
    ptype_Float,
    ptype_Integer,
    ptype_Byte,
    ptype_String,
    ptype_Segmented,
    ptype_Segmented_DC_BA,
    ptype_Segmented_D_C_BA,
};

enum TUserTypeAccessLevel { uALev_NUser, uALev_SUser, uALev_CalUser, uALev_ServiceUser, uALev_Special };

// The logical parameter item classes; the item collection maps each to its factory.
enum class TParamItemClass { TBaseParamItem, TFloatParamItem, TIntegerParamItem, TByteParamItem, TStringParamItem };

TParamItemClass GetParamItemClassByValueType(int aValueType);
TParamItemClass GetParamItemClassByRealType(int aRealType);

// Security word bits: pairs of visible/editable bits per user level, then the
// write and read access bits.
namespace securityword {
constexpr uint16_t kNUserBits = 0x0003;
constexpr uint16_t kSUserBits = 0x000C;
constexpr uint16_t kCalUserBits = 0x0030;
constexpr uint16_t kServiceUserBits = 0x00C0;
constexpr uint16_t kWriteAccess = 0x4000;
constexpr uint16_t kReadAccess = 0x8000;
} // namespace securityword

// C003, C00C, C030, C0C0 for the four user levels; 0 for uALev_Special and any other value.
uint16_t UserTypeAccessLevelToSecurityLevel(int aAccessLevel);
