// A table saved in any form of either generation loads back as it was saved:
// every point's values, number and units (text and code), the user pair of a
// second-generation point, and the columns' units; the table it loads into
// keeps its own settings (limit, follow-codes, conversion switches, enabled
// mode). The CSV form names one unit per column, which every point takes with
// its code; the older text form names none: its values are in the table's own
// units.
#include "files/VMTSaveAndLoader.h"
#include "files/VMTSaveAndLoaderVMTV3.h"

#include "FilesTestSupport.h"
#include "core/HARTDeviceCodes.h"
#include "core/HARTUnitCodeTable.h"

using namespace filestest;

namespace {

struct TRoundTripPoint {
    double in, out;
    TVMTUnit inUnit, outUnit;
};

// What the file is expected to give each point: its own units, the columns'
// (CSV), or the target table's own (older text form).
enum class TRoundTripUnitsFrom { Point, Column, Target };

struct TRoundTripForm {
    const char* name;
    TRoundTripUnitsFrom units;
};

const TRoundTripForm kRoundTripForms[] = {
    { "t.lin", TRoundTripUnitsFrom::Point },
    { "t.xml", TRoundTripUnitsFrom::Point },
    { "t.csv", TRoundTripUnitsFrom::Column },
    { "t.dat", TRoundTripUnitsFrom::Target }, // the older text form, known by its content
};

// Each point in units of its own: a file that holds them gives them back.
const TRoundTripPoint kRoundTripPoints[] = {
    { 1, 0.5, { QStringLiteral("m"), 45 }, { QStringLiteral("CuMt"), 43 } },
    { 5, 1000, { QStringLiteral("m"), 45 }, { QStringLiteral("liter"), 41 } },
    { 900, 1.8, { QStringLiteral("cm"), 48 }, { QStringLiteral("CuMt"), 43 } },
};

// The older text form: values only, a full stop for the decimal mark.
QByteArray RoundTripOldText()
{
    QByteArray text = ";Tarvo Linarisation table\r\n";
    for (const TRoundTripPoint& p : kRoundTripPoints)
        text += QByteArray::number(p.in) + ' ' + QByteArray::number(p.out) + "\r\n";
    return text;
}

// A unit as the failure messages show it.
std::string RoundTripUnitText(const TVMTUnit& u)
{
    return (u.Str + QLatin1Char('/') + QString::number(u.Code)).toStdString();
}

TVMTUnit RoundTripExpected(const TRoundTripForm& form, TVMTUnit fromPoint, TVMTUnit fromColumn, TVMTUnit fromTarget)
{
    switch (form.units) {
    case TRoundTripUnitsFrom::Point: return fromPoint;
    case TRoundTripUnitsFrom::Column: return fromColumn;
    case TRoundTripUnitsFrom::Target: return fromTarget;
    }
    return {};
}

class VMTFormsRoundTrip : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        ident.SetFactoryID(hartcodes::kMakerManufacturerCode);
        ident.SetTypeID(hartcodes::kDevTypePL350);
        ls.InitDefaultLocalSettings();
        ls.SetLocalSettingsMode(LSMode_Manual);
        ls.SetDecimalSeparator(QLatin1Char(','));
    }
    QString Path(const char* name) const { return dir.filePath(QLatin1String(name)); }
    template <class TSaver, class THolder>
    void Bind(TSaver& saver, THolder& holder)
    {
        saver.SetSavingVMTHolder(&holder);
        saver.SetDeviceInfo(&ident);
        saver.SetLocalSettings(&ls);
    }
    // The file of a form: saved by the program, or (the older text form, which
    // nothing writes any more) as such a file holds the points.
    void WriteForm(TSaveAndLoader& saver, const TRoundTripForm& form)
    {
        if (form.units == TRoundTripUnitsFrom::Target)
            WriteBytes(Path(form.name), RoundTripOldText());
        else
            ASSERT_EQ(saver.SaveToFile(Path(form.name), true), 3);
    }

    QTemporaryDir dir;
    TDeviceIdentData ident;
    TMyLocalSettingsInfo ls;
    THARTUnitCodeTableComp units;
};

