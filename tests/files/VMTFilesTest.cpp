/*
 * Saves a small first-generation table to files and loads files back into the same table, checking
 * the result codes, the number of points and the values. One loader object does both jobs: it is
 * bound to the fixture's table, so a load replaces the very points a save was made from. The loops
 * therefore empty or refill the table between files. Scripts give a second opinion: one test
 * inspects saved files through an outside reader, another loads files generated by a script.
 */
#include "files/VMTSaveAndLoader.h"

#include "FilesTestSupport.h"
#include "core/HARTDeviceCodes.h"

#include <QJsonArray>

using namespace filestest;

namespace {

class VMTFiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        ident.SetFactoryID(hartcodes::kMakerManufacturerCode);
        ident.SetTypeID(hartcodes::kDevTypeP350);
        table.SetInputAndOutputDimUnit(QStringLiteral("m"), 45, QStringLiteral("l"), 41);
        // Every value here has an exact binary form (1.5, 120.25), so the tests can compare floats
        // with plain equality after a trip through text.
        const float points[][2] = { { 0, 0 }, { 1.5f, 120.25f }, { 3, 240 }, { 4, 300 }, { 5, 310 } };
        for (auto& p : points)
            table.AddNewItem(p[0], p[1], QString());
        table.ReNumbering();
        // Points 2 and 4 are marked not valid, which leaves 1, 3 and 5: a save of valid points
        // gives 3, a save of all gives 5.
        table.Items(1)->SetValueOkValid(false);
        table.Items(3)->SetValueOkValid(false);
        saver.SetSavingVMTHolder(&table);
        saver.SetDeviceInfo(&ident);
        ls.InitDefaultLocalSettings();
        ls.SetLocalSettingsMode(LSMode_Manual);
        saver.SetLocalSettings(&ls);
    }
    QString Path(const char* name) const { return dir.filePath(QLatin1String(name)); }
    QList<float> Inputs() const
    {
        QList<float> v;
        for (int i = 0; i < table.Count(); ++i)
            v << table.Items(i)->InputValue();
        return v;
    }

    QTemporaryDir dir;
    TVMTHolder table;
    TDeviceIdentData ident;
    TMyLocalSettingsInfo ls;
    // Declared last, so it is destroyed before the table, identity and settings whose addresses it
    // was given.
    TVMTSaveAndLoader saver;
};

TEST_F(VMTFiles, ValidModeWritesValidPointsReadByPython)
{
    // No save mode has been set yet, so this covers the default, which leaves out the points
    // marked not valid.
    ASSERT_EQ(saver.SaveToFile(Path("t.lin"), false), 3);
    const QJsonObject o = ReadBack(Path("t.lin"), QStringLiteral("xml"));
    EXPECT_EQ(o[QStringLiteral("root")].toString(), QStringLiteral("VMT_Settings_File"));
    EXPECT_EQ(o[QStringLiteral("record")].toString(), QStringLiteral("3"));
    // The list's last entry is empty, hence the comma at the end of the joined text.
    EXPECT_EQ(o[QStringLiteral("device")].toVariant().toStringList().join(','),
              QStringLiteral("FactoryInfo,TypeInfo,SerialNumber,Tag,Descriptor,Messages,Date,97,161,"));
    const QJsonArray items = o[QStringLiteral("items")].toArray();
    ASSERT_EQ(items.size(), 3);
    QStringList names, third;
    // The second item written is the table's third point (3, 240), because point 2 was skipped;
    // its ID stays 3 rather than becoming its position in the file.
    for (const QJsonValue& kv : items[1].toArray()) {
        names << kv.toArray()[0].toString();
        third << kv.toArray()[1].toString();
    }
    EXPECT_EQ(names.join(','), QStringLiteral("ID,InputValue,InputUnit,InputUnitCode,OutputValue,OutputUnit,OutputUnitCode"));
    EXPECT_EQ(third.join(','), QStringLiteral("3,3,m,45,240,l,41"));

    saver.SaveAndLoadSettings()->SetSaveModeSettings(svmt_All);
    ASSERT_EQ(saver.SaveToFile(Path("t.csv"), false), 5);
    const QJsonArray rows = ReadBack(Path("t.csv"), QStringLiteral("csv"), QStringLiteral(";"))[QStringLiteral("rows")].toArray();
    // One header row and five points, so rows[2] is point 2, which the valid-only save left out.
    ASSERT_EQ(rows.size(), 6);
    EXPECT_EQ(rows[0].toVariant().toStringList().join('|'), QStringLiteral("Source [m]|Output [l]"));
    EXPECT_EQ(rows[2].toVariant().toStringList().join('|'), QStringLiteral("1,50|120,25"));
}

