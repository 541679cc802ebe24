/*
 * Runs the modal dialog that reads and writes a device's calibration parameters over its network.
 * ShowDeviceCalWindow hooks the network events, starts a first read and blocks until the dialog
 * closes. ReadFromDevice and SendToDevice mark parameters, prepare the engine's batch and hand
 * over to StartRun, which sets FRun; answers come back through the hook to DeviceAnswered, and
 * RunEnded clears FRun and refreshes the table. FRun bars a second run and filters out events that
 * arrive outside one. FClosePending carries a close request over a running batch until RunEnded
 * carries it out.
 */
#include "windows/GenericCalWForm.h"

#include "devices/ZorGenericPrgRules.h"
#include "files/ParameterDownload.h"
#include "hart/BaseHARTNetwork.h"
#include "hart/HARTZorGeneric.h"
#include "windows/GenericCalParamModel.h"
#include "windows/HARTGenericPrgRules.h"
#include "windows/OpenDevicePasswordForm.h"
#include "windows/PrgCalNetworkHook.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// Rows whose change is not sent yet are drawn bold.
class TChangedRowDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    // The base class fills the option first, font included, so bold has to be set afterwards or it
    // would be overwritten.
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        if (index.data(TGenericCalParamModel::ChangedRole).toBool())
            option->font.setBold(true);
    }
};

// Builds the title part from zero-padded lower-case hex: ids 0x60, 0x0A and 0x1234 give
// [60.0a.001234] and then the tag. The tag is inserted last, so a percent sign in it is not taken
// for a placeholder. Without an engine the text is empty.
QString IdentityText(const THART_Generic* engine)
{
    if (!engine)
        return {};
    const TDeviceIdentData& id = *engine->DeviceIdentData();
    return QStringLiteral("[%1.%2.%3] %4")
        .arg(id.FactoryID(), 2, 16, QLatin1Char('0'))
        .arg(id.TypeID(), 2, 16, QLatin1Char('0'))
        .arg(id.DevID(), 6, 16, QLatin1Char('0'))
        .arg(engine->Tag().trimmed());
}

} // namespace

TGenericCalWForm::TGenericCalWForm(THART_Generic* engine, TParameterHolder* parameters)
    : QDialog(nullptr), FEngine(engine), FParameters(parameters)
{
    setObjectName(QStringLiteral("GenericCalWForm"));
    setWindowTitle(tr("Device calibration") + QStringLiteral(" - ") + IdentityText(engine));
    // The model starts with the member's default level; SetUserSecurityLevel later passes the real
    // one on and the rows are filtered again.
    FModel = new TGenericCalParamModel(Items(), FUserSecurityLevel, this);

    auto* layout = new QVBoxLayout(this);
    ParameterTable = new QTableView(this);
    ParameterTable->setModel(FModel);
    ParameterTable->setItemDelegate(new TChangedRowDelegate(ParameterTable));
    ParameterTable->setSelectionBehavior(QAbstractItemView::SelectRows);
    ParameterTable->setSelectionMode(QAbstractItemView::SingleSelection);
    ParameterTable->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                                    | QAbstractItemView::AnyKeyPressed);
    ParameterTable->verticalHeader()->hide();
    ParameterTable->horizontalHeader()->setStretchLastSection(true);
    ParameterTable->horizontalHeader()->setSectionResizeMode(TGenericCalParamModel::colName, QHeaderView::ResizeToContents);
    layout->addWidget(ParameterTable, 1);

    ProgressBar = new QProgressBar(this);
    ProgressBar->setTextVisible(false);
    ProgressBar->setMaximumHeight(12);
    ProgressBar->hide();
    layout->addWidget(ProgressBar);

    auto* buttons = new QHBoxLayout;
    StatusLabel = new QLabel(this);
    buttons->addWidget(StatusLabel, 1);
    ReadGomb = new QPushButton(tr("Read"), this);
    ReadGomb->setToolTip(tr("Read the calibration parameters from the device"));
    SendGomb = new QPushButton(tr("Send"), this);
    SendGomb->setToolTip(tr("Send the changed calibration parameters to the device"));
    CloseGomb = new QPushButton(tr("Close"), this);
    for (QPushButton* b : {ReadGomb, SendGomb, CloseGomb}) {
        // Push buttons in a QDialog are auto-default, so Enter could click one. Turning that off
        // keeps Enter in the table from starting a read or a send.
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    layout->addLayout(buttons);
    connect(ReadGomb, &QPushButton::clicked, this, [this] { ReadFromDevice(); });
    connect(SendGomb, &QPushButton::clicked, this, [this] { SendToDevice(); });
    connect(CloseGomb, &QPushButton::clicked, this, &TGenericCalWForm::reject);
    resize(560, 360);
    UpdateButtons();
}

