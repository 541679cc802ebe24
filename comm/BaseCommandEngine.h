#pragma once
// Frame-building base of the command engines (the modem's and the Modbus RTU
// one): an outgoing and an inbound buffer, byte/word/block puts, completion with
// check bytes, and a checked processing of a received frame with its log rows.
#include "comm/ComLog.h"
#include "core/MyBaseComp.h"

#include <array>
#include <cstdint>
#include <functional>

constexpr int kCommandEngineFrameBufferSize = 8193;
using TCommandEngineFrameBufferType = std::array<uint8_t, kCommandEngineFrameBufferSize>;

enum TCommandEngineFrameError {
    scfErr_None,
    scfErr_NoFrame,
    scfErr_CRC,
    scfErr_Length,
    scfErr_InvalidFrame,
    scfErr_UnknownFrameError,
    scfErr_RequestFrame,
    scfErr_ResponseFrame,
};

enum TCommandEngineCommError {
    SCmErr_OK,
    SCmErr_WRONGCMD,
    SCmErr_UNKOWNCMD,
    SCmErr_FRAMEERROR,
    SCmErr_SLAVEERROR,
    SCmErr_TIMEOUT,
};

struct TCommandEngineErrStatus {
    uint16_t Error = 0;
    uint16_t Status = 0;
};

using TCommandEngineFrameAssembledCompletEvent
    = std::function<void(TObject* Sender, const TCommandEngineFrameBufferType& out_frame_buffer, int32_t count)>;

// "XX " per byte, upper case: the command engines' own dump form.
// Bytes inside `secret` show as "**".
QString CommandEngineHexBytes(const uint8_t* data, int count, TComLog::TSecretBytes secret = {});

class TBaseCommandEngine : public TComponent {
public:
    explicit TBaseCommandEngine(QObject* owner = nullptr);

    virtual void ResetFrames();
    virtual void DoLogMsg(const QString& tag, const QString& text, int32_t logClass);
    virtual void LogProcessingResult();
    virtual void BeginFrame(uint8_t cmd);
    virtual void EndFrame();
    virtual TCommandEngineFrameError CheckInboundFrame();
    virtual int AddCheckBytes();
    virtual TCommandEngineCommError ProcessReceivedFrame(const uint8_t* buffer, int count);
    // Bytes of the outgoing frame that carry a code and never reach a log.
    virtual TComLog::TSecretBytes OutgoingSecretBytes() const { return {}; }

    int PutByte(uint8_t b);
    int PutWord(uint16_t w);
    int PutBlock(const uint8_t* p, uint8_t n);
    bool GetOutgoingFrame(uint8_t* aBuffer, int& aCount) const;
    bool ExecuteProcessRecivedData(const uint8_t* aRecivedDataBuffer, int aCount);
    void DoChanged();

    int OutgoingFrameActualSize() const { return FOutgoingIndex; }
    const TCommandEngineErrStatus& ErrorAndStatus() const { return FErrStat; }
    TCommandEngineFrameError LastFrameError() const { return FLastFrameError; }
    TCommandEngineCommError LastCommError() const { return FLastCommError; }

    static QString FrameErrorText(TCommandEngineFrameError e, uint16_t calcCRC, uint16_t receivedCRC);

    TNotifyEvent OnChanged;
    TCommandEngineFrameAssembledCompletEvent OnOutgoingFrameAssembledComplete;
    TOnLogMsgEvent OnLogMsg;

protected:
    virtual QString CommErrorText(TCommandEngineCommError e) const;
    // The closing part of the processing report.
    virtual QString ProcessingResultTail() const;

    bool FFrameAssmebledComplete = false;
    TCommandEngineFrameBufferType FOutgoingFrame {};
    TCommandEngineFrameBufferType FInboundFrame {};
    uint16_t FOutgoingIndex = 0;
    uint16_t FInboundIndex = 0;
    uint8_t FCmdReceived = 0;
    uint8_t FCmdTransmitted = 0;
    int32_t FByteCountReceived = 0;
    uint16_t FLastReceivedCRC = 0;
    uint16_t FLastCalcCRC = 0;
    TCommandEngineErrStatus FErrStat;
    TCommandEngineFrameError FLastFrameError = scfErr_None;
    TCommandEngineCommError FLastCommError = SCmErr_OK;

private:
    void MarkFrameAssembled();
};
