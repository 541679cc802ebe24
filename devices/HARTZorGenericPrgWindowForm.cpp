/*
 * Runs a device's settings window: it builds the pages, sends reads and writes to the network as
 * command batches and books each reply. Clicks fill the engine's batch list and hand it to
 * StartBatch; replies come in through DoDeviceChangedPrgWF and DoDeviceErrorPrgWF, and
 * DoOneDeviceCMDEnd or DoOneDeviceCMDEndCancel closes the run. FParameterItemChanged and
 * FVMT_ItemSettingsChanged tell what is left to send besides the base window's own changes. During
 * a Send, FSendAnswered and FSendSessions record which values the device took and which write
 * sessions it kept, so that an undone value becomes a change again.
 */
#include "devices/HARTZorGenericPrgWindowForm.h"

#include "core/MessageService.h"
#include "devices/ZorGenericPrgRules.h"
#include "files/ParameterEditorLaunch.h"
#include "files/ParametersFrame.h"
#include "files/SetDeviceSecurityPSWForm.h"
#include "files/VMTListFrame.h"
#include "files/VMTListV3Frame.h"
#include "files/VMTTableCheck.h"
#include "hart/HARTZorGeneric.h"
#include "tables/VMTContainer.h"
#include "tables/VMTContainerV3.h"
#include "windows/DevIDAndInfoFrame.h"
#include "windows/DeviceInfoBoxFrame.h"
#include "windows/GenMeasWinRules.h"
#include "windows/IdentityDateEditView.h"
#include "windows/OpenDevicePasswordForm.h"
#include "windows/PrgSendPlan.h"

#include "windows/IdentityDateEditView.h"
#include <QDoubleSpinBox>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QScrollArea>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

// The pages are created before anything is wired, because the wiring dereferences the frames that
// the Create methods make. The change marks are cleared as the last step, so signals raised while
// the frames were being filled leave nothing to send. The engine may be null; the older table
// frame is then the visible one.
THARTZorGenericPrgWForm::THARTZorGenericPrgWForm(THART_ZorGeneric* engine, TBaseHARTNetwork* network,
                                                 TParameterHolder* aParameterHolder, QWidget* parent)
    : THARTGenericProfilePrgWForm(engine, network, aParameterHolder, parent)
{
    setWindowTitle(tr("Zorvane Generic Device..."));
    if (TPrgPage* device = PageOf(DeviceInfoTabSheet))
        device->Caption = tr("Device (HART ZorGeneric)");
    fDeviceInfoBox = new TDeviceInfoBox;
    fDeviceInfoBox->SetDevicePictureKind(dpk_ZorGeneric);
    DeviceInfoGroupBox->layout()->addWidget(fDeviceInfoBox);
    DeviceInfoGroupBox->show();
    ParamtetersTabSheet = CreateParametersPage();
    AddPage(ParamtetersTabSheet, tr("Parameters"));
    VMTTabSheet = CreateVMTPage();
    AddPage(VMTTabSheet, tr("Linearisation table (VMT)"));
    SpecialTabSheet = CreateSpecialPage();
    AddPage(SpecialTabSheet, tr("Special"));
    DeviceIdentificationTabSheet = CreateIdentityPage();
    AddBasicPage(DeviceIdentificationTabSheet, tr("Device Identification"));
    OutputPVDampingValue->setMaximum(15);

    SetEnabledUserSecurityLevelChange(true);
    SetServiceUserSecurityLevelPossible(true);
    SetEnabledDevIDEdit(true);
    FVMT_LinearizalasOn = false;
    // With this set DownloadDeviceSettingsATFormShow reads only the device status when the window
    // opens. Adding t_dwnl_pr_settings makes it read the settings too.
    FDownloadSettingATFormShow = {t_dwnl_status};

    // The table frame of the engine's generation, with its events.
    const bool v3 = engine && engine->NewVMTTableModeOn();
    VMT_Frm->setVisible(!v3);
    VMT_FrmV3->setVisible(v3);
    if (engine) {
        if (v3)
            VMT_FrmV3->SetVMT_Holders(engine->NewVMT_Table());
        else
            VMT_Frm->SetVMT_Holders(engine->VMT_Table());
        VMT_Frm->SetVMT_DeviceInfo(engine->DeviceIdentData());
        VMT_FrmV3->SetVMT_DeviceInfo(engine->DeviceIdentData());
    }
    // One generic lambda serves both frame types, which have these event names in common.
    // DelEnabled is passed by reference: VMTDelAllClick answers through it whether a delete run
    // was started.
    auto wire = [this](auto* f) {
        f->OnVMTItemChange = [this](TObject* from) { VMTItemChanged(from); };
        f->OnVMTGetButton = [this](TObject*) { VMTGetClick(); };
        f->OnVMTSendButton = [this](TObject* from) { VMTSendClick(from); };
        f->OnVMTDelAllButton = [this](TObject*, bool& DelEnabled) { VMTDelAllClick(DelEnabled); };
    };
    wire(VMT_Frm);
    wire(VMT_FrmV3);
    WireParametersFrame(engine, aParameterHolder);
    WireIdentityFrame();

    // The maker's window does the device-ID write itself.
    WriteDeviceIDGomb->disconnect(this);
    // Has to follow the disconnect above, which removes the button's connections to this window
    // and would take this one along.
    connect(WriteDeviceIDGomb, &QPushButton::clicked, this, [this] { WriteDeviceIDClick(); });
    connect(DownloadDeviceSettingsFromDeviceGomb, &QPushButton::clicked, this, [this] { RefreshClick(); });
    // Set before BindHwCodeLink, which binds to the number this member holds at that moment.
    FHwCodeParameterIDNum = kZorHardwareCodeParam;
    BindHwCodeLink();
    FParameterItemChanged = false;
    FVMT_ItemSettingsChanged = false;
    BuildPageTree(1);
    ClearChangedDevSettings();
}

THARTZorGenericPrgWForm::~THARTZorGenericPrgWForm()
{
    FHwCodeParameterLink.reset(); // unbinds from the parameter
}

THART_ZorGeneric* THARTZorGenericPrgWForm::ZorEngine() const
{
    // An unchecked cast that relies on the constructor taking no other engine type. A null engine
    // stays null, so callers test the result.
    return static_cast<THART_ZorGeneric*>(Engine());
}

TParameterItems* THARTZorGenericPrgWForm::Items() const
{
    return ZorHolderItems(ParameterHolder());
}

// Pages -------------------------------------------------------------------------------------

QWidget* THARTZorGenericPrgWForm::CreateParametersPage()
{
    auto* page = new QWidget;
    auto* l = new QVBoxLayout(page);
    Parameters_Frm = new TParameters_Frame;
    l->addWidget(Parameters_Frm, 1);
    return page;
}

// The frame's buttons end in the window's own routines: its Send goes to SendEveryChange, and its
// Default runs the same question, password check and batch as the button on the Special page. A
// null engine gives the frame a null device info.
void THARTZorGenericPrgWForm::WireParametersFrame(THART_ZorGeneric* engine, TParameterHolder* holder)
{
    TParameters_Frame* f = Parameters_Frm;
    f->SetUserSecurityLevel(UserSecurityLevel());
    f->SetParameterHolder(holder);
    f->SetDeviceInfo(engine ? engine->DeviceIdentData() : nullptr);
    f->OnParametersChange = [this](TObject*, uint8_t, float) { ParametersChanged(); };
    f->OnParametersGetButton = [this](TObject*) { ParametersGetClick(); };
    f->OnParametersSendButton = [this](TObject*) { ParametersSendClick(); };
    f->OnParametersDefaultButton = [this](TObject*, bool&) { LoadDefaultParametersClick(); };
}

// Both table frames are created whatever the device. The constructor then shows one of them by the
// engine's table mode, and TableCheckFrame goes by that visibility to tell which table is in use.
QWidget* THARTZorGenericPrgWForm::CreateVMTPage()
{
    auto* page = new QWidget;
    auto* l = new QVBoxLayout(page);
    VMT_FrmV3 = new TVMT_FrameV3;
    VMT_Frm = new TVMT_Frame;
    l->addWidget(VMT_FrmV3, 1);
    l->addWidget(VMT_Frm, 1);
    return page;
}

