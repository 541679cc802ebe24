// The model measurement and trend windows: built from the program's window
// factory for the simulator's P350 and KR610 while the network polls them,
// with the node window's progress handling and the node's automatic trend
// updates both switched on. A pass over the device must give the trend one
// sample, and only a pass that ended (states 12 and 13) with a valid PV.
#include "common/UserClick.h"
#include "common/UserNumberText.h"
#include "devices/DevZorTessamountKR610.h"
#include "devices/DevZorTessamountP350.h"
#include "devices/HARTZorKR610MeasWForm.h"
#include "devices/HARTZorKR610TrendWindow.h"
#include "devices/HARTZorP350.h"
#include "devices/HARTZorP350MeasWForm.h"
#include "devices/HARTZorP350TrendWindow.h"
#include "devices/ZorHARTNetwork.h"
#include "devices/ZorModelWinRules.h"
#include "devices/gui/NodeWindowsLine.h"
#include "common/WidgetEventCounter.h"
#include "core/PollingParameterHolder.h"
#include "core/TextFormat.h"

#include <QLabel>
#include <QMap>
#include "windows/MeasValueFieldView.h"
#include "windows/PollingLedView.h"
#include <QTimer>
#include <qcustomplot.h>

#include <cstdlib>

namespace {

// The windows show numbers with the user's decimal separator.
QString Format3(double v, const QString& unit)
{
    return QStringLiteral("%1 %2").arg(UserNumber(v, 3), unit);
}

class ModelWindowsLine : public NodeWindowsLine {
protected:
    // As the node window does with every polling-progress event, and as the
    // node does after replies (automatic updates on); at each pass end the
    // node's update is made too, so both reach the trend at the same moment.
    void HookProgress(TBaseHARTNetwork& network)
    {
        TDev_HartGeneric* node = network.GetDevice_(0);
        node->SetUpdateSettingOptions({ uAutoUpdateProgWinFields, uAutoUpdateStatusWinFields, uAutoUpdateTrendWinFields });
        network.OnPollingDeviceProgress = [this, &network](TObject*, int dev, int, int state) {
            TDev_HartGeneric* n = network.GetDevice_(dev);
            if (IDevMeasWindow* w = n->DeviceMeasWin())
                w->RefreshPollingState(state);
            if (IDevTrendWindow* t = n->DeviceTrendWin())
                t->UpdateMeasValues(state);
            if (state == 12 || state == 13) {
                ++passEnds;
                if (validAtPassEnd(n)) {
                    ++validPassEnds;
                    const THART_GenericMeasBlock* b = n->DeviceHARTEngine()->MeasBlock();
                    atLastPass = { b->PV(), b->Current() };
                }
                // The node's own trend update in the same state.
                if (IDevTrendWindow* t = n->DeviceTrendWin())
                    t->UpdateMeasValues(network.PollingProgressState());
            }
        };
    }
    static bool validAtPassEnd(TDev_HartGeneric* n)
    {
        auto* block = dynamic_cast<const THART_ZorGenericMeasBlock*>(n->DeviceHARTEngine()->MeasBlock());
        return block && block->PV_Valid();
    }
    void StopPolling(TBaseHARTNetwork& network)
    {
        network.DevicesPollingStop();
        ASSERT_TRUE(RunUntil([&] { return !network.PollingStateIsProgress() && !network.ActivityInProgress(); }, 15000));
    }

