/*
 * Carries a HART request inside a Modbus frame and takes the HART answer out of the reply.
 * SendHARTFrame builds address, function, length and payload, and AddCheckBytes supplies the CRC.
 * CheckInboundFrame reduces a valid reply to its payload, and ProcessReceivedFrame copies that
 * into a separate buffer for GetReceivedHARTFrame. The function code stored by BeginFrame ties
 * both halves together, as a reply with another code is refused.
 */
#include "comm/VRD330CommandEngine.h"
#include "core/TextFormat.h"

#include "comm/MyCHModbusSettings.h"

#include <cstring>

TVRD330CommandEngine::TVRD330CommandEngine(QObject* owner)
    : TBaseCommandEngine(owner)
{
    TVRD330CommandEngine::ResetFrames();
}

void TVRD330CommandEngine::ResetFrames()
{
    TBaseCommandEngine::ResetFrames();
    // Only the engine's own address is zeroed; with settings attached, ModbusAddress still returns
    // theirs.
    FModbusAddress = 0;
    FSendedModbusFunctionCode = 0;
    FReceivedModbusFunctionCode = 0;
    FModbusErrorCode = 0;
    FModbusStart = 0;
    FModbusQuantity = 0;
}

uint8_t TVRD330CommandEngine::ModbusAddress() const
{
    // Attached settings win over the local value, for sending and for checking the reply alike.
    return FMyCHModbusSettings ? FMyCHModbusSettings->DeviceMBusAddress() : FModbusAddress;
}

void TVRD330CommandEngine::SetModbusAddress(uint8_t value)
{
    // Compared with the address in effect, which may come from the settings rather than from
    // FModbusAddress.
    if (value == ModbusAddress())
        return;
    FModbusAddress = value;
    if (FMyCHModbusSettings)
        FMyCHModbusSettings->SetDeviceMBusAddress(value);
}

// Works bit by bit from the low end. For the single byte 0xFF, 0xFFFF becomes 0xFF00; its eight
// low bits are 0, so eight plain shifts give 0x00FF. With no data the result is the start value.
uint16_t TVRD330CommandEngine::CalcCRC16(const uint8_t* data, int count) const
{
    uint16_t crc = FCRC16_InitValue;
    for (int i = 0; i < count; ++i) {
        crc ^= data[i];
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 1) ? static_cast<uint16_t>((crc >> 1) ^ FCRC16_Polinom) : static_cast<uint16_t>(crc >> 1);
    }
    return crc;
}

QString TVRD330CommandEngine::ModbusErrorCodeText(int code)
{
    switch (code) {
    case 1: return QStringLiteral("Unknow command");
    case 2: return QStringLiteral("Wrong \"Start\" value");
    case 3: return QStringLiteral("Wrong \"Quantity\" value");
    case 4: return QStringLiteral("Index error");
    case 5: return QStringLiteral("Other error at receiving or processing");
    case 6: return QStringLiteral("Error during HART communication");
    default: break;
    }
    return QStringLiteral("unknow error code!");
}

void TVRD330CommandEngine::BeginFrame(uint8_t fc)
{
    TBaseCommandEngine::BeginFrame(fc);
    FSendedModbusFunctionCode = fc;
    // Cleared so that the code of an earlier reply cannot pass for the answer to this request.
    FReceivedModbusFunctionCode = 0;
    PutByte(ModbusAddress());
    PutByte(fc);
}

void TVRD330CommandEngine::EndFrame()
{
    FCmdReceived = FCmdTransmitted;
    TBaseCommandEngine::EndFrame();
}

// Returns how many bytes were written, or -1 when they do not fit; FOutgoingIndex is left as it
// is. The low byte goes first: 0x00FF is stored as FF 00.
int TVRD330CommandEngine::AddCheckBytes()
{
    if (FOutgoingIndex + 2 > kCommandEngineFrameBufferSize)
        return -1;
    const uint16_t crc = CalcCRC16(FOutgoingFrame.data(), FOutgoingIndex);
    FOutgoingFrame[FOutgoingIndex] = static_cast<uint8_t>(crc & 0xFF);
    FOutgoingFrame[FOutgoingIndex + 1] = static_cast<uint8_t>(crc >> 8);
    return 2;
}

bool TVRD330CommandEngine::SendHARTFrame(const uint8_t* aHARTFrame, int aCount)
{
    // The length travels in one byte: a longer frame cannot be carried.
    if (!aHARTFrame || aCount <= 0 || aCount > 255)
        return false;
    // The old answer is dropped before sending, so after a failed exchange GetReceivedHARTFrame
    // returns false instead of stale data.
    FReceivedHARTFrameBuffer.fill(0);
    FReceivedHARTFrmByteCount = 0;
    FModbusStart = 0;
    FModbusQuantity = static_cast<uint16_t>(aCount);
    BeginFrame(kModbusFncHARTOverModbus);
    PutByte(static_cast<uint8_t>(aCount));
    PutBlock(aHARTFrame, static_cast<uint8_t>(aCount));
    EndFrame();
    return true;
}

