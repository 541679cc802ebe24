/*
 * Drives a Bluetooth LE link through a scripted platform backend and checks what it reports. The
 * fixture lists two devices, hands the backend to the link and turns the callbacks into string
 * lists, while a raw pointer to the fake stays behind for steering. A test then changes the
 * script, opens the link or sends on it, and pumps events until the counter of ended attempts
 * rises. That counter is shared state, so it has to be zeroed before a second attempt in one test.
 * The last tests need no fixture: they cover a link without a backend and the settings object.
 */
#include "comm/BluetoothLELink.h"

#include "FakeBluetoothLEBackend.h"

#include <gtest/gtest.h>

namespace {

const QString ModemId = QStringLiteral("C4:DE:E2:10:20:30");

// Order counts here: the write characteristic comes last because the NoWriteCharacteristic case
// drops it with removeLast(). The property arguments let a case take away notification or writing
// without touching the UUIDs.
TBLEServiceInfo ModemService(uint32_t readProps = bleProp_Read | bleProp_Notify, uint32_t writeProps = bleProp_Write)
{
    TBLEServiceInfo s;
    s.Uuid = zorble::ServiceUUID;
    // The first characteristic is neither of the two the link uses, so a lookup by position
    // instead of by UUID would pick the wrong one.
    s.Characteristics = { { QUuid(QStringLiteral("{00002a00-0000-1000-8000-00805f9b34fb}")), bleProp_Read },
        { zorble::ReadCharacteristicUUID, readProps }, { zorble::WriteCharacteristicUUID, writeProps } };
    return s;
}

// A link over a fake modem that is around, paired and complete.
class BluetoothLELinkTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        auto backend = std::make_unique<TFakeBluetoothLEBackend>();
        // The raw pointer has to be taken before the move below, which leaves the local unique_ptr
        // empty.
        Fake = backend.get();
        // The modem is the second entry, so the link has to choose by identifier and not take the
        // first paired device. NotPaired relies on this position when it changes Devices[1].
        Fake->Devices = { { QStringLiteral("AA:BB:CC:00:00:01"), QStringLiteral("Phone"), true },
            { ModemId, QStringLiteral("TQM719 LE"), true } };
        Fake->Services = { ModemService() };
        Link = std::make_unique<TBluetoothLELink>(std::move(backend));
        Link->BluetoothBLSettings()->SetDeviceIdentifier(ModemId);
        // Tests with a hanging discovery wait for this limit to run out; 20 ms instead of the
        // default 2500 keeps them short.
        Link->BluetoothBLSettings()->SetMaxDiscoveryTimeInMiliSec(20);
        Link->OnLog = [this](const QString& tag, const QString& text) { Logs << tag + QStringLiteral("|") + text; };
        Link->OnStartConnecting = [this] { Events << QStringLiteral("start"); };
        // The text goes into the same list as the start and disconnect events, so their order can
        // be compared; the counter is what OpenAndWait watches.
        Link->OnConnectingEnd = [this](bool ok) {
            Events << (ok ? QStringLiteral("end:true") : QStringLiteral("end:false"));
            ++ConnectingEnds;
        };
        Link->OnError = [this](const QString& m) { Errors << m; };
        Link->OnMessage = [this](const QString& m) { Messages << m; };
        Link->OnDisconnected = [this] { Events << QStringLiteral("disconnected"); };
        // Appending joins the pieces in order of arrival, so a test compares the whole stream and
        // not single notifications.
        Link->OnReceived = [this](const QByteArray& b) { Received += b; };
    }

    // True means that the attempt has ended, not that it succeeded: a failed one counts as well.
    // The counter is not reset here, so without setting ConnectingEnds to 0 a second call would
    // return at once on the old end.
    bool OpenAndWait()
    {
        Link->Open(true);
        return WaitUntil([this] { return ConnectingEnds > 0; });
    }

    // Borrowed: the backend was moved into the link, so this pointer is good only while Link keeps
    // it.
    TFakeBluetoothLEBackend* Fake = nullptr;
    std::unique_ptr<TBluetoothLELink> Link;
    QStringList Logs, Events, Errors, Messages;
    QByteArray Received;
    int ConnectingEnds = 0;
};

