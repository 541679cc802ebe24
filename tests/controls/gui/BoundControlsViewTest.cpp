// The parameter-bound controls on a parameter holder: what they show, what
// they write and what they refuse, driven by keys and clicks.
#include "controls/MyBaseControlWithPHForDTMView.h"
#include "controls/MyHintWindowRules.h"
#include "controls/MyPHCheckBoxView.h"
#include "core/ParameterHolderV3.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLocale>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

// Sends one KeyPress per character with key code 0, so a widget can act only on the carried text.
// `sendEvent` returns after the widget has handled the event, so a test can check the result on
// the next line. Text goes in at the cursor or over a selection, hence the `selectAll()` calls
// before typing.
void TypeText(QWidget* w, const QString& text)
{
    for (QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(w, &press);
    }
}

// The counterpart of `TypeText`: it carries a key code and no text, as needed for editing keys
// such as Backspace.
void PressKeyDown(QWidget* w, int key)
{
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(w, &press);
}

// Counts the wrong-assignment notices a control sends its owner.
class OwnerWindow : public QWidget {
public:
    // Holds each notice's `WParam` in order of arrival, true for a refusal and false for a cleared
    // flag. Tests empty it just before the step they check, so `front()` and `back()` are the
    // first and last notices of that step.
    std::vector<bool> notices;
    QString lastReason;

protected:
    bool event(QEvent* e) override
    {
        // The type has to be compared before the cast, because `static_cast` checks nothing.
        // Returning true marks the notice as handled; other events must still reach `QWidget`, or
        // showing and activating the window would stop working.
        if (e->type() == TParamAssignmentWrongEvent::EventType()) {
            const auto* w = static_cast<TParamAssignmentWrongEvent*>(e);
            notices.push_back(w->WParam);
            lastReason = w->Reason;
            return true;
        }
        return QWidget::event(e);
    }
};

// Provides a holder with a float item numbered 10 and an integer item numbered 11. Controls find
// their item by that number, given through `SetParameterNumberID`, so these numbers have to match
// the ones used in the tests.
class BoundControls : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The last argument, 10, is the number the controls look up. The cast is valid only
        // because `ptype_Float` is the type asked for.
        level = static_cast<TFloatParamItem*>(h.Parameters()->Add(1, ptype_Float, pst_NotSegmented, 10));
        level->SetUsed(true);
        level->SetSecurityLevel(0xC0FF);
        // The item brings its own decimal separator, so the expected texts such as "12,5" do not
        // depend on the locale of the machine running the test.
        level->SetDecimalSeparator(QLatin1Char(','));
        level->SetDecimalNum(2);
        level->SetValueUnit(QStringLiteral("m"));
        auto* range = static_cast<TFloatParamMaxMinLimitItem*>(level->ValueLimits()->Items(1));
        range->SetMinValue(0);
        range->SetMaxValue(100);
        range->SetMinValueCheckOn(true);
        range->SetMaxValueCheckOn(true);
        // With this on, a value outside 0..100 is refused and the old one stays. Tests that need
        // an invalid value stored in the item, such as 500 or 300, must switch it off first.
        level->SetDisabledWrongValueAssigment(true);
        level->SetValue(12.5);
        level->SetValueOkSaved();

        mode = static_cast<TIntegerParamItem*>(h.Parameters()->Add(2, ptype_Integer, pst_NotSegmented, 11));
        mode->SetUsed(true);
        mode->SetSecurityLevel(0xC0FF);
        mode->SetLeadingZeroNum(0);
        TValueNameList* names = mode->ValueNameListsTable()->Add()->ValueNameList();
        // Two names are equal on purpose: values 1 and 2 both read "High", which the combo box
        // joins into the single line "High=1;2".
        for (auto [caption, value] : {std::pair{"Low", 0}, std::pair{"High", 1}, std::pair{"High", 2}}) {
            TValueNameListItem* e = names->Add();
            e->SetCaption(QString::fromLatin1(caption));
            e->SetValue(value);
        }
        owner.resize(400, 300);
    }

    // The order matters: a widget receives keyboard focus only inside an active window, so the
    // owner is shown and activated before `setFocus()`. Processing events then delivers the
    // pending activation and focus changes.
    void Show(QWidget* w)
    {
        owner.show();
        owner.activateWindow();
        w->setFocus();
        QApplication::processEvents();
    }

    // Members are destroyed in reverse order, so `owner` goes before the holder. The controls are
    // locals of each test and go earlier still, which means the holder outlives everything bound
    // to it.
    TParameterHolderV3 h;
    // Points to an item created by `h` and is never deleted here; the same goes for `mode`.
    TFloatParamItem* level = nullptr;
    TIntegerParamItem* mode = nullptr;
    OwnerWindow owner;
};

} // namespace

