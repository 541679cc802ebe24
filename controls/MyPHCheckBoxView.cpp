#include "controls/MyPHCheckBoxView.h"

#include "controls/ParamInputCheck.h"
#include "core/BaseParamItem.h"
#include "core/ParameterHolderV3.h"

#include <QApplication>

namespace {
Qt::CheckState ToQt(TCheckBoxState s)
{
    return s == cbChecked ? Qt::Checked : s == cbGrayed ? Qt::PartiallyChecked : Qt::Unchecked;
}
} // namespace

TMyPHCheckBoxCustom::TMyPHCheckBoxCustom(QWidget* parent)
    : QCheckBox(parent)
    , FBinding(false)
    , FCheckedValueSettings(std::make_unique<TCheckOnOffMaxMinEqSettingsItem>())
    , FUnCheckedValueSettings(std::make_unique<TCheckOnOffMaxMinEqSettingsItem>())
    , FGrayedValueSettings(std::make_unique<TCheckOnOffMaxMinEqSettingsItem>())
    , FHintWindow(new TMyParamItemHintWindow(this))
{
    FBinding.OnRefresh = [this] { RefreshFromParameterItem(); };
    FBinding.OnSettingsChanged = [this] { CPHSettingsChanged(); };
    FBinding.OnItemBound = [this](TBaseParamItem* item) { FHintWindow->SetParameterItem(item); };
    FBinding.OnAssigmentValueWrong = [this](bool wrong) {
        if (QWidget* owner = parentWidget()) {
            TParamAssignmentWrongEvent e(wrong, FLastRefusalReason);
            QApplication::sendEvent(owner, &e);
        }
    };
    for (auto* rule : {FCheckedValueSettings.get(), FUnCheckedValueSettings.get(), FGrayedValueSettings.get()})
        rule->FOnChangedEvent = [this](TObject*) { RefreshFromParameterItem(); };
    FLastBeforeState = GetIsState();
    connect(this, &QCheckBox::clicked, this, [this] { CallNotify(OnClick, this); });
}

TMyPHCheckBoxCustom::~TMyPHCheckBoxCustom()
{
    FBinding.OnAssigmentValueWrong = nullptr;
    FBinding.SetParameterHolder(nullptr);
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

void TMyPHCheckBoxCustom::CPHSettingsChanged()
{
    FindParameterItem();
    RefreshFromParameterItem();
    if (TCompPHSettings* s = CPHSettings())
        FHintWindow->ApplySettings(*s->NotValidHintSettings());
    update();
}

void TMyPHCheckBoxCustom::RefreshFromParameterItem()
{
    TParameterHolderV3* holder = FBinding.ParameterHolder();
    TBaseParamItem* item = FBinding.ParameterItem();
    if (!holder || !item || FBinding.EventLocked())
        return;
    {
        const TPHControlBinding::TLock lock(FBinding);
        if (TCompPHSettings* s = CPHSettings()) {
            const TCompPHSytleProperty* style =
                item->ValueValid() ? s->StyleSettings()->Valid() : s->StyleSettings()->NotValid();
            ApplyCompPHFont(this, style->Font());
            bool visible = !isHidden();
            bool enabled = isEnabled();
            ApplyBoundAccessRules(*s, *holder, *item, visible, enabled);
            setVisible(visible);
            setEnabled(enabled);
        }
        double v = 0;
        const TCheckBoxState state = item->ParameterType() == pvt_String
                                         ? CheckStateForText(Rules(), item->ValueInStr())
                                         : (item->GetValueAsFloat(v), CheckStateForNumber(Rules(), v));
        // Showing a value never writes it back: only a user's click writes.
        SetBoxState(state);
    }
    if (hasFocus())
        FHintWindow->ShowParamHint(FBinding);
    FLastRefusalReason.clear();
    SetAssigmentValueWrong(!item->ValueValid());
    FLastBeforeState = GetIsState();
}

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
    TParameterHolderV3* holder = FBinding.ParameterHolder();
    TBaseParamItem* item = FBinding.ParameterItem();
    if (!holder || !item || FBinding.EventLocked() || !ItemWriteAllowed(CPHSettings(), *holder, *item))
        return;
    FLastRefusalReason.clear();
    SetAssigmentValueWrong(false);
    const TPHControlBinding::TLock lock(FBinding);
    const TCheckBoxWrite w = CheckBoxWriteCandidate(Rules(), GetIsState(), item->ParameterType());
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
    if (!answer.Taken) {
        FLastRefusalReason = answer.Reason;
        SetAssigmentValueWrong(true);
        SetBoxState(FLastBeforeState);
        if (hasFocus())
            FHintWindow->ShowNotAssignedHint(FBinding, answer.Reason);
        return;
    }
    FHintWindow->ReleaseNotAssignedHint(FBinding);
    if (item->ParameterType() == pvt_String)
        static_cast<TStringParamItem*>(item)->SetValue(w.Text);
    else
        item->SetValueFromFloat(w.Number);
    FLastBeforeState = w.State;
}

void TMyPHCheckBoxCustom::focusInEvent(QFocusEvent* e)
{
    QCheckBox::focusInEvent(e);
    FHintWindow->ShowParamHint(FBinding);
}

void TMyPHCheckBoxCustom::focusOutEvent(QFocusEvent* e)
{
    QCheckBox::focusOutEvent(e);
    FHintWindow->ReleaseParamHint(FBinding);
}

void TMyPHCheckBoxCustom::enterEvent(QEnterEvent* e)
{
    QCheckBox::enterEvent(e);
    if (!hasFocus())
        FHintWindow->ShowParamHint(FBinding);
}

void TMyPHCheckBoxCustom::leaveEvent(QEvent* e)
{
    QCheckBox::leaveEvent(e);
    if (!hasFocus())
        FHintWindow->ReleaseParamHint(FBinding);
}
