/*
 * Holds three independent small controls. The combo box follows one digit of a parameter in a flat
 * table through a registered link and writes the user's choice back to it. The group box takes the
 * focus when clicked, so that an edit inside it loses it. The triangle marker paints a row of one
 * to five triangles, whose lit state is either fixed, blinking or a running light moved on by a
 * timer.
 */
#include "controls/MySmallControlsView.h"

#include "controls/CaptionValueEntries.h"
#include "core/parametercontener.h"

#include <QMouseEvent>
#include <QPainter>

// ---- flat-table combo -----------------------------------------------------

TMyCustomComboBox::TMyCustomComboBox(QWidget* parent)
    : QComboBox(parent)
    , FParamEventLink(std::make_unique<TParamEventsLink>())
{
    FParamEventLink->OnChanged = [this](TObject*, int) { ParamItemChanged(); };
    // Only a user's choice writes into the table.
    connect(this, &QComboBox::activated, this, [this](int index) { UserSelected(index); });
}

TMyCustomComboBox::~TMyCustomComboBox()
{
    // The item was given a bare pointer to the link, which this object owns, so it must be
    // unregistered before the link is destroyed.
    RegisterOn(nullptr);
}

TParameterHolder* TMyCustomComboBox::ParametersHolder() const
{
    return FParameters;
}

TParameterItem* TMyCustomComboBox::TableItem() const
{
    if (!FParameters || FParameterNum < 0)
        return nullptr;
    return FParameters->Parameters()->GetItemByPID(FParameterNum);
}

bool TMyCustomComboBox::LinkedItemAlive() const
{
    // Table items do not announce their end: look the item up in the table.
    if (!FLinkedItem || !FParameters)
        return false;
    // Compares addresses only and never follows FLinkedItem, which may point to an item that is
    // already gone.
    const TParameterItems* items = FParameters->Parameters();
    for (int i = 0; i < items->Count(); ++i)
        if (items->GetItem(i) == FLinkedItem)
            return true;
    return false;
}

void TMyCustomComboBox::RegisterOn(TParameterItem* aItem)
{
    // Makes repeated calls with the same item free of effect, so ParamItemChanged can call this on
    // each notice without registering twice.
    if (FLinkedItem == aItem)
        return;
    // An item no longer in the table is simply forgotten; calling it to unregister would touch a
    // dead object.
    if (LinkedItemAlive())
        FLinkedItem->UnRegisterLink(FParamEventLink.get());
    FLinkedItem = aItem;
    if (FLinkedItem)
        FLinkedItem->RegisterLink(FParamEventLink.get());
}

void TMyCustomComboBox::SetParametersHolder(TParameterHolder* aHolder)
{
    // Must run while FParameters is still the old holder, because LinkedItemAlive searches that
    // holder's table. After the switch the old item would not be found and would keep the link.
    RegisterOn(nullptr);
    FLinkedItem = nullptr;
    FParameters = aHolder;
    RegisterOn(TableItem());
    if (FInitValueAtLoad)
        ParamItemChanged();
}

void TMyCustomComboBox::ParamItemChanged()
{
    if (!FParameters || FParameterNum < 0)
        return;
    // The item is looked up again each time: the table may have changed.
    TParameterItem* item = TableItem();
    RegisterOn(item);
    const int v = FParameters->Parameters()->GetPValueATDigitInteger(FParameterNum, FParameterDigit);
    // An unchanged value leaves the selection alone, so a notice about another property of the
    // item, such as its Used flag, just updates the enabled state.
    if (v != FParamValue) {
        if (FEventTilt) {
            const int index = ValueToItemIndex(v);
            if (index >= 0 && index < count())
                setCurrentIndex(index);
        }
        FEventTilt = false;
        FParamValue = v;
    }
    // Without a table item there is no Used flag to follow: the choice stays open.
    setEnabled(!item || item->Used());
}

void TMyCustomComboBox::UserSelected(int aIndex)
{
    // The handler runs before the table is written and before FParamValue changes, so it still
    // finds the old value in both.
    CallNotify(OnChange, this);
    // Set ahead of the write, so that a change notice arriving from it finds the same value and
    // does not touch the selection.
    FParamValue = ItemIndexToValue(aIndex);
    if (FParameters && FParameterNum >= 0 && !FEventTilt && aIndex >= 0)
        FParameters->Parameters()->SetPValueATDigit(FParameterNum, FParameterDigit, float(FParamValue));
}

void TMyCustomComboBox::SetLines(const QStringList& aLines)
{
    // The full lines are kept because the box itself may show captions alone; index and value are
    // converted from FLines and not from the shown texts.
    FLines = aLines;
    const QSignalBlocker block(this);
    clear();
    addItems(aLines);
    RefreshShownTexts();
    // Adding entries to an empty combo box makes the first one current; this takes that back, so
    // no choice appears that nobody made. It happens while signals are still blocked.
    setCurrentIndex(-1);
}

void TMyCustomComboBox::RefreshShownTexts()
{
    // Bounded by both counts, since entries may also be added to the box without passing through
    // SetLines.
    for (int i = 0; i < count() && i < FLines.size(); ++i)
        setItemText(i, FCaptionValueMode ? captionvalue::EntryCaption(FLines.at(i), FCaptionValueSeparator)
                                         : FLines.at(i));
}

void TMyCustomComboBox::SetCaptionValueMode(bool aOn)
{
    FCaptionValueMode = aOn;
    RefreshShownTexts();
}

