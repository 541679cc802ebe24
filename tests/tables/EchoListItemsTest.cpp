#include "tables/EchoListItems.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// Four echoes with NoIndex 1 to 4 in a list whose columns are "ft"/44 and "dB"/244.
struct EchoListFixture : ::testing::Test {
    void SetUp() override
    {
        list.SetDistAndAmplUnit(QStringLiteral("ft"), 44, QStringLiteral("dB"), 244);
        for (int i = 0; i < 4; ++i)
            ASSERT_TRUE(list.AddNewItem(1.0 + i, 10.0 + i, QStringLiteral("old")));
    }
    TEchoListItems list;
};

struct EchoFormCase {
    const char* name;
    std::function<TEchoListItem*(TEchoListItems&)> op;
    int count;    // echoes afterwards
    int index;    // where the echo stands afterwards
    int noIndex;
    int indexSPeak;
    const char* distStr;
    uint8_t distCode;
    const char* amplStr;
    uint8_t amplCode;
};

TEchoListItem* Updated(TEchoListItems& l, bool ok, int index)
{
    return ok ? l.GetItem(index) : nullptr;
}

TEST_F(EchoListFixture, AddInsertAndUpdateFormsFillTheEcho)
{
    const QString m = QStringLiteral("m");
    const QString dB = QStringLiteral("dB");
    const QString ok = QStringLiteral("ok");
    const EchoFormCase cases[] = {
        // Adds: NoIndex is the count before plus 1; the short form also takes it as the peak index.
        { "add, column units", [&](auto& l) { return l.AddNewItem(1.5, 20.0, ok); }, 5, 4, 5, 5, "ft", 44, "dB", 244 },
        { "add, codes", [&](auto& l) { return l.AddNewItem(2, 1.5, uint8_t(45), 20.0, uint8_t(246), ok); }, 5, 4, 5, 2, "", 45, "", 246 },
        { "add, texts", [&](auto& l) { return l.AddNewItem(2, 1.5, m, 20.0, dB, ok); }, 5, 4, 5, 2, "m", 0, "dB", 0 },
        { "add, given", [&](auto& l) { return l.AddNewItem(2, 1.5, m, uint8_t(45), 20.0, dB, uint8_t(246), ok); }, 5, 4, 5, 2, "m", 45, "dB", 246 },
        { "add, core", [&](auto& l) { return l.AddNewItem(7, 2, 1.5, m, uint8_t(45), 20.0, dB, uint8_t(246), ok); }, 5, 4, 7, 2, "m", 45, "dB", 246 },
        // Inserts: the short form passes the count before as the peak index.
        { "insert, column units", [&](auto& l) { return l.InsertNewItem(1, 1.5, 20.0, ok); }, 5, 1, 5, 4, "ft", 44, "dB", 244 },
        { "insert, codes", [&](auto& l) { return l.InsertNewItem(1, 2, 1.5, uint8_t(45), 20.0, uint8_t(246), ok); }, 5, 1, 5, 2, "", 45, "", 246 },
        { "insert, texts", [&](auto& l) { return l.InsertNewItem(1, 2, 1.5, m, 20.0, dB, ok); }, 5, 1, 5, 2, "m", 0, "dB", 0 },
        { "insert, given", [&](auto& l) { return l.InsertNewItem(1, 2, 1.5, m, uint8_t(45), 20.0, dB, uint8_t(246), ok); }, 5, 1, 5, 2, "m", 45, "dB", 246 },
        { "insert, core", [&](auto& l) { return l.InsertNewItem(1, 9, 2, 1.5, m, uint8_t(45), 20.0, dB, uint8_t(246), ok); }, 5, 1, 9, 2, "m", 45, "dB", 246 },
        // Updates keep NoIndex (2) unless the core form gives one; the peak index 1 is the echo's own place.
        { "update, column units", [&](auto& l) { return Updated(l, l.UpdateItem(1, 1, 1.5, 20.0, ok), 1); }, 4, 1, 2, 1, "ft", 44, "dB", 244 },
        { "update, codes", [&](auto& l) { return Updated(l, l.UpdateItem(1, 1, 1.5, uint8_t(45), 20.0, uint8_t(246), ok), 1); }, 4, 1, 2, 1, "", 45, "", 246 },
        { "update, texts", [&](auto& l) { return Updated(l, l.UpdateItem(1, 1, 1.5, m, 20.0, dB, ok), 1); }, 4, 1, 2, 1, "m", 0, "dB", 0 },
        { "update, given", [&](auto& l) { return Updated(l, l.UpdateItem(1, 1, 1.5, m, uint8_t(45), 20.0, dB, uint8_t(246), ok), 1); }, 4, 1, 2, 1, "m", 45, "dB", 246 },
        { "update, core", [&](auto& l) { return Updated(l, l.UpdateItem(1, 8, 1, 1.5, m, uint8_t(45), 20.0, dB, uint8_t(246), ok), 1); }, 4, 1, 8, 1, "m", 45, "dB", 246 },
    };
    for (const EchoFormCase& c : cases) {
        SCOPED_TRACE(c.name);
        TEchoListItems l;
        l.Assign(&list);
        l.GetItem(1)->SetValueOkValid(false);
        TEchoListItem* echo = c.op(l);
        ASSERT_TRUE(echo);
        EXPECT_EQ(l.Count(), c.count);
        EXPECT_EQ(echo->Index(), c.index);
        EXPECT_EQ(echo->NoIndex(), c.noIndex);
        EXPECT_EQ(echo->IndexSPeak(), c.indexSPeak);
        EXPECT_EQ(echo->DistValue(), 1.5);
        EXPECT_EQ(echo->AmplValue(), 20.0);
        EXPECT_EQ(echo->DistUnitStr(), QString::fromLatin1(c.distStr));
        EXPECT_EQ(echo->DistUnitCode(), c.distCode);
        EXPECT_EQ(echo->AmplUnitStr(), QString::fromLatin1(c.amplStr));
        EXPECT_EQ(echo->AmplUnitCode(), c.amplCode);
        EXPECT_EQ(echo->Status(), ok);
        EXPECT_TRUE(echo->ValueOkValid());
    }
}

