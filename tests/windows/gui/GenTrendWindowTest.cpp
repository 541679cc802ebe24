// The trend window base: series and axes a model window adds, zoom and
// scroll, recording into the archive, the close rules and the panels.
#include "common/ArchiveSettingsUser.h"
#include "common/DiagramSettingsUser.h"
#include "windows/ArchiveCheckListFrame.h"
#include "windows/ArchiveSettingsForm.h"
#include "windows/DiagramSeriesSettingsFrame.h"
#include "windows/GenTrendWindow.h"
#include "windows/TrendEnvelopeView.h"

#include "core/IniFile.h"
#include "core/MessageService.h"
#include "core/ProgramSettingsFile.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QDate>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QToolButton>
#include <QTemporaryDir>
#include <QTest>
#include <QKeyEvent>
#include <gtest/gtest.h>
#include <qcustomplot.h>

#include <cmath>
#include <deque>
#include <limits>

namespace {

// TDateTime counts in days, so a second is 1/86400; T0() + 10 * kSecond is 12:00:10.
constexpr double kSecond = 1.0 / 86400.0;
// Computed when first used: the date origin is itself a static of another library.
TDateTime T0()
{
    static const TDateTime t = EncodeDateTime(2026, 5, 1, 12, 0, 0);
    return t;
}

// A model window as the device models build them: one added axis per side
// and two more series; samples come from a queue instead of a device.
class TTestTrendWindow : public TGenTrendWindow {
public:
    TTestTrendWindow()
        : TGenTrendWindow(nullptr, 3, 1)
    {
    }
    // Tests fill this with braces, so the field order matters: time first, then the values in the
    // order of series 0 to 3.
    struct Sample {
        TDateTime time;
        double pv, current, level, temperature;
    };
    std::deque<Sample> Pending;
    // Counts the calls of RefreshSeriesUnits, so that a test can tell whether recording asked for
    // the units.
    int UnitRefreshes = 0;

    using TGenTrendWindow::AddNewAxis;
    using TGenTrendWindow::AddNewSeries;

protected:
    // Axes come first because each series is attached by the index AddNewAxis returns. The base
    // window already has PV and Current as series 0 and 1, so Level becomes 2 and Temperature 3.
    // Level gets an automatic axis on the left, Temperature one fixed at -40 to 85 on the right.
    void CreateExtraAxesAndSeries() override
    {
        const int level = AddNewAxis(QStringLiteral("Axis_Level"), QStringLiteral("Level"), true, 0, 0, 0.01, true,
                                     TColors::clBlue, -55, false);
        const int temperature = AddNewAxis(QStringLiteral("Axis_Temp"), QStringLiteral("Temperature"), true, -40, 85,
                                           1, false, TColors::clFuchsia, -55, true);
        AddNewSeries(QStringLiteral("Series_Level"), QStringLiteral("Level"), TColors::clBlue, 1, false, level,
                     QStringLiteral("#.###"));
        AddNewSeries(QStringLiteral("Series_Temp"), QStringLiteral("Temperature"), TColors::clFuchsia, 1, false,
                     temperature, QStringLiteral("#.#"));
    }
    // Takes one sample off the queue per call and returns false when none is left. All four series
    // are given the one time that SetLastUpdateTime returns, so their points stay aligned.
    bool AddNewMeasValues() override
    {
        if (Pending.empty())
            return false;
        const Sample s = Pending.front();
        Pending.pop_front();
        const TDateTime t = SetLastUpdateTime(s.time);
        AddSeriesXY(0, {}, t, s.pv);
        AddSeriesXY(1, {}, t, s.current);
        AddSeriesXY(2, {}, t, s.level);
        AddSeriesXY(3, {}, t, s.temperature);
        return true;
    }
    // Series 1 is left out on purpose of this list: Current already has its mA from the base
    // window.
    void RefreshSeriesUnits() override
    {
        ++UnitRefreshes;
        SetSeriesMeasureUnit(QStringLiteral("m"), 0);
        SetSeriesMeasureUnit(QStringLiteral("m"), 2);
        SetSeriesMeasureUnit(QStringLiteral("°C"), 3);
    }
};

// sendEvent hands the key straight to the widget and returns once it is handled, so callers can
// check the result on the next line. No release event follows.
void PressKeyDown(QWidget* widget, int key)
{
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &press);
}

// Matches the exact text, and only buttons that are not hidden inside the window. A button on a
// hidden panel therefore gives nullptr, which the panel test uses to tell that the panel is gone.
QPushButton* ButtonOf(QWidget* window, const QString& text)
{
    for (QPushButton* b : window->findChildren<QPushButton*>())
        if (b->text() == text && b->isVisibleTo(window))
            return b;
    return nullptr;
}

class GenTrendWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // Creation needs its own call after construction: a virtual call made in the base
        // constructor would not reach the CreateExtraAxesAndSeries of the test window.
        window.EnsureSeriesCreated();
        // Reports a fixed 1 GiB (1 << 30 bytes) free, so that recording does not depend on the
        // disk the tests run on.
        window.Archive()->FreeSpaceSource = [](const QString&) { return qint64(1) << 30; };
    }
    // Sample i lies i seconds after from, with PV 1 + i, Current 4 + i, Level i / 2 and
    // Temperature 20 + i; the third one is 3, 6, 1 and 22. The values start over on each call,
    // only the times move with from.
    void AddSamples(int n, TDateTime from = T0())
    {
        for (int i = 0; i < n; ++i)
            window.Pending.push_back({ from + i * kSecond, 1.0 + i, 4.0 + i, 0.5 * i, 20.0 + i });
        // Ends only because each update takes samples off the queue through AddNewMeasValues.
        while (!window.Pending.empty())
            window.UpdateMeasValues(12);
    }
    // Runs the archive settings dialog as a user would: path typed, Ok pressed.
    void SetArchivePath(const QString& path)
    {
        // Only stores the runner; the path is entered when the window opens the dialog. Call this
        // before StartRecording.
        messages.FormRunner = archiveuser::Runner(path);
    }
    // Shown with every panel; the buttons panel's "Diagram settings".
    QPushButton* ShowWithAllPanels()
    {
        // The panels must be switched on before the search, since ButtonOf passes over buttons on
        // hidden panels.
        window.SetAllPanelsVisible(true);
        window.show();
        return ButtonOf(&window, QStringLiteral("Diagram settings"));
    }
    // The visible time range in the chart's own unit, seconds since the Unix epoch, not in the
    // days of TDateTime.
    TAxisRange Bottom() const
    {
        return { window.TrendChart()->xAxis->range().lower, window.TrendChart()->xAxis->range().upper };
    }

    // window stands last so that it is destroyed first, while the message service and the
    // directory it may still use exist.
    QTemporaryDir dir;
    TScriptedMessageService messages;
    TMessageServiceScope scope { messages };
    TTestTrendWindow window;
};

