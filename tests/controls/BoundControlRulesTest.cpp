// Rules of the parameter-bound controls that need no display: number entry,
// the one input check and its texts, hint placement, access rules, state
// icons and the composite layout.
#include "controls/MyBaseControlLayout.h"
#include "controls/MyHintWindowRules.h"
#include "controls/MyPHEditRules.h"
#include "controls/PHControlBinding.h"
#include "controls/ParamInputCheck.h"
#include "core/HARTUnitCodeTable.h"
#include "core/ParameterHolderV3.h"
#include "core/ValueConvert.h"

#include <gtest/gtest.h>

namespace {

// Puts a float parameter into the holder's list and hands it back ready to use: marked used, with
// security word 0xC000. The cast holds only as long as Add is asked for ptype_Float. The word
// differs by bit 0x4000 from 0x8000, which a test below expects to be answered as read-only.
TFloatParamItem* AddFloat(TParameterHolderV3& h, int number)
{
    auto* item = static_cast<TFloatParamItem*>(h.Parameters()->Add(0, ptype_Float, pst_NotSegmented, number));
    item->SetUsed(true);
    item->SetSecurityLevel(0xC000);
    return item;
}

// The tests below pass 1 for an item's first range and 2 for its second. The cast relies on the
// item being a float one, as AddFloat makes it.
TFloatParamMaxMinLimitItem* Limit(TBaseParamItem* item, int index)
{
    return static_cast<TFloatParamMaxMinLimitItem*>(item->ValueLimits()->Items(index));
}

// Fills one range of an item. A bound is stored whether or not it counts; its flag decides that,
// so (true, 5, false, 0) means "from 5 up" and the 0 plays no part. Both bounds get the same unit
// code, which matters only to the test that shows limits with units.
void SetRange(TBaseParamItem* item, int index, bool minOn, double min, bool maxOn, double max, uint8_t unit = 0)
{
    auto* l = Limit(item, index);
    l->SetMinValue(min);
    l->SetMaxValue(max);
    l->SetMinValueUnitCode(unit);
    l->SetMaxValueUnitCode(unit);
    l->SetMinValueCheckOn(minOn);
    l->SetMaxValueCheckOn(maxOn);
}

// Written out here instead of being taken from the code under test, so a changed heading makes the
// tests fail. The expected texts add the range behind it with a leading blank, as in " [0..100]".
const QString kHeading = QStringLiteral("Value is Not Valid!\r\nThe possible values are:");

} // namespace

// ---- number entry -------------------------------------------------------

