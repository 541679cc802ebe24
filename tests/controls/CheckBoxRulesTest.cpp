// The bound check box's three rules: value -> state, click -> written value.
#include "controls/MyPHCheckBoxRules.h"

#include <gtest/gtest.h>

namespace {

// Switches both bounds on. With min equal to max the rule admits that single value.
void Range(TCheckOnOffMaxMinEqSettingsItem& r, double min, double max)
{
    r.SetMinValue(min);
    r.SetMaxValue(max);
    r.SetMinValueCheckOn(true);
    r.SetMaxValueCheckOn(true);
}

// Holds the three rules of a check box and builds any mix of them. A rule not asked for stays
// inactive, which is not the same as a rule that fails: the functions under test treat the two
// differently.
struct Rules {
    Rules() = default;
    // Checked 1..1, unchecked 0..0 and grayed gMin..gMax, each when asked for.
    Rules(bool c, bool u, bool g, double gMin = 2, double gMax = 2)
    {
        if (c)
            Range(checked, 1, 1);
        if (u)
            Range(unchecked, 0, 0);
        if (g)
            Range(grayed, gMin, gMax);
    }
    TCheckOnOffMaxMinEqSettingsItem checked, unchecked, grayed;
    // The result points to the members of this object, so the Rules object must outlive it.
    TCheckBoxRules Get(bool allowGrayed = false, bool wrongGrayed = true)
    {
        return {&checked, &unchecked, &grayed, allowGrayed, wrongGrayed};
    }
};

} // namespace

TEST(CheckRule, LimitsAndFirstValue)
{
    TCheckOnOffMaxMinEqSettingsItem r;
    EXPECT_FALSE(r.LimitCheckOn());
    EXPECT_TRUE(r.IsValueInLimit(123.0)) << "an inactive rule admits anything";
    // With neither bound switched on there is no value to offer, and -1 and an empty text say so.
    EXPECT_EQ(r.GetFirstLimitInOkValue(), -1);
    EXPECT_EQ(r.GetFirstLimitInOkValueStr(), "");
    r.SetMaxValue(10);
    r.SetMaxValueCheckOn(true);
    EXPECT_TRUE(r.IsValueInLimit(10.0));
    EXPECT_FALSE(r.IsValueInLimit(10.5));
    // Reports the outcome of the last check, here the failed one for 10.5, so it depends on the
    // calls just before it.
    EXPECT_FALSE(r.IsValueCheckOkAtLast());
    // The lower bound is offered first. While only the maximum is on, that is 10; once the minimum
    // of 2 is on as well, it is 2.
    EXPECT_EQ(r.GetFirstLimitInOkValue(), 10);
    r.SetMinValue(2);
    r.SetMinValueCheckOn(true);
    EXPECT_EQ(r.GetFirstLimitInOkValue(), 2);
    // Turns the whole rule off although both bounds are still switched on.
    r.SetLimitCheckOnEnabled(false);
    EXPECT_FALSE(r.LimitCheckOn());
    EXPECT_EQ(r.DisplayName(), "CheckOnOffItem_-01");
}

// Each bound has a text and a number. Setting the text updates the number when it can be read as
// one, and otherwise leaves it alone.
TEST(CheckRule, TextFormsAndNumberText)
{
    TCheckOnOffMaxMinEqSettingsItem r;
    r.SetMaxValueStr(QStringLiteral("2.5"));
    EXPECT_EQ(r.MaxValue(), 2.5) << "'.' reads as a number";
    r.SetMinValueStr(QStringLiteral("ON"));
    EXPECT_EQ(r.MinValue(), 0) << "a text that is no number keeps the number";
    int changes = 0;
    r.FOnChangedEvent = [&](TObject*) { ++changes; };
    r.SetMaxValueStr(QStringLiteral("ON"));
    // The second, equal text must not raise the event again, hence the single change counted
    // below.
    r.SetMaxValueStr(QStringLiteral("ON"));
    EXPECT_EQ(changes, 1);
    r.SetMinValueCheckOn(true);
    r.SetMaxValueCheckOn(true);
    EXPECT_TRUE(r.IsValueInLimit(QStringLiteral("ON")));
    EXPECT_FALSE(r.IsValueInLimit(QStringLiteral("OFF")));
    TCheckOnOffMaxMinEqSettingsItem copy;
    // The copy takes the switches along with the texts; without them it would be an inactive rule
    // that admits anything.
    copy.Assign(&r);
    EXPECT_EQ(copy.MaxValueStr(), "ON");
    EXPECT_TRUE(copy.LimitCheckOn());
}

struct StateCase {
    const char* name;
    // c, u and g make the checked, unchecked and grayed rules active. allowGrayed lets the grayed
    // rule count, and wrongGrayed picks grayed or unchecked for a value that no rule claims.
    bool c, u, g, allowGrayed, wrongGrayed;
    double value;
    TCheckBoxState state;
};

void PrintTo(const StateCase& c, std::ostream* os)
{
    *os << c.name;
}

class CheckState : public ::testing::TestWithParam<StateCase> {};

TEST_P(CheckState, FromValue)
{
    const StateCase& p = GetParam();
    Rules rules(p.c, p.u, p.g);
    EXPECT_EQ(CheckStateForNumber(rules.Get(p.allowGrayed, p.wrongGrayed), p.value), p.state);
}

