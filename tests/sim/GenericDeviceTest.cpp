// Generic HART 5 and HART 7 devices decoded by the test's own frame reader.
#include "SimTestLink.h"

#include <cmath>

using namespace simtest;

namespace {

// What differs between the two protocol revisions under test. identityBytes is the length of the
// command 0 data, without the response code and status.
struct RevisionCase {
    sim::DeviceKind kind;
    int revision;
    size_t identityBytes;
};

// Runs each test once per revision, on a single device at polling address 0. The level of 4.0 is
// the number from which the expected values below follow.
class GenericDeviceTest : public LineFixture, public ::testing::WithParamInterface<RevisionCase> {
protected:
    void SetUp() override
    {
        device = hart->AddDevice(GetParam().kind, 0);
        device->SetLevel(4.0);
        StartLine();
    }
    Reply Long(uint8_t command, const Bytes& data = {}) { return port->Transact(Request(LongAddressOf(device), command, data)); }

    std::shared_ptr<sim::SimDevice> device;
};

TEST_P(GenericDeviceTest, IdentityByPollingAddressMatchesLongAddress)
{
    // One address byte makes a short frame. This has to be the first request of the test, because
    // the cold start bit is checked on its reply.
    const Reply r = port->Transact(Request({0}, 0));
    ASSERT_TRUE(r.found);
    EXPECT_TRUE(r.checkOk);
    EXPECT_FALSE(r.longFrame);
    EXPECT_EQ(r.address, Bytes{0x80}); // primary master bit echoed
    EXPECT_EQ(r.responseCode, 0);
    ASSERT_EQ(r.data.size(), GetParam().identityBytes);
    EXPECT_EQ(r.data[0], 254);
    EXPECT_EQ(r.data[4], GetParam().revision);
    const Bytes la = LongAddressOf(device);
    // Data bytes 9 to 11 hold the device number, high byte first, and the same three bytes close
    // the long address.
    EXPECT_EQ(r.U24(9), (uint32_t(la[2]) << 16) | (la[3] << 8) | la[4]);
    // Revision 7 has a 16-bit device type in bytes 1 and 2 and the manufacturer in 17 and 18;
    // revision 5 has one byte for each. In both, only the low six bits of byte 1 enter the long
    // address, as the top two bits of an address are flags.
    if (GetParam().revision >= 7) {
        EXPECT_EQ(r.U16(1), device->DeviceType());
        EXPECT_EQ(la[0], (r.data[1] & 0x3F));
        EXPECT_EQ(r.U16(17), device->ManufacturerCode());
    } else {
        EXPECT_EQ(r.data[1], device->ManufacturerCode());
        EXPECT_EQ(la[0], r.data[1] & 0x3F);
        EXPECT_EQ(la[1], r.data[2]);
    }
    EXPECT_EQ(r.status & 0x20, 0x20) << "first reply after power-up carries cold start";
    // The second reply no longer has the bit: one answer clears it.
    EXPECT_EQ(port->Transact(Request({0}, 0)).status & 0x20, 0);
}

TEST_P(GenericDeviceTest, MeasuredValuesFollowTheTank)
{
    const Reply pv = Long(1);
    ASSERT_EQ(pv.responseCode, 0);
    EXPECT_EQ(pv.data[0], 45); // metres
    EXPECT_FLOAT_EQ(pv.F32(1), 4.0f);
    const Reply cur = Long(2);
    // A level of 4.0 stands at 40 percent, which gives 4 + 16 * 0.4 = 10.4 mA.
    EXPECT_NEAR(cur.F32(0), 4.0f + 16.0f * 0.4f, 1e-4);
    EXPECT_NEAR(cur.F32(4), 40.0f, 1e-4);
    const Reply dyn = Long(3);
    // Four bytes of current, then four groups of a unit byte and a float: 4 + 4 * 5 = 24. The
    // values thus start at 5, 10, 15 and 20, each with its unit one byte before.
    ASSERT_EQ(dyn.data.size(), 24u);
    EXPECT_FLOAT_EQ(dyn.F32(5), 4.0f);  // PV level
    EXPECT_FLOAT_EQ(dyn.F32(10), 6.0f); // SV distance
    EXPECT_EQ(dyn.data[19], 43);        // QV volume unit
    EXPECT_FLOAT_EQ(dyn.F32(20), 8.0f);
}

TEST_P(GenericDeviceTest, TagWriteIsReadBackAndSetsConfigChanged)
{
    // Packed text takes six bits a character, so 8 characters fill 6 bytes and 16 fill 12. The
    // three date bytes therefore begin at offset 18.
    Bytes data = PackAscii("LT-101", 8);
    const Bytes desc = PackAscii("DAY TANK", 16);
    data.insert(data.end(), desc.begin(), desc.end());
    data.insert(data.end(), {15, 6, 124});
    const Reply w = Long(18, data);
    ASSERT_EQ(w.responseCode, 0);
    // The reply to the write itself already has the configuration changed bit.
    EXPECT_EQ(w.status & 0x40, 0x40);
    const Reply r = Long(13);
    EXPECT_EQ(UnpackAscii(r.data, 0, 6), "LT-101");
    EXPECT_EQ(UnpackAscii(r.data, 6, 12), "DAY TANK");
    EXPECT_EQ(r.data[18], 15);
    EXPECT_EQ(r.data[20], 124);
    EXPECT_EQ(device->Tag(), "LT-101");
}

TEST_P(GenericDeviceTest, PollingAddressChangeMovesTheDevice)
{
    const Reply w = Long(6, {5, 0});
    ASSERT_EQ(w.responseCode, 0);
    EXPECT_EQ(w.data[0], 5);
    // The long address does not depend on the polling address, so only the short frames show the
    // move.
    EXPECT_FALSE(port->Transact(Request({0}, 0), kNoReplyMs).found);
    EXPECT_TRUE(port->Transact(Request({5}, 0)).found);
    // One past the highest address of each revision: 63 for revision 7 and 15 for revision 5.
    EXPECT_EQ(Long(6, {GetParam().revision >= 7 ? uint8_t(64) : uint8_t(16)}).responseCode, 2);
}

TEST_P(GenericDeviceTest, ErrorsAreAnsweredAsARealDeviceWould)
{
    EXPECT_EQ(Long(200).responseCode, 64);               // unknown command
    // The command takes a float of four bytes and gets one.
    EXPECT_EQ(Long(34, {0x3F}).responseCode, 5);         // too few data bytes
    EXPECT_EQ(Long(40, FloatBytes(30.0f)).responseCode, 3);
    EXPECT_EQ(Long(45, FloatBytes(4.0f)).responseCode, 9); // not in fixed-current mode
    EXPECT_FALSE(port->Transact(Request({0}, 1), kNoReplyMs).found) << "short frames carry command 0 only";
    Bytes bad = Request(LongAddressOf(device), 1);
    // Inverting every bit makes the check byte wrong whatever its value was.
    bad.back() ^= 0xFF;
    const Reply comm = port->Transact(bad);
    ASSERT_TRUE(comm.found);
    EXPECT_EQ(comm.responseCode, 0x88); // communication error: parity
    EXPECT_TRUE(comm.data.empty());
}

TEST_P(GenericDeviceTest, FixedCurrentAndConfigCounter)
{
    const Reply fix = Long(40, FloatBytes(12.0f));
    ASSERT_EQ(fix.responseCode, 0);
    EXPECT_EQ(fix.status & 0x08, 0x08);
    EXPECT_FLOAT_EQ(Long(2).F32(0), 12.0f);
    // A current of zero leaves the fixed mode, and the status bit goes with it.
    Long(40, FloatBytes(0.0f));
    EXPECT_EQ(Long(2).status & 0x08, 0);

    // A changed setting raises the flag that command 38 then has to clear.
    Long(34, FloatBytes(2.0f));
    const uint16_t counter = device->ConfigChangeCounter();
    // Revision 7 wants the current counter back, high byte first, so a counter of 1 is sent as 0,
    // 1. Revision 5 takes no data.
    const Reply reset = GetParam().revision >= 7 ? Long(38, {uint8_t(counter >> 8), uint8_t(counter)}) : Long(38);
    EXPECT_EQ(reset.responseCode, 0);
    EXPECT_FALSE(device->ConfigChanged());
    if (GetParam().revision >= 7) {
        EXPECT_EQ(Long(38, {0x12, 0x34}).responseCode, 9); // wrong counter
    }
}

TEST_P(GenericDeviceTest, RevisionSevenOnlyCommands)
{
    const Reply longTag = Long(20);
    if (GetParam().revision < 7) {
        EXPECT_EQ(longTag.responseCode, 64);
        return;
    }
    ASSERT_EQ(longTag.data.size(), 32u);
    const Reply slots = Long(9, {0, 246, 245});
    ASSERT_EQ(slots.responseCode, 0);
    // One leading byte, eight bytes for each of the three slots and four bytes of time make 29. In
    // a slot the code comes first and the float at offset 3, so the third slot starts at 17 and
    // its value at 20.
    ASSERT_EQ(slots.data.size(), 1u + 3 * 8 + 4);
    EXPECT_FLOAT_EQ(slots.F32(1 + 3), 4.0f);       // level
    EXPECT_EQ(slots.data[1 + 8], 246);
    EXPECT_NEAR(slots.F32(1 + 16 + 3), 10.4f, 1e-4); // loop current
}

// The device kind becomes part of the test name, so the names must differ and hold only characters
// GoogleTest accepts.
INSTANTIATE_TEST_SUITE_P(Revisions, GenericDeviceTest,
                         ::testing::Values(RevisionCase{sim::DeviceKind::Hart5, 5, 12},
                                           RevisionCase{sim::DeviceKind::Hart7, 7, 22}),
                         [](const auto& info) { return std::string(sim::DeviceKindName(info.param.kind)); });

} // namespace
