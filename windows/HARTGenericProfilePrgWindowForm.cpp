/*
 * Puts a second, basic set of pages beside the generic pages of a device programming window and
 * lets one tree serve both. SetBasicAdvancedMode stores the choice and ApplyProfileMode carries it
 * out: it remembers the node of the mode being left, rebuilds the tree and refreshes the fields.
 * Each tree item holds a node number under Qt::UserRole, which is matched with a page's Tag, and
 * ShowPageOfNode picks the page list by the mode flags. While FProfileModeOn is false no switch is
 * carried out and the base class shows the pages.
 */
#include "windows/HARTGenericProfilePrgWindowForm.h"

#include "core/MessageService.h"
#include "hart/DevGeneric.h"
#include "hart/HARTGeneric.h"
#include "hart/HARTNetwork.h"
#include "windows/UserSecurityLevelUnlockForm.h"

#include <QAction>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

THARTGenericProfilePrgWForm::THARTGenericProfilePrgWForm(THART_Generic* engine, TBaseHARTNetwork* network,
                                                         TParameterHolder* aParameterHolder, QWidget* parent)
    : THARTGenericPrgWForm(engine, network, aParameterHolder, parent)
{
    ProfileModeTabSheet = new QWidget;
    auto* pl = new QVBoxLayout(ProfileModeTabSheet);
    pl->setContentsMargins(0, 0, 0, 0);
    ProfileMode_BasicModePageControl = new QStackedWidget;
    pl->addWidget(ProfileMode_BasicModePageControl);
    AddPage(ProfileModeTabSheet, kProfileModePageCaption);
    // A negative Tag keeps the calibration page out of the tree, so it must be set before
    // BuildPageTree runs below. UserSecurityLevelChanged lifts it once the level allows the page.
    if (TPrgPage* cal = PageOf(CalibrationTabSheet))
        cal->Tag = -1;

    Action_LoadSettingsFromFile = new QAction(tr("Load from file..."), this);
    Action_LoadSettingsFromFile->setToolTip(tr("Load Settings from file"));
    Action_SaveSettingsToFile = new QAction(tr("Save to file..."), this);
    Action_SaveSettingsToFile->setToolTip(tr("Save Settings to file"));
    Action_SaveAllParameters = new QAction(tr("Save all parameters"), this);
    Action_SaveAllParameters->setToolTip(tr("Save all read parameters to a file"));
    Action_SaveAllParameters->setCheckable(true);

    ProfileModeSwitchButton = new QPushButton(tr("Advanced"));
    ProfileModeSwitchButton->setToolTip(tr("Switch between to the Advanced mode and the simplified mode settings (Basic)"));
    LoadDeviceSettingsFromFileGomb = new QPushButton(Action_LoadSettingsFromFile->text());
    LoadDeviceSettingsFromFileGomb->setToolTip(Action_LoadSettingsFromFile->toolTip());
    SaveDeviceSettingsToFileGomb = new QPushButton(Action_SaveSettingsToFile->text());
    SaveDeviceSettingsToFileGomb->setToolTip(Action_SaveSettingsToFile->toolTip());
    DownloadDeviceSettingsFromDeviceGomb = new QPushButton(tr("Refresh"));
    DownloadDeviceSettingsFromDeviceGomb->setToolTip(tr("Download the current settings (parameter values) from the device"));
    SaveAllParametersCheckBox = new QCheckBox(Action_SaveAllParameters->text());
    SaveAllParametersCheckBox->setToolTip(Action_SaveAllParameters->toolTip());
    QHBoxLayout* row = BottomRow();
    row->insertWidget(0, ProfileModeSwitchButton);
    row->insertWidget(1, LoadDeviceSettingsFromFileGomb);
    row->insertWidget(2, SaveDeviceSettingsToFileGomb);
    row->insertWidget(3, SaveAllParametersCheckBox);
    row->insertWidget(4, DownloadDeviceSettingsFromDeviceGomb);

    connect(ProfileModeSwitchButton, &QPushButton::clicked, this, &THARTGenericProfilePrgWForm::ProfileModeSwitchButtonClick);
    connect(LoadDeviceSettingsFromFileGomb, &QPushButton::clicked, Action_LoadSettingsFromFile, &QAction::trigger);
    connect(SaveDeviceSettingsToFileGomb, &QPushButton::clicked, Action_SaveSettingsToFile, &QAction::trigger);
    connect(Action_LoadSettingsFromFile, &QAction::triggered, this, [this] { LoadSettingsFromFile(); });
    connect(Action_SaveSettingsToFile, &QAction::triggered, this, [this] { SaveSettingsToFile(); });
    // Checkbox and action mirror each other; the loop ends because setChecked emits toggled only
    // when the state really changes.
    connect(SaveAllParametersCheckBox, &QCheckBox::toggled, Action_SaveAllParameters, &QAction::setChecked);
    connect(Action_SaveAllParameters, &QAction::toggled, SaveAllParametersCheckBox, &QCheckBox::setChecked);

    FLoadFile.OnBegin = [this] { DoBeginLoadFileUpdate(); };
    FLoadFile.OnEnd = [this] { DoEndLoadFileUpdate(); };
    ApplyFileActionsVisibility();
    SetRootElemTabSheetOn(false);
    FLastItemIndexATAdvancedMode = DevicePrgPageControl->currentIndex();
    FLastItemIndexATBasicMode = 1;
    BuildPageTree(1);
    ProfileModeSwitchButton->setVisible(false);
    SetDownloadDeviceSettingsButtonOn(false);
    SetDownloadDeviceSettingsButtonEnabled(false);
    ClearChangedDevSettings();
}

