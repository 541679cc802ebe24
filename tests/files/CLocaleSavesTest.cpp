// The program's start takes the C library's locale from the environment. A
// comma locale there (de_DE, hu_HU) must change no byte of any file we write,
// and every reader must read such a file back as written: the values below
// are those a locale-dependent formatter garbles (0.3 as "0.2-", 100 as "1,0").
#include "SaverWorld.h"

#include "common/CLocaleCheck.h"

#include "core/MessageService.h"
#include "core/TextFormat.h"
#include "devices/ZorModelPrgRules.h"
#include "files/VMTSaveAndLoaderVMTV3.h"
#include "tables/EchoInfoStorageHolderComp.h"
#include "tables/ThresholdCurveDescriptorSettings.h"
#include "tables/VMTContainerV3.h"
#include "windows/TrendArchive.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <array>
#include <clocale>
#include <map>
#include <memory>
#include <string>

namespace {

// Save stamps (and the CRCs over them) differ between two saves a second apart.
QByteArray Masked(const QByteArray& bytes)
{
    // The first two patterns match whole dates and times (2026.12.16, 9:26:53). The third captures
    // the CRC tag in front of the digits, so that the tag can be kept.
    static const QRegularExpression stamps[] = {
        QRegularExpression(QStringLiteral("\\d{4}[./-]\\d{1,2}[./-]\\d{1,2}")),
        QRegularExpression(QStringLiteral("\\d{1,2}:\\d{2}:\\d{2}")),
        QRegularExpression(QStringLiteral("(CRC[A-Za-z_]*[>=\"]+)[0-9A-Fa-f]{1,8}")),
    };
    QString text = QString::fromUtf8(bytes);
    // A pattern with a capture group puts its group back before the mark: CRC="1A2B" becomes
    // CRC="#", while a date becomes a bare #. A missing or renamed CRC field therefore still shows
    // as a difference.
    for (const QRegularExpression& re : stamps)
        text.replace(re, re.captureCount() ? QStringLiteral("\\1#") : QStringLiteral("#"));
    return text.toUtf8();
}

// A file that cannot be opened gives an empty array, the same as an empty file, so callers have to
// check the content and not just compare two results.
QByteArray Bytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

using TValues = std::array<double, 6>;
// The set mixes zero, a fraction with no exact binary form, a round hundred, a number with a
// thousands digit, a negative one and one small enough for exponent notation.
constexpr TValues kAwkward = { 0.0, 0.3, 100.0, 1234.5, -7.75, 1e-7 };
// What a reader's world holds before it reads: every value must come from the file.
constexpr TValues kOther = { 4242.25, 4343.25, 4444.25, 4545.25, 4646.25, 4747.25 };

// The savers' worlds with the given values added to what they hold.
struct TAwkwardWorld {
    // Fills each store from the same six values, so a reader's world built from kOther has the
    // same shape as the writer's and differs in the numbers. Values that are not read from the
    // file then remain recognisable.
    explicit TAwkwardWorld(const TValues& values = kAwkward)
    {
        // The six values become parameters 10 to 15.
        int id = 10;
        for (double v : values) {
            TParameterItem* it = old.params.Parameters()->AddUsed();
            it->SetParameterNumberID(id++);
            it->SetValueType(t_pvalue_single);
            it->SetValue(float(v));
            // The limits enclose the value and are awkward numbers themselves: 100 gets a maximum
            // of 200 and a minimum of 99.7.
            it->SetMaxValue(float(v + 100));
            it->SetMinValue(float(v - 0.3));
            it->ValueChangeOK();
        }
        // Neighbouring values form a row, so six values give five rows: (0, 0.3), (0.3, 100) and
        // so on up to (-7.75, 1e-7). The bound i + 1 keeps the second index inside the array.
        for (int i = 0; i + 1 < int(std::size(values)); ++i)
            old.table.AddNewItem(float(values[i]), float(values[i + 1]), QString());
        old.table.ReNumbering();

        TVMTableItems_V3* list = table3.VMTable();
        list->SetInputAndOutputValueUnit(QStringLiteral("m"), 45, QStringLiteral("l"), 41);
        // The same pairs with the output times ten: the first row is 0 and 3, the second 0.3 and
        // 1000.
        for (int i = 0; i + 1 < int(std::size(values)); ++i)
            list->AddNewItemWithUserData(values[i], values[i + 1] * 10, values[i], values[i + 1] * 10,
                                         QString());
        ident.SetFactoryID(hartcodes::kMakerManufacturerCode);
        ident.SetTypeID(hartcodes::kDevTypeP350);
        ls.InitDefaultLocalSettings();
        ls.SetLocalSettingsMode(LSMode_Manual);
        // The saver is pointed at members of this same world, so it has to be used while the world
        // is alive.
        saver3.SetSavingVMTHolder(&table3);
        saver3.SetDeviceInfo(&ident);
        saver3.SetLocalSettings(&ls);

        echo.SetThresholdCurveDescriptorSettings(&descriptor);
        echo.EchoList()->SetDistValueUnit(QStringLiteral("m"), 45);
        // Distance and value differ by 0.3 in each row (0.3 and 0, 0.6 and 0.3, 100.3 and 100), so
        // swapped columns would show.
        for (double v : values)
            echo.EchoList()->AddNewItem(v + 0.3, v, QString());
        TEchoMapItems* lf = echo.LFEchoMap();
        lf->SetDistValueUnit(QStringLiteral("m"), 45);
        // Index 1 is 0.3 and index 3 is 1234.5 in the awkward set; the reader's world has 4343.25
        // and 4545.25 in these places.
        lf->SetSampleTimeInUSec(values[1]);
        lf->SetOneSampleDistanceValue(values[3]);
        // Each value is stored with both signs, so the minus sign is covered for the whole set.
        for (int i = 0; i < int(std::size(values)); ++i)
            lf->AddNewItem(uint16_t(i), values[i], -values[i]);
        // The sign is turned here: -7.75 gives 7.75 for parameter 70, while the distance below
        // keeps -7.75.
        echo.EchoInfoParameters()->SetValueTo(70, -values[4]);
        echo.SetMDistValue(values[4]);
        echo.SetMDistValueValid(true);
        TThresholdSettingsItem* point
            = descriptor.UserSettingsSet()->MainThresholdSettings()->ThresholdSettingsItems()->GetItem(0);
        point->SetDistValue(values[1]);
        descriptor.SetThresholdOffsetValue(values[1]);
    }

