/*
 * Declares a polled parameter item, the list that holds such items, the link through which
 * listeners follow the list, and a component that owns one list and stores it as XML. Items are
 * found by parameter number, and most edits pass through item setters so that changes can be
 * reported. The bulk operations are short lambdas run by ForAll or CountIf. The holder mostly
 * forwards to its list and adds loading and saving.
 */
#pragma once
// The short list of device parameters read again in every polling cycle, for
// the trend and measurement windows, with its XML form.
#include "core/BaseItem.h"

#include <pugixml.hpp>

using TPollingItemChangedEvent = std::function<void(TObject* Sender, int ItemIndexID)>;

class TPollingParamItem : public TBaseItem {
public:
    explicit TPollingParamItem(TMyCollection* collection);

    // Per-item handler, separate from the list's OnItemChanged; it is called with the item as
    // Sender and its index.
    TPollingItemChangedEvent OnChanged;
    bool Selected() const { return FSelected; }
    void SetSelected(bool value);
    bool Checked() const { return FChecked; }
    void SetChecked(bool value) { SetField(FChecked, value); }
    bool UplDwnl() const { return FUplDwnlChecked; }
    void SetUplDwnl(bool value) { SetField(FUplDwnlChecked, value); }
    bool ValidValue() const { return FValueValid; }
    void SetValidValue(bool value) { SetField(FValueValid, value); }
    int32_t NumberID() const { return FParameterNumberID; }
    // Does not look for another item with the same number. InsertNewItem makes that check, so
    // prefer it for new entries.
    void SetNumberID(int32_t value) { SetField(FParameterNumberID, value); }
    double Value() const { return FValue; }
    // A NaN always counts as a change.
    void SetValue(double value);
    int32_t ValueUnitCode() const { return FValueUnitCode; }
    void SetValueUnitCode(int32_t value) { SetField(FValueUnitCode, value); }
    QString ValueUnitStr() const { return FValueUnitStr; }
    void SetValueUnitStr(const QString& value) { SetField(FValueUnitStr, value); }
    QString CaptionName() const { return FParamCaptionName; }
    void SetCaptionName(const QString& value) { SetField(FParamCaptionName, value); }
    int32_t GroupID() const { return FGroupID; }
    void SetGroupID(int32_t value) { SetField(FGroupID, value); }
    // Goes to the inherited SetValueOkValid and does not itself write FValueValid, which belongs
    // to SetValidValue. Keep the two apart when testing validity.
    void SetItemValid(bool value) { SetValueOkValid(value); }

    void DoChanged(bool allItems) override;

protected:
    bool AssignTo(TPersistent* dest) const override;
    void Init() override;

private:
    // These defaults repeat what Init assigns; change both together, or a reset item will differ
    // from the declared defaults.
    bool FSelected = false;
    bool FChecked = true;
    bool FUplDwnlChecked = false;
    bool FValueValid = false;
    // -1 means no number given yet.
    int32_t FParameterNumberID = -1;
    double FValue = 0;
    int32_t FValueUnitCode = 0;
    QString FValueUnitStr;
    QString FParamCaptionName;
    int32_t FGroupID = -1;
};

using TPollingParamTableItemChangedEvent = std::function<void(TObject* Sender, TPollingParamItem* Item)>;

// The event names match those of the list, whose NotifyItem picks one by member pointer. Leave
// unset whatever a listener does not need.
class TPollingParamTableEventLinks : public TBaseEventLink {
public:
    using TBaseEventLink::TBaseEventLink;
    TPollingParamTableItemChangedEvent OnItemChanged;
    TPollingParamTableItemChangedEvent OnItemAdd;
    TPollingParamTableItemChangedEvent OnItemDel;
    TPollingParamTableItemChangedEvent OnItemSelected;
};

class TPollingParamItems : public TTypedCollection<TPollingParamItem, TBaseItems> {
public:
    // An owner is optional, which allows short-lived lists on the stack such as the one used for
    // loading.
    explicit TPollingParamItems(TPersistent* AOwner = nullptr);

