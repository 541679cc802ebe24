#pragma once
// Logical parameter items: one typed value of a device's parameter model with
// its units, limits, version limits, value names, states and access rights.
#include "core/BaseItem.h"
#include "core/LimitCollections.h"
#include "core/ParamItemGroupType.h"
#include "core/ParamTypeAccessHelpers.h"
#include "core/ParamValueHolder.h"
#include "core/ValueNameLists.h"

#include <QPointer>
#include <functional>
#include <memory>

class TCustomUnitCodeTableComp;
class THARTValueConverter;
class TRealParamItem;
class TParameterItemsPHV3;
class TBaseParamItem;

enum TParamSegmentedType {
    pst_NotDefined,
    pst_NotSegmented,
    pst_SegmentedA,
    pst_SegmentedB,
    pst_SegmentedC,
    pst_SegmentedD,
};


// Set members; a TParamAccessLevels holds bit (1 << member).
enum TParamAccessLevel {
    pALev_NUserVisible,
    pALev_NUserEditable,
    pALev_SUserVisible,
    pALev_SUserEditable,
    pALev_CalUserVisible,
    pALev_CalUserEditable,
    pALev_ServiceUserVisible,
    pALev_ServiceUserEditable,
    paLev_AllUserWriteAccess,
    paLev_AllUserReadAccess,
};
using TParamAccessLevels = uint16_t;
constexpr TParamAccessLevels AccessLevelBit(TParamAccessLevel level) { return TParamAccessLevels(1u << level); }

enum TParameterModificationStates { pMSt_Insecure, pMSt_Invalid, pMSt_Modified, pMSt_NoIndication };

enum TDependenceValueWhichValueSettings {
    dpVWhichValueSet_SubParamValue,
    dpVWhichValueSet_RealParamValue,
    dpVWhichValueSet_RealToReal,
};

using TMySpecValueConvertFunction = std::function<bool(TBaseParamItem* aMyBaseItem, TBaseParamItem* aDepParamItem,
                                                       TDependenceValueWhichValueSettings aWhichValueSettings)>;

// What an item needs from its bundle of dependences on other items; the bundle
// itself is installed with SetDependenceSettings.
class TParamItemDependencesBase : public TPersistent {
public:
    // Looks each dependence's source up by parameter ID (nil when absent).
    virtual void ReBuildSources(const std::function<TBaseParamItem*(int32_t aParamID)>& findByParamID) = 0;
    virtual void EvaluateAll() = 0;
    // The value-limits dependence has a mode other than off.
    virtual bool ValueLimitsDependenceOn() const = 0;
    // The unit dependence has a source, is on and not switched off for the moment.
    virtual bool UnitDependenceActive() const = 0;
};

// The float value-text pattern of D decimals, L leading and T trailing zeros
// ("0.###", ".00#", "0000."; empty for the general form).
QString BuildFloatFormatPattern(int aDecimalNum, int aLeadingZeroNum, int aTrailingZeroNum);
// The value written by those counts; "NAN"/"INF" for values without digits.
QString FormatFloatValue(double aValue, int aDecimalNum, int aLeadingZeroNum, int aTrailingZeroNum,
                         QChar aDecimalSeparator);
QString FormatIntegerValue(qint64 aValue, int aLeadingZeroNum);
// '.' or aDecimalSeparator; blanks around allowed.
bool ParseParamNumber(const QString& aText, QChar aDecimalSeparator, double& aValue);

class TBaseParamItem : public TBaseItem, public ILimitOwnerParamItem {
public:
    TBaseParamItem(TMyCollection* collection, int32_t aParamID, TParamValueType aParamType);
    ~TBaseParamItem() override;

