// One request/answer exchange through the transport and the simulated line,
// without pacing: what the transport itself costs per exchange. The answer's
// end is found by silence, so real time includes the gap; CPU time is the
// transport's (and the event loop's) work on the main thread.
#include "comm/ComEngine.h"
#include "sim/HartMultidrop.h"
#include "sim/SimLine.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

void EnsureApplication()
{
    if (QCoreApplication::instance())
        return;
    static int argc = 1;
    static char name[] = "tarvo_bench";
    static char* argv[] = { name, nullptr };
    static QCoreApplication app(argc, argv);
}

void BM_TransportExchange(benchmark::State& state)
{
    EnsureApplication();
    auto hart = std::make_shared<sim::HartMultidrop>();
    hart->AddDevice(sim::DeviceKind::Hart5, 0);
    sim::SimLine line(hart);
    std::string error;
    if (!line.Start(&error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    TComEngine engine;
    engine.SetComMode(tComM_SerialPort);
    engine.SetPort(QString::fromStdString(line.SlavePath()));
    engine.SetGapTime(static_cast<int32_t>(state.range(0)));
    engine.SetWaitTimeout(1000);
    engine.SetMaxRetryCount(0);
    int answers = 0;
    bool failed = false;
    engine.OnReceived = [&](TObject*, TComBuffer&, uint16_t& count) { answers += count > 0 ? 1 : 0; };
    engine.OnError = [&](TObject*, const QString&) { failed = true; };
    engine.Open();
    if (!engine.Connected()) {
        state.SkipWithError("cannot open the simulated line");
        return;
    }
    const uint8_t command0[] = { 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x02, 0x80, 0x00, 0x00, 0x82 };
    for (auto _ : state) {
        const int before = answers;
        engine.Send(command0, sizeof command0);
        // The engine's own timers (gap, answer time-out) wake the loop; it never spins.
        while (answers == before && !failed)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        if (answers == before) {
            state.SkipWithError("no answer from the simulated line");
            break;
        }
    }
    state.SetItemsProcessed(answers);
    engine.Close();
    line.Stop();
}
BENCHMARK(BM_TransportExchange)->Arg(2)->Arg(10)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
