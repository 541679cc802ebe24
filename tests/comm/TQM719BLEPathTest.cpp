// The modem port's Bluetooth LE path: the simulated modem answers behind the
// scripted Bluetooth LE platform, its answers split into notifications.
#include "ModemBehindBLE.h"
#include "comm/TQM719ComPort.h"
#include "sim/TQM719Modem.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

const QString kDevice = QStringLiteral("C0:FF:EE:00:71:90");

struct BLEPathFixture : ::testing::Test {
    void SetUp() override
    {
        // Changes a copy of the current state, so the fields not named here keep the simulator's
        // values.
        sim::TQM719ModemState state = modem.State();
        state.btSerialMode = true;
        // These 23 characters are longer than one 20-byte notification, so an answer that carries
        // the name has to arrive in parts.
        state.name = "Tank-7 north silo modem";
        state.pin = "482913";
        modem.SetState(state);

        auto b = std::make_unique<TModemBehindBLE>(modem);
        // The port takes ownership two lines on; this plain pointer stays for scripting and for
        // reading the record.
        backend = b.get();
        ListModemAs(*backend, kDevice);
        port.SetBluetoothLEBackend(std::move(b));
        port.SetForcedBLEMode(true);
        port.SetPort(kDevice);
        TTQM719BluetoothBLSettings* s = port.BluetoothBLSettings();
        // The gap is the silence that ends an answer and the time-out is the wait for one. Both
        // are short to keep the tests quick, and well below the 20 seconds WaitEnded allows.
        s->SetTimeOutTimeInMiliSec(1000);
        s->SetGapTimeInMiliSec(40);
        s->SetMaxDiscoveryTimeInMiliSec(2000);

        port.OnCommandEngineError = [this](TObject*, TCommandSendError e) { errors.append(e); };
        port.OnCommandSuccessfull = [this](TObject*, uint16_t cmd) { successes.append(cmd); };
        port.OnCommandEngineStateChanged = [this](TObject*, TCommandEngineState st) { states.append(st); };
        port.OnOpenedSuccesfull = [this](TObject*, bool ok) { opened.append(ok); };
        port.OnLogMsg = [this](TObject*, const QString& tag, const QString& text, int32_t) { log.append(tag + QLatin1Char('|') + text); };
    }
    bool Ended() const { return !errors.isEmpty() || !successes.isEmpty(); }
    // An error or success alone is not enough: the engine must be idle again before the next
    // command. The lists keep old entries, so a test that sends a second command clears them
    // first, or Ended would hold from the earlier one.
    bool WaitEnded(int ms = 20000) { return WaitUntil([this] { return Ended() && port.CommandEngineState() == cmest_Idle; }, ms); }
    bool Logged(const QString& text) const
    {
        // Rows have the form tag|text. A search for "ACK|" therefore finds a tag, and "Err|BLE not
        // connected!" ties the text to its tag.
        for (const QString& row : log)
            if (row.contains(text))
                return true;
        return false;
    }

    // Declared before the port, so it is destroyed after it: the backend owned by the port holds a
    // reference to this modem.
    sim::TQM719Modem modem { std::make_shared<TSilentHart>() };
    TTQM719ComPort port;
    TModemBehindBLE* backend = nullptr;
    QList<TCommandSendError> errors;
    QList<uint16_t> successes;
    QList<TCommandEngineState> states;
    QList<bool> opened;
    QStringList log;
};

TEST_F(BLEPathFixture, ForcedModeAndPortNameSetThePath)
{
    EXPECT_TRUE(port.IsBLEPath());
    EXPECT_EQ(port.DevSubTypeID(), 2001);
    EXPECT_EQ(port.BluetoothBLSettings()->DeviceIdentifier(), kDevice);
    port.SetForcedBLEMode(false);
    EXPECT_FALSE(port.IsBLEPath());
    EXPECT_EQ(port.CommunicationMode(), tqmCommMode_USBSerialPort);
    EXPECT_EQ(port.DevSubTypeID(), 2001); // the sub-type stays
}

