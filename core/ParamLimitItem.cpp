/*
 * Checks values against limits and stores those limits, for numbers, characters and whole strings.
 * In numeric items both checking and storing follow the same unit-code rules and end in
 * ConvertLimitValue, which borrows the converter of the parameter item that owns the collection.
 * The numeric setters skip a write that changes nothing and otherwise call DoChanged once, after
 * all fields agree. In equal mode they write maximum and minimum together. Each check also leaves
 * its verdict in FIsValueCheckOkAtLast.
 */
#include "core/ParamLimitItem.h"

#include "core/LimitCollections.h"
#include "core/TextFormat.h"
#include "core/XmlHelpers.h"
#include "core/ValueConvert.h"

#include <cmath>
#include <limits>

QString FloatToDotStr(double aValue)
{
    return FloatToStr(aValue);
}

bool DotStrToFloat(const QString& aText, double& aValue)
{
    if (TryTextToFloat(aText, aValue))
        return true;
    // Our own writers put non-finite values as these texts.
    static const struct {
        const char* text;
        double value;
    } kSpecial[] = {{"NAN", std::numeric_limits<double>::quiet_NaN()},
                    {"INF", std::numeric_limits<double>::infinity()},
                    {"-INF", -std::numeric_limits<double>::infinity()}};
    // Padding and case are ignored, so " inf " gives infinity; the table is reached only for text
    // the ordinary parse rejected.
    const QString text = aText.trimmed();
    for (const auto& s : kSpecial)
        if (text.compare(QLatin1String(s.text), Qt::CaseInsensitive) == 0) {
            aValue = s.value;
            return true;
        }
    return false;
}

namespace paramxml {

// The parameter-model readers need every attribute they read: a missing one fails.
bool ReadBool(const pugi::xml_node& node, const char* name, bool& value)
{
    // A missing attribute gives a null pugixml handle, which tests false, so ReadAttr is not
    // called and value stays as it was.
    return node.attribute(name) && ReadAttr(node, name, value);
}

bool ReadInt64(const pugi::xml_node& node, const char* name, qint64& value)
{
    return node.attribute(name) && ReadAttr(node, name, value);
}

bool ReadInt(const pugi::xml_node& node, const char* name, int& value)
{
    return node.attribute(name) && ReadAttr(node, name, value);
}

bool ReadFloat(const pugi::xml_node& node, const char* name, double& value)
{
    QString text;
    // Parsing the attribute as text lets NAN, INF and -INF through as numbers.
    return ReadText(node, name, text) && DotStrToFloat(text, value);
}

bool ReadText(const pugi::xml_node& node, const char* name, QString& value)
{
    return node.attribute(name) && ReadAttr(node, name, value);
}

void WriteBool(pugi::xml_node& node, const char* name, bool value)
{
    WriteAttr(node, name, value);
}

void WriteInt(pugi::xml_node& node, const char* name, qint64 value)
{
    WriteAttr(node, name, value);
}

void WriteFloat(pugi::xml_node& node, const char* name, double value)
{
    WriteAttr(node, name, value);
}

void WriteText(pugi::xml_node& node, const char* name, const QString& value)
{
    WriteAttr(node, name, value);
}

} // namespace paramxml

// ---- TBaseMaxMinEqLimitItem

TBaseMaxMinEqLimitItem::TBaseMaxMinEqLimitItem(TMyCollection* collection, TMaxMinEqLimitValueType type, bool eqMode)
    : TBaseItem(collection)
    , FMaxMinEqType(type)
    , FEqModeOn(eqMode)
    , FNoIndex(collection ? collection->Count() : 0)
{
}

void TBaseMaxMinEqLimitItem::SetLimitCheckOn(bool value)
{
    // Both flags are tested because they can differ: with only the maximum check on, a call with
    // true still switches the minimum check on.
    if (!FEqModeOn || (FMaxValueCheckOn == value && FMinValueCheckOn == value))
        return;
    FMaxValueCheckOn = value;
    FMinValueCheckOn = value;
    DoChanged(false);
}

