// What the status and measurement windows show, decided without a display:
// bit rows and colours, roll-out buttons, captions, the command-48 frame's
// bytes, the polling LED and the error-mode refresh rule.
#include "windows/GenMeasWinRules.h"
#include "windows/H7DevAStatusErrorItems.h"
#include "windows/ZorGenStatusAndErrorItems.h"

#include <gtest/gtest.h>

namespace {

using namespace TColors;

// One word, the table it is read with and the row expected for one of its bits. The bit number
// doubles as the index of the row, so row 0 stands for the least significant bit.
struct RowCase {
    uint16_t word;
    bool errorList;
    int bit;
    const char* text;
    bool checked;
    TColor fill;
};

class MakersGenericRows : public ::testing::TestWithParam<RowCase> {};

TEST_P(MakersGenericRows, BitGivesCheckAndColour)
{
    const RowCase c = GetParam();
    const TStatusErrorItemTable& t = ZorGenStatusErrorItems();
    // The same word means different things in the two tables: errorList picks the texts and
    // colours, while the context comes from the table set in both cases.
    const TStatusRows rows = StatusRows(t.Context, c.errorList ? t.Error : t.Status, c.word);
    const TStatusRow& row = rows[size_t(c.bit)];
    EXPECT_EQ(row.Text, QString::fromLatin1(c.text));
    EXPECT_EQ(row.Checked, c.checked);
    EXPECT_EQ(row.Fill, c.fill);
    int checked = 0;
    for (const TStatusRow& r : rows)
        checked += r.Checked ? 1 : 0;
    // The number of checked rows must equal the number of set bits, so a row checked by mistake
    // elsewhere fails too. 0x8001 has two bits set: row 1 stays clear, yet two other rows must be
    // checked.
    EXPECT_EQ(checked, __builtin_popcount(c.word));
}

// The error cases cover both ends of each byte: bits 0 and 7 in red, bits 8 and 15 in yellow. Set
// status bits are lime, and a clear bit gives clNone in either table. Texts are compared exactly,
// double spaces included.
INSTANTIATE_TEST_SUITE_P(
    Words, MakersGenericRows,
    ::testing::Values(RowCase { 0x0001, true, 0, "No Input signal", true, clRed },
                      RowCase { 0x0080, true, 7, "AC COM.  Error", true, clRed },
                      RowCase { 0x0100, true, 8, "Signal in F.D.B", true, clYellow },
                      RowCase { 0x8000, true, 15, "Sensor Cal. Error", true, clYellow },
                      RowCase { 0x8001, true, 1, "EEPROM COM. Error", false, clNone },
                      RowCase { 0x0020, false, 5, "Simulation", true, clLime },
                      RowCase { 0x0800, false, 11, "HART Burst", true, clLime },
                      RowCase { 0x0400, false, 10, "SAP Present/Display present", true, clLime },
                      RowCase { 0x0000, false, 14, "Meas Valid", false, clNone }));

TEST(StatusRollOut, ButtonColourFollowsCollapseAndBits)
{
    // The alarm colour needs both conditions: the roll-out is collapsed and a bit is set. When it
    // is open, the button stays in the face colour even with 0x0008 set.
    EXPECT_EQ(RollOutButtonColor(true, 0x0008, clRed), clRed);
    EXPECT_EQ(RollOutButtonColor(true, 0x0000, clRed), clBtnFace);
    EXPECT_EQ(RollOutButtonColor(false, 0x0008, clRed), clBtnFace);
}

TEST(StatusCaption, NodeIdentityIdsOrNothing)
{
    // With the flag true the caption shows the node and the three identity numbers in hex, and the
    // 1 does not appear. With it false the two ids are shown instead.
    TStatusCaptionSource node { true, 3, 1, 0x61, 0xA1, 0x201003 };
    EXPECT_EQ(DeviceStatusCaption(node), QStringLiteral("Device Status... ( Node [03] - [61.A1.201003] )"));
    TStatusCaptionSource ids { false, 4, 12 };
    EXPECT_EQ(DeviceStatusCaption(ids), QStringLiteral("Device Status... ( Node [04] [12] )"));
    // Here -1 marks an id as not set, and one such id is enough to leave the whole caption empty.
    EXPECT_TRUE(DeviceStatusCaption({ false, -1, 12 }).isEmpty());
    EXPECT_TRUE(DeviceStatusCaption({ false, 4, -1 }).isEmpty());
}

TEST(H7Frame, RollOutsCoverEveryCommand48ByteOnce)
{
    const std::vector<TH7RollOutItem> items = H7GenericRollOuts();
    ASSERT_EQ(items.size(), 8u + 17u);
    // Counts how many roll-outs point at each byte 0 to 24. A byte shown twice gives 2 and a
    // forgotten one gives 0, and both fail below.
    std::vector<int> seen(25, 0);
    for (const TH7RollOutItem& item : items) {
        ASSERT_GE(item.ByteIndex, 0);
        ASSERT_LT(item.ByteIndex, 25);
        ++seen[size_t(item.ByteIndex)];
        // Before any labelling, device-specific bytes are disabled, and so is byte 7.
        EXPECT_EQ(item.Enabled, !item.DeviceSpecific && item.ByteIndex != 7) << item.Caption.toStdString();
        if (!item.Bits.isEmpty()) {
            EXPECT_EQ(item.Bits.size(), 8);
        }
    }
    for (int b = 0; b < 25; ++b)
        EXPECT_EQ(seen[size_t(b)], 1) << b;
    // Items stand in display order, not byte order: the fifth item shows byte 8, while the last
    // one shows byte 24.
    EXPECT_EQ(items[4].Caption, QStringLiteral("Standardized Status 0:"));
    EXPECT_EQ(items[4].ByteIndex, 8);
    EXPECT_EQ(items[4].Bits[5], QStringLiteral("Enviromental Conditions Out of Range"));
    EXPECT_EQ(items.back().Caption, QStringLiteral("Status 16:"));
    EXPECT_EQ(items.back().ByteIndex, 24);
}

TEST(H7Frame, LabellingEnablesOnlyDeviceSpecificBytesZeroToFive)
{
    std::vector<TH7RollOutItem> items = H7GenericRollOuts();
    std::array<QStringList, 6> labels;
    // Labels are given for byte 2 alone. The other five lists stay empty, yet bytes 0 to 5 must
    // all become enabled: the byte index decides, not whether labels exist.
    labels[2] = QStringList { QStringLiteral("a"), QStringLiteral("b") };
    H7LabelDeviceSpecificBytes(items, labels);
    for (const TH7RollOutItem& item : items) {
        if (!item.DeviceSpecific)
            continue;
        EXPECT_EQ(item.Enabled, item.ByteIndex <= 5) << item.Caption.toStdString();
        if (item.ByteIndex == 2) {
            EXPECT_EQ(item.Bits, labels[2]);
        }
    }
}

TEST(H7Frame, ByteViewShowsHexOnlyForBytesInUseAndBitsAlways)
{
    TAdditionalDevStatusAndErrorHV7 holder;
    // Each byte carries its own index in its value, so byte 5 reads A5 and a mixed-up index would
    // show.
    for (int b = 0; b < 25; ++b)
        holder.SetValue(b, uint8_t(0xA0 + b));
    // Six bytes in use means indexes 0 to 5; byte 8 holds a value but lies beyond them.
    holder.SetUsedByteNum(6);

    const TH7ByteView used = H7ByteView(&holder, 5);
    EXPECT_TRUE(used.TextEnabled);
    EXPECT_EQ(used.Hex, QStringLiteral("A5"));
    const TH7ByteView unused = H7ByteView(&holder, 8); // 0xA8 = 1010 1000
    EXPECT_FALSE(unused.TextEnabled);
    EXPECT_EQ(unused.Hex, QStringLiteral("-"));
    // Element 0 is the least significant bit, so 0xA8 sets elements 3, 5 and 7, the reverse of the
    // written binary order.
    const std::array<bool, 8> bits { false, false, false, true, false, true, false, true };
    EXPECT_EQ(unused.Bits, bits);

    // Two ways to have no byte: no holder at all, and index 25, one past the last. The casts give
    // both list elements the same type, which the braced list needs.
    for (const TBaseStatusAndErrorHolder* h : { static_cast<const TBaseStatusAndErrorHolder*>(nullptr),
                                                static_cast<const TBaseStatusAndErrorHolder*>(&holder) }) {
        const TH7ByteView none = H7ByteView(h, h ? 25 : 0);
        EXPECT_FALSE(none.TextEnabled);
        EXPECT_EQ(none.Hex, QStringLiteral("-"));
        EXPECT_EQ(none.Bits, (std::array<bool, 8> {}));
    }
}

TEST(MeasWindowRules, CaptionAndIdentityTexts)
{
    TMeasIdentity id { 2, 0x61, 0xA1, 0x201000, QStringLiteral("P350"), QString() };
    EXPECT_EQ(MeasWindowCaption(id), QStringLiteral("Node [02] - [61.A1.201000] P350"));
    // The stand-alone texts are padded hex, six digits for the device ID and four for factory or
    // type, whereas the caption above shows 0x61 as just 61.
    EXPECT_EQ(MeasDeviceIDText(0x1F), QStringLiteral("00001F"));
    EXPECT_EQ(MeasFactoryOrTypeText(0x61), QStringLiteral("0061"));
}

TEST(MeasWindowRules, PollingLedByState)
{
    // State 4 lies between lit states but is dark, as are values outside the range such as -1 and
    // 12.
    const struct {
        int state;
        bool lit;
        TColor color;
    } cases[] = { { 1, true, clYellow }, { 2, true, clGreen }, { 3, true, clLime }, { 5, true, clRed },
                  { 6, true, clRed },    { 4, false, clBtnFace }, { 7, false, clBtnFace }, { 0, false, clBtnFace },
                  { -1, false, clBtnFace }, { 12, false, clBtnFace } };
    for (const auto& c : cases) {
        const TPollingLed led = PollingLedFor(c.state);
        EXPECT_EQ(led.Lit, c.lit) << c.state;
        EXPECT_EQ(led.Color, c.color) << c.state;
    }
}

TEST(MeasWindowRules, ErrorModeRefreshesOnlyOnAChange)
{
    TMeasErrorState s;
    // Each setter returns whether something changed, which is the signal to refresh. The mode
    // starts off, so switching it off again reports nothing.
    EXPECT_FALSE(s.SetModeOn(false));
    EXPECT_TRUE(s.SetModeOn(true));
    EXPECT_FALSE(s.SetModeOn(true));
    EXPECT_TRUE(s.SetMessage(QStringLiteral("NOFRAME")));
    EXPECT_FALSE(s.SetMessage(QStringLiteral("NOFRAME")));
    EXPECT_FALSE(s.SetModeAndMessage(true, QStringLiteral("NOFRAME")));
    // A change in either part is enough: first the message alone differs, then the mode alone.
    EXPECT_TRUE(s.SetModeAndMessage(true, QStringLiteral("CRC")));
    EXPECT_TRUE(s.SetModeAndMessage(false, QStringLiteral("CRC")));
    EXPECT_FALSE(s.ModeOn());
}

} // namespace
