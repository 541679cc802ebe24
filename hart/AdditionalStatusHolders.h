/*
 * Keeps up to 25 status bytes in one flat array and lays named views over it. The base class holds
 * the used count, the flags, the update bracket and the links; the storage class adds the bytes,
 * and the two revision classes only map names and numbers to byte indexes. A reply is taken in by
 * resetting with InitValues and then feeding bytes through SetValueAndIncUsedByteNum, so that the
 * use queries know how far the data reached. Bit records are copies made on request and don't
 * follow later changes.
 */
#pragma once
// Holders of the command-48 additional status bytes: one class for devices
// below HART revision 7, one from revision 7 on.
#include "core/BaseEventLink.h"
#include "core/MyBaseComp.h"
#include "core/UpdateBracket.h"

#include <array>
#include <cstdint>

// Sizes the array and bounds the byte access. The device-specific numbering ends at index 24, so a
// change here must go together with DeviceSpecificByteIndex.
constexpr int kAdditionalStatusMaxBytes = 25;

// A type of its own, so that only links meant for these holders can be registered with them.
class TAdditionalTransStatusErrorEventLink : public TBaseEventLink {
public:
    using TBaseEventLink::TBaseEventLink;
};

using TTransAddST_BoolArray = std::array<bool, 8>;
TTransAddST_BoolArray ByteToBoolArray(uint8_t value);

// A status byte with its eight bits (bit 0 first).
struct TDevAddST_BitRecord {
    // ByteValue and Bits are separate copies of the same byte; whoever fills a record must set
    // both, as the Bits template of the revision 7 class does.
    uint8_t ByteValue = 0;
    TTransAddST_BoolArray Bits {};
    // The index is not checked and must be 0-7.
    bool Bit(int i) const { return Bits[size_t(i)]; }
};

// Read from byte 6. A value of 0x09 means MaintenanceRequired and Failure. Bits 6 and 7 have no
// name here but can still be read with Bit.
struct TDevAddST_ExtendedDevStatus : TDevAddST_BitRecord {
    bool MaintenanceRequired() const { return Bit(0); }
    bool DeviceVariableAlert() const { return Bit(1); }
    bool CriticalPowerFailure() const { return Bit(2); }
    bool Failure() const { return Bit(3); }
    bool OutOfSpecification() const { return Bit(4); }
    bool FunctionCheck() const { return Bit(5); }
};
// Read from byte 8; all eight bits are named.
struct TDevAddST_StandardizedStatus0 : TDevAddST_BitRecord {
    bool DeviceVariableSimulationActive() const { return Bit(0); }
    bool NonVolatileMemoryDefect() const { return Bit(1); }
    bool VolatileMemoryDefect() const { return Bit(2); }
    bool WatchdogResetExecuted() const { return Bit(3); }
    bool PowerSupplyConditionsOutOfRange() const { return Bit(4); }
    bool EnviromentalConditionsOutOfRange() const { return Bit(5); }
    bool ElectronicDefect() const { return Bit(6); }
    bool DeviceCondfigurationLocked() const { return Bit(7); }
};
struct TDevAddST_StandardizedStatus1 : TDevAddST_BitRecord {
    bool StatusSimulationActive() const { return Bit(0); }
    bool DiscreteVariableSimulationActive() const { return Bit(1); }
    bool EventNotificationOverflow() const { return Bit(2); }
    bool BatteryOrPowerSupplyNeedsMaintenance() const { return Bit(3); }
};
// Read from byte 11, not 10, since the analog channel flags stand between the standardized bytes.
struct TDevAddST_StandardizedStatus2 : TDevAddST_BitRecord {
    bool SubDeviceListChanged() const { return Bit(0); }
    bool DuplicateMasterDetected() const { return Bit(1); }
    bool SubDeviceMismatch() const { return Bit(2); }
    bool SubDeviceWithDuplicateIDsFound() const { return Bit(3); }
    bool StaleDataNotice() const { return Bit(4); }
};
// Read from byte 12.
struct TDevAddST_StandardizedStatus3 : TDevAddST_BitRecord {
    bool CapacityDenied() const { return Bit(0); }
    bool Reserved() const { return Bit(1); }
    bool BandwidthAllocationPending() const { return Bit(2); }
    bool BlockTransferPending() const { return Bit(3); }
    bool RadioFailure() const { return Bit(4); }
};
// Read from byte 10, one bit per channel, starting with the secondary one.
struct TDevAddST_AnalogChannelSaturated : TDevAddST_BitRecord {
    bool SecondaryAnalogChannelSaturated() const { return Bit(0); }
    bool TertiaryAnalogChannelSaturated() const { return Bit(1); }
    bool QuatemaryAnalogChannelSaturated() const { return Bit(2); }
    bool QuinaryAnalogChannelSaturated() const { return Bit(3); }
};
// Read from byte 13, with the same bit order as the saturated flags.
struct TDevAddST_AnalogChannelFixed : TDevAddST_BitRecord {
    bool SecondaryAnalogChannelFixed() const { return Bit(0); }
    bool TertiaryAnalogChannelFixed() const { return Bit(1); }
    bool QuatemaryAnalogChannelFixed() const { return Bit(2); }
    bool QuinaryAnalogChannelFixed() const { return Bit(3); }
};

