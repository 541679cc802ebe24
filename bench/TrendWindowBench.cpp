// A day of one-second samples in two series: what the user waits for after
// each polling pass (one sample in, chart redrawn) and per zoom or scroll step.
// Targets: append and replot under 5 ms; a zoom or scroll step under 16 ms.
#include "BenchSupport.h"
#include "windows/GenTrendWindow.h"

#include <QApplication>
#include <benchmark/benchmark.h>
#include <qcustomplot.h>

#include <cmath>
#include <memory>

namespace {

struct WidgetApplication {
    WidgetApplication() { EnsureWidgetApplication(); }
};
const WidgetApplication kApplication;

constexpr int kDaySamples = 86400;
constexpr double kSecond = 1.0 / 86400.0;

class TBenchTrendWindow : public TGenTrendWindow {
public:
    TBenchTrendWindow()
        : TGenTrendWindow(nullptr, 1, 0)
    {
    }
    TDateTime Next = EncodeDateTime(2026, 1, 1);
    int Index = 0;

protected:
    void CreateExtraAxesAndSeries() override {}
    void RefreshSeriesUnits() override {}
    bool AddNewMeasValues() override
    {
        const TDateTime t = SetLastUpdateTime(Next);
        Next += kSecond;
        ++Index;
        AddSeriesXY(0, {}, t, 5 + std::sin(Index / 600.0));
        AddSeriesXY(1, {}, t, 12 + 8 * std::sin(Index / 3600.0));
        return true;
    }
};

std::unique_ptr<TBenchTrendWindow> DayTrend()
{
    auto window = std::make_unique<TBenchTrendWindow>();
    window->resize(1200, 700);
    window->Show();
    window->BeginUpdate();
    for (int i = 0; i < kDaySamples; ++i)
        window->UpdateMeasValues(12);
    window->EndUpdate();
    window->TrendChart()->replot(QCustomPlot::rpImmediateRefresh);
    return window;
}

void BM_TrendAppendSampleAndReplot(benchmark::State& state)
{
    const double rssBefore = ProcStatusMiB("VmRSS");
    const auto window = DayTrend();
    // What a day of samples and its window hold (first run in the process: a fair figure).
    state.counters["day_rss_mib"] = ProcStatusMiB("VmRSS") - rssBefore;
    for (auto _ : state) {
        window->UpdateMeasValues(12);
        window->TrendChart()->replot(QCustomPlot::rpImmediateRefresh);
    }
    state.counters["samples"] = window->Samples().SampleCount();
}
BENCHMARK(BM_TrendAppendSampleAndReplot)->Unit(benchmark::kMillisecond);

void BM_TrendZoomStep(benchmark::State& state)
{
    const auto window = DayTrend();
    bool in = true;
    for (auto _ : state) {
        in ? window->ZoomIn() : window->ZoomOut();
        in = !in;
        window->TrendChart()->replot(QCustomPlot::rpImmediateRefresh);
    }
}
BENCHMARK(BM_TrendZoomStep)->Unit(benchmark::kMillisecond);

void BM_TrendScrollStep(benchmark::State& state)
{
    const auto window = DayTrend();
    for (int i = 0; i < 20; ++i)
        window->ZoomIn();
    int direction = -1;
    int steps = 0;
    for (auto _ : state) {
        window->ScrollByArrow(direction);
        if (++steps % 50 == 0)
            direction = -direction;
        window->TrendChart()->replot(QCustomPlot::rpImmediateRefresh);
    }
}
BENCHMARK(BM_TrendScrollStep)->Unit(benchmark::kMillisecond);

} // namespace
