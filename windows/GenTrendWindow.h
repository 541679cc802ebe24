#pragma once
// The base of every device trend window: a time chart that gains one point per
// series after each polling pass over the device, with zoom and scroll, side
// panels with the last values, identity and archive controls, and the CSV
// archive (TTrendArchive). It is never shown by itself.
//
// What a model window fills in (all called on the main thread):
// - CreateExtraAxesAndSeries(): adds the model's axes and series with
//   AddNewAxis / AddNewSeries. Called once, before the window is first shown
//   or sampled (never from the base constructor, where the override is not
//   there yet). Series 0 (PV) and 1 (Current) exist already.
// - AddNewMeasValues(): takes one sample from the device's measurement block:
//   call SetLastUpdateTime(now) once, then AddSeriesXY for every series sampled
//   with the time stamp it returned; return true when a sample was added.
//   Sample only while the polling state is 12 or 13 (see UpdateMeasValues).
// - RefreshSeriesUnits(): writes the current unit texts with SetSeriesMeasureUnit.
// - RefreshLeftAxisTitle() and TrendWinAfterShow() may be extended; call the base.
#include "hart/DevWindowSlots.h"
#include "windows/DiagramSettings.h"
#include "windows/TrendArchive.h"
#include "windows/TrendAxisMath.h"
#include "windows/TrendEnvelopeView.h"
#include "windows/TrendSamples.h"

#include <QPointer>
#include <QWidget>

#include <limits>
#include <memory>
#include <utility>
#include <vector>

class QAction;
class QCheckBox;
class QCPAxis;
class QCPGraph;
class QCustomPlot;
class QGroupBox;
class QFormLayout;
class QLabel;
class QLineEdit;
class QMenu;
class QProgressDialog;
class QPushButton;
class QScrollBar;
class QSplitter;
class QToolButton;
class TArchiveCheckListFrame;
class TArchiveListSettingsForm;
class TArchiveSettingsForm;
class TDev_HartGeneric;
class TGenDiagramSettingsForm;
class THART_Generic;

class TGenTrendWindow : public QWidget, public IDevTrendWindow {
    Q_OBJECT
public:
    // node may be null (a window without a device, as in benchmarks).
    TGenTrendWindow(TDev_HartGeneric* node, int MyNodeID, int MyDevID, QWidget* parent = nullptr);
    ~TGenTrendWindow() override;

    // IDevTrendWindow
    void Show() override;
    void Hide() override { hide(); }
    bool Visible() const override { return isVisible(); }
    bool CanFree() override; // CloseANDFree: asks while recording or saving
    bool IsTrendEmpty() const override;
    QString MyConnectedIDInStr() const override;
    void UpdateMeasValues(int pollingState) override;

    // Called by the node after replies: one sample, archived while recording.
    void UpdateMeasValues();
    void UpdatePollingState(int pstate);
    void FreeAndNotQuestion() { FCloseFolyamatban = true; }

    // Once, before the first show or sample; the constructor cannot reach the override.
    void EnsureSeriesCreated();

    TMyDeviceConnectID MyConnectedID() const { return FMyConnetID; }
    TTrendWinCloseSettings CloseSettings() const { return FTrenWinMyCloseSettings; }
    void SetCloseSettings(TTrendWinCloseSettings value) { FTrenWinMyCloseSettings = value; }
    bool ShowPVModeEnabled() const { return FShowPVModeEnabled; }
    void SetShowPVModeEnabled(bool value);
    int LeftManginInPixel() const { return FLeftManginInPixel; }
    void SetLeftManginInPixel(int value);
    int RightManginInPixel() const { return FRightManginInPixel; }
    void SetRightManginInPixel(int value);

    TNotifyEvent OnTrendWinAfterShow;

    // Recording and archive actions (also on buttons and menus).
    bool StartRecording();
    void StopRecording();
    bool SaveTrend();
    void ClearDiagram();
    bool ShowArchiveSettings();
    void ShowArchiveSaveList();
    void ShowDiagramSettings();
    void ShowAllSeries(bool active);
    void SetSeriesActive(int index, bool active);
    bool SeriesActive(int index) const;
    void SetAutoScroll(bool on);
    void AutoAlignHorizontalAxis();

    // Zoom and scroll of the time axis.
    void ZoomIn();
    void ZoomOut();
    void ResetZoom();
    void ScrollByArrow(int direction);
    void ScrollBarMoved(int position);

    void BeginUpdate();
    void EndUpdate();

