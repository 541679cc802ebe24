#include "app/AddNetworkForm.h"
#include "app/PortNameOrder.h"

#include "controls/CaptionValueComboBoxView.h"
#include "controls/CaptionValueEntries.h"
#include "controls/NumberBoxView.h"
#include "core/MessageService.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <QSpinBox>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

QSpinBox* MakeSpin(QWidget* parent, int minimum, int maximum)
{
    auto* spin = new TIntegerSpinBox(parent);
    spin->setRange(minimum, maximum);
    return spin;
}

// A spin edit with its caption before and its unit after it.
QWidget* SpinRow(QWidget* parent, QSpinBox* spin, const QString& unit)
{
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(spin);
    if (!unit.isEmpty())
        layout->addWidget(new QLabel(unit, row));
    layout->addStretch();
    return row;
}

int32_t PortGroupOf(TCommunicationMode mode)
{
    switch (mode) {
    case tComMode_SerialUsb: return CPL_GroupSerial;
    case tComMode_Bluetooth: return CPL_GroupBLE;
    case tComMode_ModBusOverCHub: return TAddNetworkForm::kGroupModbus;
    case tComMode_TQM721VexloConnect: return CPL_GroupSpecInterface;
    }
    return -1;
}

} // namespace

TAddNetworkForm::TAddNetworkForm(QWidget* owner)
    : QDialog(owner)
    , FAktNetworkSettings(std::make_unique<TNodeNetworkSettingsHolder>())
    , FCommPortListEventLink(std::make_unique<TCommPortListEventLink>())
{
    setObjectName(QStringLiteral("AddNetworkForm"));
    setModal(true);
    FRefreshWatchdog = new QTimer(this);
    connect(FRefreshWatchdog, &QTimer::timeout, this, [this] { CheckRefreshWatchdog(); });
    BuildUi();
    WireControls();
    SetNodeID(-1);
    InitWorkingSettings();
    SaveWorkingSettingsAsDefault();
    SetSpecialDetectModeEnabledAndVisible(false);
    SetMoreMode(false);

    FCommPortListEventLink->OnStartUpdateCommList = [this](TObject*) { PortListRefreshStarted(); };
    FCommPortListEventLink->OnEndUpdateCommList = [this](TObject*) { PortListRefreshEnded(); };
    FCommPortListEventLink->OnDevicesArrived = [this](TObject*) { PortListDevicesArrived(); };
    FCommPortListEventLink->OnDevicesRemoved = [this](TObject*) { PortListDevicesRemoved(); };
}

TAddNetworkForm::~TAddNetworkForm()
{
    if (FCommunationPortLista)
        FCommunationPortLista->UnRegisterEventLink(FCommPortListEventLink.get());
}

