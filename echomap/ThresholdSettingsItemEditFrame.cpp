/*
 * Shows and edits one threshold point and four curve-wide parameters, and keeps both in step with
 * the objects behind them. Event links bring changes of the point to RefreshControls and changes
 * of the parameter items to RefreshInfoValues. In the other direction ControlChanged writes the
 * point at once, while a curve-wide edit is only noted in FTyped until StoreTyped hands it to the
 * host or ApplyToParamItemsTo writes it to the items. Two flags, FUpdateProgress and
 * FUpdateInfoParamsProgress, tell the program's own writes from the user's typing. Links have to
 * be taken off the old objects before the pointers are replaced.
 */
#include "echomap/ThresholdSettingsItemEditFrame.h"

#include "echomap/ThresholdEditSpinsView.h"

#include <QAction>
#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

using namespace thresholdpointedit;

namespace {

// Gives the address of the pointer, not the item, so a caller can also null the slot when its item
// dies. The index must be 0 to 5 and is not checked; FInfoLinks uses the same numbering, so slot 2
// (P34) belongs to FInfoLinks[2].
TEchoMapInfoParamItem** ItemSlot(TCurveWideParamItems& items, int i)
{
    TEchoMapInfoParamItem** entries[] = { &items.P04, &items.P05, &items.P34, &items.P35, &items.P4000, &items.P4001 };
    return entries[i];
}

} // namespace

TThresholdSettingsItemEditFrame::TThresholdSettingsItemEditFrame(QWidget* owner)
    : QWidget(owner)
    , FThresholdSettingsItemEventLink(std::make_unique<TThresholdSettingsItemEventLink>())
{
    setObjectName(QStringLiteral("ThresholdSettingsItemEditFrm"));
    FThresholdSettingsItemEventLink->OnChanged = [this](TObject*) { RefreshControls(); };
    FThresholdSettingsItemEventLink->OnEndUpdate = [this](TObject*) { RefreshControls(); };
    FThresholdSettingsItemEventLink->OnBeforeDestroy = [this](TObject*) {
        // The pointer goes first, because the two calls below decide by it: with null they show
        // the "not selected" text and no longer read the point that is being freed.
        FThresholdSettingsItem = nullptr;
        ShowPointPanels();
        RefreshControls();
    };
    for (int i = 0; i < 6; ++i) {
        FInfoLinks[i] = std::make_unique<TEchomapInfoParamItemEventLink>();
        FInfoLinks[i]->OnChanged = [this](TObject*) { RefreshInfoValues(); };
        // An emptied slot is skipped by LinkInfoItems, so a freed item is not unregistered later.
        // The index is captured by value because the loop variable is gone when the link fires.
        FInfoLinks[i]->OnBeforeDestroy = [this, i](TObject*) { *ItemSlot(FItems, i) = nullptr; };
    }
    // The three calls after this one work on the widgets, so the controls must exist by then.
    BuildControls();
    ShowPointPanels();
    RefreshControls();
    RefreshInfoValues();
}

// Both setters take the frame's links off objects that may live on, and the point also loses its
// selected mark. This has to happen in the body, while the links and the child widgets the setters
// refresh still exist.
TThresholdSettingsItemEditFrame::~TThresholdSettingsItemEditFrame()
{
    SetThresholdSettingsItem(nullptr);
    SetEchoInfoStorageHolder(nullptr);
}

