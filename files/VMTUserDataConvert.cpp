#include "files/VMTUserDataConvert.h"

#include "core/HARTUnitCodeTable.h"
#include "core/ParameterHolderV3.h"
#include "core/ValueConvert.h"

#include <QCoreApplication>

namespace {

QString TrVMTUserDataConvert(const char* s)
{
    return QCoreApplication::translate("VMTUserDataConvert", s);
}

TBaseParamItem* Param(const TParameterHolderV3* holder, int number)
{
    return holder && holder->Parameters() ? holder->Parameters()->GetItemByParamNumberID(number) : nullptr;
}

// Integer and byte items hold the kinds and unit codes.
bool ReadWhole(const TParameterHolderV3* holder, int number, int& out)
{
    TBaseParamItem* item = Param(holder, number);
    double v = 0;
    if (!item || (!dynamic_cast<TIntegerParamItem*>(item) && !dynamic_cast<TByteParamItem*>(item))
        || !item->GetValueAsFloat(v))
        return false;
    out = int(v);
    return true;
}

bool ReadFloat(const TParameterHolderV3* holder, int number, double& value, int& unitCode)
{
    auto* item = dynamic_cast<TFloatParamItem*>(Param(holder, number));
    if (!item || !item->GetValueAsFloat(value))
        return false;
    unitCode = item->ValueUnitCode();
    return true;
}

// One side of a point: the value in the target unit, then by the kind either
// kept or taken from the full span. Empty status on success; Converted stays
// false when the value could not be converted at all.
struct TSide {
    double Value = 0;
    QString Status;
    bool Converted = false;
    bool KindUnknown = false;
};

TSide ConvertSide(THARTValueConverter* converter, double value, int fromCode, int toCode, int kind, int spanKind,
                  double span, const char* negativeText)
{
    TSide s;
    double x = 0;
    if (!converter->ConvertValueByUnitCode(value, uint16_t(fromCode), uint16_t(toCode), x)) {
        s.Status = TrVMTUserDataConvert("Error @ Value Converting...");
        return s;
    }
    s.Converted = true;
    if (kind == spanKind) {
        s.Value = span - x;
        if (s.Value < 0)
            s.Status = TrVMTUserDataConvert(negativeText);
    } else if (kind == 1 || kind == 2) {
        s.Value = x;
    } else {
        s.KindUnknown = true;
        s.Status = TrVMTUserDataConvert("Conv. error! - not possible state");
    }
    return s;
}

// Both directions share the walk; `toDevice` picks the columns. A point whose
// result is negative is marked wrong and the walk goes on: only a value that
// cannot be converted fails the calculation (and stops it with StopOnError).
// A kind outside 1 and 2 marks every point and fails the calculation too.
bool CalcSides(TVMTableItems_V3* table, const TVMTUnitPanelValues& v, THARTValueConverter* converter,
               bool StopOnError, bool toDevice)
{
    if (!table || table->Count() == 0 || !converter)
        return false;
    const TVMTColumn fromIn = toDevice ? vmtcUserInput : vmtcInput;
    const TVMTColumn fromOut = toDevice ? vmtcUserOutput : vmtcOutput;
    const TVMTColumn toIn = toDevice ? vmtcInput : vmtcUserInput;
    const TVMTColumn toOut = toDevice ? vmtcOutput : vmtcUserOutput;
    double D = 0;
    double V = 0;
    if (!converter->ConvertValueByUnitCode(v.MaxDist, uint16_t(v.MaxDistUnitCode), table->ColumnUnit(toIn).Code, D)
        || !converter->ConvertValueByUnitCode(v.TotalVolume, uint16_t(v.TotalVolumeUnitCode),
                                              table->ColumnUnit(toOut).Code, V))
        return false;
    bool result = true;
    bool kindUnknown = false;
    table->BeginUpdate();
    for (int i = 0; i < table->Count(); ++i) {
        TVMTableItem_V3* p = table->Items(i);
        // Distance (kind 1) counts down from the maximum distance; free volume
        // (kind 2) down from the total volume.
        const TSide in = ConvertSide(converter, p->Value(fromIn), p->Unit(fromIn).Code, p->Unit(toIn).Code,
                                     v.SourceKind, 1, D, "Conv. error! (input)");
        const TSide out = ConvertSide(converter, p->Value(fromOut), p->Unit(fromOut).Code, p->Unit(toOut).Code,
                                      v.OutputKind, 2, V, "Conv. error! (output)");
        p->BeginUpdate();
        if (in.Converted)
            p->SetValue(toIn, in.Value);
        if (out.Converted)
            p->SetValue(toOut, out.Value);
        const QString status = !in.Status.isEmpty() ? in.Status : out.Status;
        p->SetStatus(status);
        // One mark per point: a failed side is never hidden by the other's success.
        if (status.isEmpty())
            p->SetItemOk();
        else
            p->SetItemValueWrong();
        p->EndUpdate();
        kindUnknown = kindUnknown || in.KindUnknown || out.KindUnknown;
        if (!in.Converted || !out.Converted) {
            result = false;
            if (StopOnError)
                break;
        }
    }
    table->EndUpdate();
    return result && !kindUnknown;
}

void SetAsRead(TBaseParamItem* item, int value)
{
    double old = 0;
    if (item->GetValueAsFloat(old) && int(old) == value && !item->ValueChanged())
        return;
    item->BeginUpdate();
    item->SetValueFromFloat(value);
    item->SetValueOkSaved();
    item->EndUpdate();
}

} // namespace

