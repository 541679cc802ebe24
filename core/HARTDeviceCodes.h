#pragma once
// Manufacturer and device-type codes of the maker's devices, and the default
// guard/access codes of its protected commands. Chosen once for this program;
// the program and the simulator both use these constants (the simulator takes
// only this header, never the protocol code).
#include <cstdint>

namespace hartcodes {

// Manufacturer codes (HART identity byte 1 of command 0).
constexpr uint8_t kMakerManufacturerCode = 0x61;   // shown as "Tessamount"
constexpr uint8_t kPartnerManufacturerCode = 0x62; // shown as "Ferrow"
// The firm that builds the KR510 for the maker; its other devices keep its name.
constexpr uint8_t kKestromManufacturerCode = 0x63;

// Device-type codes. The P350 family has three; the PQ450 and PL350 forms are
// told apart by firmware features and sub-type, not by these codes alone.
constexpr uint8_t kDevTypeP350 = 0xA1;
constexpr uint8_t kDevTypePL350 = 0xA2;
constexpr uint8_t kDevTypePQ450 = 0xA3;
constexpr uint8_t kDevTypeKR610 = 0xB1;
constexpr uint8_t kDevTypeZB710 = 0xC1;

// Older models the name tables know (no node class in this program).
constexpr uint8_t kDevTypeZF610 = 0x10;
constexpr uint8_t kDevTypeZD610 = 0x11;
constexpr uint8_t kDevTypeZA610 = 0x12;
constexpr uint8_t kDevTypeZB610 = 0x13;
constexpr uint8_t kDevTypeRM420 = 0x14;
constexpr uint8_t kDevTypeGV640 = 0x15;
constexpr uint8_t kDevTypeNUA330 = 0x16;
constexpr uint8_t kDevTypeNUB330 = 0x17;
constexpr uint8_t kDevTypeNUC330 = 0x18;
constexpr uint8_t kDevTypeNUD330 = 0x19;
constexpr uint8_t kDevTypeGV840 = 0x1A;
constexpr uint8_t kDevTypeP250 = 0x1B;
constexpr uint8_t kDevTypeJXR715V2 = 0x1C;
constexpr uint8_t kDevTypeJXR715V1 = 0x1D;
constexpr uint8_t kDevTypeFRFS = 0x1E;
constexpr uint8_t kDevTypeHMHN = 0x1F;
constexpr uint8_t kDevTypeLK930 = 0x20;
constexpr uint8_t kDevTypeYRT540 = 0x21;
constexpr uint8_t kDevTypeKR510 = 0x22; // built by Kestrom
constexpr uint8_t kDevTypeDUX840 = 0x23;
constexpr uint8_t kDevTypeZDR710 = 0x24;

constexpr bool IsMakerOrPartner(int manufacturer)
{
    return manufacturer == kMakerManufacturerCode || manufacturer == kPartnerManufacturerCode;
}

// HART 7 command 0 carries a 16-bit expanded device type; ours keep the
// one-byte code in its low byte.
constexpr uint16_t ExpandedDeviceType(uint8_t code)
{
    return code;
}

// Guard codes the maker's devices check before protected commands. The
// program sends these as its setting defaults; the simulator checks them.
constexpr uint16_t kDeviceIdWriteCode = 0x5A3C;     // command 140: write device ID
constexpr uint16_t kFactoryResetCode = 0xC3A5;      // command 191: factory access code
constexpr uint16_t kFeatureFlagsWriteCode = 0x6E1D; // command 206: write one feature digit

// Device password as a delivered device holds it (four decimal digits sent as
// BCD with command 130); 0 means no user password is set.
constexpr uint16_t kDefaultUserPassword = 0;

} // namespace hartcodes
