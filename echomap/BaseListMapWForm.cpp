#include "echomap/BaseListMapWForm.h"

#include "core/MessageService.h"
#include "core/ProgramSettingsFile.h"
#include "windows/ColorComboBoxView.h"
#include "windows/DiagramSettingsApplyView.h"
#include "windows/EchoMapDiagramSettingsForm.h"
#include "windows/FormPozPlacement.h"
#include "windows/WindowPlacementView.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QFontMetrics>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QScrollBar>
#include <QSplitter>
#include <QToolButton>
#include <QVBoxLayout>
#include <qcustomplot.h>

#include <algorithm>

class TChartAxisWName : public QCPAxis {
public:
    using QCPAxis::QCPAxis;
    QString AxisName() const { return FAxisName; }
    void SetAxisName(const QString& name) { FAxisName = name; }

private:
    QString FAxisName;
};

struct TBaseListMapWForm::TSeriesEntry {
    QCPAbstractPlottable* Plottable = nullptr;
    QString Name;
    QString Title;
    TDiagramSeriesKind Kind = dsk_Line;
    int Tag = 0;
    bool InLegend = true;
    bool ShowInEditor = true;
    bool MarksVisible = false;
    int CustomAxis = -1;
    QAction* MenuItem = nullptr;
    QVector<double> MarkX, MarkY;
    QVector<QString> MarkText;
    QVector<QColor> MarkColor; // invalid: the default label colour
    std::vector<QCPItemText*> Marks;
    std::vector<QCPItemLine*> Leaders; // one per mark, shown while its label stands away from its point
};

namespace {

// A graph whose points may each have a colour of their own: they are drawn
// over the graph with its point shape (a disc where it shows none). They live
// in the graph, so the chart's plottables stay one per series.
class TEchoColourGraph : public QCPGraph {
public:
    using QCPGraph::QCPGraph;
    struct TPoint {
        double X, Y;
        QColor Color;
    };
    std::vector<TPoint> ColouredPoints;

protected:
    void draw(QCPPainter* painter) override
    {
        QCPGraph::draw(painter);
        if (ColouredPoints.empty() || !keyAxis() || !valueAxis())
            return;
        QCPScatterStyle style = scatterStyle();
        if (style.isNone())
            style = QCPScatterStyle(QCPScatterStyle::ssDisc, 5);
        for (const TPoint& p : ColouredPoints) {
            style.setPen(QPen(p.Color));
            style.setBrush(p.Color);
            style.applyTo(painter, pen());
            style.drawShape(painter, coordsToPixels(p.X, p.Y));
        }
    }
};

// Labels break their lines with CR as the device texts do; the chart breaks on LF.
QString ChartLines(QString text)
{
    return text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
}

// Label steps of at least a given increment, with a fixed count of minor ticks.
class TEchoAxisTicker : public QCPAxisTicker {
public:
    TEchoAxisTicker(double increment, int minorTicks) : FIncrement(increment), FMinorTicks(minorTicks) {}
    double Step(double span) const { return EchoAxisTickStep(span, tickCount(), FIncrement); }

protected:
    double getTickStep(const QCPRange& range) override { return Step(range.size()); }
    int getSubTickCount(double) override { return FMinorTicks; }

private:
    double FIncrement;
    int FMinorTicks;
};

const char* const kPanelCategories[] = { "LeftPanel", "RightPanel", "BottomPanel", "ButtonsPanel", "TopCPanel" };
constexpr int kSidePanelWidth = 120;
constexpr int kBottomPanelHeight = 38;

QCPGraph* AsGraph(QCPAbstractPlottable* p) { return qobject_cast<QCPGraph*>(p); }
QCPBars* AsBars(QCPAbstractPlottable* p) { return qobject_cast<QCPBars*>(p); }

TChartRange RangeOf(const QCPAxis* axis) { return { axis->range().lower, axis->range().upper }; }
void SetRange(QCPAxis* axis, const TChartRange& r)
{
    if (axis && r.Max > r.Min)
        axis->setRange(r.Min, r.Max);
}

QColor WithAlpha(QColor c, double alpha)
{
    c.setAlphaF(alpha);
    return c;
}

// An axis' pixels of many coordinates: on a linear axis the chart's own sum,
// its fixed parts found once instead of asked of the axis each time. The
// sum's turns (a reversed range, a vertical axis) are signs: exact, and no
// branch a sample.
class TAxisPixels {
public:
    explicit TAxisPixels(const QCPAxis* axis)
        : FAxis(axis)
        , FLinear(axis->scaleType() == QCPAxis::stLinear && axis->axisRect())
    {
        if (!FLinear)
            return;
        const QRect rect = axis->axisRect()->rect();
        const bool reversed = axis->rangeReversed(), horizontal = axis->orientation() == Qt::Horizontal;
        FFrom = reversed ? axis->range().upper : axis->range().lower;
        FAlong = reversed ? -1 : 1;
        FSize = axis->range().size();
        FLength = horizontal ? rect.width() : rect.height();
        FEnd = horizontal ? rect.left() : rect.bottom();
        FOut = horizontal ? 1 : -1;
    }
    double operator()(double value) const
    {
        if (!FLinear)
            return FAxis->coordToPixel(value);
        return FEnd + FOut * (FAlong * (value - FFrom) / FSize * FLength);
    }

private:
    const QCPAxis* FAxis;
    bool FLinear;
    double FFrom = 0, FAlong = 1, FSize = 1, FLength = 0, FEnd = 0, FOut = 1;
};

} // namespace

TBaseListMapWForm::TBaseListMapWForm(QWidget* parent, const QString& settingsFileName)
    : TBaseListMapWForm(parent, settingsFileName, TDeferCreation {})
{
    CompleteCreation();
}

TBaseListMapWForm::TBaseListMapWForm(QWidget* parent, const QString& settingsFileName, TDeferCreation)
    : QWidget(parent)
    , FSettingsFileName(settingsFileName.isEmpty() ? SettingsFileNameWithPath : settingsFileName)
{
    setObjectName(QStringLiteral("BaseListMapWForm"));
    setWindowTitle(tr("Echo map"));
    BuildLayout();
    BuildChart();
    BuildActions();

    // The form's two hidden bottom axes count as custom axes 0 and 1.
    FAxisLayout.SetFormAxes(2);
    FCustomAxes = { nullptr, nullptr };

    FObserver.OnHolderChanging = [this] { EchoInfoStorageHolderChanging(); };
    FObserver.OnHolderChanged = [this] { EchoInfoStorageHolderChanged(); };
    FObserver.OnDrawDiagramSeries = [this] {
        DrawDiagramSeries();
        ReplotChart();
    };
    FObserver.OnClearDiagramSeries = [this] { ClearDiagramSeries(); };
    FObserver.OnHideNoEchoMapDataMsg = [this] { HideNoEchoMapDataMsg(); };
    FObserver.OnShowNoEchoMapDataMsg = [this] { ShowNoEchoMapDataMsg(); };
    FObserver.OnInfoParamsChanged = [this] {
        RefreshNoiseSeries();
        DrawInfoParamMarkers();
        ReplotChart();
    };

    for (int p = 0; p < pnl_Count; ++p)
        SetPanelAllowed(TPanel(p), p == pnl_Buttons);
    ShowAllPanels(false);
    setMinimumSize(MinimumFormSize());
    resize(MinimumFormSize());
    FPanelOldSize[pnl_Left] = FPanelOldSize[pnl_Right] = kSidePanelWidth;
    FPanelOldSize[pnl_Bottom] = kBottomPanelHeight;
}

void TBaseListMapWForm::CompleteCreation()
{
    if (FCreationComplete)
        return;
    FCreationComplete = true;
    CreateSettingsDialog();
    CreateExtraAxesAndSeries();
    for (int i = 0; i < SeriesCount(); ++i)
        if (!FSeries[i]->MenuItem)
            AddSeriesMenuItem(i, SeriesMenu);
    if (FDiagramSettingsForm) {
        RebuildDiagramRecord();
        FDiagramSettingsForm->SetChart(&FDiagramChart); // reads the saved look
        ApplyDiagramRecord();
    }
}

TBaseListMapWForm::~TBaseListMapWForm()
{
    FObserver.SetEchoInfoStorageHolder(nullptr);
    FObserver.OnHolderChanging = FObserver.OnHolderChanged = nullptr;
    FObserver.OnDrawDiagramSeries = FObserver.OnClearDiagramSeries = nullptr;
    if (FDiagramSettingsForm)
        FDiagramSettingsForm->SetChart(nullptr);
}

