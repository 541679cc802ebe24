/*
 * Checks how a table of input/output points is written to XML and read back, in an element form
 * and in an older settings-file form. A fixture fills one holder with three points before each
 * test, and the writing tests turn that holder into XML. Two of them hand the result to Python's
 * ElementTree, so names, order and values are judged by a parser other than the one under test.
 * The reading tests feed short XML texts to a holder and check the returned result, then what the
 * table contains afterwards. A refused document must leave the earlier points and units in place.
 */
#include "tables/VMTContainerV3.h"

#include "common/PythonRunner.h"
#include "core/XmlHelpers.h"
#include "core/HARTDeviceCodes.h"

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// The returned node is a handle into doc, so the caller must keep doc alive as long as it uses the
// node. A parse failure is recorded without stopping the test, which then goes on with whatever
// first child doc has.
pugi::xml_node Parse(pugi::xml_document& doc, const char* text)
{
    EXPECT_TRUE(ParseXml(doc, QByteArray(text)));
    return doc.first_child();
}

// Feeds input to the script on stdin and returns what it printed. A non-zero exit is reported
// together with the script's error text, but the output still comes back, so the caller's
// comparison runs as well.
QString Python(const QString& script, const QByteArray& input, const QStringList& args = {})
{
    const auto r = testsupport::RunPython(script, args, input);
    EXPECT_EQ(r.exitCode, 0) << r.err.constData();
    return QString::fromUtf8(r.out);
}

class VMTV3Xml : public ::testing::Test {
protected:
    // Besides running before each test, this is called by hand in OldReaderResults to refill a
    // cleared table. The user values are the same points in other units, rounded: 2.5 m is about
    // 8.2 ft, and 300 cum is 300000 liter.
    void SetUp() override
    {
        list()->SetInputAndOutputValueUnit(QStringLiteral("m"), 45, QStringLiteral("cum"), 43);
        list()->SetUserInputAndOutputValueUnit(QStringLiteral("ft"), 44, QStringLiteral("liter"), 41);
        list()->AddNewItemWithUserData(0.5, 1, 1.6, 1000, QString());
        list()->AddNewItemWithUserData(1.5, 20, 4.9, 20000, QString());
        list()->AddNewItemWithUserData(2.5, 300, 8.2, 300000, QString());
        // The edit touches the output value alone. The third point therefore has three different
        // outputs to tell apart in the XML: 310 current, 300 saved and 300000 in user units.
        list()->Items(2)->SetOutputValue(310); // changed against its saved copy
    }
    TVMTableItems_V3* list() { return holder.VMTable(); }
    TVMTableHolder_V3 holder;
    pugi::xml_document doc;
};

} // namespace

