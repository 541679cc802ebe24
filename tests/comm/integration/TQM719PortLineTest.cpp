// The modem port against the simulated TQM719 modem on a pseudo-terminal:
// single commands, resends and time-outs, the step lists in order, the twin
// search on the simulated Bluetooth twin port, and HART passing through.
#include "comm/TQM719ComPort.h"
#include "sim/HartMultidrop.h"
#include "sim/SimLine.h"
#include "sim/TQM719Modem.h"

#include "LineTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace {

// Stops at the terminating zero and leaves it out, so B("AT+FB") is exactly five bytes and
// compares equal to a text command as the simulated modem recorded it.
Bytes B(const char* s)
{
    return Bytes(s, s + std::char_traits<char>::length(s));
}

// The HART device sits behind the modem, the modem behind the line, and the port opens the line's
// slave path. The port's callbacks only append to the members below, and the tests read those
// after the event loop has run. These recorders are declared after the port and so are destroyed
// before it, which is why TearDown closes the port first: no callback may run later than that.
class ModemLine : public ::testing::Test {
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

        // 1200 baud with odd parity are the user's settings. Modem commands run at other settings,
        // and the tests check that the port comes back to these two.
        port.SetPort(QString::fromStdString(line->SlavePath()));
        port.SetBaudRate(br1200);
        port.SetParity(prOdd);
        // Waits long enough that a loaded machine never mistakes a late
        // answer for a missing one; the silence tests shorten them.
        port.SetCommandTimeoutTime(1000);
        port.SetCommandGapTime(30);
        TTQM719FixedWaits waits;
        waits.ModuleTextCmd = 600;
        waits.SearchCmd = 600;
        waits.SearchAnswered = 80;
        waits.SearchAnswerGap = 30;
        waits.SwitchToBT = 1500; // the twin port's answer must come within it, even on a loaded machine
        port.SetFixedWaits(waits);
        // The handlers are set before Open(), so whatever is reported while the port opens is
        // recorded as well.
        port.OnCommandEngineError = [this](TObject*, TCommandSendError e) { errors.push_back(e); };
        port.OnCommandSuccessfull = [this](TObject*, uint16_t n) { successes.push_back(n); };
        port.OnCommandListProcessEnd = [this](TObject*, bool ok) { listEnds.push_back(ok); };
        port.OnFindBTModemEnd = [this](TObject*, bool found, const QString& name) {
            searchEnds.push_back(found);
            searchPort = name;
        };
        port.OnSerialCommModeChange = [this](TObject*, bool ok, const QString& name) {
            modeChanges.push_back(ok);
            modePort = name;
        };
        // A row is the tag, a colon and the text, which is why the tests filter for strings such
        // as "RETRY:" or "STX:04 04".
        port.OnLogMsg = [this](TObject*, const QString& tag, const QString& text, int32_t) {
            log << tag + QLatin1Char(':') + text;
        };
        ASSERT_TRUE(port.Open()) << port.LastOpenErrorText().toStdString();
    }
    // Runs even after a failed assertion in a test body, so a test leaves the port open without
    // harm. The port goes first, while the line and the twin it may be using still exist.
    void TearDown() override
    {
        port.Close();
        line->Stop();
        modem->StopTwin();
    }
    bool WaitIdle(int ms = 20000)
    {
        // Both must hold: the port is no longer busy and it has left command mode. The time is
        // only an upper limit; a caller that goes on to compare commands or line settings must
        // check the result.
        return RunUntil([&] { return !port.IsDeviceBusy() && !port.CommandModeActive(); }, ms);
    }
    void SetModem(const std::function<void(sim::TQM719ModemState&)>& change)
    {
        // Works on a copy of the whole state, so fields the change leaves alone keep their values
        // from earlier calls in the same test. Whatever the modem changed between the two calls
        // would be overwritten, so use it while no command runs.
        sim::TQM719ModemState s = modem->State();
        change(s);
        modem->SetState(s);
    }
    QString TwinPath() const { return QString::fromStdString(modem->TwinPath()); }

    std::shared_ptr<sim::HartMultidrop> hart;
    std::shared_ptr<sim::TQM719Modem> modem;
    std::unique_ptr<sim::SimLine> line;
    TTQM719ComPort port;
    std::vector<TCommandSendError> errors;
    std::vector<uint16_t> successes;
    // One entry for each callback, so a size or an exact comparison also catches an end that is
    // reported twice. The two port names beside them hold the last report only.
    std::vector<bool> listEnds, searchEnds, modeChanges;
    QString searchPort, modePort;
    QStringList log;
};

