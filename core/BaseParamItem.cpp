#include "core/BaseParamItem.h"

#include "core/HARTUnitCodeTable.h"
#include "core/ParamItemDependenceSettings.h"
#include "core/ParameterItemsPHV3.h"
#include "core/RealParamItem.h"
#include "core/TextFormat.h"
#include "core/ValueConvert.h"

#include <algorithm>
#include <cmath>
#include <limits>

// ---- value texts

QString BuildFloatFormatPattern(int aDecimalNum, int aLeadingZeroNum, int aTrailingZeroNum)
{
    const int d = aDecimalNum, l = aLeadingZeroNum, t = aTrailingZeroNum;
    QString pattern = QString(l, QLatin1Char('0')) + QLatin1Char('.');
    if (t > 0) {
        pattern += QString(t, QLatin1Char('0'));
        if (d > t)
            pattern += QString(d - t, QLatin1Char('#'));
    } else {
        if (l == 0 && d > 0)
            pattern.prepend(QLatin1Char('0'));
        pattern += QString(d, QLatin1Char('#'));
    }
    return pattern == QLatin1String(".") ? QString() : pattern;
}


QString FormatFloatValue(double aValue, int aDecimalNum, int aLeadingZeroNum, int aTrailingZeroNum,
                         QChar aDecimalSeparator)
{
    TFormatSettings fs;
    fs.DecimalSeparator = aDecimalSeparator;
    return FormatFloat(BuildFloatFormatPattern(aDecimalNum, aLeadingZeroNum, aTrailingZeroNum), aValue, fs);
}

QString FormatIntegerValue(qint64 aValue, int aLeadingZeroNum)
{
    QString digits = QString::number(aValue < 0 ? -static_cast<quint64>(aValue) : static_cast<quint64>(aValue));
    while (digits.size() < aLeadingZeroNum)
        digits.prepend(QLatin1Char('0'));
    return aValue < 0 ? QLatin1Char('-') + digits : digits;
}

bool ParseParamNumber(const QString& aText, QChar aDecimalSeparator, double& aValue)
{
    return TryTextToFloat(aText, aValue, aDecimalSeparator);
}

namespace {


// Integer text as the integer and byte items read it: a decimal integer.
bool ParseDecimalInteger(const QString& aText, qint64& aValue)
{
    bool ok = false;
    const qint64 v = aText.trimmed().toLongLong(&ok);
    if (ok)
        aValue = v;
    return ok;
}

} // namespace

// ---- TBaseParamItem

TBaseParamItem::TBaseParamItem(TMyCollection* collection, int32_t aParamID, TParamValueType aParamType)
    : TBaseItem(collection)
    , FMyValueNameTable(std::make_unique<TValueNameLists>(this))
    , FParamID(aParamID)
    , FParamType(aParamType)
    , FDecimalSeparator(SystemDecimalSeparator())
{
    InitBaseFields();
    FMyVersionLimitsList = std::make_unique<TVersionLimitMaxMinEqItems>(this);
    FMyDependenceSettings = std::make_unique<TBaseParamItemDependenceSettings>(this);
}

TBaseParamItem::~TBaseParamItem()
{
    // Freed without its collection (a free-standing copy): still tell the links.
    if (FRealParamItem || FEventLinkList.Count() > 0)
        TBaseParamItem::BeforeDestroy();
    // The typed parts are gone: the limits must not call back into them.
    FMyValueLimitsList.reset();
    FMyVersionLimitsList.reset();
}

void TBaseParamItem::Init()
{
    TBaseItem::Init();
    InitBaseFields();
}

void TBaseParamItem::InitBaseFields()
{
    FParamNumberID = -1;
    FParamSegmentTypeID = pst_NotDefined;
    FParamGroup = pt_Normal;
    FAttribute = -1;
    FCaption.clear();
    FUsed = false;
    FEnabled = true;
    FChecked = false;
    FUplDwlChecked = false;
    FSecurityLevel = securityword::kReadAccess;
    FValueUnit.clear();
    FValueUnitCode = 0;
    FVisibleValueUnit = true;
    FDefaultValueUnit.clear();
    FDefaultValueCode = 0;
    FSavedValueUnit.clear();
    FSavedValueUnitCode = 0;
    FVisualGroupTag = 0;
    FExcludedOnLastChangedTime = false;
    FAutoValueUnitByValueUnitCodeOn = false;
    FValueInDateTimeModeOn = false;
    FValueDecimalNum = 3;
    FValueLeadingZeroNum = 0;
    FValueTrailingZeroNum = 0;
    FValueValid = true;
    FChanged = false;
    FValueInsecure = false;
    FValueOkValid = true;
    FMySelectedValueNameListIndexInTable = 0;
    FMySelectedVNLGroupIndexInTable = 0;
    FAutoValueConvertOnByUnitCode = false;
    FAutoValueConvertEnabledByUnitCode = true;
    FDisabledAutoValueConvertAtUpdateInProgress = true;
}

void TBaseParamItem::BeforeDestroy()
{
    NotifyLinks(&TParamItemEventLink::OnBeforeDestroy);
    // Never leave a real parameter pointing at a freed item.
    if (FRealParamItem)
        FRealParamItem->RemoveSubitem(this);
    FRealParamItem = nullptr;
}

void TBaseParamItem::DoChanged(bool allItems)
{
    TBaseItem::DoChanged(allItems);
    if (!UpdateInProgress())
        NotifyLinks(&TBaseEventLink::OnChanged);
}

