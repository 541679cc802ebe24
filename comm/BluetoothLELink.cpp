/*
 * Drives a BLE connection as a chain of events: Open starts a timed discovery, DiscoveryEnd picks
 * the configured paired device, ServicesDiscovered sets up its service and characteristics, and
 * ConnectingEnd reports the outcome. FDiscoveringIsProgress and FConnectiongProgressAfterDiscovery
 * tell which stage is awaited, and events that arrive outside their stage are ignored. Send writes
 * on a usable link, or holds one frame and reconnects; the frame leaves after set-up or is dropped
 * with an error when the attempt fails. Flags are mostly changed before callbacks run, because a
 * handler may call back into the link.
 */
#include "comm/BluetoothLELink.h"

namespace {
const QString NotConnectedLogText = QStringLiteral("Not connected Bluetooth BLE device!");
const QString NotConnectedErrorText = QStringLiteral("Not connected Bluetooth BLE device");

// Any one of the three write bits is enough: the mask is 0x02 | 0x04 | 0x08 = 0x0E, so properties
// of 0x04 pass, while 0x11 (read and notify) do not.
bool CanWrite(const TBLECharacteristicInfo& c)
{
    return c.Properties & (bleProp_Write | bleProp_WriteNoResponse | bleProp_SignedWrite);
}
} // namespace

TBluetoothLELink::TBluetoothLELink(std::unique_ptr<TBluetoothLEBackend> backend)
    : FBluetoothBLSettings(std::make_unique<TMyBluetoothBLSettings>())
    , FBluetoothLE(std::move(backend))
{
    // Defaults that the owner can replace through the settings object. With the service filter
    // off, discovery reports LE devices whether or not they advertise the service.
    FBluetoothBLSettings->SetMaxDiscoveryTimeInMiliSec(2500);
    FBluetoothBLSettings->SetSelectedServiceUUID(zorble::ServiceUUID);
    FBluetoothBLSettings->SetReadCharacteristicUUID(zorble::ReadCharacteristicUUID);
    FBluetoothBLSettings->SetWriteCharacteristicUUID(zorble::WriteCharacteristicUUID);
    FBluetoothBLSettings->SetEnabledServiceFilter(false);

    FDiscoveryTimer.setSingleShot(true);
    QObject::connect(&FDiscoveryTimer, &QTimer::timeout, [this] { DiscoveryTimerTick(); });
    if (FBluetoothLE) {
        FBluetoothLE->OnDiscoveryEnd = [this](const QList<TBLEDeviceInfo>& d) { DiscoveryEnd(d); };
        FBluetoothLE->OnServicesDiscovered = [this](const QList<TBLEServiceInfo>& s) { ServicesDiscovered(s); };
        FBluetoothLE->OnCharacteristicChanged = [this](const QUuid&, const QByteArray& value, bool success) {
            if (success && OnReceived)
                OnReceived(value);
        };
        // Acts only on an established link. Close clears the flag, so a disconnect event that
        // arrives after a local Close does not raise OnDisconnected a second time.
        FBluetoothLE->OnDeviceDisconnected = [this](const QString&) {
            if (FBLEDeviceIsConnected)
                Close();
        };
    }
}

// Does not go through Close, so neither OnDisconnected nor OnConnectingEnd is raised on
// destruction.
TBluetoothLELink::~TBluetoothLELink()
{
    FDiscoveryTimer.stop();
    if (FBluetoothLE) {
        // No events into a half-destroyed link.
        FBluetoothLE->OnDiscoveryEnd = nullptr;
        FBluetoothLE->OnServicesDiscovered = nullptr;
        FBluetoothLE->OnCharacteristicChanged = nullptr;
        FBluetoothLE->OnDeviceDisconnected = nullptr;
    }
}

// The three reporting helpers check their handler first, since calling an empty std::function
// throws.
void TBluetoothLELink::Log(const QString& tag, const QString& text) const
{
    if (OnLog)
        OnLog(tag, text);
}

void TBluetoothLELink::Error(const QString& text) const
{
    if (OnError)
        OnError(text);
}

void TBluetoothLELink::Message(const QString& text) const
{
    if (OnMessage)
        OnMessage(text);
}