TEST_F(ModemLine, StatusReadDecodesAndReturnsToUserLineSettings)
{
    SetModem([](auto& s) {
        s.moduleOn = true;
        s.lprs = 1;
        s.baud = 2;
    });
    port.SendReadStatusCmdToModem();
    // Read before the event loop runs again: the send call itself must already have changed the
    // line settings.
    EXPECT_EQ(port.BaudRate(), br38400) << "the command interface's line settings while the command runs";
    ASSERT_TRUE(WaitIdle());
    EXPECT_TRUE(errors.empty()) << log.join(QLatin1Char(10)).toStdString();
    // The number reported for a success is not the request byte: the status read reports 1, while
    // its bytes on the line are 04 04.
    EXPECT_EQ(successes, (std::vector<uint16_t> { 1 }));
    EXPECT_EQ(modem->Commands(), (std::vector<Bytes> { { 0x04, 0x04 } }));
    const auto* c = port.CommandEngine()->ConfigSettings();
    EXPECT_EQ(c->LPRSSettings(), tqmLPRSMode_RSOnlyOn);
    EXPECT_EQ(c->BluetoothModuleMode(), tqmBTMode_On);
    EXPECT_EQ(c->ServiceInterfaceBaudSettings(), tqmServIntfBaudRate115200);
    EXPECT_EQ(port.BaudRate(), br1200);
    EXPECT_EQ(port.Parity(), prOdd);
    EXPECT_EQ(port.CommandEngineState(), cmest_Idle);
    // A pty has no DTR: that is logged once and harms nothing.
    EXPECT_EQ(log.filter(QStringLiteral("no modem-control lines")).size(), 1);
    EXPECT_EQ(log.filter(QStringLiteral("STX:04 04")).size(), 1);
}

TEST_F(ModemLine, SilentModemGetsTheRequestFourTimesThenTimeOut)
{
    sim::FaultSettings f;
    // With -1 none of the requests below gets an answer, yet the modem still records them, so the
    // repeats can be counted.
    f.silentCount = -1;
    line->SetFaults(f);
    // Four unanswered requests then cost about 240 ms plus the gaps, instead of the 4 s that the
    // fixture's 1000 ms would take.
    port.SetCommandTimeoutTime(60);
    port.SendReadStatusCmdToModem();
    ASSERT_TRUE(WaitIdle());
    // The first request and three repeats, which matches the three RETRY rows. The error is
    // reported once, after the last of them, not for each attempt.
    EXPECT_EQ(modem->Commands().size(), 4u);
    EXPECT_EQ(log.filter(QStringLiteral("RETRY:")).size(), 3);
    EXPECT_EQ(errors, (std::vector<TCommandSendError> { csErr_NoAnswerTimeOut }));
    EXPECT_EQ(port.LastCommandSendError(), csErr_NoAnswerTimeOut);
    EXPECT_EQ(port.BaudRate(), br1200);
}

TEST_F(ModemLine, SecondCommandWhileOneRunsIsRefused)
{
    port.SendReadStatusCmdToModem();
    port.SendResetCmdToModem();
    // The refusal comes from within the second call, before the event loop runs. The first command
    // is not disturbed and succeeds, and the reset never reaches the modem.
    EXPECT_EQ(errors, (std::vector<TCommandSendError> { csErr_DeviceBusy }));
    ASSERT_TRUE(WaitIdle());
    EXPECT_EQ(successes, (std::vector<uint16_t> { 1 }));
    EXPECT_EQ(modem->Commands().size(), 1u);
}