    // Identity and description.
    int32_t ParameterID() const { return FParamID; }
    TParamValueType ParameterType() const { return FParamType; }
    int32_t ParameterNumberID() const { return FParamNumberID; }
    void SetParameterNumberID(int32_t value) { SetField(FParamNumberID, value); }
    TParamSegmentedType ParameterSegmentedType() const { return FParamSegmentTypeID; }
    void SetParameterSegmentedType(TParamSegmentedType value) { SetField(FParamSegmentTypeID, value); }
    TRParamType RealParamTypeValue() const { return FRealParamTypeValue; }
    void SetRealParamTypeValue(TRParamType value) { FRealParamTypeValue = value; }
    TParamItemGroupType ParamGroup() const { return FParamGroup; }
    void SetParamGroup(TParamItemGroupType value) { SetField(FParamGroup, value); }
    QString Caption() const { return FCaption; }
    void SetCaption(const QString& value) { SetField(FCaption, value); }
    int32_t Attribute() const;
    void SetAttribute(int32_t value) { SetField(FAttribute, value); }
    int32_t VisualGroupTag() const { return FVisualGroupTag; }
    void SetVisualGroupTag(int32_t value) { FVisualGroupTag = value; }

    bool Used() const { return FUsed; }
    void SetUsed(bool value) { SetField(FUsed, value); }
    bool Enabled() const { return FEnabled; }
    void SetEnabled(bool value);
    bool Checked() const { return FChecked; }
    void SetChecked(bool value) { SetField(FChecked, value); }
    bool UplDwnChecked() const { return FUplDwlChecked; }
    void SetUplDwnChecked(bool value) { SetField(FUplDwlChecked, value); }
    bool Selected() const { return FSelected; }
    void SetSelected(bool value);
    bool LastChangedExcludedOn() const { return FExcludedOnLastChangedTime; }
    void SetLastChangedExcludedOn(bool value) { FExcludedOnLastChangedTime = value; }

    // Security word and access rights.
    uint16_t SecurityLevel() const { return FSecurityLevel; }
    void SetSecurityLevel(uint16_t value) { SetField(FSecurityLevel, value); }
    TParamAccessLevels SecurityAccessLevel() const;
    void SetSecurityAccessLevel(TParamAccessLevels value);
    bool ReadOnly() const { return IsReadOnly(); }
    bool WriteOnly() const { return IsWriteOnly(); }
    bool IsReadAccess() const { return FSecurityLevel & securityword::kReadAccess; }
    bool IsWriteAccess() const { return FSecurityLevel & securityword::kWriteAccess; }
    bool IsReadOnly() const { return IsReadAccess() && !IsWriteAccess(); }
    bool IsWriteOnly() const { return !IsReadAccess() && IsWriteAccess(); }
    // Read-only: read access without write access; write-only the other way round.
    void SetReadOnly(bool aReadOnly);
    void SetWriteOnly(bool aWriteOnly);
    bool IsVisibleMe(uint16_t aUserSecurityLevel) const;
    bool IsEditableMe(uint16_t aUserSecurityLevel) const;
    bool IsReadableMe(uint16_t aUserSecurityLevel) const { return IsVisibleMe(aUserSecurityLevel) && IsReadAccess(); }
    bool IsWriteableMe(uint16_t aUserSecurityLevel) const
    {
        return IsEditableMe(aUserSecurityLevel) && IsWriteAccess();
    }
    bool IsVersionVisibleMe(uint32_t aVersion) const;
    bool IsVersionEditableMe(uint32_t aVersion) const;
    bool IsVersionEditAndVisibleMe(uint32_t aVersion) const
    {
        return IsVersionVisibleMe(aVersion) && IsVersionEditableMe(aVersion);
    }

    // Value texts.
    virtual QString ValueInStr() const { return FValueInStr; }
    // Numeric items: parsed, then assigned through SetValueFromFloat.
    virtual void SetValueInStr(const QString& value);
    // The text last given from outside, with the item's decimal separator.
    virtual QString ValueInString() const;
    virtual QString DefaultValueInStr() const { return QString(); }
    virtual void SetDefaultValueInStr(const QString&) {}
    virtual QString SavedValueInStr() const { return QString(); }
    virtual void SetSavedValueInStr(const QString&) {}
    QChar DecimalSeparator() const { return FDecimalSeparator; }
    void SetDecimalSeparator(QChar value);
    uint8_t DecimalNum() const { return FValueDecimalNum; }
    // 0 to 6; other values are ignored.
    void SetDecimalNum(uint8_t value);
    uint8_t LeadingZeroNum() const { return FValueLeadingZeroNum; }
    void SetLeadingZeroNum(uint8_t value);
    uint8_t TrailingZeroNum() const { return FValueTrailingZeroNum; }
    void SetTrailingZeroNum(uint8_t value);
    bool ValueInDateTimeModeOn() const { return FValueInDateTimeModeOn; }
    // Accepted by float items only.
    void SetValueInDateTimeModeOn(bool value);
    uint16_t StrMaxLength() const { return FValueInStrMaxLength; }
    void SetStrMaxLength(uint16_t value);
    // String items: the text's length, without notice.
    virtual void SetLen(uint16_t) {}