void TAddNetworkForm::BuildUi()
{
    auto* main = new QVBoxLayout(this);
    auto* top = new QFormLayout;
    main->addLayout(top);

    FComModeCombo = new TMyBaseComboBox(this);
    FComModeCombo->setObjectName(QStringLiteral("ComModeComboBox"));
    FComModeCombo->SetCaptionValueMode(true);
    const QChar sep = FComModeCombo->CaptionValueSeparator();
    // The Modbus gateway is carried by the settings but not offered here.
    FComModeCombo->SetItems({tr("Serial / USB") + sep + QString::number(tComMode_SerialUsb),
                             tr("Bluetooth") + sep + QString::number(tComMode_Bluetooth)});
    top->addRow(tr("Communication mode:"), FComModeCombo);

    auto* portRow = new QWidget(this);
    auto* portLayout = new QHBoxLayout(portRow);
    portLayout->setContentsMargins(0, 0, 0, 0);
    FPortCombo = new TMyBaseComboBox(portRow);
    FPortCombo->setObjectName(QStringLiteral("PortComboBox"));
    FPortCombo->SetCaptionValueMode(true);
    FPortCombo->SetShowItemHint(true);
    FPortCombo->setToolTip(tr("Select communication channel"));
    FPortCombo->setMinimumWidth(260);
    // It asks for its longest port's text (the dialog widens to it as the list
    // fills), but a long one does not stop the user narrowing the dialog.
    FPortCombo->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    FPortCombo->setMinimumContentsLength(1);
    FRefreshButton = new QToolButton(portRow);
    FRefreshButton->setObjectName(QStringLiteral("RefreshButton"));
    FRefreshButton->setText(tr("Refresh"));
    FRefreshButton->setToolTip(tr("Refresh Communication port list..."));
    FRefreshButton->setCheckable(true);
    portLayout->addWidget(FPortCombo, 1);
    portLayout->addWidget(FRefreshButton);
    top->addRow(tr("Select com. channel:"), portRow);

    FTimeoutSpin = MakeSpin(this, 0, 5000);
    top->addRow(tr("Timeout time:"), SpinRow(this, FTimeoutSpin, tr("msec")));

    FMoreModemButton = new QPushButton(tr("Further modem settings..."), this);
    FMoreModemButton->setObjectName(QStringLiteral("MoreModemSettingsButton"));
    FMoreModemButton->setVisible(false);
    FMoreModemButton->setEnabled(false);
    main->addWidget(FMoreModemButton);

    FMorePanel = new QWidget(this);
    FMorePanel->setObjectName(QStringLiteral("MoreSettingsPanel"));
    auto* more = new QVBoxLayout(FMorePanel);
    more->setContentsMargins(0, 0, 0, 0);
    auto* moreForm = new QFormLayout;
    more->addLayout(moreForm);
    FCycleTimeSpin = MakeSpin(FMorePanel, 300, 2000);
    moreForm->addRow(tr("Cycle time:"), SpinRow(FMorePanel, FCycleTimeSpin, tr("msec")));
    FClearDefaultsButton = new QPushButton(tr("Clear default settings"), FMorePanel);
    FClearDefaultsButton->setToolTip(tr("Clear default settings"));
    more->addWidget(FClearDefaultsButton);

    FSpecialDetectGroup = new QGroupBox(tr("Special detect mode On"), FMorePanel);
    FSpecialDetectGroup->setCheckable(true);
    auto* detect = new QFormLayout(FSpecialDetectGroup);
    FStartAddressSpin = MakeSpin(FSpecialDetectGroup, 0, TNodeNetworkSettingsHolder::kFullRangeMaxSAddress);
    FEndAddressSpin = MakeSpin(FSpecialDetectGroup, 0, TNodeNetworkSettingsHolder::kFullRangeMaxSAddress);
    FMaxRetrySpin = MakeSpin(FSpecialDetectGroup, 0, 5);
    FOnlyFirstCheck = new QCheckBox(tr("Only first detect"), FSpecialDetectGroup);
    detect->addRow(tr("Start address:"), FStartAddressSpin);
    detect->addRow(tr("End address:"), FEndAddressSpin);
    detect->addRow(tr("Max Retry Count:"), FMaxRetrySpin);
    detect->addRow(FOnlyFirstCheck);
    more->addWidget(FSpecialDetectGroup);

    FSaveAsDefaultCheck = new QCheckBox(tr("Save settings as default"), FMorePanel);
    FFullRangeCheck = new QCheckBox(tr("Scan full address range"), FMorePanel);
    FAutoUpdateCheck = new QCheckBox(tr("Automatic port list update"), FMorePanel);
    FAutoUpdateCheck->setToolTip(tr("Automatically updated list of communication ports if the new modem is connected / disconnected"));
    FShowOnlyCompatibleCheck = new QCheckBox(tr("Show only compatible"), FMorePanel);
    for (QCheckBox* box : {FSaveAsDefaultCheck, FFullRangeCheck, FAutoUpdateCheck, FShowOnlyCompatibleCheck})
        more->addWidget(box);
    main->addWidget(FMorePanel);

    auto* buttons = new QHBoxLayout;
    FLPButton = new QPushButton(tr("LP On/Off"), this);
    FLPButton->setToolTip(tr("Power supply On/Off - Loop Power On/Off"));
    FRSButton = new QPushButton(tr("RS On/Off"), this);
    FRSButton->setToolTip(tr("HART resistor On/Off - Loop Serial resistor On /Off"));
    for (QPushButton* b : {FLPButton, FRSButton}) {
        b->setCheckable(true);
        b->setAutoDefault(false);
        b->setVisible(false);
        buttons->addWidget(b);
    }
    buttons->addStretch();
    FMoreLessButton = new QPushButton(this);
    FCancelButton = new QPushButton(tr("Cancel"), this);
    FOkButton = new QPushButton(tr("OK"), this);
    for (QPushButton* b : {FMoreModemButton, FClearDefaultsButton, FMoreLessButton, FCancelButton})
        b->setAutoDefault(false);
    FOkButton->setDefault(true);
    buttons->addWidget(FMoreLessButton);
    buttons->addWidget(FCancelButton);
    buttons->addWidget(FOkButton);
    main->addLayout(buttons);
}

