#pragma once
// Serial port of the transport and of the modem (which derives from it): line
// settings, open/close with their notifications, DTR, purge, read, write with
// RTS raised while the bytes go out, and the failure event. Works on QSerialPort
// on the main thread; every notification arrives from the event loop.
#include "comm/ComLog.h"
#include "core/MyBaseComp.h"
#include "core/UpdateBracket.h"

#include <QPointer>
#include <QString>

#include <cstdint>
#include <functional>

class QSerialPort;
class QSocketNotifier;
class QTimer;

enum TBaudRate {
    brCustom, br110, br300, br600, br1200, br2400, br4800, br9600, br14400, br19200,
    br38400, br56000, br57600, br115200, br128000, br256000,
};
enum TDataBits { dbFive, dbSix, dbSeven, dbEight };
enum TStopBits { sbOneStopBit, sbOne5StopBits, sbTwoStopBits };
enum TParityBits { prNone, prOdd, prEven, prMark, prSpace };

// What went wrong on the port. Lost, Read and Write mean the port is gone or
// broken (an unplugged adapter); the others concern one call.
enum class TComPortFailure { None, OpenFailed, Permission, NotFound, Lost, Read, Write, Other };

// "Read failed: Input/output error (system error 5)": what the port library
// said, with the system's error number when it is known (0: not known).
QString PortFailureText(const QString& comportMsg, int32_t systemError, const QString& errorText);

int32_t BaudRateToInt(TBaudRate rate, int32_t customBaudRate);

// True when this user may read and write the port's device itself. The
// serial library reports a lock file it could not write (a full disk, a
// file-size limit) as a permission error; beside an accessible device that
// error is the lock's, not the user's rights.
bool PortDeviceAccessible(const QString& portName);

class TCustomComPort : public TComponent {
public:
    explicit TCustomComPort(QObject* owner = nullptr);
    ~TCustomComPort() override;

    QString Port() const { return FPort; }
    virtual void SetPort(const QString& name);
    TBaudRate BaudRate() const { return FBaudRate; }
    void SetBaudRate(TBaudRate value);
    int32_t CustomBaudRate() const { return FCustomBaudRate; }
    void SetCustomBaudRate(int32_t value);
    TDataBits DataBits() const { return FDataBits; }
    void SetDataBits(TDataBits value);
    TStopBits StopBits() const { return FStopBits; }
    void SetStopBits(TStopBits value);
    TParityBits Parity() const { return FParity; }
    void SetParity(TParityBits value);
    // RTS high while transmitting, low otherwise.
    void SetRtsToggle(bool value) { FRtsToggle = value; }

    // Line settings reach an open port once, at the outermost EndUpdate.
    void BeginUpdate();
    void EndUpdate();

    bool Open();
    void Close();
    bool Connected() const;
    // Text of the last open failure (with the dialout hint for a permission error).
    QString LastOpenErrorText() const { return FLastOpenErrorText; }

    // Modem-control lines: false on lines without them (a pseudo-terminal);
    // reported once per open through OnLogMsg, never as a port failure.
    bool SetDTR(bool value);
    bool SetRTS(bool value);
    bool ClearBuffer(bool input, bool output);
    int InputCount() const;
    int Read(uint8_t* buffer, int count);
    // Bytes accepted for sending; 0 when the port cannot take them.
    int Write(const uint8_t* buffer, int count);
    // Line time of count characters in ms (start, data, parity and stop bits).
    double CharTimeMs() const;

    // While input is held the port stops reading the line: arriving bytes wait
    // in the driver's queue and wake nobody. ReleaseInput hands over all that
    // waits at once, through one OnRxChar before it returns; CancelInputHold
    // lets it come through the event loop again.
    void HoldInput();
    void ReleaseInput();
    void CancelInputHold();
    bool InputHeld() const { return FInputHeld; }
    // Bytes that have arrived but not been reported yet (still in the
    // driver's queue, say, because the event loop was late) are handed over
    // now, through one OnRxChar before it returns; false when none wait.
    bool TakeWaitingInput();

    std::function<void(TObject* Sender, int Count)> OnRxChar;
    TNotifyEvent OnBeforeOpen;
    TNotifyEvent OnAfterOpen;
    TNotifyEvent OnBeforeClose;
    TNotifyEvent OnAfterClose;
    // SystemError is the system's error number behind ErrorText, 0 when not known.
    std::function<void(TObject* Sender, TComPortFailure failure, const QString& ComportMsg, int32_t SystemError,
                       const QString& ErrorText)>
        OnException;
    TOnLogMsgEvent OnLogMsg;

protected:
    virtual void DoRxChar(int count);
    virtual void DoBeforeOpen();
    virtual void DoAfterOpen();
    virtual void DoBeforeClose();
    virtual void DoAfterClose();
    virtual void DoException(TComPortFailure failure, const QString& msg, int32_t code, const QString& text);
    // The line settings were applied to the open port.
    virtual void DoSettingsApplied() {}
    void ApplySettings();

private:
    void SettingChanged();
    void OnSerialError(int error);
    void OnBytesWritten();
    void OnRtsTimer();
    bool SetModemLine(bool dtr, bool value);
    int KernelOutputQueue() const;
    int KernelInputQueue() const;
    bool TransmitterEmpty() const;

    QSerialPort* FSerial; // child of this
    QTimer* FRtsTimer; // child of this
    QString FPort;
    TBaudRate FBaudRate = br9600;
    int32_t FCustomBaudRate = 0;
    TDataBits FDataBits = dbEight;
    TStopBits FStopBits = sbOneStopBit;
    TParityBits FParity = prNone;
    bool FRtsToggle = false;
    TUpdateBracket FBracket;
    bool FModemControlUnsupported = false;
    bool FInModemControlCall = false;
    // The open reports its own failure, with the reason the port library gave.
    bool FInOpenCall = false;
    bool FRtsRaised = false;
    bool FInputHeld = false;
    QPointer<QSocketNotifier> FHeldNotifier;
    int FRtsWaitTicks = 0;
    QString FLastOpenErrorText;
};

class TComPort : public TCustomComPort {
public:
    using TCustomComPort::TCustomComPort;
};
