/*
 * Loads a parameter file, checks it against a parameter table and sends the checked values to a
 * device over HART; it also saves such tables. A file is read while the list shows the saver's
 * temporary table, and only after a good match or a manual Apply does the list switch to
 * FParameterHolder, from which downloads are made. The flags FNewParamHolderLoadedOk, FAnyError
 * and FLoadMatchedOk carry the outcome of a load to the buttons. A download runs as a network
 * batch, whose start, progress, errors and end come back through the DoOneDevice and DoDevice
 * handlers.
 */
#include "files/DeviceParameterEditorForm.h"

#include "comm/ComEngine.h"
#include "core/MessageService.h"
#include "core/SafeFileSave.h"
#include "devices/ZorGenericPrgRules.h"
#include "files/ParameterDownload.h"
#include "files/ParameterFileDialog.h"
#include "files/ParameterFileTexts.h"
#include "files/ParameterListFrame.h"
#include "files/ParameterRowsModel.h"
#include "files/ParameterRowsView.h"
#include "files/ParameterSaveAndLoader.h"
#include "hart/BaseHARTNetwork.h"
#include "hart/HARTZorGeneric.h"
#include "windows/DeviceHozzaferesForm.h"
#include "windows/OpenDevicePasswordForm.h"

#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QStatusBar>
#include <QTimer>
#include <QVBoxLayout>

// Builds the window, then the saver and the tables, and takes the device last, because SetDevice
// works on all of them. The dialog also runs without a device, on its own table.
TDeviceParameterEditorForm::TDeviceParameterEditorForm(QWidget* owner, TDev_HartGeneric* device) : QDialog(owner)
{
    setObjectName(QStringLiteral("DeviceParameterEditorForm"));
    setWindowTitle(tr("Device parameter Editor"));
    setMinimumSize(550, 215);
    resize(640, 480);
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(4, 4, 4, 0);
    // Everything but the status bar sits in this widget, so ShowWait can block the whole editor
    // with one call while the status bar stays live.
    FBody = new QWidget(this);
    auto* body = new QVBoxLayout(FBody);
    body->setContentsMargins(0, 0, 0, 0);
    root->addWidget(FBody, 1);

    auto* top = new QGroupBox(FBody);
    auto* topRow = new QHBoxLayout(top);
    topRow->addWidget(new QLabel(tr("Selected Device Type:"), top));
    DeviceType_ComboBox = new QComboBox(top);
    DeviceType_ComboBox->setEnabled(false);
    DeviceType_ComboBox->setMinimumWidth(160);
    topRow->addWidget(DeviceType_ComboBox);
    ApplyGomb = new QPushButton(tr("Apply"), top);
    ApplyGomb->setVisible(false);
    ApplyGomb->setEnabled(false);
    topRow->addWidget(ApplyGomb);
    topRow->addSpacing(12);
    topRow->addWidget(new QLabel(tr("Loaded Device Type:"), top));
    LoadedDeviceType_StaticText = new QLabel(QStringLiteral("-"), top);
    LoadedDeviceType_StaticText->setObjectName(QStringLiteral("LoadedDeviceType_StaticText"));
    LoadedDeviceType_StaticText->setAlignment(Qt::AlignCenter);
    LoadedDeviceType_StaticText->setFrameShape(QFrame::Panel);
    LoadedDeviceType_StaticText->setFrameShadow(QFrame::Sunken);
    LoadedDeviceType_StaticText->setAutoFillBackground(true);
    LoadedDeviceType_StaticText->setMinimumWidth(160);
    QFont bold = LoadedDeviceType_StaticText->font();
    bold.setBold(true);
    LoadedDeviceType_StaticText->setFont(bold);
    topRow->addWidget(LoadedDeviceType_StaticText, 1);
    body->addWidget(top);

    FParameterList_Frm = new TParameterList_Frame(FBody);
    body->addWidget(FParameterList_Frm, 1);

    auto* bottom = new QGroupBox(FBody);
    auto* bottomRow = new QHBoxLayout(bottom);
    SaveToFileGomb = new QPushButton(tr("Save to file..."), bottom);
    SaveToFileGomb->setToolTip(tr("Save parameters to file"));
    LoadFromFileGomb = new QPushButton(tr("Load from file..."), bottom);
    LoadFromFileGomb->setToolTip(tr("Load paramters from file"));
    DownloadToDeviceGomb = new QPushButton(tr("Download"), bottom);
    DownloadToDeviceGomb->setToolTip(tr("Send parameters to the device"));
    DownloadFromDeviceGomb = new QPushButton(tr("Upload"), bottom);
    DownloadFromDeviceGomb->setToolTip(tr("Load the parameters from the device"));
    DownloadFromDeviceGomb->setVisible(false);
    ApplyAllGomb = new QPushButton(tr("Apply"), bottom);
    for (QPushButton* b : { SaveToFileGomb, LoadFromFileGomb, DownloadToDeviceGomb, DownloadFromDeviceGomb, ApplyAllGomb })
        bottomRow->addWidget(b);
    bottomRow->addStretch(1);
    SaveToFileGomb->setEnabled(false);
    DownloadToDeviceGomb->setEnabled(false);
    DownloadFromDeviceGomb->setEnabled(false);
    ApplyAllGomb->setEnabled(false);
    body->addWidget(bottom);

    DeviceStatusBar = new QStatusBar(this);
    DeviceStatusBar->setSizeGripEnabled(false);
    // Panel 0 tells whether the form is connected, panel 1 the port, panel 2 the state of the
    // communication. The last one takes the remaining width.
    const int widths[] = { 80, 110, 60, 50 };
    for (int i = 0; i < 4; ++i) {
        FStatusPanels[i] = new QLabel(DeviceStatusBar);
        FStatusPanels[i]->setMinimumWidth(widths[i]);
        FStatusPanels[i]->setAlignment(i < 3 ? Qt::AlignCenter : Qt::AlignLeft | Qt::AlignVCenter);
        FStatusPanels[i]->setAutoFillBackground(true);
        DeviceStatusBar->addWidget(FStatusPanels[i], i == 3 ? 1 : 0);
    }
    root->addWidget(DeviceStatusBar);

    FParameterSaveAndLoader = new TParameterSaveAndLoader(this);
    FParameterSaveAndLoader->SaveAndLoadSettings()->SetTitle(QStringLiteral("parameter list"));
    FParameterSaveAndLoader->SetUserSecurityLevel(FUserSecurityLevel);
    // Each value goes with the unit the device gave it: the file says what its numbers mean.
    FParameterSaveAndLoader->SaveAndLoadSettings()->SetSaveExtraFields(FieldTypeBit(ftParameterUnit)
                                                                      | FieldTypeBit(ftParameterUnitCode));
    // The form's own table and identity stand in whenever no device provides them, so
    // FParameterHolder always points to a table.
    FOwnParameterHolder = std::make_unique<TParameterHolder>();
    FOwnDeviceInfo = std::make_unique<TDeviceIdentData>();
    FParameterHolder = FOwnParameterHolder.get();
    FDeviceInfo = FOwnDeviceInfo.get();
    FParameterSaveAndLoader->SetSaveLoadParameterHolder(FParameterHolder);
    FParameterSaveAndLoader->SetDeviceInfo(FDeviceInfo);
    FParameterList_Frm->SetUserSecurityLevel(FUserSecurityLevel);
    FParameterList_Frm->SetShowStatesImages(true);
    // Until a load has succeeded the list shows the saver's temporary table.
    FParameterList_Frm->SetParameterHolder(FParameterSaveAndLoader->TemporaryParameterHolder());
    FParameterList_Frm->OnItemChecked = [this] { ItemChecked(); };
    // Once the rows are laid out (the columns fit their texts then).
    connect(FParameterList_Frm->Rows(), &QAbstractItemModel::modelReset, this,
            [this] { QTimer::singleShot(0, this, [this] { WidenForColumns(); }); });
    WireSaver();

    FWaitProgressForm = new TDeviceHozzaferesForm(this);
    FWaitProgressForm->SetCancelAbortGombVisible(false);

    // The table is asked for at the click, since the list switches between the temporary and the
    // real table.
    connect(SaveToFileGomb, &QPushButton::clicked, this, [this] { SaveParametersToFile(FParameterList_Frm->ParameterHolder()); });
    connect(LoadFromFileGomb, &QPushButton::clicked, this, [this] { LoadParametersFromFile(); });
    connect(FParameterList_Frm->Action_LoadFromFile, &QAction::triggered, this, [this] { LoadParametersFromFile(); });
    connect(FParameterList_Frm->Action_SaveToFile, &QAction::triggered, this,
            [this] { SaveParametersToFile(FParameterList_Frm->ParameterHolder()); });
    connect(DownloadToDeviceGomb, &QPushButton::clicked, this, [this] { DownloadParametersToDevice(); });
    connect(ApplyAllGomb, &QPushButton::clicked, this, [this] { ApplyLoadedParameters(); });

    SetStatusPanel(0, tr("Not Connected"));
    if (device)
        SetDevice(device);
}