void TBaseParamItem::DoValueChanged()
{
    FValueRefusal.clear(); // the refused value is gone
    TBaseItem::DoValueChanged();
    NotifyLinks(&TBaseItemEventLink::OnValueChanged);
}

void TBaseParamItem::DoValidChanged()
{
    TBaseItem::DoValidChanged();
    NotifyLinks(&TBaseItemEventLink::OnValidChanged);
}

void TBaseParamItem::DoBeginUpdate()
{
    NotifyLinks(&TBaseEventLink::OnBeginUpdate);
}

void TBaseParamItem::DoEndUpdate()
{
    NotifyLinks(&TBaseEventLink::OnEndUpdate);
}

TParameterItemsPHV3* TBaseParamItem::ParameterItems() const
{
    return dynamic_cast<TParameterItemsPHV3*>(Collection());
}

void TBaseParamItem::SetEnabled(bool value)
{
    if (FEnabled == value)
        return;
    FEnabled = value;
    DoChanged(false);
    NotifyLinks(&TBaseEventLink::OnEnabledStateChanged);
}

void TBaseParamItem::SetSelected(bool value)
{
    if (FSelected == value)
        return;
    FSelected = value;
    DoChanged(false);
    if (TParameterItemsPHV3* items = ParameterItems())
        items->ItemSelected(this);
    NotifyLinks(&TParamItemEventLink::OnSelectedChanged);
}

// ---- security

TParamAccessLevels TBaseParamItem::SecurityAccessLevel() const
{
    TParamAccessLevels set = FSecurityLevel & 0x00FF;
    if (IsWriteAccess())
        set |= AccessLevelBit(paLev_AllUserWriteAccess);
    if (IsReadAccess())
        set |= AccessLevelBit(paLev_AllUserReadAccess);
    return set;
}

void TBaseParamItem::SetSecurityAccessLevel(TParamAccessLevels value)
{
    uint16_t word = (FSecurityLevel & 0x3F00) | (value & 0x00FF);
    if (value & AccessLevelBit(paLev_AllUserWriteAccess))
        word |= securityword::kWriteAccess;
    if (value & AccessLevelBit(paLev_AllUserReadAccess))
        word |= securityword::kReadAccess;
    SetSecurityLevel(word);
}

void TBaseParamItem::SetReadOnly(bool aReadOnly)
{
    if (aReadOnly == IsReadOnly())
        return;
    // Read-only means readable and not writeable; leaving it makes the item writeable.
    uint16_t word = FSecurityLevel | securityword::kReadAccess;
    word = aReadOnly ? (word & ~securityword::kWriteAccess) : (word | securityword::kWriteAccess);
    SetSecurityLevel(word);
}

void TBaseParamItem::SetWriteOnly(bool aWriteOnly)
{
    if (aWriteOnly == IsWriteOnly())
        return;
    uint16_t word = FSecurityLevel | securityword::kWriteAccess;
    word = aWriteOnly ? (word & ~securityword::kReadAccess) : (word | securityword::kReadAccess);
    SetSecurityLevel(word);
}

namespace {
constexpr uint16_t kLevelBits = 0x3FFF;
constexpr uint16_t kVisibleBits = 0x0055;
constexpr uint16_t kEditableBits = 0x00AA;
} // namespace

bool TBaseParamItem::IsVisibleMe(uint16_t aUserSecurityLevel) const
{
    return (FSecurityLevel & kLevelBits) == 0 || (FSecurityLevel & aUserSecurityLevel & kVisibleBits) != 0;
}

bool TBaseParamItem::IsEditableMe(uint16_t aUserSecurityLevel) const
{
    return (FSecurityLevel & kLevelBits) == 0 || (FSecurityLevel & aUserSecurityLevel & kEditableBits) != 0;
}

bool TBaseParamItem::IsVersionVisibleMe(uint32_t aVersion) const
{
    return !FMyVersionLimitsList || FMyVersionLimitsList->IsValueInLimitsUseable(aVersion);
}

bool TBaseParamItem::IsVersionEditableMe(uint32_t aVersion) const
{
    return !FMyVersionLimitsList || FMyVersionLimitsList->IsValueInLimitsEditable(aVersion);
}

// ---- texts and formats

void TBaseParamItem::SetValueInStr(const QString& value)
{
    double v = 0;
    if (ParseParamNumber(value, FDecimalSeparator, v) && SetValueFromFloat(v))
        FValueInStrFromOut = value;
}

QString TBaseParamItem::ValueInString() const
{
    if (ShowsHeldValue())
        return ValueInStr();
    QString text = FValueInStrFromOut;
    if (FDecimalSeparator != QLatin1Char('.')) {
        const qsizetype dot = text.indexOf(QLatin1Char('.'));
        if (dot >= 0)
            text[dot] = FDecimalSeparator;
    }
    return text;
}

bool TBaseParamItem::SetValueText(const QString& aText)
{
    QString text = aText;
    const bool cut = FParamType == pvt_String && FValueInStrMaxLength > 0 && text.size() > FValueInStrMaxLength;
    if (cut)
        text.truncate(FValueInStrMaxLength);
    if (text == FValueInStr)
        return false;
    FValueInStr = text;
    FValueInStrFromOut = text;
    if (FParamType == pvt_String && FValueInStrMaxLength > 0)
        RefreshValueStates();
    DoValueChanged();
    return true;
}

void TBaseParamItem::SetDecimalSeparator(QChar value)
{
    if (FDecimalSeparator == value)
        return;
    FDecimalSeparator = value;
    DoChanged(false);
}

void TBaseParamItem::SetDecimalNum(uint8_t value)
{
    if (value <= 6)
        SetField(FValueDecimalNum, value);
}

