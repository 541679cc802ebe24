// What each file reader gives, case by case: the file text, the code and the
// text the user reads. A point takes the unit its text and its code name
// together: a code the text names where none is given, never a text beside a
// code of another unit (nor one no table knows without a code). A number
// ending in its decimal mark is refused wherever it stands, and every refusal
// names the file, the line where there is one, and what is wrong.
#include "files/ParameterFileTexts.h"
#include "files/ParameterSaveAndLoader.h"
#include "files/VMTSaveAndLoader.h"
#include "files/VMTSaveAndLoaderVMTV3.h"

#include "FilesTestSupport.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <vector>

using filestest::ChangeLastItem;
using filestest::FileBytes;
using filestest::LineOf;
using filestest::TChanged;

namespace readercases {

// A unit as the point holds it: "text:code".
QString UnitText(const QString& text, int code)
{
    // A unit that is not set, with no text and code 0, comes out as ":0", which is how the
    // expected lists below write it.
    return text + QLatin1Char(':') + QString::number(code);
}

// Shared by both fixtures, each with its own Run. Both compare detail as a whole string, so any
// change in a refusal's wording must be made here too. The parameter fixture uses units
// differently: there it holds the values of all the device's parameters after the load, not units.
struct TCase {
    const char* name;
    const char* fileName;
    QByteArray bytes;
    int code;             // 0: the file loads
    QString detail;       // the refusal's text, whole ("" with a file that loads)
    QStringList units = {}; // a file that loads: the units of its last point
};

// A changed table file refused at its last point with -15: why, after the file and the line.
TCase PointRefused(const char* name, const TChanged& changed, const QString& why)
{
    // The name "t.lin" stands both in the case and in the expected text, because a refusal quotes
    // the name handed to LoadFromBytes; change the two together. The reason why goes in with the
    // last arg call, and must itself end so that "the point's unit cannot be told." completes the
    // sentence, hence the endings ":" and ", so" in the cases.
    return { name, "t.lin", changed.bytes, slerr::BadRow,
             QStringLiteral("\"t.lin\", line %1: %2 the point's unit cannot be told.").arg(changed.line).arg(why) };
}

// ---------------------------------------------------------------- tables of both generations

class TableReaderCases : public ::testing::Test {
public:
    // Builds one table per generation and saves it, so that the cases start from bytes the program
    // itself wrote. The four units of the second generation's table all differ, so a point that
    // took a neighbouring column's unit shows up in V3LastUnits.
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        TVMTableItems_V3* list = v3.VMTable();
        list->SetInputAndOutputValueUnit(QStringLiteral("m"), 45, QStringLiteral("CuMt"), 43);
        list->SetUserInputAndOutputValueUnit(QStringLiteral("cm"), 48, QStringLiteral("liter"), 41);
        first.SetInputAndOutputDimUnit(QStringLiteral("m"), 45, QStringLiteral("liter"), 41);
        // The user's values are the device's values in the user's units: the third point is 1.5 m
        // and 3 cubic metres, beside 150 cm and 3000 litres.
        for (int i = 1; i <= 3; ++i) {
            list->AddNewItemWithUserData(0.5 * i, 1.0 * i, 50.0 * i, 1000.0 * i, QString());
            first.AddNewItem(float(0.5 * i), float(i), QString());
        }
        filestest::BindTableLoader(v3Loader, v3);
        filestest::BindTableLoader(firstLoader, first);
        // Switched on before the first save, because many cases edit the user columns' attributes
        // in the saved file; the first assertion on the bytes below checks that they are there.
        v3.SetUserValueModeUsedOn(true);
        v3File = filestest::SavedFileBytes(v3Loader, dir, "v3.lin", 3);
        // In this mode the file also carries the saved units, which v3File lacks; the cases on
        // SavedOutputUnit need them.
        v3Loader.SaveAndLoadSettings()->SetSaveModeSettings(tvmtslMode_All);
        v3AllFile = filestest::SavedFileBytes(v3Loader, dir, "v3all.lin", 3);
        // Set back because the test bodies go on using this loader, and one of them saves the
        // table again and searches the bytes.
        v3Loader.SaveAndLoadSettings()->SetSaveModeSettings(tvmtslMode_Valid);
        firstFile = filestest::SavedFileBytes(firstLoader, dir, "first.lin", 3);
        // The cases find their place by exact attribute text. If the saver wrote these attributes
        // otherwise, the edits would miss; a fatal failure in SetUp keeps the test body from
        // running at all.
        ASSERT_TRUE(v3File.contains("UserInputUnit=\"cm\" UserInputUnitCode=\"48\"")) << v3File.toStdString();
        ASSERT_TRUE(v3AllFile.contains("SavedInputUnitCode=\"45\"")) << v3AllFile.toStdString();
    }
    // Joins six units in a fixed order: device input and output, user input and output, then saved
    // input and output. For an unedited v3File that is "m:45 CuMt:43 cm:48 liter:41 :0 :0". The
    // expected lists and their indexes rely on this order, and the table must hold at least one
    // point.
    QString V3LastUnits() const
    {
        const TVMTableItem_V3* it = v3.VMTable()->LastItem();
        QStringList u;
        for (const TVMTColumn c : kVMTColumns)
            u << UnitText(it->Unit(c).Str, it->Unit(c).Code);
        for (const TVMTColumn c : { vmtcInput, vmtcOutput })
            u << UnitText(it->SavedUnit(c).Str, it->SavedUnit(c).Code);
        return u.join(QLatin1Char(' '));
    }
    // The first generation's points have no user or saved units here, so there are two entries:
    // the table of SetUp gives "m:45 liter:41".
    QString FirstLastUnits() const
    {
        const TVMTItem* it = first.Items(first.Count() - 1);
        return UnitText(it->InputDimStr(), it->InputDimCode()) + QLatin1Char(' ')
            + UnitText(it->OutputDimStr(), it->OutputDimCode());
    }
    // Each case from the same table; a refused one leaves it as it was.
    template <class TLoader, class THolder>
    void Run(TLoader& loader, THolder& holder, const std::vector<TCase>& cases, QString (TableReaderCases::*units)() const)
    {
        // The pointer to a member function lets one Run serve both generations: it is V3LastUnits
        // with the second and FirstLastUnits with the first, and must fit the holder passed beside
        // it.
        for (const TCase& c : cases) {
            SCOPED_TRACE(c.name);
            // A fresh copy for each case, taken before the load, since a file that loads replaces
            // the points in holder.
            THolder kept;
            kept.Assign(&holder);
            const QString before = (this->*units)();
            // The bytes go to the loader directly, without a file on disk. The name still matters:
            // refusals quote it, and its ending has a part in how the content is read.
            const int loaded = loader.LoadFromBytes(c.bytes, QLatin1String(c.fileName));
            EXPECT_EQ(loader.LastErrorCodeATLoad(), c.code);
            EXPECT_EQ(loader.LastLoadErrorDetail(), c.detail);
            // A refused case goes on to the next without restoring the table. The check above the
            // continue has to hold for the next case to start from the same points.
            if (c.code != 0) {
                EXPECT_EQ(loaded, 0);
                EXPECT_EQ((this->*units)(), before) << "a refused file changes nothing";
                continue;
            }
            EXPECT_GT(loaded, 0);
            EXPECT_EQ((this->*units)(), c.units.join(QLatin1Char(' ')));
            // Puts the table back after a load that succeeded. Without it the units one case took,
            // such as the saved units from v3AllFile, would be the starting point of the next.
            holder.Assign(&kept);
        }
    }

