#pragma once
// A network on a simulated line: the real transport opened on the pty, the
// simulator's devices behind it, and a recorder of the network's events.
#include "core/HARTDeviceCodes.h"
#include "comm/integration/LineTestSupport.h"
#include "common/TestWindowFactory.h"
#include "devices/DeviceModels.h"
#include "devices/HARTZorKR610.h"
#include "devices/HARTZorP350.h"
#include "devices/ZorHARTNetwork.h"
#include "devices/ZorModelPrgRules.h"
#include "hart/DeviceIdentData.h"
#include "hart/HARTNetwork.h"
#include "sim/HartFrame.h"
#include "sim/HartMultidrop.h"
#include "sim/SimCli.h"
#include "sim/SimDevice.h"

#include <QStringList>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace nettest {

// Polling address and command of a request frame as the line saw it.
struct SeenRequest {
    int address = -1; // -1: long frame
    int command = -1;
    uint32_t deviceId = 0;
};

inline SeenRequest ParseRequest(const Bytes& raw)
{
    SeenRequest r;
    size_t i = 0;
    while (i < raw.size() && raw[i] == 0xFF)
        ++i;
    if (i + 3 >= raw.size())
        return r;
    const bool longFrame = raw[i] == 0x82;
    if (longFrame) {
        if (i + 7 >= raw.size())
            return r;
        r.deviceId = uint32_t(raw[i + 3]) << 16 | uint32_t(raw[i + 4]) << 8 | raw[i + 5];
        r.command = raw[i + 6];
    } else {
        r.address = raw[i + 1] & 0x3F;
        r.command = raw[i + 2];
    }
    return r;
}

// The commands of the requests the line saw from the request index on, in order.
inline std::vector<int> CommandsFrom(const std::vector<sim::LineRecord>& requests, size_t first)
{
    std::vector<int> cmds;
    for (size_t i = first; i < requests.size(); ++i)
        cmds.push_back(ParseRequest(requests[i].bytes).command);
    return cmds;
}

// The mode byte of each remote-mode request (command 130) from the request index on.
inline std::vector<int> RemoteModesFrom(const std::vector<sim::LineRecord>& requests, size_t first)
{
    std::vector<int> modes;
    for (size_t n = first; n < requests.size(); ++n) {
        const auto& b = requests[n].bytes;
        size_t i = 0;
        while (i < b.size() && b[i] == 0xFF)
            ++i;
        if (i + 10 < b.size() && b[i] == 0x82 && b[i + 6] == 130)
            modes.push_back(b[i + 10]);
    }
    return modes;
}

// How many requests of a command the line saw from the request index on.
inline int CommandsSince(const std::vector<sim::LineRecord>& requests, size_t from, int command)
{
    int n = 0;
    for (size_t i = from; i < requests.size(); ++i)
        n += ParseRequest(requests[i].bytes).command == command;
    return n;
}

// The data bytes of the last request of the command from the index on; empty when none went.
inline std::vector<uint8_t> LastDataOf(const std::vector<sim::LineRecord>& requests, size_t from, int command)
{
    std::vector<uint8_t> data;
    for (size_t n = from; n < requests.size(); ++n) {
        const auto& b = requests[n].bytes;
        size_t i = 0;
        while (i < b.size() && b[i] == 0xFF)
            ++i;
        if (i >= b.size())
            continue;
        const size_t at = (b[i] & 0x80) ? i + 6 : i + 2; // long or short address
        if (at + 1 >= b.size() || b[at] != command)
            continue;
        const size_t count = b[at + 1];
        if (at + 2 + count > b.size())
            continue;
        data.assign(b.begin() + long(at + 2), b.begin() + long(at + 2 + count));
    }
    return data;
}

// The fields of a command 18 request: tag, descriptor (without trailing
// blanks) and date (day, month, year - 1900).
inline QString TagOf(const std::vector<uint8_t>& data18)
{
    return data18.size() == 21 ? PackedASCIIToStr(data18.data(), 6).trimmed() : QString();
}
inline QString DescriptorOf(const std::vector<uint8_t>& data18)
{
    return data18.size() == 21 ? PackedASCIIToStr(data18.data() + 6, 12).trimmed() : QString();
}
inline std::vector<uint8_t> DateBytes(const std::vector<uint8_t>& data18)
{
    return data18.size() == 21 ? std::vector<uint8_t>(data18.end() - 3, data18.end()) : std::vector<uint8_t>();
}