void TBaseParamItem::SetLeadingZeroNum(uint8_t value)
{
    SetField(FValueLeadingZeroNum, value);
}

void TBaseParamItem::SetTrailingZeroNum(uint8_t value)
{
    SetField(FValueTrailingZeroNum, value);
}

void TBaseParamItem::SetValueInDateTimeModeOn(bool value)
{
    if (FParamType == pvt_Float)
        SetField(FValueInDateTimeModeOn, value);
}

void TBaseParamItem::SetStrMaxLength(uint16_t value)
{
    if (FValueInStrMaxLength == value)
        return;
    FValueInStrMaxLength = value;
    if (value != 0 && FParamType == pvt_String && FValueInStr.size() > value) {
        FValueInStr.truncate(value);
        RefreshValueStates();
        DoValueChanged();
    } else
        DoChanged(false);
}

// ---- units

TCustomUnitCodeTableComp* TBaseParamItem::UnitCodeTableComp() const
{
    return dynamic_cast<TCustomUnitCodeTableComp*>(FMyUnitCodeToUnitConverter.data());
}

void TBaseParamItem::SetUnitCodeTableComp(TCustomUnitCodeTableComp* value)
{
    FMyUnitCodeToUnitConverter = value;
}

THARTValueConverter* TBaseParamItem::ValueConverterComp() const
{
    return dynamic_cast<THARTValueConverter*>(FMyValueConverter.data());
}

void TBaseParamItem::SetValueConverterComp(THARTValueConverter* value)
{
    FMyValueConverter = value;
}

void TBaseParamItem::SetValueUnit(const QString& value)
{
    if (FAutoValueUnitByValueUnitCodeOn || FValueUnit == value)
        return;
    FValueUnit = value;
    DoChanged(false);
    NotifyLinks(&TParamItemEventLink::OnValueUnitChanged);
}

void TBaseParamItem::SetUnitCodeWithText(uint8_t& code, QString& text, uint8_t value)
{
    if (code == value)
        return;
    code = value;
    if (FAutoValueUnitByValueUnitCodeOn)
        if (TCustomUnitCodeTableComp* table = UnitCodeTableComp())
            table->GetUnitStrByUnitCode(value, text);
    DoChanged(false);
}

bool TBaseParamItem::ConvertValueToUnitCode(uint8_t aOldCode, uint8_t aNewCode)
{
    THARTValueConverter* converter = ValueConverterComp();
    double value = 0, converted = 0;
    if (FParamType == pvt_String || !converter || !GetValueAsFloat(value))
        return false;
    if (!converter->ConvertValueByUnitCode(value, aOldCode, aNewCode, converted))
        return false;
    return SetValueFromFloat(converted);
}

void TBaseParamItem::SetValueUnitCode(uint8_t value)
{
    const bool unitDependence =
        FAutoValueUnitByValueUnitCodeOn && FMyDependenceSettings && FMyDependenceSettings->UnitDependenceActive();
    if (value == FValueUnitCode && !unitDependence)
        return;
    bool valueChanged = false;
    // A holder's value is in the holder's unit: nothing of it is converted here.
    if (FAutoValueConvertOnByUnitCode && FAutoValueConvertEnabledByUnitCode
        && (!FDisabledAutoValueConvertAtUpdateInProgress || !UpdateInProgress()) && !ShowsHeldValue())
        valueChanged = ConvertValueToUnitCode(FValueUnitCode, value);
    FValueUnitCode = value;
    if (FAutoValueUnitByValueUnitCodeOn)
        if (TCustomUnitCodeTableComp* table = UnitCodeTableComp())
            table->GetUnitStrByUnitCode(value, FValueUnit);
    DoChanged(false);
    NotifyLinks(&TParamItemEventLink::OnValueUnitChanged);
    if (valueChanged)
        RefreshValueStates();
}

// ---- values and states

bool TBaseParamItem::GetValueAsFloat(double&) const
{
    return false;
}

bool TBaseParamItem::SetValueFromFloat(double)
{
    return false;
}

void TBaseParamItem::SetValueToSavedWithUnit()
{
    BeginUpdate();
    SetValueToSaved();
    const bool autoUnit = FAutoValueUnitByValueUnitCodeOn;
    // The saved unit text is taken as it is, even where the text follows the code.
    FAutoValueUnitByValueUnitCodeOn = false;
    SetValueUnit(FSavedValueUnit);
    FAutoValueUnitByValueUnitCodeOn = autoUnit;
    SetValueUnitCode(FSavedValueUnitCode);
    RefreshValueStates();
    EndUpdate();
}

void TBaseParamItem::SetValueToDefaultWithUnit()
{
    BeginUpdate();
    SetValueToDefault();
    const bool autoUnit = FAutoValueUnitByValueUnitCodeOn;
    FAutoValueUnitByValueUnitCodeOn = false;
    SetValueUnit(FDefaultValueUnit);
    FAutoValueUnitByValueUnitCodeOn = autoUnit;
    SetValueUnitCode(FDefaultValueCode);
    RefreshValueStates();
    EndUpdate();
}

void TBaseParamItem::SetValueOkSavedWithUnit()
{
    BeginUpdate();
    SetValueOkSaved();
    SetSavedValueUnit(FValueUnit);
    SetSavedValueUnitCode(FValueUnitCode);
    RefreshValueStates();
    EndUpdate();
}

void TBaseParamItem::SetValueToFirstLimitOkValueWithUnit()
{
    // While the real parameter spreads a new value over its segments, the
    // segments take exactly what they are given.
    if (FRealParamItem && FRealParamItem->ValueChangeingProgress())
        return;
    BeginUpdate();
    if (SetValueToFirstLimitOkValue())
        RefreshValueStates();
    else
        SetValueToSavedWithUnit();
    EndUpdate();
}