struct KeyCase {
    const char* name;
    QChar sep;
    const char* text;
    // Caret position before the key, counted in characters: 0 stands before the first one, text
    // length behind the last.
    int caret;
    int selLength;
    TParamValueType type;
    QChar key;
    // True when the key must not reach the box. The expected inserted character is then left as
    // QChar() and is not compared.
    bool swallowed;
    QChar inserted; // when not swallowed
    int newCaret;   // -1: not moved
    // Kept apart from swallowed because some refusals are silent: a minus in the middle of a
    // number is dropped without a beep, while a comma under a point locale beeps.
    bool beep;
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name with it instead of
// raw bytes. It must therefore stay in the namespace of KeyCase, the global one.
void PrintTo(const KeyCase& c, std::ostream* os)
{
    *os << c.name;
}

class NumberEntry : public ::testing::TestWithParam<KeyCase> {};

// Builds the entry context from one table row, passes the key through the filter and compares the
// four parts of the answer: swallowed, key to insert, new caret and beep.
TEST_P(NumberEntry, KeyPress)
{
    const KeyCase& c = GetParam();
    TNumEntryContext ctx;
    ctx.Text = QString::fromLatin1(c.text);
    ctx.SelStart = c.caret;
    ctx.SelLength = c.selLength;
    ctx.HasItem = true;
    ctx.Type = c.type;
    // Two decimals are the limit in every row. So "1.25" is full: a 7 typed at its end is dropped,
    // while a 7 typed at caret 0 is taken, because it adds to the whole part.
    ctx.DecimalNum = 2;
    ctx.CheckDecimals = true;
    ctx.DecimalSeparator = c.sep;
    const TKeyFilterResult r = FilterNumberKeyPress(ctx, c.key);
    EXPECT_EQ(r.Swallowed, c.swallowed);
    if (!c.swallowed) {
        EXPECT_EQ(r.Key, c.inserted);
    }
    EXPECT_EQ(r.Caret, c.newCaret);
    EXPECT_EQ(r.Beep, c.beep);
}

const QChar kDot = QLatin1Char('.');
const QChar kComma = QLatin1Char(',');

// The point key stands for the separator of the locale, so in "12,3" with the caret at 1 it counts
// as a second separator: nothing is inserted and the caret goes to 3, just behind the comma at
// index 2. The lambda at the end turns each row's name into the test's name, so names must be
// unique and made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    DotAndCommaLocales, NumberEntry,
    ::testing::Values(
        KeyCase{"dot_point_is_separator", kDot, "12", 2, 0, pvt_Float, kDot, false, kDot, -1, false},
        KeyCase{"comma_point_becomes_comma", kComma, "12", 2, 0, pvt_Float, kDot, false, kComma, -1, false},
        KeyCase{"comma_comma_taken", kComma, "12", 2, 0, pvt_Float, kComma, false, kComma, -1, false},
        KeyCase{"dot_comma_refused", kDot, "12", 2, 0, pvt_Float, kComma, true, QChar(), -1, true},
        KeyCase{"second_separator_jumps_behind_first", kDot, "12.3", 1, 0, pvt_Float, kDot, true, QChar(), 3, false},
        KeyCase{"second_point_in_comma_text_jumps", kComma, "12,3", 1, 0, pvt_Float, kDot, true, QChar(), 3, false},
        KeyCase{"third_decimal_dropped_caret_to_end", kDot, "1.25", 4, 0, pvt_Float, QLatin1Char('7'), true, QChar(),
                4, false},
        KeyCase{"digit_before_separator_taken", kDot, "1.25", 0, 0, pvt_Float, QLatin1Char('7'), false,
                QLatin1Char('7'), -1, false},
        KeyCase{"minus_in_middle_swallowed", kDot, "12", 1, 0, pvt_Float, QLatin1Char('-'), true, QChar(), -1, false},
        KeyCase{"minus_again_goes_behind_sign", kDot, "-12", 0, 0, pvt_Float, QLatin1Char('-'), true, QChar(), 1,
                false},
        KeyCase{"minus_at_start_taken", kDot, "12", 0, 0, pvt_Float, QLatin1Char('-'), false, QLatin1Char('-'), -1,
                false},
        KeyCase{"exponent_once", kDot, "1.5", 3, 0, pvt_Float, QLatin1Char('E'), false, QLatin1Char('E'), -1, false},
        KeyCase{"second_exponent_beeps", kDot, "1.5E", 4, 0, pvt_Float, QLatin1Char('e'), true, QChar(), -1, true},
        KeyCase{"sign_after_exponent_refused", kDot, "1E", 2, 0, pvt_Float, QLatin1Char('-'), true, QChar(), -1,
                false},
        KeyCase{"integer_refuses_point", kComma, "12", 2, 0, pvt_Integer, kDot, true, QChar(), -1, true},
        KeyCase{"letter_refused_in_byte", kDot, "1", 1, 0, pvt_Byte, QLatin1Char('a'), true, QChar(), -1, true},
        KeyCase{"string_takes_anything", kDot, "ab", 2, 0, pvt_String, QLatin1Char('#'), false, QLatin1Char('#'), -1,
                false}),
    [](const auto& info) { return std::string(info.param.name); });

// In "12,5" the comma is at index 2. Delete (false) at caret 2 would remove it and moves the caret
// to 3 instead; Backspace (true) at caret 3 goes back to 2. An answer of -1 means there is no
// separator on that side to step over.
TEST(NumberEntryKeys, DeleteAndBackspaceStepOverTheSeparator)
{
    TNumEntryContext ctx;
    ctx.Text = QStringLiteral("12,5");
    ctx.HasItem = true;
    ctx.Type = pvt_Float;
    ctx.DecimalSeparator = kComma;
    ctx.SelStart = 2;
    EXPECT_EQ(StepOverSeparator(ctx, false), 3);
    EXPECT_EQ(StepOverSeparator(ctx, true), -1);
    ctx.SelStart = 3;
    EXPECT_EQ(StepOverSeparator(ctx, true), 2);
    // With an integer item the comma has no special role, so the same caret that gave 2 above now
    // gives -1.
    ctx.Type = pvt_Integer;
    EXPECT_EQ(StepOverSeparator(ctx, true), -1);
}

