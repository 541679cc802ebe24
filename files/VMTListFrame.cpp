/*
 * Shows a linearisation table as a list and turns menu, keys and double clicks into changes of
 * that table. Point edits go to the TVMTHolder, not to the rows; the rows model hears the table's
 * notices, rewrites its texts and calls OnRowsChanged, which refreshes the buttons. Changes made
 * by the point commands are also reported to the host through OnVMTItemChange, while reading and
 * writing the device is left to the host's events. SetVMT_Holders must supply a table first;
 * without one the commands that edit points do nothing.
 */
#include "files/VMTListFrame.h"

#include "core/MessageService.h"
#include "core/TextFormat.h"
#include "files/VMTButtonPanelView.h"
#include "files/VMTEditForm.h"
#include "files/VMTFileChooserDialog.h"
#include "files/VMTListRowsModel.h"
#include "files/VMTTableCheck.h"
#include "hart/DeviceIdentData.h"

#include <QAction>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

TVMTList_Frame::TVMTList_Frame(QWidget* parent)
    : TVMTBaseFrame(parent)
    , FRows(new TVMTListRowsModel(this))
    , FVMTSaveLoaders(new TVMTSaveAndLoader(this))
{
    setObjectName(QStringLiteral("VMTList_Frame"));
    FBodyLayout = new QHBoxLayout(this);
    FBodyLayout->setContentsMargins(0, 0, 0, 0);
    auto* listPanel = new QWidget(this);
    listPanel->setObjectName(QStringLiteral("VMT_ListGroupBoxPanel"));
    VMTList_GroupBox = new QGroupBox(tr("VMT list"), listPanel);
    VMT_TableListView = new QTableView(VMTList_GroupBox);
    VMT_TableListView->setObjectName(QStringLiteral("VMT_TableListView"));
    VMT_TableListView->setModel(FRows);
    VMT_TableListView->setSelectionBehavior(QAbstractItemView::SelectRows);
    VMT_TableListView->setSelectionMode(QAbstractItemView::ExtendedSelection);
    VMT_TableListView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    VMT_TableListView->verticalHeader()->hide();
    VMT_TableListView->horizontalHeader()->setSectionsClickable(false);
    VMT_TableListView->horizontalHeader()->setStretchLastSection(true);
    // Widths for the first five columns, scaled by 3/2 in whole numbers (35 gives 52); the sixth,
    // the status, stretches over the rest.
    const int widths[] = { 35, 60, 40, 60, 40 };
    for (int c = 0; c < 5; ++c)
        VMT_TableListView->setColumnWidth(c, widths[c] * 3 / 2);
    VMT_TableListView->setContextMenuPolicy(Qt::CustomContextMenu);
    VMT_TableListView->installEventFilter(this);
    VMT_TableListView->setEnabled(false);
    auto* gl = new QVBoxLayout(VMTList_GroupBox);
    gl->addWidget(VMT_TableListView);
    auto* pl = new QVBoxLayout(listPanel);
    pl->setContentsMargins(0, 0, 0, 0);
    pl->addWidget(VMTList_GroupBox);
    FBodyLayout->addWidget(listPanel, 1);
    BuildPopupMenu();
    connect(VMT_TableListView, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
        UpdatePopupMenu();
        VMTPopupMenu->popup(VMT_TableListView->viewport()->mapToGlobal(pos));
    });
    connect(VMT_TableListView, &QAbstractItemView::doubleClicked, this, [this] { EditSelectedVMTItem(); });

    SetUpTableLoader();
    // The table's own notices only redraw the rows and move the buttons.
    FRows->OnRowsChanged = [this] {
        RefreshSendAndSaveButtons();
        RefreshDelAllButton();
    };
    SetButtonsEnabledState(false);
}

// The callback goes first: dropping the table rebuilds the rows, and that would otherwise call
// back into a frame being torn down. SetVMT_Holders then detaches the table, which the frame does
// not own.
TVMTList_Frame::~TVMTList_Frame()
{
    FRows->OnRowsChanged = nullptr;
    SetVMT_Holders(nullptr);
}

