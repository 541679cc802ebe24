/*
 * Checks the list model that shows the points of a threshold settings holder as table rows. A
 * fixture fills the holder with four points and binds the model to it; the tests then change the
 * holder, its points or the model's options and read back column tags, cell texts, image numbers
 * and popup states. Column choice and cell texts run as parameterised cases, the rest as single
 * tests. Edit mode, row search and the destruction of the holder are covered too. Cell texts are
 * read by column tag, so those expectations do not depend on where a column stands.
 */
#include "controls/ThresholdSettingsListModel.h"

#include <gtest/gtest.h>

namespace {

// Three main-threshold points and one mask point, values valid.
struct ThresholdModelFixture : ::testing::Test {
    // The points go in while no model is bound; binding comes last, so each test starts with the
    // finished list.
    void SetUp() override
    {
        auto* list = settings.ThresholdSettingsItems();
        AddPoint(list, 1, "Start point", 1, 3000, 12, 0.48, 0);
        AddPoint(list, 2, "Mid point", 1, 1200, 150, 6.0, 0);
        AddPoint(list, 3, "End point", 1, 400, 300, 12.0, 0);
        AddPoint(list, 4, "Mask 1", 2, 2500, 80, 3.2, 0.4);
        settings.SetValid(true);
        // A fixed '.' keeps expected texts such as "29.297" independent of the default separator.
        TFormatSettings fs;
        fs.DecimalSeparator = '.';
        model.SetFormatSettings(fs);
        model.SetThresholdSettingsHolder(&settings);
    }
    // Group 2 marks a mask point, and just such a point gets a coarse width of 20 here; group 1
    // points get 0. The amplitude is derived from the ADC value: 1200 / 40.96 = 29.296875, which
    // the cell test expects as "29.297".
    static void AddPoint(TThresholdSettingsItems* list, int id, const char* caption, int group, uint16_t adc,
                         uint16_t coarse, double dist, double width)
    {
        TThresholdSettingsItem* p = list->AddNewItem(id, true, QString::fromUtf8(caption), group);
        p->SetADCValue(adc);
        p->SetDistCoarse(coarse);
        p->SetWidthCoarse(group == 2 ? 20 : 0);
        p->SetDistValue(dist);
        p->SetDistWidthValue(width);
        p->SetAmplValue(adc / 40.96);
        p->SetAmplValueUnitStr(QStringLiteral("dB"));
    }
    QString Cell(int row, int tag) const { return model.CellText(row, tag); }
    // Hands out the point held by the settings, not a copy, so a test that changes it changes what
    // the model shows.
    TThresholdSettingsItem* Point(int row) const { return settings.ThresholdSettingsItems()->GetItem(row); }