    // Members are destroyed in reverse order of declaration, so the loaders go before the holders
    // they were bound to, and the folder goes last. Keep the loaders declared after the holders.
    QTemporaryDir dir;
    TVMTableHolder_V3 v3;
    TVMTHolder first;
    TVMTSaveAndLoaderVMTV3 v3Loader;
    TVMTSaveAndLoader firstLoader;
    // The unedited bytes as SetUp saved them: the second generation's table without and with saved
    // units, and the first generation's table. Tests edit copies of them.
    QByteArray v3File, v3AllFile, firstFile;
};

// Device, user and saved units of the last point; the file of valid points carries no saved ones.
const QStringList kV3Units = { "m:45", "CuMt:43", "cm:48", "liter:41", ":0", ":0" };

// Each edit changes the units of the last point alone, which is the one V3LastUnits and
// FirstLastUnits read. A case that loads shows how the missing half of a unit was filled in; a
// refused one must name the attribute at fault.
TEST_F(TableReaderCases, APointsUnitIsItsTextAndCodeTogether)
{
    // The leading space takes the separator away with the attribute, and keeps the text from
    // fitting inside UserInputUnitCode, where no space stands before "Input".
    const TChanged noInputCode = ChangeLastItem(v3File, " InputUnitCode=\"45\"", "");
    const TChanged noOutputCode = ChangeLastItem(v3File, " OutputUnitCode=\"43\"", "");
    const TChanged noUserCode = ChangeLastItem(v3File, " UserOutputUnitCode=\"41\"", "");
    // Without a leading space the text could fit the end of a longer attribute name as well. The
    // value decides: in v3File the user's input code is 48, so only the device's column holds 45.
    const TChanged zeroCode = ChangeLastItem(v3File, "InputUnitCode=\"45\"", "InputUnitCode=\"0\"");
    // Made from v3AllFile, as v3File has no saved columns to edit.
    const TChanged noSavedCode = ChangeLastItem(v3AllFile, " SavedOutputUnitCode=\"43\"", "");
    // The text is emptied but code 45 stays. The point then keeps the empty text, so ":45" is
    // expected and not "m:45".
    const TChanged codeAlone = ChangeLastItem(v3File, "InputUnit=\"m\"", "InputUnit=\"\"");
    // With no code beside it, a known symbol is kept as written and only gains its code: "l"
    // becomes "l:41". Compare the next edit, where a code is present and its own name replaces the
    // text.
    const TChanged symbol = ChangeLastItem(v3File, "UserOutputUnit=\"liter\" UserOutputUnitCode=\"41\"", "UserOutputUnit=\"l\"");
    const TChanged ownText = ChangeLastItem(v3File, "InputUnit=\"m\"", "InputUnit=\"Meter\"");
    // Code 43 is a known code, but of CuMt, not of m. Text and code are each valid alone, and the
    // file is refused because nothing tells which of them is right.
    const TChanged disagree = ChangeLastItem(v3File, "InputUnitCode=\"45\"", "InputUnitCode=\"43\"");
    const TChanged userDisagree = ChangeLastItem(v3File, "UserInputUnitCode=\"48\"", "UserInputUnitCode=\"49\"");
    const TChanged unknownNoCode = ChangeLastItem(v3File, "OutputUnit=\"CuMt\" OutputUnitCode=\"43\"", "OutputUnit=\"Kubik\"");
    // Code 250 is in no unit table, so it cannot stand in for the unknown text. Beside a known
    // code the same kind of text would load, as "Meter" does with 45.
    const TChanged unknownBoth = ChangeLastItem(v3File, "OutputUnit=\"CuMt\" OutputUnitCode=\"43\"",
                                             "OutputUnit=\"Kubik\" OutputUnitCode=\"250\"");
    const TChanged neither = ChangeLastItem(v3File, "InputUnit=\"m\" InputUnitCode=\"45\"", "");
    // The counterpart of the edit before it: the same gap in a user column loads and leaves that
    // unit as ":0", while in a device column it refuses the file.
    const TChanged userNeither = ChangeLastItem(v3File, "UserOutputUnit=\"liter\" UserOutputUnitCode=\"41\"", "");
    const TChanged savedDisagree = ChangeLastItem(v3AllFile, "SavedOutputUnitCode=\"43\"", "SavedOutputUnitCode=\"45\"");
    // Takes the list by value, so kV3Units itself is not changed. The index follows V3LastUnits: 0
    // is the device's input, 3 the user's output.
    const auto units = [](QStringList u, int at, const char* unit) {
        u[at] = QLatin1String(unit);
        return u;
    };
    // For a file saved with all points' data, the last two entries are the saved units, which here
    // equal the device's own.
    const QStringList allUnits = { "m:45", "CuMt:43", "cm:48", "liter:41", "m:45", "CuMt:43" };
    Run(v3Loader, v3,
        {
            { "input code missing", "t.lin", noInputCode.bytes, 0, "", kV3Units },
            { "output code missing", "t.lin", noOutputCode.bytes, 0, "", kV3Units },
            { "a user code missing", "t.lin", noUserCode.bytes, 0, "", kV3Units },
            { "a code of 0", "t.lin", zeroCode.bytes, 0, "", kV3Units },
            { "a saved code missing", "t.lin", noSavedCode.bytes, 0, "", allUnits },
            { "a code without a text", "t.lin", codeAlone.bytes, 0, "", units(kV3Units, 0, ":45") },
            { "the symbol of litres", "t.lin", symbol.bytes, 0, "", units(kV3Units, 3, "l:41") },
            // A text of its own beside a known code gives way to the code's name (said by the load).
            { "a text of its own beside a known code", "t.lin", ownText.bytes, 0, "", units(kV3Units, 0, "m:45") },
            PointRefused("text and code name two units", disagree,
                         "InputUnit=\"m\" is the unit of code 45, but InputUnitCode=\"43\" is \"CuMt\":"),
            PointRefused("a user column's text and code name two units", userDisagree,
                         "UserInputUnit=\"cm\" is the unit of code 48, but UserInputUnitCode=\"49\" is \"mm\":"),
            PointRefused("a saved column's text and code name two units", savedDisagree,
                         "SavedOutputUnit=\"CuMt\" is the unit of code 43, but SavedOutputUnitCode=\"45\" is \"m\":"),
            PointRefused("neither text nor code", neither,
                         "\"InputValue\" has no unit: neither \"InputUnit\" nor \"InputUnitCode\" names one, so"),
            // The user's columns may have no unit yet: their values are not what the device gets.
            { "a user value with neither text nor code", "t.lin", userNeither.bytes, 0, "", units(kV3Units, 3, ":0") },
            PointRefused("an unknown text without a code", unknownNoCode,
                         "OutputUnit=\"Kubik\" is no unit the program knows, and no \"OutputUnitCode\" says which it is:"),
            PointRefused("an unknown text with an unknown code", unknownBoth,
                         "OutputUnit=\"Kubik\" is no unit the program knows, nor is OutputUnitCode=\"250\" the code of one:"),
        },
        &TableReaderCases::V3LastUnits);

    const TChanged firstNoCode = ChangeLastItem(firstFile, " InputUnitCode=\"45\"", "");
    // Code 40 is named "gal" too, as the refusal expected for firstDisagree shows. The text alone
    // therefore cannot tell 40 from 42, and the code 42 in the file has to decide.
    const TChanged firstShared = ChangeLastItem(firstFile, "OutputUnit=\"liter\" OutputUnitCode=\"41\"",
                                             "OutputUnit=\"gal\" OutputUnitCode=\"42\"");
    const TChanged firstNeither = ChangeLastItem(firstFile, " OutputUnit=\"liter\" OutputUnitCode=\"41\"", "");
    // Code 40 is the unit "gal", so it contradicts "liter", whose code is 41.
    const TChanged firstDisagree = ChangeLastItem(firstFile, "OutputUnitCode=\"41\"", "OutputUnitCode=\"40\"");
    Run(firstLoader, first,
        {
            { "first generation: input code missing", "t.lin", firstNoCode.bytes, 0, "", { "m:45", "liter:41" } },
            { "first generation: a text two codes share", "t.lin", firstShared.bytes, 0, "", { "m:45", "gal:42" } },
            PointRefused("first generation: neither text nor code", firstNeither,
                         "\"OutputValue\" has no unit: neither \"OutputUnit\" nor \"OutputUnitCode\" names one, so"),
            PointRefused("first generation: text and code name two units", firstDisagree,
                         "OutputUnit=\"liter\" is the unit of code 41, but OutputUnitCode=\"40\" is \"gal\":"),
        },
        &TableReaderCases::FirstLastUnits);
}

