// HART over Modbus RTU: the transport against the simulated controller with a
// HART device behind it, on a pseudo-terminal.
#include "comm/ComEngine.h"
#include "comm/MyCHModbusSettings.h"
#include "sim/HartMultidrop.h"
#include "sim/ModbusController.h"
#include "sim/SimDevice.h"
#include "sim/SimLine.h"

#include "LineTestSupport.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// Factory reset (191) to the short address 0: mode 0x0A, access code 0x55AA.
const Bytes kModbusFactoryReset { 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x02, 0x80, 191, 0x03, 0x0A, 0x55, 0xAA, 0x00 };

// Puts a HART device behind a controller and makes that controller the peer of the line, so each
// exchange can be seen at two levels: line->Requests() and line->Replies() hold whole Modbus
// frames, controller->HartRequests() the HART bytes taken out of them.
class ModbusLine : public LineFixture {
protected:
    void SetUp() override
    {
        hart = std::make_shared<sim::HartMultidrop>();
        device = hart->AddDevice(sim::DeviceKind::Hart7, 0);
        // The 1 is the slave address, which returns as the first byte of the frames the tests
        // compare.
        controller = std::make_shared<sim::ModbusController>(hart, 1);
        // An ASSERT inside a helper only leaves the helper; the wrapper stops SetUp too, so no
        // engine is opened on a line that failed to start.
        ASSERT_NO_FATAL_FAILURE(StartLine(controller));
        // Mode, port and times must be set before OpenEngine; in this mode the port goes in
        // through the settings object, not engine.SetPort.
        engine.SetComMode(tComM_CentraHUBModBUSOverHART);
        TMyCHModbusSettings settings;
        settings.SetPort(SlavePath());
        // Generous: a late answer on a loaded machine would add a retry to
        // the requests the tests count.
        settings.SetTimeOutTimeInMiliSec(1000);
        settings.SetGapTimeInMiliSec(30);
        engine.SetCHModbusSettings(&settings);
        ASSERT_NO_FATAL_FAILURE(OpenEngine());
    }

    // True means only that the exchange ended, by an answer or by an error, so each test must
    // still check which one it was.
    bool RunUntilEnd() { return RunUntil([&] { return !received.empty() || !errors.isEmpty(); }, 10000); }

    std::shared_ptr<sim::HartMultidrop> hart;
    std::shared_ptr<sim::SimDevice> device;
    std::shared_ptr<sim::ModbusController> controller;
};

TEST_F(ModbusLine, CarriesOneHartExchangeThroughTheController)
{
    ASSERT_TRUE(SendCommand0());
    ASSERT_TRUE(RunUntilEnd());
    ASSERT_EQ(received.size(), 1u) << errors.join(',').toStdString();
    // The controller took our frame (its own CRC check) and passed the HART request on unchanged.
    ASSERT_EQ(controller->HartRequests().size(), 1u);
    // Compared with its five preambles, since the Modbus frame carries the HART bytes as data.
    EXPECT_EQ(controller->HartRequests()[0], kCommand0);
    ASSERT_EQ(line->Requests().size(), 1u);
    // Address, function and byte count: the ten bytes of kCommand0 give 0x0A, and with the two CRC
    // bytes the frame is 15 bytes long.
    Bytes body { 0x01, 0x41, static_cast<uint8_t>(kCommand0.size()) };
    body.insert(body.end(), kCommand0.begin(), kCommand0.end());
    EXPECT_EQ(line->Requests()[0].bytes, sim::ModbusController::WithCrc(body));
    // What the HART side gets is the answer inside the Modbus reply.
    const Bytes reply = line->Replies()[0].bytes;
    // Drops the three header bytes in front and the two CRC bytes behind; the count in reply[2]
    // must match what is left.
    EXPECT_EQ(received[0], Bytes(reply.begin() + 3, reply.end() - 2));
    EXPECT_EQ(reply[2], received[0].size());

    const QStringList rows = Rows({ "STX", "ACK", "SYS", "ERR", "FERR" });
    ASSERT_EQ(rows.size(), 6);
    EXPECT_TRUE(rows[0].startsWith("STX:MBUS-OutFrame: 01 41 0A FF FF FF FF FF 02 80 00 00 82 [")) << rows[0].toStdString();
    EXPECT_TRUE(rows[1].startsWith("ACK:MBUS-InputFrame: 01 41 "));
    EXPECT_EQ(rows[2], QStringLiteral("SYS:Processing received MBUS-frame..."));
    EXPECT_EQ(rows[3], QStringLiteral("SYS:MBUS-frame processed ok."));
    EXPECT_EQ(rows[4], QStringLiteral("SYS:Unpacking HART frame from MBUS-frame ok. Send unpacked frame to HART engine..."));
    EXPECT_EQ(rows[5], QStringLiteral("ACK:") + TComLog::RXDumpLog(received[0].data(), static_cast<int>(received[0].size())));
    EXPECT_EQ(engine.ComState(), cst_IDLE);
}

