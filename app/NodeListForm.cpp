/*
 * Ties one HART node's window together: it builds the device list and status panels, and joins the
 * separate parts for transport, detection, batches, polling, cell editing and device windows. The
 * constructor builds the widgets first, then connects actions and parts, then makes the dialogs.
 * SetHartNetwork gives the parts their network; its events are attached by WireNetworkEvents
 * before a detection, poll or edited command starts, and taken off while a programming or
 * calibration window has the line. Row numbers double as device indexes in the network. Changes of
 * state end in FActions->Refresh(), which works out afresh what the actions offer.
 */
#include "app/NodeListForm.h"

#include "app/NodeDeviceEventsView.h"
#include "app/NodeStatusPanelView.h"
#include "app/NodeTextFormat.h"

#include "app/LaunchWindows.h"
#include "comm/LogForm.h"
#include "core/DelphiTypes.h"
#include "core/TextFormat.h"
#include "hart/DevGeneric.h"
#include "hart/DeviceIdentData.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QDialog>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMdiSubWindow>
#include <QMenu>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>
#include <QWindowStateChangeEvent>

// Life ----------------------------------------------------------------------------------

TNodeListForm::TNodeListForm(QWidget* AOwner, int FormID)
    : QWidget(AOwner)
    , FMyID(FormID)
    , FMyNodeNetworkSettings(std::make_unique<TNodeNetworkSettingsHolder>())
{
    setObjectName(QStringLiteral("NodeListForm%1").arg(FormID));
    // Closing the window only hides it; the network and the transport live on until the object
    // itself is deleted.
    setAttribute(Qt::WA_DeleteOnClose, false);
    BuildUi();
    WireActions();
    WireParts();
    FDialogs = std::make_unique<TNodeListDialogsView>(*this, FHartNetworks);
    FDialogs->NodeName = [this] { return QStringLiteral("Node %1[%2]").arg(Two(FMyID), FComNev); };
    FDialogs->OnWindowBack = [this] {
        FocusList();
        FActions->Refresh();
    };
    FDialogs->OnScanChanged = [this] { FActions->Refresh(); };
    RefreshTitle();
    resize(800, 200);
}

TNodeListForm::~TNodeListForm()
{
    // Set before anything is taken down: changeEvent then refreshes no actions, and
    // UnwireNetworkEvents does not attach its handler for an open programming window again.
    FDestroying = true;
    // The list outlives this object's members while the widget goes: no notices back.
    FDeviceList->CanTickRow = nullptr;
    FDeviceList->OnRowTicked = nullptr;
    FDeviceList->OnEditCommit = nullptr;
    FDeviceList->OnEditCancel = nullptr;
    FDeviceList->OnEditFocusLost = nullptr;
    // Nor do the list and the menu reach the views once they are gone.
    FDeviceList->disconnect(this);
    FDeviceList->removeEventFilter(this);
    FActions->PopupMenu()->disconnect(this);
    if (FHartNetworks)
        FHartNetworks->HideAllDeviceMeroAblak();
    // From here the order is fixed: the scan dialog, the transport's release, the network's
    // events, the device windows, and only then the network itself. The engine is deleted last, so
    // nothing above can meet a deleted one.
    FDialogs->Release();
    FTransport.Release();
    if (FHartNetworks) {
        UnwireNetworkEvents();
        FWindows.Release();
        // The network lets go of the engine before it is deleted, since the engine is deleted
        // separately below.
        FHartNetworks->SetComEngine(nullptr);
        delete FHartNetworks.data();
    }
    // Nobody else releases the transport once it is detached.
    delete FTransport.Engine();
}

void TNodeListForm::BuildUi()
{
    // FDeviceList is still null here. The view takes a reference to the pointer, not its value, so
    // it sees the list made below; that is why the pop-up menu is built only after the list. The
    // form is passed twice, once as the widget and once as the holder of the actions.
    FActions = std::make_unique<TNodeListActionsView>(*this, *this, FDeviceList, FWindows, FPolling, FTransport,
                                                      FHartNetworks);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(FActions->ToolBar());

    FDeviceList = new TNodeDeviceListView(this);
    connect(FDeviceList, &QTreeWidget::itemSelectionChanged, this, [this] { FActions->Refresh(); });
    connect(FDeviceList, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* item, int column) {
        DeviceListDoubleClicked(FDeviceList->indexOfTopLevelItem(item), column);
    });
    connect(FDeviceList, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
        FActions->PopupMenu()->popup(FDeviceList->viewport()->mapToGlobal(pos));
    });
    // The greyed list of a lost port takes no clicks: its menu is opened here.
    FDeviceList->installEventFilter(this);
    layout->addWidget(FDeviceList, 1);

    FActions->BuildPopupMenu();

    NodeStatusBar = new QStatusBar(this);
    NodeStatusBar->setSizeGripEnabled(false);
    // The polling panels share what is left rather than demanding 300 each:
    // a window wider than its tab is cut at the right, tool bar and all.
    const int panelWidths[4] = {110, 60, 150, 150};
    for (int i = 0; i < 4; ++i) {
        // The transport's messages and the polling countdown widen their
        // panel, so the time left is never cut off; the line state and the
        // polling progress change with every exchange and keep their room.
        FStatusPanels[i] = new TNodeStatusPanel(NodeStatusBar, panelWidths[i], i == 0 || i == 3,
                                                i == 1 ? Qt::AlignHCenter : Qt::AlignLeft);
        FStatusPanels[i]->setObjectName(QStringLiteral("NodeStatusPanel%1").arg(i));
        // Only panel 2 has a stretch factor, so the spare width of the bar goes to it. The index i
        // is the panel number that SetStatusPanel and StatusPanelText take.
        NodeStatusBar->addWidget(FStatusPanels[i], i == 2 ? 1 : 0);
    }
    layout->addWidget(NodeStatusBar);
}

