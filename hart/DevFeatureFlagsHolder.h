/*
 * Gives names to parts of a device's feature bytes and reports their changes. A holder stores the
 * bytes and owns one list of bit items and one of digit items; each list points back to the
 * holder, and an item reaches the bytes through its list, holding no value itself. Lists apply
 * size limits, an adding lock and a rule for duplicate keys. Items, lists and holder each have
 * their own observers, and OnChanged waits while the sender's update is open.
 */
#pragma once
// The device's block of feature bytes with a current, a saved and a default
// copy, and the two item lists that name parts of it: single bits and
// multi-bit digits. Each list and each of its items belong to the holder that
// created the list; two devices never share items or a holder reference.
#include "core/BaseEventLink.h"
#include "core/BaseItem.h"
#include "core/BaseTableHolder.h" // TDuplicates
#include "core/MyBaseComp.h"
#include "core/UpdateBracket.h"
#include "core/ValueNameLists.h"

#include <array>
#include <memory>

class TBaseDevFeatureFlagsHolder;

// The sender of OnValueChanged is the holder. The event can come several times for one write, so
// counting its calls does not count writes.
class TBaseDevFeatureFlagsEventLink : public TBaseEventLink {
public:
    using TBaseEventLink::TBaseEventLink;
    TNotifyEvent OnValueChanged;
};

class TFeatureBitsItemEventLink : public TBaseItemEventLink {
public:
    using TBaseItemEventLink::TBaseItemEventLink;
};

class TFeatureDigitsItemEventLink : public TBaseItemEventLink {
public:
    using TBaseItemEventLink::TBaseItemEventLink;
};

// Base of the bit and digit items: the holder is the one of the item's list.
class TFeatureFlagsItem : public TBaseItem {
public:
    explicit TFeatureFlagsItem(TMyCollection* collection);
    void RegisterLink(TBaseItemEventLink* l) { FEventLinkList.Add(l); }
    void UnRegisterLink(TBaseItemEventLink* l) { FEventLinkList.Remove(l); }
    void DoChanged(bool allItems) override;
    TBaseDevFeatureFlagsHolder* FeatureFlagsHolderObj() const;
    bool UsedOn() const { return FUsedOn; }
    void SetUsedOn(bool v) { SetField(FUsedOn, v); }
    bool Enabled() const { return FEnabled; }
    void SetEnabled(bool v);
    int ByteIndex() const { return FByteIndex; }
    void SetByteIndex(int v) { SetField(FByteIndex, v); }
    QString CaptionName() const { return FCaptionName; }
    void SetCaptionName(const QString& v) { SetField(FCaptionName, v); }
    bool Modified() const { return FModified; }
    void SetModified(bool v) { SetField(FModified, v); }
    bool DownloadedOk() const { return FDownloadedOk; }
    void SetDownloadedOk(bool v) { SetField(FDownloadedOk, v); }

protected:
    bool AssignTo(TPersistent* dest) const override;
    void BeforeDestroy() override { FEventLinkList.Notify(&TBaseItemEventLink::OnBeforeDestroy, this); }
    void DoValueChanged() override;
    void DoValidChanged() override;
    void DoBeginUpdate() override { FEventLinkList.Notify(&TBaseItemEventLink::OnBeginUpdate, this); }
    void DoEndUpdate() override { FEventLinkList.Notify(&TBaseItemEventLink::OnEndUpdate, this); }
    // Writes the byte through the holder; on success marks modified when the
    // value changed and signals it.
    bool WriteByte(uint8_t byte, bool changed);

private:
    TEventLinkList<TBaseItemEventLink> FEventLinkList;
    bool FUsedOn = true;
    bool FEnabled = true;
    // Counts over the whole block: in TDevFeatureFlagsHolder 0 to 3 lie in the 32-bit word and 4
    // onward in the user bytes.
    int FByteIndex = 0;
    QString FCaptionName;
    // Set by a write through the item that changes the value, cleared when the holder copies
    // current to saved.
    bool FModified = false;
    // Cleared before each write through the item; the holder sets it for one byte or for all.
    bool FDownloadedOk = false;
};

