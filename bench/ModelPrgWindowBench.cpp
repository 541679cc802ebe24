// Opening the P350's programming window on an unpaced simulated line: the
// window and its pages are built, the opening read brings the status and all
// normal and info parameters into both parameter models, and the window goes.
// `cpu_ms` is the main thread's CPU time per opening, where all of it runs
// (the simulated line has threads of its own); the target is under 1000 ms.
// `exchanges` counts the requests of one opening's read.
#include "BenchSupport.h"
#include "comm/ComEngine.h"
#include "core/MessageService.h"
#include "devices/DevZorModelNode.h"
#include "devices/HARTZorP350PrgWindowForm.h"
#include "devices/ZorDeviceWindows.h"
#include "devices/ZorHARTNetwork.h"
#include "sim/HartMultidrop.h"

#include <benchmark/benchmark.h>

namespace {

struct ModelWindowApplication {
    ModelWindowApplication() { RequestWidgetApplication(); }
};
const ModelWindowApplication kModelWindowApplication;

void BM_OpenP350PrgWindowAndReadAll(benchmark::State& state)
{
    auto hart = std::make_shared<sim::HartMultidrop>();
    hart->AddDevice(sim::DeviceKind::P350, 0);
    sim::SimLine line(hart);
    if (!line.Start()) {
        state.SkipWithError("no pseudo-terminal");
        return;
    }
    line.SetPace(false);
    TComEngine engine;
    engine.SetComMode(tComM_SerialPort);
    engine.SetPort(QString::fromStdString(line.SlavePath()));
    engine.SetGapTime(5);
    engine.SetWaitTimeout(300);
    engine.Open();
    TZorDeviceWindows windows;
    TZorHARTNetwork net(nullptr, 0);
    net.SetWindowFactory(&windows);
    net.SetComEngine(&engine);
    net.SetTickIntervalMs(5);
    int detected = 0;
    net.OnEndOfDetect = [&](TObject*, uint8_t) { ++detected; };
    auto* node = dynamic_cast<TDev_HartZorModelNode*>(
        net.Detect(0) == nsr_Started && RunEventsUntil([&] { return detected > 0; }, 30000) ? net.GetDevice_(0) : nullptr);
    if (!engine.Connected() || !node || !node->ZorEngine()) {
        state.SkipWithError("the simulated P350 was not detected");
        return;
    }
    TScriptedMessageService messages; // no question may block an opening
    TMessageServiceScope scope(messages);

    double cpuMs = 0;
    size_t exchanges = 0;
    int64_t openings = 0;
    for (auto _ : state) {
        line.ClearRecords();
        const ThreadCpu before = ThreadCpuNow();
        {
            THARTZorP350TessamountPrgWForm w(node->ZorEngine(), &net, node->DeviceParameterHolder());
            w.show();
            const bool read = RunEventsUntil([&] { return w.NetworkHooked() && !w.AblakTiltva() && !net.ActivityInProgress(); },
                                             60000);
            if (!read) {
                state.SkipWithError("the opening read did not end");
                break;
            }
            w.done(0);
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        cpuMs += (ThreadCpuNow() - before).TotalMs();
        exchanges += line.Requests().size();
        ++openings;
    }
    if (openings > 0 && exchanges == 0)
        state.SkipWithError("the window opened without reading the device");
    if (openings > 0) {
        state.counters["cpu_ms"] = cpuMs / double(openings);
        state.counters["exchanges"] = double(exchanges) / double(openings);
    }
    engine.Close();
    line.Stop();
}
BENCHMARK(BM_OpenP350PrgWindowAndReadAll)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

} // namespace
