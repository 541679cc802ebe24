/*
 * Keeps a linearisation table's column units, values and enabled state in step with each other and
 * with bound parameters. A unit lives both in FColumnUnits and in the points; setters write the
 * column entry first and then pass it to the points, converting values where auto conversion
 * applies. Parameter changes arrive through event links: column items end in SetColumnUnit, the
 * enabled item in EvaluateEnabledState. CalcValues computes device values from user values or the
 * reverse, using the units the points carry. CreateLinks has to run before a holder, settings or
 * item is bound, since binding registers the link objects it makes.
 */
#include "tables/VMTContainerV3Units.h"

#include "core/TextFormat.h"
#include "tables/VMTContainerV3.h"

#include <QCoreApplication>
#include <QLoggingCategory>
#include <tuple>

namespace {

Q_LOGGING_CATEGORY(lcVMT, "tarvo.tables.vmt")

} // namespace

// ---------------------------------------------------------------- enabled state

bool EvaluateVMTEnabledState(const TCompPHSEnabledUsedMode& aSettings, const IVMTParamModel& aModel,
                             const IVMTParamItem& aItem, bool& aEnabled, QChar aDecimalSeparator)
{
    // The two state modes need both the item's own flag and the model's version check. Only the
    // on/off value mode goes on to the value switch below.
    switch (aSettings.UsedMode()) {
    case tcpeUMode_Off:
        return false;
    case tcpeUMode_UsedEnabledState:
        aEnabled = aItem.Enabled() && aModel.GetVersionEditable(&aItem);
        return true;
    case tcpeUMode_UsedUsedState:
        aEnabled = aItem.Used() && aModel.GetVersionUseable(&aItem);
        return true;
    case tcpeUMode_UsedParamOnOffValueState:
        break;
    }
    switch (aItem.ValueKind()) {
    case TVMTParamValueKind::Number:
        return EnabledUsedModeOnOffNumber(aSettings, aItem.NumberValue(), aEnabled, aDecimalSeparator);
    case TVMTParamValueKind::Text:
        return EnabledUsedModeOnOffText(aSettings, aItem.TextValue(), aEnabled);
    case TVMTParamValueKind::Other:
        break;
    }
    // Reached for a value that is neither number nor text; aEnabled is left untouched, so the
    // caller must look at the result before using it.
    return false;
}

// ---------------------------------------------------------------- column units

TVMTUnit TVMTableItems_V3::ColumnUnit(TVMTColumn c) const
{
    // With points present, the first point decides and the column entry is refreshed from it, even
    // in this const method. The entry therefore still holds the last unit read once the list
    // becomes empty.
    if (Count() > 0)
        FColumnUnits[c] = FirstItem()->Unit(c);
    // A list that follows its codes names a unit with its table's text,
    // also when the column's text was given before it followed them.
    else if (AutoUnitDimByUnitCode() && UnitCodeTableComp())
        FColumnUnits[c].Str = VMTUnitText(FColumnUnits[c], UnitCodeTableComp());
    return FColumnUnits[c];
}

// Unlike ColumnUnit, this does not refresh FColumnUnits; an empty list simply gives the column
// entry.
TVMTUnit TVMTableItems_V3::SavedColumnUnit(TVMTColumn c) const
{
    return Count() > 0 ? FirstItem()->SavedUnit(c) : FColumnUnits[c];
}

void TVMTableItems_V3::SetColumnUnitStr(TVMTColumn c, const QString& value)
{
    // When texts follow the codes, a text given by hand is ignored and neither the column nor a
    // point changes.
    if (AutoUnitDimByUnitCode())
        return;
    FColumnUnits[c].Str = value;
    BeginUpdate();
    for (int i = 0; i < Count(); ++i)
        Items(i)->SetUnitStr(c, value);
    EndUpdate();
}

// Without a converter nothing is converted. Otherwise the list-wide switch and the column's own
// flag must both be on, unless the temporary flag overrides the two of them.
bool TVMTableItems_V3::AutoConvertApplies(TVMTColumn c) const
{
    return FMyValueConverter
        && ((FAutoConvertByUnitCodeOn && FColumnAutoConvert[c]) || FTemporaryOnValueAutoConvertByUnitCodeOn);
}