void TBaseListMapWForm::BuildLayout()
{
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    FVertSplitter = new QSplitter(Qt::Vertical, this);
    FVertSplitter->setObjectName(QStringLiteral("BottomSplitter"));
    FHorizSplitter = new QSplitter(Qt::Horizontal, FVertSplitter);
    FHorizSplitter->setObjectName(QStringLiteral("BalJobbSplitter"));
    outer->addWidget(FVertSplitter);

    const auto panel = [](const char* name, QWidget* parent) {
        auto* w = new QWidget(parent);
        w->setObjectName(QString::fromLatin1(name));
        return w;
    };
    BalPanel = panel("BalPanel", FHorizSplitter);
    BalPanel->setMinimumWidth(kSidePanelWidth);
    RightClientPanel = panel("RightClientPanel", FHorizSplitter);
    JobbPanel = panel("JobbPanel", FHorizSplitter);
    JobbPanel->setMinimumWidth(kSidePanelWidth);
    BottomPanel = panel("BottomPanel", FVertSplitter);
    BottomPanel->setMinimumHeight(kBottomPanelHeight);
    FHorizSplitter->setStretchFactor(1, 1);
    FVertSplitter->setStretchFactor(0, 1);
    // The chart never collapses to nothing behind a panel.
    FHorizSplitter->setCollapsible(1, false);
    FHorizSplitter->installEventFilter(this);
    FVertSplitter->setCollapsible(0, false);
    for (QWidget* w : { BalPanel, JobbPanel, BottomPanel })
        new QVBoxLayout(w);
    // The column the side panels share while stacked: the upper one as tall as it asks, the lower one the rest.
    FSideSplitter = new QSplitter(Qt::Vertical, this);
    FSideSplitter->setObjectName(QStringLiteral("SidePanelsSplitter"));
    FSideSplitter->setChildrenCollapsible(false);
    FSideSplitter->hide();
    for (QWidget* w : { BalPanel, JobbPanel })
        w->installEventFilter(this);

    auto* client = new QVBoxLayout(RightClientPanel);
    client->setContentsMargins(0, 0, 0, 0);
    client->setSpacing(0);
    // The top panel spans the window: an editor shown there has the whole width, not only the chart's.
    RightClientPanelTopCPanel = panel("RightClientPanelTopCPanel", this);
    new QHBoxLayout(RightClientPanelTopCPanel);
    outer->insertWidget(0, RightClientPanelTopCPanel);

    auto* chartRow = new QHBoxLayout;
    EchoListMapChart = new QCustomPlot(RightClientPanel);
    EchoListMapChart->setObjectName(QStringLiteral("EchoListMapChart"));
    EchoListMapChart->setFocusPolicy(Qt::StrongFocus);
    chartRow->addWidget(EchoListMapChart, 1);
    RightClientPanelRightPanel = panel("RightClientPanelRightPanel", RightClientPanel);
    auto* rightLayout = new QVBoxLayout(RightClientPanelRightPanel);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    DiagramChart_VertScrollBar = new QScrollBar(Qt::Vertical, RightClientPanelRightPanel);
    rightLayout->addWidget(DiagramChart_VertScrollBar);
    RightClientPanelRightPanel->hide();
    chartRow->addWidget(RightClientPanelRightPanel);
    client->addLayout(chartRow, 1);

    RightClientPanelBottomPanel = panel("RightClientPanelBottomPanel", RightClientPanel);
    auto* barLayout = new QHBoxLayout(RightClientPanelBottomPanel);
    barLayout->setContentsMargins(0, 0, 0, 0);
    DiagramChart_HorizScrollBar = new QScrollBar(Qt::Horizontal, RightClientPanelBottomPanel);
    DiagramChart_HorizScrollBar->setObjectName(QStringLiteral("DiagramChart_HorizScrollBar"));
    DiagramChart_HorizScrollBar->setRange(0, kScrollBarMax);
    DiagramChart_HorizScrollBar->setEnabled(false);
    barLayout->addWidget(DiagramChart_HorizScrollBar);
    client->addWidget(RightClientPanelBottomPanel);
    connect(DiagramChart_HorizScrollBar, &QScrollBar::valueChanged, this,
            [this](int position) { HorizScrollBarMoved(position); });

    RightClientPanelBottomGombokPanel = panel("RightClientPanelBottomGombokPanel", RightClientPanel);
    new QHBoxLayout(RightClientPanelBottomGombokPanel);
    client->addWidget(RightClientPanelBottomGombokPanel);

    FPanels[pnl_Left] = BalPanel;
    FPanels[pnl_Right] = JobbPanel;
    FPanels[pnl_Bottom] = BottomPanel;
    FPanels[pnl_Buttons] = RightClientPanelBottomGombokPanel;
    FPanels[pnl_TopC] = RightClientPanelTopCPanel;
    connect(FHorizSplitter, &QSplitter::splitterMoved, this, [this] {
        if (FSidePanelsStacked) {
            if (!FSideSplitter->isHidden())
                FPanelOldSize[pnl_Left] = FPanelOldSize[pnl_Right] = FSideSplitter->width();
            return;
        }
        if (!BalPanel->isHidden())
            FPanelOldSize[pnl_Left] = BalPanel->width();
        if (!JobbPanel->isHidden())
            FPanelOldSize[pnl_Right] = JobbPanel->width();
    });
    connect(FVertSplitter, &QSplitter::splitterMoved, this, [this] {
        if (!BottomPanel->isHidden())
            FPanelOldSize[pnl_Bottom] = BottomPanel->height();
    });

    // The three notices sit over the chart's top edge.
    auto* overlay = new QGridLayout(EchoListMapChart);
    const auto label = [this](const char* name, bool highlight) {
        auto* l = new QLabel(EchoListMapChart);
        l->setObjectName(QString::fromLatin1(name));
        QFont f = l->font();
        f.setBold(true);
        l->setFont(f);
        l->setWordWrap(true);
        l->setAttribute(Qt::WA_TransparentForMouseEvents);
        if (highlight)
            l->setStyleSheet(QStringLiteral("color: palette(highlight);"));
        l->hide();
        return l;
    };
    BalFelsoSarokInfoLabel = label("BalFelsoSarokInfoLabel", true);
    NoEchoSignalMsgInfoLabel = label("NoEchoSignalMsgInfoLabel", false);
    NoEchoSignalMsgInfoLabel->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    THInvalidMsgLabel = label("THInvalidMsgLabel", false);
    THInvalidMsgLabel->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    overlay->setContentsMargins(70, 30, 30, 30);
    // The corner note stands in the title's row, clear of the amplitude axis's labels.
    connect(EchoListMapChart, &QCustomPlot::afterLayout, this, [this] { PlaceCornerInfo(); });
    overlay->addWidget(NoEchoSignalMsgInfoLabel, 0, 1, Qt::AlignHCenter | Qt::AlignTop);
    overlay->addWidget(THInvalidMsgLabel, 1, 1, Qt::AlignHCenter | Qt::AlignTop);
    overlay->setColumnStretch(1, 1);
    overlay->setRowStretch(2, 1);
}

void TBaseListMapWForm::BuildChart()
{
    QCustomPlot* plot = EchoListMapChart;
    plot->plotLayout()->insertRow(0);
    auto* title = new QCPTextElement(plot, tr("Device Echo map"), QFont(font().family(), font().pointSize() + 2, QFont::Bold));
    plot->plotLayout()->addElement(0, 0, title);
    plot->xAxis->setLabel(tr("Distance [m]"));
    plot->xAxis->setNumberFormat(QStringLiteral("g"));
    plot->xAxis->setNumberPrecision(6);
    plot->yAxis->setLabel(tr("Amplitude [dB]"));
    plot->yAxis2->setVisible(false);
    plot->yAxis2->setRange(0, 22);
    plot->xAxis2->setVisible(false);
    plot->legend->setVisible(true);
    // Echo maps are long polylines with wide pens: draw them the fast way.
    plot->setPlottingHint(QCP::phFastPolylines, true);
    plot->setNotAntialiasedElements(QCP::aePlottables);
    plot->setSelectionRectMode(QCP::srmZoom);
    plot->selectionRect()->setPen(QPen(QColor(0, 255, 0)));
    connect(plot->selectionRect(), &QCPSelectionRect::started, this, [this] {
        if (!FZoomed) {
            FUnzoomedRanges.clear();
            for (QCPAxis* a : EchoListMapChart->axisRect()->axes())
                FUnzoomedRanges.emplace_back(a, RangeOf(a));
        }
    });
    connect(plot->selectionRect(), &QCPSelectionRect::accepted, this, [this] { MouseZoomed(); });
    // A right press is for the pop-up menu only (see eventFilter).
    plot->installEventFilter(this);
    connect(plot, &QCustomPlot::afterLayout, this, [this] { PlaceDistanceMarkerLabels(); });
    // Labels stay whole in view and apart, at every zoom and scroll (once the axes have their place).
    connect(plot, &QCustomPlot::afterLayout, this, [this] { KeepMarksInside(); });
    // The chart stops mouse events from reaching its parents, so its right
    // click would never open the window's pop-up menu: it asks for it instead.
    plot->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(plot, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
        QContextMenuEvent e(QContextMenuEvent::Mouse, EchoListMapChart->mapTo(this, pos), EchoListMapChart->mapToGlobal(pos));
        contextMenuEvent(&e);
    });
    connect(plot, &QCustomPlot::legendClick, this, [this] { ArrangeExtraAxes(); });
    connect(plot->xAxis, qOverload<const QCPRange&>(&QCPAxis::rangeChanged), this, [this] {
        if (!FSettingRanges)
            SyncHorizScrollBar();
    });

    // The form's two hidden bottom axes for distance labels.
    const auto bottomAxis = [plot](const QColor& color, Qt::PenStyle style) {
        auto* axis = new TChartAxisWName(plot->axisRect(), QCPAxis::atBottom);
        plot->axisRect()->addAxis(QCPAxis::atBottom, axis);
        axis->setLabel(QString::fromLatin1(kNoVisibleAxesTitle));
        // The title only marks the axis for the settings; shown for its marker
        // grid lines, the axis must not print it.
        axis->setLabelColor(Qt::transparent);
        axis->setTicker(QSharedPointer<QCPAxisTickerText>::create());
        axis->grid()->setPen(QPen(color, 2, style));
        axis->setVisible(false);
        return axis;
    };
    FBottom2Axes = bottomAxis(Qt::blue, Qt::DashDotDotLine);
    FBottom3Axes = bottomAxis(Qt::red, Qt::SolidLine);
    // The marker axes share the bottom axis' scale: whatever moves the bottom
    // axis (a fit to the data, a zoom, a scroll) moves them alike, so a marker
    // always stands at its distance.
    connect(plot->xAxis, qOverload<const QCPRange&>(&QCPAxis::rangeChanged), this, [this](const QCPRange& r) {
        FBottom2Axes->setRange(r);
        FBottom3Axes->setRange(r);
    });

    auto* echoList = new QCPBars(plot->xAxis, plot->yAxis);
    echoList->setPen(Qt::NoPen);
    echoList->setBrush(WithAlpha(Qt::blue, 0.8));
    echoList->setWidthType(QCPBars::wtAxisRectRatio);
    echoList->setWidth(0.01);
    echoList->setBaseValue(-200);
    AddSeriesEntry(echoList, tr("Echo list"), dsk_Bar, 0, true);
    auto* selected = new QCPBars(plot->xAxis, plot->yAxis);
    selected->setPen(Qt::NoPen);
    selected->setBrush(Qt::red);
    selected->setWidthType(QCPBars::wtAxisRectRatio);
    selected->setWidth(0.01);
    selected->setBaseValue(-200);
    AddSeriesEntry(selected, tr("Selected Echo"), dsk_Bar, kSelectedEchoSeriesTag, false);
    QCPGraph* echoMap = plot->addGraph(plot->xAxis, plot->yAxis);
    echoMap->setPen(QPen(Qt::blue, 2));
    echoMap->setAdaptiveSampling(true);
    AddSeriesEntry(echoMap, tr("Echo map"), dsk_Line, 0, true);
    QCPGraph* threshold = AddColourGraph(plot->xAxis, plot->yAxis);
    threshold->setPen(QPen(Qt::cyan, 2));
    threshold->setVisible(false);
    AddSeriesEntry(threshold, tr("Threshold"), dsk_Line, 0, true);
    QCPGraph* noise = plot->addGraph(plot->xAxis, plot->yAxis);
    noise->setPen(Qt::NoPen);
    noise->setBrush(WithAlpha(Qt::gray, 0.5));
    noise->setVisible(false);
    AddSeriesEntry(noise, tr("Noise"), dsk_Shape, 0, false);
    QCPGraph* triangles = AddColourGraph(plot->xAxis, plot->yAxis2);
    triangles->setLineStyle(QCPGraph::lsNone);
    triangles->setScatterStyle(QCPScatterStyle(QCPScatterStyle::ssTriangleInverted, Qt::blue, Qt::blue, 9));
    triangles->setVisible(false);
    AddSeriesEntry(triangles, tr("Echo list"), dsk_Point, 0, true);
    FSeries[esi_EchoListTriangle]->MarksVisible = true;
    UpdateZoomAxes();
}

