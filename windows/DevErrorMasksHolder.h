/*
 * Keeps one 32-bit mask in three copies (current, default and saved) and offers it as four bytes
 * of eight bits. The abstract base defines byte and bit access, states and notifications, and
 * leaves the storage to pure virtual byte methods. The concrete holder supplies these from its own
 * fields or from the text of a bound parameter item. It also owns a collection of bit items that
 * reach back to it, so an item's value comes from the mask and is not stored twice. Changes go out
 * through the objects' own event members and through registered event links.
 */
#pragma once
// Error masks: a 32-bit unsigned device parameter whose bits switch the
// indication of single device errors on or off. The holder keeps the value,
// its default and its saved (device) value, follows one parameter item of a V3
// model so that both always show the same number, and describes each
// meaningful bit by an item the check boxes edit.
#include "core/BaseItem.h"
#include "core/CompPHSettings.h"
#include "core/DuplicatesRule.h"
#include "core/ParameterHolderV3.h"

#include <QPointer>
#include <cstdint>
#include <memory>

// The item classes refer to the holder, which is defined last in the header, so its name has to be
// known first. Inline code above that definition can pass the pointer on but cannot call the
// holder.
class TDevErrorMasksHolder;
class TErrorMasksBitsItems;

// Reads a mask from a parameter's value text: a whole number in
// 0..0xFFFFFFFF ('.' or aDecimalSeparator); anything else is refused.
bool ErrorMaskFromText(const QString& aText, QChar aDecimalSeparator, uint32_t& aMask);
// The mask has four bytes, so a byte index is meaningful in 0..3.
uint8_t ErrorMaskByte(uint32_t aMask, uint8_t aByteIndex);
// The mask comes in by value: nothing changes in place, and the caller has to store the returned
// mask.
uint32_t ErrorMaskWithByte(uint32_t aMask, uint8_t aByteIndex, uint8_t aByteValue);

class TBaseDevErrorMasksEventLink : public TBaseEventLink {
public:
    using TBaseEventLink::TBaseEventLink;
    // Added to the plain notifications that the base link already carries.
    TNotifyEvent OnValueChanged;
};

class TBaseDevErrorMasksHolder : public TMyComponent {
public:
    explicit TBaseDevErrorMasksHolder(QObject* owner = nullptr);
    ~TBaseDevErrorMasksHolder() override;

    void BeginUpdate();
    void EndUpdate();
    // True for every positive count: when the count drops from 2 to 1, the holder still reads as
    // updating.
    bool IsUpdatingProgress() const { return FUpdateCount > 0; }

    // False for a byte index above 3 (or a bit index above 7).
    bool GetValue(uint8_t aByteIndex, uint8_t& aByteValue);
    bool GetSavedValue(uint8_t aByteIndex, uint8_t& aByteValue);
    // The returned bool tells whether the indexes were accepted; the bit itself arrives through
    // the reference. A cleared bit and a refused index therefore stay distinguishable, and the
    // reference should be read only after a true result.
    bool GetValue(uint8_t aByteIndex, uint8_t aBitIndexAtByte, bool& aBitValue);
    bool GetSavedValue(uint8_t aByteIndex, uint8_t aBitIndexAtByte, bool& aBitValue);
    bool SetValue(uint8_t aByteIndex, uint8_t aByteValue);
    // The overloads differ by argument count: two arguments address a whole byte, three address a
    // single bit of it.
    bool SetValue(uint8_t aByteIndex, uint8_t aBitIndexAtByte, bool aBitValue);
    bool SetSavedValue(uint8_t aByteIndex, uint8_t aByteValue);
    bool SetSavedValue(uint8_t aByteIndex, uint8_t aBitIndexAtByte, bool aBitValue);

    void SetValueToDefault();
    void SetValueToSaved();
    void SetValueOkSaved();
    void SetValueOkSavedAndDownloadedOk();

    void RegisterLink(TBaseDevErrorMasksEventLink* aEventLink) { FEventLinks.Add(aEventLink); }
    // A link is taken out by the same pointer it was registered with.
    void UnRegisterLink(TBaseDevErrorMasksEventLink* aEventLink) { FEventLinks.Remove(aEventLink); }

