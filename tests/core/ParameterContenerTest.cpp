/*
 * Exercises a parameter list from its smallest part up: how one item turns its value into text,
 * reads and writes single digits, refuses values and applies its access byte, then how whole lists
 * pass through XML and back, and last the lists kept as Qt resources. The fixture tests share a
 * list of items and a C default locale set up before the test body runs. The text test manages the
 * process-wide default locale by itself and has to put it back. Refusals are checked twice over,
 * by the return value and by the state that must have stayed as it was.
 */
#include "core/parametercontener.h"

#include <QBuffer>
#include <QFile>
#include <QLocale>
#include <gtest/gtest.h>
#include <pugixml.hpp>

namespace {

// GoogleTest builds a new fixture object for each test, so the list starts empty and items from
// one test cannot reach another.
class FlatModel : public ::testing::Test {
protected:
    void SetUp() override { QLocale::setDefault(QLocale::c()); }
    // Adds a new item per call, so one table row cannot inherit the state left by the row before.
    // The result of SetValue is not checked here; a refused start value would show up in the
    // caller's expectations.
    TParameterItem* Item(float value, uint8_t attrib = 0)
    {
        TParameterItem* it = items.Add();
        it->SetValue(value);
        it->SetAttrib(attrib);
        return it;
    }
    TParameterItems items;
};

} // namespace

// A value's text and its default's are written alike, as the boxes show
// numbers: the item's decimals and the user's separator, never a thousands
// group (the default's was "1.500,000" under de_DE, "1 500,000" under hu_HU).
TEST(FlatModelText, ValueAndDefaultAreWrittenAsTheBoxes)
{
    for (const char* name : { "de_DE", "hu_HU", "en_US" }) {
        // A default-constructed QLocale copies the current default, so this has to come before
        // setDefault. The checks below are EXPECT, not ASSERT, so a failure still reaches the line
        // that restores it.
        const QLocale before;
        QLocale::setDefault(QLocale(QLatin1String(name)));
        TParameterItems items;
        TParameterItem* it = items.Add();
        // 123456.5 fits a float exactly, so three decimals give "500" without rounding noise, and
        // both numbers are above 999, where a thousands group would show.
        it->SetValue(123456.5f);
        it->SetDefaultValue(1500.f);
        const QString point = QLocale().decimalPoint();
        EXPECT_EQ(it->ValueInStr(), QStringLiteral("123456") + point + QStringLiteral("500")) << name;
        EXPECT_EQ(it->DefaultValueInStr(), QStringLiteral("1500") + point + QStringLiteral("000")) << name;
        QLocale::setDefault(before);
    }
}

TEST_F(FlatModel, DigitReads)
{
    // A selector up to 4 names one position counted from the right: 3 on 4721 gives 7. One made of
    // ones is a mask whose chosen digits are joined: 1100 gives 47, 110 gives 72. Selector 0 gives
    // the whole value. With attrib 17 the digits are hexadecimal: 43981 is 0xABCD, so position 2
    // gives 12.
    struct Case {
        float value;
        uint8_t attrib;
        int selector;
        int expected;
        bool ok;
    };
    const Case cases[] = { { 4721, 0, 3, 7, true }, { 4721, 0, 1100, 47, true }, { 4721, 0, 1, 1, true },
        { 4721, 0, 11, 21, true }, { 4721, 0, 110, 72, true }, { 4721, 0, 111, 721, true }, { 4721, 0, 1110, 472, true },
        { 4721, 0, 0, 4721, true }, { 43981, 17, 2, 12, true }, { 43981, 17, 1111, 43981, true },
        { 4721, 0, 5, -1, false }, { 7, 0, 4, 0, true } };
    for (const Case& c : cases) {
        // The refused selector 5 expects -1, so a failing call has to overwrite this 0 as well.
        int v = 0;
        EXPECT_EQ(Item(c.value, c.attrib)->GetValueATDigit(c.selector, v), c.ok) << c.selector;
        EXPECT_EQ(v, c.expected) << c.value << " sel " << c.selector;
    }
}

