/*
 * Exercises the saving and loading of a three-point table by TVMTSaveAndLoaderVMTV3 in its XML,
 * CSV and DAT forms. The fixture fills a holder and gives the saver pointers to the holder, the
 * device identity and the number settings, so these links must be in place before a test saves.
 * Saved files are checked as raw text or through ReadBack, which returns their content as JSON,
 * and are then loaded again into the same holder or a fresh one. Tests of refused files take a
 * column before the load and compare it afterwards, because a refusal must leave the table as it
 * was.
 */
#include "files/VMTSaveAndLoaderVMTV3.h"

#include "files/VMTSaveAndLoader.h"
#include "tables/VMTContainer.h"

#include "FilesTestSupport.h"
#include "core/HARTDeviceCodes.h"

#include <QDir>
#include <QJsonArray>

using namespace filestest;

namespace {

class VMTV3Files : public ::testing::Test {
protected:
    // A failed ASSERT here ends SetUp and keeps the test body from running, so the tests can rely
    // on three points being present.
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        ident.SetFactoryID(hartcodes::kMakerManufacturerCode);
        ident.SetTypeID(hartcodes::kDevTypeP350);
        TVMTableItems_V3* list = holder.VMTable();
        // The unit names and codes set here reappear as literal text in the expected attributes
        // and CSV header, so a change here has to be made there too.
        list->SetInputAndOutputValueUnit(QStringLiteral("m"), 45, QStringLiteral("l"), 41);
        list->SetUserInputAndOutputValueUnit(QStringLiteral("cm"), 48, QStringLiteral("hl"), 236);
        // Each row is device input, device output, user input, user output. The pairs agree with
        // the units: 1.5 m is 150 cm and 120.25 l is 1.2025 hl.
        const double points[][4] = { { 0, 0, 0, 0 }, { 1.5, 120.25, 150, 1.2025 }, { 3, 240, 300, 2.4 } };
        for (auto& p : points) {
            TVMTableItem_V3* it = list->AddNewItemWithUserData(p[0], p[1], p[2], p[3], QString());
            ASSERT_NE(it, nullptr);
            // Saved values are the device values plus 100, so the last point has 103 and 340. A
            // saved column mixed up with a current one then shows in the comparison.
            it->SetSavedInputValue(p[0] + 100);
            it->SetSavedOutputValue(p[1] + 100);
        }
        // The middle point is marked bad, so a save of valid points gives 2 and a save of all
        // points gives 3. Being in the middle, it also shows whether later points keep their IDs.
        list->Items(1)->SetValueOkValid(false);
        saver.SetSavingVMTHolder(&holder);
        saver.SetDeviceInfo(&ident);
        ls.InitDefaultLocalSettings();
        ls.SetLocalSettingsMode(LSMode_Manual);
        // With a decimal comma 2.4 is written as 2,4, which is why the expected texts below
        // contain commas and the CSV is split at semicolons.
        ls.SetDecimalSeparator(QLatin1Char(','));
        saver.SetLocalSettings(&ls);
    }
    QString Path(const char* name) const { return dir.filePath(QLatin1String(name)); }
    TVMTableItems_V3* List() const { return holder.VMTable(); }
    // Takes the value of every point, also of one marked bad. The list is a copy, so it can serve
    // as the "before" state once the table is changed.
    QList<double> Column(TVMTColumn c) const
    {
        QList<double> v;
        for (int i = 0; i < List()->Count(); ++i)
            v << List()->Items(i)->Value(c);
        return v;
    }
    // Attribute names of item i and its values, as python read them.
    static std::pair<QStringList, QStringList> ItemAttrs(const QJsonObject& o, int i)
    {
        QStringList names, values;
        // Each item is an array of name and value pairs rather than an object, which keeps the
        // attribute order. Callers can therefore compare the joined names and address values by
        // position. The index must exist, so check the item count first.
        for (const QJsonValue& kv : o[QStringLiteral("items")].toArray()[i].toArray()) {
            names << kv.toArray()[0].toString();
            values << kv.toArray()[1].toString();
        }
        return { names, values };
    }