// A table's CSV names its columns' units by text alone: one the program knows
// brings its code; one it does not is refused, as its points cannot be converted.
TEST_F(TableReaderCases, CsvColumnUnits)
{
    // Semicolons separate the columns, so the numbers can use a decimal comma. The cases with a
    // comma between the columns bring their own rows with decimal points, since a comma cannot do
    // both jobs in one row.
    const QByteArray rows = "0,00;0,00\r\n1,00;20,00\r\n";
    const QString unknown = QStringLiteral(
        "\"t.csv\", line 1: the unit \"Größe\" of the column \"Output\" is no unit the program knows, so its points "
        "cannot be converted; write it as the program names it, as in \"Source [m];Output [liter]\".");
    // Empty brackets and no brackets give the same refusal, and where both columns lack a unit the
    // first one, Source, is named. The case for Output swaps the name with its quotes included, so
    // the sample header at the end of the sentence, where a space follows Source, stays as it is.
    const QString noUnit = QStringLiteral(
        "\"t.csv\", line 1: the column \"Source\" names no unit, so its values could be in any; the header names each "
        "column's unit in brackets, as in \"Source [m];Output [liter]\".");
    // A CSV has one unit for each column, and the point takes it for the device's, the user's and
    // the saved unit alike. So "Source [m];Output [l]" gives the pair "m:45", "l:41" three times
    // over, with the text kept as the header writes it.
    const std::vector<TCase> v3Cases = {
        { "litres by their symbol", "t.csv", "Source [m];Output [l]\r\n" + rows, 0, "",
          { "m:45", "l:41", "m:45", "l:41", "m:45", "l:41" } },
        { "cubic metres by their symbol", "t.csv", "Source [cm];Output [m³]\r\n" + rows, 0, "",
          { "cm:48", "m³:43", "cm:48", "m³:43", "cm:48", "m³:43" } },
        { "columns separated by a comma", "t.csv", "Source [m],Output [l]\r\n0.00,0.00\r\n1.00,20.00\r\n", 0, "",
          { "m:45", "l:41", "m:45", "l:41", "m:45", "l:41" } },
        { "empty units", "t.csv", "Source [];Output []\r\n" + rows, slerr::BadTextHeader, noUnit },
        { "no units", "t.csv", "Source;Output\r\n" + rows, slerr::BadTextHeader, noUnit },
        { "no output unit", "t.csv", "Source [m];Output\r\n" + rows, slerr::BadTextHeader,
          QString(noUnit).replace(QLatin1String("\"Source\""), QLatin1String("\"Output\"")) },
        { "a unit no table knows", "t.csv", "Source [m];Output [Größe]\r\n" + rows, slerr::BadTextHeader, unknown },
    };
    Run(v3Loader, v3, v3Cases, &TableReaderCases::V3LastUnits);
    // The same headers and the same refusals, but a point of this generation shows only the two
    // units.
    Run(firstLoader, first,
        {
            { "litres by their symbol", "t.csv", "Source [m];Output [l]\r\n" + rows, 0, "", { "m:45", "l:41" } },
            { "a unit no table knows", "t.csv", "Source [m];Output [Größe]\r\n" + rows, slerr::BadTextHeader, unknown },
            { "columns separated by a comma", "t.csv", "Source [m],Output [l]\r\n0.00,0.00\r\n1.00,20.00\r\n", 0, "",
              { "m:45", "l:41" } },
            { "no units", "t.csv", "Source;Output\r\n" + rows, slerr::BadTextHeader, noUnit },
        },
        &TableReaderCases::FirstLastUnits);
}

