/*
 * Keeps a 32-bit device error mask in three forms (current, default and saved) and shows single
 * bits of it as a list of described items. The items hold no bit of their own: they read and write
 * through the holder, which changes a byte inside the whole mask. When a parameter item is bound,
 * its texts are the source of the masks and the holder's fields are the fallback. Changes are
 * gathered in nested BeginUpdate and EndUpdate pairs, and FItemSyncRunning stops the holder's own
 * writes to the item from coming back as a reload.
 */
#include "windows/DevErrorMasksHolder.h"

#include "core/TextFormat.h"

#include <cmath>

// On false aMask is left as it was, so a caller can keep its former value. A double holds each
// whole number up to 4294967295 exactly, so no bit is lost on the way through v, and a NaN fails
// the range test because both comparisons are false.
bool ErrorMaskFromText(const QString& aText, QChar aDecimalSeparator, uint32_t& aMask)
{
    double v = 0;
    if (!ParseParamNumber(aText, aDecimalSeparator, v))
        return false;
    // A fraction or a value outside 32 bits would be cut or wrapped into bits
    // the device never had: refused.
    if (!(v >= 0.0 && v <= 4294967295.0) || std::floor(v) != v)
        return false;
    aMask = static_cast<uint32_t>(v);
    return true;
}

// Byte 0 is the lowest one: for the mask 0x1234, index 0 gives 0x34 and index 1 gives 0x12. The
// test for an index above 3 also prevents a shift by 32 bits or more, which is undefined in C++.
uint8_t ErrorMaskByte(uint32_t aMask, uint8_t aByteIndex)
{
    return aByteIndex > 3 ? 0 : static_cast<uint8_t>(aMask >> (8 * aByteIndex));
}

uint32_t ErrorMaskWithByte(uint32_t aMask, uint8_t aByteIndex, uint8_t aByteValue)
{
    if (aByteIndex > 3)
        return aMask;
    // With the mask 0x1234, index 1 and value 0xAB, shift is 8: the mask is first cut to 0x0034,
    // then 0xAB00 is put in, which gives 0xAB34. The cast to uint32_t matters for byte 3, where a
    // value from 0x80 up would otherwise be shifted into the sign bit of an int.
    const unsigned shift = 8u * aByteIndex;
    return (aMask & ~(0xFFu << shift)) | (uint32_t(aByteValue) << shift);
}

// ---------------------------------------------------------------------------

TBaseDevErrorMasksHolder::TBaseDevErrorMasksHolder(QObject* owner)
    : TMyComponent(owner)
{
}

TBaseDevErrorMasksHolder::~TBaseDevErrorMasksHolder() = default;

// TDevErrorMasksHolder calls this first in its destructor, while its masks and items can still be
// read by the listeners.
void TBaseDevErrorMasksHolder::NotifyBeforeDestroy()
{
    FEventLinks.Notify(&TBaseEventLink::OnBeforeDestroy, this);
}

void TBaseDevErrorMasksHolder::BeginUpdate()
{
    // Just the outermost call clears the flags and sends the begin notice; an inner one must not
    // wipe what the open bracket has already recorded.
    if (FUpdateCount == 0) {
        FAnyChanged = false;
        FValueChanged = false;
        DoBeginUpdate();
    }
    ++FUpdateCount;
}

void TBaseDevErrorMasksHolder::EndUpdate()
{
    // An EndUpdate without its BeginUpdate is ignored, so the count can't go below zero and hold
    // back later notices.
    if (FUpdateCount <= 0)
        return;
    if (--FUpdateCount > 0)
        return;
    // The count is already 0 here, so the two methods now send instead of recording.
    // DoValueChanged ends in DoChanged itself, hence the else: calling both would send OnChanged
    // twice.
    if (FAnyChanged) {
        if (FValueChanged)
            DoValueChanged();
        else
            DoChanged();
    }
    // Cleared after the notices, because DoValueChanged and DoChanged set these flags again while
    // sending.
    FAnyChanged = false;
    FValueChanged = false;
    DoEndUpdate();
}

void TBaseDevErrorMasksHolder::DoBeginUpdate()
{
    FEventLinks.Notify(&TBaseEventLink::OnBeginUpdate, this);
    CallNotify(OnBeginUpdate, this);
}

void TBaseDevErrorMasksHolder::DoEndUpdate()
{
    FEventLinks.Notify(&TBaseEventLink::OnEndUpdate, this);
    CallNotify(OnEndUpdate, this);
}

// Inside a bracket only the flag is set, and EndUpdate sends one notice for however many changes
// came in. Outside, the linked listeners are told first and the holder's own handler last.
void TBaseDevErrorMasksHolder::DoChanged()
{
    FAnyChanged = true;
    if (FUpdateCount > 0)
        return;
    FEventLinks.Notify(&TBaseEventLink::OnChanged, this);
    CallNotify(OnChanged, this);
}

void TBaseDevErrorMasksHolder::DoValueChanged()
{
    FValueChanged = true;
    // Inside a bracket the value notice waits for its close: one per bracket.
    if (FUpdateCount == 0) {
        FEventLinks.Notify(&TBaseDevErrorMasksEventLink::OnValueChanged, this);
        CallNotify(OnValueChanged, this);
    }
    // A changed value is a change too. Inside a bracket this call also sets FAnyChanged, which
    // EndUpdate tests first; without it the recorded value notice would not go out.
    DoChanged();
}

// The enabled notice goes out at once even inside a bracket; the general change notice that
// follows it does wait for the close.
void TBaseDevErrorMasksHolder::DoEnabledChanged()
{
    FEventLinks.Notify(&TBaseEventLink::OnEnabledStateChanged, this);
    CallNotify(OnEnabledStateChanged, this);
    DoChanged();
}

// Returns false and leaves aByteValue alone for an index above 3, so the GetMaskByte of the
// derived class is asked only for bytes 0 to 3.
bool TBaseDevErrorMasksHolder::GetValue(uint8_t aByteIndex, uint8_t& aByteValue)
{
    return aByteIndex <= 3 && GetMaskByte(aByteIndex, aByteValue);
}

bool TBaseDevErrorMasksHolder::GetSavedValue(uint8_t aByteIndex, uint8_t& aByteValue)
{
    return aByteIndex <= 3 && GetSavedMaskByte(aByteIndex, aByteValue);
}

// Bit 0 is the lowest of the byte: for the byte 0x05, index 2 gives (5 >> 2) & 1 = 1, so true, and
// index 1 gives false. When the byte can't be read or an index is out of range, aBitValue is not
// written.
bool TBaseDevErrorMasksHolder::GetValue(uint8_t aByteIndex, uint8_t aBitIndexAtByte, bool& aBitValue)
{
    uint8_t b = 0;
    if (aBitIndexAtByte > 7 || !GetValue(aByteIndex, b))
        return false;
    aBitValue = (b >> aBitIndexAtByte) & 1u;
    return true;
}

