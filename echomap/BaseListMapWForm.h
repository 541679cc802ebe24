#pragma once
// The echo chart window base: one chart of a device's echo storage with the
// fixed series (TEchoChartSeriesIndex), five optional panels, zoom and scroll,
// the Series menu, extra vertical axes and series added at run time, the
// diagram settings dialog and the tie to the storage's notices.
//
// Hooks for descendants (the echo list/map frame, the P350-family and KR610
// echo windows, the offline viewer):
// - DrawDiagramSeries / DrawInfoParamMarkers: fill the series from the
//   holder (empty here); runs after a holder is set and after each read ends.
// - ClearDiagramSeries / ClearDiagram, EchoInfoStorageHolderChanging /
//   EchoInfoStorageHolderChanged, UserSecurityLevelChanged, DoRefreshStart,
//   AfterShow, FirstStart, RefreshEnabledChanged, DiagramSettingsApplied,
//   CreateDiagramSettingsForm, CreateExtraAxesAndSeries.
// - A descendant's own series follow index 5 (FixedSeriesCount() tells where
//   run-time series start); AddFormSeries registers one and keeps it across
//   holder changes.
// - Bottom2Axes / Bottom3Axes: two hidden horizontal axes sharing the bottom
//   axis' scale, for distance labels (SetAxisLabels) and marker grids.
// Everything that needs no pixels is in EchoChartRules, EchoChartZoom,
// EchoChartAxisLayout and EchoStorageObserver.
#include "echomap/EchoChartAxisLayout.h"
#include "echomap/EchoChartRules.h"
#include "echomap/EchoChartZoom.h"
#include "echomap/EchoMarkLayout.h"
#include "echomap/EchoStorageObserver.h"
#include "windows/DiagramSettings.h"

#include <QColor>
#include <QFont>
#include <QHash>
#include <QSize>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QAction;
class QLabel;
class QMenu;
class QScrollBar;
class QSplitter;
class QCustomPlot;
class QCPAbstractPlottable;
class QCPAxis;
class QCPGraph;
class QCPItemText;
class TEchoMapDiagramSettingsForm;
class TGenDiagramSettingsForm;

// A chart axis with a name; every extra axis is one.
class TChartAxisWName;

// Changes since the settings dialog last read the chart.
using TEDiagramChangedState = TTrendDiagramChangedStatesType;

enum TEchoChartZoomDirection { ezd_Horizontal, ezd_Vertical, ezd_Both };

using TBaseListMapWEvent = std::function<void(QObject* Sender)>;

class TBaseListMapWForm : public QWidget {
    Q_OBJECT
public:
    // settingsFileName: the file that keeps the chart's look; empty: the program's settings file.
    explicit TBaseListMapWForm(QWidget* parent = nullptr, const QString& settingsFileName = QString());
    // Descendants construct with this tag, add their own series and call
    // CompleteCreation() at the end of their constructor, so that their
    // CreateDiagramSettingsForm and CreateExtraAxesAndSeries are the ones run.
    struct TDeferCreation {};
    TBaseListMapWForm(QWidget* parent, const QString& settingsFileName, TDeferCreation);
    ~TBaseListMapWForm() override;

    static QSize MinimumFormSize() { return { 625, 500 }; }

