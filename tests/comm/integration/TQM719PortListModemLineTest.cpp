// The port list's modem questions against the simulated TQM719 modem: the
// status test of a modem and the search for the Bluetooth twin port, asked on
// the main thread and, as the port list's scan does, from a worker thread;
// and the port list's scans over the modem's USB and Bluetooth ports.
#include "comm/TQM719PortListModem.h"
#include "comm/CommPortListHolder.h"
#include "sim/HartMultidrop.h"
#include "sim/SimLine.h"
#include "sim/TQM719Modem.h"

#include "LineTestSupport.h"
#include "../FakeCommPortListPlatform.h"

#include <gtest/gtest.h>

#include <QThread>

#include <atomic>
#include <memory>

namespace {

class PortListModemLine : public ::testing::Test {
protected:
    void SetUp() override
    {
        hart = std::make_shared<sim::HartMultidrop>();
        hart->AddDevice(sim::DeviceKind::Hart5, 0);
        modem = std::make_shared<sim::TQM719Modem>(hart);
        std::string error;
        ASSERT_TRUE(modem->StartTwin(&error)) << error;
        line = std::make_unique<sim::SimLine>(modem);
        ASSERT_TRUE(line->Start(&error)) << error;

        asker.SetStateTestTimeOutMs(1500);
        asker.SetTwinSearchTimeOutMs(4000);
        TTQM719ComPort* port = asker.Port();
        port->SetCommandTimeoutTime(400);
        port->SetCommandGapTime(30);
        TTQM719FixedWaits waits;
        waits.ModuleTextCmd = 400;
        waits.SearchCmd = 400;
        waits.SearchAnswered = 80;
        waits.SearchAnswerGap = 30;
        waits.SwitchToBT = 1500; // the twin port's answer must come within it, even on a loaded machine
        port->SetFixedWaits(waits);
    }
    void TearDown() override
    {
        line->Stop();
        modem->StopTwin();
    }
    void SetModem(const std::function<void(sim::TQM719ModemState&)>& change)
    {
        sim::TQM719ModemState s = modem->State();
        change(s);
        modem->SetState(s);
    }
    QString UsbPath() const { return QString::fromStdString(line->SlavePath()); }
    QString TwinPath() const { return QString::fromStdString(modem->TwinPath()); }

    // Asks from a worker thread while the main thread runs its event loop.
    bool AskFromThread(const std::function<bool()>& ask, QThread** started = nullptr)
    {
        std::atomic<int> result { -1 };
        std::unique_ptr<QThread> worker(QThread::create([&] { result = ask() ? 1 : 0; }));
        worker->start();
        if (started)
            *started = worker.get();
        EXPECT_TRUE(RunUntil([&] { return result >= 0; }, 15000));
        worker->wait();
        return result == 1;
    }

