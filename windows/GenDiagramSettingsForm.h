#pragma once
// The chart look editor every chart window owns: title, background, legend,
// the colours and scales of the vertical axes and the format of each series.
// It edits the window's TDiagramChart record (the window draws from it) and
// keeps the look in one section of the settings file.
#include "windows/DiagramSettings.h"

#include <QDialog>

#include <functional>
#include <memory>
#include <vector>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QTreeWidget;
class QTreeWidgetItem;
class TColorComboBoxView;
class TDiagramAxisSettingsFrame;
class TDiagramSeriesSettingsFrame;

enum TSaveLoadSettingsModeType { sls_INI };

// What an axis item and a series item share: a tree entry and a page in the
// editor, and the chart whose axis or series it edits.
class TMyDiagramItem {
public:
    TMyDiagramItem() = default;
    ~TMyDiagramItem(); // removes its tree entry and its page (the frame goes with it)
    TMyDiagramItem(const TMyDiagramItem&) = delete;
    TMyDiagramItem& operator=(const TMyDiagramItem&) = delete;

    QString Name;
    QTreeWidgetItem* TreeViewNodeItem = nullptr;
    QWidget* PageItem = nullptr;

protected:
    TDiagramChart* FChart = nullptr;
};

// One edited vertical axis.
class TMyAxisItem : public TMyDiagramItem {
public:
    int AxisIndexID = -1;
    TDiagramAxisSettingsFrame* AxisFrameItem = nullptr;

    TDiagramAxis* ChartAxis() const;
    // Another axis refreshes the frame from it.
    void SetChartAxis(TDiagramChart* chart, int axisIndexID);
    void SaveToChartAxis();
    void RefreshFromChartAxis();
};

// One edited series.
class TMySeriesItem : public TMyDiagramItem {
public:
    int SeriesIndexID = -1;
    TDiagramSeriesSettingsFrame* SeriesFrameItem = nullptr;

    TDiagramSeries* ChartSeries() const;
    void SetChartSeries(TDiagramChart* chart, int seriesIndex);
    void SaveToChartSeries();
    void RefreshFromChartSeries();
};

class TGenDiagramSettingsForm : public QDialog {
    Q_OBJECT
public:
    explicit TGenDiagramSettingsForm(QWidget* owner = nullptr);
    ~TGenDiagramSettingsForm() override;

    // The chart record is the window's; it must outlive the editor or be detached (nullptr).
    void SetChart(TDiagramChart* chart);
    TDiagramChart* Chart() const { return FMyChart; }
    void RefreshFromChart();
    void RefreshFromFile();

    bool SaveLoadSettingsEnabled() const { return FSaveLoadSettingsEnabled; }
    void SetSaveLoadSettingsEnabled(bool value) { FSaveLoadSettingsEnabled = value; }
    TSaveLoadSettingsModeType SaveLoadSettingMode() const { return FSaveLoadSettingsMode; }
    void SetSaveLoadSettingMode(TSaveLoadSettingsModeType value) { FSaveLoadSettingsMode = value; }
    const QString& SaveLoadSettingsFileName() const { return FSaveLoadSettingsFileName; }
    void SetSaveLoadSettingsFileName(const QString& value) { FSaveLoadSettingsFileName = value; }
    const QString& SaveLoadSettingsSectionName() const { return FSaveLoadSettingsSectionName; }
    void SetSaveLoadSettingsSectionName(const QString& value) { FSaveLoadSettingsSectionName = value; }
    bool AxisCaptionAddAllMenuItem() const { return FAxisNameAddAllMenuItem; }
    void SetAxisCaptionAddAllMenuItem(bool value) { FAxisNameAddAllMenuItem = value; }
    bool SeriesCaptionAddAllMenuItem() const { return FSeriesNameAddAllMenutItem; }
    void SetSeriesCaptionAddAllMenuItem(bool value) { FSeriesNameAddAllMenutItem = value; }

    bool SelectedItemOn() const { return FSelectedItemOn; }
    void SetSelectedItemOn(bool value);
    TColor SelectedItemColor() const { return FSelectedItemColor; }
    void SetSelectedItemColor(TColor value);

    bool SettingsChanged() const { return FSettingsChanged; }
    void SetSettingsChangedOn();

    const std::vector<std::unique_ptr<TMyAxisItem>>& AxisItems() const { return FMyAxisList; }
    const std::vector<std::unique_ptr<TMySeriesItem>>& SeriesItems() const { return FMySeriesList; }

    virtual void ApplySettingsToChart();
    virtual void RebuildFromChart();
    virtual void RefreshControlsFromChart();
    virtual bool SaveAdditionalSettingsToIniFile(TIniFile* ini, const QString& section);
    virtual bool LoadAdditionalSettingsFromIniFile(const TIniFile* ini, const QString& section);

