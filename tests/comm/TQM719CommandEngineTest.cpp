// The modem's command set: request bytes and reply decoding against the wire
// layouts (configuration byte bits, 8-bit sum, text commands and replies).
#include "comm/TQM719CommandEngine.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// Leaves out the terminating zero, because the text frames compared with it end at their last
// character.
Bytes Text(const char* s)
{
    return Bytes(s, s + std::char_traits<char>::length(s));
}

// Fills up with zero bytes to the given width, like a fixed-width reply field. A text already
// longer than the width is kept whole, because the larger of the two sizes is taken.
Bytes Padded(const char* s, size_t width)
{
    Bytes b = Text(s);
    b.resize(std::max(width, b.size()), 0);
    return b;
}

// GoogleTest builds a new fixture for each test, so engine state such as firmware version and
// communication mode starts afresh. Within a test that state carries over, and the order of
// requests and replies matters.
class ModemEngine : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The buffer comes with its used length n, so just the first n bytes are copied. The copy
        // also lets a test look at a frame after later ones were sent.
        engine.OnOutgoingFrameAssembledComplete = [this](TObject*, const TCommandEngineFrameBufferType& f, int32_t n) {
            frames.emplace_back(f.begin(), f.begin() + n);
        };
        engine.OnChanged = [this](TObject*) { ++changes; };
        engine.OnLogMsg = [this](TObject*, const QString&, const QString& text, int32_t) { log << text; };
    }
    // Gives an empty vector when nothing was sent, since back() on an empty one is undefined; a
    // missing frame then shows as a failed comparison.
    Bytes LastFrame() const { return frames.empty() ? Bytes() : frames.back(); }
    bool Reply(const Bytes& b) { return engine.ExecuteProcessRecivedData(b.data(), static_cast<int>(b.size())); }
    // The cast keeps the low 8 bits of the sum: Binary(0x4D, 0xE0) adds up to 0x12D and so ends in
    // 0x2D.
    static Bytes Binary(uint8_t b0, uint8_t b1) { return { b0, b1, static_cast<uint8_t>(b0 + b1) }; }
    // Firmware version 72 read over USB; status bit 0 as given.
    void ReadFirmware(uint8_t version, bool noModule = false)
    {
        // A failed ASSERT leaves this helper only; the calling test is marked as failed but runs
        // on.
        ASSERT_TRUE(engine.SendCMDReadFWVersion());
        // Bits 5 to 7 of the second byte are status bits 0 to 2. 0x80 sets status bit 2, without
        // which the version is not taken over; 0xA0 adds status bit 0.
        ASSERT_TRUE(Reply(Binary(version, noModule ? 0xA0 : 0x80)));
    }

    TTQM719CommandEngine engine;
    std::vector<Bytes> frames;
    int changes = 0;
    QStringList log;
};

