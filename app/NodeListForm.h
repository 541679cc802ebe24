#pragma once
// The window of one network ("node"): connects and disconnects its port,
// detects devices, follows every event of its transport and network, shows
// batch progress and asks the batch questions. It owns the network (and frees
// the transport the network carries when it goes); the log window belongs to
// its creator. Its parts: the device list (TNodeDeviceListView), in-place
// editing (TNodeInPlaceEditing), polling (TNodePolling), the device windows
// (TNodeDeviceWindowsGlue), the transport (TNodeTransport), detection
// (TNodeDetection) and batches (TNodeBatches). Its widget code is spread over
// NodeListActionsView (actions, tool bar, menu and what they offer),
// NodeDialogsBehindView, NodeListDialogsView and NodeDeviceEventsView.
#include "app/NodeBatches.h"
#include "app/NodeDetection.h"
#include "app/NodeDeviceListView.h"
#include "app/NodeDeviceWindowsGlue.h"
#include "app/NodeInPlaceEditing.h"
#include "app/NodeNetworkSettingsHolder.h"
#include "app/NodePolling.h"
#include "app/NodeTransport.h"
#include "app/SystemLogRows.h"
#include "app/LaunchWindows.h"
#include "core/MessageService.h"
#include "hart/HARTNetwork.h"

#include <QDateTime>
#include <QPointer>
#include <QSet>
#include <QWidget>

#include <functional>
#include <memory>

class QAction;
class QLabel;
class QLineEdit;
class QMenu;
class QStatusBar;
class QToolBar;
class TDeviceHozzaferesForm;
class TNodeDialogsBehindView;
class TLogForm;
class TNodeStatusPanel;
class TParameterItem;
class TScanningNetworkForm;

using TChangeNodeSettingsEvent
    = std::function<void(QObject* Sender, const QString& oldComportNev, const QString& NewComportNev, int ID)>;
using TCloseNodeDeviceListFormEvent = std::function<void(QObject* Sender, int ID)>;
using TAddDeviceToNodeEvent = std::function<void(QObject* Sender, int Node_ID, int Dev_ID, const QString& DeviceName,
                                                 const TDevice& Dev, uint8_t NewDeviceNum, const QString& status_str)>;
using TEndDeviceDetectEvent = std::function<void(QObject* Sender, int Node_ID, int NewDevNum)>;
using TMeasWinCHStateChangeEvent = std::function<void(QObject* Sender, int Node_ID, int Dev_ID, bool new_mwinstate)>;

// What the node-settings action hands the program's add-network dialog.
struct TNodeSettingsDialogRequest {
    int NodeID = -1;
    // In: the node's settings (Modbus settings refreshed from the transport).
    // Out (when accepted): what the dialog chose.
    TNodeNetworkSettingsHolder* Settings = nullptr;
    // In: the transport's port; out: the port chosen.
    QString SelectedPort;
    // Out: the chosen port is a known port-list item, with its DTR setting.
    bool HasPortItem = false;
    bool PortItemDTRChangeDisabled = false;
    // Bluetooth LE: called by the dialog once it shows (closes the wait dialog).
    std::function<void()> AfterShow;
};
// Returns QDialog::Accepted or QDialog::Rejected.
using TNodeSettingsDialogRunner = std::function<int(QWidget* parent, TNodeSettingsDialogRequest& request)>;

class TNodeListForm : public QWidget, private INodeWindowSide {
public:
    TNodeListForm(QWidget* AOwner, int FormID);
    ~TNodeListForm() override;

    int MyFORM_ID() const { return FMyID; }
    QString FormTitleComName() const { return FComNev; }
    void SetFormTitleComName(const QString& value);
    QString TitleText() const;

