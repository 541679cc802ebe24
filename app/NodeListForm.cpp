#include "app/NodeListForm.h"

#include "windows/DeviceHozzaferesForm.h"
#include "app/ScanningNetworkForm.h"
#include "app/Tarvo2_MainForm.h"
#include "comm/LogForm.h"
#include "core/DelphiTypes.h"
#include "core/TextFormat.h"
#include "hart/DevGeneric.h"
#include "hart/DeviceIdentData.h"
#include "hart/HARTZorGeneric.h"
#include "core/parametercontener.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMdiSubWindow>
#include <QMenu>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <QWindowStateChangeEvent>

namespace {

constexpr int kRowStateRole = Qt::UserRole + 1;

QString Two(int value)
{
    return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0'));
}

QString Hex6(uint32_t value)
{
    return QStringLiteral("%1").arg(value, 6, 16, QLatin1Char('0'));
}

QString NodeText(int id, const QString& port)
{
    return QStringLiteral("Node %1[%2]").arg(Two(id), port);
}

} // namespace

// Life ----------------------------------------------------------------------------------

TNodeListForm::TNodeListForm(QWidget* AOwner, int FormID)
    : QWidget(AOwner)
    , FMyID(FormID)
    , FMyNodeNetworkSettings(std::make_unique<TNodeNetworkSettingsHolder>())
{
    setObjectName(QStringLiteral("NodeListForm%1").arg(FormID));
    setAttribute(Qt::WA_DeleteOnClose, false);
    BuildUi();
    FDeviceHozzaferesForm = new TDeviceHozzaferesForm(this);
    FWaitConnectDHF = new TDeviceHozzaferesForm(this);
    FWaitConnectDHF->SetMessageTitle(QStringLiteral(" "));
    FWaitConnectDHF->SetMessageStr(tr("Open the communication port is in progress..."));
    FWaitConnectDHF->SetCancelAbortGombVisible(false);
    FScanningNetworkForm = new TScanningNetworkForm(this);
    RefreshTitle();
    resize(800, 200);
}

TNodeListForm::~TNodeListForm()
{
    FDestroying = true;
    if (FHartNetworks)
        FHartNetworks->HideAllDeviceMeroAblak();
    delete FScanningNetworkForm;
    FScanningNetworkForm = nullptr;
    if (TComEngine* engine = Transport()) {
        engine->OnReceived = nullptr;
        engine->OnStateChanged = nullptr;
        engine->OnMessage = nullptr;
        engine->OnError = nullptr;
        engine->OnErrorByDataSend = nullptr;
        engine->OnComStateChanged = nullptr;
        engine->OnComEngineTerminatedError = nullptr;
        engine->OnStartConnecting = nullptr;
        engine->OnConnectingEnd = nullptr;
        engine->OnDisconnected = nullptr;
        engine->Close();
    }
    if (FHartNetworks) {
        UnwireNetworkEvents();
        FHartNetworks->OnDeviceProgWinShow = nullptr;
        FHartNetworks->OnDeviceProgWinClose = nullptr;
        FHartNetworks->OnDeviceCalWinShow = nullptr;
        FHartNetworks->OnDeviceCalWinClose = nullptr;
        FHartNetworks->SetComEngine(nullptr);
        delete FHartNetworks.data();
    }
    // Nobody else releases the transport once it is detached.
    delete FComEngine.data();
}

void TNodeListForm::BuildUi()
{
    BuildActions();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    FToolBar = new QToolBar(this);
    FToolBar->setFixedHeight(27);
    FToolBar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    const std::pair<QAction*, int> buttons[] = {
        {Action_DeviceDetecting, 80}, {Action_DeviceDetectingAll, 80}, {Action_NodeSettings, 100},
        {Action_DeviceSettings, 100}, {Action_PollingStartStop, 60}, {Action_TrendWindowOn, 60},
        {Action_TrendWindowClose, 60}, {Action_ShowDeviceEchoMapWindow, 80}, {Action_DeviceUserCalibration, 80},
    };
    for (const auto& [action, width] : buttons) {
        FToolBar->addAction(action);
        if (auto* button = qobject_cast<QToolButton*>(FToolBar->widgetForAction(action))) {
            button->setAutoRaise(true);
            button->setMinimumWidth(width);
        }
    }
    layout->addWidget(FToolBar);

    FDeviceListView = new QTreeWidget(this);
    FDeviceListView->setObjectName(QStringLiteral("DeviceListView"));
    FDeviceListView->setRootIsDecorated(false);
    FDeviceListView->setItemsExpandable(false);
    FDeviceListView->setUniformRowHeights(true);
    FDeviceListView->setAllColumnsShowFocus(true);
    FDeviceListView->setSelectionBehavior(QAbstractItemView::SelectRows);
    FDeviceListView->setSelectionMode(QAbstractItemView::SingleSelection);
    FDeviceListView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    FDeviceListView->setSortingEnabled(false);
    FDeviceListView->setStyleSheet(QStringLiteral("QTreeView::item { border-right: 1px solid #d0d0d0; border-bottom: 1px solid #d0d0d0; }"));
    FDeviceListView->header()->setSectionsClickable(false);
    FDeviceListView->header()->setSectionsMovable(false);
    FDeviceListView->setHeaderLabels({tr("No."), tr("Address"), tr("Tag"), tr("Descriptor"), tr("Date"), tr("Message"),
                                      tr("Status"), tr("Factory"), tr("Device type ID"), tr("Device ID")});
    const int widths[dlc_Count] = {40, 60, 70, 70, 80, 80, 160, 60, 90, 70};
    for (int c = 0; c < dlc_Count; ++c)
        FDeviceListView->setColumnWidth(c, widths[c]);
    FDeviceListView->header()->setMinimumSectionSize(30);
    FDeviceListView->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(FDeviceListView, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* item, int column) { ListItemChanged(item, column); });
    connect(FDeviceListView, &QTreeWidget::itemSelectionChanged, this, [this] { DeviceListSelectionChanged(); });
    connect(FDeviceListView, &QTreeWidget::itemDoubleClicked, this,
            [this](QTreeWidgetItem* item, int column) { DeviceListDoubleClicked(item, column); });
    DeviceList_Edit = new QLineEdit(FDeviceListView->viewport());
    DeviceList_Edit->setObjectName(QStringLiteral("DeviceList_Edit"));
    DeviceList_Edit->hide();
    DeviceList_Edit->installEventFilter(this);
    connect(FDeviceListView, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
        FPopupMenu->popup(FDeviceListView->viewport()->mapToGlobal(pos));
    });
    layout->addWidget(FDeviceListView, 1);

    FPopupMenu = new QMenu(this);
    FPopupMenu->addAction(Action_DeviceDetecting);
    FPopupMenu->addAction(Action_DeviceDetectingAll);
    FPopupMenu->addAction(Action_StopDeviceDetecting);
    FPopupMenu->addAction(Action_PollingStartStop);
    FPopupMenu->addAction(Action_NodeSettings);
    FPopupMenu->addSeparator();
    FPopupMenu->addAction(Action_Connect);
    FPopupMenu->addAction(Action_Disconnect);
    FPopupMenu->addSeparator();
    QMenu* deviceSetting = FPopupMenu->addMenu(tr("Device Setting"));
    deviceSetting->addAction(Action_DeviceSettings);
    FPopupMenu->addAction(Action_DeviceUserCalibration);
    FPopupMenu->addAction(Action_ClearSelectedDeviceCounters);
    FPopupMenu->addAction(Action_ClearAllDeviceCounters);
    FPopupMenu->addAction(Action_ShowDeviceEchoMapWindow);
    FPopupMenu->addAction(Action_CloseEchoMapWindow);
    FPopupMenu->addSeparator();
    FPopupMenu->addAction(Action_AllMeasWindowOn);
    FPopupMenu->addAction(Action_AllMeasWindowClose);
    FPopupMenu->addAction(Action_SelectInvertMeasWindow);
    FPopupMenu->addSeparator();
    FPopupMenu->addAction(Action_TrendWindowOn);
    FPopupMenu->addAction(Action_TrendWindowClose);
    FPopupMenu->addAction(Action_AllTrendWindowOn);
    FPopupMenu->addAction(Action_AllTrendWindowClose);
    FPopupMenu->addSeparator();
    FPopupMenu->addAction(Action_ShowDeviceStatusWindow);
    FPopupMenu->addAction(Action_LogWindowOnOff);

    NodeStatusBar = new QStatusBar(this);
    NodeStatusBar->setSizeGripEnabled(false);
    const int panelWidths[4] = {110, 60, 300, 300};
    for (int i = 0; i < 4; ++i) {
        FStatusPanels[i] = new QLabel(NodeStatusBar);
        FStatusPanels[i]->setMinimumWidth(panelWidths[i]);
        FStatusPanels[i]->setObjectName(QStringLiteral("NodeStatusPanel%1").arg(i));
        NodeStatusBar->addWidget(FStatusPanels[i], i == 3 ? 1 : 0);
    }
    FStatusPanels[1]->setAlignment(Qt::AlignCenter);
    DrawLineStatePanel(QString());
    layout->addWidget(NodeStatusBar);
}