// Zeros go only from behind the separator, and the separator goes with them when no decimal is
// left: "7.000" becomes "7". "700" has no separator, so its zeros are part of the number and stay.
TEST(NumberEntryKeys, TrailingZerosGoOnLeaving)
{
    EXPECT_EQ(TrimTrailingZeros("12.500", kDot), "12.5");
    EXPECT_EQ(TrimTrailingZeros("7.000", kDot), "7");
    EXPECT_EQ(TrimTrailingZeros("7,000", kComma), "7");
    EXPECT_EQ(TrimTrailingZeros("700", kDot), "700");
}

// ---- the one input check -------------------------------------------------

class InputCheck : public ::testing::Test {
protected:
    // Runs before each test on a fresh holder, so a test may change the item freely. Parameter
    // number 7 is what appears as "P07" in the refusal texts, and the comma makes a typed point
    // differ from the item's own separator.
    void SetUp() override
    {
        item = AddFloat(h, 7);
        item->SetDecimalSeparator(kComma);
        SetRange(item, 1, true, 0, true, 100);
        // With this on, a value outside 0..100 is answered with Taken false. Tests that need the
        // item to hold a bad value switch it off first.
        item->SetDisabledWrongValueAssigment(true);
    }
    TParameterHolderV3 h;
    // Points to an item made through h's parameter list; the tests never delete it themselves.
    TFloatParamItem* item = nullptr;
};

// The item's separator is a comma, yet a point is read as the same number, and blanks around the
// text do no harm. A taken value comes with an empty reason.
TEST_F(InputCheck, PointAndLocaleSeparatorAreTheSameNumber)
{
    for (const char* text : {"12.5", "12,5", " 12.5 "}) {
        const TParamInputAnswer a = CheckParamInput(&h, item, QString::fromLatin1(text));
        EXPECT_EQ(a.Verdict, piv_Taken) << text;
        EXPECT_TRUE(a.Taken);
        EXPECT_TRUE(a.Reason.isEmpty());
    }
}

// Verdict and Taken are two answers: 150 is out of limits either way, but whether it is stored
// depends on the item's refusing flag. Code that looks at the verdict alone can't tell the two
// apart.
TEST_F(InputCheck, RefusalsSayWhy)
{
    TParamInputAnswer a = CheckParamInput(&h, item, QStringLiteral("150"));
    EXPECT_EQ(a.Verdict, piv_OutOfLimits);
    EXPECT_FALSE(a.Taken);
    EXPECT_EQ(a.Reason, kHeading + " [0..100]");
    // The reason must be the very text the hint shows, so that the user reads the same limits in
    // both places.
    EXPECT_EQ(a.Reason, hintrules::GetLimitText(item, true, true));

    item->SetDisabledWrongValueAssigment(false);
    a = CheckParamInput(&h, item, QStringLiteral("150"));
    EXPECT_EQ(a.Verdict, piv_OutOfLimits);
    EXPECT_TRUE(a.Taken) << "an item that does not refuse stores it, not valid";

    // A text that starts with digits is not read up to the first letter: "12a" is refused as a
    // whole, not taken as 12.
    a = CheckParamInput(&h, item, QStringLiteral("12a"));
    EXPECT_EQ(a.Verdict, piv_NotANumber);
    EXPECT_EQ(a.Reason, "Not a number.");

    // A missing item is an answer of its own, so a caller may pass null without checking first.
    EXPECT_EQ(CheckParamInput(&h, nullptr, QStringLiteral("1")).Verdict, piv_NoItem);
}

