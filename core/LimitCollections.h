#pragma once
// Limit collections of a parameter item: the value limits (typed by the
// item's value type) and the firmware-version limits, with their XML elements.
#include "core/ParamLimitItem.h"
#include "core/ParamVersionLimitItem.h"

#include <functional>

class THARTValueConverter;

// What the limit collections need from the parameter item that owns them.
class ILimitOwnerParamItem {
public:
    virtual ~ILimitOwnerParamItem() = default;
    // The item's value converter, nil when it has none.
    virtual THARTValueConverter* LimitValueConverter() const = 0;
    // The item's value-limits dependence has a mode other than off.
    virtual bool ValueLimitsDependenceInForce() const = 0;
    virtual void RefreshValueStatesIfLimitsOn() = 0;
    virtual void VersionLimitsChanged() = 0;
};

// What the value and the version limit collections share: the owner link,
// the modified flag, equal-mode items, and the XML root with its items.
template <class TItem>
class TLimitItemCollection : public TMyOwnedCollection {
public:
    // aEqualItemClass: the equal class of the typed collections; without it
    // AddEqual switches equal mode on an item of the item class.
    TLimitItemCollection(TPersistent* AOwner, TItemFactory ItemClass, TItemFactory aEqualItemClass);

    bool Modified() const { return FModified; }
    void SetModified(bool value) { FModified = value; }
    ILimitOwnerParamItem* OwnerParamItem() const { return FOwnerParamItem; }
    TNotifyEvent OnChanged;

    TItem* Items(int index) const { return static_cast<TItem*>(GetItem(index)); }
    TItem* Add() { return static_cast<TItem*>(TMyOwnedCollection::Add()); }
    TItem* AddEqual();
    TItem* InsertEqual(int index);
    bool DelItem(int index) { return Delete(index); }
    void DelAllItems();
    bool IsAnyCheckOn() const;
    // A new item of the other item's kind, with its values.
    virtual bool AddFromOtherItem(const TItem* aOtherItem) = 0;

protected:
    // Replaces the items by copies of src's; false when one could not be copied.
    bool CopyItemsFrom(const TLimitItemCollection& src);
    virtual bool WriteItemToXMLNode(int index, pugi::xml_node element) const = 0;
    virtual bool ReadItemFromXMLNode(pugi::xml_node element, TItem*& item) = 0;
    void DoChanged() override { CallNotify(OnChanged, this); }
    // The root's ValueType, ItemsCount and Modified, then one "Item" per item.
    bool WriteItemsToXMLNode(pugi::xml_node aRoot, int aValueType) const;
    // Reads the root's items into temp (empty, of this collection's class);
    // false unless the root is of aValueType and every counted item was read.
    bool ReadItemsFromXMLNode(pugi::xml_node aRoot, int aValueType, TLimitItemCollection& temp) const;

    bool FModified = false;
    ILimitOwnerParamItem* FOwnerParamItem;
    TItemFactory FEqualItemClass;
    bool FCreateEqual = false;
};

// Both are built once, in LimitCollections.cpp.
extern template class TLimitItemCollection<TBaseMaxMinEqLimitItem>;
extern template class TLimitItemCollection<TBaseVersionLimitMaxMinEqItem>;

class TBaseMaxMinEqLimitItems : public TLimitItemCollection<TBaseMaxMinEqLimitItem> {
public:
    TBaseMaxMinEqLimitItems(TPersistent* AOwner, TItemFactory ItemClass,
                            TMaxMinEqLimitValueType aValueType = mmLvT_Float, TItemFactory aEqualItemClass = {});

    TMaxMinEqLimitValueType ValueType() const { return FMaxMinEqType; }

    double SelectedDependenceValueInFloat() const { return FSelectedDependenceValueInFloat; }
    void SetSelectedDependenceValueInFloat(double value);
    QString SelectedDependenceValueInStr() const;
    void SetSelectedDependenceValueInStr(const QString& value);
    int LastNotInLimitsSelectedLimitItemIndex() const { return FLastNotInLimitsSelectedItemIndex; }
    TBaseMaxMinEqLimitItem* LastNotInLimitsSelectedLimitItem() const { return Items(FLastNotInLimitsSelectedItemIndex); }

    TBaseMaxMinEqLimitItem* Insert(int index) { return static_cast<TBaseMaxMinEqLimitItem*>(TMyOwnedCollection::Insert(index)); }
    bool AddFromOtherItem(const TBaseMaxMinEqLimitItem* aOtherItem) override;
    bool Assign(const TPersistent* source) override;

    // Numeric collections: any switched-on item admits (V, U); see the dependence passes.
    bool IsValueInLimits(double aValue, uint8_t aValueUnitCode);
    bool GetFirstLimitInOkValue(double& aOkValue, uint8_t& aOkValueUnitCode);
    // String collection.
    bool IsValueInLimits(const QString& aValue);
    bool GetFirstLimitInOkValue(QString& aOkValue);

    bool AddMaxMinEqLimitItemsToXMLNode(pugi::xml_node aMaxMinEqLimitItemsXMLRoot) const;
    // All or nothing: a refused element leaves the collection as it was.
    bool GetMaxMinEqLimitItemsFromXMLNode(pugi::xml_node aMaxMinEqLimitItemsXMLRoot);