    int passEnds = 0;
    int validPassEnds = 0;
    std::pair<float, float> atLastPass { 0, 0 }; // PV and current at the last valid pass end
};

TEST_F(ModelWindowsLine, P350MeasurementAndTrendFillOneSamplePerPass)
{
    TZorHARTNetwork models(nullptr, 4);
    ASSERT_NO_FATAL_FAILURE(Start(models, sim::DeviceKind::P350));
    ASSERT_NO_FATAL_FAILURE(HookProgress(models));
    models.ShowDeviceMeroAblak(0, 0, 0);
    models.ShowDeviceTrendAblak(0);
    TDev_HartGeneric* node = models.GetDevice_(0);
    auto* meas = dynamic_cast<THARTZorP350MeasWForm*>(node->DeviceMeasWin());
    auto* trend = dynamic_cast<THARTZorP350TrendWindow*>(node->DeviceTrendWin());
    ASSERT_NE(meas, nullptr);
    ASSERT_NE(trend, nullptr);
    EXPECT_FALSE(meas->SecondaryValue->isVisibleTo(meas));
    ASSERT_NE(meas->TotalisersValue, nullptr);

    // The P350 trend's own axes and series.
    EXPECT_EQ(trend->ExtraAxisCount(), 3);
    EXPECT_EQ(trend->SeriesCount(), 5);
    EXPECT_EQ(trend->TOT1SeriesIndex(), 3);
    EXPECT_EQ(trend->AmplSeriesIndex(), 4);
    EXPECT_FALSE(trend->SeriesActive(2));
    EXPECT_FALSE(trend->SeriesActive(3)) << "parameter 77 is not ticked for polling at first";
    EXPECT_EQ(trend->ExtraAxis(0)->label().left(3), QStringLiteral("LEV"));
    EXPECT_EQ(trend->ExtraAxis(2)->axisType(), QCPAxis::atRight);
    EXPECT_EQ(trend->LeftManginInPixel(), 35);

    // Ticking TOT1 in the legend marks parameter 77 for polling.
    TPollingParamItems* polled = models.GetDevice(0) ? dynamic_cast<THART_ZorP350*>(models.GetDevice(0))
                                                           ->PollingParameterHolder()
                                                           ->PollingParameterTable()
                                                     : nullptr;
    ASSERT_NE(polled, nullptr);
    trend->SetSeriesActive(trend->TOT1SeriesIndex(), true);
    trend->LegendClicked();
    EXPECT_TRUE(polled->FoundItem(77)->Checked());
    EXPECT_FALSE(polled->FoundItem(72)->Checked());

    // Outside a polling pass nothing is sampled.
    trend->UpdateMeasValues(12);
    EXPECT_EQ(trend->Samples().SampleCount(), 0);

    ASSERT_TRUE(models.DevicesPollingOn_ATMeasWindowMode());
    ASSERT_TRUE(RunUntil([&] { return trend->Samples().SampleCount() >= 4; }, 60000));
    ASSERT_NO_FATAL_FAILURE(StopPolling(models));

    EXPECT_EQ(trend->Samples().SampleCount(), validPassEnds) << passEnds << " pass ends";
    const auto* block = dynamic_cast<const THART_ZorGenericMeasBlock*>(models.GetDevice(0)->MeasBlock());
    ASSERT_NE(block, nullptr);
    const int last = trend->Samples().SampleCount() - 1;
    EXPECT_FLOAT_EQ(float(trend->Samples().Value(0, last)), atLastPass.first);
    EXPECT_FLOAT_EQ(float(trend->Samples().Value(1, last)), atLastPass.second);
    EXPECT_FLOAT_EQ(float(trend->Samples().Value(2, last)), atLastPass.first) << "the P350 measures level";
    EXPECT_TRUE(trend->Samples().HasValue(3, last)) << "TOT1 is polled and sampled";
    EXPECT_DOUBLE_EQ(trend->Samples().Value(3, last), polled->FoundItem(77)->Value());
    EXPECT_FALSE(trend->Samples().HasValue(4, last)) << "the echo amplitude is not ticked";
    EXPECT_TRUE(trend->PrimaryText().startsWith(Format3(atLastPass.first, block->PVUnit()))) << trend->PrimaryText().toStdString();
    EXPECT_TRUE(trend->CurrentText().endsWith(QStringLiteral(" mA")));
    EXPECT_EQ(trend->LevelText(), Format3(atLastPass.first, block->LEVunit()));

    EXPECT_EQ(meas->PrimaryValue->text(), Format3(block->PV(), block->PVUnit()));
    EXPECT_EQ(meas->LevelValue->text(), Format3(block->LEV(), block->LEVunit()));
    EXPECT_TRUE(meas->TotalisersValue->text().startsWith(QStringLiteral("TOT1: ")));
    EXPECT_EQ(meas->StatusValue->text(), QStringLiteral("Ok"));
    EXPECT_EQ(meas->MeasModeValue->text(), block->ModeStateInStr());
    EXPECT_FALSE(meas->MeasModeValue->text().isEmpty());
    EXPECT_FALSE(THARTZorModelMeasWForm::IsYellow(meas->PrimaryValue));
    EXPECT_TRUE(meas->PrimaryValue->toolTip().isEmpty());
    EXPECT_TRUE(meas->RelayBoxOn());
    EXPECT_FALSE(meas->BlinkingTimer->isActive());

    // Hiding the trend keeps parameter 77 marked; destroying the window unmarks it.
    EXPECT_TRUE(models.CloseDeviceTrendAblak(0, false));
    EXPECT_TRUE(polled->FoundItem(77)->Checked());
    EXPECT_TRUE(node->CloseDevTrendWin(true));
    EXPECT_EQ(node->DeviceTrendWin(), nullptr);
    EXPECT_FALSE(polled->FoundItem(77)->Checked());
    models.HideDeviceMeroAblak(0);
}

TEST_F(ModelWindowsLine, P350WithoutEchoAddsNoSample)
{
    TZorHARTNetwork models(nullptr, 4);
    ASSERT_NO_FATAL_FAILURE(Start(models, sim::DeviceKind::P350));
    ASSERT_NO_FATAL_FAILURE(HookProgress(models));
    device->SetEchoLost(true);
    models.ShowDeviceMeroAblak(0, 0, 0);
    models.ShowDeviceTrendAblak(0);
    TDev_HartGeneric* node = models.GetDevice_(0);
    auto* meas = dynamic_cast<THARTZorP350MeasWForm*>(node->DeviceMeasWin());
    auto* trend = dynamic_cast<THARTZorP350TrendWindow*>(node->DeviceTrendWin());
    ASSERT_NE(meas, nullptr);
    ASSERT_NE(trend, nullptr);

    ASSERT_TRUE(models.DevicesPollingOn_ATMeasWindowMode());
    ASSERT_TRUE(RunUntil([&] { return passEnds >= 2; }, 60000));
    EXPECT_EQ(validPassEnds, 0);
    EXPECT_EQ(trend->Samples().SampleCount(), 0);
    EXPECT_EQ(trend->PrimaryText(), QStringLiteral("Not valid"));
    EXPECT_EQ(trend->LevelText(), QStringLiteral("-"));
    EXPECT_TRUE(THARTZorModelMeasWForm::IsYellow(meas->PrimaryValue));
    EXPECT_EQ(meas->PrimaryValue->toolTip(), QStringLiteral("Value not valid!"));
    EXPECT_NE(meas->PrimaryValue->text(), QStringLiteral("-")) << "the value still shows";

    ASSERT_NO_FATAL_FAILURE(StopPolling(models));
    models.HideDeviceMeroAblak(0);
}

TEST_F(ModelWindowsLine, KR610MeasurementAndTrendShowTheSecondaryValue)
{
    TZorHARTNetwork models(nullptr, 5);
    ASSERT_NO_FATAL_FAILURE(Start(models, sim::DeviceKind::KR610));
    ASSERT_NO_FATAL_FAILURE(HookProgress(models));
    models.ShowDeviceMeroAblak(0, 0, 0);
    models.ShowDeviceTrendAblak(0);
    TDev_HartGeneric* node = models.GetDevice_(0);
    auto* meas = dynamic_cast<THARTZorKR610MeasWForm*>(node->DeviceMeasWin());
    auto* trend = dynamic_cast<THARTZorKR610TrendWindow*>(node->DeviceTrendWin());
    ASSERT_NE(meas, nullptr);
    ASSERT_NE(trend, nullptr);
    EXPECT_TRUE(meas->SecondaryValue->isVisibleTo(meas));
    EXPECT_EQ(meas->TotalisersValue, nullptr);
    EXPECT_EQ(trend->ExtraAxisCount(), 2);
    EXPECT_EQ(trend->SeriesCount(), 4);

    ASSERT_TRUE(models.DevicesPollingOn_ATMeasWindowMode());
    ASSERT_TRUE(RunUntil([&] { return trend->Samples().SampleCount() >= 3; }, 60000));
    ASSERT_NO_FATAL_FAILURE(StopPolling(models));

    EXPECT_EQ(trend->Samples().SampleCount(), validPassEnds) << passEnds << " pass ends";
    const auto* block = dynamic_cast<const THART_ZorGenericMeasBlock*>(models.GetDevice(0)->MeasBlock());
    ASSERT_NE(block, nullptr);
    const int last = trend->Samples().SampleCount() - 1;
    EXPECT_FLOAT_EQ(float(trend->Samples().Value(0, last)), atLastPass.first);
    EXPECT_FLOAT_EQ(float(trend->Samples().Value(1, last)), atLastPass.second);
    EXPECT_TRUE(trend->Samples().HasValue(2, last));
    EXPECT_EQ(trend->Samples().HasValue(THARTZorKR610TrendWindow::kSVSeries, last), block->SV_Valid());
    if (block->SV_Valid()) {
        EXPECT_EQ(meas->SecondaryValue->text(), Format3(block->SV(), block->SVUnit()));
        EXPECT_FALSE(THARTZorModelMeasWForm::IsYellow(meas->SecondaryValue));
    }
    // The level to four decimals, of the pass the PV shown comes from (the
    // KR610 measures level): polling may stop after a pass's 128, before its 141.
    const QString level = meas->LevelValue->text();
    EXPECT_TRUE(level.endsWith(QLatin1Char(' ') + block->LEVunit()) && level.section(QLatin1Char(' '), 0, 0).size() >= 6
                && level.section(QLatin1Char(' '), 0, 0).right(5).at(0) == SystemDecimalSeparator())
        << level.toStdString();
    double lev = 0, pv = 0;
    ASSERT_TRUE(TryTextToFloat(level.section(QLatin1Char(' '), 0, 0), lev, SystemDecimalSeparator())) << level.toStdString();
    ASSERT_TRUE(TryTextToFloat(meas->PrimaryValue->text().section(QLatin1Char(' '), 0, 0), pv, SystemDecimalSeparator()));
    EXPECT_NEAR(lev, pv, 0.0006) << level.toStdString() << " beside " << meas->PrimaryValue->text().toStdString();
    EXPECT_TRUE(meas->CurrentValue->text().endsWith(QStringLiteral(" mA")));
    models.HideDeviceMeroAblak(0);
}

// The KR610 reads its PV with 128 and 129 before the SV of 141 in every
// pass; the measuring window shows values of one pass together. The level
// jumps between passes (3 m, 7 m; the probe is 10 m long, the SV is the
// distance), so a PV of a pass beside the SV of the pass before would not add
// up to the probe length. Watched after every event, never only at a pass end.
TEST_F(ModelWindowsLine, KR610MeasurementShowsThePrimaryAndSecondaryValueOfOnePass)
{
    TZorHARTNetwork models(nullptr, 5);
    ASSERT_NO_FATAL_FAILURE(Start(models, sim::DeviceKind::KR610));
    ASSERT_NO_FATAL_FAILURE(HookProgress(models));
    const auto progress = models.OnPollingDeviceProgress;
    bool high = false;
    device->SetLevel(3.0);
    models.OnPollingDeviceProgress = [&](TObject* sender, int dev, int a, int state) {
        progress(sender, dev, a, state);
        if (state == zorwin::kPassAllAnswered || state == zorwin::kPassSomeAnswered) {
            high = !high;
            device->SetLevel(high ? 7.0 : 3.0);
        }
    };
    models.ShowDeviceMeroAblak(0, 0, 0);
    auto* meas = dynamic_cast<THARTZorKR610MeasWForm*>(models.GetDevice_(0)->DeviceMeasWin());
    ASSERT_NE(meas, nullptr);
    EXPECT_EQ(meas->PrimaryValue->text(), QStringLiteral("-")) << "nothing shown before a pass read it";
    const auto number = [](const QString& text) {
        double v = 0;
        return TryTextToFloat(text.section(QLatin1Char(' '), 0, 0), v, SystemDecimalSeparator()) ? v : -1000.0;
    };
    int seen = 0, shownPairs = 0;
    QString lastPv, lastSv;
    QStringList mixed;
    QTimer watch;
    watch.setInterval(0);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        ++seen;
        const QString pv = meas->PrimaryValue->text(), sv = meas->SecondaryValue->text();
        if (pv == lastPv && sv == lastSv)
            return;
        lastPv = pv;
        lastSv = sv;
        if (pv == QStringLiteral("-"))
            return;
        ++shownPairs;
        if (std::abs(number(pv) + number(sv) - 10.0) > 0.0015)
            mixed << pv + QStringLiteral(" + ") + sv;
    });
    watch.start();
    ASSERT_TRUE(models.DevicesPollingOn_ATMeasWindowMode());
    ASSERT_TRUE(RunUntil([&] { return passEnds >= 6 && shownPairs >= 4; }, 60000)) << passEnds << " pass ends";
    watch.stop();
    ASSERT_NO_FATAL_FAILURE(StopPolling(models));
    EXPECT_TRUE(mixed.isEmpty()) << mixed.join(QStringLiteral(", ")).toStdString();
    EXPECT_GT(seen, shownPairs);
    models.HideDeviceMeroAblak(0);
}