TEST_F(EchoListFixture, UpdateMovesTheEchoToItsPeakIndexAndFailsForAMissingOne)
{
    TEchoListItem* first = list.GetItem(0);
    ASSERT_TRUE(list.UpdateItem(0, 3, 5.0, uint8_t(45), 30.0, uint8_t(244), QStringLiteral("moved")));
    EXPECT_EQ(first->Index(), 3);
    EXPECT_TRUE(first->IsSelectedPeak());
    EXPECT_EQ(list.SelectedPeakNoIndex(), 1);
    // An out-of-range peak index leaves the echo where it is.
    ASSERT_TRUE(list.UpdateItem(3, 9, 5.0, QStringLiteral("m"), 30.0, QStringLiteral("dB"), QStringLiteral("x")));
    EXPECT_EQ(first->Index(), 3);
    EXPECT_FALSE(list.UpdateItem(4, 0, 1.0, uint8_t(45), 2.0, uint8_t(244), QString()));
    EXPECT_FALSE(list.UpdateItem(-1, 0, 1.0, QStringLiteral("m"), 2.0, QStringLiteral("dB"), QString()));
}

TEST_F(EchoListFixture, AddGivesNilOnAFullTableButInsertDoesNot)
{
    list.SetTableMaxSize(4);
    EXPECT_EQ(list.AddNewItem(0, 1.0, uint8_t(45), 2.0, uint8_t(244), QString()), nullptr);
    EXPECT_EQ(list.AddNewItem(0, 1.0, QStringLiteral("m"), 2.0, QStringLiteral("dB"), QString()), nullptr);
    EXPECT_TRUE(list.InsertNewItem(0, 0, 1.0, uint8_t(45), 2.0, uint8_t(244), QString()));
    EXPECT_EQ(list.Count(), 5);
}

TEST(EchoListTest, SelectedPeakFollowsTheOwnIndex)
{
    struct Case {
        int index;
        int indexSPeak;
        bool selected;
    };
    const Case cases[] = { { 2, 2, true }, { 3, 2, false }, { 2, -1, false }, { 0, 0, true } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index * 10 + c.indexSPeak);
        TEchoListItems l;
        for (int i = 0; i < 4; ++i)
            l.AddNewItem(-1, 1.0, uint8_t(45), 2.0, uint8_t(244), QString());
        l.GetItem(c.index)->SetIndexSPeak(c.indexSPeak);
        EXPECT_EQ(l.GetItem(c.index)->IsSelectedPeak(), c.selected);
        EXPECT_EQ(l.SelectedPeakIndex(), c.selected ? c.index : -1);
        // Clearing a selection that is not there leaves the peak index alone.
        l.GetItem(c.index)->SetSelectedPeak(false);
        EXPECT_EQ(l.GetItem(c.index)->IndexSPeak(), c.selected ? -1 : c.indexSPeak);
    }
}

} // namespace
