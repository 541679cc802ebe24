/*
 * Builds HART request frames for one device and turns received bytes back into decoded replies. A
 * request goes through a Begin call, the Put calls and the matching End call, all sharing
 * FOutgoingFrame and FOutgoingIndex; the End call adds byte count, check byte and preambles.
 * Process then searches the received bytes for frame starts and passes them in order to
 * ProcessFrame, which checks address, length, check byte, command and echoed item before
 * DecodeReply sees the data. What the request left behind, such as FCmdTransmitted, the addresses
 * and the expected echoes, decides whether a reply counts as its answer.
 */
#include "hart/HARTGeneric.h"

#include "hart/HARTGenericUnits.h"
#include "core/TextFormat.h"

#include <QCoreApplication>
#include <QStringList>
#include <algorithm>
#include <bit>
#include <cstring>
#include <typeinfo>

THART_Generic::THART_Generic(QObject* owner)
    : TComponent(owner)
{
    // The identity record has to exist first: CreateOwnedParts reads its HART revision to choose
    // the status holder, and Init writes to it.
    FDeviceIdentificationData = std::make_unique<TDeviceIdentData>();
    // Automatic name completion is off because SetDeviceIDData sets both names itself, from the
    // labeling lookups.
    FDeviceIdentificationData->SetFactoryNameAutoComplementByFactoryID(false);
    FDeviceIdentificationData->SetDeviceTypeNameAutoComplementByDeviceTypeID(false);
    FDeviceIdentificationData->SetDeviceHARTRev(5);
    FDevComStatDataHolder = std::make_unique<TDeviceComStatisticDataHolder>();
    // While this constructor runs, the factory methods called from here resolve to this class's
    // versions, even when the object being built is of a derived class.
    CreateOwnedParts();
    THART_Generic::Init();
}

THART_Generic::~THART_Generic() = default;

// Calling it again replaces all three parts, so pointers into the earlier ones must not be kept
// across it.
void THART_Generic::CreateOwnedParts()
{
    FMeasBlock = AllocMeasBlock();
    FAdditionalTransmitterStatus = AllocAdditionalTransmitterStatusHolder(FDeviceIdentificationData->DeviceHARTRev());
    FDevSlotItemsHolder = CreateSlotItemsHolder();
}

// Resets the frame buffers, the long address and the user-writable identity texts. HART revision,
// manufacturer, device type and the owned parts stay as they are.
void THART_Generic::Init()
{
    // The handler is dropped too, so OnChange has to be attached after Init, not before.
    OnChange = nullptr;
    FIndex = 0;
    // Index 0 means that no frame is begun: PutNByte refuses data until a Begin call moves the
    // index behind a header.
    FOutgoingIndex = FInboundIndex = FDataCount = 0;
    FOutgoingFrame.fill(0);
    FInboundFrame.fill(0);
    FLaddress.Clear();
    FPreamableCount = 5;
    FHARTErrorStr.clear();
    FLastFrameCRCError = false;
    FPrimary = true;
    TDeviceIdentData& id = *FDeviceIdentificationData;
    id.SetDate(NowDateTime());
    id.SetTag(QString());
    id.SetDescriptor(QString());
    id.SetMessages(QString());
    id.SetShortAddress(0);
    FLoopCurrentMode = 0;
}

std::unique_ptr<TCustomDevSlotItemsHolder> THART_Generic::CreateSlotItemsHolder()
{
    return std::make_unique<TDevSlotItemsHolder>();
}

std::unique_ptr<THART_GenericMeasBlock> THART_Generic::AllocMeasBlock()
{
    return std::make_unique<THART_GenericMeasBlock>();
}

std::unique_ptr<TBaseStatusAndErrorHolder> THART_Generic::AllocAdditionalTransmitterStatusHolder(int hartRev)
{
    // Revision 7 is the border: revisions 5 and 6 share one holder class, so a change between them
    // keeps the existing holder in ReAllocAdditionalStatusHolder, while 6 to 7 replaces it.
    if (hartRev >= 7)
        return std::make_unique<TAdditionalDevStatusAndErrorHV7>();
    return std::make_unique<TAdditionalTransmitterStatusAndError>();
}

void THART_Generic::ReAllocAdditionalStatusHolder(int hartRev)
{
    // Keep the holder, and the links registered on it, while the revision asks for the same class.
    std::unique_ptr<TBaseStatusAndErrorHolder> fresh = AllocAdditionalTransmitterStatusHolder(hartRev);
    if (FAdditionalTransmitterStatus && fresh) {
        // The references give typeid the objects themselves, so it compares their dynamic classes
        // and not the pointer types.
        const TBaseStatusAndErrorHolder& kept = *FAdditionalTransmitterStatus;
        const TBaseStatusAndErrorHolder& made = *fresh;
        if (typeid(made) == typeid(kept))
            return;
    }
    // Reached when the class differs or one of the holders is null. Whatever was registered on the
    // old holder is gone with it.
    FAdditionalTransmitterStatus = std::move(fresh);
}

void THART_Generic::DoChange()
{
    if (OnChange)
        OnChange(this, uint8_t(FCmdReceived));
}

void THART_Generic::DoOutgoingFrameAssembled()
{
    // The listener gets a pointer into the object's own buffer, with preambles and check byte
    // included. The next Begin call overwrites it, so the bytes must be copied if they are needed
    // later.
    if (OnOutgoingFrameAssembled)
        OnOutgoingFrameAssembled(this, FOutgoingFrame.data(), FOutgoingIndex);
}

void THART_Generic::DoStatisticCounterChanged()
{
    CallNotify(OnStatisticCounterChanged, this);
}

