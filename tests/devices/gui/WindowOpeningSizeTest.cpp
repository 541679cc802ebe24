// Every device window of the maker's models opens, from its node on a
// simulated line, at a size that shows its controls whole at the default font
// on the reference screen (1366 x 768, see TestMainGui.cpp), centred on it:
// no button, label, page name or status entry is cut, every list's columns
// show their texts whole and in view, and every number shown is written with
// the user's decimal separator (CTest runs this table once more under a comma
// locale). One row per window.
#include "common/CutTexts.h"
#include "common/ShownTexts.h"
#include "common/UserClick.h"
#include "core/MessageService.h"
#include "core/TextFormat.h"
#include "controls/EchoInfoParamListView.h"
#include "controls/ThresholdSettingsListView.h"
#include "devices/HARTZorModelMeasWForm.h"
#include "devices/HARTZorModelPrgWindowForm.h"
#include "devices/ZorHARTNetwork.h"
#include "devices/gui/NodeWindowsLine.h"
#include "echomap/gui/RightClickMenu.h"
#include "echomap/EchoMapViewerLaunch.h"
#include "echomap/KR610EchoListMapWForm.h"
#include "echomap/ListMapViewerForm.h"
#include "echomap/P350EchoListMapWForm.h"
#include "echomap/ThresholdSettingsItemEditFrame.h"
#include "tables/EchoInfoStorageHolderComp.h"
#include "windows/ArchiveSettingsForm.h"
#include "windows/GenTrendWindow.h"
#include "windows/ZorGenStatusAndErrorForm.h"

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <qcustomplot.h>

#include <functional>

namespace {

enum class TOpened {
    Programming,
    ProgrammingAdvanced,
    ProgrammingThresholdSettings,
    Status,
    StatusExpanded,
    Measuring,
    Trend,
    TrendAllPanels,
    TrendSampled,
    Echo,
    EchoMapViewer,
    EchoMapViewerLoaded
};

struct TOpeningCase {
    const char* Name;
    sim::DeviceKind Kind;
    TOpened Window;
    // Texts the window shows for what the device holds, '#' standing for the
    // user's decimal separator, separated by '|'.
    const char* Shows = nullptr;
};

// The device's level in the rows that show measured values: 2.34375 m of the
// KR610's 0 to 10 m range gives 7.75 mA.
constexpr double kShownLevel = 2.34375;

void PrintTo(const TOpeningCase& c, std::ostream* os)
{
    *os << c.Name;
}

template <class Button = QPushButton>
Button* ButtonWithText(QWidget* window, const QString& text)
{
    for (Button* b : window->findChildren<Button*>())
        if (b->text() == text && b->isVisibleTo(window))
            return b;
    return nullptr;
}

template <class T>
T* VisibleTopLevel()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* t = qobject_cast<T*>(w); t && t->isVisible())
            return t;
    return nullptr;
}

