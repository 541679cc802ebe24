// Table pages, echo data, sweeps and feature flags of the maker's
// echo-processing transmitters: builders, decoders and echo helpers.
#include "hart/HARTZorGenWithRWTableCommands.h"

#include "core/HARTUnitCodeTable.h"
#include "core/TextFormat.h"
#include "core/ValueConvert.h"
#include "tables/EchoConvertFunctions.h"
#include "tables/EchoInfoStorageHolderComp.h"

#include <QCoreApplication>
#include <cmath>

namespace {

// Each byte count is three more than the highest R() index the page decoder reads. The last
// parameter entry begins at 6 + 6 * 9 = 60 and ends at R(65), which gives 68. The last map group
// ends at R(127), which gives 130.
constexpr int kParamPageSize = 10, kVMTPageSize = 10, kEchoPageSize = 10, kMapPageSamples = 80;
// Reply data bytes (status bytes included) of a whole page of each table.
constexpr int kParamPageBytes = 68, kVMTPageBytes = 91, kEchoListPageBytes = 91, kMapPageBytes = 130;

// The translation context is spelled out here, so a catalogue entry is found only if it was filed
// under this same class name.
QString TrHARTZorGenWithRWTableCommands(const char* text)
{
    return QCoreApplication::translate("THART_ZorGenWithRWTableCmds", text);
}

// Rounds up for non-negative a and positive b: 23 points at 10 a page give (23 + 9) / 10 = 3
// pages, and 0 points give 0 pages.
int CeilDiv(int a, int b)
{
    return (a + b - 1) / b;
}

// One row per setting in the sweep-control reply. Process_ReadSweepControl_Cmd202 walks the rows
// and picks the read width from Size, so a new row needs no decoder change as long as its bytes
// lie inside the length checked there.
struct TSweepField {
    TUSwChangedType Setting;
    int Offset; // reply data byte
    int Size;   // 1, 2 or 4
};

// The sweep-control reply layout behind the error/status pair.
constexpr TSweepField kSweepLayout[] = {
    { tUSwC_Frequency, 5, 4 },
    { tUSC_AverageNumber, 9, 1 },
    { tUSwC_LongSweepLengthInMSec, 10, 2 },
    { tUSwC_LongWindowPosInSampleCount, 12, 2 },
    { tUSwC_LongEOSweepDampingInUSec, 14, 2 },
    { tUSwC_LongDrivePulseCount, 16, 1 },
    { tUSwC_LongDeplPulseCount, 17, 1 },
    { tUSwC_LongSweepEnergyInPercent, 18, 1 },
    { tUSwC_LongFixGain, 19, 1 },
    { tUSwC_ShortSweepLengthInMSec, 20, 2 },
    { tUSwC_ShortWindowPosInSampleCount, 22, 2 },
    { tUSwC_ShortEOSweepDampingInUSec, 24, 2 },
    { tUSwC_ShortDrivePulseCount, 26, 1 },
    { tUSwC_ShortDeplPulseCount, 27, 1 },
    { tUSwC_ShortSweepEnergyInPercent, 28, 1 },
    { tUSwC_ShortFixGain, 29, 1 },
};

} // namespace

// Two 12-bit values share three bytes, the middle byte lending its low nibble to the first and its
// high nibble to the second. Bytes 0x34, 0x12, 0x56 give 0x234 and 0x156.
T12BitPair Unpack12BitPair(const uint8_t* g)
{
    return { uint16_t(g[0] + 256 * (g[1] & 0x0F)), uint16_t(g[2] + 256 * (g[1] >> 4)) };
}

// Here bit 0 of each value is a flag and not part of the number. It is read out and then cleared,
// so 0x235 comes back as 0x234 with its flag true, and the returned values are always even.
T12BitPair Unpack12BitPairWithFlags(const uint8_t* g, bool& firstFlag, bool& secondFlag)
{
    T12BitPair p = Unpack12BitPair(g);
    firstFlag = p.First & 1;
    secondFlag = p.Second & 1;
    p.First &= uint16_t(~1u);
    p.Second &= uint16_t(~1u);
    return p;
}

// Maps a setting to the control index that command 203 carries. A short-sweep index is its
// long-sweep partner plus 128, for example 4 and 132. Frequency and average number have one index
// each, so 131 and 135 do not occur. A setting without an index gives -1, which no index sent as a
// byte can equal.
int SweepControlIndexOf(TUSwChangedType s)
{
    switch (s) {
    case tUSwC_LongSweepLengthInMSec: return 0;
    case tUSwC_LongWindowPosInSampleCount: return 1;
    case tUSwC_LongEOSweepDampingInUSec: return 2;
    case tUSwC_Frequency: return 3;
    case tUSwC_LongDrivePulseCount: return 4;
    case tUSwC_LongDeplPulseCount: return 5;
    case tUSwC_LongSweepEnergyInPercent: return 6;
    case tUSC_AverageNumber: return 7;
    case tUSwC_LongFixGain: return 8;
    case tUSwC_ShortSweepLengthInMSec: return 128;
    case tUSwC_ShortWindowPosInSampleCount: return 129;
    case tUSwC_ShortEOSweepDampingInUSec: return 130;
    case tUSwC_ShortDrivePulseCount: return 132;
    case tUSwC_ShortDeplPulseCount: return 133;
    case tUSwC_ShortSweepEnergyInPercent: return 134;
    case tUSwC_ShortFixGain: return 136;
    }
    return -1;
}