// What Send says of a line that holds a value its item refuses.
TEST_F(InputCheck, ARefusedValueIsNamedWithWhatTheItemTakes)
{
    // The item has to hold the bad value for this test, so refusing is switched off. The ASSERT
    // further down stops the test if 150 did not end up stored as not valid, since the texts after
    // it would then prove nothing.
    item->SetDisabledWrongValueAssigment(false);
    item->SetValueUnit(QStringLiteral("m"));
    item->SetValueInStr(QStringLiteral("150"));
    ASSERT_FALSE(item->ValueValid());
    // The caption comes in with its colon, and the colon makes way for " = " and the value with
    // its unit. The limits follow on the next line.
    const QString line = RefusedValueText(QStringLiteral("Maximum distance (P07):"), item);
    EXPECT_EQ(line, QStringLiteral("Maximum distance (P07) = 150 m\r\n") + hintrules::GetLimitText(item, true, true));
    // Passing the same line twice shows how entries are joined: by one empty line. Only the end of
    // the text is compared, so the words in front of the list may change without breaking this.
    EXPECT_TRUE(RefusedValuesSendText({line, line}).endsWith(line + QStringLiteral("\r\n\r\n") + line));
    item->SetValueInStr(QStringLiteral("50"));
    EXPECT_TRUE(RefusedValueText(QStringLiteral("Maximum distance (P07):"), item).isEmpty()) << "a valid value is no refusal";
    // A caption two pages share ("Value:") gets the parameter's number.
    item->SetValueInStr(QStringLiteral("150"));
    EXPECT_TRUE(RefusedValueText(QStringLiteral("Value:"), item).startsWith(QStringLiteral("Value (P07) = 150 m\r\n")))
        << RefusedValueText(QStringLiteral("Value:"), item).toStdString();
}

// Walks through the reasons for refusal one after another on the same item. Each step first clears
// the reason before it, so the order matters: level, then firmware, then read-only.
TEST_F(InputCheck, AccessLevelFirmwareAndReadOnly)
{
    h.SetCheckOnUserSecurityLevel(true);
    item->SetSecurityLevel(0xC0C0); // service user only
    h.SetActualUserTypeAccessLevel(uALev_NUser);
    TParamInputAnswer a = CheckParamInput(&h, item, QStringLiteral("5"));
    EXPECT_EQ(a.Verdict, piv_NotPermittedAtLevel);
    EXPECT_EQ(a.Reason, "Not permitted at your access level.");
    // The level check can also be switched off by the settings of a single control. The holder
    // still checks and the user is still the normal one, yet 5 is taken.
    TCompPHSettings noLevelCheck;
    noLevelCheck.SetCheckUserSecurityLevel(false);
    EXPECT_EQ(CheckParamInput(&h, item, QStringLiteral("5"), &noLevelCheck).Verdict, piv_Taken);
    h.SetActualUserTypeAccessLevel(uALev_ServiceUser);
    EXPECT_EQ(CheckParamInput(&h, item, QStringLiteral("5")).Verdict, piv_Taken);

    // Only the minimum of 200 is switched on, so firmware 100 is refused and 300 is allowed with
    // no upper end. The entry has no effect until the holder is told to check versions.
    auto* v = static_cast<TVersionLimitMaxMinEqItems*>(item->VersionLimits())->Add();
    v->SetMinValue(200);
    v->SetMinValueCheckOn(true);
    h.SetCheckOnActualVersion(true);
    h.SetActualVersion(100);
    a = CheckParamInput(&h, item, 5.0);
    EXPECT_EQ(a.Verdict, piv_NotAllowedByFirmware);
    EXPECT_EQ(a.Reason, "Not allowed by the firmware version of the device.");
    h.SetActualVersion(300);
    EXPECT_EQ(CheckParamInput(&h, item, 5.0).Verdict, piv_Taken);

    // By now the user is a service user and the firmware fits, so the read-only word is the one
    // thing left that can refuse the value.
    item->SetSecurityLevel(0x8000);
    EXPECT_EQ(CheckParamInput(&h, item, 5.0).Verdict, piv_ReadOnly);
}

// ---- hint texts and placement --------------------------------------------

TEST(HintText, LimitsWithUnitsAndConversion)
{
    TParameterHolderV3 h;
    // The item needs both helpers: the table to name a unit by its code, the converter to turn
    // limits into the unit shown, and the converter itself works from the same table.
    THARTUnitCodeTableComp table;
    THARTValueConverter converter;
    converter.SetUnitCodeTable(&table);
    TFloatParamItem* item = AddFloat(h, 1);
    item->SetDecimalSeparator(kDot);
    item->SetUnitCodeTableComp(&table);
    item->SetValueConverterComp(&converter);
    item->SetValueUnitCode(45); // m
    SetRange(item, 1, true, 0, true, 100, 45);
    EXPECT_EQ(hintrules::GetLimitText(item, true, true), kHeading + " [0 m..100 m]");
    // The second argument switches the units in the text on and off; the numbers stay the same.
    EXPECT_EQ(hintrules::GetLimitText(item, false, true), kHeading + " [0..100]");

    // The limits stay stored in metres while the item now shows feet, so they must be converted:
    // 100 / 0.3048 = 328.084. The text is compared up to "328.08" and from " ft]" on, which leaves
    // the number of decimals open.
    item->SetValueUnitCode(44); // shown in feet
    const QString feet = hintrules::GetLimitText(item, true, true);
    EXPECT_TRUE(feet.startsWith(kHeading + " [0 ft..328.08")) << feet.toStdString();
    EXPECT_TRUE(feet.endsWith(" ft]")) << feet.toStdString();
    // With the third argument false nothing is converted: the limits appear in the unit they were
    // stored with, although the item shows feet.
    EXPECT_EQ(hintrules::GetLimitText(item, true, false), kHeading + " [0 m..100 m]");
}