    // Declaration order matters: members are destroyed in reverse, so saver3 goes before table3,
    // ls and ident, and echo goes before the descriptor it was given.
    fulldisk::TSaverWorld old;
    TDeviceIdentData ident;
    TMyLocalSettingsInfo ls;
    TVMTableHolder_V3 table3;
    TVMTSaveAndLoaderVMTV3 saver3;
    TThresholdCurveDescriptorSettings descriptor;
    TEchoInfoStorageHolder echo;
};

// A saver that writes a file, and (for the files a user opens again) a reader
// that takes it into a fresh world and writes it once more from there.
struct TLocaleCase {
    std::string name;
    // Doubles as a key: Cases picks the reader by it, and the garbled-value test looks up the
    // saver by it.
    QString fileName;
    std::function<bool(const QString&)> Save;
    // Left empty for files that are written but not read back; the test checks for that before
    // calling it.
    std::function<bool(const QString& from, const QString& to)> LoadAndSaveAgain;
};

// Builds the read-back step from a loader and a saver. TWorld has to be named by the caller, as it
// cannot be deduced from the arguments, and must be constructible from a TValues.
template <class TWorld, class TLoad, class TSave>
std::function<bool(const QString&, const QString&)> Again(TLoad load, TSave save)
{
    return [load, save](const QString& from, const QString& to) {
        // A new world for each call, so nothing read under one locale can stand in for a value
        // missed under the next. If the load fails, the save is not tried and the result is false.
        auto fresh = std::make_unique<TWorld>(kOther);
        return load(*fresh, from) && save(*fresh, to);
    };
}

// An echo-map reader starts from an empty holder, as the viewer's does.
struct TEmptyEcho {
    // The values are ignored; the parameter is there so that Again can construct this type in the
    // same way as TAwkwardWorld.
    explicit TEmptyEcho(const TValues&) { echo.SetThresholdCurveDescriptorSettings(&descriptor); }
    TThresholdCurveDescriptorSettings descriptor;
    TEchoInfoStorageHolder echo;
};

// The save functions hold a reference to w, so the world must outlive the returned list.
std::vector<TLocaleCase> Cases(TAwkwardWorld& w)
{
    std::vector<TLocaleCase> cases;
    for (const fulldisk::TSaverCase& c : w.old.Cases())
        cases.push_back({ c.name, QString::fromLatin1(c.fileName), c.Save, {} });
    // The files a user opens again: each read back in a fresh world.
    for (TLocaleCase& c : cases) {
        // The file name decides which loader belongs to a case. Names that match none of the three
        // branches keep an empty function and are checked for their written bytes alone.
        if (c.fileName.startsWith(QLatin1String("p.")))
            c.LoadAndSaveAgain = Again<TAwkwardWorld>(
                [](TAwkwardWorld& f, const QString& p) { return f.old.paramSaver.LoadFromFile(p) > 0; },
                [](TAwkwardWorld& f, const QString& p) { return f.old.paramSaver.SaveToFile(p, true) > 0; });
        else if (c.fileName.startsWith(QLatin1String("t.")))
            c.LoadAndSaveAgain = Again<TAwkwardWorld>(
                [](TAwkwardWorld& f, const QString& p) { return f.old.vmtSaver.LoadFromFile(p) > 0; },
                [](TAwkwardWorld& f, const QString& p) { return f.old.vmtSaver.SaveToFile(p, true) > 0; });
        else if (c.fileName == QLatin1String("list.xml"))
            c.LoadAndSaveAgain = Again<TAwkwardWorld>(
                [](TAwkwardWorld& f, const QString& p) { return f.old.params.LoadFromFile(p) > 0; },
                [](TAwkwardWorld& f, const QString& p) { return f.old.params.SaveToFile(p, true) > 0; });
    }
    // The three cases make the same call and differ in the path, so the file form follows from the
    // extension.
    for (const char* form : { "t3.lin", "t3.xml", "t3.csv" })
        cases.push_back({ std::string("table, second generation: ") + form, QString::fromLatin1(form),
                          [&w](const QString& p) { return w.saver3.SaveToFile(p, true) > 0; },
                          Again<TAwkwardWorld>(
                              [](TAwkwardWorld& f, const QString& p) { return f.saver3.LoadFromFile(p) > 0; },
                              [](TAwkwardWorld& f, const QString& p) { return f.saver3.SaveToFile(p, true) > 0; }) });
    // The flag is captured by value, because the functions run long after the loop variable is
    // gone. The second save uses the same flag as the first, so an encoded file is written encoded
    // again.
    for (const bool encode : { false, true })
        cases.push_back({ encode ? "echo-map file, encoded" : "echo-map file, plain",
                          QString::fromLatin1(encode ? "e64.dat" : "e.dat"),
                          [&w, encode](const QString& p) { return w.echo.SaveToFile(p, true, encode) > 0; },
                          Again<TEmptyEcho>(
                              [](TEmptyEcho& f, const QString& p) { return f.echo.LoadFromFile(p, true) > 0; },
                              [encode](TEmptyEcho& f, const QString& p) {
                                  return f.echo.SaveToFile(p, true, encode) > 0;
                              }) });
    // Written but not read back, hence the empty last member.
    cases.push_back({ "echo list and maps, CSV", QStringLiteral("e.csv"),
                      [&w](const QString& p) { return w.echo.SaveToCSVFile(p, true) > 0; }, {} });
    // The reader's world already holds 4343.25 as point distance and offset, so a value the loader
    // skipped would turn up in the second file.
    cases.push_back({ "threshold settings file", QStringLiteral("s.ths"),
                      [&w](const QString& p) {
                          return w.echo.SaveToFileOnlyUserThresholdDescriptorSettings(p, true, false) > 0;
                      },
                      Again<TAwkwardWorld>(
                          [](TAwkwardWorld& f, const QString& p) {
                              return f.echo.LoadOnlyThresholdDescriptorSettingsValuesFromFile(p, true) > 0;
                          },
                          [](TAwkwardWorld& f, const QString& p) {
                              return f.echo.SaveToFileOnlyUserThresholdDescriptorSettings(p, true, false) > 0;
                          }) });
    return cases;
}

// For each saver the file written under the first locale becomes the reference, and those of the
// other locales must match it byte for byte once the stamps are masked. Files with a reader are
// then loaded into another world, saved again, and those second files are compared with each other
// in the same way.
TEST(CLocaleSaves, EverySaverWritesTheSameBytesInEveryLocaleAndReadsThemBack)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    TAwkwardWorld world;
    ASSERT_TRUE(world.old.modelOk);
    // The cases refer to the world declared above, which therefore stays alive for the whole loop.
    std::vector<TLocaleCase> cases = Cases(world);
    for (const TLocaleCase& c : cases) {
        SCOPED_TRACE(c.name);
        QByteArray reference;
        QByteArray referenceRead;
        for (const char* locale : kTestCLocales) {
            SCOPED_TRACE(locale);
            // The locale is part of the name, so a file left by an earlier round cannot be taken
            // for the one just written.
            const QString path = dir.filePath(QString::fromLatin1(locale) + QLatin1Char('-') + c.fileName);
            // Has to come before the save: the saving, the reading and the second save below all
            // run inside this scope.
            TCLocaleScope scope(locale);
            ASSERT_TRUE(CLocaleTaken(scope, locale));
            ASSERT_TRUE(c.Save(path));
            const QByteArray bytes = Masked(Bytes(path));
            // Two missing files would compare as equal, so empty content is ruled out first.
            ASSERT_FALSE(bytes.isEmpty());
            if (reference.isEmpty())
                reference = bytes;
            EXPECT_EQ(bytes.toStdString(), reference.toStdString());
            if (!c.LoadAndSaveAgain)
                continue;
            // Read back into a world that held other values, and written again:
            // every value came from the file, and reading did not depend on the locale.
            const QString again = dir.filePath(QStringLiteral("again-") + QString::fromLatin1(locale) + QLatin1Char('-')
                                               + c.fileName);
            ASSERT_TRUE(c.LoadAndSaveAgain(path, again));
            const QByteArray read = Masked(Bytes(again));
            // Searches for the whole-number part (4242 for 4242.25), which is found whether a
            // point or a comma follows it.
            for (double other : kOther)
                EXPECT_FALSE(read.contains(QByteArray::number(qint64(other)))) << "a value was not read: " << other;
            // The second files have a reference of their own; they are not compared with the first
            // save.
            if (referenceRead.isEmpty())
                referenceRead = read;
            EXPECT_EQ(read.toStdString(), referenceRead.toStdString()) << "read back";
        }
    }
}