// The probe runs the whole constructor and destructor. It has no network, so its destructor skips
// the network's steps, and the width is read before the probe goes.
int TNodeListForm::ToolBarWidthHint()
{
    // A window of its own, never shown: its tool bar as the networks' will be, Connect included.
    TNodeListForm probe(nullptr, -1);
    probe.FActions->ToolBarConnectAction()->setVisible(true);
    return probe.FActions->ToolBar()->sizeHint().width();
}

// The actions that reach the port, detection, polling, batches and editing; the
// view runs those of the selected row's device windows itself.
void TNodeListForm::WireActions()
{
    // The lambda drops the `checked` argument of triggered, so members without parameters can be
    // connected. The two detection actions are connected by hand because they pass `all`.
    auto wire = [this](QAction* action, void (TNodeListForm::*slot)()) {
        connect(action, &QAction::triggered, this, [this, slot] { (this->*slot)(); });
    };
    connect(Action_DeviceDetecting, &QAction::triggered, this, [this] { DeviceDetecting(false); });
    connect(Action_DeviceDetectingAll, &QAction::triggered, this, [this] { DeviceDetecting(true); });
    wire(Action_StopDeviceDetecting, &TNodeListForm::StopDeviceDetecting);
    wire(Action_PollingStartStop, &TNodeListForm::PollingStartStop);
    wire(Action_NodeSettings, &TNodeListForm::NodeSettings);
    wire(Action_Connect, &TNodeListForm::TryConnectToCommunicationPort);
    wire(Action_Disconnect, &TNodeListForm::DisconnectFromCommunicationPort);
    wire(Action_DeviceSettings, &TNodeListForm::OpenDeviceProgWindow);
    wire(Action_DeviceUserCalibration, &TNodeListForm::OpenDeviceCalWindow);
    wire(Action_LoadDeviceSettingsFromFile, &TNodeListForm::LoadDeviceSettingsFromFile);
    wire(Action_SaveDeviceSettingsToFile, &TNodeListForm::SaveDeviceSettingsToFile);
    // The toggle goes by whether the log can be seen now, not by the action's own tick, which the
    // click has already changed if the action is checkable.
    connect(Action_LogWindowOnOff, &QAction::triggered, this, [this] { SetLogWindowOnOffState(!IsLogWindowOn()); });
    FActions->BeforeRowAction = [this] { FInPlaceEditing.CancelCellEdit(); };
    FActions->Warn = [this](const QString& text) { Warning(text); };
    FActions->WindowState = [this](TNodeWindowState& state) {
        state.DetectRequested = FDetectRequested;
        // The dialogs are made after this callback is set, so a refresh during construction may
        // find FDialogs still null.
        state.Scanning = FDialogs && FDialogs->Scanning();
        state.LogWindow = FLogForm != nullptr;
        state.LogWindowOn = LogWindowShowing();
    };
}

// The parts' notices.
void TNodeListForm::WireParts()
{
    FDeviceList->CanTickRow = [this](int row) { return FDeviceList->IsUsableRow(row, FHartNetworks); };
    FDeviceList->OnRowTicked = [this](int row, bool ticked) { SetMeasWindowState(row, ticked); };
    FDeviceList->OnEditCommit = [this] { FInPlaceEditing.CommitCellEdit(); };
    FDeviceList->OnEditCancel = [this] { FInPlaceEditing.CancelCellEdit(); };
    FDeviceList->OnEditFocusLost = [this] { FInPlaceEditing.EditFocusLost(); };
    FInPlaceEditing.Ask = [this](const TMessageRequest& request) { return Ask(request); };
    FInPlaceEditing.OnEditEnded = [this] { FocusList(); };
    // The events are attached before the port opens and the command goes out, so the device's
    // answer reaches its row.
    FInPlaceEditing.SendEdited = [this](int row) {
        WireNetworkEvents();
        OpenPortIfNeeded();
        FHartNetworks->SendOneCmd(row);
    };
    // The same order as for SendEdited, but the row's commands run as a batch list.
    FInPlaceEditing.RunEdited = [this](int row) {
        WireNetworkEvents();
        OpenPortIfNeeded();
        FHartNetworks->StartSingleBatchCommandList(row, sys_stat_OneCMD);
    };
    // The programming window takes over the network's events. UnwireNetworkEvents leaves one
    // handler in place for it, which keeps the row's identity current.
    FWindows.OnProgWinShown = [this] {
        UnwireNetworkEvents();
        FActions->Refresh();
    };
    FWindows.OnProgWinClosed = [this](int row) { ProgWinClose(row); };
    FWindows.OnCalWinShown = [this] { UnwireNetworkEvents(); };
    // The row got no updates while the events were off, so it is redrawn from the device before
    // they are attached again.
    FWindows.OnCalWinClosed = [this](int row) {
        RefreshDeviceRow(row);
        WireNetworkEvents();
    };
    FWindows.OnOpenPortForRequest = [this] { return OpenPortForDeviceWindow(); };
    FTransport.SetSystemLog([this](const QString& tag, const QString& text) {
        if (OnSystemLog)
            OnSystemLog(tag, text);
    });
    FBatches.Now = [this] { return CurrentTime(); };
    FPolling.OnStarted = [this] { FActions->Refresh(); };
    // Panel 2 shows the polling progress, which means nothing once polling has ended.
    FPolling.OnEnded = [this] {
        FActions->Refresh();
        SetStatusPanel(2, QString());
    };
    FPolling.ShowRowError = [this](int row, const QString& text) { FDeviceList->SetRowStatusText(row, text); };
    FPolling.ShowStatus = [this](int panel, const QString& text) { SetStatusPanel(panel, text); };
}

