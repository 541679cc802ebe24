// The trend archive writes CSV that an independent reader (python's csv)
// reads back, refuses files it must not touch, and reports every failure.
#include "windows/TrendArchive.h"

#include "common/PythonRunner.h"
#include "core/MessageService.h"
#include "core/SafeFileSave.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTranslator>

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <functional>
#include <limits>
#include <optional>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

class TrendArchiveTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        TCSV_FileSettings* csv = settings.CSV_FileSettings();
        csv->SetDateFormat(QStringLiteral("yyyy.mm.dd"));
        csv->SetTimeFormat(QStringLiteral("hh:mm:ss"));
        csv->SetListItemSeparator(QLatin1Char(';'));
        csv->SetDecimalSeparator(QLatin1Char(','));
        ASSERT_EQ(csv->ListItemSeparator(), QLatin1Char(';'));
        ASSERT_EQ(csv->DecimalSeparator(), QLatin1Char(','));
        settings.SetFileSaveMode(sfMode_CSV);
        settings.AddMappingItem(QStringLiteral("PV"), QStringLiteral("PV"), true, QStringLiteral("Series_PV"))
            ->SetMeasureUnit(QStringLiteral("m"));
        settings.AddMappingItem(QStringLiteral("Current"), QStringLiteral("Current"), true,
                                QStringLiteral("Series_Current"))
            ->SetMeasureUnit(QStringLiteral("mA"));
        samples.AddSeries();
        samples.AddSeries();
        archive.PVSeriesName = QStringLiteral("Series_PV");
        archive.FreeSpaceSource = [this](const QString&) { return freeSpace; };
        archive.SetAktFilePath(Path());
    }

    QString Path(const QString& name = QStringLiteral("trend.csv")) const { return dir.filePath(name); }

    // One sample as a sampler takes it: a new time stamp, then a point per series given.
    void Sample(TDateTime t, std::optional<double> pv, std::optional<double> current)
    {
        samples.MarkNewSample();
        if (pv)
            samples.AddPoint(0, t, *pv);
        if (current)
            samples.AddPoint(1, t, *current);
    }
    void SampleAndAppend(TDateTime t, double pv, double current)
    {
        Sample(t, pv, current);
        ASSERT_TRUE(archive.AppendLastRecord(false)) << messages.AskedTexts().toStdString();
    }

    static QByteArray ReadAll(const QString& path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    static bool WriteFile(const QString& path, const QByteArray& bytes)
    {
        QFile f(path);
        return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size() && f.flush();
    }

    QTemporaryDir dir;
    TScriptedMessageService messages;
    TMessageServiceScope scope { messages };
    TArchiveSettings settings;
    TTrendSamples samples;
    TTrendArchive archive { &settings, &samples };
    qint64 freeSpace = qint64(1) << 30;
};

// Computed when first used: the date origin is itself a static of another library.
TDateTime T0()
{
    static const TDateTime t = EncodeDateTime(2026, 3, 14, 9, 26, 53);
    return t;
}
constexpr double kSecond = 1.0 / 86400.0;

TEST_F(TrendArchiveTest, LiveRecordsReadBackByPythonCsv)
{
    ASSERT_TRUE(archive.StartRecording()) << messages.AskedTexts().toStdString();
    ASSERT_NO_FATAL_FAILURE(SampleAndAppend(T0(), 2.5, 4.0));
    ASSERT_NO_FATAL_FAILURE(SampleAndAppend(T0() + kSecond, -0.125, 20.0));
    Sample(T0() + 2 * kSecond, 1234.56789, std::nullopt); // Current not sampled this time
    ASSERT_TRUE(archive.AppendLastRecord(false));
    EXPECT_EQ(archive.SavedRecordNum(), 3);

    const QByteArray bytes = ReadAll(Path());
    EXPECT_FALSE(bytes.startsWith("\xEF\xBB\xBF")) << "no byte-order mark";
    EXPECT_EQ(bytes.count("\r\n"), 4);
    EXPECT_EQ(bytes.count('\n'), 4) << "every line ends with CR LF";

    const QString script = QStringLiteral(R"(
import csv, sys, datetime
with open(sys.argv[1], newline='', encoding='utf-8') as f:
    rows = list(csv.reader(f, delimiter=';'))
print(rows[0])
for r in rows[1:]:
    t = datetime.datetime.strptime(r[0], '%Y.%m.%d %H:%M:%S')
    vals = ['null' if v == 'null' else repr(float(v.replace(',', '.'))) for v in r[1:]]
    print(t.isoformat(), *vals)
)");
    const auto result = testsupport::RunPython(script, { Path() });
    ASSERT_TRUE(result.started);
    ASSERT_EQ(result.exitCode, 0) << result.err.toStdString();
    EXPECT_EQ(QString::fromUtf8(result.out),
              QStringLiteral("['Time stamp [yyyy.mm.dd hh:mm:ss]', 'PV [m]', 'Current [mA]']\n"
                             "2026-03-14T09:26:53 2.5 4.0\n"
                             "2026-03-14T09:26:54 -0.125 20.0\n"
                             "2026-03-14T09:26:55 1234.5679 null\n"));
}

TEST_F(TrendArchiveTest, TwoSamplesInOneSecondKeepTheirOwnValues)
{
    ASSERT_TRUE(archive.StartRecording());
    ASSERT_NO_FATAL_FAILURE(SampleAndAppend(T0(), 1.0, 4.0));
    ASSERT_NO_FATAL_FAILURE(SampleAndAppend(T0(), 2.0, 5.0)); // same time stamp
    ASSERT_EQ(samples.SampleCount(), 2);
    EXPECT_EQ(samples.Value(0, 1), 2.0);
    EXPECT_EQ(ReadAll(Path()), QByteArray("Time stamp [yyyy.mm.dd hh:mm:ss];PV [m];Current [mA]\r\n"
                                          "2026.03.14 09:26:53;1,0000;4,0000\r\n"
                                          "2026.03.14 09:26:53;2,0000;5,0000\r\n"));
}

TEST_F(TrendArchiveTest, InactiveFieldsUnitsAndModeShapeHeaderAndRecords)
{
    settings.DataFieldsMap()->GetItem(0)->SetActive(false);
    settings.SetAttachUnitToDataFieldHeader(false);
    ASSERT_TRUE(archive.StartRecording());
    ASSERT_NO_FATAL_FAILURE(SampleAndAppend(T0(), 7.0, 12.0));
    EXPECT_EQ(ReadAll(Path()), QByteArray("Time stamp [yyyy.mm.dd hh:mm:ss];Current\r\n"
                                          "2026.03.14 09:26:53;12,0000\r\n"));

    settings.SetAttachUnitToDataFieldHeader(true);
    settings.DataFieldsMap()->GetItem(0)->SetActive(true);
    archive.PVModeText = [] { return QStringLiteral("Level"); };
    EXPECT_EQ(archive.BuildArchiveHeader(),
              QStringLiteral("Time stamp [yyyy.mm.dd hh:mm:ss];PV [m] - (Level);Current [mA]\r\n"));
    settings.SetIncludeDateFieldHeader(false);
    EXPECT_FALSE(settings.AttachUnitToDataFieldHeader()) << "units only go with a header";
}

TEST_F(TrendArchiveTest, RecordDatesUseTheArchiveOwnSeparators)
{
    TCSV_FileSettings* csv = settings.CSV_FileSettings();
    ASSERT_TRUE(csv->SetDateFormat(QStringLiteral("dd/mm/yyyy")));
    csv->SetDateSeparator(QLatin1Char('-'));
    csv->SetTimeSeparator(QLatin1Char('.'));
    ASSERT_EQ(csv->DateSeparator(), QLatin1Char('-'));
    settings.SetIncludeDateFieldHeader(false);
    ASSERT_TRUE(archive.StartRecording()) << messages.AskedTexts().toStdString();
    ASSERT_NO_FATAL_FAILURE(SampleAndAppend(T0(), 1.5, 4.0));
    EXPECT_EQ(ReadAll(Path()), QByteArray("14-03-2026 09.26.53;1,5000;4,0000\r\n"));
}

TEST_F(TrendArchiveTest, ExistingArchiveWithSameHeaderIsAppendedOtherHeadersAreRefused)
{
    ASSERT_TRUE(WriteFile(Path(), "Time stamp [yyyy.mm.dd hh:mm:ss];PV [m];Current [mA]\r\nold;1;2\r\n"));
    ASSERT_TRUE(archive.StartRecording()) << messages.AskedTexts().toStdString();
    ASSERT_NO_FATAL_FAILURE(SampleAndAppend(T0(), 3.0, 4.0));
    EXPECT_TRUE(ReadAll(Path()).endsWith("old;1;2\r\n2026.03.14 09:26:53;3,0000;4,0000\r\n"));
    archive.CloseArchiveFile();

    settings.CSV_FileSettings()->SetDateFormat(QStringLiteral("dd.mm.yyyy"));
    EXPECT_EQ(archive.OpenArchiveFile(), arc_UnsuitableFormat);
    EXPECT_FALSE(archive.IsFileOpen());
}

// Units and the PV mode come with the samples: a series shown after Start
// (its parameter polled from then on), a totaliser unit read later. They never
// stop a recording, and the header keeps what the file was started with; a
// unit that then changes to another would mix units in one column and stops it.
TEST_F(TrendArchiveTest, UnitsAndModesThatComeLaterKeepTheRecordingAndTheHeader)
{
    TMappingDataFieldsItem* current = settings.DataFieldsMap()->GetItem(1);
    current->SetMeasureUnit(QString());
    const QByteArray header = "Time stamp [yyyy.mm.dd hh:mm:ss];PV [m];Current\r\n";
    ASSERT_TRUE(archive.StartRecording());
    ASSERT_NO_FATAL_FAILURE(SampleAndAppend(T0(), 1.0, 4.0));
    current->SetMeasureUnit(QStringLiteral("mA"));
    archive.PVModeText = [] { return QStringLiteral("Level"); };
    ASSERT_NO_FATAL_FAILURE(SampleAndAppend(T0() + kSecond, 2.0, 5.0));
    EXPECT_TRUE(archive.RecordingOn());
    EXPECT_TRUE(messages.Asked.empty()) << messages.AskedTexts().toStdString();
    EXPECT_EQ(ReadAll(Path()), header + "2026.03.14 09:26:53;1,0000;4,0000\r\n2026.03.14 09:26:54;2,0000;5,0000\r\n");

    // Stopped and started again on the same open file.
    archive.StopRecording();
    ASSERT_TRUE(archive.StartRecording()) << messages.AskedTexts().toStdString();
    ASSERT_NO_FATAL_FAILURE(SampleAndAppend(T0() + 2 * kSecond, 3.0, 6.0));
    EXPECT_TRUE(ReadAll(Path()).startsWith(header));

    // The same column in another unit: the file's records would mix them, so
    // the recording goes on in a new file (AUnitThatChangesWhileRecording...).
    current->SetMeasureUnit(QStringLiteral("A"));
    Sample(T0() + 4 * kSecond, 5.0, 0.008);
    EXPECT_TRUE(archive.AppendLastRecord(false)) << messages.AskedTexts().toStdString();
    EXPECT_TRUE(archive.RecordingOn());
    EXPECT_FALSE(ReadAll(Path()).contains("0,0080"));
    EXPECT_TRUE(ReadAll(Path(QStringLiteral("trend (2).csv"))).endsWith(";5,0000;0,0080\r\n"));

    // A file started with a unit is refused for another one, and for another PV mode.
    archive.CloseArchiveFile();
    current->SetMeasureUnit(QStringLiteral("mA"));
    ASSERT_TRUE(WriteFile(Path(QStringLiteral("units.csv")),
                          "Time stamp [yyyy.mm.dd hh:mm:ss];PV [m] - (Level);Current [mA]\r\nx;1;2\r\n"));
    archive.SetAktFilePath(Path(QStringLiteral("units.csv")));
    archive.PVModeText = nullptr;
    archive.PVModeAwaited = [] { return true; };
    EXPECT_EQ(archive.OpenArchiveFile(), arc_Ok) << "mode not come yet";
    archive.CloseArchiveFile();
    archive.PVModeAwaited = nullptr;
    archive.PVModeText = [] { return QStringLiteral("Distance"); };
    EXPECT_EQ(archive.OpenArchiveFile(), arc_UnsuitableFormat);
    archive.PVModeText = [] { return QStringLiteral("Level"); };
    settings.DataFieldsMap()->GetItem(0)->SetMeasureUnit(QStringLiteral("ft"));
    EXPECT_EQ(archive.OpenArchiveFile(), arc_UnsuitableFormat);
}

