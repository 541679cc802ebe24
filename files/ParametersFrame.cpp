/*
 * Shows a parameter table as a list of tickable rows and turns button clicks, menu commands and
 * table events into edits, device requests and file transfers. The table's items hold the values,
 * while the rows hold copies of their texts plus the ticks, so changes to an item are written into
 * its row again. Before a Get, Send or Save the ticks become the items' download/upload flags: old
 * flags are cleared, new ones set, and then the owner's handler or the file writer is called. A
 * table is attached through SetParameterHolder, which fills the list and registers the event link;
 * the link has to be removed before the frame goes.
 */
#include "files/ParametersFrame.h"

#include "core/MessageService.h"
#include "core/TextFormat.h"
#include "devices/ZorGenericPrgRules.h"
#include "files/EditParameterValue.h"
#include "files/ParameterEditForm.h"
#include "files/ParameterFileDialog.h"
#include "files/ParameterFileTexts.h"
#include "files/ParameterRowsModel.h"
#include "files/ParameterRowsView.h"
#include "files/ParameterSaveAndLoader.h"
#include "files/UserFigyKritikusParamChangeForm.h"

#include <QAction>
#include <QCoreApplication>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// Get, Send and the edit check share this text, so a number that does not fit reads the same
// everywhere; 300 is shown as P300.
QString OutOfByteRangeText(int number)
{
    return QCoreApplication::translate("TParameters_Frame",
                                       "The parameter number (P%1) is out of the range the device accepts (0-255)!")
        .arg(number);
}
} // namespace