void TVMTList_Frame::BuildPopupMenu()
{
    VMTPopupMenu = new QMenu(this);
    VMTPopupMenu->setObjectName(QStringLiteral("VMTPopupMenu"));
    // Makes one menu entry that runs a member function. An entry with a key is also added to the
    // list view, since with this context the shortcut works only while a widget holding the
    // action, or a child of it, has focus. Such a key can run a command without the menu having
    // opened, so the commands that edit points check the table themselves.
    auto item = [this](const QString& caption, const QKeySequence& key, void (TVMTList_Frame::*run)()) {
        auto* a = VMTPopupMenu->addAction(caption);
        if (!key.isEmpty()) {
            a->setShortcut(key);
            a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
            VMT_TableListView->addAction(a);
        }
        connect(a, &QAction::triggered, this, [this, run] { (this->*run)(); });
        return a;
    };
    EditVMTItem1 = item(tr("Edit item"), {}, &TVMTList_Frame::EditSelectedVMTItem);
    AddNewVMTItem1 = item(tr("Add new item"), QKeySequence(Qt::CTRL | Qt::Key_Insert), &TVMTList_Frame::AddVMTItem);
    InsertNewVMTItem1 =
        item(tr("Insert new item"), QKeySequence(Qt::SHIFT | Qt::Key_Insert), &TVMTList_Frame::InsertVMTItem);
    VMTPopupMenu->addSeparator();
    DeleteItemValue1 = item(tr("Delete the item(s) contents"), QKeySequence(Qt::SHIFT | Qt::Key_D),
                            &TVMTList_Frame::ClearSelectedVMTItemValues);
    DeleteItem1 = item(tr("Delete item(s)"), QKeySequence(Qt::CTRL | Qt::Key_D),
                       &TVMTList_Frame::DeleteSelectedVMTItems);
    VMTPopupMenu->addSeparator();
    SelectAll1 = item(tr("Select all"), QKeySequence(Qt::CTRL | Qt::Key_A), &TVMTList_Frame::SelectAllRows);
    DeSelectAll1 = item(tr("Deselect all"), {}, &TVMTList_Frame::DeselectAllRows);
    SelectInvert1 = item(tr("Select invert"), {}, &TVMTList_Frame::InvertRowSelection);
    VMTPopupMenu->addSeparator();
    DeleteAllItemValue1 =
        item(tr("Delete the contents of the all items"), {}, &TVMTList_Frame::ClearAllVMTItemValues);
    AllEmptyItemsDel1 = item(tr("Delete \"Empty\" items"), QKeySequence(Qt::SHIFT | Qt::CTRL | Qt::Key_D),
                             &TVMTList_Frame::DeleteEmptyVMTItems);
    ReNumbering1 = item(tr("Renumbering"), {}, &TVMTList_Frame::RenumberRows);
    VMTPopupMenu->addSeparator();
    GetVMTitemsfromthedevice1 = item(tr("Get VMT items from the device..."), {}, &TVMTList_Frame::GetVMTFromDevice);
    SendVMTitemstothedevice1 = item(tr("Send VMT items to the device..."), {}, &TVMTList_Frame::SendVMTToDevice);
    Delallfromdevice1 =
        item(tr("Deletes All VMT items from the device..."), {}, &TVMTList_Frame::DeleteAllVMTFromDevice);
    VMTPopupMenu->addSeparator();
    Loadfromfile1 = item(tr("Load VMT list items from file..."), {}, &TVMTList_Frame::LoadVMTListFromFile);
    Savetofile1 = item(tr("Save VMT list items to file..."), {}, &TVMTList_Frame::SaveVMTListToFile);
    // Enter is handled by the list's keys: a shortcut would eat it in the editor too.
    EditVMTItem1->setShortcut(QKeySequence(Qt::Key_Return));
    EditVMTItem1->setShortcutContext(Qt::WidgetShortcut);
}

void TVMTList_Frame::UpdatePopupMenu()
{
    if (FVMTHolder) {
        AddNewVMTItem1->setEnabled(!FVMTHolder->TableIsFull());
        InsertNewVMTItem1->setEnabled(AddNewVMTItem1->isEnabled());
    }
    const bool rows = FRows->rowCount() > 0;
    for (QAction* a : { SelectAll1, DeSelectAll1, SelectInvert1, ReNumbering1, SendVMTitemstothedevice1, Savetofile1,
                        DeleteItemValue1, DeleteItem1, DeleteAllItemValue1, AllEmptyItemsDel1 })
        a->setEnabled(rows);
    // The editor takes one point, so several selected rows disable it here; Enter and a double
    // click go straight to EditSelectedVMTItem, which then picks one row.
    EditVMTItem1->setEnabled(rows && SelectedRows().size() == 1);
    const bool buttons = ButtonsEnabledState();
    GetVMTitemsfromthedevice1->setEnabled(buttons);
    Loadfromfile1->setEnabled(buttons);
    Delallfromdevice1->setEnabled(buttons && DelAllGombEnabled());
    // Must follow the loop above, which enabled these two by the row count alone: sending and
    // saving need both rows and enabled buttons.
    if (!buttons) {
        SendVMTitemstothedevice1->setEnabled(false);
        Savetofile1->setEnabled(false);
    }
}