void TBaseListMapWForm::BuildActions()
{
    const auto action = [this](const QString& text, auto slot) {
        auto* a = new QAction(text, this);
        connect(a, &QAction::triggered, this, slot);
        addAction(a);
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        return a;
    };
    Action_ZoomOut = action(tr("Zoom -"), [this] { ZoomOut(); });
    Action_ZoomIn = action(tr("Zoom +"), [this] { ZoomIn(); });
    Action_ResetZoom = action(tr("Reset Zoom"), [this] { ResetZoom(); });
    Action_DiagramSettings = action(tr("Diagram settings"), [this] { ExecuteDiagramSettings(); });
    Action_Refresh = action(tr("Refresh"), [this] {
        if (Action_Refresh->isEnabled())
            DoRefreshStart();
    });
    Action_ClearDiagram = action(tr("Clear Diagram"), [this] {
        ClearDiagram();
        ReplotChart();
    });
    Action_AllPanelsOnOff = action(tr("All Panels On/Off"), [this] {
        bool all = true;
        for (int p = 0; p < pnl_Count; ++p)
            all = all && (!FPossibleUse[p] || !FPanels[p]->isHidden());
        ShowAllPanels(!all);
    });
    Action_AllPanelsOnOff->setCheckable(true);

    auto* buttons = static_cast<QHBoxLayout*>(RightClientPanelBottomGombokPanel->layout());
    buttons->setContentsMargins(4, 2, 4, 2);
    for (QAction* a : { Action_ZoomOut, Action_ZoomIn, Action_ResetZoom, Action_DiagramSettings, Action_Refresh }) {
        auto* b = new QToolButton(RightClientPanelBottomGombokPanel);
        b->setDefaultAction(a);
        b->setToolButtonStyle(Qt::ToolButtonTextOnly);
        // A hidden action hides its button too (the viewer has no Refresh).
        connect(a, &QAction::changed, b, [a, b] { b->setVisible(a->isVisible()); });
        buttons->addWidget(b);
    }
    buttons->addStretch(1);

    PopupMenu = new QMenu(this);
    SeriesMenu = PopupMenu->addMenu(tr("Series"));
    Action_ShowAllSeries = new QAction(tr("Show All"), this);
    connect(Action_ShowAllSeries, &QAction::triggered, this, [this] { SetAllSeriesActive(true); });
    Action_HideAllSeries = new QAction(tr("Hide All"), this);
    connect(Action_HideAllSeries, &QAction::triggered, this, [this] { SetAllSeriesActive(false); });
    SeriesMenu->addAction(Action_ShowAllSeries);
    SeriesMenu->addAction(Action_HideAllSeries);
    SeriesMenu->addSeparator();
    connect(SeriesMenu, &QMenu::triggered, this, [this](QAction* a) { SeriesMenuItemClick(a); });
    PanelsMenu = PopupMenu->addMenu(tr("Panels"));
    PanelsMenu->addAction(Action_AllPanelsOnOff);

    const char* const showTexts[] = { "Show Left Panel", "Show Right Panel", "Show Bottom Panel", "Show Buttons Panel",
                                      "Show Top Panel" };
    const char* const hideTexts[] = { "Hide Left Panel", "Hide Right Panel", "Hide Bottom Panel", "Hide Buttons Panel",
                                      "Hide Top Panel" };
    for (int p = 0; p < pnl_Count; ++p) {
        QAction* show = action(tr(showTexts[p]), [this, p](bool checked) { ShowPanel(TPanel(p), checked); });
        show->setCheckable(true);
        QAction* hide = action(tr(hideTexts[p]), [this, p] { ShowPanel(TPanel(p), false); });
        hide->setProperty("category", QString::fromLatin1(kPanelCategories[p]));
        FPanelCategoryActions[p] << hide;
        FShowPanelActions[p] = show;
        FHidePanelActions[p] = hide;
        PanelsMenu->addAction(show);
        // Each panel's own pop-up menu offers its hide action.
        FPanels[p]->setContextMenuPolicy(Qt::ActionsContextMenu);
        FPanels[p]->addAction(hide);
    }
    PopupMenu->addSeparator();
    for (QAction* a : { Action_ZoomIn, Action_ZoomOut, Action_ResetZoom })
        PopupMenu->addAction(a);
    PopupMenu->addSeparator();
    PopupMenu->addAction(Action_DiagramSettings);
    PopupMenu->addAction(Action_ClearDiagram);
    PopupMenu->addAction(Action_Refresh);
}

void TBaseListMapWForm::CreateSettingsDialog()
{
    FDiagramSettingsForm = CreateDiagramSettingsForm();
    if (!FDiagramSettingsForm)
        return;
    FDiagramSettingsForm->SetSaveLoadSettingsSectionName(QStringLiteral("EchoListMapDiagram"));
    FDiagramSettingsForm->SetSaveLoadSettingsFileName(FSettingsFileName);
    FDiagramSettingsForm->OnSettingsApplyTo = [this](QObject*) {
        ApplyDiagramRecord();
        DiagramSettingsApplied();
    };
}

TGenDiagramSettingsForm* TBaseListMapWForm::CreateDiagramSettingsForm()
{
    return new TEchoMapDiagramSettingsForm(this);
}

// ---- holder, user, refresh -------------------------------------------------

void TBaseListMapWForm::SetUserSecurityLevel(uint8_t level)
{
    if (FObserver.SetUserSecurityLevel(level))
        UserSecurityLevelChanged(level);
}

void TBaseListMapWForm::UserSecurityLevelChanged(uint8_t)
{
    FObserver.ApplyAccessLevel();
}

void TBaseListMapWForm::EchoInfoStorageHolderChanged()
{
    FObserver.ApplyAccessLevel();
}

void TBaseListMapWForm::DoRefreshStart()
{
    if (OnRefreshStart)
        OnRefreshStart(this);
}

void TBaseListMapWForm::AfterShow()
{
    if (OnAfterShowEvent)
        OnAfterShowEvent(this);
}

void TBaseListMapWForm::FirstStart()
{
    if (OnFirstStartEvent)
        OnFirstStartEvent(this);
    if (EnabledRefreshAtFirstStart() && EchoInfoStorageHolder() && FObserver.EchoMapEmpty())
        Action_Refresh->trigger();
}

bool TBaseListMapWForm::RefreshVisible() const { return Action_Refresh->isVisible(); }
void TBaseListMapWForm::SetRefreshVisible(bool on) { Action_Refresh->setVisible(on); }
bool TBaseListMapWForm::RefreshEnabled() const { return Action_Refresh->isEnabled(); }

void TBaseListMapWForm::SetRefreshEnabled(bool on)
{
    Action_Refresh->setEnabled(on);
    RefreshEnabledChanged();
}

void TBaseListMapWForm::HideNoEchoMapDataMsg()
{
    NoEchoSignalMsgInfoLabel->clear();
    NoEchoSignalMsgInfoLabel->hide();
}

void TBaseListMapWForm::ShowNoEchoMapDataMsg()
{
    const QString text = FObserver.NoEchoMapDataMsg();
    if (text.isEmpty())
        return;
    NoEchoSignalMsgInfoLabel->setText(text);
    NoEchoSignalMsgInfoLabel->show();
}

void TBaseListMapWForm::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (!FShownBefore) {
        // Once laid out, the side panels take what their contents ask for.
        FShownBefore = true;
        QMetaObject::invokeMethod(this, [this] { GiveSidePanelsTheirRoom(); }, Qt::QueuedConnection);
    }
    if (OnWinShowEvent)
        OnWinShowEvent(this);
    // Finish after the show itself, as the window's own posted message did.
    QMetaObject::invokeMethod(
        this,
        [this] {
            AfterShow();
            bool refresh = false;
            if (FObserver.TakeFirstStart(refresh))
                FirstStart();
        },
        Qt::QueuedConnection);
}

void TBaseListMapWForm::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    if (OnWinClosedEvent)
        OnWinClosedEvent(this);
}

// ---- panels ---------------------------------------------------------------

void TBaseListMapWForm::SetPanelAllowed(TPanel p, bool allowed)
{
    if (!allowed && !FPanels[p]->isHidden())
        ShowPanel(p, false);
    FPossibleUse[p] = allowed;
    FShowPanelActions[p]->setVisible(allowed);
    FHidePanelActions[p]->setVisible(allowed);
    UpdatePanelActions();
}

void TBaseListMapWForm::SetPossibleUseLeftPanel(bool allowed) { SetPanelAllowed(pnl_Left, allowed); }
void TBaseListMapWForm::SetPossibleUseRightPanel(bool allowed) { SetPanelAllowed(pnl_Right, allowed); }
void TBaseListMapWForm::SetPossibleUseBottomPanel(bool allowed) { SetPanelAllowed(pnl_Bottom, allowed); }
void TBaseListMapWForm::SetPossibleUseButtonPanel(bool allowed) { SetPanelAllowed(pnl_Buttons, allowed); }
void TBaseListMapWForm::SetPossibleUseTopCPanel(bool allowed) { SetPanelAllowed(pnl_TopC, allowed); }
void TBaseListMapWForm::ShowLeftPanel(bool on) { ShowPanel(pnl_Left, on); }
void TBaseListMapWForm::ShowRightPanel(bool on) { ShowPanel(pnl_Right, on); }
void TBaseListMapWForm::ShowBottomPanel(bool on) { ShowPanel(pnl_Bottom, on); }

void TBaseListMapWForm::ShowButtonsPanel(bool on)
{
    if (FPossibleUse[pnl_Buttons])
        ShowPanel(pnl_Buttons, on);
}

void TBaseListMapWForm::ShowTopCPanel(bool on, bool force)
{
    if (on && force && !FPossibleUse[pnl_TopC]) {
        RightClientPanelTopCPanel->show();
        UpdatePanelActions();
        return;
    }
    ShowPanel(pnl_TopC, on);
}

void TBaseListMapWForm::ShowAllPanels(bool on)
{
    for (int p = 0; p < pnl_Count; ++p)
        ShowPanel(TPanel(p), on);
}

void TBaseListMapWForm::ShowPanel(TPanel p, bool on)
{
    QWidget* panel = FPanels[p];
    const bool visible = on && FPossibleUse[p];
    if (visible == !panel->isHidden()) {
        UpdatePanelActions();
        return;
    }
    panel->setVisible(visible);
    const bool columnWasHidden = FSideSplitter->isHidden();
    UpdateSideColumn();
    // Before the first layout the splitters' sizes are all 0: sizes set then
    // would leave the chart at 0 width, and a splitter keeps a 0 pane collapsed.
    // The stretch factors place a panel shown that early.
    const bool laidOut = FHorizSplitter->width() > 0 && FHorizSplitter->isVisible();
    if (!laidOut) {
        UpdatePanelActions();
        return;
    }
    if (visible && FSidePanelsStacked && (p == pnl_Left || p == pnl_Right)) {
        if (columnWasHidden) {
            QList<int> sizes = FHorizSplitter->sizes();
            sizes[1] = std::max(0, sizes[1] - FPanelOldSize[p]);
            sizes[0] = FPanelOldSize[p];
            FHorizSplitter->setSizes(sizes);
        }
        GiveStackedPanelsTheirHeights();
    } else if (visible && (p == pnl_Left || p == pnl_Right)) {
        QList<int> sizes = FHorizSplitter->sizes();
        const int index = p == pnl_Left ? 0 : 2;
        sizes[1] = std::max(0, sizes[1] - FPanelOldSize[p]);
        sizes[index] = FPanelOldSize[p];
        FHorizSplitter->setSizes(sizes);
    } else if (visible && p == pnl_Bottom) {
        QList<int> sizes = FVertSplitter->sizes();
        sizes[0] = std::max(0, sizes[0] - FPanelOldSize[p]);
        sizes[1] = FPanelOldSize[p];
        FVertSplitter->setSizes(sizes);
    }
    UpdatePanelActions();
}

int TBaseListMapWForm::PanelWant(const QWidget* panel)
{
    return panel->isHidden() ? 0 : std::max(panel->minimumWidth(), panel->sizeHint().width());
}

void TBaseListMapWForm::GiveSidePanelsTheirRoom()
{
    FSideWants[0] = PanelWant(BalPanel);
    FSideWants[1] = PanelWant(JobbPanel);
    SetPanelSizes(FSideWants[0], FSideWants[1]);
    GiveStackedPanelsTheirHeights();
}

void TBaseListMapWForm::KeepChartRoom()
{
    const QList<int> sizes = FHorizSplitter->sizes();
    if (FSidePanelsStacked && sizes.size() == 2)
        SetPanelSizes(sizes[0], sizes[0]);
    else if (sizes.size() == 3)
        SetPanelSizes(sizes[0], sizes[2]);
}

