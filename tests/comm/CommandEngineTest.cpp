/*
 * Exercises the frame engines and the Modbus settings in memory. A typical test sends a request
 * through the engine, reads the assembled bytes back, hands in an answer built by the test and
 * then checks the error state, the unwrapped payload and the last logged row. Expected Modbus
 * frames come from two checksum routines of the test's own, one in Python and one table-driven, so
 * an error in the engine's CRC cannot confirm itself. Answer tests send a request first, since the
 * processing report also names the function code that was sent.
 */
#include "comm/BaseCommandEngine.h"
#include "common/PythonRunner.h"
#include "comm/MyCHModbusSettings.h"
#include "comm/VRD330CommandEngine.h"

#include <QProcess>

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

struct LoggedRow {
    QString tag;
    QString text;
    int32_t cls;
};

// The callback captures this, so a recorder has to stay at one address for as long as its engine
// may log. Rows are kept in call order, which lets tests take rows.back() as the latest message.
class RecordingEngine {
public:
    explicit RecordingEngine(TBaseCommandEngine& e)
    {
        e.OnLogMsg = [this](TObject*, const QString& tag, const QString& text, int32_t cls) {
            rows.push_back({ tag, text, cls });
        };
    }
    std::vector<LoggedRow> rows;
};

// GetOutgoingFrame is given no capacity, so the buffer starts at the full
// kCommandEngineFrameBufferSize and is cut to the reported count afterwards. An empty result
// stands for a refusal, for example before EndFrame has closed the frame.
Bytes Outgoing(const TBaseCommandEngine& e)
{
    Bytes out(kCommandEngineFrameBufferSize);
    int count = 0;
    if (!e.GetOutgoingFrame(out.data(), count))
        return {};
    out.resize(count);
    return out;
}

// An independent CRC-16/MODBUS and frame builder, in Python.
Bytes PythonModbusFrame(uint8_t slave, uint8_t fc, const Bytes& body)
{
    // The CRC goes out low byte first: for 11 03 00 6B 00 03 the register ends at 0x8776 and the
    // script appends 76 87.
    const char* script = R"(
import sys
data = bytes.fromhex(sys.argv[1])
crc = 0xFFFF
for b in data:
    crc ^= b
    for _ in range(8):
        crc = (crc >> 1) ^ 0xA001 if crc & 1 else crc >> 1
sys.stdout.write((data + bytes([crc & 0xFF, crc >> 8])).hex())
)";
    Bytes head { slave, fc };
    head.insert(head.end(), body.begin(), body.end());
    // Bytes travel to and from the script as hex text, since a command-line argument cannot hold a
    // zero byte.
    const auto py = testsupport::RunPython(
        QString::fromLatin1(script),
        { QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(head.data()), head.size()).toHex()) });
    // A failed run yields no bytes, so comparing the result with a real frame fails instead of
    // passing unnoticed.
    if (py.exitCode != 0)
        return {};
    const QByteArray raw = QByteArray::fromHex(py.out);
    return Bytes(raw.begin(), raw.end());
}

TEST(BaseCommandEngine, BuildsFramesWithBytesWordsAndBlocks)
{
    TBaseCommandEngine e;
    RecordingEngine log(e);
    e.BeginFrame(7);
    e.PutByte(0xAB);
    // Words are stored high byte first, so 0x1234 shows up below as 12 34.
    e.PutWord(0x1234);
    const uint8_t block[] = { 1, 2, 3 };
    // PutBlock returns the body length so far: one byte, two for the word and three for the block
    // make 6. A zero-length block leaves it at 6.
    EXPECT_EQ(e.PutBlock(block, 3), 6);
    EXPECT_EQ(e.PutBlock(block, 0), 6);
    EXPECT_TRUE(Outgoing(e).empty()) << "no frame before EndFrame";
    e.EndFrame();
    // The 7 given to BeginFrame is not among these bytes, and the base engine appends no checksum.
    EXPECT_EQ(Outgoing(e), (Bytes { 0xAB, 0x12, 0x34, 1, 2, 3 }));
    ASSERT_EQ(log.rows.size(), 1u);
    EXPECT_EQ(log.rows[0].tag, QStringLiteral("SUB_CMD"));
    // The hex dump puts a space after the last byte too, and the comparison includes it.
    EXPECT_EQ(log.rows[0].text, QStringLiteral("Out frame assembled. OutFrame: AB 12 34 01 02 03 "));
    EXPECT_EQ(log.rows[0].cls, LogClass_AutoByClassName);
}

TEST(BaseCommandEngine, EmptyAnswerIsAFrameError)
{
    TBaseCommandEngine e;
    EXPECT_EQ(e.ProcessReceivedFrame(nullptr, 0), SCmErr_FRAMEERROR);
    EXPECT_EQ(e.LastFrameError(), scfErr_NoFrame);
    const uint8_t one[] = { 5 };
    EXPECT_TRUE(e.ExecuteProcessRecivedData(one, 1));
}

