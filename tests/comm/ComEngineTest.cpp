/*
 * Checks the transport engine without any device: its defaults, the timing it derives from mode
 * and settings, and the reports it makes when it refuses to work. A probe hooks the engine's
 * callbacks and log, and tests compare its rows in order, so an added, missing or swapped report
 * fails. Because the probe is attached after the mode is set in most of these tests, reports from
 * the set-up do not appear in its list.
 */
#include "comm/ComEngine.h"
#include "comm/MyCHModbusSettings.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

#include <vector>

namespace {

// Everything the engine reports, in order, as "kind:text" rows.
class EngineProbe {
public:
    // The handlers capture this, so the probe has to stay where it was built; a copy would leave
    // the engine filling the first one.
    explicit EngineProbe(TComEngine& e)
    {
        e.SetLogForm(&log);
        e.OnComStateChanged = [this](TObject*, TComState s) { events.push_back("state:" + TComEngine::StateText(s)); };
        e.OnError = [this](TObject*, const QString& m) { events.push_back("error:" + m); };
        e.OnErrorByDataSend = [this](TObject*, const QString& m) { events.push_back("senderror:" + m); };
        e.OnMessage = [this](TObject*, const QString& m) { events.push_back("message:" + m); };
        e.OnConnectingEnd = [this](TObject*, bool ok) { events.push_back(ok ? "connected:1" : "connected:0"); };
        e.OnStartConnecting = [this](TObject*) { events.push_back("connecting"); };
    }
    // Leaves out the time of each row, which changes from run to run.
    QStringList Rows() const
    {
        QStringList rows;
        for (const TLogRow& r : log.ComRows())
            rows << r.Tag + ":" + r.Message;
        return rows;
    }
    TComLog log;
    QStringList events;
};

TEST(ComEngine, StartsIdleInBluetoothModeWithDefaults)
{
    TComEngine e;
    EXPECT_EQ(e.ComMode(), tComM_BluetoothBLE);
    EXPECT_EQ(e.ComState(), cst_IDLE);
    EXPECT_EQ(e.ComStateText(), QStringLiteral("IDLE"));
    EXPECT_EQ(e.MaxRetryCount(), 5);
    EXPECT_EQ(e.GapTime(), 500);
    EXPECT_EQ(e.WaitTimeout(), 1000);
    EXPECT_EQ(e.BaudRate(), br1200);
    EXPECT_EQ(e.Parity(), prOdd);
    EXPECT_EQ(e.DataBits(), dbEight);
    EXPECT_EQ(e.StopBits(), sbOneStopBit);
    EXPECT_FALSE(e.Connected());
}

TEST(ComEngine, RetryLimitTakesZeroToNineOnly)
{
    TComEngine e;
    // The order of the pairs matters, since each read depends on the write before. A value outside
    // 0 to 9 is ignored and not clamped: 25 after 0 still reads 0, where clamping would give 9.
    const std::pair<int, int> cases[] = { { 9, 9 }, { 10, 9 }, { 0, 0 }, { 25, 0 }, { -1, 0 }, { 3, 3 } };
    for (auto [write, read] : cases) {
        e.SetMaxRetryCount(write);
        EXPECT_EQ(e.MaxRetryCount(), read) << write;
    }
    e.SetComMode(tComM_CentraHUBModBUSOverHART);
    EXPECT_EQ(e.GetAktMaxRetryCount(), 1) << "the Modbus settings' limit in Modbus mode";
}

TEST(ComEngine, SerialAnswerTimeoutCoversTheFrameLineTime)
{
    struct Case {
        int bytes, wait, retry, expected;
    };
    // The rows fit a wait of the set time plus 100 ms for each retry, replaced by the line time
    // plus a tenth when it falls below the line time. 120 bytes of 11 bits at 1200 baud take 1100
    // ms: 1000 is too short and gives 1210, while 1000 plus two retries is 1200 and stays.
    const Case cases[] = {
        { 120, 1000, 0, 1210 }, { 120, 1000, 2, 1200 }, { 100, 1000, 0, 1000 },
        { 10, 1000, 5, 1500 },  { 0, 200, 0, 200 },     { 1024, 1000, 0, 10324 },
    };
    for (const Case& c : cases)
        EXPECT_EQ(TComEngine::SerialAnswerTimeout(c.bytes, c.wait, c.retry), c.expected) << c.bytes << "/" << c.retry;
}

// However short the time-out is set, a request is not repeated before HART's
// slave time-out (28 characters) has passed behind its own line time.
TEST(ComEngine, LeastAnswerTimeoutLeavesTheSlaveTimeOutBehindTheRequest)
{
    // One character is 11 bits at 1200 baud, about 9.17 ms. For 16 bytes that makes 44 characters
    // or 403.3 ms, rounded up to 404; rounding down would break the lower bound checked in the
    // loop.
    const double charMs = 11000.0 / 1200.0;
    struct Case {
        int bytes, expected;
    };
    for (const Case& c : { Case { 16, 404 }, Case { 0, 257 }, Case { 100, 1174 } }) {
        EXPECT_EQ(TComEngine::LeastAnswerTimeout(c.bytes, charMs), c.expected) << c.bytes;
        EXPECT_GE(TComEngine::LeastAnswerTimeout(c.bytes, charMs), (c.bytes + 28) * charMs) << c.bytes;
    }
    TComEngine e;
    e.SetComMode(tComM_SerialPort);
    // A wait of 1 ms is far below the floor, so the interval read back is the floor itself: 28
    // characters, 256.7 ms, rounded up to 257.
    e.SetWaitTimeout(1);
    EXPECT_EQ(e.AnswerTimeoutInterval(), 257) << "nothing sent yet: the slave time-out alone";
}

TEST(ComEngine, ModeIntervalsComeFromTheirSettings)
{
    TComEngine e;
    e.SetComMode(tComM_SerialPort);
    e.SetGapTime(40);
    e.SetRetryCount(2);
    // Not the plain setting: with a retry count of 2 the gap of 40 reads as 140.
    EXPECT_EQ(e.GapInterval(), 140);
    e.SetComMode(tComM_CentraHUBModBUSOverHART);
    // In Modbus mode the values come from that mode's own settings, so the gap of 40 and the retry
    // count set above have no effect.
    EXPECT_EQ(e.AnswerTimeoutInterval(), 3000);
    EXPECT_EQ(e.GapInterval(), 400);
    e.SetComMode(tComM_BluetoothBLE);
    EXPECT_EQ(e.AnswerTimeoutInterval(), 1000) << "no link plugged in";
}

TEST(ComEngine, EveryStateAssignmentIsReportedEvenWithoutChange)
{
    TComEngine e;
    e.SetComMode(tComM_SerialPort);
    EngineProbe p(e);
    // The engine was idle and closed already, yet the assignment is reported. Listeners must
    // therefore cope with repeated states.
    e.Close();
    EXPECT_EQ(p.events, QStringList { "state:IDLE" });
    p.events.clear();
    e.SetComMode(tComM_SerialPort);
    EXPECT_TRUE(p.events.isEmpty()) << "the same mode does not close the link";
    e.SetComMode(tComM_CentraHUBModBUSOverHART);
    EXPECT_EQ(p.events, QStringList { "state:IDLE" });
}

TEST(ComEngine, RefusesFramesItCannotSend)
{
    TComEngine e;
    e.SetComMode(tComM_SerialPort);
    EngineProbe p(e);
    const uint8_t frame[] = { 0xFF, 0x02, 0x80, 0x00, 0x00, 0x82 };
    // Three refusals, each passing through FAILED and back to IDLE before its text is reported. An
    // empty frame goes to OnErrorByDataSend, a missing port to OnError, so a listener on just one
    // of them misses the other kind.
    EXPECT_FALSE(e.Send(frame, 0));
    EXPECT_FALSE(e.Send(frame, sizeof frame));
    EXPECT_FALSE(e.ReSendLastFrame());
    EXPECT_EQ(p.events, (QStringList { "state:FAILED", "state:IDLE", "senderror:0 bytes send is impossible!",
                                       "state:FAILED", "state:IDLE", "error:No Port for send!",
                                       "state:FAILED", "state:IDLE", "error:No Port for send!" }));
    EXPECT_EQ(p.Rows(), (QStringList { "ERR:Error: The buffer Count=0! ", "ERR:No Port for send!", "ERR:No Port for send!" }));
    EXPECT_FALSE(e.InTransaction());
}

TEST(ComEngine, ModbusModeRefusesHartFramesLongerThan255)
{
    TComEngine e;
    e.SetComMode(tComM_CentraHUBModBUSOverHART);
    EngineProbe p(e);
    const std::vector<uint8_t> frame(256, 0xFF);
    // 256 is the first length over the limit. No port is open either, so the text also shows that
    // the length is checked before the port.
    EXPECT_FALSE(e.Send(frame.data(), 256));
    ASSERT_EQ(p.events.size(), 3);
    EXPECT_TRUE(p.events[2].startsWith("senderror:Error: the frame is too long to send! (256/255)"));
    EXPECT_EQ(e.ComState(), cst_IDLE);
}

TEST(ComEngine, FailedOpenSaysWhichPortAndWhy)
{
    TComEngine e;
    e.SetComMode(tComM_SerialPort);
    e.SetPort(QStringLiteral("/dev/tarvo-no-such-port"));
    EngineProbe p(e);
    e.Open();
    EXPECT_FALSE(e.Connected());
    // One line with the port and the system's reason, not three; the serial
    // port names the reason with Qt's text, whatever the C library's locale.
    const QString failed = QStringLiteral("Failed to open comport! (/dev/tarvo-no-such-port): ") + qt_error_string(ENOENT);
    EXPECT_EQ(p.Rows(), (QStringList { "SYS:Start opening port: /dev/tarvo-no-such-port", "ERR:" + failed }));
    // The failure reaches listeners as a message and as the false end of connecting; there is no
    // error event in the list.
    EXPECT_EQ(p.events, (QStringList { "state:IDLE", "connecting", "message:Start opening port: /dev/tarvo-no-such-port",
                                       "message:" + failed, "connected:0" }));
}

TEST(ComEngine, ModbusPortFollowsTheSettings)
{
    TComEngine e;
    e.SetComMode(tComM_CentraHUBModBUSOverHART);
    // In Modbus mode the port name is kept in that mode's settings, so both getters must agree.
    // Later the replaced settings bring their own port and baud rate, which shows that the flow
    // goes the other way too.
    e.SetPort(QStringLiteral("/dev/ttyUSB7"));
    EXPECT_EQ(e.Port(), QStringLiteral("/dev/ttyUSB7"));
    EXPECT_EQ(e.CHModbusSettings()->Port(), QStringLiteral("/dev/ttyUSB7"));
    TMyCHModbusSettings s;
    s.SetBaudRate(br38400);
    s.SetPort(QStringLiteral("/dev/ttyUSB2"));
    e.SetCHModbusSettings(&s);
    EXPECT_EQ(e.ComPortForMBusMode()->BaudRate(), br38400);
    EXPECT_EQ(e.Port(), QStringLiteral("/dev/ttyUSB2"));
    EXPECT_EQ(e.ComPort()->BaudRate(), br1200) << "the modem port keeps its own line";
}

} // namespace
