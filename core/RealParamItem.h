#pragma once
// Real parameters: one numbered device parameter made of one logical item, or
// of byte items per digit segment A-D; and the list of them.
#include "core/BaseParamItem.h"

#include <array>

enum TParamDigitType { pDigT_SegmentA, pDigT_SegmentB, pDigT_SegmentC, pDigT_SegmentD };
using TParamDigits = uint8_t; // bit (1 << TParamDigitType)
constexpr TParamDigits DigitBit(TParamDigitType d) { return TParamDigits(1u << d); }

enum TRealParamUploadDownloadState {
    rpUDS_NotDef,
    rpUDS_UplDwnOkSuccess,
    rpUDS_ErrorDwnUplButValueNotEq,
    rpUDS_ErrorWriteProtected,
    rpUDS_ErrorInvalidSelection,
    rpUDS_ErrorUnknownError,
};
using TRealParamUploadDownloadStates = uint8_t; // bit (1 << state)
constexpr TRealParamUploadDownloadStates UDStateBit(TRealParamUploadDownloadState s)
{
    return TRealParamUploadDownloadStates(1u << s);
}

bool IsSegmentedRealType(TRParamType aType);

class TRealParamItem : public TBaseItem {
public:
    TRealParamItem(TMyCollection* collection, int32_t aParamNumberID, TRParamType aParamType);
    ~TRealParamItem() override;

    int32_t ParameterNumberID() const { return FParamNumberID; }
    TRParamType ParameterType() const { return FParamType; }
    QString CaptionName() const { return FNameCaption; }
    void SetCaptionName(const QString& value) { SetField(FNameCaption, value); }
    QString Description() const { return FDescription; }
    void SetDescription(const QString& value) { SetField(FDescription, value); }
    QString StatusStr() const;
    void SetStatusStr(const QString& value) { SetField(FStatusStr, value); }
    int32_t StatusIndex() const { return FStatusIndex; }
    void SetStatusIndex(int32_t value) { SetField(FStatusIndex, value); }
    TRealParamUploadDownloadState UploadDownloadState() const { return FUploadDownloadState; }
    void SetUploadDownloadState(TRealParamUploadDownloadState aValue) { SetField(FUploadDownloadState, aValue); }
    bool ValueChangeingProgress() const { return FValueChangeingProgress; }

    // The holder whose value the items show (none: each keeps its own).
    IParamValueHolder* ValueHolder() const { return FValueHolder; }
    void SetValueHolder(IParamValueHolder* aHolder);
    // The holder's value of this parameter; false when it holds none.
    bool HeldValue(TParamHeldValue& aHeld) const;
    // The share of a whole value that one of the items shows (its digit of a
    // digit-coded value; a share the digit cannot hold as its place gives it).
    double ShareOf(const TBaseParamItem* aItem, double aWhole) const;
    // The holder's value changed: every item's observers hear of it.
    void HeldValueChanged();

    // Folded over the assigned segment items.
    bool Used() const;
    bool Enabled() const;
    bool ValueValid() const;
    bool ValueChanged() const;
    bool ValueInsecure() const;
    bool ReadOnly() const;
    bool WriteOnly() const;
    bool Checked() const;
    void SetChecked(bool value);
    bool UplDwnChecked() const;
    void SetUplDwnChecked(bool value);
    int32_t Attribute() const;
    void SetAttribute(int32_t value);
    TParamItemGroupType ParamGroup() const;
    void SetParamGroup(TParamItemGroupType value);
    QString ValueUnit() const;
    void SetValueUnit(const QString& value);
    uint8_t ValueUnitCode() const;
    void SetValueUnitCode(uint8_t value);
    bool ValueUnitVisible() const;
    void SetValueUnitVisible(bool value);
    bool AutoValueUnitByValueUnitCodeOn() const;
    void SetAutoValueUnitByValueUnitCodeOn(bool value);
    QString GetValueUnitForced() const;

    double Value() const;
    // False when nothing was stored: an equal value, or one the segments
    // cannot hold (negative, NaN, a digit share above its segment's range).
    bool SetValue(double aValue);
    QString ValueInStr() const;
    bool SetValueInStr(const QString& aValue);
    bool SetForcedValue(double aValue);
    bool SetForcedValue(const QString& aValue);

