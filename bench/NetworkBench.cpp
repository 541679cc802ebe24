// Detection and polling through the network, the transport and the simulated
// line. Paced runs carry 1200-baud 8O1 timing and the program's default
// times; their counter `vs_floor` is the measured time over the physical
// minimum (LineFloorMs: the bytes at 11 bits each, the grant time after each
// answer and the answer time-outs of silent addresses), the figure the
// targets are set against. Free runs count no time for the bytes, so their
// floor is the transport's own waits alone. `cpu_ms_per_exchange` is the main
// thread's CPU time, which is where all protocol work runs; `wakes_per_exchange`
// how often that thread slept and was woken again. The `gap_` counters are
// the quiet time on the line from each reply's last byte to the next request,
// which the grant time bounds from below (`gaps_under_grant` should be 0).
#include "BenchSupport.h"
#include "devices/DeviceModels.h"
#include "devices/ZorHARTNetwork.h"
#include "sim/HartMultidrop.h"
#include "sim/SimLine.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

class BenchMeasWindow : public IDevMeasWindow {
public:
    void SetMyDevHandleID(IDevNodeStatusWinLink*) override {}
    void UpdateMeasValueInWindow() override {}
    void RefreshPollingState(int) override {}
    void SetDeviceErrorModeOn(bool) override {}
    bool Showing() const override { return true; }
};

class BenchWindows : public IDevWindowFactory {
public:
    std::unique_ptr<IDevMeasWindow> CreateDevMeasWin(TDev_HartGeneric&, int, int, int, int) override
    {
        return std::make_unique<BenchMeasWindow>();
    }
};

class BenchNetwork : public TZorHARTNetwork {
public:
    BenchNetwork() : TZorHARTNetwork(nullptr, 0) { SetWindowFactory(&FWindows); }

protected:
    std::unique_ptr<TDev_HartGeneric> CreateModelNode(const TZorDeviceModel& model, int deviceIndex) override
    {
        const QString list = QString::fromLatin1(model.ParameterList);
        auto node = std::make_unique<TDev_HartBuiltInListNode>(this, deviceIndex, 0, list, QStringLiteral("Bench"));
        return node->Setup() ? std::move(node) : nullptr;
    }

private:
    BenchWindows FWindows;
};

struct Timing {
    int gapMs;
    int waitTimeoutMs;
};

// Free runs use short times; paced runs the program's defaults (the network
// settings' "Cycle time" is the end-of-answer gap, its answer time-out the other).
constexpr Timing kFree { 5, 300 };
constexpr Timing kPaced { 800, 800 };

struct DeviceAt {
    sim::DeviceKind kind;
    uint8_t address;
};

// Line faults and settings a run may change: the answer time-out (0: the
// run's default), an echoing adapter and replies whose last byte comes late.
struct LineVariant {
    int waitTimeoutMs = 0;
    bool echo = false;
    int stallMs = 0;
};

