// A parameter file from someone else may hold many items: loading must grow
// linearly with them (N = 10 000 and 40 000 should differ by about 4x).
#include "files/ParameterSaveAndLoader.h"

#include <benchmark/benchmark.h>

namespace {

QByteArray CsvWithItems(int n)
{
    QByteArray out = "Parameter Identification Number;Parameter Type;Parameter Value\r\n";
    for (int i = 0; i < n; ++i)
        out += "P" + QByteArray::number(i) + ";0;" + QByteArray::number(i % 100) + ",5\r\n";
    return out;
}

void BM_ParameterCsvLoad(benchmark::State& state)
{
    const QByteArray bytes = CsvWithItems(int(state.range(0)));
    for (auto _ : state) {
        TParameterSaveAndLoader loader; // no device table: every item is built and checked
        loader.SetReportOnParameterMatching(false);
        benchmark::DoNotOptimize(loader.LoadFromBytes(bytes, QStringLiteral("p.csv")));
        if (loader.LastErrorCodeATLoad() != 0)
            state.SkipWithError("the file did not load");
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * state.range(0));
}
BENCHMARK(BM_ParameterCsvLoad)->Arg(10000)->Arg(40000)->Unit(benchmark::kMillisecond);

} // namespace
