/*
 * Runs a device parameter window over two parameter models: the base window's item list and a
 * TParameterHolderV3 loaded from the row's definitions, to which the page controls are bound.
 * FMirror carries values between them: a device answer comes in through UpdateParameterItem and
 * goes on to the model, and an edit marked in the list calls ParametersChanged. The constructor
 * makes the pages, builds the page tree and only then lets model changes act on the window. Button
 * handlers have the engine prepare a batch and start it through StartModelBatch. Traits of the
 * model row decide which pages, frames and groups exist, and the destructor releases what is bound
 * before the model goes.
 */
#include "devices/HARTZorModelPrgWindowForm.h"

#include "controls/CaptionValueComboBoxView.h"
#include "controls/MyPHSpinEditView.h"
#include "controls/MyBaseControlWithPHForDTMView.h"
#include "controls/ParamInputCheck.h"
#include "controls/ThresholdSettingsListView.h"
#include "core/HARTUnitCodeTable.h"
#include "core/MSpecUnitCodeTable.h"
#include "core/MessageService.h"
#include "core/ParameterHolderV3.h"
#include "core/ValueConvert.h"
#include "devices/DevP350FlowMeasFrame.h"
#include "devices/DevTankSiloFrame.h"
#include "devices/DeviceModels.h"
#include "devices/ModelOutputsFrame.h"
#include "devices/SzimulaciosSettingsFrame.h"
#include "devices/ZorModelEngine.h"
#include "devices/ZorGenericPrgRules.h"
#include "devices/ZorModelFrameView.h"
#include "devices/ZorModelParamMirror.h"
#include "devices/ZorOldModelAccess.h"
#include "echomap/EchoListMapRules.h"
#include "echomap/KR610EchoListMapFrame.h"
#include "echomap/P350EchoListMapFrame.h"
#include "echomap/ThresholdSettingsItemEditForm.h"
#include "files/VMTListFrame.h"
#include "files/VMTListV3Frame.h"
#include "files/VMTListWTPanelV3Frame.h"
#include "hart/BaseHARTNetwork.h"
#include "tables/EchoInfoStorageHolderComp.h"
#include "tables/VMTContainer.h"
#include "windows/DevErrorMasksHolder.h"
#include "windows/DeviceInfoBoxFrame.h"
#include "windows/ErrorMaskCheckBoxView.h"
#include "windows/PrgSendPlan.h"

#include <QCoreApplication>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QScopedValueRollback>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <set>

using namespace zorframeview;

namespace {

// A page whose content scrolls when the window is smaller than it; with
// wholeWidth only up and down: the page is never narrower than its content.
QWidget* InScrollArea(QWidget* content, bool wholeWidth = false)
{
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(page);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // The scroll area takes ownership of the content, so deleting the returned page deletes the
    // content with it. Callers must not delete the content themselves.
    scroll->setWidget(content);
    layout->addWidget(scroll);
    if (wholeWidth) {
        scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        // The vertical bar takes its width from the viewport, so it is added to the content's own
        // minimum: a content hint of 600 and a bar of 16 make 616. With the horizontal bar off, a
        // narrower area would cut off the right edge with no way to reach it. The hint is read
        // once, here, so the content must already be filled.
        scroll->setMinimumWidth(content->minimumSizeHint().width() + scroll->verticalScrollBar()->sizeHint().width());
    }
    return page;
}

// First end of the run 84 to 88: mode, cycle time, lower value, upper value, overall time.
// AddExtraBatchesATReadAllParameters marks the whole run by its two ends, so a number put between
// them is read as well.
constexpr int kSimModeParam = 84;
constexpr int kSimLastParam = 88; // overall time
constexpr int kErrorMaskBits = 16;

// A page of lines in one group.
QWidget* LinesPage(const QString& group, std::initializer_list<TMyBaseControlWithPHForDTM*> lines, QWidget*& page)
{
    // The new page goes out twice, through the reference and as the return value; both are the
    // same pointer. It has no parent yet, so the caller must put it into the window or delete it.
    page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    auto* box = new QGroupBox(group, page);
    auto* column = new QVBoxLayout(box);
    // The lines arrive without a parent and become children of the group box, so they are deleted
    // with the page. A null entry stands for a line the model does not have, such as the interface
    // threshold in CreateMeasurementOptimizationPage, and is passed over here.
    for (TMyBaseControlWithPHForDTM* line : lines)
        if (line)
            line->setParent(box);
    AddLines(column, lines);
    layout->addWidget(box);
    layout->addStretch(1);
    return page;
}

} // namespace

