// The model trend windows archiving while the network polls the simulator
// over a lossy line (damaged check bytes, changed bytes, replies left out):
// every archived record is checked against the replies the simulator sent in
// that record's own polling pass. A value whose reply was lost is "null",
// never the value of an earlier pass.
#include "common/ArchiveSettingsUser.h"
#include "controls/MessageBoxDialog.h"
#include "core/MessageService.h"
#include "core/TextFormat.h"
#include "core/PollingParameterHolder.h"
#include "devices/HARTZorKR610TrendWindow.h"
#include "devices/HARTZorP350.h"
#include "devices/HARTZorP350TrendWindow.h"
#include "devices/ZorHARTNetwork.h"
#include "devices/gui/NodeWindowsLine.h"
#include "hart/HARTZorGenMBlock.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <cstring>
#include <functional>
#include <map>
#include <optional>
#include <set>

namespace {

// A reply frame as the line carried it, read without the program's decoder.
struct TSeenReply {
    int command = -1;
    bool good = false; // whole, with the right check byte and response code 0
    std::vector<uint8_t> data; // response code, device status, then the command's data
};

float BigEndianFloat(const std::vector<uint8_t>& d, size_t at)
{
    const uint32_t bits = uint32_t(d[at]) << 24 | uint32_t(d[at + 1]) << 16 | uint32_t(d[at + 2]) << 8 | d[at + 3];
    float f = 0;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

TSeenReply ReadReply(const std::vector<uint8_t>& raw)
{
    TSeenReply r;
    size_t i = 0;
    while (i < raw.size() && raw[i] == 0xFF)
        ++i;
    if (i >= raw.size() || (raw[i] & 0x80) == 0)
        return r;
    const size_t start = i;
    i += 1 + 5; // long delimiter and address
    if (i + 2 > raw.size())
        return r;
    r.command = raw[i];
    const size_t count = raw[i + 1];
    i += 2;
    if (i + count + 1 > raw.size())
        return r;
    uint8_t check = 0;
    for (size_t k = start; k < i + count; ++k)
        check ^= raw[k];
    r.data.assign(raw.begin() + long(i), raw.begin() + long(i + count));
    r.good = check == raw[i + count] && count >= 2 && r.data[0] == 0;
    return r;
}

// What one polling pass read, as the simulator sent it.
struct TPassReplies {
    std::optional<float> pv, current, sv;
    std::set<int> paramsRead;
};

class ModelTrendArchiveLine : public NodeWindowsLine {
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }

    // The node window's progress handling, with the pass bookkeeping of the test.
    void Hook(TBaseHARTNetwork& network)
    {
        TDev_HartGeneric* node = network.GetDevice_(0);
        node->SetUpdateSettingOptions({ uAutoUpdateTrendWinFields });
        network.OnPollingDeviceProgress = [this, &network](TObject*, int dev, int, int state) {
            TDev_HartGeneric* n = network.GetDevice_(dev);
            const THART_GenericMeasBlock* block = n->DeviceHARTEngine()->MeasBlock();
            // The pass begins before its first request: what the line carried until then was before it.
            if (block->ReadPass() != currentPass) {
                currentPass = block->ReadPass();
                passStart[currentPass] = line->Replies().size();
            }
            if (OnProgress)
                OnProgress(network, state);
            IDevTrendWindow* t = n->DeviceTrendWin();
            auto* trend = dynamic_cast<TGenTrendWindow*>(t);
            const int before = trend ? trend->Samples().SampleCount() : 0;
            ++inSample;
            if (t)
                t->UpdateMeasValues(state);
            --inSample;
            if (trend && trend->Samples().SampleCount() > before) {
                sampledPass[before] = { currentPass, line->Replies().size() };
                if (OnSampled)
                    OnSampled(before);
            }
        };
    }

    TPassReplies RepliesOfPass(int sample) const
    {
        TPassReplies out;
        const auto [pass, end] = sampledPass.at(sample);
        const auto replies = line->Replies();
        for (size_t i = passStart.at(pass); i < end && i < replies.size(); ++i) {
            const TSeenReply r = ReadReply(replies[i].bytes);
            if (!r.good)
                continue;
            if (r.command == 141 && r.data.size() >= 53) {
                out.pv = BigEndianFloat(r.data, 9);
                out.sv = BigEndianFloat(r.data, 14);
                out.current = BigEndianFloat(r.data, 49);
            } else if (r.command == 131 && r.data.size() >= 7) {
                out.paramsRead.insert(r.data[6]);
            }
        }
        return out;
    }

    // The archive settings as a user fills them in, every series ticked in the "Archive" list.
    void SetArchive(TGenTrendWindow* trend, const QString& path)
    {
        messages.FormRunner = archiveuser::Runner(path);
        ASSERT_TRUE(trend->ShowArchiveSettings());
        trend->ArchiveSettingsForm()->Settings()->DataFieldsMap()->SetAllActive();
    }

    // The P350's trend on the simulated line, as the node shows it.
    void ShowP350Trend(TZorHARTNetwork& models, THARTZorP350TrendWindow*& trend)
    {
        ASSERT_NO_FATAL_FAILURE(Start(models, sim::DeviceKind::P350));
        ASSERT_NO_FATAL_FAILURE(Hook(models));
        models.ShowDeviceTrendAblak(0);
        trend = dynamic_cast<THARTZorP350TrendWindow*>(models.GetDevice_(0)->DeviceTrendWin());
        ASSERT_NE(trend, nullptr);
    }

    // The P350's trend, TOT1 (and the echo amplitude) ticked in the legend, archiving to path.
    void OpenP350Trend(TZorHARTNetwork& models, const QString& path, bool withAmplitude, THARTZorP350TrendWindow*& trend)
    {
        ASSERT_NO_FATAL_FAILURE(ShowP350Trend(models, trend));
        trend->SetSeriesActive(trend->TOT1SeriesIndex(), true);
        if (withAmplitude)
            trend->SetSeriesActive(trend->AmplSeriesIndex(), true);
        trend->LegendClicked();
        ASSERT_NO_FATAL_FAILURE(SetArchive(trend, path));
    }

    // The P350's trend with both parameter series, polled until it has samples, recording into name.
    void RecordP350(TZorHARTNetwork& models, const QString& name, THARTZorP350TrendWindow*& trend, int& from)
    {
        ASSERT_NO_FATAL_FAILURE(OpenP350Trend(models, dir.filePath(name), true, trend));
        ASSERT_TRUE(models.DevicesPollingOn_ATMeasWindowMode());
        ASSERT_TRUE(RunUntil([&] { return trend->Samples().SampleCount() >= 2; }, 60000));
        ASSERT_TRUE(trend->StartRecording()) << messages.AskedTexts().toStdString();
        from = trend->Samples().SampleCount();
    }

    // The P350's trend with TOT1 ticked, polled until it has samples, recording
    // into path while every reply to the read of the totaliser (P77) comes
    // with a wrong check byte: its unit does not come.
    void RecordWithoutTotaliserReplies(TZorHARTNetwork& models, const QString& path, THARTZorP350TrendWindow*& trend)
    {
        ASSERT_NO_FATAL_FAILURE(OpenP350Trend(models, path, false, trend));
        sim::FaultSettings faults;
        faults.commandFaults = { { 131, THARTZorP350TrendWindow::kTOT1ParamNumber, false } };
        line->SetFaults(faults);
        ASSERT_TRUE(models.DevicesPollingOn_ATMeasWindowMode());
        ASSERT_TRUE(RunUntil([&] { return trend->Samples().SampleCount() >= 2; }, 60000));
        ASSERT_TRUE(trend->StartRecording()) << messages.AskedTexts().toStdString();
    }

    // The sample each polling pass gave, by pass.
    std::map<uint64_t, int> SampleOfPass() const
    {
        std::map<uint64_t, int> sampleOf;
        for (const auto& [sample, pass] : sampledPass)
            sampleOf[pass.first] = sample;
        return sampleOf;
    }

    static QStringList ReadRows(const QString& path)
    {
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly))
            return {};
        QStringList rows = QString::fromUtf8(f.readAll()).split(QStringLiteral("\r\n"));
        if (!rows.isEmpty() && rows.last().isEmpty())
            rows.removeLast();
        return rows;
    }

    void StopPolling(TBaseHARTNetwork& network)
    {
        network.DevicesPollingStop();
        ASSERT_TRUE(RunUntil([&] { return !network.PollingStateIsProgress() && !network.ActivityInProgress(); }, 30000));
    }

    // The record of sample s as the archive must hold it in one column.
    static QString Cell(const TTrendSamples& samples, int series, int s)
    {
        return samples.HasValue(series, s) ? QString::asprintf("%.4f", samples.Value(series, s)) : QStringLiteral("null");
    }

    QTemporaryDir dir;
    TScriptedMessageService messages;
    TMessageServiceScope scope { messages };
    uint64_t currentPass = 0;
    std::map<uint64_t, size_t> passStart;                    // pass -> first reply index
    std::map<int, std::pair<uint64_t, size_t>> sampledPass;  // sample -> pass, replies seen then
    std::function<void(TBaseHARTNetwork&, int state)> OnProgress;
    std::function<void(int sample)> OnSampled; // after the sample was taken (and archived)
    int inSample = 0; // a sample is being taken (within the network's progress event)
};

