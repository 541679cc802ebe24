// Polling on a bad line: damaged and lost answers, noise, a port that goes
// away and a device that leaves and comes back. Whatever the line does, a
// value the network takes must be one the device really sent.
#include "NetworkLineSupport.h"

#include <cmath>
#include <iostream>
#include <map>
#include <set>

using namespace nettest;

namespace {

// The faults of a poor line: 5 % of replies damaged, 5 % of answers lost,
// noise before every reply.
sim::FaultSettings PoorLine()
{
    sim::FaultSettings f;
    f.damagePercent = 5;
    f.dropPercent = 5;
    f.noiseBytes = 4;
    return f;
}

// Two devices polled on one line, with the levels each device has shown as
// the truth that every value taken is checked against.
class FaultyPolling : public NetworkLine {
protected:
    void SetUp() override
    {
        devices = { hart->AddDevice(sim::DeviceKind::P350, 0), hart->AddDevice(sim::DeviceKind::KR610, 1) };
        for (size_t i = 0; i < devices.size(); ++i)
            SetLevel(int(i), 2.0 + double(i));
        ASSERT_NO_FATAL_FAILURE(StartLine());
        // Short times keep 200 cycles quick; a late answer only costs a counted error.
        engine.SetWaitTimeout(150);
        engine.SetGapTime(8);
        ASSERT_TRUE(DetectAndWait(1));
        ASSERT_EQ(net.DeviceCount(), 2);
        for (int i = 0; i < 2; ++i)
            net.ShowDeviceMeroAblak(i, 0, 0);
        net.OnDeviceChanged = [this](TObject*, THART_Generic* e, TSystemStatus) { CheckTaken(e); };
        net.OnPollingDeviceProgress = [this](TObject*, int dev, int, int state) {
            if (dev == 1 && state == 0)
                ++cycles;
        };
        net.OnPollingDeviceError = [this](TObject*, const QString&, int dev) { ++reported[dev]; };
        net.OnPollingDeviceNoMoreError = [this](TObject*, int dev) { ++recovered[dev]; };
        net.OnPollingDeviceEnd = [this](TObject*) { ++ends; };
        line->SetFaults(PoorLine());
        line->ClearRecords();
    }

    void SetLevel(int dev, double metres)
    {
        devices[size_t(dev)]->SetLevel(metres);
        truth[dev].insert(float(devices[size_t(dev)]->PrimaryValue()));
    }

    // A good answer carrying the primary value was taken: the value must be
    // one the device showed.
    void CheckTaken(THART_Generic* e)
    {
        const int dev = e == net.GetDevice(0) ? 0 : e == net.GetDevice(1) ? 1 : -1;
        if (dev < 0 || (e->CmdReceived() != 1 && e->CmdReceived() != 3))
            return;
        ++taken[dev];
        const float pv = e->MeasBlock()->PV();
        if (!truth[dev].count(pv)) {
            ++wrong;
            ADD_FAILURE() << "device " << dev << " took " << pv << ", which it never sent";
        }
    }

    bool RunCycles(int n, int timeoutMs)
    {
        const int until = cycles + n;
        return RunUntil([&] { return cycles >= until; }, timeoutMs);
    }

    void StopAndWait()
    {
        net.DevicesPollingStop();
        ASSERT_TRUE(RunUntil([&] { return ends == 1 && !net.ActivityInProgress(); }, 10000));
    }

    // What the network counted against what the line did, for the test log.
    void Report(const char* what) const
    {
        const sim::FaultTally t = line->Tally();
        std::cout << what << ": cycles " << cycles << ", line damaged " << t.damaged << " and lost " << t.dropped
                  << " of " << line->Replies().size() + size_t(t.dropped) << " answers";
        for (int i = 0; i < net.DeviceCount(); ++i) {
            const THART_Generic* e = net.GetDevice(i);
            std::cout << "; device " << i << ": taken " << (taken.count(i) ? taken.at(i) : 0)
                      << ", tx " << e->TxCount() << ", rx " << e->RxCount() << ", bad " << e->WrongCRCErrorRxCount()
                      << ", lost " << e->LostRxCount() << ", reported " << (reported.count(i) ? reported.at(i) : 0);
        }
        std::cout << std::endl;
    }

    int64_t Counted(int64_t (THART_Generic::*counter)() const) const
    {
        int64_t sum = 0;
        for (int i = 0; i < net.DeviceCount(); ++i)
            sum += (net.GetDevice(i)->*counter)();
        return sum;
    }

