// Damaged text files a user may pick by mistake: how long each reader takes
// to refuse them and how much memory it takes beside the file's own size.
// Every reader must stay linear in time and within a small multiple of the
// file's size; a line longer than any the form holds is refused at once.
//   - a parameter CSV whose second line is "P01;0;" and then ';' to the end;
//   - a KR610 echo CSV of a header and one line of ';';
//   - a KR610 echo CSV of a header and one long line that starts with a sample;
//   - a table CSV of a header and one long line;
//   - a settings (INI) file of one long line.
// The size in MiB is the argument.
#include "BenchSupport.h"

#include "core/IniFile.h"
#include "devices/HARTZorKR610.h"
#include "files/ParameterSaveAndLoader.h"
#include "files/VMTSaveAndLoader.h"
#include "tables/EchoInfoStorageHolderComp.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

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

// Runs load() once per iteration and reports the peak memory it added, in
// MiB and per MiB of the file; refused says whether load() refused the file.
template <class Load>
void MeasureLoad(benchmark::State& state, const QString& file, Load load)
{
    if (file.isEmpty()) {
        state.SkipWithError("the file could not be written");
        return;
    }
    const double fileMiB = double(QFileInfo(file).size()) / kMiB;
    double extraMiB = 0;
    bool refused = false;
    for (auto _ : state) {
        state.PauseTiming();
        const double before = ProcStatusMiB("VmRSS");
        ResetPeakMemory();
        state.ResumeTiming();
        refused = load();
        state.PauseTiming();
        extraMiB = ProcStatusMiB("VmHWM") - before;
        state.ResumeTiming();
    }
    state.counters["file_MiB"] = fileMiB;
    state.counters["peak_extra_MiB"] = extraMiB;
    state.counters["peak_per_file_size"] = fileMiB > 0 ? extraMiB / fileMiB : 0;
    state.counters["refused"] = refused ? 1 : 0;
}

void BM_DamagedParameterCsv(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString file = WriteDamagedFile(
        dir, QStringLiteral("damaged.csv"),
        "Parameter Identification Number;Parameter Type;Parameter Value\r\nP01;0;", ';', state.range(0));
    TParameterHolder device;
    TParameterItem* it = device.Parameters()->AddUsed();
    it->SetParameterNumberID(1);
    it->SetValueType(t_pvalue_single);
    MeasureLoad(state, file, [&] {
        TParameterSaveAndLoader loader;
        loader.SetSaveLoadParameterHolder(&device);
        loader.SetReportOnParameterMatching(false);
        return loader.LoadFromFile(file) == 0 && loader.LastErrorCodeATLoad() != 0;
    });
}
BENCHMARK(BM_DamagedParameterCsv)->Arg(16)->Arg(60)->Unit(benchmark::kMillisecond)->Iterations(1);

template <class Make>
void MeasureEchoCsvLoad(benchmark::State& state, Make makeFile)
{
    QTemporaryDir dir;
    const QString file = makeFile(dir);
    MeasureLoad(state, file, [&] {
        auto engine = std::make_unique<THART_ZorKR610>();
        engine->EchoInfoStorageHolder()->LFEchoMap()->SetOneSampleDistanceValue(0.01);
        for (const QString& old : QDir(dir.path()).entryList({ QStringLiteral("new_*") }))
            QFile::remove(dir.filePath(old));
        const TEchoCsvLoadReport r = engine->LoadEchoFromCsvFile(file, 20, 0.01, 0.5);
        return !r.MapLoaded();
    });
}

void BM_DamagedEchoCsvOneSeparatorLine(benchmark::State& state)
{
    MeasureEchoCsvLoad(state, [&](const QTemporaryDir& dir) {
        return WriteDamagedFile(dir, QStringLiteral("echo.csv"), "Index;AD\r\n", ';', state.range(0));
    });
}
BENCHMARK(BM_DamagedEchoCsvOneSeparatorLine)->Arg(8)->Arg(64)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_DamagedEchoCsvHeaderAndOneLine(benchmark::State& state)
{
    MeasureEchoCsvLoad(state, [&](const QTemporaryDir& dir) {
        return WriteDamagedFile(dir, QStringLiteral("echo.csv"), "Index;AD\r\n1;100;", 'x', state.range(0));
    });
}
BENCHMARK(BM_DamagedEchoCsvHeaderAndOneLine)->Arg(8)->Arg(60)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_DamagedTableCsvHeaderAndOneLine(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString file = WriteDamagedFile(dir, QStringLiteral("table.csv"), "Source [m];Output [l]\r\n1,00;10,00;",
                                          ';', state.range(0));
    TVMTHolder table;
    table.AddNewItem(1.f, 2.f, QString());
    MeasureLoad(state, file, [&] {
        TVMTSaveAndLoader loader;
        loader.SetSavingVMTHolder(&table);
        return loader.LoadFromFile(file) == 0 && loader.LastErrorCodeATLoad() != 0;
    });
}
BENCHMARK(BM_DamagedTableCsvHeaderAndOneLine)->Arg(8)->Arg(60)->Unit(benchmark::kMillisecond)->Iterations(1);

// A settings file of a section and then one line of '=': the largest the
// program reads.
void BM_DamagedSettingsFile(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString file = WriteDamagedFile(dir, QStringLiteral("settings.ini"), "[Main]\nkey", '=', state.range(0));
    MeasureLoad(state, file, [&] {
        TIniFile ini(file);
        return !ini.LoadOk();
    });
}
BENCHMARK(BM_DamagedSettingsFile)->Arg(4)->Arg(15)->Unit(benchmark::kMillisecond)->Iterations(1);

// A settings file of many short sections, each named once: reading must stay
// linear in their number.
void BM_SettingsFileOfManySections(benchmark::State& state)
{
    QTemporaryDir dir;
    QString file = dir.filePath(QStringLiteral("settings.ini"));
    {
        QFile f(file);
        QByteArray text;
        for (int64_t i = 0; i < state.range(0); ++i)
            text += "[S" + QByteArray::number(i) + "]\nk=" + QByteArray::number(i) + "\n";
        if (!f.open(QIODevice::WriteOnly) || f.write(text) != text.size())
            file.clear(); // MeasureLoad says so
    }
    MeasureLoad(state, file, [&] {
        TIniFile ini(file);
        return !ini.LoadOk();
    });
    state.SetItemsProcessed(int64_t(state.iterations()) * state.range(0));
}
BENCHMARK(BM_SettingsFileOfManySections)->Arg(20000)->Arg(80000)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