    // Holder and user.
    TEchoInfoStorageHolder* EchoInfoStorageHolder() const { return FObserver.EchoInfoStorageHolder(); }
    void SetEchoInfoStorageHolder(TEchoInfoStorageHolder* holder) { FObserver.SetEchoInfoStorageHolder(holder); }
    uint8_t UserSecurityLevel() const { return FObserver.UserSecurityLevel(); }
    void SetUserSecurityLevel(uint8_t level);
    bool EnabledRefreshAtFirstStart() const { return FObserver.EnabledRefreshAtFirstStart(); }
    void SetEnabledRefreshAtFirstStart(bool on) { FObserver.SetEnabledRefreshAtFirstStart(on); }
    bool RefreshVisible() const;
    void SetRefreshVisible(bool on);
    bool RefreshEnabled() const;
    void SetRefreshEnabled(bool on);
    bool ShowNoiseSeries() const { return FShowNoiseSeries; }
    void SetShowNoiseSeries(bool on);
    int LeftManginInPixel() const { return FAxisLayout.LeftManginInPixel(); }
    void SetLeftManginInPixel(int value);
    // Left axis labels at least `increment` apart (larger steps are 1, 2 or 5
    // times it and a power of ten), with minor ticks between them; the
    // automatic maximum rounded up to a whole step.
    void SetLeftAxisIncrement(double increment, int minorTicks, bool roundedMaximum);
    double LeftAxisTickStep() const;
    int RightManginInPixel() const { return FAxisLayout.RightManginInPixel(); }
    void SetRightManginInPixel(int value);

    TBaseListMapWEvent OnRefreshStart;
    TBaseListMapWEvent OnWinShowEvent;
    TBaseListMapWEvent OnWinClosedEvent;
    TBaseListMapWEvent OnAfterShowEvent;
    TBaseListMapWEvent OnFirstStartEvent;

    // Panels.
    void SetPossibleUseLeftPanel(bool allowed);
    void SetPossibleUseRightPanel(bool allowed);
    void SetPossibleUseBottomPanel(bool allowed);
    void SetPossibleUseButtonPanel(bool allowed);
    void SetPossibleUseTopCPanel(bool allowed);
    void ShowLeftPanel(bool on);
    void ShowRightPanel(bool on);
    void ShowBottomPanel(bool on);
    void ShowButtonsPanel(bool on);
    void ShowTopCPanel(bool on, bool force = false);
    void ShowAllPanels(bool on);
    // The side panels one above the other in one column left of the chart
    // (on), or left and right of it (off, as created).
    void SetSidePanelsStacked(bool on);
    bool SidePanelsStacked() const { return FSidePanelsStacked; }

    // Series and axes by index; out-of-range indexes do nothing (0 / false).
    int SeriesCount() const { return static_cast<int>(FSeries.size()); }
    bool AddXYToSeries(int series, double x, double y, const QString& label = QString(), const QColor& color = QColor());
    // Replaces a series' data in one go (the fast path for whole echo maps).
    bool SetSeriesData(int series, const QVector<double>& x, const QVector<double>& y);
    // The same with a label per point (empty: none).
    bool SetSeriesData(int series, const QVector<double>& x, const QVector<double>& y, const QVector<QString>& labels);
    // The point labels of a series, in the order they were added, and their colours.
    int SeriesLabelCount(int series) const;
    QString SeriesPointLabel(int series, int labelIndex) const;
    QColor SeriesLabelColor(int series, int labelIndex) const;
    // Points of a series drawn in a colour other than the series' own.
    int SeriesColouredPointCount(int series, const QColor& color) const;
    // The selected-echo series' colour: the selected peak's point and label take it.
    QColor SelectedEchoColor() const;
    bool ClearSeries(int series);
    bool SetSeriesActive(int series, bool active, QMenu* menu = nullptr);
    bool IsSeriesActive(int series) const;
    bool SetSeriesCustomAxis(int series, int customAxis);
    bool SetSeriesPointerVisible(int series, bool visible);
    int SeriesPointCount(int series) const;
    int SetSeriesAxisUnit(const QString& unit, int series, bool apply);
    int SetAxisTitleUnit(const QString& unit, QCPAxis* axis);
    // Text labels at chosen positions of an axis (replaces its own ticks).
    void SetAxisLabels(QCPAxis* axis, const QVector<double>& positions, const QVector<QString>& labels);
    // Distance markers on the 2nd bottom axis: a label at each position,
    // bold in the axis' grid colour, with its grid line; the 3rd bottom axis is hidden.
    void ShowDistanceMarkers(const QVector<double>& positions, const QVector<QString>& labels);
    // The drawn marker labels (a label near an edge of the chart is moved
    // in, never cut off), in the order of ShowDistanceMarkers.
    QList<QCPItemText*> DistanceMarkerLabels() const;
    void SetCornerInfoText(const QString& text);
    void SetCornerInfoVisible(bool visible);

