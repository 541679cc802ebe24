// Builders, decoders and texts of the maker's commands.
#include "hart/HARTZorGeneric.h"

#include "core/HARTUnitCodeTable.h"
#include "core/TextFormat.h"
#include "tables/VMTContainer.h"
#include "tables/VMTContainerV3.h"

#include <QCoreApplication>
#include <cmath>
#include <cstring>

namespace {

// The second-generation table names its units as the model pages do ("CuMt"),
// not as the engine spells a device's answer ("CuMtr").
QString PageUnitText(uint8_t code, const QString& engineText)
{
    return HARTUnitShownName(engineText, code);
}

// Both tables start with this limit in the constructor; SetVMTTableMaxSize can change it later for
// the active one.
constexpr int kVMTMaxPoints = 32;
// How the log names the items the requests name.
constexpr const char* kEchoParam = "P%0.2d";
constexpr const char* kEchoPoint = "point %d";

// The context string has to be the one given to QT_TRANSLATE_NOOP in GetCommandNameStr, or those
// names are not found in the translations.
QString TrHARTZorGeneric(const char* text)
{
    return QCoreApplication::translate("THART_ZorGeneric", text);
}

// A single from the wire with NaN kept (the comparisons need to see it).
float RawFloat(const uint8_t* p)
{
    // The first byte on the wire is the highest, whatever the host's byte order: 3F 80 00 00 gives
    // 0x3F800000, which is 1.0.
    const uint32_t u = uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
    float f;
    std::memcpy(&f, &u, 4);
    return f;
}

// The newer table holder with its valid flag opened to the engine.
class TEngineVMTableHolder : public TVMTableHolder_V3 {
public:
    using TVMTableHolder_V3::TVMTableHolder_V3;
    using TCustomBaseTableHolder::SetValidState;
};

} // namespace

// Walks the hexadecimal digits from the lowest up and gives each a weight ten times the one
// before. 4660 is 0x1234, so it gives 4 + 30 + 200 + 1000 = 1234. Zero has no digits to walk and
// succeeds with 0.
bool ZorHexDigitsAsDecimal(double raw, double& decimal)
{
    // The range has to be settled before the cast below, because converting a negative, infinite
    // or too large double to an integer is undefined.
    if (!std::isfinite(raw) || raw < 0 || raw > 4294967295.0 || raw != std::floor(raw))
        return false;
    double value = 0, scale = 1;
    for (auto v = uint64_t(raw); v != 0; v >>= 4, scale *= 10) {
        const unsigned digit = unsigned(v & 0xF);
        if (digit > 9)
            return false;
        value += digit * scale;
    }
    // Written only after the last digit has passed. ZorParamNumber relies on this: after a refusal
    // its number still holds the value as read.
    decimal = value;
    return true;
}

double ZorParamNumber(const THART_ZorGenericParamItem& entry, uint8_t* attrib)
{
    constexpr uint8_t kHexAttrib = 17, kDecodedAttrib = 1;
    double number = entry.Value;
    // The attribute is tested first, so a single that happens to be 256.0 stays 256 and is not
    // read as 100.
    const bool decoded = entry.Attrib == kHexAttrib && ZorHexDigitsAsDecimal(entry.Value, number);
    // Attribute 1 marks the result as a plain number. It must not be handed to ZorParamDeviceForm
    // with that number, which converts only for attribute 17.
    if (attrib)
        *attrib = decoded ? kDecodedAttrib : entry.Attrib;
    return number;
}

// Puts each decimal digit into one hexadecimal digit: 1234 becomes 4 + 3*16 + 2*256 + 1*4096 =
// 4660, which is 0x1234. ZorHexDigitsAsDecimal turns it back.
double ZorParamDeviceForm(double number, uint8_t attrib)
{
    constexpr uint8_t kHexAttrib = 17;
    // Eight decimal digits fill the eight hexadecimal digits of a 32-bit integer; a ninth would
    // not fit. Numbers that are negative, fractional, too large or not finite are returned
    // unchanged, as are those with another attribute.
    if (attrib != kHexAttrib || !std::isfinite(number) || number < 0 || number > 99999999.0 || number != std::floor(number))
        return number;
    double raw = 0, scale = 1;
    for (auto v = uint64_t(number); v != 0; v /= 10, scale *= 16)
        raw += double(v % 10) * scale;
    return raw;
}