    bool Valid() const { return FValid; }
    bool UsedOn() const { return FUsedOn; }
    virtual void SetUsedOn(bool value);
    bool ValueChanged() const { return FChangedState; }
    bool Enabled() const { return FEnabledState; }
    virtual void SetEnabled(bool value);
    bool DownloadedOk() const { return FDownloadedOk; }
    virtual void SetDownloadedOk(bool value);

    TNotifyEvent OnChanged;
    TNotifyEvent OnBeginUpdate;
    TNotifyEvent OnEndUpdate;
    TNotifyEvent OnEnabledStateChanged;
    TNotifyEvent OnValueChanged;

    // The storage methods from here on have no body in this class. While the base constructor or
    // destructor runs, a virtual call does not reach the derived versions, so they may be used
    // only on a fully built holder.
    virtual void InitMaskValues() = 0;
    virtual bool SetMaskByte(uint8_t aByteIndex, uint8_t aByteValue) = 0;
    virtual bool GetMaskByte(uint8_t aByteIndex, uint8_t& aByteValue) = 0;
    virtual bool SetSavedMaskByte(uint8_t aByteIndex, uint8_t aByteValue) = 0;
    virtual bool GetSavedMaskByte(uint8_t aByteIndex, uint8_t& aByteValue) = 0;
    virtual void LoadValueFromSaved() = 0;
    virtual void LoadValueFromDefault() = 0;
    virtual void StoreValueToSaved() = 0;
    virtual bool RefreshValueStates() = 0;
    virtual bool RefreshSavedValueStates() = 0;
    virtual void SetSelectedByteModifyState(uint8_t aByteIndex, bool aModified) = 0;
    virtual bool IsSelectedByteModified(uint8_t aByteIndex) const = 0;
    virtual bool IsAnyByteModified() const = 0;
    virtual void SetSelectedByteDownloadedOk(uint8_t aByteIndex, bool aDownloadedOk) = 0;
    virtual bool IsSelectedByteDownloadedOk(uint8_t aByteIndex) const = 0;
    virtual void SetAllByteDownloadedOk() = 0;
    virtual bool IsAllByteDownlowdedOk() const = 0;

protected:
    bool AssignTo(TPersistent* dest) const override;
    virtual void DoBeginUpdate();
    virtual void DoEndUpdate();
    virtual void DoChanged();
    virtual void DoValueChanged();
    virtual void DoEnabledChanged();
    void SetValidState(bool value);
    void SetChangedState(bool value);
    // Stores the enabled state without the used-mode guard.
    void StoreEnabled(bool value);
    // A derived destructor can call this while its own members still exist; once the base
    // destructor runs, they are gone.
    void NotifyBeforeDestroy();

private:
    // One routine serves both masks: aSaved selects the saved mask instead of the current one.
    bool SetBitIn(bool aSaved, uint8_t aByteIndex, uint8_t aBitIndexAtByte, bool aBitValue);
    bool SetByteIn(bool aSaved, uint8_t aByteIndex, uint8_t aByteValue);

    bool FAnyChanged = false;
    // Not what ValueChanged() returns: that accessor reads FChangedState.
    bool FValueChanged = false;
    int32_t FUpdateCount = 0;
    TEventLinkList<TBaseDevErrorMasksEventLink> FEventLinks;
    bool FValid = false;
    bool FUsedOn = false;
    bool FChangedState = false;
    bool FEnabledState = false;
    bool FDownloadedOk = false;
};

// Adds no members; a type of its own keeps the link list of an item typed to links meant for bit
// items.
class TErrorMasksBitsItemEventLink : public TBaseItemEventLink {
public:
    using TBaseItemEventLink::TBaseItemEventLink;
};

// Describes one bit by its position, texts and state flags, but has no field for the bit itself:
// Value and SavedValue are answered from the holder's masks. Plain setters go through SetField
// instead of assigning, so a new property should take the same route.
class TErrorMasksBitsItem : public TBaseItem {
public:
    explicit TErrorMasksBitsItem(TMyCollection* collection);
    ~TErrorMasksBitsItem() override;

    // The item keeps no holder pointer of its own; the collection does, and there it may be null,
    // so callers have to test the result.
    TDevErrorMasksHolder* ErrorMasksHolderObj() const;

