// The transport in Bluetooth LE mode over the scripted platform.
#include "comm/ComEngineBLELink.h"
#include "comm/TQM719ComPort.h"
#include "comm/ComLog.h"

#include "FakeBluetoothLEBackend.h"

#include <gtest/gtest.h>

namespace {

const QString kBLEModemId = QStringLiteral("C4:DE:E2:10:20:30");

// Runs the whole transport on the fake platform: engine, link and log are real, and just the
// Bluetooth side is scripted. Frames go in through the engine and are read back from
// Fake->Written; answers go in through Fake->Notify and come back in Answer.
class ComEngineBLEModeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        auto backend = std::make_unique<TFakeBluetoothLEBackend>();
        Fake = backend.get();
        Fake->Devices = { { kBLEModemId, QStringLiteral("TQM719 LE"), true } };
        TBLEServiceInfo s;
        s.Uuid = zorble::ServiceUUID;
        s.Characteristics = { { zorble::ReadCharacteristicUUID, bleProp_Read | bleProp_Notify },
            { zorble::WriteCharacteristicUUID, bleProp_Write } };
        Fake->Services = { s };
        Link = InstallBluetoothLELink(Engine, std::move(backend));
        Engine.SetComMode(tComM_BluetoothBLE);
        // In Bluetooth mode the port is the device identifier. SetUp sets it nowhere else, so the
        // link and the modem port both have to get it from here.
        Engine.SetPort(kBLEModemId);
        TMyBluetoothBLSettings& set = *Link->BluetoothBLSettings();
        // Short limits replace the defaults of 2500 ms for discovery and answer. The retry test
        // waits for the answer time-out to pass, so 60 ms bounds its length.
        set.SetMaxDiscoveryTimeInMiliSec(20);
        set.SetTimeOutTimeInMiliSec(60);
        set.SetGapTimeInMiliSec(10);
        Engine.SetLogForm(&Log);
        Engine.OnError = [this](TObject*, const QString& m) { Events << "error:" + m; };
        Engine.OnConnectingEnd = [this](TObject*, bool ok) { Events << (ok ? "connected:1" : "connected:0"); };
        Engine.OnDisconnected = [this](TObject*) { Events << "disconnected"; };
        // Each call replaces Answer, so an answer delivered in two pieces shows up as an
        // incomplete one.
        Engine.OnReceived = [this](TObject*, TComBuffer& b, uint16_t& n) {
            Answer = QByteArray(reinterpret_cast<const char*>(b.data()), n);
        };
    }
    // Tag and text must both match in full; the time of the row is ignored.
    bool HasRow(const QString& tag, const QString& text) const
    {
        for (const TLogRow& r : Log.ComRows())
            if (r.Tag == tag && r.Message == text)
                return true;
        return false;
    }

    TComEngine Engine;
    TComLog Log;
    // Borrowed like Link below: the backend was moved into the install call, and the fixture
    // deletes neither.
    TFakeBluetoothLEBackend* Fake = nullptr;
    TComEngineBLELink* Link = nullptr;
    QStringList Events;
    QByteArray Answer;
};

// Laid out as a long request: delimiter 82, five address bytes, command 0, byte count 0 and a last
// byte. The tests expect these nine bytes unchanged on the platform side.
const uint8_t kBLEFrame[] = { 0x82, 0xA6, 0x01, 0x02, 0x03, 0x04, 0x00, 0x00, 0x21 };

TEST_F(ComEngineBLEModeTest, OpenSendNotifyAnswerClose)
{
    EXPECT_EQ(Engine.Port(), kBLEModemId);
    // The modem port's own commands go to the same device.
    auto* modem = dynamic_cast<TTQM719ComPort*>(Engine.ComPort());
    ASSERT_TRUE(modem);
    EXPECT_EQ(modem->BluetoothBLSettings()->DeviceIdentifier(), kBLEModemId);
    Engine.Open(true);
    ASSERT_TRUE(WaitUntil([this] { return Engine.Connected(); }));
    EXPECT_TRUE(HasRow("SYS", "Start opening bluetooth connect (Identifier: " + kBLEModemId + ")"));
    EXPECT_TRUE(HasRow("SYS", "Conneted process end. Connected state: Connected"));

    ASSERT_TRUE(Engine.Send(kBLEFrame, sizeof kBLEFrame));
    EXPECT_EQ(Engine.ComState(), cst_WAIT);
    ASSERT_EQ(Fake->Written.size(), 1);
    EXPECT_EQ(Fake->Written[0], QByteArray(reinterpret_cast<const char*>(kBLEFrame), sizeof kBLEFrame));
    // Two notifications sent back to back have to become one answer of four bytes; handing over
    // the first on its own would leave just 0686 in Answer.
    Fake->Notify(QByteArray::fromHex("0686"));
    Fake->Notify(QByteArray::fromHex("0000"));
    ASSERT_TRUE(WaitUntil([this] { return !Answer.isEmpty(); }));
    EXPECT_EQ(Answer, QByteArray::fromHex("06860000"));
    EXPECT_EQ(Engine.ComState(), cst_IDLE);

    Engine.Close();
    EXPECT_FALSE(Engine.Connected());
    EXPECT_EQ(Events.count("disconnected"), 1);
    EXPECT_TRUE(HasRow("SYS", "Close bluetooth connect (Identifier: " + kBLEModemId + ")"));
}