bool TBaseDevErrorMasksHolder::GetSavedValue(uint8_t aByteIndex, uint8_t aBitIndexAtByte, bool& aBitValue)
{
    uint8_t b = 0;
    if (aBitIndexAtByte > 7 || !GetSavedValue(aByteIndex, b))
        return false;
    aBitValue = (b >> aBitIndexAtByte) & 1u;
    return true;
}

// Common path of both whole-byte setters; aSaved picks the saved mask instead of the current one.
// The bracket joins the notices raised by the mask write, the state refresh and the comparison
// below into one set.
bool TBaseDevErrorMasksHolder::SetByteIn(bool aSaved, uint8_t aByteIndex, uint8_t aByteValue)
{
    if (aByteIndex > 3)
        return false;
    BeginUpdate();
    // The old byte has to be read before the write, since afterwards there is nothing to compare
    // with. A byte that can't be read counts as 0.
    uint8_t old = 0;
    if (!(aSaved ? GetSavedMaskByte(aByteIndex, old) : GetMaskByte(aByteIndex, old)))
        old = 0;
    const bool ok = aSaved ? SetSavedMaskByte(aByteIndex, aByteValue) : SetMaskByte(aByteIndex, aByteValue);
    if (ok) {
        if (aSaved)
            RefreshSavedValueStates();
        else
            RefreshValueStates();
        // SetSavedErrorMasksValue raises only the general change, so for a saved byte this is
        // where the value notice comes from. For the current mask it repeats a notice already
        // recorded, which the bracket merges.
        if (old != aByteValue)
            DoValueChanged();
    }
    EndUpdate();
    return ok;
}

// Changes one bit by reading its byte, altering it and writing the byte back. Unlike SetByteIn it
// gives up when the read fails, because the other seven bits would then be written from a guess.
bool TBaseDevErrorMasksHolder::SetBitIn(bool aSaved, uint8_t aByteIndex, uint8_t aBitIndexAtByte, bool aBitValue)
{
    if (aBitIndexAtByte > 7 || aByteIndex > 3)
        return false;
    BeginUpdate();
    uint8_t b = 0;
    bool ok = aSaved ? GetSavedMaskByte(aByteIndex, b) : GetMaskByte(aByteIndex, b);
    if (ok) {
        const uint8_t bit = uint8_t(1u << aBitIndexAtByte);
        // For b = 0x05, setting bit 1 gives 0x07 and clearing bit 0 gives 0x04. The casts bring
        // the int results of | and ~ back to one byte.
        const uint8_t nb = aBitValue ? uint8_t(b | bit) : uint8_t(b & ~bit);
        ok = aSaved ? SetSavedMaskByte(aByteIndex, nb) : SetMaskByte(aByteIndex, nb);
        if (ok) {
            if (aSaved)
                RefreshSavedValueStates();
            else
                RefreshValueStates();
            if (nb != b)
                DoValueChanged();
        }
    }
    EndUpdate();
    return ok;
}

bool TBaseDevErrorMasksHolder::SetValue(uint8_t aByteIndex, uint8_t aByteValue)
{
    return SetByteIn(false, aByteIndex, aByteValue);
}

bool TBaseDevErrorMasksHolder::SetValue(uint8_t aByteIndex, uint8_t aBitIndexAtByte, bool aBitValue)
{
    return SetBitIn(false, aByteIndex, aBitIndexAtByte, aBitValue);
}

bool TBaseDevErrorMasksHolder::SetSavedValue(uint8_t aByteIndex, uint8_t aByteValue)
{
    return SetByteIn(true, aByteIndex, aByteValue);
}

bool TBaseDevErrorMasksHolder::SetSavedValue(uint8_t aByteIndex, uint8_t aBitIndexAtByte, bool aBitValue)
{
    return SetBitIn(true, aByteIndex, aBitIndexAtByte, aBitValue);
}

// Only the current mask is replaced; the default stays as it is. The states are refreshed after
// the load because the changed state compares the new value with the saved one.
void TBaseDevErrorMasksHolder::SetValueToDefault()
{
    BeginUpdate();
    LoadValueFromDefault();
    RefreshValueStates();
    EndUpdate();
}

void TBaseDevErrorMasksHolder::SetValueToSaved()
{
    BeginUpdate();
    LoadValueFromSaved();
    RefreshValueStates();
    EndUpdate();
}

// Works in the other direction from SetValueToSaved: the current mask becomes the saved one, after
// which the two are equal and the changed state is cleared.
void TBaseDevErrorMasksHolder::SetValueOkSaved()
{
    BeginUpdate();
    StoreValueToSaved();
    RefreshValueStates();
    EndUpdate();
}

void TBaseDevErrorMasksHolder::SetValueOkSavedAndDownloadedOk()
{
    // SetValueOkSaved opens a bracket of its own; the outer one here makes listeners see the
    // saving and the downloaded marks as one change.
    BeginUpdate();
    SetValueOkSaved();
    SetAllByteDownloadedOk();
    EndUpdate();
}

void TBaseDevErrorMasksHolder::SetUsedOn(bool value)
{
    if (FUsedOn == value)
        return;
    FUsedOn = value;
    DoChanged();
}

void TBaseDevErrorMasksHolder::SetEnabled(bool value)
{
    StoreEnabled(value);
}

// Sets the state without asking who controls it. TDevErrorMasksHolder refuses SetEnabled while a
// parameter decides the state, and its evaluation of that parameter comes through here instead.
void TBaseDevErrorMasksHolder::StoreEnabled(bool value)
{
    if (FEnabledState == value)
        return;
    FEnabledState = value;
    DoEnabledChanged();
}

void TBaseDevErrorMasksHolder::SetDownloadedOk(bool value)
{
    if (FDownloadedOk == value)
        return;
    FDownloadedOk = value;
    DoChanged();
}

void TBaseDevErrorMasksHolder::SetValidState(bool value)
{
    if (FValid == value)
        return;
    FValid = value;
    DoChanged();
}

void TBaseDevErrorMasksHolder::SetChangedState(bool value)
{
    if (FChangedState == value)
        return;
    FChangedState = value;
    DoChanged();
}

bool TBaseDevErrorMasksHolder::AssignTo(TPersistent* dest) const
{
    auto* d = dynamic_cast<TBaseDevErrorMasksHolder*>(dest);
    if (!d)
        return TMyComponent::AssignTo(dest);
    // The states are copied straight into the fields, past the setters, so the destination sends
    // one general change at the end and no enabled notice.
    d->FValid = FValid;
    d->FUsedOn = FUsedOn;
    d->FChangedState = FChangedState;
    d->FEnabledState = FEnabledState;
    d->FDownloadedOk = FDownloadedOk;
    d->DoChanged();
    return true;
}

// ---------------------------------------------------------------------------

TErrorMasksBitsItem::TErrorMasksBitsItem(TMyCollection* collection)
    : TBaseItem(collection)
{
}