// The refusals of an XML table file made from one the program wrote.
std::vector<TCase> XmlTableRefusals(const QByteArray& file)
{
    // The cut falls inside the last point's element, before a value, so the element's end is
    // missing. In a file with user columns the last match may be the tail of UserOutputValue,
    // which lies in the same element and serves as well.
    const qsizetype cutAt = file.lastIndexOf("OutputValue=");
    // The last point stays whole here; only the data element and the root are left open, which
    // gives a different message from a cut within an element. The expected line is that of the
    // last text that is not blank. As trimmed also strips the front, that offset is right only for
    // a file that starts without blanks.
    const QByteArray unclosed = file.left(file.lastIndexOf("</VMT_Data>"));
    // The edit adds and removes no line break, so the expected line can be looked up in the
    // unedited file, where the right end tag still stands.
    QByteArray mismatch = file;
    mismatch.replace("</Header>", "</Heading>");
    // Replaces every occurrence, so start and end tag still match. The XML stays well formed and
    // only the root's name is wrong; otherwise the end tag would be refused first.
    QByteArray otherRoot = file;
    otherRoot.replace("VMT_Settings_File", "Table");
    QByteArray noHeader = file;
    // The 9 is the length of the Header end tag, so the element goes from its first to its last
    // character.
    noHeader.remove(noHeader.indexOf("<Header>"), noHeader.indexOf("</Header>") + 9 - noHeader.indexOf("<Header>"));
    QByteArray noDevice = file;
    // The 14 is the length of the DeviceDatas end tag. The rest of the header stays, which is why
    // the refusal names the header's line and not the root's.
    noDevice.remove(noDevice.indexOf("<DeviceDatas>"),
                    noDevice.indexOf("</DeviceDatas>") + 14 - noDevice.indexOf("<DeviceDatas>"));
    // Everything from the data element on is dropped and the root closed again by hand. Without
    // that end tag the file would count as cut off instead of as lacking its points.
    const QByteArray noData = file.left(file.indexOf("<VMT_Data")) + "</VMT_Settings_File>\n";
    return {
        { "XML cut in an element", "t.lin", file.left(cutAt), slerr::ReadFailed,
          QStringLiteral("\"t.lin\", line %1: the file ends in the middle of an element: it looks cut off.")
              .arg(LineOf(file, cutAt)) },
        { "XML whose elements are not closed", "t.lin", unclosed, slerr::ReadFailed,
          QStringLiteral("\"t.lin\", line %1: the file ends before its elements are closed: it looks cut off.")
              .arg(LineOf(unclosed, unclosed.trimmed().size())) },
        { "XML whose end tag closes another element", "t.lin", mismatch, slerr::ReadFailed,
          QStringLiteral("\"t.lin\", line %1: an end tag here does not close the element that is open.")
              .arg(LineOf(file, file.indexOf("</Header>"))) },
        { "XML of another root", "t.lin", otherRoot, slerr::NoRootElement,
          "\"t.lin\", line 2: the file's root element is <Table>, not <VMT_Settings_File>." },
        { "XML without a header", "t.lin", noHeader, slerr::HeaderRefused,
          "\"t.lin\", line 2: the file has no header (<Header>)." },
        { "own form without its device", "t.lin", noDevice, slerr::HeaderRefused,
          "\"t.lin\", line 3: the header names no device (<DeviceDatas>), which a file of this form holds." },
        { "XML without its points", "t.lin", noData, slerr::NoDataElement,
          "\"t.lin\", line 2: the file has no <VMT_Data> element, which holds the table's points." },
    };
}

