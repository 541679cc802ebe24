// Every refusal of an XML table or parameter file says the file, the line and
// what is wrong, and keeps its code: a point whose value is empty, missing or
// no number, a unit code that is no whole number or no unit code, an "ID" that
// is no whole number, a user pair given by half, a count the file does not
// hold (named at the count, or at the element passed over), a parameter given
// twice. No such file is taken, in part or whole. (The text forms: DamagedTextFilesTest.)
#include "files/ParameterSaveAndLoader.h"
#include "files/VMTSaveAndLoader.h"
#include "files/VMTSaveAndLoaderVMTV3.h"

#include "FilesTestSupport.h"

using namespace filestest;

// Named: the folder's tests are compiled together, and others have table generations of their own.
namespace filerefusals {

struct TRefusal {
    const char* name;
    QByteArray bytes;
    int code;
    int line;           // the line the detail names
    const char* says;   // a piece of what it says is wrong
    const char* saysNot = nullptr; // and what it must not say
};

// Loads each case under fileName with load(); nothing of a refused file is
// taken (state() as before), and its detail names the file, the line and why.
template <class TLoader, class TState>
void ExpectRefusals(TLoader& loader, const std::vector<TRefusal>& cases, const char* fileName, TState state)
{
    const auto before = state();
    for (const TRefusal& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(loader.LoadFromBytes(c.bytes, QLatin1String(fileName)), 0);
        EXPECT_EQ(loader.LastErrorCodeATLoad(), c.code);
        EXPECT_EQ(state(), before);
        const QString detail = loader.LastLoadErrorDetail();
        const QString where = QStringLiteral("\"%1\", line %2: ").arg(QLatin1String(fileName)).arg(c.line);
        EXPECT_TRUE(detail.startsWith(where)) << detail.toStdString();
        EXPECT_TRUE(detail.contains(QString::fromUtf8(c.says))) << detail.toStdString();
        if (c.saysNot) {
            EXPECT_FALSE(detail.contains(QString::fromUtf8(c.saysNot))) << detail.toStdString();
        }
    }
}

// ---------------------------------------------------------------- XML table files

class TableXmlRefusals : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        TVMTableItems_V3* t = v3.VMTable();
        t->SetInputAndOutputValueUnit(QStringLiteral("m"), 45, QStringLiteral("l"), 41);
        first.SetInputAndOutputDimUnit(QStringLiteral("m"), 45, QStringLiteral("l"), 41);
        for (int i = 1; i <= 3; ++i) {
            t->AddNewItem(i, 10.0 * i, QString());
            first.AddNewItem(float(i), float(10 * i), QString());
        }
        BindTableLoader(v3Saver, v3);
        BindTableLoader(firstSaver, first);
        v3File = SavedFileBytes(v3Saver, dir, "v3.lin", 3);
        firstFile = SavedFileBytes(firstSaver, dir, "first.lin", 3);
    }
    QList<double> V3Outputs() const
    {
        QList<double> v;
        for (int i = 0; i < v3.VMTable()->Count(); ++i)
            v << v3.VMTable()->Items(i)->OutputValue();
        return v;
    }
    QList<float> FirstOutputs() const
    {
        QList<float> v;
        for (int i = 0; i < first.Count(); ++i)
            v << first.Items(i)->OutputValue();
        return v;
    }
    // A case of the last point changed from `from` to `to`.
    static TRefusal Case(const char* name, const QByteArray& file, const QByteArray& from, const QByteArray& to,
                         int code, const char* says)
    {
        const TChanged c = ChangeLastItem(file, from, to);
        return { name, c.bytes, code, c.line, says };
    }

    QTemporaryDir dir;
    TVMTableHolder_V3 v3;
    TVMTHolder first;
    TVMTSaveAndLoaderVMTV3 v3Saver;
    TVMTSaveAndLoader firstSaver;
    QByteArray v3File, firstFile;
};

// The values of a point: empty or missing is no 0, and a unit code that is no
// whole number is no code 0, in either generation.
TEST_F(TableXmlRefusals, PointValuesAndUnitCodes)
{
    for (const bool second : { true, false }) {
        SCOPED_TRACE(second ? "second generation" : "first generation");
        const QByteArray& f = second ? v3File : firstFile;
        const std::vector<TRefusal> cases = {
            Case("empty input", f, "InputValue=\"3\"", "InputValue=\"\"", slerr::FewerThanAnnounced,
                 "InputValue=\"\" holds no value"),
            Case("blank output", f, "OutputValue=\"30\"", "OutputValue=\" \"", slerr::FewerThanAnnounced,
                 "OutputValue=\" \" holds no value"),
            Case("no input", f, "InputValue=\"3\"", "", slerr::FewerThanAnnounced, "the item has no \"InputValue\""),
            Case("no output", f, "OutputValue=\"30\"", "", slerr::FewerThanAnnounced,
                 "the item has no \"OutputValue\""),
            Case("input unit code no whole number", f, "InputUnitCode=\"45\"", "InputUnitCode=\"1x\"", slerr::BadRow,
                 "InputUnitCode=\"1x\" is not a whole number"),
            Case("output unit code empty", f, "OutputUnitCode=\"41\"", "OutputUnitCode=\"\"", slerr::BadRow,
                 "OutputUnitCode=\"\" is not a whole number"),
            Case("ID no whole number", f, "ID=\"3\"", "ID=\"x\"", slerr::FewerThanAnnounced,
                 "ID=\"x\" is not a whole number"),
            Case("no ID", f, "ID=\"3\" ", "", slerr::FewerThanAnnounced, "the item has no \"ID\""),
            // Each generation keeps its code for a code beyond a byte.
            Case("unit code beyond a byte", f, "InputUnitCode=\"45\"", "InputUnitCode=\"256\"",
                 second ? slerr::FewerThanAnnounced : slerr::ValueOutOfRange, "InputUnitCode=\"256\" is no unit code"),
            Case("input beyond single", f, "InputValue=\"3\"", "InputValue=\"1e39\"", slerr::ValueOutOfRange,
                 "InputValue=\"1e39\" is beyond the range"),
            Case("not a number", f, "OutputValue=\"30\"", "OutputValue=\"3O\"", slerr::BadRow,
                 "OutputValue=\"3O\" is not a number"),
        };
        if (second)
            ExpectRefusals(v3Saver, cases, "t.lin", [this] { return V3Outputs(); });
        else
            ExpectRefusals(firstSaver, cases, "t.lin", [this] { return FirstOutputs(); });
    }
    // Untouched, they load.
    EXPECT_EQ(v3Saver.LoadFromBytes(v3File, QStringLiteral("t.lin")), 3);
    EXPECT_EQ(firstSaver.LoadFromBytes(firstFile, QStringLiteral("t.lin")), 3);
}

