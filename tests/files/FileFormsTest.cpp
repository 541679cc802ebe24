// Each saver's file forms come from its one table (TFileFormRow). The tests
// walk the tables, so a form added to one is held to the same rules: what its
// writer writes is what the reader of its content takes, it reads back under
// its own extension, the dialogs offer it under that extension, and a form
// without a writer writes nothing.
#include "files/ParameterFileTexts.h"
#include "files/ParameterSaveAndLoader.h"
#include "files/VMTFrameFiles.h"
#include "files/VMTSaveAndLoader.h"
#include "files/VMTSaveAndLoaderVMTV3.h"

#include "FilesTestSupport.h"
#include "core/HARTDeviceCodes.h"

#include <QDir>
#include <QFile>

#include <array>
#include <functional>
#include <map>
#include <span>
#include <utility>

using namespace filestest;

namespace {

// A saver with its protected hooks open to the test.
template <class TSaver>
struct TFormProbe : TSaver {
    using TSaver::WriteForm;
};

// Lets one test body run over different savers. The functions made in Cases() capture the fixture,
// so a case is usable only while the test that built it runs.
struct TFormSaverCase {
    const char* name;
    TSaveAndLoader* saver;
    int count; // items every save writes
    std::function<int(TFileForm, QByteArray&)> write;
    std::function<TFileForm(const QByteArray&)> sniff;
    std::function<QStringList()> values;
    // Changes the data so that values() gives a different list, which makes a later load visible.
    std::function<void()> scramble;
    // What the settings record as saved for today's forms.
    std::map<TFileForm, TSavedFajlTypes> saved;
};

// Recognition sees at most the first 1024 bytes, so a form has to be identifiable from its start;
// shorter content is taken whole.
QString FileFormsHead(const QByteArray& bytes)
{
    return DecodeFileText(bytes.left(1024));
}

class FileForms : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure here ends SetUp, and Google Test then skips the test body, so no test
        // runs without its folder.
        ASSERT_TRUE(dir.isValid());
        ident.SetFactoryID(hartcodes::kMakerManufacturerCode);
        ident.SetTypeID(hartcodes::kDevTypeP350);
        ls.InitDefaultLocalSettings();
        ls.SetLocalSettingsMode(LSMode_Manual);

        // Three entries, matching the count the parameter case expects back from a save. The
        // values are exact in binary floating point, so a trip through text can return precisely
        // the same number.
        const struct {
            int number;
            TFlatParamValueType type;
            float value;
        } params[] = { { 1, t_pvalue_single, 12.5f }, { 2, t_pvalue_integer, 7.f }, { 3, t_pvalue_single, -3.25f } };
        for (const auto& p : params) {
            TParameterItem* it = device.Parameters()->AddUsed();
            it->SetParameterNumberID(p.number);
            it->SetValueType(p.type);
            it->SetValue(p.value);
            it->ValueChangeOK();
        }
        paramSaver.SetSaveLoadParameterHolder(&device);
        paramSaver.SaveAndLoadSettings()->SetSavedModeSettings(SL_All_param);
        paramSaver.SetReportOnParameterMatching(false);

        // The same three points go into both table generations, once as float and once as double.
        // They are exact in either type, so the narrowing loses nothing.
        const double points[][2] = { { 0, 0 }, { 1.5, 120.25 }, { 3, 240 } };
        table.SetInputAndOutputDimUnit(QStringLiteral("m"), 45, QStringLiteral("l"), 41);
        for (const auto& p : points) {
            table.AddNewItem(float(p[0]), float(p[1]), QString());
            tableV3.VMTable()->AddNewItem(p[0], p[1], QString());
        }
        table.ReNumbering();
        tableV3.VMTable()->SetInputAndOutputValueUnit(QStringLiteral("m"), 45, QStringLiteral("l"), 41);
        vmtSaver.SetSavingVMTHolder(&table);
        vmtV3Saver.SetSavingVMTHolder(&tableV3);

