/*
 * Exercises the change notices of property holders, event links and item collections, plus the
 * defaults and assignment of the save/load settings. The holder tests push changes through
 * SetField and read the order of the resulting notices from a string log that the link handlers
 * and the holder's own handlers share. The collection tests instead count the DoChanged,
 * DoBeginUpdate and DoEndUpdate calls that reach NumItems, where a NumItem reports a new number
 * through DoValueChanged. Filling a collection raises notices too, so counters are reset or
 * sampled just before the step under test.
 */
#include "core/BaseItem.h"
#include "core/BasePropertyHolders.h"
#include "core/DevFajlSaveLoadSettings.h"
#include "core/ProgramVersion.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using Log = std::vector<std::string>;

// Smallest concrete holder: one int routed through the inherited SetField, which decides whether
// the write is a change and raises the notices. Writing FValue directly would bypass both the
// notices and the Modified flag.
class TestHolder : public TBasePropertyHolderObj {
public:
    int Value() const { return FValue; }
    void SetValue(int v) { SetField(FValue, v); }

private:
    int FValue = 0;
};

// A link that writes "<name>:<event>" rows.
std::unique_ptr<TBasePropertyHolderEventLink> MakeLink(Log& log, const std::string& name)
{
    // The handlers hold the log by reference but the name by copy, so the log must outlive the
    // link while the name may be a temporary such as "a".
    auto link = std::make_unique<TBasePropertyHolderEventLink>();
    link->OnChanged = [&log, name](TObject*) { log.push_back(name + ":changed"); };
    link->OnBeginUpdate = [&log, name](TObject*) { log.push_back(name + ":begin"); };
    link->OnEndUpdate = [&log, name](TObject*) { log.push_back(name + ":end"); };
    return link;
}

void HookOwnHandlers(TestHolder& h, Log& log)
{
    h.OnChanged = [&log](TObject*) { log.push_back("own:changed"); };
    h.OnBeginUpdate = [&log](TObject*) { log.push_back("own:begin"); };
    h.OnEndUpdate = [&log](TObject*) { log.push_back("own:end"); };
}

} // namespace

TEST(PropertyHolder, NestedBracketsGiveOneNoticeEachLinksFirst)
{
    TestHolder h;
    Log log;
    auto a = MakeLink(log, "a");
    auto b = MakeLink(log, "b");
    h.RegisterLink(a.get());
    h.RegisterLink(b.get());
    HookOwnHandlers(h, log);

    h.BeginUpdate();
    h.BeginUpdate();
    h.BeginUpdate();
    // The field starts at 0, so the values 1 to 5 are five real changes; the open bracket must
    // fold them into one notice.
    for (int i = 1; i <= 5; ++i)
        h.SetValue(i);
    h.EndUpdate();
    h.EndUpdate();
    // Two of the three brackets are closed here, so the depth is still 1 and neither the change
    // nor the end may have been reported yet.
    EXPECT_EQ(log, (Log{"a:begin", "b:begin", "own:begin"}));
    h.EndUpdate();
    EXPECT_EQ(log, (Log{"a:begin", "b:begin", "own:begin", "a:changed", "b:changed", "own:changed", "a:end", "b:end",
                        "own:end"}));
}

TEST(PropertyHolder, BracketWithoutChangeAndUnmatchedEnd)
{
    TestHolder h;
    Log log;
    HookOwnHandlers(h, log);
    h.EndUpdate(); // nothing open: nothing happens
    EXPECT_TRUE(log.empty());
    h.BeginUpdate();
    h.SetValue(0); // same value: not a change
    h.EndUpdate();
    // An empty bracket still reports its begin and end; just the changed notice depends on a real
    // change.
    EXPECT_EQ(log, (Log{"own:begin", "own:end"}));
    EXPECT_FALSE(h.Modified());
}