// Addressing ---------------------------------------------------------------------

bool THART_Generic::DevIDIsValid() const
{
    // A device ID of zero normally means that no device has been identified yet; it counts as
    // valid only when FDevIDPossibleZero allows it.
    return FDevIDPossibleZero || FLaddress.DeviceID() != 0;
}

void THART_Generic::GetDeviceIDData(TDevice& device) const
{
    const TDeviceIdentData& id = *FDeviceIdentificationData;
    device.Saddress = id.ShortAddress();
    device.DevID = id.DevID();
    device.DevFactID = id.FactoryID();
    device.DevTypeID = id.TypeID();
    device.DevHARTType = id.DeviceHARTRev();
    device.DevSWRev = FDevSWRevisionLevel;
}

// Takes over an identified device: identity fields, names, status holder and long address change
// together, so that later long frames and the check of their replies use the same device.
void THART_Generic::SetDeviceIDData(const TDevice& device)
{
    TDeviceIdentData& id = *FDeviceIdentificationData;
    id.SetDeviceHARTRev(device.DevHARTType);
    id.SetShortAddress(device.Saddress);
    id.SetDevID(device.DevID);
    id.SetFactoryID(device.DevFactID);
    id.SetTypeID(device.DevTypeID);
    id.SetFactoryName(GetFactoryStrByIDLabeling(device.DevFactID, device.DevTypeID));
    id.SetTypeName(GetDeviceTypeStrByIDLabeling(device.DevTypeID, device.DevFactID));
    // The holder follows the revision just set; without this step a revision 7 device would be
    // read through the older status layout.
    ReAllocAdditionalStatusHolder(device.DevHARTType);
    if (device.DevHARTType >= 7) {
        FLaddress.SetExpandedDeviceTypeID(device.DevTypeID);
    } else {
        // Before revision 7 the first two address bytes are the low bytes of manufacturer and
        // type. Manufacturer 0x57 is stored whole here; BeginLongSlaveFrame masks it to 0x17 and,
        // for the primary master, sends 0x97.
        FLaddress.LAddressBytes[0] = uint8_t(device.DevFactID);
        FLaddress.LAddressBytes[1] = uint8_t(device.DevTypeID);
    }
    FLaddress.SetDeviceID(device.DevID);
}

bool THART_Generic::CopyUniqueIDDataFromOther(const THART_Generic* other)
{
    if (!other)
        return false;
    TDeviceIdentData& id = *FDeviceIdentificationData;
    // The highest allowed address and the serial number rule are settings of this object, not
    // facts about the device, so they are saved around Assign and put back.
    const uint8_t maxAddress = id.MaxPossibleDevShortAddress();
    const bool serialIsID = id.DevSerialNumberEQDevID();
    id.Assign(other->FDeviceIdentificationData.get());
    id.SetMaxPossibleDevShortAddress(maxAddress);
    id.SetDevSerialNumberEQDevID(serialIsID);
    FDevNeedMinPreamblesNum = other->FDevNeedMinPreamblesNum;
    FDevRevisionLevel = other->FDevRevisionLevel;
    FDevSWRevisionLevel = other->FDevSWRevisionLevel;
    FDevHWRevLevelOfElectronics = other->FDevHWRevLevelOfElectronics;
    FDevPhysicalSignalingCode = other->FDevPhysicalSignalingCode;
    FDevFlags = other->FDevFlags;
    FDevMinPreamblesNumFromSlave = other->FDevMinPreamblesNumFromSlave;
    FDevMaxVariablesNum = other->FDevMaxVariablesNum;
    FDevConfigurationChangedCounter = other->FDevConfigurationChangedCounter;
    FDevExtendedFieldDeviceStatus = other->FDevExtendedFieldDeviceStatus;
    FDevProfileCode = other->FDevProfileCode;
    // The copied identity may bring another HART revision, so the holder is chosen again after
    // Assign.
    ReAllocAdditionalStatusHolder(id.DeviceHARTRev());
    return true;
}

void THART_Generic::SetReceivedTransmittedCmdNum(uint16_t received, uint16_t transmitted)
{
    FCmdReceived = received;
    FCmdTransmitted = transmitted;
}

// Frame building -------------------------------------------------------------------

void THART_Generic::BeginShortSlaveFrame(uint8_t saddress, uint8_t cmd)
{
    // The address is stored in the identity because ProcessFrame takes the expected reply address
    // from there.
    FDeviceIdentificationData->SetShortAddress(saddress);
    // Echo expectations belong to one request. Both Begin calls clear them, so ExpectReplyEcho has
    // to be called after Begin.
    FReplyEchoCount = 0;
    FFerror = hferr_NONE;
    FBuildOverflow = false;
    FExtendedCommandMode = false;
    FOutgoingFrame.fill(0);
    FOutgoingFrame[0] = kDelimShortRequest;
    // Six bits hold the address and the top bit names the master: address 5 gives 0x85 from the
    // primary master and 0x05 from the secondary.
    FOutgoingFrame[1] = uint8_t((saddress & 0x3F) | (FPrimary ? 0x80 : 0));
    FOutgoingFrame[2] = cmd;
    // Byte 3 is left free for the byte count, which EndFrame fills in once the data length is
    // known.
    FOutgoingIndex = 4;
}

