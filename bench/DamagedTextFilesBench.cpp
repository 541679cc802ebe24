// Damaged text files a user may pick by mistake: how long each reader takes
// to refuse them and how much memory it takes beside the file's own size.
// Every reader must stay linear in time and within a small multiple of the
// file's size; a line longer than any the form holds is refused at once.
//   - a parameter CSV whose second line is "P01;0;" and then ';' to the end;
//   - a KR610 echo CSV of a header and one line of ';';
//   - a KR610 echo CSV of a header and one long line that starts with a sample;
//   - a table CSV of a header and one long line;
//   - a settings (INI) file of one long line;
//   - a settings file of many empty sections, read, looked up and saved again.
// The size in MiB is the argument (the number of sections for the last).
// Each case's peak memory is taken in a process of its own (MeasureLoad).
#include "BenchSupport.h"

#include "core/IniFile.h"
#include "devices/HARTZorKR610.h"
#include "files/ParameterSaveAndLoader.h"
#include "files/VMTSaveAndLoader.h"
#include "tables/EchoInfoStorageHolderComp.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <chrono>

#include <benchmark/benchmark.h>

namespace {

constexpr qint64 kMiB = 1024 * 1024;

// head, then fill repeated up to sizeMiB in all.
QString WriteDamagedFile(const QTemporaryDir& dir, const QString& name, const QByteArray& head, char fill,
                         int64_t sizeMiB)
{
    const QString path = dir.filePath(name);
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return {};
    f.write(head);
    const QByteArray chunk(kMiB, fill);
    qint64 left = sizeMiB * kMiB - head.size();
    while (left > 0) {
        const qint64 n = std::min<qint64>(left, chunk.size());
        f.write(chunk.constData(), n);
        left -= n;
    }
    return path;
}

// Each case runs in a process of its own: memory that an earlier case freed
// stays with the process (the allocator keeps it for later), so a later case
// in the same process would find it counted in its "before" and show no
// extra memory at all. The benchmark program runs itself for the one case,
// with this variable naming the file the child writes its readings to.
constexpr char kChildReadingsEnv[] = "TARVO_BENCH_LOAD_READINGS";

struct TLoadReadings {
    double Ms = 0;
    double FileMiB = 0;
    double ExtraMiB = 0;
    bool Refused = false;

    QByteArray Text() const
    {
        return QByteArray::number(Ms, 'g', 17) + ' ' + QByteArray::number(FileMiB, 'g', 17) + ' '
            + QByteArray::number(ExtraMiB, 'g', 17) + ' ' + QByteArray(Refused ? "1" : "0");
    }
    static bool FromText(const QByteArray& text, TLoadReadings& r)
    {
        const QList<QByteArray> f = text.trimmed().split(' ');
        bool ok[3] = {};
        if (f.size() != 4)
            return false;
        r.Ms = f[0].toDouble(&ok[0]);
        r.FileMiB = f[1].toDouble(&ok[1]);
        r.ExtraMiB = f[2].toDouble(&ok[2]);
        r.Refused = f[3] == "1";
        return ok[0] && ok[1] && ok[2];
    }
};

// In the child: makes the file, then runs load(file) once and notes its time
// and the peak memory it added.
template <class Make, class Load>
bool LoadOnce(Make makeFile, Load load, TLoadReadings& r)
{
    QTemporaryDir dir;
    const QString file = makeFile(dir);
    if (file.isEmpty())
        return false;
    r.FileMiB = double(QFileInfo(file).size()) / kMiB;
    const double before = ProcStatusMiB("VmRSS");
    ResetPeakMemory();
    const auto from = std::chrono::steady_clock::now();
    r.Refused = load(file);
    r.Ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - from).count();
    r.ExtraMiB = ProcStatusMiB("VmHWM") - before;
    return true;
}

