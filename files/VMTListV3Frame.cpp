/*
 * Shows a linearisation table as an editable list and mediates between that table, the point
 * editor, table files and the host. SetVMT_Holders attaches a table holder; from then on the link
 * callbacks set in the constructor turn the holder's events into button refreshes, host
 * notifications and virtual hooks for derived frames. Reading and sending are only requested here,
 * through notify events. The list is usable while a holder is attached and FListEnabledWanted is
 * true, and the send, save and delete-all buttons depend on that and on the point count.
 * TVMT_FrameV3 adds the panel of buttons.
 */
#include "files/VMTListV3Frame.h"

#include "controls/VMTableListView.h"
#include "core/MessageService.h"
#include "files/V3VMTEditForm.h"
#include "files/VMTButtonPanelView.h"
#include "files/VMTFileChooserDialog.h"
#include "files/VMTTableCheck.h"
#include "hart/DeviceIdentData.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

TVMTList_FrameV3::TVMTList_FrameV3(QWidget* parent)
    : TVMTBaseFrame(parent)
    , FLinkVMTHolder(std::make_unique<TBaseTableEventLinks>())
    , FVMTSaveLoaders(new TVMTSaveAndLoaderVMTV3(this))
{
    setObjectName(QStringLiteral("VMTList_FrameV3"));
    auto* main = new QVBoxLayout(this);
    main->setContentsMargins(0, 0, 0, 0);
    FTopLayout = new QVBoxLayout;
    FBodyLayout = new QHBoxLayout;
    main->addLayout(FTopLayout);
    main->addLayout(FBodyLayout, 1);

    auto* listPanel = new QWidget(this);
    listPanel->setObjectName(QStringLiteral("VMT_ListGroupBoxPanel"));
    VMTList_GroupBox = new QGroupBox(tr("VMT list"), listPanel);
    VMTableListView = new TVMTableListView(VMTList_GroupBox);
    auto* gl = new QVBoxLayout(VMTList_GroupBox);
    gl->addWidget(VMTableListView);
    auto* pl = new QVBoxLayout(listPanel);
    pl->setContentsMargins(0, 0, 0, 0);
    pl->addWidget(VMTList_GroupBox);
    FBodyLayout->addWidget(listPanel, 1);

    TVMTableListModel* m = VMTableListView->Model();
    m->SetShowValuesSettings(VmtBit(tvmt_ShowValue_StatusField) | VmtBit(tvmt_ShowValue_DevValues));
    m->SetEditModeOnAccessSettings(kEmasFirstNine);
    m->SetDecimalNum(3);
    // A value not known (user values the device values cannot be shown in,
    // device values not worked out of the values typed yet) is "-", never 0.
    m->VMTValueValidSettings()->SetShowNotValidValue(false);
    m->SetMessageParent(this);
    VMTableListView->SetEditModeOn(true);
    // One handler serves adding, editing and inserting: ok carries EditPoint's result back, so it
    // is false when the user cancels the editor.
    auto edit = [this](TObject*, TVMTableItem_V3* item, TVMTEditValueType, bool& ok) { ok = EditPoint(item); };
    m->OnUserAddItem = edit;
    m->OnUserEditItem = edit;
    m->OnUserInsertItem = edit;

    // The loader was created in the initialiser list, so TableLoader() already has an object to
    // return here.
    SetUpTableLoader();
    FVMTSaveLoaders->SaveAndLoadSettings()->SetAddDevInfoOn(true);

    // These callbacks capture this, so the link has to be unregistered before the frame goes; the
    // destructor does it by setting a null holder.
    FLinkVMTHolder->OnChanged = [this](TObject*) { VMTHolderChanged(); };
    FLinkVMTHolder->OnBeginUpdate = [this](TObject*) { DoVMTHolderBeginUpdate(); };
    FLinkVMTHolder->OnEndUpdate = [this](TObject*) { DoVMTHolderEndUpdate(); };
    FLinkVMTHolder->OnEndDownloadProcess = [this](TObject*) { DoVMTHolderEndDownload(); };
    // Single points added, removed or edited only move the buttons.
    FLinkVMTHolder->OnItemAdd = [this](TObject*, TBaseTableItem*) { RefreshButtonsState(); };
    FLinkVMTHolder->OnItemDel = [this](TObject*, TBaseTableItem*) { RefreshButtonsState(); };
    // PointChanged runs after the buttons are refreshed, and only for items that really are V3
    // points.
    FLinkVMTHolder->OnItemChanged = [this](TObject*, TBaseTableItem* item) {
        RefreshButtonsState();
        if (auto* point = dynamic_cast<TVMTableItem_V3*>(item))
            PointChanged(point);
    };
    SetButtonsEnabledState(false);
}