void TMyCustomComboBox::SetCaptionValueSeparator(QChar aSeparator)
{
    FCaptionValueSeparator = aSeparator;
    RefreshShownTexts();
}

int TMyCustomComboBox::ItemIndexToValue(int aIndex) const
{
    return smallcontrols::ItemIndexToValue(FLines, aIndex, FCaptionValueMode, FCaptionValueSeparator);
}

int TMyCustomComboBox::ValueToItemIndex(int aValue) const
{
    return smallcontrols::ValueToItemIndex(FLines, aValue, FCaptionValueMode, FCaptionValueSeparator);
}

// ---- group box -------------------------------------------------------------

TMyGroupBox::TMyGroupBox(QWidget* parent)
    : QGroupBox(parent)
{
    // Lets a mouse click give the box the focus but keeps it out of the Tab order.
    setFocusPolicy(Qt::ClickFocus);
}

TMyGroupBox::TMyGroupBox(const QString& title, QWidget* parent)
    : QGroupBox(title, parent)
{
    setFocusPolicy(Qt::ClickFocus);
}

void TMyGroupBox::mousePressEvent(QMouseEvent* e)
{
    QGroupBox::mousePressEvent(e);
    if (!parentWidget())
        return;
    // The control inside loses the focus (a bound edit writes on leaving).
    QWidget* target = parentWidget() && dynamic_cast<TMyGroupBox*>(parentWidget()) ? parentWidget()
                                                                                    : static_cast<QWidget*>(this);
    // A box directly inside another TMyGroupBox passes the focus to that outer box, one level up
    // and no further. A box without a parent has returned above.
    target->setFocus(Qt::MouseFocusReason);
}

// ---- triangle markers --------------------------------------------------------

void TStyleSettings::SetPen(const QPen& aPen)
{
    FPen = aPen;
    CallNotify(OnChanged, this);
}

void TStyleSettings::SetBrush(const QBrush& aBrush)
{
    FBrush = aBrush;
    CallNotify(OnChanged, this);
}

bool TStyleSettings::AssignTo(TPersistent* dest) const
{
    auto* d = dynamic_cast<TStyleSettings*>(dest);
    if (!d)
        return TPersistent::AssignTo(dest);
    // The fields are copied directly instead of through SetPen and SetBrush, so the target reports
    // one change and not two. The target keeps its own OnChanged handler.
    d->FPen = FPen;
    d->FBrush = FBrush;
    CallNotify(d->OnChanged, d);
    return true;
}

TTriangle::TTriangle(QWidget* parent)
    : QWidget(parent)
    , FOnStateStyle(QPen(Qt::black), QBrush(Qt::green))
    , FOffStateStyle(QPen(Qt::black), QBrush(QColor(0, 128, 0)))
{
    resize(16, 16);
    // Sets a one-second step; the timer does not run until SetBlinkingType starts it.
    FTimer.setInterval(1000);
    FOnStateStyle.OnChanged = [this](TObject*) { update(); };
    FOffStateStyle.OnChanged = [this](TObject*) { update(); };
    connect(&FTimer, &QTimer::timeout, this, [this] { TimerTick(); });
}

TTriangle::~TTriangle()
{
    FTimer.stop();
}

void TTriangle::SetTriangleDirection(TTriangleDirection aDirection)
{
    FDirection = aDirection;
    update();
}

void TTriangle::SetStateOn(bool aOn)
{
    FStateOn = aOn;
    update();
}

void TTriangle::SetBlinkingType(TBlinkingType aType)
{
    // Stopping leaves FStateOn as the last tick set it, so a caller who needs a certain steady
    // state sets it afterwards. Starting a running timer begins a fresh interval.
    FBlinkingType = aType;
    if (aType == tBlinkingOff)
        FTimer.stop();
    else
        FTimer.start();
    update();
}

void TTriangle::SetSpaceWidth(int aSpace)
{
    FSpaceWidth = aSpace;
    update();
}

void TTriangle::SetTriangleNCount(int aCount)
{
    // A count outside 1 to 5 is ignored and the previous one stays.
    if (aCount < 1 || aCount > 5)
        return;
    FCount = aCount;
    update();
}

void TTriangle::TimerTick()
{
    // Normal blinking flips FStateOn itself and so overwrites what the caller set; the running
    // light moves its index and leaves FStateOn alone.
    if (FBlinkingType == tBlinkingOnNormal)
        SetStateOn(!FStateOn);
    else if (FBlinkingType == tBlinkingOnRunningLight)
        FAktTriangleIndex = trianglerules::NextRunningLightPosition(FAktTriangleIndex, FCount);
    update();
}

void TTriangle::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    for (int i = 0; i < FCount; ++i) {
        // In running-light mode each triangle is judged by its place in the row; in the other
        // modes all share FStateOn.
        const bool on = FBlinkingType == tBlinkingOnRunningLight
                            ? trianglerules::RunningLightLit(FDirection, i, FAktTriangleIndex, FCount)
                            : FStateOn;
        const TStyleSettings& style = on ? FOnStateStyle : FOffStateStyle;
        p.setPen(style.Pen());
        p.setBrush(style.Brush());
        // Worked out from the current size at each paint, so a resize needs no stored geometry to
        // be updated.
        const auto pts = trianglerules::TrianglePoints(FDirection, width(), height(), FCount, FSpaceWidth, i);
        const QPoint poly[3] = {pts[0], pts[1], pts[2]};
        p.drawPolygon(poly, 3);
    }
}
