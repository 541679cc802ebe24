#include "comm/ComPort.h"

#include <QFile>
#include <QSerialPort>
#include <QSocketNotifier>
#include <QTimer>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>
#include <termios.h>

namespace {

constexpr int kRtsMaxWaitTicks = 50;

// The serial library words errno as the system does but keeps only its own
// error kind; the number is taken while errno still holds it, and kept only
// when its text is the one the library gave.
int32_t SystemErrorBehind(int savedErrno, const QString& errorText)
{
    if (savedErrno <= 0)
        return 0;
    return QString::fromLocal8Bit(std::strerror(savedErrno)) == errorText ? savedErrno : 0;
}

// A read that met a hung-up line (a closed pseudo-terminal) reads nothing
// without an error of its own, so errno is what an earlier call left there.
// The line's own error is what a write of nothing gives (it sends no byte);
// 0 when the line has not hung up.
int HungUpLineError(int fd)
{
    pollfd p {fd, POLLIN, 0};
    if (fd < 0 || ::poll(&p, 1, 0) <= 0 || (p.revents & (POLLHUP | POLLERR)) == 0)
        return 0;
    const char none = 0;
    errno = 0;
    return ::write(fd, &none, 0) < 0 ? errno : 0;
}

QSerialPort::DataBits ToQt(TDataBits v)
{
    switch (v) {
    case dbFive: return QSerialPort::Data5;
    case dbSix: return QSerialPort::Data6;
    case dbSeven: return QSerialPort::Data7;
    case dbEight: break;
    }
    return QSerialPort::Data8;
}

QSerialPort::StopBits ToQt(TStopBits v)
{
    switch (v) {
    case sbOneStopBit: break;
    case sbOne5StopBits: return QSerialPort::OneAndHalfStop;
    case sbTwoStopBits: return QSerialPort::TwoStop;
    }
    return QSerialPort::OneStop;
}

QSerialPort::Parity ToQt(TParityBits v)
{
    switch (v) {
    case prNone: break;
    case prOdd: return QSerialPort::OddParity;
    case prEven: return QSerialPort::EvenParity;
    case prMark: return QSerialPort::MarkParity;
    case prSpace: return QSerialPort::SpaceParity;
    }
    return QSerialPort::NoParity;
}

} // namespace

bool PortDeviceAccessible(const QString& portName)
{
    if (portName.isEmpty())
        return false;
    const QString path = portName.startsWith(QLatin1Char('/')) ? portName : QStringLiteral("/dev/") + portName;
    return ::access(QFile::encodeName(path).constData(), R_OK | W_OK) == 0;
}

// A line whose settings an earlier program left behind (killed while it held
// the port) may refuse the open's request as no change at all: a
// pseudo-terminal never takes parity enable on, so "odd parity" leaves only
// the odd flag, and asking for it again is refused (EINVAL). Put the line in
// a plain raw state the open's request then changes; only after an open that
// got that far, so a port another program holds is never touched.
void ClearLeftLineSettings(const QString& portName)
{
    const QString path = portName.startsWith(QLatin1Char('/')) ? portName : QStringLiteral("/dev/") + portName;
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return;
    termios t {};
    if (::tcgetattr(fd, &t) == 0) {
        ::cfmakeraw(&t);
        t.c_cflag &= ~(PARENB | PARODD | CSTOPB | CRTSCTS);
        t.c_cflag |= CS8 | CLOCAL | CREAD;
        t.c_iflag &= ~(IXON | IXOFF | IXANY | INPCK);
        ::tcsetattr(fd, TCSANOW, &t);
    }
    ::close(fd);
}

int32_t BaudRateToInt(TBaudRate rate, int32_t customBaudRate)
{
    static constexpr int32_t kRates[] = { 0,     110,   300,   600,   1200,  2400,   4800,   9600,
                                          14400, 19200, 38400, 56000, 57600, 115200, 128000, 256000 };
    if (rate == brCustom || rate < brCustom || rate > br256000)
        return customBaudRate;
    return kRates[rate];
}

TCustomComPort::TCustomComPort(QObject* owner)
    : TComponent(owner)
    , FSerial(new QSerialPort(this))
    , FRtsTimer(new QTimer(this))
{
    FRtsTimer->setSingleShot(true);
    QObject::connect(FRtsTimer, &QTimer::timeout, this, [this] { OnRtsTimer(); });
    QObject::connect(FSerial, &QSerialPort::readyRead, this, [this] {
        if (!FInputHeld)
            DoRxChar(InputCount());
    });
    QObject::connect(FSerial, &QSerialPort::errorOccurred, this,
                     [this](QSerialPort::SerialPortError e) { OnSerialError(static_cast<int>(e)); });
    QObject::connect(FSerial, &QSerialPort::bytesWritten, this, [this] { OnBytesWritten(); });
}