// Needs a THARTNetwork, an engine and a device under the engine's index; if one is missing the
// answer is false and the file controls stay hidden.
bool THARTGenericProfilePrgWForm::FileActionsVisible() const
{
    auto* net = dynamic_cast<THARTNetwork*>(Network());
    if (!net || !Engine())
        return false;
    TDev_HartGeneric* node = net->GetDevice_(Engine()->Index());
    return node && node->IsDevicePossibleSaveANDLoadSettings();
}

void THARTGenericProfilePrgWForm::ApplyFileActionsVisibility()
{
    const bool visible = FileActionsVisible();
    Action_LoadSettingsFromFile->setVisible(visible);
    Action_SaveSettingsToFile->setVisible(visible);
    // The buttons only trigger the actions and are not bound to them, so hiding an action does not
    // hide its button.
    LoadDeviceSettingsFromFileGomb->setVisible(visible);
    SaveDeviceSettingsToFileGomb->setVisible(visible);
    SaveAllParametersCheckBox->setVisible(visible);
}

// Stack and FBasicPages grow together, so the returned index fits both. A tag of 0 or more only
// means shown: BuildBasicTree overwrites it with the node number, and the page enters the tree at
// the next build.
int THARTGenericProfilePrgWForm::AddBasicPage(QWidget* page, const QString& caption, int tag, const QString& hint)
{
    ProfileMode_BasicModePageControl->addWidget(page);
    FBasicPages.push_back({page, caption, hint, tag});
    return int(FBasicPages.size()) - 1;
}

void THARTGenericProfilePrgWForm::SetProfileModeOn(bool on)
{
    if (on == FProfileModeOn)
        return;
    FProfileModeOn = on;
    // Overrides an earlier SetProfileModeSwitchVisible, so a caller who wants the switch hidden in
    // profile mode must say so after this call.
    SetProfileModeSwitchVisible(on);
    if (!on) {
        if (DevicePrgPageControl->currentWidget() == ProfileModeTabSheet)
            DevicePrgPageControl->setCurrentIndex(0);
        if (FBasicAdvancedMode) {
            // Back to the generic pages while the mode can still be applied.
            FProfileModeOn = true;
            SetBasicAdvancedMode(false);
            FProfileModeOn = false;
        }
    }
    // ApplyProfileMode may just have written the caption with the mode still raised, so it is made
    // again from the final flags.
    UpdateModeInCaption();
}

void THARTGenericProfilePrgWForm::SetBasicAdvancedMode(bool basic)
{
    FBasicAdvancedMode = basic;
    ApplyProfileMode();
}