TErrorMasksBitsItem::~TErrorMasksBitsItem()
{
    // The qualified call names this class's own version, which is also the one that virtual
    // dispatch would reach from a destructor. The flag keeps the notice from going out twice if
    // BeforeDestroy has already run.
    if (!FBeforeDestroySent)
        TErrorMasksBitsItem::BeforeDestroy();
}

// The holder is found through the collection each time and not stored in the item. An item outside
// a TErrorMasksBitsItems list gets null, reads its bits as false and ignores writes to them.
TDevErrorMasksHolder* TErrorMasksBitsItem::ErrorMasksHolderObj() const
{
    auto* items = dynamic_cast<TErrorMasksBitsItems*>(Collection());
    return items ? items->ErrorMasksHolderObj() : nullptr;
}

void TErrorMasksBitsItem::SetEnabled(bool value)
{
    if (FEnabled == value)
        return;
    FEnabled = value;
    FEventLinkList.Notify(&TBaseEventLink::OnEnabledStateChanged, this);
    DoChanged(false);
}

// False means either a cleared bit or one that can't be read: no holder, a byte index above 3 or a
// bit index above 7.
bool TErrorMasksBitsItem::Value() const
{
    bool v = false;
    TDevErrorMasksHolder* h = ErrorMasksHolderObj();
    return h && h->GetValue(FByteIndex, FBitIndex, v) && v;
}

void TErrorMasksBitsItem::SetValue(bool value)
{
    TDevErrorMasksHolder* h = ErrorMasksHolderObj();
    if (!h || value == Value())
        return;
    // The downloaded mark goes first, as a bit being altered no longer matches what was sent. The
    // modified mark and the value notice follow only if the holder took the write.
    BeginUpdate();
    SetDownloadedOk(false);
    if (h->SetValue(FByteIndex, FBitIndex, value)) {
        SetModified(true);
        DoValueChanged();
    }
    EndUpdate();
}

bool TErrorMasksBitsItem::SavedValue() const
{
    bool v = false;
    TDevErrorMasksHolder* h = ErrorMasksHolderObj();
    return h && h->GetSavedValue(FByteIndex, FBitIndex, v) && v;
}

// Writes the saved mask only; the item's modified and downloaded marks belong to the current value
// and are left alone.
void TErrorMasksBitsItem::SetSavedValue(bool value)
{
    TDevErrorMasksHolder* h = ErrorMasksHolderObj();
    if (!h || value == SavedValue())
        return;
    if (h->SetSavedValue(FByteIndex, FBitIndex, value))
        DoChanged(false);
}

// The text must equal one of the item's two value texts exactly, including case; anything else
// leaves the bit as it is. If both texts are the same, the true one wins because it is tested
// first.
void TErrorMasksBitsItem::SetValueInStr(const QString& value)
{
    if (value == FTrueValueStr)
        SetValue(true);
    else if (value == FFalseValueStr)
        SetValue(false);
}

void TErrorMasksBitsItem::SetSavedValueInStr(const QString& value)
{
    if (value == FTrueValueStr)
        SetSavedValue(true);
    else if (value == FFalseValueStr)
        SetSavedValue(false);
}

// The base class is told in either case, but the item's linked listeners are reached only while no
// update is in progress. The value and valid notices below follow the same rule.
void TErrorMasksBitsItem::DoChanged(bool allItems)
{
    TBaseItem::DoChanged(allItems);
    if (!UpdateInProgress())
        FEventLinkList.Notify(&TBaseEventLink::OnChanged, this);
}

void TErrorMasksBitsItem::DoValueChanged()
{
    TBaseItem::DoValueChanged();
    if (!UpdateInProgress())
        FEventLinkList.Notify(&TBaseItemEventLink::OnValueChanged, this);
}

void TErrorMasksBitsItem::DoValidChanged()
{
    TBaseItem::DoValidChanged();
    if (!UpdateInProgress())
        FEventLinkList.Notify(&TBaseItemEventLink::OnValidChanged, this);
}

void TErrorMasksBitsItem::DoBeginUpdate()
{
    FEventLinkList.Notify(&TBaseEventLink::OnBeginUpdate, this);
}

void TErrorMasksBitsItem::DoEndUpdate()
{
    FEventLinkList.Notify(&TBaseEventLink::OnEndUpdate, this);
}

void TErrorMasksBitsItem::BeforeDestroy()
{
    if (FBeforeDestroySent)
        return;
    // Set before the notice goes out, so a listener that causes a second call finds the work done
    // and the notice is not repeated.
    FBeforeDestroySent = true;
    FEventLinkList.Notify(&TBaseEventLink::OnBeforeDestroy, this);
}

bool TErrorMasksBitsItem::AssignTo(TPersistent* dest) const
{
    auto* d = dynamic_cast<TErrorMasksBitsItem*>(dest);
    if (!d)
        return TBaseItem::AssignTo(dest);
    d->BeginUpdate();
    TBaseItem::AssignTo(dest);
    d->FUsedOn = FUsedOn;
    d->FEnabled = FEnabled;
    d->FReadOnly = FReadOnly;
    // The copied indexes make the destination show the same position, but in the mask of its own
    // holder. The lines here copy the description and marks of the bit and write no mask.
    d->FByteIndex = FByteIndex;
    d->FBitIndex = FBitIndex;
    d->FCaptionName = FCaptionName;
    d->FTrueValueStr = FTrueValueStr;
    d->FFalseValueStr = FFalseValueStr;
    d->FModified = FModified;
    d->FDownloadedOk = FDownloadedOk;
    d->FErrorClassID = FErrorClassID;
    d->FCommentHintInfoStr = FCommentHintInfoStr;
    d->DoChanged(false);
    d->EndUpdate();
    return true;
}

// ---------------------------------------------------------------------------

TErrorMasksBitsItems::TErrorMasksBitsItems(TPersistent* owner, TDevErrorMasksHolder* aHolder)
    : TBase(owner, MakeItemFactory<TErrorMasksBitsItem>())
    , FErrorMasksHolderObj(aHolder)
{
}

TErrorMasksBitsItems::~TErrorMasksBitsItems() = default;

// Returns null when CanGrow refuses, so callers have to test the result before using the item.
TErrorMasksBitsItem* TErrorMasksBitsItems::Add()
{
    return CanGrow() ? TBase::Add() : nullptr;
}

TErrorMasksBitsItem* TErrorMasksBitsItems::Insert(int aIndex)
{
    return CanGrow() ? TBase::Insert(aIndex) : nullptr;
}

bool TErrorMasksBitsItems::Delete(int aIndex)
{
    return !IsMinimalSize() && TBase::Delete(aIndex);
}

void TErrorMasksBitsItems::DelAllItems()
{
    BeginUpdate();
    // Delete refuses at the minimal size, so items may be left over. Testing its result is what
    // ends the loop in that case; the count alone would keep it running forever.
    while (Count() > 0 && Delete(0)) {
    }
    EndUpdate();
}

