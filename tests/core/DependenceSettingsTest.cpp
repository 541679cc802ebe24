/*
 * Checks how one parameter item controls another: whether it is enabled, its limits, its unit, its
 * name list and its value. Each test builds a Model, sets up one kind of dependence on the target,
 * names the source by its ID and then changes the source. In many tests the source's setter alone
 * carries the effect over to the target; others call EvaluateAll to have the dependences worked
 * out again. The XML tests then cover reading, refusing and writing the whole bundle of settings,
 * where a refused read must leave the earlier settings as they were.
 */
#include "core/ParamItemDependenceSettings.h"
#include "core/ParameterHolderV3.h"
#include "core/XmlHelpers.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

namespace {

// Gives access to the concrete settings class behind the item. The cast yields null for any other
// class, so the tests rely on items added through the holder carrying this one.
TBaseParamItemDependenceSettings* Deps(TBaseParamItem* item)
{
    return dynamic_cast<TBaseParamItemDependenceSettings*>(item->DependenceSettings());
}

// A model with a source and a target item of the given real types.
struct Model {
    Model(TRParamType sourceType, TRParamType targetType)
    {
        // The first argument is the ID by which the dependences find an item: 1 is the source, 2
        // the target and 3 a second source for the tests that need two.
        source = holder.Parameters()->Add(1, sourceType, pst_NotSegmented, 1);
        target = holder.Parameters()->Add(2, targetType, pst_NotSegmented, 2);
        other = holder.Parameters()->Add(3, ptype_Byte, pst_NotSegmented, 3);
    }
    TParameterHolderV3 holder;
    // Borrowed pointers to items that were added through the holder; Model does not delete them.
    TBaseParamItem* source;
    TBaseParamItem* target;
    TBaseParamItem* other;
};

TEST(DependenceEnabledTest, OnOffValueBoundsAreInclusive)
{
    Model m(ptype_Integer, ptype_Float);
    auto* en = Deps(m.target)->EnabledDependenceSettings();
    en->SetDependenceOnValue(3);
    en->SetDependenceOffValue(14);
    en->SetDependenceMode(dpeMode_OnOffValue);
    // The source ID is set last, once the bounds and the mode are in place.
    en->SetDependenceParamItemID(1);
    ASSERT_EQ(en->DependenceParamItem(), m.source);
    // Both bounds count as inside: 3 and 14 enable the target, while 2 and 15, one step beyond,
    // disable it.
    const std::pair<int, bool> cases[] = {{3, true}, {2, false}, {14, true}, {15, false}, {8, true}};
    for (auto [value, enabled] : cases) {
        m.source->SetValueFromFloat(value);
        EXPECT_EQ(m.target->Enabled(), enabled) << value;
    }
}

TEST(DependenceEnabledTest, SecondaryCombinesByCalcMode)
{
    struct Case {
        TSecDepEnabledCalcMode mode;
        int first, second;
        bool enabled;
    };
    const Case cases[] = {{sdepCalMode_LogicOR, 1, 0, true},  {sdepCalMode_LogicOR, 0, 1, true},
                          {sdepCalMode_LogicOR, 0, 0, false}, {sdepCalMode_LogicAND, 1, 0, false},
                          {sdepCalMode_LogicAND, 1, 1, true}};
    for (const Case& c : cases) {
        // A new model for each case, so no enabled state or setting is carried over from the one
        // before.
        Model m(ptype_Integer, ptype_Float);
        auto* deps = Deps(m.target);
        // The mode that joins the two results is set on the first settings object, not on the
        // secondary one.
        deps->EnabledDependenceSettings()->SetSecDepEnabledCalcMode(c.mode);
        deps->EnabledDependenceSettings()->SetDependenceOnValue(1);
        deps->EnabledDependenceSettings()->SetDependenceMode(dpeMode_OnValue);
        deps->EnabledDependenceSettings()->SetDependenceParamItemID(1);
        deps->SecondaryEnabledDependenceSettings()->SetDependenceOnValue(1);
        deps->SecondaryEnabledDependenceSettings()->SetDependenceMode(dpeMode_OnValue);
        deps->SecondaryEnabledDependenceSettings()->SetDependenceParamItemID(3);
        // The second source is set before the first, and EvaluateAll then works out both
        // conditions again. For AND with 1 and 0 the first condition holds and the second does
        // not, so the target ends up disabled.
        m.other->SetValueFromFloat(c.second);
        m.source->SetValueFromFloat(c.first);
        deps->EvaluateAll();
        EXPECT_EQ(m.target->Enabled(), c.enabled) << c.mode << c.first << c.second;
    }
}

TEST(DependenceEnabledTest, OffValueSelfTableWithDisabledSourceEnables)
{
    Model m(ptype_Integer, ptype_Float);
    // The list belongs to the target itself and holds the value 5, which in this mode is the value
    // that switches the target off.
    TValueNameListsItem* entry = m.target->ValueNameListsTable()->Add();
    entry->ValueNameList()->Add()->SetValue(5);
    auto* en = Deps(m.target)->EnabledDependenceSettings();
    // Makes the source's enabled state count as well as its value.
    en->SetUseAndDependenceParamEnabledState(true);
    en->SetDependenceMode(dpeMode_OffValueSelfVNLTable);
    en->SetDependenceParamItemID(1);
    m.source->SetValueFromFloat(5);
    EXPECT_FALSE(m.target->Enabled());
    // The source still holds 5, so the change of its enabled state alone has to turn the target on
    // again.
    m.source->SetEnabled(false);
    EXPECT_TRUE(m.target->Enabled());
}

TEST(DependenceSourceTest, UnknownOrMissingSourceChangesNothing)
{
    Model m(ptype_Integer, ptype_Float);
    auto* en = Deps(m.target)->EnabledDependenceSettings();
    // A mode is active, so the target stays enabled because no source was found and not because
    // the dependence is off.
    en->SetDependenceMode(dpeMode_OnValue);
    // -1 stands for no source and 99 is an ID that no item in the model has.
    for (int id : {-1, 99}) {
        en->SetDependenceParamItemID(id);
        EXPECT_EQ(en->DependenceParamItem(), nullptr);
        m.source->SetValueFromFloat(id + 10);
        Deps(m.target)->EvaluateAll();
        EXPECT_TRUE(m.target->Enabled());
    }
}

TEST(DependenceSourceTest, DeletedSourceIsForgotten)
{
    Model m(ptype_Integer, ptype_Float);
    auto* en = Deps(m.target)->EnabledDependenceSettings();
    en->SetDependenceMode(dpeMode_Normal);
    en->SetDependenceParamItemID(1);
    ASSERT_TRUE(en->DependenceParamItem());
    // From here on m.source must not be used, as its item is gone from the collection.
    m.holder.Parameters()->Delete(m.source->Index());
    // The settings must drop their reference together with the item; EvaluateAll on the next line
    // then has to cope with having no source.
    EXPECT_EQ(en->DependenceParamItem(), nullptr);
    Deps(m.target)->EvaluateAll();
}

TEST(DependenceLimitTest, OffsetBoundsBySourceType)
{
    struct Case {
        TRParamType source, target;
        double value, offset;
        double max;
    };
    // A byte bound stays within 0..255 with signed arithmetic.
    const Case cases[] = {{ptype_Byte, ptype_Integer, 250, -10, 240},   {ptype_Byte, ptype_Integer, 5, -10, 0},
                          {ptype_Byte, ptype_Integer, 250, 10, 255},    {ptype_Integer, ptype_Integer, 100, 2.9, 102},
                          {ptype_Float, ptype_Float, 1.5, 0.25, 1.75}, {ptype_Float, ptype_Integer, 1.5, 0.75, 2}};
    // A byte source keeps the bound within 0 to 255: 5 - 10 is -5 and becomes 0, and 250 + 10 is
    // 260 and becomes 255. Whole-number targets drop the fraction: 100 with an offset of 2.9 gives
    // 102, and 1.5 + 0.75 is 2.25 and gives 2. Float to float keeps the exact 1.75.
    for (const Case& c : cases) {
        Model m(c.source, c.target);
        auto* max = Deps(m.target)->MaxValueDependenceSettings();
        max->SetOffsetValueMode(dpeMMEqOffsetVMode_OnWithoutUnitCode);
        max->SetOffsetValue(c.offset);
        max->SetDependenceOn(true);
        max->SetDependenceParamItemID(1);
        m.source->SetValueFromFloat(c.value);
        // Item 1 is the default limit item, since the test does not call SetWhichLimitItem.
        auto* limit = dynamic_cast<TNumTypeMaxMinLimitItem*>(m.target->ValueLimits()->Items(1));
        // The cast gives null if the limit is of another class, which has to stop the test before
        // the pointer is used.
        ASSERT_TRUE(limit);
        EXPECT_DOUBLE_EQ(limit->MaxValueInFloat(), c.max) << c.value << " " << c.offset;
    }
}

TEST(DependenceLimitTest, MinAndEqualWriteTheirBounds)
{
    Model m(ptype_Integer, ptype_Integer);
    auto* deps = Deps(m.target);
    deps->MinValueDependenceSettings()->SetDependenceOn(true);
    // Sends the minimum to limit item 2 and not the default 1, so the check below also proves that
    // the choice is respected.
    deps->MinValueDependenceSettings()->SetWhichLimitItem(2);
    deps->MinValueDependenceSettings()->SetDependenceParamItemID(1);
    deps->EqValueDependenceSettings()->SetDependenceOn(true);
    deps->EqValueDependenceSettings()->SetDependenceParamItemID(1);
    m.source->SetValueFromFloat(7);
    auto* min = dynamic_cast<TNumTypeMaxMinLimitItem*>(m.target->ValueLimits()->Items(2));
    // The equal dependence writes to a limit of its own, outside the ValueLimits collection, so
    // one source change of 7 has to arrive in two places.
    auto* eq = dynamic_cast<TNumTypeMaxMinLimitItem*>(m.target->EqualValueLimit());
    EXPECT_EQ(min->MinValueInFloat(), 7);
    EXPECT_EQ(eq->MaxValueInFloat(), 7);
}

TEST(DependenceUnitTest, FollowsSourceUnit)
{
    Model m(ptype_Float, ptype_Float);
    auto* unit = Deps(m.target)->UnitDependenceSettings();
    unit->SetDependenceMode(dpuMode_OtherParamUnit);
    unit->SetDependenceParamItemID(1);
    // Code and unit text are set one after the other, and both must reach the target without a
    // call to EvaluateAll.
    m.source->SetValueUnitCode(44);
    m.source->SetValueUnit(QStringLiteral("ft"));
    EXPECT_EQ(m.target->ValueUnitCode(), 44);
    EXPECT_EQ(m.target->ValueUnit(), QStringLiteral("ft"));
}

TEST(DependenceUnitTest, SelfNameListGivesUnitByValue)
{
    Model m(ptype_Integer, ptype_Float);
    TValueNameList* list = m.target->ValueNameListsTable()->Add()->ValueNameList();
    // Each entry serves as a unit: the caption is its text, the value is what the source is
    // compared with and the code becomes the unit code. A source value of 1 therefore selects "ft"
    // with code 44, even though it is the second entry.
    for (auto [caption, value, code] : {std::tuple{"m", 0, 45}, std::tuple{"ft", 1, 44}}) {
        TValueNameListItem* v = list->Add();
        v->SetCaption(QString::fromLatin1(caption));
        v->SetValue(value);
        v->SetCode(code);
    }
    auto* unit = Deps(m.target)->UnitDependenceSettings();
    unit->SetDependenceMode(dpuMode_OtherParamValueAndSelfNameListTable);
    unit->SetDependenceParamItemID(1);
    m.source->SetValueFromFloat(1);
    EXPECT_EQ(m.target->ValueUnitCode(), 44);
    EXPECT_EQ(m.target->ValueUnit(), QStringLiteral("ft"));
}

TEST(DependenceValueNameTableTest, SourceSelectsList)
{
    Model m(ptype_Integer, ptype_Integer);
    auto* deps = Deps(m.target);
    deps->ValueNameTableDependenceSettings()->SetDependenceOn(true);
    deps->ValueNameTableDependenceSettings()->SetDependenceParamItemID(1);
    deps->ValueNameTableSecondaryDependenceSettings()->SetDependenceOn(true);
    deps->ValueNameTableSecondaryDependenceSettings()->SetDependenceParamItemID(3);
    // The first source picks the list index and the second one the group index. The different
    // values 2 and 4 would reveal a swap.
    m.source->SetValueFromFloat(2);
    m.other->SetValueFromFloat(4);
    EXPECT_EQ(m.target->SelectedValueNameListIndex(), 2);
    EXPECT_EQ(m.target->SelectedValueNameListGroupIndex(), 4);
}

TEST(DependenceValueLimitsTest, SourceValueSelectsLimits)
{
    Model m(ptype_Integer, ptype_Float);
    auto* vl = Deps(m.target)->ValueLimitsDependenceSettings();
    vl->SetDependenceMode(dpVLMode_ParamValue);
    vl->SetDependenceParamItemID(1);
    m.source->SetValueFromFloat(6);
    // The source's value is handed to the limits as the key for choosing among them; the target's
    // own value is not involved.
    EXPECT_EQ(m.target->ValueLimits()->SelectedDependenceValueInFloat(), 6);
    EXPECT_TRUE(m.target->ValueLimitsDependenceInForce());
}

TEST(DependenceValueGetTest, SubParamValueConvertsByTarget)
{
    struct Case {
        TRParamType source, target;
        double value;
        QString expected;
    };
    const Case cases[] = {{ptype_Float, ptype_Integer, 2.7, QStringLiteral("2")},
                          {ptype_Integer, ptype_Byte, 300, QStringLiteral("44")},
                          {ptype_Integer, ptype_String, 12, QStringLiteral("12")}};
    for (const Case& c : cases) {
        Model m(c.source, c.target);
        // Leading zeros would change the text being compared, so padding is switched off on both
        // integer items before the value arrives.
        if (auto* i = dynamic_cast<TIntegerParamItem*>(m.target))
            i->SetLeadingZeroNum(0);
        auto* get = Deps(m.target)->ValueGetDependenceSettings();
        get->SetDependenceMode(dpVMode_OnAlways);
        get->SetDependenceParamItemID(1);
        if (auto* i = dynamic_cast<TIntegerParamItem*>(m.source))
            i->SetLeadingZeroNum(0);
        m.source->SetValueFromFloat(c.value);
        // The target's type decides the conversion: 2.7 loses its fraction and gives 2, 300 in a
        // byte keeps its low eight bits and gives 300 - 256 = 44, and a string target takes the
        // digits as text.
        EXPECT_EQ(m.target->ValueInStr(), c.expected) << c.value;
        EXPECT_FALSE(get->TemporaryDisabled());
    }
}

TEST(DependenceValueGetTest, OnlySelfEnabledWaitsForTarget)
{
    Model m(ptype_Integer, ptype_Integer);
    auto* get = Deps(m.target)->ValueGetDependenceSettings();
    get->SetDependenceMode(dpVMode_OnlySelfEnabled);
    get->SetDependenceParamItemID(1);
    // Disabled before the source changes, so the 9 must not come through and the target keeps its
    // 0.
    m.target->SetEnabled(false);
    m.source->SetValueFromFloat(9);
    double v = 0;
    m.target->GetValueAsFloat(v);
    EXPECT_EQ(v, 0);
    m.target->SetEnabled(true);
    // The source does not change again here, so the waiting value is fetched by evaluating the
    // dependences once more.
    Deps(m.target)->EvaluateAll();
    m.target->GetValueAsFloat(v);
    EXPECT_EQ(v, 9);
}

// ---- XML form

const char* kBundle = R"(<DependenceSettings>
<EnabledDependenceSettings DependenceOn="true" DependenceParamItemID="1" DependenceMode="4" DependenceOffValue="14" DependenceOnValue="3"/>
<SecondaryEnabledDependenceSettings DependenceOn="false" DependenceParamItemID="-1" DependenceMode="0" DependenceOffValue="0" DependenceOnValue="0"/>
<MaxValueDependenceSettings DependenceOn="true" DependenceParamItemID="1" WhichLimitItem="0"/>
<MinValueDependenceSettings DependenceOn="false" DependenceParamItemID="-1"/>
<EqValueDependenceSettings DependenceOn="false" DependenceParamItemID="-1"/>
<UnitDependenceSettings DependenceOn="true" DependenceParamItemID="1" DependenceMode="1"/>
<ValueNameTableDependenceSettings DependenceOn="false" DependenceParamItemID="-1"/>
<ValueNameTableSecondaryDependenceSettings DependenceOn="false" DependenceParamItemID="-1"/>
<ValueLimitsDependenceSettings DependenceOn="false" DependenceParamItemID="-1" DependenceMode="0"/>
</DependenceSettings>)";