// The order of the steps matters: the model and its converter first, then the mirror, the pages,
// the settings that need the finished pages, and last the reactions to model changes. The engine
// may be null; the steps here that use it test for that, and the window then stands without device
// data.
THARTZorModelPrgWForm::THARTZorModelPrgWForm(const TZorDeviceModel& row, bool tessamount, THART_ZorModelEngine* engine,
                                             TBaseHARTNetwork* network, TParameterHolder* aParameterHolder,
                                             QWidget* parent)
    : THARTZorGenericPrgWForm(engine, network, aParameterHolder, parent)
    , FRow(row)
    , FTraits(ZorPrgModelTraits(row))
    , FParameterHolderV3(std::make_unique<TParameterHolderV3>())
    , FPHV3ImageList(std::make_unique<TMyImageList>())
    , FValueConverter(std::make_unique<TZorHARTValueConverter>())
{
    // The model: automatic unit conversion over the engine's unit table, the
    // window's converter with the model's manufacturer-specific units.
    TParameterHolderV3* ph = FParameterHolderV3.get();
    // The definitions are loaded before anything refers to a parameter: the page lines made
    // further down are tied to this holder by parameter number.
    ph->LoadBuiltInModel(QString::fromLatin1(row.DefinitionsFile));
    if (engine)
        FValueConverter->SetUnitCodeTable(engine->UnitCodeTable());
    // The units-per-metre value is handed over as a function, not as a number, so a conversion can
    // ask for what the model holds at that moment. The lambda keeps the bare pointer of the holder
    // this window owns, so no conversion may run once the holder is gone.
    FValueConverter->OnManufacturerSpecificValueConvert = ZorPrgManufacturerSpecificValueConvert(
        row, engine ? engine->UnitCodeTable() : nullptr,
        [ph] { return ZorV3ParamValue(ph, kZorKR610UnitsPerMeterParam); });
    if (engine)
        ph->SetUnitCodeTableComp(engine->UnitCodeTable());
    ph->SetValueConverterComp(FValueConverter.get());
    // Switched on after the unit table and the converter have been set, since automatic conversion
    // works with both.
    ph->SetAutoValueConvertByUnitCodeEnabled(true);
    ph->SetActualUserTypeAccessLevel(uALev_NUser);
    ph->SetCheckOnUserSecurityLevel(true);
    ph->SetCheckOnActualVersion(true);
    ZorInstallParam396Conversion(ph);

    // 1. Construction switches.
    FEnabledAutoValueConvertByUnitCodeVMT = FTraits.AutoVMTConvertAtStart;
    SetEnabledUserSecurityLevelChange(true);
    SetSuperUserSecurityLevelPossible(true);
    SetServiceUserSecurityLevelPossible(true);
    SetCalUserSecurityLevelPossible(false);
    SetDownloadSettingATFormShow({t_dwnl_status, t_dwnl_pr_settings});

    // 2-3. The two models kept equal.
    FMirror = std::make_unique<TZorModelParamMirror>(ph, Items());
    FMirror->SetSkipDuringLoadFile(FTraits.LoadFileGuard);
    FMirror->OnOldParameterMarked = [this](int) { ParametersChanged(); };
    // A refused value stays on its line; Send then says why it sends nothing.
    FMirror->RefusalReasonOf = [](const TBaseParamItem* item) { return ParamInputReasonText(piv_OutOfLimits, item); };
    FMirror->OnModelValueRefused = [this](int) { ParametersChanged(); };
    FMirror->OnUserUnitNameChanged = [engine](const QString& name) {
        // The device's own unit 249 is shown by the user unit's name.
        auto* own = engine && engine->UnitCodeTable()
                        ? dynamic_cast<THMSUnitCodeTableOneDevice*>(engine->UnitCodeTable()->ManufacturerSpecificUnitCodeTable())
                        : nullptr;
        // The table, its class, the inner table and the entry may each be absent; the cast gives
        // null for a table of another class. The name is then simply not taken over. The entry is
        // looked up at every rename, so no pointer to it is kept between calls.
        THMSUnitCodeTItem* unit = own && own->UnitCodeTable() ? own->UnitCodeTable()->TableItems()->FindItemByUnitCode(kZorUserUnitCode) : nullptr;
        if (unit)
            unit->SetUnitStr(name);
    };

    // Captions: the row's names under the node's label.
    setWindowTitle(QCoreApplication::translate("THARTZorModelPrgWForm", row.ProgWindowTitleFor(tessamount)));
    if (TPrgPage* p = PageOf(DeviceInfoTabSheet))
        p->Caption = tr("Device (%1)").arg(QString::fromLatin1(row.DevicePageNameFor(tessamount)));
    fDeviceInfoBox->SetDeviceName(QString::fromLatin1(row.InfoNameFor(tessamount)));
    fDeviceInfoBox->SetDeviceFactoryName(tessamount ? QStringLiteral("Tessamount") : QStringLiteral("Zorvane"));
    fDeviceInfoBox->SetDevicePictureKind(row.PictureFor(tessamount));
    if (TPrgPage* p = PageOf(VMTTabSheet))
        p->Caption = tr("Output Conversion Table (OCT)");

    // Pages.
    ApplicationTabSheet = CreateApplicationPage();
    AddBasicPage(ApplicationTabSheet, tr("Application"));
    MeasurementConfigurationTabSheet = CreateMeasurementConfigurationPage();
    AddBasicPage(MeasurementConfigurationTabSheet, tr("Measurement configuration"));
    // A page the traits leave out is not made, yet its pointer still stands in the destructor's
    // delete list. It must therefore stay null, which delete accepts.
    if (FTraits.HasSecondMeasConfigPage) {
        MeasurementConfiguration2TabSheet = CreateMeasurementConfiguration2Page();
        AddBasicPage(MeasurementConfiguration2TabSheet, tr("Measurement configuration 2"));
    }
    OutputsTabSheet = CreateOutputsPage();
    AddBasicPage(OutputsTabSheet, tr("Outputs"));
    if (FTraits.HasSecondOutputsPage) {
        Outputs2TabSheet = CreateOutputs2Page();
        AddBasicPage(Outputs2TabSheet, tr("Outputs - SV"));
    }
    MeasurementoptimalizationTabSheet = CreateMeasurementOptimizationPage();
    AddBasicPage(MeasurementoptimalizationTabSheet, tr("Measurement optimization"));
    TankSiloParamtersTabSheet = CreateTankSiloPage();
    AddBasicPage(TankSiloParamtersTabSheet, tr("Tank/Silo parameters"), 0, tr("Volume measurement"));
    LinearizaciosVMTTabSheet = CreateOCTablePage();
    AddBasicPage(LinearizaciosVMTTabSheet, tr("OC-Table"));
    if (FTraits.HasFlowMeasurementPage) {
        AramloMennyisegTabSheet = CreateFlowPage();
        AddBasicPage(AramloMennyisegTabSheet, tr("Flow measurement"));
    }
    ThresholdSettingsTabSheet = CreateThresholdSettingsPage();
    AddPage(ThresholdSettingsTabSheet, tr("Threshold settings"));
    // These two need more width than a small screen has: they scroll rather
    // than make the whole window wider than the screen.
    EchoMapTabSheet = InScrollArea(CreateEchoMapPage());
    AddPage(EchoMapTabSheet, tr("Echo Map"));
    // CreateErrorMaskPage has finished filling its page when InScrollArea measures it, so the
    // minimum width takes in both mask groups. Lines added to the page afterwards would not widen
    // it.
    ErrorMaskSettingsTabSheet = InScrollArea(CreateErrorMaskPage(), true);
    AddPage(ErrorMaskSettingsTabSheet, tr("Error Mask Settings"));
    // Makes the simulation group and SzimulaciosSettingsFrm, which the steps below use without a
    // null test, so it must stay ahead of them. It also precedes SetLinesStateImageList, which is
    // given the whole window and so needs the lines in place.
    AddSpecialGroups();
    // The state pictures in the model's order: empty, valid, changed, not valid, insecure.
    FPHV3ImageList->ImageIndexChanged = 2;
    // Positions count from 0 in the order named above, so 2 is the changed state and 3 the not
    // valid one. The pictures set below must use the same two positions.
    FPHV3ImageList->ImageIndexNotValid = 3;
    FPHV3ImageList->SetImage(2, TMyImageList::DefaultStateIcon(tmi_Changed));
    FPHV3ImageList->SetImage(3, TMyImageList::DefaultStateIcon(tmi_NotValid));
    SetLinesStateImageList(this, FPHV3ImageList.get());

    // 4. The table frames.
    VMT_Frm->SetLehetNullaKetOutElem(true);
    VMT_FrmV3->SetLehetNullaKetOutElem(true);
    VMT_Frm->SetDelAllGombEnabled(true);
    VMT_FrmV3->SetDelAllGombEnabled(true);
    if (TankSiloFrm && !FTraits.KR610Frames)
        TankSiloFrm->SetMsgLabelVisible(false);

    // 6-8.
    if (!FTraits.SimulationGroupByLevel)
        SzimulaciosSettingsFrm->SetOverAllTimeEditVisible(true);
    if (engine) {
        // The storage, its descriptor settings and the user set are tested in turn; if one is
        // missing the lists stay without points. The settings are reached through the engine, not
        // owned by the window, so the destructor gives both lists null again.
        if (TEchoInfoStorageHolder* h = engine->EchoInfoStorageHolder();
            h && h->ThresholdCurveDescriptorSettings() && h->ThresholdCurveDescriptorSettings()->UserSettingsSet()) {
            auto* user = h->ThresholdCurveDescriptorSettings()->UserSettingsSet();
            MainThresholdSettingsLV->SetThresholdSettingsHolder(user->MainThresholdSettings());
            MaskThresholdSettingsLV->SetThresholdSettingsHolder(user->MaskThresholdSettings());
        }
    }
    // Where the security level governs the group, it starts out visible only if a simulation is
    // already running on the engine. Later level changes and advanced refreshes decide again, each
    // by its own rule.
    if (FTraits.SimulationGroupByLevel)
        SetSimulationGroupVisible(engine && engine->SimulationIsActive());

    // 9.
    SetRootElemTabSheetOn(true);
    SetProfileModeOn(true);
    SetDownloadDeviceSettingsButtonOn(true);
    SetDownloadDeviceSettingsButtonEnabled(true);
    // The tree is built from the pages registered above, so it waits until the last AddPage has
    // run.
    BuildPageTree(0);
    SetBasicAdvancedMode(true);
    // Whatever the construction marked as changed is dropped, so the window opens with nothing
    // waiting to be sent. It has to come after the pages, whose binding can change the model.
    ClearChangedDevSettings();

    // The window follows the model's changes only once all its pages stand:
    // while they are made, binding a page (the table panel taking the units
    // of a stored table) changes the model before the later pages exist.
    FMirror->OnModelItemChanged = [this](int number) {
        ApplyDistanceUnits();
        // Null means that no list item is at hand: HwCodeParameterChanged then reads the hardware
        // code from the model, which has just changed.
        if (number == kZorHwCodeParam)
            HwCodeParameterChanged(nullptr);
        if (number == 38 || number == 39)
            RefreshErrorMaskGroups();
    };
    // The units the list holds (the device's answers) reach the labels and the table at once.
    FMirror->OnListValueShown = [this](int number) {
        if (number == kZorDistanceUnitParam || number == kZorOutputUnitParam)
            ApplyDistanceUnits();
    };

    // Send follows a box's text as it is typed, before the box takes it (the
    // box itself takes a value on Enter or on leaving only).
    for (QDoubleSpinBox* spin : findChildren<QDoubleSpinBox*>())
        if (auto* box = dynamic_cast<TMyPHSpinEditCustom*>(spin))
            if (auto* edit = box->findChild<QLineEdit*>())
                connect(edit, &QLineEdit::textEdited, this, [this, box] { BoxTyped(box); });
}

// Works on text the box has not taken over yet. Text the validator accepts becomes a number; an
// unfinished entry, such as a lone minus sign, leaves typed empty. ParameterBoxTyped gets the
// number and tells whether it differs, and the line around the box then shows that state. The
// parameter itself is not written here.
void THARTZorModelPrgWForm::BoxTyped(TMyPHSpinEditCustom* box)
{
    const TCompPHSettings* settings = box->CPHSettings();
    if (!box->hasFocus() || box->isReadOnly() || !settings)
        return;
    // validate takes the text and the cursor position by reference and may alter both, so it gets
    // copies and the box's own text is left alone. valueFromText then reads the same copy that was
    // judged acceptable.
    QString text = box->text();
    int at = 0;
    std::optional<double> typed;
    if (box->validate(text, at) == QValidator::Acceptable)
        typed = box->valueFromText(text);
    const std::optional<bool> differs = ParameterBoxTyped(settings->ParameterNumberID(), typed);
    // The box's mark says what Send would do with its text: a value beyond
    // the item's limits it would refuse.
    TBaseParamItem* item = box->GetParameterItem();
    // A reason is given only when there is a number, a bound item, and the item would refuse the
    // number. With a limit of 10, typing 12 gives the out-of-limits text, while 8 or an unfinished
    // entry gives an empty one.
    const QString refusal = typed && item && !item->NewValueIsPossibleAssignIn(*typed)
                                ? ParamInputReasonText(piv_OutOfLimits, item)
                                : QString();
    // Climbs from the box to the nearest enclosing line and stops there. If no line is found
    // before the window itself, nothing is marked.
    for (QWidget* p = box->parentWidget(); p && p != this; p = p->parentWidget())
        if (auto* line = dynamic_cast<TMyBaseControlWithPHForDTM*>(p)) {
            // An empty result is not the same as false: there is no answer to show for this text,
            // so the line goes back to the state of its parameter item.
            if (differs)
                line->ShowTypedState(*differs, refusal);
            else
                line->RefreshFromParameterItem();
            break;
        }
}

// C++ destroys the unique_ptr members before the base class deletes the remaining child widgets.
// Controls bound to FParameterHolderV3 would then outlive it, so they are detached or deleted here
// in the body. A new page with bound lines belongs in the delete list below.
THARTZorModelPrgWForm::~THARTZorModelPrgWForm()
{
    MainThresholdSettingsLV->SetThresholdSettingsHolder(nullptr);
    MaskThresholdSettingsLV->SetThresholdSettingsHolder(nullptr);
    // The engine goes on with the remote modes that belong to level 0, worked out from its present
    // ones, whatever level this window had reached.
    if (THART_ZorGeneric* e = ZorEngine())
        e->SetUserRemoteModeSettings(ZorRemoteModesForLevel(e->UserRemoteModeSettings(), 0));
    // The mirror and the bound controls go before the model they watch.
    FMirror.reset();
    // The check boxes let go of their mask holders first, and the holders then let go of the
    // parameter model. In the other order the boxes would still hang on holders whose model had
    // been taken away.
    for (TMyErrorMasksCheckBox* box : FErrorMaskBoxes)
        box->SetDevErrorMasksHolder(nullptr);
    DevErMH_P39->SetParameterHolder(nullptr);
    DevErMH_P38->SetParameterHolder(nullptr);
    // The bound controls of the pages watch the model: they go first.
    for (QWidget* page : {ApplicationTabSheet, MeasurementConfigurationTabSheet, MeasurementConfiguration2TabSheet,
                          OutputsTabSheet, Outputs2TabSheet, MeasurementoptimalizationTabSheet, TankSiloParamtersTabSheet,
                          LinearizaciosVMTTabSheet, AramloMennyisegTabSheet, ErrorMaskSettingsTabSheet})
        delete page;
}

// Gives null when there is no engine or when it is of another class, so callers test the result
// before use. The base window already has its engine when this class's constructor body runs,
// which lets the page builders call it.
THART_ZorModelEngine* THARTZorModelPrgWForm::ModelEngine() const
{
    return dynamic_cast<THART_ZorModelEngine*>(Engine());
}

// Pages --------------------------------------------------------------------------------------