// Runs the case `name/<range(0)>` in a child process per iteration and
// reports its load time (manual time) and the peak memory the load added,
// in MiB and per MiB of the file; refused says whether load refused the file.
template <class Make, class Load>
void MeasureLoad(benchmark::State& state, const char* name, Make makeFile, Load load)
{
    TLoadReadings r;
    if (const QByteArray readings = qgetenv(kChildReadingsEnv); !readings.isEmpty()) {
        for (auto _ : state) {
            if (!LoadOnce(makeFile, load, r)) {
                state.SkipWithError("the file could not be written");
                return;
            }
            state.SetIterationTime(r.Ms / 1000);
        }
        QFile out(QFile::decodeName(readings));
        if (out.open(QIODevice::WriteOnly))
            out.write(r.Text());
        return;
    }
    for (auto _ : state) {
        QTemporaryDir dir;
        const QString readings = dir.filePath(QStringLiteral("readings"));
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QLatin1String(kChildReadingsEnv), readings);
        child.setProcessEnvironment(env);
        child.setStandardOutputFile(QProcess::nullDevice());
        child.start(QStringLiteral("/proc/self/exe"),
                    { QStringLiteral("--benchmark_filter=^%1/%2/").arg(QLatin1String(name)).arg(state.range(0)) });
        QFile in(readings);
        if (!child.waitForFinished(30 * 60 * 1000) || child.exitCode() != 0 || !in.open(QIODevice::ReadOnly)
            || !TLoadReadings::FromText(in.readAll(), r)) {
            state.SkipWithError("the case's own process gave no readings");
            return;
        }
        state.SetIterationTime(r.Ms / 1000);
    }
    state.counters["file_MiB"] = r.FileMiB;
    state.counters["peak_extra_MiB"] = r.ExtraMiB;
    state.counters["peak_per_file_size"] = r.FileMiB > 0 ? r.ExtraMiB / r.FileMiB : 0;
    state.counters["refused"] = r.Refused ? 1 : 0;
}

void BM_DamagedParameterCsv(benchmark::State& state)
{
    TParameterHolder device;
    TParameterItem* it = device.Parameters()->AddUsed();
    it->SetParameterNumberID(1);
    it->SetValueType(t_pvalue_single);
    MeasureLoad(
        state, "BM_DamagedParameterCsv",
        [&](const QTemporaryDir& dir) {
            return WriteDamagedFile(dir, QStringLiteral("damaged.csv"),
                                    "Parameter Identification Number;Parameter Type;Parameter Value\r\nP01;0;", ';',
                                    state.range(0));
        },
        [&](const QString& file) {
            TParameterSaveAndLoader loader;
            loader.SetSaveLoadParameterHolder(&device);
            loader.SetReportOnParameterMatching(false);
            return loader.LoadFromFile(file) == 0 && loader.LastErrorCodeATLoad() != 0;
        });
}
BENCHMARK(BM_DamagedParameterCsv)->Arg(16)->Arg(60)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();

template <class Make>
void MeasureEchoCsvLoad(benchmark::State& state, const char* name, Make makeFile)
{
    MeasureLoad(state, name, makeFile, [&](const QString& file) {
        auto engine = std::make_unique<THART_ZorKR610>();
        engine->EchoInfoStorageHolder()->LFEchoMap()->SetOneSampleDistanceValue(0.01);
        const QDir dir = QFileInfo(file).dir();
        for (const QString& old : dir.entryList({ QStringLiteral("new_*") }))
            QFile::remove(dir.filePath(old));
        const TEchoCsvLoadReport r = engine->LoadEchoFromCsvFile(file, 20, 0.01, 0.5);
        return !r.MapLoaded();
    });
}

void BM_DamagedEchoCsvOneSeparatorLine(benchmark::State& state)
{
    MeasureEchoCsvLoad(state, "BM_DamagedEchoCsvOneSeparatorLine", [&](const QTemporaryDir& dir) {
        return WriteDamagedFile(dir, QStringLiteral("echo.csv"), "Index;AD\r\n", ';', state.range(0));
    });
}
BENCHMARK(BM_DamagedEchoCsvOneSeparatorLine)->Arg(8)->Arg(64)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();

