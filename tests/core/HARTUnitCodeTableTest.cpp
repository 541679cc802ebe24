/*
 * Checks how unit codes turn into texts and classes, and how a device's own unit list is edited,
 * saved and reloaded. The fixture tests pair a lookup component with a default device table, which
 * takes part only after a test attaches it by pointer. The item list test works on the list
 * directly. The document tests move XML between device tables or load XML assembled by two helper
 * functions, then compare the returned count, the count passed to the callback and what the table
 * holds afterwards.
 */
#include "core/HARTUnitCodeTable.h"
#include "devices/ZorUnitCodeTable.h"
#include "core/HARTDeviceCodes.h"

#include <QBuffer>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <set>

namespace {

// In text, "keep" and "ms-keep" are markers: the caller's string must come back unchanged. Other
// values are the exact text expected, whatever the lookup returns.
struct TextCase {
    uint16_t code;
    bool withTable;
    bool expected;
    const char* text;
};

class UnitTableTest : public ::testing::Test {
protected:
    THARTUnitCodeTableComp table;
    // Declared after table, so it is destroyed first, while table may still point to it. That
    // relies on the component dropping a destroyed table, which
    // DestroyedManufacturerTableIsDropped checks.
    TZorDefHMSUnitCodeTableOneDevice defTable;
};

TEST_F(UnitTableTest, ConstantTableHas142DistinctCodes)
{
    const auto rows = HARTUnitCodeTableRows();
    ASSERT_EQ(rows.size(), 142u);
    // The set swallows repeats, so a code listed twice would leave fewer than 142 entries.
    std::set<uint16_t> codes;
    for (const auto& r : rows)
        codes.insert(r.UnitCode);
    EXPECT_EQ(codes.size(), 142u);
}

TEST_F(UnitTableTest, TextLookupWithAndWithoutManufacturerTable)
{
    // A false result does not promise an untouched string. Without a device table 242 returns
    // false but still sets "ms", while 246 returns false and leaves "keep".
    const TextCase cases[] = {
        {240, true, true, "liter/day"}, {241, true, true, "kg/m3"},  {241, false, false, ""},
        {242, false, false, "ms"},      {246, true, true, "ft/s2"},  {246, false, false, "keep"},
        {249, true, false, "ms-keep"},  {252, false, true, "Unknown"}, {253, true, true, "Special"},
        {250, true, true, ""},          {251, false, true, ""},      {1, false, true, ""},
        {200, true, false, "keep"},     {6, true, true, "psi"},      {143, false, true, "\xC2\xB0"},
    };
    for (const auto& c : cases) {
        // Set for each row, null included, because the component is shared and would otherwise
        // still hold the table of the row before.
        table.SetManufacturerSpecificUnitCodeTable(c.withTable ? &defTable : nullptr);
        const QString start = QStringLiteral("keep");
        QString text = start;
        EXPECT_EQ(table.GetUnitStrByUnitCode(c.code, text), c.expected) << c.code;
        // The text for 143 is the two UTF-8 bytes C2 B0, which must decode to one character.
        const QString want = QString::fromUtf8(c.text);
        if (want == QLatin1String("ms-keep") || want == QLatin1String("keep"))
            EXPECT_EQ(text, start) << c.code;
        else
            EXPECT_EQ(text, want) << c.code;
    }
    EXPECT_EQ(HARTUnitTextByCode(6), QStringLiteral("psi"));
    EXPECT_EQ(HARTUnitTextByCode(252), QStringLiteral("Unknown"));
    EXPECT_EQ(HARTUnitTextByCode(200), QString());
}

TEST_F(UnitTableTest, ClassLookup)
{
    // These first lookups need the component with no table attached: 246 is unknown here and
    // becomes manufacturer specific below, while 240 has that class even without a table.
    EXPECT_EQ(table.GetUnitClassTypeByUnitCodeATEnumerationType(246), hvucType_Unknow);
    EXPECT_EQ(table.GetUnitClassTypeByUnitCodeATEnumerationType(240), hvucType_ManufacturerSpecific);
    EXPECT_EQ(table.GetUnitClassTypeByUnitCode(45), static_cast<int>(hvucType_Length));
    EXPECT_EQ(HARTUnitClassByCode(163), hvucType_Resistance);
    for (uint16_t code : {250, 251, 252, 253})
        EXPECT_EQ(table.GetUnitClassTypeByUnitCodeATEnumerationType(code), hvucType_Unknow);
    table.SetManufacturerSpecificUnitCodeTable(&defTable);
    EXPECT_EQ(table.GetUnitClassTypeByUnitCodeATEnumerationType(246), hvucType_ManufacturerSpecific);
    // An attached table classifies only codes it holds; its seven units end at 246.
    EXPECT_EQ(table.GetUnitClassTypeByUnitCodeATEnumerationType(247), hvucType_Unknow);
}

TEST_F(UnitTableTest, FourArgumentFormNeedsMatchingIdentifiers)
{
    table.SetManufacturerSpecificUnitCodeTable(&defTable);
    QString text;
    // The default table has device type 0, so 0 matches here and 7 below does not, although unit
    // code and manufacturer stay the same.
    EXPECT_TRUE(table.GetUnitStrByUnitCode(246, hartcodes::kMakerManufacturerCode, 0, text));
    EXPECT_EQ(text, QStringLiteral("ft/s2"));
    // Without this, "ft/s2" from the first call would hide whether the failed call left the text
    // empty.
    text.clear();
    EXPECT_FALSE(table.GetUnitStrByUnitCode(246, hartcodes::kMakerManufacturerCode, 7, text));
    EXPECT_TRUE(text.isEmpty());
}

TEST_F(UnitTableTest, DestroyedManufacturerTableIsDropped)
{
    // Allocated on the heap so that it can die before the component that points to it.
    auto* t = new TZorDefHMSUnitCodeTableOneDevice;
    table.SetManufacturerSpecificUnitCodeTable(t);
    delete t;
    EXPECT_EQ(table.ManufacturerSpecificUnitCodeTable(), nullptr);
    QString text;
    EXPECT_FALSE(table.GetUnitStrByUnitCode(246, text));
}

TEST_F(UnitTableTest, PickLists)
{
    table.SetManufacturerSpecificUnitCodeTable(&defTable);
    QStringList list;
    ASSERT_TRUE(table.GetAndFillUnitCodeListTo(&list));
    ASSERT_EQ(list.size(), 142 + 7);
    // The constant units come first and the device's seven follow, so the last entry is 246.
    EXPECT_EQ(list.mid(0, 3), QStringList({"=1", "=2", "ftH2O=3"}));
    EXPECT_EQ(list.last(), QStringLiteral("ft/s2=246"));
    // The same list is passed again and must be refilled, not appended to: it goes from 149
    // entries to 142, without the device units although their table is still attached.
    EXPECT_TRUE(table.GetAndFillUnitCodeListTo(&list, false, QLatin1Char('='), false, true));
    EXPECT_EQ(list.size(), 142);
    EXPECT_EQ(list.at(5), QStringLiteral("psi(Code: 6)"));
    EXPECT_FALSE(table.GetAndFillUnitCodeListTo(nullptr));
}

// AddNew reports a refusal by returning null, for a duplicate as well as for a full list.
TEST(MSpecUnitListTest, AddingObeysDuplicatesAndMaximum)
{
    THMSUnitCodeTItems items(nullptr);
    int changes = 0;
    items.OnChanged = [&](TObject*) { ++changes; };
    ASSERT_NE(items.AddNew(240, "a", "", ""), nullptr);
    EXPECT_EQ(items.AddNew(240, "b", "", ""), nullptr);
    items.SetDuplicates(dupAccept);
    EXPECT_NE(items.AddNew(240, "b", "", ""), nullptr);
    items.SetDuplicates(dupError);
    EXPECT_EQ(items.AddNew(240, "c", "", ""), nullptr);
    // Two units with code 240 are already in, so the eight codes 241 to 248 bring the list to its
    // maximum of 10.
    for (uint16_t code = 241; code < 249; ++code)
        EXPECT_NE(items.AddNew(code, "x", "", ""), nullptr);
    EXPECT_EQ(items.Count(), 10);
    EXPECT_EQ(items.AddNew(249, "u", "", ""), nullptr) << "eleventh unit";
    // The search for a free code ignores the maximum: 249 is offered although the list is full.
    EXPECT_EQ(items.GetNextFreeUnitCode(), 249);
    // A maximum of 0 means no limit. Once 249 is added, 240 to 249 are all taken and the next free
    // code is reported as 0.
    items.SetMaxItemsNum(0);
    EXPECT_NE(items.AddNew(249, "u", "", ""), nullptr);
    EXPECT_EQ(items.GetNextFreeUnitCode(), 0);
    EXPECT_GT(changes, 0);
    THMSUnitCodeTItem* unit = items.FindItemByUnitCode(249);
    ASSERT_NE(unit, nullptr);
    // An unacceptable code is ignored, and the unit keeps 249.
    unit->SetUnitCode(300);
    EXPECT_EQ(unit->UnitCode(), 249);
    EXPECT_EQ(unit->DisplayName(), QStringLiteral("UCItem_249"));
}

// Takes the whole Record_Number attribute, not just its value, so that a case can leave it out.
// Type 177 and caption "Doc" differ from the default table's, which shows whether a document was
// applied.
QByteArray DocWithItems(const QString& recordAttr, const QString& items)
{
    return QStringLiteral(
               "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
               "<Manufacturer_Specific_Unit_CODE_Table_Data_Block><Header><ModuleVersion>1.0.0</ModuleVersion>"
               "<Creation Date=\"2024.01.02\" Time=\"3:04:05\"/></Header><UnitCodeTableData>"
               "<DevManufactoryID>97</DevManufactoryID><DevTypeID>177</DevTypeID><Caption>Doc</Caption>"
               "<TItems MaxItemsNum=\"10\" Duplicates=\"0\" %1>%2</TItems></UnitCodeTableData>"
               "</Manufacturer_Specific_Unit_CODE_Table_Data_Block>")
        .arg(recordAttr, items)
        .toUtf8();
}

// The first argument fills both %1 places, so Items(2) gives u0 with code 240 and u1 with 241.
// Joining two Items(1) results repeats both ID and code.
QString Items(int n, int firstCode = 240)
{
    QString s;
    for (int i = 0; i < n; ++i)
        s += QStringLiteral("<Item ID=\"%1\" UnitCode=\"%2\" UnitCodeStr=\"u%1\" UnitLongName=\"\" "
                            "UnitDescriptor=\"\" UnitClassType=\"19\"/>")
                 .arg(i)
                 .arg(firstCode + i);
    return s;
}

TEST(MSpecDocumentTest, RoundTripKeepsEverything)
{
    TZorDefHMSUnitCodeTableOneDevice src;
    src.LoadProgrammingWindowTable(hartcodes::kDevTypeP350);
    // Starts at -1, a value no save reports, so a callback that did not fire shows up.
    int saveComplete = -1;
    src.OnSaveComplete = [&](TObject*, int n) { saveComplete = n; };
    const QByteArray data = src.UnitCodeTableData();
    EXPECT_EQ(saveComplete, 1);
    EXPECT_TRUE(data.contains("<Manufacturer_Specific_Unit_CODE_Table_Data_Block>"));
    EXPECT_TRUE(data.contains("Record_Number=\"8\""));

    THMSUnitCodeTableOneDevice dst;
    // Loading returns the number of units read. It is asserted because the loop below fetches
    // items 0 to 7.
    ASSERT_EQ(dst.SetUnitCodeTableData(data), 8);
    const THMSUnitCodeTableItem* t = dst.UnitCodeTable();
    EXPECT_EQ(t->DevManufactoryID(), hartcodes::kMakerManufacturerCode);
    EXPECT_EQ(t->DevTypeID(), hartcodes::kDevTypeP350);
    EXPECT_EQ(t->Caption(), QStringLiteral("P350 family specific units"));
    for (int i = 0; i < 8; ++i) {
        const THMSUnitCodeTItem* a = src.UnitCodeTable()->TableItems()->GetItem(i);
        const THMSUnitCodeTItem* b = t->TableItems()->GetItem(i);
        EXPECT_EQ(a->UnitCode(), b->UnitCode());
        EXPECT_EQ(a->UnitStr(), b->UnitStr());
        EXPECT_EQ(a->LongName(), b->LongName());
    }
}

TEST(MSpecDocumentTest, FileSaveRespectsOverwriteFlag)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("units.xml"));
    TZorDefHMSUnitCodeTableOneDevice t;
    EXPECT_EQ(t.SaveToFile(QString(), true), 0);
    EXPECT_EQ(t.SaveToFile(path, false), 1);
    // The file exists by now, so a save without the overwrite flag returns 0.
    EXPECT_EQ(t.SaveToFile(path, false), 0);
    EXPECT_EQ(t.SaveToFile(path, true), 1);
    THMSUnitCodeTableOneDevice back;
    EXPECT_EQ(back.LoadFromFile(path), 7);
    EXPECT_EQ(back.LoadFromFile(dir.filePath(QStringLiteral("missing.xml"))), 0);
    // The failed load of the missing file must leave the seven units loaded before it.
    EXPECT_EQ(back.UnitCodeTable()->TableItems()->Count(), 7);
}

