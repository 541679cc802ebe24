// Builders and decoders of the universal and common-practice commands.
#include "hart/HARTGeneric.h"

#include <QDate>

namespace {

// Packed text puts four characters into three bytes: the tag takes 6 bytes, the descriptor 12 and
// the message 24. The long tag is sent unpacked, one byte per character.
constexpr int kTagChars = 8, kDescriptorChars = 16, kMessageChars = 32, kLongTagChars = 32;
// How the log names the device variable a request names.
constexpr const char* kEchoVariable = "variable %d";

// Padding or cutting first gives the field its fixed length whatever the caller passes. The buffer
// holds the longest packed text, 32 characters in 24 bytes.
void PutPacked(THART_Generic& engine, const QString& text, int chars)
{
    uint8_t packed[24];
    const int n = StrToPackedASCII(THART_Generic::PadOrCutWithSpaces(text, chars), packed, int(sizeof packed));
    engine.PutNByte(packed, n);
}

// One device variable as a reply carries it; commands without class, status or
// time stamp give 0, and only command 9 refreshes the update time.
struct TSlotReading {
    uint8_t code = 0, cls = 0, unit = 0, status = 0;
    QString unitText;
    float value = 0;
    uint32_t stamp = 0;
    const TDateTime* updated = nullptr;
};

// Writes one reading inside a single update bracket. The slot is enabled here, which is what marks
// it as filled after Process_RDTRANSMVARS has disabled the whole list.
void StoreSlotReading(TDevSlotItem& slot, const TSlotReading& r)
{
    slot.BeginUpdate();
    slot.SetVariableCode(r.code);
    slot.SetVariableClass(r.cls);
    slot.SetVariableUnitCode(r.unit);
    slot.SetVariableUnitStr(r.unitText);
    slot.SetVariableValue(r.value);
    slot.SetVariableStatus(r.status);
    slot.SetTimeStamp(r.stamp);
    if (r.updated)
        slot.SetLastUpdateTime(*r.updated);
    slot.SetEnabled(true);
    slot.EndUpdate();
}

} // namespace

// A decoder's bool becomes 1 for an accepted reply and 0 for a refused one; kNoDecoder marks a
// command without a decoder. Some decoders depend on what the builder stored, such as the counts
// for commands 9 and 33 and the current for command 40, so a reply must be decoded before the same
// command is built again with other values.
int THART_Generic::DecodeReply(uint16_t cmd)
{
    switch (cmd) {
    case 0: return Process_RDUNIQUEID();
    case 1: return Process_RDPRIMARYVARIABLE();
    case 2: return Process_RDCURRPERC();
    case 3: return Process_RDCURRANDFOURDVAR();
    case 6: return Process_WRPOLLADDR();
    case 8: return Process_ReadDynamicVariableClassifications();
    case 9: return Process_ReadDeviceVariablesWithStatus();
    case 11: return Process_RDUNIQUEIDWITHTAG();
    case 12: return Process_RDMESSAGE();
    case 13: return Process_RDTAGDESCDATE();
    case 14: return Process_RDPVSENSORINFO();
    case 15: return Process_RDPVOUTPUTINFO();
    case 16: return Process_RDFINALASSNUM();
    case 17: return Process_WRMESSAGE();
    case 18: return Process_WRTAGDESCDATE();
    case 19: return Process_WRFINALASSNUM();
    case 20: return Process_ReadLongTag();
    case 21: return Process_ReadUniqueIDWithLongTag();
    case 22: return Process_WriteLongTag();
    case 33: return Process_RDTRANSMVARS();
    case 34: return Process_WRDAMPINGVALUE();
    case 35: return Process_WRPVRANGEVALUE();
    case 36: return Process_SETUPPERRANGEVALUE();
    case 37: return Process_SETLOWERRANGEVALUE();
    case 38: return Process_RESETCONFCHFLAG();
    case 39: return Process_EEPROM_CONTROL();
    case 40: return Process_ENTEREXITFIXCURR();
    case 42: return Process_MASTERRESET();
    case 43: return Process_SETPRIMARYVARIABLEZERO();
    case 44: return Process_WRPRIMARYVARUNITS();
    case 45: return Process_TRIMDACZERO();
    case 46: return Process_TRIMDACGAIN();
    case 48: return Process_READADDITIONALTRANSMITTERSTATUS();
    case 49: return Process_WRPVSENSORSERIALNUMBER();
    case 50: return Process_RDDYNAMICVARASSIGN();
    case 51: return Process_WRDYNAMICVARASSIGN();
    case 53: return Process_WRTRANSMITTERVARUNITS();
    case 54: return Process_RDTRANSMITTERVARINFO();
    case 59: return Process_WRNUMBEROFRESPONSEPREMABLES();
    default: return kNoDecoder;
    }
}