TEST_F(BluetoothLELinkTest, ConnectSendNotifyClose)
{
    ASSERT_TRUE(OpenAndWait());
    EXPECT_EQ(Events, (QStringList { "start", "end:true" }));
    EXPECT_TRUE(Link->Connected());
    EXPECT_EQ(Link->SelectedDevice(), ModemId);
    EXPECT_EQ(Messages, (QStringList { "Start opening BLE connect (ID: " + ModemId + ")", "Connected (" + ModemId + ")" }));
    // Log rows are stored as tag, bar and text and compared in full, so a changed wording in the
    // link needs the same change here.
    EXPECT_TRUE(Logs.contains("SYS|Start opening bluetooth connect (Identifier: " + ModemId + ")"));
    EXPECT_TRUE(Logs.contains("SYS|End devices discovery."));
    EXPECT_TRUE(Logs.contains("SYS|End services discovery."));
    EXPECT_TRUE(Logs.contains("SYS|Conneted process end. Connected state: Connected"));
    EXPECT_TRUE(Errors.isEmpty());
    EXPECT_TRUE(Fake->LastFilter.isNull()) << "service filter is off by default";

    const QByteArray frame = QByteArray::fromHex("ffffff820000000000");
    EXPECT_EQ(Link->Send(frame), TBLESendResult::Written);
    ASSERT_EQ(Fake->Written.size(), 1);
    EXPECT_EQ(Fake->Written[0], frame);

    // Three notifications, two of which count: 0686 and 0000 join to 06860000, and the middle one
    // must leave no bytes behind.
    Fake->Notify(QByteArray::fromHex("0686"));
    Fake->Notify(QByteArray::fromHex("dead"), false); // bad GATT status: ignored
    Fake->Notify(QByteArray::fromHex("0000"));
    EXPECT_EQ(Received, QByteArray::fromHex("06860000"));

    Link->Close();
    // Checked right after Close without pumping events, so closing has to take effect within the
    // call.
    EXPECT_FALSE(Link->Connected());
    EXPECT_EQ(Fake->Disconnects, QStringList { ModemId });
    EXPECT_FALSE(Fake->NotifyCalls.isEmpty());
    EXPECT_FALSE(Fake->NotifyCalls.last()) << "notification switched off before disconnecting";
    EXPECT_EQ(Messages.last(), "Close BLE connect (ID: " + ModemId + ")");
    EXPECT_TRUE(Logs.contains("SYS|Close bluetooth connect (Identifier: " + ModemId + ")"));
    EXPECT_EQ(Events.count("disconnected"), 1);

    Link->Close(); // a second close reports nothing more
    EXPECT_EQ(Events.count("disconnected"), 1);
}

// One way to break an attempt. The script runs on the complete set-up before Open, so a case
// states just its difference from a modem that would connect. The two texts are separate because
// the log row may carry details that the message to the user leaves out, such as the device count
// or the identifier.
struct FailureCase {
    const char* name;
    std::function<void(TFakeBluetoothLEBackend&, TMyBluetoothBLSettings&)> script;
    QString error; // OnError text
    QString log; // "ERR" row
};

// Inherits the whole fixture, so SetUp has already built a working link when the case's script is
// applied.
class BluetoothLELinkFailureTest : public BluetoothLELinkTest, public ::testing::WithParamInterface<FailureCase> { };

TEST_P(BluetoothLELinkFailureTest, AttemptEndsWithItsText)
{
    const FailureCase& c = GetParam();
    c.script(*Fake, *Link->BluetoothBLSettings());
    ASSERT_TRUE(OpenAndWait());
    // Lets anything still queued run before the counts are checked; a second end or a late error
    // would otherwise go unnoticed.
    DrainEvents();
    EXPECT_EQ(Events.last(), "end:false");
    EXPECT_EQ(ConnectingEnds, 1);
    EXPECT_FALSE(Link->Connected());
    EXPECT_FALSE(Link->ConnectiongProgressAfterDiscovery());
    // Compares the whole list, so a failure has to be reported exactly once and with no follow-up
    // error.
    EXPECT_EQ(Errors, QStringList { c.error });
    EXPECT_TRUE(Logs.contains("ERR|" + c.log)) << Logs.join('\n').toStdString();
    EXPECT_TRUE(Fake->Written.isEmpty());
}

