// Resident memory of the program at its limit: ten networks, each a node
// window over its own simulated line (a tarvo2-sim process, so the devices'
// memory is not ours) with a P350 detected, its measurement and trend
// windows open and polled for a few cycles, then its programming window
// open with everything read. Networks are built one after the other as the
// main form builds them; the memory after the first and after the tenth
// gives the cost of one more network apart from the one-time costs.
// Counters in MiB: VmRSS before, after one network, after ten, per further
// network, after everything closed (and after the allocator gave back its
// free pages); VmHWM the peak. Target: ten under 300.
#if __has_include(<QWidget>) && defined(TARVO_SIM_EXE)
#include "BenchSupport.h"
#include "SimProcess.h"
#include "app/NodeListForm.h"
#include "comm/ComEngine.h"
#include "comm/LogForm.h"
#include "core/MessageService.h"
#include "devices/ZorDeviceWindows.h"
#include "devices/ZorHARTNetwork.h"
#include "hart/DevGeneric.h"
#include "windows/GenTrendWindow.h"
#include "windows/HARTGenericPrgWindowForm.h"

#include <malloc.h>
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

constexpr int kNetworks = 10;
constexpr int kPollSamples = 5; // trend samples each network polls before its programming window opens

// What the main form builds for one network, minus its dock and MDI frames.
struct TBenchNetwork {
    TSimProcess Sim;
    std::unique_ptr<TLogForm> Log;
    std::unique_ptr<TNodeListForm> Form;
    std::unique_ptr<IDevProgWindow> PrgWindow;
    int DetectEnds = 0;

    ~TBenchNetwork()
    {
        if (auto* w = dynamic_cast<THARTGenericPrgWForm*>(PrgWindow.get()))
            w->done(0);
        PrgWindow.reset();
        if (Form)
            Form->MuteQuestions();
        Form.reset();
    }

    TBaseHARTNetwork* Network() const { return Form->HartNetwork(); }
    TDev_HartGeneric* Node() const { return Network()->GetDevice_(0); }
    bool Idle() const { return Network()->GetSystemStatus() == sys_stat_IDLE && Form->isEnabled(); }

    bool Build(int id, TZorDeviceWindows& factory)
    {
        // As `scripts/run.sh --demo` starts it (unpaced).
        if (!Sim.Start({QStringLiteral("--device"), QStringLiteral("p350@0")}))
            return false;
        TNodeNetworkSettingsHolder settings;
        settings.SetSelectedComPort(Sim.Port());
        settings.SetSpecialDetectOn(true);
        settings.SetSDStartAddress(0);
        settings.SetSDEndAddress(0);
        settings.SetOnlyFirstDetect(false);
        settings.SetCycleTime(1000);
        settings.SetGapTime(20);

        Log = std::make_unique<TLogForm>(nullptr, id, false);
        Form = std::make_unique<TNodeListForm>(nullptr, id);
        Form->SetFormTitleComName(Sim.Port());
        auto* engine = new TComEngine(nullptr);
        engine->SetComMode(tComM_SerialPort);
        engine->SetPort(Sim.Port());
        engine->SetWaitTimeout(settings.CycleTime());
        engine->SetGapTime(settings.GapTime());
        engine->SetLogForm(Log->Log());
        auto* network = new TZorHARTNetwork(nullptr, uint32_t(id));
        network->SetWindowFactory(&factory);
        network->SetOnlyFirstDetect(false);
        network->SetComEngine(engine);
        Form->SetHartNetwork(network);
        Form->SetLogForm(Log.get());
        Form->SetDownloadAutomatikDeviceInfoTagAndMessage(true);
        Form->SetMyNodeNetworkSettings(&settings);
        Form->OnDeviceDetectEnd = [this](QObject*, int, int) { ++DetectEnds; };
        Form->resize(800, 200);
        Form->show();
        return true;
    }

    // Connect, detect, and the tag and message read that follows.
    bool Detect()
    {
        Form->TryConnectToCommunicationPort();
        if (!Network()->ComEngine()->Connected())
            return false;
        Form->NodeDetectStart();
        return RunEventsUntil([this] { return DetectEnds > 0 && Idle(); }, 60000) && Form->RowCount() == 1 && Node();
    }