QWidget* THARTZorModelPrgWForm::CreateApplicationPage()
{
    TParameterHolderV3* ph = FParameterHolderV3.get();
    auto* mode = NewComboLine(nullptr, tr("Operating mode (P01):"), 1, pdst_DigitA);
    // Parameter 2 is shown by two boxes, digit A for the calculation system and digit B for the
    // units. Both work on one number, so a change in one box must not carry an outdated digit of
    // the other to the device; CollectSendInput sees to that.
    CalculationSystemComboBox = NewComboLine(nullptr, tr("Calculation system (P02-a):"), 2, pdst_DigitA);
    auto* units = NewComboLine(nullptr, tr("Engineering units (P02-b):"), 2, pdst_DigitB);
    auto* maxDist = NewSpinLine(nullptr, tr("Maximum measuring distance (P04):"), 4, 3);
    auto* minDist = NewSpinLine(nullptr, tr("Minimum measuring distance (P05):"), 5, 3);
    auto* damping = NewSpinLine(nullptr, tr("Damping (P06):"), 6, 1);
    QWidget* page = nullptr;
    LinesPage(tr("Application"), {mode, CalculationSystemComboBox, units, maxDist, minDist, damping}, page);
    for (TMyPHComboBoxForDTM* line : {mode, CalculationSystemComboBox, units})
        BindLine(line, ph);
    for (TMyPHSpinEditForDTM* line : {maxDist, minDist, damping})
        BindLine(line, ph);
    page->setObjectName(QStringLiteral("ApplicationTabSheet"));
    return page;
}

QWidget* THARTZorModelPrgWForm::CreateMeasurementConfigurationPage()
{
    TParameterHolderV3* ph = FParameterHolderV3.get();
    auto* sensor = NewComboLine(nullptr, tr("Temperature sensor (P03):"), 3, pdst_DigitA);
    auto* tvqv = NewComboLine(nullptr, tr("TV and QV mode (P30):"), 30, pdst_DigitA);
    QWidget* page = nullptr;
    LinesPage(tr("Measurement configuration"), {sensor, tvqv}, page);
    BindLine(sensor, ph);
    BindLine(tvqv, ph);
    return page;
}

QWidget* THARTZorModelPrgWForm::CreateMeasurementConfiguration2Page()
{
    auto* factor = NewSpinLine(nullptr, tr("User unit factor (P07):"), 7, 3);
    QWidget* page = nullptr;
    LinesPage(tr("Measurement configuration 2"), {factor}, page);
    BindLine(factor, FParameterHolderV3.get());
    return page;
}

QWidget* THARTZorModelPrgWForm::CreateOutputsPage()
{
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    // The same trait picks the frame class here, on the tank page and on the echo map page, and
    // the captions of the error masks. A model thus gets one family of frames throughout.
    if (FTraits.KR610Frames)
        OutputsFrm = new TOutputsFrameKR610(page);
    else
        OutputsFrm = new TOutputsFrameP350(page);
    OutputsFrm->SetParameterHolder(FParameterHolderV3.get());
    layout->addWidget(OutputsFrm);
    return page;
}

QWidget* THARTZorModelPrgWForm::CreateOutputs2Page()
{
    TParameterHolderV3* ph = FParameterHolderV3.get();
    auto* at20 = NewSpinLine(nullptr, tr("Assignment of 20 mA - SV (P111):"), 111, 2);
    auto* at4 = NewSpinLine(nullptr, tr("Assignment of 4 mA - SV (P110):"), 110, 2);
    auto* fix = NewSpinLine(nullptr, tr("Fix output current - SV (P112):"), 112, 2);
    auto* error = NewComboLine(nullptr, tr("Error indication by the SV current output:"), 108, pdst_DigitA);
    QWidget* page = nullptr;
    LinesPage(tr("Current output - SV"), {at20, at4, fix, error}, page);
    for (TMyPHSpinEditForDTM* line : {at20, at4, fix})
        BindLine(line, ph);
    BindLine(error, ph);
    return page;
}

QWidget* THARTZorModelPrgWForm::CreateMeasurementOptimizationPage()
{
    TParameterHolderV3* ph = FParameterHolderV3.get();
    auto* offset = NewSpinLine(nullptr, tr("Threshold offset (P34):"), 34, 0);
    TMyPHSpinEditForDTM* interface = nullptr;
    // Without the trait the pointer stays null. It still goes into the list given to LinesPage,
    // and the binding below is skipped for it.
    if (FTraits.InterfaceThreshold)
        interface = NewSpinLine(nullptr, tr("Interface threshold offset (P35):"), 35, 0);
    QWidget* page = nullptr;
    LinesPage(tr("Measurement optimization"), {offset, interface}, page);
    BindLine(offset, ph);
    if (interface)
        BindLine(interface, ph);
    return page;
}

QWidget* THARTZorModelPrgWForm::CreateTankSiloPage()
{
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    if (FTraits.KR610Frames)
        TankSiloFrm = new TDevTankSiloFrame(page);
    else
        TankSiloFrm = new TP350DevTankSiloFrame(page);
    TankSiloFrm->SetParameterHolder(FParameterHolderV3.get());
    layout->addWidget(TankSiloFrm);
    auto* total = new QGroupBox(tr("Total tank volume"), page);
    auto* column = new QVBoxLayout(total);
    TotalTankVolumeSPE = NewSpinLine(total, tr("Total tank volume (P47):"), 47, 3);
    AddLines(column, {TotalTankVolumeSPE});
    BindLine(TotalTankVolumeSPE, FParameterHolderV3.get());
    layout->addWidget(total);
    layout->addStretch(1);
    return page;
}

QWidget* THARTZorModelPrgWForm::CreateOCTablePage()
{
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    VMT_OnOffWitRPanelListWTP_Frm = new TVMT_OnOffWitRPanelListWTP_FrameV3(page);
    TVMT_OnOffWitRPanelListWTP_FrameV3* f = VMT_OnOffWitRPanelListWTP_Frm;
    f->SetLehetNullaKetOutElem(true);
    f->SetDelAllGombEnabled(true);
    f->SetMsgLabelVisible(false);
    // Without a model engine the frame gets neither a table nor the device's identity data, but it
    // is still bound to the parameters and the converter, and its buttons are still connected.
    if (THART_ZorModelEngine* e = ModelEngine()) {
        // The table's unit texts follow its unit codes through the engine's
        // unit table: one text for a unit, whoever set the code.
        if (TVMTableHolder_V3* t = e->NewVMT_Table()) {
            t->SetUnitCodeTableComp(e->UnitCodeTable());
            if (t->VMTable())
                t->VMTable()->SetAutoUnitDimByUnitCode(true);
        }
        f->SetVMT_Holders(e->NewVMT_Table());
        f->SetVMT_DeviceInfo(e->DeviceIdentData());
    }
    f->SetParameterHolder(FParameterHolderV3.get());
    f->SetValueConverter(FValueConverter.get());
    f->OnVMTItemChange = [this](TObject* from) { VMTItemChanged(from); };
    f->OnVMTGetButton = [this](TObject*) { VMTGetClick(); };
    f->OnVMTSendButton = [this](TObject* from) { VMTSendClick(from); };
    // Any column other than vmtcOutput is treated as the input side. The answered text stays empty
    // until the device has told its table's units, so ZorVMTDeviceUnitOrigin can tell a device's
    // answer from its absence. The lambda looks the table up at each call, so a table set later is
    // seen too.
    f->DeviceUnitOrigin = [this, f](int column) {
        const bool output = column == vmtcOutput;
        const TVMTableItems_V3* t = f->VMT_Holders() ? f->VMT_Holders()->VMTable() : nullptr;
        const QString answered = t && t->DeviceTableUnitsAnswered() ? VMTUnitLabel(t->DeviceTableUnit(output)) : QString();
        return ZorVMTDeviceUnitOrigin(output, *FParameterHolderV3, answered);
    };
    f->OnVMTDelAllButton = [this](TObject*, bool& DelEnabled) { VMTDelAllClick(DelEnabled); };
    layout->addWidget(f, 1);
    return page;
}

QWidget* THARTZorModelPrgWForm::CreateFlowPage()
{
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    FlowMeasFrm = new TDevP350FlowMeasFrame(page);
    FlowMeasFrm->SetParameterHolder(FParameterHolderV3.get());
    layout->addWidget(FlowMeasFrm);
    return page;
}

