// Detection and the device factory against simulated devices on a pty.
#include "NetworkLineSupport.h"
#include "core/HARTDeviceCodes.h"
#include "devices/DeviceModels.h"

using namespace nettest;

namespace {

// Runs address searches of a real network object over a pty against simulated devices and checks
// which requests go out, which devices are listed and which events and log rows come back. A test
// puts devices on the loop, calls StartLine, which opens the port and installs the recording
// handlers, then starts a detection and waits on the counters those handlers raise. Faults and
// replacement handlers go in after StartLine, because it creates the line and sets the handlers
// itself. The last test needs no line and asks the model lookup directly.
class Detection : public NetworkLine {};

// On a plain line and behind an adapter that echoes every request: the
// echoes change nothing, and a silent address counts as unanswered, never as
// a damaged answer.
class DetectionOnLine : public Detection, public ::testing::WithParamInterface<bool> {};

TEST_P(DetectionOnLine, TwoDevicesOverARangeInRequestOrder)
{
    // Addresses 0 and 2 are taken, so a search up to 3 meets a silent address between two devices
    // and another behind the last.
    auto p350 = hart->AddDevice(sim::DeviceKind::P350, 0);
    auto kr610 = hart->AddDevice(sim::DeviceKind::KR610, 2);
    ASSERT_NO_FATAL_FAILURE(StartLine());
    sim::FaultSettings f;
    f.echoRequest = GetParam();
    line->SetFaults(f);
    // Keeps the whole sequence, so a status that flickers or is reported twice fails the
    // comparison below as well as a wrong final one.
    std::vector<int> statuses;
    net.OnSystemStatusChanged = [&](TObject*, int s) { statuses.push_back(s); };
    ASSERT_TRUE(DetectAndWait(3));
    EXPECT_EQ(detectCount, 2);
    ASSERT_EQ(net.DeviceCount(), 2);
    EXPECT_EQ(net.GetDevice(0)->DeviceIdentData()->DevID(), p350->DeviceId());
    EXPECT_EQ(net.GetDevice(1)->DeviceIdentData()->DevID(), kr610->DeviceId());
    // The index is the place in the list, not the polling address: the device at address 2 is the
    // second found and gets 1.
    EXPECT_EQ(net.GetDevice(1)->Index(), 1);
    // Identity reads follow command 0 by long address; a silent address gets one retry.
    const QStringList expected { "0:0", "13", "12", "1:0", "1:0", "2:0", "13", "12", "3:0", "3:0" };
    // Short frames show as address:command and long ones as the bare command, so "0:0", "13", "12"
    // is one device found and read. With the echoing adapter the same list must come out.
    EXPECT_EQ(SeenCommands(), expected);
    EXPECT_EQ(net.GetDevice(0)->Tag().toStdString(), p350->Tag());
    EXPECT_EQ(statuses, (std::vector<int> { sys_stat_DETECTING, sys_stat_IDLE }));
    EXPECT_EQ(net.GetSystemStatus(), sys_stat_IDLE);
    EXPECT_FALSE(net.DetectingIsProgress());
    // One entry for address 1 and one for address 3, although both were asked twice: the error is
    // reported per address, not per request. Neither carries the "(end)" mark that StartLine's
    // handler adds to an error that ends the search.
    EXPECT_EQ(detectErrors, (QStringList { "No answer", "No answer" }));
}

INSTANTIATE_TEST_SUITE_P(Lines, DetectionOnLine, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return std::string(info.param ? "EchoingAdapter" : "Plain");
                         });