    void Update(TMyCollectionItem* item) override;

protected:
    bool WriteItemToXMLNode(int index, pugi::xml_node element) const override;
    bool ReadItemFromXMLNode(pugi::xml_node element, TBaseMaxMinEqLimitItem*& item) override;
    void Notify(TMyCollectionItem* item, TCollectionNotification action) override;

private:
    bool DependenceModeInForce() const;
    bool DependenceMatches(const TBaseMaxMinEqLimitItem* item) const;
    bool CheckPasses(const std::function<bool(TBaseMaxMinEqLimitItem*)>& check);
    template <class FFirst>
    bool FirstLimit(FFirst first) const;
    void AnnounceChanged();

    TMaxMinEqLimitValueType FMaxMinEqType;
    double FSelectedDependenceValueInFloat = -1;
    QString FSelectedDependenceValueInStr = QStringLiteral("-1");
    int FLastNotInLimitsSelectedItemIndex = -1;
};

// Typed value limit collections.
template <class TMaxMin, class TEqual, TMaxMinEqLimitValueType VT>
class TTypedMaxMinEqLimitItems : public TBaseMaxMinEqLimitItems {
public:
    explicit TTypedMaxMinEqLimitItems(TPersistent* AOwner)
        : TBaseMaxMinEqLimitItems(AOwner, MakeItemFactory<TMaxMin>(), VT, MakeItemFactory<TEqual>())
    {
    }
    TMaxMin* Items(int index) const { return static_cast<TMaxMin*>(GetItem(index)); }
    TMaxMin* Add() { return static_cast<TMaxMin*>(TBaseMaxMinEqLimitItems::Add()); }
    TMaxMin* Insert(int index) { return static_cast<TMaxMin*>(TBaseMaxMinEqLimitItems::Insert(index)); }
    TEqual* AddEqual() { return static_cast<TEqual*>(TBaseMaxMinEqLimitItems::AddEqual()); }
    TEqual* InsertEqual(int index) { return static_cast<TEqual*>(TBaseMaxMinEqLimitItems::InsertEqual(index)); }
    TMaxMin* FirstItem() const { return Items(0); }
    TMaxMin* LastItem() const { return Items(Count() - 1); }
    TMaxMin* LastNotInLimitsSelectedLimitItem() const { return Items(LastNotInLimitsSelectedLimitItemIndex()); }
};

using TFloatParamMaxMinEqLimitItems =
    TTypedMaxMinEqLimitItems<TFloatParamMaxMinLimitItem, TFloatParamEqualLimitItem, mmLvT_Float>;
using TIntegerParamMaxMinEqLimitItems =
    TTypedMaxMinEqLimitItems<TIntegerParamMaxMinLimitItem, TIntegerParamEqualLimitItem, mmLvT_Integer>;
using TByteParamMaxMinEqLimitItems =
    TTypedMaxMinEqLimitItems<TByteParamMaxMinLimitItem, TByteParamEqualLimitItem, mmLvT_Byte>;
using TStringParamMaxMinEqLimitItems =
    TTypedMaxMinEqLimitItems<TStringParamMaxMinLimitItem, TStringParamEqualLimitItem, mmLvT_String>;

// A new value limit collection of the class that matches the value type.
std::unique_ptr<TBaseMaxMinEqLimitItems> CreateMaxMinEqLimitItems(TPersistent* AOwner, TMaxMinEqLimitValueType aType);

class TBaseVersionLimitMaxMinEqItems : public TLimitItemCollection<TBaseVersionLimitMaxMinEqItem> {
public:
    TBaseVersionLimitMaxMinEqItems(TPersistent* AOwner, TItemFactory ItemClass, TItemFactory aEqualItemClass = {});

    bool AddFromOtherItem(const TBaseVersionLimitMaxMinEqItem* aOtherItem) override;
    bool Assign(const TPersistent* source) override;

    // Empty: every version; holding items of which none is switched on: none.
    bool IsValueInLimitsUseable(uint32_t aValue);
    bool IsValueInLimitsEditable(uint32_t aValue);

    bool AddMaxMinEqLimitItemsToXMLNode(pugi::xml_node aMaxMinEqVLimitItemsXMLRoot) const;
    bool GetMaxMinEqLimitItemsFromXMLNode(pugi::xml_node aMaxMinEqVLimitItemsXMLRoot);

    void Update(TMyCollectionItem* item) override;

protected:
    bool WriteItemToXMLNode(int index, pugi::xml_node element) const override;
    bool ReadItemFromXMLNode(pugi::xml_node element, TBaseVersionLimitMaxMinEqItem*& item) override;
    void Notify(TMyCollectionItem* item, TCollectionNotification action) override;

private:
    bool Scan(uint32_t aValue, bool editable);
    void AnnounceChanged();
};

class TVersionLimitMaxMinEqItems : public TBaseVersionLimitMaxMinEqItems {
public:
    explicit TVersionLimitMaxMinEqItems(TPersistent* AOwner)
        : TBaseVersionLimitMaxMinEqItems(AOwner, MakeItemFactory<TVersionLimitMaxMinItem>(),
                                         MakeItemFactory<TVersionLimitEqualItem>())
    {
    }
    TVersionLimitMaxMinItem* Items(int index) const { return static_cast<TVersionLimitMaxMinItem*>(GetItem(index)); }
    TVersionLimitMaxMinItem* Add() { return static_cast<TVersionLimitMaxMinItem*>(TBaseVersionLimitMaxMinEqItems::Add()); }
    TVersionLimitEqualItem* AddEqual()
    {
        return static_cast<TVersionLimitEqualItem*>(TBaseVersionLimitMaxMinEqItems::AddEqual());
    }
    TVersionLimitEqualItem* InsertEqual(int index)
    {
        return static_cast<TVersionLimitEqualItem*>(TBaseVersionLimitMaxMinEqItems::InsertEqual(index));
    }
};