// Builders ----------------------------------------------------------------------------

bool THART_Generic::RdUniqueID(uint8_t pollingAddress)
{
    // The long address comes from the reply to this command, hence the short frame. Address and
    // flags are cleared before sending, so an address that does not answer leaves
    // FReadCmd000SuccessfullOk false and the batch skips its identity reads.
    FLaddress.Clear();
    FReadCmd000SuccessfullOk = FReadCmd000TagDateRdSuccessfull = FReadCmd000MsgRdSuccessfull = false;
    BeginShortSlaveFrame(pollingAddress, 0);
    return EndShortSlaveFrame();
}

bool THART_Generic::RdPrimaryVariable() { return BuildLongFrame(1); }
bool THART_Generic::RdCurrentPercentOfRange() { return BuildLongFrame(2); }
bool THART_Generic::RdCurrAndFourDVar() { return BuildLongFrame(3); }

bool THART_Generic::WrPollAddr() { return WrPollAddr(FDeviceIdentificationData->ShortAddress()); }

bool THART_Generic::WrPollAddr(uint8_t address)
{
    // Address 0 goes out as the bytes 0 and 1, address 5 as 5 and 0. Below revision 7 only the
    // address byte is sent.
    return BuildLongFrame(6, [this, address] {
        Put8bit(address);
        if (IsHARTRev7OrAbove())
            Put8bit(address == 0 ? 1 : 0); // the loop current follows the address, as the answer will say
    });
}

bool THART_Generic::ReadDeviceVariablesWithStatus(uint8_t count, const std::array<uint8_t, 8>& slotCodes)
{
    // The limit matches the eight entries of the array. Resetting FOutgoingIndex on refusal leaves
    // no earlier request in the outgoing buffer.
    if (count == 0 || count > 8) {
        FOutgoingIndex = 0;
        return false;
    }
    return BuildLongFrame(9, [&] {
        // The reply is measured and split by this count, so it must match the codes sent. The
        // echoed codes are expected at offsets 3, 11, 19 and so on, eight bytes apart.
        FRequestedByteCntAtRdDevVarWStatus = count;
        PutNByte(slotCodes.data(), count);
        // Each slot of the reply names its variable, behind the extended status byte.
        for (int i = 0; i < count; ++i)
            ExpectReplyEcho(3 + 8 * i, slotCodes[size_t(i)], kEchoVariable);
    });
}

bool THART_Generic::RdMessage() { return BuildLongFrame(12); }
bool THART_Generic::RdTagDescDate() { return BuildLongFrame(13); }
bool THART_Generic::RdPVSensorInfo() { return BuildLongFrame(14); }
bool THART_Generic::RdPVOutputInfo() { return BuildLongFrame(15); }
bool THART_Generic::RdFinallAssNum() { return BuildLongFrame(16); }

bool THART_Generic::WrMessage() { return WrMessage(Message()); }

bool THART_Generic::WrMessage(const QString& message)
{
    return BuildLongFrame(17, [this, &message] { PutPacked(*this, message, kMessageChars); });
}

// The invalid QDate makes the overload fall back to the stored date.
bool THART_Generic::WrTagDescDate() { return WrTagDescDate(Tag(), Descriptor(), QDate()); }

bool THART_Generic::WrTagDescDate(const QString& tag, const QString& descriptor, const QDate& aDate)
{
    const TDeviceIdentData& id = *FDeviceIdentificationData;
    // A valid argument wins over the stored date. If the stored one is invalid too, the year below
    // becomes 0 and the date goes out as zeros.
    const QDate date = aDate.isValid() ? aDate : QDate(id.GetDateYear(), id.GetDateMonth(), id.GetDateDay());
    return BuildLongFrame(18, [&] {
        PutPacked(*this, tag, kTagChars);
        PutPacked(*this, descriptor, kDescriptorChars);
        const int year = date.isValid() ? date.year() : 0;
        // A date outside what one byte of years can carry goes as zeros.
        if (year >= 1900 && year <= 1900 + 255) {
            Put8bit(uint8_t(date.day()));
            Put8bit(uint8_t(date.month()));
            // 2024 is sent as 124; the last year that fits is 2155, sent as 255.
            Put8bit(uint8_t(year - 1900));
        } else {
            // Three zero bytes keep the date field's length, so the request stays at 21 data
            // bytes: 6 for the tag, 12 for the descriptor and 3 for the date. SetDateFromReply
            // turns such zeros into 1 January 1900 when they are read back.
            Put24bit(0);
        }
    });
}

