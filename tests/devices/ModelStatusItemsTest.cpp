// The model status windows' bit texts and colours, the labels of the
// device-specific command-48 bytes, and that each error bit has one name in
// the status window and in the measurement block.
#include "devices/ZorModelMBlockTexts.h"
#include "devices/ZorModelStatusItems.h"

#include <QRegularExpression>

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
    EXPECT_STREQ(t.Error[7].Text, "EEPROM was uninitialized, Factory defaulted");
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
        EXPECT_EQ(bytes[1][bit], QString::fromLatin1(t.Error[size_t(bit)].Text)) << bit;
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

TEST(ModelAStatusBytes, InitializedIsSpelledOneWay)
{
    QStringList texts;
    for (const QStringList& b : ZorModelAStatusByteLabels())
        texts += b;
    for (TModel m : { TModel::P350, TModel::KR610 })
        for (size_t bit = 0; bit < 16; ++bit) {
            texts << QString::fromLatin1(ZorModelStatusItems(m).Error[bit].Text);
            texts << zormblock::StatusText(uint16_t(1u << bit), m);
        }
    const QRegularExpression word(QStringLiteral("\\b\\w*it\\w*ali[sz]ed\\b"));
    int found = 0;
    for (const QString& text : texts) {
        for (const QRegularExpressionMatch& m : word.globalMatch(text)) {
            EXPECT_EQ(m.captured(), QStringLiteral("uninitialized")) << text.toStdString();
            ++found;
        }
    }
    EXPECT_GE(found, 5);
}

} // namespace
