/*
 * Builds the echo page with its list, request buttons, file buttons and separate diagram window,
 * and keeps their states in step. The actions hold the state: check boxes are tied to them, and
 * their triggered signals lead to the methods that do the work. The storage holder feeds the list
 * view and the diagram, and changes in its echo list decide whether saving is possible. Requests
 * to the device are not made here but passed on through OnGetButton. BuildControls must run before
 * any other method, since nearly all of them use the actions it creates.
 */
#include "echomap/EchoListMapFrame.h"

#include "controls/EchoListListView.h"
#include "controls/NumberBoxView.h"
#include "core/MessageService.h"
#include "echomap/BaseListMapWForm.h"
#include "echomap/EchoDataFileOps.h"
#include "tables/EchoInfoStorageHolderComp.h"
#include "windows/TimeOutMsgForm.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QFileDialog>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>

TEchoListMapFrame::TEchoListMapFrame(QWidget* parent)
    : QWidget(parent)
    , FEchoListEventLink(std::make_unique<TBaseTableEventLinks>())
{
    // The link is only prepared here and gets registered with a storage in
    // SetEchoInfoStorageHolder, so no callback can reach UpdateSaveState before BuildControls has
    // created the save action.
    FEchoListEventLink->OnItemAdd = [this](TObject*, TBaseTableItem*) { UpdateSaveState(); };
    FEchoListEventLink->OnItemDel = [this](TObject*, TBaseTableItem*) { UpdateSaveState(); };
    FEchoListEventLink->OnItemChanged = [this](TObject*, TBaseTableItem*) { UpdateSaveState(); };
    FEchoListEventLink->OnEndUploadProcess = [this](TObject*) { UpdateSaveState(); };
    BuildControls();
}

// The diagram goes first, while the storage is still set. Passing null then takes the event link
// off the echo list before the link itself is destroyed; the list view and actions still exist
// here, because Qt deletes child objects only in the base class destructor.
TEchoListMapFrame::~TEchoListMapFrame()
{
    FEchoListMapDiagramForm.reset();
    SetEchoInfoStorageHolder(nullptr);
}

