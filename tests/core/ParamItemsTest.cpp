/*
 * Walks the parameter model from the bottom up: value texts, single items with limits, units,
 * states and rights, then real parameters, and last the collection. A real parameter gathers one
 * plain item or several digit segments under one number. A value set on it is split over its
 * segment items and put together again on reading. Items and real parameters point at each other,
 * so adding, renumbering and deleting must keep both sides in step. Changes are reported through
 * registered links and the collection's own handlers. Pointers returned by the add calls stay
 * owned by the collection.
 */
#include "core/BaseParamItem.h"
#include "core/ParamSpecValueConvert.h"
#include "core/ParameterItemsPHV3.h"
#include "core/RealParamItem.h"
#include "core/ValueConvert.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

// Counts the notices an item sends to a registered link.
struct Counter {
    // The callbacks capture this object, so a counter must stay where it was built. It has to be
    // declared after its item, so that it is destroyed first and can still reach the item to
    // unregister.
    explicit Counter(TBaseParamItem& item)
        : item(item)
    {
        link.OnChanged = [this](TObject*) { ++changed; };
        link.OnValueChanged = [this](TObject*) { ++valueChanged; };
        link.OnValueUnitChanged = [this](TObject*) { ++unitChanged; };
        item.RegisterLink(&link);
    }
    // Unregistered before the link member dies, or the item would keep a pointer to a dead link.
    ~Counter() { item.UnRegisterLink(&link); }
    TBaseParamItem& item;
    TParamItemEventLink link;
    int changed = 0, valueChanged = 0, unitChanged = 0;
};

TEST(ParamValueTextTest, Patterns)
{
    // The three counts are decimals, leading zeros and trailing zeros, in the order the pattern
    // builder takes them.
    struct Case {
        int d, l, t;
        const char* pattern;
    };
    // Three decimals of which two are forced give ".00#": two fixed places and one optional, with
    // no digit demanded before the point. Two forced places work even when the decimal count is 0.
    // All three counts at 0 give an empty pattern, which stands for the general form.
    const Case cases[] = {{3, 0, 0, "0.###"}, {3, 0, 2, ".00#"}, {0, 4, 0, "0000."}, {0, 0, 0, ""},
                          {2, 0, 2, ".00"},   {0, 0, 2, ".00"},  {2, 1, 0, "0.##"}};
    for (const Case& c : cases)
        EXPECT_EQ(BuildFloatFormatPattern(c.d, c.l, c.t), QString::fromLatin1(c.pattern)) << c.d << c.l << c.t;
}