bool THART_Generic::WrFinallAssNum() { return WrFinallAssNum(FinalAssemblyNumber()); }

bool THART_Generic::WrFinallAssNum(uint32_t number)
{
    // The number travels in three bytes, so the largest value the field can carry is 16777215.
    return BuildLongFrame(19, [this, number] { Put24bit(number); });
}

bool THART_Generic::ReadLongTag() { return BuildLongFrame(20); }

bool THART_Generic::WriteLongTag() { return WriteLongTag(FDeviceIdentificationData->LongTag()); }

bool THART_Generic::WriteLongTag(const QString& longTag)
{
    return BuildLongFrame(22, [&] {
        // Filled with zeros rather than spaces, to the full 32 characters; Process_ReadLongTag
        // strips trailing zeros again.
        const QString tag = PadOrCutWithZeros(longTag, kLongTagChars);
        for (QChar ch : tag)
            Put8bit(uint8_t(ch.unicode()));
    });
}

bool THART_Generic::RDTransVars(uint8_t count, const std::array<uint8_t, 4>& codes)
{
    // More than four would size the slot list beyond what the reply can fill.
    if (count == 0 || count > 4) {
        FOutgoingIndex = 0;
        return false;
    }
    return BuildLongFrame(33, [&] {
        // Sizes the slot list when the reply is decoded. Each variable takes six reply bytes, so
        // the echoed codes are expected at offsets 2, 8, 14 and 20.
        FRequestedByteCntAtCmd33 = count;
        PutNByte(codes.data(), count);
        for (int i = 0; i < count; ++i)
            ExpectReplyEcho(2 + 6 * i, codes[size_t(i)], kEchoVariable);
    });
}

bool THART_Generic::WrDampingvalue()
{
    // Sends the value last set or read. The reply then overwrites FDamping, so the field ends up
    // with what the device reports.
    return BuildLongFrame(34, [this] { PutFloat(FDamping); });
}

bool THART_Generic::WrPVRangeValue()
{
    // Unit, upper and lower value, in the order in which Process_WRPVRANGEVALUE reads them back at
    // offsets 2, 3 and 7.
    return BuildLongFrame(35, [this] {
        Put8bit(FPVRangeValue.RangeUnitCode);
        PutFloat(FPVRangeValue.Upper);
        PutFloat(FPVRangeValue.Lower);
    });
}

bool THART_Generic::SetupUpperRangeValue() { return BuildLongFrame(36); }
bool THART_Generic::SetupLowerRangeValue() { return BuildLongFrame(37); }

bool THART_Generic::ResetConfigChangedFlag(uint16_t counter)
{
    // From revision 7 on the request carries the change counter; for older devices the argument is
    // ignored and the frame has no data.
    return BuildLongFrame(38, [this, counter] {
        if (IsHARTRev7OrAbove())
            Put16bit(counter);
    });
}

bool THART_Generic::EEPROM_Control(uint8_t controlCode)
{
    return BuildLongFrame(39, [this, controlCode] { Put8bit(controlCode); });
}

bool THART_Generic::EnterExitFixCurrentMode(float mA)
{
    return BuildLongFrame(40, [this, mA] {
        // Kept until the reply arrives, because the decoder compares the requested current with
        // the returned one to tell whether the fixed mode was left.
        FFixedCurrentModeValue = mA;
        PutFloat(mA);
    });
}

bool THART_Generic::PerformMasterReset() { return BuildLongFrame(42); }
bool THART_Generic::SetPrimaryVariableZero() { return BuildLongFrame(43); }

bool THART_Generic::WrPrimaryVariableUnits(uint8_t unitCode)
{
    return BuildLongFrame(44, [this, unitCode] { Put8bit(unitCode); });
}

bool THART_Generic::TrimDACZero(float mA)
{
    return BuildLongFrame(45, [this, mA] { PutFloat(mA); });
}

bool THART_Generic::TrimDACGain(float mA)
{
    return BuildLongFrame(46, [this, mA] { PutFloat(mA); });
}