// Two ranges, each open on one side. A value is valid when it meets one of them: 3 is neither
// above 5 nor below 1 and fails, while 7 meets the first range and passes although it misses the
// second.
TEST(HintText, OneSidedLimitsAndValidity)
{
    TParameterHolderV3 h;
    TFloatParamItem* item = AddFloat(h, 1);
    SetRange(item, 1, true, 5, false, 0);
    SetRange(item, 2, false, 0, true, 1);
    EXPECT_EQ(hintrules::GetLimitText(item, true, true), kHeading + " [greater than 5, less than 1]");
    item->SetValue(3); // meets neither limit
    EXPECT_FALSE(item->ValueValid());
    // For a value that is not valid this hint equals the limit text; for a valid one it is empty.
    EXPECT_EQ(hintrules::GetNotValidHintText(item, true, true), hintrules::GetLimitText(item, true, true));
    item->SetValue(7);
    EXPECT_TRUE(item->ValueValid());
    EXPECT_TRUE(hintrules::GetNotValidHintText(item, true, true).isEmpty());
    EXPECT_TRUE(hintrules::GetLimitText(nullptr, true, true).isEmpty());
}

// The hint's top is the owner's bottom, 50 + 20 = 70. When the hint would leave the screen it is
// pushed back in sideways, but downwards it changes over to the owner's upper side: 1020 + 30
// passes 1024, so it ends at the owner's top and starts at 1000 - 30 = 970.
TEST(HintPlacement, AlignedBelowTheOwnerAndKeptOnScreen)
{
    const QRect screen(0, 0, 1280, 1024);
    const QRect owner(100, 50, 80, 20);
    using hintrules::CalcOwnerHintRect;
    // Left starts at the owner's left edge, 100. Right starts where the owner ends, 100 + 80 =
    // 180, and does not line up the two right edges. Centred gives 100 + (80 - 60) / 2 = 110.
    EXPECT_EQ(CalcOwnerHintRect(owner, {60, 30}, taLeftJustify, screen), QRect(100, 70, 60, 30));
    EXPECT_EQ(CalcOwnerHintRect(owner, {60, 30}, taRightJustify, screen), QRect(180, 70, 60, 30));
    EXPECT_EQ(CalcOwnerHintRect(owner, {60, 30}, taCenter, screen), QRect(110, 70, 60, 30));
    // Wider than the owner: centred on it, reaching out on both sides.
    EXPECT_EQ(CalcOwnerHintRect(owner, {200, 30}, taCenter, screen), QRect(40, 70, 200, 30));
    // Near the left edge it stays on screen.
    EXPECT_EQ(CalcOwnerHintRect(QRect(10, 50, 80, 20), {200, 30}, taCenter, screen), QRect(0, 70, 200, 30));
    // Near the right and bottom edges: moved in, and above the owner.
    EXPECT_EQ(CalcOwnerHintRect(QRect(1200, 1000, 60, 20), {200, 30}, taRightJustify, screen),
              QRect(1080, 970, 200, 30));
    // Without an owner rectangle there is nothing to align to, and the empty result tells the
    // caller so.
    EXPECT_TRUE(CalcOwnerHintRect(QRect(), {200, 30}, taCenter, screen).isEmpty());
}

// ---- visibility and editability by level ---------------------------------

struct LevelCase {
    // In the rows below, words starting with 0xC can be edited, those with 0x8 only seen, and
    // 0x0000 hides the item. The low byte narrows this by user: 0xC0C0 is hidden from the normal
    // user and fully open to the service user.
    uint16_t itemWord;
    TUserTypeAccessLevel user;
    bool visible, enabled;
};

