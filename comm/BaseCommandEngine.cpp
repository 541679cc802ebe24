/*
 * Builds outgoing command frames in a fixed buffer and checks received ones, keeping the last
 * errors for later queries and log rows. A frame starts with BeginFrame, is filled by the put
 * methods and closed by EndFrame, which appends check bytes and announces the result; until then
 * GetOutgoingFrame refuses to hand it out. Received bytes are copied into a separate buffer, where
 * the virtual CheckInboundFrame judges them and its verdict is mapped to a communication error.
 * The protocol's own rules come from descendants overriding the virtual steps.
 */
#include "comm/BaseCommandEngine.h"
#include "core/TextFormat.h"

#include <algorithm>
#include <cstring>

// The secret range is half-open: First is masked, Last is not. Bytes 01 AB 10 with First = 1 and
// Last = 2 give "01 ** 10 ", trailing space included.
QString CommandEngineHexBytes(const uint8_t* data, int count, TComLog::TSecretBytes secret)
{
    QString s;
    s.reserve(count * 3);
    for (int i = 0; i < count; ++i)
        s += i >= secret.First && i < secret.Last ? QStringLiteral("** ")
                                                  : QStringLiteral("%1 ").arg(data[i], 2, 16, QLatin1Char('0')).toUpper();
    return s;
}

TBaseCommandEngine::TBaseCommandEngine(QObject* owner)
    : TComponent(owner)
{
    // Called here as the base's own version; descendants reset their part themselves.
    TBaseCommandEngine::ResetFrames();
}

// Leaves the assembled flag and the last error codes as they are; BeginFrame resets the flag and
// the frame error.
void TBaseCommandEngine::ResetFrames()
{
    FOutgoingFrame.fill(0);
    FInboundFrame.fill(0);
    FOutgoingIndex = 0;
    FInboundIndex = 0;
    FErrStat = {};
}

void TBaseCommandEngine::DoLogMsg(const QString& tag, const QString& text, int32_t logClass)
{
    if (OnLogMsg)
        OnLogMsg(this, tag, text, logClass);
}

void TBaseCommandEngine::DoChanged()
{
    CallNotify(OnChanged, this);
}

// Writes stop at the end of the buffer: a frame never runs past it.
int TBaseCommandEngine::PutByte(uint8_t b)
{
    if (FOutgoingIndex < kCommandEngineFrameBufferSize)
        FOutgoingFrame[FOutgoingIndex++] = b;
    return FOutgoingIndex;
}

// High byte first: 0x1234 is stored as 12 34. With a single byte of room left, only the high byte
// is kept.
int TBaseCommandEngine::PutWord(uint16_t w)
{
    PutByte(static_cast<uint8_t>(w >> 8));
    return PutByte(static_cast<uint8_t>(w & 0xFF));
}

// A block that doesn't fit is cut, not refused, and a null pointer adds nothing. The returned
// value is the frame length so far, so a caller notices a cut only by comparing lengths.
int TBaseCommandEngine::PutBlock(const uint8_t* p, uint8_t n)
{
    if (!p)
        return FOutgoingIndex;
    const int fit = std::min<int>(n, kCommandEngineFrameBufferSize - FOutgoingIndex);
    if (fit > 0) {
        std::memcpy(FOutgoingFrame.data() + FOutgoingIndex, p, fit);
        FOutgoingIndex = static_cast<uint16_t>(FOutgoingIndex + fit);
    }
    return FOutgoingIndex;
}

// Must come before the puts of each frame, since they append at the index reset here. Clearing the
// flag also withdraws the previous frame from GetOutgoingFrame.
void TBaseCommandEngine::BeginFrame(uint8_t cmd)
{
    FFrameAssmebledComplete = false;
    FLastFrameError = scfErr_None;
    FOutgoingFrame.fill(0);
    FOutgoingIndex = 0;
    FCmdTransmitted = cmd;
}

void TBaseCommandEngine::EndFrame()
{
    // The override reports how many bytes it placed and the index is advanced here, so it must not
    // advance the index itself. The base's -1 means no check bytes and leaves the length
    // unchanged.
    const int n = AddCheckBytes();
    if (n > 0)
        FOutgoingIndex = static_cast<uint16_t>(std::min(FOutgoingIndex + n, kCommandEngineFrameBufferSize));
    MarkFrameAssembled();
}

void TBaseCommandEngine::MarkFrameAssembled()
{
    FFrameAssmebledComplete = true;
    DoLogMsg(QStringLiteral("SUB_CMD"),
             QStringLiteral("Out frame assembled. OutFrame: ") + CommandEngineHexBytes(FOutgoingFrame.data(), FOutgoingIndex, OutgoingSecretBytes()),
             LogClass_AutoByClassName);
    if (OnOutgoingFrameAssembledComplete) {
        // The handler gets a copy, so its bytes stay the same even if it begins another frame on
        // this engine.
        const TCommandEngineFrameBufferType copy = FOutgoingFrame;
        OnOutgoingFrameAssembledComplete(this, copy, FOutgoingIndex);
    }
}

TCommandEngineFrameError TBaseCommandEngine::CheckInboundFrame()
{
    return FInboundIndex == 0 ? scfErr_NoFrame : scfErr_None;
}