// Properties ----------------------------------------------------------------------------

QString TNodeListForm::TitleText() const
{
    // Node 4 on port COM3 gives "Node 04[COM3] - Device list...". Both arguments go into one arg()
    // call, so a percent sign in the port name is not taken for a place marker.
    return QStringLiteral("Node %1[%2] - Device list...").arg(Two(FMyID), FComNev);
}

void TNodeListForm::RefreshTitle()
{
    setWindowTitle(TitleText());
}

void TNodeListForm::SetFormTitleComName(const QString& value)
{
    FComNev = value;
    RefreshTitle();
}

// The window owns the network from here on and deletes it in the destructor. Nothing is wired yet:
// WireNetworkEvents does that when work starts. The actions view and the dialogs are not told,
// because they hold references to FHartNetworks and see the change themselves.
void TNodeListForm::SetHartNetwork(TBaseHARTNetwork* network)
{
    FHartNetworks = network;
    FTransport.SetNetwork(network);
    FDetection.SetNetwork(network);
    FBatches.SetNetwork(network);
    FPolling.SetNetwork(network);
    FWindows.SetNetwork(network);
}

void TNodeListForm::SetLogForm(TLogForm* logForm)
{
    FLogForm = logForm;
    // Without a log form the action is hidden, which also makes IsLogWindowEnabled false.
    Action_LogWindowOnOff->setVisible(logForm != nullptr);
    FActions->Refresh();
}

void TNodeListForm::SetMyNodeNetworkSettings(const TNodeNetworkSettingsHolder* settings)
{
    if (settings)
        FMyNodeNetworkSettings->Assign(settings);
}

TComEngine* TNodeListForm::Transport() const
{
    return FTransport.Engine();
}

bool TNodeListForm::PollingInProgress() const
{
    return FPolling.InProgress();
}

// Messages ------------------------------------------------------------------------------

TMsgButton TNodeListForm::Ask(TMsgKind kind, const QString& text, TMsgButtons buttons, TMsgButton defaultButton)
{
    return Ask({this, kind, text, buttons, defaultButton, {}});
}

// While questions are muted no dialog opens and the most cautious button on offer is the answer. A
// Yes/No question returns mb_No, so the detection asked about in TrendSamplesMayGo does not start;
// a plain warning with only Ok returns mb_Ok. Otherwise the question is always shown over this
// window, whatever parent the request came with.
TMsgButton TNodeListForm::Ask(TMessageRequest request)
{
    if (FQuestionsMuted) {
        for (TMsgButton b : {mb_Cancel, mb_Abort, mb_No})
            if (request.Buttons & b)
                return b;
        return mb_Ok;
    }
    request.Parent = this;
    return MessageService().Ask(request);
}

void TNodeListForm::Warning(const QString& text)
{
    Ask(mk_Warning, text, mb_Ok);
}

void TNodeListForm::NodeLog(const QString& text, TLogClassType type)
{
    if (FLogForm)
        FLogForm->Add_Log(QStringLiteral("SYS"), text, type);
}

// Status bar -----------------------------------------------------------------------------

void TNodeListForm::SetStatusPanel(int panel, const QString& text)
{
    // Panel 1 is drawn apart because its colour and weight follow its text. The number is used as
    // an array index without a test, so callers must pass 0 to 3.
    if (panel == 1) {
        DrawLineStatePanel(text);
        return;
    }
    // A panel narrower than its text still tells all of it on hover.
    FStatusPanels[panel]->SetText(text);
}

void TNodeListForm::DrawLineStatePanel(const QString& text)
{
    QColor background;
    bool bold = false;
    // Fills in the background and weight; what it leaves unset stays an invalid colour and normal
    // weight.
    LineStateLook(text, background, bold);
    FStatusPanels[1]->SetLook(background, bold);
    FStatusPanels[1]->SetText(text);
}

QString TNodeListForm::StatusPanelText(int panel) const
{
    return panel >= 0 && panel < 4 ? FStatusPanels[panel]->text() : QString();
}

// The transport's notices -------------------------------------------------------------------------

void TNodeListForm::ShowConnected(bool)
{
    FActions->Refresh();
}

void TNodeListForm::WithNetworkEventsOff(const std::function<void()>& f)
{
    // Events that were off before stay off afterwards. In a nested call the inner one finds them
    // already off and leaves it to the outer one to attach them.
    const bool wasWired = FNetworkEventsWired;
    UnwireNetworkEvents();
    f();
    if (wasWired)
        WireNetworkEvents();
}

void TNodeListForm::EnableWindow()
{
    setEnabled(true);
}
// Connection -------------------------------------------------------------------------------

void TNodeListForm::OpenPortIfNeeded()
{
    FTransport.OpenIfNeeded();
}
// As polling and detection do: the port opens for a device window's read;
// a port that stays closed is said, and nothing is sent.
bool TNodeListForm::OpenPortForDeviceWindow()
{
    // Returns true only with the port open. With no engine, or while the port is lost, it refuses
    // without a message; the warning is kept for a port that was tried and stayed closed.
    TComEngine* engine = Transport();
    if (!engine || FTransport.ModemError())
        return false;
    if (!engine->Connected())
        OpenPortIfNeeded();
    if (engine->Connected())
        return true;
    Warning(FTransport.CouldNotOpenText());
    return false;
}

