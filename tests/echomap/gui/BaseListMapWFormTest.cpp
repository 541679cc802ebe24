#include "echomap/BaseListMapWForm.h"
#include "PressKey.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QScrollBar>
#include <gtest/gtest.h>

#include <qcustomplot.h>

namespace {

// Waits for the window's posted first-show work.
void ProcessPosted()
{
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
}

struct FormFixture : ::testing::Test {
    TBaseListMapWForm form;
    TEchoInfoStorageHolder holder;
};

TEST_F(FormFixture, FixedSeriesKeepTheirIndexesTitlesAndMenuItems)
{
    ASSERT_EQ(form.SeriesCount(), 6);
    const char* titles[] = { "Echo list", "Selected Echo", "Echo map", "Threshold", "Noise", "Echo list" };
    const bool active[] = { true, true, true, false, false, false };
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        QAction* item = form.SeriesMenuItem(i);
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->text(), titles[i]);
        EXPECT_EQ(item->data().toInt(), 100 + i);
        EXPECT_EQ(item->shortcut(), QKeySequence(QStringLiteral("Shift+%1").arg(i)));
        EXPECT_EQ(form.IsSeriesActive(i), active[i]);
    }
    EXPECT_EQ(form.DiagramChart().Series[esi_SelectedEchoListBar].Tag, kSelectedEchoSeriesTag);
    EXPECT_EQ(form.minimumSize(), TBaseListMapWForm::MinimumFormSize());
    EXPECT_EQ(form.windowTitle(), "Echo map");
}

TEST_F(FormFixture, NoiseItemFollowsShowNoiseSeriesAndSeries10GetsShiftA)
{
    form.SetShowNoiseSeries(false);
    EXPECT_FALSE(form.SeriesMenuItem(esi_Noise)->isVisible());
    form.SetShowNoiseSeries(true);
    EXPECT_TRUE(form.SeriesMenuItem(esi_Noise)->isVisible());
    for (int i = 0; i < 5; ++i)
        form.AddExtraLineSeries(QStringLiteral("s%1").arg(i), QStringLiteral("S%1").arg(i), Qt::green, 1, true, nullptr, -1);
    ASSERT_EQ(form.SeriesCount(), 11);
    EXPECT_EQ(form.SeriesMenuItem(10)->shortcut(), QKeySequence(QStringLiteral("Shift+A")));
}

TEST_F(FormFixture, NoDataNoticeFollowsTheReads)
{
    form.SetEchoInfoStorageHolder(&holder);
    holder.SetRefreshFlag();
    EXPECT_TRUE(form.NoEchoSignalMsgInfoLabel->isHidden());
    holder.ClearRefreshFlag();
    EXPECT_FALSE(form.NoEchoSignalMsgInfoLabel->isHidden());
    EXPECT_EQ(form.NoEchoSignalMsgInfoLabel->text(), "Attention!\r\nNo echo map data. Please refresh!");
    holder.SetRefreshFlag();
    EXPECT_TRUE(form.NoEchoSignalMsgInfoLabel->isHidden());
    EXPECT_TRUE(form.NoEchoSignalMsgInfoLabel->text().isEmpty());
    holder.EchoMapAt(0)->AddNewItem(uint16_t(10), 0.1, -30.0);
    holder.ClearRefreshFlag();
    EXPECT_TRUE(form.NoEchoSignalMsgInfoLabel->isHidden());
}

TEST_F(FormFixture, FirstShowRefreshesOnceWhenAsked)
{
    int refreshes = 0, firstStarts = 0, afterShows = 0;
    form.OnRefreshStart = [&](QObject*) { ++refreshes; };
    form.OnFirstStartEvent = [&](QObject*) { ++firstStarts; };
    form.OnAfterShowEvent = [&](QObject*) { ++afterShows; };
    form.SetEnabledRefreshAtFirstStart(true);
    form.SetEchoInfoStorageHolder(&holder);
    form.show();
    ProcessPosted();
    form.hide();
    form.show();
    ProcessPosted();
    EXPECT_EQ(refreshes, 1);
    EXPECT_EQ(firstStarts, 1);
    EXPECT_EQ(afterShows, 2);
    // A disabled Refresh does not start a read.
    form.SetRefreshEnabled(false);
    form.Action_Refresh->trigger();
    EXPECT_EQ(refreshes, 1);
}