void TEchoListMapFrame::BuildControls()
{
    auto* top = new QVBoxLayout(this);
    AttentionInfoPanel = new QWidget(this);
    auto* attention = new QVBoxLayout(AttentionInfoPanel);
    attention->setContentsMargins(0, 0, 0, 0);
    auto* info = new QLabel(
        tr("Attention!\r\nThe values in the echo list and in the diagram contain non-accurate measured values "
           "(compensation and offset missed measured values)!\r\nUse the \"polling\" function to view accurate "
           "measured values."),
        AttentionInfoPanel);
    info->setWordWrap(true);
    QFont bold = info->font();
    bold.setBold(true);
    info->setFont(bold);
    attention->addWidget(info);
    WarningMsgEchoDrawNotSupportedLabel = new QLabel(AttentionInfoPanel);
    WarningMsgEchoDrawNotSupportedLabel->setObjectName(QStringLiteral("WarningMsgEchoDrawNotSupportedLabel"));
    WarningMsgEchoDrawNotSupportedLabel->setText(
        tr("Attention! The echo diagram reading and drawing function is not supported on this unit! The minimum "
           "firmware version is %1.\r\nPlease upgrade your device to use this feature!")
            .arg(QStringLiteral("1.15")));
    WarningMsgEchoDrawNotSupportedLabel->setWordWrap(true);
    WarningMsgEchoDrawNotSupportedLabel->setFont(bold);
    WarningMsgEchoDrawNotSupportedLabel->setStyleSheet(QStringLiteral("color: red"));
    attention->addWidget(WarningMsgEchoDrawNotSupportedLabel);
    top->addWidget(AttentionInfoPanel);

    auto* body = new QHBoxLayout;
    top->addLayout(body, 1);
    auto* listGroup = new QGroupBox(tr("Echo list"), this);
    auto* listLayout = new QVBoxLayout(listGroup);
    EchoListLV = new TEchoListListView(listGroup);
    EchoListLV->setObjectName(QStringLiteral("EchoListLV"));
    // The selected peak stands out in bold.
    EchoListLV->StyleSelectedPeak()->SetTextStyle(true, false, false, false);
    listLayout->addWidget(EchoListLV);
    body->addWidget(listGroup, 1);

    auto* side = new QVBoxLayout;
    body->addLayout(side);
    // The page owns each action as its parent, so none needs deleting by hand.
    auto action = [this](const QString& text, const QString& hint) {
        auto* a = new QAction(text, this);
        a->setToolTip(hint);
        a->setStatusTip(hint);
        return a;
    };
    Action_GetEchoFromDev = action(tr("Get"), tr("Get from device"));
    Action_AutoRefresh = action(tr("Auto Refresh"), QString());
    Action_AutoRefresh->setCheckable(true);
    Action_LoadOnlyEchoList = action(tr("Only Echo list"), tr("Load only Echo list from device"));
    Action_LoadOnlyEchoList->setCheckable(true);
    Action_EchoSaveToFile = action(tr("Save to file..."), tr("Echo save to file"));
    Action_EchoLoadFromFile = action(tr("Load from file..."), tr("Echo load from file"));
    Action_SaveEchoDataWithExtendedData = action(tr("Save full diagnostic"), tr("Save data with extended info, all echo data"));
    Action_SaveEchoDataWithExtendedData->setCheckable(true);
    Action_ShowDiagram = action(tr("Show Diagram"), QString());

    auto* control = new QGroupBox(this);
    auto* controlLayout = new QVBoxLayout(control);
    EchoMapLekerGomb = new QToolButton(control);
    // As the default action it lends the button its text, enabled state and checked state, so code
    // elsewhere changes only the action.
    EchoMapLekerGomb->setDefaultAction(Action_GetEchoFromDev);
    EchoMapLekerGomb->setToolButtonStyle(Qt::ToolButtonTextOnly);
    EchoMapLekerGomb->setMinimumWidth(80);
    controlLayout->addWidget(EchoMapLekerGomb);
    AutoRefreshCheckBox = new QCheckBox(Action_AutoRefresh->text(), control);
    controlLayout->addWidget(AutoRefreshCheckBox);
    auto* interval = new QHBoxLayout;
    AutoRefreshTimeValueSPE = new TIntegerSpinBox(control);
    AutoRefreshTimeValueSPE->setRange(1, 60);
    AutoRefreshTimeValueSPE->setValue(3);
    AutoRefreshTimeValueSPE->setToolTip(tr("Refresh time in seconds"));
    AutoRefreshUnitLabel = new QLabel(tr("sec"), control);
    interval->addWidget(AutoRefreshTimeValueSPE);
    interval->addWidget(AutoRefreshUnitLabel);
    controlLayout->addLayout(interval);
    OnlyEchoListCheckBox = new QCheckBox(Action_LoadOnlyEchoList->text(), control);
    OnlyEchoListCheckBox->setToolTip(Action_LoadOnlyEchoList->toolTip());
    controlLayout->addWidget(OnlyEchoListCheckBox);
    side->addWidget(control);

    auto* fileGroup = new QGroupBox(tr("File"), this);
    auto* fileLayout = new QVBoxLayout(fileGroup);
    auto button = [](QAction* a, QWidget* parent) {
        auto* b = new QToolButton(parent);
        b->setDefaultAction(a);
        b->setToolButtonStyle(Qt::ToolButtonTextOnly);
        b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        return b;
    };
    fileLayout->addWidget(button(Action_EchoSaveToFile, fileGroup));
    fileLayout->addWidget(button(Action_EchoLoadFromFile, fileGroup));
    SaveFullDiagnosticCheckBox = new QCheckBox(Action_SaveEchoDataWithExtendedData->text(), fileGroup);
    SaveFullDiagnosticCheckBox->setToolTip(tr("Save data with extended info, all echo data and diagnostic info"));
    fileLayout->addWidget(SaveFullDiagnosticCheckBox);
    side->addWidget(fileGroup);

    auto* diagramGroup = new QGroupBox(tr("Echo diagram"), this);
    diagramGroup->setToolTip(tr("The diagram shown is only possible from the correct firmware version up!"));
    auto* diagramLayout = new QVBoxLayout(diagramGroup);
    diagramLayout->addWidget(button(Action_ShowDiagram, diagramGroup));
    side->addWidget(diagramGroup);
    side->addStretch(1);

    // Check boxes and actions stay one state.
    const auto tie = [](QCheckBox* box, QAction* a) {
        connect(box, &QCheckBox::toggled, a, [a](bool on) {
            if (a->isChecked() != on)
                a->trigger();
        });
        connect(a, &QAction::toggled, box, [box](bool on) { box->setChecked(on); });
        connect(a, &QAction::changed, box, [box, a] { box->setEnabled(a->isEnabled()); });
    };
    tie(AutoRefreshCheckBox, Action_AutoRefresh);
    tie(OnlyEchoListCheckBox, Action_LoadOnlyEchoList);
    tie(SaveFullDiagnosticCheckBox, Action_SaveEchoDataWithExtendedData);

    connect(Action_GetEchoFromDev, &QAction::triggered, this, [this] { GetEchoFromDev(); });
    connect(Action_AutoRefresh, &QAction::triggered, this, [this] { AutoRefreshChanged(); });
    connect(Action_LoadOnlyEchoList, &QAction::triggered, this, [this] { OnlyEchoListChanged(); });
    connect(Action_EchoSaveToFile, &QAction::triggered, this, [this] { SaveEchoDataToFile(QString(), true); });
    connect(Action_EchoLoadFromFile, &QAction::triggered, this, [this] { LoadEchoDataFromFile(QString(), true); });
    connect(Action_SaveEchoDataWithExtendedData, &QAction::triggered, this,
            [this](bool on) { SetSaveFullDiagnostic(on); });
    connect(Action_ShowDiagram, &QAction::triggered, this, [this] { ShowEchoMapDiagram(); });

    // The page starts as if the device could not deliver echo maps: only the echo list, no
    // diagram. This matches what EchoMapPossibleUseEnabled reads, so a first call with true takes
    // effect. As setChecked does not run OnlyEchoListChanged, the diagram action is disabled
    // separately.
    Action_LoadOnlyEchoList->setChecked(true);
    Action_LoadOnlyEchoList->setEnabled(false);
    Action_EchoSaveToFile->setEnabled(false);
    Action_EchoLoadFromFile->setVisible(false);
    Action_ShowDiagram->setEnabled(false);
    OnlyEchoListCheckBox->setChecked(true);
    OnlyEchoListCheckBox->setEnabled(false);
}