        // The element type is spelled out because pointers to three different saver classes give
        // the compiler no single type to deduce.
        for (TSaveAndLoader* s : std::initializer_list<TSaveAndLoader*> { &paramSaver, &vmtSaver, &vmtV3Saver }) {
            s->SetDeviceInfo(&ident);
            s->SetLocalSettings(&ls);
        }
    }

    // Builds the cases afresh on each call, but their functions work on the fixture's live
    // objects, so data changed through one list of cases stays changed for the next. The last
    // column pairs a form with the saved type expected after writing; sft_NotDefined there marks a
    // form the saver does not write.
    std::vector<TFormSaverCase> Cases()
    {
        const auto paramSniff = [](const QByteArray& b) { return TParameterSaveAndLoader::SniffForm(FileFormsHead(b)); };
        const auto vmtSniff = [](const QByteArray& b) { return SniffVMTForm(FileFormsHead(b)); };
        return {
            { "parameters", &paramSaver, 3, [this](TFileForm f, QByteArray& b) { return paramSaver.WriteForm(f, b, 3); },
              paramSniff,
              [this] {
                  // Values become strings, so comparing two lists checks number, order and content
                  // of the items in one step.
                  QStringList v;
                  for (int i = 0; i < device.Parameters()->Count(); ++i)
                      v << QString::number(device.Parameters()->GetItem(i)->Value());
                  return v;
              },
              [this] {
                  // No parameter starts at 99, so each entry of the snapshot changes.
                  for (int i = 0; i < device.Parameters()->Count(); ++i)
                      device.Parameters()->GetItem(i)->SetValue(99.f);
              },
              { { ff_SysDef, sft_SysDefFile }, { ff_Xml, sft_XMLFile }, { ff_Csv, sft_CSVFile }, { ff_Text, sft_TEXTFile } } },
            { "table, first generation", &vmtSaver, 3,
              [this](TFileForm f, QByteArray& b) { return vmtSaver.WriteForm(f, b, 3); }, vmtSniff,
              [this] {
                  // A row reads like "1.5:120.25". The scramble for this case appends a fourth
                  // row, 9:9, so a load has to replace the rows, not add to them, to bring the old
                  // list back.
                  QStringList v;
                  for (int i = 0; i < table.Count(); ++i)
                      v << QStringLiteral("%1:%2").arg(table.Items(i)->InputValue()).arg(table.Items(i)->OutputValue());
                  return v;
              },
              [this] { table.AddNewItem(9.f, 9.f, QString()); },
              { { ff_SysDef, sft_SysDefFile }, { ff_Xml, sft_XMLFile }, { ff_Csv, sft_CSVFile }, { ff_Text, sft_NotDefined } } },
            { "table, second generation", &vmtV3Saver, 3,
              [this](TFileForm f, QByteArray& b) { return vmtV3Saver.WriteForm(f, b, 3); }, vmtSniff,
              [this] {
                  QStringList v;
                  const TVMTableItems_V3* list = tableV3.VMTable();
                  for (int i = 0; i < list->Count(); ++i)
                      v << QStringLiteral("%1:%2").arg(list->Items(i)->InputValue()).arg(list->Items(i)->OutputValue());
                  return v;
              },
              [this] { tableV3.VMTable()->AddNewItem(9.0, 9.0, QString()); },
              // Its one XML writer records both XML forms as XML.
              { { ff_SysDef, sft_XMLFile }, { ff_Xml, sft_XMLFile }, { ff_Csv, sft_CSVFile }, { ff_Text, sft_NotDefined } } },
        };
    }
    QString Path(const QString& name) const { return dir.filePath(name); }

    // Members are destroyed in reverse order, so the savers, which were handed the addresses of
    // the data declared above them, go first. Keep the savers last.
    QTemporaryDir dir;
    TDeviceIdentData ident;
    TMyLocalSettingsInfo ls;
    TParameterHolder device;
    TVMTHolder table;
    TVMTableHolder_V3 tableV3;
    TFormProbe<TParameterSaveAndLoader> paramSaver;
    TFormProbe<TVMTSaveAndLoader> vmtSaver;
    TFormProbe<TVMTSaveAndLoaderVMTV3> vmtV3Saver;
};