TEST_F(FlatModel, DigitWritesAndRefusals)
{
    // Positions count from 1 at the right. A two-digit number fills its position and the one to
    // the right, so 56 at 2 turns 1234 into 1256, and at position 1 it has no room. The flag makes
    // a small number take two places too: 5 at 2 gives 1205. The 16-bit bound applies to the start
    // value, not the result, since 65535 may become 69535. Refused rows repeat the start value as
    // result.
    struct Case {
        float start;
        int digit;
        int position;
        bool two;
        bool ok;
        float result;
    };
    const Case cases[] = { { 1234, 5, 3, false, true, 1534 }, { 1234, 56, 2, false, true, 1256 },
        { 1234, 5, 2, true, true, 1205 }, { 1234, 100, 2, false, false, 1234 }, { -3, 1, 1, false, false, -3 },
        { 1234, 1, 5, false, false, 1234 }, { 1234, 56, 1, false, false, 1234 }, { 1234, 5, 1, true, false, 1234 },
        // Beyond 16 bits the five-digit form would wrap: refused.
        { 70000, 1, 1, false, false, 70000 }, { 65535, 9, 4, false, true, 69535 } };
    for (const Case& c : cases) {
        TParameterItem* it = Item(c.start);
        EXPECT_EQ(it->SetValueATDigit(c.digit, c.position, c.two), c.ok) << c.start << "/" << c.digit;
        EXPECT_EQ(it->Value(), c.result);
    }
    TParameterItem* it = Item(1234);
    // The form with a float takes the selector first and the new number second. Mask 1100 covers
    // thousands and hundreds, so 9 is written there as 09 and 1234 becomes 0934.
    EXPECT_TRUE(it->SetValueATDigit(1100, 9.0f));
    EXPECT_EQ(it->Value(), 934);
    EXPECT_FALSE(it->SetValueATDigit(3, -1.0f));
    // Selector 0 replaces the whole value, so a negative number is accepted here though it was
    // refused for the single digit above.
    EXPECT_TRUE(it->SetValueATDigit(0, -1.5f));
    EXPECT_FALSE(it->SetValueATDigit(12, 1.0f));
}

TEST_F(FlatModel, LimitsEventsAndChangedFlag)
{
    TParameterItem* it = items.Add();
    it->SetMaxValue(10);
    it->SetMaxValueCheck(true);
    // Clears the changed flag, so that the checks below see just the effect of the SetValue calls.
    it->ValueChangeOK();
    float possible = 0, refused = 0;
    // The handler receives the limit first and the refused value second. It captures locals by
    // reference while the item belongs to the longer-lived fixture, so it must not fire once the
    // test body has ended.
    it->OnItemValueTooBig = [&](TObject*, float p, float s) { possible = p; refused = s; };
    EXPECT_FALSE(it->SetValue(12));
    EXPECT_EQ(possible, 10);
    EXPECT_EQ(refused, 12);
    EXPECT_EQ(it->Value(), 0);
    EXPECT_FALSE(it->ValueChanged());
    EXPECT_TRUE(it->SetValue(10));
    EXPECT_TRUE(it->ValueChanged());
    it->ValueChangeOK();
    EXPECT_TRUE(it->SetValue(10)); // same value, flag was false: noticed again
    EXPECT_TRUE(it->ValueChanged());
    // A value whose fixed-point text cannot be formed is refused.
    EXPECT_FALSE(it->SetValue(std::numeric_limits<float>::infinity()));
    // With the limit off, the maximum of 10 can no longer be the reason for refusing 1e30, which
    // is finite.
    it->SetMaxValueCheck(false);
    EXPECT_FALSE(it->SetValue(1e30f));
    EXPECT_EQ(it->Value(), 10);
}