// P350 with TOT1 polled, on a line that damages and drops replies: each
// record's PV and current are those of the good command-141 reply of its own
// pass, or "null" when that reply was lost; TOT1 is a value only where the
// pass read parameter 77.
TEST_F(ModelTrendArchiveLine, P350RecordsHoldOnlyWhatTheirOwnPassRead)
{
    TZorHARTNetwork models(nullptr, 4);
    THARTZorP350TrendWindow* trend = nullptr;
    const QString path = dir.filePath(QStringLiteral("p350.csv"));
    ASSERT_NO_FATAL_FAILURE(OpenP350Trend(models, path, false, trend));
    const int tot = trend->TOT1SeriesIndex();

    ASSERT_TRUE(models.DevicesPollingOn_ATMeasWindowMode());
    ASSERT_TRUE(RunUntil([&] { return trend->Samples().SampleCount() >= 2; }, 60000));
    ASSERT_TRUE(trend->StartRecording()) << messages.AskedTexts().toStdString();
    const int from = trend->Samples().SampleCount();
    sim::FaultSettings faults;
    faults.damagePercent = 20;
    faults.dropPercent = 8;
    line->SetFaults(faults);
    // Besides the random faults, twice a run of twelve replies with a wrong
    // check byte from about a pass's start: a request and its five resends take
    // six, so a command 141 within the run is lost although the program asks
    // again after a damaged reply.
    int bursts = 0;
    OnProgress = [&](TBaseHARTNetwork&, int state) {
        if ((state == 12 || state == 13) && bursts < 2 && trend->Samples().SampleCount() >= from + 10 * (bursts + 1)) {
            sim::FaultSettings burst = faults;
            burst.badCheckCount = 12;
            line->SetFaults(burst);
            ++bursts;
        }
    };
    ASSERT_TRUE(RunUntil(
        [&] { return trend->Samples().SampleCount() >= from + 40 && line->Tally().damaged >= 8 && bursts == 2; },
        240000))
        << trend->Samples().SampleCount() - from << " samples, " << line->Tally().damaged << " replies damaged";
    OnProgress = nullptr;
    line->SetFaults({});
    ASSERT_NO_FATAL_FAILURE(StopPolling(models));
    trend->StopRecording();
    EXPECT_GT(line->Tally().damaged + line->Tally().dropped, 0);

    const TTrendSamples& samples = trend->Samples();
    // A pass that lost its command 141 or a parameter read gives a sample
    // without the values of that reply.
    int nullCells = 0;
    for (int s = from; s < samples.SampleCount(); ++s)
        nullCells += int(!samples.HasValue(0, s)) + int(!samples.HasValue(tot, s));
    EXPECT_GT(nullCells, 0) << "no pass lost a reply it needed";
    const QStringList rows = ReadRows(path);
    ASSERT_EQ(rows.size(), 1 + samples.SampleCount() - from) << rows.join(QLatin1Char('\n')).toStdString();
    // Every column has its unit: the echo amplitude, ticked for the archive, is read for it.
    EXPECT_EQ(rows[0].count(QStringLiteral(" [")), 1 + 5) << rows[0].toStdString();
    EXPECT_TRUE(rows[0].contains(QStringLiteral(";Echo-Amplitude ["))) << rows[0].toStdString();
    for (int s = from; s < samples.SampleCount(); ++s) {
        SCOPED_TRACE("sample " + std::to_string(s));
        const TPassReplies pass = RepliesOfPass(s);
        EXPECT_EQ(samples.HasValue(0, s), pass.pv.has_value());
        EXPECT_EQ(samples.HasValue(1, s), pass.current.has_value());
        if (pass.pv && samples.HasValue(0, s)) {
            EXPECT_EQ(float(samples.Value(0, s)), *pass.pv) << "the PV of its own pass";
        }
        if (pass.current && samples.HasValue(1, s)) {
            EXPECT_EQ(float(samples.Value(1, s)), *pass.current);
        }
        EXPECT_EQ(samples.HasValue(tot, s), pass.paramsRead.count(THARTZorP350TrendWindow::kTOT1ParamNumber) == 1);
        // The record is the sample, column for column (PV, Current, LEV, TOT1, Echo-Amplitude).
        const QStringList cells = rows[1 + s - from].split(QLatin1Char(';'));
        ASSERT_EQ(cells.size(), 6);
        for (int series = 0; series < 5; ++series)
            EXPECT_EQ(cells[1 + series], Cell(samples, series, s)) << "column " << series;
    }
}