THART_ZorGenWithRWTableCmds::THART_ZorGenWithRWTableCmds(QObject* owner)
    : THART_ZorGeneric(owner)
    , FEchoInfoStorageHolder(std::make_unique<TEchoInfoStorageHolder>())
    , FUnitCodeTable(std::make_unique<THARTUnitCodeTableComp>())
    , FValueUnitConverter(std::make_unique<TZorHARTValueConverter>())
    , FReadWritePageItemsListForParams(std::make_unique<TReadWritePageListItems>())
    , FSweepControlDataSettingsHolder(std::make_unique<TSweepControlDataSettingsHolder>())
{
    // The converter gets a plain pointer, while the table stays owned by this object. It has to be
    // set before any reply is decoded, because the distance and temperature conversions go through
    // this converter.
    FValueUnitConverter->SetUnitCodeTable(FUnitCodeTable.get());
    FFeatureFlagsSettingsHolder = CreateDevFeatureFlagsHolder();
    // RecalcOneSampleDistance turns these times into the distance between two samples. The LW and
    // SW maps are sampled ten times as finely as the LF and SF maps.
    FEchoInfoStorageHolder->LFEchoMap()->SetSampleTimeInUSec(97.65625);
    FEchoInfoStorageHolder->SFEchoMap()->SetSampleTimeInUSec(97.65625);
    FEchoInfoStorageHolder->LWEchoMap()->SetSampleTimeInUSec(9.765625);
    FEchoInfoStorageHolder->SWEchoMap()->SetSampleTimeInUSec(9.765625);
    // The three hooks capture this object, which is why the destructor empties them before the
    // members go.
    FEchoInfoStorageHolder->OnAddExtendedDataToXMLHeader = [this](TObject*, pugi::xml_node header) {
        return AddEchoHeaderInfo(header);
    };
    FEchoInfoStorageHolder->OnStartReCalcThreholdMaps = [this](TObject*) { DoStartReCalcThresholdMaps(); };
    FEchoInfoStorageHolder->OnEndReCalcThresholdMaps = [this](TObject*) { DoEndReCalcThresholdMaps(); };
}

THART_ZorGenWithRWTableCmds::~THART_ZorGenWithRWTableCmds()
{
    // The storage outlives nothing of ours: drop its hooks first.
    FEchoInfoStorageHolder->OnAddExtendedDataToXMLHeader = {};
    FEchoInfoStorageHolder->OnStartReCalcThreholdMaps = {};
    FEchoInfoStorageHolder->OnEndReCalcThresholdMaps = {};
}

std::unique_ptr<TDevFeatureFlagsHolder> THART_ZorGenWithRWTableCmds::CreateDevFeatureFlagsHolder()
{
    return std::make_unique<TDevFeatureFlagsHolder>();
}

// Puts the request bookkeeping back to its starting state. A success page of -1 means that no page
// has been confirmed, as 0 is a real page number.
void THART_ZorGenWithRWTableCmds::Init()
{
    THART_ZorGeneric::Init();
    FLastTableIndex = FLastTableRWPageIndex = 0;
    FLastTableSuccessRWPageIndex = -1;
    FAllReadableWriteablePageCount = 0;
    FLastFeFlagsRWIndex = 255;
}

bool THART_ZorGenWithRWTableCmds::AddEchoHeaderInfo(pugi::xml_node header)
{
    const TDeviceIdentData* id = DeviceIdentData();
    pugi::xml_node info = header.append_child("DeviceIdentifyInfo");
    info.append_child("DevTypeID").text().set(unsigned(id->TypeID()));
    info.append_child("DevSubTypeID").text().set(unsigned(id->SubTypeID()));
    info.append_child("DevID").text().set(unsigned(id->DevID()));
    const TDevInfoDevStaticControllersFwVersionsType& fw = id->DevFwInfo();
    // A main controller version of all zeros is taken as not known. The header then carries the
    // identity alone, and that still counts as success.
    if (fw.MainCFwVer.MajorVer == 0 && fw.MainCFwVer.MinorVer == 0 && fw.MainCFwVer.SpecVer == 0)
        return true;
    const auto text = [](const TDevInfoFwVersionType& v) {
        // The special version comes first: SpecVer 5, MajorVer 1 and MinorVer 2 are written as
        // "5:1.2".
        return QStringLiteral("%1:%2.%3").arg(v.SpecVer).arg(v.MajorVer).arg(v.MinorVer).toStdString();
    };
    pugi::xml_node fwNode = header.append_child("FwInfoData");
    // The temporary string lives until the end of the statement, and pugixml copies the
    // characters, so passing c_str() is enough.
    fwNode.append_attribute("MainC").set_value(text(fw.MainCFwVer).c_str());
    const struct {
        bool Used;
        const TDevInfoFwVersionType* Ver;
        const char* Name;
    } subs[] = { { fw.SubC01Used, &fw.SubC01FwVer, "Sub01C" }, { fw.SubC02Used, &fw.SubC02FwVer, "Sub02C" },
                 { fw.SubC03Used, &fw.SubC03FwVer, "Sub03C" }, { fw.SubC04Used, &fw.SubC04FwVer, "Sub04C" } };
    for (const auto& s : subs)
        if (s.Used)
            fwNode.append_attribute(s.Name).set_value(text(*s.Ver).c_str());
    return true;
}

