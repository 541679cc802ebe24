/*
 * Carries out the echo window's exchanges for both echo models: it decodes command 202 and echo
 * map replies into the shared echo storage, and batches the reading and writing of the
 * threshold-curve descriptor. Distance conversions go through a TZorEchoPages made afresh over
 * that storage, so they follow what was last stored there. The threshold map is derived from the
 * descriptor and the echo map, and is rebuilt after a full map read and after each descriptor page
 * the device has taken. The P350 also keeps an amplitude ceiling that must be settled before the
 * map is built.
 */
#include "devices/HARTZorEchoModelCmds.h"

#include "core/HARTUnitCodeTable.h"
#include "core/ValueConvert.h"
#include "devices/ZorThresholdMapBuilder.h"
#include "devices/ZorVariablesExtCommon.h"
#include "tables/EchoInfoStorageHolderComp.h"

#include <cmath>

namespace {

constexpr int kTable10MinReply = 38;
// The last two are items whose values are computed here, in InterfaceThresholdOffset, from the
// first and the user gain.
constexpr int kInterfaceOffsetParam = 35, kInterfaceOffsetNormalised = 4000, kInterfaceGain = 4001;

} // namespace

THART_ZorEchoModelCmds::THART_ZorEchoModelCmds(TZorEchoModel model, QObject* owner)
    : THART_ZorGenWithRWTableCmds(owner)
    , FEchoModel(model)
    , FThresholdCurveDescriptorSettings(std::make_unique<TThresholdCurveDescriptorSettings>())
    , FEchoUnitTable(std::make_unique<THARTUnitCodeTableComp>())
    , FEchoConverter(std::make_unique<TZorHARTValueConverter>())
{
    FEchoConverter->SetUnitCodeTable(FEchoUnitTable.get());
    // Starts invalid so that BuildThresholdMap empties the map instead of drawing the default
    // points.
    FThresholdCurveDescriptorSettings->SetValid(false);
    // The storage gets a plain pointer to a descriptor this class owns, so the destructor has to
    // take it back.
    EchoInfoStorageHolder()->SetThresholdCurveDescriptorSettings(FThresholdCurveDescriptorSettings.get());
    ConfigureZorEchoInfoParams(*EchoInfoStorageHolder()->EchoMapParamInfos(), model);
}

THART_ZorEchoModelCmds::~THART_ZorEchoModelCmds()
{
    // The storage lives on in the base until after the descriptor is gone.
    EchoInfoStorageHolder()->SetThresholdCurveDescriptorSettings(nullptr);
}

THARTValueConverter* THART_ZorEchoModelCmds::EchoValueConverter() const
{
    return FEchoConverter.get();
}

TZorEchoPages THART_ZorEchoModelCmds::EchoPages() const
{
    return TZorEchoPages(*EchoInfoStorageHolder(), EchoValueConverter(), FEchoModel);
}

// The context holds the address of conversions and a lambda that captures this, so the caller must
// keep the conversions object alive while the context is in use.
TZorDescriptorContext THART_ZorEchoModelCmds::DescriptorContext(const IZorSampleDistance& conversions) const
{
    return { FThresholdCurveDescriptorSettings.get(), EchoInfoStorageHolder(), &conversions,
             [this](uint8_t code) { return GetDim(code); } };
}

// Echo list and echo map pages ---------------------------------------------------------------------------

bool THART_ZorEchoModelCmds::ReadSweepControl_Cmd202()
{
    if (!THART_ZorGenWithRWTableCmds::ReadSweepControl_Cmd202())
        return false;
    // Marked only once the request is built, so a request that could not be made costs no values,
    // while a reply that fails leaves none of the old ones looking fresh.
    EchoPages().MarkCmd202ValuesUnknown();
    return true;
}

bool THART_ZorEchoModelCmds::Process_ReadSweepControl_Cmd202()
{
    // A command 203 reply keeps the sweep-control layout.
    if (CmdReceived() != 202)
        return THART_ZorGenWithRWTableCmds::Process_ReadSweepControl_Cmd202();
    // A reply refused here is not decoded and reports no change.
    if (!StorePair(TZorEchoPages::MinCmd202ReplyBytes(FEchoModel)))
        return false;
    EchoPages().DecodeCmd202(D(), DataBytesReceived());
    DoChange();
    return true;
}