// The refusals of the text forms, alike in both generations.
std::vector<TCase> TextTableRefusals()
{
    const QByteArray old = ";Tarvo Linarisation table\r\n0.0 0.0\r\n1.5 20.0\r\n";
    const QByteArray csv = "Source [m];Output [liter]\r\n0,00;0,00\r\n";
    const QString forms = QStringLiteral(
        " A table file is XML with the root <VMT_Settings_File>, CSV headed \"Source [m];Output [liter]\", or the older "
        "text form, whose first line holds \";Tarvo Linarisation table\".");
    const QString mark = QStringLiteral(" ends in its decimal mark, as no number the program writes does: a digit after it is missing.");
    // A single reaches about 3.4e38 on either side of zero, so 1e39 and -4e38 are both beyond it
    // although a double holds them. The order matters: EveryRefusalSaysWhy takes the case with the
    // changed title by its index 3, so new cases belong after it or that index must change. The
    // same "9," is a bad row with a line end and a cut-off row without one.
    return {
        { "CSV: an output beyond a single", "t.csv", csv + "1,00;1e39\r\n", slerr::ValueOutOfRange,
          "\"t.csv\", line 3: the output value \"1e39\" is beyond the range the device's table holds." },
        { "CSV: an input beyond a single", "t.csv", csv + "-4e38;1,00\r\n", slerr::ValueOutOfRange,
          "\"t.csv\", line 3: the input value \"-4e38\" is beyond the range the device's table holds." },
        { "older text: beyond a single, the last row without its line end", "t.lin", old + "2.0 1e39",
          slerr::ValueOutOfRange, "\"t.lin\", line 4: the output value \"1e39\" is beyond the range the device's table holds." },
        { "older text form whose title was changed", "t.dat", ";Linarisation table\r\n0.0 0.0\r\n", slerr::UnknownForm,
          "\"t.dat\", line 1: \";Linarisation table\" begins no form of file the program reads." + forms },
        { "blank lines", "t.dat", "\r\n  \r\n", slerr::UnknownForm,
          "\"t.dat\": the file holds nothing but blank lines." + forms },
        { "an empty CSV", "t.csv", "", slerr::FileMissing, "\"t.csv\": the file is empty." },
        // A number ending in its decimal mark: no saver writes one.
        { "CSV: a number ending in its decimal mark", "t.csv", csv + "1,00;9,\r\n2,00;30,00\r\n", slerr::BadRow,
          "\"t.csv\", line 3: \"9,\"" + mark },
        { "CSV: the last row, with its line end", "t.csv", csv + "9.;1.00\r\n", slerr::BadRow,
          "\"t.csv\", line 3: \"9.\"" + mark },
        { "CSV: the last row without its line end was cut there", "t.csv", csv + "1,00;9,", slerr::CutOffRow,
          "\"t.csv\", line 3: the line has no line end: the file looks cut off in the middle of it." },
        { "older text: a number ending in its decimal mark", "t.lin", old + "2. 30.0\r\n", slerr::BadRow,
          "\"t.lin\", line 4: \"2.\"" + mark },
    };
}

// Refusals that said nothing before: each names the file, the line and why.
TEST_F(TableReaderCases, EveryRefusalSaysWhy)
{
    // The XML cases are made from each generation's own file, because the expected lines are
    // counted in those bytes. The text cases carry fixed bytes and serve both loaders unchanged.
    std::vector<TCase> v3Cases = XmlTableRefusals(v3File);
    std::vector<TCase> firstCases = XmlTableRefusals(firstFile);
    for (const TCase& c : TextTableRefusals()) {
        v3Cases.push_back(c);
        firstCases.push_back(c);
    }
    // The second generation reads a ".txt" by its content (the first knows no ".txt").
    v3Cases.push_back({ "older text form whose title was changed, as .txt", "t.txt", ";Linarisation table\r\n0.0 0.0\r\n",
                        slerr::UnknownForm, TextTableRefusals()[3].detail.replace(QLatin1String("t.dat"), QLatin1String("t.txt")) });
    Run(v3Loader, v3, v3Cases, &TableReaderCases::V3LastUnits);
    Run(firstLoader, first, firstCases, &TableReaderCases::FirstLastUnits);
}

