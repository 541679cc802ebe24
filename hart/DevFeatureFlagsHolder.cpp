/*
 * Items hold no value, just the place of their bits; the bytes sit in the holder that their list
 * points to. A write through an item reads the holder's byte, replaces its bits and goes through
 * WriteByte to the holder's SetValue, which stores the byte, recomputes the states and signals.
 * The holder also moves whole copies between current, saved and default. Updates nest: OnChanged
 * waits for the outermost end, while OnValueChanged is also sent at once.
 */
#include "hart/DevFeatureFlagsHolder.h"

#include <cmath>

// Items ---------------------------------------------------------------------------------------

TFeatureFlagsItem::TFeatureFlagsItem(TMyCollection* collection)
    : TBaseItem(collection)
{
}

// The list is both a collection and a TFeatureItemsHolderRef, so the cast goes sideways from one
// base to the other. An item in no collection or in another kind of list gets nullptr, and reads
// and writes through it fail.
TBaseDevFeatureFlagsHolder* TFeatureFlagsItem::FeatureFlagsHolderObj() const
{
    const auto* ref = dynamic_cast<const TFeatureItemsHolderRef*>(Collection());
    return ref ? ref->FeatureFlagsHolderObj() : nullptr;
}

void TFeatureFlagsItem::SetEnabled(bool v)
{
    if (FEnabled == v)
        return;
    FEnabled = v;
    FEventLinkList.Notify(&TBaseItemEventLink::OnEnabledStateChanged, this);
    DoChanged(false);
}

void TFeatureFlagsItem::DoChanged(bool allItems)
{
    TBaseItem::DoChanged(allItems);
    if (!UpdateInProgress())
        FEventLinkList.Notify(&TBaseItemEventLink::OnChanged, this);
}

void TFeatureFlagsItem::DoValueChanged()
{
    FEventLinkList.Notify(&TBaseItemEventLink::OnValueChanged, this);
    TBaseItem::DoValueChanged();
}

void TFeatureFlagsItem::DoValidChanged()
{
    FEventLinkList.Notify(&TBaseItemEventLink::OnValidChanged, this);
    TBaseItem::DoValidChanged();
}

// The download mark is cleared before the write, so observers that the holder calls during
// SetValue already see it cleared; a refused write leaves it cleared too. Modified is touched only
// after the holder has taken the byte.
bool TFeatureFlagsItem::WriteByte(uint8_t byte, bool changed)
{
    TBaseDevFeatureFlagsHolder* holder = FeatureFlagsHolderObj();
    if (!holder)
        return false;
    BeginUpdate();
    SetDownloadedOk(false);
    const bool ok = holder->SetValue(FByteIndex, byte);
    if (ok) {
        SetModified(changed);
        DoValueChanged();
    }
    EndUpdate();
    return ok;
}

bool TFeatureFlagsItem::AssignTo(TPersistent* dest) const
{
    auto* other = dynamic_cast<TFeatureFlagsItem*>(dest);
    if (other) {
        // The fields are set directly, without a signal for each. Event links are not copied, so
        // observers stay with their own item.
        other->FUsedOn = FUsedOn;
        other->FEnabled = FEnabled;
        other->FByteIndex = FByteIndex;
        other->FCaptionName = FCaptionName;
        other->FModified = FModified;
        other->FDownloadedOk = FDownloadedOk;
    }
    return TBaseItem::AssignTo(dest);
}

bool TFeatureBitsItem::Value() const
{
    bool v = false;
    const TBaseDevFeatureFlagsHolder* h = FeatureFlagsHolderObj();
    return h && h->GetValue(ByteIndex(), FBitIndex, v) && v;
}

bool TFeatureBitsItem::SavedValue() const
{
    bool v = false;
    const TBaseDevFeatureFlagsHolder* h = FeatureFlagsHolderObj();
    return h && h->GetSavedValue(ByteIndex(), FBitIndex, v) && v;
}