TEST_F(ModemLine, ErrorBitsAndBadReplies)
{
    SetModem([](auto& s) { s.errorBits = 0x04; });
    port.SendReadStatusCmdToModem();
    ASSERT_TRUE(WaitIdle());
    EXPECT_EQ(errors.back(), csErr_DevAnsweredErrorSeeErrorCode);
    // Only the low 16 bits are compared; whatever the upper half carries does not matter here.
    EXPECT_EQ(port.ErrorAndStatus() & 0xFFFF, 0x04u);
    // The error bits must be cleared first, so that the damaged check is the only thing wrong with
    // the next reply. The error list keeps growing through the test, hence back() in both halves.
    SetModem([](auto& s) { s.errorBits = 0; });
    sim::FaultSettings f;
    f.badCheckCount = 1;
    line->SetFaults(f);
    port.SendReadStatusCmdToModem();
    ASSERT_TRUE(WaitIdle());
    EXPECT_EQ(errors.back(), csErr_CommandChecksumError);
}

TEST_F(ModemLine, ReadVersionAndStatusListByFirmware)
{
    struct Case {
        uint8_t firmware;
        std::vector<Bytes> commands;
    };
    // Both firmwares are asked for version and status, in this order. Only 73 is then asked the
    // two text questions; with 71 the list ends after two commands.
    const std::vector<Case> cases {
        { 73, { { 0x07, 0x07 }, { 0x04, 0x04 }, B("AT+N?"), B("AT+T?") } },
        { 71, { { 0x07, 0x07 }, { 0x04, 0x04 } } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.firmware);
        SetModem([&](auto& s) {
            s.firmware = c.firmware;
            s.name = "Tank-North-7";
        });
        // The modem's record is never cleared, so each round compares only what was added after
        // this point: the second starts at index 4 and must add exactly two commands.
        const size_t before = modem->Commands().size();
        listEnds.clear();
        port.SendReadFwVerAndStatusCmdToModem();
        ASSERT_TRUE(WaitIdle());
        const auto all = modem->Commands();
        EXPECT_EQ(std::vector<Bytes>(all.begin() + static_cast<long>(before), all.end()), c.commands);
        EXPECT_EQ(listEnds, (std::vector<bool> { true }));
        EXPECT_EQ(port.CommandEngine()->FWVersionInDec(), c.firmware);
    }
    // The last round, firmware 71, asked for no texts, so name and type still come from the round
    // with 73, while the version "7.1" is that of the last round.
    EXPECT_EQ(port.BTModulAdditionalConfigSettings()->BluetoothModulAdditionalName(), QStringLiteral("Tank-North-7"));
    EXPECT_EQ(port.BTModulAdditionalConfigSettings()->BluetoothModulType(), QStringLiteral("TQM-BT"));
    EXPECT_EQ(port.FWVersionInStr(), QStringLiteral("7.1"));
    // 54 61 6e 6b is "Tank" in ASCII, the start of the module's name. The name's bytes must not
    // show up in the log as hex, in either letter case.
    for (const QString& row : log)
        EXPECT_FALSE(row.contains(QStringLiteral("54 61 6e 6b")) || row.contains(QStringLiteral("54 61 6E 6B")))
            << row.toStdString();
}

TEST_F(ModemLine, TwinSearchSwitchesTheModuleOnAndOffAgain)
{
    SetModem([](auto& s) {
        s.moduleOn = false;
        s.firmware = 70;
    });
    ASSERT_TRUE(port.SendFindBTModulCmdToModem(TwinPath()));
    ASSERT_TRUE(RunUntil([&] { return !searchEnds.empty(); }));
    // The search result and the end of the list are separate reports. Waiting for idle lets the
    // closing 01 01 go out before the commands are compared.
    ASSERT_TRUE(WaitIdle());
    EXPECT_EQ(searchEnds, (std::vector<bool> { true }));
    EXPECT_EQ(searchPort, TwinPath());
    EXPECT_EQ(modem->Commands(), (std::vector<Bytes> { { 0x04, 0x04 }, { 0x07, 0x07 }, { 0x05, 0x05 }, B("AT+FB"), { 0x01, 0x01 } }));
    EXPECT_FALSE(modem->State().moduleOn);
    EXPECT_EQ(listEnds, (std::vector<bool> { true }));
    EXPECT_EQ(port.TempTQMPort(), nullptr);
}

