#include "echomap/P350EchoListMapWForm.h"

#include "controls/EchoInfoParamListView.h"
#include "controls/ParamInputCheck.h"
#include "controls/ThresholdSettingsListView.h"
#include "core/MessageService.h"
#include "core/SafeFileSave.h"
#include "echomap/EchoDataFileOps.h"
#include "echomap/ThresholdSettingsItemEditForm.h"
#include "echomap/ThresholdSettingsItemEditFrame.h"
#include "tables/EchoInfoStorageHolderComp.h"
#include "windows/FormPozPlacement.h"
#include "windows/WindowPlacementView.h"

#include <qcustomplot.h>

#include <QAction>
#include <QContextMenuEvent>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <utility>

namespace {
constexpr double kHitRadiusPx = 8.0;
constexpr int kThresholdPanelLeastWidth = 260;
const char* const kADIncUnit = "ADInc.";
} // namespace

TP350EchoListMapWForm::TP350EchoListMapWForm(QWidget* parent, const QString& settingsFileName)
    : TP350EchoListMapWForm(parent, settingsFileName, TDeferP350Creation {})
{
    CompleteP350Creation();
}

TP350EchoListMapWForm::TP350EchoListMapWForm(QWidget* parent, const QString& settingsFileName, TDeferP350Creation)
    : TBaseListMapWForm(parent, settingsFileName, TDeferCreation {})
    , FThresholdMapItemsEventLinks(std::make_unique<TThresholdMapItemsEventLinks>())
{
    setWindowTitle(tr("Echo Diagram"));
    FThresholdMapItemsEventLinks->OnClearRefreshFlag = [this](TObject*) {
        DrawThresholdLine();
        ReplotChart();
    };
    BuildWindow();
    BuildActions();
    EchoListMapChart->installEventFilter(this);
}

void TP350EchoListMapWForm::CompleteP350Creation()
{
    if (FCreationDone)
        return;
    FCreationDone = true;
    SetZorEchoInfoNumberForm(*EchoInfoParamLV->Model(), EchoModel());
    // The echo list is drawn as triangles; its bars are neither shown nor edited.
    SetSeriesShowInEditor(esi_EchoListBar, false);
    CompleteCreation();
    SetSeriesActive(esi_EchoListBar, false);
    EchoListMapChart->plottable(esi_EchoListBar)->removeFromLegend();
    if (QAction* item = SeriesMenuItem(esi_EchoListBar))
        item->setVisible(false);
    SetSeriesActive(esi_Threshold, true);
    SetSeriesActive(esi_EchoListTriangle, true);
    SetPossibleUseLeftPanel(true);
    SetPossibleUseRightPanel(true);
    SetPossibleUseTopCPanel(false);
    SetShowNoiseSeries(false);
    FCheckUserSecurityOn = true;
    RedrawDiagram();
    SetShowAdoJel(true);
    SetNotShowAdoJelOffszetDist(0);
    SetThresholdLineLogOrLinMode(1);
    SetLeftManginInPixel(30);
    SetLeftAxisIncrement(5, 4, true);
    FClickSelectedThresholdPointIndex = -1;
    SetEditEnabled(true);
    SetEchoListMapSaveLoadSettingsIntf(nullptr);
    SetEnableShowADIncremensSerieses(false);
    SetClickEditOn(false);
    ShowLeftPanel(true);
    ShowRightPanel(true);
    PlaceAtOpening();
}

int TP350EchoListMapWForm::ChartColumnWant() const
{
    constexpr int kChartWidth = 520;
    return std::max(kChartWidth, RightClientPanelBottomGombokPanel->sizeHint().width());
}

void TP350EchoListMapWForm::PlaceAtOpening()
{
    // The lists ask for what their texts take; then the panels stand side by
    // side where the screen has room for them and the chart (with its
    // buttons), else stacked in one column.
    constexpr int kHeight = 700;
    KeepThresholdNamesWhole(true);
    EchoInfoParamLV->FitColumnsToContents();
    const int frame = 2 * style()->pixelMetric(QStyle::PM_SplitterWidth) + 8;
    const TEchoOpening opening = EchoOpeningLayout(WindowRoomIn(WindowPlacementArea(this)).width(), PanelWant(BalPanel),
                                                   PanelWant(JobbPanel), ChartColumnWant(), frame);
    SetSidePanelsStacked(opening.Stacked);
    // The threshold editor that editing shows across the top, whole too.
    const int width = std::max(opening.Width, ThresholdSettingsItemEditFrm->WidestRowWidth(HasInterfaceThreshold()));
    PlaceWindowAtDefault(this, { width, kHeight });
    FOpeningGeometry = geometry();
}

bool TP350EchoListMapWForm::StillAtOpeningPlace() const
{
    return !FShownOnce && geometry() == FOpeningGeometry;
}

void TP350EchoListMapWForm::showEvent(QShowEvent* event)
{
    const bool first = !FShownOnce;
    if (first && geometry() == FOpeningGeometry) {
        // Placed again with what the lists hold now, and off the other echo windows.
        PlaceAtOpening();
        CascadeOverOthersOfItsKind(this, "TP350EchoListMapWForm");
    }
    FShownOnce = true;
    TBaseListMapWForm::showEvent(event);
    KeepThresholdNamesWhole(true);
}

void TP350EchoListMapWForm::KeepThresholdNamesWhole(bool fitFirst)
{
    for (TThresholdSettingsListView* list : {MainThresholdSettingsLV, MaskThresholdSettingsLV}) {
        if (fitFirst)
            list->FitColumnsToContents();
        // The panel's layout asks its boxes again, not what they said before the fit.
        for (QWidget* w = list; w && w != BalPanel; w = w->parentWidget())
            w->updateGeometry();
    }
    BalPanel->setMinimumWidth(std::max(kThresholdPanelLeastWidth, BalPanel->layout()->minimumSize().width()));
}

TP350EchoListMapWForm::~TP350EchoListMapWForm()
{
    if (FEchoListMapSaveLoadSettingsIntf)
        FEchoListMapSaveLoadSettingsIntf->SetSaveLoadEventIntf(nullptr);
    if (EchoInfoStorageHolder())
        EchoInfoStorageHolder()->ThresholdMap()->UnRegisterLink(FThresholdMapItemsEventLinks.get());
    EchoListMapChart->removeEventFilter(this);
}

