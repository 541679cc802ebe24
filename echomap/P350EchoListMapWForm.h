#pragma once
// The P350 family's echo diagram window: the echo map in AD increments, the
// echo list as labelled triangles, the threshold line of the device's
// threshold map with the zero-level and dead-zone markers; editing of the
// threshold curve with the mouse, in the two setting lists and in the point
// editor; the device operations (apply, read, reset, write info parameters)
// as events for its owner; threshold settings files (".ths"); echo-data
// files through the owner page or on its own.
#include "echomap/BaseListMapWForm.h"
#include "windows/PrgSendPlan.h"
#include "echomap/EchoListMapRules.h"
#include "echomap/EchoListMapSaveLoadIntf.h"

#include <memory>
#include <vector>

class QAction;
class QCPGraph;
class QMenu;
class QPushButton;
class QToolButton;
class TEchoInfoParamListView;
class TThresholdMapItem;
class TThresholdMapItemsEventLinks;
class TThresholdSettingsItem;
class TThresholdSettingsItemEditFrame;
class TThresholdSettingsListView;

class TP350EchoListMapWForm : public TBaseListMapWForm, public IEchoListMapSaveLoadEventIntf {
    Q_OBJECT
public:
    explicit TP350EchoListMapWForm(QWidget* parent = nullptr, const QString& settingsFileName = QString());
    ~TP350EchoListMapWForm() override;

    TBaseListMapWEvent OnApplyThresholdSettingsToDevice;
    TBaseListMapWEvent OnReadThresholdSettingsFromDevice;
    TBaseListMapWEvent OnResetThresholdSettingsFromDevice;
    TBaseListMapWEvent OnWriteEchoInfoParamsToDevice;
    // Told whenever RefreshEnabled is set (the device window's wait form closes on it).
    std::function<void(bool)> OnRefreshEnabledSet;
    // The device's sensor limits, for the send rules of the offset Apply.
    std::function<TPrgSensorLimits()> SensorLimits;
    // Reads the sensor's limits from the device; `then` runs once the read is
    // over. False when the read could not start.
    std::function<bool(std::function<void()> then)> ReadSensorLimits;
    // A host that keeps one value per parameter: typed curve-wide values go
    // there, and Apply is its Send (its rules check them).
    void SetCurveWideValueStore(std::function<void(int number, double value)> store);

    bool EditEnabled() const { return FEditEnabled; }
    void SetEditEnabled(bool on);
    bool ClickEditOn() const { return FClickEditOn; }
    void SetClickEditOn(bool on);
    bool EnableShowADIncremensSerieses() const { return FEnableShowADIncremensSeries; }
    void SetEnableShowADIncremensSerieses(bool on);
    bool CheckUserSecurityOn() const { return FCheckUserSecurityOn; }
    void SetCheckUserSecurityOn(bool on) { FCheckUserSecurityOn = on; }
    IEchoListMapSaveLoadSettingsIntf* EchoListMapSaveLoadSettingsIntf() const { return FEchoListMapSaveLoadSettingsIntf; }
    void SetEchoListMapSaveLoadSettingsIntf(IEchoListMapSaveLoadSettingsIntf* intf);
    bool EnabledSelfFileSaveLoadMethods() const { return FEnabledSelfFileSaveLoadMethods; }
    void SetEnabledSelfFileSaveLoadMethods(bool on);
    bool EnabledSelfFileSave() const { return FEnabledSelfFileSave; }
    void SetEnabledSelfFileSave(bool on);
    bool VisibleSelfFileSave() const { return FVisibleSelfFileSave; }
    void SetVisibleSelfFileSave(bool on);
    bool EnabledSeflFileLoad() const { return FEnabledSeflFileLoad; }
    void SetEnabledSeflFileLoad(bool on);
    bool VisibleSelfFileLoad() const { return FVisibleSelfFileLoad; }
    void SetVisibleSelfFileLoad(bool on);