// Works without knowing where the bytes are kept: a descendant supplies ReadByteValue and
// WriteByteValue, and everything here is built on them. A descendant's writer must go through
// StoreByte, or links will not hear of the change.
class TBaseStatusAndErrorHolder : public TComponent {
public:
    explicit TBaseStatusAndErrorHolder(QObject* owner = nullptr);

    // Each BeginUpdate needs its EndUpdate; while the bracket is open, changes are marked but
    // OnChanged is held back.
    void BeginUpdate();
    void EndUpdate();
    bool IsUpdatingProgress() const { return FBracket.InProgress(); }

    bool GetValue(int byteIndex, uint8_t& value) const { return ReadByteValue(byteIndex, value); }
    // Leaves the used count alone, so a byte written this way can still count as unused. False
    // means the index was refused; writing the value already there returns true.
    bool SetValue(int byteIndex, uint8_t value) { return WriteByteValue(byteIndex, value); }
    bool GetValue(int byteIndex, int bitIndex, bool& value) const;
    // Gives 0 for an index out of range, the same as for a stored 0; GetValue tells the two apart.
    uint8_t GetByteValue(int byteIndex) const;
    bool SetValueAndIncUsedByteNum(int byteIndex, uint8_t value);
    // Rests on the used count alone; neither Valid nor UsedOn plays a part.
    bool GetUsedOnEnabledValue(int byteIndex) const { return IsByteUsed(byteIndex); }

    uint8_t UsedByteNum() const { return FUsesByteNum; }
    void SetUsedByteNum(uint8_t value);
    bool Valid() const { return FValid; }
    // Set by the caller; no write or reset in this class changes it.
    void SetValidState(bool value);
    bool UsedOn() const { return FUsedOn; }
    void SetUsedOn(bool value);

    void RegisterLink(TAdditionalTransStatusErrorEventLink* link) { FEventLinks.Add(link); }
    void UnRegisterLink(TAdditionalTransStatusErrorEventLink* link) { FEventLinks.Remove(link); }

    // Must return false for an index it doesn't hold, since SetValueAndIncUsedByteNum raises the
    // count only on true.
    virtual bool WriteByteValue(int byteIndex, uint8_t value) = 0;
    virtual bool ReadByteValue(int byteIndex, uint8_t& value) const = 0;
    // Used bytes form one run from 0: a count of 8 makes 0-7 used and 8 not.
    virtual bool IsByteUsed(int byteIndex) const { return byteIndex >= 0 && byteIndex < FUsesByteNum; }
    virtual void InitValues();

protected:
    // Overrides of these three must call the base version, or the links miss the event.
    virtual void DoBeginUpdate();
    virtual void DoEndUpdate();
    virtual void DoChanged();
    bool AssignTo(TPersistent* dest) const override;
    // Byte writers of descendants: store a changed byte and notify.
    void StoreByte(uint8_t& field, uint8_t value);

private:
    TUpdateBracket FBracket;
    TEventLinkList<TAdditionalTransStatusErrorEventLink> FEventLinks;
    // Number of leading bytes taken as used; it is not limited to the size of the storage.
    uint8_t FUsesByteNum = 0;
    bool FValid = false;
    bool FUsedOn = false;
};

// Shared storage of the 25 bytes; the two revisions name them differently.
class TAdditionalStatusBytesHolder : public TBaseStatusAndErrorHolder {
public:
    using TBaseStatusAndErrorHolder::TBaseStatusAndErrorHolder;
    // Returns false outside 0-24 and stores nothing.
    bool WriteByteValue(int byteIndex, uint8_t value) override;
    bool ReadByteValue(int byteIndex, uint8_t& value) const override;
    void InitValues() override;

protected:
    // Device-specific bytes numbered 0-16: bytes 0-5 then 14-24; -1 beyond.
    static int DeviceSpecificByteIndex(int n);
    // No range check, so it is only for fixed indexes or ones already mapped.
    uint8_t At(int byteIndex) const { return FBytes[size_t(byteIndex)]; }
    // Accessors by a mapped index: -1 logs the range error.
    uint8_t ReadMapped(int byteIndex) const;
    // On -1 nothing is stored and no link is notified.
    void WriteMapped(int byteIndex, uint8_t value);
    // Unlike the mapped read and write, an index of -1 gives a quiet false without a log entry.
    bool UsedMapped(int byteIndex) const { return byteIndex >= 0 && Used(byteIndex); }
    bool Used(int byteIndex) const { return IsByteUsed(byteIndex); }
    std::array<uint8_t, kAdditionalStatusMaxBytes> FBytes {};
};

// Below HART revision 7. Indexed accessors out of range log "ByteIndex" out of
// range! and return 0 / do nothing.
class TAdditionalTransmitterStatusAndError : public TAdditionalStatusBytesHolder {
public:
    using TAdditionalStatusBytesHolder::TAdditionalStatusBytesHolder;

