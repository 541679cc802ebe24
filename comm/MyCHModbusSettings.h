#pragma once
// Settings of the HART-over-Modbus RTU link to the multichannel controller.
#include "comm/ComPort.h"
#include "comm/SerialLineSettings.h"

#include <QString>

#include <cstdint>

// Line types and framing defaults of the Modbus controller link.
struct TMyCHModbusLine {
    using Baud = TBaudRate;
    using Parity = TParityBits;
    using Stop = TStopBits;
    using Data = TDataBits;
    using Retry = int32_t;
    static constexpr Baud kBaud = br9600;
    static constexpr Parity kParity = prOdd;
    static constexpr Stop kStop = sbOneStopBit;
    static constexpr Data kData = dbEight;
};

class TMyCHModbusSettings : public TSerialLineSettings<TMyCHModbusLine> {
public:
    explicit TMyCHModbusSettings(QObject* owner = nullptr);

    bool Assign(const TPersistent* source) override;
    // Line settings (and the port name when PortAutoApplyOn) into aComPort; false for none.
    bool ApplyToComport(TCustomComPort* aComPort) const;
    void ApplyPortNameToComport(TCustomComPort* aComPort) const;

    uint8_t DeviceMBusAddress() const { return FDeviceModbusAddress; }
    void SetDeviceMBusAddress(uint8_t v) { SetField(FDeviceModbusAddress, v); }

protected:
    void Init() override;

private:
    uint8_t FDeviceModbusAddress = 1;
};
