#include "windows/GenTrendWindow.h"

#include "core/MessageService.h"
#include "core/ProgramSettingsFile.h"
#include "core/TextFormat.h"
#include "hart/BaseHARTNetwork.h"
#include "hart/DevGeneric.h"
#include "hart/DeviceIdentData.h"
#include "hart/HARTGeneric.h"
#include "windows/ArchiveCheckListFrame.h"
#include "windows/ArchiveListSettingsForm.h"
#include "windows/ArchiveSettingsForm.h"
#include "windows/ColorComboBoxView.h"
#include "windows/DiagramSettingsApplyView.h"
#include "windows/GenDiagramSettingsForm.h"
#include "windows/WindowPlacementView.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QFrame>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProgressDialog>
#include <QPushButton>
#include <QScrollBar>
#include <QSplitter>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>
#include <qcustomplot.h>

#include <limits>

namespace {

constexpr double kSecondsPerDay = 86400.0;
constexpr int kSeriesMenuTagBase = 100;
constexpr double kCurrentAxisMax = 22;
// The time span an empty trend shows.
constexpr double kEmptyTrendSeconds = 5;
// Room the legend keeps at each side of the chart.
constexpr int kLegendOuterMargin = 6;

// Chart keys are seconds; shown as the local time they were taken at.
double Key(TDateTime t)
{
    return (t - kUnixEpochDateTime) * kSecondsPerDay;
}

QColor Colour(TColor c)
{
    return TColorToQColor(c);
}

QString TwoDigitsOrDash(qint64 value)
{
    return value > 0 ? Format(QStringLiteral("%0.2d"), { value }) : QStringLiteral("-");
}

QString SizeOrDash(qint64 value)
{
    return value > 0 ? TTrendArchive::FormatByteSize(value) : QStringLiteral("-");
}

QString FreeSpaceOrDash(qint64 value)
{
    return value >= 0 ? TTrendArchive::FormatByteSize(value) : QStringLiteral("-");
}

// The label's text is made, and set, only when its number changed.
void ShowNumber(QLabel* label, qint64& shown, qint64 value, QString (*text)(qint64))
{
    if (value == shown)
        return;
    shown = value;
    label->setText(text(value));
}

// The chart's date-time ticks at whole steps of time no closer than a label
// is wide, and at least one label however narrow the chart.
class TTrendTimeTicker : public QCPAxisTickerDateTime {
public:
    double MinLabelDistance = 0; // in axis units

protected:
    double getTickStep(const QCPRange& range) override
    {
        return TrendAxisMath::NiceTimeStep(std::max(range.size() / std::max(1, tickCount()), MinLabelDistance));
    }
    QVector<double> createTickVector(double, const QCPRange& range) override
    {
        const std::vector<double> ticks = TrendAxisMath::TimeTicks(range.lower, range.upper, tickCount(), MinLabelDistance);
        return QVector<double>(ticks.begin(), ticks.end());
    }
};

} // namespace

TGenTrendWindow::TGenTrendWindow(TDev_HartGeneric* node, int MyNodeID, int MyDevID, QWidget* parent)
    : QWidget(parent)
    , FNode(node)
    , FMyConnetID { MyNodeID, MyDevID, nullptr }
{
    FTrenWinMyCloseSettings = twcs_WinCloseMinimize;
    FDiagramSettingsForm = new TGenDiagramSettingsForm(this);
    FDiagramSettingsForm->SetSaveLoadSettingsSectionName(QStringLiteral("TrendDiagram"));
    FDiagramSettingsForm->SetSaveLoadSettingsFileName(SettingsFileNameWithPath);
    // The current axis stands at 0..22 mA until the user sets it otherwise.
    TDiagramAxis& current = FChartRecord.RightAxis;
    current.Automatic = current.AutomaticMinimum = current.AutomaticMaximum = false;
    current.Minimum = 0;
    current.Maximum = kCurrentAxisMax;
    FArchiveSettingsForm = new TArchiveSettingsForm(this);
    FArchiveListSettings = new TArchiveListSettingsForm(this);
    FArchive = std::make_unique<TTrendArchive>(FArchiveSettingsForm->Settings(), &FSamples);
    FArchive->MessageParent = this;
    FArchive->PVSeriesName = QStringLiteral("Series_PV");
    FArchive->PVModeText = [this] {
        return FShowPVModeEnabled ? TrendAxisMath::AxisTitleMode(FChart->yAxis->label()) : QString();
    };
    FArchive->OnMessage = [this](TMsgKind kind, const QString& text) { Tell(kind, text); };
    FArchive->OnRefreshSeriesUnits = [this] { RefreshSeriesUnits(); };
    FArchive->UnitAwaited = [this](int field) { return UnitAwaited(field); };
    FArchive->PVModeAwaited = [this] { return PVModeAwaited(); };
    FArchive->OnArchiveInfoChanged = [this] { RefreshArchiveInfo(); };
    // "Save Trend" keeps the window alive while it writes. A sample's record is
    // written from the network's reply handler: events processed there would
    // open the boxes told meanwhile inside it and hold the polling until they close.
    FArchive->OnProcessMessages = [this] {
        if (FUpdateCount == 0)
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    };
    FArchive->OnSaveProgress = [this](bool busy, int position, int maximum) {
        if (busy && !FProgress) {
            FProgress = new QProgressDialog(tr("Please wait!"), QString(), 0, std::max(maximum, 1), this);
            FProgress->setWindowTitle(tr("Archiving progress..."));
            FProgress->setMinimumDuration(0);
            FProgress->show();
            setEnabled(false);
            FProgress->setEnabled(true);
        }
        if (FProgress)
            FProgress->setValue(position);
        if (!busy && FProgress) {
            delete FProgress;
            FProgress = nullptr;
            setEnabled(true);
        }
    };

    BuildControls();
    BuildActions();

    AddSeriesGraph(QStringLiteral("Series_PV"), tr("PV"), TColors::clRed, 1, true, FChart->yAxis, -1,
                   QStringLiteral("#.###"), nullptr);
    AddSeriesGraph(QStringLiteral("Series_Current"), tr("Current"), TColors::clGreen, 1, true, FChart->yAxis2, -1,
                   QStringLiteral("#.##"), nullptr);
    SetSeriesMeasureUnit(QStringLiteral("mA"), 1);

    FArchiveCheckList->SetMapping(FArchiveSettingsForm->Settings()->DataFieldsMap());
    FArchiveListSettings->CheckListFrame()->SetMapping(FArchiveSettingsForm->Settings()->DataFieldsMap());
    // Column i is series i: a column ticked for the archive is read for it.
    FArchiveFieldsLink.OnChangedItem = [this](TObject*, TMappingDataFieldsItem* item) {
        SeriesWantedChanged(item->IndexID() - 1);
    };
    FArchiveSettingsForm->Settings()->DataFieldsMap()->RegisterLink(&FArchiveFieldsLink);
    auto seriesList = [this] {
        std::vector<std::pair<QString, bool>> list;
        for (int i = 0; i < SeriesCount(); ++i)
            list.emplace_back(FSeries[static_cast<size_t>(i)].Title, SeriesActive(i));
        return list;
    };
    FArchiveCheckList->SetSeriesList(seriesList);
    FArchiveListSettings->CheckListFrame()->SetSeriesList(seriesList);

    SetAllPanelsVisible(false);
    setMinimumSize(500, 500);
    PlaceWindowAtDefault(this, QSize(900, 600));
    FDiagramSettingsForm->OnSettingsApplyTo = [this](QObject*) { ApplyChartRecord(); };
    SyncScrollBar();
    RefreshRecordingControls();
}

TGenTrendWindow::~TGenTrendWindow()
{
    FDiagramSettingsForm->SetChart(nullptr);
    FArchive->OnArchiveInfoChanged = nullptr;
    // Records still waiting for the header's units are written as the file
    // closes; what that reports has no window left to stand on.
    FArchive->OnMessage = nullptr;
    FArchive->MessageParent = nullptr;
    FArchive->CloseArchiveFile();
    CallNotify(OnTrendWinClosed, nullptr);
}

TDev_HartGeneric* TGenTrendWindow::Node() const
{
    return FNode.data();
}

THART_Generic* TGenTrendWindow::Engine() const
{
    return FNode ? FNode->DeviceHARTEngine() : nullptr;
}