// Another master (its address bit clear, a hand-held on the loop) writes the
// tag, descriptor and date (day, month, year - 1900) with command 18, beside
// the program; true when the device answered it.
inline bool WriteIdentityAsOtherMaster(sim::SimDevice& device, const std::string& tag, const std::string& descriptor,
                                       const std::vector<uint8_t>& date)
{
    sim::HartRequest request;
    request.longFrame = true;
    request.address = device.LongAddress();
    request.command = 18;
    request.data = sim::PackAscii(tag, 8);
    const sim::Bytes packed = sim::PackAscii(descriptor, 16);
    request.data.insert(request.data.end(), packed.begin(), packed.end());
    request.data.insert(request.data.end(), date.begin(), date.end());
    return device.Answer(request, sim::Clock::now()).has_value();
}

// A window of the measuring kind as a later subsystem would supply it.
class TestMeasWindow : public IDevMeasWindow {
public:
    void SetMyDevHandleID(IDevNodeStatusWinLink* node) override { Node = node; }
    void UpdateMeasValueInWindow() override { ++Updates; }
    void RefreshPollingState(int) override {}
    void SetDeviceErrorModeOn(bool) override {}
    bool Showing() const override { return true; }
    IDevNodeStatusWinLink* Node = nullptr;
    int Updates = 0;
};

// A trend window holding data, as the trend subsystem would supply it.
class TestTrendWindow : public IDevTrendWindow {
public:
    void Show() override
    {
        FVisible = true;
        if (OnTrendWinShow)
            OnTrendWinShow(nullptr);
    }
    void Hide() override
    {
        FVisible = false;
        if (OnTrendWinHide)
            OnTrendWinHide(nullptr);
    }
    bool Visible() const override { return FVisible; }
    bool CanFree() override { return true; }
    bool IsTrendEmpty() const override { return false; }
    QString MyConnectedIDInStr() const override { return QStringLiteral("trend"); }
    void UpdateMeasValues(int) override {}

private:
    bool FVisible = false;
};

// Nodes with an optional parameter list name and engine.
class TestNode : public TDev_HartBuiltInListNode {
public:
    using TDev_HartBuiltInListNode::TDev_HartBuiltInListNode;
    std::function<std::unique_ptr<THART_Generic>()> EngineFactory;

protected:
    std::unique_ptr<THART_Generic> CreateDeviceEngine() override
    {
        return EngineFactory ? EngineFactory() : TDev_HartBuiltInListNode::CreateDeviceEngine();
    }
};

// The program's factory, with the nodes above; resource and engine can be swapped.
class TestNetwork : public TZorHARTNetwork {
public:
    TestNetwork() : TZorHARTNetwork(nullptr, 3)
    {
        Windows.Meas = [](TDev_HartGeneric&) { return std::make_unique<TestMeasWindow>(); };
        Windows.Trend = [](TDev_HartGeneric&) { return std::make_unique<TestTrendWindow>(); };
        SetWindowFactory(&Windows);
    }
    // Measuring and trend windows exist, as the window layers supply them.
    TestWindowFactory Windows;
    QString ResourceOverride;
    bool AcceptEveryDevice = false;
    std::function<std::unique_ptr<THART_Generic>()> EngineFactory;

protected:
    std::unique_ptr<TDev_HartGeneric> CreateDeviceNode(const TDevice& record, int deviceIndex) override
    {
        if (!AcceptEveryDevice)
            return TZorHARTNetwork::CreateDeviceNode(record, deviceIndex);
        return CreateModelNode(ZorOwnModel(hartcodes::kDevTypeP350), deviceIndex);
    }
    std::unique_ptr<TDev_HartGeneric> CreateModelNode(const TZorDeviceModel& model, int deviceIndex) override
    {
        const QString name = !ResourceOverride.isEmpty() ? ResourceOverride : QString::fromLatin1(model.ParameterList);
        auto node = std::make_unique<TestNode>(this, deviceIndex, int(MyID()), name, QStringLiteral("TestNode"));
        node->EngineFactory = EngineFactory;
        if (!node->Setup())
            return nullptr;
        return node;
    }
};

