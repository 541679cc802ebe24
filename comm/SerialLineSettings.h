#pragma once
// The serial line part of the gateway modes' transport settings (Modbus
// controller, Vexlo interface): timing, retries, framing and the port. Each
// setting names its own value types and framing defaults through TLine.
#include "core/BasePropertyHolders.h"

#include <QString>

#include <cstdint>

// TLine: Baud, Parity, Stop, Data and Retry types with kBaud, kParity, kStop
// and kData as the framing defaults.
template <class TLine>
class TSerialLineSettings : public TBasePropertyHolderToSubCommandEngine {
public:
    using TLineBaud = typename TLine::Baud;
    using TLineParity = typename TLine::Parity;
    using TLineStop = typename TLine::Stop;
    using TLineData = typename TLine::Data;
    using TLineRetry = typename TLine::Retry;

    explicit TSerialLineSettings(QObject* owner = nullptr)
        : TBasePropertyHolderToSubCommandEngine(owner)
    {
    }

    int32_t TimeOutTimeInMiliSec() const { return FTimeOutTimeInMiliSec; }
    void SetTimeOutTimeInMiliSec(int32_t value) { SetField(FTimeOutTimeInMiliSec, value); }
    int32_t GapTimeInMiliSec() const { return FGapTimeInMiliSec; }
    void SetGapTimeInMiliSec(int32_t value) { SetField(FGapTimeInMiliSec, value); }
    TLineRetry MaxRetryCount() const { return FMaxRetryCount; }
    void SetMaxRetryCount(TLineRetry value) { SetField(FMaxRetryCount, value); }
    TLineBaud BaudRate() const { return FBaudRate; }
    void SetBaudRate(TLineBaud value) { SetField(FBaudRate, value); }
    int32_t CustomBaudRate() const { return FCustomBaudRate; }
    void SetCustomBaudRate(int32_t value) { SetField(FCustomBaudRate, value); }
    TLineParity Parity() const { return FParity; }
    void SetParity(TLineParity value) { SetField(FParity, value); }
    TLineStop StopBits() const { return FStopBits; }
    void SetStopBits(TLineStop value) { SetField(FStopBits, value); }
    TLineData DataBits() const { return FDataBits; }
    void SetDataBits(TLineData value) { SetField(FDataBits, value); }
    QString Port() const { return FPort; }
    void SetPort(const QString& value) { SetField(FPort, value); }
    bool PortAutoApplyOn() const { return FPortAutoApplyOn; }
    void SetPortAutoApplyOn(bool value) { FPortAutoApplyOn = value; }

protected:
    static constexpr int32_t kTimeOut = 3000, kGap = 400, kCustomBaud = 0;
    static constexpr TLineRetry kRetries = 1;

    // The defaults straight into the fields, no notice; PortAutoApplyOn stays.
    void ResetLineFields()
    {
        FTimeOutTimeInMiliSec = kTimeOut;
        FGapTimeInMiliSec = kGap;
        FMaxRetryCount = kRetries;
        FBaudRate = TLine::kBaud;
        FCustomBaudRate = kCustomBaud;
        FParity = TLine::kParity;
        FStopBits = TLine::kStop;
        FDataBits = TLine::kData;
        FPort.clear();
    }
    // The defaults through the setters, so a caller's bracket sends one notice.
    void SetLineDefaults()
    {
        SetTimeOutTimeInMiliSec(kTimeOut);
        SetGapTimeInMiliSec(kGap);
        SetMaxRetryCount(kRetries);
        SetBaudRate(TLine::kBaud);
        SetCustomBaudRate(kCustomBaud);
        SetParity(TLine::kParity);
        SetStopBits(TLine::kStop);
        SetDataBits(TLine::kData);
        SetPort(QString());
    }
    void CopyLineFields(const TSerialLineSettings& src)
    {
        FTimeOutTimeInMiliSec = src.FTimeOutTimeInMiliSec;
        FGapTimeInMiliSec = src.FGapTimeInMiliSec;
        FMaxRetryCount = src.FMaxRetryCount;
        FBaudRate = src.FBaudRate;
        FCustomBaudRate = src.FCustomBaudRate;
        FParity = src.FParity;
        FStopBits = src.FStopBits;
        FDataBits = src.FDataBits;
        FPort = src.FPort;
        FPortAutoApplyOn = src.FPortAutoApplyOn;
    }

    int32_t FTimeOutTimeInMiliSec = kTimeOut;
    int32_t FGapTimeInMiliSec = kGap;
    TLineRetry FMaxRetryCount = kRetries;
    TLineBaud FBaudRate = TLine::kBaud;
    int32_t FCustomBaudRate = kCustomBaud;
    TLineParity FParity = TLine::kParity;
    TLineStop FStopBits = TLine::kStop;
    TLineData FDataBits = TLine::kData;
    QString FPort;
    bool FPortAutoApplyOn = true;
};