TVMTList_FrameV3::~TVMTList_FrameV3()
{
    // Detaches while the link object and the list view still exist. Virtual calls made from here
    // resolve to this class, as the derived parts are already destroyed.
    SetVMT_Holders(nullptr);
    SetVMT_DeviceInfo(nullptr);
}

void TVMTList_FrameV3::SetVMT_Holders(TVMTableHolder_V3* value)
{
    // Setting the same holder again does nothing, so the link is not registered twice.
    if (value == FVMTHolder)
        return;
    // FVMTHolder is a QPointer and reads null once the holder is destroyed, so a dead holder is
    // not asked to drop the link.
    if (FVMTHolder)
        FVMTHolder->UnRegisterLink(FLinkVMTHolder.get());
    VMTableListView->SetVMTableHolder(nullptr);
    FVMTHolder = value;
    ForgetPendingDelete();
    if (value) {
        VMTableListView->SetVMTableHolder(value);
        value->RegisterLink(FLinkVMTHolder.get());
        // Attaching a table does not switch the list on by itself: a frame that
        // SetListEnabled(false) turned off stays off with the new holder.
        VMTableListView->setEnabled(FListEnabledWanted);
        SetButtonsEnabledState(true);
    } else {
        SetButtonsEnabledState(false);
        VMTableListView->setEnabled(false);
    }
    RefreshButtonsState();
}

void TVMTList_FrameV3::SetVMT_DeviceInfo(TDeviceIdentData* value)
{
    // Kept here as well as passed on, because BindLoader hands it to the loader again at each
    // binding.
    FDeviceInfo = value;
    FVMTSaveLoaders->SetDeviceInfo(value);
}

QString TVMTList_FrameV3::InputDim() const
{
    // Without a holder or a table the unit text is empty, and the setter below ignores its value.
    return FVMTHolder && FVMTHolder->VMTable() ? FVMTHolder->VMTable()->InputValueUnitStr() : QString();
}

void TVMTList_FrameV3::SetInputDim(const QString& value)
{
    if (FVMTHolder && FVMTHolder->VMTable())
        FVMTHolder->VMTable()->SetInputValueUnit(value);
}

QString TVMTList_FrameV3::OutputDim() const
{
    return FVMTHolder && FVMTHolder->VMTable() ? FVMTHolder->VMTable()->OutputValueUnitStr() : QString();
}

void TVMTList_FrameV3::SetOutputDim(const QString& value)
{
    if (FVMTHolder && FVMTHolder->VMTable())
        FVMTHolder->VMTable()->SetOutputValueUnit(value);
}

bool TVMTList_FrameV3::HasPoints() const
{
    return FVMTHolder && FVMTHolder->VMTable() && FVMTHolder->VMTable()->Count() > 0;
}

bool TVMTList_FrameV3::ListEnabled() const
{
    // The frame's own switch, not the view's effective state: a window busy
    // with the device disables the list's parents only for the run.
    return FListEnabledWanted && FVMTHolder;
}

void TVMTList_FrameV3::RefreshSendAndSaveButtons()
{
    // Sending and saving need at least one point and an enabled list, so both the table's events
    // and the list switch must lead here.
    SetSendAndSaveButtonsEnabled(HasPoints() && ListEnabled());
}

void TVMTList_FrameV3::RefreshDelAllButton()
{
    SetDelAllButtonEnabled(HasPoints() && DelAllGombEnabled() && ListEnabled());
}

void TVMTList_FrameV3::DoListEnabledChanged(bool)
{
    RefreshSendAndSaveButtons();
    RefreshDelAllButton();
}

void TVMTList_FrameV3::SetListEnabled(bool on)
{
    // Remembered even when no holder is attached, so that SetVMT_Holders can apply it later. The
    // hook receives the wanted state, while ListEnabled() also asks for a holder.
    FListEnabledWanted = on;
    VMTableListView->setEnabled(on && FVMTHolder);
    DoListEnabledChanged(on);
}

void TVMTList_FrameV3::VMTHolderChanged()
{
    // The buttons are brought up to date first, so the host finds them right when it handles the
    // notification.
    RefreshSendAndSaveButtons();
    RefreshDelAllButton();
    CallNotify(OnVMTItemChange, this);
}

void TVMTList_FrameV3::SelectVMTItem(int aItemIndex)
{
    // aItemIndex counts from 1 and the model from 0: in a list of 5 rows, 5 selects model row 4,
    // while 0 and 6 are ignored. A hidden or disabled frame keeps its selection and does not take
    // the focus.
    if (aItemIndex < 1 || aItemIndex > VMTableListView->ListModel()->rowCount() || !isEnabled() || !isVisible())
        return;
    VMTableListView->DeSelectAll();
    VMTableListView->setFocus();
    VMTableListView->SetSelected(aItemIndex - 1);
}