TEST_F(GenTrendWindowTest, SeriesAxesAndMenuOfAModelWindow)
{
    ASSERT_EQ(window.SeriesCount(), 4);
    ASSERT_EQ(window.ExtraAxisCount(), 2);
    EXPECT_TRUE(window.IsTrendEmpty());
    for (int i = 0; i < 4; ++i) {
        QAction* a = window.SeriesAction(i);
        ASSERT_NE(a, nullptr);
        // An action carries 100 plus its series index as data. At the start only the two series of
        // the base window are ticked; those the model adds begin hidden.
        EXPECT_EQ(a->data().toInt(), 100 + i);
        EXPECT_EQ(a->shortcut(), QKeySequence(QStringLiteral("Shift+%1").arg(i)));
        EXPECT_EQ(a->isChecked(), i < 2);
    }
    EXPECT_EQ(window.SeriesMenu()->actions().size(), 4);
    // Two axes exist from the model, so three more reach the limit of five; the next call must
    // return -1 and leave the count alone.
    for (int i = 0; i < 3; ++i)
        window.AddNewAxis(QStringLiteral("more"), QStringLiteral("More"), true, 0, 1, 1, true, TColors::clRed, -55, false);
    EXPECT_EQ(window.ExtraAxisCount(), 5);
    EXPECT_EQ(window.AddNewAxis(QStringLiteral("sixth"), QStringLiteral("Sixth"), true, 0, 1, 1, true, TColors::clRed,
                                -55, false),
              -1);
    EXPECT_EQ(window.ExtraAxisCount(), 5) << "a sixth axis is never added";
    // The archive knows every series, Current with its unit.
    const TDataFieldsMapping* map = window.ArchiveSettingsForm()->Settings()->DataFieldsMap();
    ASSERT_EQ(map->Count(), 4);
    EXPECT_EQ(map->GetItem(1)->MeasureUnit(), QStringLiteral("mA"));
    EXPECT_EQ(map->GetItem(2)->SeriesName(), QStringLiteral("Series_Level"));
    // A series hidden in the chart starts unticked in the archive as well, so its column is
    // missing from a recording until someone ticks it.
    EXPECT_FALSE(map->GetItem(2)->Active());
}

TEST_F(GenTrendWindowTest, ActiveAddedAxesWidenTheMargins)
{
    QCPAxisRect* rect = window.TrendChart()->axisRect();
    // 10 pixels is the plain margin; while an added axis is shown, its side grows by the 55 given
    // to AddNewAxis, to 65.
    EXPECT_EQ(rect->minimumMargins().left(), 10);
    EXPECT_EQ(rect->minimumMargins().right(), 10);
    EXPECT_FALSE(window.ExtraAxis(0)->visible());
    window.SeriesAction(2)->trigger(); // Level, on an added left axis
    EXPECT_TRUE(window.SeriesActive(2));
    EXPECT_EQ(rect->minimumMargins().left(), 10 + 55);
    EXPECT_EQ(rect->minimumMargins().right(), 10);
    EXPECT_TRUE(window.ExtraAxis(0)->visible());
    window.ShowAllSeries(true);
    EXPECT_EQ(rect->minimumMargins().right(), 10 + 55);
    // Hiding all also unticks the series of the base window, not just the added ones.
    window.ShowAllSeries(false);
    EXPECT_FALSE(window.ExtraAxis(0)->visible());
    EXPECT_FALSE(window.SeriesAction(0)->isChecked());
}

TEST_F(GenTrendWindowTest, SamplesDrawAndUnitsGoToTitlesAndArchive)
{
    AddSamples(3);
    EXPECT_FALSE(window.IsTrendEmpty());
    EXPECT_EQ(window.TrendChart()->graph(0)->dataCount(), 3);
    EXPECT_EQ(window.TrendChart()->graph(3)->dataCount(), 3) << "hidden series still collect";
    // Three samples from 12:00:00 on, one a second, end at 12:00:02; the count is padded to two
    // digits.
    EXPECT_EQ(window.LastUpdateLabel()->text(), QStringLiteral("12:00:02"));
    EXPECT_EQ(window.TrendSizeLabel()->text(), QStringLiteral("03"));
    EXPECT_TRUE(window.BottomAxisAutomatic());
    // The Current axis is fixed with its top at 22: the samples only reach 6, so a fitted axis
    // would end lower.
    EXPECT_DOUBLE_EQ(window.TrendChart()->yAxis2->range().upper, 22);
    EXPECT_EQ(window.TrendChart()->yAxis2->label(), QStringLiteral("Current [mA]"));
}

TEST_F(GenTrendWindowTest, ZoomButtonsScrollBarAndReset)
{
    AddSamples(101);
    EXPECT_FALSE(window.HorizScrollBar()->isEnabled()) << "automatic axis";
    const TAxisRange whole = Bottom();
    window.ZoomIn();
    EXPECT_FALSE(window.BottomAxisAutomatic());
    // One step divides the width by 1.05, so a width of 100 seconds would become about 95.24.
    EXPECT_NEAR(Bottom().Width(), whole.Width() * 100 / 105, 1e-6);
    EXPECT_TRUE(window.HorizScrollBar()->isEnabled());
    // If each step shrinks alike, 31 of them leave 1 / 1.05^31, about 22 % of the whole, which
    // gives the scroll bar room to move.
    for (int i = 0; i < 30; ++i)
        window.ZoomIn();
    const TAxisRange zoomed = Bottom();

    window.HorizScrollBar()->setValue(0); // to the oldest samples, same width
    EXPECT_NEAR(Bottom().Min, whole.Min, 1e-3);
    EXPECT_NEAR(Bottom().Width(), zoomed.Width(), 1e-6);

    window.TrendChart()->setFocus();
    PressKeyDown(window.TrendChart(), Qt::Key_Right);
    EXPECT_NEAR(Bottom().Min, whole.Min + zoomed.Width() / 100, 1e-6) << "1 % of the visible width";
    // The first press takes back the step to the right; the second would pass the first sample and
    // must stop there.
    PressKeyDown(window.TrendChart(), Qt::Key_Left);
    PressKeyDown(window.TrendChart(), Qt::Key_Left);
    EXPECT_NEAR(Bottom().Min, whole.Min, 1e-6) << "never before the first sample";
    EXPECT_EQ(window.HorizScrollBar()->value(), 0);

    window.ResetZoom();
    EXPECT_TRUE(window.BottomAxisAutomatic());
    EXPECT_FALSE(window.HorizScrollBar()->isEnabled());
    EXPECT_NEAR(Bottom().Width(), whole.Width(), 1e-6);
}