QWidget* THARTZorModelPrgWForm::CreateThresholdSettingsPage()
{
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    // One list above the other: side by side their columns would not fit the page.
    auto* lists = new QVBoxLayout;
    auto* mask = new QGroupBox(tr("Mask Threshold Settings"), page);
    auto* maskLayout = new QVBoxLayout(mask);
    MaskThresholdSettingsLV = new TThresholdSettingsListView(mask);
    maskLayout->addWidget(MaskThresholdSettingsLV);
    auto* main = new QGroupBox(tr("Main Threshold Settings"), page);
    auto* mainLayout = new QVBoxLayout(main);
    MainThresholdSettingsLV = new TThresholdSettingsListView(main);
    mainLayout->addWidget(MainThresholdSettingsLV);
    lists->addWidget(mask, 1);
    lists->addWidget(main, 1);
    layout->addLayout(lists, 1);
    auto* buttons = new QHBoxLayout;
    RefreshThresholdSettingsGomb = new QPushButton(tr("Refresh Threshold settings"), page);
    SendThresholdSettingsGomb = new QPushButton(tr("Send Threshold settings"), page);
    ResetThresholdSettingsGomb = new QPushButton(tr("Reset Threshold settings"), page);
    LoadThresholdSettingsFromFileGomb = new QPushButton(tr("Load Th. settings from file"), page);
    SaveThresholdSettingsToFileGomb = new QPushButton(tr("Save Th. settings to file"), page);
    for (QPushButton* b : {RefreshThresholdSettingsGomb, SendThresholdSettingsGomb, ResetThresholdSettingsGomb,
                           LoadThresholdSettingsFromFileGomb, SaveThresholdSettingsToFileGomb})
        buttons->addWidget(b);
    buttons->addStretch(1);
    layout->addLayout(buttons);

    connect(RefreshThresholdSettingsGomb, &QPushButton::clicked, this, [this] { RefreshThresholdSettingsClick(); });
    connect(SendThresholdSettingsGomb, &QPushButton::clicked, this, [this] { SendThresholdSettingsClick(); });
    connect(ResetThresholdSettingsGomb, &QPushButton::clicked, this, [this] { ResetThresholdSettingsClick(); });
    connect(LoadThresholdSettingsFromFileGomb, &QPushButton::clicked, this, [this] { LoadThresholdSettingsFromFileClick(); });
    connect(SaveThresholdSettingsToFileGomb, &QPushButton::clicked, this, [this] { SaveThresholdSettingsToFileClick(); });
    const auto edit = [this](TObject*, TThresholdSettingsItem* item, bool& ok, TShowColumnsSettings) {
        // ok tells the list whether the point was changed. It is false from the start, so a
        // missing item or a cancelled dialog reports no change and starts no new calculation of
        // the curves.
        ok = false;
        if (!item)
            return;
        THART_ZorModelEngine* e = ModelEngine();
        TEchoInfoStorageHolder* storage = e ? e->EchoInfoStorageHolder() : nullptr;
        TThresholdSettingsItemEditForm form(this);
        form.SetThresholdSettingsItem(item);
        if (storage)
            form.SetThresholdCurveDescriptor(storage->ThresholdCurveDescriptorSettings());
        ok = MessageService().ExecForm(&form) == QDialog::Accepted;
        // The curve follows the point at once; the device gets it with "Send Threshold settings".
        if (ok && storage)
            storage->StartReCalcThresholdMaps();
    };
    // Until the device's curve (or a file's) arrives the points hold no values of its.
    const auto known = [this] {
        // Engine and storage are looked up at each question, so the answer follows the present
        // state. The lists do not notice by themselves when it turns: the end of a run and a file
        // load therefore call ValuesKnownChanged.
        THART_ZorModelEngine* e = ModelEngine();
        TEchoInfoStorageHolder* storage = e ? e->EchoInfoStorageHolder() : nullptr;
        return storage && storage->ThresholdCurveKnown();
    };
    // The flag beside each list tells its model which of the two kinds it is to show. Both share
    // the same edit and known functions, so a change to either function acts on both lists.
    for (auto [list, mask] : {std::pair {MainThresholdSettingsLV, false}, std::pair {MaskThresholdSettingsLV, true}}) {
        list->Model()->SetUpForWindow(mask);
        list->Model()->SetEditModeOn(true);
        list->Model()->OnUserEditItem = edit;
        list->Model()->ValuesKnown = known;
    }
    return page;
}

QWidget* THARTZorModelPrgWForm::CreateEchoMapPage()
{
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    if (FTraits.KR610Frames)
        EchoListMapFrm = new TKR610EchoListMapFrame(page);
    else
        EchoListMapFrm = new TP350EchoListMapFrame(page);
    layout->addWidget(EchoListMapFrm);
    // The page's refresh mode index is passed on as the request code, so its values must keep the
    // meaning EchoRequest gives them: 0 stops a repetition, 1 and 101 read once, 2 and 102 read
    // repeatedly.
    EchoListMapFrm->OnGetButton = [this](QObject*) { EchoRequest(EchoListMapFrm->AutoRefreshModeIndex()); };
    EchoListMapFrm->OnApplyThresholdSettingsToDevice = [this](QObject*) { SendThresholdSettingsClick(); };
    EchoListMapFrm->OnReadThreshodSettingsFromDevice = [this](QObject*) { RefreshThresholdSettingsClick(); };
    EchoListMapFrm->OnResetThresholdSettingsFromDevice = [this](QObject*) {
        if (THART_ZorModelEngine* e = ModelEngine(); e && e->PrepareFactoryResetWithOverwriteUserThresholdWithCalTh())
            StartModelBatch(sys_stat_SendSettings);
    };
    // Passed as functions, so the page asks for the limits when it needs them. The second one
    // takes a continuation, because the limits may first have to come from the device.
    EchoListMapFrm->SensorLimits = [this] { return PrgSensorLimitsOf(ModelEngine()); };
    EchoListMapFrm->ReadSensorLimits = [this](std::function<void()> then) { return ReadSensorLimitsThen(std::move(then)); };
    // The page's curve-wide values are the window's: typed ones go into its
    // store, and its Apply is the window's Send.
    EchoListMapFrm->CurveWideValueStore = [this](int number, double value) { StoreEchoValue(number, value); };
    EchoListMapFrm->OnWriteEchoInfoParamsToDevice = [this](QObject*) { ApplyFromEchoPage(); };
    if (THART_ZorModelEngine* e = ModelEngine()) {
        EchoListMapFrm->SetEchoInfoStorageHolder(e->EchoInfoStorageHolder());
        // The mirror also gets the echo parameters, so that it can put the list's values back on
        // this page after a read has filled it from the engine's table; see EchoValuesFromList.
        if (TEchoInfoStorageHolder* h = e->EchoInfoStorageHolder())
            FMirror->SetEchoInfoItems(h->EchoInfoParameters());
        EchoListMapFrm->SetDeviceInfo(e->DeviceIdentData());
        // The map needs page-wise table access that is both supported and switched on. This is the
        // state at construction; ParameterItemUpdated asks again once the main controller's
        // version is in.
        EchoListMapFrm->SetEchoMapPossibleUseEnabled(e->IsFastTableByPageReadWriteModeSupported()
                                                     && e->FastTableByPageReadWriteModeEnabled());
    }
    EchoListMapFrm->SetShowNoiseSeriesOnInDiagram(false);
    return page;
}

// Makes one mask group and the value line that goes with it. The line is handed out through the
// reference and not put into the group, since the caller places it beneath. The holder ties the
// sixteen boxes to the one parameter whose number the line shows.
QGroupBox* THARTZorModelPrgWForm::CreateErrorMaskGroup(const QString& caption, int parameter,
                                                       TZx710ProDevErrorMasksHolder* holder, TMyPHSpinEditForDTM*& value)
{
    auto* group = new QGroupBox(caption);
    auto* grid = new QGridLayout(group);
    holder->SetErrorMasksParamID(parameter);
    holder->SetParameterHolder(FParameterHolderV3.get());
    for (int id = 0; id < kErrorMaskBits; ++id) {
        auto* box = new TMyErrorMasksCheckBox(group);
        box->CEMHSettings()->SetBitID(id);
        // The caption is copied into the box once, here, so captions changed later in the holder
        // do not reach the screen. A bit without an entry leaves its box without text.
        if (TErrorMasksBitsItem* bit = holder->ErrorMasksBits()->FoundItemByByteBitID(id))
            box->setText(bit->CaptionName());
        box->SetDevErrorMasksHolder(holder);
        // Eight boxes to a column: bit 3 lands in row 3 of column 0, bit 10 in row 2 of column 1.
        grid->addWidget(box, id % 8, id / 8);
        // Kept so that the destructor can take the holder away from each box before the holders
        // lose their model.
        FErrorMaskBoxes.push_back(box);
    }
    value = NewSpinLine(nullptr, tr("Value:"), parameter, 0);
    // Both value lines carry the same label, so the group's caption is remembered for them.
    // CollectSendInput uses it, and a message about a line can then say which mask is meant.
    FLineNames[value] = caption;
    BindLine(value, FParameterHolderV3.get());
    connect(value->ValueSpinEdit(), &QAbstractSpinBox::editingFinished, this, [this] { RefreshErrorMaskGroups(); });
    return group;
}

QWidget* THARTZorModelPrgWForm::CreateErrorMaskPage()
{
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    DevErMH_P39 = new TZx710ProDevErrorMasksHolder(this);
    DevErMH_P38 = new TZx710ProDevErrorMasksHolder(this);
    // 65535 has all sixteen bits set, while the 1 given to the other holder sets just bit 0. The
    // two masks therefore start from quite different defaults.
    DevErMH_P39->SetDefaultErrorMasksValue(65535);
    DevErMH_P38->SetDefaultErrorMasksValue(1);
    // The captions must be replaced before CreateErrorMaskGroup runs, because it copies them into
    // the check boxes.
    if (FTraits.KR610Frames) {
        UseKR610ErrorMaskCaptions(DevErMH_P39->ErrorMasksBits());
        UseKR610ErrorMaskCaptions(DevErMH_P38->ErrorMasksBits());
    }
    ErrorMaskP39GroupBox
        = CreateErrorMaskGroup(tr("Allowed Field comm. error indication (P39)"), 39, DevErMH_P39, ErrorMaskValueSPE_);
    ErrorMaskP38GroupBox
        = CreateErrorMaskGroup(tr("Allowed Relay error indication (P38)"), 38, DevErMH_P38, ErrorMaskP38ValueSPE);
    // The two groups one below the other, each over its value line, which decides
    // whether the group is usable: side by side they are wider than the window.
    for (auto [group, value] : {std::pair {ErrorMaskP39GroupBox, ErrorMaskValueSPE_},
                                std::pair {ErrorMaskP38GroupBox, ErrorMaskP38ValueSPE}}) {
        group->setParent(page);
        layout->addWidget(group);
        AddLines(layout, {value});
    }
    layout->addStretch(1);
    RefreshErrorMaskGroups();
    return page;
}