    // Extra axes (vertical) and series added at run time.
    TChartAxisWName* AddExtraAxis(const QString& name, const QString& title, bool visible, double minimum, double maximum,
                                  double increment, bool automatic, const QColor& color, int positionInPixel,
                                  bool otherSide);
    int DeleteExtraAxis(const QString& name);
    int AddExtraLineSeries(const QString& name, const QString& title, const QColor& color, int penWidth, bool active,
                           QCPAxis* axis, int axisIndex, const QString& valueFormat = QString(), QMenu* menu = nullptr);
    int AddExtraPointSeries(const QString& name, const QString& title, const QColor& color, int penWidth, bool active,
                            QCPAxis* axis, int axisIndex, const QString& valueFormat = QString(), QMenu* menu = nullptr);
    bool DeleteExtraSeries(int series, QMenu* menu = nullptr);
    int DeleteExtraSeriesByName(const QString& name, QMenu* menu = nullptr);
    int ExtraAxisNum() const { return FAxisLayout.ExtraAxisNum(); }
    int ExtraSeriesNum() const { return FExtraSeriesNum; }
    std::array<TAxisPozVektType, kMaxCustomAxes> ExtraAxisPozVekt() const { return FAxisLayout.ExtraAxisPozVekt(); }
    QCPAxis* CustomAxis(int index) const;
    QCPAxis* Bottom2Axes() const { return FBottom2Axes; }
    QCPAxis* Bottom3Axes() const { return FBottom3Axes; }

    void BeginUpdate();
    void EndUpdate();
    int EDiagramChangedStates() const { return FEDiagramChangedStates; }

    // Zoom and scroll (the buttons, keys and scroll bar use these).
    void ZoomIn();
    void ZoomOut();
    void ResetZoom();
    bool Zoomed() const { return FZoomed; }
    void ScrollHorizontal(int direction);
    void ScrollVertical(int direction);
    void SyncHorizScrollBar();

    // Redraws the chart (automatic axes follow the data first).
    void ReplotChart();
    // The distance range a descendant's drawing gives the bottom axis (and
    // the marker axes); it holds instead of the fit to the data until zoomed
    // or cleared.
    void SetDistanceAxisRange(double lower, double upper);
    void ClearDistanceAxisRange();
    // The decimal separator of the chart's axes, for the labels drawn on it.
    QChar ChartDecimalSeparator() const;

    QCustomPlot* EchoListMapChart = nullptr;
    QWidget* BalPanel = nullptr;
    QWidget* JobbPanel = nullptr;
    QWidget* BottomPanel = nullptr;
    QWidget* RightClientPanel = nullptr;
    QWidget* RightClientPanelTopCPanel = nullptr;
    QWidget* RightClientPanelBottomGombokPanel = nullptr;
    QWidget* RightClientPanelBottomPanel = nullptr;
    QWidget* RightClientPanelRightPanel = nullptr;
    QScrollBar* DiagramChart_HorizScrollBar = nullptr;
    QScrollBar* DiagramChart_VertScrollBar = nullptr;
    QLabel* NoEchoSignalMsgInfoLabel = nullptr;
    QLabel* BalFelsoSarokInfoLabel = nullptr;
    QLabel* THInvalidMsgLabel = nullptr;
    QMenu* PopupMenu = nullptr;
    QMenu* SeriesMenu = nullptr;
    QMenu* PanelsMenu = nullptr;
    QAction* Action_ZoomIn = nullptr;
    QAction* Action_ZoomOut = nullptr;
    QAction* Action_ResetZoom = nullptr;
    QAction* Action_DiagramSettings = nullptr;
    QAction* Action_Refresh = nullptr;
    QAction* Action_ClearDiagram = nullptr;
    QAction* Action_AllPanelsOnOff = nullptr;
    QAction* Action_ShowAllSeries = nullptr;
    QAction* Action_HideAllSeries = nullptr;
    TGenDiagramSettingsForm* DiagramSettingsForm() const { return FDiagramSettingsForm; }
    const TDiagramChart& DiagramChart() const { return FDiagramChart; }