// One named bit. Only its place is stored here, so moving it to another byte or bit index changes
// what Value() reads but not the device's bytes.
class TFeatureBitsItem : public TFeatureFlagsItem {
public:
    explicit TFeatureBitsItem(TMyCollection* collection) : TFeatureFlagsItem(collection) {}
    int BitIndex() const { return FBitIndex; }
    void SetBitIndex(int v) { SetField(FBitIndex, v); }
    // Byte 2, bit 5 gives 21. The number is unique only while bit indexes stay within 0 to 7: byte
    // 0 with bit 8 would equal byte 1 with bit 0.
    int ByteBitID() const { return ByteIndex() * 8 + FBitIndex; }
    bool SameKey(const TFeatureBitsItem& o) const { return ByteIndex() == o.ByteIndex() && FBitIndex == o.FBitIndex; }
    QString TrueStrValue() const { return FTrueValueStr; }
    QString FalseStrValue() const { return FFalseValueStr; }
    bool Value() const;
    void SetValue(bool v);
    QString ValueInStr() const { return Value() ? FTrueValueStr : FFalseValueStr; }
    void SetValueInStr(const QString& v);
    bool SavedValue() const;

protected:
    bool AssignTo(TPersistent* dest) const override;

private:
    int FBitIndex = 0;
    QString FTrueValueStr = QStringLiteral("true");
    QString FFalseValueStr = QStringLiteral("false");
};

// A number of up to eight bits inside one byte, with optional names for its values. BitStartIndex
// is the highest bit of the field and the width counts downward, so start 5 and width 2 mean bits
// 5 and 4; a field never crosses into another byte.
class TFeatureDigitsItem : public TFeatureFlagsItem {
public:
    explicit TFeatureDigitsItem(TMyCollection* collection);
    ~TFeatureDigitsItem() override;
    int BitStartIndex() const { return FBitStartIndex; }
    void SetBitStartIndex(int v) { SetField(FBitStartIndex, v); }
    int BitsWidth() const { return FBitsWidth; }
    void SetBitsWidth(int v) { SetField(FBitsWidth, v); }
    int32_t DigitID() const { return FDigitID; }
    void SetDigitID(int32_t v) { SetField(FDigitID, v); }
    uint8_t RWIndex() const { return FRWIndex; }
    void SetRWIndex(uint8_t v) { SetField(FRWIndex, v); }
    // DigitID and RWIndex are left out, so neither is guaranteed to be unique in a list.
    bool SameKey(const TFeatureDigitsItem& o) const
    {
        return ByteIndex() == o.ByteIndex() && FBitStartIndex == o.FBitStartIndex && FBitsWidth == o.FBitsWidth;
    }
    // The field of BitsWidth bits whose highest bit is BitStartIndex; -1 when unreadable.
    int Value() const { return FieldOf(true); }
    void SetValue(int v);
    int SavedValue() const { return FieldOf(false); }
    double ValueInDouble() const { return Value(); }
    void SetValueInDouble(double v);
    uint8_t GetRealByteValue() const;