bool TVMTList_FrameV3::CheckVMTTable(int& ErrorCode, int& ErrorHely)
{
    // The leading :: picks the free function; the plain name would find this member. A missing
    // holder is passed on as a null table.
    const bool passed
        = ::CheckVMTTable(FVMTHolder ? FVMTHolder->VMTable() : nullptr, LehetNullaKetOutElem(), ErrorCode, ErrorHely);
    // A pass clears the detail of an earlier failure. On failure CheckDetail is virtual, so a
    // derived frame can word it in the values its user typed.
    FCheckDetail = passed ? QString() : CheckDetail(ErrorCode, ErrorHely);
    // Blamed for the zero before it: the outputs around it may well rise.
    if (const int zero = passed || !LehetNullaKetOutElem() || ErrorCode != vmtcheck::OutputNotRising
            ? 0 : LateZeroOutputBefore(ErrorHely);
        zero > 0)
        FCheckDetail = tr("Point %1 reads an output of 0: only the first two points may read 0.").arg(zero);
    return passed;
}

// Looks for the last filled row before the given one and returns its 1-based number if it is at
// least the third filled point and its output is 0. With rows 1 to 3 filled, the third reading 0,
// and row 4 given, the result is 3; with row 3 given only two points precede it and the result is
// 0.
int TVMTList_FrameV3::LateZeroOutputBefore(int row) const
{
    const TVMTableItems_V3* t = FVMTHolder ? FVMTHolder->VMTable() : nullptr;
    if (!t || row < 2 || row > t->Count())
        return 0;
    int filledBefore = 0;
    int last = 0;
    // Visits rows 1 to row - 1. Empty rows are not counted, so with rows 1, 2 and 4 filled and row
    // 5 given, last ends as 4 and filledBefore as 3.
    for (int i = 0; i < row - 1; ++i)
        if (t->Items(i)->ValueOkValid()) {
            ++filledBefore;
            last = i + 1;
        }
    return filledBefore >= 3 && t->Items(last - 1)->OutputValue() == 0 ? last : 0;
}

QString TVMTList_FrameV3::CheckDetail(int ErrorCode, int ErrorHely) const
{
    return VMTCheckDetailText(FVMTHolder ? FVMTHolder->VMTable() : nullptr, ErrorCode, ErrorHely, false);
}

bool TVMTList_FrameV3::EditPoint(TVMTableItem_V3* item)
{
    // The state and the values are taken before the editor opens, because the form works on the
    // item itself; afterwards they are the only record of what the point was.
    const TBaseTableItemItemState before = item->ItemState();
    std::array<double, kVMTColumnCount> was {};
    for (TVMTColumn c : kVMTColumns)
        was[c] = item->Value(c);
    auto* form = new TV3VMTEditForm(this);
    form->SetVMTDataMode(FVMTDataMode);
    form->SetEditItem(item);
    const bool ok = MessageService().ExecForm(form) == QDialog::Accepted;
    // The form's mode can differ from the one it was opened in, and it decides which pair counts
    // as typed. It has to be read before the form is deleted.
    const TVMTDataMode editedIn = form->VMTDataMode();
    delete form;
    if (!ok)
        return false;
    const TVMTColumn in = editedIn == tvmtd_DevData ? vmtcInput : vmtcUserInput;
    const TVMTColumn out = editedIn == tvmtd_DevData ? vmtcOutput : vmtcUserOutput;
    // A pair typed is the user's until the device holds it; one left as it
    // was keeps the mark it had (a read point stays the device's).
    if (item->Value(in) != was[in] || item->Value(out) != was[out] || before == BTItemS_UnInitialized) {
        // Groups the changes of marks below into one update of the item.
        item->BeginUpdate();
        item->SetUserValuesTyped(editedIn == tvmtd_UserData);
        // Device values typed are known; those of user values typed are not
        // until they are calculated (or the device answers for the point).
        if (editedIn == tvmtd_UserData) {
            item->SetDevValuesUnknown();
        } else {
            item->SetValueValid(vmtcInput, true);
            item->SetValueValid(vmtcOutput, true);
        }
        // A point that was uninitialised or still new is marked as new; one that existed before is
        // marked as changed.
        item->SetItemTyped(before == BTItemS_UnInitialized || before == BTItemS_NewItemValueChanged);
        item->EndUpdate();
    } else if (before == BTItemS_ItemValueDownloadedOk) {
        // Accepted without a change to the pair: the mark from before the editor is put back.
        item->SetItemOkDownloaded();
    } else if (before == BTItemS_NewItemValueChanged || before == BTItemS_ItemValueChanged) {
        item->SetItemTyped(before == BTItemS_NewItemValueChanged);
    }
    // Called last, when the marks are settled, so that an override can derive further values from
    // the point.
    PointEdited(item, editedIn);
    return true;
}

// ---- device commands