    // Members are destroyed in reverse order, so the saver, declared last, goes before the holder,
    // identity and settings whose addresses it was given. Keep it last.
    QTemporaryDir dir;
    TVMTableHolder_V3 holder;
    TDeviceIdentData ident;
    TMyLocalSettingsInfo ls;
    TVMTSaveAndLoaderVMTV3 saver;
};

// Names in the order they stand in the file. This group has seven names and each later one six,
// starting with a comma so that the groups can be joined. User values therefore begin at position
// 7, and saved values at 7 without the user group or at 13 with it.
const char kDev[] = "ID,InputValue,InputUnit,InputUnitCode,OutputValue,OutputUnit,OutputUnitCode";
const char kUser[] = ",UserInputValue,UserInputUnit,UserInputUnitCode,UserOutputValue,UserOutputUnit,UserOutputUnitCode";
const char kSaved[] = ",SavedInputValue,SavedInputUnit,SavedInputUnitCode,SavedOutputValue,SavedOutputUnit,SavedOutputUnitCode";
const char kUserSaved[] = ",UserSavedInputValue,UserSavedInputUnit,UserSavedInputUnitCode,UserSavedOutputValue,"
                          "UserSavedOutputUnit,UserSavedOutputUnitCode";

TEST_F(VMTV3Files, XmlAttributesByModeReadByPythonAndLoadedBack)
{
    struct Case {
        TSLVMTMode mode;
        bool userMode;
        int points;
        QString names;
    } cases[] = {
        { tvmtslMode_Valid, true, 2, QLatin1String(kDev) + QLatin1String(kUser) },
        { tvmtslMode_Valid, false, 2, QLatin1String(kDev) },
        { tvmtslMode_All, false, 3, QLatin1String(kDev) + QLatin1String(kSaved) },
        // user mode on keeps the user values in All mode as well
        { tvmtslMode_All, true, 3,
          QLatin1String(kDev) + QLatin1String(kUser) + QLatin1String(kSaved) + QLatin1String(kUserSaved) },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " user " << c.userMode);
        // Holder and saver live on through all the rounds, so both switches are set anew in each
        // one; otherwise a round would inherit the mode of the one before.
        holder.SetUserValueModeUsedOn(c.userMode);
        saver.SaveAndLoadSettings()->SetSaveModeSettings(c.mode);
        ASSERT_EQ(saver.SaveToFile(Path("t.lin"), true), c.points);
        const QJsonObject o = ReadBack(Path("t.lin"), QStringLiteral("xml"));
        EXPECT_EQ(o[QStringLiteral("record")].toString(), QString::number(c.points));
        EXPECT_EQ(o[QStringLiteral("header")].toVariant().toStringList().contains(QStringLiteral("DeviceDatas")), true);
        // A missing JSON key reads as an empty string, so with user mode off this expects the
        // attribute to be absent or empty, not "false".
        EXPECT_EQ(o[QStringLiteral("data_attrib")].toObject()[QStringLiteral("UserValueModeOn")].toString(),
                  c.userMode ? QStringLiteral("true") : QString());
        ASSERT_EQ(o[QStringLiteral("items")].toArray().size(), c.points);
        // The last item is the third point in every case. With the bad point left out it is the
        // second item written but still has ID 3, so IDs follow the place in the table and not the
        // count of written points.
        const auto [names, values] = ItemAttrs(o, c.points - 1);
        EXPECT_EQ(names.join(','), c.names);
        EXPECT_EQ(values.mid(0, 7).join('|'), QStringLiteral("3|3|m|45|240|l|41"));
        if (c.userMode) {
            EXPECT_EQ(values.mid(7, 6).join('|'), QStringLiteral("300|cm|48|2,4|hl|236"));
        }
        if (c.mode == tvmtslMode_All) {
            // 103 is the device input 3 plus the 100 added in SetUp.
            EXPECT_EQ(values[c.userMode ? 13 : 7], QStringLiteral("103"));
        }

        // Taken from the source table so that the loaded value can be compared exactly with the
        // double that was saved.
        const QList<double> user = Column(vmtcUserOutput);
        // A fresh holder and loader make sure that what is found after loading came from the file.
        // The loader gets the same device identity but no number settings, although the file has
        // decimal commas.
        TVMTableHolder_V3 other;
        TVMTSaveAndLoaderVMTV3 loader;
        loader.SetSavingVMTHolder(&other);
        loader.SetDeviceInfo(&ident);
        ASSERT_EQ(loader.LoadFromFile(Path("t.lin")), c.points);
        EXPECT_EQ(loader.LastErrorCodeATLoad(), 0);
        EXPECT_EQ(other.UserValuesLoadedVolt(), c.userMode);
        const TVMTableItem_V3* last = other.VMTable()->LastItem();
        EXPECT_EQ(last->InputValue(), 3);
        EXPECT_EQ(last->OutputValue(), 240);
        EXPECT_EQ(last->OutputUnitStr(), QStringLiteral("l"));
        // without user values in the file the user pair follows the device pair
        EXPECT_EQ(last->UserOutputValue(), c.userMode ? user.last() : 240);
        EXPECT_EQ(last->UserOutputUnitStr(), c.userMode ? QStringLiteral("hl") : QStringLiteral("l"));
        if (c.mode == tvmtslMode_All) {
            EXPECT_EQ(last->SavedInputValue(), 103);
        }
    }
}

