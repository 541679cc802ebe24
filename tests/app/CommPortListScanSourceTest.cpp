/*
 * Tests how a port list's scan states and port events reach a splash screen through the scan
 * source. The fixture builds a list on a fake platform and listens to it twice, once directly and
 * once through the source, so the two records can be compared. Scans run on their own thread, so a
 * test has to pump the event loop until the end is reported.
 */
#include "app/CommPortListScanSource.h"

#include "../comm/FakeCommPortListPlatform.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <gtest/gtest.h>

namespace {

// Processes events between checks, because reports queued for the main thread would otherwise
// never be delivered. Gives up with false after ms milliseconds, and checks the condition before
// the deadline.
bool WaitUntil(const std::function<bool()>& done, int ms = 20000)
{
    const QDeadlineTimer deadline(ms);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

// States in neither list are expected to step the bar on.
TEST(SplashStepOfProgressState, EveryStateMovesTheBarAsTheMainFormExpects)
{
    const QList<TCommUpdateProgressStates> off = {prst_Wait, prst_SearchPortNext, prst_OKFoundPort, prst_TestPortUsedOther,
        prst_USBMODEMUpdateSearch, prst_TestUSBModemIsZorvaneModem, prst_USBMODEMTestPortUsedOther, prst_TestUSBAndBTPairIsOk};
    const QList<TCommUpdateProgressStates> none = {prst_IDLE, prst_PortDisappeared, prst_StartUpdateItem, prst_EndUpdateItem,
        prst_USBMODEMSearch, prst_USBMODEMPortDisappeared, prst_SearchBluetoothBLEDevices, prst_WaitSearchBluetoothBLEDevices,
        prst_SearchEndBluetoothBLEDevices, prst_FoundBluetoothBLEDevice};
    int stepsOn = 0;
    for (int s = prst_IDLE; s <= prst_FoundBluetoothBLEDevice; ++s) {
        const auto state = static_cast<TCommUpdateProgressStates>(s);
        const TSplashStep expected = off.contains(state) ? TSplashStep::StepOff
            : none.contains(state)                       ? TSplashStep::None
                                                         : TSplashStep::StepOn;
        EXPECT_EQ(SplashStepOfProgressState(state), expected) << "state " << s;
        stepsOn += expected == TSplashStep::StepOn;
    }
    // Pins the number of forward steps: a state added inside the range but put in neither list
    // raises it to 20 and fails here.
    EXPECT_EQ(stepsOn, 19);
}

// Source is declared after List and so is destroyed before it.
class CommPortListScanSourceTest : public ::testing::Test {
public:
    void SetUp() override
    {
        // The second port and the USB node share the name ttyUSB0, so the list can match them.
        Fake.System->Ports = {{"\\Device\\Serial0", "ttyS0"}, {"FT232R USB UART", "ttyUSB0"}};
        Fake.System->Usb->Nodes = {FtdiNode("ttyUSB0", "TQM719-2 0815")};
        List = std::make_unique<TCommunicationPortList>(nullptr, Fake.Make());
        // Keeps the Bluetooth discovery down to 20 ms so that it does not hold up each scan.
        List->BluetoothBLSettings()->SetMaxDiscoveryTimeInMiliSec(20);
        // What the list itself reports, to compare the source's steps with.
        Raw.OnUpdateProgressCommList = [this](TObject*, const QString& text, TCommUpdateProgressStates s) {
            RawStates << s;
            RawTexts << text;
        };
        List->RegisterEventLink(&Raw);
        Source = std::make_unique<TCommPortListScanSource>(List.get());
        Source->OnStartUpdate = [this] { Events << "start"; };
        Source->OnUpdateProgress = [this](const QString& text, TSplashStep step) {
            Texts << text;
            Steps << step;
            // Once one report comes on another thread this stays false, so a later good report
            // cannot hide it.
            OnMainThread = OnMainThread && QThread::currentThread() == qApp->thread();
        };
        Source->OnEndUpdate = [this] { Events << "end"; };
        Source->OnDevicesPortArrived = [this](const QString& p) { Events << "+" + p; };
        Source->OnDevicesPortRemoved = [this](const QString& p) { Events << "-" + p; };
    }

    TFakeBackends Fake;
    std::unique_ptr<TCommunicationPortList> List;
    TCommPortListEventLink Raw;
    std::unique_ptr<TCommPortListScanSource> Source;
    QList<TCommUpdateProgressStates> RawStates;
    QStringList RawTexts, Texts, Events;
    QList<TSplashStep> Steps;
    bool OnMainThread = true;
};

TEST_F(CommPortListScanSourceTest, ScanReportsEachStateAsAStepOnTheMainThread)
{
    Source->StartScan();
    // StartScan returns while the scan is still going; the end is only seen after events are
    // pumped.
    EXPECT_TRUE(List->IsRefreshUpdateProgress()) << "the scan runs on its thread";
    ASSERT_TRUE(WaitUntil([this] { return Events.contains("end"); }));
    EXPECT_TRUE(OnMainThread);
    EXPECT_EQ(Events, (QStringList {"start", "end"}));
    ASSERT_FALSE(RawStates.isEmpty());
    EXPECT_EQ(Texts, RawTexts);
    QList<TSplashStep> expected;
    for (TCommUpdateProgressStates s : RawStates)
        expected << SplashStepOfProgressState(s);
    // Comparing whole lists checks the order and the number of steps, not just which ones
    // occurred.
    EXPECT_EQ(Steps, expected);
    EXPECT_TRUE(Steps.contains(TSplashStep::StepOn));
    EXPECT_TRUE(Steps.contains(TSplashStep::StepOff));
    EXPECT_TRUE(List->ComportListItems()->FoundItemByComportNev("ttyUSB0"));
}

TEST_F(CommPortListScanSourceTest, PortsComingAndGoingArePassedOn)
{
    ASSERT_TRUE(List->CreateComportListAndRefreshUSBModemToList());
    // Drops what the first refresh reported, so that only the monitor's two events are compared.
    Events.clear();
    ASSERT_TRUE(Fake.Monitor);
    // The fake system loses the port before the monitor tells of it, so a re-read on the notice
    // would already find it gone. Index 1 is ttyUSB0.
    Fake.System->Usb->Nodes.clear();
    Fake.System->Ports.removeAt(1);
    Fake.Monitor->Remove("ttyUSB0");
    Fake.Monitor->Arrive("ttyACM0");
    EXPECT_EQ(Events, (QStringList {"-ttyUSB0", "+ttyACM0"}));
}

TEST_F(CommPortListScanSourceTest, EitherSideMayGoFirst)
{
    // The source gone: the list's later reports reach nobody.
    Source.reset();
    ASSERT_TRUE(List->CreateComportListAndRefreshUSBModemToList());
    EXPECT_TRUE(Events.isEmpty());

    // The list gone: a scan ends at once, so a splash would not wait for it.
    TCommPortListScanSource orphan(List.get());
    orphan.OnEndUpdate = [this] { Events << "end"; };
    List.reset();
    orphan.StartScan();
    // No events are pumped here, so the end must come from within StartScan, and without a start
    // before it.
    EXPECT_EQ(Events, QStringList {"end"});
    EXPECT_EQ(orphan.PortList(), nullptr);
}

} // namespace
