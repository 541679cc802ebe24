// Loading echo map 0 of the KR610 from a CSV file: what is loaded, what is
// copied with its distance, and that a failed load or an existing output
// file loses nothing.
#include "devices/HARTZorKR610.h"
#include "devices/KR610EchoCsvFile.h"
#include "core/TextFormat.h"
#include "tables/EchoInfoStorageHolderComp.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The macro is a string literal that the compiler joins with the path, so the fixtures are found
// whatever the working directory is.
const QString kFixtures = QStringLiteral(TARVO_SOURCE_DIR "/tests/data/devices/");

// Splitting text that ends in CR LF yields one empty piece at the end, which is dropped: "keep
// me\r\n" gives a single line. A file that cannot be opened gives an empty list, so a comparison
// with expected lines then fails.
QStringList ReadLines(const QString& name)
{
    QFile f(name);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QStringList lines = QString::fromUtf8(f.readAll()).split(QStringLiteral("\r\n"));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

// The comparison is exact, also for the distance. That works because expected distances come from
// the same engine function as the loaded ones, not from numbers typed in by hand.
struct MapSample {
    uint16_t AD;
    double Dist;
    bool operator==(const MapSample&) const = default;
};

class EchoCsvLoad : public ::testing::Test {
protected:
    // Gives the map two samples and keeps a copy of them in before. Tests of refused files compare
    // against this copy, so an emptied or half-filled map is noticed.
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        map = engine.EchoInfoStorageHolder()->LFEchoMap();
        ASSERT_NE(map, nullptr);
        map->SetOneSampleDistanceValue(0.01);
        map->SetOneSampleDistanceValueUnitCode(45);
        engine.EchoInfoStorageHolder()->EchoList()->SetDistValueUnit(QStringLiteral("m"), 45);
        map->AddNewItem(uint16_t(7), 1.0, 0.0);
        map->AddNewItem(uint16_t(8), 2.0, 0.0);
        before = Samples();
    }
    // Works on a copy in the temporary folder because a load writes its output file next to the
    // input, which would otherwise end up among the fixtures.
    QString Copy(const QString& fixture, const QString& as = QStringLiteral("echo.csv"))
    {
        const QString target = dir.filePath(as);
        EXPECT_TRUE(QFile::copy(kFixtures + fixture, target));
        return target;
    }
    std::vector<MapSample> Samples() const
    {
        std::vector<MapSample> out;
        for (int i = 0; i < map->Count(); ++i)
            out.push_back({ map->GetItem(i)->ADValue(), map->GetItem(i)->DistValue() });
        return out;
    }
    // Uses the parameters the engine holds at that moment. The tests call it after a load, when
    // the offset, step and zero point given to that load are in effect.
    double DistanceOf(int sample) const
    {
        return engine.SampleIndexToDistance(sample, map->OneSampleDistanceValueUnitCode(), 45, map->OneSampleDistanceValue());
    }
    // The copy writes distances with the decimal separator of the system, so the expected text has
    // to be built the same way instead of being fixed to a point or a comma.
    QString DistText(int sample) const { return FloatToStr(DistanceOf(sample), SystemDecimalSeparator()); }
    // The bytes as the file, loaded as the echo window loads it.
    TEchoCsvLoadReport LoadBytes(const QString& file, const QByteArray& bytes)
    {
        // Truncating lets one file name serve a whole series of cases without bytes left over from
        // a longer one.
        QFile f(file);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
        // Closing the file writes out buffered bytes before the engine opens it by name.
        f.close();
        return engine.LoadEchoFromCsvFile(file, 20, 0.01, 0.5);
    }

    QTemporaryDir dir;
    THART_ZorKR610 engine;
    // Points into the engine's own storage and is not owned here; it is set in SetUp.
    TEchoMapItems* map = nullptr;
    std::vector<MapSample> before;
};