void THARTZorModelPrgWForm::AddSpecialGroups()
{
    QVBoxLayout* l = SpecialLayout();
    const int at = l->count() - 1; // before the closing stretch
    DeviceReset_GroupBox->setVisible(FTraits.DeviceResetGroup);

    Totalizer_GroupBox = new QGroupBox(tr("Totalizer"), SpecialTabSheet);
    auto* tot = new QHBoxLayout(Totalizer_GroupBox);
    ClearTOT1Gomb = new QPushButton(tr("Clear TOT1"), Totalizer_GroupBox);
    ClearTOT1Gomb->setToolTip(tr("Clear Totalizer TOT1"));
    tot->addWidget(ClearTOT1Gomb);
    tot->addStretch(1);
    Totalizer_GroupBox->setVisible(FTraits.HasTotalizer);
    connect(ClearTOT1Gomb, &QPushButton::clicked, this, [this] { ClearTOT1Click(); });

    SimulationSettingsGroupBox = new QGroupBox(tr("Simulation settings"), SpecialTabSheet);
    auto* sim = new QVBoxLayout(SimulationSettingsGroupBox);
    SzimulaciosSettingsFrm = new TSzimulaciosSettingsFrame(SimulationSettingsGroupBox);
    sim->addWidget(SzimulaciosSettingsFrm);
    auto* simButtons = new QHBoxLayout;
    SimulationModeOnGomb = new QPushButton(tr("Activate simulation"), SimulationSettingsGroupBox);
    SimulationModeOffGomb = new QPushButton(tr("Disable simulation"), SimulationSettingsGroupBox);
    SimModeRefreshParamValuesFromDevGomb = new QPushButton(tr("Read parameters"), SimulationSettingsGroupBox);
    for (QPushButton* b : {SimulationModeOnGomb, SimulationModeOffGomb, SimModeRefreshParamValuesFromDevGomb})
        simButtons->addWidget(b);
    simButtons->addStretch(1);
    sim->addLayout(simButtons);
    auto* warning = new QLabel(tr("Attention! While the simulation is active the device does not measure: its outputs "
                                  "follow the simulated value (the device is offline)."),
                               SimulationSettingsGroupBox);
    warning->setWordWrap(true);
    sim->addWidget(warning);
    connect(SimulationModeOnGomb, &QPushButton::clicked, this, [this] { SimulationModeOnClick(); });
    connect(SimulationModeOffGomb, &QPushButton::clicked, this, [this] { SimulationModeOffClick(); });
    connect(SimModeRefreshParamValuesFromDevGomb, &QPushButton::clicked, this, [this] { SimModeRefreshParamValuesClick(); });

    FactoryResetSettingsGroupBox = new QGroupBox(tr("Factory Reset"), SpecialTabSheet);
    auto* reset = new QHBoxLayout(FactoryResetSettingsGroupBox);
    FactoryResetModeValasztoComboBox = new TMyBaseComboBox(FactoryResetSettingsGroupBox);
    FactoryResetModeValasztoComboBox->SetCaptionValueMode(true);
    SendFactoryResetGomb = new QPushButton(ZorFactoryResetButtonText(FRow), FactoryResetSettingsGroupBox);
    reset->addWidget(FactoryResetModeValasztoComboBox, 1);
    reset->addWidget(SendFactoryResetGomb);
    FactoryResetSettingsGroupBox->setVisible(false);
    connect(SendFactoryResetGomb, &QPushButton::clicked, this, [this] { SendFactoryResetClick(); });

    // Each insertion pushes the closing stretch one place down. With 4 entries in the layout, at
    // is 3: the groups land at 3, 4 and 5 and the stretch ends up at 6.
    l->insertWidget(at, Totalizer_GroupBox);
    l->insertWidget(at + 1, SimulationSettingsGroupBox);
    l->insertWidget(at + 2, FactoryResetSettingsGroupBox);
    // Needs the combo box and its group, so it comes last. It fills in the modes for the present
    // level and shows the group, hidden above, if that level allows it.
    RefreshFactoryResetModes();
}

// Field refreshes ----------------------------------------------------------------------------

void THARTZorModelPrgWForm::RefreshErrorMaskGroups()
{
    // The value line stands beside the group, not in it. Disabling a Qt widget disables its
    // children too, so a line inside the group would go on reading as disabled after the first
    // time and the group could not come back.
    if (ErrorMaskP39GroupBox && ErrorMaskValueSPE_)
        ErrorMaskP39GroupBox->setEnabled(ErrorMaskValueSPE_->isEnabled());
    if (ErrorMaskP38GroupBox && ErrorMaskP38ValueSPE)
        ErrorMaskP38GroupBox->setEnabled(ErrorMaskP38ValueSPE->isEnabled());
}

void THARTZorModelPrgWForm::SimulationFieldsFromEngine()
{
    // Takes parameters 84 to 88 straight from the engine's records, past the list and the model.
    // Without an engine the fields keep what they show. The conversion to int drops decimals, so
    // 12.7 becomes 12 for the mode and the two times, while the lower and upper values stay as
    // they are.
    THART_ZorGeneric* e = ZorEngine();
    if (!e)
        return;
    const auto number = [e](int n) { return ZorParamNumber(e->GetParam(n)); };
    SzimulaciosSettingsFrm->SetSimMode(int(number(kSimModeParam)));
    SzimulaciosSettingsFrm->SetSimCycleTime(int(number(85)));
    SzimulaciosSettingsFrm->SetSimLowerValue(number(86));
    SzimulaciosSettingsFrm->SetSimUpperValue(number(87));
    SzimulaciosSettingsFrm->SetSimOverAllTime(int(number(88)));
}

void THARTZorModelPrgWForm::SimulationFieldsFromOldModel()
{
    TParameterItems* items = Items();
    // An item that cannot be read counts as 0. Unlike SimulationFieldsFromEngine, this method
    // therefore always sets the five fields, if need be to zero.
    const auto value = [items](int n) -> double {
        TZorOldItemState s;
        return ZorReadOldItem(items, n, s) ? s.Value : 0.0;
    };
    SzimulaciosSettingsFrm->SetSimMode(int(value(kSimModeParam)));
    SzimulaciosSettingsFrm->SetSimCycleTime(int(value(85)));
    SzimulaciosSettingsFrm->SetSimLowerValue(value(86));
    SzimulaciosSettingsFrm->SetSimUpperValue(value(87));
    SzimulaciosSettingsFrm->SetSimOverAllTime(int(value(88)));
}

void THARTZorModelPrgWForm::RefreshFactoryResetModes()
{
    // The entries are replaced only if they differ. A refresh at an unchanged level thus leaves
    // the user's choice in the box alone.
    const QStringList items = ZorFactoryResetComboItems(UserSecurityLevel());
    if (FactoryResetModeValasztoComboBox->Items() != items)
        FactoryResetModeValasztoComboBox->SetItems(items);
    FactoryResetSettingsGroupBox->setVisible(ZorFactoryResetGroupVisible(UserSecurityLevel()));
}

void THARTZorModelPrgWForm::SetSimulationGroupVisible(bool visible)
{
    SimulationSettingsGroupBox->setVisible(visible);
}

void THARTZorModelPrgWForm::ApplyDistanceUnits()
{
    TParameterItemsPHV3* p = FParameterHolderV3->Parameters();
    // Before the device answered a parameter its unit is the definitions'
    // default, which the table's columns do not take for the device's.
    const auto answered = [this](int number) { return ZorEngine() && ZorEngine()->GetParam(number).Attrib != 0; };
    // The distance unit also goes to the simulation fields and the labels, and it does so even
    // before the device has answered. Only the table columns wait for the answer, both for this
    // unit and for the output unit below.
    if (TRealParamItem* dist = p->RealParameterItems()->GetItemByParamNumberID(kZorDistanceUnitParam)) {
        FDistanceUnit = dist->ValueUnit();
        if (answered(kZorDistanceUnitParam))
            SetVMTDimConverted(true, dist->ValueUnit(), dist->ValueUnitCode());
        if (SzimulaciosSettingsFrm)
            SzimulaciosSettingsFrm->SetSimParamsUnitsStr(dist->ValueUnit());
        SetDimUnitLabelsCaption(dist->ValueUnit());
    }
    TRealParamItem* out = p->RealParameterItems()->GetItemByParamNumberID(kZorOutputUnitParam);
    if (out && answered(kZorOutputUnitParam))
        SetVMTDimConverted(false, out->ValueUnit(), out->ValueUnitCode());
}

// Gives one table column a new unit and, where wanted, recalculates its points. With conversion
// on, an input point of 2.5 in metres becomes 250 when the unit turns to centimetres; with it off
// the number stays 2.5 and only its unit changes.
void THARTZorModelPrgWForm::SetVMTDimConverted(bool input, const QString& givenUnit, uint8_t givenCode)
{
    QString unit = givenUnit;
    uint8_t code = givenCode;
    // unit and code go in by reference and may come back as the device's own, so everything below
    // uses these copies and not the given arguments.
    VMTColumnUnitOrDevicesOwn(input, unit, code);
    // Marks the table changes that follow as the window's own. The flag gets its former value back
    // on leaving by whatever path, so a nested call does not clear it too early.
    const QScopedValueRollback<bool> own(FSettingVMTDim, true);
    THART_ZorGeneric* e = ZorEngine();
    // Points are converted here only in the older table; in new table mode t stays null and just
    // the unit is set.
    TVMTHolder* t = e && !e->NewVMTTableModeOn() ? e->VMT_Table() : nullptr;
    const bool convert = FEnabledAutoValueConvertByUnitCodeVMT && t;
    if (convert) {
        // The points follow the unit change, in one bracket with the unit itself.
        t->BeginUpdate();
        // The old code has to be read before the new unit is set below, or from would equal code
        // and no point would be converted. When both codes are already equal the loop does
        // nothing, so repeated calls do not convert the points twice.
        const uint8_t from = input ? t->InputDimCode() : t->OutputDimCode();
        for (int i = 0; from != code && i < t->Count(); ++i) {
            TVMTItem* point = t->Items(i);
            if (input)
                point->SetInputValue(float(FValueConverter->ConvertValueByUnitCode(point->InputValue(), from, code)));
            else
                point->SetOutputValue(float(FValueConverter->ConvertValueByUnitCode(point->OutputValue(), from, code)));
        }
    }
    if (input)
        SetVMTInputDim(unit, code);
    else
        SetVMTOutputDim(unit, code);
    // Closes the bracket opened above under the same condition. BeginUpdate and EndUpdate must
    // stay paired, so no return may be put between them.
    if (convert)
        t->EndUpdate();
}

void THARTZorModelPrgWForm::ToggleAutoValueConvertByUnitCodeVMT()
{
    // The switch acts on later unit changes in SetVMTDimConverted. Points already in the table are
    // not touched by turning it.
    FEnabledAutoValueConvertByUnitCodeVMT = !FEnabledAutoValueConvertByUnitCodeVMT;
    ShowHeld(mk_Information, ZorVMTAutoConvertToggleText(FEnabledAutoValueConvertByUnitCodeVMT));
}