    bool UsedOn() const { return FUsedOn; }
    void SetUsedOn(bool value) { SetField(FUsedOn, value); }
    bool Enabled() const { return FEnabled; }
    void SetEnabled(bool value);
    bool ReadOnly() const { return FReadOnly; }
    void SetReadOnly(bool value) { SetField(FReadOnly, value); }
    uint8_t ByteIndex() const { return FByteIndex; }
    // The number is passed on as given: the caller keeps the byte index in 0..3 and, for
    // SetBitIndex, the bit index in 0..7.
    void SetByteIndex(uint8_t value) { SetField(FByteIndex, value); }
    uint8_t BitIndex() const { return FBitIndex; }
    void SetBitIndex(uint8_t value) { SetField(FBitIndex, value); }
    // Numbers the bits through the whole mask: byte 2, bit 5 gives 2 * 8 + 5 = 21. Within 0..3 and
    // 0..7 each pair has its own number in 0..31; outside these ranges numbers collide, as byte 0,
    // bit 8 and byte 1, bit 0 would both give 8.
    int ByteBitID() const { return FByteIndex * 8 + FBitIndex; }
    QString CaptionName() const { return FCaptionName; }
    void SetCaptionName(const QString& value) { SetField(FCaptionName, value); }
    QString TrueStrValue() const { return FTrueValueStr; }
    void SetTrueStrValue(const QString& value) { SetField(FTrueValueStr, value); }
    QString FalseStrValue() const { return FFalseValueStr; }
    void SetFalseStrValue(const QString& value) { SetField(FFalseValueStr, value); }
    bool Modified() const { return FModified; }
    void SetModified(bool value) { SetField(FModified, value); }
    bool DownloadedOk() const { return FDownloadedOk; }
    void SetDownloadedOk(bool value) { SetField(FDownloadedOk, value); }
    int32_t ErrorClassID() const { return FErrorClassID; }
    void SetErrorClassID(int32_t value) { SetField(FErrorClassID, value); }
    QString CommentHintInfo() const { return FCommentHintInfoStr; }
    void SetCommentHintInfo(const QString& value) { SetField(FCommentHintInfoStr, value); }

    // The bit in the holder's value (saved value); false without a holder.
    bool Value() const;
    void SetValue(bool value);
    bool SavedValue() const;
    void SetSavedValue(bool value);
    // The text follows the live bit, so it must be asked for again after a change. Without a
    // holder Value() is false and the false text is returned.
    QString ValueInStr() const { return Value() ? FTrueValueStr : FFalseValueStr; }
    void SetValueInStr(const QString& value);
    QString SavedValueInStr() const { return SavedValue() ? FTrueValueStr : FFalseValueStr; }
    void SetSavedValueInStr(const QString& value);

    void RegisterLink(TErrorMasksBitsItemEventLink* aEventLink) { FEventLinkList.Add(aEventLink); }
    void UnRegisterLink(TErrorMasksBitsItemEventLink* aEventLink) { FEventLinkList.Remove(aEventLink); }

    void DoChanged(bool allItems) override;

protected:
    bool AssignTo(TPersistent* dest) const override;
    void BeforeDestroy() override;
    void DoValueChanged() override;
    void DoValidChanged() override;
    void DoBeginUpdate() override;
    void DoEndUpdate() override;

private:
    // The collection can reach the private fields directly. A write made that way bypasses
    // SetField, so the collection's code has to see to any notification itself.
    friend class TErrorMasksBitsItems;
    TEventLinkList<TErrorMasksBitsItemEventLink> FEventLinkList;
    bool FUsedOn = true;
    bool FEnabled = true;
    bool FReadOnly = false;
    uint8_t FByteIndex = 0;
    uint8_t FBitIndex = 0;
    QString FCaptionName;
    // Until a caller sets its own pair of texts, ValueInStr and SavedValueInStr return "true" or
    // "false".
    QString FTrueValueStr = QStringLiteral("true");
    QString FFalseValueStr = QStringLiteral("false");
    bool FModified = false;
    bool FDownloadedOk = false;
    int32_t FErrorClassID = -1;
    QString FCommentHintInfoStr;
    bool FBeforeDestroySent = false;
};

using TErrorMasksBitsItemEvent = std::function<void(TObject* Sender, TErrorMasksBitsItem* Item)>;