THART_ZorGeneric::THART_ZorGeneric(QObject* owner)
    : THART_Generic(owner)
    , FVMTTable(std::make_unique<TVMTHolder>())
    , FNewVMTTable(std::make_unique<TEngineVMTableHolder>())
    , FPollingParameterHolder(std::make_unique<TPollingParameterHolder>())
{
    CreateOwnedParts();
    FSpecP00ParamItem.Checked = false;
    DeviceIdentData()->SetFactoryID(hartcodes::kMakerManufacturerCode);
    FVMTTable->SetTableMaxSize(kVMTMaxPoints);
    FVMTTable->SetTableSize(0);
    const uint8_t in = VMTDeviceUnitCode(true), out = VMTDeviceUnitCode(false);
    FVMTTable->SetInputAndOutputDimUnit(GetDim(in), in, GetDim(out), out);
    TVMTableItems_V3* table = FNewVMTTable->VMTable();
    table->SetTableMaxSize(kVMTMaxPoints);
    table->SetTableSize(0);
    // The device columns' units are unknown until the device or its parameters name them.
    table->SetUserInputAndOutputValueUnit(PageUnitText(kUnitMetre, GetDim(kUnitMetre)), kUnitMetre,
                                         PageUnitText(kUnitCubicMetre, GetDim(kUnitCubicMetre)), kUnitCubicMetre);
    // Runs last because it empties the active table, which must exist by then. Within a
    // constructor only this class's version can run, so a derived class has to call its own Init.
    THART_ZorGeneric::Init();
}

// Defined here and not in the header, where the two table holders are only declared: unique_ptr
// needs the complete types to delete them.
THART_ZorGeneric::~THART_ZorGeneric() = default;

// An override must return this type or one derived from it, because ZorMeasBlock casts the block
// without a check.
std::unique_ptr<THART_GenericMeasBlock> THART_ZorGeneric::AllocMeasBlock()
{
    return std::make_unique<THART_ZorGenericMeasBlock>();
}

// Clears what belongs to one device or session: parameters, passwords, sensor table, modes and the
// error/status pair. The settings stay as they are: guard codes, user remote modes, the P00 number
// and the choice of table.
void THART_ZorGeneric::Init()
{
    THART_Generic::Init();
    FSensorCalibAutoExitOn = false;
    FOutgoingFrame.fill(0);
    FInboundFrame.fill(0);
    FOutgoingIndex = FInboundIndex = FDataCount = 0;
    FParamTable.fill({});
    // Only the table selected by the mode flag is emptied; the other keeps its points.
    if (FVMTNewTableModeOn)
        FNewVMTTable->VMTable()->DelAllItems();
    else
        FVMTTable->DelAllItems();
    FPassword = FNewPassword = 0;
    FFactoryResetPsw = 0;
    FFactoryResetMode = 0;
    // -1 means no reset has been answered yet; GetFactoryResetState reports it as 255.
    FFactoryReset_SecurityLevel = -1;
    FSensorTable = {};
    FRemoteModeIndex = FRemoteModeIndexLast = 0;
    FErrStat = {};
}

QString THART_ZorGeneric::RemoteModeLockedByManualMenuText()
{
    return TrHARTZorGeneric("Remote mode locked by manual menu!\r\nPlease exit from the device's manual menu\r\nand try again!");
}

// Pair ------------------------------------------------------------------------------------

bool THART_ZorGeneric::StorePair(int minData)
{
    // minData counts the two HART status bytes, which R and RP skip. Command 128 reads its last
    // single at reply bytes 18 to 21, so it needs 2 + 22 = 24. A decoder that reads further must
    // raise its number. A reply that is too short leaves the former pair in place.
    if (!HasData(minData))
        return false;
    FErrStat = SwapES(RP(0));
    return true;
}

// The whole decoder for replies that carry nothing of interest beyond the pair, such as those to
// 135 and 153.
bool THART_ZorGeneric::AcceptPair(int minData)
{
    if (!StorePair(minData))
        return false;
    DoChange();
    return true;
}

// Builders ---------------------------------------------------------------------------------

bool THART_ZorGeneric::EnterExit(uint16_t password, uint8_t mode)
{
    // A session in which the device refused a value is undone, never kept in part.
    if (mode == zorremote::kExit && WriteSessionRefused())
        mode = zorremote::kCancel;
    // The former mode is kept because the exit byte alone does not tell what is being left;
    // GetCommandNameStr needs both. They are recorded when the request is built, before the device
    // has agreed to anything.
    FRemoteModeIndexLast = FRemoteModeIndex;
    FRemoteModeIndex = mode;
    return BuildLongFrame(130, [&] {
        Put16bitBCD(password);
        Put8bit(mode);
    });
}

bool THART_ZorGeneric::LdDefault(uint8_t mode)
{
    return BuildLongFrame(135, [&] { Put8bit(mode); });
}

bool THART_ZorGeneric::WritePassword()
{
    // FPassword stays as it is here. Process_WRITEPASSWORD takes the new one over once the device
    // reports no error, so entering remote mode uses the old one until then.
    return BuildLongFrame(139, [&] { Put16bitBCD(FNewPassword); });
}

bool THART_ZorGeneric::WriteZorDevIDCmd140(uint16_t accessCode, uint32_t newID)
{
    // The address changes only when the device confirms the new ID.
    FNewDeviceDevID = newID & 0xFFFFFF;
    return BuildLongFrame(140, [&] {
        // An access code of 0 leaves the field out altogether: the request then has three data
        // bytes instead of five.
        if (accessCode != 0)
            Put16bit(accessCode);
        Put24bit(FNewDeviceDevID);
    });
}