    // Units.
    // Empty while the unit is hidden.
    virtual QString ValueUnit() const { return FVisibleValueUnit ? GetValueUnitForced() : QString(); }
    void SetValueUnit(const QString& value);
    QString GetValueUnitForced() const;
    virtual uint8_t ValueUnitCode() const;
    void SetValueUnitCode(uint8_t value);
    bool ValueUnitVisible() const { return FVisibleValueUnit; }
    void SetValueUnitVisible(bool value) { SetField(FVisibleValueUnit, value); }
    QString DefaultValueUnit() const { return FDefaultValueUnit; }
    void SetDefaultValueUnit(const QString& value) { SetField(FDefaultValueUnit, value); }
    uint8_t DefaultValueUnitCode() const { return FDefaultValueCode; }
    void SetDefaultValueUnitCode(uint8_t value) { SetUnitCodeWithText(FDefaultValueCode, FDefaultValueUnit, value); }
    QString SavedValueUnit() const { return FSavedValueUnit; }
    void SetSavedValueUnit(const QString& value) { SetField(FSavedValueUnit, value); }
    uint8_t SavedValueUnitCode() const { return FSavedValueUnitCode; }
    void SetSavedValueUnitCode(uint8_t value) { SetUnitCodeWithText(FSavedValueUnitCode, FSavedValueUnit, value); }
    bool AutoValueUnitByValueUnitCodeOn() const { return FAutoValueUnitByValueUnitCodeOn; }
    void SetAutoValueUnitByValueUnitCodeOn(bool value) { SetField(FAutoValueUnitByValueUnitCodeOn, value); }
    bool AutoValueConvertOnByUnitCode() const { return FAutoValueConvertOnByUnitCode; }
    void SetAutoValueConvertOnByUnitCode(bool value) { FAutoValueConvertOnByUnitCode = value; }
    bool AutoValueConvertEnabledByUnitCode() const { return FAutoValueConvertEnabledByUnitCode; }
    void SetAutoValueConvertEnabledByUnitCode(bool value) { FAutoValueConvertEnabledByUnitCode = value; }
    bool DisabledAutoValueConvertAtUpdateInProgress() const { return FDisabledAutoValueConvertAtUpdateInProgress; }
    void SetDisabledAutoValueConvertAtUpdateInProgress(bool value)
    {
        FDisabledAutoValueConvertAtUpdateInProgress = value;
    }
    // Not owned; dropped automatically when the component is destroyed.
    TCustomUnitCodeTableComp* UnitCodeTableComp() const;
    void SetUnitCodeTableComp(TCustomUnitCodeTableComp* value);
    THARTValueConverter* ValueConverterComp() const;
    void SetValueConverterComp(THARTValueConverter* value);

    // Values.
    virtual bool GetValueAsFloat(double& aValue) const;
    // True when the value changed.
    virtual bool SetValueFromFloat(double aValue);
    // The saved value (the device's) alone; the value and its refusal stay.
    virtual bool SetSavedValueFromFloat(double) { return false; }
    virtual bool SetValueToSaved() = 0;
    virtual bool SetValueToDefault() = 0;
    virtual bool SetValueToLast() = 0;
    virtual void SetValueOkSaved() = 0;
    virtual bool SetValueToFirstLimitOkValue() = 0;
    void SetValueToSavedWithUnit();
    void SetValueToDefaultWithUnit();
    void SetValueOkSavedWithUnit();
    void SetValueToFirstLimitOkValueWithUnit();
    bool DisabledWrongValueAssigment() const { return FDisabledWrongValueAssigment; }
    void SetDisabledWrongValueAssigment(bool value);
    bool ValueChangedATLastAssignment() const { return FValueChangedAtLastAssignment; }

