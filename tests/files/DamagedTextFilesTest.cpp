// Damaged text files of the parameter and table savers: a line longer than
// any the form holds, a damaged row, a file cut off in the middle of a row or
// of its last number, lines ended by a CR alone, a ^Z or NUL bytes after the
// last row, a count the file does not hold, a parameter given twice, files of
// blank lines or of a header alone are refused whole with a code and a text
// that names the file, the line and what is wrong; the table or the device's
// parameters stay as they were, and valid files still load. A file's last
// line without its line end (or ended by a CR without its LF) loads when its
// fields are whole, and the load says so, naming the line and what it took;
// one whose number is written otherwise than every row's before it was cut
// inside that number.
#include "files/ParameterSaveAndLoader.h"
#include "files/VMTSaveAndLoader.h"
#include "files/VMTSaveAndLoaderVMTV3.h"

#include "FilesTestSupport.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <vector>

namespace {

struct TDamagedCase {
    const char* name;
    QByteArray bytes;
    int code;  // 0: the file loads
    int line;  // the line the text names (0: no line is named)
    const char* says = nullptr;    // a piece of what the text says is wrong; of a file that loads, what the load says
    const char* saysNot = nullptr; // and what it must not say
};

// Far longer than any line of these forms.
const QByteArray kHuge(100000, '9');
const QByteArray kHugeSeparators(100000, ';');
// Many separators, but shorter than the longest line a form holds.
const QByteArray kSomeSeparators(1000, ';');

// The detail names the file and the line, and says what is wrong.
void ExpectNamesFileAndLine(const QString& detail, const char* fileName, int line, const char* says = nullptr,
                            const char* saysNot = nullptr)
{
    if (line == 0)
        return;
    EXPECT_TRUE(detail.startsWith(QStringLiteral("\"%1\", line %2: ").arg(QLatin1String(fileName)).arg(line)))
        << detail.toStdString();
    if (says) {
        EXPECT_TRUE(detail.contains(QString::fromUtf8(says))) << detail.toStdString();
    }
    if (saysNot) {
        EXPECT_FALSE(detail.contains(QString::fromUtf8(saysNot))) << detail.toStdString();
    }
}

// Loads each case under fileName: a refused one leaves state() as it was and
// names its line; after one that loads, reset() restores the first state.
// A file that loads says nothing, or (says) what it says, naming the file and
// the line (line); said() gives what the load said.
template <class TLoader, class TState, class TReset, class TSaid>
void RunCases(TLoader& loader, const std::vector<TDamagedCase>& cases, const char* fileName, TState state,
              TReset reset, TSaid said)
{
    const auto before = state();
    for (const TDamagedCase& c : cases) {
        SCOPED_TRACE(c.name);
        const int loaded = loader.LoadFromBytes(c.bytes, QLatin1String(fileName));
        EXPECT_EQ(loader.LastErrorCodeATLoad(), c.code) << loader.LastLoadErrorDetail().toStdString();
        if (c.code == 0) {
            EXPECT_GT(loaded, 0);
            const QString note = said();
            if (c.says) {
                EXPECT_TRUE(note.contains(QStringLiteral("\"%1\", line %2: ").arg(QLatin1String(fileName)).arg(c.line)))
                    << note.toStdString();
                EXPECT_TRUE(note.contains(QString::fromUtf8(c.says))) << note.toStdString();
            } else {
                EXPECT_TRUE(note.isEmpty()) << note.toStdString();
            }
            reset();
            continue;
        }
        EXPECT_EQ(loaded, 0);
        EXPECT_EQ(state(), before);
        ExpectNamesFileAndLine(loader.LastLoadErrorDetail(), fileName, c.line, c.says, c.saysNot);
    }
}

// ---------------------------------------------------------------- parameter files

class DamagedParameterFiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        const TFlatParamValueType types[] = { t_pvalue_single, t_pvalue_integer, t_pvalue_string, t_pvalue_string4 };
        for (int n = 1; n <= 4; ++n) {
            TParameterItem* it = device.Parameters()->AddUsed();
            it->SetParameterNumberID(n);
            it->SetValueType(types[n - 1]);
            if (n <= 2)
                it->SetValue(float(n));
            else
                it->SetValueInStr(QStringLiteral("ab"));
            it->ValueChangeOK();
        }
        loader.SetSaveLoadParameterHolder(&device);
        loader.SetMonitoringDeviceInfoIsMatchOn(false);
        loader.SetReportOnParameterMatching(false);
    }
    QList<float> Values() const { return filestest::ParameterValues(device); }
    // The files that load come last.
    void Run(const std::vector<TDamagedCase>& cases, const char* fileName)
    {
        RunCases(loader, cases, fileName, [this] { return Values(); }, [] {},
                 [this] { return loader.LoadRemarks().join(QLatin1Char('\n')); });
    }

    TParameterHolder device;
    TParameterSaveAndLoader loader;
};

