// What the user waits for after every echo read and every threshold edit:
// the threshold map rebuilt over a full echo map 0 (4096 samples), with the
// main line, inhibit points and four mask windows, two of them crossing.
#include "devices/HARTZorP350.h"
#include "tables/EchoInfoStorageHolderComp.h"

#include <benchmark/benchmark.h>

namespace {

constexpr uint8_t kMetre = 45;

void Calibrate(THART_ZorP350& e, int samples)
{
    TEchoInfoStorageHolder* s = e.EchoInfoStorageHolder();
    TEchoMapInfoParamItems* items = s->EchoInfoParameters();
    for (const auto& [number, value] : { std::pair { 2026, 20.0 }, { 2027, 0.0125 }, { 2028, 0.0 }, { 2029, 0.0 } }) {
        items->FindItemByParamNumberID(number)->SetValue(value);
        items->FindItemByParamNumberID(number)->SetValueValid(true);
    }
    const TZorEchoPages pages = e.EchoPages();
    pages.RecalcOneSampleDistance();
    s->EchoList()->SetDistValueUnit(QStringLiteral("m"), kMetre);
    TEchoMapItems* map = s->LFEchoMap();
    map->BeginUpdate();
    map->SetDistValueUnit(QStringLiteral("m"), kMetre);
    for (int n = 0; n < samples; ++n)
        map->AddNewItem(uint16_t((n * 37) % 4000), pages.SampleIndexToDistance(n, kMetre), 0.0)->SetDistValueValid(true);
    map->EndUpdate();
}

void SetThreshold(THART_ZorP350& e)
{
    e.ThresholdCurveDescriptorSettings()->SetValid(true); // as after a read from the device
    TTHSettingsType* user = e.ThresholdCurveDescriptorSettings()->UserSettingsSet();
    const TZorEchoPages pages = e.EchoPages();
    const auto put = [&](TThresholdSettingsItems* list, int id, double dist, double width, uint16_t level) {
        list->SetTHItemValuesTo(id, level, level, uint16_t(pages.DistanceToSampleIndex(kMetre, dist)),
                                uint16_t(pages.DistanceWidthToSampleCount(kMetre, width)), dist, kMetre,
                                QStringLiteral("m"), width, true, true, 0);
    };
    TThresholdSettingsItems* main = user->MainThresholdSettings()->ThresholdSettingsItems();
    put(main, 1, 1.0, 0, 3000);
    put(main, 2, 20.0, 0, 1200);
    put(main, 3, 48.0, 0, 600);
    TThresholdSettingsItems* masks = user->MaskThresholdSettings()->ThresholdSettingsItems();
    put(masks, 4, 10.0, 1.0, 2500);
    put(masks, 5, 10.6, 1.0, 3200);
    put(masks, 6, 30.0, 2.0, 900);
    put(masks, 7, 45.0, 1.5, 2000);
}

void BM_BuildThresholdMap(benchmark::State& state)
{
    THART_ZorP350 e;
    Calibrate(e, 4096);
    SetThreshold(e);
    const TThresholdMapItems* map = e.EchoInfoStorageHolder()->ThresholdMap();
    for (auto _ : state) {
        e.BuildThresholdMap();
        benchmark::DoNotOptimize(map->Count());
    }
    state.counters["points"] = map->Count();
}
BENCHMARK(BM_BuildThresholdMap)->Unit(benchmark::kMicrosecond);

// The closing step of an echo read: highest sample, then the map.
void BM_EndOfEchoReadWithThresholdMap(benchmark::State& state)
{
    THART_ZorP350 e;
    Calibrate(e, 4096);
    SetThreshold(e);
    for (auto _ : state)
        benchmark::DoNotOptimize(e.EndEchoListAndMapsReadForBatch());
}
BENCHMARK(BM_EndOfEchoReadWithThresholdMap)->Unit(benchmark::kMicrosecond);

} // namespace