TEST_F(VMTFiles, OwnFilesReadBackUnderAnotherLocale)
{
    saver.SaveAndLoadSettings()->SetSaveModeSettings(svmt_All);
    for (const char* name : { "r.lin", "r.xml", "r.csv" }) {
        ASSERT_EQ(saver.SaveToFile(Path(name), true), 5) << name;
        TMyLocalSettingsInfo other;
        other.SetLocalSettingsMode(LSMode_Manual);
        // The file was written with a comma, as in "1,50", and is now read under settings that use
        // a full stop.
        other.SetDecimalSeparator(QLatin1Char('.'));
        saver.SetLocalSettings(&other);
        // Emptied first, so that matching values can only have come from the file.
        table.DelAllItems();
        EXPECT_EQ(saver.LoadFromFile(Path(name)), 5) << name;
        EXPECT_EQ(saver.LastErrorCodeATLoad(), 0) << name;
        EXPECT_EQ(Inputs(), QList<float>({ 0, 1.5f, 3, 4, 5 })) << name;
        EXPECT_EQ(table.Items(1)->OutputValue(), 120.25f) << name;
        EXPECT_EQ(table.InputDimStr(), QStringLiteral("m")) << name;
        EXPECT_EQ(table.OutputDimStr(), QStringLiteral("l")) << name;
        // The other settings end with this pass, so the saver must be pointed back at the
        // fixture's before then; the next save needs them too.
        saver.SetLocalSettings(&ls);
    }
}

TEST_F(VMTFiles, PythonFixturesAndTheirCodes)
{
    MakeFixtures("vmt_fixtures.py", dir.path());
    const QList<float> original = Inputs();
    struct Case {
        const char* file;
        int code;
        int taken;
        QList<float> inputs; // empty: the table is unchanged
        const char* outputUnit = "";
    } cases[] = {
        { "own.lin", 0, 3, { 0, 1.5f, 3 }, "l" },
        { "oldroot.lin", 0, 2, { 0, 2 }, "l" },
        { "point.xml", 0, 1, { 0.5f }, "l" },
        { "nodevice.lin", slerr::HeaderRefused, 0, {} },
        { "count.lin", slerr::FewerThanAnnounced, 0, {} },
        // The older text form names no unit: its values are in the table's own ("l").
        { "old.lin", 0, 3, { 0, 1.5f, 3 }, "l" },
        { "comma.csv", 0, 2, { 0.5f, 2.5f }, "m3" },
        { "semi.csv", slerr::BadRow, 0, {} }, // "bad;line" is no point: nothing is taken
        { "latin1.csv", 0, 1, { 1 }, "m³" },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(saver.LoadFromFile(Path(c.file)), c.taken) << c.file;
        EXPECT_EQ(saver.LastErrorCodeATLoad(), c.code) << c.file;
        // A refused file must leave the table exactly as it was, so no refill is needed before the
        // next case.
        if (c.inputs.isEmpty()) {
            EXPECT_EQ(Inputs(), original) << c.file;
            continue;
        }
        EXPECT_EQ(Inputs(), c.inputs) << c.file;
        // Decoded as UTF-8 because an expected unit can go beyond ASCII, as "m³" does.
        EXPECT_EQ(table.OutputDimStr(), QString::fromUtf8(c.outputUnit)) << c.file;
        if (QLatin1String(c.file) == QLatin1String("old.lin")) {
            EXPECT_FALSE(table.Items(0)->ValueOkValid()); // 0.0 0.0 is no point
            EXPECT_TRUE(table.Items(1)->ValueOkValid());
        }
        table.DelAllItems();
        // Only inputs are compared, so each serves as its own output. No units are set here:
        // old.lin expects the table's own "l" and so has to stay ahead of comma.csv, which brings
        // in "m3".
        for (float v : original)
            table.AddNewItem(v, v, QString());
    }
}

} // namespace
