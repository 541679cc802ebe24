/*
 * Checks and shows a parameter file against the built-in list of its model, with no device
 * connected. While a file loads, the identity read from it picks a model node, UseDevice hands
 * that node to the editor, and FileLoadEnded keeps it or puts the earlier one back. A choice by
 * hand goes through ApplyModelChoice to the same UseDevice and switches the automatic choice off
 * until it is applied again. FMyAktDevice owns the node the editor works on, so the editor is
 * moved to another node, or to none, before the old one is freed. The free functions at the end
 * open this viewer or run the plain editor on a caller's node.
 */
#include "files/DeviceParameterEditorViewerForm.h"

#include "core/HARTDeviceCodes.h"
#include "core/MessageService.h"
#include "devices/DevZorModelNode.h"
#include "devices/DeviceModels.h"
#include "devices/ZorModelPrgRules.h"
#include "devices/ZorModelValueNames.h"
#include "files/ParameterListFrame.h"
#include "files/ParameterEditorLaunch.h"
#include "hart/DeviceIdentData.h"
#include "windows/DeviceHozzaferesForm.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>

#include <algorithm>

TDeviceParameterEditorViewerForm::TDeviceParameterEditorViewerForm(QWidget* owner)
    : TDeviceParameterEditorForm(owner, nullptr)
    , FValueNames(std::make_unique<TZorModelValueNames>())
{
    setObjectName(QStringLiteral("DeviceParameterEditorViewerForm"));
    setWindowTitle(tr("Device parameter Editor and Viewer"));
    FQuickMode = true;
    SetDownloadModeEnabled(false);
    // A file's values are taken as the programming window takes them, by the
    // units of the model's list: a value no conversion brings into its
    // parameter's unit is marked with the window's reason. Only where no list
    // says a device's unit (the primary value's, which P01 chooses) does the
    // file's unit stand, as its device held it: a unit of a quantity P01 can
    // choose, never seconds or a code of no unit.
    SaveAndLoader()->SetFileUnitStands([](int number, uint8_t unitCode) {
        return ZorParamInPrimaryValueUnit(number) && ZorPrimaryValueMayBeIn(unitCode);
    });
    // The handler already in place is copied into the lambda before the slot is overwritten, so it
    // still runs, and runs before the units are put back.
    SaveAndLoader()->OnFileReadWhole = [this, readWhole = SaveAndLoader()->OnFileReadWhole](TObject* sender) {
        if (readWhole)
            readWhole(sender);
        ModelUnitsBack();
    };
    // A value the model's pages name shows by that name, as the programming window shows it.
    ParameterListFrame()->Rows()->ValueNameOf = [this](const TParameterItem& item) { return ModelValueName(item); };
    DeviceType_ComboBox->clear();
    // The data value -1 marks the automatic choice, and ApplyModelChoice tells it from a type code
    // by its sign. It has to stay at index 0, because other methods select it by that index.
    DeviceType_ComboBox->addItem(tr("Automatic device model selection"), -1);
    // Codes 0 to 255 are tried one by one. A served model that this loop did not list is added by
    // the next one, where findData keeps a type from appearing twice.
    for (int code = 0; code < 256; ++code)
        if (IsZorDeviceTypeID(uint16_t(code), hartcodes::kMakerManufacturerCode))
            DeviceType_ComboBox->addItem(GetDeviceTypeStrByID(uint16_t(code), hartcodes::kMakerManufacturerCode), code);
    // The models this program serves have their own parameter lists.
    for (const TZorDeviceModel& m : ZorDeviceModels())
        if (DeviceType_ComboBox->findData(int(m.DevTypeID)) < 0)
            DeviceType_ComboBox->addItem(QString::fromLatin1(m.Name), int(m.DevTypeID));
    DeviceType_ComboBox->setCurrentIndex(0);
    // Every choice shows whole ("Automatic device model selection"); the window widens for it.
    DeviceType_ComboBox->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    DeviceType_ComboBox->setMinimumWidth(DeviceType_ComboBox->sizeHint().width());
    // The window only grows here: a width of 400 with a hint of 520 becomes 520, with a hint of
    // 300 it stays 400.
    resize(std::max(width(), minimumSizeHint().width()), height());
    // The signal also fires when code moves the index, not only on a user's pick, so
    // ShowDeviceType turns Apply off again after it has gone back to the automatic entry.
    connect(DeviceType_ComboBox, &QComboBox::currentIndexChanged, this, [this] {
        if (FUserSelectDeviceTypeEnabled)
            ApplyGomb->setEnabled(true);
    });
    connect(ApplyGomb, &QPushButton::clicked, this, &TDeviceParameterEditorViewerForm::ApplyModelChoice);
}