    // Names of the field's values, grouped; the selection picks one list.
    TValueNameLists* ValueNameListsTable() const { return FValueNameTable.get(); }
    void SetValueNameListsTable(const TValueNameLists* v) { FValueNameTable->Assign(v); }
    int32_t SelectedValueNameListIndex() const { return FMySelectedValueNameListIndexInTable; }
    void SetSelectedValueNameListIndex(int32_t v) { SetField(FMySelectedValueNameListIndexInTable, v); }
    int32_t SelectedValueNameListGroupIndex() const { return FMySelectedVNLGroupIndexInTable; }
    void SetSelectedValueNameListGroupIndex(int32_t v) { SetField(FMySelectedVNLGroupIndexInTable, v); }
    // Adds to the list of groupID (a new group when there is none or when forced).
    bool AddNewValueNameListItemTo(int32_t groupID, const QString& groupCaption, bool forceNewGroup, double value,
                                   int32_t code, const QString& caption);
    // Puts the entry into group 0, which is created as Group0 when the table has none and reused
    // later.
    bool AddNewValueNameListItemTo(double value, int32_t code, const QString& caption)
    {
        return AddNewValueNameListItemTo(0, QStringLiteral("Group0"), false, value, code, caption);
    }
    // nullptr when the selection is out of range.
    TValueNameListsItem* SelectedValueNameListsItem() const;
    TValueNameList* SelectedValueNameList() const;
    QString GetNameFromSelectedVNListByValue(int value) const;
    // With an unreadable field the lookup runs with -1 and, unless such an entry exists, gives an
    // empty name.
    QString GetNameFromSelectedVNListBySelfValue() const { return GetNameFromSelectedVNListByValue(Value()); }
    int32_t GetCodeFromSelectedVNListByValue(int value) const;
    int32_t GetCodeFromSelectedVNListBySelfValue() const { return GetCodeFromSelectedVNListByValue(Value()); }

protected:
    bool AssignTo(TPersistent* dest) const override;

private:
    bool FieldShape(int& shift, uint8_t& mask) const;
    int FieldOf(bool current) const;
    TValueNameListItem* SelectedEntryOf(int value) const;

    // Start 0 does not fit width 4, so a new item reads -1 until a fitting start or width is set.
    int FBitStartIndex = 0;
    int FBitsWidth = 4;
    int32_t FDigitID = -1;
    uint8_t FRWIndex = 0;
    // Owned and never null after construction, so the methods use it unchecked.
    std::unique_ptr<TValueNameLists> FValueNameTable;
    int32_t FMySelectedValueNameListIndexInTable = 0;
    // Passed to the table as a group ID, while the field above is a position within that group.
    int32_t FMySelectedVNLGroupIndexInTable = 0;
};

// The holder reference of one list (and so of its items).
class TFeatureItemsHolderRef {
public:
    explicit TFeatureItemsHolderRef(TBaseDevFeatureFlagsHolder* holder) : FHolder(holder) {}
    virtual ~TFeatureItemsHolderRef() = default;
    TBaseDevFeatureFlagsHolder* FeatureFlagsHolderObj() const { return FHolder; }

private:
    // Not owned: the holder owns the list. It is set once, and copying a list with Assign leaves
    // it alone, so copied items read the target's bytes.
    TBaseDevFeatureFlagsHolder* FHolder;
};

// Observer of a bit or digit list; the item events get the item as sender.
class TFeatureItemsEventLink : public TBaseEventLink {
public:
    using TBaseEventLink::TBaseEventLink;
    TNotifyEvent OnItemChanged;
    TNotifyEvent OnItemAdd;
    TNotifyEvent OnItemDel;
};

// The item list of one holder; T is TFeatureBitsItem or TFeatureDigitsItem.
// Limits: a maximum of -1 and a minimum of -1 mean none.
template <class T>
class TFeatureItemsOf : public TBaseItemsOf<T>, public TFeatureItemsHolderRef {
    using TBase = TBaseItemsOf<T>;

public:
    explicit TFeatureItemsOf(TBaseDevFeatureFlagsHolder* holder) : TBase(nullptr), TFeatureItemsHolderRef(holder) {}
    TDuplicates Duplicates() const { return FDuplicates; }
    // Applies to later additions; items already in the list are not checked again.
    void SetDuplicates(TDuplicates v) { FDuplicates = v; }

    // These single handlers run before the registered links, as NotifyAll calls them first.
    TNotifyEvent OnItemChanged;
    TNotifyEvent OnItemAdd;
    TNotifyEvent OnItemDel;
    TNotifyEvent OnBeginUpdate;
    TNotifyEvent OnEndUpdate;
    TNotifyEvent OnChanged;
    void RegisterLink(TFeatureItemsEventLink* l) { FEventLinks.Add(l); }
    void UnRegisterLink(TFeatureItemsEventLink* l) { FEventLinks.Remove(l); }