void TP350EchoListMapWForm::BuildWindow()
{
    QCustomPlot* plot = EchoListMapChart;
    plot->yAxis->setLabel(tr("Amplitude [mV]"));
    // The echo-list triangles stand on the echo map's axis, at their AD level.
    if (QCPGraph* triangles = plot->graph(3))
        triangles->setValueAxis(plot->yAxis);

    auto* left = static_cast<QVBoxLayout*>(BalPanel->layout());
    auto* mainGroup = new QGroupBox(tr("Main Threshold Settings"), BalPanel);
    auto* mainLayout = new QVBoxLayout(mainGroup);
    MainThresholdSettingsLV = new TThresholdSettingsListView(mainGroup);
    mainLayout->addWidget(MainThresholdSettingsLV);
    left->addWidget(mainGroup);
    auto* maskGroup = new QGroupBox(tr("Mask Threshold Settings"), BalPanel);
    auto* maskLayout = new QVBoxLayout(maskGroup);
    MaskThresholdSettingsLV = new TThresholdSettingsListView(maskGroup);
    maskLayout->addWidget(MaskThresholdSettingsLV);
    left->addWidget(maskGroup);
    BalPanel->setMinimumWidth(kThresholdPanelLeastWidth);

    auto* right = static_cast<QVBoxLayout*>(JobbPanel->layout());
    right->setContentsMargins(2, 2, 2, 2);
    EchoInfoParamLV = new TEchoInfoParamListView(JobbPanel);
    EchoInfoParamLV->setObjectName(QStringLiteral("EchoInfoParamLV"));
    // A parameter's value with its own decimals (SetZorEchoInfoNumberForm), the
    // others with three, as the offline viewer writes them; a value not (yet)
    // valid still shows what it holds.
    EchoInfoParamLV->Model()->SetDecimalNum(3);
    EchoInfoParamLV->Model()->ValueValidVisibilitySettings()->SetShowNotValidValue(true);
    EchoInfoParamLV->Model()->SetCheckUserSecurityLevel(true);
    right->addWidget(EchoInfoParamLV);
    JobbPanel->setMinimumWidth(220);

    auto* top = static_cast<QHBoxLayout*>(RightClientPanelTopCPanel->layout());
    top->setContentsMargins(0, 0, 0, 0);
    ThresholdSettingsItemEditFrm = new TThresholdSettingsItemEditFrame(RightClientPanelTopCPanel);
    top->addWidget(ThresholdSettingsItemEditFrm);

    const auto editRequest = [this](TObject*, TThresholdSettingsItem* item, bool& ok, TShowColumnsSettings) {
        ok = EditThresholdItem(item);
    };
    // Until the device's curve (or a file's) arrives the points hold no values of its.
    const auto known = [this] {
        const TEchoInfoStorageHolder* h = EchoInfoStorageHolder();
        return h && h->ThresholdCurveKnown();
    };
    for (auto [list, mask] : {std::pair {MainThresholdSettingsLV, false}, std::pair {MaskThresholdSettingsLV, true}}) {
        list->Model()->SetUpForWindow(mask);
        list->Model()->OnUserEditItem = editRequest;
        list->Model()->ValuesKnown = known;
        connect(list->header(), &QHeaderView::sectionResized, this, [this](int column) {
            if (column == 0)
                KeepThresholdNamesWhole(false);
            SidePanelContentChanged();
        });
        connect(list->Model(), &QAbstractItemModel::modelReset, this, [this] { SidePanelContentChanged(); });
        connect(list->Model(), &QAbstractItemModel::rowsInserted, this, [this] { SidePanelContentChanged(); });
        // A row picked while editing is the point the editor above the chart edits.
        connect(list, &TThresholdSettingsListView::PointChosen, this, [this](TThresholdSettingsItem* point) {
            if (ThresholdEditingActive())
                ThresholdSettingsItemEditFrm->SetThresholdSettingsItem(point);
        });
    }
    connect(EchoInfoParamLV->header(), &QHeaderView::sectionResized, this, [this] { SidePanelContentChanged(); });
}