TEST(BaseCommandEngine, ProcessingReportNamesBothErrors)
{
    TBaseCommandEngine e;
    RecordingEngine log(e);
    e.ProcessReceivedFrame(nullptr, 0);
    e.LogProcessingResult();
    ASSERT_EQ(log.rows.size(), 2u);
    // Both command numbers read 0 because no frame was begun before the empty answer came in.
    EXPECT_EQ(log.rows[1].text,
              QStringLiteral("Processing... -> CommError: Frame error; FrameError: No frame; SendCmd: 0; ReceivedCmd: 0; "
                             "Response error codes: 0, 0"));
    EXPECT_EQ(log.rows[1].cls, LogClass_FERR);
}

TEST(ModbusCrc, MatchesPublishedCheckValues)
{
    TVRD330CommandEngine e;
    const QByteArray check("123456789");
    EXPECT_EQ(e.CalcCRC16(reinterpret_cast<const uint8_t*>(check.data()), check.size()), 0x4B37);
    const uint8_t read[] = { 0x11, 0x03, 0x00, 0x6B, 0x00, 0x03 }; // sent as 76 87
    EXPECT_EQ(e.CalcCRC16(read, sizeof read), 0x8776);
    // With no bytes to process the result is the CRC's start value, 0xFFFF.
    EXPECT_EQ(e.CalcCRC16(nullptr, 0), 0xFFFF);
}

class ModbusEngine : public ::testing::Test {
protected:
    ModbusEngine() { engine.SetCHModbusSettings(&settings); }

    // The controller's answer as the wire carries it, with the test's own table-driven CRC.
    static Bytes Answer(uint8_t slave, uint8_t fc, const Bytes& body)
    {
        // Entry i is the result of shifting byte value i through eight CRC steps; entry 1, for
        // example, becomes 0xC0C1. Being a static local, the table is built once, on the first
        // call.
        static const std::array<uint16_t, 256> table = [] {
            std::array<uint16_t, 256> t {};
            for (int i = 0; i < 256; ++i) {
                uint16_t v = static_cast<uint16_t>(i);
                for (int k = 0; k < 8; ++k)
                    v = (v & 1) ? static_cast<uint16_t>((v >> 1) ^ 0xA001) : static_cast<uint16_t>(v >> 1);
                t[i] = v;
            }
            return t;
        }();
        Bytes frame { slave, fc };
        frame.insert(frame.end(), body.begin(), body.end());
        // Each byte is XORed with the low half of the register to pick a table entry, which does
        // eight bit steps at once.
        uint16_t crc = 0xFFFF;
        for (uint8_t b : frame)
            crc = static_cast<uint16_t>((crc >> 8) ^ table[(crc ^ b) & 0xFF]);
        frame.push_back(static_cast<uint8_t>(crc & 0xFF));
        frame.push_back(static_cast<uint8_t>(crc >> 8));
        return frame;
    }

    // Declaration order matters: the engine stays linked to settings, so settings must be
    // constructed before it and destroyed after it.
    TMyCHModbusSettings settings;
    TVRD330CommandEngine engine;
    RecordingEngine log { engine };
};

TEST_F(ModbusEngine, WrapsHartRequestInFunction41)
{
    const Bytes hart { 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x82, 0xA6, 0x4E, 0x01, 0x02, 0x03, 0x00 };
    ASSERT_TRUE(engine.SendHARTFrame(hart.data(), static_cast<int>(hart.size())));
    const Bytes frame = Outgoing(engine);
    // 17 bytes are address, function code and byte count, then the 12 HART bytes and two CRC
    // bytes.
    ASSERT_EQ(frame.size(), 17u);
    Bytes body { 0x0C };
    body.insert(body.end(), hart.begin(), hart.end());
    EXPECT_EQ(frame, PythonModbusFrame(1, 0x41, body));
    EXPECT_EQ(engine.SendedModbusFunctionCode(), 0x41);

    // The new address must reach the next frame without linking the settings again. The one-byte
    // request then becomes 2F 41 01 FF plus CRC.
    settings.SetDeviceMBusAddress(0x2F);
    ASSERT_TRUE(engine.SendHARTFrame(hart.data(), 1));
    EXPECT_EQ(Outgoing(engine), Answer(0x2F, 0x41, { 0x01, 0xFF }));
}