void TGenTrendWindow::BuildControls()
{
    setWindowTitle(tr("Measured Values Trend Diagram"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    FSplitter = new QSplitter(Qt::Horizontal, this);
    layout->addWidget(FSplitter, 1);

    // Left panel: last values and identity.
    FLeftPanel = new QWidget(FSplitter);
    FLeftPanel->setObjectName(QStringLiteral("LeftPanel"));
    auto* left = new QVBoxLayout(FLeftPanel);
    left->setContentsMargins(0, 0, 0, 0);
    left->addWidget(PanelCaption(tr("Left Panel"), FLeftPanel));
    FLastValuesGroup = new QGroupBox(tr("Last Measured Values"), FLeftPanel);
    FLastValuesLayout = new QFormLayout(FLastValuesGroup);
    FPollingLed = new QLabel(FLastValuesGroup);
    FPollingLed->setFixedSize(14, 14);
    FLastUpdateLabel = new QLabel(QStringLiteral("-"), FLastValuesGroup);
    FLastValuesLayout->addRow(tr("Polling:"), FPollingLed);
    FLastValuesLayout->addRow(tr("Last update:"), FLastUpdateLabel);
    FDeviceInfoGroup = new QGroupBox(tr("Device Info"), FLeftPanel);
    auto* info = new QFormLayout(FDeviceInfoGroup);
    FDeviceIDLabel = new QLabel(FDeviceInfoGroup);
    FFactoryIDLabel = new QLabel(FDeviceInfoGroup);
    FDeviceTypeLabel = new QLabel(FDeviceInfoGroup);
    FTagLabel = new QLabel(FDeviceInfoGroup);
    FDescriptorLabel = new QLabel(FDeviceInfoGroup);
    info->addRow(tr("Device ID (hex):"), FDeviceIDLabel);
    info->addRow(tr("Factory ID:"), FFactoryIDLabel);
    info->addRow(tr("Device Type:"), FDeviceTypeLabel);
    info->addRow(tr("Tag:"), FTagLabel);
    info->addRow(tr("Descriptor:"), FDescriptorLabel);
    left->addWidget(FLastValuesGroup);
    left->addWidget(FDeviceInfoGroup);
    left->addStretch();
    UpdatePollingState(0);

    // The chart with its scroll bar and auto scroll.
    auto* centre = new QWidget(FSplitter);
    auto* centreLayout = new QVBoxLayout(centre);
    centreLayout->setContentsMargins(0, 0, 0, 0);
    FChart = new QCustomPlot(centre);
    FChart->setObjectName(QStringLiteral("TrendChart"));
    FChart->setMinimumSize(300, 250);
    FChart->setFocusPolicy(Qt::StrongFocus);
    FChart->plotLayout()->insertRow(0);
    FChart->plotLayout()->addElement(0, 0, new QCPTextElement(FChart, tr("Measured values - Trend Diagram")));
    auto ticker = QSharedPointer<TTrendTimeTicker>::create();
    ticker->setDateTimeFormat(QStringLiteral("yyyy.MM.dd\nh:mm:ss"));
    ticker->setDateTimeSpec(Qt::UTC);
    FChart->xAxis->setTicker(ticker);
    // Until the first sample the time axis shows the time now, not the chart's zero (1970).
    const double now = Key(NowDateTime());
    FChart->xAxis->setRange(now, now + kEmptyTrendSeconds);
    FChart->xAxis->setLabel(tr("Elapsed Time"));
    FChart->yAxis->setLabel(tr("PV"));
    FChart->yAxis->setLabelColor(Qt::red);
    FChart->yAxis2->setVisible(true);
    FChart->yAxis2->setLabel(tr("Current"));
    FChart->yAxis2->setLabelColor(Colour(TColors::clGreen));
    FChart->yAxis2->setRange(0, kCurrentAxisMax);
    // Legend below the chart, one entry per series; a click toggles the series.
    FChart->legend->setVisible(true);
    FChart->axisRect()->insetLayout()->take(FChart->legend);
    FChart->plotLayout()->addElement(2, 0, FChart->legend);
    FChart->plotLayout()->setRowStretchFactor(2, 0.001);
    FChart->legend->setFillOrder(QCPLayoutGrid::foColumnsFirst);
    FChart->legend->setWrap(6);
    FChart->setSelectionRectMode(QCP::srmZoom);
    FChart->selectionRect()->setPen(QPen(QColor(0, 255, 0), 1, Qt::DashLine));
    FChart->axisRect()->setRangeZoom(Qt::Horizontal | Qt::Vertical);
    FChart->setContextMenuPolicy(Qt::CustomContextMenu);
    FChart->installEventFilter(this);
    connect(FChart, &QCustomPlot::beforeReplot, this, &TGenTrendWindow::ChooseDrawnPoints);
    connect(FChart, &QCustomPlot::afterReplot, this, &TGenTrendWindow::RestoreSeriesPoints);
    connect(FChart->selectionRect(), &QCPSelectionRect::accepted, this, [this] { AfterZoom(false, true); });
    // QCustomPlot reports no clicks while its zoom rectangle is on, which it
    // always is here: a click (press and release in one place) on a legend
    // entry is passed on as the legend click it is.
    connect(FChart, &QCustomPlot::mousePress, this, [this](QMouseEvent* event) { FMousePressPos = event->pos(); });
    connect(FChart, &QCustomPlot::mouseRelease, this, [this](QMouseEvent* event) {
        if (event->button() != Qt::LeftButton || (event->pos() - FMousePressPos).manhattanLength() > 3)
            return;
        for (int i = 0; i < FChart->legend->itemCount(); ++i) {
            QCPAbstractLegendItem* item = FChart->legend->item(i);
            if (item && item->realVisibility() && item->rect().contains(event->pos())) {
                emit FChart->legendClick(FChart->legend, item, event);
                return;
            }
        }
    });
    connect(FChart, &QCustomPlot::legendClick, this, [this](QCPLegend*, QCPAbstractLegendItem* item, QMouseEvent*) {
        if (auto* entry = qobject_cast<QCPPlottableLegendItem*>(item))
            for (int i = 0; i < SeriesCount(); ++i)
                if (FSeries[static_cast<size_t>(i)].Graph == entry->plottable())
                    SetSeriesActive(i, !SeriesActive(i));
    });
    centreLayout->addWidget(FChart, 1);
    FScrollBar = new QScrollBar(Qt::Horizontal, centre);
    FScrollBar->setRange(0, TrendAxisMath::kScrollBarMax);
    connect(FScrollBar, &QScrollBar::valueChanged, this, &TGenTrendWindow::ScrollBarMoved);
    centreLayout->addWidget(FScrollBar);
    FAutoScrollCheckBox = new QCheckBox(tr("Auto scroll"), centre);
    connect(FAutoScrollCheckBox, &QCheckBox::toggled, this, &TGenTrendWindow::SetAutoScroll);
    centreLayout->addWidget(FAutoScrollCheckBox);

    // Right panel: archive controls and information.
    FRightPanel = new QWidget(FSplitter);
    FRightPanel->setObjectName(QStringLiteral("RightPanel"));
    auto* right = new QVBoxLayout(FRightPanel);
    right->setContentsMargins(0, 0, 0, 0);
    right->addWidget(PanelCaption(tr("Right Panel"), FRightPanel));
    FArchiveGroup = new QGroupBox(tr("Archive"), FRightPanel);
    auto* archive = new QVBoxLayout(FArchiveGroup);
    auto* startStop = new QHBoxLayout;
    FStartButton = new QToolButton(FArchiveGroup);
    FStopButton = new QToolButton(FArchiveGroup);
    FStartButton->setCheckable(true);
    FStopButton->setCheckable(true);
    startStop->addWidget(FStartButton);
    startStop->addWidget(FStopButton);
    archive->addLayout(startStop);
    FSaveTrendButton = new QPushButton(tr("Save Trend"), FArchiveGroup);
    FArchiveSettingsButton = new QPushButton(tr("Settings"), FArchiveGroup);
    archive->addWidget(FSaveTrendButton);
    archive->addWidget(FArchiveSettingsButton);
    FArchiveCheckList = new TArchiveCheckListFrame(FArchiveGroup);
    archive->addWidget(FArchiveCheckList, 1);
    FArchiveInfoGroup = new QGroupBox(tr("Archive Info"), FRightPanel);
    auto* archiveInfo = new QFormLayout(FArchiveInfoGroup);
    FSavedRecordsLabel = new QLabel(QStringLiteral("-"), FArchiveInfoGroup);
    FFileSizeLabel = new QLabel(QStringLiteral("-"), FArchiveInfoGroup);
    FDiskFreeLabel = new QLabel(QStringLiteral("-"), FArchiveInfoGroup);
    FTrendSizeLabel = new QLabel(QStringLiteral("-"), FArchiveInfoGroup);
    archiveInfo->addRow(tr("Saved records:"), FSavedRecordsLabel);
    archiveInfo->addRow(tr("File Size:"), FFileSizeLabel);
    archiveInfo->addRow(tr("Disk free:"), FDiskFreeLabel);
    archiveInfo->addRow(tr("Trend Size:"), FTrendSizeLabel);
    right->addWidget(FArchiveGroup, 1);
    right->addWidget(FArchiveInfoGroup);
    FSplitter->setStretchFactor(0, 0);
    FSplitter->setStretchFactor(1, 1);
    FSplitter->setStretchFactor(2, 0);
    FLeftPanel->setMinimumWidth(170);
    FRightPanel->setMinimumWidth(170);

    // Bottom panel: the archive path.
    FBottomPanel = new QWidget(this);
    auto* bottom = new QHBoxLayout(FBottomPanel);
    bottom->setContentsMargins(0, 0, 0, 0);
    bottom->addWidget(new QLabel(tr("Archive file:"), FBottomPanel));
    FArchivePathEdit = new QLineEdit(FBottomPanel);
    FArchivePathEdit->setReadOnly(true);
    FBrowseButton = new QPushButton(tr("Browse..."), FBottomPanel);
    bottom->addWidget(FArchivePathEdit, 1);
    bottom->addWidget(FBrowseButton);
    layout->addWidget(FBottomPanel);

    // Buttons panel.
    FButtonsPanel = new QWidget(this);
    auto* buttons = new QHBoxLayout(FButtonsPanel);
    buttons->setContentsMargins(0, 0, 0, 0);
    auto addButton = [&](const QString& text, void (TGenTrendWindow::*slot)()) {
        auto* b = new QPushButton(text, FButtonsPanel);
        b->setFocusPolicy(Qt::NoFocus); // the chart keeps the focus
        connect(b, &QPushButton::clicked, this, slot);
        buttons->addWidget(b);
    };
    addButton(tr("Zoom -"), &TGenTrendWindow::ZoomOut);
    addButton(tr("Zoom +"), &TGenTrendWindow::ZoomIn);
    addButton(tr("Reset Zoom"), &TGenTrendWindow::ResetZoom);
    addButton(tr("Diagram settings"), &TGenTrendWindow::ShowDiagramSettings);
    buttons->addStretch();
    layout->addWidget(FButtonsPanel);
}

// A side panel's caption bar; its close button hides the panel.
QWidget* TGenTrendWindow::PanelCaption(const QString& caption, QWidget* panel)
{
    auto* bar = new QFrame(panel);
    bar->setFrameShape(QFrame::StyledPanel);
    bar->setAutoFillBackground(true);
    bar->setBackgroundRole(QPalette::Mid);
    auto* layout = new QHBoxLayout(bar);
    layout->setContentsMargins(4, 1, 1, 1);
    layout->addWidget(new QLabel(caption, bar), 1);
    auto* close = new QToolButton(bar);
    close->setObjectName(panel->objectName() + QStringLiteral("CloseButton"));
    close->setAutoRaise(true);
    close->setIcon(style()->standardIcon(QStyle::SP_TitleBarCloseButton));
    close->setToolTip(tr("Close"));
    close->setFocusPolicy(Qt::NoFocus);
    connect(close, &QToolButton::clicked, this, [this, panel] { SetPanelVisible(panel, false); });
    layout->addWidget(close);
    return bar;
}

QAction* TGenTrendWindow::NewAction(const QString& text, const QKeySequence& key, void (TGenTrendWindow::*slot)())
{
    auto* action = new QAction(text, this);
    action->setShortcut(key);
    if (slot)
        connect(action, &QAction::triggered, this, slot);
    addAction(action);
    return action;
}

void TGenTrendWindow::BuildActions()
{
    auto* zoomIn = NewAction(tr("Zoom +"), QKeySequence(Qt::Key_PageUp), &TGenTrendWindow::ZoomIn);
    zoomIn->setShortcuts({ QKeySequence(Qt::Key_PageUp), QKeySequence(Qt::KeypadModifier | Qt::Key_Plus) });
    auto* zoomOut = NewAction(tr("Zoom -"), QKeySequence(Qt::Key_PageDown), &TGenTrendWindow::ZoomOut);
    zoomOut->setShortcuts({ QKeySequence(Qt::Key_PageDown), QKeySequence(Qt::KeypadModifier | Qt::Key_Minus) });
    auto* reset = NewAction(tr("Reset Zoom"), QKeySequence(Qt::Key_Home), &TGenTrendWindow::ResetZoom);
    auto* align = NewAction(tr("Auto Alignment - Horizontal Axis"), {}, &TGenTrendWindow::AutoAlignHorizontalAxis);
    FStartAction = NewAction(tr("Start"), QKeySequence(Qt::Key_F6), nullptr);
    connect(FStartAction, &QAction::triggered, this, [this] { StartRecording(); });
    FStopAction = NewAction(tr("Stop"), QKeySequence(Qt::Key_F7), &TGenTrendWindow::StopRecording);
    FSaveTrendAction = NewAction(tr("Save Trend"), QKeySequence(Qt::CTRL | Qt::Key_F6), nullptr);
    connect(FSaveTrendAction, &QAction::triggered, this, [this] { SaveTrend(); });
    FArchiveSettingsAction = NewAction(tr("Archive Settings"), {}, nullptr);
    connect(FArchiveSettingsAction, &QAction::triggered, this, [this] { ShowArchiveSettings(); });
    FArchiveSaveListAction = NewAction(tr("Archive Save List"), {}, &TGenTrendWindow::ShowArchiveSaveList);
    FClearAction = NewAction(tr("Clear Diagram"), {}, &TGenTrendWindow::ClearDiagram);
    auto* showAll = NewAction(tr("Show All"), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S), nullptr);
    connect(showAll, &QAction::triggered, this, [this] { ShowAllSeries(true); });
    auto* hideAll = NewAction(tr("Hide All"), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_H), nullptr);
    connect(hideAll, &QAction::triggered, this, [this] { ShowAllSeries(false); });
    auto* diagram = NewAction(tr("Diagram settings"), {}, &TGenTrendWindow::ShowDiagramSettings);

    FShowLeftPanelAction = NewAction(tr("Show Left Panel"), {}, nullptr);
    FShowRightPanelAction = NewAction(tr("Show Right Panel"), {}, nullptr);
    FShowBottomPanelAction = NewAction(tr("Show Bottom Panel"), {}, nullptr);
    FShowButtonsPanelAction = NewAction(tr("Show Buttons Panel"), {}, nullptr);
    auto* allPanels = NewAction(tr("All Panels On/Off"), {}, nullptr);
    const std::pair<QAction*, QWidget*> panelActions[] = { { FShowLeftPanelAction, FLeftPanel },
                                                           { FShowRightPanelAction, FRightPanel },
                                                           { FShowBottomPanelAction, FBottomPanel },
                                                           { FShowButtonsPanelAction, FButtonsPanel } };
    for (const auto& [action, panel] : panelActions) {
        action->setCheckable(true);
        connect(action, &QAction::toggled, this, [this, p = panel](bool on) { SetPanelVisible(p, on); });
    }
    connect(allPanels, &QAction::triggered, this, [this] {
        const bool all = FLeftPanel->isVisibleTo(this) && FRightPanel->isVisibleTo(this)
                         && FBottomPanel->isVisibleTo(this) && FButtonsPanel->isVisibleTo(this);
        SetAllPanelsVisible(!all);
    });
    FShowMeasValuesAction = NewAction(tr("Show Measured Values"), {}, nullptr);
    FShowDeviceInfoAction = NewAction(tr("Show Device Info"), {}, nullptr);
    FShowArchiveSettingsAction = NewAction(tr("Show Archive Settings"), {}, nullptr);
    FShowArchiveInfoAction = NewAction(tr("Show Archive Info"), {}, nullptr);
    const std::vector<QAction*> leftCategory { FShowMeasValuesAction, FShowDeviceInfoAction };
    const std::vector<QAction*> rightCategory { FShowArchiveSettingsAction, FShowArchiveInfoAction };
    const std::pair<QAction*, QGroupBox*> groups[] = { { FShowMeasValuesAction, FLastValuesGroup },
                                                       { FShowDeviceInfoAction, FDeviceInfoGroup },
                                                       { FShowArchiveSettingsAction, FArchiveGroup },
                                                       { FShowArchiveInfoAction, FArchiveInfoGroup } };
    for (const auto& [action, group] : groups) {
        action->setCheckable(true);
        action->setChecked(true);
        const auto& category = action == FShowMeasValuesAction || action == FShowDeviceInfoAction ? leftCategory
                                                                                                  : rightCategory;
        connect(action, &QAction::toggled, this,
                [this, a = action, g = group, category](bool on) { GroupActionToggled(a, g, category, on); });
    }

    connect(FStartButton, &QToolButton::clicked, FStartAction, &QAction::trigger);
    connect(FStopButton, &QToolButton::clicked, FStopAction, &QAction::trigger);
    FStartButton->setText(tr("Start"));
    FStopButton->setText(tr("Stop"));
    connect(FSaveTrendButton, &QPushButton::clicked, FSaveTrendAction, &QAction::trigger);
    connect(FArchiveSettingsButton, &QPushButton::clicked, FArchiveSettingsAction, &QAction::trigger);
    connect(FBrowseButton, &QPushButton::clicked, FArchiveSettingsAction, &QAction::trigger);

    FContextMenu = new QMenu(this);
    FSeriesMenu = FContextMenu->addMenu(tr("Series"));
    FContextMenu->addActions({ zoomIn, zoomOut, reset, align });
    FContextMenu->addSeparator();
    FContextMenu->addActions({ showAll, hideAll, FClearAction });
    FContextMenu->addSeparator();
    auto* recording = FContextMenu->addMenu(tr("Recording"));
    recording->addActions({ FStartAction, FStopAction, FSaveTrendAction, FArchiveSettingsAction, FArchiveSaveListAction });
    auto* panels = FContextMenu->addMenu(tr("Panels"));
    panels->addActions({ FShowLeftPanelAction, FShowRightPanelAction, FShowBottomPanelAction, FShowButtonsPanelAction,
                         allPanels });
    panels->addSeparator();
    panels->addActions({ FShowMeasValuesAction, FShowDeviceInfoAction, FShowArchiveSettingsAction, FShowArchiveInfoAction });
    FContextMenu->addAction(diagram);
    connect(FChart, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        RefreshSeriesChecks();
        FContextMenu->popup(FChart->mapToGlobal(at));
    });
}