void TNodeListForm::TryConnectToCommunicationPort()
{
    FTransport.Connect();
}
void TNodeListForm::DisconnectFromCommunicationPort()
{
    // Polling is held back only when the disconnect succeeded. SetMeasWindowState lifts the hold
    // on the next tick change.
    if (FTransport.Disconnect())
        FActions->HoldPollingUntilTickChanges(true);
    FActions->Refresh();
}
// Modem-error state -------------------------------------------------------------------------

void TNodeListForm::SetEnableDisableFormAtModemError(bool aFormEnabled)
{
    if (aFormEnabled) {
        FTransport.LeaveModemError();
        // The main form's word that the port is back: what the status bar
        // said of the gone port (closed, failed to open) is over.
        FTransport.PortBack();
    } else {
        // The main form's word that the port went.
        FTransport.PortGone();
    }
}

void TNodeListForm::ShowModemError(bool on)
{
    // FRequestsAtLoss is kept when the port returns: LossStatusText needs it until each device has
    // been asked something again.
    if (!on) {
        // What the rows show is from before the port went: a detection confirms it.
        for (int row = 0; row < RowCount(); ++row)
            FDeviceList->SetCellText(row, dlc_Status, tr(kDeviceRowNotConfirmedText));
        FDeviceList->setEnabled(true);
        FDeviceList->SetModemErrorLook(false);
        // Device windows may ask for reads again only when the network is idle; a running job
        // still has the line.
        FWindows.SetReadRequestsEnabled(FHartNetworks && FHartNetworks->GetSystemStatus() == sys_stat_IDLE);
        FActions->Refresh();
        return;
    }
    // The lost port ended a running detection without its end notice.
    FDetectRequested = false;
    if (FHartNetworks) {
        FWindows.HideAllMeasWindows();
        for (int row = 0; row < RowCount(); ++row)
            SetRowChecked(row, false);
        // The trend windows follow once the loss is said (CloseTrendWindowsOfLostPort).
    }
    FDeviceList->setEnabled(false);
    FDeviceList->SetModemErrorLook(true);
    // Nothing shown may claim an answer or a running poll that the lost port ended.
    FRequestsAtLoss.assign(size_t(RowCount()), kNotLost);
    // The request count at the moment of loss tells later whether a device has been asked anything
    // since. A row without a device keeps kNotLost, which LossStatusText skips.
    for (int row = 0; row < RowCount(); ++row) {
        FDeviceList->SetCellText(row, dlc_Status, tr(kDeviceRowPortLostText));
        if (const THART_Generic* engine = FHartNetworks ? FHartNetworks->GetDevice(row) : nullptr)
            FRequestsAtLoss[size_t(row)] = engine->RequestsSent();
    }
    SetStatusPanel(2, QString());
    SetStatusPanel(3, QString());
    FWindows.SetReadRequestsEnabled(false);
    FActions->Refresh();
}

void TNodeListForm::CloseTrendWindowsOfLostPort()
{
    if (!FHartNetworks)
        return;
    // A window that is going asks nothing: its nodes go with it.
    if (FQuestionsMuted)
        FWindows.CloseAllTrendWindows(false);
    else
        FWindows.CloseAllTrendWindowsOfLostPort();
    FActions->Refresh();
}

// Node settings -----------------------------------------------------------------------------

void TNodeListForm::NodeSettings()
{
    // The cell edit and polling end first, because the port is closed below while the dialog is
    // open.
    FInPlaceEditing.CancelCellEdit();
    if (PollingInProgress())
        FPolling.Stop();
    FActions->Refresh();
    TComEngine* engine = Transport();
    if (!RunNodeSettingsDialog || !engine)
        return;
    TNodeSettingsDialogRequest request;
    request.NodeID = FMyID;
    // Taken from the engine before the copy is made, so the dialog starts from the Modbus settings
    // in use.
    if (engine->CHModbusSettings())
        FMyNodeNetworkSettings->SetModBusSettings(engine->CHModbusSettings());
    // The dialog works on a copy: a cancelled dialog leaves the node's settings untouched.
    TNodeNetworkSettingsHolder working;
    working.Assign(FMyNodeNetworkSettings.get());
    request.Settings = &working;
    request.SelectedPort = engine->Port();
    if (engine->ComMode() == tComM_BluetoothBLE) {
        FDialogs->ShowNodeSettingsWait();
        // The callback runs from inside the dialog, when this window may already be gone; the
        // guarded pointer then makes it do nothing.
        QPointer<TNodeListForm> self(this);
        request.AfterShow = [self] {
            if (self)
                self->FDialogs->EndNodeSettingsWait();
        };
    }
    // Must be read before Close, since Reopen needs to know whether to open the port again.
    const bool wasConnected = engine->Connected();
    engine->Close();
    FActions->Refresh();
    const int result = RunNodeSettingsDialog(this, request);
    // Ends the wait also when the dialog returned without calling AfterShow.
    FDialogs->EndNodeSettingsWait();
    engine = Transport(); // the dialog may have run an event loop
    if (!engine)
        return;
    // Cancelled or refused: the network stays as it was, port open again when it was open.
    if (result != QDialog::Accepted || request.SelectedPort.isEmpty())
        return FTransport.Reopen(wasConnected, false);
    // Reached only with an accepted dialog and a port chosen. The listener of OnChangeNodeSettings
    // hears both port names while the title still carries the old one.
    FMyNodeNetworkSettings->Assign(&working);
    const QString oldPort = FComNev;
    const QString newPort = request.SelectedPort;
    if (OnChangeNodeSettings)
        OnChangeNodeSettings(this, oldPort, newPort, FMyID);
    SetFormTitleComName(newPort);
    if (request.HasPortItem)
        engine->SetDTRChangeDisabled(request.PortItemDTRChangeDisabled);
    // The settings go in while the port is closed, and only then is it opened with them. The modem
    // error state is left last.
    FTransport.ApplySettings(*FMyNodeNetworkSettings, newPort);
    FTransport.Reopen(wasConnected, true);
    FTransport.LeaveModemError();
}