void THARTZorModelPrgWForm::ToggleFastPageMode()
{
    THART_ZorModelEngine* e = ModelEngine();
    if (!e || !e->IsFastTableByPageReadWriteModeSupported())
        return;
    e->SetUserFastTableByPageReadWriteModeEnabled(!e->UserFastTableByPageReadWriteModeEnabled());
    // The text is asked for after the switch, so it describes the new state. Without support the
    // method has already returned, silently.
    ShowHeld(mk_Information, e->IsFastTableByPageReadWriteModeEnabledStateInStr());
}

void THARTZorModelPrgWForm::SetFastPageRWModeEnabled(bool enabled)
{
    if (THART_ZorModelEngine* e = ModelEngine())
        e->SetUserFastTableByPageReadWriteModeEnabled(enabled);
}

void THARTZorModelPrgWForm::keyPressEvent(QKeyEvent* event)
{
    // Only the three named modifiers are compared, so another one, such as the keypad flag, does
    // not get in the way. Both shortcuts end the handling here; other keys go on to the base
    // window.
    const Qt::KeyboardModifiers all = Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier;
    if ((event->modifiers() & all) == all && event->key() == Qt::Key_V) {
        ToggleAutoValueConvertByUnitCodeVMT();
        return;
    }
    if ((event->modifiers() & all) == all && event->key() == Qt::Key_F) {
        ToggleFastPageMode();
        return;
    }
    THARTZorGenericPrgWForm::keyPressEvent(event);
}

// The base fills the input first, and this method then completes it in three steps: the lines of
// the pages with their names, the unit texts, and the digits that were really changed. The last
// two alter entries the base has put in, so they cannot come before it.
void THARTZorModelPrgWForm::CollectSendInput(TPrgSendInput& input)
{
    THARTZorGenericPrgWForm::CollectSendInput(input);
    for (TMyBaseControlWithPHForDTM* line : LinesBelow(this)) {
        const auto named = FLineNames.find(line);
        input.Lines.push_back({named != FLineNames.end() ? named->second : line->CaptionLabel()->text(), line->GetParameterItem()});
    }
    // The OC-Table page chooses the calculation mode (P40's digit D) in a box of its own.
    if (const TVMT_OnOffWitRPanelListWTP_FrameV3* f = VMT_OnOffWitRPanelListWTP_Frm; f && f->CalculationModeVMTOnOff)
        if (const TBaseParamItem* item = f->CalculationModeVMTOnOff->GetParameterItem())
            input.Lines.push_back({TVMT_OnOffListWTP_FrameV3::CalculationModeCaption(), item});
    // A value's unit as the pages name it (the model's unit table: "CuMt"),
    // not as the device's answer spelled it ("CuMtr").
    if (TCustomUnitCodeTableComp* units = FParameterHolderV3->UnitCodeTableComp())
        for (TZorSendParam& p : input.Parameters) {
            QString text;
            // The device's spelling is kept where there is no unit code, where the table does not
            // know the code, or where its text is empty.
            if (p.UnitCode != 0 && units->GetUnitStrByUnitCode(p.UnitCode, text) && !text.isEmpty())
                p.Unit = text;
        }
    // A digit-coded value whose digit boxes the user changed only in part:
    // the others go as the device holds them at the write (another master
    // may have changed them since the window read them).
    TRealParamItems* reals = FParameterHolderV3->Parameters()->RealParameterItems();
    for (TZorSendParam& p : input.Parameters) {
        // Example: if the user changes only the units of P02, digit B is marked as changed and
        // digit A goes out as the device holds it. SegmentLayout writes the digits' weights and
        // spans into p, and ZorChangedSegments takes p afterwards, so the test must come before
        // that call.
        const TRealParamItem* real = reals->GetItemByParamNumberID(p.Number);
        // Only an edit of its digit boxes: a value typed whole is the user's whole value.
        if (real && FMirror && FMirror->DigitEditWaits(p.Number, float(p.Value))
            && real->SegmentLayout(p.SegmentWeight, p.SegmentSpan))
            p.ChangedSegments = ZorChangedSegments(p);
    }
}

// Both conditions must hold: the table's on state is checked, and P40 is among the parameters
// marked or checked for this send. A checked box alone is not enough, since nothing would then
// change the device's mode.
bool THARTZorModelPrgWForm::SendSwitchesToTable(const TPrgSendInput& input) const
{
    // The calculation mode chosen on the OC-Table page puts the device on its table.
    constexpr int kCalculationModeParam = 40;
    const TVMT_OnOffWitRPanelListWTP_FrameV3* f = VMT_OnOffWitRPanelListWTP_Frm;
    if (!f || !f->VMTOnStateCheckBox || !f->VMTOnStateCheckBox->isChecked())
        return false;
    for (const TZorSendParam& p : input.Parameters)
        if (p.Number == kCalculationModeParam && (p.Marked || p.Checked))
            return true;
    return false;
}

TVMTList_FrameV3* THARTZorModelPrgWForm::TableCheckFrame() const
{
    // The basic face's table speaks in the user's units unless the table was edited elsewhere last.
    return TableEditFrame() ? TableEditFrame() : VMT_OnOffWitRPanelListWTP_Frm;
}

void THARTZorModelPrgWForm::UpdateParameterItem(int index)
{
    // The base call comes first, and the engine's record is handed to the mirror after it, so the
    // model takes the value once the base window has dealt with it.
    THARTZorGenericPrgWForm::UpdateParameterItem(index);
    THART_ZorGeneric* e = ZorEngine();
    // Valid numbers run from 0 to kZorParamCount - 1. Another index, or a missing engine, ends
    // here, so GetParam is not asked for a record outside that range.
    if (!e || index < 0 || index >= kZorParamCount)
        return;
    FMirror->TakeReadValue(index, e->GetParam(index));
}

void THARTZorModelPrgWForm::UpdateParameterItemsATError(int index, const QString& text)
{
    // After a failed transfer there is no new value, so the mirror gets just the number and the
    // status text; the model's value is not replaced from here.
    THARTZorGenericPrgWForm::UpdateParameterItemsATError(index, text);
    FMirror->TakeStatus(index, text);
}

void THARTZorModelPrgWForm::ParameterItemUpdated(int number, const THART_ZorGenericParamItem& record)
{
    // Parameter 97 is not shown in these windows.
    switch (number) {
    // One text shows the versions of both controllers. This case and the next pass in the text now
    // shown and put back the result, so neither may start from an empty string, or the other's
    // part would be lost.
    case kZorSubControllerVersionParam:
        fDeviceInfoBox->SetDeviceSW_Version(
            ZorSoftwareVersionWithSubController(fDeviceInfoBox->DeviceSW_Version(), ZorParamNumber(record)));
        break;
    case kZorMainControllerVersionParam:
        if (THART_ZorModelEngine* e = ModelEngine()) {
            fDeviceInfoBox->SetDeviceSW_Version(ZorSoftwareVersionWithMainController(
                fDeviceInfoBox->DeviceSW_Version(), e->DeviceIdentData()->DevFwInfo().MainCFwVer));
            // Asked again because the main controller's version has just come in;
            // CreateEchoMapPage could only go by what was known when the window was made.
            EchoListMapFrm->SetEchoMapPossibleUseEnabled(e->IsFastTableByPageReadWriteModeSupported()
                                                         && e->FastTableByPageReadWriteModeEnabled());
        }
        break;
    case kZorHwCodeParam: {
        // A code held in hexadecimal digits shows those digits, the number the Parameters page shows.
        QString text;
        // When the function gives no text, the version already shown stays.
        if (ZorHardwareVersionText(record.Value, record.Attrib == kZorHexDigitsAttrib, text))
            fDeviceInfoBox->SetDeviceHW_Version(text);
        break;
    }
    case 84: SzimulaciosSettingsFrm->SetSimMode(int(ZorParamNumber(record))); break;
    case 85: SzimulaciosSettingsFrm->SetSimCycleTime(int(ZorParamNumber(record))); break;
    case 86: SzimulaciosSettingsFrm->SetSimLowerValue(ZorParamNumber(record)); break;
    case 87: SzimulaciosSettingsFrm->SetSimUpperValue(ZorParamNumber(record)); break;
    case 88: SzimulaciosSettingsFrm->SetSimOverAllTime(int(ZorParamNumber(record))); break;
    default: break;
    }
}

// The code can come from two places: the list item passed in, or, for null, the parameter in the
// model. In either case a code that gives no verdict on the relay box leaves the box as it is;
// visible counts only when the function returns true.
void THARTZorModelPrgWForm::HwCodeParameterChanged(TParameterItem* item)
{
    if (!OutputsFrm)
        return;
    bool visible = false;
    if (item) {
        if (ZorRelayBoxVisibleByHwCode(FRow, item, visible))
            OutputsFrm->SetRelayBoxVisible(visible);
        return;
    }
    TRealParamItem* real = FParameterHolderV3->Parameters()->RealParameterItems()->GetItemByParamNumberID(kZorHwCodeParam);
    if (real && ZorRelayBoxVisibleByHwCode(FRow, real->Value(), real->Attribute(), visible))
        OutputsFrm->SetRelayBoxVisible(visible);
}

void THARTZorModelPrgWForm::ParamsAccepted(int what, int clear)
{
    FMirror->AcceptModel(what, clear);
}

bool THARTZorModelPrgWForm::PageHoldsRefusedValue() const
{
    // The mirror is null until the constructor makes it and again after the destructor has reset
    // it; in those phases no value counts as refused.
    return FMirror && FMirror->AnyModelValueRefused();
}

void THARTZorModelPrgWForm::RefreshBasicModeFields()
{
    ApplyDistanceUnits();
}

void THARTZorModelPrgWForm::RefreshAdvancedModeFields()
{
    // Here the fields come from the list, so they show what the window holds, while
    // SimulationFieldsFromEngine shows what the engine last recorded.
    SimulationFieldsFromOldModel();
    RefreshErrorMaskGroups();
    if (FTraits.SimulationGroupByLevel) {
        THART_ZorGeneric* e = ZorEngine();
        SetSimulationGroupVisible(ZorKR610SimGroupVisibleAtAdvancedRefresh(UserSecurityLevel(), e && e->SimulationIsActive()));
    }
}