// As the node window does it: the identification run starts at the end of
// the detection. Tag, descriptor, date and message go over the line once.
TEST_F(Detection, IdentityIsReadOnceByDetectionAndTheRunAfterIt)
{
    auto p350 = hart->AddDevice(sim::DeviceKind::P350, 0);
    auto kr610 = hart->AddDevice(sim::DeviceKind::KR610, 2);
    ASSERT_NO_FATAL_FAILURE(StartLine());
    // Hides the fixture's member of the same name, which records the ends of single-device runs;
    // this one records batch runs.
    std::vector<bool> runEnds;
    net.OnDevicesBatchCMDEnd = [&](TObject*, bool error) { runEnds.push_back(error); };
    // Replaces the handler StartLine installed, so it has to keep detectEnds and detectCount
    // itself. Starting the run in here checks that the network already accepts one while it
    // reports the end of the detection.
    net.OnEndOfDetect = [&](TObject*, uint8_t count) {
        ++detectEnds;
        detectCount = count;
        EXPECT_EQ(net.GetTagsMessage(), nsr_Started);
    };
    // DetectAndWait would return at the end of the detection, but the requests are to be counted
    // after the batch run, so the wait is for that run's end.
    ASSERT_EQ(net.Detect(3), nsr_Started);
    ASSERT_TRUE(RunUntil([&] { return !runEnds.empty(); }, 30000));
    EXPECT_EQ(runEnds, std::vector<bool> { false });
    ASSERT_EQ(net.DeviceCount(), 2);
    const QStringList seen = SeenCommands();
    // Two devices read once make 2; if the run read the tag again, this would be 4.
    EXPECT_EQ(seen.count(QStringLiteral("13")), 2) << seen.join(QLatin1Char(' ')).toStdString();
    EXPECT_EQ(seen.count(QStringLiteral("12")), 2) << seen.join(QLatin1Char(' ')).toStdString();
    EXPECT_EQ(seen.count(QStringLiteral("1")), 2) << "the run's own reads stay";
    EXPECT_EQ(net.GetDevice(0)->Tag().toStdString(), p350->Tag());
    EXPECT_EQ(net.GetDevice(0)->Message().toStdString(), p350->Message());
    EXPECT_EQ(net.GetDevice(1)->Tag().toStdString(), kr610->Tag());
}

TEST_F(Detection, NoDeviceEndsWithZero)
{
    ASSERT_NO_FATAL_FAILURE(StartLine());
    ASSERT_TRUE(DetectAndWait(1));
    // The counter starts at -1, so 0 also shows that the end event came.
    EXPECT_EQ(detectCount, 0);
    EXPECT_EQ(net.DeviceCount(), 0);
    EXPECT_EQ(SeenCommands(), (QStringList { "0:0", "0:0", "1:0", "1:0" }));
}

TEST_F(Detection, OneDeviceAndProgressAlwaysOutOf63)
{
    hart->AddDevice(sim::DeviceKind::PQ450, 1);
    ASSERT_NO_FATAL_FAILURE(StartLine());
    std::vector<std::pair<int, int>> progress;
    THARTNetworkEventLinks link;
    link.OnDeviceSearchingProgress = [&](TObject*, int pos, int all, TFoundTypes found, const QString&) {
        // The search goes up to address 2, yet the total reported stays 63, the highest polling
        // address, and does not follow the range asked for.
        EXPECT_EQ(all, 63);
        progress.push_back({ pos, found });
    };
    net.RegisterLink(&link);
    ASSERT_TRUE(DetectAndWait(2));
    EXPECT_EQ(detectCount, 1);
    // The position is the polling address: 1 holds the device and 2 is silent. The casts give the
    // pairs the element type of the recorded list.
    EXPECT_NE(std::find(progress.begin(), progress.end(), std::make_pair(1, int(f_found))), progress.end());
    EXPECT_NE(std::find(progress.begin(), progress.end(), std::make_pair(2, int(f_notfound))), progress.end());
}

TEST_F(Detection, SameDeviceAtTwoAddressesIsListedOnce)
{
    sim::DeviceConfig a { sim::DeviceKind::P350, 0, 0x2A0001, 0 };
    // The copy keeps type and ID and changes just the address, so both answers name the same
    // device.
    sim::DeviceConfig b = a;
    b.pollingAddress = 1;
    hart->AddDevice(a);
    hart->AddDevice(b);
    ASSERT_NO_FATAL_FAILURE(StartLine());
    ASSERT_TRUE(DetectAndWait(1));
    EXPECT_EQ(net.DeviceCount(), 1);
    const QStringList rows = LogRows(QStringLiteral("SYS")).filter(QStringLiteral("already in the list!"));
    EXPECT_EQ(rows.size(), 1);
    const auto& com = log.ComRows();
    // LogRows returns the message text alone, so the raw rows are searched to check the warning
    // class too.
    EXPECT_TRUE(std::any_of(com.begin(), com.end(), [](const TLogRow& r) {
        return r.Message.contains(QStringLiteral("already in the list!")) && r.Class == LogClass_Warning;
    }));
}