// Group boxes that show nothing: an empty frame taking room.
QStringList EmptyGroupBoxes(QWidget* window)
{
    QStringList empty;
    for (QGroupBox* box : window->findChildren<QGroupBox*>()) {
        if (!box->isVisibleTo(window))
            continue;
        bool shows = false;
        for (QWidget* child : box->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            shows = shows || child->isVisibleTo(window);
        if (!shows)
            empty << QStringLiteral("empty group box \"%1\" %2x%3").arg(box->title()).arg(box->width()).arg(box->height());
    }
    return empty;
}

// Whole texts, list columns and no empty panel, one decimal separator; the
// window inside the screen and, as it opens, centred on it.
void ExpectWholeOnTheScreen(QWidget* window, bool centred = true)
{
    QApplication::processEvents();
    const QStringList cut = CutTexts(window) + EmptyGroupBoxes(window) + CutColumns(window);
    EXPECT_TRUE(cut.isEmpty()) << cut.join(QLatin1Char('\n')).toStdString();
    const QStringList separators = NumbersWithOtherSeparator(ShownTexts(window), SystemDecimalSeparator());
    EXPECT_TRUE(separators.isEmpty()) << separators.join(QLatin1Char('\n')).toStdString();
    const QRect screen = window->screen()->availableGeometry();
    const QRect frame = window->frameGeometry();
    EXPECT_TRUE(screen.contains(frame)) << "frame " << frame.x() << "," << frame.y() << " " << frame.width() << "x"
                                        << frame.height();
    if (!centred)
        return;
    EXPECT_NEAR(frame.center().x(), screen.center().x(), 4) << "centred across";
    EXPECT_NEAR(frame.center().y(), screen.center().y(), 4) << "centred down";
}

// The case's texts, '#' replaced by the user's decimal separator.
QStringList ExpectedTexts(const char* shows)
{
    QStringList texts = shows ? QString::fromUtf8(shows).split(QLatin1Char('|')) : QStringList();
    for (QString& t : texts)
        t.replace(QLatin1Char('#'), SystemDecimalSeparator());
    return texts;
}

// The expected texts the window does not show.
QStringList MissingTexts(QWidget* window, const char* shows)
{
    const QList<TShownText> texts = ShownTexts(window);
    QStringList missing;
    for (const QString& expected : ExpectedTexts(shows))
        if (std::none_of(texts.begin(), texts.end(), [&](const TShownText& t) { return t.Text.contains(expected); }))
            missing << expected;
    return missing;
}

// Each of the case's texts is shown somewhere in the window.
void ExpectShows(QWidget* window, const char* shows)
{
    const QStringList missing = MissingTexts(window, shows);
    QStringList all;
    for (const TShownText& t : ShownTexts(window))
        all << t.Text;
    EXPECT_TRUE(missing.isEmpty()) << missing.join(QStringLiteral(", ")).toStdString()
                                   << " not among: " << all.join(QStringLiteral(" | ")).toStdString();
}

// The numbers a window shows, with its decimal separator: there are some.
int ShownNumbers(QWidget* window)
{
    int numbers = 0;
    NumbersWithOtherSeparator(ShownTexts(window), SystemDecimalSeparator(), &numbers);
    return numbers;
}

class WindowOpeningSize : public NodeWindowsLine, public ::testing::WithParamInterface<TOpeningCase> {
protected:
    void SetUp() override
    {
        // The comma-locale run must really have one (Qt reads LANG even where the C library lacks it).
        if (qEnvironmentVariable("LANG").startsWith(QStringLiteral("de"))) {
            ASSERT_EQ(SystemDecimalSeparator(), QLatin1Char(','));
        }
    }
    bool Idle() { return RunUntil([&] { return !models.ActivityInProgress(); }, 30000); }
    // The device's echo window, shown by its node, once it has read the echo map.
    void OpenEchoWindow(TP350EchoListMapWForm*& echo)
    {
        ASSERT_TRUE(models.ShowDeviceEchoMapAblak(0));
        echo = VisibleTopLevel<TP350EchoListMapWForm>();
        ASSERT_NE(echo, nullptr);
        ASSERT_TRUE(RunUntil([&] { return echo->EchoInfoStorageHolder() && echo->EchoInfoStorageHolder()->EchoMap()->Count() > 0
                                        && !models.ActivityInProgress(); },
                             60000));
    }
    // Polls as the node window does, each progress event to the device's
    // measuring and trend windows, until the trend holds `samples` samples.
    void PollUntilSampled(TDev_HartGeneric* node, int samples, const std::function<bool()>& shown = [] { return true; })
    {
        models.OnPollingDeviceProgress = [node](TObject*, int, int, int state) {
            if (IDevMeasWindow* w = node->DeviceMeasWin())
                w->RefreshPollingState(state);
            if (IDevTrendWindow* t = node->DeviceTrendWin())
                t->UpdateMeasValues(state);
        };
        node->SetUpdateSettingOptions({ uAutoUpdateMeasWinFields, uAutoUpdateTrendWinFields });
        ASSERT_TRUE(models.DevicesPollingOn_ATMeasWindowMode());
        auto* trend = dynamic_cast<TGenTrendWindow*>(node->DeviceTrendWin());
        // Until the window shows what it must (the check after says what it lacks).
        RunUntil([&] { return (!trend || trend->Samples().SampleCount() >= samples) && shown(); }, 60000);
        ASSERT_TRUE(!trend || trend->Samples().SampleCount() >= samples);
        if (!trend) {
            ASSERT_TRUE(RunUntil([&] { return node->DeviceHARTEngine()->MeasBlock()->PV() != 0; }, 30000));
        }
        models.DevicesPollingStop();
        ASSERT_TRUE(RunUntil([&] { return !models.PollingStateIsProgress() && !models.ActivityInProgress(); }, 15000));
    }

    TZorHARTNetwork models { nullptr, 4 };
    TScriptedMessageService service;
    TMessageServiceScope scope { service };
};

TEST_P(WindowOpeningSize, ShowsItsControlsWholeCentredOnTheScreen)
{
    const TOpeningCase& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(Start(models, c.Kind));
    service.Answerer = [](const TMessageRequest& r) { return SafeAnswer(r.Buttons); };
    ASSERT_EQ(models.GetTagsMessage(), nsr_Started);
    ASSERT_TRUE(Idle());
    TDev_HartGeneric* node = models.GetDevice_(0);

    switch (c.Window) {
    case TOpened::Programming:
    case TOpened::ProgrammingAdvanced:
    case TOpened::ProgrammingThresholdSettings: {
        bool checked = false;
        service.FormRunner = [&](QObject* object) {
            auto* form = qobject_cast<THARTZorModelPrgWForm*>(object);
            if (!form)
                return 0;
            form->show();
            RunUntil([&] { return form->NetworkHooked() && !form->AblakTiltva() && !models.ActivityInProgress(); }, 30000);
            if (c.Window != TOpened::Programming) {
                QPushButton* advanced = ButtonWithText(form, QStringLiteral("Advanced"));
                EXPECT_NE(advanced, nullptr);
                if (advanced)
                    UserClick(advanced);
            }
            if (c.Window == TOpened::ProgrammingAdvanced) {
                // The sensor's limits as the device gives them are numbers of the window too.
                form->DevicePrgPageControl->setCurrentWidget(form->SensorInfoTabSheet);
                UserClick(form->ReadSensorInfoGomb);
                RunUntil([&] { return !form->AblakTiltva() && !models.ActivityInProgress(); }, 30000);
                EXPECT_FALSE(form->SensorUpperLimit->text().isEmpty()) << "the sensor's limits were read";
            }
            if (c.Window == TOpened::ProgrammingThresholdSettings) {
                // An advanced page: its two lists with the points the device gives.
                form->DevicePrgPageControl->setCurrentWidget(form->ThresholdSettingsTabSheet);
                UserClick(form->RefreshThresholdSettingsGomb);
                RunUntil([&] { return !form->AblakTiltva() && !models.ActivityInProgress(); }, 30000);
                EXPECT_GT(form->MaskThresholdSettingsLV->Model()->rowCount(), 0) << "the mask curve's points";
                EXPECT_GT(form->MainThresholdSettingsLV->Model()->rowCount(), 0) << "the main curve's points";
            }
            ExpectWholeOnTheScreen(form);
            ExpectShows(form, c.Shows);
            checked = true;
            form->done(0);
            return form->result();
        };
        models.ShowDeviceProgAblak(0);
        EXPECT_TRUE(checked);
        break;
    }
    case TOpened::Status:
    case TOpened::StatusExpanded: {
        ASSERT_TRUE(node->ShowDevStatusWin(false));
        auto* status = dynamic_cast<TZorGenDeviceStatusANDErrorForm*>(node->DeviceStatusWin());
        ASSERT_NE(status, nullptr);
        ASSERT_TRUE(RunUntil([&] { return Sent(48) > 0 && !models.ActivityInProgress(); }, 20000));
        ExpectWholeOnTheScreen(status);
        if (c.Window == TOpened::StatusExpanded) {
            UserClick(status->Collapse_CheckBox); // every roll-out collapsed
            UserClick(status->Collapse_CheckBox); // and every one open
            ASSERT_FALSE(status->Collapse_CheckBox->isChecked());
            ExpectWholeOnTheScreen(status, false);
        }
        break;
    }
    case TOpened::Measuring: {
        device->SetLevel(kShownLevel);
        models.ShowDeviceMeroAblak(0, 0, 0);
        auto* meas = dynamic_cast<THARTZorModelMeasWForm*>(node->DeviceMeasWin());
        ASSERT_NE(meas, nullptr);
        ASSERT_NO_FATAL_FAILURE(PollUntilSampled(node, 0, [&] { return MissingTexts(meas, c.Shows).isEmpty(); }));
        ExpectWholeOnTheScreen(meas, false);
        EXPECT_GE(ShownNumbers(meas), 3) << "the values, the current and the level";
        ExpectShows(meas, c.Shows);
        break;
    }
    case TOpened::Trend:
    case TOpened::TrendAllPanels:
    case TOpened::TrendSampled: {
        models.ShowDeviceTrendAblak(0);
        auto* trend = dynamic_cast<TGenTrendWindow*>(node->DeviceTrendWin());
        ASSERT_NE(trend, nullptr);
        QCustomPlot* plot = trend->findChild<QCustomPlot*>();
        ASSERT_NE(plot, nullptr);
        // A new trend shows no point of any series.
        for (int i = 0; i < plot->graphCount(); ++i)
            EXPECT_EQ(plot->graph(i)->data()->size(), 0) << plot->graph(i)->name().toStdString();
        if (c.Window != TOpened::Trend)
            trend->SetAllPanelsVisible(true);
        if (c.Window == TOpened::TrendSampled) {
            ASSERT_NO_FATAL_FAILURE(PollUntilSampled(node, 3));
            trend->SetSeriesActive(trend->SeriesCount() - 1, true); // the echo amplitude's axis too
            EXPECT_GE(ShownNumbers(trend), 6) << "last values, axes";
        }
        ExpectWholeOnTheScreen(trend);
        // Its archive settings dialog shows every field's name whole.
        bool archiveShown = false;
        service.FormRunner = [&](QObject* object) {
            auto* archive = qobject_cast<TArchiveSettingsForm*>(object);
            if (!archive)
                return 0;
            archive->show();
            ExpectWholeOnTheScreen(archive, false);
            archiveShown = true;
            archive->reject();
            return int(QDialog::Rejected);
        };
        trend->ShowArchiveSettings();
        EXPECT_TRUE(archiveShown);
        plot->replot(QCustomPlot::rpImmediateRefresh);
        int timeLabels = 0;
        for (const QString& label : plot->xAxis->tickVectorLabels())
            timeLabels += label.trimmed().isEmpty() ? 0 : 1;
        EXPECT_GE(timeLabels, c.Window == TOpened::Trend ? 3 : 1) << "the time axis has its labels";
        // Nothing touches the chart's sides above its legend (which spans the
        // chart): every axis, its labels and its title whole.
        const QImage drawn = plot->grab().toImage().convertToFormat(QImage::Format_RGB32);
        const QRgb background = drawn.pixel(drawn.width() / 2, 1);
        const int above = plot->legend->visible() ? plot->legend->outerRect().top() : drawn.height();
        int touching = 0;
        for (int y = 0; y < std::min(above, drawn.height()); ++y)
            for (int x : { 0, 1, drawn.width() - 2, drawn.width() - 1 })
                touching += drawn.pixel(x, y) != background ? 1 : 0;
        EXPECT_EQ(touching, 0) << "pixels drawn at the chart's left or right edge";
        // A right click opens the pop-up menu and leaves nothing drawn on the chart.
        EXPECT_TRUE(RightClickMenu(plot, plot->axisRect()->rect().center()).Opened) << "the pop-up menu";
        EXPECT_FALSE(plot->selectionRect()->isActive()) << "a zoom rectangle started by the right click";
        break;
    }
    case TOpened::Echo: {
        TP350EchoListMapWForm* echo = nullptr;
        ASSERT_NO_FATAL_FAILURE(OpenEchoWindow(echo));
        ExpectWholeOnTheScreen(echo);
        ExpectShows(echo, c.Shows);
        // Threshold editing on and a main point picked on the chart: the point
        // editor above the chart shows all its rows, whole.
        QAbstractButton* editButton = ButtonWithText<QAbstractButton>(echo, QStringLiteral("Threshold Edit Enabled"));
        ASSERT_NE(editButton, nullptr);
        UserClick(editButton);
        ASSERT_TRUE(echo->ClickEditOn());
        QCustomPlot* plot = echo->EchoListMapChart;
        plot->replot(QCustomPlot::rpImmediateRefresh);
        for (int n = 0; n < echo->ThresholdLinePointCount(); ++n) {
            const TThresholdMapItem* p = echo->ThresholdMapPointOfSeriesIndex(n);
            if (!p || !p->EditableThisPoint() || !p->ThresholdSettingsItem())
                continue;
            UserClick(plot, QPointF(plot->xAxis->coordToPixel(echo->ThresholdLine()[size_t(n)].X),
                                    plot->yAxis->coordToPixel(echo->ThresholdLine()[size_t(n)].Y)));
            break;
        }
        ASSERT_NE(echo->ThresholdSettingsItemEditFrm->ThresholdSettingsItem(), nullptr) << "a point is picked";
        ExpectWholeOnTheScreen(echo, false);
        // What the device gave is read, valid: no row waits to be sent.
        TEchoInfoParamListModel* info = echo->EchoInfoParamLV->Model();
        for (int row = 0; row < info->RowCount(); ++row)
            EXPECT_NE(info->ImageIndex(row), info->ImageIndex_ItemValueChanged)
                << info->CellText(row, eipTag_Name).toStdString() << " marked changed";
        // The KR610's gain note stands clear of the amplitude axis and its labels.
        if (echo->BalFelsoSarokInfoLabel->isVisible()) {
            echo->EchoListMapChart->replot(QCustomPlot::rpImmediateRefresh);
            QApplication::processEvents();
            EXPECT_FALSE(echo->BalFelsoSarokInfoLabel->geometry().intersects(echo->EchoListMapChart->axisRect()->outerRect()))
                << echo->BalFelsoSarokInfoLabel->text().toStdString();
        }
        break;
    }
    case TOpened::EchoMapViewer: {
        // Opened from the main window's menu, with no file yet.
        OpenEchoMapFileViewer(nullptr, QString(), QString());
        auto* viewer = VisibleTopLevel<TListMapViewerForm>();
        ASSERT_NE(viewer, nullptr);
        ExpectWholeOnTheScreen(viewer);
        viewer->close();
        break;
    }
    case TOpened::EchoMapViewerLoaded: {
        // The device's echo data saved to a file, and the file opened as from
        // the command line: the info list takes the file's longer names.
        TP350EchoListMapWForm* echo = nullptr;
        ASSERT_NO_FATAL_FAILURE(OpenEchoWindow(echo));
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("echo.dat"));
        ASSERT_GT(echo->EchoInfoStorageHolder()->SaveToFile(file, false, true), 0);
        echo->close();
        OpenEchoMapFileViewer(nullptr, file, QString());
        auto* viewer = VisibleTopLevel<TListMapViewerForm>();
        ASSERT_NE(viewer, nullptr);
        ASSERT_GT(viewer->EchoInfoStorageHolder()->EchoMap()->Count(), 0);
        ASSERT_TRUE(RunUntil([&] { return CutColumns(viewer).isEmpty(); }, 5000)) << CutColumns(viewer).join('\n').toStdString();
        ExpectWholeOnTheScreen(viewer);
        EXPECT_GE(ShownNumbers(viewer), 10);
        viewer->close();
        break;
    }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Windows, WindowOpeningSize,
    ::testing::Values(TOpeningCase { "P350Programming", sim::DeviceKind::P350, TOpened::Programming },
                      TOpeningCase { "P350ProgrammingAdvanced", sim::DeviceKind::P350, TOpened::ProgrammingAdvanced, "12#000000" },
                      TOpeningCase { "KR610Programming", sim::DeviceKind::KR610, TOpened::Programming },
                      TOpeningCase { "KR610ProgrammingAdvanced", sim::DeviceKind::KR610, TOpened::ProgrammingAdvanced, "12#000000" },
                      TOpeningCase { "P350ProgrammingThresholdSettings", sim::DeviceKind::P350, TOpened::ProgrammingThresholdSettings },
                      TOpeningCase { "KR610ProgrammingThresholdSettings", sim::DeviceKind::KR610, TOpened::ProgrammingThresholdSettings },
                      TOpeningCase { "P350Status", sim::DeviceKind::P350, TOpened::Status },
                      TOpeningCase { "KR610StatusAllOpen", sim::DeviceKind::KR610, TOpened::StatusExpanded },
                      TOpeningCase { "P350Measuring", sim::DeviceKind::P350, TOpened::Measuring },
                      TOpeningCase { "KR610Measuring", sim::DeviceKind::KR610, TOpened::Measuring, "7#75 mA" },
                      TOpeningCase { "P350Trend", sim::DeviceKind::P350, TOpened::Trend },
                      TOpeningCase { "KR610TrendAllPanels", sim::DeviceKind::KR610, TOpened::TrendAllPanels },
                      TOpeningCase { "P350TrendSampled", sim::DeviceKind::P350, TOpened::TrendSampled },
                      TOpeningCase { "KR610TrendSampled", sim::DeviceKind::KR610, TOpened::TrendSampled },
                      TOpeningCase { "P350Echo", sim::DeviceKind::P350, TOpened::Echo, "10#000" },
                      TOpeningCase { "KR610Echo", sim::DeviceKind::KR610, TOpened::Echo, "10#000" },
                      TOpeningCase { "EchoMapViewer", sim::DeviceKind::P350, TOpened::EchoMapViewer },
                      TOpeningCase { "EchoMapViewerLoadedP350", sim::DeviceKind::P350, TOpened::EchoMapViewerLoaded },
                      TOpeningCase { "EchoMapViewerLoadedKR610", sim::DeviceKind::KR610, TOpened::EchoMapViewerLoaded }),
    [](const ::testing::TestParamInfo<TOpeningCase>& info) { return std::string(info.param.Name); });

} // namespace