TDeviceParameterEditorForm::~TDeviceParameterEditorForm()
{
    // The callback goes first, so that emptying the list cannot call ItemChecked in a form that is
    // being destroyed. The list lets go of its table before SetDevice drops the device the table
    // may belong to.
    FParameterList_Frm->OnItemChecked = nullptr;
    FParameterList_Frm->SetParameterHolder(nullptr);
    SetDevice(nullptr);
    DisconnectFromHARTNetwork();
    // Told last, after the form has let go of the device and the network.
    CallNotify(OnWindowClosed, this);
}

// ---------------------------------------------------------------- device

void TDeviceParameterEditorForm::SetDevice(TDev_HartGeneric* device)
{
    // Leaves the old device, or a table that is not the form's own, and falls back to the own
    // table and identity. A new device without a table or an engine then finds valid defaults in
    // place.
    if (FDevice || (!device && FParameterHolder != FOwnParameterHolder.get())) {
        DisconnectFromHARTNetwork();
        // The list must not keep rows of a table that may go with its device.
        if (FParameterList_Frm->ParameterHolder() == FParameterHolder)
            FParameterList_Frm->SetParameterHolder(FParameterSaveAndLoader->TemporaryParameterHolder());
        FParameterHolder = FOwnParameterHolder.get();
        FDeviceInfo = FOwnDeviceInfo.get();
    }
    FDevice = device;
    if (device && device->DeviceParameterHolder()) {
        FParameterHolder = device->DeviceParameterHolder();
        // Marks left from an earlier transfer would otherwise count as chosen, for example in
        // SaveToChosenFile.
        FParameterHolder->Parameters()->ClearAll_DownloadUploadCheckedState();
        if (device->DeviceHARTEngine())
            FDeviceInfo = device->DeviceHARTEngine()->DeviceIdentData();
    }
    // The saver keeps its own pointers to the table and the identity, so it must be told after
    // each change, also when the device was taken away.
    FParameterSaveAndLoader->SetSaveLoadParameterHolder(FParameterHolder);
    FParameterSaveAndLoader->SetDeviceInfo(FDeviceInfo);
    if (device) {
        ShowDeviceType(FDeviceInfo);
        ConnectToHARTNetwork();
    }
}