void TAddNetworkForm::WireControls()
{
    FComModeCombo->OnChange = [this](TObject*) {
        const int value = FComModeCombo->CaptionValueInInteger();
        if (value < 0)
            return;
        FAktNetworkSettings->SetSelectedCommunicationMode(TCommunicationMode(value));
        FillPortComboBox();
    };
    FPortCombo->OnChange = [this](TObject*) {
        FAktNetworkSettings->SetSelectedComPort(ComboPortName());
        UpdatePortItemButtons(FindPortItem(ComboPortName()));
    };
    // The modem under the cursor flashes its DTR line so the user sees which one it is.
    FPortCombo->OnDropDownFocusedItemChanged = [this](TObject*) {
        if (!FCommunationPortLista)
            return;
        const bool open = FPortCombo->DropDownFocusedItemItemIndex() >= 0;
        FCommunationPortLista->SetDTRBlinking(open ? FPortCombo->DropDownFocusedItemCaptionValue() : QString(), open);
    };

    auto onValue = [this](QSpinBox* spin, auto apply) {
        connect(spin, &QSpinBox::valueChanged, this, [this, apply](int v) {
            if (!FLoadingFields)
                apply(v);
        });
    };
    onValue(FTimeoutSpin, [this](int v) {
        if (v > 0)
            FAktNetworkSettings->SetCycleTime(v);
    });
    onValue(FCycleTimeSpin, [this](int v) {
        if (v > 0)
            FAktNetworkSettings->SetGapTime(v);
    });
    onValue(FMaxRetrySpin, [this](int v) {
        if (v >= 0)
            FAktNetworkSettings->SetMaxRetryCount(uint8_t(v));
    });
    onValue(FStartAddressSpin, [this](int v) {
        FAktNetworkSettings->SetSDStartAddress(uint8_t(v));
        FEndAddressSpin->setMinimum(v);
    });
    onValue(FEndAddressSpin, [this](int v) { FAktNetworkSettings->SetSDEndAddress(uint8_t(v)); });

    auto onCheck = [this](auto* box, auto signal, auto apply) {
        connect(box, signal, this, [this, apply](bool on) {
            if (!FLoadingFields)
                apply(on);
        });
    };
    onCheck(FSpecialDetectGroup, &QGroupBox::toggled, [this](bool on) { FAktNetworkSettings->SetSpecialDetectOn(on); });
    onCheck(FOnlyFirstCheck, &QCheckBox::toggled, [this](bool on) { FAktNetworkSettings->SetOnlyFirstDetect(on); });
    onCheck(FFullRangeCheck, &QCheckBox::toggled, [this](bool on) { FAktNetworkSettings->SetFullAddressRangeOn(on); });
    onCheck(FAutoUpdateCheck, &QCheckBox::toggled, [this](bool on) { FAktNetworkSettings->SetAutoRefreshComportList(on); });
    onCheck(FShowOnlyCompatibleCheck, &QCheckBox::toggled, [this](bool on) {
        FAktNetworkSettings->SetShowOnlyCompatible(on);
        FillPortComboBox();
    });

    connect(FRefreshButton, &QToolButton::clicked, this, [this] { RefreshClick(); });
    connect(FMoreLessButton, &QPushButton::clicked, this, [this] { MoreLessClick(); });
    connect(FClearDefaultsButton, &QPushButton::clicked, this, [this] { ClearDefaultSettingsClick(); });
    connect(FMoreModemButton, &QPushButton::clicked, this, [this] { MoreModemSettingsClick(); });
    connect(FLPButton, &QPushButton::clicked, this, [this] { LPButtonClick(); });
    connect(FRSButton, &QPushButton::clicked, this, [this] { RSButtonClick(); });
    connect(FCancelButton, &QPushButton::clicked, this, [this] { CancelClick(); });
    connect(FOkButton, &QPushButton::clicked, this, [this] { OkClick(); });
}

// ---- properties

void TAddNetworkForm::SetNetworkSettings(const TNodeNetworkSettingsHolder* settings)
{
    if (settings)
        FAktNetworkSettings->Assign(settings);
    LoadFieldsFromSettings();
}

void TAddNetworkForm::SetNodeID(int id)
{
    FAktNodeID = id;
    setWindowTitle(id < 0 ? tr("Add networks...") : tr("Node settings") + QStringLiteral(" [Node %1]").arg(id, 2, 10, QLatin1Char('0')));
}

void TAddNetworkForm::SetCommunicationPortList(TCommunicationPortList* list)
{
    if (FCommunationPortLista == list)
        return;
    if (FCommunationPortLista)
        FCommunationPortLista->UnRegisterEventLink(FCommPortListEventLink.get());
    FCommunationPortLista = list;
    if (list)
        list->RegisterEventLink(FCommPortListEventLink.get());
    FillPortComboBox();
}

void TAddNetworkForm::SetSpecialDetectModeEnabledAndVisible(bool value)
{
    FSpecialDetectModeEnabledAndVisible = value;
    FSpecialDetectGroup->setVisible(value);
}