// Support -------------------------------------------------------------------------------------

bool THART_ZorGenWithRWTableCmds::IsPossibleUsedFastTableByPageReadWriteMode() const
{
    // The model must support the mode and both switches must be on; one of them off is enough to
    // disable it.
    return IsFastTableByPageReadWriteModeSupported() && FFastTableByPageReadWriteModeEnabled
        && FFastTableByPageRWModeEnabledUser;
}

QString THART_ZorGenWithRWTableCmds::IsFastTableByPageReadWriteModeEnabledStateInStr() const
{
    return IsPossibleUsedFastTableByPageReadWriteMode() ? TrHARTZorGenWithRWTableCommands("Fast table reading mode enabled.")
                                                        : TrHARTZorGenWithRWTableCommands("Fast table reading mode off.");
}

void THART_ZorGenWithRWTableCmds::CheckSupportedFastPageTablesAndSetEchoMapTablesEnabledState()
{
    // Adding m to the first enumerator relies on the four map enumerators being consecutive and in
    // the same order as the indexes of EchoMapAt.
    for (int m = 0; m < 4; ++m)
        FEchoInfoStorageHolder->EchoMapAt(m)->SetEnabled(IsThisFastTablePageReadSupported(tTSupM_LFEchoMap + m));
}

int THART_ZorGenWithRWTableCmds::GetParamRWPageCountWFTPg() const
{
    return FReadWritePageItemsListForParams->Count();
}

void THART_ZorGenWithRWTableCmds::SetEchoListMapOnlyInfoParamAutoTimerRepeatRefreshModeOn(bool v)
{
    if (v == FEchoListMapOnlyInfoParamAutoTimerRepeatRefreshModeOn)
        return;
    FEchoListMapOnlyInfoParamAutoTimerRepeatRefreshModeOn = v;
    // Leaving the mode checks every info parameter again, so the next MarkEchoInfoParamsForRead
    // takes in all the used ones and not just a subset left over from the mode.
    if (!v) {
        TEchoMapInfoParamItems* items = FEchoInfoStorageHolder->EchoInfoParameters();
        for (int i = 0; i < items->Count(); ++i)
            items->GetItem(i)->SetUplDwnChecked(true);
    }
}

// Builders -----------------------------------------------------------------------------------------

bool THART_ZorGenWithRWTableCmds::RdEchoListPairCmd136(uint8_t index)
{
    // Kept so that Process_RdEchoListPairCmd136 can tell whether a reply belongs to this request
    // and which list item it fills. Commands 136 and 203 share this field, so a request must be
    // answered before the other kind is built.
    FLastRDWRIndex = index;
    return BuildLongFrame(136, [&] {
        Put8bit(index);
        ExpectEchoR(5, index, "echo %d");
    });
}

bool THART_ZorGenWithRWTableCmds::ReadTableByPageCmd144(uint8_t table, uint8_t page)
{
    // The reply decoder compares its table and page with these two fields, and the page decoders
    // work out entry numbers from the page. They must therefore describe the request most recently
    // built.
    FLastTableIndex = table;
    FLastTableRWPageIndex = page;
    // Cleared before sending, so that the success of an earlier page cannot be taken for an answer
    // to this one.
    FLastTableSuccessRWPageIndex = -1;
    return BuildLongFrame(144, [&] {
        Put8bit(table);
        Put8bit(page);
        ExpectTablePageEcho(table, page);
    });
}

bool THART_ZorGenWithRWTableCmds::WriteTableByPageCmd145(uint8_t table, uint8_t page)
{
    FLastTableIndex = table;
    FLastTableRWPageIndex = page;
    FLastTableSuccessRWPageIndex = -1;
    return BuildLongFrame(145, [&] {
        Put8bit(table);
        Put8bit(page);
        // The page content follows the table and page bytes, so the reply can be matched on the
        // same two leading bytes as a read.
        PutTableWritePageData(table, page);
        ExpectTablePageEcho(table, page);
    });
}

bool THART_ZorGenWithRWTableCmds::StartSweep_Cmd201(uint8_t mode)
{
    FStartSweepMeasuringCycleCount = mode;
    return BuildLongFrame(201, [&] { Put8bit(mode); });
}

// The value always goes out as four bytes, even for settings that the reply returns in one or two.
// The index is remembered because the decoder needs it to find which setting was written.
bool THART_ZorGenWithRWTableCmds::WriteSweepControl_Cmd203(uint8_t aControlIndex, uint32_t aControlValue)
{
    FLastRDWRIndex = aControlIndex;
    return BuildLongFrame(203, [&] {
        Put8bit(aControlIndex);
        Put32bit(aControlValue);
    });
}

// The decoder treats a reply with index 0 as a read of the whole set and other indexes as the
// write of one digit. The index is remembered so that only the digit actually sent is marked as
// done.
bool THART_ZorGenWithRWTableCmds::SetFeatureFlags_Cmd206(uint16_t aAccessCode, uint8_t aIndex, uint8_t aDecadeValue)
{
    FLastFeFlagsRWIndex = aIndex;
    return BuildLongFrame(206, [&] {
        Put16bit(aAccessCode);
        Put8bit(aIndex);
        Put8bit(aDecadeValue);
        ExpectEchoR(4, aIndex, "feature index %d");
    });
}

// Decoders -------------------------------------------------------------------------------------------

