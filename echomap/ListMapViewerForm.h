#pragma once
// The offline echo-map viewer: an echo-map file (".dat") shown without a
// device, drawn the way the device type recorded in the file is drawn (AD
// increments for the P350 family and the KR610, microvolts for the others),
// with the echo-map info parameters beside the chart and a CSV export.
// The window owns its echo storage; what it draws is decided by
// ListMapViewerRules.
#include "echomap/BaseListMapWForm.h"
#include "echomap/ListMapViewerRules.h"
#include "windows/ServiceLevelLogin.h"

#include <memory>
#include <optional>

class THARTUnitCodeTableComp;
class TZorHARTValueConverter;
class TEchoInfoParamListView;

class TListMapViewerForm : public TBaseListMapWForm {
    Q_OBJECT
public:
    explicit TListMapViewerForm(QWidget* parent = nullptr, const QString& settingsFileName = QString());
    ~TListMapViewerForm() override;

    // 1 loaded, else an echofile code: Cancelled, CrcError, LoadFailed (any
    // other failure) or NoStorage. An empty name runs the open dialog.
    int LoadEchoMapDataFile(const QString& fileName, bool interactive);
    // 1 saved; 0 the export failed; else Cancelled (no name), NotRead (echo
    // map 0 empty), NotOverwritten or NoStorage.
    int SaveEchoMapDataToCSVFile(const QString& fileName, bool interactive);

    TEchoInfoStorageHolder* MyEchoInfoStorageHolder() const { return FMyEchoInfoStorageHolder.get(); }
    int LoadedDevDevTypeID() const { return FLoadedDevDevTypeID; }
    void SetLoadedDevDevTypeID(int code);
    int LoadedDevDevID() const { return FLoadedDevDevID; }
    void SetLoadedDevDevID(int id);
    // The file whose values the viewer shows; empty before the first load.
    const QString& ShownFile() const { return FShownFile; }
    bool EnabledAutoOpenAtStart() const { return FEnabledAutoOpenAtStart; }
    void SetEnabledAutoOpenAtStart(bool on) { FEnabledAutoOpenAtStart = on; }
    bool EnableShowADIncremensSerieses() const { return FEnableShowADIncremensSeries; }
    void SetEnableShowADIncremensSerieses(bool value);
    void SetDistGainModeOn(bool on);
    void SetShowAdoJel(bool on);
    void SetNotShowAdoJelOffszetDist(double value);
    void SetThresholdLineLogOrLinMode(uint8_t mode);

    void ShowServiceLevelDialog();

    // What the chart shows since the last drawing.
    const TListMapViewerPlot& LastPlot() const { return FPlot; }
    // The series added for AD increments (6, 7, 8), or -1.
    static constexpr int kADEchoMapSeries = 6;
    static constexpr int kADThresholdSeries = 7;
    static constexpr int kADEchoListSeries = 8;

    QAction* Action_LoadDataFromFile = nullptr;
    QAction* Action_SaveDataToCSVFile = nullptr;
    TEchoInfoParamListView* EchoInfoParamLV = nullptr;

protected:
    void EchoInfoStorageHolderChanged() override;
    void AfterShow() override;
    void UserSecurityLevelChanged(uint8_t level) override;
    void DrawDiagramSeries() override;
    void DrawInfoParamMarkers() override;
    void CreateExtraAxesAndSeries() override;
    virtual void RemoveADIncrementSeries();
    void keyPressEvent(QKeyEvent* event) override;

private:
    bool ReadDeviceInfoFromXMLHeader(pugi::xml_node node);
    void ApplyDeviceInfo(const TViewerHeaderDeviceInfo& info);
    bool ADSeriesPresent() const { return SeriesCount() > kADEchoListSeries; }
    void PushLabelledPoints(int series, const QVector<TViewerLabelledPoint>& points);
    void PushMarkersAndThreshold();
    void Redraw();
    void SetShownFile(const QString& path);
    // After a refused file: the line that says which file is still shown.
    QString StillShownText() const;

    std::unique_ptr<THARTUnitCodeTableComp> FUnitCodeTable;
    std::unique_ptr<TZorHARTValueConverter> FValueUnitConverter;
    std::unique_ptr<TEchoInfoStorageHolder> FMyEchoInfoStorageHolder;
    int FLoadedDevDevTypeID;
    int FLoadedDevDevID = -1;
    bool FEnabledAutoOpenAtStart = false;
    bool FEnableShowADIncremensSeries = false;
    TViewerMicroVoltSettings FSettings;
    TServiceLevelPasswords FPasswords;
    TListMapViewerPlot FPlot;
    // While a file loads: nothing is drawn, and the identity its header names
    // waits until the whole file was taken (a refused file changes nothing).
    bool FLoading = false;
    QString FShownFile;
    std::optional<TViewerHeaderDeviceInfo> FLoadingDeviceInfo;
};