// A unit (or the PV mode) that really changes while recording, say the user
// set the device to other units: the file keeps its records and header, the
// recording goes on in a new file beside it that no file had, the settings
// name it, and one message names the column, both headers and both files.
TEST_F(TrendArchiveTest, AUnitThatChangesWhileRecordingGoesOnInANewFile)
{
    archive.PVModeText = [] { return QStringLiteral("Level"); };
    const QByteArray header = "Time stamp [yyyy.mm.dd hh:mm:ss];PV [m] - (Level);Current [mA]\r\n";
    const QByteArray first = header + "2026.03.14 09:26:53;1,0000;4,0000\r\n";
    // A file of the user's stands where the first new one would go: never overwritten.
    ASSERT_TRUE(WriteFile(Path(QStringLiteral("trend (2).csv")), "the user's\r\n"));
    ASSERT_TRUE(archive.StartRecording());
    ASSERT_NO_FATAL_FAILURE(SampleAndAppend(T0(), 1.0, 4.0));
    ASSERT_EQ(ReadAll(Path()), first);

    settings.DataFieldsMap()->GetItem(0)->SetMeasureUnit(QStringLiteral("ft"));
    ASSERT_NO_FATAL_FAILURE(SampleAndAppend(T0() + kSecond, 3.25, 4.5));
    EXPECT_TRUE(archive.RecordingOn());
    EXPECT_EQ(ReadAll(Path()), first) << "the old file keeps what it held";
    EXPECT_EQ(ReadAll(Path(QStringLiteral("trend (2).csv"))), QByteArray("the user's\r\n"));
    const QString next = Path(QStringLiteral("trend (3).csv"));
    EXPECT_EQ(ReadAll(next), QByteArray("Time stamp [yyyy.mm.dd hh:mm:ss];PV [ft] - (Level);Current [mA]\r\n"
                                        "2026.03.14 09:26:54;3,2500;4,5000\r\n"));
    EXPECT_EQ(archive.AktFilePath(), next);
    EXPECT_EQ(settings.CSV_FileSettings()->FilePath(), next) << "a later Start goes on in it";
    EXPECT_EQ(archive.SavedRecordNum(), 1);
    ASSERT_EQ(messages.Asked.size(), 1u);
    EXPECT_EQ(messages.Asked[0].Kind, mk_Warning);
    const QString old = QDir::toNativeSeparators(Path());
    EXPECT_EQ(messages.Asked[0].Text,
              QStringLiteral("The unit of the column \"PV\" changed: it is now \"ft\", the header of \"%1\" has \"m\".\r\n"
                             "The header of \"%1\":\r\n"
                             "Time stamp [yyyy.mm.dd hh:mm:ss];PV [m] - (Level);Current [mA]\r\n"
                             "The header of the records from now on:\r\n"
                             "Time stamp [yyyy.mm.dd hh:mm:ss];PV [ft] - (Level);Current [mA]\r\n"
                             "\"%1\" keeps its records; the recording goes on in the new file \"%2\".")
                  .arg(old, QDir::toNativeSeparators(next)));

    // The PV mode too; the next file is numbered on.
    messages.Asked.clear();
    archive.PVModeText = [] { return QStringLiteral("Distance"); };
    ASSERT_NO_FATAL_FAILURE(SampleAndAppend(T0() + 2 * kSecond, 7.0, 5.0));
    const QString third = Path(QStringLiteral("trend (4).csv"));
    EXPECT_EQ(ReadAll(third), QByteArray("Time stamp [yyyy.mm.dd hh:mm:ss];PV [ft] - (Distance);Current [mA]\r\n"
                                         "2026.03.14 09:26:55;7,0000;5,0000\r\n"));
    EXPECT_TRUE(messages.AskedTexts().startsWith(QStringLiteral(
        "The mode of the column \"PV\" changed: it is now \"Distance\", the header of \"%1\" has \"Level\".")
                                                     .arg(QDir::toNativeSeparators(next))))
        << messages.AskedTexts().toStdString();
    EXPECT_EQ(ReadAll(next).count("\r\n"), 2);

    // Where no new file can be made (its folder is gone), recording stops and says why.
    messages.Asked.clear();
    QTemporaryDir other;
    ASSERT_TRUE(other.isValid());
    const QString moved = other.filePath(QStringLiteral("moved"));
    ASSERT_TRUE(QDir().rename(dir.path(), moved));
    settings.DataFieldsMap()->GetItem(1)->SetMeasureUnit(QStringLiteral("A"));
    Sample(T0() + 3 * kSecond, 8.0, 0.005);
    EXPECT_FALSE(archive.AppendLastRecord(false));
    ASSERT_TRUE(QDir().rename(moved, dir.path()));
    EXPECT_FALSE(archive.RecordingOn());
    EXPECT_FALSE(archive.IsFileOpen());
    const QString said = messages.AskedTexts();
    EXPECT_TRUE(said.contains(QStringLiteral("The unit of the column \"Current\" changed"))) << said.toStdString();
    EXPECT_TRUE(said.contains(QStringLiteral("a new file beside it could not be made, so the recording was stopped")))
        << said.toStdString();
    EXPECT_EQ(ReadAll(third).count("\r\n"), 2) << "no record under the wrong header";
}

// "Save Trend" into the file a recording went on in writes the samples from
// the change on only: the earlier ones stand in the old file under their unit.
TEST_F(TrendArchiveTest, SaveTrendIntoTheNewFileWritesOnlyTheSamplesAfterTheChange)
{
    ASSERT_TRUE(archive.StartRecording());
    ASSERT_NO_FATAL_FAILURE(SampleAndAppend(T0(), 1.0, 4.0));
    ASSERT_NO_FATAL_FAILURE(SampleAndAppend(T0() + kSecond, 2.0, 4.0));
    settings.DataFieldsMap()->GetItem(0)->SetMeasureUnit(QStringLiteral("ft"));
    ASSERT_NO_FATAL_FAILURE(SampleAndAppend(T0() + 2 * kSecond, 3.0, 4.0));
    ASSERT_NO_FATAL_FAILURE(SampleAndAppend(T0() + 3 * kSecond, 4.0, 4.0));
    archive.StopRecording();
    const QByteArray before = ReadAll(Path());
    const QByteArray after = "Time stamp [yyyy.mm.dd hh:mm:ss];PV [ft];Current [mA]\r\n"
                             "2026.03.14 09:26:55;3,0000;4,0000\r\n2026.03.14 09:26:56;4,0000;4,0000\r\n";
    ASSERT_EQ(ReadAll(Path(QStringLiteral("trend (2).csv"))), after);
    ASSERT_TRUE(archive.SaveTrend()) << messages.AskedTexts().toStdString();
    EXPECT_EQ(ReadAll(Path(QStringLiteral("trend (2).csv"))), after);
    EXPECT_EQ(ReadAll(Path()), before);
    EXPECT_EQ(before.count("\r\n"), 3);
}

struct HeaderCase {
    const char* name;
    QByteArray content;
    bool headerOn;
    int expected;
};

TEST_F(TrendArchiveTest, HeaderChecksOfExistingFiles)
{
    const QByteArray header = "Time stamp [yyyy.mm.dd hh:mm:ss];PV [m];Current [mA]\r\n";
    const HeaderCase cases[] = {
        { "matching header", header + "x;1;2\r\n", true, arc_Ok },
        { "no header but one is wanted", "2026.01.01 00:00:00;1,0;2,0\r\n", true, arc_UnsuitableFormat },
        { "header that is not wanted", header, false, arc_UnsuitableFormat },
        { "no header, none wanted", "2026.01.01 00:00:00;1,0;2,0\r\n", false, arc_Ok },
        { "first line longer than 1024 bytes", header.chopped(2) + QByteArray(1100, 'x') + "\r\n", true,
          arc_UnsuitableFormat },
        { "LF-only line ends", header.chopped(2) + "\n", true, arc_Ok },
        { "caption of another language", "Horodatage [yyyy.mm.dd hh:mm:ss];PV [m];Current [mA]\r\n", true, arc_Ok },
        { "another language's header, none wanted", "Horodatage [yyyy.mm.dd hh:mm:ss];PV [m]\r\n", false,
          arc_UnsuitableFormat },
        { "other columns", "Horodatage [yyyy.mm.dd hh:mm:ss];PV [m]\r\n", true, arc_UnsuitableFormat },
        { "columns in another order", "Time stamp [yyyy.mm.dd hh:mm:ss];Current [mA];PV [m]\r\n", true,
          arc_UnsuitableFormat },
        { "a field of another name", "Time stamp [yyyy.mm.dd hh:mm:ss];PV [m];Currents [mA]\r\n", true,
          arc_UnsuitableFormat },
        { "lacks the units the settings have", "Time stamp [yyyy.mm.dd hh:mm:ss];PV;Current\r\nx;1;2\r\n", true,
          arc_UnsuitableFormat },
        { "lacks one unit", "Time stamp [yyyy.mm.dd hh:mm:ss];PV [m];Current\r\nx;1;2\r\n", true,
          arc_UnsuitableFormat },
        { "another unit", "Time stamp [yyyy.mm.dd hh:mm:ss];PV [ft];Current [mA]\r\n", true, arc_UnsuitableFormat },
        { "a unit of arbitrary bytes", "Time stamp [yyyy.mm.dd hh:mm:ss];PV [\xff\xffm];Current [mA]\r\n", true,
          arc_UnsuitableFormat },
        { "a mode the settings do not show", "Time stamp [yyyy.mm.dd hh:mm:ss];PV [m] - (Level);Current [mA]\r\n", true,
          arc_UnsuitableFormat },
        // The list separator in the caption adds a column: the line is no header of ours.
        { "a caption holding the list separator", "Zeitstempe;Pl [yyyy.mm.dd hh:mm:ss];PV [m];Current [mA]\r\n\x01", true,
          arc_UnsuitableFormat },
        { "a caption holding the list separator, the header alone",
          "Time st;Pamp [yyyy.mm.dd hh:mm:ss];PV [m];Current [mA]\r\n", true, arc_UnsuitableFormat },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(WriteFile(Path(), c.content));
        settings.SetIncludeDateFieldHeader(c.headerOn);
        EXPECT_EQ(archive.OpenArchiveFile(), c.expected);
        EXPECT_EQ(archive.IsFileOpen(), c.expected == arc_Ok);
        if (c.expected == arc_Ok) {
            EXPECT_EQ(archive.StreamOpenStartPoz(), c.content.size()) << "records go after the last byte";
        }
        archive.CloseArchiveFile();
        EXPECT_EQ(ReadAll(Path()), c.content) << "opening never changes an existing file";
    }
}

// A first line that is no header of ours is never replaced by ours: recording
// is refused with the file and its line, and the file stays as it was.
TEST_F(TrendArchiveTest, AUsersFirstLineIsNeverReplaced)
{
    for (const QByteArray& content : { QByteArray("Zeitstempe;Pl [yyyy.mm.dd hh:mm:ss];PV [m];Current [mA]\r\n\x01"),
                                       QByteArray("Time st;Pamp [yyyy.mm.dd hh:mm:ss];PV [m];Current [mA]\r\n"),
                                       QByteArray("Time st;Pamp [yyyy.mm.dd hh:mm:ss];PV [m];Current [mA]\n") }) {
        SCOPED_TRACE(content.constData());
        ASSERT_TRUE(WriteFile(Path(), content));
        messages.Asked.clear();
        EXPECT_FALSE(archive.StartRecording());
        Sample(T0(), 1.0, 2.0);
        EXPECT_FALSE(archive.AppendLastRecord(false));
        archive.CloseArchiveFile();
        EXPECT_EQ(ReadAll(Path()), content);
        const QString said = messages.AskedTexts();
        EXPECT_TRUE(said.contains(QStringLiteral("unsuitable format")) && said.contains(QDir::toNativeSeparators(Path()))
                    && said.contains(QString::fromUtf8(content.left(content.indexOf('\n')).trimmed()))
                    && said.contains(QStringLiteral("left as it is")))
            << said.toStdString();
    }
}