void TBaseMaxMinEqLimitItem::SetLimitCaption(const QString& value)
{
    SetField(FLimitCaption, value);
}

void TBaseMaxMinEqLimitItem::SetDependenceValueInFloat(double value)
{
    if (FDependenceValueInFloat == value)
        return;
    // Number and text change together before DoChanged, so a listener sees a matching pair.
    FDependenceValueInFloat = value;
    FDependenceValueInStr = FloatToDotStr(value);
    DoChanged(false);
}

void TBaseMaxMinEqLimitItem::SetDependenceValueInStr(const QString& value)
{
    // The text is rebuilt from the number, not kept as typed: "2.50" is stored as "2.5". Text that
    // is no number changes nothing.
    double number = 0;
    if (DotStrToFloat(value, number))
        SetDependenceValueInFloat(number);
}

// Each class in the chain copies its own fields if the destination has its type, then hands over
// to its base. A numeric item assigned to a string item therefore still passes on the fields held
// here.
bool TBaseMaxMinEqLimitItem::AssignTo(TPersistent* dest) const
{
    auto* item = dynamic_cast<TBaseMaxMinEqLimitItem*>(dest);
    if (!item)
        return TBaseItem::AssignTo(dest);
    item->FLimitCaption = FLimitCaption;
    item->FLimitCheckOnEnabled = FLimitCheckOnEnabled;
    item->FLimitCheckUnitCodeOn = FLimitCheckUnitCodeOn;
    item->FAutoConvertAtUnitCodeOn = FAutoConvertAtUnitCodeOn;
    // The mode travels with the values: a numeric range item assigned from an equal item has
    // setters that write both bounds from then on.
    item->FMaxMinEqType = FMaxMinEqType;
    item->FEqModeOn = FEqModeOn;
    item->FIsValueCheckOkAtLast = FIsValueCheckOkAtLast;
    item->FMaxValueCheckOn = FMaxValueCheckOn;
    item->FMaxValueUnitCode = FMaxValueUnitCode;
    item->FMinValueCheckOn = FMinValueCheckOn;
    item->FMinValueUnitCode = FMinValueUnitCode;
    item->FNoIndex = FNoIndex;
    item->FDependenceModeEnabled = FDependenceModeEnabled;
    item->FDependenceValueInFloat = FDependenceValueInFloat;
    item->FDependenceValueInStr = FDependenceValueInStr;
    return TBaseItem::AssignTo(dest);
}

QString TBaseMaxMinEqLimitItem::GetDisplayName() const
{
    // Pads the index to at least two digits: index 3 gives LimitItem_03, or LimitItem_03_Low with
    // the caption Low.
    const QString number = QStringLiteral("%1").arg(FNoIndex, 2, 10, QLatin1Char('0'));
    if (FLimitCaption.isEmpty())
        return QStringLiteral("LimitItem_") + number;
    // The two-argument arg fills both markers in one pass, so a caption that itself contains %1
    // stays intact.
    return QStringLiteral("LimitItem_%1_%2").arg(number, FLimitCaption);
}

// ---- TNumTypeMaxMinLimitItem

void TNumTypeMaxMinLimitItem::SetMaxValueInFloat(double value)
{
    // In equal mode the other bound counts too: with maximum 5 and minimum 3, setting 5 is still a
    // change and brings the minimum to 5. NaN is unequal to itself, so storing it always counts as
    // a change.
    const bool changed = !(FMaxValue == value) || (FEqModeOn && !(FMinValue == value));
    if (!changed)
        return;
    FMaxValue = value;
    if (FEqModeOn)
        FMinValue = value;
    DoChanged(false);
}

void TNumTypeMaxMinLimitItem::SetMinValueInFloat(double value)
{
    const bool changed = !(FMinValue == value) || (FEqModeOn && !(FMaxValue == value));
    if (!changed)
        return;
    FMinValue = value;
    if (FEqModeOn)
        FMaxValue = value;
    DoChanged(false);
}