    // The Series-menu item of a series, or null.
    QAction* SeriesMenuItem(int series) const;
    // Executes the Diagram settings action (the dialog runs through the message service).
    void ExecuteDiagramSettings();

protected:
    // Overridable operations, in this order.
    virtual void DoRefreshStart();
    virtual void EchoInfoStorageHolderChanging() {}
    virtual void EchoInfoStorageHolderChanged();
    virtual void AfterShow();
    virtual void FirstStart();
    virtual void RefreshEnabledChanged() {}
    virtual void HideNoEchoMapDataMsg();
    virtual void ShowNoEchoMapDataMsg();
    virtual void UserSecurityLevelChanged(uint8_t level);
    virtual TGenDiagramSettingsForm* CreateDiagramSettingsForm();
    virtual void DiagramSettingsApplied() {}
    virtual void ClearDiagram();
    virtual void ClearDiagramSeries();
    virtual void DrawDiagramSeries() {}
    virtual void DrawInfoParamMarkers() {}
    virtual void CreateExtraAxesAndSeries() {}
    virtual void RefreshNoiseSeries();
    // Lays out the shown point labels after each layout of the chart.
    virtual void KeepMarksInside();

    // Gives the shown side panels the width their contents ask for, taken from
    // the chart (never below what its buttons need); runs when the window is
    // first laid out.
    void GiveSidePanelsTheirRoom();
    // The chart keeps its share when the window narrows (EchoPanelSizes).
    void KeepChartRoom();
    // The width that shows a side panel's contents whole (0 while hidden).
    static int PanelWant(const QWidget* panel);
    // A list in a side panel got rows or wider columns: the panel gets the room
    // they take (from the chart down to its least, then from a wider window).
    void SidePanelContentChanged();

    // The creation steps that call the overridable operations; runs once.
    void CompleteCreation();
    // A graph of this chart whose points AddXYToSeries may colour one by one.
    QCPGraph* AddColourGraph(QCPAxis* keyAxis, QCPAxis* valueAxis);
    // A descendant's own series (index 6 on), created in its constructor.
    int AddFormSeries(QCPAbstractPlottable* plottable, const QString& title, TDiagramSeriesKind kind, int tag = 0,
                      bool inLegend = true);
    // Whether the diagram settings list the series; set before CompleteCreation.
    void SetSeriesShowInEditor(int series, bool show);

    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct TSeriesEntry;
    enum TPanel { pnl_Left, pnl_Right, pnl_Bottom, pnl_Buttons, pnl_TopC, pnl_Count };