TEST_F(EchoCsvLoad, NumberedLinesBecomeSamplesAndTheCopyGetsTheirDistances)
{
    const QString file = Copy(QStringLiteral("kr610_echo.csv"));
    const TEchoCsvLoadReport r = engine.LoadEchoFromCsvFile(file, 20, 0.01, 0.5);
    ASSERT_EQ(r.Result, TEchoCsvLoadResult::ecl_Ok) << r.ErrorText.toStdString();
    // Three of the six numbered rows become samples. Row 14 has no AD value, 70000 in row 15
    // exceeds 65535 and row 16 is negative; these appear only in the copy.
    EXPECT_EQ(r.SampleCount, 3);
    EXPECT_EQ(Samples(), (std::vector<MapSample> { { 100, DistanceOf(10) }, { 200, DistanceOf(11) }, { 345, DistanceOf(12) } }));
    // Sample n lies at (n - P2026) * P2027 + P2029 metres with the values given to the load.
    EXPECT_NEAR(DistanceOf(10), 0.4, 1e-9);
    EXPECT_NEAR(DistanceOf(12), 0.42, 1e-9);
    TEchoMapInfoParamItems* info = engine.EchoInfoStorageHolder()->EchoInfoParameters();
    // The three numbers passed to the load are also stored as echo parameters, so the displayed
    // parameters match the distances.
    EXPECT_DOUBLE_EQ(info->FindItemByParamNumberID(2026)->Value(), 20.0);
    EXPECT_DOUBLE_EQ(info->FindItemByParamNumberID(2027)->Value(), 0.01);
    EXPECT_DOUBLE_EQ(info->FindItemByParamNumberID(2029)->Value(), 0.5);

    // The name is "new_" plus the full input name plus ".csv", which is why the extension appears
    // twice.
    EXPECT_EQ(r.OutputFileName, dir.filePath(QStringLiteral("new_echo.csv.csv")));
    // Lines whose first field is a number are copied, with or without a usable AD value.
    EXPECT_EQ(ReadLines(r.OutputFileName),
              (QStringList { QStringLiteral("Index;AD;Comment;CalcDist"), QStringLiteral("10;100;first;") + DistText(10),
                             QStringLiteral("11;200;") + DistText(11), QStringLiteral("12;345;") + DistText(12),
                             QStringLiteral("14;;no AD value;") + DistText(14), QStringLiteral("15;70000;") + DistText(15),
                             QStringLiteral("16;-3;") + DistText(16) }));
}

TEST_F(EchoCsvLoad, FailedLoadLeavesTheMapAsItWas)
{
    struct Case {
        const char* Name;
        QString File;
        TEchoCsvLoadResult Expected;
    };
    // Larger than the readers allow: a sparse file, refused before it is read.
    const QString huge = Copy(QStringLiteral("kr610_echo.csv"), QStringLiteral("huge.csv"));
    // One byte above the limit is enough to be refused.
    ASSERT_TRUE(QFile(huge).resize(kr610csv::kMaxFileBytes + 1));
    // A folder name is covered as well as an absent file, since both exist as text but neither can
    // be read as a file. The empty name gets a result of its own.
    for (const Case& c : { Case { "missing", dir.filePath(QStringLiteral("absent.csv")), TEchoCsvLoadResult::ecl_FileNotReadable },
                           Case { "folder", dir.path(), TEchoCsvLoadResult::ecl_FileNotReadable },
                           Case { "empty", Copy(QStringLiteral("kr610_empty.csv")), TEchoCsvLoadResult::ecl_FileEmpty },
                           Case { "larger than 64 MB", huge, TEchoCsvLoadResult::ecl_FileTooLarge },
                           Case { "no name", QString(), TEchoCsvLoadResult::ecl_NoFileName } }) {
        const TEchoCsvLoadReport r = engine.LoadEchoFromCsvFile(c.File, 20, 0.01, 0.5);
        EXPECT_EQ(r.Result, c.Expected) << c.Name;
        EXPECT_FALSE(r.MapLoaded()) << c.Name;
        EXPECT_EQ(Samples(), before) << c.Name;
        if (c.Expected == TEchoCsvLoadResult::ecl_FileTooLarge) {
            EXPECT_TRUE(r.ErrorText.contains(QStringLiteral("64 MB"))) << r.ErrorText.toStdString();
        }
        if (c.Expected == TEchoCsvLoadResult::ecl_FileEmpty) {
            // The message quotes the bare file name, without its folder.
            EXPECT_TRUE(r.ErrorText.contains(QStringLiteral("\"echo.csv\" is empty"))) << r.ErrorText.toStdString();
        }
    }
    // Checked after the loop: none of the refused files may have produced an output copy.
    EXPECT_EQ(QDir(dir.path()).entryList({ QStringLiteral("new_*") }, QDir::Files), QStringList());
}