void TP350EchoListMapWForm::BuildActions()
{
    const auto action = [this](const QString& text, const QString& hint, auto slot) {
        auto* a = new QAction(text, this);
        if (!hint.isEmpty())
            a->setToolTip(hint);
        connect(a, &QAction::triggered, this, slot);
        return a;
    };
    Action_AddNewThresholdMaskPoint = action(tr("Add new Threshold mask point"), QString(), [this] {
        if (!EchoInfoStorageHolder())
            return;
        if (!EchoInfoStorageHolder()->IsPossibleAddNewThresholdMaskPoint()) {
            ShowMessage(this, mk_Warning,
                        tr("You have reached the maximum number of \"threshold mask\" points!\r\nIt is not possible to "
                           "add another point!"));
        } else {
            AddMaskPointAt(FClickX, FClickY);
        }
        UpdateAddActions();
    });
    Action_AddNewThresholdMaskPoint2 = action(tr("Add new Threshold mask"), QString(), [this] { StartAddMaskPointMode(); });
    Action_DelCurrentThresholdMaskPoint = action(tr("Del current Threshold mask point"), QString(), [this] {
        TEchoInfoStorageHolder* h = EchoInfoStorageHolder();
        if (FClickSelectedThresholdPointIndex < 0 || !h || !ThresholdEditingActive())
            return;
        h->DelCurrentThresholdMaskPoint(FClickSelectedThresholdPointIndex, true);
        FClickSelectedThresholdPointIndex = -1;
    });
    Action_EnabledThresholdEdit = action(tr("Threshold Edit Enabled"), QString(),
                                         [this] { SetClickEditOn(Action_EnabledThresholdEdit->isChecked()); });
    Action_EnabledThresholdEdit->setCheckable(true);
    Action_ApplyAndSendThresholdSettingsToDevice = action(
        tr("Apply Threshold settings"), tr("Apply Threshold settings and send to device"), [this] { ApplyThresholdSettings(); });
    Action_LockedCurrentThresholdPoint = action(tr("Locked"), QString(), [this] {
        TEchoInfoStorageHolder* h = EchoInfoStorageHolder();
        if (FClickSelectedThresholdPointIndex < 0 || !h || !ThresholdEditingActive())
            return;
        // The action's check has already flipped: it is the state wanted.
        h->SetCurrentThresholdPointLockedStateTo(FClickSelectedThresholdPointIndex,
                                                 Action_LockedCurrentThresholdPoint->isChecked(), true);
        Action_LockedCurrentThresholdPoint->setChecked(
            h->GetCurrentThresholdPointLockedState(FClickSelectedThresholdPointIndex));
        FClickSelectedThresholdPointIndex = -1;
    });
    Action_LockedCurrentThresholdPoint->setCheckable(true);
    Action_ResetThresholdSettingsToDevice = action(tr("Reset Threshold settings"), QString(), [this] { ResetThresholdSettings(); });
    Action_ReadThresholdSettingsFromDevice = action(tr("Read Threshold settings"), tr("Read Threshold settings from the device"),
                                                    [this] { ReadThresholdSettings(); });
    Action_ApplyThresholdOffsetParamAndOther = action(tr("Apply"), QString(), [this] { ApplyOffsetAndOther(); });
    Action_SaveTHSettingsToFile = action(tr("Save threshold settings to file"), QString(),
                                         [this] { SaveThresholdSettingsToFile(QString()); });
    Action_LoadTHSettingsFromFile = action(tr("Load threshold settings from file"), QString(),
                                           [this] { LoadThresholdSettingsFromFile(QString()); });
    Action_SaveDataToFile = action(tr("Save to file..."), QString(), [this] {
        if (FEchoListMapSaveLoadSettingsIntf)
            FEchoListMapSaveLoadSettingsIntf->SaveEchoDataToFile(QString(), true);
        else if (FEnabledSelfFileSaveLoadMethods)
            SaveEchoDataToFile(QString(), true);
    });
    Action_LoadDataFromFile = action(tr("Load from file..."), QString(), [this] {
        if (FEchoListMapSaveLoadSettingsIntf)
            FEchoListMapSaveLoadSettingsIntf->LoadEchoDataFromFile(QString(), true);
        else if (FEnabledSelfFileSaveLoadMethods)
            LoadEchoDataFromFile(QString(), true);
    });
    Action_SaveSettingsSaveAllOnOff = action(tr("Save full diagnostic"), tr("Save data with extended info, all echo data"), [this] {
        if (FEchoListMapSaveLoadSettingsIntf)
            FEchoListMapSaveLoadSettingsIntf->SetSaveFullDiagnostic(Action_SaveSettingsSaveAllOnOff->isChecked());
    });
    Action_SaveSettingsSaveAllOnOff->setCheckable(true);

    PopupMenu->addSeparator();
    ThresholdSettingsMenu = PopupMenu->addMenu(tr("Threshold settings"));
    for (QAction* a : { Action_EnabledThresholdEdit, Action_AddNewThresholdMaskPoint, Action_DelCurrentThresholdMaskPoint,
                        Action_LockedCurrentThresholdPoint })
        ThresholdSettingsMenu->addAction(a);
    ThresholdSettingsMenu->addSeparator();
    for (QAction* a : { Action_ReadThresholdSettingsFromDevice, Action_ApplyAndSendThresholdSettingsToDevice,
                        Action_ResetThresholdSettingsToDevice })
        ThresholdSettingsMenu->addAction(a);
    ThresholdSettingsMenu->addSeparator();
    ThresholdSettingsMenu->addAction(Action_LoadTHSettingsFromFile);
    ThresholdSettingsMenu->addAction(Action_SaveTHSettingsToFile);
    FileOperationsMenu = PopupMenu->addMenu(tr("File Operations"));
    for (QAction* a : { Action_LoadDataFromFile, Action_SaveDataToFile, Action_SaveSettingsSaveAllOnOff })
        FileOperationsMenu->addAction(a);

    auto* left = static_cast<QVBoxLayout*>(BalPanel->layout());
    auto* apply = new QToolButton(BalPanel);
    apply->setDefaultAction(Action_ApplyAndSendThresholdSettingsToDevice);
    apply->setToolButtonStyle(Qt::ToolButtonTextOnly);
    apply->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    left->addWidget(apply);
    // The lists keep the height of their points; what is left stays below them.
    left->addStretch(1);

    auto* buttons = static_cast<QHBoxLayout*>(RightClientPanelBottomGombokPanel->layout());
    ThresholdEditEnabledGomb = new QToolButton(RightClientPanelBottomGombokPanel);
    ThresholdEditEnabledGomb->setText(tr("Threshold Edit Enabled"));
    ThresholdEditEnabledGomb->setCheckable(true);
    connect(ThresholdEditEnabledGomb, &QToolButton::clicked, this, [this](bool on) { SetClickEditOn(on); });
    buttons->insertWidget(buttons->count() - 1, ThresholdEditEnabledGomb);

    ThresholdSettingsItemEditFrm->AddHostAction(Action_ApplyAndSendThresholdSettingsToDevice);
    ThresholdSettingsItemEditFrm->AddHostAction(Action_ResetThresholdSettingsToDevice);
    ThresholdSettingsItemEditFrm->AddHostAction(Action_ReadThresholdSettingsFromDevice);
    ThresholdSettingsItemEditFrm->AddHostAction(Action_AddNewThresholdMaskPoint2);
    if (ThresholdSettingsItemEditFrm->MainTHOffsetValueApplyGomb) {
        connect(ThresholdSettingsItemEditFrm->MainTHOffsetValueApplyGomb, &QPushButton::clicked,
                Action_ApplyThresholdOffsetParamAndOther, &QAction::trigger);
    }
}

// ---- properties -------------------------------------------------------------

bool TP350EchoListMapWForm::ThresholdEditingActive() const { return FClickEditOn && FEditEnabled; }

void TP350EchoListMapWForm::SetEditEnabled(bool on)
{
    FEditEnabled = on;
    Action_EnabledThresholdEdit->setEnabled(on);
    ThresholdEditEnabledGomb->setEnabled(on);
    ThresholdSettingsMenu->menuAction()->setVisible(on);
}

void TP350EchoListMapWForm::SetClickEditOn(bool on)
{
    FClickEditOn = on;
    Action_EnabledThresholdEdit->setChecked(on);
    ThresholdEditEnabledGomb->setChecked(on);
    UpdateDeviceActions();
    SetSeriesPointerVisible(esi_Threshold, on);
    MainThresholdSettingsLV->Model()->SetEditModeOn(on);
    MaskThresholdSettingsLV->Model()->SetEditModeOn(on);
    if (on) {
        EchoListMapChart->setCursor(Qt::PointingHandCursor);
        SetPossibleUseTopCPanel(true);
        ShowTopCPanel(true, true);
    } else {
        EchoListMapChart->unsetCursor();
        ShowTopCPanel(false, true);
        ThresholdSettingsItemEditFrm->SetThresholdSettingsItem(nullptr);
    }
    ThresholdSettingsItemEditFrm->SetMainThresholdOffsetEditEnabled(Action_ReadThresholdSettingsFromDevice->isEnabled());
    DrawThresholdLine();
    ReplotChart();
}

void TP350EchoListMapWForm::SetEnableShowADIncremensSerieses(bool on)
{
    if (FEnableShowADIncremensSeries == on)
        return;
    FEnableShowADIncremensSeries = on;
    CreateExtraAxesAndSeries();
    DrawDiagramSeries();
}

