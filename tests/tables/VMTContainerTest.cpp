/*
 * Tests a table of input and output values: when it counts as usable, how its size is limited,
 * which notices it sends, and how it travels through XML. TableCheckIsOk judges the points,
 * reports an error code and can be overruled by a handler. The XML tests share a fixture with
 * three valid points and an invalid one between them, so writing has to skip a point, and a failed
 * load has to leave all four in place.
 */
#include "tables/VMTContainer.h"

#include "common/PythonRunner.h"
#include "core/XmlHelpers.h"

#include <gtest/gtest.h>

namespace {

struct Pt {
    float in;
    float out;
};

// ASSERT_NE needs a function that returns void. On a failure it leaves Fill only; the calling test
// goes on with the points added so far.
void Fill(TVMTHolder& t, std::initializer_list<Pt> pts)
{
    for (const Pt& p : pts)
        ASSERT_NE(t.AddNewItem(p.in, p.out, QString()), nullptr);
}

} // namespace

TEST(VMTHolder, TableCheck)
{
    struct Case {
        std::initializer_list<Pt> pts;
        bool ok;
        TTableCheckError error;
        // Index of the point that must end up selected as the culprit; -1 means none may be.
        int wrongIndex;
    };
    // Both columns must rise strictly: the repeated input 10 fails just like the output that falls
    // from 100 to 90, and the later point of the pair is marked. A single point never passes. For
    // { 3, 5 } the result is false although the code is tce_NoError, so callers have to go by the
    // return value.
    const Case cases[] = {
        { { { 0, 0 }, { 10, 100 }, { 20, 200 } }, true, tce_NoError, -1 },
        { { { 0, 0 }, { 10, 100 }, { 10, 150 } }, false, tce_TableInputFieldsNotMonotonIncrescen, 2 },
        { { { 0, 0 }, { 10, 100 }, { 20, 90 } }, false, tce_TableOutputFieldsNotMonotonIncrescen, 2 },
        { { { -10, 0 }, { 0, 50 } }, false, tce_TableItemsIsAllZero, 0 },
        { { { 0, 5 } }, false, tce_TableItemsIsAllZero, 0 },
        { { { 3, 5 } }, false, tce_NoError, 0 },
        { {}, false, tce_TableIsEmpty, -1 },
    };
    for (const Case& c : cases) {
        TVMTHolder t;
        Fill(t, c.pts);
        // Preset to a code that no row expects, so the call must really write one, even when it is
        // tce_NoError.
        TTableCheckError e = tce_TableIsWrongErrorNotDefined;
        EXPECT_EQ(t.TableCheckIsOk(e, true), c.ok);
        EXPECT_EQ(e, c.error);
        // Looks at every point, because a selection on a second point would be as wrong as a
        // missing one.
        for (int i = 0; i < t.Count(); ++i)
            EXPECT_EQ(t.Items(i)->Selected(), i == c.wrongIndex) << "point " << i;
    }
}

TEST(VMTHolder, CheckRemovesInvalidPointsAndHandlerHasLastWord)
{
    TVMTHolder t;
    Fill(t, { { 1, 10 }, { 2, 20 } });
    t.Add(); // an empty, invalid point
    bool handlerSaw = false;
    // The handler runs after the built-in check and gets its results by reference. It sees a
    // passed table here, and what it writes is what the caller receives.
    t.OnTableCheckIsOk = [&](TObject*, bool& ok, TTableCheckError& e, TVMTItem*&) {
        handlerSaw = ok && e == tce_NoError;
        ok = false;
        e = tce_TableIsWrongErrorNotDefined;
    };
    TTableCheckError e = tce_NoError;
    EXPECT_FALSE(t.TableCheckIsOk(e, false));
    EXPECT_TRUE(handlerSaw);
    EXPECT_EQ(e, tce_TableIsWrongErrorNotDefined);
    // The invalid point is gone for good, even though the handler turned the result into a
    // failure.
    EXPECT_EQ(t.Count(), 2);
}