    std::shared_ptr<sim::HartMultidrop> hart;
    std::shared_ptr<sim::TQM719Modem> modem;
    std::unique_ptr<sim::SimLine> line;
    TTQM719PortListModem asker;
};

TEST_F(PortListModemLine, StateTestAcceptsOnlyAModemReportingNothing)
{
    struct Case {
        const char* name;
        uint8_t errorBits;
        bool hasModule;
        bool expected;
    };
    const Case cases[] = {
        { "answers cleanly", 0, true, true },
        { "error bits", 0x02, true, false },
        { "status bit: no module", 0, false, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetModem([&](auto& s) {
            s.errorBits = c.errorBits;
            s.hasModule = c.hasModule;
        });
        EXPECT_EQ(asker.TestBTModemState(UsbPath(), 2), c.expected);
        EXPECT_FALSE(asker.Port()->Connected()) << "the port is closed after each question";
        EXPECT_FALSE(asker.QuestionRunning());
    }
}

TEST_F(PortListModemLine, StateTestOfASilentModemEndsAtItsTimeLimit)
{
    sim::FaultSettings f;
    f.silentCount = 1000;
    line->SetFaults(f);
    asker.SetStateTestTimeOutMs(300);
    EXPECT_FALSE(AskFromThread([&] { return asker.TestBTModemState(UsbPath(), 2); }));
    EXPECT_FALSE(asker.Port()->Connected());
}

TEST_F(PortListModemLine, StateTestOfAMissingPortFails)
{
    EXPECT_FALSE(asker.TestBTModemState(QStringLiteral("/nonexistent/tty-of-no-modem"), 2));
    EXPECT_FALSE(asker.QuestionRunning());
}

TEST_F(PortListModemLine, TwinSearchFromTheScanThreadFindsTheTwinPort)
{
    SetModem([](auto& s) {
        s.moduleOn = false;
        s.firmware = 70;
    });
    EXPECT_TRUE(AskFromThread([&] { return asker.FindBTModuleOfModem(UsbPath(), 2, TwinPath()); }));
    const auto commands = modem->Commands();
    EXPECT_NE(std::find(commands.begin(), commands.end(), Bytes { 'A', 'T', '+', 'F', 'B' }), commands.end());
    EXPECT_FALSE(modem->State().moduleOn) << "the module is switched off again";
    EXPECT_FALSE(asker.Port()->Connected());
}

TEST_F(PortListModemLine, TwinSearchWithoutGreetingOrModuleFindsNothing)
{
    struct Case {
        const char* name;
        bool twinAnswers;
        bool hasModule;
    };
    const Case cases[] = { { "twin never greets", false, true }, { "no module", true, false } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetModem([&](auto& s) {
            s.moduleOn = false;
            s.firmware = 70;
            s.twinAnswersSearch = c.twinAnswers;
            s.hasModule = c.hasModule;
        });
        EXPECT_FALSE(asker.FindBTModuleOfModem(UsbPath(), 2, TwinPath()));
        EXPECT_FALSE(asker.Port()->Connected());
    }
}

TEST_F(PortListModemLine, TwinSearchThatOutlastsItsLimitGetsNoTwin)
{
    SetModem([](auto& s) {
        s.moduleOn = false;
        s.firmware = 70;
        s.twinAnswersSearch = false;
    });
    asker.SetTwinSearchTimeOutMs(100);
    EXPECT_FALSE(AskFromThread([&] { return asker.FindBTModuleOfModem(UsbPath(), 2, TwinPath()); }));
    EXPECT_FALSE(asker.QuestionRunning());
    // The next question still gets its answer once the port is free again.
    ASSERT_TRUE(RunUntil([&] { return !asker.Port()->IsDeviceBusy(); }));
    SetModem([](auto& s) { s.twinAnswersSearch = true; });
    asker.SetTwinSearchTimeOutMs(4000);
    EXPECT_TRUE(asker.FindBTModuleOfModem(UsbPath(), 2, TwinPath()));
}

TEST_F(PortListModemLine, InstalledSeamsAskThisModemAndRefuseOnceItIsGone)
{
    TCommunicationPortList list;
    auto owned = std::make_unique<TTQM719PortListModem>();
    owned->Install(&list);
    ASSERT_TRUE(list.TestBTModemState && list.FindBTModuleOfModem);
    EXPECT_TRUE(AskFromThread([&] { return list.TestBTModemState(UsbPath(), 2); }));
    owned.reset();
    EXPECT_FALSE(list.TestBTModemState(UsbPath(), 2));
    EXPECT_FALSE(list.FindBTModuleOfModem(UsbPath(), 2, TwinPath()));
}

// One auxiliary port asks every modem: what it learnt in the last question
// (the Bluetooth serial mode of a Bluetooth port, a newer module's firmware)
// must not refuse the next one.
TEST_F(PortListModemLine, EachQuestionStartsFromWhatItsOwnModemSays)
{
    struct Case {
        const char* name;
        std::function<void(sim::TQM719ModemState&)> first;
        std::function<bool()> askFirst;
        bool firstExpected;
    };
    const Case cases[] = {
        { "the Bluetooth port's state test before",
            [](auto& s) {
                s.firmware = 70;
                s.btSerialMode = true;
            },
            [&] { return asker.TestBTModemState(TwinPath(), 2000); }, true },
        { "a Bluetooth LE module's twin search before",
            [](auto& s) { s.firmware = 72; },
            [&] { return asker.FindBTModuleOfModem(UsbPath(), 2, TwinPath()); }, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetModem(c.first);
        EXPECT_EQ(c.askFirst(), c.firstExpected);
        ASSERT_TRUE(RunUntil([&] { return !asker.Port()->IsDeviceBusy(); }));
        // The user switched the modem back to USB serial mode, or plugged in another one.
        SetModem([](auto& s) {
            s.firmware = 70;
            s.btSerialMode = false;
            s.moduleOn = false;
        });
        EXPECT_TRUE(asker.FindBTModuleOfModem(UsbPath(), 2, TwinPath()));
        EXPECT_FALSE(modem->State().moduleOn) << "the module is switched off again";
    }
}

// The port list on the modem's two ports as TARVO2_EXTRA_PORTS declares them
// (the USB pty a TQM719, the twin pty its classic Bluetooth port), asking the
// modem through the auxiliary port as the program does, with no FTDI device
// attached: the Bluetooth port's state test decides whether its settings may
// be edited, and the twin search pairs the two ports.
TEST_F(PortListModemLine, DeclaredTwinPortsAreTestedAndPaired)
{
    struct Case {
        const char* name;
        bool btSerialMode;
        bool twinAnswersSearch;
        bool turnedOff;
        bool btEnabled;
        bool paired;
    };
    const Case cases[] = {
        { "modem in Bluetooth serial mode", true, true, false, true, true },
        { "modem in USB serial mode: its Bluetooth port is silent", false, true, false, false, true },
        { "twin port never greets the search", false, false, false, false, false },
        { "modem silent beyond the time limits", false, true, true, false, false },
    };
    // The port gives up on a silent modem before these limits.
    asker.SetStateTestTimeOutMs(8000);
    asker.SetTwinSearchTimeOutMs(8000);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetModem([&](auto& s) {
            s.firmware = 70;
            s.moduleOn = false;
            s.btSerialMode = c.btSerialMode;
            s.twinAnswersSearch = c.twinAnswersSearch;
            s.turnedOff = c.turnedOff;
        });
        if (c.turnedOff) {
            // Only the limits end these questions: the port itself waits longer.
            asker.Port()->SetCommandTimeoutTime(3000);
            asker.Port()->SetCommandMaxRetryCount(0);
            asker.SetStateTestTimeOutMs(300);
            asker.SetTwinSearchTimeOutMs(300);
        }
        TFakeBackends fake;
        fake.System->Ports = ExtraSerialPortEntries(UsbPath() + QStringLiteral("=tqm719:") + TwinPath() + QStringLiteral("=tqm719-bt"));
        TCommunicationPortList list(nullptr, fake.Make());
        asker.Install(&list);
        QList<TCommUpdateProgressStates> progress;
        list.OnUpdateProgressCommList = [&](TObject*, const QString&, TCommUpdateProgressStates s) { progress << s; };
        ASSERT_TRUE(list.CreateComportListAndRefreshUSBModemToListWithThread());
        ASSERT_TRUE(RunUntil([&] { return !list.IsRefreshUpdateProgress(); }, 30000));

        const TCommunicationPortListItem* usb = list.ComportListItems()->FoundItemByComportNev(UsbPath());
        const TCommunicationPortListItem* bt = list.ComportListItems()->FoundItemByComportNev(TwinPath());
        ASSERT_TRUE(usb && bt);
        EXPECT_TRUE(usb->ZorUSBModem());
        EXPECT_TRUE(bt->ZorBTModem());
        EXPECT_TRUE(bt->BluetoothModem());
        EXPECT_EQ(bt->TypeID(), 101);
        EXPECT_EQ(bt->SubTypeID(), 2000);
        EXPECT_TRUE(bt->HasMoreModemSettings());
        EXPECT_EQ(bt->Caption(), TwinPath() + QStringLiteral(" [Zorvane TQM-719-BT (TQM719-BT) HART-Bluetooth MODEM]"));
        EXPECT_TRUE(bt->TestRefreshCompleted());
        EXPECT_EQ(bt->EnabledMoreModemSettings(), c.btEnabled);
        EXPECT_TRUE(progress.contains(c.btEnabled ? prst_ZorvaneModemFound : prst_ZorvaneModemNotFound));
        EXPECT_EQ(usb->SiblingComportNev(), c.paired ? TwinPath() : QString());
        EXPECT_EQ(bt->SiblingComportNev(), c.paired ? UsbPath() : QString());
        EXPECT_EQ(progress.contains(prst_USBAndBTPairOkFound), c.paired);
        ASSERT_TRUE(RunUntil([&] { return !asker.QuestionRunning() && !asker.Port()->IsDeviceBusy(); }, 30000));
        EXPECT_FALSE(asker.Port()->Connected());
    }
}

} // namespace