void TThresholdSettingsItemEditFrame::BuildControls()
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);

    TopTopPanel = new QWidget(this);
    TopTopPanel->setObjectName(QStringLiteral("TopTopPanel"));
    auto* tt = new QGridLayout(TopTopPanel);
    tt->setContentsMargins(0, 0, 0, 0);
    NotSelectedLabel = new QLabel(tr("The threshold point to be edited is not selected! Please select the threshold "
                                     "point you want to edit."),
                                  TopTopPanel);
    NotSelectedLabel->setWordWrap(true);
    // Ten columns cover the whole row below: four caption and edit pairs take columns 0 to 7, the
    // Apply button column 8, and the stretch column 9.
    tt->addWidget(NotSelectedLabel, 0, 0, 1, 10);
    MainTHOffsetValueSPE = NewUnreadRealSpin(kCurveWide, TopTopPanel);
    MainTHOffsetValueSPE->setToolTip(
        tr("Push all \"main\" threshold points up or down according to the entered value by pressing the \"Apply\" button"));
    DevP04ParamValueSPE = NewUnreadRealSpin(kCurveWide, TopTopPanel);
    DevP04ParamValueSPE->setToolTip(tr("Max. measuring distance (P04)"));
    DevP05ParamValueSPE = NewUnreadRealSpin(kCurveWide, TopTopPanel);
    DevP05ParamValueSPE->setToolTip(tr("Max. measuring distance, Close-end blocking (P05)"));
    IntfMainTHOffsetValueSPE = NewUnreadRealSpin(kCurveWide, TopTopPanel);
    IntfMainTHOffsetCaption = new QLabel(tr("Intferface offset:"), TopTopPanel);
    MainTHOffsetValueApplyGomb = new QPushButton(tr("Apply"), TopTopPanel);
    int col = 0;
    // Places a caption and its edit in the next two columns. A label passed in is used in place of
    // a new one, which is how the interface offset keeps a caption that can be hidden with its
    // edit.
    const auto add = [&](const QString& caption, QWidget* edit, QLabel* label = nullptr) {
        tt->addWidget(label ? label : new QLabel(caption, TopTopPanel), 1, col++);
        tt->addWidget(edit, 1, col++);
    };
    add(tr("Threshold offset:"), MainTHOffsetValueSPE);
    add(tr("Max. Dist. (P04):"), DevP04ParamValueSPE);
    add(tr("Min. Dist. (P05):"), DevP05ParamValueSPE);
    add(QString(), IntfMainTHOffsetValueSPE, IntfMainTHOffsetCaption);
    tt->addWidget(MainTHOffsetValueApplyGomb, 1, col++);
    tt->setColumnStretch(col, 1);
    IntfMainTHOffsetValueSPE->setVisible(false);
    IntfMainTHOffsetCaption->setVisible(false);
    layout->addWidget(TopTopPanel);

    TopPanel1 = new QWidget(this);
    TopPanel1->setObjectName(QStringLiteral("TopPanel1"));
    // The point's name and switches on one row, the host's buttons on the next,
    // so the editor fits above the chart.
    auto* rows = new QVBoxLayout(TopPanel1);
    rows->setContentsMargins(0, 0, 0, 0);
    auto* p1 = new QHBoxLayout;
    rows->addLayout(p1);
    SelectedThresholdItemNameValueLabel = new QLabel(QStringLiteral("-"), TopPanel1);
    QFont bold = SelectedThresholdItemNameValueLabel->font();
    bold.setBold(true);
    SelectedThresholdItemNameValueLabel->setFont(bold);
    EnabledCheckBox = new QCheckBox(tr("Enabled"), TopPanel1);
    LockedOnCheckBox = new QCheckBox(tr("Locked"), TopPanel1);
    LockedOnCheckBox->setToolTip(tr("The specified item cannot be moved in any direction when it is locked."));
    p1->addWidget(new QLabel(tr("Selected threshold item:"), TopPanel1));
    p1->addWidget(SelectedThresholdItemNameValueLabel);
    p1->addWidget(EnabledCheckBox);
    p1->addWidget(LockedOnCheckBox);
    p1->addStretch(1);
    FButtonsLayout = new QHBoxLayout;
    // This stretch has to stay the last entry of the row; AddHostAction counts on it when it
    // inserts its buttons.
    FButtonsLayout->addStretch(1);
    rows->addLayout(FButtonsLayout);
    layout->addWidget(TopPanel1);

    TopPanel2 = new QWidget(this);
    TopPanel2->setObjectName(QStringLiteral("TopPanel2"));
    auto* p2 = new QHBoxLayout(TopPanel2);
    p2->setContentsMargins(0, 0, 0, 0);
    ADCValueSPE = NewThresholdIntSpin(kADCTyped, TopPanel2);
    DeviceADCValueLabel = new QLabel(TopPanel2);
    DeviceADCValueLabel->setObjectName(QStringLiteral("DeviceADCValueLabel"));
    DistanceSPE = NewThresholdRealSpin(kDistance, TopPanel2);
    DistWidthSPE = NewThresholdRealSpin(kWidth, TopPanel2);
    DistWidthCaption = new QLabel(tr("Width:"), TopPanel2);
    p2->addWidget(new QLabel(tr("ADC value:"), TopPanel2));
    p2->addWidget(ADCValueSPE);
    p2->addWidget(DeviceADCValueLabel);
    p2->addWidget(new QLabel(tr("Distance:"), TopPanel2));
    p2->addWidget(DistanceSPE);
    p2->addWidget(DistWidthCaption);
    p2->addWidget(DistWidthSPE);
    p2->addStretch(1);
    layout->addWidget(TopPanel2);

    TopPanel3 = new QWidget(this);
    TopPanel3->setObjectName(QStringLiteral("TopPanel3"));
    auto* p3 = new QHBoxLayout(TopPanel3);
    p3->setContentsMargins(0, 0, 0, 0);
    AmplitudeSPE = NewThresholdRealSpin(kAmplitude, TopPanel3);
    DistCoarseValueSPE = NewThresholdIntSpin(kCoarse, TopPanel3);
    WithCoarseValueSPE = NewThresholdIntSpin(kCoarse, TopPanel3);
    WithCoarseCaption = new QLabel(tr("Width coarse:"), TopPanel3);
    p3->addWidget(new QLabel(tr("Amplitude:"), TopPanel3));
    p3->addWidget(AmplitudeSPE);
    p3->addWidget(new QLabel(tr("Dist coarse:"), TopPanel3));
    p3->addWidget(DistCoarseValueSPE);
    p3->addWidget(WithCoarseCaption);
    p3->addWidget(WithCoarseValueSPE);
    p3->addStretch(1);
    layout->addWidget(TopPanel3);

    // Connected only after the controls were created with their ranges, so setting them up does
    // not run ControlChanged.
    for (QSpinBox* s : { ADCValueSPE, DistCoarseValueSPE, WithCoarseValueSPE })
        connect(s, &QSpinBox::valueChanged, this, [this] { ControlChanged(); });
    for (QDoubleSpinBox* s : { DistanceSPE, DistWidthSPE, AmplitudeSPE })
        connect(s, &QDoubleSpinBox::valueChanged, this, [this] { ControlChanged(); });
    for (QCheckBox* c : { EnabledCheckBox, LockedOnCheckBox })
        connect(c, &QCheckBox::toggled, this, [this] { ControlChanged(); });
    // What the user types is sent even when the device never gave the value.
    const std::pair<QDoubleSpinBox*, bool TCurveWideTyped::*> typedEdits[] = {
        { DevP04ParamValueSPE, &TCurveWideTyped::MaxDistance },
        { DevP05ParamValueSPE, &TCurveWideTyped::MinDistance },
        { MainTHOffsetValueSPE, &TCurveWideTyped::MainOffset },
        { IntfMainTHOffsetValueSPE, &TCurveWideTyped::InterfaceOffset },
    };
    for (const auto& edit : typedEdits) {
        // Named apart: clang 14 takes no structured binding into a capture.
        QDoubleSpinBox* spin = edit.first;
        // A pointer to the member of FTyped that belongs to this edit, so one pair of handlers
        // serves all four edits.
        bool TCurveWideTyped::*flag = edit.second;
        connect(spin, &QDoubleSpinBox::valueChanged, this, [this, flag] {
            if (!FUpdateInfoParamsProgress)
                FTyped.*flag = true;
        });
        // Typing only sets the flag; the value goes to the host when the edit is finished, so
        // half-typed numbers are not stored.
        connect(spin, &QDoubleSpinBox::editingFinished, this, [this, flag] { StoreTyped(flag); });
    }
    ApplyOffsetEnables();
}