    // nullptr when adding is locked or the list is full.
    T* Add() { return CanGrow() ? TBase::Add() : nullptr; }
    // Add and Insert go through CanGrow(); Resize and Assign call the base directly and so pass by
    // the limits and the lock.
    T* Insert(int index) { return CanGrow() ? TBase::Insert(index) : nullptr; }
    // Refused while the list has its minimum size.
    bool Delete(int index) { return !IsMinimalSize() && TBase::Delete(index); }
    bool DelItem(int index) { return Delete(index); }
    // Deletes from the front until empty or until Delete refuses: with 5 items and a minimum of 3,
    // the last 3 stay.
    void DelAllItems()
    {
        this->BeginUpdate();
        while (this->Count() > 0 && Delete(0)) {
        }
        this->EndUpdate();
    }

    int MaxItemCount() const { return FItemMaxCount; }
    // A positive limit cuts the surplus from the end at once. Zero removes nothing but makes
    // IsFull() true, so Add and Insert give nullptr.
    void SetMaxItemCount(int v)
    {
        FItemMaxCount = v;
        if (v > 0 && this->Count() > v)
            Resize(v);
    }
    int MinItemCount() const { return FItemMinCount; }
    // Fills a list that has items up to the minimum with default ones; an empty list stays empty.
    void SetMinItemCount(int v)
    {
        FItemMinCount = v;
        if (v > 0 && this->Count() > 0 && this->Count() < v)
            Resize(v);
    }
    int ItemCountSize() const { return this->Count(); }
    // A size above the maximum is refused, and with a maximum of 0 so is every size. The minimum
    // and the adding lock are not tested.
    void SetItemCountSize(int v)
    {
        if (v < 0 || v == this->Count() || FItemMaxCount == 0 || (FItemMaxCount > 0 && v > FItemMaxCount))
            return;
        Resize(v);
    }
    bool IsFull() const { return FItemMaxCount >= 0 && this->Count() >= FItemMaxCount; }
    // A list at exactly its minimum counts as empty: 2 items with a minimum of 2 give true here
    // and false in IsReallyEmpty().
    bool IsEmpty() const { return this->Count() == 0 || (FItemMinCount > 0 && this->Count() == FItemMinCount); }
    bool IsReallyEmpty() const { return this->Count() == 0; }
    // Tests for at most, not equal, because a list can be below its minimum, and Delete must
    // refuse then as well.
    bool IsMinimalSize() const { return FItemMinCount > 0 && this->Count() <= FItemMinCount; }
    bool IsItemAddingEnabled() const { return FItemAddingEnabled; }
    bool ItemAddingEnabled() const { return FItemAddingEnabled; }
    // Blocks Add and Insert; a raised minimum, SetItemCountSize and Assign can still append.
    void LockAddingNewItem() { FItemAddingEnabled = false; }
    void UnLockAddingNewItem() { FItemAddingEnabled = true; }

    bool IsAnyItemModified() const
    {
        return FindFirst([](const T* i) { return i->Modified(); }) != nullptr;
    }
    void SetAllItemModifyState(bool v)
    {
        for (int i = 0; i < this->Count(); ++i)
            this->GetItem(i)->SetModified(v);
    }
    // An empty list answers false, so callers that accept one must test Count() themselves.
    bool IsAllItemDownloadedOk() const
    {
        return this->Count() > 0 && !FindFirst([](const T* i) { return !i->DownloadedOk(); });
    }
    void SetAllItemDownloadedOkState(bool v)
    {
        for (int i = 0; i < this->Count(); ++i)
            this->GetItem(i)->SetDownloadedOk(v);
    }

