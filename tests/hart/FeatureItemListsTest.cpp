// Bit and digit lists of the feature-flag holder: size limits, locking,
// insertion, copies between holders, events; value names of digit items.
#include "hart/DevFeatureFlagsHolder.h"

#include <gtest/gtest.h>

#include <functional>

TEST(FeatureItemListsTest, CountLimits)
{
    using TBits = TFeatureBitsItems;
    // A size that is not allowed is refused, not clipped: with max 4, asking for 6 keeps the 2
    // items, while asking for 4 gives 4. Max 0 does not mean "no limit": five items already there
    // stay, but an empty list can no longer grow to 3. A minimum of 4 fills up a list of two, yet
    // leaves an empty one empty.
    const struct {
        const char* Name;
        int Start;
        std::function<void(TBits&)> Act;
        int Count;
    } cases[] = {
        { "max below count cuts", 5, [](TBits& l) { l.SetMaxItemCount(3); }, 3 },
        { "max 0 keeps items", 5, [](TBits& l) { l.SetMaxItemCount(0); }, 5 },
        { "min above count grows", 2, [](TBits& l) { l.SetMinItemCount(4); }, 4 },
        { "min on empty list", 0, [](TBits& l) { l.SetMinItemCount(4); }, 0 },
        { "size grows", 2, [](TBits& l) { l.SetItemCountSize(5); }, 5 },
        { "size shrinks", 5, [](TBits& l) { l.SetItemCountSize(1); }, 1 },
        { "size negative", 3, [](TBits& l) { l.SetItemCountSize(-1); }, 3 },
        { "size under max 0", 0, [](TBits& l) { l.SetMaxItemCount(0); l.SetItemCountSize(3); }, 0 },
        { "size above max", 2, [](TBits& l) { l.SetMaxItemCount(4); l.SetItemCountSize(6); }, 2 },
        { "size up to max", 2, [](TBits& l) { l.SetMaxItemCount(4); l.SetItemCountSize(4); }, 4 },
    };
    for (const auto& c : cases) {
        TDevFeatureFlagsHolder h;
        TBits& list = *h.FeatureFlagsBits();
        list.SetItemCountSize(c.Start);
        ASSERT_EQ(list.ItemCountSize(), c.Start) << c.Name;
        c.Act(list);
        EXPECT_EQ(list.ItemCountSize(), c.Count) << c.Name;
        // Items that the size change made by itself, without AddNewItem, must know their holder as
        // well.
        for (int i = 0; i < list.Count(); ++i)
            EXPECT_EQ(list.GetItem(i)->FeatureFlagsHolderObj(), &h) << c.Name;
    }
}

TEST(FeatureItemListsTest, LockFullAndMinimum)
{
    TDevFeatureFlagsHolder h;
    TFeatureDigitsItems& list = *h.FeatureFlagsDigits();
    list.LockAddingNewItem();
    EXPECT_FALSE(list.IsItemAddingEnabled());
    EXPECT_EQ(list.Add(), nullptr);
    EXPECT_EQ(list.AddNewItem(1, 0, 4, 3, true, true, "A"), nullptr);
    EXPECT_TRUE(list.IsReallyEmpty());
    list.UnLockAddingNewItem();

    list.SetMaxItemCount(3);
    // Start bits 7, 5 and 3 give the three items different keys, so none is refused as a duplicate
    // and the refusals below come from the limit of 3.
    for (int i = 0; i < 3; ++i)
        EXPECT_NE(list.AddNewItem(i, 0, 4, 7 - 2 * i, true, true, "A"), nullptr);
    EXPECT_TRUE(list.IsFull());
    EXPECT_EQ(list.Add(), nullptr);
    EXPECT_EQ(list.Insert(0), nullptr);

    list.SetMinItemCount(2);
    // This takes the list from 3 items to 2, the minimum. IsEmpty goes by that minimum and answers
    // true though two items remain; IsReallyEmpty is the one that asks for zero items.
    EXPECT_TRUE(list.Delete(0));
    EXPECT_TRUE(list.IsMinimalSize());
    EXPECT_TRUE(list.IsEmpty());
    EXPECT_FALSE(list.IsReallyEmpty());
    EXPECT_FALSE(list.DelItem(0)) << "no deletion below the minimum";
    list.SetMinItemCount(1);
    list.DelAllItems();
    EXPECT_EQ(list.Count(), 1) << "deleting all stops at the minimum";
    list.SetMinItemCount(-1);
    list.DelAllItems();
    EXPECT_TRUE(list.IsReallyEmpty());
}

