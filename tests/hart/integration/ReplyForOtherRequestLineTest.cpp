// A reply is the answer only to its own request: for every command whose
// request names an item (a parameter, a table point, a page, an echo, a
// device variable, an identity table, a function) the simulator's reply to a
// request for one item is not taken as the answer to a request for another.
// The replies come from the simulator over its pty; the engine alone judges
// them, with nothing in between.
#include "ZorLineSupport.h"

#include "devices/HARTZorKR610.h"
#include "devices/HARTZorP350.h"

#include <memory>

using namespace zortest;

namespace {

// Runs a table of request builders through one parameterised test body. Each row gives a device
// kind, an engine factory, a Build callback for two items of one command and, where needed,
// preparatory exchanges. The test records the simulator's raw reply to each item, then feeds those
// recordings back to the engine in different orders while the second item's request is pending.
// Build has to run before the exchange or the judging that depends on it, because Process judges
// bytes against the request last built. A separate test at the end checks that a refused reply
// leaves the engine's stored values alone.
struct TItemCase {
    const char* Name;
    sim::DeviceKind Kind;
    // Makes a fresh engine for each case, so no request or stored value carries over. Its type
    // must be one that the row's Build and Prepare can cast to.
    std::function<std::unique_ptr<THART_Generic>()> Engine;
    // Builds the request for the first (0) or the second (1) item.
    std::function<bool(THART_Generic&, int)> Build;
    // The text RequestNames must give after Build with 0, and also the name under which the
    // passed-over reply must be listed.
    const char* FirstNames;
    const char* SecondNames;
    // Requests the device needs first (remote mode, the table read), run as answers come.
    std::function<bool(THART_Generic&, ZorLine&)> Prepare = {};
};

// A cast to a reference throws std::bad_cast on a mismatch, so a row whose factory makes the wrong
// engine fails instead of calling into the wrong type.
template <class E>
E& EngineAs(THART_Generic& e)
{
    return dynamic_cast<E&>(e);
}

// The engine's request sent, and the reply it got.
Bytes AskLine(ZorLine& line, THART_Generic& e)
{
    return line.Exchange(e.OutgoingFrame());
}

// The caller's build call runs before this body, so OutgoingFrame already holds that request. If
// the build was refused, the short circuit sends nothing.
bool AnsweredOnLine(ZorLine& line, THART_Generic& e, bool built)
{
    return built && e.Process(harttest::Q(AskLine(line, e))) == cerr_OK;
}

bool EnterRemoteOnLine(THART_Generic& e, ZorLine& line, uint8_t mode)
{
    return AnsweredOnLine(line, e, EngineAs<THART_ZorGeneric>(e).EnterExit(0, mode));
}

std::unique_ptr<THART_Generic> MakePageEngine()
{
    return std::make_unique<TPageEngine>();
}

// Both items of a row use the same command, so only the item tells their replies apart. Build
// derives it from i: 4 + i gives P04 and P05, 2 * i gives functions 0 and 2. DeviceVariables9 asks
// for the same two variables as {0, 1} and {1, 0}, so their order counts as well.
const TItemCase kOtherItemCases[] = {
    {"ParameterRead131", sim::DeviceKind::P350, MakePageEngine,
     [](THART_Generic& e, int i) { return EngineAs<THART_ZorGeneric>(e).RdParam(uint8_t(4 + i)); }, "P04", "P05"},
    {"ParameterWrite132", sim::DeviceKind::P350, MakePageEngine,
     [](THART_Generic& e, int i) { return EngineAs<THART_ZorGeneric>(e).WrParam(uint8_t(4 + i)); }, "P04", "P05",
     [](THART_Generic& e, ZorLine& line) {
         // Both parameters are read first, so the engine holds the device's values for the two
         // items Build will write. Remote mode is entered last, and only if both reads were
         // answered.
         auto& z = EngineAs<THART_ZorGeneric>(e);
         return AnsweredOnLine(line, e, z.RdParam(4)) && AnsweredOnLine(line, e, z.RdParam(5)) && EnterRemoteOnLine(e, line, 1);
     }},
    {"TablePointRead133", sim::DeviceKind::P350, MakePageEngine,
     [](THART_Generic& e, int i) { return EngineAs<THART_ZorGeneric>(e).RdVMTPair(uint8_t(1 + i)); }, "point 1", "point 2",
     [](THART_Generic& e, ZorLine& line) {
         // The pairs all differ, so replies for two points cannot agree by having equal values.
         // The table is set before the read that follows.
         line.Device->SetLinearisation({{1.0f, 2.0f}, {3.0f, 6.5f}, {5.0f, 9.0f}});
         return AnsweredOnLine(line, e, EngineAs<THART_ZorGeneric>(e).RdVMTPair(0));
     }},
    {"TablePointWrite134", sim::DeviceKind::P350, MakePageEngine,
     [](THART_Generic& e, int i) { return EngineAs<THART_ZorGeneric>(e).WrVMTPair(uint8_t(1 + i)); }, "point 1", "point 2",
     [](THART_Generic& e, ZorLine& line) {
         line.Device->SetLinearisation({{1.0f, 2.0f}, {3.0f, 6.5f}, {5.0f, 9.0f}});
         auto& z = EngineAs<THART_ZorGeneric>(e);
         // Each point's exchange is finished before the next is built, since the engine's outgoing
         // frame is replaced by each build.
         for (uint8_t point : {0, 1, 2, 3})
             if (!AnsweredOnLine(line, e, z.RdVMTPair(point)))
                 return false;
         return EnterRemoteOnLine(e, line, 1);
     }},
    {"EchoPair136", sim::DeviceKind::P350, MakePageEngine,
     [](THART_Generic& e, int i) { return EngineAs<THART_ZorGenWithRWTableCmds>(e).RdEchoListPairCmd136(uint8_t(1 + i)); },
     "echo 1", "echo 2"},
    {"ParameterPage144", sim::DeviceKind::P350, MakePageEngine,
     [](THART_Generic& e, int i) { return EngineAs<THART_ZorGenWithRWTableCmds>(e).ReadTableByPageCmd144(0, uint8_t(i)); },
     "table 0, page 0", "table 0, page 1"},
    {"EchoListOrMapPage144", sim::DeviceKind::P350, MakePageEngine,
     [](THART_Generic& e, int i) { return EngineAs<THART_ZorGenWithRWTableCmds>(e).ReadTableByPageCmd144(uint8_t(3 + i), 0); },
     "table 3, page 0", "table 4, page 0"},
    {"ThresholdDescriptorPage144", sim::DeviceKind::P350, [] { return std::make_unique<THART_ZorP350>(); },
     [](THART_Generic& e, int i) { return EngineAs<THART_ZorGenWithRWTableCmds>(e).ReadTableByPageCmd144(12, uint8_t(i)); },
     "table 12, page 0", "table 12, page 1"},
    {"SensorPoint150", sim::DeviceKind::P350, MakePageEngine,
     [](THART_Generic& e, int i) { return EngineAs<THART_ZorGeneric>(e).RdSensCalTableItem(uint8_t(i)); }, "point 0", "point 1",
     [](THART_Generic& e, ZorLine& line) { return EnterRemoteOnLine(e, line, 85); }},
    {"IdentityTable170", sim::DeviceKind::P350, [] { return std::make_unique<THART_ZorP350>(); },
     [](THART_Generic& e, int i) { return EngineAs<THART_ZorModelEngine>(e).ReadFactoryIDTables_CMD170(uint8_t(i)); }, "ID table 0",
     "ID table 1"},
    {"HRPFunction229", sim::DeviceKind::KR610, [] { return std::make_unique<THART_ZorKR610>(); },
     [](THART_Generic& e, int i) { return EngineAs<THART_ZorKR610>(e).SendHRPManagementCmd_CMD229(uint8_t(2 * i), 0, 0); },
     "function 0", "function 2"},
    {"DeviceVariables9", sim::DeviceKind::Hart7, [] { return std::make_unique<THART_Generic>(); },
     [](THART_Generic& e, int i) { return e.ReadDeviceVariablesWithStatus(2, {uint8_t(i), uint8_t(1 - i)}); },
     "variable 0, variable 1", "variable 1, variable 0"},
    {"TransmitterVariables33", sim::DeviceKind::Hart7, [] { return std::make_unique<THART_Generic>(); },
     [](THART_Generic& e, int i) { return e.RDTransVars(1, {uint8_t(2 + i)}); }, "variable 2", "variable 3"},
    {"VariableUnits53", sim::DeviceKind::Hart7, [] { return std::make_unique<THART_Generic>(); },
     [](THART_Generic& e, int i) { return e.WrTransmitterVarUnits(uint8_t(i), 45); }, "variable 0", "variable 1"},
    {"VariableInfo54", sim::DeviceKind::Hart7, [] { return std::make_unique<THART_Generic>(); },
     [](THART_Generic& e, int i) { return e.RdTransmitterVarInfo(uint8_t(i)); }, "variable 0", "variable 1"},
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// TItemCase. Without it a failing case would be printed as a dump of bytes.
void PrintTo(const TItemCase& c, std::ostream* os)
{
    *os << c.Name;
}

class ReplyForOtherItem : public ::testing::TestWithParam<TItemCase> {};

// The first argument is taken by value, so the caller's recording stays unchanged.
Bytes JoinedBytes(Bytes a, const Bytes& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

} // namespace

TEST_P(ReplyForOtherItem, IsPassedOverAndTheRequestsOwnIsTaken)
{
    const TItemCase& c = GetParam();
    ZorLine line(c.Kind);
    ASSERT_TRUE(line.Open());
    std::unique_ptr<THART_Generic> e = c.Engine();
    ASSERT_TRUE(line.Identify(*e));
    // A row without preparation leaves this empty, and calling an empty std::function would throw.
    if (c.Prepare) {
        ASSERT_TRUE(c.Prepare(*e, line));
    }
    ASSERT_TRUE(c.Build(*e, 0));
    EXPECT_EQ(e->RequestNames(), QString::fromLatin1(c.FirstNames));
    // Kept as raw bytes, to be replayed once the other item is awaited.
    const Bytes first = AskLine(line, *e);
    ASSERT_EQ(e->Process(harttest::Q(first)), cerr_OK) << "the first item's own reply";
    ASSERT_TRUE(c.Build(*e, 1));
    // This reply is not processed yet: the engine first meets it behind the other item's reply.
    const Bytes second = AskLine(line, *e);
    ASSERT_TRUE(c.Build(*e, 1)) << "the second item's request is the one awaited";
    EXPECT_EQ(e->RequestNames(), QString::fromLatin1(c.SecondNames));

    // The first item's reply alone: no answer yet.
    EXPECT_EQ(e->Process(harttest::Q(first)), cerr_FRAMEERROR);
    // The error code alone does not say why the bytes were refused; this flag ties it to a reply
    // for another item.
    EXPECT_TRUE(e->LastReplyForOtherRequest());
    // Must stop the test on failure, because the next lines index element 0.
    ASSERT_EQ(e->LastStrayReplies().size(), 1u);
    EXPECT_EQ(e->LastStrayReplies()[0].Names, QString::fromLatin1(c.FirstNames));
    EXPECT_EQ(e->LastStrayReplies()[0].Cmd, e->CmdTransmitted());

    // In front of the awaited reply: passed over, the awaited one taken.
    EXPECT_EQ(e->Process(harttest::Q(JoinedBytes(first, second))), cerr_OK);
    // The flag tells how the call ended, the list what was skipped on the way: after a success the
    // flag is false while one stray is still listed.
    EXPECT_FALSE(e->LastReplyForOtherRequest());
    EXPECT_EQ(e->LastStrayReplies().size(), 1u);

    EXPECT_EQ(e->Process(harttest::Q(second)), cerr_OK);
    // The list covers the latest Process call only; if it accumulated, the earlier stray would
    // still be here.
    EXPECT_TRUE(e->LastStrayReplies().empty());
}

// GoogleTest needs these names to be unique and made of letters, digits or underscores, which
// binds each row's Name.
INSTANTIATE_TEST_SUITE_P(Commands, ReplyForOtherItem, ::testing::ValuesIn(kOtherItemCases),
                         [](const auto& info) { return std::string(info.param.Name); });

// What a reply for another item leaves of the engine: nothing.
TEST(ReplyForOtherItemStore, AParameterReadKeepsItsValueAndTheReplyItGotIsNotDecoded)
{
    ZorLine line;
    ASSERT_TRUE(line.Open());
    TPageEngine e;
    ASSERT_TRUE(line.Identify(e));
    // 12.5 and 0.75 differ from each other and from the 3.0 and 0.0 checked below, so a wrong
    // value shows where it came from.
    line.Device->SetParam(4, 12.5);
    line.Device->SetParam(5, 0.75);
    ASSERT_TRUE(e.RdParam(4));
    // Recorded but not processed, so the engine has not taken 12.5 for P04.
    const Bytes p04 = line.Exchange(e.OutgoingFrame());
    // Marker values set by hand: any decoding of the P04 reply into P05 would overwrite them.
    e.SetParam(5, 3.0);
    e.SetParamStatus(5, QStringLiteral("before"));
    ASSERT_TRUE(e.RdParam(5));
    EXPECT_EQ(e.Process(harttest::Q(p04)), cerr_FRAMEERROR);
    EXPECT_EQ(e.GetParam(5).Value, 3.0) << "P05 holds no value of P04";
    EXPECT_EQ(e.GetParam(5).Status, QStringLiteral("before"));
    EXPECT_EQ(e.GetParam(4).Value, 0.0) << "nor does P04 take a reply it did not ask for";
    EXPECT_EQ(e.CmdReceived(), 0) << "the reply is not the engine's last reply";
    // No new build here: the refused reply must have left the request for P05 pending and ready to
    // send.
    const Bytes p05 = line.Exchange(e.OutgoingFrame());
    ASSERT_EQ(e.Process(harttest::Q(p05)), cerr_OK);
    EXPECT_DOUBLE_EQ(e.GetParam(5).Value, 0.75);
}
