// Each device node loads its model's flat parameter list (":/parameters/")
// when it is set up, so detection pays this once per device found.
#include "core/parametercontener.h"

#include <QDir>
#include <QFile>
#include <benchmark/benchmark.h>

namespace {

void BM_LoadBuiltInParameterList(benchmark::State& state)
{
    const QStringList names = QDir(QStringLiteral(":/parameters")).entryList({ QStringLiteral("*.xml") }, QDir::Files, QDir::Name);
    if (state.range(0) >= names.size()) {
        state.SkipWithError("no such built-in parameter list");
        return;
    }
    QFile file(QStringLiteral(":/parameters/") + names.at(int(state.range(0))));
    if (!file.open(QIODevice::ReadOnly)) {
        state.SkipWithError("built-in parameter list missing");
        return;
    }
    const QByteArray bytes = file.readAll();
    state.SetLabel(names.at(int(state.range(0))).toStdString());
    for (auto _ : state) {
        TParameterHolder holder;
        const int read = holder.LoadFromData(bytes);
        if (read <= 0)
            state.SkipWithError("parameter list did not load");
        benchmark::DoNotOptimize(read);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * bytes.size());
}
BENCHMARK(BM_LoadBuiltInParameterList)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

} // namespace
