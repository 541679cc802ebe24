// Every device window of the maker's models opens, from its node on a
// simulated line, at a size that shows its controls whole at the default font
// on the reference screen (1366 x 768, see TestMainGui.cpp), centred on it:
// no button, label, page name or status entry is cut. One row per window.
#include "common/CutTexts.h"
#include "common/UserClick.h"
#include "core/MessageService.h"
#include "devices/HARTZorModelPrgWindowForm.h"
#include "devices/ZorHARTNetwork.h"
#include "devices/gui/NodeWindowsLine.h"
#include "echomap/EchoMapViewerLaunch.h"
#include "echomap/KR610EchoListMapWForm.h"
#include "echomap/ListMapViewerForm.h"
#include "echomap/P350EchoListMapWForm.h"
#include "echomap/ThresholdSettingsItemEditFrame.h"
#include "tables/EchoInfoStorageHolderComp.h"
#include "windows/GenTrendWindow.h"
#include "windows/ZorGenStatusAndErrorForm.h"

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <qcustomplot.h>

#include <functional>

namespace {

enum class TOpened { Programming, ProgrammingAdvanced, Status, StatusExpanded, Trend, TrendAllPanels, Echo, EchoMapViewer };

struct TOpeningCase {
    const char* Name;
    sim::DeviceKind Kind;
    TOpened Window;
};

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

// Whole texts and no empty panel; the window inside the screen and, as it
// opens, centred on it.
void ExpectWholeOnTheScreen(QWidget* window, bool centred = true)
{
    QApplication::processEvents();
    const QStringList cut = CutTexts(window) + EmptyGroupBoxes(window);
    EXPECT_TRUE(cut.isEmpty()) << cut.join(QLatin1Char('\n')).toStdString();
    const QRect screen = window->screen()->availableGeometry();
    const QRect frame = window->frameGeometry();
    EXPECT_TRUE(screen.contains(frame)) << "frame " << frame.x() << "," << frame.y() << " " << frame.width() << "x"
                                        << frame.height();
    if (!centred)
        return;
    EXPECT_NEAR(frame.center().x(), screen.center().x(), 4) << "centred across";
    EXPECT_NEAR(frame.center().y(), screen.center().y(), 4) << "centred down";
}

class WindowOpeningSize : public NodeWindowsLine, public ::testing::WithParamInterface<TOpeningCase> {
protected:
    bool Idle() { return RunUntil([&] { return !models.ActivityInProgress(); }, 30000); }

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
    case TOpened::ProgrammingAdvanced: {
        bool checked = false;
        service.FormRunner = [&](QObject* object) {
            auto* form = qobject_cast<THARTZorModelPrgWForm*>(object);
            if (!form)
                return 0;
            form->show();
            RunUntil([&] { return form->NetworkHooked() && !form->AblakTiltva() && !models.ActivityInProgress(); }, 30000);
            if (c.Window == TOpened::ProgrammingAdvanced) {
                QPushButton* advanced = ButtonWithText(form, QStringLiteral("Advanced"));
                EXPECT_NE(advanced, nullptr);
                if (advanced)
                    UserClick(advanced);
            }
            ExpectWholeOnTheScreen(form);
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
    case TOpened::Trend:
    case TOpened::TrendAllPanels: {
        models.ShowDeviceTrendAblak(0);
        auto* trend = dynamic_cast<TGenTrendWindow*>(node->DeviceTrendWin());
        ASSERT_NE(trend, nullptr);
        if (c.Window == TOpened::TrendAllPanels)
            trend->SetAllPanelsVisible(true);
        ExpectWholeOnTheScreen(trend);
        break;
    }
    case TOpened::Echo: {
        ASSERT_TRUE(models.ShowDeviceEchoMapAblak(0));
        auto* echo = VisibleTopLevel<TP350EchoListMapWForm>();
        ASSERT_NE(echo, nullptr);
        ASSERT_TRUE(RunUntil([&] { return echo->EchoInfoStorageHolder() && echo->EchoInfoStorageHolder()->EchoMap()->Count() > 0
                                        && !models.ActivityInProgress(); },
                             60000));
        ExpectWholeOnTheScreen(echo);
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
    }
}

INSTANTIATE_TEST_SUITE_P(
    Windows, WindowOpeningSize,
    ::testing::Values(TOpeningCase { "P350Programming", sim::DeviceKind::P350, TOpened::Programming },
                      TOpeningCase { "P350ProgrammingAdvanced", sim::DeviceKind::P350, TOpened::ProgrammingAdvanced },
                      TOpeningCase { "KR610Programming", sim::DeviceKind::KR610, TOpened::Programming },
                      TOpeningCase { "KR610ProgrammingAdvanced", sim::DeviceKind::KR610, TOpened::ProgrammingAdvanced },
                      TOpeningCase { "P350Status", sim::DeviceKind::P350, TOpened::Status },
                      TOpeningCase { "KR610StatusAllOpen", sim::DeviceKind::KR610, TOpened::StatusExpanded },
                      TOpeningCase { "P350Trend", sim::DeviceKind::P350, TOpened::Trend },
                      TOpeningCase { "KR610TrendAllPanels", sim::DeviceKind::KR610, TOpened::TrendAllPanels },
                      TOpeningCase { "P350Echo", sim::DeviceKind::P350, TOpened::Echo },
                      TOpeningCase { "KR610Echo", sim::DeviceKind::KR610, TOpened::Echo },
                      TOpeningCase { "EchoMapViewer", sim::DeviceKind::P350, TOpened::EchoMapViewer }),
    [](const ::testing::TestParamInfo<TOpeningCase>& info) { return std::string(info.param.Name); });

} // namespace
