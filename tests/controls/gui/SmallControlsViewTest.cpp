// The small controls: the flat-table combo and the triangle marker.
// (The flat table's header cannot share a file with the V3 model's.)
#include "controls/MySmallControlsView.h"
#include "core/parametercontener.h"

#include <gtest/gtest.h>

TEST(FlatTableCombo, FollowsTheTableAndWritesOnlyUserChoices)
{
    TParameterHolder table;
    TParameterItem* item = table.Parameters()->AddUsed();
    item->SetParameterNumberID(5);
    item->SetMinValue(0);
    item->SetMaxValue(100);
    table.Parameters()->SetPValueATDigit(5, 0, 0);
    TMyComboBox combo;
    combo.SetCaptionValueMode(true);
    // Each line is caption=value, so index 1 stands for the value 3, not 1.
    combo.SetLines({".csv File=0", ".txt File=3"});
    combo.SetParameterIDNum(5);
    combo.SetParametersHolder(&table);
    EXPECT_EQ(combo.ParamValue(), 0);
    EXPECT_TRUE(combo.isEnabled());

    combo.SetEventTilt(true);
    table.Parameters()->SetPValueATDigit(5, 0, 3);
    EXPECT_EQ(combo.ParamValue(), 3);
    EXPECT_EQ(combo.ItemIndex(), 1);
    EXPECT_EQ(table.Parameters()->GetPValueATDigitInteger(5, 0), 3);

    combo.SetItemIndex(0);
    EXPECT_EQ(table.Parameters()->GetPValueATDigitInteger(5, 0), 3) << "a selection by program writes nothing";
    // Qt emits activated for a choice by the user, not for a change of index in code. Emitting it
    // by hand plays the user's pick of the first line, whose 0 is then written.
    emit combo.activated(0);
    EXPECT_EQ(table.Parameters()->GetPValueATDigitInteger(5, 0), 0);

    combo.SetEventTilt(true);
    // 9 lies within 0 to 100 but no line has it: the value follows the table while the selection
    // stays on index 0.
    table.Parameters()->SetPValueATDigit(5, 0, 9);
    EXPECT_EQ(combo.ParamValue(), 9) << "a value without entry still updates the value";
    EXPECT_EQ(combo.ItemIndex(), 0);
    item->SetUsed(false);
    EXPECT_FALSE(combo.isEnabled());
}

TEST(TriangleMarker, BlinkingModes)
{
    TTriangle t;
    t.SetTriangleNCount(0);
    t.SetTriangleNCount(6);
    // Neither 0 nor 6 is taken: the count is 1 after both calls.
    EXPECT_EQ(t.TriangleNCount(), 1);
    t.SetBlinking(true);
    EXPECT_EQ(t.BlinkingType(), tBlinkingOnNormal);
    EXPECT_TRUE(t.TimerActive());
    // Ticks are called by hand, so the test does not depend on the timer's interval.
    t.TimerTick();
    EXPECT_TRUE(t.StateOn());
    t.TimerTick();
    EXPECT_FALSE(t.StateOn());
    t.SetTriangleNCount(3);
    t.SetBlinkingType(tBlinkingOnRunningLight);
    EXPECT_TRUE(t.Blinking());
    // With 3 triangles the light runs through 1 to 4 and then returns to 0, five positions in all.
    for (int expected : {1, 2, 3, 4, 0}) {
        t.TimerTick();
        EXPECT_EQ(t.RunningLightPosition(), expected);
    }
    t.SetBlinking(false);
    EXPECT_FALSE(t.TimerActive());
}

// The flat-table combo of the showcase form, on a table of its own.
QWidget* MakeFlatTableComboForShowcase(QWidget* parent)
{
    // The table has to outlive this function because the combo goes on using it, so it is made on
    // the heap and given the same parent as the combo.
    auto* table = new TParameterHolder(parent);
    TParameterItem* item = table->Parameters()->AddUsed();
    item->SetParameterNumberID(5);
    item->SetMinValue(0);
    item->SetMaxValue(100);
    table->Parameters()->SetPValueATDigit(5, 0, 3);
    auto* combo = new TMyComboBox(parent);
    combo->SetCaptionValueMode(true);
    combo->SetLines({".csv File=0", ".txt File=3"});
    combo->SetParameterIDNum(5);
    combo->SetEventTilt(true);
    combo->SetParametersHolder(table);
    return combo;
}