TDeviceParameterEditorViewerForm::~TDeviceParameterEditorViewerForm()
{
    // The callback uses this object and FValueNames, and the node dies with FMyAktDevice, both
    // before the base destructor runs. The list and the editor must let go of them while they
    // still exist.
    ParameterListFrame()->Rows()->ValueNameOf = nullptr;
    SetDevice(nullptr);
}

QString TDeviceParameterEditorViewerForm::ModelValueName(const TParameterItem& item)
{
    // The model of the device object the list belongs to; none without one.
    const TDev_HartGeneric* device = FMyAktDevice.get();
    const TDeviceIdentData* ident = device && device->DeviceHARTEngine() ? device->DeviceHARTEngine()->DeviceIdentData() : nullptr;
    // The type is set anew for each value, so the names follow a change of model without a
    // separate notice. With no device the type is -1.
    FValueNames->UseDeviceType(ident ? int(ident->TypeID()) : -1);
    return FValueNames->NameOf(item);
}

// Null has two causes: another manufacturer, or a node whose Setup failed. A maker's type without
// an entry in the model table is no such case, as it gets the generic node.
std::unique_ptr<TDev_HartGeneric> TDeviceParameterEditorViewerForm::CreateModelNode(uint16_t factoryID, uint16_t typeID)
{
    if (factoryID != hartcodes::kMakerManufacturerCode)
        return nullptr;
    std::unique_ptr<TDev_HartGeneric> node;
    if (const TZorDeviceModel* model = ZorDeviceModelByType(typeID))
        node = model->CreateNode(nullptr, -1, -1, false);
    else
        node = std::make_unique<TDev_HartZorGeneric>(nullptr, -1, -1);
    if (!node->Setup())
        return nullptr;
    return node;
}

// Takes over the node and makes it the editor's device; null leaves the editor without one. A null
// identity keeps the identity the node already has.
void TDeviceParameterEditorViewerForm::UseDevice(std::unique_ptr<TDev_HartGeneric> device,
                                                 const TDeviceIdentData* identity)
{
    // The identity goes in before SetDevice, so the editor never gets the node without it.
    if (device && identity && device->DeviceHARTEngine())
        device->DeviceHARTEngine()->DeviceIdentData()->Assign(identity);
    SetDevice(device.get());
    // Only the first node replaced during a load is set aside: if A gives way to B and B to C, A
    // is kept and B is freed. An optional that holds a null pointer means there was no node before
    // the load, while an empty one means nothing was replaced.
    if (FLoadInProgress && !FDeviceBeforeLoad)
        FDeviceBeforeLoad = std::move(FMyAktDevice);
    FMyAktDevice = std::move(device); // the previous one goes only after the editor let it go
}

void TDeviceParameterEditorViewerForm::ModelUnitsBack()
{
    TDev_HartGeneric* device = FMyAktDevice.get();
    if (!device || !device->DeviceParameterHolder() || !device->DeviceHARTEngine())
        return;
    const TDeviceIdentData* ident = device->DeviceHARTEngine()->DeviceIdentData();
    // A fresh object of the model holds the list's own units.
    const std::unique_ptr<TDev_HartGeneric> model = CreateModelNode(ident->FactoryID(), ident->TypeID());
    if (!model || !model->DeviceParameterHolder())
        return;
    TParameterItems* items = device->DeviceParameterHolder()->Parameters();
    const TParameterItems* own = model->DeviceParameterHolder()->Parameters();
    // Items are paired by parameter number, not by position, and one without a partner in the
    // fresh list keeps its unit. The fresh node must live until the loop ends, since own points
    // into it.
    for (int i = 0; i < items->Count(); ++i) {
        TParameterItem* it = items->GetItem(i);
        if (const TParameterItem* o = own->GetItemByPID(it->ParameterNumberID())) {
            it->SetValueUnitDim(o->ValueUnitDim());
            it->SetValueUnitDimCode(o->ValueUnitDimCode());
        }
    }
}