void TDeviceParameterEditorForm::ShowDeviceType(const TDeviceIdentData* identity)
{
    DeviceType_ComboBox->clear();
    if (!identity)
        return;
    // The disabled box serves as a display and holds a single entry, the type worked out from the
    // type and factory numbers.
    DeviceType_ComboBox->addItem(GetDeviceTypeStrByIDLabeling(identity->TypeID(), identity->FactoryID()));
    DeviceType_ComboBox->setCurrentIndex(0);
}

THART_ZorGeneric* TDeviceParameterEditorForm::ZorEngine() const
{
    // Gives null without a device and also when the device runs another kind of engine. Callers
    // have to test for it before they use the parameter commands.
    return FDevice ? dynamic_cast<THART_ZorGeneric*>(FDevice->DeviceHARTEngine()) : nullptr;
}

void TDeviceParameterEditorForm::SetDownloadModeEnabled(bool value)
{
    FDownloadModeEnabled = value;
    DownloadToDeviceGomb->setVisible(value);
    // Switching the mode on only shows the button. Whether it can be pressed is decided by
    // ItemChecked.
    if (!value)
        DownloadToDeviceGomb->setEnabled(false);
}

void TDeviceParameterEditorForm::SetUserSecurityLevel(uint8_t value)
{
    FUserSecurityLevel = value;
    FParameterSaveAndLoader->SetUserSecurityLevel(value);
    FParameterList_Frm->SetUserSecurityLevel(value);
}

// ---------------------------------------------------------------- loading

void TDeviceParameterEditorForm::WidenForColumns()
{
    TParameterRowsView* view = FParameterList_Frm->ParameterListView();
    if (!view || FParameterList_Frm->Rows()->rowCount() == 0)
        return;
    // The status shows at least a word or two ("This type of device does not ...").
    const int wanted = view->WidthShowingAllColumns(view->fontMetrics().averageCharWidth() * 24);
    const int more = wanted - view->width();
    if (more <= 0)
        return;
    int newWidth = width() + more;
    if (const QScreen* s = screen()) {
        const QRect room = s->availableGeometry();
        // resize takes the size without the window frame, so the frame's width is kept back. On a
        // screen 1920 wide with 16 for the frame, the content can be at most 1904.
        const int frame = frameGeometry().width() - width();
        newWidth = std::min(newWidth, room.width() - frame);
        resize(newWidth, height());
        // Kept on its screen: it grows to the left where the right is short.
        const QRect f = frameGeometry();
        if (f.right() > room.right())
            move(std::max(room.left(), room.right() - f.width() + 1), y());
        return;
    }
    resize(newWidth, height());
}

// Connects the saver's callbacks to the window. They open and close the wait form, show the type
// found in the file, ask on a mismatch and decide which table the list shows after the check.
void TDeviceParameterEditorForm::WireSaver()
{
    TParameterSaveAndLoader* s = FParameterSaveAndLoader;
    s->OnLoadProgress = [this](TObject*, int total, int pos) {
        // The saver announces no start, so the first progress report opens the wait form and later
        // ones only move the bar.
        if (!FWaitProgressForm->isVisible())
            ShowWait(tr("Loading parameters..."), total, false);
        FWaitProgressForm->UpdateProgressBar(total, pos);
    };
    s->OnLoadCompleted = [this](TObject*, int loaded, int code) {
        CloseWait();
        // What the load did to the file's values, and what the user should
        // check of it, is said before anything goes on.
        if (code == 0 && !FParameterSaveAndLoader->LoadRemarks().isEmpty())
            ShowMessage(this, mk_Information,
                        tr("The file was taken with these remarks:") + QStringLiteral("\r\n")
                            + FParameterSaveAndLoader->LoadRemarks().join(QStringLiteral("\r\n")));
        // In quick mode no one presses Download, so a load without an error goes straight on to
        // the transfer. DownloadParametersToDevice still asks the user before it sends.
        if (FQuickMode && FDownloadModeEnabled && loaded > 0 && code == 0) {
            FNewParamHolderLoadedOk = true;
            DownloadParametersToDevice();
        }
    };
    s->OnSaveProgress = [this](TObject*, int total, int pos) {
        if (!FWaitProgressForm->isVisible())
            ShowWait(tr("Saving parameters..."), total, false);
        FWaitProgressForm->UpdateProgressBar(total, pos);
    };
    s->OnSaveCompleted = [this](TObject*, int, int) { CloseWait(); };
    // The table's marks go only once a file was read whole: a refused file
    // leaves them as the user had them. A device's table keeps the device's
    // values behind the edits waiting (an edit is never the device's value,
    // so a loaded value the device holds is no change); a table of no device
    // takes its values as they are.
    s->OnFileReadWhole = [this](TObject*) {
        if (!FDevice)
            FParameterHolder->Parameters()->ValuesChangedOK();
        FParameterHolder->Parameters()->AllCheckedStateClear();
    };
    s->OnLoadedDeviceInfo = [this](TObject*, const TDeviceIdentData* loaded) { LoadedDeviceInfo(loaded); };
    s->OnLoadingDeviceInfoMatching = [this](TObject*, const TDeviceIdentData* selected, const TDeviceIdentData* loaded,
                                            bool& match) { LoadingDeviceInfoMatching(selected, loaded, match); };
    s->OnLoadedDeviceInfoMismatch = [this](TObject*, const TDeviceIdentData* selected,
                                           const TDeviceIdentData* loaded, bool& go) {
        // The answer decides whether the saver goes on with a file of another device type.
        go = AskLoadedDeviceMismatch(selected, loaded);
    };
    s->OnStartCheckParametersMatching = [this](TObject*, int count) {
        ShowWait(tr("Checking parameters..."), count, false);
    };
    s->OnProgressParametersMatching = [this](TObject*, int count, int index) {
        // The index counts from 0 and the bar from 1, so the last of 20 parameters, index 19,
        // fills the bar.
        FWaitProgressForm->UpdateProgressBar(count, index + 1);
    };
    s->OnParameterMatchingError = [](TObject*, TParameterHolder*, TParameterHolder*, TApplyParameters& apply) {
        apply = mCancelParameter; // the loaded parameters stay in the list for the user
    };
    s->OnEndCheckParametersMatching = [this](TObject*, bool ok) {
        CloseWait();
        FLoadMatchedOk = ok;
        if (ok) {
            // All parameters matched, so the list changes from the file's values to the table they
            // went into, and there is nothing left to apply by hand.
            FParameterList_Frm->SetParameterHolder(FParameterHolder);
            ApplyAllGomb->setEnabled(false);
            FAnyError = false;
            return;
        }
        // The list stays on the loaded values so the user can choose among them. While this flag
        // is set ItemChecked keeps Download off; a successful Apply clears it.
        FAnyError = true;
        ShowMessage(this, mk_Warning,
                    tr("Error checking of the parameters!\r\nPlease check it out and choose the right from the table "
                       "and click on the \"Apply\" button!"));
        ApplyAllGomb->setEnabled(true);
        DownloadToDeviceGomb->setEnabled(false);
    };
}

