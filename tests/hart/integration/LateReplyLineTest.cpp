// A reply held back past the next request (as a slow adapter hands over a
// late one) is not taken as that request's answer: not for another parameter
// or point of the same device, not from another device, not at detection and
// not while polling. The stray is dropped, logged once and counted, and the
// request takes its own reply. The simulator holds the reply on the line.
#include "NetworkLineSupport.h"

#include "devices/HARTZorKR610.h"
#include "devices/HARTZorP350.h"
#include "hart/HARTZorGeneric.h"
#include "sim/MakerDevice.h"
#include "sim/SimCli.h"
#include "tables/VMTContainer.h"

#include <algorithm>

using namespace nettest;

namespace {

// Runs the network code against simulated devices while the line holds one chosen reply back until
// another request is out. A test sets up and detects its devices, arms the fault with Hold, starts
// a batch, a single command or polling, and waits for the end. It then compares the engines'
// values with those set in the simulator and checks the stray counters and log rows. The detection
// test arms the fault before the devices are known, so it does the set-up steps itself.
// HeldReplyCameLate proves that the fault really took place; without it a test could pass on
// undisturbed traffic.
class LateReply : public NetworkLine {
protected:
    // Puts the devices at poll addresses 0, 1 and so on, and detects up to the last of them. A
    // factory already set by the test is kept. The ASSERTs here leave only this method, so callers
    // wrap it in ASSERT_NO_FATAL_FAILURE.
    void SetUpDevices(std::vector<sim::DeviceKind> kinds)
    {
        // The model engines, as the program's nodes have them, in the order detection finds the devices.
        if (!net.EngineFactory)
            net.EngineFactory = [kinds, next = std::make_shared<size_t>(0)]() -> std::unique_ptr<THART_Generic> {
                // The counter is shared, so copies of the factory go on counting together. Calls
                // beyond the list get the last kind: with two kinds, a third call uses index 1.
                const sim::DeviceKind kind = kinds.at(std::min((*next)++, kinds.size() - 1));
                if (kind == sim::DeviceKind::KR610)
                    return std::make_unique<THART_ZorKR610>();
                return std::make_unique<THART_ZorP350>();
            };
        for (size_t i = 0; i < kinds.size(); ++i)
            devices.push_back(std::dynamic_pointer_cast<sim::MakerDevice>(hart->AddDevice(kinds[i], uint8_t(i))));
        ASSERT_NO_FATAL_FAILURE(StartLine());
        ASSERT_TRUE(DetectAndWait(uint8_t(kinds.size() - 1)));
        ASSERT_EQ(net.DeviceCount(), int(kinds.size()));
        // Detection has its own requests and log rows; they are cleared so that later checks see
        // the test's traffic alone.
        line->ClearRecords();
        log.Clear_Log();
    }
    // The reply to the next request of cmd (first data byte, device) is held past the next other request.
    void Hold(int cmd, int firstDataByte, uint32_t deviceId, int answerDelayMs = 0)
    {
        // Starts from default settings, so nothing of an earlier Hold is carried over.
        sim::FaultSettings f;
        f.answerDelayMs = answerDelayMs;
        f.heldReply = {cmd, firstDataByte, deviceId, 1};
        line->SetFaults(f);
    }
    // Finds the rows by the wording of the warning; if that text changes, the list is empty and
    // the row counts fail.
    QStringList StrayRows() const { return LogRows(QStringLiteral("WARNING")).filter(QStringLiteral("not the answer awaited")); }
    std::string Trace() const
    {
        std::string out;
        for (const auto& r : line->Requests())
            out += sim::DescribeFrame(r.bytes, false) + "\n";
        return out + LogRows(QStringLiteral("WARNING")).join(QLatin1Char('\n')).toStdString();
    }
    // The held reply went out while a later request was outstanding.
    bool HeldReplyCameLate() const
    {
        const auto requests = line->Requests();
        const auto replies = line->Replies();
        // A reply names the index of the request it answers. If it answers request 0 but goes out
        // after request 1, it is late. Negative indexes are left out before the cast, and a reply
        // to the last request has no later one to compare with.
        for (const auto& r : replies)
            if (r.answers >= 0 && size_t(r.answers) + 1 < requests.size() && r.time > requests[size_t(r.answers) + 1].time)
                return true;
        return false;
    }
    QString Key(int device) const
    {
        const TDeviceIdentData& id = *net.GetDevice(device)->DeviceIdentData();
        // Builds the device key as the log rows write it, in hexadecimal padded with zeros: type
        // 0xA1 becomes a1, and an ID of 0x1001 becomes 001001.
        return QStringLiteral("%1.%2.%3")
            .arg(id.FactoryID(), 2, 16, QLatin1Char('0'))
            .arg(id.TypeID(), 2, 16, QLatin1Char('0'))
            .arg(id.DevID(), 6, 16, QLatin1Char('0'));
    }
    // The simulator's side of the devices; an index here means the same device as in
    // net.GetDevice.
    std::vector<std::shared_ptr<sim::MakerDevice>> devices;
};

struct TSpacing {
    const char* name;
    int answerDelayMs; // 0: the held reply and the awaited one arrive as one answer
};

// GoogleTest finds this by argument lookup and prints the name instead of the raw bytes of the
// struct.
void PrintTo(const TSpacing& s, std::ostream* os)
{
    *os << s.name;
}

// A class of its own, because TEST_P needs the parameter interface while the other tests run once
// without a parameter.
class LateParameterReply : public LateReply, public ::testing::WithParamInterface<TSpacing> {};

} // namespace