TEST(FeatureItemListsTest, InsertVariantsAndWidths)
{
    TDevFeatureFlagsHolder h;
    TFeatureDigitsItems& digits = *h.FeatureFlagsDigits();
    // The short forms carry no width, so the item gets one by itself: 2 bits for the first, 4 for
    // the second. The full form names its width, 3, behind byte 5 and start bit 7.
    TFeatureDigitsItem* shortAdd = digits.AddNewItem(1, 10, 4, 7, true, true, "A");
    TFeatureDigitsItem* shortInsert = digits.InsertNewItem(0, 2, 11, 4, 3, true, false, "B");
    TFeatureDigitsItem* fullInsert = digits.InsertNewItem(1, 3, 12, 5, 7, 3, false, true, "C");
    ASSERT_TRUE(shortAdd && shortInsert && fullInsert);
    EXPECT_EQ(shortAdd->BitsWidth(), 2);
    EXPECT_EQ(shortInsert->BitsWidth(), 4);
    EXPECT_EQ(fullInsert->BitsWidth(), 3);
    EXPECT_EQ(digits.GetItem(0), shortInsert);
    EXPECT_EQ(digits.GetItem(1), fullInsert);
    EXPECT_EQ(digits.GetItem(2), shortAdd);
    EXPECT_FALSE(shortInsert->Enabled());
    EXPECT_TRUE(fullInsert->ValueOkValid());
    // Another number and caption do not make a new item. The key is the place in the bytes, and B
    // already stands at byte 4, start 3, four bits wide.
    EXPECT_EQ(digits.InsertNewItem(0, 9, 9, 4, 3, true, true, "dup"), nullptr) << "same byte, start and width";

    TFeatureBitsItems& bits = *h.FeatureFlagsBits();
    bits.AddNewItem(4, 1, true, true, "X");
    TFeatureBitsItem* front = bits.InsertNewItem(0, 4, 2, true, true, "Y");
    ASSERT_NE(front, nullptr);
    EXPECT_EQ(bits.FirstItem(), front);
    EXPECT_EQ(bits.InsertNewItem(0, 4, 1, true, true, "X"), nullptr);
    // The byte and bit refused just before are taken once duplicates are accepted. The count of 3
    // also shows that the refused try left nothing behind.
    bits.SetDuplicates(dupAccept);
    EXPECT_NE(bits.InsertNewItem(0, 4, 1, true, true, "X"), nullptr);
    EXPECT_EQ(bits.Count(), 3);
}

TEST(FeatureItemListsTest, CopiesBelongToTheDestinationHolder)
{
    TDevFeatureFlagsHolder a;
    TDevFeatureFlagsHolder b;
    a.SetByteCounts(5);
    b.SetByteCounts(5);
    // 0x0C sets bits 3 and 2 of byte 4. The item starts at bit 3 and runs down over two bits, so
    // in holder a it reads 3.
    a.SetValue(4, 0x0C);
    TFeatureDigitsItem* src = a.FeatureFlagsDigits()->AddNewItem(1, 10, 4, 3, 2, true, true, "A");
    ASSERT_TRUE(src->AddNewValueNameListItemTo(3, 30, "Three"));

    TFeatureDigitsItem* copy = b.FeatureFlagsDigits()->AddFromOtherItem(src);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->FeatureFlagsHolderObj(), &b);
    EXPECT_EQ(copy->CaptionName(), "A");
    // Byte 4 of holder b is still 0, so the copy reads 0. Place, caption and value names are
    // copied, the value is not.
    EXPECT_EQ(copy->Value(), 0);
    EXPECT_EQ(copy->GetNameFromSelectedVNListByValue(3), "Three");
    EXPECT_EQ(b.FeatureFlagsDigits()->AddFromOtherItem(src), nullptr) << "same key refused";
    EXPECT_EQ(b.FeatureFlagsDigits()->AddFromOtherItem(nullptr), nullptr);

    a.FeatureFlagsBits()->SetMaxItemCount(4);
    a.FeatureFlagsBits()->SetMinItemCount(1);
    a.FeatureFlagsBits()->SetDuplicates(dupAccept);
    // Both items must arrive in the other holder although they share byte 4 and bit 2 and the
    // source is locked by then.
    a.FeatureFlagsBits()->AddNewItem(4, 2, true, true, "X");
    a.FeatureFlagsBits()->AddNewItem(4, 2, true, true, "X");
    a.FeatureFlagsBits()->LockAddingNewItem();
    ASSERT_TRUE(b.FeatureFlagsBits()->Assign(a.FeatureFlagsBits()));
    const TFeatureBitsItems& bb = *b.FeatureFlagsBits();
    EXPECT_EQ(bb.Count(), 2);
    EXPECT_EQ(bb.MaxItemCount(), 4);
    EXPECT_EQ(bb.MinItemCount(), 1);
    EXPECT_EQ(bb.Duplicates(), dupAccept);
    EXPECT_FALSE(bb.IsItemAddingEnabled());
    EXPECT_EQ(bb.GetItem(1)->FeatureFlagsHolderObj(), &b);
    // The copy reads its bit from its own holder's bytes, not from the source's.
    EXPECT_FALSE(bb.GetItem(1)->Value());
    b.SetValue(4, 0x04);
    EXPECT_TRUE(bb.GetItem(1)->Value());
}

