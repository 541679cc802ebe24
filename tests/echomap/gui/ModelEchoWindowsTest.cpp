// The P350 and KR610 echo windows over echo data and a threshold curve read
// from the simulated device; a dragged threshold point reaches the device
// through Apply. Also the echo page's request codes and file actions.
#include "hart/integration/ZorLineSupport.h"
#include "PressKey.h"
#include "RightClickMenu.h"
#include "common/UserNumberText.h"

#include "controls/EchoInfoParamListView.h"
#include "controls/EchoListListView.h"
#include "controls/ThresholdSettingsListView.h"
#include "core/MessageService.h"
#include "core/TextFormat.h"
#include "devices/HARTZorKR610.h"
#include "devices/HARTZorP350.h"
#include "devices/ZorEchoPages.h"
#include "devices/ZorThresholdMapBuilder.h"
#include "echomap/EchoDataFileOps.h"
#include "echomap/EchoMapDevWindow.h"
#include "echomap/KR610EchoListMapFrame.h"
#include "echomap/KR610EchoListMapWForm.h"
#include "echomap/ListMapViewerForm.h"
#include "echomap/P350EchoListMapFrame.h"
#include "echomap/P350EchoListMapWForm.h"
#include "echomap/ThresholdSettingsItemEditFrame.h"
#include "tables/EchoInfoStorageHolderComp.h"
#include "windows/HARTGenericPrgRules.h"
#include "windows/TimeOutMsgForm.h"

#include <QAction>
#include <array>
#include <map>
#include <QApplication>
#include <QMenu>
#include <qcustomplot.h>
#include <QCheckBox>
#include <QDialog>
#include <QVBoxLayout>
#include <QLabel>
#include <QSpinBox>
#include <QEventLoop>
#include <QHeaderView>
#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QMouseEvent>
#include <QFileDialog>
#include <QDir>
#include <QScreen>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

using namespace zortest;

namespace {

// With TARVO_SHOW_WINDOW_MS set, a window under test stays on screen that
// long (to look at it under a real display).
void ShowForAWhile(QWidget& w)
{
    const int ms = qEnvironmentVariableIntValue("TARVO_SHOW_WINDOW_MS");
    if (ms <= 0)
        return;
    w.resize(1200, 800);
    w.show();
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// The point labels the chart shows (the distance markers' own labels left
// out), with their boxes in pixels.
std::vector<std::pair<QRectF, QCPItemText*>> ShownPointLabels(QCustomPlot* plot, const QList<QCPItemText*>& markers)
{
    std::vector<std::pair<QRectF, QCPItemText*>> shown;
    for (int i = 0; i < plot->itemCount(); ++i) {
        auto* mark = qobject_cast<QCPItemText*>(plot->item(i));
        if (!mark || !mark->visible() || markers.contains(mark))
            continue;
        shown.emplace_back(QRectF(mark->topLeft->pixelPosition(), mark->bottomRight->pixelPosition()).normalized(), mark);
    }
    return shown;
}

template <class TEngine>
struct ModelOf;
template <>
struct ModelOf<THART_ZorP350> {
    static constexpr sim::DeviceKind Kind = sim::DeviceKind::P350;
    using Window = TP350EchoListMapWForm;
    using Frame = TP350EchoListMapFrame;
};
template <>
struct ModelOf<THART_ZorKR610> {
    static constexpr sim::DeviceKind Kind = sim::DeviceKind::KR610;
    using Window = TKR610EchoListMapWForm;
    using Frame = TKR610EchoListMapFrame;
};

template <class TEngine>
class ModelEchoWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(line.Open());
        ASSERT_TRUE(line.Identify(engine));
        line.Device->SetLevel(5.0);
        ASSERT_TRUE(engine.ReadSweepControl_Cmd202());
        ASSERT_EQ(engine.Process(harttest::Q(line.Exchange(engine.OutgoingFrame()))), cerr_OK);
        ASSERT_TRUE(engine.PrepareReadTresholdCurveDescriptorInfo());
        ASSERT_TRUE(line.Run(engine).Ok);
        engine.PrepareEchoListAndLFEchoMapReadBatch(true);
        const RunResult r = line.Run(engine);
        ASSERT_TRUE(r.Ok) << r.Message.toStdString();
        // The threshold curve is laid over the echo map just read.
        engine.EchoInfoStorageHolder()->StartReCalcThresholdMaps();
        window.SetEchoInfoStorageHolder(engine.EchoInfoStorageHolder());
        window.OnApplyThresholdSettingsToDevice = [this](QObject*) {
            ++applies;
            if (engine.PrepareWriteTresholdCurveDescriptorInfo())
                applyOk = line.Run(engine).Ok;
        };
        window.SetRefreshEnabled(true);
    }

    // The window wide on screen, zoomed in once and drawn.
    void ShowWideZoomedIn()
    {
        window.resize(1366, 700);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        window.Action_ZoomIn->trigger();
        window.EchoListMapChart->replot(QCustomPlot::rpImmediateRefresh);
    }

    // Zoomed (over 1.45 m and 2000 AD increments) so that the echo stands at
    // the given pixel of the plot, and drawn.
    void ZoomSoThatEchoStandsAt(const TEchoListItem& echo, const QPointF& at)
    {
        QCustomPlot* plot = window.EchoListMapChart;
        const QRectF area = plot->axisRect()->rect();
        const double fx = (at.x() - area.left()) / area.width(), fy = (at.y() - area.top()) / area.height();
        plot->xAxis->setRange(echo.DistValue() - fx * 1.45, echo.DistValue() + (1 - fx) * 1.45);
        plot->yAxis->setRange(echo.AmplADValue() - (1 - fy) * 2000, echo.AmplADValue() + fy * 2000);
        plot->replot(QCustomPlot::rpImmediateRefresh);
    }

    // The window as the device's node makes it (it saves echo data itself and
    // offers no load, buttons panel shown), on screen.
    void ShowAsTheNodeMakesIt()
    {
        window.SetEnabledSelfFileSaveLoadMethods(true);
        window.SetVisibleSelfFileLoad(false);
        window.ShowButtonsPanel(true);
        window.resize(1200, 800);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        window.EchoListMapChart->replot();
    }

    // The first editable point of a main type with room to move up by `step`.
    int EditableMainPoint(double step) const
    {
        for (int n = 0; n < window.ThresholdLinePointCount(); ++n) {
            const TThresholdMapItem* p = window.ThresholdMapPointOfSeriesIndex(n);
            const int t = p->TypeID();
            if ((t == 700 || t == 701 || t == 702) && p->EditableThisPoint() && p->ThresholdSettingsItem()
                && p->IsYAxisMovable() && p->IsThisYValueInLimit(p->AmplValue() + step))
                return n;
        }
        return -1;
    }

    // Types a value into a spin edit as the user does: select all, type, Enter.
    static void TypeInto(QAbstractSpinBox* edit, const QString& text)
    {
        QTest::mouseClick(edit, Qt::LeftButton, {}, QPoint(6, edit->height() / 2));
        QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(edit, text);
        QTest::keyClick(edit, Qt::Key_Return);
    }

    // The text of a list's row under the column headed `caption`.
    static QString Cell(const TThresholdSettingsListView* list, int row, const QString& caption)
    {
        const QAbstractItemModel* m = list->model();
        for (int c = 0; c < m->columnCount(); ++c)
            if (m->headerData(c, Qt::Horizontal).toString() == caption)
                return m->data(m->index(row, c)).toString();
        return QStringLiteral("no column ") + caption;
    }

    // A left click in the middle of a list's row.
    static void ClickRow(TThresholdSettingsListView* list, int row)
    {
        list->scrollTo(list->model()->index(row, 0));
        const QRect r = list->visualRect(list->model()->index(row, 0));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, r.center());
    }

    TScriptedMessageService messages;
    TMessageServiceScope scope { messages };
    ZorLine line { ModelOf<TEngine>::Kind };
    TEngine engine;
    typename ModelOf<TEngine>::Window window;
    int applies = 0;
    bool applyOk = false;
};

using Engines = ::testing::Types<THART_ZorP350, THART_ZorKR610>;
TYPED_TEST_SUITE(ModelEchoWindow, Engines);

TYPED_TEST(ModelEchoWindow, DrawsEchoMapEchoListAndThresholdLine)
{
    auto& w = this->window;
    const TEchoInfoStorageHolder* h = this->engine.EchoInfoStorageHolder();
    ASSERT_GT(h->EchoMap()->Count(), 0);
    EXPECT_EQ(w.SeriesPointCount(esi_EchoMap), h->EchoMap()->Count());
    int visible = 0;
    for (int i = 0; i < h->ThresholdMap()->Count(); ++i)
        visible += h->ThresholdMap()->GetItem(i)->Visible() ? 1 : 0;
    ASSERT_GT(visible, 0);
    EXPECT_EQ(w.SeriesPointCount(esi_Threshold), visible);
    int valid = 0;
    for (int i = 0; i < h->EchoList()->Count(); ++i)
        valid += h->EchoList()->GetItem(i)->ValueOkValid() ? 1 : 0;
    const bool kr610 = std::is_same_v<TypeParam, THART_ZorKR610>;
    EXPECT_EQ(w.SeriesPointCount(esi_EchoListTriangle), kr610 ? h->EchoList()->Count() : valid);
    EXPECT_GT(w.SeriesPointCount(esi_EchoListTriangle), 0);
    EXPECT_TRUE(w.EchoListMapChart->xAxis->label().contains('['));
    w.SetClickEditOn(true);
    ShowForAWhile(w);
}

// The threshold lists show a point's values and its OK mark only once the
// device's curve has arrived; before that, the points' names alone. Every
// name shows whole.
TYPED_TEST(ModelEchoWindow, ThresholdListsShowValuesOnlyOnceTheCurveIsRead)
{
    const auto look = [](TThresholdSettingsListView* view, bool& anyValue, bool& anyMark, QString& cut) {
        anyValue = anyMark = false;
        cut.clear();
        QAbstractItemModel* m = view->model();
        for (int r = 0; r < m->rowCount(); ++r) {
            anyMark = anyMark || m->data(m->index(r, 0), lmr_ImageIndex).toInt() >= 0;
            for (int c = 1; c < m->columnCount(); ++c)
                anyValue = anyValue || !m->data(m->index(r, c)).toString().isEmpty();
            // Whole: the name column holds it and the list shows the whole column.
            const QString name = m->data(m->index(r, 0)).toString();
            if (view->fontMetrics().horizontalAdvance(name) > view->columnWidth(0)
                || view->columnViewportPosition(0) + view->columnWidth(0) > view->viewport()->width())
                cut = name;
        }
        return m->rowCount();
    };
    TypeParam unread; // an engine that has read nothing of the device
    typename ModelOf<TypeParam>::Window fresh;
    fresh.SetEchoInfoStorageHolder(unread.EchoInfoStorageHolder());
    typename ModelOf<TypeParam>::Window& read = this->window;
    // Both open at the size they choose.
    for (auto* w : {&fresh, &read}) {
        w->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
    }
    // The lists fit their columns after the notices of a change have run.
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
    for (auto [w, known] : {std::pair {&fresh, false}, std::pair {&read, true}})
        for (TThresholdSettingsListView* view : {w->MainThresholdSettingsLV, w->MaskThresholdSettingsLV}) {
            SCOPED_TRACE(known ? "curve read" : "nothing read");
            bool value = false, mark = false;
            QString cut;
            ASSERT_GT(look(view, value, mark, cut), 0);
            EXPECT_EQ(value, known) << "values of a curve never read are not shown";
            EXPECT_EQ(mark, known) << "a point never read has no OK mark";
            EXPECT_TRUE(cut.isEmpty()) << "\"" << cut.toStdString() << "\" is cut";
            EXPECT_TRUE(view->model()->data(view->model()->index(0, 0)).toString().startsWith(QStringLiteral("No.: 01")));
        }

    // The curve read while the window is open: its values and marks appear.
    ASSERT_TRUE(this->line.Identify(unread));
    ASSERT_TRUE(unread.PrepareReadTresholdCurveDescriptorInfo());
    ASSERT_TRUE(this->line.Run(unread).Ok);
    unread.EchoInfoStorageHolder()->StartReCalcThresholdMaps();
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
    for (TThresholdSettingsListView* view : {fresh.MainThresholdSettingsLV, fresh.MaskThresholdSettingsLV}) {
        bool value = false, mark = false;
        QString cut;
        look(view, value, mark, cut);
        EXPECT_TRUE(value && mark) << "the curve just read shows";
        EXPECT_TRUE(cut.isEmpty()) << "\"" << cut.toStdString() << "\" is cut";
    }
}