TCommandEngineFrameError TVRD330CommandEngine::CheckInboundFrame()
{
    if (FInboundIndex == 0)
        return scfErr_NoFrame;
    FErrStat = {};
    FByteCountReceived = 0;
    // The top bit of the function byte marks an exception and is masked out for the comparison:
    // after sending 0x41, both 0x41 and 0xC1 are accepted.
    if (FInboundIndex < 2 || FInboundFrame[0] != ModbusAddress()
        || (FInboundFrame[1] & 0x7F) != FSendedModbusFunctionCode)
        return scfErr_InvalidFrame;
    FReceivedModbusFunctionCode = FInboundFrame[1] & 0x7F;
    if (FInboundIndex < 3)
        return scfErr_Length;
    int payload = 0;
    // In an exception reply the third byte is the error code, not a length, so the payload stays
    // 0. Such a reply still ends with scfErr_None when its CRC fits; the code is found in
    // FErrStat.Error.
    if (FInboundFrame[1] & 0x80) {
        FModbusErrorCode = FInboundFrame[2];
        FErrStat.Error = FInboundFrame[2];
    } else {
        FModbusErrorCode = 0;
        payload = FInboundFrame[2];
    }
    // Five bytes surround the payload: address, function, length and two CRC bytes. A payload of
    // 10 needs 15 bytes; an exception has exactly 5.
    const int frameLength = payload + 5;
    // The stated length must match what arrived: a short or long answer is not trusted.
    if (FInboundIndex != frameLength)
        return scfErr_Length;
    FLastReceivedCRC = static_cast<uint16_t>(FInboundFrame[frameLength - 2] | (FInboundFrame[frameLength - 1] << 8));
    FLastCalcCRC = CalcCRC16(FInboundFrame.data(), frameLength - 2);
    if (FLastReceivedCRC != FLastCalcCRC)
        return scfErr_CRC;
    FByteCountReceived = payload;
    // Moves the payload over the three head bytes; the ranges can overlap, which memcpy does not
    // allow.
    if (payload > 0)
        std::memmove(FInboundFrame.data(), FInboundFrame.data() + 3, payload);
    FInboundIndex = static_cast<uint16_t>(payload);
    std::memset(FInboundFrame.data() + payload, 0, kCommandEngineFrameBufferSize - payload);
    return scfErr_None;
}

TCommandEngineCommError TVRD330CommandEngine::ProcessReceivedFrame(const uint8_t* buffer, int count)
{
    FProcessingProgress = true;
    const TCommandEngineCommError result = TBaseCommandEngine::ProcessReceivedFrame(buffer, count);
    if (result == SCmErr_OK && FReceivedModbusFunctionCode == kModbusFncHARTOverModbus && FByteCountReceived > 0) {
        // The inbound frame now holds the payload alone, so the copy starts at its first byte.
        std::memcpy(FReceivedHARTFrameBuffer.data(), FInboundFrame.data(), FByteCountReceived);
        FReceivedHARTFrmByteCount = static_cast<uint16_t>(FByteCountReceived);
    }
    LogProcessingResult();
    FProcessingProgress = false;
    return result;
}

// The buffer's size is not passed in: it needs room for 255 bytes, the most a one-byte length can
// state. On failure aCount is 0.
bool TVRD330CommandEngine::GetReceivedHARTFrame(uint8_t* aRHARTFrmBuffer, int& aCount) const
{
    aCount = 0;
    if (!aRHARTFrmBuffer || FReceivedHARTFrmByteCount == 0)
        return false;
    std::memcpy(aRHARTFrmBuffer, FReceivedHARTFrameBuffer.data(), FReceivedHARTFrmByteCount);
    aCount = FReceivedHARTFrmByteCount;
    return true;
}

QString TVRD330CommandEngine::CommErrorText(TCommandEngineCommError e) const
{
    if (e == SCmErr_WRONGCMD)
        return QStringLiteral("Wrong FNC");
    return TBaseCommandEngine::CommErrorText(e);
}

QString TVRD330CommandEngine::ProcessingResultTail() const
{
    // Without a valid frame there are no response codes to show.
    if (FLastFrameError != scfErr_None)
        return QString();
    return Format(QStringLiteral("SendFNC: %d; ReceivedFNC: %d; Response error & status codes: %d, %d"),
                  { FCmdTransmitted, FCmdReceived, FErrStat.Error, FErrStat.Status });
}

TComLog::TSecretBytes TVRD330CommandEngine::OutgoingSecretBytes() const
{
    // Address, function and length come before the carried HART request; the check word after it.
    constexpr int kHead = 3;
    if (FSendedModbusFunctionCode != kModbusFncHARTOverModbus || FOutgoingIndex <= kHead + 2)
        return {};
    // The HART request is examined without its Modbus wrapping, so the positions found count from
    // its own first byte.
    const TComLog::TSecretBytes inner
        = TComLog::HartRequestSecretBytes(FOutgoingFrame.data() + kHead, FOutgoingIndex - kHead - 2);
    if (inner.Empty())
        return {};
    // Shifts the positions back to the whole frame: 6 in the request is 9 here. A missing check
    // position stays -1, as adding 3 would turn it into a real-looking 2.
    return { inner.First + kHead, inner.Last + kHead, inner.CheckAt < 0 ? -1 : inner.CheckAt + kHead };
}
