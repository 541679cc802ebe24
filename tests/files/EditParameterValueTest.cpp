/*
 * Exercises the functions that turn a parameter item into what an edit box shows, and those that
 * take an edited number or text back into the item. A test builds an item in the fixture's list,
 * passes it to these functions, then checks the returned result together with the item's value and
 * status index. Storing a changed value sets the status index to -1, while an unchanged or refused
 * one leaves value and status as they were. The message tests switch limits on and off on one
 * item, so their steps depend on the order they run in.
 */
#include "files/EditParameterValue.h"

#include <QLocale>
#include <gtest/gtest.h>

namespace {

class EditParameterValue : public ::testing::Test {
protected:
    // Sets no value type; the view test expects the single-value page for it, so a new item must
    // start as a floating one. Number 5 and the name come back in messages as "P05 Range", and two
    // decimals turn a limit of 10 into "10.00".
    TParameterItem* Floating(float value)
    {
        TParameterItem* it = FItems.AddUsed();
        it->SetParameterNumberID(5);
        it->SetName(QStringLiteral("Range"));
        it->SetValueUnitDim(QStringLiteral("m"));
        it->SetValueDecimalNum(2);
        it->SetValue(value);
        // Any index other than -1 would do: it lets a test tell a status that was kept from one
        // that was reset by storing.
        it->SetStatusIndex(3);
        return it;
    }
    TParameterItems FItems;
};

// A number as the item's box writes it: '|' stands for the user's decimal separator.
QString Box(const char* digits)
{
    // QLocale() takes the default locale at the moment of the call, so "10|00" becomes "10,00"
    // while a German default is set and "10.00" under en_US.
    return QString::fromLatin1(digits).replace(QLatin1Char('|'), QLocale().decimalPoint());
}

TEST_F(EditParameterValue, ViewOfEachValueType)
{
    TParameterItem* it = Floating(2.5f);
    TEditParameterView v = EditParameterViewOf(*it);
    EXPECT_EQ(v.Page, epp_SingleValue);
    EXPECT_EQ(v.NumberCaption, it->NumStr() + QStringLiteral(" ="));
    EXPECT_EQ(v.Unit, QStringLiteral("m"));
    EXPECT_EQ(v.Hint, QStringLiteral("Range"));
    EXPECT_EQ(v.Decimals, 2);
    EXPECT_DOUBLE_EQ(v.Value, 2.5);
    // The item still carries two decimals from Floating, yet as an integer its view must report 0.
    it->SetValueType(t_pvalue_integer);
    EXPECT_EQ(EditParameterViewOf(*it).Page, epp_IntegerValue);
    EXPECT_EQ(EditParameterViewOf(*it).Decimals, 0);
    TParameterItem* text = FItems.AddUsed();
    text->SetValueType(t_pvalue_string);
    text->SetValueInStrMaxLength(12);
    text->SetValueInStr(QStringLiteral("abc"));
    v = EditParameterViewOf(*text);
    EXPECT_EQ(v.Page, epp_StringValue);
    EXPECT_EQ(v.Text, QStringLiteral("abc"));
    EXPECT_EQ(v.MaxTextLength, 12);
    text->SetValueType(t_pvalue_string4);
    EXPECT_EQ(EditParameterViewOf(*text).Page, epp_StringValue);
}

TEST_F(EditParameterValue, NumberOutsideCheckedLimitIsRefusedAndKept)
{
    TParameterItem* it = Floating(2.0f);
    it->SetMaxValue(10);
    it->SetMaxValueCheck(true);
    EXPECT_EQ(ApplyEditedNumber(*it, 12), epr_NotAccepted);
    EXPECT_FLOAT_EQ(it->Value(), 2.0f);
    EXPECT_EQ(it->StatusIndex(), 3);
    EXPECT_EQ(ApplyEditedNumber(*it, 8), epr_Stored);
    EXPECT_FLOAT_EQ(it->Value(), 8.0f);
    EXPECT_EQ(it->StatusIndex(), -1);
    // The store just above left -1, so a fresh index is needed to show that entering the same 8
    // again does not touch the status.
    it->SetStatusIndex(4);
    EXPECT_EQ(ApplyEditedNumber(*it, 8), epr_Unchanged);
    EXPECT_EQ(it->StatusIndex(), 4);
    it->SetMinValue(1);
    it->SetMinValueCheck(true);
    EXPECT_EQ(ApplyEditedNumber(*it, 0.5), epr_NotAccepted);
    it->SetMinValueCheck(false);
    EXPECT_EQ(ApplyEditedNumber(*it, 0.5), epr_Stored); // unchecked limits do not count
    EXPECT_EQ(ApplyEditedNumber(*it, std::numeric_limits<double>::infinity()), epr_NotAccepted);
    EXPECT_EQ(EditParameterNotAcceptedText(), QStringLiteral("The entered parameter value is not correct!"));

    // The refusal names the parameter and says which values it takes.
    it->SetValueUnitDim(QStringLiteral("m"));
    EXPECT_EQ(EditParameterNotAcceptedText(*it),
              QStringLiteral("The entered parameter value is not correct!\r\nP05 Range: The possible values are: [less than ") + Box("10|00")
                  + QStringLiteral(" m]"));
    it->SetMinValueCheck(true);
    // The refusal text takes the candidate value: 12 lies above 10 and gets the range message, 5
    // lies within 1 to 10 and gets an empty string.
    EXPECT_EQ(EditParameterRefusalText(*it, 12),
              QStringLiteral("The entered parameter value is not correct!\r\nP05 Range: The possible values are: [") + Box("1|00")
                  + QStringLiteral(" m..") + Box("10|00") + QStringLiteral(" m]"));
    EXPECT_TRUE(EditParameterRefusalText(*it, 5).isEmpty());
    it->SetMaxValueCheck(false);
    EXPECT_EQ(EditParameterLimitText(*it), QStringLiteral("The possible values are: [greater than ") + Box("1|00") + QStringLiteral(" m]"));
    it->SetMinValueCheck(false);
    EXPECT_EQ(EditParameterNotAcceptedText(*it), QStringLiteral("The entered parameter value is not correct!\r\nP05 Range"));
}

// The limits in the refusal are written as the parameter's box writes its
// value: its decimals and the user's separator, a device's float without its
// noise (0.3 was "0.300000011920929" under every locale), never grouped.
TEST_F(EditParameterValue, LimitsAreWrittenAsTheBoxWritesTheValue)
{
    TParameterItem* it = Floating(2.0f);
    // Widened to double, 0.3f is 0.300000011920929; the item's two decimals bring it back to 0.30.
    // The maximum of 1500 is large enough for en_US to group it as 1,500.00 if grouping were left
    // on.
    it->SetMinValue(0.3f);
    it->SetMinValueCheck(true);
    it->SetMaxValue(1500);
    it->SetMaxValueCheck(true);
    for (const char* name : { "de_DE", "hu_HU", "en_US" }) {
        // The default locale is process-wide, so it is kept here and put back after the check;
        // EXPECT does not leave the loop early, so a mismatch cannot skip that.
        const QLocale before;
        QLocale::setDefault(QLocale(QLatin1String(name)));
        EXPECT_EQ(EditParameterLimitText(*it),
                  QStringLiteral("The possible values are: [") + Box("0|30") + QStringLiteral(" m..") + Box("1500|00")
                      + QStringLiteral(" m]"))
            << name;
        QLocale::setDefault(before);
    }
}

TEST_F(EditParameterValue, TextKeepsStatusUnlessChanged)
{
    TParameterItem* text = FItems.AddUsed();
    text->SetValueType(t_pvalue_string);
    text->SetValueInStr(QStringLiteral("tank"));
    text->SetStatusIndex(2);
    EXPECT_EQ(ApplyEditedText(*text, QStringLiteral("tank")), epr_Unchanged);
    EXPECT_EQ(text->StatusIndex(), 2);
    EXPECT_EQ(ApplyEditedText(*text, QStringLiteral("silo")), epr_Stored);
    EXPECT_EQ(text->ValueInStr(), QStringLiteral("silo"));
    EXPECT_EQ(text->StatusIndex(), -1);
}

} // namespace