void THARTGenericProfilePrgWForm::ProfileModeSwitchButtonClick()
{
    if (FProfileModeOn)
        SetBasicAdvancedMode(!FBasicAdvancedMode);
}

void THARTGenericProfilePrgWForm::SetProfileModeSwitchEnabled(bool on)
{
    FProfileSwitchEn = on;
    ProfileModeSwitchButton->setEnabled(on);
}

void THARTGenericProfilePrgWForm::SetProfileModeSwitchVisible(bool on)
{
    FProfileSwitchVisble = on;
    ProfileModeSwitchButton->setVisible(on);
}

void THARTGenericProfilePrgWForm::SetDownloadDeviceSettingsButtonOn(bool on)
{
    FDeviceSettingsDownloadGombVisible = on;
    DownloadDeviceSettingsFromDeviceGomb->setVisible(on);
}

void THARTGenericProfilePrgWForm::SetDownloadDeviceSettingsButtonEnabled(bool on)
{
    FDeviceSettingsDownloadGombEn = on;
    DownloadDeviceSettingsFromDeviceGomb->setEnabled(on);
}

void THARTGenericProfilePrgWForm::SetShowProfileModeStateInCaption(bool on)
{
    if (on == FShowModeStateInCaption)
        return;
    FShowModeStateInCaption = on;
    UpdateModeInCaption();
}

void THARTGenericProfilePrgWForm::UpdateModeInCaption()
{
    setWindowTitle(CaptionWithMode(windowTitle(), FProfileModeOn, FShowModeStateInCaption, FBasicAdvancedMode));
}

int THARTGenericProfilePrgWForm::RememberedTreeIndex(int fallback) const
{
    QTreeWidgetItem* item = DevicePrgTreeView->currentItem();
    const int index = item ? item->data(0, Qt::UserRole).toInt() : 0;
    // Groups as (root page on, or node not 0) ? index : fallback. With the root selected and its
    // page off, a basic stack standing at index 2 gives the fallback 3 that ApplyProfileMode
    // passes.
    return RootElemTabSheetOn() || index != 0 ? index : fallback;
}

void THARTGenericProfilePrgWForm::ApplyProfileMode()
{
    if (!FProfileModeOn)
        return;
    if (FBasicAdvancedMode) {
        ProfileModeSwitchButton->setText(tr("Advanced"));
        SetSendButtonVisible(true);
        // Must be read before BuildBasicTree clears the tree and before the page control moves to
        // the profile page, since that control's index is the fallback.
        FLastItemIndexATAdvancedMode = RememberedTreeIndex(DevicePrgPageControl->currentIndex());
        DevicePrgPageControl->setCurrentWidget(ProfileModeTabSheet);
        BuildBasicTree(FLastItemIndexATBasicMode);
        RefreshBasicModeFields();
    } else {
        ProfileModeSwitchButton->setText(tr("Basic"));
        // Stack indexes start at 0 and nodes at 1, hence the + 1; an empty stack has index -1 and
        // gives 0, the root.
        FLastItemIndexATBasicMode = RememberedTreeIndex(ProfileMode_BasicModePageControl->currentIndex() + 1);
        BuildPageTree(FLastItemIndexATAdvancedMode);
        RefreshAdvancedModeFields();
    }
    if (isVisible() && isEnabled())
        DevicePrgTreeView->setFocus();
    UpdateModeInCaption();
}

void THARTGenericProfilePrgWForm::BuildBasicTree(int selectNode)
{
    SetBuildingTree(true);
    DevicePrgTreeView->clear();
    // The root borrows the caption of the first generic page, so Pages() must not be empty here.
    auto* root = new QTreeWidgetItem(DevicePrgTreeView, QStringList(Pages().front().Caption));
    root->setData(0, Qt::UserRole, 0);
    QTreeWidgetItem* select = selectNode == 0 ? root : nullptr;
    int node = 0;
    // Shown pages are numbered without gaps: tags 0, -1, 0 become 1, -1, 2, so node 2 is the third
    // page. A selectNode beyond the last number matches no item, and then no page is chosen here.
    for (TPrgPage& p : FBasicPages) {
        if (p.Tag < 0) {
            p.Tag = -1;
            continue;
        }
        p.Tag = ++node;
        auto* item = new QTreeWidgetItem(root, QStringList(p.Caption));
        item->setData(0, Qt::UserRole, node);
        if (node == selectNode)
            select = item;
    }
    DevicePrgTreeView->expandAll();
    FitPageTreeWidth();
    SetBuildingTree(false);
    if (select) {
        DevicePrgTreeView->setCurrentItem(select);
        ShowPageOfNode(select);
    }
}

