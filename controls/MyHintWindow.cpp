/*
 * Shows a tooltip-like label beside a control, and a variant that explains why a parameter item's
 * value is not valid. A binding-level call first checks that hints are allowed, then builds the
 * text through hintrules and passes it to ActivateHint, which measures, places and raises the
 * window. The variant also listens to its item through a registered link, so its text follows the
 * item and the window hides once the value becomes valid.
 */
#include "controls/MyHintWindow.h"

#include "controls/MyHintWindowRules.h"
#include "core/BaseParamItem.h"

#include <QScreen>

QColor ToQColor(TColor aColor)
{
    // Red sits in the lowest byte and blue in the third: 0x0080FF gives red 255, green 128, blue
    // 0. Bits above the third byte are dropped.
    return QColor(int(aColor & 0xFF), int((aColor >> 8) & 0xFF), int((aColor >> 16) & 0xFF));
}

QFont ToQFont(const TCompPHFont& aFont, const QFont& aBase)
{
    // Only bold and italic come from the settings; family, size and the rest stay those of the
    // base font.
    QFont f = aBase;
    f.setBold(aFont.Bold);
    f.setItalic(aFont.Italic);
    return f;
}

void ApplyCompPHFont(QWidget* aControl, const TCompPHFont& aFont)
{
    aControl->setFont(ToQFont(aFont, aControl->font()));
    QPalette p = aControl->palette();
    // The disabled colours stay the style's: a disabled box must look disabled.
    for (QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive})
        for (QPalette::ColorRole r : {QPalette::Text, QPalette::WindowText, QPalette::ButtonText})
            p.setColor(g, r, ToQColor(aFont.Color));
    aControl->setPalette(p);
}

TMyHintWindow::TMyHintWindow(QWidget* aOwner)
    : QLabel(aOwner, Qt::ToolTip | Qt::FramelessWindowHint)
    , FOwner(aOwner)
{
    setWordWrap(true);
    setMargin(3);
    setFrameShape(QFrame::Box);
    setAutoFillBackground(true);
    SetHintColor(CompPHColors::clNotValidHintBk);
    hide();
}

void TMyHintWindow::SetHintColor(TColor aColor)
{
    QPalette p = palette();
    p.setColor(QPalette::Window, ToQColor(aColor));
    p.setColor(QPalette::WindowText, Qt::black);
    setPalette(p);
}

QRect TMyHintWindow::CalcOwnerHintRect(const QString& aText) const
{
    if (!FOwner)
        return {};
    // Margin and frame count on both sides: with margin 3 and a frame width of 1 this is 8 pixels.
    // The text wraps within what is left of FMaxWidth, but never in less than 16 pixels; the
    // height of 10000 only leaves room for the wrapped lines.
    const int frame = 2 * (margin() + frameWidth());
    const QRect text = fontMetrics().boundingRect(QRect(0, 0, std::max(16, FMaxWidth - frame), 10000),
                                                  Qt::TextWordWrap, aText);
    const QSize size(text.width() + frame, text.height() + frame);
    const QRect owner(FOwner->mapToGlobal(QPoint(0, 0)), FOwner->size());
    const QScreen* screen = FOwner->screen();
    return hintrules::CalcOwnerHintRect(owner, size, FAlignToOwner, screen ? screen->availableGeometry() : QRect());
}

void TMyHintWindow::ActivateHint(const QString& aText)
{
    setText(aText);
    const QRect r = CalcOwnerHintRect(aText);
    // An empty rectangle, as when there is no owner, leaves the window's visibility and place
    // alone, though the text is already replaced.
    if (r.isEmpty())
        return;
    setGeometry(r);
    show();
    raise();
}

TMyParamItemHintWindow::TMyParamItemHintWindow(QWidget* aOwner)
    : TMyHintWindow(aOwner)
    , FParameterItemLink(std::make_unique<TParamItemEventLink>())
{
    FParameterItemLink->OnChanged = [this](TObject*) { ParameterItemChanged(); };
    // Clearing the pointer here keeps a later SetParameterItem from unregistering the link on a
    // destroyed item.
    FParameterItemLink->OnBeforeDestroy = [this](TObject*) { FParameterItem = nullptr; };
}