    // Would the value pass the limits (converted as the item's own assignment would)?
    virtual bool NewValueIsPossibleAssignIn(double aValue) = 0;
    virtual bool NewValueIsPossibleAssignIn(int32_t aValue) = 0;
    virtual bool NewValueIsPossibleAssignIn(uint8_t aValue) = 0;
    virtual bool NewValueIsPossibleAssignIn(const QString& aValue) = 0;
    bool NewValueIsPossibleAssignIn(float aValue) { return NewValueIsPossibleAssignIn(double(aValue)); }

    // States.
    bool ValueValid() const;
    bool ValueChanged() const;
    bool ValueInsecure() const { return FValueInsecure; }
    void SetValueInsecure(bool value) { SetField(FValueInsecure, value); }
    void SetValueChangedState(bool aChanged) { SetField(FChanged, aChanged); }
    // Why the device refused the value the item holds; empty when it did not.
    // Not kept in files: a new value clears it.
    QString ValueRefusal() const;
    void SetValueRefusal(const QString& aReason) { SetField(FValueRefusal, aReason); }
    TParameterModificationStates ModificationStates() const;
    // The validity.
    virtual bool RefreshValueStates() = 0;

    // Limits.
    TBaseMaxMinEqLimitItems* ValueLimits() const { return FMyValueLimitsList.get(); }
    TBaseVersionLimitMaxMinEqItems* VersionLimits() const { return FMyVersionLimitsList.get(); }
    // Index 0 when it is an equality limit; indexes 1 and 2.
    TBaseMaxMinEqLimitItem* EqualValueLimit() const;
    TBaseMaxMinEqLimitItem* MaxMinValueLimit1() const { return FMyValueLimitsList->Items(1); }
    TBaseMaxMinEqLimitItem* MaxMinValueLimit2() const { return FMyValueLimitsList->Items(2); }

    // ILimitOwnerParamItem
    THARTValueConverter* LimitValueConverter() const override { return ValueConverterComp(); }
    bool ValueLimitsDependenceInForce() const override;
    void RefreshValueStatesIfLimitsOn() override { RefreshValueStatesIfLimitsOnResult(); }
    void VersionLimitsChanged() override;
    bool RefreshValueStatesIfLimitsOnResult();

    // Value names.
    TValueNameLists* ValueNameListsTable() const { return FMyValueNameTable.get(); }
    void SetValueNameListsTable(const TValueNameLists* value) { FMyValueNameTable->Assign(value); }
    int32_t SelectedValueNameListIndex() const { return FMySelectedValueNameListIndexInTable; }
    void SetSelectedValueNameListIndex(int32_t value) { SetField(FMySelectedValueNameListIndexInTable, value); }
    int32_t SelectedValueNameListGroupIndex() const { return FMySelectedVNLGroupIndexInTable; }
    void SetSelectedValueNameListGroupIndex(int32_t value) { SetField(FMySelectedVNLGroupIndexInTable, value); }
    TValueNameListsItem* SelectedValueNameListsItem() const;
    TValueNameList* SelectedValueNameList() const;
    QString GetNameFromSelectedVNListByValue(int32_t aValue) const;
    // The name of a whole value in the selected list; empty for a fraction, a
    // value beyond 32 bits or one the list does not name.
    QString NameOfWholeValue(double aValue) const;
    uint16_t GetCodeFromSelectedVNListByValue(int32_t aValue) const;
    QString GetNameFromSelectedVNListBySelfValue() const;
    uint16_t GetCodeFromSelectedVNListBySelfValue() const;