void TBaseParamItem::SetDisabledWrongValueAssigment(bool value)
{
    if (FDisabledWrongValueAssigment == value)
        return;
    FDisabledWrongValueAssigment = value;
    if (value && !RefreshValueStates())
        DoChanged(false);
}

void TBaseParamItem::StoreStates(bool valid, bool changed)
{
    if (valid != FValueValid) {
        FValueValid = valid;
        SetValueOkValid(valid);
    }
    SetValueChangedState(changed);
}

bool TBaseParamItem::LimitCheckNumeric(double aValue) const
{
    return !FMyValueLimitsList || FMyValueLimitsList->IsValueInLimits(aValue, ValueUnitCode());
}

TParameterModificationStates TBaseParamItem::ModificationStates() const
{
    if (FValueInsecure)
        return pMSt_Insecure;
    if (!ValueValid())
        return pMSt_Invalid;
    if (ValueChanged())
        return pMSt_Modified;
    return pMSt_NoIndication;
}

// ---- the holder's value

bool TBaseParamItem::HeldValue(TParamHeldValue& aHeld) const
{
    return FRealParamItem && FRealParamItem->HeldValue(aHeld);
}

bool TBaseParamItem::ShowsHeldValue() const
{
    TParamHeldValue held;
    return HeldValue(held);
}

bool TBaseParamItem::HeldChanged(const TParamHeldValue& aHeld) const
{
    if (!aHeld.Changed || aHeld.TextItem || !FRealParamItem)
        return aHeld.Changed;
    // A digit is a change only where its own digit differs.
    return FRealParamItem->ShareOf(this, aHeld.Value) != FRealParamItem->ShareOf(this, aHeld.DeviceValue);
}

bool TBaseParamItem::PutToHolder(double aItemValue, bool& aStored)
{
    TRealParamItem* real = FRealParamItem;
    if (!real || !real->ValueHolder() || !ShowsHeldValue())
        return false;
    double whole = 0;
    aStored = real->ValueWithItemAt(this, aItemValue, whole) && real->ValueHolder()->PutHeldValue(real, this, whole);
    FValueChangedAtLastAssignment = aStored;
    return true;
}

void TBaseParamItem::HeldValueChanged()
{
    RefreshValueStates();
    DoValueChanged();
    NotifyLinks(&TParamItemEventLink::OnValueUnitChanged);
}

bool TBaseParamItem::ValueValid() const
{
    return ShowsHeldValue() ? ValueInLimits() : FValueValid;
}

bool TBaseParamItem::ValueChanged() const
{
    TParamHeldValue held;
    return HeldValue(held) ? HeldChanged(held) : FChanged;
}

QString TBaseParamItem::ValueRefusal() const
{
    TParamHeldValue held;
    return HeldValue(held) ? held.Refusal : FValueRefusal;
}

int32_t TBaseParamItem::Attribute() const
{
    TParamHeldValue held;
    return HeldValue(held) ? held.Attribute : FAttribute;
}

namespace {
// The item that carries its real parameter's unit: the item of a plain one.
bool CarriesHeldUnit(const TRealParamItem* real)
{
    return real && !IsSegmentedRealType(real->ParameterType());
}
} // namespace

QString TBaseParamItem::GetValueUnitForced() const
{
    // An item whose definition shows no unit shows none of the holder's either.
    TParamHeldValue held;
    if (!FValueUnit.isEmpty() && CarriesHeldUnit(FRealParamItem) && HeldValue(held))
        return held.Unit;
    return FValueUnit;
}

uint8_t TBaseParamItem::ValueUnitCode() const
{
    TParamHeldValue held;
    if (CarriesHeldUnit(FRealParamItem) && HeldValue(held))
        return held.UnitCode;
    return FValueUnitCode;
}

bool TBaseParamItem::RefreshValueStatesIfLimitsOnResult()
{
    if (!FMyValueLimitsList || !FMyValueLimitsList->IsAnyCheckOn())
        return false;
    return RefreshValueStates();
}

bool TBaseParamItem::ValueLimitsDependenceInForce() const
{
    return FMyDependenceSettings && FMyDependenceSettings->ValueLimitsDependenceOn();
}

void TBaseParamItem::VersionLimitsChanged()
{
    if (FMyVersionLimitsList && FMyVersionLimitsList->IsAnyCheckOn())
        DoChanged(false);
}

// ---- limits

TBaseMaxMinEqLimitItem* TBaseParamItem::EqualValueLimit() const
{
    TBaseMaxMinEqLimitItem* item = FMyValueLimitsList ? FMyValueLimitsList->Items(0) : nullptr;
    return item && item->EqModeOn() ? item : nullptr;
}

void TBaseParamItem::ReplaceValueLimits(std::unique_ptr<TBaseMaxMinEqLimitItems> limits)
{
    FMyValueLimitsList = std::move(limits);
}

void TBaseParamItem::AddDefaultLimitItems()
{
    FMyValueLimitsList->BeginUpdate();
    FMyValueLimitsList->DelAllItems();
    FMyValueLimitsList->AddEqual();
    FMyValueLimitsList->Add();
    FMyValueLimitsList->Add();
    FMyValueLimitsList->SetModified(false);
    FMyValueLimitsList->EndUpdate();
}

// ---- value names