void TAddNetworkForm::SetWorkingMode(TCommunicationMode mode)
{
    if (mode == WorkingMode())
        return;
    FAktNetworkSettings->SetSelectedCommunicationMode(mode);
    LoadFieldsFromSettings();
}

void TAddNetworkForm::SetSelectedComPort(const QString& name)
{
    FAktNetworkSettings->SetSelectedComPort(name);
    if (!FCommunationPortLista)
        return;
    TCommunicationPortListItem* item = FindPortItem(name);
    const int index = item ? captionvalue::FindByValue(FPortCombo->Items(), name, FPortCombo->CaptionValueSeparator(), QString()) : -1;
    FPortCombo->setCurrentIndex(index);
    UpdatePortItemButtons(item);
}

TCommunicationPortListItem* TAddNetworkForm::SelectedComPortListItem() const
{
    return FindPortItem(SelectedComPort());
}

TCommunicationPortListItem* TAddNetworkForm::FindPortItem(const QString& name) const
{
    if (!FCommunationPortLista || name.isEmpty())
        return nullptr;
    return FCommunationPortLista->ComportListItems()->FoundItemByComportNev(name);
}

QString TAddNetworkForm::ComboPortName() const
{
    return FPortCombo->currentIndex() < 0 ? QString() : FPortCombo->CaptionValue();
}

// ---- settings and fields

void TAddNetworkForm::InitWorkingSettings()
{
    FBelepoComport.clear();
    FAktNetworkSettings->Init(tComMode_SerialUsb);
    LoadFieldsFromSettings();
}

void TAddNetworkForm::RefreshNetworkSettings()
{
    FBelepoComport.clear();
    if (FDefaultNetworkSettings)
        FAktNetworkSettings->Assign(FDefaultNetworkSettings);
    else
        FAktNetworkSettings->Init(tComMode_SerialUsb);
    LoadFieldsFromSettings();
}

void TAddNetworkForm::SaveWorkingSettingsAsDefault()
{
    if (!FDefaultNetworkSettings)
        return;
    FDefaultNetworkSettings->Assign(FAktNetworkSettings.get());
    FDefaultNetworkSettings->SetChangedSettings(true);
}

void TAddNetworkForm::LoadFieldsFromSettings()
{
    const TNodeNetworkSettingsHolder& s = *FAktNetworkSettings;
    FLoadingFields = true;
    const int mode = captionvalue::FindByValue(FComModeCombo->Items(), QString::number(s.SelectedCommunicationMode()),
                                               FComModeCombo->CaptionValueSeparator(), QString());
    FComModeCombo->setCurrentIndex(mode);
    FTimeoutSpin->setValue(s.CycleTime());
    FCycleTimeSpin->setValue(s.GapTime());
    FAutoUpdateCheck->setChecked(s.AutoRefreshComportList());
    FShowOnlyCompatibleCheck->setChecked(s.ShowOnlyCompatible());
    LoadDetectFieldsFromSettings();
    FLoadingFields = false;
    ShowMoreLessState();
    // The port box follows the mode just loaded.
    FillPortComboBox();
}

void TAddNetworkForm::LoadDetectFieldsFromSettings()
{
    const TNodeNetworkSettingsHolder& s = *FAktNetworkSettings;
    const bool loading = FLoadingFields;
    FLoadingFields = true;
    FSpecialDetectGroup->setChecked(s.SpecialDetectOn());
    FFullRangeCheck->setChecked(s.FullAddressRangeOn());
    FStartAddressSpin->setMaximum(s.MaxPossibleSAddress());
    FStartAddressSpin->setValue(s.SDStartAddress());
    FEndAddressSpin->setMaximum(s.MaxPossibleSAddress());
    FEndAddressSpin->setMinimum(FStartAddressSpin->value());
    FEndAddressSpin->setValue(s.SDEndAddress());
    FMaxRetrySpin->setValue(s.MaxRetryCount());
    FOnlyFirstCheck->setChecked(s.OnlyFirstDetect());
    FLoadingFields = loading;
}

void TAddNetworkForm::SetMoreMode(bool on)
{
    FAktNetworkSettings->SetMoreModeOn(on);
    ShowMoreLessState();
}

void TAddNetworkForm::ShowMoreLessState()
{
    const bool more = FAktNetworkSettings->MoreModeOn();
    FMoreLessButton->setText(more ? tr("<< Less") : tr("More >>"));
    FMorePanel->setVisible(more);
    FSpecialDetectGroup->setVisible(FSpecialDetectModeEnabledAndVisible);
    adjustSize();
}

// ---- the port box