int TEchoListMapFrame::AutoRefreshTimeValue() const { return AutoRefreshTimeValueSPE->value(); }

void TEchoListMapFrame::SetEchoInfoStorageHolder(TEchoInfoStorageHolder* holder)
{
    // Setting the same storage again must not register the event link a second time.
    if (FEchoInfoStorageHolder.data() == holder)
        return;
    if (FEchoInfoStorageHolder) {
        // The old storage is let go by the link, the list view and the diagram before the pointer
        // changes, so none of them stays attached to it.
        FEchoInfoStorageHolder->EchoList()->UnRegisterLink(FEchoListEventLink.get());
        EchoListLV->SetEchoInfoStorageHolder(nullptr);
        if (FEchoListMapDiagramForm)
            FEchoListMapDiagramForm->SetEchoInfoStorageHolder(nullptr);
    }
    FEchoInfoStorageHolder = holder;
    if (holder) {
        holder->EchoList()->RegisterLink(FEchoListEventLink.get());
        EchoListLV->SetEchoInfoStorageHolder(holder);
        if (FEchoListMapDiagramForm)
            FEchoListMapDiagramForm->SetEchoInfoStorageHolder(holder);
    }
    // Also runs for a null storage, which has no data and therefore turns saving off.
    UpdateSaveState();
}