void TBaseListMapWForm::SetPanelSizes(int leftWant, int rightWant)
{
    const QList<int> sizes = FHorizSplitter->sizes();
    int total = 0;
    for (int size : sizes)
        total += size;
    if (total <= 0 || sizes.size() != (FSidePanelsStacked ? 2 : 3))
        return;
    const auto least = [](const QWidget* panel) { return panel->isHidden() ? 0 : panel->minimumWidth(); };
    const int chartLeast = EchoChartLeastWidth(total, RightClientPanel->minimumSizeHint().width());
    if (FSidePanelsStacked) {
        // One column for both: as wide as the wider of them asks.
        const int want = std::max(BalPanel->isHidden() ? 0 : leftWant, JobbPanel->isHidden() ? 0 : rightWant);
        const TEchoPanelSizes s = EchoPanelSizes(total, FSideSplitter->isHidden() ? 0 : want,
                                                 std::max(least(BalPanel), least(JobbPanel)), 0, 0, chartLeast);
        const QList<int> wanted { s.Left, s.Chart };
        if (wanted != sizes)
            FHorizSplitter->setSizes(wanted);
        if (s.Left > 0)
            FPanelOldSize[pnl_Left] = FPanelOldSize[pnl_Right] = s.Left;
        return;
    }
    const TEchoPanelSizes s
        = EchoPanelSizes(total, BalPanel->isHidden() ? 0 : leftWant, least(BalPanel), JobbPanel->isHidden() ? 0 : rightWant,
                         least(JobbPanel), chartLeast);
    const QList<int> wanted { s.Left, s.Chart, s.Right };
    if (wanted == sizes)
        return;
    FHorizSplitter->setSizes(wanted);
    if (s.Left > 0)
        FPanelOldSize[pnl_Left] = s.Left;
    if (s.Right > 0)
        FPanelOldSize[pnl_Right] = s.Right;
}

void TBaseListMapWForm::GiveStackedPanelsTheirHeights()
{
    if (!FSidePanelsStacked || BalPanel->isHidden() || JobbPanel->isHidden())
        return;
    FUpperPanelWant = BalPanel->sizeHint().height();
    const QList<int> sizes = FSideSplitter->sizes();
    const int total = sizes.value(0) + sizes.value(1);
    if (total <= 0)
        return;
    const int lowerLeast = JobbPanel->minimumSizeHint().height();
    const int upper = std::clamp(BalPanel->sizeHint().height(), BalPanel->minimumSizeHint().height(),
                                 std::max(BalPanel->minimumSizeHint().height(), total - lowerLeast));
    FSideSplitter->setSizes({ upper, std::max(0, total - upper) });
}

void TBaseListMapWForm::SetSidePanelsStacked(bool on)
{
    if (on == FSidePanelsStacked)
        return;
    FSidePanelsStacked = on;
    if (on) {
        FSideSplitter->addWidget(BalPanel);
        FSideSplitter->addWidget(JobbPanel);
        FSideSplitter->setStretchFactor(0, 0);
        FSideSplitter->setStretchFactor(1, 1);
        FHorizSplitter->insertWidget(0, FSideSplitter);
    } else {
        FSideSplitter->hide();
        FHorizSplitter->insertWidget(0, BalPanel);
        FHorizSplitter->addWidget(JobbPanel);
        FSideSplitter->setParent(this);
        FSideSplitter->hide();
    }
    const int chart = FHorizSplitter->indexOf(RightClientPanel);
    for (int i = 0; i < FHorizSplitter->count(); ++i)
        FHorizSplitter->setStretchFactor(i, i == chart ? 1 : 0);
    FHorizSplitter->setCollapsible(chart, false);
    UpdateSideColumn();
    UpdatePanelActions();
}

void TBaseListMapWForm::UpdateSideColumn()
{
    if (FSidePanelsStacked)
        FSideSplitter->setVisible(!BalPanel->isHidden() || !JobbPanel->isHidden());
}

void TBaseListMapWForm::SidePanelContentChanged()
{
    if (FKeepWholePending)
        return;
    FKeepWholePending = true;
    // After the layouts have taken the new contents in.
    QMetaObject::invokeMethod(this, [this] { KeepSidePanelsWhole(); }, Qt::QueuedConnection);
}

void TBaseListMapWForm::KeepSidePanelsWhole()
{
    FKeepWholePending = false;
    if (!isVisible() || FSideWants[0] + FSideWants[1] == 0)
        return;
    // Stacked, the upper panel's new rows come first from the lower one's height.
    if (const int upper = BalPanel->sizeHint().height(); FSidePanelsStacked && upper > FUpperPanelWant) {
        FUpperPanelWant = upper;
        if (BalPanel->height() < upper)
            GiveStackedPanelsTheirHeights();
    }
    const int wants[2] = { PanelWant(BalPanel), PanelWant(JobbPanel) };
    const bool grew = wants[0] > FSideWants[0] || wants[1] > FSideWants[1];
    FSideWants[0] = std::max(FSideWants[0], wants[0]);
    FSideWants[1] = std::max(FSideWants[1], wants[1]);
    if (!grew)
        return;
    const auto shortOf = [&] {
        int missing = 0;
        const QWidget* panels[2] = { BalPanel, JobbPanel };
        for (int i = 0; i < 2; ++i)
            if (!panels[i]->isHidden())
                missing = std::max(missing, wants[i] - panels[i]->width());
        return missing;
    };
    if (shortOf() <= 0)
        return;
    SetPanelSizes(wants[0], wants[1]);
    // What the chart cannot give the window gives, as far as the screen allows.
    const int missing = shortOf();
    if (missing <= 0 || isMaximized() || isFullScreen())
        return;
    const QRect area = WindowPlacementArea(this);
    const int widest = WindowRoomIn(area).width();
    const int width = std::min(widest, this->width() + missing);
    if (width <= this->width())
        return;
    const int left = std::max(area.left(), std::min(x(), area.right() + 1 - (frameGeometry().width() - this->width()) - width));
    resize(width, height());
    move(left, y());
    QMetaObject::invokeMethod(this, [this, w0 = wants[0], w1 = wants[1]] { SetPanelSizes(w0, w1); }, Qt::QueuedConnection);
}

void TBaseListMapWForm::UpdatePanelActions()
{
    bool all = true;
    for (int p = 0; p < pnl_Count; ++p) {
        const bool visible = !FPanels[p]->isHidden();
        for (QAction* a : FPanelCategoryActions[p])
            a->setEnabled(visible);
        FShowPanelActions[p]->setChecked(visible);
        all = all && (!FPossibleUse[p] || visible);
    }
    Action_AllPanelsOnOff->setChecked(all);
}

// ---- series ---------------------------------------------------------------

int TBaseListMapWForm::AddSeriesEntry(QCPAbstractPlottable* plottable, const QString& title, TDiagramSeriesKind kind,
                                      int tag, bool inLegend)
{
    auto entry = std::make_unique<TSeriesEntry>();
    entry->Plottable = plottable;
    entry->Title = title;
    entry->Kind = kind;
    entry->Tag = tag;
    entry->InLegend = inLegend;
    plottable->setName(title);
    if (!inLegend)
        plottable->removeFromLegend();
    FSeries.push_back(std::move(entry));
    return SeriesCount() - 1;
}

int TBaseListMapWForm::AddFormSeries(QCPAbstractPlottable* plottable, const QString& title, TDiagramSeriesKind kind,
                                     int tag, bool inLegend)
{
    // A descendant's own series come before any run-time series.
    if (!plottable || FExtraSeriesNum > 0)
        return -1;
    const int index = AddSeriesEntry(plottable, title, kind, tag, inLegend);
    FFixedSeriesCount = SeriesCount();
    if (FCreationComplete)
        AddSeriesMenuItem(index, SeriesMenu);
    MarkChanged(tsC_ChangedSeriesNum);
    return index;
}

void TBaseListMapWForm::AddSeriesMenuItem(int series, QMenu* menu, int position)
{
    if (!menu || series < 0 || series >= SeriesCount())
        return;
    TSeriesEntry& s = *FSeries[series];
    auto* item = new QAction(s.Title, menu);
    item->setCheckable(true);
    item->setChecked(s.Plottable->visible());
    item->setData(kSeriesMenuTagBase + series);
    item->setShortcut(QKeySequence(SeriesMenuShortcutText(series)));
    item->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    addAction(item); // the shortcut works while the menu is closed
    if (series == esi_Noise) {
        item->setVisible(FShowNoiseSeries);
        FNoiseSeriesPopupMenuItem = item;
    }
    const QList<QAction*> existing = menu->actions();
    if (position < 0 || position >= existing.size())
        menu->addAction(item);
    else
        menu->insertAction(existing[position], item);
    s.MenuItem = item;
}

QAction* TBaseListMapWForm::SeriesMenuItem(int series) const
{
    return series >= 0 && series < SeriesCount() ? FSeries[series]->MenuItem : nullptr;
}

void TBaseListMapWForm::SeriesMenuItemClick(QAction* item)
{
    const int tag = item ? item->data().toInt() : 0;
    if (tag < kSeriesMenuTagBase)
        return;
    const int series = tag - kSeriesMenuTagBase;
    if (series >= SeriesCount())
        return;
    SetSeriesActive(series, !IsSeriesActive(series));
    ArrangeExtraAxes();
    ReplotChart();
}

void TBaseListMapWForm::UpdateSeriesMenuChecks(QMenu* menu)
{
    for (QAction* a : menu->actions()) {
        if (a->menu())
            UpdateSeriesMenuChecks(a->menu());
        const int tag = a->data().toInt();
        if (tag >= kSeriesMenuTagBase && tag - kSeriesMenuTagBase < SeriesCount())
            a->setChecked(IsSeriesActive(tag - kSeriesMenuTagBase));
    }
}

void TBaseListMapWForm::contextMenuEvent(QContextMenuEvent* event)
{
    SeriesMenu->setEnabled(SeriesCount() > 0);
    UpdateSeriesMenuChecks(PopupMenu);
    if (FNoiseSeriesPopupMenuItem)
        FNoiseSeriesPopupMenuItem->setVisible(FShowNoiseSeries);
    PopupMenu->popup(event->globalPos());
}

bool TBaseListMapWForm::eventFilter(QObject* watched, QEvent* event)
{
    // A narrower window takes from the side panels too, not only from the chart.
    if (watched == FHorizSplitter && event->type() == QEvent::Resize)
        QMetaObject::invokeMethod(this, [this] { KeepChartRoom(); }, Qt::QueuedConnection);
    // A side panel whose contents grew (longer names, wider values) asks for its room again.
    if ((watched == BalPanel || watched == JobbPanel) && event->type() == QEvent::LayoutRequest)
        SidePanelContentChanged();
    // The chart would start its zoom rectangle on any button; a right press
    // opens the pop-up menu instead, and no rectangle may follow the mouse after it.
    if (watched == EchoListMapChart && event->type() == QEvent::MouseButtonPress
        && static_cast<QMouseEvent*>(event)->button() == Qt::RightButton)
        return true;
    return QWidget::eventFilter(watched, event);
}

void TBaseListMapWForm::SetAllSeriesActive(bool on)
{
    for (int i = 0; i < SeriesCount(); ++i)
        SetSeriesActive(i, on);
    ArrangeExtraAxes();
    ReplotChart();
}

bool TBaseListMapWForm::SetSeriesActive(int series, bool active, QMenu*)
{
    if (series < 0 || series >= SeriesCount())
        return false;
    TSeriesEntry& s = *FSeries[series];
    s.Plottable->setVisible(active);
    for (QCPItemText* mark : s.Marks)
        mark->setVisible(active && s.MarksVisible);
    for (QCPItemLine* leader : s.Leaders)
        leader->setVisible(false); // the next layout ties the shown labels again
    if (s.MenuItem)
        s.MenuItem->setChecked(active);
    return true;
}

bool TBaseListMapWForm::IsSeriesActive(int series) const
{
    return series >= 0 && series < SeriesCount() && FSeries[series]->Plottable->visible();
}

int TBaseListMapWForm::SeriesPointCount(int series) const
{
    if (series < 0 || series >= SeriesCount())
        return 0;
    QCPAbstractPlottable* p = FSeries[series]->Plottable;
    if (QCPGraph* g = AsGraph(p))
        return g->data()->size();
    if (QCPBars* b = AsBars(p))
        return b->data()->size();
    return 0;
}

