/*
 * Drives two editors of a threshold point against real list items: a dialog, which holds its edits
 * until the OK button is clicked, and a frame, which passes an edit on to the point as it is made.
 * A base fixture supplies a start point and a mask; a second one adds the parameter holder from
 * which the frame takes its offset. In the frame tests changes also run the other way, from the
 * point or the offset entry back to the widgets, with no call on the frame. The last test uses
 * neither fixture and types numbers into the dialog under several locales.
 */
#include "echomap/ThresholdSettingsItemEditForm.h"
#include "echomap/ThresholdSettingsItemEditFrame.h"
#include "PressKey.h"
#include "common/TypedNumberCases.h"

#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <gtest/gtest.h>


namespace {

struct EditorFixture : ::testing::Test {
    TThresholdSettingsItems list;
    // Both pointers are taken from the list while the fixture is built, so the list has to be
    // declared above them: members are initialised in declaration order.
    TThresholdSettingsItem* main = list.AddNewItem(1, true, "Start", 1);
    TThresholdSettingsItem* mask = list.AddNewItem(4, true, "Mask 1", 2);
};

TEST_F(EditorFixture, DialogLimitsAndWidthOnlyForMasks)
{
    TThresholdSettingsItemEditForm dlg;
    EXPECT_EQ(dlg.windowTitle(), "Threshold settings item... [Edit]");
    EXPECT_GT(dlg.ADCValueSPE->maximum(), 99999) << "what is typed stays, to be refused with its reason";
    EXPECT_EQ(dlg.DistCoarseValueSPE->maximum(), 65535);
    EXPECT_EQ(dlg.WithCoarseValueSPE->maximum(), 65535);
    EXPECT_EQ(dlg.DistanceSPE->decimals(), 3);
    // The width boxes follow the point that is set: locked for the start point, open once the same
    // dialog is given the mask.
    dlg.SetThresholdSettingsItem(main);
    EXPECT_FALSE(dlg.DistWidthSPE->isEnabled());
    EXPECT_FALSE(dlg.WithCoarseValueSPE->isEnabled());
    dlg.SetThresholdSettingsItem(mask);
    EXPECT_TRUE(dlg.DistWidthSPE->isEnabled());
    EXPECT_EQ(dlg.NameValueEdit->text(), "Mask 1");
    EXPECT_TRUE(dlg.TopPanel3->isHidden());
    dlg.SetEditAllFieldsEnabled(true);
    EXPECT_FALSE(dlg.TopPanel3->isHidden());
}

// One OK click handles the fields separately: 3000 is above the point's limit of 2000, so the ADC
// value stays 500, while the distance and the name from the same click are written and the dialog
// still closes as accepted.
TEST_F(EditorFixture, OkWritesThePointButAnAdcAboveItsLimitStays)
{
    TThresholdLimit<uint16_t> adc;
    adc.Max = 2000;
    // The limit is a value plus a switch, and both are set here for 2000 to apply.
    adc.MaxCheckOn = true;
    main->SetLimit_ADC_Value(adc);
    main->SetADCValue(500);
    TThresholdSettingsItemEditForm dlg;
    dlg.SetThresholdSettingsItem(main);
    dlg.ADCValueSPE->setValue(3000);
    dlg.DistanceSPE->setValue(4.5);
    dlg.NameValueEdit->setText("Start point");
    dlg.ApplyGomb->click();
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_EQ(main->ADCValue(), 500);
    EXPECT_DOUBLE_EQ(main->DistValue(), 4.5);
    EXPECT_EQ(main->CaptionName(), "Start point");
    EXPECT_TRUE(main->Modified());
}

// Covers two ways of writing nothing: OK with no point set leaves the dialog open, and Escape
// drops an edit already made in a box. The mask keeps distance 0.0 and is not marked modified, so
// the 9.0 lived in the dialog alone.
TEST_F(EditorFixture, EscapeCancelsAndOkWithoutAPointStaysOpen)
{
    TThresholdSettingsItemEditForm dlg;
    dlg.show();
    dlg.ApplyGomb->click();
    EXPECT_TRUE(dlg.isVisible());
    dlg.SetThresholdSettingsItem(mask);
    dlg.DistanceSPE->setValue(9.0);
    PressKey(&dlg, Qt::Key_Escape);
    EXPECT_FALSE(dlg.isVisible());
    EXPECT_EQ(dlg.result(), QDialog::Rejected);
    EXPECT_DOUBLE_EQ(mask->DistValue(), 0.0);
    EXPECT_FALSE(mask->Modified());
}

// The frame is declared after the holder and both come after the base's list, so the frame is
// destroyed first, while the objects it was given still exist.
struct FrameFixture : EditorFixture {
    TEchoInfoStorageHolder holder;
    TThresholdSettingsItemEditFrame frame;
    void SetUp() override
    {
        TEchoMapInfoParamItems* params = holder.EchoInfoParameters();
        // Parameters 35, 4000 and 4001 have to be in the holder before the values below are set,
        // since FindItemByParamNumberID looks 4001 up by its number.
        params->AddNew(35, pdst_NotSegmented, 0xC0FF, 1, "P35", nullptr, true);
        params->AddNew(4000, pdst_NotSegmented, 0xC0FF, 1, "4000", nullptr, true);
        params->AddNew(4001, pdst_NotSegmented, 0xC0FF, 1, "4001", nullptr, true);
        // The scale and P34 as the device gave them.
        params->FindItemByParamNumberID(4001)->SetValue(2.0);
        params->FindItemByParamNumberID(4001)->SetValueValid(true);
        holder.EchoMapParamInfos()->Entry(5)->SetValue(3.0);
        holder.EchoMapParamInfos()->Entry(5)->SetValueValid(true);
        // The frame gets the holder last, when the scale (2.0) and P34 (3.0) are in place; the
        // offset test expects to see that 3.0 in its box.
        frame.SetEchoInfoStorageHolder(&holder);
    }
};

TEST_F(FrameFixture, SelectingAPointShowsItsPanelsAndMovesTheSelection)
{
    EXPECT_FALSE(frame.NotSelectedLabel->isHidden());
    EXPECT_TRUE(frame.TopPanel1->isHidden());
    EXPECT_EQ(frame.SelectedThresholdItemNameValueLabel->text(), "-");
    frame.SetThresholdSettingsItem(main);
    EXPECT_TRUE(frame.NotSelectedLabel->isHidden());
    EXPECT_FALSE(frame.TopPanel2->isHidden());
    EXPECT_TRUE(main->Selected());
    EXPECT_EQ(frame.SelectedThresholdItemNameValueLabel->text(), "Start");
    EXPECT_FALSE(frame.DistWidthSPE->isEnabled());
    // Selecting the mask must also clear the flag on the start point, so that the two are not
    // marked as selected together.
    frame.SetThresholdSettingsItem(mask);
    EXPECT_FALSE(main->Selected());
    EXPECT_TRUE(mask->Selected());
    EXPECT_TRUE(frame.DistWidthSPE->isEnabled());
}

// Unlike the dialog, the frame has no OK step here: setValue alone changes the point, marks it
// modified and starts a recalculation.
TEST_F(FrameFixture, AnEditGoesIntoThePointAtOnce)
{
    int recalcs = 0;
    holder.OnStartReCalcThreholdMaps = [&](TObject*) { ++recalcs; };
    frame.SetThresholdSettingsItem(mask);
    frame.DistanceSPE->setValue(2.5);
    EXPECT_DOUBLE_EQ(mask->DistValue(), 2.5);
    EXPECT_TRUE(mask->Modified());
    // At least one recalculation is required; the exact number for one edit is left open.
    EXPECT_GE(recalcs, 1);
    // A change of the point from elsewhere shows in the frame.
    mask->SetADCValue(1234);
    EXPECT_EQ(frame.ADCValueSPE->value(), 1234);
    // Unticking Enabled locks the value edits.
    frame.EnabledCheckBox->setChecked(false);
    EXPECT_FALSE(mask->Enabled());
    EXPECT_FALSE(frame.DistanceSPE->isEnabled());
}

// A level the device cannot hold stays as typed, with the reason beside it,
// and the point keeps its level; a good one goes into the point at once.
TEST_F(FrameFixture, AnADCValueOutOfRangeStaysTypedWithItsReasonAndIsNotTaken)
{
    main->SetADCValue(500);
    frame.SetThresholdSettingsItem(main);
    frame.show();
    // Types as a user would: the click near the left edge gives the box the focus, Ctrl+A selects
    // the old text so that the keys replace it, and Return commits the entry.
    const auto type = [&](const char* text) {
        QTest::mouseClick(frame.ADCValueSPE, Qt::LeftButton, {}, QPoint(6, frame.ADCValueSPE->height() / 2));
        QTest::keyClick(frame.ADCValueSPE, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(frame.ADCValueSPE, QString::fromLatin1(text));
        QTest::keyClick(frame.ADCValueSPE, Qt::Key_Return);
    };
    type("99999");
    EXPECT_EQ(frame.ADCValueSPE->text(), "99999");
    EXPECT_EQ(main->ADCValue(), 500);
    EXPECT_EQ(frame.DeviceADCValueLabel->text(), "The ADC value 99999 is out of range: the device takes 0..4095.");
    // A good value after a refused one must also clear the reason, or the label would go on
    // speaking of 99999.
    type("1200");
    EXPECT_EQ(main->ADCValue(), 1200);
    EXPECT_TRUE(frame.DeviceADCValueLabel->text().isEmpty()) << "no descriptor: nothing to promise";
}

// The main offset goes to P34 as typed (6.0), while the interface offset is divided by the scale
// and rounded: 5.0 / 2.0 = 2.5, which becomes 2 in parameter 35. That parameter is also marked for
// download.
TEST_F(FrameFixture, OffsetEditsFollowP34AndApplyWritesTheItems)
{
    frame.SetMainThresholdOffsetEditEnabled(true);
    EXPECT_TRUE(frame.MainTHOffsetValueSPE->isEnabled());
    EXPECT_TRUE(frame.MainTHOffsetValueApplyGomb->isEnabled());
    EXPECT_DOUBLE_EQ(frame.MainTHOffsetValueSPE->value(), 3.0);
    frame.SetInterfaceOffsetVisible(true);
    frame.MainTHOffsetValueSPE->setValue(6.0);
    frame.IntfMainTHOffsetValueSPE->setValue(5.0);
    EXPECT_TRUE(frame.ApplyToParamItemsTo(false));
    TEchoMapInfoParamItems* params = holder.EchoInfoParameters();
    EXPECT_DOUBLE_EQ(holder.EchoMapParamInfos()->Entry(5)->Value(), 6.0);
    EXPECT_DOUBLE_EQ(params->FindItemByParamNumberID(35)->Value(), 2.0); // 2.5 to even
    EXPECT_TRUE(params->FindItemByParamNumberID(35)->SelectedToDownload());

    // Switching the entry off must lock the offset boxes and the apply button by itself; nothing
    // is called on the frame in between.
    holder.EchoMapParamInfos()->Entry(5)->SetUsedOn(false);
    EXPECT_FALSE(frame.MainTHOffsetValueSPE->isEnabled());
    EXPECT_FALSE(frame.DevP04ParamValueSPE->isEnabled());
    EXPECT_FALSE(frame.MainTHOffsetValueApplyGomb->isEnabled());
}

// The point comes from a list of its own, which frees it while the frame still shows it. The frame
// has to drop its pointer and go back to the unselected view.
TEST_F(FrameFixture, AFreedPointLeavesTheFrameEmpty)
{
    TThresholdSettingsItems other;
    TThresholdSettingsItem* p = other.AddNewItem(5, true, "Mask 2", 2);
    frame.SetThresholdSettingsItem(p);
    other.DelAllItems();
    EXPECT_EQ(frame.ThresholdSettingsItem(), nullptr);
    EXPECT_FALSE(frame.NotSelectedLabel->isHidden());
}

} // namespace

// The threshold editor's number boxes typed into under de_DE, hu_HU and en_US
// (and once more with LANG=de_DE.UTF-8): the editor and the point take what
// the boxes show (the coarse value is then bound by the point's own limits).
TEST(ThresholdEditorTyping, ThePointTakesWhatTheBoxesShow)
{
    for (const typednumbers::TTypedNumberCase& c : typednumbers::kCases) {
        // Set before the dialog is built, because Qt widgets take over the default locale when
        // they are created.
        const typednumbers::TDefaultLocaleScope scope(c.Locale);
        TThresholdSettingsItems list;
        TThresholdSettingsItem* mask = list.AddNewItem(4, true, "Mask 1", 2);
        TThresholdSettingsItemEditForm dlg;
        dlg.SetThresholdSettingsItem(mask);
        dlg.SetEditAllFieldsEnabled(true);
        const std::string what = typednumbers::Describe(c, "threshold point").toStdString();
        typednumbers::TypeOver(dlg.DistanceSPE, c.Keys);
        EXPECT_EQ(dlg.DistanceSPE->text(), QLatin1String(c.DecimalShows)) << what;
        typednumbers::TypeOver(dlg.DistCoarseValueSPE, c.Keys);
        EXPECT_EQ(dlg.DistCoarseValueSPE->text(), QLatin1String(c.IntegerShows)) << what;
        QTest::mouseClick(dlg.ApplyGomb, Qt::LeftButton);
        // The coarse value is read from the dialog's edit values and the distance from the point
        // itself, after the click on OK has written it.
        EXPECT_DOUBLE_EQ(dlg.EditValues().DistCoarse, c.IntegerTakes) << what;
        EXPECT_DOUBLE_EQ(mask->DistValue(), c.DecimalTakes) << what;
    }
}