// Needs both the backend's view and the link's own flag. The flag is set only after the
// characteristics are set up, so a device that is connected but still being set up does not count.
bool TBluetoothLELink::Connected() const
{
    return FBluetoothLE && FSelectedDev && FBluetoothLE->DeviceConnected(*FSelectedDev) && FBLEDeviceIsConnected;
}

// The four values describe one device and are reset together; a service left over from an earlier
// device would otherwise pass the checks in WriteFrame.
void TBluetoothLELink::ClearSelection()
{
    FSelectedDev.reset();
    FSelectedDevService.reset();
    FReadCharacteristic.reset();
    FWriteCharacteristic.reset();
}

// The common end of a connect attempt. On success a held frame is left alone, because
// ServicesDiscovered sends it after this returns.
void TBluetoothLELink::ConnectingEnd(bool ok)
{
    // A frame held for this attempt can no longer go out: its sender must hear so.
    if (!ok && FSendDataBytesAfterConnectOn) {
        FSendDataBytesAfterConnectOn = false;
        FPendingFrame.clear();
        Error(NotConnectedErrorText);
    }
    if (OnConnectingEnd)
        OnConnectingEnd(ok);
}

// After OnStartConnecting, each failure below passes through ConnectingEnd(false), so a listener
// that saw the start also sees the end.
void TBluetoothLELink::Open(bool /*aWaitEndConncetionProcess*/)
{
    if (Connected() || FDiscoveringIsProgress)
        return;
    if (OnStartConnecting)
        OnStartConnecting();
    if (!FBluetoothLE) {
        Log(QStringLiteral("ERR"), QStringLiteral("BluetoothBLE object nil!"));
        ConnectingEnd(false);
        return;
    }
    const QString id = FBluetoothBLSettings->DeviceIdentifier();
    Log(QStringLiteral("SYS"), QStringLiteral("Start opening bluetooth connect (Identifier: ") + id + QStringLiteral(")"));
    Message(QStringLiteral("Start opening BLE connect (ID: ") + id + QStringLiteral(")"));
    if (!FBluetoothLE->Enable()) {
        const QString text = QStringLiteral("Start discovery error! - Not found bluetooth device!");
        Log(QStringLiteral("ERR"), text);
        Error(text);
        ConnectingEnd(false);
        return;
    }
    if (StartDiscovery()) {
        // Set after StartDiscovery returns, so the backend must not report the end from inside its
        // own StartDiscovery: DiscoveryEnd would find no discovery in progress and drop it. The Qt
        // backend queues its end signals for this reason.
        FConnectiongProgressAfterDiscovery = true;
        return;
    }
    const QString text = QStringLiteral("Start discovery error!");
    Log(QStringLiteral("ERR"), text);
    Error(text);
    ConnectingEnd(false);
}

bool TBluetoothLELink::StartDiscovery()
{
    if (FDiscoveringIsProgress || !FBluetoothLE)
        return false;
    ClearSelection();
    FDiscoveryTimer.stop();
    FDiscoveryTimerState = tBLEDisSt_Idle;
    const TMyBluetoothBLSettings& s = *FBluetoothBLSettings;
    // A null UUID tells the backend not to filter. The service is passed only if it is set and the
    // filter is enabled.
    const QUuid filter = (s.IsServiceUUIDEmpty() || !s.EnabledServiceFilter()) ? QUuid() : s.SelectedServiceUUID();
    // The watchdog is armed before the backend starts and stopped again if the start is refused,
    // so no tick is left to end an attempt that never began.
    ArmDiscoveryTimer(tBLEDisSt_WaitDiscoveryEnd);
    if (FBluetoothLE->StartDiscovery(s.MaxDiscoveryTimeInMiliSec(), filter)) {
        FDiscoveringIsProgress = true;
        return true;
    }
    FDiscoveryTimer.stop();
    return false;
}

// Starts a full interval for the given stage, using the same limit as the discovery itself. A
// negative setting becomes 0, which fires on the next pass of the event loop.
void TBluetoothLELink::ArmDiscoveryTimer(TBLEDiscoveryState state)
{
    FDiscoveryTimerState = state;
    FDiscoveryTimer.stop();
    FDiscoveryTimer.setInterval(std::max(0, FBluetoothBLSettings->MaxDiscoveryTimeInMiliSec()));
    FDiscoveryTimer.start();
}