// A series ticked again in the legend while a pass reads its other
// parameters: that pass did not read it, so its record has no value of it
// (the table still holds one read passes ago), the next pass's record has.
TEST_F(ModelTrendArchiveLine, P350SeriesTickedDuringAPassGetsNoOlderValue)
{
    TZorHARTNetwork models(nullptr, 4);
    THARTZorP350TrendWindow* trend = nullptr;
    const QString path = dir.filePath(QStringLiteral("retick.csv"));
    ASSERT_NO_FATAL_FAILURE(OpenP350Trend(models, path, true, trend));
    const int tot = trend->TOT1SeriesIndex(), ampl = trend->AmplSeriesIndex();
    // A column ticked for the archive is read whatever the legend shows: the
    // legend alone decides here, and "Save Trend" writes the column at the end.
    TMappingDataFieldsItem* totColumn = trend->ArchiveSettingsForm()->Settings()->DataFieldsMap()->GetItem(tot);
    totColumn->SetActive(false);
    ASSERT_TRUE(models.DevicesPollingOn_ATMeasWindowMode());
    ASSERT_TRUE(RunUntil([&] { return trend->Samples().SampleCount() >= 2; }, 60000));
    ASSERT_TRUE(trend->Samples().HasValue(tot, trend->Samples().SampleCount() - 1));

    trend->SetSeriesActive(tot, false);
    trend->LegendClicked();
    int from = trend->Samples().SampleCount();
    ASSERT_TRUE(RunUntil([&] { return trend->Samples().SampleCount() >= from + 2; }, 60000));
    // Ticked again right after the pass read the echo amplitude, before it ends.
    uint64_t tickedIn = 0;
    OnProgress = [&](TBaseHARTNetwork& network, int state) {
        if (tickedIn == 0 && state == 3 && network.GetDevice(0)->CmdReceived() == 131) {
            trend->SetSeriesActive(tot, true);
            trend->LegendClicked();
            tickedIn = currentPass;
        }
    };
    ASSERT_TRUE(RunUntil([&] { return tickedIn != 0; }, 60000));
    from = trend->Samples().SampleCount();
    ASSERT_TRUE(RunUntil([&] { return trend->Samples().SampleCount() >= from + 2; }, 60000));
    ASSERT_NO_FATAL_FAILURE(StopPolling(models));

    const TTrendSamples& samples = trend->Samples();
    ASSERT_EQ(sampledPass.at(from - 1).first, tickedIn) << "the sample of the pass it was ticked in";
    EXPECT_FALSE(samples.HasValue(tot, from - 1)) << "not read in that pass: " << samples.Value(tot, from - 1);
    EXPECT_TRUE(samples.HasValue(ampl, from - 1));
    EXPECT_TRUE(samples.HasValue(tot, from)) << "read by the next pass";
    EXPECT_NEAR(samples.Value(tot, from), device->Totaliser(1), 0.05);
    totColumn->SetActive(true);
    messages.Asked.clear();
    ASSERT_TRUE(trend->SaveTrend()) << messages.AskedTexts().toStdString();
    const QStringList rows = ReadRows(path);
    ASSERT_EQ(rows.size(), 1 + samples.SampleCount()) << rows.join(QLatin1Char('\n')).toStdString();
    const QStringList cells = rows[1 + from - 1].split(QLatin1Char(';'));
    ASSERT_EQ(cells.size(), 6);
    EXPECT_EQ(cells[1 + tot], QStringLiteral("null"));
    EXPECT_EQ(rows[1 + from].split(QLatin1Char(';')).value(1 + tot), Cell(samples, tot, from));
}

// A line that damages and drops a third of the replies each: every pass that
// read anything writes its row, with "null" for what its lost replies held, and
// a pass that lost its command 141 still reads its parameters.
TEST_F(ModelTrendArchiveLine, P350PassesThatLoseAReplyStillWriteTheirRow)
{
    TZorHARTNetwork models(nullptr, 4);
    THARTZorP350TrendWindow* trend = nullptr;
    const QString path = dir.filePath(QStringLiteral("lossy.csv"));
    int from = 0;
    ASSERT_NO_FATAL_FAILURE(RecordP350(models, QStringLiteral("lossy.csv"), trend, from));
    const uint64_t firstPass = currentPass + 1;
    sim::FaultSettings faults;
    faults.damagePercent = 35;
    faults.dropPercent = 35;
    line->SetFaults(faults);
    // Besides, three times the command 141 that starts a pass is lost: its
    // reply and the five resends come with a wrong check byte. (A device silent
    // at the first request of its pass is taken as absent: such a pass reads
    // nothing and has no row to write.)
    int bursts = 0;
    OnProgress = [&](TBaseHARTNetwork&, int state) {
        if ((state == 12 || state == 13) && bursts < 3 && currentPass >= firstPass + 5 + 7 * uint64_t(bursts)) {
            sim::FaultSettings burst = faults;
            burst.badCheckCount = 6;
            line->SetFaults(burst);
            ++bursts;
        }
    };
    ASSERT_TRUE(RunUntil([&] { return currentPass >= firstPass + 24 && bursts == 3; }, 300000))
        << currentPass - firstPass << " passes";
    OnProgress = nullptr;
    line->SetFaults({});
    ASSERT_NO_FATAL_FAILURE(StopPolling(models));
    trend->StopRecording();

    std::map<uint64_t, int> sampleOfPass = SampleOfPass();
    const auto replies = line->Replies();
    int lossyPasses = 0, passesWithout141ButParams = 0;
    for (uint64_t pass = firstPass; pass < currentPass; ++pass) {
        SCOPED_TRACE("pass " + std::to_string(pass));
        ASSERT_TRUE(passStart.count(pass) && passStart.count(pass + 1));
        TPassReplies read;
        int good = 0;
        for (size_t i = passStart[pass]; i < passStart[pass + 1] && i < replies.size(); ++i) {
            const TSeenReply r = ReadReply(replies[i].bytes);
            good += int(r.good);
            if (r.good && r.command == 141)
                read.pv = 0;
            if (r.good && r.command == 131 && r.data.size() >= 7)
                read.paramsRead.insert(r.data[6]);
        }
        const bool all = read.pv && read.paramsRead.size() == 2;
        lossyPasses += int(!all);
        passesWithout141ButParams += int(!read.pv && !read.paramsRead.empty());
        if (good == 0)
            continue; // nothing read: nothing to write
        ASSERT_EQ(sampleOfPass.count(pass), 1u) << good << " good replies, yet no row";
        const int s = sampleOfPass[pass];
        EXPECT_EQ(trend->Samples().HasValue(0, s), read.pv.has_value());
        EXPECT_EQ(trend->Samples().HasValue(trend->TOT1SeriesIndex(), s),
                  read.paramsRead.count(THARTZorP350TrendWindow::kTOT1ParamNumber) == 1);
        EXPECT_EQ(trend->Samples().HasValue(trend->AmplSeriesIndex(), s),
                  read.paramsRead.count(THARTZorP350TrendWindow::kAmplParamNumber) == 1);
    }
    EXPECT_GT(lossyPasses, 0) << "no pass lost a reply";
    EXPECT_GT(passesWithout141ButParams, 0) << "no pass read its parameters after losing its command 141";
    // The file holds every sample, column for column.
    const TTrendSamples& samples = trend->Samples();
    const QStringList rows = ReadRows(path);
    ASSERT_EQ(rows.size(), 1 + samples.SampleCount() - from);
    for (int s = from; s < samples.SampleCount(); ++s) {
        const QStringList cells = rows[1 + s - from].split(QLatin1Char(';'));
        ASSERT_EQ(cells.size(), 6);
        for (int series = 0; series < 5; ++series)
            EXPECT_EQ(cells[1 + series], Cell(samples, series, s)) << "sample " << s << " column " << series;
    }
}

