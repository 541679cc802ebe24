/*
 * Checks the list model over a table of input and output values, each with a second pair in user
 * units. The fixture fills a holder with three points and binds the model; tests then act on the
 * table or on the model and compare cells, columns, images, menu states and change signals. The
 * editing tests install handlers or a scripted message service in place of a user, and look at the
 * table afterwards to see what was taken over. A last test uses the base model without a table,
 * for the number and status columns alone.
 */
#include "controls/VMTableListModel.h"
#include "core/MessageService.h"

#include <gtest/gtest.h>

namespace {

// A holder with three points in m and m3, '.' as separator.
struct VMTModelFixture : ::testing::Test {
    // Units are set before the points are added, and the model is bound last, when the table is
    // complete.
    void SetUp() override
    {
        TVMTableItems_V3* t = holder.VMTable();
        t->SetInputValueUnit(QStringLiteral("m"), 45);
        t->SetOutputValueUnit(QStringLiteral("m3"), 43);
        t->SetUserInputValueUnit(QStringLiteral("ft"), 44);
        t->SetUserOutputValueUnit(QStringLiteral("L"), 41);
        // The user pair holds the same quantity in the user units: 0.5 m is 1.64042 ft, and 1.25
        // m3 is 1250 L. Both pairs are passed in; the test does not rely on any conversion.
        t->AddNewItemWithUserData(0.5, 1.25, 1.64042, 1250, QStringLiteral("ok"));
        t->AddNewItemWithUserData(1.0, 3.0, 3.28084, 3000, QString());
        t->AddNewItemWithUserData(2.0, 7.5, 6.56168, 7500, QString());
        TFormatSettings fs;
        fs.DecimalSeparator = '.';
        model.SetFormatSettings(fs);
        model.SetVMTableHolder(&holder);
    }
    QString Cell(int row, int tag) const { return model.CellText(row, tag); }
    // Looks the point up by position at each call, so after an insert, move or delete the same row
    // number can give another point.
    TVMTableItem_V3* Point(int row) const { return holder.VMTable()->Items(row); }
    // A selection of one row: the row stands in the list of selected rows and again as the single
    // row beside it.
    TListSelection Select(int row) const { return TListSelection{{row}, row}; }