TEST_F(FileForms, EachFormIsWrittenByItsOwnWriterOrNotAtAll)
{
    for (const TFormSaverCase& c : Cases()) {
        // Walks the full list of forms and not the saver's own rows, so a form missing from a
        // table turns up as a null row instead of being passed over.
        for (TFileForm form : kFileForms) {
            SCOPED_TRACE(std::string(c.name) + ", form " + std::to_string(form));
            const TFileFormRow* row = c.saver->FileFormRow(form);
            ASSERT_NE(row, nullptr) << "every table holds every form";
            // Cleared before each write; otherwise the type recorded for the previous form could
            // pass for this one's.
            c.saver->Settings()->SetSavedFileType(sft_NotDefined);
            QByteArray bytes;
            const int written = c.write(form, bytes);
            // The settings record what was written; a form added later records a type when it writes.
            if (const auto today = c.saved.find(form); today != c.saved.end()) {
                EXPECT_EQ(c.saver->Settings()->GetSavedFileType(), today->second);
            } else {
                EXPECT_EQ(c.saver->Settings()->GetSavedFileType() != sft_NotDefined, row->Write != nullptr);
            }
            if (row->Write) {
                EXPECT_EQ(written, c.count);
                // The content names a form whose reader is this form's own.
                const TFileFormRow* read = c.saver->FileFormRow(c.sniff(bytes));
                ASSERT_NE(read, nullptr) << bytes.left(200).toStdString();
                // Readers are compared, not forms, because two forms may share one. The second
                // table generation writes its own form and the XML form with one writer, so the
                // content need not tell which of the two was asked for.
                EXPECT_EQ(read->Read, row->Read);
            } else {
                // No writer of its own, and no other form's writer in its place.
                EXPECT_EQ(written, 0);
                EXPECT_TRUE(bytes.isEmpty()) << bytes.left(80).toStdString();
                EXPECT_EQ(c.saver->LastErrorCodeATSave(), slerr::UnknownForm);
            }
        }
    }
}

TEST_F(FileForms, EachFormReadsBackUnderItsOwnExtension)
{
    for (const TFormSaverCase& c : Cases()) {
        for (const TFileFormRow& row : c.saver->FileForms()) {
            if (!row.Extension)
                continue; // known by its content only
            SCOPED_TRACE(std::string(c.name) + ", ." + row.Extension);
            const QString path = Path(QStringLiteral("r.") + QLatin1String(row.Extension));
            // The savers share one folder and the name depends on the extension alone, so a file
            // from an earlier case could still lie here and break the check that nothing was
            // written.
            QFile::remove(path);
            // The lookup by name must lead back to this very row, so two rows of one table cannot
            // share an extension.
            EXPECT_EQ(c.saver->FileFormByName(path), row.Form);
            const int written = c.saver->SaveToFile(path, false);
            if (!row.Write) {
                // A name the saver knows but never writes: nothing, and no XML in its place.
                EXPECT_EQ(written, 0);
                EXPECT_FALSE(QFile::exists(path));
                continue;
            }
            // Stops the test on a wrong count, since the steps below read the file back.
            ASSERT_EQ(written, c.count);
            EXPECT_EQ(c.saver->LastErrorCodeATSave(), 0);
            EXPECT_EQ(c.saver->FileFormRow(c.sniff(FileBytes(path)))->Read, row.Read);
            // The order matters: take the snapshot, change the data, prove that it changed, then
            // load. Without the ASSERT_NE, a load that did nothing would pass as a correct one.
            const QStringList before = c.values();
            c.scramble();
            ASSERT_NE(c.values(), before);
            EXPECT_EQ(c.saver->LoadFromFile(path), c.count);
            EXPECT_EQ(c.saver->LastErrorCodeATLoad(), 0);
            EXPECT_EQ(c.values(), before);
        }
    }
}