void TAddNetworkForm::FillPortComboBox()
{
    FPortCombo->clear();
    FPortCombo->SetItemsHints({});
    if (FCommunationPortLista) {
        TCommunicationPortListItems* items = FCommunationPortLista->ComportListItems();
        const TCommunicationMode mode = WorkingMode();
        const bool onlyCompatible = FAktNetworkSettings->ShowOnlyCompatible();
        if (mode == tComMode_ModBusOverCHub) {
            if (onlyCompatible)
                items->SetVisibleOnOnlyCompatible(kGroupModbus);
            else
                items->SetVisibleOnOnlyNotCompatible(-1);
        } else if (onlyCompatible) {
            items->SetVisibleOnOnlyCompatible(PortGroupOf(mode));
        } else {
            items->SetVisibleOnAll(PortGroupOf(mode));
        }
        const QChar sep = FPortCombo->CaptionValueSeparator();
        const bool shortCaption = FAktNetworkSettings->UsedAndVisibleShortCaption();
        QStringList lines;
        QStringList hints;
        std::vector<const TCommunicationPortListItem*> shown;
        for (int i = 0; i < items->Count(); ++i) {
            const TCommunicationPortListItem* item = items->GetItem(i);
            if (item->Visible() && !item->Disabled())
                shown.push_back(item);
        }
        std::stable_sort(shown.begin(), shown.end(), [](const auto* a, const auto* b) {
            return PortNameLess(a->ComportNev(), b->ComportNev());
        });
        for (const TCommunicationPortListItem* item : shown) {
            QString caption = shortCaption ? item->ShortCaption() : item->Caption();
            if (!item->NotUsableReason().isEmpty())
                caption += tr(" - not usable: %1").arg(item->NotUsableReason());
            // A device name holding the separator must not shift the port name.
            caption.replace(sep, QLatin1Char(' '));
            lines << caption + sep + item->ComportNev();
            hints << item->AliasName();
        }
        FPortCombo->SetItems(lines);
        FPortCombo->SetItemsHints(hints);
    }
    SetSelectedComPort(FAktNetworkSettings->SelectedComPort());
    WidenToPortTexts();
}

void TAddNetworkForm::WidenToPortTexts()
{
    // Before the first show the dialog takes its size from its layout.
    if (!isVisible())
        return;
    int wanted = sizeHint().width();
    if (width() >= wanted)
        return;
    if (const QScreen* s = screen())
        wanted = std::min(wanted, s->availableGeometry().width());
    resize(wanted, height());
}

void TAddNetworkForm::UpdatePortItemButtons(TCommunicationPortListItem* item)
{
    const bool usable = item && item->Visible();
    const TCommunicationMode mode = WorkingMode();
    const bool modemMode = mode == tComMode_SerialUsb || mode == tComMode_Bluetooth;
    FMoreModemButton->setVisible(usable && item->HasMoreModemSettings() && modemMode);
    FMoreModemButton->setEnabled(usable && item->EnabledMoreModemSettings() && bool(OnClickMoreModemSettingsGomb));
    const bool lprs = usable && item->HasMoreModemSettings() && item->EnabledMoreModemSettings();
    FLPButton->setVisible(lprs);
    FRSButton->setVisible(lprs);
    if (!lprs)
        return;
    bool lp = FLPButton->isChecked();
    bool rs = FRSButton->isChecked();
    if (RefreshLPRSStatus(item->ComportNev(), mode, lp, rs))
        SetLPRSButtons(lp, rs);
    FBfStateLP = FLPButton->isChecked();
    FBfStateRS = FRSButton->isChecked();
}

void TAddNetworkForm::SelectEntryPort(const QString& port)
{
    if (!FCommunationPortLista)
        return;
    if (const TCommunicationPortListItem* item = FindPortItem(port); item && item->Used())
        FBelepoComport = port;
    SetSelectedComPort(port);
    FPortCombo->setFocus();
}

void TAddNetworkForm::SelectPortOrFirstFreeModem(QString port)
{
    if (FCommunationPortLista && !FindPortItem(port)) {
        QString modem = FCommunationPortLista->GetFirstUnUsedZorvaneModemComportName();
        if (modem.isEmpty())
            if (const TCommunicationPortListItem* any = FCommunationPortLista->ComportListItems()->GetFirstUnUsedModemItem())
                modem = any->ComportNev();
        if (!modem.isEmpty())
            port = modem;
    }
    SetSelectedComPort(port);
}

// ---- port list refreshes