// Takes the widest of the four rows and adds the margins of the frame and its layout. A layout
// leaves hidden widgets out of its size hint, so a hidden interface offset is added by hand; the
// addition goes on the widest row, whichever that is.
int TThresholdSettingsItemEditFrame::WidestRowWidth(bool withInterfaceOffset) const
{
    // Rows hidden now count too: a selected point shows them; so does the
    // interface offset a window with an interface threshold shows.
    int width = 0;
    for (const QWidget* row : { TopTopPanel, TopPanel1, TopPanel2, TopPanel3 })
        width = std::max(width, row->sizeHint().width());
    if (withInterfaceOffset && IntfMainTHOffsetValueSPE->isHidden())
        width += IntfMainTHOffsetCaption->sizeHint().width() + IntfMainTHOffsetValueSPE->sizeHint().width() + 12;
    const QMargins m = contentsMargins() + layout()->contentsMargins();
    return width + m.left() + m.right();
}

// Makes a button that triggers the action and follows its text, enabled state and visibility. The
// button sits on TopPanel1 and is therefore seen only while a point is selected. A null action
// gives null. The button is the context of the second connection, so that one ends with the
// button.
QPushButton* TThresholdSettingsItemEditFrame::AddHostAction(QAction* action)
{
    if (!action)
        return nullptr;
    auto* button = new QPushButton(action->text(), TopPanel1);
    connect(button, &QPushButton::clicked, action, &QAction::trigger);
    connect(action, &QAction::changed, button, [button, action] {
        button->setText(action->text());
        button->setEnabled(action->isEnabled());
        button->setVisible(action->isVisible());
    });
    button->setEnabled(action->isEnabled());
    // Inserts in front of the closing stretch. The first button finds a count of 1 and goes to
    // index 0, the second finds 2 and goes to index 1, so buttons keep the order in which they
    // were added.
    FButtonsLayout->insertWidget(FButtonsLayout->count() - 1, button);
    return button;
}