TValueNameListsItem* TBaseParamItem::SelectedValueNameListsItem() const
{
    FMyValueNameTable->SetSelectedGroupID(FMySelectedVNLGroupIndexInTable);
    return FMyValueNameTable->SelectedGroupListsItems()->GetItem(FMySelectedValueNameListIndexInTable);
}

TValueNameList* TBaseParamItem::SelectedValueNameList() const
{
    TValueNameListsItem* item = SelectedValueNameListsItem();
    return item ? item->ValueNameList() : nullptr;
}

QString TBaseParamItem::GetNameFromSelectedVNListByValue(int32_t aValue) const
{
    const TValueNameList* list = SelectedValueNameList();
    const TValueNameListItem* entry = list ? list->GetItemByValue(aValue) : nullptr;
    return entry ? entry->Caption() : QString();
}

QString TBaseParamItem::NameOfWholeValue(double aValue) const
{
    const bool whole = std::trunc(aValue) == aValue && std::fabs(aValue) <= 2147483647.0;
    return whole ? GetNameFromSelectedVNListByValue(int32_t(aValue)) : QString();
}

uint16_t TBaseParamItem::GetCodeFromSelectedVNListByValue(int32_t aValue) const
{
    const TValueNameList* list = SelectedValueNameList();
    const TValueNameListItem* entry = list ? list->GetItemByValue(aValue) : nullptr;
    return entry ? static_cast<uint16_t>(entry->Code()) : 0;
}

namespace {
// The item's own value as the value-name lookups take it; false for a string item.
bool SelfValueAsInteger(const TBaseParamItem& item, int32_t& value)
{
    double v = 0;
    if (item.ParameterType() == pvt_String || !item.GetValueAsFloat(v) || std::isnan(v))
        return false;
    value = TIntegerParamMaxMinLimitItem::Truncated(v);
    return true;
}
} // namespace

QString TBaseParamItem::GetNameFromSelectedVNListBySelfValue() const
{
    int32_t v = 0;
    return SelfValueAsInteger(*this, v) ? GetNameFromSelectedVNListByValue(v) : QString();
}

uint16_t TBaseParamItem::GetCodeFromSelectedVNListBySelfValue() const
{
    int32_t v = 0;
    return SelfValueAsInteger(*this, v) ? GetCodeFromSelectedVNListByValue(v) : 0;
}

// ---- dependences

void TBaseParamItem::SetDependenceSettings(std::unique_ptr<TParamItemDependencesBase> value)
{
    FMyDependenceSettings = std::move(value);
}

void TBaseParamItem::ReBuildDepencenceSettings()
{
    TParameterItemsPHV3* items = ParameterItems();
    if (!items || !FMyDependenceSettings)
        return;
    FMyDependenceSettings->ReBuildSources([items](int32_t id) { return items->GetItemByParamID(id); });
}

void TBaseParamItem::RefreshDependenceParamsValues()
{
    if (FMyDependenceSettings)
        FMyDependenceSettings->EvaluateAll();
}

bool TBaseParamItem::RunSpecValueConvertFunction(TBaseParamItem* aDepParamItem,
                                                 TDependenceValueWhichValueSettings aWhichValueSettings)
{
    return FMySpecValueConvertFunction && FMySpecValueConvertFunction(this, aDepParamItem, aWhichValueSettings);
}

// ---- copy and naming

bool TBaseParamItem::AssignTo(TPersistent* dest) const
{
    auto* d = dynamic_cast<TBaseParamItem*>(dest);
    if (!d)
        return TBaseItem::AssignTo(dest);
    d->FParamID = FParamID;
    d->FParamType = FParamType;
    d->FParamNumberID = FParamNumberID;
    d->FParamSegmentTypeID = FParamSegmentTypeID;
    d->FRealParamTypeValue = FRealParamTypeValue;
    d->FParamGroup = FParamGroup;
    d->FCaption = FCaption;
    d->FEnabled = FEnabled;
    d->FUsed = FUsed;
    d->FChecked = FChecked;
    d->FUplDwlChecked = FUplDwlChecked;
    d->FSecurityLevel = FSecurityLevel;
    d->FAttribute = FAttribute;
    d->FDisabledWrongValueAssigment = FDisabledWrongValueAssigment;
    d->FAutoValueConvertOnByUnitCode = FAutoValueConvertOnByUnitCode;
    d->FAutoValueConvertEnabledByUnitCode = FAutoValueConvertEnabledByUnitCode;
    d->FDisabledAutoValueConvertAtUpdateInProgress = FDisabledAutoValueConvertAtUpdateInProgress;
    d->FValueInStrMaxLength = FValueInStrMaxLength;
    d->FValueInStr = FValueInStr;
    d->FValueInStrFromOut = FValueInStrFromOut;
    // The stored text: a hidden unit must not lose its text in the copy.
    d->FValueUnit = FValueUnit;
    d->FValueUnitCode = FValueUnitCode;
    d->FDefaultValueUnit = FDefaultValueUnit;
    d->FDefaultValueCode = FDefaultValueCode;
    d->FSavedValueUnit = FSavedValueUnit;
    d->FSavedValueUnitCode = FSavedValueUnitCode;
    d->FVisibleValueUnit = FVisibleValueUnit;
    d->FValueDecimalNum = FValueDecimalNum;
    d->FValueLeadingZeroNum = FValueLeadingZeroNum;
    d->FValueTrailingZeroNum = FValueTrailingZeroNum;
    d->FValueChangedAtLastAssignment = FValueChangedAtLastAssignment;
    d->FExcludedOnLastChangedTime = FExcludedOnLastChangedTime;
    d->FSelected = FSelected;
    d->FMySelectedValueNameListIndexInTable = FMySelectedValueNameListIndexInTable;
    d->FMySelectedVNLGroupIndexInTable = FMySelectedVNLGroupIndexInTable;
    d->FVisualGroupTag = FVisualGroupTag;
    d->FValueValid = FValueValid;
    d->FChanged = FChanged;
    d->FValueInsecure = FValueInsecure;
    d->FMyUnitCodeToUnitConverter = FMyUnitCodeToUnitConverter;
    d->FMyValueConverter = FMyValueConverter;
    d->FAutoValueUnitByValueUnitCodeOn = FAutoValueUnitByValueUnitCodeOn;
    d->FValueInDateTimeModeOn = FValueInDateTimeModeOn;
    d->FDecimalSeparator = FDecimalSeparator;
    bool ok = true;
    if (FMyDependenceSettings && d->FMyDependenceSettings)
        ok = d->FMyDependenceSettings->Assign(FMyDependenceSettings.get()) && ok;
    ok = d->FMyValueNameTable->Assign(FMyValueNameTable.get()) && ok;
    if (FMyValueLimitsList && d->FMyValueLimitsList)
        ok = d->FMyValueLimitsList->Assign(FMyValueLimitsList.get()) && ok;
    ok = d->FMyVersionLimitsList->Assign(FMyVersionLimitsList.get()) && ok;
    ok = TBaseItem::AssignTo(dest) && ok;
    d->RefreshDependenceParamsValues();
    return ok;
}

