/*
 * Tests a combo box whose entries are lines of the form caption, separator, values, such as
 * "B=2;3". In caption-value mode the list shows the caption, and a value selects the first entry
 * that carries it; outside the mode the line stays whole. A shared fixture fills the box and
 * counts its two events, so tests can check both the selection and how often it was reported.
 * Further tests drive the open list, keys, mouse and wheel, read-only state, the text for an empty
 * choice and item hints.
 */
#include "controls/CaptionValueComboBoxView.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>

#include <gtest/gtest.h>

namespace {

// Letters carry their lower-case text because a combo box finds entries by typed text, not by key
// code. Other keys, Space included, are sent with empty text.
void PressTypedKey(QWidget* w, int key, Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    const QString text = (key >= Qt::Key_A && key <= Qt::Key_Z) ? QString(QChar(key).toLower()) : QString();
    QKeyEvent press(QEvent::KeyPress, key, mods, text);
    QApplication::sendEvent(w, &press);
    QKeyEvent release(QEvent::KeyRelease, key, mods, text);
    QApplication::sendEvent(w, &release);
}

void ClickLeft(QWidget* w)
{
    const QPointF at(w->width() / 2.0, w->height() / 2.0);
    // The last two arguments before the modifiers are the button that changed and the buttons held
    // afterwards. The press therefore reports left as held, and the release reports none.
    QMouseEvent press(QEvent::MouseButtonPress, at, w->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, at, w->mapToGlobal(at), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(w, &release);
}

class CaptionValueComboBox : public ::testing::Test {
protected:
    void SetUp() override
    {
        box.SetCaptionValueMode(true);
        // The four lines cover one value, several values, a fraction, and no value part at all.
        // Many expected indexes below rest on this order.
        box.SetItems({"A=1", "B=2;3", "C=1.5", "Plain"});
        box.OnCaptionValueChanged = [this](TObject*) { ++valueEvents; };
        box.OnChange = [this](TObject*) { ++changeEvents; };
    }

    TMyBaseComboBox box;
    int valueEvents = 0;
    int changeEvents = 0;
};

TEST_F(CaptionValueComboBox, DefaultsOfANewBox)
{
    // A separate box is used because `SetUp` has already changed the mode and the handlers of the
    // shared one.
    TMyBaseComboBox fresh;
    EXPECT_FALSE(fresh.CaptionValueMode());
    EXPECT_EQ(fresh.CaptionValueSeparator(), QLatin1Char('='));
    EXPECT_EQ(fresh.CaptionValueMultiValueSeparator(), ";");
    EXPECT_TRUE(fresh.ChangedEventOnAfterCaptionValueChanged());
    EXPECT_TRUE(fresh.UseMouseWheelOn());
    EXPECT_FALSE(fresh.ReadOnly());
    EXPECT_FALSE(fresh.ShowItemHint());
    EXPECT_EQ(fresh.DropDownCount(), 8);
    EXPECT_EQ(fresh.DropDownFocusedItemItemIndex(), -1);
    EXPECT_EQ(fresh.MeasureStyle(), TByBaseComboBoxMeasureStyle::cmsStandard);
}

TEST_F(CaptionValueComboBox, ListShowsCaptionsAndWholeLinesOutsideTheMode)
{
    EXPECT_EQ(box.itemText(0), "A");
    EXPECT_EQ(box.itemText(1), "B");
    EXPECT_EQ(box.itemText(3), "Plain");
    box.SetCaptionValueMode(false);
    EXPECT_EQ(box.itemText(1), "B=2;3");
    EXPECT_EQ(box.Items(), (QStringList{"A=1", "B=2;3", "C=1.5", "Plain"}));
    box.setCurrentIndex(1);
    // Outside the mode a line is not split: the value is empty, the caption is the whole line and
    // the number falls back to -1.
    EXPECT_EQ(box.CaptionValue(), "");
    EXPECT_EQ(box.Caption(), "B=2;3");
    EXPECT_DOUBLE_EQ(box.CaptionValueInFloat(), -1);
}

// `readBack` is kept apart from `value` because reading gives the entry's first value: selecting
// by "3" finds "B=2;3" and reads "2".
struct SelectCase {
    const char* value;
    int startIndex;
    int expectedIndex;
    const char* readBack;
};

class SelectingByValue : public CaptionValueComboBox, public ::testing::WithParamInterface<SelectCase> {};

TEST_P(SelectingByValue, SelectsFirstEntryCarryingTheValue)
{
    const SelectCase& c = GetParam();
    box.setCurrentIndex(c.startIndex);
    box.SetCaptionValue(c.value);
    EXPECT_EQ(box.currentIndex(), c.expectedIndex);
    EXPECT_EQ(box.CaptionValue(), QString::fromUtf8(c.readBack));
    // The count is exactly one in every case, even for the missing "9" that leaves the index
    // alone. It also shows that the `setCurrentIndex` call above raises neither event.
    EXPECT_EQ(valueEvents, 1);
    EXPECT_EQ(changeEvents, 1);
}

INSTANTIATE_TEST_SUITE_P(Values, SelectingByValue,
    ::testing::Values(SelectCase{"1", -1, 0, "1"},
                      SelectCase{"3", -1, 1, "2"},   // second of several values: reads back the first
                      SelectCase{"2", 0, 1, "2"},
                      SelectCase{"1.5", 0, 2, "1.5"},
                      SelectCase{"9", 0, 0, "1"},    // missing value keeps the choice
                      SelectCase{"9", -1, -1, ""},
                      SelectCase{"", 1, -1, ""}));   // empty clears the choice

TEST_F(CaptionValueComboBox, SettingTheSameValueOrEmptyOnNothingChangesNothing)
{
    box.SetCaptionValue("2");
    ASSERT_EQ(valueEvents, 1);
    // The new value is compared with what the box reads back, not with the last value set. "3"
    // differs from "2", so the event is raised although the index stays 1; the following "2" is
    // equal and stays silent.
    box.SetCaptionValue("3"); // reads back "2" already
    EXPECT_EQ(valueEvents, 2);
    box.SetCaptionValue("2");
    box.SetCaptionValue("");
    EXPECT_EQ(box.currentIndex(), -1);
    EXPECT_EQ(valueEvents, 3);
    // Nothing is chosen any more, so the box already reads back an empty value and the call ends
    // without an event.
    box.SetCaptionValue("");
    EXPECT_EQ(valueEvents, 3);
}

TEST_F(CaptionValueComboBox, ChangeEventFollowsOnlyWhenAskedFor)
{
    box.SetChangedEventOnAfterCaptionValueChanged(false);
    box.SetCaptionValue("1");
    EXPECT_EQ(valueEvents, 1);
    EXPECT_EQ(changeEvents, 0);
}

TEST_F(CaptionValueComboBox, NothingHappensOutsideTheModeOrWithoutEntries)
{
    box.SetCaptionValueMode(false);
    box.SetCaptionValue("1");
    box.SetCaptionValueInInteger(1);
    box.SetCaptionValueInFloat(1.5);
    EXPECT_EQ(box.currentIndex(), -1);
    // The mode is on here, but without entries there is nothing to select, and the event is not
    // raised.
    TMyBaseComboBox empty;
    empty.SetCaptionValueMode(true);
    empty.OnCaptionValueChanged = [this](TObject*) { ++valueEvents; };
    empty.SetCaptionValue("1");
    EXPECT_EQ(valueEvents, 0);
    EXPECT_EQ(empty.CaptionValue(), "");
}

TEST_F(CaptionValueComboBox, NumbersReadAndWriteTheValue)
{
    // 3 is the second value of "B=2;3", so index 1 is selected and reading gives the first value,
    // 2.
    box.SetCaptionValueInInteger(3);
    EXPECT_EQ(box.currentIndex(), 1);
    EXPECT_EQ(box.CaptionValueInInteger(), 2);
    box.SetCaptionValueInFloat(1.5);
    EXPECT_EQ(box.currentIndex(), 2);
    EXPECT_DOUBLE_EQ(box.CaptionValueInFloat(), 1.5);
    // The integer reading drops the fraction: 1.5 gives 1.
    EXPECT_EQ(box.CaptionValueInInteger(), 1);
    box.SetCaption("Plain");
    EXPECT_EQ(box.CaptionValue(), "");
    EXPECT_DOUBLE_EQ(box.CaptionValueInFloat(), -1);
    EXPECT_EQ(box.CaptionValueInInteger(), -1);
}

TEST_F(CaptionValueComboBox, NonNumericValueGivesMinusOne)
{
    box.SetItems({"X=abc", "Y=2"});
    box.SetCaptionValue("abc");
    EXPECT_EQ(box.currentIndex(), 0);
    // -1 is the result both for text that is no number and for an entry without a value.
    EXPECT_DOUBLE_EQ(box.CaptionValueInFloat(), -1);
    EXPECT_EQ(box.CaptionValueInInteger(), -1);
}

TEST_F(CaptionValueComboBox, CaptionSelectsWithoutEvents)
{
    struct {
        const char* caption;
        int start;
        int expected;
    } const cases[] = {{"B", -1, 1}, {"Plain", 0, 3}, {"Z", 2, 2}, {"", 2, -1}, {"1", -1, -1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.caption);
        box.setCurrentIndex(c.start);
        box.SetCaption(c.caption);
        EXPECT_EQ(box.currentIndex(), c.expected);
    }
    EXPECT_EQ(valueEvents, 0);
    EXPECT_EQ(changeEvents, 0);
    box.setCurrentIndex(1);
    EXPECT_EQ(box.Caption(), "B");
    // `Text()` returns the whole line even in the mode, unlike `Caption()`.
    EXPECT_EQ(box.Text(), "B=2;3");
}

TEST_F(CaptionValueComboBox, OtherSeparatorsAreHonoured)
{
    box.SetCaptionValueSeparator(':');
    box.SetCaptionValueMultiValueSeparator(",");
    box.SetItems({"Low:1,2", "High:3"});
    EXPECT_EQ(box.itemText(0), "Low");
    box.SetCaptionValue("2");
    EXPECT_EQ(box.currentIndex(), 0);
    EXPECT_EQ(box.CaptionValue(), "1");
    // With no separator between values the part after the colon is not split, so "1,2" counts as
    // one value.
    box.SetCaptionValueMultiValueSeparator("");
    EXPECT_EQ(box.CaptionValue(), "1,2");
}

TEST_F(CaptionValueComboBox, OpenListReportsTheFocusedEntry)
{
    box.show();
    int focusEvents = 0;
    box.OnDropDownFocusedItemChanged = [&](TObject*) { ++focusEvents; };
    box.setCurrentIndex(0);
    box.showPopup();
    EXPECT_EQ(box.DropDownFocusedItemItemIndex(), 0);
    // Moves the highlight in the open list, as arrow keys or the mouse would, without choosing the
    // entry.
    box.view()->setCurrentIndex(box.model()->index(1, 0));
    EXPECT_EQ(box.DropDownFocusedItemItemIndex(), 1);
    EXPECT_EQ(box.DropDownFocusedItemCaptionValue(), "2;3"); // whole value part
    // The whole part "2;3" is not a number, hence -1. The next entry, "1.5", can be converted.
    EXPECT_DOUBLE_EQ(box.DropDownFocusedItemCaptionValueInFloat(), -1);
    box.view()->setCurrentIndex(box.model()->index(2, 0));
    EXPECT_DOUBLE_EQ(box.DropDownFocusedItemCaptionValueInFloat(), 1.5);
    EXPECT_EQ(box.DropDownFocusedItemCaptionValueInInteger(), 1);
    box.hidePopup();
    EXPECT_EQ(box.DropDownFocusedItemItemIndex(), -1);
    EXPECT_EQ(box.DropDownFocusedItemCaptionValue(), "");
    // Opening, the two moves and closing can all report a change; the lower bound leaves the exact
    // number open.
    EXPECT_GE(focusEvents, 3);
}

TEST_F(CaptionValueComboBox, ReadOnlyKeepsTheChoiceButTakesFocus)
{
    box.show();
    QApplication::setActiveWindow(&box);
    // Index 1 has neighbours on both sides, so a key that moves either way would be noticed.
    box.setCurrentIndex(1);
    box.SetReadOnly(true);
    EXPECT_TRUE(box.isEnabled());
    // The list covers moving, opening the list with F4 or Alt and an arrow, and finding by letter:
    // "a" and "p" would otherwise select "A" and "Plain".
    const struct {
        int key;
        Qt::KeyboardModifiers mods;
    } keys[] = {{Qt::Key_Down, Qt::NoModifier}, {Qt::Key_Up, Qt::NoModifier},   {Qt::Key_Left, Qt::NoModifier},
                {Qt::Key_Right, Qt::NoModifier}, {Qt::Key_F4, Qt::NoModifier},  {Qt::Key_Down, Qt::AltModifier},
                {Qt::Key_Up, Qt::AltModifier},  {Qt::Key_Home, Qt::NoModifier}, {Qt::Key_End, Qt::NoModifier},
                {Qt::Key_Space, Qt::NoModifier}, {Qt::Key_A, Qt::NoModifier},   {Qt::Key_P, Qt::NoModifier}};
    for (const auto& k : keys) {
        SCOPED_TRACE(k.key);
        PressTypedKey(&box, k.key, k.mods);
        EXPECT_EQ(box.currentIndex(), 1);
        EXPECT_FALSE(box.view()->isVisible());
    }
    ClickLeft(&box);
    EXPECT_FALSE(box.view()->isVisible());
    EXPECT_TRUE(box.hasFocus());
    // An angle of -120 is one notch towards the user, which normally selects the next entry.
    QWheelEvent wheel(QPointF(5, 5), box.mapToGlobal(QPointF(5, 5)), {}, QPoint(0, -120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(&box, &wheel);
    EXPECT_EQ(box.currentIndex(), 1);
    EXPECT_EQ(changeEvents, 0);

    // The same kind of key works once read-only is off, so the checks above did not pass merely
    // because keys never arrived.
    box.SetReadOnly(false);
    PressTypedKey(&box, Qt::Key_Down);
    EXPECT_EQ(box.currentIndex(), 2);
}

TEST_F(CaptionValueComboBox, WheelOffLeavesTheChoice)
{
    box.show();
    box.setCurrentIndex(1);
    auto turn = [&] {
        QWheelEvent wheel(QPointF(5, 5), box.mapToGlobal(QPointF(5, 5)), {}, QPoint(0, -120), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(&box, &wheel);
    };
    // The same turn is sent twice, and only the setting differs: the index first stays 1 and then
    // moves to 2.
    box.SetUseMouseWheelOn(false);
    turn();
    EXPECT_EQ(box.currentIndex(), 1);
    box.SetUseMouseWheelOn(true);
    turn();
    EXPECT_EQ(box.currentIndex(), 2);
}

TEST_F(CaptionValueComboBox, EmptyValueShowsOnlyWhileNothingIsChosenAndUnfocused)
{
    QWidget form;
    auto* other = new QWidget(&form);
    other->setFocusPolicy(Qt::StrongFocus);
    // The form becomes the parent of a box that is a fixture member, not a heap object. The box
    // must be detached at the end, or the form's destructor would delete it.
    box.setParent(&form);
    form.show();
    QApplication::setActiveWindow(&form);
    box.SetEmptyValue("(none)");
    box.SetEmptyFontColor(Qt::red);
    other->setFocus();
    EXPECT_TRUE(box.IsEmptyValueShown());
    // The placeholder is only displayed and never becomes the text of the box.
    EXPECT_EQ(box.Text(), "");
    EXPECT_EQ(box.EmptyFontColor(), QColor(Qt::red));
    box.setFocus();
    EXPECT_FALSE(box.IsEmptyValueShown());
    other->setFocus();
    box.SetCaptionValue("1");
    EXPECT_FALSE(box.IsEmptyValueShown());
    // With an empty placeholder nothing is shown, even though no entry is chosen and the box has
    // no focus.
    box.SetEmptyValue("");
    box.setCurrentIndex(-1);
    EXPECT_FALSE(box.IsEmptyValueShown());
    box.setParent(nullptr);
}

TEST_F(CaptionValueComboBox, HintsOnlyForEntriesThatHaveOne)
{
    // Hints belong to entries by index. An empty hint counts as none, and so do the missing ones:
    // the fourth entry and the one added later have no tooltip.
    box.SetItemsHints({"first", "", "third"});
    EXPECT_FALSE(box.itemData(0, Qt::ToolTipRole).isValid()); // off by default
    box.SetShowItemHint(true);
    EXPECT_EQ(box.itemData(0, Qt::ToolTipRole).toString(), "first");
    EXPECT_FALSE(box.itemData(1, Qt::ToolTipRole).isValid());
    EXPECT_EQ(box.itemData(2, Qt::ToolTipRole).toString(), "third");
    EXPECT_FALSE(box.itemData(3, Qt::ToolTipRole).isValid());
    box.AddItem("D=4");
    EXPECT_FALSE(box.itemData(4, Qt::ToolTipRole).isValid());
}

TEST_F(CaptionValueComboBox, DropDownWidthNeverNegative)
{
    box.SetDropDownWidth(-5);
    EXPECT_EQ(box.DropDownWidth(), 0);
    box.SetDropDownWidth(300);
    EXPECT_EQ(box.DropDownWidth(), 300);
    // The width is applied as the minimum width of the list's view, so a wider list is still
    // allowed.
    EXPECT_GE(box.view()->minimumWidth(), 300);
    box.SetFlat(true);
    EXPECT_TRUE(box.Flat());
}

} // namespace