void TEchoListMapFrame::SetUserSecurityLevel(uint8_t level)
{
    if (FUserSecurityLevel == level)
        return;
    // Stored before the notification, so code called from there already reads the new level.
    FUserSecurityLevel = level;
    UserSecurityLevelChanged(level);
}

bool TEchoListMapFrame::ShowNoiseSeriesOnInDiagram() const
{
    // While a diagram exists its own setting counts, as it may differ from the field. The field
    // holds the last value set through this page and is handed to a diagram when one is created.
    return FEchoListMapDiagramForm ? FEchoListMapDiagramForm->ShowNoiseSeries() : FDiagramShowNoiseSeriesOnInDiagram;
}

void TEchoListMapFrame::SetShowNoiseSeriesOnInDiagram(bool on)
{
    FDiagramShowNoiseSeriesOnInDiagram = on;
    if (FEchoListMapDiagramForm)
        FEchoListMapDiagramForm->SetShowNoiseSeries(on);
}

bool TEchoListMapFrame::RefreshEnabled() const
{
    return FEchoListMapDiagramForm ? FEchoListMapDiagramForm->RefreshEnabled() : FDiagramRefreshEnabled;
}

void TEchoListMapFrame::SetRefreshEnabled(bool on)
{
    FDiagramRefreshEnabled = on;
    if (FEchoListMapDiagramForm)
        FEchoListMapDiagramForm->SetRefreshEnabled(on);
}

// The enabled state of the "Only Echo list" action doubles as the stored flag, so enabling or
// disabling that action elsewhere would also change what this returns.
bool TEchoListMapFrame::EchoMapPossibleUseEnabled() const { return Action_LoadOnlyEchoList->isEnabled(); }

void TEchoListMapFrame::SetEchoMapPossibleUseEnabled(bool on)
{
    if (EchoMapPossibleUseEnabled() == on)
        return;
    // With maps possible the choice is opened and switched off; without them it is forced on and
    // locked. The handler of the action does not run on setChecked, so closing the diagram, its
    // action and the full diagnostic are dealt with below.
    Action_LoadOnlyEchoList->setEnabled(on);
    Action_LoadOnlyEchoList->setChecked(!on);
    if (!on && IsEchoMapDiagramShowing())
        FEchoListMapDiagramForm->close();
    Action_ShowDiagram->setEnabled(on);
    if (!on)
        SetSaveFullDiagnostic(false);
    WarningMsgEchoDrawNotSupportedLabel->setVisible(!on);
}

void TEchoListMapFrame::SetAutoRefreshLocked(bool locked)
{
    // The tied check box follows the action, so the mode and its interval are locked together and
    // cannot change during a running auto refresh.
    Action_AutoRefresh->setEnabled(!locked);
    AutoRefreshTimeValueSPE->setEnabled(!locked);
    AutoRefreshUnitLabel->setEnabled(!locked);
}

void TEchoListMapFrame::StopLekeres()
{
    SetAutoRefreshLocked(false);
    // Releases the held button. As setChecked emits no triggered signal, this does not start
    // GetEchoFromDev again.
    if (Action_GetEchoFromDev->isChecked())
        Action_GetEchoFromDev->setChecked(false);
}

void TEchoListMapFrame::AutoRefreshChanged()
{
    // With auto refresh the Get button holds down until pressed again.
    Action_GetEchoFromDev->setCheckable(Action_AutoRefresh->isChecked());
}

void TEchoListMapFrame::GetEchoFromDev()
{
    // A checkable action has already changed its state when triggered arrives. With auto refresh
    // on, a checked Get action therefore means the press that starts, an unchecked one the press
    // that stops.
    const TEchoGetStep step = EchoGetStep(Action_AutoRefresh->isChecked(), Action_GetEchoFromDev->isChecked(),
                                          Action_LoadOnlyEchoList->isChecked());
    if (step.ClearEchoList && FEchoInfoStorageHolder)
        FEchoInfoStorageHolder->EchoList()->ClearAllItemsValue();
    if (step.LockAutoRefresh)
        SetAutoRefreshLocked(true);
    if (step.StopRequest)
        StopLekeres();
    // Stored before the callback, so that the receiver finds the code of this request already in
    // place.
    FAutoRefreshModeIndex = step.Code;
    if (OnGetButton)
        OnGetButton(this);
}