// Device columns hold the device's 4-byte floats (widened): written in their
// shortest form; user columns hold what was typed: written as typed. In the
// table file and in the older table document alike.
TEST_F(VMTV3Files, DeviceFloatsAreWrittenShortAndTypedValuesAsTyped)
{
    // 0.3f widened to double is 0.30000001192092896, while 0,3 is the shortest text that gives the
    // same single back. The user value 0.123456789012 has more digits than a single can hold, so
    // it would be shortened if treated like a device value.
    List()->AddNewItemWithUserData(double(0.3f), double(0.2f), 0.1, 0.123456789012, QString());
    holder.SetUserValueModeUsedOn(true);
    saver.SaveAndLoadSettings()->SetSaveModeSettings(tvmtslMode_All);
    ASSERT_GT(saver.SaveToFile(Path("f.lin"), true), 0);
    ASSERT_GT(holder.SaveVMTToFileOld(QStringLiteral("old.xml"), dir.path(), 0xA1, QStringLiteral("P350"), true), 0);
    // The forms are searched as plain substrings, and InputValue="0,3" would also be found inside
    // UserInputValue="0,3". The new point's user values differ from its device values so that the
    // one cannot stand in for the other.
    const struct {
        const char* file;
        QStringList forms;
    } cases[] = {
        { "f.lin", { QStringLiteral("InputValue=\"0,3\""), QStringLiteral("OutputValue=\"0,2\""),
                     QStringLiteral("UserInputValue=\"0,1\""), QStringLiteral("UserOutputValue=\"0,123456789012\"") } },
        { "old.xml", { QStringLiteral("InputValue=\"0,3\""), QStringLiteral("OutputValue=\"0,2\"") } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const QString text = QString::fromUtf8(FileBytes(Path(c.file)));
        for (const QString& form : c.forms)
            EXPECT_TRUE(text.contains(form)) << form.toStdString();
        EXPECT_FALSE(text.contains(QStringLiteral("00000001192")) || text.contains(QStringLiteral("00000000298")))
            << text.toStdString();
    }
}

TEST_F(VMTV3Files, DeviceBlockFollowsAddDevInfoOn)
{
    // The switch works both ways: when saving it decides whether the device block is written, and
    // when loading whether a file without that block is accepted.
    saver.SaveAndLoadSettings()->SetAddDevInfoOn(false);
    // No save mode is chosen in this test, and the count of 2 shows that the bad point is then
    // left out.
    ASSERT_EQ(saver.SaveToFile(Path("n.xml"), false), 2);
    EXPECT_FALSE(ReadBack(Path("n.xml"), QStringLiteral("xml"))[QStringLiteral("header")]
                     .toVariant().toStringList().contains(QStringLiteral("DeviceDatas")));
    // Emptied first, so that the two points counted after the load can only come from the file.
    List()->DelAllItems();
    EXPECT_EQ(saver.LoadFromFile(Path("n.xml")), 2);
    EXPECT_EQ(List()->Count(), 2);
    // The same file that was just accepted is now refused, and the two points loaded from it must
    // stay.
    saver.SaveAndLoadSettings()->SetAddDevInfoOn(true);
    EXPECT_EQ(saver.LoadFromFile(Path("n.xml")), 0);
    EXPECT_EQ(saver.LastErrorCodeATLoad(), slerr::HeaderRefused);
    EXPECT_EQ(List()->Count(), 2);
}

TEST_F(VMTV3Files, CsvReadByPythonAndFolderCreated)
{
    saver.SaveAndLoadSettings()->SetSaveModeSettings(tvmtslMode_All);
    // Neither new nor new/sub exists in the fresh temporary directory, so the save has to create
    // both levels.
    const QString path = dir.filePath(QStringLiteral("new/sub/t.csv"));
    ASSERT_EQ(saver.SaveToFile(path, false), 3);
    const QJsonArray rows = ReadBack(path, QStringLiteral("csv"), QStringLiteral(";"))[QStringLiteral("rows")].toArray();
    // One header row and three points.
    ASSERT_EQ(rows.size(), 4);
    EXPECT_EQ(rows[0].toVariant().toStringList().join('|'), QStringLiteral("Source [m]|Output [l]"));
    EXPECT_EQ(rows[2].toVariant().toStringList().join('|'), QStringLiteral("1,50|120,25"));
    List()->DelAllItems();
    EXPECT_EQ(saver.LoadFromFile(path), 3);
    EXPECT_EQ(Column(vmtcOutput), QList<double>({ 0, 120.25, 240 }));
    // The CSV carries just the device pair, so after loading the user column repeats it: the
    // second point has 120.25 here and no longer 1.2025.
    EXPECT_EQ(Column(vmtcUserOutput), QList<double>({ 0, 120.25, 240 }));

    // A .txt name is known but has no writer: nothing written, no error.
    EXPECT_EQ(saver.SaveToFile(Path("t.txt"), false), 0);
    // A return value of 0 alone does not mean failure; the error code tells a save that wrote
    // nothing from one that went wrong.
    EXPECT_EQ(saver.LastErrorCodeATSave(), 0);
    EXPECT_FALSE(QFile::exists(Path("t.txt")));
}

TEST_F(VMTV3Files, CsvWithABadRowIsRefusedWhole)
{
    const QList<double> before = Column(vmtcInput);
    // Each row fails in its own way: not a number, too large for a double, hexadecimal, no number
    // at all, and 3,5, which with a decimal comma is one value without a second column.
    for (const char* row : { "NaN;1", "1;1e999", "0x1;2", "junk", "3,5" }) {
        // A good row stands before the bad one, so a loader that stored rows as it read them would
        // be caught by the comparison of the column.
        const QByteArray file = QByteArrayLiteral("Source [m];Output [l]\r\n0,50;1,50\r\n") + row;
        EXPECT_EQ(saver.LoadFromBytes(file + "\r\n", QStringLiteral("t.csv")), 0) << row;
        EXPECT_EQ(saver.LastErrorCodeATLoad(), slerr::BadRow) << row;
        EXPECT_EQ(Column(vmtcInput), before) << row;
        // The same row without its line end: the file was cut off there.
        EXPECT_EQ(saver.LoadFromBytes(file, QStringLiteral("t.csv")), 0) << row;
        // The missing line end takes precedence over the bad content: the same text gives BadRow
        // with its line end and CutOffRow without it.
        EXPECT_EQ(saver.LastErrorCodeATLoad(), slerr::CutOffRow) << row;
        EXPECT_EQ(Column(vmtcInput), before) << row;
    }
}

// A number in a table file that cannot be read, or that the device (which
// keeps its points as singles) cannot hold, refuses the whole file.
TEST_F(VMTV3Files, XmlWithABadNumberIsRefusedWhole)
{
    saver.SaveAndLoadSettings()->SetSaveModeSettings(tvmtslMode_All); // device and saved values
    const QString path = Path("t.lin");
    ASSERT_EQ(saver.SaveToFile(path, false), 3);
    const QByteArray good = FileBytes(path);
    // The code depends on where the number fails. Text that is no finite decimal number, or
    // exceeds a double such as 1e999, is BadRow. A number that fits a double but not a single,
    // whose limit is about 3.4e38, is ValueOutOfRange: 3.5e38 lies just above it and 1e308 far
    // above.
    const struct {
        const char* attr;
        QByteArray text;
        int code;
    } cases[] = {
        { "OutputValue", "NaN", slerr::BadRow },
        { "InputValue", "Inf", slerr::BadRow },
        { "OutputValue", "1e999", slerr::BadRow },
        { "InputValue", "0x10", slerr::BadRow },
        { "OutputValue", "1" + QByteArray(10000, '0'), slerr::BadRow },
        { "SavedInputValue", "abc", slerr::BadRow },
        { "InputValue", "1e308", slerr::ValueOutOfRange },
        { "OutputValue", "3.5e38", slerr::ValueOutOfRange },
        { "SavedOutputValue", "-3,5e38", slerr::ValueOutOfRange },
    };
    const QList<double> before = Column(vmtcOutput);
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.attr << "=" << c.text.left(20).constData());
        // The last point's value: the points before it are sound.
        QByteArray bytes = good;
        // The leading space keeps InputValue from matching the end of SavedInputValue, which comes
        // later in the item and would be found first by the search from the back.
        const QByteArray attr = QByteArray(" ") + c.attr + "=\"";
        const qsizetype from = bytes.lastIndexOf(attr) + attr.size();
        // If the attribute is missing, lastIndexOf gives -1 and the position becomes one less than
        // the length of the searched text. For InputValue that is 12 against 13, so the check
        // fails before the wrong bytes are replaced.
        ASSERT_GT(from, attr.size());
        bytes.replace(from, bytes.indexOf('"', from) - from, c.text);
        EXPECT_EQ(saver.LoadFromBytes(bytes, QStringLiteral("t.lin")), 0);
        EXPECT_EQ(saver.LastErrorCodeATLoad(), c.code);
        EXPECT_EQ(Column(vmtcOutput), before);
    }
    // The same numbers in the other table forms.
    for (const char* name : { "t.csv", "t.dat" }) {
        // The third character tells the two names apart: c for t.csv, d for t.dat. Each form gets
        // a valid first point and then 3.5e38, written with its own header and column separator.
        const QByteArray bytes = QByteArray(name[2] == 'c' ? "Source [m];Output [l]\r\n0;0\r\n" : ";Tarvo Linarisation table\r\n0.0 0.0\r\n")
            + (name[2] == 'c' ? "3.5e38;1\r\n" : "3.5e38 1.0\r\n");
        EXPECT_EQ(saver.LoadFromBytes(bytes, QLatin1String(name)), 0) << name;
        EXPECT_EQ(saver.LastErrorCodeATLoad(), slerr::ValueOutOfRange) << name;
        EXPECT_EQ(Column(vmtcOutput), before) << name;
    }
    // The unedited bytes still load, so the refusals above came from the edited numbers and not
    // from the file itself.
    EXPECT_EQ(saver.LoadFromBytes(good, QStringLiteral("t.lin")), 3);
}