bool THART_ZorGeneric::RdSensCalTableItem(uint8_t index)
{
    return BuildLongFrame(150, [&] {
        Put8bit(index);
        // Byte 5 of the reply is the index that Process_RDSENSCALTABLE stores, so an answer about
        // another point does not count for this request.
        ExpectEchoR(5, index, kEchoPoint);
    });
}

bool THART_ZorGeneric::WrSensCalTableItem(uint8_t index, bool learn)
{
    const THART_ZorGenSENSItem& p = FSensorTable.Items[index & 7];
    return BuildLongFrame(151, [&] {
        // The top bit asks for learning: point 3 is sent as 3, or as 131 with learn. No echo is
        // expected, since the reply's index is taken as the point's new one.
        Put8bit(uint8_t(index + (learn ? 128 : 0)));
        PutFloat(p.UnCal);
        PutFloat(p.Output);
    });
}

bool THART_ZorGeneric::DelSensCalTableItem(uint8_t index)
{
    return BuildLongFrame(152, [&] { Put8bit(index); });
}

bool THART_ZorGeneric::ClearSensorInfo(uint8_t mode)
{
    return BuildLongFrame(153, [&] { Put8bit(mode); });
}

bool THART_ZorGeneric::FactoryReset(uint16_t code, uint8_t mode)
{
    // Forgets the level of an earlier reset, so that a value of 0 or more can only come from the
    // answer to this request.
    FFactoryReset_SecurityLevel = -1;
    FFactoryResetPsw = code;
    FFactoryResetMode = mode;
    return BuildLongFrame(191, [&] {
        Put8bit(mode);
        Put16bit(code);
    });
}

bool THART_ZorGeneric::RdParam(uint8_t n)
{
    FLastRDWRIndex = n;
    // Sends the answer to the parameter table. RdSpecP00Param sets the same flag to have its
    // answer kept apart in FSpecP00ParamItem.
    FSpecP00ParamItem.Checked = false;
    return BuildLongFrame(131, [&] {
        Put8bit(n);
        ExpectEchoR(4, n, kEchoParam);
    });
}

bool THART_ZorGeneric::RdSpecP00Param()
{
    // The number starts at -1, so nothing is built until SetP00NumberID has been given a valid
    // one. The check also makes the narrowing to a byte below lossless.
    if (FP00NumberID < 0 || FP00NumberID >= kZorParamCount)
        return false;
    FLastRDWRIndex = uint8_t(FP00NumberID);
    // Here Checked is no selection mark as in the parameter table: it tells Process_RDPARAM where
    // the answer belongs.
    FSpecP00ParamItem.Checked = true;
    return BuildLongFrame(131, [&] {
        Put8bit(FLastRDWRIndex);
        ExpectEchoR(4, FLastRDWRIndex, kEchoParam);
    });
}

bool THART_ZorGeneric::WrParam(uint8_t n)
{
    FLastRDWRIndex = n;
    FLastBuildRefusal.clear();
    // A refusal below must not leave an earlier frame standing as if it were this request.
    FOutgoingIndex = 0;
    if (n >= kZorParamCount)
        return false;
    THART_ZorGenericParamItem& item = FParamTable[n];
    // The wire carries a single, also for integer parameters: an integer it
    // cannot hold exactly is refused rather than rounded into another number.
    const float sent = float(item.Value);
    // A single holds whole numbers exactly up to 16777216. 16777217 would go out as 16777216 and
    // is refused. NaN is let through explicitly, because it differs even from itself and would
    // otherwise be refused too. Other attributes are sent as the nearest single.
    if (item.Attrib == 17 && !std::isnan(item.Value) && double(sent) != item.Value) {
        FLastBuildRefusal = Format(TrHARTZorGeneric("P%0.2d: the value %s cannot be sent exactly; not written."),
                                   { int(n), FloatToStr(item.Value) });
        item.Status = FLastBuildRefusal;
        return false;
    }
    return BuildLongFrame(132, [&] {
        Put8bit(n);
        PutFloat(sent);
        ExpectEchoR(4, n, kEchoParam);
    });
}

bool THART_ZorGeneric::RdVMTUnits()
{
    // The flag has to be set after the call, because RdVMTPair clears it for ordinary point reads.
    // It stays false when nothing was built.
    const bool built = RdVMTPair(0);
    FVMTUnitsOnlyRead = built;
    return built;
}

bool THART_ZorGeneric::RdVMTPair(uint8_t n)
{
    FLastRDWRIndex = n;
    FVMTUnitsOnlyRead = false;
    return BuildLongFrame(133, [&] {
        Put8bit(n);
        ExpectEchoR(5, n, kEchoPoint);
    });
}

bool THART_ZorGeneric::WrVMTPair(uint8_t n)
{
    FLastRDWRIndex = n;
    float in = 0, out = 0;
    // Number 0 stands for the table itself and is never written. A point without an item in the
    // active table is refused as well, before any frame is begun.
    if (n == 0 || !VMTPointValues(n, in, out)) {
        FOutgoingIndex = 0;
        return false;
    }
    return BuildLongFrame(134, [&] {
        Put8bit(n);
        PutFloat(in);
        PutFloat(out);
        ExpectEchoR(5, n, kEchoPoint);
    });
}