QString TBaseParamItem::GetDisplayName() const
{
    if (FParamNumberID < 0)
        return QString();
    const QString number = QStringLiteral("P%1").arg(FParamNumberID, 2, 10, QLatin1Char('0'));
    const QString id = QStringLiteral(" (PID=%1)").arg(FParamID);
    if (FParamSegmentTypeID >= pst_SegmentedA && FParamSegmentTypeID <= pst_SegmentedD) {
        const QChar letter(QLatin1Char(char('A' + (FParamSegmentTypeID - pst_SegmentedA))));
        return number + QLatin1Char('_') + letter + QLatin1Char('_') + FCaption + id;
    }
    return number + QLatin1Char('_') + FCaption + id;
}

// ---- numeric items

template <class T>
TNumericParamItem<T>::TNumericParamItem(TMyCollection* collection, int32_t aParamID, TParamValueType aParamType,
                                        TRParamType aRealType)
    : TBaseParamItem(collection, aParamID, aParamType)
{
    const TMaxMinEqLimitValueType limitType = aParamType == pvt_Integer ? mmLvT_Integer
                                              : aParamType == pvt_Byte  ? mmLvT_Byte
                                                                        : mmLvT_Float;
    ReplaceValueLimits(CreateMaxMinEqLimitItems(this, limitType));
    SetRealParamTypeValue(aRealType);
}

template <class T>
void TNumericParamItem<T>::InitValues()
{
    AddDefaultLimitItems();
    FValue = T{};
    FDefValue = FSavedValue = FBeforeLastValue = FValue;
    FValueInStr = FValueInStrFromOut = FormatValue(FValue);
}

template <class T>
bool TNumericParamItem<T>::FromDouble(double aValue, T& aResult)
{
    if constexpr (std::is_same_v<T, double>) {
        aResult = aValue;
        return true;
    } else {
        if (std::isnan(aValue))
            return false;
        const double whole = std::trunc(aValue);
        if constexpr (std::is_same_v<T, int32_t>) {
            if (whole < double(std::numeric_limits<int32_t>::min()) || whole > double(std::numeric_limits<int32_t>::max()))
                return false;
            aResult = static_cast<int32_t>(whole);
        } else {
            // Byte items keep the low 8 bits of the whole number.
            if (std::fabs(whole) >= 9.2e18)
                return false;
            aResult = static_cast<uint8_t>(static_cast<int64_t>(whole) & 0xFF);
        }
        return true;
    }
}

template <class T>
T TNumericParamItem<T>::HeldOr(T own, bool device) const
{
    TParamHeldValue held;
    if (!HeldValue(held))
        return own;
    double whole = device ? held.DeviceValue : held.Value;
    if (held.TextItem && !ParseParamNumber(held.Text, DecimalSeparator(), whole))
        return T{};
    T shown{};
    return FromDouble(MyRealParamItem()->ShareOf(this, whole), shown) ? shown : T{};
}

template <class T>
bool TNumericParamItem<T>::AssignValue(T value)
{
    if (value == Value())
        return false;
    if (FDisabledWrongValueAssigment && !LimitCheckNumeric(value))
        return false;
    if (bool stored = false; PutToHolder(double(value), stored))
        return stored;
    FBeforeLastValue = FValue;
    FValue = value;
    FValueChangedAtLastAssignment = !(FValue == FBeforeLastValue);
    RefreshValueStates();
    if (!SetValueText(FormatValue(FValue)))
        DoValueChanged();
    return true;
}

template <class T>
bool TNumericParamItem<T>::SetValueFromFloat(double aValue)
{
    T v{};
    return FromDouble(aValue, v) && AssignValue(v);
}

template <class T>
void TNumericParamItem<T>::SetDefaultValue(T value)
{
    if (value == FDefValue)
        return;
    FDefValue = value;
    DoChanged(false);
}

template <class T>
void TNumericParamItem<T>::SetSavedValue(T value)
{
    // The device's value of a holder's parameter is the holder's.
    if (value == FSavedValue || ShowsHeldValue())
        return;
    FSavedValue = value;
    RefreshValueStates();
    DoChanged(false);
}