TEST(AccessRules, VisibilityAndEditabilityByLevel)
{
    TParameterHolderV3 h;
    h.SetCheckOnUserSecurityLevel(true);
    TFloatParamItem* item = AddFloat(h, 1);
    TCompPHSettings s;
    // All rows share one holder and one item, so each sets both the word and the user and depends
    // on nothing left by the row before.
    for (const LevelCase& c : {LevelCase{0xC0FF, uALev_NUser, true, true}, LevelCase{0x8055, uALev_NUser, true, false},
                               LevelCase{0xC0C0, uALev_NUser, false, false},
                               LevelCase{0xC0C0, uALev_ServiceUser, true, true},
                               LevelCase{0x8000, uALev_CalUser, true, false},
                               LevelCase{0x0000, uALev_NUser, false, false}}) {
        item->SetSecurityLevel(c.itemWord);
        h.SetActualUserTypeAccessLevel(c.user);
        // Both start as true, so a false afterwards can only come from the rules.
        bool visible = true, enabled = true;
        ApplyBoundAccessRules(s, h, *item, visible, enabled);
        EXPECT_EQ(visible, c.visible) << std::hex << c.itemWord << " user " << c.user;
        EXPECT_EQ(enabled, c.enabled) << std::hex << c.itemWord << " user " << c.user;
    }
}

TEST(AccessRules, UsedEnabledAndFirmwareGating)
{
    TParameterHolderV3 h;
    TFloatParamItem* item = AddFloat(h, 1);
    TCompPHSettings s;
    bool visible = true, enabled = true;
    item->SetUsed(false);
    item->SetEnabled(false);
    ApplyBoundAccessRules(s, h, *item, visible, enabled);
    EXPECT_FALSE(visible);
    EXPECT_FALSE(enabled);

    s.SetCheckUsedState(false);
    s.SetCheckEnabledState(false);
    // Must be set again here: the rules being switched off don't write the flags, so the false
    // values from the first call would stay.
    visible = enabled = true;
    ApplyBoundAccessRules(s, h, *item, visible, enabled);
    EXPECT_TRUE(visible) << "rules switched off leave the flags alone";
    EXPECT_TRUE(enabled);

    s.SetCheckUsedState(true);
    s.SetCheckEnabledState(true);
    item->SetUsed(true);
    item->SetEnabled(true);
    auto* v = static_cast<TVersionLimitMaxMinEqItems*>(item->VersionLimits())->Add();
    v->SetMinValue(200);
    v->SetMinValueCheckOn(true);
    h.SetCheckOnActualVersion(true);
    h.SetActualVersion(100);
    ApplyBoundAccessRules(s, h, *item, visible, enabled);
    EXPECT_FALSE(visible);
    EXPECT_FALSE(enabled);
    s.SetCheckVersionCInfo(false);
    // Both flags go in as false from the call before and come out true. Active rules thus also
    // raise the flags again, so a control comes back once its reason for hiding is gone.
    ApplyBoundAccessRules(s, h, *item, visible, enabled);
    EXPECT_TRUE(visible);
    EXPECT_TRUE(enabled);
}

// ---- display text and units -----------------------------------------------

TEST(BoundText, UnitSuffixByModeAndStripping)
{
    TParameterHolderV3 h;
    TFloatParamItem* item = AddFloat(h, 1);
    item->SetValueUnit(QStringLiteral("m"));
    TCompPHSettings s;
    // In the default mode the item's own unit flag decides: the suffix goes when the flag is off.
    // pdum_ShowUnitOn below shows it in spite of the flag.
    EXPECT_EQ(BoundUnitSuffix(s, *item), "m");
    item->SetValueUnitVisible(false);
    EXPECT_EQ(BoundUnitSuffix(s, *item), "");
    s.SetDimUnitShowMode(pdum_ShowUnitOn);
    EXPECT_EQ(BoundUnitSuffix(s, *item), "m");
    s.SetDimUnitShowMode(pdum_ShowOnlyUnitOn);
    EXPECT_EQ(BoundUnitLabelText(s, *item), "");
    // The unit goes with or without a blank before it, and a text that has no unit comes back
    // unchanged.
    EXPECT_EQ(StripUnitSuffix("12.5 m", item), "12.5");
    EXPECT_EQ(StripUnitSuffix("12.5m", item), "12.5");
    EXPECT_EQ(StripUnitSuffix("12.5", item), "12.5");
}