// All cases run on one engine with no reply in between, so an unanswered request must leave no
// trace: after the mode request 0x02 the baud request is built on mode bits 01 again, and after
// the request to switch to Bluetooth the next frames are still binary.
TEST_F(ModemEngine, BinaryRequestsCarryTheirSum)
{
    struct Case {
        const char* what;
        std::function<bool(TTQM719CommandEngine&)> send;
        Bytes frame;
        int cmdNum;
    };
    // In the configuration byte, bits 0 and 1 hold the mode, 0x04 the Bluetooth module, 0x08 the
    // resistor, 0x10 loop power and bits 5 to 7 the baud index. So 0xB2 is 0xA0 (index 5) + 0x10 +
    // 0x02, and 0x41 is index 2 with mode 01. With one data byte the sum equals that byte.
    const std::vector<Case> cases {
        { "reset", [](auto& e) { return e.SendCMDResetDevice(); }, { 0x00, 0x00 }, 0 },
        { "status", [](auto& e) { return e.SendCMDGetStatus(); }, { 0x04, 0x04 }, 1 },
        { "firmware", [](auto& e) { return e.SendCMDReadFWVersion(); }, { 0x07, 0x07 }, 2 },
        { "to Bluetooth", [](auto& e) { return e.SendCMDSwitchToBTSerialCommMode(); }, { 0x03, 0x03 }, 8 },
        { "complete 255",
          [](auto& e) {
              return e.SendCompleteConfigSettings(tqmMMode_ServiceIntf, tqmServIntfBaudRate921600,
                                                  tqmLPRSMode_LoopPowerOnRSOn, tqmBTMode_Off);
          },
          { 0xB2, 0xB2 }, 255 },
        { "mode", [](auto& e) { return e.SendCMDSetModemOperatingMode(tqmMMode_ServiceIntf); }, { 0x02, 0x02 }, 3 },
        { "baud", [](auto& e) { return e.SendCMDSetServiceInterfaceBaud(tqmServIntfBaudRate115200); }, { 0x41, 0x41 }, 4 },
        { "resistor on", [](auto& e) { return e.SendCMDSetModemLPRSSettings(tqmLPRSMode_RSOnlyOn); }, { 0x09, 0x09 }, 5 },
        { "resistor off", [](auto& e) { return e.SendCMDSetModemLPRSSettings(tqmLPRSMode_RSOnlyOff); }, { 0x01, 0x01 }, 5 },
        { "loop power", [](auto& e) { return e.SendCMDSetModemLPRSSettings(tqmLPRSMode_LoopPowerOnRSOn); }, { 0x11, 0x11 }, 6 },
        { "loop off", [](auto& e) { return e.SendCMDSetModemLPRSSettings(tqmLPRSMode_LoopPowerOffRSOff); }, { 0x01, 0x01 }, 6 },
        { "module on", [](auto& e) { return e.SendCMDSetBTModulOn(); }, { 0x05, 0x05 }, 7 },
        { "module on by number", [](auto& e) { return e.SendCmd(7, 1); }, { 0x05, 0x05 }, 7 },
        { "baud by number", [](auto& e) { return e.SendCmd(4, 5); }, { 0xA1, 0xA1 }, 4 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(c.send(engine));
        EXPECT_EQ(LastFrame(), c.frame);
        // The number tells requests apart whose bytes are equal: resistor off (5) and loop off (6)
        // both send 0x01.
        EXPECT_EQ(engine.LastTransmittedCmdNum(), c.cmdNum);
    }
    // Index 6 would still fit the three baud bits, so the refusal has to come from a range check
    // and not from the layout.
    EXPECT_FALSE(engine.SendCmd(4, 6)) << "no baud index 6";
    EXPECT_FALSE(engine.SendCmd(42, 0));
}

TEST_F(ModemEngine, StatusReplyDecodesTheConfigurationByte)
{
    ASSERT_TRUE(engine.SendCMDGetStatus());
    // 0x4D is 0x40 + 0x08 + 0x04 + 0x01: baud index 2, resistor on, module on, HART mode. The
    // second byte reports no errors and no status.
    ASSERT_TRUE(Reply({ 0x4D, 0x00, 0x4D }));
    const auto* c = engine.ConfigSettings();
    EXPECT_EQ(c->OperatingMode(), tqmMMode_HART);
    EXPECT_EQ(c->BluetoothModuleMode(), tqmBTMode_On);
    EXPECT_EQ(c->LPRSSettings(), tqmLPRSMode_RSOnlyOn);
    EXPECT_EQ(c->ServiceInterfaceBaudSettings(), tqmServIntfBaudRate115200);
    EXPECT_EQ(changes, 1);
    // A write to the settings object normally sends command 255, so decoding has to fill in the
    // values without setting that off.
    EXPECT_TRUE(frames.size() == 1) << "decoding sends no configuration back";

    // Resistor-only off and loop power off share the bits; read back as loop power off.
    ASSERT_TRUE(engine.SendCMDSetModemLPRSSettings(tqmLPRSMode_RSOnlyOff));
    // The reply repeats the byte just sent, 0x01. Neither 0x08 nor 0x10 is set in it, and nothing
    // tells which of the two settings was asked for.
    ASSERT_TRUE(Reply(Binary(LastFrame()[0], 0x00)));
    EXPECT_EQ(c->LPRSSettings(), tqmLPRSMode_LoopPowerOffRSOff);
    // Baud bits 6 and 7 read as 38400.
    ASSERT_TRUE(engine.SendCMDGetStatus());
    // 0xE1 >> 5 is 7, beyond the last baud index 5; the reply is still accepted.
    ASSERT_TRUE(Reply(Binary(0xE1, 0x00)));
    EXPECT_EQ(c->ServiceInterfaceBaudSettings(), tqmServIntfBaudRate38400);
}

// Three results are kept apart: the communication error decides the return value, the frame error
// can be set on an accepted reply too, and the error word holds what the modem itself reports.
TEST_F(ModemEngine, ReplyChecks)
{
    struct Case {
        const char* what;
        Bytes reply;
        TCommandEngineCommError comm;
        TCommandEngineFrameError frame;
        uint32_t errorWord;
    };
    // Error bits stay at the low end of the word, while the status bits move up to bit 16: 0xE0 >>
    // 5 is 7, which gives 0x70000. With four bytes the third is still the sum, and the surplus
    // 0x11 is only noted as a length error.
    const std::vector<Case> cases {
        { "good", Binary(0x4D, 0x00), SCmErr_OK, scfErr_None, 0 },
        { "bad sum", { 0x4D, 0x00, 0x4E }, SCmErr_FRAMEERROR, scfErr_CRC, 0 },
        { "four bytes, sum right", { 0x4D, 0x00, 0x4D, 0x11 }, SCmErr_OK, scfErr_Length, 0 },
        { "error bits", Binary(0x4D, 0x03), SCmErr_OK, scfErr_None, 0x3 },
        { "status bits", Binary(0x4D, 0xE0), SCmErr_OK, scfErr_None, 0x70000 },
        { "nothing", {}, SCmErr_FRAMEERROR, scfErr_NoFrame, 0 },
        { "no data byte left", { 0x00, 0x00 }, SCmErr_SLAVEERROR, scfErr_Length, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(engine.SendCMDGetStatus());
        EXPECT_EQ(Reply(c.reply), c.comm == SCmErr_OK);
        EXPECT_EQ(engine.LastCommError(), c.comm);
        EXPECT_EQ(engine.LastFrameError(), c.frame);
        // The error word is compared for accepted replies only; the 0 in the refused rows is not
        // tested.
        if (c.comm == SCmErr_OK) {
            EXPECT_EQ(engine.ErrorAndStatusWord(), c.errorWord);
        }
    }
}

TEST_F(ModemEngine, FirmwareVersionAndNewModuleType)
{
    // The version byte is read in decimal: 72 gives major 7 from the tens and minor 2 from the
    // units.
    ReadFirmware(72);
    EXPECT_EQ(engine.FWVersion().MajorVer, 7);
    EXPECT_EQ(engine.FWVersion().MinorVer, 2);
    EXPECT_EQ(engine.FWVersionInDec(), 72);
    EXPECT_TRUE(engine.IsBLEModulNewCmdType());
    ReadFirmware(72, true);
    EXPECT_FALSE(engine.IsBLEModulNewCmdType()) << "status bit 0 set: old command type";
    // Status bit 0 decides the command type for 72, but no longer for 73.
    ReadFirmware(73, true);
    EXPECT_TRUE(engine.IsBLEModulNewCmdType());
    // A firmware reply without status bit 2 carries no version.
    ASSERT_TRUE(engine.SendCMDReadFWVersion());
    // 0x15 would read as 21. The reply is accepted, yet the version read before stays.
    ASSERT_TRUE(Reply(Binary(0x15, 0x00)));
    EXPECT_EQ(engine.FWVersionInDec(), 73);
}

TEST_F(ModemEngine, ModuleNameIsCutByFirmware)
{
    const QString name = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123"); // 30 characters
    // Firmware 70 gets 10 characters and no line end; 73 gets 26 characters and a closing line
    // feed, 0x0A.
    ReadFirmware(70);
    ASSERT_TRUE(engine.SendCMDSetBTModuleName(name));
    EXPECT_EQ(LastFrame(), Text("AT+N=ABCDEFGHIJ"));
    ReadFirmware(73);
    ASSERT_TRUE(engine.SendCMDSetBTModuleName(name));
    Bytes expected = Text("AT+N=ABCDEFGHIJKLMNOPQRSTUVWXYZ");
    expected.push_back(0x0A);
    EXPECT_EQ(LastFrame(), expected);
    // The settings keep all 30 characters although only 26 went out, so they can differ from what
    // was sent to the module.
    EXPECT_EQ(engine.BTModulAdditionalSettings()->BluetoothModulAdditionalName(), name);
}

TEST_F(ModemEngine, PinRequestAndRefusals)
{
    ASSERT_TRUE(engine.SendCMDSetBTModulePSW(QStringLiteral("4711")));
    EXPECT_EQ(LastFrame(), Text("AT+P=4711"));
    const size_t sent = frames.size();
    EXPECT_FALSE(engine.SendCMDSetBTModulePSW(QStringLiteral("1234567")));
    // By number, the PIN is passed as an integer and written out in decimal digits.
    ASSERT_TRUE(engine.SendCmd(10, 654321));
    EXPECT_EQ(LastFrame(), Text("AT+P=654321"));
    // One more frame after two calls proves that the seven-digit PIN sent nothing.
    EXPECT_EQ(frames.size(), sent + 1);
    // Neither the PIN nor the name reaches the log in the clear.
    ASSERT_TRUE(engine.SendCMDSetBTModuleName(QStringLiteral("Secret")));
    for (const QString& row : log) {
        // The log shows frames as hex pairs: 34 37 31 31 is "4711", and 53 65 63 is "Sec".
        EXPECT_FALSE(row.contains(QStringLiteral("34 37 31 31"))) << row.toStdString();
        EXPECT_FALSE(row.contains(QStringLiteral("53 65 63"))) << row.toStdString();
    }
    // 41 54 2B 4E 3D is "AT+N=". The command stays readable and each of the six letters of
    // "Secret" becomes a pair of stars.
    EXPECT_TRUE(log.last().endsWith(QStringLiteral("41 54 2B 4E 3D ** ** ** ** ** ** "))) << log.last().toStdString();
}

TEST_F(ModemEngine, TextReplies)
{
    struct Case {
        const char* what;
        int cmdNum;
        Bytes reply;
        TCommandEngineCommError comm;
        bool errorFlag;
    };
    const std::vector<Case> cases {
        { "name OK", 9, Text("OK"), SCmErr_OK, false },
        { "name ER", 9, Text("ER"), SCmErr_OK, true },
        { "PIN other", 10, Text("XY"), SCmErr_OK, false },
        { "search refused", 11, Text("NO"), SCmErr_OK, true },
        { "turn off OK", 12, Text("OK"), SCmErr_OK, false },
        { "turn off other", 12, Text("??"), SCmErr_OK, true },
        { "name query ER", 13, Text("ER"), SCmErr_OK, true },
        { "name query one byte", 13, Text("O"), SCmErr_SLAVEERROR, false },
        { "name query too short", 13, Text("OK"), SCmErr_SLAVEERROR, false },
        { "type query", 15, Padded("HC-05", 16), SCmErr_OK, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(engine.SendCmd(c.cmdNum, -1));
        EXPECT_EQ(Reply(c.reply), c.comm == SCmErr_OK);
        EXPECT_EQ(engine.LastCommError(), c.comm);
        // The "ER" row of the name query sets the flag and the next row expects it clear, so an
        // old flag must not survive into a refused reply.
        EXPECT_EQ((engine.ErrorAndStatusWord() & kTQM719ErrorAnsweredError) != 0, c.errorFlag);
    }
    EXPECT_EQ(engine.BTModulAdditionalSettings()->BluetoothModulType(), QStringLiteral("HC-05"));
}

TEST_F(ModemEngine, ModuleQueriesReadFixedWidthTexts)
{
    ASSERT_TRUE(engine.SendCMDGetBTModuleName());
    // The name field is 9 bytes wide here; the three zero bytes after "Tank-7" must not end up in
    // the name.
    ASSERT_TRUE(Reply(Padded("Tank-7", 9)));
    EXPECT_EQ(engine.BTModulAdditionalSettings()->BluetoothModulAdditionalName(), QStringLiteral("Tank-7"));
    ASSERT_TRUE(engine.SendCMDGetBTModulePSW());
    ASSERT_TRUE(Reply(Text("9876\n")));
    EXPECT_EQ(engine.BTModulAdditionalSettings()->BluetoothModulPINPSW(), QStringLiteral("9876"));
    // Values read from the module must not count as changes, or they would look like edits.
    EXPECT_FALSE(engine.BTModulAdditionalSettings()->IsChanged());
    for (const QString& row : log)
        EXPECT_FALSE(row.contains(QStringLiteral("54 61 6E 6B"))) << row.toStdString();
    // A newer module gives 26 characters.
    ReadFirmware(73);
    ASSERT_TRUE(engine.SendCMDGetBTModuleName());
    ASSERT_TRUE(Reply(Text("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123")));
    EXPECT_EQ(engine.BTModulAdditionalSettings()->BluetoothModulAdditionalName(),
              QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ"));
}

TEST_F(ModemEngine, SearchWaitsForSecondAnswer)
{
    ASSERT_TRUE(engine.SendCMDFindBTModem());
    EXPECT_EQ(LastFrame(), Text("AT+FB"));
    ASSERT_TRUE(Reply(Text("OK")));
    // The first "OK" does not finish the search: the engine goes from command 11 to 111 and takes
    // the next reply under that number. Only that reply sets the result.
    EXPECT_EQ(engine.LastTransmittedCmdNum(), 111);
    EXPECT_FALSE(engine.FindModemBTSuccessed());
    ASSERT_TRUE(Reply(Text("HI")));
    EXPECT_TRUE(engine.FindModemBTSuccessed());
    EXPECT_EQ(engine.LastReceivedCmdNum(), 111);
}

TEST_F(ModemEngine, BluetoothSerialMode)
{
    ASSERT_TRUE(engine.SendCMDSwitchToBTSerialCommMode());
    // 0x05 has the module bit 0x04 set. The mode changes with this reply, not with the request.
    ASSERT_TRUE(Reply(Binary(0x05, 0x00)));
    EXPECT_EQ(engine.CommunicationMode(), tqmCommMode_BTSerialPort);
    EXPECT_TRUE(engine.SendCommandThroughBluetooth());
    // Counted before the refusals, to prove that none of them sends a frame, whether called by
    // method or by number.
    const size_t sent = frames.size();
    EXPECT_FALSE(engine.SendCMDResetDevice());
    EXPECT_FALSE(engine.SendCMDSetModemOperatingMode(tqmMMode_HART));
    EXPECT_FALSE(engine.SendCMDSetServiceInterfaceBaud(tqmServIntfBaudRate38400));
    EXPECT_FALSE(engine.SendCMDSetBTModulOn());
    EXPECT_FALSE(engine.SendCMDSwitchToBTSerialCommMode());
    EXPECT_FALSE(engine.SendCmd(7, 1));
    EXPECT_EQ(frames.size(), sent);

    ASSERT_TRUE(engine.SendCMDGetStatus());
    EXPECT_EQ(LastFrame(), Text("AT+S?"));
    ASSERT_TRUE(Reply(Text("LP")));
    EXPECT_EQ(engine.ConfigSettings()->LPRSSettings(), tqmLPRSMode_LoopPowerOnRSOn);
    ASSERT_TRUE(engine.SendCMDReadFWVersion());
    EXPECT_EQ(LastFrame(), Text("AT+V?"));
    // In this mode the version comes as two decimal digits, not as one byte with the value 73.
    ASSERT_TRUE(Reply(Text("73")));
    EXPECT_EQ(engine.FWVersionInDec(), 73);
    ASSERT_TRUE(engine.SendCMDReadFWVersion());
    EXPECT_FALSE(Reply(Text("7x"))) << "not a version";
    ASSERT_TRUE(engine.SendCMDSetModemLPRSSettings(tqmLPRSMode_RSOnlyOn));
    EXPECT_EQ(LastFrame(), Text("AT+RS"));
    ASSERT_TRUE(Reply(Text("OK")));
    // "OK" names no setting, so the engine has to remember which one it asked for.
    EXPECT_EQ(engine.ConfigSettings()->LPRSSettings(), tqmLPRSMode_RSOnlyOn);
    ASSERT_TRUE(engine.SendCompleteConfigSettings(engine.ConfigSettings()));
    EXPECT_EQ(LastFrame(), Text("AT+RS")) << "only the resistor setting travels in Bluetooth mode";

    ASSERT_TRUE(engine.SendCMDSwitchToUsbSerialCommMode());
    EXPECT_EQ(LastFrame(), Text("AT+SU"));
    // This "OK" both returns the engine to USB and marks the module as off, with no status query
    // in between.
    ASSERT_TRUE(Reply(Text("OK")));
    EXPECT_EQ(engine.CommunicationMode(), tqmCommMode_USBSerialPort);
    EXPECT_EQ(engine.ConfigSettings()->BluetoothModuleMode(), tqmBTMode_Off);
}

TEST_F(ModemEngine, OwnConfigurationWriteSendsTheWholeConfiguration)
{
    // Written outside BeginUpdate and EndUpdate, so the change is sent at once.
    engine.ConfigSettings()->SetLPRSSettings(tqmLPRSMode_LoopPowerOnRSOn);
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(engine.LastTransmittedCmdNum(), 255);
    // The extra parentheses keep the comma inside the braces from splitting the macro's arguments.
    EXPECT_EQ(LastFrame(), (Bytes { 0x11, 0x11 }));
}

TEST(ModemSettingsRecords, UpdateBracketsAssignAndCompare)
{
    TTQM719CmdEConfigSettings a, b;
    int changed = 0, ends = 0;
    a.OnChanged = [&](TObject*) { ++changed; };
    a.OnEndUpdate = [&](TObject*) { ++ends; };
    // Between BeginUpdate and EndUpdate changes are only noted, so two writes give one OnChanged.
    a.BeginUpdate();
    a.SetOperatingMode(tqmMMode_ServiceIntf);
    a.SetBluetoothModuleMode(tqmBTMode_On);
    EXPECT_EQ(changed, 0);
    a.EndUpdate();
    EXPECT_EQ(changed, 1);
    EXPECT_EQ(ends, 1);
    EXPECT_FALSE(a.IsEqual(&b));
    EXPECT_FALSE(a.IsEqual(nullptr));
    EXPECT_TRUE(b.Assign(&a));
    EXPECT_TRUE(a.IsEqual(&b));
    TTQM719BTModulAdditionalSettings m;
    // Assign refuses a record of another type and leaves the target as it was, here with the
    // default PIN.
    EXPECT_FALSE(m.Assign(&a));
    EXPECT_EQ(m.BluetoothModulPINPSW(), TQM719DefaultModulePIN());
    EXPECT_FALSE(SetTQM719DefaultModulePIN(QStringLiteral("12a4")));
}

} // namespace