TEST(ParamValueTextTest, FloatTexts)
{
    struct Case {
        int d, l, t;
        double value;
        const char* text;
    };
    // A half is rounded away from zero, so 0.25 at one decimal gives 0.3 and 12.5 without decimals
    // gives 0013. A small negative number that rounds to nothing loses its sign. The double
    // nearest 1.005 lies just below it, so two decimals give 1.00, whose optional zeros vanish and
    // leave 001. With trailing zeros forced and no leading ones, 0.5 shows as .50. Digits before
    // the point are not cut, however many there are.
    const Case cases[] = {
        {3, 0, 0, 1.0, "1"},        {3, 0, 0, 2.5, "2.5"},       {3, 0, 0, 3.14159, "3.142"},
        {3, 0, 0, 0.1234, "0.123"}, {3, 0, 0, -1.5, "-1.5"},     {3, 0, 0, -0.0001, "0"},
        {3, 0, 2, 2, "2.00"},       {3, 0, 2, 0.5, ".50"},       {3, 0, 2, 0.0004, ".00"},
        {0, 4, 0, 12, "0012"},      {0, 4, 0, 12.5, "0013"},     {0, 0, 0, 3.14159, "3.14159"},
        {0, 0, 0, 1e20, "1E20"},    {1, 0, 0, 0.25, "0.3"},      {2, 3, 0, 1.005, "001"},
        {6, 0, 0, 1e-7, "0"},       {3, 0, 0, NAN, "NAN"},       {3, 0, 0, 12345678.9, "12345678.9"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FormatFloatValue(c.value, c.d, c.l, c.t, QLatin1Char('.')), QString::fromLatin1(c.text))
            << c.value << " D" << c.d << " L" << c.l << " T" << c.t;
    // The separator is a parameter of the call and replaces only the point character in the
    // finished text.
    EXPECT_EQ(FormatFloatValue(2.5, 3, 0, 0, QLatin1Char(',')), QStringLiteral("2,5"));
    // The minus sign is not counted among the four digits.
    EXPECT_EQ(FormatIntegerValue(-7, 4), QStringLiteral("-0007"));
}

TEST(ParamItemTest, NewItemsAndTheirTexts)
{
    TFloatParamItem f(nullptr, 1);
    // Set explicitly so that the expected texts do not depend on the separator an item starts
    // with.
    f.SetDecimalSeparator(QLatin1Char('.'));
    EXPECT_EQ(f.DecimalNum(), 3);
    EXPECT_EQ(f.ValueInStr(), QStringLiteral("0"));
    EXPECT_TRUE(f.ValueValid());
    EXPECT_FALSE(f.ValueChanged());
    // This word allows reading but not writing, so a new item is read-only until another word is
    // set.
    EXPECT_EQ(f.SecurityLevel(), 0x8000);
    EXPECT_EQ(f.RealParamTypeValue(), ptype_Float);
    // A new item brings its own limits, one equal limit and the others as ranges. The later tests
    // switch on a range at index 1 without adding one.
    ASSERT_EQ(f.ValueLimits()->Count(), 3);
    EXPECT_NE(f.EqualValueLimit(), nullptr);
    EXPECT_FALSE(f.MaxMinValueLimit1()->EqModeOn());
    // Only the text is rounded to three decimals. The stored value keeps its digits, as the change
    // to 0 decimals shows further down.
    f.SetValue(3.14159);
    EXPECT_EQ(f.ValueInStr(), QStringLiteral("3.142"));
    f.SetDecimalNum(7);
    EXPECT_EQ(f.DecimalNum(), 3) << "more than 6 decimals is ignored";
    // With no count set, the number appears in the general form with all its digits and not
    // rounded to a whole number.
    f.SetDecimalNum(0);
    EXPECT_EQ(f.ValueInStr(), QStringLiteral("3.14159"));

    TIntegerParamItem i(nullptr, 2);
    // An integer item starts with four leading zeros, unlike a float item, so 7 shows as 0007
    // until the count is cleared.
    i.SetValue(7);
    EXPECT_EQ(i.ValueInStr(), QStringLiteral("0007"));
    i.SetLeadingZeroNum(0);
    EXPECT_EQ(i.ValueInStr(), QStringLiteral("7"));
    EXPECT_EQ(i.RealParamTypeValue(), ptype_Integer);

    TByteParamItem b(nullptr, 3);
    b.SetLeadingZeroNum(4);
    b.SetValue(7);
    EXPECT_EQ(b.ValueInStr(), QStringLiteral("7")) << "bytes ignore the counts";
}

TEST(ParamItemTest, AssignmentRules)
{
    TFloatParamItem f(nullptr, 1);
    Counter n(f);
    // A new item already holds 0. Assigning the same value returns false and sends no notice at
    // all.
    EXPECT_FALSE(f.SetValue(0)) << "the value it already has";
    EXPECT_EQ(n.valueChanged, 0);
    EXPECT_EQ(n.changed, 0);
    EXPECT_TRUE(f.SetValue(NAN));
    EXPECT_TRUE(f.SetValue(NAN)) << "NaN is always a new value";
    EXPECT_EQ(n.valueChanged, 2);
    // The second NaN pushed the first one into the history, so the value before the last is NaN as
    // well.
    EXPECT_TRUE(std::isnan(f.BeforeLastValue()));

    // Limits 0..10, outside refused only with the lock on.
    auto* range = f.ValueLimits()->Items(1);
    // The other limits of the item stay switched off. They do not admit a value on their own while
    // this range is being checked, otherwise 11 could not become invalid below.
    range->SetMinValue(0);
    range->SetMaxValue(10);
    range->SetMinValueCheckOn(true);
    range->SetMaxValueCheckOn(true);
    f.SetValue(5);
    EXPECT_TRUE(f.ValueValid());
    f.SetDisabledWrongValueAssigment(true);
    // A refused value leaves no trace: the value, its text and its validity all stay as they were
    // at 5.
    EXPECT_FALSE(f.SetValue(11));
    EXPECT_EQ(f.Value(), 5);
    EXPECT_EQ(f.ValueInStr(), QStringLiteral("5"));
    EXPECT_TRUE(f.ValueValid());
    // These calls only ask and assign nothing. Text is read as a number first, so "9.5" is judged
    // against 0 to 10 while "x" fails before the limits matter.
    EXPECT_FALSE(f.NewValueIsPossibleAssignIn(11.0));
    EXPECT_TRUE(f.NewValueIsPossibleAssignIn(QStringLiteral("9.5")));
    EXPECT_FALSE(f.NewValueIsPossibleAssignIn(QStringLiteral("x")));
    f.SetDisabledWrongValueAssigment(false);
    // Without the lock the same 11 is stored and only marked invalid.
    EXPECT_TRUE(f.SetValue(11));
    EXPECT_FALSE(f.ValueValid());
    // The value also differs from the saved one here, so the invalid state takes precedence over
    // the modified state.
    EXPECT_EQ(f.ModificationStates(), pMSt_Invalid);
    // The history holds 5 because the 11 refused earlier was never entered in it.
    EXPECT_EQ(f.BeforeLastValue(), 5);
    EXPECT_TRUE(f.SetValueToLast());
    EXPECT_EQ(f.Value(), 5);
}

TEST(ParamItemTest, IntegerAndByteConversions)
{
    TByteParamItem b(nullptr, 1);
    // A byte keeps the low eight bits of the whole number: 300 - 256 = 44. No range error is
    // raised.
    EXPECT_TRUE(b.SetValueFromFloat(300.0));
    EXPECT_EQ(b.Value(), 44);
    // Fractions are cut and not rounded, for text just as for numbers.
    b.SetValueInStr(QStringLiteral("7.9"));
    EXPECT_EQ(b.Value(), 7);
    EXPECT_FALSE(b.SetValueFromFloat(NAN));
    EXPECT_FALSE(b.SetValueFromFloat(1e300)) << "no whole number to keep the low bits of";

    TIntegerParamItem i(nullptr, 2);
    // Cutting goes toward zero, so -2.7 becomes -2 and not -3.
    EXPECT_TRUE(i.SetValueFromFloat(-2.7));
    EXPECT_EQ(i.Value(), -2);
    // 3e9 exceeds 2147483647. Unlike a byte, an integer item refuses the value and does not wrap
    // it.
    EXPECT_FALSE(i.SetValueFromFloat(3e9)) << "outside the 32-bit range";
    EXPECT_EQ(i.Value(), -2);
    // Unreadable text leaves the value alone.
    i.SetValueInStr(QStringLiteral("junk"));
    EXPECT_EQ(i.Value(), -2);
}

TEST(ParamItemTest, OutsideTextKeepsTheUsersSeparator)
{
    TFloatParamItem f(nullptr, 1);
    f.SetDecimalSeparator(QLatin1Char(','));
    // Input may use the dot although the item shows a comma. Both forms are read as the same kind
    // of number, and the output keeps the item's own separator.
    f.SetValueInStr(QStringLiteral("1.5"));
    EXPECT_EQ(f.Value(), 1.5);
    EXPECT_EQ(f.ValueInString(), QStringLiteral("1,5"));
    f.SetValueInStr(QStringLiteral("2,25"));
    EXPECT_EQ(f.Value(), 2.25);
    EXPECT_EQ(f.ValueInStr(), QStringLiteral("2,25"));
}

TEST(ParamItemTest, StatesAndSavedValues)
{
    TIntegerParamItem i(nullptr, 1);
    i.SetValue(5);
    EXPECT_TRUE(i.ValueChanged());
    EXPECT_EQ(i.ModificationStates(), pMSt_Modified);
    // The item is still modified at this point, so the insecure mark outranks the modified state.
    i.SetValueInsecure(true);
    EXPECT_EQ(i.ModificationStates(), pMSt_Insecure);
    i.SetValueInsecure(false);
    // The present value becomes the saved one, which ends the modified state without changing the
    // value.
    i.SetValueOkSaved();
    EXPECT_FALSE(i.ValueChanged());
    EXPECT_EQ(i.SavedValueInStr(), QStringLiteral("0005"));
    EXPECT_EQ(i.ModificationStates(), pMSt_NoIndication);
    // Setting a default does not touch the value. It takes the separate call below to bring the 12
    // in.
    i.SetDefaultValueInStr(QStringLiteral("12"));
    EXPECT_EQ(i.DefaultValue(), 12);
    EXPECT_TRUE(i.SetValueToDefault());
    EXPECT_EQ(i.Value(), 12);
    // The saved 5 was not affected by the move to the default, so it can still be restored.
    EXPECT_TRUE(i.SetValueToSaved());
    EXPECT_EQ(i.Value(), 5);
}

// A float counts as changed only when it shows otherwise than the saved
// value: the device's single 0.3 typed back as 0,3 is no change.
TEST(ParamItemTest, FloatChangedAsShownAtItsDecimals)
{
    struct Case {
        int decimals;
        double saved, typed;
        bool changed;
    };
    // The single-precision 0.3 is about 0.3000000119 as a double, which shows as 0.3 at three
    // decimals, just like the typed value. At two decimals 1.254 still shows as 1.25, while 1.256
    // shows as 1.26 and counts as a change.
    const Case cases[] = {
        {3, double(0.3f), 0.3, false},
        {3, double(0.3f), 0.4, true},
        {2, 1.25, 1.254, false},
        {2, 1.25, 1.256, true},
        {1, 10.0, 10.0, false},
        {0, double(0.3f), 0.3, true}, // no decimals set: the general form shows every digit
    };
    for (const Case& c : cases) {
        TFloatParamItem f(nullptr, 1);
        f.SetDecimalNum(uint8_t(c.decimals));
        f.SetValue(c.saved);
        f.SetValueOkSaved();
        ASSERT_FALSE(f.ValueChanged());
        // The detour matters where the typed value equals the saved one, as with 10.0. Assigning
        // it directly would be refused as the present value, and the changed state would not be
        // worked out again.
        f.SetValue(c.typed + 1); // a change on the way
        f.SetValue(c.typed);
        EXPECT_EQ(f.ValueChanged(), c.changed) << c.decimals << " " << c.saved << " " << c.typed;
        EXPECT_EQ(f.ModificationStates(), c.changed ? pMSt_Modified : pMSt_NoIndication) << c.typed;
    }
}

TEST(ParamItemTest, StringItem)
{
    TStringParamItem s(nullptr, 1);
    Counter n(s);
    s.SetStrMaxLength(5);
    // The text is cut to five characters before it is compared, so a second assignment of the same
    // long text finds "abcde" already there and returns false.
    EXPECT_TRUE(s.SetValue(QStringLiteral("abcdefg")));
    EXPECT_EQ(s.Value(), QStringLiteral("abcde"));
    EXPECT_FALSE(s.SetValue(QStringLiteral("abcdefg"))) << "the same text once cut";
    // Taken after the assignments, so that the one notice caused by shortening the length can be
    // told apart.
    const int before = n.valueChanged;
    // A lower maximum also cuts the text already stored, and this counts as a change of value.
    s.SetStrMaxLength(3);
    EXPECT_EQ(s.Value(), QStringLiteral("abc"));
    EXPECT_EQ(n.valueChanged, before + 1);
    // Zero means no maximum, so all 18 characters are kept.
    s.SetStrMaxLength(0);
    s.SetValue(QStringLiteral("a much longer text"));
    EXPECT_EQ(s.Value().size(), 18);
    s.SetSavedValue(QStringLiteral("saved"));
    s.SetDefaultValue(QStringLiteral("def"));
    EXPECT_EQ(s.SavedValueInStr(), QStringLiteral("saved"));
    EXPECT_EQ(s.DefaultValueInStr(), QStringLiteral("def"));
    EXPECT_TRUE(s.ValueChanged());
    // Characters the limits refuse are dropped by the checked assignment.
    auto* range = s.ValueLimits()->Items(1);
    range->SetMinValue(QLatin1Char('a'));
    range->SetMaxValue(QLatin1Char('z'));
    range->SetMinValueCheckOn(true);
    range->SetMaxValueCheckOn(true);
    // The checked assignment filters instead of refusing: the digits lie outside a to z and are
    // left out, and the letters are stored.
    EXPECT_TRUE(s.SetValueWithCheck(QStringLiteral("a1b2")));
    EXPECT_EQ(s.Value(), QStringLiteral("ab"));
}

TEST(ParamItemTest, VisibilityAndEditabilityForTheFourUsers)
{
    // The four users in order, each with a pair of bits in the low byte. The columns of the table
    // follow the same order.
    const uint16_t users[] = {0xC003, 0xC00C, 0xC030, 0xC0C0};
    struct Case {
        uint16_t word;
        bool visible[4], readable[4], editable[4], writeable[4];
    };
    // The top bit 0x8000 allows reading and 0x4000 allows writing. In the low byte the lower bit
    // of a pair makes the item visible to that user and the upper bit makes it editable, so 0x8055
    // is visible to all four and editable by none. An empty low byte restricts nobody, as with
    // 0x8000, but 0xC100 shuts out all four although its low byte is empty too.
    const Case cases[] = {
        {0x8000, {1, 1, 1, 1}, {1, 1, 1, 1}, {1, 1, 1, 1}, {0, 0, 0, 0}},
        {0xC0FF, {1, 1, 1, 1}, {1, 1, 1, 1}, {1, 1, 1, 1}, {1, 1, 1, 1}},
        {0x8055, {1, 1, 1, 1}, {1, 1, 1, 1}, {0, 0, 0, 0}, {0, 0, 0, 0}},
        {0xC00F, {1, 1, 0, 0}, {1, 1, 0, 0}, {1, 1, 0, 0}, {1, 1, 0, 0}},
        {0x4080, {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 1}, {0, 0, 0, 1}},
        {0x0000, {1, 1, 1, 1}, {0, 0, 0, 0}, {1, 1, 1, 1}, {0, 0, 0, 0}},
        {0xC100, {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}},
    };
    TFloatParamItem f(nullptr, 1);
    for (const Case& c : cases) {
        f.SetSecurityLevel(c.word);
        for (int u = 0; u < 4; ++u) {
            // Puts the word and the user into each failure message, since the four checks are the
            // same lines for every case.
            SCOPED_TRACE(testing::Message() << std::hex << c.word << " user " << users[u]);
            EXPECT_EQ(f.IsVisibleMe(users[u]), c.visible[u]);
            EXPECT_EQ(f.IsReadableMe(users[u]), c.readable[u]);
            EXPECT_EQ(f.IsEditableMe(users[u]), c.editable[u]);
            EXPECT_EQ(f.IsWriteableMe(users[u]), c.writeable[u]);
        }
    }
    f.SetSecurityLevel(0x8000);
    EXPECT_TRUE(f.ReadOnly());
    // The word is put together from single rights: 0x4000 for writing and 0x0001 for the first
    // user's visibility. No reading right is among them, so the item is write-only.
    f.SetSecurityAccessLevel(AccessLevelBit(pALev_NUserVisible) | AccessLevelBit(paLev_AllUserWriteAccess));
    EXPECT_EQ(f.SecurityLevel(), 0x4001);
    EXPECT_TRUE(f.WriteOnly());
    // Going read-only also takes the writing right away, so the two modes cannot hold together.
    f.SetReadOnly(true);
    EXPECT_TRUE(f.ReadOnly());
    EXPECT_FALSE(f.IsWriteAccess());
}

TEST(ParamItemTest, DisplayNames)
{
    TByteParamItem b(nullptr, 12);
    // The ID alone gives no name. The text appears once the number and the caption are set.
    EXPECT_EQ(b.DisplayName(), QString());
    b.SetParameterNumberID(5);
    b.SetCaption(QStringLiteral("Range"));
    // The segment letter goes between the number, padded to two digits, and the caption. It is
    // left out again when the item is not segmented.
    b.SetParameterSegmentedType(pst_SegmentedB);
    EXPECT_EQ(b.DisplayName(), QStringLiteral("P05_B_Range (PID=12)"));
    b.SetParameterSegmentedType(pst_NotSegmented);
    EXPECT_EQ(b.DisplayName(), QStringLiteral("P05_Range (PID=12)"));
}

class UnitItemTest : public ::testing::Test {
protected:
    UnitItemTest()
    {
        // The converter and the unit table are attached before the automatic modes and the code,
        // so that code 45 can be turned into its unit text at once.
        item.SetValueConverterComp(&converter);
        item.SetUnitCodeTableComp(&table);
        item.SetAutoValueConvertOnByUnitCode(true);
        item.SetAutoValueUnitByValueUnitCodeOn(true);
        item.SetValueUnitCode(45);
        item.SetValueOkSavedWithUnit();
        // Set after the code, so the item holds 2 in unit 45 and no conversion has touched that
        // number.
        item.SetValue(2);
    }
    THARTUnitCodeTableComp table;
    THARTValueConverter converter;
    // Declared last and so destroyed first, while the table and the converter it refers to still
    // exist.
    TFloatParamItem item{nullptr, 1};
};

TEST_F(UnitItemTest, CodeChangeConvertsOnlyOutsideABracket)
{
    Counter n(item);
    EXPECT_EQ(item.GetValueUnitForced(), QStringLiteral("m"));
    // In the bracket only the code is replaced. The number stays 2, which from now on means 2 in
    // unit 44.
    item.BeginUpdate();
    item.SetValueUnitCode(44);
    item.EndUpdate();
    EXPECT_EQ(item.Value(), 2) << "no conversion inside a bracket";
    EXPECT_EQ(item.ValueUnitCode(), 44);
    item.SetValueUnitCode(45);
    // The factor is the converter's own, so the rounder 0.3048 would not pass here. The result is
    // about 0.6096.
    EXPECT_DOUBLE_EQ(item.Value(), 2 * 0.3048037064);
    EXPECT_EQ(item.GetValueUnitForced(), QStringLiteral("m"));
    EXPECT_GE(n.unitChanged, 2);
    const int unitNotices = n.unitChanged;
    item.SetValueUnitCode(45);
    EXPECT_EQ(n.unitChanged, unitNotices) << "same code, no unit dependence: nothing";
    // No conversion leads from unit 45 to 51. The new code is kept all the same, and the number
    // stays as it was under the old one.
    item.SetValueUnitCode(51);
    EXPECT_EQ(item.ValueUnitCode(), 51) << "a failed conversion still stores the code";
    EXPECT_DOUBLE_EQ(item.Value(), 2 * 0.3048037064);
}

TEST_F(UnitItemTest, HiddenUnitAndCopies)
{
    // Hiding affects only the plain unit text. The forced call still returns it.
    item.SetValueUnitVisible(false);
    EXPECT_EQ(item.ValueUnit(), QString());
    EXPECT_EQ(item.GetValueUnitForced(), QStringLiteral("m"));
    TFloatParamItem copy(nullptr, 9);
    ASSERT_TRUE(copy.Assign(&item));
    // The copy takes over the source's ID and gives up its own 9.
    EXPECT_EQ(copy.ParameterID(), 1);
    EXPECT_EQ(copy.Value(), 2);
    // The history is not carried over: the source held 0 before its 2, but the copy starts with
    // its present value in both places.
    EXPECT_EQ(copy.BeforeLastValue(), 2);
    EXPECT_EQ(copy.GetValueUnitForced(), QStringLiteral("m")) << "a hidden unit keeps its text in the copy";
    // The converter is shared by reference and not duplicated, so it must serve both items.
    EXPECT_EQ(copy.ValueConverterComp(), &converter);
}

TEST(ParamItemTest, ComponentReferencesDropWhenDestroyed)
{
    TFloatParamItem f(nullptr, 1);
    {
        // Dies before the item does. The item has to drop its pointer by itself, since nothing
        // here detaches the converter.
        THARTValueConverter converter;
        f.SetValueConverterComp(&converter);
        EXPECT_EQ(f.ValueConverterComp(), &converter);
    }
    EXPECT_EQ(f.ValueConverterComp(), nullptr);
}

TEST(ParamItemTest, ValueNamesOfTheSelectedList)
{
    TIntegerParamItem i(nullptr, 1);
    TValueNameList* list = i.ValueNameListsTable()->Add()->ValueNameList();
    // Lists are found by group and not by their place in the table. The selected group starts at
    // 0, so this list stays unused until group 2 is chosen.
    list->SetGroupID(2);
    TValueNameListItem* e = list->Add();
    e->SetCaption(QStringLiteral("High"));
    e->SetValue(3);
    e->SetCode(9);
    EXPECT_EQ(i.SelectedValueNameList(), nullptr) << "group 0 has no list";
    i.SetSelectedValueNameListGroupIndex(2);
    EXPECT_EQ(i.SelectedValueNameList(), list);
    // The value 3 leads to the entry with its caption and code. For 4 there is no entry, and the
    // name is empty.
    i.SetValue(3);
    EXPECT_EQ(i.GetNameFromSelectedVNListBySelfValue(), QStringLiteral("High"));
    EXPECT_EQ(i.GetCodeFromSelectedVNListBySelfValue(), 9);
    EXPECT_EQ(i.GetNameFromSelectedVNListByValue(4), QString());
    // The index counts within the selected group, which has just one list. Index 1 therefore
    // selects nothing, and lookups fall back to 0.
    i.SetSelectedValueNameListIndex(1);
    EXPECT_EQ(i.SelectedValueNameList(), nullptr);
    EXPECT_EQ(i.GetCodeFromSelectedVNListByValue(3), 0);
}

// ---- real parameters

class RealParamTest : public ::testing::Test {
protected:
    // Uses the fixed number 7, so a test can call it once for each real parameter it keeps.
    TRealParamItem* Segmented(TRParamType kind, TParamDigits digits)
    {
        return items.AddNewParameters(7, kind, digits);
    }
    // Reports a failed read as a test failure but still returns 0, so the caller's comparison goes
    // on.
    uint8_t Digit(TRealParamItem* r, TParamDigitType d)
    {
        uint8_t v = 0;
        EXPECT_TRUE(r->GetValueATDigit(d, v));
        return v;
    }
    TParameterItemsPHV3 items{nullptr};
    // One bit for each of the segments A to D.
    static constexpr TParamDigits kABCD = 0x0F;
    static constexpr TParamDigits kACD = DigitBit(pDigT_SegmentA) | DigitBit(pDigT_SegmentC) | DigitBit(pDigT_SegmentD);
    static constexpr TParamDigits kAC = DigitBit(pDigT_SegmentA) | DigitBit(pDigT_SegmentC);
};

TEST_F(RealParamTest, SegmentedKindsBothWays)
{
    // The value set and the value read may differ, because digits without a segment of their own
    // are lost.
    struct Case {
        TRParamType kind;
        TParamDigits digits;
        double value;
        uint8_t a, b, c, d;
        double reads;
        const char* text;
        double textReadsBack; // the DC_BA text drops C's leading zero share
    };
    // The first kind gives each segment one decimal digit, and D takes all that is left, so 12345
    // puts 12 into D. Without B, 4321 loses its tens and reads 4301, with an underscore in the
    // text. The DC_BA kind works in pairs of digits: 1005 gives A 5 and C 10, whose text "105" is
    // read back as A 5 and C 1. The D_C_BA kind mixes both, so 2345 gives A 45, C 3 and D 2.
    const Case cases[] = {
        {ptype_Segmented, kABCD, 4321, 1, 2, 3, 4, 4321, "4321", 4321},
        {ptype_Segmented, kACD, 4321, 1, 0, 3, 4, 4301, "43_1", 4301},
        {ptype_Segmented, kABCD, 12345, 5, 4, 3, 12, 12345, "12345", 12345},
        {ptype_Segmented_DC_BA, kAC, 1011, 11, 0, 10, 0, 1011, "1011", 1011},
        {ptype_Segmented_DC_BA, kAC, 1005, 5, 0, 10, 0, 1005, "105", 105},
        {ptype_Segmented_D_C_BA, kACD, 2345, 45, 0, 3, 2, 2345, "2345", 2345},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.kind << " " << c.value);
        // A fresh collection for each case, because number 7 is reused with another kind and other
        // digits.
        TParameterItemsPHV3 coll(nullptr);
        TRealParamItem* r = coll.AddNewParameters(7, c.kind, c.digits);
        ASSERT_NE(r, nullptr);
        EXPECT_TRUE(r->SetValue(c.value));
        EXPECT_EQ(Digit(r, pDigT_SegmentA), c.a);
        // Reading a segment that is not assigned would fail the test inside Digit, so it is asked
        // for first.
        if (r->IsAssignedDigit(pDigT_SegmentB)) {
            EXPECT_EQ(Digit(r, pDigT_SegmentB), c.b);
        }
        EXPECT_EQ(Digit(r, pDigT_SegmentC), c.c);
        if (r->IsAssignedDigit(pDigT_SegmentD)) {
            EXPECT_EQ(Digit(r, pDigT_SegmentD), c.d);
        }
        EXPECT_EQ(r->Value(), c.reads);
        EXPECT_EQ(r->ValueInStr(), QString::fromLatin1(c.text));
        // And back from the text into a cleared parameter.
        r->SetValue(0);
        EXPECT_TRUE(r->SetValueInStr(QString::fromLatin1(c.text)));
        EXPECT_EQ(r->Value(), c.textReadsBack);
    }
}