void THARTZorModelPrgWForm::UserSecurityLevelChanged(uint8_t level)
{
    // The base goes first, and the steps below follow the new level. The group's visibility is
    // decided before it is tested, so a level that reveals the simulation group also fills its
    // fields in the same call.
    THARTZorGenericPrgWForm::UserSecurityLevelChanged(level);
    EchoListMapFrm->SetUserSecurityLevel(level);
    THART_ZorGeneric* e = ZorEngine();
    if (FTraits.SimulationGroupByLevel)
        SetSimulationGroupVisible(ZorKR610SimGroupVisibleAtLevelChange(level, e && e->SimulationIsActive()));
    // isHidden tells only whether the group itself was hidden. isVisible would also be false while
    // another page is in front or the window is not yet shown, and the fields would then miss
    // their refresh.
    if (!SimulationSettingsGroupBox->isHidden()) {
        SimulationFieldsFromEngine();
        // The simulation parameters are read by themselves once per window, either here or in
        // ShowPageOfNode, whichever comes first. The flag is set before the click, so a call that
        // comes back while the read is being started does not start a second one.
        if (!FSimParamsReadOnce && DevicePrgPageControl->currentWidget() == SpecialTabSheet) {
            FSimParamsReadOnce = true;
            SimModeRefreshParamValuesFromDevGomb->click();
        }
    }
    RefreshFactoryResetModes();
    // The model has its own scale of access levels, so the window's level is translated before it
    // is set.
    FParameterHolderV3->SetActualUserTypeAccessLevel(TUserTypeAccessLevel(ZorV3UserTypeAccessLevel(level)));
}

void THARTZorModelPrgWForm::UpdateDeviceStatusPanelFromHART_ErrANDStat()
{
    THARTZorGenericPrgWForm::UpdateDeviceStatusPanelFromHART_ErrANDStat();
    if (THART_ZorGeneric* e = ZorEngine(); e && e->CmdReceived() == 180 && SzimulaciosSettingsFrm)
        SimulationFieldsFromEngine();
}

void THARTZorModelPrgWForm::AddExtraBatchesATFormShow()
{
    THART_ZorModelEngine* e = ModelEngine();
    if (!e)
        return;
    if (!SimulationSettingsGroupBox->isHidden())
        e->CheckOnSimulationParameters();
    // The units and the size of the device's table: the OC-Table page takes
    // files and calculates in them before any Get, whatever P01 makes P10.
    if (e->NewVMTTableModeOn())
        e->AddBatchTo_VMTUnitsRDBatch();
}

void THARTZorModelPrgWForm::AddExtraBatchesATReadAllParameters()
{
    // The simulation parameters join a read of everything only while their group is shown, both in
    // the engine's batch and in the list's marks. The two tests must agree, or values would be
    // read that the list does not expect.
    if (THART_ZorModelEngine* e = ModelEngine(); e && !SimulationSettingsGroupBox->isHidden())
        e->CheckOnSimulationParameters();
    // The simulation parameters come back with the others: the read's end takes them as the device's.
    if (!SimulationSettingsGroupBox->isHidden())
        ZorMarkForTransfer(Items(), kSimModeParam, kSimLastParam);
}

void THARTZorModelPrgWForm::DoBeginLoadFileUpdate()
{
    // Pairs with EndLoadFile in DoEndLoadFileUpdate. The mirror must learn of both ends, since the
    // constructor sets, from the LoadFileGuard trait, whether it skips its work during a load.
    FMirror->BeginLoadFile();
}

void THARTZorModelPrgWForm::DoEndLoadFileUpdate()
{
    FMirror->EndLoadFile();
}

void THARTZorModelPrgWForm::LoadSettingsFromFile()
{
    THARTZorGenericPrgWForm::LoadSettingsFromFile();
    // A load that did not succeed ends here, and the pages keep what they show.
    if (!LastDevSettingsLoadFromFileIsOk())
        return;
    // Every page shows what the list now holds.
    FMirror->ShowAllHeldValues();
}

// Network events -----------------------------------------------------------------------------

void THARTZorModelPrgWForm::DoDeviceChangedPrgWF(uint8_t ChangedDeviceIndex, TSystemStatus SystemState,
                                                 TRetryErrorMode& RetryReSendMode)
{
    THARTZorGenericPrgWForm::DoDeviceChangedPrgWF(ChangedDeviceIndex, SystemState, RetryReSendMode);
    // The same step stands in DoDeviceErrorPrgWF, so the addressing fields are brought up to date
    // after commands 170 and 171 whether they succeed or fail.
    if (THART_ZorGeneric* e = ZorEngine(); e && (e->CmdReceived() == 170 || e->CmdReceived() == 171))
        UpdateAddressingFields();
}

void THARTZorModelPrgWForm::DoDeviceErrorPrgWF(uint8_t ChangedDeviceIndex, TSystemStatus SystemState,
                                               TRetryErrorMode& RetryReSendMode)
{
    THARTZorGenericPrgWForm::DoDeviceErrorPrgWF(ChangedDeviceIndex, SystemState, RetryReSendMode);
    if (THART_ZorGeneric* e = ZorEngine(); e && (e->CmdReceived() == 170 || e->CmdReceived() == 171))
        UpdateAddressingFields();
}

void THARTZorModelPrgWForm::DoOneDeviceCMDStart(uint8_t Dev_index_send_cmd, uint8_t dev_batch_count_num,
                                                TSystemStatus SystemStatus)
{
    THARTZorGenericPrgWForm::DoOneDeviceCMDStart(Dev_index_send_cmd, dev_batch_count_num, SystemStatus);
    // Refreshing is locked while a run is on. DoOneDeviceCMDEnd and DoOneDeviceCMDEndCancel both
    // unlock it; a further way for a run to end would have to do the same, or the echo page would
    // stay locked.
    EchoListMapFrm->SetRefreshEnabled(false);
}

void THARTZorModelPrgWForm::DoOneDeviceCMDEnd(bool ProgressEnd_EndError)
{
    THARTZorGenericPrgWForm::DoOneDeviceCMDEnd(ProgressEnd_EndError);
    // The list's values are put back before the diagram is drawn, so the drawing does not use the
    // engine's values where the list holds an entry of its own.
    EchoValuesFromList();
    // The run may have brought the threshold curve, so both lists are told to ask again whether
    // their values are known.
    MainThresholdSettingsLV->Model()->ValuesKnownChanged();
    MaskThresholdSettingsLV->Model()->ValuesKnownChanged();
    EchoListMapFrm->SetRefreshEnabled(true);
    if (EchoListMapFrm->IsEchoMapDiagramShowing())
        EchoListMapFrm->ShowEchoMapDiagram();
}

void THARTZorModelPrgWForm::DoOneDeviceCMDEndCancel()
{
    THARTZorGenericPrgWForm::DoOneDeviceCMDEndCancel();
    EchoValuesFromList();
    EchoListMapFrm->SetRefreshEnabled(true);
    if (EchoListMapFrm->IsEchoMapDiagramShowing())
        EchoListMapFrm->ShowEchoMapDiagram();
}

void THARTZorModelPrgWForm::EchoValuesFromList()
{
    // A read of the echo data set the page's own values from the engine's
    // table; the entries the list holds show the list's again.
    FMirror->EchoValuesRead();
}

void THARTZorModelPrgWForm::RepeatStopped()
{
    // A repetition started by EchoRequest has ended, and the echo page has to leave its repeating
    // state as well.
    EchoListMapFrm->StopLekeres();
}

void THARTZorModelPrgWForm::ShowPageOfNode(QTreeWidgetItem* item)
{
    THARTZorGenericPrgWForm::ShowPageOfNode(item);
    // The base has already changed the page, so currentWidget is the new one. The level must be
    // above 17: at 17 nothing is read, at 18 the first visit starts the read.
    if (DevicePrgPageControl->currentWidget() == SpecialTabSheet && !SimulationSettingsGroupBox->isHidden()
        && !FSimParamsReadOnce && UserSecurityLevel() > 17) {
        FSimParamsReadOnce = true;
        SimModeRefreshParamValuesFromDevGomb->click();
    }
}

// Buttons ------------------------------------------------------------------------------------

bool THARTZorModelPrgWForm::StartModelBatch(TSystemStatus status)
{
    return StartBatch(status);
}

void THARTZorModelPrgWForm::SimModeRefreshParamValuesClick()
{
    if (THART_ZorModelEngine* e = ModelEngine(); e && e->PrepareReadSimulationParameters())
        StartModelBatch(sys_stat_ReadSettings);
}

void THARTZorModelPrgWForm::SimulationModeOnClick()
{
    THART_ZorModelEngine* e = ModelEngine();
    if (!e)
        return;
    TSzimulaciosSettingsFrame* f = SzimulaciosSettingsFrm;
    // With no simulation mode chosen there is nothing to activate, so the user is told and no
    // batch is prepared. Leaving the simulation is the task of SimulationModeOffClick.
    if (!f->IsSimModeOn()) {
        ShowHeld(mk_Warning, tr("Select the appropriate simulation mode!"));
        return;
    }
    if (e->PrepareEnterExitSimulationMode(uint16_t(f->SimMode()), uint16_t(f->SimCycleTime()), float(f->SimLowerValue()),
                                          float(f->SimUpperValue()), uint16_t(f->SimOverAllTime())))
        StartModelBatch(sys_stat_SendSettings);
}

void THARTZorModelPrgWForm::SimulationModeOffClick()
{
    if (THART_ZorModelEngine* e = ModelEngine(); e && e->PrepareExitSimulationMode())
        StartModelBatch(sys_stat_SendSettings);
}

void THARTZorModelPrgWForm::RefreshThresholdSettingsClick()
{
    if (THART_ZorModelEngine* e = ModelEngine(); e && e->PrepareReadTresholdCurveDescriptorInfo())
        StartModelBatch(sys_stat_ReadSettings);
}

// Serves the button on the threshold page and the apply request of the echo page alike. It ends in
// one of three ways: a warning that the settings were never read, a started batch, or the reason
// why the check refused them.
void THARTZorModelPrgWForm::SendThresholdSettingsClick()
{
    THART_ZorModelEngine* e = ModelEngine();
    if (!e)
        return;
    // Settings never read hold no values of the device's: their check would blame a made-up one.
    if (TEchoInfoStorageHolder* h = e->EchoInfoStorageHolder(); !h || !h->ThresholdCurveKnown()) {
        ShowHeld(mk_Warning, ZorThresholdSettingsUnreadText());
        return;
    }
    // LastDescriptorWriteCheck belongs to the Prepare call just made, so its text must be fetched
    // before anything else prepares a write.
    if (e->PrepareWriteTresholdCurveDescriptorInfo())
        StartModelBatch(sys_stat_SendSettings);
    else // a Send that sends nothing says why
        ShowHeld(mk_Warning, ZorThresholdSettingsNotSentText(e->LastDescriptorWriteCheck().Text()));
}