// Gives the column a new code and brings its points along. With conversion on and new code 7, a
// point at code 5 has its value converted, a point at 0 keeps its value and takes the label, and a
// point already at 7 only has its text rewritten. The result is false if at least one point could
// not be converted, though the others have still been changed.
bool TVMTableItems_V3::SetColumnUnitCode(TVMTColumn c, uint8_t value)
{
    bool allOk = true;
    BeginUpdate();
    // Stored even if points fail to convert later. If the first point is one of them, ColumnUnit
    // goes back to that point's old unit.
    FColumnUnits[c].Code = value;
    if (AutoUnitDimByUnitCode() && UnitCodeTableComp())
        FColumnUnits[c].Str = UnitCodeTableComp()->GetUnitStrByUnitCode(value);
    const bool convert = AutoConvertApplies(c);
    for (int i = 0; i < Count(); ++i) {
        TVMTableItem_V3* point = Items(i);
        // Read before SetUnit overwrites it, because both the conversion and the relabel test
        // below need the old code.
        const uint8_t oldCode = point->Unit(c).Code;
        // A point without a unit yet only takes the label.
        if (convert && oldCode != value && oldCode != 0) {
            double converted = 0;
            if (!FMyValueConverter->ConvertValueByUnitCode(point->Value(c), oldCode, value, converted)) {
                // Keep the value with the unit it is in.
                allOk = false;
                // Skips SetUnit and the status reset too, so the point keeps value, code and text
                // that belong together.
                continue;
            }
            point->SetValue(c, converted);
        }
        // Also true for a point coming from code 0, which was labelled without conversion.
        const bool relabelled = oldCode != value;
        point->SetUnit(c, FColumnUnits[c].Str, value);
        // A device unit the program gives is not the device's: a point it
        // answered for is no longer as the device holds it.
        if (relabelled && (c == vmtcInput || c == vmtcOutput)) {
            point->SetDevUnitsGiven(false);
            if (point->ItemState() == BTItemS_ItemValueDownloadedOk) {
                point->BeginUpdate();
                point->SetStatus(QString());
                point->SetItemChanged();
                point->EndUpdate();
            }
        }
    }
    EndUpdate();
    return allOk;
}

// Takes over the units of the device's table for both device columns. Points are given the unit
// only; their values do not pass through the converter here.
void TVMTableItems_V3::SetDeviceTableUnits(const TVMTUnit& input, const TVMTUnit& output, bool answered)
{
    // Once answered units have been stored, unanswered ones can no longer replace them; a later
    // answer still can.
    if (FDeviceTableUnitsAnswered && !answered)
        return;
    FDeviceTableUnitsAnswered = FDeviceTableUnitsAnswered || answered;
    FDeviceTableUnits = { input, output };
    BeginUpdate();
    for (const TVMTColumn c : { vmtcInput, vmtcOutput }) {
        const TVMTUnit& u = FDeviceTableUnits[c == vmtcOutput ? 1 : 0];
        // A column whose unit is not known yet keeps its label.
        if (u.Code == 0)
            continue;
        // An empty list has no point to carry the unit, so the column entry takes it; otherwise
        // ColumnUnit reads it back from the first point.
        if (Count() == 0)
            FColumnUnits[c] = u;
        // A unit a file or the device named stays with its point's values.
        for (int i = 0; i < Count(); ++i)
            if (TVMTableItem_V3* point = Items(i); !point->DevUnitsGiven() && !(point->Unit(c) == u))
                point->SetUnit(c, u.Str, u.Code);
    }
    EndUpdate();
}

bool TVMTableItems_V3::SetColumnUnit(TVMTColumn c, const QString& str, uint8_t code)
{
    // The text reaches the points with the code, so a point that cannot be
    // converted keeps its old text too.
    if (!AutoUnitDimByUnitCode())
        FColumnUnits[c].Str = str;
    // SetColumnUnitCode hands the text stored above to the points, or replaces it first with the
    // unit table's text when texts follow the codes.
    return SetColumnUnitCode(c, code);
}

bool TVMTableItems_V3::SetColumnUnitToAndConvertValuesByUnitCode(TVMTColumn c, const QString& str, uint8_t code)
{
    // Makes AutoConvertApplies true for this one call whatever the switches say, provided there is
    // a converter. It must be cleared again, or later unit changes would convert too.
    FTemporaryOnValueAutoConvertByUnitCodeOn = true;
    const bool ok = SetColumnUnit(c, str, code);
    FTemporaryOnValueAutoConvertByUnitCodeOn = false;
    return ok;
}

