/*
 * Shows one log sink in a dock window as two tables and lets the user copy rows, save them or have
 * new ones appended to a file. The sink owns the rows and the append file; the table models keep
 * no copy and read the sink's rows when the views ask. The sink announces a list change in two
 * steps, before and after, and the form passes both to the matching model, then scrolls and
 * updates the menu. File commands first settle a name with the user, then hand the work to the
 * sink and report its reason when it fails.
 */
#include "comm/LogForm.h"
#include "core/MessageService.h"
#include "core/SafeFileSave.h"
#include "core/TextFormat.h"

#include <QAbstractTableModel>
#include <QTimer>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QCloseEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QMenu>
#include <QTabWidget>
#include <QTableView>

#include <set>

// One list of the sink as a table: three text columns, class colours.
class TLogListModel : public QAbstractTableModel {
public:
    TLogListModel(TComLog* log, TLogList list, const QString& secondColumn, QObject* parent)
        : QAbstractTableModel(parent)
        , FLog(log)
        , FList(list)
        , FSecondColumn(secondColumn)
    {
    }

    // Read from the sink on each call, so the count changes at the moment the sink changes its
    // list. This is why the sink has to announce a change before making it as well as after.
    int rowCount(const QModelIndex& parent = {}) const override
    {
        // A table has no child rows; only the invisible root, an invalid parent, has any.
        if (parent.isValid())
            return 0;
        return static_cast<int>(FList == TLogList::Com ? FLog->ComRows().size() : FLog->ErrorRows().size());
    }
    int columnCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : 3; }

    // Does no range check of its own: row must lie within 0 and rowCount() - 1. The result refers
    // to the sink's row, so use it before the list changes again.
    const TLogRow& Row(int row) const
    {
        return FList == TLogList::Com ? FLog->ComRows()[static_cast<size_t>(row)]
                                      : FLog->ErrorRows()[static_cast<size_t>(row)];
    }

    QVariant data(const QModelIndex& index, int role) const override
    {
        // A view may still ask with an index from before a removal, and Row() would then read past
        // the list's end.
        if (!index.isValid() || index.row() >= rowCount())
            return {};
        const TLogRow& r = Row(index.row());
        switch (role) {
        case Qt::DisplayRole:
            return index.column() == 0 ? r.Time : index.column() == 1 ? r.Tag : r.Message;
        case Qt::BackgroundRole: return TLogForm::RowBackground(r.Class, QApplication::palette());
        case Qt::ForegroundRole: return TLogForm::RowText(r.Class);
        case Qt::TextAlignmentRole:
            return index.column() == 1 ? QVariant(Qt::AlignCenter) : QVariant(Qt::AlignLeft | Qt::AlignVCenter);
        // Gives the bare class number to callers that need the class itself and not its colours.
        case Qt::UserRole: return static_cast<int>(r.Class);
        default: return {};
        }
    }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
            return {};
        return section == 0 ? QStringLiteral("Systime") : section == 1 ? FSecondColumn : QStringLiteral("Message");
    }

    // Turns the sink's notices into the begin/end pairs Qt requires. Each begin call must come
    // while the list still has its old size and its end call once the change is made, or the
    // views' row positions and selection no longer fit the list. Rows come and go singly, so first
    // and last are the same index.
    void Change(TLogChange change, int index)
    {
        switch (change) {
        case TLogChange::Inserting: beginInsertRows({}, index, index); break;
        case TLogChange::Inserted: endInsertRows(); break;
        case TLogChange::Removing: beginRemoveRows({}, index, index); break;
        case TLogChange::Removed: endRemoveRows(); break;
        case TLogChange::Resetting: beginResetModel(); break;
        case TLogChange::Reset: endResetModel(); break;
        }
    }

private:
    TComLog* FLog;
    TLogList FList;
    QString FSecondColumn;
};