void TThresholdSettingsItemEditFrame::SetEditAllFieldsEnabled(bool on)
{
    FEditAllFieldsEnabled = on;
    ShowPointPanels();
}

void TThresholdSettingsItemEditFrame::ShowPointPanels()
{
    const bool point = FThresholdSettingsItem != nullptr;
    NotSelectedLabel->setVisible(!point);
    TopPanel1->setVisible(point);
    TopPanel2->setVisible(point);
    TopPanel3->setVisible(point && FEditAllFieldsEnabled);
}

// Moves the link and the selected mark from the old point to the new one; null means no point. The
// same point again returns early, so it is neither linked twice nor deselected and selected again.
void TThresholdSettingsItemEditFrame::SetThresholdSettingsItem(TThresholdSettingsItem* item)
{
    if (item == FThresholdSettingsItem)
        return;
    if (FThresholdSettingsItem) {
        // The link comes off before the mark is cleared, so a change reported by the old point no
        // longer reaches this frame.
        FThresholdSettingsItem->UnRegisterLink(FThresholdSettingsItemEventLink.get());
        FThresholdSettingsItem->SetSelected(false);
    }
    // Set before the new point is linked, because a change it reports from SetSelected runs
    // RefreshControls, which reads this member.
    FThresholdSettingsItem = item;
    if (item) {
        item->RegisterLink(FThresholdSettingsItemEventLink.get());
        item->SetSelected(true);
    }
    ShowPointPanels();
    RefreshControls();
}

void TThresholdSettingsItemEditFrame::RefreshControls()
{
    // Without the flag the first control filled would run ControlChanged, which would write the
    // controls back to the point while the others still hold old values.
    FUpdateProgress = true;
    const TThresholdSettingsItem* item = FThresholdSettingsItem;
    if (item) {
        Controls().Fill(ReadThresholdPointEditValues(*item));
    }
    // Has to follow the fill, since the Enabled box read here decides which edits are open.
    // Without a point the controls keep their last values and only their states change.
    const TThresholdPointEditStates s = ThresholdPointEditStates(item, EnabledCheckBox->isChecked());
    SelectedThresholdItemNameValueLabel->setText(s.NameText);
    EnabledCheckBox->setEnabled(s.EnabledCheck);
    DistWidthCaption->setEnabled(s.WidthCaptions);
    WithCoarseCaption->setEnabled(s.WidthCaptions);
    for (QWidget* w : { static_cast<QWidget*>(LockedOnCheckBox), static_cast<QWidget*>(ADCValueSPE),
                        static_cast<QWidget*>(DistanceSPE), static_cast<QWidget*>(AmplitudeSPE),
                        static_cast<QWidget*>(DistCoarseValueSPE) })
        w->setEnabled(s.ValueEdits);
    DistWidthSPE->setEnabled(s.WidthEdits);
    WithCoarseValueSPE->setEnabled(s.WidthEdits);
    // Comes after the fill too, because the check takes the level from the spin box and not from
    // the point.
    ShowADCCheck(CheckADCValue());
    FUpdateProgress = false;
}

TThresholdLevelCheck TThresholdSettingsItemEditFrame::CheckADCValue() const
{
    if (!FThresholdSettingsItem)
        return {};
    // The holder is a guarded pointer that turns null when the holder is destroyed; the check then
    // runs without a descriptor.
    return CheckThresholdLevel(FEchoInfoStorageHolder ? FEchoInfoStorageHolder->ThresholdCurveDescriptorSettings() : nullptr,
                               *FThresholdSettingsItem, ADCValueSPE->value());
}