// A name the row leaves alone (a table's ".txt") is never written; a file of
// that name is read by its content, as the first table generation reads it,
// never skipped without a word.
TEST_F(FileForms, ANameItsRowLeavesAloneIsNeverWrittenAndReadByItsContent)
{
    // Counts the rows that reach the body, so the test cannot pass by skipping all of them.
    int leftAlone = 0;
    for (const TFormSaverCase& c : Cases()) {
        for (const TFileFormRow& row : c.saver->FileForms()) {
            if (!row.NameLeftAlone)
                continue;
            ++leftAlone;
            SCOPED_TRACE(std::string(c.name) + ", ." + row.Extension);
            const QString path = Path(QStringLiteral("alone.") + QLatin1String(row.Extension));
            QFile::remove(path);
            EXPECT_EQ(c.saver->SaveToFile(path, false), 0);
            // Leaving a name alone is not an error: the save writes 0 items and reports code 0,
            // unlike WriteForm for a form without a writer, which reports UnknownForm.
            EXPECT_EQ(c.saver->LastErrorCodeATSave(), 0);
            EXPECT_FALSE(QFile::exists(path));
            QByteArray own;
            // The save refuses this name, so the file is made by hand: the saver's own form is
            // written to memory and stored under the name. The load can then succeed only by going
            // by the content.
            ASSERT_EQ(c.write(ff_SysDef, own), c.count);
            ASSERT_NO_FATAL_FAILURE(WriteBytes(path, own));
            const QStringList saved = c.values();
            c.scramble();
            EXPECT_EQ(c.saver->LoadFromFile(path), c.count);
            EXPECT_EQ(c.saver->LastErrorCodeATLoad(), 0);
            EXPECT_EQ(c.values(), saved);
            // Content of no known form says so.
            ASSERT_NO_FATAL_FAILURE(WriteBytes(path, "neither XML nor rows\r\n"));
            // Here the snapshot is taken after the scramble, so the comparison shows that a failed
            // load leaves the current data in place, neither cleared nor partly replaced.
            c.scramble();
            const QStringList before = c.values();
            EXPECT_EQ(c.saver->LoadFromFile(path), 0);
            EXPECT_EQ(c.saver->LastErrorCodeATLoad(), slerr::UnknownForm);
            EXPECT_EQ(c.values(), before);
        }
    }
    EXPECT_EQ(leftAlone, 1) << "the second table generation leaves \".txt\" alone";
}

// Gives made-up rows a non-null writer. It is not constexpr, so the compile-time checks could not
// call it; they can use its address alone.
int FileFormsWriter(TSaveAndLoader&, QByteArray&, int)
{
    return 0;
}