    // IEchoListMapSaveLoadEventIntf
    void SetSaveFullDiagnosticChecked(bool value) override;
    void SetSaveToFileEnabled(bool value) override;
    void SetLoadFromFileEnabled(bool value) override;

    // Own echo-data file handling (no owner page), results as the page's.
    int SaveEchoDataToFile(const QString& fileName, bool interactive);
    int LoadEchoDataFromFile(const QString& fileName, bool interactive);
    // Threshold settings files; an empty name asks with the dialog. Results:
    // 1 done, 0 failed, echofile::Cancelled when cancelled or without a holder.
    int SaveThresholdSettingsToFile(const QString& fileName);
    int LoadThresholdSettingsFromFile(const QString& fileName);

    // Mouse editing in chart coordinates (the chart's mouse events call these;
    // tests drive them directly). Returns true when the press started a drag.
    bool ThresholdPointPress(int seriesPointIndex, Qt::MouseButton button, double cursorX, double cursorY);
    void ThresholdPointMove(double cursorX, double cursorY);
    void ThresholdPointRelease();
    bool DragInProgress() const { return FClickProgress; }
    bool AddMaskPointModeOn() const { return FAddNewThMPointProcessing; }
    // The threshold-map point shown at a series index of the threshold line (null when none).
    TThresholdMapItem* ThresholdMapPointOfSeriesIndex(int seriesPointIndex) const;
    int ThresholdLinePointCount() const { return int(FLine.size()); }
    const std::vector<TThresholdLinePoint>& ThresholdLine() const { return FLine; }
    int SelectedThresholdPointIndex() const { return FClickSelectedThresholdPointIndex; }
    // Opens the pop-up bookkeeping at a chart point (selection, click values, enables).
    void PreparePopupAt(double cursorX, double cursorY, int seriesPointIndex);
    // The threshold series' point under a widget position of the chart, -1 when none.
    int ThresholdSeriesPointAt(const QPoint& chartPos) const;
    void CancelAddMaskPointMode();

    TThresholdSettingsListView* MainThresholdSettingsLV = nullptr;
    TThresholdSettingsListView* MaskThresholdSettingsLV = nullptr;
    TEchoInfoParamListView* EchoInfoParamLV = nullptr;
    QToolButton* ThresholdEditEnabledGomb = nullptr;
    TThresholdSettingsItemEditFrame* ThresholdSettingsItemEditFrm = nullptr;
    QMenu* ThresholdSettingsMenu = nullptr;
    QMenu* FileOperationsMenu = nullptr;
    QAction* Action_AddNewThresholdMaskPoint = nullptr;
    QAction* Action_AddNewThresholdMaskPoint2 = nullptr;
    QAction* Action_DelCurrentThresholdMaskPoint = nullptr;
    QAction* Action_EnabledThresholdEdit = nullptr;
    QAction* Action_ApplyAndSendThresholdSettingsToDevice = nullptr;
    QAction* Action_LockedCurrentThresholdPoint = nullptr;
    QAction* Action_ResetThresholdSettingsToDevice = nullptr;
    QAction* Action_ReadThresholdSettingsFromDevice = nullptr;
    QAction* Action_ApplyThresholdOffsetParamAndOther = nullptr;
    QAction* Action_SaveTHSettingsToFile = nullptr;
    QAction* Action_LoadTHSettingsFromFile = nullptr;
    QAction* Action_SaveDataToFile = nullptr;
    QAction* Action_LoadDataFromFile = nullptr;
    QAction* Action_SaveSettingsSaveAllOnOff = nullptr;