    // A copy of other; nullptr for none, when the list cannot grow or the duplicate rule refuses its key.
    T* AddFromOtherItem(const T* other)
    {
        // The rule is tested before Add(), so a refused item never enters the list and sends no
        // event.
        if (!other || !Allows([other](const T* i) { return i->SameKey(*other); }))
            return nullptr;
        T* item = Add();
        if (item)
            item->Assign(other);
        return item;
    }

    // Copies limits, adding state, duplicate rule and all items of another list of the same kind.
    bool Assign(const TPersistent* source) override
    {
        const auto* other = dynamic_cast<const TFeatureItemsOf*>(source);
        if (!other)
            return TBase::Assign(source);
        this->BeginUpdate();
        TBase::Clear();
        FItemMaxCount = other->FItemMaxCount;
        FItemMinCount = other->FItemMinCount;
        FItemAddingEnabled = other->FItemAddingEnabled;
        FDuplicates = other->FDuplicates;
        // The base Add skips the lock and the limits, which were copied above: a locked source
        // would otherwise refuse its own items here.
        for (int i = 0; i < other->Count(); ++i)
            TBase::Add()->Assign(other->GetItem(i));
        this->EndUpdate();
        return true;
    }

    void Update(TMyCollectionItem* item) override
    {
        NotifyAll(OnItemChanged, &TFeatureItemsEventLink::OnItemChanged, item);
        TBase::Update(item);
    }

protected:
    void DoBeginUpdate() override { NotifyAll(OnBeginUpdate, &TFeatureItemsEventLink::OnBeginUpdate, this); }
    void DoEndUpdate() override { NotifyAll(OnEndUpdate, &TFeatureItemsEventLink::OnEndUpdate, this); }
    void DoChanged() override
    {
        if (!this->UpdateInProgress())
            NotifyAll(OnChanged, &TFeatureItemsEventLink::OnChanged, this);
    }
    void Notify(TMyCollectionItem* item, TCollectionNotification action) override
    {
        // Both events pass the item as sender; other actions go to the base alone.
        if (action == TCollectionNotification::cnAdded)
            NotifyAll(OnItemAdd, &TFeatureItemsEventLink::OnItemAdd, item);
        else if (action == TCollectionNotification::cnExtracting)
            NotifyAll(OnItemDel, &TFeatureItemsEventLink::OnItemDel, item);
        TBase::Notify(item, action);
    }

    template <class FPred>
    T* FindFirst(FPred pred) const
    {
        for (int i = 0; i < this->Count(); ++i)
            if (pred(this->GetItem(i)))
                return this->GetItem(i);
        return nullptr;
    }
    // The duplicate rule for a new item's key.
    template <class FSame>
    bool Allows(FSame same) const
    {
        // Stops at the first item with the same key: dupAccept allows the new one, dupIgnore
        // refuses it quietly, and dupError reports its position. If Error returns, the answer is
        // still a refusal.
        for (int i = 0; i < this->Count(); ++i)
            if (same(this->GetItem(i))) {
                if (FDuplicates == dupError)
                    TMyCollection::Error(QStringLiteral("List does not allow duplicates item ($0%x)"), i);
                return FDuplicates == dupAccept;
            }
        return true;
    }
    // A new item at index (-1: at the end) when the rule allows its key.
    template <class FSame>
    T* NewItemAt(int index, FSame same)
    {
        // The item comes back with default fields, so the caller must set the key that was tested
        // here.
        if (!Allows(same))
            return nullptr;
        return index < 0 ? Add() : Insert(index);
    }

private:
    bool CanGrow() const { return FItemAddingEnabled && !IsFull(); }
    // Limits are the caller's business here: cuts from the end or appends.
    void Resize(int v)
    {
        // Added items carry default fields and so share one key; the duplicate rule is not asked
        // about them.
        this->BeginUpdate();
        while (this->Count() > v)
            TBase::Delete(this->Count() - 1);
        while (this->Count() < v)
            TBase::Add();
        this->EndUpdate();
    }
    void NotifyAll(const TNotifyEvent& own, TNotifyEvent TFeatureItemsEventLink::*member, TObject* sender) const
    {
        CallNotify(own, sender);
        FEventLinks.Notify(member, sender);
    }