TEST_P(LateParameterReply, ForAnotherParameterIsNotTakenAndEachParameterGetsItsOwnValue)
{
    ASSERT_NO_FATAL_FAILURE(SetUpDevices({sim::DeviceKind::P350}));
    // Two clearly different values, so that a reply taken for the wrong parameter shows at once.
    devices[0]->SetParam(4, 12.5);
    devices[0]->SetParam(5, 0.75);
    auto* zor = dynamic_cast<THART_ZorGeneric*>(net.GetDevice(0));
    ASSERT_TRUE(zor);
    // Leaves P04 and P05 as the only ones to read. Both use command 131, so the request after the
    // held one cannot be told from it by its command number.
    zor->ClearParamTableChecked();
    zor->SetParamChecked(4, true);
    zor->SetParamChecked(5, true);
    zor->PrepareParamReadBatch();
    Hold(131, 4, devices[0]->DeviceId(), GetParam().answerDelayMs);
    ASSERT_EQ(net.StartSingleBatchCommandList(0, sys_stat_GETParams), nsr_Started);
    ASSERT_TRUE(WaitRunEnd());
    EXPECT_EQ(runEnds, std::vector<bool> {false}) << Trace();
    EXPECT_EQ(line->Tally().held, 1);
    EXPECT_TRUE(HeldReplyCameLate()) << Trace();
    EXPECT_DOUBLE_EQ(zor->GetParam(4).Value, 12.5);
    EXPECT_DOUBLE_EQ(zor->GetParam(5).Value, 0.75) << "P05 holds its own value, not the late P04 reply's\n" << Trace();
    EXPECT_EQ(net.StrayRepliesDropped(), 1);
    EXPECT_EQ(zor->StrayRxCount(), 1);
    const QStringList rows = StrayRows();
    ASSERT_EQ(rows.size(), 1) << Trace();
    // The row has to name both sides: P04 as what the stray answers and P05 as what was awaited.
    EXPECT_TRUE(rows[0].contains(QStringLiteral("Cmd 131 (P04)"))) << rows[0].toStdString();
    EXPECT_TRUE(rows[0].contains(QStringLiteral("Cmd 131 (P05) to ") + Key(0))) << rows[0].toStdString();
}

