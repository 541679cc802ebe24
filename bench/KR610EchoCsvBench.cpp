// Loading the KR610's echo CSV file: time and the memory it takes beside the
// file's own size, for a full device echo (65535 samples) and for a file of a
// million sample lines, which is refused once its 65536th line is read.
#include "BenchSupport.h"

#include "devices/HARTZorKR610.h"
#include "tables/EchoInfoStorageHolderComp.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

void BM_KR610EchoCsvLoad(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("echo.csv"));
    {
        QFile f(file);
        f.open(QIODevice::WriteOnly);
        QByteArray chunk = "Index;AD\r\n";
        for (int64_t i = 0; i < state.range(0); ++i) {
            chunk += QByteArray::number(i) + ';' + QByteArray::number(i % 4000) + "\r\n";
            if (chunk.size() > (1 << 20)) {
                f.write(chunk);
                chunk.clear();
            }
        }
        f.write(chunk);
    }
    const double fileMiB = double(QFileInfo(file).size()) / (1024 * 1024);
    double extraMiB = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto engine = std::make_unique<THART_ZorKR610>();
        engine->EchoInfoStorageHolder()->LFEchoMap()->SetOneSampleDistanceValue(0.01);
        for (const QString& old : QDir(dir.path()).entryList({ QStringLiteral("new_*") }))
            QFile::remove(dir.filePath(old));
        const double before = ProcStatusMiB("VmRSS");
        ResetPeakMemory();
        state.ResumeTiming();
        const TEchoCsvLoadReport r = engine->LoadEchoFromCsvFile(file, 20, 0.01, 0.5);
        benchmark::DoNotOptimize(r.SampleCount);
        extraMiB = ProcStatusMiB("VmHWM") - before;
        state.PauseTiming();
        engine.reset();
        state.ResumeTiming();
    }
    state.counters["file_MiB"] = fileMiB;
    state.counters["peak_extra_MiB"] = extraMiB;
    state.counters["peak_per_file_size"] = fileMiB > 0 ? extraMiB / fileMiB : 0;
}
BENCHMARK(BM_KR610EchoCsvLoad)->Arg(65535)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
