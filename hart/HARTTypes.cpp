/*
 * Turns big-endian reply bytes into host numbers, and status codes into text or fields. The
 * integer readers are built on one another with shifts, and the float readers share a single bit
 * conversion on top of them. The first status byte is split on bit 7 both by GetErrorMessage,
 * which gives text, and by ResponseCodesFromBytes, which gives fields. No reader takes a length,
 * so the caller must supply as many bytes as the type is wide.
 */
#include "hart/HARTTypes.h"

#include <QCoreApplication>

#include <bit>
#include <cmath>

QString FrameErrorStr(THART_FRAMERROR error)
{
    // The network compares these texts to decide on resends.
    switch (error) {
    case hferr_NONE: return QStringLiteral("OK");
    case hferr_NOFRAME: return QStringLiteral("NOFRAME");
    case hferr_CRC: return QStringLiteral("CRC");
    case hferr_SYNCH: return QStringLiteral("SYNCH");
    case hferr_SADDR: return QStringLiteral("SADDR");
    case hferr_LADDR: return QStringLiteral("LADDR");
    case hferr_CMD: return QStringLiteral("CMD");
    case hferr_LEN: return QStringLiteral("LENGTH");
    case hferr_SLAVEERROR: return QStringLiteral("DEVICE ERROR");
    }
    // Reached only by a value outside the cases above; the null string matches none of their
    // texts.
    return QString();
}

uint16_t Swap(const uint8_t* p)
{
    return uint16_t(p[0] << 8 | p[1]);
}

int16_t SwapInt(const uint8_t* p)
{
    // The cast keeps the bit pattern: FF FE is read as 65534 and becomes -2.
    return int16_t(Swap(p));
}

uint32_t Swap24(const uint8_t* p)
{
    return uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
}

uint32_t SwapLong(const uint8_t* p)
{
    // Widened first, because shifting a promoted int by 24 could run into its sign bit.
    return uint32_t(p[0]) << 24 | Swap24(p + 1);
}

uint64_t SwapUInt64(const uint8_t* p)
{
    return uint64_t(SwapLong(p)) << 32 | SwapLong(p + 4);
}

THART_ERRSTAT SwapES(const uint8_t* p)
{
    return { Swap(p), Swap(p + 2) };
}

static float RawSwapFloat(const uint8_t* p)
{
    // Takes the IEEE 754 pattern over unchanged: 3F 80 00 00 gives 1.0.
    return std::bit_cast<float>(SwapLong(p));
}

float SwapFloat(const uint8_t* p)
{
    const float v = RawSwapFloat(p);
    // Only NaN is replaced; an infinity passes through and has to be tested with
    // IsInfiniteSwapFloat.
    return std::isnan(v) ? 0.0f : v;
}

bool IsNaNSwapFloat(const uint8_t* p)
{
    return std::isnan(RawSwapFloat(p));
}

bool IsInfiniteSwapFloat(const uint8_t* p)
{
    return std::isinf(RawSwapFloat(p));
}

QString GetErrorMessage(uint8_t firstStatusByte)
{
    if (firstStatusByte & 0x80)
        return QStringLiteral("Communication error!");
    const int code = firstStatusByte & 0x7F;
    switch (code) {
    case 0: return QStringLiteral("OK!");
    case 2: return QStringLiteral("INVALID SELECTION!");
    case 3: return QStringLiteral("PARAMETER TOO LARGE!");
    case 4: return QStringLiteral("PARAMETER TOO SMALL!");
    case 5: return QStringLiteral("TOO FEW DATA!");
    case 6: return QStringLiteral("DEVICE SPEC COMERR!");
    case 7: return QStringLiteral("INWRITE PROTECT!");
    case 16: return QStringLiteral("ACCESS RESTRICTED!");
    case 32: return QStringLiteral("DEVICE BUSY!");
    case 64: return QStringLiteral("COMMAND NOT IMPLEMENTED!");
    default: return QStringLiteral("Response Err.Code: ") + QString::number(code);
    }
}

bool IsWriteProtectedAnswer(const QString& errorText)
{
    // The needle comes from GetErrorMessage itself, so rewording code 7 there keeps this match
    // working.
    return errorText.contains(GetErrorMessage(7));
}

QString WriteProtectedRefusalText(bool passwordEntered)
{
    if (passwordEntered)
        return QCoreApplication::translate(
            "HARTTypes", "The device is password protected!\r\nThe entered password is wrong, enter the correct password and try again!");
    return QCoreApplication::translate("HARTTypes", "The device is write protected!\r\nRemove the write protection and try again!");
}

THART_ResponsesCode_ErrorStatus ResponseCodesFromBytes(uint8_t responseByte, uint8_t statusByte)
{
    THART_ResponsesCode_ErrorStatus r;
    // 0x87 gives Com_Error 0x87 and ResponsesCMD 0, while 0x07 gives ResponsesCMD 7 and Com_Error
    // 0.
    if (responseByte & 0x80) {
        r.ResponsesCMD = 0;
        r.Com_Error = responseByte;
    } else {
        r.ResponsesCMD = responseByte & 0x7F;
        r.Com_Error = 0;
    }
    r.Status = statusByte;
    return r;
}
