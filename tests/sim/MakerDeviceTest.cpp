// The maker's devices, decoded by the test's own reader.
#include "SimTestLink.h"

#include "core/HARTDeviceCodes.h"
#include "sim/MakerDevice.h"

#include <cmath>

using namespace simtest;

namespace {

// Sends HART requests over the simulated line to one device of the maker and checks the reply
// bytes, once for each model row that is not of the plain Hart family. The fixture puts a device
// at short address 3 with a level of 6 m and starts the line; the tests then send commands through
// its helpers and compare the decoded replies with the device object. Most writes need a session
// first, opened with command 130 and ended by mode 0, which keeps the changes, or mode 2, which
// cancels them. Byte offsets count from the first data byte, behind response code and device
// status.
struct KindCase {
    sim::DeviceKind kind;
    uint8_t typeCode;
    size_t ext141Bytes; // data bytes after the two status bytes
};

class MakerDeviceTest : public LineFixture, public ::testing::WithParamInterface<KindCase> {
protected:
    // The device joins the line before StartLine. The cast gives null for a kind that is not a
    // MakerDevice, and the assertion then stops the setup before the pointer is used.
    void SetUp() override
    {
        device = std::dynamic_pointer_cast<sim::MakerDevice>(hart->AddDevice(GetParam().kind, 3));
        ASSERT_TRUE(device);
        device->SetLevel(6.0); // 4 m below the sensor
        StartLine();
    }
    // The long address is worked out anew for each call, so a command sent after the device ID has
    // changed goes to the new address.
    Reply Cmd(uint8_t command, const Bytes& data = {}) { return port->Transact(Request(LongAddressOf(device), command, data)); }
    // Maker replies: error word, status word, then the command's data.
    static uint16_t StatusWord(const Reply& r) { return r.U16(2); }
    // The password travels as four decimal digits packed into two bytes: 1234 becomes 0x12 and
    // 0x34, followed by the mode byte. With no password set on the device, 0 opens the session.
    Reply Remote(uint16_t password, uint8_t mode)
    {
        // Holds for 0 to 99 only, one digit in each half byte: 34 gives (3 << 4) | 4 = 0x34.
        const auto bcd = [](int v) { return static_cast<uint8_t>(((v / 10) << 4) | (v % 10)); };
        return Cmd(130, {bcd(password / 100), bcd(password % 100), mode});
    }
    // The value goes out as a float for integer and digit-coded parameters too; the device decides
    // whether it fits the parameter.
    Reply WriteParam(uint8_t n, float v)
    {
        Bytes d{n};
        const Bytes f = FloatBytes(v);
        d.insert(d.end(), f.begin(), f.end());
        return Cmd(132, d);
    }