// Ends the table in the device with a (0, 0) pair one past the last point: a table of 5 points is
// closed by point 6. A full table has no number left for it, so nothing is built.
bool THART_ZorGeneric::WrVMTZeroItem()
{
    FOutgoingIndex = 0;
    if (VMTTableIsFull())
        return false;
    // Moving the index past the table's count is what makes GetCommandNameStr call this write the
    // closing item.
    FLastRDWRIndex = uint8_t(VMTPointCount() + 1);
    return BuildLongFrame(134, [&] {
        Put8bit(FLastRDWRIndex);
        PutFloat(0);
        PutFloat(0);
        ExpectEchoR(5, FLastRDWRIndex, kEchoPoint);
    });
}

// Writes (1, 1) to the point that the last request left in FLastRDWRIndex, so an earlier step must
// have set that index.
bool THART_ZorGeneric::WrWMT1_1ValueItem()
{
    return BuildLongFrame(134, [&] {
        Put8bit(FLastRDWRIndex);
        PutFloat(1.0f);
        PutFloat(1.0f);
        ExpectEchoR(5, FLastRDWRIndex, kEchoPoint);
    });
}

bool THART_ZorGeneric::WrDelVMTZeroItem()
{
    // The closing pair goes one past the current point, but FLastRDWRIndex stays put. With index 1
    // the reply names point 2, so Process_WRVMTPAIR does not store the zeros in the table.
    return BuildLongFrame(134, [&] {
        Put8bit(uint8_t(FLastRDWRIndex + 1));
        PutFloat(0);
        PutFloat(0);
        ExpectEchoR(5, uint8_t(FLastRDWRIndex + 1), kEchoPoint);
    });
}

// Decoders ---------------------------------------------------------------------------------

int THART_ZorGeneric::DecodeReply(uint16_t cmd)
{
    // The generic engine goes first, and 0 from it is a result too: its decoder refused the reply.
    // Only a negative value means it has no decoder, so a case below for a command it handles
    // would not be reached.
    const int base = THART_Generic::DecodeReply(cmd);
    if (base >= 0)
        return base;
    switch (cmd) {
    case 128: return Process_RDDEVVAR_VOL();
    case 129: return Process_RDDEVVAR_FLOW();
    case 130: return Process_ENTEREXIT();
    // A write is answered in the same layout as a read, so the table takes the value the device
    // reports and not the one that was sent.
    case 131:
    case 132: return Process_RDPARAM();
    case 133: return Process_RDVMTPAIR();
    case 134: return Process_WRVMTPAIR();
    case 135: return Process_LDDEFAULT();
    case 139: return Process_WRITEPASSWORD();
    // Unless a derived class declares support, the reply is not decoded at all and the engine's
    // address cannot change.
    case 140: return DeviceIsSupportedWriteDevIDCmd140() ? int(Process_WRITEZORDEVID()) : kNoDecoder;
    case 150: return Process_RDSENSCALTABLE();
    case 151: return Process_WRSENSCALTABLE();
    case 152: return Process_DELSENSCALTABLE();
    case 153: return Process_CLEARSENSORINFO();
    case 191: return Process_FACTORYRESET();
    default: return kNoDecoder;
    }
}

// The part of 128 and 129 they share: validity, pair, PV and level.
void THART_ZorGeneric::StoreMeasHead(THART_ZorGenericMeasBlock* mb)
{
    mb->BeginUpdate();
    mb->SetValidState(true);
    mb->SetES(FErrStat);
    mb->SetPVUnitANDUnitCode(GetDim(R(4)), R(4));
    mb->SetPV(SwapFloat(RP(5)));
    // Judged on the bytes from the wire, not on the number stored just before.
    mb->SetPVValidStateNonNAN(!IsNaNSwapFloat(RP(5)));
    mb->SetLEVUnitANDUnitCode(GetDim(R(9)), R(9));
    mb->SetLEV(SwapFloat(RP(10)));
}

bool THART_ZorGeneric::Process_RDDEVVAR_VOL()
{
    if (!StorePair(24))
        return false;
    THART_ZorGenericMeasBlock* mb = ZorMeasBlock();
    StoreMeasHead(mb);
    mb->SetLEVPercent(SwapFloat(RP(14)));
    mb->SetCurrent(SwapFloat(RP(18)));
    mb->EndUpdate();
    DoChange();
    return true;
}

// Bytes 0 to 13 are laid out as in command 128. After them come a unit and two totals, where 128
// has the level in percent and the current.
bool THART_ZorGeneric::Process_RDDEVVAR_FLOW()
{
    if (!StorePair(25))
        return false;
    THART_ZorGenericMeasBlock* mb = ZorMeasBlock();
    StoreMeasHead(mb);
    mb->SetTOTUnitANDUnitCode(GetDim(R(14)), R(14));
    mb->SetTOT1(double(SwapFloat(RP(15))));
    mb->SetTOT2(double(SwapFloat(RP(19))));
    mb->EndUpdate();
    DoChange();
    return true;
}