void TVMTList_Frame::SetVMT_Holders(TVMTHolder* value)
{
    if (value == FVMTHolder)
        return;
    FVMTHolder = value;
    ForgetPendingDelete();
    // Rebuilds the rows and so runs OnRowsChanged; FVMTHolder is already the new table by then,
    // and the overall button state is set last.
    FRows->SetHolder(value);
    VMT_TableListView->setEnabled(value != nullptr);
    SetButtonsEnabledState(value != nullptr);
}

void TVMTList_Frame::SetVMT_DeviceInfo(TDeviceIdentData* value)
{
    if (value == FDeviceInfo)
        return;
    FDeviceInfo = value;
    FVMTSaveLoaders->SetDeviceInfo(value);
}

QString TVMTList_Frame::InputDim() const
{
    return FVMTHolder ? FVMTHolder->InputDimStr() : QString();
}

void TVMTList_Frame::SetInputDim(const QString& value)
{
    if (FVMTHolder)
        FVMTHolder->SetInputDimStr(value);
}

QString TVMTList_Frame::OutputDim() const
{
    return FVMTHolder ? FVMTHolder->OutputDimStr() : QString();
}

void TVMTList_Frame::SetOutputDim(const QString& value)
{
    if (FVMTHolder)
        FVMTHolder->SetOutputDimStr(value);
}

// A row without source and output text does not count, so a list of only such rows passes false.
void TVMTList_Frame::RefreshSendAndSaveButtons()
{
    SetSendAndSaveButtonsEnabled(FRows->FilledRowCount() > 0);
}

// An empty list turns the button off; with rows, the state DelAllGombEnabled() reports is handed
// back in.
void TVMTList_Frame::RefreshDelAllButton()
{
    SetDelAllButtonEnabled(FRows->rowCount() > 0 ? DelAllGombEnabled() : false);
}

QList<int> TVMTList_Frame::SelectedRows() const
{
    QList<int> rows;
    for (const QModelIndex& i : VMT_TableListView->selectionModel()->selectedRows())
        rows.append(i.row());
    // selectedRows() promises no order. DeleteSelectedVMTItems and InsertVMTItem rely on ascending
    // rows.
    std::sort(rows.begin(), rows.end());
    return rows;
}

// item_index counts from 1: item 1 is row 0. An index out of range, or a frame that is disabled or
// hidden, leaves the selection and the focus alone.
void TVMTList_Frame::SelectVMTItem(int item_index)
{
    if (item_index < 1 || item_index > FRows->rowCount() || !isEnabled() || !isVisible())
        return;
    DeselectAllRows();
    VMT_TableListView->setFocus();
    const QModelIndex i = FRows->index(item_index - 1, 0);
    VMT_TableListView->selectionModel()->setCurrentIndex(
        i, QItemSelectionModel::Select | QItemSelectionModel::Rows);
}

bool TVMTList_Frame::CheckVMTTable(int& ErrorCode, int& ErrorHely)
{
    return ::CheckVMTTable(FVMTHolder.data(), LehetNullaKetOutElem(), ErrorCode, ErrorHely);
}

bool TVMTList_Frame::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == VMT_TableListView && event->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(event);
        // The keypad's Enter carries KeypadModifier; with it masked out, both Enter keys pass the
        // NoModifier test.
        const Qt::KeyboardModifiers mods = k->modifiers() & ~Qt::KeypadModifier;
        if ((k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) && mods == Qt::NoModifier) {
            EditSelectedVMTItem();
            return true;
        }
        if (k->key() == Qt::Key_Delete && mods == Qt::NoModifier) {
            ClearSelectedVMTItemValues();
            return true;
        }
        if (k->key() == Qt::Key_Delete && mods == Qt::ControlModifier) {
            DeleteSelectedVMTItems();
            return true;
        }
    }
    return QFrame::eventFilter(watched, event);
}

// ---- point commands