// A device's echo holds at most 65535 samples: one sample line more is no echo,
// refused before the map changes (each line would cost a map sample).
TEST_F(EchoCsvLoad, AFullDeviceEchoLoadsAndOneSampleLineMoreIsRefused)
{
    // Runs the limit itself and then one line more. The header is not a sample, so a file with
    // 65535 sample lines has 65536 lines in total.
    for (const int lines : { kr610csv::kMaxSampleLines, kr610csv::kMaxSampleLines + 1 }) {
        SCOPED_TRACE(lines);
        const QString file = dir.filePath(QStringLiteral("echo%1.csv").arg(lines));
        QByteArray text = "Index;AD\r\n";
        for (int i = 0; i < lines; ++i)
            text += QByteArray::number(i) + ";5\r\n";
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
        f.close();
        const TEchoCsvLoadReport r = engine.LoadEchoFromCsvFile(file, 20, 0.01, 0.5);
        if (lines == kr610csv::kMaxSampleLines) {
            EXPECT_EQ(r.Result, TEchoCsvLoadResult::ecl_Ok) << r.ErrorText.toStdString();
            EXPECT_EQ(map->Count(), lines);
            // Restores the starting state for the second pass: the map gets its two samples back
            // so that it can be compared with before, and the copy is removed so that the final
            // check finds no output file.
            map->Clear();
            ASSERT_TRUE(QFile::remove(r.OutputFileName));
            for (const MapSample& s : before)
                map->AddNewItem(s.AD, s.Dist, 0.0);
        } else {
            EXPECT_EQ(r.Result, TEchoCsvLoadResult::ecl_FileTooLarge);
            EXPECT_TRUE(r.ErrorText.contains(QStringLiteral("65535"))) << r.ErrorText.toStdString();
            EXPECT_EQ(Samples(), before);
        }
    }
    EXPECT_EQ(QDir(dir.path()).entryList({ QStringLiteral("new_*") }, QDir::Files), QStringList());
}