// The check behind every saver's table (TFileFormTable does not build from a
// table it refuses): each rule, broken once in a made-up table.
TEST(FileFormRows, ATableIsWholeOnlyWithEveryFormOnceAndEachRowComplete)
{
    // A whole made-up table: the own form written, every other form a bare row.
    using TRows = std::array<TFileFormRow, std::size(kFileForms)>;
    // Builds a complete table, lets the caller alter it and returns the result by value. Being
    // usable at compile time, it lets the rules below be static_asserts, so a broken rule stops
    // the build, not just the test run.
    constexpr auto with = [](auto change) {
        TRows rows {};
        for (size_t i = 0; i < rows.size(); ++i)
            rows[i] = { kFileForms[i], nullptr, nullptr, nullptr, sft_NotDefined, nullptr };
        // Replaces the bare row at index 0, which keeps every form present once only if ff_SysDef
        // is the first entry of kFileForms.
        rows[0] = { ff_SysDef, "own", "Own", FileFormsWriter, sft_SysDefFile, nullptr };
        change(rows);
        return rows;
    };
    constexpr size_t last = std::size(kFileForms) - 1;
    static_assert(FileFormRowsComplete(with([](TRows&) {})));
    // An extension that is left alone and has no writer is a valid row; the last static_assert
    // below is its counterpart with a writer.
    static_assert(FileFormRowsComplete(with([](TRows& r) {
        r[last].Extension = "txt";
        r[last].NameLeftAlone = true;
    })));
    constexpr TRows whole = with([](TRows&) {});
    // The span covers `last` elements, one fewer than the array holds, so the final form's row is
    // cut off while the others stay whole.
    static_assert(!FileFormRowsComplete(std::span<const TFileFormRow>(whole.data(), last)), "a form without its row");
    // Copying the neighbour's row keeps the table's length right, so a check that merely counted
    // rows would let this pass.
    static_assert(!FileFormRowsComplete(with([](TRows& r) { r[last] = r[last - 1]; })), "a form twice");
    // Both rows stay valid and no form is lost, so the order alone is what gets refused.
    static_assert(!FileFormRowsComplete(with([](TRows& r) { std::swap(r[0], r[1]); })), "the own form not first");
    static_assert(!FileFormRowsComplete(with([](TRows& r) { r[0].Saved = sft_NotDefined; })), "a writer without its saved type");
    static_assert(!FileFormRowsComplete(with([](TRows& r) { r[1].Saved = sft_XMLFile; })), "a saved type without a writer");
    static_assert(!FileFormRowsComplete(with([](TRows& r) { r[1].FilterCaption = "Offered"; })), "offered without an extension");
    // Extension, writer and saved type agree with one another here, which leaves the final flag,
    // set beside a writer, as the one contradiction.
    static_assert(!FileFormRowsComplete(with([](TRows& r) {
        r[last] = { kFileForms[last], "txt", nullptr, FileFormsWriter, sft_TEXTFile, nullptr, false, true };
    })), "a name left alone that is written");
    // The savers' own tables.
    for (TFileFormTable table : { TParameterSaveAndLoader::Forms(), TVMTSaveAndLoader::Forms(),
                                  TVMTSaveAndLoaderVMTV3::Forms() }) {
        EXPECT_EQ(table.size(), std::size(kFileForms));
        EXPECT_EQ(table.front().Form, ff_SysDef);
    }
}

// What the dialogs offer of a table: "caption (*.ext)" of each offered form in
// the table's order, and the patterns of them all.
struct TOffered {
    QStringList Filters;
    QString Patterns;
};

// Rebuilds the expected dialog texts straight from the table, so the real filter functions are
// checked against the rows themselves. A row with the caption "Parameters list file" and the
// extension "par" gives the filter "Parameters list file (*.par)" and the pattern "*.par"; rows
// without a caption add nothing.
TOffered OfferedForms(TFileFormTable forms)
{
    TOffered o;
    QStringList patterns;
    for (const TFileFormRow& row : forms)
        if (row.FilterCaption) {
            // The extension is used without a null check because a complete table never offers a
            // row that lacks one.
            o.Filters << QString::fromLatin1(row.FilterCaption) + QStringLiteral(" (*.") + QLatin1String(row.Extension)
                    + QLatin1Char(')');
            patterns << QStringLiteral("*.") + QLatin1String(row.Extension);
        }
    o.Patterns = patterns.join(QLatin1Char(' '));
    return o;
}