// Keeps one item per byte and bit position: a position already in the list is refused, as is a
// null source or a list that can't grow.
bool TErrorMasksBitsItems::AddFromOtherItem(const TErrorMasksBitsItem* aOther)
{
    if (!aOther || FoundItemByByteAndBitIndex(aOther->ByteIndex(), aOther->BitIndex()))
        return false;
    TErrorMasksBitsItem* item = Add();
    if (!item)
        return false;
    item->Assign(aOther);
    return true;
}

// A negative aIndex appends, any other inserts at that place. Returns null without touching the
// list if the position is already described.
TErrorMasksBitsItem* TErrorMasksBitsItems::NewItem(int aIndex, uint8_t aByteIndex, uint8_t aBitIndex, bool aUsedOn,
                                                   bool aEnabled, const QString& aCaptionName,
                                                   const QString& aCommentHintInfo, int32_t aErrorClassID)
{
    if (FoundItemByByteAndBitIndex(aByteIndex, aBitIndex))
        return nullptr;
    TErrorMasksBitsItem* item = aIndex < 0 ? Add() : Insert(aIndex);
    if (!item)
        return nullptr;
    // The bracket covers all the property setters, so that the new item is filled as one update
    // instead of one per property.
    item->BeginUpdate();
    item->SetByteIndex(aByteIndex);
    item->SetBitIndex(aBitIndex);
    item->SetUsedOn(aUsedOn);
    item->SetEnabled(aEnabled);
    item->SetCaptionName(aCaptionName);
    item->SetValueOkValidProp(true);
    item->SetErrorClassID(aErrorClassID);
    item->SetCommentHintInfo(aCommentHintInfo);
    item->EndUpdate();
    return item;
}

TErrorMasksBitsItem* TErrorMasksBitsItems::AddNewItem(uint8_t aByteIndex, uint8_t aBitIndex, bool aUsedOn,
                                                      bool aEnabled, const QString& aCaptionName,
                                                      const QString& aCommentHintInfo, int32_t aErrorClassID)
{
    return NewItem(-1, aByteIndex, aBitIndex, aUsedOn, aEnabled, aCaptionName, aCommentHintInfo, aErrorClassID);
}

TErrorMasksBitsItem* TErrorMasksBitsItems::InsertNewItem(int aIndex, uint8_t aByteIndex, uint8_t aBitIndex,
                                                         bool aUsedOn, bool aEnabled, const QString& aCaptionName,
                                                         const QString& aCommentHintInfo, int32_t aErrorClassID)
{
    // A negative index is raised to 0 here, because NewItem would take it as a request to append:
    // -1 inserts at the front.
    return NewItem(aIndex < 0 ? 0 : aIndex, aByteIndex, aBitIndex, aUsedOn, aEnabled, aCaptionName,
                   aCommentHintInfo, aErrorClassID);
}

TErrorMasksBitsItem* TErrorMasksBitsItems::FoundItemByByteAndBitIndex(uint8_t aByteIndex, uint8_t aBitIndex) const
{
    // Positions are unique among items made by AddNewItem, InsertNewItem and AddFromOtherItem, but
    // plain Add and the index setters don't check them. With duplicates the first in list order is
    // returned.
    for (int i = 0; i < Count(); ++i) {
        TErrorMasksBitsItem* item = GetItem(i);
        if (item->ByteIndex() == aByteIndex && item->BitIndex() == aBitIndex)
            return item;
    }
    return nullptr;
}

TErrorMasksBitsItem* TErrorMasksBitsItems::FoundItemByByteBitID(int aByteBitID) const
{
    for (int i = 0; i < Count(); ++i)
        if (GetItem(i)->ByteBitID() == aByteBitID)
            return GetItem(i);
    return nullptr;
}

bool TErrorMasksBitsItems::IsAnyItemModified() const
{
    for (int i = 0; i < Count(); ++i)
        if (GetItem(i)->Modified())
            return true;
    return false;
}

void TErrorMasksBitsItems::SetAllItemModifyState(bool aValue)
{
    BeginUpdate();
    for (int i = 0; i < Count(); ++i)
        GetItem(i)->SetModified(aValue);
    EndUpdate();
}

bool TErrorMasksBitsItems::IsAllItemDownloadedOk() const
{
    // An empty list is not reported as downloaded here;
    // TDevErrorMasksHolder::IsAllByteDownlowdedOk tests for the empty list first and answers true
    // for it.
    if (Count() == 0)
        return false;
    for (int i = 0; i < Count(); ++i)
        if (!GetItem(i)->DownloadedOk())
            return false;
    return true;
}

void TErrorMasksBitsItems::SetAllItemDownloadedOkState(bool aValue)
{
    BeginUpdate();
    for (int i = 0; i < Count(); ++i)
        GetItem(i)->SetDownloadedOk(aValue);
    EndUpdate();
}

// The sign of the limit picks the case: with 16 the list is full from 16 items up, with 0 it is
// full even when it has none, and a negative limit such as -1 means it is never full.
bool TErrorMasksBitsItems::IsFull() const
{
    if (FItemMaxCount > 0)
        return Count() >= FItemMaxCount;
    return FItemMaxCount == 0;
}

// With a minimum set, empty means shrunk down to it: for a minimum of 4, a list of 4 items counts
// as empty. Without one, only a list of no items does.
bool TErrorMasksBitsItems::IsEmpty() const
{
    if (FItemMinCount > 0)
        return Count() == FItemMinCount;
    return Count() == 0;
}

void TErrorMasksBitsItems::SetMaxItemCount(int32_t value)
{
    FItemMaxCount = value;
    DoChanged();
    if (value > 0 && Count() > value) {
        BeginUpdate();
        // Trims from the end, so the first items keep their indexes: a limit of 16 on 20 items
        // removes 19 down to 16. TBase::Delete is called directly, since the class's own Delete
        // stops at the minimal size. A limit of 0 or below removes nothing.
        while (Count() > value)
            TBase::Delete(Count() - 1);
        EndUpdate();
    }
}

void TErrorMasksBitsItems::SetMinItemCount(int32_t value)
{
    FItemMinCount = value;
    DoChanged();
    // A list with no items is left so and is not filled up. Otherwise blank items are added: a
    // minimum of 4 on 2 items adds two, or fewer if Add refuses, which also ends the loop.
    if (value > 0 && Count() > 0 && Count() < value) {
        BeginUpdate();
        while (Count() < value && Add()) {
        }
        EndUpdate();
    }
}

void TErrorMasksBitsItems::SetItemCountSize(int aSize)
{
    // A size out of range is ignored, not cut to fit. A negative maximum sets no upper bound,
    // while a maximum of 0 lets only the size 0 through.
    if (aSize < 0 || (FItemMaxCount >= 0 && aSize > FItemMaxCount))
        return;
    BeginUpdate();
    // At most one of the two loops runs. Both call the base class directly and so pass by the
    // CanGrow and minimal size tests; the check of aSize above is the only limit.
    while (Count() > aSize)
        TBase::Delete(Count() - 1);
    while (Count() < aSize && TBase::Add()) {
    }
    EndUpdate();
}