TGenericCalWForm::~TGenericCalWForm() = default;

// The buttons depend on the network, so they are worked out again. They stay disabled after
// construction until a network is set here.
void TGenericCalWForm::SetNetwork(TBaseHARTNetwork* network)
{
    FNetwork = network;
    UpdateButtons();
}

void TGenericCalWForm::SetUserSecurityLevel(uint8_t level)
{
    FUserSecurityLevel = level;
    FModel->SetUserLevel(level);
    UpdateButtons();
}

// Null both when the engine object has been destroyed, since FEngine is a QPointer, and when it is
// another kind of engine. Callers check the result each time instead of keeping it.
THART_ZorGeneric* TGenericCalWForm::ZorEngine() const
{
    return dynamic_cast<THART_ZorGeneric*>(FEngine.data());
}

TParameterItems* TGenericCalWForm::Items() const
{
    return FParameters ? FParameters->Parameters() : nullptr;
}

int TGenericCalWForm::ShowDeviceCalWindow(int devIndex)
{
    FDevIndex = devIndex;
    // Only what is changed here is sent from here.
    if (TParameterItems* items = Items())
        items->AllCheckedStateClear();
    // The rows are rebuilt before rowCount decides below whether a first read is started.
    FModel->Refresh();
    // The node window lets go of the network's events when it hears of the
    // window; only then are they the window's to take.
    CallNotify(OnCalWindowShow, this);
    HookNetwork();
    if (FModel->rowCount() == 0)
        SetStatus(tr("The device has no calibration parameter for this user level."));
    else
        ReadFromDevice();
    UpdateButtons();
    const int result = MessageService().ExecForm(this);
    // The hook's callbacks capture this window, so it is dropped as soon as the modal loop returns
    // and before the owner is told of the closing.
    FHook.reset();
    CallNotify(OnCalWindowClosed, this);
    return result;
}

// Closes at once with the given result, unlike reject, which waits for the run to end. The pending
// flag is cleared so that a late RunEnded does not reject the dialog a second time.
void TGenericCalWForm::CloseWithResult(int modalResult)
{
    // The run goes on without the window; it only loses its listener.
    if (RunInProgress() && FNetwork)
        FNetwork->CancelSingleBatch();
    FClosePending = false;
    done(modalResult);
}

void TGenericCalWForm::reject()
{
    // A running read or send is cancelled first; the window closes at its end.
    if (RunInProgress() && FNetwork) {
        // Set before the cancel request, because CancelQuery, RunError and RunEnded look at it:
        // the first two then answer without asking the user, and the last one closes the window.
        FClosePending = true;
        FNetwork->CancelSingleBatch();
        UpdateButtons();
        return;
    }
    QDialog::reject();
}

// Runs ---------------------------------------------------------------------------------------------

bool TGenericCalWForm::ReadFromDevice()
{
    THART_ZorGeneric* engine = ZorEngine();
    if (!engine || !FNetwork || RunInProgress())
        return false;
    // Marking comes before the batch is built. With nothing marked there is nothing to ask the
    // device for, and no run is started.
    if (FModel->MarkForRead(*engine) == 0)
        return false;
    // The status comes along: whether the device is locked decides the password step of a Send.
    engine->PrepareGetDeviceStatusBatch();
    engine->AddBatchTo_ParamsRDBatch();
    return StartRun(TRun::Read, sys_stat_ReadSettings);
}