// --- series and axes -------------------------------------------------------

int TGenTrendWindow::AddSeriesGraph(const QString& name, const QString& title, TColor colour, int penWidth,
                                    bool active, QCPAxis* valueAxis, int axisIndex, const QString& valueFormat,
                                    QMenu* menu)
{
    auto* graph = FChart->addGraph(FChart->xAxis, valueAxis);
    graph->setName(title);
    graph->setPen(QPen(Colour(colour), penWidth));
    // Points are drawn once the diagram settings turn them on (off by default):
    // at one sample a second they would only thicken the line, at a cost per replot.
    graph->setScatterStyle(QCPScatterStyle(QCPScatterStyle::ssNone));
    graph->setVisible(active);
    const int index = SeriesCount();
    TSeriesInfo info { name, title, valueFormat, axisIndex, graph, nullptr, graph->data(),
                       std::make_shared<TTrendEnvelope>() };
    info.MenuAction = new QAction(title, this);
    info.MenuAction->setCheckable(true);
    info.MenuAction->setChecked(active);
    info.MenuAction->setData(kSeriesMenuTagBase + index);
    info.MenuAction->setShortcut(QKeySequence(TrendAxisMath::SeriesShortcutText(index)));
    connect(info.MenuAction, &QAction::triggered, this, [this, index] { SetSeriesActive(index, !SeriesActive(index)); });
    (menu ? menu : FSeriesMenu)->addAction(info.MenuAction);
    addAction(info.MenuAction);
    FSeries.push_back(info);
    FSamples.AddSeries();
    FArchiveSettingsForm->AddNewMappingDataFieldItem(title, title, active, name);
    FDiagramChangedStates |= tsC_ChangedSeriesNum;
    RelayoutAxes();
    return index;
}