// Records the six values under each locale with a fixed start time, so the files can be compared
// without masking. The decimal comma comes from the archive's settings and must appear in the same
// way under a locale that uses a point.
TEST(CLocaleSaves, TheTrendArchiveWritesTheSameRowsInEveryLocale)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QByteArray reference;
    for (const char* locale : kTestCLocales) {
        SCOPED_TRACE(locale);
        TCLocaleScope scope(locale);
        ASSERT_TRUE(CLocaleTaken(scope, locale));
        // Declared ahead of the archive so that questions asked while recording are collected;
        // their texts are printed when a step fails.
        TScriptedMessageService messages;
        TMessageServiceScope messageScope(messages);
        TArchiveSettings settings;
        TCSV_FileSettings* csv = settings.CSV_FileSettings();
        csv->SetDateFormat(QStringLiteral("yyyy.mm.dd"));
        csv->SetTimeFormat(QStringLiteral("hh:mm:ss"));
        // The item separator has to differ from the decimal comma, or 0,3000 would read as two
        // columns.
        csv->SetListItemSeparator(QLatin1Char(';'));
        csv->SetDecimalSeparator(QLatin1Char(','));
        settings.SetFileSaveMode(sfMode_CSV);
        // The series name here is the one given to PVSeriesName below; the two have to agree for
        // the value to be linked to its column.
        settings.AddMappingItem(QStringLiteral("PV"), QStringLiteral("PV"), true, QStringLiteral("Series_PV"))
            ->SetMeasureUnit(QStringLiteral("m"));
        TTrendSamples samples;
        samples.AddSeries();
        TTrendArchive archive(&settings, &samples);
        archive.PVSeriesName = QStringLiteral("Series_PV");
        // Answers the free-space question with a constant 2^30 bytes, so the result does not hang
        // on the disk of the machine running the test.
        archive.FreeSpaceSource = [](const QString&) { return qint64(1) << 30; };
        const QString path = dir.filePath(QString::fromLatin1(locale) + QStringLiteral("-trend.csv"));
        archive.SetAktFilePath(path);
        ASSERT_TRUE(archive.StartRecording()) << messages.AskedTexts().toStdString();
        const TDateTime t0 = EncodeDateTime(2026, 12, 16, 9, 26, 53);
        for (int i = 0; i < int(std::size(kAwkward)); ++i) {
            samples.MarkNewSample();
            // A TDateTime counts in days, so i / 86400.0 puts the rows one second apart: 9:26:53,
            // 9:26:54 and so on.
            samples.AddPoint(0, t0 + i / 86400.0, kAwkward[i]);
            ASSERT_TRUE(archive.AppendLastRecord(false)) << messages.AskedTexts().toStdString();
        }
        // Recording is ended before the file is read back for the comparison.
        archive.StopRecording();
        const QByteArray bytes = Bytes(path);
        if (reference.isEmpty()) {
            reference = bytes;
            // Equal files could still be equally wrong, so the first one is checked against known
            // text: 0.3 with four decimals and a comma, as the last item of its row.
            EXPECT_TRUE(bytes.contains(";0,3000\r\n")) << bytes.toStdString();
            EXPECT_TRUE(bytes.contains(";1234,5000\r\n")) << bytes.toStdString();
            EXPECT_TRUE(bytes.contains(";-7,7500\r\n")) << bytes.toStdString();
        }
        EXPECT_EQ(bytes.toStdString(), reference.toStdString());
    }
}

} // namespace