void THART_Generic::BeginLongSlaveFrame(const THART_Laddress& laddress, uint16_t cmd)
{
    FReplyEchoCount = 0;
    FExtendedCommandMode = false;
    FFerror = hferr_NONE;
    FBuildOverflow = false;
    FOutgoingFrame.fill(0);
    FOutgoingFrame[0] = kDelimLongRequest;
    std::copy(laddress.LAddressBytes.begin(), laddress.LAddressBytes.end(), FOutgoingFrame.begin() + 1);
    FOutgoingFrame[1] = uint8_t((FOutgoingFrame[1] & 0x3F) | (FPrimary ? 0x80 : 0));
    // The header takes delimiter, five address bytes, command and byte count. The index must stand
    // behind it before Put16bit below may add data.
    FOutgoingIndex = 8;
    // Up to 253 the command fits byte 6. From 254 on, with revision 7, byte 6 holds the expansion
    // marker and the real number goes out as the first two data bytes, so it is included in the
    // byte count.
    if (cmd > 253 && IsHARTRev7OrAbove()) {
        FOutgoingFrame[6] = kHARTExpandedCommand;
        FExtendedCommandMode = true;
        // The full 16-bit number is kept, because AnalizeBody restores the same number from the
        // reply and ProcessFrame compares the two.
        FCmdTransmitted = cmd;
        Put16bit(cmd);
    } else {
        FOutgoingFrame[6] = uint8_t(cmd);
        FCmdTransmitted = uint8_t(cmd);
    }
}

// Tells whether n more bytes fit. The subtracted 4 is the short header, so a short frame may carry
// 255 data bytes; a long one, whose header is 4 bytes longer, stops at 251.
bool THART_Generic::Room(int n) const
{
    // The byte count is one byte, and preambles and check byte must still fit.
    return FOutgoingIndex + n + 1 + kMaxPreambles <= kHARTBufferSize && FOutgoingIndex + n - 4 <= 255;
}

// Every Put method ends here, so this is the one place where the frame limits are checked. It
// returns the new write index, or the unchanged one when the data is refused.
int THART_Generic::PutNByte(const uint8_t* buffer, int count)
{
    if (count < 0 || FOutgoingIndex == 0 || !Room(count)) {
        // The flag stays set until the next Begin call. A later, smaller value might still fit,
        // but EndFrame then refuses the whole frame instead of sending one with a gap.
        FBuildOverflow = true;
        return FOutgoingIndex;
    }
    std::memcpy(FOutgoingFrame.data() + FOutgoingIndex, buffer, size_t(count));
    FOutgoingIndex += count;
    return FOutgoingIndex;
}

int THART_Generic::Put8bit(uint8_t value)
{
    return PutNByte(&value, 1);
}

int THART_Generic::Put16bit(uint16_t value)
{
    // HART sends the most significant byte first: 0x1234 goes out as 0x12, 0x34. The wider Put
    // methods keep the same order.
    const uint8_t b[2] = { uint8_t(value >> 8), uint8_t(value) };
    return PutNByte(b, 2);
}

int THART_Generic::PutSmallInt(int16_t value)
{
    // The cast keeps the two's complement pattern: -2 becomes 0xFFFE and goes out as 0xFF, 0xFE.
    return Put16bit(uint16_t(value));
}

int THART_Generic::Put24bit(uint32_t value)
{
    const uint8_t b[3] = { uint8_t(value >> 16), uint8_t(value >> 8), uint8_t(value) };
    return PutNByte(b, 3);
}

int THART_Generic::Put32bit(uint32_t value)
{
    const uint8_t b[4] = { uint8_t(value >> 24), uint8_t(value >> 16), uint8_t(value >> 8), uint8_t(value) };
    return PutNByte(b, 4);
}

int THART_Generic::PutU64bit(uint64_t value)
{
    // If only the upper half fits, the overflow flag still makes EndFrame reject the frame, so
    // half a number is never sent.
    Put32bit(uint32_t(value >> 32));
    return Put32bit(uint32_t(value));
}

int THART_Generic::PutFloat(float value)
{
    // The IEEE 754 bits are sent unchanged, high byte first: 1.0 goes out as 0x3F, 0x80, 0x00,
    // 0x00.
    return Put32bit(std::bit_cast<uint32_t>(value));
}

int THART_Generic::Put16bitBCD(uint16_t value)
{
    // Four decimal digits fit in two bytes, one per half byte, so higher digits are dropped: 12345
    // becomes 2345 and is sent as 0x23, 0x45.
    const int v = value % 10000;
    const uint8_t hi = uint8_t((v / 1000) << 4 | (v / 100) % 10);
    const uint8_t lo = uint8_t(((v / 10) % 10) << 4 | v % 10);
    Put8bit(hi);
    return Put8bit(lo);
}

// Closes the frame in a fixed order: byte count, check byte, preambles, notification. headerSize
// is 4 for short and 8 for long frames, and its last byte is the place of the byte count.
bool THART_Generic::EndFrame(int headerSize)
{
    if (FOutgoingIndex < headerSize || FBuildOverflow) {
        // An index of 0 makes OutgoingFrame return no bytes, so a refused frame cannot be sent by
        // mistake.
        FOutgoingIndex = 0;
        return false;
    }
    FOutgoingFrame[size_t(headerSize - 1)] = uint8_t(FOutgoingIndex - headerSize);
    // The check byte is the XOR of everything from the delimiter to the last data byte. It
    // therefore needs the byte count already written and the preambles not yet in front.
    uint8_t check = 0;
    for (int i = 0; i < FOutgoingIndex; ++i)
        check ^= FOutgoingFrame[size_t(i)];
    FOutgoingFrame[size_t(FOutgoingIndex++)] = check;
    PutPreamblesBytes();
    DoOutgoingFrameAssembled();
    return true;
}