void TAddNetworkForm::StartPortListRefresh(TStartRefreshMode mode)
{
    TCommunicationPortList* list = FCommunationPortLista;
    if (!list || FSelfRefreshProgress)
        return;
    FSelfRefreshProgress = true;
    FRefreshModeState = mode;
    const bool bluetooth = WorkingMode() == tComMode_Bluetooth;
    bool started = false;
    switch (mode) {
    case tSRefM_Idle:
        FinishRefresh();
        return;
    case tSRefM_ManualRefresh:
        started = bluetooth ? list->RefreshBLEListToList() : list->RefreshComportListAndUSBModemToListWithThread(true, true, true, true, false);
        break;
    case tSRefM_ManualRefreshDevArrived:
    case tSRefM_ManualRefreshDevRemoved:
        started = list->RefreshComportListAndUSBModemToListWithThread(true, true, true, false, false);
        break;
    case tSRefM_AutoRefreshDevArrived:
    case tSRefM_AutoRefreshDevRemoved:
        started = list->RefreshComportListAndUSBModemToListWithThread(true, true, false, false, false);
        break;
    case tSRefM_FirstShow:
        if (bluetooth) {
            FinishRefresh();
            SelectEntryPort(SelectedComPort());
            return;
        }
        started = list->RefreshComportListAndUSBModemToListWithThread(false, true, true, false, false);
        break;
    }
    if (!started) {
        // Refused (a scan already runs): work with what the list holds now
        // instead of waiting for an end notice that is not ours.
        if (FSelfRefreshProgress) {
            FinishRefresh();
            FillPortComboBox();
            if (mode == tSRefM_FirstShow)
                SelectEntryPort(SelectedComPort());
        }
        return;
    }
    if (FSelfRefreshProgress)
        FRefreshWatchdog->start(RefreshWatchdogMs);
}

void TAddNetworkForm::PortListRefreshStarted()
{
    FRefreshButton->setChecked(true);
    FRefreshButton->setEnabled(false);
    if (isActiveWindow())
        setEnabled(false);
}

void TAddNetworkForm::PortListRefreshEnded()
{
    FillPortComboBox();
    setEnabled(true);
    FRefreshButton->setEnabled(true);
    FRefreshButton->setChecked(false);
    if (!FSelfRefreshProgress)
        return;
    switch (FRefreshModeState) {
    case tSRefM_ManualRefresh: RefreshEndedManual(); break;
    case tSRefM_ManualRefreshDevArrived:
    case tSRefM_AutoRefreshDevArrived: RefreshEndedDevArrived(); break;
    case tSRefM_AutoRefreshDevRemoved: RefreshEndedDevRemoved(); break;
    case tSRefM_FirstShow: SelectEntryPort(SelectedComPort()); break;
    case tSRefM_Idle:
    case tSRefM_ManualRefreshDevRemoved: break;
    }
    FinishRefresh();
}

void TAddNetworkForm::FinishRefresh()
{
    FRefreshModeState = tSRefM_Idle;
    FSelfRefreshProgress = false;
    FRefreshWatchdog->stop();
}

void TAddNetworkForm::CheckRefreshWatchdog()
{
    if (!FSelfRefreshProgress) {
        FRefreshWatchdog->stop();
        return;
    }
    if (FCommunationPortLista && FCommunationPortLista->IsRefreshUpdateProgress())
        return;
    // The list stopped without an end notice (an aborted scan that found
    // nothing): do not keep the dialog disabled and unclosable.
    setEnabled(true);
    FRefreshButton->setEnabled(true);
    FRefreshButton->setChecked(false);
    FinishRefresh();
    FillPortComboBox();
}

void TAddNetworkForm::RefreshEndedManual()
{
    TCommunicationPortList* list = FCommunationPortLista;
    const bool bluetooth = WorkingMode() == tComMode_Bluetooth;
    const QString modem = bluetooth ? list->GetFirstUnUsedZorvaneBLEModemComportName() : list->GetFirstUnUsedZorvaneModemComportName();
    if (!modem.isEmpty() && list->AutoSelectZorvaneModem()) {
        const TCommunicationPortListItem* item = FindPortItem(SelectedComPort());
        const bool makersModem = item
            && (bluetooth ? item->ZorBTModem() || item->ZorBLEModem() : item->ZorUSBModem() || item->ZorBTModem());
        if (!makersModem)
            SetSelectedComPort(modem);
    }
    if (bluetooth && (list->ComportListItems()->Count() == 0 || list->BLECommPortListItems()->BLEPairedCount() == 0))
        AskUser(this, mk_Warning, tr("Paired device not found!"), mb_Ok);
}