// The three item events have the same names and type as the collection's own. NotifyItem can thus
// take an own event together with a pointer to the matching member here and cover both in one
// call.
class TErrorMasksBitsItemsEventLink : public TBaseEventLink {
public:
    using TBaseEventLink::TBaseEventLink;
    TErrorMasksBitsItemEvent OnItemChanged;
    TErrorMasksBitsItemEvent OnItemAdd;
    TErrorMasksBitsItemEvent OnItemDel;
};

// Limits: -1 means none; a maximum of 0 refuses every item. An item for a
// byte and bit already present is never added.
class TErrorMasksBitsItems : public TTypedCollection<TErrorMasksBitsItem, TBaseItems> {
    using TBase = TTypedCollection<TErrorMasksBitsItem, TBaseItems>;

public:
    // The holder is optional: without one the collection can still describe bits, but their values
    // read as false.
    explicit TErrorMasksBitsItems(TPersistent* owner, TDevErrorMasksHolder* aHolder = nullptr);
    ~TErrorMasksBitsItems() override;

    TDevErrorMasksHolder* ErrorMasksHolderObj() const { return FErrorMasksHolderObj; }

    // None when adding is locked or the collection is full.
    TErrorMasksBitsItem* Add();
    TErrorMasksBitsItem* Insert(int aIndex);
    // Refused at the minimal size.
    bool Delete(int aIndex);
    // Another name for Delete, with the same refusal, so the result matters here too.
    bool DelItem(int aIndex) { return Delete(aIndex); }
    void DelAllItems();
    bool AddFromOtherItem(const TErrorMasksBitsItem* aOther);

    TErrorMasksBitsItem* AddNewItem(uint8_t aByteIndex, uint8_t aBitIndex, bool aUsedOn, bool aEnabled,
                                    const QString& aCaptionName, const QString& aCommentHintInfo,
                                    int32_t aErrorClassID);
    TErrorMasksBitsItem* InsertNewItem(int aIndex, uint8_t aByteIndex, uint8_t aBitIndex, bool aUsedOn,
                                       bool aEnabled, const QString& aCaptionName, const QString& aCommentHintInfo,
                                       int32_t aErrorClassID);
    TErrorMasksBitsItem* FoundItemByByteAndBitIndex(uint8_t aByteIndex, uint8_t aBitIndex) const;
    // Takes the number that ByteBitID() gives: ID 11 means byte 1, bit 3, the same item the lookup
    // by byte and bit finds.
    TErrorMasksBitsItem* FoundItemByByteBitID(int aByteBitID) const;

    bool IsAnyItemModified() const;
    void SetAllItemModifyState(bool aValue);
    bool IsAllItemDownloadedOk() const;
    void SetAllItemDownloadedOkState(bool aValue);

    // A plain flag and not a count: a single unlock ends however many locks came before it, so
    // nested lock and unlock pairs do not work.
    void LockAddingNewItem() { FItemAddingEnabled = false; }
    void UnLockAddingNewItem() { FItemAddingEnabled = true; }
    bool ItemAddingEnabled() const { return FItemAddingEnabled; }
    // ItemAddingEnabled() tells the lock alone. This test also needs free room, so an unlocked but
    // full collection answers false.
    bool IsItemAddingEnabled() const { return FItemAddingEnabled && !IsFull(); }
    bool IsFull() const;
    bool IsEmpty() const;
    // Looks at the plain count, with no regard to the minimal count.
    bool IsReallyEmpty() const { return Count() == 0; }
    // With a minimum of -1 or 0 this is false at every count, so it never holds back a deletion.
    // With a minimum of 3 it is true at exactly 3 items and false at 4.
    bool IsMinimalSize() const { return FItemMinCount > 0 && Count() == FItemMinCount; }

    int32_t MaxItemCount() const { return FItemMaxCount; }
    void SetMaxItemCount(int32_t value);
    int32_t MinItemCount() const { return FItemMinCount; }
    void SetMinItemCount(int32_t value);
    int ItemCountSize() const { return Count(); }
    void SetItemCountSize(int aSize);
    // A fixed rule with no field or setter behind it: a second item for the same position is
    // dropped quietly.
    TDuplicates Duplicates() const { return dupIgnore; }

    bool Assign(const TPersistent* source) override;
    void Update(TMyCollectionItem* item) override;