// Network events ----------------------------------------------------------------------------

void TNodeListForm::WireNetworkEvents()
{
    // The transport is wired even without a network, so the port's notices still arrive. This runs
    // before each new piece of work; the two device handlers below are simply assigned again,
    // which also replaces the narrower one left by UnwireNetworkEvents for a programming window.
    FTransport.Wire();
    TBaseHARTNetwork* net = FHartNetworks.data();
    if (!net)
        return;
    FNetworkEventsWired = true;
    FDetection.Wire();
    FBatches.Wire();
    // The address conflicts are checked only when ShowDeviceChanged reports true. The network is
    // tested again inside the handler because it may have gone since the wiring.
    net->OnDeviceChanged = [this](TObject*, THART_Generic* device, TSystemStatus) {
        if (FHartNetworks && ShowDeviceChanged(*FDeviceList, *FHartNetworks, device))
            FInPlaceEditing.CheckAddressConflicts();
    };
    net->OnDeviceFrameError = [this](TObject*, THART_Generic* device, TSystemStatus) {
        if (FHartNetworks)
            ShowDeviceFrameError(*FDeviceList, *FHartNetworks, device);
    };
    FPolling.Wire();
    FWindows.Wire();
}

void TNodeListForm::UnwireNetworkEvents()
{
    TBaseHARTNetwork* net = FHartNetworks.data();
    if (!net)
        return;
    // The transport and the device windows keep their wiring; detection, batches, polling and the
    // row updates lose theirs. The flag stays false even when the identity handler below is
    // attached, so WithNetworkEventsOff does not wire everything back while a programming window
    // is open.
    FNetworkEventsWired = false;
    FDetection.Unwire();
    FBatches.Unwire();
    net->OnDeviceChanged = nullptr;
    net->OnDeviceFrameError = nullptr;
    FPolling.Unwire();
    // A programming window holds the line: the rows still show the identity
    // the device answers it, never one the device no longer holds.
    if (FWindows.ProgWindowOpen() && !FDestroying)
        net->OnDeviceChanged = [this](TObject*, THART_Generic* device, TSystemStatus) {
            if (FHartNetworks)
                ShowIdentityAnswer(*FDeviceList, *FHartNetworks, device);
        };
}

// Detection ---------------------------------------------------------------------------------

void TNodeListForm::NodeDetectStart()
{
    // A start from outside obeys the same rule as a click: when the action is disabled, or a
    // detection or recording runs, nothing happens and nothing is said.
    if (!Action_DeviceDetecting->isEnabled() || !FHartNetworks || FHartNetworks->DetectingIsProgress())
        return;
    const TSystemStatus status = FHartNetworks->GetSystemStatus();
    if (status == sys_stat_RecordingNormalMode || status == sys_stat_RecordingSilentMode)
        return;
    DeviceDetecting(false);
}

void TNodeListForm::DeviceDetecting(bool all)
{
    FInPlaceEditing.CancelCellEdit();
    // The order of the two tests matters, as TrendSamplesMayGo uses the network without checking
    // it.
    if (!FHartNetworks || !TrendSamplesMayGo())
        return;
    FWindows.HideAllMeasWindows();
    // Set before the list is cleared, because clearing refreshes the actions and they read this
    // flag through WindowState.
    FDetectRequested = true;
    ClearDeviceList();
    WireNetworkEvents();
    TComEngine* engine = Transport();
    if (engine && !engine->Connected())
        OpenPortIfNeeded();
    if (!engine || !engine->Connected()) {
        // The port stayed closed, so the request is withdrawn before the refresh and the actions
        // are offered again. The list remains empty.
        FDetectRequested = false;
        FActions->Refresh();
        Warning(FTransport.CouldNotOpenText());
        return;
    }
    FDetection.Start(all, *FMyNodeNetworkSettings);
}

// Asks only when some trend window holds samples. "No" is the default button and also the answer
// while questions are muted, so samples are given up only on an explicit Yes.
bool TNodeListForm::TrendSamplesMayGo()
{
    // A detection makes the devices anew: their trend windows go with the old ones.
    const QStringList holding = FHartNetworks->TrendWindowsHoldingSamples();
    if (holding.isEmpty())
        return true;
    const QString text = tr("Detecting the devices again closes their windows. These trend windows hold samples; "
                            "any unsaved data will be lost!\r\n%1\r\nDetect anyway?")
                             .arg(holding.join(QStringLiteral("\r\n")));
    return Ask(mk_Warning, text, mb_Yes | mb_No, mb_No) == mb_Yes;
}

void TNodeListForm::StopDeviceDetecting()
{
    FDetection.Stop();
}

void TNodeListForm::DeviceFound(int index)
{
    AddDeviceToList(index);
}

void TNodeListForm::EndScan()
{
    // Cleared first: closing the scan dialog refreshes the actions, which would otherwise still
    // see a detection asked for.
    FDetectRequested = false;
    FDialogs->CloseScanDialog();
    // CloseScanDialog does not give the window back, so it is enabled here.
    setEnabled(true);
    FActions->Refresh();
}

