/*
 * Tests list views that show and edit tables kept in separate holder objects. Keys, clicks and
 * calls go to a view, and the checks read the holder, the selection or the cell text, so changes
 * are followed in both directions. Editing depends on edit mode, and deleting also depends on the
 * answer of a scripted message service. The parameter list also has to keep rows hidden by access
 * level out of selection and copying, and the threshold list has to tell a click in the check box
 * from one beside it.
 */
#include "controls/EchoInfoParamListView.h"
#include "controls/VMTableListView.h"
#include "core/MessageService.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>

#include <gtest/gtest.h>

namespace {

void PressListKey(QWidget* w, int key, Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    QKeyEvent press(QEvent::KeyPress, key, mods);
    QApplication::sendEvent(w, &press);
    QKeyEvent release(QEvent::KeyRelease, key, mods);
    QApplication::sendEvent(w, &release);
}

// Binds a view to a table of five points, (1, 10) to (5, 50). Rows count from 0, so `Point(3)`
// starts as the point with input 4.
struct VMTViewFixture : ::testing::Test {
    void SetUp() override
    {
        TVMTableItems_V3* t = holder.VMTable();
        for (int i = 1; i <= 5; ++i)
            t->AddNewItem(i * 1.0, i * 10.0, QString());
        view.resize(500, 300);
        view.SetVMTableHolder(&holder);
    }
    TVMTableItem_V3* Point(int row) const { return holder.VMTable()->Items(row); }

    // The order of these members matters: the scope refers to `service` and the view to `holder`.
    // Being destroyed in reverse, the scope and the view go first.
    TScriptedMessageService service;
    TMessageServiceScope scope { service };
    TVMTableHolder_V3 holder;
    TVMTableListView view;
};

TEST_F(VMTViewFixture, BindingSelectsTheFirstRowAndActionsMirrorThePopup)
{
    EXPECT_EQ(view.currentIndex().row(), 0);
    ASSERT_TRUE(view.EditModeAction(100));
    EXPECT_FALSE(view.EditModeAction(100)->isEnabled()) << "outside edit mode";
    EXPECT_EQ(view.EditModeAction(101)->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Insert));
    view.SetEditModeOn(true);
    view.SetSelected(2);
    EXPECT_TRUE(view.EditModeAction(100)->isEnabled());
    EXPECT_TRUE(view.EditModeAction(104)->isEnabled());
    EXPECT_FALSE(view.EditModeAction(98)->isVisible());
    EXPECT_EQ(view.EditModePopupMenu()->objectName().left(10), QStringLiteral("PopupMenu_"));
}

TEST_F(VMTViewFixture, APointSelectedInTheTableIsSelectedInTheView)
{
    view.SetEditModeOn(true);
    // Binding has already selected row 0, which would otherwise show up beside row 3 in the
    // selection.
    view.DeSelectAll();
    Point(3)->SetSelected(true);
    EXPECT_EQ(view.CurrentSelection().Rows, std::vector<int>{3});
    EXPECT_EQ(view.currentIndex().row(), 3);
    Point(3)->SetSelected(false);
    EXPECT_TRUE(view.CurrentSelection().Rows.empty());
}

TEST_F(VMTViewFixture, DeleteKeyAsksBeforeClearingAndOnlyInEditMode)
{
    view.SetSelected(1);
    PressListKey(&view, Qt::Key_Delete);
    EXPECT_TRUE(service.Asked.empty()) << "outside edit mode the key does nothing";

    view.SetEditModeOn(true);
    view.SetSelected(1);
    // The scripted service gives this answer and records the question in `Asked`. After a No the
    // point must still be valid; after the Yes below it is cleared, but its row stays and shows
    // "-".
    service.Answers = {mb_No};
    PressListKey(&view, Qt::Key_Delete);
    ASSERT_EQ(service.Asked.size(), 1u);
    EXPECT_TRUE(Point(1)->ValueOkValid());

    service.Answers = {mb_Yes};
    PressListKey(&view, Qt::Key_Delete, Qt::ShiftModifier); // the item's own shortcut
    EXPECT_EQ(service.Asked.size(), 2u);
    EXPECT_FALSE(Point(1)->ValueOkValid());
    EXPECT_EQ(view.ListModel()->CellText(1, vmtTag_Source), QStringLiteral("-"));
}

TEST_F(VMTViewFixture, ShortcutsStartAddInsertAndMove)
{
    view.SetEditModeOn(true);
    int inserts = 0;
    // The handler takes the place of an input dialog: it fills in the new point and sets `ok` to
    // accept it. The point lands at row 1, between inputs 1 and 2, and the table grows to six.
    view.Model()->OnUserInsertItem = [&](TObject*, TVMTableItem_V3* p, TVMTEditValueType, bool& ok) {
        ++inserts;
        p->SetInputValue(1.5);
        p->SetOutputValue(15.0);
        ok = true;
    };
    view.SetSelected(1);
    PressListKey(&view, Qt::Key_Insert, Qt::ShiftModifier);
    ASSERT_EQ(inserts, 1);
    ASSERT_EQ(holder.VMTable()->Count(), 6);
    EXPECT_EQ(Point(1)->InputValue(), 1.5);

    // Ctrl+U must have no effect until moving is enabled on the model. Afterwards the same key
    // brings the point from row 1 to row 0.
    PressListKey(&view, Qt::Key_U, Qt::ControlModifier);
    EXPECT_EQ(Point(1)->InputValue(), 1.5) << "moving is not enabled";
    view.Model()->SetItemMoveModeEnabled(true);
    view.SetSelected(1);
    PressListKey(&view, Qt::Key_U, Qt::ControlModifier);
    EXPECT_EQ(Point(0)->InputValue(), 1.5);
    EXPECT_EQ(view.currentIndex().row(), 0) << "the selection follows the moved point";
    EXPECT_EQ(view.CurrentSelection().Rows, std::vector<int>{0});
}