TEST_F(DamagedParameterFiles, Csv)
{
    const QByteArray h = "Parameter Identification Number;Parameter Type;Parameter Value\r\n";
    Run({
            { "huge line", h + "P01;0;" + kHuge + "\r\nP02;1;3\r\n", slerr::LineTooLong, 2 },
            { "huge line of separators", h + "P01;0;" + kHugeSeparators, slerr::LineTooLong, 2 },
            { "many separators", h + "P01;0;" + kSomeSeparators + "\r\n", slerr::BadRow, 2 },
            { "cut mid-row", h + "P01;0;12,50\r\nP02;1", slerr::CutOffRow, 3 },
            { "cut in the value", h + "P01;0;12,50\r\nP02;0;", slerr::CutOffRow, 3 },
            { "a control character in the number", h + "P01;0;1,00\r\nP0\x06;0;9,00\r\nP02;1;2\r\n", slerr::BadRow, 3 },
            { "a NUL in the number", h + "P01;0;1,00\r\n" + QByteArray("P01\0;0;9,00", 11) + "\r\n", slerr::BadRow, 3 },
            { "no P before the number", h + "P01;0;1,00\r\nX04;0;6,00\r\n", slerr::BadRow, 3 },
            { "a type that is none", h + "P01;0;1,00\r\nP02;7;6,00\r\n", slerr::BadRow, 3 },
            { "a number parameter without a number", h + "P01;0;abc\r\n", slerr::BadRow, 2 },
            { "a damaged row without its line end", h + "P01;0;1,00\r\nX02;1;2", slerr::CutOffRow, 3 },
            { "blank lines only", "\r\n\r\n\r\n", slerr::BadTextHeader, 1, "not the header of a parameter CSV file" },
            { "header only", h, slerr::NoItemNoCount, 1, "no parameter row follows" },
            // Lines ended by a CR alone, a ^Z after the last line, a number cut at its decimal mark.
            { "lines ended by a CR alone", "Parameter Identification Number;Parameter Type;Parameter Value\rP01;0;5,00\r",
              slerr::BadTextHeader, 1, "carriage return (CR) without a line feed" },
            { "a ^Z after the last line", h + "P01;0;5,00\r\n\x1A", slerr::BadRow, 3, "nothing but ^Z (0x1A)", "cut off" },
            { "the last number cut at its decimal mark", h + "P01;0;5,00\r\nP02;0;9,", slerr::CutOffRow, 3, "no line end" },
            { "a parameter given twice", h + "P01;0;5,00\r\nP01;0;6,00\r\n", slerr::RepeatedItem, 3,
              "parameter 1 is given again; line 2 gave it first" },
            { "more rows than the device has", h + "P01;0;5,00\r\nP02;1;6\r\nP03;3;ab\r\nP04;2;cd\r\nP02;1;9\r\n",
              slerr::TooManyItems, 6, "parameter 2 is given again; line 3 gave it first. The file holds 5 items, the "
              "device has 4 parameters." },
            // A last line without its line end whose number has other decimals than every one of its type before it: cut there.
            { "the last number cut, no line end", h + "P01;0;12,50\r\nP04;0;6,2", slerr::CutOffRow, 3,
              "\"6,2\" is written with 1 decimal where every row before it gives 2 decimals" },
            { "the last number cut before its decimals", h + "P01;0;12,50\r\nP02;0;350", slerr::CutOffRow, 3,
              "\"350\" is written with no decimals where every row before it gives 2 decimals" },
            { "valid", h + "P01;0;12,50\r\nP02;1;25\r\n", 0, 0 },
            { "valid, blanks after the last line end", h + "P01;0;12,50\r\n  ", 0, 0 },
            // Whole without its line end: taken, and said with what was taken.
            { "valid, the last row without its line end", h + "P01;0;12,50\r\nP02;1;25", 0, 3,
              "the last line has no line end, as no file the program saves ends; it was taken as it stands: P02 = \"25\"." },
            { "valid, a number as written before, without its line end", h + "P01;0;12,50\r\nP02;0;20,00", 0, 3,
              "P02 = \"20,00\"" },
            { "valid, a text last without its line end", h + "P01;0;12,50\r\nP03;3;ab", 0, 3, "P03 = \"ab\"" },
            { "valid, the last row ended by a CR alone", h + "P01;0;12,50\r\nP02;1;25\r", 0, 3,
              "the last line ends in a carriage return (CR) without its line feed (LF)" },
        },
        "damaged.csv");
}