TEST_F(VMTV3Files, PythonFixturesAndTheirCodes)
{
    MakeFixtures("vmtv3_fixtures.py", dir.path());
    // Kept both as the expected content after a refused file and as the source for restoring the
    // table after an accepted one.
    const QList<double> original = Column(vmtcInput);
    struct Case {
        const char* file;
        int code;
        int taken;
        QList<double> inputs;     // empty: the table is unchanged
        QList<double> userInputs; // empty: not checked
    } cases[] = {
        { "user.lin", 0, 2, { 1.5, 3 }, { 1.5, 30 } },
        { "plain.lin", 0, 2, { 1.5, 3 }, { 1.5, 3 } },
        { "nodevice.xml", slerr::HeaderRefused, 0, {}, {} },
        { "count.lin", slerr::FewerThanAnnounced, 0, {}, {} },
        { "old.lin", 0, 2, { 0, 1.5 }, {} },
        { "sniff.dat", 0, 1, { 0.5 }, {} },
        // Read by its content, as the first generation reads it.
        { "table.txt", 0, 1, { 0.5 }, {} },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        EXPECT_EQ(saver.LoadFromFile(Path(c.file)), c.taken);
        EXPECT_EQ(saver.LastErrorCodeATLoad(), c.code);
        if (c.inputs.isEmpty()) {
            EXPECT_EQ(Column(vmtcInput), original);
            // A refused file has changed nothing, so there is nothing to restore.
            continue;
        }
        EXPECT_EQ(Column(vmtcInput), c.inputs);
        if (!c.userInputs.isEmpty()) {
            EXPECT_EQ(Column(vmtcUserInput), c.userInputs);
        }
        // An accepted file replaced the points, and a later refused file is compared with the
        // original inputs, so these are put back. The outputs are simply set to the same numbers,
        // as this test compares input columns only.
        List()->DelAllItems();
        for (double v : original)
            List()->AddNewItem(v, v, QString());
    }
}