int THART_ZorGenWithRWTableCmds::DecodeReply(uint16_t cmd)
{
    // The base class goes first, and a result of 0 or more from it is final. The switch below
    // therefore only sees commands that the base class does not decode.
    const int inherited = THART_ZorGeneric::DecodeReply(cmd);
    if (inherited >= 0)
        return inherited;
    switch (cmd) {
    case 136: return Process_RdEchoListPairCmd136();
    // A false result from this decoder is reported as no decoder at all. For the other commands
    // false becomes 0, meaning that the reply was decoded here but refused.
    case 141: return Process_ReadDeviceVariablesExtCmd141() ? 1 : kNoDecoder;
    case 144: return Process_ReadTableByPageCmd144();
    case 145: return Process_WriteTableByPageCmd145();
    case 201: return Process_StartSweep_Cmd201();
    case 202: return Process_ReadSweepControl_Cmd202();
    case 203: return Process_WriteSweepControl_Cmd203();
    case 206: return Process_SetFeatureFlags_Cmd206();
    default: return kNoDecoder;
    }
}

// Shared by the read and write builders, since both replies repeat the table in R(4) and the page
// in R(5).
void THART_ZorGenWithRWTableCmds::ExpectTablePageEcho(uint8_t table, uint8_t page)
{
    ExpectEchoR(4, table, "table %d");
    ExpectEchoR(5, page, "page %d");
}

bool THART_ZorGenWithRWTableCmds::Process_RdEchoListPairCmd136()
{
    // A reply naming another echo answered another request.
    if (HasData(18) && R(5) != FLastRDWRIndex)
        return false;
    if (!StorePair(18))
        return false;
    TEchoListItems* list = FEchoInfoStorageHolder->EchoList();
    list->BeginUpdate();
    list->SetTableSize(R(4));
    list->SetDistValueUnit(GetDim(R(7)), R(7));
    // Echo numbers start at 1 and list positions at 0, so echo 3 is item 2. Index 0 names no echo
    // and updates only the list size and the distance unit. The size was set above, before the
    // item is looked up.
    if (FLastRDWRIndex > 0) {
        if (TEchoListItem* item = list->GetItem(FLastRDWRIndex - 1)) {
            const float dist = SwapFloat(RP(8));
            const double ampl = SwapFloat(RP(12));
            item->BeginUpdate();
            item->SetStatus(HARTErrorStr());
            item->SetNoIndex(FLastRDWRIndex);
            item->SetIndexSPeak(R(6));
            item->SetDistValue(dist);
            item->SetAmplValue(ampl);
            item->SetAmplADValue(AmplDBToADValue(ampl));
            // The device's own echo: no changed mark (the state first, as it validates).
            item->SetItemOkDownloaded();
            // Only the distance decides validity: a NaN or infinite distance makes the whole echo
            // invalid, whatever its amplitude.
            item->SetValueOkValid(!IsNaNSwapFloat(RP(8)) && !IsInfiniteSwapFloat(RP(8)));
            item->EndUpdate();
        }
    }
    list->EndUpdate();
    DoChange();
    return true;
}

// Asked before anything is stored, so a short page leaves the tables as they were. The full page
// length is required even for a last page with only a few entries in use.
bool THART_ZorGenWithRWTableCmds::PageLongEnough(uint8_t table) const
{
    switch (table) {
    case tTRWIMode_ParamTable: return HasData(kParamPageBytes);
    case tTRWIMode_VMT: return HasData(kVMTPageBytes);
    case tTRWIMode_EchoList: return HasData(kEchoListPageBytes);
    case tTRWIMode_LFEchoMap:
    case tTRWIMode_SFEchoMap:
    case tTRWIMode_LWEchoMap:
    case tTRWIMode_SWEchoMap: return HasData(kMapPageBytes);
    default: return true; // the model's own tables check their lengths
    }
}

bool THART_ZorGenWithRWTableCmds::Process_ReadTableByPageCmd144()
{
    if (!StorePair(8))
        return false;
    const uint8_t table = R(4);
    // A late answer to an earlier request names another table or page. Storing it would put its
    // entries at the wrong numbers, as the page decoders count from the requested page.
    if (table != FLastTableIndex || R(5) != FLastTableRWPageIndex || table == tTRWIMode_RESERVED)
        return false;
    // A page shorter than the one it claims is not a page; the run asks again.
    if (!PageLongEnough(table))
        return false;
    // Set ahead of the page decoder and taken back to -1 below if that decoder refuses the page.
    FLastTableSuccessRWPageIndex = R(5);
    bool ok = false;
    switch (table) {
    case tTRWIMode_ParamTable: ok = ProcessParamPage(); break;
    case tTRWIMode_VMT: ok = ProcessVMTPage(); break;
    case tTRWIMode_EchoList: ok = ProcessEchoListPage(); break;
    case tTRWIMode_LFEchoMap: ok = Process_LFEchoMapPage(); break;
    case tTRWIMode_SFEchoMap: ok = Process_SFEchoMapPage(); break;
    case tTRWIMode_LWEchoMap: ok = Process_LWEchoMapPage(); break;
    case tTRWIMode_SWEchoMap: ok = Process_SWEchoMapPage(); break;
    default: ok = ProcessOtherTableReadPageAnswer(table); break;
    }
    if (!ok) {
        FLastTableSuccessRWPageIndex = -1;
        return false;
    }
    DoChange();
    return true;
}