TCustomComPort::~TCustomComPort()
{
    // Notifications of a dying port reach no owner.
    OnRxChar = nullptr;
    OnBeforeClose = OnAfterClose = nullptr;
    OnException = nullptr;
    OnLogMsg = nullptr;
    FSerial->disconnect(this);
    if (FSerial->isOpen())
        FSerial->close();
}

void TCustomComPort::SetPort(const QString& name)
{
    FPort = name;
}

void TCustomComPort::SetBaudRate(TBaudRate value)
{
    if (FBaudRate == value)
        return;
    FBaudRate = value;
    SettingChanged();
}

void TCustomComPort::SetCustomBaudRate(int32_t value)
{
    if (FCustomBaudRate == value)
        return;
    FCustomBaudRate = value;
    SettingChanged();
}

void TCustomComPort::SetDataBits(TDataBits value)
{
    if (FDataBits == value)
        return;
    FDataBits = value;
    SettingChanged();
}

void TCustomComPort::SetStopBits(TStopBits value)
{
    if (FStopBits == value)
        return;
    FStopBits = value;
    SettingChanged();
}

void TCustomComPort::SetParity(TParityBits value)
{
    if (FParity == value)
        return;
    FParity = value;
    SettingChanged();
}

void TCustomComPort::BeginUpdate()
{
    FBracket.Open([] {});
}

void TCustomComPort::EndUpdate()
{
    FBracket.Close([this] { ApplySettings(); }, [] {});
}

void TCustomComPort::SettingChanged()
{
    FBracket.MarkChanged();
    if (!FBracket.InProgress())
        ApplySettings();
}

void TCustomComPort::ApplySettings()
{
    FSerial->setBaudRate(BaudRateToInt(FBaudRate, FCustomBaudRate));
    FSerial->setDataBits(ToQt(FDataBits));
    FSerial->setStopBits(ToQt(FStopBits));
    FSerial->setParity(ToQt(FParity));
    FSerial->setFlowControl(QSerialPort::NoFlowControl);
    if (FSerial->isOpen())
        DoSettingsApplied();
}

bool TCustomComPort::Open()
{
    if (FSerial->isOpen())
        return true;
    DoBeforeOpen();
    FLastOpenErrorText.clear();
    FModemControlUnsupported = false;
    FSerial->setPortName(FPort);
    ApplySettings();
    FInOpenCall = true;
    bool opened = FSerial->open(QIODevice::ReadWrite);
    int savedErrno = errno;
    if (!opened && SystemErrorBehind(savedErrno, FSerial->errorString()) == EINVAL) {
        FSerial->clearError();
        ClearLeftLineSettings(FPort);
        opened = FSerial->open(QIODevice::ReadWrite);
        savedErrno = errno;
    }
    FInOpenCall = false;
    if (!opened) {
        const QSerialPort::SerialPortError e = FSerial->error();
        TComPortFailure failure = TComPortFailure::OpenFailed;
        FLastOpenErrorText = FSerial->errorString();
        const int32_t systemError = SystemErrorBehind(savedErrno, FLastOpenErrorText);
        if (e == QSerialPort::PermissionError && PortDeviceAccessible(FPort)) {
            FLastOpenErrorText += QStringLiteral(" - the port's lock file could not be written"
                                                 " (a full disk or a file-size limit), or another program holds it.");
        } else if (e == QSerialPort::PermissionError) {
            failure = TComPortFailure::Permission;
            FLastOpenErrorText += QStringLiteral(" - the port is in use or the user may not open it"
                                                 " (serial ports need membership of the 'dialout' group).");
        } else if (e == QSerialPort::DeviceNotFoundError) {
            failure = TComPortFailure::NotFound;
        }
        FSerial->clearError();
        DoException(failure, QStringLiteral("Open failed"), systemError, FLastOpenErrorText);
        return false;
    }
    DoAfterOpen();
    return FSerial->isOpen();
}

void TCustomComPort::Close()
{
    if (!FSerial->isOpen())
        return;
    DoBeforeClose();
    FRtsTimer->stop();
    if (FRtsRaised)
        SetRTS(false);
    FRtsRaised = false;
    CancelInputHold();
    FSerial->close();
    FSerial->clearError();
    DoAfterClose();
}

bool TCustomComPort::Connected() const
{
    return FSerial->isOpen();
}