bool THART_Generic::EndShortSlaveFrame()
{
    // A short frame has its command in byte 2. For long frames BeginLongSlaveFrame has already
    // noted the number, since byte 6 may hold only the expansion marker.
    FCmdTransmitted = FOutgoingFrame[2];
    return EndFrame(4);
}

bool THART_Generic::EndLongSlaveFrame()
{
    return EndFrame(8);
}

void THART_Generic::PutPreamblesBytes()
{
    // The larger of our own count and the device's minimum wins, up to kMaxPreambles: with 5 set
    // here and a device asking for 7, 7 are sent if the limit allows it.
    int count = FPreamableCount;
    if (FDevNeedMinPreamblesNum != 0 && FDevNeedMinPreamblesNum > count)
        count = FDevNeedMinPreamblesNum;
    count = std::min<int>(count, kMaxPreambles);
    // The frame moves up within its own buffer, so the ranges overlap and memmove is needed. Room
    // kept kMaxPreambles bytes free for this.
    std::memmove(FOutgoingFrame.data() + count, FOutgoingFrame.data(), size_t(FOutgoingIndex));
    std::memset(FOutgoingFrame.data(), kHARTPreamble, size_t(count));
    FOutgoingIndex += count;
}

void THART_Generic::GetOutgoingFrame(TBufferType& buffer, int& count) const
{
    buffer = FOutgoingFrame;
    count = FOutgoingIndex;
}

QByteArray THART_Generic::OutgoingFrame() const
{
    // The QByteArray holds its own copy, so it stays valid after the next frame is begun.
    return QByteArray(reinterpret_cast<const char*>(FOutgoingFrame.data()), FOutgoingIndex);
}

// Receiving --------------------------------------------------------------------------

namespace {

// Where the search goes on behind a master's request found at i: past its
// check byte and the two preambles an answer behind it needs at least; one
// byte on when its byte count runs past what arrived.
int PastRequestFrame(const uint8_t* b, int count, int i)
{
    const int header = b[i] == kDelimLongRequest ? 8 : 4;
    // The byte count is the last header byte; it may be read only when the whole header has
    // arrived.
    if (i + header > count)
        return i + 1;
    // A short request at 2 with byte count 0 ends at 2 + 4 + 0 + 1 = 7. The search goes on at 9,
    // so that bytes 7 and 8 can be the two preambles of the answer.
    const int end = i + header + b[i + header - 1] + 1;
    return end <= count ? end + 2 : i + 1;
}

// Address bytes of a long frame unlike the expected ones (master and burst bits aside).
int DifferingAddressBytes(const uint8_t* address, const uint8_t* expect)
{
    int n = (address[0] & 0x3F) != (expect[0] & 0x3F);
    for (int k = 1; k < 5; ++k)
        n += address[k] != expect[k];
    return n;
}

} // namespace

// Returns the index of the first delimiter that follows two preambles and is not a master's
// request, or -1. A result is therefore at least 2, which lets Process step back over the two
// preambles.
int THART_Generic::FrameStartIn(const uint8_t* b, int count)
{
    if (count < 4)
        return -1;
    int i = 2;
    // The bound leaves at least one byte behind the delimiter. A third preamble in a row is no
    // delimiter, so long preamble runs are walked through to their end.
    while (i <= count - 2) {
        if (b[i - 2] != kHARTPreamble || b[i - 1] != kHARTPreamble || b[i] == kHARTPreamble) {
            ++i;
            continue;
        }
        // A master's request (our own, from an adapter that echoes the line)
        // is not the answer: look on behind it.
        if (b[i] == kDelimShortRequest || b[i] == kDelimLongRequest) {
            i = PastRequestFrame(b, count, i);
            continue;
        }
        return i;
    }
    return -1;
}

int THART_Generic::RemoveSynchron()
{
    const int i = FrameStartIn(FInboundFrame.data(), FInboundIndex);
    if (i < 0)
        return 3;
    // The delimiter moves to index 0, where the analysis expects it. FFrameShift keeps the number
    // of removed bytes, so that Process can find the frame's end in the original data.
    std::memmove(FInboundFrame.data(), FInboundFrame.data() + i, size_t(FInboundIndex - i));
    FInboundIndex -= i;
    FFrameShift = i;
    return 0;
}

// Checks one reply and strips it down to its data. On success FInboundFrame starts with response
// code and device status, and FDataCount counts them too; on failure FFrameFound stays false.
THART_FRAMERROR THART_Generic::AnalizeBody(int headerSize, int addressBytes, const uint8_t* expectAddress)
{
    uint8_t* b = FInboundFrame.data();
    // Header and check byte must be there before anything is read.
    if (FInboundIndex < headerSize + 1) {
        FFrameHeadCut = true;
        return hferr_LEN;
    }
    // Only the low six bits of the first address byte are compared, as the upper two carry the
    // master and burst flags. For a short frame the memcmp covers zero bytes.
    if ((b[1] & 0x3F) != (expectAddress[0] & 0x3F) || std::memcmp(b + 2, expectAddress + 1, size_t(addressBytes - 1)) != 0) {
        NoteOtherAddressFrame(headerSize, addressBytes, expectAddress);
        return addressBytes == 1 ? hferr_SADDR : hferr_LADDR;
    }
    FReplyPrimary = b[1] & 0x80;
    FBurstMode = b[1] & 0x40;
    FHeaderOurs = true;
    FCmdReceived = b[headerSize - 2];
    FByteCountReceived = b[headerSize - 1];
    FLongFrameReceived = headerSize == 8;
    const int byteCount = FByteCountReceived;
    // A reply that claims more than arrived is never checked or decoded.
    if (byteCount > FInboundIndex - headerSize - 1)
        return hferr_LEN;
    uint8_t check = 0;
    // The check byte itself is included in the XOR, so an undamaged frame gives exactly 0.
    for (int i = 0; i < headerSize + byteCount + 1; ++i)
        check ^= b[i];
    FLastFrameCRCError = check != 0;
    if (FLastFrameCRCError)
        return hferr_CRC;
    // Without response code and status there is nothing to decode.
    if (byteCount < 2)
        return hferr_LEN;
    // Process steps over a passed-over frame by this length, so it counts header, data and check
    // byte as received, not the shortened data below.
    FFrameLength = headerSize + byteCount + 1;
    std::memmove(b, b + headerSize, size_t(byteCount));
    FDataCount = byteCount;
    if (FLongFrameReceived && FCmdReceived == kHARTExpandedCommand) {
        if (byteCount < 4)
            return hferr_LEN;
        // In an expanded reply the real command number stands behind the two status bytes. It is
        // cut out so that decoders find the data at the same offsets as in an ordinary reply: a
        // byte count of 9 leaves 7 data bytes.
        FCmdReceived = Swap(b + 2);
        std::memmove(b + 2, b + 4, size_t(byteCount - 4));
        FDataCount = byteCount - 2;
    }
    // Bytes behind the data never reach a decoder.
    std::memset(b + FDataCount, 0, size_t(kHARTBufferSize - FDataCount));
    FFrameFound = true;
    return hferr_NONE;
}