TEST_F(Detection, SameIdOfAnotherTypeIsAnotherDevice)
{
    // Only manufacturer, type and ID together name one device.
    hart->AddDevice(sim::DeviceConfig { sim::DeviceKind::P350, 0, 0x2A0001, 0 });
    hart->AddDevice(sim::DeviceConfig { sim::DeviceKind::KR610, 1, 0x2A0001, 0 });
    ASSERT_NO_FATAL_FAILURE(StartLine());
    ASSERT_TRUE(DetectAndWait(1));
    EXPECT_EQ(net.DeviceCount(), 2);
}

TEST_F(Detection, DamagedAnswerIsResentAndThenSucceeds)
{
    hart->AddDevice(sim::DeviceKind::P350, 0);
    ASSERT_NO_FATAL_FAILURE(StartLine());
    sim::FaultSettings f;
    // One reply is damaged, the first of the detection, since nothing has been asked before; the
    // resend then gets a good one.
    f.badCheckCount = 1;
    line->SetFaults(f);
    ASSERT_TRUE(DetectAndWait(0));
    EXPECT_EQ(net.DeviceCount(), 1);
    // Only the first two requests are compared, because the identity reads follow them once the
    // device is found.
    EXPECT_EQ(SeenCommands().mid(0, 2), (QStringList { "0:0", "0:0" }));
    EXPECT_TRUE(LogRows(QStringLiteral("FERR")).contains(QStringLiteral("HART: CRC")));
}

TEST_F(Detection, AnswersDamagedBeyondTheResendsCountAsFrameError)
{
    hart->AddDevice(sim::DeviceKind::P350, 0);
    ASSERT_NO_FATAL_FAILURE(StartLine());
    sim::FaultSettings f;
    // Far more than the requests this search sends, so no good reply gets through.
    f.badCheckCount = 100;
    line->SetFaults(f);
    ASSERT_TRUE(DetectAndWait(0));
    EXPECT_EQ(net.DeviceCount(), 0);
    // Built from the network's own limit so that it follows the setting: a limit of 3 would give 5
    // requests.
    EXPECT_EQ(SeenCommands().count(QStringLiteral("0:0")), 1 + net.MaxReSendRetryNum() + 1);
    EXPECT_TRUE(detectErrors.contains(QStringLiteral("Frame error")));
}

TEST_F(Detection, SpecialDetectRangeRules)
{
    hart->AddDevice(sim::DeviceKind::P350, 0);
    ASSERT_NO_FATAL_FAILURE(StartLine());
    EXPECT_EQ(net.SpecialDetect(1, false, 10, 5, false), nsr_BadRange);
    // This range is in order, unlike the one before; it is refused because it starts above 63.
    EXPECT_EQ(net.SpecialDetect(1, false, 64, 70, false), nsr_BadRange);
    EXPECT_EQ(net.GetSystemStatus(), sys_stat_IDLE);
    EXPECT_FALSE(net.DetectingIsProgress());
    // An end above 63 is cut to 63 rather than refused, as long as the start is valid.
    ASSERT_EQ(net.SpecialDetect(1, true, 0, 200, false), nsr_Started);
    EXPECT_EQ(net.AktMaxDetectIndex(), 63);
    ASSERT_TRUE(RunUntil([&] { return detectEnds == 1; }, 20000));
    // Only-first: ends right after the first device.
    EXPECT_EQ(net.DeviceCount(), 1);
    // A search that went on would show "1:0" behind the identity reads.
    EXPECT_EQ(SeenCommands(), (QStringList { "0:0", "13", "12" }));
}