bool TCustomComPort::SetModemLine(bool dtr, bool value)
{
    if (!FSerial->isOpen() || FModemControlUnsupported)
        return false;
    FInModemControlCall = true;
    const bool ok = dtr ? FSerial->setDataTerminalReady(value) : FSerial->setRequestToSend(value);
    FInModemControlCall = false;
    if (!ok) {
        FSerial->clearError();
        FModemControlUnsupported = true;
        if (OnLogMsg)
            OnLogMsg(this, QStringLiteral("SYS"),
                     FPort + QStringLiteral(": the line has no modem-control lines; DTR and RTS are not driven."),
                     LogClass_AutoByClassName);
    }
    return ok;
}

bool TCustomComPort::SetDTR(bool value)
{
    return SetModemLine(true, value);
}

bool TCustomComPort::SetRTS(bool value)
{
    return SetModemLine(false, value);
}

bool TCustomComPort::ClearBuffer(bool input, bool output)
{
    if (!FSerial->isOpen())
        return false;
    QSerialPort::Directions dirs;
    if (input)
        dirs |= QSerialPort::Input;
    if (output)
        dirs |= QSerialPort::Output;
    return FSerial->clear(dirs);
}

int TCustomComPort::InputCount() const
{
    return static_cast<int>(FSerial->bytesAvailable());
}

int TCustomComPort::Read(uint8_t* buffer, int count)
{
    if (count <= 0 || !buffer)
        return 0;
    const qint64 n = FSerial->read(reinterpret_cast<char*>(buffer), count);
    return n < 0 ? 0 : static_cast<int>(n);
}

int TCustomComPort::Write(const uint8_t* buffer, int count)
{
    if (!FSerial->isOpen() || !buffer || count <= 0)
        return 0;
    if (FRtsToggle && !FModemControlUnsupported) {
        FRtsTimer->stop();
        FRtsRaised = SetRTS(true);
    }
    // What the line takes at once goes out now, not on a later pass of the
    // event loop behind this wake's window redraws. The rest, and any
    // failure, goes the port's buffered way, which reports errors as before.
    int direct = 0;
    if (FSerial->bytesToWrite() == 0) {
        const ssize_t w = ::write(static_cast<int>(FSerial->handle()), buffer, static_cast<size_t>(count));
        direct = w > 0 ? static_cast<int>(w) : 0;
    }
    if (direct == count) {
        OnBytesWritten();
        return count;
    }
    const qint64 n = FSerial->write(reinterpret_cast<const char*>(buffer) + direct, count - direct);
    if (n <= 0 && direct == 0) {
        if (FRtsRaised)
            SetRTS(false);
        FRtsRaised = false;
        return 0;
    }
    return direct + static_cast<int>(std::max<qint64>(n, 0));
}

double TCustomComPort::CharTimeMs() const
{
    const int32_t baud = BaudRateToInt(FBaudRate, FCustomBaudRate);
    if (baud <= 0)
        return 0;
    const double bits = 1 + 5 + FDataBits + (FParity == prNone ? 0 : 1) + (FStopBits == sbOneStopBit ? 1 : 2);
    return bits * 1000.0 / baud;
}

// A full read buffer makes QSerialPort stop reading the line until it is read
// or widened (one byte more than it holds is the least that does so). It
// notices only when the next bytes wake it, so its read notifier is switched
// off here as well; where no such notifier is found the full buffer alone holds.
void TCustomComPort::HoldInput()
{
    if (FInputHeld || !FSerial->isOpen())
        return;
    FInputHeld = true;
    FSerial->setReadBufferSize(std::max<qint64>(1, FSerial->bytesAvailable()));
    for (QSocketNotifier* n : FSerial->findChildren<QSocketNotifier*>(Qt::FindDirectChildrenOnly))
        if (n->type() == QSocketNotifier::Read && n->isEnabled()) {
            n->setEnabled(false);
            FHeldNotifier = n;
        }
}

void TCustomComPort::CancelInputHold()
{
    if (!FInputHeld)
        return;
    FInputHeld = false;
    FSerial->setReadBufferSize(0);
    if (FHeldNotifier)
        FHeldNotifier->setEnabled(true);
    FHeldNotifier = nullptr;
}

void TCustomComPort::ReleaseInput()
{
    if (!FInputHeld)
        return;
    CancelInputHold();
    // Reading the line now tells whether anything waits there; it signals
    // readyRead with all there is. A time-out here only means nothing came.
    if (!FSerial->waitForReadyRead(0) && FSerial->bytesAvailable() > 0)
        DoRxChar(InputCount());
}

