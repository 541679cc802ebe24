#include "files/VMTUserDataConvert.h"

#include "core/HARTUnitCodeTable.h"
#include "core/ParameterHolderV3.h"
#include "core/TextFormat.h"
#include "core/ValueConvert.h"

#include <QCoreApplication>

#include <algorithm>
#include <cmath>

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

// The device keeps single precision: what differs below it is the same value.
bool SameValue(double a, double b)
{
    return std::fabs(a - b) <= 1e-6 * std::max(1.0, std::max(std::fabs(a), std::fabs(b)));
}

// One side of a point: the value in the target unit, then by the kind either
// kept or taken from the full span. Empty status on success; Converted stays
// false when the value could not be converted at all.
struct TSide {
    double Value = 0;
    QString Status;
    QString Refusal; // the converter's reason when it refused
    bool Converted = false;
    bool KindUnknown = false;
};

// A reason the converter gave for a refusal, after the text that names the value.
QString WithRefusal(const QString& text, const THARTValueConverter* converter)
{
    return converter && !converter->LastRefusal().isEmpty() ? text + QLatin1Char(' ') + converter->LastRefusal() : text;
}

TSide ConvertSide(THARTValueConverter* converter, double value, int fromCode, int toCode, int kind, int spanKind,
                  double span, const char* negativeText)
{
    TSide s;
    double x = 0;
    if (!converter->ConvertValueByUnitCode(value, uint16_t(fromCode), uint16_t(toCode), x)) {
        s.Status = TrVMTUserDataConvert("Error @ Value Converting...");
        s.Refusal = converter->LastRefusal();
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

QString ValueWithUnit(double value, const TVMTUnit& unit)
{
    // As the table's list shows it: the user's decimal separator.
    const QString text = BoxNumberText(value, 3, SystemDecimalSeparator());
    const QString name = !unit.Str.isEmpty() ? unit.Str : HARTUnitTextByCode(unit.Code);
    return name.isEmpty() ? text : text + QLatin1Char(' ') + name;
}

QString UnitName(const TVMTUnit& unit)
{
    const QString name = !unit.Str.isEmpty() ? unit.Str : HARTUnitTextByCode(unit.Code);
    return name.isEmpty() ? QStringLiteral("%1").arg(unit.Code) : name;
}

// The columns one direction reads and writes.
struct TDirection {
    TVMTColumn FromIn, FromOut, ToIn, ToOut;
    explicit TDirection(bool toDevice)
        : FromIn(toDevice ? vmtcUserInput : vmtcInput)
        , FromOut(toDevice ? vmtcUserOutput : vmtcOutput)
        , ToIn(toDevice ? vmtcInput : vmtcUserInput)
        , ToOut(toDevice ? vmtcOutput : vmtcUserOutput)
    {
    }
};

// The maximum distance and the total volume in the target columns' units; a
// span the kinds do not use need not convert. False with the reason otherwise.
bool Spans(const TVMTableItems_V3* table, const TVMTUnitPanelValues& v, THARTValueConverter* converter,
           const TDirection& d, double& D, double& V, TVMTCalcOutcome& why)
{
    D = V = 0;
    if (v.SourceKind != 1 && v.SourceKind != 2) {
        why.Reason = TrVMTUserDataConvert("The kind of the source values is %1: only Distance (1) and Level (2) can be "
                                          "calculated.").arg(v.SourceKind);
        return false;
    }
    if (v.OutputKind != 1 && v.OutputKind != 2) {
        why.Reason = TrVMTUserDataConvert("The kind of the output values is %1: only Volume (1) and Free volume (2) "
                                          "can be calculated.").arg(v.OutputKind);
        return false;
    }
    const TVMTUnit inUnit = table->ColumnUnit(d.ToIn);
    const TVMTUnit outUnit = table->ColumnUnit(d.ToOut);
    if (v.SourceKind == 1 && !converter->ConvertValueByUnitCode(v.MaxDist, uint16_t(v.MaxDistUnitCode), inUnit.Code, D)) {
        why.Reason = WithRefusal(TrVMTUserDataConvert("The maximum measuring distance (P04), %1, cannot be converted into the "
                                                      "table's source unit %2.")
                                     .arg(ValueWithUnit(v.MaxDist, {HARTUnitTextByCode(uint16_t(v.MaxDistUnitCode)), uint8_t(v.MaxDistUnitCode)}),
                                          UnitName(inUnit)),
                                 converter);
        why.Column = d.ToIn;
        return false;
    }
    if (v.OutputKind == 2
        && !converter->ConvertValueByUnitCode(v.TotalVolume, uint16_t(v.TotalVolumeUnitCode), outUnit.Code, V)) {
        why.Reason = WithRefusal(TrVMTUserDataConvert("The total tank volume (P47), %1, cannot be converted into the table's "
                                                      "output unit %2.")
                                     .arg(ValueWithUnit(v.TotalVolume,
                                                        {HARTUnitTextByCode(uint16_t(v.TotalVolumeUnitCode)), uint8_t(v.TotalVolumeUnitCode)}),
                                          UnitName(outUnit)),
                                 converter);
        why.Column = d.ToOut;
        return false;
    }
    return true;
}

// The two sides of one point. Distance (kind 1) counts down from the maximum
// distance; free volume (kind 2) down from the total volume.
std::pair<TSide, TSide> ConvertPoint(const TVMTableItem_V3* p, const TVMTUnitPanelValues& v,
                                     THARTValueConverter* converter, const TDirection& d, double D, double V)
{
    return {ConvertSide(converter, p->Value(d.FromIn), p->Unit(d.FromIn).Code, p->Unit(d.ToIn).Code, v.SourceKind, 1, D,
                        "Conv. error! (input)"),
            ConvertSide(converter, p->Value(d.FromOut), p->Unit(d.FromOut).Code, p->Unit(d.ToOut).Code, v.OutputKind, 2,
                        V, "Conv. error! (output)")};
}

// What went wrong with one side of point `number`, for the user.
QString SideReason(const TVMTableItem_V3* p, int number, bool source, const TSide& side, const TDirection& d)
{
    const TVMTColumn from = source ? d.FromIn : d.FromOut;
    const TVMTColumn to = source ? d.ToIn : d.ToOut;
    const QString value = ValueWithUnit(p->Value(from), p->Unit(from));
    if (!side.Converted) {
        const QString text = source ? TrVMTUserDataConvert("Point %1: its source value %2 cannot be converted into the table's source "
                                                           "unit %3.").arg(number).arg(value, UnitName(p->Unit(to)))
                                    : TrVMTUserDataConvert("Point %1: its output value %2 cannot be converted into the table's output "
                                                           "unit %3.").arg(number).arg(value, UnitName(p->Unit(to)));
        return side.Refusal.isEmpty() ? text : text + QLatin1Char(' ') + side.Refusal;
    }
    return source ? TrVMTUserDataConvert("Point %1: its source value %2 lies beyond the maximum measuring distance "
                                         "(P04).").arg(number).arg(value)
                  : TrVMTUserDataConvert("Point %1: its output value %2 is more than the total tank volume (P47).")
                        .arg(number)
                        .arg(value);
}

// Both directions share the walk; `toDevice` picks the columns. A point whose
// result is negative is marked wrong and the walk goes on: only a value that
// cannot be converted fails the calculation (and stops it with StopOnError).
TVMTCalcOutcome CalcSides(TVMTableItems_V3* table, const TVMTUnitPanelValues& v, THARTValueConverter* converter,
                          bool StopOnError, bool toDevice)
{
    TVMTCalcOutcome why;
    if (!table || table->Count() == 0) {
        why.Reason = TrVMTUserDataConvert("The table has no points to calculate.");
        return why;
    }
    if (!converter)
        return why;
    const TDirection d(toDevice);
    double D = 0;
    double V = 0;
    if (!Spans(table, v, converter, d, D, V, why)) {
        // A kind outside 1 and 2 marks every point, as each conversion would.
        if (why.Column < 0) {
            table->BeginUpdate();
            for (int i = 0; i < table->Count(); ++i) {
                table->Items(i)->SetStatus(TrVMTUserDataConvert("Conv. error! - not possible state"));
                table->Items(i)->SetItemValueWrong();
            }
            table->EndUpdate();
        }
        return why;
    }
    why.Ok = true;
    table->BeginUpdate();
    for (int i = 0; i < table->Count(); ++i) {
        TVMTableItem_V3* p = table->Items(i);
        // User values that could not be worked out of the device's stand for
        // nothing: the device values stay as they were given.
        if (toDevice && !p->UserPairKnown()) {
            why.Unknown.push_back(i + 1);
            continue;
        }
        // Device values not worked out yet give no user values.
        if (!toDevice && p->DevValuesUnknown())
            continue;
        ++why.Calculated;
        const auto [in, out] = ConvertPoint(p, v, converter, d, D, V);
        // The first reason found is the one told; the others show on their points.
        if (why.Reason.isEmpty() && (!in.Status.isEmpty() || !out.Status.isEmpty())) {
            const bool source = !in.Status.isEmpty();
            why.Reason = SideReason(p, i + 1, source, source ? in : out, d);
            why.Point = i + 1;
            why.Column = source ? d.ToIn : d.ToOut;
        }
        p->BeginUpdate();
        const bool downloaded = p->ItemState() == BTItemS_ItemValueDownloadedOk;
        const bool inMoved = in.Converted && !SameValue(p->Value(d.ToIn), in.Value);
        const bool outMoved = out.Converted && !SameValue(p->Value(d.ToOut), out.Value);
        const bool moved = inMoved || outMoved;
        // A value the same as the one held is left as it is (a read one stays as read).
        if (inMoved || (in.Converted && !p->ValueValid(d.ToIn)))
            p->SetValue(d.ToIn, in.Value);
        if (outMoved || (out.Converted && !p->ValueValid(d.ToOut)))
            p->SetValue(d.ToOut, out.Value);
        // A value worked out is known, also where it equals what stood there.
        if (in.Converted)
            p->SetValueValid(d.ToIn, true);
        if (out.Converted)
            p->SetValueValid(d.ToOut, true);
        const QString status = !in.Status.isEmpty() ? in.Status : out.Status;
        // One mark per point: a failed side is never hidden by the other's success.
        if (!status.isEmpty()) {
            p->SetStatus(status);
            p->SetItemValueWrong();
        } else if (toDevice && moved) {
            // New device values are not what the device holds.
            p->SetStatus(QString());
            p->SetItemTyped(p->ItemState() == BTItemS_NewItemValueChanged);
        } else if (IsVMTConversionStatus(p->Status())) {
            // An earlier conversion's reason is past.
            p->SetStatus(QString());
            if (p->UserValuesTyped())
                p->SetItemTyped(false);
            else
                p->SetItemOk();
        } else if (downloaded) {
            // The device values are as the device holds them: user values
            // worked out of them change nothing of that.
            p->SetItemOkDownloaded();
        }
        p->EndUpdate();
        if (!in.Converted || !out.Converted) {
            why.Ok = false;
            if (StopOnError)
                break;
        }
    }
    table->EndUpdate();
    return why;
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

bool IsVMTConversionStatus(const QString& status)
{
    for (const char* text : {"Error @ Value Converting...", "Conv. error! (input)", "Conv. error! (output)",
                             "Conv. error! - not possible state"})
        if (status == TrVMTUserDataConvert(text))
            return true;
    return false;
}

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
                                THARTValueConverter* converter, bool StopOnError, TVMTCalcOutcome* why)
{
    const TVMTCalcOutcome o = CalcSides(table, values, converter, StopOnError, true);
    if (why)
        *why = o;
    return o.Ok;
}

bool CalcVMTUserDataFromDevData(TVMTableItems_V3* table, const TVMTUnitPanelValues& values,
                                THARTValueConverter* converter, bool StopOnError)
{
    return CalcSides(table, values, converter, StopOnError, false).Ok;
}

TVMTCalcOutcome VMTDevValuesOfUserValues(const TVMTableItems_V3* table, const TVMTUnitPanelValues& values,
                                         THARTValueConverter* converter, std::vector<TVMTDevPair>& out,
                                         bool typedOnly)
{
    out.clear();
    TVMTCalcOutcome why;
    if (!table || table->Count() == 0 || !converter) {
        why.Reason = TrVMTUserDataConvert("The table has no points to calculate.");
        return why;
    }
    const TDirection d(true);
    double D = 0;
    double V = 0;
    const auto typed = [typedOnly](const TVMTableItem_V3* p) { return !typedOnly || p->UserValuesTyped(); };
    bool anyTyped = false;
    for (int i = 0; i < table->Count(); ++i)
        anyTyped = anyTyped || typed(table->Items(i));
    // Only values typed in the user's units need the spans.
    if (anyTyped && !Spans(table, values, converter, d, D, V, why))
        return why;
    for (int i = 0; i < table->Count(); ++i) {
        const TVMTableItem_V3* p = table->Items(i);
        // Device values given as such are what the device gets.
        if (!typed(p)) {
            out.push_back({p->Value(d.ToIn), p->Value(d.ToOut)});
            continue;
        }
        const auto [in, out2] = ConvertPoint(p, values, converter, d, D, V);
        // A value beyond the span is calculated (and marked on its point by
        // the calculation); only one that cannot be converted stops here.
        if (!in.Converted || !out2.Converted) {
            const bool source = !in.Converted;
            why.Reason = SideReason(p, i + 1, source, source ? in : out2, d);
            why.Point = i + 1;
            why.Column = source ? d.ToIn : d.ToOut;
            return why;
        }
        out.push_back({in.Value, out2.Value});
    }
    why.Ok = true;
    return why;
}

bool CalcVMTPointUserData(const TVMTableItems_V3* table, TVMTableItem_V3* point, const TVMTUnitPanelValues& values,
                          THARTValueConverter* converter)
{
    if (!table || !point || !converter)
        return false;
    const TDirection d(false);
    double D = 0;
    double V = 0;
    TVMTCalcOutcome why;
    if (!Spans(table, values, converter, d, D, V, why))
        return false;
    const auto [in, out] = ConvertPoint(point, values, converter, d, D, V);
    if (!in.Status.isEmpty() || !out.Status.isEmpty())
        return false;
    point->BeginUpdate();
    point->SetValue(d.ToIn, in.Value);
    point->SetValue(d.ToOut, out.Value);
    // Worked out, they are known, also where they equal what stood there.
    point->SetValueValid(d.ToIn, true);
    point->SetValueValid(d.ToOut, true);
    point->EndUpdate();
    return true;
}

bool VMTDevPairMatches(const TVMTDevPair& a, double in, double out)
{
    // The device keeps single precision: a value read and converted back differs in its last digits.
    const auto near = [](double x, double y) { return std::fabs(x - y) <= 1e-5 * std::max(1.0, std::fabs(y)); };
    return near(a.In, in) && near(a.Out, out);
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