// Editable threshold points are red while editing is on; the selected peak's
// point and label take the selected-echo colour.
TYPED_TEST(ModelEchoWindow, EditablePointsAndTheSelectedPeakHaveTheirColours)
{
    auto& w = this->window;
    const QColor red(Qt::red);
    EXPECT_EQ(w.SeriesColouredPointCount(esi_Threshold, red), 0);
    w.SetClickEditOn(true);
    int editable = 0;
    for (int n = 0; n < w.ThresholdLinePointCount(); ++n)
        editable += w.ThresholdMapPointOfSeriesIndex(n)->EditableThisPoint() ? 1 : 0;
    ASSERT_GT(editable, 0);
    EXPECT_EQ(w.SeriesColouredPointCount(esi_Threshold, red), editable);
    w.SetClickEditOn(false);
    EXPECT_EQ(w.SeriesColouredPointCount(esi_Threshold, red), 0);

    const TEchoListItems* list = this->engine.EchoInfoStorageHolder()->EchoList();
    int selected = -1;
    for (int i = 0; i < list->Count(); ++i)
        if (list->GetItem(i)->IsSelectedPeak())
            selected = i;
    ASSERT_GE(selected, 0) << "the simulator reports a selected peak";
    EXPECT_EQ(w.SeriesColouredPointCount(esi_EchoListTriangle, w.SelectedEchoColor()), 1);
    int coloured = 0;
    for (int i = 0; i < w.SeriesLabelCount(esi_EchoListTriangle); ++i)
        if (w.SeriesLabelColor(esi_EchoListTriangle, i) == w.SelectedEchoColor()) {
            ++coloured;
            EXPECT_TRUE(w.SeriesPointLabel(esi_EchoListTriangle, i).endsWith("Selected peak"));
        }
    EXPECT_EQ(coloured, 1);
    // On the chart the labels break into lines, the selected one in its colour.
    int selectedMarks = 0;
    for (int i = 0; i < w.EchoListMapChart->itemCount(); ++i) {
        const auto* mark = qobject_cast<QCPItemText*>(w.EchoListMapChart->item(i));
        if (!mark || !mark->visible())
            continue;
        EXPECT_FALSE(mark->text().contains('\r')) << mark->text().toStdString();
        if (mark->text().endsWith("\nSelected peak")) {
            ++selectedMarks;
            EXPECT_EQ(mark->color(), w.SelectedEchoColor());
        }
    }
    EXPECT_EQ(selectedMarks, 1);
}

TYPED_TEST(ModelEchoWindow, DraggedMainPointReachesTheDeviceThroughApply)
{
    auto& w = this->window;
    w.SetClickEditOn(true);
    ASSERT_TRUE(w.Action_ApplyAndSendThresholdSettingsToDevice->isEnabled());
    const int n = this->EditableMainPoint(150);
    ASSERT_GE(n, 0) << "no movable main point";
    TThresholdMapItem* p = w.ThresholdMapPointOfSeriesIndex(n);
    TThresholdSettingsItem* setting = p->ThresholdSettingsItem();
    const double x = w.ThresholdLine()[size_t(n)].X, y = w.ThresholdLine()[size_t(n)].Y;
    const double newY = std::trunc(y) + 150.4;

    // 201 AD increments off the point: no drag.
    EXPECT_FALSE(w.ThresholdPointPress(n, Qt::LeftButton, x, y + 201));
    ASSERT_TRUE(w.ThresholdPointPress(n, Qt::LeftButton, x, y + 200.5));
    w.ThresholdPointMove(x, newY);
    w.ThresholdPointRelease();
    EXPECT_FALSE(w.DragInProgress());
    EXPECT_EQ(setting->ADCValue(), uint16_t(std::trunc(newY)));
    EXPECT_DOUBLE_EQ(setting->DistWidthValue(), 0);
    EXPECT_TRUE(setting->Modified());

    const Bytes before = this->line.Device->DescriptorPage(0);
    w.Action_ApplyAndSendThresholdSettingsToDevice->trigger();
    EXPECT_EQ(this->applies, 1);
    ASSERT_TRUE(this->applyOk);
    EXPECT_NE(this->line.Device->DescriptorPage(0), before);
    // Read back: the device holds the dragged level (through its gain).
    ASSERT_TRUE(this->engine.PrepareReadTresholdCurveDescriptorInfo());
    ASSERT_TRUE(this->line.Run(this->engine).Ok);
    const TThresholdSettingsItems* main = this->engine.ThresholdCurveDescriptorSettings()
                                              ->UserSettingsSet()
                                              ->MainThresholdSettings()
                                              ->ThresholdSettingsItems();
    bool found = false;
    for (int i = 0; i < main->Count(); ++i)
        found = found || std::abs(int(main->GetItem(i)->ADCValue()) - int(std::trunc(newY))) <= 3;
    EXPECT_TRUE(found) << "the dragged level is not in the device's curve";
}

TYPED_TEST(ModelEchoWindow, LockedPointIsNeitherMovedNorMarked)
{
    auto& w = this->window;
    w.SetClickEditOn(true);
    const int n = this->EditableMainPoint(150);
    ASSERT_GE(n, 0);
    TThresholdSettingsItem* setting = w.ThresholdMapPointOfSeriesIndex(n)->ThresholdSettingsItem();
    setting->SetLocked(true);
    setting->SetModified(false);
    const uint16_t level = setting->ADCValue();
    const double x = w.ThresholdLine()[size_t(n)].X, y = w.ThresholdLine()[size_t(n)].Y;
    // Press and release on the spot: nothing changes.
    ASSERT_TRUE(w.ThresholdPointPress(n, Qt::LeftButton, x, y));
    w.ThresholdPointRelease();
    EXPECT_FALSE(setting->Modified());
    EXPECT_EQ(setting->ADCValue(), level);
    // A move stops the drag with the warning.
    ASSERT_TRUE(w.ThresholdPointPress(n, Qt::LeftButton, x, y));
    w.ThresholdPointMove(x, y + 100);
    EXPECT_FALSE(w.DragInProgress());
    EXPECT_TRUE(this->messages.AskedTexts().contains("locked"));
    EXPECT_EQ(setting->ADCValue(), level);
    EXPECT_FALSE(setting->Modified());
}