// The watchdog has two stages. With the 2500 ms default, a discovery that has not ended is
// cancelled at about 2500 ms, and if the cancel brings no end event either, the attempt fails at
// about 5000 ms.
void TBluetoothLELink::DiscoveryTimerTick()
{
    FDiscoveryTimer.stop();
    Log(QStringLiteral("SYS"), QStringLiteral("Discovery timer tic..."));
    if (!FBluetoothLE) {
        ConnectingEnd(false);
        return;
    }
    switch (FDiscoveryTimerState) {
    case tBLEDisSt_WaitDiscoveryEnd:
        Log(QStringLiteral("SYS"), QStringLiteral("Cancel discovery by timer progress..."));
        // Armed before the cancel because the backend may report the end from within
        // CancelDiscovery; DiscoveryEnd then stops this timer, whereas arming afterwards would
        // leave it running.
        ArmDiscoveryTimer(tBLEDisSt_WaitCancelEnd);
        // A refused cancel promises no end event, so the attempt is finished here without waiting
        // for the second stage.
        if (!FBluetoothLE->CancelDiscovery()) {
            Log(QStringLiteral("ERR"), QStringLiteral("Cancel Discovery except!"));
            FDiscoveryTimer.stop();
            FDiscoveringIsProgress = false;
            FConnectiongProgressAfterDiscovery = false;
            ConnectingEnd(false);
        }
        break;
    case tBLEDisSt_WaitCancelEnd:
        Log(QStringLiteral("ERR"), QStringLiteral("Error, not success end discovery cancel!"));
        // With the flag cleared, an end event that still turns up later is ignored by
        // DiscoveryEnd.
        FDiscoveringIsProgress = false;
        FConnectiongProgressAfterDiscovery = false;
        ClearSelection();
        ConnectingEnd(false);
        break;
    case tBLEDisSt_Idle:
        ConnectingEnd(false);
        Log(QStringLiteral("ERR"), QStringLiteral("Not possible case state!"));
        break;
    }
}

// Ends an attempt before set-up. The progress flag is cleared ahead of ConnectingEnd, so a Close
// made by its handler does not report the same end twice.
void TBluetoothLELink::FailAttempt(const QString& logText, const QString& errorText)
{
    Log(QStringLiteral("ERR"), logText);
    Error(errorText);
    FConnectiongProgressAfterDiscovery = false;
    ConnectingEnd(false);
}

// Also runs after a watchdog cancel, in which case the devices found so far are still searched.
// FConnectiongProgressAfterDiscovery stays set on success, since ServicesDiscovered needs it.
void TBluetoothLELink::DiscoveryEnd(const QList<TBLEDeviceInfo>& devices)
{
    FDiscoveryTimer.stop();
    Log(QStringLiteral("SYS"), QStringLiteral("End devices discovery."));
    if (!FDiscoveringIsProgress)
        return;
    FDiscoveringIsProgress = false;
    if (!FConnectiongProgressAfterDiscovery)
        return;
    if (devices.isEmpty()) {
        FailAttempt(QStringLiteral("Not found Bluetooth BLE devices! Devices count: 0!"),
            QStringLiteral("Not found Bluetooth BLE devices!"));
        return;
    }
    const QString id = FBluetoothBLSettings->DeviceIdentifier();
    const TBLEDeviceInfo* found = nullptr;
    for (const TBLEDeviceInfo& d : devices)
        if (d.Identifier == id) {
            found = &d;
            break;
        }
    if (!found) {
        FailAttempt(QStringLiteral("Not found selected Bluetooth BLE device! (Identifier: ") + id + QStringLiteral(")"),
            QStringLiteral("Not found selected Bluetooth BLE device!"));
        return;
    }
    // The engine never pairs: pairing is the user's decision, made in the system.
    if (!found->Paired) {
        const QString text = QStringLiteral("Selected Bluetooth BLE device is not paired!");
        FailAttempt(text, text);
        return;
    }
    // Stored before service discovery starts, because SetUpService rejects a report without a
    // selected device and Close needs it to disconnect.
    FSelectedDev = found->Identifier;
    if (!FBluetoothLE->StartServiceDiscovery(found->Identifier)) {
        const QString text = QStringLiteral("Start discover services Selected Bluetooth BLE device is not possible!");
        FailAttempt(text, text);
    }
}

