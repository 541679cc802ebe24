/*
 * Declares an observable list of TBaseParamItem objects that owns a second list of real parameters
 * and gives access to both. Callers find an item by its ParamID or by its number ID, the latter
 * optionally narrowed by value type, segment or digit, and then act on one item or on a filtered
 * set. Additions are subject to a duplicate policy, and a refusal comes back as a null pointer
 * instead of an exception. Changes are announced through the collection's own callbacks and
 * through registered link objects that offer the same item events.
 */
#pragma once
// The collection of a device model's logical parameter items; it owns the real
// parameters and keeps them in step with the items.
#include "core/MSpecUnitCodeTable.h" // TDuplicates
#include "core/RealParamItem.h"

// Selects how the collection's time stamps are taken: three filters, each in a plain form and a
// Value form. SetLastChangedTimeMode only stores the mode, so switching it does not by itself
// recompute a stamp taken earlier.
enum TTimeStampModeType {
    tsmt_All,
    tsmt_ExceptReadOnly,
    tsmt_ExceptManual,
    tsmt_AllValue,
    tsmt_ExceptReadOnlyValue,
    tsmt_ExceptManualValue,
};

// The implicit values run from 0 for pdst_NotSegmented to 4 for pdst_DigitD, so a zero-initialized
// variable means no segment. Inserting a name in the middle shifts those after it.
enum TParamDigitSType { pdst_NotSegmented, pdst_DigitA, pdst_DigitB, pdst_DigitC, pdst_DigitD };

using TParamItemGroupTypes = uint16_t; // bit (1 << group); 0 passes every group
// Builds one bit of a group mask; several are combined with |. Ordinals 1 and 3 give 2 and 8,
// together 10. The mask has 16 bits, so the ordinal must stay within 0 to 15: 16 would shift to
// 65536, which narrows to 0 and so means every group.
constexpr TParamItemGroupTypes GroupBit(TParamItemGroupType g) { return TParamItemGroupTypes(1u << g); }

using TParameterItemsPHV3ParamItemChangedEvent = std::function<void(TObject* Sender, TBaseParamItem* Item)>;
using TParameterItemsPHV3ParamItemDelEvent = std::function<void(TObject* Sender, TBaseParamItem* DeleteItem)>;
using TParameterItemsPHV3ParamItemSelectedEvent = std::function<void(TObject* Sender, TBaseParamItem* SelectedItem)>;

// One listener's bundle of callbacks, handed to RegisterLink. A std::function left unassigned is
// empty and throws when called, so a sender has to test each member first.
class TParameterItemsPHV3EventLink : public TBaseItemEventLink {
public:
    using TBaseItemEventLink::TBaseItemEventLink;
    TParameterItemsPHV3ParamItemChangedEvent OnItemChanged;
    TParameterItemsPHV3ParamItemChangedEvent OnItemAdd;
    TParameterItemsPHV3ParamItemDelEvent OnItemDel;
    TParameterItemsPHV3ParamItemSelectedEvent OnItemSelected;
    TNotifyEvent OnUserSecurityLevelChanged;
    TNotifyEvent OnVersionCInfoChanged;
};

// What the collection asks of its holder for the version filter of the validity queries.
class IParamVersionFilter {
public:
    // Lets a holder be deleted through a pointer to this interface.
    virtual ~IParamVersionFilter() = default;
    // The switch and the version number are separate queries, so a holder can turn the check off
    // without giving up its number.
    virtual bool CheckOnActualVersion() const = 0;
    virtual uint32_t ActualVersion() const = 0;
};

class TParameterItemsPHV3 : public TTypedCollection<TBaseParamItem, TBaseItems> {
public:
    explicit TParameterItemsPHV3(TPersistent* owner);
    ~TParameterItemsPHV3() override;

