/*
 * Checks limit items and the collections that hold them, with a small owner double wherever a unit
 * converter or the dependence switch matters. Bounds and switches are set on single items first.
 * The collection is then asked about a value and admits it when one item in force admits it,
 * remembering the index of the last item that refused. The XML tests write a collection to a node,
 * read it into a second one and then damage the same node to see the read refused. The last two
 * tests cover security words, item classes and dot-separated number text.
 */
#include "core/LimitCollections.h"
#include "core/ParamTypeAccessHelpers.h"
#include "core/ValueConvert.h"

#include <gtest/gtest.h>

namespace {

// Stands in for the parameter item that owns the limits.
class OwnerItem : public TPersistent, public ILimitOwnerParamItem {
public:
    // Null until a test sets it, so a unit conversion asked for through this owner has nothing to
    // work with at first.
    THARTValueConverter* LimitValueConverter() const override { return converter; }
    bool ValueLimitsDependenceInForce() const override { return dependence; }
    // Only counts the call, which is enough to show that changes in the limits reach the owner.
    void RefreshValueStatesIfLimitsOn() override { ++refreshes; }
    void VersionLimitsChanged() override { ++versionChanges; }
    // Not owned here. A test that sets it keeps the converter on its own stack while values are
    // being checked.
    THARTValueConverter* converter = nullptr;
    bool dependence = false;
    int refreshes = 0;
    int versionChanges = 0;
};

// Adds a closed range with both checks on. The returned item belongs to the collection, so the
// pointer must not be deleted and is of no use after the collection is gone.
TFloatParamMaxMinLimitItem* AddRange(TFloatParamMaxMinEqLimitItems& c, double lo, double hi)
{
    auto* item = c.Add();
    item->SetMinValue(lo);
    item->SetMaxValue(hi);
    item->SetMinValueCheckOn(true);
    item->SetMaxValueCheckOn(true);
    return item;
}

TEST(LimitItemTest, NumericChecks)
{
    // With no owner there is neither a converter nor a dependence, so only the plain numbers
    // count.
    TFloatParamMaxMinEqLimitItems c(nullptr);
    auto* item = c.Add();
    // Both outputs start at values the call would not produce, which makes an untouched output
    // visible.
    double v = 1;
    uint8_t u = 7;
    // With neither bound checked, the item admits even 1e9 and has no limit value to offer.
    EXPECT_TRUE(item->IsValueInLimit(1e9, 0));
    EXPECT_FALSE(item->GetFirstLimitInValue(v, u));
    // The minimum is not set and starts at 0, so the range checked below is 0 to 10.
    item->SetMaxValue(10);
    item->SetMaxValueCheckOn(true);
    item->SetMinValueCheckOn(true);
    EXPECT_TRUE(item->IsValueInLimit(0, 0));
    EXPECT_TRUE(item->IsValueInLimit(10, 0));
    // The bounds are inclusive and compared without tolerance: 10 passes and 10.000001 does not.
    EXPECT_FALSE(item->IsValueInLimit(10.000001, 0));
    EXPECT_FALSE(item->IsValueInLimit(std::nan(""), 0));
    // This switch masks the check without clearing the bounds. 50 now passes although the maximum
    // is 10, yet the minimum 0 is still offered as the first limit value.
    item->SetLimitCheckOnEnabled(false);
    EXPECT_TRUE(item->IsValueInLimit(50, 0));
    EXPECT_TRUE(item->GetFirstLimitInValue(v, u));
    EXPECT_EQ(v, 0);
    EXPECT_EQ(u, 7) << "unit code untouched without CheckUnitCodeOn";
    item->SetLimitCheckOn(true);
    EXPECT_TRUE(item->MaxValueCheckOn());

    auto* eq = c.AddEqual();
    eq->SetEqualValue(0.3);
    eq->SetLimitCheckOn(true);
    // In doubles 0.1 + 0.2 gives 0.30000000000000004, so an exact comparison with 0.3 refuses it.
    EXPECT_FALSE(eq->IsValueInLimit(0.1 + 0.2, 0));
    // An equal item keeps its one value as a bound too, so it can be read through the minimum.
    EXPECT_EQ(eq->MinValueInFloat(), 0.3);
    // This is the second item of the collection, so the number in the name counts from zero.
    EXPECT_EQ(eq->DisplayName(), QStringLiteral("LimitItem_01"));
}

TEST(LimitItemTest, IntegerStringAndDependenceText)
{
    TIntegerParamMaxMinEqLimitItems ints(nullptr);
    auto* i = ints.Add();
    // A fractional bound is cut, not rounded, on its way into an integer item: 2.9 becomes 2.
    i->SetMaxValueInFloat(2.9);
    EXPECT_EQ(i->MaxValue(), 2);
    i->SetMinValue(-5);
    EXPECT_EQ(i->MinValueInFloat(), -5);
    // The dependence value stays a floating number even in an integer item, so the .5 survives.
    i->SetDependenceValueInStr("2.5");
    EXPECT_EQ(i->DependenceValueInFloat(), 2.5);
    // Text that is not a number leaves the earlier dependence value in place.
    i->SetDependenceValueInStr("abc");
    EXPECT_EQ(i->DependenceValueInStr(), QStringLiteral("2.5"));

    TStringParamMaxMinEqLimitItems strs(nullptr);
    auto* s = strs.Add();
    // String limits are applied character by character, so the single digit in "Ab1" refuses the
    // whole text.
    s->SetMaxValueCheckOn(true);
    s->SetMinValueCheckOn(true);
    EXPECT_TRUE(s->IsValueInLimit("AbcXyz"));
    EXPECT_FALSE(s->IsValueInLimit("Ab1"));
    // With only the maximum checked, the top character itself no longer passes: "quiz" is refused
    // while "xy" is admitted. With both checks on, the z in "AbcXyz" was accepted.
    s->SetMinValueCheckOn(false);
    EXPECT_FALSE(s->IsValueInLimit("quiz"));
    EXPECT_TRUE(s->IsValueInLimit("xy"));
    s->SetDependenceValueInStr("abc");
    EXPECT_EQ(s->DependenceValueInStr(), QStringLiteral("abc"));
    // The dependence of a string item is free text, and -1 is the answer when it is read as a
    // number.
    EXPECT_EQ(s->DependenceValueInFloat(), -1);
}

TEST(LimitItemTest, UnitCodes)
{
    OwnerItem owner;
    TFloatParamMaxMinEqLimitItems c(&owner);
    auto* item = c.Add();
    item->SetCheckUnitCodeOn(true);
    // With conversion off, a bound given in another unit can only be refused: 45 is not 44, and
    // the 3 stays.
    item->SetAutoConvertAtUnitCodeOn(false);
    item->SetMaxValueUnitCode(44);
    item->SetMaxValue(3);
    EXPECT_FALSE(item->SetMaxValue(5, 45));
    EXPECT_EQ(item->MaxValue(), 3);
    item->SetAutoConvertAtUnitCodeOn(true);
    EXPECT_FALSE(item->SetMaxValue(1, 45)) << "no converter";
    THARTValueConverter conv;
    // The item reaches the converter through its owner, so setting it now takes effect on an item
    // that already exists.
    owner.converter = &conv;
    EXPECT_TRUE(item->SetMaxValue(1, 45));
    // The bound is stored in the item's own unit: 1 in unit 45 becomes 3.280839895 in unit 44.
    EXPECT_NEAR(item->MaxValue(), 3.280839895, 1e-9);
    item->SetMaxValueCheckOn(true);
    // Values are converted before they are compared: 0.9 becomes about 2.95 and fits under 3.28,
    // while 1.1 becomes about 3.61 and does not.
    EXPECT_TRUE(item->IsValueInLimit(0.9, 45));
    EXPECT_FALSE(item->IsValueInLimit(1.1, 45));
    // Compared as a bare number, 1 would pass. A value that cannot be converted is refused
    // instead.
    EXPECT_FALSE(item->IsValueInLimit(1, 51)) << "different unit class";
}

TEST(LimitCollectionTest, AnyOfAndLastRefusingIndex)
{
    TFloatParamMaxMinEqLimitItems c(nullptr);
    AddRange(c, 0, 10);
    AddRange(c, 20, 30);
    // Both ranges refuse 15, so the index is that of the second item. For 25 the first item
    // refuses before the second admits, which leaves 0. For 5 the first item admits at once, which
    // leaves -1.
    EXPECT_FALSE(c.IsValueInLimits(15, 0));
    EXPECT_EQ(c.LastNotInLimitsSelectedLimitItemIndex(), 1);
    EXPECT_TRUE(c.IsValueInLimits(25, 0));
    EXPECT_EQ(c.LastNotInLimitsSelectedLimitItemIndex(), 0);
    EXPECT_TRUE(c.IsValueInLimits(5, 0));
    EXPECT_EQ(c.LastNotInLimitsSelectedLimitItemIndex(), -1);
}

TEST(LimitCollectionTest, DependencePasses)
{
    OwnerItem owner;
    owner.dependence = true;
    TFloatParamMaxMinEqLimitItems c(&owner);
    auto* a = AddRange(c, 0, 3);
    a->SetDependenceModeEnabled(true);
    a->SetDependenceValueInFloat(0);
    auto* b = AddRange(c, 0, 5);
    b->SetDependenceModeEnabled(true);
    b->SetDependenceValueInFloat(1);
    AddRange(c, 100, 200);
    // Selecting 1 puts the second range in force, so 4 passes in 0 to 5 although the first range
    // ends at 3. The last range has no dependence mode and still admits 150. Nothing in force
    // admits 50.
    c.SetSelectedDependenceValueInFloat(1);
    EXPECT_TRUE(c.IsValueInLimits(4, 0));
    EXPECT_TRUE(c.IsValueInLimits(150, 0));
    EXPECT_FALSE(c.IsValueInLimits(50, 0));
    EXPECT_EQ(c.LastNotInLimitsSelectedLimitItemIndex(), 2);
    double v = 0;
    uint8_t u = 0;
    EXPECT_TRUE(c.GetFirstLimitInOkValue(v, u));
    // The 0 comes from a range with a dependence value and not from the plain one, which starts at
    // 100.
    EXPECT_EQ(v, 0);
    EXPECT_GT(owner.refreshes, 0);
    EXPECT_TRUE(c.Modified());
}

TEST(LimitCollectionTest, SwitchedOffItems)
{
    OwnerItem owner;
    TFloatParamMaxMinEqLimitItems c(&owner);
    EXPECT_TRUE(c.IsValueInLimits(1, 0)) << "empty admits all";
    c.Add();
    EXPECT_TRUE(c.IsValueInLimits(1, 0));
    // An item with no check switched on admits everything while no dependence is in force, but it
    // no longer counts as an admission once one is.
    owner.dependence = true;
    EXPECT_FALSE(c.IsValueInLimits(1, 0));
}

TEST(LimitCollectionTest, XmlRoundTripAndRefusals)
{
    TIntegerParamMaxMinEqLimitItems c(nullptr);
    auto* i = c.Add();
    i->SetLimitCaption("range");
    i->SetMaxValue(9);
    i->SetMinValue(-3);
    i->SetMaxValueCheckOn(true);
    i->SetDependenceModeEnabled(true);
    i->SetDependenceValueInFloat(2);
    auto* e = c.AddEqual();
    e->SetEqualValue(7);
    e->SetLimitCheckOn(true);
    // The unit code of an equal item also applies to its bounds, which is why it is read back
    // below as the minimum's code.
    e->SetEqualValueUnitCode(45);
    pugi::xml_document doc;
    // A node is only a handle into the document, so doc has to outlive each use of it below.
    ASSERT_TRUE(c.AddMaxMinEqLimitItemsToXMLNode(doc.append_child("ValueLimits")));

    TIntegerParamMaxMinEqLimitItems back(nullptr);
    ASSERT_TRUE(back.GetMaxMinEqLimitItemsFromXMLNode(doc.child("ValueLimits")));
    ASSERT_EQ(back.Count(), 2);
    EXPECT_EQ(back.Items(0)->LimitCaption(), QStringLiteral("range"));
    EXPECT_EQ(back.Items(0)->MinValue(), -3);
    EXPECT_EQ(back.Items(0)->DependenceValueInFloat(), 2);
    EXPECT_TRUE(back.Items(1)->EqModeOn());
    EXPECT_EQ(back.Items(1)->MaxValue(), 7);
    EXPECT_EQ(back.Items(1)->MinValueUnitCode(), 45);
    EXPECT_TRUE(back.Items(1)->LimitCheckOn());
    // Loading counts as a change of the collection.
    EXPECT_TRUE(back.Modified());

    // Wrong value type, a missing item, an unreadable bound: all refused, nothing changes.
    TFloatParamMaxMinEqLimitItems floats(nullptr);
    EXPECT_FALSE(floats.GetMaxMinEqLimitItemsFromXMLNode(doc.child("ValueLimits")));
    doc.child("ValueLimits").attribute("ItemsCount") = 3;
    EXPECT_FALSE(back.GetMaxMinEqLimitItemsFromXMLNode(doc.child("ValueLimits")));
    // The count is put right before the bound is damaged, so that each refusal has exactly one
    // cause.
    doc.child("ValueLimits").attribute("ItemsCount") = 2;
    doc.child("ValueLimits").first_child().attribute("MaxValue") = "x";
    EXPECT_FALSE(back.GetMaxMinEqLimitItemsFromXMLNode(doc.child("ValueLimits")));
    // The old items survive the failed reads, so a node has to prove readable before the present
    // content is replaced.
    EXPECT_EQ(back.Count(), 2);
    EXPECT_EQ(back.Items(0)->MaxValue(), 9);
}

TEST(VersionLimitTest, ItemsAndCollection)
{
    TVersionLimitMaxMinEqItems c(nullptr);
    // An empty collection sets no restriction, unlike one whose items are all switched off.
    EXPECT_TRUE(c.IsValueInLimitsUseable(1));
    auto* m = c.Add();
    EXPECT_FALSE(c.IsValueInLimitsUseable(1)) << "items, none switched on: no version";
    m->SetMinValue(307);
    m->SetMinValueCheckOn(true);
    EXPECT_FALSE(m->IsValueInLimitUseable(306));
    EXPECT_TRUE(m->IsValueInLimitUseable(307));
    // The largest unsigned 32-bit number passes because no upper bound is checked. Read as signed
    // it would be -1 and fall below 307.
    EXPECT_TRUE(m->IsValueInLimitUseable(4294967295u));
    m->SetMaxValue(200);
    m->SetMinValue(100);
    m->SetMaxValueCheckOn(true);
    // Use and editing are answered separately: 150 lies in 100 to 200 and stays useable while
    // editing is refused.
    m->SetEditable(false);
    EXPECT_FALSE(c.IsValueInLimitsEditable(150));
    EXPECT_TRUE(c.IsValueInLimitsUseable(150));
    auto* eq = c.AddEqual();
    eq->SetEqualValue(307);
    eq->SetLimitCheckOn(true);
    EXPECT_TRUE(eq->IsValueInLimitUseable(307));
    EXPECT_FALSE(eq->IsValueInLimitUseable(308));
    // Masking the check makes the equal item admit other versions too.
    eq->SetLimitCheckOnEnabled(false);
    EXPECT_TRUE(eq->IsValueInLimitUseable(1));

    pugi::xml_document doc;
    ASSERT_TRUE(c.AddMaxMinEqLimitItemsToXMLNode(doc.append_child("ParamVersionLimits")));
    TVersionLimitMaxMinEqItems back(nullptr);
    ASSERT_TRUE(back.GetMaxMinEqLimitItemsFromXMLNode(doc.child("ParamVersionLimits")));
    ASSERT_EQ(back.Count(), 2);
    EXPECT_EQ(back.Items(0)->MaxValue(), 200u);
    EXPECT_FALSE(back.Items(0)->Editable());
    EXPECT_TRUE(back.Items(1)->EqModeOn());
    // The stored value type is compared with that of the collection, so a node of another type is
    // refused even though its items are intact.
    doc.child("ParamVersionLimits").attribute("ValueType") = 1;
    EXPECT_FALSE(back.GetMaxMinEqLimitItemsFromXMLNode(doc.child("ParamVersionLimits")));
}

TEST(AccessHelpersTest, SecurityWordsAndClasses)
{
    // The four user levels differ in one pair of bits in the low byte: 03, 0C, 30 and C0. The
    // special level and an unknown one such as 42 give 0.
    const std::pair<int, uint16_t> words[] = {{uALev_NUser, 0xC003}, {uALev_SUser, 0xC00C}, {uALev_CalUser, 0xC030},
                                              {uALev_ServiceUser, 0xC0C0}, {uALev_Special, 0}, {42, 0}};
    for (auto [level, word] : words)
        EXPECT_EQ(UserTypeAccessLevelToSecurityLevel(level), word) << level;
    // The segmented kinds keep their digits in byte items, so they share the class of a plain
    // byte.
    for (int t : {ptype_Byte, ptype_Segmented, ptype_Segmented_DC_BA, ptype_Segmented_D_C_BA})
        EXPECT_EQ(GetParamItemClassByRealType(t), TParamItemClass::TByteParamItem);
    EXPECT_EQ(GetParamItemClassByValueType(pvt_String), TParamItemClass::TStringParamItem);
    // A value type that is not known falls back to the base class.
    EXPECT_EQ(GetParamItemClassByValueType(9), TParamItemClass::TBaseParamItem);
}

TEST(DotTextTest, Forms)
{
    EXPECT_EQ(FloatToDotStr(-1), QStringLiteral("-1"));
    EXPECT_EQ(FloatToDotStr(30.1), QStringLiteral("30.1"));
    EXPECT_EQ(FloatToDotStr(0.001), QStringLiteral("0.001"));
    EXPECT_EQ(FloatToDotStr(1e20), QStringLiteral("1E20"));
    double v = 0;
    // Blanks around the number are accepted, and a failed read further down leaves the output as
    // it was.
    EXPECT_TRUE(DotStrToFloat(" 2.5 ", v));
    EXPECT_EQ(v, 2.5);
    EXPECT_FALSE(DotStrToFloat("abc", v));
    EXPECT_EQ(v, 2.5);
}

} // namespace