bool TGenericCalWForm::SendToDevice()
{
    THART_ZorGeneric* engine = ZorEngine();
    TParameterItems* items = Items();
    if (!engine || !items || !FNetwork || RunInProgress())
        return false;
    if (FModel->ChangedCount() == 0) {
        ShowMessage(this, mk_Information, tr("No calibration parameter has been changed."));
        return false;
    }
    if (AskUser(this, mk_Question, tr("Are you sure to send the changed calibration parameters into the device?"),
                mb_Yes | mb_Cancel, mb_Cancel)
        != mb_Yes)
        return false;
    // The password step comes before any parameter is marked or any batch prepared, so giving up
    // here leaves the edits checked and nothing to undo.
    if (!ZorPasswordCheck(engine, [this](uint16_t& p) { return AskDevicePassword(p); }))
        return false;
    // Factory calibration parameters are written in the factory calibration mode, which only the service level may enter.
    engine->SetUserRemoteModeSettings(ZorRemoteModesForLevel(engine->UserRemoteModeSettings(), FUserSecurityLevel));
    // Works on the whole item list, not just the visible rows. ShowDeviceCalWindow cleared the
    // checked flags at opening, which keeps changes made elsewhere before that out of this send.
    if (MarkParametersForDownload(*items, *engine, FUserSecurityLevel) == 0) {
        FModel->Refresh();
        ShowMessage(this, mk_Warning, tr("None of the checked parameters may be sent to the device!"));
        return false;
    }
    engine->PrepareParamWriteBatch();
    return StartRun(TRun::Send, sys_stat_SendParams);
}

bool TGenericCalWForm::StartRun(TRun run, TSystemStatus status)
{
    // Set before the network is started, because DeviceAnswered and RunEnded ignore events while
    // FRun is None.
    FRun = run;
    // An equal minimum and maximum makes QProgressBar show a busy animation until OnProgress
    // supplies a real count.
    ProgressBar->setRange(0, 0);
    ProgressBar->show();
    SetStatus(run == TRun::Read ? tr("Reading the calibration parameters...") : tr("Sending the calibration parameters..."));
    UpdateButtons();
    if (FNetwork->StartSingleBatchCommandList(FDevIndex, status) == nsr_Started)
        return true;
    // The start was refused, so the preparation is rolled back: the run state, the engine's batch
    // and the transfer marks. FRun must be None again before UpdateButtons, or the buttons and the
    // table would stay disabled.
    FRun = TRun::None;
    if (FEngine)
        FEngine->ClearBatchList();
    if (TParameterItems* items = Items())
        items->ClearAll_DownloadUploadCheckedState();
    ProgressBar->hide();
    SetStatus(tr("The network is busy, try again later!"));
    UpdateButtons();
    return false;
}

void TGenericCalWForm::HookNetwork()
{
    FHook = std::make_unique<TPrgCalNetworkHook>(FNetwork.data());
    FHook->OnDeviceChanged = [this](uint8_t dev) { DeviceAnswered(dev); };
    FHook->OnDeviceError = [this](uint8_t dev) { DeviceAnswered(dev); };
    FHook->OnProgress = [this](uint8_t count, uint8_t index) {
        ProgressBar->setRange(0, count);
        // QProgressBar ignores a value outside its range, so the index is capped: index 6 with
        // count 5 shows a full bar.
        ProgressBar->setValue(qMin<int>(index, count));
    };
    FHook->OnEnd = [this](bool failed) { RunEnded(failed); };
    FHook->OnError = [this](const QString& text, TRetryErrorMode& mode) { RunError(text, mode); };
    FHook->OnCancelQuery = [this](bool& enabled) { CancelQuery(enabled); };
}

// Copies a single answered parameter from the engine into the item list and redraws its row while
// the run is still going. Answers from another device, or outside a run of this window, are
// ignored. Device errors are routed here as well, so a row also follows an answer that reports
// one.
void TGenericCalWForm::DeviceAnswered(uint8_t deviceIndex)
{
    THART_ZorGeneric* engine = ZorEngine();
    if (!engine || int(deviceIndex) != FDevIndex || !RunInProgress())
        return;
    // Other command numbers are skipped, so LastRDWRNewIndex is consulted only after one of these
    // two.
    if (engine->CmdReceived() != 131 && engine->CmdReceived() != 132)
        return;
    const int number = engine->LastRDWRNewIndex();
    ZorEngineParamToItems(engine, number, Items());
    FModel->ParameterChanged(number);
}

// Copies the engine's value for each listed item that still has its transfer mark. The marks set
// by MarkForRead select the rows, so this has to run before they are cleared.
void TGenericCalWForm::TakeReadValues()
{
    THART_ZorGeneric* engine = ZorEngine();
    for (int row = 0; engine && row < FModel->rowCount(); ++row)
        if (const TParameterItem* it = FModel->ItemAt(row); it && it->CheckedForDownloadUpload())
            ZorEngineParamToItems(engine, it->ParameterNumberID(), Items());
}