void TDeviceParameterEditorForm::LoadedDeviceTypeShow(const QString& text, bool known)
{
    LoadedDeviceType_StaticText->setText(text);
    QPalette p = LoadedDeviceType_StaticText->palette();
    // The colour is taken from the window's own palette for a known type, which also removes the
    // yellow of an earlier file. It shows only because the label fills its background.
    p.setColor(QPalette::Window, known ? palette().color(QPalette::Button) : QColor(Qt::yellow));
    LoadedDeviceType_StaticText->setPalette(p);
}

void TDeviceParameterEditorForm::LoadedDeviceInfo(const TDeviceIdentData* loaded)
{
    // No identity in the file is shown as a dash and not marked as unknown.
    if (!loaded) {
        LoadedDeviceTypeShow(QStringLiteral("-"), true);
        return;
    }
    const QString name = GetDeviceTypeStrByIDLabeling(loaded->TypeID(), loaded->FactoryID());
    if (IsZorDeviceTypeIDLabeling(loaded->TypeID(), loaded->FactoryID()))
        LoadedDeviceTypeShow(name, true);
    else
        LoadedDeviceTypeShow(tr("Unknown (%1, TypID=%2)").arg(loaded->TypeName()).arg(loaded->TypeID()), false);
}

// Leaves match as the caller set it, so the saver's own comparison stands. The user is asked
// afterwards, in AskLoadedDeviceMismatch.
void TDeviceParameterEditorForm::LoadingDeviceInfoMatching(const TDeviceIdentData*, const TDeviceIdentData*, bool&)
{
}

// Asks whether to go on although the types differ; true only for Yes, and No is the default. A
// known type names both types, while an unknown or absent one gets a stronger warning.
bool TDeviceParameterEditorForm::AskLoadedDeviceMismatch(const TDeviceIdentData* selected,
                                                         const TDeviceIdentData* loaded)
{
    QString text;
    if (loaded && IsZorDeviceTypeIDLabeling(loaded->TypeID(), loaded->FactoryID())) {
        const QString sel = selected ? GetDeviceTypeStrByIDLabeling(selected->TypeID(), selected->FactoryID()) : QString();
        text = tr("Error when checking the device type!\r\nDoes not equal to the selected type (%1) and the loaded (%2)!")
                   .arg(sel, GetDeviceTypeStrByIDLabeling(loaded->TypeID(), loaded->FactoryID()))
            + QStringLiteral("\r\n") + tr("Are you sure you want to continue loading the data from the file?");
    } else {
        text = tr("Error when checking the device type!\r\nUnknown type! (%1, TypID=%2)")
                   .arg(loaded ? loaded->TypeName() : QString())
                   .arg(loaded ? loaded->TypeID() : 0)
            + QStringLiteral("\r\n")
            + tr("Are you sure you want to continue loading the data from the file? May result in malfunction!");
    }
    // The label turns yellow even for a known type, because it is not the selected one. If the
    // load is refused, LoadParametersFromFile puts the old look back.
    QPalette p = LoadedDeviceType_StaticText->palette();
    p.setColor(QPalette::Window, Qt::yellow);
    LoadedDeviceType_StaticText->setPalette(p);
    return AskUser(this, mk_Warning, text, mb_Yes | mb_No, mb_No) == mb_Yes;
}

QString TDeviceParameterEditorForm::ShowLoadDialogAndGetLoadFileName()
{
    return AskParameterLoadFileName(this, true);
}