bool ReadVMTUnitPanelValues(const TParameterHolderV3* holder, TVMTUnitPanelValues& out)
{
    TVMTUnitPanelValues v;
    if (!ReadWhole(holder, vmtpanel::ParamSourceKind, v.SourceKind)
        || !ReadWhole(holder, vmtpanel::ParamOutputKind, v.OutputKind)
        || !ReadWhole(holder, vmtpanel::ParamSourceUnit, v.SourceUnitCode)
        || !ReadWhole(holder, vmtpanel::ParamOutputUnit, v.OutputUnitCode)
        || !ReadFloat(holder, vmtpanel::ParamMaxDist, v.MaxDist, v.MaxDistUnitCode)
        || !ReadFloat(holder, vmtpanel::ParamTotalVolume, v.TotalVolume, v.TotalVolumeUnitCode))
        return false;
    out = v;
    return true;
}

bool CalcVMTDevDataFromUserData(TVMTableItems_V3* table, const TVMTUnitPanelValues& values,
                                THARTValueConverter* converter, bool StopOnError)
{
    return CalcSides(table, values, converter, StopOnError, true);
}

bool CalcVMTUserDataFromDevData(TVMTableItems_V3* table, const TVMTUnitPanelValues& values,
                                THARTValueConverter* converter, bool StopOnError)
{
    return CalcSides(table, values, converter, StopOnError, false);
}

bool ResetVMTPanelParamsFromTable(TParameterHolderV3* holder, const TVMTableItems_V3* table)
{
    TVMTUnitPanelValues v;
    if (!table || !ReadVMTUnitPanelValues(holder, v))
        return false;
    if (v.SourceKind != 1 && v.SourceKind != 2)
        SetAsRead(Param(holder, vmtpanel::ParamSourceKind), 2);
    if (v.OutputKind != 1 && v.OutputKind != 2)
        SetAsRead(Param(holder, vmtpanel::ParamOutputKind), 1);
    if (v.SourceUnitCode != table->UserInputValueUnitCode())
        SetAsRead(Param(holder, vmtpanel::ParamSourceUnit), table->UserInputValueUnitCode());
    if (v.OutputUnitCode != table->UserOutputValueUnitCode())
        SetAsRead(Param(holder, vmtpanel::ParamOutputUnit), table->UserOutputValueUnitCode());
    return true;
}

bool ChangeVMTUserColumnUnit(TVMTableItems_V3* table, TVMTColumn column, int unitCode, bool convertValues)
{
    if (!table || unitCode < 0 || unitCode > 255)
        return false;
    const auto code = uint8_t(unitCode);
    if (convertValues)
        return table->SetColumnUnitToAndConvertValuesByUnitCode(column, HARTUnitTextByCode(code), code);
    return table->SetColumnUnit(column, HARTUnitTextByCode(code), code);
}