bool TVMTList_Frame::RunEditor(float& source, const QString& sourceDim, float& output, const QString& outputDim,
                               int number, QString* sourceDimOut, QString* outputDimOut)
{
    // Fills the form, runs it and reads it back. source and output are overwritten even when the
    // user cancels, so callers must look at the result before using them. The units come back only
    // through the two optional pointers.
    auto* form = new TVMTEditForm(this);
    form->SetSourceValue(source);
    form->SetSourceDim(sourceDim);
    form->SetOutputValue(output);
    form->SetOutputDim(outputDim);
    form->SetValuesPairName(Format(tr("No. %0.2d"), { number }));
    const bool ok = MessageService().ExecForm(form) == QDialog::Accepted;
    source = form->SourceValue();
    output = form->OutputValue();
    if (sourceDimOut)
        *sourceDimOut = form->SourceDim();
    if (outputDimOut)
        *outputDimOut = form->OutputDim();
    delete form;
    return ok;
}

void TVMTList_Frame::EditSelectedVMTItem()
{
    const QList<int> rows = SelectedRows();
    const QModelIndex current = VMT_TableListView->currentIndex();
    // The current row wins if it is among the selected ones; otherwise the lowest selected row is
    // taken, and -1 stands for no selection. With rows 2 and 5 selected, a current row 5 is
    // edited, while a current row 7 gives 2.
    const int row = current.isValid() && rows.contains(current.row()) ? current.row() : rows.value(0, -1);
    if (row < 0 || !FVMTHolder || row >= FVMTHolder->Count())
        return;
    const TVMTItem* p = FVMTHolder->Items(row);
    float source = p->InputValue();
    float output = p->OutputValue();
    QString sourceDim, outputDim;
    if (!RunEditor(source, p->InputDimStr(), output, p->OutputDimStr(), row + 1, &sourceDim, &outputDim))
        return;
    FVMTHolder->UpdateItem(row, source, sourceDim, FVMTHolder->InputDimCode(), output, outputDim,
                           FVMTHolder->OutputDimCode(), QString());
    RefreshSendAndSaveButtons();
    Changed();
}

// Asks for a new point's values and stores them: at below 0 appends, otherwise it is the index to
// insert at. False means a full table or a cancelled editor, and nothing is stored. The callers
// must have made sure there is a table.
bool TVMTList_Frame::AddOrInsert(int at)
{
    if (FVMTHolder->TableIsFull()) {
        ShowMessage(this, mk_Warning, tr("You can not add more items, reached the maximum number of items!"));
        return false;
    }
    float source = 0;
    float output = 0;
    if (!RunEditor(source, FVMTHolder->InputDimStr(), output, FVMTHolder->OutputDimStr(), FVMTHolder->Count() + 1))
        return false;
    if (at < 0)
        FVMTHolder->AddNewItem(source, output, QString());
    else
        FVMTHolder->InsertNewItem(at, source, output, QString());
    return true;
}

void TVMTList_Frame::AddVMTItem()
{
    if (!FVMTHolder)
        return;
    if (AddOrInsert(-1)) {
        RefreshSendAndSaveButtons();
        Changed();
    }
    RefreshDelAllButton();
}

// The new point goes in at the lowest selected row: with rows 3 and 4 selected it is inserted at
// index 3. With nothing selected the command appends instead.
void TVMTList_Frame::InsertVMTItem()
{
    const QList<int> rows = SelectedRows();
    if (!FVMTHolder || rows.isEmpty()) {
        AddVMTItem();
        return;
    }
    if (AddOrInsert(rows.first())) {
        RefreshSendAndSaveButtons();
        // The insert leaves the number captions of the rows below as they were, so they are
        // written afresh.
        RenumberRows();
        Changed();
    }
    RefreshDelAllButton();
}

void TVMTList_Frame::ClearVMTItemValue(int index)
{
    if (FVMTHolder && index >= 0 && index < FVMTHolder->Count()) {
        FVMTHolder->Items(index)->SetValueOkValid(false);
        Changed();
    }
    RefreshSendAndSaveButtons();
    RefreshDelAllButton();
}

void TVMTList_Frame::ClearSelectedVMTItemValues()
{
    for (int row : SelectedRows())
        ClearVMTItemValue(row);
}

// Also run by DeleteAllConfirmed. The table is tested on every pass, so the loop ends if a change
// handler takes it away.
void TVMTList_Frame::ClearAllVMTItemValues()
{
    for (int i = 0; FVMTHolder && i < FVMTHolder->Count(); ++i)
        ClearVMTItemValue(i);
}

void TVMTList_Frame::DeleteVMTItem(int index)
{
    if (FVMTHolder && index >= 0 && index < FRows->rowCount() && index < FVMTHolder->Count()) {
        FVMTHolder->DelItem(index);
        Changed();
    }
    RefreshSendAndSaveButtons();
}