int TGenTrendWindow::AddNewAxis(const QString& name, const QString& title, bool visible, double minimum,
                                double maximum, double /*increment: the chart picks readable ticks*/,
                                bool automatic, TColor colour, int position, bool otherSide)
{
    if (ExtraAxisCount() >= TrendAxisMath::kMaxAddedAxes)
        return -1;
    QCPAxis* axis = FChart->axisRect()->addAxis(otherSide ? QCPAxis::atRight : QCPAxis::atLeft);
    QFont font = axis->labelFont();
    font.setBold(true);
    axis->setLabelFont(font);
    axis->setLabel(title);
    const QColor c = Colour(colour);
    axis->setLabelColor(c);
    axis->setTickLabelColor(c);
    axis->setBasePen(QPen(c));
    axis->setTickPen(QPen(c));
    axis->setSubTickPen(QPen(c));
    if (!automatic && minimum < maximum)
        axis->setRange(minimum, maximum);
    axis->setVisible(visible);
    FExtraAxes.push_back({ name, axis, automatic, minimum, maximum, position, otherSide });
    QList<QCPAxis*> zoomAxes { FChart->yAxis, FChart->yAxis2 };
    for (const auto& a : FExtraAxes)
        zoomAxes << a.Axis;
    FChart->axisRect()->setRangeZoomAxes({ FChart->xAxis }, zoomAxes);
    FDiagramChangedStates |= tsC_ChangedAxisNum;
    RelayoutAxes();
    return ExtraAxisCount() - 1;
}

int TGenTrendWindow::AddNewSeries(const QString& name, const QString& title, TColor colour, int penWidth, bool active,
                                  int axisIndex, const QString& valueFormat, QMenu* menu)
{
    QCPAxis* axis = ExtraAxis(axisIndex);
    const int index = AddSeriesGraph(name, title, colour, penWidth, active, axis ? axis : FChart->yAxis,
                                     axis ? axisIndex : -1, valueFormat, menu);
    return index;
}

QCPAxis* TGenTrendWindow::ExtraAxis(int index) const
{
    return index >= 0 && index < ExtraAxisCount() ? FExtraAxes[static_cast<size_t>(index)].Axis : nullptr;
}

QAction* TGenTrendWindow::SeriesAction(int index) const
{
    return index >= 0 && index < SeriesCount() ? FSeries[static_cast<size_t>(index)].MenuAction : nullptr;
}

void TGenTrendWindow::AddSeriesXY(int seriesIndex, const QString& /*label*/, TDateTime x, double y)
{
    if (!FUsedGraphiconModeOn || seriesIndex < 0 || seriesIndex >= SeriesCount())
        return;
    FSamples.AddPoint(seriesIndex, x, y);
    const TSeriesInfo& s = FSeries[static_cast<size_t>(seriesIndex)];
    s.Points->add(QCPGraphData(Key(x), y));
    s.Envelope->Add(Key(x), y);
}

void TGenTrendWindow::AddSeriesValue(int seriesIndex, TDateTime x, bool read, double y)
{
    AddSeriesXY(seriesIndex, {}, x, read ? y : std::numeric_limits<double>::quiet_NaN());
}

bool TGenTrendWindow::SeriesSampled(int index) const
{
    return index >= 0 && index < SeriesCount();
}

// Only a device brings units and modes: without one nothing is awaited.
bool TGenTrendWindow::UnitAwaited(int seriesIndex) const
{
    return Engine() && SeriesSampled(seriesIndex) && !FSeries[static_cast<size_t>(seriesIndex)].UnitKnown;
}

bool TGenTrendWindow::PVModeAwaited() const
{
    const THART_Generic* engine = Engine();
    return FShowPVModeEnabled && engine && engine->MeasBlock()
           && !engine->MeasBlock()->EverRead(THART_GenericMeasBlock::mv_PV);
}

void TGenTrendWindow::SetSeriesPenStyle(int seriesIndex, Qt::PenStyle style)
{
    if (seriesIndex < 0 || seriesIndex >= SeriesCount())
        return;
    QCPGraph* graph = FSeries[static_cast<size_t>(seriesIndex)].Graph;
    QPen pen = graph->pen();
    pen.setStyle(style);
    graph->setPen(pen);
}

TDateTime TGenTrendWindow::SetLastUpdateTime(TDateTime time)
{
    // The milliseconds stay in the time stamp: two samples within one second
    // must remain two points and two records.
    FSamples.MarkNewSample();
    FLastUpdateLabel->setText(FormatDateTime(QStringLiteral("hh:nn:ss"), time));
    return time;
}