// A press on a threshold point's mark and its release on the spot (the mouse,
// on the chart) is no edit: the point keeps its level and is not marked.
TYPED_TEST(ModelEchoWindow, APressAndReleaseOnAPointsMarkChangesNothing)
{
    auto& w = this->window;
    this->ShowAsTheNodeMakesIt();
    w.SetClickEditOn(true);
    w.EchoListMapChart->replot();
    const int n = this->EditableMainPoint(150);
    ASSERT_GE(n, 0);
    TThresholdSettingsItem* setting = w.ThresholdMapPointOfSeriesIndex(n)->ThresholdSettingsItem();
    setting->SetModified(false);
    const uint16_t level = setting->ADCValue();
    const double distance = setting->DistValue();
    int recalcs = 0;
    TEchoInfoStorageHolder* holder = this->engine.EchoInfoStorageHolder();
    holder->OnStartReCalcThreholdMaps = [&recalcs, before = holder->OnStartReCalcThreholdMaps](TObject* sender) {
        ++recalcs;
        if (before)
            before(sender);
    };
    QCustomPlot* plot = w.EchoListMapChart;
    const auto pixel = [&](double above) {
        return QPoint(int(std::lround(plot->xAxis->coordToPixel(w.ThresholdLine()[size_t(n)].X))),
                      int(std::lround(plot->yAxis->coordToPixel(w.ThresholdLine()[size_t(n)].Y + above))));
    };
    QPoint at = pixel(0);
    QTest::mousePress(plot, Qt::LeftButton, {}, at);
    ASSERT_TRUE(w.DragInProgress()) << "the press is on the point's mark";
    QTest::mouseRelease(plot, Qt::LeftButton, {}, at);
    EXPECT_FALSE(w.DragInProgress());
    EXPECT_FALSE(setting->Modified());
    EXPECT_EQ(setting->ADCValue(), level);
    EXPECT_EQ(setting->DistValue(), distance);
    EXPECT_EQ(recalcs, 0);
    EXPECT_EQ(w.ThresholdSettingsItemEditFrm->ThresholdSettingsItem(), setting) << "the pressed point is the edited one";
    // A real drag still moves it (a press later than a double click's).
    QTest::qWait(QApplication::doubleClickInterval() + 50);
    at = pixel(0);
    const QPoint up = pixel(100);
    QTest::mousePress(plot, Qt::LeftButton, {}, at);
    ASSERT_TRUE(w.DragInProgress());
    QMouseEvent move(QEvent::MouseMove, QPointF(up), plot->mapToGlobal(QPointF(up)), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QCoreApplication::sendEvent(plot, &move);
    QTest::mouseRelease(plot, Qt::LeftButton, {}, up);
    EXPECT_TRUE(setting->Modified());
    EXPECT_GT(setting->ADCValue(), level);
}

// A level typed into the point editor is listed after Apply as the device
// holds it, the level the editor promised ("The device will hold: ..."), with
// the sent mark; reading the curve back changes nothing in the list.
TYPED_TEST(ModelEchoWindow, AfterApplyTheListShowsTheLevelTheDeviceHolds)
{
    auto& w = this->window;
    this->ShowAsTheNodeMakesIt();
    w.SetClickEditOn(true);
    TThresholdSettingsListView* list = w.MainThresholdSettingsLV;
    TThresholdSettingsItemEditFrame* editor = w.ThresholdSettingsItemEditFrm;
    const int row = 1;
    TThresholdSettingsItem* point = list->Model()->PointAt(row);
    ASSERT_NE(point, nullptr);
    editor->SetThresholdSettingsItem(point);
    this->TypeInto(editor->ADCValueSPE, QStringLiteral("900"));
    const QString promise = editor->DeviceADCValueLabel->text();
    ASSERT_TRUE(promise.startsWith(QStringLiteral("The device will hold: "))) << promise.toStdString();
    const QString held = promise.mid(QStringLiteral("The device will hold: ").size());
    EXPECT_EQ(this->Cell(list, row, QStringLiteral("ADCValue")), QStringLiteral("900"));
    EXPECT_TRUE(point->Modified());

    w.Action_ApplyAndSendThresholdSettingsToDevice->trigger();
    ASSERT_TRUE(this->applyOk);
    QCoreApplication::processEvents();
    EXPECT_EQ(this->Cell(list, row, QStringLiteral("ADCValue")), held);
    EXPECT_EQ(list->model()->data(list->model()->index(row, 0), lmr_ImageIndex).toInt(), 0) << "the sent mark";
    EXPECT_EQ(editor->ADCValueSPE->value(), held.toInt());

    ASSERT_TRUE(this->engine.PrepareReadTresholdCurveDescriptorInfo());
    ASSERT_TRUE(this->line.Run(this->engine).Ok);
    QCoreApplication::processEvents();
    EXPECT_EQ(this->Cell(list, row, QStringLiteral("ADCValue")), held);
}

// A row picked in either threshold list, with the mouse or the arrow keys,
// is the point the editor above the chart edits, as a press on its mark
// would make it; with editing off a row picks nothing.
TYPED_TEST(ModelEchoWindow, ARowPickedInAThresholdListIsThePointTheEditorEdits)
{
    auto& w = this->window;
    this->ShowAsTheNodeMakesIt();
    TThresholdSettingsItemEditFrame* editor = w.ThresholdSettingsItemEditFrm;
    this->ClickRow(w.MainThresholdSettingsLV, 1);
    EXPECT_EQ(editor->ThresholdSettingsItem(), nullptr) << "editing is off";

    w.SetClickEditOn(true);
    QCoreApplication::processEvents();
    EXPECT_TRUE(editor->NotSelectedLabel->isVisible());
    const struct {
        TThresholdSettingsListView* List;
        int Row;
        const char* Name;
    } cases[] = { { w.MainThresholdSettingsLV, 1, "main, second row" },
                  { w.MainThresholdSettingsLV, 0, "main, first row" },
                  { w.MaskThresholdSettingsLV, 0, "mask, first row" } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TThresholdSettingsItem* point = c.List->Model()->PointAt(c.Row);
        ASSERT_NE(point, nullptr);
        this->ClickRow(c.List, c.Row);
        EXPECT_EQ(editor->ThresholdSettingsItem(), point);
        EXPECT_FALSE(editor->NotSelectedLabel->isVisible());
        EXPECT_EQ(editor->SelectedThresholdItemNameValueLabel->text(), point->CaptionName());
        EXPECT_TRUE(point->Selected());
    }
    // The arrow keys move the edited point with the row.
    this->ClickRow(w.MainThresholdSettingsLV, 0);
    QTest::keyClick(w.MainThresholdSettingsLV, Qt::Key_Down);
    TThresholdSettingsItem* second = w.MainThresholdSettingsLV->Model()->PointAt(1);
    ASSERT_EQ(editor->ThresholdSettingsItem(), second);
    // And the typed level goes into that point.
    second->SetModified(false);
    const int typed = second->ADCValue() > 1000 ? second->ADCValue() - 100 : second->ADCValue() + 100;
    this->TypeInto(editor->ADCValueSPE, QString::number(typed));
    EXPECT_EQ(second->ADCValue(), typed);
    EXPECT_TRUE(second->Modified());
}

TYPED_TEST(ModelEchoWindow, DeviceActionsFollowEditingAndTheNetwork)
{
    auto& w = this->window;
    EXPECT_FALSE(w.Action_ApplyAndSendThresholdSettingsToDevice->isEnabled());
    w.SetClickEditOn(true);
    EXPECT_TRUE(w.Action_ReadThresholdSettingsFromDevice->isEnabled());
    w.SetRefreshEnabled(false);
    EXPECT_FALSE(w.Action_ApplyAndSendThresholdSettingsToDevice->isEnabled());
    EXPECT_FALSE(w.Action_SaveTHSettingsToFile->isEnabled());
    w.SetEditEnabled(false);
    EXPECT_FALSE(w.ThresholdSettingsMenu->menuAction()->isVisible());
}

TYPED_TEST(ModelEchoWindow, ThresholdSettingsFileRoundTrip)
{
    auto& w = this->window;
    QTemporaryDir dir;
    const QString name = dir.filePath("abc.txt");
    ASSERT_EQ(w.SaveThresholdSettingsToFile(name), 1);
    EXPECT_TRUE(QFileInfo::exists(dir.filePath("abc.ths")));
    EXPECT_FALSE(QFileInfo::exists(name));
    // Cancel at the overwrite question saves nothing.
    this->messages.Answers = { mb_Cancel };
    EXPECT_EQ(w.SaveThresholdSettingsToFile(name), echofile::Cancelled);
    // The load may replace the items: the start point is looked up again after it.
    const auto start = [this] {
        return this->engine.ThresholdCurveDescriptorSettings()
            ->UserSettingsSet()
            ->MainThresholdSettings()
            ->ThresholdSettingsItems()
            ->StartPoint();
    };
    const uint16_t level = start()->ADCValue();
    start()->SetADCValue(uint16_t(level + 40));
    EXPECT_EQ(w.LoadThresholdSettingsFromFile(dir.filePath("abc.ths")), 1);
    EXPECT_EQ(start()->ADCValue(), level);
    QFile bad(dir.filePath("bad.ths"));
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write("junk");
    bad.close();
    EXPECT_EQ(w.LoadThresholdSettingsFromFile(bad.fileName()), 0);
    EXPECT_TRUE(this->messages.AskedTexts().contains("failed"));
    // A number that is none: the message names the value, the point keeps its own.
    QByteArray text = this->engine.ThresholdCurveDescriptorSettings()->SaveToBytes(SetTypeBit(tSType_UserSet), false);
    const qsizetype at = text.indexOf("ADCValue=\"");
    ASSERT_GE(at, 0);
    text.replace(at, text.indexOf('"', at + 10) + 1 - at, "ADCValue=\"NaN\"");
    QFile nan(dir.filePath("nan.ths"));
    ASSERT_TRUE(nan.open(QIODevice::WriteOnly));
    nan.write(text);
    nan.close();
    start()->SetADCValue(uint16_t(level + 40));
    EXPECT_EQ(w.LoadThresholdSettingsFromFile(nan.fileName()), 0);
    EXPECT_TRUE(this->messages.AskedTexts().contains("ADCValue=\"NaN\"")) << this->messages.AskedTexts().toStdString();
    EXPECT_TRUE(this->messages.AskedTexts().contains("nan.ths")) << "the message names the file";
    EXPECT_EQ(start()->ADCValue(), level + 40);
    // A file with a good checksum whose point widens its own limits to carry a
    // level the device cannot take: refused, naming the file and the limit.
    TThresholdCurveDescriptorSettings wide;
    wide.Assign(this->engine.ThresholdCurveDescriptorSettings());
    TThresholdSettingsItem* far = wide.UserSettingsSet()->MainThresholdSettings()->ThresholdSettingsItems()->StartPoint();
    far->SetLimit_ADC_Value({ 65535, true, 0, true });
    far->SetADCValue(9000);
    const QString widened = dir.filePath("widened.ths");
    ASSERT_GT(wide.SaveToFile(widened, SetTypeBit(tSType_UserSet), true, false), 0);
    EXPECT_EQ(w.LoadThresholdSettingsFromFile(widened), 0);
    const QString said = this->messages.AskedTexts();
    EXPECT_TRUE(said.contains("widened.ths") && said.contains("ADCValue=9000") && said.contains("4095")) << said.toStdString();
    EXPECT_EQ(start()->ADCValue(), level + 40);
    EXPECT_EQ(start()->Limit_ADC_Value().Max, 4095);
}

// Series index of the first drawn point of a type at or after a distance, -1 when none.
template <class TWindow>
int LinePointOfType(const TWindow& w, int type, double fromX = -1e9)
{
    for (int n = 0; n < w.ThresholdLinePointCount(); ++n)
        if (w.ThresholdLine()[size_t(n)].TypeID == type && w.ThresholdLine()[size_t(n)].X >= fromX)
            return n;
    return -1;
}

template <class TWindow>
int MaskCount(const TWindow& w)
{
    int masks = 0;
    for (int n = 0; n < w.ThresholdLinePointCount(); ++n)
        masks += w.ThresholdLine()[size_t(n)].TypeID == tpt_MaskTopCentre ? 1 : 0;
    return masks;
}

TYPED_TEST(ModelEchoWindow, AddMaskModeAddsWhereTheChartIsClickedAndTheDeviceGetsIt)
{
    auto& w = this->window;
    w.resize(1200, 800);
    w.show();
    w.SetClickEditOn(true);
    const int masks = MaskCount(w);
    ASSERT_EQ(masks, 1) << "the simulator's curve has one mask over the pipe";
    ASSERT_TRUE(w.Action_AddNewThresholdMaskPoint2->isEnabled());

    // Escape, a redraw and a press on the form outside the chart end the mode without adding.
    w.Action_AddNewThresholdMaskPoint2->trigger();
    EXPECT_TRUE(w.AddMaskPointModeOn());
    EXPECT_TRUE(this->messages.AskedTexts().contains("Click on the digram"));
    PressKey(&w, Qt::Key_Escape);
    EXPECT_FALSE(w.AddMaskPointModeOn());
    w.Action_AddNewThresholdMaskPoint2->trigger();
    w.RedrawDiagram();
    EXPECT_FALSE(w.AddMaskPointModeOn());
    w.Action_AddNewThresholdMaskPoint2->trigger();
    ClickAt(&w, QPoint(2, 2));
    EXPECT_FALSE(w.AddMaskPointModeOn());
    EXPECT_EQ(MaskCount(w), masks);

    // The next click on the chart adds a mask at the clicked distance.
    w.EchoListMapChart->replot();
    const double x = 1.5, level = 900;
    const QPoint at(int(w.EchoListMapChart->xAxis->coordToPixel(x)), int(w.EchoListMapChart->yAxis->coordToPixel(level)));
    w.Action_AddNewThresholdMaskPoint2->trigger();
    ClickAt(w.EchoListMapChart, at);
    EXPECT_FALSE(w.AddMaskPointModeOn());
    ASSERT_EQ(MaskCount(w), masks + 1);
    const int centre = LinePointOfType(w, tpt_MaskTopCentre);
    ASSERT_GE(centre, 0);
    const double pixelWidth = std::abs(w.EchoListMapChart->xAxis->pixelToCoord(1) - w.EchoListMapChart->xAxis->pixelToCoord(0));
    EXPECT_NEAR(w.ThresholdLine()[size_t(centre)].X, x, 2 * pixelWidth + 1e-6);

    // Apply: the device's user descriptor page now holds two masks.
    const Bytes before = this->line.Device->DescriptorPage(0);
    w.Action_ApplyAndSendThresholdSettingsToDevice->trigger();
    ASSERT_TRUE(this->applyOk);
    EXPECT_NE(this->line.Device->DescriptorPage(0), before);
    ASSERT_TRUE(this->engine.PrepareReadTresholdCurveDescriptorInfo());
    ASSERT_TRUE(this->line.Run(this->engine).Ok);
    this->engine.EchoInfoStorageHolder()->StartReCalcThresholdMaps();
    EXPECT_EQ(MaskCount(w), masks + 1);
}

TYPED_TEST(ModelEchoWindow, PopupLocksAndDeletesMaskPointsOnly)
{
    auto& w = this->window;
    w.SetClickEditOn(true);
    TEchoInfoStorageHolder* h = this->engine.EchoInfoStorageHolder();
    const int masks = MaskCount(w);
    ASSERT_GE(masks, 1);

    // Over nothing: delete and lock are off, adding is on.
    w.PreparePopupAt(1.5, 900, -1);
    EXPECT_FALSE(w.Action_DelCurrentThresholdMaskPoint->isEnabled());
    EXPECT_FALSE(w.Action_LockedCurrentThresholdPoint->isEnabled());
    ASSERT_TRUE(w.Action_AddNewThresholdMaskPoint->isEnabled());
    w.Action_AddNewThresholdMaskPoint->trigger();
    ASSERT_EQ(MaskCount(w), masks + 1);

    // Lock the new mask's top centre: a drag of it is refused, unlocking frees it.
    int n = LinePointOfType(w, tpt_MaskTopCentre, 1.0);
    ASSERT_GE(n, 0);
    w.PreparePopupAt(w.ThresholdLine()[size_t(n)].X, w.ThresholdLine()[size_t(n)].Y, n);
    ASSERT_TRUE(w.Action_LockedCurrentThresholdPoint->isEnabled());
    EXPECT_FALSE(w.Action_LockedCurrentThresholdPoint->isChecked());
    const int mapIndex = w.SelectedThresholdPointIndex();
    w.Action_LockedCurrentThresholdPoint->trigger();
    EXPECT_TRUE(h->GetCurrentThresholdPointLockedState(mapIndex));
    EXPECT_EQ(w.SelectedThresholdPointIndex(), -1);
    n = LinePointOfType(w, tpt_MaskTopCentre, 1.0);
    const double x = w.ThresholdLine()[size_t(n)].X, y = w.ThresholdLine()[size_t(n)].Y;
    ASSERT_TRUE(w.ThresholdPointPress(n, Qt::LeftButton, x, y));
    w.ThresholdPointMove(x + 0.1, y + 50);
    EXPECT_FALSE(w.DragInProgress());
    EXPECT_TRUE(this->messages.AskedTexts().contains("locked"));
    EXPECT_DOUBLE_EQ(w.ThresholdLine()[size_t(n)].X, x);
    w.PreparePopupAt(x, y, n);
    EXPECT_TRUE(w.Action_LockedCurrentThresholdPoint->isChecked());
    w.Action_LockedCurrentThresholdPoint->trigger();
    EXPECT_FALSE(h->GetCurrentThresholdPointLockedState(mapIndex));

    // Delete on a main point changes nothing; on the mask it removes the mask.
    const int main = LinePointOfType(w, tpt_Main1);
    ASSERT_GE(main, 0);
    w.PreparePopupAt(w.ThresholdLine()[size_t(main)].X, w.ThresholdLine()[size_t(main)].Y, main);
    ASSERT_TRUE(w.Action_DelCurrentThresholdMaskPoint->isEnabled());
    const int points = w.ThresholdLinePointCount();
    w.Action_DelCurrentThresholdMaskPoint->trigger();
    EXPECT_EQ(w.ThresholdLinePointCount(), points);
    EXPECT_EQ(MaskCount(w), masks + 1);
    n = LinePointOfType(w, tpt_MaskTopCentre, 1.0);
    w.PreparePopupAt(w.ThresholdLine()[size_t(n)].X, w.ThresholdLine()[size_t(n)].Y, n);
    w.Action_DelCurrentThresholdMaskPoint->trigger();
    EXPECT_EQ(MaskCount(w), masks);
    EXPECT_EQ(w.SelectedThresholdPointIndex(), -1);

    // Editing off: the pop-up's threshold actions do nothing.
    w.SetClickEditOn(false);
    w.PreparePopupAt(1.5, 900, -1);
    EXPECT_FALSE(w.Action_AddNewThresholdMaskPoint->isEnabled());
}

// The distance the bottom axis shows under a label of the marker axis.
double DistanceUnderMarker(const TBaseListMapWForm& w, double markerX)
{
    const QCPAxis* x = w.EchoListMapChart->xAxis;
    return x->pixelToCoord(w.Bottom2Axes()->coordToPixel(markerX));
}

// The markers' positions and labels on the marker axis.
QMap<double, QString> Markers(const TBaseListMapWForm& w)
{
    const auto ticker = w.Bottom2Axes()->ticker().dynamicCast<QCPAxisTickerText>();
    return ticker ? ticker->ticks() : QMap<double, QString>();
}

// The label of the marker at a distance (empty: none there).
QString MarkerAt(const QMap<double, QString>& markers, double x)
{
    for (auto it = markers.cbegin(); it != markers.cend(); ++it)
        if (std::abs(it.key() - x) < 1e-9)
            return it.value();
    return QString();
}

// The zero-level and dead-zone markers stand at their parameters' distances
// after the chart is fitted to a read, on every zoom and scroll, and when a
// parameter comes in another length unit than the distance axis.
TYPED_TEST(ModelEchoWindow, MarkersStandAtTheirParametersDistances)
{
    auto& w = this->window;
    w.resize(1200, 800);
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    TEchoInfoStorageHolder* h = this->engine.EchoInfoStorageHolder();
    TEchoMapInfoParamItem* p04 = h->EchoMapParamInfos()->MaxDistance();
    TEchoMapInfoParamItem* p05 = h->EchoMapParamInfos()->BlockingValue1();
    ASSERT_TRUE(p04 && p04->UsedOn() && p05 && p05->UsedOn());
    const double zero = p04->Value(), dead = p05->Value();
    ASSERT_GT(zero, dead);
    // A read ends: the chart follows the data.
    h->SetRefreshFlag();
    h->ClearRefreshFlag();
    const auto check = [&](const char* step) {
        w.EchoListMapChart->replot();
        const QMap<double, QString> m = Markers(w);
        ASSERT_EQ(m.size(), 2) << step;
        EXPECT_TRUE(MarkerAt(m, zero).startsWith(QStringLiteral("Zero-level Distance (P04="))) << step;
        EXPECT_TRUE(MarkerAt(m, dead).startsWith(QStringLiteral("Dead zone"))) << step;
        // One pixel of the axis is the tolerance.
        const QCPAxis* x = w.EchoListMapChart->xAxis;
        const double pixel = std::abs(x->pixelToCoord(1) - x->pixelToCoord(0));
        EXPECT_NEAR(DistanceUnderMarker(w, zero), zero, pixel) << step;
        EXPECT_NEAR(DistanceUnderMarker(w, dead), dead, pixel) << step;
        // The label of a marker in view is drawn whole inside the chart, near its line.
        const QList<QCPItemText*> labels = w.DistanceMarkerLabels();
        ASSERT_EQ(labels.size(), 2) << step;
        for (int i = 0; i < labels.size(); ++i) {
            const double at = i == 0 ? zero : dead;
            const bool inView = x->range().contains(at);
            EXPECT_EQ(labels[i]->visible(), inView) << step << " " << labels[i]->text().toStdString();
            if (!inView)
                continue;
            const double left = labels[i]->topLeft->pixelPosition().x(), right = labels[i]->bottomRight->pixelPosition().x();
            EXPECT_GE(left, 0) << step;
            EXPECT_LE(right, w.EchoListMapChart->width()) << step;
            EXPECT_TRUE(left <= x->coordToPixel(at) + 1 && x->coordToPixel(at) - 1 <= right) << step;
        }
    };
    check("fitted to the read");
    w.Action_ZoomIn->trigger();
    check("Zoom +");
    PressKey(w.EchoListMapChart, Qt::Key_Right);
    check("scrolled with a key");
    w.DiagramChart_HorizScrollBar->setValue(w.DiagramChart_HorizScrollBar->value() + 10);
    check("scrolled with the bar");
    w.Action_ZoomOut->trigger();
    check("Zoom -");
    w.Action_ResetZoom->trigger();
    check("Reset Zoom");
    // A zoom rectangle dragged with the mouse.
    QCustomPlot* plot = w.EchoListMapChart;
    const QRect rect = plot->axisRect()->rect();
    const QPoint from = plot->mapTo(&w, rect.topLeft() + QPoint(rect.width() / 10, 10));
    const QPoint to = plot->mapTo(&w, rect.topLeft() + QPoint(rect.width() * 9 / 10, rect.height() - 10));
    QTest::mousePress(w.windowHandle(), Qt::LeftButton, Qt::NoModifier, from);
    QTest::mouseMove(w.windowHandle(), (from + to) / 2);
    QTest::mouseMove(w.windowHandle(), to);
    QTest::mouseRelease(w.windowHandle(), Qt::LeftButton, Qt::NoModifier, to);
    EXPECT_TRUE(w.Zoomed());
    check("zoomed with the mouse");
    w.Action_ResetZoom->trigger();
    // A narrow chart: the zero-level label near its right edge moves in, whole.
    w.resize(1000, 700);
    QCoreApplication::processEvents();
    check("narrow window");
    w.resize(1200, 800);
    QCoreApplication::processEvents();

    // P04 given in millimetres on a distance axis in metres: the label keeps
    // the parameter's value and unit, the marker stands at its distance.
    ASSERT_EQ(h->EchoMap()->DistUnitCode(), 45) << "the simulator's echo map is in metres";
    p04->BeginUpdate();
    p04->SetValueUnitCode(kDistUnitCodeMM);
    p04->SetValueUnit(QStringLiteral("mm"));
    p04->SetValue(zero * 1000);
    p04->EndUpdate();
    w.RedrawDiagram();
    w.EchoListMapChart->replot();
    EXPECT_EQ(MarkerAt(Markers(w), zero),
              QStringLiteral("Zero-level Distance (P04=%1mm)").arg(BoxNumberText(zero * 1000, 3, w.ChartDecimalSeparator())));
    check("P04 in millimetres");
}

// The distance axis runs from 1.05 times the echo map's first distance to 1.2
// times its last, whatever else the chart holds (the threshold line goes on
// past the map), so a zero level beyond the map stays in view; it keeps that
// range after a zoom is reset. Under a comma locale the point and marker
// labels write their numbers as the axis does.
TYPED_TEST(ModelEchoWindow, DistanceAxisLeavesRoomBeyondTheMapAndLabelsFollowItsLocale)
{
    auto& w = this->window;
    w.EchoListMapChart->setLocale(QLocale(QLocale::German, QLocale::Germany));
    w.resize(1200, 800);
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    TEchoInfoStorageHolder* h = this->engine.EchoInfoStorageHolder();
    const TEchoMapItems* map = h->EchoMap();
    ASSERT_GT(map->Count(), 1);
    const double first = map->GetItem(0)->DistValue(), last = map->GetItem(map->Count() - 1)->DistValue();
    ASSERT_LT(first, 0) << "the transmit part before zero distance";
    TEchoMapInfoParamItem* p04 = h->EchoMapParamInfos()->MaxDistance();
    const double zero = 14.0;
    ASSERT_GT(zero, last);
    ASSERT_LT(zero, 1.2 * last);
    p04->SetValue(zero);
    h->SetRefreshFlag();
    h->ClearRefreshFlag();
    const auto check = [&](const char* step) {
        w.EchoListMapChart->replot();
        const QCPRange r = w.EchoListMapChart->xAxis->range();
        EXPECT_NEAR(r.lower, 1.05 * first, 1e-6) << step;
        EXPECT_NEAR(r.upper, 1.2 * last, 1e-6) << step;
        const QList<QCPItemText*> labels = w.DistanceMarkerLabels();
        ASSERT_FALSE(labels.isEmpty()) << step;
        EXPECT_TRUE(labels[0]->visible()) << step << " the zero-level marker at 14 m";
    };
    check("after a read");
    w.Action_ZoomIn->trigger();
    w.Action_ResetZoom->trigger();
    check("zoom reset");

    EXPECT_EQ(MarkerAt(Markers(w), zero), QStringLiteral("Zero-level Distance (P04=14,000m)"));
    ASSERT_GT(w.SeriesLabelCount(esi_EchoListTriangle), 0);
    for (int i = 0; i < w.SeriesLabelCount(esi_EchoListTriangle); ++i) {
        const QString label = w.SeriesPointLabel(esi_EchoListTriangle, i);
        EXPECT_TRUE(label.contains(',') && !label.contains('.')) << label.toStdString();
    }
    ASSERT_GT(w.SeriesLabelCount(esi_Threshold), 0);
    EXPECT_TRUE(w.SeriesPointLabel(esi_Threshold, 0).contains(',')) << w.SeriesPointLabel(esi_Threshold, 0).toStdString();
}

// A point near an edge of the zoomed chart keeps its whole label in view:
// the selected peak's label ends at its point at the right edge and starts
// there at the left edge, and is centred over it elsewhere.
TYPED_TEST(ModelEchoWindow, SelectedPeakLabelStaysWholeAtTheChartsEdges)
{
    auto& w = this->window;
    w.resize(1200, 800);
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    const TEchoListItems* list = this->engine.EchoInfoStorageHolder()->EchoList();
    double peak = -1;
    for (int i = 0; i < list->Count(); ++i)
        if (list->GetItem(i)->IsSelectedPeak())
            peak = list->GetItem(i)->DistValue();
    ASSERT_GE(peak, 0) << "the simulator reports a selected peak";
    QCustomPlot* plot = w.EchoListMapChart;
    const auto selectedMark = [&]() -> QCPItemText* {
        for (int i = 0; i < plot->itemCount(); ++i)
            if (auto* mark = qobject_cast<QCPItemText*>(plot->item(i)); mark && mark->visible()
                && mark->text().endsWith(QStringLiteral("Selected peak")))
                return mark;
        return nullptr;
    };
    const struct {
        double At; // where the peak stands in the shown range, 0..1
        const char* Where;
    } cases[] = { { 0.995, "right edge" }, { 0.005, "left edge" }, { 0.5, "middle" } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Where);
        w.Action_ZoomIn->trigger();
        const double span = 1.0;
        plot->xAxis->setRange(peak - c.At * span, peak + (1 - c.At) * span);
        plot->replot();
        QCPItemText* mark = selectedMark();
        ASSERT_NE(mark, nullptr);
        const QRect area = plot->axisRect()->rect();
        const double left = mark->topLeft->pixelPosition().x(), right = mark->bottomRight->pixelPosition().x();
        EXPECT_GE(left, area.left());
        EXPECT_LE(right, area.right() + 1);
        const double at = plot->xAxis->coordToPixel(peak);
        EXPECT_TRUE(left <= at + 1 && at - 1 <= right) << "the label stands at its point";
        w.Action_ResetZoom->trigger();
    }
}