TEST_F(BLEPathFixture, CommandOnAClosedLinkConnectsFirstThenSends)
{
    port.SendReadStatusCmdToModem();
    // No event has run yet, so the command can only be waiting for the link. Its bytes are kept
    // and written once the connection stands, which is why exactly one write is expected later.
    EXPECT_EQ(port.CommandEngineState(), cmest_WaitConnectTo);
    EXPECT_TRUE(port.SendDataBytesAfterConnectOn());
    ASSERT_TRUE(WaitEnded());
    EXPECT_TRUE(errors.isEmpty());
    ASSERT_EQ(successes.size(), 1);
    EXPECT_EQ(backend->DiscoveryStarts, 1);
    ASSERT_EQ(backend->Written.size(), 1);
    EXPECT_EQ(backend->Written.first(), QByteArray("AT+S?"));
    EXPECT_EQ(opened, QList<bool>{ true });
    EXPECT_TRUE(port.BLELinkConnected());
    EXPECT_TRUE(states.contains(cmest_Rx));
    EXPECT_TRUE(Logged(QStringLiteral("STX|")));
    EXPECT_TRUE(Logged(QStringLiteral("ACK|")));

    // The link stays open: the next command goes out without a new discovery.
    successes.clear();
    port.SendReadStatusCmdToModem();
    EXPECT_EQ(port.CommandEngineState(), cmest_Wait);
    ASSERT_TRUE(WaitEnded());
    EXPECT_EQ(backend->DiscoveryStarts, 1);
    EXPECT_EQ(backend->Written.size(), 2);
}

TEST_F(BLEPathFixture, WithoutAutoReconnectAClosedLinkFailsAtOnce)
{
    port.BluetoothBLSettings()->SetEnabledAutoReConnect(false);
    port.SendReadStatusCmdToModem();
    // Checked without turning the event loop: the error has to be raised inside the send call
    // itself.
    EXPECT_EQ(errors, QList<TCommandSendError>{ csErr_DevicePortNotOpen });
    EXPECT_EQ(port.CommandEngineState(), cmest_Idle);
    EXPECT_EQ(backend->DiscoveryStarts, 0);
    EXPECT_TRUE(backend->Written.isEmpty());
    EXPECT_TRUE(Logged(QStringLiteral("Err|BLE not connected!")));
}