bool THART_ZorGenWithRWTableCmds::ProcessParamPage()
{
    FPossibleTablePageCount = kParamPageSize;
    const int page = FLastTableRWPageIndex;
    for (int i = 0; i < kParamPageSize; ++i) {
        // Page 3, entry 4 is parameter 34. Its six bytes start at 6 + 24 = 30: the attribute in
        // R(30), the unit code in R(31) and the value in R(32) to R(35).
        const int n = page * kParamPageSize + i;
        if (n >= kZorParamCount)
            break;
        const int at = 6 + 6 * i;
        THART_ZorGenericParamItem& entry = FParamTable[size_t(n)];
        entry.Attrib = R(at);
        // With attribute 0 the earlier value and unit stay in the entry, but the stored 0 marks it
        // as not given, and CopyParamsToEchoInfoParams then shows it as invalid.
        if (entry.Attrib == 0)
            continue;
        // Attribute 17 is read as a 32-bit integer and the rest as floats. The integer is kept in
        // its wire form here; ZorParamNumber turns it into the number meant when it is copied out.
        entry.Value = entry.Attrib == 17 ? double(SwapLong(RP(at + 2))) : double(SwapFloat(RP(at + 2)));
        entry.DimCode = R(at + 1);
        entry.Dim = GetDim(entry.DimCode);
        entry.Status = HARTErrorStr();
    }
    return true;
}

bool THART_ZorGenWithRWTableCmds::ProcessVMTPage()
{
    const int count = R(6);
    const int page = FLastTableRWPageIndex;
    VMTStoreDevicePoints(count);
    VMTSetPointCount(count);
    // The number of pages is settled by the first page only, so a run has to begin with page 0. A
    // count of 23 gives 3 pages.
    if (page == 0)
        FPossibleTablePageCount = CeilDiv(count, kVMTPageSize);
    VMTMarkValid();
    VMTStoreDeviceUnits(R(7), R(8));
    for (int i = 0; i < kVMTPageSize; ++i) {
        // Points are numbered from 1, so page 2 starts at point 21. With 23 points the loop stops
        // at 24, and the unused rest of the page is ignored.
        const int point = page * kVMTPageSize + i + 1;
        if (point > VMTPointCount())
            break;
        // Each point takes eight bytes, two floats side by side, with one unit code per column for
        // the entire page.
        VMTStorePoint(point, R(7), SwapFloat(RP(9 + 8 * i)), R(8), SwapFloat(RP(13 + 8 * i)));
    }
    return true;
}

bool THART_ZorGenWithRWTableCmds::ProcessEchoListPage()
{
    TEchoListItems* list = FEchoInfoStorageHolder->EchoList();
    const int count = R(6);
    const int page = FLastTableRWPageIndex;
    // Page 0 starts a fresh list, which keeps echoes of an earlier reading from surviving behind a
    // shorter one. Later pages only fill in their own items.
    if (page == 0) {
        list->ClearAllItemsValue();
        FPossibleTablePageCount = CeilDiv(count, kEchoPageSize);
    }
    list->BeginUpdate();
    list->SetTableSize(count);
    list->SetDistValueUnit(GetDim(R(8)), R(8));
    list->SetAmplValueUnit(QStringLiteral("dB"), kUnitDB);
    for (int i = 0; i < kEchoPageSize; ++i) {
        const int index = page * kEchoPageSize + i;
        // The list was sized to the reported count just above, so a missing item means that the
        // page has run past the last echo.
        TEchoListItem* item = list->GetItem(index);
        if (!item)
            break;
        const uint8_t* dist = RP(9 + 8 * i);
        const double ampl = SwapFloat(RP(13 + 8 * i));
        item->BeginUpdate();
        item->SetStatus(HARTErrorStr());
        item->SetNoIndex(index + 1);
        item->SetIndexSPeak(R(7));
        item->SetDistValue(SwapFloat(dist));
        item->SetAmplValue(ampl);
        item->SetAmplADValue(AmplDBToADValue(ampl));
        // The device's own echo: no changed mark (the state first, as it validates).
        item->SetItemOkDownloaded();
        item->SetValueOkValid(!IsNaNSwapFloat(dist) && !IsInfiniteSwapFloat(dist));
        item->EndUpdate();
    }
    list->EndUpdate();
    return true;
}

// The flag separates a parameter that is missing from one whose value is really 0; both return
// 0.0.
double THART_ZorGenWithRWTableCmds::InfoParamValue(int number, bool& exists) const
{
    const TEchoMapInfoParamItem* item = FEchoInfoStorageHolder->EchoInfoParameters()->FindItemByParamNumberID(number);
    exists = item != nullptr;
    return item ? item->Value() : 0.0;
}