// Polling changes the values and the LED with every exchange: only the
// fields that changed are drawn again, the window is not laid out again and
// the groups around them are not repainted.
TEST_F(ModelWindowsLine, PollingRedrawsOnlyWhatChanged)
{
    TZorHARTNetwork models(nullptr, 4);
    ASSERT_NO_FATAL_FAILURE(Start(models, sim::DeviceKind::P350));
    ASSERT_NO_FATAL_FAILURE(HookProgress(models));
    models.ShowDeviceMeroAblak(0, 0, 0);
    auto* meas = dynamic_cast<THARTZorP350MeasWForm*>(models.GetDevice_(0)->DeviceMeasWin());
    ASSERT_NE(meas, nullptr);
    // The first values may widen their fields once.
    device->SetLevel(4.25);
    ASSERT_TRUE(models.DevicesPollingOn_ATMeasWindowMode());
    ASSERT_TRUE(RunUntil([&] { return passEnds >= 2; }, 60000));
    RunFor(100);

    WidgetEventCounter counter(meas);
    const QString before = meas->PrimaryValue->text();
    const int passes = passEnds;
    device->SetLevel(4.75);
    ASSERT_TRUE(RunUntil([&] { return passEnds >= passes + 3 && meas->PrimaryValue->text() != before; }, 60000));
    RunFor(100);
    ASSERT_NO_FATAL_FAILURE(StopPolling(models));
    EXPECT_EQ(counter.Layouts, 0);
    for (QWidget* group : {static_cast<QWidget*>(meas), static_cast<QWidget*>(meas->MeasurementsGroup),
                           static_cast<QWidget*>(meas->RelayGroup)})
        EXPECT_EQ(counter.Paints.value(group), 0) << group->metaObject()->className();
    EXPECT_GT(counter.Paints.value(meas->PollingLedView), 0);
    EXPECT_GT(counter.Paints.value(meas->PrimaryValue), 0);
    EXPECT_EQ(counter.Paints.value(meas->MeasModeValue), 0) << "an unchanged value is not drawn again";
    models.HideDeviceMeroAblak(0);
}