    void RegisterLink(TErrorMasksBitsItemsEventLink* aEventLink) { FEventLinks.Add(aEventLink); }
    void UnRegisterLink(TErrorMasksBitsItemsEventLink* aEventLink) { FEventLinks.Remove(aEventLink); }

    TErrorMasksBitsItemEvent OnItemChanged;
    TErrorMasksBitsItemEvent OnItemAdd;
    TErrorMasksBitsItemEvent OnItemDel;
    TNotifyEvent OnBeginUpdate;
    TNotifyEvent OnEndUpdate;
    TNotifyEvent OnChanged;

protected:
    void DoBeginUpdate() override;
    void DoEndUpdate() override;
    void DoChanged() override;
    void Notify(TMyCollectionItem* item, TCollectionNotification action) override;

private:
    TErrorMasksBitsItem* NewItem(int aIndex, uint8_t aByteIndex, uint8_t aBitIndex, bool aUsedOn, bool aEnabled,
                                 const QString& aCaptionName, const QString& aCommentHintInfo, int32_t aErrorClassID);
    bool CanGrow() const { return FItemAddingEnabled && !IsFull(); }
    // The member pointer chooses which event of the links is raised, so one routine serves adding,
    // deleting and changing. The item arrives as the base type, while the event expects a
    // TErrorMasksBitsItem.
    void NotifyItem(const TErrorMasksBitsItemEvent& own, TErrorMasksBitsItemEvent TErrorMasksBitsItemsEventLink::*member,
                    TMyCollectionItem* item);
    // The member pointer is typed on TBaseEventLink, so only events declared in that base can be
    // passed; the item events need NotifyItem.
    void NotifyPlain(const TNotifyEvent& own, TNotifyEvent TBaseEventLink::*member);

    TEventLinkList<TErrorMasksBitsItemsEventLink> FEventLinks;
    int32_t FItemMaxCount = -1;
    int32_t FItemMinCount = -1;
    bool FItemAddingEnabled = true;
    // A back pointer without ownership: the holder owns this collection through a unique_ptr. The
    // class offers no setter for it.
    TDevErrorMasksHolder* FErrorMasksHolderObj = nullptr;
};

class TDevErrorMasksHolder : public TBaseDevErrorMasksHolder {
public:
    explicit TDevErrorMasksHolder(QObject* owner = nullptr);
    ~TDevErrorMasksHolder() override;

    // Read from the bound item when its text is a valid mask, else the stored field.
    uint32_t ErrorMasksValue() const;
    void SetErrorMasksValue(uint32_t value);
    uint32_t DefaultErrorMasksValue() const;
    void SetDefaultErrorMasksValue(uint32_t value);
    uint32_t SavedErrorMasksValue() const;
    void SetSavedErrorMasksValue(uint32_t value);

    TErrorMasksBitsItems* ErrorMasksBits() const { return FErrorMasksBitsObj.get(); }
    // The source is handed to Assign and the owned collection object stays the same, so pointers
    // obtained from ErrorMasksBits() remain usable.
    void SetErrorMasksBits(const TErrorMasksBitsItems* value) { FErrorMasksBitsObj->Assign(value); }

    TParameterHolderV3* ParameterHolder() const { return FParameterHolder; }
    void SetParameterHolder(TParameterHolderV3* value);
    bool ParameterHolderUsedOn() const { return FUsedParameterHolder; }
    void SetParameterHolderUsedOn(bool value);
    int32_t ErrorMasksParamID() const { return FErrorMasksParamItemID; }
    void SetErrorMasksParamID(int32_t value);
    TParamDigitSType ErrorMasksParamDigit() const { return FErrorMasksParamItemDigit; }
    void SetErrorMasksParamDigit(TParamDigitSType value);
    // Null while no item is bound. The holder does not own the item, so callers should not keep
    // the pointer across a change of the model, ID or digit.
    TBaseParamItem* ErrorMasksParamItem() const { return FErrorMasksParamItem; }
    TCompPHSEnabledUsedMode* EnabledUsedModeSettings() const { return FEnabledUsedModeSettings.get(); }
    void SetEnabledUsedModeSettings(const TCompPHSEnabledUsedMode* value);

    // Takes effect only while the used-mode settings are off.
    void SetEnabled(bool value) override;

