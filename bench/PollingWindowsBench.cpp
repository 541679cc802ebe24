// Polling two devices (a P350 and a KR610) with the windows a user has open:
// the node window and both devices' measuring windows, shown (offscreen), as
// the program builds them. `cpu_ms_per_exchange` is the main thread's CPU time
// per request on the line, where all protocol and window work runs; the
// target is under 1 ms, paced (1200-baud 8O1 line, the program's default
// times) and unpaced. `wakes_per_exchange` counts how often the thread slept
// and was woken.
#include "BenchSupport.h"
#include "app/NodeListForm.h"
#include "comm/ComEngine.h"
#include "comm/LogForm.h"
#include "core/MessageService.h"
#include "devices/ZorDeviceWindows.h"
#include "devices/ZorHARTNetwork.h"
#include "sim/HartMultidrop.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

struct PollingWindowsApplication {
    PollingWindowsApplication() { EnsureWidgetApplication(); }
};
const PollingWindowsApplication kPollingWindowsApplication;

// range(0): a paced line; range(1): the polling cycles measured.
void BM_PollingWithMeasuringWindow(benchmark::State& state)
{
    const bool paced = state.range(0) != 0;
    const int cycles = int(state.range(1));
    auto hart = std::make_shared<sim::HartMultidrop>();
    hart->AddDevice(sim::DeviceKind::P350, 0);
    hart->AddDevice(sim::DeviceKind::KR610, 1);
    sim::SimLine line(hart);
    if (!line.Start()) {
        state.SkipWithError("no pseudo-terminal");
        return;
    }
    line.SetPace(paced);

    TScriptedMessageService messages; // nothing may wait for an answer
    TMessageServiceScope scope(messages);
    TZorDeviceWindows windows;
    TLogForm log(nullptr, 0, false);
    TNodeNetworkSettingsHolder settings;
    settings.SetSpecialDetectOn(true);
    settings.SetSDStartAddress(0);
    settings.SetSDEndAddress(1);
    settings.SetOnlyFirstDetect(false);
    if (!paced) {
        settings.SetCycleTime(300);
        settings.SetGapTime(5);
    }
    auto* engine = new TComEngine;
    engine->SetComMode(tComM_SerialPort);
    engine->SetPort(QString::fromStdString(line.SlavePath()));
    engine->SetWaitTimeout(settings.CycleTime());
    engine->SetGapTime(settings.GapTime());
    engine->SetLogForm(log.Log());
    auto* net = new TZorHARTNetwork(nullptr, 0);
    net->SetWindowFactory(&windows);
    net->SetOnlyFirstDetect(false);
    net->SetComEngine(engine);

    // The node window owns the network and the transport from here on.
    TNodeListForm form(nullptr, 0);
    form.SetFormTitleComName(engine->Port());
    form.SetHartNetwork(net);
    form.SetLogForm(&log);
    form.SetDownloadAutomatikDeviceInfoTagAndMessage(true);
    form.SetMyNodeNetworkSettings(&settings);
    form.resize(770, 480);
    form.show();

    int detectEnds = 0;
    form.OnDeviceDetectEnd = [&](QObject*, int, int) { ++detectEnds; };
    form.TryConnectToCommunicationPort();
    form.NodeDetectStart();
    auto idle = [&] { return net->GetSystemStatus() == sys_stat_IDLE && form.isEnabled(); };
    if (!RunEventsUntil([&] { return detectEnds > 0 && idle(); }, 120000) || form.RowCount() != 2) {
        state.SkipWithError("the devices were not detected");
        return;
    }

    // Both ends are taken in the notice of the last device's cycle end.
    int cycleEnds = 0, startAt = -1;
    ThreadCpu cpu0, cpu;
    size_t exchanges = 0;
    THARTNetworkEventLinks link(nullptr);
    link.OnPollingProgress = [&](TObject*, int dev, int, int s) {
        if (dev != 1 || (s != 12 && s != 13))
            return;
        ++cycleEnds;
        if (cycleEnds == startAt) {
            line.ClearRecords();
            cpu0 = ThreadCpuNow();
        } else if (cycleEnds == startAt + cycles) {
            cpu = ThreadCpuNow() - cpu0;
            exchanges = line.Requests().size();
        }
    };
    net->RegisterLink(&link);
    form.SetRowChecked(0, true);
    form.SetRowChecked(1, true);
    form.Action_PollingStartStop->trigger();
    if (!net->PollingStateIsProgress()) {
        net->UnRegisterLink(&link);
        state.SkipWithError("polling did not start");
        return;
    }
    for (auto _ : state) {
        startAt = cycleEnds + 2; // the windows have settled after a cycle
        if (!RunEventsUntil([&] { return cycleEnds >= startAt + cycles; }, 600000)) {
            state.SkipWithError("polling cycles did not end");
            break;
        }
    }
    form.Action_PollingStartStop->trigger();
    RunEventsUntil([&] { return !net->PollingStateIsProgress() && idle(); }, 20000);
    net->UnRegisterLink(&link);

    const double n = exchanges > 0 ? double(exchanges) : 1.0;
    state.counters["exchanges"] = double(exchanges);
    state.counters["cpu_ms_per_exchange"] = cpu.TotalMs() / n;
    state.counters["user_ms_per_exchange"] = cpu.userMs / n;
    state.counters["sys_ms_per_exchange"] = cpu.sysMs / n;
    state.counters["wakes_per_exchange"] = cpu.wakes / n;
}
BENCHMARK(BM_PollingWithMeasuringWindow)
    ->Args({ 0, 20 })
    ->Args({ 1, 6 })
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);

} // namespace