TEST_F(BLEPathFixture, EveryConnectFailureEndsTheCommandWithAnErrorCode)
{
    struct Case {
        const char* name;
        std::function<void(TModemBehindBLE&)> script;
        TCommandSendError error;
        const char* logText;
    };
    // The rows follow the order of connecting, and each breaks one step: adapter, discovery,
    // device choice, pairing, services, characteristics, notification, link state. Only the last
    // row gets as far as sending, so it alone expects another error code; its 0/5 means that none
    // of the 5 bytes of "AT+S?" went out. The texts are matched as parts of a log row, so the
    // shorter "Start discovery error!" would also match the message of the first row.
    const Case cases[] = {
        { "no adapter", [](auto& b) { b.CanEnable = false; }, csErr_DevicePortNotOpen, "Start discovery error! - Not found bluetooth device!" },
        { "discovery refused", [](auto& b) { b.AcceptDiscovery = false; }, csErr_DevicePortNotOpen, "Start discovery error!" },
        { "no devices", [](auto& b) { b.Devices.clear(); }, csErr_DevicePortNotOpen, "Devices count: 0!" },
        { "other device", [](auto& b) { b.Devices = { { QStringLiteral("11:22"), QString(), true } }; }, csErr_DevicePortNotOpen, "Not found selected Bluetooth BLE device!" },
        { "not paired", [](auto& b) { b.Devices.first().Paired = false; }, csErr_DevicePortNotOpen, "Selected Bluetooth BLE device is not paired!" },
        { "services refused", [](auto& b) { b.AcceptServiceDiscovery = false; }, csErr_DevicePortNotOpen, "Start discover services" },
        { "no service", [](auto& b) { b.Services.clear(); }, csErr_DevicePortNotOpen, "Not found BLE services!" },
        { "no write characteristic", [](auto& b) { b.Services.first().Characteristics.removeLast(); }, csErr_DevicePortNotOpen, "Read or/and write Characteristic is nil!" },
        { "notify refused", [](auto& b) { b.AcceptNotify = false; }, csErr_DevicePortNotOpen, "Notify error!" },
        { "read only write characteristic", [](auto& b) { b.Services.first().Characteristics.last().Properties = bleProp_Read; }, csErr_DevicePortNotOpen, "\"Write Characteristic\" notify" },
        { "not connected after services", [](auto& b) { b.ConnectsOnServiceDiscovery = false; }, csErr_DevicePortNotOpen, "Connected state: Disconnected" },
        { "write refused", [](auto& b) { b.AcceptWrite = false; }, csErr_SendDataNotSuccessfull, "Failed to send bytes of data! Send byte: 0/5" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        errors.clear();
        successes.clear();
        log.clear();
        // The scripts edit the device and service lists as well as the flags, so both are restored
        // before each row; otherwise an earlier failure would hide the one under test.
        ListModemAs(*backend, kDevice);
        backend->CanEnable = backend->AcceptDiscovery = backend->AcceptServiceDiscovery = true;
        backend->AcceptNotify = backend->AcceptWrite = backend->ConnectsOnServiceDiscovery = true;
        c.script(*backend);
        port.SendReadStatusCmdToModem();
        ASSERT_TRUE(WaitEnded());
        EXPECT_EQ(errors, QList<TCommandSendError>{ c.error });
        EXPECT_TRUE(successes.isEmpty());
        EXPECT_TRUE(Logged(QString::fromLatin1(c.logText))) << log.join(QLatin1Char('\n')).toStdString();
        EXPECT_FALSE(port.IsDeviceBusy());
        // Service discovery marks the device as connected in the fake, so a row that fails after
        // it can leave a link behind. Closing makes the next row start from the beginning of the
        // connect sequence.
        port.CloseForcedBLEConnection(false);
    }
}

TEST_F(BLEPathFixture, DiscoveryThatNeverEndsIsCancelledAndACancelThatNeverEndsFails)
{
    // The discovery never reports its end, so the port's own limit of 100 ms has to cancel it. The
    // cancel is accepted but brings no end event either, and the port must give up by itself after
    // that single cancel instead of waiting for ever.
    port.BluetoothBLSettings()->SetMaxDiscoveryTimeInMiliSec(100);
    backend->DiscoveryEndsByItself = false;
    backend->CancelBehaviour = TFakeBluetoothLEBackend::TCancel::NeverEnds;
    port.SendReadStatusCmdToModem();
    ASSERT_TRUE(WaitEnded());
    EXPECT_EQ(backend->Cancels, 1);
    EXPECT_EQ(errors, QList<TCommandSendError>{ csErr_DevicePortNotOpen });
    EXPECT_TRUE(Logged(QStringLiteral("Cancel discovery by timer progress...")));
    EXPECT_TRUE(Logged(QStringLiteral("Err|Error, not success end discovery cancel!")));
    EXPECT_EQ(opened, QList<bool>{ false });
}

TEST_F(BLEPathFixture, AnswerInTwoNotificationsIsDecodedWholeAndSecretsStayMasked)
{
    // The firmware (7.2) decides the longer name and PIN fields of the newer module.
    port.CommandEngine()->SendCMDReadFWVersion();
    ASSERT_TRUE(WaitEnded());
    ASSERT_EQ(port.FWVersionInStr(), QStringLiteral("7.2"));
    successes.clear();
    // Drops the sizes recorded for the firmware answer, so that only the name answer is counted
    // below.
    backend->NotificationSizes.clear();
    port.CommandEngine()->SendCMDGetBTModuleName();
    ASSERT_TRUE(WaitEnded());
    ASSERT_TRUE(errors.isEmpty());
    // The answer has 26 bytes, the 23 of the name and 3 more, and is cut at 20. Taking the first
    // notification for the whole answer would shorten the name.
    EXPECT_EQ(backend->NotificationSizes, (QList<int>{ 20, 6 }));
    EXPECT_EQ(port.BTModulAdditionalConfigSettings()->BluetoothModulAdditionalName(), QStringLiteral("Tank-7 north silo modem"));

    successes.clear();
    port.CommandEngine()->SendCMDGetBTModulePSW();
    ASSERT_TRUE(WaitEnded());
    EXPECT_EQ(port.BTModulAdditionalConfigSettings()->BluetoothModulPINPSW(), QStringLiteral("482913"));
    // Neither the name nor the PIN shows in a log row, as text or as a dump.
    const QString nameHex = QString::fromLatin1(QByteArray("Tank-7").toHex(' '));
    // Only the first characters are searched for, so a dump that shows just part of the value is
    // caught too. With a space between bytes, "Tank-7" becomes 54 61 6e 6b 2d 37; the comparison
    // ignores case because a dump may use capitals.
    const QString pinHex = QString::fromLatin1(QByteArray("4829").toHex(' '));
    for (const QString& row : log) {
        EXPECT_FALSE(row.contains(QStringLiteral("Tank-7"))) << row.toStdString();
        EXPECT_FALSE(row.contains(QStringLiteral("482913"))) << row.toStdString();
        EXPECT_FALSE(row.contains(nameHex, Qt::CaseInsensitive)) << row.toStdString();
        EXPECT_FALSE(row.contains(pinHex, Qt::CaseInsensitive)) << row.toStdString();
    }
}

TEST_F(BLEPathFixture, ASilentModemGetsTheRequestFourTimesThenNoAnswer)
{
    port.BluetoothBLSettings()->SetTimeOutTimeInMiliSec(100);
    backend->Answers = false;
    port.SendReadStatusCmdToModem();
    ASSERT_TRUE(WaitEnded());
    EXPECT_EQ(errors, QList<TCommandSendError>{ csErr_NoAnswerTimeOut });
    // The first request and three repeats make 4 writes. The modem does receive them, but its
    // replies are dropped, and the error is reported once, after the last repeat.
    EXPECT_EQ(backend->Written.size(), 4);
    EXPECT_EQ(log.filter(QStringLiteral("RETRY|")).size(), 3);
}

TEST_F(BLEPathFixture, AnAnswerLongerThanTheBufferFailsInsteadOfHanging)
{
    backend->Answers = false;
    port.SendReadStatusCmdToModem();
    // The link must be up and the request written before the notifications, so that they count as
    // its answer. The modem's real reply is switched off to keep it from mixing with these bytes.
    ASSERT_TRUE(WaitUntil([this] { return port.CommandEngineState() == cmest_Wait; }));
    backend->Notify(QByteArray(100, 'x'));
    backend->Notify(QByteArray(100, 'y')); // past 128 bytes and past 30: the gap still ends it
    ASSERT_TRUE(WaitEnded());
    EXPECT_EQ(errors, QList<TCommandSendError>{ csErr_CommandLengthError });
}

TEST_F(BLEPathFixture, ALinkLostWhileWaitingIsBuiltAgainForTheResend)
{
    port.BluetoothBLSettings()->SetTimeOutTimeInMiliSec(150);
    backend->Answers = false;
    port.SendReadStatusCmdToModem();
    ASSERT_TRUE(WaitUntil([this] { return port.CommandEngineState() == cmest_Wait; }));
    // Answers is looked at when a request is written, so turning it on now does not release the
    // first reply. Only the resend can succeed, which gives two writes, two discoveries and one
    // success.
    backend->Answers = true;
    backend->DropConnection();
    EXPECT_FALSE(port.BLELinkConnected());
    ASSERT_TRUE(WaitEnded());
    EXPECT_TRUE(errors.isEmpty());
    EXPECT_EQ(successes.size(), 1);
    EXPECT_EQ(backend->DiscoveryStarts, 2);
    EXPECT_EQ(backend->Written.size(), 2);
    EXPECT_TRUE(Logged(QStringLiteral("RETRY|")));
}

TEST_F(BLEPathFixture, CloseAfterEachCommandWhenAsked)
{
    port.BluetoothBLSettings()->SetClosePortAfterFinishCmd(true);
    port.SendReadStatusCmdToModem();
    ASSERT_TRUE(WaitEnded());
    EXPECT_EQ(successes.size(), 1);
    // One entry means the link was closed once, and by the time the engine is idle it is already
    // down.
    EXPECT_EQ(backend->Disconnects, QStringList{ kDevice });
    EXPECT_FALSE(port.BLELinkConnected());
    EXPECT_TRUE(Logged(QStringLiteral("Close bluetooth connect (Identifier: ") + kDevice));
}

// A device that lets go late: the close holds, and a command meanwhile connects once it has.
class TSlowDisconnect : public TModemBehindBLE {
public:
    using TModemBehindBLE::TModemBehindBLE;
    void Disconnect(const QString& id) override
    {
        Disconnects.append(id);
        // Until this timer fires DeviceConnected stays true, although the disconnect has already
        // been recorded.
        QTimer::singleShot(150, QCoreApplication::instance(), [this] { ConnectedId.clear(); });
    }
};

TEST_F(BLEPathFixture, WaitingCloseHoldsUntilTheDeviceLetsGo)
{
    auto b = std::make_unique<TSlowDisconnect>(modem);
    // The lists are copied while the old backend still exists: handing the new one to the port
    // replaces it, and the pointer must no longer be used for the old one.
    b->Devices = backend->Devices;
    b->Services = backend->Services;
    backend = b.get();
    port.SetBluetoothLEBackend(std::move(b));
    port.SendReadStatusCmdToModem();
    ASSERT_TRUE(WaitEnded());
    ASSERT_TRUE(port.BLELinkConnected());

    port.CloseForcedBLEConnection(true);
    EXPECT_TRUE(port.BLEConnectClosingProgress());
    // The port counts the link as down as soon as the close begins, though the fake reports the
    // device as connected for another 150 ms.
    EXPECT_FALSE(port.BLELinkConnected());
    successes.clear();
    port.SendReadStatusCmdToModem(); // held until the close has ended
    EXPECT_EQ(port.CommandEngineState(), cmest_WaitConnectTo);
    // Still the first discovery: the new command is neither refused nor allowed to connect during
    // the close. The count reaches 2 only after the device has let go.
    EXPECT_EQ(backend->DiscoveryStarts, 1);
    ASSERT_TRUE(WaitEnded());
    EXPECT_FALSE(port.BLEConnectClosingProgress());
    EXPECT_EQ(successes.size(), 1);
    EXPECT_EQ(backend->DiscoveryStarts, 2);
}

TEST(TQM719BluetoothBLSettingsTest, DefaultsBracketAndAssignment)
{
    TTQM719BluetoothBLSettings s;
    EXPECT_TRUE(s.IsServiceUUIDEmpty());
    EXPECT_EQ(s.MaxDiscoveryTimeInMiliSec(), 2500);
    EXPECT_TRUE(s.EnabledAutoReConnect());
    EXPECT_EQ(s.TimeOutTimeInMiliSec(), 2500);
    EXPECT_EQ(s.GapTimeInMiliSec(), 100);
    EXPECT_FALSE(s.EnabledServiceFilter());
    EXPECT_FALSE(s.ClosePortAfterFinishCmd());

    int changes = 0;
    s.OnChanged = [&](TObject*) { ++changes; };
    s.SetGapTimeInMiliSec(100); // unchanged
    EXPECT_EQ(changes, 0);
    // Inside the bracket two setters change values, yet the handler runs once, at EndUpdate.
    s.BeginUpdate();
    s.SetGapTimeInMiliSec(30);
    s.SetDeviceIdentifier(kDevice);
    EXPECT_EQ(changes, 0);
    EXPECT_TRUE(s.IsUpdating());
    s.EndUpdate();
    EXPECT_EQ(changes, 1);
    s.EndUpdate(); // without a bracket: nothing
    EXPECT_EQ(changes, 1);

    TTQM719ComPort port;
    // A port fills in the module's UUIDs, whereas a settings object made on its own starts without
    // a service UUID.
    EXPECT_EQ(port.BluetoothBLSettings()->SelectedServiceUUID(), zorble::ServiceUUID);
    EXPECT_EQ(port.BluetoothBLSettings()->ReadCharacteristicUUID(), zorble::ReadCharacteristicUUID);
    EXPECT_EQ(port.BluetoothBLSettings()->WriteCharacteristicUUID(), zorble::WriteCharacteristicUUID);
    int portChanges = 0;
    port.BluetoothBLSettings()->OnChanged = [&](TObject*) { ++portChanges; };
    s.SetSelectedServiceUUID(zorble::ServiceUUID);
    // The assignment changes several fields but reports once, through the handler already set on
    // the port's own settings. Empty values are copied too: s has no read characteristic, so the
    // port loses the one it had.
    port.SetBluetoothBLSettings(&s);
    EXPECT_EQ(portChanges, 1);
    EXPECT_EQ(port.BluetoothBLSettings()->DeviceIdentifier(), kDevice);
    EXPECT_EQ(port.BluetoothBLSettings()->GapTimeInMiliSec(), 30);
    EXPECT_EQ(port.BluetoothBLSettings()->ReadCharacteristicUUID(), QUuid());
}

} // namespace