    bool LoadValuesFromParamItem();
    bool WriteValuesToParamItem();
    void EvaluateEnabledUsedMode();

    void InitMaskValues() override;
    bool SetMaskByte(uint8_t aByteIndex, uint8_t aByteValue) override;
    bool GetMaskByte(uint8_t aByteIndex, uint8_t& aByteValue) override;
    bool SetSavedMaskByte(uint8_t aByteIndex, uint8_t aByteValue) override;
    bool GetSavedMaskByte(uint8_t aByteIndex, uint8_t& aByteValue) override;
    void LoadValueFromSaved() override;
    void LoadValueFromDefault() override;
    void StoreValueToSaved() override;
    bool RefreshValueStates() override;
    // Nothing is recomputed for the saved mask in this holder; the call reports success at once.
    bool RefreshSavedValueStates() override { return true; }
    // No field of this class keeps modified or downloaded flags per byte. The flags at hand are
    // those of the bit items, whose ByteIndex tells which byte they belong to.
    void SetSelectedByteModifyState(uint8_t aByteIndex, bool aModified) override;
    bool IsSelectedByteModified(uint8_t aByteIndex) const override;
    bool IsAnyByteModified() const override;
    void SetSelectedByteDownloadedOk(uint8_t aByteIndex, bool aDownloadedOk) override;
    bool IsSelectedByteDownloadedOk(uint8_t aByteIndex) const override;
    void SetAllByteDownloadedOk() override;
    bool IsAllByteDownlowdedOk() const override;

protected:
    bool AssignTo(TPersistent* dest) const override;

private:
    // Selects which of the three masks ReadMask and WriteMaskText work on, so one pair of methods
    // covers them all.
    enum class TMaskText { Value, Default, Saved };
    // aStored is the fallback. A bound text of "255" gives 255; "-1" or "4294967296", one above
    // the largest mask, is refused by ErrorMaskFromText and gives aStored.
    uint32_t ReadMask(TMaskText aWhich, uint32_t aStored) const;
    void WriteMaskText(TMaskText aWhich, uint32_t aValue);
    void BindErrorMasksParamItem();
    void BindEnabledModeParamItem();
    void UnbindItems();

    // Declared first among these members and so destroyed last of them: the links and settings
    // below go while the collection still exists.
    std::unique_ptr<TErrorMasksBitsItems> FErrorMasksBitsObj;
    uint32_t FErrorMasksValue = 0;
    uint32_t FDefaultErrorMasksValue = 0;
    uint32_t FSavedErrorMasksValue = 0;
    // Turns null by itself when the model is destroyed, so it has to be tested before use. The
    // bound item pointers below are raw and do not clear themselves; they must be unbound before
    // their items go.
    QPointer<TParameterHolderV3> FParameterHolder;
    // On from the start while the model pointer starts as null, so a model still has to be set
    // before an item can be bound.
    bool FUsedParameterHolder = true;
    std::unique_ptr<TParameterItemsPHV3EventLink> FPHItemsLink;
    TBaseParamItem* FErrorMasksParamItem = nullptr;
    int32_t FErrorMasksParamItemID = -1;
    TParamDigitSType FErrorMasksParamItemDigit = pdst_NotSegmented;
    std::unique_ptr<TParamItemEventLink> FErrorMasksParamItemLink;
    std::unique_ptr<TCompPHSEnabledUsedMode> FEnabledUsedModeSettings;
    // Declared after the settings it listens to, and therefore destroyed before them.
    std::unique_ptr<TCompPHSettingsEventLink> FEnabledUsedModeSettingsLink;
    TBaseParamItem* FEnabledUsedModeSettingsParamItem = nullptr;
    std::unique_ptr<TParamItemEventLink> FEnabledUsedModeSettingsParamItemLink;
    // Our own write into the bound item, or a load from it, is running.
    bool FItemSyncRunning = false;
};

// The built-in sixteen bits of the maker's level transmitters.
class TZx710ProDevErrorMasksHolder : public TDevErrorMasksHolder {
public:
    explicit TZx710ProDevErrorMasksHolder(QObject* owner = nullptr);
};

// The KR610 names the table of bits 0.3-0.6 "OC Table" instead of "VM Table".
void UseKR610ErrorMaskCaptions(TErrorMasksBitsItems* aItems);