// Decides whether a frame with another address is a reply to someone else or our own reply with a
// damaged address. Only the first kind sets FStrayFrame.
void THART_Generic::NoteOtherAddressFrame(int headerSize, int addressBytes, const uint8_t* expectAddress)
{
    // Nothing has been moved yet, so header and data still stand at their received places.
    const uint8_t* b = FInboundFrame.data();
    const int byteCount = b[headerSize - 1];
    const bool whole = byteCount <= FInboundIndex - headerSize - 1;
    bool checkRight = false;
    if (whole && byteCount >= 2) {
        uint8_t check = 0;
        for (int i = 0; i < headerSize + byteCount + 1; ++i)
            check ^= b[i];
        checkRight = check == 0;
    }
    // A damaged or cut frame may be ours with a spoilt address byte: a stray
    // only when its long address differs from ours in more than one byte.
    if (!checkRight && (addressBytes != 5 || DifferingAddressBytes(b + 1, expectAddress) < 2)) {
        // A long address one byte off is ours spoilt; a short one tells nothing.
        FHeaderOurs = addressBytes == 5;
        // Not noted as a stray: Process treats the frame as a start that was no frame, and
        // FHeaderOurs gives it preference when the bytes are judged.
        return;
    }
    FStrayFrame = true;
    FFrameLength = whole ? headerSize + byteCount + 1 : FInboundIndex;
    FFrameStray = {};
    FFrameStray.LongFrame = addressBytes == 5;
    std::copy(b + 1, b + 1 + addressBytes, FFrameStray.Address.begin());
    FFrameStray.Address[0] &= 0x3F;
    FFrameStray.Cmd = b[headerSize - 2];
    FFrameStray.CheckWrong = whole && !checkRight;
    FFrameStray.CutShort = !whole;
    // The expanded number is read only when the check byte is right; from a damaged frame it could
    // be anything. It lies two bytes behind the header, after response code and status.
    if (checkRight && FFrameStray.LongFrame && FFrameStray.Cmd == kHARTExpandedCommand && byteCount >= 4)
        FFrameStray.Cmd = Swap(b + headerSize + 2);
}

THART_FRAMERROR THART_Generic::FrameAnalize(uint8_t saddress, const THART_Laddress& laddress)
{
    // Process runs this for one start after another, so the marks of the previous start must not
    // survive into the next.
    FFrameFound = false;
    FStrayFrame = false;
    FFrameHeadCut = false;
    FHeaderOurs = false;
    FFrameShift = FFrameLength = 0;
    FDataCount = 0;
    FLastFrameCRCError = false;
    const int sync = RemoveSynchron();
    // An empty buffer fails the synchronisation as well, so it is tested first: nothing received
    // and bytes without a frame start are reported as different errors.
    if (FInboundIndex == 0)
        return hferr_NOFRAME;
    if (sync != 0)
        return hferr_SYNCH;
    switch (FInboundFrame[0]) {
    case kDelimShortReply:
        return AnalizeBody(4, 1, &saddress);
    case kDelimLongReply:
        return AnalizeBody(8, 5, laddress.LAddressBytes.data());
    default:
        // An unknown delimiter gives no error code of its own, but FFrameFound is still false, and
        // ProcessFrame turns that into a frame error.
        return hferr_NONE;
    }
}

THART_ResponsesCode_ErrorStatus THART_Generic::GetResponseCodes() const
{
    return ResponseCodesFromBytes(FInboundFrame[0], FInboundFrame[1]);
}