bool TBaseListMapWForm::AddXYToSeries(int series, double x, double y, const QString& label, const QColor& color)
{
    if (series < 0 || series >= SeriesCount())
        return false;
    TSeriesEntry& s = *FSeries[series];
    if (QCPGraph* g = AsGraph(s.Plottable)) {
        g->addData(x, y);
        AddColouredPoint(s, x, y, color);
    } else if (QCPBars* b = AsBars(s.Plottable)) {
        b->addData(x, y);
    }
    if (!label.isEmpty()) {
        s.MarkX << x;
        s.MarkY << y;
        s.MarkText << label;
        s.MarkColor << color;
        if (s.MarksVisible && s.Marks.size() + 1 == size_t(s.MarkText.size()))
            PlaceMark(s, s.MarkText.size() - 1);
        else
            PlaceMarks(series);
    }
    return true;
}

bool TBaseListMapWForm::SetSeriesData(int series, const QVector<double>& x, const QVector<double>& y,
                                      const QVector<QString>& labels)
{
    if (!SetSeriesData(series, x, y))
        return false;
    TSeriesEntry& s = *FSeries[series];
    s.MarkX.clear();
    s.MarkY.clear();
    s.MarkText.clear();
    s.MarkColor.clear();
    for (int i = 0; i < labels.size() && i < x.size() && i < y.size(); ++i) {
        if (labels[i].isEmpty())
            continue;
        s.MarkX << x[i];
        s.MarkY << y[i];
        s.MarkText << labels[i];
        s.MarkColor << QColor();
    }
    PlaceMarks(series);
    return true;
}

QString TBaseListMapWForm::SeriesPointLabel(int series, int labelIndex) const
{
    if (series < 0 || series >= SeriesCount() || labelIndex < 0 || labelIndex >= FSeries[series]->MarkText.size())
        return QString();
    return FSeries[series]->MarkText[labelIndex];
}

int TBaseListMapWForm::SeriesLabelCount(int series) const
{
    return series < 0 || series >= SeriesCount() ? 0 : int(FSeries[series]->MarkText.size());
}

QColor TBaseListMapWForm::SeriesLabelColor(int series, int labelIndex) const
{
    if (series < 0 || series >= SeriesCount() || labelIndex < 0 || labelIndex >= FSeries[series]->MarkColor.size())
        return QColor();
    return FSeries[series]->MarkColor[labelIndex];
}

int TBaseListMapWForm::SeriesColouredPointCount(int series, const QColor& color) const
{
    if (series < 0 || series >= SeriesCount())
        return 0;
    const auto* g = dynamic_cast<const TEchoColourGraph*>(FSeries[series]->Plottable);
    if (!g)
        return 0;
    return int(std::count_if(g->ColouredPoints.begin(), g->ColouredPoints.end(),
                             [&](const TEchoColourGraph::TPoint& p) { return p.Color == color; }));
}

QCPGraph* TBaseListMapWForm::AddColourGraph(QCPAxis* keyAxis, QCPAxis* valueAxis)
{
    return new TEchoColourGraph(keyAxis, valueAxis);
}

QColor TBaseListMapWForm::SelectedEchoColor() const
{
    if (SeriesCount() <= esi_SelectedEchoListBar)
        return QColor(Qt::red);
    return FSeries[esi_SelectedEchoListBar]->Plottable->brush().color();
}

void TBaseListMapWForm::AddColouredPoint(TSeriesEntry& s, double x, double y, const QColor& color)
{
    auto* g = dynamic_cast<TEchoColourGraph*>(s.Plottable);
    if (!g || !color.isValid())
        return;
    const bool points = g->lineStyle() == QCPGraph::lsNone && !g->scatterStyle().isNone();
    if (color == (points ? g->scatterStyle().brush().color() : g->pen().color()))
        return;
    g->ColouredPoints.push_back({ x, y, color });
}

bool TBaseListMapWForm::SetSeriesData(int series, const QVector<double>& x, const QVector<double>& y)
{
    if (series < 0 || series >= SeriesCount())
        return false;
    QCPAbstractPlottable* p = FSeries[series]->Plottable;
    if (QCPGraph* g = AsGraph(p))
        g->setData(x, y, true);
    else if (QCPBars* b = AsBars(p))
        b->setData(x, y, true);
    return true;
}

bool TBaseListMapWForm::ClearSeries(int series)
{
    if (series < 0 || series >= SeriesCount())
        return false;
    TSeriesEntry& s = *FSeries[series];
    if (QCPGraph* g = AsGraph(s.Plottable))
        g->data()->clear();
    else if (QCPBars* b = AsBars(s.Plottable))
        b->data()->clear();
    s.MarkX.clear();
    s.MarkY.clear();
    s.MarkText.clear();
    s.MarkColor.clear();
    if (auto* g = dynamic_cast<TEchoColourGraph*>(s.Plottable))
        g->ColouredPoints.clear();
    PlaceMarks(series);
    return true;
}

void TBaseListMapWForm::PlaceMarks(int series)
{
    // Multi-line point labels: one text item per labelled point, just above
    // it. Labels not shown stay texts only, so thousands of labelled samples
    // cost no chart items.
    TSeriesEntry& s = *FSeries[series];
    const int shown = s.MarksVisible ? static_cast<int>(s.MarkText.size()) : 0;
    while (static_cast<int>(s.Marks.size()) > shown) {
        EchoListMapChart->removeItem(s.Marks.back());
        s.Marks.pop_back();
    }
    // Lines back to labels are kept hidden for the labels of the next read
    // (a few dozen at most): making chart items costs more than the layout.
    constexpr size_t kKeptLeaders = 64;
    while (s.Leaders.size() > std::max(s.Marks.size(), kKeptLeaders)) {
        EchoListMapChart->removeItem(s.Leaders.back());
        s.Leaders.pop_back();
    }
    for (QCPItemLine* leader : s.Leaders)
        leader->setVisible(false);
    for (int i = 0; i < shown; ++i)
        PlaceMark(s, i);
}

void TBaseListMapWForm::PlaceMark(TSeriesEntry& s, int i)
{
    if (i >= static_cast<int>(s.Marks.size())) {
        auto* mark = new QCPItemText(EchoListMapChart);
        mark->setClipToAxisRect(true);
        mark->setPositionAlignment(Qt::AlignBottom | Qt::AlignHCenter);
        QFont f = mark->font();
        f.setBold(true);
        mark->setFont(f);
        mark->setTextAlignment(Qt::AlignCenter);
        mark->setPadding(QMargins(2, 1, 2, 1));
        // A label that must stand over a line still reads.
        mark->setBrush(QColor(255, 255, 255, 200));
        s.Marks.push_back(mark);
    }
    QCPItemText* mark = s.Marks[i];
    mark->position->setAxes(s.Plottable->keyAxis(), s.Plottable->valueAxis());
    mark->position->setCoords(s.MarkX[i], s.MarkY[i]);
    mark->setText(ChartLines(s.MarkText[i]));
    const QColor color = s.MarkColor.value(i);
    mark->setColor(color.isValid() ? color : QColor(Qt::black));
    mark->setVisible(s.MarksVisible && s.Plottable->visible());
}

// The drawn lines of the shown line series, in pixels, over the keys in view,
// as the label layout sees them: fed straight from the series' data.
TEchoTraceColumns TBaseListMapWForm::ShownLineColumns(const QRectF& plot) const
{
    TEchoTraceColumns columns(plot);
    for (const auto& s : FSeries) {
        const QCPGraph* g = AsGraph(s->Plottable);
        if (!g || !g->visible() || g->lineStyle() == QCPGraph::lsNone || g->data()->isEmpty())
            continue;
        const QCPRange keys = g->keyAxis()->range();
        const TAxisPixels x(g->keyAxis()), y(g->valueAxis());
        const auto end = g->data()->findEnd(keys.upper);
        for (auto it = g->data()->findBegin(keys.lower); it != end; ++it)
            columns.AddPoint({ x(it->key), y(it->value) });
        columns.EndLine();
    }
    columns.Finish();
    return columns;
}

QSizeF TBaseListMapWForm::MarkTextSize(const QCPItemText& mark)
{
    // Measuring a text shapes it anew each time, and the layout runs at every
    // replot: the sizes are kept while the labels' font stays.
    constexpr qsizetype kMostKeptSizes = 512;
    if (mark.font() != FMarkSizesFont || FMarkSizes.size() >= kMostKeptSizes) {
        FMarkSizesFont = mark.font();
        FMarkSizes.clear();
    }
    auto it = FMarkSizes.constFind(mark.text());
    if (it == FMarkSizes.constEnd())
        it = FMarkSizes.insert(mark.text(),
                               QFontMetrics(mark.font()).boundingRect(QRect(), Qt::AlignCenter, mark.text()).size());
    return *it;
}

void TBaseListMapWForm::KeepMarksInside()
{
    // Every shown label of every series in one layout: none over another,
    // over a labelled point or (where there is room) over a drawn line.
    std::vector<TEchoMark> marks;
    std::vector<QCPItemText*> items;
    std::vector<QCPItemLine*> leaders;
    for (const auto& s : FSeries) {
        for (QCPItemLine* leader : s->Leaders)
            leader->setVisible(false);
        if (!s->MarksVisible || !s->Plottable->visible())
            continue;
        while (s->Leaders.size() < s->Marks.size()) {
            auto* leader = new QCPItemLine(EchoListMapChart);
            leader->setClipToAxisRect(true);
            leader->setSelectable(false);
            leader->start->setType(QCPItemPosition::ptAbsolute);
            leader->end->setType(QCPItemPosition::ptAbsolute);
            leader->setVisible(false);
            s->Leaders.push_back(leader);
        }
        for (size_t i = 0; i < s->Marks.size() && int(i) < s->MarkX.size(); ++i) {
            QCPItemText* mark = s->Marks[i];
            leaders.push_back(s->Leaders[i]);
            const QPointF at(s->Plottable->keyAxis()->coordToPixel(s->MarkX[int(i)]),
                             s->Plottable->valueAxis()->coordToPixel(s->MarkY[int(i)]));
            const QSizeF text = MarkTextSize(*mark);
            const QMargins pad = mark->padding();
            const QSizeF size(text.width() + pad.left() + pad.right(), text.height() + pad.top() + pad.bottom());
            // The selected peak's label (in the selected-echo colour) is placed first.
            marks.push_back({ at, size, s->MarkColor.value(int(i)) == SelectedEchoColor() });
            items.push_back(mark);
        }
    }
    const QRectF plot = EchoListMapChart->axisRect()->rect();
    if (items.empty() || plot.isEmpty()) // not laid out yet
        return;
    TEchoMarkSpace space { plot, {} };
    // The legend stands over the plot: in a corner clear of the selected
    // peak's marker, and no label under it, where it could not be read.
    if (QCPLegend* legend = EchoListMapChart->legend; legend && legend->visible() && legend->itemCount() > 0) {
        std::vector<QPointF> selected;
        for (const TEchoMark& m : marks)
            if (m.Priority)
                selected.push_back(m.Point);
        PlaceLegendClearOf(selected, space.PointRadius);
        space.Covered.push_back(legend->outerRect());
    }
    TEchoTraceColumns lines = ShownLineColumns(plot);
    // A replot that changed none of it (several follow one read) keeps the layout.
    if (marks != FLaidMarks || space != FLaidSpace || !FLaidLines || !(lines == *FLaidLines)) {
        FLaidBoxes = PlaceEchoMarks(marks, space, lines);
        FLaidMarks = marks;
        FLaidSpace = space;
        FLaidLines = std::move(lines);
    }
    const std::vector<QRectF>& boxes = FLaidBoxes;
    for (size_t i = 0; i < items.size(); ++i) {
        QCPItemText* mark = items[i];
        mark->setVisible(!boxes[i].isEmpty());
        if (boxes[i].isEmpty())
            continue;
        mark->setPositionAlignment(Qt::AlignTop | Qt::AlignLeft);
        const QCPAxis* key = mark->position->keyAxis();
        const QCPAxis* value = mark->position->valueAxis();
        mark->position->setCoords(key->pixelToCoord(boxes[i].left()), value->pixelToCoord(boxes[i].top()));
        // A label the layout moved away from its point keeps a thin line to it.
        const TEchoLeader tie = EchoMarkLeader(marks[i].Point, boxes[i], space);
        if (tie.Shown) {
            QColor c = mark->color();
            c.setAlpha(150);
            leaders[i]->setPen(QPen(c, 1));
            leaders[i]->start->setCoords(tie.From);
            leaders[i]->end->setCoords(tie.To);
            leaders[i]->setVisible(true);
        }
    }
}