void TThresholdSettingsItemEditFrame::ShowADCCheck(const TThresholdLevelCheck& check)
{
    DeviceADCValueLabel->setText(check.Text);
    // An empty style sheet takes the red off again once the level is accepted.
    DeviceADCValueLabel->setStyleSheet(check.Ok ? QString() : QStringLiteral("color: red;"));
}

TThresholdPointEditControls TThresholdSettingsItemEditFrame::Controls() const
{
    // The order is positional and must match the fields of TThresholdPointEditControls. Two
    // controls of the same type swapped here, such as distance and width, would still compile.
    return { EnabledCheckBox, LockedOnCheckBox, ADCValueSPE, DistanceSPE,
             DistWidthSPE, AmplitudeSPE, DistCoarseValueSPE, WithCoarseValueSPE };
}

// Writes the whole set of controls to the point, whichever of them changed. It does nothing while
// RefreshControls fills them or when no point is selected.
void TThresholdSettingsItemEditFrame::ControlChanged()
{
    if (FUpdateProgress || !FAutoApplyToEnabled || !FThresholdSettingsItem)
        return;
    if (const TThresholdLevelCheck check = CheckADCValue(); !check.Ok) {
        // A level the device cannot hold is not taken: the edit keeps it with the reason beside it.
        ShowADCCheck(check);
        // The refusal holds back the whole write, so a distance changed meanwhile waits in its
        // control too. The next accepted change writes it along, unless a refresh has refilled the
        // controls before that.
        return;
    }
    WriteThresholdPointEditValues(*FThresholdSettingsItem, Controls().Read(), false);
    // The curve follows at once.
    if (FEchoInfoStorageHolder)
        FEchoInfoStorageHolder->StartReCalcThresholdMaps();
    // Shows what the point really took, which can differ from what was entered when one of its
    // limits refused a value.
    RefreshControls();
}

void TThresholdSettingsItemEditFrame::LinkInfoItems(bool on)
{
    for (int i = 0; i < 6; ++i)
        if (TEchoMapInfoParamItem* item = *ItemSlot(FItems, i)) {
            if (on)
                item->RegisterLink(FInfoLinks[i].get());
            else
                item->UnRegisterLink(FInfoLinks[i].get());
        }
}

void TThresholdSettingsItemEditFrame::SetEchoInfoStorageHolder(TEchoInfoStorageHolder* holder)
{
    if (holder == FEchoInfoStorageHolder)
        return;
    // The old items are still in FItems only until it is refilled below, so they must be unlinked
    // here. Otherwise they would go on calling a frame that no longer shows them.
    LinkInfoItems(false);
    FEchoInfoStorageHolder = holder;
    FItems = TCurveWideParamItems::From(holder ? holder->EchoMapParamInfos() : nullptr);
    LinkInfoItems(true);
    // Fills the edits from the new items and drops whatever was typed for the previous holder.
    RefreshInfoValues();
}

void TThresholdSettingsItemEditFrame::SetMainThresholdOffsetEditEnabled(bool on)
{
    FMainThresholdOffsetEditEnabled = on;
    ApplyOffsetEnables();
    ShowPointPanels();
}

// Caption and edit are switched together; RefreshInfoValues later sets the caption by the edit, so
// the edit is the one that counts.
void TThresholdSettingsItemEditFrame::SetInterfaceOffsetVisible(bool on)
{
    IntfMainTHOffsetValueSPE->setVisible(on);
    IntfMainTHOffsetCaption->setVisible(on);
}

// The states depend on the host's switch and on the items present, so this runs again after a
// change of either.
void TThresholdSettingsItemEditFrame::ApplyOffsetEnables()
{
    const TCurveWideEditStates s = CurveWideEditStates(FMainThresholdOffsetEditEnabled, FItems);
    MainTHOffsetValueSPE->setEnabled(s.MainOffset);
    DevP04ParamValueSPE->setEnabled(s.MaxDistance);
    DevP05ParamValueSPE->setEnabled(s.MinDistance);
    MainTHOffsetValueApplyGomb->setEnabled(s.ApplyButton);
}

TCurveWideEditValues TThresholdSettingsItemEditFrame::CurveWideValues() const
{
    // Positional: P04, P05, main offset, interface offset.
    return { DevP04ParamValueSPE->value(), DevP05ParamValueSPE->value(), MainTHOffsetValueSPE->value(),
             IntfMainTHOffsetValueSPE->value() };
}