TEST(PropertyHolder, ChangeOutsideBracketAndModifiedFlag)
{
    TestHolder h;
    Log log;
    HookOwnHandlers(h, log);
    h.SetValue(7);
    // With no bracket open the change is reported at once and without a begin/end pair around it.
    EXPECT_EQ(log, (Log{"own:changed"}));
    EXPECT_TRUE(h.Modified());
    h.SetModified(false);
    EXPECT_FALSE(h.Modified());
}

// Registering the same link twice must leave one entry, or "c" would be logged twice. The link
// sets just OnChanged, so the holder has to test the begin and end handlers before calling them:
// invoking an empty std::function throws std::bad_function_call.
TEST(PropertyHolder, RegistrationIsIdempotentAndPartialLinksAreSkipped)
{
    TestHolder h;
    Log log;
    TBasePropertyHolderEventLink onlyChanged;
    onlyChanged.OnChanged = [&log](TObject*) { log.push_back("c"); };
    h.RegisterLink(&onlyChanged);
    h.RegisterLink(&onlyChanged);
    TBasePropertyHolderEventLink never;
    h.UnRegisterLink(&never); // harmless
    h.BeginUpdate();
    h.SetValue(3);
    h.EndUpdate();
    EXPECT_EQ(log, (Log{"c"}));
}

// The holder's notice loop must tolerate its list shrinking under it. While a's handler runs, a
// leaves the list and b is destroyed, so a loop that went on with a saved pointer to b would touch
// freed memory, and one that went on by plain index could skip c.
TEST(PropertyHolder, LinkMayUnregisterOrDieDuringNotice)
{
    TestHolder h;
    Log log;
    auto a = MakeLink(log, "a");
    auto b = MakeLink(log, "b");
    auto c = MakeLink(log, "c");
    // a unregisters itself and frees b while the notice runs; c still hears it.
    a->OnChanged = [&](TObject*) {
        log.push_back("a:changed");
        h.UnRegisterLink(a.get());
        b.reset();
    };
    h.RegisterLink(a.get());
    h.RegisterLink(b.get());
    h.RegisterLink(c.get());
    h.SetValue(1);
    EXPECT_EQ(log, (Log{"a:changed", "c:changed"}));
    log.clear();
    // A second change shows that both removals lasted beyond the notice in which they were made.
    h.SetValue(2);
    EXPECT_EQ(log, (Log{"c:changed"}));
}

TEST(PropertyHolder, DestroyedLinkLeavesTheList)
{
    TestHolder h;
    Log log;
    {
        // The link's destructor at the end of this block has to take it out of the holder's list,
        // since nothing here calls UnRegisterLink.
        auto a = MakeLink(log, "a");
        h.RegisterLink(a.get());
    }
    h.SetValue(5); // would touch a freed link otherwise
    EXPECT_TRUE(log.empty());
}

TEST(PropertyHolder, HolderDyingBeforeItsLinks)
{
    Log log;
    // Declared outside the inner block so that the holder is destroyed first, the reverse of the
    // previous test.
    auto a = MakeLink(log, "a");
    {
        TestHolder h;
        h.RegisterLink(a.get());
    }
    SUCCEED(); // the link's destructor must not reach the freed list (checked under ASan)
}

TEST(EventLink, AssignCopiesAllFiveHandlersIncludingEmptyOnes)
{
    int hits = 0;
    TBaseEventLink src;
    src.OnChanged = [&](TObject*) { ++hits; };
    TBaseEventLink dst;
    // The target starts with a handler of its own, so the test can tell copying an empty handler
    // from skipping it.
    dst.OnBeginUpdate = [&](TObject*) { hits += 100; };
    ASSERT_TRUE(dst.Assign(&src));
    ASSERT_TRUE(dst.OnChanged);
    // The copied handler still refers to the same local counter, so calling it through dst raises
    // hits from 0 to 1.
    dst.OnChanged(nullptr);
    EXPECT_EQ(hits, 1);
    EXPECT_FALSE(dst.OnBeginUpdate) << "an unassigned handler is copied too";

    TParamItemEventLink p1, p2;
    // Each handler stores its own negative number, so a mix-up of the two during the copy would
    // show in hits.
    p1.OnValueUnitChanged = [&](TObject*) { hits = -1; };
    p1.OnValueChanged = [&](TObject*) { hits = -2; };
    ASSERT_TRUE(p2.Assign(&p1));
    p2.OnValueUnitChanged(nullptr);
    EXPECT_EQ(hits, -1);
    p2.OnValueChanged(nullptr);
    EXPECT_EQ(hits, -2);

    TestHolder notALink;
    EXPECT_FALSE(notALink.Assign(&src)) << "unrelated classes refuse the assignment";
}