TEST_F(BoundControls, EditShowsValueWithUnitAndBareWhileFocused)
{
    TMyPHEditCustom edit(&owner);
    edit.CPHSettings()->SetParameterNumberID(10);
    edit.SetParameterHolder(&h);
    // Two decimals are allowed but not padded: 12.5 reads "12,5" and not "12,50". `text()`
    // includes the unit while unfocused, `GetText()` leaves it out.
    EXPECT_EQ(edit.text(), "12,5 m");
    EXPECT_EQ(edit.GetText(), "12,5");
    Show(&edit);
    ASSERT_TRUE(edit.hasFocus());
    EXPECT_EQ(edit.text(), "12,5") << "the user edits the bare value";

    TMyPHEditCustom unbound(&owner);
    // No item has number 99, so the edit has nothing to show and falls back to a dash.
    unbound.CPHSettings()->SetParameterNumberID(99);
    unbound.SetParameterHolder(&h);
    EXPECT_EQ(unbound.text(), "-");
}

TEST_F(BoundControls, EditTakesPointAndCommaAlikeAndRefusesOutOfLimits)
{
    TMyPHEditCustom edit(&owner);
    edit.CPHSettings()->SetParameterNumberID(10);
    edit.CPHSettings()->NotValidHintSettings()->SetShowNotValidHint(true);
    edit.SetParameterHolder(&h);
    Show(&edit);
    edit.selectAll();
    // The user types their locale's decimal key ('.' where it does not group).
    TypeText(&edit, QStringLiteral("42") + QLocale().decimalPoint() + QStringLiteral("75"));
    // The locale's decimal key is typed, yet the text holds the comma set on the item. On a locale
    // with a point, "42.75" therefore still ends up as "42,75".
    EXPECT_EQ(edit.text(), "42,75") << "the typed separator is the item's";
    EXPECT_DOUBLE_EQ(level->Value(), 42.75);
    TypeText(&edit, QStringLiteral("9"));
    EXPECT_EQ(edit.text(), "42,75") << "third decimal dropped";

    // The typing above may have left notices behind, and the checks below must see only those
    // caused by typing 150.
    owner.notices.clear();
    edit.selectAll();
    // Each key is written at once, so the item receives 1, then 15, then 150. The first two lie
    // within 0..100 and are taken; the third is refused, which leaves 15 in the item.
    TypeText(&edit, QStringLiteral("150"));
    EXPECT_DOUBLE_EQ(level->Value(), 15) << "150 is refused; the last taken value stays";
    ASSERT_FALSE(owner.notices.empty());
    EXPECT_TRUE(owner.notices.back());
    EXPECT_TRUE(edit.GetAssigmentValueWrong());
    const QString reason = QStringLiteral("Value is Not Valid!\r\nThe possible values are: [0..100]");
    EXPECT_EQ(owner.lastReason, reason);
    ASSERT_TRUE(edit.HintWindow()->isVisible());
    EXPECT_EQ(edit.HintWindow()->text(), reason + hintrules::NotAssignedLine());

    owner.notices.clear();
    // Removing the last digit turns "150" into "15", which is within the limits. The write is
    // accepted, the owner gets a false notice first, and the hint disappears.
    PressKeyDown(&edit, Qt::Key_Backspace);
    EXPECT_DOUBLE_EQ(level->Value(), 15);
    ASSERT_FALSE(owner.notices.empty());
    EXPECT_FALSE(owner.notices.front()) << "an accepted write first clears the flag";
    EXPECT_FALSE(edit.HintWindow()->isVisible());
}