void TEchoListMapFrame::OnlyEchoListChanged()
{
    // Runs only when the user switches the choice or the action is triggered. Full diagnostic
    // needs echo map 3, so it is dropped together with the diagram; switching back allows the
    // diagram again but does not restore full diagnostic.
    if (Action_LoadOnlyEchoList->isChecked()) {
        if (IsEchoMapDiagramShowing())
            FEchoListMapDiagramForm->close();
        Action_ShowDiagram->setEnabled(false);
        SetSaveFullDiagnostic(false);
    } else {
        Action_ShowDiagram->setEnabled(true);
    }
}

bool TEchoListMapFrame::IsEchoMapDiagramShowing() const
{
    return FEchoListMapDiagramForm && FEchoListMapDiagramForm->isVisible();
}

TBaseListMapWForm* TEchoListMapFrame::CreateEchoListMapDiagramForm() { return new TBaseListMapWForm(nullptr); }

// The window is created on the first call and reused afterwards, until CloseAndFreeEchoMapDiagram
// frees it. A creation that yields null is tolerated and shows nothing.
void TEchoListMapFrame::ShowEchoMapDiagram()
{
    if (!FEchoListMapDiagramForm) {
        TTimeOutMsgForm wait(this);
        const QString loading = tr("Loading progress... please wait!");
        wait.Show(QString(), loading, loading, 5);
        // Lets the waiting message paint itself, since building the window blocks the event loop.
        QApplication::processEvents();
        FEchoListMapDiagramForm.reset(CreateEchoListMapDiagramForm());
        if (FEchoListMapDiagramForm) {
            // A window of its own, but one of this page's window: the modal
            // programming window blocks every window that is not its own, and
            // would block this one's every click. The page frees it before the
            // page goes, so its parent never does.
            FEchoListMapDiagramForm->setParent(this, FEchoListMapDiagramForm->windowFlags() | Qt::Window);
            // Refresh in the diagram takes the same way as the Get button, so locking, clearing
            // and the request code work alike for both.
            FEchoListMapDiagramForm->OnRefreshStart = [this](QObject*) { Action_GetEchoFromDev->trigger(); };
            FEchoListMapDiagramForm->SetShowNoiseSeries(FDiagramShowNoiseSeriesOnInDiagram);
            FEchoListMapDiagramForm->SetRefreshVisible(true);
            FEchoListMapDiagramForm->SetRefreshEnabled(FDiagramRefreshEnabled);
            // Zoom, the diagram settings, Refresh and threshold editing are
            // on the buttons panel, as in the device node's echo window.
            FEchoListMapDiagramForm->ShowButtonsPanel(true);
        }
        wait.close();
    }
    if (!FEchoListMapDiagramForm)
        return;
    // A newly created window has no storage yet; for a reused one this repeats what
    // SetEchoInfoStorageHolder passed on.
    FEchoListMapDiagramForm->SetEchoInfoStorageHolder(FEchoInfoStorageHolder.data());
    // Changing the parent hides a widget, so show must come after the setup above; raise brings
    // forward a window that is already open but covered.
    FEchoListMapDiagramForm->show();
    FEchoListMapDiagramForm->raise();
}

// Afterwards the noise and refresh getters answer from the page's own fields again.
void TEchoListMapFrame::CloseAndFreeEchoMapDiagram() { FEchoListMapDiagramForm.reset(); }