TEST_F(FormFixture, SecurityLevelSetsTheHoldersAccessLevel)
{
    form.SetEchoInfoStorageHolder(&holder);
    form.SetUserSecurityLevel(52);
    EXPECT_EQ(holder.EchoMapParamInfos()->ActualUserTypeAccessLevel(), uALev_CalUser);
    TEchoInfoStorageHolder other;
    form.SetEchoInfoStorageHolder(&other); // a new holder gets the level too
    EXPECT_EQ(other.EchoMapParamInfos()->ActualUserTypeAccessLevel(), uALev_CalUser);
}

TEST_F(FormFixture, ExtraAxesStopAtFiveAndDeletedPositionsAreReused)
{
    EXPECT_EQ(form.ExtraAxisNum(), 2);
    ASSERT_NE(form.AddExtraAxis("a", "A [m]", true, 0, 10, 1, false, Qt::red, -50, false), nullptr);
    ASSERT_NE(form.AddExtraAxis("b", "B", true, 0, 10, 1, false, Qt::red, -100, false), nullptr);
    ASSERT_NE(form.AddExtraAxis("c", "C", true, 0, 10, 1, false, Qt::red, -20, true), nullptr);
    EXPECT_EQ(form.AddExtraAxis("d", "D", true, 0, 10, 1, false, Qt::red, -150, false), nullptr);
    EXPECT_EQ(form.EDiagramChangedStates() & tsC_ChangedAxisNum, tsC_ChangedAxisNum);
    EXPECT_EQ(form.DeleteExtraAxis("zzz"), 0);
    EXPECT_EQ(form.DeleteExtraAxis("a"), 1);
    auto poz = form.ExtraAxisPozVekt();
    EXPECT_EQ(poz[2].AxisName, "b");
    EXPECT_EQ(poz[4].AxisName, "");
    ASSERT_NE(form.AddExtraAxis("e", "E", true, 0, 10, 1, false, Qt::red, -70, false), nullptr);
    poz = form.ExtraAxisPozVekt();
    EXPECT_EQ(poz[4], (TAxisPozVektType { -70, "e" }));
}

// The margins give each extra axis in use its 55 px beside the chart's own
// axis (the arranged margins are the least); the chart stacks the extra axis
// outside the left axis, so neither draws over the other's labels.
TEST_F(FormFixture, MarginsFollowTheAxesInUse)
{
    form.resize(900, 600);
    form.show();
    form.AddExtraAxis("a", "A", true, 0, 10, 1, false, Qt::red, -50, false);
    const int s = form.AddExtraLineSeries("sa", "SA", Qt::red, 1, true, nullptr, 2);
    ASSERT_EQ(s, 6);
    form.EchoListMapChart->replot();
    QCPAxisRect* rect = form.EchoListMapChart->axisRect();
    EXPECT_EQ(rect->minimumMargins().right(), 10);
    EXPECT_EQ(rect->minimumMargins().left(), 10 + 55 + 50);
    EXPECT_GE(rect->margins().left(), 10 + 55 + 50);
    EXPECT_GE(rect->margins().right(), 10);
    QCPAxis* extra = form.CustomAxis(2);
    EXPECT_GT(extra->offset(), 20) << "outside the left axis's labels";
    EXPECT_LE(extra->offset(), rect->margins().left());
    form.SetLeftManginInPixel(30);
    form.EchoListMapChart->replot();
    EXPECT_EQ(rect->minimumMargins().left(), 30 + 55 + 50);
    EXPECT_GE(rect->margins().left(), 30 + 55 + 50);
}

TEST_F(FormFixture, ZoomOutNeedsTheBottomAxisAboveZeroAndZoomInNarrows)
{
    QCPAxis* x = form.EchoListMapChart->xAxis;
    x->setRange(0, 10);
    form.ZoomOut();
    EXPECT_DOUBLE_EQ(x->range().lower, 0);
    EXPECT_DOUBLE_EQ(x->range().upper, 10);
    form.ZoomIn();
    EXPECT_DOUBLE_EQ(x->range().lower, 0.25);
    EXPECT_DOUBLE_EQ(x->range().upper, 9.75);
    EXPECT_TRUE(form.Zoomed());
    form.ZoomOut();
    EXPECT_LT(x->range().lower, 0.25);
    form.ResetZoom();
    EXPECT_FALSE(form.Zoomed());
    EXPECT_DOUBLE_EQ(x->range().lower, 0);
    EXPECT_DOUBLE_EQ(x->range().upper, 10);
}