void TFeatureBitsItem::SetValue(bool v)
{
    TBaseDevFeatureFlagsHolder* h = FeatureFlagsHolderObj();
    uint8_t byte = 0;
    // Value() also gives false for an unreadable bit, so the range test and the byte read come
    // before the comparison.
    if (!h || FBitIndex < 0 || FBitIndex > 7 || !h->GetValue(ByteIndex(), byte) || Value() == v)
        return;
    // Bit 3 on byte 0x41: true gives 0x49, and false then gives 0x41 again. The other bits stay.
    byte = v ? uint8_t(byte | (1u << FBitIndex)) : uint8_t(byte & ~(1u << FBitIndex));
    WriteByte(byte, true);
}

void TFeatureBitsItem::SetValueInStr(const QString& v)
{
    if (v == FTrueValueStr)
        SetValue(true);
    else if (v == FFalseValueStr)
        SetValue(false);
}

// The value is not copied, as it lives in the holder: the copy shows the bit of its own list's
// holder.
bool TFeatureBitsItem::AssignTo(TPersistent* dest) const
{
    if (auto* other = dynamic_cast<TFeatureBitsItem*>(dest)) {
        other->FBitIndex = FBitIndex;
        other->FTrueValueStr = FTrueValueStr;
        other->FFalseValueStr = FFalseValueStr;
    }
    return TFeatureFlagsItem::AssignTo(dest);
}

// Turns the top bit and the width into a shift and a mask. Start 7 and width 4 give shift 4 and
// mask 0x0F; start 2 and width 4 would need shift -1 and are refused. Width 8 fits only start 7
// and gives mask 0xFF.
bool TFeatureDigitsItem::FieldShape(int& shift, uint8_t& mask) const
{
    if (FBitsWidth <= 0 || FBitsWidth > 8 || FBitStartIndex < 0 || FBitStartIndex > 7)
        return false;
    shift = FBitStartIndex - FBitsWidth + 1;
    if (shift < 0)
        return false;
    mask = uint8_t((1u << FBitsWidth) - 1);
    return true;
}

// Cuts the field out of the current or the saved byte: with shift 4 and mask 0x0F, byte 0xA5 gives
// 10. No field value is negative, so -1 can mark a missing holder, a bad shape or an unreadable
// byte.
int TFeatureDigitsItem::FieldOf(bool current) const
{
    const TBaseDevFeatureFlagsHolder* h = FeatureFlagsHolderObj();
    int shift = 0;
    uint8_t mask = 0, byte = 0;
    if (!h || !FieldShape(shift, mask))
        return -1;
    if (!(current ? h->GetValue(ByteIndex(), byte) : h->GetSavedValue(ByteIndex(), byte)))
        return -1;
    return (byte >> shift) & mask;
}

void TFeatureDigitsItem::SetValue(int v)
{
    TBaseDevFeatureFlagsHolder* h = FeatureFlagsHolderObj();
    int shift = 0;
    uint8_t mask = 0, byte = 0;
    const int old = Value();
    if (!h || v < 0 || v == old || !FieldShape(shift, mask) || !h->GetValue(ByteIndex(), byte))
        return;
    // Clears the field, then puts in the low bits of v: byte 0xA5 with shift 4, mask 0x0F and v 3
    // becomes 0x35. The mask keeps a v that is too wide out of the neighbouring bits.
    byte = uint8_t((byte & ~(mask << shift)) | ((v & mask) << shift));
    WriteByte(byte, ((v & mask) != old));
}

// Rounds to the nearest integer and keeps its low eight bits before SetValue cuts to the field:
// 3.6 becomes 4, and 260.0 also becomes 4.
void TFeatureDigitsItem::SetValueInDouble(double v)
{
    SetValue(int(std::lround(v)) & 0xFF);
}