// The second generation, as the OC table of a model window holds it: units
// that follow their codes through the unit table, the engine's limit, the
// window's conversion switches.
TEST_F(VMTFormsRoundTrip, SecondGenerationEveryForm)
{
    TVMTableHolder_V3 source;
    TVMTableItems_V3* s = source.VMTable();
    for (const TRoundTripPoint& p : kRoundTripPoints)
        ASSERT_NE(s->AddNewItemWithUserData(s->Count() + 1, s->Count() + 1, { p.in, p.out, p.in, p.out },
                                            { p.inUnit, p.outUnit, p.inUnit, p.outUnit }, QString()),
                  nullptr);
    s->Items(2)->SetNoIndex(7); // a number of its own
    TVMTSaveAndLoaderVMTV3 saver;
    Bind(saver, source);

    for (const TRoundTripForm& form : kRoundTripForms) {
        SCOPED_TRACE(form.name);
        ASSERT_NO_FATAL_FAILURE(WriteForm(saver, form));

        TVMTableHolder_V3 shown;
        shown.SetUnitCodeTableComp(&units);
        TVMTableItems_V3* t = shown.VMTable();
        t->SetTableMaxSize(32);
        t->SetAutoUnitDimByUnitCode(true);
        t->SetAutoConvertByUnitCodeEnabled(true);
        t->SetAutoConvertByUnitCodeEnabledColumn(vmtcUserInput, true);
        shown.EnabledUsedModeSettings()->SetUsedMode(tcpeUMode_UsedParamOnOffValueState);
        t->SetInputAndOutputValueUnit(QStringLiteral("ft"), 44, QStringLiteral("gal"), 40);
        t->AddNewItem(3, 4, QString()); // what the table held before

        TVMTSaveAndLoaderVMTV3 loader;
        Bind(loader, shown);
        ASSERT_EQ(loader.LoadFromFile(Path(form.name)), 3);
        EXPECT_EQ(loader.LastErrorCodeATLoad(), 0);

        ASSERT_EQ(t->Count(), 3);
        const TVMTUnit targetIn { QStringLiteral("ft"), 44 }, targetOut { QStringLiteral("gal"), 40 };
        for (int i = 0; i < 3; ++i) {
            SCOPED_TRACE(i);
            const TVMTableItem_V3* p = t->Items(i);
            const TRoundTripPoint& e = kRoundTripPoints[i];
            EXPECT_DOUBLE_EQ(p->InputValue(), e.in);
            EXPECT_DOUBLE_EQ(p->OutputValue(), e.out);
            EXPECT_EQ(p->NoIndex(), form.units == TRoundTripUnitsFrom::Point && i == 2 ? 7 : i + 1);
            const TVMTUnit in = RoundTripExpected(form, e.inUnit, kRoundTripPoints[0].inUnit, targetIn);
            const TVMTUnit out = RoundTripExpected(form, e.outUnit, kRoundTripPoints[0].outUnit, targetOut);
            EXPECT_EQ(RoundTripUnitText(p->Unit(vmtcInput)), RoundTripUnitText(in));
            EXPECT_EQ(RoundTripUnitText(p->Unit(vmtcOutput)), RoundTripUnitText(out));
            // No user values in these files: the user pair is the device pair.
            EXPECT_DOUBLE_EQ(p->UserInputValue(), e.in);
            EXPECT_DOUBLE_EQ(p->UserOutputValue(), e.out);
            EXPECT_EQ(RoundTripUnitText(p->Unit(vmtcUserInput)), RoundTripUnitText(in));
            EXPECT_EQ(RoundTripUnitText(p->Unit(vmtcUserOutput)), RoundTripUnitText(out));
            EXPECT_TRUE(p->ValueOkValid());
            EXPECT_TRUE(p->AutoUnitStrByUnitCodeOn()) << "the point follows the table's codes";
        }
        // The columns are those of the first point; the table's settings stay.
        EXPECT_EQ(RoundTripUnitText(t->ColumnUnit(vmtcUserOutput)), RoundTripUnitText(t->Items(0)->Unit(vmtcOutput)));
        EXPECT_TRUE(t->AutoUnitDimByUnitCode());
        EXPECT_TRUE(t->AutoConvertByUnitCodeEnabled());
        EXPECT_TRUE(t->AutoConvertByUnitCodeEnabledColumn(vmtcUserInput));
        EXPECT_EQ(t->TableMaxSize(), 32);
        EXPECT_EQ(shown.EnabledUsedModeSettings()->UsedMode(), tcpeUMode_UsedParamOnOffValueState);
    }
}