void TP350EchoListMapWForm::RedrawDiagram()
{
    DrawDiagramSeries();
    ReplotChart();
}

void TP350EchoListMapWForm::SetShowAdoJel(bool value)
{
    FShowAdoJel = value;
    RedrawDiagram();
}

void TP350EchoListMapWForm::SetNotShowAdoJelOffszetDist(double value)
{
    FNotShowAdoJelOffszetDist = value;
    RedrawDiagram();
}

void TP350EchoListMapWForm::SetThresholdLineLogOrLinMode(int value)
{
    FThresholdLineLogOrLinMode = value;
    RedrawDiagram();
}

// ---- file handling through the owner page or on its own -----------------------

void TP350EchoListMapWForm::SetEchoListMapSaveLoadSettingsIntf(IEchoListMapSaveLoadSettingsIntf* intf)
{
    if (FEchoListMapSaveLoadSettingsIntf != intf && FEchoListMapSaveLoadSettingsIntf)
        FEchoListMapSaveLoadSettingsIntf->SetSaveLoadEventIntf(nullptr);
    FEchoListMapSaveLoadSettingsIntf = intf;
    if (intf)
        intf->SetSaveLoadEventIntf(this);
    UpdateFileActions();
}

void TP350EchoListMapWForm::UpdateFileActions()
{
    if (IEchoListMapSaveLoadSettingsIntf* intf = FEchoListMapSaveLoadSettingsIntf) {
        Action_SaveSettingsSaveAllOnOff->setChecked(intf->GetSaveFullDiagnostic());
        Action_SaveDataToFile->setVisible(intf->SaveToFileVisible());
        Action_SaveDataToFile->setEnabled(intf->SaveToFileEnabled());
        Action_LoadDataFromFile->setVisible(intf->LoadFromFileVisible());
        Action_LoadDataFromFile->setEnabled(intf->LoadFromFileEnabled());
    } else {
        Action_SaveSettingsSaveAllOnOff->setChecked(false);
        Action_SaveDataToFile->setVisible(FVisibleSelfFileSave);
        Action_SaveDataToFile->setEnabled(FEnabledSelfFileSave && EchoStorageHasData(EchoInfoStorageHolder()));
        Action_LoadDataFromFile->setVisible(FVisibleSelfFileLoad);
        Action_LoadDataFromFile->setEnabled(FEnabledSeflFileLoad);
    }
    FileOperationsMenu->menuAction()->setVisible(FEnabledSelfFileSaveLoadMethods || FEchoListMapSaveLoadSettingsIntf);
}

void TP350EchoListMapWForm::SetEnabledSelfFileSaveLoadMethods(bool on)
{
    FEnabledSelfFileSaveLoadMethods = on;
    UpdateFileActions();
}
void TP350EchoListMapWForm::SetEnabledSelfFileSave(bool on)
{
    FEnabledSelfFileSave = on;
    UpdateFileActions();
}
void TP350EchoListMapWForm::SetVisibleSelfFileSave(bool on)
{
    FVisibleSelfFileSave = on;
    UpdateFileActions();
}
void TP350EchoListMapWForm::SetEnabledSeflFileLoad(bool on)
{
    FEnabledSeflFileLoad = on;
    UpdateFileActions();
}
void TP350EchoListMapWForm::SetVisibleSelfFileLoad(bool on)
{
    FVisibleSelfFileLoad = on;
    UpdateFileActions();
}

void TP350EchoListMapWForm::SetSaveFullDiagnosticChecked(bool value) { Action_SaveSettingsSaveAllOnOff->setChecked(value); }
void TP350EchoListMapWForm::SetSaveToFileEnabled(bool value) { Action_SaveDataToFile->setEnabled(value); }
void TP350EchoListMapWForm::SetLoadFromFileEnabled(bool value) { Action_LoadDataFromFile->setEnabled(value); }