// Finds this device's answer in everything received for one request. ComError and FFerror give the
// outcome, and FStrays lists the frames passed over on the way.
TComError THART_Generic::Process(const uint8_t* data, int count)
{
    count = std::max(count, 0);
    FStrays.clear();
    FReplyForOtherRequest = false;
    // Each tried start overwrites the reply fields. The saved ones come back when only replies to
    // other requests were found, so such replies leave no trace in them.
    const TReplyView before = SaveReplyView();
    // Every frame start in the bytes is looked at, in order: replies to other
    // requests are passed over one by one, however many came, and so is a
    // start that turns out to be no frame (junk behind preambles, a cut or
    // damaged frame): the search goes on from its next byte, through every
    // preamble run and delimiter. The first whole reply of this device is
    // the answer. Without one, the bytes are judged by their first start that
    // was no frame, one with this device's header before any other.
    int noFrameAt = -1;
    bool noFrameOurs = false;
    for (int from = 0;;) {
        const int start = FrameStartIn(data + from, count - from);
        if (start < 0)
            break;
        // The start is an index relative to from; stepping back by 2 hands the two preambles
        // along, which ProcessFrame needs to find the same delimiter again.
        const int at = from + start - 2;
        const TComError result = ProcessFrame(data + at, std::min(count - at, kHARTBufferSize));
        if (FStrayFrame) {
            FStrays.push_back(FFrameStray);
            // A whole good frame ends where it says; a damaged or cut one may not.
            const bool whole = !FFrameStray.CheckWrong && !FFrameStray.CutShort;
            // Example: with at 3, shift 2 and a length of 11, the search goes on at 16, just
            // behind the check byte. For a broken frame it goes on at the last preamble, which
            // alone cannot lead to the same start again, so the loop always advances.
            from = whole ? at + FFrameShift + FFrameLength : from + start - 1;
            continue;
        }
        // An answer with an error code also ends the search here: it is whole and ours, even
        // though its result is a frame error.
        if (FFrameFound)
            return result;
        if (noFrameAt < 0 || (FHeaderOurs && !noFrameOurs)) {
            noFrameAt = at;
            noFrameOurs = FHeaderOurs;
        }
        from = from + start - 1;
    }
    // No start at all: this pass only sets the error state, for empty input or for bytes without
    // synchronisation.
    if (noFrameAt < 0 && FStrays.empty())
        return ProcessFrame(data, std::min(count, kHARTBufferSize));
    if (noFrameAt >= 0) {
        // Later starts have overwritten the buffer and the error fields, so the chosen start is
        // processed a second time. It was no whole frame before, so nothing is decoded twice.
        const TComError result = ProcessFrame(data + noFrameAt, std::min(count - noFrameAt, kHARTBufferSize));
        // A piece of a frame too short to tell whose it is, behind replies to
        // other requests, is no answer of ours either.
        if (FStrays.empty() || !FFrameHeadCut)
            return result;
    }
    // RestoreReplyView does not cover FFerror; the error of the last pass is kept on purpose
    // beside the restored fields.
    const THART_FRAMERROR strayError = FFerror;
    RestoreReplyView(before);
    FFerror = strayError;
    FReplyForOtherRequest = true;
    ComError = cerr_FRAMEERROR;
    return ComError;
}

// Handles the bytes of one start. The caller limits count to kHARTBufferSize; the copy here does
// not check it.
TComError THART_Generic::ProcessFrame(const uint8_t* data, int count)
{
    if (count > 0)
        std::memcpy(FInboundFrame.data(), data, size_t(count));
    FInboundIndex = count;
    FAwaitingReply = false;
    ComError = cerr_OK;
    FFerror = FrameAnalize(FDeviceIdentificationData->ShortAddress(), FLaddress);
    // Has to follow FrameAnalize: only then does byte 0 hold the response code instead of a
    // preamble or delimiter.
    FHARTErrorStr = GetErrorMessage(FInboundFrame[0]);
    FHART_ErrorStatus = GetResponseCodes();
    if (FStrayFrame) {
        ComError = cerr_FRAMEERROR;
        return ComError;
    }
    if (FFrameFound && FFerror == hferr_NONE) {
        // Whole, from this device: the answer to another command, or one that
        // names another item than ours, answers another request.
        const bool otherCommand = FCmdReceived != FCmdTransmitted;
        if (otherCommand || !ReplyNamesRequest()) {
            if (otherCommand)
                FFerror = hferr_CMD;
            // FFrameFound is true as well at this point, so Process has to test FStrayFrame first,
            // or it would take this frame as the answer. When only the item differs, FFerror stays
            // hferr_NONE.
            FStrayFrame = true;
            FFrameStray = {};
            FFrameStray.LongFrame = FLongFrameReceived;
            if (FLongFrameReceived)
                FFrameStray.Address = FLaddress.LAddressBytes;
            else
                FFrameStray.Address[0] = FDeviceIdentificationData->ShortAddress();
            FFrameStray.Address[0] &= 0x3F;
            FFrameStray.Cmd = FCmdReceived;
            if (!otherCommand)
                FFrameStray.Names = EchoNames(FInboundFrame.data(), FDataCount);
            ComError = cerr_FRAMEERROR;
            return ComError;
        }
    }
    // A device echoes the master bit of the request it answers.
    FReplyForOtherMaster = FFrameFound && FFerror == hferr_NONE && FReplyPrimary != FPrimary;
    // A nonzero first byte is the device's error code or a communication error, so no data is
    // decoded and the values from earlier replies stay.
    if (!FFrameFound || FFerror != hferr_NONE || FInboundFrame[0] != 0 || FReplyForOtherMaster) {
        ComError = cerr_FRAMEERROR;
        return ComError;
    }
    // DecodeReply answers in three ways: negative for a command it does not know, 0 for a reply it
    // could not use, positive for success, which leaves cerr_OK in place.
    const int decoded = DecodeReply(FCmdReceived);
    if (decoded < 0)
        ComError = cerr_UNKOWNCMD;
    else if (decoded == 0)
        ComError = cerr_SLAVEERROR;
    return ComError;
}

THART_Generic::TReplyView THART_Generic::SaveReplyView() const
{
    // The values are given by position, so they must keep the member order of TReplyView. A field
    // added there has to be added here and in RestoreReplyView.
    return { FCmdReceived, FByteCountReceived, FLongFrameReceived, FBurstMode, FReplyPrimary, FReplyForOtherMaster,
             FFrameFound, FLastFrameCRCError, FDataCount, FHART_ErrorStatus, FHARTErrorStr };
}