bool THART_ZorEchoModelCmds::Process_LFEchoMapPage()
{
    int pages = PossibleTablePageCount();
    if (!EchoPages().DecodeLFEchoMapPage(D(), DataBytesReceived(), [this](uint8_t c) { return GetDim(c); }, pages))
        return false;
    // Only the first page settles the page count; what a later page yields is dropped. A new P350
    // map also starts the amplitude ceiling over at -1, so an earlier map's maximum cannot linger.
    if (LastTableRWPageIndex() == 0) {
        SetPossibleTablePageCount(pages);
        if (FEchoModel == TZorEchoModel::P350)
            FMaxPossibleThreholdADValue = -1;
    }
    return true;
}

double THART_ZorEchoModelCmds::SampleIndexToDistance(int index, uint8_t, uint8_t toUnit, double) const
{
    // The unnamed arguments, a unit and a distance value, are ignored: the conversion rests on the
    // echo storage alone.
    return EchoPages().SampleIndexToDistance(index, toUnit);
}

int THART_ZorEchoModelCmds::DistanceToMapSampleIndex(uint8_t fromUnit, uint8_t, double, double distance) const
{
    return EchoPages().DistanceToSampleIndex(fromUnit, distance);
}

int THART_ZorEchoModelCmds::DistanceWidthToSampleCount(uint8_t unitCode, double width) const
{
    return EchoPages().DistanceWidthToSampleCount(unitCode, width);
}

void THART_ZorEchoModelCmds::StoreMeasuredDistance()
{
    TEchoInfoStorageHolder* s = EchoInfoStorageHolder();
    const TZorVariablesExtHolderBase* ext = EchoVariablesExt();
    const bool peak = s->EchoList()->SelectedPeakItem() != nullptr;
    if (peak && ext) {
        s->SetMDistValue(ext->DistValue());
        s->SetMDistValueUnitStr(ext->LevDistValueUnitStr());
        s->SetMDistValueUnitCode(ext->LevDistValueUnitCode());
    }
    // Without a selected peak or without the extended variables, the previous distance stays
    // stored but is marked invalid, so readers must check the flag first.
    s->SetMDistValueValid(peak && ext);
}

bool THART_ZorEchoModelCmds::EndEchoListAndLFMapReadForBatch()
{
    StoreMeasuredDistance();
    return THART_ZorGenWithRWTableCmds::EndEchoListAndLFMapReadForBatch();
}

bool THART_ZorEchoModelCmds::EndEchoListAndMapsReadForBatch()
{
    StoreMeasuredDistance();
    // The ceiling has to be set before BuildThresholdMap, which raises it to the highest threshold
    // point and then draws with it.
    if (FEchoModel == TZorEchoModel::P350)
        FMaxPossibleThreholdADValue = EchoPages().MaxEchoMap0ADValue();
    BuildThresholdMap();
    return THART_ZorGenWithRWTableCmds::EndEchoListAndMapsReadForBatch();
}

uint16_t THART_ZorEchoModelCmds::AmplDBToADValue(double dB) const
{
    if (FEchoModel != TZorEchoModel::P350)
        return THART_ZorGenWithRWTableCmds::AmplDBToADValue(dB);
    // The factor 4000 / 32 makes 0 dB 125 and 20 dB 1250. At 60 dB the result would be 125000,
    // which is held at 65535.
    const double v = std::nearbyint(std::pow(10.0, dB / 20.0) * 4000.0 / 32.0);
    // Written as a negated test so that a NaN gives 0 too; casting it to an integer would be
    // undefined.
    return !(v > 0) ? 0 : v >= 65535 ? 65535 : uint16_t(v);
}

bool THART_ZorEchoModelCmds::RecalcEchoListAmplADValues(bool useMap)
{
    // The P350 reports amplitudes that need no lookup in the map.
    if (FEchoModel == TZorEchoModel::P350 && useMap)
        return true;
    return THART_ZorGenWithRWTableCmds::RecalcEchoListAmplADValues(useMap);
}

// Threshold-curve descriptor page -----------------------------------------------------------------------