void TGenericCalWForm::RunEnded(bool failed)
{
    // An end event without a run of this window is not ours, and must not change the marks or the
    // status text.
    if (!RunInProgress())
        return;
    // The kind of run is kept in a local because FRun is cleared first; from here on RunInProgress
    // is false, which UpdateButtons relies on below.
    const TRun run = FRun;
    FRun = TRun::None;
    TParameterItems* items = Items();
    if (failed) {
        // The user's changes stay checked, so a later Send takes them again.
        if (items)
            items->ClearAll_DownloadUploadCheckedState();
        SetStatus(tr("The process was cancelled or ended with an error."));
        // What the device refused is told once the run is over, its write mode closed.
        if (const QStringList lines = PrgRunRefusalLines(FNetwork.data()); !lines.isEmpty())
            QTimer::singleShot(0, this, [self = QPointer<TGenericCalWForm>(this), lines,
                                         undone = FNetwork && FNetwork->LastRunWriteUndone()] {
                if (self)
                    ShowMessage(self, mk_Warning, PrgRefusedValuesText(lines, undone));
            });
    } else {
        // Engines that read by pages fill many parameters per answer: take them all at the end.
        if (run == TRun::Read)
            TakeReadValues();
        // Comes after TakeReadValues, which still needs the transfer marks to find its rows.
        ZorFinishParameterTransfer(items);
        SetStatus(run == TRun::Read ? tr("The calibration parameters have been read.")
                                    : tr("The calibration parameters have been sent."));
    }
    ProgressBar->hide();
    FModel->Refresh();
    UpdateButtons();
    // Handled last, when the marks, the table and the buttons are already settled. The flag is
    // cleared before the dialog closes.
    if (FClosePending) {
        FClosePending = false;
        QDialog::reject();
    }
}

// Decides how the network goes on after an error by changing mode in place. While a close is
// pending the run is ended without a question, since the user has already chosen to leave.
void TGenericCalWForm::RunError(const QString& text, TRetryErrorMode& mode)
{
    if (FClosePending) {
        mode = rt_errMode_End;
        return;
    }
    const TPrgErrorQuestion q = PrgErrorQuestion(text, mode);
    const TMsgButton answer = AskUserNetworkHeld(this, FNetwork.data(), mk_Error, q.Text, q.Buttons, q.Default);
    // Some questions only inform; for those the mode passed in by the network stays as it was.
    if (q.AnswerSetsMode)
        mode = PrgErrorAnswerMode(answer, mode);
}

void TGenericCalWForm::CancelQuery(bool& enabled)
{
    // A pending close grants the cancel straight away, and the short circuit skips the question.
    // Otherwise only a Yes does, with No as the default button.
    enabled = FClosePending
        || AskUserNetworkHeld(this, FNetwork.data(), mk_Question, tr("Are you sure the process terminated?"), mb_Yes | mb_No,
                              mb_No)
            == mb_Yes;
}

// Callback for ZorPasswordCheck. The password is written only when the form is accepted; on cancel
// the caller's value stays untouched and false stops the send.
bool TGenericCalWForm::AskDevicePassword(uint16_t& password)
{
    TOpenDevicePasswordForm form(this, true);
    form.SetPasswordHide(true);
    if (form.Execute() != QDialog::Accepted)
        return false;
    password = uint16_t(form.Password());
    return true;
}

// Derives the enabled states from the current engine, network, run and row count, so it has to be
// called after a change to one of them. The table is locked during a run so that values cannot be
// edited while they are being transferred. Close stays available in a run, as it is the way to
// cancel, until a close is already pending.
void TGenericCalWForm::UpdateButtons()
{
    const bool canRun = ZorEngine() && FNetwork && !RunInProgress() && FModel->rowCount() > 0;
    ReadGomb->setEnabled(canRun);
    SendGomb->setEnabled(canRun);
    ParameterTable->setEnabled(!RunInProgress());
    CloseGomb->setEnabled(!FClosePending);
}

void TGenericCalWForm::SetStatus(const QString& text)
{
    StatusLabel->setText(text);
}