void THARTZorModelPrgWForm::ResetThresholdSettingsClick()
{
    THART_ZorModelEngine* e = ModelEngine();
    // The engine is tested first, so no question appears when nothing could be sent. The
    // confirmation is asked for mode 10 at the service level, not at the level the window stands
    // at.
    if (!e || !ZorConfirmFactoryReset(this, 10, kZorServiceUserLevel))
        return;
    if (e->PrepareFactoryResetWithOverwriteUserThresholdWithCalTh())
        StartModelBatch(sys_stat_SendSettings);
}

void THARTZorModelPrgWForm::SendFactoryResetClick()
{
    THART_ZorModelEngine* e = ModelEngine();
    if (!e || FactoryResetModeValasztoComboBox->currentIndex() < 0)
        return;
    const int mode = FactoryResetModeValasztoComboBox->CaptionValueInInteger();
    // The mode is sent as one byte. Without this test a value of 256 would turn into 0 in the cast
    // and select a different reset.
    if (mode < 0 || mode > 255)
        return;
    // The confirmation may run its own event loop, in which the network object can be deleted.
    // QPointer then turns null, so EndHold is not called on a dead object. While it lives, the
    // hold is released on either answer and before the batch is started.
    QPointer<TBaseHARTNetwork> net(Network());
    if (net)
        net->BeginHold();
    const bool confirmed = ZorConfirmFactoryReset(this, uint8_t(mode), UserSecurityLevel());
    if (net)
        net->EndHold();
    if (confirmed && e->PreapreFactoryResetWithOnlyMode(uint8_t(mode)))
        StartModelBatch(sys_stat_SendSettings);
}

void THARTZorModelPrgWForm::ClearTOT1Click()
{
    THART_ZorModelEngine* e = ModelEngine();
    // The group is hidden for models without a totalizer; the trait is tested here too, so the
    // batch cannot be started for them by another path.
    if (!e || !FTraits.HasTotalizer)
        return;
    // No is the preselected answer, so pressing Enter at once deletes nothing. The password is
    // asked only after a Yes, and the network and the engine are touched only after both.
    if (AskHeld(mk_Warning, tr("Really delete the value TOT1?"), mb_Yes | mb_No, mb_No) != mb_Yes)
        return;
    if (!PasswordCheck())
        return;
    if (Network())
        Network()->ClearDetectAndBacthcmdIndex();
    if (e->PrepareTOT1ClearBatch())
        StartModelBatch(sys_stat_SendSettings);
}

void THARTZorModelPrgWForm::LoadThresholdSettingsFromFileClick()
{
    THART_ZorModelEngine* e = ModelEngine();
    TEchoInfoStorageHolder* h = e ? e->EchoInfoStorageHolder() : nullptr;
    if (!h)
        return;
    QFileDialog dialog(this, ZorThresholdSettingsOpenTitle());
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setNameFilter(ZorThresholdSettingsFileFilter());
    dialog.setDefaultSuffix(QStringLiteral("ths"));
    if (MessageService().ExecForm(&dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    const QString name = dialog.selectedFiles().first();
    // A result of 0 counts as a failure just like a negative one, and the user gets the file name
    // with the storage's error text.
    if (h->LoadOnlyThresholdDescriptorSettingsValuesFromFile(name, false) <= 0)
        ShowHeld(mk_Error, ZorThresholdSettingsLoadFailedText(name, h->ThresholdLoadErrorText()));
    // Done after a failed load too: the lists then ask ThresholdCurveKnown again and show whatever
    // state the storage is in.
    MainThresholdSettingsLV->Model()->ValuesKnownChanged();
    MaskThresholdSettingsLV->Model()->ValuesKnownChanged();
}

void THARTZorModelPrgWForm::SaveThresholdSettingsToFileClick()
{
    THART_ZorModelEngine* e = ModelEngine();
    TEchoInfoStorageHolder* h = e ? e->EchoInfoStorageHolder() : nullptr;
    if (!h)
        return;
    // The run below gets its three steps as functions: choosing a name, saving, and fetching the
    // error text. A cancelled dialog or an empty selection returns false and leaves name as it
    // was.
    const auto choose = [this](QString& name) {
        QFileDialog dialog(this, ZorThresholdSettingsSaveTitle());
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        // Qt's own question about an existing file is switched off; whether to replace one is
        // passed to save through its overwrite argument.
        dialog.setOption(QFileDialog::DontConfirmOverwrite);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setNameFilter(ZorThresholdSettingsFileFilter());
        if (MessageService().ExecForm(&dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return false;
        name = dialog.selectedFiles().first();
        return true;
    };
    const auto save = [h](const QString& name, bool overwrite) {
        return int(h->SaveToFileOnlyUserThresholdDescriptorSettings(name, overwrite, true));
    };
    ZorSaveThresholdSettingsRun(this, choose, save, [h] { return h->LastSaveErrorText(); });
}

void THARTZorModelPrgWForm::StoreEchoValue(int number, double value)
{
    // The page gives the value in its own terms, so it is first turned into the number the list
    // shows for this parameter.
    const double shown = ZorShownParamValueOf(Items(), number, value);
    // As a basic box's value: the list holds it (refused, with the reason,
    // where the model's limits refuse it), then every page shows what it took.
    TRealParamItem* real = FParameterHolderV3->Parameters()->RealParameterItems()->GetItemByParamNumberID(number);
    // Parameters the model knows are entered there, and the return keeps them from being stored a
    // second time. The others go straight into the list, and ParametersChanged runs only if the
    // list took the value.
    if (TBaseParamItem* item = real ? real->Parameter() : nullptr) {
        TTypedItemValue typed;
        typed.Number = shown;
        FParameterHolderV3->PutTypedValue(item, typed);
        return;
    }
    if (ZorSetParameterValueATDigit(Items(), number, 0, float(shown)))
        ParametersChanged();
}

void THARTZorModelPrgWForm::ApplyFromEchoPage()
{
    // Without a change the user is told so, instead of a send that does nothing. Otherwise every
    // pending change of the window goes out, not just the values of the echo page.
    if (!IsAnyDevSettingsChanged()) {
        ShowHeld(mk_Warning, EchoRequestRefusalText(TEchoRequestRefusal::NothingToSend));
        return;
    }
    SendEveryChange();
}

void THARTZorModelPrgWForm::ApplySendPlan(const TPrgSendPlan& plan)
{
    // The base turns the plan into the engine's batch. The reads below are added to that same
    // batch afterwards, so they run after the writes and bring back the results.
    THARTZorGenericPrgWForm::ApplySendPlan(plan);
    // The threshold offsets move the device's curve: it is read back after them.
    THART_ZorModelEngine* e = ModelEngine();
    bool offsets = false;
    for (const TPrgSendBatch& b : plan.Batches())
        for (const TZorSendParam& p : b.Parameters)
            offsets = offsets || p.Number == 34 || p.Number == 35;
    // An empty batch list means that nothing is going to be written, and a read on its own would
    // make no sense here. The same test guards the parameters read again below.
    if (e && offsets && !e->IsBatchListEmpty())
        e->AddBatchTo_ReadTresholdCurveDescriptorInfo();
    // A value that sets other parameters' unit on the device (P01, P02): they
    // are read back in the same run, so no page shows, takes or writes them
    // in a unit the device no longer holds them in. One written here answers
    // with its unit itself.
    std::set<int> written, again;
    for (const TPrgSendBatch& b : plan.Batches())
        for (const TZorSendParam& p : b.Parameters) {
            written.insert(p.Number);
            for (int n : ZorParamsWithUnitSetBy(*FParameterHolderV3, p.Number))
                again.insert(n);
        }
    std::vector<int> read;
    // Suppose P01 sets the unit of 10 and 11, and the plan writes P01 and 10: again is {10, 11},
    // written is {1, 10}, and 11 is left to read. set_difference needs sorted input, which
    // std::set provides, and a parameter named by several writes is read once.
    std::set_difference(again.begin(), again.end(), written.begin(), written.end(), std::back_inserter(read));
    if (e && !read.empty() && !e->IsBatchListEmpty())
        e->AddBatchTo_ReadParamsAgain(read);
}

void THARTZorModelPrgWForm::EchoRequest(int code)
{
    THART_ZorModelEngine* e = ModelEngine();
    TBaseHARTNetwork* net = Network();
    if (!e || !net)
        return;
    // Code 0 just ends the repetition and prepares nothing, so a batch list already in the engine
    // is left alone here.
    if (code == 0) {
        net->StopAutoTimerRepeatMode();
        return;
    }
    bool built = false;
    if (code == 1 || code == 2) {
        // The user's sweep edit mode changes the repeated read only in the third argument: with it
        // on, code 2 passes false there and code 1 true; with it off both pass true. The mode
        // itself is passed on as the fourth.
        const bool edit = e->SweepControlDataSettings()->UserSweepControlSettings()->EditModeEnabled();
        built = e->PrepareReadSupportedEchoListAndMapsReadBatch(true, code == 1, !(edit && code == 2), edit, true);
    } else if (code == 101 || code == 102) {
        e->PrepareEchoListOnlyReadBatch();
        built = true;
    }
    // Nothing is started for an unknown code or when the engine could not put the read together.
    if (!built)
        return;
    if (code == 1 || code == 101) {
        StartModelBatch(sys_stat_ReadingDeviceData);
        return;
    }
    // At least one second lies between reads. The limit is applied before the cast: a setting of
    // -5 gives 1, whereas cast directly it would become 4294967291.
    const uint32_t seconds = uint32_t(std::max(1, EchoListMapFrm->AutoRefreshTimeValue()));
    // If the repetition does not start, the prepared batch is removed, so it is not left in the
    // engine for a later run.
    if (net->StartSingleBatchCommandListAutoTimerRepeatMode(DevIndex(), seconds, sys_stat_ReadingDeviceData) != nsr_Started)
        e->ClearBatchList();
}
