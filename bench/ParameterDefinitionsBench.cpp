// Opening a programming window loads its V3 parameter model: the load of each
// built-in definitions document, with the dependences tied together.
#include "core/ParameterHolderV3.h"
#include "devices/DeviceModels.h"

#include <QFile>
#include <benchmark/benchmark.h>

namespace {

// The benchmark argument is a row index into the device model table, so each built-in model gets
// its own result, labelled with the model's name.
void BM_LoadBuiltInModel(benchmark::State& state)
{
    const TZorDeviceModel& row = ZorDeviceModels()[size_t(state.range(0))];
    const QString name = QString::fromLatin1(row.Name);
    QFile file(TParameterHolderV3::BuiltInModelPath(QString::fromLatin1(row.DefinitionsFile)));
    if (!file.open(QIODevice::ReadOnly)) {
        state.SkipWithError("built-in model missing");
        return;
    }
    // Read once, ahead of the timed loop, so the iterations measure parsing from memory and not
    // file access.
    const QByteArray bytes = file.readAll();
    state.SetLabel(name.toStdString());
    for (auto _ : state) {
        // A new holder each pass keeps one load from building on the last; its construction and
        // destruction count in the time.
        TParameterHolderV3 holder;
        const int read = holder.LoadFromStream(&bytes);
        holder.Loaded();
        if (read <= 0)
            state.SkipWithError("model did not load");
        benchmark::DoNotOptimize(read);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * bytes.size());
}
// DenseRange includes both ends, hence the minus one: five rows would give 0 to 4.
BENCHMARK(BM_LoadBuiltInModel)->DenseRange(0, int(ZorDeviceModels().size()) - 1)->Unit(benchmark::kMillisecond);

void BM_SaveModel(benchmark::State& state)
{
    TParameterHolderV3 holder;
    holder.LoadBuiltInModel(QStringLiteral("P350"));
    for (auto _ : state) {
        // A fresh array each pass, so every save starts from an empty buffer.
        QByteArray bytes;
        benchmark::DoNotOptimize(holder.SaveToStream(&bytes));
    }
}
BENCHMARK(BM_SaveModel)->Unit(benchmark::kMillisecond);

} // namespace