// The progress flag is cleared before Close, which would otherwise call ConnectingEnd itself and
// report the failure twice.
void TBluetoothLELink::FailSetUp(const QString& text)
{
    Error(text);
    FConnectiongProgressAfterDiscovery = false;
    Close();
    ConnectingEnd(false);
}

// Chooses the service and characteristics by UUID and switches notification on. Each false return
// has already gone through FailSetUp, so the caller must not report the failure again.
bool TBluetoothLELink::SetUpService(const QList<TBLEServiceInfo>& services)
{
    const TMyBluetoothBLSettings& s = *FBluetoothBLSettings;
    if (services.isEmpty() || !FSelectedDev) {
        const QString text = QStringLiteral("Not found BLE services! Services count: 0!");
        Log(QStringLiteral("ERR"), text);
        FailSetUp(text);
        return false;
    }
    for (const TBLEServiceInfo& svc : services)
        if (svc.Uuid == s.SelectedServiceUUID()) {
            FSelectedDevService = svc;
            break;
        }
    if (!FSelectedDevService) {
        Log(QStringLiteral("ERR"), QStringLiteral("Selected service is nil! (Service id: ")
                + s.SelectedServiceUUID().toString(QUuid::WithBraces).toUpper() + QStringLiteral(")"));
        FailSetUp(QStringLiteral("Selected service is nil!"));
        return false;
    }
    FReadCharacteristic.reset();
    FWriteCharacteristic.reset();
    for (const TBLECharacteristicInfo& c : FSelectedDevService->Characteristics) {
        // One entry fills only one role: if both settings hold the same UUID, the first match
        // becomes the read side and a second entry is needed for the write side.
        if (!FReadCharacteristic && c.Uuid == s.ReadCharacteristicUUID())
            FReadCharacteristic = c;
        else if (!FWriteCharacteristic && c.Uuid == s.WriteCharacteristicUUID())
            FWriteCharacteristic = c;
        if (FReadCharacteristic && FWriteCharacteristic)
            break;
    }
    if (!FReadCharacteristic || !FWriteCharacteristic) {
        Log(QStringLiteral("ERR"), QStringLiteral("Error read \"Characteristic\" obj. Read or/and write Characteristic is nil!"));
        FailSetUp(QStringLiteral("Error read \"Characteristic\" obj."));
        return false;
    }
    const uint32_t readNeeds = bleProp_Read | bleProp_Notify;
    // Both bits are required: 0x01 | 0x10 = 0x11, so a characteristic with notify alone (0x10) is
    // refused, and SetNotify is then not called.
    if ((FReadCharacteristic->Properties & readNeeds) != readNeeds
        || !FBluetoothLE->SetNotify(FSelectedDevService->Uuid, FReadCharacteristic->Uuid, true)) {
        const QString text = QStringLiteral("Error \"Read Characteristic\" notify. Notify error!");
        Log(QStringLiteral("ERR"), text);
        FailSetUp(text);
        return false;
    }
    if (!CanWrite(*FWriteCharacteristic)) {
        const QString text = QStringLiteral("Error \"Write Characteristic\" notify. Notify error!");
        Log(QStringLiteral("ERR"), text);
        FailSetUp(text);
        return false;
    }
    return true;
}

void TBluetoothLELink::ServicesDiscovered(const QList<TBLEServiceInfo>& services)
{
    Log(QStringLiteral("SYS"), QStringLiteral("End services discovery."));
    if (!FConnectiongProgressAfterDiscovery)
        return;
    // Cleared first, so a repeated report is ignored and FailSetUp's Close sees no attempt to end.
    FConnectiongProgressAfterDiscovery = false;
    if (!SetUpService(services))
        return;
    const QString id = FBluetoothBLSettings->DeviceIdentifier();
    // Asked again here because the device may have dropped during set-up; the attempt then ends as
    // failed and ConnectingEnd discards a held frame.
    FBLEDeviceIsConnected = FBluetoothLE->DeviceConnected(*FSelectedDev);
    if (FBLEDeviceIsConnected) {
        Log(QStringLiteral("SYS"), QStringLiteral("Conneted process end. Connected state: Connected"));
        Message(QStringLiteral("Connected (") + id + QStringLiteral(")"));
    } else {
        Log(QStringLiteral("SYS"), QStringLiteral("Conneted process end. Connected state: Disconnected"));
        Message(QStringLiteral("Disconnected (") + id + QStringLiteral(")"));
    }
    ConnectingEnd(FBLEDeviceIsConnected);
    // The flag is read again after ConnectingEnd, whose handler may have closed the link.
    if (FBLEDeviceIsConnected && FBluetoothBLSettings->EnabledAutoReConnect() && FSendDataBytesAfterConnectOn) {
        FSendDataBytesAfterConnectOn = false;
        // Copied out before the member is cleared, so a Send made by the handler cannot change the
        // frame it is working on.
        const QByteArray frame = FPendingFrame;
        FPendingFrame.clear();
        if (OnPendingSend)
            OnPendingSend(frame);
        else if (LinkUsable())
            WriteFrame(frame);
    }
    FSendDataBytesAfterConnectOn = false;
}

