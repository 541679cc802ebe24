#pragma once
// "Device parameter Editor": the flat parameter table of one maker's device as
// a check list; loads parameter files (matched against the device's table),
// saves the checked parameters, and sends them to the device as one batch.
// Used quietly by the node window (quick mode: shown only when a file needs
// the user's choice) and as the base of the offline viewer.
#include "core/MyBaseComp.h"
#include "core/parametercontener.h"
#include "hart/BaseHARTNetwork.h"
#include "hart/DevGeneric.h"
#include "hart/HARTNetworkTyp.h"
#include "hart/NetworkEventHook.h"

#include <QDialog>
#include <QPointer>
#include <memory>

class QComboBox;
class QLabel;
class QPushButton;
class QStatusBar;
class TDeviceHozzaferesForm;
class TDeviceIdentData;
class TParameterList_Frame;
class TParameterSaveAndLoader;
class THART_ZorGeneric;

class TDeviceParameterEditorForm : public QDialog, public TObject, public INetworkEventSink {
    Q_OBJECT
public:
    TDeviceParameterEditorForm(QWidget* owner, TDev_HartGeneric* device);
    ~TDeviceParameterEditorForm() override;

    TDev_HartGeneric* Device() const { return FDevice.data(); }
    void SetDevice(TDev_HartGeneric* device);
    virtual void ShowDeviceType(const TDeviceIdentData* identity);

    // Quick load: 1 when parameters were applied without error, else 0 or the
    // modal result of the form shown for the user's choice.
    virtual int LoadFromFile(bool aDownloadModeOn, const QString& aFileName);
    // Quick save of the normal and information parameters; the count written
    // (0 when nothing was).
    virtual int SaveToFile(const QString& aFileName);
    QString ShowLoadDialogAndGetLoadFileName();
    QString ShowSaveDialogAndGetSaveFileName();
    bool LoadParametersFromFile();
    bool SaveParametersToFile(TParameterHolder* table);
    virtual bool ReadParametersFromDevice();
    virtual bool DownloadParametersToDevice();
    bool ApplyLoadedParameters();

    void SetDownloadModeEnabled(bool value);
    uint8_t UserSecurityLevel() const { return FUserSecurityLevel; }
    void SetUserSecurityLevel(uint8_t value);
    void SetExitOnApplyComplete(bool value) { FExitOnApplyComplete = value; }
    bool AnyError() const { return FAnyError; }
    bool ConnectedHARTNetwork() const { return FConnectedHARTNetwork; }
    // The file the next load reads instead of asking.
    void SetFileToLoad(const QString& name) { FLoadFilename = name; }

    void ConnectToHARTNetwork();
    void DisconnectFromHARTNetwork();

    TNotifyEvent OnWindowShow;
    TNotifyEvent OnWindowClosed;
    TNotifyEvent OnWindowAfterShow;

    TParameterHolder* ParameterHolder() const { return FParameterHolder; }
    TDeviceIdentData* DeviceInfo() const { return FDeviceInfo; }
    TParameterSaveAndLoader* SaveAndLoader() const { return FParameterSaveAndLoader; }
    TParameterList_Frame* ParameterListFrame() const { return FParameterList_Frm; }
    QComboBox* DeviceTypeComboBox() const { return DeviceType_ComboBox; }
    QLabel* LoadedDeviceTypeText() const { return LoadedDeviceType_StaticText; }
    QPushButton* LoadFromFileButton() const { return LoadFromFileGomb; }
    QPushButton* DownloadButton() const { return DownloadToDeviceGomb; }
    QPushButton* ApplyAllButton() const { return ApplyAllGomb; }

protected:
    void showEvent(QShowEvent* event) override;
    // Hooks of the file load the viewer changes.
    virtual void LoadedDeviceInfo(const TDeviceIdentData* loaded);
    virtual void LoadingDeviceInfoMatching(const TDeviceIdentData* selected, const TDeviceIdentData* loaded,
                                           bool& match);
    // A file load begins; it ends taken, or refused (the editor then shows
    // again what it showed before, the descendant's own state first).
    virtual void FileLoadStarted() {}
    virtual void FileLoadEnded(bool /*taken*/) {}
    void LoadedDeviceTypeShow(const QString& text, bool known);
    bool AskLoadedDeviceMismatch(const TDeviceIdentData* selected, const TDeviceIdentData* loaded);
    THART_ZorGeneric* ZorEngine() const;
    void SetStatusPanel(int panel, const QString& text);