TEST_F(ModemLine, TwinThatNeverGreetsGetsThreeSearches)
{
    SetModem([](auto& s) {
        s.moduleOn = true;
        s.firmware = 70;
        s.twinAnswersSearch = false;
    });
    ASSERT_TRUE(port.SendFindBTModulCmdToModem(TwinPath()));
    ASSERT_TRUE(RunUntil([&] { return !searchEnds.empty(); }, 15000));
    EXPECT_EQ(searchEnds, (std::vector<bool> { false }));
    const auto commands = modem->Commands();
    // The list does not repeat the search without end: after exactly three it reports one failure.
    EXPECT_EQ(std::count(commands.begin(), commands.end(), B("AT+FB")), 3);
    EXPECT_TRUE(modem->State().moduleOn) << "a module that was on stays on";
}

TEST_F(ModemLine, ModemWithoutModule)
{
    SetModem([](auto& s) {
        s.hasModule = false;
        s.firmware = 70; // not a Bluetooth LE module: the switch list applies
    });
    // True means only that the search was started. That there is no module comes later, through
    // the search's end callback, and the list stops before 05 05 and AT+FB.
    ASSERT_TRUE(port.SendFindBTModulCmdToModem(TwinPath()));
    ASSERT_TRUE(RunUntil([&] { return !searchEnds.empty(); }));
    EXPECT_EQ(searchEnds, (std::vector<bool> { false }));
    EXPECT_EQ(modem->Commands(), (std::vector<Bytes> { { 0x04, 0x04 }, { 0x07, 0x07 } }));
    ASSERT_TRUE(WaitIdle());
    port.SendSwitchToBTSerialCommModeWithBTPortPTest(TwinPath());
    ASSERT_TRUE(RunUntil([&] { return !modeChanges.empty(); }));
    EXPECT_EQ(modeChanges, (std::vector<bool> { false }));
    EXPECT_NE(std::find(errors.begin(), errors.end(), csErr_NotCompatibleDevice), errors.end());
}

TEST_F(ModemLine, SwitchToBluetoothSerialModeOverTheTwinAndBack)
{
    SetModem([](auto& s) { s.firmware = 70; });
    port.SendSwitchToBTSerialCommModeWithBTPortPTest(TwinPath());
    ASSERT_TRUE(RunUntil([&] { return !modeChanges.empty(); }, 10000));
    EXPECT_EQ(modeChanges, (std::vector<bool> { true }));
    EXPECT_EQ(modePort, TwinPath());
    ASSERT_TRUE(WaitIdle());
    EXPECT_TRUE(modem->State().btSerialMode);
    EXPECT_EQ(port.CommunicationMode(), tqmCommMode_BTSerialPort);
    EXPECT_FALSE(port.SwitchBTPortWasSilent());
    // The whole switch reports success as number 8, once. The next test expects none, although the
    // modem itself took 03 03 there too.
    EXPECT_EQ(std::count(successes.begin(), successes.end(), 8), 1);
    EXPECT_EQ(listEnds, (std::vector<bool> { true }));
    EXPECT_EQ(modem->Commands(), (std::vector<Bytes> { { 0x04, 0x04 }, { 0x07, 0x07 }, { 0x05, 0x05 }, { 0x03, 0x03 } }));
    // The twin answered its status request: it is this modem's Bluetooth side.
    EXPECT_EQ(modem->TwinCommands(), (std::vector<Bytes> { B("AT+S?") }));

    // Back to USB: "AT+SU" travels over the twin port.
    port.Close();
    port.SetPort(TwinPath());
    ASSERT_TRUE(port.Open());
    port.SendSwitchToUsbSerialCommMode();
    // The first switch's entry is still in the list, so the way back is the second one.
    ASSERT_TRUE(RunUntil([&] { return modeChanges.size() == 2; }));
    EXPECT_TRUE(modeChanges[1]);
    EXPECT_EQ(modem->TwinCommands(), (std::vector<Bytes> { B("AT+S?"), B("AT+SU") }));
    EXPECT_FALSE(modem->State().btSerialMode);
    EXPECT_EQ(port.CommunicationMode(), tqmCommMode_USBSerialPort);
}