TMyParamItemHintWindow::~TMyParamItemHintWindow()
{
    // Unregisters the link while it still exists; the members are destroyed only after this body.
    SetParameterItem(nullptr);
}

void TMyParamItemHintWindow::SetParameterItem(TBaseParamItem* aItem)
{
    if (FParameterItem == aItem)
        return;
    if (FParameterItem)
        FParameterItem->UnRegisterLink(FParameterItemLink.get());
    FParameterItem = aItem;
    if (FParameterItem)
        FParameterItem->RegisterLink(FParameterItemLink.get());
    setText(GetNotValidHintText());
}

void TMyParamItemHintWindow::ApplySettings(const TBaseNotValidHintSettings& aSettings)
{
    SetHintColor(aSettings.Color());
    setFont(ToQFont(aSettings.Font(), font()));
    SetMaxWidth(aSettings.MaxWidth());
    SetAlignToOwner(aSettings.AlignTo());
    FShowUnitStr = aSettings.ShowUnitStrEnabled();
    FShowUnitInParamItemUnit = aSettings.ShowUnitInParamItemUnit();
}

QString TMyParamItemHintWindow::GetLimitText() const
{
    return hintrules::GetLimitText(FParameterItem, FShowUnitStr, FShowUnitInParamItemUnit);
}

QString TMyParamItemHintWindow::GetNotValidHintText() const
{
    return hintrules::GetNotValidHintText(FParameterItem, FShowUnitStr, FShowUnitInParamItemUnit);
}

void TMyParamItemHintWindow::ShowOwnerParamHint()
{
    ActivateHint(GetNotValidHintText());
}

void TMyParamItemHintWindow::ShowNotValidValueNotAssignedHint(const QString& aReason)
{
    // A given reason replaces the limit text; the not-assigned line follows in both cases.
    ActivateHint((aReason.isEmpty() ? GetLimitText() : aReason) + hintrules::NotAssignedLine());
}

void TMyParamItemHintWindow::ParameterItemChanged()
{
    setText(GetNotValidHintText());
    if (FParameterItem && FParameterItem->ValueValid())
        hide();
}

namespace {

bool HintsAllowed(const TPHControlBinding& b, const QWidget* control)
{
    // The settings pointer is tested before it is followed, so this order must stay.
    return !b.Loading() && !b.UseExternalCPHSettings() && control && control->isVisible() && b.CPHSettings()
           && b.CPHSettings()->NotValidHintSettings()->ShowNotValidHint();
}

bool ItemNotValid(const TPHControlBinding& b)
{
    return b.ParameterItem() && !b.ParameterItem()->ValueValid();
}

} // namespace

void TMyParamItemHintWindow::ShowParamHint(const TPHControlBinding& aBinding)
{
    if (HintsAllowed(aBinding, OwnerControl()) && ItemNotValid(aBinding))
        ShowOwnerParamHint();
}

void TMyParamItemHintWindow::ReleaseParamHint(const TPHControlBinding& aBinding)
{
    // Does nothing once the item is valid; ParameterItemChanged has the hiding to do then.
    if (HintsAllowed(aBinding, OwnerControl()) && ItemNotValid(aBinding))
        ReleaseOwnerParamHint();
}

void TMyParamItemHintWindow::ShowNotAssignedHint(const TPHControlBinding& aBinding, const QString& aReason)
{
    // The item's validity is not asked here, since a refused value may leave the item holding a
    // valid one.
    if (HintsAllowed(aBinding, OwnerControl()))
        ShowNotValidValueNotAssignedHint(aReason);
}

void TMyParamItemHintWindow::ReleaseNotAssignedHint(const TPHControlBinding& aBinding)
{
    if (HintsAllowed(aBinding, OwnerControl()))
        ReleaseNotValidHint();
}