// Reads a file and leaves the editor in one of three states: values taken and ready for download,
// values in the list waiting for Apply, or everything as before because the file was refused.
// Returns true only for the first.
bool TDeviceParameterEditorForm::LoadParametersFromFile()
{
    // A name set beforehand by LoadFromFile is used once, without the dialog. It is cleared at
    // once so that the next load by button asks again.
    const QString name = !FLoadFilename.isEmpty() ? FLoadFilename : ShowLoadDialogAndGetLoadFileName();
    FLoadFilename.clear();
    if (name.isEmpty())
        return false;
    // A refused file leaves the editor as it was: the list, its buttons, the loaded type.
    TParameterHolder* const shownBefore = FParameterList_Frm->ParameterHolder();
    const bool loadedBefore = FNewParamHolderLoadedOk, matchedBefore = FLoadMatchedOk, errorBefore = FAnyError;
    const bool applyBefore = ApplyAllGomb->isEnabled(), downloadBefore = DownloadToDeviceGomb->isEnabled();
    const QString typeBefore = LoadedDeviceType_StaticText->text();
    const QPalette typeLookBefore = LoadedDeviceType_StaticText->palette();
    // Paired with FileLoadEnded below. No return lies between the two, so each load that was
    // started is also ended.
    FileLoadStarted();
    FNewParamHolderLoadedOk = false;
    FLoadMatchedOk = false;
    DownloadToDeviceGomb->setEnabled(false);
    ApplyAllGomb->setEnabled(false);
    FAnyError = false;
    // The list shows the temporary table during the load, so values that do not match are there
    // for the user to choose from.
    FParameterList_Frm->SetParameterHolder(FParameterSaveAndLoader->TemporaryParameterHolder());

    const int loaded = FParameterSaveAndLoader->LoadFromFile(name);
    const int code = FParameterSaveAndLoader->LastErrorCodeATLoad();
    if (loaded > 0 && code == 0) {
        FNewParamHolderLoadedOk = true;
        FParameterList_Frm->SetParameterHolder(FParameterHolder);
        // Comes after the flag and the table are set, since ItemChecked looks at both.
        RefreshDownloadEnabled();
        // Said only once the whole load has succeeded.
        if (!FQuickMode && FLoadMatchedOk)
            ShowMessage(this, mk_Information,
                        tr("The checking parameters are completed successfully!\r\nThe new parameter values to "
                           "download the device, please click the \"Download\" button!"));
    } else if (loaded == 0 && FParameterList_Frm->AktParameterNum() > 0) {
        // Nothing was taken over, but the file's values are in the list. The user can correct or
        // choose them and press Apply.
        ApplyAllGomb->setEnabled(true);
    }
    // Refused means that nothing was taken and an error was given. Loaded 0 with code 0 is not
    // refused: the values wait in the list. Loaded 0 with an error code is, and the state saved
    // above comes back.
    const bool refused = loaded <= 0 && code != 0;
    FileLoadEnded(!refused);
    if (refused) {
        FParameterList_Frm->SetParameterHolder(shownBefore);
        FNewParamHolderLoadedOk = loadedBefore;
        FLoadMatchedOk = matchedBefore;
        // The refused read emptied the loaded list: what an earlier file left
        // to choose and apply went with it.
        const bool anyShown = FParameterList_Frm->AktParameterNum() > 0;
        FAnyError = errorBefore && anyShown;
        // Set after the list was switched back, so the saved state wins over anything the switch
        // itself did to the buttons.
        ApplyAllGomb->setEnabled(applyBefore && anyShown);
        DownloadToDeviceGomb->setEnabled(downloadBefore);
        LoadedDeviceType_StaticText->setText(typeBefore);
        LoadedDeviceType_StaticText->setPalette(typeLookBefore);
    }
    // The user refused the other device type: nothing more to say.
    if (code != 0 && code != slerr::DeviceMismatch)
        ShowMessage(this, mk_Error, ParameterLoadFailedMessage(code, FParameterSaveAndLoader->LastLoadErrorDetail()));
    return loaded > 0 && code == 0;
}

// Takes the values chosen in the list into the table. If none can be applied, the list, the flags
// and the buttons stay as they are, so the user can correct the choice and try again.
bool TDeviceParameterEditorForm::ApplyLoadedParameters()
{
    const int applied = FParameterSaveAndLoader->ApplyParameter();
    if (applied <= 0) {
        ShowMessage(this, mk_Warning,
                    tr("The selected one or more parameters are not applicable or not relevant value!\r\nPlease "
                       "correct their value, or choose the correct parameters, and click the \"Apply\" button to "
                       "continue!"));
        return false;
    }
    FParameterList_Frm->SetParameterHolder(FParameterHolder);
    FNewParamHolderLoadedOk = true;
    // Cleared before RefreshDownloadEnabled, because ItemChecked keeps Download off while an error
    // is noted.
    FAnyError = false;
    ApplyAllGomb->setEnabled(false);
    RefreshDownloadEnabled();
    if (FExitOnApplyComplete) {
        ShowMessage(this, mk_Information, tr("The selected parameters are successfully loaded!"));
        done(QDialog::Accepted);
    }
    return true;
}

// Loads a named file for a caller without the user opening the editor first. Returns 1 when the
// values were taken without an error, the dialog's result when an error made the window open, and
// 0 otherwise. QDialog::Accepted is also 1, so a correction accepted in the window counts as
// success. The download mode stays as given after the call.
int TDeviceParameterEditorForm::LoadFromFile(bool aDownloadModeOn, const QString& aFileName)
{
    FQuickMode = true;
    FAnyError = false;
    FExitOnDownloadComplete = FExitOnDownloadCompleteEnabled = true;
    SetDownloadModeEnabled(aDownloadModeOn);
    FLoadFilename = aFileName;
    const bool applied = LoadParametersFromFile();
    int result = 0;
    // The window appears only when the check found an error and showing it is allowed; the user
    // then puts the values right by hand.
    if (FAnyError && FShowFormATFoundError)
        result = MessageService().ExecForm(this);
    else if (applied && !FAnyError)
        result = 1;
    FQuickMode = false;
    FExitOnDownloadComplete = FExitOnDownloadCompleteEnabled = false;
    FAnyError = false;
    return result;
}

// ---------------------------------------------------------------- saving

QString TDeviceParameterEditorForm::ShowSaveDialogAndGetSaveFileName()
{
    const QString name = AskParameterSaveFileName(this);
    // Remembers that the chosen file exists, so SaveToChosenFile can pass the permission to
    // overwrite on to the saver. A cancelled dialog leaves it false.
    FSaveFileOverWrite = !name.isEmpty() && SaveTargetExists(name);
    return name;
}

