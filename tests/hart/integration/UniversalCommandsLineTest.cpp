// Every universal command built by the engine, answered by a simulated device
// on a pty and decoded by the engine again.
#include "hart/HARTGeneric.h"
#include "sim/SimTestLink.h"

#include <QDate>
#include <gtest/gtest.h>

#include <functional>

namespace {

using simtest::Bytes;

// Puts two simulated devices on one shared line, revision 5 at polling address 0 and revision 7 at
// polling address 1, both at the same level so that one set of expected numbers serves both. A
// test takes a fresh engine, usually runs Identify, lets the engine build a request, passes it
// through Exchange and then compares what the engine stored with what the device holds.
class UniversalOnLine : public simtest::LineFixture {
protected:
    void SetUp() override
    {
        hart5 = hart->AddDevice(sim::DeviceKind::Hart5, 0);
        hart7 = hart->AddDevice(sim::DeviceKind::Hart7, 1);
        // 4.25 m in the 0 to 10 m range is 42.5 percent, and on the loop 4 + 16 * 0.425 = 10.8 mA.
        // Expected values in the cases below hang on this number.
        hart5->SetLevel(4.25);
        hart7->SetLevel(4.25);
        // A fatal failure inside a helper leaves just that helper; the macro makes SetUp return as
        // well.
        ASSERT_NO_FATAL_FAILURE(StartLine());
    }

    // Sends the engine's frame and hands the reply bytes to Process.
    TComError Exchange(THART_Generic& engine)
    {
        const QByteArray frame = engine.OutgoingFrame();
        // EXPECT is needed because the ASSERT macros return without a value, which does not
        // compile in a function returning TComError.
        EXPECT_FALSE(frame.isEmpty());
        port->Write(Bytes(frame.begin(), frame.end()));
        // The predicate ends the wait as soon as ParseReply finds a reply in the bytes, so the
        // full kReplyMs is spent just when none comes.
        const Bytes reply = port->ReadUntil(simtest::kReplyMs, [](const Bytes& b) { return simtest::ParseReply(b).found; });
        return engine.Process(reinterpret_cast<const uint8_t*>(reply.data()), int(reply.size()));
    }
    // An engine that knows its device from a command-0 exchange.
    void Identify(THART_Generic& engine, uint8_t address)
    {
        // The request goes out by polling address, the one thing known about the device at this
        // point. Processing the answer gives the engine the long address that later frames are
        // built with. Callers must wrap this helper in ASSERT_NO_FATAL_FAILURE, or they would
        // carry on with an engine that has no identity.
        ASSERT_TRUE(engine.RdUniqueID(address));
        ASSERT_EQ(Exchange(engine), cerr_OK);
    }
    std::shared_ptr<sim::SimDevice> Device(int revision) const { return revision >= 7 ? hart7 : hart5; }

