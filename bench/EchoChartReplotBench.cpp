// What the user waits for when an echo read ends, the echo storage holding
// four full echo maps (4 x 4096 samples), the threshold map and the echo list.
// BM_P350EchoWindowReadEnd: the P350 echo window as the user has it (it draws
// the first map, the threshold line and the echo list) hears that the read
// ended, redraws and paints. BM_EchoChartFullReplot: the chart base drawing
// all four maps, the heaviest redraw a window of ours could ask for.
// Target: under 16 ms.
// BM_P350EchoWindowReadEndWithoutMarkLayout: the P350 read end with the point
// labels left where they were drawn; the labels' layout should add no more
// than a tenth to BM_P350EchoWindowReadEnd.
#if __has_include(<QWidget>)
#include "BenchSupport.h"
#include "echomap/BaseListMapWForm.h"
#include "echomap/P350EchoListMapWForm.h"
#include "tables/ThresholdCurveDescriptorSettings.h"

#include <QApplication>
#include <benchmark/benchmark.h>
#include <qcustomplot.h>

#include <cmath>

namespace {


// Draws every map of the holder, as the echo windows do.
class TAllMapsChart : public TBaseListMapWForm {
public:
    TAllMapsChart()
        : TBaseListMapWForm(nullptr, QString(), TDeferCreation {})
    {
        const Qt::GlobalColor colors[] = { Qt::darkGreen, Qt::magenta, Qt::darkYellow };
        for (int m = 0; m < 3; ++m) {
            QCPGraph* g = EchoListMapChart->addGraph();
            g->setPen(QPen(colors[m], 1));
            FMapSeries[m] = AddFormSeries(g, QStringLiteral("Echo map %1").arg(m + 2), dsk_Line);
        }
        CompleteCreation();
        SetSeriesActive(esi_Threshold, true);
    }
    void Draw() { DrawDiagramSeries(); }

protected:
    void DrawDiagramSeries() override
    {
        TEchoInfoStorageHolder* h = EchoInfoStorageHolder();
        if (!h)
            return;
        for (int m = 0; m < 4; ++m)
            DrawMap(*h->EchoMapAt(m), m == 0 ? int(esi_EchoMap) : FMapSeries[m - 1]);
        QVector<double> x, y;
        for (int i = 0; i < h->ThresholdMap()->Count(); ++i) {
            x << h->ThresholdMap()->GetItem(i)->DistValue();
            y << h->ThresholdMap()->GetItem(i)->AmplValue();
        }
        SetSeriesData(esi_Threshold, x, y);
        ClearSeries(esi_EchoListBar);
        for (int i = 0; i < h->EchoList()->Count(); ++i)
            AddXYToSeries(esi_EchoListBar, h->EchoList()->GetItem(i)->DistValue(),
                          h->EchoList()->GetItem(i)->AmplValue());
    }

private:
    void DrawMap(const TEchoMapItems& map, int series)
    {
        QVector<double> x(map.Count()), y(map.Count());
        for (int i = 0; i < map.Count(); ++i) {
            x[i] = map.GetItem(i)->DistValue();
            y[i] = map.GetItem(i)->AmplValue();
        }
        SetSeriesData(series, x, y);
    }
    int FMapSeries[3] = {};
};

void FillHolder(TEchoInfoStorageHolder& h)
{
    for (int m = 0; m < 4; ++m) {
        TEchoMapItems* map = h.EchoMapAt(m);
        map->BeginUpdate();
        for (int i = 0; i < 4096; ++i)
            map->AddNewItem(uint16_t(i % 4000), i * 0.0125, -80.0 + 40 * std::sin(i * 0.01 + m) + (i % 7));
        map->EndUpdate();
    }
    for (int i = 0; i < 4096; i += 16)
        h.ThresholdMap()->AddNewItem(i * 0.0125, -50.0 + (i % 64) * 0.1);
    for (int i = 0; i < 20; ++i)
        h.EchoList()->AddNewItem(1.0 + i * 2.4, -20.0 - i, QString());
}

// A window of a usual size on the holder, shown and painted once.
void ShowOn(TBaseListMapWForm& window, TEchoInfoStorageHolder& holder)
{
    window.resize(1000, 700);
    window.show();
    window.SetEchoInfoStorageHolder(&holder);
    QCoreApplication::processEvents();
}

void BM_EchoChartFullReplot(benchmark::State& state)
{
    EnsureWidgetApplication();
    TEchoInfoStorageHolder holder;
    FillHolder(holder);
    TAllMapsChart chart;
    ShowOn(chart, holder);
    for (auto _ : state) {
        chart.Draw();
        chart.ReplotChart();
    }
}
BENCHMARK(BM_EchoChartFullReplot)->Unit(benchmark::kMillisecond);

// The P350 window without the layout of its point labels.
class TP350WindowWithoutMarkLayout : public TP350EchoListMapWForm {
protected:
    void KeepMarksInside() override {}
};

template <class TWindow>
void P350ReadEnd(benchmark::State& state)
{
    EnsureWidgetApplication();
    TThresholdCurveDescriptorSettings descriptor; // as the model engine gives its holder: the window draws the threshold line
    TEchoInfoStorageHolder holder;
    holder.SetThresholdCurveDescriptorSettings(&descriptor);
    FillHolder(holder);
    TWindow window;
    ShowOn(window, holder);
    int points = 0;
    uint16_t level = 0;
    for (auto _ : state) {
        holder.SetRefreshFlag();
        // Each read brings its own peaks: the labels are laid out anew.
        holder.EchoList()->GetItem(0)->SetAmplADValue(uint16_t(1000 + (level++ % 2)));
        holder.ClearRefreshFlag(); // the read ended: redraw and replot
        QCoreApplication::processEvents(); // and the paint
        points = window.SeriesPointCount(esi_EchoMap);
    }
    // The window drew the whole first map and the threshold line, not empty series.
    if (points != holder.EchoMap()->Count() || window.ThresholdLinePointCount() != holder.ThresholdMap()->Count())
        state.SkipWithError("the echo window did not draw the echo map and the threshold line");
    state.counters["map_points"] = points;
    state.counters["threshold_points"] = window.ThresholdLinePointCount();
}
void BM_P350EchoWindowReadEnd(benchmark::State& state) { P350ReadEnd<TP350EchoListMapWForm>(state); }
BENCHMARK(BM_P350EchoWindowReadEnd)->Unit(benchmark::kMillisecond);

void BM_P350EchoWindowReadEndWithoutMarkLayout(benchmark::State& state)
{
    P350ReadEnd<TP350WindowWithoutMarkLayout>(state);
}
BENCHMARK(BM_P350EchoWindowReadEndWithoutMarkLayout)->Unit(benchmark::kMillisecond);

} // namespace
#endif
