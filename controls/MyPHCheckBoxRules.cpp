/*
 * Decides which check box state a parameter value shows and which value a click on the box writes.
 * Each rule holds a minimum and a maximum, both as number and as text, with switches that say
 * which of them count. StateFor runs a value through the rules to get a state;
 * CheckBoxWriteCandidate goes the other way, taking a value from the state's rule and testing it
 * against that same rule. The setters group their changes between BeginUpdate and EndUpdate so
 * that listeners don't see half of a linked change.
 */
#include "controls/MyPHCheckBoxRules.h"

#include "core/TextFormat.h"

#include <cmath>

// The index is taken once, at construction, and AssignTo copies it from the source, so it is not a
// live position in the collection. Without a collection it is -1.
TBaseCheckOnOffMaxMinEqSettingsItem::TBaseCheckOnOffMaxMinEqSettingsItem(TMyCollection* collection)
    : TBaseItem(collection)
    , FNoIndex(collection ? Index() : -1)
{
}

void TBaseCheckOnOffMaxMinEqSettingsItem::SetLimitCheckOn(bool value)
{
    if (!FEqModeOn || (FMaxValueCheckOn == value && FMinValueCheckOn == value))
        return;
    BeginUpdate();
    SetMaxValueCheckOn(value);
    SetMinValueCheckOn(value);
    EndUpdate();
}

// FOnChangedEvent is held back while an update is open, which lets a setter change several linked
// fields before a listener reads them.
void TBaseCheckOnOffMaxMinEqSettingsItem::DoChanged(bool allItems)
{
    TBaseItem::DoChanged(allItems);
    if (!UpdateInProgress())
        CallNotify(FOnChangedEvent, this);
}

bool TBaseCheckOnOffMaxMinEqSettingsItem::AssignTo(TPersistent* dest) const
{
    auto* d = dynamic_cast<TBaseCheckOnOffMaxMinEqSettingsItem*>(dest);
    if (!d)
        return TBaseItem::AssignTo(dest);
    // The fields are written directly, not through the setters, so these lines raise no change
    // event for each field.
    d->FNoIndex = FNoIndex;
    d->FLimitCheckOnEnabled = FLimitCheckOnEnabled;
    d->FIsValueCheckOkAtLast = FIsValueCheckOkAtLast;
    d->FMaxValueCheckOn = FMaxValueCheckOn;
    d->FMinValueCheckOn = FMinValueCheckOn;
    d->FEqModeOn = FEqModeOn;
    return TBaseItem::AssignTo(dest);
}

QString TBaseCheckOnOffMaxMinEqSettingsItem::GetDisplayName() const
{
    return Format(QStringLiteral("CheckOnOffItem_%0.2d"), {FNoIndex});
}

// In equality mode the two setters call each other. FMaxValue is stored before SetMinValue runs,
// so the call back into SetMaxValue finds an equal value and returns: from 0 and 0, SetMaxValue(5)
// sets the maximum, then the minimum, and stops. An unchanged number returns early and leaves the
// stored text as it was typed, such as "5.0".
void TNumStrTypeCheckOnOffMaxMinEqSettingsItem::SetMaxValue(double value)
{
    if (FMaxValue == value)
        return;
    BeginUpdate();
    FMaxValue = value;
    FMaxValueInStr = FloatToStr(value, SystemDecimalSeparator());
    DoChanged(false);
    if (FEqModeOn)
        SetMinValue(value);
    EndUpdate();
}

void TNumStrTypeCheckOnOffMaxMinEqSettingsItem::SetMinValue(double value)
{
    if (FMinValue == value)
        return;
    BeginUpdate();
    FMinValue = value;
    FMinValueInStr = FloatToStr(value, SystemDecimalSeparator());
    DoChanged(false);
    if (FEqModeOn)
        SetMaxValue(value);
    EndUpdate();
}

