/*
 * Tests the check, size limits, numbering, row states and comparison of TBaseTableItems through a
 * small table whose rows hold one number. The check gets its codes from the table's own
 * CheckItemPair and reports an error and a selected row; handlers can step in before and after it.
 * Comparison works against a table passed in or against a saved one, which is referenced, not
 * copied.
 */
#include "core/BaseTableHolder.h"

#include <gtest/gtest.h>

namespace {

class Row : public TBaseTableItem {
public:
    using TBaseTableItem::TBaseTableItem;
    double x = 0;
};

// Pair code from a script: rows' x values decide (x == 0: zero row; falling x: code 7).
class Table : public TBaseTableItems {
public:
    Table()
        : TBaseTableItems(nullptr, MakeItemFactory<Row>())
    {
        SetAutoRemoveEmptyItemsBeforeCheck(false);
    }
    Row* RowAt(int i) const { return static_cast<Row*>(GetItem(i)); }
    void Fill(std::initializer_list<double> xs)
    {
        for (double x : xs) {
            Row* r = static_cast<Row*>(Add());
            r->x = x;
            r->SetItemOk();
        }
    }

protected:
    bool InitNewItem(TBaseTableItem* item) override { return item != nullptr; }
    // A null b means there is no following row to compare with. Only a strictly larger x passes,
    // so equal values give 7 like falling ones.
    int CheckItemPair(TBaseTableItem* a, TBaseTableItem* b) override
    {
        const double xa = static_cast<Row*>(a)->x;
        if (!b)
            return xa == 0 ? 2 : 0;
        const double xb = static_cast<Row*>(b)->x;
        if (xa == 0)
            return 1;
        return xb > xa ? 0 : 7;
    }
};

} // namespace

TEST(BaseTable, SelfCheck)
{
    struct Case {
        std::initializer_list<double> xs;
        bool ok;
        TTableCheckError error;
        int wrongIndex;
    };
    // In { 1, 3, 2 } the pair 3, 2 gives 7 and the later row, index 2, is selected. In { 0, 5, 6 }
    // the pair 0, 5 gives 1, yet the table passes. A single row fails with tce_NoError, and row 0
    // is selected.
    const Case cases[] = { { {}, false, tce_TableIsEmpty, -1 }, { { 1 }, false, tce_NoError, 0 },
        { { 0 }, false, tce_TableItemsIsAllZero, 0 }, { { 1, 2, 3 }, true, tce_NoError, -1 },
        { { 1, 3, 2 }, false, tce_TableInputFieldsNotMonotonIncrescen, 2 }, { { 0, 0, 0 }, false, tce_TableItemsIsAllZero, 0 },
        { { 0, 5, 6 }, true, tce_NoError, -1 } };
    for (const Case& c : cases) {
        Table t;
        t.Fill(c.xs);
        TTableCheckError e = tce_NoError;
        EXPECT_EQ(t.TableCheckIsOk(e, true), c.ok) << t.Count();
        EXPECT_EQ(e, c.error) << t.Count();
        EXPECT_EQ(t.TableCheckErrorCode(), int(c.error));
        for (int i = 0; i < t.Count(); ++i)
            EXPECT_EQ(t.RowAt(i)->Selected(), i == c.wrongIndex) << i;
    }
}

TEST(BaseTable, HandlersReplaceAndAmendTheCheck)
{
    Table t;
    t.Fill({ 1, 3, 2 });
    bool ownRan = false;
    // By itself this table would fail at 3, 2. The first handler declares it good; the second has
    // the last word, and its own code replaces the error's number.
    t.OnCheckTableBeforeSelfCheck = [&](TObject*, bool& ok, TTableCheckError& e, int&, TBaseTableItem*&) {
        ownRan = true;
        ok = true;
        e = tce_NoError;
    };
    t.OnCheckTableAfterSelfCheck = [](TObject*, bool& ok, TTableCheckError& e, int& code, TBaseTableItem*&) {
        ok = false;
        e = tce_TableIsWrongShowErrorCode;
        code = 4711;
    };
    EXPECT_FALSE(t.TableCheckIsOk(false));
    EXPECT_TRUE(ownRan);
    EXPECT_EQ(t.TableCheckErrorCode(), 4711);
}

TEST(BaseTable, SizesAndNumbering)
{
    Table t;
    // A maximum of 0 allows no rows at all, while -1 below lets the table grow to 5.
    t.SetTableMaxSize(0);
    t.SetTableSize(3);
    EXPECT_EQ(t.Count(), 0);
    EXPECT_EQ(t.Add(), nullptr);
    t.SetTableMaxSize(-1);
    t.SetTableSize(5);
    EXPECT_EQ(t.Count(), 5);
    // The minimum holds against deletion too: clearing leaves 3 rows and Delete is refused.
    t.SetTableMinSize(3);
    t.DelAllItems();
    EXPECT_EQ(t.Count(), 3);
    EXPECT_FALSE(t.Delete(0));
    t.SetTableMinSize(0);
    t.SetTableSize(2);
    // Raising the minimum above the count of 2 adds the missing row.
    t.SetTableMinSize(3);
    EXPECT_EQ(t.Count(), 3);
    t.RowAt(0)->SetNoIndex(7);
    t.RowAt(1)->SetNoIndex(3);
    t.RowAt(2)->SetNoIndex(9);
    t.ReNumbering();
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(t.RowAt(i)->NoIndex(), i + 1);
    t.SetTableMaxSize(3);
    EXPECT_NE(t.Insert(0), nullptr); // insert ignores the limit
    EXPECT_EQ(t.Count(), 4);
}

TEST(BaseTable, RowStatesAndComparison)
{
    Table a, b;
    a.Fill({ 1, 2 });
    b.Fill({ 1, 2, 3 });
    EXPECT_FALSE(a.TablesCompareIsOk(&b));
    // Without an argument the saved table is meant, and none is set yet.
    EXPECT_FALSE(a.TablesCompareIsOk());
    b.Delete(2);
    EXPECT_TRUE(a.TablesCompareIsOk(&b));
    a.SetSavedTableItems(&b);
    EXPECT_FALSE(a.GetTableItemsChangedState());
    // Only a row number differs now, and in the reference, not in a; that already counts as a
    // change.
    b.RowAt(0)->SetNoIndex(9);
    EXPECT_TRUE(a.GetTableItemsChangedState());

    int notices = 0;
    Row* r = a.RowAt(0);
    r->OnChanged = [&](TObject*, int) { ++notices; };
    r->SetItemOk(); // already there: nothing
    EXPECT_EQ(notices, 0);
    r->SetItemChanged();
    EXPECT_EQ(r->ItemState(), BTItemS_ItemValueOk); // Ok is not a step of SetItemChanged
    r->SetItemOkDownloaded();
    r->SetItemChanged();
    EXPECT_EQ(r->ItemState(), BTItemS_ItemValueChanged);
    r->ClearValue();
    EXPECT_EQ(r->ItemState(), BTItemS_UnInitialized);
    EXPECT_FALSE(r->ValueOkValid());
}

TEST(BaseTable, ReferenceDestroyedFirstIsDropped)
{
    Table a;
    {
        Table ref;
        // a must let go of ref when the block ends, or the calls below would use a dangling
        // pointer.
        a.SetSavedTableItems(&ref);
    }
    EXPECT_EQ(a.SavedTableItems(), nullptr);
    EXPECT_FALSE(a.TablesCompareIsOk());
}
