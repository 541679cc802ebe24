#include "controls/EchoInfoParamListModel.h"
#include "tables/EchoMapHolderParamSource.h"

#include <gtest/gtest.h>

namespace {

constexpr uint16_t kAllUsers = 0xC0FF;
constexpr uint16_t kServiceOnly = 0xC0C0;     // seen and written by the service user only
constexpr uint16_t kWriteNotRead = 0x4002;    // a normal user may write it but not read it
constexpr uint16_t kReadOnlyForAll = 0x8055;  // read by everyone, written by none

struct InfoModelFixture : ::testing::Test {
    void SetUp() override
    {
        auto* items = params.EchoMapInfoParameters();
        items->DelAllItems();
        Add(4, "Max distance", kAllUsers, 12.5, "m");
        Add(29, "Treshold", kServiceOnly, 1800, "");
        Add(31, "Sound velocity", kWriteNotRead, 343.2, "m/s");
        Add(70, "Echo count", kReadOnlyForAll, 3, "");
        params.SetCheckOnUserSecurityLevel(true);
        params.SetActualUserTypeAccessLevel(uALev_NUser);
        TFormatSettings fs;
        fs.DecimalSeparator = '.';
        model.SetFormatSettings(fs);
        model.SetEchoInfoParamHolder(&params);
    }
    void Add(int nid, const char* caption, uint16_t word, double value, const char* unit)
    {
        auto* item = params.EchoMapInfoParameters()->AddNew(nid, pdst_NotSegmented, word, 1,
                                                            QString::fromUtf8(caption), nullptr, true);
        item->SetValue(value);
        item->SetValueUnit(QString::fromUtf8(unit));
        item->SetValueValid(true);
    }
    TEchoMapInfoParamItem* Item(int row) const { return params.EchoMapInfoParameters()->GetItem(row); }
    TListSelection Select(int row) const { return TListSelection{{row}, row}; }