    std::vector<std::shared_ptr<sim::SimDevice>> devices;
    std::map<int, std::set<float>> truth;
    std::map<int, int> taken, reported, recovered;
    int cycles = 0, ends = 0, wrong = 0;
};

TEST_F(FaultyPolling, TwoHundredCyclesTakeOnlyTrueValuesAndCountTheErrors)
{
    ASSERT_TRUE(net.DevicesPollingOn_ATMeasWindowMode());
    for (int step = 0; step < 4; ++step) {
        ASSERT_TRUE(RunCycles(50, 120000)) << "step " << step;
        for (int dev = 0; dev < 2; ++dev)
            SetLevel(dev, 1.0 + 0.75 * step + 4.0 * dev + 0.125);
    }
    ASSERT_NO_FATAL_FAILURE(StopAndWait());
    Report("poor line");

    EXPECT_EQ(wrong, 0);
    for (int dev = 0; dev < 2; ++dev)
        EXPECT_GT(taken[dev], 150) << dev; // at least one good answer in most cycles
    const sim::FaultTally t = line->Tally();
    ASSERT_GT(t.damaged, 0);
    ASSERT_GT(t.dropped, 0);
    // Every damaged answer is counted as a bad answer, unless it came so late
    // that the exchange had already ended as a lost one.
    EXPECT_GE(Counted(&THART_Generic::WrongCRCErrorRxCount) + Counted(&THART_Generic::LostRxCount), t.damaged);
    EXPECT_EQ(net.GetSystemStatus(), sys_stat_IDLE);
    EXPECT_TRUE(LogRows(QStringLiteral("SYS")).contains(QStringLiteral("End polling by User.")));
}

TEST_F(FaultyPolling, DeviceThatLeavesIsReportedAndWelcomedBackWhileTheOtherGoesOn)
{
    ASSERT_TRUE(net.DevicesPollingOn_ATMeasWindowMode());
    ASSERT_TRUE(RunCycles(10, 60000));
    devices[1]->SetPresent(false);
    const int takenBefore = taken[0];
    // The threshold (3) lets four failures pass silently; the fifth is reported.
    ASSERT_TRUE(RunUntil([&] { return reported[1] >= 1; }, 60000));
    ASSERT_TRUE(RunCycles(3, 60000));
    EXPECT_GT(taken[0], takenBefore) << "the other device is still read";
    devices[1]->SetPresent(true);
    ASSERT_TRUE(RunUntil([&] { return recovered[1] >= 1; }, 60000));
    const int takenBack = taken[1];
    ASSERT_TRUE(RunCycles(5, 60000));
    EXPECT_GT(taken[1], takenBack);
    ASSERT_NO_FATAL_FAILURE(StopAndWait());
    Report("device away and back");
    EXPECT_EQ(wrong, 0);
    EXPECT_GT(net.GetDevice(1)->LostRxCount(), 0);
}

TEST_F(FaultyPolling, PortThatVanishesEndsThisNetworkOnlyAndCleanly)
{
    // A second network on a line of its own, polling at the same time.
    auto otherHart = std::make_shared<sim::HartMultidrop>();
    auto otherDevice = otherHart->AddDevice(sim::DeviceKind::P350, 0);
    sim::SimLine otherLine(otherHart);
    ASSERT_TRUE(otherLine.Start());
    TComEngine otherEngine;
    otherEngine.SetComMode(tComM_SerialPort);
    otherEngine.SetPort(QString::fromStdString(otherLine.SlavePath()));
    otherEngine.SetWaitTimeout(150);
    otherEngine.SetGapTime(8);
    otherEngine.Open();
    ASSERT_TRUE(otherEngine.Connected());
    TestNetwork other;
    other.SetComEngine(&otherEngine);
    int otherDetected = 0, otherGood = 0, otherEnds = 0;
    other.OnEndOfDetect = [&](TObject*, uint8_t) { ++otherDetected; };
    other.OnPollingDeviceProgress = [&](TObject*, int, int, int state) { otherGood += state == 3 ? 1 : 0; };
    other.OnPollingDeviceEnd = [&](TObject*) { ++otherEnds; };
    ASSERT_EQ(other.Detect(0), nsr_Started);
    ASSERT_TRUE(RunUntil([&] { return otherDetected == 1; }, 15000));
    ASSERT_EQ(other.DeviceCount(), 1);
    other.ShowDeviceMeroAblak(0, 0, 0);
    ASSERT_TRUE(other.DevicesPollingOn_ATMeasWindowMode());

    // As the node window does: a vanished port ends whatever the network runs.
    QStringList terminated;
    engine.OnComEngineTerminatedError = [&](TObject*, const QString& text, int32_t code) {
        terminated << QStringLiteral("%1 (%2)").arg(text).arg(code);
        if (code == TComEngine::kPortTerminatedCode)
            net.TerminatedInProgressProcess();
    };
    ASSERT_TRUE(net.DevicesPollingOn_ATMeasWindowMode());
    ASSERT_TRUE(RunCycles(5, 60000));
    line->CloseMaster();
    ASSERT_TRUE(RunUntil([&] { return ends == 1 && !net.ActivityInProgress(); }, 15000));
    EXPECT_EQ(net.GetSystemStatus(), sys_stat_IDLE);
    EXPECT_EQ(terminated, QStringList { QStringLiteral("A kommunikációs port megszünt! (-1)") });

    // The dead line refuses new work without hanging; the other network never noticed.
    const int goodBefore = otherGood;
    if (net.DevicesPollingOn_ATMeasWindowMode()) {
        EXPECT_TRUE(RunUntil([&] { return ends == 2 && !net.ActivityInProgress(); }, 15000));
    }
    ASSERT_TRUE(RunUntil([&] { return otherGood > goodBefore + 5; }, 30000));
    EXPECT_EQ(otherEnds, 0);
    EXPECT_EQ(wrong, 0);
    other.DevicesPollingStop();
    ASSERT_TRUE(RunUntil([&] { return otherEnds == 1 && !other.ActivityInProgress(); }, 10000));
    otherEngine.Close();
    otherLine.Stop();
}

} // namespace