// A pass whose command 141 is lost (every reply to it spoilt: the device is
// there), whose echo amplitude (P72) is read and whose totaliser (P77) is lost
// (no reply to its read at all) writes its row: "null" for each lost value,
// the amplitude it read. The command list of a pass keeps one entry per
// command, and both parameter reads are command 131: the lost second read
// must not hide that the first was answered.
TEST_F(ModelTrendArchiveLine, P350PassThatReadOnlyTheAmplitudeWritesItsRow)
{
    TZorHARTNetwork models(nullptr, 4);
    THARTZorP350TrendWindow* trend = nullptr;
    const QString path = dir.filePath(QStringLiteral("amplitude.csv"));
    int from = 0;
    ASSERT_NO_FATAL_FAILURE(RecordP350(models, QStringLiteral("amplitude.csv"), trend, from));
    sim::FaultSettings faults;
    faults.commandFaults = { { 141, -1, false }, { 131, THARTZorP350TrendWindow::kTOT1ParamNumber, true } };
    line->SetFaults(faults);
    // The pass under way may have read its 141 already: the next ones are wholly under the faults.
    const uint64_t firstPass = currentPass + 1;
    ASSERT_TRUE(RunUntil([&] { return currentPass >= firstPass + 3; }, 120000)) << currentPass - firstPass << " passes";
    line->SetFaults({});
    ASSERT_NO_FATAL_FAILURE(StopPolling(models));
    trend->StopRecording();

    std::map<uint64_t, int> sampleOfPass = SampleOfPass();
    const TTrendSamples& samples = trend->Samples();
    const int tot = trend->TOT1SeriesIndex(), ampl = trend->AmplSeriesIndex();
    const QStringList rows = ReadRows(path);
    ASSERT_EQ(rows.size(), 1 + samples.SampleCount() - from) << rows.join(QLatin1Char('\n')).toStdString();
    for (uint64_t pass = firstPass; pass < firstPass + 3; ++pass) {
        SCOPED_TRACE("pass " + std::to_string(pass));
        ASSERT_EQ(sampleOfPass.count(pass), 1u) << "the pass read the amplitude, yet wrote no row";
        const int s = sampleOfPass[pass];
        const TPassReplies read = RepliesOfPass(s);
        EXPECT_FALSE(read.pv.has_value());
        EXPECT_EQ(read.paramsRead, std::set<int> { THARTZorP350TrendWindow::kAmplParamNumber });
        const QStringList cells = rows[1 + s - from].split(QLatin1Char(';'));
        ASSERT_EQ(cells.size(), 6);
        for (int series : { 0, 1, 2, tot })
            EXPECT_EQ(cells[1 + series], QStringLiteral("null")) << "column " << series;
        EXPECT_TRUE(samples.HasValue(ampl, s));
        EXPECT_EQ(cells[1 + ampl], Cell(samples, ampl, s));
        EXPECT_NE(cells[1 + ampl], QStringLiteral("null"));
    }
}

// The first data byte of a request for a parameter (command 131), -1 for another request.
int ParamOfRequest131(const std::vector<uint8_t>& raw)
{
    const TSeenReply r = ReadReply(raw); // the same layout: FF..., delimiter, address, command, count, data
    return r.command == 131 && !r.data.empty() ? r.data[0] : -1;
}

// How often each parameter was asked for (command 131) in the requests from `from` on.
template <class TRequests>
std::map<int, int> ParamsAsked(const TRequests& requests, size_t from)
{
    std::map<int, int> asked;
    for (size_t i = from; i < requests.size(); ++i)
        ++asked[ParamOfRequest131(requests[i].bytes)];
    return asked;
}

