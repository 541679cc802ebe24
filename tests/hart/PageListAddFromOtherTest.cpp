// Copying single page items between lists under the duplicate rule.
#include "hart/ReadWritePageListItemsHolder.h"

#include <gtest/gtest.h>

// Each row copies one item into a list that already holds page 4. Page 7 is no duplicate and goes
// in even under dupIgnore, making 2. Page 4 is turned away under dupIgnore and dupError with a
// null result and the count still 1; dupAccept takes it.
TEST(PageListAddFromOtherTest, CopyFollowsDuplicateRule)
{
    const struct {
        TDuplicates Rule;
        int32_t Page;
        bool Added;
        int Count;
    } cases[] = {
        { dupIgnore, 7, true, 2 },
        { dupIgnore, 4, false, 1 },
        { dupError, 4, false, 1 },
        { dupAccept, 4, true, 2 },
    };
    for (const auto& c : cases) {
        TReadWritePageListItems source;
        TReadWritePageListItem* other = source.AddNewItem(c.Page);
        ASSERT_NE(other, nullptr);
        TReadWritePageListItems list;
        list.SetDuplicates(c.Rule);
        list.AddNewItem(4);
        TReadWritePageListItem* copy = list.AddFromOtherItem(other);
        EXPECT_EQ(copy != nullptr, c.Added) << c.Page << " rule " << int(c.Rule);
        EXPECT_EQ(list.Count(), c.Count);
        if (copy) {
            EXPECT_EQ(copy->PageIndex(), c.Page);
            EXPECT_TRUE(copy->ValueOkValid());
            // The list must make an item of its own; the same pointer would sit in two lists.
            EXPECT_NE(copy, other);
        }
    }
}

TEST(PageListAddFromOtherTest, NoItemAddsNothing)
{
    TReadWritePageListItems list;
    EXPECT_EQ(list.AddFromOtherItem(nullptr), nullptr);
    EXPECT_EQ(list.Count(), 0);
}