    // Dependences.
    TParamItemDependencesBase* DependenceSettings() const { return FMyDependenceSettings.get(); }
    void SetDependenceSettings(std::unique_ptr<TParamItemDependencesBase> value);
    void ReBuildDepencenceSettings();
    void RefreshDependenceParamsValues();
    TMySpecValueConvertFunction MySpecValueConvertFunction() const { return FMySpecValueConvertFunction; }
    void SetMySpecValueConvertFunction(TMySpecValueConvertFunction value)
    {
        FMySpecValueConvertFunction = std::move(value);
    }
    bool RunSpecValueConvertFunction(TBaseParamItem* aDepParamItem,
                                     TDependenceValueWhichValueSettings aWhichValueSettings);

    // The holder's value of the item's parameter; false when the item keeps its own.
    bool HeldValue(TParamHeldValue& aHeld) const;
    bool ShowsHeldValue() const;
    // The holder's value changed: the item's observers hear of it as of a new value.
    void HeldValueChanged();

    // Real parameter this item is a segment of; not owned.
    TRealParamItem* MyRealParamItem() const { return FRealParamItem; }
    void SetMyRealParamItem(TRealParamItem* value) { FRealParamItem = value; }
    TParameterItemsPHV3* ParameterItems() const;

    // Observers.
    bool RegisterLink(TParamItemEventLink* aLink) { return FEventLinkList.Add(aLink); }
    bool UnRegisterLink(TParamItemEventLink* aLink) { return FEventLinkList.Remove(aLink); }
    void NotifyLinksValueChanged() { FEventLinkList.Notify(&TParamItemEventLink::OnValueChanged, this); }

    void DoChanged(bool allItems) override;

protected:
    bool AssignTo(TPersistent* dest) const override;
    QString GetDisplayName() const override;
    void Init() override;
    void BeforeDestroy() override;
    void DoValueChanged() override;
    void DoValidChanged() override;
    void DoBeginUpdate() override;
    void DoEndUpdate() override;

    // Stores the text as value text and outside text; true when it changed.
    bool SetValueText(const QString& aText);
    // Stores the validity and the changed flag, with their notices.
    void StoreStates(bool valid, bool changed);
    bool LimitCheckNumeric(double aValue) const;
    // The value the item shows passes its limits.
    virtual bool ValueInLimits() const { return true; }
    // A value given a shown holder's item goes to the holder: false when the
    // item keeps its own (nothing done), else aStored says whether it took it.
    bool PutToHolder(double aItemValue, bool& aStored);
    // Whether the holder's value is a change as this item shows it (its digit).
    bool HeldChanged(const TParamHeldValue& aHeld) const;
    void SetUnitCodeWithText(uint8_t& code, QString& text, uint8_t value);
    bool ConvertValueToUnitCode(uint8_t aOldCode, uint8_t aNewCode);
    TBaseMaxMinEqLimitItems* LimitsOrNull() const { return FMyValueLimitsList.get(); }
    void ReplaceValueLimits(std::unique_ptr<TBaseMaxMinEqLimitItems> limits);
    // Clears the limits and adds the equality limit and the two max/min limits.
    void AddDefaultLimitItems();

    QString FValueInStr;
    QString FValueInStrFromOut;
    uint16_t FValueInStrMaxLength = 0;
    uint8_t FValueDecimalNum = 3;
    uint8_t FValueLeadingZeroNum = 0;
    uint8_t FValueTrailingZeroNum = 0;
    bool FValueInDateTimeModeOn = false;
    bool FDisabledWrongValueAssigment = false;
    bool FValueChangedAtLastAssignment = false;
    bool FValueValid = true;
    bool FChanged = false;
    bool FValueInsecure = false;
    QString FValueRefusal;
    uint8_t FValueUnitCode = 0;
    uint8_t FSavedValueUnitCode = 0;
    bool FAutoValueConvertOnByUnitCode = false;
    bool FAutoValueConvertEnabledByUnitCode = true;

private:
    void InitBaseFields();
    void NotifyLinks(TNotifyEvent TParamItemEventLink::*member) { FEventLinkList.Notify(member, this); }