// "Show All" (Ctrl+Shift+S) shows TOT1 and the echo amplitude, and what the
// window shows it reads: from the pass after it, parameters 77 (0x4D) and 72
// (0x48) are asked for (command 131) and the archive's rows hold their values.
TEST_F(ModelTrendArchiveLine, P350ShowAllReadsTheSeriesItShows)
{
    TZorHARTNetwork models(nullptr, 4);
    THARTZorP350TrendWindow* trend = nullptr;
    ASSERT_NO_FATAL_FAILURE(ShowP350Trend(models, trend));
    const int tot = trend->TOT1SeriesIndex(), ampl = trend->AmplSeriesIndex();
    ASSERT_FALSE(trend->SeriesActive(tot));
    ASSERT_FALSE(trend->SeriesActive(ampl));
    const QString path = dir.filePath(QStringLiteral("showall.csv"));
    ASSERT_NO_FATAL_FAILURE(SetArchive(trend, path));
    // A column ticked for the archive is read whatever the legend shows: the
    // two parameters' columns are left out, the legend alone decides here.
    TDataFieldsMapping* columns = trend->ArchiveSettingsForm()->Settings()->DataFieldsMap();
    columns->GetItem(tot)->SetActive(false);
    columns->GetItem(ampl)->SetActive(false);
    ASSERT_TRUE(models.DevicesPollingOn_ATMeasWindowMode());
    ASSERT_TRUE(RunUntil([&] { return trend->Samples().SampleCount() >= 2; }, 60000));
    ASSERT_TRUE(trend->StartRecording()) << messages.AskedTexts().toStdString();
    const int from = trend->Samples().SampleCount();
    ASSERT_TRUE(RunUntil([&] { return trend->Samples().SampleCount() >= from + 2; }, 60000));
    EXPECT_EQ(Sent(131), 0) << "no series shown reads a parameter";

    ASSERT_TRUE(QTest::qWaitForWindowActive(trend));
    const size_t requestsBefore = line->Requests().size();
    QTest::keyClick(trend, Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_TRUE(trend->SeriesActive(tot));
    EXPECT_TRUE(trend->SeriesActive(ampl));
    const int shownAt = trend->Samples().SampleCount();
    ASSERT_TRUE(RunUntil([&] { return trend->Samples().SampleCount() >= shownAt + 4; }, 60000));
    ASSERT_NO_FATAL_FAILURE(StopPolling(models));
    trend->StopRecording();

    std::map<int, int> asked = ParamsAsked(line->Requests(), requestsBefore);
    EXPECT_GE(asked[THARTZorP350TrendWindow::kTOT1ParamNumber], 3) << "P77 (0x4D) read each pass";
    EXPECT_GE(asked[THARTZorP350TrendWindow::kAmplParamNumber], 3) << "P72 (0x48) read each pass";

    const TTrendSamples& samples = trend->Samples();
    const QStringList rows = ReadRows(path);
    ASSERT_EQ(rows.size(), 1 + samples.SampleCount() - from) << rows.join(QLatin1Char('\n')).toStdString();
    for (int s = from; s < samples.SampleCount(); ++s) {
        SCOPED_TRACE("sample " + std::to_string(s) + ", shown at " + std::to_string(shownAt));
        const QStringList cells = rows[1 + s - from].split(QLatin1Char(';'));
        ASSERT_EQ(cells.size(), 4);
        // The pass under way when it was pressed had chosen its reads already.
        if (s > shownAt) {
            EXPECT_TRUE(samples.HasValue(tot, s));
            EXPECT_TRUE(samples.HasValue(ampl, s));
        } else if (s < shownAt) {
            EXPECT_FALSE(samples.HasValue(tot, s));
            EXPECT_FALSE(samples.HasValue(ampl, s));
        }
        for (int series = 0; series < 3; ++series)
            EXPECT_EQ(cells[1 + series], Cell(samples, series, s)) << "column " << series;
    }

    // Hide All (Ctrl+Shift+H) stops the reads again, as unticking them in the legend does.
    QTest::keyClick(trend, Qt::Key_H, Qt::ControlModifier | Qt::ShiftModifier);
    auto* engine = dynamic_cast<THART_ZorP350*>(models.GetDevice(0));
    ASSERT_NE(engine, nullptr);
    TPollingParamItems* polled = engine->PollingParameterHolder()->PollingParameterTable();
    EXPECT_FALSE(polled->FoundItem(THARTZorP350TrendWindow::kTOT1ParamNumber)->Checked());
    EXPECT_FALSE(polled->FoundItem(THARTZorP350TrendWindow::kAmplParamNumber)->Checked());
}

// TOT1 and the echo amplitude ticked for the archive while their curves stay
// hidden (the legend unticked): their parameters are read each pass for the
// archive, the header carries their units, every row their values; Stop and
// Start go on in the same file under the same header. Unticked again (not
// recording), they are no longer read.
TEST_F(ModelTrendArchiveLine, P350ColumnsTickedForTheArchiveAreReadWithTheirUnits)
{
    TZorHARTNetwork models(nullptr, 4);
    THARTZorP350TrendWindow* trend = nullptr;
    ASSERT_NO_FATAL_FAILURE(ShowP350Trend(models, trend));
    const int tot = trend->TOT1SeriesIndex(), ampl = trend->AmplSeriesIndex();
    const QString path = dir.filePath(QStringLiteral("ticked.csv"));
    ASSERT_NO_FATAL_FAILURE(SetArchive(trend, path)); // every column ticked, in the "Archive" list
    ASSERT_FALSE(trend->SeriesActive(tot));
    ASSERT_FALSE(trend->SeriesActive(ampl));
    auto* engine = dynamic_cast<THART_ZorP350*>(models.GetDevice(0));
    ASSERT_NE(engine, nullptr);
    TPollingParamItems* polled = engine->PollingParameterHolder()->PollingParameterTable();
    EXPECT_TRUE(polled->FoundItem(THARTZorP350TrendWindow::kTOT1ParamNumber)->Checked());
    EXPECT_TRUE(polled->FoundItem(THARTZorP350TrendWindow::kAmplParamNumber)->Checked());

    const size_t requestsBefore = line->Requests().size();
    messages.Answers = { mb_Yes }; // "The Polling mode is not active! Start now?"
    ASSERT_TRUE(trend->StartRecording()) << messages.AskedTexts().toStdString();
    ASSERT_TRUE(RunUntil([&] { return trend->Archive()->SavedRecordNum() >= 3; }, 60000)) << messages.AskedTexts().toStdString();
    trend->StopRecording();
    const int stoppedAt = trend->Archive()->SavedRecordNum();
    ASSERT_TRUE(trend->StartRecording()) << messages.AskedTexts().toStdString();
    ASSERT_TRUE(RunUntil([&] { return trend->Archive()->SavedRecordNum() >= stoppedAt + 3; }, 60000));
    ASSERT_NO_FATAL_FAILURE(StopPolling(models));
    trend->StopRecording();
    EXPECT_FALSE(trend->SeriesActive(tot)) << "the curves stay as the user left them";
    EXPECT_FALSE(trend->SeriesActive(ampl));

    std::map<int, int> asked = ParamsAsked(line->Requests(), requestsBefore);
    EXPECT_GE(asked[THARTZorP350TrendWindow::kTOT1ParamNumber], 6) << "P77 (0x4D) read each pass";
    EXPECT_GE(asked[THARTZorP350TrendWindow::kAmplParamNumber], 6) << "P72 (0x48) read each pass";
    const QStringList rows = ReadRows(path);
    ASSERT_GE(rows.size(), 1 + 6) << rows.join(QLatin1Char('\n')).toStdString();
    const QStringList header = rows[0].split(QLatin1Char(';'));
    ASSERT_EQ(header.size(), 6) << rows[0].toStdString();
    const TDataFieldsMapping* columns = trend->ArchiveSettingsForm()->Settings()->DataFieldsMap();
    const QString totUnit = columns->GetItem(tot)->MeasureUnit(), amplUnit = columns->GetItem(ampl)->MeasureUnit();
    EXPECT_FALSE(totUnit.isEmpty());
    EXPECT_NE(totUnit, QStringLiteral("Unknown"));
    EXPECT_EQ(header[1 + tot], QStringLiteral("TOT1 [%1]").arg(totUnit)) << rows[0].toStdString();
    EXPECT_EQ(header[1 + ampl], QStringLiteral("Echo-Amplitude [%1]").arg(amplUnit)) << rows[0].toStdString();
    EXPECT_EQ(rows.count(rows[0]), 1) << "Stop and Start went on under the one header";
    // From its first row on every row has both values.
    const int first = trend->Samples().SampleCount() - (rows.size() - 1);
    for (int r = 1; r < rows.size(); ++r) {
        SCOPED_TRACE(rows[r].toStdString());
        const QStringList cells = rows[r].split(QLatin1Char(';'));
        ASSERT_EQ(cells.size(), 6);
        EXPECT_NE(cells[1 + tot], QStringLiteral("null"));
        EXPECT_NE(cells[1 + ampl], QStringLiteral("null"));
    }
    EXPECT_GE(first, 0);
    const QString lastTot = rows.last().split(QLatin1Char(';')).value(1 + tot);
    double lastTotValue = 0;
    ASSERT_TRUE(TryTextToFloat(lastTot, lastTotValue, QLatin1Char(','))) << lastTot.toStdString();
    EXPECT_NEAR(lastTotValue, device->Totaliser(1), 0.05) << lastTot.toStdString();

    // Unticked in the "Archive" list, the curves hidden: nothing reads them.
    trend->ArchiveSettingsForm()->Settings()->DataFieldsMap()->GetItem(tot)->SetActive(false);
    trend->ArchiveSettingsForm()->Settings()->DataFieldsMap()->GetItem(ampl)->SetActive(false);
    EXPECT_FALSE(polled->FoundItem(THARTZorP350TrendWindow::kTOT1ParamNumber)->Checked());
    EXPECT_FALSE(polled->FoundItem(THARTZorP350TrendWindow::kAmplParamNumber)->Checked());
}

// The device's measuring mode, and with it the PV's unit, changes while
// recording (as when the user sets it to measure volume): the file keeps its
// rows and header, the recording goes on in a new file beside it without a
// pass lost, and the message names the PV column and both headers over the
// trend window brought to the front (it was minimized).
TEST_F(ModelTrendArchiveLine, P350UnitChangeWhileRecordingGoesOnInANewFile)
{
    TZorHARTNetwork models(nullptr, 4);
    THARTZorP350TrendWindow* trend = nullptr;
    int from = 0;
    ASSERT_NO_FATAL_FAILURE(RecordP350(models, QStringLiteral("units.csv"), trend, from));
    ASSERT_TRUE(RunUntil([&] { return trend->Archive()->SavedRecordNum() >= 2; }, 60000));
    const QString path = dir.filePath(QStringLiteral("units.csv"));
    const QString next = dir.filePath(QStringLiteral("units (2).csv"));
    trend->showMinimized();
    struct TSeen {
        TMessageRequest request;
        bool windowInFront = false;
        bool withinSample = false;
    };
    std::vector<TSeen> seen;
    messages.Answerer = [&](const TMessageRequest& r) {
        const bool within = inSample > 0;
        QApplication::processEvents(); // the window's activation, as a box's own event loop would take it
        seen.push_back({ r, trend->isVisible() && !trend->isMinimized() && QApplication::activeWindow() == trend, within });
        return mb_Ok;
    };
    ASSERT_TRUE(device->SetParam(1, 2)); // volume
    ASSERT_TRUE(RunUntil([&] { return !seen.empty() && trend->Archive()->SavedRecordNum() >= 2; }, 60000))
        << messages.AskedTexts().toStdString();
    ASSERT_NO_FATAL_FAILURE(StopPolling(models));
    trend->StopRecording();
    messages.Answerer = nullptr;

    ASSERT_EQ(seen.size(), 1u) << messages.AskedTexts().toStdString();
    EXPECT_EQ(seen[0].request.Kind, mk_Warning);
    EXPECT_EQ(seen[0].request.Parent, trend);
    EXPECT_TRUE(seen[0].windowInFront) << "the box stands on the trend window, brought to the front";
    EXPECT_FALSE(seen[0].withinSample) << "a box open within the network's reply handler holds the polling";
    const QStringList oldRows = ReadRows(path), newRows = ReadRows(next);
    ASSERT_GE(oldRows.size(), 3);
    ASSERT_GE(newRows.size(), 3);
    const QString text = seen[0].request.Text;
    EXPECT_TRUE(text.startsWith(QStringLiteral("The unit of the column \"PV\" changed: it is now \""))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("\r\n%1\r\n").arg(oldRows[0])) && text.contains(QStringLiteral("\r\n%1\r\n").arg(newRows[0])))
        << "both headers: " << text.toStdString();
    EXPECT_TRUE(text.endsWith(QStringLiteral("\"%1\" keeps its records; the recording goes on in the new file \"%2\".")
                                  .arg(QDir::toNativeSeparators(path), QDir::toNativeSeparators(next))))
        << text.toStdString();
    EXPECT_TRUE(oldRows[0].contains(QStringLiteral(";PV [m]"))) << oldRows[0].toStdString();
    EXPECT_FALSE(newRows[0].contains(QStringLiteral(";PV [m]"))) << newRows[0].toStdString();
    EXPECT_EQ(trend->ArchivePathEdit()->text(), next);
    // Every sample from the start of the recording on stands once, in order, in one file or the other.
    const TTrendSamples& samples = trend->Samples();
    ASSERT_EQ(oldRows.size() - 1 + newRows.size() - 1, samples.SampleCount() - from);
    for (int s = from; s < samples.SampleCount(); ++s) {
        const int k = s - from;
        const QString row = k < oldRows.size() - 1 ? oldRows[1 + k] : newRows[1 + k - (oldRows.size() - 1)];
        const QStringList cells = row.split(QLatin1Char(';'));
        ASSERT_EQ(cells.size(), 6);
        for (int series = 0; series < 5; ++series)
            EXPECT_EQ(cells[1 + series], Cell(samples, series, s)) << "sample " << s << " column " << series;
    }
}