    // The network: owned from here on (freed with the window, after its
    // transport was closed, detached and freed).
    TBaseHARTNetwork* HartNetwork() const { return FHartNetworks.data(); }
    void SetHartNetwork(TBaseHARTNetwork* network);
    TLogForm* LogForm() const { return FLogForm.data(); }
    void SetLogForm(TLogForm* logForm);
    TNodeNetworkSettingsHolder* MyNodeNetworkSettings() const { return FMyNodeNetworkSettings.get(); }
    void SetMyNodeNetworkSettings(const TNodeNetworkSettingsHolder* settings);
    bool DownloadAutomatikDeviceInfoTagAndMessage() const { return FDetection.ReadTagsAfterDetect(); }
    void SetDownloadAutomatikDeviceInfoTagAndMessage(bool value) { FDetection.SetReadTagsAfterDetect(value); }
    bool DownloadDeviceStatusAutomatikATDShowDevicePrgWin() const { return FAutomatikDeviceStatusLekeresOn; }
    void SetDownloadDeviceStatusAutomatikATDShowDevicePrgWin(bool value) { FAutomatikDeviceStatusLekeresOn = value; }
    bool EnabledAddNewDevToLVOnFly() const { return FEnabledAddNewDevToLVOnFly; }
    void SetEnabledAddNewDevToLVOnFly(bool value) { FEnabledAddNewDevToLVOnFly = value; }

    TChangeNodeSettingsEvent OnChangeNodeSettings;
    TCloseNodeDeviceListFormEvent OnCloseNodeDeviceForm;
    TAddDeviceToNodeEvent OnAddDeviceToNode;
    TEndDeviceDetectEvent OnDeviceDetectEnd;
    TMeasWinCHStateChangeEvent OnDeviceMeasWinChangeCheckedState;
    // The program's system log: the transport's messages go there too; unset: nowhere.
    TSystemLogSink OnSystemLog;
    // The program's add-network dialog, run for Node Settings; unset: the action does nothing.
    TNodeSettingsDialogRunner RunNodeSettingsDialog;

    // The window is going: from now on every question gets the answer that
    // ends what asks it (Cancel, Abort or No), without asking anybody.
    void MuteQuestions() { FQuestionsMuted = true; }

    bool ImHide() const { return FMyHide; }
    void TryConnectToCommunicationPort();
    void DisconnectFromCommunicationPort();
    void NodeDetectStart();
    void MeasWindowOnOFF(int dev_ID, bool on_off);
    void SetEnableDisableFormAtModemError(bool aFormEnabled);
    bool IsFormDisabledAtModemError() const { return FTransport.ModemError(); }
    bool IsLogWindowEnabled() const;
    bool IsLogWindowOn();
    bool SetLogWindowOnOffState(bool aLogWindowOn);
    void FormElrejt();
    void FormMutat();

    // Actions (tool bar and the list's pop-up menu).
    QAction* Action_DeviceDetecting = nullptr;
    QAction* Action_DeviceDetectingAll = nullptr;
    QAction* Action_StopDeviceDetecting = nullptr;
    QAction* Action_PollingStartStop = nullptr;
    QAction* Action_NodeSettings = nullptr;
    QAction* Action_Connect = nullptr;
    QAction* Action_Disconnect = nullptr;
    QAction* Action_DeviceSettings = nullptr;
    QAction* Action_LoadDeviceSettingsFromFile = nullptr;
    QAction* Action_SaveDeviceSettingsToFile = nullptr;
    QAction* Action_DeviceUserCalibration = nullptr;
    QAction* Action_ClearSelectedDeviceCounters = nullptr;
    QAction* Action_ClearAllDeviceCounters = nullptr;
    QAction* Action_AllMeasWindowOn = nullptr;
    QAction* Action_AllMeasWindowClose = nullptr;
    QAction* Action_SelectInvertMeasWindow = nullptr;
    QAction* Action_ShowDeviceStatusWindow = nullptr;
    QAction* Action_LogWindowOnOff = nullptr;
    QAction* Action_TrendWindowOn = nullptr;
    QAction* Action_TrendWindowClose = nullptr;
    QAction* Action_AllTrendWindowOn = nullptr;
    QAction* Action_AllTrendWindowClose = nullptr;
    QAction* Action_ShowDeviceEchoMapWindow = nullptr;
    QAction* Action_CloseEchoMapWindow = nullptr;

    // Action bodies, callable directly.
    void DeviceDetecting(bool all);
    void StopDeviceDetecting();
    void PollingStartStop();
    void NodeSettings();
    void SaveDeviceSettingsToFile();
    void LoadDeviceSettingsFromFile();
    // What the list's pop-up menu enables, from the selected row (also run when it opens).
    void PopupMenuAboutToShow();
    QMenu* PopupMenu() const { return FPopupMenu; }
    QMenu* DeviceSettingMenu() const { return FDeviceSettingMenu; }