namespace {

const QString kFileExists = QStringLiteral("The file already exists!\r\nOverwrite?");
const QString kAppendFailed = QStringLiteral("Error!\r\nCreate or open the specified file failed!");
const QString kAppendStopped = QStringLiteral("Error!\r\nAuto append to file stopped: a row could not be written to\r\n"
                                              "%1\r\n(%2).\r\nThe file keeps every whole row written before.");

QTableView* MakeList(QWidget* parent, QAbstractItemModel* model, int firstWidth, int secondWidth)
{
    auto* view = new QTableView(parent);
    // The model goes in before the widths are set below: without it the header has no columns to
    // resize.
    view->setModel(model);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setSelectionMode(QAbstractItemView::ExtendedSelection);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->setShowGrid(false);
    view->setWordWrap(false);
    view->verticalHeader()->hide();
    view->verticalHeader()->setDefaultSectionSize(view->fontMetrics().height() + 4);
    view->horizontalHeader()->setMinimumSectionSize(70);
    view->horizontalHeader()->resizeSection(0, firstWidth);
    view->horizontalHeader()->resizeSection(1, secondWidth);
    // "Message" takes the width the first two columns leave.
    view->horizontalHeader()->setStretchLastSection(true);
    // Makes a right click emit customContextMenuRequested, which BuildMenus() connects to the
    // popup menus.
    view->setContextMenuPolicy(Qt::CustomContextMenu);
    return view;
}

} // namespace