TEST(DependenceXmlTest, ReadsWithDefaultsAndOptionalChildren)
{
    Model m(ptype_Integer, ptype_Float);
    auto* deps = Deps(m.target);
    // The bundle has no element for this group. Setting a mode beforehand shows that an absent
    // optional child resets its group to the default, Off, and does not keep the old mode.
    deps->ValueGetDependenceSettings()->SetDependenceMode(dpVMode_OnAlways);
    pugi::xml_document doc;
    ASSERT_TRUE(ParseXmlText(doc, QString::fromLatin1(kBundle)));
    ASSERT_TRUE(deps->GetDependenceSettingsFromXMLNode(doc.first_child()));
    EXPECT_EQ(deps->EnabledDependenceSettings()->DependenceMode(), dpeMode_OnOffValue);
    // Reading the ID 1 is enough for the settings to find the actual item in the model.
    EXPECT_EQ(deps->EnabledDependenceSettings()->DependenceParamItem(), m.source);
    // "WhichLimitItem" 0 is refused: the default 1 stays.
    EXPECT_EQ(deps->MaxValueDependenceSettings()->WhichLimitItem(), 1);
    EXPECT_EQ(deps->ValueGetDependenceSettings()->DependenceMode(), dpVMode_Off);
    EXPECT_EQ(deps->UnitDependenceSettings()->DependenceMode(), dpuMode_OtherParamUnit);
}