// A Bluetooth port that is not this modem's (here another modem's, not in
// Bluetooth serial mode): the modem takes the switch, but the port stays
// silent. The modem is switched back over its own USB port, which the port
// takes again, and HART passes there as before.
TEST_F(ModemLine, SwitchToAPortThatStaysSilentSwitchesTheModemBack)
{
    SetModem([](auto& s) { s.firmware = 70; });
    auto other = std::make_shared<sim::TQM719Modem>(std::make_shared<sim::HartMultidrop>());
    std::string error;
    ASSERT_TRUE(other->StartTwin(&error)) << error;
    const QString silent = QString::fromStdString(other->TwinPath());
    // Kept because the port moves to the other path during the switch and must be found on this
    // one again at the end.
    const QString usb = port.Port();
    port.SendSwitchToBTSerialCommModeWithBTPortPTest(silent);
    ASSERT_TRUE(RunUntil([&] { return !modeChanges.empty(); }, 30000));
    ASSERT_TRUE(WaitIdle());
    EXPECT_EQ(modeChanges, (std::vector<bool> { false }));
    EXPECT_EQ(modePort, silent);
    EXPECT_TRUE(port.SwitchBTPortWasSilent());
    EXPECT_EQ(listEnds, (std::vector<bool> { false }));
    EXPECT_EQ(std::count(successes.begin(), successes.end(), 8), 0);
    EXPECT_FALSE(modem->State().btSerialMode);
    EXPECT_EQ(port.CommunicationMode(), tqmCommMode_USBSerialPort);
    EXPECT_EQ(port.Port(), usb);
    EXPECT_TRUE(port.Connected());
    // Here AT+SU goes out on the modem's own USB side, unlike the switch back in the test before,
    // where it appears among the twin's commands.
    EXPECT_EQ(modem->Commands(),
              (std::vector<Bytes> { { 0x04, 0x04 }, { 0x07, 0x07 }, { 0x05, 0x05 }, { 0x03, 0x03 }, B("AT+SU") }));
    EXPECT_TRUE(modem->TwinCommands().empty());
    EXPECT_TRUE(other->TwinCommands().empty());
    EXPECT_EQ(log.filter(QStringLiteral("did not answer")).size(), 1) << log.join('|').toStdString();
    other->StopTwin();
    // The device behind the modem answers on the USB port again.
    Bytes received;
    port.OnRxChar = [&](TObject*, int) {
        // The buffer is sized by what is waiting and then cut to what Read() really returned, so
        // no filler zeros get into the answer.
        Bytes b(static_cast<size_t>(port.InputCount()));
        b.resize(static_cast<size_t>(port.Read(b.data(), static_cast<int>(b.size()))));
        received.insert(received.end(), b.begin(), b.end());
    };
    ASSERT_EQ(port.Write(kCommand0.data(), static_cast<int>(kCommand0.size())), static_cast<int>(kCommand0.size()));
    ASSERT_TRUE(RunUntil([&] { return received.size() > 10; }));
    // A HART frame starts with 0xFF preamble bytes.
    EXPECT_EQ(received[0], 0xFF);
}

TEST_F(ModemLine, HartPassesThroughWhileNoCommandRuns)
{
    std::vector<Bytes> received;
    port.OnRxChar = [&](TObject*, int) {
        Bytes b(static_cast<size_t>(port.InputCount()));
        b.resize(static_cast<size_t>(port.Read(b.data(), static_cast<int>(b.size()))));
        // Later pieces are joined to the first entry and empty reads add nothing, so an empty list
        // means that not one byte arrived.
        if (!received.empty() && !b.empty())
            received.back().insert(received.back().end(), b.begin(), b.end());
        else if (!b.empty())
            received.push_back(b);
    };
    ASSERT_EQ(port.Write(kCommand0.data(), static_cast<int>(kCommand0.size())), static_cast<int>(kCommand0.size()));
    ASSERT_TRUE(RunUntil([&] { return !received.empty() && received[0].size() > 10; }));
    EXPECT_EQ(received[0][0], 0xFF);
    // The HART request went through to the device without being taken for a modem command.
    EXPECT_TRUE(modem->Commands().empty());
    // While a modem command runs, the HART side sees none of the modem's bytes.
    received.clear();
    port.SendReadStatusCmdToModem();
    ASSERT_TRUE(WaitIdle());
    EXPECT_TRUE(received.empty());
}

} // namespace