TEST_F(GenTrendWindowTest, OnePointOnAManualAxisKeepsTheScrollBarSane)
{
    // A single point spans no time, and a scroll position worked out by dividing by that span
    // would be infinite or NaN. Moving the bar must still leave a finite range with its ends in
    // order.
    AddSamples(1);
    window.ZoomIn();
    ASSERT_TRUE(window.HorizScrollBar()->isEnabled());
    EXPECT_EQ(window.HorizScrollBar()->value(), 0);
    window.HorizScrollBar()->setValue(50);
    EXPECT_TRUE(std::isfinite(Bottom().Min));
    EXPECT_TRUE(std::isfinite(Bottom().Max));
    EXPECT_LT(Bottom().Min, Bottom().Max);
}

TEST_F(GenTrendWindowTest, AutoScrollFollowsTheNewestPoint)
{
    AddSamples(10);
    window.ZoomIn();
    const double width = Bottom().Width();
    window.SetAutoScroll(true);
    // The gap after the first ten samples makes the axis jump rather than creep.
    AddSamples(1, T0() + 20 * kSecond);
    // The right end stands one second past the newest sample, at 12:00:21. The subtraction and the
    // factor 86400 turn days into the chart's seconds since 1970.
    EXPECT_NEAR(Bottom().Max, (T0() + 21 * kSecond - kUnixEpochDateTime) * 86400, 1e-3);
    EXPECT_NEAR(Bottom().Width(), width, 1e-6);
    // The earlier ZoomIn had made the axis manual; leaving auto scroll makes it automatic again
    // instead of going back to that zoom.
    window.SetAutoScroll(false);
    EXPECT_TRUE(window.BottomAxisAutomatic());
}

TEST_F(GenTrendWindowTest, ValueAxesFollowTheSamplesUnderAutoScrollUntilTheUserZooms)
{
    window.SetAutoScroll(true);
    AddSamples(5); // PV 1..5
    const QCPAxis* pv = window.TrendChart()->yAxis;
    EXPECT_LE(pv->range().lower, 1.0);
    EXPECT_GE(pv->range().upper, 5.0);
    // Only PV leaves its former range of 1 to 5, and the axis has to take in 250 with this very
    // update.
    window.Pending.push_back({ T0() + 10 * kSecond, 250.0, 12.0, 1.0, 20.0 });
    window.UpdateMeasValues(12);
    EXPECT_GE(pv->range().upper, 250.0) << "a value off the first range is drawn in view";

    window.ZoomIn();
    const QCPRange zoomed = pv->range();
    // Auto scroll is still on here, so this shows that it moves the time axis only and leaves a
    // zoomed value axis alone.
    window.Pending.push_back({ T0() + 11 * kSecond, 9000.0, 12.0, 1.0, 20.0 });
    window.UpdateMeasValues(12);
    EXPECT_DOUBLE_EQ(pv->range().upper, zoomed.upper) << "a zoom holds the value axis";
    window.ResetZoom();
    // The 9000 was collected while out of view, so resetting fits it in without a further sample.
    EXPECT_GE(pv->range().upper, 9000.0);
}

