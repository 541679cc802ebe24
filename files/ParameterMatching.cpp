// Matching loaded parameters against the device's table and applying them.
#include "files/ParameterSaveAndLoader.h"

#include "core/TextFormat.h"
#include "core/ValueConvert.h"

#include <QCoreApplication>

#include <cmath>

namespace {

void SetStatus(TParameterItem* it, TParamStatusIndexek status)
{
    it->SetStatusIndex(int(status));
}

QString TrParameterMatching(const char* s)
{
    return QCoreApplication::translate("ParameterMatching", s);
}

QString PNumberText(int number)
{
    return QStringLiteral("P%1").arg(number, 2, 10, QLatin1Char('0'));
}

// The limits judge the value after it is set (the range status names them),
// never keep the value it had in the file's unit.
bool SetBeyondLimits(TParameterItem* it, float value)
{
    const bool maxCheck = it->MaxValueCheck(), minCheck = it->MinValueCheck();
    it->SetMaxValueCheck(false);
    it->SetMinValueCheck(false);
    const bool set = it->SetValue(value);
    it->SetMaxValueCheck(maxCheck);
    it->SetMinValueCheck(minCheck);
    return set;
}

// A unit is named only where both sides give a code.
bool OtherUnit(const TParameterItem* dev, const TParameterItem* loaded)
{
    return dev->ValueUnitDimCode() != 0 && loaded->ValueUnitDimCode() != 0
        && dev->ValueUnitDimCode() != loaded->ValueUnitDimCode();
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

bool TParameterSaveAndLoader::UnitStandsApart(const TParameterItem* dev, const TParameterItem* loaded) const
{
    return !FTakeFileUnits && IsNumericType(loaded->ValueType()) && OtherUnit(dev, loaded);
}

bool TParameterSaveAndLoader::TakeIntoDeviceUnit(const TParameterItem* dev, TParameterItem* loaded)
{
    if (!IsNumericType(loaded->ValueType()) || !OtherUnit(dev, loaded))
        return true;
    const uint8_t from = loaded->ValueUnitDimCode(), to = dev->ValueUnitDimCode();
    const QString fromText = loaded->ValueUnitDim(), toText = dev->ValueUnitDim();
    const double value = loaded->Value();
    const int decimals = dev->ValueDecimalNum();
    THARTValueConverter converter;
    double converted = 0;
    if (converter.ConvertValueByUnitCode(value, from, to, converted, decimals) && FitsSingle(converted)
        && SetBeyondLimits(loaded, float(converted))) {
        loaded->SetValueUnitDimCode(to);
        loaded->SetValueUnitDim(toText);
        const QChar sep = SystemDecimalSeparator();
        FLoadRemarks << TrParameterMatching("%1: the file gives %2 %3; taken as %4 %5, in the device's unit.")
                            .arg(PNumberText(loaded->ParameterNumberID()), StoredFloatToStr(value, sep), fromText,
                                 BoxNumberText(converted, decimals, sep),
                                 toText);
        return true;
    }
    // The viewer's list names its model's units, not a device's: the file's unit stands.
    if (FTakeFileUnits)
        return true;
    loaded->SetStatus(TrParameterMatching("The file gives the value in %1 (unit code %2), the device holds it in %3 "
                                          "(unit code %4), and %1 does not convert into %3.")
                          .arg(fromText.isEmpty() ? QStringLiteral("?") : fromText)
                          .arg(from)
                          .arg(toText.isEmpty() ? QStringLiteral("?") : toText)
                          .arg(to));
    return false;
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
            if (!TakeIntoDeviceUnit(d, l)) {
                // A value never goes to the device in a unit the device does not hold it in.
                status = pstClassNotMatch;
                ok = false;
            } else if (hidden) {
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
            if (OnParameterMatchingCheck && !hidden && status != pstClassNotMatch) {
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
            if (d && UnitStandsApart(d, l)) {
                SetStatus(l, pstClassNotMatch);
                ok = false;
            } else if (status == pstOk && IsHiddenGroup(d)) {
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
        // The value is in the device's unit by now; a file's other unit stands
        // only where the loader takes it (the viewer's model list).
        if (FTakeFileUnits && l->ValueUnitDimCode() != 0) {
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
