#pragma once
// The older flat parameter table of a device: numbered parameters with
// single-precision values, digit access, limit checks and a security byte,
// and its XML documents (the built-in per-model lists have the same form).
#include "core/BaseEventLink.h"
#include "core/DelphiTypes.h"
#include "core/MyCollection.h"
#include "core/ParamItemGroupType.h"

#include <QString>
#include <cmath>
#include <cstdint>
#include <functional>

class QIODevice;
namespace pugi {
class xml_node;
}

enum TFlatParamValueType { t_pvalue_single, t_pvalue_integer, t_pvalue_string4, t_pvalue_string };
inline bool IsNumericType(TFlatParamValueType t)
{
    return t == t_pvalue_single || t == t_pvalue_integer;
}

using TParamItemBesorolasType = TParamItemGroupType;

enum TParamChangedState {
    pChangedAll, pChangeAny, pChangedValue, pChangedName, pChangedDescriptor, pChangedDefaultValue,
    pChangedMaxValue, pChangedMinValue, pChangedStatusStr, pChangedStatusStateIndex, pChangedCheckedState
};

enum TTimeStampMode {
    tsm_All, tsm_ExceptReadOnly, tsm_ExceptManual, tsm_AllPValue, tsm_ExceptReadOnlyPValue, tsm_ExceptManualPValue
};

enum TParamAttrTypusok {
    ptAttrAllUser_ReadOnlyParam, ptAttrServiceUser_VisibleParamANDEdit, ptAttrCalUser_EditParam,
    ptAttrSuperUser_EditParam, ptAttrNormalUser_EditParam, ptAttrCalUser_VisibleParam,
    ptAttrSuperUser_VisibleParam, ptAttrNormalUser_VisibleParam
};

// Set of TParamAttrTypusok; bit n = member of ordinal n.
struct TParamAttributeType {
    uint8_t bits = 0;
    bool Contains(TParamAttrTypusok m) const { return bits & (1u << m); }
    void Include(TParamAttrTypusok m) { bits |= uint8_t(1u << m); }
    void Exclude(TParamAttrTypusok m) { bits &= uint8_t(~(1u << m)); }
    bool operator==(const TParamAttributeType&) const = default;
    // The security byte mirrors the set (bit 7 read-only ... bit 0 normal user visible).
    static TParamAttributeType FromSecurityByte(uint8_t b);
    uint8_t ToSecurityByte() const;
};

enum TParamDigitSegmentedType {
    pdst_single_not_segmented, pdst_integer_not_segmented, pdst_string4_not_segmented,
    pdst_digit_A, pdst_digit_B, pdst_digit_C, pdst_digit_D, pdst_digit4, pdst_digit2Lower,
    pdst_digit2LowerUSegmented, pdst_digit2Lower2Upper, pdst_digit2Center, pdst_digit2Upper,
    pdst_digit2UpperUSegmented, pdst_digit3Lower, pdst_digit3LowerUSegmented, pdst_digit3Upper,
    pdst_digit3UpperUSegmented
};
constexpr int kParamDigitSegmentedTypeCount = 18;

enum TParamDigit { DigitA, DigitB, DigitC, DigitD };
// Set of TParamDigit; bit n = DigitA + n.
using TParamDigitSegmentedSet = uint8_t;
constexpr TParamDigitSegmentedSet kAllDigits = 0x0F;
TParamDigitSegmentedSet DigitSegmentedTypeUsedFreeOf(TParamDigitSegmentedType t);

// Ordinal or name; false for anything else.
bool ParamGroupFromText(const QString& text, TParamItemBesorolasType& group);

class TParameterItem;
class TParameterItems;

using TParamItemChangeEvent = std::function<void(TObject* sender, int ChangedItemIndexID)>;
using TParamItemValueChangeEvent = std::function<void(TObject* sender, float NewValue, float OldValue)>;
using TParamItemValueTooBigEvent = std::function<void(TObject* sender, float PossibleMaxValue, float SetMaxValue)>;
using TParamItemValueTooSmallEvent = std::function<void(TObject* sender, float PossibleMinValue, float SetMinValue)>;
using TParamItemSpecChangeEvent
    = std::function<void(TParameterItem* sender, int index, TParamChangedState kind, bool updateModeOn)>;
using TParamItemsChangedEvent = std::function<void(TObject* sender, int ItemIndexID, TParameterItem* ParamItem)>;
using TParamItemDelEvent = std::function<void(TObject* sender, int ItemIndexID)>;