// The points' labels (the echo list's peaks) stand whole inside the plot and
// never over one another: as the window opens, zoomed so the selected peak
// touches the top edge, with the distance axis squeezing the peaks together,
// and in the narrowest window.
TYPED_TEST(ModelEchoWindow, PointLabelsStayInsideThePlotAndApart)
{
    auto& w = this->window;
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    QCustomPlot* plot = w.EchoListMapChart;
    const TEchoListItems* list = this->engine.EchoInfoStorageHolder()->EchoList();
    double peakX = -1, peakY = -1;
    for (int i = 0; i < list->Count(); ++i)
        if (list->GetItem(i)->IsSelectedPeak()) {
            peakX = list->GetItem(i)->DistValue();
            peakY = list->GetItem(i)->AmplADValue();
        }
    ASSERT_GE(peakX, 0) << "the simulator reports a selected peak";
    const auto check = [&](const char* step) {
        SCOPED_TRACE(step);
        plot->replot(QCustomPlot::rpImmediateRefresh);
        const QRectF area = plot->axisRect()->rect().adjusted(-1, -1, 1, 1);
        const QList<QCPItemText*> markers = w.DistanceMarkerLabels();
        std::vector<std::pair<QRectF, QString>> shown;
        for (const auto& [box, mark] : ShownPointLabels(plot, markers)) {
            EXPECT_TRUE(area.contains(box)) << mark->text().toStdString();
            for (const auto& [other, text] : shown)
                EXPECT_FALSE(box.adjusted(1, 1, -1, -1).intersects(other)) << mark->text().toStdString() << " over " << text.toStdString();
            shown.emplace_back(box, mark->text());
        }
        EXPECT_GE(shown.size(), 2u) << "the peaks' labels are shown";
        // A label set away from its point is tied to it by a line that runs through no label.
        for (int i = 0; i < plot->itemCount(); ++i) {
            auto* tie = qobject_cast<QCPItemLine*>(plot->item(i));
            if (!tie || !tie->visible())
                continue;
            const QPointF from = tie->start->pixelPosition(), to = tie->end->pixelPosition();
            for (const auto& [box, text] : shown)
                for (int k = 0; k <= 100; ++k)
                    if (box.adjusted(2, 2, -2, -2).contains(from + (to - from) * (k * 0.0097))) {
                        ADD_FAILURE() << "a label's line runs through " << text.toStdString();
                        break;
                    }
        }
        return shown;
    };
    check("as opened");
    w.Action_ZoomIn->trigger();
    plot->yAxis->setRange(peakY - 2000, peakY + 1);
    const auto top = check("the selected peak at the top edge");
    EXPECT_TRUE(std::any_of(top.begin(), top.end(), [](const auto& m) { return m.second.endsWith("Selected peak"); }))
        << "its label is shown";
    plot->xAxis->setRange(-20, 60);
    check("the peaks squeezed together");
    w.Action_ResetZoom->trigger();
    w.resize(w.minimumSize());
    QCoreApplication::processEvents();
    check("the narrowest window");
}