uint8_t TFeatureDigitsItem::GetRealByteValue() const
{
    uint8_t b = 0;
    const TBaseDevFeatureFlagsHolder* h = FeatureFlagsHolderObj();
    return h && h->GetValue(ByteIndex(), b) ? b : 0;
}

TFeatureDigitsItem::TFeatureDigitsItem(TMyCollection* collection)
    : TFeatureFlagsItem(collection)
    , FValueNameTable(std::make_unique<TValueNameLists>(this))
{
}

TFeatureDigitsItem::~TFeatureDigitsItem() = default;

// Only a new group takes groupCaption; an existing one keeps its own. With forceNewGroup, two
// groups may share an ID.
bool TFeatureDigitsItem::AddNewValueNameListItemTo(int32_t groupID, const QString& groupCaption, bool forceNewGroup,
                                                   double value, int32_t code, const QString& caption)
{
    TValueNameList* list = forceNewGroup ? nullptr : FValueNameTable->GetValueNameListByGroupID(groupID);
    if (!list) {
        TValueNameListsItem* group = FValueNameTable->Add();
        if (!group)
            return false;
        list = group->ValueNameList();
        list->SetGroupID(groupID);
        list->SetCaption(groupCaption);
    }
    TValueNameListItem* entry = list->Add();
    if (!entry)
        return false;
    entry->SetValue(value);
    entry->SetCode(code);
    entry->SetCaption(caption);
    return true;
}

// The group must be chosen first, because the next line asks the table for its selected group.
// Each call therefore changes the table's selection, although the method is const. The field named
// as a group index is used as a group ID.
TValueNameListsItem* TFeatureDigitsItem::SelectedValueNameListsItem() const
{
    FValueNameTable->SetSelectedGroupID(FMySelectedVNLGroupIndexInTable);
    return FValueNameTable->SelectedGroupListsItems()->GetItem(FMySelectedValueNameListIndexInTable);
}

TValueNameList* TFeatureDigitsItem::SelectedValueNameList() const
{
    TValueNameListsItem* item = SelectedValueNameListsItem();
    return item ? item->ValueNameList() : nullptr;
}

TValueNameListItem* TFeatureDigitsItem::SelectedEntryOf(int value) const
{
    TValueNameList* list = SelectedValueNameList();
    return list ? list->GetItemByValue(value) : nullptr;
}

QString TFeatureDigitsItem::GetNameFromSelectedVNListByValue(int value) const
{
    TValueNameListItem* entry = SelectedEntryOf(value);
    return entry ? entry->Caption() : QString();
}

int32_t TFeatureDigitsItem::GetCodeFromSelectedVNListByValue(int value) const
{
    TValueNameListItem* entry = SelectedEntryOf(value);
    return entry ? entry->Code() : 0;
}

bool TFeatureDigitsItem::AssignTo(TPersistent* dest) const
{
    if (auto* other = dynamic_cast<TFeatureDigitsItem*>(dest)) {
        other->FValueNameTable->Assign(FValueNameTable.get());
        other->FMySelectedValueNameListIndexInTable = FMySelectedValueNameListIndexInTable;
        other->FMySelectedVNLGroupIndexInTable = FMySelectedVNLGroupIndexInTable;
        other->FBitStartIndex = FBitStartIndex;
        other->FBitsWidth = FBitsWidth;
        other->FDigitID = FDigitID;
        other->FRWIndex = FRWIndex;
    }
    return TFeatureFlagsItem::AssignTo(dest);
}

// Lists -----------------------------------------------------------------------------------------

TFeatureBitsItem* TFeatureBitsItems::InsertNewItem(int index, int byteIndex, int bitIndex, bool usedOn, bool enabled,
                                                  const QString& caption)
{
    // The key is the pair of byte and bit; the other arguments play no part in the duplicate rule.
    // A refused key, a locked list or a full one gives nullptr.
    TFeatureBitsItem* item = NewItemAt(index, [&](const TFeatureBitsItem* i) { return i->ByteIndex() == byteIndex && i->BitIndex() == bitIndex; });
    if (!item)
        return nullptr;
    item->BeginUpdate();
    item->SetByteIndex(byteIndex);
    item->SetBitIndex(bitIndex);
    item->SetUsedOn(usedOn);
    item->SetEnabled(enabled);
    item->SetCaptionName(caption);
    item->SetValueOkValidProp(true);
    item->EndUpdate();
    return item;
}