// A first line of control characters (a sparse file's NULs, a byte 01, an
// ESC, a right-to-left override) is quoted with their codes, as a CR is: none
// reaches the message to cut or turn it, and a run without a blank that no
// message box could wrap is cut. Start is refused, the file left as it is.
TEST_F(TrendArchiveTest, AFirstLineOfControlCharactersIsQuotedWithTheirCodes)
{
    struct Case {
        const char* name;
        QByteArray content;
        QString quoted;
    };
    const Case cases[] = {
        { "a sparse file of 66 bytes", QByteArray(), QString(QStringLiteral("\\x00")).repeated(15) + QChar(0x2026) },
        { "a byte 01", QByteArray("\x01;PV\r\n"), QStringLiteral("\\x01;PV") },
        { "an ESC", QByteArray("\x1b[31mTime stamp\x1b[0m [yyyy.mm.dd hh:mm:ss];PV [m]\r\n"),
          QStringLiteral("\\x1b[31mTime stamp\\x1b[0m [yyyy.mm.dd hh:mm:ss];PV [m]") },
        { "a right-to-left override", QByteArray("Time stamp \xe2\x80\xae[ss:mm:hh dd.mm.yyyy];PV [m]\r\n"),
          QStringLiteral("Time stamp \\u202e[ss:mm:hh dd.mm.yyyy];PV [m]") },
        { "100 letters without a blank", QByteArray(100, 'x') + "\r\n", QString(60, QLatin1Char('x')) + QChar(0x2026) },
        // A line or paragraph separator would break the quoted line in the message box as a line end does.
        { "a line separator", QByteArray("Time stamp\xe2\x80\xa8Selected archive file is fine;PV [m]\r\n"),
          QStringLiteral("Time stamp\\u2028Selected archive file is fine;PV [m]") },
        { "a paragraph separator", QByteArray("Time stamp\xe2\x80\xa9;PV [m]\r\n"),
          QStringLiteral("Time stamp\\u2029;PV [m]") },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(Path());
        if (c.content.isEmpty()) {
            QFile f(Path());
            ASSERT_TRUE(f.open(QIODevice::WriteOnly) && f.resize(66)); // a hole: read as NULs
        } else {
            ASSERT_TRUE(WriteFile(Path(), c.content));
        }
        const QByteArray before = ReadAll(Path());
        messages.Asked.clear();
        EXPECT_FALSE(archive.StartRecording());
        archive.CloseArchiveFile();
        EXPECT_EQ(ReadAll(Path()), before);
        ASSERT_EQ(messages.Asked.size(), 1u);
        const QString said = messages.Asked[0].Text;
        EXPECT_TRUE(said.contains(QStringLiteral("unsuitable format"))) << said.toStdString();
        EXPECT_TRUE(said.contains(QStringLiteral("\r\n") + c.quoted + QStringLiteral("\r\n"))) << said.toStdString();
        const QString lines = QString(said).remove(QStringLiteral("\r\n"));
        for (const QChar ch : lines)
            EXPECT_TRUE(ch.category() != QChar::Other_Control && ch.category() != QChar::Other_Format
                        && ch.category() != QChar::Separator_Line && ch.category() != QChar::Separator_Paragraph)
                << "U+" << QString::number(ch.unicode(), 16).toStdString() << " in " << said.toStdString();
    }
}

// A header with units the settings have not (attach unit off, or a field
// whose device gives none) is no header of theirs either.
TEST_F(TrendArchiveTest, AHeaderWithUnitsTheSettingsLackIsRefused)
{
    const QByteArray content = "Time stamp [yyyy.mm.dd hh:mm:ss];PV [m];Current [mA]\r\nx;1;2\r\n";
    ASSERT_TRUE(WriteFile(Path(), content));
    settings.SetAttachUnitToDataFieldHeader(false);
    EXPECT_EQ(archive.OpenArchiveFile(), arc_UnsuitableFormat);
    settings.SetAttachUnitToDataFieldHeader(true);
    settings.DataFieldsMap()->GetItem(1)->SetMeasureUnit(QString());
    EXPECT_FALSE(archive.StartRecording());
    const QString said = messages.AskedTexts();
    EXPECT_TRUE(said.contains(TTrendArchive::GetArchiveErrorText(arc_UnsuitableFormat))) << said.toStdString();
    EXPECT_TRUE(said.contains(QStringLiteral("Current [mA]"))) << "the file's header is shown: " << said.toStdString();
    EXPECT_EQ(ReadAll(Path()), content);
}

// A unit comes from the device with the first value of its series: a new
// archive's header waits for the units still to come (the records wait with
// it, a few at most), so the header is the same whenever the recording started.
TEST_F(TrendArchiveTest, ANewArchiveHeaderWaitsForUnitsStillToCome)
{
    TMappingDataFieldsItem* current = settings.DataFieldsMap()->GetItem(1);
    current->SetMeasureUnit(QString());
    bool awaited = true;
    archive.UnitAwaited = [&](int field) { return field == 1 && awaited; };
    ASSERT_TRUE(archive.StartRecording());
    EXPECT_EQ(ReadAll(Path()), QByteArray()) << "no header without the unit";
    ASSERT_NO_FATAL_FAILURE(SampleAndAppend(T0(), 1.0, std::numeric_limits<double>::quiet_NaN()));
    EXPECT_EQ(ReadAll(Path()), QByteArray()) << "the record waits with the header";
    EXPECT_TRUE(archive.HeaderWaiting());
    current->SetMeasureUnit(QStringLiteral("mA"));
    awaited = false;
    ASSERT_NO_FATAL_FAILURE(SampleAndAppend(T0() + kSecond, 2.0, 4.0));
    EXPECT_EQ(ReadAll(Path()), QByteArray("Time stamp [yyyy.mm.dd hh:mm:ss];PV [m];Current [mA]\r\n"
                                          "2026.03.14 09:26:53;1,0000;null\r\n"
                                          "2026.03.14 09:26:54;2,0000;4,0000\r\n"));
    EXPECT_EQ(archive.SavedRecordNum(), 2);
    EXPECT_EQ(archive.StreamOpenStartPoz(), 54) << "this window's records begin after the header";
}

struct HeaderWaitCase {
    const char* name;
    int samples;          // records taken while the unit is awaited
    enum { Never, Later, Stop, Close } then;
    QByteArray header;    // of trend.csv
    int recordsWritten;   // into trend.csv
    int notes;            // messages said
};

// The header and the records wait one pass at most for a unit still to come:
// on a line where its replies all fail, the file holds them from the second
// pass on (a program killed later keeps them). The unit that never came is
// written as the system writes a unit it does not know and said once; coming
// later, it goes with the records from then on into a new file whose header
// has it, so no column holds values under two units.
TEST_F(TrendArchiveTest, TheHeaderWaitsOnePassAtMostAndSaysTheUnitThatNeverCame)
{
    const QByteArray unknown = "Time stamp [yyyy.mm.dd hh:mm:ss];PV [m];Current [Unknown]\r\n";
    const HeaderWaitCase cases[] = {
        { "never comes", 6, HeaderWaitCase::Never, unknown, 6, 1 },
        { "comes later", 3, HeaderWaitCase::Later, unknown, 3, 2 },
        { "Stop writes what waits", 1, HeaderWaitCase::Stop, unknown, 1, 1 },
        { "closing writes what waits and tells no one", 1, HeaderWaitCase::Close, unknown, 1, 0 },
    };
    TMappingDataFieldsItem* current = settings.DataFieldsMap()->GetItem(1);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(Path());
        QFile::remove(Path(QStringLiteral("trend (2).csv")));
        archive.SetAktFilePath(Path());
        samples.Clear();
        messages.Asked.clear();
        current->SetMeasureUnit(QString());
        bool awaited = true;
        archive.UnitAwaited = [&](int field) { return field == 1 && awaited; };
        ASSERT_TRUE(archive.StartRecording());
        std::vector<qint64> sizes;
        for (int i = 0; i < c.samples; ++i) {
            ASSERT_NO_FATAL_FAILURE(SampleAndAppend(T0() + i * kSecond, i, std::numeric_limits<double>::quiet_NaN()));
            sizes.push_back(QFileInfo(Path()).size());
        }
        EXPECT_EQ(sizes[0], 0) << "the first record waits for the unit";
        if (c.samples > 1) {
            EXPECT_EQ(sizes[1], c.header.size() + 2 * qint64(sizeof "2026.03.14 09:26:53;0,0000;null\r\n" - 1))
                << "the second pass writes the header and both records";
        }
        if (c.then == HeaderWaitCase::Stop)
            archive.StopRecording();
        if (c.then == HeaderWaitCase::Close)
            archive.CloseArchiveFile();
        if (c.then == HeaderWaitCase::Later) {
            current->SetMeasureUnit(QStringLiteral("mA"));
            awaited = false;
            ASSERT_NO_FATAL_FAILURE(SampleAndAppend(T0() + 100 * kSecond, 1.0, 4.0));
            EXPECT_TRUE(archive.RecordingOn());
            EXPECT_EQ(ReadAll(Path(QStringLiteral("trend (2).csv"))),
                      "Time stamp [yyyy.mm.dd hh:mm:ss];PV [m];Current [mA]\r\n2026.03.14 09:28:33;1,0000;4,0000\r\n");
            EXPECT_TRUE(messages.AskedTexts().contains(
                QStringLiteral("The unit of the column \"Current\" has come from the device: it is \"mA\"; the header "
                               "of \"%1\" has \"Unknown\", written before it came.")
                    .arg(QDir::toNativeSeparators(Path()))))
                << messages.AskedTexts().toStdString();
        }
        const QByteArray bytes = ReadAll(Path());
        EXPECT_TRUE(bytes.startsWith(c.header)) << bytes.left(80).toStdString();
        EXPECT_EQ(bytes.count("\r\n"), c.recordsWritten + 1);
        EXPECT_TRUE(bytes.endsWith(";null\r\n"));
        EXPECT_EQ(int(messages.Asked.size()), c.notes) << messages.AskedTexts().toStdString();
        if (c.notes > 0 && !messages.Asked.empty()) {
            EXPECT_EQ(messages.Asked[0].Kind, mk_Warning);
            EXPECT_TRUE(messages.Asked[0].Text.startsWith(
                QStringLiteral("The unit of the column \"Current\" has not come from the device (no reply has brought "
                               "it yet): the header of \"%1\" has \"Current [Unknown]\".")
                    .arg(QDir::toNativeSeparators(Path()))))
                << messages.Asked[0].Text.toStdString();
        }
        archive.UnitAwaited = nullptr;
        archive.CloseArchiveFile();
    }
}

// An existing archive whose header has a unit that has not come yet is
// appended to only once it has come and is the header's.
TEST_F(TrendArchiveTest, AnExistingHeaderIsCheckedOnceTheUnitsHaveCome)
{
    const QByteArray header = "Time stamp [yyyy.mm.dd hh:mm:ss];PV [m];Current\r\n";
    TMappingDataFieldsItem* current = settings.DataFieldsMap()->GetItem(1);
    bool awaited = true;
    archive.UnitAwaited = [&](int field) { return field == 1 && awaited; };
    for (const char* unit : { "", "mA" }) {
        SCOPED_TRACE(unit);
        messages.Asked.clear();
        ASSERT_TRUE(WriteFile(Path(), header + "old;1;null\r\n"));
        awaited = true;
        current->SetMeasureUnit(QString());
        ASSERT_TRUE(archive.StartRecording()) << messages.AskedTexts().toStdString();
        ASSERT_NO_FATAL_FAILURE(SampleAndAppend(T0(), 1.0, 4.0));
        awaited = false;
        current->SetMeasureUnit(QString::fromLatin1(unit));
        Sample(T0() + kSecond, 2.0, 5.0);
        const bool same = QByteArray(unit).isEmpty();
        EXPECT_TRUE(archive.AppendLastRecord(false)) << messages.AskedTexts().toStdString();
        EXPECT_TRUE(archive.RecordingOn());
        const QByteArray records = "2026.03.14 09:26:53;1,0000;4,0000\r\n2026.03.14 09:26:54;2,0000;5,0000\r\n";
        if (same) {
            EXPECT_EQ(ReadAll(Path()), header + "old;1;null\r\n" + records);
        } else {
            // No record under the wrong header: the waiting ones go into a new file with the unit.
            EXPECT_EQ(ReadAll(Path()), header + "old;1;null\r\n");
            EXPECT_EQ(ReadAll(Path(QStringLiteral("trend (2).csv"))),
                      "Time stamp [yyyy.mm.dd hh:mm:ss];PV [m];Current [mA]\r\n" + records);
            EXPECT_TRUE(messages.AskedTexts().contains(
                QStringLiteral("The unit of the column \"Current\" changed: it is now \"mA\", the header of \"%1\" has none.")
                    .arg(QDir::toNativeSeparators(Path()))))
                << messages.AskedTexts().toStdString();
            QFile::remove(Path(QStringLiteral("trend (2).csv")));
        }
        archive.CloseArchiveFile();
        archive.SetAktFilePath(Path());
    }
}

// Translates "Time stamp" only, as a language file would.
class TimeStampTranslator : public QTranslator {
public:
    QString translate(const char* context, const char* source, const char*, int) const override
    {
        if (QByteArray(context) == "TTrendArchive" && QByteArray(source) == "Time stamp")
            return QStringLiteral("Zeitstempel");
        return {};
    }
    bool isEmpty() const override { return false; }
};