TEST_F(RealParamTest, ValuesTheSegmentsCannotHoldAreRefused)
{
    TRealParamItem* r = Segmented(ptype_Segmented_DC_BA, kAC);
    ASSERT_TRUE(r->SetValue(1234));
    // For 25600 the upper pair would have to be 256, one more than a byte holds. Each refusal
    // leaves both segments as they were, 34 in A and 12 in C.
    const double refused[] = {-1, NAN, 25600, 1e18};
    for (double v : refused) {
        EXPECT_FALSE(r->SetValue(v)) << v;
        EXPECT_EQ(r->Value(), 1234) << v;
    }
    // Text passes the same range check: 99999 would need 999 in C.
    EXPECT_FALSE(r->SetValueInStr(QStringLiteral("99999")));
    // The largest value of this kind with A and C: 255 times 100 plus 99.
    EXPECT_TRUE(r->SetValue(25599)) << "C holds up to 255";
    EXPECT_FALSE(r->SetValueATDigit(pDigT_SegmentA, 100)) << "A holds two digits";
    EXPECT_TRUE(r->SetValueATDigit(pDigT_SegmentA, 99));
    EXPECT_FALSE(r->SetValueATDigit(pDigT_SegmentB, 1)) << "no B in this kind";

    TParameterItemsPHV3 coll(nullptr);
    TRealParamItem* s = coll.AddNewParameters(8, ptype_Segmented, kABCD);
    EXPECT_FALSE(s->SetValueATDigit(pDigT_SegmentB, 10)) << "one decimal digit";
    EXPECT_FALSE(s->SetValue(256000)) << "D above 255";
    // D takes 255 and the lower three segments 9 each, the highest value four segments can carry.
    EXPECT_TRUE(s->SetValue(255999));
}