int TDeviceParameterEditorForm::SaveToChosenFile(TParameterHolder* table)
{
    if (!table)
        return 0;
    TParameterItems* items = table->Parameters();
    // With nothing marked there is nothing to write, and the call ends without a dialog or a
    // message.
    if (items->GetParamCheckedNum() == 0 && items->GetDownloadUploadCheckedNum() == 0)
        return 0;
    const QString name = !FSaveFilename.isEmpty() ? FSaveFilename : ShowSaveDialogAndGetSaveFileName();
    // Read only after the name, because the dialog sets the flag. Both members are then cleared,
    // so a permission to overwrite holds for one save.
    const bool overwrite = FSaveFileOverWrite;
    FSaveFilename.clear();
    FSaveFileOverWrite = false;
    if (name.isEmpty())
        return 0;
    // The saver uses one table for loading and saving. It is lent the table to be saved and gets
    // its former one back at once, or the next load would go into the wrong table.
    TParameterHolder* previous = FParameterSaveAndLoader->SaveLoadParameterHolder();
    FParameterSaveAndLoader->SetSaveLoadParameterHolder(table);
    const int saved = FParameterSaveAndLoader->SaveToFile(name, overwrite);
    FParameterSaveAndLoader->SetSaveLoadParameterHolder(previous);
    const int code = FParameterSaveAndLoader->LastErrorCodeATSave();
    if (code != 0 || saved <= 0)
        ShowMessage(this, mk_Error, ParameterSaveFailedMessage(code, saved, FParameterSaveAndLoader->LastSaveErrorText()));
    else
        ShowMessage(this, mk_Information, ParameterSavedMessage(saved));
    // A count that came with an error code is not passed on, so a partly written file does not
    // look like a success.
    return code == 0 ? saved : 0;
}

bool TDeviceParameterEditorForm::SaveParametersToFile(TParameterHolder* table)
{
    return SaveToChosenFile(table) > 0;
}

// Saves the form's table under a given name, replacing an existing file without asking. An empty
// name gives 0 here, since SaveToChosenFile would open the dialog for it.
int TDeviceParameterEditorForm::SaveToFile(const QString& aFileName)
{
    FQuickMode = true;
    // Sets the marks the save goes by, as no one has ticked anything in the list.
    CheckParametersForQuickSave(*FParameterHolder->Parameters());
    FSaveFilename = aFileName;
    FSaveFileOverWrite = true;
    const int saved = aFileName.isEmpty() ? 0 : SaveToChosenFile(FParameterHolder);
    // SaveToChosenFile returns before it clears the name when nothing is marked; left in place,
    // the name would be used by the next save.
    FSaveFilename.clear();
    FQuickMode = false;
    return saved;
}

// Works out both buttons from the table the list shows now. Saving needs one checked parameter.
// Download also needs the download mode, no open matching error and values that were loaded or
// applied, so ticks alone do not enable it.
void TDeviceParameterEditorForm::ItemChecked()
{
    TParameterHolder* shown = FParameterList_Frm->ParameterHolder();
    const bool any = shown && shown->Parameters()->GetParamCheckedNum() > 0;
    SaveToFileGomb->setEnabled(any);
    DownloadToDeviceGomb->setEnabled(any && FDownloadModeEnabled && !FAnyError && FNewParamHolderLoadedOk);
}

void TDeviceParameterEditorForm::RefreshDownloadEnabled()
{
    ItemChecked();
}

// ---------------------------------------------------------------- device batches

bool TDeviceParameterEditorForm::PasswordGiven()
{
    THART_ZorGeneric* engine = ZorEngine();
    // Reset for each download, because a later write-protected answer is worded by whether a
    // password was given this time.
    FPasswordEntered = false;
    if (!engine->DeviceIsLocked())
        return true;
    TOpenDevicePasswordForm form(this);
    if (MessageService().ExecForm(&form) != QDialog::Accepted)
        return false;
    // The engine takes the password as a 16-bit number, 0 to 65535.
    engine->SetPassword(uint16_t(form.Password()));
    FPasswordEntered = true;
    return true;
}

// Sends the checked parameters as one batch. True means only that the batch was started; how it
// ends is reported to the DoOneDevice handlers. It gives up silently when nothing is checked or
// there is no connection, and with a message when the rules or a busy network stand in the way.
bool TDeviceParameterEditorForm::DownloadParametersToDevice()
{
    THART_ZorGeneric* engine = ZorEngine();
    TBaseHARTNetwork* net = FDevice ? FDevice->Network() : nullptr;
    if (FParameterHolder->Parameters()->GetParamCheckedNum() == 0 || !FConnectedHARTNetwork || !engine || !net)
        return false;
    const QString ask = tr("Are you sure download new settings (parameters) into the device?\r\nOverwrite the old settings!");
    const QString text = FQuickMode ? tr("The checking parameters are completed succesfully!") + QStringLiteral("\r\n") + ask : ask;
    if (AskUser(this, mk_Question, text, mb_Yes | mb_Cancel, mb_Cancel) != mb_Yes)
        return false;
    // Question and password come before the marking, so a cancel at either leaves no parameter
    // marked for download.
    if (!PasswordGiven())
        return false;
    // Checked is not yet allowed: the engine and the user's security level decide which parameters
    // are marked, and none may remain.
    const int marked = MarkParametersForDownload(*FParameterHolder->Parameters(), *engine, FUserSecurityLevel);
    if (marked == 0) {
        ShowMessage(this, mk_Warning, tr("None of the checked parameters may be sent to the device!"));
        return false;
    }
    if (FQuickMode)
        DisconnectFromHARTNetwork();
    engine->PrepareParamWriteBatch();
    if (net->StartSingleBatchCommandList(FDevice->MyDevID(), sys_stat_SendParams) != nsr_Started) {
        // The batch was prepared but did not start, so its commands are removed; otherwise they
        // would still be in the engine at the next attempt.
        engine->ClearBatchList();
        ShowMessage(this, mk_Warning, tr("The network is busy, try again later!"));
        return false;
    }
    return true;
}