    bool AddNewItemAtUpdate() const { return FAddNewItemATUpdateNotFound; }
    // Off by default: updates then touch only numbers already listed. When on, an update for an
    // unknown number appends an item.
    void SetAddNewItemAtUpdate(bool value) { FAddNewItemATUpdateNotFound = value; }
    bool Enabled() const { return FEnabled; }
    // The list's own methods do not consult this flag before changing items or sending events;
    // whoever drives the polling has to ask for it.
    virtual void SetEnabled(bool value);
    bool Modified() const { return FModified; }
    // Adding, deleting, changing an item and Assign raise the flag; it goes down only through this
    // setter, for example after saving.
    void SetModified(bool value) { FModified = value; }

    // Each of these is called after the registered links have been told.
    TNotifyEvent OnEnabledStateChanged, OnChanged, OnBeginUpdate, OnEndUpdate;
    TPollingParamTableItemChangedEvent OnItemChanged, OnItemAdd, OnItemDel, OnItemSelected;

    bool AddFromOtherItem(const TPollingParamItem* aOtherItem);
    TPollingParamItem* FoundItem(int32_t aParameterNumID) const;
    // None when the number is already in the list.
    TPollingParamItem* AddNewItem(int32_t aParameterNumID, const QString& aParameterCaptionName, double aValue,
                                  int32_t aValueUnitCode, const QString& aValueUnitStr, int32_t aGroupID);
    // Without a caption the new item gets an empty one.
    TPollingParamItem* AddNewItem(int32_t aParameterNumID, double aValue, int32_t aValueUnitCode,
                                  const QString& aValueUnitStr, int32_t aGroupID);
    // A negative aIndex appends. A null result means the number is taken or no item could be
    // created.
    TPollingParamItem* InsertNewItem(int aIndex, int32_t aParameterNumID, const QString& aParameterCaptionName,
                                     double aValue, int32_t aValueUnitCode, const QString& aValueUnitStr,
                                     int32_t aGroupID);
    // Unit code -1 keeps code and text; -2 or less sets only the text.
    bool UpdateItem(int32_t aParameterNumID, const QString& aParameterCaptionName, double aValue,
                    int32_t aValueUnitCode, const QString& aValueUnitStr);
    // Leaves an existing caption alone.
    bool UpdateItem(int32_t aParameterNumID, double aValue, int32_t aValueUnitCode, const QString& aValueUnitStr);
    // Leaves the value alone but still marks the item valid, as every update does.
    bool UpdateItemUnit(int32_t aParameterNumID, int32_t aValueUnitCode, const QString& aValueUnitStr);
    float GetValue(int32_t aParameterNumID) const;
    QString GetValueUnitStr(int32_t aParameterNumID) const;

    // SetSelected ignores items that already have the wanted state, so only real changes send
    // OnItemSelected. The update bracket around the pass does not hold that event back.
    void SelectAll() { ForAll([](TPollingParamItem* i) { i->SetSelected(true); }); }
    void DeSelectAll() { ForAll([](TPollingParamItem* i) { i->SetSelected(false); }); }
    // Each item is flipped on its own, so a mixed selection stays mixed: of five items with two
    // selected, three are selected afterwards.
    void SelectInvert() { ForAll([](TPollingParamItem* i) { i->SetSelected(!i->Selected()); }); }
    void CheckedAll() { ForAll([](TPollingParamItem* i) { i->SetChecked(true); }); }
    void UnCheckedAll() { ForAll([](TPollingParamItem* i) { i->SetChecked(false); }); }
    void CheckedInvert() { ForAll([](TPollingParamItem* i) { i->SetChecked(!i->Checked()); }); }
    void UplDwnlCheckedAll() { ForAll([](TPollingParamItem* i) { i->SetUplDwnl(true); }); }
    void UplDwnlUnCheckedAll() { ForAll([](TPollingParamItem* i) { i->SetUplDwnl(false); }); }
    void UplDwnlCheckInvert() { ForAll([](TPollingParamItem* i) { i->SetUplDwnl(!i->UplDwnl()); }); }
    // Clears the ValidValue flag only; the values themselves stay readable.
    void ClearAllItemValidState() { ForAll([](TPollingParamItem* i) { i->SetValidValue(false); }); }
    void SetAllItemValidState() { ForAll([](TPollingParamItem* i) { i->SetValidValue(true); }); }
    // Counts the whole list even after a hit, which is acceptable for a short one.
    bool IsAnyUplDwnlChecked() const { return CountIf([](const TPollingParamItem* i) { return i->UplDwnl(); }) > 0; }
    int GetSelectedItemCount() const { return CountIf([](const TPollingParamItem* i) { return i->Selected(); }); }
    int GetCheckedItemCount() const { return CountIf([](const TPollingParamItem* i) { return i->Checked(); }); }
    int GetUplDwnlItemCount() const { return CountIf([](const TPollingParamItem* i) { return i->UplDwnl(); }); }