// When just one of the checked and unchecked rules is active, a value it does not admit gives the
// opposite state: 3 with only "0 is unchecked" is checked. The fallback is reached when both are
// active and both miss, as with 5, or when neither is active.
INSTANTIATE_TEST_SUITE_P(
    Table, CheckState,
    ::testing::Values(StateCase{"both_1_checked", true, true, false, false, true, 1, cbChecked},
                      StateCase{"both_0_unchecked", true, true, false, false, true, 0, cbUnchecked},
                      StateCase{"both_5_fallback_grayed", true, true, false, false, true, 5, cbGrayed},
                      StateCase{"both_5_fallback_unchecked", true, true, false, false, false, 5, cbUnchecked},
                      StateCase{"both_2_grayed_rule", true, true, true, true, true, 2, cbGrayed},
                      StateCase{"both_2_grayed_not_allowed", true, true, true, false, false, 2, cbUnchecked},
                      StateCase{"checked_only_0", true, false, false, false, true, 0, cbUnchecked},
                      StateCase{"checked_only_7", true, false, false, false, true, 7, cbUnchecked},
                      StateCase{"unchecked_only_3", false, true, false, false, true, 3, cbChecked},
                      StateCase{"unchecked_only_0", false, true, false, false, true, 0, cbUnchecked},
                      StateCase{"none_fallback", false, false, false, false, true, 0, cbGrayed},
                      StateCase{"none_grayed_rule", false, false, true, true, false, 2, cbGrayed}),
    [](const auto& info) { return std::string(info.param.name); });

struct ClickCase {
    const char* name;
    bool c, u, g, allowGrayed;
    double gMin, gMax;
    TParamValueType type;
    TCheckBoxState clicked;
    bool write;
    // Compared only when something is to be written; the other rows hold a 0 that means nothing.
    double written;
    // Can differ from the clicked state: a grayed click without a grayed rule ends up unchecked,
    // and writes 0 if the unchecked rule is active.
    TCheckBoxState after;
};

void PrintTo(const ClickCase& c, std::ostream* os)
{
    *os << c.name;
}

class CheckClick : public ::testing::TestWithParam<ClickCase> {};

TEST_P(CheckClick, WritesTheRulesValue)
{
    const ClickCase& p = GetParam();
    Rules rules(p.c, p.u, p.g, p.gMin, p.gMax);
    const TCheckBoxWrite w = CheckBoxWriteCandidate(rules.Get(p.allowGrayed), p.clicked, p.type);
    EXPECT_EQ(w.Write, p.write);
    if (p.write) {
        EXPECT_EQ(w.Number, p.written);
    }
    EXPECT_EQ(w.State, p.after);
}

// The value written is the first one the rule admits that fits the item's type. For 2.5..3 a float
// item gets 2.5 and an integer item 3. Between 2.2 and 2.8 there is no whole number, so a byte
// item is not written, yet the box stays grayed.
INSTANTIATE_TEST_SUITE_P(
    Table, CheckClick,
    ::testing::Values(
        ClickCase{"checked_writes_1", true, true, false, false, 0, 0, pvt_Integer, cbChecked, true, 1, cbChecked},
        ClickCase{"unchecked_writes_0", true, true, false, false, 0, 0, pvt_Integer, cbUnchecked, true, 0,
                  cbUnchecked},
        ClickCase{"inactive_unchecked_writes_nothing", true, false, false, false, 0, 0, pvt_Integer, cbUnchecked,
                  false, 0, cbUnchecked},
        ClickCase{"grayed_writes_2", true, true, true, true, 2, 2, pvt_Integer, cbGrayed, true, 2, cbGrayed},
        ClickCase{"grayed_without_rule_writes_unchecked", true, true, false, true, 0, 0, pvt_Integer, cbGrayed,
                  true, 0, cbUnchecked},
        ClickCase{"grayed_without_any_rule_writes_nothing", true, false, false, true, 0, 0, pvt_Integer, cbGrayed,
                  false, 0, cbUnchecked},
        ClickCase{"float_grayed_keeps_its_fraction", true, true, true, true, 2.5, 3, pvt_Float, cbGrayed, true, 2.5,
                  cbGrayed},
        ClickCase{"integer_grayed_takes_first_whole_number", true, true, true, true, 2.5, 3, pvt_Integer, cbGrayed,
                  true, 3, cbGrayed},
        ClickCase{"integer_grayed_with_no_whole_number_writes_nothing", true, true, true, true, 2.2, 2.8,
                  pvt_Byte, cbGrayed, false, 0, cbGrayed}),
    [](const auto& info) { return std::string(info.param.name); });

// A string item is matched and written by text. Both bounds carry the same word, so each rule
// admits exactly that word, and the answer is read from Text instead of Number.
TEST(CheckClickText, StringItemWritesTheRulesText)
{
    Rules rules;
    rules.checked.SetMinValueStr(QStringLiteral("ON"));
    rules.checked.SetMaxValueStr(QStringLiteral("ON"));
    rules.checked.SetMinValueCheckOn(true);
    rules.checked.SetMaxValueCheckOn(true);
    rules.unchecked.SetMinValueStr(QStringLiteral("OFF"));
    rules.unchecked.SetMaxValueStr(QStringLiteral("OFF"));
    rules.unchecked.SetMinValueCheckOn(true);
    rules.unchecked.SetMaxValueCheckOn(true);
    EXPECT_EQ(CheckStateForText(rules.Get(), QStringLiteral("ON")), cbChecked);
    EXPECT_EQ(CheckStateForText(rules.Get(), QStringLiteral("OFF")), cbUnchecked);
    const TCheckBoxWrite w = CheckBoxWriteCandidate(rules.Get(), cbUnchecked, pvt_String);
    EXPECT_TRUE(w.Write);
    EXPECT_EQ(w.Text, "OFF");
}