void TNumTypeMaxMinLimitItem::SetMaxValueUnitCode(uint8_t value)
{
    if (FMaxValueUnitCode == value && (!FEqModeOn || FMinValueUnitCode == value))
        return;
    // Only the code is replaced; the bound's number is not converted to the new unit.
    FMaxValueUnitCode = value;
    if (FEqModeOn)
        FMinValueUnitCode = value;
    DoChanged(false);
}

void TNumTypeMaxMinLimitItem::SetMinValueUnitCode(uint8_t value)
{
    if (FMinValueUnitCode == value && (!FEqModeOn || FMaxValueUnitCode == value))
        return;
    FMinValueUnitCode = value;
    if (FEqModeOn)
        FMaxValueUnitCode = value;
    DoChanged(false);
}

bool TNumTypeMaxMinLimitItem::ConvertLimitValue(double aValue, uint8_t aFromUnitCode, uint8_t aToUnitCode,
                                                double& aResult) const
{
    // Equal codes need no converter, so this case works even without a collection or an owner.
    if (aFromUnitCode == aToUnitCode) {
        aResult = aValue;
        return true;
    }
    // The converter is found through the collection and then its owner item. A gap at any link
    // makes the conversion fail, so a raw number is never taken for a converted one.
    const auto* items = dynamic_cast<const TBaseMaxMinEqLimitItems*>(Collection());
    ILimitOwnerParamItem* owner = items ? items->OwnerParamItem() : nullptr;
    THARTValueConverter* converter = owner ? owner->LimitValueConverter() : nullptr;
    if (!converter)
        return false;
    return converter->ConvertValueByUnitCode(aValue, aFromUnitCode, aToUnitCode, aResult);
}

// Common path of SetMaxValue and SetMinValue. With unit checking off, the code is ignored and the
// number is stored as given. With it on, the number is converted into the bound's unit, or,
// without auto-conversion, refused unless the codes match.
bool TNumTypeMaxMinLimitItem::StoreBound(double aValue, uint8_t aValueUnitCode, bool isMax)
{
    const uint8_t boundCode = isMax ? FMaxValueUnitCode : FMinValueUnitCode;
    double value = aValue;
    if (FLimitCheckUnitCodeOn) {
        if (!FAutoConvertAtUnitCodeOn) {
            if (aValueUnitCode != boundCode)
                return false;
        } else if (!ConvertLimitValue(aValue, aValueUnitCode, boundCode, value))
            return false;
    }
    if (isMax)
        SetMaxValueInFloat(value);
    else
        SetMinValueInFloat(value);
    return true;
}

bool TNumTypeMaxMinLimitItem::SetMaxValue(double aValue, uint8_t aValueUnitCode)
{
    return StoreBound(aValue, aValueUnitCode, true);
}

bool TNumTypeMaxMinLimitItem::SetMinValue(double aValue, uint8_t aValueUnitCode)
{
    return StoreBound(aValue, aValueUnitCode, false);
}

// Expects v in the unit of the bound it meets and at least one check switched on, since with both
// off the last line would still apply the minimum. Bounds are inclusive: with 1 and 5, the value 5
// passes and 5.1 fails. Equal mode needs an exact match, without tolerance.
bool TNumTypeMaxMinLimitItem::Compare(double v) const
{
    if (FEqModeOn)
        return v == FMaxValue;
    if (FMaxValueCheckOn && FMinValueCheckOn)
        return FMinValue <= v && v <= FMaxValue;
    if (FMaxValueCheckOn)
        return v <= FMaxValue;
    return v >= FMinValue;
}