// No point label stands under the legend: zoomed (as by a drag over 1.45 m
// and 2000 AD increments) so that each peak in turn stands in the plot's
// top-right corner beside the legend, or under it, every shown label (the
// selected peak's too) keeps clear of the legend.
TYPED_TEST(ModelEchoWindow, NoPointLabelStandsUnderTheLegend)
{
    auto& w = this->window;
    QCustomPlot* plot = w.EchoListMapChart;
    const TEchoListItems* list = this->engine.EchoInfoStorageHolder()->EchoList();
    ASSERT_GT(list->Count(), 0);
    const QList<QCPItemText*> markers = w.DistanceMarkerLabels();
    this->ShowWideZoomedIn();
    ASSERT_TRUE(plot->legend->visible());
    const QRectF legend = plot->legend->outerRect();
    const QRectF area = plot->axisRect()->rect();
    for (int i = 0; i < list->Count(); ++i) {
        const TEchoListItem* peak = list->GetItem(i);
        if (!peak->ValueOkValid())
            continue;
        for (const QPointF at : { QPointF(area.right() - 2, area.top() + 1), legend.center() }) {
            SCOPED_TRACE(QString::number(peak->DistValue()).toStdString() + (at == legend.center() ? " under the legend" : " in the corner"));
            this->ZoomSoThatEchoStandsAt(*peak, at);
            // The legend may have moved clear of the selected peak.
            const QRectF legendNow = plot->legend->outerRect();
            ASSERT_EQ(legendNow.size(), legend.size());
            const auto shown = ShownPointLabels(plot, markers);
            for (const auto& [box, mark] : shown)
                EXPECT_FALSE(box.intersects(legendNow)) << mark->text().toStdString();
            EXPECT_GE(shown.size(), 1u) << "the peak keeps its label";
        }
    }
    w.Action_ResetZoom->trigger();
}

// The selected peak's marker never stands under the legend: zoomed so that
// the peak stands where the legend is, the legend goes to another corner of
// the plot, clear of the marker, and back once the peak has left its corner.
TYPED_TEST(ModelEchoWindow, TheSelectedPeaksMarkerStandsClearOfTheLegend)
{
    auto& w = this->window;
    QCustomPlot* plot = w.EchoListMapChart;
    const TEchoListItem* peak = this->engine.EchoInfoStorageHolder()->EchoList()->SelectedPeakItem();
    ASSERT_NE(peak, nullptr);
    this->ShowWideZoomedIn();
    const QRectF legend = plot->legend->outerRect();
    const QRectF area = plot->axisRect()->rect();
    ASSERT_TRUE(legend.center().x() > area.center().x() && legend.center().y() < area.center().y())
        << "top right as it opens";
    QCPGraph* points = qobject_cast<QCPGraph*>(plot->plottable(esi_EchoListTriangle));
    ASSERT_NE(points, nullptr);
    const auto marker = [&] {
        return QPointF(points->keyAxis()->coordToPixel(RoundDistanceForUnit(peak->DistValue(), peak->DistUnitCode())),
                       points->valueAxis()->coordToPixel(peak->AmplADValue()));
    };
    ASSERT_EQ(points->valueAxis(), plot->yAxis);
    this->ZoomSoThatEchoStandsAt(*peak, legend.center());
    const QPointF p = marker();
    ASSERT_TRUE(area.contains(p));
    const QRectF moved = plot->legend->outerRect();
    EXPECT_FALSE(moved.intersects(QRectF(p - QPointF(5, 5), QSizeF(10, 10))))
        << "the marker at " << p.x() << "," << p.y() << " under the legend";
    EXPECT_TRUE(area.contains(moved));
    this->ZoomSoThatEchoStandsAt(*peak, area.center());
    EXPECT_EQ(plot->legend->outerRect(), legend) << "back top right";
    w.Action_ResetZoom->trigger();
}

// The threshold settings dialogs offer every file as Linux names them: a
// name without a dot too.
TYPED_TEST(ModelEchoWindow, ThresholdFileDialogsOfferFilesWithoutADot)
{
    auto& w = this->window;
    QTemporaryDir dir;
    QFile plain(dir.filePath("curve"));
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.close();
    QStringList offered;
    this->messages.FormRunner = [&](QObject* form) {
        auto* dialog = qobject_cast<QFileDialog*>(form);
        if (!dialog)
            return 0;
        for (const QString& filter : dialog->nameFilters()) {
            const QString patterns = filter.section(QLatin1Char('('), 1).section(QLatin1Char(')'), 0, 0);
            if (!QDir(dir.path()).entryList(patterns.split(QLatin1Char(' ')), QDir::Files).isEmpty())
                offered << filter;
        }
        return int(QDialog::Rejected);
    };
    EXPECT_EQ(w.LoadThresholdSettingsFromFile(QString()), echofile::Cancelled);
    EXPECT_EQ(offered, QStringList { QStringLiteral("Any file (*)") });
    offered.clear();
    EXPECT_EQ(w.SaveThresholdSettingsToFile(QString()), echofile::Cancelled);
    EXPECT_EQ(offered, QStringList { QStringLiteral("Any file (*)") });
}

// Two echo windows of one size open off each other, not one over the other,
// both whole on the screen.
TEST(EchoWindows, OpenCascaded)
{
    TP350EchoListMapWForm first, second;
    first.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&first));
    second.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&second));
    EXPECT_EQ(second.size(), first.size());
    // A step right and down, or (too tall for that) back at the top one step further right.
    const QPoint off = second.pos() - first.pos();
    EXPECT_TRUE(std::abs(off.x()) >= 16 || std::abs(off.y()) >= 16)
        << "the second at " << second.x() << "," << second.y() << ", the first at " << first.x() << "," << first.y();
    const QRect screen = first.screen()->availableGeometry();
    EXPECT_TRUE(screen.contains(first.frameGeometry()));
    EXPECT_TRUE(screen.contains(second.frameGeometry()));
}

// The diagram of the programming window's echo page opens with the buttons
// panel the device node's echo window has ("Show Buttons Panel" ticked), after
// a loading notice whose form caption is empty.
TYPED_TEST(ModelEchoWindow, TheEchoPagesDiagramOpensWithItsButtonsPanel)
{
    auto* page = new typename ModelOf<TypeParam>::Frame;
    std::unique_ptr<QWidget> owner(page);
    page->SetEchoInfoStorageHolder(this->engine.EchoInfoStorageHolder());
    page->SetEchoMapPossibleUseEnabled(true);
    QStringList notices;
    QTimer::singleShot(0, page, [&] {
        for (QWidget* top : QApplication::topLevelWidgets())
            if (auto* notice = qobject_cast<TTimeOutMsgForm*>(top); notice && notice->isVisible())
                notices << notice->windowTitle() + '|' + notice->MessageTitleText();
    });
    page->Action_ShowDiagram->trigger();
    EXPECT_EQ(notices, QStringList { QStringLiteral("|Loading progress... please wait!") });
    TBaseListMapWForm* diagram = page->EchoListMapDiagramForm();
    ASSERT_NE(diagram, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(diagram));
    EXPECT_TRUE(diagram->RightClientPanelBottomGombokPanel->isVisible());
    QAction* show = nullptr;
    for (QAction* a : diagram->PanelsMenu->actions())
        if (a->text() == QStringLiteral("Show Buttons Panel"))
            show = a;
    ASSERT_NE(show, nullptr);
    EXPECT_TRUE(show->isChecked());
    EXPECT_TRUE(diagram->Action_DiagramSettings->isEnabled());
}

// The info-parameter list shows the values read from the device as valid,
// each with the decimals its pages show it with (P04 and P05 three, the
// threshold offset P34 none: "10,000" and "0", never "10,000000"); a value not
// valid still shows what it holds.
TYPED_TEST(ModelEchoWindow, InfoListShowsTheReadValuesWithTheirOwnDecimals)
{
    auto& w = this->window;
    TEchoInfoParamListModel* model = w.EchoInfoParamLV->Model();
    const TEchoMapInfoParamItems* items = this->engine.EchoInfoStorageHolder()->EchoInfoParameters();
    const std::map<int, int> own = {{4, 3}, {5, 3}, {34, 0}};
    int checked = 0;
    for (int row = 0; row < model->RowCount(); ++row) {
        const TEchoMapInfoParamItem* p = items->GetItem(row);
        if (!p->UsedOn() || !own.contains(p->ItemNumberID()))
            continue;
        ++checked;
        EXPECT_EQ(model->CellText(row, eipTag_Value),
                  BoxNumberText(p->Value(), own.at(p->ItemNumberID()), SystemDecimalSeparator()))
            << p->ItemNumberID();
        EXPECT_EQ(model->ImageIndex(row), model->ImageIndex_ItemOk) << p->ItemNumberID();
    }
    EXPECT_EQ(checked, 3);
    TEchoMapInfoParamItem* p04 = this->engine.EchoInfoStorageHolder()->EchoMapParamInfos()->MaxDistance();
    p04->SetValueValid(false);
    const int row = items->IndexOf(p04);
    EXPECT_EQ(model->CellText(row, eipTag_Value), BoxNumberText(p04->Value(), 3, SystemDecimalSeparator()));
    EXPECT_EQ(model->ImageIndex(row), model->ImageIndex_ItemValueWrong);
}