QString TP350EchoListMapWForm::AskFileName(bool save, bool thresholdFile, QString* selectedFilter)
{
    const QString title = thresholdFile ? (save ? tr("Save Threshold settings to file...") : tr("Load Threshold settings from file..."))
                                        : (save ? tr("Save to file...") : tr("Load from file..."));
    QFileDialog dialog(this, title);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    if (thresholdFile) {
        // "*" and not "*.*": on Linux a name need not hold a dot.
        dialog.setNameFilters({ tr("Threshold settings data file (*.ths)"), tr("Any file (*)") });
        dialog.setDefaultSuffix(QStringLiteral("ths"));
    } else {
        dialog.setNameFilter(tr("Device Echo map data file (*.dat)"));
    }
    if (MessageService().ExecForm(&dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    if (selectedFilter)
        *selectedFilter = dialog.selectedNameFilter();
    return dialog.selectedFiles().first();
}

int TP350EchoListMapWForm::SaveEchoDataToFile(const QString& fileName, bool interactive)
{
    return SaveEchoDataFile(this, EchoInfoStorageHolder(), fileName, interactive, false,
                            [this] { return AskFileName(true, false); });
}

int TP350EchoListMapWForm::LoadEchoDataFromFile(const QString& fileName, bool interactive)
{
    return LoadEchoDataFile(this, EchoInfoStorageHolder(), fileName, interactive,
                            [this] { return AskFileName(false, false); });
}

int TP350EchoListMapWForm::SaveThresholdSettingsToFile(const QString& fileName)
{
    TEchoInfoStorageHolder* h = EchoInfoStorageHolder();
    if (!h)
        return echofile::Cancelled;
    QString name = fileName;
    bool overwrite = false;
    for (;;) {
        if (name.isEmpty()) {
            name = AskFileName(true, true);
            if (name.isEmpty())
                return echofile::Cancelled;
        }
        // Whatever filter was chosen, the file gets the default extension.
        name = FileNameWithExtension(name, QStringLiteral("ths"));
        QString why;
        if (SaveTargetRefused(name, &why)) {
            ShowMessage(this, mk_Warning, why);
        } else if (!SaveTargetExists(name)) {
            break;
        } else if (AskUser(this, mk_Warning, OverwriteQuestionText(tr("The specified file already exists!\r\nOverwrite?"), name),
                           mb_Yes | mb_Cancel, mb_Cancel)
                   == mb_Yes) {
            overwrite = true;
            break;
        }
        name.clear();
        if (!fileName.isEmpty())
            return echofile::Cancelled;
    }
    if (h->SaveToFileOnlyUserThresholdDescriptorSettings(name, overwrite, true) <= 0) {
        const QString reason = h->LastSaveErrorText();
        const QString text = tr("Saving the \"threshold\" setting data to a file failed!");
        ShowMessage(this, mk_Warning, reason.isEmpty() ? text : text + QStringLiteral("\r\n") + reason);
        return 0;
    }
    return 1;
}

int TP350EchoListMapWForm::LoadThresholdSettingsFromFile(const QString& fileName)
{
    TEchoInfoStorageHolder* h = EchoInfoStorageHolder();
    if (!h)
        return echofile::Cancelled;
    const QString name = fileName.isEmpty() ? AskFileName(false, true) : fileName;
    if (name.isEmpty())
        return echofile::Cancelled;
    if (h->LoadOnlyThresholdDescriptorSettingsValuesFromFile(name, false) <= 0) {
        // The file and why, so that the user knows which file to mend.
        QString text = tr("Loading the \"threshold\" setting data from a file failed!");
        text += QLatin1Char('\n') + QDir::toNativeSeparators(name);
        if (const QString why = h->ThresholdLoadErrorText(); !why.isEmpty())
            text += QLatin1Char('\n') + why;
        ShowMessage(this, mk_Warning, text);
        return 0;
    }
    h->StartReCalcThresholdMaps();
    UpdateDeviceActions();
    return 1;
}

// ---- holder and enabling -------------------------------------------------------

void TP350EchoListMapWForm::EchoInfoStorageHolderChanging()
{
    FClickProgress = false;
    if (TEchoInfoStorageHolder* h = EchoInfoStorageHolder())
        h->ThresholdMap()->UnRegisterLink(FThresholdMapItemsEventLinks.get());
}

void TP350EchoListMapWForm::EchoInfoStorageHolderChanged()
{
    TEchoInfoStorageHolder* h = EchoInfoStorageHolder();
    if (h)
        h->ThresholdMap()->RegisterLink(FThresholdMapItemsEventLinks.get());
    EchoInfoParamLV->SetEchoInfoParamHolder(h ? h->EchoMapParamInfos() : nullptr);
    const TTHSettingsType* user = nullptr;
    if (h && h->ThresholdCurveDescriptorSettings())
        user = h->ThresholdCurveDescriptorSettings()->UserSettingsSet();
    MainThresholdSettingsLV->SetThresholdSettingsHolder(user ? user->MainThresholdSettings() : nullptr);
    MaskThresholdSettingsLV->SetThresholdSettingsHolder(user ? user->MaskThresholdSettings() : nullptr);
    ThresholdSettingsItemEditFrm->SetEchoInfoStorageHolder(h);
    UpdateFileActions();
    // A device's lists set the room the window opens with.
    if (FCreationDone && StillAtOpeningPlace())
        PlaceAtOpening();
}

void TP350EchoListMapWForm::UserSecurityLevelChanged(uint8_t level)
{
    TBaseListMapWForm::UserSecurityLevelChanged(level);
    if (FCheckUserSecurityOn)
        SetEnableShowADIncremensSerieses(level > 17);
}

void TP350EchoListMapWForm::DiagramSettingsApplied() { RedrawDiagram(); }

void TP350EchoListMapWForm::UpdateDeviceActions()
{
    const bool apply = RefreshEnabled() && ThresholdEditingActive();
    // A curve the device never gave holds no settings of its to send back.
    const TEchoInfoStorageHolder* h = EchoInfoStorageHolder();
    Action_ApplyAndSendThresholdSettingsToDevice->setEnabled(apply && h && h->ThresholdCurveKnown());
    Action_ResetThresholdSettingsToDevice->setEnabled(apply);
    Action_ReadThresholdSettingsFromDevice->setEnabled(apply);
    ThresholdSettingsItemEditFrm->SetMainThresholdOffsetEditEnabled(apply);
    Action_LoadTHSettingsFromFile->setEnabled(apply);
    Action_SaveTHSettingsToFile->setEnabled(apply);
    UpdateAddActions();
}

void TP350EchoListMapWForm::UpdateAddActions()
{
    TEchoInfoStorageHolder* h = EchoInfoStorageHolder();
    const bool on = ThresholdEditingActive() && h && h->IsPossibleAddNewThresholdMaskPoint();
    Action_AddNewThresholdMaskPoint->setEnabled(on);
    Action_AddNewThresholdMaskPoint2->setEnabled(on);
}

void TP350EchoListMapWForm::RefreshEnabledChanged()
{
    if (!Action_ApplyAndSendThresholdSettingsToDevice)
        return; // still being built
    UpdateDeviceActions();
    const bool add = Action_ApplyAndSendThresholdSettingsToDevice->isEnabled() && ThresholdEditingActive()
        && EchoInfoStorageHolder() && EchoInfoStorageHolder()->IsPossibleAddNewThresholdMaskPoint();
    Action_AddNewThresholdMaskPoint->setEnabled(add);
    Action_AddNewThresholdMaskPoint2->setEnabled(add);
    if (RefreshEnabled() && FReadThSettingsStarted) {
        FReadThSettingsStarted = false;
        if (EchoInfoStorageHolder())
            EchoInfoStorageHolder()->StartReCalcThresholdMaps();
    }
    CancelAddMaskPointMode();
    if (OnRefreshEnabledSet)
        OnRefreshEnabledSet(RefreshEnabled());
}

// ---- drawing -------------------------------------------------------------------

QString TP350EchoListMapWForm::LabelOf(const TThresholdMapItem& p) const
{
    return EchoPointLabel(p.DistValue(), p.DistUnitStr(), p.AmplValue(), p.AmplUnitStr(), p.DistUnitCode(),
                          ChartDecimalSeparator());
}

QColor TP350EchoListMapWForm::ThresholdPointColor(const TThresholdMapItem& p) const
{
    return p.EditableThisPoint() && ThresholdEditingActive() ? FClickEditColor : QColor();
}

void TP350EchoListMapWForm::DrawEchoMapSamples()
{
    const TEchoMapItems* map = EchoInfoStorageHolder()->EchoMap();
    QVector<double> xs, ys;
    xs.reserve(map->Count());
    ys.reserve(map->Count());
    for (int i = 0; i < map->Count(); ++i) {
        const TEchoMapItem* s = map->GetItem(i);
        xs << RoundDistanceForUnit(s->DistValue(), map->DistUnitCode());
        ys << s->ADValue();
    }
    SetSeriesData(esi_EchoMap, xs, ys);
}

void TP350EchoListMapWForm::DrawDiagramSeries()
{
    CancelAddMaskPointMode();
    TEchoInfoStorageHolder* h = EchoInfoStorageHolder();
    if (!h || !FCreationDone)
        return;
    ClearSeries(esi_EchoMap);
    const TEchoMapItems* map = h->EchoMap();
    SetAxisTitleUnit(map->DistUnitStr(), EchoListMapChart->xAxis);
    SetSeriesAxisUnit(QString::fromLatin1(kADIncUnit), esi_EchoListTriangle, true);
    SetSeriesAxisUnit(QString::fromLatin1(kADIncUnit), esi_EchoMap, true);
    DrawEchoMapSamples();
    DrawThresholdLine();

    ClearSeries(esi_EchoListTriangle);
    const TEchoListItems* list = h->EchoList();
    for (int i = 0; i < list->Count(); ++i) {
        const TEchoListItem* e = list->GetItem(i);
        if (!e->ValueOkValid() && !DrawEchoListItemOfInvalidValue())
            continue;
        const double x = RoundDistanceForUnit(e->DistValue(), e->DistUnitCode());
        const QString label = e->IsSelectedPeak()
            ? SelectedPeakLabel(e->DistValue(), e->DistUnitStr(), e->AmplValue(), e->AmplUnitStr(), e->DistUnitCode(),
                                ChartDecimalSeparator())
            : EchoPointLabel(e->DistValue(), e->DistUnitStr(), e->AmplValue(), e->AmplUnitStr(), e->DistUnitCode(),
                             ChartDecimalSeparator());
        AddXYToSeries(esi_EchoListTriangle, x, e->AmplADValue(), label,
                      e->IsSelectedPeak() ? SelectedEchoColor() : QColor());
    }
    RefreshNoiseSeries();

    double mapMin = 0, mapMax = 0, listMax = 0;
    bool samples = false;
    const QCPGraph* g = EchoListMapChart->graph(0);
    for (auto it = g->data()->constBegin(); it != g->data()->constEnd(); ++it) {
        mapMin = samples ? std::min(mapMin, it->key) : it->key;
        mapMax = samples ? std::max(mapMax, it->key) : it->key;
        samples = true;
    }
    for (int i = 0; i < list->Count(); ++i)
        listMax = std::max(listMax, list->GetItem(i)->DistValue());
    double lower = 0, upper = 0;
    if (EchoDistanceAxisRange(samples, mapMin, mapMax, listMax, lower, upper))
        SetDistanceAxisRange(lower, upper);
    else
        ClearDistanceAxisRange();
    DrawInfoParamMarkers();
    if (FEnabledSelfFileSaveLoadMethods && !FEchoListMapSaveLoadSettingsIntf)
        Action_SaveDataToFile->setEnabled(FEnabledSelfFileSave && EchoStorageHasData(h));
}

void TP350EchoListMapWForm::DrawThresholdLine()
{
    UpdateAddActions();
    // A curve read or loaded redraws the line: the lists may show its values now.
    MainThresholdSettingsLV->Model()->ValuesKnownChanged();
    MaskThresholdSettingsLV->Model()->ValuesKnownChanged();
    TEchoInfoStorageHolder* h = EchoInfoStorageHolder();
    if (!h || !h->ThresholdCurveDescriptorSettings())
        return;
    const TThresholdMapItems* map = h->ThresholdMap();
    const TTHSettingsType* user = h->ThresholdCurveDescriptorSettings()->UserSettingsSet();
    const bool invalid = map->Count() > 0
        && (!user || !user->Valid() || !user->MainThresholdSettings()->Valid() || !user->MaskThresholdSettings()->Valid());
    if (invalid) {
        THInvalidMsgLabel->setText(
            tr("The threshold settings seems to be incorrect! Hit refresh.\r\nIf problem persists, please reset the "
               "threshold settings using \"Reset Threshold settings\" on-screen button! After enabling threshold "
               "editing."));
        THInvalidMsgLabel->show();
    } else {
        THInvalidMsgLabel->hide();
    }
    FLine.clear();
    FLineMapIndex.clear();
    for (int i = 0; i < map->Count(); ++i) {
        const TThresholdMapItem* p = map->GetItem(i);
        if (!p->Visible())
            continue;
        FLine.push_back({ p->TypeID(), p->DistValue(), p->AmplValue() });
        FLineMapIndex.push_back(i);
    }
    ShowThresholdLine();
}

void TP350EchoListMapWForm::ShowThresholdLine()
{
    const TEchoInfoStorageHolder* h = EchoInfoStorageHolder();
    ClearSeries(esi_Threshold);
    for (size_t n = 0; n < FLine.size(); ++n) {
        const TThresholdMapItem* p = h ? h->ThresholdMap()->GetItem(FLineMapIndex[n]) : nullptr;
        AddXYToSeries(esi_Threshold, FLine[n].X, FLine[n].Y,
                      p ? EchoPointLabel(FLine[n].X, p->DistUnitStr(), FLine[n].Y, p->AmplUnitStr(), p->DistUnitCode(),
                                         ChartDecimalSeparator())
                        : QString(),
                      p ? ThresholdPointColor(*p) : QColor());
    }
}

void TP350EchoListMapWForm::DrawInfoParamMarkers()
{
    const TEchoInfoStorageHolder* h = EchoInfoStorageHolder();
    if (!h || !Bottom2Axes() || !Bottom3Axes())
        return;
    QVector<double> at;
    QVector<QString> texts;
    const TEchoMapInfoParameters* info = h->EchoMapParamInfos();
    const uint8_t axisUnit = h->EchoMap()->DistUnitCode();
    // A value waiting to be sent is not the device's: the markers stay where the device has them.
    double v = 0;
    if (const TEchoMapInfoParamItem* p = info->MaxDistance(); InfoMarkerValue(p, v)) {
        at << MarkerDistanceOnAxis(v, p->ValueUnitCode(), axisUnit);
        texts << ZeroLevelMarkerText(p->ItemNumberID(), v, p->ValueUnit(), ChartDecimalSeparator());
    }
    if (const TEchoMapInfoParamItem* p = info->BlockingValue1(); InfoMarkerValue(p, v)) {
        at << MarkerDistanceOnAxis(v, p->ValueUnitCode(), axisUnit);
        texts << DeadZoneMarkerText(p->ItemNumberID(), v, p->ValueUnit(), ChartDecimalSeparator());
    }
    ShowDistanceMarkers(at, texts);
}

// ---- mouse editing -------------------------------------------------------------

TThresholdMapItem* TP350EchoListMapWForm::ThresholdMapPointOfSeriesIndex(int n) const
{
    const TEchoInfoStorageHolder* h = EchoInfoStorageHolder();
    if (!h || n < 0 || n >= int(FLineMapIndex.size()))
        return nullptr;
    return h->ThresholdMap()->GetItem(FLineMapIndex[size_t(n)]);
}

int TP350EchoListMapWForm::ThresholdSeriesPointAt(const QPoint& pos) const
{
    int best = -1;
    double bestDist = kHitRadiusPx;
    const QCPAxis* xa = EchoListMapChart->xAxis;
    const QCPAxis* ya = EchoListMapChart->yAxis;
    for (size_t n = 0; n < FLine.size(); ++n) {
        const double dx = xa->coordToPixel(FLine[n].X) - pos.x();
        const double dy = ya->coordToPixel(FLine[n].Y) - pos.y();
        const double d = std::hypot(dx, dy);
        if (d <= bestDist) {
            bestDist = d;
            best = int(n);
        }
    }
    return best;
}

bool TP350EchoListMapWForm::ThresholdPointPress(int n, Qt::MouseButton button, double cursorX, double cursorY)
{
    TThresholdMapItem* p = ThresholdMapPointOfSeriesIndex(n);
    if (!ThresholdEditingActive() || !p || FClickProgress) {
        ThresholdSettingsItemEditFrm->SetThresholdSettingsItem(nullptr);
        return false;
    }
    FClickSelectedThresholdPointIndex = -1;
    if (button == Qt::RightButton) {
        const int t = p->TypeID();
        if (p->EditableThisPoint() && (t == tpt_MaskTopLeft || t == tpt_MaskTopCentre || t == tpt_MaskTopRight))
            FClickSelectedThresholdPointIndex = FLineMapIndex[size_t(n)];
        return false;
    }
    if (button != Qt::LeftButton)
        return false;
    FClickCursorValueX = cursorX;
    FClickCursorValueY = cursorY;
    if (!ThresholdClickNearPoint(FLine[size_t(n)].Y, cursorY) || !p->EditableThisPoint())
        return false;
    FClickX = FLine[size_t(n)].X;
    FClickY = FLine[size_t(n)].Y;
    FClickValueIndex = n;
    TThresholdSettingsItem* setting = p->ThresholdSettingsItem();
    FClickWidthValue = setting ? setting->DistWidthValue() : 0;
    FClickProgress = true;
    FClickMoved = false;
    ThresholdSettingsItemEditFrm->SetThresholdSettingsItem(setting);
    return true;
}

void TP350EchoListMapWForm::ThresholdPointMove(double cursorX, double cursorY)
{
    if (!FClickProgress)
        return;
    if (cursorX == FClickCursorValueX && cursorY == FClickCursorValueY)
        return;
    TThresholdMapItem* p = ThresholdMapPointOfSeriesIndex(FClickValueIndex);
    if (!p) {
        FClickProgress = false;
        return;
    }
    if (p->Locked()) {
        FClickProgress = false;
        ShowMessage(this, mk_Warning, tr("This point cannot be moved, locked!\r\nUnlock the specified point."));
        return;
    }
    TThresholdLinePoint& pt = FLine[size_t(FClickValueIndex)];
    if (p->IsXAxisMovable() && p->IsThisXValueInLimit(cursorX) && cursorX != pt.X) {
        pt.X = cursorX;
        p->SetDistValue(cursorX);
        FClickMoved = true;
    }
    if (p->IsYAxisMovable() && p->IsThisYValueInLimit(cursorY) && cursorY != pt.Y) {
        pt.Y = cursorY;
        p->SetAmplValue(cursorY);
        FClickMoved = true;
    }
    FClickWidthValue = ApplyThresholdDragToLine(FLine, FClickValueIndex);
    ShowThresholdLine();
    ReplotChart();
}

void TP350EchoListMapWForm::ThresholdPointRelease()
{
    if (!FClickProgress)
        return;
    FClickProgress = false;
    TThresholdMapItem* p = ThresholdMapPointOfSeriesIndex(FClickValueIndex);
    TEchoInfoStorageHolder* h = EchoInfoStorageHolder();
    // A press and release without moving the point changes nothing.
    if (!p || !h || !FClickMoved)
        return;
    if (TThresholdSettingsItem* setting = p->ThresholdSettingsItem()) {
        const TThresholdReleaseWrite w = ThresholdReleaseWriteOf(p->TypeID(), FClickWidthValue, p->Locked());
        if (!ApplyThresholdRelease(*setting, w, p->AmplValue(), p->DistValue()))
            return; // a locked point stays as it is
    }
    ShowThresholdLine();
    h->StartReCalcThresholdMaps();
}

bool TP350EchoListMapWForm::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != EchoListMapChart)
        return TBaseListMapWForm::eventFilter(watched, event);
    const auto cursor = [this](const QPointF& pos) {
        return QPointF(EchoListMapChart->xAxis->pixelToCoord(pos.x()), EchoListMapChart->yAxis->pixelToCoord(pos.y()));
    };
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto* me = static_cast<QMouseEvent*>(event);
        const QPointF c = cursor(me->position());
        if (FAddNewThMPointProcessing && me->button() == Qt::LeftButton) {
            FAddNewThMPointProcessing = false;
            if (EchoInfoStorageHolder() && EchoInfoStorageHolder()->IsPossibleAddNewThresholdMaskPoint()) {
                AddMaskPointAt(c.x(), c.y());
                UpdateAddActions();
            }
            EchoListMapChart->setFocus();
            return true;
        }
        const int n = ThresholdSeriesPointAt(me->position().toPoint());
        if (n >= 0 && me->button() != Qt::RightButton)
            return ThresholdPointPress(n, me->button(), c.x(), c.y());
        if (n >= 0)
            ThresholdPointPress(n, me->button(), c.x(), c.y());
        break;
    }
    case QEvent::MouseMove:
        if (FClickProgress) {
            const QPointF c = cursor(static_cast<QMouseEvent*>(event)->position());
            ThresholdPointMove(c.x(), c.y());
            return true;
        }
        break;
    case QEvent::MouseButtonRelease:
        if (FClickProgress) {
            ThresholdPointRelease();
            return true;
        }
        break;
    default: break;
    }
    return TBaseListMapWForm::eventFilter(watched, event);
}