bool TCustomComPort::TakeWaitingInput()
{
    if (!FSerial->isOpen() || FInputHeld)
        return false;
    if (FSerial->bytesAvailable() > 0) {
        DoRxChar(InputCount());
        return true;
    }
    if (KernelInputQueue() <= 0)
        return false;
    FSerial->waitForReadyRead(0); // reads the queue now and signals readyRead
    return true;
}

int TCustomComPort::KernelInputQueue() const
{
    int queued = 0;
    if (ioctl(static_cast<int>(FSerial->handle()), FIONREAD, &queued) != 0)
        return 0;
    return queued;
}

int TCustomComPort::KernelOutputQueue() const
{
    int queued = 0;
    if (ioctl(static_cast<int>(FSerial->handle()), TIOCOUTQ, &queued) != 0)
        return 0;
    return queued;
}

bool TCustomComPort::TransmitterEmpty() const
{
    unsigned int lsr = 0;
    // Drivers without the line status register (USB adapters, pseudo-terminals)
    // are taken as empty once their queue is.
    if (ioctl(static_cast<int>(FSerial->handle()), TIOCSERGETLSR, &lsr) != 0)
        return true;
    return (lsr & TIOCSER_TEMT) != 0;
}

// RTS goes low when the last character has left the line: the kernel queue is
// watched by a timer sized to its line time, never by waiting.
void TCustomComPort::OnBytesWritten()
{
    if (!FRtsRaised || FSerial->bytesToWrite() > 0)
        return;
    FRtsWaitTicks = 0;
    FRtsTimer->start(static_cast<int>(std::ceil(KernelOutputQueue() * CharTimeMs())) + 1);
}

void TCustomComPort::OnRtsTimer()
{
    if (!FRtsRaised || !FSerial->isOpen())
        return;
    const int queued = KernelOutputQueue();
    if ((queued > 0 || !TransmitterEmpty()) && ++FRtsWaitTicks < kRtsMaxWaitTicks) {
        FRtsTimer->start(static_cast<int>(std::ceil(queued * CharTimeMs())) + 1);
        return;
    }
    FRtsRaised = false;
    SetRTS(false);
}

void TCustomComPort::OnSerialError(int error)
{
    const int savedErrno = errno;
    const auto e = static_cast<QSerialPort::SerialPortError>(error);
    // A time-out is no port failure: ReleaseInput may ask for bytes and find none.
    if (e == QSerialPort::NoError || e == QSerialPort::TimeoutError || FInModemControlCall || FInOpenCall)
        return;
    TComPortFailure failure = TComPortFailure::Other;
    QString msg = QStringLiteral("Port error");
    switch (e) {
    case QSerialPort::ResourceError:
        failure = TComPortFailure::Lost;
        msg = QStringLiteral("Port lost");
        break;
    case QSerialPort::ReadError:
        failure = TComPortFailure::Read;
        msg = QStringLiteral("Read failed");
        break;
    case QSerialPort::WriteError:
        failure = TComPortFailure::Write;
        msg = QStringLiteral("Write failed");
        break;
    default:
        break;
    }
    QString text = FSerial->errorString();
    int32_t systemError = SystemErrorBehind(savedErrno, text);
    // The library words a lost port with whatever errno an earlier call left
    // (often "Resource temporarily unavailable"): the line says why it went.
    if (failure == TComPortFailure::Read || failure == TComPortFailure::Lost) {
        if (const int lineError = HungUpLineError(static_cast<int>(FSerial->handle())); lineError > 0) {
            failure = TComPortFailure::Lost;
            msg = QStringLiteral("Port lost");
            text = QString::fromLocal8Bit(std::strerror(lineError));
            systemError = lineError;
        }
    }
    FSerial->clearError();
    DoException(failure, msg, systemError, text);
}

QString PortFailureText(const QString& comportMsg, int32_t systemError, const QString& errorText)
{
    QString text = comportMsg;
    if (!errorText.isEmpty())
        text += QStringLiteral(": ") + errorText;
    if (systemError > 0)
        text += QStringLiteral(" (system error %1)").arg(systemError);
    return text;
}

void TCustomComPort::DoRxChar(int count)
{
    if (OnRxChar)
        OnRxChar(this, count);
}

void TCustomComPort::DoBeforeOpen()
{
    CallNotify(OnBeforeOpen, this);
}

void TCustomComPort::DoAfterOpen()
{
    CallNotify(OnAfterOpen, this);
}

void TCustomComPort::DoBeforeClose()
{
    CallNotify(OnBeforeClose, this);
}

void TCustomComPort::DoAfterClose()
{
    CallNotify(OnAfterClose, this);
}

void TCustomComPort::DoException(TComPortFailure failure, const QString& msg, int32_t code, const QString& text)
{
    if (OnException)
        OnException(this, failure, msg, code, text);
}
