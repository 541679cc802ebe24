/*
 * Builds one parameter line out of a caption, an icon, a value widget and a unit label, and keeps
 * it in step with a parameter item. Changes to a part's size or placement come back to the
 * container, whose ArrangeControls gathers the current geometry, moves the parts and tells the
 * surrounding layout when the needed size has changed. The bound layer receives callbacks from its
 * binding and turns the item's state into visibility, enabling, texts and icon. The edit, spin
 * edit and combo box variants supply the value widget in their constructors; until then layout
 * requests do nothing.
 */
#include "controls/MyBaseControlWithPHForDTMView.h"

#include "controls/ProgramIconsView.h"
#include "core/BaseParamItem.h"
#include "core/ParameterHolderV3.h"

#include <QFocusEvent>
#include <QPainter>

// ---- icons ---------------------------------------------------------------

TMyImageList::TMyImageList()
{
    // Pictures are stored by enum value but read through the ImageIndex fields, so the enum values
    // must stay below 6 and agree with the default indices.
    for (TMyImageIndexType kind : {tmi_Empty, tmi_Valid, tmi_NotValid, tmi_Changed, tmi_Insecure, tmi_Refused})
        FImages[size_t(kind)] = DefaultStateIcon(kind);
}

QPixmap TMyImageList::GetIcon(TMyImageIndexType aKind) const
{
    // A kind not named here falls through to the insecure icon. An index field set outside the
    // array yields a null pixmap, which TMyStateImage simply does not paint.
    const int index = aKind == tmi_Empty      ? ImageIndexEmpty
                      : aKind == tmi_Valid    ? ImageIndexValid
                      : aKind == tmi_NotValid ? ImageIndexNotValid
                      : aKind == tmi_Changed  ? ImageIndexChanged
                      : aKind == tmi_Refused  ? ImageIndexRefused
                                              : ImageIndexInsecure;
    return index >= 0 && index < int(FImages.size()) ? FImages[size_t(index)] : QPixmap();
}

void TMyImageList::SetImage(int aIndex, const QPixmap& aPixmap)
{
    // An index outside the array is ignored. Controls hold their own QPixmap, so a new picture
    // shows up at their next refresh.
    if (aIndex >= 0 && aIndex < int(FImages.size()))
        FImages[size_t(aIndex)] = aPixmap;
}

QPixmap TMyImageList::DefaultStateIcon(TMyImageIndexType aKind)
{
    return StateImagePixmap(aKind);
}

// ---- labels and icon -------------------------------------------------------

TMyBoundLabelCustom::TMyBoundLabelCustom(TMyBaseControlForDTM* owner)
    : QLabel(owner)
    , FOwner(owner)
{
}

void TMyBoundLabelCustom::DoSettingsChanged()
{
    if (FOwner)
        FOwner->ChildSettingsChanged();
}

void TMyBoundLabelCustom::SetSpace(int aSpace)
{
    if (FSpace == aSpace)
        return;
    FSpace = aSpace;
    DoSettingsChanged();
}

void TMyBoundLabelCustom::SetLabelWidth(int aWidth)
{
    resize(aWidth, height());
    DoSettingsChanged();
}

// Leaves the width alone, so a longer text does not widen the label; SetLabelWidth does that. The
// method is not virtual, so a call through this base type skips what the derived labels add.
void TMyBoundLabelCustom::SetCaption(const QString& aText)
{
    setText(aText);
    DoSettingsChanged();
}

TCaptionLabel::TCaptionLabel(TMyBaseControlForDTM* owner)
    : TMyBoundLabelCustom(owner)
{
    setObjectName(QStringLiteral("CaptionLabelName"));
    setText(QStringLiteral("CaptionValue"));
    resize(80, fontMetrics().height());
}

void TCaptionLabel::SetPosition(TBoundLabelPosition aPosition)
{
    if (FPosition == aPosition)
        return;
    FPosition = aPosition;
    DoSettingsChanged();
}

void TCaptionLabel::SetAlignTo(bool aOn)
{
    if (FAlignTo == aOn)
        return;
    FAlignTo = aOn;
    DoSettingsChanged();
}