void TNodeListForm::BuildActions()
{
    auto make = [this](const QString& text, const QString& hint, void (TNodeListForm::*slot)()) {
        auto* action = new QAction(text, this);
        if (!hint.isEmpty())
            action->setToolTip(hint);
        if (slot)
            connect(action, &QAction::triggered, this, [this, slot] { (this->*slot)(); });
        return action;
    };
    Action_DeviceDetecting = new QAction(tr("Detect"), this);
    Action_DeviceDetecting->setToolTip(tr("Search device"));
    connect(Action_DeviceDetecting, &QAction::triggered, this, [this] { DeviceDetecting(false); });
    Action_DeviceDetectingAll = new QAction(tr("Detect All"), this);
    Action_DeviceDetectingAll->setToolTip(tr("All Device search for the entire address range"));
    connect(Action_DeviceDetectingAll, &QAction::triggered, this, [this] { DeviceDetecting(true); });
    Action_StopDeviceDetecting = make(tr("Stop detect"), QString(), &TNodeListForm::StopDeviceDetecting);
    Action_PollingStartStop = make(tr("Polling"), QString(), &TNodeListForm::PollingStartStop);
    Action_PollingStartStop->setCheckable(true);
    Action_NodeSettings = make(tr("Node Settings"), QString(), &TNodeListForm::NodeSettings);
    Action_Connect = make(tr("Connect"), QString(), &TNodeListForm::TryConnectToCommunicationPort);
    Action_Disconnect = make(tr("Disconnect"), QString(), &TNodeListForm::DisconnectFromCommunicationPort);
    Action_DeviceSettings = new QAction(tr("Device Settings"), this);
    Action_DeviceSettings->setToolTip(tr("Remote Programming"));
    connect(Action_DeviceSettings, &QAction::triggered, this, [this] { OpenDeviceProgWindow(); });
    Action_DeviceUserCalibration = new QAction(tr("Calibration"), this);
    Action_DeviceUserCalibration->setToolTip(tr("Remote Calibration"));
    connect(Action_DeviceUserCalibration, &QAction::triggered, this, [this] {
        const int row = SelectedRow();
        if (row < 0 || PollingInProgress() || !FHartNetworks)
            return;
        const TDeviceRowState state = RowState(row);
        if (state == drs_Valid || (state == drs_ZeroDevIDAllowed && FHartNetworks->DeviceCalibrateIsEnabled(row))) {
            FAktEditedDeviceIndex = row;
            FHartNetworks->ShowDeviceCalAblak(row);
        }
    });
    Action_ClearSelectedDeviceCounters = new QAction(tr("Clear Device counters"), this);
    Action_ClearSelectedDeviceCounters->setToolTip(tr("Clear selected device TX, RX counters"));
    connect(Action_ClearSelectedDeviceCounters, &QAction::triggered, this, [this] {
        const int row = SelectedRow();
        if (FHartNetworks && IsUsableRow(row))
            FHartNetworks->GetDevice(row)->ClearTxRxCounter();
    });
    Action_ClearAllDeviceCounters = new QAction(tr("Clear all device counters"), this);
    Action_ClearAllDeviceCounters->setToolTip(tr("Clear all Device TX, RX counters"));
    connect(Action_ClearAllDeviceCounters, &QAction::triggered, this, [this] {
        for (int row = 0; FHartNetworks && row < RowCount(); ++row)
            if (IsUsableRow(row))
                FHartNetworks->GetDevice(row)->ClearTxRxCounter();
    });
    Action_AllMeasWindowOn = new QAction(tr("All measuring window On"), this);
    connect(Action_AllMeasWindowOn, &QAction::triggered, this, [this] {
        for (int row = 0; row < RowCount(); ++row)
            SetRowChecked(row, true);
    });
    Action_AllMeasWindowClose = new QAction(tr("Close all measure window"), this);
    connect(Action_AllMeasWindowClose, &QAction::triggered, this, [this] {
        if (FHartNetworks)
            FHartNetworks->HideAllDeviceMeroAblak();
        for (int row = 0; row < RowCount(); ++row)
            SetRowChecked(row, false);
    });
    Action_SelectInvertMeasWindow = new QAction(tr("Select invert"), this);
    connect(Action_SelectInvertMeasWindow, &QAction::triggered, this, [this] {
        if (PollingInProgress()) {
            FHartNetworks->DevicesPollingStop();
            UncheckPolling();
        }
        for (int row = 0; row < RowCount(); ++row)
            SetRowChecked(row, !RowChecked(row));
    });
    Action_ShowDeviceStatusWindow = new QAction(tr("Show Device Status Window"), this);
    connect(Action_ShowDeviceStatusWindow, &QAction::triggered, this, [this] {
        const int row = SelectedRow();
        if (FHartNetworks && IsUsableRow(row))
            if (TDev_HartGeneric* node = FHartNetworks->GetDevice_(row))
                node->ShowDevStatusWin(false);
    });
    Action_LogWindowOnOff = new QAction(tr("Log Window On/Off"), this);
    Action_LogWindowOnOff->setCheckable(true);
    connect(Action_LogWindowOnOff, &QAction::triggered, this, [this] { SetLogWindowOnOffState(!IsLogWindowOn()); });
    Action_LogWindowOnOff->setVisible(false);
    Action_LogWindowOnOff->setEnabled(false);

    Action_TrendWindowOn = make(tr("Trend On"), tr("Show Device Trend Window"), &TNodeListForm::TrendWindowOn);
    Action_TrendWindowOn->setCheckable(true);
    Action_TrendWindowClose = make(tr("Trend Close"), tr("Close Device Trend Window"), &TNodeListForm::TrendWindowClose);
    Action_AllTrendWindowOn = make(tr("All Trend Window On"), QString(), &TNodeListForm::AllTrendWindowOn);
    Action_AllTrendWindowClose = make(tr("Close All Trend Window"), QString(), &TNodeListForm::AllTrendWindowClose);
    Action_ShowDeviceEchoMapWindow
        = make(tr("Echo Diagram"), tr("Show Echo Diagram window"), &TNodeListForm::ShowDeviceEchoMapWindow);
    Action_CloseEchoMapWindow = make(tr("Echo Diagram Close"), tr("Close Echo diagram window"), &TNodeListForm::CloseEchoMapWindow);

    for (QAction* a : {Action_TrendWindowOn, Action_TrendWindowClose, Action_AllTrendWindowOn,
                       Action_AllTrendWindowClose, Action_ShowDeviceEchoMapWindow, Action_CloseEchoMapWindow,
                       Action_DeviceSettings, Action_DeviceUserCalibration, Action_PollingStartStop,
                       Action_StopDeviceDetecting, Action_ClearSelectedDeviceCounters, Action_ClearAllDeviceCounters,
                       Action_AllMeasWindowOn, Action_AllMeasWindowClose, Action_SelectInvertMeasWindow,
                       Action_ShowDeviceStatusWindow})
        a->setEnabled(false);
    Action_Disconnect->setEnabled(false);
}

// Properties ----------------------------------------------------------------------------