TEST_F(TrendArchiveTest, LanguageChangeNeverLocksOutTheProgramOwnArchives)
{
    ASSERT_TRUE(archive.StartRecording());
    ASSERT_NO_FATAL_FAILURE(SampleAndAppend(T0(), 1.0, 4.0));
    archive.CloseArchiveFile();

    TimeStampTranslator translator;
    ASSERT_TRUE(QCoreApplication::installTranslator(&translator));
    EXPECT_EQ(TTrendArchive::TimeStampText(), QStringLiteral("Zeitstempel"));
    EXPECT_EQ(archive.OpenArchiveFile(), arc_Ok) << "untranslated header written before the change";
    archive.CloseArchiveFile();
    settings.SetIncludeDateFieldHeader(false);
    EXPECT_EQ(archive.OpenArchiveFile(), arc_UnsuitableFormat) << "still known as a header";
    archive.CloseArchiveFile();

    settings.SetIncludeDateFieldHeader(true);
    archive.SetAktFilePath(Path(QStringLiteral("translated.csv")));
    ASSERT_EQ(archive.OpenArchiveFile(), arc_Ok);
    archive.CloseArchiveFile();
    EXPECT_TRUE(ReadAll(Path(QStringLiteral("translated.csv"))).startsWith("Zeitstempel ["));
    QCoreApplication::removeTranslator(&translator);
    EXPECT_EQ(archive.OpenArchiveFile(), arc_Ok) << "translated header after going back";
}

TEST_F(TrendArchiveTest, ChangedHeaderOptionRewritesAFileHoldingOnlyTheHeader)
{
    ASSERT_EQ(archive.OpenArchiveFile(), arc_Ok);
    settings.SetIncludeDateFieldHeader(false);
    ASSERT_EQ(archive.OpenArchiveFile(), arc_Ok);
    EXPECT_EQ(ReadAll(Path()), QByteArray()) << "the unwanted header is gone";
    Sample(T0(), 1.0, 2.0);
    ASSERT_TRUE(archive.StartRecording());
    ASSERT_TRUE(archive.AppendLastRecord(false));
    EXPECT_EQ(ReadAll(Path()), QByteArray("2026.03.14 09:26:53;1,0000;2,0000\r\n"));

    archive.StopRecording();
    settings.SetIncludeDateFieldHeader(true);
    EXPECT_EQ(archive.OpenArchiveFile(), arc_UnsuitableFormat) << "records stand there already";
    EXPECT_FALSE(archive.IsFileOpen());
}

// Whether the open file holds its header alone is judged on its bytes: a
// caption byte that is not UTF-8 neither keeps an empty archive from being
// rewritten nor lets an empty line after the header count as part of it.
TEST_F(TrendArchiveTest, AHeaderAloneIsJudgedOnItsBytes)
{
    const QByteArray header = "Time stamp\xff [yyyy.mm.dd hh:mm:ss];PV [m];Current [mA]\r\n";
    struct Case {
        const char* name;
        QByteArray content;
        int expected;
    } cases[] = {
        { "the header alone", header, arc_Ok },
        { "the header and an empty line", header + "\r\n", arc_UnsuitableFormat },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(WriteFile(Path(), c.content));
        settings.SetIncludeDateFieldHeader(true);
        ASSERT_EQ(archive.OpenArchiveFile(), arc_Ok);
        settings.SetIncludeDateFieldHeader(false);
        EXPECT_EQ(archive.OpenArchiveFile(), c.expected);
        EXPECT_EQ(ReadAll(Path()), c.expected == arc_Ok ? QByteArray() : c.content);
        archive.CloseArchiveFile();
    }
}

TEST_F(TrendArchiveTest, ResultCodesOfOpeningAndWriting)
{
    archive.SetAktFilePath(dir.filePath(QStringLiteral("missing/dir/trend.csv")));
    EXPECT_EQ(archive.OpenArchiveFile(), arc_CreateFailed);
    // Exists, but the kernel refuses to write a running program (even to root).
    archive.SetAktFilePath(QCoreApplication::applicationFilePath());
    EXPECT_EQ(archive.OpenArchiveFile(), arc_OpenFailed);
    EXPECT_EQ(archive.WriteArchiveHeader(nullptr), arc_ReadFailed);
    archive.SetAktFilePath(Path());
    ASSERT_EQ(archive.OpenArchiveFile(), arc_Ok);
    QFile other(Path());
    EXPECT_EQ(archive.WriteArchiveRecord(0, &other), kRecordNoSample);
    EXPECT_EQ(archive.WriteArchiveRecord(-1, &other), kRecordNoSample);
    for (int code : { -1, -2, -3, -4, -5, -6 })
        EXPECT_FALSE(TTrendArchive::GetArchiveErrorText(code).isEmpty()) << code;
    EXPECT_TRUE(TTrendArchive::GetArchiveErrorText(0).isEmpty());
}

// A file-size limit makes every write past it fail, like a full disk.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &FOld);
        FOldHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = FOld;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &FOld);
        std::signal(SIGXFSZ, FOldHandler);
    }

private:
    rlimit FOld {};
    void (*FOldHandler)(int) = nullptr;
};

TEST_F(TrendArchiveTest, FailedHeaderWriteIsFailure)
{
    {
        FileSizeLimit limit(10);
        EXPECT_EQ(archive.OpenArchiveFile(), arc_WriteFailed);
    }
    EXPECT_FALSE(archive.IsFileOpen());
    EXPECT_EQ(ReadAll(Path()), QByteArray()) << "no half-written header stays";
    {
        FileSizeLimit limit(10);
        EXPECT_FALSE(archive.StartRecording());
    }
    const QString said = messages.AskedTexts();
    EXPECT_TRUE(said.contains(QStringLiteral("Starting the recording mode is not possible!"))) << said.toStdString();
    EXPECT_TRUE(said.contains(QDir::toNativeSeparators(Path()))) << said.toStdString();
    ASSERT_TRUE(archive.StartRecording()) << "the empty file takes the whole header";
    EXPECT_EQ(ReadAll(Path()), QByteArray("Time stamp [yyyy.mm.dd hh:mm:ss];PV [m];Current [mA]\r\n"));
}

TEST_F(TrendArchiveTest, FailedRecordWriteStopsRecordingAndClosesTheFile)
{
    ASSERT_TRUE(archive.StartRecording());
    ASSERT_NO_FATAL_FAILURE(SampleAndAppend(T0(), 1.0, 2.0));
    const qint64 size = ReadAll(Path()).size();
    Sample(T0() + kSecond, 1.0, 2.0);
    {
        FileSizeLimit limit(static_cast<rlim_t>(size + 5));
        EXPECT_FALSE(archive.AppendLastRecord(false));
    }
    EXPECT_FALSE(archive.RecordingOn());
    EXPECT_FALSE(archive.IsFileOpen());
    EXPECT_TRUE(messages.AskedTexts().contains(QStringLiteral("Error while saving the data!")));
}

// The system's reason as the program words it.
QString SystemText(int error)
{
    return SystemErrorText(error);
}

// A write the file takes only in part (a file-size limit stands for EFBIG, a
// quota, or a disk that fills during the write): live recording leaves the
// file at its last whole row, "Save Trend" leaves it as it was; either stops
// and names the file and the system's reason, and a recording started again
// begins its rows on a line of their own.
TEST_F(TrendArchiveTest, AWriteCutShortLeavesOnlyWholeRows)
{
    ASSERT_TRUE(archive.StartRecording());
    ASSERT_NO_FATAL_FAILURE(SampleAndAppend(T0(), 1.0, 2.0));
    const QByteArray before = ReadAll(Path());
    Sample(T0() + kSecond, 2.5, 3.0);
    {
        FileSizeLimit limit(static_cast<rlim_t>(before.size() + 12));
        EXPECT_FALSE(archive.AppendLastRecord(false));
    }
    EXPECT_EQ(ReadAll(Path()), before);
    EXPECT_FALSE(archive.RecordingOn());
    QString said = messages.AskedTexts();
    EXPECT_TRUE(said.contains(QDir::toNativeSeparators(Path()))) << said.toStdString();
    EXPECT_TRUE(said.contains(SystemText(EFBIG))) << said.toStdString();

    messages.Asked.clear();
    ASSERT_TRUE(archive.StartRecording()) << messages.AskedTexts().toStdString();
    ASSERT_NO_FATAL_FAILURE(SampleAndAppend(T0() + 2 * kSecond, 3.0, 4.0));
    EXPECT_EQ(ReadAll(Path()), before + "2026.03.14 09:26:55;3,0000;4,0000\r\n");
    archive.StopRecording();

    // "Save Trend" into another file: all or nothing.
    archive.CloseArchiveFile();
    archive.SetAktFilePath(Path(QStringLiteral("saved.csv")));
    ASSERT_TRUE(WriteFile(Path(QStringLiteral("saved.csv")), before));
    {
        FileSizeLimit limit(static_cast<rlim_t>(before.size() + 50));
        EXPECT_FALSE(archive.SaveTrend());
    }
    EXPECT_EQ(ReadAll(Path(QStringLiteral("saved.csv"))), before);
    said = messages.AskedTexts();
    EXPECT_TRUE(said.contains(QDir::toNativeSeparators(Path(QStringLiteral("saved.csv"))))) << said.toStdString();
    EXPECT_TRUE(said.contains(SystemText(EFBIG))) << said.toStdString();
    ASSERT_TRUE(archive.SaveTrend()) << messages.AskedTexts().toStdString();
    EXPECT_EQ(ReadAll(Path(QStringLiteral("saved.csv"))).count("\r\n"), 1 + 1 + 3);
}

struct TornCase {
    const char* name;
    QByteArray content;
    bool headerOn;
    int expected;
    QByteArray kept; // what stands before the new record
};

// An archive whose last row is not whole (left by an older version's write
// cut short) is cut back to its last whole row when it carries this program's
// header, and a row that lacks only its line end gets it; a file without that
// header is never cut, and is refused with the reason.
TEST_F(TrendArchiveTest, ALastRowThatIsNotWholeIsCutOrRefused)
{
    const QByteArray header = "Time stamp [yyyy.mm.dd hh:mm:ss];PV [m];Current [mA]\r\n";
    const QByteArray row = "2025.12.09 12:19:28;2,5000;4,0000\r\n";
    const QByteArray plain = "2025.12.09 12:19:28;2,5000;4,0000\r\n";
    const TornCase cases[] = {
        { "a torn row after whole ones", header + row + "2025.12.09 12:19:29;2,500", true, arc_Ok, header + row },
        { "a torn row after the header", header + "2025.12.09 12:19:29;2,5", true, arc_Ok, header },
        { "a row without its LF", header + row + "2025.12.09 12:19:29;2,5000;4,0000\r", true, arc_Ok,
          header + row + "2025.12.09 12:19:29;2,5000;4,0000\r\n" },
        { "the header without its line end", header.chopped(2), true, arc_Ok, header },
        { "no header: a torn row", plain + "2025.12.09 12:19:29;2,5", false, arc_UnsuitableFormat, {} },
        { "no header: one torn row only", "2025.12.09 12:19:2", false, arc_UnsuitableFormat, {} },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        messages.Asked.clear();
        ASSERT_TRUE(WriteFile(Path(), c.content));
        settings.SetIncludeDateFieldHeader(c.headerOn);
        samples.Clear();
        const bool started = archive.StartRecording();
        EXPECT_EQ(started, c.expected == arc_Ok);
        if (!started) {
            EXPECT_EQ(ReadAll(Path()), c.content) << "never cut";
            EXPECT_TRUE(messages.AskedTexts().contains(QStringLiteral("is not whole"))) << messages.AskedTexts().toStdString();
            continue;
        }
        ASSERT_NO_FATAL_FAILURE(SampleAndAppend(T0(), 1.0, 2.0));
        EXPECT_EQ(ReadAll(Path()), c.kept + "2026.03.14 09:26:53;1,0000;2,0000\r\n");
        const bool cut = !c.content.endsWith('\r') && c.content != header.chopped(2);
        EXPECT_EQ(messages.AskedTexts().contains(QStringLiteral("cut back")), cut) << messages.AskedTexts().toStdString();
        archive.CloseArchiveFile();
    }
}