// The reading counterpart of the download: it marks the checked parameters and starts a batch, but
// asks nothing and reports a failure only by returning false.
bool TDeviceParameterEditorForm::ReadParametersFromDevice()
{
    THART_ZorGeneric* engine = ZorEngine();
    TBaseHARTNetwork* net = FDevice ? FDevice->Network() : nullptr;
    if (FParameterHolder->Parameters()->GetParamCheckedNum() == 0 || !FConnectedHARTNetwork || !engine || !net)
        return false;
    if (MarkParametersForUpload(*FParameterHolder->Parameters(), *engine) == 0)
        return false;
    engine->PrepareParamReadBatch();
    return net->StartSingleBatchCommandList(FDevice->MyDevID(), sys_stat_GETParams) == nsr_Started;
}

void TDeviceParameterEditorForm::ConnectToHARTNetwork()
{
    TBaseHARTNetwork* net = FDevice ? FDevice->Network() : nullptr;
    // Called from SetDevice and again from showEvent; the flag keeps the form from being hooked
    // twice.
    if (!net || FConnectedHARTNetwork)
        return;
    FHARTNetworkStackLinkList.Hook(net, this, this, false);
    FConnectedHARTNetwork = true;
    TComEngine* transport = net->ComEngine();
    // Shows the port with its state, so a port named COM3 reads "COM3 Opened." or "COM3 Closed.".
    // Without a transport the panel is empty.
    SetStatusPanel(1, transport ? transport->Port() + (transport->Connected() ? tr(" Opened.") : tr(" Closed.")) : QString());
    SetStatusPanel(0, tr("Connected"));
}

// Can be called when nothing is connected, which the destructor does after SetDevice has already
// disconnected. The cleared flag lets ConnectToHARTNetwork hook the form again.
void TDeviceParameterEditorForm::DisconnectFromHARTNetwork()
{
    FHARTNetworkStackLinkList.Unhook();
    FConnectedHARTNetwork = false;
    SetStatusPanel(0, tr("Not Connected"));
}

void TDeviceParameterEditorForm::ComEngineStateChanged(const QString& text)
{
    SetStatusPanel(2, text);
}

void TDeviceParameterEditorForm::ShowWait(const QString& title, int total, bool cancel)
{
    FWaitProgressForm->SetMessageTitle(title);
    FWaitProgressForm->SetProgressBarState(total, total > 0);
    FWaitProgressForm->SetCancelAbortGombVisible(cancel);
    FWaitProgressForm->Show();
    // The wait form belongs to the dialog and not to this widget, so its abort button still works.
    // Each ShowWait needs a CloseWait, or the editor stays blocked.
    FBody->setEnabled(false);
}

void TDeviceParameterEditorForm::CloseWait()
{
    // The abort handler belongs to the batch that has ended; kept, it would still be there when
    // the form is next shown for a file.
    FWaitProgressForm->OnAbortDevice = nullptr;
    FWaitProgressForm->hide();
    FBody->setEnabled(true);
}

void TDeviceParameterEditorForm::DoOneDeviceCMDStart(uint8_t, uint8_t count, TSystemStatus status)
{
    // Kept for DoOneDeviceCMDEnd, which is not told what kind of batch it was.
    FLastBatchStatus = status;
    const QString title = SingleRunTitle(status);
    ShowWait(title, count, true);
    // A guarded pointer, because the handler can be called after the network object has gone; it
    // then does nothing.
    QPointer<TBaseHARTNetwork> net(FDevice ? FDevice->Network() : nullptr);
    FWaitProgressForm->OnAbortDevice = [net](QObject*) {
        if (net)
            net->CancelSingleBatch();
    };
}

void TDeviceParameterEditorForm::DoOneDeviceCMDProgress(bool query, uint8_t, uint8_t count, uint8_t index, uint8_t cmd)
{
    // A query report carries only a new total, so the bar's end moves and its position stays.
    if (query) {
        FWaitProgressForm->UpdateProgressbarMax(count);
        return;
    }
    THART_Generic* engine = FDevice ? FDevice->DeviceHARTEngine() : nullptr;
    // The index counts from 0: the first of 12 commands shows as 1 of 12. Without an engine the
    // command has no name and the text stays empty.
    FWaitProgressForm->UpdateForm(engine ? engine->GetCommandNameStr(cmd) : QString(), index + 1, count);
}

void TDeviceParameterEditorForm::DoOneDeviceCMDCancel(bool& enabled)
{
    // Without a visible abort button the user is not asked and enabled keeps the value the caller
    // gave it.
    if (!FWaitProgressForm->CancelAbortGombVisible())
        return;
    enabled = AskUser(this, mk_Question,
                      tr("Are you sure abort the current process?\r\nAll previous settings will be withdrawn!"),
                      mb_Yes | mb_No, mb_No)
        == mb_Yes;
}

void TDeviceParameterEditorForm::DoOneDeviceCMDEnd(bool error)
{
    CloseWait();
    // Closes the window only after a batch that sent something, ended without an error, and while
    // both exit flags are set. After a read the window stays open with the values.
    if (!error && FExitOnDownloadComplete && FExitOnDownloadCompleteEnabled
        && (FLastBatchStatus == sys_stat_SendParams || FLastBatchStatus == sys_stat_SendSettings))
        done(QDialog::Accepted);
}

void TDeviceParameterEditorForm::DoOneDeviceCMDEndCancel()
{
    CloseWait();
}