void TNumStrTypeCheckOnOffMaxMinEqSettingsItem::SetMaxValueStr(const QString& value)
{
    if (FMaxValueInStr == value)
        return;
    BeginUpdate();
    FMaxValueInStr = value;
    double v = 0;
    // Text that doesn't read as a number is still stored, while FMaxValue keeps its former number.
    // The two forms can therefore differ, and string items are compared by the text alone.
    if (TryTextToFloat(value, v))
        FMaxValue = v;
    DoChanged(false);
    if (FEqModeOn)
        SetMinValueStr(value);
    EndUpdate();
}

void TNumStrTypeCheckOnOffMaxMinEqSettingsItem::SetMinValueStr(const QString& value)
{
    if (FMinValueInStr == value)
        return;
    BeginUpdate();
    FMinValueInStr = value;
    double v = 0;
    if (TryTextToFloat(value, v))
        FMinValue = v;
    DoChanged(false);
    if (FEqModeOn)
        SetMaxValueStr(value);
    EndUpdate();
}

// Bounds are inclusive, and a rule that is switched off accepts every value, so callers must test
// LimitCheckOn first if "off" should not count as a match. The result is also kept in
// FIsValueCheckOkAtLast, which is why the method isn't const.
bool TNumStrTypeCheckOnOffMaxMinEqSettingsItem::IsValueInLimit(double aValue)
{
    bool ok = true;
    if (!LimitCheckOn())
        ok = true;
    else if (FEqModeOn)
        ok = aValue == FMaxValue;
    else if (FMinValueCheckOn && FMaxValueCheckOn)
        ok = FMinValue <= aValue && aValue <= FMaxValue;
    else if (FMaxValueCheckOn)
        ok = aValue <= FMaxValue;
    else
        ok = aValue >= FMinValue;
    FIsValueCheckOkAtLast = ok;
    return ok;
}

// The text is compared character by character, not as a number: "10" sorts before "9", so a
// minimum of "9" refuses "10".
bool TNumStrTypeCheckOnOffMaxMinEqSettingsItem::IsValueInLimit(const QString& aValue)
{
    bool ok = true;
    if (!LimitCheckOn())
        ok = true;
    else if (FEqModeOn)
        ok = aValue == FMaxValueInStr;
    else if (FMinValueCheckOn && FMaxValueCheckOn)
        ok = FMinValueInStr <= aValue && aValue <= FMaxValueInStr;
    else if (FMaxValueCheckOn)
        ok = aValue <= FMaxValueInStr;
    else
        ok = aValue >= FMinValueInStr;
    FIsValueCheckOkAtLast = ok;
    return ok;
}

// A range yields its minimum, since that check is tested before the maximum. FLimitCheckOnEnabled
// is not looked at here, so NumberFor and CheckBoxWriteCandidate test for an active rule before
// they ask. On false, aValue is left untouched.
bool TNumStrTypeCheckOnOffMaxMinEqSettingsItem::GetFirstLimitInOkValue(double& aValue) const
{
    if (FEqModeOn && (FMaxValueCheckOn || FMinValueCheckOn))
        aValue = FMaxValue;
    else if (FMinValueCheckOn)
        aValue = FMinValue;
    else if (FMaxValueCheckOn)
        aValue = FMaxValue;
    else
        return false;
    return true;
}

double TNumStrTypeCheckOnOffMaxMinEqSettingsItem::GetFirstLimitInOkValue() const
{
    // The result -1 can also be a real limit; the overload with the bool result tells the two
    // apart.
    double v = -1;
    return GetFirstLimitInOkValue(v) ? v : -1;
}

QString TNumStrTypeCheckOnOffMaxMinEqSettingsItem::GetFirstLimitInOkValueStr() const
{
    if (FEqModeOn && (FMaxValueCheckOn || FMinValueCheckOn))
        return FMaxValueInStr;
    if (FMinValueCheckOn)
        return FMinValueInStr;
    if (FMaxValueCheckOn)
        return FMaxValueInStr;
    return {};
}

bool TNumStrTypeCheckOnOffMaxMinEqSettingsItem::AssignTo(TPersistent* dest) const
{
    if (auto* d = dynamic_cast<TNumStrTypeCheckOnOffMaxMinEqSettingsItem*>(dest)) {
        d->FMaxValue = FMaxValue;
        d->FMaxValueInStr = FMaxValueInStr;
        d->FMinValue = FMinValue;
        d->FMinValueInStr = FMinValueInStr;
    }
    return TBaseCheckOnOffMaxMinEqSettingsItem::AssignTo(dest);
}