    // Plain kinds: the item (of the kind's class); segmented kinds: none.
    TBaseParamItem* Parameter() const;
    bool SetParameter(TBaseParamItem* aItem);
    // Segmented kinds only.
    TByteParamItem* ParameterSegment(TParamDigitType aDigit) const;
    bool SetParameterSegment(TParamDigitType aDigit, TByteParamItem* aItem);
    TByteParamItem* Parameter_A_Segment() const { return ParameterSegment(pDigT_SegmentA); }
    TByteParamItem* Parameter_B_Segment() const { return ParameterSegment(pDigT_SegmentB); }
    TByteParamItem* Parameter_C_Segment() const { return ParameterSegment(pDigT_SegmentC); }
    TByteParamItem* Parameter_D_Segment() const { return ParameterSegment(pDigT_SegmentD); }
    TBaseParamItem* GetParamSubItem(TParamDigitType aSubItemDigit) const { return FParamSegments[aSubItemDigit]; }
    // 0 to 3; none for any other index.
    TBaseParamItem* GetParamSubItem(int aSubItemDigitIndex) const;
    TBaseParamItem* ParameterSubItems(int index) const { return GetParamSubItem(index); }

    void BeginUpdate();
    void EndUpdate();
    void SetValueToSaved();
    void SetValueToDefault();
    void SetValueToDefaultWithUnit();
    void SetValueToLast();
    void SetValueOkSaved();
    // The device's value alone (the saved value of every assigned item): the
    // value waiting in front of it and its refusal stay. False when the
    // segments cannot hold it.
    bool SetSavedValue(double aValue);
    // Each segment's share of a value (segmented kinds); false when one does
    // not fit its segment.
    bool SegmentShares(double aValue, qint64 (&shares)[4]) const;
    // The split of a value into decimal digits A, B, C and the rest as D, the
    // form of a digit-coded parameter whose model does not say otherwise.
    static bool DecimalDigitShares(double aValue, qint64 (&shares)[4]);
    // The whole value this parameter would hold with one of its own items at
    // aItemValue, nothing written: false when the item is not this
    // parameter's, or its share is no whole number its segment holds.
    bool ValueWithItemAt(const TBaseParamItem* aItem, double aItemValue, double& aWhole) const;
    // Segment d of a value is (value / weight[d]) modulo span[d] (span 0: the
    // rest); weight 0: the kind has no such segment. False for plain kinds.
    bool SegmentLayout(std::array<int, 4>& weight, std::array<int, 4>& span) const;
    // Marks (or clears) the change of every assigned item, value untouched.
    void SetValueChangedState(bool aChanged);
    // The device's reason for refusing the value, on every assigned segment item.
    void SetValueRefusal(const QString& aReason);
    void SetValueToFirstLimitOkValue();
    // Segmented kinds only; the value must fit the digit (see SetValue).
    bool SetValueATDigit(TParamDigitType aParamDigit, uint8_t new_value);
    bool GetValueATDigit(TParamDigitType aParamDigit, uint8_t& value) const;

    bool IsAssignedEmpty() const;
    bool IsAssignedDigit(TParamDigitType aParamDigit) const { return FParamSegments[aParamDigit] != nullptr; }
    bool ParameterItemIsIn(const TBaseParamItem* aParameterItem, TParamDigitType& WhichDigit) const;
    bool RemoveSubitemFromSegment(TParamDigitType Which);
    // Unbinds the item and frees it; this real parameter stays.
    bool DelSubitemFromSegment(TParamDigitType Which);
    // Unbinds the item from whichever slot holds it.
    bool RemoveSubitem(const TBaseParamItem* aItem);

    bool IsReadAccess() const;
    bool IsWriteAccess() const;
    bool IsVisibleMe(uint16_t user_security_level) const;
    bool IsEditableMe(uint16_t user_security_level) const;
    bool IsReadableMe(uint16_t user_security_level) const
    {
        return IsVisibleMe(user_security_level) && IsReadAccess();
    }
    bool IsWriteableMe(uint16_t user_security_level) const
    {
        return IsEditableMe(user_security_level) && IsWriteAccess();
    }