void THART_ZorEchoModelCmds::AddBatchTo_ReadTresholdCurveDescriptorInfo()
{
    THART_ZorGenWithRWTableCmds::AddBatchTo_ReadTresholdCurveDescriptorInfo();
    SetPossibleTablePageCount(1);
    if (FEchoModel == TZorEchoModel::KR610)
        AddNewBatchItem({}, {}, [this]() -> uint8_t {
            // When the LF echo map already has a valid sample distance, the KR610 skips the next
            // item, the command 202 read. That read must stay directly behind this item, or
            // another step would be skipped in its place.
            return EchoInfoStorageHolder()->LFEchoMap()->OneSampleDistValid() ? batchstep::kSkipNext : batchstep::kGoOn;
        });
    AddNewBatchItem([this] { return ReadSweepControl_Cmd202(); });
    AddNewBatchItem([this] {
        const bool built = ReadTableByPageCmd144(zordescriptor::kTable, 0);
        // The steps run later than this method, and a map reply handled in between can change the
        // page count, so it is set again with the request.
        if (built)
            SetPossibleTablePageCount(1);
        return built;
    });
}

void THART_ZorEchoModelCmds::AddBatchTo_WriteTresholdCurveDescriptorInfo()
{
    THART_ZorGenWithRWTableCmds::AddBatchTo_WriteTresholdCurveDescriptorInfo();
    SetPossibleTablePageCount(1);
    // The write stands between entering and leaving remote mode, each a batch item of its own; the
    // order of the three must be kept.
    AddNewBatchItem([this] { return EnterRemote(); });
    AddNewBatchItem([this] {
        const bool built = WriteTableByPageCmd145(zordescriptor::kTable, 0);
        if (built)
            SetPossibleTablePageCount(1);
        return built;
    });
    AddNewBatchItem([this] { return ExitRemote(); });
}

bool THART_ZorEchoModelCmds::PrepareReadTresholdCurveDescriptorInfo()
{
    ClearBatchList();
    AddBatchTo_ReadTresholdCurveDescriptorInfo();
    return !IsBatchListEmpty();
}

bool THART_ZorEchoModelCmds::PrepareWriteTresholdCurveDescriptorInfo()
{
    // Cleared before the check, so a refused curve leaves no older batch behind to be started.
    ClearBatchList();
    TZorDescriptorPage page;
    // A trial encoding: the bytes are dropped and only the check result is kept, so a curve the
    // device cannot take is refused before anything is queued, remote mode included.
    FLastDescriptorWriteCheck = EncodeZorDescriptorPage(FThresholdCurveDescriptorSettings.get(), 0, EchoPages(), page);
    if (!FLastDescriptorWriteCheck.Ok())
        return false;
    AddBatchTo_WriteTresholdCurveDescriptorInfo();
    return !IsBatchListEmpty();
}

bool THART_ZorEchoModelCmds::ProcessOtherTableReadPageAnswer(uint8_t table)
{
    switch (table) {
    case zordescriptor::kTable: {
        const TZorEchoPages pages = EchoPages();
        return DecodeZorDescriptorPage(D(), DataBytesReceived(), DescriptorContext(pages));
    }
    case tTSupM_OT10_ThermicHistrogramData: return HasData(kTable10MinReply);
    case tTSupM_OT11_VoltageHistrogramData: return false;
    default: return THART_ZorGenWithRWTableCmds::ProcessOtherTableReadPageAnswer(table);
    }
}

bool THART_ZorEchoModelCmds::PutTableWritePageData(uint8_t table, uint8_t page)
{
    if (table != zordescriptor::kTable)
        return THART_ZorGenWithRWTableCmds::PutTableWritePageData(table, page);
    TZorDescriptorPage bytes;
    // Encoded anew at the moment of sending, so settings changed since the batch was prepared are
    // the ones sent, and they are checked again.
    FLastDescriptorWriteCheck = EncodeZorDescriptorPage(FThresholdCurveDescriptorSettings.get(), page, EchoPages(), bytes);
    // A refused page puts nothing: the device then refuses the short request.
    if (!FLastDescriptorWriteCheck.Ok())
        return false;
    for (uint8_t b : bytes)
        Put8bit(b);
    return true;
}

bool THART_ZorEchoModelCmds::ProcessOtherTableWritePageAnswer(uint8_t table)
{
    if (table != zordescriptor::kTable)
        return THART_ZorGenWithRWTableCmds::ProcessOtherTableWritePageAnswer(table);
    const TZorEchoPages pages = EchoPages();
    // Only the page just written is acknowledged; the map is then rebuilt so the drawn curve
    // follows what was acknowledged.
    AcknowledgeZorDescriptorPage(DescriptorContext(pages), LastTableRWPageIndex());
    BuildThresholdMap();
    return true;
}

void THART_ZorEchoModelCmds::CopyThresholdCurveDescriptorToEchoInfoParams(bool withCalSet)
{
    CopyZorDescriptorToEchoInfoParams(*FThresholdCurveDescriptorSettings, *EchoInfoStorageHolder()->EchoInfoParameters(),
                                      withCalSet);
}

