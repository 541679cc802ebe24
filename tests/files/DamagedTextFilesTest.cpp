// Damaged text files of the parameter and table savers: a line longer than
// any the form holds, a file cut off in the middle of a row, files of blank
// lines or of a header alone are refused whole with a code and a text that
// names the file and the line; the table or the device's parameters stay as
// they were, and valid files still load.
#include "files/ParameterSaveAndLoader.h"
#include "files/VMTSaveAndLoader.h"
#include "files/VMTSaveAndLoaderVMTV3.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct TDamagedCase {
    const char* name;
    QByteArray bytes;
    int code;  // 0: the file loads
    int line;  // the line the text names (0: no line is named)
};

// Far longer than any line of these forms.
const QByteArray kHuge(100000, '9');
const QByteArray kHugeSeparators(100000, ';');
// Many separators, but shorter than the longest line a form holds.
const QByteArray kSomeSeparators(1000, ';');

// The detail names the file and the line.
void ExpectNamesFileAndLine(const QString& detail, const char* fileName, int line)
{
    if (line == 0)
        return;
    EXPECT_TRUE(detail.contains(QLatin1String(fileName))) << detail.toStdString();
    EXPECT_TRUE(detail.contains(QStringLiteral("line %1:").arg(line))) << detail.toStdString();
}

// Loads each case under fileName: a refused one leaves state() as it was and
// names its line; after one that loads, reset() restores the first state.
template <class TLoader, class TState, class TReset>
void RunCases(TLoader& loader, const std::vector<TDamagedCase>& cases, const char* fileName, TState state,
              TReset reset)
{
    const auto before = state();
    for (const TDamagedCase& c : cases) {
        SCOPED_TRACE(c.name);
        const int loaded = loader.LoadFromBytes(c.bytes, QLatin1String(fileName));
        EXPECT_EQ(loader.LastErrorCodeATLoad(), c.code);
        if (c.code == 0) {
            EXPECT_GT(loaded, 0);
            reset();
            continue;
        }
        EXPECT_EQ(loaded, 0);
        EXPECT_EQ(state(), before);
        ExpectNamesFileAndLine(loader.LastLoadErrorDetail(), fileName, c.line);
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
    QList<float> Values() const
    {
        QList<float> v;
        for (int i = 0; i < device.Parameters()->Count(); ++i)
            v << device.Parameters()->GetItem(i)->Value();
        return v;
    }
    // The files that load come last.
    void Run(const std::vector<TDamagedCase>& cases, const char* fileName)
    {
        RunCases(loader, cases, fileName, [this] { return Values(); }, [] {});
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
            { "cut mid-row", h + "P01;0;12,50\r\nP02;1;2", slerr::CutOffRow, 3 },
            { "blank lines only", "\r\n\r\n\r\n", slerr::BadTextHeader, 0 },
            { "header only", h, slerr::NoItemNoCount, 0 },
            { "valid", h + "P01;0;12,50\r\nP02;1;25\r\n", 0, 0 },
            { "valid, blanks after the last line end", h + "P01;0;12,50\r\n  ", 0, 0 },
        },
        "damaged.csv");
}

TEST_F(DamagedParameterFiles, Text)
{
    const QByteArray h = "[TypeID=0]\r\nTAG=t\r\nDESCRIPTOR=d\r\nMESSAGE=m\r\nRECORD_NUMBER=2\r\n";
    Run({
            { "huge line", h + "P01_VALUE=" + kHuge + "\r\nP02_VALUE=3\r\n", slerr::LineTooLong, 6 },
            { "huge line of separators", h + "P01_VALUE=" + QByteArray(100000, '='), slerr::LineTooLong, 6 },
            { "many separators", h + "P01_VALUE=" + QByteArray(1000, '=') + "\r\nP02_VALUE=3\r\n", slerr::BadRow, 6 },
            { "cut mid-row", h + "P01_VALUE=12,50\r\nP02_VALUE=2", slerr::CutOffRow, 7 },
            { "blank lines only", "\r\n\r\n\r\n\r\n\r\n\r\n\r\n", slerr::BadTextHeader, 0 },
            { "header only", h, slerr::NoItemButAnnounced, 0 },
            { "valid", h + "P01_VALUE=12,50\r\nP02_VALUE=25\r\n", 0, 0 },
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
            });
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
            { "cut mid-row", h + "0,00;0,00\r\n1,00;10", slerr::CutOffRow, 3 },
            { "cut in the first row", h + "0,0", slerr::CutOffRow, 2 },
            { "a row that is no pair of numbers", h + "0,00;0,00\r\nx;y\r\n", slerr::BadRow, 3 },
            { "blank lines only", "\r\n\r\n\r\n", slerr::BadTextHeader, 0 },
            { "header only", h, slerr::NoItemNoCount, 0 },
            { "valid", h + "0,00;0,00\r\n1,00;10,00\r\n", 0, 0 },
            // Fields after the second are no part of a point.
            { "valid, many separators", h + "1,00;10,00" + kSomeSeparators + "\r\n", 0, 0 },
            { "valid, cut between CR and LF", h + "0,00;0,00\r\n1,00;10,00\r", 0, 0 },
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
            { "cut mid-row", h + "0.0 0.0\r\n1.0 1", slerr::CutOffRow, 3 },
            // Without the form's mark a ".lin" file is taken for the XML form.
            { "blank lines only", "\r\n\r\n\r\n", slerr::ReadFailed, 0 },
            { "header only", h, slerr::NoItemNoCount, 0 },
            { "valid", h + "0.0 0.0\r\n1.0 10.0\r\n", 0, 0 },
            { "valid, many blanks", h + "1.0" + QByteArray(1000, ' ') + "10.0\r\n", 0, 0 },
        },
        "damaged.lin");
}

} // namespace