TFeatureBitsItem* TFeatureBitsItems::FoundItemByByteAndBitIndex(int byteIndex, int bitIndex) const
{
    return FindFirst([&](const auto* i) { return i->ByteIndex() == byteIndex && i->BitIndex() == bitIndex; });
}

TFeatureBitsItem* TFeatureBitsItems::FoundItemByByteBitID(int id) const
{
    return FindFirst([&](const auto* i) { return i->ByteBitID() == id; });
}

TFeatureDigitsItem* TFeatureDigitsItems::InsertNewItem(int index, int32_t digitID, uint8_t rwIndex, int byteIndex,
                                                       int bitStartIndex, int width, bool usedOn, bool enabled,
                                                       const QString& caption)
{
    // digitID and rwIndex are not part of the key, so items that share them can stand side by
    // side; the finders by those numbers return the first.
    TFeatureDigitsItem* item = NewItemAt(index, [&](const TFeatureDigitsItem* i) {
        return i->ByteIndex() == byteIndex && i->BitStartIndex() == bitStartIndex && i->BitsWidth() == width;
    });
    if (!item)
        return nullptr;
    item->BeginUpdate();
    item->SetDigitID(digitID);
    item->SetRWIndex(rwIndex);
    item->SetByteIndex(byteIndex);
    item->SetBitStartIndex(bitStartIndex);
    item->SetBitsWidth(width);
    item->SetUsedOn(usedOn);
    item->SetEnabled(enabled);
    item->SetCaptionName(caption);
    item->SetValueOkValidProp(true);
    item->EndUpdate();
    return item;
}

TFeatureDigitsItem* TFeatureDigitsItems::FoundItemByByteAndBitStartIndexAndBitsWidth(int byteIndex, int bitStart, int width) const
{
    return FindFirst([&](const auto* i) { return i->ByteIndex() == byteIndex && i->BitStartIndex() == bitStart && i->BitsWidth() == width; });
}

TFeatureDigitsItem* TFeatureDigitsItems::FoundItemByDigitID(int32_t id) const
{
    return FindFirst([&](const auto* i) { return i->DigitID() == id; });
}

TFeatureDigitsItem* TFeatureDigitsItems::FoundItemByRWIndex(int rwIndex) const
{
    return FindFirst([&](const auto* i) { return i->RWIndex() == rwIndex; });
}

// The search starts behind index, and -1 or less starts at item 0. To walk all modified items,
// pass the list index of the item found last.
TFeatureDigitsItem* TFeatureDigitsItems::StepNextModifieditem(int index) const
{
    for (int i = std::max(index + 1, 0); i < Count(); ++i)
        if (GetItem(i)->Modified())
            return GetItem(i);
    return nullptr;
}

// Base holder ---------------------------------------------------------------------------------------

TBaseDevFeatureFlagsHolder::TBaseDevFeatureFlagsHolder(QObject* owner)
    : TMyComponent(owner)
{
}

TBaseDevFeatureFlagsHolder::~TBaseDevFeatureFlagsHolder() = default;

void TBaseDevFeatureFlagsHolder::SetFlag(bool& field, bool v)
{
    if (field == v)
        return;
    field = v;
    DoChanged();
}

void TBaseDevFeatureFlagsHolder::SetEnabled(bool v)
{
    if (FEnabledState == v)
        return;
    FEnabledState = v;
    FEventLinks.Notify(&TBaseEventLink::OnEnabledStateChanged, this);
    DoChanged();
}