TEST(DependenceXmlTest, RefusedElementLeavesBundle)
{
    Model m(ptype_Integer, ptype_Float);
    auto* deps = Deps(m.target);
    // A mode other than the default acts as a marker: it must still be there after each refused
    // read.
    deps->UnitDependenceSettings()->SetDependenceMode(dpuMode_OtherParamValueAndNameListTable);
    const QString text = QString::fromLatin1(kBundle);
    QString noUnit = text;
    // Takes out a required element; the pattern stops at the first closing bracket, so its
    // neighbours stay.
    noUnit.remove(QRegularExpression(QStringLiteral("<UnitDependenceSettings[^>]*/>")));
    QString badMode = text;
    // 40 is not a known mode. The quoted "4" occurs just in the first element, so nothing else in
    // the text changes.
    badMode.replace(QStringLiteral("DependenceMode=\"4\""), QStringLiteral("DependenceMode=\"40\""));
    QString renamed = text;
    // The text with the closing bracket right behind it matches the root's two tags alone, because
    // the child names are followed by a space.
    renamed.replace(QStringLiteral("DependenceSettings>"), QStringLiteral("Dependences>"));
    for (const QString& t : {noUnit, badMode, renamed}) {
        pugi::xml_document doc;
        ASSERT_TRUE(ParseXmlText(doc, t));
        EXPECT_FALSE(deps->GetDependenceSettingsFromXMLNode(doc.first_child()));
        EXPECT_EQ(deps->UnitDependenceSettings()->DependenceMode(), dpuMode_OtherParamValueAndNameListTable);
        // The enabled element comes first, and in the text without a unit element it is valid with
        // mode 4. That it stays Off shows that nothing is applied until the whole bundle has been
        // accepted.
        EXPECT_EQ(deps->EnabledDependenceSettings()->DependenceMode(), dpeMode_Off);
    }
}