// A left click on a legend entry, as the user makes it.
void ClickLegendEntry(QCustomPlot* plot, QCPAbstractPlottable* series)
{
    plot->replot(QCustomPlot::rpImmediateRefresh);
    QCPPlottableLegendItem* entry = plot->legend->itemWithPlottable(series);
    ASSERT_NE(entry, nullptr);
    UserClick(plot, QRectF(entry->rect()).center());
}

// The KR610 trend draws LEV and SV in colours of their own; a click on their
// legend entries shows them, and each then has its axis scaled to its samples.
TEST_F(ModelWindowsLine, KR610LegendShowsLevelAndSecondaryValueInTheirOwnColours)
{
    TZorHARTNetwork models(nullptr, 5);
    ASSERT_NO_FATAL_FAILURE(Start(models, sim::DeviceKind::KR610));
    ASSERT_NO_FATAL_FAILURE(HookProgress(models));
    models.ShowDeviceTrendAblak(0);
    auto* trend = dynamic_cast<THARTZorKR610TrendWindow*>(models.GetDevice_(0)->DeviceTrendWin());
    ASSERT_NE(trend, nullptr);
    ASSERT_TRUE(models.DevicesPollingOn_ATMeasWindowMode());
    ASSERT_TRUE(RunUntil([&] { return trend->Samples().SampleCount() >= 3; }, 60000));
    ASSERT_NO_FATAL_FAILURE(StopPolling(models));

    QCustomPlot* plot = trend->TrendChart();
    QCPGraph* level = plot->graph(2);
    QCPGraph* sv = plot->graph(THARTZorKR610TrendWindow::kSVSeries);
    EXPECT_NE(level->pen().color(), sv->pen().color());
    // In level mode PV and LEV take the same course: the level line is dashed
    // so that the PV's shows through it, and the SV's solid line is another.
    EXPECT_EQ(level->pen().style(), Qt::DashLine);
    EXPECT_EQ(plot->graph(0)->pen().style(), Qt::SolidLine);
    EXPECT_EQ(sv->pen().style(), Qt::SolidLine);
    EXPECT_FALSE(trend->SeriesActive(2));
    ASSERT_NO_FATAL_FAILURE(ClickLegendEntry(plot, level));
    ASSERT_NO_FATAL_FAILURE(ClickLegendEntry(plot, sv));
    EXPECT_TRUE(trend->SeriesActive(2)) << "a click on the legend shows the series";
    EXPECT_TRUE(trend->SeriesActive(THARTZorKR610TrendWindow::kSVSeries));
    const int last = trend->Samples().SampleCount() - 1;
    for (int series : { 2, THARTZorKR610TrendWindow::kSVSeries }) {
        const QCPRange shown = plot->graph(series)->valueAxis()->range();
        const double value = trend->Samples().Value(series, last);
        EXPECT_TRUE(shown.contains(value)) << "series " << series << ": " << value << " outside " << shown.lower
                                           << ".." << shown.upper;
        EXPECT_NE(plot->graph(series)->valueAxis(), plot->yAxis);
    }
    // While polling, each new sample keeps the shown series' axes on their samples.
    ASSERT_TRUE(models.DevicesPollingOn_ATMeasWindowMode());
    const int before = trend->Samples().SampleCount();
    ASSERT_TRUE(RunUntil([&] { return trend->Samples().SampleCount() >= before + 2; }, 60000));
    ASSERT_NO_FATAL_FAILURE(StopPolling(models));
    const int newest = trend->Samples().SampleCount() - 1;
    for (int series : { 2, THARTZorKR610TrendWindow::kSVSeries }) {
        const QCPRange shown = plot->graph(series)->valueAxis()->range();
        EXPECT_TRUE(shown.contains(trend->Samples().Value(series, newest))) << "series " << series;
    }
    ASSERT_NO_FATAL_FAILURE(ClickLegendEntry(plot, level));
    EXPECT_FALSE(trend->SeriesActive(2)) << "a second click hides it again";
}