// A count of 40 or more is ignored and the old one stays. With at most 39 bytes, the place i - 4
// in the user arrays never exceeds 34; WriteByteValue and WriteCopyByte rely on this bound and do
// not test the array size.
void TBaseDevFeatureFlagsHolder::SetByteCounts(uint16_t count)
{
    if (count < kUserFeatureBytes && count != FByteCounts)
        FByteCounts = count;
}

void TBaseDevFeatureFlagsHolder::DoChanged()
{
    FBracket.MarkChanged();
    if (!FBracket.InProgress())
        FEventLinks.Notify(&TBaseEventLink::OnChanged, this);
}

// Observers get OnValueChanged immediately for every call, also inside a bracket. The flag makes
// the outermost EndUpdate send it once more, together with OnChanged.
void TBaseDevFeatureFlagsHolder::DoValueChanged()
{
    FValueChanged = true;
    FEventLinks.Notify(&TBaseDevFeatureFlagsEventLink::OnValueChanged, this);
    DoChanged();
}

void TBaseDevFeatureFlagsHolder::BeginUpdate()
{
    FBracket.Open([this] {
        FValueChanged = false;
        FEventLinks.Notify(&TBaseEventLink::OnBeginUpdate, this);
    });
}

void TBaseDevFeatureFlagsHolder::EndUpdate()
{
    if (!FBracket.InProgress())
        return;
    // Depth and mark are read while this level still counts; after End() the depth no longer tells
    // whether it was the outermost.
    const bool last = FBracket.Depth() == 1;
    const bool any = FBracket.AnyChanged();
    FBracket.End();
    if (!last)
        return;
    // The bracket is closed by now, so these calls send OnChanged themselves. DoValueChanged
    // includes DoChanged, hence the either-or.
    if (FValueChanged)
        DoValueChanged();
    else if (any)
        DoChanged();
    FValueChanged = false;
    // DoChanged has just set the mark again, so it is cleared after the calls and not before.
    FBracket.ClearChanged();
    FEventLinks.Notify(&TBaseEventLink::OnEndUpdate, this);
}

namespace {
// out is written only on success, so a caller's default survives a failed read or a bit outside 0
// to 7.
bool BitOf(bool read, uint8_t b, int bit, bool& out)
{
    if (!read || bit < 0 || bit > 7)
        return false;
    out = (b >> bit) & 1;
    return true;
}
} // namespace

bool TBaseDevFeatureFlagsHolder::GetValue(int i, int bit, bool& out) const
{
    uint8_t b = 0;
    const bool read = ReadByteValue(i, b);
    return BitOf(read, b, bit, out);
}

bool TBaseDevFeatureFlagsHolder::GetSavedValue(int i, int bit, bool& out) const
{
    uint8_t b = 0;
    const bool read = ReadSavedByteValue(i, b);
    return BitOf(read, b, bit, out);
}

bool TBaseDevFeatureFlagsHolder::SetValue(int i, uint8_t b)
{
    uint8_t old = 0;
    const bool had = ReadByteValue(i, old);
    BeginUpdate();
    const bool ok = WriteByteValue(i, b);
    if (ok) {
        // One write can send OnValueChanged several times: from WriteByteValue, before the states
        // are recomputed, from the line below and from the outermost EndUpdate.
        UpdateStates();
        if (!had || old != b)
            DoValueChanged();
    }
    EndUpdate();
    return ok;
}

bool TBaseDevFeatureFlagsHolder::SetValue(int i, int bit, bool v)
{
    uint8_t b = 0;
    if (bit < 0 || bit > 7 || !ReadByteValue(i, b))
        return false;
    return SetValue(i, v ? uint8_t(b | (1u << bit)) : uint8_t(b & ~(1u << bit)));
}

bool TBaseDevFeatureFlagsHolder::SetSavedValue(int i, uint8_t b)
{
    BeginUpdate();
    const bool ok = WriteSavedByteValue(i, b);
    EndUpdate();
    return ok;
}

