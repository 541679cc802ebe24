// What users wait for around echo maps: saving and loading a full echo-map
// file (4 maps of 4096 samples) and rebuilding a threshold map.
#include "tables/EchoInfoStorageHolderComp.h"

#include <benchmark/benchmark.h>

namespace {

// Fills all four maps with 4096 samples each, so save and load handle the same content; the last
// sample (i = 4095) gets AD value 95, distance 51.1875 and amplitude -65.
void FillMaps(TEchoInfoStorageHolder& h)
{
    for (int m = 0; m < 4; ++m) {
        TEchoMapItems* map = h.EchoMapAt(m);
        map->BeginUpdate();
        for (int i = 0; i < 4096; ++i)
            map->AddNewItem(uint16_t(i % 4000), i * 0.0125, -80.0 + (i % 120));
        map->EndUpdate();
    }
}

void BM_EchoMapFileSave(benchmark::State& state)
{
    TEchoInfoStorageHolder h;
    FillMaps(h);
    // Filling stays outside the loop, so only the serialising is timed, once per value of the flag
    // given to SaveToBytes.
    for (auto _ : state)
        benchmark::DoNotOptimize(h.SaveToBytes(state.range(0) != 0));
}
BENCHMARK(BM_EchoMapFileSave)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_EchoMapFileLoad(benchmark::State& state)
{
    TEchoInfoStorageHolder h;
    FillMaps(h);
    const QByteArray bytes = h.SaveToBytes(state.range(0) != 0);
    // One target takes every load, so from the second pass on it already holds the maps of the
    // pass before.
    TEchoInfoStorageHolder target;
    for (auto _ : state)
        benchmark::DoNotOptimize(target.LoadFromBytes(bytes, true, false));
}
BENCHMARK(BM_EchoMapFileLoad)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_ThresholdMapBuild(benchmark::State& state)
{
    TThresholdCurveDescriptorSettings d;
    TThresholdMapItems map;
    for (auto _ : state) {
        map.BeginUpdate();
        // Empties the map inside the update bracket; without it each pass would start with the
        // items of the last.
        map.Clear();
        TTHSettingsType* user = d.UserSettingsSet();
        // Items tied to a main or mask setting go in first, then 4096 plain points.
        for (TThresholdSettings* s : { user->MainThresholdSettings(), user->MaskThresholdSettings() })
            for (int i = 0; i < s->ThresholdSettingsItems()->Count(); ++i)
                map.AddNewItem(0, i * 1.0, 100.0, s->ThresholdSettingsItems()->GetItem(i));
        for (int i = 0; i < 4096; ++i)
            map.AddNewItem(i * 0.0125, 50.0);
        map.EndUpdate();
        benchmark::DoNotOptimize(map.Count());
    }
}
BENCHMARK(BM_ThresholdMapBuild)->Unit(benchmark::kMillisecond);

} // namespace