bool THART_ZorGeneric::Process_ENTEREXIT()
{
    if (!StorePair(6))
        return false;
    // Called for any answered 130, leaving included. The pair must be stored first, because
    // DeviceIsLocked reads the new status word; a locked device is reported as false.
    if (OnEnterSuccess)
        OnEnterSuccess(this, !DeviceIsLocked());
    DoChange();
    return true;
}

bool THART_ZorGeneric::Process_WRITEPASSWORD()
{
    if (!StorePair(6))
        return false;
    // With an error from the device the former password stays in use.
    if (FErrStat.error == 0)
        FPassword = FNewPassword;
    DoChange();
    return true;
}

bool THART_ZorGeneric::Process_WRITEZORDEVID()
{
    if (!StorePair(9))
        return false;
    const uint32_t id = Swap24(RP(4));
    // The reply came from the address the request went to (the frame check
    // compared it); only now does the engine move to the new ID.
    if (id != 0 && (id == FNewDeviceDevID || FNewDeviceDevID == 0)) {
        // Only the ID part of the long address is replaced. The identification data must follow in
        // the same step, so that both name the same device.
        THART_Laddress a = Laddress();
        a.SetDeviceID(id);
        SetLaddress(a);
        DeviceIdentData()->SetDevID(id);
    }
    DoChange();
    return true;
}

bool THART_ZorGeneric::Process_RDSENSCALTABLE()
{
    // The table has 11 entries; an index above 10 is filed in the last one, so the access stays
    // inside the array.
    THART_ZorGenSENSItem& p = FSensorTable.Items[std::min<int>(FLastRDWRIndex, 10)];
    // Set before the length check, so that a failed reply leaves its text on the point while the
    // values stay.
    p.Status = HARTErrorStr();
    if (!StorePair(22))
        return false;
    FSensorTable.Total = R(4);
    p.Index = R(5);
    p.Dim = GetDim(R(6));
    p.UnCal = SwapFloat(RP(7));
    p.Output = SwapFloat(RP(11));
    p.ExtraDim = GetDim(R(15));
    p.Extra = SwapFloat(RP(16));
    DoChange();
    return true;
}

bool THART_ZorGeneric::Process_WRSENSCALTABLE()
{
    THART_ZorGenSENSItem& p = FSensorTable.Items[std::min<int>(FLastRDWRIndex, 10)];
    p.Status = HARTErrorStr();
    if (!StorePair(8))
        return false;
    FSensorTable.Total = R(4);
    p.Index = R(5);
    // The device may file the point under another index than the one sent; LastRDWRNewIndex tells
    // the caller where it went.
    FLastRDWRNewIndex = R(5);
    DoChange();
    return true;
}

bool THART_ZorGeneric::Process_DELSENSCALTABLE()
{
    if (!StorePair(7))
        return false;
    // Only the count is taken over; the points already held are left alone.
    FSensorTable.Total = R(4);
    DoChange();
    return true;
}

bool THART_ZorGeneric::Process_FACTORYRESET()
{
    if (!StorePair(7))
        return false;
    FFactoryReset_SecurityLevel = R(4);
    DoChange();
    return true;
}

void THART_ZorGeneric::StoreParamFromReply(THART_ZorGenericParamItem& item, bool withAttrib)
{
    const uint8_t attrib = R(5);
    if (withAttrib)
        item.Attrib = attrib;
    // The attribute of this reply decides how its four bytes are read, not the one stored earlier.
    // A double holds every 32-bit integer exactly, and RawFloat keeps a NaN as NaN.
    item.Value = attrib == 17 ? double(SwapLong(RP(7))) : double(RawFloat(RP(7)));
    item.Dim = GetDim(R(6));
    item.DimCode = R(6);
}

bool THART_ZorGeneric::Process_RDPARAM()
{
    // The command is tested too, because WrParam does not clear the flag: a write's answer goes to
    // the parameter table even after a special read.
    const bool special = FSpecP00ParamItem.Checked && CmdReceived() == 131;
    const int n = FLastRDWRIndex;
    if (n >= kZorParamCount)
        return false;
    // A reply naming another parameter answered another request: ours keeps what it holds.
    if (HasData(13) && R(4) != n)
        return false;
    THART_ZorGenericParamItem& target = special ? FSpecP00ParamItem : FParamTable[size_t(n)];
    // Reached also by a reply that is too short, so its error text is shown while the value, unit
    // and attribute stay.
    target.Status = HARTErrorStr();
    if (!StorePair(13))
        return false;
    // The table gets the attribute even from the special read, because SetParamNumber looks there
    // for the form a new number has to take.
    FParamTable[size_t(n)].Attrib = R(5);
    // If the P00 number was changed after the request, the answer is an ordinary one and goes to
    // the table.
    if (special && n == FP00NumberID) {
        StoreParamFromReply(FSpecP00ParamItem, true);
    } else {
        StoreParamFromReply(FParamTable[size_t(n)], false);
        FPolledParamsRead.set(size_t(n));
    }
    DoChange();
    return true;
}