void TNodeListForm::DetectionEnded(int count)
{
    if (OnDeviceDetectEnd)
        OnDeviceDetectEnd(this, FMyID, count);
}

void TNodeListForm::ListDevices(int count)
{
    FillDeviceList(count);
    FActions->Refresh();
}
// The device list ---------------------------------------------------------------------------

void TNodeListForm::FocusList()
{
    // Does nothing for a hidden or disabled window, so whoever ends a dialog must enable the
    // window before asking for the focus.
    if (isVisible() && isEnabled())
        FDeviceList->setFocus();
}

void TNodeListForm::ClearDeviceList()
{
    FDeviceList->ClearRows();
    // These counts are kept by row number and would be matched with the wrong devices in a new
    // list.
    FRequestsAtLoss.clear();
    FDeviceNum = 0;
    FActions->Refresh();
}

void TNodeListForm::FillDeviceList(int count)
{
    ClearDeviceList();
    // Devices are added in network order, since the row number is later used to fetch the device.
    for (int i = 0; i < count; ++i) {
        AddDeviceToList(i);
        RefreshDeviceRow(i);
    }
}

void TNodeListForm::AddDeviceToList(int index)
{
    if (index < 0 || !FHartNetworks || index >= FHartNetworks->DeviceCount())
        return;
    THART_Generic* engine = FHartNetworks->GetDevice(index);
    if (!engine)
        return;
    TDevice dev;
    engine->GetDeviceIDData(dev);
    dev.Enabled = false;
    TDeviceRowState state = drs_Valid;
    // A DevID other than 0 makes the row valid. With 0 the row is usable only if the device has
    // its zero mode on; otherwise it is drs_InvalidDevID, and a double click on it does nothing.
    if (dev.DevID == 0)
        state = engine->DevIDIsPossibleZeroModeOn() ? drs_ZeroDevIDAllowed : drs_InvalidDevID;
    FDeviceList->AddDeviceRow(dev, state);
    ++FDeviceNum;
    const QString text = tr("Add Device to list and create device object: ")
        + Format(QStringLiteral("saddr: %d; type: %d; DeviceId: %d"), {int(dev.Saddress), int(dev.DevTypeID), int(dev.DevID)});
    // A DevID of 0 is logged as a warning even when the zero mode allows it.
    if (dev.DevID != 0)
        NodeLog(text);
    else
        NodeLog(text + QStringLiteral(" --> ") + QString::fromLatin1(kInvalidDevIDText), LogClass_Warning);
    FActions->Refresh();
    // `index` is the new device's place counted from 0, while the count passed near the end is
    // that of the whole network.
    if (OnAddDeviceToNode)
        OnAddDeviceToNode(this, FMyID, index, engine->Tag(), dev, uint8_t(FHartNetworks->DeviceCount()), QString());
}

void TNodeListForm::RefreshDeviceRow(int index)
{
    // A row number outside the list gives no item, so a stale number from a closing window is
    // ignored.
    if (!FDeviceList->topLevelItem(index) || !FHartNetworks)
        return;
    THART_Generic* engine = FHartNetworks->GetDevice(index);
    if (!engine) {
        FDeviceList->SetRowState(index, drs_InvalidDevID);
        return;
    }
    FDeviceList->ShowIdentity(index, engine);
    FDeviceList->SetRowState(index, IdentityRowState(engine));
    // The last exchange, also one a device window had: a request left
    // unanswered is said, not the answer before it. A programming window
    // closed after the port went says no answer from before the loss.
    if (const QString loss = LossStatusText(index, engine); !loss.isEmpty())
        FDeviceList->SetCellText(index, dlc_Status, loss);
    else
        FDeviceList->SetRowStatusText(index, DeviceRowStatusText(engine));
}

QString TNodeListForm::LossStatusText(int row, const THART_Generic* engine) const
{
    // While the port is lost each row says so. After it is back, the count from the loss decides:
    // a device that had sent 12 requests stays "not confirmed" while the count is still 12, and at
    // 13 the empty result lets the real status show. A row added since has no entry and counts as
    // not lost.
    if (FTransport.ModemError())
        return tr(kDeviceRowPortLostText);
    if (row >= 0 && size_t(row) < FRequestsAtLoss.size() && FRequestsAtLoss[size_t(row)] != kNotLost
        && engine->RequestsSent() == FRequestsAtLoss[size_t(row)])
        return tr(kDeviceRowNotConfirmedText);
    return QString();
}


// Device windows of the selected row ----------------------------------------------------------

// Measuring windows and polling --------------------------------------------------------------

QPoint TNodeListForm::MeasWindowPosition() const
{
    // Centres a window of 240 by 260 on the top-level window. With a frame at (100, 50) sized 1040
    // by 860 the result is (500, 350): 100 + 800 / 2 and 50 + 600 / 2.
    const QWidget* top = window();
    const QRect r = top ? top->frameGeometry() : QRect(0, 0, 240, 260);
    return {r.left() + (r.width() - 240) / 2, r.top() + (r.height() - 260) / 2};
}

void TNodeListForm::SetMeasWindowState(int index, bool on)
{
    // A change of tick is what ends the hold set by a disconnect, whether the tick goes on or off.
    FActions->HoldPollingUntilTickChanges(false);
    if (RowCount() > 0 && index >= 0 && FHartNetworks) {
        FPolling.SetMeasWindow(index, on, MeasWindowPosition());
        if (OnDeviceMeasWinChangeCheckedState)
            OnDeviceMeasWinChangeCheckedState(this, FMyID, index, on);
    }
    FActions->Refresh();
}