    // Declared before the model, so it is destroyed after it: the holder outlives the model that
    // is bound to it.
    TThresholdSettings settings;
    TThresholdSettingsListModel model;
};

// One set of show bits with the column tags expected for it, from left to right.
struct ColumnsCase {
    TShowColumnsSettings set;
    std::vector<int> tags;
};

class ThresholdColumns : public ThresholdModelFixture, public ::testing::WithParamInterface<ColumnsCase> {};

TEST_P(ThresholdColumns, ColumnsByTheShowSettingsInTagOrder)
{
    model.SetShowColumnsSettings(GetParam().set);
    EXPECT_EQ(model.ColumnTags(), GetParam().tags);
    // The minimum width has to hold for each column, whichever set is shown.
    for (const auto& c : model.Columns())
        EXPECT_EQ(c.MinWidth, 60);
}

// Each constant is one bit of the column set, so sets are built with | and a bit can be taken out
// with & ~.
constexpr TShowColumnsSettings kADC = SColBit(SColSet_ADCValue);
constexpr TShowColumnsSettings kAmpl = SColBit(SColSet_AmplitudeValue);
constexpr TShowColumnsSettings kCoarse = SColBit(SColSet_DistCoarseValue);
constexpr TShowColumnsSettings kWidthMask = SColBit(SColSet_WidthCoarseIfTypeIsMaskThItem);
constexpr TShowColumnsSettings kDist = SColBit(SColSet_Distance);
constexpr TShowColumnsSettings kDistWidth = SColBit(SColSet_DistanceWidth);
constexpr TShowColumnsSettings kDistWidthMask = SColBit(SColSet_DistanceWidthIfTypeIsMaskThItem);

// Tags 1001 and 1002 appear even for the empty set. The amplitude bit brings two columns, 1004 and
// 1005, and the distance bit brings 1008 and 1009, the value with its unit. kADC | kDist therefore
// gives 2 + 1 + 2 = 5 columns.
INSTANTIATE_TEST_SUITE_P(Sets, ThresholdColumns,
    ::testing::Values(ColumnsCase{kADC | kCoarse | kWidthMask, {1001, 1002, 1003, 1006, 1007}},
                      ColumnsCase{kADC | kDist, {1001, 1002, 1003, 1008, 1009}},
                      ColumnsCase{kADC | kDist | kDistWidthMask, {1001, 1002, 1003, 1008, 1009, 1010}},
                      ColumnsCase{kAmpl | kDist, {1001, 1002, 1004, 1005, 1008, 1009}},
                      ColumnsCase{0, {1001, 1002}},
                      ColumnsCase{0xFF, {1001, 1002, 1003, 1004, 1005, 1006, 1007, 1008, 1009, 1010}}));

// Columns added later must go to their place in tag order, not to the end. With 1001, 1002, 1003,
// 1008 and 1009 shown, the amplitude pair lands at positions 3 and 4, counted from 0, which is why
// header section 3 is asked for. Removing the bit must restore the first list exactly.
TEST_F(ThresholdModelFixture, AmplitudeComesBackRightAfterTheADCValue)
{
    model.SetShowColumnsSettings(kADC | kDist);
    model.SetShowColumnsSettings(kADC | kAmpl | kDist);
    EXPECT_EQ(model.ColumnTags(), (std::vector<int>{1001, 1002, 1003, 1004, 1005, 1008, 1009}));
    EXPECT_EQ(model.headerData(3, Qt::Horizontal, Qt::DisplayRole).toString(), QStringLiteral("Amplitude"));
    model.SetShowColumnsSettings(kADC | kDist);
    EXPECT_EQ(model.ColumnTags(), (std::vector<int>{1001, 1002, 1003, 1008, 1009}));
}

struct RowCase {
    int row;
    int tag;
    const char* text;
};

class ThresholdRowTexts : public ThresholdModelFixture, public ::testing::WithParamInterface<RowCase> {};

TEST_P(ThresholdRowTexts, CellsOfTheWindowsColumnSet)
{
    // Both unconditional width bits are taken out, so columns 1007 and 1010 come from the
    // mask-only bits. That is what makes the "-" for ordinary points testable.
    model.SetShowColumnsSettings(0xFF & ~(SColBit(SColSet_WidthCoarse) | kDistWidth));
    const RowCase& c = GetParam();
    EXPECT_EQ(Cell(c.row, c.tag), QString::fromUtf8(c.text)) << c.row << " " << c.tag;
}

// Rows count from 0 while the number in the name is the point's ID with two digits, so row 3 reads
// "No.: 04". Distances use three decimals: 12.0 becomes "12.000".
INSTANTIATE_TEST_SUITE_P(Cells, ThresholdRowTexts,
    ::testing::Values(RowCase{0, 1001, "No.: 01 - Start point"}, RowCase{3, 1001, "No.: 04 - Mask 1"},
                      RowCase{0, 1002, "true"}, RowCase{0, 1003, "3000"}, RowCase{1, 1004, "29.297"},
                      RowCase{1, 1005, "dB"}, RowCase{2, 1006, "300"}, RowCase{2, 1008, "12.000"},
                      RowCase{2, 1009, "m"},
                      // Widths only for mask points; "-" for the others.
                      RowCase{0, 1007, "-"}, RowCase{3, 1007, "20"}, RowCase{1, 1010, "-"},
                      RowCase{3, 1010, "0.400"}));

// The steps build on each other: the decimals set here and the invalid point 3 stay in force down
// to the last check.
TEST_F(ThresholdModelFixture, EnabledTextsDecimalsAndInvalidValues)
{
    model.SetShowColumnsSettings(kADC | kDist | kDistWidthMask);
    Point(1)->SetEnabled(false);
    model.SetDisabledValueStr(QStringLiteral("off"));
    EXPECT_EQ(Cell(1, tsTag_Enabled), QStringLiteral("off"));
    // Twelve decimals are refused without an error and the format stays at its three decimals; 2
    // is taken.
    model.SetDecimalNum(12);
    EXPECT_EQ(model.FormatString(), QStringLiteral("%0.3f"));
    model.SetDecimalNum(2);
    EXPECT_EQ(model.FormatString(), QStringLiteral("%0.2f"));
    EXPECT_EQ(Cell(2, tsTag_Distance), QStringLiteral("12.00"));

    // Invalidates this one point, while the holder stays valid. Its values turn to "-" but its
    // unit remains.
    Point(3)->SetValueOkValidProp(false);
    EXPECT_EQ(Cell(3, tsTag_ADCValue), QStringLiteral("-"));
    EXPECT_EQ(Cell(3, tsTag_Distance), QStringLiteral("-"));
    EXPECT_EQ(Cell(3, tsTag_DistUnit), QStringLiteral("m")) << "units stay";
    // Row 0 is still valid; its "-" comes from not being a mask point.
    EXPECT_EQ(Cell(0, tsTag_DistanceWidth), QStringLiteral("-"));
    // The number was only hidden, not lost: with invalid values allowed, the stored 2500 is shown
    // again.
    model.ValueValidVisibilitySettings()->SetShowNotValidValue(true);
    EXPECT_EQ(Cell(3, tsTag_ADCValue), QStringLiteral("2500"));
}

// Here the holder as a whole is invalid, not a single point. Turning its display off must blank
// the texts and images but keep the four rows, so the row count still matches the list.
TEST_F(ThresholdModelFixture, AnInvalidHolderGivesEmptyRowsWhenNotShown)
{
    settings.SetValid(false);
    EXPECT_EQ(Cell(0, tsTag_Name), QStringLiteral("No.: 01 - Start point")) << "shown by default";
    model.SetShowNotValid(false);
    EXPECT_EQ(model.rowCount(), 4);
    EXPECT_EQ(Cell(0, tsTag_Name), QString());
    EXPECT_EQ(model.ImageIndex(0), -1);
}

// Flags are added one after another without taking any back, so the test also fixes their rank:
// modified (3) wins over downloaded (0), and an invalid value (2) wins over both. A fresh point
// gives 1.
TEST_F(ThresholdModelFixture, StateImages)
{
    EXPECT_EQ(model.ImageIndex(0), 1);
    Point(0)->SetDownloadedOk(true);
    EXPECT_EQ(model.ImageIndex(0), 0);
    Point(0)->SetModified(true);
    EXPECT_EQ(model.ImageIndex(0), 3);
    Point(0)->SetValueOkValidProp(false);
    EXPECT_EQ(model.ImageIndex(0), 2);
}

// Visibility and enabling are separate: 101 is hidden by the access set and stays disabled even in
// edit mode, while 100 needs both edit mode and a selected row. The update is called again after
// each change of mode or selection, before the flags are read.
TEST_F(ThresholdModelFixture, PopupEnablingFollowsEditModeAndPoints)
{
    const auto& m = model.PopupMenu();
    EXPECT_TRUE(m.GetPopupMenuItemVisible(100));
    EXPECT_FALSE(m.GetPopupMenuItemVisible(101)) << "the default access set is edit only";
    model.UpdateEditModePopupMenuItems({{1}, 1});
    EXPECT_FALSE(m.GetPopupMenuItemEnabled(100));
    model.SetEditModeOn(true);
    model.UpdateEditModePopupMenuItems({{1}, 1});
    EXPECT_TRUE(m.GetPopupMenuItemEnabled(100));
    EXPECT_TRUE(m.GetPopupMenuItemEnabled(98));
    EXPECT_FALSE(m.GetPopupMenuItemEnabled(101));
    model.UpdateEditModePopupMenuItems({});
    EXPECT_FALSE(m.GetPopupMenuItemEnabled(100));
}

// Normally the handler gets a copy, and its ok flag decides whether the copy is taken over:
// refused, the point keeps 1200; accepted, it becomes 1111. In online mode the handler gets the
// point itself, so 2222 stays although ok is false.
TEST_F(ThresholdModelFixture, EditOnACopyOrOnlineOnThePointItself)
{
    model.SetEditModeOn(true);
    TThresholdSettingsItem* seen = nullptr;
    bool answer = false;
    // Captures by reference, so setting answer between two calls changes the reply without a new
    // handler.
    model.OnUserEditItem = [&](TObject*, TThresholdSettingsItem* item, bool& ok, TShowColumnsSettings cols) {
        EXPECT_EQ(cols, model.ShowColumnsSettings());
        seen = item;
        item->SetADCValue(1111);
        ok = answer;
    };
    model.EditItem({{1}, 1});
    EXPECT_NE(seen, Point(1));
    EXPECT_EQ(Point(1)->ADCValue(), 1200);
    answer = true;
    model.EditItem({{1}, 1});
    EXPECT_EQ(Point(1)->ADCValue(), 1111);

    model.SetOnlineValueEditModeOn(true);
    answer = false;
    model.OnUserEditItem = [&](TObject*, TThresholdSettingsItem* item, bool& ok, TShowColumnsSettings) {
        seen = item;
        item->SetADCValue(2222);
        ok = false;
    };
    model.EditItem({{1}, 1});
    EXPECT_EQ(seen, Point(1));
    EXPECT_EQ(Point(1)->ADCValue(), 2222) << "online: the handler edits the point itself";
}

// The check box writes straight through to the point. A typed ID is searched from the given row
// on: ID 1 sits in row 0, so a search from row 2 finds it only when the last argument lets it wrap
// round, and otherwise gives -1.
TEST_F(ThresholdModelFixture, RowCheckBoxIsThePointsEnabledAndTypingFindsTheID)
{
    model.SetCheckBoxes(true);
    EXPECT_EQ(model.data(model.index(0, 0), Qt::CheckStateRole).toInt(), Qt::Checked);
    EXPECT_TRUE(model.setData(model.index(0, 0), Qt::Unchecked, Qt::CheckStateRole));
    EXPECT_FALSE(Point(0)->Enabled());
    EXPECT_EQ(model.FindRow(QStringLiteral("4"), 0, true), 3);
    EXPECT_EQ(model.FindRow(QStringLiteral("1"), 2, true), 0);
    EXPECT_EQ(model.FindRow(QStringLiteral("1"), 2, false), -1);
}

// The holder is destroyed while the model still lives, so the model must drop its reference by
// itself; rowCount would otherwise read through a dangling pointer.
TEST(ThresholdModel, HolderGoingAwayEmptiesTheRows)
{
    auto settings = std::make_unique<TThresholdSettings>();
    settings->ThresholdSettingsItems()->AddNewItem(1, true, QStringLiteral("Start point"), 1);
    TThresholdSettingsListModel model;
    model.SetThresholdSettingsHolder(settings.get());
    EXPECT_EQ(model.rowCount(), 1);
    settings.reset();
    EXPECT_EQ(model.rowCount(), 0);
}

} // namespace
