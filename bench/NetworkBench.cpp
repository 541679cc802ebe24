// Detection of one device and one polling cycle through the network, the
// transport and the simulated line. With pacing (argument 1) the line runs at
// 1200 baud; the counter line_ms is the time the frames themselves need on
// such a line (11 bits per byte), the floor no implementation can beat.
#include "BenchSupport.h"
#include "hart/HARTNetwork.h"
#include "sim/HartMultidrop.h"
#include "sim/SimLine.h"

#include <QDeadlineTimer>
#include <benchmark/benchmark.h>

#include <memory>

namespace {

class BenchMeasWindow : public IDevMeasWindow {
public:
    void SetMyDevHandleID(TNodeMessageHandler) override {}
    void UpdateMeasValueInWindow() override {}
    void RefreshPollingState(int) override {}
    void SetDeviceErrorModeOn(bool) override {}
    bool Showing() const override { return true; }
};

class BenchNode : public TDev_HartBuiltInListNode {
public:
    using TDev_HartBuiltInListNode::TDev_HartBuiltInListNode;

protected:
    std::unique_ptr<IDevMeasWindow> CreateDevMeasWin(int, int, int, int) override { return std::make_unique<BenchMeasWindow>(); }
};

class BenchNetwork : public THARTNetwork {
public:
    BenchNetwork() : THARTNetwork(nullptr, 0) {}

protected:
    std::unique_ptr<TDev_HartGeneric> CreateModelNode(TDeviceNodeModel, int deviceIndex) override
    {
        auto node = std::make_unique<BenchNode>(this, deviceIndex, 0, QStringLiteral("DevZorP350_ParameterList"), QStringLiteral("Bench"));
        return node->Setup() ? std::move(node) : nullptr;
    }
};

struct BenchLine {
    explicit BenchLine(bool pace)
    {
        hart->AddDevice(sim::DeviceKind::P350, 0);
        line = std::make_unique<sim::SimLine>(hart);
        ok = line->Start();
        line->SetPace(pace);
        engine.SetComMode(tComM_SerialPort);
        engine.SetPort(QString::fromStdString(line->SlavePath()));
        engine.SetGapTime(pace ? 60 : 5);
        engine.SetWaitTimeout(pace ? 3000 : 300);
        engine.Open();
        ok = ok && engine.Connected();
        net.SetComEngine(&engine);
        net.SetOnlyFirstDetect(false);
    }
    ~BenchLine()
    {
        engine.Close();
        line->Stop();
    }
    double LineMs() const
    {
        size_t bytes = 0;
        for (const auto& r : line->Requests())
            bytes += r.bytes.size();
        for (const auto& r : line->Replies())
            bytes += r.bytes.size();
        return double(bytes) * sim::kCharSeconds * 1000.0;
    }
    static bool RunUntil(const std::function<bool()>& done)
    {
        QDeadlineTimer deadline(20000);
        while (!done() && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        return done();
    }

    std::shared_ptr<sim::HartMultidrop> hart = std::make_shared<sim::HartMultidrop>();
    std::unique_ptr<sim::SimLine> line;
    TComEngine engine;
    BenchNetwork net;
    bool ok = false;
};

void BM_DetectOneDevice(benchmark::State& state)
{
    EnsureApplication();
    BenchLine b(state.range(0) != 0);
    if (!b.ok) {
        state.SkipWithError("cannot open the simulated line");
        return;
    }
    int ends = 0;
    b.net.OnEndOfDetect = [&](TObject*, uint8_t) { ++ends; };
    double lineMs = 0;
    for (auto _ : state) {
        b.line->ClearRecords();
        const int before = ends;
        b.net.Detect(0);
        if (!BenchLine::RunUntil([&] { return ends > before; }) || b.net.DeviceCount() != 1) {
            state.SkipWithError("detection did not end with the device");
            break;
        }
        lineMs = b.LineMs();
    }
    state.counters["line_ms"] = lineMs;
}
BENCHMARK(BM_DetectOneDevice)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_PollingCycle(benchmark::State& state)
{
    EnsureApplication();
    BenchLine b(state.range(0) != 0);
    int ends = 0;
    b.net.OnEndOfDetect = [&](TObject*, uint8_t) { ++ends; };
    if (!b.ok || b.net.Detect(0) != nsr_Started || !BenchLine::RunUntil([&] { return ends == 1; }) || b.net.DeviceCount() != 1) {
        state.SkipWithError("no device to poll");
        return;
    }
    b.net.ShowDeviceMeroAblak(0, 0, 0);
    int cycles = 0;
    b.net.OnPollingDeviceProgress = [&](TObject*, int, int, int s) { cycles += s == 12 ? 1 : 0; };
    if (!b.net.DevicesPollingOn_ATMeasWindowMode()) {
        state.SkipWithError("polling did not start");
        return;
    }
    double lineMs = 0;
    for (auto _ : state) {
        b.line->ClearRecords();
        const int before = cycles;
        if (!BenchLine::RunUntil([&] { return cycles > before; })) {
            state.SkipWithError("no polling cycle ended");
            break;
        }
        lineMs = b.LineMs();
    }
    b.net.DevicesPollingStop();
    BenchLine::RunUntil([&] { return !b.net.PollingStateIsProgress(); });
    state.counters["line_ms"] = lineMs;
}
BENCHMARK(BM_PollingCycle)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

} // namespace