TEST_F(DamagedParameterFiles, Text)
{
    const auto Header = [](int count) {
        return "[TypeID=0]\r\nTAG=t\r\nDESCRIPTOR=d\r\nMESSAGE=m\r\nRECORD_NUMBER=" + QByteArray::number(count) + "\r\n";
    };
    const QByteArray h = Header(2);
    Run({
            { "huge line", h + "P01_VALUE=" + kHuge + "\r\nP02_VALUE=3\r\n", slerr::LineTooLong, 6 },
            { "huge line of separators", h + "P01_VALUE=" + QByteArray(100000, '='), slerr::LineTooLong, 6 },
            { "many separators", h + "P01_VALUE=" + QByteArray(1000, '=') + "\r\nP02_VALUE=3\r\n", slerr::BadRow, 6 },
            { "cut in the name", h + "P01_VALUE=12,50\r\nP02_VAL", slerr::CutOffRow, 7 },
            { "cut before the value", h + "P01_VALUE=12,50\r\nP02_VALUE=", slerr::CutOffRow, 7 },
            { "a damaged row without its line end", h + "P01_VALUE=12,50\r\nP02_VALUE=x", slerr::CutOffRow, 7 },
            { "blank lines only", "\r\n\r\n\r\n\r\n\r\n\r\n\r\n", slerr::BadTextHeader, 1, "five header lines" },
            { "header only", h, slerr::NoItemButAnnounced, 5, "the header announces 2 (RECORD_NUMBER), the file holds 0" },
            // The count against what the file holds, named at the count or at the line that is none.
            { "more than announced", Header(1) + "P01_VALUE=5,00\r\nP02_VALUE=6\r\n", slerr::MoreThanAnnounced, 5,
              "the header announces 1 (RECORD_NUMBER), the file holds 2 parameters" },
            { "fewer than announced", Header(3) + "P01_VALUE=5,00\r\nP02_VALUE=6\r\n", slerr::FewerThanAnnounced, 5,
              "the header announces 3 (RECORD_NUMBER), the file holds 2 parameters" },
            { "no count", "[TypeID=0]\r\nTAG=t\r\nDESCRIPTOR=d\r\nMESSAGE=m\r\nCOUNT=2\r\nP01_VALUE=5,00\r\n",
              slerr::NoCountInHeader, 5, "the header gives no count of parameters (RECORD_NUMBER), the file holds 1" },
            { "a count that is no number", Header(0).replace("RECORD_NUMBER=0", "RECORD_NUMBER=two") + "P01_VALUE=5,00\r\n",
              slerr::NoCountInHeader, 5, "the header gives no count of parameters" },
            { "a line that is no parameter line", Header(3) + "P01_VALUE=5,00\r\nP02_VAL\r\nP03_VALUE=ab\r\n",
              slerr::FewerThanAnnounced, 7, "\"P02_VAL\" is no parameter line" },
            // More lines than the device has parameters: the line that does not count.
            { "NUL padding", Header(4) + "P01_VALUE=5,00\r\nP02_VALUE=6\r\nP03_VALUE=ab\r\nP04_VALUE=cd\r\n"
                  + QByteArray(16, '\0') + "\r\n" + QByteArray(16, '\0'),
              slerr::TooManyItems, 10, "the line holds nothing but NUL bytes", "\\x00" },
            { "a parameter given twice, more lines than the device has",
              Header(5) + "P01_VALUE=5,00\r\nP02_VALUE=6\r\nP03_VALUE=ab\r\nP02_VALUE=9\r\nP04_VALUE=cd\r\n",
              slerr::TooManyItems, 9, "parameter 2 is given again; line 7 gave it first" },
            { "a parameter given twice", Header(3) + "P01_VALUE=5,00\r\nP02_VALUE=6\r\nP01_VALUE=9,00\r\n",
              slerr::RepeatedItem, 8, "parameter 1 is given again; line 6 gave it first" },
            { "lines ended by a CR alone", "[TypeID=0]\rTAG=t\rDESCRIPTOR=d\rMESSAGE=m\rRECORD_NUMBER=1\rP01_VALUE=5,00\r",
              slerr::BadTextHeader, 1, "carriage return (CR) without a line feed" },
            { "a short header", "[TypeID=0]\r\nTAG=t\r\n", slerr::BadTextHeader, 2, "five header lines" },
            { "a ^Z after the last line", Header(1) + "P01_VALUE=5,00\r\n\x1A", slerr::BadRow, 7,
              "nothing but ^Z (0x1A)", "cut off" },
            { "the last number cut at its decimal mark", h + "P01_VALUE=5,00\r\nP06_VALUE=9,", slerr::CutOffRow, 7,
              "no line end" },
            // The count matches, but the last line without its end has a number written otherwise than
            // the numbers of its kind before it (P07, no parameter of the device, as the floating P01): cut there.
            { "the last number cut, no line end", h + "P01_VALUE=12,50\r\nP07_VALUE=6,2", slerr::CutOffRow, 7,
              "\"6,2\" is written with 1 decimal where every row before it gives 2 decimals" },
            { "valid", h + "P01_VALUE=12,50\r\nP02_VALUE=25\r\n", 0, 0 },
            { "valid, blanks after the last line end", h + "P01_VALUE=12,50\r\nP02_VALUE=25\r\n  ", 0, 0 },
            // Whole without its line end (an integer parameter's whole number, the first of its kind;
            // a text): taken, and said with what was taken.
            { "valid, the last line without its line end", h + "P01_VALUE=12,50\r\nP02_VALUE=2", 0, 7,
              "it was taken as it stands: P02 = \"2\"." },
            { "valid, a number with decimals last without its line end", h + "P02_VALUE=25\r\nP01_VALUE=9,00", 0, 7,
              "P01 = \"9,00\"" },
            { "valid, a text last without its line end", h + "P01_VALUE=12,50\r\nP03_VALUE=un", 0, 7, "P03 = \"un\"" },
            { "valid, the last line ended by a CR alone", h + "P01_VALUE=12,50\r\nP02_VALUE=25\r", 0, 7,
              "without its line feed (LF)" },
        },
        "damaged.txt");
}

