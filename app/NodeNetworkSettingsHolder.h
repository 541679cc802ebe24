/*
 * Keeps one network's options in memory and reports when they change. The holder's inline setters,
 * except the one for the changed mark, go through SetField, which drops an equal value and
 * otherwise stores the new one and calls DoChanged. UpdateInProgress reads the bracket that groups
 * several changes. Two sub-settings objects, one for ModBus and one for the Vexlo interface,
 * belong to the holder and live as long as it does. TNodeTransport::ApplySettings reads the mode,
 * the two times and the ModBus settings from here and hands them to the transport.
 */
#pragma once
// Settings of one network: how its port is reached, the transport's timing
// and the address range detection scans. The main form keeps the defaults
// for new networks; the add-network dialog and each node window keep copies.
#include "comm/MyCHModbusSettings.h"
#include "comm/SerialLineSettings.h"
#include "core/BasePropertyHolders.h"
#include "core/UpdateBracket.h"

#include <QSerialPort>
#include <QString>
#include <cstdint>
#include <memory>

// TNodeTransport::ApplySettings gives Bluetooth and ModBusOverCHub transport modes of their own,
// while the other two values both become the serial port mode. A value added here would also fall
// through to the serial port until that mapping handles it.
enum TCommunicationMode {
    tComMode_SerialUsb = 0,
    tComMode_Bluetooth = 1,
    tComMode_ModBusOverCHub = 2,
    tComMode_TQM721VexloConnect = 3,
};

// Line types and framing defaults of the Vexlo interface.
struct TMyVexloIntfLine {
    using Baud = int32_t;
    using Parity = QSerialPort::Parity;
    using Stop = QSerialPort::StopBits;
    using Data = QSerialPort::DataBits;
    using Retry = uint8_t;
    // A byte takes 11 bits on the line: one start bit, eight data bits, the parity bit and one
    // stop bit. At 9600 baud that is at most about 872 bytes a second.
    static constexpr Baud kBaud = 9600;
    static constexpr Parity kParity = QSerialPort::OddParity;
    static constexpr Stop kStop = QSerialPort::OneStop;
    static constexpr Data kData = QSerialPort::Data8;
};

// Serial settings of the Vexlo interface. PortAutoApplyOn is only stored:
// applying the port is the transport's business.
class TMyVexloIntfSettings : public TSerialLineSettings<TMyVexloIntfLine> {
public:
    explicit TMyVexloIntfSettings(QObject* owner = nullptr);

    void Init() override;
    bool Assign(const TPersistent* source) override;

    bool AutoBaudEnabled() const { return FAutoBaudEnabled; }
    void SetAutoBaudEnabled(bool value) { SetField(FAutoBaudEnabled, value); }

private:
    bool FAutoBaudEnabled = true;
};

class TNodeNetworkSettingsHolder : public TPersistent {
public:
    // 15 is the top of a four-bit address, 63 that of a six-bit one. FSDEndAddress starts at the
    // first, so the default span from FSDStartAddress, 0 to 15, covers 16 addresses;
    // FMaxPossibleSAddress starts at the second.
    static constexpr uint8_t kDefaultMaxSAddress = 15;
    static constexpr uint8_t kFullRangeMaxSAddress = 63;

    explicit TNodeNetworkSettingsHolder(QObject* owner = nullptr);
    ~TNodeNetworkSettingsHolder() override;
    // The holder owns its sub-settings through unique_ptr, so a memberwise copy is not possible;
    // values pass between holders through Assign instead.
    TNodeNetworkSettingsHolder(const TNodeNetworkSettingsHolder&) = delete;
    TNodeNetworkSettingsHolder& operator=(const TNodeNetworkSettingsHolder&) = delete;

    TPersistent* GetOwner() const override;
    QObject* Owner() const { return FOwner; }

    void Init(TCommunicationMode aSelComMode);
    void BeginUpdate();
    void EndUpdate();
    bool UpdateInProgress() const { return FBracket.InProgress(); }

    // Copies another holder's values (not the changed mark or the events) and
    // notifies once; any other source is an assignment error (false).
    bool Assign(const TPersistent* source) override;

    // Highest polling address a detection scans.
    uint8_t GetAktMaxSAddressBy() const;
    uint8_t GetAktMaxSAddressByFullRangeSettings() const;