bool THART_Generic::ReadAdditionalTransmitteStatus(uint8_t byteCount)
{
    // Sends back the status bytes already held. A byte that GetValue cannot supply is left out, so
    // the request may be shorter than byteCount, and a count of 0 sends no data.
    return BuildLongFrame(48, [this, byteCount] {
        for (int i = 0; i < byteCount; ++i) {
            uint8_t b = 0;
            if (FAdditionalTransmitterStatus->GetValue(i, b))
                Put8bit(b);
        }
    });
}

bool THART_Generic::WrPVSensorSerialNumber(uint32_t serial)
{
    return BuildLongFrame(49, [this, serial] { Put24bit(serial); });
}

bool THART_Generic::RdDynamicVarAssign() { return BuildLongFrame(50); }

bool THART_Generic::WrDynamicVarAssign()
{
    // The count comes from SetDynamicVarAssign or from the reply to command 50. While it is 0
    // there is no assignment to write.
    if (FDynamicVariableAssigmentsByteNum == 0) {
        FOutgoingIndex = 0;
        return false;
    }
    return BuildLongFrame(51, [this] {
        const uint8_t codes[4] = { FDynamicVariableAssigments.PV_VarCode, FDynamicVariableAssigments.SV_VarCode,
            FDynamicVariableAssigments.TV_VarCode, FDynamicVariableAssigments.TH_VarCode };
        // The count decides how many codes go out: 2 sends only the PV and SV codes. The limit of
        // 4 keeps the read inside the array.
        PutNByte(codes, std::min<int>(FDynamicVariableAssigmentsByteNum, 4));
    });
}

bool THART_Generic::WrTransmitterVarUnits(uint8_t variableCode, uint8_t unitCode)
{
    return BuildLongFrame(53, [=, this] {
        // Remembers which variable the request concerns. The reply must name the same one in its
        // first byte behind the two status bytes, at offset 2.
        FLastRDWRIndex = variableCode;
        Put8bit(variableCode);
        Put8bit(unitCode);
        ExpectReplyEcho(2, variableCode, kEchoVariable);
    });
}

bool THART_Generic::RdTransmitterVarInfo(uint8_t variableCode)
{
    return BuildLongFrame(54, [this, variableCode] {
        Put8bit(variableCode);
        ExpectReplyEcho(2, variableCode, kEchoVariable);
    });
}

bool THART_Generic::WrNumberOfResponsePreambles(uint8_t count)
{
    return BuildLongFrame(59, [this, count] { Put8bit(count); });
}

// Copies the whole structure; the returned count tells how many of its codes, starting from PV,
// are meaningful.
int THART_Generic::GetDynamicVarAssign(THART_RdDynamicVariableAssigments& out) const
{
    out = FDynamicVariableAssigments;
    return FDynamicVariableAssigmentsByteNum;
}

// The highest code given sets the count, while writeCount matters only when it is 0. PV accepts
// code 0; for the other three, 0 or less means not given. With pv 1, sv 0, tv 3 and qv 0 the count
// is 3 and the codes are 1, 0 and 3.
void THART_Generic::SetDynamicVarAssign(int writeCount, int pv, int sv, int tv, int qv)
{
    THART_RdDynamicVariableAssigments& a = FDynamicVariableAssigments;
    if (pv < 0 || writeCount == 0) {
        // Only the count is reset and the old codes stay, but WrDynamicVarAssign refuses to build
        // a request with a count of 0.
        FDynamicVariableAssigmentsByteNum = 0;
        return;
    }
    a.PV_VarCode = uint8_t(pv);
    FDynamicVariableAssigmentsByteNum = 1;
    a.SV_VarCode = sv > 0 ? uint8_t(sv) : 0;
    if (sv > 0)
        FDynamicVariableAssigmentsByteNum = 2;
    a.TV_VarCode = tv > 0 ? uint8_t(tv) : 0;
    if (tv > 0)
        FDynamicVariableAssigmentsByteNum = 3;
    a.TH_VarCode = qv > 0 ? uint8_t(qv) : 0;
    if (qv > 0)
        FDynamicVariableAssigmentsByteNum = 4;
}

// Decoders ------------------------------------------------------------------------------