void THART_ZorGenWithRWTableCmds::RecalcOneSampleDistance(TEchoMapItems* map) const
{
    const TEchoMapInfoParamItem* velocity = FEchoInfoStorageHolder->EchoMapParamInfos()->SoundVelocity();
    // Without a usable sound velocity the map keeps the sample distance it had.
    if (!velocity || !velocity->UsedOn())
        return;
    // The sound travels out and back, so only half the path counts. At 340 m/s and 97.65625
    // microseconds a sample covers about 0.0166 m.
    double d = velocity->Value() * (map->SampleTimeInUSec() / 1e6) / 2.0;
    const uint8_t unit = velocity->ValueUnitCode() == kUnitMPerSec ? kUnitMetre
        : velocity->ValueUnitCode() == kUnitFtPerSec                ? kUnitFeet
                                                                    : 0;
    double f = 1.0;
    bool has3 = false;
    const double p3 = InfoParamValue(3, has3);
    if (has3) {
        // Parameter 3 selects the temperature source: parameter 7 when it is not zero, parameter
        // 64 when it is. If parameter 3 or the chosen temperature is missing, the factor stays 1
        // and the distance is not corrected.
        const int tempNumber = p3 != 0 ? 7 : 64;
        const TEchoMapInfoParamItem* temp = FEchoInfoStorageHolder->EchoInfoParameters()->FindItemByParamNumberID(tempNumber);
        if (temp) {
            const double degC = FValueUnitConverter->ConvertValueByUnitCode(temp->Value(), temp->ValueUnitCode(), kUnitDegC);
            // The factor is looked up in whole tenths of a degree Celsius, cut off and not
            // rounded, so 21.37 degrees becomes 213.
            f = GetSoundVelocityTempFactor(int32_t(std::trunc(degC * 10)));
        }
    }
    if (unit != 0)
        d = FValueUnitConverter->ConvertValueByUnitCode(d, unit, kUnitMetre);
    map->SetOneSampleDistanceValue(d * f);
    map->SetOneSampleDistanceValueUnitCode(kUnitMetre);
    // A velocity of zero gives a zero step, which is stored but marked invalid.
    map->SetOneSampleDistValid(d * f > 0);
}

bool THART_ZorGenWithRWTableCmds::ProcessEchoMapPage(int mapIndex)
{
    TEchoMapItems* map = FEchoInfoStorageHolder->EchoMapAt(mapIndex);
    if (!map || !HasData(kMapPageBytes))
        return false;
    const int total = Swap(RP(6));
    const int page = FLastTableRWPageIndex;
    // The first page empties the map and fixes the distance per sample. This must come before the
    // samples are added, since each one gets its distance from that step.
    if (page == 0) {
        map->DelAllItems();
        FPossibleTablePageCount = CeilDiv(total, kMapPageSamples);
        RecalcOneSampleDistance(map);
    }
    const uint8_t distUnit = FEchoInfoStorageHolder->EchoList()->DistUnitCode();
    bool has67 = false, has68 = false;
    const double v67 = InfoParamValue(67, has67), v68 = InfoParamValue(68, has68);
    // The two amplitude references are used only as a pair. If either parameter is missing, both
    // are passed as 0.
    const auto lowRef = uint16_t(has67 && has68 ? std::trunc(v67) : 0);
    const auto highRef = uint16_t(has67 && has68 ? std::trunc(v68) : 0);
    map->BeginUpdate();
    map->SetDistValueUnit(GetDim(distUnit), distUnit);
    map->SetAmplValueUnit(QStringLiteral("dB"), kUnitDB);
    int taken = 0;
    // 40 groups of three bytes carry the 80 samples of a page, starting at R(8).
    for (int g = 0; g < 40; ++g) {
        const T12BitPair pair = Unpack12BitPair(RP(8 + 3 * g));
        for (const uint16_t ad : { pair.First, pair.Second }) {
            // Ends a partly filled last page. With 200 samples, page 2 starts at 160 and takes 40.
            // The break leaves only the inner loop, but the remaining groups stop at once too,
            // because the count no longer grows.
            if (page * kMapPageSamples + taken >= total)
                break;
            ++taken;
            // The number of samples already stored serves as the index of the new one, so the
            // pages have to be decoded in order, each once, for the distances to be right.
            const double dist = SampleIndexToDistance(map->Count(), map->OneSampleDistanceValueUnitCode(), distUnit,
                                                      map->OneSampleDistanceValue());
            map->AddNewItem(ad, dist, ADValueToDB(ad, lowRef, highRef, 2));
        }
    }
    map->EndUpdate();
    return true;
}

bool THART_ZorGenWithRWTableCmds::Process_WriteTableByPageCmd145()
{
    if (!StorePair(8))
        return false;
    // Besides matching the request, the table must be 8 or higher; write replies for lower tables
    // are refused.
    if (R(4) != FLastTableIndex || R(5) != FLastTableRWPageIndex || R(4) < 8)
        return false;
    FLastTableSuccessRWPageIndex = R(5);
    if (!ProcessOtherTableWritePageAnswer(R(4)))
        return false;
    DoChange();
    return true;
}

bool THART_ZorGenWithRWTableCmds::Process_StartSweep_Cmd201()
{
    if (!StorePair(7))
        return false;
    FStartSweepRemainingCycleCount = R(4);
    DoChange();
    return true;
}

// Gives the sweep windows a distance by looking up the echo map sample at their position: map 0
// for the long window, map 1 for the short one. If the map is empty or the position lies beyond
// it, the distance is left untouched.
void THART_ZorGenWithRWTableCmds::RecalcWindowDistances()
{
    TSweepControlDataSettingsHolder* h = FSweepControlDataSettingsHolder.get();
    const auto at = [this](int map, uint32_t pos, double& dist, uint8_t& unit) {
        const TEchoMapItems* m = FEchoInfoStorageHolder->EchoMapAt(map);
        // The position is compared as unsigned before it is cast to int, so a very large one
        // cannot turn into a negative index.
        const TEchoMapItem* sample = m && m->Count() > 0 && pos < uint32_t(m->Count()) ? m->GetItem(int(pos)) : nullptr;
        if (!sample)
            return false;
        dist = sample->DistValue();
        unit = sample->DistUnitCode();
        return true;
    };
    double dist = 0;
    uint8_t unit = 0;
    if (at(0, h->LongWindowPosInSampleCount(), dist, unit))
        h->SetLongWindowDistance(dist, unit, true);
    if (at(1, h->ShortWindowPosInSampleCount(), dist, unit))
        h->SetShortWindowDistance(dist, unit, true);
}