TEST_F(Detection, CancelWithConsentEndsWithoutProgress)
{
    ASSERT_NO_FATAL_FAILURE(StartLine());
    int progressAfterCancel = 0;
    bool cancelled = false;
    // Adds 0 until the flag is set and 1 for every report after it.
    net.OnDeviceSearchingProgress = [&](TObject*, int, int, TFoundTypes, const QString&) { progressAfterCancel += cancelled; };
    bool asked = false;
    net.OnDetectCancelByUserEnabled = [&](TObject*, uint8_t, bool& enabled) {
        asked = true;
        // The flag arrives already true, and leaving it so is the consent.
        EXPECT_TRUE(enabled);
    };
    // The silent exchange under way ends first (answer time-out and retry):
    // only then is the user asked, so the forcing time-out must not come first.
    net.SetCancelTimeOutMs(10000);
    // No device is on the loop, so the cancel meets a silent exchange. Two tries at StartLine's
    // 1000 ms take about 2 s, longer than its 400 ms cancel time-out but well within 10000.
    ASSERT_EQ(net.Detect(20), nsr_Started);
    net.DetectCancel();
    cancelled = true;
    ASSERT_TRUE(RunUntil([&] { return detectCancels == 1; }, 20000));
    EXPECT_TRUE(asked);
    EXPECT_EQ(progressAfterCancel, 0);
    // A cancelled search reports the cancel in place of the normal end, not both.
    EXPECT_EQ(detectEnds, 0);
    EXPECT_EQ(net.GetSystemStatus(), sys_stat_IDLE);
}

TEST_F(Detection, ThrowingLinkDoesNotStopTheOthers)
{
    hart->AddDevice(sim::DeviceKind::P350, 0);
    ASSERT_NO_FATAL_FAILURE(StartLine());
    THARTNetworkEventLinks bad, good;
    bad.OnDeviceSearchingEnd = [](TObject*, uint8_t) { throw std::runtime_error("observer failed"); };
    int goodEnds = 0;
    good.OnDeviceSearchingEnd = [&](TObject*, uint8_t) { ++goodEnds; };
    // The throwing link is registered ahead of the good one, so a walk in that order which broke
    // off at the exception would never reach the second.
    net.RegisterLink(&bad);
    net.RegisterLink(&good);
    ASSERT_TRUE(DetectAndWait(0));
    EXPECT_EQ(goodEnds, 1);
    EXPECT_EQ(detectEnds, 1);
    // The failure is not swallowed: the log tells what the observer threw.
    const auto& com = log.ComRows();
    EXPECT_TRUE(std::any_of(com.begin(), com.end(), [](const TLogRow& r) {
        return r.Message.contains(QStringLiteral("observer failed")) && r.Class == LogClass_Warning;
    }));
}

TEST_F(Detection, LostPortBreaksDetectionOffKeepingTheDevicesFound)
{
    hart->AddDevice(sim::DeviceKind::P350, 0);
    ASSERT_NO_FATAL_FAILURE(StartLine());
    net.OnDeviceSearchingProgress = [this](TObject*, int position, int, TFoundTypes, const QString&) {
        // By position 2 the device at address 0 has been found, and most of the range up to 10 is
        // still ahead.
        if (position == 2)
            line->CloseMaster(); // unplugged while searching
    };
    ASSERT_EQ(net.Detect(10), nsr_Started);
    // DetectAndWait would run into its time-out here, since a search broken off this way raises no
    // end event.
    ASSERT_TRUE(RunUntil([&] { return !net.DetectingIsProgress(); }, 20000));
    EXPECT_EQ(detectEnds, 0);
    ASSERT_FALSE(detectErrors.filter(QStringLiteral("(end)")).isEmpty());
    EXPECT_EQ(net.DeviceCount(), 1);
    EXPECT_EQ(net.GetSystemStatus(), sys_stat_IDLE);
}

