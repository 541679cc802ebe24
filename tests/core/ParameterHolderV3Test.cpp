/*
 * Loads the built-in models through TParameterHolderV3 and checks item lookup, dependencies
 * between parameters, and three kinds of saved text: the full definitions document, the values
 * document and the older values document. The usual path is to load a model, change a few values,
 * save to a byte array or string, load that into a second holder and compare. Refused input has to
 * leave the receiving holder as it was. Later tests cover gating by access level and firmware
 * version, then the settings objects that refer to a parameter by number. Each test builds its own
 * holders, so no state passes between tests.
 */
#include "core/CompPHSettings.h"
#include "core/ParamItemDependenceSettings.h"
#include "core/ParameterHolderV3.h"
#include "core/XmlHelpers.h"

#include "common/BuiltInModelFiles.h"
#include "common/PythonRunner.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Reads the raw model bytes without parsing them, so tests can damage the text before a holder
// sees it. If the file cannot be opened the result is an empty array, not an error.
QByteArray BuiltIn(const QString& name)
{
    QFile f(TParameterHolderV3::BuiltInModelPath(name));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

double ValueOf(const TParameterHolderV3& h, int number, TParamDigitSType digit = pdst_NotSegmented)
{
    // A number and digit with no item leave v at -1, so a failed lookup shows up as a wrong value
    // in the caller's comparison instead of a null dereference.
    double v = -1;
    if (TBaseParamItem* i = h.Parameters()->GetItemByParamNumberIDAndParamDigitSType(number, digit))
        i->GetValueAsFloat(v);
    return v;
}

// The parameter is the model string that LoadBuiltInModel takes. The instantiation below adds the
// prefix "Models/", which keeps these runs apart from the plain TEST that uses the same suite
// name.
class BuiltInModelTest : public ::testing::TestWithParam<std::string> {};

TEST_P(BuiltInModelTest, LoadsThroughTheLoaderWithItsItems)
{
    TParameterHolderV3 h;
    const int read = h.LoadBuiltInModel(QString::fromStdString(GetParam()));
    // An assertion that ends the test is needed here, because the lines below dereference
    // looked-up items directly.
    ASSERT_GT(read, 20);
    EXPECT_EQ(h.Parameters()->Count(), read);
    EXPECT_EQ(h.LastLoadedPHModuleVersionStr(), QStringLiteral("4.7.0"));
    TParameterItemsPHV3* p = h.Parameters();
    ASSERT_TRUE(p->GetItemByParamNumberIDFloatType(4));
    EXPECT_EQ(p->GetItemByParamNumberIDFloatType(4)->ValueUnitCode(), 45);
    EXPECT_EQ(ValueOf(h, 39), 65535);
    EXPECT_EQ(ValueOf(h, 38), 1);
    EXPECT_EQ(ValueOf(h, 85), 60);
    EXPECT_EQ(p->GetItemByParamNumberID(85)->Caption(), QStringLiteral("Simulation cycle time"));
    // Both calls ask whether a new value would be accepted: 1000 is refused for parameter 85,
    // whose loaded value is 60, and 0 is refused for parameter 88.
    EXPECT_FALSE(p->GetItemByParamNumberIDIntegerType(85)->NewValueIsPossibleAssignIn(1000));
    EXPECT_FALSE(p->GetItemByParamNumberIDIntegerType(88)->NewValueIsPossibleAssignIn(0));
    ASSERT_TRUE(p->GetItemByParamNumberIDAndParamDigitSType(40, pdst_DigitA));
    // Parameter 40 is split into digits. Parameters() holds an item for a single digit, while the
    // entry in RealParameterItems() stands for the whole number and knows which digits are
    // assigned.
    EXPECT_TRUE(p->RealParameterItems()->GetItemByParamNumberID(40)->IsAssignedDigit(pDigT_SegmentD));
    // Simulation mode Off disables the simulation parameters, any other mode enables them.
    EXPECT_FALSE(p->GetItemByParamNumberID(85)->Enabled());
    // One write to parameter 84 must switch on both 85 and 88 through their dependencies, with no
    // further call. The check that 85 starts disabled has to come before it, or the change would
    // prove nothing.
    p->SetParamValueByParamNumberID(84, pdst_NotSegmented, 1.0);
    EXPECT_TRUE(p->GetItemByParamNumberID(85)->Enabled());
    EXPECT_TRUE(p->GetItemByParamNumberID(88)->Enabled());
    // The distance unit carries over to the unit-following parameters.
    p->GetItemByParamNumberID(4)->SetValueUnit(QStringLiteral("ft"));
    // Unit text and unit code are set separately, and both must carry over: the code is read back
    // from parameter 41 and the text from 86. Parameter 4 was loaded with code 45, so 44 is a real
    // change.
    p->GetItemByParamNumberID(4)->SetValueUnitCode(44);
    EXPECT_EQ(p->GetItemByParamNumberID(41)->ValueUnitCode(), 44);
    EXPECT_EQ(p->GetItemByParamNumberID(86)->ValueUnit(), QStringLiteral("ft"));
}

// The last argument turns the model string itself into the test name. gtest accepts only ASCII
// letters, digits and underscores there and no duplicates, so new model names must keep to that.
INSTANTIATE_TEST_SUITE_P(Models, BuiltInModelTest, ::testing::ValuesIn(testsupport::BuiltInModelFiles()),
                         [](const auto& info) { return info.param; });

// Loads two models side by side to show that the layout comes from the model data: digit C of
// parameter 12 exists in P350 and is absent in KR610.
TEST(BuiltInModelTest, ModelDifferences)
{
    TParameterHolderV3 p350, kr610;
    ASSERT_GT(p350.LoadBuiltInModel(QStringLiteral("P350")), 0);
    ASSERT_GT(kr610.LoadBuiltInModel(QStringLiteral("KR610")), 0);
    EXPECT_TRUE(p350.Parameters()->GetItemByParamNumberIDAndParamDigitSType(12, pdst_DigitC));
    EXPECT_FALSE(kr610.Parameters()->GetItemByParamNumberIDAndParamDigitSType(12, pdst_DigitC));
    EXPECT_EQ(kr610.Parameters()->GetItemByParamNumberIDAndParamDigitSType(13, pdst_DigitC)->Caption(),
              QStringLiteral("Relay inverted"));
    // Looks the item up by its own ID, a different key from the parameter number used on the next
    // line.
    EXPECT_TRUE(p350.Parameters()->GetItemByParamID(340));
    EXPECT_TRUE(kr610.Parameters()->GetItemByParamNumberID(7));
    // The P350 tank dimensions are ignored while the OC table calculates (P40 digit D = 1).
    p350.Parameters()->SetParamValueByParamNumberID(40, pdst_DigitD, 1.0);
    EXPECT_FALSE(p350.Parameters()->GetItemByParamNumberID(41)->Enabled());
    // For KR610 the digit is set to 2, where P350 used 1, to get the same effect on parameter 41.
    // The value that triggers the dependency is therefore tested per model.
    kr610.Parameters()->SetParamValueByParamNumberID(40, pdst_DigitD, 2.0);
    EXPECT_FALSE(kr610.Parameters()->GetItemByParamNumberID(41)->Enabled());
}

// ---- definitions document

TEST(DefinitionsDocumentTest, RoundTripReadsBackIdenticalInPython)
{
    // Model a is saved, loaded into b and saved again. Both outputs then go to Python, so an
    // independent XML parser decides whether they are equal, not the code that wrote them.
    TParameterHolderV3 a, b;
    ASSERT_GT(a.LoadBuiltInModel(QStringLiteral("P350")), 0);
    a.Parameters()->GetItemByParamNumberID(4)->SetValueFromFloat(12.5);
    QByteArray first, second;
    const int written = a.SaveToStream(&first);
    // SaveToStream returns the number of items written. That count is the yardstick for the load,
    // the second save and the Python output below.
    EXPECT_EQ(written, a.Parameters()->Count());
    ASSERT_EQ(b.LoadFromStream(&first), written);
    b.Loaded();
    EXPECT_EQ(ValueOf(b, 4), 12.5);
    ASSERT_EQ(b.SaveToStream(&second), written);
    QTemporaryDir dir;
    const QString f1 = dir.filePath(QStringLiteral("a.xml")), f2 = dir.filePath(QStringLiteral("b.xml"));
    // The script takes file paths, so both byte arrays go to disk. Each QFile is destroyed at the
    // end of its pass, which flushes and closes it before Python opens it.
    for (auto [name, bytes] : {std::pair{f1, first}, std::pair{f2, second}}) {
        QFile f(name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    // canon() drops Header/Creation, which may differ between two saves, and turns the rest into
    // nested tuples of tag, attributes, trimmed text and children. Attributes are kept as a list
    // in document order, so a changed attribute order also counts as a difference. The final print
    // adds the stated and the real item count and the layout of the first item.
    const QString script = QStringLiteral(R"(
import sys, xml.etree.ElementTree as E
def canon(path):
    root = E.parse(path).getroot()
    root.find('Header').remove(root.find('Header/Creation'))
    def walk(e):
        return (e.tag, list(e.attrib.items()), (e.text or '').strip(), [walk(c) for c in e])
    return walk(root)
a, b = canon(sys.argv[1]), canon(sys.argv[2])
items = E.parse(sys.argv[1]).getroot().find('Parameters_Data/ParameterItems')
first = list(items)[0]
print(int(a == b), items.get('Record_Number'), len(items), list(first.attrib)[:4], [c.tag for c in first])
)");
    const testsupport::PythonResult r = testsupport::RunPython(script, {f1, f2});
    ASSERT_TRUE(r.started);
    ASSERT_EQ(r.exitCode, 0) << r.err.constData();
    // QString::arg fills every %1 with the same number, so 150 written items would give "1 150 150
    // ...": equal documents, then the stated count, then the counted elements.
    EXPECT_EQ(QString::fromUtf8(r.out).trimmed(),
              QStringLiteral("1 %1 %1 ['ID', 'Type', 'RType', 'PID'] ['ValueLimits', 'ParamVersionLimits', "
                             "'DependenceSettings', 'ValueNameListsTable']")
                  .arg(written));
}

// Bytes of the built-in P350 model with one edit.
QByteArray Edited(const QString& from, const QString& to)
{
    QString text = QString::fromUtf8(BuiltIn(QStringLiteral("P350")));
    // Replaces every match, and the pattern is not anchored: "ParameterItems Record_Number" also
    // matches inside "RealParameterItems Record_Number". A pattern that matches nothing returns
    // the model unchanged, so each edit depends on the exact spelling in the model file.
    text.replace(QRegularExpression(from), to);
    return text.toUtf8();
}

TEST(DefinitionsDocumentTest, BadDocumentsLeaveTheModelUnchanged)
{
    const QByteArray whole = BuiltIn(QStringLiteral("P350"));
    // Each entry spoils the document in one way: cut short, empty, bare root, wrong counts, no
    // items, an ID of 0, a code that is not a number, a renamed section, or a value out of range.
    // For the last group, 3.5e38 fits a double but exceeds the largest float, about 3.4028e38, and
    // 1e999 overflows even a double.
    const QList<QByteArray> bad = {
        whole.left(whole.size() / 2),
        whole.left(40),
        QByteArray(),
        QByteArray("<Parameter_Settings_Data_Block/>"),
        Edited(QStringLiteral("ParameterItems Record_Number=\"\\d+\""), QStringLiteral("ParameterItems Record_Number=\"99\"")),
        Edited(QStringLiteral("<RealParameterItems Record_Number=\"\\d+\">"), QStringLiteral("<RealParameterItems Record_Number=\"1\">")),
        Edited(QStringLiteral("<ParameterItems Record_Number=\"\\d+\">[\\s\\S]*</ParameterItems>"),
               QStringLiteral("<ParameterItems Record_Number=\"0\"></ParameterItems>")),
        Edited(QStringLiteral("ID=\"3\" Type=\"0\""), QStringLiteral("ID=\"0\" Type=\"0\"")),
        Edited(QStringLiteral("SLCode=\"49407\""), QStringLiteral("SLCode=\"x\"")),
        Edited(QStringLiteral("<RealParameterItems"), QStringLiteral("<RealItems")),
        // A value that is no number a device could hold (single precision).
        Edited(QStringLiteral(R"(Value="10.0")"), QStringLiteral(R"(Value="NaN")")),
        Edited(QStringLiteral(R"(Value="10.0")"), QStringLiteral(R"(Value="Inf")")),
        Edited(QStringLiteral(R"(Value="10.0")"), QStringLiteral(R"(Value="-INF")")),
        Edited(QStringLiteral(R"(DefaultValue="10.0")"), QStringLiteral(R"(DefaultValue="3.5e38")")),
        Edited(QStringLiteral(R"(Value="10.0")"), QStringLiteral(R"(Value="1e999")")),
    };
    // The spoiled text is P350 while the receiving holder has KR610 loaded and parameter 4 set to
    // 3.25. A load that replaced the items before finding the error would be noticed in the count
    // or in that value.
    for (int i = 0; i < bad.size(); ++i) {
        TParameterHolderV3 h;
        ASSERT_GT(h.LoadBuiltInModel(QStringLiteral("KR610")), 0);
        const int before = h.Parameters()->Count();
        h.Parameters()->GetItemByParamNumberID(4)->SetValueFromFloat(3.25);
        // Starts at -1 so that any reported count, even 0, proves that OnLoadComplete ran for a
        // failed load too.
        int completed = -1;
        h.OnLoadComplete = [&](TObject*, int n) { completed = n; };
        EXPECT_EQ(h.LoadFromStream(&bad[i]), 0) << i;
        EXPECT_GE(completed, 0) << i;
        EXPECT_EQ(h.Parameters()->Count(), before) << i;
        EXPECT_EQ(ValueOf(h, 4), 3.25) << i;
        EXPECT_TRUE(h.Parameters()->GetItemByParamNumberID(7)) << i;
    }
}

// Separates the two results of a failed load: the return value is 0, while OnLoadComplete still
// receives the number of items read. With a stated count of 1000, the callback must report the
// same number that an intact P350 load returns.
TEST(DefinitionsDocumentTest, CountMismatchReportsItemsRead)
{
    TParameterHolderV3 h;
    int completed = -1;
    h.OnLoadComplete = [&](TObject*, int n) { completed = n; };
    const QByteArray doc = Edited(QStringLiteral("ParameterItems Record_Number=\"(\\d+)\""),
                                  QStringLiteral("ParameterItems Record_Number=\"1000\""));
    EXPECT_EQ(h.LoadFromStream(&doc), 0);
    TParameterHolderV3 ok;
    EXPECT_EQ(completed, ok.LoadBuiltInModel(QStringLiteral("P350")));
}

// Accepts documents that lack newer details. The pattern keeps the middle of the tag as group 1
// and drops RType and Attribute around it; [^>]*? stops the match from running into the next tag.
TEST(DefinitionsDocumentTest, OlderItemFormsAndMissingVersion)
{
    QByteArray doc = Edited(QStringLiteral("<HModuleVersion>4.7.0</HModuleVersion>"), QString());
    QString text = QString::fromUtf8(doc);
    // The first tank-shape digit loses its real type and attribute.
    text.replace(QRegularExpression(QStringLiteral("RType=\"4\" (PID=\"40\" SegmentType=\"2\"[^>]*?) Attribute=\"-1\"")),
                 QStringLiteral("\\1"));
    doc = text.toUtf8();
    TParameterHolderV3 h;
    ASSERT_GT(h.LoadFromStream(&doc), 0);
    // Without the version element the loader reports 0.0.0 instead of refusing the document.
    EXPECT_EQ(h.LastLoadedPHModuleVersionStr(), QStringLiteral("0.0.0"));
    TBaseParamItem* tank = h.Parameters()->GetItemByParamNumberIDAndParamDigitSType(40, pdst_DigitA);
    ASSERT_TRUE(tank);
    EXPECT_EQ(tank->ParameterType(), pvt_Byte);
    // The two dropped attributes must still end up with values: the real type as segmented, and
    // the attribute as -1, the same number that was cut out.
    EXPECT_EQ(tank->RealParamTypeValue(), ptype_Segmented);
    EXPECT_EQ(tank->Attribute(), -1);
}

// Covers parsing and formatting separately, then a timestamp that travels through a saved
// document. The hour has no leading zero, as in 7:05:09, while minutes and seconds have two
// digits.
TEST(DefinitionsDocumentTest, TimeStampsAreYearMonthDay)
{
    TDateTime t = 0;
    ASSERT_TRUE(StrToParamTimeStamp(QStringLiteral("2026.03.04@7:05:09"), t));
    EXPECT_EQ(ParamTimeStampToStr(t), QStringLiteral("2026.03.04@7:05:09"));
    // The timestamp is a floating-point number, so it is compared with gtest's small tolerance of
    // 4 ULPs instead of exactly.
    EXPECT_DOUBLE_EQ(t, EncodeDateTime(2026, 3, 4, 7, 5, 9));
    // In turn: day first, month 13, no time part, and a day that February does not have. The last
    // one needs a calendar check, since each field alone is within its usual range.
    for (const char* bad : {"04.03.2026@7:05:09", "2026.13.04@7:05:09", "2026.03.04", "2026.02.30@1:00:00"})
        EXPECT_FALSE(StrToParamTimeStamp(QString::fromLatin1(bad), t)) << bad;
    TParameterHolderV3 a, b;
    ASSERT_GT(a.LoadBuiltInModel(QStringLiteral("KR610")), 0);
    a.Parameters()->GetItem(0)->SetLastValueChangedTime(EncodeDateTime(2025, 11, 2, 13, 14, 15));
    QByteArray bytes;
    a.SaveToStream(&bytes);
    ASSERT_GT(b.LoadFromStream(&bytes), 0);
    EXPECT_EQ(ParamTimeStampToStr(b.Parameters()->GetItem(0)->LastValueChangedTime()),
              QStringLiteral("2025.11.02@13:14:15"));
}

TEST(DefinitionsDocumentTest, FileSaveKeepsExistingFileWithoutOverwrite)
{
    QTemporaryDir dir;
    const QString name = dir.filePath(QStringLiteral("model.xml"));
    {
        // The enclosing block ends the life of this QFile, so "old" is flushed and the file closed
        // before SaveToFile is tried on it.
        QFile f(name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("old");
    }
    TParameterHolderV3 h;
    ASSERT_GT(h.LoadBuiltInModel(QStringLiteral("KR610")), 0);
    // Three refusals return 0: an existing file without permission to overwrite, an empty file
    // name, and below a holder without items, even though overwriting is allowed there.
    EXPECT_EQ(h.SaveToFile(name, false), 0);
    EXPECT_EQ(h.SaveToFile(QString(), true), 0);
    QFile f(name);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("old"));
    // Closed before the overwriting save, because on Windows an open handle can block replacing
    // the file.
    f.close();
    TParameterHolderV3 empty;
    EXPECT_EQ(empty.SaveToFile(name, true), 0);
    EXPECT_EQ(h.SaveToFile(name, true), h.Parameters()->Count());
    TParameterHolderV3 back;
    EXPECT_EQ(back.LoadFromFile(name), h.Parameters()->Count());
}

// ---- access level and firmware version

TEST(HolderAccessTest, LevelSetsSecurityWord)
{
    // The user type decides the security word: 0xC003 at the start and 0xC030 for uALev_CalUser. A
    // word set by hand counts only under uALev_Special, so the first 0xC0FF is ignored and the
    // second is kept.
    TParameterHolderV3 h;
    int notices = 0;
    h.OnUserSecurityLevelChanged = [&](TObject*) { ++notices; };
    EXPECT_EQ(h.ActualUserSecurityLevel(), 0xC003);
    h.SetActualUserTypeAccessLevel(uALev_CalUser);
    EXPECT_EQ(h.ActualUserSecurityLevel(), 0xC030);
    h.SetActualUserSecurityLevel(0xC0FF);
    EXPECT_EQ(h.ActualUserSecurityLevel(), 0xC030);
    h.SetActualUserTypeAccessLevel(uALev_Special);
    h.SetActualUserSecurityLevel(0xC0FF);
    EXPECT_EQ(h.ActualUserSecurityLevel(), 0xC0FF);
    // Four setter calls give three notices, which fits the ignored 0xC0FF having changed nothing.
    EXPECT_EQ(notices, 3);
}

TEST(HolderAccessTest, LevelAndVersionGateVisibilityAndEditing)
{
    TParameterHolderV3 h;
    ASSERT_GT(h.LoadBuiltInModel(QStringLiteral("P350")), 0);
    TBaseParamItem* item = h.Parameters()->GetItemByParamNumberID(4);
    item->SetSecurityLevel(0xC0C0); // service user only
    // VersionLimits() has to be cast down to reach this Add(). static_cast does no run-time check,
    // so the line depends on the item really holding that list type.
    TVersionLimitMaxMinItem* limit = static_cast<TVersionLimitMaxMinEqItems*>(item->VersionLimits())->Add();
    limit->SetMinValue(200);
    limit->SetMaxValue(300);
    // The limit has a switch for each bound and one for the limit as a whole; all three are on, so
    // the range 200 to 300 applies.
    limit->SetMinValueCheckOn(true);
    limit->SetMaxValueCheckOn(true);
    limit->SetLimitCheckOnEnabled(true);
    h.SetActualVersion(100);
    // Both checks are off in a new holder, so the item is still editable and useable although
    // version 100 lies below 200 and the user is not a service user.
    EXPECT_TRUE(h.GetUserEditable(item));
    EXPECT_TRUE(h.GetVersionUseable(item));
    h.SetCheckOnUserSecurityLevel(true);
    h.SetCheckOnActualVersion(true);
    EXPECT_FALSE(h.GetUserEditable(item));
    EXPECT_FALSE(h.GetUserVisible(item));
    EXPECT_FALSE(h.GetVersionUseable(item));
    // The limit was added to the item, yet the whole-number entry for parameter 4 is refused as
    // well.
    EXPECT_FALSE(h.GetVersionEditable(h.Parameters()->RealParameterItems()->GetItemByParamNumberID(4)));
    h.SetActualUserTypeAccessLevel(uALev_ServiceUser);
    // 250 lies within 200 to 300 and the user type now fits, so both gates open again without
    // reloading the model.
    h.SetActualVersion(250);
    EXPECT_TRUE(h.GetUserEditable(item));
    EXPECT_TRUE(h.GetVersionUseAndEditable(item));
    // A null item counts as useable even while the version check is on. The cast gives the null
    // pointer its item type.
    EXPECT_TRUE(h.GetVersionUseable(static_cast<const TBaseParamItem*>(nullptr)));
}

TEST(HolderAccessTest, VersionFromBoundItem)
{
    TParameterHolderV3 h;
    TBaseParamItem* item = h.Parameters()->Add(0, ptype_Integer, pst_NotSegmented, 96);
    item->SetValueFromFloat(-5);
    // Declared after h, so it is destroyed first and its pointer to the holder stays valid for its
    // whole life.
    TParameterHolderCompPHSettings s;
    s.SetActualVersion(7);
    EXPECT_EQ(s.ActualVersion(), 7u);
    s.SetParameterNumberID(96);
    s.SetParameterHolder(&h);
    // Once number and holder are both set, the item's value replaces the 7 set by hand. The
    // version is unsigned, so -5 reads as 0 and does not wrap to a huge number.
    EXPECT_EQ(s.ActualVersion(), 0u);
    item->SetValueFromFloat(412);
    EXPECT_EQ(s.ActualVersion(), 412u);
}

// ---- values documents

struct ValuesFixture : ::testing::Test {
    // Sets one plain number, one digit of a segmented parameter and one text, so each kind passes
    // through the documents. The model's own value for parameter 4 is 10, which lets tests tell a
    // loaded 7.5 from an untouched item. A failed ASSERT here keeps the test body from running.
    void SetUp() override
    {
        ASSERT_GT(h.LoadBuiltInModel(QStringLiteral("P350")), 0);
        h.Parameters()->SetParamValueByParamNumberID(4, pdst_NotSegmented, 7.5);
        h.Parameters()->SetParamValueByParamNumberID(40, pdst_DigitB, 2.0);
        h.Parameters()->SetParamValueByParamNumberID(510, pdst_NotSegmented, QStringLiteral("bbl"));
    }
    TParameterHolderV3 h;
};

TEST_F(ValuesFixture, RoundTripChangesNothing)
{
    const QString text = h.GetParameterValuesInXmlStr();
    ASSERT_TRUE(text.startsWith(QStringLiteral("<PHSMainRoot><ParamHSettingsInXMLStr Record_Number=")));
    TParameterHolderV3 other;
    ASSERT_GT(other.LoadBuiltInModel(QStringLiteral("P350")), 0);
    ASSERT_TRUE(other.LoadParameterValuesFromXmlStr(text, false));
    EXPECT_EQ(ValueOf(other, 4), 7.5);
    EXPECT_EQ(ValueOf(other, 40, pdst_DigitB), 2);
    EXPECT_EQ(other.Parameters()->GetItemByParamNumberID(510)->ValueInStr(), QStringLiteral("bbl"));
    // Comparing the whole text also covers the parameters not checked one by one. Loading the
    // holder's own text back into h must change nothing either.
    EXPECT_EQ(other.GetParameterValuesInXmlStr(), text);
    EXPECT_TRUE(h.LoadParameterValuesFromXmlStr(text, false));
    EXPECT_EQ(h.GetParameterValuesInXmlStr(), text);
}

// A value read from the device is a float widened to double: written in the
// float's shortest form. A value the user typed stays as typed. Both in the
// values document and in the older one.
TEST_F(ValuesFixture, DeviceFloatsAreWrittenShortAndTypedValuesAsTyped)
{
    // double(0.3f) is about 0.3000000119, exactly a float's value, so the short 0.3 is enough.
    // 0.123456789012 equals no float and keeps all its digits. The older document writes the same
    // numbers with a decimal comma.
    const struct {
        double value;
        const char* values;
        const char* olderDocument;
    } cases[] = {
        { double(0.3f), "Value=\"0.3\"", "ID=\"4\" Type=\"0\" Value=\"0,3\"" },
        { 0.1, "Value=\"0.1\"", "ID=\"4\" Type=\"0\" Value=\"0,1\"" },
        { 0.123456789012, "Value=\"0.123456789012\"", "ID=\"4\" Type=\"0\" Value=\"0,123456789012\"" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        h.Parameters()->SetParamValueByParamNumberID(4, pdst_NotSegmented, c.value);
        EXPECT_TRUE(h.GetParameterValuesInXmlStr().contains(QLatin1String(c.values)));
        QByteArray bytes;
        ASSERT_GT(h.SaveToStreamOld(&bytes, 0xA1, QStringLiteral("P350")), 0);
        EXPECT_TRUE(bytes.contains(c.olderDocument)) << bytes.toStdString();
    }
}

// The second argument selects the mode. With false, one unknown number refuses the whole text and
// parameter 4 stays at 10; with true, the rest is applied and 9999 is listed as skipped.
TEST_F(ValuesFixture, UnknownNumberRefusedUnlessSkipping)
{
    QString text = h.GetParameterValuesInXmlStr();
    TParameterHolderV3 other;
    ASSERT_GT(other.LoadBuiltInModel(QStringLiteral("P350")), 0);
    text.replace(QStringLiteral("<Item PID=\"8\""), QStringLiteral("<Item PID=\"9999\""));
    EXPECT_FALSE(other.LoadParameterValuesFromXmlStr(text, false));
    EXPECT_EQ(ValueOf(other, 4), 10);
    EXPECT_TRUE(other.LoadParameterValuesFromXmlStr(text, true));
    EXPECT_EQ(ValueOf(other, 4), 7.5);
    EXPECT_TRUE(other.LastSkippedValueParams().contains(9999));
    // Skipping covers unknown numbers only. Empty text, an unclosed root, a wrong root and a count
    // that is not a number still fail.
    for (const char* bad : {"", "<PHSMainRoot>", "<Other/>", "<PHSMainRoot><ParamHSettingsInXMLStr Record_Number=\"x\"/></PHSMainRoot>"})
        EXPECT_FALSE(other.LoadParameterValuesFromXmlStr(QString::fromLatin1(bad), true)) << bad;
}

TEST_F(ValuesFixture, ValuesReachOnlyItemsTheUserMayEdit)
{
    const QString text = h.GetParameterValuesInXmlStr();
    TParameterHolderV3 other;
    ASSERT_GT(other.LoadBuiltInModel(QStringLiteral("P350")), 0);
    other.Parameters()->GetItemByParamNumberID(4)->SetReadOnly(true);
    other.Parameters()->GetItemByParamNumberID(510)->SetSecurityLevel(0xC0C0);
    other.SetCheckOnUserSecurityLevel(true);
    // Items the user may not edit do not fail the load, even in strict mode. They keep their
    // values and their numbers are listed as skipped.
    ASSERT_TRUE(other.LoadParameterValuesFromXmlStr(text, false));
    EXPECT_EQ(ValueOf(other, 4), 10);
    EXPECT_EQ(other.Parameters()->GetItemByParamNumberID(510)->ValueInStr(), QString());
    EXPECT_EQ(ValueOf(other, 40, pdst_DigitB), 2);
    EXPECT_TRUE(other.LastSkippedValueParams().contains(4));
    EXPECT_TRUE(other.LastSkippedValueParams().contains(510));
}

TEST_F(ValuesFixture, OlderDocumentChecksDeviceType)
{
    QByteArray bytes;
    const int written = h.SaveToStreamOld(&bytes, 161, QStringLiteral("P350"));
    EXPECT_EQ(written, h.Parameters()->ParameterItemsCount());
    // Removes the Creation element to show that the type code is still checked without it.
    const QByteArray withoutCreation =
        QString::fromUtf8(bytes).remove(QRegularExpression(QStringLiteral("<Creation[^>]*/>"))).toUtf8();
    struct Case {
        QByteArray doc;
        int code;
        const char* name;
        int result;
    };
    // "p350" is accepted for P350, so the name comparison ignores case. A wrong code or name gives
    // its own result constant, and a cut-off document gives 0. The checks below rely on those
    // constants not being positive.
    const Case cases[] = {{bytes, 161, "p350", written},       {bytes, 162, "P350", oldvalues::kOtherTypeCode},
                          {bytes, 161, "KR610", oldvalues::kOtherTypeName}, {withoutCreation, 162, "P350", oldvalues::kOtherTypeCode},
                          {bytes.left(100), 161, "P350", 0}};
    for (const Case& c : cases) {
        TParameterHolderV3 other;
        ASSERT_GT(other.LoadBuiltInModel(QStringLiteral("P350")), 0);
        const int result = other.LoadFromStreamOld(&c.doc, c.code, QString::fromLatin1(c.name));
        // The read-only version and hardware parameters are reported, never written.
        EXPECT_EQ(result, c.result > 0 ? c.result - int(other.LastSkippedValueParams().size()) : c.result) << c.name;
        if (c.result > 0) {
            EXPECT_EQ(other.LastSkippedValueParams(), QList<int32_t>({95, 96, 98, 396}));
        }
        EXPECT_EQ(ValueOf(other, 4), c.result > 0 ? 7.5 : 10) << c.name << c.code;
    }
    EXPECT_TRUE(QString::fromUtf8(bytes).contains(QStringLiteral("Value=\"7,5\"")));
}

// ---- binding settings

TEST(CompPHSettingsTest, DefaultsAndChangeNotices)
{
    TCompPHSettings s;
    EXPECT_EQ(s.ParameterNumberID(), -1);
    EXPECT_EQ(s.ParameterDigit(), pdst_NotSegmented);
    EXPECT_EQ(s.DimUnitShowMode(), pdum_ShowUnitAuto);
    EXPECT_TRUE(s.CheckUsedState() && s.CheckEnabledState() && s.CheckUserSecurityLevel() && s.CheckVersionCInfo());
    EXPECT_FALSE(s.CustomFormatModeOn());
    EXPECT_EQ(s.CustomFormatSettings(), QStringLiteral("%0.3f"));
    EXPECT_TRUE(s.CheckDecimalState() && s.ImmediatelyRefreshFromEdit());
    EXPECT_EQ(s.objectName(), QStringLiteral("CompPHSettings"));
    int changes = 0, linkChanges = 0;
    s.OnChanged = [&](TObject*) { ++changes; };
    TCompPHSettingsEventLink link;
    link.OnChanged = [&](TObject*) { ++linkChanges; };
    // Registering the same link twice must keep one entry, otherwise each change would notify it
    // twice.
    s.RegisterLink(&link);
    s.RegisterLink(&link);
    EXPECT_EQ(s.LinkCount(), 1);
    s.SetParameterNumberID(4);
    // Setting 4 again and setting a flag that is already true change nothing, so the step from -1
    // to 4 remains the single notice.
    s.SetParameterNumberID(4);
    s.SetCheckUsedState(true);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(linkChanges, 1);
    TCompPHSytleProperty red(nullptr, CompPHColors::clRed);
    TCompPHFont font = red.Font();
    font.Bold = true;
    red.SetFont(font);
    // The bold font must reach the NotValid style and leave Valid as it was, so the styles do not
    // share one font.
    s.StyleSettings()->SetNotValid(&red);
    EXPECT_TRUE(s.StyleSettings()->NotValid()->Font().Bold);
    EXPECT_FALSE(s.StyleSettings()->Valid()->Font().Bold);
}

TEST(CompPHSettingsTest, CustomFormat)
{
    TParameterHolderV3 h;
    TBaseParamItem* item = h.Parameters()->Add(0, ptype_Integer, pst_NotSegmented, 1);
    item->SetValueFromFloat(42);
    TCompPHSettings s;
    // %d formats the item's value, giving 42, while %s takes the incoming text. Without an item
    // the text comes back unchanged.
    s.SetCustomFormatSettings(QStringLiteral("%d"));
    EXPECT_EQ(s.ExecuteCustomFormatFunction(QStringLiteral("in"), item), QStringLiteral("42"));
    s.SetCustomFormatSettings(QStringLiteral("%s"));
    EXPECT_EQ(s.ExecuteCustomFormatFunction(QStringLiteral("in"), item), QStringLiteral("in"));
    EXPECT_EQ(s.ExecuteCustomFormatFunction(QStringLiteral("in"), static_cast<TBaseParamItem*>(nullptr)),
              QStringLiteral("in"));
    // The callback edits the text through its reference, so "in" becomes "in!".
    s.OnCustomFormat = [](TObject*, TBaseParamItem*, QString& text) { text += QLatin1Char('!'); };
    EXPECT_EQ(s.ExecuteCustomFormatFunction(QStringLiteral("in"), item), QStringLiteral("in!"));
}

TEST(CompPHSettingsTest, EnabledUsedModeOnOffValues)
{
    TParameterHolderV3 h;
    auto* item = h.Parameters()->Add(0, ptype_Float, pst_NotSegmented, 1);
    TCompPHSEnabledUsedMode s;
    // The return value tells whether the mode could decide; enabled carries the decision. With
    // only an on value set, every case is decided: 1.5 enables and 2 disables.
    s.SetUsedMode(tcpeUMode_UsedParamOnOffValueState);
    s.SetParamOnValue(QStringLiteral("1.5"));
    struct Case {
        double value;
        QChar sep;
        bool decided, enabled;
    };
    for (const Case& c : {Case{1.5, QLatin1Char(','), true, true}, Case{2, QLatin1Char('.'), true, false}}) {
        item->SetValueFromFloat(c.value);
        // Starts as the opposite of the expected result, so the check fails unless the function
        // writes it.
        bool enabled = !c.enabled;
        EXPECT_EQ(EvaluateEnabledUsedMode(s, h, *item, enabled, c.sep), c.decided);
        EXPECT_EQ(enabled, c.enabled) << c.value;
    }
    // With an off value as well, 2 matches neither 1.5 nor 3 and stays undecided, while 3 is
    // decided as disabled.
    s.SetParamOffValue(QStringLiteral("3"));
    bool enabled = true;
    item->SetValueFromFloat(2);
    EXPECT_FALSE(EvaluateEnabledUsedMode(s, h, *item, enabled, QLatin1Char('.')));
    item->SetValueFromFloat(3);
    EXPECT_TRUE(EvaluateEnabledUsedMode(s, h, *item, enabled, QLatin1Char('.')));
    EXPECT_FALSE(enabled);
}

} // namespace