// The cases follow the attempt from the adapter through discovery, choice of device, pairing and
// services to the characteristics, so each one stops a step that the earlier ones did not reach.
// The lambda at the end turns the name into part of the test name, which googletest wants unique
// and made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Texts, BluetoothLELinkFailureTest,
    ::testing::Values(
        FailureCase { "NoAdapter", [](auto& f, auto&) { f.CanEnable = false; },
            "Start discovery error! - Not found bluetooth device!", "Start discovery error! - Not found bluetooth device!" },
        FailureCase { "DiscoveryRefused", [](auto& f, auto&) { f.AcceptDiscovery = false; },
            "Start discovery error!", "Start discovery error!" },
        FailureCase { "NoDevices", [](auto& f, auto&) { f.Devices.clear(); },
            "Not found Bluetooth BLE devices!", "Not found Bluetooth BLE devices! Devices count: 0!" },
        FailureCase { "EmptyIdentifier", [](auto&, auto& s) { s.SetDeviceIdentifier(QString()); },
            "Not found selected Bluetooth BLE device!", "Not found selected Bluetooth BLE device! (Identifier: )" },
        FailureCase { "OtherIdentifier", [](auto&, auto& s) { s.SetDeviceIdentifier("11:22:33:44:55:66"); },
            "Not found selected Bluetooth BLE device!",
            "Not found selected Bluetooth BLE device! (Identifier: 11:22:33:44:55:66)" },
        FailureCase { "NotPaired", [](auto& f, auto&) { f.Devices[1].Paired = false; },
            "Selected Bluetooth BLE device is not paired!", "Selected Bluetooth BLE device is not paired!" },
        FailureCase { "ServiceDiscoveryRefused", [](auto& f, auto&) { f.AcceptServiceDiscovery = false; },
            "Start discover services Selected Bluetooth BLE device is not possible!",
            "Start discover services Selected Bluetooth BLE device is not possible!" },
        FailureCase { "NoServices", [](auto& f, auto&) { f.Services.clear(); },
            "Not found BLE services! Services count: 0!", "Not found BLE services! Services count: 0!" },
        FailureCase { "WrongService", [](auto& f, auto&) { f.Services[0].Uuid = QUuid::createUuid(); },
            "Selected service is nil!", "Selected service is nil! (Service id: {78561101-B19C-45A0-9762-34807607F5A2})" },
        FailureCase { "NoWriteCharacteristic", [](auto& f, auto&) { f.Services[0].Characteristics.removeLast(); },
            "Error read \"Characteristic\" obj.",
            "Error read \"Characteristic\" obj. Read or/and write Characteristic is nil!" },
        FailureCase { "ReadWithoutNotify", [](auto& f, auto&) { f.Services = { ModemService(bleProp_Read) }; },
            "Error \"Read Characteristic\" notify. Notify error!", "Error \"Read Characteristic\" notify. Notify error!" },
        FailureCase { "NotifyRefused", [](auto& f, auto&) { f.AcceptNotify = false; },
            "Error \"Read Characteristic\" notify. Notify error!", "Error \"Read Characteristic\" notify. Notify error!" },
        FailureCase { "WriteNotWritable",
            [](auto& f, auto&) { f.Services = { ModemService(bleProp_Read | bleProp_Notify, bleProp_Read) }; },
            "Error \"Write Characteristic\" notify. Notify error!",
            "Error \"Write Characteristic\" notify. Notify error!" }),
    [](const auto& info) { return std::string(info.param.name); });

// Each property stands alone, without bleProp_Write, so either of them must be enough for the link
// to accept the write characteristic.
TEST_F(BluetoothLELinkTest, WriteNoResponseAndSignedWriteAreWritable)
{
    for (uint32_t props : { uint32_t(bleProp_WriteNoResponse), uint32_t(bleProp_SignedWrite) }) {
        Fake->Services = { ModemService(bleProp_Read | bleProp_Notify, props) };
        // The first round leaves the counter at 1; without the reset the second wait would end
        // before the new attempt did.
        ConnectingEnds = 0;
        ASSERT_TRUE(OpenAndWait());
        EXPECT_TRUE(Link->Connected());
        Link->Close();
    }
}