// The same node number names different pages in the two modes, so it has to be looked up in the
// list the present tree was built from.
void THARTGenericProfilePrgWForm::ShowPageOfNode(QTreeWidgetItem* item)
{
    if (!item || !FProfileModeOn || !FBasicAdvancedMode) {
        THARTGenericPrgWForm::ShowPageOfNode(item);
        return;
    }
    const int node = item->data(0, Qt::UserRole).toInt();
    if (node == 0) {
        if (RootElemTabSheetOn()) {
            DevicePrgPageControl->setCurrentIndex(0);
            SetTitleOfPage(Pages().front());
        }
        return;
    }
    // Choosing the root may have moved the outer control to its first page, so the profile page is
    // brought back before the inner stack is turned.
    DevicePrgPageControl->setCurrentWidget(ProfileModeTabSheet);
    for (const TPrgPage& p : FBasicPages) {
        if (p.Tag != node)
            continue;
        ProfileMode_BasicModePageControl->setCurrentWidget(p.Widget);
        SetTitleOfPage(p);
        return;
    }
}

void THARTGenericProfilePrgWForm::UserSecurityLevelChanged(uint8_t level)
{
    THARTGenericPrgWForm::UserSecurityLevelChanged(level);
    TPrgPage* cal = PageOf(CalibrationTabSheet);
    if (!cal)
        return;
    const bool allowed = CalibrationPageAllowed(level);
    // The sign of the Tag is the present state; a level that changes nothing for the calibration
    // page causes no rebuild and keeps the user's place in the tree.
    if (allowed == (cal->Tag >= 0))
        return;
    cal->Tag = allowed ? 0 : -1;
    // Adding or removing a page can shift the numbers of those behind it, so a remembered node
    // could name another page; the selection starts again at 1.
    FLastItemIndexATAdvancedMode = 1;
    BuildPageTree(1);
    // BuildPageTree filled the tree with the generic pages whatever the mode. In basic mode this
    // call brings the basic tree back; with profile mode off it does nothing.
    ApplyProfileMode();
}

void THARTGenericProfilePrgWForm::UpdateDeviceAllFields()
{
    THARTGenericPrgWForm::UpdateDeviceAllFields();
    if (FProfileModeOn && FBasicAdvancedMode)
        RefreshBasicModeFields();
}

bool THARTGenericProfilePrgWForm::ServiceLevelLogin()
{
    TUserSecurityLevelUnlockForm form(this, FPasswords);
    form.SetSuperUserEnabled(FPossible.SuperUser);
    form.SetCalUserEnabled(FPossible.CalUser);
    form.SetServiceUserEnabled(FPossible.ServiceUser);
    if (MessageService().ExecForm(&form) != 1)
        return false;
    SetUserSecurityLevel(form.UserSecurityLevel());
    return true;
}

void THARTGenericProfilePrgWForm::keyPressEvent(QKeyEvent* event)
{
    // An exact comparison, not a bit test: with Alt held as well, the keys do not count as the
    // login keys.
    const bool ctrlShift = event->modifiers() == (Qt::ControlModifier | Qt::ShiftModifier);
    if (ctrlShift && (event->key() == Qt::Key_F10 || event->key() == Qt::Key_U)) {
        if (FEnabledUserSecurityLevelChange && !FBasicAdvancedMode)
            ServiceLevelLogin();
        // Taken even when no login is allowed, so the keys reach neither the base class nor a
        // parent widget.
        event->accept();
        return;
    }
    THARTGenericPrgWForm::keyPressEvent(event);
}