    // Largest value a digit may hold in this kind (0 when the kind has no such digit).
    uint8_t DigitMaxValue(TParamDigitType aDigit) const;

protected:
    bool AssignTo(TPersistent* dest) const override;
    QString GetDisplayName() const override;
    void BeforeDestroy() override;


private:
    bool AnyAssigned(const std::function<bool(const TBaseParamItem*)>& pred) const;
    bool AllAssigned(const std::function<bool(const TBaseParamItem*)>& pred) const;
    TBaseParamItem* FirstAssigned() const;
    void ForEachAssigned(const std::function<void(TBaseParamItem*)>& fn) const;
    // Within one bracket, for every assigned item that is not read-only.
    void ForEachWritable(const std::function<void(TBaseParamItem*)>& fn);
    bool HasUnitOfSegmentA() const;
    void Bind(int slot, TBaseParamItem* aItem);
    void Recount();
    // Splits a whole number over the segments; false when it does not fit.
    bool SplitOverSegments(double aValue);
    bool Distribute(const std::function<bool()>& assign);
    bool AssignToSegment(TBaseParamItem* item, double share);

    int32_t FParamNumberID;
    TRParamType FParamType;
    QString FNameCaption;
    QString FDescription;
    std::array<TBaseParamItem*, 4> FParamSegments{};
    uint8_t FSegmentedSize = 0;
    QString FStatusStr;
    int32_t FStatusIndex = 0;
    bool FValueChangeingProgress = false;
    int FBracketDepth = 0;
    TRealParamUploadDownloadState FUploadDownloadState = rpUDS_NotDef;
    IParamValueHolder* FValueHolder = nullptr;
};

using TRealParamItemsItemChangedEvent = std::function<void(TObject* Sender, TRealParamItem* Item)>;
using TRealParamItemsItemDelEvent = std::function<void(TObject* Sender, TRealParamItem* DeleteItem)>;

class TRealParamItems : public TTypedCollection<TRealParamItem, TBaseItems> {
public:
    explicit TRealParamItems(TPersistent* owner);

    int32_t LastParamNumberID() const { return FLastParamNumberID; }
    bool AutoDelEmptyItem() const { return FDelEmptyItemOn; }
    void SetAutoDelEmptyItem(bool value) { FDelEmptyItemOn = value; }
    TNotifyEvent OnChanged;
    TNotifyEvent OnBeginUpdate;
    TNotifyEvent OnEndUpdate;
    TRealParamItemsItemChangedEvent OnItemChanged;
    TRealParamItemsItemChangedEvent OnItemAdd;
    TRealParamItemsItemDelEvent OnItemDel;

    // None for a negative number or one already present.
    TRealParamItem* Add(int32_t aParamNumberID, TRParamType aParamType);
    TRealParamItem* Insert(int Index, int32_t aParamNumberID, TRParamType aParamType);
    bool DeleteItem(int32_t aParamNumberID);
    TRealParamItem* GetItemByParamNumberID(int32_t aParamNumberID) const;
    bool ItemIsExist(int32_t aParamNumberID) const { return GetItemByParamNumberID(aParamNumberID) != nullptr; }
    bool ItemIsEmpty(int32_t aParamNumberID) const;
    bool AddParamFromSubItem(TBaseParamItem* aParamSubItem);
    bool RemoveParamFromSubItem(TBaseParamItem* aParamSubItem);
    bool SetParameterValue(int32_t aParamNumberID, double aParameterValue);
    bool SetParameterValue(int32_t aParamNumberID, const QString& aParameterValue);
    bool DwnlUplCheckedParamNumberID(int32_t aParamNumberID, bool aDwnlUplSelected);
    // -1 when no item is marked.
    int GetDwnlUplSCount() const;
    void SetAllItemDwnlUplStatusState(TRealParamUploadDownloadState aDwnlUplStatusState, bool aOnlyDwnlUplSelected);
    void ClearAllItemDwnlUplStatusState(bool aOnlyDwnlUplSelected)
    {
        SetAllItemDwnlUplStatusState(rpUDS_NotDef, aOnlyDwnlUplSelected);
    }
    int CountDwnlUplStatusStateItems(TRealParamUploadDownloadStates aWhichCount, bool aOnlyDwnlUplSelected) const;

    void Update(TMyCollectionItem* item) override;

protected:
    void Notify(TMyCollectionItem* item, TCollectionNotification action) override;
    void DoBeginUpdate() override { CallNotify(OnBeginUpdate, this); }
    void DoEndUpdate() override { CallNotify(OnEndUpdate, this); }
    void DoChanged() override;

private:
    bool BindInto(TRealParamItem* real, TBaseParamItem* item);
    void DeleteIfEmpty(TRealParamItem* real);

    int32_t FLastParamNumberID = -1;
    bool FDelEmptyItemOn = false;
    // Arguments of the item being created by the factory.
    int32_t FNewNumber = -1;
    TRParamType FNewType = ptype_Float;
};