// ---- mask points, pop-up menu ----------------------------------------------------

void TP350EchoListMapWForm::AddMaskPointAt(double x, double y)
{
    TEchoInfoStorageHolder* h = EchoInfoStorageHolder();
    if (!h)
        return;
    const double level = std::clamp(std::trunc(y), 0.0, 65535.0);
    h->AddToNewThreholdMaskPoint(0, uint16_t(level), 0, x, true);
}

void TP350EchoListMapWForm::StartAddMaskPointMode()
{
    TEchoInfoStorageHolder* h = EchoInfoStorageHolder();
    if (!h)
        return;
    if (!h->IsPossibleAddNewThresholdMaskPoint()) {
        ShowMessage(this, mk_Warning,
                    tr("You have reached the maximum number of \"threshold mask\" points!\r\nIt is not possible to add "
                       "another point!"));
        return;
    }
    FAddNewThMPointProcessing = true;
    ShowMessage(this, mk_Information,
                tr("Click on the digram where you want to insert the new threshold mask point!\r\nTo cancel the "
                   "process, press ESC."));
}

void TP350EchoListMapWForm::CancelAddMaskPointMode()
{
    if (!FAddNewThMPointProcessing)
        return;
    FAddNewThMPointProcessing = false;
    UpdateAddActions();
    EchoListMapChart->setFocus();
}