class NetworkLine : public ::testing::Test {
protected:
    void StartLine()
    {
        line = std::make_unique<sim::SimLine>(hart);
        std::string error;
        ASSERT_TRUE(line->Start(&error)) << error;
        engine.SetComMode(tComM_SerialPort);
        engine.SetPort(QString::fromStdString(line->SlavePath()));
        // Generous: on a loaded machine an answer may take long, and a late one
        // would add a retry to the requests the tests count.
        engine.SetWaitTimeout(1000);
        engine.SetGapTime(30);
        engine.SetLogForm(&log);
        engine.Open();
        ASSERT_TRUE(engine.Connected()) << line->SlavePath() << ": " << LogRows(QStringLiteral("ERR")).join(QStringLiteral(" | ")).toStdString();
        net.SetComEngine(&engine);
        net.SetOnlyFirstDetect(false);
        net.SetCancelTimeOutMs(400);
        net.SetTickIntervalMs(20);
        net.OnEndOfDetect = [this](TObject*, uint8_t count) {
            ++detectEnds;
            detectCount = count;
        };
        net.OnDetectCancelByUser = [this](TObject*, uint8_t) { ++detectCancels; };
        net.OnErrorByDeviceDetect = [this](TObject*, uint8_t, const QString& text, bool end) {
            detectErrors << text + (end ? QStringLiteral(" (end)") : QString());
        };
        net.OnOneDeviceCMDEnd = [this](TObject*, bool error) { runEnds.push_back(error); };
        net.OnOndeDeviceCMDEndCancel = [this](TObject*, uint8_t, uint8_t, uint8_t) { ++runCancels; };
        net.OnOneDeviceCMDError = [this](TObject*, const QString& text, uint8_t, TRetryErrorMode&) { runErrors << text; };
    }
    void TearDown() override
    {
        engine.OnFrameWritten = nullptr;
        engine.Close();
        if (line)
            line->Stop();
    }
    // From now on each frame written is kept with when the program had last
    // looked at the line before it.
    void RecordLooks()
    {
        looks.clear();
        engine.OnFrameWritten = [this](TObject*, sim::Clock::time_point lookedAt) { looks.push_back(lookedAt); };
    }
    // Frames the program wrote once it could see another's frame or bytes
    // under way (their first byte on the line before it last looked): while
    // they came, within the grant time behind the last of them on the line by
    // then, or before the rest of a frame whose header (and so its length)
    // was on the line by then was due at the line's pace. Where the line held
    // up a frame's bytes (a loaded machine's simulator) the program can go
    // once the line has been quiet that long.
    int SentIntoStrays() const
    {
        const double charMs = 1000.0 * sim::kCharSeconds;
        const auto ms = [](double v) { return std::chrono::microseconds(int64_t(v * 1000.0)); };
        const auto grant = ms(engine.GrantInterval() - 1.0);
        int n = 0;
        for (const sim::LineRecord& s : line->Replies()) {
            if (!s.stray || s.begun == sim::Clock::time_point {})
                continue;
            // Where its byte count lies, when it is a frame (preambles, delimiter, address, command, count).
            const size_t preambles = size_t(std::find_if(s.bytes.begin(), s.bytes.end(), [](uint8_t b) { return b != 0xFF; }) - s.bytes.begin());
            const bool frame = preambles >= 2 && preambles < s.bytes.size() && (s.bytes[preambles] & 0x7F) == 0x06;
            const size_t header = preambles + ((s.bytes[std::min(preambles, s.bytes.size() - 1)] & 0x80) ? 8 : 4);
            for (const sim::Clock::time_point look : looks) {
                if (look <= s.begun)
                    continue;
                const size_t on = size_t(std::lower_bound(s.written.begin(), s.written.end(), look) - s.written.begin());
                if (on == 0)
                    continue;
                const size_t rest = frame && on >= header ? s.bytes.size() - on : 0;
                n += look < s.written[on - 1] + ms(double(rest) * charMs) + grant;
            }
        }
        return n;
    }
    // From the line's own records: of the requests that followed a stray (it
    // had begun, and ended less than a second before), how many began inside
    // it or within the grant time behind it, and how long after its last byte
    // the others went.
    struct TAfterStrays {
        int requests = 0;
        int inside = 0;
        int inGrant = 0;
        double leastMs = 0;
        double mostMs = 0;
    };
    TAfterStrays RequestsAfterStrays() const
    {
        const auto ms = [](sim::Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); };
        const std::vector<sim::LineRecord> replies = line->Replies();
        TAfterStrays a;
        bool any = false;
        for (const sim::LineRecord& q : line->Requests()) {
            const sim::LineRecord* last = nullptr;
            for (const sim::LineRecord& s : replies)
                if (s.stray && s.begun != sim::Clock::time_point {} && s.begun < q.time && (!last || s.begun > last->begun))
                    last = &s;
            if (!last || (last->end != sim::Clock::time_point {} && q.time - last->end > std::chrono::seconds(1)))
                continue;
            ++a.requests;
            if (last->end == sim::Clock::time_point {} || q.time < last->end) {
                ++a.inside;
                continue;
            }
            const double after = ms(q.time - last->end);
            a.inGrant += after < engine.GrantInterval();
            a.leastMs = any ? std::min(a.leastMs, after) : after;
            a.mostMs = any ? std::max(a.mostMs, after) : after;
            any = true;
        }
        return a;
    }
    std::vector<SeenRequest> Seen() const
    {
        std::vector<SeenRequest> out;
        for (const auto& r : line->Requests())
            out.push_back(ParseRequest(r.bytes));
        return out;
    }
    // Commands seen, in order, as "address:command" for short and "command" for long frames.
    QStringList SeenCommands() const
    {
        QStringList out;
        for (const SeenRequest& r : Seen())
            out << (r.address >= 0 ? QStringLiteral("%1:%2").arg(r.address).arg(r.command) : QString::number(r.command));
        return out;
    }
    QStringList LogRows(const QString& tag) const
    {
        QStringList rows;
        for (const TLogRow& r : log.ComRows())
            if (r.Tag == tag)
                rows << r.Message;
        return rows;
    }
    bool DetectAndWait(uint8_t maxAddress)
    {
        const int ends = detectEnds;
        return net.Detect(maxAddress) == nsr_Started && RunUntil([&] { return detectEnds > ends; }, 30000);
    }
    bool WaitRunEnd(size_t count = 1, int ms = 20000)
    {
        return RunUntil([&] { return runEnds.size() >= count && !net.ActivityInProgress(); }, ms);
    }
    // The network's first node gets a P350 engine, the second a KR610 one
    // (detection finds address 0 first).
    void UseP350ThenKR610Engines()
    {
        net.EngineFactory = [next = std::make_shared<int>(0)]() -> std::unique_ptr<THART_Generic> {
            if ((*next)++ == 1)
                return std::make_unique<THART_ZorKR610>();
            return std::make_unique<THART_ZorP350>();
        };
    }
    // The line's requests and replies in time order (a reply from its first
    // byte on the line), as the simulator's trace describes them.
    std::string LineTrace() const
    {
        std::string out;
        const auto start = line->Requests().empty() ? sim::Clock::now() : line->Requests().front().time;
        std::vector<std::pair<sim::Clock::time_point, std::string>> rows;
        for (const auto& r : line->Requests())
            rows.emplace_back(r.time, sim::DescribeFrame(r.bytes, false));
        for (const auto& r : line->Replies())
            rows.emplace_back(r.begun != sim::Clock::time_point {} ? r.begun : r.time,
                              sim::DescribeFrame(r.bytes, true) + (r.stray ? " [stray]" : ""));
        std::stable_sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        for (const auto& [t, text] : rows)
            out += QString::number(std::chrono::duration<double>(t - start).count(), 'f', 3).toStdString() + " " + text + "\n";
        return out;
    }
    // Polls the first two devices; their passes are counted as they end.
    void StartPollingBoth()
    {
        net.ShowDeviceMeroAblak(0, 0, 0);
        net.ShowDeviceMeroAblak(1, 0, 0);
        net.OnPollingDeviceProgress = [this](TObject*, int dev, int, int state) { passStates.emplace_back(dev, state); };
        ASSERT_TRUE(net.DevicesPollingOn_ATMeasWindowMode());
    }
    long Passes(int dev) const { return long(std::count(passStates.begin(), passStates.end(), std::pair<int, int>(dev, 12))); }

    std::shared_ptr<sim::HartMultidrop> hart = std::make_shared<sim::HartMultidrop>();
    std::unique_ptr<sim::SimLine> line;
    TComEngine engine;
    TComLog log;
    TestNetwork net;
    int detectEnds = 0, detectCancels = 0, detectCount = -1, runCancels = 0;
    QStringList detectErrors, runErrors;
    std::vector<bool> runEnds;
    std::vector<std::pair<int, int>> passStates;
    std::vector<sim::Clock::time_point> looks;
};

} // namespace nettest