// Threshold map --------------------------------------------------------------------------------------------

int THART_ZorEchoModelCmds::InterfaceThresholdOffset()
{
    TEchoMapInfoParamItems* items = EchoInfoStorageHolder()->EchoInfoParameters();
    const TEchoMapInfoParamItem* offset = items->FindItemByParamNumberID(kInterfaceOffsetParam);
    TEchoMapInfoParamItem* normalised = items->FindItemByParamNumberID(kInterfaceOffsetNormalised);
    TEchoMapInfoParamItem* gainItem = items->FindItemByParamNumberID(kInterfaceGain);
    // With any of the three items missing, as in a list set up without them, nothing is changed
    // and the interface curve gets no offset.
    if (!offset || !normalised || !gainItem)
        return 0;
    const double gain = FThresholdCurveDescriptorSettings->GetAktUserGainValue();
    // Both follow from what the device gave: read values, no changes of the user's.
    items->BeginUpdate();
    gainItem->BeginUpdate();
    gainItem->SetValue(gain);
    gainItem->SetValueValid(true);
    gainItem->EndUpdateFromDevice();
    normalised->BeginUpdate();
    // The offset loses its fraction before the gain is applied, and the product is then rounded:
    // an offset of 10.7 at gain 2.5 gives 2.5 * 10 = 25.
    normalised->SetValue(std::nearbyint(gain * std::trunc(offset->Value())));
    normalised->SetValueValid(true);
    normalised->EndUpdateFromDevice();
    items->EndUpdate();
    const double n = std::trunc(normalised->Value());
    // The range is tested before the cast, since converting a NaN or an oversized double to int is
    // undefined. A value out of range gives 0 and is not clamped: 70000 means no offset.
    return std::isfinite(n) && std::fabs(n) < 65536 ? int(n) : 0;
}

void THART_ZorEchoModelCmds::BuildThresholdMap()
{
    TEchoInfoStorageHolder* s = EchoInfoStorageHolder();
    if (!s)
        return;
    TTHSettingsType* user = FThresholdCurveDescriptorSettings->UserSettingsSet();
    if (FEchoModel == TZorEchoModel::P350) {
        const TThresholdSettingsItems* main = user->MainThresholdSettings()->ThresholdSettingsItems();
        // Only enabled points with a valid value raise the ceiling, and nothing here lowers it.
        // With a map maximum of 900 and points at 400 and 1200 it becomes 1200, and it stays there
        // until the next map read, even if the user lowers that point.
        for (int k = 0; k < main->Count(); ++k)
            if (main->GetItem(k)->Enabled() && main->GetItem(k)->ValueOkValid())
                FMaxPossibleThreholdADValue = std::max(FMaxPossibleThreholdADValue, int(main->GetItem(k)->ADCValue()));
    }
    const bool kr = FEchoModel == TZorEchoModel::KR610;
    TThresholdMapItems* iface = s->InterfaceThresholdMap();
    // Called even when no interface map follows, because it also refreshes the gain and normalised
    // offset items.
    const int offset = kr ? InterfaceThresholdOffset() : 0;
    if (kr) {
        // The refresh flag covers the whole rebuild and is cleared at the end, so a return added
        // in between would leave it set. The old items go at once, so a device that no longer
        // measures an interface keeps no stale curve.
        iface->SetRefreshFlag();
        iface->DelAllItems();
    }
    const TZorEchoPages pages = EchoPages();
    // The curve is built from the user's settings, the LF echo map, the distance conversions and
    // the model's ceiling.
    if (FThresholdCurveDescriptorSettings->Valid()) {
        BuildZorThresholdMap({ user, s->LFEchoMap(), &pages, ZorThresholdCeiling(FEchoModel, FMaxPossibleThreholdADValue) },
                             *s->ThresholdMap());
    } else {
        // A descriptor never read holds no curve: its default points would
        // draw boxes at distance 0.
        s->ThresholdMap()->DelAllItems();
    }
    if (!kr)
        return;
    // The interface map is made from the finished threshold map plus the offset, so it must come
    // after it; an invalid descriptor leaves it an empty map to work from.
    if (ZorMeasuresInterface(ZorParamNumber(GetParam(0))))
        BuildZorInterfaceThresholdMap(*s->ThresholdMap(), offset, *iface);
    iface->ClearRefreshFlag();
}