void TGenTrendWindow::SetSeriesMeasureUnit(const QString& unit, int seriesIndex)
{
    if (seriesIndex < 0 || seriesIndex >= SeriesCount())
        return;
    TSeriesInfo& s = FSeries[static_cast<size_t>(seriesIndex)];
    s.UnitKnown = true;
    QCPAxis* axis = s.Graph->valueAxis();
    axis->setLabel(TrendAxisMath::SetAxisUnitInTitle(axis->label(), unit));
    if (TMappingDataFieldsItem* item = FArchiveSettingsForm->Settings()->DataFieldsMap()->GetItemByFieldName(s.Title))
        item->SetMeasureUnit(unit);
}

bool TGenTrendWindow::SeriesActive(int index) const
{
    return index >= 0 && index < SeriesCount() && FSeries[static_cast<size_t>(index)].Graph->visible();
}

bool TGenTrendWindow::SeriesWanted(int index) const
{
    const TMappingDataFieldsItem* column = FArchiveSettingsForm->Settings()->DataFieldsMap()->GetItem(index);
    return SeriesActive(index) || (index < SeriesCount() && column && column->Active());
}

void TGenTrendWindow::SetSeriesActive(int index, bool active)
{
    if (index < 0 || index >= SeriesCount())
        return;
    TSeriesInfo& s = FSeries[static_cast<size_t>(index)];
    s.Graph->setVisible(active);
    s.MenuAction->setChecked(active);
    if (QCPPlottableLegendItem* entry = FChart->legend->itemWithPlottable(s.Graph))
        entry->setTextColor(active ? Qt::black : Qt::gray);
    SeriesWantedChanged(index);
    RelayoutAxes();
    // A series shown again brings its axis to its samples at once, not at the next sample.
    if (FBottomAxisAuto || FValueAxesAuto)
        FitValueAxes();
    ReplotSoon();
}

void TGenTrendWindow::ShowAllSeries(bool active)
{
    for (int i = 0; i < SeriesCount(); ++i)
        SetSeriesActive(i, active);
}

void TGenTrendWindow::RefreshSeriesChecks()
{
    FSeriesMenu->setEnabled(SeriesCount() > 0);
    for (int i = 0; i < SeriesCount(); ++i)
        FSeries[static_cast<size_t>(i)].MenuAction->setChecked(SeriesActive(i));
}

void TGenTrendWindow::RelayoutAxes()
{
    std::vector<TrendAxisMath::TLayoutSeries> series;
    for (int i = 0; i < SeriesCount(); ++i) {
        const TSeriesInfo& s = FSeries[static_cast<size_t>(i)];
        series.push_back({ SeriesActive(i), s.Graph->valueAxis() == FChart->yAxis, s.AxisIndex });
    }
    std::vector<TrendAxisMath::TLayoutAxis> axes;
    for (const auto& a : FExtraAxes)
        axes.push_back({ a.Position, a.OtherSide });
    const TrendAxisMath::TAxisLayout layout
        = TrendAxisMath::LayoutAxes(series, axes, FLeftManginInPixel, FRightManginInPixel);
    // Added axes stack outwards by themselves; the margins keep the room the layout asks for.
    FChart->axisRect()->setMinimumMargins(QMargins(layout.LeftMargin, 10, layout.RightMargin, 10));
    for (size_t a = 0; a < FExtraAxes.size(); ++a)
        FExtraAxes[a].Axis->setVisible(layout.Visible[a]);
    bool leftUsed = false;
    for (const auto& s : series)
        leftUsed = leftUsed || (s.Active && s.UsesChartLeftAxis);
    FChart->yAxis->setVisible(leftUsed || series.empty());
    FChart->yAxis2->setVisible(SeriesActive(1) || series.size() < 2);
    ReplotSoon();
}

void TGenTrendWindow::SetLeftManginInPixel(int value)
{
    FLeftManginInPixel = value;
    RelayoutAxes();
}

void TGenTrendWindow::SetRightManginInPixel(int value)
{
    FRightManginInPixel = value;
    RelayoutAxes();
}

void TGenTrendWindow::EnsureSeriesCreated()
{
    if (FSeriesCreated)
        return;
    FSeriesCreated = true;
    CreateExtraAxesAndSeries();
    RelayoutAxes();
    // The look the settings file keeps comes back now that every axis and series is there.
    ChartRecordFromPlot();
    FDiagramSettingsForm->SetChart(&FChartRecord);
    FDiagramChangedStates = 0;
    ApplyChartRecord();
}

// --- samples ---------------------------------------------------------------

void TGenTrendWindow::UpdateMeasValues()
{
    EnsureSeriesCreated();
    BeginUpdate();
    if (AddNewMeasValues()) {
        if (FAutoScrollHorizOn && !IsTrendEmpty()) {
            TDateTime smallest = 0, largest = 0;
            FSamples.TimeRange(smallest, largest);
            FBottomAxisAuto = false;
            SetBottomRange(TrendAxisMath::AutoScrollRange(Key(largest), BottomRange().Width(), 1.0));
        }
        RefreshArchiveInfo();
        // The PV mode of this sample goes into a header written with its record.
        RefreshLeftAxisTitle();
        if (FArchive->RecordingOn())
            FArchive->AppendLastRecord(false);
    }
    RefreshLeftAxisTitle();
    EndUpdate();
}

void TGenTrendWindow::UpdateMeasValues(int pollingState)
{
    BeginUpdate();
    UpdatePollingState(pollingState);
    UpdateMeasValues();
    RefreshLeftAxisTitle();
    EndUpdate();
}

void TGenTrendWindow::UpdatePollingState(int pstate)
{
    QColor c;
    switch (pstate) {
    case 1: c = Qt::yellow; break;
    case 2: c = Colour(TColors::clGreen); break;
    case 3: c = QColor(0, 255, 0); break;
    case 5:
    case 6: c = Qt::red; break;
    default: c = Qt::lightGray; break;
    }
    // A style sheet re-polishes the widget: set it only on a real change, not per sample.
    const QString sheet = QStringLiteral("background:%1;border:1px solid gray;border-radius:7px;").arg(c.name());
    if (FPollingLed->styleSheet() != sheet)
        FPollingLed->setStyleSheet(sheet);
}

void TGenTrendWindow::RefreshLeftAxisTitle()
{
    THART_Generic* engine = Engine();
    const QString mode = FShowPVModeEnabled && engine && engine->MeasBlock() ? engine->MeasBlock()->ModeStateInStr()
                                                                             : QString();
    FChart->yAxis->setLabel(TrendAxisMath::SetAxisModeInTitle(FChart->yAxis->label(), mode));
}

void TGenTrendWindow::SetShowPVModeEnabled(bool value)
{
    if (FShowPVModeEnabled == value)
        return;
    FShowPVModeEnabled = value;
    RefreshLeftAxisTitle();
}

bool TGenTrendWindow::IsTrendEmpty() const
{
    return FSamples.IsSeriesEmpty(0);
}

void TGenTrendWindow::BeginUpdate()
{
    ++FUpdateCount;
}

void TGenTrendWindow::EndUpdate()
{
    if (FUpdateCount > 0)
        --FUpdateCount;
    if (FUpdateCount > 0)
        return;
    if (FBottomAxisAuto)
        FChart->xAxis->rescale(true);
    if (FBottomAxisAuto || FValueAxesAuto)
        FitValueAxes();
    SyncScrollBar();
    if (FDiagramSettingsForm->isVisible())
        RebuildChartRecordIfChanged();
    ReplotSoon();
}

// Each value axis shows its samples, except where the user fixed its scale.
void TGenTrendWindow::FitValueAxes()
{
    FitValueAxis(FChart->yAxis, FChartRecord.LeftAxis);
    FitValueAxis(FChart->yAxis2, FChartRecord.RightAxis);
    for (size_t i = 0; i < FRecordCustomAxes.size() && i < FChartRecord.CustomAxes.size(); ++i)
        FitValueAxis(FRecordCustomAxes[i], FChartRecord.CustomAxes[i]);
}

void TGenTrendWindow::FitValueAxis(QCPAxis* axis, const TDiagramAxis& look)
{
    if (!look.FixedMinimum() || !look.FixedMaximum())
        RescaleValueAxis(axis);
    double lower = axis->range().lower;
    double upper = axis->range().upper;
    look.ApplyFixedEnds(lower, upper);
    if (lower < upper)
        axis->setRange(lower, upper);
}