TEST(VMTHolder, SizeLimits)
{
    TVMTHolder t;
    // A maximum of 0 means no points at all, whereas -1 below lifts the limit, as the growth to 8
    // shows.
    t.SetTableMaxSize(0);
    EXPECT_EQ(t.Add(), nullptr);
    t.SetTableMaxSize(-1);
    t.SetTableSize(8);
    EXPECT_EQ(t.Count(), 8);
    // Lowering the maximum below the current count shortens the table at once, from 8 points to 5.
    t.SetTableMaxSize(5);
    EXPECT_EQ(t.Count(), 5);
    t.SetTableSize(6);
    EXPECT_EQ(t.Count(), 5);
}

TEST(VMTHolder, UnitTextsFollowCodes)
{
    EXPECT_EQ(VMTUnitTextByUnitCode(45), "m");
    EXPECT_EQ(VMTUnitTextByUnitCode(244), "dB");
    EXPECT_EQ(VMTUnitTextByUnitCode(245), "");
    EXPECT_EQ(VMTUnitTextByUnitCode(1), "");
    TVMTHolder t;
    // From here on a unit text is set through its code: 244 yields "dB", and a text written
    // directly has no effect.
    t.SetAutoUnitDimByUnitCode(true);
    TVMTItem* p = t.AddNewItem(1, 2, QString());
    p->SetInputDimCode(244);
    p->SetOutputDimCode(245);
    EXPECT_EQ(p->InputDimStr(), "dB");
    EXPECT_EQ(p->OutputDimStr(), "");
    p->SetInputDimStr(QStringLiteral("x")); // ignored while texts follow codes
    EXPECT_EQ(p->InputDimStr(), "dB");
}

TEST(VMTHolder, NoticesAndColumnUnits)
{
    TVMTHolder t;
    TVMTHolderEventsLink link;
    t.RegisterLink(&link);
    int changed = 0;
    int itemChanged = 0;
    link.OnChanged = [&](TObject*) { ++changed; };
    link.OnItemChanged = [&](TObject*, int, TVMTItem*) { ++itemChanged; };
    t.SetInputAndOutputDimUnit(QStringLiteral("m"), 45, QStringLiteral("cum"), 43);
    // The two adds are bracketed so that listeners get one OnChanged and no notices for single
    // points. The link was registered before the column units were set, so the expected total of 1
    // covers that call too.
    t.BeginUpdate();
    Fill(t, { { 1, 10 }, { 2, 20 } });
    t.EndUpdate();
    EXPECT_EQ(changed, 1);
    EXPECT_EQ(itemChanged, 0);
    EXPECT_EQ(t.Items(1)->InputDimStr(), "m");
    // Outside the bracket a change to one point is reported by itself. The code of the output
    // column follows the point, from 43 to 41.
    t.Items(0)->SetOutputDimUnit(QStringLiteral("liter"), 41);
    EXPECT_EQ(itemChanged, 1);
    EXPECT_EQ(t.OutputDimCode(), 41);
}

class VMTHolderXml : public ::testing::Test {
protected:
    void SetUp() override
    {
        t.SetInputAndOutputDimUnit(QStringLiteral("m"), 45, QStringLiteral("cum"), 43);
        Fill(t, { { 0.5f, 1 }, { 1.5f, 20 }, { 2.5f, 300 } });
        // Goes between 0.5 and 1.5 as an invalid point. The table then has four points, three of
        // them valid, and the output 300 sits at index 3.
        t.InsertNewItem(1, 9, 9, QString())->SetValueOkValid(false);
        root = doc.append_child("VMT");
    }
    TVMTHolder t;
    pugi::xml_document doc;
    // A pugixml node is a mere handle into its document, so doc has to exist as long as root is
    // used.
    pugi::xml_node root;
};