void THART_Generic::RestoreReplyView(const TReplyView& view)
{
    FCmdReceived = view.CmdReceived;
    FByteCountReceived = view.ByteCountReceived;
    FLongFrameReceived = view.LongFrameReceived;
    FBurstMode = view.BurstMode;
    FReplyPrimary = view.ReplyPrimary;
    FReplyForOtherMaster = view.ReplyForOtherMaster;
    FFrameFound = view.FrameFound;
    FLastFrameCRCError = view.LastFrameCRCError;
    FDataCount = view.DataCount;
    FHART_ErrorStatus = view.ErrorStatus;
    FHARTErrorStr = view.HARTErrorStr;
}

// Registers a byte of the reply that must repeat a value of the request, such as an item number.
// The offset counts from the response code at 0, after an expanded command number has been
// removed.
void THART_Generic::ExpectReplyEcho(int offset, uint8_t value, const char* format)
{
    // A registration that does not fit is ignored, and its byte is then not compared.
    if (FReplyEchoCount >= kMaxReplyEchoes || offset < 0 || offset > 255)
        return;
    FReplyEchoes[size_t(FReplyEchoCount++)] = { uint8_t(offset), value, format };
}

// Without registered echoes the result is true, so such a request is matched by its command number
// alone.
bool THART_Generic::ReplyNamesRequest() const
{
    for (int i = 0; i < FReplyEchoCount; ++i) {
        const TReplyEcho& e = FReplyEchoes[size_t(i)];
        // A reply without the byte (an error answer) names nothing.
        if (e.Offset < FDataCount && FInboundFrame[e.Offset] != e.Value)
            return false;
    }
    return true;
}

// Writes the registered items as text, with the values from the reply, or with the request's own
// values when data is null. Items beyond the end of a short reply are left out.
QString THART_Generic::EchoNames(const uint8_t* data, int count) const
{
    QStringList names;
    for (int i = 0; i < FReplyEchoCount; ++i) {
        const TReplyEcho& e = FReplyEchoes[size_t(i)];
        if (data == nullptr || e.Offset < count)
            names << Format(QString::fromLatin1(e.Format), { int(data ? data[e.Offset] : e.Value) });
    }
    return names.join(QStringLiteral(", "));
}

QString THART_Generic::RequestNames() const
{
    return EchoNames(nullptr, 0);
}

float THART_Generic::DataFloat(int offset, bool* valid) const
{
    // The pointer may be null. The float is returned even when it is not a number, so a caller
    // that must tell the difference has to pass valid.
    if (valid)
        *valid = !IsNaNSwapFloat(D() + offset);
    return SwapFloat(D() + offset);
}

// OnChange runs inside this call, so values stored after it are not yet visible to the listener. A
// reply that is too short notifies nobody.
bool THART_Generic::Accept(int minData)
{
    if (!HasData(minData))
        return false;
    DoChange();
    return true;
}

// Statistics ----------------------------------------------------------------------------

void THART_Generic::StatisticsBracket(const std::function<void()>& change)
{
    // All changes made by the function run between BeginUpdate and EndUpdate and are followed by
    // one notification: resetting six counters calls OnStatisticCounterChanged once, not six
    // times.
    FDevComStatDataHolder->BeginUpdate();
    change();
    FDevComStatDataHolder->EndUpdate();
    DoStatisticCounterChanged();
}

void THART_Generic::IncTxCount()
{
    StatisticsBracket([this] { FDevComStatDataHolder->SetTxCount(TxCount() + 1); });
}

void THART_Generic::IncRxCount()
{
    StatisticsBracket([this] { FDevComStatDataHolder->SetRxCount(RxCount() + 1); });
}

void THART_Generic::AddLostRxCount(uint32_t n)
{
    StatisticsBracket([this, n] { FDevComStatDataHolder->SetLostRxCount(LostRxCount() + n); });
}

void THART_Generic::AddWrongCRCErrorRxCount(uint32_t n)
{
    StatisticsBracket([this, n] { FDevComStatDataHolder->SetWrongCRCErrorRxCount(WrongCRCErrorRxCount() + n); });
}

void THART_Generic::AddStrayRxCount(uint32_t n)
{
    StatisticsBracket([this, n] { FDevComStatDataHolder->SetStrayRxCount(StrayRxCount() + n); });
}

void THART_Generic::IncDevBusyCount(uint32_t n)
{
    StatisticsBracket([this, n] { FDevComStatDataHolder->SetBusyDevCount(BusyDevCount() + n); });
}

void THART_Generic::ClearTxRxCounter()
{
    StatisticsBracket([this] {
        FDevComStatDataHolder->SetTxCount(0);
        FDevComStatDataHolder->SetRxCount(0);
    });
}

// Clears the busy and stray counters along with the two in its name; the sent and received counts
// stay.
void THART_Generic::ClearLostRxCountAndWroncCRCErrorRxCount()
{
    StatisticsBracket([this] {
        FDevComStatDataHolder->SetLostRxCount(0);
        FDevComStatDataHolder->SetWrongCRCErrorRxCount(0);
        FDevComStatDataHolder->SetBusyDevCount(0);
        FDevComStatDataHolder->SetStrayRxCount(0);
    });
}