bool TBaseDevFeatureFlagsHolder::SetDefaultValue(int i, uint8_t b)
{
    BeginUpdate();
    const bool ok = WriteDefaultByteValue(i, b);
    EndUpdate();
    return ok;
}

void TBaseDevFeatureFlagsHolder::SetValueToDefault()
{
    BeginUpdate();
    CopyDefaultToValue();
    UpdateStates();
    EndUpdate();
}

void TBaseDevFeatureFlagsHolder::SetValueToSaved()
{
    BeginUpdate();
    CopySavedToValue();
    UpdateStates();
    EndUpdate();
}

void TBaseDevFeatureFlagsHolder::SetValueOkSaved()
{
    BeginUpdate();
    CopyValueToSaved();
    UpdateStates();
    EndUpdate();
}

// Two brackets in a row: unless the caller holds one open, observers get two rounds of begin and
// end.
void TBaseDevFeatureFlagsHolder::SetValueOkSavedAndDownloadedOk()
{
    SetValueOkSaved();
    SetAllByteDownloadedOk();
}

// Holder -------------------------------------------------------------------------------------------------

TDevFeatureFlagsHolder::TDevFeatureFlagsHolder(QObject* owner)
    : TBaseDevFeatureFlagsHolder(owner)
    , FFeatureFlagsBitsObj(std::make_unique<TFeatureBitsItems>(this))
    , FFeatureFlagsDigitsObj(std::make_unique<TFeatureDigitsItems>(this))
{
    TDevFeatureFlagsHolder::InitValues();
}

TDevFeatureFlagsHolder::~TDevFeatureFlagsHolder() = default;

void TDevFeatureFlagsHolder::InitValues()
{
    FFeatureFlagsValue = FDefaultFeatureFlagsValue = FSavedFeatureFlagsValue = 0;
    FUserFeatureFlagsValues.fill(0);
    FDefaultUserFeatureFlagsValues.fill(0);
    FSavedUserFeatureFlagsValues = FUserFeatureFlagsValues;
}

// Drops the download mark when the word differs. The changed state is not touched here; SetValue
// and the copy methods call UpdateStates afterwards.
void TDevFeatureFlagsHolder::SetFeatureFlagsValue(uint32_t v)
{
    if (v == FFeatureFlagsValue)
        return;
    BeginUpdate();
    SetDownloadedOk(false);
    FFeatureFlagsValue = v;
    DoValueChanged();
    EndUpdate();
}

void TDevFeatureFlagsHolder::SetSavedFeatureFlagsValue(uint32_t v)
{
    if (v == FSavedFeatureFlagsValue)
        return;
    FSavedFeatureFlagsValue = v;
    DoChanged();
}

void TDevFeatureFlagsHolder::SetDefaultFeatureFlagsValue(uint32_t v)
{
    if (v == FDefaultFeatureFlagsValue)
        return;
    FDefaultFeatureFlagsValue = v;
    DoChanged();
}

namespace {
// Replaces byte i, counted from the low end: word 0x11223344 with i 1 and b 0xAA gives 0x1122AA44.
// i must be 0 to 3, since a shift by 32 or more is undefined for this type.
uint32_t WithByte(uint32_t word, int i, uint8_t b)
{
    const int s = 8 * i;
    return (word & ~(0xFFu << s)) | (uint32_t(b) << s);
}
} // namespace

// Joins two stores into one index range: bytes 0 to 3 are cut from the word, later ones come from
// the array at i - 4. With a count of 10, index 5 reads bytes[1] and index 10 fails. lowAlways
// opens the word's four bytes even when count is smaller, so with a count of 2, index 3 fails for
// the current copy but reads for the saved and default ones. b stays untouched on failure.
bool TDevFeatureFlagsHolder::ReadCopy(int i, uint32_t word, const TUserFeaturesValuesType& bytes, int count,
                                      bool lowAlways, uint8_t& b)
{
    if (i < 0)
        return false;
    if (i < 4 && (lowAlways || i < count)) {
        b = uint8_t(word >> (8 * i));
        return true;
    }
    if (i >= 4 && i < count && i - 4 < kUserFeatureBytes) {
        b = bytes[size_t(i - 4)];
        return true;
    }
    return false;
}