// Refills the four edits from the items. The enabled states are renewed first, even when the
// refill itself is held back by the flag.
void TThresholdSettingsItemEditFrame::RefreshInfoValues()
{
    ApplyOffsetEnables();
    // ApplyToParamItemsTo holds this flag while it writes. Without the return, a change reported
    // by the first item written would refill the edits and empty FTyped before the rest was done.
    if (FUpdateInfoParamsProgress)
        return;
    // Starts from what the edits show, so a value that ReadCurveWideEditValues leaves alone stays
    // as it is.
    TCurveWideEditValues v = CurveWideValues();
    ReadCurveWideEditValues(FItems, v);
    // The edits show the items again: nothing in them is typed any more.
    FUpdateInfoParamsProgress = true;
    // A value the device never gave (nor one waiting to go) shows nothing.
    const TCurveWideKnown known = CurveWideValuesKnown(FItems);
    const std::pair<QDoubleSpinBox*, std::pair<double, bool>> shown[] = {
        { DevP04ParamValueSPE, { v.MaxDistance, known.MaxDistance } },
        { DevP05ParamValueSPE, { v.MinDistance, known.MinDistance } },
        { MainTHOffsetValueSPE, { v.MainOffset, known.MainOffset } },
        { IntfMainTHOffsetValueSPE, { v.InterfaceOffset, known.InterfaceOffset } },
    };
    for (const auto& [spin, value] : shown) {
        // The cast relies on all four edits having been made by NewUnreadRealSpin in
        // BuildControls.
        static_cast<TUnreadRealSpin*>(spin)->SetUnread(!value.second);
        spin->setValue(value.first);
    }
    FUpdateInfoParamsProgress = false;
    FTyped = {};
    IntfMainTHOffsetCaption->setVisible(!IntfMainTHOffsetValueSPE->isHidden());
}

bool TThresholdSettingsItemEditFrame::ApplyToParamItemsTo(bool aAllItem)
{
    FUpdateInfoParamsProgress = true;
    const bool written = ApplyCurveWideEdits(FItems, CurveWideValues(), aAllItem, FTyped);
    FUpdateInfoParamsProgress = false;
    // The items hold what was typed now, marked for download until the device takes it.
    FTyped = {};
    return written;
}

void TThresholdSettingsItemEditFrame::StoreTyped(bool TCurveWideTyped::*which)
{
    // Leaving an edit without typing in it also ends here, so merely passing through the fields
    // stores nothing.
    if (!FStore || !(FTyped.*which))
        return;
    // The values are read and the flag is cleared before the host is called. Its store may change
    // the items and so refill the edits, and a second end of editing during the call finds nothing
    // left to store.
    const TCurveWideEditValues v = CurveWideValues();
    FTyped.*which = false;
    if (which == &TCurveWideTyped::MaxDistance && FItems.P04)
        FStore(4, v.MaxDistance);
    else if (which == &TCurveWideTyped::MinDistance && FItems.P05)
        FStore(5, v.MinDistance);
    else if (which == &TCurveWideTyped::MainOffset && FItems.P34)
        FStore(34, v.MainOffset);
    else if (which == &TCurveWideTyped::InterfaceOffset && FItems.P35 && FItems.P4001 && FItems.P4001->ValueValid()
             && FItems.P4001->Value() != 0)
        // The default rounding mode rounds halves to the even neighbour, as the device's own Apply does.
        FStore(35, std::nearbyint(v.InterfaceOffset / FItems.P4001->Value()));
    else
        FTyped.*which = true; // nothing holds it: it stays typed
}

void TThresholdSettingsItemEditFrame::StoreTypedValues()
{
    for (bool TCurveWideTyped::*which : { &TCurveWideTyped::MaxDistance, &TCurveWideTyped::MinDistance,
                                         &TCurveWideTyped::MainOffset, &TCurveWideTyped::InterfaceOffset })
        StoreTyped(which);
}

QStringList TThresholdSettingsItemEditFrame::CurveWideSendRefusals(const TPrgSensorLimits& limits) const
{
    // Judges the same distances as CurveWideSensorLimitsUnread: both build the list from the
    // items, the edits and the typed flags as they are now.
    return PrgSensorLimitRefusals(limits, CurveWideDistancesToSend(FItems, CurveWideValues(), FTyped));
}

bool TThresholdSettingsItemEditFrame::CurveWideSensorLimitsUnread(const TPrgSensorLimits& limits) const
{
    return PrgSensorLimitsUnread(limits, CurveWideDistancesToSend(FItems, CurveWideValues(), FTyped));
}