// ---------------------------------------------------------------- table files of both generations

struct FirstGen {
    using TLoader = TVMTSaveAndLoader;
    using THolder = TVMTHolder;
    static void Fill(THolder& h)
    {
        for (int i = 0; i < 3; ++i)
            h.AddNewItem(float(i), float(10 * i), QString());
    }
    static void SetMaxSize(THolder& h, int most) { h.SetTableMaxSize(most); }
    // The most points a file brings into a table of that maximum.
    static int MostFromFile(int tableMost) { return tableMost; }
    static void AddPoint(THolder& h, double in, double out) { h.AddNewItem(float(in), float(out), QString()); }
    static void SetUnits(THolder& h) { h.SetInputAndOutputDimUnit(QStringLiteral("m"), 45, QStringLiteral("liter"), 41); }
    static std::vector<double> Outputs(const THolder& h)
    {
        std::vector<double> v;
        for (int i = 0; i < h.Count(); ++i)
            v.push_back(h.Items(i)->OutputValue());
        return v;
    }
};

struct SecondGen {
    using TLoader = TVMTSaveAndLoaderVMTV3;
    using THolder = TVMTableHolder_V3;
    static void Fill(THolder& h)
    {
        for (int i = 0; i < 3; ++i)
            h.VMTable()->AddNewItem(i, 10.0 * i, QString());
    }
    static void SetMaxSize(THolder& h, int most) { h.VMTable()->SetTableMaxSize(most); }
    // The device's maximum, or more: the list shows those beyond it, marked.
    static int MostFromFile(int tableMost) { return std::max(tableMost, kVMTTableMostPoints); }
    static void AddPoint(THolder& h, double in, double out) { h.VMTable()->AddNewItem(in, out, QString()); }
    static void SetUnits(THolder& h)
    {
        h.VMTable()->SetInputAndOutputValueUnit(QStringLiteral("m"), 45, QStringLiteral("liter"), 41);
    }
    static std::vector<double> Outputs(const THolder& h)
    {
        std::vector<double> v;
        for (int i = 0; i < h.VMTable()->Count(); ++i)
            v.push_back(h.VMTable()->Items(i)->OutputValue());
        return v;
    }
};