// A count the file does not hold names the header's count, or the element
// that is no point when there is one.
TEST_F(TableXmlRefusals, CountsNameTheCountOrTheElementPassedOver)
{
    for (const bool second : { true, false }) {
        SCOPED_TRACE(second ? "second generation" : "first generation");
        const QByteArray& f = second ? v3File : firstFile;
        const int countLine = LineOf(f, f.indexOf("<Record_Number>"));
        QByteArray fewer = f;
        fewer.replace("<Record_Number>3<", "<Record_Number>4<");
        QByteArray more = f;
        more.replace("<Record_Number>3<", "<Record_Number>2<");
        QByteArray none = f;
        none.replace("<Record_Number>3</Record_Number>", "");
        const TChanged other = ChangeLastItem(f, "<Item ", "<Point ");
        const std::vector<TRefusal> cases = {
            { "fewer than announced", fewer, slerr::FewerThanAnnounced, countLine,
              "the header announces 4 (\"Record_Number\"), the file holds 3 points" },
            { "more than announced", more, slerr::MoreThanAnnounced, countLine,
              "the header announces 2 (\"Record_Number\"), the file holds 3 points" },
            { "no count", none, slerr::NoCountInHeader, LineOf(none, none.indexOf("<Header>")),
              "the header gives no count of points" },
            { "an element that is no point", other.bytes, slerr::FewerThanAnnounced, other.line,
              "the element <Point> is no point (\"Item\"); the header announces 3 (\"Record_Number\")" },
        };
        if (second)
            ExpectRefusals(v3Saver, cases, "t.lin", [this] { return V3Outputs(); });
        else
            ExpectRefusals(firstSaver, cases, "t.lin", [this] { return FirstOutputs(); });
    }
}

// In a file with user values a point gives its pair whole, or neither (unknown).
TEST_F(TableXmlRefusals, AUserPairHalfGivenIsRefused)
{
    v3.VMTable()->SetUserValueModeUsedOn(true);
    ASSERT_EQ(v3Saver.SaveToFile(dir.filePath(QStringLiteral("user.lin")), true), 3);
    const QByteArray f = FileBytes(dir.filePath(QStringLiteral("user.lin")));
    ASSERT_TRUE(f.contains("UserValueModeOn=\"true\"")) << f.toStdString();
    const qsizetype from = f.lastIndexOf(" UserOutputValue=\"");
    ASSERT_GT(from, 0);
    QByteArray half = f;
    half.remove(from, half.indexOf('"', from + 18) + 1 - from);
    ExpectRefusals(v3Saver,
                   { { "output missing", half, slerr::FewerThanAnnounced, LineOf(f, f.lastIndexOf("<Item ")),
                       "the item has \"UserInputValue\" but no \"UserOutputValue\"" } },
                   "t.lin", [this] { return V3Outputs(); });
}

// ---------------------------------------------------------------- XML parameter files

class ParameterFileRefusals : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (int n = 1; n <= 4; ++n) {
            TParameterItem* it = device.Parameters()->AddUsed();
            it->SetParameterNumberID(n);
            it->SetValueType(t_pvalue_single);
            it->SetValue(float(n));
            it->ValueChangeOK();
            it->SetChecked(true);
        }
        loader.SetSaveLoadParameterHolder(&device);
        loader.SetMonitoringDeviceInfoIsMatchOn(false);
        loader.SetReportOnParameterMatching(false);
    }
    QList<float> Values() const { return filestest::ParameterValues(device); }

    TParameterHolder device;
    TParameterSaveAndLoader loader;
};

TEST_F(ParameterFileRefusals, XmlForm)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("p.xml"));
    ASSERT_EQ(loader.SaveToFile(path, true), 4);
    const QByteArray f = FileBytes(path);
    const int countLine = LineOf(f, f.indexOf("<Record_Number>"));
    QByteArray fewer = f;
    fewer.replace("<Record_Number>4<", "<Record_Number>5<");
    QByteArray twice = f;
    const qsizetype last = twice.lastIndexOf("ID=\"4\"");
    twice.replace(last, 6, "ID=\"2\"");
    const QByteArray twiceSays = QStringLiteral("parameter 2 is given again; line %1 gave it first")
                                     .arg(LineOf(twice, twice.indexOf("<Item ID=\"2\"")))
                                     .toUtf8();
    ExpectRefusals(loader,
                   {
                       { "fewer than announced", fewer, slerr::FewerThanAnnounced, countLine,
                         "the header announces 5 (Record_Number), the file holds 4 parameters" },
                       { "a parameter given twice", twice, slerr::RepeatedItem, LineOf(twice, last),
                         twiceSays.constData() },
                   },
                   "p.xml", [this] { return Values(); });
}

} // namespace filerefusals