// Returns an empty string when the user cancels, which the callers take as the end of their
// command.
QString TLogForm::SaveFileNameByDialog(QWidget* parent, const QString& preset)
{
    QFileDialog dialog(parent, QString(), preset, QStringLiteral("Text file (*.txt)"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(QStringLiteral("txt"));
    // Overwriting is asked by the window itself, with its own choices.
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    if (!preset.isEmpty())
        dialog.selectFile(preset);
    return MessageService().ExecForm(&dialog) == QDialog::Accepted && !dialog.selectedFiles().isEmpty()
        ? dialog.selectedFiles().first()
        : QString();
}

TMsgButton TLogForm::AskYesNoCancel(const QString& text)
{
    return AskUser(this, mk_Question, text, mb_Yes | mb_No | mb_Cancel, mb_Cancel);
}

// The order matters: the models need the sink, the views need the models, and BuildMenus() needs
// the views. An ID of -1 leaves the title without a node number.
TLogForm::TLogForm(QWidget* AOwner, int ID, bool StartIsVisible)
    : QDockWidget(AOwner)
    , FLog(new TComLog(ID, false, this))
    , FPages(new QTabWidget(this))
{
    setObjectName(QStringLiteral("LogForm%1").arg(ID));
    setWindowTitle(QStringLiteral("Log Window"));
    resize(400, 140);
    FComModel = new TLogListModel(FLog, TLogList::Com, QStringLiteral("Class"), this);
    FErrorModel = new TLogListModel(FLog, TLogList::Error, QStringLiteral("Source"), this);
    FComView = MakeList(FPages, FComModel, 90, 70);
    FErrorView = MakeList(FPages, FErrorModel, 70, 100);
    FComView->setMouseTracking(true);
    FComView->installEventFilter(this);
    // Page positions are used as numbers elsewhere: 0 is the communication list and 1 the error
    // list, so ShowErrorView() and HideErrorView() depend on this order.
    FPages->addTab(FComView, QStringLiteral("Communication Log."));
    FPages->addTab(FErrorView, QStringLiteral("Error Log."));
    FPages->addTab(new QWidget(FPages), QStringLiteral("Debug"));
    FPages->tabBar()->hide();
    FPages->setTabVisible(1, false);
    FPages->setTabVisible(2, false);
    FPages->setCurrentIndex(0);
    setWidget(FPages);
    BuildMenus();

    // Set only after BuildMenus(), because ListChanged() uses both the models and the menu
    // actions.
    FLog->OnListChange = [this](TLogList list, TLogChange change, int index) { ListChanged(list, change, index); };
    FLog->OnAutoAppendStopped = [this](const QString& fileName, const QString& why) {
        FAutoAppendAction->setChecked(false);
        // Said once the row's writer is done: a message box would run its own
        // event loop inside whatever was logging.
        QTimer::singleShot(0, this, [this, fileName, why] {
            // Both texts are put in by one arg() call, so a file name that itself contains %2
            // stays as it is. With two chained calls the reason would land inside the name.
            ShowMessage(this, mk_Error, kAppendStopped.arg(QDir::toNativeSeparators(fileName), why));
        });
    };
    SetAddFormTitle(ID == -1 ? QString() : Format(QStringLiteral(" - Node [%0.2d]"), { ID }));
    if (StartIsVisible)
        show();
}

// The sink is a child object, so it is deleted by the base class after this destructor, when the
// form's own members are gone. The callbacks are removed first so that neither closing the file
// nor the sink's own end can call into a half-destroyed form.
TLogForm::~TLogForm()
{
    FLog->OnListChange = nullptr;
    FLog->OnAutoAppendStopped = nullptr;
    FLog->CloseAutoAppendFile();
}

// show() and hide() both come through here, so the sink learns of each change, including the
// hide() in closeEvent().
void TLogForm::setVisible(bool visible)
{
    QDockWidget::setVisible(visible);
    FLog->SetVisible(visible);
}

void TLogForm::SetAddFormTitle(const QString& value)
{
    FCaption = value;
    setWindowTitle(windowTitle() + value);
}

void TLogForm::BuildMenus()
{
    FComMenu = new QMenu(this);
    FComMenu->addAction(QStringLiteral("Clear"), this, [this] { Clear_Log(); });
    FCopyAction = FComMenu->addAction(QStringLiteral("Copy"), this, [this] { CopySelected(); });
    FCopyAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_C));
    FSelectAllAction = FComMenu->addAction(QStringLiteral("Select &All"), this, [this] { SelectAll(); });
    FSelectAllAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_A));
    FComMenu->addSeparator();
    FSaveAction = FComMenu->addAction(QStringLiteral("Save to file..."), this, [this] { SaveToFile(); });
    FAutoAppendAction = FComMenu->addAction(QStringLiteral("Auto append to file"));
    FAutoAppendAction->setCheckable(true);
    QObject::connect(FAutoAppendAction, &QAction::triggered, this, [this] { ToggleAutoAppend(); });
    // With this context a shortcut works only while the widget holding the action has the focus.
    // The actions are therefore added to the list view too; in the menu alone Ctrl+C and Ctrl+A
    // would not reach it.
    for (QAction* a : { FCopyAction, FSelectAllAction }) {
        a->setShortcutContext(Qt::WidgetShortcut);
        FComView->addAction(a);
    }
    QObject::connect(FComMenu, &QMenu::aboutToShow, this, [this] { UpdateMenuState(); });
    QObject::connect(FComView, &QWidget::customContextMenuRequested, this,
                     [this](const QPoint& pos) { FComMenu->popup(FComView->viewport()->mapToGlobal(pos)); });

    FErrorMenu = new QMenu(this);
    FErrorMenu->addAction(QStringLiteral("Clear"), this, [this] { FLog->ClearErrorLog(); });
    QObject::connect(FErrorView, &QWidget::customContextMenuRequested, this,
                     [this](const QPoint& pos) { FErrorMenu->popup(FErrorView->viewport()->mapToGlobal(pos)); });
    UpdateMenuState();
}

// A disabled action also ignores its shortcut. Refreshing only when the menu opens would leave
// Ctrl+C dead after the first row arrives, so ListChanged() calls this as well.
void TLogForm::UpdateMenuState()
{
    const bool rows = !FLog->ComRows().empty();
    FCopyAction->setEnabled(rows);
    FSelectAllAction->setEnabled(rows);
    FSaveAction->setEnabled(rows);
}

void TLogForm::ListChanged(TLogList list, TLogChange change, int index)
{
    (list == TLogList::Com ? FComModel : FErrorModel)->Change(change, index);
    // Only the first row of a burst starts the timer: 50 rows added in one turn of the event loop
    // cause one scroll.
    if (list == TLogList::Com && change == TLogChange::Inserted && !FDisabledScrollToEnd && !FScrollPending) {
        // Once per turn of the event loop: a flooding line adds rows faster than
        // the view could lay itself out after each.
        FScrollPending = true;
        QTimer::singleShot(0, this, [this] {
            FScrollPending = false;
            // Asked again because the mouse may have entered the list since the timer was started.
            if (!FDisabledScrollToEnd)
                FComView->scrollToBottom();
        });
    }
    if (list == TLogList::Com && (change == TLogChange::Inserted || change == TLogChange::Reset))
        UpdateMenuState();
}