struct BenchLine {
    BenchLine(bool pace, const std::vector<DeviceAt>& devices, LineVariant variant = {})
        : timing(pace ? kPaced : kFree)
        , charMs(pace ? kCharMs : 0.0)
    {
        if (variant.waitTimeoutMs > 0)
            timing.waitTimeoutMs = variant.waitTimeoutMs;
        for (const DeviceAt& d : devices)
            hart->AddDevice(d.kind, d.address);
        line = std::make_unique<sim::SimLine>(hart);
        ok = line->Start();
        sim::FaultSettings faults;
        faults.pace = pace;
        faults.echoRequest = variant.echo;
        faults.stallMs = variant.stallMs;
        line->SetFaults(faults);
        engine.SetComMode(tComM_SerialPort);
        engine.SetPort(QString::fromStdString(line->SlavePath()));
        engine.SetGapTime(timing.gapMs);
        engine.SetWaitTimeout(timing.waitTimeoutMs);
        engine.Open();
        ok = ok && engine.Connected();
        net.SetComEngine(&engine);
        net.SetOnlyFirstDetect(false);
        // From an answer's end (READY) to the next frame going out (TX) the
        // time is all ours: decoding, the network's next step, the write.
        engine.OnStateChanged = [this](TObject*, const QString& state) {
            const auto now = std::chrono::steady_clock::now();
            if (state == QLatin1String("READY")) {
                readyAt = now;
            } else if (state == QLatin1String("TX") && readyAt) {
                reactionMs += std::chrono::duration<double, std::milli>(now - *readyAt).count();
                readyAt.reset();
            } else if (state != QLatin1String("IDLE")) {
                readyAt.reset();
            }
        };
        net.OnEndOfDetect = [this](TObject*, uint8_t) {
            ++detectEnds;
            detectEndAt = std::chrono::steady_clock::now();
            detectEndCpu = ThreadCpuNow();
        };
    }
    ~BenchLine()
    {
        engine.Close();
        line->Stop();
    }
    double FloorMs() const { return LineFloorMs(line->Requests(), line->Replies(), timing.waitTimeoutMs, charMs); }
    bool Detect(uint8_t maxAddress, size_t expected)
    {
        const int before = detectEnds;
        return net.Detect(maxAddress) == nsr_Started && RunEventsUntil([&] { return detectEnds > before; }, 120000)
            && size_t(net.DeviceCount()) == expected;
    }
    // Opens every device's measurement window and starts polling.
    bool StartPolling()
    {
        for (int i = 0; i < net.DeviceCount(); ++i)
            net.ShowDeviceMeroAblak(i, 0, 0);
        return net.DevicesPollingOn_ATMeasWindowMode();
    }
    void StopPolling()
    {
        net.DevicesPollingStop();
        RunEventsUntil([&] { return !net.PollingStateIsProgress(); }, 20000);
    }

    Timing timing;
    double charMs;
    std::shared_ptr<sim::HartMultidrop> hart = std::make_shared<sim::HartMultidrop>();
    std::unique_ptr<sim::SimLine> line;
    TComEngine engine;
    BenchNetwork net;
    int detectEnds = 0;
    std::chrono::steady_clock::time_point detectEndAt;
    ThreadCpu detectEndCpu;
    std::optional<std::chrono::steady_clock::time_point> readyAt;
    double reactionMs = 0;
    bool ok = false;
};

using SteadyClock = std::chrono::steady_clock;

double MsSince(SteadyClock::time_point t0)
{
    return std::chrono::duration<double, std::milli>(SteadyClock::now() - t0).count();
}

// The quiet time after each reply the line carried, up to the next request.
void ReportGaps(benchmark::State& state, const std::vector<sim::LineRecord>& requests,
                const std::vector<sim::LineRecord>& replies)
{
    std::vector<double> gaps;
    for (const sim::LineRecord& reply : replies) {
        if (reply.end == sim::Clock::time_point {})
            continue;
        // The reply's own request may carry the same time on a free line.
        for (const sim::LineRecord& request : requests)
            if (request.time > reply.end) {
                gaps.push_back(std::chrono::duration<double, std::milli>(request.time - reply.end).count());
                break;
            }
    }
    double sum = 0, least = gaps.empty() ? 0 : gaps.front();
    int under = 0;
    for (double g : gaps) {
        sum += g;
        least = std::min(least, g);
        under += g < kGrantMs ? 1 : 0;
    }
    const double mean = gaps.empty() ? 0 : sum / double(gaps.size());
    state.counters["gaps"] = double(gaps.size());
    state.counters["gap_min_ms"] = least;
    state.counters["gap_mean_ms"] = mean;
    state.counters["gap_mean_vs_grant"] = mean / kGrantMs;
    state.counters["gaps_under_grant"] = under;
}

void ReportCpu(benchmark::State& state, const ThreadCpu& cpu, size_t exchanges)
{
    const double n = exchanges > 0 ? double(exchanges) : 1.0;
    state.counters["exchanges"] = double(exchanges);
    state.counters["cpu_ms_per_exchange"] = cpu.TotalMs() / n;
    state.counters["user_ms_per_exchange"] = cpu.userMs / n;
    state.counters["sys_ms_per_exchange"] = cpu.sysMs / n;
    state.counters["wakes_per_exchange"] = cpu.wakes / n;
}