void TAddNetworkForm::RefreshEndedDevArrived()
{
    const TCommunicationPortListItem* item = FindPortItem(SelectedComPort());
    if (item && (item->Used() || item->ZorUSBModem() || item->ZorBTModem()))
        return;
    // A maker's modem that arrived is taken; any other port arriving leaves
    // the port the box shows chosen.
    const QString modem = FCommunationPortLista->GetFirstUnUsedZorvaneModemComportName();
    if (!item || !modem.isEmpty())
        SetSelectedComPort(modem);
}

void TAddNetworkForm::RefreshEndedDevRemoved()
{
    if (!isVisible() || FMoreModemSettingsActive || FindPortItem(SelectedComPort()))
        return;
    TCommunicationPortList* list = FCommunationPortLista;
    if (FBelepoComport.isEmpty() || FindPortItem(FBelepoComport)) {
        SetSelectedComPort(FindPortItem(FBelepoComport) ? FBelepoComport : list->GetFirstUnUsedComportName());
        return;
    }
    if (WorkingMode() == tComMode_Bluetooth) {
        SetSelectedComPort(QString());
        return;
    }
    const QString text = tr("The modem (port) it is used up to now has been removed, it can not be found!\r\nPlease select an other one from the list!")
        + QStringLiteral("\r\n") + tr("You want to select the first available port?");
    switch (AskUser(this, mk_Warning, text, mb_Yes | mb_No | mb_Cancel)) {
    case mb_Yes: {
        const QString modem = list->GetFirstUnUsedZorvaneModemComportName();
        SetSelectedComPort(modem.isEmpty() ? list->GetFirstUnUsedComportName() : modem);
        break;
    }
    case mb_No: SetSelectedComPort(QString()); break;
    default: break;
    }
}

void TAddNetworkForm::PortListDevicesArrived()
{
    TCommunicationPortList* list = FCommunationPortLista;
    if (!list || list->IsRefreshUpdateProgress() || list->AutoRefreshComportListDeviceArriveOrRemove() || FSelfRefreshProgress)
        return;
    if (FAktNetworkSettings->AutoRefreshComportList()) {
        StartPortListRefresh(tSRefM_AutoRefreshDevArrived);
    } else if (isActiveWindow()) {
        if (AskUser(this, mk_Warning, tr("New modem connected!\r\nDo you want to update the list of communication ports?"),
                    mb_Yes | mb_No)
            == mb_Yes)
            StartPortListRefresh(tSRefM_ManualRefreshDevArrived);
    }
}

void TAddNetworkForm::PortListDevicesRemoved()
{
    TCommunicationPortList* list = FCommunationPortLista;
    if (!list || list->IsRefreshUpdateProgress() || list->AutoRefreshComportListDeviceArriveOrRemove() || FSelfRefreshProgress)
        return;
    StartPortListRefresh(tSRefM_AutoRefreshDevRemoved);
}

// ---- show and close

void TAddNetworkForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (event->spontaneous())
        return;
    FSaveAsDefaultCheck->setChecked(false);
    if (FAutoMoreModeCloseOn && !FAktNetworkSettings->SpecialDetectOn() && !FAktNetworkSettings->FullAddressRangeOn())
        SetMoreMode(false);
    StartPortListRefresh(tSRefM_FirstShow);
    QMetaObject::invokeMethod(this, [this] { CallNotify(OnAfterShowForm, nullptr); }, Qt::QueuedConnection);
}