// Null pointers mean "not given", so one routine serves the overloads with text and code, text
// only and code only.
bool TVMTableItems_V3::SetPairUnit(TVMTColumn in, TVMTColumn out, const QString* inStr, const uint8_t* inCode,
                                   const QString* outStr, const uint8_t* outCode)
{
    // One bracket, input column first; a text without code relabels only.
    bool ok = true;
    BeginUpdate();
    for (auto [c, str, code] : { std::tuple { in, inStr, inCode }, std::tuple { out, outStr, outCode } }) {
        // The setter stands left of "&& ok" so that the output column is still set after the input
        // column has failed.
        if (str && code)
            ok = SetColumnUnit(c, *str, *code) && ok;
        else if (str)
            SetColumnUnitStr(c, *str);
        else if (code)
            ok = SetColumnUnitCode(c, *code) && ok;
    }
    EndUpdate();
    return ok;
}

bool TVMTableItems_V3::SetInputAndOutputValueUnit(const QString& input_dim_str, uint8_t input_dim_code,
                                                  const QString& output_dim_str, uint8_t output_dim_code)
{
    return SetPairUnit(vmtcInput, vmtcOutput, &input_dim_str, &input_dim_code, &output_dim_str, &output_dim_code);
}

void TVMTableItems_V3::SetInputAndOutputValueUnit(const QString& input_dim_str, const QString& output_dim_str)
{
    SetPairUnit(vmtcInput, vmtcOutput, &input_dim_str, nullptr, &output_dim_str, nullptr);
}

bool TVMTableItems_V3::SetInputAndOutputValueUnit(uint8_t input_dim_code, uint8_t output_dim_code)
{
    return SetPairUnit(vmtcInput, vmtcOutput, nullptr, &input_dim_code, nullptr, &output_dim_code);
}

bool TVMTableItems_V3::SetUserInputAndOutputValueUnit(const QString& input_dim_str, uint8_t input_dim_code,
                                                      const QString& output_dim_str, uint8_t output_dim_code)
{
    return SetPairUnit(vmtcUserInput, vmtcUserOutput, &input_dim_str, &input_dim_code, &output_dim_str,
                       &output_dim_code);
}

void TVMTableItems_V3::SetUserInputAndOutputValueUnit(const QString& input_dim_str, const QString& output_dim_str)
{
    SetPairUnit(vmtcUserInput, vmtcUserOutput, &input_dim_str, nullptr, &output_dim_str, nullptr);
}

bool TVMTableItems_V3::SetUserInputAndOutputValueUnit(uint8_t input_dim_code, uint8_t output_dim_code)
{
    return SetPairUnit(vmtcUserInput, vmtcUserOutput, nullptr, &input_dim_code, nullptr, &output_dim_code);
}

// ---------------------------------------------------------------- copying and conversion

bool TVMTableItems_V3::CopyAllDevDataToUserData()
{
    BeginUpdate();
    bool ok = true;
    for (auto [from, to] : { std::pair { vmtcInput, vmtcUserInput }, std::pair { vmtcOutput, vmtcUserOutput } }) {
        // Units go over before the values. The text is set first because SetColumnUnitCode passes
        // the stored text on with the code.
        const TVMTUnit u = ColumnUnit(from);
        SetColumnUnitStr(to, u.Str);
        ok = SetColumnUnitCode(to, u.Code) && ok;
    }
    // Runs after the unit change, which may have converted the old user values, so the copied
    // device data has the last word.
    for (int i = 0; i < Count(); ++i)
        Items(i)->CopyDevDataToUserData();
    EndUpdate();
    // The flag stands for a successful CalcUserValuesByDevValues, and a plain copy is not one.
    FUserValuesCalculatedEndOk = false;
    return ok;
}

void TVMTableItems_V3::CopyAllUserDataToDevData()
{
    BeginUpdate();
    for (int i = 0; i < Count(); ++i)
        Items(i)->CopyUserDataToDevData();
    EndUpdate();
}