    std::shared_ptr<sim::SimDevice> hart5, hart7;
};

TEST_F(UniversalOnLine, Command0IdentityOfBothRevisions)
{
    for (int rev : { 5, 7 }) {
        SCOPED_TRACE(rev);
        const auto dev = Device(rev);
        // A new engine for each revision, so that nothing found in the second pass can be left
        // over from the first.
        THART_Generic engine;
        ASSERT_NO_FATAL_FAILURE(Identify(engine, dev->PollingAddress()));
        const TDeviceIdentData& id = *engine.DeviceIdentData();
        EXPECT_EQ(id.DeviceHARTRev(), dev->HartRevision());
        EXPECT_EQ(id.FactoryID(), dev->ManufacturerCode());
        EXPECT_EQ(id.TypeID(), dev->DeviceType());
        EXPECT_EQ(id.DevID(), dev->DeviceId());
        const auto la = dev->LongAddress();
        // In a HART frame the top two bits of the first address byte are the master and burst
        // bits, not part of the device's identity, so they are masked out. The remaining bytes
        // must match whole.
        EXPECT_EQ(engine.Laddress().LAddressBytes[0] & 0x3F, la[0] & 0x3F);
        EXPECT_EQ(Bytes(engine.Laddress().LAddressBytes.begin() + 1, engine.Laddress().LAddressBytes.end()),
                  Bytes(la.begin() + 1, la.end()));
        EXPECT_TRUE(engine.ReadCmd000SuccessfullOk());
        EXPECT_EQ(engine.IsHARTRev7OrAbove(), rev >= 7);
    }
}

// One request/answer per case; `check` looks at what the engine stored.
struct CommandCase {
    // Becomes the suffix of the test name, so it must be unique and made of letters, digits and
    // underscores.
    const char* name;
    // With 5 the case runs against both devices, with 7 against the revision 7 device alone.
    int minRevision;
    // Sets the values the request is to carry, if it has any, and builds the frame. A false result
    // ends the test before the command is sent.
    std::function<bool(THART_Generic&)> build;
    // Runs once the engine has accepted the reply. It also gets the device, so a value can be
    // compared with its source and a write can be checked at both ends.
    std::function<void(THART_Generic&, sim::SimDevice&)> check;
};

const CommandCase kCases[] = {
    { "Cmd1PrimaryVariable", 5, [](THART_Generic& e) { return e.RdPrimaryVariable(); },
      [](THART_Generic& e, sim::SimDevice& d) {
          // HART carries the value as a single-precision float, so the device's value is narrowed
          // before comparing.
          EXPECT_FLOAT_EQ(e.MeasBlock()->PV(), float(d.PrimaryValue()));
          EXPECT_EQ(e.MeasBlock()->PVUnitCode(), d.PrimaryUnit());
          EXPECT_EQ(e.MeasBlock()->PVUnit(), QStringLiteral("m"));
          EXPECT_TRUE(e.MeasBlock()->Valid());
      } },
    { "Cmd2CurrentAndPercent", 5, [](THART_Generic& e) { return e.RdCurrentPercentOfRange(); },
      [](THART_Generic& e, sim::SimDevice& d) {
          EXPECT_NEAR(e.MeasBlock()->Percent(), 42.5, 1e-3);
          // Multidrop devices park their loop at 4 mA.
          EXPECT_NEAR(e.MeasBlock()->Current(), d.PollingAddress() == 0 ? 10.8 : 4.0, 1e-3);
      } },
    { "Cmd3CurrentAndFourVariables", 5, [](THART_Generic& e) { return e.RdCurrAndFourDVar(); },
      [](THART_Generic& e, sim::SimDevice& d) {
          EXPECT_FLOAT_EQ(e.MeasBlock()->PV(), float(d.PrimaryValue()));
          EXPECT_NEAR(e.MeasBlock()->SV(), 10.0 - 4.25, 1e-4); // distance in a 10 m tank
          EXPECT_EQ(e.MeasBlock()->TVUnit(), QStringLiteral("degC"));
          EXPECT_EQ(e.MeasBlock()->QVUnit(), QStringLiteral("CuMtr"));
          EXPECT_NEAR(e.MeasBlock()->QV(), 4.25 * 2.0, 1e-3); // 2 m2 cross-section
      } },
    { "Cmd6PollingAddress", 5,
      [](THART_Generic& e) {
          // WrPollAddr takes no argument and sends the address held in the identity data, so that
          // has to be set first. After the second pass both devices sit on polling address 9; this
          // works because Identify has by then used address 1 and no request goes out by polling
          // address afterwards.
          e.DeviceIdentData()->SetShortAddress(9);
          return e.WrPollAddr();
      },
      [](THART_Generic& e, sim::SimDevice& d) {
          EXPECT_EQ(d.PollingAddress(), 9);
          EXPECT_EQ(e.DeviceIdentData()->ShortAddress(), 9);
          // A non-zero polling address means multidrop, where the loop current no longer follows
          // the measurement; mode 0 reports that.
          EXPECT_EQ(e.LoopCurrentMode(), 0);
      } },
    { "Cmd8Classifications", 7, [](THART_Generic& e) {
          e.BeginLongSlaveFrame(e.Laddress(), 8); // no builder of its own
          return e.EndLongSlaveFrame();
      },
      [](THART_Generic& e, sim::SimDevice&) {
          EXPECT_EQ(e.DynamicVariablesClassification().PV_VarClass, 0);
          EXPECT_EQ(e.LastComError(), cerr_OK);
      } },
    { "Cmd9VariablesWithStatus", 7,
      [](THART_Generic& e) { return e.ReadDeviceVariablesWithStatus(2, { 0, 2 }); },
      [](THART_Generic& e, sim::SimDevice&) {
          // The cast gives null when the holder is of another kind, hence the check before it is
          // used.
          auto* holder = dynamic_cast<TDevSlotItemsHolder*>(e.SlotItemsHolder());
          ASSERT_NE(holder, nullptr);
          TDevSlotItems& items = *holder->SlotItems();
          ASSERT_EQ(items.Count(), 2);
          EXPECT_NEAR(items.GetItem(0)->VariableValue(), 4.25, 1e-4);
          EXPECT_EQ(items.GetItem(0)->VariableUnitStr(), QStringLiteral("m"));
          // Items stand in the order of the requested codes { 0, 2 }, so index 1 holds variable
          // code 2.
          EXPECT_EQ(items.GetItem(1)->VariableCode(), 2);
          EXPECT_EQ(items.GetItem(1)->VariableUnitStr(), QStringLiteral("degC"));
      } },
    { "Cmd12Message", 5, [](THART_Generic& e) { return e.RdMessage(); },
      [](THART_Generic& e, sim::SimDevice& d) { EXPECT_EQ(e.Message().toStdString(), d.Message()); } },
    { "Cmd13TagDescriptorDate", 5, [](THART_Generic& e) { return e.RdTagDescDate(); },
      [](THART_Generic& e, sim::SimDevice& d) {
          EXPECT_EQ(e.Tag().toStdString(), d.Tag());
          EXPECT_EQ(e.Descriptor(), QStringLiteral("SIMULATED TANK"));
          EXPECT_EQ(DateTimeToQt(e.Date()).date(), QDate(2024, 1, 1));
      } },
    { "Cmd14SensorInfo", 5, [](THART_Generic& e) { return e.RdPVSensorInfo(); },
      [](THART_Generic& e, sim::SimDevice&) {
          EXPECT_EQ(e.SensorInfo().UnitLimitSpan, QStringLiteral("m"));
          EXPECT_FLOAT_EQ(e.SensorInfo().UpperSensorLimit, 12.0f);
          EXPECT_FLOAT_EQ(e.SensorInfo().Minimumspan, 0.1f);
      } },
    { "Cmd15OutputInfo", 5, [](THART_Generic& e) { return e.RdPVOutputInfo(); },
      [](THART_Generic& e, sim::SimDevice&) {
          EXPECT_EQ(e.OutputInfo().PVrangeUnit, QStringLiteral("m"));
          EXPECT_FLOAT_EQ(e.OutputInfo().UpperRangeValue, 10.0f);
          EXPECT_FLOAT_EQ(e.OutputInfo().LowerRangeValue, 0.0f);
          EXPECT_FLOAT_EQ(e.OutputInfo().Damping, 0.5f);
          EXPECT_FALSE(e.DeviceIsWriteProtected());
      } },
    { "Cmd16FinalAssemblyNumber", 5, [](THART_Generic& e) { return e.RdFinallAssNum(); },
      // The simulated devices are delivered with their device ID as final assembly number.
      [](THART_Generic& e, sim::SimDevice& d) { EXPECT_EQ(e.FinalAssemblyNumber(), d.DeviceId()); } },
    { "Cmd17WriteMessage", 5,
      [](THART_Generic& e) {
          e.SetMessage(QStringLiteral("LEVEL OK"));
          return e.WrMessage();
      },
      [](THART_Generic& e, sim::SimDevice& d) {
          EXPECT_EQ(d.Message(), "LEVEL OK");
          EXPECT_EQ(e.Message(), QStringLiteral("LEVEL OK"));
          EXPECT_TRUE(d.ConfigChanged());
      } },
    { "Cmd18WriteTagDescriptorDate", 5,
      [](THART_Generic& e) {
          e.SetTag(QStringLiteral("TANK7"));
          e.SetDescriptor(QStringLiteral("NORTH SILO"));
          // The HART date field holds day, month and year minus 1900 (2025 travels as 125) and no
          // time of day, so midnight is set and just the dates are compared.
          e.SetDate(DateTimeFromQt(QDateTime(QDate(2025, 3, 9), QTime(0, 0))));
          return e.WrTagDescDate();
      },
      [](THART_Generic& e, sim::SimDevice& d) {
          EXPECT_EQ(d.Tag(), "TANK7");
          EXPECT_EQ(e.Tag(), QStringLiteral("TANK7"));
          EXPECT_EQ(DateTimeToQt(e.Date()).date(), QDate(2025, 3, 9));
      } },
    { "Cmd19WriteFinalAssemblyNumber", 5,
      [](THART_Generic& e) {
          // The number travels in three bytes, so 0xFFFFFF is the upper limit. Three different
          // bytes make a wrong byte order show up.
          e.SetFinalAssemblyNumber(0x123456);
          return e.WrFinallAssNum();
      },
      [](THART_Generic& e, sim::SimDevice&) { EXPECT_EQ(e.FinalAssemblyNumber(), 0x123456u); } },
    { "Cmd20LongTag", 7, [](THART_Generic& e) { return e.ReadLongTag(); },
      [](THART_Generic& e, sim::SimDevice& d) {
          EXPECT_EQ(e.DeviceIdentData()->LongTag().toStdString(), d.LongTag());
      } },
    { "Cmd22WriteLongTag", 7,
      [](THART_Generic& e) {
          // The long tag is sent as plain characters, up to 32 of them, so lower case survives;
          // the six-bit text of the short tag has none.
          e.DeviceIdentData()->SetLongTag(QStringLiteral("North silo level, left"));
          return e.WriteLongTag();
      },
      [](THART_Generic& e, sim::SimDevice& d) {
          EXPECT_EQ(d.LongTag(), "North silo level, left");
          EXPECT_EQ(e.DeviceIdentData()->LongTag(), QStringLiteral("North silo level, left"));
      } },
    { "Cmd38ResetConfigChanged", 5,
      [](THART_Generic& e) { return e.ResetConfigChangedFlag(e.DevConfigurationChangedCounter()); },
      [](THART_Generic&, sim::SimDevice& d) { EXPECT_FALSE(d.ConfigChanged()); } },
    { "Cmd48AdditionalStatus", 5, [](THART_Generic& e) { return e.RdAllAdditionalTransmitteStatus(); },
      [](THART_Generic& e, sim::SimDevice& d) {
          // The count includes the two status bytes in front of the data: 6 + 2 = 8 for revision 5
          // and 25 + 2 = 27 for revision 7.
          EXPECT_EQ(e.DataBytesReceived(), (d.HartRevision() >= 7 ? 25 : 6) + 2);
          EXPECT_NE(e.AdditionalTransmitterStatusAndError(), nullptr);
      } },
};

// UniversalOnLine already is a gtest fixture, so just the parameter interface is added;
// TestWithParam would bring in a second Test base.
class UniversalCommandOnLine : public UniversalOnLine, public ::testing::WithParamInterface<CommandCase> {};

TEST_P(UniversalCommandOnLine, DecodedFromTheDevicesReply)
{
    const CommandCase& c = GetParam();
    for (int rev : { 5, 7 }) {
        if (rev < c.minRevision)
            continue;
        SCOPED_TRACE(rev);
        const auto dev = Device(rev);
        THART_Generic engine;
        // Has to come before build, because the builders address the device by the long address
        // learned here.
        ASSERT_NO_FATAL_FAILURE(Identify(engine, dev->PollingAddress()));
        ASSERT_TRUE(c.build(engine));
        ASSERT_EQ(Exchange(engine), cerr_OK) << engine.HARTErrorStr().toStdString();
        EXPECT_EQ(engine.CmdReceived(), engine.CmdTransmitted());
        // An ASSERT failing inside check leaves just the lambda, so the loop still goes on to the
        // next revision.
        c.check(engine, *dev);
    }
}

INSTANTIATE_TEST_SUITE_P(Universal, UniversalCommandOnLine, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(UniversalOnLine, Command11And21FindTheDeviceByTag)
{
    // Both go to the broadcast address and carry the tag being searched for.
    THART_Generic engine;
    engine.BeginLongSlaveFrame(THART_Laddress {}, 11);
    // Eight characters of six bits each pack into the 6 bytes that command 11 expects.
    const Bytes tag = simtest::PackAscii("SIM", 8);
    engine.PutNByte(tag.data(), int(tag.size()));
    ASSERT_TRUE(engine.EndLongSlaveFrame());
    ASSERT_EQ(Exchange(engine), cerr_OK);
    // This engine was not identified beforehand, so the device ID can have come from the command
    // 11 reply alone.
    EXPECT_EQ(engine.DeviceIdentData()->DevID(), hart5->DeviceId());

    hart5->SetPresent(false); // a revision-5 device would refuse command 21 at the same time
    THART_Generic engine7;
    engine7.BeginLongSlaveFrame(THART_Laddress {}, 21);
    // Command 21 takes a fixed field of 32 unpacked bytes, zero-filled behind the text. The tag
    // must not exceed 32 characters, or the copy would run past the end of the buffer.
    Bytes longTag(32, 0);
    const std::string text = hart7->LongTag();
    std::copy(text.begin(), text.end(), longTag.begin());
    engine7.PutNByte(longTag.data(), int(longTag.size()));
    ASSERT_TRUE(engine7.EndLongSlaveFrame());
    ASSERT_EQ(int(Exchange(engine7)), int(cerr_OK)) << engine7.HARTErrorStr().toStdString();
    EXPECT_EQ(engine7.DeviceIdentData()->DevID(), hart7->DeviceId());
    EXPECT_EQ(engine7.DeviceIdentData()->DeviceHARTRev(), 7);
}

TEST_F(UniversalOnLine, RefusedWriteEndsTheExchangeWithItsResponseCode)
{
    THART_Generic engine;
    ASSERT_NO_FATAL_FAILURE(Identify(engine, 0));
    // Set after Identify, so the refusal concerns the write and not the identification.
    hart5->SetWriteProtected(true);
    engine.SetTag(QStringLiteral("NOPE"));
    ASSERT_TRUE(engine.WrTagDescDate());
    EXPECT_NE(Exchange(engine), cerr_OK);
    // Response code 7 is HART's answer for a device in write protect mode.
    EXPECT_EQ(engine.LastResponseCodes().ResponsesCMD, 7);
    EXPECT_EQ(hart5->Tag(), "SIM");
    EXPECT_EQ(engine.Tag(), QStringLiteral("NOPE")); // the engine's own value stays as set
}

} // namespace