// The last point's attribute name set to value.
filestest::TChanged LastItemAttribute(const QByteArray& file, const char* name, const QByteArray& value)
{
    // The leading space and the opening quote make the name match whole: "InputValue" does not fit
    // inside "UserInputValue".
    const QByteArray key = QByteArray(" ") + name + "=\"";
    // The offset of the value's first character. The search starts at the last Item element, so
    // the attribute must stand there: if it were missing, indexOf would give -1 and the offset
    // would point near the start of the file.
    const qsizetype at = file.indexOf(key, file.lastIndexOf("<Item ")) + key.size();
    // The old value runs up to the next quote and is put into the search text, so the caller need
    // not know how the saver wrote the number. For InputValue and "9," the result holds
    // InputValue="9," and the other columns are untouched.
    return ChangeLastItem(file, key + file.mid(at, file.indexOf('"', at) - at) + '"', key + value + '"');
}

// A number that stops at its decimal mark ("9," or "9.") lost a digit: the
// XML forms of both generations refuse it in every value column, as the CSV
// and the parameter files do, naming the line and the attribute; "9.5" loads.
TEST_F(TableReaderCases, ANumberEndingInItsDecimalMarkIsRefusedInEveryValueColumn)
{
    const QString mark = QStringLiteral(" ends in its decimal mark, as no number the program writes does: a digit after it is missing.");
    // Makes two cases for each column, one with a comma and one with a full stop: eight for the
    // second generation's four columns, four for the first generation's two.
    const auto cases = [&mark](const QByteArray& file, std::initializer_list<const char*> columns) {
        std::vector<TCase> c;
        for (const char* column : columns) {
            for (const QByteArray& value : { QByteArray("9,"), QByteArray("9.") }) {
                const TChanged changed = LastItemAttribute(file, column, value);
                // The line number is filled in first, then the other three places in a single
                // pass; the value appears twice, as the attribute and as the quoted number. The
                // case keeps only the pointer column as its name, which stays valid because the
                // callers pass string literals.
                c.push_back({ column, "t.lin", changed.bytes, slerr::BadRow,
                              QStringLiteral("\"t.lin\", line %1: %2=\"%3\": \"%3\"%4")
                                  .arg(changed.line)
                                  .arg(QLatin1String(column), QLatin1String(value), mark) });
            }
        }
        return c;
    };
    Run(v3Loader, v3, cases(v3File, { "InputValue", "OutputValue", "UserInputValue", "UserOutputValue" }),
        &TableReaderCases::V3LastUnits);
    Run(firstLoader, first, cases(firstFile, { "InputValue", "OutputValue" }), &TableReaderCases::FirstLastUnits);
    // The counterpart to the refusals: the same edit with a complete number must load, which shows
    // that the refusals come from the missing digit and not from the editing. It runs last since,
    // unlike Run, it does not restore the table.
    const auto loadsWhole = [](TSaveAndLoader& loader, const QByteArray& file) {
        const TChanged whole = LastItemAttribute(file, "OutputValue", "9.5");
        EXPECT_GT(loader.LoadFromBytes(whole.bytes, QStringLiteral("t.lin")), 0);
        EXPECT_EQ(loader.LastErrorCodeATLoad(), 0) << loader.LastLoadErrorDetail().toStdString();
    };
    loadsWhole(v3Loader, v3File);
    loadsWhole(firstLoader, firstFile);
}

// A unit text its code does not name ("zz", a right-to-left override, 5,000
// characters beside code 43) is said by the load, as the parameter files say
// it, naming the line; the point holds the code's own name, and a save
// writes that name, never the file's text.
TEST_F(TableReaderCases, AUnitTextItsCodeDoesNotNameIsSaidAndSavedAsTheCodesName)
{
    // The literal is split in two on purpose. A hex escape takes in every hex digit that follows,
    // and the C of CuMt is one, so in a single literal it would become part of the last byte.
    const QByteArray rlo = "\xE2\x80\xAE" "CuMt";
    for (const QByteArray& text : { QByteArray("zz"), rlo, QByteArray(5000, 'x') }) {
        // Only the first 20 bytes go into the trace, so the text of 5,000 characters does not
        // flood the output.
        SCOPED_TRACE(text.left(20).toStdString());
        // Only the device's output column holds CuMt in this file; the user's output is in litres,
        // so the text fits one attribute.
        const TChanged changed = ChangeLastItem(v3File, "OutputUnit=\"CuMt\"", "OutputUnit=\"" + text + "\"");
        ASSERT_GT(v3Loader.LoadFromBytes(changed.bytes, QStringLiteral("t.lin")), 0);
        EXPECT_EQ(v3Loader.LastErrorCodeATLoad(), 0);
        // The expected sentence quotes the text as LineExcerpt returns it, not as the raw bytes.
        // It is looked for with contains, so the note may say more than this.
        EXPECT_TRUE(v3Loader.LoadNote().contains(
            QStringLiteral("\"t.lin\", line %1: \"OutputUnit\": the file's unit text \"%2\" is no unit the program "
                           "knows; its unit code 43 (CuMt) is taken.")
                .arg(changed.line)
                .arg(LineExcerpt(QString::fromUtf8(text)))))
            << v3Loader.LoadNote().toStdString();
        // The units equal those of the unedited file, so the next text starts from the same units
        // without a restore.
        EXPECT_EQ(V3LastUnits(), kV3Units.join(QLatin1Char(' ')));
        const QByteArray saved = filestest::SavedFileBytes(v3Loader, dir, "again.lin", 3);
        // Searches the whole file, not just the unit, so the texts must be ones that nothing else
        // in it contains. The second text ends in CuMt, but the override's three bytes before it
        // keep the proper name from matching.
        EXPECT_FALSE(saved.contains(text)) << "the file's text written back";
        EXPECT_TRUE(saved.contains("OutputUnit=\"CuMt\" OutputUnitCode=\"43\"")) << saved.toStdString();
    }
    // The first generation alike.
    const TChanged changed = ChangeLastItem(firstFile, "OutputUnit=\"liter\"", "OutputUnit=\"zz\"");
    ASSERT_GT(firstLoader.LoadFromBytes(changed.bytes, QStringLiteral("t.lin")), 0);
    EXPECT_TRUE(firstLoader.LoadNote().contains(
        QStringLiteral("\"t.lin\", line %1: \"OutputUnit\": the file's unit text \"zz\" is no unit the program "
                       "knows; its unit code 41 (liter) is taken.").arg(changed.line)))
        << firstLoader.LoadNote().toStdString();
    EXPECT_EQ(FirstLastUnits(), QStringLiteral("m:45 liter:41"));
}