bool THART_ZorGenWithRWTableCmds::Process_ReadSweepControl_Cmd202()
{
    if (!StorePair(36))
        return false;
    TSweepControlDataSettingsHolder* h = FSweepControlDataSettingsHolder.get();
    h->BeginUpdate();
    h->SetErrorAndStatusBits(FErrStat);
    h->SetSensorIndex(R(4));
    for (const TSweepField& f : kSweepLayout) {
        const double v = f.Size == 4 ? double(SwapLong(RP(f.Offset))) : f.Size == 2 ? double(Swap(RP(f.Offset))) : double(R(f.Offset));
        h->SetValue(f.Setting, v);
    }
    // The sampling offsets arrive in tenths of a microsecond, so a raw 125 means 12.5.
    h->SetLongSamplingOffsetInUSec(Swap(RP(30)) / 10.0);
    h->SetShortSamplingOffsetInUSec(Swap(RP(32)) / 10.0);
    // Both window distances are first marked invalid with their old values kept, because the
    // positions may just have changed. RecalcWindowDistances validates them again where the map
    // has a matching sample.
    h->SetLongWindowDistance(h->LongWindowPosInDistance(), h->LongWindowDistanceUnitCode(), false);
    h->SetShortWindowDistance(h->ShortWindowPosInDistance(), h->ShortWindowDistanceUnitCode(), false);
    // The write command 203 decodes its reply through this method too. Copying everything to the
    // user side then would overwrite settings the user has edited but not yet sent.
    if (CmdReceived() == 202)
        h->SetAllDevSettingsToUser();
    RecalcWindowDistances();
    h->EndUpdate();
    DoChange();
    return true;
}

bool THART_ZorGenWithRWTableCmds::Process_WriteSweepControl_Cmd203()
{
    TSweepControlDataSettingsHolder* h = FSweepControlDataSettingsHolder.get();
    // This update encloses the one inside the read decoder, so the decoded values and the copied
    // user setting belong to one bracket.
    h->BeginUpdate();
    const bool ok = Process_ReadSweepControl_Cmd202();
    if (ok)
        for (int s = 0; s < kUSwSettingCount; ++s)
            if (SweepControlIndexOf(TUSwChangedType(s)) == FLastRDWRIndex)
                h->SetSelectedDevSettingsToUser(s);
    h->EndUpdate();
    return ok;
}

bool THART_ZorGenWithRWTableCmds::Process_SetFeatureFlags_Cmd206()
{
    if (!StorePair(11))
        return false;
    TDevFeatureFlagsHolder* h = FFeatureFlagsSettingsHolder.get();
    const uint8_t index = R(4);
    const bool read = index == 0;
    TFeatureDigitsItems* digits = h->FeatureFlagsDigits();
    // Settles one digit by clearing its changed mark and setting its downloaded mark. An index
    // without an item is passed over.
    const auto markDone = [h](TFeatureDigitsItem* item) {
        if (!item)
            return;
        h->SetSelectedByteModifyState(item->ByteIndex(), false);
        h->SetSelectedByteDownloadedOk(item->ByteIndex(), true);
    };
    h->BeginUpdate();
    h->SetFeatureFlagsValue(SwapLong(RP(5)));
    // A shorter reply brings only the 32 flag bits in R(5) to R(8). The 30 bytes after them go to
    // positions 4 to 33 of the holder, and their command indexes run from 10 to 39, so position 4
    // is index 10.
    if (HasData(41)) {
        for (int i = 0; i < 30; ++i) {
            // A write's reply must not overwrite changes still waiting to be sent.
            if (!read && h->IsSelectedByteModified(4 + i))
                continue;
            h->SetValue(4 + i, R(9 + i));
            if (read)
                markDone(digits->FoundItemByRWIndex(i + 10));
        }
    }
    // A read settles the whole holder. A write settles only the digit it sent, and only if the
    // reply names the same index, so other pending changes keep their marks.
    if (read)
        h->SetValueOkSavedAndDownloadedOk();
    else if (index == FLastFeFlagsRWIndex)
        markDone(digits->FoundItemByRWIndex(index));
    h->SetUsedOn(true);
    h->EndUpdate();
    DoChange();
    return true;
}

// Echo helpers ------------------------------------------------------------------------------------------

double THART_ZorGenWithRWTableCmds::SampleIndexToDistance(int index, uint8_t fromUnit, uint8_t toUnit, double one) const
{
    // The distance grows linearly with the sample index; with a step of 0.0166, sample 100 lies at
    // 1.66. If parameter 98 exists, its sensor offset is added before the unit is converted.
    double d = index * one;
    bool has98 = false;
    const double sensor = InfoParamValue(98, has98);
    if (has98)
        d += GetSensorDistanceOffset(float(sensor));
    return FValueUnitConverter->ConvertValueByUnitCode(d, fromUnit, toUnit);
}