    // After the chart's look changed by Apply (and the settings file was written).
    std::function<void(QObject* Sender)> OnSettingsApplyTo;

    QTreeWidget* DiagramSettingsTreeView = nullptr;
    QStackedWidget* DiagramSettings_PageList = nullptr;
    QLabel* TopPanelCaptionLabel_GradientHeaderPanel = nullptr;
    QLineEdit* DiagramTitle_Edit = nullptr;
    QCheckBox* DiagramTitleVisible_CheckBox = nullptr;
    TColorComboBoxView* DiagramTitleFontColor_ColorComboBox = nullptr;
    TColorComboBoxView* BackgroundColorBgColor_ColorComboBox = nullptr;
    QGroupBox* GradientColorSettingsGroupBox = nullptr;
    TColorComboBoxView* BackgroundColorStartColor_ColorComboBox = nullptr;
    TColorComboBoxView* BackgroundColorMiddleColor_ColorComboBox = nullptr;
    TColorComboBoxView* BackgroundColorEndColor_ColorComboBox = nullptr;
    QCheckBox* BackgroundColorNoMiddleColor_CheckBox = nullptr;
    TColorComboBoxView* BackgroundSubGradientColor_ColorComboBox = nullptr;
    QCheckBox* BackgroundSubGradientVisible_CheckBox = nullptr;
    QCheckBox* LegendVisible_CheckBox = nullptr;
    QCheckBox* LegendColor_Transparens_CheckBox = nullptr;
    TColorComboBoxView* LegendColorStartColor_ColorComboBox = nullptr;
    TColorComboBoxView* LegendColorMiddleColor_ColorComboBox = nullptr;
    TColorComboBoxView* LegendColorEndColor_ColorComboBox = nullptr;
    QCheckBox* LegendColorNoMiddleColor_CheckBox = nullptr;
    TDiagramAxisSettingsFrame* HorizontalAxisFrm = nullptr;
    TDiagramSeriesSettingsFrame* GlobalSeriesSettingsFrm = nullptr;
    QPushButton* OkGomb = nullptr;
    QPushButton* MegsemGomb = nullptr;
    QPushButton* AlkalmazGomb = nullptr;

    // The tree entries "Vertical Axis" and "Series".
    QTreeWidgetItem* AxisItemParent() const { return FAxisItemParentIDInTreeView; }
    QTreeWidgetItem* SeriesItemParent() const { return FSeriesItemParentIDInTreeView; }

protected:
    // A page titled `caption` with a tree entry `entry` under `parent` (top level when null).
    QWidget* AddPage(const QString& caption, QTreeWidgetItem* parent, const QString& entry, QWidget* content,
                     QTreeWidgetItem** treeItem = nullptr);
    void ShowPage(QTreeWidgetItem* item);
    void ClearSettingsChanged();

    void showEvent(QShowEvent* event) override;
    // Escape and the title bar: asks about unapplied changes.
    void reject() override;

private:
    void BuildControls();
    void ControlsFromChart();
    void UpdateEnabledStates();
    void FreeItems();
    void AddAxisItem(int axisID);
    void AddSeriesItem(int seriesIndex);
    void GlobalSeriesChanged(TSeriesChangedType kind);
    void RefreshGlobalSeriesFrame();
    void SaveSettingsToFile();
    // The section as this editor would write the chart's look now (standard
    // and additional keys), and the copy taken when the editor last agreed
    // with the chart: a save writes only what differs from it.
    QByteArray LookImage();
    void TakeLookBaseline();
    // The settings tree wide enough for its longest entry.
    void FitTreeToEntries();
    std::vector<int> AxisItemIDs() const;
    std::vector<int> SeriesItemIDs() const;

    std::vector<std::unique_ptr<TMyAxisItem>> FMyAxisList;
    std::vector<std::unique_ptr<TMySeriesItem>> FMySeriesList;
    QTreeWidgetItem* FAxisItemParentIDInTreeView = nullptr;
    QTreeWidgetItem* FSeriesItemParentIDInTreeView = nullptr;
    TSaveLoadSettingsModeType FSaveLoadSettingsMode = sls_INI;
    QString FSaveLoadSettingsFileName;
    QString FSaveLoadSettingsSectionName;
    bool FSaveLoadSettingsEnabled = true;
    bool FAxisNameAddAllMenuItem = true;
    bool FSeriesNameAddAllMenutItem = true;
    bool FSelectedItemOn = false;
    TColor FSelectedItemColor = TColors::clNone;
    bool FSettingsChanged = false;
    TDiagramChart* FMyChart = nullptr;
    QByteArray FLookBaseline;
};
