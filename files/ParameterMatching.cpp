// Matching loaded parameters against the device's table and applying them.
#include "files/ParameterSaveAndLoader.h"

#include <cmath>

namespace {

void SetStatus(TParameterItem* it, TParamStatusIndexek status)
{
    it->SetStatusIndex(int(status));
}

} // namespace

bool TParameterSaveAndLoader::DeviceParametersUsable() const
{
    return FMentendoParametersHolder && FMentendoParametersHolder->Parameters()->Count() > 0;
}

QHash<int, TParameterItem*> TParameterSaveAndLoader::ParametersByNumber(const TParameterItems* items)
{
    QHash<int, TParameterItem*> byNumber;
    if (!items)
        return byNumber;
    byNumber.reserve(items->Count());
    for (int i = 0; i < items->Count(); ++i) {
        TParameterItem* it = items->GetItem(i);
        if (it->ParameterNumberID() >= 0 && !byNumber.contains(it->ParameterNumberID()))
            byNumber.insert(it->ParameterNumberID(), it);
    }
    return byNumber;
}

bool TParameterSaveAndLoader::LoadedParametersUsable() const
{
    return TemporaryParameterHolder() && TemporaryParameterHolder()->Parameters()->Count() > 0;
}

TParamStatusIndexek TParameterSaveAndLoader::EditStatus(const TParameterItem* dev) const
{
    // The user's level decides first: a file never sets what the user may not.
    if (FUserSecurityLevel != 0 && !dev->IsEditableMe(FUserSecurityLevel))
        return pstReadOnly;
    // The hidden group travels with the file as it is, before any other rule.
    if (IsHiddenGroup(dev))
        return pstOk;
    if (dev->ReadOnlyParameter())
        return pstReadOnly;
    return pstOk;
}

bool TParameterSaveAndLoader::IsHiddenGroup(const TParameterItem* dev)
{
    return dev->ParamGroup() == pt_Hidden;
}

bool TParameterSaveAndLoader::DeviceAccepts(const TParameterItem* dev, const TParameterItem* loaded) const
{
    // A text is no number: it never becomes a numeric parameter's value.
    if (IsNumericType(dev->ValueType()) && !IsNumericType(loaded->ValueType()))
        return false;
    return dev->ThisValueIsPossibleAssignIn(loaded->Value());
}

TParamStatusIndexek TParameterSaveAndLoader::RangeStatus(const TParameterItem* dev, double v)
{
    if (dev->MaxValueCheck() && !(v <= dev->MaxValue()))
        return pstTooHigh;
    if (dev->MinValueCheck() && !(v >= dev->MinValue()))
        return pstTooLow;
    return pstValueError;
}

void TParameterSaveAndLoader::CopyParameterDefinition(const TParameterItem* dev, TParameterItem* loaded)
{
    loaded->SetName(dev->Name());
    loaded->SetDescription(dev->Description());
    loaded->SetDefaultValue(dev->DefaultValue());
    loaded->SetDefaultValueInStr(dev->DefaultValueInStr());
    loaded->SetLastOkValue(dev->DefaultValue());
    loaded->SetValueUnitDimVisible(dev->ValueUnitDimVisible());
    loaded->SetValueDecimalNum(dev->ValueDecimalNum());
    loaded->SetMaxValue(dev->MaxValue());
    loaded->SetMaxValueCheck(dev->MaxValueCheck());
    loaded->SetMinValue(dev->MinValue());
    loaded->SetMinValueCheck(dev->MinValueCheck());
    loaded->SetParamGroup(dev->ParamGroup());
    loaded->SetSecurityLevel(dev->SecurityLevel());
}

bool TParameterSaveAndLoader::CheckParametersMatching()
{
    if (!DeviceParametersUsable() || !LoadedParametersUsable())
        return false;
    bool ok = true;
    if (OnCustomParameterMatchingAfterLoad) {
        OnCustomParameterMatchingAfterLoad(this, FMentendoParametersHolder, TemporaryParameterHolder(), ok);
        return ok;
    }
    const QHash<int, TParameterItem*> device = ParametersByNumber(FMentendoParametersHolder->Parameters());
    TParameterItems* loaded = TemporaryParameterHolder()->Parameters();
    const int count = loaded->Count();
    if (OnStartCheckParametersMatching)
        OnStartCheckParametersMatching(this, count);
    for (int i = 0; i < count; ++i) {
        TParameterItem* l = loaded->GetItem(i);
        l->SetChecked(false);
        TParameterItem* d = device.value(l->ParameterNumberID());
        if (!d) {
            SetStatus(l, pstNotFound);
            ok = false;
        } else {
            CopyParameterDefinition(d, l);
            TParamStatusIndexek status = EditStatus(d);
            const bool hidden = status == pstOk && IsHiddenGroup(d);
            bool accept = false;
            if (hidden) {
                accept = true;
            } else if (status != pstOk) {
                ok = false;
            } else if (l->ValueType() == d->ValueType()) {
                accept = d->ValueType() == t_pvalue_string || DeviceAccepts(d, l);
                status = accept ? pstOk : RangeStatus(d, l->Value());
            } else {
                status = pstTypeNotMatch;
                accept = DeviceAccepts(d, l);
                if (accept)
                    l->SetValueType(d->ValueType());
                else if (IsNumericType(l->ValueType()))
                    status = RangeStatus(d, l->Value());
            }
            if (!accept && status != pstReadOnly)
                ok = false;
            if (OnParameterMatchingCheck && !hidden) {
                OnParameterMatchingCheck(this, l, d, status);
                accept = accept || status == pstOk || status == pstValidated;
            }
            SetStatus(l, status);
            l->SetChecked(accept);
        }
        if (OnProgressParametersMatching)
            OnProgressParametersMatching(this, count, i);
    }
    if (OnEndCheckParametersMatching)
        OnEndCheckParametersMatching(this, ok);
    return ok;
}