// TOT1 and the echo amplitude, ticked in the legend while polling runs: each
// sample takes what its own polling pass read (the totaliser as the device
// counts it), and a series not read in a pass gets no point, never a stale
// or never-read value (0 after a start).
TEST_F(ModelWindowsLine, P350TrendTakesTheTotaliserAndAmplitudeEachPassReads)
{
    TZorHARTNetwork models(nullptr, 4);
    ASSERT_NO_FATAL_FAILURE(Start(models, sim::DeviceKind::P350));
    ASSERT_NO_FATAL_FAILURE(HookProgress(models));
    models.ShowDeviceTrendAblak(0);
    auto* trend = dynamic_cast<THARTZorP350TrendWindow*>(models.GetDevice_(0)->DeviceTrendWin());
    ASSERT_NE(trend, nullptr);
    trend->show();
    const int tot = trend->TOT1SeriesIndex(), ampl = trend->AmplSeriesIndex();
    ASSERT_TRUE(models.DevicesPollingOn_ATMeasWindowMode());
    ASSERT_TRUE(RunUntil([&] { return trend->Samples().SampleCount() >= 2; }, 60000));
    for (int i = 0; i < trend->Samples().SampleCount(); ++i)
        EXPECT_FALSE(trend->Samples().HasValue(tot, i)) << "not ticked yet: no point, sample " << i;

    QCustomPlot* plot = trend->TrendChart();
    ASSERT_NO_FATAL_FAILURE(ClickLegendEntry(plot, plot->graph(tot)));
    int from = trend->Samples().SampleCount();
    ASSERT_TRUE(RunUntil([&] { return trend->Samples().SampleCount() >= from + 3; }, 60000));
    int last = trend->Samples().SampleCount() - 1;
    ASSERT_TRUE(trend->Samples().HasValue(tot, last));
    EXPECT_NEAR(trend->Samples().Value(tot, last), device->Totaliser(1), 0.05) << "the device's count, not 0";

    ASSERT_NO_FATAL_FAILURE(ClickLegendEntry(plot, plot->graph(ampl)));
    from = trend->Samples().SampleCount();
    ASSERT_TRUE(RunUntil([&] { return trend->Samples().SampleCount() >= from + 3; }, 60000));
    ASSERT_NO_FATAL_FAILURE(StopPolling(models));
    last = trend->Samples().SampleCount() - 1;
    ASSERT_TRUE(trend->Samples().HasValue(ampl, last));
    EXPECT_GT(trend->Samples().Value(ampl, last), 10.0) << "the echo amplitude in dB";
    EXPECT_NEAR(trend->Samples().Value(tot, last), device->Totaliser(1), 0.05);
}