template <class TGen>
class DamagedTableFiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        TGen::Fill(holder);
        loader.SetSavingVMTHolder(&holder);
        loader.SetMonitoringDeviceInfoIsMatchOn(false);
    }
    void Run(const std::vector<TDamagedCase>& cases, const char* fileName)
    {
        RunCases(
            loader, cases, fileName, [this] { return TGen::Outputs(holder); },
            [this] {
                typename TGen::THolder fresh;
                TGen::Fill(fresh);
                holder.Assign(&fresh);
            },
            [this] { return loader.LoadNote(); });
    }

    typename TGen::THolder holder;
    typename TGen::TLoader loader;
};

using Generations = ::testing::Types<FirstGen, SecondGen>;
TYPED_TEST_SUITE(DamagedTableFiles, Generations);

TYPED_TEST(DamagedTableFiles, Csv)
{
    const QByteArray h = "Source [m];Output [l]\r\n";
    this->Run(
        {
            { "huge line", h + "0,00;0,00\r\n1,00;" + kHuge + "\r\n", slerr::LineTooLong, 3 },
            { "huge line of separators", h + "1,00;10,00" + kHugeSeparators, slerr::LineTooLong, 2 },
            { "cut mid-row", h + "0,00;0,00\r\n1,00;", slerr::CutOffRow, 3 },
            { "cut in the first row", h + "0,0", slerr::CutOffRow, 2 },
            { "a row that is no pair of numbers", h + "0,00;0,00\r\nx;y\r\n", slerr::BadRow, 3 },
            { "blank lines only", "\r\n\r\n\r\n", slerr::BadTextHeader, 1, "names no \"Source\" and \"Output\" column" },
            { "header only", h, slerr::NoItemNoCount, 1, "no row of two numbers follows" },
            // Rows ended by a CR alone are no rows of many fields; a ^Z after the last row is no cut.
            { "rows ended by a CR alone", h + "0,00;0,00\r1,00;10,00\r2,00;20,00\r", slerr::BadRow, 2,
              "carriage return (CR) without a line feed", "fields" },
            { "every line ended by a CR alone", "Source [m];Output [l]\r0,00;0,00\r1,00;10,00\r", slerr::BadRow, 1,
              "carriage return (CR) without a line feed" },
            { "a ^Z after the last row", h + "0,00;0,00\r\n1,00;10,00\r\n\x1A", slerr::BadRow, 4, "nothing but ^Z (0x1A)",
              "cut off" },
            { "the last number cut at its decimal mark", h + "0,00;0,00\r\n1,00;9,", slerr::CutOffRow, 3, "no line end" },
            { "NUL padding", h + "0,00;0,00\r\n" + QByteArray(64, '\0'), slerr::CutOffRow, 3, "nothing but NUL bytes" },
            // A last row without its line end whose number is written otherwise than its column's before
            // it was cut inside that number (350,00 cut to 35 or 350,0).
            { "cut inside the last number", h + "1,00;100,00\r\n2,00;200,00\r\n3,00;35", slerr::CutOffRow, 4,
              "\"35\" is written with no decimals where every row before it gives 2 decimals" },
            { "cut inside the last number's decimals", h + "1,00;100,00\r\n2,00;200,00\r\n3,00;350,0", slerr::CutOffRow,
              4, "the file looks cut off in the middle of that number" },

            { "valid", h + "0,00;0,00\r\n1,00;10,00\r\n", 0, 0 },
            { "valid, blanks without a line end after the last row", h + "0,00;0,00\r\n1,00;10,00\r\n  ", 0, 0 },
            // Fields after the second are no part of a point.
            { "valid, many separators", h + "1,00;10,00" + kSomeSeparators + "\r\n", 0, 0 },
            // Whole without its line end, or ended by a CR without its LF: taken, and said.
            { "valid, the last row whole without its line end",
              "Source [m];Output [CuMt]\r\n1,00;10,00\r\n2,00;20,00\r\n3,00;30,00", 0, 4,
              "the last line has no line end, as no file the program saves ends; it was taken as it stands: the "
              "point of source 3,00 and output 30,00." },
            { "valid, a whole number in a file of whole numbers", "Source [m];Output [l]\r\n1;10\r\n2;20\r\n3;30", 0, 4,
              "source 3 and output 30" },
            { "valid, cut between CR and LF", h + "0,00;0,00\r\n1,00;10,00\r", 0, 3,
              "the last line ends in a carriage return (CR) without its line feed (LF)" },
        },
        "damaged.csv");
}