TEST(FeatureItemListsTest, ListEventsReachOwnEventsAndLinks)
{
    TDevFeatureFlagsHolder h;
    h.SetByteCounts(5);
    TFeatureBitsItems& list = *h.FeatureFlagsBits();
    TFeatureItemsEventLink link;
    list.RegisterLink(&link);
    int added = 0, deleted = 0, itemChanged = 0, changed = 0, begins = 0, ends = 0, linkAdded = 0, linkDeleted = 0;
    list.OnItemAdd = [&](TObject*) { ++added; };
    list.OnItemDel = [&](TObject*) { ++deleted; };
    list.OnItemChanged = [&](TObject*) { ++itemChanged; };
    list.OnChanged = [&](TObject*) { ++changed; };
    list.OnBeginUpdate = [&](TObject*) { ++begins; };
    list.OnEndUpdate = [&](TObject*) { ++ends; };
    link.OnItemAdd = [&](TObject*) { ++linkAdded; };
    link.OnItemDel = [&](TObject*) { ++linkDeleted; };

    TFeatureBitsItem* item = list.AddNewItem(4, 0, true, true, "B");
    EXPECT_EQ(added, 1);
    EXPECT_EQ(linkAdded, 1);
    // Adding may already have raised the item-changed event, so the count starts anew before the
    // write.
    itemChanged = 0;
    item->SetValue(true);
    EXPECT_GE(itemChanged, 1);

    // Inside the bracket two adds raise no OnChanged, and EndUpdate raises one for both. begins
    // and ends have been counted since before the first add, so their value of 1 also shows that
    // the single add and SetValue above raised no bracket events on the list.
    list.BeginUpdate();
    changed = 0;
    list.AddNewItem(4, 1, true, true, "C");
    list.AddNewItem(4, 2, true, true, "D");
    EXPECT_EQ(changed, 0) << "held inside the bracket";
    list.EndUpdate();
    EXPECT_EQ(changed, 1);
    EXPECT_EQ(begins, 1);
    EXPECT_EQ(ends, 1);

    list.Delete(0);
    EXPECT_EQ(deleted, 1);
    EXPECT_EQ(linkDeleted, 1);
    list.UnRegisterLink(&link);
    list.Delete(0);
    EXPECT_EQ(deleted, 2);
    EXPECT_EQ(linkDeleted, 1);
}