// The time over the floor splits into our reaction (answer end to next
// frame) and the rest: the simulated line's and the timers' lateness.
void ReportAgainstFloor(benchmark::State& state, double measuredMs, double floorMs, double reactionMs,
                        const ThreadCpu& cpu, size_t exchanges)
{
    const double n = exchanges > 0 ? double(exchanges) : 1.0;
    state.counters["measured_ms"] = measuredMs;
    state.counters["floor_ms"] = floorMs;
    state.counters["vs_floor"] = floorMs > 0 ? measuredMs / floorMs : 0;
    state.counters["reaction_ms_per_exchange"] = reactionMs / n;
    state.counters["late_ms_per_exchange"] = (measuredMs - floorMs - reactionMs) / n;
    ReportCpu(state, cpu, exchanges);
}

// Detection over addresses 0..range(1) with the devices given; range(0)
// paces; range(2) is the answer time-out (0: the run's default) and range(3)
// an echoing line.
void RunDetection(benchmark::State& state, const std::vector<DeviceAt>& devices)
{
    EnsureApplication();
    LineVariant variant;
    variant.waitTimeoutMs = int(state.range(2));
    variant.echo = state.range(3) != 0;
    BenchLine b(state.range(0) != 0, devices, variant);
    if (!b.ok) {
        state.SkipWithError("cannot open the simulated line");
        return;
    }
    double measured = 0, floor = 0, reaction = 0;
    ThreadCpu cpu;
    size_t exchanges = 0;
    for (auto _ : state) {
        b.line->ClearRecords();
        b.reactionMs = 0;
        const ThreadCpu cpu0 = ThreadCpuNow();
        const auto t0 = SteadyClock::now();
        if (!b.Detect(uint8_t(state.range(1)), devices.size())) {
            const std::string found = std::to_string(b.net.DeviceCount()) + " of " + std::to_string(devices.size());
            state.SkipWithError(("detection did not end with the devices: " + found + " found").c_str());
            break;
        }
        measured = std::chrono::duration<double, std::milli>(b.detectEndAt - t0).count();
        cpu = b.detectEndCpu - cpu0;
        floor = b.FloorMs();
        reaction = b.reactionMs;
        exchanges = b.line->Requests().size();
    }
    ReportAgainstFloor(state, measured, floor, reaction, cpu, exchanges);
    ReportGaps(state, b.line->Requests(), b.line->Replies());
}

void BM_DetectOneDevice(benchmark::State& state)
{
    RunDetection(state, { { sim::DeviceKind::P350, 0 } });
}
BENCHMARK(BM_DetectOneDevice)->Args({ 0, 0, 0, 0 })->Args({ 1, 0, 0, 0 })->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_DetectTwoDevicesIn16Addresses(benchmark::State& state)
{
    RunDetection(state, { { sim::DeviceKind::P350, 0 }, { sim::DeviceKind::KR610, 9 } });
}
// Paced at the default answer time-out (800 ms), at the shortest one the
// settings accept (1 ms) and on an echoing line.
BENCHMARK(BM_DetectTwoDevicesIn16Addresses)
    ->ArgNames({ "paced", "last", "timeout", "echo" })
    ->Args({ 0, 15, 0, 0 })
    ->Args({ 1, 15, 800, 0 })
    ->Args({ 1, 15, 1, 0 })
    ->Args({ 1, 15, 800, 1 })
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);

