/*
 * Decides whether a firmware version passes a limit item. The setters store a change and report it
 * through DoChanged; the check reads those fields, records its outcome in FIsValueCheckOkAtLast
 * and returns it. The base class passes any version, the numeric class compares it with its
 * bounds.
 */
#include "core/ParamVersionLimitItem.h"

TBaseVersionLimitMaxMinEqItem::TBaseVersionLimitMaxMinEqItem(TMyCollection* collection, bool eqMode)
    : TBaseItem(collection)
    , FNoIndex(collection ? collection->Count() : 0)
    , FEqModeOn(eqMode)
{
}

void TBaseVersionLimitMaxMinEqItem::SetLimitCheckOn(bool value)
{
    // Nothing is reported when both switches already stand as asked.
    if (!FEqModeOn || (FMaxValueCheckOn == value && FMinValueCheckOn == value))
        return;
    FMaxValueCheckOn = value;
    FMinValueCheckOn = value;
    DoChanged(false);
}

bool TBaseVersionLimitMaxMinEqItem::DoIsValueInLimit(uint32_t)
{
    FIsValueCheckOkAtLast = true;
    return true;
}

bool TBaseVersionLimitMaxMinEqItem::AssignTo(TPersistent* dest) const
{
    auto* item = dynamic_cast<TBaseVersionLimitMaxMinEqItem*>(dest);
    if (!item)
        return TBaseItem::AssignTo(dest);
    // Written straight to the fields, so no setter reports a half-copied item.
    item->FLimitCaption = FLimitCaption;
    item->FLimitCheckOnEnabled = FLimitCheckOnEnabled;
    item->FEqModeOn = FEqModeOn;
    item->FIsValueCheckOkAtLast = FIsValueCheckOkAtLast;
    item->FMaxValueCheckOn = FMaxValueCheckOn;
    item->FMinValueCheckOn = FMinValueCheckOn;
    item->FNoIndex = FNoIndex;
    item->FVisibleOnUseable = FVisibleOnUseable;
    item->FEditableOn = FEditableOn;
    return TBaseItem::AssignTo(dest);
}

QString TBaseVersionLimitMaxMinEqItem::GetDisplayName() const
{
    // Padded to two digits: index 3 with caption "A" gives "VerLItem_03_A".
    const QString number = QStringLiteral("%1").arg(FNoIndex, 2, 10, QLatin1Char('0'));
    if (FLimitCaption.isEmpty())
        return QStringLiteral("VerLItem_") + number;
    return QStringLiteral("VerLItem_%1_%2").arg(number, FLimitCaption);
}

bool TNumTypeVersionLimitMaxMinItem::SetBound(uint32_t value, bool isMax)
{
    uint32_t& bound = isMax ? FMaxValue : FMinValue;
    uint32_t& other = isMax ? FMinValue : FMaxValue;
    // In equal mode the other bound must match too, or a differing one would stay behind.
    if (bound == value && (!FEqModeOn || other == value))
        return true;
    bound = value;
    if (FEqModeOn)
        other = value;
    DoChanged(false);
    return true;
}

bool TNumTypeVersionLimitMaxMinItem::DoIsValueInLimit(uint32_t v)
{
    bool result = true;
    // With the check off any version passes. Bounds are inclusive: 300 to 307 lets 307 through,
    // but not 308.
    if (LimitCheckOn()) {
        if (FEqModeOn)
            result = v == FMaxValue;
        else if (FMaxValueCheckOn && FMinValueCheckOn)
            result = FMinValue <= v && v <= FMaxValue;
        else if (FMaxValueCheckOn)
            result = v <= FMaxValue;
        else
            result = v >= FMinValue;
    }
    FIsValueCheckOkAtLast = result;
    return result;
}

bool TNumTypeVersionLimitMaxMinItem::AssignTo(TPersistent* dest) const
{
    if (auto* item = dynamic_cast<TNumTypeVersionLimitMaxMinItem*>(dest)) {
        item->FMaxValue = FMaxValue;
        item->FMinValue = FMinValue;
    }
    return TBaseVersionLimitMaxMinEqItem::AssignTo(dest);
}