void TVMTList_FrameV3::GetVMTFromDevice()
{
    // No points are required here, unlike for sending: a read may well begin with an empty table.
    RefreshSendAndSaveButtons();
    RefreshDelAllButton();
    CallNotify(OnVMTGetButton, this);
}

void TVMTList_FrameV3::SendVMTToDevice()
{
    if (TVMTableItems_V3* t = FVMTHolder ? FVMTHolder->VMTable() : nullptr) {
        // Empty points are dropped before renumbering, so the numbers follow the points that
        // remain. HasPoints() is asked only after this, so a table made up of empty points alone
        // raises no send request.
        t->BeginUpdate();
        t->DelEmptyItems();
        t->ReNumbering();
        // A point that failed its conversion keeps its reason: the check names it.
        for (int i = 0; i < t->Count(); ++i)
            if (t->Items(i)->ItemState() != BTItemS_ItemValueWrong)
                t->Items(i)->SetStatus(QString());
        t->EndUpdate();
    }
    if (HasPoints())
        CallNotify(OnVMTSendButton, this);
}

// ---- files

bool TVMTList_FrameV3::RunFileDialog(bool save, const QString& title, QString& fileName, int& filterIndex)
{
    return RunVMTFileDialog(this, save, title, fileName, filterIndex);
}

void TVMTList_FrameV3::LoadVMTListFromFile(bool ShowErrors)
{
    QString name;
    int filter = 0;
    if (!RunFileDialog(false, tr("Load VMT list from file..."), name, filter))
        return;
    const QString failed = tr("The file failed to load!\r\nCheck the file!");
    // The dialog comes first, so a missing holder is reported only after a file was chosen, and
    // only if ShowErrors is set. Cancelling the dialog says nothing.
    if (!FVMTHolder) {
        if (ShowErrors)
            ShowMessage(this, mk_Warning, failed);
        return;
    }
    LoadTableFile(name, failed, ShowErrors);
}

void TVMTList_FrameV3::SaveVMTListToFile(bool ShowErrors)
{
    SaveTableFile(ShowErrors);
}

void TVMTList_FrameV3::TableLoaded()
{
    TVMTableItems_V3* t = FVMTHolder ? FVMTHolder->VMTable() : nullptr;
    if (!t)
        return;
    t->BeginUpdate();
    for (int i = 0; i < t->Count(); ++i) {
        TVMTableItem_V3* p = t->Items(i);
        // The file names the units of its device values.
        p->SetDevUnitsGiven(p->Unit(vmtcInput).Code != 0 && p->Unit(vmtcOutput).Code != 0);
        // The device takes (0, 0) for the end of its table and never holds it
        // as a point: beside user values it stands for device values that were
        // not worked out of them when the file was saved.
        const bool userGiven = p->Value(vmtcUserInput) != 0 || p->Value(vmtcUserOutput) != 0;
        // Example: device (0, 0) beside user (10, 250) becomes a typed point with unknown device
        // values, to be calculated again. Device (0, 0) beside user (0, 0) is left as loaded,
        // since nothing there shows that a user gave values.
        if (p->Value(vmtcInput) == 0 && p->Value(vmtcOutput) == 0 && p->UserPairKnown() && userGiven) {
            p->SetUserValuesTyped(true);
            p->SetDevValuesUnknown();
        }
    }
    t->EndUpdate();
}

void TVMTList_FrameV3::BindLoader(bool bound)
{
    // Unbinding sets a null holder and turns the saving of user values off, so neither carries
    // over from one file operation to the next.
    FVMTSaveLoaders->SetSavingVMTHolder(bound ? FVMTHolder.data() : nullptr);
    FVMTSaveLoaders->SetUserValuesSaved(bound && ShowsUserValues());
    if (bound)
        FVMTSaveLoaders->SetDeviceInfo(FDeviceInfo);
}

// ---- the button panel

void TVMTList_FrameV3::BuildButtonPanel(const QString& groupCaption)
{
    // Names the base class because this one-argument overload hides the longer one. Both file
    // buttons ask for errors to be shown.
    TVMTBaseFrame::BuildButtonPanel(BodyLayout(), QStringLiteral("VMTListJobbPanel"), groupCaption,
                                    [this] { LoadVMTListFromFile(true); }, [this] { SaveVMTListToFile(true); });
}

TVMT_FrameV3::TVMT_FrameV3(QWidget* parent)
    : TVMTList_FrameV3(parent)
{
    setObjectName(QStringLiteral("VMT_FrameV3"));
    VMTList_GroupBox->setTitle(tr("OCT list"));
    BuildButtonPanel(tr("OCT"));
    // The base constructor disabled the buttons before this panel was built, so the state is
    // applied once more to the new ones.
    SetButtonsEnabledState(false);
}

// Compiled here, not in the folder's joint moc unit: the older flat parameter
// table's header there declares names this model's headers declare too.
#include "moc_VMTListV3Frame.cpp"