    TCommunicationMode SelectedCommunicationMode() const { return FSelectedCommunicationMode; }
    void SetSelectedCommunicationMode(TCommunicationMode value);
    QString SelectedComPort() const { return FSelectedComPort; }
    void SetSelectedComPort(const QString& value);
    int32_t CycleTime() const { return FCycleTime; }
    void SetCycleTime(int32_t value) { SetField(FCycleTime, value); }
    int32_t GapTime() const { return FGapTime; }
    void SetGapTime(int32_t value) { SetField(FGapTime, value); }
    bool SpecialDetectOn() const { return FSpecialDetectOn; }
    void SetSpecialDetectOn(bool value) { SetField(FSpecialDetectOn, value); }
    uint8_t SDStartAddress() const { return FSDStartAddress; }
    // Start and end are stored by separate calls, each running DoChanged when its value differs.
    // Between the two calls the pair mixes an old and a new bound.
    void SetSDStartAddress(uint8_t value) { SetField(FSDStartAddress, value); }
    uint8_t SDEndAddress() const { return FSDEndAddress; }
    void SetSDEndAddress(uint8_t value) { SetField(FSDEndAddress, value); }
    uint8_t MaxRetryCount() const { return FMaxRetryCount; }
    void SetMaxRetryCount(uint8_t value) { SetField(FMaxRetryCount, value); }
    uint8_t MaxPossibleSAddress() const { return FMaxPossibleSAddress; }
    void SetMaxPossibleSAddress(uint8_t value) { SetField(FMaxPossibleSAddress, value); }
    bool OnlyFirstDetect() const { return FOnlyFirstDetect; }
    void SetOnlyFirstDetect(bool value) { SetField(FOnlyFirstDetect, value); }
    bool FullAddressRangeOn() const { return FFullAddressRangeOn; }
    void SetFullAddressRangeOn(bool value) { SetField(FFullAddressRangeOn, value); }
    bool MoreModeOn() const { return FMoreModeOn; }
    void SetMoreModeOn(bool value) { SetField(FMoreModeOn, value); }
    bool AutoRefreshComportList() const { return FAutoRefreshComportList; }
    void SetAutoRefreshComportList(bool value) { SetField(FAutoRefreshComportList, value); }
    bool ShowOnlyCompatible() const { return FShowOnlyCompatible; }
    void SetShowOnlyCompatible(bool value) { SetField(FShowOnlyCompatible, value); }
    bool UsedAndVisibleShortCaption() const { return FUsedAndVisibleShortCaption; }
    void SetUsedAndVisibleShortCaption(bool value) { SetField(FUsedAndVisibleShortCaption, value); }
    bool ChangedSettings() const { return FChangedSettings; }
    // Writes the mark directly instead of through SetField, so setting or clearing it does not run
    // DoChanged.
    void SetChangedSettings(bool value) { FChangedSettings = value; }

    // Hands out a plain pointer while the unique_ptr keeps ownership: callers must not delete it
    // or use it after the holder is gone.
    TMyCHModbusSettings* ModBusSettings() const { return FModBusSettingsHolder.get(); }
    void SetModBusSettings(const TMyCHModbusSettings* value);
    TMyVexloIntfSettings* VexloIntfSettings() const { return FVexloIntfSettingsHolder.get(); }
    void SetVexloIntfSettings(const TMyVexloIntfSettings* value);

    TNotifyEvent OnChanged;
    TNotifyEvent OnBeginUpdate;
    TNotifyEvent OnEndUpdate;

private:
    // The field is written before DoChanged runs, so whoever reads the holder from there sees the
    // new value. Setting CycleTime to 800 while it is 800 returns at the comparison and reports
    // nothing. Both arguments deduce the same T, so a setter's parameter type must match its
    // field's type.
    template <class T>
    void SetField(T& field, const T& value)
    {
        if (field == value)
            return;
        field = value;
        DoChanged();
    }
    void DoChanged();
    // The port follows into the sub-settings of a gateway mode.
    void PropagatePortToSubSettings();

    QObject* FOwner;
    TCommunicationMode FSelectedCommunicationMode = tComMode_SerialUsb;
    QString FSelectedComPort;
    // This value reaches the transport as its wait timeout, through SetWaitTimeout; FGapTime goes
    // to SetGapTime.
    int32_t FCycleTime = 800;
    int32_t FGapTime = 800;
    bool FSpecialDetectOn = true;
    uint8_t FSDStartAddress = 0;
    uint8_t FSDEndAddress = kDefaultMaxSAddress;
    uint8_t FMaxRetryCount = 1;
    uint8_t FMaxPossibleSAddress = kFullRangeMaxSAddress;
    bool FOnlyFirstDetect = true;
    bool FFullAddressRangeOn = false;
    bool FMoreModeOn = false;
    bool FAutoRefreshComportList = true;
    bool FShowOnlyCompatible = false;
    bool FUsedAndVisibleShortCaption = false;
    bool FChangedSettings = false;
    std::unique_ptr<TMyCHModbusSettings> FModBusSettingsHolder;
    std::unique_ptr<TMyVexloIntfSettings> FVexloIntfSettingsHolder;
    TUpdateBracket FBracket;
};