TEST_F(ComEngineBLEModeTest, SendOnClosedLinkReconnectsAndAnswers)
{
    ASSERT_TRUE(Engine.Send(kBLEFrame, sizeof kBLEFrame)) << "held for the reconnect";
    // While the frame is held the engine is not yet waiting for an answer. WAIT begins when the
    // frame is really written, so the time needed to connect does not use up the answer time-out.
    EXPECT_EQ(Engine.ComState(), cst_IDLE);
    ASSERT_TRUE(WaitUntil([this] { return !Fake->Written.isEmpty(); }));
    EXPECT_EQ(Engine.ComState(), cst_WAIT);
    // The row must look the same as for a direct send, even though the frame left later, after the
    // reconnect.
    EXPECT_TRUE(HasRow("STX", TComLog::TXDumpLog(kBLEFrame, sizeof kBLEFrame)));
    Fake->Notify(QByteArray::fromHex("0686"));
    ASSERT_TRUE(WaitUntil([this] { return !Answer.isEmpty(); }));
    EXPECT_EQ(Events, (QStringList { "connected:1" }));
}

TEST_F(ComEngineBLEModeTest, AutomaticRetryAfterADroppedLinkReconnects)
{
    // One retry is allowed, and the first frame gets no answer. Written then holds two entries:
    // the original send and the repeat, which had to reopen the link before it could go out.
    Engine.SetMaxRetryCount(1);
    Engine.Open(true);
    ASSERT_TRUE(WaitUntil([this] { return Engine.Connected(); }));
    ASSERT_TRUE(Engine.Send(kBLEFrame, sizeof kBLEFrame));
    Fake->DropConnection(); // the modem went away while we waited for its answer
    ASSERT_TRUE(WaitUntil([this] { return Fake->Written.size() == 2; }));
    EXPECT_EQ(Engine.ComState(), cst_WAIT) << "the retry went out on the new link";
    Fake->Notify(QByteArray::fromHex("0686"));
    ASSERT_TRUE(WaitUntil([this] { return !Answer.isEmpty(); }));
}

TEST_F(ComEngineBLEModeTest, SendWithoutAutoReconnectIsRefused)
{
    Link->BluetoothBLSettings()->SetEnabledAutoReConnect(false);
    // The same refusal as in the link's own test, seen through the engine: Send returns false, the
    // error arrives once and the state is IDLE again.
    EXPECT_FALSE(Engine.Send(kBLEFrame, sizeof kBLEFrame));
    EXPECT_EQ(Events, QStringList { "error:Not connected Bluetooth BLE device" });
    EXPECT_TRUE(HasRow("ERR", "Not connected Bluetooth BLE device!"));
    EXPECT_EQ(Engine.ComState(), cst_IDLE);
    EXPECT_EQ(Fake->DiscoveryStarts, 0);
}

TEST_F(ComEngineBLEModeTest, FailedReconnectReportsTheHeldFrame)
{
    // Send still returns true here, because pairing is checked only during the attempt. Two errors
    // follow: one with the cause and one for the frame that was held.
    Fake->Devices[0].Paired = false;
    ASSERT_TRUE(Engine.Send(kBLEFrame, sizeof kBLEFrame));
    ASSERT_TRUE(WaitUntil([this] { return Events.contains("connected:0"); }));
    EXPECT_TRUE(Events.contains("error:Selected Bluetooth BLE device is not paired!"));
    EXPECT_TRUE(Events.contains("error:Not connected Bluetooth BLE device"));
    EXPECT_TRUE(Fake->Written.isEmpty());
}

TEST_F(ComEngineBLEModeTest, PendingSendIsRefusedWithoutAFrame)
{
    QStringList sendErrors;
    Engine.OnErrorByDataSend = [&](TObject*, const QString& m) { sendErrors << m; };
    // Nothing was sent before, so there is no frame to hand over. The state stays FAILED here, and
    // the report goes to OnErrorByDataSend instead of OnError.
    Engine.SendPendingFrame();
    EXPECT_EQ(Engine.ComState(), cst_FAILED);
    EXPECT_EQ(sendErrors.size(), 1);
}

} // namespace
