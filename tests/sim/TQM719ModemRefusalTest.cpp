// The simulated modem's refusal of a loop-power/resistor change: the reply
// carries the kept configuration with error bit 1 (or "ER" to a text
// command), and the modem's state does not move.
#include "sim/HartMultidrop.h"
#include "sim/TQM719Modem.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

namespace {

using sim::Bytes;

class ModemRefusal : public ::testing::Test {
protected:
    void SetUp() override
    {
        sim::TQM719ModemState s;
        s.lprs = 1;
        s.moduleOn = true;
        s.refuseLPRSChange = true;
        modem.SetState(s);
    }
    Bytes Send(const Bytes& request)
    {
        std::vector<sim::PeerExchange> out;
        modem.Receive(request.data(), request.size(), sim::Clock::now(), out);
        return out.size() == 1 && out[0].reply ? *out[0].reply : Bytes {};
    }
    static Bytes Text(const char* s) { return Bytes(s, s + std::strlen(s)); }

    sim::TQM719Modem modem { std::make_shared<sim::HartMultidrop>() };
};

TEST_F(ModemRefusal, ConfigurationWriteThatChangesLoopPowerIsRefused)
{
    const uint8_t kept = modem.ConfigByte();
    const uint8_t loopPower = static_cast<uint8_t>(0x01 | 0x04 | (2 << 3));
    EXPECT_EQ(Send({ loopPower, loopPower }), (Bytes { kept, 0x02, static_cast<uint8_t>(kept + 0x02) }));
    EXPECT_EQ(modem.State().lprs, 1);

    // The same loop-power setting with another baud index is no change of it.
    const uint8_t sameLPRS = static_cast<uint8_t>(kept | (1 << 5));
    const Bytes reply = Send({ sameLPRS, sameLPRS });
    ASSERT_EQ(reply.size(), 3u);
    EXPECT_EQ(reply[1] & 0x1F, 0);
    EXPECT_EQ(modem.State().baud, 1);
}

TEST_F(ModemRefusal, TextCommandInBluetoothSerialModeGetsER)
{
    sim::TQM719ModemState s = modem.State();
    s.btSerialMode = true;
    modem.SetState(s);
    EXPECT_EQ(Send(Text("AT+LP")), Text("ER"));
    EXPECT_EQ(Send(Text("AT+RS")), Text("OK")) << "no change";
    EXPECT_EQ(modem.State().lprs, 1);
    s = modem.State();
    s.refuseLPRSChange = false;
    modem.SetState(s);
    EXPECT_EQ(Send(Text("AT+OF")), Text("OK"));
    EXPECT_EQ(modem.State().lprs, 0);
}

} // namespace