TEST_F(RealParamTest, PlainKinds)
{
    // Adding an item also creates the real parameter for its number, and each of the two then
    // refers to the other.
    TBaseParamItem* item = items.Add(ptype_Integer, 3, pst_NotSegmented);
    TRealParamItem* r = items.RealParameterItems()->GetItemByParamNumberID(3);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->Parameter(), item);
    EXPECT_EQ(item->MyRealParamItem(), r);
    EXPECT_EQ(r->DisplayName(), QStringLiteral("P03"));
    // The integer item behind the parameter cuts the fraction, so a following -2 is already the
    // current value.
    EXPECT_TRUE(r->SetValue(-2.7));
    EXPECT_EQ(r->Value(), -2);
    EXPECT_FALSE(r->SetValue(-2)) << "the current value";
    item->SetValueUnit(QStringLiteral("m"));
    r->SetValueUnit(QStringLiteral("ft"));
    EXPECT_EQ(r->ValueUnit(), QStringLiteral("ft"));

    TByteParamItem* other = static_cast<TByteParamItem*>(items.Add(ptype_Byte, 4, pst_NotSegmented));
    EXPECT_FALSE(r->SetParameter(other)) << "a byte item cannot be an integer parameter";
    TRealParamItem* seg = Segmented(ptype_Segmented, kAC);
    // The segments are listed from D down to A with an underscore for each one missing: no D, then
    // C, no B, then A.
    EXPECT_EQ(seg->DisplayName(), QStringLiteral("P07_SEGMENTED__C_A"));
}

