#pragma once
// Settings of the HART-over-Modbus RTU link to the multichannel controller.
#include "comm/ComPort.h"
#include "core/BasePropertyHolders.h"

#include <QString>

#include <cstdint>

class TMyCHModbusSettings : public TBasePropertyHolderToSubCommandEngine {
public:
    explicit TMyCHModbusSettings(QObject* owner = nullptr);

    bool Assign(const TPersistent* source) override;
    // Line settings (and the port name when PortAutoApplyOn) into aComPort; false for none.
    bool ApplyToComport(TCustomComPort* aComPort) const;
    void ApplyPortNameToComport(TCustomComPort* aComPort) const;

    uint8_t DeviceMBusAddress() const { return FDeviceModbusAddress; }
    void SetDeviceMBusAddress(uint8_t v) { SetField(FDeviceModbusAddress, v); }
    int32_t TimeOutTimeInMiliSec() const { return FTimeOutTimeInMiliSec; }
    void SetTimeOutTimeInMiliSec(int32_t v) { SetField(FTimeOutTimeInMiliSec, v); }
    int32_t GapTimeInMiliSec() const { return FGapTimeInMiliSec; }
    void SetGapTimeInMiliSec(int32_t v) { SetField(FGapTimeInMiliSec, v); }
    int32_t MaxRetryCount() const { return FMaxRetryCount; }
    void SetMaxRetryCount(int32_t v) { SetField(FMaxRetryCount, v); }
    TBaudRate BaudRate() const { return FBaudRate; }
    void SetBaudRate(TBaudRate v) { SetField(FBaudRate, v); }
    int32_t CustomBaudRate() const { return FCustomBaudRate; }
    void SetCustomBaudRate(int32_t v) { SetField(FCustomBaudRate, v); }
    TParityBits Parity() const { return FParity; }
    void SetParity(TParityBits v) { SetField(FParity, v); }
    TStopBits StopBits() const { return FStopBits; }
    void SetStopBits(TStopBits v) { SetField(FStopBits, v); }
    TDataBits DataBits() const { return FDataBits; }
    void SetDataBits(TDataBits v) { SetField(FDataBits, v); }
    QString Port() const { return FPort; }
    void SetPort(const QString& v) { SetField(FPort, v); }
    bool PortAutoApplyOn() const { return FPortAutoApplyOn; }
    void SetPortAutoApplyOn(bool v) { FPortAutoApplyOn = v; }

protected:
    void Init() override;

private:
    uint8_t FDeviceModbusAddress = 1;
    int32_t FTimeOutTimeInMiliSec = 3000;
    int32_t FGapTimeInMiliSec = 400;
    int32_t FMaxRetryCount = 1;
    TBaudRate FBaudRate = br9600;
    int32_t FCustomBaudRate = 0;
    TParityBits FParity = prOdd;
    TStopBits FStopBits = sbOneStopBit;
    TDataBits FDataBits = dbEight;
    QString FPort;
    bool FPortAutoApplyOn = true;
};