int TBaseCommandEngine::AddCheckBytes()
{
    return -1;
}

// The caller's buffer must have room for the whole frame, up to kCommandEngineFrameBufferSize
// bytes, as no capacity is passed. On false, aCount keeps its old value.
bool TBaseCommandEngine::GetOutgoingFrame(uint8_t* aBuffer, int& aCount) const
{
    if (!FFrameAssmebledComplete || !aBuffer)
        return false;
    std::memcpy(aBuffer, FOutgoingFrame.data(), FOutgoingIndex);
    aCount = FOutgoingIndex;
    return true;
}

TCommandEngineCommError TBaseCommandEngine::ProcessReceivedFrame(const uint8_t* buffer, int count)
{
    // An answer longer than the buffer cannot be a frame of ours: keep what fits
    // and let the length check reject it.
    const int fit = buffer ? std::clamp(count, 0, kCommandEngineFrameBufferSize) : 0;
    FInboundFrame.fill(0);
    if (fit > 0)
        std::memcpy(FInboundFrame.data(), buffer, fit);
    FInboundIndex = static_cast<uint16_t>(fit);
    // Logged before the check, so a rejected frame shows up in the log too.
    DoLogMsg(QStringLiteral("SUB_CMD"), QStringLiteral("Received frame: ") + CommandEngineHexBytes(FInboundFrame.data(), fit),
             LogClass_AutoByClassName);
    FLastCommError = SCmErr_OK;
    // The original count is tested, not the clipped one: for 9000 bytes, 8193 are kept and the
    // result is scfErr_Length without CheckInboundFrame being asked.
    FLastFrameError = count > kCommandEngineFrameBufferSize ? scfErr_Length : CheckInboundFrame();
    switch (FLastFrameError) {
    case scfErr_NoFrame:
    case scfErr_CRC:
    case scfErr_InvalidFrame:
    case scfErr_Length: // a frame cut short or overlong is not a usable answer either
        FLastCommError = SCmErr_FRAMEERROR;
        break;
    // The remaining codes, such as scfErr_RequestFrame, leave the communication result OK, so
    // ExecuteProcessRecivedData still returns true for them.
    default:
        break;
    }
    return FLastCommError;
}

bool TBaseCommandEngine::ExecuteProcessRecivedData(const uint8_t* aRecivedDataBuffer, int aCount)
{
    return ProcessReceivedFrame(aRecivedDataBuffer, aCount) == SCmErr_OK;
}

QString TBaseCommandEngine::CommErrorText(TCommandEngineCommError e) const
{
    switch (e) {
    case SCmErr_OK: return QStringLiteral("Ok - None");
    case SCmErr_WRONGCMD: return QStringLiteral("Wrong CMD");
    case SCmErr_UNKOWNCMD: return QStringLiteral("Unknown CMD");
    case SCmErr_FRAMEERROR: return QStringLiteral("Frame error");
    case SCmErr_SLAVEERROR: return QStringLiteral("Slave engine error");
    case SCmErr_TIMEOUT: break;
    }
    return QString();
}

// The two CRC values matter only for scfErr_CRC; other codes ignore them.
QString TBaseCommandEngine::FrameErrorText(TCommandEngineFrameError e, uint16_t calcCRC, uint16_t receivedCRC)
{
    switch (e) {
    case scfErr_None: return QStringLiteral("None");
    case scfErr_NoFrame: return QStringLiteral("No frame");
    case scfErr_CRC:
        return QStringLiteral("CRC Error") + Format(QStringLiteral(" (Calculated: %0.4x; Received: %0.4x)"),
                                                    { calcCRC, receivedCRC });
    case scfErr_Length: return QStringLiteral("Length Error");
    case scfErr_InvalidFrame: return QStringLiteral("Invalid frame");
    case scfErr_UnknownFrameError: return QStringLiteral("Unknown Error");
    case scfErr_RequestFrame: return QStringLiteral("Request frame");
    case scfErr_ResponseFrame: return QStringLiteral("Response frame");
    }
    return QString();
}

QString TBaseCommandEngine::ProcessingResultTail() const
{
    return Format(QStringLiteral("SendCmd: %d; ReceivedCmd: %d; Response error codes: %d, %d"),
                  { FCmdTransmitted, FCmdReceived, FErrStat.Error, FErrStat.Status });
}

void TBaseCommandEngine::LogProcessingResult()
{
    const QString text = QStringLiteral("Processing... -> CommError: ") + CommErrorText(FLastCommError)
        + QStringLiteral("; FrameError: ") + FrameErrorText(FLastFrameError, FLastCalcCRC, FLastReceivedCRC)
        + QStringLiteral("; ") + ProcessingResultTail();
    // A communication error outranks a frame error. The warning class is therefore reached only by
    // frame codes that ProcessReceivedFrame lets through as OK.
    int32_t cls = LogClass_AutoByClassName;
    if (FLastCommError != SCmErr_OK)
        cls = LogClass_FERR;
    else if (FLastFrameError != scfErr_None)
        cls = LogClass_Warning;
    DoLogMsg(QStringLiteral("SUB_CMD"), text, cls);
}