TEST_F(Detection, FactoryMakesNodesOnlyForSupportedTypes)
{
    hart->AddDevice(sim::DeviceKind::Hart5, 0);
    hart->AddDevice(sim::DeviceKind::P350, 1);
    hart->AddDevice(sim::DeviceKind::PL350, 2);
    hart->AddDevice(sim::DeviceKind::KR610, 3);
    ASSERT_NO_FATAL_FAILURE(StartLine());
    ASSERT_TRUE(DetectAndWait(3));
    ASSERT_EQ(net.DeviceCount(), 3);
    EXPECT_EQ(LogRows(QStringLiteral("SYS")).filter(QStringLiteral("but not supported!")).size(), 1);
    // The unsupported device's identity reads are skipped.
    EXPECT_EQ(SeenCommands().mid(0, 2), (QStringList { "0:0", "1:0" }));
    for (int i = 0; i < 3; ++i) {
        TDev_HartGeneric* node = net.GetDevice_(i);
        // ResourceOverride is empty here, so each node loads the list named by its own model.
        EXPECT_GT(node->DeviceParameterHolder()->Parameters()->Count(), 0) << i;
        EXPECT_TRUE(node->IsDevicePossibleSaveANDLoadSettings());
        EXPECT_TRUE(node->IsDeviceHasStatusWindow()); // revision 7
    }
}

TEST_F(Detection, MissingParameterListRefusesTheNodeAndDetectionGoesOn)
{
    hart->AddDevice(sim::DeviceKind::P350, 0);
    hart->AddDevice(sim::DeviceKind::KR610, 1);
    ASSERT_NO_FATAL_FAILURE(StartLine());
    net.ResourceOverride = QStringLiteral("NoSuchList");
    ASSERT_TRUE(DetectAndWait(1));
    EXPECT_EQ(detectCount, 0);
    EXPECT_EQ(net.GetSystemStatus(), sys_stat_IDLE);
    // One row for each device: the second shows that the search went on after the first node was
    // refused.
    EXPECT_EQ(LogRows(QStringLiteral("ERR")).filter(QStringLiteral("Parameters data Resource not found!")).size(), 2);
}

TEST_F(Detection, RunsAreRefusedWhileDetecting)
{
    hart->AddDevice(sim::DeviceKind::P350, 0);
    ASSERT_NO_FATAL_FAILURE(StartLine());
    // This search raises detectEnds to 1, which is why the wait at the bottom is for 2.
    ASSERT_TRUE(DetectAndWait(0));
    ASSERT_EQ(net.Detect(5), nsr_Started);
    EXPECT_EQ(net.Detect(5), nsr_Busy);
    EXPECT_EQ(net.GetTagsMessage(), nsr_Busy);
    EXPECT_FALSE(net.DevicesPollingOn_ATMeasWindowMode());
    // Lets the running search finish, so that TearDown does not close the port under it.
    ASSERT_TRUE(RunUntil([&] { return detectEnds == 2; }, 20000));
}

TEST(DeviceFactory, ModelByManufacturerAndType)
{
    struct Case {
        uint16_t factory;
        uint16_t type;
        bool supported;
    };
    using namespace hartcodes;
    // Neither code decides alone: the same P350 type is supported under two manufacturers and
    // refused under two others, and a supported manufacturer still has a type that is refused.
    for (Case c : { Case { kMakerManufacturerCode, kDevTypeP350, true }, Case { kMakerManufacturerCode, kDevTypePL350, true },
                    Case { kMakerManufacturerCode, kDevTypePQ450, true }, Case { kMakerManufacturerCode, kDevTypeKR610, true },
                    Case { kPartnerManufacturerCode, kDevTypeP350, true }, Case { kMakerManufacturerCode, kDevTypeZB710, false },
                    Case { kKestromManufacturerCode, kDevTypeP350, false }, Case { 0x26, kDevTypeP350, false } }) {
        // Prints both codes, because a failure inside the loop would not otherwise tell which case
        // it was.
        EXPECT_EQ(ZorDeviceModelOf(c.factory, c.type) != nullptr, c.supported) << c.factory << "/" << c.type;
    }
}

} // namespace