    void BuildLayout();
    void BuildActions();
    void BuildChart();
    void CreateSettingsDialog();
    int AddSeriesEntry(QCPAbstractPlottable* plottable, const QString& title, TDiagramSeriesKind kind, int tag,
                       bool inLegend);
    void AddSeriesMenuItem(int series, QMenu* menu, int position = -1);
    void SeriesMenuItemClick(QAction* item);
    void UpdateSeriesMenuChecks(QMenu* menu);
    void SetAllSeriesActive(bool on);
    void ArrangeExtraAxes(bool force = false);
    void UpdateZoomAxes();
    void ZoomStep(bool zoomIn);
    void MouseZoomed();
    void HorizScrollBarMoved(int position);
    bool DataXRange(const std::vector<QCPAxis*>& onAxes, double& minX, double& maxX) const;
    void MarkChanged(int state);
    void ShowPanel(TPanel panel, bool on);
    void SetPanelAllowed(TPanel panel, bool allowed);
    void UpdatePanelActions();
    void PlaceCornerInfo();
    void RebuildDiagramRecord();
    void ApplyDiagramRecord();
    void DiagramSettingsOk();
    void PlaceMarks(int series);
    void PlaceMark(TSeriesEntry& s, int labelIndex);
    TEchoTraceColumns ShownLineColumns(const QRectF& plot) const;
    QSizeF MarkTextSize(const QCPItemText& mark);
    // Moves the legend to a corner of the plot clear of these markers.
    void PlaceLegendClearOf(const std::vector<QPointF>& markers, double pointRadius);
    void SetPanelSizes(int leftWant, int rightWant);
    void GiveStackedPanelsTheirHeights();
    void UpdateSideColumn();
    void KeepSidePanelsWhole();
    void AddColouredPoint(TSeriesEntry& s, double x, double y, const QColor& color);
    QCPAxis* SeriesValueAxis(int series) const;
    int AddExtraSeries(bool points, const QString& name, const QString& title, const QColor& color, int penWidth,
                       bool active, QCPAxis* axis, int axisIndex, const QString& valueFormat, QMenu* menu);

    QString FSettingsFileName;
    bool FCreationComplete = false;
    TEchoStorageObserver FObserver;
    TEchoChartAxisLayout FAxisLayout;
    std::vector<std::unique_ptr<TSeriesEntry>> FSeries;
    std::vector<TChartAxisWName*> FCustomAxes; // by custom axis index; null for the form's two
    QCPAxis* FBottom2Axes = nullptr;
    QCPAxis* FBottom3Axes = nullptr;
    TGenDiagramSettingsForm* FDiagramSettingsForm = nullptr;
    TDiagramChart FDiagramChart;
    int FFixedSeriesCount = esi_FixedCount;
    int FExtraSeriesNum = 0;
    int FUpdateCount = 0;
    int FEDiagramChangedStates = 0;
    bool FDiagramNagyitasManual = false;
    bool FDiagramNagyit = false;
    bool FDiagramScrollBarChanging = false;
    bool FSettingRanges = false;
    bool FZoomed = false;
    bool FLeftAxisRoundedMaximum = false;
    bool FHasDistanceAxisRange = false;
    TChartRange FDistanceAxisRange;
    bool FShowNoiseSeries = true;
    QAction* FNoiseSeriesPopupMenuItem = nullptr;
    TEchoChartZoomDirection FZoomDirection = ezd_Both;
    bool FPossibleUse[pnl_Count] = { false, false, false, true, false };
    QWidget* FPanels[pnl_Count] = {};
    QAction* FShowPanelActions[pnl_Count] = {};
    QAction* FHidePanelActions[pnl_Count] = {};
    int FPanelOldSize[pnl_Count] = {};
    QSplitter* FHorizSplitter = nullptr;
    QSplitter* FVertSplitter = nullptr;
    QSplitter* FSideSplitter = nullptr;
    bool FSidePanelsStacked = false;
    int FSideWants[2] = {}; // what the side panels asked for when last given their room
    int FUpperPanelWant = 0; // the same for the upper panel's height while stacked
    bool FKeepWholePending = false;
    bool FShownBefore = false;
    QList<QAction*> FPanelCategoryActions[pnl_Count];
    std::vector<std::pair<QCPAxis*, TChartRange>> FUnzoomedRanges;
    // The labels of the distance markers and where they stand.
    void PlaceDistanceMarkerLabels();
    std::vector<QCPItemText*> FMarkerLabels;
    QHash<QString, QSizeF> FMarkSizes; // the point labels' texts measured, in FMarkSizesFont
    QFont FMarkSizesFont;
    // The last layout of the point labels and what it was made for.
    std::vector<TEchoMark> FLaidMarks;
    TEchoMarkSpace FLaidSpace;
    std::optional<TEchoTraceColumns> FLaidLines;
    std::vector<QRectF> FLaidBoxes;
    QVector<double> FMarkerX;
};