TEST_F(FlatModel, TextsNumbersAndFourCharacterValues)
{
    TParameterItem* it = items.Add();
    // Integer text is padded to four digits, and the minus sign does not count towards them.
    it->SetValueType(t_pvalue_integer);
    it->SetValue(7);
    EXPECT_EQ(it->ValueInStr(), QStringLiteral("0007"));
    it->SetValue(-5);
    EXPECT_EQ(it->ValueInStr(), QStringLiteral("-0005"));
    it->SetNumStr(QStringLiteral("p12"));
    EXPECT_EQ(it->NumStr(), QStringLiteral("P12"));
    EXPECT_EQ(it->ParameterNumberID(), 12);
    // Both the wrong prefix and the negative number are ignored, so the earlier P12 survives the
    // two calls.
    it->SetNumStr(QStringLiteral("X12"));
    it->SetNumStr(QStringLiteral("P-3"));
    EXPECT_EQ(it->ParameterNumberID(), 12);
    it->SetParameterNumberID(3);
    EXPECT_EQ(it->NumStr(), QStringLiteral("P03"));

    TParameterItem* s4 = items.Add();
    s4->SetValueType(t_pvalue_string4);
    s4->SetValueInStr(QStringLiteral("ABCDE"));
    EXPECT_EQ(s4->ValueInStr(), QStringLiteral("ABCD"));
    s4->SetString4FromNumber(0);
    EXPECT_EQ(s4->Value(), 0);
    EXPECT_EQ(s4->ValueInStr(), QString());
}

TEST_F(FlatModel, SecurityByte)
{
    TParameterItem* it = items.Add();
    it->SetSecurityLevel(0x11);
    EXPECT_TRUE(it->IsVisibleMe(17));
    EXPECT_TRUE(it->IsEditableMe(17));
    EXPECT_TRUE(it->SecurityLevelAttribute().Contains(ptAttrNormalUser_VisibleParam));
    EXPECT_TRUE(it->SecurityLevelAttribute().Contains(ptAttrNormalUser_EditParam));
    // Read-only is kept as bit 0x80 in the same byte: 0x11 becomes 0x91, leaving the other bits
    // alone.
    it->SetReadOnlyParameter(true);
    EXPECT_EQ(it->SecurityLevel(), 0x91);
    EXPECT_FALSE(it->IsEditableMe(17));
    it->SetSecurityLevel(0x02);
    EXPECT_FALSE(it->IsVisibleMe(17));
    it->SetSecurityLevel(0);
    EXPECT_TRUE(it->IsVisibleMe(0) && it->IsEditableMe(0));
}

TEST_F(FlatModel, DocumentRoundTripAndAllOrNothing)
{
    TParameterHolder holder;
    auto* p = holder.Parameters();
    for (int n : { 1, 2, 3 }) {
        TParameterItem* it = p->AddUsed();
        it->SetParameterNumberID(n);
        it->SetValue(3.8f * n);
    }
    // An unused item is still saved and counted; its state travels in the document and is checked
    // after loading.
    p->GetItem(1)->SetUsed(false);
    QBuffer buf;
    buf.open(QIODevice::ReadWrite);
    ASSERT_EQ(holder.SaveToStream(&buf), 3);
    const QByteArray text = buf.data();
    // The comma appears although the default locale is C, so the document's decimal sign does not
    // follow the locale.
    EXPECT_TRUE(text.contains("Value=\"3,8\"")); // the float 3.8f, without its noise
    EXPECT_TRUE(text.contains("<Record_Number>3</Record_Number>"));

    TParameterHolder back;
    EXPECT_EQ(back.LoadFromData(text), 3);
    EXPECT_FALSE(back.Parameters()->GetItem(1)->Used());
    EXPECT_FLOAT_EQ(back.Parameters()->GetItem(2)->Value(), 3.8f * 3);

    // A damaged document changes nothing.
    QByteArray bad = text;
    // Announces four records while three items follow, so the XML stays well formed and the count
    // alone is wrong. The next case cuts the text in half instead.
    bad.replace("<Record_Number>3", "<Record_Number>4");
    EXPECT_EQ(back.LoadFromData(bad), 0);
    EXPECT_EQ(back.LoadFromData(text.left(text.size() / 2)), 0);
    EXPECT_EQ(back.Parameters()->Count(), 3);
}