bool TNumTypeMaxMinLimitItem::DoIsValueInLimit(uint8_t aUnitCode, double aValue)
{
    bool result = true;
    if (LimitCheckOn()) {
        double v = aValue;
        if (FLimitCheckUnitCodeOn && !FAutoConvertAtUnitCodeOn) {
            // Only the codes of switched-on bounds count; a differing code on the unused bound
            // does not refuse the value.
            const bool refused = (FMaxValueCheckOn && aUnitCode != FMaxValueUnitCode)
                || (FMinValueCheckOn && aUnitCode != FMinValueUnitCode);
            result = !refused && Compare(v);
        } else if (FLimitCheckUnitCodeOn) {
            if (FEqModeOn) {
                result = ConvertLimitValue(aValue, aUnitCode, FMaxValueUnitCode, v) && Compare(v);
            } else if (FMaxValueCheckOn && FMinValueCheckOn) {
                // The bounds may carry different unit codes, so the value is converted once for
                // each and tested against that bound alone. Compare takes a single number for both
                // and cannot do this.
                double vMax = 0, vMin = 0;
                result = ConvertLimitValue(aValue, aUnitCode, FMaxValueUnitCode, vMax)
                    && ConvertLimitValue(aValue, aUnitCode, FMinValueUnitCode, vMin) && vMax <= FMaxValue
                    && vMin >= FMinValue;
            } else {
                const uint8_t code = FMaxValueCheckOn ? FMaxValueUnitCode : FMinValueUnitCode;
                result = ConvertLimitValue(aValue, aUnitCode, code, v) && Compare(v);
            }
        } else
            result = Compare(v);
    }
    // Recorded even when checking is off, in which case the verdict is true.
    FIsValueCheckOkAtLast = result;
    return result;
}

bool TNumTypeMaxMinLimitItem::DoGetFirstLimitInValue(double& aValue, uint8_t& aUnitCode) const
{
    if (!FMaxValueCheckOn && !FMinValueCheckOn)
        return false;
    // The minimum is preferred when its check is on, so bounds 1 and 5 with both checks on give 1.
    // FLimitCheckOnEnabled is not consulted.
    const bool useMin = !FEqModeOn && FMinValueCheckOn;
    aValue = useMin ? FMinValue : FMaxValue;
    // With unit checking off, aUnitCode keeps whatever the caller put there.
    if (FLimitCheckUnitCodeOn)
        aUnitCode = useMin ? FMinValueUnitCode : FMaxValueUnitCode;
    return true;
}

bool TNumTypeMaxMinLimitItem::AssignTo(TPersistent* dest) const
{
    if (auto* item = dynamic_cast<TNumTypeMaxMinLimitItem*>(dest)) {
        item->FMaxValue = FMaxValue;
        item->FMinValue = FMinValue;
    }
    return TBaseMaxMinEqLimitItem::AssignTo(dest);
}

void TCustomNumTypeMaxMinLimitItem::SetEqualValueUnitCode(uint8_t value)
{
    // In equal mode this setter copies the code to the minimum, so one call is enough.
    if (FEqModeOn)
        SetMaxValueUnitCode(value);
}

// ---- integer and byte items

int32_t TIntegerParamMaxMinLimitItem::Truncated(double value)
{
    // NaN would pass through std::clamp unchanged, and casting it to an integer is undefined, so
    // it is answered first.
    if (std::isnan(value))
        return 0;
    // The fraction is cut toward zero and the range limited before the cast: 2.9 gives 2, -2.9
    // gives -2 and 3e9 gives 2147483647.
    return static_cast<int32_t>(std::clamp(std::trunc(value), double(INT32_MIN), double(INT32_MAX)));
}

void TIntegerParamMaxMinLimitItem::SetMaxValue(int32_t value)
{
    // The comparison uses the truncated reading: a stored 2.7 reads as 2, so setting 2 leaves 2.7
    // in place and reports no change.
    if (value != MaxValue())
        SetMaxValueInFloat(value);
}

void TIntegerParamMaxMinLimitItem::SetMinValue(int32_t value)
{
    if (value != MinValue())
        SetMinValueInFloat(value);
}

bool TIntegerParamMaxMinLimitItem::GetFirstLimitInValue(int32_t& aOkValue, uint8_t& aOkValueUnitCode) const
{
    double v = 0;
    if (!DoGetFirstLimitInValue(v, aOkValueUnitCode))
        return false;
    aOkValue = Truncated(v);
    return true;
}