    TEventLinkList<TFeatureItemsEventLink> FEventLinks;
    int FItemMaxCount = -1;
    int FItemMinCount = -1;
    bool FItemAddingEnabled = true;
    // By default a second item with the same key is refused with nullptr and no error.
    TDuplicates FDuplicates = dupIgnore;
};

class TFeatureBitsItems : public TFeatureItemsOf<TFeatureBitsItem> {
public:
    using TFeatureItemsOf::TFeatureItemsOf;
    TFeatureBitsItem* AddNewItem(int byteIndex, int bitIndex, bool usedOn, bool enabled, const QString& caption)
    {
        return InsertNewItem(-1, byteIndex, bitIndex, usedOn, enabled, caption);
    }
    // An index of -1 appends.
    TFeatureBitsItem* InsertNewItem(int index, int byteIndex, int bitIndex, bool usedOn, bool enabled,
                                    const QString& caption);
    TFeatureBitsItem* FoundItemByByteAndBitIndex(int byteIndex, int bitIndex) const;
    TFeatureBitsItem* FoundItemByByteBitID(int id) const;
};

// Digit items, keyed by byte, start bit and width. Overlapping fields with different keys are
// accepted, and writing one can then change what the other reads.
class TFeatureDigitsItems : public TFeatureItemsOf<TFeatureDigitsItem> {
public:
    using TFeatureItemsOf::TFeatureItemsOf;
    TFeatureDigitsItem* AddNewItem(int32_t digitID, uint8_t rwIndex, int byteIndex, int bitStartIndex, int width,
                                   bool usedOn, bool enabled, const QString& caption)
    {
        return InsertNewItem(-1, digitID, rwIndex, byteIndex, bitStartIndex, width, usedOn, enabled, caption);
    }
    // An index of -1 appends.
    TFeatureDigitsItem* InsertNewItem(int index, int32_t digitID, uint8_t rwIndex, int byteIndex, int bitStartIndex,
                                      int width, bool usedOn, bool enabled, const QString& caption);
    // Without a width the field is 4 bits wide.
    TFeatureDigitsItem* InsertNewItem(int index, int32_t digitID, uint8_t rwIndex, int byteIndex, int bitStartIndex,
                                      bool usedOn, bool enabled, const QString& caption)
    {
        // With width 4 the start must be 3 to 7, or the field cannot be read.
        return InsertNewItem(index, digitID, rwIndex, byteIndex, bitStartIndex, 4, usedOn, enabled, caption);
    }
    TFeatureDigitsItem* AddNewItem(int32_t digitID, uint8_t rwIndex, int byteIndex, int bitStartIndex, bool usedOn,
                                   bool enabled, const QString& caption)
    {
        // This form uses a width of 2, so start 5 covers bits 5 and 4.
        return AddNewItem(digitID, rwIndex, byteIndex, bitStartIndex, 2, usedOn, enabled, caption);
    }
    TFeatureDigitsItem* FoundItemByByteAndBitStartIndexAndBitsWidth(int byteIndex, int bitStart, int width) const;
    TFeatureDigitsItem* FoundItemByDigitID(int32_t id) const;
    TFeatureDigitsItem* FoundItemByRWIndex(int rwIndex) const;
    TFeatureDigitsItem* GetFirstModifiedItem() const { return StepNextModifieditem(-1); }
    // The next modified item after index; nullptr when none.
    TFeatureDigitsItem* StepNextModifieditem(int index) const;
};

// Common part of a holder: flags, events, update nesting and the order of steps around a write.
// The derived class stores the bytes behind the virtual read, write and copy methods. SetValue is
// the full path for a write; WriteByteValue alone does not refresh the changed state.
class TBaseDevFeatureFlagsHolder : public TMyComponent {
public:
    explicit TBaseDevFeatureFlagsHolder(QObject* owner = nullptr);
    ~TBaseDevFeatureFlagsHolder() override;

