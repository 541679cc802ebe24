// A long soak of the program at its limit: the main form with ten networks,
// each on its own tarvo2-sim process (a paced line with a P350 and a KR610 and
// a fault of its own: damaged, dropped, late or stray replies, noise, a device
// that goes away), detected and polled for TARVO_SOAK_MINUTES minutes. The
// resident memory is written every minute to TARVO_SOAK_RSS (default
// soak-rss.txt): minute, VmRSS and RssAnon (the heap's share) in kB, the networks
// still polling and the questions asked in that minute.
// TARVO_SOAK_WINDOWS=trend,log also opens each network's first device's trend
// window and shows each network's log window.
// Registered only when TARVO_SOAK_MINUTES is set, so a plain run of the
// benchmarks does not start it:
//   TARVO_SOAK_MINUTES=30 TARVO_SOAK_RSS=/tmp/rss.txt build/bench/tarvo_bench --benchmark_filter=Soak
#if __has_include(<QWidget>) && defined(TARVO_SIM_EXE)
#include "BenchSupport.h"
#include "SimProcess.h"
#include "app/AddNetworkForm.h"
#include "app/NodeListForm.h"
#include "app/Tarvo2_MainForm.h"
#include "comm/ComEngine.h"
#include "core/MessageService.h"
#include "devices/DeviceModels.h"
#include "devices/ZorDeviceWindows.h"
#include "hart/DevGeneric.h"

#include <QCheckBox>
#include <QElapsedTimer>
#include <QFile>
#include <QSpinBox>
#include <QTextStream>
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

constexpr int kLines = 10;

// The fault each line carries (tarvo2-sim --fault), after detection where it would hide the devices.
const char* const kLineFaults[kLines][2] = {
    {"damage=10", nullptr},
    {"drop=10", nullptr},
    {"noise=6", nullptr},
    {"late=20:60", nullptr},
    {"stray=0:1:300-600:after=60", nullptr},
    {"every=1:3", nullptr},
    {"stall=300", nullptr},
    {"delay=400", nullptr},
    {"disappear=1:120", nullptr},
    {"drop=30", "damage=10"},
};

QStringList SimArguments(int line)
{
    QStringList args {QStringLiteral("--pace")};
    for (const char* fault : kLineFaults[line])
        if (fault)
            args << QStringLiteral("--fault") << QString::fromLatin1(fault);
    return args << QStringLiteral("--device") << QStringLiteral("p350@0") << QStringLiteral("--device") << QStringLiteral("kr610@1");
}

long StatusKiB(const char* field = "VmRSS")
{
    return long(ProcStatusMiB(field) * 1024 + 0.5);
}