TEST_F(BoundControls, EditLeavingTrimsZerosAndWritesWhenNotImmediate)
{
    TMyPHEditCustom edit(&owner);
    // Exists only to take the focus away from `edit` later.
    TMyPHEditCustom other(&owner);
    edit.CPHSettings()->SetParameterNumberID(10);
    edit.CPHSettings()->SetImmediatelyRefreshFromEdit(false);
    edit.SetParameterHolder(&h);
    Show(&edit);
    edit.selectAll();
    TypeText(&edit, QStringLiteral("7,000"));
    EXPECT_DOUBLE_EQ(level->Value(), 12.5) << "typing alone writes nothing";
    // Moving the focus is what triggers the write here. The typed "7,000" becomes the value 7,
    // loses its zeros, and shows the unit again because the edit is no longer focused.
    other.setFocus();
    QApplication::processEvents();
    EXPECT_DOUBLE_EQ(level->Value(), 7);
    EXPECT_EQ(edit.text(), "7 m");
}

TEST_F(BoundControls, VisibilityAndEditabilityFollowTheUserLevel)
{
    TMyPHEditCustom edit(&owner);
    edit.CPHSettings()->SetParameterNumberID(10);
    edit.SetParameterHolder(&h);
    owner.show();
    level->SetSecurityLevel(0xC0C4); // super user sees, service user edits
    h.SetCheckOnUserSecurityLevel(true);
    h.SetActualUserTypeAccessLevel(uALev_NUser);
    // `isHidden()` reads the control's own hide flag, so the result does not depend on whether the
    // window is really on screen.
    EXPECT_TRUE(edit.isHidden());
    h.SetActualUserTypeAccessLevel(uALev_SUser);
    EXPECT_FALSE(edit.isHidden());
    EXPECT_FALSE(edit.isEnabled());
    h.SetActualUserTypeAccessLevel(uALev_ServiceUser);
    EXPECT_FALSE(edit.isHidden());
    EXPECT_TRUE(edit.isEnabled());
    // Switching the level check off leaves the item's Enabled flag as the only thing that can
    // disable the edit.
    h.SetCheckOnUserSecurityLevel(false);
    level->SetEnabled(false);
    EXPECT_FALSE(edit.isEnabled()) << "the item's Enabled flag";
}

TEST_F(BoundControls, SpinKeepsItsValueWhenAStepLeavesTheLimits)
{
    TMyPHSpinEditCustom spin(&owner);
    spin.setLocale(QLocale(QLocale::German));
    spin.CPHSettings()->SetParameterNumberID(10);
    spin.SetParameterHolder(&h);
    EXPECT_EQ(spin.decimals(), 2);
    EXPECT_DOUBLE_EQ(spin.value(), 12.5);
    // A change made on the item reaches the spin box without any call on the control.
    level->SetValue(99.5);
    EXPECT_DOUBLE_EQ(spin.value(), 99.5);
    // One step is 1, so 99.5 would become 100.5. The item refuses it and the spin box goes back to
    // 99.5. The step down below gives 98.5, which is accepted and written.
    spin.stepBy(1);
    EXPECT_DOUBLE_EQ(spin.value(), 99.5) << "100.5 is outside 0..100";
    EXPECT_TRUE(spin.GetAssigmentValueWrong());
    EXPECT_DOUBLE_EQ(level->Value(), 99.5);
    spin.stepBy(-1);
    EXPECT_DOUBLE_EQ(level->Value(), 98.5);

    QString typed = QStringLiteral("3.25");
    // `validate` takes the text and the position by reference and may rewrite them, so both must
    // be variables, and `typed` is set afresh before the second call.
    int pos = 4;
    EXPECT_EQ(spin.validate(typed, pos), QValidator::Invalid) << "'.' groups in German: refused, never dropped";
    EXPECT_DOUBLE_EQ(spin.valueFromText(QStringLiteral("3,25")), 3.25);
    spin.setLocale(QLocale(QLocale::Hungarian));
    typed = QStringLiteral("3.25");
    EXPECT_NE(spin.validate(typed, pos), QValidator::Invalid);
    EXPECT_TRUE(typed.startsWith("3,25")) << "'.' is the Hungarian decimal separator";
}