bool TParameterSaveAndLoader::CheckParametersBeforeApply()
{
    if (!DeviceParametersUsable() || !LoadedParametersUsable())
        return false;
    TParameterItems* loaded = TemporaryParameterHolder()->Parameters();
    if (loaded->GetParamCheckedNum() <= 0)
        return false;
    bool ok = true;
    if (OnCustomParameterMatchingBeforeApply) {
        OnCustomParameterMatchingBeforeApply(this, FMentendoParametersHolder, TemporaryParameterHolder(), ok);
        return ok;
    }
    const QHash<int, TParameterItem*> device = ParametersByNumber(FMentendoParametersHolder->Parameters());
    const int count = loaded->Count();
    if (OnStartParamCheckingATApply)
        OnStartParamCheckingATApply(this, count);
    for (int i = 0; i < count; ++i) {
        TParameterItem* l = loaded->GetItem(i);
        if (l->Checked()) {
            const TParameterItem* d = device.value(l->ParameterNumberID());
            TParamStatusIndexek status = d ? EditStatus(d) : pstNotFound;
            if (status == pstOk && IsHiddenGroup(d)) {
                // A hidden parameter keeps the status the matching gave it.
            } else {
                if (status == pstOk && d->ValueType() != t_pvalue_string && !DeviceAccepts(d, l))
                    status = IsNumericType(l->ValueType()) ? RangeStatus(d, l->Value()) : pstTypeNotMatch;
                SetStatus(l, status);
                if (status != pstOk)
                    ok = false;
            }
        }
        if (OnProgressParamCheckingATApply)
            OnProgressParamCheckingATApply(this, count, i);
    }
    if (OnEndParamCheckingATApply)
        OnEndParamCheckingATApply(this, ok);
    return ok;
}

int TParameterSaveAndLoader::CopyCheckedParameters()
{
    TParameterItems* device = FMentendoParametersHolder->Parameters();
    const QHash<int, TParameterItem*> byNumber = ParametersByNumber(device);
    const TParameterItems* loaded = TemporaryParameterHolder()->Parameters();
    int copied = 0;
    device->BeginUpdate();
    device->AllCheckedStateClear();
    device->ClearAllStatusStrAndIndex();
    for (int i = 0; i < loaded->Count(); ++i) {
        TParameterItem* l = loaded->GetItem(i);
        TParameterItem* d = l->Checked() ? byNumber.value(l->ParameterNumberID()) : nullptr;
        if (!d)
            continue;
        bool stored = true;
        if (IsNumericType(d->ValueType()))
            stored = IsNumericType(l->ValueType()) && d->SetValue(l->Value());
        else
            d->SetValueInStr(l->ValueInStr());
        // A file's units come only where the loader takes them (no device says
        // them); otherwise the table keeps its own.
        if (!l->ValueUnitDim().isEmpty()) {
            d->SetValueUnitDim(l->ValueUnitDim());
            d->SetValueUnitDimCode(l->ValueUnitDimCode());
        }
        if (!stored) {
            SetStatus(l, pstValueError);
            continue;
        }
        SetStatus(l, pstValidated);
        SetStatus(d, pstValidated);
        d->SetChecked(true);
        d->SetStatus(QString());
        ++copied;
    }
    device->EndUpdate();
    return copied;
}

int TParameterSaveAndLoader::ApplyParameter()
{
    if (!CheckParametersBeforeApply()) {
        SetLoadCode(slerr::ApplyCheckFailed);
        return 0;
    }
    return ApplyParameterWithoutCheck();
}

int TParameterSaveAndLoader::ApplyParameterWithoutCheck()
{
    if (!DeviceParametersUsable() || !LoadedParametersUsable())
        return 0;
    const int n = CopyCheckedParameters();
    TemporaryParameterHolder()->Parameters()->Clear();
    SetLoadCode(0);
    return n;
}

void TParameterSaveAndLoader::EmptyParameter()
{
    if (TemporaryParameterHolder())
        TemporaryParameterHolder()->Parameters()->Clear();
    SetLoadCode(0);
}

int TParameterSaveAndLoader::GetFirstWrongCheckedItemIndex() const
{
    if (!TemporaryParameterHolder())
        return -1;
    const TParameterItems* loaded = TemporaryParameterHolder()->Parameters();
    for (int i = 0; i < loaded->Count(); ++i) {
        const TParameterItem* l = loaded->GetItem(i);
        const int s = l->StatusIndex();
        if (l->Checked() && s != -1 && s != pstOk && s != pstValidated)
            return i;
    }
    return -1;
}

TParameterItem* TParameterSaveAndLoader::GetFirstWrongCheckedItem() const
{
    const int i = GetFirstWrongCheckedItemIndex();
    return i < 0 ? nullptr : TemporaryParameterHolder()->Parameters()->GetItem(i);
}