TEST_F(BluetoothLELinkTest, WatchdogCancelsAHangingDiscoveryAndGoesOn)
{
    // The fake now leaves the discovery running, so the 20 ms limit is the only thing that can
    // move the attempt on.
    Fake->DiscoveryEndsByItself = false;
    ASSERT_TRUE(OpenAndWait());
    EXPECT_EQ(Fake->Cancels, 1);
    EXPECT_TRUE(Logs.contains("SYS|Discovery timer tic..."));
    EXPECT_TRUE(Logs.contains("SYS|Cancel discovery by timer progress..."));
    EXPECT_TRUE(Link->Connected()) << "the devices seen before the cancel still count";
}

TEST_F(BluetoothLELinkTest, WatchdogEndsAttemptWhenCancelNeverEnds)
{
    // Here the cancel is accepted but no end of discovery follows. The link has to give up by
    // itself, or the attempt would stay open for good.
    Fake->DiscoveryEndsByItself = false;
    Fake->CancelBehaviour = TFakeBluetoothLEBackend::TCancel::NeverEnds;
    ASSERT_TRUE(OpenAndWait());
    EXPECT_EQ(Events.last(), "end:false");
    EXPECT_TRUE(Logs.contains("ERR|Error, not success end discovery cancel!"));
    EXPECT_FALSE(Link->DiscoveringIsProgress());
    // A late end of the cancelled discovery changes nothing.
    Fake->EndDiscovery();
    // Gives a second end the chance to arrive; the count of 1 below shows that the late end was
    // dropped.
    DrainEvents();
    EXPECT_EQ(ConnectingEnds, 1);
    EXPECT_FALSE(Link->Connected());
}

TEST_F(BluetoothLELinkTest, WatchdogEndsAttemptWhenCancelIsRefused)
{
    // Unlike the case before, the cancel request itself is turned down. The result is the same
    // failed end, but the log row differs, which tells the two apart.
    Fake->DiscoveryEndsByItself = false;
    Fake->CancelBehaviour = TFakeBluetoothLEBackend::TCancel::Refused;
    ASSERT_TRUE(OpenAndWait());
    EXPECT_EQ(Events.last(), "end:false");
    EXPECT_TRUE(Logs.contains("ERR|Cancel Discovery except!"));
    EXPECT_FALSE(Link->DiscoveringIsProgress());
}

TEST_F(BluetoothLELinkTest, SendOnClosedLinkReconnectsAndWritesAfterSetUp)
{
    const QByteArray frame = QByteArray::fromHex("0282010000");
    // Send does not wait for the connection: it keeps the frame, starts the attempt and returns.
    // The flag checked next stays on until the frame has left or the attempt has failed, and
    // nothing may be written before set-up is complete.
    EXPECT_EQ(Link->Send(frame), TBLESendResult::Reconnecting);
    EXPECT_TRUE(Link->SendDataBytesAfterConnectOn());
    EXPECT_TRUE(Fake->Written.isEmpty());
    ASSERT_TRUE(WaitUntil([this] { return !Fake->Written.isEmpty(); }));
    EXPECT_EQ(Fake->Written, QList<QByteArray> { frame });
    EXPECT_FALSE(Link->SendDataBytesAfterConnectOn());
    EXPECT_EQ(Events, (QStringList { "start", "end:true" }));
}

TEST_F(BluetoothLELinkTest, PendingSendGoesThroughTheTransportHandler)
{
    QList<QByteArray> handed;
    Link->OnPendingSend = [&](const QByteArray& f) { handed << f; };
    // The literal becomes a QByteArray that ends at the first zero byte, so a frame containing 00
    // would be cut in this form; the tests that need one use fromHex.
    Link->Send("\x01\x02");
    ASSERT_TRUE(WaitUntil([&] { return !handed.isEmpty(); }));
    EXPECT_EQ(handed, QList<QByteArray> { QByteArray("\x01\x02") });
    EXPECT_TRUE(Fake->Written.isEmpty()) << "the transport writes it itself";
}