TEST_F(FileForms, TheDialogsOfferEachFormUnderItsExtension)
{
    // Today's offers, word for word: a form added keeps them, in their order.
    const auto keepsInOrder = [](const QString& filter, const QStringList& today) {
        // Each search starts at the position of the last hit. New filters may therefore stand
        // between the known ones, but a missing filter, or one that has moved ahead of its
        // predecessor, gives -1 and fails.
        qsizetype at = 0;
        for (const QString& f : today)
            if ((at = filter.split(QStringLiteral(";;")).indexOf(f, at)) < 0)
                return false;
        return true;
    };
    EXPECT_TRUE(keepsInOrder(ParameterOpenDialogFilter(true),
                             { QStringLiteral("Parameters list file (*.par)"),
                               QStringLiteral("Parameters text list file (*.txt)"), QStringLiteral("*.csv file (*.csv)"),
                               QStringLiteral("Any file (*)") }))
        << ParameterOpenDialogFilter(true).toStdString();
    EXPECT_TRUE(keepsInOrder(VMTOpenDialogFilter(), { QStringLiteral("VMT table file (*.lin)"),
                                                      QStringLiteral("*.csv file (*.csv)"), QStringLiteral("Any file (*)") }))
        << VMTOpenDialogFilter().toStdString();

    // Each table's offered rows.
    const TOffered params = OfferedForms(TParameterSaveAndLoader::Forms());
    EXPECT_EQ(ParameterSaveDialogFilter(), params.Filters.join(QStringLiteral(";;")));
    EXPECT_EQ(ParameterOpenDialogFilter(true), ParameterSaveDialogFilter() + QStringLiteral(";;All supported file (")
                                                   + params.Patterns + QStringLiteral(");;Any file (*)"));
    // With false, the combined "All supported file" entry is dropped, while the single filters and
    // "Any file" remain.
    EXPECT_EQ(ParameterOpenDialogFilter(false), ParameterSaveDialogFilter() + QStringLiteral(";;Any file (*)"));
    const TOffered tables = OfferedForms(TVMTSaveAndLoader::Forms());
    EXPECT_EQ(OfferedForms(TVMTSaveAndLoaderVMTV3::Forms()).Filters, tables.Filters) << "one dialog serves both";
    EXPECT_EQ(VMTSaveDialogFilter(), tables.Filters.join(QStringLiteral(";;")));
    EXPECT_EQ(VMTOpenDialogFilter(), VMTSaveDialogFilter() + QStringLiteral(";;All Supported file (") + tables.Patterns
                                         + QStringLiteral(");;Any file (*)"));

    // A save through each filter writes the form the filter names.
    const struct {
        // One row per saver and dialog pair: the dialog's filters split into single entries, the
        // function that fits a file name to the chosen filter, and the recognition used on the
        // result.
        TSaveAndLoader* saver;
        QStringList filters;
        std::function<QString(const QString&, int)> nameByFilter;
        std::function<TFileForm(const QByteArray&)> sniff;
    } dialogs[] = {
        { &paramSaver, ParameterSaveDialogFilter().split(QStringLiteral(";;")), ParameterSaveFileNameByFilter,
          [](const QByteArray& b) { return TParameterSaveAndLoader::SniffForm(FileFormsHead(b)); } },
        { &vmtSaver, VMTSaveDialogFilter().split(QStringLiteral(";;")), VMTSaveFileNameByFilter,
          [](const QByteArray& b) { return SniffVMTForm(FileFormsHead(b)); } },
        // The table dialogs serve both generations.
        { &vmtV3Saver, VMTSaveDialogFilter().split(QStringLiteral(";;")), VMTSaveFileNameByFilter,
          [](const QByteArray& b) { return SniffVMTForm(FileFormsHead(b)); } },
    };
    for (size_t n = 0; n < std::size(dialogs); ++n) {
        const auto& d = dialogs[n];
        // The two table savers go through the same filters and would produce the same file names,
        // so each dialog gets a folder of its own.
        const QString folder = Path(QStringLiteral("dialog%1").arg(n));
        ASSERT_TRUE(QDir().mkpath(folder));
        // Filter numbers start at 1, as passed to nameByFilter, while the list starts at 0; hence
        // filters[index - 1] below.
        for (int index = 1; index <= d.filters.size(); ++index) {
            // The name goes in ending in ".par" whichever filter is chosen, so the function has to
            // swap the extension for the filter's own.
            const QString path = d.nameByFilter(folder + QStringLiteral("/set%1.par").arg(index), index);
            SCOPED_TRACE(path.toStdString());
            const QString extension = QFileInfo(path).suffix();
            EXPECT_TRUE(d.filters[index - 1].endsWith(QStringLiteral("(*.%1)").arg(extension)))
                << d.filters[index - 1].toStdString();
            ASSERT_GT(d.saver->SaveToFile(path, false), 0);
            const TFileFormRow* written = d.saver->FileFormRow(d.sniff(FileBytes(path)));
            ASSERT_NE(written, nullptr);
            // Ties the two ways of finding a form together: the one recognised from the written
            // bytes and the one looked up from the name must lead to the same reader.
            EXPECT_EQ(written->Read, d.saver->FileFormRow(d.saver->FileFormByName(path))->Read);
        }
    }
}

} // namespace