bool THART_ZorGeneric::Process_RDVMTPAIR()
{
    // A reply naming another point answered another request.
    if (HasData(18) && R(5) != FLastRDWRIndex)
        return false;
    if (!StorePair(18))
        return false;
    // What the device holds is recorded apart from the table's own points, so it is stored for a
    // units-only read as well.
    VMTStoreDevicePoints(R(4));
    VMTStoreDeviceUnits(R(6), R(11));
    // Leaves before the count is set, so that asking for the units cannot resize the table or
    // alter a point.
    if (FVMTUnitsOnlyRead) {
        DoChange();
        return true;
    }
    // Must come before the point is stored: VMTStorePoint drops a point that has no item. Point 0
    // brings only the count and the units.
    VMTSetPointCount(R(4));
    VMTMarkValid();
    if (FLastRDWRIndex > 0)
        VMTStorePoint(FLastRDWRIndex, R(6), SwapFloat(RP(7)), R(11), SwapFloat(RP(12)));
    DoChange();
    return true;
}

bool THART_ZorGeneric::Process_WRVMTPAIR()
{
    if (!StorePair(18))
        return false;
    VMTMarkValid();
    // Unlike a read, a write does not resize the table: during a download the device may still
    // hold fewer or more points than the table being sent.
    VMTStoreDevicePoints(R(4));
    // Only the point this write was about, and only when the device holds it:
    // the closing (0, 0) reports the point after its table's end. A device that
    // still holds more points than the table sent (the closing point ends them)
    // holds the point written all the same.
    if (FLastRDWRIndex > 0 && R(5) == FLastRDWRIndex && R(4) >= FLastRDWRIndex)
        VMTStorePoint(FLastRDWRIndex, R(6), SwapFloat(RP(7)), R(11), SwapFloat(RP(12)));
    DoChange();
    return true;
}

// Linearisation table access -----------------------------------------------------------------

void THART_ZorGeneric::SetVMTTableMaxSize(int n)
{
    if (FVMTNewTableModeOn)
        FNewVMTTable->VMTable()->SetTableMaxSize(n);
    else
        FVMTTable->SetTableMaxSize(n);
}

// This and the other table helpers look at the mode flag on every call. Switching it in the middle
// of a read or write would spread the points over both tables.
int THART_ZorGeneric::VMTPointCount() const
{
    return FVMTNewTableModeOn ? FNewVMTTable->VMTable()->TableSize() : FVMTTable->TableSize();
}

bool THART_ZorGeneric::VMTTableIsFull() const
{
    return FVMTNewTableModeOn ? FNewVMTTable->VMTable()->TableIsFull() : FVMTTable->TableIsFull();
}

void THART_ZorGeneric::VMTSetPointCount(int n)
{
    if (FVMTNewTableModeOn)
        FNewVMTTable->VMTable()->SetTableSize(n);
    else
        FVMTTable->SetTableSize(n);
}

void THART_ZorGeneric::VMTMarkValid()
{
    // The cast holds because the constructor is the only place that fills this pointer, and it
    // creates a TEngineVMTableHolder.
    if (FVMTNewTableModeOn)
        static_cast<TEngineVMTableHolder*>(FNewVMTTable.get())->SetValidState(true);
    else
        FVMTTable->SetValidState(true);
}

bool THART_ZorGeneric::VMTPointValues(int point, float& in, float& out) const
{
    if (FVMTNewTableModeOn) {
        const TVMTableItem_V3* item = FNewVMTTable->VMTable()->Items(point - 1);
        if (!item)
            return false;
        in = float(item->InputValue());
        // The wire carries singles, so the newer table's values are narrowed here. Both outputs
        // are written only when the point exists.
        out = float(item->OutputValue());
        return true;
    }
    const TVMTItem* item = FVMTTable->Items(point - 1);
    if (!item)
        return false;
    in = item->InputValue();
    out = item->OutputValue();
    return true;
}

void THART_ZorGeneric::VMTStorePoint(int point, uint8_t inCode, float in, uint8_t outCode, float out)
{
    const QString status = HARTErrorStr();
    if (FVMTNewTableModeOn) {
        TVMTableItem_V3* item = FNewVMTTable->VMTable()->Items(point - 1);
        if (!item)
            return;
        // The check for a missing item comes before the bracket, so that no path leaves an update
        // open.
        item->BeginUpdate();
        item->SetStatus(status);
        item->SetInputValueUnit(PageUnitText(inCode, GetDim(inCode)), inCode);
        item->SetInputValue(in);
        item->SetOutputValueUnit(PageUnitText(outCode, GetDim(outCode)), outCode);
        item->SetOutputValue(out);
        item->SetValueOkValid(true);
        item->SetItemOkDownloaded();
        item->EndUpdate();
        return;
    }
    TVMTItem* item = FVMTTable->Items(point - 1);
    if (!item)
        return;
    item->BeginUpdate();
    item->SetStatus(status);
    item->SetInputDimStr(GetDim(inCode));
    item->SetInputValue(in);
    item->SetOutputDimStr(GetDim(outCode));
    item->SetOutputValue(out);
    item->SetValueOkValid(true);
    item->EndUpdate();
}