void TDeviceParameterEditorViewerForm::FileLoadEnded(bool taken)
{
    // Cleared before UseDevice is called below, which would otherwise set the refused node aside
    // as if another load had replaced it.
    FLoadInProgress = false;
    if (!FDeviceBeforeLoad)
        return;
    // When the file is taken, this local frees the earlier node on return. When it is refused, the
    // node goes back with its own identity, and a null one restores the state without a device.
    std::unique_ptr<TDev_HartGeneric> before = std::move(*FDeviceBeforeLoad);
    FDeviceBeforeLoad.reset();
    if (!taken)
        UseDevice(std::move(before), nullptr);
}

void TDeviceParameterEditorViewerForm::ShowDeviceType(const TDeviceIdentData* identity)
{
    // In automatic mode the box stays on its first entry whatever the identity says; the model
    // found is not selected in it.
    if (FAutomatikusKeszulekValasztas) {
        DeviceType_ComboBox->setCurrentIndex(0);
        ApplyGomb->setEnabled(false);
        return;
    }
    const bool known = identity && IsZorDeviceTypeID(identity->TypeID(), identity->FactoryID());
    // A type that has no entry gives -1, which leaves the box blank, and so does a missing
    // identity.
    DeviceType_ComboBox->setCurrentIndex(identity ? DeviceType_ComboBox->findData(int(identity->TypeID())) : -1);
    if (!known && DeviceType_ComboBox->currentIndex() <= 0)
        DeviceType_ComboBox->setCurrentIndex(-1);
}

void TDeviceParameterEditorViewerForm::LoadedDeviceInfo(const TDeviceIdentData* loaded)
{
    TDeviceParameterEditorForm::LoadedDeviceInfo(loaded);
    if (!FAutomatikusKeszulekValasztas || !loaded)
        return;
    TDev_HartGeneric* current = FMyAktDevice.get();
    const TDeviceIdentData* ident = current && current->DeviceHARTEngine() ? current->DeviceHARTEngine()->DeviceIdentData() : nullptr;
    // A node of the same manufacturer and type is kept, so loading a second file of one model does
    // not build its list again.
    if (ident && ident->FactoryID() == loaded->FactoryID() && ident->TypeID() == loaded->TypeID())
        return;
    // The wait window is hidden only if it was shown here; one that was already up belongs to the
    // caller and must stay.
    const bool waitShown = !FWaitProgressForm->isVisible();
    if (waitShown) {
        FWaitProgressForm->SetMessageTitle(tr("Loading device type..."));
        FWaitProgressForm->SetProgressBarState(0, false);
        FWaitProgressForm->Show();
    }
    // For an identity CreateModelNode does not serve this passes null, and the editor is then left
    // without a device.
    UseDevice(CreateModelNode(loaded->FactoryID(), loaded->TypeID()), loaded);
    if (waitShown)
        FWaitProgressForm->hide();
}

void TDeviceParameterEditorViewerForm::LoadingDeviceInfoMatching(const TDeviceIdentData* selected,
                                                                 const TDeviceIdentData* loaded, bool& match)
{
    // A partner-labelled file of some models fits the maker's list and back.
    if (match || !selected || !loaded)
        return;
    // This can only turn a refusal into a match. The types must be equal, both sides must be maker
    // or partner, and the model must allow it; a type missing from the model table stays refused.
    const TZorDeviceModel* model = ZorDeviceModelByType(selected->TypeID());
    match = hartcodes::IsMakerOrPartner(selected->FactoryID()) && hartcodes::IsMakerOrPartner(loaded->FactoryID())
        && selected->TypeID() == loaded->TypeID() && model && model->PartnerFilesFit;
}