TEST(BoundText, DecimalCountOrTextLastGiven)
{
    TParameterHolderV3 h;
    TFloatParamItem* item = AddFloat(h, 1);
    item->SetDecimalSeparator(kComma);
    // The point is read as a number although the item's separator is a comma. All three texts
    // below come from this one value, and only the settings differ.
    item->SetValueInStr(QStringLiteral("3.14159"));
    TCompPHSettings s;
    // The decimal count applies first: 3.14159 is rounded to three places and shown with the
    // item's comma.
    EXPECT_EQ(BoundValueText(&s, *item), "3,142");
    s.SetCheckDecimalState(false);
    // Without the decimal check the text last given is shown with all its digits, again with the
    // item's comma.
    EXPECT_EQ(BoundValueText(&s, *item), "3,14159");
    s.SetCustomFormatModeOn(true);
    s.SetCustomFormatSettings(QStringLiteral("%0.1f"));
    // A custom format wins over both forms above, and its result keeps the point even though the
    // item uses a comma.
    EXPECT_EQ(BoundValueText(&s, *item), "3.1");
}

// ---- state icon priority -----------------------------------------------------

TEST(StateIcon, PriorityTable)
{
    // The rows fix this order: not valid, refused, changed, insecure, valid. A refusal counts only
    // while the value is also marked changed: with changed off, the last row shows the plain valid
    // icon.
    struct Case {
        bool valid, changed, insecure, refused;
        TMyImageIndexType icon;
    };
    TParameterHolderV3 h;
    TFloatParamItem* item = AddFloat(h, 1);
    SetRange(item, 1, true, 0, true, 10);
    for (const Case& c : {Case{false, true, true, false, tmi_NotValid}, Case{false, false, false, false, tmi_NotValid},
                          Case{true, true, true, false, tmi_Changed}, Case{true, false, true, false, tmi_Insecure},
                          Case{true, false, false, false, tmi_Valid}, Case{true, true, true, true, tmi_Refused},
                          Case{true, true, false, true, tmi_Refused}, Case{false, true, false, true, tmi_NotValid},
                          Case{true, false, false, true, tmi_Valid}}) {
        // The value goes in first, with 5 inside and 50 outside the range 0..10. A value that
        // differs from the last one clears the refusal, as the next test shows, so a refusal set
        // before it would be lost.
        item->SetValue(c.valid ? 5 : 50);
        item->SetValueChangedState(c.changed);
        item->SetValueInsecure(c.insecure);
        item->SetValueRefusal(c.refused ? QStringLiteral("PARAMETER TOO LARGE!") : QString());
        ASSERT_EQ(item->ValueValid(), c.valid);
        EXPECT_EQ(StateIconFor(*item), c.icon) << c.valid << c.changed << c.insecure << c.refused;
    }
}

// A refusal belongs to the value that was refused. Writing 5 again keeps it, while 6 clears it,
// and the changed mark set above then decides the icon.
TEST(StateIcon, ANewValueIsNoRefusedOne)
{
    TParameterHolderV3 h;
    TFloatParamItem* item = AddFloat(h, 1);
    item->SetValue(5);
    item->SetValueChangedState(true);
    item->SetValueRefusal(QStringLiteral("PARAMETER TOO LARGE!"));
    ASSERT_EQ(StateIconFor(*item), tmi_Refused);
    item->SetValue(5); // the same value stays refused
    EXPECT_EQ(StateIconFor(*item), tmi_Refused);
    item->SetValue(6);
    EXPECT_TRUE(item->ValueRefusal().isEmpty());
    EXPECT_EQ(StateIconFor(*item), tmi_Changed);
}

// ---- composite layout ----------------------------------------------------------