// A file that gives a unit code its engine text ("CuMtr") loads into a table
// whose texts follow the codes with the table's text for that code.
TEST_F(VMTFormsRoundTrip, SecondGenerationOneTextForAUnit)
{
    // A table whose points took the engine's text for cubic metres.
    TVMTableHolder_V3 source;
    for (double in : { 1.0, 2.0 })
        source.VMTable()->AddNewItem(int(in), int(in), in, QStringLiteral("m"), 45, in / 2, QStringLiteral("CuMtr"), 43,
                                     QString());
    TVMTSaveAndLoaderVMTV3 saver;
    saver.SetSavingVMTHolder(&source);
    saver.SetDeviceInfo(&ident);
    TVMTableHolder_V3 shown;
    shown.SetUnitCodeTableComp(&units);
    shown.VMTable()->SetAutoUnitDimByUnitCode(true);
    TVMTSaveAndLoaderVMTV3 loader;
    loader.SetSavingVMTHolder(&shown);
    loader.SetDeviceInfo(&ident);
    for (const char* name : { "e.lin", "e.csv" }) {
        SCOPED_TRACE(name);
        ASSERT_EQ(saver.SaveToFile(Path(name), true), 2);
        ASSERT_EQ(loader.LoadFromFile(Path(name)), 2) << loader.LastErrorCodeATLoad();
        for (int i = 0; i < 2; ++i)
            for (TVMTColumn col : { vmtcOutput, vmtcUserOutput })
                EXPECT_EQ(RoundTripUnitText(shown.VMTable()->Items(i)->Unit(col)), "CuMt/43");
    }
}

// The first generation: its own form, plain XML, CSV and the older text form.
TEST_F(VMTFormsRoundTrip, FirstGenerationEveryForm)
{
    TVMTHolder source;
    for (const TRoundTripPoint& p : kRoundTripPoints) {
        TVMTItem* it = source.Add();
        ASSERT_NE(it, nullptr);
        source.UpdateItem(source.Count() - 1, float(p.in), p.inUnit.Str, p.inUnit.Code, float(p.out), p.outUnit.Str,
                          p.outUnit.Code, QString());
    }
    source.Items(2)->SetNoIndex(7);
    TVMTSaveAndLoader saver;
    Bind(saver, source);

    for (const TRoundTripForm& form : kRoundTripForms) {
        SCOPED_TRACE(form.name);
        ASSERT_NO_FATAL_FAILURE(WriteForm(saver, form));

        TVMTHolder shown;
        shown.SetTableMaxSize(32);
        shown.SetInputAndOutputDimUnit(QStringLiteral("ft"), 44, QStringLiteral("gal"), 40);
        shown.AddNewItem(3, 4, QString());
        TVMTSaveAndLoader loader;
        Bind(loader, shown);
        ASSERT_EQ(loader.LoadFromFile(Path(form.name)), 3);
        EXPECT_EQ(loader.LastErrorCodeATLoad(), 0);

        ASSERT_EQ(shown.Count(), 3);
        for (int i = 0; i < 3; ++i) {
            SCOPED_TRACE(i);
            const TVMTItem* p = shown.Items(i);
            const TRoundTripPoint& e = kRoundTripPoints[i];
            EXPECT_FLOAT_EQ(p->InputValue(), float(e.in));
            EXPECT_FLOAT_EQ(p->OutputValue(), float(e.out));
            EXPECT_EQ(p->NoIndex(), form.units == TRoundTripUnitsFrom::Point && i == 2 ? 7 : i + 1);
            const TVMTUnit in = RoundTripExpected(form, e.inUnit, kRoundTripPoints[0].inUnit, { QStringLiteral("ft"), 44 });
            const TVMTUnit out = RoundTripExpected(form, e.outUnit, kRoundTripPoints[0].outUnit, { QStringLiteral("gal"), 40 });
            EXPECT_EQ(RoundTripUnitText({ p->InputDimStr(), p->InputDimCode() }), RoundTripUnitText(in));
            EXPECT_EQ(RoundTripUnitText({ p->OutputDimStr(), p->OutputDimCode() }), RoundTripUnitText(out));
            EXPECT_TRUE(p->ValueOkValid());
        }
        EXPECT_EQ(shown.TableMaxSize(), 32);
    }
}

} // namespace