void TCaptionLabel::SetUsedParamItemCaption(bool aOn)
{
    if (FUsedParamItemCaption == aOn)
        return;
    // Only the rule for later calls changes here; the item's text arrives with the next
    // RefreshFromParameterItem, through SetItemCaption.
    FUsedParamItemCaption = aOn;
    DoSettingsChanged();
}

void TCaptionLabel::SetCaption(const QString& aText)
{
    if (!FUsedParamItemCaption)
        TMyBoundLabelCustom::SetCaption(aText);
}

// Starts from the parent's palette on each call, so colours forced earlier do not linger and
// switching the force off restores the inherited look. When forced, the active or disabled text
// colour is copied into all three groups, so the text looks the same whatever state Qt gives the
// label.
void TCaptionLabel::ApplyForcedEnabled()
{
    // A disabled parent disables its children in Qt; the forced state is shown by the colours.
    QPalette p = parentWidget() ? parentWidget()->palette() : palette();
    if (FForcedEnabledPropertyOn) {
        const QPalette::ColorGroup from = FForcedEnabledState ? QPalette::Active : QPalette::Disabled;
        for (QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
            p.setColor(g, QPalette::WindowText, p.color(from, QPalette::WindowText));
    }
    setPalette(p);
}

TUnitLabel::TUnitLabel(TMyBaseControlForDTM* owner)
    : TMyBoundLabelCustom(owner)
{
    setObjectName(QStringLiteral("UnitLabelName"));
    QFont f = font();
    f.setBold(true);
    setFont(f);
    // Already notifies the owner while the owner's constructor is still running. That is harmless
    // only because ArrangeControls returns while a part pointer is null.
    SetCaption(QStringLiteral("UnitValue"));
}

void TUnitLabel::SetCaption(const QString& aText)
{
    setText(aText);
    adjustSize(); // AutoSize
    DoSettingsChanged();
}

TMyStateImage::TMyStateImage(TMyBaseControlForDTM* owner)
    : QWidget(owner)
    , FOwner(owner)
{
    setObjectName(QStringLiteral("ImageIcon"));
    resize(18, 18);
}

void TMyStateImage::SetSpace(int aSpace)
{
    if (FSpace == aSpace)
        return;
    FSpace = aSpace;
    FOwner->ChildSettingsChanged();
}

void TMyStateImage::SetVerticalPoz(TStateImageVertPoz aPoz)
{
    if (FVerticalPoz == aPoz)
        return;
    FVerticalPoz = aPoz;
    FOwner->ChildSettingsChanged();
}

// Needs a repaint but no new layout: the widget keeps its own size whatever the picture, which is
// drawn unscaled from the top left corner.
void TMyStateImage::SetPicture(const QPixmap& aPicture)
{
    FPicture = aPicture;
    update();
}

void TMyStateImage::paintEvent(QPaintEvent*)
{
    if (FPicture.isNull())
        return;
    QPainter p(this);
    p.drawPixmap(0, 0, FPicture);
}

// ---- container -------------------------------------------------------------

TMyBaseControlForDTM::TMyBaseControlForDTM(QWidget* parent)
    : QFrame(parent)
{
    FCaptionLabel = new TCaptionLabel(this);
    FStateImage = new TMyStateImage(this);
    FUnitLabel = new TUnitLabel(this);
    resize(180, 22);
    setMinimumHeight(22);
}

// Must be called once the value widget exists and before anything relies on the layout, as this
// makes the first effective ArrangeControls possible. The width is the widget's hint but at least
// 60: a hint of 45 gives 60, a hint of 95 stays 95. The focus proxy passes focus given to the line
// on to the value.
void TMyBaseControlForDTM::InitValueObject(QWidget* aValueObj)
{
    FValueObj = aValueObj;
    FValueObj->setObjectName(QStringLiteral("ValueObj"));
    FValueObj->resize(std::max(60, FValueObj->sizeHint().width()), 22);
    setFocusProxy(FValueObj);
    ArrangeControls();
}

void TMyBaseControlForDTM::SetStateImageList(const TMyImageList* aList)
{
    // Kept as a plain pointer and not deleted here, so the list has to outlive the control or be
    // replaced first. The refresh redraws the icon from the new list.
    FStateImageList = aList;
    RefreshFromParameterItem();
}

// Generates the setters for the geometry fields. decltype takes the argument type from the field,
// so it has to match the header's declaration. An unchanged value returns early, sparing a layout
// and a repaint.
#define TARVO_COMPOSITE_SETTER(Name, field)                                                                            \
    void TMyBaseControlForDTM::Set##Name(decltype(field) v)                                                            \
    {                                                                                                                  \
        if (field == v)                                                                                                \
            return;                                                                                                    \
        field = v;                                                                                                     \
        ArrangeControls();                                                                                             \
        update();                                                                                                      \
    }
TARVO_COMPOSITE_SETTER(Alignment, FAlignment)
TARVO_COMPOSITE_SETTER(VerticalAlignment, FVerticalAlignment)
TARVO_COMPOSITE_SETTER(OffsetX, FOffsetX)
TARVO_COMPOSITE_SETTER(OffsetY, FOffsetY)
TARVO_COMPOSITE_SETTER(BevelInner, FBevelInner)
TARVO_COMPOSITE_SETTER(BevelOuter, FBevelOuter)
TARVO_COMPOSITE_SETTER(BevelWidth, FBevelWidth)
TARVO_COMPOSITE_SETTER(BorderWidth, FBorderWidth)
#undef TARVO_COMPOSITE_SETTER

TCompositeLayoutInput TMyBaseControlForDTM::LayoutInput() const
{
    TCompositeLayoutInput in;
    in.Client = AdjustCompositeClientRect(rect(), FBorderWidth, FBevelWidth, FBevelOuter != bvNone,
                                          FBevelInner != bvNone);
    in.Caption = FCaptionLabel->size();
    in.StateImage = FStateImage->size();
    in.Value = FValueObj->size();
    in.Unit = FUnitLabel->size();
    in.Position = FCaptionLabel->Position();
    in.CaptionSpace = FCaptionLabel->Space();
    in.StateImageSpace = FStateImage->Space();
    in.UnitSpace = FUnitLabel->Space();
    in.Alignment = FAlignment;
    in.RightToLeft = layoutDirection() == Qt::RightToLeft;
    in.VerticalAlignment = FVerticalAlignment;
    in.OffsetX = FOffsetX;
    in.OffsetY = FOffsetY;
    in.AlignTo = FCaptionLabel->AlignTo();
    // isHidden reflects the label's own flag. isVisible would also be false while the window is
    // not shown yet, and the unit would be left out of the size.
    in.UnitVisible = !FUnitLabel->isHidden();
    in.FloatLeft = FCaptionLabel->FloatLeft();
    in.FloatTop = FCaptionLabel->FloatTop();
    in.VerticalPoz = FStateImage->VerticalPoz();
    return in;
}

QSize TMyBaseControlForDTM::sizeHint() const
{
    if (!FValueObj || !FCaptionLabel || !FUnitLabel || !FStateImage)
        return {180, 22};
    const TCompositeLayoutInput in = LayoutInput();
    // Covers both sides at once: a border of 1 plus one bevel of 1 makes the client 4 pixels
    // narrower. The same sum serves for the height because the inset is equal on all edges.
    const int inset = rect().width() - in.Client.width();
    const QSize extent = CompositeExtent(in);
    return {extent.width() + inset, std::max(22, extent.height() + inset)};
}

void TMyBaseControlForDTM::SetValueWidth(int aWidth)
{
    if (!FValueObj)
        return;
    FValueObj->resize(aWidth, FValueObj->height());
    ArrangeControls();
}

// Safe to call at any time during construction, since it does nothing until all four parts exist.
// It moves the parts but never resizes them, so sizes must be set beforehand.
void TMyBaseControlForDTM::ArrangeControls()
{
    if (!FValueObj || !FCaptionLabel || !FUnitLabel || !FStateImage)
        return;
    const TCompositeLayout out = ArrangeCompositeControls(LayoutInput());
    FCaptionLabel->move(out.Caption);
    FStateImage->move(out.StateImage);
    FValueObj->move(out.Value);
    FUnitLabel->move(out.Unit);
    // A part that grew or shrank (a longer unit, a wider caption) changes what the line needs.
    const QSize hint = sizeHint();
    // The hint depends on the parts and options, not on the line's own size. A resize caused by
    // updateGeometry therefore comes back with the same hint and stops here instead of asking for
    // layout again.
    if (hint != FLastSizeHint) {
        FLastSizeHint = hint;
        updateGeometry();
    }
}

void TMyBaseControlForDTM::resizeEvent(QResizeEvent* e)
{
    QFrame::resizeEvent(e);
    ArrangeControls();
}

void TMyBaseControlForDTM::paintEvent(QPaintEvent* e)
{
    QFrame::paintEvent(e);
    QPainter p(this);
    // drawLine includes its end points, so the last usable pixel is width - 1.
    QRect r = rect().adjusted(0, 0, -1, -1);
    // Each pass draws a one-pixel frame and shrinks r, which the calls share, so the inner bevel
    // starts where the outer one and the border ended. With bevels of 1 and a border of 2 the
    // content starts at pixel 4, the same inset AdjustCompositeClientRect gives.
    auto bevel = [&](TBevelCut cut) {
        if (cut == bvNone)
            return;
        const QColor light = palette().color(QPalette::Light);
        const QColor dark = palette().color(QPalette::Dark);
        for (int i = 0; i < FBevelWidth; ++i) {
            p.setPen(cut == bvRaised ? light : dark);
            p.drawLine(r.topLeft(), r.topRight());
            p.drawLine(r.topLeft(), r.bottomLeft());
            p.setPen(cut == bvRaised ? dark : light);
            p.drawLine(r.bottomLeft(), r.bottomRight());
            p.drawLine(r.topRight(), r.bottomRight());
            r.adjust(1, 1, -1, -1);
        }
    };
    bevel(FBevelOuter);
    r.adjust(FBorderWidth, FBorderWidth, -FBorderWidth, -FBorderWidth);
    bevel(FBevelInner);
}

void TMyBaseControlForDTM::changeEvent(QEvent* e)
{
    QFrame::changeEvent(e);
    if (e->type() == QEvent::EnabledChange) {
        // The caption's palette is derived from this widget's, so it is rebuilt before listeners
        // are told of the change.
        FCaptionLabel->ApplyForcedEnabled();
        DoEnabledChanged();
    } else if (e->type() == QEvent::LayoutDirectionChange) {
        ArrangeControls();
    }
}

void TMyBaseControlForDTM::showEvent(QShowEvent* e)
{
    QFrame::showEvent(e);
    ArrangeControls();
    DoVisibleChanged();
}

void TMyBaseControlForDTM::hideEvent(QHideEvent* e)
{
    QFrame::hideEvent(e);
    DoVisibleChanged();
}

// ---- bound composite -----------------------------------------------------------

TMyBaseControlWithPHForDTM::TMyBaseControlWithPHForDTM(QWidget* parent)
    : TMyBaseControlForDTM(parent)
    , FBinding(false)
    , FHintWindow(new TMyParamItemHintWindow(this))
{
    // The binding drives this control through these callbacks: a refresh redraws the line, a
    // settings change looks the item up again, and a newly bound item is handed to the hint
    // window. They capture this, so the binding must not call them after the control is gone.
    FBinding.RefreshOnSameItem = true;
    FBinding.OnRefresh = [this] { RefreshFromParameterItem(); };
    FBinding.OnSettingsChanged = [this] { CPHSettingsChanged(); };
    FBinding.OnItemBound = [this](TBaseParamItem* item) { FHintWindow->SetParameterItem(item); };
}

TMyBaseControlWithPHForDTM::~TMyBaseControlWithPHForDTM()
{
    // Cleared before the holder is released, so that letting go cannot start a refresh while the
    // object is being torn down; the derived control's part is already destroyed here.
    FBinding.OnRefresh = nullptr;
    FBinding.SetParameterHolder(nullptr);
}

void TMyBaseControlWithPHForDTM::SetCPHSettings(const TCompPHSettings* aSettings)
{
    if (aSettings && CPHSettings())
        CPHSettings()->Assign(aSettings);
}

void TMyBaseControlWithPHForDTM::CPHSettingsChanged()
{
    // Comes first because the settings may now point to another item, and the unit test below
    // depends on the outcome of the lookup.
    FindParameterItem();
    TCompPHSettings* s = CPHSettings();
    if (s)
        FHintWindow->ApplySettings(*s->NotValidHintSettings());
    // Blanks the unit only for an unbound line whose settings ask for it. A bound line gets its
    // unit text in RefreshFromParameterItem.
    if (s && (!FBinding.ParameterHolder() || !FBinding.ParameterItem()) && s->DimUnitShowMode() == pdum_ShowUnitOff)
        FUnitLabel->SetCaption(QString());
    ArrangeControls();
    update();
}

// Without a holder, item or settings the line keeps its last texts and icon and is only laid out
// and repainted.
void TMyBaseControlWithPHForDTM::RefreshFromParameterItem()
{
    TParameterHolderV3* holder = FBinding.ParameterHolder();
    TBaseParamItem* item = FBinding.ParameterItem();
    TCompPHSettings* s = CPHSettings();
    if (holder && item && s) {
        // Held to the end of this block, while the changes below set off show, hide and enable
        // events and rebind the value widget.
        const TPHControlBinding::TLock lock(FBinding);
        // Reads the line's own flag. isVisible would be false merely because a parent is not shown
        // yet, and that would be taken for the line's own state.
        bool visible = !isHidden();
        bool enabled = isEnabled();
        ApplyBoundAccessRules(*s, *holder, *item, visible, enabled);
        setVisible(visible);
        setEnabled(enabled);
        if (FCaptionLabel->UsedParamItemCaption())
            FCaptionLabel->SetItemCaption(item->Caption());
        if (!FStateImageList) {
            FStateImage->SetPicture(QPixmap());
            FStateImage->SetShownState(tmi_Empty);
        } else {
            const TMyImageIndexType kind = StateIconFor(*item);
            FStateImage->SetPicture(FStateImageList->GetIcon(kind));
            FStateImage->SetShownState(kind);
            // The reason (the device's, or the limits a typed value missed) is the refused mark's hint.
            FStateImage->setToolTip(kind == tmi_Refused || kind == tmi_NotValid ? item->ValueRefusal() : QString());
        }
        // Has to follow the icon: the combo box variant may replace the icon with the empty one
        // while binding, and setting the item's icon afterwards would undo that.
        BindValueObject();
        FUnitLabel->SetCaption(BoundUnitLabelText(*s, *item));
    }
    ArrangeControls();
    update();
}

void TMyBaseControlWithPHForDTM::ShowTypedState(bool differsFromDevice, const QString& refusal)
{
    if (!FStateImageList)
        return;
    // A refusal outranks a difference, so a changed text that would also be refused shows as not
    // valid. The item itself is not touched, and an empty refusal clears the icon's tooltip.
    const TMyImageIndexType kind = !refusal.isEmpty() ? tmi_NotValid : differsFromDevice ? tmi_Changed : tmi_Valid;
    FStateImage->SetPicture(FStateImageList->GetIcon(kind));
    FStateImage->SetShownState(kind);
    FStateImage->setToolTip(refusal);
    FStateImage->update();
}

bool TMyBaseControlWithPHForDTM::event(QEvent* e)
{
    // The cast relies on this type check. The event is consumed here and does not reach the base
    // class.
    if (e->type() == TParamAssignmentWrongEvent::EventType()) {
        const auto* wrong = static_cast<TParamAssignmentWrongEvent*>(e);
        const bool focused = FValueObj && FValueObj->hasFocus();
        // Only the line being edited shows why its value was not assigned. An unfocused line just
        // drops such a hint, so several lines do not show theirs at once.
        if (wrong->WParam && focused) {
            FHintWindow->ShowNotAssignedHint(FBinding, wrong->Reason);
        } else {
            FHintWindow->ReleaseNotAssignedHint(FBinding);
            if (focused)
                FHintWindow->ShowParamHint(FBinding); // a value held but refused: why
        }
        return true;
    }
    return TMyBaseControlForDTM::event(e);
}

// The variants install this filter on their value widget. It only watches focus and returns the
// base result, so the widget still receives its events.
bool TMyBaseControlWithPHForDTM::eventFilter(QObject* watched, QEvent* e)
{
    if (watched == FValueObj) {
        if (e->type() == QEvent::FocusIn) {
            FHintWindow->ShowParamHint(FBinding);
        } else if (e->type() == QEvent::FocusOut) {
            FHintWindow->ReleaseParamHint(FBinding);
            FHintWindow->ReleaseNotAssignedHint(FBinding);
        }
    }
    return TMyBaseControlForDTM::eventFilter(watched, e);
}

void TMyBaseControlWithPHForDTM::enterEvent(QEnterEvent* e)
{
    TMyBaseControlForDTM::enterEvent(e);
    // With the focus in the value widget the hint belongs to the focus, so hovering neither shows
    // it again nor, in leaveEvent, takes it away.
    if (!FValueObj || !FValueObj->hasFocus())
        FHintWindow->ShowParamHint(FBinding);
}

void TMyBaseControlWithPHForDTM::leaveEvent(QEvent* e)
{
    TMyBaseControlForDTM::leaveEvent(e);
    if (!FValueObj || !FValueObj->hasFocus())
        FHintWindow->ReleaseParamHint(FBinding);
}

TMyPHEditForDTM::TMyPHEditForDTM(QWidget* parent)
    : TMyBaseControlWithPHForDTM(parent)
    , FValueEdit(new TValueEdit(this))
{
    // The order matters: the value widget must be registered before the line can be laid out, and
    // the filter is in place before binding starts. BindValueObject is called here because the
    // base constructor runs before FValueEdit exists. Qt deletes the widget with its parent.
    InitValueObject(FValueEdit);
    FValueEdit->installEventFilter(this);
    BindValueObject();
}

TMyPHSpinEditForDTM::TMyPHSpinEditForDTM(QWidget* parent)
    : TMyBaseControlWithPHForDTM(parent)
    , FValueSpinEdit(new TValueSpinEdit(this))
{
    InitValueObject(FValueSpinEdit);
    FValueSpinEdit->installEventFilter(this);
    BindValueObject();
}

TMyPHComboBoxForDTM::TMyPHComboBoxForDTM(QWidget* parent)
    : TMyBaseControlWithPHForDTM(parent)
    , FValueComboBox(new TValueComboBox(this))
{
    InitValueObject(FValueComboBox);
    FValueComboBox->installEventFilter(this);
    BindValueObject();
}

void TMyPHComboBoxForDTM::BindValueObject()
{
    // Set before binding, so a change of the enabled state caused by BindValue is noticed. The
    // direct call afterwards covers a binding that leaves the state as it was and so raises no
    // notification.
    FValueComboBox->OnEnabledChanged = [this](TObject*) { ValueComboBoxEnabledChanged(); };
    BindValue(FValueComboBox);
    ValueComboBoxEnabledChanged();
}

void TMyPHComboBoxForDTM::ValueComboBoxEnabledChanged()
{
    // isEnabledTo(this) disregards a disabled composite and looks at the combo box's own flag. An
    // empty list in a disabled line keeps its icon as long as the combo box itself is enabled.
    // Nothing here restores the item's icon; the next RefreshFromParameterItem does.
    if (FValueComboBox->count() == 0 && !FValueComboBox->isEnabledTo(this)) {
        FStateImage->SetPicture(FStateImageList ? FStateImageList->GetIcon(tmi_Empty) : QPixmap());
        FStateImage->SetShownState(tmi_Empty);
    }
}