// The integer parameters of the info list show the numbers the device holds
// (its P98 31 or 51, the KR610's P35 100), not their wire form (the decimal
// digits sent as hexadecimal digits) read as a binary number (49, 81, 256),
// and as whole numbers ("31", not "31,000000"): the device's window and the
// viewer of the same data saved to a file write every row alike, each
// parameter under the one name the model's Parameters page gives it.
TYPED_TEST(ModelEchoWindow, InfoListShowsIntegerParametersAsTheDeviceHoldsThem)
{
    auto& w = this->window;
    const TEchoInfoParamListModel* model = w.EchoInfoParamLV->Model();
    const TEchoMapInfoParamItems* items = this->engine.EchoInfoStorageHolder()->EchoInfoParameters();
    const bool kr = ModelOf<TypeParam>::Kind == sim::DeviceKind::KR610;
    for (int n : ZorEchoInfoIntegerParams(kr ? TZorEchoModel::KR610 : TZorEchoModel::P350)) {
        const int row = items->IndexOf(items->FindItemByParamNumberID(n));
        ASSERT_GE(row, 0) << n;
        EXPECT_EQ(model->CellText(row, eipTag_Value), QString::number(qint64(this->line.Device->Param(n).value))) << "P" << n;
    }
    const int p98 = items->IndexOf(items->FindItemByParamNumberID(98));
    EXPECT_EQ(model->CellText(p98, eipTag_Value), kr ? QStringLiteral("51") : QStringLiteral("31"));
    EXPECT_EQ(model->CellText(p98, eipTag_Name), QStringLiteral("P98 - Hardware code"));
    const int p70 = items->IndexOf(items->FindItemByParamNumberID(70));
    EXPECT_EQ(model->CellText(p70, eipTag_Value), QString::number(qint64(this->line.Device->Param(70).value)));

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("tank.dat"));
    ASSERT_GT(this->engine.EchoInfoStorageHolder()->SaveToFile(path, true, false), 0);
    TListMapViewerForm viewer;
    ASSERT_EQ(viewer.LoadEchoMapDataFile(path, false), 1);
    const TEchoInfoParamListModel* shown = viewer.EchoInfoParamLV->Model();
    ASSERT_EQ(shown->RowCount(), model->RowCount());
    for (int row = 0; row < model->RowCount(); ++row) {
        EXPECT_EQ(shown->CellText(row, eipTag_Name), model->CellText(row, eipTag_Name)) << row;
        // One form in both: every value as the device's window writes it.
        EXPECT_EQ(shown->CellText(row, eipTag_Value), model->CellText(row, eipTag_Value))
            << "P" << items->GetItem(row)->ItemNumberID();
    }
}

// Opened before anything was read (no Get yet), the echo window shows the
// maximum and minimum distance and the threshold offset as unread: empty,
// never the -1.000 nobody read. Read from the device, they show its values.
TYPED_TEST(ModelEchoWindow, UnreadDistancesAndOffsetShowEmptyUntilRead)
{
    ZorLine line { ModelOf<TypeParam>::Kind };
    TypeParam engine;
    typename ModelOf<TypeParam>::Window window;
    ASSERT_TRUE(line.Open());
    ASSERT_TRUE(line.Identify(engine));
    ASSERT_TRUE(line.Device->SetParam(4, 7.5));
    ASSERT_TRUE(line.Device->SetParam(5, 0.25));
    window.SetEchoInfoStorageHolder(engine.EchoInfoStorageHolder());
    TThresholdSettingsItemEditFrame* f = window.ThresholdSettingsItemEditFrm;
    // The edits, then the distance markers drawn over the chart.
    const auto shown = [f, &window] {
        QStringList markers;
        for (const QCPItemText* m : window.DistanceMarkerLabels())
            if (m->visible())
                markers << m->text();
        return (f->DevP04ParamValueSPE->text() + QStringLiteral(" | ") + f->DevP05ParamValueSPE->text()
                + QStringLiteral(" | ") + f->MainTHOffsetValueSPE->text() + QStringLiteral(" | ")
                + markers.join(QStringLiteral(" / ")))
            .toStdString();
    };
    EXPECT_EQ(shown(), " |  |  | ");
    // What the user types shows as typed; leaving an unread edit keeps it empty.
    window.resize(1200, 800);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QDoubleSpinBox* p04 = f->DevP04ParamValueSPE;
    p04->setEnabled(true);
    p04->setFocus();
    QTest::keyClicks(p04, QStringLiteral("6"));
    QTest::keyClick(p04, Qt::Key_Return);
    f->DevP05ParamValueSPE->setEnabled(true);
    f->DevP05ParamValueSPE->setFocus();
    const QLocale l = p04->locale();
    EXPECT_EQ(shown(), (l.toString(6.0, 'f', 3) + QStringLiteral(" |  |  | ")).toStdString());
    engine.PrepareEchoListAndLFEchoMapReadBatch(true);
    const RunResult r = line.Run(engine);
    ASSERT_TRUE(r.Ok) << r.Message.toStdString();
    EXPECT_EQ(shown(), (l.toString(7.5, 'f', 3) + QStringLiteral(" | ") + l.toString(0.25, 'f', 3) + QStringLiteral(" | ")
                        + l.toString(line.Device->Param(34).value, 'f', 3)
                        + QStringLiteral(" | Zero-level Distance (P04=7") + window.ChartDecimalSeparator()
                        + QStringLiteral("500m) / Dead zone\n(Min. Distance, P05=0") + window.ChartDecimalSeparator()
                        + QStringLiteral("250m)"))
                           .toStdString());
}

// The boxes of values not read yet ask the layout for the room a value needs,
// as much as once read (they asked for a few pixels: "25" typed showed "5", a
// read 10,000 showed "0,").
TYPED_TEST(ModelEchoWindow, UnreadBoxesAskForTheRoomOfAValue)
{
    ZorLine line { ModelOf<TypeParam>::Kind };
    TypeParam engine;
    typename ModelOf<TypeParam>::Window window;
    ASSERT_TRUE(line.Open());
    ASSERT_TRUE(line.Identify(engine));
    ASSERT_TRUE(line.Device->SetParam(4, 10.0));
    window.SetEchoInfoStorageHolder(engine.EchoInfoStorageHolder());
    TThresholdSettingsItemEditFrame* f = window.ThresholdSettingsItemEditFrm;
    const std::array<QDoubleSpinBox*, 3> boxes {f->DevP04ParamValueSPE, f->DevP05ParamValueSPE, f->MainTHOffsetValueSPE};
    std::array<QSize, 3> unread;
    for (size_t i = 0; i < boxes.size(); ++i) {
        QDoubleSpinBox* box = boxes[i];
        SCOPED_TRACE(i);
        EXPECT_TRUE(box->text().isEmpty()) << "unread";
        const QString value = box->locale().toString(10.0, 'f', box->decimals());
        EXPECT_GE(box->minimumSizeHint().width(), box->fontMetrics().horizontalAdvance(value));
        unread[i] = box->sizeHint();
    }
    engine.PrepareEchoListAndLFEchoMapReadBatch(true);
    const RunResult r = line.Run(engine);
    ASSERT_TRUE(r.Ok) << r.Message.toStdString();
    EXPECT_EQ(f->DevP04ParamValueSPE->text(), f->DevP04ParamValueSPE->locale().toString(10.0, 'f', 3));
    for (size_t i = 0; i < boxes.size(); ++i)
        EXPECT_EQ(boxes[i]->sizeHint(), unread[i]) << i;
}

// The info list names every parameter it shows, as the model's Parameters
// page names it where that page shows it too (the P350's P77 is its TOT1
// totaliser, in the volume unit the device gives).
TYPED_TEST(ModelEchoWindow, InfoListNamesEveryParameter)
{
    const TEchoInfoParamListModel* model = this->window.EchoInfoParamLV->Model();
    const TEchoMapInfoParamItems* items = this->engine.EchoInfoStorageHolder()->EchoInfoParameters();
    const bool kr = ModelOf<TypeParam>::Kind == sim::DeviceKind::KR610;
    const auto row = [&](int n) {
        const int r = items->IndexOf(items->FindItemByParamNumberID(n));
        return (model->CellText(r, eipTag_Name) + QStringLiteral(" | ") + model->CellText(r, eipTag_Unit)).toStdString();
    };
    if (kr) {
        EXPECT_EQ(row(98), "P98 - Hardware code | ");
        EXPECT_EQ(row(75), "P75 - Flange window number | ");
        return;
    }
    EXPECT_EQ(row(70), "P70 - Echo count | ");
    EXPECT_EQ(row(71), "P71 - Measured window | ");
    EXPECT_EQ(row(74), "P74 - SNR | ");
    EXPECT_EQ(row(75), "P75 - Level change speed | ");
    EXPECT_EQ(row(77), "P77 - TOT1 volume flow totaliser | CuMtr");
    EXPECT_EQ(row(98), "P98 - Hardware code | ");
}

// Every name, value and unit of the info list shows whole: the columns grow
// to their texts (six-decimal values, long names), also when a read brings
// a longer value, and the right panel asks for the room the list takes.
TYPED_TEST(ModelEchoWindow, InfoListColumnsShowEveryTextWhole)
{
    auto& w = this->window;
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    TEchoInfoParamListView* list = w.EchoInfoParamLV;
    const auto check = [&](const char* step) {
        QCoreApplication::processEvents();
        for (int column = 0; column < 3; ++column)
            EXPECT_LE(list->ColumnContentWidth(column), list->header()->sectionSize(column)) << step << " " << column;
        EXPECT_GE(w.JobbPanel->sizeHint().width(), list->sizeHint().width()) << step;
    };
    check("opened");
    EXPECT_GT(list->header()->sectionSize(0), 150) << "the long names take more than the default width";
    TEchoMapInfoParamItem* p04 = this->engine.EchoInfoStorageHolder()->EchoMapParamInfos()->MaxDistance();
    p04->SetValue(123456.5);
    check("a longer value");
    EXPECT_EQ(list->Model()->CellText(list->Model()->RowCount() > 0 ? 0 : -1, eipTag_Value),
              BoxNumberText(123456.5, 3, SystemDecimalSeparator())) << "P04 with the decimals its pages give it";
}

// Every pop-up menu of the window opens on a right click: the chart's (with
// "Threshold settings" and "File Operations"), the panels', and the lists'
// (their panel's menu, the edit menu while editing).
TYPED_TEST(ModelEchoWindow, RightClicksOpenThePopupMenus)
{
    auto& w = this->window;
    ASSERT_NO_FATAL_FAILURE(this->ShowAsTheNodeMakesIt());

    const QRect chart = w.EchoListMapChart->axisRect()->rect();
    const TOpenedMenu onChart = RightClickMenu(w.EchoListMapChart, chart.center());
    ASSERT_TRUE(onChart.Opened);
    for (const char* entry : { "Series/Echo map", "Panels/Show Left Panel", "Zoom +", "Reset Zoom", "Diagram settings",
                               "Threshold settings/Threshold Edit Enabled",
                               "Threshold settings/Add new Threshold mask point",
                               "Threshold settings/Save threshold settings to file", "File Operations/Save to file...",
                               "File Operations/Save full diagnostic" })
        EXPECT_TRUE(onChart.Has(QString::fromLatin1(entry))) << entry << "\n" << onChart.Paths().join('\n').toStdString();
    EXPECT_FALSE(onChart.Has(QStringLiteral("File Operations/Load from file...")));
    EXPECT_TRUE(onChart.Enabled(QStringLiteral("File Operations/Save to file...")));
    EXPECT_FALSE(w.EchoListMapChart->selectionRect()->isActive()) << "no zoom rectangle follows a right click";

    struct Case {
        const char* where;
        QWidget* target;
        bool editing;
        const char* entry;
    };
    const Case cases[] = {
        { "main threshold list", w.MainThresholdSettingsLV, false, "Hide Left Panel" },
        { "mask threshold list", w.MaskThresholdSettingsLV, false, "Hide Left Panel" },
        { "info-parameter list", w.EchoInfoParamLV, false, "Hide Right Panel" },
        { "buttons panel", w.RightClientPanelBottomGombokPanel, false, "Hide Buttons Panel" },
        { "main threshold list while editing", w.MainThresholdSettingsLV, true, "Edit item" },
        { "mask threshold list while editing", w.MaskThresholdSettingsLV, true, "Edit item" },
    };
    for (const Case& c : cases) {
        w.SetClickEditOn(c.editing);
        QWidget* at = c.target;
        if (auto* view = qobject_cast<QAbstractScrollArea*>(at))
            at = view->viewport();
        const TOpenedMenu menu = RightClickMenu(at, QPoint(at->width() - 5, at->height() - 5));
        EXPECT_TRUE(menu.Opened) << c.where;
        EXPECT_TRUE(menu.Has(QString::fromLatin1(c.entry))) << c.where << "\n" << menu.Paths().join('\n').toStdString();
    }
}

