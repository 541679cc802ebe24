// Polling two devices (a P350 and a KR610) with the windows a user has open:
// the node window and both devices' measuring windows, shown (offscreen), as
// the program builds them. `cpu_ms_per_exchange` is the main thread's CPU time
// per request on the line, where all protocol and window work runs; the
// target is under 1 ms, paced (1200-baud 8O1 line, the program's default
// times) and unpaced. `wakes_per_exchange` counts how often the thread slept
// and was woken. Beside it, the same wakes and redraws with nothing drawn but
// plain rectangles and no line at all: the part of the figure that is the
// machine's and the toolkit's, whatever the program does.
#include "BenchSupport.h"
#include "app/NodeListForm.h"
#include "comm/ComEngine.h"
#include "comm/LogForm.h"
#include "core/MessageService.h"
#include "devices/ZorDeviceWindows.h"
#include "devices/ZorHARTNetwork.h"
#include "sim/HartMultidrop.h"

#include <benchmark/benchmark.h>

#include <QPainter>
#include <QWidget>

#include <array>
#include <memory>

namespace {

struct PollingWindowsApplication {
    PollingWindowsApplication() { RequestWidgetApplication(); }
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

// A filled rectangle that repaints itself alone, as the windows' lamps,
// panels and value fields do.
class TPlainField : public QWidget {
public:
    TPlainField(QWidget* parent, int x, int y, int w)
        : QWidget(parent)
    {
        setGeometry(x, y, w, 16);
        setAttribute(Qt::WA_OpaquePaintEvent);
    }
    void SetColor(const QColor& color)
    {
        FColor = color;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(rect(), FColor);
    }

private:
    QColor FColor = Qt::white;
};

// The wakes and window redraws of the paced exchanges above, as counted in
// the program, with plain rectangles for what the windows draw and no line
// or protocol work: the node window redrawn twice per exchange (4.8 panels in
// all), the measuring windows 2.5 times (5.5 values and lamps), 3.5 wakes
// (grant end, reply header, reply end, and one more in a long reply every
// other exchange). What those alone cost the main thread on this machine.
void BM_PacedExchangeWakesAndRedrawsAlone(benchmark::State& state)
{
    const int exchanges = int(state.range(0));
    QWidget node, meas[2];
    node.resize(770, 480);
    std::array<TPlainField*, 3> panels {};
    for (int i = 0; i < 3; ++i)
        panels[i] = new TPlainField(&node, 10 + 100 * i, 450, 90);
    std::array<std::array<TPlainField*, 3>, 2> values {};
    std::array<TPlainField*, 2> lamps {};
    for (int w = 0; w < 2; ++w) {
        meas[w].resize(420, 460);
        for (int i = 0; i < 3; ++i)
            values[w][i] = new TPlainField(&meas[w], 10, 30 + 25 * i, 240);
        lamps[w] = new TPlainField(&meas[w], 300, 30, 14);
    }
    node.show();
    meas[0].show();
    meas[1].show();

    int n = 0, phase = 0, shade = 0;
    int w = 0; // the measuring window of this exchange's device
    auto next = [&](int i) { return QColor::fromHsv((shade * 37 + i * 11) % 360, 200, 200); };
    QTimer step;
    step.setSingleShot(true);
    step.setTimerType(Qt::PreciseTimer);
    ThreadCpu cpu0, cpu;
    const int settle = 4;
    QObject::connect(&step, &QTimer::timeout, [&] {
        if (phase == 0)
            w = n % 2;
        const bool longReply = w == 0;
        ++shade;
        switch (phase) {
        case 0: // grant end: the answer's values, the next request
            for (int i = 0; i < (n % 6 == 0 ? 2 : 3); ++i)
                panels[i]->SetColor(next(i));
            for (TPlainField* v : values[w])
                v->SetColor(next(3));
            lamps[w]->SetColor(next(4));
            if (longReply)
                lamps[1 - w]->SetColor(next(5));
            if (++n == settle)
                cpu0 = ThreadCpuNow();
            else if (n == settle + exchanges)
                cpu = ThreadCpuNow() - cpu0;
            phase = 1;
            step.start(280);
            break;
        case 1: // the reply's header: RX
            panels[0]->SetColor(next(6));
            panels[1]->SetColor(next(7));
            lamps[w]->SetColor(next(8));
            phase = longReply ? 2 : 3;
            step.start(longReply ? 400 : 207);
            break;
        case 2: // a long reply's middle
            phase = 3;
            step.start(400);
            break;
        default: // the reply's end
            phase = 0;
            step.start(74);
            break;
        }
    });
    step.start(10);
    for (auto _ : state) {
        if (!RunEventsUntil([&] { return n >= settle + exchanges; }, 600000)) {
            state.SkipWithError("the exchanges did not end");
            break;
        }
    }
    step.stop();
    state.counters["cpu_ms_per_exchange"] = cpu.TotalMs() / exchanges;
    state.counters["wakes_per_exchange"] = cpu.wakes / exchanges;
}
BENCHMARK(BM_PacedExchangeWakesAndRedrawsAlone)->Arg(24)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

} // namespace