void BM_SoakTenFaultyLines(benchmark::State& state)
{
    const int minutes = qEnvironmentVariableIntValue("TARVO_SOAK_MINUTES");
    const QString rssPath = qEnvironmentVariable("TARVO_SOAK_RSS", QStringLiteral("soak-rss.txt"));
    EnsureWidgetApplication();
    ZorRegisterModelTypes();
    TScriptedMessageService messages;
    messages.Answerer = [](const TMessageRequest& r) { return r.DefaultButton != mb_None ? r.DefaultButton : SafeAnswer(r.Buttons); };
    messages.FormRunner = [](QObject* form) {
        auto* dialog = qobject_cast<QDialog*>(form);
        return qobject_cast<TAddNetworkForm*>(form) && dialog ? dialog->exec() : 0;
    };
    TMessageServiceScope scope(messages);
    TZorDeviceWindows factory;

    for (auto _ : state) {
        std::vector<std::unique_ptr<TSimProcess>> sims;
        QStringList ports;
        for (int i = 0; i < kLines; ++i) {
            auto& sim = *sims.emplace_back(std::make_unique<TSimProcess>());
            if (!sim.Start(SimArguments(i))) {
                state.SkipWithError("tarvo2-sim did not start");
                return;
            }
            ports << sim.Port();
        }
        qputenv("TARVO2_EXTRA_PORTS", ports.join(QLatin1Char(':')).toLocal8Bit());
        auto form = std::make_unique<TTarvo2_MainForm>();
        form->SetDevWindowFactory(&factory);
        form->CommunicationPortsList()->CreateComportListAndRefreshUSBModemToList();
        form->resize(1200, 800);
        form->show();
        for (const QString& port : ports) {
            form->CreateAddNetworkFormOnce();
            TAddNetworkForm* dialog = form->AddNetworkDialog();
            dialog->OnAfterShowForm = [dialog, port](TObject*) {
                RunEventsUntil([dialog] { return !dialog->SelfRefreshProgress(); }, 20000);
                dialog->SetSelectedComPort(port);
                dialog->SetMoreMode(true);
                dialog->StartAddressSpinEdit()->setValue(0);
                dialog->EndAddressSpinEdit()->setValue(1);
                dialog->OnlyFirstDetectCheckBox()->setChecked(false);
                dialog->OkClick();
                if (dialog->isVisible())
                    dialog->CancelClick();
            };
            form->MainFormAction_AddNetwork->trigger();
            dialog->OnAfterShowForm = nullptr;
        }
        if (form->NodeNums() != kLines) {
            state.SkipWithError("not every network was added");
            return;
        }
        auto node = [&](int i) { return form->GetNodeItem(i)->NodeForm(); };
        for (int i = 0; i < kLines; ++i)
            node(i)->Action_DeviceDetecting->trigger();
        RunEventsUntil([&] {
            for (int i = 0; i < kLines; ++i)
                if (node(i)->HartNetwork()->ActivityInProgress())
                    return false;
            return true;
        }, 600000);
        for (int i = 0; i < kLines; ++i) {
            for (int row = 0; row < node(i)->RowCount(); ++row)
                node(i)->SetRowChecked(row, true);
            if (node(i)->Action_PollingStartStop->isEnabled())
                node(i)->Action_PollingStartStop->trigger();
            const QString windows = qEnvironmentVariable("TARVO_SOAK_WINDOWS");
            if (windows.contains(QStringLiteral("trend")) && node(i)->RowCount() > 0) {
                node(i)->DeviceListView()->setCurrentItem(node(i)->DeviceListView()->topLevelItem(0));
                node(i)->Action_TrendWindowOn->trigger();
            }
            if (windows.contains(QStringLiteral("log")))
                node(i)->SetLogWindowOnOffState(true);
        }
        QFile out(rssPath);
        if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text)) {
            state.SkipWithError("the RSS file cannot be written");
            return;
        }
        QTextStream rss(&out);
        rss << "# minute rss_kib anon_kib polling_networks asked\n";
        const long start = StatusKiB();
        for (int minute = 0; minute <= minutes; ++minute) {
            if (minute > 0)
                RunEventsUntil([] { return false; }, 60000);
            int polling = 0;
            for (int i = 0; i < kLines; ++i)
                polling += node(i)->HartNetwork()->PollingStateIsProgress() ? 1 : 0;
            rss << minute << ' ' << StatusKiB() << ' ' << StatusKiB("RssAnon") << ' ' << polling << ' ' << messages.Asked.size() << '\n';
            rss.flush();
            // The script's own record of questions is not the program's.
            messages.Asked.clear();
        }
        state.counters["rss_start_kib"] = double(start);
        state.counters["rss_end_kib"] = double(StatusKiB());
        for (int i = 0; i < kLines; ++i)
            node(i)->MuteQuestions();
        form.reset();
    }
}

// Registered only on request: it runs for as many minutes as it is asked.
const bool kRegistered = [] {
    if (qEnvironmentVariableIntValue("TARVO_SOAK_MINUTES") > 0) {
        RequestWidgetApplication();
        benchmark::RegisterBenchmark("BM_SoakTenFaultyLines", BM_SoakTenFaultyLines)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();
    }
    return true;
}();

} // namespace
#endif