void TNodeListForm::MeasWindowOnOFF(int dev_ID, bool on_off)
{
    // dev_ID is a row number here, and one outside the list changes no tick.
    if (RowCount() > 0 && dev_ID >= 0 && dev_ID < RowCount())
        SetRowChecked(dev_ID, on_off);
    // Looked at after the change, so clearing the last tick ends the polling.
    if (!FDeviceList->AnyRowChecked() && FHartNetworks)
        FPolling.EndWithoutTickedRows();
    FActions->Refresh();
}

void TNodeListForm::PollingStartStop()
{
    FInPlaceEditing.CancelCellEdit();
    // A separate method because it returns early in several places, while the refresh must follow
    // each of them.
    StartOrStopPolling();
    // The click ticked or cleared the action itself: it shows what runs now.
    FActions->Refresh();
}

void TNodeListForm::StartOrStopPolling()
{
    if (!FHartNetworks)
        return;
    TComEngine* engine = Transport();
    if (engine && !engine->Connected()) {
        OpenPortIfNeeded();
        if (!engine->Connected()) {
            FActions->Refresh();
            Warning(FTransport.CouldNotOpenText());
            return;
        }
    }
    // The same action starts and stops, and what runs now decides which. Stopping needs no new
    // wiring, so it returns before that.
    if (PollingInProgress()) {
        FPolling.Stop();
        return;
    }
    WireNetworkEvents();
    // Polling starts with the rows ticked at this moment; the events are attached just before, so
    // the first answers are shown.
    FPolling.Start(FDeviceList->CheckedRows(), MeasWindowPosition());
}

// Batches ------------------------------------------------------------------------------------

void TNodeListForm::LaunchSettingsFile(TDev_HartGeneric& node, bool save)
{
    if (OnLaunchLoadSaveDeviceSettings)
        OnLaunchLoadSaveDeviceSettings(this, node, save);
}
void TNodeListForm::SaveDeviceSettingsToFile()
{
    // An open cell edit is dropped first, so a half-typed value is not pending while the batch
    // runs.
    FInPlaceEditing.CancelCellEdit();
    const int row = FDeviceList->SelectedRow();
    if (FDeviceList->IsUsableRow(row, FHartNetworks))
        FBatches.SaveSettings(row);
}
void TNodeListForm::LoadDeviceSettingsFromFile()
{
    FInPlaceEditing.CancelCellEdit();
    const int row = FDeviceList->SelectedRow();
    if (FDeviceList->IsUsableRow(row, FHartNetworks))
        FBatches.LoadSettings(row);
}

// Device windows -------------------------------------------------------------------------------

void TNodeListForm::ProgWinClose(int DevID)
{
    // DevID is a row number here, not the device's own DevID. The row is brought up to date before
    // the full events return, and they replace the identity handler that served while the window
    // was open.
    RefreshDeviceRow(DevID);
    FInPlaceEditing.ProgWindowClosed(DevID);
    WireNetworkEvents();
    FActions->Refresh();
}

// Log window -------------------------------------------------------------------------------------

bool TNodeListForm::IsLogWindowEnabled() const
{
    return FLogForm && Action_LogWindowOnOff->isVisible() && Action_LogWindowOnOff->isEnabled();
}

bool TNodeListForm::LogWindowShowing() const
{
    // A minimised floating log still counts as visible for Qt, though the user cannot see it. It
    // is taken as off here, so the next toggle brings it back instead of closing it.
    if (!FLogForm || (FLogForm->isFloating() && FLogForm->isMinimized()))
        return false;
    return FLogForm->isVisible();
}

bool TNodeListForm::IsLogWindowOn()
{
    // Asking also brings the action's state in line, since the log can be closed without going
    // through this window.
    FActions->Refresh();
    return LogWindowShowing();
}

bool TNodeListForm::SetLogWindowOnOffState(bool aLogWindowOn)
{
    if (FLogForm) {
        if (aLogWindowOn) {
            // show() alone would leave a minimised window minimised.
            if (FLogForm->isMinimized())
                FLogForm->showNormal();
            FLogForm->show();
            FLogForm->raise();
        } else {
            FLogForm->close();
        }
    }
    // Tells the state reached, not the one asked for; without a log form that is false.
    return IsLogWindowOn();
}

// Showing and hiding ------------------------------------------------------------------------------

void TNodeListForm::RaiseDockedLog()
{
    // A docked log sharing its place with others comes to the front with its network.
    if (FLogForm && !FLogForm->isFloating() && FLogForm->isVisible())
        FLogForm->raise();
}

QWidget* TNodeListForm::Frame()
{
    // Inside an MDI area the sub-window is the frame to hide or raise; hiding only this widget
    // would leave an empty frame behind.
    if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget()))
        return sub;
    return this;
}

void TNodeListForm::FormElrejt()
{
    Frame()->hide();
    // Tells the minimise handling in changeEvent and eventFilter that the window is already
    // hidden.
    FMyHide = true;
}

void TNodeListForm::FormMutat()
{
    QWidget* frame = Frame();
    frame->showNormal();
    show();
    frame->raise();
    FMyHide = false;
}

void TNodeListForm::showEvent(QShowEvent* event)
{
    RefreshTitle();
    // The sub-window exists only once the form has been placed in an MDI area, so it is looked up
    // here and not in the constructor. Later shows do no harm: Qt does not install the same filter
    // twice.
    if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget())) {
        sub->installEventFilter(this);
        FDialogs->WatchArea(sub);
    }
    QWidget::showEvent(event);
}