// A row cut short by a write of ours follows our last CR LF, is no longer than
// the longest row these settings write (71 bytes here: the time stamp, two
// values of at most 24 characters, their separators and CR LF) and holds no
// line end. Any other tail is refused with the file and the reason, and the
// file keeps every byte; the header alone is judged byte for byte, whatever
// its caption's bytes are.
TEST_F(TrendArchiveTest, OnlyARowOfOursCutShortIsCutBack)
{
    const QByteArray header = "Time stamp [yyyy.mm.dd hh:mm:ss];PV [m];Current [mA]\r\n";
    const QByteArray row = "2025.12.09 12:19:28;2,5000;4,0000\r\n";
    const QByteArray crRow = "2025.12.09 12:19:28;2,5000;4,0000\r";
    const QByteArray oddCaption = "Time stamp\xff [yyyy.mm.dd hh:mm:ss];PV [m];Current [mA]";
    const QByteArray longestRow = "2025.12.09 12:19:28;-999999999999999999,9999;-999999999999999999,9999\r\n";
    ASSERT_EQ(longestRow.size(), 71);
    struct Case {
        const char* name;
        QByteArray content;
        const char* why; // empty: cut back to `kept`
        QByteArray kept;
    } cases[] = {
        { "three rows ended by a CR alone", header + crRow + crRow + crRow, "a CR alone", {} },
        { "a torn row after rows ended by a CR alone", header + crRow + "2025.12.09 12:19", "a CR alone", {} },
        { "a torn row after an LF alone", header + "2025.12.09 12:19:28;2,5000;4,0000\n2025.12.09 12:19",
          "is no CR LF", {} },
        { "72 bytes without a line end", header + row + QByteArray(72, '9'), "more than the longest row", {} },
        { "a caption byte that is not UTF-8, the header, a CR and one byte", oddCaption + "\rX", "a CR alone", {} },
        { "the same with a valid caption", header.chopped(2) + "\rX", "a CR alone", {} },
        { "71 bytes without a line end", header + row + QByteArray(71, '9'), "no row of this program", {} },
        { "the longest row but its LF", header + row + longestRow.chopped(1), "", header + row + longestRow },
        { "a caption byte that is not UTF-8, the header alone", oddCaption, "", oddCaption + "\r\n" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        messages.Asked.clear();
        ASSERT_TRUE(WriteFile(Path(), c.content));
        samples.Clear();
        const bool started = archive.StartRecording();
        const QString said = messages.AskedTexts();
        if (*c.why) {
            EXPECT_FALSE(started);
            EXPECT_EQ(ReadAll(Path()), c.content) << "never cut, never completed";
            EXPECT_TRUE(said.contains(QStringLiteral("\"%1\"").arg(QDir::toNativeSeparators(Path())))) << said.toStdString();
            EXPECT_TRUE(said.contains(QLatin1String(c.why))) << said.toStdString();
            EXPECT_TRUE(said.contains(QStringLiteral("The file was left as it is."))) << said.toStdString();
            continue;
        }
        ASSERT_TRUE(started) << said.toStdString();
        ASSERT_NO_FATAL_FAILURE(SampleAndAppend(T0(), 1.0, 2.0));
        EXPECT_EQ(ReadAll(Path()), c.kept + "2026.03.14 09:26:53;1,0000;2,0000\r\n");
        archive.CloseArchiveFile();
    }
    EXPECT_EQ(archive.LongestRecordBytes(), 71);
}

// Only a tail that is the start of a row as these settings write it (time
// stamp in their form, their separators, the records' number form) is cut
// back or completed; any other tail, however short, may be the user's and is
// refused: the file keeps every byte and the message names it and the tail.
TEST_F(TrendArchiveTest, ATailIsCutBackOnlyWhenItIsARowOfOursCutShort)
{
    const QByteArray header = "Time stamp [yyyy.mm.dd hh:mm:ss];PV [m];Current [mA]\r\n";
    const QByteArray row = "2025.12.09 12:19:28;2,5000;4,0000\r\n";
    enum TWhat { Refused, CutBack, Completed };
    struct Case {
        const char* tail;
        TWhat what;
    } cases[] = {
        { "NOTE: keep this", Refused },
        { "Wartung: Sonde gepr\xc3\xbc" "ft", Refused },
        { "31.12.99 23:59:59,7,20", Refused },                      // another date form, integers
        { "2025.12.09 12:19:29,2.5", Refused },                     // another list separator and number form
        { "2025.12.09 12:19:29;2.5", Refused },                     // a decimal point, not the comma
        { "2025.12.09 12:19:29;2,5000;4,0000;7", Refused },         // a value too many
        { "2025.12.09 12:19:29;2,50000;4", Refused },               // five decimals
        { "2025.12.09 12:19:29;02,5000", Refused },                 // a leading zero
        { "2025.12.09 12:19:29;2,500\r", Refused },                 // a row ended within a value
        { "2025.12.09 12:19:29;-0,0000;1,0000\r", Refused },        // zero is written without a sign
        { "2025.13.09 12:19", Refused },                            // no month 13
        { "2025.12.09 24:00", Refused },                            // no hour 24
        { "2025.12.09\t12:19", Refused },
        { "2", CutBack },
        { "2025.12.09 12:1", CutBack },
        { "2025.12.09 12:19:29", CutBack },
        { "2025.12.09 12:19:29;2,500", CutBack },
        { "2025.12.09 12:19:29;null;-4", CutBack },
        { "2025.12.09 12:19:29;nu", CutBack },
        { "2025.12.09 12:19:29;1,23456789012345E2", CutBack },      // the form of 1E18 and more
        { "2025.12.09 12:19:29;-IN", CutBack },
        { "2025.12.09 12:19:29;2,5000;4,000", CutBack },            // the last value not whole
        { "2025.12.09 12:19:29;2,5000;nul", CutBack },
        { "2025.12.09 12:19:29;2,5000;", CutBack },                 // the last value not begun
        { "2025.12.09 12:19:29;2,5000", CutBack },                  // a column missing
        { "2025.12.09 12:19:29;2,5000;1,5E2", CutBack },            // an exponent still to come
        { "2025.12.09 12:19:29;2,5000;4,0000;", Refused },          // a column too many
        { "2025.12.09 12:19:29;2,5000;4,0000\r", Completed },
        { "2025.12.09 12:19:29;1,5E20;NAN\r", Completed },
        // Whole but for the line end: every column there, each value whole.
        { "2025.12.09 12:19:29;2,5000;4,0000", Completed },
        { "2025.12.09 12:19:29;null;-0,2500", Completed },
        { "2025.12.09 12:19:29;2,5000;null", Completed },
        { "2025.12.09 12:19:29;-INF;1,5E200", Completed },
    };
    const QString path = QDir::toNativeSeparators(Path());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tail);
        const QByteArray tail(c.tail);
        const QByteArray content = header + row + tail;
        messages.Asked.clear();
        ASSERT_TRUE(WriteFile(Path(), content));
        samples.Clear();
        const bool started = archive.StartRecording();
        const QString said = messages.AskedTexts();
        EXPECT_EQ(started, c.what != Refused) << said.toStdString();
        EXPECT_TRUE(said.contains(QStringLiteral("\"%1\"").arg(path))) << said.toStdString();
        if (!started) {
            EXPECT_EQ(ReadAll(Path()), content) << "every byte kept";
            EXPECT_TRUE(said.contains(QStringLiteral("is no row of this program cut short: \"%1\"")
                                          .arg(QString::fromUtf8(tail).replace(QLatin1Char('\r'), QStringLiteral("\\x0d"))
                                                   .replace(QLatin1Char('\t'), QStringLiteral("\\x09")))))
                << said.toStdString();
            EXPECT_TRUE(said.contains(QStringLiteral("\"yyyy.mm.dd hh:mm:ss\", then \";\" and each value as "
                                                     "\"-12,5000\" or \"null\"")))
                << said.toStdString();
            EXPECT_TRUE(said.contains(QStringLiteral("The file was left as it is."))) << said.toStdString();
            continue;
        }
        ASSERT_NO_FATAL_FAILURE(SampleAndAppend(T0(), 1.0, 2.0));
        const bool crAlone = tail.endsWith('\r');
        const QByteArray kept = c.what == CutBack ? header + row : header + row + tail + (crAlone ? "\n" : "\r\n");
        EXPECT_EQ(ReadAll(Path()), kept + "2026.03.14 09:26:53;1,0000;2,0000\r\n");
        if (c.what == CutBack)
            EXPECT_TRUE(said.contains(QStringLiteral("cut back to its last whole row")) && said.contains(QString::fromLatin1(tail)))
                << said.toStdString();
        else if (crAlone)
            EXPECT_TRUE(said.contains(QStringLiteral("the LF was added"))) << said.toStdString();
        else
            EXPECT_TRUE(said.contains(QStringLiteral("yet every value of it is whole: \"%1\".\r\nThe row was kept and "
                                                     "its CR LF added").arg(QString::fromLatin1(tail))))
                << said.toStdString();
        ASSERT_EQ(messages.Asked.size(), 1u);
        EXPECT_NE(messages.Asked[0].Kind, mk_Error);
        archive.CloseArchiveFile();
    }
}

// A date form with month names: a row of ours is judged by the form alone,
// whatever bytes its names take (a tail is read as UTF-8 text, a character
// cut short by the write at its end included). The records name the months
// as the formatter writes them ("Mar"); another text is no row of ours.
TEST_F(TrendArchiveTest, ARowWithMonthNamesIsJudgedByItsForm)
{
    settings.CSV_FileSettings()->SetDateFormat(QStringLiteral("dd.mmm.yyyy"));
    ASSERT_TRUE(archive.StartRecording());
    ASSERT_NO_FATAL_FAILURE(SampleAndAppend(T0(), 2.5, 4.0));
    archive.CloseArchiveFile();
    const QByteArray ours = ReadAll(Path());
    const QByteArray row = "14.Mar.2026 09:26:53;2,5000;4,0000\r\n";
    ASSERT_TRUE(ours.endsWith(row)) << ours.toStdString();
    enum TWhat { Refused, CutBack, Completed };
    const struct {
        QByteArray tail;
        TWhat what;
    } cases[] = {
        { "14.Ma", CutBack },
        { "14.Mar.2026 09:26:54;2,50", CutBack },
        { "14.Mar.2026 09:26:54;2,5000;4,0000", Completed },
        { "09.Dec.2025 23:59:59;null;null", Completed },
        { "14.M\xC3\xA4rz.2026 09:26", Refused },   // "März": not the formatter's name
        { "14.m\xC3\xA1rc.2026 09:26", Refused },   // "márc."
        { "14.M\xC3", Refused },                     // a character cut short that no name of ours begins with
        { "14.Mar.2026 09:26:54;2,5\xC3", Refused },
        { "14.Mar\xFF", Refused },                    // no UTF-8
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tail.toHex().toStdString());
        messages.Asked.clear();
        ASSERT_TRUE(WriteFile(Path(), ours + c.tail));
        samples.Clear();
        const bool started = archive.StartRecording();
        EXPECT_EQ(started, c.what != Refused) << messages.AskedTexts().toStdString();
        archive.CloseArchiveFile();
        const QByteArray now = ReadAll(Path());
        switch (c.what) {
        case Refused: EXPECT_EQ(now, ours + c.tail); break;
        case CutBack: EXPECT_EQ(now, ours); break;
        case Completed: EXPECT_EQ(now, ours + c.tail + "\r\n"); break;
        }
    }
}