    bool Valid() const { return FValid; }
    void SetValid(bool v) { SetFlag(FValid, v); }
    bool UsedOn() const { return FUsedOn; }
    void SetUsedOn(bool v) { SetFlag(FUsedOn, v); }
    // Whether current and saved differ, as UpdateStates last found it. The private FValueChanged
    // is something else, a note for EndUpdate.
    bool ValueChanged() const { return FChangedState; }
    bool Enabled() const { return FEnabledState; }
    void SetEnabled(bool v);
    bool DownloadedOk() const { return FDownloadedOk; }
    void SetDownloadedOk(bool v) { SetFlag(FDownloadedOk, v); }
    uint16_t ByteCounts() const { return FByteCounts; }
    virtual void SetByteCounts(uint16_t count);

    bool GetValue(int i, uint8_t& out) const { return ReadByteValue(i, out); }
    bool GetValue(int i, int bit, bool& out) const;
    bool GetSavedValue(int i, uint8_t& out) const { return ReadSavedByteValue(i, out); }
    bool GetSavedValue(int i, int bit, bool& out) const;
    bool GetDefaultValue(int i, uint8_t& out) const { return ReadDefaultByteValue(i, out); }
    bool SetValue(int i, uint8_t b);
    bool SetValue(int i, int bit, bool v);
    bool SetSavedValue(int i, uint8_t b);
    bool SetDefaultValue(int i, uint8_t b);
    void SetValueToDefault();
    // Takes the saved copy back into the current one; SetValueOkSaved goes the other way and makes
    // the current bytes the saved ones.
    void SetValueToSaved();
    void SetValueOkSaved();
    void SetValueOkSavedAndDownloadedOk();

    // Calls nest and must be paired: without the closing EndUpdate, OnChanged stays held back.
    void BeginUpdate();
    void EndUpdate();
    bool IsUpdatingProgress() const { return FBracket.InProgress(); }
    void RegisterLink(TBaseDevFeatureFlagsEventLink* l) { FEventLinks.Add(l); }
    void UnRegisterLink(TBaseDevFeatureFlagsEventLink* l) { FEventLinks.Remove(l); }

    virtual bool WriteByteValue(int i, uint8_t b) = 0;
    virtual bool ReadByteValue(int i, uint8_t& b) const = 0;
    virtual bool WriteSavedByteValue(int i, uint8_t b) = 0;
    virtual bool ReadSavedByteValue(int i, uint8_t& b) const = 0;
    virtual bool WriteDefaultByteValue(int i, uint8_t b) = 0;
    virtual bool ReadDefaultByteValue(int i, uint8_t& b) const = 0;
    virtual void CopySavedToValue() = 0;
    virtual void CopyDefaultToValue() = 0;
    virtual void CopyValueToSaved() = 0;
    virtual void UpdateStates() = 0;
    virtual void SetSelectedByteModifyState(int i, bool m) = 0;
    virtual bool IsSelectedByteModified(int i) const = 0;
    virtual bool IsAnyByteModified() const = 0;
    virtual void SetSelectedByteDownloadedOk(int i, bool d) = 0;
    virtual bool IsSelectedByteDownloadedOk(int i) const = 0;
    virtual void SetAllByteDownloadedOk() = 0;
    virtual bool IsAllByteDownlowdedOk() const = 0;

protected:
    virtual void DoChanged();
    virtual void DoValueChanged();
    // Not called by this class; a derived constructor has to call its own.
    virtual void InitValues() {}
    void SetChangedState(bool v) { SetFlag(FChangedState, v); }
    void SetFlag(bool& field, bool v);

private:
    TUpdateBracket FBracket;
    // Set by DoValueChanged so that the outermost EndUpdate sends the value event again; reset
    // once that is done.
    bool FValueChanged = false;
    TEventLinkList<TBaseDevFeatureFlagsEventLink> FEventLinks;
    bool FValid = false;
    bool FUsedOn = false;
    bool FChangedState = false;
    bool FEnabledState = true;
    bool FDownloadedOk = false;
    // Zero until SetByteCounts is called; TDevFeatureFlagsHolder then reads and writes no byte of
    // the current copy by index.
    uint16_t FByteCounts = 0;
};

