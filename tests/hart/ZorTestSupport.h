#pragma once
// Support of the maker's-command tests: a request read back from its wire
// form, and maker replies built from the wire layout (status bytes, error
// word, status word, data).
#include "HartTestFrames.h"
#include "hart/HARTZorGenWithRWTableCommands.h"

#include <gtest/gtest.h>

namespace zortest {

using harttest::Bytes;

const Bytes kAddr { 0x61, 0xA1, 0x20, 0x10, 0x01 };

struct Request {
    uint8_t Cmd = 0;
    Bytes Data;
};

// The long request the engine built: command and data bytes.
inline Request ParseRequest(const QByteArray& frame)
{
    Request r;
    int i = 0;
    while (i < frame.size() && uint8_t(frame[i]) == 0xFF)
        ++i;
    if (i + 8 > frame.size() || uint8_t(frame[i]) != 0x82)
        return r;
    r.Cmd = uint8_t(frame[i + 6]);
    const int n = uint8_t(frame[i + 7]);
    for (int k = 0; k < n && i + 8 + k < frame.size(); ++k)
        r.Data.push_back(uint8_t(frame[i + 8 + k]));
    return r;
}

inline Bytes Pair(uint16_t error, uint16_t status)
{
    return { 0, 0, uint8_t(error >> 8), uint8_t(error), uint8_t(status >> 8), uint8_t(status) };
}

inline void Append(Bytes& b, const Bytes& more)
{
    b.insert(b.end(), more.begin(), more.end());
}

inline void PutU16(Bytes& b, uint16_t v)
{
    b.push_back(uint8_t(v >> 8));
    b.push_back(uint8_t(v));
}

inline void PutU32(Bytes& b, uint32_t v)
{
    for (int s = 24; s >= 0; s -= 8)
        b.push_back(uint8_t(v >> s));
}

// An engine of a device that knows page mode, sweeps, feature flags and the
// device-ID write, as the model engines declare them.
class TPageEngine : public THART_ZorGenWithRWTableCmds {
public:
    using THART_ZorGenWithRWTableCmds::THART_ZorGenWithRWTableCmds;
    bool PageMode = true;
    TFastPageTableSupportedModes ReadSet = PageBit(0) | PageBit(1) | PageBit(2) | PageBit(3) | PageBit(10) | PageBit(11)
        | PageBit(12) | PageBit(20);
    TRemoteModeEnTypes Supported = RemoteModeBit(tRemMEnT_NormalMode) | RemoteModeBit(tRemMEnT_FactCalMode);

    TFastPageTableSupportedModes GetSupportedPageReadTablesSet() const override { return ReadSet; }
    bool IsFastTableByPageReadWriteModeSupported() const override { return PageMode; }
    bool IsDevSweepControlRWSupported() const override { return true; }
    bool IsDevFeatureFlagsRWSupported() const override { return true; }
    bool DeviceIsSupportedWriteDevIDCmd140() const override { return true; }
    TRemoteModeEnTypes GetSupportedRemoteModes() const override { return Supported; }
};

// Feeds one reply to the engine after it built the request for cmd.
inline TComError Reply(THART_Generic& engine, uint8_t cmd, const Bytes& data)
{
    return engine.Process(harttest::Q(harttest::LongReply(kAddr, cmd, data)));
}

inline void Address(THART_Generic& engine)
{
    THART_Laddress a;
    std::copy(kAddr.begin(), kAddr.end(), a.LAddressBytes.begin());
    engine.SetLaddress(a);
}

} // namespace zortest
