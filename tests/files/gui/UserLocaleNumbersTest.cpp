// Numbers the user reads, in the user's locale and as the number boxes show
// them: the table refusal's value with the list's decimal separator (this
// runs once more with LANG=de_DE.UTF-8), and the Parameters list's values
// without thousands grouping.
#include "common/TypedNumberCases.h"
#include "core/ValueConvert.h"
#include "files/ParameterRowsModel.h"
#include "files/VMTUserDataConvert.h"

#include <gtest/gtest.h>

// A volume typed for a table whose output is a level cannot be converted: the
// refusal gives the value as the table's list shows it, in the user's locale.
TEST(UserLocaleNumbers, TableRefusalGivesTheValueInTheUserLocale)
{
    constexpr uint8_t kM = 45, kM3 = 43;
    TVMTableItems_V3 t;
    TVMTableItem_V3* it = t.AddNewItem(1, 0.0, QStringLiteral("m"), kM, 0.0, QStringLiteral("m"), kM, QString());
    it->SetUserInputValueUnit(QStringLiteral("m"), kM);
    it->SetUserOutputValueUnit(QStringLiteral("CuMt"), kM3);
    it->SetUserInputValue(1);
    it->SetUserOutputValue(0.3);
    TVMTUnitPanelValues v;
    v.SourceKind = 2;
    v.OutputKind = 1;
    v.MaxDist = 10;
    v.MaxDistUnitCode = kM;
    v.TotalVolume = 2;
    v.TotalVolumeUnitCode = kM3;
    THARTValueConverter conv;
    TVMTCalcOutcome why;
    ASSERT_FALSE(CalcVMTDevDataFromUserData(&t, v, &conv, true, &why));
    const bool comma = QLocale::system().decimalPoint() == QStringLiteral(",");
    EXPECT_EQ(why.Reason, comma ? QStringLiteral("Point 1: its output value 0,300 CuMt cannot be converted into the table's output unit m.")
                                : QStringLiteral("Point 1: its output value 0.300 CuMt cannot be converted into the table's output unit m."));
}

TEST(UserLocaleNumbers, ParametersListShowsValuesUngroupedAsTheBoxesDo)
{
    struct Case {
        const char* locale;
        const char* single;   // 1234.5 with three decimals
        const char* reported; // a four-character value reported as a number
    };
    const Case cases[] = {
        { "de_DE", "1234,500", "0,300" },
        { "hu_HU", "1234,500", "0,300" },
        { "en_US", "1234.500", "0.300" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.locale);
        const typednumbers::TDefaultLocaleScope scope(c.locale);
        TParameterItems items;
        TParameterItem* single = items.AddUsed();
        single->SetValueType(t_pvalue_single);
        single->SetValueDecimalNum(3);
        single->SetValue(1234.5f);
        EXPECT_EQ(TParameterRowsModel::ValueText(*single), QLatin1String(c.single));
        TParameterItem* four = items.AddUsed();
        four->SetValueType(t_pvalue_string4);
        four->SetValue(0.3f);
        EXPECT_EQ(TParameterRowsModel::ReportedValueText(*four), QLatin1String(c.reported));
    }
}
