// Float texts are written for every numeric attribute of the echo-map and
// parameter files, so their cost scales with file size.
#include "core/TextFormat.h"

#include <benchmark/benchmark.h>
#include <cmath>
#include <vector>

namespace {

// The exponent cycles through -20 to 20 while the mantissa climbs from 1 to just under 2. Since 41
// is odd, the sign flips from one cycle to the next, so each exponent occurs with both signs: i =
// 0 gives 1E-20, i = 41 gives about -1.04E-20.
std::vector<double> SpreadOfValues()
{
    std::vector<double> values;
    for (int i = 0; i < 1024; ++i)
        values.push_back(std::pow(10.0, (i % 41) - 20) * (1.0 + i / 1024.0) * (i % 2 ? -1 : 1));
    return values;
}

void BM_FloatToStr(benchmark::State& state)
{
    const std::vector<double> values = SpreadOfValues();
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(FloatToStr(values[i++ % values.size()]));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FloatToStr);

void BM_FormatFloatPattern(benchmark::State& state)
{
    const std::vector<double> values = SpreadOfValues();
    const QString pattern = QStringLiteral("#,##0.000");
    size_t i = 0;
    for (auto _ : state) {
        // The factor moves the values to magnitudes from 1E-14 to about 2E26, so the three-decimal
        // pattern meets both numbers far below its last digit and numbers with many thousands
        // groups.
        benchmark::DoNotOptimize(FormatFloat(pattern, values[i++ % values.size()] * 1E6));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FormatFloatPattern);

void BM_FormatSpecifiers(benchmark::State& state)
{
    const QString fmt = QStringLiteral("Param %d: %0.8x = %0.3f %s");
    const QString unit = QStringLiteral("mm");
    int n = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(Format(fmt, {n, n * 7919, n * 0.125, unit}));
        ++n;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FormatSpecifiers);

void BM_TryTextToFloat(benchmark::State& state)
{
    const QString text = QStringLiteral("97,65625");
    double v = 0;
    for (auto _ : state) {
        // The decimal separator is passed explicitly because the text is written with a comma.
        benchmark::DoNotOptimize(TryTextToFloat(text, v, QLatin1Char(',')));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_TryTextToFloat);

} // namespace