// A point given in device values whose user values could not be worked out
// of them: the file keeps its device pair and writes no user values, and
// loading it gives them back unknown, not 0.
TEST_F(VMTV3Files, UnknownUserValuesAreNotWrittenAsZero)
{
    List()->Items(2)->SetValueValid(vmtcUserInput, false);
    List()->Items(2)->SetValueValid(vmtcUserOutput, false);
    saver.SetUserValuesSaved(true);
    // The bad middle point is left out, and the point with unknown user values is still written
    // because its device pair is good.
    ASSERT_EQ(saver.SaveToFile(Path("unknown.lin"), true), 2);
    const QString text = QString::fromUtf8(FileBytes(Path("unknown.lin")));
    // The closing mark directly after OutputUnitCode is part of the expected text, so it proves
    // that no user attributes follow for this point.
    EXPECT_TRUE(text.contains(QStringLiteral("<Item ID=\"3\" InputValue=\"3\" InputUnit=\"m\" InputUnitCode=\"45\" "
                                             "OutputValue=\"240\" OutputUnit=\"l\" OutputUnitCode=\"41\" />")))
        << text.toStdString();
    // The first point has a real user value of 0, which must be written. The file thus tells a
    // known 0 from an unknown value by whether the attribute is there.
    EXPECT_TRUE(text.contains(QStringLiteral("UserInputValue=\"0\"")) && text.contains(QStringLiteral("UserValueModeOn")))
        << "the known point keeps its user values: " << text.toStdString();

    List()->DelAllItems();
    ASSERT_EQ(saver.LoadFromFile(Path("unknown.lin")), 2);
    ASSERT_EQ(List()->Count(), 2);
    const TVMTableItem_V3* known = List()->Items(0);
    // Index 1 now, as the middle point was not saved; it was index 2 before.
    const TVMTableItem_V3* unknown = List()->Items(1);
    EXPECT_TRUE(known->ValueValid(vmtcUserInput) && known->ValueValid(vmtcUserOutput));
    EXPECT_EQ(unknown->OutputValue(), 240.0);
    EXPECT_FALSE(unknown->ValueValid(vmtcUserInput));
    EXPECT_FALSE(unknown->ValueValid(vmtcUserOutput));
    EXPECT_TRUE(unknown->ValueOkValid()) << "the point itself is whole";
    // Unknown, not unitless: in the units of the table's user columns.
    EXPECT_TRUE(unknown->UserValuesUnknown());
    EXPECT_EQ(unknown->Unit(vmtcUserInput).Str, QStringLiteral("cm"));
    EXPECT_EQ(unknown->Unit(vmtcUserOutput).Code, 236);
    // Marking the point as downloaded must not turn its unknown user values into valid ones.
    List()->Items(1)->SetItemOkDownloaded();
    EXPECT_FALSE(unknown->ValueValid(vmtcUserOutput)) << "as the device's, still unknown";
}