void TLogForm::Add_Log(const QString& class_str, const QString& log_str, TLogClassType LogClass_Type)
{
    FLog->Add_Log(class_str, log_str, LogClass_Type);
}

void TLogForm::Clear_Log()
{
    FLog->Clear_Log();
}

// The error list is emptied on each call, so it shows only errors logged from then on.
void TLogForm::ShowErrorView()
{
    FErrorLogVisible = true;
    FPages->setTabVisible(1, true);
    FPages->tabBar()->show();
    FLog->ClearErrorLog();
    FErrorView->setEnabled(true);
    FErrorView->show();
}

void TLogForm::HideErrorView()
{
    FErrorLogVisible = false;
    FPages->setTabVisible(1, false);
    FPages->tabBar()->hide();
    // Brings the communication list back in case the error page was the current one.
    FPages->setCurrentIndex(0);
}

QColor TLogForm::RowBackground(int logClass, const QPalette& palette)
{
    switch (logClass) {
    case LogClass_FERR:
    case LogClass_ERR: return QColor(Qt::red);
    case LogClass_Retry:
    case LogClass_Failure: return palette.color(QPalette::Button);
    case LogClass_Warning: return QColor(Qt::yellow);
    default: break;
    }
    return palette.color(QPalette::Base);
}

QColor TLogForm::RowText(int logClass)
{
    switch (logClass) {
    case LogClass_STX:
    case LogClass_Retry: return QColor(Qt::blue);
    case LogClass_ACK: return QColor(0, 128, 0);
    case LogClass_Failure: return QColor(128, 0, 0);
    default: break;
    }
    return QColor(Qt::black);
}

// Replaces only what follows the last dot: "run.csv" becomes "run.txt", "a.b.log" becomes
// "a.b.txt", and "run" without a suffix becomes "run.txt".
QString TLogForm::WithTxtExtension(const QString& fileName)
{
    const QFileInfo info(fileName);
    if (info.suffix().isEmpty())
        return fileName + QStringLiteral(".txt");
    return fileName.left(fileName.size() - info.suffix().size()) + QStringLiteral("txt");
}

void TLogForm::CopySelected()
{
    // The selection lists rows in no order to rely on; the set sorts them, so picking row 5 and
    // then row 2 still copies 2 before 5.
    std::set<int> rows;
    for (const QModelIndex& i : FComView->selectionModel()->selectedRows())
        rows.insert(i.row());
    QString text;
    for (int row : rows) {
        const TLogRow& r = FComModel->Row(row);
        text += r.Time + QLatin1Char('\t') + r.Tag + QLatin1Char('\t') + r.Message + QStringLiteral("\r\n");
    }
    // With nothing selected the clipboard keeps what it had.
    if (!text.isEmpty())
        QApplication::clipboard()->setText(text);
}

void TLogForm::SelectAll()
{
    FComView->selectAll();
}

void TLogForm::SaveToFile()
{
    if (FLog->ComRows().empty())
        return;
    QString name;
    // Goes round until a usable name is found. A refused target or a No to overwriting asks for
    // another name; an empty name or Cancel ends the command with nothing written.
    for (;;) {
        name = ChooseSaveFileName(this, QString());
        if (name.isEmpty())
            return;
        // Done before the checks below, so that they look at the file that will really be written.
        name = WithTxtExtension(name);
        // Refused before the overwrite question: a read-only file, another user's, ...
        if (QString why; SaveTargetRefused(name, &why)) {
            ShowMessage(this, mk_Warning, why);
            continue;
        }
        if (!QFileInfo::exists(name))
            break;
        const TMsgButton answer = AskYesNoCancel(kFileExists);
        if (answer == mb_Yes)
            break;
        if (answer != mb_No)
            return;
    }
    if (QString why; !FLog->SaveComLogToFile(name, &why)) {
        ShowMessage(this, mk_Error, QStringLiteral("Error!\r\nSaving the file failed!\r\n") + why);
        return;
    }
    // The saved file becomes the one ToggleAutoAppend() offers to continue. While appending is on,
    // the name belongs to the open file and is left alone.
    if (!FLog->AutoAppendToFileModeOn())
        FLog->SetAutoAppendToFileFileNameWithPath(name);
    ShowMessage(this, mk_Information, QStringLiteral("Save successful."));
}