// A header begun before the device reported its PV mode lacks only the
// mode's suffix: it is the same header, and the archive is continued; the mode
// known now is held to from then on. Any other difference is refused as before.
TEST_F(TrendArchiveTest, AHeaderBegunBeforeThePVModeCameIsContinued)
{
    archive.PVModeText = [] { return QStringLiteral("Level"); };
    const QByteArray rows = "2025.12.09 12:00:01;5,5000;4,0000\r\n";
    const struct {
        const char* name;
        QByteArray header;
        bool continued;
    } cases[] = {
        { "without the mode", "Time stamp [yyyy.mm.dd hh:mm:ss];PV [m];Current [mA]\r\n", true },
        { "with the mode", "Time stamp [yyyy.mm.dd hh:mm:ss];PV [m] - (Level);Current [mA]\r\n", true },
        { "another language's caption, without the mode", "Horodatage [yyyy.mm.dd hh:mm:ss];PV [m];Current [mA]\r\n",
          true },
        { "another mode", "Time stamp [yyyy.mm.dd hh:mm:ss];PV [m] - (Volume);Current [mA]\r\n", false },
        { "another unit, without the mode", "Time stamp [yyyy.mm.dd hh:mm:ss];PV [ft];Current [mA]\r\n", false },
        { "no unit, no mode", "Time stamp [yyyy.mm.dd hh:mm:ss];PV;Current [mA]\r\n", false },
        { "an empty mode", "Time stamp [yyyy.mm.dd hh:mm:ss];PV [m] - ();Current [mA]\r\n", false },
        { "the mode on another column", "Time stamp [yyyy.mm.dd hh:mm:ss];PV [m];Current [mA] - (Level)\r\n", false },
        { "another date form, without the mode", "Time stamp [dd.mm.yyyy hh:mm:ss];PV [m];Current [mA]\r\n", false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        messages.Asked.clear();
        archive.SetAktFilePath(Path());
        QFile::remove(Path(QStringLiteral("trend (2).csv")));
        ASSERT_TRUE(WriteFile(Path(), c.header + rows));
        samples.Clear();
        EXPECT_EQ(archive.StartRecording(), c.continued) << messages.AskedTexts().toStdString();
        if (!c.continued) {
            EXPECT_EQ(ReadAll(Path()), c.header + rows) << "refused, the file kept";
            EXPECT_TRUE(messages.AskedTexts().contains(TTrendArchive::GetArchiveErrorText(arc_UnsuitableFormat)));
            continue;
        }
        EXPECT_TRUE(messages.Asked.empty()) << messages.AskedTexts().toStdString();
        ASSERT_NO_FATAL_FAILURE(SampleAndAppend(T0(), 6.0, 4.5));
        EXPECT_EQ(ReadAll(Path()), c.header + rows + "2026.03.14 09:26:53;6,0000;4,5000\r\n");
        // The mode now known is the file's: another one goes on in a new file.
        archive.PVModeText = [] { return QStringLiteral("Distance"); };
        Sample(T0() + kSecond, 7.0, 4.5);
        EXPECT_TRUE(archive.AppendLastRecord(false)) << messages.AskedTexts().toStdString();
        EXPECT_EQ(ReadAll(Path()), c.header + rows + "2026.03.14 09:26:53;6,0000;4,5000\r\n");
        EXPECT_TRUE(ReadAll(Path(QStringLiteral("trend (2).csv"))).startsWith("Time stamp [yyyy.mm.dd hh:mm:ss];PV [m] - (Distance)"));
        EXPECT_TRUE(messages.AskedTexts().contains(
            QStringLiteral("The mode of the column \"PV\" changed: it is now \"Distance\"")))
            << messages.AskedTexts().toStdString();
        archive.PVModeText = [] { return QStringLiteral("Level"); };
        archive.CloseArchiveFile();
    }
}

// When every numbered name beside the archive is taken, the recording that
// must go on in a new file stops and says so, naming the first and the last
// name tried; no file that is there is written into.
TEST_F(TrendArchiveTest, EveryNumberedNameTakenIsSaidAsTheCause)
{
    const struct {
        const char* archive;
        int firstNumber;
    } cases[] = { { "trend.csv", 2 }, { "trend (5).csv", 6 } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.archive);
        QTemporaryDir folder;
        ASSERT_TRUE(folder.isValid());
        const int last = c.firstNumber + TTrendArchive::kNumberedNamesTried - 1;
        for (int n = c.firstNumber; n <= last; ++n)
            ASSERT_TRUE(WriteFile(folder.filePath(QStringLiteral("trend (%1).csv").arg(n)), "mine"));
        const QString path = folder.filePath(QString::fromLatin1(c.archive));
        archive.SetAktFilePath(path);
        messages.Asked.clear();
        samples.Clear();
        settings.DataFieldsMap()->GetItem(0)->SetMeasureUnit(QStringLiteral("m"));
        ASSERT_TRUE(archive.StartRecording());
        ASSERT_NO_FATAL_FAILURE(SampleAndAppend(T0(), 1.0, 4.0));
        settings.DataFieldsMap()->GetItem(0)->SetMeasureUnit(QStringLiteral("ft"));
        Sample(T0() + kSecond, 3.0, 4.0);
        EXPECT_FALSE(archive.AppendLastRecord(false));
        EXPECT_FALSE(archive.RecordingOn());
        const QString said = messages.AskedTexts();
        EXPECT_TRUE(said.contains(QStringLiteral("Every name tried for it is taken: \"trend (%1).csv\" to \"trend "
                                                 "(%2).csv\" (%3 names) are there already in \"%4\"")
                                      .arg(c.firstNumber)
                                      .arg(last)
                                      .arg(TTrendArchive::kNumberedNamesTried)
                                      .arg(QDir::toNativeSeparators(folder.path()))))
            << said.toStdString();
        EXPECT_FALSE(said.contains(QStringLiteral("your authority"))) << said.toStdString();
        EXPECT_EQ(ReadAll(folder.filePath(QStringLiteral("trend (%1).csv").arg(last))), "mine");
        EXPECT_FALSE(QFileInfo::exists(folder.filePath(QStringLiteral("trend (%1).csv").arg(last + 1))));
    }
    settings.DataFieldsMap()->GetItem(0)->SetMeasureUnit(QStringLiteral("m"));
}

// However large a tail without a line end is, it is refused from a look at
// the file's end (the file is sparse: no byte of it is read through).
TEST_F(TrendArchiveTest, AHugeTailWithoutALineEndIsRefusedUntouched)
{
    const QByteArray header = "Time stamp [yyyy.mm.dd hh:mm:ss];PV [m];Current [mA]\r\n";
    constexpr qint64 kTail = qint64(64) << 20;
    {
        QFile f(Path());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_EQ(f.write(header), header.size());
        ASSERT_TRUE(f.resize(header.size() + kTail));
    }
    EXPECT_FALSE(archive.StartRecording());
    const QString said = messages.AskedTexts();
    EXPECT_TRUE(said.contains(QStringLiteral("more than the longest row these settings write (71 bytes)")))
        << said.toStdString();
    EXPECT_EQ(QFileInfo(Path()).size(), header.size() + kTail);
    QFile f(Path());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.read(header.size()), header);
}

