// The relay box of the model programming windows follows digit 2 of the
// hardware code, read from the older parameter list's item or from a value.
#include "core/HARTDeviceCodes.h"
#include "core/parametercontener.h"
#include "devices/ZorModelPrgRules.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Digit 2 is counted from the left of the four-digit text starting at 0: 1250 gives 5, 10 padded
// to "0010" gives 1. Both models show the box for 1, 3 and 5, and the KR610 also for 7.
TEST(ZorModelPrgRulesHwCode, RelayBoxByDigit2)
{
    const struct {
        double Code;
        // 17 makes the code read as hexadecimal digits, so 0x1A3B gives 3, while 0 reads it as
        // decimal.
        int Attribute;
        int Digit;
        bool P350, KR610;
    } cases[] = {
        { 1210, 0, 1, true, true },   { 1230, 0, 3, true, true },   { 1250, 0, 5, true, true },
        { 1270, 0, 7, false, true },  { 1200, 0, 0, false, false }, { 1220, 0, 2, false, false },
        { 1290, 0, 9, false, false }, { 10, 0, 1, true, true },     // "0010"
        { 0x1A3B, 17, 3, true, true },                              // hexadecimal "1a3b"
        { 0x12C4, 17, 12, false, false },                           // digit "c"
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Code);
        int digit = -1;
        ASSERT_TRUE(ZorHwCodeRelayDigit(c.Code, c.Attribute, digit));
        EXPECT_EQ(digit, c.Digit);
        // Starts as the opposite of the expected result, so a call that reports success without
        // writing the flag fails the next check.
        bool visible = !c.P350;
        ASSERT_TRUE(ZorRelayBoxVisibleByHwCode(ZorOwnModel(hartcodes::kDevTypeP350), c.Code, c.Attribute, visible));
        EXPECT_EQ(visible, c.P350);
        ASSERT_TRUE(ZorRelayBoxVisibleByHwCode(ZorOwnModel(hartcodes::kDevTypeKR610), c.Code, c.Attribute, visible));
        EXPECT_EQ(visible, c.KR610);

        // The same code held in a parameter item must lead to the same answer. The cast to float
        // loses nothing, since these codes are whole numbers far below 2^24.
        TParameterItems items;
        TParameterItem* item = items.Add();
        item->SetAttrib(uint8_t(c.Attribute));
        ASSERT_TRUE(item->SetValue(float(c.Code)));
        visible = !c.KR610;
        ASSERT_TRUE(ZorRelayBoxVisibleByHwCode(ZorOwnModel(hartcodes::kDevTypeKR610), item, visible));
        EXPECT_EQ(visible, c.KR610);
    }
}

TEST(ZorModelPrgRulesHwCode, UnreadableCodeLeavesTheBox)
{
    // A missing item, a NaN and a number too large for a code each return false, and the flag
    // keeps the value it had before.
    bool visible = true;
    EXPECT_FALSE(ZorRelayBoxVisibleByHwCode(ZorOwnModel(hartcodes::kDevTypeP350), nullptr, visible));
    EXPECT_FALSE(ZorRelayBoxVisibleByHwCode(ZorOwnModel(hartcodes::kDevTypeP350), std::nan(""), 0, visible));
    EXPECT_FALSE(ZorRelayBoxVisibleByHwCode(ZorOwnModel(hartcodes::kDevTypeP350), 1e12, 0, visible));
    EXPECT_TRUE(visible);
}

} // namespace