    TEchoMapInfoParameters params;
    TEchoInfoParamListModel model;
};

TEST_F(InfoModelFixture, RowTextsOfReadableRows)
{
    EXPECT_EQ(model.ColumnTags(), (std::vector<int>{1001, 1002, 1003}));
    EXPECT_EQ(model.RowTexts(0), (QStringList{"P04 - Max distance", "12.500", "m"}));
    EXPECT_EQ(model.RowTexts(3), (QStringList{"P70 - Echo count", "3.000", ""}));
    model.SetDecimalNum(6);
    EXPECT_EQ(model.CellText(0, eipTag_Value), QStringLiteral("12.500000"));
    Item(0)->SetValueValid(false);
    EXPECT_EQ(model.CellText(0, eipTag_Value), QStringLiteral("-"));
    EXPECT_EQ(model.CellText(0, eipTag_Unit), QStringLiteral("m")) << "the unit stays";
    model.ValueValidVisibilitySettings()->SetShowNotValidValue(true);
    EXPECT_EQ(model.CellText(0, eipTag_Value), QStringLiteral("12.500000"));
}

// A parameter the device was never asked for (or whose page was not read)
// still holds the unread -1: the row says "not given" without the wrong
// mark, whether not-valid values are shown or replaced. A value the device
// gave and that is not valid now keeps its mark and value.
TEST_F(InfoModelFixture, ValueNobodyGaveShowsNotGivenWithoutTheWrongMark)
{
    const struct {
        double Value;
        bool Valid;
        bool ShowNotValid;
        const char* Text;
        int Image;
    } cases[] = {
        { -1.0, false, true, "not given", -1 },
        { -1.0, false, false, "not given", -1 },
        { -1.0, true, true, "-1.000", 1 },
        { 6.5, false, true, "6.500", 2 },
        { 6.5, false, false, "-", 2 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.Value << (c.Valid ? " valid" : " not valid")
                                        << (c.ShowNotValid ? " shown" : " replaced"));
        model.ValueValidVisibilitySettings()->SetShowNotValidValue(c.ShowNotValid);
        Item(0)->SetValue(c.Value);
        Item(0)->SetValueValid(c.Valid);
        Item(0)->SetValueChanged(false);
        EXPECT_EQ(model.CellText(0, eipTag_Value), QString::fromUtf8(c.Text));
        EXPECT_EQ(model.ImageIndex(0), c.Image);
        EXPECT_EQ(model.CellText(0, eipTag_Unit), QStringLiteral("m"));
    }
    // The default entry that the models switch off, untouched since its creation.
    TEchoMapInfoParameters fresh;
    const TEchoMapInfoParamItem* farBlock = fresh.BlockingValue2();
    ASSERT_EQ(farBlock->ItemNumberID(), 6);
    EXPECT_TRUE(TEchoInfoParamListModel::ValueNotGiven(*farBlock));
}

// One number form per parameter: a parameter with decimals of its own (as its
// pages show it) is written so; the others with the list's decimals, the
// whole-number parameters without any.
TEST_F(InfoModelFixture, EachParameterWithItsOwnDecimals)
{
    model.SetDecimalNum(6);
    model.SetIntegerParams({70});
    model.SetParamDecimals({{4, 3}, {31, 1}});
    params.SetCheckOnUserSecurityLevel(false);
    EXPECT_EQ(model.CellText(0, eipTag_Value), QStringLiteral("12.500")) << "P04 as its pages show it";
    EXPECT_EQ(model.CellText(1, eipTag_Value), QStringLiteral("1800.000000")) << "no decimals of its own";
    EXPECT_EQ(model.CellText(2, eipTag_Value), QStringLiteral("343.2"));
    EXPECT_EQ(model.CellText(3, eipTag_Value), QStringLiteral("3"));
    model.SetParamDecimals({{4, 0}});
    EXPECT_EQ(model.CellText(0, eipTag_Value), QStringLiteral("13")) << "rounded as a box with no decimals";
    EXPECT_EQ(model.ValueDecimals(4), 0);
    EXPECT_EQ(model.ValueDecimals(29), 6);
}

// A row whose value is refused (by the device, or typed beyond its limits)
// says why when the mouse rests on it, on its mark and every cell; other rows
// say their text.
TEST_F(InfoModelFixture, ARefusedRowSaysWhyOnHover)
{
    const QString reason = QStringLiteral("Write Parameter (P04): PARAMETER TOO LARGE!");
    const auto hint = [this](int col) { return model.data(model.index(0, col), Qt::ToolTipRole).toString(); };
    EXPECT_EQ(hint(0), QStringLiteral("P04 - Max distance"));
    Item(0)->SetValueChanged(true);
    Item(0)->SetValueRefusal(reason);
    ASSERT_EQ(model.ImageIndex(0), model.ImageIndex_ItemRefused);
    for (int col = 0; col < 3; ++col)
        EXPECT_EQ(hint(col), reason) << col;
    // Typed beyond the limits: the wrong mark with the limits as the reason.
    Item(0)->SetValueChanged(false);
    Item(0)->SetValueValid(false);
    Item(0)->SetValueRefusal(QStringLiteral("Value is Not Valid!\r\nThe possible values are: [0 m..5 m]"));
    ASSERT_EQ(model.ImageIndex(0), model.ImageIndex_ItemValueWrong);
    EXPECT_EQ(hint(0), Item(0)->ValueRefusal());
    // A value the device holds says its text again.
    Item(0)->SetValueValid(true);
    Item(0)->SetValueRefusal(QString());
    EXPECT_EQ(hint(1), QStringLiteral("12.500"));
    EXPECT_EQ(model.data(model.index(3, 0), Qt::ToolTipRole).toString(), QStringLiteral("P70 - Echo count"));
}

TEST_F(InfoModelFixture, UnreadableRowsStayEmptyAndCannotBeTakenOut)
{
    ASSERT_EQ(model.rowCount(), 4) << "the row count stays";
    for (int row : {1, 2}) {
        for (int col = 0; col < 3; ++col) {
            EXPECT_FALSE(model.data(model.index(row, col), Qt::DisplayRole).isValid()) << row;
            EXPECT_FALSE(model.data(model.index(row, col), Qt::ToolTipRole).isValid()) << row;
        }
        EXPECT_FALSE(model.data(model.index(row, 0), lmr_ImageIndex).isValid()) << "no image: an empty row";
        EXPECT_FALSE(model.flags(model.index(row, 0)) & Qt::ItemIsSelectable) << row;
        EXPECT_TRUE(model.RowTexts(row).isEmpty()) << "nothing to copy out";
        EXPECT_FALSE(model.setData(model.index(row, 0), Qt::Checked, Qt::CheckStateRole));
    }
    EXPECT_TRUE(model.flags(model.index(0, 0)) & Qt::ItemIsSelectable);
    EXPECT_EQ(model.FindRow(QStringLiteral("29"), 0, true), -1) << "typing does not reveal a hidden row";
    EXPECT_EQ(model.FindRow(QStringLiteral("70"), 0, true), 3);
}

TEST_F(InfoModelFixture, ServiceLevelOrSwitchingTheCheckOffShowsTheRows)
{
    params.SetActualUserTypeAccessLevel(uALev_ServiceUser);
    EXPECT_EQ(model.CellText(1, eipTag_Name), QStringLiteral("P29 - Treshold"));
    params.SetActualUserTypeAccessLevel(uALev_NUser);
    EXPECT_EQ(model.CellText(1, eipTag_Name), QString());
    params.SetCheckOnUserSecurityLevel(false);
    EXPECT_EQ(model.CellText(1, eipTag_Name), QStringLiteral("P29 - Treshold"));
    params.SetCheckOnUserSecurityLevel(true);
    model.SetCheckUserSecurityLevel(false);
    EXPECT_EQ(model.CellText(2, eipTag_Name), QStringLiteral("P31 - Sound velocity"));
}

TEST_F(InfoModelFixture, EditsOnlyRowsTheUserMayReadAndWrite)
{
    model.SetEditModeOn(true);
    std::vector<int> asked;
    model.OnUserEditItem = [&](TObject*, TEchoMapInfoParamItem* item, bool& ok) {
        asked.push_back(item->ItemNumberID());
        item->SetCaption(QStringLiteral("changed"));
        ok = true;
    };
    for (int row = 0; row < 4; ++row)
        model.EditItem(Select(row));
    // Row 2 is writable by its word but not readable: the copy would hand its value out.
    EXPECT_EQ(asked, std::vector<int>{4});
    EXPECT_EQ(Item(0)->Caption(), QStringLiteral("changed"));
    EXPECT_EQ(Item(2)->Caption(), QStringLiteral("Sound velocity"));
}

TEST_F(InfoModelFixture, DeleteLeavesProtectedRowsEvenWhenFlaggedElsewhere)
{
    model.SetEditModeOn(true);
    params.EchoMapInfoParameters()->SelectAll();
    model.DeleteItems({{0, 1, 2, 3}, 0});
    ASSERT_EQ(model.rowCount(), 3);
    EXPECT_EQ(Item(0)->ItemNumberID(), 29);
    EXPECT_EQ(Item(1)->ItemNumberID(), 31);
    EXPECT_EQ(Item(2)->ItemNumberID(), 70);
}

TEST(InfoModel, BoundParameterWithAnInsecureValueShowsTheWrongImage)
{
    TParameterHolderV3 holder;
    ASSERT_GT(holder.LoadBuiltInModel(QStringLiteral("P350")), 0);
    TEchoMapHolderParamSource source(&holder);
    TEchoMapInfoParameters params;
    params.SetParameterHolder(&source);
    TEchoInfoParamListModel model;
    model.SetEchoInfoParamHolder(&params);
    TEchoMapInfoParamItem* entry = params.EchoMapInfoParameters()->FindItemByParamNumberID(4);
    ASSERT_TRUE(entry && entry->ParamItem());
    const int row = entry->Index();
    entry->SetValueValid(true);
    EXPECT_EQ(model.ImageIndex(row), model.ImageIndex_ItemOk);
    holder.Parameters()->GetItemByParamNumberIDFloatType(4)->SetValueInsecure(true);
    EXPECT_EQ(model.ImageIndex(row), model.ImageIndex_ItemValueWrong);
}

} // namespace