bool TErrorMasksBitsItems::Assign(const TPersistent* source)
{
    const auto* other = dynamic_cast<const TErrorMasksBitsItems*>(source);
    if (!other)
        return TBase::Assign(source);
    // Must come before the Clear below, which would otherwise empty the source as well.
    if (other == this)
        return true;
    BeginUpdate();
    TBase::Clear();
    FItemMaxCount = other->FItemMaxCount;
    FItemMinCount = other->FItemMinCount;
    // TBase::Add is used so that a list locked against adding can still receive the copy. The
    // limits are taken from the source as well, so the items fit them as well as they did there.
    for (int i = 0; i < other->Count(); ++i)
        if (TErrorMasksBitsItem* item = TBase::Add())
            item->Assign(other->GetItem(i));
    FItemAddingEnabled = other->FItemAddingEnabled;
    EndUpdate();
    return true;
}

void TErrorMasksBitsItems::NotifyItem(const TErrorMasksBitsItemEvent& own,
                                      TErrorMasksBitsItemEvent TErrorMasksBitsItemsEventLink::*member,
                                      TMyCollectionItem* item)
{
    // The cast is unchecked and relies on the factory passed in the constructor, which makes
    // TErrorMasksBitsItem objects.
    auto* bit = static_cast<TErrorMasksBitsItem*>(item);
    FEventLinks.ForEach([&](TErrorMasksBitsItemsEventLink* l) {
        if (l->*member)
            (l->*member)(this, bit);
    });
    if (own)
        own(this, bit);
}

// The member pointer tells which handler of each link to call, so one loop serves the begin, end
// and change notices. The links are called before the list's own handler.
void TErrorMasksBitsItems::NotifyPlain(const TNotifyEvent& own, TNotifyEvent TBaseEventLink::*member)
{
    FEventLinks.ForEach([&](TErrorMasksBitsItemsEventLink* l) { CallNotify(l->*member, this); });
    CallNotify(own, this);
}

void TErrorMasksBitsItems::Update(TMyCollectionItem* item)
{
    // A null item means the change is not tied to a single item, so no item notice is sent and
    // only the base class handles it.
    if (item)
        NotifyItem(OnItemChanged, &TErrorMasksBitsItemsEventLink::OnItemChanged, item);
    TBase::Update(item);
}

// Turns two of the collection's actions into OnItemAdd and OnItemDel, sent before the base class
// handles the action; the others go to the base class alone.
void TErrorMasksBitsItems::Notify(TMyCollectionItem* item, TCollectionNotification action)
{
    if (action == TCollectionNotification::cnAdded)
        NotifyItem(OnItemAdd, &TErrorMasksBitsItemsEventLink::OnItemAdd, item);
    else if (action == TCollectionNotification::cnExtracting)
        NotifyItem(OnItemDel, &TErrorMasksBitsItemsEventLink::OnItemDel, item);
    TBase::Notify(item, action);
}

void TErrorMasksBitsItems::DoBeginUpdate()
{
    NotifyPlain(OnBeginUpdate, &TBaseEventLink::OnBeginUpdate);
}

void TErrorMasksBitsItems::DoEndUpdate()
{
    NotifyPlain(OnEndUpdate, &TBaseEventLink::OnEndUpdate);
}

void TErrorMasksBitsItems::DoChanged()
{
    if (!UpdateInProgress())
        NotifyPlain(OnChanged, &TBaseEventLink::OnChanged);
}

// ---------------------------------------------------------------------------

TDevErrorMasksHolder::TDevErrorMasksHolder(QObject* owner)
    : TBaseDevErrorMasksHolder(owner)
    , FErrorMasksBitsObj(std::make_unique<TErrorMasksBitsItems>(this, this))
    , FPHItemsLink(std::make_unique<TParameterItemsPHV3EventLink>(this))
    , FErrorMasksParamItemLink(std::make_unique<TParamItemEventLink>(this))
    , FEnabledUsedModeSettings(std::make_unique<TCompPHSEnabledUsedMode>())
    , FEnabledUsedModeSettingsLink(std::make_unique<TCompPHSettingsEventLink>(this))
    , FEnabledUsedModeSettingsParamItemLink(std::make_unique<TParamItemEventLink>(this))
{
    InitMaskValues();
    // Looks up both items again whenever the parameter holder changes or gains an item, since the
    // wanted one may have appeared or been replaced. This costs little when nothing moved, as each
    // bind method returns early for the same item.
    const auto rebind = [this](TObject*) {
        BindErrorMasksParamItem();
        BindEnabledModeParamItem();
    };
    FPHItemsLink->OnChanged = rebind;
    FPHItemsLink->OnItemAdd = [rebind](TObject* s, TBaseParamItem*) { rebind(s); };
    // The links are taken off the items before the pointer is dropped. With FParameterHolder null,
    // the later SetParameterHolder(nullptr) in the destructor makes no call on the destroyed
    // object.
    FPHItemsLink->OnBeforeDestroy = [this](TObject*) {
        UnbindItems();
        FParameterHolder = nullptr;
    };
    // The holder's own writes to the item also raise this event; the flag tells them from changes
    // made elsewhere, and only the latter are loaded.
    FErrorMasksParamItemLink->OnChanged = [this](TObject*) {
        if (FUsedParameterHolder && !FItemSyncRunning)
            LoadValuesFromParamItem();
    };
    // Once the pointer is null, ReadMask answers from the stored fields, so the masks last loaded
    // outlive the item.
    FErrorMasksParamItemLink->OnBeforeDestroy = [this](TObject*) { FErrorMasksParamItem = nullptr; };
    FEnabledUsedModeSettingsParamItemLink->OnChanged = [this](TObject*) {
        if (FUsedParameterHolder)
            EvaluateEnabledUsedMode();
    };
    FEnabledUsedModeSettingsParamItemLink->OnBeforeDestroy = [this](TObject*) {
        FEnabledUsedModeSettingsParamItem = nullptr;
    };
    // Changed settings may point to another item, so the binding is renewed before the mode is
    // worked out from it.
    FEnabledUsedModeSettingsLink->OnChanged = [this](TObject*) {
        BindEnabledModeParamItem();
        EvaluateEnabledUsedMode();
    };
    FEnabledUsedModeSettings->RegisterLink(FEnabledUsedModeSettingsLink.get());
}

TDevErrorMasksHolder::~TDevErrorMasksHolder()
{
    // The order matters: listeners hear the notice while the holder is whole, then the links are
    // taken off the parameter objects before the unique pointers that own those links are
    // destroyed. The item list goes last but still ahead of the other members.
    NotifyBeforeDestroy();
    SetParameterHolder(nullptr);
    FEnabledUsedModeSettings->UnRegisterLink(FEnabledUsedModeSettingsLink.get());
    FErrorMasksBitsObj.reset();
}

