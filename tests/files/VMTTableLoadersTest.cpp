// What the table files of both generations do alike: the same cases run over
// the first- and the second-generation loader.
#include "files/VMTSaveAndLoader.h"
#include "files/VMTSaveAndLoaderVMTV3.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <vector>

namespace {

// A point as the tests give it to either generation; valid becomes the point's SetValueOkValid
// mark, which decides whether the default save mode takes it.
struct TPoint {
    double input;
    double output;
    bool valid;
};

// The typed tests reach the first generation only through these names, so a test body never
// depends on which table it runs over. The members must match those of SecondGen one for one.
struct FirstGen {
    using TLoader = TVMTSaveAndLoader;
    using THolder = TVMTHolder;
    // This table takes single precision, so test inputs that are compared exactly afterwards must
    // be numbers a float holds exactly, such as 0.5 and 2.5.
    static void Fill(THolder& h, const std::vector<TPoint>& points)
    {
        h.SetInputAndOutputDimUnit(QStringLiteral("m"), 45, QStringLiteral("l"), 41);
        for (const TPoint& p : points)
            h.AddNewItem(float(p.input), float(p.output), QString())->SetValueOkValid(p.valid);
    }
    static std::vector<double> Inputs(const THolder& h)
    {
        std::vector<double> v;
        for (int i = 0; i < h.Count(); ++i)
            v.push_back(h.Items(i)->InputValue());
        return v;
    }
    static void SaveAll(TLoader& l) { l.SaveAndLoadSettings()->SetSaveModeSettings(svmt_All); }
    static void NoDeviceBlock(TLoader&) {} // the plain XML form has none
};

// Here the holder wraps the table, so points are reached through VMTable(), and the values stay in
// double precision.
struct SecondGen {
    using TLoader = TVMTSaveAndLoaderVMTV3;
    using THolder = TVMTableHolder_V3;
    static void Fill(THolder& h, const std::vector<TPoint>& points)
    {
        h.VMTable()->SetInputAndOutputValueUnit(QStringLiteral("m"), 45, QStringLiteral("l"), 41);
        for (const TPoint& p : points)
            h.VMTable()->AddNewItem(p.input, p.output, QString())->SetValueOkValid(p.valid);
    }
    static std::vector<double> Inputs(const THolder& h)
    {
        std::vector<double> v;
        for (int i = 0; i < h.VMTable()->Count(); ++i)
            v.push_back(h.VMTable()->Items(i)->InputValue());
        return v;
    }
    static void SaveAll(TLoader& l) { l.SaveAndLoadSettings()->SetSaveModeSettings(tvmtslMode_All); }
    // The XML in the refusal test has no device block, so this loader is set to the form without
    // one and both generations can be given the same bytes.
    static void NoDeviceBlock(TLoader& l) { l.SaveAndLoadSettings()->SetAddDevInfoOn(false); }
};

template <class TGen>
class VMTTableLoaders : public ::testing::Test {
protected:
    // The loader works on the holder by pointer. It stands after the holder among the members and
    // is therefore destroyed first.
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        loader.SetSavingVMTHolder(&holder);
        loader.SetMonitoringDeviceInfoIsMatchOn(false);
    }
    QString Path(const char* name) const { return dir.filePath(QLatin1String(name)); }

    QTemporaryDir dir;
    typename TGen::THolder holder;
    typename TGen::TLoader loader;
};

using Generations = ::testing::Types<FirstGen, SecondGen>;
// Every test below runs once for each listed type, with TypeParam standing for FirstGen or
// SecondGen.
TYPED_TEST_SUITE(VMTTableLoaders, Generations);

// A save that returns 0 has three different causes here, told apart only by the error code: no
// holder set, a holder without points, and points of which the save mode selects none.
TYPED_TEST(VMTTableLoaders, SaveCountsTheSelectedPointsOrSaysWhyNone)
{
    auto& loader = this->loader;
    typename TypeParam::TLoader unbound;
    EXPECT_EQ(unbound.SaveToFile(this->Path("none.csv"), true), 0);
    EXPECT_EQ(unbound.LastErrorCodeATSave(), slerr::NoHolder);
    EXPECT_EQ(loader.SaveToFile(this->Path("empty.csv"), true), 0);
    EXPECT_EQ(loader.LastErrorCodeATSave(), slerr::HolderEmpty);

    // Both points are marked invalid, so the default mode selects nothing and must not leave a
    // file behind. With the mode for all points the same table writes 2.
    TypeParam::Fill(this->holder, { { 1, 10, false }, { 2, 20, false } });
    EXPECT_EQ(loader.SaveToFile(this->Path("invalid.csv"), true), 0);
    EXPECT_EQ(loader.LastErrorCodeATSave(), slerr::NothingSelected);
    EXPECT_FALSE(QFileInfo::exists(this->Path("invalid.csv")));
    TypeParam::SaveAll(loader);
    EXPECT_EQ(loader.SaveToFile(this->Path("all.csv"), true), 2);
    EXPECT_EQ(loader.LastErrorCodeATSave(), 0);
}

