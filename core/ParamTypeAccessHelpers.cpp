/*
 * Maps value types and real types to the item class that holds them, and an access level to its
 * security word. These are plain switches without state, and an unknown number gives the base item
 * class or 0.
 */
#include "core/ParamTypeAccessHelpers.h"

TParamItemClass GetParamItemClassByValueType(int aValueType)
{
    switch (aValueType) {
    case pvt_Float:
        return TParamItemClass::TFloatParamItem;
    case pvt_Integer:
        return TParamItemClass::TIntegerParamItem;
    case pvt_Byte:
        return TParamItemClass::TByteParamItem;
    case pvt_String:
        return TParamItemClass::TStringParamItem;
    default:
        return TParamItemClass::TBaseParamItem;
    }
}

TParamItemClass GetParamItemClassByRealType(int aRealType)
{
    switch (aRealType) {
    case ptype_Float:
        return TParamItemClass::TFloatParamItem;
    case ptype_Integer:
        return TParamItemClass::TIntegerParamItem;
    case ptype_Byte:
    case ptype_Segmented:
    case ptype_Segmented_DC_BA:
    case ptype_Segmented_D_C_BA:
        return TParamItemClass::TByteParamItem;
    case ptype_String:
        return TParamItemClass::TStringParamItem;
    default:
        return TParamItemClass::TBaseParamItem;
    }
}

uint16_t UserTypeAccessLevelToSecurityLevel(int aAccessLevel)
{
    using namespace securityword;
    // Both access bits go into each level's word, so levels differ in their user bits alone:
    // uALev_SUser gives 0x8000 | 0x4000 | 0x000C = 0xC00C.
    const uint16_t access = kReadAccess | kWriteAccess;
    switch (aAccessLevel) {
    case uALev_NUser:
        return access | kNUserBits;
    case uALev_SUser:
        return access | kSUserBits;
    case uALev_CalUser:
        return access | kCalUserBits;
    case uALev_ServiceUser:
        return access | kServiceUserBits;
    // SetActualUserTypeAccessLevel skips this call for uALev_Special.
    default:
        return 0;
    }
}