template <class T>
void TNumericParamItem<T>::SetDefaultValueInStr(const QString& value)
{
    double v = 0;
    T t{};
    if (value != DefaultValueInStr() && ParseParamNumber(value, DecimalSeparator(), v) && FromDouble(v, t))
        SetDefaultValue(t);
}

template <class T>
void TNumericParamItem<T>::SetSavedValueInStr(const QString& value)
{
    double v = 0;
    T t{};
    if (value != SavedValueInStr() && ParseParamNumber(value, DecimalSeparator(), v) && FromDouble(v, t))
        SetSavedValue(t);
}

template <class T>
void TNumericParamItem<T>::SetValueOkSaved()
{
    BeginUpdate();
    SetSavedValue(FValue);
    RefreshValueStates();
    EndUpdate();
}

template <class T>
bool TNumericParamItem<T>::SetValueToFirstLimitOkValue()
{
    double v = 0;
    uint8_t code = ValueUnitCode();
    T t{};
    if (!LimitsOrNull() || !LimitsOrNull()->GetFirstLimitInOkValue(v, code) || !FromDouble(v, t))
        return false;
    BeginUpdate();
    AssignValue(t);
    SetValueUnitCode(code);
    RefreshValueStates();
    EndUpdate();
    return true;
}

template <class T>
bool TNumericParamItem<T>::RefreshValueStates()
{
    if (TParamHeldValue held; HeldValue(held)) {
        const bool valid = LimitCheckNumeric(Value());
        StoreStates(valid, HeldChanged(held));
        return valid;
    }
    const bool valid = LimitCheckNumeric(FValue);
    bool differs = !(FValue == FSavedValue);
    // A float differs from the saved value only as shown: the device's 0.3
    // arrives as a single and is 0,300 all the same, so typing 0,3 back is no change.
    if constexpr (std::is_same_v<T, double>)
        differs = differs
            && FormatFloatValue(FValue, FValueDecimalNum, FValueLeadingZeroNum, FValueTrailingZeroNum, QLatin1Char('.'))
                != FormatFloatValue(FSavedValue, FValueDecimalNum, FValueLeadingZeroNum, FValueTrailingZeroNum,
                                    QLatin1Char('.'));
    const bool changed = differs
                         || (FAutoValueConvertOnByUnitCode && FAutoValueConvertEnabledByUnitCode
                             && FSavedValueUnitCode != FValueUnitCode);
    StoreStates(valid, changed);
    return valid;
}

template <class T>
bool TNumericParamItem<T>::NewValueIsPossibleAssignIn(double aValue)
{
    T t{};
    return FromDouble(aValue, t) && LimitCheckNumeric(t);
}

template <class T>
bool TNumericParamItem<T>::NewValueIsPossibleAssignIn(int32_t aValue)
{
    return NewValueIsPossibleAssignIn(double(aValue));
}

template <class T>
bool TNumericParamItem<T>::NewValueIsPossibleAssignIn(uint8_t aValue)
{
    return LimitCheckNumeric(aValue);
}

template <class T>
bool TNumericParamItem<T>::NewValueIsPossibleAssignIn(const QString& aValue)
{
    if constexpr (std::is_same_v<T, double>) {
        double v = 0;
        return ParseParamNumber(aValue, DecimalSeparator(), v) && LimitCheckNumeric(v);
    } else {
        qint64 v = 0;
        return ParseDecimalInteger(aValue, v) && NewValueIsPossibleAssignIn(double(v));
    }
}

template <class T>
bool TNumericParamItem<T>::AssignTo(TPersistent* dest) const
{
    if (auto* d = dynamic_cast<TNumericParamItem<T>*>(dest)) {
        d->FValue = FValue;
        d->FDefValue = FDefValue;
        d->FSavedValue = FSavedValue;
        d->FBeforeLastValue = FValue;
    }
    return TBaseParamItem::AssignTo(dest);
}

template class TNumericParamItem<double>;
template class TNumericParamItem<int32_t>;
template class TNumericParamItem<uint8_t>;

TFloatParamItem::TFloatParamItem(TMyCollection* collection, int32_t aParamID)
    : TNumericParamItem(collection, aParamID, pvt_Float, ptype_Float)
{
    InitValues();
}

QString TFloatParamItem::FormatValue(double value) const
{
    return FormatFloatValue(value, FValueDecimalNum, FValueLeadingZeroNum, FValueTrailingZeroNum, DecimalSeparator());
}

TIntegerParamItem::TIntegerParamItem(TMyCollection* collection, int32_t aParamID)
    : TNumericParamItem(collection, aParamID, pvt_Integer, ptype_Integer)
{
    FValueLeadingZeroNum = 4;
    FValueTrailingZeroNum = 0;
    FValueDecimalNum = 0;
    InitValues();
}

void TIntegerParamItem::Init()
{
    TNumericParamItem::Init();
    BeginUpdate();
    SetLeadingZeroNum(4);
    SetTrailingZeroNum(0);
    SetDecimalNum(0);
    EndUpdate();
}

TByteParamItem::TByteParamItem(TMyCollection* collection, int32_t aParamID)
    : TNumericParamItem(collection, aParamID, pvt_Byte, ptype_Byte)
{
    InitValues();
}

// ---- string item

TStringParamItem::TStringParamItem(TMyCollection* collection, int32_t aParamID)
    : TBaseParamItem(collection, aParamID, pvt_String)
{
    ReplaceValueLimits(CreateMaxMinEqLimitItems(this, mmLvT_String));
    InitValues();
    SetRealParamTypeValue(ptype_String);
}