struct BadDocCase {
    const char* name;
    QByteArray doc;
};

TEST(MSpecDocumentTest, MalformedDocumentsLeaveTheTable)
{
    // A count of 0 does not excuse bad children: the items are checked even when none is
    // announced.
    const BadDocCase cases[] = {
        {"count says 8, holds 7", DocWithItems("Record_Number=\"8\"", Items(7))},
        {"no Record_Number", DocWithItems("", Items(2))},
        {"Record_Number not a number", DocWithItems("Record_Number=\"x\"", Items(2))},
        {"duplicate code", DocWithItems("Record_Number=\"2\"", Items(1) + Items(1))},
        {"item without ID", DocWithItems("Record_Number=\"1\"", "<Item UnitCode=\"240\"/>")},
        {"foreign child", DocWithItems("Record_Number=\"1\"", "<Unit ID=\"0\" UnitCode=\"240\"/>")},
        {"count 0, item without ID", DocWithItems("Record_Number=\"0\"", "<Item UnitCode=\"240\"/>")},
        {"count 0, foreign child", DocWithItems("Record_Number=\"0\"", "<Unit ID=\"0\" UnitCode=\"240\"/>")},
        {"count 1, second item a repeat", DocWithItems("Record_Number=\"1\"", Items(1) + Items(1))},
        {"truncated", DocWithItems("Record_Number=\"2\"", Items(2)).left(200)},
        {"wrong root", QByteArray("<Other><Header/></Other>")},
        {"not xml", QByteArray("\x01\x02garbage")},
        {"empty", QByteArray()},
    };
    for (const auto& c : cases) {
        TZorDefHMSUnitCodeTableOneDevice t;
        int complete = -1;
        t.OnLoadComplete = [&](TObject*, int n) { complete = n; };
        EXPECT_EQ(t.SetUnitCodeTableData(c.doc), 0) << c.name;
        // The callback fires for a failed load too, with 0.
        EXPECT_EQ(complete, 0) << c.name;
        // Seven units and type 0 are the default contents, so nothing from the refused document,
        // not even its type 177, was taken over.
        EXPECT_EQ(t.UnitCodeTable()->TableItems()->Count(), 7) << c.name;
        EXPECT_EQ(t.UnitCodeTable()->DevTypeID(), 0) << c.name;
    }
}

TEST(MSpecDocumentTest, EmptyDocumentReplacesByEmptyTable)
{
    TZorDefHMSUnitCodeTableOneDevice t;
    // A valid empty document also returns 0, as a refused one does. Only the table's contents tell
    // them apart: here the units are gone and type and caption come from the document.
    EXPECT_EQ(t.SetUnitCodeTableData(DocWithItems("Record_Number=\"0\"", QString())), 0);
    EXPECT_EQ(t.UnitCodeTable()->TableItems()->Count(), 0);
    EXPECT_EQ(t.UnitCodeTable()->DevTypeID(), 177);
    EXPECT_EQ(t.UnitCodeTable()->Caption(), QStringLiteral("Doc"));
}

} // namespace