void THART_ZorGeneric::VMTStoreDeviceUnits(uint8_t inCode, uint8_t outCode)
{
    // The older table has no such columns and takes its units point by point in VMTStorePoint.
    if (FVMTNewTableModeOn)
        FNewVMTTable->VMTable()->SetDeviceTableUnits({ PageUnitText(inCode, GetDim(inCode)), inCode },
                                                     { PageUnitText(outCode, GetDim(outCode)), outCode }, true);
}

void THART_ZorGeneric::VMTStoreDevicePoints(int n)
{
    if (FVMTNewTableModeOn)
        FNewVMTTable->VMTable()->SetDeviceTablePoints(n);
}

uint8_t THART_ZorGeneric::VMTReadEndForBatch()
{
    if (FVMTNewTableModeOn) {
        TVMTableItems_V3* table = FNewVMTTable->VMTable();
        // The copy goes before the event, so that whoever acts on the end of the read finds the
        // user columns filled.
        table->CopyAllDevDataToUserData();
        table->SetAndSendEndDownloadProcessEvent(true);
    }
    return 1;
}

// Parameter table ----------------------------------------------------------------------------

THART_ZorGenericParamItem THART_ZorGeneric::GetParam(int n) const
{
    // Returns a copy; a number out of range gives an empty entry with attribute 0.
    return n >= 0 && n < kZorParamCount ? FParamTable[size_t(n)] : THART_ZorGenericParamItem {};
}

// Takes the value in the device's own form. For an ordinary number use SetParamNumber: 100 stored
// here under attribute 17 is 0x64 and would read back as 64.
void THART_ZorGeneric::SetParam(int n, double value)
{
    if (n >= 0 && n < kZorParamCount)
        FParamTable[size_t(n)].Value = value;
}

void THART_ZorGeneric::SetParamNumber(int n, double number)
{
    // Under attribute 17 the number 100 is stored as 256. The attribute has to be known by then:
    // before the first read it is 0 and the number is stored unchanged.
    if (n >= 0 && n < kZorParamCount)
        FParamTable[size_t(n)].Value = ZorParamDeviceForm(number, FParamTable[size_t(n)].Attrib);
}

void THART_ZorGeneric::SetParamStatus(int n, const QString& text)
{
    if (n >= 0 && n < kZorParamCount)
        FParamTable[size_t(n)].Status = text;
}

void THART_ZorGeneric::SetParamChecked(int n, bool flag)
{
    if (n >= 0 && n < kZorParamCount)
        FParamTable[size_t(n)].Checked = flag;
}

int THART_ZorGeneric::GetParamCheckedNum() const
{
    int n = 0;
    for (const auto& item : FParamTable)
        n += item.Checked ? 1 : 0;
    return n;
}

void THART_ZorGeneric::ClearParamTableChecked()
{
    for (auto& item : FParamTable)
        item.Checked = false;
}

uint8_t THART_ZorGeneric::GetNextCheckedParam(int last) const
{
    // Starts after the given entry, and -1 starts at 0. The largest index is 201, so the byte
    // returned cannot be mistaken for 255, and passing 255 back in gives 255 again.
    for (int i = std::max(last + 1, 0); i < kZorParamCount; ++i)
        if (FParamTable[size_t(i)].Checked)
            return uint8_t(i);
    return kZorNoParam;
}

// Sensor-calibration table -------------------------------------------------------------------

void THART_ZorGeneric::SetSensorCalibItem(int index, float uncal, float output)
{
    // Narrower than the getter, which also reaches entries 8 to 10: WrSensCalTableItem sends only
    // from the first eight.
    if (index < 0 || index > 7)
        return;
    FSensorTable.Items[size_t(index)].UnCal = uncal;
    FSensorTable.Items[size_t(index)].Output = output;
}

THART_ZorGenSENSItem THART_ZorGeneric::GetSensorCalibItem(int index, uint8_t& total) const
{
    // The count is handed out even when the index is out of range and the returned item is empty.
    total = FSensorTable.Total;
    return index >= 0 && index <= 10 ? FSensorTable.Items[size_t(index)] : THART_ZorGenSENSItem {};
}

// Texts ---------------------------------------------------------------------------------------