// ---------------------------------------------------------------- parameter files

class ParameterReaderCases : public ::testing::Test {
protected:
    // Gives the device eight parameters: numbers 1 to 7, each holding its own number as its value,
    // and number 8 holding the text "tank". The saved file must contain all eight before any case
    // is made from it.
    void SetUp() override
    {
        for (int n = 1; n <= 8; ++n) {
            TParameterItem* it = device.Parameters()->AddUsed();
            it->SetParameterNumberID(n);
            it->SetValueType(n == 8 ? t_pvalue_string : t_pvalue_single);
            if (n == 8)
                it->SetValueInStr(QStringLiteral("tank"));
            else
                it->SetValue(float(n));
            it->ValueChangeOK();
            it->SetChecked(true);
        }
        loader.SetSaveLoadParameterHolder(&device);
        loader.SetMonitoringDeviceInfoIsMatchOn(false);
        loader.SetReportOnParameterMatching(false);
        ASSERT_TRUE(dir.isValid());
        // The eight is the number of parameters made above. With any other result the fatal
        // failure stops the test before it edits an incomplete file.
        ASSERT_EQ(loader.SaveToFile(dir.filePath(QStringLiteral("p.par")), true), 8);
        par = FileBytes(dir.filePath(QStringLiteral("p.par")));
    }
    // All values in the device's order, so the starting list is "1" to "7" and then "tank".
    // Numbers are written in their shortest usual form: 5,50 read from a file shows as "5.5".
    QStringList Values() const
    {
        QStringList v;
        for (int i = 0; i < device.Parameters()->Count(); ++i) {
            const TParameterItem* it = device.Parameters()->GetItem(i);
            v << (it->ValueType() == t_pvalue_single ? QString::number(it->Value()) : it->ValueInStr());
        }
        return v;
    }
    void Run(const std::vector<TCase>& cases)
    {
        // Taken once for all cases, as the loop below writes these values back after each one,
        // refused or not.
        const QStringList before = Values();
        for (const TCase& c : cases) {
            SCOPED_TRACE(c.name);
            const int loaded = loader.LoadFromBytes(c.bytes, QLatin1String(c.fileName));
            EXPECT_EQ(loader.LastErrorCodeATLoad(), c.code);
            EXPECT_EQ(loader.LastLoadErrorDetail(), c.detail);
            if (c.code == 0) {
                EXPECT_GT(loaded, 0);
                EXPECT_EQ(Values(), c.units) << "the values taken";
            } else {
                EXPECT_EQ(loaded, 0);
                EXPECT_EQ(Values(), before) << "a refused file changes nothing";
            }
            // Restores by position, so it needs the device's parameters to keep their number and
            // order through a load. The numbers go by way of their texts, which is exact for the
            // whole numbers 1 to 7.
            for (int i = 0; i < device.Parameters()->Count(); ++i) {
                TParameterItem* it = device.Parameters()->GetItem(i);
                if (it->ValueType() == t_pvalue_single)
                    it->SetValue(before[i].toFloat());
                else
                    it->SetValueInStr(before[i]);
            }
        }
    }

    // As in the table fixture, the device is declared before the loader that is given its address,
    // so the loader is destroyed first.
    QTemporaryDir dir;
    TParameterHolder device;
    TParameterSaveAndLoader loader;
    QByteArray par;
};