TEST_F(RealParamTest, ItemLifetimes)
{
    TBaseParamItem* item = items.Add(ptype_Float, 3, pst_NotSegmented);
    TRealParamItem* r3 = items.RealParameterItems()->GetItemByParamNumberID(3);
    // The number changes: the item moves, and the old slot is emptied.
    item->SetParameterNumberID(4);
    TRealParamItem* r4 = items.RealParameterItems()->GetItemByParamNumberID(4);
    ASSERT_NE(r4, nullptr);
    EXPECT_EQ(r4->Parameter(), item);
    EXPECT_EQ(r3->Parameter(), nullptr);
    EXPECT_EQ(item->MyRealParamItem(), r4);
    // Removal by the item, whatever its number says now.
    items.Delete(item->Index());
    EXPECT_EQ(r4->Parameter(), nullptr);
    EXPECT_TRUE(r4->IsAssignedEmpty());

    // A real parameter deleted while it holds items leaves no back reference.
    TRealParamItem* seg = Segmented(ptype_Segmented, kAC);
    TBaseParamItem* a = seg->GetParamSubItem(pDigT_SegmentA);
    ASSERT_NE(a, nullptr);
    // Takes a parameter number. The segment items outlive the real parameter in the item
    // collection, so they have to be deleted there by their own position.
    items.RealParameterItems()->DeleteItem(7);
    EXPECT_EQ(a->MyRealParamItem(), nullptr);
    items.Delete(a->Index());

    // Deleting a segment's item keeps the real parameter usable.
    items.RealParameterItems()->SetAutoDelEmptyItem(true);
    TRealParamItem* s9 = items.AddNewParameters(9, ptype_Segmented, DigitBit(pDigT_SegmentA));
    const int before = items.Count();
    // Removing the only segment through the real parameter itself deletes the item but keeps the
    // parameter, even though automatic deletion is on. Removing items through the collection, as
    // done below for number 10, does delete it.
    EXPECT_TRUE(s9->DelSubitemFromSegment(pDigT_SegmentA));
    EXPECT_EQ(items.Count(), before - 1);
    EXPECT_TRUE(items.RealParameterItems()->ItemIsExist(9));
    // With auto delete on, removing the last item deletes the real parameter.
    items.AddNewParameters(10, ptype_Segmented, DigitBit(pDigT_SegmentB));
    ASSERT_TRUE(items.RealParameterItems()->ItemIsExist(10));
    items.DelParameters(10, false);
    EXPECT_FALSE(items.RealParameterItems()->ItemIsExist(10));
}