TEST_F(VMTHolderXml, WritesValidPointsAndReadsThemBack)
{
    // The comma is the decimal separator: 0.5 is written as "0,5", and loading must be given the
    // same character.
    ASSERT_TRUE(t.GetValuesInXmlNode(root, QLatin1Char(',')));
    // A foreign XML parser reads the result. The expected IDs run from 1 to 3 without a gap, so
    // they number the written points and not the places in the table.
    const auto r = testsupport::RunPython(QStringLiteral(R"(
import sys, xml.etree.ElementTree as ET
e = ET.fromstring(sys.stdin.read())
print(e.get('Record_Number'), e.get('InputUnit'), e.get('InputUnitCode'), e.get('OutputUnit'), e.get('OutputUnitCode'))
for i in e: print(i.tag, i.get('ID'), i.get('InputValue'), i.get('OutputValue'), sorted(i.keys()))
)"), {}, XmlToBytes(doc));
    ASSERT_EQ(r.exitCode, 0) << r.err.constData();
    EXPECT_EQ(QString::fromUtf8(r.out),
              "3 m 45 cum 43\n"
              "Item 1 0,5 1 ['ID', 'InputValue', 'OutputValue']\n"
              "Item 2 1,5 20 ['ID', 'InputValue', 'OutputValue']\n"
              "Item 3 2,5 300 ['ID', 'InputValue', 'OutputValue']\n");

    TVMTHolder back;
    // Loading replaces the content: with this point kept, the count would be 4 and not 3.
    back.Add();
    ASSERT_TRUE(back.LoadValuesFromXmlNode(root, QLatin1Char(',')));
    ASSERT_EQ(back.Count(), 3);
    // NoIndex counts from 1, so the point at index 2 has 3.
    EXPECT_EQ(back.Items(2)->NoIndex(), 3);
    EXPECT_FLOAT_EQ(back.Items(1)->InputValue(), 1.5f);
    EXPECT_EQ(back.Items(0)->OutputDimStr(), "cum");
    EXPECT_EQ(back.Items(2)->InputDimCode(), 45);
}

TEST_F(VMTHolderXml, EmptyOrInvalidTableWritesNothing)
{
    TVMTHolder empty;
    // The only point is invalid, so there is nothing to write; the call returns false and leaves
    // the element without a count.
    empty.Add();
    EXPECT_FALSE(empty.GetValuesInXmlNode(root));
    EXPECT_FALSE(root.attribute("Record_Number"));
}

TEST_F(VMTHolderXml, MalformedElementLeavesTableUnchanged)
{
    // In order: no count, a count that is no number, no input unit, unit code 300, fewer items
    // than announced, a foreign element in place of the second item, a value that is no number,
    // and 1e300, which fits a double but not a float.
    const char* cases[] = {
        R"(<T InputUnit="m" OutputUnit="cum"><Item ID="1" InputValue="1" OutputValue="2"/></T>)",
        R"(<T Record_Number="x" InputUnit="m" OutputUnit="cum"/>)",
        R"(<T Record_Number="1" OutputUnit="cum"><Item ID="1" InputValue="1" OutputValue="2"/></T>)",
        R"(<T Record_Number="1" InputUnit="m" OutputUnit="cum" InputUnitCode="300"><Item ID="1" InputValue="1" OutputValue="2"/></T>)",
        R"(<T Record_Number="2" InputUnit="m" OutputUnit="cum"><Item ID="1" InputValue="1" OutputValue="2"/></T>)",
        R"(<T Record_Number="2" InputUnit="m" OutputUnit="cum"><Item ID="1" InputValue="1" OutputValue="2"/><Other/></T>)",
        R"(<T Record_Number="1" InputUnit="m" OutputUnit="cum"><Item ID="1" InputValue="abc" OutputValue="2"/></T>)",
        R"(<T Record_Number="1" InputUnit="m" OutputUnit="cum"><Item ID="1" InputValue="1e300" OutputValue="2"/></T>)",
    };
    for (const char* text : cases) {
        pugi::xml_document in;
        // The texts are well-formed XML, so the refusals below come from the table's own rules and
        // not from the parser.
        ASSERT_TRUE(ParseXml(in, QByteArray(text)));
        EXPECT_FALSE(t.LoadValuesFromXmlNode(in.first_child())) << text;
        ASSERT_EQ(t.Count(), 4) << text;
        EXPECT_FLOAT_EQ(t.Items(3)->OutputValue(), 300) << text;
    }
}

TEST_F(VMTHolderXml, FullTableRefusesTheWholeLoad)
{
    ASSERT_TRUE(t.GetValuesInXmlNode(root));
    TVMTHolder small;
    // Three points do not fit into two places. The load must neither take the first two nor drop
    // the point that was there before.
    small.SetTableMaxSize(2);
    small.AddNewItem(7, 70, QString());
    EXPECT_FALSE(small.LoadValuesFromXmlNode(root));
    ASSERT_EQ(small.Count(), 1);
    EXPECT_FLOAT_EQ(small.Items(0)->InputValue(), 7);
}
