/*
 * Stores status bytes and tells the registered links when something changes. Setters compare
 * before they store, and a real change goes to DoChanged, which notifies at once or, inside
 * BeginUpdate and EndUpdate, leaves a mark that EndUpdate turns into a single notification. Bytes
 * are reached through the virtual ReadByteValue and WriteByteValue, which check the range; the
 * numbered accessors first map their number to a byte index.
 */
#include "hart/AdditionalStatusHolders.h"

#include <QDebug>

// Bit k lands in element k, so 0x05 gives true at 0 and 2 only.
TTransAddST_BoolArray ByteToBoolArray(uint8_t value)
{
    TTransAddST_BoolArray bits {};
    for (int k = 0; k < 8; ++k)
        bits[size_t(k)] = (value >> k) & 1;
    return bits;
}

static void ByteIndexOutOfRange()
{
    qWarning().noquote() << "\"ByteIndex\" out of range!";
}

// Base holder -----------------------------------------------------------------

TBaseStatusAndErrorHolder::TBaseStatusAndErrorHolder(QObject* owner)
    : TComponent(owner)
{
}

void TBaseStatusAndErrorHolder::BeginUpdate()
{
    FBracket.Open([this] { DoBeginUpdate(); });
}

void TBaseStatusAndErrorHolder::EndUpdate()
{
    if (!FBracket.End())
        return;
    DoEndUpdate();
    if (FBracket.AnyChanged())
        DoChanged();
    // Cleared last, because DoChanged above sets the mark again.
    FBracket.ClearChanged();
}

void TBaseStatusAndErrorHolder::DoBeginUpdate()
{
    FEventLinks.Notify(&TBaseEventLink::OnBeginUpdate, this);
}

void TBaseStatusAndErrorHolder::DoEndUpdate()
{
    FEventLinks.Notify(&TBaseEventLink::OnEndUpdate, this);
}

void TBaseStatusAndErrorHolder::DoChanged()
{
    FBracket.MarkChanged();
    if (!FBracket.InProgress())
        FEventLinks.Notify(&TBaseEventLink::OnChanged, this);
}

bool TBaseStatusAndErrorHolder::GetValue(int byteIndex, int bitIndex, bool& value) const
{
    uint8_t b = 0;
    // An index out of either range returns false and leaves value as the caller had it.
    if (bitIndex < 0 || bitIndex > 7 || !ReadByteValue(byteIndex, b))
        return false;
    value = (b >> bitIndex) & 1;
    return true;
}

uint8_t TBaseStatusAndErrorHolder::GetByteValue(int byteIndex) const
{
    uint8_t b = 0;
    return ReadByteValue(byteIndex, b) ? b : 0;
}

// The count rises by one for each accepted write, whatever the index, so bytes are meant to come
// in order from 0 after InitValues. The bracket joins the byte and count changes into one
// notification.
bool TBaseStatusAndErrorHolder::SetValueAndIncUsedByteNum(int byteIndex, uint8_t value)
{
    BeginUpdate();
    const bool ok = WriteByteValue(byteIndex, value);
    if (ok)
        SetUsedByteNum(uint8_t(FUsesByteNum + 1));
    EndUpdate();
    return ok;
}

void TBaseStatusAndErrorHolder::SetUsedByteNum(uint8_t value)
{
    if (FUsesByteNum == value)
        return;
    FUsesByteNum = value;
    DoChanged();
}

void TBaseStatusAndErrorHolder::SetValidState(bool value)
{
    if (FValid == value)
        return;
    FValid = value;
    DoChanged();
}

void TBaseStatusAndErrorHolder::SetUsedOn(bool value)
{
    if (FUsedOn == value)
        return;
    FUsedOn = value;
    DoChanged();
}

void TBaseStatusAndErrorHolder::InitValues()
{
    SetUsedByteNum(0);
}

void TBaseStatusAndErrorHolder::StoreByte(uint8_t& field, uint8_t value)
{
    if (field == value)
        return;
    field = value;
    DoChanged();
}

// The count, valid and used-on fields are copied without a notification; only bytes that differ
// raise one each, unless dest is inside a bracket. Bytes past the used count keep their old value
// in dest.
bool TBaseStatusAndErrorHolder::AssignTo(TPersistent* dest) const
{
    auto* d = dynamic_cast<TBaseStatusAndErrorHolder*>(dest);
    if (!d)
        return TComponent::AssignTo(dest);
    d->FUsesByteNum = FUsesByteNum;
    d->FValid = FValid;
    d->FUsedOn = FUsedOn;
    for (int i = 0; i < FUsesByteNum; ++i)
        d->WriteByteValue(i, GetByteValue(i));
    return true;
}

// Byte storage ----------------------------------------------------------------

bool TAdditionalStatusBytesHolder::WriteByteValue(int byteIndex, uint8_t value)
{
    if (byteIndex < 0 || byteIndex >= kAdditionalStatusMaxBytes)
        return false;
    StoreByte(FBytes[size_t(byteIndex)], value);
    return true;
}

bool TAdditionalStatusBytesHolder::ReadByteValue(int byteIndex, uint8_t& value) const
{
    if (byteIndex < 0 || byteIndex >= kAdditionalStatusMaxBytes)
        return false;
    value = FBytes[size_t(byteIndex)];
    return true;
}

// Each byte that was not 0 notifies by itself; open a bracket around the call to get one. The
// valid and used-on flags stay as they are.
void TAdditionalStatusBytesHolder::InitValues()
{
    TBaseStatusAndErrorHolder::InitValues();
    for (int i = 0; i < kAdditionalStatusMaxBytes; ++i)
        WriteByteValue(i, 0);
}

// 5 stays 5, 6 becomes 14 and 16 becomes 24; bytes 6-13 between them have accessors of their own.
int TAdditionalStatusBytesHolder::DeviceSpecificByteIndex(int n)
{
    if (n < 0 || n > 16)
        return -1;
    return n < 6 ? n : n + 8;
}

uint8_t TAdditionalStatusBytesHolder::ReadMapped(int byteIndex) const
{
    if (byteIndex < 0) {
        ByteIndexOutOfRange();
        return 0;
    }
    return At(byteIndex);
}

void TAdditionalStatusBytesHolder::WriteMapped(int byteIndex, uint8_t value)
{
    if (byteIndex < 0) {
        ByteIndexOutOfRange();
        return;
    }
    WriteByteValue(byteIndex, value);
}

// Below revision 7 --------------------------------------------------------------

uint32_t TAdditionalTransmitterStatusAndError::Segment(int first) const
{
    // Bytes 0x01, 0x02, 0x03 from first on give 0x030201.
    return uint32_t(At(first)) | uint32_t(At(first + 1)) << 8 | uint32_t(At(first + 2)) << 16;
}

// Bits 24-31 of value are dropped, and the bracket makes three byte changes one notification.
void TAdditionalTransmitterStatusAndError::SetSegment(int first, uint32_t value)
{
    BeginUpdate();
    for (int k = 0; k < 3; ++k)
        WriteByteValue(first + k, uint8_t(value >> (8 * k)));
    EndUpdate();
}

// Revision 7 and above ----------------------------------------------------------

int TAdditionalDevStatusAndErrorHV7::StandardizedByteIndex(int n)
{
    // Bytes 10 and 13 are skipped because they hold the analog channel flags.
    static constexpr int kIndex[4] = { 8, 9, 11, 12 };
    return n >= 0 && n <= 3 ? kIndex[n] : -1;
}