void TStringParamItem::InitValues()
{
    AddDefaultLimitItems();
    FValueInStr.clear();
    FValueInStrFromOut.clear();
    FDefValue.clear();
    FSavedValue.clear();
    FBeforeLastValue.clear();
}

bool TStringParamItem::LimitCheckText(const QString& aValue) const
{
    return !LimitsOrNull() || LimitsOrNull()->IsValueInLimits(aValue);
}

QString TStringParamItem::ValueInStr() const
{
    TParamHeldValue held;
    if (!HeldValue(held))
        return FValueInStr;
    return held.TextItem ? held.Text
                         : FormatFloatValue(held.Value, FValueDecimalNum, FValueLeadingZeroNum, FValueTrailingZeroNum,
                                            DecimalSeparator());
}

QString TStringParamItem::SavedValue() const
{
    TParamHeldValue held;
    if (!HeldValue(held))
        return FSavedValue;
    if (held.TextItem)
        return held.Changed ? FSavedValue : held.Text;
    return FormatFloatValue(held.DeviceValue, FValueDecimalNum, FValueLeadingZeroNum, FValueTrailingZeroNum,
                            DecimalSeparator());
}

void TStringParamItem::SetValueInStr(const QString& value)
{
    if (ShowsHeldValue())
        AssignValue(value);
    else
        SetValueText(value);
}

bool TStringParamItem::AssignValue(const QString& value)
{
    // The holder takes the text whole or refuses it: it is never cut here.
    if (TRealParamItem* real = MyRealParamItem(); real && real->ValueHolder() && ShowsHeldValue()) {
        if (value == ValueInStr())
            return false;
        FValueChangedAtLastAssignment = real->ValueHolder()->PutHeldText(real, value);
        return FValueChangedAtLastAssignment;
    }
    QString text = value;
    if (FValueInStrMaxLength > 0 && text.size() > FValueInStrMaxLength)
        text.truncate(FValueInStrMaxLength);
    if (text == FValueInStr)
        return false;
    if (FDisabledWrongValueAssigment && !LimitCheckText(text))
        return false;
    FBeforeLastValue = FValueInStr;
    SetValueText(text);
    FValueChangedAtLastAssignment = FValueInStr != FBeforeLastValue;
    RefreshValueStates();
    return true;
}

void TStringParamItem::SetSavedValue(const QString& value)
{
    if (value == FSavedValue || ShowsHeldValue())
        return;
    FSavedValue = value;
    RefreshValueStates();
    DoChanged(false);
}

bool TStringParamItem::SetValueWithCheck(const QString& new_value)
{
    if (new_value == ValueInStr())
        return true;
    if (FDisabledWrongValueAssigment && !LimitCheckText(new_value))
        return false;
    if (!LimitsOrNull() || !LimitsOrNull()->IsAnyCheckOn()) {
        AssignValue(new_value);
        return true;
    }
    QString kept;
    for (const QChar c : new_value)
        if (LimitCheckText(QString(c)))
            kept += c;
    AssignValue(kept);
    return true;
}

void TStringParamItem::SetLen(uint16_t aLength)
{
    if (FValueInStr.size() > aLength)
        FValueInStr.truncate(aLength);
    else
        FValueInStr = FValueInStr.leftJustified(aLength, QLatin1Char(' '));
}

bool TStringParamItem::GetValueAsFloat(double& aValue) const
{
    return ParseParamNumber(ValueInStr(), DecimalSeparator(), aValue);
}

bool TStringParamItem::SetValueFromFloat(double aValue)
{
    const QString text =
        FormatFloatValue(aValue, FValueDecimalNum, FValueLeadingZeroNum, FValueTrailingZeroNum, DecimalSeparator());
    return AssignValue(text) && RefreshValueStates();
}

void TStringParamItem::SetValueOkSaved()
{
    BeginUpdate();
    SetSavedValue(FValueInStr);
    RefreshValueStates();
    EndUpdate();
}

bool TStringParamItem::SetValueToFirstLimitOkValue()
{
    QString text;
    if (!LimitsOrNull() || !LimitsOrNull()->GetFirstLimitInOkValue(text))
        return false;
    BeginUpdate();
    AssignValue(text);
    RefreshValueStates();
    EndUpdate();
    return true;
}

bool TStringParamItem::RefreshValueStates()
{
    if (TParamHeldValue held; HeldValue(held)) {
        const bool valid = LimitCheckText(ValueInStr());
        StoreStates(valid, held.Changed);
        return valid;
    }
    const bool valid = LimitCheckText(FValueInStr);
    StoreStates(valid, FValueInStr != FSavedValue);
    return valid;
}

bool TStringParamItem::NewValueIsPossibleAssignIn(double aValue)
{
    return LimitCheckText(FloatToStr(aValue, DecimalSeparator()));
}

bool TStringParamItem::NewValueIsPossibleAssignIn(int32_t aValue)
{
    return LimitCheckText(QString::number(aValue));
}

bool TStringParamItem::NewValueIsPossibleAssignIn(uint8_t aValue)
{
    return LimitCheckText(QString::number(aValue));
}

bool TStringParamItem::NewValueIsPossibleAssignIn(const QString& aValue)
{
    return LimitCheckText(aValue);
}

bool TStringParamItem::AssignTo(TPersistent* dest) const
{
    if (auto* d = dynamic_cast<TStringParamItem*>(dest)) {
        d->FDefValue = FDefValue;
        d->FSavedValue = FSavedValue;
        d->AssignValue(FValueInStr);
        d->FBeforeLastValue = FValueInStr;
    }
    return TBaseParamItem::AssignTo(dest);
}