bool THART_Generic::Process_RDUNIQUEID()
{
    const uint8_t* d = D();
    // Two status bytes and twelve identity bytes; the three-byte device ID ends at offset 13.
    if (!HasData(14))
        return false;
    const int rev = d[6];
    // The revision-7 identity fields run to byte 23; a shorter reply is refused whole.
    if (rev >= 7 && !HasData(24))
        return false;
    TDeviceIdentData& id = *FDeviceIdentificationData;
    id.SetDeviceHARTRev(rev);
    ReAllocAdditionalStatusHolder(rev);
    FDevNeedMinPreamblesNum = d[5];
    FDevRevisionLevel = d[7];
    FDevSWRevisionLevel = d[8];
    // One byte holds two fields: the upper five bits and the lower three. 0x2B gives hardware
    // level 5 and signaling code 3.
    FDevHWRevLevelOfElectronics = d[9] >> 3;
    FDevPhysicalSignalingCode = d[9] & 0x07;
    FDevFlags = d[10];
    id.SetDevID(Swap24(d + 11));
    if (rev >= 7) {
        // From revision 7 on, bytes 3 and 4 form a single type code. In older replies byte 3 is
        // the manufacturer and byte 4 the type, as the other branch reads them.
        id.SetTypeID(Swap(d + 3));
        FDevMinPreamblesNumFromSlave = d[14];
        FDevMaxVariablesNum = d[15];
        FDevConfigurationChangedCounter = Swap(d + 16);
        FDevExtendedFieldDeviceStatus = d[18];
        id.SetOrigFactoryID(Swap(d + 19));
        id.SetPrivateLabelDistributorCode(Swap(d + 21));
        // A distributor code other than 0 takes the place of the manufacturer for the name lookup;
        // the original manufacturer stays available as the original factory ID.
        id.SetFactoryID(id.PrivateLabelDistributorCode() != 0 ? id.PrivateLabelDistributorCode() : Swap(d + 19));
        FDevProfileCode = d[23];
        // The long address uses the raw reply bytes, not the factory ID, which may just have been
        // replaced by the distributor code.
        FLaddress.LAddressBytes[0] = d[3];
        FLaddress.LAddressBytes[1] = d[4];
    } else {
        id.SetOrigFactoryID(d[3]);
        id.SetFactoryID(d[3]);
        id.SetTypeID(d[4]);
        id.SetPrivateLabelDistributorCode(0);
        // Older replies lack these fields. Zeroing them keeps values of a previously read device
        // from remaining.
        FDevMinPreamblesNumFromSlave = FDevMaxVariablesNum = FDevExtendedFieldDeviceStatus = FDevProfileCode = 0;
        FDevConfigurationChangedCounter = 0;
        FLaddress.LAddressBytes[0] = d[3];
        FLaddress.LAddressBytes[1] = d[4];
    }
    FLaddress.SetDeviceID(Swap24(d + 11));
    // Both lookups need the factory and type IDs, so they come after the branches that set them.
    id.SetFactoryName(GetFactoryStrByIDLabeling(id.FactoryID(), id.TypeID()));
    id.SetTypeName(GetDeviceTypeStrByIDLabeling(id.TypeID(), id.FactoryID()));
    // Set once the reply has passed both length checks. The scan's control step and the tag and
    // message decoders rely on it.
    FReadCmd000SuccessfullOk = true;
    DoChange();
    return true;
}

// Common frame of the measuring decoders. A reply shorter than minData changes nothing; otherwise
// store runs inside one update bracket, and DoChange follows when the block is complete.
bool THART_Generic::StoreMeasured(int minData, const std::function<void()>& store)
{
    if (!HasData(minData))
        return false;
    FMeasBlock->BeginUpdate();
    FMeasBlock->SetValidState(true);
    store();
    FMeasBlock->EndUpdate();
    DoChange();
    return true;
}

// minData is the reply length that includes the value's last byte, so it equals valueOffset plus
// 4. If the reply ends earlier, value, unit code and unit text are overwritten with 0 and empty
// text, so an old reading does not linger.
void THART_Generic::StoreDynamicVar(int unitOffset, int valueOffset, int minData, int which)
{
    THART_GenericMeasBlock& mb = *FMeasBlock;
    float value = 0.0f;
    uint8_t unit = 0;
    QString unitText;
    if (HasData(minData)) {
        bool valid = true;
        value = DataFloat(valueOffset, &valid);
        if (which == 0)
            mb.SetPVValidStateNonNAN(valid);
        else if (which == 1)
            mb.SetSVValidStateNonNAN(valid);
        unit = D()[unitOffset];
        unitText = GetDim(unit);
    }
    switch (which) {
    case 0: mb.SetPV(value); mb.SetPVUnitANDUnitCode(unitText, unit); break;
    case 1: mb.SetSV(value); mb.SetSVUnitANDUnitCode(unitText, unit); break;
    case 2: mb.SetTV(value); mb.SetTVUnitANDUnitCode(unitText, unit); break;
    default: mb.SetQV(value); mb.SetQVUnitANDUnitCode(unitText, unit); break;
    }
}