void TEchoListMapFrame::SetSaveFullDiagnostic(bool on)
{
    if (on) {
        // Must come before the mark is set, because SetFullDiagnosticMark clears it while only the
        // echo list is wanted. OnlyEchoListChanged does not run on setChecked, hence the separate
        // enabling of the diagram.
        Action_LoadOnlyEchoList->setChecked(false);
        Action_ShowDiagram->setEnabled(true);
    }
    SetFullDiagnosticMark(FEchoInfoStorageHolder.data(), Action_LoadOnlyEchoList->isChecked(), on);
    // Brings the action and its check box along when the call came from code; for a user's click
    // the state is already right and nothing happens.
    Action_SaveEchoDataWithExtendedData->setChecked(on);
    if (FEchoListMapSLSettingsEventIntf)
        FEchoListMapSLSettingsEventIntf->SetSaveFullDiagnosticChecked(Action_SaveEchoDataWithExtendedData->isChecked());
}

bool TEchoListMapFrame::GetSaveFullDiagnostic() const
{
    // The mark in the storage takes precedence over the action. The two can differ: with map 3
    // disabled, switching on checks the action but leaves the mark off, and this returns false.
    if (FEchoInfoStorageHolder && FEchoInfoStorageHolder->EchoMapAt(2))
        return FEchoInfoStorageHolder->EchoMapAt(2)->UplDwlChecked();
    return Action_SaveEchoDataWithExtendedData->isChecked();
}

// Recomputed from the storage at each call rather than counted along, so the order of list events
// does not matter.
void TEchoListMapFrame::UpdateSaveState() { SetSaveToFileEnabled(EchoStorageHasData(FEchoInfoStorageHolder.data())); }

void TEchoListMapFrame::SetSaveToFileEnabled(bool on)
{
    Action_EchoSaveToFile->setEnabled(on);
    // The settings interface is optional and gets the same state as the action, so that both
    // places offer saving alike.
    if (FEchoListMapSLSettingsEventIntf)
        FEchoListMapSLSettingsEventIntf->SetSaveToFileEnabled(on);
}

void TEchoListMapFrame::SetLoadFromFileEnabled(bool on)
{
    Action_EchoLoadFromFile->setEnabled(on);
    if (FEchoListMapSLSettingsEventIntf)
        FEchoListMapSLSettingsEventIntf->SetLoadFromFileEnabled(on);
}

bool TEchoListMapFrame::SaveToFileEnabled() const { return Action_EchoSaveToFile->isEnabled(); }
bool TEchoListMapFrame::LoadFromFileEnabled() const { return Action_EchoLoadFromFile->isEnabled(); }
bool TEchoListMapFrame::SaveToFileVisible() const { return Action_EchoSaveToFile->isVisible(); }
bool TEchoListMapFrame::LoadFromFileVisible() const { return Action_EchoLoadFromFile->isVisible(); }

QString TEchoListMapFrame::AskEchoFileName(bool save)
{
    QFileDialog dialog(this, save ? tr("Save to file...") : tr("Load from file..."));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    // SaveEchoDataFile asks about overwriting itself, also for names that never passed through
    // this dialog; without this option the user would be asked twice.
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    // AnyFile admits a name that does not exist yet, as a new save file needs.
    dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    dialog.setNameFilter(tr("Device Echo map data file (*.dat)"));
    // An empty result stands for cancelling, which the save and load functions turn into the code
    // Cancelled.
    if (MessageService().ExecForm(&dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    return dialog.selectedFiles().first();
}

int TEchoListMapFrame::SaveEchoDataToFile(const QString& fileName, bool interactive)
{
    // An empty file name opens the dialog even when interactive is false; that flag governs only
    // the messages and questions. The wish for full diagnostic comes from the action, not from the
    // mark in the storage.
    return SaveEchoDataFile(this, FEchoInfoStorageHolder.data(), fileName, interactive,
                            Action_SaveEchoDataWithExtendedData->isChecked(), [this] { return AskEchoFileName(true); });
}

int TEchoListMapFrame::LoadEchoDataFromFile(const QString& fileName, bool interactive)
{
    // The dialog is asked at most once here: a failed load returns its code instead of offering
    // another file.
    return LoadEchoDataFile(this, FEchoInfoStorageHolder.data(), fileName, interactive,
                            [this] { return AskEchoFileName(false); });
}