QString TNodeListForm::TitleText() const
{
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

void TNodeListForm::SetHartNetwork(TBaseHARTNetwork* network)
{
    FHartNetworks = network;
    FComEngine = network ? network->ComEngine() : nullptr;
    WireWindowEvents();
}

void TNodeListForm::SetLogForm(TLogForm* logForm)
{
    FLogForm = logForm;
    Action_LogWindowOnOff->setVisible(logForm != nullptr);
    Action_LogWindowOnOff->setEnabled(logForm != nullptr);
}

void TNodeListForm::SetMyNodeNetworkSettings(const TNodeNetworkSettingsHolder* settings)
{
    if (settings)
        FMyNodeNetworkSettings->Assign(settings);
}

TComEngine* TNodeListForm::Transport() const
{
    if (FHartNetworks && FHartNetworks->ComEngine())
        return FHartNetworks->ComEngine();
    return FComEngine.data();
}

bool TNodeListForm::PollingInProgress() const
{
    return FHartNetworks && FHartNetworks->PollingStateIsProgress();
}

// Messages ------------------------------------------------------------------------------

TMsgButton TNodeListForm::Ask(TMsgKind kind, const QString& text, TMsgButtons buttons, TMsgButton defaultButton)
{
    if (FQuestionsMuted) {
        for (TMsgButton b : {mb_Cancel, mb_Abort, mb_No})
            if (buttons & b)
                return b;
        return mb_Ok;
    }
    return AskUser(this, kind, text, buttons, defaultButton);
}

void TNodeListForm::Warning(const QString& text)
{
    Ask(mk_Warning, text, mb_Ok);
}

void TNodeListForm::Error(const QString& text)
{
    Ask(mk_Error, text, mb_Ok);
}

void TNodeListForm::NodeLog(const QString& text, TLogClassType type)
{
    if (FLogForm)
        FLogForm->Add_Log(QStringLiteral("SYS"), text, type);
}

// Status bar -----------------------------------------------------------------------------

void TNodeListForm::SetStatusPanel(int panel, const QString& text)
{
    if (panel == 1) {
        DrawLineStatePanel(text);
        return;
    }
    FStatusPanels[panel]->setText(text);
}

void TNodeListForm::DrawLineStatePanel(const QString& text)
{
    QString background = QStringLiteral("palette(button)");
    bool bold = true;
    if (text == QLatin1String("WAIT") || text == QLatin1String("TX"))
        background = QStringLiteral("yellow");
    else if (text == QLatin1String("RX"))
        background = QStringLiteral("lime");
    else if (text == QLatin1String("FAILED"))
        background = QStringLiteral("red");
    else
        bold = false;
    FStatusPanels[1]->setStyleSheet(QStringLiteral("QLabel { background: %1; color: palette(button-text); font-weight: %2; }")
                                        .arg(background, bold ? QStringLiteral("bold") : QStringLiteral("normal")));
    FStatusPanels[1]->setText(text);
}

QString TNodeListForm::StatusPanelText(int panel) const
{
    return panel >= 0 && panel < 4 ? FStatusPanels[panel]->text() : QString();
}

// Event wiring ---------------------------------------------------------------------------

void TNodeListForm::WireTransportEvents()
{
    TComEngine* engine = Transport();
    // Once per transport: a handler replaced while the transport calls it would
    // free the running call (the network wraps ours the same way).
    if (!engine || FTransportWiredOn == engine)
        return;
    FTransportWiredOn = engine;
    QPointer<TNodeListForm> self(this);
    engine->OnStateChanged = [self](TObject*, const QString& text) {
        if (self)
            self->ComStateChanged(text);
    };
    engine->OnMessage = [self](TObject*, const QString& text) {
        if (self)
            self->ComMessage(text);
    };
    engine->OnStartConnecting = [self](TObject*) {
        if (self)
            self->ComStartConnecting();
    };
    engine->OnConnectingEnd = [self](TObject*, bool ok) {
        if (self)
            self->ComConnectingEnd(ok);
    };
    engine->OnComEngineTerminatedError = [self, engine](TObject*, const QString& text, int32_t code) {
        if (self)
            self->ComTerminatedError(text, code);
        else if (engine)
            engine->Close();
    };
}

void TNodeListForm::WireNetworkEvents()
{
    WireTransportEvents();
    TBaseHARTNetwork* net = FHartNetworks.data();
    if (!net)
        return;
    FNetworkEventsWired = true;
    net->OnDeviceSearchingStart = [this](TObject*, int position, bool special) { DeviceSearchingStart(position, special); };
    net->OnDeviceSearchingProgress = [this](TObject*, int position, int all, TFoundTypes found, const QString& msg) {
        DeviceSearchingProgress(position, all, found, msg);
    };
    net->OnEndOfDetect = [this](TObject*, uint8_t count) { DetectFinished(count, false); };
    net->OnDetectCancelByUserEnabled = [](TObject*, uint8_t, bool& enabled) { enabled = true; };
    net->OnDetectCancelByUser = [this](TObject*, uint8_t count) { DetectFinished(count, true); };
    net->OnErrorByDeviceDetect = [this](TObject*, uint8_t count, const QString& msg, bool end) {
        ErrorByDeviceDetect(count, msg, end);
    };
    net->OnDeviceChanged = [this](TObject*, THART_Generic* device, TSystemStatus) { DeviceChanged(device); };
    net->OnDeviceFrameError = [this](TObject*, THART_Generic* device, TSystemStatus) { DeviceFrameError(device); };

    net->OnDevicesBatchCMDStart = [this](TObject*, uint8_t, int count) { MultiBatchStart(count); };
    net->OnDevicesBatchCMDProgress = [this](TObject*, bool query, int dev, int count, uint8_t, int sum, uint8_t cmd,
                                            const QString&) { MultiBatchProgress(query, dev, count, sum, cmd); };
    net->OnDevicesBatchCMDCancel = [this](TObject*, uint8_t, int, uint8_t, bool& enabled) { BatchCancelQuery(enabled); };
    net->OnDevicesBatchCMDEnd = [this](TObject*, bool) { BatchEnd(); };
    net->OnDevicesBatchCMDEndCancel = [this](TObject*, uint8_t, int, uint8_t) { BatchEnd(); };
    net->OnDevicesBatchCMDError = [this](TObject*, const QString& msg, uint8_t dev, TRetryErrorMode& mode) {
        MultiBatchError(msg, dev, mode);
    };

    net->OnOneDeviceCMDStart = [this](TObject*, uint8_t dev, uint8_t count, TSystemStatus status) {
        SingleBatchStart(dev, count, status);
    };
    net->OnOneDeviceCMDProgress = [this](TObject*, bool query, uint8_t dev, uint8_t count, uint8_t index, uint8_t cmd,
                                         const QString&) { SingleBatchProgress(query, dev, count, index, cmd); };
    net->OnOneDeviceCMDCancel = [this](TObject*, uint8_t, uint8_t, uint8_t, bool& enabled) { BatchCancelQuery(enabled); };
    net->OnOneDeviceCMDEnd = [this](TObject*, bool) { BatchEnd(); };
    net->OnOndeDeviceCMDEndCancel = [this](TObject*, uint8_t, uint8_t, uint8_t) { BatchEnd(); };
    net->OnOneDeviceCMDError = [this](TObject*, const QString& msg, uint8_t, TRetryErrorMode& mode) {
        SingleBatchError(msg, mode);
    };

    net->OnPollingDevicesStart = [this](TObject*, int) { PollingStarted(); };
    net->OnPollingDeviceEnd = [this](TObject*) { PollingEnded(); };
    net->OnPollingDeviceError = [this](TObject*, const QString& msg, int dev) { PollingError(msg, dev); };
    net->OnPollingDeviceProgress = [this](TObject*, int dev, int cmd, int state) { PollingProgress(dev, cmd, state); };
    net->OnPollingDeviceNoMoreError = [this](TObject*, int dev) { PollingNoMoreError(dev); };
    net->OnPollingGlobalMaxTimerProgress = [this](TObject*, uint32_t remaining, bool elapsed) {
        PollingMaxTimer(remaining, elapsed, true);
    };
    WireWindowEvents();
}

void TNodeListForm::WireWindowEvents()
{
    if (!FHartNetworks)
        return;
    FHartNetworks->OnDeviceProgWinShow = [this](TObject*, int, int) { ProgWinShow(); };
    FHartNetworks->OnDeviceProgWinClose = [this](TObject*, int, int dev) { ProgWinClose(dev); };
    FHartNetworks->OnDeviceCalWinShow = [this](TObject*, int, int) { UnwireNetworkEvents(); };
    FHartNetworks->OnDeviceCalWinClose = [this](TObject*, int, int dev) { CalWinClose(dev); };
}

void TNodeListForm::UnwireNetworkEvents()
{
    TBaseHARTNetwork* net = FHartNetworks.data();
    if (!net)
        return;
    FNetworkEventsWired = false;
    net->OnDeviceSearchingStart = nullptr;
    net->OnDeviceSearchingProgress = nullptr;
    net->OnEndOfDetect = nullptr;
    net->OnDetectCancelByUserEnabled = nullptr;
    net->OnDetectCancelByUser = nullptr;
    net->OnErrorByDeviceDetect = nullptr;
    net->OnDeviceChanged = nullptr;
    net->OnDeviceFrameError = nullptr;
    net->OnDevicesBatchCMDStart = nullptr;
    net->OnDevicesBatchCMDProgress = nullptr;
    net->OnDevicesBatchCMDCancel = nullptr;
    net->OnDevicesBatchCMDEnd = nullptr;
    net->OnDevicesBatchCMDEndCancel = nullptr;
    net->OnDevicesBatchCMDError = nullptr;
    net->OnOneDeviceCMDStart = nullptr;
    net->OnOneDeviceCMDProgress = nullptr;
    net->OnOneDeviceCMDCancel = nullptr;
    net->OnOneDeviceCMDEnd = nullptr;
    net->OnOndeDeviceCMDEndCancel = nullptr;
    net->OnOneDeviceCMDError = nullptr;
    net->OnPollingDevicesStart = nullptr;
    net->OnPollingDeviceEnd = nullptr;
    net->OnPollingDeviceError = nullptr;
    net->OnPollingDeviceProgress = nullptr;
    net->OnPollingDeviceNoMoreError = nullptr;
    net->OnPollingGlobalMaxTimerProgress = nullptr;
}

// Transport events -------------------------------------------------------------------------

void TNodeListForm::ComStateChanged(const QString& text)
{
    SetStatusPanel(1, text);
}

void TNodeListForm::ComMessage(const QString& text)
{
    SetStatusPanel(0, text);
    if (SystemLogForm)
        SystemLogForm->Add_Log(QStringLiteral("SYS"), text, LogClass_AutoByClassName);
}

void TNodeListForm::ComStartConnecting()
{
    FWaitConnectDHF->SetMessageTitle(QStringLiteral(" "));
    FWaitConnectDHF->SetMessageStr(tr("Open the communication port is in progress..."));
    FWaitConnectDHF->SetCancelAbortGombVisible(false);
    FWaitConnectDHF->SetProgressBarState(0, false);
    FWaitConnectDHF->FormRepozToOwnerFormPoz(this, fp_Center);
    FWaitConnectDHF->ShowProgress();
    setEnabled(false);
}

void TNodeListForm::ComConnectingEnd(bool ConnectedSuccesfull)
{
    if (ConnectedSuccesfull) {
        Action_Connect->setEnabled(false);
        Action_Disconnect->setEnabled(true);
    }
    FWaitConnectDHF->hide();
    setEnabled(true);
    FocusList();
}

void TNodeListForm::ComTerminatedError(const QString& ErrorStr, int32_t ErrorCode)
{
    if (ErrorCode != -1)
        return;
    for (int i = 0; i < 3; ++i)
        SetStatusPanel(i, QString());
    // Every running activity ends first, so nothing asks the user about a port that is gone.
    FDeviceHozzaferesForm->OnAbortRequest = nullptr;
    FDeviceHozzaferesForm->hide();
    CloseScanDialog();
    const bool wasWired = FNetworkEventsWired;
    UnwireNetworkEvents();
    if (FHartNetworks) {
        FHartNetworks->TerminatedInProgressProcess();
        FHartNetworks->TransportLost(ErrorStr);
    }
    if (wasWired)
        WireNetworkEvents();
    setEnabled(true);
    EnterModemError();
    Error(QString::fromLatin1(kPortDisappearedText));
}

// Connection -------------------------------------------------------------------------------

void TNodeListForm::OpenPortIfNeeded()
{
    TComEngine* engine = Transport();
    if (!engine || PollingInProgress() || engine->Connected())
        return;
    WireTransportEvents();
    engine->Open(true);
}

void TNodeListForm::TryConnectToCommunicationPort()
{
    if (FErrorModem)
        LeaveModemError();
    OpenPortIfNeeded();
    TComEngine* engine = Transport();
    if (engine && engine->Connected()) {
        Action_Connect->setEnabled(false);
        Action_Disconnect->setEnabled(true);
    } else if (engine && !PollingInProgress()) {
        Warning(QString::fromLatin1(kCouldNotOpenPortText));
    }
}

void TNodeListForm::DisconnectFromCommunicationPort()
{
    const QString text = tr("You can not disconnect because the polling is progressing now!");
    if (PollingInProgress() || (FHartNetworks && FHartNetworks->GetSystemStatus() != sys_stat_IDLE)) {
        Warning(text);
        return;
    }
    if (TComEngine* engine = Transport())
        engine->Close();
    Action_Connect->setEnabled(true);
    Action_Disconnect->setEnabled(false);
    SetPollingActionEnabled(false);
}

// Modem-error state -------------------------------------------------------------------------

void TNodeListForm::SetEnableDisableFormAtModemError(bool aFormEnabled)
{
    if (aFormEnabled)
        LeaveModemError();
    else
        EnterModemError();
}

void TNodeListForm::EnterModemError()
{
    if (FHartNetworks) {
        FHartNetworks->TerminatedInProgressProcess();
        FHartNetworks->HideAllDeviceMeroAblak();
        for (int row = 0; row < RowCount(); ++row)
            FDeviceListView->topLevelItem(row)->setCheckState(dlc_No, Qt::Unchecked);
        FHartNetworks->CloseAllDeviceTrendAblak(false);
    }
    for (QAction* a : {Action_DeviceDetecting, Action_DeviceDetectingAll, Action_PollingStartStop,
                       Action_DeviceSettings, Action_DeviceUserCalibration, Action_TrendWindowOn,
                       Action_TrendWindowClose, Action_AllTrendWindowOn, Action_AllTrendWindowClose,
                       Action_ShowDeviceEchoMapWindow})
        a->setEnabled(false);
    Action_PollingStartStop->setChecked(false);
    FErrorModem = true;
    FDeviceListView->setEnabled(false);
    FDeviceListView->setStyleSheet(FDeviceListView->styleSheet()
                                   + QStringLiteral(" QTreeView { background: #a0a0a0; }"));
    for (int row = 0; row < RowCount(); ++row)
        RepaintRow(row);
    if (TComEngine* engine = Transport())
        engine->Close();
    Action_NodeSettings->setEnabled(true);
    Action_Connect->setEnabled(true);
    Action_Disconnect->setEnabled(true);
}

void TNodeListForm::LeaveModemError()
{
    if (!FErrorModem)
        return;
    FErrorModem = false;
    for (int row = 0; row < RowCount(); ++row)
        FDeviceListView->topLevelItem(row)->setText(dlc_Status, QString());
    Action_DeviceDetecting->setEnabled(true);
    Action_DeviceDetectingAll->setEnabled(true);
    Action_NodeSettings->setEnabled(true);
    Action_DeviceSettings->setEnabled(RowCount() > 0);
    FDeviceListView->setEnabled(true);
    QString sheet = FDeviceListView->styleSheet();
    sheet.remove(QStringLiteral(" QTreeView { background: #a0a0a0; }"));
    FDeviceListView->setStyleSheet(sheet);
    for (int row = 0; row < RowCount(); ++row)
        RepaintRow(row);
}

// Detection ---------------------------------------------------------------------------------

void TNodeListForm::NodeDetectStart()
{
    if (!Action_DeviceDetecting->isEnabled() || !FHartNetworks || FHartNetworks->DetectingIsProgress())
        return;
    const TSystemStatus status = FHartNetworks->GetSystemStatus();
    if (status == sys_stat_RecordingNormalMode || status == sys_stat_RecordingSilentMode)
        return;
    DeviceDetecting(false);
}

void TNodeListForm::DeviceDetecting(bool all)
{
    CancelCellEdit();
    if (!FHartNetworks)
        return;
    FHartNetworks->HideAllDeviceMeroAblak();
    SetPollingActionEnabled(false);
    ClearDeviceList();
    WireNetworkEvents();
    Action_StopDeviceDetecting->setEnabled(true);
    TComEngine* engine = Transport();
    if (engine && !engine->Connected())
        OpenPortIfNeeded();
    if (!engine || !engine->Connected()) {
        Action_StopDeviceDetecting->setEnabled(false);
        Warning(QString::fromLatin1(kCouldNotOpenPortText));
        return;
    }
    const TNodeNetworkSettingsHolder& s = *FMyNodeNetworkSettings;
    TNetworkStartResult result;
    if (all)
        result = FHartNetworks->Detect(s.GetAktMaxSAddressByFullRangeSettings());
    else if (s.SpecialDetectOn())
        result = FHartNetworks->SpecialDetect(s.MaxRetryCount(), s.OnlyFirstDetect(), s.SDStartAddress(),
                                              s.SDEndAddress(), false);
    else
        result = FHartNetworks->Detect(s.GetAktMaxSAddressBy());
    if (result != nsr_Started) {
        // A refused start raises no end event: put the window back as it was.
        Action_StopDeviceDetecting->setEnabled(false);
        CloseScanDialog();
        setEnabled(true);
        AfterDetectActions();
        NodeLog(tr("Detection could not start (the network is busy or the range is wrong)."), LogClass_Warning);
    }
}

void TNodeListForm::StopDeviceDetecting()
{
    if (FHartNetworks && FHartNetworks->DetectingIsProgress())
        FHartNetworks->DetectCancel();
}

void TNodeListForm::DeviceSearchingStart(int position, bool SpecialDetectModeOn)
{
    NodeLog(SpecialDetectModeOn ? tr("Detection process started... (Advanced detection mode...)")
                                : tr("Detection process started..."));
    FScanningNetworkForm->setWindowTitle(tr("Scanning network...") + QStringLiteral(" (") + NodeText(FMyID, FComNev)
                                         + QStringLiteral(")"));
    QPointer<TBaseHARTNetwork> net(FHartNetworks);
    FScanningNetworkForm->OnAbortNetworkScanning = [net](QObject*) {
        if (net)
            net->DetectCancel();
    };
    FScanningNetworkForm->InitState(FHartNetworks->AktMaxDetectIndex());
    FScanningNetworkForm->UpdateLabelsAndProgressBar(tr("Detecting...  Short address: ") + QString::number(position),
                                                     position, 0);
    FScanningNetworkForm->ShowFormCenterOnOwner();
    FScanningNetworkForm->show();
    FScanningNetworkForm->raise();
    setEnabled(false);
    // The dialog is our child: keep it usable while the window is disabled.
    FScanningNetworkForm->setEnabled(true);
    for (QAction* a : {Action_NodeSettings, Action_PollingStartStop, Action_LogWindowOnOff, Action_AllMeasWindowOn,
                       Action_AllMeasWindowClose, Action_SelectInvertMeasWindow, Action_ShowDeviceStatusWindow,
                       Action_DeviceSettings, Action_DeviceUserCalibration, Action_TrendWindowOn,
                       Action_TrendWindowClose, Action_AllTrendWindowOn, Action_AllTrendWindowClose,
                       Action_ShowDeviceEchoMapWindow, Action_CloseEchoMapWindow})
        a->setEnabled(false);
    Action_PollingStartStop->setChecked(false);
    Action_TrendWindowOn->setChecked(false);
    FTrendExists = false;
}

void TNodeListForm::DeviceSearchingProgress(int position, int, TFoundTypes FoundedDevice, const QString& aProgressMsg)
{
    if (!aProgressMsg.isEmpty()) {
        FScanningNetworkForm->UpdateLabels(aProgressMsg);
        return;
    }
    QString word;
    int cell = 0;
    switch (FoundedDevice) {
    case f_searching: break;
    case f_found: word = tr("Device found"); cell = 2; break;
    case f_notfound: word = tr("Device Not found"); cell = 1; break;
    case f_notfound_searching_next: word = tr("not found, go to next"); cell = 1; break;
    case f_found_searching_next: word = tr("found, go to next"); cell = 2; break;
    case f_found_but_not_supported: word = tr("Device found, not supported"); cell = 1; break;
    }
    FScanningNetworkForm->UpdateLabelsAndProgressBar(
        tr("Detecting...  Short address: ") + QString::number(position) + QStringLiteral(", ") + word, position, cell);
    if (FEnabledAddNewDevToLVOnFly && FoundedDevice == f_found && FHartNetworks)
        AddDeviceToList(FHartNetworks->DeviceCount() - 1);
}

void TNodeListForm::CloseScanDialog()
{
    if (!FScanningNetworkForm)
        return;
    FScanningNetworkForm->hide();
    FScanningNetworkForm->OnAbortNetworkScanning = nullptr;
}

void TNodeListForm::AfterDetectActions()
{
    Action_DeviceDetecting->setEnabled(!FErrorModem);
    Action_DeviceDetectingAll->setEnabled(!FErrorModem);
    Action_NodeSettings->setEnabled(true);
    Action_LogWindowOnOff->setEnabled(FLogForm != nullptr);
    UpdateEmptyListActions();
    SetPollingActionEnabled(AnyRowChecked());
    DeviceListSelectionChanged();
}

void TNodeListForm::DetectFinished(int count, bool byUser)
{
    Action_StopDeviceDetecting->setEnabled(false);
    CloseScanDialog();
    setEnabled(true);
    AfterDetectActions();
    if (OnDeviceDetectEnd)
        OnDeviceDetectEnd(this, FMyID, count);
    NodeLog(byUser ? Format(tr("Detection aborted by the User, the number of devices found: %d"), {count})
                   : Format(tr("Detection process is complete, the number of devices found: %d"), {count}));
    if (count > 0) {
        FillDeviceList(count);
        AfterDetectActions();
        if (FAutomatikDeviceTagAndMessageOn && FHartNetworks)
            FHartNetworks->GetTagsMessage();
    }
}

void TNodeListForm::ErrorByDeviceDetect(int, const QString& ErrorMsg, bool process_end)
{
    if (!process_end)
        return;
    Action_StopDeviceDetecting->setEnabled(false);
    CloseScanDialog();
    setEnabled(true);
    AfterDetectActions();
    if (OnDeviceDetectEnd)
        OnDeviceDetectEnd(this, FMyID, FHartNetworks ? FHartNetworks->DeviceCount() : 0);
    NodeLog(Format(tr("Detection process is aborted! Error while searching: %s"), {ErrorMsg}));
    Error(ErrorMsg);
    setEnabled(true);
}

// The device list ---------------------------------------------------------------------------

int TNodeListForm::RowCount() const
{
    return FDeviceListView->topLevelItemCount();
}

QString TNodeListForm::CellText(int row, TDeviceListColumn column) const
{
    const QTreeWidgetItem* item = FDeviceListView->topLevelItem(row);
    return item ? item->text(column) : QString();
}

TDeviceRowState TNodeListForm::RowState(int row) const
{
    const QTreeWidgetItem* item = FDeviceListView->topLevelItem(row);
    return item ? TDeviceRowState(item->data(dlc_No, kRowStateRole).toInt()) : drs_None;
}

bool TNodeListForm::RowChecked(int row) const
{
    const QTreeWidgetItem* item = FDeviceListView->topLevelItem(row);
    return item && item->checkState(dlc_No) == Qt::Checked;
}

void TNodeListForm::SetRowChecked(int row, bool checked)
{
    if (QTreeWidgetItem* item = FDeviceListView->topLevelItem(row))
        item->setCheckState(dlc_No, checked ? Qt::Checked : Qt::Unchecked);
}

bool TNodeListForm::AnyRowChecked() const
{
    for (int row = 0; row < RowCount(); ++row)
        if (RowChecked(row))
            return true;
    return false;
}

bool TNodeListForm::IsUsableRow(int row) const
{
    const TDeviceRowState state = RowState(row);
    return row >= 0 && row < RowCount() && (state == drs_Valid || state == drs_ZeroDevIDAllowed) && FHartNetworks
        && FHartNetworks->GetDevice(row);
}

int TNodeListForm::SelectedRow() const
{
    const QList<QTreeWidgetItem*> selected = FDeviceListView->selectedItems();
    return selected.isEmpty() ? -1 : FDeviceListView->indexOfTopLevelItem(selected.front());
}

void TNodeListForm::FocusList()
{
    if (isVisible() && isEnabled())
        FDeviceListView->setFocus();
}

void TNodeListForm::ClearDeviceList()
{
    FFillingList = true;
    FDeviceListView->clear();
    FFillingList = false;
    FDeviceNum = 0;
    UpdateEmptyListActions();
}

void TNodeListForm::FillDeviceList(int count)
{
    if (FEnabledAddNewDevToLVOnFly)
        ClearDeviceList();
    for (int i = 0; i < count; ++i) {
        AddDeviceToList(i);
        RefreshDeviceRow(i);
    }
}

TDeviceRowState TNodeListForm::IdentityRowState(THART_Generic* engine) const
{
    if (!engine)
        return drs_InvalidDevID;
    if (engine->DeviceIdentData()->DevID() != 0)
        return drs_Valid;
    return engine->DevIDIsPossibleZeroModeOn() ? drs_ZeroDevIDAllowed : drs_InvalidDevID;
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
    FFillingList = true;
    auto* item = new QTreeWidgetItem;
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
    item->setText(dlc_No, QString::number(FDeviceNum + 1));
    item->setText(dlc_Address, QString::number(dev.Saddress));
    item->setText(dlc_Factory, GetFactoryStrByID(dev.DevFactID, dev.DevTypeID));
    item->setText(dlc_DeviceTypeID, Two(dev.DevTypeID));
    item->setText(dlc_DeviceID, Hex6(dev.DevID));
    item->setCheckState(dlc_No, dev.Enabled ? Qt::Checked : Qt::Unchecked);
    FDeviceListView->addTopLevelItem(item);
    const int row = RowCount() - 1;
    ++FDeviceNum;
    if (dev.DevID != 0) {
        SetRowState(row, drs_Valid);
    } else {
        item->setText(dlc_Status, QString::fromLatin1(kInvalidDevIDText));
        SetRowState(row, engine->DevIDIsPossibleZeroModeOn() ? drs_ZeroDevIDAllowed : drs_InvalidDevID);
    }
    FFillingList = false;
    const QString text = tr("Add Device to list and create device object: ")
        + Format(QStringLiteral("saddr: %d; type: %d; DeviceId: %d"), {int(dev.Saddress), int(dev.DevTypeID), int(dev.DevID)});
    if (dev.DevID != 0)
        NodeLog(text);
    else
        NodeLog(text + QStringLiteral(" --> ") + QString::fromLatin1(kInvalidDevIDText), LogClass_Warning);
    UpdateEmptyListActions();
    if (OnAddDeviceToNode)
        OnAddDeviceToNode(this, FMyID, index, engine->Tag(), dev, uint8_t(FHartNetworks->DeviceCount()), QString());
}

void TNodeListForm::RefreshDeviceRow(int index)
{
    QTreeWidgetItem* item = FDeviceListView->topLevelItem(index);
    if (!item || !FHartNetworks)
        return;
    THART_Generic* engine = FHartNetworks->GetDevice(index);
    if (!engine) {
        SetRowState(index, drs_InvalidDevID);
        return;
    }
    const TDeviceIdentData* ident = engine->DeviceIdentData();
    FFillingList = true;
    item->setText(dlc_Address, QString::number(ident->ShortAddress()));
    item->setText(dlc_DeviceID, Hex6(ident->DevID()));
    item->setText(dlc_Tag, engine->Tag());
    item->setText(dlc_Descriptor, engine->Descriptor());
    const QDate date = DateTimeToQt(engine->Date()).date();
    item->setText(dlc_Date, engine->Date() > 0 && date.isValid() ? QLocale().toString(date, QLocale::ShortFormat) : QString());
    item->setText(dlc_Message, engine->Message());
    FFillingList = false;
    SetRowState(index, IdentityRowState(engine));
    SetRowStatusText(index, engine->HARTErrorStr());
}

void TNodeListForm::SetRowStatusText(int row, const QString& text)
{
    QTreeWidgetItem* item = FDeviceListView->topLevelItem(row);
    if (!item)
        return;
    QString shown = text;
    if (RowState(row) == drs_ZeroDevIDAllowed)
        shown = text + QStringLiteral(" ") + tr("BUT") + QStringLiteral(" ") + QString::fromLatin1(kInvalidDevIDText);
    if (item->text(dlc_Status) == shown)
        return;
    FFillingList = true;
    item->setText(dlc_Status, shown);
    FFillingList = false;
}

void TNodeListForm::SetRowState(int row, TDeviceRowState state)
{
    QTreeWidgetItem* item = FDeviceListView->topLevelItem(row);
    if (!item || RowState(row) == state)
        return;
    FFillingList = true;
    item->setData(dlc_No, kRowStateRole, int(state));
    FFillingList = false;
    RepaintRow(row);
}

void TNodeListForm::RepaintRow(int row)
{
    QTreeWidgetItem* item = FDeviceListView->topLevelItem(row);
    if (!item)
        return;
    const TDeviceRowState state = RowState(row);
    FFillingList = true;
    for (int c = dlc_Address; c < dlc_Count; ++c) {
        QBrush background;
        QBrush foreground;
        if (FErrorModem) {
            background = FDeviceListView->palette().base();
        } else if (state == drs_InvalidDevID || state == drs_ZeroDevIDAllowed) {
            background = (c == dlc_Status || c == dlc_DeviceID) ? QBrush(Qt::red) : QBrush(QColor(0xC0, 0xC0, 0xC0));
            foreground = QBrush(Qt::black);
        } else if (state == drs_AddressConflict) {
            background = QBrush(Qt::yellow);
            foreground = QBrush(Qt::black);
        }
        item->setBackground(c, background);
        item->setForeground(c, foreground);
    }
    FFillingList = false;
}

void TNodeListForm::SetRowStateEx(int row, int kind)
{
    QTreeWidgetItem* item = FDeviceListView->topLevelItem(row);
    if (!item)
        return;
    switch (kind) {
    case drs_Valid:
        SetRowState(row, drs_Valid);
        FFillingList = true;
        item->setText(dlc_Status, QString());
        FFillingList = false;
        break;
    case drs_InvalidDevID:
    case drs_ZeroDevIDAllowed: SetRowState(row, TDeviceRowState(kind)); break;
    case drs_AddressConflict:
        SetRowChecked(row, false);
        SetRowState(row, drs_AddressConflict);
        FFillingList = true;
        item->setText(dlc_Status, tr("Error! \"Polling Address\" conflict!"));
        FFillingList = false;
        break;
    default: break;
    }
}

int TNodeListForm::FindRowWithAddress(const QString& address, int exceptRow) const
{
    for (int row = 0; row < RowCount(); ++row) {
        if (row == exceptRow || row == FAktEditedDeviceIndex)
            continue;
        const TDeviceRowState state = RowState(row);
        if (state == drs_InvalidDevID || state == drs_ZeroDevIDAllowed)
            continue;
        if (CellText(row, dlc_Address) == address)
            return row;
    }
    return -1;
}

void TNodeListForm::CheckAddressConflicts(int editedIndex)
{
    QString edited;
    if (editedIndex != -1 && RowState(editedIndex) != drs_InvalidDevID) {
        SetRowStateEx(editedIndex, drs_Valid);
        edited = CellText(editedIndex, dlc_Address);
    }
    if (FAktEditedOtherDevIndex != -1 && RowState(FAktEditedOtherDevIndex) != drs_InvalidDevID)
        SetRowStateEx(FAktEditedOtherDevIndex, drs_AddressConflict);
    if (editedIndex != -1 && !edited.isEmpty())
        for (int row = 0; row < RowCount(); ++row)
            if (row != editedIndex && CellText(row, dlc_Address) == edited) {
                SetRowStateEx(row, drs_AddressConflict);
                SetRowStateEx(editedIndex, drs_AddressConflict);
            }
    for (int row = 0; row < RowCount(); ++row) {
        if (row == editedIndex || row == FAktEditedOtherDevIndex)
            continue;
        const int found = FindRowWithAddress(CellText(row, dlc_Address), row);
        if (found >= 0) {
            if (RowState(row) == drs_Valid && RowState(found) == drs_Valid)
                SetRowStateEx(row, drs_AddressConflict);
        } else if (RowState(row) == drs_AddressConflict) {
            SetRowStateEx(row, drs_Valid);
        }
    }
    FAktEditedDeviceIndex = -1;
    FAktEditedOtherDevIndex = -1;
}

void TNodeListForm::UpdateEmptyListActions()
{
    const bool rows = RowCount() > 0;
    for (QAction* a : {Action_AllMeasWindowOn, Action_AllMeasWindowClose, Action_SelectInvertMeasWindow,
                       Action_AllTrendWindowOn, Action_AllTrendWindowClose})
        a->setEnabled(rows && !FErrorModem);
    Action_ClearAllDeviceCounters->setEnabled(rows && !PollingInProgress());
    if (!rows) {
        Action_DeviceSettings->setEnabled(false);
        Action_ShowDeviceStatusWindow->setEnabled(false);
    }
}

void TNodeListForm::DeviceListSelectionChanged()
{
    const int row = SelectedRow();
    const bool usable = IsUsableRow(row) && !FErrorModem && isEnabled();
    const bool devSettings = usable && !PollingInProgress();
    Action_DeviceSettings->setEnabled(devSettings);
    Action_DeviceUserCalibration->setEnabled(devSettings && FHartNetworks->DeviceCalibrateIsEnabled(row));
    Action_ClearSelectedDeviceCounters->setEnabled(devSettings);
    TDev_HartGeneric* node = usable ? FHartNetworks->GetDevice_(row) : nullptr;
    Action_ShowDeviceStatusWindow->setEnabled(node && node->IsDeviceHasStatusWindow());
    Action_ShowDeviceEchoMapWindow->setEnabled(node && node->IsDeviceHasEchoMapWindow() && !PollingInProgress());
    Action_CloseEchoMapWindow->setEnabled(Action_ShowDeviceEchoMapWindow->isEnabled());
    RefreshTrendActions();
}

void TNodeListForm::RefreshTrendActions()
{
    const int row = SelectedRow();
    TDev_HartGeneric* node = IsUsableRow(row) && !FErrorModem ? FHartNetworks->GetDevice_(row) : nullptr;
    IDevTrendWindow* trend = node ? node->DeviceTrendWin() : nullptr;
    Action_TrendWindowOn->setEnabled(node != nullptr);
    Action_TrendWindowOn->setChecked(trend && trend->Visible());
    FTrendExists = trend != nullptr;
    Action_TrendWindowClose->setEnabled(Action_TrendWindowOn->isEnabled() && FTrendExists);
}

void TNodeListForm::RefreshPollingEnabled()
{
    SetPollingActionEnabled(AnyRowChecked()
                            || (FHartNetworks && (FHartNetworks->MeasWindowNumbers() > 0
                                                  || FHartNetworks->VisibleTrendWindowNumbers() > 0)));
}

void TNodeListForm::TrendWindowOn()
{
    CancelCellEdit();
    const int row = SelectedRow();
    if (IsUsableRow(row))
        FHartNetworks->ShowDeviceTrendAblak(row);
    RefreshPollingEnabled();
    RefreshTrendActions();
}

void TNodeListForm::TrendWindowClose()
{
    CancelCellEdit();
    const int row = SelectedRow();
    if (IsUsableRow(row))
        FHartNetworks->CloseDeviceTrendAblak(row, true);
    RefreshPollingEnabled();
    RefreshTrendActions();
}

void TNodeListForm::AllTrendWindowOn()
{
    CancelCellEdit();
    for (int row = 0; row < RowCount(); ++row)
        if (IsUsableRow(row))
            FHartNetworks->ShowDeviceTrendAblak(row);
    RefreshPollingEnabled();
    RefreshTrendActions();
}

void TNodeListForm::AllTrendWindowClose()
{
    CancelCellEdit();
    if (FHartNetworks)
        FHartNetworks->CloseAllDeviceTrendAblak(true);
    RefreshPollingEnabled();
    RefreshTrendActions();
}

void TNodeListForm::ShowDeviceEchoMapWindow()
{
    CancelCellEdit();
    const int row = SelectedRow();
    if (!IsUsableRow(row))
        return;
    if (!FHartNetworks->IsDeviceEchoMapSupported(row)) {
        Warning(tr("Attention! The echo diagram reading and drawing function is not supported on this unit!\r\n"
                   "Please upgrade your device to use this feature!"));
        return;
    }
    FHartNetworks->ShowDeviceEchoMapAblak(row);
}

void TNodeListForm::CloseEchoMapWindow()
{
    CancelCellEdit();
    const int row = SelectedRow();
    if (IsUsableRow(row))
        FHartNetworks->CloseDeviceEchoMapAblak(row, true);
}

// Measuring windows and polling --------------------------------------------------------------

void TNodeListForm::ListItemChanged(QTreeWidgetItem* item, int column)
{
    if (FFillingList || column != dlc_No)
        return;
    const int row = FDeviceListView->indexOfTopLevelItem(item);
    const bool checked = item->checkState(dlc_No) == Qt::Checked;
    if (checked == item->data(dlc_No, Qt::UserRole).toBool())
        return;
    item->setData(dlc_No, Qt::UserRole, checked);
    if (!IsUsableRow(row)) {
        if (checked) {
            FFillingList = true;
            item->setCheckState(dlc_No, Qt::Unchecked);
            item->setData(dlc_No, Qt::UserRole, false);
            FFillingList = false;
        }
        return;
    }
    SetMeasWindowState(row, checked);
}

QPoint TNodeListForm::MeasWindowPosition() const
{
    const QWidget* top = window();
    const QRect r = top ? top->frameGeometry() : QRect(0, 0, 240, 260);
    return {r.left() + (r.width() - 240) / 2, r.top() + (r.height() - 260) / 2};
}

void TNodeListForm::SetMeasWindowState(int index, bool on)
{
    if (RowCount() > 0 && index >= 0 && FHartNetworks) {
        if (!on) {
            FHartNetworks->HideDeviceMeroAblak(index);
        } else if (PollingInProgress()) {
            const QPoint p = MeasWindowPosition();
            FHartNetworks->ShowDeviceMeroAblak(index, p.x(), p.y());
        }
        if (OnDeviceMeasWinChangeCheckedState)
            OnDeviceMeasWinChangeCheckedState(this, FMyID, index, on);
    }
    const bool trends = FHartNetworks && FHartNetworks->VisibleTrendWindowNumbers() > 0;
    SetPollingActionEnabled(AnyRowChecked() || trends);
}

void TNodeListForm::MeasWindowOnOFF(int dev_ID, bool on_off)
{
    if (RowCount() > 0 && dev_ID >= 0 && dev_ID < RowCount())
        SetRowChecked(dev_ID, on_off);
    if (!AnyRowChecked() && FHartNetworks) {
        if (PollingInProgress())
            FHartNetworks->DevicesPollingStop();
        FHartNetworks->HideAllDeviceMeroAblak();
        SetPollingActionEnabled(false);
    }
}

void TNodeListForm::SetPollingActionEnabled(bool on)
{
    Action_PollingStartStop->setEnabled(on && !FErrorModem);
    if (!on)
        Action_PollingStartStop->setChecked(false);
}

void TNodeListForm::UncheckPolling()
{
    Action_PollingStartStop->setChecked(false);
    Action_DeviceDetecting->setEnabled(!FErrorModem);
    Action_DeviceDetectingAll->setEnabled(Action_DeviceDetecting->isEnabled());
    Action_NodeSettings->setEnabled(true);
}

void TNodeListForm::PollingStartStop()
{
    CancelCellEdit();
    if (!FHartNetworks)
        return;
    TComEngine* engine = Transport();
    if (engine && !engine->Connected()) {
        OpenPortIfNeeded();
        if (!engine->Connected()) {
            Action_PollingStartStop->setChecked(false);
            Warning(QString::fromLatin1(kCouldNotOpenPortText));
            return;
        }
    }
    if (PollingInProgress()) {
        FHartNetworks->DevicesPollingStop();
        UncheckPolling();
        DeviceListSelectionChanged();
        return;
    }
    WireNetworkEvents();
    const QPoint p = MeasWindowPosition();
    for (int row = 0; row < RowCount(); ++row)
        if (RowChecked(row))
            FHartNetworks->ShowDeviceMeroAblak(row, p.x(), p.y());
    const bool started = FHartNetworks->DevicesPollingOn_ATMeasWindowMode();
    Action_PollingStartStop->setChecked(started);
    if (started)
        for (QAction* a : {Action_DeviceDetecting, Action_DeviceDetectingAll, Action_DeviceSettings,
                           Action_DeviceUserCalibration, Action_NodeSettings, Action_ShowDeviceEchoMapWindow,
                           Action_CloseEchoMapWindow})
            a->setEnabled(false);
}

void TNodeListForm::PollingStarted()
{
    if (!Action_PollingStartStop->isChecked())
        Action_PollingStartStop->setChecked(true);
    for (QAction* a : {Action_DeviceDetecting, Action_DeviceDetectingAll, Action_DeviceSettings,
                       Action_DeviceUserCalibration, Action_NodeSettings, Action_ShowDeviceEchoMapWindow,
                       Action_CloseEchoMapWindow})
        a->setEnabled(false);
}

void TNodeListForm::PollingEnded()
{
    Action_PollingStartStop->setChecked(false);
    RefreshPollingEnabled();
    UncheckPolling();
    DeviceListSelectionChanged();
    SetStatusPanel(2, QString());
}

void TNodeListForm::PollingError(const QString& ErrorMsg, int dev_id)
{
    if (ErrorMsg != QLatin1String("Error: 0 byte send (@send)!"))
        SetRowStatusText(dev_id, ErrorMsg);
    if (TDev_HartGeneric* node = FHartNetworks ? FHartNetworks->GetDevice_(dev_id) : nullptr)
        if (IDevMeasWindow* w = node->DeviceMeasWin())
            w->SetDeviceErrorModeOn(true);
}

void TNodeListForm::PollingNoMoreError(int dev_id)
{
    if (TDev_HartGeneric* node = FHartNetworks ? FHartNetworks->GetDevice_(dev_id) : nullptr)
        if (IDevMeasWindow* w = node->DeviceMeasWin())
            w->SetDeviceErrorModeOn(false);
}

void TNodeListForm::PollingProgress(int devIndex, int cmdIndex, int state)
{
    TDev_HartGeneric* node = FHartNetworks ? FHartNetworks->GetDevice_(devIndex) : nullptr;
    if (node) {
        if (IDevMeasWindow* w = node->DeviceMeasWin())
            w->RefreshPollingState(state);
        if (IDevTrendWindow* t = node->DeviceTrendWin())
            t->UpdateMeasValues(state);
    }
    const QString tag = node ? node->DeviceHARTEngine()->Tag() : QString();
    auto wait = [cmdIndex] {
        const int ms = qMax(0, cmdIndex);
        return QStringLiteral("%1:%2.%3,%4")
            .arg(ms / 3600000)
            .arg(Two(ms / 60000 % 60), Two(ms / 1000 % 60))
            .arg(ms / 100 % 10);
    };
    QString text;
    if (state < 3)
        text = tr("Polling progress...  %1, %2").arg(tag).arg(state);
    else if (state == 9)
        text = tr("Polling progress...  %1, wait next cmd (%2)").arg(tag, wait());
    else if (state == 10)
        text = tr("Polling progress...  %1, wait next device (%2)").arg(tag, wait());
    else if (state == 11)
        text = tr("Polling progress...  %1, wait next cycle time (%2)").arg(tag, wait());
    SetStatusPanel(2, text);
}

void TNodeListForm::PollingMaxTimer(uint32_t remaining, bool elapsed, bool global)
{
    if (!FHartNetworks || !global || FHartNetworks->PollingUserMaxTimerActive()
        || !FHartNetworks->PollingSystemMaxTimerActive())
        return;
    SetStatusPanel(3, elapsed ? QString() : tr("Polling Max Timer Active! - Remaining time: %1").arg(SecToHMSStr(remaining)));
}

// Device events ------------------------------------------------------------------------------

int TNodeListForm::RowOfEngine(const THART_Generic* engine) const
{
    if (!engine || !FHartNetworks)
        return -1;
    for (int i = 0; i < FHartNetworks->DeviceCount(); ++i)
        if (FHartNetworks->GetDevice(i) == engine)
            return i;
    return -1;
}

void TNodeListForm::DeviceChanged(THART_Generic* Device)
{
    const int row = RowOfEngine(Device);
    QTreeWidgetItem* item = FDeviceListView->topLevelItem(row);
    if (!item)
        return;
    FFillingList = true;
    switch (Device->CmdReceived()) {
    case 6:
        item->setText(dlc_Address, QString::number(Device->DeviceIdentData()->ShortAddress()));
        FFillingList = false;
        CheckAddressConflicts(FAktEditedDeviceIndex);
        FFillingList = true;
        break;
    case 12:
    case 17: item->setText(dlc_Message, Device->Message()); break;
    case 131:
    case 132:
        FFillingList = false;
        UpdateFlatParameter(row, Device);
        FFillingList = true;
        break;
    case 13:
    case 18: {
        item->setText(dlc_Tag, Device->Tag());
        item->setText(dlc_Descriptor, Device->Descriptor());
        const QDate date = DateTimeToQt(Device->Date()).date();
        item->setText(dlc_Date, Device->Date() > 0 && date.isValid() ? QLocale().toString(date, QLocale::ShortFormat) : QString());
        break;
    }
    default: break;
    }
    FFillingList = false;
    // A conflict found just now stays readable.
    if (RowState(row) != drs_AddressConflict)
        SetRowStatusText(row, Device->HARTErrorStr());
}

TParameterItem* TNodeListForm::FlatParameterOf(int row, const THART_Generic* Device) const
{
    const auto* zor = dynamic_cast<const THART_ZorGeneric*>(Device);
    TDev_HartGeneric* node = FHartNetworks ? FHartNetworks->GetDevice_(row) : nullptr;
    if (!zor || !node || !node->DeviceParameterHolder())
        return nullptr;
    return node->DeviceParameterHolder()->Parameters()->GetItemByPID(zor->LastRDWRIndex());
}

void TNodeListForm::UpdateFlatParameter(int row, THART_Generic* Device)
{
    TParameterItem* item = FlatParameterOf(row, Device);
    if (!item)
        return;
    const THART_ZorGenericParamItem p = static_cast<THART_ZorGeneric*>(Device)->GetParam(item->ParameterNumberID());
    item->BeginUpdate();
    item->SetValue(float(p.Value));
    item->SetStatus(p.Status);
    item->SetValueUnitDimCode(p.DimCode);
    item->SetValueUnitDim(p.Dim);
    item->SetAttrib(p.Attrib);
    item->EndUpdate();
}

void TNodeListForm::DeviceFrameError(THART_Generic* Device)
{
    const int row = RowOfEngine(Device);
    if (row < 0)
        return;
    const int cmd = Device->CmdTransmitted() & 0xFF;
    if (cmd == 131 || cmd == 132)
        if (TParameterItem* item = FlatParameterOf(row, Device))
            item->SetStatus(Device->HARTErrorStr() != QLatin1String("OK!") && Device->LastFrameErrorStr() == QLatin1String("OK")
                                ? Device->HARTErrorStr()
                                : QStringLiteral("HART: ") + Device->LastFrameErrorStr() + QStringLiteral(" error"));
    SetRowStatusText(row, Device->HARTErrorStr());
}

// Batches ------------------------------------------------------------------------------------

void TNodeListForm::SingleBatchStart(uint8_t, uint8_t dev_batch_count_num, TSystemStatus SystemStatus)
{
    TDeviceHozzaferesForm* d = FDeviceHozzaferesForm;
    d->SetProgressBarState(dev_batch_count_num, dev_batch_count_num != 0);
    d->SetCancelAbortGombVisible(true);
    d->setWindowTitle(QStringLiteral("Node [%1]").arg(Two(FMyID)));
    d->SetMessageStr(QString());
    QPointer<TBaseHARTNetwork> net(FHartNetworks);
    d->OnAbortRequest = [net](QObject*) {
        if (net)
            net->CancelSingleBatch();
    };
    switch (SystemStatus) {
    case sys_stat_GetDevSTATUS: d->SetMessageTitle(tr("The device status query...")); break;
    case sys_stat_GETParams:
    case sys_stat_ReadSettings: d->SetMessageTitle(tr("Device parameters, settings reading...")); break;
    case sys_stat_SendParams: d->SetMessageTitle(tr("Downloading the device settings...")); break;
    default: d->SetMessageTitle(QString()); break;
    }
    d->FormRepozToOwnerFormPoz(this, fp_Center);
    d->ShowProgress();
    setEnabled(false);
    d->setEnabled(true);
}

void TNodeListForm::SingleBatchProgress(bool query, uint8_t Dev_index_send_cmd, uint8_t dev_batch_count_num,
                                        uint8_t akt_bacth_index, uint8_t SendedRecivedCMD)
{
    if (query) {
        FDeviceHozzaferesForm->UpdateProgressbarMax(dev_batch_count_num);
        return;
    }
    THART_Generic* engine = FHartNetworks ? FHartNetworks->GetDevice(Dev_index_send_cmd) : nullptr;
    const QString text = QStringLiteral("Device: %1 [%2], %3")
                             .arg(Two(Dev_index_send_cmd + 1), Hex6(engine ? engine->DeviceIdentData()->DevID() : 0),
                                  engine ? engine->GetCommandNameStr(SendedRecivedCMD) : QString());
    FDeviceHozzaferesForm->UpdateForm(text, akt_bacth_index + 1, dev_batch_count_num);
}

void TNodeListForm::BatchCancelQuery(bool& EnabledCancel)
{
    if (!FDeviceHozzaferesForm->GetCancelAbortGombVisible())
        return;
    EnabledCancel = Ask(mk_Question, tr("Are you sure the process terminated?"),
                        mb_Yes | mb_No, mb_No)
        == mb_Yes;
}

void TNodeListForm::BatchEnd()
{
    FDeviceHozzaferesForm->hide();
    FDeviceHozzaferesForm->OnAbortRequest = nullptr;
    setEnabled(true);
    FocusList();
    DeviceListSelectionChanged();
}

void TNodeListForm::SingleBatchError(const QString& ErrorMsg, TRetryErrorMode& RetryReSendMode)
{
    const QString text = tr("Error: ") + ErrorMsg;
    if (RetryReSendMode == rt_errMode_immediately_end_process) {
        Error(ErrorMsg == QLatin1String("INWRITE PROTECT!")
                  ? tr("The device is password protected!\r\nThe given password is wrong, enter the correct password and try again!")
                  : text);
        return;
    }
    if (RetryReSendMode == rt_errMode_Next) {
        const auto answer = Ask(mk_Error,
                                text + QStringLiteral("\r\n") + tr("Retry, process Cancel, or jump to the next item (Ignore)?"),
                                mb_Cancel | mb_Retry | mb_Ignore, mb_Cancel);
        RetryReSendMode = answer == mb_Retry ? rt_errMode_Retry
            : answer == mb_Ignore            ? rt_errMode_Next
                                                       : rt_errMode_End;
        return;
    }
    const auto answer = Ask(mk_Error, text, mb_Cancel | mb_Retry, mb_Cancel);
    RetryReSendMode = answer == mb_Retry ? rt_errMode_Retry : rt_errMode_End;
}

void TNodeListForm::MultiBatchStart(int dev_batch_count_num)
{
    TDeviceHozzaferesForm* d = FDeviceHozzaferesForm;
    d->SetCancelAbortGombVisible(true);
    d->FormRepozToOwnerFormPoz(this, fp_Center);
    QPointer<TBaseHARTNetwork> net(FHartNetworks);
    d->OnAbortRequest = [net](QObject*) {
        if (net)
            net->CancelMultiBatchProgress();
    };
    d->setWindowTitle(QStringLiteral("Node [%1]").arg(Two(FMyID)));
    d->SetMessageTitle(tr("Reading the devices \"Tag\" processing..."));
    d->SetMessageStr(QString());
    d->SetProgressBarState(dev_batch_count_num, true);
    d->ShowProgress();
    setEnabled(false);
    d->setEnabled(true);
}

void TNodeListForm::MultiBatchProgress(bool query, int Dev_index_send_cmd, int dev_batch_count_num, int aktindexsumnum,
                                       uint8_t SendedRecivedCMD)
{
    if (query) {
        FDeviceHozzaferesForm->UpdateProgressbarMax(dev_batch_count_num);
        return;
    }
    THART_Generic* engine = FHartNetworks ? FHartNetworks->GetDevice(Dev_index_send_cmd) : nullptr;
    const QString text = QStringLiteral("Device: %1 [%2], %3")
                             .arg(Two(Dev_index_send_cmd), Hex6(engine ? engine->DeviceIdentData()->DevID() : 0),
                                  engine ? engine->GetCommandNameStr(SendedRecivedCMD) : QString());
    FDeviceHozzaferesForm->UpdateForm(text, aktindexsumnum, dev_batch_count_num);
}

void TNodeListForm::MultiBatchError(const QString& ErrorMsg, uint8_t ErrorDevIndex, TRetryErrorMode& RetryReSendMode)
{
    if (FHartNetworks && FHartNetworks->GetDevice(ErrorDevIndex))
        SetRowStatusText(ErrorDevIndex, ErrorMsg);
    if (RetryReSendMode == rt_errMode_immediately_end_process) {
        Error(tr("Error: ") + ErrorMsg);
        return;
    }
    // Each button does what it says: Abort ends the run, Retry asks again, Ignore goes on with the next item.
    if (ErrorMsg != QLatin1String("INWRITE PROTECT!")) {
        const auto answer = Ask(mk_Error, ErrorMsg, mb_Abort | mb_Retry | mb_Ignore,
                                mb_Abort);
        RetryReSendMode = answer == mb_Retry ? rt_errMode_Retry
            : answer == mb_Ignore            ? rt_errMode_Next
                                                       : rt_errMode_End;
        return;
    }
    // A wrong password does not get right by asking again: OK ends the run, Ignore skips the device.
    const auto answer = Ask(
        mk_Error,
        tr("The device is password protected!\r\nThe given password is wrong, enter the correct password and try again!"),
        mb_Ok | mb_Ignore, mb_Ok);
    RetryReSendMode = answer == mb_Ignore ? rt_errMode_Next : rt_errMode_End;
}

// Device windows -------------------------------------------------------------------------------

void TNodeListForm::ProgWinShow()
{
    UnwireNetworkEvents();
    for (QAction* a : {Action_DeviceDetecting, Action_DeviceDetectingAll, Action_NodeSettings, Action_DeviceSettings,
                       Action_DeviceUserCalibration, Action_TrendWindowOn, Action_TrendWindowClose,
                       Action_ShowDeviceEchoMapWindow, Action_CloseEchoMapWindow})
        a->setEnabled(false);
    SetPollingActionEnabled(false);
}

void TNodeListForm::ProgWinClose(int DevID)
{
    RefreshDeviceRow(DevID);
    if (FHartNetworks && FHartNetworks->GetDevice(DevID))
        FAktEditedOtherDevIndex = FindRowWithAddress(
            QString::number(FHartNetworks->GetDevice(DevID)->DeviceIdentData()->ShortAddress()), DevID);
    CheckAddressConflicts(FAktEditedDeviceIndex);
    WireNetworkEvents();
    Action_DeviceDetecting->setEnabled(!FErrorModem);
    Action_DeviceDetectingAll->setEnabled(!FErrorModem);
    Action_NodeSettings->setEnabled(true);
    RefreshPollingEnabled();
    DeviceListSelectionChanged();
}

void TNodeListForm::CalWinClose(int DevID)
{
    if (THART_Generic* engine = FHartNetworks ? FHartNetworks->GetDevice(DevID) : nullptr)
        engine->ClearTxRxCounter();
    RefreshDeviceRow(DevID);
    WireNetworkEvents();
}

// Node settings ---------------------------------------------------------------------------------

void TNodeListForm::NodeSettings()
{
    CancelCellEdit();
    if (PollingInProgress()) {
        FHartNetworks->DevicesPollingStop();
        UncheckPolling();
    }
    TComEngine* engine = Transport();
    if (!RunNodeSettingsDialog || !engine)
        return;
    TNodeSettingsDialogRequest request;
    request.NodeID = FMyID;
    if (engine->CHModbusSettings())
        FMyNodeNetworkSettings->SetModBusSettings(engine->CHModbusSettings());
    // The dialog works on a copy: a cancelled dialog leaves the node's settings untouched.
    TNodeNetworkSettingsHolder working;
    working.Assign(FMyNodeNetworkSettings.get());
    request.Settings = &working;
    request.SelectedPort = engine->Port();
    if (engine->ComMode() == tComM_BluetoothBLE) {
        FDeviceHozzaferesForm->SetCancelAbortGombVisible(false);
        FDeviceHozzaferesForm->SetProgressBarState(0, false);
        FDeviceHozzaferesForm->SetMessageTitle(QString());
        FDeviceHozzaferesForm->FormRepozToOwnerFormPoz(this, fp_Center);
        FDeviceHozzaferesForm->ShowProgress();
        QPointer<TNodeListForm> self(this);
        request.AfterShow = [self] {
            if (!self)
                return;
            self->FDeviceHozzaferesForm->hide();
            self->setEnabled(true);
        };
    }
    const bool wasConnected = engine->Connected();
    engine->Close();
    Action_Connect->setEnabled(true);
    Action_Disconnect->setEnabled(false);
    const int result = RunNodeSettingsDialog(this, request);
    FDeviceHozzaferesForm->hide();
    setEnabled(true);
    engine = Transport(); // the dialog may have run an event loop
    if (!engine)
        return;
    auto restore = [&] {
        // Cancelled or refused: the network stays as it was, port open again when it was open.
        if (wasConnected) {
            WireTransportEvents();
            engine->Open(true);
            Action_Connect->setEnabled(!engine->Connected());
            Action_Disconnect->setEnabled(engine->Connected());
        }
    };
    if (result != QDialog::Accepted || request.SelectedPort.isEmpty()) {
        restore();
        return;
    }
    FMyNodeNetworkSettings->Assign(&working);
    const QString oldPort = FComNev;
    const QString newPort = request.SelectedPort;
    if (OnChangeNodeSettings)
        OnChangeNodeSettings(this, oldPort, newPort, FMyID);
    SetFormTitleComName(newPort);
    if (request.HasPortItem)
        engine->SetDTRChangeDisabled(request.PortItemDTRChangeDisabled);
    const TCommunicationMode mode = FMyNodeNetworkSettings->SelectedCommunicationMode();
    engine->SetComMode(mode == tComMode_Bluetooth ? tComM_BluetoothBLE
                           : mode == tComMode_ModBusOverCHub ? tComM_CentraHUBModBUSOverHART
                                                             : tComM_SerialPort);
    engine->SetPort(newPort);
    engine->SetWaitTimeout(FMyNodeNetworkSettings->CycleTime());
    engine->SetGapTime(FMyNodeNetworkSettings->GapTime());
    engine->SetCHModbusSettings(FMyNodeNetworkSettings->ModBusSettings());
    if (wasConnected) {
        WireTransportEvents();
        engine->Open(true);
        if (!engine->Connected())
            Ask(mk_Information, tr("Error! Unable to open com port!"), mb_Ok);
        Action_Connect->setEnabled(!engine->Connected());
        Action_Disconnect->setEnabled(engine->Connected());
    }
    LeaveModemError();
}

// Log window -------------------------------------------------------------------------------------

bool TNodeListForm::IsLogWindowEnabled() const
{
    return FLogForm && Action_LogWindowOnOff->isVisible() && Action_LogWindowOnOff->isEnabled();
}

bool TNodeListForm::IsLogWindowOn()
{
    bool on = false;
    if (FLogForm) {
        if (FLogForm->isFloating() && FLogForm->isMinimized())
            on = false;
        else
            on = FLogForm->isVisible();
    }
    Action_LogWindowOnOff->setChecked(on);
    return on;
}

bool TNodeListForm::SetLogWindowOnOffState(bool aLogWindowOn)
{
    if (FLogForm) {
        if (aLogWindowOn) {
            if (FLogForm->isMinimized())
                FLogForm->showNormal();
            FLogForm->show();
            FLogForm->raise();
        } else {
            FLogForm->close();
        }
    }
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
    if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget()))
        return sub;
    return this;
}