// The same range as QCPAxis::rescale(true) gives, but from the ranges the
// samples keep: a scan of every series over a day took a share of each sample.
void TGenTrendWindow::RescaleValueAxis(QCPAxis* axis)
{
    if (axis->scaleType() != QCPAxis::stLinear) {
        axis->rescale(true);
        return;
    }
    QCPRange range;
    bool found = false;
    for (int i = 0; i < SeriesCount(); ++i) {
        const QCPGraph* graph = FSeries[static_cast<size_t>(i)].Graph;
        double smallest = 0, largest = 0;
        if (graph->valueAxis() != axis || !graph->realVisibility() || !FSamples.ValueRange(i, smallest, largest))
            continue;
        if (found)
            range.expand(QCPRange(smallest, largest));
        else
            range = QCPRange(smallest, largest);
        found = true;
    }
    if (!found)
        return;
    if (!QCPRange::validRange(range)) {
        // A constant series: centred in the width the axis has.
        const double centre = (range.lower + range.upper) * 0.5;
        const double half = axis->range().size() / 2.0;
        range = QCPRange(centre - half, centre + half);
    }
    axis->setRange(range);
}

// A day of samples is more points than the chart has pixels: over a long time
// range each series is drawn from the coarsest copy that still has two points
// per pixel column (the same envelope on the screen), which spares the chart
// scanning every sample at each replot. The graphs get their own points back
// after the replot, so everything else works on the full data.
// The legend wraps into as many columns as its entries' whole texts fit side
// by side, and the time axis asks for as many labels as fit without
// overlapping: a narrow chart (side panels shown) cuts or overprints neither.
void TGenTrendWindow::FitLegendAndTimeLabels()
{
    QCPLegend* legend = FChart->legend;
    std::vector<int> widths;
    for (int i = 0; i < legend->itemCount(); ++i)
        if (QCPAbstractLegendItem* item = legend->item(i))
            widths.push_back(item->minimumOuterSizeHint().width());
    const QMargins m = legend->margins();
    const int room = FChart->viewport().width() - m.left() - m.right() - 2 * kLegendOuterMargin;
    const int columns = TrendAxisMath::LegendColumnsThatFit(widths, room, legend->columnSpacing());
    if (columns != legend->wrap()) {
        legend->setWrap(columns);
        legend->setFillOrder(legend->fillOrder(), true);
    }
    const QFontMetrics metrics(FChart->xAxis->tickLabelFont());
    const int labelWidth = metrics.horizontalAdvance(QStringLiteral("0000.00.00")) + metrics.averageCharWidth() * 2;
    // From the viewport: a resize lays the chart out only after this.
    const QMargins axisMargins = FChart->axisRect()->margins();
    const int axisWidth = FChart->viewport().width() - axisMargins.left() - axisMargins.right();
    if (auto* ticker = dynamic_cast<TTrendTimeTicker*>(FChart->xAxis->ticker().data())) {
        ticker->setTickCount(TrendAxisMath::TimeTickCount(axisWidth, labelWidth));
        ticker->MinLabelDistance = axisWidth > 0 ? FChart->xAxis->range().size() * labelWidth / axisWidth : 0;
    }
}

void TGenTrendWindow::ChooseDrawnPoints()
{
    FitLegendAndTimeLabels();
    const int pixels = FChart->axisRect()->width();
    const QCPRange keys = FChart->xAxis->range();
    for (const auto& s : FSeries)
        if (QSharedPointer<QCPGraphDataContainer> coarse = s.Envelope->LevelFor(keys.lower, keys.upper, 2 * pixels))
            s.Graph->setData(coarse);
    ChooseLineAntialiasing();
}

void TGenTrendWindow::RestoreSeriesPoints()
{
    for (const auto& s : FSeries)
        if (s.Graph->data() != s.Points)
            s.Graph->setData(s.Points);
}

// Antialiasing a line that has more points than pixels across costs most of a
// replot and only softens a band that is solid anyway. Thin lines without
// antialiasing are drawn segment by segment, which is faster and looks the
// same; thick or antialiased ones keep their joins.
void TGenTrendWindow::ChooseLineAntialiasing()
{
    const int pixels = FChart->axisRect()->width();
    const QCPRange keys = FChart->xAxis->range();
    bool segments = true;
    for (const auto& s : FSeries) {
        const QSharedPointer<QCPGraphDataContainer> data = s.Graph->data();
        const bool dense = data->findEnd(keys.upper) - data->findBegin(keys.lower) > pixels;
        s.Graph->setAntialiased(!dense);
        if (s.Graph->visible() && (!dense || s.Graph->pen().widthF() > 1))
            segments = false;
    }
    FChart->setPlottingHint(QCP::phFastPolylines, segments);
}

void TGenTrendWindow::ReplotSoon()
{
    FChart->replot(QCustomPlot::rpQueuedReplot);
}

// --- zoom and scroll -------------------------------------------------------

TAxisRange TGenTrendWindow::BottomRange() const
{
    return { FChart->xAxis->range().lower, FChart->xAxis->range().upper };
}

void TGenTrendWindow::SetBottomRange(const TAxisRange& range)
{
    if (range.Min < range.Max)
        FChart->xAxis->setRange(range.Min, range.Max);
}

void TGenTrendWindow::ZoomIn()
{
    SetBottomRange(TrendAxisMath::ZoomAroundCentre(BottomRange(), TrendAxisMath::kZoomInPercent));
    for (QCPAxis* axis : { FChart->yAxis, FChart->yAxis2 }) {
        const TAxisRange r = TrendAxisMath::ZoomAroundCentre({ axis->range().lower, axis->range().upper },
                                                             TrendAxisMath::kZoomInPercent);
        axis->setRange(r.Min, r.Max);
    }
    AfterZoom(true, true);
}

void TGenTrendWindow::ZoomOut()
{
    if (FChart->xAxis->range().lower <= 0)
        return;
    SetBottomRange(TrendAxisMath::ZoomAroundCentre(BottomRange(), TrendAxisMath::kZoomOutPercent));
    for (QCPAxis* axis : { FChart->yAxis, FChart->yAxis2 }) {
        const TAxisRange r = TrendAxisMath::ZoomAroundCentre({ axis->range().lower, axis->range().upper },
                                                             TrendAxisMath::kZoomOutPercent);
        axis->setRange(r.Min, r.Max);
    }
    AfterZoom(true, false);
}

void TGenTrendWindow::AfterZoom(bool buttons, bool zoomIn)
{
    // A rectangle zoom has set the added axes itself; the buttons move them by a share of their range.
    if (buttons)
        for (int i = 2; i < SeriesCount(); ++i) {
            QCPAxis* axis = ExtraAxis(FSeries[static_cast<size_t>(i)].AxisIndex);
            if (!axis || !SeriesActive(i))
                continue;
            const TAxisRange r = TrendAxisMath::ZoomAddedAxis({ axis->range().lower, axis->range().upper }, zoomIn);
            if (r.Min < r.Max)
                axis->setRange(r.Min, r.Max);
        }
    FBottomAxisAuto = false;
    FValueAxesAuto = false;
    SyncScrollBar();
    FChart->setFocus();
    ReplotSoon();
}

void TGenTrendWindow::ResetZoom()
{
    FBottomAxisAuto = true;
    FValueAxesAuto = true;
    FChart->xAxis->rescale(true);
    FitValueAxes();
    SyncScrollBar();
    FChart->setFocus();
    ReplotSoon();
}

void TGenTrendWindow::ScrollByArrow(int direction)
{
    TDateTime smallest = 0, largest = 0;
    if (!FSamples.TimeRange(smallest, largest))
        return;
    FBottomAxisAuto = false;
    SetBottomRange(TrendAxisMath::ScrollByArrow(BottomRange(), direction, Key(smallest), Key(largest)));
    SyncScrollBar();
    ReplotSoon();
}

void TGenTrendWindow::SyncScrollBar()
{
    TDateTime smallest = 0, largest = 0;
    const bool enabled = !FBottomAxisAuto && !IsTrendEmpty() && FSamples.TimeRange(smallest, largest);
    const QSignalBlocker block(FScrollBar);
    FScrollBar->setEnabled(enabled);
    if (enabled)
        FScrollBar->setValue(
            TrendAxisMath::ScrollBarPosition(FChart->xAxis->range().lower, Key(smallest), Key(largest)));
}

void TGenTrendWindow::ScrollBarMoved(int position)
{
    TDateTime smallest = 0, largest = 0;
    if (FBottomAxisAuto || !FSamples.TimeRange(smallest, largest))
        return;
    TAxisRange range;
    if (TrendAxisMath::RangeFromScrollBar(position, Key(smallest), Key(largest), BottomRange().Width(), range)) {
        SetBottomRange(range);
        ReplotSoon();
    }
}