// The echo page of the programming window lists the echoes read; the
// selected peak's row is drawn bold, the others in the list's font.
TYPED_TEST(ModelEchoWindow, EchoPageShowsTheSelectedPeakInBold)
{
    typename ModelOf<TypeParam>::Frame page;
    page.SetEchoInfoStorageHolder(this->engine.EchoInfoStorageHolder());
    const TEchoListItems* list = this->engine.EchoInfoStorageHolder()->EchoList();
    ASSERT_EQ(page.EchoListLV->model()->rowCount(), list->Count());
    int bold = 0;
    for (int row = 0; row < list->Count(); ++row) {
        for (int column = 0; column < page.EchoListLV->model()->columnCount(); ++column) {
            TListCellColors cell;
            cell.Font = page.EchoListLV->font();
            page.EchoListLV->DrawCellHook(page.EchoListLV->model()->index(row, column), false, cell);
            EXPECT_EQ(cell.Font.bold(), list->GetItem(row)->IsSelectedPeak()) << row << ", " << column;
            bold += cell.Font.bold() ? 1 : 0;
        }
    }
    EXPECT_EQ(bold, page.EchoListLV->model()->columnCount()) << "one row, the selected peak's";
}

// The echo page sits in the modal programming window: the diagram it opens
// takes the user's clicks all the same (its pop-up menu opens on a right
// click, with the page's file operations).
TYPED_TEST(ModelEchoWindow, TheEchoPagesDiagramWorksBesideTheModalProgrammingWindow)
{
    QDialog programming;
    auto* page = new typename ModelOf<TypeParam>::Frame(&programming);
    (new QVBoxLayout(&programming))->addWidget(page);
    page->SetEchoInfoStorageHolder(this->engine.EchoInfoStorageHolder());
    page->SetEchoMapPossibleUseEnabled(true);
    TOpenedMenu menu;
    QTimer::singleShot(0, &programming, [&] {
        page->Action_ShowDiagram->trigger();
        TBaseListMapWForm* diagram = page->EchoListMapDiagramForm();
        if (diagram && QTest::qWaitForWindowExposed(diagram)) {
            diagram->resize(1000, 700);
            diagram->EchoListMapChart->replot();
            menu = RightClickMenu(diagram->EchoListMapChart, diagram->EchoListMapChart->axisRect()->rect().center());
        }
        programming.accept();
    });
    programming.exec();
    ASSERT_NE(page->EchoListMapDiagramForm(), nullptr);
    EXPECT_TRUE(menu.Opened) << "the modal programming window blocked the diagram";
    EXPECT_TRUE(menu.Has(QStringLiteral("File Operations/Save to file..."))) << menu.Paths().join('\n').toStdString();
}

// What the viewer shows, to tell whether a refused file changed any of it.
struct TViewerView {
    int DevType = 0;
    QString Title;
    std::vector<int> Points;
    double XMin = 0, XMax = 0;
    QMap<double, QString> Markers;
    QStringList InfoRows;
    bool operator==(const TViewerView&) const = default;
};

TViewerView ViewOf(const TListMapViewerForm& v)
{
    TViewerView view;
    view.DevType = v.LoadedDevDevTypeID();
    view.Title = v.EchoListMapChart->xAxis->label();
    for (int s = 0; s < v.SeriesCount(); ++s)
        view.Points.push_back(v.SeriesPointCount(s));
    view.XMin = v.EchoListMapChart->xAxis->range().lower;
    view.XMax = v.EchoListMapChart->xAxis->range().upper;
    view.Markers = Markers(v);
    const TEchoInfoParamListModel* model = v.EchoInfoParamLV->Model();
    for (int row = 0; row < model->RowCount(); ++row)
        view.InfoRows << model->CellText(row, eipTag_Name) + '=' + model->CellText(row, eipTag_Value);
    return view;
}

// What an echo file keeps of a number: a device's 4-byte float as that very
// float (in its shortest text), any other number to 15 digits.
::testing::AssertionResult KeptByFile(double read, double saved)
{
    const bool same = IsStoredFloat(saved) ? float(read) == float(saved) : std::abs(read - saved) <= 1e-9;
    if (same)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << FloatToStr(read).toStdString() << " read for " << FloatToStr(saved).toStdString();
}

// Echo data saved from the echo window through its pop-up menu opens in the
// offline viewer (through the viewer's pop-up menu) with the same echo map,
// echo list, threshold line and info parameters (as the file keeps them); a
// truncated copy is refused and the viewer keeps all it showed.
TYPED_TEST(ModelEchoWindow, SavedEchoDataOpensInTheOfflineViewer)
{
    auto& w = this->window;
    ASSERT_NO_FATAL_FAILURE(this->ShowAsTheNodeMakesIt());
    QTemporaryDir dir;
    QString chosen = dir.filePath("tank");
    this->messages.FormRunner = [&chosen](QObject* form) {
        auto* dialog = qobject_cast<QFileDialog*>(form);
        if (!dialog)
            return 0;
        dialog->selectFile(chosen);
        return int(QDialog::Accepted);
    };
    const TOpenedMenu menu = RightClickMenu(w.EchoListMapChart, w.EchoListMapChart->axisRect()->rect().center());
    ASSERT_TRUE(menu.Enabled(QStringLiteral("File Operations/Save to file...")));
    menu.Action(QStringLiteral("File Operations/Save to file..."))->trigger();
    const QString path = dir.filePath("tank.dat");
    ASSERT_TRUE(QFileInfo::exists(path)) << this->messages.AskedTexts().toStdString();
    EXPECT_TRUE(this->messages.AskedTexts().contains("Save successful!"));

    TListMapViewerForm viewer;
    viewer.resize(1200, 800);
    viewer.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&viewer));
    chosen = path;
    const TOpenedMenu viewerMenu = RightClickMenu(viewer.EchoListMapChart, viewer.EchoListMapChart->rect().center());
    EXPECT_TRUE(viewerMenu.Has(QStringLiteral("File Operations/Save to csv file...")));
    ASSERT_TRUE(viewerMenu.Enabled(QStringLiteral("File Operations/Load from file...")));
    viewerMenu.Action(QStringLiteral("File Operations/Load from file..."))->trigger();
    EXPECT_TRUE(this->messages.AskedTexts().contains("Load successful!"));

    const TEchoInfoStorageHolder* device = this->engine.EchoInfoStorageHolder();
    const TEchoInfoStorageHolder* shown = viewer.MyEchoInfoStorageHolder();
    ASSERT_EQ(shown->EchoMap()->Count(), device->EchoMap()->Count());
    for (int i = 0; i < device->EchoMap()->Count(); ++i) {
        ASSERT_EQ(shown->EchoMap()->GetItem(i)->ADValue(), device->EchoMap()->GetItem(i)->ADValue()) << i;
        ASSERT_TRUE(KeptByFile(shown->EchoMap()->GetItem(i)->DistValue(), device->EchoMap()->GetItem(i)->DistValue())) << i;
    }
    ASSERT_EQ(shown->EchoList()->Count(), device->EchoList()->Count());
    for (int i = 0; i < device->EchoList()->Count(); ++i) {
        EXPECT_TRUE(KeptByFile(shown->EchoList()->GetItem(i)->DistValue(), device->EchoList()->GetItem(i)->DistValue())) << i;
        EXPECT_TRUE(KeptByFile(shown->EchoList()->GetItem(i)->AmplValue(), device->EchoList()->GetItem(i)->AmplValue())) << i;
        EXPECT_EQ(shown->EchoList()->GetItem(i)->IsSelectedPeak(), device->EchoList()->GetItem(i)->IsSelectedPeak()) << i;
    }
    ASSERT_EQ(shown->ThresholdMap()->Count(), device->ThresholdMap()->Count());
    for (int i = 0; i < device->ThresholdMap()->Count(); ++i) {
        EXPECT_TRUE(KeptByFile(shown->ThresholdMap()->GetItem(i)->DistValue(), device->ThresholdMap()->GetItem(i)->DistValue())) << i;
        EXPECT_TRUE(KeptByFile(shown->ThresholdMap()->GetItem(i)->AmplValue(), device->ThresholdMap()->GetItem(i)->AmplValue())) << i;
    }
    const TEchoMapInfoParamItems* deviceInfo = device->EchoInfoParameters();
    const TEchoMapInfoParamItems* shownInfo = shown->EchoInfoParameters();
    ASSERT_EQ(shownInfo->Count(), deviceInfo->Count());
    for (int i = 0; i < deviceInfo->Count(); ++i) {
        EXPECT_EQ(shownInfo->GetItem(i)->ItemNumberID(), deviceInfo->GetItem(i)->ItemNumberID()) << i;
        EXPECT_TRUE(KeptByFile(shownInfo->GetItem(i)->Value(), deviceInfo->GetItem(i)->Value())) << i;
        EXPECT_EQ(shownInfo->GetItem(i)->ValueUnit(), deviceInfo->GetItem(i)->ValueUnit()) << i;
    }
    // Drawn as the device's window draws it: AD increments, the same markers.
    EXPECT_EQ(viewer.LastPlot().Kind, lvdk_ADIncrements);
    EXPECT_EQ(viewer.SeriesPointCount(esi_EchoMap), device->EchoMap()->Count());
    EXPECT_EQ(viewer.SeriesPointCount(esi_Threshold), w.SeriesPointCount(esi_Threshold));
    ASSERT_EQ(Markers(viewer).size(), Markers(w).size());
    for (double x : Markers(w).keys()) {
        bool found = false;
        for (double at : Markers(viewer).keys())
            found = found || KeptByFile(at, x);
        EXPECT_TRUE(found) << x;
    }

    // A truncated copy is refused; the viewer keeps all it showed.
    QFile whole(path);
    ASSERT_TRUE(whole.open(QIODevice::ReadOnly));
    const QByteArray bytes = whole.readAll();
    QFile cut(dir.filePath("cut.dat"));
    ASSERT_TRUE(cut.open(QIODevice::WriteOnly));
    cut.write(bytes.left(bytes.size() / 2));
    cut.close();
    const TViewerView before = ViewOf(viewer);
    ASSERT_GT(before.Points[esi_EchoMap], 0);
    chosen = cut.fileName();
    this->messages.Asked.clear();
    RightClickMenu(viewer.EchoListMapChart, viewer.EchoListMapChart->rect().center())
        .Action(QStringLiteral("File Operations/Load from file..."))
        ->trigger();
    EXPECT_TRUE(this->messages.AskedTexts().contains("Loading failed!"));
    EXPECT_TRUE(ViewOf(viewer) == before);
    EXPECT_EQ(viewer.MyEchoInfoStorageHolder()->EchoMap()->Count(), device->EchoMap()->Count());
}

class KR610EchoWindowLine : public ModelEchoWindow<THART_ZorKR610> {};