bool THART_Generic::Process_RDPRIMARYVARIABLE()
{
    // Seven bytes: two status bytes, the unit at offset 2 and the float at offsets 3 to 6.
    return StoreMeasured(7, [this] { StoreDynamicVar(2, 3, 7, 0); });
}

bool THART_Generic::Process_RDCURRPERC()
{
    return StoreMeasured(10, [this] {
        FMeasBlock->SetCurrent(DataFloat(2));
        FMeasBlock->SetPercent(DataFloat(6));
    });
}

bool THART_Generic::Process_RDCURRANDFOURDVAR()
{
    // Only the current and the PV are required. A 16-byte reply fills PV and SV and resets TV and
    // QV to 0.
    return StoreMeasured(11, [this] {
        FMeasBlock->SetCurrent(DataFloat(2));
        StoreDynamicVar(6, 7, 11, 0);
        StoreDynamicVar(11, 12, 16, 1);
        StoreDynamicVar(16, 17, 21, 2);
        StoreDynamicVar(21, 22, 26, 3);
    });
}

bool THART_Generic::Process_WRPOLLADDR()
{
    const bool rev7 = IsHARTRev7OrAbove();
    if (!HasData(rev7 ? 4 : 3))
        return false;
    const uint8_t address = D()[2];
    FDeviceIdentificationData->SetShortAddress(address);
    // Older replies do not carry the loop current mode, so it is derived from the address: 1 for
    // address 0, otherwise 0.
    FLoopCurrentMode = rev7 ? D()[3] : (address == 0 ? 1 : 0);
    DoChange();
    return true;
}

bool THART_Generic::Process_ReadDynamicVariableClassifications()
{
    // The classes are kept twice, in the engine's own record and in the measuring block, and both
    // must be updated together.
    return Accept(6, [&](const uint8_t* d) {
        FDynamicVariableClassifications = { d[2], d[3], d[4], d[5] };
        FMeasBlock->BeginUpdate();
        FMeasBlock->SetPVClass(d[2]);
        FMeasBlock->SetSVClass(d[3]);
        FMeasBlock->SetTVClass(d[4]);
        FMeasBlock->SetQVClass(d[5]);
        FMeasBlock->EndUpdate();
    });
}

// Common frame of the two slot decoders. A short reply or a holder of another type is refused
// before the list is touched. Otherwise the list is resized to the requested count, and fill runs
// inside its update bracket.
bool THART_Generic::FillSlots(int minData, int count,
                              const std::function<void(TDevSlotItemsHolder&, TDevSlotItems&)>& fill)
{
    auto* holder = dynamic_cast<TDevSlotItemsHolder*>(FDevSlotItemsHolder.get());
    if (!HasData(minData) || !holder)
        return false;
    TDevSlotItems& slotList = *holder->SlotItems();
    slotList.BeginUpdate();
    slotList.SetItemsSize(count);
    fill(*holder, slotList);
    slotList.EndUpdate();
    DoChange();
    return true;
}

bool THART_Generic::Process_ReadDeviceVariablesWithStatus()
{
    const int count = FRequestedByteCntAtRdDevVarWStatus;
    // Two status bytes, the extended status, eight bytes per variable and a four-byte time stamp.
    // For two variables this makes 23 bytes, with the stamp at offset 19.
    return FillSlots(8 * count + 7, count, [&](TDevSlotItemsHolder& holder, TDevSlotItems& slotList) {
        const uint8_t* d = D();
        const uint32_t stamp = SwapLong(d + 3 + 8 * count);
        // Taken once, so that the slots of one reply share the same update time.
        const TDateTime now = NowDateTime();
        holder.SetExtendedDeviceStatus(d[2]);
        for (int i = 0; i < count; ++i) {
            // Within its eight bytes a variable has code, class and unit at 0 to 2, the float at 3
            // to 6 and the status at 7.
            const uint8_t* s = d + 3 + 8 * i;
            StoreSlotReading(*slotList.GetItem(i),
                             { s[0], s[1], s[2], s[7], GetDim(s[2]), SwapFloat(s + 3), stamp, &now });
        }
    });
}