// Not a check: shows both P350 windows after a minute of polling for a
// screenshot (TARVO_SHOWCASE_SECONDS keeps them on screen that long).
TEST_F(ModelWindowsLine, P350WindowsShowcase)
{
    const int seconds = qEnvironmentVariableIntValue("TARVO_SHOWCASE_SECONDS");
    if (seconds <= 0)
        GTEST_SKIP() << "set TARVO_SHOWCASE_SECONDS to look at the windows";
    TZorHARTNetwork models(nullptr, 4);
    ASSERT_NO_FATAL_FAILURE(Start(models, sim::DeviceKind::P350));
    ASSERT_NO_FATAL_FAILURE(HookProgress(models));
    models.ShowDeviceMeroAblak(0, 0, 0);
    models.ShowDeviceTrendAblak(0);
    auto* meas = dynamic_cast<THARTZorP350MeasWForm*>(models.GetDevice_(0)->DeviceMeasWin());
    auto* trend = dynamic_cast<THARTZorP350TrendWindow*>(models.GetDevice_(0)->DeviceTrendWin());
    ASSERT_NE(meas, nullptr);
    ASSERT_NE(trend, nullptr);
    meas->move(10, 10);
    trend->move(10, 330);
    trend->SetAllPanelsVisible(true);
    trend->SetSeriesActive(trend->TOT1SeriesIndex(), true);
    trend->SetSeriesActive(2, true);
    trend->LegendClicked();
    trend->SetAutoScroll(true);
    ASSERT_TRUE(models.DevicesPollingOn_ATMeasWindowMode());
    RunFor(seconds * 1000);
    ASSERT_NO_FATAL_FAILURE(StopPolling(models));
    EXPECT_GT(trend->Samples().SampleCount(), 0);
}

} // namespace