// Points typed in the user's units whose device values were not calculated:
// the table file holds every point's device values, worked out as it is
// written, beside the values typed, and the first-generation reader takes the
// file; where they cannot be worked out nothing is written and the save says
// why. The table itself is left as it was.
TEST_F(VMTV3Files, TypedPointsAreWrittenWithTheDeviceValuesTheyStandFor)
{
    List()->DelAllItems();
    for (auto [in, out] : {std::pair{150.0, 1.2}, {300.0, 2.4}}) {
        // The device zeros are placeholders. SetDevValuesUnknown marks them as such, so that the
        // save has to work the values out instead of writing 0.
        TVMTableItem_V3* p = List()->AddNewItemWithUserData(0, 0, in, out, QString());
        ASSERT_NE(p, nullptr);
        p->SetUserValuesTyped(true);
        p->SetDevValuesUnknown();
    }
    saver.SetUserValuesSaved(true);

    // No way to work them out: refused, nothing written.
    EXPECT_EQ(saver.SaveToFile(Path("none.lin"), true), 0);
    EXPECT_FALSE(QFile::exists(Path("none.lin")));
    // The message counts points from 1, so the item at index 0 is point 1.
    EXPECT_TRUE(saver.TypedValuesRefusal().contains(QStringLiteral("point 1")));
    EXPECT_TRUE(saver.LastSaveErrorText().contains(QStringLiteral("point 1 cannot be calculated")))
        << saver.LastSaveErrorText().toStdString();
    // A calculation that says why it cannot.
    saver.SetTypedDevValues([](const TVMTableItems_V3&, std::vector<TVMTDevPair>&, QString& why) {
        why = QStringLiteral("Point 2: its output value cannot be converted.");
        return false;
    });
    EXPECT_EQ(saver.SaveToFile(Path("none.lin"), true), 0);
    EXPECT_TRUE(saver.LastSaveErrorText().endsWith(QStringLiteral("Point 2: its output value cannot be converted.")))
        << saver.LastSaveErrorText().toStdString();

    // cm into m, hl into l, as the unit panel would.
    saver.SetTypedDevValues([](const TVMTableItems_V3& t, std::vector<TVMTDevPair>& pairs, QString&) {
        // One pair is appended for each point in table order, input before output: 150 cm becomes
        // 1.5 m and 1.2 hl becomes 120 l.
        for (int i = 0; i < t.Count(); ++i)
            pairs.push_back({t.Items(i)->UserInputValue() / 100, t.Items(i)->UserOutputValue() * 100});
        return true;
    });
    EXPECT_TRUE(saver.TypedValuesRefusal().isEmpty());
    ASSERT_EQ(saver.SaveToFile(Path("typed.lin"), true), 2);
    const QString text = QString::fromUtf8(FileBytes(Path("typed.lin")));
    EXPECT_TRUE(text.contains(QStringLiteral("<Item ID=\"1\" InputValue=\"1,5\" InputUnit=\"m\" InputUnitCode=\"45\" "
                                             "OutputValue=\"120\" OutputUnit=\"l\" OutputUnitCode=\"41\" "
                                             "UserInputValue=\"150\" UserInputUnit=\"cm\"")))
        << text.toStdString();
    // The calculated values went to the file only; the point in the table is still marked as
    // having unknown device values.
    EXPECT_TRUE(List()->Items(0)->DevValuesUnknown()) << "the table as it was";

    TVMTHolder first;
    TVMTSaveAndLoader firstReader;
    firstReader.SetSavingVMTHolder(&first);
    // This reader is given no device identity, so the match against the device is switched off
    // before loading.
    firstReader.SetMonitoringDeviceInfoIsMatchOn(false);
    EXPECT_EQ(firstReader.LoadFromFile(Path("typed.lin")), 2) << firstReader.LastLoadErrorDetail().toStdString();
    ASSERT_EQ(first.Count(), 2);
    // The second point was typed as 300 cm and 2.4 hl, so the older reader must find 3 m and 240
    // l. The comparison allows for single precision.
    EXPECT_FLOAT_EQ(first.Items(1)->InputValue(), 3.0f);
    EXPECT_FLOAT_EQ(first.Items(1)->OutputValue(), 240.0f);

    List()->DelAllItems();
    ASSERT_EQ(saver.LoadFromFile(Path("typed.lin")), 2);
    // Once read back from the file the device values count as known, and the typed 150 cm is kept
    // beside the 1.5 m worked out from it.
    EXPECT_FALSE(List()->Items(0)->DevValuesUnknown());
    EXPECT_DOUBLE_EQ(List()->Items(0)->InputValue(), 1.5);
    EXPECT_DOUBLE_EQ(List()->Items(0)->UserInputValue(), 150.0);
}

} // namespace