    // n is the device-specific number, not the byte index: 6 reads byte 14, and 17 is out of
    // range.
    uint8_t GetStatusByteIndex(int n) const { return ReadMapped(DeviceSpecificByteIndex(n)); }
    void SetStatusByteIndex(int n, uint8_t value) { WriteMapped(DeviceSpecificByteIndex(n), value); }
    bool GetStatusByteUseEnabled(int n) const { return UsedMapped(DeviceSpecificByteIndex(n)); }

    uint8_t OperatingMode1() const { return At(6); }
    void SetOperatingMode1(uint8_t value) { WriteByteValue(6, value); }
    uint8_t OperatingMode2() const { return At(7); }
    void SetOperatingMode2(uint8_t value) { WriteByteValue(7, value); }
    // Bytes 8-10 and 11-13, the first byte least significant.
    uint32_t AnalogOutputSaturated() const { return Segment(8); }
    // Only the low 24 bits are kept, and links hear of the three bytes as one change.
    void SetAnalogOutputSaturated(uint32_t value) { SetSegment(8, value); }
    uint32_t AnalogOutputFixed() const { return Segment(11); }
    void SetAnalogOutputFixed(uint32_t value) { SetSegment(11, value); }
    bool UseEnabledOperatingMode1() const { return Used(6); }
    bool UseEnabledOperatingMode2() const { return Used(7); }
    // Tests the first byte of the segment, so it turns true once the used count reaches 9; the
    // fixed flags below need 12.
    bool UseEnabledAnalogOutputSaturated() const { return Used(8); }
    bool UseEnabledAnalogOutputFixed() const { return Used(11); }

private:
    uint32_t Segment(int first) const;
    void SetSegment(int first, uint32_t value);
};

// HART revision 7 and above.
class TAdditionalDevStatusAndErrorHV7 : public TAdditionalStatusBytesHolder {
public:
    using TAdditionalStatusBytesHolder::TAdditionalStatusBytesHolder;

    // Uses the same numbering as the class for lower revisions, so device-specific bytes sit at
    // the same place in both.
    uint8_t GetDevStatusByteIndex(int n) const { return ReadMapped(DeviceSpecificByteIndex(n)); }
    void SetDevStatusByteIndex(int n, uint8_t value) { WriteMapped(DeviceSpecificByteIndex(n), value); }
    bool GetDevStatusByteIndexUseEnabled(int n) const { return UsedMapped(DeviceSpecificByteIndex(n)); }
    // Numbers 0-3 stand for bytes 8, 9, 11 and 12; any other number logs the range error and reads
    // 0.
    uint8_t GetDevStandardizedStatusByteIndex(int n) const { return ReadMapped(StandardizedByteIndex(n)); }
    void SetDevStandardizedStatusByteIndex(int n, uint8_t value) { WriteMapped(StandardizedByteIndex(n), value); }
    bool GetDevStandardizedStatusByteIndexUseEnabled(int n) const { return UsedMapped(StandardizedByteIndex(n)); }

    uint8_t DeviceExtendedStatus() const { return At(6); }
    void SetDeviceExtendedStatus(uint8_t value) { WriteByteValue(6, value); }
    uint8_t DeviceOperatingMode() const { return At(7); }
    void SetDeviceOperatingMode(uint8_t value) { WriteByteValue(7, value); }
    uint8_t DeviceAnalogChannelSaturated() const { return At(10); }
    void SetDeviceAnalogChannelSaturated(uint8_t value) { WriteByteValue(10, value); }
    uint8_t DeviceAnalogChannelFixed() const { return At(13); }
    void SetDeviceAnalogChannelFixed(uint8_t value) { WriteByteValue(13, value); }

    // These records are built whether or not the byte counts as used, so an unused byte that was
    // reset reads as all bits false. Ask IsByteUsed first when that matters.
    TDevAddST_ExtendedDevStatus ExtendedStatus() const { return Bits<TDevAddST_ExtendedDevStatus>(6); }
    TDevAddST_StandardizedStatus0 StandardizedStatus0() const { return Bits<TDevAddST_StandardizedStatus0>(8); }
    TDevAddST_StandardizedStatus2 StandardizedStatus2() const { return Bits<TDevAddST_StandardizedStatus2>(11); }
    TDevAddST_StandardizedStatus3 StandardizedStatus3() const { return Bits<TDevAddST_StandardizedStatus3>(12); }
    TDevAddST_AnalogChannelSaturated AnalogChannelSaturated() const { return Bits<TDevAddST_AnalogChannelSaturated>(10); }
    TDevAddST_AnalogChannelFixed AnalogChannelFixed() const { return Bits<TDevAddST_AnalogChannelFixed>(13); }

private:
    // Returns -1 outside 0-3, which the mapped accessors turn into a log entry or a false.
    static int StandardizedByteIndex(int n);
    template <class TRec>
    TRec Bits(int byteIndex) const
    {
        // TRec must derive from TDevAddST_BitRecord and adds only names for the bits; byteIndex
        // goes unchecked to At, so callers pass constants.
        TRec r;
        r.ByteValue = At(byteIndex);
        r.Bits = ByteToBoolArray(r.ByteValue);
        return r;
    }
};