// Not a plain query: its last step writes to the device through SetNotify. Connected comes first,
// which also guarantees a backend for that call.
bool TBluetoothLELink::LinkUsable()
{
    return Connected() && FSelectedDevService && FWriteCharacteristic && CanWrite(*FWriteCharacteristic)
        && FReadCharacteristic
        && FBluetoothLE->SetNotify(FSelectedDevService->Uuid, FReadCharacteristic->Uuid, true);
}

bool TBluetoothLELink::WriteFrame(const QByteArray& frame)
{
    // Can be called without LinkUsable, so it checks what it dereferences. It does not check the
    // connection; that is left to the backend's result.
    if (!FBluetoothLE || !FSelectedDevService || !FWriteCharacteristic)
        return false;
    return FBluetoothLE->Write(FSelectedDevService->Uuid, FWriteCharacteristic->Uuid, frame);
}

TBLESendResult TBluetoothLELink::Send(const QByteArray& frame)
{
    if (LinkUsable())
        return WriteFrame(frame) ? TBLESendResult::Written : TBLESendResult::WriteFailed;
    if (FBluetoothBLSettings->EnabledAutoReConnect()) {
        // Held before Open, which can fail at once; ConnectingEnd must find the frame to drop it
        // and tell the sender. There is room for one frame, so another Send during the reconnect
        // replaces it.
        FPendingFrame = frame;
        FSendDataBytesAfterConnectOn = true;
        // Connected but unusable (notification refused): build the link again.
        if (Connected())
            Close();
        Open(true);
        return TBLESendResult::Reconnecting;
    }
    Log(QStringLiteral("ERR"), NotConnectedLogText);
    Error(NotConnectedErrorText);
    return TBLESendResult::NotConnected;
}

void TBluetoothLELink::Close()
{
    if (FDiscoveringIsProgress) {
        // Cleared before the cancel, so the end event that follows is ignored.
        FDiscoveringIsProgress = false;
        FDiscoveryTimer.stop();
        if (FBluetoothLE)
            FBluetoothLE->CancelDiscovery();
    }
    if (FConnectiongProgressAfterDiscovery) {
        FConnectiongProgressAfterDiscovery = false;
        ConnectingEnd(false);
    }
    if (FSelectedDev && FBluetoothLE) {
        // Notification is switched off while the link is still up, and both calls need the
        // selection, so ClearSelection has to come after them.
        if (FSelectedDevService && FReadCharacteristic)
            FBluetoothLE->SetNotify(FSelectedDevService->Uuid, FReadCharacteristic->Uuid, false);
        FBluetoothLE->Disconnect(*FSelectedDev);
    }
    ClearSelection();
    FDiscoveryTimerState = tBLEDisSt_Idle;
    // Only a link that was fully set up reports OnDisconnected; an aborted attempt has reported
    // through ConnectingEnd instead. The handler runs last, with the state already reset, so it
    // may call Open.
    if (FBLEDeviceIsConnected) {
        FBLEDeviceIsConnected = false;
        const QString id = FBluetoothBLSettings->DeviceIdentifier();
        Log(QStringLiteral("SYS"), QStringLiteral("Close bluetooth connect (Identifier: ") + id + QStringLiteral(")"));
        Message(QStringLiteral("Close BLE connect (ID: ") + id + QStringLiteral(")"));
        if (OnDisconnected)
            OnDisconnected();
    }
}