TEST_F(FlatModel, DocumentReaderAppliesLimitsAndInformationGroup)
{
    // Value 15 breaks the enabled maximum of 10, so the item is loaded but its value stays 0. The
    // Information group makes it read-only even though SLCode is 0.
    const char* doc = R"(<Tarvo_Parameter_Settings_Data_Block><Record_Number>1</Record_Number><Parameters_Data>
      <Item ID="4" Used="true" Group="Information" Type="1" DigitSegmentedType="7" MaxValue="10" MaxValueCheck="true" Value="15" SLCode="0"/>
    </Parameters_Data></Tarvo_Parameter_Settings_Data_Block>)";
    TParameterHolder h;
    ASSERT_EQ(h.LoadFromData(doc), 1);
    TParameterItem* it = h.Parameters()->GetItem(0);
    EXPECT_EQ(it->Value(), 0);
    EXPECT_EQ(it->ParamGroup(), pt_Info);
    EXPECT_TRUE(it->ReadOnlyParameter());
    EXPECT_EQ(it->DigitSegmentedType(), pdst_digit4);
}

// A number the list cannot hold refuses the whole list: never read as 0.
TEST_F(FlatModel, DocumentWithABadNumberIsRefusedWhole)
{
    const QByteArray tenThousandDigits = "1" + QByteArray(10000, '0');
    // The numbers fail in different ways: 1e999 is too large even for a double, while 3.5e38 fits
    // a double but exceeds the float maximum of about 3.4e38.
    const struct {
        const char* attr;
        QByteArray text;
    } cases[] = {
        { "Value", "Inf" },          { "Value", "NaN" },       { "Value", "1e999" },  { "Value", "3.5e38" },
        { "Value", "0x10" },         { "Value", tenThousandDigits }, { "MaxValue", "NaN" }, { "MinValue", "-3.5e38" },
        { "DefaultValue", "1e999" }, { "DefaultValue", "" },
    };
    // One holder serves the whole table, so a row that altered the list would be noticed by the
    // checks on Count and on the value 7.
    TParameterHolder h;
    const QByteArray good = R"(<Tarvo_Parameter_Settings_Data_Block><Record_Number>2</Record_Number><Parameters_Data>
      <Item ID="1" Used="true" Type="0" DefaultValue="1" MaxValue="100" MinValue="0" Value="2,5"/>
      <Item ID="2" Used="true" Type="0" DefaultValue="1" MaxValue="100" MinValue="0" Value="7"/>
    </Parameters_Data></Tarvo_Parameter_Settings_Data_Block>)";
    ASSERT_EQ(h.LoadFromData(good), 2);
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.attr << "=" << c.text.left(20).constData());
        QByteArray bad = good;
        // The leading space keeps " Value=" from matching inside DefaultValue, MaxValue or
        // MinValue.
        const QByteArray attr = QByteArray(" ") + c.attr + "=\"";
        // The last match lies in the second item, so the damage comes after a valid first item,
        // which must not be taken over either. Adding the size moves to the first character of the
        // value.
        const qsizetype from = bad.lastIndexOf(attr) + attr.size();
        bad.replace(from, bad.indexOf('"', from) - from, c.text);
        EXPECT_EQ(h.LoadFromData(bad), 0);
        ASSERT_EQ(h.Parameters()->Count(), 2);
        EXPECT_FLOAT_EQ(h.Parameters()->GetItem(1)->Value(), 7);
    }
}

