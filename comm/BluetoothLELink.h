#pragma once
// The Bluetooth LE side of the transport: finds the modem by discovery (with a
// watchdog), checks that it is paired, discovers its GATT service and the two
// characteristics, switches notification on, writes frames and hands the
// notified answer bytes on. A send on a closed link can open it and go out
// once the link is set up.
//
// Nothing here blocks: the open "with waiting" returns at once and its end is
// reported by OnConnectingEnd; close starts the platform disconnect and
// returns (a blocking wait would run the event loop under the transport).
#include "comm/BluetoothLEBackend.h"
#include "comm/MyBluetoothBLSettings.h"

#include <QByteArray>
#include <QString>
#include <QTimer>
#include <functional>
#include <memory>
#include <optional>

enum TBLEDiscoveryState { tBLEDisSt_Idle, tBLEDisSt_WaitDiscoveryEnd, tBLEDisSt_WaitCancelEnd };

enum class TBLESendResult {
    Written, // the frame went to the write characteristic
    WriteFailed, // the link was usable but the write failed
    Reconnecting, // held; it goes out when the link is set up again
    NotConnected, // refused: no link and no automatic reconnect
};

class TBluetoothLELink {
public:
    // A null backend stands for a missing platform object.
    explicit TBluetoothLELink(std::unique_ptr<TBluetoothLEBackend> backend);
    ~TBluetoothLELink();
    TBluetoothLELink(const TBluetoothLELink&) = delete;
    TBluetoothLELink& operator=(const TBluetoothLELink&) = delete;

    TMyBluetoothBLSettings* BluetoothBLSettings() const { return FBluetoothBLSettings.get(); }
    void SetBluetoothBLSettings(const TMyBluetoothBLSettings* value) { FBluetoothBLSettings->Assign(value); }
    TBluetoothLEBackend* Backend() const { return FBluetoothLE.get(); }

    bool Connected() const;
    // Starts a connect attempt unless connected or discovering; see the header note.
    void Open(bool aWaitEndConncetionProcess);
    void Close();

    // The write characteristic can take a frame (switches the read
    // characteristic's notification on again first).
    bool LinkUsable();
    // Writes one frame; true when the platform took it.
    bool WriteFrame(const QByteArray& frame);
    // Send on this link: writes when usable, else holds the frame and reconnects
    // when automatic reconnect is on.
    TBLESendResult Send(const QByteArray& frame);

    bool SendDataBytesAfterConnectOn() const { return FSendDataBytesAfterConnectOn; }
    // Marks a held frame (the transport's transmit buffer) for sending after connecting.
    void SetSendDataBytesAfterConnectOn(bool value) { FSendDataBytesAfterConnectOn = value; }

    bool DiscoveringIsProgress() const { return FDiscoveringIsProgress; }
    bool ConnectiongProgressAfterDiscovery() const { return FConnectiongProgressAfterDiscovery; }
    TBLEDiscoveryState DiscoveryTimerState() const { return FDiscoveryTimerState; }
    QString SelectedDevice() const { return FSelectedDev.value_or(QString()); }

    // Log rows (tag, text) and the transport's events.
    std::function<void(const QString& tag, const QString& text)> OnLog;
    std::function<void()> OnStartConnecting;
    std::function<void(bool connectedSuccesfull)> OnConnectingEnd;
    std::function<void(const QString& message)> OnError;
    std::function<void(const QString& message)> OnMessage;
    std::function<void()> OnDisconnected;
    // Answer bytes of a notification (or read) with a good GATT status.
    std::function<void(const QByteArray& bytes)> OnReceived;
    // The link is set up and a frame was held for it; without a handler the
    // held frame is written as it is.
    std::function<void(const QByteArray& frame)> OnPendingSend;

private:
    bool StartDiscovery();
    void ArmDiscoveryTimer(TBLEDiscoveryState state);
    void DiscoveryTimerTick();
    void DiscoveryEnd(const QList<TBLEDeviceInfo>& devices);
    void ServicesDiscovered(const QList<TBLEServiceInfo>& services);
    bool SetUpService(const QList<TBLEServiceInfo>& services);
    void FailSetUp(const QString& text);
    void FailAttempt(const QString& logText, const QString& errorText);
    void ConnectingEnd(bool ok);
    void ClearSelection();
    void Log(const QString& tag, const QString& text) const;
    void Error(const QString& text) const;
    void Message(const QString& text) const;

    std::unique_ptr<TMyBluetoothBLSettings> FBluetoothBLSettings;
    std::unique_ptr<TBluetoothLEBackend> FBluetoothLE;
    std::optional<QString> FSelectedDev;
    std::optional<TBLEServiceInfo> FSelectedDevService;
    std::optional<TBLECharacteristicInfo> FReadCharacteristic;
    std::optional<TBLECharacteristicInfo> FWriteCharacteristic;
    bool FDiscoveringIsProgress = false;
    bool FConnectiongProgressAfterDiscovery = false;
    bool FBLEDeviceIsConnected = false;
    bool FSendDataBytesAfterConnectOn = false;
    QByteArray FPendingFrame;
    QTimer FDiscoveryTimer;
    TBLEDiscoveryState FDiscoveryTimerState = tBLEDisSt_Idle;
};