TEST_F(KR610EchoWindowLine, InterfaceSeriesFollowsTheInterfaceMap)
{
    TEchoInfoStorageHolder* h = engine.EchoInfoStorageHolder();
    EXPECT_EQ(window.SeriesPointCount(TKR610EchoListMapWForm::kInterfaceThresholdSeries), 0);
    EXPECT_FALSE(window.ThresholdSettingsItemEditFrm->IntfMainTHOffsetValueSPE->isVisibleTo(&window));
    BuildZorInterfaceThresholdMap(*h->ThresholdMap(), 400, *h->InterfaceThresholdMap());
    ASSERT_GT(h->InterfaceThresholdMap()->Count(), 0);
    window.SetClickEditOn(true);
    int visible = 0;
    for (int i = 0; i < h->InterfaceThresholdMap()->Count(); ++i)
        visible += h->InterfaceThresholdMap()->GetItem(i)->Visible() ? 1 : 0;
    EXPECT_EQ(window.SeriesPointCount(TKR610EchoListMapWForm::kInterfaceThresholdSeries), visible);
    EXPECT_TRUE(window.ThresholdSettingsItemEditFrm->IntfMainTHOffsetValueSPE->isVisibleTo(&window));
    int editable = 0;
    for (int i = 0; i < h->InterfaceThresholdMap()->Count(); ++i) {
        const TThresholdMapItem* p = h->InterfaceThresholdMap()->GetItem(i);
        editable += p->Visible() && p->EditableThisPoint() ? 1 : 0;
    }
    EXPECT_EQ(window.SeriesColouredPointCount(TKR610EchoListMapWForm::kInterfaceThresholdSeries, QColor(Qt::red)), editable);
    EXPECT_GT(window.PolaritySampleCount(), 0) << "the pipe echo is flagged negative";
    ShowForAWhile(window);
}

TEST(KR610EchoWindowTest, PolarityAndGainNote)
{
    TScriptedMessageService messages;
    TMessageServiceScope scope { messages };
    TEchoInfoStorageHolder holder;
    TEchoMapItems* map = holder.EchoMap();
    for (int i = 0; i < 10; ++i) {
        TEchoMapItem* s = map->AddNewItem(uint16_t(100 * i), 0.1 * i, 0.0);
        s->SetDistValueValid(true);
        s->SetNegativ(i % 3 == 0);
    }
    TKR610EchoListMapWForm w;
    EXPECT_EQ(w.GetPolarityColor(), QColor(255, 0, 0));
    w.SetEchoInfoStorageHolder(&holder);
    EXPECT_EQ(w.PolaritySampleCount(), 4);
    w.ShowNegSignalCheckBox->click();
    EXPECT_EQ(w.PolaritySampleCount(), 0);
    EXPECT_EQ(w.SeriesPointCount(TKR610EchoListMapWForm::kInterfaceThresholdSeries), 0);
    // Info parameter 3002: stage value + 1; a negative value hides the note.
    TEchoMapInfoParamItem* gain = static_cast<TEchoMapInfoParamItem*>(holder.EchoInfoParameters()->Add());
    gain->SetItemNumberID(3002);
    gain->SetValue(0);
    w.RedrawDiagram();
    EXPECT_EQ(w.BalFelsoSarokInfoLabel->text(), "Gain: 1 stage");
    EXPECT_TRUE(w.BalFelsoSarokInfoLabel->isVisibleTo(&w));
    gain->SetValue(-1);
    w.RedrawDiagram();
    EXPECT_FALSE(w.BalFelsoSarokInfoLabel->isVisibleTo(&w));
}

TEST(EchoMapDevWindowTest, RequestsWhileTheNetworkIsBusyWaitOrAreRefused)
{
    TScriptedMessageService messages;
    TMessageServiceScope scope { messages };
    TEchoInfoStorageHolder holder;
    TEchoRequestRefusal state = TEchoRequestRefusal::NetworkBusy;
    int applies = 0;
    TModelEchoWindowOps ops;
    ops.Holder = [&] { return &holder; };
    ops.NetworkState = [&] { return state; };
    ops.Apply = [&] {
        ++applies;
        return state == TEchoRequestRefusal::None;
    };
    ops.WriteInfo = [] { return false; };
    std::unique_ptr<IDevAuxWindow> dev = CreateModelEchoMapDevWindow(ops);
    auto* echo = static_cast<TEchoMapDevWindow*>(dev.get());
    int refreshes = 0;
    dev->OnRefreshGombEvent = [&](TObject*) { ++refreshes; };
    TP350EchoListMapWForm* w = echo->Window();
    EXPECT_TRUE(w->EnabledRefreshAtFirstStart());
    EXPECT_FALSE(w->Action_LoadDataFromFile->isVisible());

    // A refresh while busy waits, says so, and runs once the network is idle.
    dev->SetRefreshEnabled(true);
    w->Action_Refresh->trigger();
    EXPECT_EQ(refreshes, 0);
    EXPECT_TRUE(echo->RefreshPending());
    EXPECT_TRUE(w->NoEchoSignalMsgInfoLabel->text().contains("busy"));
    dev->SetRefreshEnabled(false);
    EXPECT_EQ(refreshes, 0);
    state = TEchoRequestRefusal::None;
    dev->SetRefreshEnabled(true);
    EXPECT_EQ(refreshes, 1);
    EXPECT_FALSE(echo->RefreshPending());

    // A threshold operation that cannot start is told, not dropped.
    state = TEchoRequestRefusal::NetworkBusy;
    w->OnApplyThresholdSettingsToDevice(w);
    EXPECT_EQ(applies, 1);
    ASSERT_EQ(messages.Asked.size(), 1u);
    EXPECT_TRUE(messages.Asked[0].Text.contains("busy"));
    state = TEchoRequestRefusal::None;
    w->OnApplyThresholdSettingsToDevice(w);
    EXPECT_EQ(messages.Asked.size(), 1u);
    w->OnWriteEchoInfoParamsToDevice(w);
    ASSERT_EQ(messages.Asked.size(), 2u);
    EXPECT_TRUE(messages.Asked[1].Text.contains("nothing to send"));
}

// The node's echo window: an info write the device refused is told once the
// run is over (the network idle again), every refusal in one message.
TEST(EchoMapDevWindowTest, ARefusedInfoWriteIsToldAfterTheRun)
{
    TScriptedMessageService messages;
    TMessageServiceScope scope { messages };
    TEchoInfoStorageHolder holder;
    TEchoRequestRefusal state = TEchoRequestRefusal::None;
    const QStringList refused {QStringLiteral("Write Parameter (P04): PARAMETER TOO LARGE!"),
                               QStringLiteral("Write Parameter (P05): PARAMETER TOO SMALL!")};
    TModelEchoWindowOps ops;
    ops.Holder = [&] { return &holder; };
    ops.NetworkState = [&] { return state; };
    ops.WriteInfo = [&] {
        state = TEchoRequestRefusal::NetworkBusy; // the run started
        return true;
    };
    ops.LastRunRefusals = [&] { return refused; };
    ops.LastRunWriteUndone = [] { return true; };
    std::unique_ptr<IDevAuxWindow> dev = CreateModelEchoMapDevWindow(ops);
    TP350EchoListMapWForm* w = static_cast<TEchoMapDevWindow*>(dev.get())->Window();
    dev->SetRefreshEnabled(false);
    w->OnWriteEchoInfoParamsToDevice(w);
    QCoreApplication::processEvents();
    EXPECT_TRUE(messages.Asked.empty()) << "nothing while the run goes";
    state = TEchoRequestRefusal::None;
    dev->SetRefreshEnabled(true);
    QCoreApplication::processEvents();
    ASSERT_EQ(messages.Asked.size(), 1u);
    EXPECT_EQ(messages.Asked[0].Text, PrgRefusedValuesText(refused, true));
    dev->SetRefreshEnabled(false);
    dev->SetRefreshEnabled(true);
    QCoreApplication::processEvents();
    EXPECT_EQ(messages.Asked.size(), 1u) << "told once";
}

// An Apply the device side refuses (a point the device cannot take) says why.
TEST(EchoMapDevWindowTest, ARefusedApplySaysWhy)
{
    TScriptedMessageService messages;
    TMessageServiceScope scope { messages };
    TEchoInfoStorageHolder holder;
    TModelEchoWindowOps ops;
    ops.Holder = [&] { return &holder; };
    ops.NetworkState = [] { return TEchoRequestRefusal::None; };
    ops.Apply = [] { return false; };
    ops.ApplyRefusal = [] { return QStringLiteral("The level of threshold point 2 is out of the device's range"); };
    std::unique_ptr<IDevAuxWindow> dev = CreateModelEchoMapDevWindow(ops);
    TP350EchoListMapWForm* w = static_cast<TEchoMapDevWindow*>(dev.get())->Window();
    w->OnApplyThresholdSettingsToDevice(w);
    ASSERT_EQ(messages.Asked.size(), 1u);
    EXPECT_TRUE(messages.Asked[0].Text.contains("threshold point 2")) << messages.Asked[0].Text.toStdString();
}

// The KR610's echo import from a CSV file with the echo window open: a damaged
// file (a line longer than any echo line, cut off mid-row, or without a single
// sample) is refused with a text naming the file, and the window keeps the
// echo it showed; a whole file replaces it.
using KR610EchoWindow = ModelEchoWindow<THART_ZorKR610>;
TEST_F(KR610EchoWindow, DamagedEchoCsvLeavesTheShownEchoAsItWas)
{
    ShowAsTheNodeMakesIt();
    const TEchoInfoStorageHolder* h = engine.EchoInfoStorageHolder();
    const int shown = window.SeriesPointCount(esi_EchoMap);
    const int held = h->LFEchoMap()->Count();
    ASSERT_GT(shown, 1);
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString file = dir.filePath(QStringLiteral("echo.csv"));
    auto write = [&](const QByteArray& bytes) {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    };
    for (const QByteArray& bytes : { QByteArray("Index;AD\r\n1;100;" + QByteArray(100000, 'x')),
                                     QByteArray("Index;AD\r\n10;100\r\n11;"), QByteArray("\r\n\r\n") }) {
        write(bytes);
        const TEchoCsvLoadReport r = engine.LoadEchoFromCsvFile(file, 20, 0.01, 0.5);
        EXPECT_FALSE(r.MapLoaded());
        EXPECT_TRUE(r.ErrorText.contains(QStringLiteral("\"echo.csv\""))) << r.ErrorText.toStdString();
        QCoreApplication::processEvents();
        EXPECT_EQ(h->LFEchoMap()->Count(), held);
        EXPECT_EQ(window.SeriesPointCount(esi_EchoMap), shown);
    }
    write("Index;AD\r\n10;100\r\n11;200\r\n");
    const TEchoCsvLoadReport r = engine.LoadEchoFromCsvFile(file, 20, 0.01, 0.5);
    ASSERT_TRUE(r.MapLoaded()) << r.ErrorText.toStdString();
    QCoreApplication::processEvents();
    EXPECT_EQ(h->LFEchoMap()->Count(), 2);
}

TEST(EchoListMapFrameTest, GetSendsRequestCodes)
{
    TScriptedMessageService messages;
    TMessageServiceScope scope { messages };
    TKR610EchoListMapFrame frame;
    std::vector<int> codes;
    frame.OnGetButton = [&](QObject*) { codes.push_back(frame.AutoRefreshModeIndex()); };
    frame.Action_GetEchoFromDev->trigger();
    frame.SetEchoMapPossibleUseEnabled(true);
    EXPECT_FALSE(frame.OnlyEchoListCheckBox->isChecked());
    EXPECT_TRUE(frame.Action_ShowDiagram->isEnabled());
    frame.Action_GetEchoFromDev->trigger();
    frame.AutoRefreshCheckBox->click();
    frame.Action_GetEchoFromDev->trigger(); // held down
    EXPECT_FALSE(frame.AutoRefreshTimeValueSPE->isEnabled());
    frame.Action_GetEchoFromDev->trigger(); // released
    EXPECT_TRUE(frame.AutoRefreshTimeValueSPE->isEnabled());
    EXPECT_EQ(codes, (std::vector<int> { 101, 1, 2, 0 }));
    frame.SetEchoMapPossibleUseEnabled(false);
    EXPECT_TRUE(frame.OnlyEchoListCheckBox->isChecked());
    EXPECT_FALSE(frame.Action_ShowDiagram->isEnabled());
    EXPECT_EQ(frame.SaveEchoDataToFile(QString(), false), echofile::NoStorage);
}

} // namespace