// What one unplugged device cost in the cycles measured: its requests per
// cycle (its first request and the transport's one retry, 2, is what ending
// its pass at the first lost request costs) and the line floor of the cycles
// as they should go: the other devices' exchanges as carried plus, each cycle,
// that first request and its retry at their answer time-outs; `vs_part` is
// the measured time over that floor.
void ReportAbsentDevice(benchmark::State& state, const BenchLine& b, uint8_t absentAddress, int cycles,
                        double measuredMs, const std::vector<sim::LineRecord>& requests,
                        const std::vector<sim::LineRecord>& replies)
{
    const std::array<uint8_t, 5> absent = b.hart->Device(absentAddress)->LongAddress();
    // A long request: preambles, delimiter 0x82, then the address with the master bit.
    const auto toAbsent = [&](const sim::Bytes& raw) {
        size_t i = 0;
        while (i < raw.size() && raw[i] == 0xFF)
            ++i;
        return i + 6 <= raw.size() && raw[i] == 0x82 && (raw[i + 1] & 0x3F) == absent[0]
            && std::equal(absent.begin() + 1, absent.end(), raw.begin() + long(i) + 2);
    };
    std::vector<sim::LineRecord> present;
    size_t absentRequests = 0, absentBytes = 0;
    for (const sim::LineRecord& r : requests) {
        if (!toAbsent(r.bytes)) {
            present.push_back(r);
        } else if (absentRequests++ == 0) {
            absentBytes = r.bytes.size();
        }
    }
    const double lostRequest = AnswerTimeoutMs(absentBytes, b.timing.waitTimeoutMs, 0)
        + AnswerTimeoutMs(absentBytes, b.timing.waitTimeoutMs, 1);
    const double partFloor = LineFloorMs(present, replies, b.timing.waitTimeoutMs, b.charMs) + cycles * lostRequest;
    state.counters["absent_requests_per_cycle"] = double(absentRequests) / cycles;
    state.counters["part_floor_ms"] = partFloor;
    state.counters["vs_part"] = partFloor > 0 ? measuredMs / partFloor : 0;
}

// range(1) polling cycles of the devices given, timed from the end of one
// cycle (the last present device's turn ended) to the end of the range(1)-th
// after it; range(2) stalls each reply's last byte that many ms. The device
// at absentAddress (when given) is unplugged once detected.
void RunPolling(benchmark::State& state, const std::vector<DeviceAt>& devices, int absentAddress = -1)
{
    EnsureApplication();
    LineVariant variant;
    variant.stallMs = int(state.range(2));
    BenchLine b(state.range(0) != 0, devices, variant);
    if (!b.ok || !b.Detect(uint8_t(devices.back().address), devices.size())) {
        state.SkipWithError("no devices to poll");
        return;
    }
    int lastDevice = b.net.DeviceCount() - 1;
    if (absentAddress >= 0) {
        b.hart->Device(uint8_t(absentAddress))->SetPresent(false);
        for (int i = 0; i < b.net.DeviceCount(); ++i)
            if (b.net.GetDevice(i)->DeviceIdentData()->ShortAddress() != absentAddress)
                lastDevice = i;
    }
    const int cycles = int(state.range(1));
    int cycleEnds = 0, startAt = -1;
    double measured = 0, floor = 0, reaction = 0;
    ThreadCpu cpu0, cpu;
    size_t exchanges = 0;
    std::vector<sim::LineRecord> requests, replies;
    SteadyClock::time_point t0;
    // Both ends are taken in the notice itself: the next request goes out
    // right after it, so the records hold exactly the cycles measured.
    b.net.OnPollingDeviceProgress = [&](TObject*, int dev, int, int s) {
        if (dev != lastDevice || (s != 12 && s != 13))
            return;
        ++cycleEnds;
        if (cycleEnds == startAt) {
            b.line->ClearRecords();
            b.reactionMs = 0;
            cpu0 = ThreadCpuNow();
            t0 = SteadyClock::now();
        } else if (cycleEnds == startAt + cycles) {
            measured = MsSince(t0);
            cpu = ThreadCpuNow() - cpu0;
            floor = b.FloorMs();
            reaction = b.reactionMs;
            exchanges = b.line->Requests().size();
            requests = b.line->Requests();
            replies = b.line->Replies();
        }
    };
    if (!b.StartPolling()) {
        state.SkipWithError("polling did not start");
        return;
    }
    for (auto _ : state) {
        startAt = cycleEnds + 1;
        if (!RunEventsUntil([&] { return cycleEnds >= startAt + cycles; }, 600000)) {
            state.SkipWithError("polling cycles did not end");
            break;
        }
    }
    b.StopPolling();
    ReportAgainstFloor(state, measured, floor, reaction, cpu, exchanges);
    ReportGaps(state, requests, replies);
    if (absentAddress >= 0)
        ReportAbsentDevice(state, b, uint8_t(absentAddress), cycles, measured, requests, replies);
}