void TP350EchoListMapWForm::PreparePopupAt(double cursorX, double cursorY, int n)
{
    CancelAddMaskPointMode();
    FClickSelectedThresholdPointIndex = n >= 0 && n < int(FLineMapIndex.size()) ? FLineMapIndex[size_t(n)] : -1;
    FClickX = cursorX;
    FClickY = cursorY;
    const bool selected = FClickSelectedThresholdPointIndex >= 0;
    Action_DelCurrentThresholdMaskPoint->setEnabled(selected);
    Action_LockedCurrentThresholdPoint->setEnabled(selected);
    UpdateAddActions();
    const TEchoInfoStorageHolder* h = EchoInfoStorageHolder();
    Action_LockedCurrentThresholdPoint->setChecked(selected && h
                                                   && h->GetCurrentThresholdPointLockedState(FClickSelectedThresholdPointIndex));
}

void TP350EchoListMapWForm::contextMenuEvent(QContextMenuEvent* event)
{
    const QPoint pos = EchoListMapChart->mapFrom(this, event->pos());
    PreparePopupAt(EchoListMapChart->xAxis->pixelToCoord(pos.x()), EchoListMapChart->yAxis->pixelToCoord(pos.y()),
                   EchoListMapChart->rect().contains(pos) ? ThresholdSeriesPointAt(pos) : -1);
    TBaseListMapWForm::contextMenuEvent(event);
}