void TGenTrendWindow::SetAutoScroll(bool on)
{
    FAutoScrollHorizOn = on;
    {
        const QSignalBlocker block(FAutoScrollCheckBox);
        FAutoScrollCheckBox->setChecked(on);
    }
    if (!on) {
        FBottomAxisAuto = true;
        FChart->xAxis->rescale(true);
        SyncScrollBar();
        ReplotSoon();
    }
}

void TGenTrendWindow::AutoAlignHorizontalAxis()
{
    FChart->xAxis->rescale(true);
    SyncScrollBar();
    ReplotSoon();
}

bool TGenTrendWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != FChart)
        return QWidget::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::KeyPress: {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->modifiers() & Qt::AltModifier) {
            if (key->key() == Qt::Key_F4) {
                close();
                return true;
            }
            break;
        }
        if (key->key() == Qt::Key_Left || key->key() == Qt::Key_Right) {
            ScrollByArrow(key->key() == Qt::Key_Left ? -1 : 1);
            return true;
        }
        break;
    }
    case QEvent::MouseButtonPress: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::MiddleButton) {
            FMiddleDragStartX = static_cast<int>(mouse->position().x());
            FMiddleDragStartRange = BottomRange();
            return true;
        }
        // A right press opens the pop-up menu only: the chart would start a
        // zoom rectangle on it that the menu's release never ends, a lime
        // dot left on the chart.
        if (mouse->button() == Qt::RightButton)
            return true;
        break;
    }
    case QEvent::MouseMove: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (FMiddleDragStartX >= 0 && (mouse->buttons() & Qt::MiddleButton)) {
            const double shift = FChart->xAxis->pixelToCoord(FMiddleDragStartX)
                                 - FChart->xAxis->pixelToCoord(mouse->position().x());
            FBottomAxisAuto = false;
            SetBottomRange({ FMiddleDragStartRange.Min + shift, FMiddleDragStartRange.Max + shift });
            SyncScrollBar();
            ReplotSoon();
            return true;
        }
        break;
    }
    case QEvent::MouseButtonRelease:
        if (static_cast<QMouseEvent*>(event)->button() == Qt::MiddleButton) {
            FMiddleDragStartX = -1;
            return true;
        }
        break;
    default: break;
    }
    return QWidget::eventFilter(watched, event);
}

// --- recording and archive -------------------------------------------------

bool TGenTrendWindow::StartRecording()
{
    if (FArchivePathEdit->text().isEmpty() && !ShowArchiveSettings())
        return false;
    if (FArchivePathEdit->text().isEmpty())
        return false;
    // A notice of the start (a torn last row cut back, a disk nearly full)
    // shows once the recording runs: the passes sampled while it is read
    // have their rows.
    FStarting = true;
    const bool started = FArchive->StartRecording();
    FStarting = false;
    RefreshRecordingControls();
    const QPointer<TGenTrendWindow> alive(this);
    for (const auto& [kind, text] : std::exchange(FStartMessages, {})) {
        if (!alive)
            return started;
        Tell(kind, text);
    }
    TBaseHARTNetwork* network = FNode ? FNode->Network() : nullptr;
    if (started && network && network->GetSystemStatus() == sys_stat_IDLE
        && AskUser(this, mk_Warning,
                   tr("The \"Polling\" mode is not active! Start now?\r\nIf you want to start later, just click on "
                      "the \"No\" button!"),
                   mb_Yes | mb_No, mb_No)
               == mb_Yes)
        network->DevicesPollingOn_ATMeasWindowMode();
    return started;
}

void TGenTrendWindow::StopRecording()
{
    FArchive->StopRecording();
    RefreshRecordingControls();
}

bool TGenTrendWindow::SaveTrend()
{
    if (FArchivePathEdit->text().isEmpty() && !ShowArchiveSettings())
        return false;
    if (FArchivePathEdit->text().isEmpty())
        return false;
    const bool saved = FArchive->SaveTrend();
    RefreshRecordingControls();
    return saved;
}

void TGenTrendWindow::ClearDiagram()
{
    if (!FArchive->ClearRecords())
        return;
    FSamples.Clear();
    for (auto& s : FSeries) {
        s.Points->clear();
        s.Envelope->Clear();
    }
    RefreshArchiveInfo();
    SyncScrollBar();
    ReplotSoon();
}

bool TGenTrendWindow::ShowArchiveSettings()
{
    if (MessageService().ExecForm(FArchiveSettingsForm) != QDialog::Accepted)
        return false;
    const QString newPath = FArchiveSettingsForm->Settings()->FilePath();
    const QString oldPath = FArchive->AktFilePath();
    if (!oldPath.isEmpty() && oldPath != newPath)
        FArchive->CloseArchiveFile();
    FArchive->SetAktFilePath(newPath);
    FArchivePathEdit->setText(newPath);
    FArchive->RefreshFileSize();
    FArchive->RefreshFreeSpace();
    RefreshArchiveInfo();
    RefreshRecordingControls();
    return true;
}

void TGenTrendWindow::ShowArchiveSaveList()
{
    MessageService().ExecForm(FArchiveListSettings);
}

void TGenTrendWindow::RefreshRecordingControls()
{
    const bool recording = FArchive->RecordingOn();
    const bool saving = FArchive->SavingOn();
    const bool busy = recording || saving;
    for (QWidget* w : std::initializer_list<QWidget*> { FSaveTrendButton, FArchiveSettingsButton, FBrowseButton,
                                                        FArchivePathEdit })
        w->setEnabled(!busy);
    FSaveTrendAction->setEnabled(!busy && !IsTrendEmpty());
    FSaveTrendButton->setEnabled(!busy && !IsTrendEmpty());
    FArchiveSettingsAction->setEnabled(!busy);
    FStartAction->setEnabled(!saving);
    FStopAction->setEnabled(!saving);
    FStartButton->setEnabled(!saving);
    FStopButton->setEnabled(!saving);
    FStartButton->setChecked(recording);
    FStopButton->setChecked(!recording);
    FArchiveCheckList->setEnabled(!busy);
    FArchiveSaveListAction->setEnabled(!busy);
    FClearAction->setEnabled(!busy);
}

void TGenTrendWindow::RefreshArchiveInfo()
{
    // A recording whose unit changed goes on in another file: the path shows it.
    if (!FArchive->AktFilePath().isEmpty() && FArchivePathEdit->text() != FArchive->AktFilePath())
        FArchivePathEdit->setText(FArchive->AktFilePath());
    const int samples = FSamples.SampleCount();
    // Changes with every sample: "%0.2d" written directly, not parsed each time.
    FTrendSizeLabel->setText(samples > 0 ? QString::number(samples).rightJustified(2, QLatin1Char('0'))
                                         : QStringLiteral("-"));
    ShowNumber(FSavedRecordsLabel, FShownSavedRecords, FArchive->SavedRecordNum(), TwoDigitsOrDash);
    ShowNumber(FFileSizeLabel, FShownFileSize, FArchive->AktualFileSize(), SizeOrDash);
    const qint64 free = FArchive->AktualFreeSpaceSize();
    ShowNumber(FDiskFreeLabel, FShownFreeSpace, free, FreeSpaceOrDash);
    const bool low = free >= 0 && free < FArchive->AktHeaderLength() + 5 * qint64(FArchive->GetEstimatedRecordSize());
    const QString sheet = low ? QStringLiteral("background:yellow;") : QString();
    if (FDiskFreeLabel->styleSheet() != sheet)
        FDiskFreeLabel->setStyleSheet(sheet);
    if (low && !FDiskWarningShown) {
        FDiskWarningShown = true;
        const QString text = tr("The available free disk space is running out, please free up some space on the disk!");
        FDiskFreeLabel->setToolTip(text);
        Tell(mk_Warning, text);
    }
    if (FSaveTrendAction)
        RefreshRecordingControls();
}

// A sample comes from the network's reply handler: a message box opened there
// would hold every device's polling (and every other window's recording)
// until it is closed. What a sample's record reports is shown after it.
void TGenTrendWindow::Tell(TMsgKind kind, const QString& text)
{
    if (FStarting) {
        FStartMessages.emplace_back(kind, text);
        return;
    }
    if (FUpdateCount == 0) {
        TellInFront(kind, text);
        return;
    }
    QMetaObject::invokeMethod(this, [this, kind, text] { TellInFront(kind, text); }, Qt::QueuedConnection);
}

// What the archive reports may come while the window is behind others,
// minimized or hidden (recording goes on then): the window comes to the front
// first, so the box that stands on it is seen.
void TGenTrendWindow::TellInFront(TMsgKind kind, const QString& text)
{
    Show();
    ShowMessage(this, kind, text);
}

