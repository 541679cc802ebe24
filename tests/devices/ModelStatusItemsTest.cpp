// The model status windows' bit texts and colours, the labels of the
// device-specific command-48 bytes, and how the status window and the
// measurement block name each error bit.
#include "devices/ZorModelMBlockTexts.h"
#include "devices/ZorModelStatusItems.h"

#include <gtest/gtest.h>

namespace {

using zormblock::TModel;

constexpr uint32_t kRed = 0x0000FF, kLime = 0x00FF00, kYellow = 0x00FFFF;

class ModelStatusItems : public ::testing::TestWithParam<TModel> {};

TEST_P(ModelStatusItems, ErrorColoursAndTexts)
{
    const TModelStatusTable& t = ZorModelStatusItems(GetParam());
    const uint32_t colours[16] = { kRed,    kRed,    kRed,    kRed,    kRed,    kRed, kRed,    kYellow,
                                   kYellow, kYellow, kYellow, kYellow, kYellow, kRed, kYellow, kRed };
    for (size_t bit = 0; bit < 16; ++bit) {
        EXPECT_EQ(t.Error[bit].Color, colours[bit]) << bit;
        EXPECT_EQ(t.Status[bit].Color, kLime) << bit;
    }
    // The edge case of an error word 0x2080: bit 13 red, bit 7 yellow.
    EXPECT_STREQ(t.Error[13].Text, "Relay state update error");
    EXPECT_STREQ(t.Status[11].Text, "Diag");
    EXPECT_STREQ(t.Status[12].Text, "HOLD");
}

TEST_P(ModelStatusItems, ErrorBitNineAndTheMeasurementBlockAgree)
{
    const TModelStatusTable& t = ZorModelStatusItems(GetParam());
    EXPECT_TRUE(zormblock::StatusText(0x0200, GetParam()).endsWith(QString::fromLatin1(t.Error[9].Text)));
    EXPECT_TRUE(zormblock::StatusText(0x0080, GetParam()).endsWith(QStringLiteral("EEPROM was uninitialized, Factory defaulted")));
}

INSTANTIATE_TEST_SUITE_P(Models, ModelStatusItems, ::testing::Values(TModel::P350, TModel::KR610));

TEST(ModelAStatusBytes, DeviceSpecificBytesFollowTheWordsTheyCarry)
{
    const std::array<QStringList, 6> bytes = ZorModelAStatusByteLabels();
    const TModelStatusTable& t = ZorModelStatusItems(TModel::P350);
    // Byte 0 is the error word's high byte, byte 1 its low byte, byte 3 the status word's low byte.
    for (int bit = 0; bit < 8; ++bit) {
        if (bit != 7) { // error bit 7 is spelled differently in each place (below)
            EXPECT_EQ(bytes[1][bit], QString::fromLatin1(t.Error[size_t(bit)].Text)) << bit;
        }
        EXPECT_EQ(bytes[3][bit], QString::fromLatin1(t.Status[size_t(bit)].Text)) << bit;
    }
    EXPECT_EQ(bytes[0][1], QStringLiteral("Echo in near blocking range"));
    EXPECT_EQ(bytes[0][3], QStringLiteral("Temp. sensor error"));
    EXPECT_EQ(bytes[2][0], QStringLiteral("User Locked"));
    EXPECT_EQ(bytes[2][3], QStringLiteral("-"));
    EXPECT_TRUE(bytes[4].isEmpty());
    ASSERT_EQ(bytes[5].size(), 3);
    EXPECT_EQ(bytes[5][2], QStringLiteral("Level lost\t"));
}

// Error bit 7 ("EEPROM ... Factory defaulted") keeps the text each place is
// given: the two status windows, the additional-status byte and the
// measurement block each spell it their own way.
TEST(ModelStatusTexts, ErrorBitSevenKeepsEachPlacesOwnText)
{
    const std::array<QStringList, 6> bytes = ZorModelAStatusByteLabels();
    const struct {
        const char* place;
        QString text;
        const char* expected;
    } cases[] = {
        { "P350 status window", QString::fromLatin1(ZorModelStatusItems(TModel::P350).Error[7].Text),
          "EEProm was initalized, Factory defaulted" },
        { "KR610 status window", QString::fromLatin1(ZorModelStatusItems(TModel::KR610).Error[7].Text),
          "EEProm was initialized, Factory defaulted" },
        { "additional status byte 1", bytes[1].value(7), "EEProm was unitialized, Factory defaulted" },
        { "P350 measurement block", zormblock::StatusText(0x0080, TModel::P350),
          "Err18 -> EEPROM was uninitialized, Factory defaulted" },
        { "KR610 measurement block", zormblock::StatusText(0x0080, TModel::KR610),
          "Err18 -> EEPROM was uninitialized, Factory defaulted" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.text, QString::fromLatin1(c.expected)) << c.place;
}

} // namespace
