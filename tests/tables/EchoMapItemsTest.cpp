#include "tables/EchoMapsItems.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

struct EchoMapUpdateCase {
    const char* name;
    std::function<bool(TEchoMapItems&)> op;
    const char* distStr;
    uint8_t distCode;
    const char* amplStr;
    uint8_t amplCode;
};

TEST(EchoMapItemsTest, UpdateFormsSetValuesAndUnitsButKeepTheRawValue)
{
    const QString m = QStringLiteral("m");
    const QString dB = QStringLiteral("dB");
    const EchoMapUpdateCase cases[] = {
        { "given", [&](auto& map) { return map.UpdateItem(1, 2.5, m, uint8_t(45), -3.0, dB, uint8_t(246)); }, "m", 45, "dB", 246 },
        { "codes", [&](auto& map) { return map.UpdateItem(1, 2.5, uint8_t(45), -3.0, uint8_t(246)); }, "", 45, "", 246 },
        { "texts", [&](auto& map) { return map.UpdateItem(1, 2.5, m, -3.0, dB); }, "m", 0, "dB", 0 },
        { "column units", [&](auto& map) { return map.UpdateItem(1, 2.5, -3.0); }, "ft", 44, "dB", 244 },
    };
    for (const EchoMapUpdateCase& c : cases) {
        SCOPED_TRACE(c.name);
        TEchoMapItems map;
        map.SetDistAndAmplUnit(QStringLiteral("ft"), 44, QStringLiteral("dB"), 244);
        map.AddNewItem(uint16_t(7), 1.0, 1.0);
        map.AddNewItem(uint16_t(9), 1.0, 1.0);
        map.GetItem(1)->SetValueOkValidProp(false);
        int changes = 0;
        map.OnItemChanged = [&](TObject*, TEchoMapItem*) { ++changes; };
        ASSERT_TRUE(c.op(map));
        const TEchoMapItem* s = map.GetItem(1);
        EXPECT_EQ(s->DistValue(), 2.5);
        EXPECT_EQ(s->AmplValue(), -3.0);
        EXPECT_EQ(s->DistUnitStr(), QString::fromLatin1(c.distStr));
        EXPECT_EQ(s->DistUnitCode(), c.distCode);
        EXPECT_EQ(s->AmplUnitStr(), QString::fromLatin1(c.amplStr));
        EXPECT_EQ(s->AmplUnitCode(), c.amplCode);
        EXPECT_EQ(s->ADValue(), 9);
        EXPECT_TRUE(s->ValueOkValid());
        EXPECT_EQ(changes, 1); // one bracket on the sample, one notice
        // A missing index changes nothing.
        EXPECT_FALSE(map.UpdateItem(2, 2.5, uint8_t(45), -3.0, uint8_t(246)));
        EXPECT_FALSE(map.UpdateItem(-1, 2.5, m, -3.0, dB));
    }
}

TEST(EchoMapItemsTest, OneArgumentUnitFormsSetOnlyTheirPart)
{
    TEchoMapItems map;
    map.AddNewItem(1.0, uint8_t(0), 2.0, uint8_t(0));
    map.SetDistValueUnit(QStringLiteral("m"));
    map.SetAmplValueUnit(uint8_t(246));
    EXPECT_EQ(map.DistUnitStr(), QStringLiteral("m"));
    EXPECT_EQ(map.DistUnitCode(), 0);
    EXPECT_EQ(map.AmplUnitStr(), QString());
    EXPECT_EQ(map.AmplUnitCode(), 246);
    map.SetDistValueUnit(uint8_t(45));
    map.SetAmplValueUnit(QStringLiteral("mV"));
    EXPECT_EQ(map.GetItem(0)->DistUnitStr(), QStringLiteral("m"));
    EXPECT_EQ(map.GetItem(0)->DistUnitCode(), 45);
    EXPECT_EQ(map.GetItem(0)->AmplUnitStr(), QStringLiteral("mV"));
    EXPECT_EQ(map.GetItem(0)->AmplUnitCode(), 246);
}

TEST(EchoMapItemsTest, MinAndMaxScanKeepsTheFirstOfEqualSamples)
{
    TEchoMapItems map;
    EXPECT_EQ(map.GetMaxItemBy(tEMIF_ByADInc), nullptr);
    for (uint16_t raw : { 5, 9, 9, 3 })
        map.AddNewItem(raw, double(raw), -double(raw));
    EXPECT_EQ(map.GetMaxItemBy(tEMIF_ByADInc), map.GetItem(1));
    EXPECT_EQ(map.GetMinItemBy(tEMIF_ByDist), map.GetItem(3));
    EXPECT_EQ(map.GetMinItemBy(tEMIF_ByAmpl), map.GetItem(1));
}

} // namespace