TEST(CompositeLayout, DefaultRowAndCaptionPositions)
{
    // The offset and the gaps are 3 each, so the row adds up from the left: caption at 3, icon at
    // 3 + 80 + 3 = 86, value at 86 + 18 + 3 = 107, unit at 107 + 60 + 3 = 170. Each part is
    // centred in the height of 22, which puts the caption at (22 - 13) / 2 = 4, rounded down.
    TCompositeLayoutInput in;
    in.Client = QRect(0, 0, 180, 22);
    in.Caption = QSize(80, 13);
    in.StateImage = QSize(18, 18);
    in.Value = QSize(60, 22);
    in.Unit = QSize(20, 13);
    TCompositeLayout out = ArrangeCompositeControls(in);
    EXPECT_EQ(out.Caption, QPoint(3, 4));
    EXPECT_EQ(out.StateImage, QPoint(86, 2));
    EXPECT_EQ(out.Value, QPoint(107, 0));
    EXPECT_EQ(out.Unit, QPoint(170, 4));

    // Caption above, bottom-aligned: the row ends at the bottom of the client area.
    in.Client = QRect(0, 0, 180, 60);
    in.Position = blpAbove;
    in.VerticalAlignment = taAlignBottom;
    out = ArrangeCompositeControls(in);
    EXPECT_EQ(out.Value.y() + 22, 60);
    EXPECT_EQ(out.Caption.y(), 60 - 22 - 3 - 13);
    EXPECT_EQ(out.Caption.x(), out.Value.x()) << "left, aligned to the value object";

    // Right alignment without AlignTo and with the unit hidden: on the value's right edge;
    // right-to-left turns it to the left.
    in.Alignment = taRightJustify;
    // With AlignTo off and the unit hidden, the value is the last part of the row, so the
    // caption's right edge has to meet the value's right edge.
    in.AlignTo = false;
    in.UnitVisible = false;
    out = ArrangeCompositeControls(in);
    EXPECT_EQ(out.Caption.x() + 80, out.Value.x() + 60);
    in.RightToLeft = true;
    out = ArrangeCompositeControls(in);
    // Mirrored, the right-justified caption goes to the left side and starts at the plain offset,
    // not at the value object.
    EXPECT_EQ(out.Caption.x(), in.OffsetX);

    // Caption below: one space under the value object.
    in = TCompositeLayoutInput{};
    // The client area starts at (2, 2) here, so a layout that forgets to add the origin fails. The
    // input was reset just above, so no setting from the earlier steps carries over.
    in.Client = QRect(2, 2, 176, 50);
    in.Caption = QSize(80, 13);
    in.StateImage = QSize(18, 18);
    in.Value = QSize(60, 22);
    in.Unit = QSize(20, 13);
    in.Position = blpBelow;
    out = ArrangeCompositeControls(in);
    // The caption takes no room in the row when it stands below, so the icon comes first and the
    // value follows at 26. The icon is centred on the value, (22 - 18) / 2 = 2 below its top.
    EXPECT_EQ(out.Value, QPoint(2 + 3 + 18 + 3, 2));
    EXPECT_EQ(out.StateImage.y(), 2 + 2);
    EXPECT_EQ(out.Caption.y(), 2 + 22 + 3);
}

// What a line needs: the four parts as placed, with the offset kept free on
// both sides; a hidden unit takes no room.
TEST(CompositeLayout, ExtentOfTheRowFromTheClientOrigin)
{
    TCompositeLayoutInput in;
    in.Client = QRect(5, 5, 10, 10); // ignored: the extent is measured from the origin
    in.Caption = QSize(80, 13);
    in.StateImage = QSize(18, 18);
    in.Value = QSize(60, 22);
    in.Unit = QSize(20, 13);
    // The unit starts at 170 and is 20 wide, and the offset of 3 is kept free behind it, which
    // gives 193.
    EXPECT_EQ(CompositeExtent(in), QSize(170 + 20 + 3, 22));
    in.UnitVisible = false;
    // With the unit hidden its gap goes too: the value ends at 107 + 60 = 167, and the offset
    // makes it 170.
    EXPECT_EQ(CompositeExtent(in), QSize(107 + 60 + 3, 22));
    in.Position = blpAbove;
    // Stacked, the heights add up with one space between caption and row: 38.
    EXPECT_EQ(CompositeExtent(in).height(), 13 + 3 + 22);
}

// A border of 2 and one drawn bevel of 1 take 3 from each side, so 180 x 22 shrinks to 174 x 16.
// In the second call no bevel is drawn, so its width of 1 counts for nothing.
TEST(CompositeLayout, ClientRectLosesBorderAndDrawnBevels)
{
    EXPECT_EQ(AdjustCompositeClientRect(QRect(0, 0, 180, 22), 2, 1, true, false), QRect(3, 3, 174, 16));
    EXPECT_EQ(AdjustCompositeClientRect(QRect(0, 0, 180, 22), 0, 1, false, false), QRect(0, 0, 180, 22));
}
