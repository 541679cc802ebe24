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

// What a conversion into the device's unit made of a file's value: the value
// the device then holds, and both numbers where the device's resolution
// changes it (a single's digits, the decimals the device shows it with).
QString ConvertedRemark(int number, double value, const QString& fromText, double converted, const QString& toText,
                        int decimals)
{
    const QChar sep = SystemDecimalSeparator();
    const double held = double(float(converted));
    const QString exact = StoredFloatToStr(converted, sep), heldText = StoredFloatToStr(held, sep);
    QString remark = exact == heldText
        ? TrParameterMatching("%1: the file gives %2 %3; taken as %4 %5, in the device's unit.")
              .arg(PNumberText(number), StoredFloatToStr(value, sep), fromText, heldText, toText)
        : TrParameterMatching("%1: the file gives %2 %3, which is %4 %5; the device holds it as %6 %5, in its unit.")
              .arg(PNumberText(number), StoredFloatToStr(value, sep), fromText, exact, toText, heldText);
    if (decimals >= 0) {
        const QString shown = BoxNumberText(held, decimals, sep);
        double shownValue = 0;
        if (TryTextToFloat(shown, shownValue, sep) && float(shownValue) != float(held))
            remark += QLatin1Char(' ')
                + (decimals == 1 ? TrParameterMatching("The device shows it to 1 decimal: %1 %2.").arg(shown, toText)
                                 : TrParameterMatching("The device shows it to %1 decimals: %2 %3.")
                                       .arg(decimals)
                                       .arg(shown, toText));
    }
    return remark;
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
    return !FileUnitStands(loaded) && IsNumericType(loaded->ValueType()) && OtherUnit(dev, loaded);
}

bool TParameterSaveAndLoader::TakeIntoDeviceUnit(const TParameterItem* dev, TParameterItem* loaded)
{
    if (!IsNumericType(loaded->ValueType()) || !OtherUnit(dev, loaded))
        return true;
    const uint8_t from = loaded->ValueUnitDimCode(), to = dev->ValueUnitDimCode();
    const QString fromText = loaded->ValueUnitDim(), toText = dev->ValueUnitDim();
    // The number the file gave, not its single's noise (0,4, not 0,400000006).
    double value = loaded->Value();
    TryTextToFloat(StoredFloatToStr(value), value, QLatin1Char('.'));
    THARTValueConverter converter;
    double converted = 0;
    // At full precision: the device's decimals only show the value (0,4 mm is
    // 0,0004 m, never 0 m).
    const bool convertible = converter.ConvertValueByUnitCode(value, from, to, converted, -1);
    // A parameter of whole numbers cannot hold 1,5 min (90 s): never cut to 1.
    if (convertible && dev->ValueType() == t_pvalue_integer && converted != std::trunc(converted)) {
        const QChar sep = SystemDecimalSeparator();
        loaded->SetStatus(TrParameterMatching("The file gives %1 %2, which is %3 %4; the device holds this parameter "
                                              "in whole %4 only.")
                              .arg(StoredFloatToStr(value, sep), fromText, StoredFloatToStr(converted, sep), toText));
        return false;
    }
    if (convertible && TParameterItem::ValueFits(converted) && SetBeyondLimits(loaded, float(converted))) {
        loaded->SetValueUnitDimCode(to);
        loaded->SetValueUnitDim(toText);
        FLoadRemarks << ConvertedRemark(loaded->ParameterNumberID(), value, fromText, converted, toText,
                                        dev->ValueDecimalNum());
        return true;
    }
    // Where the device's unit cannot be known, the file's unit stands.
    if (FileUnitStands(loaded))
        return true;
    loaded->SetStatus(TrParameterMatching("The file gives the value in %1 (unit code %2), the device holds it in %3 "
                                          "(unit code %4), and %1 does not convert into %3.")
                          .arg(fromText.isEmpty() ? QStringLiteral("?") : fromText)
                          .arg(from)
                          .arg(toText.isEmpty() ? QStringLiteral("?") : toText)
                          .arg(to));
    return false;
}

void TParameterSaveAndLoader::SayCutToWhole(int number, double value)
{
    const QChar sep = SystemDecimalSeparator();
    FLoadRemarks << TrParameterMatching("%1: the file gives %2 for a parameter of whole numbers; taken as %3.")
                        .arg(PNumberText(number), StoredFloatToStr(value, sep), StoredFloatToStr(std::trunc(value), sep));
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
            if (const auto refusal = FUnitRefusals.constFind(l->ParameterNumberID()); refusal != FUnitRefusals.cend()) {
                // Its unit cannot be told: the value is never taken in some unit.
                l->SetStatus(*refusal);
                status = pstClassNotMatch;
                ok = false;
            } else if (!TakeIntoDeviceUnit(d, l)) {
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
                if (accept) {
                    // The number a form without types gives (the text form, a type 0 row) for a
                    // parameter of whole numbers: the device holds its whole part, and the user is told.
                    const double v = l->Value();
                    if (d->ValueType() == t_pvalue_integer && IsNumericType(l->ValueType()) && v != std::trunc(v)) {
                        SayCutToWhole(l->ParameterNumberID(), v);
                        l->SetValue(float(std::trunc(v)));
                    }
                    l->SetValueType(d->ValueType());
                }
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
            if (d && (UnitStandsApart(d, l) || FUnitRefusals.contains(l->ParameterNumberID()))) {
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
        // only where the device's cannot be known.
        if (FileUnitStands(l) && l->ValueUnitDimCode() != 0) {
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
    FUnitRefusals.clear();
    SetLoadCode(0);
    return n;
}

void TParameterSaveAndLoader::EmptyParameter()
{
    if (TemporaryParameterHolder())
        TemporaryParameterHolder()->Parameters()->Clear();
    FUnitRefusals.clear();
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
