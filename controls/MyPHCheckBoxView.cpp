/*
 * Binds a Qt check box to a parameter item in both directions. RefreshFromParameterItem turns the
 * item's value into a box state through the three owned rules, while a click runs nextCheckState
 * and then WriteValueToParameterItem, which turns the new state back into a value. Both take the
 * binding's lock, and a refresh that finds it locked does nothing, so the two directions don't
 * feed each other. FLastBeforeState holds the last settled state, to which the box returns when a
 * write fails.
 */
#include "controls/MyPHCheckBoxView.h"

#include "controls/ParamInputCheck.h"
#include "core/BaseParamItem.h"
#include "core/ParameterHolderV3.h"


namespace {
Qt::CheckState ToQt(TCheckBoxState s)
{
    return s == cbChecked ? Qt::Checked : s == cbGrayed ? Qt::PartiallyChecked : Qt::Unchecked;
}
} // namespace

TMyPHCheckBoxCustom::TMyPHCheckBoxCustom(QWidget* parent)
    : TPHBoundControl<QCheckBox>(parent, false)
    , FCheckedValueSettings(std::make_unique<TCheckOnOffMaxMinEqSettingsItem>())
    , FUnCheckedValueSettings(std::make_unique<TCheckOnOffMaxMinEqSettingsItem>())
    , FGrayedValueSettings(std::make_unique<TCheckOnOffMaxMinEqSettingsItem>())
{
    // A changed rule can give the same item value another state, so each rule's change event
    // recomputes the box.
    for (auto* rule : {FCheckedValueSettings.get(), FUnCheckedValueSettings.get(), FGrayedValueSettings.get()})
        rule->FOnChangedEvent = [this](TObject*) { RefreshFromParameterItem(); };
    FLastBeforeState = GetIsState();
    // Qt emits clicked after nextCheckState has run, so an OnClick handler sees the box after the
    // write was taken or rolled back.
    connect(this, &QCheckBox::clicked, this, [this] { CallNotify(OnClick, this); });
}

TCheckBoxState TMyPHCheckBoxCustom::GetIsState() const
{
    switch (checkState()) {
    case Qt::Checked:
        return cbChecked;
    case Qt::PartiallyChecked:
        return cbGrayed;
    case Qt::Unchecked:
        break;
    }
    return cbUnchecked;
}

void TMyPHCheckBoxCustom::SetBoxState(TCheckBoxState aState)
{
    setCheckState(ToQt(aState));
}

// The struct only borrows the rule pointers from this control. It is built anew for each use, so
// it carries the current three-state and fallback settings.
TCheckBoxRules TMyPHCheckBoxCustom::Rules() const
{
    return {FCheckedValueSettings.get(), FUnCheckedValueSettings.get(), FGrayedValueSettings.get(), isTristate(),
            FWrongNotValidValueGrayed};
}

void TMyPHCheckBoxCustom::SetParameterCheckedValueSettings(const TCheckOnOffMaxMinEqSettingsItem* aRule)
{
    FCheckedValueSettings->Assign(aRule);
    RefreshFromParameterItem();
}

void TMyPHCheckBoxCustom::SetParameterUnCheckedValueSettings(const TCheckOnOffMaxMinEqSettingsItem* aRule)
{
    FUnCheckedValueSettings->Assign(aRule);
    RefreshFromParameterItem();
}

void TMyPHCheckBoxCustom::SetParamterGrayedValueSettings(const TCheckOnOffMaxMinEqSettingsItem* aRule)
{
    FGrayedValueSettings->Assign(aRule);
    RefreshFromParameterItem();
}

void TMyPHCheckBoxCustom::SetWrongNotValidValueGrayed(bool aOn)
{
    if (FWrongNotValidValueGrayed == aOn)
        return;
    FWrongNotValidValueGrayed = aOn;
    RefreshFromParameterItem();
    update();
}

void TMyPHCheckBoxCustom::RefreshFromParameterItem()
{
    TParameterHolderV3* holder = FBinding.ParameterHolder();
    TBaseParamItem* item = FBinding.ParameterItem();
    if (!holder || !item || FBinding.EventLocked())
        return;
    {
        // The lock covers the look and the state change but is released before RefreshDone runs.
        const TPHControlBinding::TLock lock(FBinding);
        ApplyItemLook(*item);
        double v = 0;
        // The comma operator makes GetValueAsFloat fill v before CheckStateForNumber reads it;
        // string items are judged by their text instead.
        const TCheckBoxState state = item->ParameterType() == pvt_String
                                         ? CheckStateForText(Rules(), item->ValueInStr())
                                         : (item->GetValueAsFloat(v), CheckStateForNumber(Rules(), v));
        // Showing a value never writes it back: only a user's click writes.
        SetBoxState(state);
    }
    RefreshDone();
    FLastBeforeState = GetIsState();
}

// Replaces Qt's own stepping on a click. The box goes from unchecked to checked, then to grayed in
// three-state mode, and back to unchecked. A read-only item returns before the box moves, so there
// is nothing to undo. The box must step first because the write reads the new state from it.
void TMyPHCheckBoxCustom::nextCheckState()
{
    TBaseParamItem* item = FBinding.ParameterItem();
    if (item && item->ReadOnly())
        return;
    switch (GetIsState()) {
    case cbUnchecked:
        SetBoxState(cbChecked);
        break;
    case cbChecked:
        SetBoxState(isTristate() ? cbGrayed : cbUnchecked);
        break;
    case cbGrayed:
        SetBoxState(cbUnchecked);
        break;
    }
    WriteValueToParameterItem();
}

void TMyPHCheckBoxCustom::WriteValueToParameterItem()
{
    if (!WriteAllowed())
        return;
    TParameterHolderV3* holder = FBinding.ParameterHolder();
    TBaseParamItem* item = FBinding.ParameterItem();
    StartWrite();
    const TPHControlBinding::TLock lock(FBinding);
    const TCheckBoxWrite w = CheckBoxWriteCandidate(Rules(), GetIsState(), item->ParameterType());
    // The candidate may have turned grayed into unchecked, so the box is moved to the state that
    // the write stands for.
    SetBoxState(w.State);
    if (!w.RuleActive) {
        // No rule for this state: the box shows it, the item keeps its value.
        FLastBeforeState = w.State;
        return;
    }
    TParamInputAnswer answer;
    if (!w.Write) {
        answer.Verdict = piv_OutOfLimits;
    } else {
        answer = item->ParameterType() == pvt_String ? CheckParamInput(holder, item, w.Text, CPHSettings())
                                                     : CheckParamInput(holder, item, w.Number, CPHSettings());
    }
    // The box goes back before the refusal is reported. An unchecked box clicked to checked with a
    // refused value shows unchecked again, matching the item, which was not written.
    if (!answer.Taken) {
        SetBoxState(FLastBeforeState);
        Refused(answer.Reason);
        return;
    }
    TTypedItemValue typed;
    typed.IsText = item->ParameterType() == pvt_String;
    typed.Text = w.Text;
    typed.Number = w.Number;
    if (!PutTyped(typed)) {
        SetBoxState(FLastBeforeState);
        return;
    }
    // Recorded only once the value was put; setting it earlier would make a failed write roll back
    // to the state that failed.
    FLastBeforeState = w.State;
}

void TMyPHCheckBoxCustom::focusOutEvent(QFocusEvent* e)
{
    QCheckBox::focusOutEvent(e);
    // The parameter hint belongs to the focused control, so it is released when the focus leaves,
    // after Qt's own handling.
    FHintWindow->ReleaseParamHint(FBinding);
}
