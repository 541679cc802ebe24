// Every kind of number box the windows use, typed into key by key under
// de_DE, hu_HU and en_US: what the box shows is the number it takes, a group
// separator is refused as a key and never dropped out of the text. The test
// runs once more with LANG=de_DE.UTF-8, so the C library has the comma too.
#include "common/TypedNumberCases.h"
#include "controls/MyPHEditView.h"
#include "controls/MyPHSpinEditView.h"
#include "controls/NumberBoxView.h"
#include "core/ParameterHolderV3.h"

#include <QApplication>
#include <QTest>

#include <gtest/gtest.h>

namespace {

class NumberBoxTyping : public ::testing::Test {
protected:
    // A holder with a float item of 3 decimals and an integer item, both
    // without limits, their texts in the case's decimal separator.
    void MakeItems()
    {
        holder = std::make_unique<TParameterHolderV3>();
        holder->Parameters()->SetDecimalSeparator(QLocale().decimalPoint().at(0));
        level = static_cast<TFloatParamItem*>(holder->Parameters()->Add(1, ptype_Float, pst_NotSegmented, 10));
        count = static_cast<TIntegerParamItem*>(holder->Parameters()->Add(2, ptype_Integer, pst_NotSegmented, 11));
        for (TBaseParamItem* it : { static_cast<TBaseParamItem*>(level), static_cast<TBaseParamItem*>(count) }) {
            it->SetUsed(true);
            it->SetSecurityLevel(0xC0FF);
        }
        level->SetDecimalNum(3);
        count->SetLeadingZeroNum(0);
    }

    std::unique_ptr<TParameterHolderV3> holder;
    TFloatParamItem* level = nullptr;
    TIntegerParamItem* count = nullptr;
};

} // namespace

TEST_F(NumberBoxTyping, PlainNumberAndIntegerBoxesShowTheNumberTheyTake)
{
    for (const typednumbers::TTypedNumberCase& c : typednumbers::kCases) {
        const typednumbers::TDefaultLocaleScope scope(c.Locale);
        TNumberSpinBox number;
        number.setDecimals(3);
        number.setRange(-1e6, 1e6);
        typednumbers::TypeOver(&number, c.Keys);
        EXPECT_EQ(number.text(), QLatin1String(c.DecimalShows)) << typednumbers::Describe(c, "number box").toStdString();
        number.interpretText();
        EXPECT_DOUBLE_EQ(number.value(), c.DecimalTakes) << typednumbers::Describe(c, "number box").toStdString();

        TIntegerSpinBox integer;
        integer.setRange(-1000000, 1000000);
        typednumbers::TypeOver(&integer, c.Keys);
        EXPECT_EQ(integer.text(), QLatin1String(c.IntegerShows)) << typednumbers::Describe(c, "integer box").toStdString();
        integer.interpretText();
        EXPECT_EQ(integer.value(), int(c.IntegerTakes)) << typednumbers::Describe(c, "integer box").toStdString();
    }
}

TEST_F(NumberBoxTyping, BoundEditsShowTheNumberTheirItemTakes)
{
    for (const typednumbers::TTypedNumberCase& c : typednumbers::kCases) {
        const typednumbers::TDefaultLocaleScope scope(c.Locale);
        MakeItems();
        TMyPHEditCustom edit;
        edit.CPHSettings()->SetParameterNumberID(10);
        edit.SetParameterHolder(holder.get());
        typednumbers::TypeOver(&edit, c.Keys);
        EXPECT_EQ(edit.GetText(), QLatin1String(c.DecimalShows)) << typednumbers::Describe(c, "bound edit").toStdString();
        EXPECT_FLOAT_EQ(level->Value(), float(c.DecimalTakes)) << typednumbers::Describe(c, "bound edit").toStdString();

        TMyPHEditCustom integer;
        integer.CPHSettings()->SetParameterNumberID(11);
        integer.SetParameterHolder(holder.get());
        typednumbers::TypeOver(&integer, c.Keys);
        EXPECT_EQ(integer.GetText(), QLatin1String(c.IntegerShows)) << typednumbers::Describe(c, "bound integer edit").toStdString();
        EXPECT_DOUBLE_EQ(count->Value(), c.IntegerTakes) << typednumbers::Describe(c, "bound integer edit").toStdString();

        TMyPHSpinEditCustom spin;
        spin.CPHSettings()->SetParameterNumberID(10);
        spin.SetParameterHolder(holder.get());
        typednumbers::TypeOver(&spin, c.Keys);
        EXPECT_EQ(spin.text(), QLatin1String(c.DecimalShows)) << typednumbers::Describe(c, "bound spin edit").toStdString();
        QTest::keyClick(&spin, Qt::Key_Return);
        EXPECT_FLOAT_EQ(level->Value(), float(c.DecimalTakes)) << typednumbers::Describe(c, "bound spin edit").toStdString();
    }
}

// Pasted text passes no key filter: a group separator in it is refused, the
// item keeps its value.
TEST_F(NumberBoxTyping, BoundEditRefusesAPastedGroupSeparator)
{
    const typednumbers::TDefaultLocaleScope scope("de_DE");
    MakeItems();
    level->SetValue(2.0f);
    TMyPHEditCustom edit;
    edit.CPHSettings()->SetParameterNumberID(10);
    edit.SetParameterHolder(holder.get());
    edit.show();
    edit.setFocus();
    edit.selectAll();
    edit.insert(QStringLiteral("1.000"));
    EXPECT_FLOAT_EQ(level->Value(), 2.0f) << "\"1.000\" under de_DE is neither 1 nor 1000";
    EXPECT_TRUE(edit.GetAssigmentValueWrong());
}