void TVMTList_Frame::DeleteSelectedVMTItems()
{
    // Highest first, so the indexes still to go stay valid.
    const QList<int> rows = SelectedRows();
    for (auto it = rows.rbegin(); it != rows.rend(); ++it)
        DeleteVMTItem(*it);
}

void TVMTList_Frame::DeleteEmptyVMTItems()
{
    if (FVMTHolder) {
        // The counts are compared so that the host gets one event however many points go, and none
        // when nothing went.
        const int before = FVMTHolder->Count();
        FVMTHolder->DelEmptyItems();
        if (FVMTHolder->Count() != before)
            Changed();
    }
    RefreshSendAndSaveButtons();
}

void TVMTList_Frame::SelectAllRows()
{
    VMT_TableListView->selectAll();
}

void TVMTList_Frame::DeselectAllRows()
{
    VMT_TableListView->clearSelection();
}

void TVMTList_Frame::InvertRowSelection()
{
    if (FRows->rowCount() == 0)
        return;
    // From the first cell to the last; Toggle flips each row, so with three rows and row 0
    // selected, rows 1 and 2 end up selected. An empty list has no such corner cells and returns
    // above.
    const QItemSelection all(FRows->index(0, 0), FRows->index(FRows->rowCount() - 1, FRows->columnCount() - 1));
    VMT_TableListView->selectionModel()->select(all, QItemSelectionModel::Toggle | QItemSelectionModel::Rows);
}

void TVMTList_Frame::RenumberRows()
{
    FRows->RenumberRows();
}

// Run before a send, so the points carry no status text from earlier.
void TVMTList_Frame::ClearAllStatus()
{
    if (!FVMTHolder)
        return;
    for (int i = 0; i < FVMTHolder->Count(); ++i)
        FVMTHolder->Items(i)->SetStatus(QString());
}

// ---- device commands

void TVMTList_Frame::GetVMTFromDevice()
{
    // The points stay but lose their valid values before the host is asked to read, so old values
    // cannot pass for ones just read. Unlike ClearAllVMTItemValues, this sends no OnVMTItemChange.
    for (int i = 0; FVMTHolder && i < FVMTHolder->Count(); ++i)
        FVMTHolder->Items(i)->SetValueOkValid(false);
    RefreshSendAndSaveButtons();
    RefreshDelAllButton();
    CallNotify(OnVMTGetButton, this);
}

void TVMTList_Frame::SendVMTToDevice()
{
    // Order matters: dropping points leaves gaps in the captions (01, 03), which the renumbering
    // closes (01, 02), and only then is the host called. If every point was empty, no row is left
    // and the host is not called.
    DeleteEmptyVMTItems();
    RenumberRows();
    ClearAllStatus();
    if (FRows->rowCount() > 0)
        CallNotify(OnVMTSendButton, this);
}

// ---- files

void TVMTList_Frame::BindLoader(bool bound)
{
    FVMTSaveLoaders->SetSavingVMTHolder(bound ? FVMTHolder.data() : nullptr);
    if (bound)
        FVMTSaveLoaders->SetDeviceInfo(FDeviceInfo);
}

void TVMTList_Frame::LoadVMTListFromFile()
{
    QString name;
    int filter = 0;
    // A cancelled dialog ends quietly. The table is looked for only after a name is chosen, so a
    // missing table is reported like a file that failed to load.
    if (!RunVMTFileDialog(this, false, tr("Load VMT list from file..."), name, filter))
        return;
    const QString failed = tr("The file failed to load!\r\nCheck the file!");
    if (!FVMTHolder) {
        ShowMessage(this, mk_Warning, failed);
        return;
    }
    LoadTableFile(name, failed, true);
}

void TVMTList_Frame::SaveVMTListToFile()
{
    if (FVMTHolder)
        SaveTableFile(true);
}

// ---- the frame with the button panel

TVMT_Frame::TVMT_Frame(QWidget* parent)
    : TVMTList_Frame(parent)
{
    setObjectName(QStringLiteral("VMT_Frame"));
    BuildButtonPanel(BodyLayout(), QStringLiteral("VMTJobb_Panel"), tr("VMT"), [this] { LoadVMTListFromFile(); },
                     [this] { SaveVMTListToFile(); });
    // The base constructor set the button state before this panel existed, so it is set again
    // here.
    SetButtonsEnabled(false);
}