// --- panels, identity, diagram settings ----------------------------------

void TGenTrendWindow::SetPanelVisible(QWidget* panel, bool visible)
{
    panel->setVisible(visible);
    if (panel == FBottomPanel || panel == FButtonsPanel) {
        QAction* show = panel == FBottomPanel ? FShowBottomPanelAction : FShowButtonsPanelAction;
        const QSignalBlocker block(show);
        show->setChecked(visible);
    }
    if (panel == FLeftPanel) {
        FShowMeasValuesAction->setEnabled(visible);
        FShowDeviceInfoAction->setEnabled(visible);
        const QSignalBlocker block(FShowLeftPanelAction);
        FShowLeftPanelAction->setChecked(visible);
        if (visible)
            RefreshCaptionAndDeviceInfo();
    } else if (panel == FRightPanel) {
        FShowArchiveSettingsAction->setEnabled(visible);
        FShowArchiveInfoAction->setEnabled(visible);
        const QSignalBlocker block(FShowRightPanelAction);
        FShowRightPanelAction->setChecked(visible);
    }
}

void TGenTrendWindow::SetAllPanelsVisible(bool visible)
{
    for (QWidget* panel : { FLeftPanel, FRightPanel, FBottomPanel, FButtonsPanel })
        SetPanelVisible(panel, visible);
}

void TGenTrendWindow::GroupActionToggled(QAction* action, QGroupBox* group, const std::vector<QAction*>& category,
                                         bool on)
{
    if (on) {
        group->setVisible(true);
        if (group == FDeviceInfoGroup)
            RefreshCaptionAndDeviceInfo();
        return;
    }
    bool otherChecked = false;
    for (QAction* a : category)
        otherChecked = otherChecked || (a != action && a->isChecked());
    if (otherChecked) {
        group->setVisible(false);
        return;
    }
    // The last group of a panel: the panel goes, the group stays for next time.
    const QSignalBlocker block(action);
    action->setChecked(true);
    SetPanelVisible(group->parentWidget(), false);
}

QString TGenTrendWindow::MyConnectedIDInStr() const
{
    const THART_Generic* engine = Engine();
    const TDeviceIdentData* id = engine ? engine->DeviceIdentData() : nullptr;
    return Format(tr("Node [%0.2d] Device: ([%0.2x.%0.2x.%0.6x] - %s)"),
                  { FMyConnetID.MyNodeID, id ? int(id->FactoryID()) : 0, id ? int(id->TypeID()) : 0,
                    id ? int(id->DevID()) : 0, id ? id->Tag() : QString() });
}

void TGenTrendWindow::RefreshCaptionAndDeviceInfo()
{
    const THART_Generic* engine = Engine();
    const TDeviceIdentData* id = engine ? engine->DeviceIdentData() : nullptr;
    setWindowTitle(Format(tr("Measured Values Trend Diagram - Node [%0.2d] Device: ([%0.2x.%0.2x.%0.6x] - %s)"),
                          { FMyConnetID.MyNodeID, id ? int(id->FactoryID()) : 0, id ? int(id->TypeID()) : 0,
                            id ? int(id->DevID()) : 0, id ? id->Tag() : QString() }));
    if (!id)
        return;
    FDeviceIDLabel->setText(Format(QStringLiteral("%0.6x"), { int(id->DevID()) }));
    FFactoryIDLabel->setText(Format(QStringLiteral("%0.2x"), { int(id->FactoryID()) }));
    FDeviceTypeLabel->setText(Format(QStringLiteral("%0.2x"), { int(id->TypeID()) }));
    FTagLabel->setText(id->Tag());
    FDescriptorLabel->setText(id->Descriptor());
}

void TGenTrendWindow::ChartRecordFromPlot()
{
    const size_t knownAxes = FChartRecord.CustomAxes.size();
    ReadDiagramLookFromPlot(FChartRecord, *FChart);
    FRecordCustomAxes.clear();
    for (size_t i = 0; i < FChartRecord.CustomAxes.size(); ++i) {
        QCPAxis* axis = DiagramPlotAxis(*FChart, static_cast<int>(i));
        FRecordCustomAxes.push_back(axis);
        if (i < knownAxes)
            continue;
        // An axis new to the record starts with the scale its model window gave it.
        TDiagramAxis& a = FChartRecord.CustomAxes[i];
        for (const auto& e : FExtraAxes)
            if (e.Axis == axis && !e.Automatic && e.Minimum < e.Maximum) {
                a.Automatic = a.AutomaticMinimum = a.AutomaticMaximum = false;
                a.Minimum = e.Minimum;
                a.Maximum = e.Maximum;
            }
    }
    for (size_t i = 0; i < FSeries.size() && i < FChartRecord.Series.size(); ++i) {
        TDiagramSeries& d = FChartRecord.Series[i];
        d.Title = FSeries[i].Title;
        d.Tag = std::max(FSeries[i].AxisIndex, 0);
        d.Kind = dsk_Line;
    }
}

void TGenTrendWindow::ApplyChartRecord()
{
    ApplyDiagramSettingsToPlot(FChartRecord, *FChart);
    if (FBottomAxisAuto || FValueAxesAuto)
        FitValueAxes();
    ReplotSoon();
}

void TGenTrendWindow::RebuildChartRecordIfChanged()
{
    if (FDiagramChangedStates == 0 && FDiagramSettingsForm->Chart())
        return;
    ChartRecordFromPlot();
    if (FDiagramSettingsForm->Chart() == &FChartRecord)
        FDiagramSettingsForm->RefreshFromChart();
    else
        FDiagramSettingsForm->SetChart(&FChartRecord);
    FDiagramChangedStates = 0;
}

void TGenTrendWindow::ShowDiagramSettings()
{
    RebuildChartRecordIfChanged();
    // The dialog offers what the chart shows now (units in the titles, the ranges of automatic axes).
    ReadDiagramLookFromPlot(FChartRecord, *FChart);
    MessageService().ExecForm(FDiagramSettingsForm);
}

// --- window life -----------------------------------------------------------

void TGenTrendWindow::Show()
{
    EnsureSeriesCreated();
    if (!FCascaded) {
        // The first showing: not over another device's trend.
        FCascaded = true;
        CascadeOverOthersOfItsKind(this, "TGenTrendWindow");
    }
    // A minimized window comes back as it was before (maximized stays maximized).
    if (isMinimized())
        setWindowState(windowState() & ~Qt::WindowMinimized);
    show();
    raise();
    activateWindow();
}

void TGenTrendWindow::TrendWinAfterShow()
{
    CallNotify(OnTrendWinAfterShow, nullptr);
}

void TGenTrendWindow::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    EnsureSeriesCreated();
    CallNotify(OnTrendWinShow, nullptr);
    RefreshCaptionAndDeviceInfo();
    FArchive->RefreshFreeSpace();
    RefreshArchiveInfo();
    QMetaObject::invokeMethod(this, [this] { TrendWinAfterShow(); }, Qt::QueuedConnection);
}

void TGenTrendWindow::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    CallNotify(OnTrendWinHide, nullptr);
}

bool TGenTrendWindow::CanFree()
{
    if ((FArchive->RecordingOn() || FArchive->SavingOn()) && !FCloseFolyamatban) {
        if (AskUser(this, mk_Warning,
                    tr("The recording is in progress now!\r\nAre you sure Exit and Cancel the current recording?"),
                    mb_Yes | mb_No, mb_No)
            != mb_Yes)
            return false;
        FCloseFolyamatban = true;
    }
    return true;
}

void TGenTrendWindow::closeEvent(QCloseEvent* event)
{
    if (FCloseFolyamatban) {
        event->accept();
        return;
    }
    TTrendWinCloseSettings how = FTrenWinMyCloseSettings;
    if (OnTrendWinCloseQwery)
        OnTrendWinCloseQwery(nullptr, how);
    switch (how) {
    case twcs_WinCloseHide:
        event->accept(); // a top-level window is hidden, not freed
        CallNotify(OnTrendWinClose, nullptr);
        break;
    case twcs_WinCloseMinimize:
        event->ignore();
        showMinimized();
        CallNotify(OnTrendWinClose, nullptr);
        break;
    case twcs_WinCloseFree:
        if (!CanFree()) {
            event->ignore();
            return;
        }
        event->accept();
        // The node owns the window and frees it later; it is told once, here.
        if (OnTrendWinClosed) {
            auto closed = std::move(OnTrendWinClosed);
            OnTrendWinClosed = nullptr;
            closed(nullptr);
        }
        break;
    case twcs_None: event->ignore(); break;
    }
}