void TDevErrorMasksHolder::InitMaskValues()
{
    FErrorMasksValue = 0;
    FDefaultErrorMasksValue = 0;
    FSavedErrorMasksValue = 0;
}

// The bound item's text takes precedence over the field. With no item, or a text that is no whole
// 32-bit number such as 12.5, aStored is returned, so the caller gets a usable mask in each case.
uint32_t TDevErrorMasksHolder::ReadMask(TMaskText aWhich, uint32_t aStored) const
{
    if (!FErrorMasksParamItem)
        return aStored;
    // A value the item's limits refuse (a mask above 16 bits) is no mask: the
    // last one it took stands, so no box shows a part of it.
    if (aWhich == TMaskText::Value && !FErrorMasksParamItem->ValueValid())
        return aStored;
    const QString text = aWhich == TMaskText::Value     ? FErrorMasksParamItem->ValueInStr()
                         : aWhich == TMaskText::Default ? FErrorMasksParamItem->DefaultValueInStr()
                                                        : FErrorMasksParamItem->SavedValueInStr();
    uint32_t v = 0;
    return ErrorMaskFromText(text, FErrorMasksParamItem->DecimalSeparator(), v) ? v : aStored;
}

void TDevErrorMasksHolder::WriteMaskText(TMaskText aWhich, uint32_t aValue)
{
    if (!FErrorMasksParamItem)
        return;
    const QString text = QString::number(aValue);
    // The former state is kept and put back, because this also runs inside
    // LoadValuesFromParamItem, which set the flag itself. Clearing it here would let that method's
    // later writes start another load.
    const bool wasRunning = FItemSyncRunning;
    FItemSyncRunning = true;
    if (aWhich == TMaskText::Value)
        FErrorMasksParamItem->SetValueInStr(text);
    else if (aWhich == TMaskText::Default)
        FErrorMasksParamItem->SetDefaultValueInStr(text);
    else
        FErrorMasksParamItem->SetSavedValueInStr(text);
    FItemSyncRunning = wasRunning;
}

uint32_t TDevErrorMasksHolder::ErrorMasksValue() const
{
    return ReadMask(TMaskText::Value, FErrorMasksValue);
}

uint32_t TDevErrorMasksHolder::DefaultErrorMasksValue() const
{
    return ReadMask(TMaskText::Default, FDefaultErrorMasksValue);
}

uint32_t TDevErrorMasksHolder::SavedErrorMasksValue() const
{
    return ReadMask(TMaskText::Saved, FSavedErrorMasksValue);
}

void TDevErrorMasksHolder::SetErrorMasksValue(uint32_t value)
{
    // Both the field and the value read through the item must match before the call is skipped. If
    // the field holds 3 and the item's text reads 5, setting 5 still has to update the field and
    // setting 3 still has to rewrite the text.
    if (value == FErrorMasksValue && value == ErrorMasksValue())
        return;
    BeginUpdate();
    SetDownloadedOk(false);
    // Stored ahead of the text: if the item finds the new text invalid, ReadMask falls back on
    // this field and so returns the value just set.
    FErrorMasksValue = value;
    WriteMaskText(TMaskText::Value, value);
    DoValueChanged();
    EndUpdate();
}

void TDevErrorMasksHolder::SetDefaultErrorMasksValue(uint32_t value)
{
    if (value == FDefaultErrorMasksValue && value == DefaultErrorMasksValue())
        return;
    FDefaultErrorMasksValue = value;
    WriteMaskText(TMaskText::Default, value);
    DoChanged();
}

// Raises only the general change and does not refresh the changed state; callers do that with
// RefreshValueStates once their writes are done.
void TDevErrorMasksHolder::SetSavedErrorMasksValue(uint32_t value)
{
    if (value == FSavedErrorMasksValue && value == SavedErrorMasksValue())
        return;
    FSavedErrorMasksValue = value;
    WriteMaskText(TMaskText::Saved, value);
    DoChanged();
}

bool TDevErrorMasksHolder::SetMaskByte(uint8_t aByteIndex, uint8_t aByteValue)
{
    if (aByteIndex > 3)
        return false;
    // Starts from ErrorMasksValue() and not from the field, so the other three bytes are those the
    // bound item holds now.
    SetErrorMasksValue(ErrorMaskWithByte(ErrorMasksValue(), aByteIndex, aByteValue));
    return true;
}

bool TDevErrorMasksHolder::GetMaskByte(uint8_t aByteIndex, uint8_t& aByteValue)
{
    if (aByteIndex > 3)
        return false;
    aByteValue = ErrorMaskByte(ErrorMasksValue(), aByteIndex);
    return true;
}

bool TDevErrorMasksHolder::SetSavedMaskByte(uint8_t aByteIndex, uint8_t aByteValue)
{
    if (aByteIndex > 3)
        return false;
    SetSavedErrorMasksValue(ErrorMaskWithByte(SavedErrorMasksValue(), aByteIndex, aByteValue));
    return true;
}

bool TDevErrorMasksHolder::GetSavedMaskByte(uint8_t aByteIndex, uint8_t& aByteValue)
{
    if (aByteIndex > 3)
        return false;
    aByteValue = ErrorMaskByte(SavedErrorMasksValue(), aByteIndex);
    return true;
}

// Supplies the load step for SetValueToSaved in the base class; the brackets nest, so the two
// refreshes still end in one notice.
void TDevErrorMasksHolder::LoadValueFromSaved()
{
    BeginUpdate();
    SetErrorMasksValue(SavedErrorMasksValue());
    RefreshValueStates();
    EndUpdate();
}

void TDevErrorMasksHolder::LoadValueFromDefault()
{
    BeginUpdate();
    SetErrorMasksValue(DefaultErrorMasksValue());
    RefreshValueStates();
    EndUpdate();
}

void TDevErrorMasksHolder::StoreValueToSaved()
{
    BeginUpdate();
    SetSavedErrorMasksValue(ErrorMasksValue());
    // The bits now equal the saved mask, so none of them counts as modified any longer.
    FErrorMasksBitsObj->SetAllItemModifyState(false);
    RefreshValueStates();
    EndUpdate();
}

// The changed state is worked out from the two masks and not from the items' modified marks: saved
// 0 and current 8 gives true, and going back to 0 gives false again.
bool TDevErrorMasksHolder::RefreshValueStates()
{
    SetValidState(true);
    SetChangedState(SavedErrorMasksValue() != ErrorMasksValue());
    return true;
}

// The holder and its list have separate update counts, so both are bracketed to gather the notices
// of each while the items are marked.
void TDevErrorMasksHolder::SetSelectedByteModifyState(uint8_t aByteIndex, bool aModified)
{
    BeginUpdate();
    FErrorMasksBitsObj->BeginUpdate();
    for (int i = 0; i < FErrorMasksBitsObj->Count(); ++i)
        if (TErrorMasksBitsItem* item = FErrorMasksBitsObj->GetItem(i); item->ByteIndex() == aByteIndex)
            item->SetModified(aModified);
    FErrorMasksBitsObj->EndUpdate();
    EndUpdate();
}

