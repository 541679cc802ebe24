// A table file's values reach the device in its table's units: a load
// converts them (and says so), or refuses the file naming the point whose
// unit cannot be converted; where the device's units are not known the
// values keep the file's units. A table typed in the user's units whose
// device values were not worked out is saved without them, reads back as
// typed, and the first generation's reader refuses it rather than take (0, 0).
#include "files/VMTSaveAndLoader.h"
#include "files/VMTSaveAndLoaderVMTV3.h"

#include "FilesTestSupport.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace filestest;

namespace {

constexpr uint8_t kMetre = 45, kCentimetre = 48, kLitre = 41, kCubicMetre = 43, kKilogram = 61;

// A .lin file of one table whose points are in the given units.
QByteArray LinFile(const QTemporaryDir& dir, const char* name, TVMTUnit in, TVMTUnit out,
                   std::initializer_list<std::pair<double, double>> points)
{
    TVMTableHolder_V3 source;
    source.VMTable()->SetInputAndOutputValueUnit(in.Str, in.Code, out.Str, out.Code);
    for (auto [i, o] : points)
        source.VMTable()->AddNewItem(i, o, QString());
    TVMTSaveAndLoaderVMTV3 saver;
    saver.SetSavingVMTHolder(&source);
    return SavedFileBytes(saver, dir, name, int(points.size()));
}

struct TUnitsCase {
    const char* name;
    const char* fileName;
    QByteArray bytes;
    bool deviceUnitsKnown;
    QList<double> inputs, outputs; // the device values taken (empty: refused)
    uint8_t inputCode, outputCode;
    const char* says; // the note, or the refusal's reason
};

class VMTDeviceUnitsFiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        BindTableLoader(loader, target);
    }
    QList<double> Column(TVMTColumn c) const
    {
        QList<double> v;
        for (int i = 0; i < target.VMTable()->Count(); ++i)
            v << target.VMTable()->Items(i)->Value(c);
        return v;
    }

    QTemporaryDir dir;
    TVMTableHolder_V3 target;
    TVMTSaveAndLoaderVMTV3 loader;
};

TEST_F(VMTDeviceUnitsFiles, AFilesValuesAreConvertedIntoTheDevicesTableUnits)
{
    const QByteArray litres = "Source [m];Output [l]\r\n0,00;0,50\r\n1,00;1,00\r\n";
    const TUnitsCase cases[] = {
        { "CSV in litres", "t.csv", litres, true, { 0, 1 }, { 0.0005, 0.001 }, kMetre, kCubicMetre,
          "The file's values are converted into the units of the device's table: the output values from l into CuMt." },
        { "CSV, columns separated by a comma", "t.csv", "Source [cm],Output [liter]\r\n50.0,500.0\r\n150.0,1000.0\r\n", true,
          { 0.5, 1.5 }, { 0.5, 1 }, kMetre, kCubicMetre,
          "the source values from cm into m; the output values from liter into CuMt." },
        { ".lin in litres", "t.lin",
          LinFile(dir, "litres.lin", { QStringLiteral("m"), kMetre }, { QStringLiteral("liter"), kLitre }, { { 1, 1000 }, { 2, 3000 } }),
          true, { 1, 2 }, { 1, 3 }, kMetre, kCubicMetre, "the output values from liter into CuMt" },
        { "already in the device's units", "t.csv", "Source [m];Output [CuMt]\r\n1,00;2,00\r\n2,00;3,00\r\n", true,
          { 1, 2 }, { 2, 3 }, kMetre, kCubicMetre, "" },
        { "the device's units not known: as the file gives them", "t.csv", litres, false, { 0, 1 }, { 0.5, 1 }, kMetre,
          kLitre, "" },
        { "a mass into a volume", "t.csv", "Source [m];Output [kg]\r\n1,00;2,00\r\n2,00;3,00\r\n", true, {}, {}, 0, 0,
          "point 1: its output value 2 kg cannot be converted into CuMt, the unit of the device's table outputs." },
    };
    for (const TUnitsCase& c : cases) {
        SCOPED_TRACE(c.name);
        target.VMTable()->DelAllItems();
        target.VMTable()->SetDeviceTableUnits({ QStringLiteral("m"), kMetre }, { QStringLiteral("CuMt"), kCubicMetre },
                                              c.deviceUnitsKnown);
        if (!c.deviceUnitsKnown) {
            TVMTableHolder_V3 fresh;
            target.Assign(&fresh);
        }
        const int loaded = loader.LoadFromBytes(c.bytes, QLatin1String(c.fileName));
        if (c.outputs.isEmpty()) {
            EXPECT_EQ(loaded, 0);
            EXPECT_EQ(loader.LastErrorCodeATLoad(), slerr::BadRow);
            EXPECT_TRUE(loader.LastLoadErrorDetail().contains(QString::fromUtf8(c.says)))
                << loader.LastLoadErrorDetail().toStdString();
            EXPECT_TRUE(loader.LoadNote().isEmpty());
            continue;
        }
        ASSERT_EQ(loaded, c.outputs.size()) << loader.LastLoadErrorDetail().toStdString();
        const QList<double> inputs = Column(vmtcInput), outputs = Column(vmtcOutput);
        for (qsizetype i = 0; i < c.outputs.size(); ++i) {
            EXPECT_DOUBLE_EQ(inputs[i], c.inputs[i]) << i;
            EXPECT_DOUBLE_EQ(outputs[i], c.outputs[i]) << i;
            EXPECT_EQ(target.VMTable()->Items(int(i))->InputUnitCode(), c.inputCode);
            EXPECT_EQ(target.VMTable()->Items(int(i))->OutputUnitCode(), c.outputCode);
        }
        if (*c.says)
            EXPECT_TRUE(loader.LoadNote().contains(QString::fromUtf8(c.says))) << loader.LoadNote().toStdString();
        else
            EXPECT_TRUE(loader.LoadNote().isEmpty()) << loader.LoadNote().toStdString();
    }
}