void TNodeListForm::closeEvent(QCloseEvent* event)
{
    // The same callback is used when the window is minimised, so it does not always mean a close.
    if (OnCloseNodeDeviceForm)
        OnCloseNodeDeviceForm(this, FMyID);
    QWidget::closeEvent(event);
}

void TNodeListForm::changeEvent(QEvent* event)
{
    // A wait, scan or progress dialog took the window's input, or gave it back.
    if (event->type() == QEvent::EnabledChange && FActions && !FDestroying)
        FActions->Refresh();
    if (event->type() == QEvent::WindowStateChange && isWindow() && (windowState() & Qt::WindowMinimized)) {
        // Minimising hides the window instead and tells the main form, once.
        setWindowState(windowState() & ~Qt::WindowMinimized);
        // FHidePending covers the time until the queued call has run and FMyHide the time after
        // it, so further minimise events neither hide nor notify again.
        if (!FHidePending && !FMyHide) {
            FHidePending = true;
            // The hide waits until this event has been handled. If the form is deleted first, Qt
            // drops the queued call.
            QMetaObject::invokeMethod(this, [this] {
                FHidePending = false;
                FormElrejt();
            }, Qt::QueuedConnection);
            if (OnCloseNodeDeviceForm)
                OnCloseNodeDeviceForm(this, FMyID);
        }
    } else if (event->type() == QEvent::ActivationChange || event->type() == QEvent::LanguageChange) {
        RefreshTitle();
        if (event->type() == QEvent::ActivationChange && isActiveWindow())
            RaiseDockedLog();
    }
    QWidget::changeEvent(event);
}

bool TNodeListForm::eventFilter(QObject* watched, QEvent* event)
{
    // Only a menu request over the greyed list is consumed; for an enabled list the call returns
    // false and customContextMenuRequested opens the menu.
    if (watched == FDeviceList && event->type() == QEvent::ContextMenu)
        return OpenMenuOverGreyList(static_cast<QContextMenuEvent*>(event));
    auto* sub = qobject_cast<QMdiSubWindow*>(watched);
    if (sub && sub == parentWidget() && event->type() == QEvent::WindowActivate)
        RaiseDockedLog();
    if (sub && sub == parentWidget()) {
        if (event->type() == QEvent::WindowStateChange && (sub->windowState() & Qt::WindowMinimized) && !FHidePending
            && !FMyHide) {
            // The counterpart of changeEvent for a form inside an MDI area, where the sub-window
            // is minimised and not the form.
            FHidePending = true;
            // The sub-window's state is put back only in the queued call, by which time it may be
            // gone, hence the guarded pointer.
            QMetaObject::invokeMethod(this, [this, sub = QPointer<QMdiSubWindow>(sub)] {
                FHidePending = false;
                if (!sub)
                    return;
                sub->setWindowState(sub->windowState() & ~Qt::WindowMinimized);
                FormElrejt();
            }, Qt::QueuedConnection);
            if (OnCloseNodeDeviceForm)
                OnCloseNodeDeviceForm(this, FMyID);
        }
    }
    return QWidget::eventFilter(watched, event);
}

// A disabled list lets a right click pass on to the main window, whose menu
// has nothing for this network. While the port is lost the list is grey, yet
// the actions that act without the port (Disconnect, the counters, the log
// window) are offered on it: the window's menu opens over it.
bool TNodeListForm::OpenMenuOverGreyList(QContextMenuEvent* event)
{
    // An enabled list opens its menu by its own signal, and a window disabled for a dialog offers
    // none.
    if (FDeviceList->isEnabled() || !isEnabled() || FDestroying)
        return false;
    event->accept();
    FActions->PopupMenu()->popup(event->globalPos());
    return true;
}

// Opening a row -------------------------------------------------------------------------------

void TNodeListForm::OpenDeviceProgWindow()
{
    FInPlaceEditing.CancelCellEdit();
    const int row = FDeviceList->SelectedRow();
    if (row < 0 || PollingInProgress() || !FHartNetworks)
        return;
    OpenPortIfNeeded();
    // Tested after the port was opened, just before the window is shown for that row.
    if (FDeviceList->IsUsableRow(row, FHartNetworks)) {
        // The editing part learns the row before the window opens; ProgWinClose reports the same
        // row back to it.
        FInPlaceEditing.SetEditedDevice(row);
        FWindows.ShowProgWindow(row);
    }
}

void TNodeListForm::OpenDeviceCalWindow()
{
    const int row = FDeviceList->SelectedRow();
    if (row < 0 || PollingInProgress() || !FHartNetworks)
        return;
    const TDeviceRowState state = RowState(row);
    // A device with DevID 0 gets this window only if calibration is enabled for it, even when its
    // zero mode makes the row usable.
    if (state == drs_Valid || (state == drs_ZeroDevIDAllowed && FWindows.CalibrationEnabled(row))) {
        FInPlaceEditing.SetEditedDevice(row);
        FWindows.ShowCalWindow(row, false);
    }
}

void TNodeListForm::DeviceListDoubleClicked(int row, int column)
{
    if (PollingInProgress() || FTransport.ModemError())
        return;
    // A click that belongs to no top-level item arrives as row -1.
    if (row < 0 || RowState(row) == drs_InvalidDevID)
        return;
    // A cell that can be edited in place takes the double click; when no edit starts, it opens the
    // programming window.
    if (!FInPlaceEditing.StartCellEdit(row, TDeviceListColumn(column)))
        OpenDeviceProgWindow();
}