    // The device-settings file operations (the file dialog and the parameter editor).
    std::function<void(QWidget* parent, TDev_HartGeneric& node, bool save)> OnLaunchLoadSaveDeviceSettings
        = LaunchLoadSaveDeviceSettings;
    // Re-read the device before saving its settings (unless just re-read).
    bool RefreshSettingsBeforeSave() const { return FBatches.RefreshSettingsBeforeSave(); }
    void SetRefreshSettingsBeforeSave(bool value) { FBatches.SetRefreshSettingsBeforeSave(value); }
    // The clock of the save re-read rule; tests move it.
    std::function<QDateTime()> CurrentTime = [] { return QDateTime::currentDateTime(); };

    // In-place editing of the Address, Tag, Descriptor and Message cells.
    bool StartCellEdit(int row, TDeviceListColumn column);
    // Enter in the edit field: checks the text and writes it to the device.
    void CommitCellEdit();
    void CancelCellEdit();
    QLineEdit* CellEditField() const { return FDeviceList->EditField(); }

    // The device list and what it shows.
    TNodeDeviceListView* DeviceListView() const { return FDeviceList; }
    int RowCount() const { return FDeviceList->RowCount(); }
    QString CellText(int row, TDeviceListColumn column) const { return FDeviceList->CellText(row, column); }
    TDeviceRowState RowState(int row) const { return FDeviceList->RowState(row); }
    bool RowChecked(int row) const { return FDeviceList->RowChecked(row); }
    void SetRowChecked(int row, bool checked) { FDeviceList->SetRowChecked(row, checked); }
    int DeviceNum() const { return FDeviceNum; }
    QString StatusPanelText(int panel) const;
    TScanningNetworkForm* ScanningNetworkForm() const { return FScanningNetworkForm; }
    TDeviceHozzaferesForm* DeviceHozzaferesForm() const { return FDeviceHozzaferesForm; }
    TDeviceHozzaferesForm* WaitConnectForm() const { return FWaitConnectDHF; }

    static constexpr const char* kInvalidDevIDText = kDeviceRowInvalidDevIDText;
    // The width a node window's tool bar needs to show every caption whole
    // (its Connect too); the main window opens wide enough for it.
    static int ToolBarWidthHint();
    // The tool bar's Connect, shown only while the port is lost.
    QAction* ToolBarConnectAction() const { return FToolBarConnect; }
    static constexpr const char* kCouldNotOpenPortText = TNodeTransport::kCouldNotOpenPortText;
    static constexpr const char* kNoDeviceAnsweredText = TNodeDetection::kNoDeviceAnsweredText;
    static constexpr const char* kNoSupportedDeviceText = TNodeDetection::kNoSupportedDeviceText;
    static constexpr const char* kUnsupportedDevicesText = TNodeDetection::kUnsupportedDevicesText;
    static constexpr const char* kPortDisappearedText = TNodeTransport::kPortDisappearedText;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    friend class TNodeListActionsView;
    void BuildUi();
    void WireParts();
    void RefreshTitle();
    QWidget* Frame();
    void RaiseDockedLog();
    TMsgButton Ask(TMsgKind kind, const QString& text, TMsgButtons buttons, TMsgButton defaultButton = mb_None) override;
    void Warning(const QString& text);
    void Error(const QString& text);
    void NodeLog(const QString& text, TLogClassType type = LogClass_AutoByClassName) override;
    TComEngine* Transport() const;
    bool PollingInProgress() const;
    void OpenPortIfNeeded();
    bool OpenPortForDeviceWindow();
    void SetPollingActionEnabled(bool on);
    void UncheckPolling();
    void UpdateEmptyListActions();
    bool IsUsableRow(int row) const;
    void FocusList();
    void SetStatusPanel(int panel, const QString& text) override;
    void SetRowStatusText(int row, const QString& text) override { FDeviceList->SetRowStatusText(row, text); }
    void DrawLineStatePanel(const QString& text);

    // Event wiring.
    void WireTransportEvents();
    void WireNetworkEvents();
    void UnwireNetworkEvents();