TEST(FeatureItemListsTest, ItemLinks)
{
    TDevFeatureFlagsHolder h;
    h.SetByteCounts(5);
    TFeatureDigitsItem* item = h.FeatureFlagsDigits()->AddNewItem(1, 0, 4, 7, 4, true, true, "D");
    TFeatureDigitsItemEventLink link;
    item->RegisterLink(&link);
    int changed = 0, value = 0, enabled = 0, valid = 0, begins = 0, ends = 0, destroyed = 0;
    link.OnChanged = [&](TObject*) { ++changed; };
    link.OnValueChanged = [&](TObject*) { ++value; };
    link.OnEnabledStateChanged = [&](TObject*) { ++enabled; };
    link.OnValidChanged = [&](TObject*) { ++valid; };
    link.OnBeginUpdate = [&](TObject*) { ++begins; };
    link.OnEndUpdate = [&](TObject*) { ++ends; };
    link.OnBeforeDestroy = [&](TObject*) { ++destroyed; };

    item->SetEnabled(false);
    item->SetEnabled(false);
    EXPECT_EQ(enabled, 1);
    EXPECT_EQ(changed, 1);

    changed = 0;
    // SetValue opens and closes a bracket of its own, so one write gives one begin, one end and a
    // single OnChanged, however many value notices come in between.
    item->SetValue(5);
    EXPECT_GE(value, 1);
    EXPECT_EQ(changed, 1) << "one change notice after the item's own bracket";
    EXPECT_EQ(begins, 1);
    EXPECT_EQ(ends, 1);

    item->SetValueOkValidProp(false);
    EXPECT_EQ(valid, 1);
    // The links are told before the item goes. The item pointer must not be used after this line.
    h.FeatureFlagsDigits()->Delete(0);
    EXPECT_EQ(destroyed, 1);
}

TEST(FeatureDigitValueNamesTest, GroupsAndSelection)
{
    TDevFeatureFlagsHolder h;
    h.SetByteCounts(5);
    h.SetValue(4, 0x20);
    TFeatureDigitsItem* item = h.FeatureFlagsDigits()->AddNewItem(1, 0, 4, 7, 4, true, true, "D");
    ASSERT_EQ(item->Value(), 2);
    // The short form files its names in group 0, which gets the caption Group0 by itself. In the
    // long form, true opens a further list in the group and false goes to the first one: Slow,
    // added after Faster, still lands beside Fast at index 0. That makes three lists, one in group
    // 0 and two in group 5.
    ASSERT_TRUE(item->AddNewValueNameListItemTo(0, 100, "Off"));
    ASSERT_TRUE(item->AddNewValueNameListItemTo(2, 102, "Auto"));
    ASSERT_TRUE(item->AddNewValueNameListItemTo(5, "Other", false, 2, 502, "Fast"));
    ASSERT_TRUE(item->AddNewValueNameListItemTo(5, "Other", true, 2, 512, "Faster"));
    ASSERT_TRUE(item->AddNewValueNameListItemTo(5, "Other", false, 1, 501, "Slow"));
    ASSERT_EQ(item->ValueNameListsTable()->Count(), 3);
    EXPECT_EQ(item->ValueNameListsTable()->GetValueNameListByGroupID(0)->Caption(), "Group0");

    // A value without a name and a missing list both give an empty name and code 0, so HasList
    // tells them apart: group 0 has a list but no name for 7, whereas groups 9 and -1 have no list
    // at all.
    const struct {
        int Group, Index, Value;
        QString Name;
        int32_t Code;
        bool HasList;
    } cases[] = {
        { 0, 0, 2, "Auto", 102, true },
        { 0, 0, 7, "", 0, true },
        { 0, 1, 2, "", 0, false },
        { 5, 0, 2, "Fast", 502, true },
        { 5, 0, 1, "Slow", 501, true },
        { 5, 1, 2, "Faster", 512, true },
        { 5, 1, 1, "", 0, true },
        { 9, 0, 2, "", 0, false },
        { -1, 0, 2, "", 0, false },
    };
    for (const auto& c : cases) {
        item->SetSelectedValueNameListGroupIndex(c.Group);
        item->SetSelectedValueNameListIndex(c.Index);
        EXPECT_EQ(item->SelectedValueNameList() != nullptr, c.HasList) << c.Group << "/" << c.Index;
        EXPECT_EQ(item->GetNameFromSelectedVNListByValue(c.Value), c.Name) << c.Group << "/" << c.Index;
        EXPECT_EQ(item->GetCodeFromSelectedVNListByValue(c.Value), c.Code) << c.Group << "/" << c.Index;
    }
    // The last row left the group at -1, so a list must be chosen again. The self forms look up
    // the item's own value, 2.
    item->SetSelectedValueNameListGroupIndex(5);
    item->SetSelectedValueNameListIndex(0);
    EXPECT_EQ(item->GetNameFromSelectedVNListBySelfValue(), "Fast");
    EXPECT_EQ(item->GetCodeFromSelectedVNListBySelfValue(), 502);
}
