// The rows of the first-generation table's list: their texts, which rows
// count as filled, renumbering and how the rows follow the table.
#include "files/VMTListRowsModel.h"

#include <gtest/gtest.h>

namespace {

class VMTListRows : public ::testing::Test {
protected:
    // The three points, (1, 10), (2, 20) and (3, 30), stand in the table before it is attached, so
    // attaching must take up rows that are already there. The callback is set last, so changes
    // does not count the attaching.
    void SetUp() override
    {
        table.SetInputAndOutputDimUnit(QStringLiteral("m"), 45, QStringLiteral("m3"), 43);
        for (int i = 1; i <= 3; ++i)
            table.AddNewItem(float(i), float(i * 10), QString());
        rows.SetHolder(&table);
        rows.OnRowsChanged = [this] { ++changes; };
    }
    QStringList Row(int r) const
    {
        QStringList out;
        for (int c = 0; c < TVMTListRowsModel::colCount; ++c)
            out << rows.CellText(r, c);
        return out;
    }
    // Members are destroyed in reverse order, so the model goes before the table it is attached
    // to.
    TVMTHolder table;
    TVMTListRowsModel rows;
    int changes = 0;
};

TEST_F(VMTListRows, ValidAndEmptiedPoints)
{
    ASSERT_EQ(rows.rowCount(), 3);
    EXPECT_EQ(Row(1), (QStringList { "02", "2.000", "m", "20.000", "m3", "" }));
    table.Items(1)->SetStatus(QStringLiteral("ok"));
    EXPECT_EQ(rows.CellText(1, TVMTListRowsModel::colStatus), QStringLiteral("ok"));
    // An emptied point keeps its row and number; its values, units and status text all vanish from
    // the cells, although the status "ok" was set just before.
    table.Items(1)->SetValueOkValid(false);
    EXPECT_EQ(Row(1), (QStringList { "02", "", "", "", "", "" }));
    EXPECT_FALSE(rows.RowFilled(1));
    EXPECT_EQ(rows.FilledRowCount(), 2);
    EXPECT_GE(changes, 2);
}

// The sources run 1, 2, 3, 4 after the add and 0.5, 1, 2, 3, 4 after the insert. Deleting index 1
// then removes the 1, which brings 2.000 to row 1.
TEST_F(VMTListRows, RowsFollowAddInsertDeleteAndClear)
{
    table.AddNewItem(4, 40, QString());
    ASSERT_EQ(rows.rowCount(), 4);
    EXPECT_EQ(rows.CellText(3, TVMTListRowsModel::colSource), QStringLiteral("4.000"));
    table.InsertNewItem(0, 0.5f, 5, QString());
    ASSERT_EQ(rows.rowCount(), 5);
    EXPECT_EQ(rows.CellText(0, TVMTListRowsModel::colSource), QStringLiteral("0.500"));
    table.DelItem(1);
    ASSERT_EQ(rows.rowCount(), 4);
    EXPECT_EQ(rows.CellText(1, TVMTListRowsModel::colSource), QStringLiteral("2.000"));
    table.ClearAllItemsValue();
    EXPECT_EQ(rows.FilledRowCount(), 0);
    table.DelAllItems();
    EXPECT_EQ(rows.rowCount(), 0);
}

TEST_F(VMTListRows, RenumberingChangesOnlyTheCaptions)
{
    // The points left are still numbered 2 and 3. Renumbering lays captions 01 and 02 over them,
    // until a change to a point makes its row read the number from the point again.
    table.DelItem(0);
    ASSERT_EQ(rows.CellText(0, TVMTListRowsModel::colNo), QStringLiteral("02"));
    rows.RenumberRows();
    EXPECT_EQ(rows.CellText(0, TVMTListRowsModel::colNo), QStringLiteral("01"));
    EXPECT_EQ(rows.CellText(1, TVMTListRowsModel::colNo), QStringLiteral("02"));
    EXPECT_EQ(table.Items(0)->NoIndex(), 2) << "the point keeps its number";
    table.Items(0)->SetOutputValue(21);
    EXPECT_EQ(rows.CellText(0, TVMTListRowsModel::colNo), QStringLiteral("02")) << "an edited point shows its own";
}

TEST_F(VMTListRows, DetachingEmptiesTheRowsAndAGoneTableIsForgotten)
{
    rows.SetHolder(nullptr);
    EXPECT_EQ(rows.rowCount(), 0);
    {
        // This table dies at the end of the block while still attached, so the model must drop its
        // pointer by itself.
        TVMTHolder other;
        other.AddNewItem(1, 1, QString());
        rows.SetHolder(&other);
        EXPECT_EQ(rows.rowCount(), 1);
    }
    EXPECT_EQ(rows.Holder(), nullptr);
    EXPECT_EQ(rows.rowCount(), 0);
    table.AddNewItem(9, 90, QString()); // no longer followed
    EXPECT_EQ(rows.rowCount(), 0);
}

} // namespace