// Rounds to the nearest sample: a distance of 1.0 at a step of 0.0166 is 60.24, so sample 60. A
// step that is not positive or a failed conversion gives -1. The result is not checked against the
// length of a map, so the caller has to do that.
int THART_ZorGenWithRWTableCmds::DistanceToMapSampleIndex(uint8_t fromUnit, uint8_t toUnit, double one, double distance) const
{
    double converted = 0;
    if (one <= 0 || !FValueUnitConverter->ConvertValueByUnitCode(distance, fromUnit, toUnit, converted))
        return -1;
    return int(std::lround(converted / one));
}

uint16_t THART_ZorGenWithRWTableCmds::AmplDBToADValue(double dB) const
{
    // Parameter 68 is the AD value that stands for 0 dB. If it is 1000, then -20 dB gives 100. It
    // comes from the parameter table, so that page should be read before echoes are decoded.
    const double v = std::round(std::pow(10.0, dB / 20.0) * FParamTable[68].Value);
    // The limits are applied before the cast, because converting a double outside the range of the
    // integer type is undefined. NaN and negative results become 0.
    return v <= 0 || std::isnan(v) ? 0 : v >= 65535 ? 65535 : uint16_t(v);
}

bool THART_ZorGenWithRWTableCmds::RecalcEchoListAmplADValues(bool useMap)
{
    TEchoListItems* list = FEchoInfoStorageHolder->EchoList();
    const TEchoMapItems* map = FEchoInfoStorageHolder->LFEchoMap();
    list->BeginUpdate();
    for (int i = 0; i < list->Count(); ++i) {
        TEchoListItem* echo = list->GetItem(i);
        // The value computed from the dB figure stands if the map is not to be used or has no
        // sample at the distance of the echo.
        uint16_t ad = AmplDBToADValue(echo->AmplValue());
        if (useMap) {
            const int s = DistanceToMapSampleIndex(list->DistUnitCode(), map->OneSampleDistanceValueUnitCode(),
                                                   map->OneSampleDistanceValue(), echo->DistValue());
            if (const TEchoMapItem* sample = s >= 0 ? map->GetItem(s) : nullptr) {
                ad = sample->ADValue();
                const uint16_t own = sample->ADValue();
                if (const TEchoMapItem* next = map->GetItem(s + 1); next && next->ADValue() > own)
                    ad = next->ADValue();
                if (const TEchoMapItem* prev = s > 0 ? map->GetItem(s - 1) : nullptr; prev && prev->ADValue() > own)
                    ad = prev->ADValue();
            }
        }
        echo->SetAmplADValue(ad);
    }
    list->EndUpdate();
    return true;
}

void THART_ZorGenWithRWTableCmds::MarkEchoInfoParamsForRead()
{
    // Earlier marks are dropped first, so the page list built from them covers only the info
    // parameters wanted now.
    ClearParamTableChecked();
    const TEchoMapInfoParamItems* items = FEchoInfoStorageHolder->EchoInfoParameters();
    for (int i = 0; i < items->Count(); ++i) {
        const TEchoMapInfoParamItem* item = items->GetItem(i);
        const int n = item->ItemNumberID();
        // The range check keeps numbers outside the 200 table entries from being marked.
        if (item->UsedOn() && item->UplDwnChecked() && n >= 0 && n < 200)
            SetParamChecked(n, true);
    }
}

// Carries the decoded parameter table over to the echo info parameters, so it belongs after the
// parameter pages have been read. Unused items and numbers outside the table are left alone.
void THART_ZorGenWithRWTableCmds::CopyParamsToEchoInfoParams()
{
    TEchoMapInfoParameters* params = FEchoInfoStorageHolder->EchoMapParamInfos();
    TEchoMapInfoParamItems* items = params->EchoMapInfoParameters();
    params->BeginUpdate();
    for (int i = 0; i < items->Count(); ++i) {
        TEchoMapInfoParamItem* item = items->GetItem(i);
        const int n = item->ItemNumberID();
        if (!item->UsedOn() || n < 0 || n >= 200)
            continue;
        const THART_ZorGenericParamItem& entry = FParamTable[size_t(n)];
        item->BeginUpdate();
        // The number the device means, as the programming window shows it: an
        // integer's wire form carries its decimal digits as hexadecimal digits.
        item->SetValue(ZorParamNumber(entry));
        item->SetValueUnit(entry.Dim);
        item->SetValueUnitCode(entry.DimCode);
        // A value the device has given is valid; one it never gave (attribute 0) is not.
        item->SetValueValid(entry.Attrib != 0);
        item->EndUpdateFromDevice();
    }
    params->EndUpdate();
}

// Turns the checked parameters into the pages to transfer, each page once: 34 and 37 both lie on
// page 3 and give one entry. The pages come out in ascending order, and false means that nothing
// is checked.
bool THART_ZorGenWithRWTableCmds::BuildParamPageList()
{
    TReadWritePageListItems* pages = FReadWritePageItemsListForParams.get();
    pages->ClearAndInitLastSelectedItem();
    for (int n = 0; n < 200; ++n)
        if (FParamTable[size_t(n)].Checked && !pages->FindItemByPageIndex(n / kParamPageSize))
            pages->AddNewItem(n / kParamPageSize);
    return pages->Count() > 0;
}