void TNodeListForm::FormElrejt()
{
    Frame()->hide();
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
    if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget()))
        sub->installEventFilter(this);
    QWidget::showEvent(event);
}

void TNodeListForm::closeEvent(QCloseEvent* event)
{
    if (OnCloseNodeDeviceForm)
        OnCloseNodeDeviceForm(this, FMyID);
    QWidget::closeEvent(event);
}

void TNodeListForm::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::WindowStateChange && isWindow() && (windowState() & Qt::WindowMinimized)) {
        // Minimising hides the window instead and tells the main form, once.
        setWindowState(windowState() & ~Qt::WindowMinimized);
        if (!FHidePending && !FMyHide) {
            FHidePending = true;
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
    if (watched == DeviceList_Edit) {
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                CommitCellEdit();
                return true;
            }
            if (key == Qt::Key_Escape) {
                CancelCellEdit();
                return true;
            }
        } else if (event->type() == QEvent::FocusOut && DeviceList_Edit->isVisible() && !FCommittingEdit) {
            CancelCellEdit();
        }
        return QWidget::eventFilter(watched, event);
    }
    auto* sub = qobject_cast<QMdiSubWindow*>(watched);
    if (sub && sub == parentWidget() && event->type() == QEvent::WindowActivate)
        RaiseDockedLog();
    if (sub && sub == parentWidget()) {
        if (event->type() == QEvent::WindowStateChange && (sub->windowState() & Qt::WindowMinimized) && !FHidePending
            && !FMyHide) {
            FHidePending = true;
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

// In-place editing -------------------------------------------------------------------------------

void TNodeListForm::OpenDeviceProgWindow()
{
    CancelCellEdit();
    const int row = SelectedRow();
    if (row < 0 || PollingInProgress() || !FHartNetworks)
        return;
    OpenPortIfNeeded();
    if (IsUsableRow(row)) {
        FAktEditedDeviceIndex = row;
        FHartNetworks->ShowDeviceProgAblak(row);
    }
}

void TNodeListForm::DeviceListDoubleClicked(QTreeWidgetItem* item, int column)
{
    if (PollingInProgress() || FErrorModem)
        return;
    const int row = FDeviceListView->indexOfTopLevelItem(item);
    if (row < 0 || RowState(row) == drs_InvalidDevID)
        return;
    if (!StartCellEdit(row, TDeviceListColumn(column)))
        OpenDeviceProgWindow();
}

bool TNodeListForm::StartCellEdit(int row, TDeviceListColumn column)
{
    QTreeWidgetItem* item = FDeviceListView->topLevelItem(row);
    if (!FItemSubItemEditEnabled || !item)
        return false;
    const TDeviceRowState state = RowState(row);
    const bool usable = state == drs_Valid || state == drs_ZeroDevIDAllowed;
    const bool allowed = (column == dlc_Address && state != drs_InvalidDevID)
        || ((column == dlc_Tag || column == dlc_Descriptor || column == dlc_Message) && usable);
    if (!allowed)
        return false;
    const QRect rect = FDeviceListView->visualItemRect(item);
    const int left = FDeviceListView->header()->sectionViewportPosition(column);
    DeviceList_Edit->setGeometry(left, rect.top(), FDeviceListView->columnWidth(column), rect.height());
    FAktEditedItemIndex = row;
    FAktEditedSubItemIndex = column;
    FOldEditSubItemValue = item->text(column);
    DeviceList_Edit->setText(FOldEditSubItemValue);
    DeviceList_Edit->show();
    DeviceList_Edit->setFocus();
    return true;
}

void TNodeListForm::CancelCellEdit()
{
    if (FAktEditedItemIndex < 0 && !DeviceList_Edit->isVisible())
        return;
    DeviceList_Edit->hide();
    DeviceList_Edit->clear();
    FAktEditedItemIndex = FAktEditedSubItemIndex = -1;
    FocusList();
}

void TNodeListForm::CommitCellEdit()
{
    const int row = FAktEditedItemIndex;
    const auto column = TDeviceListColumn(FAktEditedSubItemIndex);
    const QString text = DeviceList_Edit->text();
    THART_Generic* engine = FHartNetworks ? FHartNetworks->GetDevice(row) : nullptr;
    if (row < 0 || !engine || text == FOldEditSubItemValue) {
        CancelCellEdit();
        return;
    }
    // A message box takes the focus: that is no cancel.
    FCommittingEdit = true;
    auto keepEditing = [this] {
        FCommittingEdit = false;
        DeviceList_Edit->setFocus();
    };
    if (column == dlc_Address) {
        bool number = false;
        const int address = text.trimmed().toInt(&number);
        if (!number) {
            Warning(tr("Error! The \"address\" Only can be numbers!"));
            return keepEditing();
        }
        const int maxAddress = engine->DeviceIdentData()->MaxPossibleDevShortAddress();
        if (address < 0 || address > maxAddress) {
            Warning(Format(tr("Error! The address used to be between 0 and %d!"), {maxAddress}));
            return keepEditing();
        }
        const int other = FindRowWithAddress(QString::number(address), row);
        if (other >= 0) {
            const auto answer = Ask(mk_Warning,
                                    Format(tr("Error! Address conflict! The specified address (%d) is already in use!\r\nTo keep this a new address or change?"),
                                           {address}),
                                    mb_Yes | mb_No | mb_Cancel, mb_No);
            if (answer == mb_No)
                return keepEditing();
            if (answer != mb_Yes) {
                FCommittingEdit = false;
                CancelCellEdit();
                return;
            }
        }
        FCommittingEdit = false;
        FAktEditedOtherDevIndex = other;
        WriteEditedAddress(row, address);
        return;
    }
    struct TLimit {
        TDeviceListColumn column;
        int maxLength;
        const char* syntaxError;
    };
    static const TLimit limits[] = {
        {dlc_Tag, 8, "Error! Incorrect syntax for Tag fields!"},
        {dlc_Descriptor, 16, "Error! Incorrect syntax for Descriptor fields!"},
        {dlc_Message, 32, "Error! Incorrect syntax for Message fields!"},
    };
    for (const TLimit& limit : limits) {
        if (limit.column != column)
            continue;
        if (text.size() > limit.maxLength) {
            Warning(Format(tr("Too long, max length is: %d"), {limit.maxLength}));
            return keepEditing();
        }
        if (!IsPackedASCIIStr(text)) {
            Warning(tr(limit.syntaxError));
            return keepEditing();
        }
        FCommittingEdit = false;
        WriteEditedText(row, column, text);
        return;
    }
    FCommittingEdit = false;
    CancelCellEdit();
}

void TNodeListForm::WriteEditedAddress(int row, int address)
{
    DeviceList_Edit->hide();
    FAktEditedDeviceIndex = row;
    FAktEditedItemIndex = FAktEditedSubItemIndex = -1;
    THART_Generic* engine = FHartNetworks->GetDevice(row);
    engine->DeviceIdentData()->SetShortAddress(uint8_t(address));
    // The engine builds the request; the network sends what was built.
    if (engine->WrPollAddr()) {
        WireNetworkEvents();
        OpenPortIfNeeded();
        FHartNetworks->SendOneCmd(row);
    }
}

void TNodeListForm::WriteEditedText(int row, TDeviceListColumn column, const QString& text)
{
    DeviceList_Edit->hide();
    FAktEditedItemIndex = FAktEditedSubItemIndex = -1;
    THART_Generic* engine = FHartNetworks->GetDevice(row);
    if (column == dlc_Tag)
        engine->SetTag(text);
    else if (column == dlc_Descriptor)
        engine->SetDescriptor(text);
    else
        engine->SetMessage(text);
    if (column == dlc_Message ? engine->WrMessage() : engine->WrTagDescDate()) {
        WireNetworkEvents();
        OpenPortIfNeeded();
        FHartNetworks->SendOneCmd(row);
    }
}