namespace {

// A reader of one file form in a fresh world: its result (above 0 when it took
// the file) and what it says of a refusal.
struct TGarbledCase {
    std::string name;
    QString fileName;
    // Takes the world as an argument, so each run can hand in a fresh one.
    std::function<int(TAwkwardWorld&, const QString&)> Load;
    // Asked after Load on the same world, since the reason is kept there. Left empty where the
    // test asks for no message.
    std::function<QString(TAwkwardWorld&, const QString& path)> Why; // what the user is shown
};

std::vector<TGarbledCase> GarbledCases()
{
    // One helper serves the three savers through their common TSaveAndLoader type. It is copied
    // into the stored functions, so they stay valid after this function returns.
    auto loaderWhy = [](TSaveAndLoader& s) { return s.LastLoadErrorDetail(); };
    std::vector<TGarbledCase> cases;
    for (const char* form : { "p.par", "p.xml", "p.csv", "p.txt" })
        cases.push_back({ form, QString::fromLatin1(form),
                          [](TAwkwardWorld& w, const QString& p) { return w.old.paramSaver.LoadFromFile(p); },
                          [loaderWhy](TAwkwardWorld& w, const QString&) { return loaderWhy(w.old.paramSaver); } });
    for (const char* form : { "t.lin", "t.xml", "t.csv" })
        cases.push_back({ form, QString::fromLatin1(form),
                          [](TAwkwardWorld& w, const QString& p) { return w.old.vmtSaver.LoadFromFile(p); },
                          [loaderWhy](TAwkwardWorld& w, const QString&) { return loaderWhy(w.old.vmtSaver); } });
    for (const char* form : { "t3.lin", "t3.xml", "t3.csv" })
        cases.push_back({ form, QString::fromLatin1(form),
                          [](TAwkwardWorld& w, const QString& p) { return w.saver3.LoadFromFile(p); },
                          [loaderWhy](TAwkwardWorld& w, const QString&) { return loaderWhy(w.saver3); } });
    // The flat list has no text to ask for, so its refusal is judged by the result alone.
    cases.push_back({ "flat list", QStringLiteral("list.xml"),
                      [](TAwkwardWorld& w, const QString& p) { return w.old.params.LoadFromFile(p); }, {} });
    // The plain form is listed, as the test looks for a value in the file's text and rewrites it
    // there.
    cases.push_back({ "echo-map file", QStringLiteral("e.dat"),
                      [](TAwkwardWorld& w, const QString& p) { return int(w.echo.LoadFromFile(p, false)); },
                      [](TAwkwardWorld& w, const QString& p) { return w.echo.LoadErrorText(p); } });
    cases.push_back({ "threshold settings file", QStringLiteral("s.ths"),
                      [](TAwkwardWorld& w, const QString& p) {
                          return int(w.echo.LoadOnlyThresholdDescriptorSettingsValuesFromFile(p, false));
                      },
                      [](TAwkwardWorld& w, const QString& p) {
                          // The message is put together from the path and the error text the
                          // holder kept from the failed load.
                          return ZorThresholdSettingsLoadFailedText(p, w.echo.ThresholdLoadErrorText());
                      } });
    return cases;
}

} // namespace