TEST_F(ModbusLine, HartSilenceBehindTheControllerIsNoAnswerWithoutRetry)
{
    // The controller still answers, with error code 6, so the Modbus exchange itself succeeds and
    // the request is not repeated.
    device->SetPresent(false);
    ASSERT_TRUE(SendCommand0());
    ASSERT_TRUE(RunUntilEnd());
    // Gives an unwanted retry time to show up before the requests are counted.
    RunFor(250);
    EXPECT_EQ(errors, QStringList { "No answer!" });
    EXPECT_EQ(line->Requests().size(), 1u);
    const QStringList rows = Rows({ "ERR", "FERR" });
    EXPECT_EQ(rows, (QStringList { "ERR:MBUS-frame received error! -> Error code: 6 ErrorMsg: Error during HART communication",
                                   "FERR:No answer!" }));
}

TEST_F(ModbusLine, ControllerExceptionIsReportedWithItsText)
{
    // The second value is the exception code the controller returns. Unlike code 6, code 2 reaches
    // OnError as a frame error, not as "No answer!".
    controller->SetFaults({ -1, 2 });
    ASSERT_TRUE(SendCommand0());
    ASSERT_TRUE(RunUntilEnd());
    EXPECT_EQ(errors, QStringList { "MBUS-frame received error!" });
    EXPECT_EQ(Rows({ "ERR", "FERR" }),
              QStringList { "ERR:MBUS-frame received error! -> Error code: 2 ErrorMsg: Wrong \"Start\" value" });
}

TEST_F(ModbusLine, AnswerFromAnotherSlaveIsNoAnswerWithoutRetry)
{
    // The reply carries address 2 while the request went to 1, so the frame is rejected as invalid
    // and the exchange ends without a retry.
    controller->SetFaults({ 2, 0 });
    ASSERT_TRUE(SendCommand0());
    ASSERT_TRUE(RunUntilEnd());
    RunFor(250);
    EXPECT_EQ(errors, QStringList { "No answer!" });
    EXPECT_EQ(line->Requests().size(), 1u);
    EXPECT_TRUE(received.empty());
    EXPECT_TRUE(Rows({ "SUB_CMD" }).join('\n').contains("FrameError: Invalid frame"));
}

TEST_F(ModbusLine, CrcMismatchNamesBothValues)
{
    sim::FaultSettings f;
    f.badCheckCount = 1;
    line->SetFaults(f);
    ASSERT_TRUE(SendCommand0());
    ASSERT_TRUE(RunUntilEnd());
    EXPECT_EQ(errors, QStringList { "No answer!" });
    const Bytes reply = line->Replies()[0].bytes;
    // The CRC travels low byte first: ending bytes 34 12 read as 0x1234. The shift binds tighter
    // than the OR, so only the last byte is moved up.
    const uint16_t received16 = static_cast<uint16_t>(reply[reply.size() - 2] | reply.back() << 8);
    const uint16_t calc = sim::ModbusController::Crc16(reply.data(), reply.size() - 2);
    // Both values are four upper-case hex digits with leading zeros, so 0xA3F is expected as 0A3F.
    const QString expected = QStringLiteral("FrameError: CRC Error (Calculated: %1; Received: %2)")
                                 .arg(QStringLiteral("%1").arg(calc, 4, 16, QLatin1Char('0')).toUpper(),
                                      QStringLiteral("%1").arg(received16, 4, 16, QLatin1Char('0')).toUpper());
    EXPECT_TRUE(Rows({ "SUB_CMD" }).join('\n').contains(expected)) << Rows({ "SUB_CMD" }).join('\n').toStdString();
}

TEST_F(ModbusLine, SilentControllerGetsOneRetryByDefault)
{
    sim::FaultSettings f;
    // -1 keeps the line silent for every request, so the retry goes unanswered too.
    f.silentCount = -1;
    line->SetFaults(f);
    ASSERT_TRUE(SendCommand0());
    ASSERT_TRUE(RunUntilEnd());
    EXPECT_EQ(errors, QStringList { "No answer!" });
    EXPECT_EQ(line->Requests().size(), 2u);
    const QStringList rows = Rows({ "STX", "RETRY", "FERR" });
    ASSERT_EQ(rows.size(), 3);
    // Swaps the three letters of STX for RETRY on a copy, so the rest of the row, the dumped
    // frame, must be identical.
    EXPECT_EQ(rows[1], QString(rows[0]).replace(0, 3, QStringLiteral("RETRY")));
}

TEST_F(ModbusLine, AccessCodeInsideTheModbusFrameNeverReachesTheLog)
{
    ASSERT_TRUE(engine.Send(kModbusFactoryReset.data(), static_cast<uint16_t>(kModbusFactoryReset.size())));
    ASSERT_TRUE(RunUntil([&] { return !controller->HartRequests().empty(); }));
    EXPECT_EQ(controller->HartRequests()[0], kModbusFactoryReset);
    const QStringList rows = Rows({ "STX" });
    ASSERT_FALSE(rows.isEmpty());
    // The code, the HART check byte and the Modbus check word over them are all hidden.
    EXPECT_TRUE(rows[0].endsWith(QStringLiteral("BF 03 0A ** ** ** [** **] "))) << rows[0].toStdString();
    // Looks through rows of every tag; case is ignored because plain HART dumps use lower-case hex
    // and Modbus dumps upper-case.
    for (const QString& r : Rows())
        EXPECT_FALSE(r.contains(QStringLiteral("55 AA"), Qt::CaseInsensitive)) << r.toStdString();
}

} // namespace