TEST_F(FlatModel, ValuesNodeIsAppliedWholeOrNotAtAll)
{
    TParameterHolder h;
    for (int n : { 1, 2 }) {
        TParameterItem* it = h.Parameters()->AddUsed();
        it->SetParameterNumberID(n);
        it->SetValue(float(n));
        it->ValueChangeOK();
    }
    pugi::xml_document doc;
    // ID 1 is in the list and ID 9 is not. With false the unknown ID rejects the node, so item 1
    // keeps its 1; with true item 1 becomes 5 and ID 9 is added, giving three items.
    doc.load_string(R"(<V Record_Number="2"><Item ID="1" Type="0" Value="5"/><Item ID="9" Type="0" Value="6"/></V>)");
    EXPECT_FALSE(h.LoadParameterValuesFromXmlNode(doc.child("V"), false));
    EXPECT_EQ(h.Parameters()->GetItem(0)->Value(), 1);
    EXPECT_TRUE(h.LoadParameterValuesFromXmlNode(doc.child("V"), true));
    EXPECT_EQ(h.Parameters()->GetItem(0)->Value(), 5);
    EXPECT_EQ(h.Parameters()->Count(), 3);

    pugi::xml_document out;
    pugi::xml_node root = out.append_child("Values");
    ASSERT_TRUE(h.GetParameterValuesInXmlNode(root, 17));
    EXPECT_EQ(root.attribute("Record_Number").as_int(), 3);

    QString text;
    EXPECT_EQ(h.Parameters()->SaveParametersToXML_STR(text, QStringLiteral("Root")), 3);
    TParameterHolder other;
    TParameterItem* it = other.Parameters()->AddUsed();
    // Loading from text matches by number, so the item needs its 9 beforehand. The saved text
    // holds 1, 2 and 9, and the expected result 1 counts the match alone; the others are not
    // added.
    it->SetParameterNumberID(9);
    EXPECT_EQ(other.Parameters()->LoadParametersFromXML_STR(text, QStringLiteral("Root")), 1);
    EXPECT_EQ(it->Value(), 6);
    EXPECT_TRUE(it->CheckedForDownloadUpload());
    EXPECT_EQ(other.Parameters()->LoadParametersFromXML_STR(QStringLiteral("<Root>"), QStringLiteral("Root")), 0);
}

TEST(BuiltInParameterLists, EachLoadsThroughTheRealLoader)
{
    struct Case {
        const char* name;
        int mustHave;
    };
    for (const Case& c : { Case { "DevZorGeneric_ParameterList", 98 }, Case { "DevZorP350_ParameterList", 77 },
             Case { "DevZorKR610_ParameterList", 180 } }) {
        QFile f(QStringLiteral(":/parameters/%1.xml").arg(QLatin1String(c.name)));
        // ASSERT leaves the test, so a resource that cannot be opened also stops the lists after
        // it.
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << c.name;
        TParameterHolder h;
        const int n = h.LoadFromStream(&f);
        EXPECT_GT(n, 10) << c.name;
        EXPECT_EQ(n, h.Parameters()->Count());
        // The item is looked up by parameter number, not by index, and a null result means the
        // list lacks it.
        EXPECT_NE(h.Parameters()->GetItemByPID(c.mustHave), nullptr) << c.name;
        for (int i = 0; i < h.Parameters()->Count(); ++i)
            EXPECT_FALSE(h.Parameters()->GetItem(i)->Name().isEmpty());
    }
    // Comma decimals are read as such.
    QFile f(QStringLiteral(":/parameters/DevZorP350_ParameterList.xml"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    TParameterHolder h;
    h.LoadFromStream(&f);
    EXPECT_FLOAT_EQ(h.Parameters()->GetItemByPID(5)->Value(), 0.3f);
    EXPECT_FLOAT_EQ(h.Parameters()->GetItemByPID(5)->MaxValue(), 5.0f);
}