    bool Enabled() const { return FEnabled; }
    void SetEnabled(bool value);
    TDuplicates Duplicates() const { return FDuplicates; }
    // Stores the policy only; entries already in the list are not checked again.
    void SetDuplicates(TDuplicates value) { FDuplicates = value; }
    bool Modified() const { return FModified; }
    void SetModified(bool value) { FModified = value; }
    int32_t LastParamID() const { return FLastParamID; }
    TDateTime LastChanged() const { return FChangedTimeStamp; }
    TDateTime LastValuesChanged() const { return FValueChangedTimeStamp; }
    TTimeStampModeType LastChangedTimeMode() const { return FTimeStampMode; }
    void SetLastChangedTimeMode(TTimeStampModeType value) { FTimeStampMode = value; }
    // Ownership stays with the collection: callers must not delete the result or keep it beyond
    // the collection's life.
    TRealParamItems* RealParameterItems() const { return FRealParamItems.get(); }
    // Counts the real parameters, not the logical items, for which the inherited Count() stands.
    // Gives 0 while the real list does not exist.
    int ParameterItemsCount() const { return FRealParamItems ? FRealParamItems->Count() : 0; }
    // The message of the last refused add under dupError (we report instead of raising).
    QString LastErrorText() const { return FLastErrorText; }
    // Decimal separator given to new items.
    QChar DecimalSeparator() const { return FDecimalSeparator; }
    // Only stores the character; items created earlier are not touched from here.
    void SetDecimalSeparator(QChar value) { FDecimalSeparator = value; }

    TNotifyEvent OnEnabledStateChanged;
    TNotifyEvent OnChanged;
    TNotifyEvent OnBeginUpdate;
    TNotifyEvent OnEndUpdate;
    TParameterItemsPHV3ParamItemChangedEvent OnItemChanged;
    TParameterItemsPHV3ParamItemChangedEvent OnItemAdd;
    TParameterItemsPHV3ParamItemDelEvent OnItemDel;
    TParameterItemsPHV3ParamItemSelectedEvent OnItemSelected;

    bool RegisterLink(TParameterItemsPHV3EventLink* aLink) { return FEventLinks.Add(aLink); }
    bool UnRegisterLink(TParameterItemsPHV3EventLink* aLink) { return FEventLinks.Remove(aLink); }
    const TEventLinkList<TParameterItemsPHV3EventLink>& EventLinks() const { return FEventLinks; }

    // Units and conversion.
    TCustomUnitCodeTableComp* UnitCodeTableComp() const;
    void SetUnitCodeTableComp(TCustomUnitCodeTableComp* value);
    THARTValueConverter* ValueConverterComp() const;
    void SetValueConverterComp(THARTValueConverter* value);
    // Reports the collection's own flag and is not worked out from the items.
    bool AutoValueConvertByUnitCodeEnabled() const { return FAutoValueConvertEnabled; }
    // Forwards to the bulk call, so both names have one behaviour and a change belongs there.
    void SetAutoValueConvertByUnitCodeEnabled(bool value) { SetAllAutoValueConvertEnabledByUnitCode(value); }
    void SetAllAutoValueConvertEnabledByUnitCode(bool aEnabled);

    // Adding and removing. nil for a refused entry (see Duplicates).
    TBaseParamItem* Add(int32_t aParamID, TRParamType aRealType, TParamSegmentedType aSegmentType,
                        int32_t aParamNumberID);
    // The number ID comes before the segment type here but last in the overload that takes a
    // ParamID. The two Insert overloads differ in the same way, so check the order when changing a
    // call from one form to the other.
    TBaseParamItem* Add(TRParamType aRealType, int32_t aParamNumberID, TParamSegmentedType aSegmentType);
    TBaseParamItem* Insert(int aIndex, int32_t aParamID, TRParamType aRealType, TParamSegmentedType aSegmentType,
                           int32_t aParamNumberID);
    TBaseParamItem* Insert(int aIndex, TRParamType aRealType, int32_t aParamNumberID, TParamSegmentedType aSegmentType);
    TBaseParamItem* AddFromOtherItem(const TBaseParamItem* aOtherItem);
    bool DelItem(int aIndex) { return Delete(aIndex); }
    void DelAllItems();
    void DelAllSelectedItems();
    // Takes a set of digits and returns the real parameter, not a logical item.
    TRealParamItem* AddNewParameters(int32_t aParamNumberID, TRParamType aRealType, TParamDigits aDigits);
    // Keyed by number ID, like DelParameters. Both kinds of ID are int32_t, so a ParamID passed by
    // mistake compiles without complaint.
    bool UpdateParameters(int32_t aParamNumberID, TParamDigits aDigits);
    bool DelParameters(int32_t aParamNumberID, bool aDelEmptyRealParam);
    void DelAllParameters();
    int CopyValuesOnly(const TParameterItemsPHV3* aOther);
    int32_t GetNextFreeParamID();