    // For tests and the model windows.
    QCustomPlot* TrendChart() const { return FChart; }
    QScrollBar* HorizScrollBar() const { return FScrollBar; }
    TTrendArchive* Archive() const { return FArchive.get(); }
    TArchiveSettingsForm* ArchiveSettingsForm() const { return FArchiveSettingsForm; }
    const TTrendSamples& Samples() const { return FSamples; }
    int SeriesCount() const { return static_cast<int>(FSeries.size()); }
    int ExtraAxisCount() const { return static_cast<int>(FExtraAxes.size()); }
    QCPAxis* ExtraAxis(int index) const;
    bool BottomAxisAutomatic() const { return FBottomAxisAuto; }
    QMenu* SeriesMenu() const { return FSeriesMenu; }
    QMenu* ChartContextMenu() const { return FContextMenu; }
    QAction* SeriesAction(int index) const;
    QLabel* LastUpdateLabel() const { return FLastUpdateLabel; }
    QFormLayout* LastValuesLayout() const { return FLastValuesLayout; }
    QLabel* SavedRecordsLabel() const { return FSavedRecordsLabel; }
    QLabel* FileSizeLabel() const { return FFileSizeLabel; }
    QLabel* TrendSizeLabel() const { return FTrendSizeLabel; }
    QLineEdit* ArchivePathEdit() const { return FArchivePathEdit; }
    void SetAllPanelsVisible(bool visible);
    void RefreshArchiveInfo();

protected:
    // Model hooks (see the top of this file).
    virtual bool AddNewMeasValues() = 0;
    virtual void CreateExtraAxesAndSeries() = 0;
    virtual void RefreshSeriesUnits() = 0;
    // Whether the sampler takes values of the series (every series unless the
    // model says otherwise); a sampled series' unit is awaited until it comes.
    virtual bool SeriesSampled(int index) const;
    // A series was shown or hidden (legend, Series menu, Show All, Hide All),
    // or its archive column ticked or unticked: a model reads what its window
    // shows and what its archive writes (SeriesWanted).
    virtual void SeriesWantedChanged(int /*index*/) {}
    // The series is shown, or its column is ticked for the archive.
    bool SeriesWanted(int index) const;
    virtual void RefreshLeftAxisTitle();
    virtual void TrendWinAfterShow();

    // Building blocks for the model windows. Returns the added axis' index, -1 when none was added.
    int AddNewAxis(const QString& name, const QString& title, bool visible, double minimum, double maximum,
                   double increment, bool automatic, TColor colour, int position, bool otherSide);
    // axisIndex -1 draws on the PV axis; a missing added axis falls back to it.
    int AddNewSeries(const QString& name, const QString& title, TColor colour, int penWidth, bool active,
                     int axisIndex, const QString& valueFormat, QMenu* menu = nullptr);
    void AddSeriesXY(int seriesIndex, const QString& label, TDateTime x, double y);
    // A sampled series' point: its value when this pass read it, else a gap ("null" in the archive).
    void AddSeriesValue(int seriesIndex, TDateTime x, bool read, double y);
    // A dashed line lets a series drawn over another with the same course show it.
    void SetSeriesPenStyle(int seriesIndex, Qt::PenStyle style);
    // The unit that came from the device with the series' values (possibly none).
    void SetSeriesMeasureUnit(const QString& unit, int seriesIndex);
    // Shows "hh:nn:ss" and returns the time stamp for this sample's points.
    TDateTime SetLastUpdateTime(TDateTime time);
    THART_Generic* Engine() const;
    TDev_HartGeneric* Node() const;

    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct TSeriesInfo {
        QString Name;
        QString Title;
        QString ValueFormat;
        int AxisIndex = -1; // added axis, -1 for the chart's own
        QCPGraph* Graph = nullptr;
        QAction* MenuAction = nullptr;
        // The graph's own points, and coarser copies drawn in their place over long time ranges.
        QSharedPointer<QCPGraphDataContainer> Points;
        std::shared_ptr<TTrendEnvelope> Envelope;
        bool UnitKnown = false; // SetSeriesMeasureUnit gave it
    };
    struct TExtraAxis {
        QString Name;
        QCPAxis* Axis = nullptr;
        bool Automatic = true;
        double Minimum = 0;
        double Maximum = 0;
        int Position = 0;
        bool OtherSide = false;
    };

    // Shows a message now, or after the sample being taken.
    void Tell(TMsgKind kind, const QString& text);
    void TellInFront(TMsgKind kind, const QString& text);
    // What the archive's header waits for: a unit or the PV mode that no reply has brought yet.
    bool UnitAwaited(int seriesIndex) const;
    bool PVModeAwaited() const;
    void BuildControls();
    void BuildActions();
    QWidget* PanelCaption(const QString& caption, QWidget* panel);
    QAction* NewAction(const QString& text, const QKeySequence& key, void (TGenTrendWindow::*slot)());
    int AddSeriesGraph(const QString& name, const QString& title, TColor colour, int penWidth, bool active,
                       QCPAxis* valueAxis, int axisIndex, const QString& valueFormat, QMenu* menu);
    void RelayoutAxes();
    void RescaleValueAxis(QCPAxis* axis);
    void FitValueAxes();
    void FitValueAxis(QCPAxis* axis, const TDiagramAxis& look);
    void ChooseLineAntialiasing();
    void FitLegendAndTimeLabels();
    void ChooseDrawnPoints();
    void RestoreSeriesPoints();
    void SyncScrollBar();
    void RefreshCaptionAndDeviceInfo();
    void RefreshRecordingControls();
    void RefreshSeriesChecks();
    void RebuildChartRecordIfChanged();
    void ChartRecordFromPlot();
    void ApplyChartRecord();
    void AfterZoom(bool buttons, bool zoomIn);
    void SetBottomRange(const TAxisRange& range);
    TAxisRange BottomRange() const;
    void ReplotSoon();
    void SetPanelVisible(QWidget* panel, bool visible);
    void GroupActionToggled(QAction* action, QGroupBox* group, const std::vector<QAction*>& category, bool on);