void TP350EchoListMapWForm::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape && FAddNewThMPointProcessing) {
        CancelAddMaskPointMode();
        return;
    }
    TBaseListMapWForm::keyPressEvent(event);
}

void TP350EchoListMapWForm::mousePressEvent(QMouseEvent* event)
{
    CancelAddMaskPointMode();
    TBaseListMapWForm::mousePressEvent(event);
}

// ---- device operations and list edits ----------------------------------------------

void TP350EchoListMapWForm::ApplyThresholdSettings()
{
    if (EchoInfoStorageHolder() && ThresholdEditingActive())
        Fire(OnApplyThresholdSettingsToDevice, this);
}

void TP350EchoListMapWForm::ReadThresholdSettings()
{
    if (!EchoInfoStorageHolder() || !ThresholdEditingActive())
        return;
    FReadThSettingsStarted = true;
    Fire(OnReadThresholdSettingsFromDevice, this);
}

void TP350EchoListMapWForm::ResetThresholdSettings()
{
    if (!EchoInfoStorageHolder() || !ThresholdEditingActive())
        return;
    if (AskUser(this, mk_Warning,
                tr("Attention!\r\nYou are about to reset the threshold settings, are you sure you want to perform this "
                   "operation?\r\nThis operation cannot be undone, it will be performed immediately in the device!"),
                mb_Yes | mb_Cancel, mb_Cancel)
        != mb_Yes)
        return;
    if (OnResetThresholdSettingsFromDevice) {
        FReadThSettingsStarted = true;
        OnResetThresholdSettingsFromDevice(this);
    }
    ThresholdSettingsItemEditFrm->SetThresholdSettingsItem(nullptr);
}

void TP350EchoListMapWForm::SetCurveWideValueStore(std::function<void(int number, double value)> store)
{
    ThresholdSettingsItemEditFrm->SetCurveWideValueStore(std::move(store));
}

void TP350EchoListMapWForm::ApplyOffsetAndOther()
{
    if (!EchoInfoStorageHolder() || !ThresholdEditingActive() || !OnWriteEchoInfoParamsToDevice)
        return;
    if (ThresholdSettingsItemEditFrm->HasCurveWideValueStore()) {
        // The host holds what was typed here with every other change: its Send
        // takes them all and checks them by its rules.
        ThresholdSettingsItemEditFrm->StoreTypedValues();
        FReadThSettingsStarted = true;
        OnWriteEchoInfoParamsToDevice(this);
        return;
    }
    // The programming window's send rules: a refusal sends nothing and names every value.
    const TPrgSensorLimits limits = SensorLimits ? SensorLimits() : TPrgSensorLimits {};
    const QStringList refused = ThresholdSettingsItemEditFrm->CurveWideSendRefusals(limits);
    if (!refused.isEmpty()) {
        ShowMessage(this, mk_Warning, RefusedValuesSendText(refused));
        return;
    }
    // A distance the sensor's limits bound, and they were never read: read
    // them first (command 14), then this Apply goes on, once.
    const bool limitsRead = std::exchange(FSensorLimitsReadForApply, false);
    if (ThresholdSettingsItemEditFrm->CurveWideSensorLimitsUnread(limits)) {
        const auto then = [self = QPointer<TP350EchoListMapWForm>(this)] {
            if (!self)
                return;
            self->FSensorLimitsReadForApply = true;
            self->ApplyOffsetAndOther();
        };
        if (limitsRead || !ReadSensorLimits || !ReadSensorLimits(then))
            ShowMessage(this, mk_Warning, PrgSensorLimitsUnreadText());
        return;
    }
    if (!ThresholdSettingsItemEditFrm->ApplyToParamItemsTo(true)) {
        ShowMessage(this, mk_Warning, EchoRequestRefusalText(TEchoRequestRefusal::NothingToSend));
        return;
    }
    DrawInfoParamMarkers();
    FReadThSettingsStarted = true;
    OnWriteEchoInfoParamsToDevice(this);
}

bool TP350EchoListMapWForm::EditThresholdItem(TThresholdSettingsItem* item)
{
    if (!item)
        return false;
    TThresholdSettingsItemEditForm form(this);
    form.SetThresholdSettingsItem(item);
    if (EchoInfoStorageHolder())
        form.SetThresholdCurveDescriptor(EchoInfoStorageHolder()->ThresholdCurveDescriptorSettings());
    const bool ok = MessageService().ExecForm(&form) == QDialog::Accepted;
    if (ok && EchoInfoStorageHolder())
        EchoInfoStorageHolder()->StartReCalcThresholdMaps();
    return ok;
}