    // Lookups: the first match in collection order, nil when none.
    TRealParamItem* GetRealParameterItem(int aIndex) const { return FRealParamItems->GetItem(aIndex); }
    TBaseParamItem* GetItemByParamID(int32_t aParamID) const;
    TBaseParamItem* GetItemByType(int32_t aParamID, TParamValueType aType) const;
    TBaseParamItem* GetItemByParamNumberID(int32_t aParamNumberID) const;
    TBaseParamItem* GetItemByParamNumberIDByType(int32_t aParamNumberID, TParamValueType aType) const;
    TBaseParamItem* GetItemByParamNumberIDAndSegmentType(int32_t aParamNumberID, TParamSegmentedType aSegment) const;
    TBaseParamItem* GetItemByParamNumberIDAndParamDigitSType(int32_t aParamNumberID, TParamDigitSType aDigit) const;
    // The typed lookups, by ParamID here and by number ID below, return the concrete class and
    // spare the caller a cast.
    TFloatParamItem* GetItemFloatType(int32_t aParamID) const;
    TIntegerParamItem* GetItemIntegerType(int32_t aParamID) const;
    TByteParamItem* GetItemByteType(int32_t aParamID) const;
    TStringParamItem* GetItemStringType(int32_t aParamID) const;
    TFloatParamItem* GetItemByParamNumberIDFloatType(int32_t aParamNumberID) const;
    TIntegerParamItem* GetItemByParamNumberIDIntegerType(int32_t aParamNumberID) const;
    TByteParamItem* GetItemByParamNumberIDByteType(int32_t aParamNumberID) const;
    TStringParamItem* GetItemByParamNumberIDStringType(int32_t aParamNumberID) const;
    // Runs a full lookup and drops the item. A caller that needs the item as well saves a second
    // search by testing the lookup's result itself.
    bool ItemIsExist(int32_t aParamID) const { return GetItemByParamID(aParamID) != nullptr; }
    bool ItemIsExitByParamNumberID(int32_t aParamNumberID) const
    {
        return GetItemByParamNumberID(aParamNumberID) != nullptr;
    }
    bool ItemIsExitByParamNumberIDAndSegmentType(int32_t aParamNumberID, TParamSegmentedType aSegment) const
    {
        return GetItemByParamNumberIDAndSegmentType(aParamNumberID, aSegment) != nullptr;
    }

    // Setting values by number.
    bool SetParamValueByParamNumberID(int32_t aParamNumberID, TParamDigitSType aDigit, double aValue);
    // The type of the argument picks the overload. A literal 5 or a 16-bit integer comes here, a
    // float goes to double, and a byte must really be a uint8_t. A 64-bit or unsigned 32-bit
    // integer is ambiguous and needs a cast.
    bool SetParamValueByParamNumberID(int32_t aParamNumberID, TParamDigitSType aDigit, int32_t aValue);
    bool SetParamValueByParamNumberID(int32_t aParamNumberID, TParamDigitSType aDigit, uint8_t aValue);
    bool SetParamValueByParamNumberID(int32_t aParamNumberID, TParamDigitSType aDigit, const QString& aValue);
    bool SetParamValueChangeStateByParamNumberID(int32_t aParamNumberID, bool aState);

    // The direction lies in the method, not in the sign of the step: aStep is unsigned, so -1
    // would arrive as 65535.
    void MoveItemUp(TBaseParamItem* aItem, uint16_t aStep);
    void MoveItemDown(TBaseParamItem* aItem, uint16_t aStep);

    // Bulk marks.
    void SelectAll(bool aUsedOnly);
    void DeSelectAll(bool aUsedOnly);
    void SelectInvert(bool aUsedOnly);
    void CheckedAll(bool aUsedOnly);
    // A bool converts silently to the mask: false would pass every group and true, being 1, only
    // the group with ordinal 0. Keep the mask first.
    void CheckedAll(TParamItemGroupTypes aGroups, bool aUsedOnly, bool aNotReadOnly);
    void UnCheckedAll(bool aUsedOnly);
    void CheckedInvert(bool aUsedOnly);
    void CheckedAllDwnlUpl(TParamItemGroupTypes aGroups, bool aUsedOnly, bool aOnlyDwnlUpl);
    void CheckedSelected(bool aUsedOnly);
    void DwnlUplCheckedAll(bool aUsedOnly, bool aIgnoreEnabled);
    void DwnlUplCheckedAll(TParamItemGroupTypes aGroups, bool aUsedOnly, bool aIgnoreEnabled, bool aNotReadOnly);
    // Has the same parameter types as the four-argument DwnlUplCheckedAll but a different last
    // flag, so the compiler does not notice when one is called for the other.
    void DwnlUplCheckedAllChecked(TParamItemGroupTypes aGroups, bool aUsedOnly, bool aIgnoreEnabled, bool aOnlyChecked);
    void DwnlUplCheckedAllChanged(TParamItemGroupTypes aGroups, bool aUsedOnly, bool aIgnoreEnabled);
    void DwnlUplUnCheckedAll(bool aUsedOnly, bool aIgnoreEnabled);
    void DwnlUplCheckedInvert(bool aUsedOnly, bool aIgnoreEnabled);
    void DwnlUplCheckedSelected(bool aUsedOnly, bool aIgnoreEnabled);