    bool RegisterLink(TPollingParamTableEventLinks* aEventLink) { return FEventLinks.Add(aEventLink); }
    bool UnRegisterLink(TPollingParamTableEventLinks* aEventLink) { return FEventLinks.Remove(aEventLink); }
    // Public because the item calls it from SetSelected, once its new state is stored.
    void ItemSelected(TPollingParamItem* aItem);

    bool Assign(const TPersistent* Source) override;
    void Update(TMyCollectionItem* item) override;

protected:
    void Notify(TMyCollectionItem* item, TCollectionNotification action) override;
    void DoBeginUpdate() override;
    void DoEndUpdate() override;
    void DoChanged() override;

private:
    void ForAll(const std::function<void(TPollingParamItem*)>& fn);
    // The predicate gets a const item, so counting cannot change the list through it.
    int CountIf(const std::function<bool(const TPollingParamItem*)>& pred) const;
    bool UpdateOne(int32_t aNumber, const QString* aCaption, const double* aValue, int32_t aCode, const QString& aUnit);
    void NotifyItem(TPollingParamTableItemChangedEvent TPollingParamTableEventLinks::*member,
                    const TPollingParamTableItemChangedEvent& own, TPollingParamItem* item);

    TEventLinkList<TPollingParamTableEventLinks> FEventLinks;
    bool FEnabled = true;
    bool FModified = false;
    bool FAddNewItemATUpdateNotFound = false;
};

// The table is created in the constructor and never replaced, only refilled, so a pointer to it
// and the links registered on it outlast loads and assignments.
class TPollingParameterHolder : public TMyComponent {
public:
    explicit TPollingParameterHolder(QObject* owner = nullptr);
    ~TPollingParameterHolder() override;

    TPollingParamItems* PollingParameterTable() const { return FParamterTable.get(); }
    // Copies the items; the caller keeps its own list and may destroy it afterwards.
    void SetPollingParameterTable(const TPollingParamItems* value) { FParamterTable->Assign(value); }
    int32_t LastLoadedPNum() const { return FLastLoadedPNum; }
    bool Enabled() const { return FParamterTable && FParamterTable->Enabled(); }
    void SetEnabled(bool value) { FParamterTable->SetEnabled(value); }
    bool RegisterLink(TPollingParamTableEventLinks* l) { return FParamterTable->RegisterLink(l); }
    bool UnRegisterLink(TPollingParamTableEventLinks* l) { return FParamterTable->UnRegisterLink(l); }

    bool Assign(const TPersistent* Source) override;
    // Returns false and writes nothing for an empty node or an empty block name.
    bool AddParametersToXMLNode(pugi::xml_node aXMLRoot, const QString& aItemsRootName) const;
    // All or nothing: the target (the own list when none) changes only when
    // every element read and the count matches "RecordCount".
    bool GetParametersFromXMLNode(pugi::xml_node aXMLRoot, TPollingParamItems* aParameterTable,
                                  const QString& aItemsRootName);

private:
    std::unique_ptr<TPollingParamItems> FParamterTable;
    // Number of items in the last successful load; -1 before the first one or after a count
    // mismatch.
    int32_t FLastLoadedPNum = -1;
};