// With 0 the engine has to find its own reply behind the stray within one answer; with 300 ms the
// stray arrives alone and the wait must go on after it.
INSTANTIATE_TEST_SUITE_P(Spacing, LateParameterReply,
                         ::testing::Values(TSpacing {"InOneAnswer", 0}, TSpacing {"AheadOfIt", 300}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(LateReply, FromAnotherDeviceIsNotTakenForTheSameCommand)
{
    ASSERT_NO_FATAL_FAILURE(SetUpDevices({sim::DeviceKind::P350, sim::DeviceKind::KR610}));
    devices[0]->SetLevel(2.25);
    devices[1]->SetLevel(7.5);
    auto* p350 = dynamic_cast<THART_ZorP350*>(net.GetDevice(0));
    auto* kr610 = dynamic_cast<THART_ZorKR610*>(net.GetDevice(1));
    ASSERT_TRUE(p350 && kr610);
    // Holds the KR610's reply, which then comes out while the P350 awaits its answer to the same
    // command; only the address tells the two apart.
    Hold(141, -1, devices[1]->DeviceId());
    ASSERT_TRUE(kr610->ReadDeviceVariablesExtCmd141());
    ASSERT_EQ(net.SendOneCmd(1), nsr_Started);
    ASSERT_TRUE(WaitRunEnd(1));
    ASSERT_TRUE(p350->ReadDeviceVariablesExtCmd141());
    ASSERT_EQ(net.SendOneCmd(0), nsr_Started);
    // The count runs over the whole test, so the second run is awaited as 2.
    ASSERT_TRUE(WaitRunEnd(2));
    EXPECT_EQ(runEnds, (std::vector<bool> {false, false})) << Trace();
    EXPECT_TRUE(HeldReplyCameLate()) << Trace();
    // The KR610's request and its retry; the P350's once: it waited for its own reply.
    EXPECT_EQ(SeenCommands(), (QStringList {"141", "141", "141"})) << Trace();
    EXPECT_NEAR(p350->VariablesExtHolder()->LevelValue(), 2.25, 1e-4) << "the P350's own level";
    EXPECT_NEAR(kr610->VariablesExtHolder()->LevelValue(), 7.5, 1e-4);
    // The stray counts for the engine that was waiting, not for the device that sent it.
    EXPECT_EQ(p350->StrayRxCount(), 1);
    EXPECT_EQ(kr610->StrayRxCount(), 0);
    const QStringList rows = StrayRows();
    ASSERT_EQ(rows.size(), 1) << Trace();
    EXPECT_TRUE(rows[0].startsWith(QStringLiteral("Reply of ") + Key(1) + QStringLiteral(" to Cmd 141"))) << rows[0].toStdString();
    EXPECT_TRUE(rows[0].contains(QStringLiteral("(Cmd 141 to ") + Key(0) + QLatin1Char(')'))) << rows[0].toStdString();
}

TEST_F(LateReply, ForAnotherTablePointIsNotTaken)
{
    // Set before SetUpDevices, which installs its own factory only where none is present.
    net.EngineFactory = [] { return std::make_unique<THART_ZorGeneric>(); };
    ASSERT_NO_FATAL_FAILURE(SetUpDevices({sim::DeviceKind::P350}));
    const std::vector<sim::LinPoint> points {{1.0f, 2.0f}, {3.0f, 6.5f}, {5.0f, 9.25f}};
    devices[0]->SetLinearisation(points);
    auto* zor = dynamic_cast<THART_ZorGeneric*>(net.GetDevice(0));
    ASSERT_TRUE(zor);
    zor->PrepareVMTReadBatch();
    // The first data byte is the point number, counted from 1, so this holds point 2 and the next
    // request asks for point 3.
    Hold(133, 2, devices[0]->DeviceId());
    ASSERT_EQ(net.StartSingleBatchCommandList(0, sys_stat_GETVMT), nsr_Started);
    ASSERT_TRUE(WaitRunEnd());
    EXPECT_EQ(runEnds, std::vector<bool> {false}) << Trace();
    EXPECT_TRUE(HeldReplyCameLate()) << Trace();
    ASSERT_EQ(zor->VMTPointCount(), 3);
    for (int p = 0; p < 3; ++p) {
        const TVMTItem* item = zor->VMT_Table()->Items(p);
        ASSERT_TRUE(item);
        // Item p is point p + 1. Had the late reply been taken, point 3 would show 3.0 and 6.5
        // instead of 5.0 and 9.25.
        EXPECT_FLOAT_EQ(item->InputValue(), points[size_t(p)].in) << "point " << p + 1;
        EXPECT_FLOAT_EQ(item->OutputValue(), points[size_t(p)].out) << "point " << p + 1;
    }
    EXPECT_EQ(zor->StrayRxCount(), 1);
    const QStringList rows = StrayRows();
    ASSERT_EQ(rows.size(), 1) << Trace();
    EXPECT_TRUE(rows[0].contains(QStringLiteral("Cmd 133 (point 2)"))) << rows[0].toStdString();
    EXPECT_TRUE(rows[0].contains(QStringLiteral("Cmd 133 (point 3)"))) << rows[0].toStdString();
}

TEST_F(LateReply, AtDetectionIsNotTakenAndBothDevicesAreListed)
{
    // Added by hand, because SetUpDevices would finish detection before the fault could be armed.
    devices.push_back(std::dynamic_pointer_cast<sim::MakerDevice>(hart->AddDevice(sim::DeviceKind::P350, 0)));
    devices.push_back(std::dynamic_pointer_cast<sim::MakerDevice>(hart->AddDevice(sim::DeviceKind::KR610, 1)));
    ASSERT_NO_FATAL_FAILURE(StartLine());
    // The first device's command-0 reply comes while its tag read is awaited.
    Hold(0, -1, 0);
    ASSERT_TRUE(DetectAndWait(1));
    EXPECT_EQ(detectCount, 2);
    EXPECT_TRUE(HeldReplyCameLate()) << Trace();
    EXPECT_EQ(net.StrayRepliesDropped(), 1);
    ASSERT_EQ(net.DeviceCount(), 2);
    EXPECT_EQ(net.GetDevice(0)->DeviceIdentData()->DevID(), devices[0]->DeviceId());
    EXPECT_EQ(net.GetDevice(1)->DeviceIdentData()->DevID(), devices[1]->DeviceId());
    // The late reply to command 0 arrives during the tag read, so a wrong match would spoil the
    // tag.
    EXPECT_EQ(net.GetDevice(0)->Tag(), QString::fromStdString(devices[0]->Tag())) << "the tag of the device's own reply";
    EXPECT_EQ(StrayRows().size(), 1) << Trace();
    // Nothing asked twice but the request whose reply was held.
    EXPECT_EQ(SeenCommands(), (QStringList {"0:0", "0:0", "13", "12", "1:0", "13", "12"})) << Trace();
}

namespace {

// The P350 and the KR610 polled, the P350's echo amplitude (P72) and TOT1
// (P77) read with its measured values, as its trend window reads them.
class LatePollingReply : public LateReply {
protected:
    // Returns after one finished pass, so the fault is later armed in running polling and not at
    // its start.
    void StartPolling()
    {
        ASSERT_NO_FATAL_FAILURE(SetUpDevices({sim::DeviceKind::P350, sim::DeviceKind::KR610}));
        devices[0]->SetLevel(4.0);
        auto* p350 = dynamic_cast<THART_ZorGeneric*>(net.GetDevice(0));
        ASSERT_TRUE(p350);
        for (int n : {72, 77}) {
            TPollingParamItem* item = p350->PollingParameterHolder()->PollingParameterTable()->FoundItem(n);
            ASSERT_TRUE(item) << n;
            item->SetChecked(true);
        }
        net.ShowDeviceMeroAblak(0, 0, 0);
        net.ShowDeviceMeroAblak(1, 0, 0);
        net.OnPollingDeviceProgress = [this](TObject*, int dev, int, int state) { states.emplace_back(dev, state); };
        net.OnPollingDeviceEnd = [this](TObject*) { ++ends; };
        ASSERT_TRUE(net.DevicesPollingOn_ATMeasWindowMode());
        ASSERT_TRUE(WaitPasses(0, 1));
    }
    int Passes(int dev, int state) const
    {
        return int(std::count(states.begin(), states.end(), std::pair<int, int>(dev, state)));
    }
    bool WaitPasses(int dev, int n)
    {
        // Counts from the passes already seen: with three so far and n = 2 it waits for five.
        // State 13, a pass that did not read everything, counts as well, so it shows in the final
        // check and not as a timeout.
        const int until = Passes(dev, 12) + Passes(dev, 13) + n;
        return RunUntil([&] { return Passes(dev, 12) + Passes(dev, 13) >= until; }, 30000);
    }
    void Stop()
    {
        net.DevicesPollingStop();
        // Waits for the end message and for the line to go idle, so the checks that follow read
        // values that no longer change.
        ASSERT_TRUE(RunUntil([&] { return ends == 1 && !net.ActivityInProgress(); }, 10000));
    }
    std::vector<std::pair<int, int>> states;
    int ends = 0;
};

} // namespace

TEST_F(LatePollingReply, EchoAmplitudeReplyIsNotTakenForTOT1)
{
    ASSERT_NO_FATAL_FAILURE(StartPolling());
    states.clear();
    // Every value P77 takes while polling, answer by answer.
    auto* zor = dynamic_cast<THART_ZorGeneric*>(net.GetDevice(0));
    std::vector<double> tot1;
    net.OnDeviceChanged = [&](TObject*, THART_Generic* e, TSystemStatus) {
        // Watches each answer, since a wrong value in P77 would be overwritten by the next pass
        // and be gone by the final check.
        if (e == zor && e->CmdReceived() == 131 && zor->LastRDWRIndex() == 77)
            tot1.push_back(zor->GetParam(77).Value);
    };
    // P72 and P77 are both read with command 131, so a late P72 reply could pass for the answer to
    // P77.
    Hold(131, 72, devices[0]->DeviceId());
    ASSERT_TRUE(RunUntil([&] { return line->Tally().held == 1; }, 30000));
    // The held reply is released only by later requests, so two more passes of each device give it
    // time to arrive and to do its damage.
    ASSERT_TRUE(WaitPasses(0, 2));
    ASSERT_TRUE(WaitPasses(1, 2));
    ASSERT_NO_FATAL_FAILURE(Stop());
    EXPECT_TRUE(HeldReplyCameLate()) << Trace();
    TPollingParamItems* polled = dynamic_cast<THART_ZorGeneric*>(net.GetDevice(0))->PollingParameterHolder()->PollingParameterTable();
    EXPECT_NEAR(polled->GetValue(77), devices[0]->Totaliser(1), 1e-3) << "TOT1 shows TOT1, not the echo amplitude";
    // Without a single recorded answer the loop below would pass while checking nothing.
    ASSERT_FALSE(tot1.empty());
    for (double v : tot1)
        EXPECT_NEAR(v, devices[0]->Totaliser(1), 1e-3) << "no answer of the pass put another value into P77";
    EXPECT_NEAR(polled->GetValue(72), dynamic_cast<THART_ZorP350*>(net.GetDevice(0))->VariablesExtHolder()->P72Value_SelectedPeakAmplIndB(),
                1e-3)
        << "the echo amplitude, as the P350's command 141 reports it";
    EXPECT_EQ(net.StrayRepliesDropped(), 1);
    EXPECT_EQ(net.GetDevice(0)->StrayRxCount(), 1);
    EXPECT_EQ(StrayRows().size(), 1) << Trace();
    EXPECT_EQ(Passes(0, 13) + Passes(1, 13), 0) << "every pass read all it asked for";
    EXPECT_EQ(net.GetDevice(0)->WrongCRCErrorRxCount() + net.GetDevice(1)->WrongCRCErrorRxCount(), 0)
        << "the stray is no failed answer";
}