bool THART_Generic::Process_RDTRANSMVARS()
{
    // Eight bytes cover the status and the first variable; later variables may be absent.
    return FillSlots(8, FRequestedByteCntAtCmd33, [&](TDevSlotItemsHolder&, TDevSlotItems& slotList) {
        const uint8_t* d = D();
        // Slots start disabled and are enabled only when filled. If three variables were requested
        // and the reply has 14 bytes, the first two are enabled and the third stays off.
        for (int i = 0; i < slotList.Count(); ++i)
            slotList.GetItem(i)->SetEnabled(false);
        for (int i = 0; i < 4; ++i) {
            const int first = 2 + 6 * i;
            // The loop covers four positions whatever was requested, so a position without a slot,
            // or without its six bytes in the reply, is skipped.
            TDevSlotItem* slot = slotList.GetItem(i);
            if (!slot || !HasData(first + 6))
                continue;
            StoreSlotReading(*slot, { d[first], 0, d[first + 1], 0, GetDim(d[first + 1]), SwapFloat(d + first + 2) });
        }
    });
}

bool THART_Generic::Process_RDMESSAGE()
{
    // Two status bytes and 24 packed bytes give 32 characters; the trim removes the padding spaces
    // added on writing.
    return Accept(26, [&](const uint8_t* d) {
        SetMessage(TrimRightSpaces(PackedASCIIToStr(d + 2, 24)));
        // Counts as read for the scan only if command 0 was answered. RdUniqueID clears both flags
        // before the next address.
        if (FReadCmd000SuccessfullOk)
            FReadCmd000MsgRdSuccessfull = true;
    });
}

// A day, month and year that form no real date are stored as 1 January 1900. This covers the zeros
// sent for an unusable date: month 0 is invalid.
void THART_Generic::SetDateFromReply(int day, int month, int year)
{
    const QDate date(year, month, day);
    SetDate(date.isValid() ? EncodeDateTime(year, month, day) : EncodeDateTime(1900, 1, 1));
}

bool THART_Generic::Process_RDTAGDESCDATE()
{
    return Accept(23, [&](const uint8_t* d) {
        SetTag(TrimRightSpaces(PackedASCIIToStr(d + 2, 6)));
        SetDescriptor(TrimRightSpaces(PackedASCIIToStr(d + 8, 12)));
        // The year byte counts from 1900, so 124 becomes 2024.
        SetDateFromReply(d[20], d[21], d[22] + 1900);
        if (FReadCmd000SuccessfullOk)
            FReadCmd000TagDateRdSuccessfull = true;
    });
}

bool THART_Generic::Process_RDPVSENSORINFO()
{
    // The serial number takes offsets 2 to 4 and the unit offset 5; three floats follow, the last
    // ending at offset 17.
    return Accept(18, [&](const uint8_t* d) {
        FSensorInfo.Received = true;
        FSensorInfo.SerNum = Swap24(d + 2);
        FSensorInfo.UnitLimitSpanCode = d[5];
        FSensorInfo.UnitLimitSpan = GetDim(d[5]);
        FSensorInfo.UpperSensorLimit = DataFloat(6);
        FSensorInfo.LowerSensorLimit = DataFloat(10);
        FSensorInfo.Minimumspan = DataFloat(14);
    });
}

bool THART_Generic::Process_RDPVOUTPUTINFO()
{
    return Accept(19, [&](const uint8_t* d) {
        FOutputInfo.Received = true;
        FOutputInfo.AlarmSelectCode = d[2];
        FOutputInfo.TransferFuntionCode = d[3];
        FOutputInfo.PVrangeUnitCode = d[4];
        FOutputInfo.PVrangeUnit = GetDim(d[4]);
        FOutputInfo.UpperRangeValue = DataFloat(5);
        FOutputInfo.LowerRangeValue = DataFloat(9);
        FOutputInfo.Damping = DataFloat(13);
        FOutputInfo.WriteProtectCode = d[17];
        FOutputInfo.PrivateLabelCode = d[18];
        // The revision-7 flags byte is read only when the reply carries it.
        FOutputInfo.PVAnalogChannelFlags = IsHARTRev7OrAbove() && HasData(20) ? d[19] : 0;
        // Keeps the value WrDampingvalue sends in step with the device's current setting.
        FDamping = FOutputInfo.Damping;
    });
}

bool THART_Generic::Process_RDFINALASSNUM()
{
    return Accept(5, [&](const uint8_t* d) {
        SetFinalAssemblyNumber(Swap24(d + 2));
    });
}

bool THART_Generic::Process_ReadLongTag()
{
    return Accept(34, [&](const uint8_t* d) {
        QString tag;
        for (int i = 0; i < kLongTagChars; ++i)
            tag += QChar(d[2 + i]);
        FDeviceIdentificationData->SetLongTag(TrimRightZeros(tag));
    });
}