TEST_F(ParameterReaderCases, ANumberEndingInItsDecimalMarkIsRefusedWhereverItStands)
{
    const QByteArray h = "[TypeID=1]\r\nTAG=\r\nDESCRIPTOR=\r\nMESSAGE=\r\nRECORD_NUMBER=3\r\n";
    const QByteArray csv = "Parameter Identification Number;Parameter Type;Parameter Value\r\n";
    // Begins without a space, unlike the ending used for the tables; the cases below put the space
    // in themselves.
    const QString mark = QStringLiteral("ends in its decimal mark, as no number the program writes does: a digit after it is missing.");
    // The form of a number is checked even for parameter 9, which the device lacks. In the last
    // case parameter 8 is a text, so "9," is taken as it stands, 5 and 7 change to 5.5 and 7.5,
    // and parameter 6, absent from the file, keeps its 6.
    Run({
        { "in the middle", "p.txt", h + "P05_VALUE=5,00\r\nP06_VALUE=9,\r\nP07_VALUE=7,00\r\n", slerr::BadRow,
          "\"p.txt\", line 7: parameter 6 takes a number: \"9,\" " + mark },
        { "the last line, with its line end", "p.txt", h + "P05_VALUE=5,00\r\nP07_VALUE=7,00\r\nP06_VALUE=9,\r\n",
          slerr::BadRow, "\"p.txt\", line 8: parameter 6 takes a number: \"9,\" " + mark },
        { "with a full stop", "p.txt", h + "P05_VALUE=5.00\r\nP06_VALUE=9.\r\nP07_VALUE=7.00\r\n", slerr::BadRow,
          "\"p.txt\", line 7: parameter 6 takes a number: \"9.\" " + mark },
        { "a parameter the device has not", "p.txt", h + "P05_VALUE=5,00\r\nP09_VALUE=9,\r\nP07_VALUE=7,00\r\n",
          slerr::BadRow, "\"p.txt\", line 7: parameter 9 takes a number: \"9,\" " + mark },
        { "the last line without its line end was cut there", "p.txt",
          h + "P05_VALUE=5,00\r\nP07_VALUE=7,00\r\nP06_VALUE=9,", slerr::CutOffRow,
          "\"p.txt\", line 8: the line has no line end: the file looks cut off in the middle of it." },
        { "CSV", "p.csv", csv + "P05;0;5,00\r\nP06;0;9,\r\nP07;0;7,00\r\n", slerr::BadRow,
          "\"p.csv\", line 3: parameter 6 takes a number: \"9,\" " + mark },
        // A text parameter keeps its text as written.
        { "a text parameter", "p.txt", h + "P05_VALUE=5,50\r\nP08_VALUE=9,\r\nP07_VALUE=7,50\r\n", 0, "",
          { "1", "2", "3", "4", "5.5", "6", "7.5", "9," } },
    });
}

TEST_F(ParameterReaderCases, EveryRefusalSaysWhy)
{
    // The last such attribute lies inside the last parameter's element, so the file ends before
    // that element does.
    const qsizetype cutAt = par.lastIndexOf("Value=");
    // Replaces the name in start and end tag alike, so that only the root's name is left to
    // refuse.
    QByteArray otherRoot = par;
    otherRoot.replace("Parameter_Settings_File", "Settings");
    // Depends on the saver writing exactly this version text; if it were not found, the copy would
    // be a complete file and would load. The ASSERT_NE below catches that.
    QByteArray noModule = par;
    noModule.replace(QByteArray("<ModuleVersion>2.0.0.0</ModuleVersion>"), QByteArray());
    QByteArray noDevice = par;
    noDevice.remove(noDevice.indexOf("<DeviceDatas>"),
                    noDevice.indexOf("</DeviceDatas>") + 14 - noDevice.indexOf("<DeviceDatas>"));
    // The root is closed again by hand, so the file is whole but for its parameters and does not
    // look cut off.
    QByteArray noData = par.left(par.indexOf("<Parameters_Data>")) + "</Parameter_Settings_File>\n";
    ASSERT_NE(noModule, par);
    Run({
        { "an empty text file", "p.txt", "", slerr::FileMissing, "\"p.txt\": the file is empty." },
        { "an empty CSV", "p.csv", "", slerr::FileMissing, "\"p.csv\": the file is empty." },
        { "XML cut in an element", "p.par", par.left(cutAt), slerr::ReadFailed,
          QStringLiteral("\"p.par\", line %1: the file ends in the middle of an element: it looks cut off.")
              .arg(LineOf(par, cutAt)) },
        { "XML of another root", "p.par", otherRoot, slerr::NoRootElement,
          "\"p.par\", line 2: the file's root element is <Settings>, not <Parameter_Settings_File>." },
        { "no format version", "p.par", noModule, slerr::HeaderRefused,
          "\"p.par\", line 3: the header gives no format version (<ModuleVersion>), which every file but one of "
          "version 2.0.0.0 gives." },
        { "own form without its device", "p.par", noDevice, slerr::HeaderRefused,
          "\"p.par\", line 3: the header names no device (<DeviceDatas>), which a file of this form holds." },
        { "no parameters", "p.par", noData, slerr::NoDataElement,
          "\"p.par\", line 2: the file has no <Parameters_Data> element, which holds the parameters." },
        { "of no form", "p.dat", "\r\nhello\r\n", slerr::UnknownForm,
          "\"p.dat\", line 2: \"hello\" begins no form of file the program reads. A parameter file is XML with the "
          "root <Parameter_Settings_File>, CSV headed \"Parameter Identification Number;Parameter Type;Parameter "
          "Value\", or the text form, which starts with the device type in brackets and \"TAG=\"." },
    });
    // What the parameter editor shows: the code's text and the detail.
    loader.LoadFromBytes("", QStringLiteral("p.txt"));
    // The code and the detail belong to the latest load, so they are read before the next one. The
    // message is made of three lines: the failure with its code, what that code means, and the
    // detail.
    EXPECT_EQ(ParameterLoadFailedMessage(loader.LastErrorCodeATLoad(), loader.LastLoadErrorDetail()),
              QStringLiteral("File load error (-1)!\r\nThe file does not exist or is empty.\r\n\"p.txt\": the file is empty."));
    // An unknown form has a heading of its own, without the code's number. Only the start is
    // compared, as the detail goes on to list the forms the program reads.
    loader.LoadFromBytes("hello\r\n", QStringLiteral("p.dat"));
    EXPECT_TRUE(ParameterLoadFailedMessage(loader.LastErrorCodeATLoad(), loader.LastLoadErrorDetail())
                    .startsWith(QStringLiteral("The file format is unknown!\r\nCould not load data!\r\n\"p.dat\", line 1: ")));
}

} // namespace readercases