int TDeviceParameterEditorViewerForm::LoadFromFile(bool, const QString& aFileName)
{
    if (aFileName.isEmpty())
        return 0;
    SetDownloadModeEnabled(false);
    // The name has to be set first, because LoadParametersFromFile takes no argument.
    SetFileToLoad(aFileName);
    const bool applied = LoadParametersFromFile();
    // The condition is applied or AnyError together, so a file that was read but has errors also
    // gives 1.
    return applied || AnyError() ? 1 : 0;
}

void TDeviceParameterEditorViewerForm::SetUserSelectDeviceTypeEnabled(bool value)
{
    FUserSelectDeviceTypeEnabled = value;
    DeviceType_ComboBox->setEnabled(value);
    ApplyGomb->setVisible(value);
    if (value)
        return;
    ApplyGomb->setEnabled(false);
    // A model chosen by hand must not outlast the right to choose, so the automatic entry is
    // applied as if by the button, which also drops the chosen node.
    if (FChosenByHand) {
        DeviceType_ComboBox->setCurrentIndex(0);
        ApplyModelChoice();
    }
}

void TDeviceParameterEditorViewerForm::ApplyModelChoice()
{
    // A blank box has no valid data and counts as -1, the automatic choice.
    const int code = DeviceType_ComboBox->currentData().isValid() ? DeviceType_ComboBox->currentData().toInt() : -1;
    if (code >= 0) {
        // With this off, LoadedDeviceInfo returns early, so a file of another model no longer
        // replaces the chosen node.
        FAutomatikusKeszulekValasztas = false;
        FChosenByHand = true;
        TDeviceIdentData ident;
        ident.SetFactoryID(hartcodes::kMakerManufacturerCode);
        ident.SetTypeID(uint16_t(code));
        UseDevice(CreateModelNode(hartcodes::kMakerManufacturerCode, uint16_t(code)), &ident);
        LoadedDeviceTypeShow(DeviceType_ComboBox->currentText(), true);
    } else {
        FAutomatikusKeszulekValasztas = true;
        FChosenByHand = false;
        UseDevice(nullptr, nullptr);
        LoadedDeviceTypeShow(QStringLiteral("-"), true);
    }
    ApplyGomb->setEnabled(false);
}

// ---------------------------------------------------------------- entry points

void OpenParameterFileViewer(QWidget* parent, const QString& path)
{
    // One viewer serves all calls, and while it lives a later call's parent is not used. QPointer
    // turns null when the window is destroyed, so the next call builds a new one.
    static QPointer<TDeviceParameterEditorViewerForm> viewer;
    if (!viewer) {
        viewer = new TDeviceParameterEditorViewerForm(parent);
        // Without a window to own it, it goes when it is closed.
        if (!parent)
            viewer->setAttribute(Qt::WA_DeleteOnClose);
    }
    if (!path.isEmpty())
        viewer->LoadFromFile(false, path);
    viewer->show();
    viewer->raise();
    viewer->activateWindow();
}

void LoadSaveDeviceSettings(QWidget* parent, TDev_HartGeneric& node, bool save)
{
    TDeviceParameterEditorForm editor(parent, &node);
    if (save) {
        // An empty name ends the save without writing anything.
        const QString name = editor.ShowSaveDialogAndGetSaveFileName();
        if (!name.isEmpty())
            editor.SaveToFile(name);
        return;
    }
    editor.LoadFromFile(true, QString());
}

bool LoadDeviceSettingsIntoTable(QWidget* parent, TDev_HartGeneric& node, uint8_t userLevel)
{
    TDeviceParameterEditorForm editor(parent, &node);
    // The editor lives only until this function returns, so its options have to be set before the
    // load.
    editor.SetExitOnApplyComplete(true);
    editor.SetUserSecurityLevel(userLevel);
    return editor.LoadFromFile(false, QString()) == 1;
}