bool TDevErrorMasksHolder::IsSelectedByteModified(uint8_t aByteIndex) const
{
    for (int i = 0; i < FErrorMasksBitsObj->Count(); ++i)
        if (TErrorMasksBitsItem* item = FErrorMasksBitsObj->GetItem(i); item->ByteIndex() == aByteIndex)
            if (item->Modified())
                return true;
    return false;
}

bool TDevErrorMasksHolder::IsAnyByteModified() const
{
    return FErrorMasksBitsObj->IsAnyItemModified();
}

void TDevErrorMasksHolder::SetSelectedByteDownloadedOk(uint8_t aByteIndex, bool aDownloadedOk)
{
    BeginUpdate();
    SetDownloadedOk(aDownloadedOk);
    for (int i = 0; i < FErrorMasksBitsObj->Count(); ++i)
        if (TErrorMasksBitsItem* item = FErrorMasksBitsObj->GetItem(i); item->ByteIndex() == aByteIndex)
            item->SetDownloadedOk(aDownloadedOk);
    EndUpdate();
}

bool TDevErrorMasksHolder::IsSelectedByteDownloadedOk(uint8_t aByteIndex) const
{
    for (int i = 0; i < FErrorMasksBitsObj->Count(); ++i)
        if (TErrorMasksBitsItem* item = FErrorMasksBitsObj->GetItem(i); item->ByteIndex() == aByteIndex)
            if (item->DownloadedOk())
                return true;
    return false;
}

void TDevErrorMasksHolder::SetAllByteDownloadedOk()
{
    BeginUpdate();
    SetDownloadedOk(true);
    FErrorMasksBitsObj->SetAllItemDownloadedOkState(true);
    EndUpdate();
}

bool TDevErrorMasksHolder::IsAllByteDownlowdedOk() const
{
    return FErrorMasksBitsObj->Count() == 0 || FErrorMasksBitsObj->IsAllItemDownloadedOk();
}

void TDevErrorMasksHolder::SetEnabled(bool value)
{
    // While a used mode is on, the parameter item decides the state and a call from outside is
    // ignored.
    if (FEnabledUsedModeSettings && FEnabledUsedModeSettings->UsedMode() != tcpeUMode_Off)
        return;
    StoreEnabled(value);
}

// The settings are copied into the holder's own object, so the caller keeps ownership of value.
// Null, or that very object, changes nothing.
void TDevErrorMasksHolder::SetEnabledUsedModeSettings(const TCompPHSEnabledUsedMode* value)
{
    if (value && value != FEnabledUsedModeSettings.get())
        FEnabledUsedModeSettings->Assign(value);
}

void TDevErrorMasksHolder::SetParameterHolder(TParameterHolderV3* value)
{
    if (value != FParameterHolder) {
        if (FParameterHolder)
            FParameterHolder->UnRegisterLink(FPHItemsLink.get());
        // Items belong to the old parameter holder, so their links are taken off before the
        // pointer changes and no notice arrives from a holder no longer used.
        UnbindItems();
        FParameterHolder = value;
        if (value)
            value->RegisterLink(FPHItemsLink.get());
    }
    // Also done when the same holder is set again, which renews a binding whose item was not there
    // before. With a null holder both calls find nothing and return.
    BindErrorMasksParamItem();
    BindEnabledModeParamItem();
}

void TDevErrorMasksHolder::SetParameterHolderUsedOn(bool value)
{
    if (FUsedParameterHolder == value)
        return;
    // Switching off makes both lookups below give null, which takes the links off; the masks then
    // come from the stored fields.
    FUsedParameterHolder = value;
    BindErrorMasksParamItem();
    BindEnabledModeParamItem();
}

void TDevErrorMasksHolder::SetErrorMasksParamID(int32_t value)
{
    if (FErrorMasksParamItemID == value)
        return;
    FErrorMasksParamItemID = value;
    BindErrorMasksParamItem();
}

void TDevErrorMasksHolder::SetErrorMasksParamDigit(TParamDigitSType value)
{
    if (FErrorMasksParamItemDigit == value)
        return;
    FErrorMasksParamItemDigit = value;
    BindErrorMasksParamItem();
}

void TDevErrorMasksHolder::UnbindItems()
{
    if (FErrorMasksParamItem)
        FErrorMasksParamItem->UnRegisterLink(FErrorMasksParamItemLink.get());
    FErrorMasksParamItem = nullptr;
    if (FEnabledUsedModeSettingsParamItem)
        FEnabledUsedModeSettingsParamItem->UnRegisterLink(FEnabledUsedModeSettingsParamItemLink.get());
    FEnabledUsedModeSettingsParamItem = nullptr;
}

void TDevErrorMasksHolder::BindErrorMasksParamItem()
{
    // A negative ID means that no item is wanted. With no holder, or with its use switched off,
    // item stays null too, and the code below then removes an existing binding.
    TBaseParamItem* item = nullptr;
    if (FParameterHolder && FUsedParameterHolder && FErrorMasksParamItemID >= 0)
        item = FParameterHolder->Parameters()->GetItemByParamNumberIDAndParamDigitSType(FErrorMasksParamItemID,
                                                                                         FErrorMasksParamItemDigit);
    // Prevents registering the same link again and reloading the masks each time the parameter
    // holder reports a change.
    if (item == FErrorMasksParamItem)
        return;
    if (FErrorMasksParamItem)
        FErrorMasksParamItem->UnRegisterLink(FErrorMasksParamItemLink.get());
    FErrorMasksParamItem = item;
    if (item) {
        item->RegisterLink(FErrorMasksParamItemLink.get());
        // Loaded right away, since the item's change event would bring its masks in only at its
        // next change.
        LoadValuesFromParamItem();
    }
}

void TDevErrorMasksHolder::BindEnabledModeParamItem()
{
    TBaseParamItem* item = nullptr;
    if (FParameterHolder && FUsedParameterHolder)
        item = FEnabledUsedModeSettings->FindItem(FParameterHolder);
    if (item == FEnabledUsedModeSettingsParamItem)
        return;
    if (FEnabledUsedModeSettingsParamItem)
        FEnabledUsedModeSettingsParamItem->UnRegisterLink(FEnabledUsedModeSettingsParamItemLink.get());
    FEnabledUsedModeSettingsParamItem = item;
    if (item) {
        item->RegisterLink(FEnabledUsedModeSettingsParamItemLink.get());
        // A newly bound item may already hold a value that switches the state, so it is evaluated
        // without waiting for its change event.
        EvaluateEnabledUsedMode();
    }
}