// The value axes come from ranges kept while sampling; they must be what the
// chart's own scan over all points of the visible series gives.
TEST_F(GenTrendWindowTest, AutomaticValueAxesEqualAFullRescan)
{
    QCustomPlot* chart = window.TrendChart();
    // Reads the range the window keeps, lets the chart scan the visible series itself, and
    // compares both ends exactly, with no tolerance. rescale overwrites the axis, so after this
    // check the axis holds the result of the scan.
    const auto expectAsRescan = [&](const char* when) {
        for (QCPAxis* axis : { chart->yAxis, window.ExtraAxis(0) }) {
            const QCPRange kept = axis->range();
            axis->rescale(true);
            EXPECT_EQ(kept.lower, axis->range().lower) << when << ", axis " << axis->label().toStdString();
            EXPECT_EQ(kept.upper, axis->range().upper) << when << ", axis " << axis->label().toStdString();
        }
        EXPECT_EQ(window.ExtraAxis(1)->range(), QCPRange(-40, 85)) << when << ": a manual axis stays";
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    int second = 0;
    const auto sample = [&](double pv, double level) {
        // Braces are evaluated left to right, so second has already been raised when the
        // temperature reads it: the first sample is at T0() with 201. All temperatures lie above
        // 85, so a fixed axis that gave way would show at once.
        window.Pending.push_back({ T0() + second++ * kSecond, pv, 12.0, level, 200.0 + second });
        window.UpdateMeasValues(12);
    };
    // Level starts hidden; without this its axis would have no visible series to scan.
    window.ShowAllSeries(true);
    // Every ninth Level is NaN, beginning with the very first sample, so the kept range must also
    // start properly from a missing value.
    for (int i = 0; i < 50; ++i)
        sample(std::sin(i / 7.0) * 30, i % 9 == 0 ? nan : 2.0 + std::cos(i / 5.0));
    expectAsRescan("after appends");
    // PV drops far below its -30 to 30 and Level below its 1 to 3; the next sample then raises
    // Level to 40 beside a NaN for PV. Each series must widen on its own.
    sample(-500, 1e-3);
    sample(nan, 40);
    expectAsRescan("after a spike each way and NaNs");

    window.SetSeriesActive(0, false);
    const QCPRange pvBefore = chart->yAxis->range();
    // Still collected although hidden, which matters for the step after next.
    sample(9000, 41);
    EXPECT_EQ(chart->yAxis->range(), pvBefore) << "a hidden series moves no axis";
    expectAsRescan("with PV hidden");
    window.SetSeriesActive(0, true);
    sample(1, 1);
    // The rescan now meets the 9000 that arrived while PV was hidden, so the kept range must have
    // taken it in at the time.
    expectAsRescan("with PV shown again");

    // Clearing must drop the kept ranges together with the points, or -500 and 9000 would go on
    // stretching the axis.
    window.ClearDiagram();
    for (int i = 0; i < 3; ++i)
        sample(0.25, 7.5); // constant: the scan centres it in the axis' width
    expectAsRescan("after a clear, constant values");
    EXPECT_LT(chart->yAxis->range().upper, 9000) << "the cleared samples no longer count";
    sample(0.5, 7.0);
    expectAsRescan("after a clear, new values");
}

// Antialiasing only while the visible part of a line has no more points than pixels across.
TEST_F(GenTrendWindowTest, DenseLinesAreDrawnWithoutAntialiasing)
{
    window.resize(900, 600);
    window.show();
    QCustomPlot* chart = window.TrendChart();
    // The choice is made before a replot lays out, with the width the last one left.
    const auto replot = [chart] {
        chart->replot();
        chart->replot();
    };
    AddSamples(3);
    replot();
    EXPECT_TRUE(chart->graph(0)->antialiased());
    const int pixels = chart->axisRect()->width();
    // Guards the last step, where about thirty points must be fewer than the pixels across.
    ASSERT_GT(pixels, 100);
    // One point a second and two points for each pixel: too dense for antialiasing while the whole
    // trend is in view.
    AddSamples(2 * pixels, T0() + 10 * kSecond);
    replot();
    EXPECT_FALSE(chart->graph(0)->antialiased());
    EXPECT_TRUE(chart->plottingHints().testFlag(QCP::phFastPolylines)) << "thin dense lines: segment by segment";
    // Only graph 1 is widened, yet the hint belongs to the whole plot, so one thick line is enough
    // to switch it off.
    QPen thick = chart->graph(1)->pen();
    thick.setWidth(3);
    chart->graph(1)->setPen(thick);
    replot();
    EXPECT_FALSE(chart->plottingHints().testFlag(QCP::phFastPolylines)) << "a thick line keeps its joins";
    // Index 20 lies in the long second run, beyond its start, so thirty seconds from there hold
    // about 31 points.
    const double from = chart->graph(0)->data()->at(20)->key;
    chart->xAxis->setRange(from, from + 30); // thirty seconds in view
    replot();
    EXPECT_TRUE(chart->graph(0)->antialiased());
    EXPECT_FALSE(chart->plottingHints().testFlag(QCP::phFastPolylines));
    window.hide();
}

TEST_F(GenTrendWindowTest, RecordingWritesEachSampleAndSaveTrendCompletesTheFile)
{
    const QString path = dir.filePath(QStringLiteral("trend.csv"));
    SetArchivePath(path);
    // Ticked before recording starts, because the header is written with the columns active then.
    window.ArchiveSettingsForm()->Settings()->DataFieldsMap()->GetItem(2)->SetActive(true); // Level, hidden in the chart
    // Taken before the start, so the recording itself does not write these two; only SaveTrend
    // brings them into the file.
    AddSamples(2);
    ASSERT_TRUE(window.StartRecording()) << messages.AskedTexts().toStdString();
    EXPECT_EQ(window.ArchivePathEdit()->text(), path);
    EXPECT_GE(window.UnitRefreshes, 1) << "units refreshed for the header";
    AddSamples(2, T0() + 10 * kSecond);
    // Counts just the two samples that came while recording.
    EXPECT_EQ(window.SavedRecordsLabel()->text(), QStringLiteral("02"));
    window.StopRecording();
    // Writes the whole trend, so the file now begins with the samples from before the recording.
    ASSERT_TRUE(window.SaveTrend()) << messages.AskedTexts().toStdString();

    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = f.readAll().split('\n');
    // Five lines each ending in CR LF split at the LF into six pieces, the last one empty; the CR
    // stays at the end of each line.
    ASSERT_EQ(lines.size(), 6); // header, four records, nothing after the last CR LF
    EXPECT_EQ(lines[0], QByteArray("Time stamp [yyyy.mm.dd hh:mm:ss];PV [m];Current [mA];Level [m]\r"));
    EXPECT_EQ(lines[1], QByteArray("2026.05.01 12:00:00;1.0000;4.0000;0.0000\r"));
    // The second sample of the second call: values start over there, so i = 1 gives PV 2, Current
    // 5 and Level 0.5.
    EXPECT_EQ(lines[4], QByteArray("2026.05.01 12:00:11;2.0000;5.0000;0.5000\r"));
    EXPECT_EQ(window.SavedRecordsLabel()->text(), QStringLiteral("04"));
}

// The archive file deleted between Stop and Start: the records go into a new
// file with its header, and the panel counts what that file holds.
TEST_F(GenTrendWindowTest, StartAfterTheArchiveWasDeletedCountsWhatTheNewFileHolds)
{
    const QString path = dir.filePath(QStringLiteral("gone.csv"));
    SetArchivePath(path);
    ASSERT_TRUE(window.StartRecording()) << messages.AskedTexts().toStdString();
    AddSamples(3);
    EXPECT_EQ(window.SavedRecordsLabel()->text(), QStringLiteral("03"));
    window.StopRecording();
    ASSERT_TRUE(QFile::remove(path));
    ASSERT_TRUE(window.StartRecording()) << messages.AskedTexts().toStdString();
    AddSamples(1, T0() + 10 * kSecond);
    // Read while recording is still on, so the header and the record must already have reached the
    // file.
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    // Level and Temperature have no column, being hidden and so not active in the archive.
    EXPECT_EQ(bytes, QByteArray("Time stamp [yyyy.mm.dd hh:mm:ss];PV [m];Current [mA]\r\n"
                                "2026.05.01 12:00:10;1.0000;4.0000\r\n"));
    // Would read 04 if the count ran on from the deleted file.
    EXPECT_EQ(window.SavedRecordsLabel()->text(), QStringLiteral("01"));
    EXPECT_EQ(window.FileSizeLabel()->text(), TTrendArchive::FormatByteSize(bytes.size()));
    window.StopRecording();
}

// A sample comes from the network's reply handler: a message box opened there
// would hold the polling of every device (and every other window's recording)
// until it is closed. What a sample's record reports is said after it.
TEST_F(GenTrendWindowTest, ARecordThatFailsDuringASampleIsSaidAfterTheSample)
{
    SetArchivePath(dir.filePath(QStringLiteral("late.csv")));
    ASSERT_TRUE(window.StartRecording()) << messages.AskedTexts().toStdString();
    AddSamples(1);
    ASSERT_EQ(window.Archive()->SavedRecordNum(), 1);
    // Ten bytes free are too few for the next record, which makes the recording stop by itself
    // inside the update.
    window.Archive()->FreeSpaceSource = [](const QString&) { return qint64(10); };
    AddSamples(1, T0() + 5 * kSecond);
    EXPECT_FALSE(window.Archive()->RecordingOn());
    // No events have been processed since the failure, so a message found here would have been
    // opened within the sample.
    EXPECT_TRUE(messages.Asked.empty()) << "asked inside the sample: " << messages.AskedTexts().toStdString();
    // The message was queued, and this pass is what brings it up.
    QCoreApplication::processEvents();
    EXPECT_TRUE(messages.AskedTexts().contains(QStringLiteral("not enough free disk space to continue the recording")))
        << messages.AskedTexts().toStdString();
}

// The trend windows of two devices do not open over each other.
TEST_F(GenTrendWindowTest, ASecondTrendWindowOpensBesideTheFirst)
{
    window.Show();
    TTestTrendWindow second;
    second.Show();
    const QPoint a = window.pos(), b = second.pos();
    // A shift of 16 pixels in one direction is enough, so that both windows can be told apart and
    // reached.
    EXPECT_TRUE(std::abs(a.x() - b.x()) >= 16 || std::abs(a.y() - b.y()) >= 16)
        << a.x() << "," << a.y() << " and " << b.x() << "," << b.y();
    second.hide();
}

// A window the user maximized and then minimized (a message of the archive
// brings it to the front) comes back maximized, not at its normal size.
TEST_F(GenTrendWindowTest, ShowRestoresAMinimizedWindowToItsFormerState)
{
    for (const bool maximized : { true, false }) {
        SCOPED_TRACE(maximized ? "maximized" : "normal");
        window.Show();
        if (maximized)
            window.showMaximized();
        // Minimizing from the maximized state must keep that state underneath; Show may take away
        // only the minimized part.
        window.showMinimized();
        ASSERT_TRUE(window.isMinimized());
        window.Show();
        EXPECT_FALSE(window.isMinimized());
        EXPECT_TRUE(window.isVisible());
        EXPECT_EQ(window.isMaximized(), maximized);
        // The same window serves both rounds, so it is put back to normal size before the next.
        window.showNormal();
    }
}

// With every panel shown the chart is narrow: the legend wraps rather than cut
// its texts, and the time axis asks for fewer labels rather than overprint them.
TEST_F(GenTrendWindowTest, NarrowChartShowsWholeLegendTextsAndTimeLabelsApart)
{
    AddSamples(40);
    window.ShowAllSeries(true);
    window.SetAllPanelsVisible(true);
    QCustomPlot* plot = window.TrendChart();
    for (const int width : { 700, 900, 1300 }) {
        window.resize(width, 600);
        window.show();
        QCoreApplication::processEvents();
        // Some drawing choices use the width left by the previous replot, so the first one lays
        // out at the new size and the second draws with it.
        plot->replot(QCustomPlot::rpImmediateRefresh);
        plot->replot(QCustomPlot::rpImmediateRefresh);
        for (int i = 0; i < plot->legend->itemCount(); ++i) {
            QCPAbstractLegendItem* item = plot->legend->item(i);
            // An entry narrower than its minimum hint would have its text cut; the next check
            // makes sure it was not kept whole by running out of the view.
            EXPECT_GE(item->outerRect().width(), item->minimumOuterSizeHint().width())
                << "width " << width << ": legend entry " << i << " is cut";
            EXPECT_LE(item->outerRect().right(), plot->viewport().right()) << "width " << width << ", entry " << i;
        }
        QVector<double> ticks;
        QVector<QString> labels;
        // Asks the ticker directly for the positions and labels of the current range, since both
        // are needed side by side.
        plot->xAxis->ticker()->generate(plot->xAxis->range(), plot->locale(), QLatin1Char('g'), 6, ticks, nullptr,
                                        &labels);
        const QFontMetrics metrics(plot->xAxis->tickLabelFont());
        int widest = 0;
        for (const QString& label : labels)
            for (const QString& part : label.split(QLatin1Char('\n')))
                widest = std::max(widest, metrics.horizontalAdvance(part));
        int shown = 0;
        for (int i = 0; i < ticks.size(); ++i) {
            if (!plot->xAxis->range().contains(ticks[i]))
                continue;
            ++shown;
            // The ticker may also give ticks outside the range, whose labels are not drawn; only
            // two neighbours in view are compared.
            if (i == 0 || !plot->xAxis->range().contains(ticks[i - 1]))
                continue;
            // Labels are centred on their ticks, so two of the widest stay apart only if the ticks
            // are further apart than one full width.
            const double apart = plot->xAxis->coordToPixel(ticks[i]) - plot->xAxis->coordToPixel(ticks[i - 1]);
            EXPECT_GT(apart, widest) << "width " << width << ": time labels " << i - 1 << " and " << i << " overlap";
        }
        // Without this, an axis showing no labels at all would pass the overlap check.
        EXPECT_GE(shown, 1) << "width " << width;
    }
}

TEST_F(GenTrendWindowTest, ClosingWhileRecordingHidesOrAsks)
{
    SetArchivePath(dir.filePath(QStringLiteral("t.csv")));
    ASSERT_TRUE(window.StartRecording());
    // With this setting closing the window only hides it, so there is no reason to ask about the
    // running recording.
    window.SetCloseSettings(twcs_WinCloseHide);
    int closes = 0;
    window.OnTrendWinClose = [&](TObject*) { ++closes; };
    window.show();
    QCoreApplication::processEvents();
    ASSERT_TRUE(window.isVisible());
    window.close();
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(closes, 1);
    EXPECT_TRUE(messages.Asked.empty()) << "hiding asks nothing";
    EXPECT_TRUE(window.Archive()->RecordingOn()) << "recording goes on";

    // Destroying the window would end the recording, so CanFree asks each time: No keeps the
    // window, Yes lets it go. One answer is scripted for each question.
    messages.Answers = { mb_No };
    EXPECT_FALSE(window.CanFree());
    messages.Answers = { mb_Yes };
    EXPECT_TRUE(window.CanFree());
    EXPECT_EQ(messages.Asked.size(), 2u);
}

TEST_F(GenTrendWindowTest, ClearDiagramOnlyWhenIdle)
{
    SetArchivePath(dir.filePath(QStringLiteral("c.csv")));
    AddSamples(3);
    ASSERT_TRUE(window.StartRecording());
    // The trend must survive this call: a running recording blocks the clear, and the same call
    // works once it has stopped.
    window.ClearDiagram();
    EXPECT_FALSE(window.IsTrendEmpty()) << "refused while recording";
    window.StopRecording();
    window.ClearDiagram();
    EXPECT_TRUE(window.IsTrendEmpty());
    EXPECT_EQ(window.TrendChart()->graph(1)->dataCount(), 0);
    EXPECT_EQ(window.TrendSizeLabel()->text(), QStringLiteral("-"));
}

// The time axis of an empty trend shows the time now (today's date), not the
// chart's zero in 1970; with samples, their times.
TEST_F(GenTrendWindowTest, AnEmptyTrendsTimeAxisShowsTodayNot1970)
{
    QCustomPlot* chart = window.TrendChart();
    const auto shownTimes = [&] {
        // Gives an empty text if the axis draws no labels, which then fails the search for today's
        // date instead of passing unnoticed.
        chart->replot(QCustomPlot::rpImmediateRefresh);
        return chart->xAxis->tickLabels() ? chart->xAxis->tickVectorLabels().join(QLatin1Char(' ')) : QString();
    };
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // The date is taken before and after the replot, so a run across midnight still matches one of
    // them.
    const QString before = QDate::currentDate().toString(QStringLiteral("yyyy.MM.dd"));
    const QString empty = shownTimes();
    const QString after = QDate::currentDate().toString(QStringLiteral("yyyy.MM.dd"));
    EXPECT_FALSE(empty.contains(QStringLiteral("1970"))) << empty.toStdString();
    EXPECT_TRUE(empty.contains(before) || empty.contains(after)) << empty.toStdString();
    AddSamples(3);
    const QString times = shownTimes();
    EXPECT_TRUE(times.contains(QStringLiteral("2026.05.01"))) << times.toStdString();
}

TEST_F(GenTrendWindowTest, ArchiveSettingsRefuseSeparatorsThatBreakTheFile)
{
    TArchiveSettingsForm* form = window.ArchiveSettingsForm();
    // With a comma for both, 1,5 and 2 would be written as 1,5,2 and read back as three fields.
    form->DecimalSeparatorEdit->setText(QStringLiteral(","));
    form->ListSeparatorEdit->setText(QStringLiteral(","));
    EXPECT_FALSE(form->StoreEdits());
    EXPECT_TRUE(messages.AskedTexts().contains(QStringLiteral("Format error!")));
    // The refused edits must not reach the settings, not even one of the two.
    EXPECT_NE(form->Settings()->CSV_FileSettings()->ListItemSeparator(),
              form->Settings()->CSV_FileSettings()->DecimalSeparator());
    form->ListSeparatorEdit->setText(QStringLiteral(";"));
    EXPECT_TRUE(form->StoreEdits());
    // A decimal comma is fine as long as the list separator differs from it.
    EXPECT_EQ(form->Settings()->CSV_FileSettings()->ListItemSeparator(), QLatin1Char(';'));
    EXPECT_EQ(form->Settings()->CSV_FileSettings()->DecimalSeparator(), QLatin1Char(','));
}

// The dialog shows each axis as the chart draws it (title colour, fixed or
// automatic scale); Ok changes only what the user touched.
TEST_F(GenTrendWindowTest, DiagramSettingsShowTheChartAsDrawnAndChangeOnlyWhatTheUserTouched)
{
    AddSamples(5);
    QPushButton* settings = ShowWithAllPanels();
    ASSERT_NE(settings, nullptr);
    QCustomPlot* plot = window.TrendChart();
    const std::string before = diagramuser::PlotLook(plot);
    // The same description with the PV axis left out, for the later check that nothing else was
    // changed.
    const std::string beforeButPV = diagramuser::PlotLook(plot, plot->yAxis);

    using namespace diagramuser;
    // The body runs only when the click below opens the dialog.
    messages.FormRunner = Runner([](TGenDiagramSettingsForm* form) {
        auto* pv = PageFrame<TDiagramAxisSettingsFrame>(form, QStringLiteral("PV Axis"));
        auto* current = PageFrame<TDiagramAxisSettingsFrame>(form, QStringLiteral("Current Axis"));
        auto* temperature = PageFrame<TDiagramAxisSettingsFrame>(form, QStringLiteral("Temperature Axis"));
        // A failed ASSERT leaves only this lambda, not the test; the count of forms run is checked
        // outside for the same reason.
        ASSERT_TRUE(pv && current && temperature);
        EXPECT_EQ(pv->AxisColor(), TColors::clRed) << "the title is drawn red";
        EXPECT_TRUE(pv->ScalesAutomatic_CheckBox->isChecked());
        EXPECT_EQ(current->AxisColor(), TColors::clGreen);
        for (const TDiagramAxisSettingsFrame* fixed : { current, temperature }) {
            EXPECT_FALSE(fixed->ScalesAutomatic_CheckBox->isChecked());
            EXPECT_FALSE(fixed->ScalesAutoMinimum_CheckBox->isChecked()) << "a fixed axis has no automatic end";
            EXPECT_FALSE(fixed->ScalesAutoMaximum_CheckBox->isChecked());
        }
        EXPECT_EQ(current->ScalesMaximumValue(), 22);
        EXPECT_EQ(temperature->ScalesMinimumValue(), -40);
        EXPECT_EQ(temperature->AxisColor(), TColors::clFuchsia);
    });
    Click(settings);
    ASSERT_EQ(messages.FormsRun.size(), 1u);
    // Guards against the dialog writing its own defaults, or a fixed range in place of an
    // automatic one, over what was never edited.
    EXPECT_EQ(diagramuser::PlotLook(plot), before) << "Ok with nothing changed changes nothing";

    messages.FormRunner = Runner([](TGenDiagramSettingsForm* form) {
        FixScale(PageFrame<TDiagramAxisSettingsFrame>(form, QStringLiteral("PV Axis")), 0, 500);
    });
    Click(settings);
    EXPECT_EQ(plot->yAxis->range(), QCPRange(0, 500));
    EXPECT_EQ(diagramuser::PlotLook(plot, plot->yAxis), beforeButPV) << "the other axes, colours and series stay as they were";
}

// A scale fixed in the dialog holds through samples and zooms until
// "Automatic" is ticked again; a model's fixed axis holds likewise.
TEST_F(GenTrendWindowTest, FixedValueScalesHoldUntilAutomaticIsTickedAgain)
{
    AddSamples(5);
    QPushButton* settings = ShowWithAllPanels();
    ASSERT_NE(settings, nullptr);
    QCustomPlot* plot = window.TrendChart();
    using namespace diagramuser;
    // One Ok swaps the two kinds: the automatic PV axis becomes fixed, the fixed Current axis
    // automatic.
    messages.FormRunner = Runner([](TGenDiagramSettingsForm* form) {
        FixScale(PageFrame<TDiagramAxisSettingsFrame>(form, QStringLiteral("PV Axis")), 0, 500);
        SetChecked(PageFrame<TDiagramAxisSettingsFrame>(form, QStringLiteral("Current Axis"))->ScalesAutomatic_CheckBox,
                   true);
    });
    Click(settings);
    window.ShowAllSeries(true);
    const auto sample = [&](double pv, double current, double temperature) {
        window.Pending.push_back({ T0() + 30 * kSecond, pv, current, 1.0, temperature });
        window.UpdateMeasValues(12);
    };
    // Each value lies beyond its axis: 1000 over 500, 30 over 22, 200 over 85. Only the Current
    // axis may follow.
    sample(1000, 30, 200);
    EXPECT_EQ(plot->yAxis->range(), QCPRange(0, 500)) << "the next sample does not re-fit it";
    EXPECT_GE(plot->yAxis2->range().upper, 30) << "the current axis was made automatic";
    EXPECT_EQ(window.ExtraAxis(1)->range(), QCPRange(-40, 85));
    window.ZoomIn();
    // Reset has to know the fixed scale; fitting to the samples would bring up the 1000.
    window.ResetZoom();
    EXPECT_EQ(plot->yAxis->range(), QCPRange(0, 500)) << "Reset Zoom goes back to the fixed scale";

    messages.FormRunner = Runner([](TGenDiagramSettingsForm* form) {
        auto* pv = PageFrame<TDiagramAxisSettingsFrame>(form, QStringLiteral("PV Axis"));
        EXPECT_EQ(pv->ScalesMaximumValue(), 500);
        SetChecked(pv->ScalesAutomatic_CheckBox, true);
    });
    Click(settings);
    // No new sample has come since the tick, so the axis must be fitted again as part of Ok.
    EXPECT_GE(plot->yAxis->range().upper, 1000) << "automatic again: the samples are in view";
    sample(2000, 12, 20);
    EXPECT_GE(plot->yAxis->range().upper, 2000);
}

// The look and scales set in the dialog are kept in the settings file and
// come back when a trend window opens again.
TEST(GenTrendWindowSettings, TheDiagramLookComesBackFromTheSettingsFile)
{
    QTemporaryDir dir;
    // Names the settings file for every trend window created from here on, so it is set before the
    // first one.
    SettingsFileNameWithPath = dir.filePath(QStringLiteral("0A1B2C3D4E5F.ini"));
    TScriptedMessageService messages;
    TMessageServiceScope scope { messages };
    TColor levelColour = TColors::clNone;
    {
        TTestTrendWindow first;
        first.EnsureSeriesCreated();
        first.SetAllPanelsVisible(true);
        first.show();
        messages.FormRunner = diagramuser::Runner([&](TGenDiagramSettingsForm* form) {
            using namespace diagramuser;
            FixScale(PageFrame<TDiagramAxisSettingsFrame>(form, QStringLiteral("PV Axis")), 0, 500);
            auto* level = PageFrame<TDiagramSeriesSettingsFrame>(form, QStringLiteral("Level Series"));
            ASSERT_NE(level, nullptr);
            levelColour = StepColour(level->SeriesColor_ColorComboBox);
        });
        diagramuser::Click(ButtonOf(&first, QStringLiteral("Diagram settings")));
        // Proves that the colour really changed; otherwise the comparison with the second window
        // would pass with the default.
        ASSERT_NE(levelColour, TColors::clBlue);
    }
    const TIniFile ini(SettingsFileNameWithPath);
    // A fixed scale is stored as 0 for automatic together with its ends.
    EXPECT_EQ(ini.ReadString(QStringLiteral("TrendDiagram.Left_Axis"), QStringLiteral("Axis_Automatic"), {}), "0");
    EXPECT_EQ(ini.ReadFloat(QStringLiteral("TrendDiagram.Left_Axis"), QStringLiteral("Axis_Maximum"), 0), 500);

    TTestTrendWindow second;
    // 1000 is outside 0 to 500, so an axis that came back automatic would show it.
    second.Pending.push_back({ T0(), 1000, 12, 1, 20 });
    second.UpdateMeasValues(12);
    EXPECT_EQ(second.TrendChart()->yAxis->range(), QCPRange(0, 500));
    EXPECT_EQ(second.TrendChart()->graph(2)->pen().color(), TColorToQColor(levelColour));
    EXPECT_EQ(second.TrendChart()->yAxis->labelColor(), QColor(Qt::red)) << "the untouched title colour stays";
    // The name is shared by the whole program and points into a directory that is removed with
    // this test, so it must not reach the next one.
    SettingsFileNameWithPath.clear();
}

// Each of the four panels has its show action under "Panels"; a side panel's
// caption close button hides it.
TEST_F(GenTrendWindowTest, PanelsHaveShowActionsAndSidePanelsACloseButton)
{
    window.resize(1000, 600);
    window.show();
    QCustomPlot* plot = window.TrendChart();
    // The event carries the same point twice, in the chart's and in screen coordinates, as a real
    // click would.
    QContextMenuEvent rightClick(QContextMenuEvent::Mouse, plot->rect().center(), plot->mapToGlobal(plot->rect().center()));
    QApplication::sendEvent(plot, &rightClick);
    QMenu* menu = window.ChartContextMenu();
    // sendEvent has already returned here, so the menu must open without waiting for a choice; a
    // blocking one would hang the test.
    ASSERT_TRUE(menu->isVisible()) << "a right click opens the chart's menu";
    QMenu* panels = nullptr;
    for (QAction* a : menu->actions())
        if (a->menu() && a->text() == QStringLiteral("Panels"))
            panels = a->menu();
    ASSERT_NE(panels, nullptr);
    // Looks the action up by its text; nullptr if the menu has none.
    const auto action = [panels](const char* text) -> QAction* {
        for (QAction* a : panels->actions())
            if (a->text() == QLatin1String(text))
                return a;
        return nullptr;
    };
    menu->hide();
    auto* left = window.findChild<QWidget*>(QStringLiteral("LeftPanel"));
    auto* right = window.findChild<QWidget*>(QStringLiteral("RightPanel"));
    ASSERT_TRUE(left && right);
    // The bottom and buttons panels have no widget here; they are checked after the loop through
    // something that stands on them.
    const std::pair<const char*, QWidget*> shows[] = { { "Show Left Panel", left },
                                                       { "Show Right Panel", right },
                                                       { "Show Bottom Panel", nullptr },
                                                       { "Show Buttons Panel", nullptr } };
    for (const auto& [text, panel] : shows) {
        QAction* show = action(text);
        ASSERT_NE(show, nullptr) << text;
        EXPECT_FALSE(show->isChecked()) << text;
        show->trigger();
        EXPECT_TRUE(show->isChecked()) << text;
        if (panel) {
            EXPECT_TRUE(panel->isVisible()) << text;
        }
    }
    EXPECT_NE(ButtonOf(&window, QStringLiteral("Reset Zoom")), nullptr) << "the buttons panel is shown";
    EXPECT_TRUE(window.ArchivePathEdit()->isVisible()) << "the bottom panel is shown";
    action("Show Buttons Panel")->trigger();
    EXPECT_EQ(ButtonOf(&window, QStringLiteral("Reset Zoom")), nullptr);

    for (QWidget* panel : { left, right }) {
        // The button's name is built from the panel's, for example LeftPanelCloseButton.
        auto* close = panel->findChild<QToolButton*>(panel->objectName() + QStringLiteral("CloseButton"));
        ASSERT_NE(close, nullptr) << panel->objectName().toStdString();
        diagramuser::Click(close);
        EXPECT_FALSE(panel->isVisible()) << panel->objectName().toStdString();
    }
    // Closing by the button must untick the menu action too, or its next trigger would try to hide
    // a hidden panel.
    EXPECT_FALSE(action("Show Left Panel")->isChecked());
    EXPECT_FALSE(action("Show Right Panel")->isChecked());
    EXPECT_TRUE(action("Show Bottom Panel")->isChecked());
}

// A day of samples is drawn from coarser copies: each run of points keeps its
// smallest and largest value at their own times, the coarsest copy that still
// has the points asked for is drawn, and a missing value still breaks the line.
TEST(TrendEnvelope, RunsKeepTheirExtremesInTimeOrderAndTheCoarsestLevelWithEnoughPointsIsChosen)
{
    TTrendEnvelope envelope;
    // 37 and 101 share no factor, so all 64 values differ and each run has just one smallest and
    // one largest. The first run is 0, 37, 74, 10, 47, 84, 20, 57, which keeps 0 at time 0 and 84
    // at time 5.
    const auto value = [](int i) { return double((i * 37) % 101); };
    for (int i = 0; i < 64; ++i)
        envelope.Add(i, value(i));
    // Asks for at least 16 points between times 0 and 63; 64 samples in runs of eight give exactly
    // that.
    QSharedPointer<QCPGraphDataContainer> runsOf8 = envelope.LevelFor(0, 63, 16);
    ASSERT_FALSE(runsOf8.isNull());
    ASSERT_EQ(runsOf8->size(), 16) << "eight runs of eight, two points each";
    for (int run = 0; run < 8; ++run) {
        int low = run * 8, high = run * 8;
        for (int i = run * 8; i < run * 8 + 8; ++i) {
            low = value(i) < value(low) ? i : low;
            high = value(i) > value(high) ? i : high;
        }
        // Run r occupies the places 2r and 2r + 1, ordered by time and not by value: the low may
        // come before or after the high.
        const QCPGraphData first = *(runsOf8->constBegin() + 2 * run);
        const QCPGraphData second = *(runsOf8->constBegin() + 2 * run + 1);
        EXPECT_EQ(first.key, std::min(low, high)) << "run " << run;
        EXPECT_EQ(second.key, std::max(low, high)) << "run " << run;
        EXPECT_EQ(std::min(first.value, second.value), value(low)) << "run " << run;
        EXPECT_EQ(std::max(first.value, second.value), value(high)) << "run " << run;
    }
    // The coarser copies hold one run of all 64 points so far: its two extremes.
    QSharedPointer<QCPGraphDataContainer> coarsest = envelope.LevelFor(0, 63, 2);
    ASSERT_FALSE(coarsest.isNull());
    EXPECT_NE(coarsest, runsOf8) << "the coarsest copy that has enough points";
    EXPECT_EQ(coarsest->size(), 2);
    // One more than the finest copy can offer; a null result is the sign to draw the samples
    // themselves.
    EXPECT_TRUE(envelope.LevelFor(0, 63, 17).isNull()) << "no copy has enough: the full data is drawn";
    // Times 0 to 7 cover one run of eight, whose two points are just enough.
    EXPECT_EQ(envelope.LevelFor(0, 7, 2), runsOf8) << "a narrow range takes a finer copy";

    envelope.Add(64, 1000); // opens a run of eight, and widens the open runs of the coarser copies
    // The ninth run holds a single sample so far and so adds one point, 16 + 1. The pointers
    // fetched earlier refer to the live copies, so no new LevelFor call is needed to see the
    // growth.
    EXPECT_EQ(runsOf8->size(), 17);
    EXPECT_EQ(coarsest->size(), 2);
    // The 1000 replaces the former high, and being the newest it stands last in the run.
    EXPECT_EQ((coarsest->constEnd() - 1)->value, 1000) << "the open run follows each new point";
    envelope.Add(65, std::numeric_limits<double>::quiet_NaN());
    // The NaN must be kept as a point of its own: left out as neither low nor high, it would let
    // the line run on across the gap.
    EXPECT_TRUE(std::isnan((runsOf8->constEnd() - 1)->value)) << "a gap stays a gap";
    envelope.Clear();
    EXPECT_TRUE(envelope.LevelFor(0, 100, 1).isNull());
}

TEST(ArchiveCheckListFrame, TicksFollowTheMappingBothWays)
{
    TDataFieldsMapping map;
    map.AddItem()->SetFieldName(QStringLiteral("PV"));
    TArchiveCheckListFrame frame;
    frame.SetMapping(&map);
    // Added and named after the frame got the mapping, so the list must follow both the new item
    // and its later name.
    map.AddItem()->SetFieldName(QStringLiteral("Current"));
    ASSERT_EQ(frame.List()->count(), 2);
    EXPECT_EQ(frame.List()->item(1)->text(), QStringLiteral("Current"));
    frame.List()->item(0)->setCheckState(Qt::Unchecked);
    EXPECT_FALSE(map.GetItem(0)->Active());
    map.GetItem(1)->SetActive(false);
    EXPECT_EQ(frame.List()->item(1)->checkState(), Qt::Unchecked);
    // Both fields are off by now, one unticked in the list and one through the mapping, so
    // inverting turns both on.
    frame.SelectInvert();
    EXPECT_TRUE(map.GetItem(0)->Active());
    EXPECT_TRUE(map.GetItem(1)->Active());
    // Choosing the visible series makes no sense until a source for them is set, so the action
    // stays hidden.
    EXPECT_FALSE(frame.SelectVisibleSeriesAction()->isVisible());
    // Lists PV as hidden and does not mention Current; a field the list does not name keeps its
    // tick.
    frame.SetSeriesList([] { return std::vector<std::pair<QString, bool>> { { QStringLiteral("PV"), false } }; });
    frame.SelectVisibleSeries();
    EXPECT_FALSE(map.GetItem(0)->Active());
    EXPECT_TRUE(map.GetItem(1)->Active());
    map.DelItem(0);
    EXPECT_EQ(frame.List()->count(), 1);
}

} // namespace