TYPED_TEST(DamagedTableFiles, OlderTextForm)
{
    const QByteArray h = ";Tarvo Linarisation table\r\n";
    this->Run(
        {
            { "huge line", h + "0.0 " + kHuge + "\r\n", slerr::LineTooLong, 2 },
            { "huge line of blanks", h + "1.0 2.0" + QByteArray(100000, ' '), slerr::LineTooLong, 2 },
            { "cut mid-row", h + "0.0 0.0\r\n1.0", slerr::CutOffRow, 3 },
            { "a letter in a number", h + "0.0 0.0\r\n1.0 10.0\r\n2 2O\r\n3.0 30.0\r\n", slerr::BadRow, 4 },
            { "one number alone", h + "0.0 0.0\r\n1.0 10.0\r\n2\r\n3.0 30.0\r\n", slerr::BadRow, 4 },
            { "words", h + "0.0 0.0\r\n1.0 10.0\r\ngarbage here\r\n3.0 30.0\r\n", slerr::BadRow, 4 },
            // Without the form's mark a ".lin" file is taken for the XML form.
            { "blank lines only", "\r\n\r\n\r\n", slerr::ReadFailed, 0 },
            { "header only", h, slerr::NoItemNoCount, 1, "no row of two numbers follows" },
            { "a ^Z after the last row", h + "0.0 0.0\r\n1.0 10.0\r\n\x1A", slerr::BadRow, 4, "nothing but ^Z (0x1A)",
              "cut off" },
            { "the last number cut at its decimal mark", h + "0.0 0.0\r\n1.0 10.", slerr::CutOffRow, 3, "no line end" },
            { "rows ended by a CR alone", h + "0.0 0.0\r1.0 10.0\r", slerr::BadRow, 2,
              "carriage return (CR) without a line feed", "fields" },
            { "cut inside the last number", h + "1.0 100.0\r\n2.0 200.0\r\n3.0 35", slerr::CutOffRow, 4,
              "\"35\" is written with no decimals where every row before it gives 1 decimal" },
            { "valid", h + "0.0 0.0\r\n1.0 10.0\r\n", 0, 0 },
            { "valid, the last row whole without its line end", h + "0.0 0.0\r\n2.0 20.0", 0, 3,
              "it was taken as it stands: the point of source 2.0 and output 20.0." },
            { "valid, the last row ended by a CR alone", h + "0.0 0.0\r\n2.0 20.0\r", 0, 3,
              "without its line feed (LF)" },
            { "valid, many blanks", h + "1.0" + QByteArray(1000, ' ') + "10.0\r\n", 0, 0 },
        },
        "damaged.lin");
}

