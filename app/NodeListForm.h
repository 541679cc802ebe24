#pragma once
// The window of one network ("node"): connects and disconnects its port,
// detects devices, follows every event of its transport and network, shows
// batch progress and asks the batch questions. It owns the network (and frees
// the transport the network carries when it goes); the log window belongs to
// its creator. Its parts: the device list (TNodeDeviceListView), polling
// (TNodePolling), the device windows (TNodeDeviceWindowsGlue), the transport
// (TNodeTransport), detection (TNodeDetection) and batches (TNodeBatches). It
// keeps the widgets and wires its views: the actions with their tool bar and
// menu (TNodeListActionsView), the dialogs (TNodeListDialogsView) and
// in-place editing (TNodeInPlaceEditingView); a device's answers reach the
// list through ShowDeviceChanged (NodeDeviceEventsView), polling's notices
// through TNodePolling.
#include "app/NodeBatches.h"
#include "app/NodeDetection.h"
#include "app/NodeDeviceListView.h"
#include "app/NodeDeviceWindowsGlue.h"
#include "app/NodeInPlaceEditingView.h"
#include "app/NodeListActionsView.h"
#include "app/NodeListDialogsView.h"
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

#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <vector>

class QContextMenuEvent;
class QStatusBar;
class TLogForm;
class TNodeStatusPanel;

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

// The actions (Action_*) are the window's own: its views and its creator use them.
class TNodeListForm : public QWidget, public TNodeListActions, private INodeWindowSide {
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
    // The main form's word that the port came back (true) or went (false): a
    // loss nobody said yet (the port was closed) is said as the transport's is.
    void SetEnableDisableFormAtModemError(bool aFormEnabled);
    bool IsFormDisabledAtModemError() const { return FTransport.ModemError(); }
    bool IsLogWindowEnabled() const;
    bool IsLogWindowOn();
    // The log window shows (a minimised floating one does not).
    bool LogWindowShowing() const;
    bool SetLogWindowOnOffState(bool aLogWindowOn);
    void FormElrejt();
    void FormMutat();

    // Action bodies, callable directly.
    void DeviceDetecting(bool all);
    void StopDeviceDetecting();
    void PollingStartStop();
    void NodeSettings();
    void SaveDeviceSettingsToFile();
    void LoadDeviceSettingsFromFile();
    // The views: the actions with their tool bar and pop-up menu, the dialogs.
    TNodeListActionsView& ActionsView() const { return *FActions; }
    TNodeListDialogsView& DialogsView() const { return *FDialogs; }

    // The device-settings file operations (the file dialog and the parameter editor).
    std::function<void(QWidget* parent, TDev_HartGeneric& node, bool save)> OnLaunchLoadSaveDeviceSettings
        = LaunchLoadSaveDeviceSettings;
    // Re-read the device before saving its settings (unless just re-read).
    void SetRefreshSettingsBeforeSave(bool value) { FBatches.SetRefreshSettingsBeforeSave(value); }
    // The clock of the save re-read rule; tests move it.
    std::function<QDateTime()> CurrentTime = [] { return QDateTime::currentDateTime(); };

    // In-place editing of the Address, Tag, Descriptor and Message cells.
    TNodeInPlaceEditingView& InPlaceEditingView() { return FInPlaceEditing; }

    // The device list and what it shows.
    TNodeDeviceListView* DeviceListView() const { return FDeviceList; }
    // The device list takes the focus when the window can take it.
    void FocusList();
    int RowCount() const { return FDeviceList->RowCount(); }
    QString CellText(int row, TDeviceListColumn column) const { return FDeviceList->CellText(row, column); }
    TDeviceRowState RowState(int row) const { return FDeviceList->RowState(row); }
    bool RowChecked(int row) const { return FDeviceList->RowChecked(row); }
    void SetRowChecked(int row, bool checked) { FDeviceList->SetRowChecked(row, checked); }
    int DeviceNum() const { return FDeviceNum; }
    QString StatusPanelText(int panel) const;