TEST_F(RealParamTest, UploadDownloadMarks)
{
    items.Add(ptype_Float, 1, pst_NotSegmented);
    items.Add(ptype_Float, 2, pst_NotSegmented);
    TRealParamItems* reals = items.RealParameterItems();
    // -1 is the answer while no parameter is marked.
    EXPECT_EQ(reals->GetDwnlUplSCount(), -1);
    EXPECT_TRUE(reals->DwnlUplCheckedParamNumberID(2, true));
    // Number 5 does not exist, so nothing is marked.
    EXPECT_FALSE(reals->DwnlUplCheckedParamNumberID(5, true));
    EXPECT_EQ(reals->GetDwnlUplSCount(), 1);
    // With the flag set, only marked parameters take the state. Number 2 changes, while number 1
    // keeps its undefined state and is counted under it below.
    reals->SetAllItemDwnlUplStatusState(rpUDS_ErrorWriteProtected, true);
    EXPECT_EQ(reals->CountDwnlUplStatusStateItems(UDStateBit(rpUDS_ErrorWriteProtected), false), 1);
    EXPECT_EQ(reals->CountDwnlUplStatusStateItems(UDStateBit(rpUDS_NotDef), false), 1);
    // Number 2 is already in use, and a negative number is refused by Add and Insert alike.
    EXPECT_EQ(reals->Add(2, ptype_Float), nullptr);
    EXPECT_EQ(reals->Add(-1, ptype_Float), nullptr);
    EXPECT_EQ(reals->Insert(0, -1, ptype_Float), nullptr);
}

// ---- the collection