TEST_F(VMTViewFixture, DoubleClickEditsInEditModeAndTypingFindsANumber)
{
    int edits = 0;
    view.Model()->OnUserEditItem = [&](TObject*, TVMTableItem_V3*, TVMTEditValueType, bool&) { ++edits; };
    // The view is shown before the cell is measured, so that the double click falls on a laid-out
    // row.
    view.show();
    const QRect r = view.visualRect(view.ListModel()->index(3, 1));
    auto dbl = [&] {
        QMouseEvent e(QEvent::MouseButtonDblClick, r.center(), view.viewport()->mapToGlobal(r.center()),
                      Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(view.viewport(), &e);
    };
    dbl();
    EXPECT_EQ(edits, 0);
    view.SetEditModeOn(true);
    view.SetSelected(3);
    dbl();
    EXPECT_EQ(edits, 1);
    // This switch affects only the double click; Return and the keypad's Enter still start an
    // edit, bringing the count to 2 and 3.
    view.SetDbClickEditItemEnabled(false);
    dbl();
    EXPECT_EQ(edits, 1);
    PressListKey(&view, Qt::Key_Return);
    EXPECT_EQ(edits, 2);
    PressListKey(&view, Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_EQ(edits, 3);

    // The points need numbers before typing can find one: "5" then leads to the fifth point, row
    // 4.
    holder.VMTable()->ReNumbering();
    view.keyboardSearch(QStringLiteral("5"));
    EXPECT_EQ(view.currentIndex().row(), 4);
}

TEST(InfoParamView, HiddenRowsAreNeitherSelectedNorCopied)
{
    TEchoMapInfoParameters params;
    auto* items = params.EchoMapInfoParameters();
    items->DelAllItems();
    items->AddNew(4, pdst_NotSegmented, 0xC0FF, 1, QStringLiteral("Max distance"), nullptr, true)->SetValueValid(true);
    // This is the row hidden from the user: its level, 0xC0C0, differs from the 0xC0FF of its
    // neighbours, and the check is turned on below. It keeps its place, so the visible rows are 0
    // and 2.
    items->AddNew(29, pdst_NotSegmented, 0xC0C0, 1, QStringLiteral("Treshold"), nullptr, true)->SetValueValid(true);
    items->AddNew(70, pdst_NotSegmented, 0xC0FF, 2, QStringLiteral("Echo count"), nullptr, true)->SetValueValid(true);
    params.SetCheckOnUserSecurityLevel(true);
    TEchoInfoParamListView view;
    view.SetEchoInfoParamHolder(&params);
    view.SetEditModeOn(true);
    view.SelectAll();
    EXPECT_EQ(view.CurrentSelection().Rows, (std::vector<int>{0, 2}));
    const QString copied = view.SelectedRowsText();
    EXPECT_TRUE(copied.contains(QStringLiteral("P04 - Max distance")));
    EXPECT_FALSE(copied.contains(QStringLiteral("29"))) << copied.toStdString();
    // Inverting would pick exactly the row that was not selected. As that is the hidden one,
    // nothing remains.
    view.SelectInvert();
    EXPECT_TRUE(view.CurrentSelection().Rows.empty()) << "the hidden row is never selected";
    view.SetSelected(1);
    EXPECT_TRUE(view.CurrentSelection().Rows.empty());
}

} // namespace

#include "controls/ThresholdSettingsListView.h"

namespace {

// The second point starts disabled, so a single toggle gives true and an unwanted second one would
// give false again.
TEST(ThresholdView, ClickInTheCheckBoxSwitchesThePoint)
{
    TThresholdSettings settings;
    settings.ThresholdSettingsItems()->AddNewItem(1, true, QStringLiteral("Start point"), 1);
    settings.ThresholdSettingsItems()->AddNewItem(2, false, QStringLiteral("Mid point"), 1);
    TThresholdSettingsListView view;
    view.resize(400, 200);
    view.Model()->SetCheckBoxes(true);
    view.SetThresholdSettingsHolder(&settings);
    view.show();
    const QRect cell = view.visualRect(view.ListModel()->index(1, 0));
    const int size = view.style()->pixelMetric(QStyle::PM_IndicatorWidth);
    auto click = [&](QPoint at) {
        for (QEvent::Type t : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
            QMouseEvent e(t, at, view.viewport()->mapToGlobal(at), Qt::LeftButton,
                          t == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
            QApplication::sendEvent(view.viewport(), &e);
        }
    };
    // Aims at the middle of the check box: four pixels from the cell's edge plus half the width
    // the style gives an indicator. The second click goes near the right edge of the same cell,
    // over the text area.
    click(QPoint(cell.left() + 4 + size / 2, cell.center().y()));
    EXPECT_TRUE(settings.ThresholdSettingsItems()->GetItem(1)->Enabled());
    click(QPoint(cell.right() - 5, cell.center().y()));
    EXPECT_TRUE(settings.ThresholdSettingsItems()->GetItem(1)->Enabled()) << "outside the box nothing toggles";
    EXPECT_EQ(view.ListModel()->CellText(1, tsTag_Enabled), QStringLiteral("true"));
}

} // namespace