    static constexpr const char* kInvalidDevIDText = kDeviceRowInvalidDevIDText;
    // The width a node window's tool bar needs to show every caption whole
    // (its Connect too); the main window opens wide enough for it.
    static int ToolBarWidthHint();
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
    void BuildUi();
    void WireActions();
    void WireParts();
    void RefreshTitle();
    QWidget* Frame();
    void RaiseDockedLog();
    bool OpenMenuOverGreyList(QContextMenuEvent* event);
    TMsgButton Ask(TMsgKind kind, const QString& text, TMsgButtons buttons, TMsgButton defaultButton = mb_None) override;
    TMsgButton Ask(TMessageRequest request);
    void Warning(const QString& text);
    void NodeLog(const QString& text, TLogClassType type = LogClass_AutoByClassName) override;
    TComEngine* Transport() const;
    bool PollingInProgress() const;
    void OpenPortIfNeeded();
    bool OpenPortForDeviceWindow();
    void SetStatusPanel(int panel, const QString& text) override;
    void SetRowStatusText(int row, const QString& text) override { FDeviceList->SetRowStatusText(row, text); }
    void DrawLineStatePanel(const QString& text);

    // Event wiring.
    void WireNetworkEvents();
    void UnwireNetworkEvents();

    // What the transport, detection and batch parts show (INodeWindowSide).
    INodeDialogsSide& Dialogs() override { return *FDialogs; }
    void ShowConnected(bool connected) override;
    void WithNetworkEventsOff(const std::function<void()>& f) override;
    void ShowModemError(bool on) override;
    void CloseTrendWindowsOfLostPort() override;
    void EnableWindow() override;
    void EndScan() override;
    void DeviceFound(int index) override;
    void DetectionEnded(int count) override;
    void ListDevices(int count) override;
    void LaunchSettingsFile(TDev_HartGeneric& node, bool save) override;

    // The device list.
    void ClearDeviceList();
    void FillDeviceList(int count);
    void AddDeviceToList(int index);
    void RefreshDeviceRow(int index);
    // Before a detection: true when no trend window holds samples, or the user lets them go.
    bool TrendSamplesMayGo();
    // What a row's "Status" says instead of its device's last exchange: the
    // port is lost, or the device was asked nothing since it was lost (what it
    // answered before is not confirmed); empty otherwise.
    QString LossStatusText(int row, const THART_Generic* engine) const;
    void SetMeasWindowState(int index, bool on);
    QPoint MeasWindowPosition() const;
    void OpenDeviceProgWindow();
    void OpenDeviceCalWindow();
    void DeviceListDoubleClicked(int row, int column);

    // Device windows.
    void ProgWinClose(int DevID);
    void StartOrStopPolling();

    int FMyID;
    QString FComNev;
    bool FMyHide = false;
    int FDeviceNum = 0;
    QPointer<TBaseHARTNetwork> FHartNetworks;
    QPointer<TLogForm> FLogForm;
    std::unique_ptr<TNodeNetworkSettingsHolder> FMyNodeNetworkSettings;
    bool FNetworkEventsWired = false;
    // A detection was asked for and has not ended.
    bool FDetectRequested = false;
    bool FHidePending = false;
    bool FDestroying = false;
    bool FQuestionsMuted = false;
    // Per row: the requests its device had been sent when the port was last
    // lost (kNotLost without a loss since the list was filled).
    static constexpr uint64_t kNotLost = std::numeric_limits<uint64_t>::max();
    std::vector<uint64_t> FRequestsAtLoss;

    TNodePolling FPolling;
    TNodeDeviceWindowsGlue FWindows;
    TNodeTransport FTransport {*this};
    TNodeDetection FDetection {*this};
    TNodeBatches FBatches {*this, FWindows, FMyID};

    TNodeDeviceListView* FDeviceList = nullptr;
    TNodeInPlaceEditingView FInPlaceEditing {FDeviceList, FHartNetworks};
    std::unique_ptr<TNodeListActionsView> FActions;
    std::unique_ptr<TNodeListDialogsView> FDialogs;
    QStatusBar* NodeStatusBar = nullptr;
    TNodeStatusPanel* FStatusPanels[4] = {};
};