TEST(DependenceXmlTest, WriteReadRoundTrip)
{
    Model m(ptype_Integer, ptype_Float);
    auto* deps = Deps(m.target);
    deps->MaxValueDependenceSettings()->SetOffsetValueMode(dpeMMEqOffsetVMode_OnWithSelfUnitCode);
    // -0.125 is an exact binary fraction, so the value read back can be compared for plain
    // equality.
    deps->MaxValueDependenceSettings()->SetOffsetValue(-0.125);
    deps->MaxValueDependenceSettings()->SetOffsetValueUnitCode(45);
    deps->MaxValueDependenceSettings()->SetWhichLimitItem(2);
    deps->ValueGetDependenceSettings()->SetWhichValueUseSettings(dpVWhichValueSet_RealToReal);
    deps->ValueGetDependenceSettings()->SetMyConvertFunctionEnabled(true);
    deps->EnabledDependenceSettings()->SetSecDepEnabledCalcMode(sdepCalMode_LogicOR);
    pugi::xml_document doc;
    ASSERT_TRUE(deps->AddDependenceSettingsToXMLNode(doc.append_child("DependenceSettings")));
    // Built without an owning item, so reading the settings must work with no model to look up
    // sources in.
    TBaseParamItemDependenceSettings copy(nullptr);
    ASSERT_TRUE(copy.GetDependenceSettingsFromXMLNode(doc.first_child()));
    EXPECT_EQ(copy.MaxValueDependenceSettings()->OffsetValue(), -0.125);
    EXPECT_EQ(copy.MaxValueDependenceSettings()->OffsetValueUnitCode(), 45);
    EXPECT_EQ(copy.MaxValueDependenceSettings()->WhichLimitItem(), 2);
    EXPECT_EQ(copy.ValueGetDependenceSettings()->WhichValueUseSettings(), dpVWhichValueSet_RealToReal);
    EXPECT_TRUE(copy.ValueGetDependenceSettings()->MyConvertFunctionEnabled());
    EXPECT_EQ(copy.EnabledDependenceSettings()->SecDepEnabledCalcMode(), sdepCalMode_LogicOR);
    // The order of elements and attributes belongs to the written form, so it is checked on the
    // raw nodes; reading the copy back would not show a changed order.
    pugi::xml_node first = doc.first_child().first_child();
    EXPECT_STREQ(first.name(), "EnabledDependenceSettings");
    EXPECT_STREQ(first.first_attribute().name(), "DependenceOn");
    EXPECT_STREQ(first.first_attribute().next_attribute().name(), "DependenceParamItemID");
}

} // namespace