// Start goes on with an archive whose last row a write cut short: the notice
// that it was cut back is a real box over the trend window, read for a while
// and closed with Enter. The recording goes on while it is open: the row of
// every pass sampled meanwhile is in the file, after the rows it kept.
TEST_F(ModelTrendArchiveLine, P350RowsSampledWhileStartsNoticeIsOpenAreWritten)
{
    TZorHARTNetwork models(nullptr, 4);
    THARTZorP350TrendWindow* trend = nullptr;
    int from = 0;
    ASSERT_NO_FATAL_FAILURE(RecordP350(models, QStringLiteral("torn.csv"), trend, from));
    ASSERT_TRUE(RunUntil([&] { return trend->Archive()->SavedRecordNum() >= 3; }, 60000));
    trend->StopRecording();
    // The file as an earlier session left it, its last row cut short within the time stamp.
    trend->Archive()->CloseArchiveFile();
    const QString path = dir.filePath(QStringLiteral("torn.csv"));
    const TCSV_FileSettings* csv = trend->ArchiveSettingsForm()->Settings()->CSV_FileSettings();
    QStringList kept = ReadRows(path);
    ASSERT_GE(kept.size(), 4);
    const QString torn = kept.takeLast();
    const qsizetype stampEnd = torn.indexOf(csv->ListItemSeparator());
    ASSERT_GT(stampEnd, 3) << torn.toStdString();
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.resize(file.size() - 2 - torn.toUtf8().size() + torn.left(stampEnd - 2).toUtf8().size()));
    }

    // Start (F6) shows what the program's own message boxes show; the user
    // reads it while at least three passes are sampled.
    TMessageBoxService boxes;
    TMessageServiceScope real { boxes };
    trend->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(trend));
    QStringList told;
    int openedAt = -1, closedAt = -1;
    QElapsedTimer reading;
    QTimer user;
    user.setInterval(50);
    QObject::connect(&user, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box)
            return;
        const int samples = trend->Samples().SampleCount();
        if (openedAt < 0 || told.isEmpty() || told.last() != box->text()) {
            told << box->text();
            openedAt = openedAt < 0 ? samples : openedAt;
            reading.start();
        }
        if (samples >= openedAt + 3 || reading.elapsed() > 90000) {
            closedAt = samples;
            QTest::keyClick(box, Qt::Key_Enter);
        }
    });
    user.start();
    QTest::keyClick(trend, Qt::Key_F6);
    ASSERT_TRUE(RunUntil([&] { return closedAt >= 0 && !QApplication::activeModalWidget(); }, 120000))
        << told.join(QLatin1Char('\n')).toStdString();
    user.stop();
    ASSERT_TRUE(trend->Archive()->RecordingOn()) << told.join(QLatin1Char('\n')).toStdString();
    ASSERT_EQ(told.size(), 1) << told.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(told[0].startsWith(QStringLiteral("The last row of the archive \"%1\" was not whole (")
                                       .arg(QDir::toNativeSeparators(path))))
        << told[0].toStdString();
    EXPECT_TRUE(told[0].endsWith(QStringLiteral("The file was cut back to its last whole row; the new records "
                                                "follow it.")))
        << told[0].toStdString();
    ASSERT_GE(closedAt, openedAt + 3) << "the box was closed before three passes were sampled";
    ASSERT_TRUE(RunUntil([&] { return trend->Samples().SampleCount() >= closedAt + 2; }, 60000));
    ASSERT_NO_FATAL_FAILURE(StopPolling(models));
    trend->StopRecording();

    // The kept rows, then one row per sample from Start on: each sample taken
    // while the box stood has its row, with its own time stamp. (A sample may
    // come between Start and the user's first look at the box.)
    const TTrendSamples& samples = trend->Samples();
    const QString stampForm = csv->DateFormat() + QLatin1Char(' ') + csv->TimeFormat();
    auto rowOf = [&](int s) {
        QString row = FormatDateTime(stampForm, samples.Time(s), csv->FormatSettings());
        for (int series = 0; series < 5; ++series)
            row += csv->ListItemSeparator() + Cell(samples, series, s);
        return row;
    };
    const QStringList rows = ReadRows(path);
    ASSERT_GE(rows.size(), kept.size()) << rows.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(rows.mid(0, kept.size()), kept);
    const QStringList added = rows.mid(kept.size());
    const int newest = samples.SampleCount() - 1;
    ASSERT_GE(added.size(), newest - openedAt + 1)
        << "samples " << openedAt << ".." << closedAt - 1 << " came while the box was open; rows:\n"
        << added.join(QLatin1Char('\n')).toStdString();
    for (int s = openedAt; s <= newest; ++s)
        EXPECT_EQ(added[added.size() - 1 - (newest - s)], rowOf(s))
            << "sample " << s << (s < closedAt ? ", while the box was open" : "");
    EXPECT_LE(added.size(), newest - openedAt + 2) << added.join(QLatin1Char('\n')).toStdString();
}

