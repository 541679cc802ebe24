// A day of one-second samples in two series: what the user waits for after
// each polling pass (one sample in, chart redrawn) and per zoom or scroll step.
// Targets: append and replot under 5 ms; a zoom or scroll step under 16 ms.
#include "BenchSupport.h"
#include "windows/GenTrendWindow.h"
#include "windows/TrendArchive.h"
#include "windows/TColorTable.h"

#include <QApplication>
#include <benchmark/benchmark.h>
#include <qcustomplot.h>

#include <cmath>
#include <memory>

namespace {

struct WidgetApplication {
    WidgetApplication() { RequestWidgetApplication(); }
};
const WidgetApplication kApplication;

constexpr int kDaySamples = 86400;
constexpr double kSecond = 1.0 / 86400.0;

// The generic trend's two series (PV, current), or the P350 trend's five
// (with level, totaliser and echo amplitude on axes of their own).
class TBenchTrendWindow : public TGenTrendWindow {
public:
    explicit TBenchTrendWindow(int series)
        : TGenTrendWindow(nullptr, 1, 0)
        , FSeries(series)
    {
    }
    TDateTime Next = EncodeDateTime(2026, 1, 1);
    int Index = 0;

protected:
    void CreateExtraAxesAndSeries() override
    {
        if (FSeries < 5)
            return;
        const QString format = QStringLiteral("#.###");
        const int level = AddNewAxis(QStringLiteral("Level_Axis"), QStringLiteral("LEV"), true, 0, 0, 0.0001, true,
                                     TColors::clBlue, -55, false);
        const int tot = AddNewAxis(QStringLiteral("TOT_Axis"), QStringLiteral("TOT1"), true, 0, 0, 0.1, true,
                                   TColors::clBlue, -110, false);
        const int ampl = AddNewAxis(QStringLiteral("Ampl_Axis"), QStringLiteral("Echo-Amplitude"), true, 0, 0, 0.1,
                                    true, TColors::clBlue, -55, true);
        FExtra[0] = AddNewSeries(QStringLiteral("Series_Level"), QStringLiteral("LEV"), TColors::clBlue, 1, true, level, format);
        FExtra[1] = AddNewSeries(QStringLiteral("Series_TOT1"), QStringLiteral("TOT1"), TColors::clNavy, 1, true, tot, format);
        FExtra[2] = AddNewSeries(QStringLiteral("Series_Ampl"), QStringLiteral("Echo-Amplitude"), TColors::clBlack, 1,
                                 true, ampl, format);
    }
    void RefreshSeriesUnits() override {}
    bool AddNewMeasValues() override
    {
        const TDateTime t = SetLastUpdateTime(Next);
        Next += kSecond;
        ++Index;
        AddSeriesXY(0, {}, t, 5 + std::sin(Index / 600.0));
        AddSeriesXY(1, {}, t, 12 + 8 * std::sin(Index / 3600.0));
        if (FSeries >= 5) {
            AddSeriesXY(FExtra[0], {}, t, 3 + std::sin(Index / 900.0));
            AddSeriesXY(FExtra[1], {}, t, Index * 0.01);
            AddSeriesXY(FExtra[2], {}, t, 40 + 5 * std::sin(Index / 60.0));
        }
        return true;
    }

private:
    int FSeries;
    int FExtra[3] = { -1, -1, -1 };
};

std::unique_ptr<TBenchTrendWindow> DayTrend(int series = 2)
{
    auto window = std::make_unique<TBenchTrendWindow>(series);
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
    const auto window = DayTrend(int(state.range(0)));
    // What a day of samples and its window hold (first run in the process: a fair figure).
    state.counters["day_rss_mib"] = ProcStatusMiB("VmRSS") - rssBefore;
    for (auto _ : state) {
        window->UpdateMeasValues(12);
        window->TrendChart()->replot(QCustomPlot::rpImmediateRefresh);
    }
    state.counters["samples"] = window->Samples().SampleCount();
}
// 2: the generic trend's series; 5: the P350 trend's.
BENCHMARK(BM_TrendAppendSampleAndReplot)->Arg(2)->Arg(5)->Unit(benchmark::kMillisecond);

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

// The archive information's sizes ("File Size:", "Disk free:") as the panel shows them.
void BM_FormatByteSize(benchmark::State& state)
{
    qint64 size = 1536;
    for (auto _ : state) {
        benchmark::DoNotOptimize(TTrendArchive::FormatByteSize(size));
        size += 4099;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FormatByteSize);

} // namespace