TEST(ParameterItemsTest, AddRulesAndMessages)
{
    TParameterItemsPHV3 c(nullptr);
    ASSERT_NE(c.Add(0, ptype_Integer, pst_NotSegmented, 5), nullptr);
    EXPECT_EQ(c.Add(1, ptype_Segmented, pst_SegmentedB, 5), nullptr) << "5 is not segmented";
    // Two segments may share number 6 as long as their digits and their IDs differ.
    ASSERT_NE(c.Add(2, ptype_Segmented, pst_SegmentedA, 6), nullptr);
    ASSERT_NE(c.Add(3, ptype_Segmented, pst_SegmentedB, 6), nullptr);
    EXPECT_EQ(c.Add(4, ptype_Segmented, pst_SegmentedB, 6), nullptr) << "digit B taken";
    EXPECT_EQ(c.Add(4, ptype_Segmented, pst_NotSegmented, 8), nullptr) << "segmented kind needs a digit";
    EXPECT_EQ(c.LastErrorText(), QString()) << "dupIgnore refuses silently";

    c.SetDuplicates(dupError);
    // The ID is tested before anything else can object: 0 is taken, while number 9 would be free.
    EXPECT_EQ(c.Add(0, ptype_Float, pst_NotSegmented, 9), nullptr);
    EXPECT_EQ(c.LastErrorText(), QStringLiteral("Already exist in this item ID (PID = 0)"));
    // Here the ID is free and the number is the obstacle, as 6 already belongs to a segmented
    // parameter.
    EXPECT_EQ(c.Add(7, ptype_Float, pst_NotSegmented, 6), nullptr);
    EXPECT_EQ(c.LastErrorText(), QStringLiteral("Already exist in this item ID (ParameterNumberID = 6)"));
    // The message of the earlier refusal is cleared as well, so an empty text does not mean
    // success. The null return does.
    EXPECT_EQ(c.Add(-1, ptype_Float, pst_NotSegmented, 9), nullptr);
    EXPECT_EQ(c.LastErrorText(), QString()) << "ID -1 is refused without a message";

    // Sharing a number is now allowed: 5 already belongs to the integer item and gets a second
    // one.
    c.SetDuplicates(dupAccept);
    EXPECT_NE(c.Add(7, ptype_Float, pst_NotSegmented, 5), nullptr);
    EXPECT_EQ(c.LastParamID(), 7);
}

TEST(ParameterItemsTest, NextFreeParamID)
{
    TParameterItemsPHV3 c(nullptr);
    EXPECT_EQ(c.GetNextFreeParamID(), 0);
    // Leaves a gap at 3. The parameter numbers are the IDs plus 10, so the two cannot be confused
    // below.
    for (int id : {0, 1, 2, 4})
        c.Add(id, ptype_Float, pst_NotSegmented, 10 + id);
    struct Case {
        int last, next;
    };
    // The search starts behind the last added ID and skips those in use. After 1 it passes 2 and
    // finds 3, but after 4 it gives 5 and does not go back to the gap.
    for (const Case& k : {Case{1, 3}, Case{2, 3}, Case{4, 5}}) {
        // LastParamID follows the last add.
        c.DelParameters(10 + k.last, true);
        // Adding the same ID again moves the starting point and leaves the set of used IDs as it
        // was.
        c.Add(k.last, ptype_Float, pst_NotSegmented, 10 + k.last);
        EXPECT_EQ(c.GetNextFreeParamID(), k.next) << k.last;
    }
}

TEST(ParameterItemsTest, LookupsAndValuesByNumber)
{
    TParameterItemsPHV3 c(nullptr);
    c.Add(0, ptype_Integer, pst_NotSegmented, 1);
    c.Add(1, ptype_Byte, pst_NotSegmented, 2);
    c.Add(2, ptype_String, pst_NotSegmented, 3);
    // Creates two items under one number, so the collection now holds five items but only four
    // parameters.
    c.AddNewParameters(4, ptype_Segmented, DigitBit(pDigT_SegmentA) | DigitBit(pDigT_SegmentC));
    EXPECT_EQ(c.ParameterItemsCount(), 4);
    EXPECT_NE(c.GetItemIntegerType(0), nullptr);
    // The typed lookups return null for an item of another type instead of a wrongly cast pointer.
    EXPECT_EQ(c.GetItemFloatType(0), nullptr);
    EXPECT_NE(c.GetItemByParamNumberIDAndParamDigitSType(4, pdst_DigitC), nullptr);
    EXPECT_EQ(c.GetItemByParamNumberIDAndParamDigitSType(4, pdst_DigitB), nullptr);
    // The number is converted to the type of the item found: the integer item cuts 2.9 to 2, and
    // the byte item keeps 44 of 300.
    EXPECT_TRUE(c.SetParamValueByParamNumberID(1, pdst_NotSegmented, 2.9));
    EXPECT_EQ(c.GetItemByParamNumberIDIntegerType(1)->Value(), 2);
    EXPECT_TRUE(c.SetParamValueByParamNumberID(2, pdst_NotSegmented, 300.0));
    EXPECT_EQ(c.GetItemByParamNumberIDByteType(2)->Value(), 44);
    // A string item takes text but no number, and an integer item takes text only if it can be
    // read as one.
    EXPECT_FALSE(c.SetParamValueByParamNumberID(3, pdst_NotSegmented, 1.0));
    EXPECT_TRUE(c.SetParamValueByParamNumberID(3, pdst_NotSegmented, QStringLiteral("abc")));
    EXPECT_FALSE(c.SetParamValueByParamNumberID(1, pdst_NotSegmented, QStringLiteral("abc")));
    EXPECT_FALSE(c.SetParamValueByParamNumberID(99, pdst_NotSegmented, 1.0));
}

TEST(ParameterItemsTest, ValidityAndMarks)
{
    TParameterItemsPHV3 c(nullptr);
    // Having nothing to check counts as not valid, for the whole collection as well as for a
    // selection.
    EXPECT_FALSE(c.Valid()) << "an empty collection";
    c.Add(0, ptype_Float, pst_NotSegmented, 1);
    c.Add(1, ptype_Float, pst_NotSegmented, 2)->SetParamGroup(pt_Service);
    // Gives the second item both reading and writing for all four users, while the first stays
    // read-only as created.
    c.GetItem(1)->SetSecurityLevel(0xC0FF);
    EXPECT_TRUE(c.Valid());
    EXPECT_FALSE(c.IsAllSelectedItemValid(false)) << "nothing selected";
    c.SelectAll(true);
    EXPECT_TRUE(c.IsAllSelectedItemValid(true));
    // The group mask limits the marking, so only the service item is checked.
    c.CheckedAll(GroupBit(pt_Service), false, false);
    EXPECT_FALSE(c.GetItem(0)->Checked());
    EXPECT_TRUE(c.GetItem(1)->Checked());
    c.GetItem(0)->SetEnabled(false);
    c.DwnlUplCheckedAll(false, false);
    EXPECT_FALSE(c.GetItem(0)->UplDwnChecked()) << "disabled items are skipped";
    // The second flag brings the disabled items in as well.
    c.DwnlUplCheckedAll(false, true);
    EXPECT_TRUE(c.GetItem(0)->UplDwnChecked());
    // The cast relies on the item having been added as a float above.
    static_cast<TFloatParamItem*>(c.GetItem(1))->SetValue(3);
    EXPECT_TRUE(c.IsAnyParamValueChanged(false));
    c.SetAllParamValueToSavedValue(false, true);
    EXPECT_FALSE(c.IsAnyParamValueChanged(false));
}