// Observer of one item. A destroyed link leaves the item's list by itself.
class TParamEventsLink : public TBaseEventLink {
public:
    using TBaseEventLink::TBaseEventLink;
    TParamItemChangeEvent OnChanged; // hides the base's notify form on purpose
    TParamItemValueChangeEvent OnValueChange;
    TParamItemValueTooBigEvent OnValueTooBig;
    TParamItemValueTooSmallEvent OnValueTooSmall;
};

// Observer of the collection.
class TParameterHolderEventLinks : public TBaseEventLink {
public:
    using TBaseEventLink::TBaseEventLink;
    TParamItemsChangedEvent OnItemChanged;
    TParamItemsChangedEvent OnAddItem;
    TParamItemsChangedEvent OnInsertItem;
    TParamItemDelEvent OnDelItem;
};

class TParameterItem : public TMyCollectionItem {
public:
    explicit TParameterItem(TMyCollection* collection);

    int ParameterNumberID() const { return FPNum; }
    void SetParameterNumberID(int value);
    const QString& NumStr() const { return FPNumStr; }
    void SetNumStr(const QString& value);
    bool Used() const { return FPUsed; }
    void SetUsed(bool value);
    const QString& Name() const { return FPName; }
    void SetName(const QString& value);
    const QString& Description() const { return FPDescript; }
    void SetDescription(const QString& value);
    float DefaultValue() const { return FPDefValue; }
    void SetDefaultValue(float value);
    const QString& DefaultValueInStr() const { return FPDefValueStr; }
    void SetDefaultValueInStr(const QString& value);
    float Value() const { return FPValue; }
    // Algorithm of assignment: false when refused (limits, text item, or a
    // value whose text form does not fit).
    bool SetValue(float value);
    // A value's size must stay below this (its fixed-point text is formed
    // with four decimals in 64 bits): SetValue refuses any other.
    static constexpr double kValueMagnitudeLimit = 9.2e14;
    static bool ValueFits(double value) { return std::isfinite(value) && std::fabs(value) < kValueMagnitudeLimit; }
    const QString& ValueInStr() const { return FPValueStr; }
    void SetValueInStr(const QString& value);
    uint16_t ValueInStrMaxLength() const { return FPValueStrMaxLength; }
    void SetValueInStrMaxLength(uint16_t value);
    TFlatParamValueType ValueType() const { return FPValueType; }
    void SetValueType(TFlatParamValueType value);
    TParamDigitSegmentedType DigitSegmentedType() const { return FPDigitSegmentedTyp; }
    void SetDigitSegmentedType(TParamDigitSegmentedType value);
    TParamDigitSegmentedSet DigitSegmentedTypeUsedFree() const { return FPDigitSegmentedUsedState; }
    QString ValueUnitDim() const { return FPValueUnitDimVisible ? FPValueUnitDim : QString(); }
    void SetValueUnitDim(const QString& value);
    uint8_t ValueUnitDimCode() const { return FPValueUnitDimVisible ? FPValueUnitDimCode : 0; }
    void SetValueUnitDimCode(uint8_t value);
    bool ValueUnitDimVisible() const { return FPValueUnitDimVisible; }
    void SetValueUnitDimVisible(bool value) { FPValueUnitDimVisible = value; }
    uint8_t ValueDecimalNum() const { return FPValueDecimalNum; }
    void SetValueDecimalNum(uint8_t value) { FPValueDecimalNum = value > 4 ? 4 : value; }
    bool ValueChanged() const { return FPValueChange; }
    void SetValueChanged(bool value) { FPValueChange = value; }
    bool ValueChangedAtLastAssign() const { return FPValueChangedAtLastAssignment; }
    TDateTime ValueChangedTime() const { return FPChangedTimeStamp; }
    uint16_t SecurityLevel() const { return FPSecurityLevel; }
    void SetSecurityLevel(uint16_t value);
    TParamAttributeType SecurityLevelAttribute() const { return FPSecurityAttr; }
    void SetSecurityLevelAttribute(TParamAttributeType value);
    bool ReadOnlyParameter() const { return FPReadOnly; }
    void SetReadOnlyParameter(bool value);
    float MaxValue() const { return FPMaxValue; }
    void SetMaxValue(float value);
    bool MaxValueCheck() const { return FPMaxValueCheck; }
    void SetMaxValueCheck(bool value) { FPMaxValueCheck = value; }
    float MinValue() const { return FPMinValue; }
    void SetMinValue(float value);
    bool MinValueCheck() const { return FPMinValueCheck; }
    void SetMinValueCheck(bool value) { FPMinValueCheck = value; }
    bool Checked() const { return FPChecked; }
    void SetChecked(bool value);
    TParamItemBesorolasType ParamGroup() const { return FParamBesorolas; }
    void SetParamGroup(TParamItemBesorolasType value) { FParamBesorolas = value; }
    uint8_t Attrib() const { return FPAttribute; }
    void SetAttrib(uint8_t value) { FPAttribute = value; }
    const QString& Status() const { return FPStatusStr; }
    void SetStatus(const QString& value);
    // Why the device refused the value the item holds; empty when it did not.
    // A new value clears it; files do not keep it.
    const QString& ValueRefusal() const { return FPValueRefusal; }
    void SetValueRefusal(const QString& value);
    int StatusIndex() const { return FPStatusIndex; }
    void SetStatusIndex(int value);
    bool CheckedForDownloadUpload() const { return FPCheckedForDwnUpL; }
    void SetCheckedForDownloadUpload(bool value) { FPCheckedForDwnUpL = value; }
    int IndexID_SetByUser() const { return FUserIndexID; }
    void SetIndexID_SetByUser(int value) { FUserIndexID = value; }
    TDateTime LastChanged() const { return FLastChangedTimeStamp; }
    bool LastChangedExcludedOn() const { return FExcludedOnLastChangedTimeStamp; }
    void SetLastChangedExcludedOn(bool value) { FExcludedOnLastChangedTimeStamp = value; }
    float OldValue() const { return FPOldval; }
    float LastValue() const { return FPLastValue; }