void TBaseListMapWForm::PlaceLegendClearOf(const std::vector<QPointF>& markers, double pointRadius)
{
    QCPLegend* legend = EchoListMapChart->legend;
    QCPLayoutInset* inset = EchoListMapChart->axisRect()->insetLayout();
    const int at = inset ? inset->elements(false).indexOf(legend) : -1;
    if (at < 0)
        return;
    const Qt::Alignment corner =
        EchoLegendCorner(inset->rect(), legend->outerRect().size(), markers, pointRadius);
    if (inset->insetAlignment(at) == corner)
        return;
    inset->setInsetAlignment(at, corner);
    // Laid out now: this replot draws it there, and the labels keep clear of it.
    inset->update(QCPLayoutElement::upLayout);
}

bool TBaseListMapWForm::SetSeriesCustomAxis(int series, int customAxis)
{
    QCPAxis* axis = CustomAxis(customAxis);
    if (series < 0 || series >= SeriesCount() || !axis)
        return false;
    TSeriesEntry& s = *FSeries[series];
    if (axis->orientation() == Qt::Vertical)
        s.Plottable->setValueAxis(axis);
    else
        s.Plottable->setKeyAxis(axis);
    s.CustomAxis = customAxis;
    s.Tag = customAxis;
    PlaceMarks(series);
    UpdateZoomAxes();
    return true;
}

bool TBaseListMapWForm::SetSeriesPointerVisible(int series, bool visible)
{
    if (series < 0 || series >= SeriesCount() || FSeries[series]->Kind != dsk_Line)
        return false;
    QCPGraph* g = AsGraph(FSeries[series]->Plottable);
    if (!g)
        return false;
    g->setScatterStyle(visible ? QCPScatterStyle(QCPScatterStyle::ssDiamond, 6) : QCPScatterStyle(QCPScatterStyle::ssNone));
    return true;
}

QCPAxis* TBaseListMapWForm::SeriesValueAxis(int series) const
{
    return series >= 0 && series < SeriesCount() ? FSeries[series]->Plottable->valueAxis() : nullptr;
}

int TBaseListMapWForm::SetSeriesAxisUnit(const QString& unit, int series, bool apply)
{
    if (series < 0 || series >= SeriesCount())
        return 0;
    if (!apply)
        return 1;
    return SetAxisTitleUnit(unit, SeriesValueAxis(series));
}

int TBaseListMapWForm::SetAxisTitleUnit(const QString& unit, QCPAxis* axis)
{
    if (!axis)
        return 0;
    axis->setLabel(AxisTitleWithUnit(axis->label(), unit));
    return 1;
}

void TBaseListMapWForm::SetAxisLabels(QCPAxis* axis, const QVector<double>& positions, const QVector<QString>& labels)
{
    if (!axis)
        return;
    auto ticker = QSharedPointer<QCPAxisTickerText>::create();
    QVector<QString> lines;
    lines.reserve(labels.size());
    for (const QString& label : labels)
        lines << ChartLines(label);
    ticker->addTicks(positions, lines);
    axis->setTicker(ticker);
}

void TBaseListMapWForm::ShowDistanceMarkers(const QVector<double>& positions, const QVector<QString>& labels)
{
    // The axis keeps the labels as its ticks (their grid lines, and the room
    // below the distance axis); they are drawn by text items of their own,
    // since the chart leaves out an axis label that would cross its edge.
    SetAxisLabels(FBottom2Axes, positions, labels);
    const bool any = !positions.isEmpty();
    FBottom2Axes->setVisible(any);
    FBottom2Axes->grid()->setVisible(any);
    QFont bold = FBottom2Axes->tickLabelFont();
    bold.setBold(true);
    FBottom2Axes->setTickLabelFont(bold);
    const QColor color = FBottom2Axes->grid()->pen().color();
    FBottom2Axes->setTickLabelColor(Qt::transparent);
    SetAxisLabels(FBottom3Axes, {}, {});
    FBottom3Axes->setVisible(false);

    while (FMarkerLabels.size() > size_t(labels.size())) {
        EchoListMapChart->removeItem(FMarkerLabels.back());
        FMarkerLabels.pop_back();
    }
    while (FMarkerLabels.size() < size_t(labels.size())) {
        auto* label = new QCPItemText(EchoListMapChart);
        label->setClipToAxisRect(false);
        label->setPositionAlignment(Qt::AlignTop | Qt::AlignHCenter);
        label->setTextAlignment(Qt::AlignCenter);
        label->position->setType(QCPItemPosition::ptAbsolute);
        FMarkerLabels.push_back(label);
    }
    FMarkerX = positions;
    for (size_t i = 0; i < FMarkerLabels.size(); ++i) {
        QCPItemText* label = FMarkerLabels[i];
        label->setText(ChartLines(labels[int(i)]));
        label->setFont(bold);
        label->setColor(color);
    }
    PlaceDistanceMarkerLabels();
}

void TBaseListMapWForm::PlaceDistanceMarkerLabels()
{
    // Where the marker axis draws its labels (its place is known once the chart is laid out).
    const QCPAxis* axis = FBottom2Axes;
    const int top = axis->axisRect()->bottom() + axis->offset() + axis->tickLengthOut() + axis->tickLabelPadding();
    const int width = EchoListMapChart->width();
    for (size_t i = 0; i < FMarkerLabels.size() && i < size_t(FMarkerX.size()); ++i) {
        QCPItemText* label = FMarkerLabels[i];
        const double x = FMarkerX[int(i)];
        const bool shown = axis->visible() && axis->range().contains(x);
        label->setVisible(shown);
        if (!shown)
            continue;
        const int half = QFontMetrics(label->font()).boundingRect(QRect(), Qt::AlignCenter, label->text()).width() / 2 + 2;
        const double at = std::clamp(axis->coordToPixel(x), double(half), double(std::max(half, width - half)));
        label->position->setCoords(at, top);
    }
}

QList<QCPItemText*> TBaseListMapWForm::DistanceMarkerLabels() const
{
    return QList<QCPItemText*>(FMarkerLabels.begin(), FMarkerLabels.end());
}


void TBaseListMapWForm::SetCornerInfoText(const QString& text)
{
    BalFelsoSarokInfoLabel->setText(text);
    PlaceCornerInfo();
}

void TBaseListMapWForm::SetCornerInfoVisible(bool visible)
{
    BalFelsoSarokInfoLabel->setVisible(visible);
    PlaceCornerInfo();
}

void TBaseListMapWForm::PlaceCornerInfo()
{
    QLabel* label = BalFelsoSarokInfoLabel;
    const int width = std::min(label->fontMetrics().horizontalAdvance(label->text()) + 8,
                               std::max(40, EchoListMapChart->width() / 2));
    label->resize(width, label->heightForWidth(width));
    const int above = EchoListMapChart->axisRect()->outerRect().top();
    label->move(4, std::max(0, (above - label->height()) / 2));
}

void TBaseListMapWForm::SetShowNoiseSeries(bool on)
{
    FShowNoiseSeries = on;
    if (!on)
        ClearSeries(esi_Noise);
    if (FNoiseSeriesPopupMenuItem)
        FNoiseSeriesPopupMenuItem->setVisible(on);
}

void TBaseListMapWForm::RefreshNoiseSeries()
{
    ClearSeries(esi_Noise);
}

void TBaseListMapWForm::ClearDiagram()
{
    for (int i = 0; i < SeriesCount(); ++i)
        ClearSeries(i);
}

void TBaseListMapWForm::ClearDiagramSeries()
{
    while (SeriesCount() > FFixedSeriesCount)
        DeleteExtraSeries(SeriesCount() - 1);
    ClearDiagram();
    ReplotChart();
}

// ---- extra axes and series --------------------------------------------------

QCPAxis* TBaseListMapWForm::CustomAxis(int index) const
{
    if (index == 0)
        return FBottom2Axes;
    if (index == 1)
        return FBottom3Axes;
    return index >= 2 && index < static_cast<int>(FCustomAxes.size()) ? FCustomAxes[index] : nullptr;
}

TChartAxisWName* TBaseListMapWForm::AddExtraAxis(const QString& name, const QString& title, bool visible,
                                                 double minimum, double maximum, double increment, bool automatic,
                                                 const QColor& color, int positionInPixel, bool otherSide)
{
    if (!FAxisLayout.CanAddAxis())
        return nullptr;
    QCPAxisRect* rect = EchoListMapChart->axisRect();
    const QCPAxis::AxisType type = otherSide ? QCPAxis::atRight : QCPAxis::atLeft;
    auto* axis = new TChartAxisWName(rect, type);
    rect->addAxis(type, axis);
    axis->SetAxisName(name);
    axis->setLabel(title);
    axis->setLabelColor(color);
    QFont f = axis->labelFont();
    f.setBold(true);
    axis->setLabelFont(f);
    axis->setBasePen(QPen(color));
    axis->setTickPen(QPen(color));
    axis->setTickLabelColor(color);
    axis->grid()->setVisible(false);
    if (!automatic && maximum > minimum)
        axis->setRange(minimum, maximum);
    // The increment is the smallest label step: 0..4096 by 1 would write 4096 labels over each other.
    if (increment > 0)
        axis->setTicker(QSharedPointer<TEchoAxisTicker>::create(increment, 0));
    axis->setProperty("automatic", automatic);
    axis->setVisible(visible);
    const int index = FAxisLayout.AddAxis(name, positionInPixel, otherSide);
    FCustomAxes.push_back(axis);
    Q_ASSERT(index + 1 == static_cast<int>(FCustomAxes.size()));
    MarkChanged(tsC_ChangedAxisNum);
    ArrangeExtraAxes();
    UpdateZoomAxes();
    return axis;
}

int TBaseListMapWForm::DeleteExtraAxis(const QString& name)
{
    const int index = FAxisLayout.FindAxis(name);
    if (index < 0)
        return 0;
    TChartAxisWName* axis = FCustomAxes[index];
    // Series on that axis fall back to the left axis; later axes keep their series.
    for (auto& s : FSeries) {
        if (s->Plottable->valueAxis() == axis)
            s->Plottable->setValueAxis(EchoListMapChart->yAxis);
        if (s->CustomAxis == index)
            s->CustomAxis = -1;
        else if (s->CustomAxis > index) {
            --s->CustomAxis;
            s->Tag = s->CustomAxis;
        }
    }
    FAxisLayout.DeleteAxis(name);
    FCustomAxes.erase(FCustomAxes.begin() + index);
    FUnzoomedRanges.erase(std::remove_if(FUnzoomedRanges.begin(), FUnzoomedRanges.end(),
                                         [axis](const auto& r) { return r.first == axis; }),
                          FUnzoomedRanges.end());
    EchoListMapChart->axisRect()->removeAxis(axis);
    MarkChanged(tsC_ChangedAxisNum);
    ArrangeExtraAxes();
    UpdateZoomAxes();
    return 1;
}