    virtual void RedrawDiagram();
    virtual void SetShowAdoJel(bool value);
    virtual void SetNotShowAdoJelOffszetDist(double value);
    virtual void SetThresholdLineLogOrLinMode(int value);

protected:
    // The chart's column at the opening size: its buttons and the threshold editor whole.
    int ChartColumnWant() const;
    // Sizes and places the window as it opens: every list whole, the chart beside them.
    void PlaceAtOpening();
    // Not shown yet, and neither moved nor sized since it was placed.
    bool StillAtOpeningPlace() const;
    // The KR610's window draws an interface threshold (its editor shows the interface offset).
    virtual bool HasInterfaceThreshold() const { return false; }
    // The model whose echo data the window shows.
    virtual TZorEchoModel EchoModel() const { return TZorEchoModel::P350; }
    struct TDeferP350Creation {};
    TP350EchoListMapWForm(QWidget* parent, const QString& settingsFileName, TDeferP350Creation);
    // The rest of the creation after a descendant added its series.
    void CompleteP350Creation();

    void EchoInfoStorageHolderChanging() override;
    void EchoInfoStorageHolderChanged() override;
    void RefreshEnabledChanged() override;
    void UserSecurityLevelChanged(uint8_t level) override;
    void DiagramSettingsApplied() override;
    void DrawDiagramSeries() override;
    void DrawInfoParamMarkers() override;
    void CreateExtraAxesAndSeries() override {}
    void showEvent(QShowEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

    // Model differences (the KR610 window overrides these).
    virtual void DrawEchoMapSamples();
    virtual bool DrawEchoListItemOfInvalidValue() const { return false; }
    virtual void DrawThresholdLine();
    QColor ThresholdPointColor(const TThresholdMapItem& point) const;
    QString LabelOf(const TThresholdMapItem& point) const;
    bool ThresholdEditingActive() const;

private:
    // The left panel never gets narrower than the threshold points' names.
    void KeepThresholdNamesWhole(bool fitFirst);
    void BuildWindow();
    void BuildActions();
    void UpdateAddActions();
    void UpdateDeviceActions();
    void UpdateFileActions();
    void StartAddMaskPointMode();
    void AddMaskPointAt(double x, double y);
    void ShowThresholdLine();
    void ApplyThresholdSettings();
    void ReadThresholdSettings();
    void ResetThresholdSettings();
    void ApplyOffsetAndOther();
    bool EditThresholdItem(TThresholdSettingsItem* item);
    QString AskFileName(bool save, bool thresholdFile, QString* selectedFilter = nullptr);
    static void Fire(const TBaseListMapWEvent& e, QObject* sender)
    {
        if (e)
            e(sender);
    }

    std::unique_ptr<TThresholdMapItemsEventLinks> FThresholdMapItemsEventLinks;
    std::vector<TThresholdLinePoint> FLine;
    std::vector<int> FLineMapIndex; // threshold-map index of each drawn point
    bool FShowAdoJel = true;
    double FNotShowAdoJelOffszetDist = 0.0;
    int FThresholdLineLogOrLinMode = 1;
    IEchoListMapSaveLoadSettingsIntf* FEchoListMapSaveLoadSettingsIntf = nullptr;
    bool FEnableShowADIncremensSeries = false;
    bool FCheckUserSecurityOn = true;
    bool FEditEnabled = true;
    bool FClickEditOn = false;
    double FClickX = 0, FClickY = 0;
    double FClickCursorValueX = 0, FClickCursorValueY = 0;
    bool FClickProgress = false;
    bool FClickMoved = false; // the drag moved its point: only then does the release write it
    int FClickValueIndex = -1;
    double FClickWidthValue = 0;
    int FClickSelectedThresholdPointIndex = -1;
    QColor FClickEditColor = Qt::red;
    bool FReadThSettingsStarted = false;
    bool FSensorLimitsReadForApply = false; // the Apply asked for the sensor's limits once
    bool FAddNewThMPointProcessing = false;
    bool FEnabledSelfFileSaveLoadMethods = false;
    bool FEnabledSelfFileSave = true;
    bool FVisibleSelfFileSave = true;
    bool FEnabledSeflFileLoad = true;
    bool FVisibleSelfFileLoad = false;
    bool FCreationDone = false;
    bool FShownOnce = false; // from then on the window keeps the size the user gave it
    QRect FOpeningGeometry;
};