void BM_DamagedEchoCsvHeaderAndOneLine(benchmark::State& state)
{
    MeasureEchoCsvLoad(state, "BM_DamagedEchoCsvHeaderAndOneLine", [&](const QTemporaryDir& dir) {
        return WriteDamagedFile(dir, QStringLiteral("echo.csv"), "Index;AD\r\n1;100;", 'x', state.range(0));
    });
}
BENCHMARK(BM_DamagedEchoCsvHeaderAndOneLine)->Arg(8)->Arg(60)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();

void BM_DamagedTableCsvHeaderAndOneLine(benchmark::State& state)
{
    TVMTHolder table;
    table.AddNewItem(1.f, 2.f, QString());
    MeasureLoad(
        state, "BM_DamagedTableCsvHeaderAndOneLine",
        [&](const QTemporaryDir& dir) {
            return WriteDamagedFile(dir, QStringLiteral("table.csv"), "Source [m];Output [l]\r\n1,00;10,00;", ';',
                                    state.range(0));
        },
        [&](const QString& file) {
            TVMTSaveAndLoader loader;
            loader.SetSavingVMTHolder(&table);
            return loader.LoadFromFile(file) == 0 && loader.LastErrorCodeATLoad() != 0;
        });
}
BENCHMARK(BM_DamagedTableCsvHeaderAndOneLine)->Arg(8)->Arg(60)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();

// A settings file of a section and then one line of '=': the largest the
// program reads.
void BM_DamagedSettingsFile(benchmark::State& state)
{
    MeasureLoad(
        state, "BM_DamagedSettingsFile",
        [&](const QTemporaryDir& dir) {
            return WriteDamagedFile(dir, QStringLiteral("settings.ini"), "[Main]\nkey", '=', state.range(0));
        },
        [](const QString& file) {
            TIniFile ini(file);
            return !ini.LoadOk();
        });
}
BENCHMARK(BM_DamagedSettingsFile)->Arg(4)->Arg(15)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();

// A settings file of many empty sections, each named once, with CR LF line
// ends (1 790 000 of them come just under the read limit), taken through what
// a start and an exit do with it: read, look up the program's own sections
// (missing from it) many times, write a few keys and save it. Time and memory
// must stay linear in the number of sections.
void BM_SettingsFileOfManySections(benchmark::State& state)
{
    MeasureLoad(
        state, "BM_SettingsFileOfManySections",
        [&](const QTemporaryDir& dir) {
            const QString file = dir.filePath(QStringLiteral("settings.ini"));
            QFile f(file);
            if (!f.open(QIODevice::WriteOnly))
                return QString();
            // Written in pieces: a text of the whole file would stay with this process.
            QByteArray piece;
            for (int64_t i = 0; i < state.range(0); ++i) {
                piece += "[S" + QByteArray::number(qint64(i), 36) + "]\r\n";
                if (piece.size() >= 65536 || i + 1 == state.range(0)) {
                    if (f.write(piece) != piece.size())
                        return QString();
                    piece.clear();
                }
            }
            return file;
        },
        [](const QString& file) {
            TIniFile ini(file);
            for (int i = 0; i < 200; ++i)
                ini.ReadString(QStringLiteral("MainForm%1").arg(i % 20), QStringLiteral("Key%1").arg(i), QString());
            for (int i = 0; i < 20; ++i)
                ini.WriteInteger(QStringLiteral("MainForm"), QStringLiteral("Key%1").arg(i), i);
            return !ini.LoadOk() || !ini.UpdateFile();
        });
    state.SetItemsProcessed(int64_t(state.iterations()) * state.range(0));
}
BENCHMARK(BM_SettingsFileOfManySections)
    ->Arg(20000)
    ->Arg(80000)
    ->Arg(1790000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->UseManualTime();

} // namespace