// Unlike in SaveToFile(), No does not ask for another name: it keeps the chosen file and sets
// overwrite to false. A name that does not exist yet gives overwrite as true. An empty result
// means cancelled.
QString TLogForm::ChooseAppendFile(const QString& preset, bool& overwrite)
{
    QString name = ChooseSaveFileName(this, preset);
    if (name.isEmpty())
        return QString();
    name = WithTxtExtension(name);
    overwrite = true;
    if (QFileInfo::exists(name)) {
        const TMsgButton answer = AskYesNoCancel(kFileExists);
        if (answer == mb_Cancel)
            return QString();
        overwrite = answer == mb_Yes;
    }
    return name;
}

void TLogForm::ToggleAutoAppend()
{
    if (FLog->AutoAppendToFileModeOn()) {
        FLog->CloseAutoAppendFile();
        FAutoAppendAction->setChecked(false);
        return;
    }
    // Qt has already flipped the check mark when triggered arrives. It is taken back here, so the
    // early returns leave it off, and OpenAppendFile() sets it once the file is open. setChecked()
    // does not emit triggered, so this method is not entered again.
    FAutoAppendAction->setChecked(false);
    QString name = FLog->AutoAppendToFileFileNameWithPath();
    bool overwrite = false;
    const bool newlyChosen = name.isEmpty();
    if (newlyChosen) {
        name = ChooseAppendFile(QString(), overwrite);
        if (name.isEmpty())
            return;
    }
    FLog->CloseAutoAppendFile();
    // Only a remembered name needs this question. Yes goes on with that file and overwrite still
    // false; No opens the chooser with the old name as its preset.
    if (!newlyChosen) {
        const TMsgButton answer
            = AskYesNoCancel(QStringLiteral("Continue saving the file was last used?\r\nLast used file is: %1").arg(name));
        if (answer == mb_Cancel)
            return;
        if (answer == mb_No) {
            name = ChooseAppendFile(name, overwrite);
            if (name.isEmpty())
                return;
        }
    }
    OpenAppendFile(name, overwrite);
}

bool TLogForm::OpenAppendFile(const QString& fileName, bool overwrite)
{
    QString why;
    if (FLog->OpenAutoAppendFile(fileName, overwrite, &why)) {
        FAutoAppendAction->setChecked(true);
        return true;
    }
    // Forgets the name that failed, so the next try asks for a file instead of offering this one
    // again.
    FLog->SetAutoAppendToFileFileNameWithPath(QString());
    FAutoAppendAction->setChecked(false);
    ShowMessage(this, mk_Error, why.isEmpty() ? kAppendFailed : kAppendFailed + QStringLiteral("\r\n") + why);
    return false;
}

void TLogForm::closeEvent(QCloseEvent* event)
{
    TCloseAction action = caHide;
    if (OnLogFormClose)
        OnLogFormClose(this, action);
    // Refusing the event keeps the form and its sink alive; the window is only hidden, so logging
    // can go on and the rows are there when it is shown again.
    event->ignore();
    hide();
}

// Holds the automatic scrolling while the mouse is over the communication list, so rows do not
// move away under the reader. The events are only observed and go on to the base class. After the
// mouse leaves, the next new row scrolls to the end.
bool TLogForm::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == FComView) {
        if (event->type() == QEvent::Enter)
            FDisabledScrollToEnd = true;
        else if (event->type() == QEvent::Leave)
            FDisabledScrollToEnd = false;
    }
    return QDockWidget::eventFilter(watched, event);
}