    QPointer<TDev_HartGeneric> FNode;
    TMyDeviceConnectID FMyConnetID;
    int FUpdateCount = 0;
    // What is told while Start opens the archive, shown once the recording runs (or was refused).
    bool FStarting = false;
    std::vector<std::pair<TMsgKind, QString>> FStartMessages;
    bool FSeriesCreated = false;
    bool FCascaded = false;
    bool FCloseFolyamatban = false;
    bool FAutoScrollHorizOn = false;
    bool FUsedGraphiconModeOn = true;
    bool FBottomAxisAuto = true;
    // The value axes follow the samples until the user zooms; scrolling the
    // time axis (by hand or by auto-scroll) leaves them following.
    bool FValueAxesAuto = true;
    bool FShowPVModeEnabled = true;
    bool FDiskWarningShown = false;
    // The numbers the archive information shows: formatted anew only when they
    // change, not on every sample (a day's trend takes 86,400).
    static constexpr qint64 kNotShown = std::numeric_limits<qint64>::min();
    qint64 FShownSavedRecords = kNotShown;
    qint64 FShownFileSize = kNotShown;
    qint64 FShownFreeSpace = kNotShown;
    int FLeftManginInPixel = 10;
    int FRightManginInPixel = 10;
    int FDiagramChangedStates = 0;
    int FMiddleDragStartX = -1;
    QPoint FMousePressPos;
    TAxisRange FMiddleDragStartRange;

    TTrendSamples FSamples;
    std::vector<TSeriesInfo> FSeries;
    std::vector<TExtraAxis> FExtraAxes;
    // The chart's look and scales as the settings dialog edits them and the settings file keeps them.
    TDiagramChart FChartRecord;
    std::vector<QCPAxis*> FRecordCustomAxes; // the plot axis of each custom axis of the record

    TArchiveSettingsForm* FArchiveSettingsForm = nullptr;
    // Tells the model when an archive column is ticked or unticked.
    TDataFieldItemLinks FArchiveFieldsLink;
    TArchiveListSettingsForm* FArchiveListSettings = nullptr;
    TGenDiagramSettingsForm* FDiagramSettingsForm = nullptr;
    std::unique_ptr<TTrendArchive> FArchive;
    QProgressDialog* FProgress = nullptr;

    QCustomPlot* FChart = nullptr;
    QScrollBar* FScrollBar = nullptr;
    QSplitter* FSplitter = nullptr;
    QWidget* FLeftPanel = nullptr;
    QWidget* FRightPanel = nullptr;
    QWidget* FBottomPanel = nullptr;
    QWidget* FButtonsPanel = nullptr;
    QGroupBox* FLastValuesGroup = nullptr;
    QGroupBox* FDeviceInfoGroup = nullptr;
    QGroupBox* FArchiveGroup = nullptr;
    QGroupBox* FArchiveInfoGroup = nullptr;
    QFormLayout* FLastValuesLayout = nullptr;
    QLabel* FPollingLed = nullptr;
    QLabel* FLastUpdateLabel = nullptr;
    QLabel* FDeviceIDLabel = nullptr;
    QLabel* FFactoryIDLabel = nullptr;
    QLabel* FDeviceTypeLabel = nullptr;
    QLabel* FTagLabel = nullptr;
    QLabel* FDescriptorLabel = nullptr;
    QLabel* FSavedRecordsLabel = nullptr;
    QLabel* FFileSizeLabel = nullptr;
    QLabel* FDiskFreeLabel = nullptr;
    QLabel* FTrendSizeLabel = nullptr;
    QLineEdit* FArchivePathEdit = nullptr;
    QPushButton* FBrowseButton = nullptr;
    QToolButton* FStartButton = nullptr;
    QToolButton* FStopButton = nullptr;
    QPushButton* FSaveTrendButton = nullptr;
    QPushButton* FArchiveSettingsButton = nullptr;
    QCheckBox* FAutoScrollCheckBox = nullptr;
    TArchiveCheckListFrame* FArchiveCheckList = nullptr;
    QMenu* FContextMenu = nullptr;
    QMenu* FSeriesMenu = nullptr;
    QAction* FStartAction = nullptr;
    QAction* FStopAction = nullptr;
    QAction* FSaveTrendAction = nullptr;
    QAction* FArchiveSettingsAction = nullptr;
    QAction* FArchiveSaveListAction = nullptr;
    QAction* FClearAction = nullptr;
    QAction* FShowLeftPanelAction = nullptr;
    QAction* FShowRightPanelAction = nullptr;
    QAction* FShowBottomPanelAction = nullptr;
    QAction* FShowButtonsPanelAction = nullptr;
    QAction* FShowMeasValuesAction = nullptr;
    QAction* FShowDeviceInfoAction = nullptr;
    QAction* FShowArchiveSettingsAction = nullptr;
    QAction* FShowArchiveInfoAction = nullptr;
};