TEST_F(BluetoothLELinkTest, HeldFrameOfAFailedReconnectIsReportedNotLost)
{
    Fake->Devices.clear();
    // With no devices the reconnect fails after Send has already returned Reconnecting, so the
    // caller can learn of the loss only through OnError.
    EXPECT_EQ(Link->Send("\x01"), TBLESendResult::Reconnecting);
    ASSERT_TRUE(WaitUntil([this] { return ConnectingEnds > 0; }));
    EXPECT_FALSE(Link->SendDataBytesAfterConnectOn());
    // Looks for the text among others, because the failed discovery reports its own error as well.
    EXPECT_TRUE(Errors.contains("Not connected Bluetooth BLE device"));
}

TEST_F(BluetoothLELinkTest, SendWithoutAutoReconnectIsRefused)
{
    Link->BluetoothBLSettings()->SetEnabledAutoReConnect(false);
    // With automatic reconnecting off the refusal comes straight from Send. The count of discovery
    // starts proves that no attempt was begun behind it.
    EXPECT_EQ(Link->Send("\x01"), TBLESendResult::NotConnected);
    EXPECT_EQ(Errors, QStringList { "Not connected Bluetooth BLE device" });
    EXPECT_TRUE(Logs.contains("ERR|Not connected Bluetooth BLE device!"));
    EXPECT_EQ(Fake->DiscoveryStarts, 0);
}

TEST_F(BluetoothLELinkTest, FailedWriteIsReported)
{
    ASSERT_TRUE(OpenAndWait());
    // Switched off only after connecting, so the set-up succeeds and the failure belongs to the
    // write alone.
    Fake->AcceptWrite = false;
    EXPECT_EQ(Link->Send("\x01"), TBLESendResult::WriteFailed);
}

TEST_F(BluetoothLELinkTest, PlatformDisconnectClosesTheLink)
{
    ASSERT_TRUE(OpenAndWait());
    // The platform reports the loss by itself; the link must then go through the same reports as a
    // requested Close, with one disconnect event and the closing message.
    Fake->DropConnection();
    EXPECT_FALSE(Link->Connected());
    EXPECT_EQ(Events.count("disconnected"), 1);
    EXPECT_EQ(Messages.last(), "Close BLE connect (ID: " + ModemId + ")");
}

TEST_F(BluetoothLELinkTest, CloseDuringDiscoveryEndsTheAttempt)
{
    Fake->DiscoveryEndsByItself = false;
    // The discovery is under way as soon as Open returns, so the second Open can be tried without
    // waiting.
    Link->Open(true);
    EXPECT_TRUE(Link->DiscoveringIsProgress());
    Link->Open(true); // ignored while discovering
    EXPECT_EQ(Fake->DiscoveryStarts, 1);
    Link->Close();
    // An attempt that is closed early still gets its end, so whoever waits for one is released. No
    // disconnect event follows, since there was no connection yet.
    EXPECT_EQ(Events, (QStringList { "start", "end:false" }));
    EXPECT_EQ(Fake->Cancels, 1);
    EXPECT_EQ(Link->DiscoveryTimerState(), tBLEDisSt_Idle);
    Fake->EndDiscovery(); // the platform's late end is ignored
    DrainEvents();
    EXPECT_EQ(ConnectingEnds, 1);
}

TEST_F(BluetoothLELinkTest, ServiceFilterOnlyWithAServiceUuid)
{
    Link->BluetoothBLSettings()->SetEnabledServiceFilter(true);
    ASSERT_TRUE(OpenAndWait());
    EXPECT_EQ(Fake->LastFilter, zorble::ServiceUUID);
    Link->Close();

    ConnectingEnds = 0;
    // The filter switch stays on while the UUID becomes empty. Only the filter handed to the
    // platform matters in this part, so the outcome of the attempt is not checked.
    Link->BluetoothBLSettings()->SetSelectedServiceUUID(QUuid());
    Link->Open(true);
    WaitUntil([this] { return ConnectingEnds > 0; });
    EXPECT_TRUE(Fake->LastFilter.isNull()) << "an empty service UUID makes a plain discovery";
}