bool THART_Generic::Process_WRDAMPINGVALUE()
{
    return Accept(6, [&](const uint8_t*) {
        FDamping = DataFloat(2);
    });
}

bool THART_Generic::Process_WRPVRANGEVALUE()
{
    // The reply replaces the requested range, so FPVRangeValue holds what the device returned.
    return Accept(11, [&](const uint8_t* d) {
        FPVRangeValue.RangeUnitCode = d[2];
        FPVRangeValue.Upper = DataFloat(3);
        FPVRangeValue.Lower = DataFloat(7);
    });
}

bool THART_Generic::Process_RESETCONFCHFLAG()
{
    // Below revision 7 the reply brings no counter, so no data is required and the stored counter
    // stays unchanged.
    if (!IsHARTRev7OrAbove())
        return Accept(0);
    if (!HasData(4))
        return false;
    FDevConfigurationChangedCounter = Swap(D() + 2);
    DoChange();
    return true;
}

bool THART_Generic::Process_ENTEREXITFIXCURR()
{
    if (!HasData(6))
        return false;
    const float returned = DataFloat(2);
    // FFixedCurrentModeValue still holds the requested current here, so this test must come before
    // the next line overwrites it. Request 12 with answer 12 leaves the flag false; a 0 on either
    // side sets it.
    FFixedCurrentModeOff = FFixedCurrentModeValue == 0.0f || returned == 0.0f;
    FFixedCurrentModeValue = returned;
    DoChange();
    return true;
}

bool THART_Generic::Process_READADDITIONALTRANSMITTERSTATUS()
{
    return Accept(2, [&](const uint8_t* d) {
        TBaseStatusAndErrorHolder& holder = *FAdditionalTransmitterStatus;
        // FDataCount includes the two leading status bytes, so 11 bytes give 9 of additional
        // status. The cap keeps the loop within the holder's size.
        const int statusBytes = std::min(FDataCount - 2, kAdditionalStatusMaxBytes);
        holder.BeginUpdate();
        // Clears the former content first, so a shorter reply leaves no bytes of a longer one
        // behind.
        holder.InitValues();
        for (int i = 0; i < statusBytes; ++i)
            holder.SetValueAndIncUsedByteNum(i, d[2 + i]);
        holder.SetUsedOn(true);
        holder.EndUpdate();
    });
}

bool THART_Generic::Process_RDDYNAMICVARASSIGN()
{
    return Accept(2, [&](const uint8_t* d) {
        THART_RdDynamicVariableAssigments& a = FDynamicVariableAssigments;
        // The count grows with each code found: a four-byte reply gives PV and SV, a count of 2
        // and zeros for the other two. With no code at all the count stays 0 and the PV code keeps
        // its old value.
        FDynamicVariableAssigmentsByteNum = 0;
        uint8_t* codes[4] = { &a.PV_VarCode, &a.SV_VarCode, &a.TV_VarCode, &a.TH_VarCode };
        for (int i = 0; i < 4; ++i) {
            if (HasData(3 + i)) {
                *codes[i] = d[2 + i];
                FDynamicVariableAssigmentsByteNum = uint8_t(i + 1);
            } else if (i > 0) {
                *codes[i] = 0;
            }
        }
    });
}

bool THART_Generic::Process_RDTRANSMITTERVARINFO()
{
    // The fields common to the revisions end with the float at offsets 19 to 22.
    return Accept(23, [&](const uint8_t* d) {
        THART_RdTransmitterVarInfoDelphi& v = FTransmitterVarInfo;
        v.TransVarCode = d[2];
        v.TransSerNum = Swap24(d + 3);
        v.TransVarLimitUnits = d[6];
        v.TransVarUpperLimit = DataFloat(7);
        v.TransVarLowerLimit = DataFloat(11);
        v.TransVarDampingVal = DataFloat(15);
        v.TransVarMinSpanVal = DataFloat(19);
        // Revision-7 fields only as far as the reply carries them.
        const bool rev7 = IsHARTRev7OrAbove();
        v.DeviceVariableClassificationCode = rev7 && HasData(24) ? d[23] : 0;
        v.DeviceVariableFamilyCode = rev7 && HasData(25) ? d[24] : 0;
        // This field takes four bytes, offsets 25 to 28, so it needs 29 bytes. A reply of 25 bytes
        // fills the classification and family codes and sets the period and properties to 0.
        v.DeviceVariableAcquisitionPeriod = rev7 && HasData(29) ? SwapLong(d + 25) : 0;
        v.DeviceVariableProperties = rev7 && HasData(30) ? d[29] : 0;
    });
}