uint8_t TByteParamMaxMinLimitItem::Truncated(double value)
{
    if (std::isnan(value))
        return 0;
    // Limited before the cast, as an out-of-range conversion is undefined: -3 gives 0, 300 gives
    // 255 and 12.7 gives 12.
    return static_cast<uint8_t>(std::clamp(std::trunc(value), 0.0, 255.0));
}

void TByteParamMaxMinLimitItem::SetMaxValue(uint8_t value)
{
    if (value != MaxValue())
        SetMaxValueInFloat(value);
}

void TByteParamMaxMinLimitItem::SetMinValue(uint8_t value)
{
    if (value != MinValue())
        SetMinValueInFloat(value);
}

bool TByteParamMaxMinLimitItem::GetFirstLimitInValue(uint8_t& aOkValue, uint8_t& aOkValueUnitCode) const
{
    double v = 0;
    if (!DoGetFirstLimitInValue(v, aOkValueUnitCode))
        return false;
    aOkValue = Truncated(v);
    return true;
}

// ---- string items

void TStringParamMaxMinLimitItem::SetDependenceValueInStr(const QString& value)
{
    if (FDependenceValueInStr == value)
        return;
    // The text is kept exactly as given and the number follows from it; "abc" leaves -1 as the
    // number.
    FDependenceValueInStr = value;
    double number = 0;
    FDependenceValueInFloat = DotStrToFloat(value, number) ? number : -1;
    DoChanged(false);
}

bool TStringParamMaxMinLimitItem::DoIsValueInLimit(const QString& aValue)
{
    bool result = true;
    if (LimitCheckOn()) {
        // Goes by UTF-16 code and stops at the first character that fails. With both checks on and
        // bounds A and z, "Az" passes and "A1" fails, because 1 comes before A. An empty string
        // has nothing to fail and passes.
        for (QChar c : aValue) {
            if (FMaxValueCheckOn && FMinValueCheckOn)
                result = FMinCharValue <= c && c <= FMaxCharValue;
            else if (FMaxValueCheckOn)
                result = c < FMaxCharValue;
            else
                result = c > FMinCharValue;
            if (!result)
                break;
        }
    }
    FIsValueCheckOkAtLast = result;
    return result;
}

bool TStringParamMaxMinLimitItem::DoGetFirstLimitInValue(QString& aOkValue) const
{
    if (!FMaxValueCheckOn && !FMinValueCheckOn)
        return false;
    const bool useMin = !FEqModeOn && FMinValueCheckOn;
    aOkValue = QString(useMin ? FMinCharValue : FMaxCharValue);
    return true;
}

bool TStringParamMaxMinLimitItem::AssignTo(TPersistent* dest) const
{
    if (auto* item = dynamic_cast<TStringParamMaxMinLimitItem*>(dest)) {
        item->FMaxCharValue = FMaxCharValue;
        item->FMinCharValue = FMinCharValue;
    }
    return TBaseMaxMinEqLimitItem::AssignTo(dest);
}

bool TStringParamEqualLimitItem::DoIsValueInLimit(const QString& aValue)
{
    // The whole string must match, including case; the character bounds play no part.
    const bool result = !LimitCheckOn() || aValue == FEqualValue;
    FIsValueCheckOkAtLast = result;
    return result;
}

bool TStringParamEqualLimitItem::DoGetFirstLimitInValue(QString& aOkValue) const
{
    // The flags act only as a switch here: either one is enough for the equal value to be
    // returned.
    if (!FMaxValueCheckOn && !FMinValueCheckOn)
        return false;
    aOkValue = FEqualValue;
    return true;
}

bool TStringParamEqualLimitItem::AssignTo(TPersistent* dest) const
{
    if (auto* item = dynamic_cast<TStringParamEqualLimitItem*>(dest))
        item->FEqualValue = FEqualValue;
    return TStringParamMaxMinLimitItem::AssignTo(dest);
}