    uint8_t GetParamUserVisibilityLevel() const { return FPSecurityLevel & 0x0F; }
    uint8_t GetParamUserEditLevel() const { return (FPSecurityLevel >> 3) & 0x07; }
    bool IsVisibleMe(uint8_t userLevel) const;
    bool IsEditableMe(uint8_t userLevel) const;
    bool ThisValueIsPossibleAssignIn(float value) const;

    void ResetValueDefault();
    void ResetValueToLastOkValue();
    void SetLastOkValue(float value) { FPLastValue = value; }
    // The device's value alone. An edit waiting to be sent keeps its value,
    // marks and refusal; otherwise the item holds the device's value, no
    // change. A four-character item takes the number's bits.
    void SetDeviceValue(float value);
    void ValueChangeOK();
    void ValueChangeOKAndClearCheckedState();

    // Digits counted from the right of the value's decimal (hex when Attrib is 17) text.
    bool GetValueATDigit(int selector, int& value) const;
    // A digit (0-9) or two digits (10-99) at position 1-4; refused when the
    // value is negative or above 65535 or the digits do not fit.
    bool SetValueATDigit(int digitValue, int position, bool twoDigit);
    // Selector form: 0 value, 1-4 one digit, 11 and 1100 two digits, 1111 the
    // truncated value, 9999 the 4-character form from the number.
    bool SetValueATDigit(int selector, float value);
    // The whole value the item would hold with that digit set (selector form, 9999 aside).
    bool ValueWithDigit(int selector, float value, float& whole) const;
    bool ValueWithDigit(int digitValue, int position, bool twoDigit, float& whole) const;
    // Four-character item from a number's bits.
    void SetString4FromNumber(float value);

    void BeginUpdate();
    void EndUpdate();
    void RegisterLink(TParamEventsLink* link) { FParamEventsLinks.Add(link); }
    void UnRegisterLink(TParamEventsLink* link) { FParamEventsLinks.Remove(link); }

    TParamItemChangeEvent OnItemChanged;
    TParamItemValueChangeEvent OnItemValueChange;
    TParamItemValueTooBigEvent OnItemValueTooBig;
    TParamItemValueTooSmallEvent OnItemValueTooSmall;
    TParamItemSpecChangeEvent FOnSpecChange; // set by the collection

    // Every field but number, used flag, status text, links and events to its start value.
    void Init();

protected:
    bool AssignTo(TPersistent* dest) const override;
    QString GetDisplayName() const override;

private:
    friend class TParameterItems;
    void Notice(TParamChangedState kind);
    bool RebuildValueText();
    void PackString4(const QString& text);
    void StoreString4Bits(uint32_t bits, bool forceNotice);