namespace {

// Collection item with one number, used to see what a change in an item does to its collection and
// what assignment carries over.
class NumItem : public TBaseItem {
public:
    using TBaseItem::TBaseItem;
    int Number() const { return FNumber; }
    void SetNumber(int v)
    {
        // An equal value returns before the notice, so setting 0 on a fresh item reports nothing.
        if (v == FNumber)
            return;
        FNumber = v;
        DoValueChanged();
    }
    void SetValid(bool v) { SetValueOkValid(v); }

protected:
    bool AssignTo(TPersistent* dest) const override
    {
        // The number is written straight into the field, so it raises no notice of its own;
        // AssignCopiesValidFlagWithOneChangeNotice counts exactly one for the whole copy. A target
        // of another class skips this step and leaves the result to the base.
        if (auto* d = dynamic_cast<NumItem*>(dest))
            d->FNumber = FNumber;
        return TBaseItem::AssignTo(dest);
    }

private:
    int FNumber = 0;
};

// Counts the notices instead of forwarding them, so tests can compare how often each one arrived.
// The counters are public because tests set them back to 0 after the setup.
class NumItems : public TBaseItemsOf<NumItem> {
public:
    NumItems()
        : TBaseItemsOf<NumItem>(nullptr)
    {
    }
    int changes = 0;
    int begins = 0;
    int ends = 0;
    std::vector<int> Numbers() const
    {
        std::vector<int> v;
        for (int i = 0; i < Count(); ++i)
            v.push_back(GetItem(i)->Number());
        return v;
    }

protected:
    void DoChanged() override { ++changes; }
    void DoBeginUpdate() override { ++begins; }
    void DoEndUpdate() override { ++ends; }
    int CompareItems(const TMyCollectionItem* a, const TMyCollectionItem* b) const override
    {
        // The sign of the difference gives ascending order: 3 against 9 yields -6, so 3 comes
        // first, and equal numbers yield 0. The casts rely on the collection holding nothing but
        // NumItem.
        return static_cast<const NumItem*>(a)->Number() - static_cast<const NumItem*>(b)->Number();
    }
};

void Fill(NumItems& c, std::initializer_list<int> values)
{
    for (int v : values)
        c.Add()->SetNumber(v);
}

} // namespace

TEST(Collection, BadIndexesAreNotErrors)
{
    NumItems c;
    Fill(c, {1, 2, 3});
    EXPECT_EQ(c.GetItem(-1), nullptr);
    // With three items the last valid index is 2, so 3 is the first one past the end.
    EXPECT_EQ(c.GetItem(3), nullptr);
    EXPECT_FALSE(c.Delete(-1));
    EXPECT_FALSE(c.Delete(3));
    EXPECT_EQ(c.Count(), 3);
    c.SetItem(7, c.GetItem(0)); // ignored
    EXPECT_TRUE(c.Delete(1));
    EXPECT_EQ(c.Numbers(), (std::vector<int>{1, 3}));
    NumItems empty;
    EXPECT_EQ(empty.FirstItem(), nullptr);
    EXPECT_EQ(empty.LastItem(), nullptr);
}