bool TDevErrorMasksHolder::LoadValuesFromParamItem()
{
    if (!FErrorMasksParamItem)
        return false;
    const bool wasRunning = FItemSyncRunning;
    // The setters below write their text back to the item, whose change event would start this
    // method again while it runs.
    FItemSyncRunning = true;
    BeginUpdate();
    // The getter reads the item and the setter stores the result. With 3 in the field and the text
    // 5 in the item, this puts 5 in the field; a text that is refused makes the getter return the
    // field, so nothing changes.
    SetErrorMasksValue(ErrorMasksValue());
    SetDefaultErrorMasksValue(DefaultErrorMasksValue());
    SetSavedErrorMasksValue(SavedErrorMasksValue());
    // The item took its value as the device's (sent, or read): no bit is changed any more.
    if (!FErrorMasksParamItem->ValueChanged() && FErrorMasksParamItem->ValueValid())
        FErrorMasksBitsObj->SetAllItemModifyState(false);
    // Comes after all three loads, because it compares the current mask with the saved one and
    // would use a stale pair earlier.
    RefreshValueStates();
    EndUpdate();
    FItemSyncRunning = wasRunning;
    return true;
}

bool TDevErrorMasksHolder::WriteValuesToParamItem()
{
    if (!FErrorMasksParamItem)
        return false;
    FErrorMasksParamItem->BeginUpdate();
    // The fields are passed and not the getters, which would read the item's old texts and write
    // them straight back.
    WriteMaskText(TMaskText::Value, FErrorMasksValue);
    WriteMaskText(TMaskText::Default, FDefaultErrorMasksValue);
    WriteMaskText(TMaskText::Saved, FSavedErrorMasksValue);
    FErrorMasksParamItem->EndUpdate();
    return true;
}

void TDevErrorMasksHolder::EvaluateEnabledUsedMode()
{
    if (!FEnabledUsedModeSettings || !FParameterHolder || !FEnabledUsedModeSettingsParamItem ||
        !FUsedParameterHolder)
        return;
    // Starts with the current state and is stored only if the evaluation reports success, so a
    // failed one leaves the state unchanged.
    bool enabled = Enabled();
    // The leading :: picks the free function; without it the member of the same name would be
    // found and hide it.
    if (::EvaluateEnabledUsedMode(*FEnabledUsedModeSettings, *FParameterHolder, *FEnabledUsedModeSettingsParamItem,
                                  enabled, SystemDecimalSeparator()))
        StoreEnabled(enabled);
}

bool TDevErrorMasksHolder::AssignTo(TPersistent* dest) const
{
    auto* d = dynamic_cast<TDevErrorMasksHolder*>(dest);
    if (!d)
        return TBaseDevErrorMasksHolder::AssignTo(dest);
    d->BeginUpdate();
    // Reads through the getters, so the copy receives the masks in effect here even when they come
    // from a bound item.
    d->FErrorMasksValue = ErrorMasksValue();
    d->FDefaultErrorMasksValue = DefaultErrorMasksValue();
    d->FSavedErrorMasksValue = SavedErrorMasksValue();
    d->FErrorMasksBitsObj->Assign(FErrorMasksBitsObj.get());
    d->FEnabledUsedModeSettings->Assign(FEnabledUsedModeSettings.get());
    // The destination's own item, if it has one, must take the new masks, as its old texts would
    // otherwise win over the fields in ReadMask.
    d->WriteValuesToParamItem();
    // Comes last, so the copied states replace whatever the steps before it set in the
    // destination. Its change notice waits for the EndUpdate below.
    TBaseDevErrorMasksHolder::AssignTo(dest);
    d->EndUpdate();
    return true;
}

// ---------------------------------------------------------------------------

namespace {
struct TBuiltInBit {
    uint8_t byte, bit;
    const char* caption;
    const char* hint;
    int32_t errorClass;
};

// The rows become items in this order. Each pair of byte and bit may appear once, since AddNewItem
// refuses a repeated one and that row would be missing. The texts are read as Latin-1.
constexpr TBuiltInBit kZx710ProBits[] = {
    {0, 0, "No echo", "", 2},
    {0, 1, "EEPROM comm. error (HW error)", "Communication problems on SPI bus. EEPROM chip test failure!", 2},
    {0, 2, "EEPROM checksum error, Logical error in any block", "Logical (CRC16) error detected.", 2},
    {0, 3, "VM Table: L values monotonicity error", "", 2},
    {0, 4, "VM Table: R values monotonicity error", "", 2},
    {0, 5, "VM Table: Item count <2", "", 2},
    {0, 6, "VM Table: Table overloaded", "", 2},
    {0, 7, "EEPROM was uninitialized Factory defaulted",
     "EEPROM signature was corrupted. Factory default loaded on all blocks.", 1},
    {1, 0, "Long fall, Long finish", "", 1},
    {1, 1, "Echo in near blocking range", "", 1},
    {1, 2, "Echo in far blocking range", "", 1},
    {1, 3, "Temperature sensor error",
     "Primary temperature sensor measuring failure. Secondary (not calibrated) temperature sensor is active", 1},
    {1, 4, "Calculation overflow or display formating error", "", 1},
    {1, 5, "Relay state update error",
     "Internal comm. error, Internal relay update (state change check back failure)", 1},
    {1, 6, "Internal integrity error", "Parameter, power, other", 1},
    {1, 7, "Sensor power faliure",
     "Sensor puffer voltage charge timed out. Supply voltage may be too low or other HW failure (ex.: no sensor "
     "attached)",
     2},
};
} // namespace

TZx710ProDevErrorMasksHolder::TZx710ProDevErrorMasksHolder(QObject* owner)
    : TDevErrorMasksHolder(owner)
{
    TErrorMasksBitsItems* bits = ErrorMasksBits();
    // Matches the 16 rows of the table, two bytes of eight bits; the limit has to grow with the
    // table.
    bits->SetMaxItemCount(16);
    if (bits->Count() != 0)
        return;
    bits->BeginUpdate();
    for (const TBuiltInBit& b : kZx710ProBits)
        bits->AddNewItem(b.byte, b.bit, true, true, QString::fromLatin1(b.caption), QString::fromLatin1(b.hint),
                         b.errorClass);
    bits->EndUpdate();
    // Done after the rows are in, since they go through Add, which asks CanGrow first.
    bits->LockAddingNewItem();
}

void UseKR610ErrorMaskCaptions(TErrorMasksBitsItems* aItems)
{
    if (!aItems)
        return;
    // Bits 3 to 6 of byte 0 are the table rows whose captions begin with VM Table. A position
    // without an item is skipped.
    for (uint8_t bit = 3; bit <= 6; ++bit)
        if (TErrorMasksBitsItem* item = aItems->FoundItemByByteAndBitIndex(0, bit)) {
            QString caption = item->CaptionName();
            // Only the words that differ are replaced and the rest of the caption stays: VM Table:
            // Item count <2 becomes OC Table: Item count <2. A second call finds nothing to
            // replace.
            caption.replace(QStringLiteral("VM Table"), QStringLiteral("OC Table"));
            item->SetCaptionName(caption);
        }
}