// Also the bound in SetByteCounts, whose largest count, 39, keeps the highest array place in use
// at 34.
constexpr int kUserFeatureBytes = 40;
using TUserFeaturesValuesType = std::array<uint8_t, kUserFeatureBytes>;

// Joins a 32-bit word for bytes 0 to 3 and an array for the bytes after it into one numbered
// block, three times over: current, saved and default. Every byte access by index has to make this
// split.
class TDevFeatureFlagsHolder : public TBaseDevFeatureFlagsHolder {
public:
    explicit TDevFeatureFlagsHolder(QObject* owner = nullptr);
    ~TDevFeatureFlagsHolder() override;

    uint32_t FeatureFlagsValue() const { return FFeatureFlagsValue; }
    // Replaces all four low bytes whatever the byte count is; the changed state is left for
    // UpdateStates.
    void SetFeatureFlagsValue(uint32_t v);
    uint32_t SavedFeatureFlagsValue() const { return FSavedFeatureFlagsValue; }
    void SetSavedFeatureFlagsValue(uint32_t v);
    uint32_t DefaultFeatureFlagsValue() const { return FDefaultFeatureFlagsValue; }
    void SetDefaultFeatureFlagsValue(uint32_t v);
    TFeatureBitsItems* FeatureFlagsBits() const { return FFeatureFlagsBitsObj.get(); }
    TFeatureDigitsItems* FeatureFlagsDigits() const { return FFeatureFlagsDigitsObj.get(); }

    bool WriteByteValue(int i, uint8_t b) override;
    bool ReadByteValue(int i, uint8_t& b) const override;
    bool WriteSavedByteValue(int i, uint8_t b) override;
    bool ReadSavedByteValue(int i, uint8_t& b) const override;
    bool WriteDefaultByteValue(int i, uint8_t b) override;
    bool ReadDefaultByteValue(int i, uint8_t& b) const override;
    void CopySavedToValue() override;
    void CopyDefaultToValue() override;
    void CopyValueToSaved() override;
    void UpdateStates() override;
    void SetSelectedByteModifyState(int i, bool m) override;
    bool IsSelectedByteModified(int i) const override;
    bool IsAnyByteModified() const override;
    void SetSelectedByteDownloadedOk(int i, bool d) override;
    bool IsSelectedByteDownloadedOk(int i) const override;
    void SetAllByteDownloadedOk() override;
    bool IsAllByteDownlowdedOk() const override;

protected:
    void InitValues() override;

private:
    template <class F>
    void ForItemsOfByte(int i, F f) const;
    bool WriteCopyByte(int i, uint8_t b, uint32_t word, void (TDevFeatureFlagsHolder::*setWord)(uint32_t),
                       TUserFeaturesValuesType& bytes);
    static bool ReadCopy(int i, uint32_t word, const TUserFeaturesValuesType& bytes, int count, bool lowAlways, uint8_t& b);

    uint32_t FFeatureFlagsValue = 0;
    uint32_t FDefaultFeatureFlagsValue = 0;
    uint32_t FSavedFeatureFlagsValue = 0;
    // Place 0 holds byte 4 of the block.
    TUserFeaturesValuesType FUserFeatureFlagsValues {};
    TUserFeaturesValuesType FDefaultUserFeatureFlagsValues {};
    TUserFeaturesValuesType FSavedUserFeatureFlagsValues {};
    std::unique_ptr<TFeatureBitsItems> FFeatureFlagsBitsObj;
    std::unique_ptr<TFeatureDigitsItems> FFeatureFlagsDigitsObj;
};