void BM_PollingCycle(benchmark::State& state)
{
    RunPolling(state, { { sim::DeviceKind::P350, 0 } });
}
BENCHMARK(BM_PollingCycle)->Args({ 0, 1, 0 })->Args({ 1, 1, 0 })->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_PollingTwoDevicesTenCycles(benchmark::State& state)
{
    RunPolling(state, { { sim::DeviceKind::P350, 0 }, { sim::DeviceKind::KR610, 1 } });
}
// The last paced run stalls each reply's last byte 20 ms, as a loaded line does.
BENCHMARK(BM_PollingTwoDevicesTenCycles)
    ->ArgNames({ "paced", "cycles", "stall" })
    ->Args({ 0, 10, 0 })
    ->Args({ 1, 10, 0 })
    ->Args({ 1, 10, 20 })
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);

// The two devices with the KR610 (address 1) unplugged after detection, as a
// user who pulls a transmitter off the loop while both are polled.
void BM_PollingOneAbsentDevice(benchmark::State& state)
{
    RunPolling(state, { { sim::DeviceKind::P350, 0 }, { sim::DeviceKind::KR610, 1 } }, 1);
}
BENCHMARK(BM_PollingOneAbsentDevice)
    ->ArgNames({ "paced", "cycles", "stall" })
    ->Args({ 0, 4, 0 })
    ->Args({ 1, 4, 0 })
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);

// Ten networks, each polling two devices on its own paced line, for range(0)
// seconds of real time (a paced line runs in real time, so simulated and real
// time are the same). cpu_share is the main thread's CPU time over the run's
// time, a rate that holds for any run length; rss_MiB is the whole process's
// resident size at the end (simulator threads and earlier benchmarks in the
// same process included, so an upper bound), growth_MiB what the run added.
void BM_TenNetworksPolling(benchmark::State& state)
{
    EnsureApplication();
    const double rssBefore = ProcStatusMiB("VmRSS");
    std::vector<std::unique_ptr<BenchLine>> lines;
    for (int i = 0; i < 10; ++i)
        lines.push_back(std::make_unique<BenchLine>(true, std::vector<DeviceAt> { { sim::DeviceKind::P350, 0 }, { sim::DeviceKind::KR610, 1 } }));
    for (auto& b : lines)
        if (!b->ok || b->net.Detect(1) != nsr_Started) {
            state.SkipWithError("cannot start detection on every line");
            return;
        }
    auto allDetected = [&] {
        for (auto& b : lines)
            if (b->detectEnds == 0)
                return false;
        return true;
    };
    if (!RunEventsUntil(allDetected, 120000)) {
        state.SkipWithError("detection did not end on every line");
        return;
    }
    for (auto& b : lines)
        if (b->net.DeviceCount() != 2 || !b->StartPolling()) {
            state.SkipWithError("polling did not start on every line");
            return;
        }
    double seconds = 0;
    ThreadCpu cpu;
    size_t exchanges = 0, answers = 0;
    for (auto _ : state) {
        for (auto& b : lines)
            b->line->ClearRecords();
        const ThreadCpu cpu0 = ThreadCpuNow();
        const auto t0 = SteadyClock::now();
        RunEventsUntil([] { return false; }, int(state.range(0) * 1000));
        cpu = ThreadCpuNow() - cpu0;
        seconds = MsSince(t0) / 1000.0;
        for (auto& b : lines) {
            exchanges += b->line->Requests().size();
            answers += b->line->Replies().size();
        }
    }
    const double rssEnd = ProcStatusMiB("VmRSS");
    for (auto& b : lines)
        b->StopPolling();
    state.counters["seconds"] = seconds;
    state.counters["answers"] = double(answers);
    state.counters["cpu_share"] = seconds > 0 ? cpu.TotalMs() / (seconds * 1000.0) : 0;
    state.counters["user_share"] = seconds > 0 ? cpu.userMs / (seconds * 1000.0) : 0;
    ReportCpu(state, cpu, exchanges);
    state.counters["rss_MiB"] = rssEnd;
    state.counters["peak_rss_MiB"] = ProcStatusMiB("VmHWM");
    state.counters["growth_MiB"] = rssEnd - rssBefore;
}
BENCHMARK(BM_TenNetworksPolling)->Arg(60)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

} // namespace