    // Validity.
    bool IsAllSelectedItemValid(bool aUsedOnly) const;
    bool IsAllCheckedItemValid(bool aUsedOnly) const;
    bool IsAnyParamInvalid(bool aUsedOnly) const;
    bool IsAnyParamValueChanged(bool aUsedOnly) const;
    bool Valid() const;

    // Bulk values.
    void SetAllParamValueToSavedValue(bool aUsedOnly, bool aWithUnit);
    void SetAllParamValueToDefaultValue(bool aUsedOnly, bool aWithUnit);
    void SetAllParamValueToLast(bool aUsedOnly);
    void SetAllParamValueOkSaved(bool aUsedOnly);

    void ReBuildAllItemsDepencenceSettings();
    void ReRefreshAllParamsValuesFromDepencence();

    bool Assign(const TPersistent* source) override;
    void Update(TMyCollectionItem* item) override;
    // Called by an item whose selection changed.
    void ItemSelected(TBaseParamItem* aItem);

protected:
    void Notify(TMyCollectionItem* item, TCollectionNotification action) override;
    void DoBeginUpdate() override;
    void DoEndUpdate() override;
    void DoChanged() override;

private:
    TBaseParamItem* FindFirst(const std::function<bool(const TBaseParamItem*)>& match) const;
    // A conflict is judged by number ID and segment type together, and the ParamID plays no part.
    // Number 12 with two different segment types makes two different pairs.
    bool Conflicts(int32_t aParamNumberID, TParamSegmentedType aSegmentType) const;
    void Refuse(const QString& message);
    // One worker for bulk marks: the filters come as arguments and the change as a function. A
    // mark without a group filter can pass 0 for aGroups.
    void Mark(bool aUsedOnly, bool aIgnoreEnabled, TParamItemGroupTypes aGroups,
              const std::function<void(TBaseParamItem*)>& set);
    bool PassesVersionFilter(const TBaseParamItem* item) const;
    void TakeTimeStamps(const TBaseParamItem* item);
    // The member pointer names the event to call in each link, and own is the collection's
    // matching handler. Separate template parameters let the two differ in type.
    template <class TEvent, class TLinkEvent>
    void NotifyItem(TLinkEvent TParameterItemsPHV3EventLink::*member, const TEvent& own, TBaseParamItem* item);

    int32_t FLastParamID = -1;
    TEventLinkList<TParameterItemsPHV3EventLink> FEventLinks;
    // Sole owner of the real parameters, which go when the collection is destroyed.
    std::unique_ptr<TRealParamItems> FRealParamItems;
    // Neither this component nor the converter is owned. A QPointer turns null when its object is
    // destroyed, so test it on each use; it holds a plain QObject, so the typed getters must
    // convert back.
    QPointer<QObject> FMyUnitCodeToUnitConverter;
    QPointer<QObject> FMyValueConverter;
    bool FAutoValueConvertEnabled = false;
    bool FEnabled = true;
    bool FModified = false;
    // Both stamps start at 0, which means none taken yet and not a real time of change.
    TDateTime FChangedTimeStamp = 0;
    TDateTime FValueChangedTimeStamp = 0;
    TTimeStampModeType FTimeStampMode = tsmt_All;
    // LastErrorText belongs to dupError, so under this default a null result from Add need not
    // come with a message.
    TDuplicates FDuplicates = dupIgnore;
    QString FLastErrorText;
    QChar FDecimalSeparator;
    // Arguments of the item being created by the factory.
    TParamItemClass FNewClass = TParamItemClass::TFloatParamItem;
    // Passed to the factory through fields, so they must be set right before each creation; a
    // creation nested in another would overwrite them.
    int32_t FNewID = -1;
};