// Every reply to the read of the totaliser (P77) comes with a wrong check
// byte, so its unit never comes. The header and the records are in the file
// from the second pass after Start on, not kept in memory for a unit that does
// not come (a program killed then would lose them): the header has the unit
// the system writes for one it does not know, and the user is told once. When
// the replies come whole again, the unit goes with the records from then on
// into a new file beside it, so no column holds values under two units.
TEST_F(ModelTrendArchiveLine, P350TotaliserWhoseRepliesAllFailIsWrittenFromTheSecondPass)
{
    TZorHARTNetwork models(nullptr, 4);
    THARTZorP350TrendWindow* trend = nullptr;
    const QString path = dir.filePath(QStringLiteral("totaliser.csv"));
    const QString next = dir.filePath(QStringLiteral("totaliser (2).csv"));
    ASSERT_NO_FATAL_FAILURE(RecordWithoutTotaliserReplies(models, path, trend));
    const int tot = trend->TOT1SeriesIndex();
    const int from = trend->Samples().SampleCount();
    std::vector<qint64> sizes; // of the file after each sample from Start on
    OnSampled = [&](int) { sizes.push_back(QFileInfo(path).size()); };
    ASSERT_TRUE(RunUntil([&] { return sizes.size() >= 5; }, 120000)) << sizes.size() << " samples";
    OnSampled = nullptr;
    EXPECT_EQ(sizes[0], 0) << "the first pass waits for the unit";
    EXPECT_GT(sizes[1], 0) << "the second pass writes the header and its records";
    for (size_t i = 2; i < sizes.size(); ++i)
        EXPECT_GT(sizes[i], sizes[i - 1]) << "sample " << i << " has its row at once";
    QStringList rows = ReadRows(path);
    ASSERT_GE(rows.size(), 1 + 5) << rows.join(QLatin1Char('\n')).toStdString();
    const QStringList header = rows[0].split(QLatin1Char(';'));
    ASSERT_EQ(header.size(), 6) << rows[0].toStdString();
    EXPECT_EQ(header[1 + tot], QStringLiteral("TOT1 [Unknown]")) << rows[0].toStdString();
    EXPECT_TRUE(header[1].startsWith(QStringLiteral("PV [")) && header[1].contains(QStringLiteral(" - (")))
        << rows[0].toStdString();
    for (int r = 1; r < rows.size(); ++r)
        EXPECT_EQ(rows[r].split(QLatin1Char(';')).value(1 + tot), QStringLiteral("null")) << rows[r].toStdString();
    ASSERT_EQ(messages.Asked.size(), 1u) << messages.AskedTexts().toStdString();
    EXPECT_EQ(messages.Asked[0].Kind, mk_Warning);
    EXPECT_TRUE(messages.Asked[0].Text.startsWith(
        QStringLiteral("The unit of the column \"TOT1\" has not come from the device (no reply has brought it yet): "
                       "the header of \"%1\" has \"TOT1 [Unknown]\".")
            .arg(QDir::toNativeSeparators(path))))
        << messages.Asked[0].Text.toStdString();

    // The replies come whole again: the unit comes with the first value.
    line->SetFaults({});
    ASSERT_TRUE(RunUntil([&] { return ReadRows(next).size() >= 3; }, 120000)) << messages.AskedTexts().toStdString();
    ASSERT_NO_FATAL_FAILURE(StopPolling(models));
    trend->StopRecording();
    const QString unit = trend->ArchiveSettingsForm()->Settings()->DataFieldsMap()->GetItem(tot)->MeasureUnit();
    ASSERT_FALSE(unit.isEmpty());
    ASSERT_NE(unit, QStringLiteral("Unknown"));
    const QStringList nextRows = ReadRows(next);
    EXPECT_EQ(nextRows[0].split(QLatin1Char(';')).value(1 + tot), QStringLiteral("TOT1 [%1]").arg(unit))
        << nextRows[0].toStdString();
    EXPECT_NE(nextRows[1].split(QLatin1Char(';')).value(1 + tot), QStringLiteral("null")) << nextRows[1].toStdString();
    for (const QString& row : ReadRows(path).mid(1))
        EXPECT_EQ(row.split(QLatin1Char(';')).value(1 + tot), QStringLiteral("null")) << row.toStdString();
    EXPECT_EQ(messages.Asked.size(), 2u) << messages.AskedTexts().toStdString();
    EXPECT_TRUE(messages.AskedTexts().contains(QStringLiteral("The unit of the column \"TOT1\" has come from the device")))
        << messages.AskedTexts().toStdString();
    // Every sample from Start on has its one row in one of the two files.
    EXPECT_EQ(ReadRows(path).size() - 1 + nextRows.size() - 1, trend->Samples().SampleCount() - from);
}