TEST_F(VMTV3Xml, PointElementAttributeOrder)
{
    pugi::xml_node root = doc.append_child("Root");
    // With all three flags on, the element carries units, user values and saved values. With all
    // off, it shrinks to the ID and the two current values.
    ASSERT_TRUE(holder.AddVMTItemToXMLNode(list()->Items(2), root, true, true, true));
    ASSERT_TRUE(holder.AddVMTItemToXMLNode(list()->Items(2), root, false, false, false));
    // A null point is refused and adds no element, which is why the script below prints two lines
    // and not three.
    EXPECT_FALSE(holder.AddVMTItemToXMLNode(nullptr, root, true, true, true));
    // The attributes are printed in the order the parser met them, so a changed order fails the
    // comparison just as a changed value does.
    const QString out = Python(QStringLiteral(R"(
import sys, xml.etree.ElementTree as ET
for i in ET.fromstring(sys.stdin.read()):
    print(i.tag, ' '.join(k + '=' + v for k, v in i.attrib.items()))
)"), XmlToBytes(doc));
    // The point at index 2 is written as ID=3: point numbers in this form start at 1, while Items
    // counts from 0.
    EXPECT_EQ(out,
              "Item ID=3 InputValue=2.5 InputUnit=m InputUnitCode=45 OutputValue=310 OutputUnit=cum OutputUnitCode=43 "
              "UserInputValue=8.2 UserInputUnit=ft UserInputUnitCode=44 UserOutputValue=300000 UserOutputUnit=liter "
              "UserOutputUnitCode=41 SavedInputValue=2.5 SavedInputUnit=m SavedInputUnitCode=45 SavedOutputValue=300 "
              "SavedOutputUnit=cum SavedOutputUnitCode=43 UserSavedInputValue=8.2 UserSavedInputUnit=ft "
              "UserSavedInputUnitCode=44 UserSavedOutputValue=300000 UserSavedOutputUnit=liter "
              "UserSavedOutputUnitCode=41\n"
              "Item ID=3 InputValue=2.5 OutputValue=310\n");
}

// Reads single point elements into a point that already has values. A refused element must change
// nothing; an accepted one replaces the number, input, unit and code, even where the attribute is
// missing.
TEST_F(VMTV3Xml, PointElementReader)
{
    struct Case {
        const char* xml;
        bool ok;
        int noIndex;
        double input;
        const char* inputUnit;
        int inputCode;
    };
    // An element needs the name Item and a non-empty ID, and a unit code of 300 refuses it as a
    // whole. Unreadable numbers are milder: "x" and "y" read as 0 and the point is still accepted.
    // An ID of -7 becomes -1, and a bare ID="4" resets the input to 0 with an empty unit.
    const Case cases[] = {
        { R"(<Item InputValue="4"/>)", false, 1, 0.5, "m", 45 },
        { R"(<Item ID="" InputValue="4"/>)", false, 1, 0.5, "m", 45 },
        { R"(<Other ID="4"/>)", false, 1, 0.5, "m", 45 },
        { R"(<Item ID="4" InputUnitCode="300"/>)", false, 1, 0.5, "m", 45 },
        { R"(<Item ID="4"/>)", true, 4, 0, "", 0 },
        { R"(<Item ID="-7" InputValue="x" InputUnit="ft" InputUnitCode="y"/>)", true, -1, 0, "ft", 0 },
        { R"(<Item ID="9" InputValue="1,5" InputUnit="ft" InputUnitCode="44"/>)", true, 9, 1.5, "ft", 44 },
    };
    for (const Case& c : cases) {
        // Each case gets a new table and point, so values left by an accepted case cannot hide a
        // failure in the next one.
        TVMTableItems_V3 t;
        t.SetInputAndOutputValueUnit(QStringLiteral("m"), 45, QStringLiteral("cum"), 43);
        TVMTableItem_V3* p = t.AddNewItem(0.5, 1, QString());
        // Starts the point as not valid. A successful read then has to turn the state round, and a
        // refusal has to leave it, so the last check of the loop can tell the two apart.
        p->SetOutputValueValid(false);
        // The last case writes its input as "1,5", which is expected to read as 1.5 under this
        // separator.
        holder.SetDecimalSeparator(QLatin1Char(','));
        pugi::xml_document d;
        EXPECT_EQ(holder.GetVMTItemFromXMLNode(Parse(d, c.xml), p), c.ok) << c.xml;
        EXPECT_EQ(p->NoIndex(), c.noIndex) << c.xml;
        EXPECT_EQ(p->InputValue(), c.input) << c.xml;
        EXPECT_EQ(p->InputUnitStr(), QString::fromLatin1(c.inputUnit)) << c.xml;
        EXPECT_EQ(p->InputUnitCode(), c.inputCode) << c.xml;
        EXPECT_EQ(p->ValueOkValid(), c.ok) << c.xml; // a point read is valid; a refused one stays as it was
    }
}

// The holder's separator is used at the moment of writing, so the same point gives "1,5" and then
// "1.5" in two elements under one root. The first child is the comma form and the last child the
// point form.
TEST_F(VMTV3Xml, DecimalSeparatorOfTheWriter)
{
    pugi::xml_node root = doc.append_child("Root");
    holder.SetDecimalSeparator(QLatin1Char(','));
    holder.AddVMTItemToXMLNode(list()->Items(1), root, false, false, false);
    EXPECT_STREQ(root.first_child().attribute("InputValue").value(), "1,5");
    TVMTableItems_V3 t;
    TVMTableItem_V3* p = t.Add();
    // Read back while the comma is still set, so that writer and reader are compared under the
    // same separator.
    ASSERT_TRUE(holder.GetVMTItemFromXMLNode(root.first_child(), p));
    EXPECT_EQ(p->InputValue(), 1.5);
    holder.SetDecimalSeparator(QLatin1Char('.'));
    holder.AddVMTItemToXMLNode(list()->Items(1), root, false, false, false);
    EXPECT_STREQ(root.last_child().attribute("InputValue").value(), "1.5");
}

TEST_F(VMTV3Xml, TableElementRoundTrip)
{
    // A point marked not valid is left out of the table element. Of points 1, 2 and 3 the XML
    // keeps 1 and 3, and Record_Number counts the two written points, not the three in the table.
    list()->Items(1)->SetValueOkValid(false);
    pugi::xml_node root = doc.append_child("VMTable");
    ASSERT_TRUE(holder.GetValuesInXmlNode(root, true, true, true));
    const QString out = Python(QStringLiteral(R"(
import sys, xml.etree.ElementTree as ET
e = ET.fromstring(sys.stdin.read())
print(list(e.attrib.items()))
print([(i.get('ID'), i.get('InputValue'), i.get('SavedOutputValue'), i.get('UserOutputValue')) for i in e])
)"), XmlToBytes(doc));
    EXPECT_EQ(out, "[('Record_Number', '2'), ('InputUnit', 'm'), ('InputUnitCode', '45'), ('OutputUnit', 'cum'), "
                   "('OutputUnitCode', '43'), ('SavedRecord_Number', '0'), ('SavedInputUnit', 'm'), "
                   "('SavedInputUnitCode', '45'), ('SavedOutputUnit', 'cum'), ('SavedOutputUnitCode', '43'), "
                   "('UserInputUnit', 'ft'), ('UserInputUnitCode', '44'), ('UserOutputUnit', 'liter'), "
                   "('UserOutputUnitCode', '41'), ('UserSavedInputUnit', 'ft'), ('UserSavedInputUnitCode', '44'), "
                   "('UserSavedOutputUnit', 'liter'), ('UserSavedOutputUnitCode', '41')]\n"
                   "[('1', '0.5', '1', '1000'), ('3', '2.5', '300', '300000')]\n");

    TVMTableHolder_V3 back;
    int completed = -1;
    // The completion callback receives the number of points loaded. The start value of -1 shows
    // whether it was called at all.
    back.OnLoadComplete = [&](TObject*, int n) { completed = n; };
    ASSERT_TRUE(back.LoadValuesFromXmlNode(root));
    EXPECT_EQ(completed, 2);
    TVMTableItems_V3* t = back.VMTable();
    ASSERT_EQ(t->Count(), 2);
    // The gap in the numbering survives: the second loaded point sits at index 1 but still has
    // number 3.
    EXPECT_EQ(t->Items(1)->NoIndex(), 3);
    EXPECT_EQ(t->Items(1)->OutputValue(), 310);
    EXPECT_EQ(t->Items(1)->SavedOutputValue(), 300);
    // The changed state follows from the two values in the XML: 310 current against 300 saved.
    EXPECT_TRUE(t->Items(1)->GetValueChangedState());
    EXPECT_EQ(t->Items(1)->UserOutputUnitStr(), "liter");
    EXPECT_EQ(t->OutputValueUnitCode(), 43);
    EXPECT_TRUE(t->Items(0)->ValueOkValid());
}

// With no points the writer returns false before putting any attribute on the node, even though
// other groups were asked for. A separate holder is needed because the fixture's own has three
// points.
TEST_F(VMTV3Xml, EmptyTableWritesNothing)
{
    TVMTableHolder_V3 empty;
    pugi::xml_node root = doc.append_child("VMTable");
    EXPECT_FALSE(empty.GetValuesInXmlNode(root, false, true, true));
    EXPECT_FALSE(root.first_attribute());
}

// The reader must judge the whole element before it touches the table. In the seventh case the
// first Item is good and the second lacks its ID; a reader that filled the table as it went would
// already have lost the old points.
TEST_F(VMTV3Xml, MalformedTableElementLeavesTableUnchanged)
{
    // Each text breaks one rule: a count that differs from the number of items (5 against 4), no
    // count, no output unit, a unit code outside the range (256, then -1 for a user unit), an ID
    // that is no number, an item without ID, a child with another name, and a negative count.
    const char* cases[] = {
        R"(<T Record_Number="5" InputUnit="m" OutputUnit="cum"><Item ID="1"/><Item ID="2"/><Item ID="3"/><Item ID="4"/></T>)",
        R"(<T InputUnit="m" OutputUnit="cum"><Item ID="1"/></T>)",
        R"(<T Record_Number="1" InputUnit="m"><Item ID="1"/></T>)",
        R"(<T Record_Number="1" InputUnit="m" OutputUnit="cum" InputUnitCode="256"><Item ID="1"/></T>)",
        R"(<T Record_Number="1" InputUnit="m" OutputUnit="cum" UserOutputUnitCode="-1"><Item ID="1"/></T>)",
        R"(<T Record_Number="1" InputUnit="m" OutputUnit="cum" ID="x"><Item ID="1"/></T>)",
        R"(<T Record_Number="2" InputUnit="m" OutputUnit="cum"><Item ID="1"/><Item/></T>)",
        R"(<T Record_Number="2" InputUnit="m" OutputUnit="cum"><Item ID="1"/><Point ID="2"/></T>)",
        R"(<T Record_Number="-1" InputUnit="m" OutputUnit="cum"/>)",
    };
    for (const char* text : cases) {
        pugi::xml_document d;
        bool started = false;
        // Set again in each turn because it captures that turn's flag by reference. The flag
        // staying false shows that the refusal comes before the load is announced.
        holder.OnLoadStart = [&](TObject*) { started = true; };
        EXPECT_FALSE(holder.LoadValuesFromXmlNode(Parse(d, text))) << text;
        EXPECT_FALSE(started) << text;
        // This check stops the test on a wrong count, since the next line needs a point at index
        // 2.
        ASSERT_EQ(list()->Count(), 3) << text;
        EXPECT_EQ(list()->Items(2)->OutputValue(), 310) << text;
        EXPECT_EQ(list()->InputValueUnitStr(), "m") << text;
    }
}

// SavedRecord_Number wins over ID when both are present, so 6 is taken and not 4. The holder is
// reused between cases, so the final 0 also shows that a missing attribute resets the size instead
// of keeping the previous 6.
TEST_F(VMTV3Xml, SavedTableSizeFromEitherAttribute)
{
    struct Case {
        const char* xml;
        int saved;
    };
    const Case cases[] = {
        { R"(<T Record_Number="1" InputUnit="m" OutputUnit="cum" ID="4"><Item ID="1"/></T>)", 4 },
        { R"(<T Record_Number="1" InputUnit="m" OutputUnit="cum" ID="4" SavedRecord_Number="6"><Item ID="1"/></T>)", 6 },
        { R"(<T Record_Number="1" InputUnit="m" OutputUnit="cum"><Item ID="1"/></T>)", 0 },
    };
    for (const Case& c : cases) {
        pugi::xml_document d;
        ASSERT_TRUE(holder.LoadValuesFromXmlNode(Parse(d, c.xml))) << c.xml;
        EXPECT_EQ(list()->SavedTableSize(), c.saved) << c.xml;
    }
}

// ---------------------------------------------------------------- older file form

TEST_F(VMTV3Xml, OldFileFormRoundTrip)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Neither folder level exists yet, so a successful save shows that the writer creates the
    // path.
    const QString folder = dir.filePath(QStringLiteral("sub/dir"));
    EXPECT_EQ(holder.SaveVMTToFileOld(QStringLiteral("t.xml"), folder, 0xA1, QStringLiteral("P350"), false), 3);
    const QString file = folder + QStringLiteral("/t.xml");
    // The same call again returns 0, because with false as the last argument an existing file is
    // not replaced. The first call returned the number of points written.
    EXPECT_EQ(holder.SaveVMTToFileOld(QStringLiteral("t.xml"), folder, 0xA1, QStringLiteral("P350"), false), 0);
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString out = Python(QStringLiteral(R"(
import sys, xml.etree.ElementTree as ET
r = ET.parse(sys.argv[1]).getroot()
h = r.find('Header')
print(r.tag, [c.tag for c in r], [c.tag for c in h])
print(h.findtext('Version'), h.findtext('ModuleVersion'), h.findtext('Record_Number'), h.find('LocalSettings').get('DecimalSeparator'))
d = h.find('DeviceDatas')
print([c.tag for c in d], d.find('FactoryInfo').attrib, d.find('TypeInfo').attrib)
for i in r.find('VMT_Data'): print(list(i.attrib.items()))
)"), {}, { file });
    // In this form the IDs start at 0, decimals use a comma that the header also names, and points
    // carry unit codes without texts. The output is the current 310; saved and user values are
    // absent. The type 0xA1 appears as decimal 161.
    EXPECT_EQ(out, QStringLiteral("VMT_Settings_File ['Header', 'VMT_Data'] ['Version', 'ModuleVersion', 'LocalSettings', "
                                  "'DeviceDatas', 'Record_Number']\n"
                                  "DTM Tarvo2.1.2.42 szerint 3.1.0 3 ,\n"
                                  "['FactoryInfo', 'TypeInfo', 'SerialNumber', 'Tag', 'Descriptor', 'Messages', 'Date'] "
                                  "{'FactoryID': '%1', 'FactoryName': 'ZORVANE'} {'TypeID': '161', 'TypeName': 'P350'}\n"
                                  "[('ID', '0'), ('InputValue', '0,5'), ('InputUnitCode', '45'), ('OutputValue', '1'), "
                                  "('OutputUnitCode', '43')]\n"
                                  "[('ID', '1'), ('InputValue', '1,5'), ('InputUnitCode', '45'), ('OutputValue', '20'), "
                                  "('OutputUnitCode', '43')]\n"
                                  "[('ID', '2'), ('InputValue', '2,5'), ('InputUnitCode', '45'), ('OutputValue', '310'), "
                                  "('OutputUnitCode', '43')]\n")
                       .arg(hartcodes::kMakerManufacturerCode));

    TVMTableHolder_V3 back;
    EXPECT_EQ(back.LoadVMTFromFileOld(file), 3);
    TVMTableItems_V3* t = back.VMTable();
    ASSERT_EQ(t->Count(), 3);
    EXPECT_EQ(t->Items(0)->InputValue(), 0.5);
    EXPECT_EQ(t->Items(2)->OutputValue(), 310);
    // The ID is taken over as read, so the middle point now has number 1, although it was number 2
    // in the table that was saved.
    EXPECT_EQ(t->Items(1)->NoIndex(), 1);
    EXPECT_EQ(t->InputValueUnitCode(), 45);
    EXPECT_EQ(t->InputValueUnitStr(), HARTUnitTextByCode(45)); // the writer leaves texts out
    EXPECT_EQ(t->SavedTableSize(), 0);
}

TEST_F(VMTV3Xml, OldFormToStreamReplacesItsContent)
{
    QBuffer buffer;
    buffer.open(QIODevice::ReadWrite);
    // Filler that would break the document if the writer appended to it or left a tail of it
    // behind: the parse below succeeds only if the old bytes are gone.
    buffer.write(QByteArray(5000, 'x'));
    EXPECT_EQ(holder.SaveVMTToStreamOld(&buffer, 1, QStringLiteral("T")), 3);
    pugi::xml_document d;
    ASSERT_TRUE(ParseXml(d, buffer.data()));
    EXPECT_EQ(holder.LoadValuesFromXmlNodeOld(d.child("VMT_Settings_File")), 3);
    EXPECT_EQ(holder.SaveVMTToStreamOld(nullptr, 1, QString()), 0);
}

// A positive result is the number of points loaded; the other results name the reason for refusal.
// After a refusal the fixture's three points and their unit "m" must still be there.
TEST_F(VMTV3Xml, OldReaderResults)
{
    struct Case {
        const char* xml;
        int result;
        const char* inputUnit;
    };
    // The refusals go from the outside in: no header, a count that is missing or no number, fewer
    // items than the count says, a child that is no Item, and unit code 999. In the accepted case
    // the first item's "feet" becomes the table's unit, and the text on the second item has no
    // effect.
    const Case cases[] = {
        { R"(<VMT_Settings_File/>)", vmtold::NoHeader, "m" },
        { R"(<VMT_Settings_File><Header/></VMT_Settings_File>)", vmtold::BadRecordNumber, "m" },
        { R"(<VMT_Settings_File><Header><Record_Number>x</Record_Number></Header></VMT_Settings_File>)",
          vmtold::BadRecordNumber, "m" },
        { R"(<VMT_Settings_File><Header><Record_Number>2</Record_Number></Header><VMT_Data>
              <Item ID="0" InputValue="1" InputUnitCode="44" OutputValue="2" OutputUnitCode="41"/></VMT_Data></VMT_Settings_File>)",
          vmtold::Refused, "m" },
        { R"(<VMT_Settings_File><Header><Record_Number>2</Record_Number></Header><VMT_Data>
              <Item ID="0" InputValue="1" InputUnitCode="44"/><Bad/></VMT_Data></VMT_Settings_File>)",
          vmtold::Refused, "m" },
        { R"(<VMT_Settings_File><Header><Record_Number>1</Record_Number></Header><VMT_Data>
              <Item ID="0" InputValue="1" InputUnitCode="999"/></VMT_Data></VMT_Settings_File>)",
          vmtold::Refused, "m" },
        // The newer writers' form: texts on the first item.
        { R"(<VMT_Settings_File><Header><Record_Number>2</Record_Number></Header><VMT_Data>
              <Item ID="0" InputValue="1" InputUnit="feet" InputUnitCode="44" OutputValue="2" OutputUnit="l" OutputUnitCode="41"/>
              <Item ID="1" InputValue="3,5" OutputValue="4" InputUnit="ignored"/></VMT_Data></VMT_Settings_File>)",
          2, "feet" },
    };
    for (const Case& c : cases) {
        // An accepted case replaces the table, so it is rebuilt for each turn. Without the Clear,
        // SetUp would add its three points to those already there.
        list()->Clear();
        SetUp();
        pugi::xml_document d;
        EXPECT_EQ(holder.LoadValuesFromXmlNodeOld(Parse(d, c.xml)), c.result) << c.xml;
        EXPECT_EQ(list()->InputValueUnitStr(), QString::fromLatin1(c.inputUnit)) << c.xml;
        // Tells count from refusal by sign, which relies on the refusal codes not being above
        // zero.
        EXPECT_EQ(list()->Count(), c.result > 0 ? c.result : 3) << c.xml;
    }
    EXPECT_EQ(holder.LoadVMTFromFileOld(QStringLiteral("/nonexistent/file.xml")), 0);
}