TEST(Collection, MoveToOwnIndexIsRefusedSilently)
{
    NumItems c;
    Fill(c, {1, 2, 3});
    // Fill has already raised notices, so the refused moves are measured against this count and
    // not against 0.
    const int before = c.changes;
    EXPECT_FALSE(c.MoveItemToIndex(c.GetItem(1), 1));
    EXPECT_FALSE(c.MoveItemToIndex(nullptr, 0));
    EXPECT_FALSE(c.MoveItemToIndex(c.GetItem(1), 3));
    EXPECT_EQ(c.changes, before);
    // The target index is the place the item has after the move: taking 1 out of {1, 2, 3} and
    // putting it at index 2 gives {2, 3, 1}.
    EXPECT_TRUE(c.MoveItem(0, 2));
    EXPECT_EQ(c.Numbers(), (std::vector<int>{2, 3, 1}));
    EXPECT_GT(c.changes, before);
}

TEST(Collection, SortOrdersAndAnyChangeClearsTheFlag)
{
    // Covers the empty and single-item lists, a swapped pair, a mixed list with 3 twice, all-equal
    // items and a fully reversed list.
    const std::vector<std::vector<int>> cases = {
        {}, {4}, {2, 1}, {5, 3, 9, 1, 7, 3, 8, 2, 6, 4, 0}, {1, 1, 1, 1}, {9, 8, 7, 6, 5, 4, 3, 2, 1}};
    for (const auto& values : cases) {
        NumItems c;
        for (int v : values)
            c.Add()->SetNumber(v);
        c.Sort();
        auto expected = values;
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(c.Numbers(), expected);
        EXPECT_TRUE(c.IsLastStateSorted());
        // Even adding to the empty list, where the order cannot be broken, has to clear the flag.
        c.Add();
        EXPECT_FALSE(c.IsLastStateSorted());
    }
}

TEST(Collection, AssignCopiesInSourceOrderInOneBracket)
{
    NumItems src;
    Fill(src, {7, 8, 9});
    NumItems dst;
    Fill(dst, {1, 2, 3, 4, 5});
    // Setting up dst may have opened brackets already, so both counters start again from 0.
    dst.begins = dst.ends = 0;
    ASSERT_TRUE(dst.Assign(&src));
    EXPECT_EQ(dst.Numbers(), (std::vector<int>{7, 8, 9}));
    EXPECT_EQ(dst.begins, 1);
    EXPECT_EQ(dst.ends, 1);
    // Clearing the target before copying would empty the source as well when both are the same
    // collection.
    EXPECT_TRUE(dst.Assign(&dst)) << "self assignment keeps the items";
    EXPECT_EQ(dst.Numbers(), (std::vector<int>{7, 8, 9}));
}

TEST(Collection, ItemIdsAndFindItemId)
{
    NumItems c;
    Fill(c, {1, 2, 3});
    // The ID stays with the item while its index shifts: this item moves from index 2 to 1 once
    // the first one is deleted.
    const int id = c.GetItem(2)->ID();
    c.Delete(0);
    EXPECT_EQ(c.FindItemID(id), c.GetItem(1));
    EXPECT_EQ(c.FindItemID(99), nullptr);
    NumItem* inserted = c.Insert(0);
    EXPECT_EQ(inserted->Index(), 0);
    EXPECT_NE(inserted->ID(), id);
}

TEST(BaseItem, BracketFoldsValueChangesIntoOne)
{
    NumItems c;
    NumItem* item = c.Add();
    // Drops what Add reported, so the count covers the bracket alone.
    c.changes = 0;
    item->BeginUpdate();
    for (int i = 1; i <= 5; ++i)
        item->SetNumber(i);
    EXPECT_EQ(c.changes, 0);
    item->EndUpdate();
    EXPECT_EQ(c.changes, 1);
    // The bracket contained a value change, so closing it has to set both times to the same
    // moment.
    EXPECT_EQ(item->LastValueChangedTime(), item->LastChangedTime());
    EXPECT_GT(item->LastChangedTime(), 0.0);
}

TEST(BaseItem, ValidOnlyChangeIsNotAValueChange)
{
    NumItems c;
    NumItem* item = c.Add();
    // A recognisable time that a real value change would overwrite; it must survive a change of
    // the valid flag alone.
    item->SetLastValueChangedTime(123.0);
    c.changes = 0;
    item->BeginUpdate();
    item->SetValid(true);
    item->EndUpdate();
    EXPECT_EQ(c.changes, 1);
    EXPECT_TRUE(item->ValueOkValid());
    EXPECT_EQ(item->LastValueChangedTime(), 123.0);
    item->EndUpdate(); // unmatched: nothing
    EXPECT_EQ(c.changes, 1);
}