int TBaseListMapWForm::AddExtraSeries(bool points, const QString& name, const QString& title, const QColor& color,
                                      int penWidth, bool active, QCPAxis* axis, int axisIndex, const QString& valueFormat,
                                      QMenu* menu)
{
    int customAxis = -1;
    if (!axis) {
        axis = axisIndex >= 0 ? CustomAxis(axisIndex) : nullptr;
        if (axis && axis->orientation() == Qt::Vertical)
            customAxis = axisIndex;
        else
            axis = EchoListMapChart->yAxis;
    } else {
        const auto it = std::find(FCustomAxes.begin(), FCustomAxes.end(), axis);
        customAxis = it == FCustomAxes.end() ? -1 : int(it - FCustomAxes.begin());
    }
    QCPGraph* g = AddColourGraph(EchoListMapChart->xAxis, axis);
    g->setPen(QPen(color, penWidth));
    if (points) {
        g->setLineStyle(QCPGraph::lsNone);
        g->setScatterStyle(QCPScatterStyle(QCPScatterStyle::ssTriangleInverted, color, color, 9));
    } else {
        g->setScatterStyle(QCPScatterStyle(QCPScatterStyle::ssDiamond, 6));
    }
    if (!valueFormat.isEmpty())
        g->setProperty("valueFormat", valueFormat);
    g->setVisible(active);
    const int index = AddSeriesEntry(g, title, points ? dsk_Point : dsk_Line, customAxis < 0 ? -1 : customAxis, true);
    FSeries[index]->Name = name;
    FSeries[index]->CustomAxis = customAxis;
    // Point series show their labels; line series keep them until the user
    // switches their marks on in the diagram settings.
    FSeries[index]->MarksVisible = points;
    ++FExtraSeriesNum;
    AddSeriesMenuItem(index, menu ? menu : SeriesMenu);
    MarkChanged(tsC_ChangedSeriesNum);
    ArrangeExtraAxes();
    UpdateZoomAxes();
    return index;
}

int TBaseListMapWForm::AddExtraLineSeries(const QString& name, const QString& title, const QColor& color, int penWidth,
                                          bool active, QCPAxis* axis, int axisIndex, const QString& valueFormat,
                                          QMenu* menu)
{
    return AddExtraSeries(false, name, title, color, penWidth, active, axis, axisIndex, valueFormat, menu);
}

int TBaseListMapWForm::AddExtraPointSeries(const QString& name, const QString& title, const QColor& color, int penWidth,
                                           bool active, QCPAxis* axis, int axisIndex, const QString& valueFormat,
                                           QMenu* menu)
{
    return AddExtraSeries(true, name, title, color, penWidth, active, axis, axisIndex, valueFormat, menu);
}

bool TBaseListMapWForm::DeleteExtraSeries(int series, QMenu*)
{
    if (series < 0 || series >= SeriesCount())
        return false;
    TSeriesEntry& s = *FSeries[series];
    s.MarkText.clear();
    PlaceMarks(series);
    if (s.MenuItem == FNoiseSeriesPopupMenuItem)
        FNoiseSeriesPopupMenuItem = nullptr;
    delete s.MenuItem;
    EchoListMapChart->removePlottable(s.Plottable);
    if (series >= FFixedSeriesCount)
        --FExtraSeriesNum;
    else
        --FFixedSeriesCount;
    FSeries.erase(FSeries.begin() + series);
    // Menu tags follow the series' new indexes.
    for (int i = series; i < SeriesCount(); ++i)
        if (FSeries[i]->MenuItem) {
            FSeries[i]->MenuItem->setData(kSeriesMenuTagBase + i);
            FSeries[i]->MenuItem->setShortcut(QKeySequence(SeriesMenuShortcutText(i)));
        }
    MarkChanged(tsC_ChangedSeriesNum);
    UpdateZoomAxes();
    return true;
}

int TBaseListMapWForm::DeleteExtraSeriesByName(const QString& name, QMenu* menu)
{
    for (int i = 0; i < SeriesCount(); ++i)
        if (!name.isEmpty() && FSeries[i]->Name == name)
            return DeleteExtraSeries(i, menu) ? 1 : 0;
    return 0;
}

void TBaseListMapWForm::SetLeftManginInPixel(int value)
{
    if (FAxisLayout.SetLeftManginInPixel(value))
        ArrangeExtraAxes(true);
}

void TBaseListMapWForm::SetRightManginInPixel(int value)
{
    if (FAxisLayout.SetRightManginInPixel(value))
        ArrangeExtraAxes(true);
}

void TBaseListMapWForm::ArrangeExtraAxes(bool force)
{
    std::vector<TArrangeSeriesInfo> info;
    for (const auto& s : FSeries)
        info.push_back({ s->Plottable->visible(), s->CustomAxis, s->Plottable->valueAxis() == EchoListMapChart->yAxis });
    const auto arrangement = FAxisLayout.Arrange(info, force);
    if (!arrangement)
        return;
    QCPAxisRect* rect = EchoListMapChart->axisRect();
    // The margins are at least the arranged ones (the chart's own axis labels
    // get their room on top); the chart stacks the shown extra axes outside
    // its own axis on their side and widens a margin they need more of, so
    // no axis draws over another's labels or into the plot.
    const int leftAxisRoom = EchoListMapChart->yAxis->visible() ? kLeftAxisFreeOffset : 0;
    rect->setAutoMargins(QCP::msAll);
    rect->setMinimumMargins(QMargins(arrangement->LeftMargin + leftAxisRoom, 0, arrangement->RightMargin, 0));
    for (int i = 2; i < static_cast<int>(FCustomAxes.size()); ++i)
        FCustomAxes[i]->setVisible(arrangement->VerticalAxesVisible);
    EchoListMapChart->replot(QCustomPlot::rpQueuedReplot);
}

// ---- update bracket -------------------------------------------------------

void TBaseListMapWForm::MarkChanged(int state)
{
    FEDiagramChangedStates |= state;
}

void TBaseListMapWForm::BeginUpdate()
{
    ++FUpdateCount;
}

void TBaseListMapWForm::EndUpdate()
{
    if (FUpdateCount == 0)
        return;
    if (--FUpdateCount > 0)
        return;
    SyncHorizScrollBar();
    if (FEDiagramChangedStates && FDiagramSettingsForm && FDiagramSettingsForm->isVisible()) {
        RebuildDiagramRecord();
        FDiagramSettingsForm->RefreshFromChart();
        FEDiagramChangedStates = 0;
    }
}

// ---- zoom and scroll ------------------------------------------------------

void TBaseListMapWForm::UpdateZoomAxes()
{
    QCustomPlot* plot = EchoListMapChart;
    QList<QCPAxis*> horizontal, vertical;
    if (FZoomDirection != ezd_Vertical)
        horizontal << plot->xAxis;
    if (FZoomDirection != ezd_Horizontal) {
        vertical << plot->yAxis << plot->yAxis2;
        for (const auto& s : FSeries)
            if (s->CustomAxis >= 2 && !vertical.contains(s->Plottable->valueAxis()))
                vertical << s->Plottable->valueAxis();
    }
    plot->axisRect()->setRangeZoomAxes(horizontal, vertical);
}

void TBaseListMapWForm::ZoomIn() { ZoomStep(true); }

void TBaseListMapWForm::ZoomOut()
{
    if (ZoomOutAllowed(EchoListMapChart->xAxis->range().lower))
        ZoomStep(false);
}

void TBaseListMapWForm::ZoomStep(bool zoomIn)
{
    QCustomPlot* plot = EchoListMapChart;
    FDiagramNagyitasManual = true;
    FDiagramNagyit = zoomIn;
    if (!FZoomed) {
        FUnzoomedRanges.clear();
        for (QCPAxis* a : plot->axisRect()->axes())
            FUnzoomedRanges.emplace_back(a, RangeOf(a));
    }
    FZoomed = true;
    const double percent = zoomIn ? kZoomInPercent : kZoomOutPercent;
    FSettingRanges = true;
    if (FZoomDirection != ezd_Vertical)
        SetRange(plot->xAxis, ZoomRangePercent(RangeOf(plot->xAxis), percent));
    if (FZoomDirection != ezd_Horizontal) {
        for (QCPAxis* a : { plot->yAxis, plot->yAxis2 })
            SetRange(a, ZoomRangePercent(RangeOf(a), percent));
        std::vector<QCPAxis*> done;
        for (const auto& s : FSeries) {
            QCPAxis* a = s->CustomAxis >= 2 ? s->Plottable->valueAxis() : nullptr;
            if (a && std::find(done.begin(), done.end(), a) == done.end()) {
                SetRange(a, StepCustomAxisRange(RangeOf(a), zoomIn));
                done.push_back(a);
            }
        }
    }
    FSettingRanges = false;
    FDiagramNagyitasManual = false;
    SyncHorizScrollBar();
    plot->replot();
    plot->setFocus();
}

void TBaseListMapWForm::MouseZoomed()
{
    // The rectangle has set every zoom axis through its own scale.
    FZoomed = true;
    SyncHorizScrollBar();
}

void TBaseListMapWForm::ResetZoom()
{
    FSettingRanges = true;
    for (const auto& [axis, range] : FUnzoomedRanges)
        SetRange(axis, range);
    FSettingRanges = false;
    FUnzoomedRanges.clear();
    FZoomed = false;
    ReplotChart();
    SyncHorizScrollBar();
    EchoListMapChart->setFocus();
}

bool TBaseListMapWForm::DataXRange(const std::vector<QCPAxis*>& onAxes, double& minX, double& maxX) const
{
    bool any = false;
    for (const auto& s : FSeries) {
        if (std::find(onAxes.begin(), onAxes.end(), s->Plottable->keyAxis()) == onAxes.end())
            continue;
        bool found = false;
        const QCPRange r = s->Plottable->getKeyRange(found);
        if (!found)
            continue;
        minX = any ? std::min(minX, r.lower) : r.lower;
        maxX = any ? std::max(maxX, r.upper) : r.upper;
        any = true;
    }
    return any;
}

void TBaseListMapWForm::SyncHorizScrollBar()
{
    if (!DiagramChart_HorizScrollBar->isVisibleTo(this))
        return;
    bool found = false;
    const QCPRange keys = FSeries[esi_EchoMap]->Plottable->getKeyRange(found);
    const TScrollBarSync sync = ::SyncHorizScrollBar(!FZoomed, found ? SeriesPointCount(esi_EchoMap) : 0,
                                                     EchoListMapChart->xAxis->range().lower, keys.lower, keys.upper);
    FDiagramScrollBarChanging = true;
    DiagramChart_HorizScrollBar->setEnabled(sync.Enabled);
    if (sync.Position)
        DiagramChart_HorizScrollBar->setValue(*sync.Position);
    FDiagramScrollBarChanging = false;
}

void TBaseListMapWForm::HorizScrollBarMoved(int position)
{
    if (FDiagramScrollBarChanging)
        return;
    FSettingRanges = true;
    for (QCPAxis* axis : { EchoListMapChart->xAxis, FBottom2Axes, FBottom3Axes }) {
        double minX = 0, maxX = 0;
        const bool any = axis == EchoListMapChart->xAxis
                             ? DataXRange({ FSeries[esi_EchoMap]->Plottable->keyAxis() }, minX, maxX)
                             : DataXRange({ axis }, minX, maxX);
        if (!any)
            continue;
        if (const auto r = RangeForScrollBarPosition(position, RangeOf(axis), minX, maxX))
            SetRange(axis, *r);
    }
    FSettingRanges = false;
    EchoListMapChart->replot();
}

