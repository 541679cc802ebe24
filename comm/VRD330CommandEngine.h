#pragma once
// Modbus RTU engine of the multichannel controller: wraps one HART request in
// function 0x41 and unwraps the HART answer, with CRC-16/MODBUS (low byte first)
// and the controller's exception answers.
#include "comm/BaseCommandEngine.h"


class TMyCHModbusSettings;

constexpr uint8_t kModbusFncHARTOverModbus = 0x41;

class TVRD330CommandEngine : public TBaseCommandEngine {
public:
    explicit TVRD330CommandEngine(QObject* owner = nullptr);

    void ResetFrames() override;
    void BeginFrame(uint8_t fc) override;
    void EndFrame() override;
    int AddCheckBytes() override;
    TCommandEngineFrameError CheckInboundFrame() override;
    TCommandEngineCommError ProcessReceivedFrame(const uint8_t* buffer, int count) override;

    // Wraps a HART request of 1 to 255 bytes; false otherwise.
    bool SendHARTFrame(const uint8_t* aHARTFrame, int aCount);
    bool GetReceivedHARTFrame(uint8_t* aRHARTFrmBuffer, int& aCount) const;
    int ReceivedHARTFrameCount() const { return FReceivedHARTFrmByteCount; }

    uint16_t CalcCRC16(const uint8_t* data, int count) const;
    static QString ModbusErrorCodeText(int code);

    uint8_t ModbusAddress() const;
    void SetModbusAddress(uint8_t value);
    uint8_t ModbusErrorCode() const { return FModbusErrorCode; }
    uint8_t SendedModbusFunctionCode() const { return FSendedModbusFunctionCode; }
    uint8_t ReceivedModbusFunctionCode() const { return FReceivedModbusFunctionCode; }
    bool ProcessingProgress() const { return FProcessingProgress; }
    TMyCHModbusSettings* CHModbusSettings() const { return FMyCHModbusSettings; }
    void SetCHModbusSettings(TMyCHModbusSettings* settings) { FMyCHModbusSettings = settings; }

    TComLog::TSecretBytes OutgoingSecretBytes() const override;

protected:
    QString CommErrorText(TCommandEngineCommError e) const override;
    QString ProcessingResultTail() const override;

private:
    uint16_t FCRC16_Polinom = 0xA001;
    uint16_t FCRC16_InitValue = 0xFFFF;
    uint8_t FModbusAddress = 0;
    uint8_t FSendedModbusFunctionCode = 0;
    uint8_t FReceivedModbusFunctionCode = 0;
    uint8_t FModbusErrorCode = 0;
    uint16_t FModbusStart = 0;
    uint16_t FModbusQuantity = 0;
    TMyCHModbusSettings* FMyCHModbusSettings = nullptr; // not owned; the transport outlives its engine
    TCommandEngineFrameBufferType FReceivedHARTFrameBuffer {};
    uint16_t FReceivedHARTFrmByteCount = 0;
    bool FProcessingProgress = false;
};