// Damaged files: a line longer than any echo line, a file cut off in the
// middle of a row, and files without a single sample are refused with a text
// that names the file (and the line); the map keeps its samples and no copy
// is written.
TEST_F(EchoCsvLoad, DamagedFilesAreRefusedAndTheMapKeepsItsSamples)
{
    // Consists of digits, so the line looks like an ordinary index and number and is refused for
    // its length rather than for its characters.
    const QByteArray huge(100000, '2');
    struct Case {
        const char* Name;
        QByteArray Bytes;
        TEchoCsvLoadResult Expected;
        int Line; // the line the text names (0: none)
    };
    // Two results are kept apart. A last row that breaks off without a line end, such as "11;", is
    // damage at a known line. Complete rows that merely hold no usable AD value give the no-sample
    // result, which names no line.
    const Case cases[] = {
        { "huge line", "Index;AD\r\n10;100\r\n11;" + huge + "\r\n", TEchoCsvLoadResult::ecl_FileDamaged, 3 },
        { "one huge line of separators", QByteArray(100000, ';'), TEchoCsvLoadResult::ecl_FileDamaged, 1 },
        { "a header and one huge line", "Index;AD\r\n1;100;" + QByteArray(100000, 'x'), TEchoCsvLoadResult::ecl_FileDamaged, 2 },
        { "cut before the AD value", "Index;AD\r\n10;100\r\n11;", TEchoCsvLoadResult::ecl_FileDamaged, 3 },
        { "cut in the index", "Index;AD\r\n10;100\r\n1", TEchoCsvLoadResult::ecl_FileDamaged, 3 },
        { "one line of separators", QByteArray(1000, ';') + "\r\n", TEchoCsvLoadResult::ecl_NoSample, 0 },
        { "blank lines only", "\r\n\r\n\r\n", TEchoCsvLoadResult::ecl_NoSample, 0 },
        { "header only", "Index;AD\r\n", TEchoCsvLoadResult::ecl_NoSample, 0 },
        { "numbered lines without an AD value", "Index;AD\r\n14;;no AD\r\n15;70000\r\n", TEchoCsvLoadResult::ecl_NoSample, 0 },
    };
    const QString file = dir.filePath(QStringLiteral("damaged.csv"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        const TEchoCsvLoadReport r = LoadBytes(file, c.Bytes);
        EXPECT_EQ(r.Result, c.Expected) << r.ErrorText.toStdString();
        EXPECT_FALSE(r.MapLoaded());
        EXPECT_EQ(Samples(), before);
        EXPECT_TRUE(r.ErrorText.contains(QStringLiteral("damaged.csv"))) << r.ErrorText.toStdString();
        if (c.Line > 0) {
            EXPECT_TRUE(r.ErrorText.contains(QStringLiteral("line %1:").arg(c.Line))) << r.ErrorText.toStdString();
        }
        // Checked inside the loop, so an output file left behind is reported under the case that
        // made it.
        EXPECT_EQ(QDir(dir.path()).entryList({ QStringLiteral("new_*") }, QDir::Files), QStringList());
    }
    // Many separators after a sample's two fields are no part of it; a last
    // row whole but for its line end (as an editor may save it) is a sample.
    struct Loads {
        const char* Name;
        QByteArray Bytes;
        // The index is kept instead of a distance, because the expected distance is worked out by
        // DistanceOf after the load.
        std::vector<std::pair<uint16_t, int>> Samples; // AD value and sample index
    };
    const Loads loads[] = {
        { "many separators", "Index;AD\r\n10;100" + QByteArray(1000, ';') + "\r\n", { { 100, 10 } } },
        { "the last row without its line end", "Index;AD\r\n10;100\r\n11;200", { { 100, 10 }, { 200, 11 } } },
    };
    for (const Loads& l : loads) {
        SCOPED_TRACE(l.Name);
        const TEchoCsvLoadReport r = LoadBytes(file, l.Bytes);
        EXPECT_EQ(r.Result, TEchoCsvLoadResult::ecl_Ok) << r.ErrorText.toStdString();
        std::vector<MapSample> expected;
        for (const auto& [ad, index] : l.Samples)
            expected.push_back({ ad, DistanceOf(index) });
        // The map must hold exactly the rows of this file, so neither the two starting samples nor
        // those of the previous case may remain.
        EXPECT_EQ(Samples(), expected);
        ASSERT_TRUE(QFile::remove(r.OutputFileName));
    }
}

TEST_F(EchoCsvLoad, ExistingOutputFileIsKeptAndTheCopyTakesAFreeName)
{
    const QString file = Copy(QStringLiteral("kr610_echo.csv"));
    const QString taken = dir.filePath(QStringLiteral("new_echo.csv.csv"));
    {
        // The inner block closes the file when f goes out of scope, before the load looks for a
        // free output name.
        QFile f(taken);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("keep me\r\n");
    }
    // The plain name is taken, so the first load moves on to "_2" and the second, finding that one
    // taken too, to "_3".
    const TEchoCsvLoadReport first = engine.LoadEchoFromCsvFile(file, 20, 0.01, 0.5);
    const TEchoCsvLoadReport second = engine.LoadEchoFromCsvFile(file, 20, 0.01, 0.5);
    ASSERT_EQ(first.Result, TEchoCsvLoadResult::ecl_Ok);
    ASSERT_EQ(second.Result, TEchoCsvLoadResult::ecl_Ok);
    EXPECT_EQ(ReadLines(taken), QStringList { QStringLiteral("keep me") });
    EXPECT_EQ(first.OutputFileName, dir.filePath(QStringLiteral("new_echo.csv_2.csv")));
    EXPECT_EQ(second.OutputFileName, dir.filePath(QStringLiteral("new_echo.csv_3.csv")));
    EXPECT_EQ(ReadLines(first.OutputFileName), ReadLines(second.OutputFileName));
    // Both loads read the same three samples, and the count is 3 rather than 6 because each load
    // replaces the map.
    EXPECT_EQ(map->Count(), 3);
}

TEST(EchoCsvFields, SplitAndNumberRules)
{
    // A line without any separator yields no fields at all, not one field. With "12;" the
    // separator is there, so the empty second field is kept.
    EXPECT_EQ(kr610csv::SplitFields(QStringLiteral("12")), QStringList());
    EXPECT_EQ(kr610csv::SplitFields(QStringLiteral("12;")), (QStringList { QStringLiteral("12"), QString() }));
    EXPECT_EQ(kr610csv::SplitFields(QStringLiteral("1;2;3")).size(), 3);
    struct Case {
        const char* Text;
        int64_t Max;
        bool Ok;
        int64_t Value;
    };
    // The fraction is cut off, so 12.9 gives 12. The upper limit itself is allowed: 65535 passes
    // and 65536 does not. A negative number, NaN and empty text are refused, and 1e300 is far
    // beyond int64_t, where a plain cast from double would be undefined.
    for (const Case& c : { Case { "12.9", 100, true, 12 }, Case { "65535", 65535, true, 65535 }, Case { "65536", 65535, false, 0 },
                           Case { "-1", 65535, false, 0 }, Case { "nan", 65535, false, 0 }, Case { "1e300", INT32_MAX, false, 0 },
                           Case { " 7 ", 100, true, 7 }, Case { "", 100, false, 0 } }) {
        int64_t v = 0;
        EXPECT_EQ(kr610csv::TruncToRange(QString::fromLatin1(c.Text), c.Max, v), c.Ok) << c.Text;
        // The output value is compared only for accepted text, so nothing is laid down here about
        // its content after a refusal.
        if (c.Ok) {
            EXPECT_EQ(v, c.Value) << c.Text;
        }
    }
}

} // namespace