// The user values stay as the file gives them: only what the device gets is converted.
TEST_F(VMTDeviceUnitsFiles, UserValuesStayInTheFilesUnits)
{
    target.VMTable()->SetDeviceTableUnits({ QStringLiteral("m"), kMetre }, { QStringLiteral("CuMt"), kCubicMetre }, true);
    ASSERT_EQ(loader.LoadFromBytes("Source [m];Output [l]\r\n0,00;500,00\r\n1,00;1000,00\r\n", QStringLiteral("t.csv")), 2);
    const TVMTableItem_V3* p = target.VMTable()->Items(1);
    EXPECT_DOUBLE_EQ(p->OutputValue(), 1.0);
    EXPECT_DOUBLE_EQ(p->UserOutputValue(), 1000.0);
    EXPECT_EQ(p->UserOutputUnitCode(), 41);
}

// Points typed in the user's units and not calculated: the table file holds
// every point's device values, worked out as it is written (never (0, 0),
// which the device takes for its table's end), and both generations read it.
// Where they cannot be worked out the file is not written. Files of older
// versions, which gave such a point its user pair alone, still read as typed in
// the second generation; the first generation refuses them, saying why.
TEST_F(VMTDeviceUnitsFiles, UncalculatedPointsAreSavedWithTheirDeviceValues)
{
    TVMTableHolder_V3 typed;
    TVMTableItems_V3* list = typed.VMTable();
    list->SetInputAndOutputValueUnit(QStringLiteral("m"), kMetre, QStringLiteral("CuMt"), kCubicMetre);
    list->SetUserInputAndOutputValueUnit(QStringLiteral("cm"), kCentimetre, QStringLiteral("liter"), kLitre);
    list->SetUserValueModeUsedOn(true);
    // Point 1 calculated, points 2 and 3 typed only.
    list->AddNewItemWithUserData(0.5, 0.25, 50, 250, QString());
    for (const auto& [in, out] : { std::pair { 100.0, 500.0 }, std::pair { 200.0, 900.0 } }) {
        TVMTableItem_V3* p = list->AddNewItemWithUserData(0, 0, in, out, QString());
        p->SetUserValuesTyped(true);
        p->SetDevValuesUnknown();
    }
    TVMTSaveAndLoaderVMTV3 saver;
    saver.SetSavingVMTHolder(&typed);
    EXPECT_EQ(saver.SaveToFile(dir.filePath(QStringLiteral("none.lin")), true), 0) << "nothing works them out";
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("none.lin"))));
    EXPECT_TRUE(saver.LastSaveErrorText().contains(QStringLiteral("point 2"))) << saver.LastSaveErrorText().toStdString();
    // As the unit panel works them out (cm and liter into m and CuMt).
    saver.SetTypedDevValues([](const TVMTableItems_V3& t, std::vector<TVMTDevPair>& pairs, QString&) {
        for (int i = 0; i < t.Count(); ++i)
            pairs.push_back({ t.Items(i)->UserInputValue() / 100, t.Items(i)->UserOutputValue() / 1000 });
        return true;
    });
    const QByteArray file = SavedFileBytes(saver, dir, "typed.lin", 3);
    const QByteArray second = file.mid(file.indexOf("<Item ID=\"2\""));
    const QByteArray item2 = second.left(second.indexOf("/>"));
    // The file writes the decimal separator of the user's settings (a comma under de_DE).
    const QByteArray halfText = "0" + QString(saver.LocalSettings()->DecimalSeparator()).toLatin1() + "5";
    const QByteArray ninth = "0" + QString(saver.LocalSettings()->DecimalSeparator()).toLatin1() + "9";
    EXPECT_TRUE(item2.contains(" InputValue=\"1\"") && item2.contains(" OutputValue=\"" + halfText + "\"")) << item2.constData();
    EXPECT_TRUE(item2.contains("UserInputValue=\"100\"") && item2.contains("UserOutputValue=\"500\"")) << item2.constData();
    EXPECT_TRUE(list->Items(1)->DevValuesUnknown()) << "the table as it was";

    // Both generations read it.
    ASSERT_EQ(loader.LoadFromBytes(file, QStringLiteral("typed.lin")), 3) << loader.LastLoadErrorDetail().toStdString();
    const TVMTableItems_V3* back = target.VMTable();
    EXPECT_FALSE(back->Items(1)->DevValuesUnknown());
    EXPECT_DOUBLE_EQ(back->Items(2)->InputValue(), 2.0);
    EXPECT_DOUBLE_EQ(back->Items(2)->UserOutputValue(), 900.0);
    TVMTHolder firstGen;
    TVMTSaveAndLoader firstLoader;
    BindTableLoader(firstLoader, firstGen);
    ASSERT_EQ(firstLoader.LoadFromBytes(file, QStringLiteral("typed.lin")), 3) << firstLoader.LastLoadErrorDetail().toStdString();
    EXPECT_FLOAT_EQ(firstGen.Items(1)->OutputValue(), 0.5f);

    // An older version's file: the typed points with their user pair alone.
    QByteArray older = file;
    for (const QByteArray& pair : { QByteArray(" InputValue=\"1\""), " OutputValue=\"" + halfText + "\"",
                                    QByteArray(" InputValue=\"2\""), " OutputValue=\"" + ninth + "\"" })
        older.replace(pair, QByteArray());
    ASSERT_EQ(loader.LoadFromBytes(older, QStringLiteral("typed.lin")), 3) << loader.LastLoadErrorDetail().toStdString();
    EXPECT_FALSE(back->Items(0)->DevValuesUnknown());
    EXPECT_DOUBLE_EQ(back->Items(0)->OutputValue(), 0.25);
    for (int i : { 1, 2 }) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(back->Items(i)->DevValuesUnknown());
        EXPECT_TRUE(back->Items(i)->UserValuesTyped());
        EXPECT_FALSE(back->Items(i)->ValueValid(vmtcInput));
        EXPECT_TRUE(back->Items(i)->UserPairKnown());
    }
    EXPECT_DOUBLE_EQ(back->Items(2)->UserOutputValue(), 900.0);
    TVMTHolder firstOlder;
    BindTableLoader(firstLoader, firstOlder);
    EXPECT_EQ(firstLoader.LoadFromBytes(older, QStringLiteral("typed.lin")), 0);
    EXPECT_EQ(firstLoader.LastErrorCodeATLoad(), slerr::FewerThanAnnounced);
    EXPECT_TRUE(firstLoader.LastLoadErrorDetail().contains(QStringLiteral("has no device values")))
        << firstLoader.LastLoadErrorDetail().toStdString();
    EXPECT_EQ(firstOlder.TableSize(), 0);

    // Half a device pair is no typed point.
    QByteArray half = older;
    half.replace("<Item ID=\"2\"", "<Item ID=\"2\" InputValue=\"1\"");
    EXPECT_EQ(loader.LoadFromBytes(half, QStringLiteral("typed.lin")), 0);
    EXPECT_TRUE(loader.LastLoadErrorDetail().contains(QStringLiteral("no \"OutputValue\""))) << loader.LastLoadErrorDetail().toStdString();
}