// A row holds two numbers: one with more fields is refused, never read as
// its first two (2 1 234,5 is no point (2, 1), nor 2,5,20,5 under a header
// with commas the point (2, 5)), with or without its line end, naming its
// line and how many fields it holds. Empty fields after the two are none.
TYPED_TEST(DamagedTableFiles, RowsWithMoreThanTwoFieldsAreRefused)
{
    const QByteArray old = ";Tarvo Linarisation table\r\n0.0 0.0\r\n";
    const QByteArray comma = "Source [m],Output [l]\r\n0.0,0.0\r\n";
    const QByteArray semicolon = "Source [m];Output [l]\r\n0,0;0,0\r\n";
    struct Case {
        const char* name;
        const char* fileName;
        QByteArray bytes;
        int fields; // 0: the file loads
    } cases[] = {
        { "thousands blank in the output", "t.lin", old + "2 1 234,5\r\n", 3 },
        { "thousands blank in the input", "t.lin", old + "1 234,5 20\r\n", 3 },
        { "non-breaking space (UTF-8)", "t.lin", old + "2 1\xC2\xA0" "234,5\r\n", 3 },
        { "non-breaking space (Latin-1)", "t.lin", old + "1\xA0" "234,5 20\r\n", 3 },
        { "a third number", "t.lin", old + "2 20 99\r\n", 3 },
        { "a third number without the line end", "t.lin", old + "2 20 99", 3 },
        { "decimal commas between comma fields", "t.csv", comma + "2,5,20,5\r\n", 4 },
        { "decimal commas, no line end", "t.csv", comma + "2,5,20,5", 4 },
        { "a third column", "t.csv", semicolon + "1,0;2,0;3,0\r\n", 3 },
        { "two numbers", "t.lin", old + "2 20\r\n", 0 },
        { "two numbers, comma fields", "t.csv", comma + "2.5,20.5\r\n", 0 },
        { "empty fields after the two", "t.csv", semicolon + "2,5;20,5;;\r\n", 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int loaded = this->loader.LoadFromBytes(c.bytes, QLatin1String(c.fileName));
        if (c.fields == 0) {
            EXPECT_EQ(this->loader.LastErrorCodeATLoad(), 0);
            EXPECT_EQ(loaded, 2);
            continue;
        }
        EXPECT_EQ(loaded, 0);
        EXPECT_EQ(this->loader.LastErrorCodeATLoad(), slerr::BadRow);
        const QString detail = this->loader.LastLoadErrorDetail();
        ExpectNamesFileAndLine(detail, c.fileName, 3);
        EXPECT_TRUE(detail.contains(QStringLiteral("holds %1 fields").arg(c.fields))) << detail.toStdString();
    }
}

// A file with more rows than the table takes is refused with that reason
// (not as "fewer than announced"), in every form; one that fits loads. The
// second generation takes more than its device holds (up to the program's
// table), to be trimmed before Send.
TYPED_TEST(DamagedTableFiles, MoreRowsThanTheTableHolds)
{
    constexpr int kDeviceMost = 16;
    TypeParam::SetMaxSize(this->holder, kDeviceMost);
    const int kMost = TypeParam::MostFromFile(kDeviceMost);
    const auto rows = [](int count, const char* sep, const char* dec) {
        QByteArray text;
        for (int i = 0; i < count; ++i)
            text += QByteArray::number(i) + dec + "00" + sep + QByteArray::number(10 * i) + dec + "00\r\n";
        return text;
    };
    // The XML form: written by a table that holds them all.
    typename TypeParam::THolder full;
    TypeParam::SetUnits(full); // a point of no unit refuses the file
    for (int i = 0; i <= kMost; ++i)
        TypeParam::AddPoint(full, i, 10.0 * i);
    QTemporaryDir dir;
    typename TypeParam::TLoader writer;
    writer.SetSavingVMTHolder(&full);
    const QString xmlPath = dir.filePath(QStringLiteral("many.xml"));
    ASSERT_EQ(writer.SaveToFile(xmlPath, true), kMost + 1);
    QFile xml(xmlPath);
    ASSERT_TRUE(xml.open(QIODevice::ReadOnly));
    const QByteArray xmlBytes = xml.readAll();

    struct Case {
        const char* fileName;
        QByteArray bytes;
        int line; // the row one too many (0: an XML item, named by its number)
    } cases[] = {
        { "many.csv", "Source [m];Output [l]\r\n" + rows(kMost + 1, ";", ","), kMost + 2 },
        { "many.lin", ";Tarvo Linarisation table\r\n" + rows(kMost + 1, " ", "."), kMost + 2 },
        { "many.xml", xmlBytes, 0 },
    };
    const auto before = TypeParam::Outputs(this->holder);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fileName);
        EXPECT_EQ(this->loader.LoadFromBytes(c.bytes, QLatin1String(c.fileName)), 0);
        EXPECT_EQ(this->loader.LastErrorCodeATLoad(), slerr::TooManyItems);
        EXPECT_EQ(TypeParam::Outputs(this->holder), before);
        const QString detail = this->loader.LastLoadErrorDetail();
        EXPECT_TRUE(detail.contains(QLatin1String(c.fileName)) && detail.contains(QStringLiteral("at most %1 points").arg(kMost)))
            << detail.toStdString();
        const QString where = c.line > 0 ? QStringLiteral("line %1:").arg(c.line) : QStringLiteral("item %1").arg(kMost + 1);
        EXPECT_TRUE(detail.contains(where)) << detail.toStdString();
    }
    EXPECT_EQ(this->loader.LoadFromBytes("Source [m];Output [l]\r\n" + rows(kMost, ";", ","), QStringLiteral("t.csv")),
              kMost);
    EXPECT_EQ(this->loader.LastErrorCodeATLoad(), 0);
}

} // namespace