namespace {

// Decides which points a calculation touches. A mode outside the four admits no point, which makes
// CalcValues return false.
bool Admitted(const TVMTableItem_V3* point, TVMTConvMode mode)
{
    switch (mode) {
    case tVMTConvMode_AllItems: return true;
    case tVMTConvMode_OnlyValidItems: return point->ValueOkValid();
    case tVMTConvMode_OnlySelectedItems: return point->Selected();
    case tVMTConvMode_OnlyCheckedItems: return point->Checked();
    }
    return false;
}

} // namespace

// Converts input and output of each admitted point, in the direction toDevice gives. With three
// points, abort on and a failure at the second one's input, the first keeps its new values, the
// second is marked wrong with its output not tried, the third is untouched, and the result is
// false.
bool TVMTableItems_V3::CalcValues(bool toDevice, bool aAbortConvertingAtError, TVMTConvMode aConvMode)
{
    const TVMTItemValueConvertEvent& hookIn
        = toDevice ? OnConvertUserDataToDevDataInputValue : OnConvertDevDataToUserDataInputValue;
    const TVMTItemValueConvertEvent& hookOut
        = toDevice ? OnConvertUserDataToDevDataOutputValue : OnConvertDevDataToUserDataOutputValue;
    // Without a converter both hooks are needed, since one alone would leave the other side with
    // no way to convert.
    if (!FMyValueConverter && !(hookIn && hookOut))
        return false;
    // Index 0 is the input side and index 1 the output side; the hook choice in the loop relies on
    // this order.
    const std::pair<TVMTColumn, TVMTColumn> sides[] = {
        toDevice ? std::pair { vmtcUserInput, vmtcInput } : std::pair { vmtcInput, vmtcUserInput },
        toDevice ? std::pair { vmtcUserOutput, vmtcOutput } : std::pair { vmtcOutput, vmtcUserOutput },
    };
    const QString errorText = QCoreApplication::translate("TVMTableItems_V3", "Error @ Value Converting...");
    int admitted = 0;
    bool allOk = true;
    bool aborted = false;
    BeginUpdate();
    for (int i = 0; i < Count() && !aborted; ++i) {
        TVMTableItem_V3* point = Items(i);
        if (!Admitted(point, aConvMode))
            continue;
        ++admitted;
        bool pointOk = true;
        point->BeginUpdate();
        for (int s = 0; s < 2 && !aborted; ++s) {
            const auto [from, to] = sides[s];
            const TVMTItemValueConvertEvent& hook = s == 0 ? hookIn : hookOut;
            double converted = 0;
            bool ok = false;
            if (hook)
                hook(this, point, point->Value(from), point->Unit(from).Code, point->Unit(to).Code, converted, ok);
            // A hook that leaves ok false hands the value on to the converter, so a hook may deal
            // with selected cases only.
            if (!ok && FMyValueConverter)
                ok = FMyValueConverter->ConvertValueByUnitCode(point->Value(from), point->Unit(from).Code,
                                                               point->Unit(to).Code, converted);
            if (ok) {
                point->SetValue(to, converted);
                point->SetValueValid(to, true);
            } else {
                pointOk = false;
                // Ends both loops, but the marking below still runs for the point that failed.
                aborted = aAbortConvertingAtError;
            }
        }
        // Marked after both sides, so the second side's success cannot hide the first one's failure.
        if (pointOk) {
            point->SetStatus(QString());
        } else {
            point->SetItemValueWrong();
            point->SetStatus(errorText);
            allOk = false;
        }
        point->EndUpdate();
    }
    EndUpdate();
    // Having nothing to convert counts as failure: with the checked-items mode and no point
    // checked, the result is false.
    return admitted > 0 && allOk;
}

bool TVMTableItems_V3::CalcDevValuesByUserValues(bool aAbortConvertingAtError, TVMTConvMode aConvMode)
{
    return CalcValues(true, aAbortConvertingAtError, aConvMode);
}

bool TVMTableItems_V3::CalcUserValuesByDevValues(bool aAbortConvertingAtError, TVMTConvMode aConvMode)
{
    // Tested here as well as in CalcValues so that a call which cannot convert leaves
    // FUserValuesCalculatedEndOk as it was.
    if (!FMyValueConverter && !(OnConvertDevDataToUserDataInputValue && OnConvertDevDataToUserDataOutputValue))
        return false;
    FUserValuesCalculatedEndOk = CalcValues(false, aAbortConvertingAtError, aConvMode);
    return FUserValuesCalculatedEndOk;
}