    std::shared_ptr<sim::MakerDevice> device;
};

TEST_P(MakerDeviceTest, IdentityCarriesTheMakersCodes)
{
    // Asks by short address, the one SetUp gave the device, because command 0 is how a master
    // learns the long address the other commands use.
    const Reply r = port->Transact(Request({3}, 0));
    ASSERT_TRUE(r.found && r.checkOk);
    ASSERT_EQ(r.data.size(), 22u);
    EXPECT_EQ(r.data[4], 7);
    EXPECT_EQ(r.U16(1), hartcodes::ExpandedDeviceType(GetParam().typeCode));
    EXPECT_EQ(r.U16(17), hartcodes::kMakerManufacturerCode);
    // The second byte of the long address is the type code alone, while the identity reply carries
    // it in its expanded two-byte form.
    EXPECT_EQ(LongAddressOf(device)[1], GetParam().typeCode);
}

TEST_P(MakerDeviceTest, MeasuredValuesAndExtendedVariables)
{
    const Reply vol = Cmd(128);
    ASSERT_EQ(vol.responseCode, 0);
    ASSERT_EQ(vol.data.size(), 22u);
    // The low three status bits show the measuring mode: 1 here, and 0 once P01 is set to 0 for
    // distance.
    EXPECT_EQ(StatusWord(vol) & 0x07, 1);   // level mode
    EXPECT_EQ(vol.data[4], 45);
    EXPECT_FLOAT_EQ(vol.F32(5), 6.0f);      // PV = level
    EXPECT_FLOAT_EQ(vol.F32(10), 6.0f);
    EXPECT_FLOAT_EQ(vol.F32(14), 60.0f);    // percent of P04 = 10 m
    EXPECT_EQ(Cmd(129).data.size(), 23u);

    // Reply bytes count from the response code, two before the data, so reply byte 9 is read at
    // data offset 7. Level 6 m and distance 4 m add up to the 10 m of P04.
    const Reply ext = Cmd(141);
    ASSERT_EQ(ext.data.size(), GetParam().ext141Bytes);
    EXPECT_FLOAT_EQ(ext.F32(7), 6.0f);  // PV (reply byte 9)
    EXPECT_FLOAT_EQ(ext.F32(17), 6.0f); // level (byte 19)
    EXPECT_FLOAT_EQ(ext.F32(21), 4.0f); // distance (byte 23)
    EXPECT_EQ(ext.U32(53), 1u);         // P01 (byte 55)
}

TEST_P(MakerDeviceTest, RemoteModePasswordAndLockBits)
{
    device->SetPassword(1234);
    // Two status bits are read together: 0x0040 stands while a password bars the session, 0x0010
    // while a session is open. A successful login swaps one for the other.
    EXPECT_EQ(StatusWord(Cmd(128)) & 0x0050, 0x0040) << "password set, not in remote mode";
    EXPECT_EQ(StatusWord(Remote(1111, 1)) & 0x0050, 0x0040) << "wrong password refused";
    EXPECT_EQ(WriteParam(6, 5.0f).responseCode, 16);
    EXPECT_EQ(StatusWord(Remote(1234, 1)) & 0x0050, 0x0010);
    EXPECT_EQ(WriteParam(6, 5.0f).responseCode, 0);
    EXPECT_EQ(WriteParam(50, 0.1f).responseCode, 16) << "factory parameters need calibration mode";
    // Mode 85 adds bit 0x2000 to the session bit and opens the factory parameters, so the write of
    // P50 refused just before now succeeds.
    EXPECT_EQ(StatusWord(Remote(1234, 85)) & 0x2010, 0x2010);
    EXPECT_EQ(WriteParam(50, 0.1f).responseCode, 0);
    // Mode 2 ends the session although the password sent is 0 and not 1234. The password is still
    // set afterwards, so bit 0x0040 comes back.
    EXPECT_EQ(StatusWord(Remote(0, 2)) & 0x2050, 0x0040);
    // P06 was written as 5 in mode 1, before the change to mode 85. The cancel still brings back
    // 10, so changing modes does not start a new point of return.
    EXPECT_DOUBLE_EQ(device->Param(6).value, 10.0) << "cancel restores what the session wrote";
    device->SetUserLock(true);
    // Bit 0x0100 shows the user lock. The right password no longer opens mode 1, so 0x0010 stays
    // clear.
    EXPECT_EQ(StatusWord(Remote(1234, 1)) & 0x0110, 0x0100);
    EXPECT_EQ(StatusWord(Remote(1234, 170)) & 0x0810, 0x0810) << "a user lock leaves calibration modes";
}

TEST_P(MakerDeviceTest, ParametersFollowAttributeDigitAndLimitRules)
{
    // The reply to command 131 holds the parameter number at byte 4, the attribute at 5, one more
    // code at 6 and the four value bytes from 7, read as an integer or a float depending on the
    // parameter.
    const Reply p01 = Cmd(131, {1});
    ASSERT_EQ(p01.responseCode, 0);
    EXPECT_EQ(p01.data[4], 1);
    EXPECT_EQ(p01.data[5], 17);
    EXPECT_EQ(p01.U32(7), 1u); // unsigned 32-bit integer
    const Reply p04 = Cmd(131, {4});
    EXPECT_EQ(p04.data[6], 45);
    EXPECT_FLOAT_EQ(p04.F32(7), 10.0f);
    EXPECT_EQ(Cmd(131, {202}).responseCode, 2);
    EXPECT_EQ(Cmd(131, {199}).responseCode, 2); // no such parameter

    Remote(0, 1);
    EXPECT_EQ(WriteParam(2, 231).responseCode, 0);
    // Both values end in 1, so it is the 5 in the tens place that is refused; the 3 there in 231
    // was accepted.
    EXPECT_EQ(WriteParam(2, 51).responseCode, 2) << "length unit digit above its limit";
    // The tens digit 3 is refused here, while 2122 with a 2 in that place passes below.
    EXPECT_EQ(WriteParam(0, 1130).responseCode, 2) << "tens digit above its limit";
    const Reply p00 = WriteParam(0, 2122);
    EXPECT_EQ(p00.responseCode, 0);
    // Decimal 2122 would be 0x084A as a plain integer; on the line it is 0x2122, which is 8482. A
    // reader has to take the hexadecimal digits as decimal ones.
    EXPECT_EQ(p00.U32(7), 0x2122u) << "an integer goes out with its decimal digits as hexadecimal digits";
    EXPECT_EQ(device->Param(0).value, 2122.0);
    EXPECT_EQ(WriteParam(1, 2.5f).responseCode, 2) << "integer parameter";
    EXPECT_EQ(WriteParam(12, 10.5f).responseCode, 2) << "digit-coded parameter";
    // Response code 3 means too large and 4 too small; 2 is for a value of the wrong form.
    EXPECT_EQ(WriteParam(4, 31.0f).responseCode, 3);
    EXPECT_EQ(WriteParam(4, 0.1f).responseCode, 4);
    // The session is still open here, so code 16 comes from the parameter being read-only and not
    // from a missing login.
    EXPECT_EQ(WriteParam(96, 1.0f).responseCode, 16) << "read-only";
    const Reply mode = WriteParam(1, 0.0f); // PV becomes the distance
    ASSERT_EQ(mode.responseCode, 0);
    EXPECT_EQ(StatusWord(mode) & 0x07, 0);
    EXPECT_FLOAT_EQ(Cmd(1).F32(1), 4.0f);

    // Ten entries of six bytes follow the six leading bytes, 66 in all. An entry is the attribute,
    // one more byte and the four-byte value, so P96 starts at 6 + 6 * 6 = 42 and its value at 44.
    // An attribute of 0 marks a number without a parameter.
    const Reply page = Cmd(144, {0, 9}); // P90 to P99
    ASSERT_EQ(page.data.size(), 66u);
    EXPECT_EQ(page.data[6 + 6 * 6], sim::kAttribFirmware); // P96
    EXPECT_FLOAT_EQ(page.F32(6 + 6 * 6 + 2), static_cast<float>(device->Param(96).value));
    EXPECT_EQ(page.data[6 + 6 * 9], 0);                      // P99 absent
}

TEST_P(MakerDeviceTest, LinearisationTableGrowsAndCloses)
{
    Remote(0, 1);
    // Sends one table item: its number, then input and output as floats, nine bytes in all. An
    // item with both values zero closes the table at that number.
    auto point = [&](uint8_t n, float in, float out) {
        Bytes d{n};
        for (float v : {in, out}) {
            const Bytes f = FloatBytes(v);
            d.insert(d.end(), f.begin(), f.end());
        }
        return Cmd(134, d);
    };
    // The input is 0 but the output is not, so this is a real point and no closing item. Byte 4 of
    // the reply is the number of points after the write.
    EXPECT_EQ(point(1, 0.0f, 0.5f).data[4], 1);
    EXPECT_EQ(point(2, 10.0f, 20.0f).data[4], 2);
    EXPECT_EQ(point(4, 1.0f, 1.0f).responseCode, 3) << "no gap in the table";
    EXPECT_EQ(point(3, 0.0f, 0.0f).data[4], 2) << "the closing item adds nothing";
    EXPECT_EQ(point(2, 0.0f, 0.0f).data[4], 1) << "a closing item inside the table cuts it";
    const Reply count = Cmd(133, {0});
    EXPECT_EQ(count.data[4], 1);
    const Reply page = Cmd(144, {1, 0});
    ASSERT_EQ(page.data.size(), 89u);
    EXPECT_EQ(page.data[6], 1);
    EXPECT_FLOAT_EQ(page.F32(13), 0.5f);
}

// The device holds 32 points: a full table needs no closing item, and any
// point beyond it, a closing one too, is refused as too large.
TEST_P(MakerDeviceTest, LinearisationTableHoldsThirtyTwoPoints)
{
    // Empties the table directly, outside a session, so the 32 writes below start from nothing.
    device->SetLinearisation({});
    Remote(0, 1);
    auto point = [&](int n, float in, float out) {
        Bytes d{uint8_t(n)};
        for (float v : {in, out}) {
            const Bytes f = FloatBytes(v);
            d.insert(d.end(), f.begin(), f.end());
        }
        return Cmd(134, d);
    };
    for (int n = 1; n <= 32; ++n)
        ASSERT_EQ(point(n, float(n), float(10 * n)).responseCode, 0) << n;
    EXPECT_EQ(point(33, 0.0f, 0.0f).responseCode, 3) << "no closing item after a full table";
    EXPECT_EQ(point(33, 33.0f, 330.0f).responseCode, 3);
    // Mode 0 ends the session and keeps its writes, so both the device object and command 133 must
    // show the full table afterwards.
    ASSERT_EQ(Remote(0, 0).responseCode, 0);
    EXPECT_EQ(device->Linearisation().size(), 32u);
    EXPECT_EQ(Cmd(133, {0}).data[4], 32);
}

TEST_P(MakerDeviceTest, EchoListAndMapShowTheSurface)
{
    const Reply size = Cmd(136, {0});
    ASSERT_EQ(size.responseCode, 0);
    const int echoes = size.data[4];
    const int selected = size.data[6]; // a list index; the pair command counts echoes from 1
    ASSERT_GE(echoes, 2);
    ASSERT_LT(selected, echoes);
    // Command 136 counts echoes from 1, with 0 asking for the summary. A selected index of 0 is
    // therefore fetched as echo 1.
    const Reply level = Cmd(136, {static_cast<uint8_t>(selected + 1)});
    EXPECT_NEAR(level.F32(8), 4.0f, 1e-5);
    EXPECT_EQ(level.data[6], selected);
    const Reply page = Cmd(144, {3, 0});
    EXPECT_EQ(page.data[7], selected) << "the page and the pair name the same echo";

    // Page-wise map 1: locate the highest sample beyond the transmit ringing.
    const Reply cal = Cmd(202);
    // The KR610 has no display multiplier: its reply ends after P2029.
    ASSERT_EQ(cal.data.size(), sim::SimModelOf(GetParam().kind).family == sim::SimFamily::KR610 ? 20u : 24u);
    // These three values turn a sample number into a distance: (sample - txRise) * step + offset.
    const float txRise = cal.F32(4), step = cal.F32(8), offset = cal.F32(16);
    const Reply first = Cmd(144, {4, 0});
    ASSERT_EQ(first.data.size(), 128u);
    const int total = first.U16(6);
    std::vector<int> samples;
    // A page carries 80 samples in 40 groups of three bytes behind eight leading bytes, hence the
    // 128 bytes. A total of 200 would take pages 0, 1 and 2.
    for (int page = 0; page * 80 < total; ++page) {
        const Reply r = page == 0 ? first : Cmd(144, {4, static_cast<uint8_t>(page)});
        ASSERT_EQ(r.data[5], page);
        for (size_t g = 0; g < 40 && samples.size() < static_cast<size_t>(total); ++g) {
            // Three bytes hold two 12-bit samples, the middle one giving the high four bits of
            // both. Bytes 0x34, 0xA2, 0x56 unpack to 0x234 and 0xA56.
            const uint8_t a = r.data[8 + 3 * g], b = r.data[9 + 3 * g], c = r.data[10 + 3 * g];
            samples.push_back(a + ((b & 0x0F) << 8));
            // With an odd total the last group holds a single sample, and its second half must not
            // be counted.
            if (samples.size() < static_cast<size_t>(total))
                samples.push_back(c + ((b >> 4) << 8));
        }
    }
    ASSERT_EQ(samples.size(), static_cast<size_t>(total));
    // Starts the search 3.5 m past the transmit rise, so that neither the ringing nor the pipe
    // echo can be taken for the surface.
    const int from = static_cast<int>(txRise + 3.5f / step); // beyond the pipe at 3 m
    const auto peak = std::max_element(samples.begin() + from, samples.end()) - samples.begin();
    EXPECT_NEAR((peak - txRise) * step + offset, 4.0, 0.02);
    // The page count rounded up is also the first page number that does not exist: a total of 200
    // gives 279 / 80 = 3, after pages 0 to 2.
    EXPECT_EQ(Cmd(144, {4, static_cast<uint8_t>((total + 79) / 80)}).responseCode, 2);
}

TEST_P(MakerDeviceTest, DescriptorPageIsLittleEndianAndWritable)
{
    const Reply r = Cmd(144, {12, 0});
    ASSERT_EQ(r.data.size(), 101u);
    EXPECT_EQ(r.data[6], 45);
    EXPECT_EQ(r.U16LE(6 + 9), 1);                  // gain step
    EXPECT_FLOAT_EQ(r.F32LE(6 + 15), 2.111f);      // multiplier 2
    EXPECT_FLOAT_EQ(r.F32LE(6 + 43), 5.0f);        // main mid point distance
    // The page is the reply without its six leading bytes, 95 bytes long, so index 41 below counts
    // within the page. The write puts the same selection bytes, 12 and 0, in front of it.
    Bytes page(r.data.begin() + 6, r.data.end());
    page[41] = 0x10;                               // start point raw level, low byte
    Bytes write{12, 0};
    write.insert(write.end(), page.begin(), page.end());
    EXPECT_EQ(Cmd(145, write).responseCode, 16) << "needs remote mode";
    Remote(0, 1);
    ASSERT_EQ(Cmd(145, write).responseCode, 0);
    EXPECT_EQ(device->DescriptorPage(0), page);
    Remote(0, 170);
    // The reset takes its mode, 10, and then the reset code with the high byte first. The edit
    // made to page 0 above is what it has to undo.
    Bytes reset{10, uint8_t(hartcodes::kFactoryResetCode >> 8), uint8_t(hartcodes::kFactoryResetCode & 0xFF)};
    ASSERT_EQ(Cmd(191, reset).responseCode, 0);
    EXPECT_EQ(device->DescriptorPage(0), device->DescriptorPage(1)) << "mode 10: user curve from the calibration curve";
}

// A cancelled session leaves the device as it was before it, whatever it
// wrote: parameters, the linearisation table and the threshold descriptor;
// a session left with mode 0 keeps everything.
TEST_P(MakerDeviceTest, CancelledSessionUndoesEveryWriteOfIt)
{
    const Reply r = Cmd(144, {12, 0});
    ASSERT_EQ(r.data.size(), 101u);
    const Bytes pageBefore(r.data.begin() + 6, r.data.end());
    Bytes page = pageBefore;
    // Flipping a bit makes the page differ from the original whatever the byte held; a fixed value
    // could match it and prove nothing.
    page[41] ^= 0x10;
    Bytes write{12, 0};
    write.insert(write.end(), page.begin(), page.end());
    Bytes point{1};
    for (float v : {1.0f, 2.0f}) {
        const Bytes f = FloatBytes(v);
        point.insert(point.end(), f.begin(), f.end());
    }
    const double p04 = device->Param(4).value;
    device->SetLinearisation({});
    // The cancel round comes first because it must leave the device unchanged for the second. The
    // other way round, the kept values would be the state that the cancel returns to.
    for (const uint8_t close : {uint8_t(2), uint8_t(0)}) {
        Remote(0, 1);
        ASSERT_EQ(WriteParam(4, 12.5f).responseCode, 0);
        ASSERT_EQ(Cmd(134, point).responseCode, 0);
        ASSERT_EQ(Cmd(145, write).responseCode, 0);
        ASSERT_EQ(Remote(0, close).responseCode, 0);
        EXPECT_EQ(device->RemoteMode(), 0);
        const bool kept = close == 0;
        EXPECT_DOUBLE_EQ(device->Param(4).value, kept ? 12.5 : p04) << int(close);
        EXPECT_EQ(device->Linearisation().size(), kept ? size_t(1) : size_t(0)) << int(close);
        EXPECT_EQ(device->DescriptorPage(0), kept ? page : pageBefore) << int(close);
    }
}

TEST_P(MakerDeviceTest, DeviceIdWriteAnswersFromTheOldAddress)
{
    // Saved before the write, since LongAddressOf gives the new address once the ID has changed.
    const Bytes oldAddress = LongAddressOf(device);
    Remote(0, 1);
    Bytes wrong{0x00, 0x01, 0x12, 0x34, 0x56};
    // The session is open, so code 16 is the answer to the wrong write code in the first two
    // bytes.
    EXPECT_EQ(Cmd(140, wrong).responseCode, 16);
    Bytes data{uint8_t(hartcodes::kDeviceIdWriteCode >> 8), uint8_t(hartcodes::kDeviceIdWriteCode & 0xFF), 0x12, 0x34, 0x56};
    const Reply r = port->Transact(Request(oldAddress, 140, data));
    ASSERT_EQ(r.responseCode, 0);
    EXPECT_EQ(r.U24(4), 0x123456u);
    // The first address byte is left out because it also carries the master and burst bits of the
    // frame.
    EXPECT_EQ(Bytes(r.address.begin() + 1, r.address.end()), Bytes(oldAddress.begin() + 1, oldAddress.end()));
    EXPECT_FALSE(port->Transact(Request(oldAddress, 1), kNoReplyMs).found);
    EXPECT_EQ(Cmd(130, {0, 0, 0}).responseCode, 0) << "the new address answers";
}

// The calculation mode is P40's thousands digit; the shape digits below it
// never switch the table on. An empty table in use reports too few points.
TEST_P(MakerDeviceTest, CalculationModeDigitSwitchesTheTable)
{
    struct Case {
        float p40;
        bool tableOn;
    };
    Remote(0, 1);
    // With the table empty, the too-few-points error shows whether the table is in use.
    device->SetLinearisation({});
    // 1032 has thousands digit 1 and reports the error; 32 has the same lower digits and does not.
    // As the last case, 32 also shows that the error goes away again.
    for (const Case c : {Case{0, false}, Case{3, false}, Case{21, false}, Case{1000, true}, Case{1032, true},
                         Case{32, false}}) {
        ASSERT_EQ(WriteParam(40, c.p40).responseCode, 0) << c.p40;
        const uint16_t errors = Cmd(128).U16(0);
        EXPECT_EQ((errors & sim::makererror::kLinTooFewPoints) != 0, c.tableOn) << "P40 = " << c.p40;
    }
}

TEST_P(MakerDeviceTest, SimulationDrivesTheLevel)
{
    Remote(0, 1);
    Bytes sim{0, 2, 0, 10};
    for (float v : {7.5f, 9.0f}) {
        const Bytes f = FloatBytes(v);
        sim.insert(sim.end(), f.begin(), f.end());
    }
    // The request is 14 bytes long: four, two floats and two more. The reply repeats them behind
    // the error and status words, 18 in all.
    sim.insert(sim.end(), {0, 5});
    const Reply r = Cmd(180, sim);
    ASSERT_EQ(r.responseCode, 0);
    ASSERT_EQ(r.data.size(), 18u);
    EXPECT_EQ(Bytes(r.data.begin() + 4, r.data.end()), sim);
    EXPECT_EQ(StatusWord(r) & 0x20, 0x20);
    EXPECT_FLOAT_EQ(Cmd(128).F32(10), 7.5f);
    // A request of only zeros ends the simulation: status bit 0x20 clears, yet P85 keeps its 10.
    Cmd(180, Bytes(14, 0));
    EXPECT_EQ(StatusWord(Cmd(128)) & 0x20, 0);
    EXPECT_EQ(device->Param(85).value, 10.0) << "leaving keeps the other simulation values";
}

TEST_P(MakerDeviceTest, FactoryIdentityTables)
{
    const Reply basic = Cmd(170, {0});
    ASSERT_EQ(basic.data.size(), 20u);
    EXPECT_EQ(basic.data[4], 0);
    EXPECT_EQ(basic.U16(9), static_cast<uint16_t>(device->Param(96).value));
    EXPECT_EQ(basic.U16(11), Cmd(131, {98}).U32(7)) << "the hardware code as its parameter goes out";
    const Reply all = Cmd(170, {15});
    ASSERT_EQ(all.data.size(), 5u + 64);
    // Reads the text up to its first zero byte, starting 16 bytes into the table.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(all.data.data() + 5 + 16)), device->FactoryText(2));
    EXPECT_EQ(Cmd(170, {240}).data.size(), 5u + 76) << "the whole program version table";
    EXPECT_EQ(Cmd(170, {250}).data.size(), 5u + 16) << "the whole flash ID table";
    const bool kr610 = sim::SimModelOf(GetParam().kind).family == sim::SimFamily::KR610;
    // From here the two families part: code 64 refuses a command the family does not have, code 2
    // a selection within a command it does have.
    EXPECT_EQ(Cmd(170, {16}).responseCode, kr610 ? 0 : 2);
    EXPECT_EQ(Cmd(229, {1}).responseCode, kr610 ? 0 : 64);
    EXPECT_EQ(Cmd(206, {0, 0, 0, 0}).responseCode, kr610 ? 64 : 0);
    EXPECT_EQ(Cmd(144, {20, 0}).responseCode, kr610 ? 0 : 2);
    if (kr610) {
        const Reply hrp = Cmd(229, {3});
        ASSERT_EQ(hrp.data.size(), 5u) << "function code and two flag words, no error/status pair";
        EXPECT_EQ(hrp.data[0], 3);
        EXPECT_EQ(Cmd(144, {20, 0}).data.size(), 64u);
        EXPECT_EQ(Cmd(141).data.size(), 62u);
    }
}

// Every simulated device of the maker, row by row.
std::vector<KindCase> MakerKinds()
{
    std::vector<KindCase> kinds;
    // The row number is used as the DeviceKind, so the enum and the rows must stay in the same
    // order. A new row outside the Hart family is tested without a change here.
    for (size_t k = 0; k < std::size(sim::kSimModels); ++k) {
        const sim::SimModel& m = sim::kSimModels[k];
        if (m.family != sim::SimFamily::Hart)
            kinds.push_back({ sim::DeviceKind(k), m.typeCode, m.family == sim::SimFamily::KR610 ? 62u : 95u });
    }
    return kinds;
}

// The kind name becomes part of the test name, so it must be unique and made of letters, digits
// and underscores only.
INSTANTIATE_TEST_SUITE_P(Models, MakerDeviceTest, ::testing::ValuesIn(MakerKinds()),
                         [](const auto& info) { return std::string(sim::DeviceKindName(info.param.kind)); });

} // namespace