    int32_t FUpdateCount = 0;
    bool FUpdateModeOn = false;
    TEventLinkList<TParamEventsLink> FParamEventsLinks;
    QString FPNumStr;
    int32_t FPNum = -1;
    bool FPUsed = false;
    QString FPName;
    QString FPDescript;
    float FPDefValue = 0;
    QString FPDefValueStr;
    float FPOldval = 0;
    float FPValue = 0;
    float FPLastValue = 0;
    float FPBeforeLastValue = 0;
    QString FPValueStr;
    QString FPValueUnitDim;
    uint8_t FPValueUnitDimCode = 0;
    bool FPValueUnitDimVisible = true;
    uint8_t FPValueDecimalNum = 3;
    uint16_t FPValueStrMaxLength = 0;
    bool FPValueChange = false;
    bool FPValueChangedAtLastAssignment = false;
    uint8_t FPAttribute = 0;
    uint16_t FPSecurityLevel = 0;
    TParamAttributeType FPSecurityAttr;
    bool FPReadOnly = false;
    float FPMaxValue = 0;
    float FPMinValue = 0;
    bool FPMaxValueCheck = false;
    bool FPMinValueCheck = false;
    bool FPChecked = false;
    bool FPCheckedForDwnUpL = false;
    QString FPStatusStr;
    QString FPValueRefusal;
    int32_t FPStatusIndex = -1;
    TDateTime FPChangedTimeStamp = 0;
    TDateTime FLastChangedTimeStamp = 0;
    bool FExcludedOnLastChangedTimeStamp = false;
    TFlatParamValueType FPValueType = t_pvalue_single;
    TParamItemBesorolasType FParamBesorolas = pt_Normal;
    TParamDigitSegmentedType FPDigitSegmentedTyp = pdst_single_not_segmented;
    TParamDigitSegmentedSet FPDigitSegmentedUsedState = kAllDigits;
    int32_t FUserIndexID = -1;
};

// One short "Item" of a values document or node.
struct TParameterValueItem {
    int number = -1;
    TParamItemBesorolasType group = pt_NotDefined;
    uint8_t securityByte = 0;
    TFlatParamValueType type = t_pvalue_single;
    QString text;
    float value = 0;
};
// False for a node that is no "Item" with a parameter number, a type and a
// value, or whose numeric value is no number: then why (when given) says so.
bool GetParameterValueItemFromXmlNode(const pugi::xml_node& node, TParameterValueItem& out, QString* why = nullptr);

class TParameterItems : public TTypedCollection<TParameterItem, TMyOwnedCollection> {
public:
    explicit TParameterItems(TPersistent* owner = nullptr);

    TParameterItem* Add();
    TParameterItem* AddUsed();
    TParameterItem* Insert(int index);
    bool Delete(int index);

    int GetItemIndexByPID(int number) const;
    bool GetItemIsExist(int number) const { return GetItemIndexByPID(number) >= 0; }
    TParameterItem* GetItemByPID(int number) const;
    bool GetPValue(int number, float& value) const;
    int SetPValue(int number, float value);
    int SetPStrValue(int number, const QString& value);
    int SetPStatus(int number, const QString& value);
    bool SetPCheckedState(int number, bool value);
    bool SetPDwlUplCheckedState(int number, bool value);
    bool GetPCheckedState(int number) const;
    bool GetPDwlUplCheckedState(int number) const;
    bool SetPChangedOK(int number);
    bool SetPChangedOKAndClearCheckedState(int number);
    bool SetPValueATDigit(int number, int selector, float value);
    bool GetPValueATDigit(int number, int selector, int& value) const;
    int GetPValueATDigitInteger(int number, int selector) const;
    float GetPValueATDigitSingle(int number, int selector) const;
    QString GetPValueATString(int number) const;

    int GetParamCheckedNum() const;
    int GetParamChangedNum() const;
    int GetDownloadUploadCheckedNum() const;
    int GetUsedParamNum() const;
    int GetNotReadOnlyItemNum() const;