// ---------------------------------------------------------------- parameter binding

void TVMTableItems_V3::CreateLinks()
{
    // The handlers capture this or a member, so the links belong to the list and are made once,
    // ahead of registration.
    FPHItemsLink = std::make_unique<TBaseEventLink>(this);
    FPHItemsLink->OnChanged = [this](TObject*) { RebindAll(); };
    FPHItemsLink->OnBeforeDestroy = [this](TObject*) {
        // The model's items go with it: forget them without unregistering.
        FParameterHolder = nullptr;
        for (TBinding& b : FBinding)
            b.Item = nullptr;
        FEnabledItem.Item = nullptr;
    };
    for (TVMTColumn c : kVMTColumns) {
        TBinding& b = FBinding[c];
        b.Link = std::make_unique<TParamItemEventLink>(this);
        // The column is captured by value because the loop variable changes with each pass. The
        // same handler serves value and unit changes.
        const auto changed = [this, c](TObject*) { SetColumnFromParamItem(c); };
        b.Link->OnChanged = changed;
        b.Link->OnValueUnitChanged = changed;
        // b refers to the element in FBinding itself, so the reference stays good after the loop.
        // The item is going away, hence it is only forgotten and not unregistered.
        b.Link->OnBeforeDestroy = [&b](TObject*) { b.Item = nullptr; };
    }
    FEnabledItem.Link = std::make_unique<TParamItemEventLink>(this);
    FEnabledItem.Link->OnChanged = [this](TObject*) { EvaluateEnabledState(); };
    FEnabledItem.Link->OnValueChanged = FEnabledItem.Link->OnChanged;
    FEnabledItem.Link->OnBeforeDestroy = [this](TObject*) { FEnabledItem.Item = nullptr; };
    FEnabledUsedModeSettingsLink = std::make_unique<TCompPHSettingsEventLink>(this);
    // The settings may now name another parameter, so the lookup comes first. The evaluation after
    // it is needed when the item stays the same and only the mode changed, as BindEnabledItem then
    // returns early.
    FEnabledUsedModeSettingsLink->OnChanged = [this](TObject*) {
        LookupEnabledItem();
        EvaluateEnabledState();
    };
    // The settings pointer is dropped without unregistering, while the parameter item lives on and
    // must have its link removed.
    FEnabledUsedModeSettingsLink->OnBeforeDestroy = [this](TObject*) {
        FEnabledUsedModeSettings = nullptr;
        BindEnabledItem(nullptr);
    };
}

void TVMTableItems_V3::SetParameterHolder(IVMTParamModel* value)
{
    if (value == FParameterHolder)
        return;
    // Links are taken off the old model's items while FParameterHolder still points to it.
    // Parameter IDs and digits stay, so RebindAll can look the same parameters up in the new
    // model.
    if (FParameterHolder) {
        FParameterHolder->UnRegisterItemsLink(FPHItemsLink.get());
        for (TVMTColumn c : kVMTColumns)
            BindColumn(c, nullptr);
        BindEnabledItem(nullptr);
    }
    FParameterHolder = value;
    if (FParameterHolder) {
        RebindAll();
        FParameterHolder->RegisterItemsLink(FPHItemsLink.get());
    }
}

void TVMTableItems_V3::LookupColumn(TVMTColumn c)
{
    // A negative ParamID means the column is bound to no parameter; that or a missing holder
    // unbinds it.
    const TBinding& b = FBinding[c];
    IVMTParamItem* item = FParameterHolder && b.ParamID >= 0
        ? FParameterHolder->GetItemByParamNumberIDAndParamDigitSType(b.ParamID, b.Digit)
        : nullptr;
    BindColumn(c, item);
}

void TVMTableItems_V3::BindColumn(TVMTColumn c, IVMTParamItem* item)
{
    TBinding& b = FBinding[c];
    // The same item is neither registered twice nor read again, so a change of the item list
    // leaves columns with unchanged items alone.
    if (item == b.Item)
        return;
    if (b.Item)
        b.Item->UnRegisterLink(b.Link.get());
    // Set before SetColumnFromParamItem is called, because that method reads the item from the
    // binding. Unbinding leaves the column with its last unit.
    b.Item = item;
    if (!item)
        return;
    item->RegisterLink(b.Link.get());
    SetColumnFromParamItem(c);
}