// Everything starts disabled because no table is attached yet. Load and Load default wake up when
// BuildList first finds rows; Get, Send and Save follow the ticks through
// RefreshGetSendSaveButtons.
TParameters_Frame::TParameters_Frame(QWidget* parent)
    : QWidget(parent), FRows(std::make_unique<TParameterRowsModel>(prs_ParametersFrame))
{
    setObjectName(QStringLiteral("Parameters_Frame"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    FParameterListView = new TParameterRowsView(FRows.get(), this);
    FParameterListView->OnEditRequest = [this] { EditSelectedParameter(); };
    FParameterListView->OnPopupRequest = [this](const QPoint& pos) {
        // Which commands are allowed depends on the selected row, so it is worked out just before
        // the menu opens and not kept up to date in between.
        RefreshPopupCommands();
        ParameterPopupMenu->popup(FParameterListView->viewport()->mapToGlobal(pos));
    };
    layout->addWidget(FParameterListView, 1);

    auto* bottom = new QHBoxLayout;
    auto* paramBox = new QGroupBox(tr("Parameter"), this);
    auto* paramRow = new QHBoxLayout(paramBox);
    ParameterekLekerGomb = new QPushButton(tr("Get"), paramBox);
    ParameterekLekerGomb->setToolTip(tr("Load the parameters from the device"));
    ParameterekKuldesGomb = new QPushButton(tr("Send"), paramBox);
    ParameterekKuldesGomb->setToolTip(tr("Send parameters to the device"));
    ParameterekDefaultraGomb = new QPushButton(tr("Load default"), paramBox);
    ParameterekDefaultraGomb->setToolTip(tr("The device is reset to the default values for the parameters!"));
    paramRow->addWidget(ParameterekLekerGomb);
    paramRow->addWidget(ParameterekKuldesGomb);
    paramRow->addWidget(ParameterekDefaultraGomb);
    auto* fileBox = new QGroupBox(tr("File"), this);
    auto* fileRow = new QHBoxLayout(fileBox);
    LoadParameterersFromFileGomb = new QPushButton(tr("Load"), fileBox);
    LoadParameterersFromFileGomb->setToolTip(tr("Load parameters from file..."));
    SaveParamterersToFileGomb = new QPushButton(tr("Save"), fileBox);
    SaveParamterersToFileGomb->setToolTip(tr("Save parameters to file..."));
    fileRow->addWidget(LoadParameterersFromFileGomb);
    fileRow->addWidget(SaveParamterersToFileGomb);
    bottom->addWidget(paramBox, 3);
    bottom->addWidget(fileBox, 2);
    layout->addLayout(bottom);
    for (QPushButton* b : { ParameterekLekerGomb, ParameterekKuldesGomb, ParameterekDefaultraGomb,
                            LoadParameterersFromFileGomb, SaveParamterersToFileGomb })
        b->setEnabled(false);

    ParameterPopupMenu = new QMenu(this);
    // Binds a menu entry to a member function of the frame. The entry stays disabled until
    // RefreshPopupCommands allows it.
    auto addAction = [this](const QString& text, void (TParameters_Frame::*fn)()) {
        QAction* a = ParameterPopupMenu->addAction(text);
        a->setEnabled(false);
        connect(a, &QAction::triggered, this, [this, fn] { (this->*fn)(); });
        return a;
    };
    FCheckActions << addAction(tr("Select all"), &TParameters_Frame::CheckAllRows)
                  << addAction(tr("Deselect all"), &TParameters_Frame::UncheckAllRows)
                  << addAction(tr("Select invert"), &TParameters_Frame::InvertRowChecks);
    ParameterPopupMenu->addSeparator();
    FCheckActions << addAction(tr("Only select the parameters"), &TParameters_Frame::CheckOnlyParameterRows)
                  << addAction(tr("Only select the Info parameters"), &TParameters_Frame::CheckOnlyInfoParameterRows);
    ParameterPopupMenu->addSeparator();
    FEditAction = addAction(tr("Edit parameters"), &TParameters_Frame::EditSelectedParameter);
    FSetDefaultAction = addAction(tr("Set to default value"), &TParameters_Frame::SetSelectedParameterToDefault);
    FSetLastAction = addAction(tr("Set to last value"), &TParameters_Frame::SetSelectedParameterToLastValue);

    FParameterSaveAndLoader = new TParameterSaveAndLoader(this);
    FParameterSaveAndLoader->SaveAndLoadSettings()->SetTitle(QStringLiteral("parameter list"));
    // The writer goes by the download/upload flags, not by the rows' ticks: SaveButtonClick has to
    // carry the ticks over to the items first.
    FParameterSaveAndLoader->SaveAndLoadSettings()->SetSavedModeSettings(SL_DownloadUploadSelected_param);
    // Each value goes with the unit the device gave it: the file says what its numbers mean.
    FParameterSaveAndLoader->SaveAndLoadSettings()->SetSaveExtraFields(FieldTypeBit(ftParameterUnit)
                                                                      | FieldTypeBit(ftParameterUnitCode));
    // The default answer is No, so a hasty Enter does not load another device's data. The question
    // is the user's message for this case: LoadParamFromFileExecute stays silent on a mismatch
    // code.
    FParameterSaveAndLoader->OnLoadedDeviceInfoMismatch
        = [this](TObject*, const TDeviceIdentData*, const TDeviceIdentData*, bool& LoadingContinue) {
              LoadingContinue = AskUser(this, mk_Warning,
                                        tr("The device type does not match the current one!\r\n"
                                           "Are you sure you want to continue loading the data from the file?"),
                                        mb_Yes | mb_No, mb_No)
                  == mb_Yes;
          };

    // Only prepared here; SetParameterHolder registers it with a table and takes it off again. The
    // callbacks capture this frame, so the link must not stay registered after the frame is
    // destroyed.
    FParameterHolderEventLink = std::make_unique<TParameterHolderEventLinks>();
    FParameterHolderEventLink->OnEndUpdate = [this](TObject*) { RebuildParameterList(); };
    // A changed value costs one row. Added or deleted items and the end of a bulk update rebuild
    // the whole list, because the row positions may shift.
    FParameterHolderEventLink->OnItemChanged = [this](TObject*, int, TParameterItem* item) { ItemChanged(item); };
    FParameterHolderEventLink->OnAddItem = [this](TObject*, int, TParameterItem*) { RebuildParameterList(); };
    FParameterHolderEventLink->OnDelItem = [this](TObject*, int) { RebuildParameterList(); };

    FRows->OnRowChecked = [this](int row, bool checked) { RowChecked(row, checked); };
    connect(ParameterekLekerGomb, &QPushButton::clicked, this, &TParameters_Frame::ParametersGetButtonClick);
    connect(ParameterekKuldesGomb, &QPushButton::clicked, this, &TParameters_Frame::ParametersSendButtonClick);
    connect(ParameterekDefaultraGomb, &QPushButton::clicked, this, &TParameters_Frame::ParametersDefaultButtonClick);
    connect(LoadParameterersFromFileGomb, &QPushButton::clicked, this, [this] { LoadParamFromFileExecute(); });
    connect(SaveParamterersToFileGomb, &QPushButton::clicked, this, &TParameters_Frame::SaveButtonClick);
}

TParameters_Frame::~TParameters_Frame()
{
    // The callback goes first, so that clearing the rows below cannot call RowChecked in a frame
    // being destroyed. Passing null then takes the event link off a table that may live on.
    FRows->OnRowChecked = nullptr;
    SetParameterHolder(nullptr);
}

// ---------------------------------------------------------------- properties

TParameterHolder* TParameters_Frame::ParameterHolder() const
{
    return FParameterHolder.data();
}

int TParameters_Frame::GetParamCheckedNum() const
{
    return FRows->CheckedCount();
}

void TParameters_Frame::CheckAllRows()
{
    FRows->CheckAll(true);
}

void TParameters_Frame::UncheckAllRows()
{
    FRows->CheckAll(false);
}

void TParameters_Frame::InvertRowChecks()
{
    FRows->InvertChecks();
}

void TParameters_Frame::CheckOnlyParameterRows()
{
    // Groups are given to the model by number: 0 is the ordinary parameters, 1 the Info
    // parameters.
    FRows->CheckOnlyGroup(0);
}

void TParameters_Frame::CheckOnlyInfoParameterRows()
{
    FRows->CheckOnlyGroup(1);
}

// Switches the list to another table, or to none. The table is referenced, and its items lose
// their ticks and status texts on attaching, because the list is filled fresh.
void TParameters_Frame::SetParameterHolder(TParameterHolder* value)
{
    // Null over null still goes on while rows are shown, so that rows left from a former table are
    // cleared.
    if (value == FParameterHolder && (value || FRows->Count() == 0))
        return;
    if (FParameterHolder)
        FParameterHolder->Parameters()->UnRegisterLink(FParameterHolderEventLink.get());
    FParameterHolder = value;
    if (value) {
        // Filling comes before registering: the resets it makes on the items then raise no events
        // into this frame.
        FillParameterList();
        value->Parameters()->RegisterLink(FParameterHolderEventLink.get());
    } else {
        FRows->Clear();
        FParametersNum = 0;
        RefreshGetSendSaveButtons();
    }
}

void TParameters_Frame::SetDeviceInfo(TDeviceIdentData* value)
{
    FDeviceInfo = value;
}

// The level decides which items are visible and what access a row shows, so a new one needs a
// rebuild. Ticks and status texts are taken from the items again, not reset.
void TParameters_Frame::SetUserSecurityLevel(uint8_t value)
{
    if (FUserSecurityLevel == value)
        return;
    FUserSecurityLevel = value;
    RebuildParameterList();
}

void TParameters_Frame::SetGroupOnParameters(bool value)
{
    FGroupViewOn = value;
    FRows->SetGroupView(value);
}

// Turning it off disables the button at once. Turning it on is only remembered here; the button is
// enabled by the next BuildList that yields rows.
void TParameters_Frame::SetDefaultGombUseable(bool value)
{
    FDefaultGombEnabled = value;
    if (!value)
        ParameterekDefaultraGomb->setEnabled(false);
}

// Looks up by parameter number, not by position in the table or list. Null without a table, and
// callers also expect null for a number the table does not have.
TParameterItem* TParameters_Frame::GetParameterItemATPIndexNum(int PIndexNum) const
{
    return FParameterHolder ? FParameterHolder->Parameters()->GetItemByPID(PIndexNum) : nullptr;
}

// ---------------------------------------------------------------- the list

void TParameters_Frame::FillParameterList()
{
    BuildList(true);
}

void TParameters_Frame::RebuildParameterList()
{
    BuildList(false);
}

// With fresh set, a newly attached table starts clean: ticks and status texts are wiped from the
// items themselves. Otherwise the rows are made again from the state the items carry.
void TParameters_Frame::BuildList(bool fresh)
{
    // Setters called on the items below may raise table events that lead back here. The flag stops
    // such a nested build, and ItemChanged heeds it too.
    if (FUpdatingProgress)
        return;
    FUpdatingProgress = true;
    // The set holds item pointers and describes ticks of rows about to vanish; kept, it could name
    // items already deleted.
    FEditTicked.clear();
    FRows->BeginRebuild();
    FRows->Clear();
    if (FParameterHolder) {
        TParameterItems* items = FParameterHolder->Parameters();
        for (int i = 0; i < items->Count(); ++i) {
            TParameterItem* it = items->GetItem(i);
            if (fresh) {
                it->SetChecked(false);
                it->SetStatus(QString());
            }
            // An item without a row keeps -1; a shown one gets the number AddRow returns. Of three
            // items with the middle one hidden, the first and third get rows and the second stays
            // at -1.
            it->SetIndexID_SetByUser(-1);
            if (!it->Used() || !it->IsVisibleMe(FUserSecurityLevel))
                continue;
            TParameterRow row = FRows->RowOf(*it, FUserSecurityLevel);
            // RowOf supplies the definition and value; state gathered since the table was attached
            // is laid over it only on a rebuild.
            if (!fresh) {
                row.Status = it->Status();
                row.Changed = it->ValueChanged() ? QStringLiteral("*") : QString();
                row.Checked = it->Checked();
            }
            it->SetIndexID_SetByUser(FRows->AddRow(row));
        }
    }
    // The grouping is applied again after the rows are refilled and before the rebuild is closed.
    FRows->SetGroupView(FGroupViewOn);
    FRows->EndRebuild();
    FUpdatingProgress = false;
    FParametersNum = FRows->Count();
    if (FParametersNum > 0) {
        if (FDefaultGombEnabled)
            ParameterekDefaultraGomb->setEnabled(true);
        LoadParameterersFromFileGomb->setEnabled(true);
    }
    RefreshGetSendSaveButtons();
}

// Events raised during a build are dropped, since the build writes the rows itself; so are those
// of items no longer in use, which have no row to keep.
void TParameters_Frame::ItemChanged(TParameterItem* item)
{
    if (FUpdatingProgress || FRows->Count() == 0 || !item || !item->Used())
        return;
    RewriteReportedRow(item);
}

// The common way from an item to its row, for table events, device answers and edits alike. The
// row is copied, its value, unit, status and change mark are replaced, and it is written back; an
// item without a row is left alone.
void TParameters_Frame::RewriteReportedRow(TParameterItem* item)
{
    const int r = FRows->RowOfItem(item);
    if (r < 0)
        return;
    // The row shows the item's one state, whichever page changed it: a value
    // that differs from the device's is marked changed until the device takes it.
    TParameterRow row = FRows->Row(r);
    row.Value = TParameterRowsModel::ReportedValueText(*item);
    row.Unit = item->ValueUnitDim();
    row.Status = item->Status();
    row.Changed = item->ValueChanged() ? QStringLiteral("*") : QString();
    FRows->SetRow(r, row);
    // An edit waiting to be sent is ticked, whichever page made it; the tick
    // goes once the device holds the value.
    if (item->ValueChanged() && item->Checked() && !row.Checked) {
        // Tick first, then insert: RowChecked takes the item out of the set, so if the model
        // reports this tick, the opposite order would lose the entry.
        FRows->SetRowChecked(r, true);
        FEditTicked.insert(item);
    } else if (!item->ValueChanged() && !item->Checked() && FEditTicked.erase(item)) {
        // Erasing is part of the condition: it succeeds only for a tick an edit has set. A row the
        // user ticked by hand is not in the set and keeps its tick after the device takes the
        // value.
        FRows->SetRowChecked(r, false);
    }
    RefreshGetSendSaveButtons();
}

// Takes one answer of the device. The index is the parameter number, not a row; false means it
// does not fit a byte, no table is attached or the table lacks it. A hidden parameter is still
// updated and gives true.
bool TParameters_Frame::UpdateParameterItem(int index, const THART_ZorGenericParamItem& param_item)
{
    if (!ParameterNumberFitsByte(index) || !FParameterHolder)
        return false;
    TParameterItem* it = FParameterHolder->Parameters()->GetItemByPID(index);
    if (!it)
        return false;
    ZorTakeReportedParam(it, param_item);
    RewriteReportedRow(it);
    return true;
}

// Records a failed transfer as status text only; the value and the change mark stay as they were.
bool TParameters_Frame::UpdateParameterItemATError(int index, const QString& error_str)
{
    if (!ParameterNumberFitsByte(index) || !FParameterHolder)
        return false;
    if (FParameterHolder->Parameters()->SetPStatus(index, error_str) < 0)
        return false;
    // The table already has the text, so a parameter without a row still counts as updated.
    const int r = FRows->RowOfNumber(index);
    if (r >= 0) {
        TParameterRow row = FRows->Row(r);
        row.Status = error_str;
        FRows->SetRow(r, row);
    }
    return true;
}

void TParameters_Frame::RefreshAllParameterItemFromParametersHolder()
{
    for (int r = 0; r < FRows->Count(); ++r) {
        TParameterItem* it = FRows->Row(r).Item;
        if (!it || !it->Used() || !it->IsVisibleMe(FUserSecurityLevel))
            continue;
        // The status stays: it is the device's last word on the value (a refusal among them).
        RewriteReportedRow(it);
        // Here the items decide: a row's tick is set to the item's checked state even where
        // nothing else changed, so a tick the item does not share is removed.
        FRows->SetRowChecked(r, it->Checked());
    }
}

void TParameters_Frame::RowChecked(int row, bool checked)
{
    TParameterItem* it = FParameterHolder ? GetParameterItemATPIndexNum(FRows->Row(row).Number) : nullptr;
    // A tick touched by hand belongs to the user from now on, and RewriteReportedRow must no
    // longer remove it by itself.
    FEditTicked.erase(it);
    // The item has to be unticked as well, because Send ticks again a row whose item is still
    // checked. Ticking a row does not mark the item in return.
    if (!checked && it && it->Checked())
        it->SetChecked(false);
    RefreshGetSendSaveButtons();
}

// Get and Save need a ticked row. Send is also enabled while sending is offered from outside
// through SetSendOffered, even with no tick.
void TParameters_Frame::RefreshGetSendSaveButtons()
{
    const bool any = FRows->CheckedCount() > 0;
    ParameterekLekerGomb->setEnabled(any);
    ParameterekKuldesGomb->setEnabled(any || FSendOffered);
    SaveParamterersToFileGomb->setEnabled(any);
}

void TParameters_Frame::SetSendOffered(bool on)
{
    FSendOffered = on;
    RefreshGetSendSaveButtons();
}

// ---------------------------------------------------------------- commands

void TParameters_Frame::SetRowStatus(int r, const QString& status)
{
    // Changes the text in the list only; the item's own status is left to the caller.
    TParameterRow row = FRows->Row(r);
    row.Status = status;
    FRows->SetRow(r, row);
}

// Marks the ticked rows' items for reading and hands over to the owner. Old answers are wiped
// first, so a status seen afterwards belongs to this request.
void TParameters_Frame::ParametersGetButtonClick()
{
    for (int r = 0; r < FRows->Count(); ++r)
        if (FRows->Row(r).Checked)
            SetRowStatus(r, QString());
    if (FParameterHolder) {
        TParameterItems* items = FParameterHolder->Parameters();
        // Flags left from an earlier transfer or save would otherwise be read along with the
        // ticked rows.
        items->ClearAll_DownloadUploadCheckedState();
        for (int r = 0; r < FRows->Count(); ++r) {
            const TParameterRow& row = FRows->Row(r);
            if (!row.Checked)
                continue;
            // The device's commands carry a byte: a larger number is never wrapped.
            TParameterItem* it = ParameterNumberFitsByte(row.Number) ? items->GetItemByPID(row.Number) : nullptr;
            // Cut to a byte, 300 would become 44 and address another parameter. Such a row gets
            // the reason as its status and is not flagged.
            if (!it) {
                SetRowStatus(r, OutOfByteRangeText(row.Number));
                continue;
            }
            it->SetStatus(QString());
            it->SetCheckedForDownloadUpload(true);
        }
    }
    CallNotify(OnParametersGetButton, this);
}

// Flags what can be written and calls the owner. Unlike Get, it also corrects the ticks: rows that
// cannot be sent lose theirs, and items checked elsewhere gain one.
void TParameters_Frame::ParametersSendButtonClick()
{
    // The last answer goes; a refused value keeps its reason until it is changed.
    TParameterItems* all = FParameterHolder ? FParameterHolder->Parameters() : nullptr;
    for (int r = 0; r < FRows->Count(); ++r) {
        const TParameterItem* it = all ? all->GetItemByPID(FRows->Row(r).Number) : nullptr;
        // A row keeps its text when its item is changed and has a refusal reason: the user still
        // has to see why that value was not taken.
        if (FRows->Row(r).Checked && !(it && it->ValueChanged() && !it->ValueRefusal().isEmpty()))
            SetRowStatus(r, QString());
    }
    if (FParameterHolder) {
        TParameterItems* items = FParameterHolder->Parameters();
        items->ClearAll_DownloadUploadCheckedState();
        for (int i = 0; i < items->Count(); ++i) {
            TParameterItem* it = items->GetItem(i);
            if (!it || !it->Used())
                continue;
            const int r = FRows->RowOfItem(it);
            // An item without a row is never sent, so a parameter hidden at the user's level
            // cannot go out unseen.
            if (r < 0)
                continue;
            // Both must hold: the parameter is writable at all, and the user's level may edit it.
            const bool editable = !it->ReadOnlyParameter() && it->IsEditableMe(FUserSecurityLevel);
            if (!editable || !ParameterNumberFitsByte(it->ParameterNumberID())) {
                if (FRows->Row(r).Checked) {
                    // The tick goes, so the list does not promise a transfer that will not happen.
                    // A status is written only for a number beyond a byte, not for a missing edit
                    // right.
                    FRows->SetRowChecked(r, false);
                    if (editable)
                        SetRowStatus(r, OutOfByteRangeText(it->ParameterNumberID()));
                }
                continue;
            }
            // Catches edits made on another page: their items are checked though the row here was
            // not ticked.
            if (!FRows->Row(r).Checked && it->Checked())
                FRows->SetRowChecked(r, true);
            if (FRows->Row(r).Checked)
                it->SetCheckedForDownloadUpload(true);
        }
    }
    // Counted again, since the loop may have removed the last tick; with none left the owner is
    // called only if sending was offered.
    if (FRows->CheckedCount() > 0 || FSendOffered)
        CallNotify(OnParametersSendButton, this);
}

void TParameters_Frame::ParametersDefaultButtonClick()
{
    // The frame resets nothing itself: without a handler, or with the button switched off, the
    // click ends here.
    if (!FDefaultGombEnabled || !OnParametersDefaultButton)
        return;
    bool setDefault = true;
    OnParametersDefaultButton(this, setDefault);
}

// Goes from the row's number back to the table. Null when no row is selected or no table is
// attached.
TParameterItem* TParameters_Frame::SelectedItem() const
{
    const int r = SelectedRow();
    return r >= 0 ? GetParameterItemATPIndexNum(FRows->Row(r).Number) : nullptr;
}

int TParameters_Frame::SelectedRow() const
{
    return FParameterListView->SelectedRow();
}

bool TParameters_Frame::SelectParameter(int number)
{
    return FParameterListView->SelectRow(FRows->RowOfNumber(number));
}

// Asked before each edit or reset. It tells the user the reason itself, so callers simply stop on
// false; the item must not be null. Passing it also means the number fits a byte, which the later
// casts to uint8_t rely on.
bool TParameters_Frame::MayEdit(TParameterItem* item)
{
    if (!ParameterNumberFitsByte(item->ParameterNumberID())) {
        ShowMessage(this, mk_Warning, OutOfByteRangeText(item->ParameterNumberID()));
        return false;
    }
    if (item->ReadOnlyParameter() || !item->IsEditableMe(FUserSecurityLevel)) {
        ShowMessage(this, mk_Warning, TParameterRowsModel::EditRefusalText(*item));
        return false;
    }
    return true;
}

void TParameters_Frame::EditSelectedParameter()
{
    const int r = SelectedRow();
    if (r < 0 || !FParameterHolder)
        return;
    TParameterItem* it = SelectedItem();
    if (!it) {
        ShowMessage(this, mk_Error, tr("ERROR: Parameter Holder empty! Err. Code: 91007"));
        return;
    }
    if (!MayEdit(it))
        return;
    // Calibration values ask for an extra confirmation at level 127 and above; anything but Yes
    // leaves the value alone.
    if (it->ParamGroup() == pt_Calibrate && FUserSecurityLevel >= 127) {
        TUserFigyKritikusParamChangeForm confirm(window());
        if (MessageService().ExecForm(&confirm) != TUserFigyKritikusParamChangeForm::mrYes)
            return;
    }
    const TParameterRow row = FRows->Row(r);
    TParameterEditForm form(window());
    form.SetParameterIsIntNum(it->ValueType() == t_pvalue_integer);
    // The dialog takes what the list and every page show: the parameter's decimals.
    form.SetParameterDecimals(it->ValueDecimalNum());
    // The holder's number, as the row shows it: never the row's text parsed back.
    form.SetParameterValue(float(ZorShownParamValue(*it, double(it->Value()))));
    form.SetParameterName(row.Caption);
    form.SetParameterDim(row.Unit);
    // A value the parameter refuses keeps the dialog open with the reason.
    form.ValueRefusal = [it](double value) { return EditParameterRefusalText(*it, value); };
    // Closing the dialog without a change leaves item, tick and handler untouched.
    if (form.Execute() != TParameterEditForm::mrChanged)
        return;
    // The one edit rule of every page: a value shown as the device's is no change.
    switch (ZorEditParamValue(it, double(form.ParameterValue()))) {
    case zpe_Refused: ShowMessage(this, mk_Warning, EditParameterNotAcceptedText(*it)); return;
    case zpe_Same: return;
    case zpe_Changed:
        // The tick comes before the insert, as RowChecked would take the item out of the set
        // again.
        FRows->SetRowChecked(r, true);
        FEditTicked.insert(it);
        break;
    case zpe_DeviceValue:
        // The value entered is the device's own again, so nothing is left to send and the tick
        // goes, even one set by hand.
        FRows->SetRowChecked(r, false);
        FEditTicked.erase(it);
        break;
    }
    // The row is brought up to date before the owner is told, so a handler finds the list showing
    // the new value.
    RewriteReportedRow(it);
    if (OnParametersChange)
        OnParametersChange(this, uint8_t(it->ParameterNumberID()), it->Value());
}

void TParameters_Frame::SetSelectedParameterToDefault()
{
    // The command also obeys its menu state when called from elsewhere; that state is the one
    // RefreshPopupCommands last set.
    if (!FSetDefaultAction->isEnabled() || !FParameterHolder)
        return;
    if (TParameterItem* it = SelectedItem(); it && MayEdit(it))
        ResetSelectedTo(it, true);
}

void TParameters_Frame::SetSelectedParameterToLastValue()
{
    if (!FSetLastAction->isEnabled() || !FParameterHolder)
        return;
    if (TParameterItem* it = SelectedItem(); it && MayEdit(it))
        ResetSelectedTo(it, false);
}

// Precondition: MayEdit has passed. No row is written here, so the list follows through the
// table's change events.
void TParameters_Frame::ResetSelectedTo(TParameterItem* it, bool toDefault)
{
    // A text keeps the item's own reset; a number is an edit like any other:
    // the default waits to be sent, the device's last value is no change.
    if (it->ValueType() == t_pvalue_string || it->ValueType() == t_pvalue_string4) {
        if (toDefault)
            it->ResetValueDefault();
        else
            it->ResetValueToLastOkValue();
        // The text branch ends here, without OnParametersChange.
        return;
    }
    // A default outside what the parameter takes is refused like a typed value, and the owner is
    // then not told of any change.
    if (ZorEditParamValue(it, double(toDefault ? it->DefaultValue() : it->LastValue())) == zpe_Refused)
        return;
    if (OnParametersChange)
        OnParametersChange(this, uint8_t(it->ParameterNumberID()), it->Value());
}

void TParameters_Frame::RefreshPopupCommands()
{
    const bool rows = FRows->Count() > 0;
    for (QAction* a : FCheckActions)
        a->setEnabled(rows);
    if (!rows) {
        FEditAction->setEnabled(false);
        return;
    }
    const int r = SelectedRow();
    if (r < 0)
        return;
    // The access text was made with the user's level when the row was built. Any text other than
    // RDO enables the commands; MayEdit still checks the item itself when one is chosen.
    const bool editable = FRows->Row(r).Access != QLatin1String("RDO");
    FEditAction->setEnabled(editable);
    FSetDefaultAction->setEnabled(editable);
    FSetLastAction->setEnabled(editable);
}

// ---------------------------------------------------------------- files

QString TParameters_Frame::ShowSaveDialogAndGetSaveFileName()
{
    return AskParameterSaveFileName(this);
}

// Carries the ticks over to the items' flags and then saves. Unlike Send it asks for no edit
// right, so read-only values can be written to a file too.
void TParameters_Frame::SaveButtonClick()
{
    if (!FParameterHolder || FRows->CheckedCount() == 0)
        return;
    // The name is asked for before any flag is touched, so a cancelled dialog changes nothing.
    const QString name = ShowSaveDialogAndGetSaveFileName();
    if (name.isEmpty())
        return;
    TParameterItems* items = FParameterHolder->Parameters();
    items->ClearAll_DownloadUploadCheckedState();
    for (int r = 0; r < FRows->Count(); ++r)
        if (FRows->Row(r).Checked)
            if (TParameterItem* it = items->GetItemByPID(FRows->Row(r).Number))
                it->SetCheckedForDownloadUpload(true);
    SaveParamToFileExecute(name);
}

// Saves the flagged items, so a caller has to set the flags first; with none flagged no file is
// written and no message appears.
void TParameters_Frame::SaveParamToFileExecute(const QString& aFileName)
{
    if (aFileName.isEmpty() || !FParameterHolder)
        return;
    if (FParameterHolder->Parameters()->GetDownloadUploadCheckedNum() > 0) {
        FParameterSaveAndLoader->SetSaveLoadParameterHolder(FParameterHolder);
        FParameterSaveAndLoader->SetDeviceInfo(FDeviceInfo);
        const int saved = FParameterSaveAndLoader->SaveToFile(aFileName, true);
        const int code = FParameterSaveAndLoader->LastErrorCodeATSave();
        // Code 0 with nothing saved counts as a failure too, so success is reported only when at
        // least one parameter was written.
        if (code != 0 || saved <= 0)
            ShowMessage(this, mk_Error, ParameterSaveFailedMessage(code, saved, FParameterSaveAndLoader->LastSaveErrorText()));
        else
            ShowMessage(this, mk_Information, ParameterSavedMessage(saved));
    }
    // The table and device data are lent to the saver for one call and taken back whether or not
    // anything was saved.
    FParameterSaveAndLoader->SetSaveLoadParameterHolder(nullptr);
    FParameterSaveAndLoader->SetDeviceInfo(nullptr);
}

// True means that at least one parameter was taken from the file, not that the load was faultless.
// Cancelling the dialog or having no table gives false.
bool TParameters_Frame::LoadParamFromFileExecute()
{
    const QString name = AskParameterLoadFileName(this, false);
    if (name.isEmpty() || !FParameterHolder)
        return false;
    FParameterSaveAndLoader->SetSaveLoadParameterHolder(FParameterHolder);
    FParameterSaveAndLoader->SetDeviceInfo(FDeviceInfo);
    // Passed on for each load, because the loader checks edit access with its own copy and the
    // frame's level may have changed since.
    FParameterSaveAndLoader->SetUserSecurityLevel(FUserSecurityLevel);
    const int loaded = FParameterSaveAndLoader->LoadFromFile(name);
    const int code = FParameterSaveAndLoader->LastErrorCodeATLoad();
    // Taken back before a message box opens, so no outcome below can leave the loader tied to the
    // table.
    FParameterSaveAndLoader->SetSaveLoadParameterHolder(nullptr);
    FParameterSaveAndLoader->SetDeviceInfo(nullptr);
    // One message per load: a failure never also reads as complete.
    if (code == slerr::DeviceMismatch)
        return false;
    if (code != 0) {
        ShowMessage(this, mk_Error,
                    tr("The parameters failed to load!\r\nCheck the file!") + QStringLiteral("\r\n")
                        + ParameterLoadFailedMessage(code, FParameterSaveAndLoader->LastLoadErrorDetail()));
        // A load may fail after some values were applied: with an error code and 3 loaded, the
        // error is shown and the result is still true.
        return loaded > 0;
    }
    // The file was read without an error code, yet nothing of it was applied; this gets a warning
    // of its own, not the success text.
    if (loaded <= 0) {
        ShowMessage(this, mk_Warning, tr("No parameter of the file could be loaded!\r\nCheck the file!"));
        return false;
    }
    // The number is padded to two digits: 5 reads as 05, while 120 stays 120.
    ShowMessage(this, mk_Information,
                tr("The parameters are loaded successfully! (Loaded num: %1)").arg(loaded, 2, 10, QLatin1Char('0')));
    return true;
}