    TEventLinkList<TParamItemEventLink> FEventLinkList;
    std::unique_ptr<TParamItemDependencesBase> FMyDependenceSettings;
    std::unique_ptr<TValueNameLists> FMyValueNameTable;
    int32_t FMySelectedValueNameListIndexInTable = 0;
    int32_t FMySelectedVNLGroupIndexInTable = 0;
    std::unique_ptr<TBaseMaxMinEqLimitItems> FMyValueLimitsList;
    std::unique_ptr<TBaseVersionLimitMaxMinEqItems> FMyVersionLimitsList;
    TRealParamItem* FRealParamItem = nullptr;
    int32_t FParamID;
    TParamValueType FParamType;
    int32_t FParamNumberID = -1;
    TParamSegmentedType FParamSegmentTypeID = pst_NotDefined;
    TRParamType FRealParamTypeValue = ptype_Float;
    TParamItemGroupType FParamGroup = pt_Normal;
    QString FCaption;
    bool FUsed = false;
    bool FEnabled = true;
    bool FChecked = false;
    bool FUplDwlChecked = false;
    uint16_t FSecurityLevel = securityword::kReadAccess;
    int32_t FAttribute = -1;
    QString FValueUnit;
    QString FDefaultValueUnit;
    uint8_t FDefaultValueCode = 0;
    QString FSavedValueUnit;
    bool FVisibleValueUnit = true;
    bool FAutoValueUnitByValueUnitCodeOn = false;
    bool FDisabledAutoValueConvertAtUpdateInProgress = true;
    int32_t FVisualGroupTag = 0;
    bool FSelected = false;
    bool FExcludedOnLastChangedTime = false;
    QChar FDecimalSeparator;
    QPointer<QObject> FMyUnitCodeToUnitConverter;
    QPointer<QObject> FMyValueConverter;
    TMySpecValueConvertFunction FMySpecValueConvertFunction;
};

// Float, integer and byte items: T is the stored value.
template <class T>
class TNumericParamItem : public TBaseParamItem {
public:
    T Value() const { return HeldOr(FValue, false); }
    // False (nothing changed) for an equal value or one the lock refuses.
    bool SetValue(T value) { return AssignValue(value); }
    T DefaultValue() const { return FDefValue; }
    void SetDefaultValue(T value);
    T SavedValue() const { return HeldOr(FSavedValue, true); }
    void SetSavedValue(T value);
    T BeforeLastValue() const { return FBeforeLastValue; }

    QString ValueInStr() const override { return FormatValue(Value()); }
    QString DefaultValueInStr() const override { return FormatValue(FDefValue); }
    void SetDefaultValueInStr(const QString& value) override;
    QString SavedValueInStr() const override { return FormatValue(SavedValue()); }
    void SetSavedValueInStr(const QString& value) override;

    bool GetValueAsFloat(double& aValue) const override
    {
        aValue = Value();
        return true;
    }
    bool SetValueFromFloat(double aValue) override;
    bool SetSavedValueFromFloat(double aValue) override
    {
        T v{};
        if (!FromDouble(aValue, v))
            return false;
        SetSavedValue(v);
        return true;
    }
    bool SetValueToSaved() override { return AssignValue(SavedValue()); }
    bool SetValueToDefault() override { return AssignValue(FDefValue); }
    bool SetValueToLast() override { return AssignValue(FBeforeLastValue); }
    void SetValueOkSaved() override;
    bool SetValueToFirstLimitOkValue() override;
    bool RefreshValueStates() override;

    bool NewValueIsPossibleAssignIn(double aValue) override;
    bool NewValueIsPossibleAssignIn(int32_t aValue) override;
    bool NewValueIsPossibleAssignIn(uint8_t aValue) override;
    bool NewValueIsPossibleAssignIn(const QString& aValue) override;
    using TBaseParamItem::NewValueIsPossibleAssignIn;

    // The item's own conversion of a number: false when it cannot hold it.
    static bool FromDouble(double aValue, T& aResult);

protected:
    TNumericParamItem(TMyCollection* collection, int32_t aParamID, TParamValueType aParamType, TRParamType aRealType);
    bool AssignTo(TPersistent* dest) const override;
    virtual QString FormatValue(T value) const = 0;
    bool AssignValue(T value);
    bool ValueInLimits() const override { return LimitCheckNumeric(Value()); }
    // Run by the final classes, whose text format is known by then.
    void InitValues();
    // The holder's value (or the device's) as the item shows it, else its own.
    T HeldOr(T own, bool device) const;