// Recording into a named pipe, a socket or a device is refused as the opening
// of what is there, once, with the file and the reason, never as a file that
// could not be created.
TEST_F(TrendArchiveTest, ATargetThatIsNoFileIsSaidOnceWithItsReason)
{
    const QString fifo = Path(QStringLiteral("pipe.csv"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0) << std::strerror(errno);
    const QString socket = Path(QStringLiteral("socket.csv"));
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    const QByteArray socketName = QFile::encodeName(socket);
    ASSERT_LT(size_t(socketName.size()), sizeof address.sun_path);
    std::memcpy(address.sun_path, socketName.constData(), size_t(socketName.size()));
    ASSERT_EQ(::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0) << std::strerror(errno);
    for (const QString& target : { fifo, socket, QStringLiteral("/dev/null") }) {
        SCOPED_TRACE(target.toStdString());
        messages.Asked.clear();
        TTrendArchive other(&settings, &samples);
        other.FreeSpaceSource = archive.FreeSpaceSource;
        other.SetAktFilePath(target);
        EXPECT_FALSE(other.StartRecording());
        const QString said = messages.AskedTexts();
        EXPECT_FALSE(said.contains(QStringLiteral("Failed to create file"))) << said.toStdString();
        EXPECT_TRUE(said.contains(QStringLiteral("Could not open the file"))) << said.toStdString();
        EXPECT_EQ(said.count(QDir::toNativeSeparators(target)), 1) << said.toStdString();
        EXPECT_TRUE(said.contains(QStringLiteral("plain file")) || said.contains(QStringLiteral("regular file")))
            << said.toStdString();
    }
    ::close(fd);
}

// A file the user marked read-only is never written, torn last row or not,
// even where the system would let us (as root).
TEST_F(TrendArchiveTest, AReadOnlyArchiveIsKept)
{
    const QByteArray content = "Time stamp [yyyy.mm.dd hh:mm:ss];PV [m];Current [mA]\r\n2025.12.09 12:19:29;2,5";
    ASSERT_TRUE(WriteFile(Path(), content));
    ASSERT_TRUE(QFile::setPermissions(Path(), QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
    EXPECT_FALSE(archive.StartRecording());
    EXPECT_TRUE(messages.AskedTexts().contains(QStringLiteral("Could not open the file"))) << messages.AskedTexts().toStdString();
    EXPECT_EQ(ReadAll(Path()), content);
    const QFile::Permissions modeBits = QFile::permissions(Path()) & ~(QFile::ReadUser | QFile::WriteUser | QFile::ExeUser);
    EXPECT_EQ(modeBits, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);
}

// An archive path in a folder that does not exist (or in a "folder" that is a
// file) cannot be created: the user hears that and the system's reason, not
// that the disk is full.
TEST_F(TrendArchiveTest, AFolderThatCannotTakeTheFileIsSaidAsSuch)
{
    ASSERT_TRUE(WriteFile(Path(QStringLiteral("plain")), "x"));
    struct FolderCase {
        QString path;
        int error;
    };
    const FolderCase cases[] = {
        { Path(QStringLiteral("missing/trend.csv")), ENOENT },
        { Path(QStringLiteral("plain/trend.csv")), ENOTDIR },
    };
    for (const auto& c : cases) {
        for (const bool save : { false, true }) {
            SCOPED_TRACE(c.path.toStdString() + (save ? " Save Trend" : " Start"));
            messages.Asked.clear();
            TTrendArchive fresh(&settings, &samples); // the system's free space
            fresh.SetAktFilePath(c.path);
            if (save) {
                samples.Clear();
                Sample(T0(), 1.0, 2.0);
                EXPECT_FALSE(fresh.SaveTrend());
            } else {
                EXPECT_FALSE(fresh.StartRecording());
            }
            const QString said = messages.AskedTexts();
            EXPECT_TRUE(said.contains(QStringLiteral("Failed to create file"))) << said.toStdString();
            EXPECT_TRUE(said.contains(SystemText(c.error))) << said.toStdString();
            EXPECT_TRUE(said.contains(QDir::toNativeSeparators(QFileInfo(c.path).absolutePath()))) << said.toStdString();
            EXPECT_FALSE(said.contains(QStringLiteral("free"))) << said.toStdString();
        }
    }
}

TEST_F(TrendArchiveTest, FullDiskRefusesStartAndStopsRecording)
{
    freeSpace = archive.GetEstimatedRecordSize() - 1;
    EXPECT_FALSE(archive.StartRecording());
    EXPECT_TRUE(messages.AskedTexts().contains(QStringLiteral("Starting the recording mode is not possible!")));
    // The file, the free space and what is needed.
    EXPECT_TRUE(messages.AskedTexts().contains(
        QStringLiteral("The disk that holds \"%1\" has %2 free; %3 are needed.")
            .arg(QDir::toNativeSeparators(Path()), TTrendArchive::FormatByteSize(freeSpace),
                 TTrendArchive::FormatByteSize(archive.GetEstimatedRecordSize() + archive.AktHeaderLength()))))
        << messages.AskedTexts().toStdString();
    EXPECT_FALSE(QFile::exists(Path())) << "nothing created on a full disk";

    freeSpace = -1;
    EXPECT_FALSE(archive.StartRecording()) << "unknown free space counts as too little";

    freeSpace = qint64(1) << 30;
    ASSERT_TRUE(archive.StartRecording());
    freeSpace = 10;
    Sample(T0(), 1.0, 2.0);
    EXPECT_FALSE(archive.AppendLastRecord(false));
    EXPECT_FALSE(archive.RecordingOn());
    EXPECT_FALSE(archive.IsFileOpen());
    EXPECT_TRUE(messages.AskedTexts().contains(QStringLiteral("The archiving process is stopped!")));

    messages.Asked.clear();
    archive.SetAktFilePath(Path(QStringLiteral("save.csv")));
    ASSERT_EQ(samples.SampleCount(), 1);
    EXPECT_FALSE(archive.SaveTrend());
    EXPECT_TRUE(messages.AskedTexts().contains(QStringLiteral("not enough free space")));
    EXPECT_TRUE(messages.AskedTexts().contains(QDir::toNativeSeparators(Path(QStringLiteral("save.csv")))))
        << messages.AskedTexts().toStdString();
}

TEST_F(TrendArchiveTest, TwoWindowsNeverWriteOneFile)
{
    TTrendArchive other(&settings, &samples);
    other.FreeSpaceSource = archive.FreeSpaceSource;
    other.SetAktFilePath(Path());
    ASSERT_TRUE(archive.StartRecording());
    EXPECT_EQ(other.OpenArchiveFile(), arc_FileInUse);
    EXPECT_FALSE(other.StartRecording());
    EXPECT_TRUE(messages.AskedTexts().contains(QStringLiteral("another trend window")));
    archive.CloseArchiveFile();
    EXPECT_NE(other.OpenArchiveFile(), arc_FileInUse) << "free again once closed";
}

TEST_F(TrendArchiveTest, SaveTrendAfterLiveRecordingWritesEverySampleOnce)
{
    ASSERT_TRUE(archive.StartRecording());
    ASSERT_NO_FATAL_FAILURE(SampleAndAppend(T0(), 1.0, 4.0));
    ASSERT_NO_FATAL_FAILURE(SampleAndAppend(T0() + kSecond, 2.0, 5.0));
    archive.StopRecording();
    Sample(T0() + 2 * kSecond, 3.0, 6.0);
    ASSERT_TRUE(archive.SaveTrend()) << messages.AskedTexts().toStdString();
    EXPECT_EQ(ReadAll(Path()), QByteArray("Time stamp [yyyy.mm.dd hh:mm:ss];PV [m];Current [mA]\r\n"
                                          "2026.03.14 09:26:53;1,0000;4,0000\r\n"
                                          "2026.03.14 09:26:54;2,0000;5,0000\r\n"
                                          "2026.03.14 09:26:55;3,0000;6,0000\r\n"));
    EXPECT_EQ(archive.SavedRecordNum(), 3);
    EXPECT_TRUE(messages.AskedTexts().contains(QStringLiteral("Trend saved successfully.")));
    EXPECT_FALSE(archive.SavingOn());
}

TEST_F(TrendArchiveTest, SaveTrendOverALongerFileLeavesNoStaleBytes)
{
    settings.SetIncludeDateFieldHeader(false);
    ASSERT_TRUE(archive.StartRecording());
    for (int i = 0; i < 4; ++i)
        ASSERT_NO_FATAL_FAILURE(SampleAndAppend(T0() + i * kSecond, 1000.0 + i, 20.0));
    archive.StopRecording();
    settings.DataFieldsMap()->GetItem(1)->SetActive(false); // shorter records from now on
    Sample(T0() + 4 * kSecond, 5.0, 20.0);
    ASSERT_TRUE(archive.SaveTrend()) << messages.AskedTexts().toStdString();

    const QString script = QStringLiteral(R"(
import csv, sys
with open(sys.argv[1], newline='', encoding='utf-8') as f:
    rows = list(csv.reader(f, delimiter=';'))
print(len(rows), sorted(set(len(r) for r in rows)), rows[-1][1])
)");
    const auto result = testsupport::RunPython(script, { Path() });
    ASSERT_EQ(result.exitCode, 0) << result.err.toStdString();
    EXPECT_EQ(QString::fromUtf8(result.out).trimmed(), QStringLiteral("5 [2] 5,0000"));
}

struct StopStartCase {
    const char* name;
    std::function<bool(const QString& path)> meanwhile; // what happens to the file between Stop and Start
    bool started;
    QByteArray after;  // the file's bytes after Start and one more sample
    int savedRecords;  // as the panel counts them then
    const char* said;  // a text the user is told, empty for none
};

// Stop leaves the file: the user may delete, append to or edit it before the
// next Start, which takes it as a file chosen afresh (its header checked, a
// row that is not whole ended or cut back, a new file with its header where
// it is gone); only the file left unchanged goes on as it was.
TEST_F(TrendArchiveTest, StartAfterStopTakesTheFileAsChosenAfresh)
{
    const QByteArray header = "Time stamp [yyyy.mm.dd hh:mm:ss];PV [m];Current [mA]\r\n";
    const QByteArray rows = "2026.03.14 09:26:53;1,0000;4,0000\r\n2026.03.14 09:26:54;2,0000;5,0000\r\n";
    const QByteArray next = "2026.03.14 09:27:03;3,5000;6,2500\r\n";
    const QByteArray others = "2026.03.13 10:00:00;7,0000;8,0000\r\n";
    const QString moved = Path(QStringLiteral("moved.csv"));
    const auto append = [](const QByteArray& bytes) {
        return [bytes](const QString& path) {
            QFile f(path);
            return f.open(QIODevice::Append) && f.write(bytes) == bytes.size();
        };
    };
    const StopStartCase cases[] = {
        { "left unchanged", [](const QString&) { return true; }, true, header + rows + next, 3, "" },
        { "deleted", [](const QString& path) { return QFile::remove(path); }, true, header + next, 1, "" },
        { "a row cut short appended", append("2026.03.14 09:2"), true, header + rows + next, 1,
          "The file was cut back to its last whole row" },
        { "a whole row without CR LF appended", append("2026.03.14 09:27:00;7,0000;8,0000"), true,
          header + rows + "2026.03.14 09:27:00;7,0000;8,0000\r\n" + next, 1, "The row was kept and its CR LF added" },
        { "header changed",
          [&](const QString& path) {
              return WriteFile(path, "Time stamp [yyyy.mm.dd hh:mm:ss];PV [ft];Current [mA]\r\n" + rows);
          },
          false, "Time stamp [yyyy.mm.dd hh:mm:ss];PV [ft];Current [mA]\r\n" + rows, 0,
          "Selected archive file has unsuitable format!" },
        // One step further, as a field engineer goes.
        { "renamed", [&](const QString& path) { return QFile::rename(path, moved); }, true, header + next, 1, "" },
        { "replaced by another with the same header",
          [&](const QString& path) { return QFile::remove(path) && WriteFile(path, header + others); }, true,
          header + others + next, 1, "" },
        { "made read-only",
          [](const QString& path) { return QFile::setPermissions(path, QFile::ReadOwner | QFile::ReadGroup); }, false,
          header + rows, 0, "is read-only: it is left as it is." },
        { "a lone CR appended", append("\r"), false, header + rows + "\r", 0,
          "is no row of this program cut short: \"\\x0d\"" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::setPermissions(Path(), QFile::ReadOwner | QFile::WriteOwner);
        QFile::remove(Path());
        QFile::remove(moved);
        archive.CloseArchiveFile();
        archive.SetAktFilePath(Path());
        samples.Clear();
        messages.Asked.clear();
        ASSERT_TRUE(archive.StartRecording()) << messages.AskedTexts().toStdString();
        ASSERT_NO_FATAL_FAILURE(SampleAndAppend(T0(), 1.0, 4.0));
        ASSERT_NO_FATAL_FAILURE(SampleAndAppend(T0() + kSecond, 2.0, 5.0));
        archive.StopRecording();
        EXPECT_FALSE(archive.IsFileOpen()) << "Stop leaves the file";
        ASSERT_EQ(ReadAll(Path()), header + rows);
        ASSERT_TRUE(c.meanwhile(Path()));

        Sample(T0() + 5 * kSecond, 9.0, 9.0); // taken while stopped: never archived
        EXPECT_EQ(archive.StartRecording(), c.started) << messages.AskedTexts().toStdString();
        if (c.started) {
            Sample(T0() + 10 * kSecond, 3.5, 6.25);
            EXPECT_TRUE(archive.AppendLastRecord(false)) << messages.AskedTexts().toStdString();
        }
        EXPECT_EQ(ReadAll(Path()), c.after);
        EXPECT_EQ(std::max(archive.SavedRecordNum(), 0), c.savedRecords);
        // Also after a refused Start: the file may have changed since it was left.
        EXPECT_EQ(archive.AktualFileSize(), QFileInfo(Path()).size()) << "the panel's size is the file's";
        if (QFile::exists(moved)) {
            EXPECT_EQ(ReadAll(moved), header + rows) << "the moved file keeps its bytes";
        }
        if (*c.said)
            EXPECT_TRUE(messages.AskedTexts().contains(QString::fromLatin1(c.said))) << messages.AskedTexts().toStdString();
        else
            EXPECT_TRUE(messages.Asked.empty()) << messages.AskedTexts().toStdString();
        archive.StopRecording();
    }
}

// Made read-only between Stop and Start: refused and said, and the next
// Start once it is writable again goes on in it, nothing lost.
TEST_F(TrendArchiveTest, StartAfterStopOnAFileMadeWritableAgainGoesOn)
{
    const QByteArray header = "Time stamp [yyyy.mm.dd hh:mm:ss];PV [m];Current [mA]\r\n";
    ASSERT_TRUE(archive.StartRecording());
    ASSERT_NO_FATAL_FAILURE(SampleAndAppend(T0(), 1.0, 4.0));
    archive.StopRecording();
    ASSERT_TRUE(QFile::setPermissions(Path(), QFile::ReadOwner));
    EXPECT_FALSE(archive.StartRecording());
    EXPECT_TRUE(messages.AskedTexts().contains(QStringLiteral("is read-only: it is left as it is.")))
        << messages.AskedTexts().toStdString();
    ASSERT_TRUE(QFile::setPermissions(Path(), QFile::ReadOwner | QFile::WriteOwner));
    ASSERT_TRUE(archive.StartRecording()) << messages.AskedTexts().toStdString();
    ASSERT_NO_FATAL_FAILURE(SampleAndAppend(T0() + 10 * kSecond, 3.5, 6.25));
    EXPECT_EQ(ReadAll(Path()), header + "2026.03.14 09:26:53;1,0000;4,0000\r\n2026.03.14 09:27:03;3,5000;6,2500\r\n");
}

TEST_F(TrendArchiveTest, StartStopStartInQuickTurnsAndAStartInANewProgram)
{
    const QByteArray header = "Time stamp [yyyy.mm.dd hh:mm:ss];PV [m];Current [mA]\r\n";
    ASSERT_TRUE(archive.StartRecording());
    ASSERT_NO_FATAL_FAILURE(SampleAndAppend(T0(), 1.0, 4.0));
    for (int i = 0; i < 5; ++i) {
        archive.StopRecording();
        ASSERT_TRUE(archive.StartRecording()) << messages.AskedTexts().toStdString();
    }
    ASSERT_NO_FATAL_FAILURE(SampleAndAppend(T0() + kSecond, 2.0, 5.0));
    archive.StopRecording();
    const QByteArray two = header + "2026.03.14 09:26:53;1,0000;4,0000\r\n2026.03.14 09:26:54;2,0000;5,0000\r\n";
    EXPECT_EQ(ReadAll(Path()), two);
    EXPECT_EQ(archive.SavedRecordNum(), 2) << "the same file left unchanged: this window's records go on";
    EXPECT_TRUE(messages.Asked.empty()) << messages.AskedTexts().toStdString();

    // The program started again: its archive takes the file as chosen afresh.
    TTrendSamples fresh;
    fresh.AddSeries();
    fresh.AddSeries();
    TTrendArchive again { &settings, &fresh };
    again.PVSeriesName = QStringLiteral("Series_PV");
    again.FreeSpaceSource = [this](const QString&) { return freeSpace; };
    again.SetAktFilePath(Path());
    ASSERT_TRUE(again.StartRecording()) << messages.AskedTexts().toStdString();
    fresh.MarkNewSample();
    fresh.AddPoint(0, T0() + 10 * kSecond, 3.5);
    fresh.AddPoint(1, T0() + 10 * kSecond, 6.25);
    ASSERT_TRUE(again.AppendLastRecord(false)) << messages.AskedTexts().toStdString();
    EXPECT_EQ(ReadAll(Path()), two + "2026.03.14 09:27:03;3,5000;6,2500\r\n");
    EXPECT_EQ(again.SavedRecordNum(), 1);
    again.RefreshFileSize();
    EXPECT_EQ(again.AktualFileSize(), QFileInfo(Path()).size());
    EXPECT_TRUE(messages.Asked.empty()) << messages.AskedTexts().toStdString();
}

// A numbered name that is taken is passed: the next free one is used, the taken one left as it is.
TEST_F(TrendArchiveTest, AnUnknownArchiveGoesOnPastATakenNumberedName)
{
    const QByteArray unknown = "Time stamp [yyyy.mm.dd hh:mm:ss];PV [m];Current [Unknown]\r\n";
    const QByteArray old = unknown + "2026.03.14 09:26:53;1,0000;null\r\n";
    const QByteArray theirs = "not ours\r\n";
    ASSERT_TRUE(WriteFile(Path(), old));
    ASSERT_TRUE(WriteFile(Path(QStringLiteral("trend (2).csv")), theirs));
    settings.CSV_FileSettings()->SetFilePath(Path());
    ASSERT_TRUE(archive.StartRecording()) << messages.AskedTexts().toStdString();
    Sample(T0() + 10 * kSecond, 3.0, 4.5);
    ASSERT_TRUE(archive.AppendLastRecord(false)) << messages.AskedTexts().toStdString();
    EXPECT_EQ(ReadAll(Path()), old);
    EXPECT_EQ(ReadAll(Path(QStringLiteral("trend (2).csv"))), theirs);
    EXPECT_EQ(ReadAll(Path(QStringLiteral("trend (3).csv"))),
              "Time stamp [yyyy.mm.dd hh:mm:ss];PV [m];Current [mA]\r\n2026.03.14 09:27:03;3,0000;4,5000\r\n");
    EXPECT_EQ(archive.AktFilePath(), Path(QStringLiteral("trend (3).csv")));
    EXPECT_EQ(archive.SavedRecordNum(), 1);
    // Stop and Start there: it goes on in the numbered file.
    archive.StopRecording();
    ASSERT_TRUE(archive.StartRecording()) << messages.AskedTexts().toStdString();
    Sample(T0() + 11 * kSecond, 3.5, 5.0);
    ASSERT_TRUE(archive.AppendLastRecord(false)) << messages.AskedTexts().toStdString();
    EXPECT_EQ(ReadAll(Path(QStringLiteral("trend (3).csv"))),
              "Time stamp [yyyy.mm.dd hh:mm:ss];PV [m];Current [mA]\r\n2026.03.14 09:27:03;3,0000;4,5000\r\n"
              "2026.03.14 09:27:04;3,5000;5,0000\r\n");
    EXPECT_EQ(ReadAll(Path()), old);
}

// "Save Trend" leaves the file too: deleted before the next one, it is made
// again with its header and every sample, not written into the deleted file.
TEST_F(TrendArchiveTest, SaveTrendAfterTheFileWasDeletedWritesANewFile)
{
    ASSERT_TRUE(archive.StartRecording());
    ASSERT_NO_FATAL_FAILURE(SampleAndAppend(T0(), 1.0, 4.0));
    archive.StopRecording();
    Sample(T0() + kSecond, 2.0, 5.0);
    ASSERT_TRUE(archive.SaveTrend()) << messages.AskedTexts().toStdString();
    EXPECT_FALSE(archive.IsFileOpen());
    const QByteArray whole = "Time stamp [yyyy.mm.dd hh:mm:ss];PV [m];Current [mA]\r\n"
                             "2026.03.14 09:26:53;1,0000;4,0000\r\n2026.03.14 09:26:54;2,0000;5,0000\r\n";
    ASSERT_EQ(ReadAll(Path()), whole);
    ASSERT_TRUE(QFile::remove(Path()));
    ASSERT_TRUE(archive.SaveTrend()) << messages.AskedTexts().toStdString();
    EXPECT_EQ(ReadAll(Path()), whole);
    EXPECT_EQ(archive.SavedRecordNum(), 2);
}

// An archive of this program whose header has a unit that had not come
// ("Unknown") is continued once the unit has come, as the recording that sees
// it come goes on: in a numbered file beside it whose header has the unit, the
// old file untouched; chosen afresh or started again after Stop alike.
TEST_F(TrendArchiveTest, AnArchiveWithAMissingUnitGoesOnInANumberedFileOnceTheUnitCame)
{
    const QByteArray unknown = "Time stamp [yyyy.mm.dd hh:mm:ss];PV [m];Current [Unknown]\r\n";
    const QByteArray known = "Time stamp [yyyy.mm.dd hh:mm:ss];PV [m];Current [mA]\r\n";
    const QString second = Path(QStringLiteral("trend (2).csv"));
    TMappingDataFieldsItem* current = settings.DataFieldsMap()->GetItem(1);
    for (const bool ownRecording : { false, true }) {
        SCOPED_TRACE(ownRecording ? "started again after Stop" : "chosen afresh");
        QFile::remove(Path());
        QFile::remove(second);
        archive.CloseArchiveFile();
        archive.SetAktFilePath(Path());
        settings.CSV_FileSettings()->SetFilePath(Path());
        samples.Clear();
        messages.Asked.clear();
        QByteArray old;
        if (ownRecording) {
            // The unit does not come in the first passes: the header says so.
            current->SetMeasureUnit(QString());
            archive.UnitAwaited = [](int field) { return field == 1; };
            ASSERT_TRUE(archive.StartRecording());
            ASSERT_NO_FATAL_FAILURE(SampleAndAppend(T0(), 1.0, std::numeric_limits<double>::quiet_NaN()));
            ASSERT_NO_FATAL_FAILURE(SampleAndAppend(T0() + kSecond, 2.0, std::numeric_limits<double>::quiet_NaN()));
            archive.StopRecording();
            archive.UnitAwaited = nullptr;
            current->SetMeasureUnit(QStringLiteral("mA"));
            old = unknown + "2026.03.14 09:26:53;1,0000;null\r\n2026.03.14 09:26:54;2,0000;null\r\n";
            messages.Asked.clear();
        } else {
            old = unknown + "2026.03.14 09:26:53;1,0000;null\r\n2026.03.14 09:2"; // even one cut short
            ASSERT_TRUE(WriteFile(Path(), old));
        }
        ASSERT_EQ(ReadAll(Path()), old);
        ASSERT_TRUE(archive.StartRecording()) << messages.AskedTexts().toStdString();
        Sample(T0() + 10 * kSecond, 3.0, 4.5);
        ASSERT_TRUE(archive.AppendLastRecord(false)) << messages.AskedTexts().toStdString();
        EXPECT_EQ(ReadAll(Path()), old) << "the old file is left as it is";
        EXPECT_EQ(ReadAll(second), known + "2026.03.14 09:27:03;3,0000;4,5000\r\n");
        EXPECT_EQ(archive.AktFilePath(), second);
        EXPECT_EQ(settings.CSV_FileSettings()->FilePath(), second);
        EXPECT_EQ(archive.SavedRecordNum(), 1);
        ASSERT_EQ(messages.Asked.size(), 1u) << messages.AskedTexts().toStdString();
        EXPECT_EQ(messages.Asked[0].Kind, mk_Warning);
        EXPECT_TRUE(messages.Asked[0].Text.startsWith(
            QStringLiteral("The unit of the column \"Current\" has come from the device: it is \"mA\"; the header of "
                           "\"%1\" has \"Unknown\", written before it came.")
                .arg(QDir::toNativeSeparators(Path()))))
            << messages.Asked[0].Text.toStdString();
        EXPECT_TRUE(messages.Asked[0].Text.endsWith(
            QStringLiteral("\"%1\" keeps its records; the recording goes on in the new file \"%2\".")
                .arg(QDir::toNativeSeparators(Path()), QDir::toNativeSeparators(second))))
            << messages.Asked[0].Text.toStdString();
        archive.StopRecording();
    }
    // Another unit than the one written stays refused: no unit had gone missing there.
    archive.CloseArchiveFile();
    archive.SetAktFilePath(Path());
    ASSERT_TRUE(WriteFile(Path(), "Time stamp [yyyy.mm.dd hh:mm:ss];PV [m];Current [A]\r\nx;1;2\r\n"));
    EXPECT_EQ(archive.OpenArchiveFile(), arc_UnsuitableFormat);
}

TEST_F(TrendArchiveTest, ClearDiagramStartsTheWindowRecordsAfterWhatIsWritten)
{
    ASSERT_TRUE(archive.StartRecording());
    ASSERT_NO_FATAL_FAILURE(SampleAndAppend(T0(), 1.0, 4.0));
    EXPECT_FALSE(archive.ClearRecords()) << "refused while recording";
    archive.StopRecording();
    const qint64 size = ReadAll(Path()).size();
    ASSERT_TRUE(archive.ClearRecords());
    samples.Clear();
    EXPECT_EQ(archive.StreamOpenStartPoz(), size);
    EXPECT_EQ(archive.SavedRecordNum(), -1);
    Sample(T0() + kSecond, 2.0, 5.0);
    ASSERT_TRUE(archive.SaveTrend());
    EXPECT_TRUE(ReadAll(Path()).endsWith("09:26:53;1,0000;4,0000\r\n2026.03.14 09:26:54;2,0000;5,0000\r\n"));
}

TEST_F(TrendArchiveTest, RefusedSeparatorsStopRecordingWithAMessage)
{
    TCSV_FileSettings* csv = settings.CSV_FileSettings();
    ASSERT_TRUE(csv->SetDecimalSeparator(QLatin1Char('.')));
    ASSERT_TRUE(csv->SetListItemSeparator(QLatin1Char('.')));
    EXPECT_FALSE(archive.StartRecording());
    EXPECT_TRUE(messages.AskedTexts().contains(QStringLiteral("must differ")));
    EXPECT_FALSE(QFile::exists(Path()));
}

struct SeparatorCase {
    const char* dateFormat;
    const char* timeFormat;
    char decimal, list, dateSep, timeSep;
    bool ok;
};

TEST(CSVSeparatorCheck, Table)
{
    const SeparatorCase cases[] = {
        { "yyyy.mm.dd", "hh:mm:ss", ',', ';', '.', ':', true },
        { "yyyy.mm.dd", "hh:mm:ss", '.', ',', '.', ':', true },
        { "yyyy.mm.dd", "hh:mm:ss", ',', ',', '.', ':', false },  // same decimal and list
        { "yyyy.mm.dd", "hh:mm:ss", ',', '.', '.', ':', false },  // list in the date format
        { "yyyy.mm.dd", "hh:mm:ss", ',', ':', '.', ':', false },  // list in the time format
        { "dd/mm/yyyy", "hh:mm:ss", '.', ';', ';', ':', false },  // date separator written as the list one
        { "dd/mm/yyyy", "hh:mm:ss", ',', '/', '-', ':', false },  // the placeholder itself
        { "dd/mm/yyyy", "hh:mm:ss", ',', ';', '-', ':', true },
        { "yyyy-mm-dd", "hh:mm:ss", ',', ';', '-', ':', true },
        { "yyyymmdd", "hhmmss", '.', ',', '.', ',', true },       // no placeholders: separators unused
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.dateFormat) + " " + c.timeFormat + " dec " + c.decimal + " list " + c.list);
        QString why;
        EXPECT_EQ(TCSV_FileSettings::CheckSeparatorsAreConsistent(
                      QString::fromLatin1(c.dateFormat), QString::fromLatin1(c.timeFormat), QLatin1Char(c.decimal),
                      QLatin1Char(c.list), QLatin1Char(c.dateSep), QLatin1Char(c.timeSep), &why),
                  c.ok);
        EXPECT_EQ(why.isEmpty(), c.ok);
    }
}

TEST(CSVFileSettings, StartsEditableFromTheLocale)
{
    TCSV_FileSettings csv;
    EXPECT_EQ(csv.LocalSettingsMode(), LSMode_Manual);
    EXPECT_TRUE(csv.FilePath().isEmpty());
    TArchiveSettings settings;
    settings.CSV_FileSettings()->SetFilePath(QStringLiteral("/tmp/a.csv"));
    EXPECT_TRUE(settings.FilePath().isEmpty()) << "no path without a file mode";
    settings.SetFileSaveMode(sfMode_CSV);
    EXPECT_EQ(settings.FilePath(), QStringLiteral("/tmp/a.csv"));
}

TEST(FormatByteSize, Units)
{
    const QChar d = SystemDecimalSeparator();
    EXPECT_EQ(TTrendArchive::FormatByteSize(-1), QString());
    EXPECT_EQ(TTrendArchive::FormatByteSize(500), QStringLiteral("500 Bytes"));
    EXPECT_EQ(TTrendArchive::FormatByteSize(1024), QStringLiteral("1 KiB"));
    EXPECT_EQ(TTrendArchive::FormatByteSize(1536), QStringLiteral("1") + d + QStringLiteral("50 KiB"));
    EXPECT_EQ(TTrendArchive::FormatByteSize(qint64(3) << 30), QStringLiteral("3 GiB"));
}

TEST(DataFieldsMapping, LinksHearAddsChangesAndDeletes)
{
    TDataFieldsMapping map;
    TDataFieldItemLinks link;
    QStringList heard;
    link.OnAddItem = [&](TObject*, TMappingDataFieldsItem* i) { heard << QStringLiteral("add %1").arg(i->IndexID()); };
    link.OnChangedItem = [&](TObject*, TMappingDataFieldsItem* i) {
        heard << QStringLiteral("change %1 %2").arg(i->IndexID()).arg(i->Active());
    };
    link.OnDelItem = [&](TObject*, int id, const QString& name) { heard << QStringLiteral("del %1 %2").arg(id).arg(name); };
    map.RegisterLink(&link);
    map.RegisterLink(&link);
    map.AddItem()->SetFieldName(QStringLiteral("PV"));
    map.AddItem()->SetFieldName(QStringLiteral("Current"));
    map.SetAllInvert();
    EXPECT_EQ(map.GetItemByFieldName(QStringLiteral("Current"))->IndexID(), 2);
    EXPECT_EQ(map.GetItemByFieldName(QString()), nullptr);
    EXPECT_FALSE(map.DelItem(2));
    EXPECT_TRUE(map.DelItem(0));
    EXPECT_EQ(heard.join(QLatin1Char('|')),
              QStringLiteral("add 1|change 1 1|add 2|change 2 1|change 1 0|change 2 0|del 1 PV"));
    {
        TDataFieldItemLinks gone;
        map.RegisterLink(&gone);
    }
    map.SetAllActive(); // a destroyed link is never called
    EXPECT_EQ(map.ActiveCount(), 1);
}

} // namespace