// The same archive stopped while its header still says "Unknown": once the
// unit has come, Start goes on in a new file beside it whose header has the
// unit, as the recording that sees it come does; the stopped file keeps its
// bytes.
TEST_F(ModelTrendArchiveLine, P350StartAfterTheTotaliserUnitCameGoesOnInANewFile)
{
    TZorHARTNetwork models(nullptr, 4);
    THARTZorP350TrendWindow* trend = nullptr;
    const QString path = dir.filePath(QStringLiteral("unknown.csv"));
    const QString next = dir.filePath(QStringLiteral("unknown (2).csv"));
    ASSERT_NO_FATAL_FAILURE(RecordWithoutTotaliserReplies(models, path, trend));
    const int tot = trend->TOT1SeriesIndex();
    ASSERT_TRUE(RunUntil([&] { return ReadRows(path).size() >= 3; }, 120000)) << messages.AskedTexts().toStdString();
    trend->StopRecording();
    QFile stopped(path);
    ASSERT_TRUE(stopped.open(QIODevice::ReadOnly));
    const QByteArray left = stopped.readAll();
    stopped.close();
    ASSERT_TRUE(left.contains(";TOT1 [Unknown]")) << left.left(200).toStdString();

    // The replies come whole again: the unit comes with the next value.
    line->SetFaults({});
    const TMappingDataFieldsItem* column = trend->ArchiveSettingsForm()->Settings()->DataFieldsMap()->GetItem(tot);
    ASSERT_TRUE(RunUntil([&] { return !column->MeasureUnit().isEmpty(); }, 120000));
    const QString unit = column->MeasureUnit();
    ASSERT_NE(unit, QStringLiteral("Unknown"));
    messages.Asked.clear();
    ASSERT_TRUE(trend->StartRecording()) << messages.AskedTexts().toStdString();
    ASSERT_TRUE(RunUntil([&] { return ReadRows(next).size() >= 3; }, 120000)) << messages.AskedTexts().toStdString();
    ASSERT_NO_FATAL_FAILURE(StopPolling(models));
    trend->StopRecording();
    ASSERT_TRUE(stopped.open(QIODevice::ReadOnly));
    EXPECT_EQ(stopped.readAll(), left) << "the stopped file keeps its bytes";
    const QStringList rows = ReadRows(next);
    EXPECT_EQ(rows[0].split(QLatin1Char(';')).value(1 + tot), QStringLiteral("TOT1 [%1]").arg(unit)) << rows[0].toStdString();
    EXPECT_EQ(trend->ArchivePathEdit()->text(), next);
    ASSERT_EQ(messages.Asked.size(), 1u) << messages.AskedTexts().toStdString();
    EXPECT_EQ(messages.Asked[0].Kind, mk_Warning);
    EXPECT_TRUE(messages.Asked[0].Text.startsWith(QStringLiteral("The unit of the column \"TOT1\" has come from the device")))
        << messages.Asked[0].Text.toStdString();
}

// Recording started before the first pass read anything (units and the PV
// mode come with the values): the header waits for them, so it carries
// every unit the settings attach, as a recording started later would.
class HeaderBeforeFirstPass : public ModelTrendArchiveLine {
protected:
    QString HeaderOfRecordingStartedBeforeThePass(sim::DeviceKind kind)
    {
        TZorHARTNetwork models(nullptr, 4);
        Start(models, kind);
        Hook(models);
        models.ShowDeviceTrendAblak(0);
        auto* trend = dynamic_cast<TGenTrendWindow*>(models.GetDevice_(0)->DeviceTrendWin());
        if (!trend)
            return QStringLiteral("no trend window");
        const QString path = dir.filePath(QStringLiteral("header.csv"));
        SetArchive(trend, path);
        if (trend->ArchivePathEdit()->text() != path)
            return QStringLiteral("no archive path");
        if (auto* p350 = dynamic_cast<THARTZorP350TrendWindow*>(trend)) {
            p350->SetSeriesActive(p350->TOT1SeriesIndex(), true);
            p350->LegendClicked();
            // Not polled: its column would have no unit to wait for.
            trend->ArchiveSettingsForm()->Settings()->DataFieldsMap()->GetItem(p350->AmplSeriesIndex())->SetActive(false);
        }
        messages.Answers = { mb_No }; // "The Polling mode is not active! Start now?"
        if (!trend->StartRecording())
            return QStringLiteral("not started: ") + messages.AskedTexts();
        EXPECT_TRUE(trend->Archive()->HeaderWaiting());
        EXPECT_TRUE(models.DevicesPollingOn_ATMeasWindowMode());
        EXPECT_TRUE(RunUntil([&] { return trend->Archive()->SavedRecordNum() >= 2; }, 60000));
        StopPolling(models);
        trend->StopRecording();
        const QStringList rows = ReadRows(path);
        return rows.isEmpty() ? QString() : rows[0];
    }
    // Each column after the time stamp carries a unit; the PV also its mode.
    static void ExpectUnitsEverywhere(const QString& header, int columns)
    {
        const QStringList cells = header.split(QLatin1Char(';'));
        ASSERT_EQ(cells.size(), 1 + columns) << header.toStdString();
        for (int i = 1; i < cells.size(); ++i)
            EXPECT_TRUE(cells[i].contains(QStringLiteral(" [")) && cells[i].contains(QLatin1Char(']')))
                << cells[i].toStdString();
        EXPECT_TRUE(cells[1].contains(QStringLiteral(" - ("))) << cells[1].toStdString();
    }
};

TEST_F(HeaderBeforeFirstPass, P350WithTotaliser)
{
    const QString header = HeaderOfRecordingStartedBeforeThePass(sim::DeviceKind::P350);
    ExpectUnitsEverywhere(header, 4); // PV, Current, LEV, TOT1
    EXPECT_TRUE(header.contains(QStringLiteral(";TOT1 ["))) << header.toStdString();
}

TEST_F(HeaderBeforeFirstPass, KR610)
{
    const QString header = HeaderOfRecordingStartedBeforeThePass(sim::DeviceKind::KR610);
    ExpectUnitsEverywhere(header, 4); // PV, Current, LEV, SV
    EXPECT_TRUE(header.contains(QStringLiteral(";LEV ["))) << header.toStdString();
    EXPECT_TRUE(header.contains(QStringLiteral(";SV ["))) << header.toStdString();
}

} // namespace