TYPED_TEST(VMTTableLoaders, CsvKeepsOnlyTheValidPointsAndReadsBackWhole)
{
    auto& loader = this->loader;
    TypeParam::Fill(this->holder, { { 0.5, 5, true }, { 1.5, 15, false }, { 2.5, 25, true } });
    ASSERT_EQ(loader.SaveToFile(this->Path("t.csv"), true), 2);

    typename TypeParam::THolder other;
    // The receiving table starts with a point of its own, source 9. Its absence at the end shows
    // that loading replaces the points and does not append to them.
    TypeParam::Fill(other, { { 9, 9, true } });
    loader.SetSavingVMTHolder(&other);
    // Starts at -1, so a callback that never came can be told from one that reported 0 points.
    int completed = -1;
    loader.OnLoadCompleted = [&](TObject*, int count, int) { completed = count; };
    EXPECT_EQ(loader.LoadFromFile(this->Path("t.csv")), 2);
    EXPECT_EQ(loader.LastErrorCodeATLoad(), 0);
    EXPECT_EQ(completed, 2);
    EXPECT_EQ(TypeParam::Inputs(other), (std::vector<double> { 0.5, 2.5 }));
}

// A refused file must be recognised before the table is touched. In the "bad row" case a good row
// 0;0 comes first, and even that one must not reach the table.
TYPED_TEST(VMTTableLoaders, RefusedFilesLeaveTheTableAsItWas)
{
    auto& loader = this->loader;
    TypeParam::Fill(this->holder, { { 1, 10, true }, { 2, 20, true } });
    TypeParam::NoDeviceBlock(loader);
    // The checksum element is empty, and the last load below succeeds with this same header, so
    // the header is not what the XML cases are refused for.
    const QByteArray header = "<?xml version=\"1.0\"?><VMT_Settings_File><Header><Title>VMT</Title>"
                              "<Version>1.0.0.0</Version><ModuleVersion>2.0.0.0</ModuleVersion>"
                              "<LocalSettings DecimalSeparator=\".\" ListItemSeparator=\";\" DateFormat=\"yyyy.mm.dd\" "
                              "TimeFormat=\"h:mm:ss\"/><Record_Number>1</Record_Number><CRC_Checksum/></Header>";
    // The value 3.5e38 lies above the largest single precision number, about 3.4e38. Both
    // generations refuse it, also the second, whose table holds doubles.
    struct Case {
        const char* name;
        QByteArray bytes;
        const char* fileName;
        int code;
    } cases[] = {
        { "broken XML", "<VMT_Settings_File><Header>", "t.xml", slerr::ReadFailed },
        { "another root", "<?xml version=\"1.0\"?><Other/>", "t.xml", slerr::NoRootElement },
        { "no data element", header + "</VMT_Settings_File>", "t.xml", slerr::NoDataElement },
        { "beyond a single", "Source [m];Output [l]\r\n0;0\r\n1;3.5e38\r\n", "t.csv", slerr::ValueOutOfRange },
        { "bad row", "Source [m];Output [l]\r\n0;0\r\nx;y\r\n", "t.csv", slerr::BadRow },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(loader.LoadFromBytes(c.bytes, QLatin1String(c.fileName)), 0);
        EXPECT_EQ(loader.LastErrorCodeATLoad(), c.code);
        EXPECT_EQ(TypeParam::Inputs(this->holder), (std::vector<double> { 1, 2 }));
    }
    // The same data element with one point is taken whole.
    const QByteArray one = header
        + "<VMT_Data><Item ID=\"1\" InputValue=\"4\" InputUnit=\"m\" InputUnitCode=\"45\" OutputValue=\"40\" "
          "OutputUnit=\"l\" OutputUnitCode=\"41\"/></VMT_Data></VMT_Settings_File>";
    EXPECT_EQ(loader.LoadFromBytes(one, QStringLiteral("t.xml")), 1);
    // The last refused file left BadRow behind; a load that succeeds must set the code back to 0.
    EXPECT_EQ(loader.LastErrorCodeATLoad(), 0);
    EXPECT_EQ(TypeParam::Inputs(this->holder), (std::vector<double> { 4 }));

    // The bytes are the ones just accepted, so only the absent holder can be the cause of this
    // refusal.
    typename TypeParam::TLoader unbound;
    EXPECT_EQ(unbound.LoadFromBytes(one, QStringLiteral("t.xml")), 0);
    EXPECT_EQ(unbound.LastErrorCodeATLoad(), slerr::NoHolder);
}

} // namespace