bool TDevFeatureFlagsHolder::ReadByteValue(int i, uint8_t& b) const
{
    return ReadCopy(i, FFeatureFlagsValue, FUserFeatureFlagsValues, ByteCounts(), false, b);
}

bool TDevFeatureFlagsHolder::ReadSavedByteValue(int i, uint8_t& b) const
{
    return ReadCopy(i, FSavedFeatureFlagsValue, FSavedUserFeatureFlagsValues, ByteCounts(), true, b);
}

bool TDevFeatureFlagsHolder::ReadDefaultByteValue(int i, uint8_t& b) const
{
    return ReadCopy(i, FDefaultFeatureFlagsValue, FDefaultUserFeatureFlagsValues, ByteCounts(), true, b);
}

bool TDevFeatureFlagsHolder::WriteByteValue(int i, uint8_t b)
{
    if (i < 0 || i >= ByteCounts())
        return false;
    if (i < 4) {
        SetFeatureFlagsValue(WithByte(FFeatureFlagsValue, i, b));
        return true;
    }
    BeginUpdate();
    SetDownloadedOk(false);
    FUserFeatureFlagsValues[size_t(i - 4)] = b;
    DoValueChanged();
    EndUpdate();
    return true;
}

// Serves the saved and the default copy: word and bytes are the target's two stores, and setWord
// is its setter, which skips an equal word. Bytes 0 to 3 are accepted whatever the byte count,
// matching ReadCopy with lowAlways; later ones must lie below it.
bool TDevFeatureFlagsHolder::WriteCopyByte(int i, uint8_t b, uint32_t word, void (TDevFeatureFlagsHolder::*setWord)(uint32_t),
                                           TUserFeaturesValuesType& bytes)
{
    if (i >= 0 && i < 4) {
        (this->*setWord)(WithByte(word, i, b));
        return true;
    }
    if (i < 4 || i >= ByteCounts())
        return false;
    BeginUpdate();
    bytes[size_t(i - 4)] = b;
    DoValueChanged();
    EndUpdate();
    return true;
}

bool TDevFeatureFlagsHolder::WriteSavedByteValue(int i, uint8_t b)
{
    return WriteCopyByte(i, b, FSavedFeatureFlagsValue, &TDevFeatureFlagsHolder::SetSavedFeatureFlagsValue,
                         FSavedUserFeatureFlagsValues);
}

bool TDevFeatureFlagsHolder::WriteDefaultByteValue(int i, uint8_t b)
{
    return WriteCopyByte(i, b, FDefaultFeatureFlagsValue, &TDevFeatureFlagsHolder::SetDefaultFeatureFlagsValue,
                         FDefaultUserFeatureFlagsValues);
}

void TDevFeatureFlagsHolder::CopySavedToValue()
{
    BeginUpdate();
    SetFeatureFlagsValue(FSavedFeatureFlagsValue);
    FUserFeatureFlagsValues = FSavedUserFeatureFlagsValues;
    UpdateStates();
    EndUpdate();
}

void TDevFeatureFlagsHolder::CopyDefaultToValue()
{
    BeginUpdate();
    SetFeatureFlagsValue(FDefaultFeatureFlagsValue);
    FUserFeatureFlagsValues = FDefaultUserFeatureFlagsValues;
    // The changed state now tells whether the defaults differ from the saved copy.
    UpdateStates();
    EndUpdate();
}