TEST_F(ModbusEngine, RefusesFramesItCannotCarry)
{
    // The HART length travels in a single byte, so 255 is the largest payload and 256 has to be
    // refused. With five bytes of wrapping, the largest frame is 260 bytes.
    const Bytes big(256, 0xFF);
    EXPECT_FALSE(engine.SendHARTFrame(big.data(), 256));
    EXPECT_FALSE(engine.SendHARTFrame(big.data(), 0));
    EXPECT_FALSE(engine.SendHARTFrame(nullptr, 5));
    EXPECT_TRUE(engine.SendHARTFrame(big.data(), 255));
    EXPECT_EQ(Outgoing(engine).size(), 260u);
}

TEST_F(ModbusEngine, UnwrapsNormalAnswer)
{
    const Bytes hart { 0xFF, 0xFF, 0x86, 1, 2, 3, 4, 5, 0x00, 0x02, 0x00, 0x40, 0x55 };
    // Only the first five bytes go out as the request; the answer's length does not depend on it.
    engine.SendHARTFrame(hart.data(), 5);
    Bytes body { static_cast<uint8_t>(hart.size()) };
    body.insert(body.end(), hart.begin(), hart.end());
    const Bytes answer = Answer(1, 0x41, body);
    ASSERT_TRUE(engine.ExecuteProcessRecivedData(answer.data(), static_cast<int>(answer.size())));
    // The call takes no capacity, so the buffer is made larger than the 255 bytes a one-byte count
    // can announce.
    Bytes got(300);
    int count = 0;
    ASSERT_TRUE(engine.GetReceivedHARTFrame(got.data(), count));
    got.resize(count);
    EXPECT_EQ(got, hart);
    EXPECT_EQ(engine.ModbusErrorCode(), 0);
    // The report prints function codes in decimal, so 0x41 appears as 65.
    EXPECT_EQ(log.rows.back().text,
              QStringLiteral("Processing... -> CommError: Ok - None; FrameError: None; SendFNC: 65; ReceivedFNC: 65; "
                             "Response error & status codes: 0, 0"));
}

struct ExceptionCase {
    uint8_t code;
    const char* text;
};

TEST_F(ModbusEngine, ExceptionAnswersCarryTheirCodeAndText)
{
    // The texts are compared letter for letter with the engine's own. Code 7 stands for values
    // outside the known range and gets the fallback text.
    const ExceptionCase cases[] = {
        { 1, "Unknow command" },
        { 2, "Wrong \"Start\" value" },
        { 3, "Wrong \"Quantity\" value" },
        { 4, "Index error" },
        { 5, "Other error at receiving or processing" },
        { 6, "Error during HART communication" },
        { 7, "unknow error code!" },
    };
    const uint8_t hart[] = { 0x02, 0x80, 0x00, 0x00, 0x82 };
    for (const ExceptionCase& c : cases) {
        engine.SendHARTFrame(hart, 5);
        // An exception answer sets the top bit of the function code, 0x41 | 0x80 = 0xC1, and
        // carries one code byte. The engine clears that bit again before reporting 0x41.
        const Bytes answer = Answer(1, 0xC1, { c.code });
        ASSERT_EQ(answer.size(), 5u);
        // An exception is still a well-formed frame, so processing succeeds and the refusal shows
        // only in the error code.
        EXPECT_TRUE(engine.ExecuteProcessRecivedData(answer.data(), 5)) << int(c.code);
        EXPECT_EQ(engine.ErrorAndStatus().Error, c.code);
        EXPECT_EQ(engine.ModbusErrorCode(), c.code);
        EXPECT_EQ(engine.ReceivedModbusFunctionCode(), 0x41);
        EXPECT_EQ(engine.ReceivedHARTFrameCount(), 0);
        EXPECT_EQ(TVRD330CommandEngine::ModbusErrorCodeText(c.code), QString::fromUtf8(c.text));
    }
}

struct BadAnswerCase {
    const char* name;
    Bytes answer; // filled in the test when empty
    TCommandEngineFrameError expected;
};

TEST_F(ModbusEngine, RejectsAnswersThatDoNotFit)
{
    const uint8_t hart[] = { 0x02, 0x80, 0x00, 0x00, 0x82 };
    Bytes good = Answer(1, 0x41, { 2, 0xAA, 0xBB });
    Bytes badCrc = good;
    // Flipping one checksum bit keeps the length right, so the CRC is the only thing left to
    // reject.
    badCrc.back() ^= 0x01;
    // A count of 2 calls for seven bytes in all. The copies with six and eight also end in a wrong
    // CRC, yet must report a length error, so length takes precedence.
    Bytes shortOne(good.begin(), good.end() - 1);
    Bytes longOne = good;
    longOne.push_back(0x00);
    const BadAnswerCase cases[] = {
        { "other slave", Answer(2, 0x41, { 2, 0xAA, 0xBB }), scfErr_InvalidFrame },
        { "other function", Answer(1, 0x03, { 2, 0xAA, 0xBB }), scfErr_InvalidFrame },
        { "crc", badCrc, scfErr_CRC },
        { "short", shortOne, scfErr_Length },
        { "long", longOne, scfErr_Length },
        { "two bytes", Bytes { 1, 0x41 }, scfErr_Length },
        { "empty", Bytes {}, scfErr_NoFrame },
    };
    for (const BadAnswerCase& c : cases) {
        engine.SendHARTFrame(hart, 5);
        EXPECT_EQ(engine.ProcessReceivedFrame(c.answer.data(), static_cast<int>(c.answer.size())), SCmErr_FRAMEERROR)
            << c.name;
        EXPECT_EQ(engine.LastFrameError(), c.expected) << c.name;
        EXPECT_EQ(engine.ReceivedHARTFrameCount(), 0) << c.name;
        EXPECT_EQ(log.rows.back().cls, LogClass_FERR) << c.name;
    }
}