namespace {

bool Active(const TCheckOnOffMaxMinEqSettingsItem* r)
{
    return r && r->LimitCheckOn();
}

// With both main rules active, the checked rule wins if both accept a value. With checked = 1 and
// unchecked = 0, the value 5 meets neither and gives grayed, or unchecked when
// WrongNotValidValueGrayed is off and no usable grayed rule accepts it. With a single main rule
// the box is two-state: whatever that rule refuses shows the opposite state, and the grayed rule
// is not asked.
template <class V>
TCheckBoxState StateFor(const TCheckBoxRules& rules, const V& v)
{
    const bool c = Active(rules.Checked);
    const bool u = Active(rules.UnChecked);
    auto grayedOr = [&](TCheckBoxState fallback) {
        if (rules.AllowGrayed && Active(rules.Grayed) && rules.Grayed->IsValueInLimit(v))
            return cbGrayed;
        return fallback;
    };
    const TCheckBoxState fallback = rules.WrongNotValidValueGrayed ? cbGrayed : cbUnchecked;
    if (c && u) {
        if (rules.Checked->IsValueInLimit(v))
            return cbChecked;
        if (rules.UnChecked->IsValueInLimit(v))
            return cbUnchecked;
        return grayedOr(fallback);
    }
    if (c)
        return rules.Checked->IsValueInLimit(v) ? cbChecked : cbUnchecked;
    if (u)
        return rules.UnChecked->IsValueInLimit(v) ? cbUnchecked : cbChecked;
    return grayedOr(fallback);
}

// The rule's value, as a whole number for whole-number items; false when
// the rule is off or no such number meets it.
bool NumberFor(TCheckOnOffMaxMinEqSettingsItem* rule, TParamValueType type, double& value)
{
    if (!Active(rule) || !rule->GetFirstLimitInOkValue(value))
        return false;
    if (type == pvt_Float)
        return true;
    // Rounding can leave the rule's range, so each candidate is tested again. A lone minimum of
    // 2.5 refuses 2 and takes 3; a lone maximum of -2.5 refuses -2 and takes -3 from floor. A
    // range of 2.2 to 2.8 holds no whole number, so nothing is written.
    for (double whole : {std::trunc(value), std::ceil(value), std::floor(value)}) {
        if (rule->IsValueInLimit(whole)) {
            value = whole;
            return true;
        }
    }
    return false;
}

} // namespace

TCheckBoxState CheckStateForNumber(const TCheckBoxRules& aRules, double aValue)
{
    return StateFor(aRules, aValue);
}

TCheckBoxState CheckStateForText(const TCheckBoxRules& aRules, const QString& aValue)
{
    return StateFor(aRules, aValue);
}

TCheckBoxWrite CheckBoxWriteCandidate(const TCheckBoxRules& aRules, TCheckBoxState aState, TParamValueType aType)
{
    TCheckBoxWrite w;
    w.State = aState;
    TCheckOnOffMaxMinEqSettingsItem* rule = nullptr;
    switch (aState) {
    case cbChecked:
        rule = aRules.Checked;
        break;
    case cbUnchecked:
        rule = aRules.UnChecked;
        break;
    case cbGrayed:
        if (aRules.AllowGrayed && Active(aRules.Grayed)) {
            rule = aRules.Grayed;
        } else {
            // Without a usable grayed rule, a click into grayed ends as unchecked, and the
            // returned State tells the caller to move the box there.
            rule = aRules.UnChecked;
            w.State = cbUnchecked;
        }
        break;
    }
    w.RuleActive = Active(rule);
    if (!w.RuleActive)
        return w;
    if (aType == pvt_String) {
        w.Text = rule->GetFirstLimitInOkValueStr();
        // The rule's own text can fail its rule: a range from "9" to "10" is empty in text order,
        // so Write stays false.
        w.Write = rule->IsValueInLimit(w.Text);
        return w;
    }
    w.Write = NumberFor(rule, aType, w.Number);
    return w;
}
