// tarvo2-sim's command line: parsing, and the program itself on a pty.
#include "SimTestLink.h"

#include "sim/SimCli.h"
#include "common/PythonRunner.h"

#include <csignal>
#include <cstdio>
#include <sys/stat.h>
#include <sys/wait.h>

using namespace simtest;

namespace {

// Checks the simulator's command line in two ways. Argument lists go straight to the parser, the
// options it fills are applied to a line, and the trace and help texts are compared as strings.
// Where TARVO_SIM_EXE is defined, the program also runs as a child process: a test reads the pty
// paths it prints, which tells that its links stand, talks to it through a link, stops it with
// SIGTERM and then looks at the exit status and at what is left at the link's place.
struct ArgsCase {
    std::vector<std::string> args;
    bool ok;
};

class CliParseTest : public ::testing::TestWithParam<ArgsCase> {};

// The error text must be empty exactly when parsing succeeds, so a refusal without a message fails
// as well.
TEST_P(CliParseTest, AcceptsOnlyWellFormedArguments)
{
    sim::CliOptions o;
    std::string error;
    EXPECT_EQ(sim::ParseCommandLine(GetParam().args, o, error), GetParam().ok) << error;
    EXPECT_EQ(error.empty(), GetParam().ok);
}

// Many refused rows sit just past an accepted limit: drop=100 and drop=101, address 63 and 64.
// Others break a rule between options: a twin link or a firmware needs the modem, and two devices
// cannot share an address. A stray period of 0 is accepted only together with behind=, and then
// not as a range. Help alone is enough, while an empty list is refused for want of a device.
INSTANTIATE_TEST_SUITE_P(
    Args, CliParseTest,
    ::testing::Values(ArgsCase{{"--device", "p350@0", "--device", "kr610@1"}, true},
                      ArgsCase{{"--link", "/tmp/x", "--pace", "--fault", "delay=20", "--device", "hart7@63"}, true},
                      ArgsCase{{"--fault", "every=1:3", "--fault", "busy=2", "--fault", "noise", "--device", "hart5@1"}, true},
                      ArgsCase{{"--fault", "appear=0:1.5", "--fault", "disappear=0:4", "--device", "pq450@0"}, true},
                      ArgsCase{{"--fault", "damage=5", "--fault", "drop=100", "--device", "p350@0"}, true},
                      ArgsCase{{"--fault", "stall=40", "--fault", "echo", "--device", "p350@0"}, true},
                      ArgsCase{{"--fault", "late=10:50", "--device", "p350@0"}, true},
                      ArgsCase{{"--fault", "drop-cmd=141", "--fault", "bad-check-cmd=131:77", "--device", "p350@0"}, true},
                      ArgsCase{{"--fault", "hold=131:72", "--fault", "hold=141", "--device", "p350@0"}, true},
                      ArgsCase{{"--fault", "stray=0:1:900", "--fault", "stray=0:1:100-300:len=43:burst:for=60:cmd=3:beside", "--device", "p350@0"}, true},
                      ArgsCase{{"--fault", "stray=0:1", "--device", "p350@0"}, false},
                      ArgsCase{{"--fault", "stray=0:0:900", "--device", "p350@0"}, false},
                      ArgsCase{{"--fault", "stray=0:1:300-100", "--device", "p350@0"}, false},
                      ArgsCase{{"--fault", "stray=0:1:0", "--device", "p350@0"}, false},
                      ArgsCase{{"--fault", "stray=0:64:900", "--device", "p350@0"}, false},
                      ArgsCase{{"--fault", "stray=0:1:900:loud", "--device", "p350@0"}, false},
                      ArgsCase{{"--fault", "stray=0:1:900:for=0", "--device", "p350@0"}, false},
                      ArgsCase{{"--fault", "stray=0:1:0:behind=41", "--fault", "stray=0:1:900:behind=0:form=random", "--device", "p350@0"}, true},
                      ArgsCase{{"--fault", "stray=0:1:0-10:behind=41", "--device", "p350@0"}, false},
                      ArgsCase{{"--fault", "stray=0:1:900:behind=-1", "--device", "p350@0"}, false},
                      ArgsCase{{"--fault", "prefix=ffx11.51.41-85,0e", "--device", "p350@0"}, true},
                      ArgsCase{{"--fault", "prefix", "--device", "p350@0"}, false},
                      ArgsCase{{"--fault", "prefix=f", "--device", "p350@0"}, false},
                      ArgsCase{{"--fault", "prefix=fg", "--device", "p350@0"}, false},
                      ArgsCase{{"--fault", "prefix=ffx0", "--device", "p350@0"}, false},
                      ArgsCase{{"--fault", "hold", "--device", "p350@0"}, false},
                      ArgsCase{{"--fault", "hold=131:300", "--device", "p350@0"}, false},
                      ArgsCase{{"--fault", "drop-cmd", "--device", "p350@0"}, false},
                      ArgsCase{{"--fault", "drop-cmd=256", "--device", "p350@0"}, false},
                      ArgsCase{{"--fault", "bad-check-cmd=131:x", "--device", "p350@0"}, false},
                      ArgsCase{{"--fault", "late=10", "--device", "p350@0"}, false},
                      ArgsCase{{"--fault", "late=101:50", "--device", "p350@0"}, false},
                      ArgsCase{{"--fault", "stall", "--device", "p350@0"}, false},
                      ArgsCase{{"--fault", "stall=0", "--device", "p350@0"}, false},
                      ArgsCase{{"--help"}, true},
                      ArgsCase{{}, false},
                      ArgsCase{{"--device", "p350"}, false},
                      ArgsCase{{"--device", "p999@0"}, false},
                      ArgsCase{{"--device", "p350@64"}, false},
                      ArgsCase{{"--device", "p350@1", "--device", "kr610@1"}, false},
                      ArgsCase{{"--fault", "melt", "--device", "p350@0"}, false},
                      ArgsCase{{"--fault", "delay", "--device", "p350@0"}, false},
                      ArgsCase{{"--fault", "silent=0", "--device", "p350@0"}, false},
                      ArgsCase{{"--fault", "damage", "--device", "p350@0"}, false},
                      ArgsCase{{"--fault", "drop=101", "--device", "p350@0"}, false},
                      ArgsCase{{"--fault", "appear=3:1", "--device", "p350@0"}, false},
                      ArgsCase{{"--fault", "appear=0:x", "--device", "p350@0"}, false},
                      ArgsCase{{"--device"}, false},
                      ArgsCase{{"--modem", "tqm719", "--twin-link", "/tmp/y", "--modem-firmware", "7.0", "--device", "p350@0"}, true},
                      ArgsCase{{"--twin-link", "/tmp/y", "--device", "p350@0"}, false},
                      ArgsCase{{"--modem-firmware", "7.0", "--device", "p350@0"}, false},
                      ArgsCase{{"--modem", "tqm719", "--modem-firmware", "70", "--device", "p350@0"}, false},
                      ArgsCase{{"--modem", "tqm719", "--modem-firmware", "7.10", "--device", "p350@0"}, false},
                      ArgsCase{{"--modem", "tqm719", "--twin-link", "--device", "p350@0"}, false}));

// Gives nearly every fault a different number, so that a value stored in the wrong field shows up.
TEST(CliOptionsTest, FaultsLandWhereTheyBelong)
{
    sim::CliOptions o;
    std::string error;
    ASSERT_TRUE(sim::ParseCommandLine({"--fault", "silent=2", "--fault", "bad-check", "--fault", "other-master=3", "--fault", "preambles=4", "--fault", "echo", "--fault",
                                       "noise=3", "--fault", "every=1:4", "--fault", "stall=25", "--fault", "late=10:50",
                                       "--fault", "drop-cmd=141", "--fault", "bad-check-cmd=131:77", "--fault", "hold=131:72",
                                       "--fault", "stray=0:1:100-300:len=43:burst:for=2.5:after=40:behind=61", "--fault", "prefix=ffx3.51.41", "--device", "hart5@0",
                                       "--device", "hart7@1"},
                                      o, error));
    EXPECT_EQ(o.faults.silentCount, 2);
    EXPECT_EQ(o.faults.stallMs, 25);
    // The first number is the percentage and the second the delay in milliseconds.
    EXPECT_EQ(o.faults.latePercent, 10);
    EXPECT_EQ(o.faults.lateMs, 50);
    // bad-check was given without a count, which is stored as -1.
    EXPECT_EQ(o.faults.badCheckCount, -1);
    EXPECT_EQ(o.faults.otherMasterCount, 3);
    EXPECT_EQ(o.faults.preamblesOnlyCount, 4);
    EXPECT_TRUE(o.faults.echoRequest);
    EXPECT_EQ(o.faults.noiseBytes, 3);
    // Both per-command faults share one list in the order given; the drop flag tells a dropped
    // reply from one with a bad check byte.
    ASSERT_EQ(o.faults.commandFaults.size(), 2u);
    EXPECT_EQ(o.faults.commandFaults[0].command, 141);
    // -1 stands for no first data byte given, as in drop-cmd=141; bad-check-cmd=131:77 fills it
    // with 77.
    EXPECT_EQ(o.faults.commandFaults[0].firstDataByte, -1);
    EXPECT_TRUE(o.faults.commandFaults[0].drop);
    EXPECT_EQ(o.faults.commandFaults[1].command, 131);
    EXPECT_EQ(o.faults.commandFaults[1].firstDataByte, 77);
    EXPECT_FALSE(o.faults.commandFaults[1].drop);
    EXPECT_EQ(o.faults.heldReply.command, 131);
    EXPECT_EQ(o.faults.heldReply.firstDataByte, 72);
    EXPECT_EQ(o.faults.heldReply.count, 1);
    // The first number of stray= is the address the frame goes to, the second the one it comes
    // from.
    EXPECT_EQ(o.faults.stray.to, 0);
    EXPECT_EQ(o.faults.stray.from, 1);
    // The range 100-300 fills both ends of the period.
    EXPECT_EQ(o.faults.stray.periodMs, 100);
    EXPECT_EQ(o.faults.stray.periodMaxMs, 300);
    EXPECT_EQ(o.faults.stray.length, 43);
    // No cmd= was given, so this is the value used without one.
    EXPECT_EQ(o.faults.stray.command, 1);
    // for= is given in seconds and may have a fraction: 2.5 becomes 2500 ms.
    EXPECT_EQ(o.faults.stray.forMs, 2500);
    EXPECT_TRUE(o.faults.stray.burst);
    EXPECT_FALSE(o.faults.stray.beside);
    EXPECT_EQ(o.faults.stray.behindMs, 61);
    // x3 repeats the byte before it, so ffx3.51.41 comes out as three 0xFF bytes, then 0x51 and
    // 0x41.
    EXPECT_EQ(o.faults.replyPrefix, (sim::Bytes {0xFF, 0xFF, 0xFF, 0x51, 0x41}));
    // after=40 is in seconds too, but is kept beside the faults and not in them, because it says
    // when the stray frames begin.
    EXPECT_EQ(o.strayAfterMs, 40000);
    auto hart = std::make_shared<sim::HartMultidrop>();
    sim::SimLine line(hart);
    sim::ApplyOptions(o, *hart, line);
    ASSERT_EQ(hart->Devices().size(), 2u);
    // The other faults reach the line at once. The stray fault waits for its 40 seconds, and until
    // then its target is still -1.
    EXPECT_EQ(line.Faults().silentCount, 2);
    EXPECT_EQ(line.Faults().stray.to, -1) << "not before its time";
}

TEST(CliTraceTest, DescribesRequestsAndRepliesFromTheirBytes)
{
    struct Case {
        sim::Bytes frame;
        bool reply;
        const char* text;
    };
    // The first frame's check byte is the XOR from the delimiter on: 02 ^ 80 ^ 00 ^ 00 = 82. In
    // the second the same sum gives 69, so the 00 sent is wrong; its count of 2 covers only
    // response code and status, which leaves no data. The third announces two data bytes and ends
    // there. In a long address the top bit of the first byte names the master: A6 is primary, 26
    // secondary.
    const Case cases[] = {
        {{0xFF, 0xFF, 0x02, 0x80, 0x00, 0x00, 0x82}, false, "-> short primary address 80 cmd 0 data [] check ok"},
        {{0xFF, 0xFF, 0x86, 0x26, 0x0A, 0x01, 0x02, 0x03, 0x82, 0x02, 0x03, 0x40, 0x00}, true,
         "<- long secondary address 26 0A 01 02 03 cmd 130 rc 3 status 40 data [] CHECK WRONG"},
        {{0xFF, 0xFF, 0x82, 0xA6, 0x0A, 0x01, 0x02, 0x03, 0x84, 0x02}, false, "-> long primary address A6 0A 01 02 03 cmd 132 cut short: "},
        {{0x13, 0x37}, true, "<- no frame: 13 37"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(sim::DescribeFrame(c.frame, c.reply), c.text);
}

TEST(CliHelpTest, ListsEveryOptionAndFault)
{
    // Only the presence of each word is checked, so the help text may be reworded or laid out anew
    // as long as no option, fault or kind drops out.
    const std::string help = sim::HelpText();
    for (const char* word : {"--link", "--twin-link", "--modem-firmware", "--pace", "--trace", "--fault", "--device", "--help", "delay=", "silent", "bad-check",
                             "damage-byte", "other-master", "preambles", "noise", "prefix=", "behind=", "echo", "stall=", "late=", "drop-cmd=", "bad-check-cmd=", "hold=", "stray=", "every=", "busy=", "appear=", "disappear=", "hart5",
                             "hart7", "p350", "pl350", "pq450", "kr610"})
        EXPECT_NE(help.find(word), std::string::npos) << word;
}

// The kinds come from the rows: one added later is listed, in row order, as
// one comma-separated run under the option.
TEST(CliHelpTest, ListsTheDeviceKindsOfTheRows)
{
    // Works on a copy with one more row, so the list has to come from the rows passed in; the last
    // check of the test makes sure the default help does not show the added kind.
    std::vector<sim::SimModel> rows(std::begin(sim::kSimModels), std::end(sim::kSimModels));
    rows.push_back({"zz999", sim::SimFamily::P350, 7, 0x7E, 0x0121, 0, false});
    const std::string help = sim::HelpText(rows);
    const size_t from = help.find("KIND is one of\n");
    ASSERT_NE(from, std::string::npos);
    std::string listed;
    // Takes the lines below the heading as long as they start with 25 spaces; the first line with
    // less indentation ends the list.
    for (size_t at = help.find('\n', from) + 1; at < help.size() && help.compare(at, 25, std::string(25, ' ')) == 0;) {
        const size_t end = help.find('\n', at);
        // Cuts off the indentation and joins the lines with one space, so the comparison does not
        // depend on where the list wraps.
        listed += (listed.empty() ? "" : " ") + help.substr(at + 25, end - at - 25);
        // Without its newline a line may have at most 79 characters, so that it fits a terminal of
        // 80 columns.
        EXPECT_LE(end - at, 79u);
        at = end + 1;
    }
    std::string expected;
    for (const sim::SimModel& row : rows)
        expected += (expected.empty() ? "" : ", ") + std::string(row.name);
    EXPECT_EQ(listed, expected);
    // The added kind comes last, after the rows' own last two, whatever they are.
    const size_t n = std::size(sim::kSimModels);
    // Reads the last two rows by index, so the table must hold at least two.
    const std::string tail = std::string(sim::kSimModels[n - 2].name) + ", " + sim::kSimModels[n - 1].name + ", zz999";
    EXPECT_TRUE(listed.ends_with(tail)) << listed;
    EXPECT_EQ(sim::HelpText().find("zz999"), std::string::npos);
}

#ifdef TARVO_SIM_EXE
// tarvo2-sim as a child process, its standard output read line by line.
class SimProcess {
public:
    // Starts the program with its standard output on a pipe. If the pipe or the fork fails, m_pid
    // stays at or below zero and Started reports it.
    explicit SimProcess(const std::vector<std::string>& args)
    {
        int out[2];
        if (::pipe(out) != 0)
            return;
        m_pid = ::fork();
        if (m_pid == 0) {
            ::dup2(out[1], 1);
            ::close(out[0]);
            // The first entry is the program's own path by convention. The casts are needed
            // because execv takes pointers to non-const characters, though it does not change
            // them.
            std::vector<char*> argv { const_cast<char*>(TARVO_SIM_EXE) };
            for (const std::string& a : args)
                argv.push_back(const_cast<char*>(a.c_str()));
            // execv finds the end of the list by this null pointer. It returns only when it fails,
            // and _exit then ends the child with 127 without running the exit handlers copied from
            // the test program.
            argv.push_back(nullptr);
            ::execv(TARVO_SIM_EXE, argv.data());
            ::_exit(127);
        }
        ::close(out[1]);
        // The parent has closed its copy of the write end first; otherwise a read would never see
        // the end of the output after the child is gone.
        m_out = out[0];
    }
    ~SimProcess()
    {
        // Covers a test that an assertion left early: the child is still stopped and reaped. After
        // an explicit Stop m_pid is -1 and nothing is signalled twice.
        if (m_pid > 0)
            Stop();
        if (m_out >= 0)
            ::close(m_out);
    }
    bool Started() const { return m_pid > 0 && m_out >= 0; }
    // Blocks until a whole line or the end of the output has come. Reading one byte at a time
    // takes nothing from the line after it, so a second call gets the twin's path complete. At the
    // end of the output it returns what it has, possibly an empty string.
    std::string ReadLine()
    {
        std::string line;
        char c = 0;
        while (::read(m_out, &c, 1) == 1 && c != '\n')
            line.push_back(c);
        return line;
    }
    // SIGTERM; the exit status, -1 when it did not exit by itself.
    int Stop()
    {
        ::kill(m_pid, SIGTERM);
        int status = 0;
        // Waits for the child to be gone, so whatever it does to its links at exit is done when
        // Stop returns. A child that the signal itself killed counts as -1, which tells a missing
        // SIGTERM handler from a clean exit.
        const bool reaped = ::waitpid(m_pid, &status, 0) == m_pid;
        m_pid = -1;
        return reaped && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

private:
    pid_t m_pid = -1;
    int m_out = -1;
};

std::string LinkTarget(const std::string& link)
{
    // readlink adds no terminating zero. The zeroed buffer and the size less one make sure there
    // is one. A path that is missing or no link gives an empty string.
    char target[256] = {};
    return ::readlink(link.c_str(), target, sizeof target - 1) > 0 ? std::string(target) : std::string();
}

bool Exists(const std::string& path)
{
    struct stat st {};
    // lstat looks at the link itself. Once the pty is gone a link left behind points nowhere, and
    // stat would report it as missing.
    return ::lstat(path.c_str(), &st) == 0;
}

// The program prints its pty, answers on it, and removes its link on SIGTERM.
TEST(SimProgramTest, RunsOnALinkAndStopsCleanly)
{
    const std::string link = std::string(::testing::TempDir()) + "tarvo2-sim-test-link";
    // Clears away what an earlier, broken-off run may have left under this name.
    std::remove(link.c_str());
    SimProcess sim({"--link", link, "--device", "hart7@2"});
    ASSERT_TRUE(sim.Started());
    const std::string path = sim.ReadLine();
    // A search backwards that may only match at position 0, so it tests how the path begins.
    ASSERT_EQ(path.rfind("/dev/pts/", 0), 0u) << path;
    EXPECT_EQ(path, LinkTarget(link));
    {
        // The inner block closes the port before the program is told to stop.
        Port port(link);
        ASSERT_TRUE(port.Ok());
        const Reply r = port.Transact(Request({2}, 0));
        ASSERT_TRUE(r.found);
        EXPECT_EQ(r.data[4], 7);
    }
    EXPECT_EQ(sim.Stop(), 0);
    EXPECT_FALSE(Exists(link)) << "the link is removed on exit";
}

// At exit only the simulator's own link goes: a file a user put at the
// link's place while it ran stays as it is.
TEST(SimProgramTest, AUsersFileAtTheLinksPlaceIsKept)
{
    const std::string link = std::string(::testing::TempDir()) + "tarvo2-sim-test-replaced";
    std::remove(link.c_str());
    SimProcess sim({"--link", link, "--device", "hart7@2"});
    ASSERT_TRUE(sim.Started());
    const std::string pty = sim.ReadLine(); // the link stands once the pty is printed
    ASSERT_EQ(pty, LinkTarget(link));
    // Removes the link while the program still runs and puts a regular file under the same name,
    // so at exit the path exists but is no longer the simulator's link.
    std::remove(link.c_str());
    FILE* f = std::fopen(link.c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fputs("the user's backup", f);
    std::fclose(f);
    EXPECT_EQ(sim.Stop(), 0);
    // Zeroed and read with its full size, so the text is terminated for the string comparison.
    char got[64] = {};
    f = std::fopen(link.c_str(), "r");
    ASSERT_NE(f, nullptr) << "the user's file was removed";
    std::fgets(got, sizeof got, f);
    std::fclose(f);
    EXPECT_STREQ(got, "the user's backup");
    std::remove(link.c_str());
}

// With the modem, the twin pty is the second line and has its link too; the
// modem answers with the firmware it was given.
TEST(SimProgramTest, ModemTwinLinkAndFirmware)
{
    const std::string dir = std::string(::testing::TempDir());
    const std::string link = dir + "tarvo2-sim-test-usb", twinLink = dir + "tarvo2-sim-test-bt";
    std::remove(link.c_str());
    std::remove(twinLink.c_str());
    SimProcess sim({"--link", link, "--modem", "tqm719", "--modem-firmware", "7.0", "--twin-link", twinLink, "--device", "hart7@2"});
    ASSERT_TRUE(sim.Started());
    // The order matters: the program prints the main line's pty first and the twin's second.
    const std::string usb = sim.ReadLine(), twin = sim.ReadLine();
    EXPECT_EQ(usb, LinkTarget(link));
    EXPECT_EQ(twin, LinkTarget(twinLink));
    EXPECT_NE(usb, twin);
    {
        Port port(link);
        ASSERT_TRUE(port.Ok());
        port.Write({0x07, 0x07});
        // Stops waiting as soon as three bytes are there, or when the time is up; the size check
        // below tells the two apart.
        const Bytes reply = port.ReadUntil(kReplyMs, [](const Bytes& got) { return got.size() >= 3; });
        ASSERT_EQ(reply.size(), 3u);
        // The first byte is the firmware version without its point: 7.0 is sent as 70.
        EXPECT_EQ(reply[0], 70);
    }
    EXPECT_EQ(sim.Stop(), 0);
    EXPECT_FALSE(Exists(twinLink)) << "the twin's link is removed on exit";
}
#endif

} // namespace

#ifdef TARVO_SIM_EXE
namespace {
// A second opinion: Python's struct module reads the demo line's replies.
TEST(SimProgramTest, PythonReaderAgreesOnTheDemoLine)
{
    // The script gets the simulator's path as its argument. std::system gives zero only if the
    // command ran and exited with zero, so a script that cannot start fails the test as well.
    const std::string cmd = testsupport::PythonExecutable().toStdString() + " " + TARVO_SOURCE_DIR + "/tests/sim/hart_reader.py " + TARVO_SIM_EXE;
    EXPECT_EQ(std::system(cmd.c_str()), 0);
}
} // namespace
#endif