void TBaseListMapWForm::ScrollHorizontal(int direction)
{
    QCustomPlot* plot = EchoListMapChart;
    const double step = RangeOf(FSeries[esi_EchoListBar]->Plottable->keyAxis()).Span() * kKeyScrollFraction * direction;
    FSettingRanges = true;
    for (QCPAxis* axis : { plot->xAxis, plot->xAxis2, FBottom2Axes, FBottom3Axes }) {
        double minX = 0, maxX = 0;
        if (DataXRange({ axis }, minX, maxX))
            SetRange(axis, ScrollRangeWithin(RangeOf(axis), step, minX, maxX));
    }
    FSettingRanges = false;
    FZoomed = true;
    SyncHorizScrollBar();
    plot->replot();
}

void TBaseListMapWForm::ScrollVertical(int direction)
{
    QCustomPlot* plot = EchoListMapChart;
    const double step = RangeOf(FSeries[esi_EchoListBar]->Plottable->valueAxis()).Span() * kKeyScrollFraction * direction;
    for (QCPAxis* axis : { plot->yAxis, plot->yAxis2 }) {
        bool any = false;
        TChartRange data;
        for (const auto& s : FSeries) {
            bool found = false;
            const QCPRange r = s->Plottable->valueAxis() == axis ? s->Plottable->getValueRange(found) : QCPRange();
            if (!found)
                continue;
            data = any ? TChartRange { std::min(data.Min, r.lower), std::max(data.Max, r.upper) }
                       : TChartRange { r.lower, r.upper };
            any = true;
        }
        if (any)
            SetRange(axis, ScrollRangeWithin(RangeOf(axis), step, data.Min, data.Max));
    }
    FZoomed = true;
    plot->replot();
}

void TBaseListMapWForm::keyPressEvent(QKeyEvent* event)
{
    if (event->modifiers() & Qt::AltModifier) {
        if (event->key() == Qt::Key_F4 && isWindow())
            close();
        return QWidget::keyPressEvent(event);
    }
    const bool keypad = event->modifiers() & Qt::KeypadModifier;
    switch (event->key()) {
    case Qt::Key_Left: ScrollHorizontal(-1); break;
    case Qt::Key_Right: ScrollHorizontal(1); break;
    case Qt::Key_Up: ScrollVertical(-1); break;
    case Qt::Key_Down: ScrollVertical(1); break;
    case Qt::Key_Plus:
        if (!keypad)
            return QWidget::keyPressEvent(event);
        Action_ZoomIn->trigger();
        break;
    case Qt::Key_Minus:
        if (!keypad)
            return QWidget::keyPressEvent(event);
        Action_ZoomOut->trigger();
        break;
    default: return QWidget::keyPressEvent(event);
    }
    event->accept();
}

void TBaseListMapWForm::SetLeftAxisIncrement(double increment, int minorTicks, bool roundedMaximum)
{
    FLeftAxisRoundedMaximum = roundedMaximum;
    EchoListMapChart->yAxis->setTicker(QSharedPointer<TEchoAxisTicker>::create(increment, minorTicks));
}

double TBaseListMapWForm::LeftAxisTickStep() const
{
    const QCPAxis* axis = EchoListMapChart->yAxis;
    if (auto* t = dynamic_cast<TEchoAxisTicker*>(axis->ticker().data()))
        return t->Step(axis->range().size());
    return 0;
}

void TBaseListMapWForm::ReplotChart()
{
    QCustomPlot* plot = EchoListMapChart;
    if (!FZoomed) {
        // Automatic axes follow the active series.
        FSettingRanges = true;
        bool found = false;
        QCPRange keys, values;
        bool anyKey = false, anyValue = false;
        for (const auto& s : FSeries) {
            if (!s->Plottable->visible())
                continue;
            if (s->Plottable->keyAxis() == plot->xAxis) {
                const QCPRange r = s->Plottable->getKeyRange(found);
                if (found) {
                    keys = anyKey ? QCPRange(std::min(keys.lower, r.lower), std::max(keys.upper, r.upper)) : r;
                    anyKey = true;
                }
            }
            if (s->Plottable->valueAxis() == plot->yAxis && s->Kind != dsk_Bar) {
                const QCPRange r = s->Plottable->getValueRange(found);
                if (found) {
                    values = anyValue ? QCPRange(std::min(values.lower, r.lower), std::max(values.upper, r.upper)) : r;
                    anyValue = true;
                }
            }
        }
        if (FHasDistanceAxisRange)
            plot->xAxis->setRange(FDistanceAxisRange.Min, FDistanceAxisRange.Max);
        else if (anyKey && keys.upper > keys.lower)
            plot->xAxis->setRange(keys);
        double lower = plot->yAxis->range().lower;
        double upper = plot->yAxis->range().upper;
        if (anyValue && values.upper > values.lower) {
            upper = values.upper + values.size() * 0.05;
            lower = values.lower - values.size() * 0.05;
            if (FLeftAxisRoundedMaximum)
                if (auto* t = dynamic_cast<TEchoAxisTicker*>(plot->yAxis->ticker().data()))
                    upper = EchoAxisRoundedMaximum(upper, t->Step(upper - lower));
        }
        // A scale the user fixed in the diagram settings stays until "Automatic" is on again.
        FDiagramChart.LeftAxis.ApplyFixedEnds(lower, upper);
        if (lower < upper)
            plot->yAxis->setRange(lower, upper);
        FSettingRanges = false;
    }
    plot->replot();
}

void TBaseListMapWForm::SetDistanceAxisRange(double lower, double upper)
{
    if (!(lower < upper))
        return ClearDistanceAxisRange();
    FHasDistanceAxisRange = true;
    FDistanceAxisRange = { lower, upper };
    if (!FZoomed)
        EchoListMapChart->xAxis->setRange(lower, upper);
}

void TBaseListMapWForm::ClearDistanceAxisRange()
{
    FHasDistanceAxisRange = false;
}

QChar TBaseListMapWForm::ChartDecimalSeparator() const
{
    const QString point = EchoListMapChart->locale().decimalPoint();
    return point.isEmpty() ? QLatin1Char('.') : point.at(0);
}

// ---- diagram settings -------------------------------------------------------

void TBaseListMapWForm::RebuildDiagramRecord()
{
    // What the user set on the axes' scales outlives a rebuild.
    const bool keepScales = FDiagramSettingsForm && FDiagramSettingsForm->Chart() == &FDiagramChart;
    const TDiagramChart previous = FDiagramChart;
    TDiagramChart& c = FDiagramChart;
    QCustomPlot* plot = EchoListMapChart;
    ReadDiagramTitleAndLegendFromPlot(c, *plot);
    const auto axisRecord = [](const QCPAxis* a, bool automatic) {
        TDiagramAxis r;
        r.Title = a->label();
        r.Visible = a->visible();
        r.TitleFontColor = QColorToTColor(a->labelColor());
        r.LabelFontColor = QColorToTColor(a->tickLabelColor());
        r.LinePenColor = QColorToTColor(a->basePen().color());
        r.Automatic = r.AutomaticMinimum = r.AutomaticMaximum = automatic;
        r.Minimum = a->range().lower;
        r.Maximum = a->range().upper;
        r.OtherSide = a->axisType() == QCPAxis::atRight;
        return r;
    };
    c.BottomAxis = axisRecord(plot->xAxis, !FZoomed);
    c.LeftAxis = axisRecord(plot->yAxis, !FZoomed);
    c.RightAxis = axisRecord(plot->yAxis2, false);
    c.CustomAxes.clear();
    for (int i = 0; i < static_cast<int>(FCustomAxes.size()); ++i) {
        const QCPAxis* a = CustomAxis(i);
        c.CustomAxes.push_back(axisRecord(a, a->property("automatic").toBool()));
    }
    c.Series.clear();
    for (const auto& s : FSeries) {
        TDiagramSeries r;
        r.Title = s->Title;
        r.Tag = s->Tag;
        r.Kind = s->Kind;
        const QColor color = s->Kind == dsk_Bar ? s->Plottable->brush().color() : s->Plottable->pen().color();
        r.Color = QColorToTColor(s->Kind == dsk_Point && AsGraph(s->Plottable)
                                     ? AsGraph(s->Plottable)->scatterStyle().brush().color()
                                     : color);
        r.Width = std::max(1, s->Plottable->pen().width());
        r.MarksVisible = s->MarksVisible;
        if (QCPGraph* g = AsGraph(s->Plottable)) {
            r.PointerVisible = g->scatterStyle().shape() != QCPScatterStyle::ssNone;
            r.PointerSize = int(g->scatterStyle().size());
        }
        r.BrushColor = QColorToTColor(s->Plottable->brush().color());
        r.Transparency = 100 - int(s->Plottable->brush().color().alphaF() * 100 + 0.5);
        r.ShowInEditor = s->ShowInEditor;
        c.Series.push_back(r);
    }
    if (keepScales)
        KeepAxisScales(c, previous);
}

void TBaseListMapWForm::SetSeriesShowInEditor(int series, bool show)
{
    if (series >= 0 && series < SeriesCount())
        FSeries[series]->ShowInEditor = show;
}

void TBaseListMapWForm::ApplyDiagramRecord()
{
    // Custom axes are ours to map by index; the chart look helper does the rest.
    TDiagramChart look = FDiagramChart;
    look.CustomAxes.clear();
    // The chart's right axis stays as the window keeps it.
    look.RightAxis.Automatic = look.RightAxis.AutomaticMinimum = look.RightAxis.AutomaticMaximum = false;
    ApplyDiagramSettingsToPlot(look, *EchoListMapChart);
    EchoListMapChart->yAxis2->setVisible(false);
    for (int i = 2; i < static_cast<int>(FCustomAxes.size()) && i < static_cast<int>(FDiagramChart.CustomAxes.size()); ++i) {
        const TDiagramAxis& a = FDiagramChart.CustomAxes[i];
        QCPAxis* axis = FCustomAxes[i];
        axis->setLabelColor(TColorToQColor(a.TitleFontColor));
        axis->setTickLabelColor(TColorToQColor(a.LabelFontColor));
        axis->setRangeReversed(a.Inverted);
        const double lower = a.Automatic || a.AutomaticMinimum ? axis->range().lower : a.Minimum;
        const double upper = a.Automatic || a.AutomaticMaximum ? axis->range().upper : a.Maximum;
        if (lower < upper)
            axis->setRange(lower, upper);
    }
    for (int i = 0; i < SeriesCount() && i < static_cast<int>(FDiagramChart.Series.size()); ++i) {
        FSeries[i]->MarksVisible = FDiagramChart.Series[i].MarksVisible || i == esi_EchoListTriangle;
        PlaceMarks(i);
        // The look helper draws every pointer round; ours keep their shapes.
        if (QCPGraph* g = AsGraph(FSeries[i]->Plottable); g && g->scatterStyle().shape() != QCPScatterStyle::ssNone) {
            QCPScatterStyle style = g->scatterStyle();
            style.setShape(FSeries[i]->Kind == dsk_Point ? QCPScatterStyle::ssTriangleInverted : QCPScatterStyle::ssDiamond);
            g->setScatterStyle(style);
        }
    }
    ReplotChart();
}

void TBaseListMapWForm::ExecuteDiagramSettings()
{
    if (!FDiagramSettingsForm)
        return;
    if (FEDiagramChangedStates) {
        RebuildDiagramRecord();
        FDiagramSettingsForm->RefreshFromChart();
        FEDiagramChangedStates = 0;
    }
    // Turning "Automatic" off starts from the range the axis shows now.
    FDiagramChart.LeftAxis.TakeAutomaticRange(EchoListMapChart->yAxis->range().lower,
                                              EchoListMapChart->yAxis->range().upper);
    if (MessageService().ExecForm(FDiagramSettingsForm) == QDialog::Accepted)
        DiagramSettingsOk();
}

void TBaseListMapWForm::DiagramSettingsOk()
{
    // The selected echo is drawn by the selected-echo series in its own colour,
    // which the dialog has just set; the chart only needs redrawing.
    ReplotChart();
}