void TAddNetworkForm::closeEvent(QCloseEvent* event)
{
    if (FSelfRefreshProgress) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

void TAddNetworkForm::done(int result)
{
    // The list is being rebuilt under the port box: the choice is not final yet.
    if (FSelfRefreshProgress)
        return;
    FPortCombo->hidePopup();
    QDialog::done(result);
    if (OnAfterClosedForm)
        OnAfterClosedForm(this, result);
}

// ---- buttons

void TAddNetworkForm::OkClick()
{
    if (FSelfRefreshProgress)
        return;
    if (FCommunationPortLista) {
        if (ComboPortName().isEmpty()) {
            AskUser(this, mk_Warning, tr("Please select a communication channel!"), mb_Ok);
            return;
        }
        const QString port = SelectedComPort();
        TCommunicationPortListItem* item = FindPortItem(port);
        if (!item || item->Disabled()) {
            // The port went away or was switched off after the box was filled.
            const QString text = !item ? tr("The selected com port (%1) can not be found in the list of communication ports!").arg(port)
                                       : tr("The selected com port (%1) is disabled, it can not be used!").arg(port);
            AskUser(this, mk_Warning, text + QStringLiteral("\r\n") + tr("Please select an other one from the list!"), mb_Ok);
            FillPortComboBox();
            FPortCombo->setFocus();
            return;
        }
        const bool inUse = item->Used() && port != FBelepoComport;
        if (inUse || item->OutUsed()) {
            const QString text = inUse ? tr("The selected com port (%1) already in use!").arg(port)
                : !item->NotUsableReason().isEmpty()
                ? tr("The selected com port (%1) can not be used: %2").arg(port, item->NotUsableReason())
                : tr("The selected com port (%1) already in use, this port use by another program!").arg(port);
            if (AskUser(this, mk_Warning, text + QStringLiteral("\r\n") + tr("Choose another port?"), mb_Yes | mb_No)
                == mb_Yes)
                FPortCombo->setFocus();
            else
                done(QDialog::Rejected);
            return;
        }
        if (!item->Used()) {
            if (!FBelepoComport.isEmpty() && FBelepoComport != port) {
                if (TCommunicationPortListItem* entry = FindPortItem(FBelepoComport); entry && entry->Used()) {
                    entry->SetUsed(false);
                    FBelepoComport.clear();
                }
            }
            item->SetUsed(true);
        }
    }
    if (FSaveAsDefaultCheck->isChecked())
        SaveWorkingSettingsAsDefault();
    done(QDialog::Accepted);
}

void TAddNetworkForm::CancelClick()
{
    done(QDialog::Rejected);
}

void TAddNetworkForm::ClearDefaultSettingsClick()
{
    if (!FDefaultNetworkSettings)
        return;
    FDefaultNetworkSettings->Init(tComMode_SerialUsb);
    FDefaultNetworkSettings->SetChangedSettings(true);
    RefreshNetworkSettings();
}

void TAddNetworkForm::MoreModemSettingsClick()
{
    if (!OnClickMoreModemSettingsGomb)
        return;
    FMoreModemSettingsActive = true;
    QString port = SelectedComPort();
    const int result = OnClickMoreModemSettingsGomb(this, port, WorkingMode());
    FMoreModemSettingsActive = false;
    switch (result) {
    case mmsa_SelectOrFreeModem:
    case mmsa_SelectOrFreeModemAndOk:
        SelectPortOrFirstFreeModem(port);
        break;
    case mmsa_Select:
    case mmsa_SelectAndOk:
        SetSelectedComPort(port);
        break;
    case mmsa_Cancel:
        CancelClick();
        return;
    default:
        return;
    }
    if (result == mmsa_SelectOrFreeModemAndOk || result == mmsa_SelectAndOk)
        OkClick();
}

// ---- loop power and HART resistor

bool TAddNetworkForm::RefreshLPRSStatus(const QString& port, TCommunicationMode mode, bool& lp, bool& rs)
{
    if (!isVisible())
        return true;
    if (!OnMoreModemSettingsRefreshStatus)
        return false;
    return OnMoreModemSettingsRefreshStatus(this, port, mode, lp, rs);
}

void TAddNetworkForm::SetLPRSButtons(bool lp, bool rs)
{
    FRSLPButtonsProgress = true;
    FLPButton->setChecked(lp);
    FRSButton->setChecked(rs);
    FRSLPButtonsProgress = false;
}

// The modem's own report: the buttons and the state the next click starts from.
void TAddNetworkForm::UpadateRSLPButtonsStates(bool aLPOnOffState, bool aRSOnOffState)
{
    SetLPRSButtons(aLPOnOffState, aRSOnOffState);
    FBfStateLP = aLPOnOffState;
    FBfStateRS = aRSOnOffState;
}

bool TAddNetworkForm::SendLPRSCmd(bool lp, bool rs)
{
    const bool ok = OnMoreModemSettingsSendCmd && OnMoreModemSettingsSendCmd(this, SelectedComPort(), WorkingMode(), lp, rs);
    if (ok) {
        FBfStateLP = lp;
        FBfStateRS = rs;
    } else {
        SetLPRSButtons(FBfStateLP, FBfStateRS);
    }
    return ok;
}

void TAddNetworkForm::LPButtonClick()
{
    if (FRSLPButtonsProgress)
        return;
    // Loop power never goes on without the resistor.
    const bool on = FLPButton->isChecked();
    SetLPRSButtons(on, on);
    SendLPRSCmd(on, on);
}

void TAddNetworkForm::RSButtonClick()
{
    if (FRSLPButtonsProgress)
        return;
    bool rs = FRSButton->isChecked();
    bool lp = FLPButton->isChecked();
    if ((FBfStateLP && FBfStateRS && !rs && lp) || (rs && !lp)) {
        rs = true;
        lp = false;
    } else if (lp) {
        rs = true;
    } else {
        rs = false;
    }
    SetLPRSButtons(lp, rs);
    if (rs && !lp)
        SendLPRSCmd(false, true);
    else if (!rs)
        SendLPRSCmd(false, false);
}