// Returns false when no item is bound, when the code is out of range, or when SetColumnUnit could
// not convert every point.
bool TVMTableItems_V3::SetColumnFromParamItem(TVMTColumn c)
{
    IVMTParamItem* item = FBinding[c].Item;
    if (!item)
        return false;
    const int code = item->ValueUnitCode();
    // Refused before the cast, which would wrap: 300 would turn into 44 and name a different unit.
    if (code < 0 || code > 255) {
        qCWarning(lcVMT) << "unit code" << code << "of parameter" << FBinding[c].ParamID << "is not a table unit code";
        return false;
    }
    return SetColumnUnit(c, item->ValueUnit(), static_cast<uint8_t>(code));
}

void TVMTableItems_V3::RebindAll()
{
    for (TVMTColumn c : kVMTColumns)
        LookupColumn(c);
    LookupEnabledItem();
}

void TVMTableItems_V3::SetColumnUnitParamID(TVMTColumn c, int value)
{
    if (value == FBinding[c].ParamID)
        return;
    // Kept even without a holder; the lookup then binds nothing, and RebindAll uses the ID once a
    // holder is set.
    FBinding[c].ParamID = value;
    LookupColumn(c);
}

void TVMTableItems_V3::SetColumnUnitParamDigit(TVMTColumn c, TParamDigitSType value)
{
    if (value == FBinding[c].Digit)
        return;
    FBinding[c].Digit = value;
    LookupColumn(c);
}

void TVMTableItems_V3::SetEnabledUsedModeSettings(TCompPHSEnabledUsedMode* value)
{
    if (value == FEnabledUsedModeSettings)
        return;
    // The link leaves the old settings before it is registered with the new ones, so changes of
    // the old settings no longer reach this list.
    if (FEnabledUsedModeSettings)
        FEnabledUsedModeSettings->UnRegisterLink(FEnabledUsedModeSettingsLink.get());
    FEnabledUsedModeSettings = value;
    if (value)
        value->RegisterLink(FEnabledUsedModeSettingsLink.get());
    LookupEnabledItem();
    EvaluateEnabledState();
}

void TVMTableItems_V3::LookupEnabledItem()
{
    const TCompPHSEnabledUsedMode* s = FEnabledUsedModeSettings;
    // Needs a holder, settings and a parameter number that is not negative; otherwise the enabled
    // item is unbound.
    IVMTParamItem* item = FParameterHolder && s && s->ParameterNumberID() >= 0
        ? FParameterHolder->GetItemByParamNumberIDAndParamDigitSType(s->ParameterNumberID(), s->ParameterDigit())
        : nullptr;
    BindEnabledItem(item);
}

void TVMTableItems_V3::BindEnabledItem(IVMTParamItem* item)
{
    if (item == FEnabledItem.Item)
        return;
    if (FEnabledItem.Item)
        FEnabledItem.Item->UnRegisterLink(FEnabledItem.Link.get());
    FEnabledItem.Item = item;
    if (!item)
        return;
    item->RegisterLink(FEnabledItem.Link.get());
    // A newly bound item applies its state at once instead of waiting for its next change.
    EvaluateEnabledState();
}

void TVMTableItems_V3::EvaluateEnabledState()
{
    // With settings, holder or item missing, the list keeps the enabled state it has.
    if (!FEnabledUsedModeSettings || !FParameterHolder || !FEnabledItem.Item)
        return;
    bool enabled = Enabled();
    // Calls the base class directly because SetEnabled of this class ignores values while a mode
    // is active.
    if (EvaluateVMTEnabledState(*FEnabledUsedModeSettings, *FParameterHolder, *FEnabledItem.Item, enabled,
                                FDecimalSeparator))
        TBaseTableItems::SetEnabled(enabled);
}

// Setting the state by hand works only without settings or with the mode off. In the other modes
// the value is dropped, even if no parameter item is bound.
void TVMTableItems_V3::SetEnabled(bool value)
{
    if (!FEnabledUsedModeSettings || FEnabledUsedModeSettings->UsedMode() == tcpeUMode_Off)
        TBaseTableItems::SetEnabled(value);
}