void THART_Generic::ClearAllCountersValues()
{
    StatisticsBracket([this] {
        FDevComStatDataHolder->SetTxCount(0);
        FDevComStatDataHolder->SetRxCount(0);
        FDevComStatDataHolder->SetLostRxCount(0);
        FDevComStatDataHolder->SetWrongCRCErrorRxCount(0);
        FDevComStatDataHolder->SetBusyDevCount(0);
        FDevComStatDataHolder->SetStrayRxCount(0);
    });
}

// Texts ----------------------------------------------------------------------------------

QString THART_Generic::GetDim(uint8_t unitCode) const
{
    return GetHARTUnitCodeStr(unitCode);
}

QString THART_Generic::GetCommandNameStr(uint16_t cmd) const
{
    // The texts are only marked for translation here and are translated at each lookup, so a
    // change of language takes effect at once. Each text is also its translation key: editing one
    // loses its translation.
    static const struct {
        uint16_t Cmd;
        const char* Name;
    } kNames[] = {
        { 0, QT_TRANSLATE_NOOP("THART_Generic", "Read Uniqued ID") },
        { 1, QT_TRANSLATE_NOOP("THART_Generic", "Read primary variable") },
        { 6, QT_TRANSLATE_NOOP("THART_Generic", "Write polling address") },
        { 7, QT_TRANSLATE_NOOP("THART_Generic", "Read Loop Configuration") },
        { 8, QT_TRANSLATE_NOOP("THART_Generic", "Read Dynamic Var. Class.") },
        { 9, QT_TRANSLATE_NOOP("THART_Generic", "Read Variables with status") },
        { 11, QT_TRANSLATE_NOOP("THART_Generic", "Read Uniqued ID with TAG") },
        { 12, QT_TRANSLATE_NOOP("THART_Generic", "Read message") },
        { 13, QT_TRANSLATE_NOOP("THART_Generic", "Read TAG, Descriptor and Date") },
        { 14, QT_TRANSLATE_NOOP("THART_Generic", "Read Sensor info") },
        { 15, QT_TRANSLATE_NOOP("THART_Generic", "Read output info") },
        { 16, QT_TRANSLATE_NOOP("THART_Generic", "Read final assnum") },
        { 17, QT_TRANSLATE_NOOP("THART_Generic", "Write message") },
        { 18, QT_TRANSLATE_NOOP("THART_Generic", "Write TAG, Descriptor and Date") },
        { 19, QT_TRANSLATE_NOOP("THART_Generic", "Write final assnum") },
        { 20, QT_TRANSLATE_NOOP("THART_Generic", "Read Long TAG") },
        { 21, QT_TRANSLATE_NOOP("THART_Generic", "Read Uniqued ID") },
        { 22, QT_TRANSLATE_NOOP("THART_Generic", "Write Long TAG") },
        { 33, QT_TRANSLATE_NOOP("THART_Generic", "Read transmitter variables") },
        { 34, QT_TRANSLATE_NOOP("THART_Generic", "Write damping value") },
        { 35, QT_TRANSLATE_NOOP("THART_Generic", "Write range values") },
        { 36, QT_TRANSLATE_NOOP("THART_Generic", "Set range Upper value") },
        { 37, QT_TRANSLATE_NOOP("THART_Generic", "Set range Lower value") },
        { 38, QT_TRANSLATE_NOOP("THART_Generic", "Reset configuration changed flag") },
        { 39, QT_TRANSLATE_NOOP("THART_Generic", "EEPROM control code") },
        { 40, QT_TRANSLATE_NOOP("THART_Generic", "Enter/Exit fixed current mode 0=exit fixed mode") },
        { 42, QT_TRANSLATE_NOOP("THART_Generic", "Perform master reset") },
        { 43, QT_TRANSLATE_NOOP("THART_Generic", "SET PRIMARY VARIABLE ZERO") },
        { 44, QT_TRANSLATE_NOOP("THART_Generic", "WRITE PRIMARY VARIABLE UNITS") },
        { 45, QT_TRANSLATE_NOOP("THART_Generic", "Trim DAC zero (mA)") },
        { 46, QT_TRANSLATE_NOOP("THART_Generic", "Trim DAC span (mA)}") },
        { 48, QT_TRANSLATE_NOOP("THART_Generic", "Read additional transmitter status") },
        { 49, QT_TRANSLATE_NOOP("THART_Generic", "Write PV Sensor Serial Number") },
        { 50, QT_TRANSLATE_NOOP("THART_Generic", "Read Dynamic variable assignments") },
        { 51, QT_TRANSLATE_NOOP("THART_Generic", "Write dynamic variable assignments") },
        { 53, QT_TRANSLATE_NOOP("THART_Generic", "Write transmitter variable units") },
        { 54, QT_TRANSLATE_NOOP("THART_Generic", "Read transmitter variable info") },
        { 59, QT_TRANSLATE_NOOP("THART_Generic", "Write number of response preambles") },
    };
    for (const auto& row : kNames)
        if (row.Cmd == cmd)
            return QCoreApplication::translate("THART_Generic", row.Name);
    // A command without a row gives an empty text.
    return QString();
}

// Returns exactly length characters: with length 5 and a blank as pad, ABC gets two blanks and
// ABCDEFG becomes ABCDE. The cut is made separately because leftJustified leaves longer texts
// whole by default.
QString THART_Generic::PadOrCutStr(const QString& text, QChar pad, int length)
{
    if (text.size() > length)
        return text.left(length);
    return text.leftJustified(length, pad);
}

// Removes the padding PadOrCutStr adds, along with any equal characters that ended the original
// text. A text of nothing but ch becomes empty.
QString THART_Generic::TrimRightChar(const QString& text, QChar ch)
{
    qsizetype n = text.size();
    while (n > 0 && text.at(n - 1) == ch)
        --n;
    return text.left(n);
}