QString THART_ZorGeneric::GetCommandNameStr(uint16_t cmd) const
{
    // The names are only marked for translation here and translated at each call, so a change of
    // language takes effect without rebuilding the table.
    static const struct {
        uint16_t Cmd;
        const char* Name;
    } kNames[] = {
        { 128, QT_TRANSLATE_NOOP("THART_ZorGeneric", "Read device variable (VOL)") },
        { 129, QT_TRANSLATE_NOOP("THART_ZorGeneric", "Read device variable (Flow)") },
        { 135, QT_TRANSLATE_NOOP("THART_ZorGeneric", "Load default...") },
        { 137, QT_TRANSLATE_NOOP("THART_ZorGeneric", "Clear TOT1") },
        { 138, QT_TRANSLATE_NOOP("THART_ZorGeneric", "Clear TOT2") },
        { 139, QT_TRANSLATE_NOOP("THART_ZorGeneric", "Set password") },
        { 140, QT_TRANSLATE_NOOP("THART_ZorGeneric", "Write Device ID number") },
        { 141, QT_TRANSLATE_NOOP("THART_ZorGeneric", "Read Device Variables") },
        { 142, QT_TRANSLATE_NOOP("THART_ZorGeneric", "Read Extended Device Info") },
        { 149, QT_TRANSLATE_NOOP("THART_ZorGeneric", "Read process value, optimized for FLOW, TOTs in LONG !!!") },
        { 152, QT_TRANSLATE_NOOP("THART_ZorGeneric", "Delete Sensor Calibration Table Item") },
        { 153, QT_TRANSLATE_NOOP("THART_ZorGeneric", "Clear Sensor Info") },
        { 154, QT_TRANSLATE_NOOP("THART_ZorGeneric", "Read/Write PWM Calibration") },
        { 160, QT_TRANSLATE_NOOP("THART_ZorGeneric", "OPEN/CLOSE Logger") },
        { 161, QT_TRANSLATE_NOOP("THART_ZorGeneric", "Read Logger Status") },
        { 162, QT_TRANSLATE_NOOP("THART_ZorGeneric", "Clear All Logger record") },
        { 163, QT_TRANSLATE_NOOP("THART_ZorGeneric", "Move Record pointer") },
        { 164, QT_TRANSLATE_NOOP("THART_ZorGeneric", "Read Current Record") },
        { 165, QT_TRANSLATE_NOOP("THART_ZorGeneric", "Read RTC") },
        { 166, QT_TRANSLATE_NOOP("THART_ZorGeneric", "Write RTC") },
        { 169, QT_TRANSLATE_NOOP("THART_ZorGeneric", "Read internal data structure (debug)") },
        { 170, QT_TRANSLATE_NOOP("THART_ZorGeneric", "Set HW parameter") },
        { 181, QT_TRANSLATE_NOOP("THART_ZorGeneric", "Write Current Test Value (Remote mode only)") },
        { 182, QT_TRANSLATE_NOOP("THART_ZorGeneric", "Write HART Test Signal") },
        { 183, QT_TRANSLATE_NOOP("THART_ZorGeneric", "Relay test") },
        { 184, QT_TRANSLATE_NOOP("THART_ZorGeneric", "Gain test") },
        { 190, QT_TRANSLATE_NOOP("THART_ZorGeneric", "Write Security PSW") },
        { 191, QT_TRANSLATE_NOOP("THART_ZorGeneric", "Perform a Factory Reset") },
    };
    // The texts describe the request built last, so the name has to be asked for before the next
    // builder moves the index or the mode.
    const int idx = FLastRDWRIndex;
    switch (cmd) {
    case 130:
        switch (FRemoteModeIndex) {
        case 1: return TrHARTZorGeneric("Enter remote programming mode...");
        case 85:
        case 170: return TrHARTZorGeneric("Enter remote calibration mode...");
        case 2: return TrHARTZorGeneric("Exit remote programming mode...");
        // Byte 0 leaves every mode alike, so the mode before it picks the text: 85 then 0 is the
        // end of calibration, 1 then 0 the end of programming.
        case 0:
            return FRemoteModeIndexLast == 85 || FRemoteModeIndexLast == 170 ? TrHARTZorGeneric("Exit remote calibration mode...")
                                                                            : TrHARTZorGeneric("Exit remote programming mode...");
        default: return TrHARTZorGeneric("Enter/Exit remote programming mode");
        }
    case 131: return Format(TrHARTZorGeneric("Read Parameter (P%0.2d)"), { idx });
    case 132: return Format(TrHARTZorGeneric("Write Parameter (P%0.2d)"), { idx });
    case 133:
        return idx == 0 ? TrHARTZorGeneric("Read single data pair from VM table, read table size...")
                        : Format(TrHARTZorGeneric("Read single data pair from VM table (%0.2d/%0.2d)"), { idx, VMTPointCount() });
    case 134:
        // With 5 points in the table, index 5 is shown as 05/05 and index 6 as the closing item.
        return idx > VMTPointCount() ? TrHARTZorGeneric("Write single data pair to VM table (Closing item)")
                                     : Format(TrHARTZorGeneric("Write single data pair to VM table (%0.2d/%0.2d)"), { idx, VMTPointCount() });
    case 150: return Format(TrHARTZorGeneric("Read Sensor Calibration Table (%0.2d/%0.2d)"), { int(FSensorTable.Total), idx + 1 });
    case 151: return Format(TrHARTZorGeneric("Write Sensor Calibration Table (%0.2d/%0.2d)"), { int(FSensorTable.Total), idx + 1 });
    // Returns an empty name without asking the generic engine, unlike other commands that have no
    // entry here.
    case 171: return QString();
    default: break;
    }
    // The maker's names take precedence; the generic engine is asked only for commands found
    // neither here nor above.
    for (const auto& row : kNames)
        if (row.Cmd == cmd)
            return TrHARTZorGeneric(row.Name);
    return THART_Generic::GetCommandNameStr(cmd);
}