    TGenTrendWindow* Trend() const { return dynamic_cast<TGenTrendWindow*>(Node()->DeviceTrendWin()); }

    // The row ticked (its measurement window), its trend window, polling until the trend has kPollSamples;
    // null when done, else what failed.
    const char* OpenMeasAndTrendAndPoll()
    {
        Form->SetRowChecked(0, true);
        Form->DeviceListView()->setCurrentItem(Form->DeviceListView()->topLevelItem(0));
        Form->Action_TrendWindowOn->trigger();
        if (!Trend())
            return "no trend window";
        if (!Form->Action_PollingStartStop->isEnabled())
            return "polling not enabled";
        Form->Action_PollingStartStop->trigger(); // the ticked row's measurement window opens with it
        if (!Node()->DeviceMeasWin())
            return "no measurement window";
        if (!RunEventsUntil([this] { return Trend()->Samples().SampleCount() >= kPollSamples; }, 60000))
            return "the trend got no samples";
        // The programming window is modal in the program: no polling while it is open.
        Form->Action_PollingStartStop->trigger();
        if (!RunEventsUntil([this] { return !Network()->PollingStateIsProgress() && Idle(); }, 30000))
            return "polling did not stop";
        return Node()->DeviceMeasWin() ? nullptr : "the measurement window went with the polling";
    }

    // The window the node's factory makes, shown without the node's modal loop; its opening read ends.
    bool OpenPrgWindowAndRead(TZorDeviceWindows& factory)
    {
        PrgWindow = factory.CreateDevProgWin(*Node());
        auto* w = dynamic_cast<THARTGenericPrgWForm*>(PrgWindow.get());
        if (!w)
            return false;
        w->show();
        return RunEventsUntil([&] { return w->NetworkHooked() && !w->AblakTiltva() && !Network()->ActivityInProgress(); },
                              60000);
    }
};

void BM_TenNetworksWithWindowsResidentMemory(benchmark::State& state)
{
    EnsureWidgetApplication();
    TScriptedMessageService messages; // questions get the answer that changes nothing
    messages.Answerer = [](const TMessageRequest& r) {
        return r.DefaultButton != mb_None ? r.DefaultButton : SafeAnswer(r.Buttons);
    };
    TMessageServiceScope scope(messages);
    TZorDeviceWindows factory;

    for (auto _ : state) {
        const double before = ProcStatusMiB("VmRSS");
        double afterOne = 0;
        double afterTen = 0;
        {
            std::vector<std::unique_ptr<TBenchNetwork>> networks;
            for (int i = 0; i < kNetworks; ++i) {
                auto& n = *networks.emplace_back(std::make_unique<TBenchNetwork>());
                const char* failed = !n.Build(i, factory) ? "tarvo2-sim did not start"
                    : !n.Detect()                         ? "the simulated P350 was not detected"
                                                          : n.OpenMeasAndTrendAndPoll();
                if (!failed && !n.OpenPrgWindowAndRead(factory))
                    failed = "the programming window's opening read did not end";
                if (failed) {
                    state.SkipWithError(failed);
                    return;
                }
                QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
                if (i == 0)
                    afterOne = ProcStatusMiB("VmRSS");
            }
            afterTen = ProcStatusMiB("VmRSS");
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        state.counters["rss_before_mib"] = before;
        state.counters["rss_one_network_mib"] = afterOne;
        state.counters["rss_ten_networks_mib"] = afterTen;
        state.counters["per_further_network_mib"] = (afterTen - afterOne) / (kNetworks - 1);
        state.counters["rss_after_close_mib"] = ProcStatusMiB("VmRSS");
        // What the allocator kept for reuse goes back: the rest is still held (or leaked).
        malloc_trim(0);
        state.counters["rss_after_close_trimmed_mib"] = ProcStatusMiB("VmRSS");
        state.counters["hwm_mib"] = ProcStatusMiB("VmHWM");
    }
}
BENCHMARK(BM_TenNetworksWithWindowsResidentMemory)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

} // namespace
#endif