TEST(ParameterItemsTest, NoticesLinksFirstThenOwnHandlers)
{
    TParameterItemsPHV3 c(nullptr);
    c.Add(0, ptype_Float, pst_NotSegmented, 1);
    QStringList order;
    TParameterItemsPHV3EventLink link;
    link.OnItemDel = [&](TObject*, TBaseParamItem*) { order << QStringLiteral("link"); };
    c.OnItemDel = [&](TObject*, TBaseParamItem*) { order << QStringLiteral("own"); };
    int selected = 0;
    c.OnItemSelected = [&](TObject*, TBaseParamItem*) { ++selected; };
    c.RegisterLink(&link);
    c.GetItem(0)->SetSelected(true);
    EXPECT_EQ(selected, 1);
    // Cleared first, so that the modified state checked below can only come from the deletion.
    c.SetModified(false);
    c.Delete(0);
    EXPECT_EQ(order, QStringList({QStringLiteral("link"), QStringLiteral("own")}));
    EXPECT_TRUE(c.Modified());
    // The link was declared after the collection and is destroyed before it, so it has to be taken
    // out here.
    c.UnRegisterLink(&link);
}

TEST(ParameterItemsTest, TimeStampModes)
{
    TParameterItemsPHV3 c(nullptr);
    auto* ro = static_cast<TFloatParamItem*>(c.Add(0, ptype_Float, pst_NotSegmented, 1));
    ro->SetSecurityLevel(0x8000);
    c.SetLastChangedTimeMode(tsmt_ExceptReadOnly);
    // Read after the item was added and the mode was set, so that only the assignment below could
    // move it.
    const TDateTime before = c.LastChanged();
    ro->SetValue(5);
    // The item's word makes it read-only, and in this mode its changes do not move the time of the
    // collection.
    EXPECT_EQ(c.LastChanged(), before);
    c.SetLastChangedTimeMode(tsmt_All);
    ro->SetValue(6);
    // The collection takes over the item's own time stamp, so the two are equal and not merely
    // close.
    EXPECT_EQ(c.LastChanged(), ro->LastChangedTime());
    EXPECT_GT(c.LastChanged(), 0);
}

TEST(ParameterItemsTest, AssignCopiesItemsAndRealParameters)
{
    TParameterItemsPHV3 src(nullptr);
    src.AddNewParameters(4, ptype_Segmented_DC_BA, DigitBit(pDigT_SegmentA) | DigitBit(pDigT_SegmentC));
    src.Add(9, ptype_Float, pst_NotSegmented, 1);
    src.RealParameterItems()->GetItemByParamNumberID(4)->SetCaptionName(QStringLiteral("Seg"));
    src.RealParameterItems()->GetItemByParamNumberID(4)->SetValue(1011);
    TParameterItemsPHV3 dst(nullptr);
    ASSERT_TRUE(dst.Assign(&src));
    // The segmented parameter contributes two items and the float one.
    EXPECT_EQ(dst.Count(), 3);
    TRealParamItem* r = dst.RealParameterItems()->GetItemByParamNumberID(4);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->CaptionName(), QStringLiteral("Seg"));
    // The copied value is again spread over segments, 11 in A and 10 in C, and is read from the
    // copy's own items.
    EXPECT_EQ(r->Value(), 1011);
    EXPECT_NE(r->GetParamSubItem(pDigT_SegmentA), src.GetItem(0)) << "its own items";
    EXPECT_EQ(dst.LastParamID(), src.LastParamID());
}

// ---- the special conversion of parameter 396

TEST(SpecValueConvertTest, Parameter396)
{
    // The attribute belongs to the source item and decides how its number is written as text: 17
    // selects hexadecimal, 0 decimal.
    struct Case {
        double source;
        int attribute;
        double expected;
        bool converted;
    };
    // The source becomes a text of eight digits, and its characters 6 to 8 are read as the result.
    // 519 is 2 times 256 plus 7, hence 207 in hexadecimal. With the minus sign in front of -207
    // the same places hold 020, which gives 20.
    const Case cases[] = {
        {207, 0, 207, true},        // "00000207": 2.07
        {12345678, 0, 678, true},   // digits 6-8 of the text
        {519, 17, 207, true},       // hexadecimal "00000207"
        {0xABC, 17, 999, false},    // "00000abc": not digits, a failure, unchanged
        {-207, 0, 20, true},        // "-00000207": the sign shifts the digits
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source);
        TParameterItemsPHV3 items(nullptr);
        auto* src = items.Add(0, ptype_Float, pst_NotSegmented, 130);
        auto* dst = items.Add(1, ptype_Float, pst_NotSegmented, 396);
        src->SetAttribute(c.attribute);
        src->MyRealParamItem()->SetValue(c.source);
        // A value none of the conversions produces, so a failed one can be recognised by it.
        dst->MyRealParamItem()->SetValue(999);
        dst->SetMySpecValueConvertFunction(ParameterHolderV3Parameters130MySpecValueConvertFunction);
        // Only the step from real parameter to real parameter is converted. Another kind of step,
        // or a missing source, returns false and leaves the 999 for the call that follows.
        EXPECT_FALSE(dst->RunSpecValueConvertFunction(src, dpVWhichValueSet_SubParamValue));
        EXPECT_FALSE(ParameterHolderV3Parameters130MySpecValueConvertFunction(dst, nullptr, dpVWhichValueSet_RealToReal));
        EXPECT_EQ(dst->RunSpecValueConvertFunction(src, dpVWhichValueSet_RealToReal), c.converted);
        EXPECT_EQ(dst->MyRealParamItem()->Value(), c.expected);
    }
}

} // namespace
