// Table files written by someone else: a row we cannot read, or a number the
// table cannot hold, refuses the whole file with a code of its own and leaves
// the table as it was.
#include "files/VMTSaveAndLoader.h"

#include "FilesTestSupport.h"

#include <cmath>

using namespace filestest;

namespace {

// Fixture with a table of three rows and a loader that works on it. The rows matter: a refused
// file has to leave the outputs 0, 10 and 20 behind, which an empty table could not show.
class HostileTableFiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        table.SetInputAndOutputDimUnit(QStringLiteral("m"), 45, QStringLiteral("l"), 41);
        for (int i = 0; i < 3; ++i)
            table.AddNewItem(float(i), float(10 * i), QString());
        saver.SetSavingVMTHolder(&table);
        saver.SetMonitoringDeviceInfoIsMatchOn(false);
    }
    // Copies the output column by value, so a list taken before a load keeps its numbers whatever
    // the load then does to the table.
    QList<float> Outputs() const
    {
        QList<float> v;
        for (int i = 0; i < table.Count(); ++i)
            v << table.Items(i)->OutputValue();
        return v;
    }

    // Declared before the saver, which is given its address in SetUp. Members are destroyed in
    // reverse order, so the table outlives the saver that points to it.
    TVMTHolder table;
    TVMTSaveAndLoader saver;
};

struct TRowCase {
    const char* name;
    const char* row;
};

TEST_F(HostileTableFiles, CsvWithABadRowIsRefusedWhole)
{
    // The rows fail in different ways: 1e999 is beyond even a double, "1,50" is one number with a
    // decimal comma and has no second field, and "7;" has the separator but nothing behind it.
    const TRowCase cases[] = {
        { "NaN", "NaN;1" },         { "infinity", "1;Inf" },     { "out of range", "1e999;2" },
        { "hex", "0x10;2" },        { "junk", "abc;def" },        { "cut-off line", "1,50" },
        { "one field", "7;" },      { "sign only", "-;1" },
    };
    const QList<float> before = Outputs();
    for (const TRowCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The bad row stands between two good ones. A loader that stored rows as it read them
        // would already have changed the table on meeting it, and the comparison with the old
        // outputs would fail.
        const QByteArray file = QByteArrayLiteral("Source [m];Output [l]\r\n0,50;1,50\r\n") + c.row
            + QByteArrayLiteral("\r\n2;3\r\n");
        EXPECT_EQ(saver.LoadFromBytes(file, QStringLiteral("t.csv")), 0);
        EXPECT_EQ(saver.LastErrorCodeATLoad(), slerr::BadRow);
        EXPECT_EQ(Outputs(), before);
    }
    // Blank lines are no rows; a clean file still loads.
    EXPECT_EQ(saver.LoadFromBytes("Source [m];Output [l]\r\n0,50;1,50\r\n\r\n2;3\r\n", QStringLiteral("t.csv")), 2);
    EXPECT_EQ(saver.LastErrorCodeATLoad(), 0);
    EXPECT_EQ(Outputs(), QList<float>({ 1.5f, 3 }));
}

// 3.5e38 is a fine double but no single: it must not become infinity.
TEST_F(HostileTableFiles, NumberBeyondSinglePrecisionIsRefused)
{
    // In the three forms the number sits in the second row, behind a good one. The .lin file has
    // it as the input value, the other two as the output value, so both columns are covered.
    struct Case {
        const char* fileName;
        QByteArray bytes;
        int code;
    } cases[] = {
        { "t.csv", "Source [m];Output [l]\r\n0;0\r\n1;3.5e38\r\n", slerr::ValueOutOfRange },
        { "t.lin", ";Tarvo Linarisation table\r\n0.0 0.0\r\n3.5e38 1.0\r\n", slerr::ValueOutOfRange },
        { "t.xml",
          "<?xml version=\"1.0\"?><VMT_Settings_File><Header><Title>VMT</Title><Version>1.0.0.0</Version>"
          "<ModuleVersion>2.0.0.0</ModuleVersion><LocalSettings DecimalSeparator=\".\" ListItemSeparator=\";\" "
          "DateFormat=\"yyyy.mm.dd\" TimeFormat=\"h:mm:ss\"/><Record_Number>2</Record_Number><CRC_Checksum/></Header><VMT_Data>"
          "<Item ID=\"1\" InputValue=\"0\" InputUnit=\"m\" InputUnitCode=\"45\" OutputValue=\"0\" OutputUnit=\"l\" OutputUnitCode=\"41\"/>"
          "<Item ID=\"2\" InputValue=\"1\" InputUnit=\"m\" InputUnitCode=\"45\" OutputValue=\"3.5e38\" OutputUnit=\"l\" OutputUnitCode=\"41\"/>"
          "</VMT_Data></VMT_Settings_File>",
          slerr::ValueOutOfRange },
    };
    const QList<float> before = Outputs();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fileName);
        EXPECT_EQ(saver.LoadFromBytes(c.bytes, QLatin1String(c.fileName)), 0);
        EXPECT_EQ(saver.LastErrorCodeATLoad(), c.code);
        EXPECT_EQ(Outputs(), before);
        for (float v : Outputs())
            EXPECT_TRUE(std::isfinite(v));
    }
}

} // namespace