    T FValue{};
    T FDefValue{};
    T FSavedValue{};
    T FBeforeLastValue{};
};

class TFloatParamItem : public TNumericParamItem<double> {
public:
    TFloatParamItem(TMyCollection* collection, int32_t aParamID);
    TFloatParamMaxMinEqLimitItems* ValueLimits() const
    {
        return static_cast<TFloatParamMaxMinEqLimitItems*>(TBaseParamItem::ValueLimits());
    }

protected:
    QString FormatValue(double value) const override;
};

class TIntegerParamItem : public TNumericParamItem<int32_t> {
public:
    TIntegerParamItem(TMyCollection* collection, int32_t aParamID);
    TIntegerParamMaxMinEqLimitItems* ValueLimits() const
    {
        return static_cast<TIntegerParamMaxMinEqLimitItems*>(TBaseParamItem::ValueLimits());
    }

protected:
    void Init() override;
    QString FormatValue(int32_t value) const override { return FormatIntegerValue(value, FValueLeadingZeroNum); }
};

class TByteParamItem : public TNumericParamItem<uint8_t> {
public:
    TByteParamItem(TMyCollection* collection, int32_t aParamID);
    TByteParamMaxMinEqLimitItems* ValueLimits() const
    {
        return static_cast<TByteParamMaxMinEqLimitItems*>(TBaseParamItem::ValueLimits());
    }

protected:
    QString FormatValue(uint8_t value) const override { return QString::number(value); }
};

class TStringParamItem : public TBaseParamItem {
public:
    TStringParamItem(TMyCollection* collection, int32_t aParamID);
    TStringParamMaxMinEqLimitItems* ValueLimits() const
    {
        return static_cast<TStringParamMaxMinEqLimitItems*>(TBaseParamItem::ValueLimits());
    }

    QString Value() const { return ValueInStr(); }
    bool SetValue(const QString& value) { return AssignValue(value); }
    QString DefaultValue() const { return FDefValue; }
    void SetDefaultValue(const QString& value) { SetField(FDefValue, value); }
    QString SavedValue() const;
    void SetSavedValue(const QString& value);
    // Keeps only the characters the limits admit (when any check is on).
    bool SetValueWithCheck(const QString& new_value);

    QString ValueInStr() const override;
    void SetValueInStr(const QString& value) override;
    QString ValueInString() const override { return ValueInStr(); }
    QString DefaultValueInStr() const override { return FDefValue; }
    void SetDefaultValueInStr(const QString& value) override { SetDefaultValue(value); }
    QString SavedValueInStr() const override { return SavedValue(); }
    void SetSavedValueInStr(const QString& value) override { SetSavedValue(value); }
    void SetLen(uint16_t aLength) override;

    bool GetValueAsFloat(double& aValue) const override;
    bool SetValueFromFloat(double aValue) override;
    bool SetValueToSaved() override { return AssignValue(FSavedValue); }
    bool SetValueToDefault() override { return AssignValue(FDefValue); }
    bool SetValueToLast() override { return AssignValue(FBeforeLastValue); }
    void SetValueOkSaved() override;
    bool SetValueToFirstLimitOkValue() override;
    bool RefreshValueStates() override;

    bool NewValueIsPossibleAssignIn(double aValue) override;
    bool NewValueIsPossibleAssignIn(int32_t aValue) override;
    bool NewValueIsPossibleAssignIn(uint8_t aValue) override;
    bool NewValueIsPossibleAssignIn(const QString& aValue) override;
    using TBaseParamItem::NewValueIsPossibleAssignIn;

protected:
    bool AssignTo(TPersistent* dest) const override;
    bool AssignValue(const QString& value);
    bool LimitCheckText(const QString& aValue) const;
    bool ValueInLimits() const override { return LimitCheckText(ValueInStr()); }

private:
    void InitValues();

    QString FDefValue;
    QString FSavedValue;
    QString FBeforeLastValue;
};