    void ResetValueToDefault();
    void ResetValueToLastOkValue();
    void ValuesChangedOK();
    void AllCheckedStateClear();
    void AllValuesChangedOKAndClearCheckedState();
    void ClearAll_DownloadUploadCheckedState();
    void AllValuesChangedOKAndClearCheckedStateWhenDownloadUploadStateChecked();
    void ClearAllStatusStr();
    void ClearAllStatusIndex();
    void ClearAllStatusStrAndIndex();
    void ClearAllStatusStrWhenChecked();
    void ClearAllStatusIndexWhenChecked();
    void ClearAllStatusStrAndIndexWhenChecked();
    void CheckedAll();
    void UnCheckedAll();
    void CheckedAllNOTReadOnly();
    void CheckedAllByGroups(uint16_t aGroupsTypes);
    void CheckedAllNotReadOnlyByGroups(uint16_t aGroupsTypes);
    void CheckAllDwlUplByGroups(uint16_t aGroupsTypes);
    void CheckAllDwnlUplNotReadOnlyByGroups(uint16_t aGroupsTypes);

    void BeginUpdate() override;
    void EndUpdate() override;
    void RegisterLink(TParameterHolderEventLinks* link) { FParameterHolderEventLinks.Add(link); }
    void UnRegisterLink(TParameterHolderEventLinks* link) { FParameterHolderEventLinks.Remove(link); }
    bool Valid() const { return FValid; }
    void SetValidState(bool value) { FValid = value; }
    TDateTime LastChangedTimeStamp() const { return FChangedTimeStamp; }
    TTimeStampMode LastChangedTimeStampMode() const { return FTimeStampMode; }
    void SetLastChangedTimeStampMode(TTimeStampMode value) { FTimeStampMode = value; }

    // Values document: used, writable items with number, type and value.
    int SaveParametersToXML_STR(QString& text, const QString& rootName) const;
    // Parsed whole before anything is applied; 0 for a text that does not parse.
    int LoadParametersFromXML_STR(const QString& text, const QString& rootName);

    // Hooks every item's change path to this collection.
    void HookItems();

    TParamItemsChangedEvent OnItemChanged;
    TParamItemsChangedEvent OnItemAdd;
    TParamItemsChangedEvent OnItemInsert;
    TParamItemDelEvent OnItemDel;
    TNotifyEvent OnChanged;

private:
    void Hook(TParameterItem* item);
    void ItemSpecChanged(TParameterItem* item, int index, TParamChangedState kind, bool updateModeOn);
    template <class F>
    void ForUsed(F fn)
    {
        for (int i = 0; i < Count(); ++i)
            if (TParameterItem* it = GetItem(i); it && it->Used())
                fn(it);
    }
    int CountUsed(const std::function<bool(const TParameterItem*)>& pred) const;

    TEventLinkList<TParameterHolderEventLinks> FParameterHolderEventLinks;
    TDateTime FChangedTimeStamp = 0;
    bool FValid = false;
    TTimeStampMode FTimeStampMode = tsm_All;
    int32_t FOwnUpdateCount = 0;
};

class TParameterHolder : public TComponent {
public:
    explicit TParameterHolder(QObject* owner = nullptr);
    ~TParameterHolder() override;

    TParameterItems* Parameters() const { return FParameters.get(); }
    bool SetParameters(const TParameterItems* value) { return FParameters->Assign(value); }
    bool LoadDefaultValueATInit() const { return FInitLoadToDefault; }
    void SetLoadDefaultValueATInit(bool value) { FInitLoadToDefault = value; }
    TNotifyEvent OnLoadInitDefaultValueComplete;

    // Parameter document; each returns the number of items written or read, 0 on failure.
    // A document is read whole into a copy and applied only when all of it was read.
    int SaveToStream(QIODevice* aStream) const;
    int LoadFromStream(QIODevice* aStream);
    int LoadFromData(const QByteArray& data);
    // why: a failed write's file and reason.
    int SaveToFile(const QString& File_Name, bool IfFileExitOwerride, QString* why = nullptr) const;
    int LoadFromFile(const QString& File_Name);
    // Why the last LoadFromFile could not read its file (naming it and the
    // reason); empty when the file was read.
    const QString& LastFileReadError() const { return FLastFileReadError; }
    // A parameter list holds some kilobytes: a larger file is refused.
    static constexpr qint64 kMaxFileBytes = 16LL * 1024 * 1024;

    // Values node under a given element.
    bool GetParameterValuesInXmlNode(pugi::xml_node aXmlRootItem, uint8_t aSecurityLevel) const;
    bool LoadParameterValuesFromXmlNode(const pugi::xml_node& aXmlRootItem, bool aCreateNotExistItem);

    void Loaded();

private:
    std::unique_ptr<TParameterItems> FParameters;
    bool FInitLoadToDefault = false;
    QString FLastFileReadError;
};