TEST(BluetoothLELinkNoBackend, OpenReportsTheMissingObject)
{
    // Without a backend the failed end has to arrive within Open itself: the checks follow at once
    // and no events are pumped.
    TBluetoothLELink link(nullptr);
    QStringList logs;
    QList<bool> ends;
    link.OnLog = [&](const QString& t, const QString& m) { logs << t + "|" + m; };
    link.OnConnectingEnd = [&](bool ok) { ends << ok; };
    link.Open(true);
    EXPECT_EQ(logs, QStringList { "ERR|BluetoothBLE object nil!" });
    EXPECT_EQ(ends, QList<bool> { false });
    EXPECT_FALSE(link.Connected());
}

TEST(MyBluetoothBLSettings, DefaultsChangesAndAssignment)
{
    TMyBluetoothBLSettings a;
    EXPECT_TRUE(a.DeviceIdentifier().isEmpty());
    EXPECT_TRUE(a.IsServiceUUIDEmpty());
    EXPECT_EQ(a.MaxDiscoveryTimeInMiliSec(), 2500);
    EXPECT_TRUE(a.EnabledAutoReConnect());
    EXPECT_EQ(a.TimeOutTimeInMiliSec(), 2500);
    EXPECT_EQ(a.GapTimeInMiliSec(), 10);
    EXPECT_FALSE(a.EnabledServiceFilter());

    int changes = 0;
    a.OnChanged = [&](TObject*) { ++changes; };
    // 10 is the default read above, so this call must not notify. The two setters after it bring
    // real changes, which makes the count 2.
    a.SetGapTimeInMiliSec(10);
    EXPECT_EQ(changes, 0) << "an equal value changes nothing";
    a.SetGapTimeInMiliSec(25);
    a.SetSelectedServiceUUID(zorble::ServiceUUID);
    EXPECT_EQ(changes, 2);

    TMyBluetoothBLSettings b;
    int bChanges = 0;
    b.OnChanged = [&](TObject*) { ++bChanges; };
    a.SetDeviceIdentifier("X");
    a.SetEnabledServiceFilter(true);
    a.SetEnabledAutoReConnect(false);
    // Three or more properties of b differ from a at this point, yet the copy notifies once:
    // listeners see the finished state and not one call for each property.
    ASSERT_TRUE(b.Assign(&a));
    EXPECT_EQ(bChanges, 1);
    EXPECT_EQ(b.DeviceIdentifier(), "X");
    EXPECT_EQ(b.GapTimeInMiliSec(), 25);
    EXPECT_EQ(b.SelectedServiceUUID(), zorble::ServiceUUID);
    EXPECT_TRUE(b.EnabledServiceFilter());
    EXPECT_FALSE(b.EnabledAutoReConnect());

    TBasePropertyHolderToSubCommandEngine other;
    EXPECT_FALSE(other.Assign(&a)) << "assignment to an unrelated class is refused";
}

TEST(BluetoothLELinkDefaults, EngineSettingsNameTheModemLayout)
{
    // A bare settings object starts with an empty service UUID, as the test above shows; the link
    // fills in the modem's values. They are spelled out here instead of taken from the constants,
    // so a changed constant is noticed.
    TBluetoothLELink link(nullptr);
    const TMyBluetoothBLSettings& s = *link.BluetoothBLSettings();
    EXPECT_EQ(s.SelectedServiceUUID(), QUuid("{78561101-B19C-45A0-9762-34807607F5A2}"));
    EXPECT_EQ(s.ReadCharacteristicUUID(), QUuid("{78562001-B19C-45A0-9762-34807607F5A2}"));
    EXPECT_EQ(s.WriteCharacteristicUUID(), QUuid("{78562002-B19C-45A0-9762-34807607F5A2}"));
    EXPECT_FALSE(s.EnabledServiceFilter());
    EXPECT_TRUE(s.DeviceIdentifier().isEmpty());
}

} // namespace