TEST(BaseItem, DisplayNames)
{
    NumItems c;
    // 124 items give the indexes 0 to 123, enough to reach a three-digit one. The number is padded
    // to at least two digits, so 3 becomes "03" while 123 is written in full.
    for (int i = 0; i < 124; ++i)
        c.Add();
    EXPECT_EQ(c.GetItem(3)->DisplayName(), QStringLiteral("Item_03"));
    EXPECT_EQ(c.GetItem(123)->DisplayName(), QStringLiteral("Item_123"));
}

TEST(BaseItem, AssignCopiesValidFlagWithOneChangeNotice)
{
    NumItems c;
    NumItem* a = c.Add();
    NumItem* b = c.Add();
    a->SetValid(true);
    a->SetNumber(42);
    c.changes = 0;
    ASSERT_TRUE(b->Assign(a));
    EXPECT_TRUE(b->ValueOkValid());
    EXPECT_EQ(b->Number(), 42);
    EXPECT_EQ(c.changes, 1);
}

TEST(SaveLoadSettings, DefaultsVersionAndAssignment)
{
    TDeviceFajlSaveLoadSettings s;
    EXPECT_EQ(s.VersionNumber(), GetProgramVersionStr());
    s.SetVersionNumber(QStringLiteral("9.9"));
    EXPECT_EQ(s.VersionNumber(), GetProgramVersionStr()) << "writes ignored while automatic";
    s.SetVersionNumberAuto(false);
    s.SetVersionNumber(QStringLiteral("9.9"));
    EXPECT_EQ(s.VersionNumber(), QStringLiteral("9.9"));
    EXPECT_EQ(s.DefaultFileExt(), QStringLiteral(".xml"));
    EXPECT_FALSE(s.CRCCheckSumOn());

    TDeviceFajlSaveLoadSettings t;
    // The target gets its own version and saved file type first, so the checks after Assign can
    // tell a kept value from a copied one. The source holds "9.9" at that point and the target
    // must still say "1.0".
    t.SetVersionNumberAuto(false);
    t.SetVersionNumber(QStringLiteral("1.0"));
    t.SetSavedFileType(sft_CSVFile);
    s.SetTitle(QStringLiteral("T"));
    s.SetCRCCheckSumOn(true);
    s.SetDefaultSaveFileType(dsft_XMLFile);
    ASSERT_TRUE(t.Assign(&s));
    EXPECT_EQ(t.Title(), QStringLiteral("T"));
    EXPECT_TRUE(t.CRCCheckSumOn());
    EXPECT_EQ(t.DefaultSaveFileType(), dsft_XMLFile);
    EXPECT_EQ(t.VersionNumber(), QStringLiteral("1.0")) << "version settings are not copied";
    EXPECT_EQ(t.GetSavedFileType(), sft_CSVFile);
}

namespace {
// Narrows the accepted default types to XML and automatic, which lets the next test offer the
// setter a type it must refuse.
class XmlOnlySettings : public TDeviceFajlSaveLoadSettings {
public:
    bool IsSaveFileTypeSupported(TDefaultSaveFajlTypes v) const override { return v == dsft_XMLFile || v == dsft_AutoByExt; }
};
} // namespace

TEST(SaveLoadSettings, NarrowedDescendantKeepsOldDefault)
{
    XmlOnlySettings s;
    s.SetDefaultSaveFileType(dsft_CSVFile);
    // The CSV type is refused, so the initial automatic default stays in place; the XML type after
    // it shows that the setter still accepts supported ones.
    EXPECT_EQ(s.DefaultSaveFileType(), dsft_AutoByExt);
    s.SetDefaultSaveFileType(dsft_XMLFile);
    EXPECT_EQ(s.DefaultSaveFileType(), dsft_XMLFile);
}