TEST_F(BoundControls, ComboShowsValueNamesAndWritesNothingWithoutASelection)
{
    TMyPHComboBox combo(&owner);
    combo.CPHSettings()->SetParameterNumberID(11);
    combo.SetParameterHolder(&h);
    EXPECT_EQ(combo.Items(), QStringList({"Low=0", "High=1;2"}));
    mode->SetValue(2);
    EXPECT_EQ(combo.currentIndex(), 1) << "a value of a joined line selects that line";
    // No line carries 7, so the index becomes -1 while the item keeps its value. The explicit
    // write that follows must not replace 7 with that index.
    mode->SetValue(7);
    EXPECT_EQ(combo.currentIndex(), -1);
    combo.WriteValueToParameterItem();
    EXPECT_EQ(mode->Value(), 7) << "nothing selected writes nothing (no -1)";

    combo.setCurrentIndex(1);
    // `setCurrentIndex` does not emit `activated`, which Qt reserves for a choice by the user. The
    // test emits it by hand to start the write; the line "High=1;2" then gives 1.
    emit combo.activated(1);
    EXPECT_EQ(mode->Value(), 1) << "a joined line writes its first value";
}

TEST_F(BoundControls, ComboWithoutValueNamesIsEmptyAndDisabled)
{
    TMyPHComboBoxForDTM composite(&owner);
    TMyImageList icons;
    composite.SetStateImageList(&icons);
    TCompPHSettings s;
    s.SetParameterNumberID(10); // the float item has no value-name list
    composite.SetCPHSettings(&s);
    composite.SetParameterHolder(&h);
    EXPECT_EQ(composite.ValueComboBox()->count(), 0);
    // `isEnabledTo` looks only at the widgets between the combo box and the composite, so the
    // state of the composite or its owner cannot influence the result.
    EXPECT_FALSE(composite.ValueComboBox()->isEnabledTo(&composite));
    EXPECT_EQ(composite.StateImage()->ShownState(), tmi_Empty);
}

TEST_F(BoundControls, CheckBoxShowsWithoutWritingAndAClickWritesTheRule)
{
    auto* flag = static_cast<TIntegerParamItem*>(h.Parameters()->Add(3, ptype_Integer, pst_NotSegmented, 12));
    flag->SetSecurityLevel(0xC0FF);
    flag->SetUsed(true);
    flag->SetValue(5);
    TMyPHCheckBox box(&owner);
    // Equal minimum and maximum with both checks on make a range that holds exactly one value,
    // `v`.
    auto rule = [](TCheckOnOffMaxMinEqSettingsItem* r, double v) {
        r->SetMinValue(v);
        r->SetMaxValue(v);
        r->SetMinValueCheckOn(true);
        r->SetMaxValueCheckOn(true);
    };
    rule(box.ParameterCheckedValueSettings(), 1);
    rule(box.ParameterUnCheckedValueSettings(), 0);
    // The item's 5 matches neither the checked value 1 nor the unchecked value 0. With graying
    // off, such a value shows as unchecked instead of as a third state.
    box.SetWrongNotValidValueGrayed(false);
    box.CPHSettings()->SetParameterNumberID(12);
    box.SetParameterHolder(&h);
    EXPECT_EQ(box.GetIsState(), cbUnchecked);
    EXPECT_EQ(flag->Value(), 5) << "showing a value never writes";
    box.click();
    EXPECT_EQ(box.GetIsState(), cbChecked);
    EXPECT_EQ(flag->Value(), 1);
    box.click();
    EXPECT_EQ(flag->Value(), 0);

    flag->SetSecurityLevel(0x8000); // read-only
    box.click();
    EXPECT_EQ(box.GetIsState(), cbUnchecked) << "a read-only item cannot be clicked";
    EXPECT_EQ(flag->Value(), 0);
}