void TDevFeatureFlagsHolder::CopyValueToSaved()
{
    BeginUpdate();
    SetSavedFeatureFlagsValue(FFeatureFlagsValue);
    FSavedUserFeatureFlagsValues = FUserFeatureFlagsValues;
    // With the current bytes saved, no item counts as modified; the download marks are left alone.
    FFeatureFlagsBitsObj->SetAllItemModifyState(false);
    FFeatureFlagsDigitsObj->SetAllItemModifyState(false);
    UpdateStates();
    EndUpdate();
}

// Compares the whole word whatever the byte count, then the user bytes below the count, stopping
// at the first difference. With a count of 6 these are array places 0 and 1.
void TDevFeatureFlagsHolder::UpdateStates()
{
    SetValid(true);
    bool changed = FSavedFeatureFlagsValue != FFeatureFlagsValue;
    for (int i = 4; i < ByteCounts() && !changed; ++i)
        changed = FUserFeatureFlagsValues[size_t(i - 4)] != FSavedUserFeatureFlagsValues[size_t(i - 4)];
    SetChangedState(changed);
}

// Visits bit items first, then digit items, and passes both as their common base so that one
// function serves both lists. Several items can lie in one byte.
template <class F>
void TDevFeatureFlagsHolder::ForItemsOfByte(int i, F f) const
{
    for (int k = 0; k < FFeatureFlagsBitsObj->Count(); ++k)
        if (FFeatureFlagsBitsObj->GetItem(k)->ByteIndex() == i)
            f(static_cast<TFeatureFlagsItem*>(FFeatureFlagsBitsObj->GetItem(k)));
    for (int k = 0; k < FFeatureFlagsDigitsObj->Count(); ++k)
        if (FFeatureFlagsDigitsObj->GetItem(k)->ByteIndex() == i)
            f(static_cast<TFeatureFlagsItem*>(FFeatureFlagsDigitsObj->GetItem(k)));
}

void TDevFeatureFlagsHolder::SetSelectedByteModifyState(int i, bool m)
{
    BeginUpdate();
    ForItemsOfByte(i, [m](TFeatureFlagsItem* item) { item->SetModified(m); });
    EndUpdate();
}

bool TDevFeatureFlagsHolder::IsSelectedByteModified(int i) const
{
    bool any = false;
    ForItemsOfByte(i, [&](TFeatureFlagsItem* item) { any = any || item->Modified(); });
    return any;
}

bool TDevFeatureFlagsHolder::IsAnyByteModified() const
{
    return FFeatureFlagsBitsObj->IsAnyItemModified() || FFeatureFlagsDigitsObj->IsAnyItemModified();
}

void TDevFeatureFlagsHolder::SetSelectedByteDownloadedOk(int i, bool d)
{
    BeginUpdate();
    ForItemsOfByte(i, [d](TFeatureFlagsItem* item) { item->SetDownloadedOk(d); });
    SetDownloadedOk(d);
    EndUpdate();
}

bool TDevFeatureFlagsHolder::IsSelectedByteDownloadedOk(int i) const
{
    bool any = false;
    ForItemsOfByte(i, [&](TFeatureFlagsItem* item) { any = any || item->DownloadedOk(); });
    return any;
}

void TDevFeatureFlagsHolder::SetAllByteDownloadedOk()
{
    BeginUpdate();
    SetDownloadedOk(true);
    FFeatureFlagsBitsObj->SetAllItemDownloadedOkState(true);
    FFeatureFlagsDigitsObj->SetAllItemDownloadedOkState(true);
    EndUpdate();
}

bool TDevFeatureFlagsHolder::IsAllByteDownlowdedOk() const
{
    // IsAllItemDownloadedOk() is false for an empty list, so an empty one is accepted here first;
    // a holder without items answers true.
    const auto done = [](const auto& list) { return list.Count() == 0 || list.IsAllItemDownloadedOk(); };
    return done(*FFeatureFlagsBitsObj) && done(*FFeatureFlagsDigitsObj);
}