QWidget* THARTZorGenericPrgWForm::CreateSpecialPage()
{
    // The page's groups grow with the user level (simulation, factory reset):
    // they scroll up and down rather than make the window taller than the screen.
    auto* page = new QWidget;
    auto* outer = new QVBoxLayout(page);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(page);
    scroll->setObjectName(QStringLiteral("SpecialScrollArea"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* content = new QWidget(scroll);
    scroll->setWidget(content);
    outer->addWidget(scroll);
    auto* l = new QVBoxLayout(content);
    FSpecialLayout = l;
    // A group of buttons in a row.
    auto group = [l](const QString& caption, std::initializer_list<QPushButton*> buttons) {
        auto* box = new QGroupBox(caption);
        auto* row = new QHBoxLayout(box);
        for (QPushButton* b : buttons)
            row->addWidget(b);
        row->addStretch(1);
        l->addWidget(box);
        return box;
    };
    SpecialSecurityChangePasswordGomb = new QPushButton(tr("Change password"));
    SpecialSecurityClearPasswordGomb = new QPushButton(tr("Clear password"));
    // Off until RefreshClearPasswordButton finds that the engine reports a locked device.
    SpecialSecurityClearPasswordGomb->setEnabled(false);
    group(tr("Security"), {SpecialSecurityChangePasswordGomb, SpecialSecurityClearPasswordGomb});
    DeviceRestartGomb = new QPushButton(tr("Restart"));
    DeviceReset_GroupBox = group(tr("Device Restart"), {DeviceRestartGomb});
    DeviceReset_GroupBox->setVisible(false);
    LoginGomb = new QPushButton(tr("Login"));
    LoginGroupBox = group(tr("Special settings"), {LoginGomb});
    LoginGroupBox->setVisible(false);
    LoadDeviceDefaultParametersSettingsGomb = new QPushButton(tr("Device parameters"));
    LoadDeviceDefaultParametersSettingsGomb->setToolTip(tr("Load device default parameters"));
    group(tr("Load default settings"), {LoadDeviceDefaultParametersSettingsGomb});
    // The stretch keeps the groups at the top. It is the last entry of FSpecialLayout, so a group
    // appended later with addWidget would land below it; insert in front of it instead.
    l->addStretch(1);

    connect(SpecialSecurityChangePasswordGomb, &QPushButton::clicked, this, [this] { ChangePasswordClick(); });
    connect(SpecialSecurityClearPasswordGomb, &QPushButton::clicked, this, [this] { ClearPasswordClick(); });
    connect(DeviceRestartGomb, &QPushButton::clicked, this, [this] { DeviceRestartClick(); });
    connect(LoginGomb, &QPushButton::clicked, this, [this] { ServiceLevelLogin(); });
    connect(LoadDeviceDefaultParametersSettingsGomb, &QPushButton::clicked, this, [this] { LoadDefaultParametersClick(); });
    return page;
}

QWidget* THARTZorGenericPrgWForm::CreateIdentityPage()
{
    auto* page = new QWidget;
    auto* l = new QVBoxLayout(page);
    DevIDAndInfo_Frm = new TDevIDAndInfo_Frame;
    // One name for the address on both identity pages.
    DevIDAndInfo_Frm->SetAddressCaption(PrgPollingAddressCaption() + QLatin1Char(':'));
    l->addWidget(DevIDAndInfo_Frm);
    l->addStretch(1);
    return page;
}

void THARTZorGenericPrgWForm::WireIdentityFrame()
{
    // The frame is the basic face of the identity values: what it takes goes
    // into the one holder, and every other editor shows it from there.
    TDevIDAndInfo_Frame* f = DevIDAndInfo_Frm;
    f->OnDevAddressChanged = [this, f](QObject*, uint8_t a) {
        FIdentity.Address.Type(a);
        IdentityTyped(dsg_PollingAddress, f->PollingAddressEdit());
    };
    // The field is captured by reference and must be a member of FIdentity, which lives as long as
    // the window. A local passed here would dangle once this method returns. The new value is
    // stored before IdentityTyped is told of it.
    auto text = [this](TDevSettingsGroup group, auto& field, QLineEdit* edit) {
        return [this, group, &field, edit](QObject*, const QString& t) {
            field.Type(t);
            IdentityTyped(group, edit);
        };
    };
    f->OnDevTagChanged = text(dsg_Tag, FIdentity.Tag, f->TagLineEdit());
    f->OnDevDestriptionChanged = text(dsg_Descriptor, FIdentity.Descriptor, f->DescriptorLineEdit());
    f->OnDevMessageChanged = text(dsg_Message, FIdentity.Message, f->MessageLineEdit());
    f->OnDevLongTagChanged = text(dsg_LongTag, FIdentity.LongTag, f->LongTagLineEdit());
    f->OnDevDateChanged = [this, f](QObject*, const QDate&) {
        FIdentity.Date.Type(f->DatePicker()->Value()); // a refused text too
        IdentityTyped(dsg_Date, f->DatePicker());
    };
    // Each field's Refresh on this page takes that field alone.
    f->OnTagRefreshButtonClick = [this](QObject*) { ReadTagDescDateField(dsg_Tag); };
    f->OnDestriptionRefreshButtonClick = [this](QObject*) { ReadTagDescDateField(dsg_Descriptor); };
    f->OnTagDestrDateRefreshButtonClick = [this](QObject*) { ReadTagDescDateField(dsg_Date); };
    // These two press the buttons of the other identity page. QPushButton::click does nothing on a
    // disabled button, so Refresh here is held back whenever that button is.
    f->OnMessageRefreshButtonClick = [this](QObject*) { ReadMessageGomb->click(); };
    f->OnLongTagRefreshButtonClick = [this](QObject*) { ReadDevLongTagGomb->click(); };
}

// Writes the pending values into every editor except the one in typing, where setting the text
// again would disturb the entry and its cursor. A null typing refreshes them all. The test of the
// frame covers calls made before the identity page exists.
void THARTZorGenericPrgWForm::ShowIdentityValues(QWidget* typing)
{
    THARTGenericProfilePrgWForm::ShowIdentityValues(typing);
    TDevIDAndInfo_Frame* f = DevIDAndInfo_Frm;
    if (!f)
        return;
    if (f->PollingAddressEdit() != typing)
        f->SetDevAddress(uint8_t(FIdentity.Address.Pending()));
    if (f->TagLineEdit() != typing)
        f->SetDevTag(FIdentity.Tag.Pending());
    if (f->DescriptorLineEdit() != typing)
        f->SetDevDesctription(FIdentity.Descriptor.Pending());
    // The device's own date is handed over even while the picker is being typed in; only the
    // pending value is held back then.
    f->DatePicker()->SetDeviceDate(FIdentity.Date.Device().Date);
    if (f->DatePicker() != typing)
        f->SetDevDateValue(FIdentity.Date.Pending());
    if (f->MessageLineEdit() != typing)
        f->SetDevMessage(FIdentity.Message.Pending());
    if (f->LongTagLineEdit() != typing)
        f->SetDevLongTag(FIdentity.LongTag.Pending());
}

void THARTZorGenericPrgWForm::ShowPageOfNode(QTreeWidgetItem* item)
{
    THARTGenericProfilePrgWForm::ShowPageOfNode(item);
    // The lock state can change while another page is open, so the button is set anew each time
    // this page is shown.
    if (DevicePrgPageControl->currentWidget() == SpecialTabSheet)
        RefreshClearPasswordButton();
}

void THARTZorGenericPrgWForm::showEvent(QShowEvent* event)
{
    // Qt sends a show event each time the window is shown, but the hardware code is passed to
    // HwCodeParameterChanged only at the first one. Later changes arrive through the callback
    // given to Bind. The flag is raised before the base call, so a nested show event does not
    // count as the first.
    const bool first = !FShownOnce;
    FShownOnce = true;
    THARTGenericProfilePrgWForm::showEvent(event);
    if (first && FHwCodeParameterLink && FHwCodeParameterLink->Item())
        HwCodeParameterChanged(FHwCodeParameterLink->Item());
}

// Hardware-code parameter ------------------------------------------------------------------------

void THARTZorGenericPrgWForm::BindHwCodeLink()
{
    if (!FHwCodeParameterLink)
        FHwCodeParameterLink = std::make_unique<TZorParamValueWatch>();
    // The watch object is made once and bound again on later calls, so a changed parameter number
    // or item list takes effect by calling this method again.
    FHwCodeParameterLink->Bind(Items(), FHwCodeParameterIDNum, [this](TParameterItem* it) { HwCodeParameterChanged(it); });
}

// Change marks -----------------------------------------------------------------------------------

bool THARTZorGenericPrgWForm::IsAnyDevSettingsChanged() const
{
    return THARTGenericProfilePrgWForm::IsAnyDevSettingsChanged() || FVMT_ItemSettingsChanged || FParameterItemChanged;
}

void THARTZorGenericPrgWForm::DevSettingsChanged()
{
    // Values arriving with the opening read never enable Send.
    if (FFirstSettingsDownloadATFormShow)
        return;
    THARTGenericProfilePrgWForm::DevSettingsChanged();
}

void THARTZorGenericPrgWForm::VMTItemChanged(TObject* from)
{
    // What a table read brings is the device's own table, and a column unit the
    // device's parameters give is the device's too: nothing to send.
    if (FFirstSettingsDownloadATFormShow || FSettingVMTDim
        || (Network() && Network()->GetSystemStatus() == sys_stat_GETVMT))
        return;
    // The check at Send speaks of the values as they were typed in this frame.
    if (auto* frame = dynamic_cast<TVMTList_FrameV3*>(from))
        FTableEditFrame = frame;
    FVMT_ItemSettingsChanged = true;
    DevSettingsChanged();
}

void THARTZorGenericPrgWForm::ParametersChanged()
{
    // Values arriving with the opening read are the device's.
    if (FFirstSettingsDownloadATFormShow)
        return;
    // The list tells what is left: an edit typed back to the device's value is none.
    FParameterItemChanged = ZorAnyValueUnsettled(Items()) || PageHoldsRefusedValue();
    if (FParameterItemChanged)
        DevSettingsChanged();
    else
        ClearChangedDevSettingsIfNoneLeft();
}

// Judges a number while it is being typed, without storing it. True means it would show
// differently from the item's last value, false that it shows alike, and nullopt that there is
// nothing to judge: the opening read is running, the number is unknown, there is no Send button or
// the text is unfinished. Send is on if this value differs or anything else is changed.
std::optional<bool> THARTZorGenericPrgWForm::ParameterBoxTyped(int number, std::optional<double> typed)
{
    const TParameterItem* it = ZorItemByNumber(Items(), number);
    if (FFirstSettingsDownloadATFormShow || !it || !MentesGomb)
        return std::nullopt;
    // Text that is no value yet leaves the parameter's own value standing.
    if (!typed) {
        SetSendButtonEnabled(IsAnyDevSettingsChanged());
        return std::nullopt;
    }
    const bool differs = !ZorShowsAlike(*it, *typed, it->LastValue());
    // The parameter's own stored mark may be older than the text in the box, so ChangedApartFrom
    // leaves it out and the typed value decides for it.
    SetSendButtonEnabled(differs || ChangedApartFrom(number));
    return differs;
}

// Looks for a change other than that of the given parameter. The base window's changes, a table
// edit and a refused value on a page each count at once; after that the list is searched for a
// used, changed item with another number.
bool THARTZorGenericPrgWForm::ChangedApartFrom(int number) const
{
    if (THARTGenericProfilePrgWForm::IsAnyDevSettingsChanged() || FVMT_ItemSettingsChanged || PageHoldsRefusedValue())
        return true;
    const TParameterItems* items = Items();
    for (int i = 0; items && i < items->Count(); ++i) {
        const TParameterItem* it = items->GetItem(i);
        // A null entry gets -1, which fails the range test below before the pointer is used.
        // Numbers from kZorParamCount upwards are passed over too.
        const int n = it ? it->ParameterNumberID() : -1;
        if (n != number && n >= 0 && n < kZorParamCount && it->Used() && it->ValueChanged())
            return true;
    }
    return false;
}

void THARTZorGenericPrgWForm::SetParameterValueATDigit(int number, int digit, float value)
{
    if (!ZorSetParameterValueATDigit(Items(), number, digit, value))
        return;
    ParametersChanged();
}

void THARTZorGenericPrgWForm::SetVMTInputDim(const QString& unit, uint8_t code)
{
    SetVMTDim(true, unit, code);
}

void THARTZorGenericPrgWForm::SetVMTOutputDim(const QString& unit, uint8_t code)
{
    SetVMTDim(false, unit, code);
}

void THARTZorGenericPrgWForm::VMTColumnUnitOrDevicesOwn(bool input, QString& unit, uint8_t& code) const
{
    // Code 0 names no unit: the column takes the device's own table unit,
    // the one the device reads the values in.
    if (code != 0)
        return;
    code = THART_ZorGeneric::VMTDeviceUnitCode(input);
    unit = ZorEngine() ? ZorEngine()->GetDim(code) : QString();
}

void THARTZorGenericPrgWForm::SetVMTDim(bool input, const QString& givenUnit, uint8_t givenCode)
{
    THART_ZorGeneric* e = ZorEngine();
    if (!e)
        return;
    QString unit = givenUnit;
    uint8_t code = givenCode;
    VMTColumnUnitOrDevicesOwn(input, unit, code);
    // While this is set, VMTItemChanged ignores the events that the unit change raises, so a unit
    // set by the window is not taken for an edit to send. The rollback puts the old value back on
    // each return path below.
    const QScopedValueRollback<bool> own(FSettingVMTDim, true);
    if (e->NewVMTTableModeOn()) {
        TVMTableItems_V3* t = e->NewVMT_Table() ? e->NewVMT_Table()->VMTable() : nullptr;
        if (!t)
            return;
        // The units the device's table answered with stand (also for an empty
        // table); the ones its parameters suggest are for the points nobody
        // has named a unit for until it answers.
        TVMTUnit in = t->DeviceTableUnit(false), out = t->DeviceTableUnit(true);
        (input ? in : out) = { unit, code };
        // Both units go in with one call, so the column not asked for is given back its present
        // unit. With input true, for example, only in is replaced and out goes back as it was
        // read.
        t->SetDeviceTableUnits(in, out, false);
        return;
    }
    TVMTHolder* t = e->VMT_Table();
    if (!t)
        return;
    t->BeginUpdate();
    if (input) {
        t->SetInputDimStr(unit);
        t->SetInputDimCode(code);
    } else {
        t->SetOutputDimStr(unit);
        t->SetOutputDimCode(code);
    }
    t->EndUpdate();
}

// Reads ------------------------------------------------------------------------------------------

void THARTZorGenericPrgWForm::RefreshClick()
{
    if (!DownloadDeviceSettingsButtonEnabled() || !DownloadDeviceSettingsButtonOn())
        return;
    // The parameters' read takes the identity's along: another master may
    // have written it. Pending edits stay, as with every read of the window.
    FRefreshReadsIdentity = true;
    if (BasicAdvancedMode())
        ReadAllDeviceParameters();
    else
        ReadCheckedDeviceParameters();
    // StartBatch takes the flag down when a parameter read picks up the identity. If it is still
    // up, no such read began, for instance because ZorMarkWholeReadParameters returned 0. The
    // exchange also drops it, so that a later read does not inherit it.
    if (std::exchange(FRefreshReadsIdentity, false) && ZorEngine()) {
        // No parameter to read: the identity alone.
        ZorEngine()->ClearBatchList();
        StartBatch(sys_stat_GETParams, true);
    }
}

// Adds to the batch its caller has already prepared and starts nothing. There is no null test here
// because StartBatch has checked the engine before it calls.
void THARTZorGenericPrgWForm::AddIdentityReads()
{
    THART_ZorGeneric* e = ZorEngine();
    e->AddBatchTo_RdTagDescDateBatch();
    e->AddBatchTo_RdMessageBatch();
    e->AddBatchTo_IfNeedRdLongTagBatch();
    e->AddNewBatchItem([e] { return e->RdFinallAssNum(); });
}

// Hands the engine's prepared batch list to the network. The status given here is what the end
// handlers read back to decide which marks to settle, so it must fit the batch. If the network
// does not start the run, the list is cleared, or its commands would still be there for the next
// batch. Only a busy network is reported to the user.
bool THARTZorGenericPrgWForm::StartBatch(TSystemStatus status, bool withIdentity)
{
    if (!Network() || !ZorEngine())
        return false;
    // With withIdentity true the flag is not looked at. Otherwise only a parameter read consumes
    // it, so a run with another status leaves it standing.
    if (withIdentity || (status == sys_stat_GETParams && std::exchange(FRefreshReadsIdentity, false)))
        AddIdentityReads();
    const TNetworkStartResult started = Network()->StartSingleBatchCommandList(DevIndex(), status);
    if (started == nsr_Started)
        return true;
    ZorEngine()->ClearBatchList();
    if (started == nsr_Busy)
        ShowHeld(mk_Warning, tr("The network is busy, try again later!"));
    return false;
}

// Chooses the opening read from FDownloadSettingATFormShow. Status with settings reads the status,
// the marked parameters and the infos after them; status alone leaves the parameters out; settings
// alone begins with the start info batch. With neither, no run is started.
void THARTZorGenericPrgWForm::DownloadDeviceSettingsATFormShow()
{
    THARTGenericProfilePrgWForm::DownloadDeviceSettingsATFormShow();
    THART_ZorGeneric* e = ZorEngine();
    if (!e)
        return;
    const bool status = FDownloadSettingATFormShow.count(t_dwnl_status) > 0;
    const bool settings = FDownloadSettingATFormShow.count(t_dwnl_pr_settings) > 0;
    FFormShowReadRunning = false;
    if (status && settings) {
        e->PrepareGetDeviceStatusBatch();
        if (ZorMarkWholeReadParameters(Items(), e) > 0)
            e->AddBatchTo_ParamsRDBatch();
        e->AddBatchTo_GetInfosAfterParamRDBatch();
        AddExtraBatchesATFormShow();
        // Raised before the start, so that values arriving with the run are taken as the device's
        // own: ParametersChanged, VMTItemChanged and DevSettingsChanged all return early while it
        // is set.
        FFirstSettingsDownloadATFormShow = true;
        FFormShowReadRunning = StartBatch(sys_stat_ReadSettings);
    } else if (status) {
        e->PrepareGetDeviceStatusBatch();
        e->AddBatchTo_GetInfosAfterParamRDBatch();
        AddExtraBatchesATFormShow();
        FFormShowReadRunning = StartBatch(sys_stat_GetDevSTATUS);
    } else if (settings) {
        e->PrepareStartInfoBatch();
        e->AddBatchTo_GetInfosAfterParamRDBatch();
        AddExtraBatchesATFormShow();
        FFirstSettingsDownloadATFormShow = true;
        FFormShowReadRunning = StartBatch(sys_stat_ReadSettings);
    }
    // If no run started, no end handler would lower the flag, and the user's own edits would go on
    // being ignored.
    if (!FFormShowReadRunning)
        FFirstSettingsDownloadATFormShow = false;
}

// Marks the parameters of a whole read and gives up when none are marked. No batch is started
// then, which RefreshClick notices by its identity flag still being up.
void THARTZorGenericPrgWForm::ReadAllDeviceParameters()
{
    THART_ZorGeneric* e = ZorEngine();
    if (!e || ZorMarkWholeReadParameters(Items(), e) == 0)
        return;
    e->PrepareParamReadBatch();
    AddExtraBatchesATReadAllParameters();
    StartBatch(sys_stat_GETParams);
}

int THARTZorGenericPrgWForm::FrameCheckedRows() const
{
    return Parameters_Frm->GetParamCheckedNum();
}

void THARTZorGenericPrgWForm::ReadCheckedDeviceParameters()
{
    BeforeReadCheckedDeviceParameters();
    // Counted after the hook above, so whatever the hook does to the checked rows is taken into
    // account. No checked row means read everything.
    if (FrameCheckedRows() == 0)
        ReadAllDeviceParameters();
    else
        Parameters_Frm->ParametersGetButtonClick();
}

void THARTZorGenericPrgWForm::ParametersGetClick()
{
    THART_ZorGeneric* e = ZorEngine();
    if (!e || ZorMarkedCount(Items()) == 0)
        return;
    // The marks sit in the window's item list, while PrepareParamReadBatch takes no arguments and
    // works from the engine. They are carried over first for that reason.
    ZorCheckMarkedInEngine(Items(), e);
    e->PrepareParamReadBatch();
    StartBatch(sys_stat_GETParams);
}

void THARTZorGenericPrgWForm::ParametersSendClick()
{
    // The list's Send is the window's: what the list marks goes with every
    // other change of every page, checked by the same rules.
    SendEveryChange();
}

void THARTZorGenericPrgWForm::SendEveryChange()
{
    if (PrepareSendChangedSettings())
        StartSendSettings();
}

// Password ---------------------------------------------------------------------------------------

bool THARTZorGenericPrgWForm::AskDevicePassword(uint16_t& password)
{
    // Each question owns its dialog: nothing outlives it.
    TOpenDevicePasswordForm form(this, true);
    form.SetPasswordHide(true);
    // The dialog runs an event loop of its own, in which the network object could be destroyed.
    // The guarded pointer then turns null and EndHold is skipped; otherwise each BeginHold gets
    // its EndHold, whether the user accepts or cancels.
    QPointer<TBaseHARTNetwork> net(Network());
    if (net)
        net->BeginHold();
    const bool ok = form.Execute() == QDialog::Accepted;
    if (net)
        net->EndHold();
    if (ok) {
        // Written only when the dialog is accepted; after a cancel the caller's variable is
        // unchanged, so the return value has to be tested first. The form's number is narrowed to
        // 16 bits.
        password = uint16_t(form.Password());
        NotePasswordEntered();
    }
    return ok;
}

bool THARTZorGenericPrgWForm::PasswordCheck()
{
    // The question goes in as a callback, so ZorPasswordCheck decides whether the user is asked at
    // all.
    return ZorPasswordCheck(ZorEngine(), [this](uint16_t& p) { return AskDevicePassword(p); });
}

// Starts the password write without StartBatch: it takes the first item of the batch, calls its
// query function and sends the result as one command. On each failing path the batch list is
// cleared, so the password command does not stay behind for the next run.
void THARTZorGenericPrgWForm::SendPasswordBatch()
{
    THART_ZorGeneric* e = ZorEngine();
    if (!e || !Network())
        return;
    Network()->ClearDetectAndBacthcmdIndex();
    e->PreparePasswordWriteBatch();
    const TBatchListItem* first = e->BatchList().Item(0);
    // The tests run from left to right: an empty list, an item without a function, then the call
    // itself. Only a query function that returns true lets the send go on.
    if (!first || !first->QueryFnc || !first->QueryFnc()) {
        e->ClearBatchList();
        return;
    }
    if (Network()->SendOneCmd(DevIndex()) != nsr_Started) {
        e->ClearBatchList();
        ShowHeld(mk_Warning, tr("The network is busy, try again later!"));
    }
}

// Asks for the new password with the network on hold, then sends it. A locked device must have
// been given its present password through SetPassword before this step, as ChangePasswordClick
// does.
void THARTZorGenericPrgWForm::NewPasswordStep()
{
    TSetDeviceSecurityPSW form(this, true);
    QPointer<TBaseHARTNetwork> net(Network());
    if (net)
        net->BeginHold();
    const bool ok = form.Execute() == QDialog::Accepted;
    if (net)
        net->EndHold();
    if (!ok || !ZorEngine())
        return;
    ZorEngine()->SetNewPassword(form.Password());
    SendPasswordBatch();
}

// A locked device needs its present password first, and cancelling that question ends the change.
// An unlocked one goes straight to the question for the new password.
void THARTZorGenericPrgWForm::ChangePasswordClick()
{
    THART_ZorGeneric* e = ZorEngine();
    if (!e)
        return;
    if (e->DeviceIsLocked()) {
        uint16_t password = 0;
        if (!AskDevicePassword(password))
            return;
        e->SetPassword(password);
    }
    NewPasswordStep();
}

void THARTZorGenericPrgWForm::ClearPasswordClick()
{
    THART_ZorGeneric* e = ZorEngine();
    if (!e || !e->DeviceIsLocked())
        return;
    uint16_t password = 0;
    if (!AskDevicePassword(password))
        return;
    e->SetPassword(password);
    // Clearing is a password change to 0 and uses the same batch as any other change. A device
    // that is not locked has returned above.
    e->SetNewPassword(0);
    SendPasswordBatch();
}

void THARTZorGenericPrgWForm::RefreshClearPasswordButton()
{
    SpecialSecurityClearPasswordGomb->setEnabled(ZorEngine() && ZorEngine()->DeviceIsLocked());
}

// Special ----------------------------------------------------------------------------------------

void THARTZorGenericPrgWForm::DeviceRestartClick()
{
    // A restart drops the loop current and the measurement: asked first, as loading defaults is.
    if (AskHeld(mk_Warning, tr("The device will be restarted!\r\nAre you sure to continue?"), mb_Yes | mb_No, mb_No) != mb_Yes)
        return;
    SendOne([this] { return ZorEngine()->PerformMasterReset(); });
}

void THARTZorGenericPrgWForm::LoadDefaultParametersClick()
{
    THART_ZorGeneric* e = ZorEngine();
    if (!e)
        return;
    if (AskHeld(mk_Warning,
                tr("The device is reset to the default values for the parameters! \r\n All current parameter settings will be lost! \r\n Are you sure to continue? "),
                mb_Yes | mb_No, mb_No)
        != mb_Yes)
        return;
    // The password is asked for only after the loss of the settings is confirmed, and the batch is
    // prepared only after both, so a cancel at either point leaves the engine's batch list alone.
    if (!PasswordCheck())
        return;
    e->PrepareLoadDefaultBatch(1);
    // Running under the Send status makes a good end settle the parameters as after a Send: the
    // change flag is dropped and FinishParameterTransfer runs.
    StartBatch(sys_stat_SendSettings);
}

void THARTZorGenericPrgWForm::WriteDeviceIDClick()
{
    THART_ZorGeneric* e = ZorEngine();
    if (!e)
        return;
    // The smallest ID that can be written is 1; 0 and negative values are refused with a message.
    if (DeviceID->value() <= 0) {
        ShowHeld(mk_Warning, tr("Invalid Device ID!"));
        return;
    }
    // Tested again at the click with the present user level and the engine's present answer on
    // command 140, not only when the button was enabled.
    if (!ZorDevIDEditAllowed(FEnabledDevIDEdit, e->DeviceIsSupportedWriteDevIDCmd140(), UserSecurityLevel()))
        return;
    if (e->PrepareWriteZorDevID(uint32_t(DeviceID->value())))
        StartBatch(sys_stat_SendSettings);
}

// Keeps the wish apart from its effect. SetDevIDEditEnabled works out the real state from it, the
// engine's support for the command and the user level. UserSecurityLevelChanged applies the stored
// wish again, so a change of level can bring the field back.
void THARTZorGenericPrgWForm::SetEnabledDevIDEdit(bool on)
{
    FEnabledDevIDEdit = on;
    SetDevIDEditEnabled(on);
}

void THARTZorGenericPrgWForm::SetDevIDEditEnabled(bool flag)
{
    THART_ZorGeneric* e = ZorEngine();
    const bool allowed = ZorDevIDEditAllowed(flag, e && e->DeviceIsSupportedWriteDevIDCmd140(), UserSecurityLevel());
    DeviceID->setEnabled(allowed);
    WriteDeviceIDGomb->setEnabled(allowed);
    WriteDeviceIDGomb->setVisible(allowed);
}

void THARTZorGenericPrgWForm::ApplyRemoteModesForLevel(uint8_t level)
{
    if (THART_ZorGeneric* e = ZorEngine())
        e->SetUserRemoteModeSettings(ZorRemoteModesForLevel(e->UserRemoteModeSettings(), level));
}

void THARTZorGenericPrgWForm::UserSecurityLevelChanged(uint8_t level)
{
    THARTGenericProfilePrgWForm::UserSecurityLevelChanged(level);
    if (Parameters_Frm)
        Parameters_Frm->SetUserSecurityLevel(level);
    SetDevIDEditEnabled(FEnabledDevIDEdit);
    ApplyRemoteModesForLevel(level);
}

// Table ------------------------------------------------------------------------------------------

TVMTList_FrameV3* THARTZorGenericPrgWForm::TableEditFrame() const
{
    return qobject_cast<TVMTList_FrameV3*>(FTableEditFrame.data());
}

// Null means that the older table is in use. isVisibleTo asks whether the frame would be shown if
// its page were, so the answer also holds while another page is open, where isVisible would give
// false. Of the newer frames the one last edited or sent from comes first, because the check
// reports values as they were typed there.
TVMTList_FrameV3* THARTZorGenericPrgWForm::TableCheckFrame() const
{
    if (!VMT_FrmV3->isVisibleTo(VMTTabSheet))
        return nullptr;
    return TableEditFrame() ? TableEditFrame() : VMT_FrmV3;
}

bool THARTZorGenericPrgWForm::CheckVMTTableAndShowError()
{
    int code = 0;
    int place = -1;
    TVMTList_FrameV3* v3 = TableCheckFrame();
    const bool passed = v3 ? v3->CheckVMTTable(code, place) : VMT_Frm->CheckVMTTable(code, place);
    if (passed)
        return true;
    QString text = VMTCheckErrorText(code, place);
    // What the check found, in the values the user typed.
    if (!text.isEmpty() && v3 && !v3->CheckVMTTableDetail().isEmpty())
        text += QStringLiteral("\r\n\r\n") + v3->CheckVMTTableDetail();
    if (!text.isEmpty())
        ShowHeld(mk_Warning, text);
    SelectBlamedTablePoint(v3, code, place);
    return false;
}

// Selects the row a failed check points at. An empty table has no row to select, and a place of 0
// or below names no point; -1 is the value the callers start with.
void THARTZorGenericPrgWForm::SelectBlamedTablePoint(TVMTList_FrameV3* v3, int code, int place)
{
    if (code == vmtcheck::Empty || place <= 0)
        return;
    if (v3)
        v3->SelectVMTItem(place);
    else
        VMT_Frm->SelectVMTItem(place);
}

void THARTZorGenericPrgWForm::VMTGetClick()
{
    THART_ZorGeneric* e = ZorEngine();
    if (!e)
        return;
    // Points the device does not hold are the user's: the read would replace them.
    if (const int unsent = TablePointsNotHeld(); unsent > 0
        && AskHeld(mk_Warning, VMTGetReplacesPointsText(unsent), mb_Yes | mb_No, mb_No) != mb_Yes)
        return;
    if (!PasswordCheck())
        return;
    e->PrepareVMTReadBatch();
    StartBatch(sys_stat_GETVMT);
}

int THARTZorGenericPrgWForm::TablePointsNotHeld() const
{
    const THART_ZorGeneric* e = ZorEngine();
    if (!e)
        return 0;
    // The older table's frame empties its rows before it asks for the read.
    if (!e->NewVMTTableModeOn())
        return 0;
    // Counts the valid points that did not come from, or go to, the device. With 5 rows, of which
    // 3 are downloaded and 1 of the other 2 is not valid, the result is 1.
    int n = 0;
    const TVMTableItems_V3* table = e->NewVMT_Table()->VMTable();
    for (int i = 0; i < table->Count(); ++i) {
        const TVMTableItem_V3* item = table->Items(i);
        n += item->ValueOkValid() && !item->ItemDownloaded() ? 1 : 0;
    }
    return n;
}

QString THARTZorGenericPrgWForm::VMTGetReplacesPointsText(int points)
{
    return tr("The table holds %1 point(s) not sent to the device.\r\n"
              "Get the device's table in their place? (The points typed will be lost!)")
        .arg(points);
}

void THARTZorGenericPrgWForm::VMTSendClick(TObject* from)
{
    if (auto* frame = dynamic_cast<TVMTList_FrameV3*>(from))
        FTableEditFrame = frame;
    THART_ZorGeneric* e = ZorEngine();
    // The order spares the user a password question for a table that fails its check. The sending
    // frame is remembered above because TableCheckFrame prefers it.
    if (!e || !CheckVMTTableAndShowError() || !PasswordCheck())
        return;
    e->PrepareVMTWriteBatch();
    StartBatch(sys_stat_SendVMT);
}

void THARTZorGenericPrgWForm::VMTDelAllClick(bool& DelEnabled)
{
    // Refused until proven otherwise, so each early return below tells the frame not to go on with
    // the delete. Only a run that really started sets it to true.
    DelEnabled = false;
    THART_ZorGeneric* e = ZorEngine();
    if (!e)
        return;
    if (AskHeld(mk_Question, tr("Are you sure you want to delete the entire table contents?"), mb_Yes | mb_Cancel, mb_Cancel)
        != mb_Yes)
        return;
    if (!PasswordCheck())
        return;
    if (!e->PrepareVMTDelAllItemBatch())
        return;
    // A delete runs under the same status as a table Send. This flag is what tells the two apart
    // in the reply and end handlers, so it must hold the result of the start.
    FTableDeleteRunning = StartBatch(sys_stat_SendVMT);
    DelEnabled = FTableDeleteRunning;
}

// Ends the delete run if there is one. It returns at once for a plain table Send, which shares the
// status. An error end or a cancel passes confirmed as false.
void THARTZorGenericPrgWForm::EndDeleteAllTable(bool confirmed)
{
    if (!FTableDeleteRunning)
        return;
    FTableDeleteRunning = false;
    // Every table frame: the one whose Del All ran takes what the device kept.
    for (TVMTBaseFrame* frame : findChildren<TVMTBaseFrame*>())
        frame->DeleteAllVMTFromDeviceEnded(confirmed);
}

// Send -------------------------------------------------------------------------------------------

void THARTZorGenericPrgWForm::CollectSendInput(TPrgSendInput& input)
{
    THARTGenericProfilePrgWForm::CollectSendInput(input);
    THART_ZorGeneric* e = ZorEngine();
    input.DeviceLocked = e && e->DeviceIsLocked();
    input.TableChanged = FVMT_ItemSettingsChanged;
    // The results of the last check are dropped first, so that SendQuestionAnswered and
    // ApplySendPlan do not act on a point or a code from an earlier Send.
    FSendTableCheckPlace = -1;
    FSendTableCheckCode = 0;
    if (input.TableChanged) {
        // A reference to the member: the place found by the check stays there for
        // SendQuestionAnswered, which selects that point if the user does not choose Ignore.
        int& place = FSendTableCheckPlace;
        TVMTList_FrameV3* v3 = TableCheckFrame();
        input.TableCheckPassed = v3 ? v3->CheckVMTTable(input.TableErrorCode, place)
                                    : VMT_Frm->CheckVMTTable(input.TableErrorCode, place);
        if (!input.TableCheckPassed) {
            FSendTableCheckCode = input.TableErrorCode;
            input.TableCheckDetail = VMTCheckErrorText(input.TableErrorCode, place);
            if (v3 && !v3->CheckVMTTableDetail().isEmpty())
                input.TableCheckDetail += QStringLiteral("\r\n") + v3->CheckVMTTableDetail();
        }
    }
    input.ParametersChanged = FParameterItemChanged;
    input.FrameCheckedRows = FrameCheckedRows();
    input.MarkedParameters = ZorMarkedCount(Items());
    input.Parameters = ZorSendParams(Items());
    // Worked out after the parameters are filled in, since the whole input is passed to it. A Send
    // that switches to the table without changing it has the table checked as well, because the
    // device will then run on it.
    input.TableModeSent = SendSwitchesToTable(input);
    if (input.TableModeSent && !input.TableChanged)
        CheckTableTheModeRunsOn(input);
}

// Checks a table that this Send does not write but switches on. Points in the list are checked
// like an edited table. With an empty list the count the device reported decides: a negative count
// or one that reaches kDeviceMinPoints passes, and a count from 0 up to one below that minimum
// fails as TooFewPoints.
void THARTZorGenericPrgWForm::CheckTableTheModeRunsOn(TPrgSendInput& input)
{
    THART_ZorGeneric* e = ZorEngine();
    TVMTList_FrameV3* v3 = TableCheckFrame();
    const TVMTableItems_V3* table = e && e->NewVMTTableModeOn() ? e->NewVMT_Table()->VMTable() : nullptr;
    // Set to passed first, so the returns below for the older table, a missing frame or an engine
    // without a newer table do not hold up the Send.
    input.TableCheckPassed = true;
    input.TableErrorCode = 0;
    if (!v3 || !table)
        return;
    if (table->Count() > 0) {
        input.TableCheckPassed = v3->CheckVMTTable(input.TableErrorCode, FSendTableCheckPlace);
        if (!input.TableCheckPassed) {
            FSendTableCheckCode = input.TableErrorCode;
            input.TableCheckDetail = VMTCheckErrorText(input.TableErrorCode, FSendTableCheckPlace);
            if (!v3->CheckVMTTableDetail().isEmpty())
                input.TableCheckDetail += QStringLiteral("\r\n") + v3->CheckVMTTableDetail();
        }
        return;
    }
    // Nothing read into the list: the count of the device's own answer.
    const int held = table->DeviceTablePoints();
    if (held < 0 || held >= vmtcheck::kDeviceMinPoints)
        return;
    input.TableCheckPassed = false;
    input.TableErrorCode = vmtcheck::TooFewPoints;
    // tr puts held in place of %n while it translates, and arg then fills %1 with the minimum.
    input.TableCheckDetail = tr("The device's table holds %n point(s); the device reports a table of fewer than %1 "
                                "points as an error.", nullptr, held)
                                 .arg(vmtcheck::kDeviceMinPoints);
}

bool THARTZorGenericPrgWForm::AskSendPassword(uint16_t& password)
{
    return AskDevicePassword(password);
}

void THARTZorGenericPrgWForm::SendQuestionAnswered(const TPrgSendQuestion& question, TMsgButton answer)
{
    // The table stays to be mended: show the point the check blamed, as the table's own Send does.
    if (question.Kind == psq_TableFilling && answer != mb_Ignore)
        SelectBlamedTablePoint(TableCheckFrame(), FSendTableCheckCode, FSendTableCheckPlace);
}

void THARTZorGenericPrgWForm::ApplySendPlan(const TPrgSendPlan& plan)
{
    // What the device holds before the write: an undone Send leaves it so.
    std::vector<int> numbers;
    for (const TPrgSendBatch& b : plan.Batches())
        for (const TZorSendParam& p : b.Parameters)
            numbers.push_back(p.Number);
    // Taken before the plan goes to the engine. KeepSentValuesChanged works from these values if
    // the device undoes the Send, when the answers to the writes have already changed the items.
    FSendDeviceValues = ZorDeviceValuesOf(Items(), numbers);
    PrgSendPlanToEngine(plan, FEngine, Items());
    // Read at the end of the run: a good Send drops the table's change flag only if the table was
    // part of its plan.
    FSendHoldsTable = plan.Holds(psb_Table);
    // A table left out (Ignore, No) stays a change to send; an empty one has nothing to send.
    if (FVMT_ItemSettingsChanged && plan.TableDropped() && FSendTableCheckCode == vmtcheck::Empty) {
        FVMT_ItemSettingsChanged = false;
        ClearChangedDevSettingsIfNoneLeft();
    }
}

void THARTZorGenericPrgWForm::SendRefused(const TPrgSendPlan& plan)
{
    // A value beyond the sensor's limits is refused as the device refuses one:
    // the red mark with the reason, on every page that shows it.
    for (const auto& [number, reason] : plan.SensorLimitReasons()) {
        UpdateParameterItemsATError(number, reason);
        MarkValueRefused(number, reason);
    }
}

void THARTZorGenericPrgWForm::NothingLeftToSend()
{
    // The window's own flags go before the base call, because IsAnyDevSettingsChanged of this
    // class reads them and would otherwise still report a change.
    FParameterItemChanged = false;
    FVMT_ItemSettingsChanged = false;
    THARTGenericProfilePrgWForm::NothingLeftToSend();
}

void THARTZorGenericPrgWForm::SetSendButtonEnabled(bool on)
{
    THARTGenericProfilePrgWForm::SetSendButtonEnabled(on);
    // The parameters list's Send is the window's Send too.
    if (Parameters_Frm)
        Parameters_Frm->SetSendOffered(on);
}

// The basic page's field is used only while it is on the screen; in other cases the base window
// moves the focus. The text is selected so that a new address replaces the old one as it is typed.
void THARTZorGenericPrgWForm::FocusAddressField()
{
    QSpinBox* basic = DevIDAndInfo_Frm ? DevIDAndInfo_Frm->PollingAddressEdit() : nullptr;
    if (!basic || !basic->isVisible())
        return THARTGenericProfilePrgWForm::FocusAddressField();
    basic->setFocus(Qt::OtherFocusReason);
    basic->selectAll();
}

void THARTZorGenericPrgWForm::IdentityMarksChanged()
{
    // The basic identity page shows the marks the advanced one shows.
    if (!DevIDAndInfo_Frm)
        return;
    for (int g = 0; g < kDevSettingsGroupCount; ++g)
        DevIDAndInfo_Frm->SetGroupLook(TDevSettingsGroup(g), GroupLook(TDevSettingsGroup(g)),
                                       FChanges.Refusal(TDevSettingsGroup(g)));
}

void THARTZorGenericPrgWForm::FinishParameterTransfer()
{
    ZorFinishParameterTransfer(Items());
    PostParamsAccepted(2, 3);
}

// Calls ParamsAccepted from a zero timer, so the network handler that asked for it has returned
// and settled its marks first. The calls in this class pass what as 2 after a transfer, a finished
// parameter read or kept values, 1 after the opening read and 0 after a parameter read that failed
// or was cancelled; clear is 3 in all of them.
void THARTZorGenericPrgWForm::PostParamsAccepted(int what, int clear)
{
    QPointer<THARTZorGenericPrgWForm> self(this);
    QTimer::singleShot(0, this, [self, what, clear] {
        if (!self)
            return;
        self->FLastParamsAccepted = {what, clear};
        self->ParamsAccepted(what, clear);
    });
}

// Drops the marks first, so that nothing counts as unsent when the window closes. Closing waits
// for a zero timer because this is called from inside a network end handler, which still has work
// to do on the window. By then the window may be gone or hidden, hence both tests.
void THARTZorGenericPrgWForm::CloseAfterManualMenu()
{
    ClearChangedDevSettings();
    FParameterItemChanged = false;
    FVMT_ItemSettingsChanged = false;
    QPointer<THARTZorGenericPrgWForm> self(this);
    QTimer::singleShot(0, this, [self] {
        if (self && self->isVisible())
            self->done(mrNone);
    });
}

// Network events ---------------------------------------------------------------------------------

void THARTZorGenericPrgWForm::DoDeviceChangedPrgWF(uint8_t ChangedDeviceIndex, TSystemStatus SystemState,
                                                   TRetryErrorMode& RetryReSendMode)
{
    THARTGenericProfilePrgWForm::DoDeviceChangedPrgWF(ChangedDeviceIndex, SystemState, RetryReSendMode);
    THART_ZorGeneric* e = ZorEngine();
    if (!e)
        return;
    const TSystemStatus status = Network() ? Network()->GetSystemStatus() : sys_stat_IDLE;
    const bool settingsRead = status == sys_stat_ReadSettings;
    const bool sendRun = status == sys_stat_SendSettings || status == sys_stat_SendParams;
    // Command 132 writes parameters, so its good reply in a Send run means the device took the
    // value. Replies to other commands of the run only refresh the items they carry.
    const bool sending = sendRun && e->CmdReceived() == 132;
    // A table Send is one write session of its own: a cancel undoes it.
    if (status == sys_stat_SendVMT && !FTableDeleteRunning)
        FSendSessions.Step(e->CmdReceived(), e->GetAktRemoteModeIndex());
    for (int n : ZorParamsOfLastAnswer(e, true)) {
        UpdateParameterItem(n);
        if (settingsRead)
            FSettingsReadAnswered.push_back(n);
        if (sending) {
            MarkValueRefused(n, QString()); // taken: whatever was refused before is not
            FSendAnswered.push_back(n);
            FSendSessions.OpenParams.push_back(n);
        }
    }
    // Comes after the loop, so that a value answered by this reply is already in OpenParams when
    // the step looks at it. Table Sends take their step above and do not come through here.
    if (sendRun)
        FSendSessions.Step(e->CmdReceived(), e->GetAktRemoteModeIndex());
}

// Follows the write sessions by the replies: 134 notes a table write, 130 ends or changes the
// session, and other commands alter nothing. If 132 was answered for parameters 5 and 7 and 130
// then comes with kExit, both move to KeptParams. With kCancel they are dropped, and UndoneTable
// is set if the session had written the table. After each 130 the open lists start empty.
void THARTZorGenericPrgWForm::TSendSessions::Step(uint16_t cmd, uint8_t remoteMode)
{
    if (cmd == 134)
        OpenTable = true;
    if (cmd != 130)
        return;
    // Only a session closed with 0 is kept; an entry starts a new one, a cancel undoes it.
    if (remoteMode == zorremote::kExit) {
        KeptTable = KeptTable || OpenTable;
        KeptParams.insert(KeptParams.end(), OpenParams.begin(), OpenParams.end());
    }
    if (remoteMode == zorremote::kCancel)
        UndoneTable = UndoneTable || OpenTable;
    OpenTable = false;
    OpenParams.clear();
}

bool THARTZorGenericPrgWForm::TSendSessions::Kept(int number) const
{
    return std::find(KeptParams.begin(), KeptParams.end(), number) != KeptParams.end();
}

QStringList THARTZorGenericPrgWForm::SendKeptValues() const
{
    QStringList kept;
    if (FSendSessions.KeptTable)
        kept << tr("the linearisation table");
    // The number is padded to two digits: 5 is listed as P05 and 12 as P12.
    for (int n : FSendSessions.KeptParams)
        kept << QStringLiteral("P%1").arg(n, 2, 10, QLatin1Char('0'));
    return kept;
}

void THARTZorGenericPrgWForm::MarkTableNotKept()
{
    // Each point's write was answered, but the device undid them with the session.
    THART_ZorGeneric* e = ZorEngine();
    if (!e)
        return;
    const QString text = tr("Not kept: the device undid this Send");
    if (e->NewVMTTableModeOn()) {
        TVMTableItems_V3* table = e->NewVMT_Table()->VMTable();
        for (int i = 0; i < table->Count(); ++i) {
            TVMTableItem_V3* item = table->Items(i);
            // A point the device refused keeps its answer.
            if (!item->ItemDownloaded())
                continue;
            item->BeginUpdate();
            item->SetStatus(text);
            item->SetItemChanged(); // no tick: the device does not hold it
            item->EndUpdate();
        }
        return;
    }
    TVMTHolder* table = e->VMT_Table();
    for (int i = 0; i < table->Count(); ++i)
        table->Items(i)->SetStatus(text);
}

// Books a failed reply. A good frame with a device error means that the device refused the
// command; a bad frame means that the transfer failed. Only a refusal of 132 marks the value as
// refused; a transfer error changes no more than the text of the row.
void THARTZorGenericPrgWForm::DoDeviceErrorPrgWF(uint8_t ChangedDeviceIndex, TSystemStatus SystemState,
                                                 TRetryErrorMode& RetryReSendMode)
{
    THARTGenericProfilePrgWForm::DoDeviceErrorPrgWF(ChangedDeviceIndex, SystemState, RetryReSendMode);
    // Set after the base call, so this retry mode stands whatever the base handler chose.
    RetryReSendMode = rt_errMode_RetryIfNotUptoLimitQwery;
    THART_ZorGeneric* e = ZorEngine();
    if (!e)
        return;
    const uint16_t cmd = e->CmdReceived();
    // The two texts differ by one character: a good frame reports "OK" and a good device status
    // "OK!". Swapping them in these comparisons would turn good replies into errors.
    const bool frameOk = e->LastFrameErrorStr() == QLatin1String("OK");
    if (cmd == 131 || cmd == 132) {
        if (frameOk && e->HARTErrorStr() != QLatin1String("OK!")) {
            UpdateParameterItemsATError(e->LastRDWRIndex(), e->HARTErrorStr());
            // The device's answer to the write: this value, and not the others of the Send, is refused.
            if (cmd == 132)
                MarkValueRefused(e->LastRDWRIndex(), e->HARTErrorStr());
        }
        else if (!frameOk)
            UpdateParameterItemsATError(e->LastRDWRIndex(), QStringLiteral("HART: ") + e->LastFrameErrorStr() + QStringLiteral(" error"));
        return;
    }
    // A refused table write marks its point. A transfer error leaves the table row as it is.
    if (cmd == 134) {
        if (frameOk && e->HARTErrorStr() != QLatin1String("OK!"))
            MarkTablePointRefused(e->LastRDWRIndex(), e->HARTErrorStr());
        return;
    }
    // Other replies may concern several parameters at once, so each takes the status text from its
    // own engine record instead of one shared error text.
    for (int n : ZorParamsOfLastAnswer(e, false))
        UpdateParameterItemsATError(n, e->GetParam(n).Status);
}

void THARTZorGenericPrgWForm::MarkTablePointRefused(int point, const QString& answer)
{
    // The device did not take the point: its answer stands in the row, and the
    // point stays a change to send.
    THART_ZorGeneric* e = ZorEngine();
    // Points are numbered from 1 and rows from 0, so point 1 is Items(0). A number below 1 names
    // no row and is dropped here.
    if (!e || point < 1)
        return;
    if (e->NewVMTTableModeOn()) {
        if (TVMTableItem_V3* item = e->NewVMT_Table()->VMTable()->Items(point - 1)) {
            item->BeginUpdate();
            item->SetStatus(answer);
            item->SetItemChanged();
            item->EndUpdate();
        }
        return;
    }
    if (TVMTItem* item = e->VMT_Table()->Items(point - 1))
        item->SetStatus(answer);
}

void THARTZorGenericPrgWForm::DoOneDeviceCMDError(const QString& ErrorMsg, TRetryErrorMode& RetryReSendMode)
{
    THART_ZorGeneric* e = ZorEngine();
    // A failed parameter write is reported with its number, for instance P5. A write-protected
    // answer is not about one value and is left to the base window's message.
    if (e && e->CmdReceived() == 132 && !IsWriteProtectedAnswer(ErrorMsg)) {
        // A refusal never comes here: the run's end names it.
        ShowHeld(mk_Error, tr("Value set for > P%1 < not accapted by device!").arg(int(e->LastRDWRIndex())));
        return;
    }
    THARTGenericProfilePrgWForm::DoOneDeviceCMDError(ErrorMsg, RetryReSendMode);
}

// Closes a run, with true for an end with an error. The error branch keeps or restores change
// marks according to the sessions the device kept and then returns. A good end settles the marks
// by the status the run was started with.
void THARTZorGenericPrgWForm::DoOneDeviceCMDEnd(bool ProgressEnd_EndError)
{
    THARTGenericProfilePrgWForm::DoOneDeviceCMDEnd(ProgressEnd_EndError);
    const TSystemStatus status = Network() ? Network()->GetSystemStatus() : sys_stat_IDLE;
    THART_ZorGeneric* e = ZorEngine();
    TParameterItems* items = Items();
    const bool manualMenu = e && e->DeviceIsManualMode();
    // Both lists are taken over and emptied in one step, so each way out of this method leaves
    // them ready for the next run.
    const std::vector<int> answered = std::exchange(FSettingsReadAnswered, {});
    const std::vector<int> sent = std::exchange(FSendAnswered, {});
    // Worked out before EndDeleteAllTable, which clears FTableDeleteRunning. Taken later, a failed
    // delete would look like a table Send and its rows would be marked as not kept.
    const bool tableSend = status == sys_stat_SendVMT && !FTableDeleteRunning;
    if (status == sys_stat_SendVMT)
        EndDeleteAllTable(!ProgressEnd_EndError);
    if (ProgressEnd_EndError) {
        const TBaseHARTNetwork* net = Network();
        // The table's own Send refused or undone: the device keeps its old table.
        if (tableSend && (FSendSessions.UndoneTable || (net && net->LastRunWriteUndone())))
            MarkTableNotKept();
        const bool sendRun = status == sys_stat_SendSettings || status == sys_stat_SendParams;
        if (sendRun && net && net->LastRunWriteUndone()) {
            // The device refused values and undid the Send's write: every value
            // of it stays changed (a refused row shows the device's answer), so
            // the next Send sends them all again.
            std::vector<int> notKept;
            // Values from a session that was closed before the refusal stay in the device and are
            // left out here. If 3, 8 and 12 were sent and KeptParams holds 3, then 8 and 12 become
            // changes again.
            for (int n : sent)
                if (!FSendSessions.Kept(n))
                    notKept.push_back(n);
            KeepSentValuesChanged(notKept);
            FParameterItemChanged = ZorAnyValueUnsettled(items);
            ClearChangedDevSettingsIfNoneLeft();
        }
        // Done for each failed Send, whether it was undone or only broken off. It returns at once
        // if no session was kept.
        if (sendRun)
            AcceptKeptSendValues();
        if (sendRun && FSendSessions.UndoneTable)
            MarkTableNotKept();
        // Reset only here, because Kept, AcceptKeptSendValues and the table tests above all read
        // it.
        FSendSessions = {};
        if (status == sys_stat_GETParams) {
            RefreshBasicModeFields();
            ZorClearMarks(items);
            PostParamsAccepted(0, 3);
        }
        // Remembered before the flag is cleared: only the opening read closes the window when the
        // device is in its manual menu.
        const bool opening = FFormShowReadRunning;
        FFormShowReadRunning = false;
        FFirstSettingsDownloadATFormShow = false;
        if (opening && manualMenu)
            CloseAfterManualMenu();
        return;
    }
    FSendSessions = {};
    const bool opening = FFormShowReadRunning;
    FFormShowReadRunning = false;
    switch (status) {
    case sys_stat_GetDevSTATUS:
        if (manualMenu) {
            ShowHeld(mk_Warning, THART_ZorGeneric::RemoteModeLockedByManualMenuText());
            if (opening)
                CloseAfterManualMenu();
        }
        FFirstSettingsDownloadATFormShow = false;
        break;
    case sys_stat_GETParams:
        RefreshBasicModeFields();
        // The read set the device's values; the edits still waiting stay for Send.
        ZorFinishParameterRead(items);
        PostParamsAccepted(2, 3);
        // An edit the device's value now equals is no change.
        if (FParameterItemChanged && !ZorAnyValueUnsettled(items)) {
            FParameterItemChanged = false;
            ClearChangedDevSettingsIfNoneLeft();
        }
        break;
    case sys_stat_SendParams:
        FParameterItemChanged = false;
        ClearChangedDevSettingsIfNoneLeft();
        FinishParameterTransfer();
        break;
    case sys_stat_GETVMT:
        // The list shows the device's table now: no table change is left to send.
        if (FVMT_ItemSettingsChanged) {
            FVMT_ItemSettingsChanged = false;
            ClearChangedDevSettingsIfNoneLeft();
        }
        break;
    case sys_stat_SendVMT:
        FVMT_ItemSettingsChanged = false;
        if (ZorCheckedCount(items) == 0)
            ClearChangedDevSettings();
        ClearChangedDevSettingsIfNoneLeft();
        break;
    case sys_stat_SendSettings:
        FParameterItemChanged = false;
        // Only a table this Send wrote is no change any more.
        if (std::exchange(FSendHoldsTable, false))
            FVMT_ItemSettingsChanged = false;
        ClearChangedDevSettingsIfNoneLeft();
        FinishParameterTransfer();
        break;
    case sys_stat_ReadSettings:
        RefreshBasicModeFields();
        // The opening read makes all values the device's own and clears the marks. The flag is
        // lowered after that, so change signals raised while the values are accepted are still
        // ignored by ParametersChanged.
        if (FFirstSettingsDownloadATFormShow) {
            ZorAcceptAllValues(items);
            ClearChangedDevSettings();
            FFirstSettingsDownloadATFormShow = false;
            PostParamsAccepted(1, 3);
            break;
        }
        // A read of a part (the threshold curve, the simulation values) settles only what it
        // brought back: the edits waiting, of these parameters too, stay marked for Send.
        ZorSettleReadValues(items, answered);
        if (FParameterItemChanged && !ZorAnyValueUnsettled(items))
            FParameterItemChanged = false;
        ClearChangedDevSettingsIfNoneLeft();
        break;
    default: break;
    }
    // Reached only after a good end, since the error branch has returned. The run may have locked
    // or unlocked the device, for example by a password write.
    RefreshClearPasswordButton();
}

void THARTZorGenericPrgWForm::DoOneDeviceCMDEndCancel()
{
    // Read before the base handler runs, so that nothing it does to the network's state can change
    // which branch is taken below.
    const TSystemStatus status = Network() ? Network()->GetSystemStatus() : sys_stat_IDLE;
    THARTGenericProfilePrgWForm::DoOneDeviceCMDEndCancel();
    TParameterItems* items = Items();
    FFormShowReadRunning = false;
    FSettingsReadAnswered.clear();
    FSendAnswered.clear();
    FSendSessions = {};
    if (status == sys_stat_SendVMT)
        EndDeleteAllTable(false);
    if (status == sys_stat_GETParams) {
        RefreshBasicModeFields();
        ZorClearMarks(items);
        // The opening read posts its own notice further down, so this one is left out and the
        // pages are told once.
        if (!FFirstSettingsDownloadATFormShow)
            PostParamsAccepted(0, 3);
    }
    // A cancelled opening read is settled like a finished one: what is in the list counts as the
    // device's, nothing is marked to send, and edits made from now on are noticed.
    if (FFirstSettingsDownloadATFormShow) {
        ZorAcceptAllValues(items);
        PostParamsAccepted(1, 3);
        ClearChangedDevSettings();
        FFirstSettingsDownloadATFormShow = false;
    }
}

// Refresh ----------------------------------------------------------------------------------------

void THARTZorGenericPrgWForm::UpdateParameterItem(int index)
{
    THART_ZorGeneric* e = ZorEngine();
    if (!e || index < 0 || index >= kZorParamCount)
        return;
    const THART_ZorGenericParamItem record = e->GetParam(index);
    // The answer to a write is the value the device took: the edit it answers is done.
    if (e->CmdReceived() == 132)
        if (TParameterItem* it = ZorItemByNumber(Items(), index))
            it->SetValueChanged(false);
    // If the frame's update returns false, the engine's value is written straight into the item
    // list, so the list is brought up to date either way.
    if (!Parameters_Frm->UpdateParameterItem(index, record))
        ZorEngineParamToItems(e, index, Items());
    ParameterItemUpdated(index, record);
}

void THARTZorGenericPrgWForm::AcceptKeptSendValues()
{
    // A session closed before a later refusal (an identity write, another
    // session) stays in the device: what it wrote is no change any more.
    if (!FSendSessions.KeptTable && FSendSessions.KeptParams.empty())
        return;
    if (FSendSessions.KeptTable)
        FVMT_ItemSettingsChanged = false;
    TParameterItems* items = Items();
    // Only the values of kept sessions are accepted. The flag is then worked out from the whole
    // list again, since other values of the same Send may still be waiting.
    ZorAcceptValuesOf(items, FSendSessions.KeptParams);
    FParameterItemChanged = ZorAnyValueUnsettled(items);
    // The model windows' own marks follow once nothing of the parameters is left.
    if (!FParameterItemChanged)
        PostParamsAccepted(2, 3);
    ClearChangedDevSettingsIfNoneLeft();
}

// Needed because UpdateParameterItem clears the change mark as soon as a write is answered, which
// is before the device undoes the session. The values saved by ApplySendPlan stand for what the
// device holds again.
void THARTZorGenericPrgWForm::KeepSentValuesChanged(const std::vector<int>& sent)
{
    ZorKeepValuesChanged(Items(), sent, FSendDeviceValues);
}

// A reason marks the value as refused. An empty one takes the mark away, which is how
// DoDeviceChangedPrgWF uses it once the device has accepted the value.
void THARTZorGenericPrgWForm::MarkValueRefused(int number, const QString& reason)
{
    ZorSetValueRefusal(Items(), number, reason);
}

// Puts the error text into the frame's row, or into the item list if the frame's update returns
// false. It does not mark the value as refused; the callers do that with MarkValueRefused where
// the device itself said no.
void THARTZorGenericPrgWForm::UpdateParameterItemsATError(int index, const QString& text)
{
    if (!Parameters_Frm->UpdateParameterItemATError(index, text))
        ZorSetItemStatus(Items(), index, text);
}

void THARTZorGenericPrgWForm::ParameterItemUpdated(int number, const THART_ZorGenericParamItem& record)
{
    // The info box shows the number the Parameters page shows, not the wire form of it.
    if (number == kZorSoftwareVersionParam)
        fDeviceInfoBox->SetDeviceSW_Version(ZorVersionText(ZorParamNumber(record)));
    else if (number == kZorHardwareCodeParam)
        fDeviceInfoBox->SetDeviceHW_Version(ZorVersionText(ZorParamNumber(record)));
}

void THARTZorGenericPrgWForm::UpdateAddressingFields()
{
    THART_ZorGeneric* e = ZorEngine();
    if (!e)
        return;
    const TDeviceIdentData& id = *e->DeviceIdentData();
    // The frame's range first: the address it then shows fits it.
    DevIDAndInfo_Frm->SetDevMaxPossibleAddress(id.MaxPossibleDevShortAddress());
    THARTGenericProfilePrgWForm::UpdateAddressingFields();
    // Written as the Device ID beside it is (six hex digits), so the two agree.
    fDeviceInfoBox->SetDeviceSerialNumber(MeasDeviceIDText(id.DevID()));
}

void THARTZorGenericPrgWForm::UpdateTagAndDateFields()
{
    THART_ZorGeneric* e = ZorEngine();
    if (e)
        DevIDAndInfo_Frm->SetDevLongTagUseable(e->IsHARTRev7OrAbove());
    THARTGenericProfilePrgWForm::UpdateTagAndDateFields();
    // The info box tells what the device holds.
    if (e)
        fDeviceInfoBox->SetDeviceDate(DateTimeToQt(e->DeviceIdentData()->Date()).date());
}

void THARTZorGenericPrgWForm::UpdateDeviceStatusPanelFromHART_ErrANDStat()
{
    THARTGenericProfilePrgWForm::UpdateDeviceStatusPanelFromHART_ErrANDStat();
    THART_ZorGeneric* e = ZorEngine();
    if (!e || !SpecialSecurityClearPasswordGomb)
        return;
    RefreshClearPasswordButton();
    FStatusPanelText = ZorPrgStatusPanelText(e->DeviceIsLocked(), e->UserPSWIsPresent(), e->SimulationIsActive(),
                                             e->DeviceIsManualMode());
    // QString::replace changes the string in place, so it works on a copy and FStatusPanelText
    // keeps its original line ends.
    if (auto* panel = findChild<QLabel*>(QStringLiteral("DeviceStatusBarPanel2")))
        panel->setText(QString(FStatusPanelText).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
}

// Settings files ---------------------------------------------------------------------------------

void THARTZorGenericPrgWForm::RefreshAdvancedModeFields()
{
    THARTGenericProfilePrgWForm::RefreshAdvancedModeFields();
    Parameters_Frm->RefreshAllParameterItemFromParametersHolder();
}

void THARTZorGenericPrgWForm::SaveSettingsToFile()
{
    // Asked before any mark is touched, so an empty name leaves the list as it was.
    const QString name = Parameters_Frm->ShowSaveDialogAndGetSaveFileName();
    if (name.isEmpty())
        return;
    // The file takes its own choice of parameters; the user's marks for Send stay as they were.
    const std::vector<bool> marks = ZorMarksOf(Items());
    ZorMarkSettingsFileParameters(Items(), SaveAllParametersCheckBox->isChecked());
    Parameters_Frm->SaveParamToFileExecute(name);
    // Has to wait until the file is written, because the choice for the file is made through the
    // same marks that Send goes by.
    ZorRestoreMarks(Items(), marks);
}

void THARTZorGenericPrgWForm::LoadSettingsFromFile()
{
    TDev_HartGeneric* node = Network() && Engine() ? Network()->GetDevice_(Engine()->Index()) : nullptr;
    if (!node)
        return;
    // Paired with EndLoadFileUpdate at the end, which is reached whether the load succeeded or
    // not. The missing node is dealt with before this call, so no return lies between the two.
    BeginLoadFileUpdate();
    // The editor takes the network's events while it works and gives them back when it goes.
    const bool loaded = LoadDeviceSettingsIntoTable(this, *node, UserSecurityLevel());
    if (loaded) {
        if (BasicAdvancedMode())
            RefreshBasicModeFields();
        // The order matters: the loaded values are settled first, ParametersChanged then works out
        // from the list whether anything is left to send, and the rows are redrawn last, when both
        // the values and their marks are final.
        ZorSettleLoadedValues(Items());
        // A loaded value the device holds is no change: Send stays off when nothing else is left.
        ParametersChanged();
        ZorMarkCheckedForDownload(Items());
        // The rows show what was loaded and which of them Send takes.
        Parameters_Frm->RefreshAllParameterItemFromParametersHolder();
    }
    SetLastDevSettingsLoadFromFileIsOk(loaded);
    EndLoadFileUpdate();
}