TEST_F(BoundControls, CompositeIconUnitAndLayout)
{
    TMyPHEditForDTM composite(&owner);
    TMyImageList icons;
    composite.SetStateImageList(&icons);
    TCompPHSettings s;
    s.SetParameterNumberID(10);
    composite.SetCPHSettings(&s);
    composite.CaptionLabel()->SetUsedParamItemCaption(true);
    level->SetCaption(QStringLiteral("Level"));
    composite.SetParameterHolder(&h);
    EXPECT_EQ(composite.CaptionLabel()->text(), "Level");
    EXPECT_EQ(composite.UnitLabel()->text(), "m");
    EXPECT_EQ(composite.ValueEdit()->text(), "12,5") << "external settings: no suffix in the value";
    EXPECT_EQ(composite.StateImage()->ShownState(), tmi_Valid);
    level->SetValueChangedState(true);
    EXPECT_EQ(composite.StateImage()->ShownState(), tmi_Changed);
    // The refusal has to be off, or 500 would never reach the item and the icon could not turn to
    // not valid.
    level->SetDisabledWrongValueAssigment(false);
    level->SetValue(500);
    EXPECT_EQ(composite.StateImage()->ShownState(), tmi_NotValid);

    EXPECT_EQ(composite.CaptionLabel()->x(), 3);
    EXPECT_EQ(composite.StateImage()->x(), 86);
    EXPECT_EQ(composite.ValueEdit()->x(), 107);
    // The unit label is placed from the actual width of the edit, three pixels after its right
    // end, so the check holds for other edit widths too.
    EXPECT_EQ(composite.UnitLabel()->x(), 107 + composite.ValueEdit()->width() + 3);

    composite.CPHSettings()->SetDimUnitShowMode(pdum_ShowOnlyUnitOn);
    EXPECT_EQ(composite.UnitLabel()->text(), "");
}

TEST_F(BoundControls, CompositeBindsOnlyWhenTheFormIsLoaded)
{
    TMyPHSpinEditForDTM composite(&owner);
    // Between `BeginLoading()` and `Loaded()`, settings and holder are only stored. `Loaded()`
    // then binds and refreshes, so the label keeps its initial text until that call.
    composite.BeginLoading();
    composite.CPHSettings()->SetParameterNumberID(10);
    composite.CPHSettings()->SetInitAtLoad(true);
    composite.SetParameterHolder(&h);
    EXPECT_EQ(composite.UnitLabel()->text(), "UnitValue") << "no refresh while loading";
    composite.Loaded();
    EXPECT_EQ(composite.UnitLabel()->text(), "m");
    EXPECT_DOUBLE_EQ(composite.ValueSpinEdit()->value(), 12.5);
}

TEST_F(BoundControls, CompositeShowsTheRefusalOfItsValueObject)
{
    TMyPHEditForDTM composite(&owner);
    TCompPHSettings s;
    s.SetParameterNumberID(10);
    s.NotValidHintSettings()->SetShowNotValidHint(true);
    composite.SetCPHSettings(&s);
    composite.SetParameterHolder(&h);
    Show(composite.ValueEdit());
    composite.ValueEdit()->selectAll();
    // Neither "-" nor "-3" may be written: the first is not a number and the second is below the
    // minimum of 0. The item stays at 12.5 and the composite, not its inner edit, shows the hint.
    TypeText(composite.ValueEdit(), QStringLiteral("-3"));
    EXPECT_DOUBLE_EQ(level->Value(), 12.5);
    EXPECT_FALSE(composite.ValueEdit()->HintWindow()->isVisible()) << "the value object shows no hint of its own";
    ASSERT_TRUE(composite.HintWindow()->isVisible());
    EXPECT_TRUE(composite.HintWindow()->text().endsWith(hintrules::NotAssignedLine()));
}

TEST_F(BoundControls, HintWindowHidesWhenTheItemBecomesValid)
{
    TMyParamItemHintWindow hint(&owner);
    owner.show();
    // Lets 300 into the item, so that the hint has an invalid value to explain.
    level->SetDisabledWrongValueAssigment(false);
    level->SetValue(300);
    hint.SetParameterItem(level);
    hint.ShowOwnerParamHint();
    EXPECT_TRUE(hint.isVisible());
    EXPECT_EQ(hint.text(), hintrules::GetLimitText(level, true, true));
    // 30 lies within the limits again, and the hint window hides by itself, with no call on it.
    level->SetValue(30);
    EXPECT_FALSE(hint.isVisible());
}