TEST_F(FormFixture, ScrollBarAndKeysMoveTheBottomAxisWithinTheData)
{
    form.show();
    QVector<double> xs, ys;
    for (int i = 0; i <= 100; ++i) {
        xs << i * 0.1;
        ys << -i;
    }
    form.SetSeriesData(esi_EchoMap, xs, ys);
    form.SetSeriesData(esi_EchoListBar, { 1, 5 }, { -10, -20 });
    form.ReplotChart();
    EXPECT_FALSE(form.DiagramChart_HorizScrollBar->isEnabled()); // automatic axis
    QCPAxis* x = form.EchoListMapChart->xAxis;
    x->setRange(0, 10);
    form.ZoomIn(); // 0.25 .. 9.75
    EXPECT_TRUE(form.DiagramChart_HorizScrollBar->isEnabled());
    EXPECT_EQ(form.DiagramChart_HorizScrollBar->value(), 2); // 2.5 rounds to 2
    form.DiagramChart_HorizScrollBar->setValue(0);
    EXPECT_DOUBLE_EQ(x->range().lower, 0);
    EXPECT_NEAR(x->range().upper, 9.5, 1e-9);
    PressKey(form.EchoListMapChart, Qt::Key_Left); // already at the data's start
    EXPECT_DOUBLE_EQ(x->range().lower, 0);
    PressKey(form.EchoListMapChart, Qt::Key_Right);
    EXPECT_NEAR(x->range().lower, 0.095, 1e-9);
    PressKey(form.EchoListMapChart, Qt::Key_Plus, Qt::KeypadModifier);
    EXPECT_GT(x->range().lower, 0.095);
}

TEST_F(FormFixture, RemovingTheHolderKeepsTheFormsSeriesOnly)
{
    form.SetEchoInfoStorageHolder(&holder);
    form.AddExtraLineSeries("x", "X", Qt::red, 1, true, nullptr, -1);
    form.AddXYToSeries(esi_EchoListTriangle, 1.0, 20.0, "1.000 m\n-20 dB");
    form.AddXYToSeries(esi_EchoMap, 1.0, -20.0);
    ASSERT_EQ(form.SeriesCount(), 7);
    form.SetEchoInfoStorageHolder(nullptr);
    EXPECT_EQ(form.SeriesCount(), 6);
    EXPECT_EQ(form.ExtraSeriesNum(), 0);
    EXPECT_EQ(form.SeriesPointCount(esi_EchoListTriangle), 0);
    EXPECT_EQ(form.SeriesPointCount(esi_EchoMap), 0);
    form.SetEchoInfoStorageHolder(&holder);
    EXPECT_EQ(form.SeriesCount(), 6);
}

TEST_F(FormFixture, OutOfRangeIndexesDoNothing)
{
    EXPECT_FALSE(form.AddXYToSeries(6, 1, 1));
    EXPECT_FALSE(form.ClearSeries(-1));
    EXPECT_FALSE(form.SetSeriesActive(99, true));
    EXPECT_FALSE(form.SetSeriesCustomAxis(0, 7));
    EXPECT_EQ(form.SetSeriesAxisUnit("m", 42, true), 0);
    EXPECT_EQ(form.SetSeriesAxisUnit("m", 2, false), 1);
    EXPECT_FALSE(form.DeleteExtraSeries(12));
    EXPECT_EQ(form.SetAxisTitleUnit("m", nullptr), 0);
    EXPECT_EQ(form.SetSeriesAxisUnit("mV", esi_EchoMap, true), 1);
    EXPECT_EQ(form.EchoListMapChart->yAxis->label(), "Amplitude [mV]");
}

TEST_F(FormFixture, PanelsShowOnlyWhenAllowed)
{
    form.ShowLeftPanel(true);
    EXPECT_TRUE(form.BalPanel->isHidden());
    form.SetPossibleUseLeftPanel(true);
    form.ShowLeftPanel(true);
    EXPECT_FALSE(form.BalPanel->isHidden());
    form.ShowButtonsPanel(true);
    EXPECT_TRUE(form.Action_AllPanelsOnOff->isChecked());
    form.SetPossibleUseLeftPanel(false); // forbidding a shown panel hides it
    EXPECT_TRUE(form.BalPanel->isHidden());
    form.ShowTopCPanel(true);
    EXPECT_TRUE(form.RightClientPanelTopCPanel->isHidden());
    form.ShowTopCPanel(true, true);
    EXPECT_FALSE(form.RightClientPanelTopCPanel->isHidden());
}

} // namespace