// What the locale-dependent formatter once wrote ("0,2-" for 0.3, "1,23,45" for
// 1234.5) is no number: a reader refuses the file and says where and why.
TEST(CLocaleSaves, ValuesGarbledByALocaleFormatterAreRefused)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    TAwkwardWorld world;
    // Maps a file name to its saver, so each garbled case first gets a good file from the saver
    // that normally writes it.
    std::map<QString, std::function<bool(const QString&)>> savers;
    for (const TLocaleCase& c : Cases(world))
        savers[c.fileName] = c.Save;
    // Finds 0.3 however long it was written and with either separator, as in 0.3, 0,3000 or
    // 0.300000012. The word boundary keeps it off the end of a longer number such as 100.3.
    static const QRegularExpression point3(QStringLiteral("\\b0([.,])3\\d*"));
    for (const TGarbledCase& c : GarbledCases()) {
        SCOPED_TRACE(c.name);
        const QString path = dir.filePath(c.fileName);
        ASSERT_TRUE(savers.at(c.fileName)(path));
        QString text = QString::fromUtf8(Bytes(path));
        const QRegularExpressionMatch m = point3.match(text);
        // A file without a 0.3 would pass on unchanged and prove nothing, so the match is
        // required.
        ASSERT_TRUE(m.hasMatch()) << text.toStdString();
        // The whole number is replaced, trailing digits included, and its own separator kept:
        // 0.300000 becomes 0.2- and 0,3 becomes 0,2-.
        text.replace(m.capturedStart(), m.capturedLength(), QStringLiteral("0") + m.captured(1) + QStringLiteral("2-"));
        {
            // The inner block closes the file at its end, so the text is on disk before the loader
            // opens it.
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(text.toUtf8());
        }
        TAwkwardWorld fresh(kOther);
        EXPECT_LE(c.Load(fresh, path), 0) << "a garbled value was taken";
        if (!c.Why)
            continue;
        // The message names the file, where the value stands and the value.
        const QString why = c.Why(fresh, path);
        // The reason must lead the user to the spot: it has to contain the file name and the
        // garbled value just as it stands in the file.
        EXPECT_TRUE(why.contains(c.fileName)) << why.toStdString();
        EXPECT_TRUE(why.contains(QStringLiteral("0") + m.captured(1) + QStringLiteral("2-"))) << why.toStdString();
    }
}