    // What the transport, detection and batch parts show (INodeWindowSide).
    void ShowConnecting(bool on) override;
    void ShowConnected(bool connected) override;
    void EndRunningDialogs() override;
    void WithNetworkEventsOff(const std::function<void()>& f) override;
    void ShowModemError(bool on) override;
    void EnableWindow() override;
    void ShowScanDialog(int maximum, const QString& text, int position, std::function<void()> cancel) override;
    void UpdateScanDialog(const QString& text, int position, int cell) override;
    void UpdateScanLabel(const QString& text) override;
    void EndScan() override;
    void DeviceFound(int index) override;
    void DetectionEnded(int count) override;
    void ListDevices(int count) override;
    void ShowBatchProgress(const QString& caption, const QString& title, int maximum, bool barVisible,
                           std::function<void()> cancel) override;
    void UpdateBatchProgress(const QString& text, int position, int maximum) override;
    void UpdateBatchMaximum(int maximum) override;
    bool BatchCancelOffered() const override;
    void EndBatchProgress() override;
    void LaunchSettingsFile(TDev_HartGeneric& node, bool save) override;

    void CloseScanDialog();
    void AfterDetectActions();

    // The device list.
    void ClearDeviceList();
    void FillDeviceList(int count);
    void AddDeviceToList(int index);
    void RefreshDeviceRow(int index);
    void SetMeasWindowState(int index, bool on);
    QPoint MeasWindowPosition() const;
    void DeviceListSelectionChanged();
    // Trend actions from the selected row; Polling by what still needs it.
    void RefreshTrendActions();
    void RefreshPollingEnabled();
    void TrendWindowOn();
    void TrendWindowClose();
    void AllTrendWindowOn();
    void AllTrendWindowClose();
    void ShowDeviceEchoMapWindow();
    void CloseEchoMapWindow();
    void OpenDeviceProgWindow();
    void DeviceListDoubleClicked(int row, int column);
    void SendEditedValue(int row);
    void CheckAddressConflicts();

    // Device events.
    void DeviceChanged(THART_Generic* Device);
    void DeviceFrameError(THART_Generic* Device);
    int RowOfEngine(const THART_Generic* engine) const;
    // The item of the device's flat parameter table that the last 131/132 exchange named.
    TParameterItem* FlatParameterOf(int row, const THART_Generic* Device) const;
    void UpdateFlatParameters(int row, THART_Generic* Device);

    // Polling.
    void PollingStarted();
    void PollingEnded();

    // Device windows.
    void ProgWinShow();
    void ProgWinClose(int DevID);
    void CalWinClose(int DevID);

    int FMyID;
    QString FComNev;
    bool FMyHide = false;
    int FDeviceNum = 0;
    QPointer<TBaseHARTNetwork> FHartNetworks;
    QPointer<TLogForm> FLogForm;
    std::unique_ptr<TNodeNetworkSettingsHolder> FMyNodeNetworkSettings;
    TScanningNetworkForm* FScanningNetworkForm = nullptr;
    TDeviceHozzaferesForm* FDeviceHozzaferesForm = nullptr;
    TDeviceHozzaferesForm* FWaitConnectDHF = nullptr;
    bool FEnabledAddNewDevToLVOnFly = true;
    bool FAutomatikDeviceStatusLekeresOn = false;
    bool FItemSubItemEditEnabled = true;
    bool FNetworkEventsWired = false;
    bool FCommittingEdit = false;
    bool FHidePending = false;
    bool FTrendExists = false;
    bool FDestroying = false;
    bool FQuestionsMuted = false;
    QMenu* FDeviceSettingMenu = nullptr;

    TNodeInPlaceEditing FEditing;
    TNodePolling FPolling;
    TNodeDeviceWindowsGlue FWindows;
    TNodeTransport FTransport {*this};
    TNodeDetection FDetection {*this};
    TNodeBatches FBatches {*this, FWindows, FMyID};

    TNodeDialogsBehindView* FDialogsBehind = nullptr;
    QToolBar* FToolBar = nullptr;
    QAction* FToolBarConnect = nullptr;
    TNodeDeviceListView* FDeviceList = nullptr;
    QMenu* FPopupMenu = nullptr;
    QStatusBar* NodeStatusBar = nullptr;
    TNodeStatusPanel* FStatusPanels[4] = {};
};