    QComboBox* DeviceType_ComboBox = nullptr;
    QLabel* LoadedDeviceType_StaticText = nullptr;
    QPushButton* ApplyGomb = nullptr;
    TDeviceHozzaferesForm* FWaitProgressForm = nullptr;
    bool FQuickMode = false;

private:
    void WireSaver();
    // The list's rows changed: the window widens, within its screen, until
    // every column of the list is in sight.
    void WidenForColumns();
    void ItemChecked();
    void RefreshDownloadEnabled();
    int SaveToChosenFile(TParameterHolder* table);
    void ShowWait(const QString& title, int total, bool cancel);
    void CloseWait();
    bool PasswordGiven();
    // Network events while hooked: the wait dialog follows the run, the
    // parameters take what the device answered.
    void DoOneDeviceCMDStart(uint8_t, uint8_t count, TSystemStatus status) override;
    void DoOneDeviceCMDCancel(bool& enabled) override;
    void DoOneDeviceCMDProgress(bool query, uint8_t, uint8_t count, uint8_t index, uint8_t cmd) override;
    void DoDeviceChangedPrgWF(uint8_t, TSystemStatus, TRetryErrorMode&) override;
    void DoOneDeviceCMDEnd(bool error) override;
    void DoDeviceErrorPrgWF(uint8_t, TSystemStatus, TRetryErrorMode&) override;
    void DoOneDeviceCMDError(const QString& text, TRetryErrorMode& mode) override;
    void DoOneDeviceCMDEndCancel() override;
    void ComEngineStateChanged(const QString& text) override;

    QPointer<TDev_HartGeneric> FDevice;
    bool FConnectedHARTNetwork = false;
    TParameterHolder* FParameterHolder = nullptr;
    TDeviceIdentData* FDeviceInfo = nullptr;
    std::unique_ptr<TParameterHolder> FOwnParameterHolder;
    std::unique_ptr<TDeviceIdentData> FOwnDeviceInfo;
    TNetworkEventHook FHARTNetworkStackLinkList;
    bool FExitOnApplyComplete = false;
    bool FNewParamHolderLoadedOk = false;
    bool FAnyError = false;
    bool FDownloadModeEnabled = true;
    bool FShowFormATFoundError = true;
    bool FExitOnDownloadComplete = false;
    bool FExitOnDownloadCompleteEnabled = false;
    bool FPasswordEntered = false; // for the run going now
    QString FLoadFilename;
    QString FSaveFilename;
    bool FSaveFileOverWrite = false;
    uint8_t FUserSecurityLevel = 17;

    TParameterList_Frame* FParameterList_Frm = nullptr;
    QPushButton* SaveToFileGomb = nullptr;
    QPushButton* LoadFromFileGomb = nullptr;
    QPushButton* DownloadToDeviceGomb = nullptr;
    QPushButton* DownloadFromDeviceGomb = nullptr;
    QPushButton* ApplyAllGomb = nullptr;
    QStatusBar* DeviceStatusBar = nullptr;
    QLabel* FStatusPanels[4] = {};
    QWidget* FBody = nullptr;
    TSystemStatus FLastBatchStatus = sys_stat_IDLE;
    bool FLoadMatchedOk = false;
    TParameterSaveAndLoader* FParameterSaveAndLoader = nullptr;
};
