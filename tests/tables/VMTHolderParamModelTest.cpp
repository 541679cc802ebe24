// The linearisation table bound to a real parameter holder.
#include "core/CompPHSettings.h"
#include "tables/VMTContainerV3.h"
#include "tables/VMTHolderParamModel.h"

#include <gtest/gtest.h>

namespace {

// The seam adapts the parameter model to the interface the table takes. Members are destroyed in
// reverse order, so the table goes before the converter, seam and model it refers to.
struct VMTRealHolder : ::testing::Test {
    void SetUp() override
    {
        ASSERT_GT(model.LoadBuiltInModel(QStringLiteral("P350")), 0);
        list()->SetInputAndOutputValueUnit(QStringLiteral("m"), 45, QStringLiteral("cum"), 43);
        list()->AddNewItem(10, 100, QString());
        // The converter and the automatic mode work together: with both set, a new unit code
        // recalculates the stored points instead of merely relabelling them.
        list()->SetMyValueConverter(&conv);
        list()->SetAutoConvertByUnitCodeEnabled(true);
    }
    TVMTableItems_V3* list() { return table.VMTable(); }
    TParameterHolderV3 model;
    TVMTHolderParamModel seam{&model};
    THARTValueConverter conv;
    TVMTableHolder_V3 table;
};

// Binding to parameter 4 leaves the column in metres at first. When the parameter's unit code
// changes to 44, the column follows and its point is converted: 10 m / 0.3048 is about 32.81 ft.
TEST_F(VMTRealHolder, InputColumnFollowsTheDistanceUnit)
{
    list()->SetColumnUnitParamID(vmtcInput, 4);
    table.SetParameterHolder(&seam);
    ASSERT_TRUE(list()->ColumnUnitParamItem(vmtcInput));
    EXPECT_EQ(list()->InputValueUnitCode(), 45);
    TBaseParamItem* distance = model.Parameters()->GetItemByParamNumberID(4);
    distance->SetValueUnit(QStringLiteral("ft"));
    distance->SetValueUnitCode(44);
    EXPECT_EQ(list()->InputValueUnitCode(), 44);
    EXPECT_NEAR(list()->Items(0)->InputValue(), 10 / 0.3048, 1e-9);
}

TEST_F(VMTRealHolder, EnabledFollowsCalculationModeAndSurvivesReload)
{
    table.SetParameterHolder(&seam);
    TCompPHSEnabledUsedMode s;
    s.SetParameterNumberID(40);
    s.SetParameterDigit(pdst_DigitD);
    s.SetUsedMode(tcpeUMode_UsedParamOnOffValueState);
    s.SetParamOnValue(QStringLiteral("1"));
    // The table is enabled while digit D of parameter 40 equals the on-value "1". The freshly
    // loaded model has another value there, so it starts disabled.
    table.SetEnabledUsedModeSettings(&s);
    EXPECT_FALSE(list()->Enabled());
    model.Parameters()->SetParamValueByParamNumberID(40, pdst_DigitD, 1.0);
    EXPECT_TRUE(list()->Enabled());
    // A reloaded model holds new items; the table follows them.
    TParameterHolderV3 other;
    ASSERT_GT(other.LoadBuiltInModel(QStringLiteral("P350")), 0);
    QByteArray bytes;
    other.SaveToStream(&bytes);
    ASSERT_GT(model.LoadFromStream(&bytes), 0);
    // Loading brought back the built-in value, so the table is disabled again. The next change is
    // made on the new item, which shows that the table no longer listens to the old one.
    EXPECT_FALSE(list()->Enabled());
    model.Parameters()->SetParamValueByParamNumberID(40, pdst_DigitD, 1.0);
    EXPECT_TRUE(list()->Enabled());
}

TEST_F(VMTRealHolder, EnabledFollowsTheItemsEnabledStateThroughOwnSettings)
{
    table.SetParameterHolder(&seam);
    TBaseParamItem* distance = model.Parameters()->GetItemByParamNumberID(4);
    ASSERT_TRUE(distance);
    // Held by pointer so that the test can destroy the settings while the table still refers to
    // them.
    auto s = std::make_unique<TCompPHSEnabledUsedMode>();
    s->SetParameterNumberID(4);
    s->SetUsedMode(tcpeUMode_UsedEnabledState);
    list()->SetEnabledUsedModeSettings(s.get());
    EXPECT_TRUE(list()->Enabled());
    distance->SetEnabled(false);
    EXPECT_FALSE(list()->Enabled());
    list()->SetEnabled(true); // the parameter alone decides
    EXPECT_FALSE(list()->Enabled());
    // A change of the settings is evaluated at once.
    s->SetUsedMode(tcpeUMode_UsedUsedState);
    // The parameter is disabled but still used, so switching the mode from enabled state to used
    // state turns the table on.
    EXPECT_TRUE(list()->Enabled());
    // Settings that go are forgotten; the table's own state applies again.
    s.reset();
    EXPECT_EQ(list()->EnabledUsedModeSettings(), nullptr);
    list()->SetEnabled(false);
    EXPECT_FALSE(list()->Enabled());
    // With the settings gone, enabling the parameter has no effect on the table.
    distance->SetEnabled(true);
    EXPECT_FALSE(list()->Enabled());
}

TEST_F(VMTRealHolder, VersionGateReachesTheTable)
{
    table.SetParameterHolder(&seam);
    IVMTParamItem* item = seam.GetItemByParamNumberIDAndParamDigitSType(4, pdst_NotSegmented);
    ASSERT_TRUE(item);
    EXPECT_TRUE(seam.GetVersionEditable(item));
    // The cast relies on this parameter's version limits being of the min/max kind. With a minimum
    // of 200 and an actual version of 100, the parameter is not editable once checking is on.
    TVersionLimitMaxMinItem* limit =
        static_cast<TVersionLimitMaxMinEqItems*>(model.Parameters()->GetItemByParamNumberID(4)->VersionLimits())->Add();
    limit->SetMinValue(200);
    limit->SetMinValueCheckOn(true);
    model.SetCheckOnActualVersion(true);
    model.SetActualVersion(100);
    EXPECT_FALSE(seam.GetVersionEditable(item));
    EXPECT_EQ(seam.GetItemByParamNumberIDAndParamDigitSType(9999, pdst_NotSegmented), nullptr);
}

} // namespace