TEST_F(ModbusEngine, CrcMismatchReportNamesBothValues)
{
    const uint8_t hart[] = { 0x02, 0x80, 0x00, 0x00, 0x82 };
    engine.SendHARTFrame(hart, 5);
    Bytes answer = Answer(1, 0x41, { 1, 0x77 });
    // The computed CRC is rebuilt from its low and high bytes before they are overwritten. Storing
    // 34 12 then makes the received value read 1234.
    const uint16_t calc = static_cast<uint16_t>(answer[4] | answer[5] << 8);
    answer[4] = 0x34;
    answer[5] = 0x12;
    engine.ProcessReceivedFrame(answer.data(), static_cast<int>(answer.size()));
    EXPECT_EQ(log.rows.back().text, QStringLiteral("Processing... -> CommError: Frame error; FrameError: CRC Error (Calculated: %1; "
                                                   "Received: 1234); ")
                                        .arg(QStringLiteral("%1").arg(calc, 4, 16, QLatin1Char('0')).toUpper()));
}

TEST(MyCHModbusSettings, DefaultsAssignAndApplyToPort)
{
    TMyCHModbusSettings a;
    EXPECT_EQ(a.DeviceMBusAddress(), 1);
    EXPECT_EQ(a.TimeOutTimeInMiliSec(), 3000);
    EXPECT_EQ(a.GapTimeInMiliSec(), 400);
    EXPECT_EQ(a.MaxRetryCount(), 1);
    EXPECT_EQ(a.BaudRate(), br9600);
    EXPECT_EQ(a.Parity(), prOdd);
    EXPECT_TRUE(a.PortAutoApplyOn());

    int changes = 0;
    TMyCHModbusSettings b;
    b.OnChanged = [&](TObject*) { ++changes; };
    a.SetDeviceMBusAddress(9);
    a.SetBaudRate(br19200);
    a.SetPort(QStringLiteral("/dev/ttyUSB3"));
    a.SetPortAutoApplyOn(false);
    // Several values differ, but the whole copy raises a single change notice.
    ASSERT_TRUE(b.Assign(&a));
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(b.DeviceMBusAddress(), 9);
    EXPECT_EQ(b.BaudRate(), br19200);
    EXPECT_EQ(b.Port(), QStringLiteral("/dev/ttyUSB3"));
    EXPECT_FALSE(b.PortAutoApplyOn());
    b.SetDeviceMBusAddress(9);
    EXPECT_EQ(changes, 1) << "same value, no notice";

    TComPort port;
    port.SetPort(QStringLiteral("/dev/ttyS0"));
    EXPECT_FALSE(b.ApplyToComport(nullptr));
    // Baud rate and parity are applied whatever the flag says; PortAutoApplyOn, copied as off by
    // Assign, holds back the port name alone.
    ASSERT_TRUE(b.ApplyToComport(&port));
    EXPECT_EQ(port.BaudRate(), br19200);
    EXPECT_EQ(port.Parity(), prOdd);
    EXPECT_EQ(port.Port(), QStringLiteral("/dev/ttyS0")) << "name kept while PortAutoApplyOn is off";
    b.SetPortAutoApplyOn(true);
    b.ApplyToComport(&port);
    EXPECT_EQ(port.Port(), QStringLiteral("/dev/ttyUSB3"));
}

TEST(VRD330CommandEngine, AddressFollowsLinkedSettings)
{
    TVRD330CommandEngine e;
    e.SetModbusAddress(4);
    EXPECT_EQ(e.ModbusAddress(), 4);
    TMyCHModbusSettings s;
    // Until now the engine kept the address 4 itself. Once linked, it reads the settings' default
    // 1 and writes new addresses through to them.
    e.SetCHModbusSettings(&s);
    EXPECT_EQ(e.ModbusAddress(), 1);
    e.SetModbusAddress(12);
    EXPECT_EQ(s.DeviceMBusAddress(), 12);
}

} // namespace