// The text form both generations write ends its last row: a reader may take a
// last row without its line end for one cut short.
TEST_F(VMTDeviceUnitsFiles, TheCsvSaverEndsItsLastRow)
{
    TVMTableHolder_V3 second;
    second.VMTable()->SetInputAndOutputValueUnit(QStringLiteral("m"), kMetre, QStringLiteral("CuMt"), kCubicMetre);
    second.VMTable()->AddNewItem(1, 350, QString());
    TVMTSaveAndLoaderVMTV3 secondSaver;
    secondSaver.SetSavingVMTHolder(&second);
    TVMTHolder firstGen;
    firstGen.SetInputAndOutputDimUnit(QStringLiteral("m"), kMetre, QStringLiteral("CuMt"), kCubicMetre);
    firstGen.AddNewItem(1, 350, QString());
    TVMTSaveAndLoader firstSaver;
    firstSaver.SetSavingVMTHolder(&firstGen);
    for (const QByteArray& bytes : { SavedFileBytes(secondSaver, dir, "second.csv", 1), SavedFileBytes(firstSaver, dir, "first.csv", 1) }) {
        EXPECT_TRUE(bytes.endsWith(",00\r\n") || bytes.endsWith(".00\r\n")) << bytes.constData();
        EXPECT_EQ(bytes.count("\r\n"), bytes.count('\n')) << "every line ends with CR LF";
    }
}

} // namespace