    // Must stay before the model: members are destroyed in reverse order, so the model goes first
    // and the holder outlives it.
    TVMTableHolder_V3 holder;
    TVMTableListModel model;
};

// The point added at the end shows that the model follows the table without being bound again: the
// fourth row appears at once and carries the number "04".
TEST_F(VMTModelFixture, RowsFollowTheTableAndShowNumberValuesAndUnits)
{
    EXPECT_EQ(model.rowCount(), 3);
    EXPECT_EQ(model.ColumnTags(), (std::vector<int>{1001, 1003, 1004, 1005, 1006}));
    EXPECT_EQ(model.headerData(1, Qt::Horizontal, Qt::DisplayRole).toString(), QStringLiteral("Source"));
    EXPECT_EQ(model.data(model.index(0, 0), Qt::DisplayRole).toString(), QStringLiteral("01"));
    EXPECT_EQ(model.data(model.index(2, 1), Qt::DisplayRole).toString(), QStringLiteral("2.000"));
    EXPECT_EQ(model.data(model.index(0, 2), Qt::DisplayRole).toString(), QStringLiteral("m"));
    EXPECT_EQ(model.data(model.index(0, 3), Qt::DisplayRole).toString(), QStringLiteral("1.250"));
    EXPECT_EQ(model.data(model.index(0, 4), Qt::DisplayRole).toString(), QStringLiteral("m3"));
    holder.VMTable()->AddNewItem(3.0, 9.0, QString());
    EXPECT_EQ(model.rowCount(), 4);
    EXPECT_EQ(Cell(3, 1001), QStringLiteral("04"));
}

struct ValueCase {
    const char* name;
    bool outputValid;        // the point's output flag (input stays valid)
    bool showNotValidValue;  // base flag of the settings
    bool showNotValidOutput; // the output column's flag
    const char* replacement;
    const char* shownOutput;
};

class VMTValueTexts : public VMTModelFixture, public ::testing::WithParamInterface<ValueCase> {};

// Row 1 holds the output 3.0. Once its output flag is off, the text "3.000" returns only if both
// the base flag and the output column's flag allow it; either one alone still gives the
// replacement. The unit beside it never changes.
TEST_P(VMTValueTexts, InvalidValuesShowTheReplacementUnlessBothFlagsAreSet)
{
    const ValueCase& c = GetParam();
    auto* s = model.VMTValueValidSettings();
    s->SetShowNotValidValue(c.showNotValidValue);
    s->SetShowNotValidOutputValue(c.showNotValidOutput);
    s->SetNotValidValueReplacmentText(QString::fromUtf8(c.replacement));
    Point(1)->SetOutputValueValid(c.outputValid);
    EXPECT_EQ(Cell(1, vmtTag_Output), QString::fromUtf8(c.shownOutput)) << c.name;
    EXPECT_EQ(Cell(1, vmtTag_Source), QStringLiteral("1.000")) << c.name; // its own flag is set
    EXPECT_EQ(Cell(1, vmtTag_OutputUnit), QStringLiteral("m3")) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Cases, VMTValueTexts,
    ::testing::Values(ValueCase{"valid", true, false, false, "-", "3.000"},
                      ValueCase{"invalid", false, false, false, "-", "-"},
                      ValueCase{"own flag only", false, false, true, "-", "-"},
                      ValueCase{"base flag only", false, true, false, "-", "-"},
                      ValueCase{"both flags", false, true, true, "-", "3.000"},
                      ValueCase{"other text", false, false, false, "n/a", "n/a"}));

// The decimals are a minimum for the shown text, not a rounding: with 1 set, 0.5 stays "0.5" but
// 1.25 keeps both digits. With separate settings on, 4 decimals for the output give "1.2500" while
// the source still shows one.
TEST_F(VMTModelFixture, DecimalsCommonOrPerColumn)
{
    model.SetDecimalNum(1);
    EXPECT_EQ(Cell(0, vmtTag_Source), QStringLiteral("0.5"));
    // One decimal would show 1.3, a value the point does not hold: the value shows the digits it needs.
    EXPECT_EQ(Cell(0, vmtTag_Output), QStringLiteral("1.25"));
    model.SetDecimalNum(12); // out of range: ignored
    EXPECT_EQ(model.DecimalNum(), 1);
    model.SetDifferentFormatSettings(true);
    model.SetDecimalNumOutput(4);
    EXPECT_EQ(Cell(0, vmtTag_Output), QStringLiteral("1.2500"));
    EXPECT_EQ(Cell(0, vmtTag_Source), QStringLiteral("0.5"));
    // New format settings replace the separator but must leave the decimals of the columns as they
    // were.
    TFormatSettings comma;
    comma.DecimalSeparator = ',';
    model.SetFormatSettings(comma);
    EXPECT_EQ(Cell(0, vmtTag_Output), QStringLiteral("1,2500"));
}

// A set of shown groups with the expected tags from left to right. The order is not purely by
// number: 1002, the status, stands last.
struct ColumnCase {
    TVMTShowValueTypes set;
    std::vector<int> tags;
    int autoSizeTag; // the column that takes the free width
};

class VMTColumnSets : public VMTModelFixture, public ::testing::WithParamInterface<ColumnCase> {};

TEST_P(VMTColumnSets, ColumnsByTagForTheShownGroups)
{
    const ColumnCase& c = GetParam();
    model.SetShowValuesSettings(c.set);
    EXPECT_EQ(model.ColumnTags(), c.tags);
    // Compares the flag for each column, so the case fails if the expected column does not fill
    // the free width and also if a second one does.
    for (const auto& col : model.Columns())
        EXPECT_EQ(col.AutoSize, col.Tag == c.autoSizeTag) << col.Tag;
    EXPECT_EQ(model.StatusColumnOn(), (c.set & VmtBit(tvmt_ShowValue_StatusField)) != 0);
}

// One bit per group, to be joined with |.
constexpr TVMTShowValueTypes kDev = VmtBit(tvmt_ShowValue_DevValues);
constexpr TVMTShowValueTypes kUser = VmtBit(tvmt_ShowValue_UserValues);
constexpr TVMTShowValueTypes kStatus = VmtBit(tvmt_ShowValue_StatusField);

// Each value group brings four columns, 1003 to 1006 or 1007 to 1010, after the number column
// 1001. The last column shown takes the free width: 1006 for the first group alone, 1010 once user
// values are shown, and 1002 as soon as the status is on.
INSTANTIATE_TEST_SUITE_P(Sets, VMTColumnSets,
    ::testing::Values(ColumnCase{kDev, {1001, 1003, 1004, 1005, 1006}, 1006},
                      ColumnCase{kDev | kStatus, {1001, 1003, 1004, 1005, 1006, 1002}, 1002},
                      // User values alone take the wanted positions lowered by 4.
                      ColumnCase{kUser, {1001, 1007, 1008, 1009, 1010}, 1010},
                      ColumnCase{kDev | kUser, {1001, 1003, 1004, 1005, 1006, 1007, 1008, 1009, 1010}, 1010},
                      ColumnCase{kDev | kUser | kStatus,
                                 {1001, 1003, 1004, 1005, 1006, 1007, 1008, 1009, 1010, 1002}, 1002},
                      ColumnCase{kUser | kStatus, {1001, 1007, 1008, 1009, 1010, 1002}, 1002}));

// While shown, the status column holds the fill flag. Removing it must hand the flag back to the
// column that is last again; otherwise no column would use the free width.
TEST_F(VMTModelFixture, SwitchingTheStatusOffLetsTheLastColumnFill)
{
    model.SetShowValuesSettings(kDev | kStatus);
    model.SetShowValuesSettings(kDev);
    EXPECT_EQ(model.FindColumnByTag(kColTagStatus), -1);
    EXPECT_TRUE(model.Columns().back().AutoSize);
    EXPECT_EQ(model.Columns().back().Tag, vmtTag_OutputUnit);
}

// Row texts have the number first and the status last, and the status text is there even though
// its column is off: "" for row 1, "ok" for row 0. The value 3.28084 shows five decimals because
// three would not hold it, while 3000 is filled up to "3000.000".
TEST_F(VMTModelFixture, RowTextsFollowTheShownGroups)
{
    model.SetShowValuesSettings(kUser);
    EXPECT_EQ(model.RowSubItems(1),
              (QStringList{"02", "3.28084", "ft", "3000.000", "L", ""}));
    // With no group chosen the row falls back to the first pair of values and its units.
    model.SetShowValuesSettings(0);
    EXPECT_EQ(model.RowSubItems(0), (QStringList{"01", "0.500", "m", "1.250", "m3", "ok"}));
}

// A state is described by the calls that lead to it. The field is a plain function pointer, so the
// lambdas in the cases must not capture anything.
struct StateCase {
    const char* name;
    void (*apply)(TVMTableItem_V3*);
    int image;
};

class VMTStateImages : public VMTModelFixture, public ::testing::WithParamInterface<StateCase> {};

// The fixture is built anew for each case, so apply acts on a point that no other case has
// touched.
TEST_P(VMTStateImages, ImageIndexByPointState)
{
    const StateCase& c = GetParam();
    c.apply(Point(0));
    EXPECT_EQ(model.data(model.index(0, 0), lmr_ImageIndex).toInt(), c.image) << c.name;
    EXPECT_EQ(model.data(model.index(0, 1), lmr_ImageIndex).toInt(), -1) << "only the first column has an image";
}

// A changed value gives image 4 both after clearing and after a download, so the last change
// decides, not the state before it. The order of calls within a lambda therefore matters.
INSTANTIATE_TEST_SUITE_P(States, VMTStateImages,
    ::testing::Values(StateCase{"uninitialised", [](TVMTableItem_V3* p) { p->ClearValue(); }, 5},
                      StateCase{"new and changed", [](TVMTableItem_V3* p) { p->ClearValue(); p->SetInputValue(4); }, 4},
                      StateCase{"ok", [](TVMTableItem_V3* p) { p->SetItemOk(); }, 1},
                      StateCase{"downloaded", [](TVMTableItem_V3* p) { p->SetItemOkDownloaded(); }, 0},
                      StateCase{"changed", [](TVMTableItem_V3* p) { p->SetItemOkDownloaded(); p->SetInputValue(0.7); }, 4},
                      StateCase{"wrong", [](TVMTableItem_V3* p) { p->SetItemValueWrong(); }, 2}));

// Three things decide about an item: edit mode, the selection and the room left in the table. The
// limits are set to the present size of three points, first as minimum and then as maximum, so
// that deleting is blocked first and adding after it.
TEST_F(VMTModelFixture, PopupItemsEnabledPerModeAndTable)
{
    auto& m = model.PopupMenu();
    model.UpdateEditModePopupMenuItems(Select(0));
    for (int tag : {100, 101, 102, 103, 104, 106, 110})
        EXPECT_FALSE(m.GetPopupMenuItemEnabled(tag)) << "outside edit mode " << tag;

    model.SetEditModeOn(true);
    model.UpdateEditModePopupMenuItems(Select(0));
    for (int tag : {100, 101, 102, 103, 104, 106, 107, 108, 110})
        EXPECT_TRUE(m.GetPopupMenuItemEnabled(tag)) << tag;
    EXPECT_FALSE(m.GetPopupMenuItemEnabled(113));

    model.UpdateEditModePopupMenuItems({});
    EXPECT_FALSE(m.GetPopupMenuItemEnabled(100)) << "edit needs a selected row";

    // Three points with a minimum of 3: removing even one would go below the limit, so 103 and 104
    // are disabled despite a selected row.
    holder.VMTable()->SetTableMinSize(3);
    model.UpdateEditModePopupMenuItems(Select(0));
    EXPECT_FALSE(m.GetPopupMenuItemEnabled(103)) << "at the minimal size nothing is deleted";
    EXPECT_FALSE(m.GetPopupMenuItemEnabled(104));

    // Three points with a maximum of 3 leave no room, which disables 101 and 102.
    holder.VMTable()->SetTableMaxSize(3);
    model.UpdateEditModePopupMenuItems(Select(0));
    EXPECT_FALSE(m.GetPopupMenuItemEnabled(101)) << "a full table takes no point";
    EXPECT_FALSE(m.GetPopupMenuItemEnabled(102));
}

// Builds its own holder because the fixture's table already has points. With no rows there is
// nothing to select, yet 101 and 102 must stay usable or an empty table could never be filled from
// the menu.
TEST(VMTModel, EmptyTableInEditModeOffersOnlyAddAndInsert)
{
    TVMTableHolder_V3 holder;
    TVMTableListModel model;
    model.SetVMTableHolder(&holder);
    model.SetEditModeOn(true);
    model.UpdateEditModePopupMenuItems({});
    EXPECT_EQ(model.rowCount(), 0);
    for (const auto& item : model.PopupMenu().Items()) {
        const bool expected = item.Tag == 101 || item.Tag == 102;
        // Hidden items and separators are passed over, as their enabled flag does not matter to a
        // user.
        if (item.Visible && !item.Separator) {
            EXPECT_EQ(item.Enabled, expected) << item.Tag;
        }
    }
}

// The same edit runs twice, refused and then accepted. The handler writes 1.5 both times: after
// the refusal the point still holds 1.0, which is also what the second call must find, and after
// the acceptance it holds 1.5.
TEST_F(VMTModelFixture, EditWorksOnAScratchCopyTakenBackOnlyOnSuccess)
{
    model.SetEditModeOn(true);
    TVMTableItem_V3* seen = nullptr;
    bool answer = false;
    model.OnUserEditItem = [&](TObject* sender, TVMTableItem_V3* item, TVMTEditValueType which, bool& ok) {
        EXPECT_EQ(sender, &model);
        EXPECT_EQ(which, tvmtEdit_DevValues);
        // The flag arrives as false, so a handler that leaves it alone refuses the edit.
        EXPECT_FALSE(ok);
        seen = item;
        EXPECT_EQ(item->InputValue(), 1.0);
        item->SetInputValue(1.5);
        ok = answer;
    };
    model.EditItem(Select(1));
    ASSERT_TRUE(seen);
    // The kept pointer is used for its address only; the item behind it belongs to the edit call
    // and is not read afterwards.
    EXPECT_NE(seen, Point(1)) << "the handler must get a copy";
    EXPECT_EQ(Point(1)->InputValue(), 1.0) << "a refused edit changes nothing";

    answer = true;
    model.EditItem(Select(1));
    EXPECT_EQ(Point(1)->InputValue(), 1.5);
    EXPECT_EQ(Cell(1, vmtTag_Source), QStringLiteral("1.500"));

    model.SetEditModeOn(false);
    // Reset so that a pointer left from the earlier edits cannot hide a call that should not
    // happen.
    seen = nullptr;
    model.EditItem(Select(1));
    EXPECT_EQ(seen, nullptr) << "outside edit mode nothing is edited";
}

// The new point reaches the handler already numbered and with the table's units, so only values
// have to be entered. It joins the table only if the handler sets ok.
TEST_F(VMTModelFixture, AddAndInsertTakeTheNewPointOnlyOnSuccess)
{
    model.SetEditModeOn(true);
    bool answer = false;
    auto handler = [&](TObject*, TVMTableItem_V3* item, TVMTEditValueType, bool& ok) {
        // With three points in the table the next number is 4, for adding and for inserting alike.
        EXPECT_EQ(item->NoIndex(), 4);
        EXPECT_EQ(item->InputUnitStr(), QStringLiteral("m"));
        EXPECT_EQ(item->OutputUnitCode(), 43);
        EXPECT_EQ(item->UserOutputUnitStr(), QStringLiteral("L"));
        EXPECT_TRUE(item->ValueOkValid());
        item->SetInputValue(2.5);
        item->SetOutputValue(9.0);
        ok = answer;
    };
    // Both events get the same handler, and both copies read the one answer variable by reference.
    model.OnUserAddItem = handler;
    model.OnUserInsertItem = handler;
    model.AddNewItem({});
    EXPECT_EQ(holder.VMTable()->Count(), 3) << "a refused add leaves the table unchanged";

    answer = true;
    model.AddNewItem({});
    ASSERT_EQ(holder.VMTable()->Count(), 4);
    EXPECT_EQ(Point(3)->InputValue(), 2.5);
    EXPECT_EQ(model.rowCount(), 4);

    // Back to three points, since the handler expects number 4 again.
    holder.VMTable()->Delete(3);
    // The new point takes the selected position, row 1, and the point that stood there, with input
    // 1.0, moves down to row 2.
    model.InsertNewItem(Select(1));
    ASSERT_EQ(holder.VMTable()->Count(), 4);
    EXPECT_EQ(Point(1)->InputValue(), 2.5);
    EXPECT_EQ(Point(1)->OutputValue(), 9.0);
    EXPECT_EQ(Point(1)->Status(), QString());
    EXPECT_EQ(Point(2)->InputValue(), 1.0);
}

// Scripted answers stand in for the user, and the service records each question asked. Its count
// shows whether the model asked at all: one after the refusal, two after the consent, and still
// two for an empty selection.
TEST_F(VMTModelFixture, DeletingContentsAsksFirst)
{
    TScriptedMessageService service;
    // Created after the service and so ended before it, which keeps the service alive for as long
    // as the scope refers to it.
    TMessageServiceScope scope(service);
    model.SetEditModeOn(true);
    // Rows 0 and 2 with a gap between them, so that row 1 can prove that only selected rows are
    // cleared, not the whole range.
    const TListSelection sel{{0, 2}, 0};

    service.Answers = {mb_No};
    model.DeleteItemsContents(sel);
    ASSERT_EQ(service.Asked.size(), 1u);
    EXPECT_EQ(service.Asked[0].Kind, mk_Question);
    EXPECT_EQ(Point(0)->InputValue(), 0.5) << "refused: nothing cleared";
    EXPECT_TRUE(Point(2)->ValueOkValid());

    service.Answers = {mb_Yes};
    model.DeleteItemsContents(sel);
    EXPECT_EQ(service.Asked.size(), 2u);
    EXPECT_FALSE(Point(0)->ValueOkValid());
    EXPECT_FALSE(Point(2)->ValueOkValid());
    EXPECT_TRUE(Point(1)->ValueOkValid()) << "an unselected row keeps its values";
    EXPECT_EQ(Cell(0, vmtTag_Source), QStringLiteral("-"));

    model.DeleteItemsContents({});
    EXPECT_EQ(service.Asked.size(), 2u) << "no question when nothing is selected";
}

// Moving row 0 down returns its new row, 1, and leaves the inputs 1.0, 0.5, 2.0. Then rows 0 and 1
// are deleted together. Row numbers shift after each removal: deleting 0 and then 1 without
// allowing for that would remove 2.0 and leave 0.5.
TEST_F(VMTModelFixture, DeleteAndMoveActOnTheSelectedRows)
{
    model.SetEditModeOn(true);
    model.SetItemMoveModeEnabled(true);
    EXPECT_EQ(model.MoveItem(Select(0), false), 1);
    EXPECT_EQ(Point(1)->InputValue(), 0.5);
    model.DeleteItems({{0, 1}, 0});
    ASSERT_EQ(model.rowCount(), 1);
    EXPECT_EQ(Point(0)->InputValue(), 2.0);
}

// Number 3 stands in row 2. Number 1 lies before the start row 1, so it is found only with
// wrapping on. Number 9 does not exist, and the wrapped search must still end, with -1.
TEST_F(VMTModelFixture, TypingANumberFindsItsRow)
{
    holder.VMTable()->ReNumbering();
    EXPECT_EQ(model.FindRow(QStringLiteral("3"), 0, false), 2);
    EXPECT_EQ(model.FindRow(QStringLiteral("1"), 1, false), -1);
    EXPECT_EQ(model.FindRow(QStringLiteral("1"), 1, true), 0);
    EXPECT_EQ(model.FindRow(QStringLiteral("9"), 0, true), -1);
}

TEST_F(VMTModelFixture, OneChangedPointRepaintsOneRowAndABracketReloadsOnce)
{
    // Collects the first row of each change notice; together with the reset count this tells a
    // repaint from a full reload.
    std::vector<int> changed;
    int reset = 0;
    QObject::connect(&model, &QAbstractItemModel::dataChanged,
                     [&](const QModelIndex& from, const QModelIndex&) { changed.push_back(from.row()); });
    QObject::connect(&model, &QAbstractItemModel::modelReset, [&] { ++reset; });
    Point(2)->SetStatus(QStringLiteral("x"));
    // An assertion that stops the test, because front() on an empty vector is undefined.
    ASSERT_FALSE(changed.empty());
    EXPECT_EQ(changed.front(), 2);
    EXPECT_EQ(reset, 0) << "a row change keeps the rows and their selection";
    // Emptied so that the later check speaks only about the bracket.
    changed.clear();

    holder.VMTable()->BeginUpdate();
    // Adds 2000 points to the three present, giving 2003 rows. The last one, row 2002, comes from
    // i = 1999 and has the input 10 + 1999 = 2009.
    for (int i = 0; i < 2000; ++i)
        holder.VMTable()->AddNewItem(10.0 + i, 20.0 + i, QString());
    holder.VMTable()->EndUpdate();
    EXPECT_EQ(reset, 1);
    EXPECT_TRUE(changed.empty()) << "no row-by-row notices inside the bracket";
    EXPECT_EQ(model.rowCount(), 2003);
    EXPECT_EQ(Cell(2002, vmtTag_Source), QStringLiteral("2009.000"));
}

// The model outlives its holder here. It must notice the destruction, report no holder and no
// rows, and no longer allow its enabled state to be changed.
TEST(VMTModel, HolderGoingAwayEmptiesTheRows)
{
    auto holder = std::make_unique<TVMTableHolder_V3>();
    holder->VMTable()->AddNewItem(1, 2, QString());
    TVMTableListModel model;
    model.SetVMTableHolder(holder.get());
    EXPECT_EQ(model.rowCount(), 1);
    holder.reset();
    EXPECT_EQ(model.rowCount(), 0);
    EXPECT_EQ(model.VMTableHolder(), nullptr);
    EXPECT_FALSE(model.EnabledChangeAllowed());
}

} // namespace

namespace {

// Without a table only the number column exists, and it fills the width. The fill flag moves to
// the status column when that is shown and must come back when it goes.
TEST(PlainTableModel, NumberColumnAndTheStatusColumnOnDemand)
{
    TCustomBaseTableListModel model;
    EXPECT_EQ(model.ColumnTags(), std::vector<int>{1001});
    EXPECT_TRUE(model.Columns()[0].AutoSize);
    model.SetStatusColumnOn(true);
    EXPECT_EQ(model.ColumnTags(), (std::vector<int>{1001, 1002}));
    EXPECT_FALSE(model.Columns()[0].AutoSize) << "the column before the status stops filling";
    EXPECT_TRUE(model.Columns()[1].AutoSize);
    model.SetStatusColumnOn(false);
    EXPECT_EQ(model.ColumnTags(), std::vector<int>{1001});
    EXPECT_TRUE(model.Columns()[0].AutoSize);
    EXPECT_FALSE(model.EnabledChangeAllowed()) << "no table: the view keeps its enabled state";
}

} // namespace
