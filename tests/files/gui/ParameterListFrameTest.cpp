// The parameter editor's list over a small table: which parameters get rows,
// the status texts of loaded parameters, checks and the selection commands.
#include "core/MessageService.h"
#include "files/ParameterListFrame.h"
#include "files/ParameterRowsModel.h"
#include "files/ParameterSaveAndLoader.h"

#include <QAction>

#include <gtest/gtest.h>

namespace {

class ParameterListFrameTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const struct {
            int number;
            TFlatParamValueType type;
            uint16_t security;
            TParamItemBesorolasType group;
        } defs[] = { { 1, t_pvalue_integer, 0x11, pt_Normal },  { 2, t_pvalue_single, 0x81, pt_Info },
                     { 3, t_pvalue_single, 0x11, pt_Hidden },   { 4, t_pvalue_single, 0x48, pt_Calibrate },
                     { 5, t_pvalue_single, 0x11, pt_Normal },   { 6, t_pvalue_single, 0x81, pt_Info } };
        for (const auto& d : defs) {
            TParameterItem* it = table.Parameters()->AddUsed();
            it->SetParameterNumberID(d.number);
            it->SetValueType(d.type);
            it->SetSecurityLevel(d.security);
            it->SetParamGroup(d.group);
            it->SetValue(7);
            it->ValueChangeOK();
        }
        frame.SetParameterHolder(&table);
        frame.OnItemChecked = [this] { ++checks; };
    }
    TParameterItem* Item(int n) const { return table.Parameters()->GetItemByPID(n); }
    int Row(int n) const { return frame.Rows()->RowOfNumber(n); }

    TScriptedMessageService service;
    TMessageServiceScope scope { service };
    TParameterHolder table;
    TParameterList_Frame frame;
    int checks = 0;
};

TEST_F(ParameterListFrameTest, HiddenAndInvisibleParametersHaveNoRow)
{
    EXPECT_EQ(frame.AktParameterNum(), 4);
    EXPECT_EQ(Row(3), -1); // hidden group
    EXPECT_EQ(Row(4), -1); // seen only from the calibration level on
    EXPECT_EQ(frame.Rows()->Row(Row(1)).Value, QStringLiteral("7"));
    frame.SetUserSecurityLevel(127);
    EXPECT_EQ(frame.AktParameterNum(), 5);
    EXPECT_GE(Row(4), 0);
    EXPECT_EQ(Row(3), -1);
}

TEST_F(ParameterListFrameTest, NotFoundParametersShowWhyAndCannotBeChecked)
{
    Item(5)->SetStatusIndex(pstNotFound);
    const TParameterRow& row = frame.Rows()->Row(Row(5));
    EXPECT_EQ(row.Status, QStringLiteral("This type of device does not have this parameter"));
    EXPECT_TRUE(frame.Rows()->RowRed(Row(5)));
    EXPECT_TRUE(frame.Rows()->RowBold(Row(5)));
    frame.Rows()->SetRowChecked(Row(5), true);
    EXPECT_FALSE(frame.Rows()->Row(Row(5)).Checked);
    EXPECT_FALSE(Item(5)->Checked());
    frame.SelectParameter(5);
    EXPECT_FALSE(frame.Action_EditParameters->isEnabled());
    frame.SelectParameter(1);
    EXPECT_TRUE(frame.Action_EditParameters->isEnabled());
    Item(1)->SetStatusIndex(pstOk);
    EXPECT_EQ(frame.Rows()->Row(Row(1)).Status, QStringLiteral("Ok"));
    EXPECT_FALSE(frame.Rows()->RowRed(Row(1)));
}

TEST_F(ParameterListFrameTest, ChecksFollowTheTableAndTheSaveCommand)
{
    EXPECT_FALSE(frame.Action_SaveToFile->isEnabled());
    frame.Rows()->SetRowChecked(Row(1), true);
    EXPECT_TRUE(Item(1)->Checked());
    EXPECT_TRUE(frame.Action_SaveToFile->isEnabled());
    EXPECT_EQ(checks, 1);
    frame.Rows()->SetRowChecked(Row(1), false);
    EXPECT_FALSE(frame.Action_SaveToFile->isEnabled());

    frame.Action_SelectAllInfoParam->trigger();
    EXPECT_TRUE(Item(2)->Checked());
    EXPECT_TRUE(Item(6)->Checked());
    EXPECT_FALSE(Item(1)->Checked());
    EXPECT_FALSE(Item(5)->Checked());
    frame.Action_SelectInvert->trigger();
    EXPECT_TRUE(Item(1)->Checked());
    EXPECT_FALSE(Item(2)->Checked());
    // A check set on the table shows in its row.
    Item(2)->SetChecked(true);
    EXPECT_TRUE(frame.Rows()->Row(Row(2)).Checked);
}

TEST_F(ParameterListFrameTest, ReadOnlyParametersAreNotReset)
{
    Item(2)->SetDefaultValue(1);
    frame.SelectParameter(2);
    frame.SetSelectedToDefaultValue();
    EXPECT_FLOAT_EQ(Item(2)->Value(), 7.f);
    ASSERT_EQ(service.Asked.size(), 1u);
    EXPECT_EQ(service.Asked[0].Text, QStringLiteral("The selected parameter (P02) is read only!"));
    Item(5)->SetDefaultValue(1);
    Item(5)->SetStatusIndex(pstTooHigh);
    frame.SelectParameter(5);
    frame.SetSelectedToDefaultValue();
    EXPECT_FLOAT_EQ(Item(5)->Value(), 1.f);
    EXPECT_EQ(Item(5)->StatusIndex(), -1);
}

} // namespace