// Shows a communication error and tells the network through mode how to go on. The incoming mode
// decides what is offered: an ending batch only reports, rt_errMode_Next also allows a jump to the
// next item, and the other modes allow a retry or an end.
void TDeviceParameterEditorForm::DoOneDeviceCMDError(const QString& text, TRetryErrorMode& mode)
{
    TBaseHARTNetwork* net = FDevice ? FDevice->Network() : nullptr;
    // The network is held while the message box waits for the user. All branches run on to EndHold
    // below, and a return added between the two would leave the network held.
    if (net)
        net->BeginHold();
    if (mode == rt_errMode_immediately_end_process || mode == rt_errMode_EndError) {
        if (IsWriteProtectedAnswer(text))
            ShowMessage(this, mk_Error, WriteProtectedRefusalText(FPasswordEntered));
        else
            ShowMessage(this, mk_Error, tr("Error: ") + text);
    } else if (mode == rt_errMode_Next) {
        const TMsgButton b = AskUser(this, mk_Error,
                                     tr("Error: ") + text + QStringLiteral("\r\n")
                                         + tr("Retry, Cancel, or jump to the next item (Ignore)?"),
                                     mb_Cancel | mb_Retry | mb_Ignore, mb_Cancel);
        // Ignore goes on with the next item, and whatever is neither Retry nor Ignore ends the
        // batch, so Cancel does too.
        mode = b == mb_Retry ? rt_errMode_Retry : b == mb_Ignore ? rt_errMode_Next : rt_errMode_End;
    } else {
        const TMsgButton b = AskUser(this, mk_Error, tr("Error: ") + text, mb_Cancel | mb_Retry, mb_Cancel);
        mode = b == mb_Retry ? rt_errMode_Retry : rt_errMode_End;
    }
    if (net)
        net->EndHold();
}

void TDeviceParameterEditorForm::DoDeviceChangedPrgWF(uint8_t, TSystemStatus, TRetryErrorMode&)
{
    THART_ZorGeneric* engine = ZorEngine();
    // An engine of another kind has no such parameter table, so there is nothing to take over.
    if (!engine)
        return;
    // The model engines read the table a page of ten at a time; the others one by one.
    ZorTakeReportedParams(engine, FParameterHolder->Parameters(),
                          [](TParameterItem* it) { it->SetStatusIndex(pstSavedOk); });
}

// Writes the reason of a failed transfer into the status of the parameters concerned, so the list
// shows it beside each one.
void TDeviceParameterEditorForm::DoDeviceErrorPrgWF(uint8_t, TSystemStatus, TRetryErrorMode&)
{
    THART_ZorGeneric* engine = ZorEngine();
    if (!engine)
        return;
    const uint16_t cmd = engine->CmdReceived();
    // Commands 131 and 132 handle one parameter at a time. The sent command is looked at as well
    // as the received one, so either of them is enough to choose the single-parameter path.
    const bool single = cmd == 131 || cmd == 132 || engine->CmdTransmitted() == 131 || engine->CmdTransmitted() == 132;
    if (!single) {
        // An answer for several parameters gives each its own status from the engine. Numbers that
        // are not in the table are skipped.
        for (int index : ZorParamsOfLastAnswer(engine, false))
            if (TParameterItem* it = FParameterHolder->Parameters()->GetItemByPID(index))
                it->SetStatus(engine->GetParam(index).Status);
        return;
    }
    TParameterItem* it = FParameterHolder->Parameters()->GetItemByPID(engine->LastRDWRIndex());
    if (!it)
        return;
    const QString frame = engine->LastFrameErrorStr();
    // A frame that arrived well may still carry a HART error, which is then shown; the two texts
    // for "no error" differ, "OK" and "OK!". A bad frame is named itself: a frame error "CRC"
    // would read "HART: CRC error".
    if (frame == QLatin1String("OK")) {
        if (engine->HARTErrorStr() != QLatin1String("OK!"))
            it->SetStatus(engine->HARTErrorStr());
    } else {
        it->SetStatus(QStringLiteral("HART: ") + frame + QStringLiteral(" error"));
    }
}

// ---------------------------------------------------------------- window

void TDeviceParameterEditorForm::SetStatusPanel(int panel, const QString& text)
{
    QLabel* label = FStatusPanels[panel];
    label->setText(text);
    // Only the communication state is coloured; the other panels just take their text.
    if (panel != 2)
        return;
    // A QColor made without a value is invalid, and that serves as "no special state": a text not
    // listed below gets the normal font and background, which also clears the colour of the state
    // before.
    QColor back;
    if (text == QLatin1String("WAIT") || text == QLatin1String("TX"))
        back = Qt::yellow;
    else if (text == QLatin1String("RX"))
        back = Qt::green;
    else if (text == QLatin1String("FAILED"))
        back = Qt::red;
    QFont f = label->font();
    f.setBold(back.isValid());
    label->setFont(f);
    QPalette p = label->palette();
    p.setColor(QPalette::Window, back.isValid() ? back : palette().color(QPalette::Button));
    label->setPalette(p);
}

void TDeviceParameterEditorForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    CallNotify(OnWindowShow, this);
    // Hooks the form on again if a quick download or a device change had taken it off the network.
    ConnectToHARTNetwork();
    QPointer<TDeviceParameterEditorForm> self(this);
    // Runs once the event loop is reached again, when the window is already up, so
    // OnWindowAfterShow can work with a visible window.
    QTimer::singleShot(0, this, [self] {
        if (!self)
            return;
        CallNotify(self->OnWindowAfterShow, self.data());
        if (self->FAnyError && self->FShowFormATFoundError) {
            self->FParameterList_Frm->SetFocusParameterListView();
            // The window was opened because of a matching error and the user now works by hand, so
            // a later load no longer starts a download by itself.
            self->FQuickMode = false;
        }
    });
    FParameterList_Frm->SetFocusParameterListView();
}
