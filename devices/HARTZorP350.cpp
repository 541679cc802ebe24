#include "devices/HARTZorP350.h"

#include "core/HARTUnitCodeTable.h"
#include "core/PollingParameterHolder.h"
#include "core/HARTDeviceCodes.h"
#include "core/ValueConvert.h"

namespace {
constexpr int kRepliesWithP72ToQV = 87;
constexpr int kRepliesWithExtremes = 97;
// Feature flags came with main controller firmware 1.21.
constexpr int kFirstFwWithFeatureFlags = 120;

uint64_t SwapInt64(const uint8_t* p)
{
    return (uint64_t(SwapLong(p)) << 32) | SwapLong(p + 4);
}
} // namespace

THART_ZorP350::THART_ZorP350(QObject* owner)
    : THART_ZorModelEngine(owner, TZorEchoModel::P350, hartcodes::kDevTypeP350)
    , FVariablesExtHolder(std::make_unique<TZorP350VariablesExtHolder>(this))
{
    CreateOwnedParts();
    ReCreateDevFeatureFlagsHolder();
    MeasBlock()->SetVariablesExtHolder(FVariablesExtHolder.get());
    TPollingParamItems* polled = PollingParameterHolder()->PollingParameterTable();
    polled->AddNewItem(72, QStringLiteral("Amplitude of the echo in the measuring window"), 0, kUnitDB,
                       QStringLiteral("dB"), 0);
    polled->AddNewItem(77, QStringLiteral("TOT1 volume flow totaliser"), 0, 0, QString(), 0);
    polled->UplDwnlCheckedAll();
    polled->UnCheckedAll();
}

THART_ZorP350::~THART_ZorP350()
{
    // The block lives in the base and would outlive the holder.
    MeasBlock()->SetVariablesExtHolder(nullptr);
}

std::unique_ptr<THART_GenericMeasBlock> THART_ZorP350::AllocMeasBlock()
{
    return std::make_unique<THART_ZorP350MeasBlock>();
}

std::unique_ptr<TBaseStatusAndErrorHolder> THART_ZorP350::AllocAdditionalTransmitterStatusHolder(int /*hartRev*/)
{
    return std::make_unique<TAdditionalDevStatusAndErrorP350>();
}

std::unique_ptr<TDevFeatureFlagsHolder> THART_ZorP350::CreateDevFeatureFlagsHolder()
{
    return std::make_unique<TP350DevFeatureFlagsHolder>();
}

THARTValueConverter* THART_ZorP350::EchoValueConverter() const
{
    return ValueUnitConverter();
}

bool THART_ZorP350::IsDevFeatureFlagsRWSupported() const
{
    const TDeviceIdentData* id = DeviceIdentData();
    return id && MainFwNumber(id->DevFwInfo()) > kFirstFwWithFeatureFlags;
}

bool THART_ZorP350::FactoryIDReadCodeForRest(TFactoryIDTableTypes s, uint8_t& code) const
{
    if (FactIDIn(tFactIDTable_SensorSerialNumber, s) || FactIDIn(tFactIDTable_ProgramVersion, s)) {
        code = FactIDIn(tFactIDTable_SensorSerialNumber, s) ? zorfactid::kSensorSerialNumber : zorfactid::kProgramVersion;
        return true;
    }
    if (FactIDIn(tFactIDTable_FlashID, s)) {
        code = zorfactid::kFlashID;
        return true;
    }
    return false;
}

QString THART_ZorP350::SubTypeNameFor(uint16_t subType) const
{
    return subType == 1 ? QStringLiteral("PRx350") : QStringLiteral("PLx350");
}

bool THART_ZorP350::Process_ReadDeviceVariablesExtCmd141()
{
    if (!StorePair(zor141::kMinReply))
        return false;
    const uint8_t* d = D();
    zor141::StorePairInBlock(d, ZorMeasBlock());
    TZorP350VariablesExtHolder& h = *FVariablesExtHolder;
    const auto dim = [this](uint8_t code) { return GetDim(code); };
    h.BeginUpdate();
    zor141::DecodeCommon(d, h, dim);
    h.SetTOT1Int64MiliLiter(SwapInt64(d + 28));
    h.SetTOT2Int64MiliLiter(SwapInt64(d + 36));
    // The device counts millilitres; shown in the totaliser unit, or as litres when that unit is unknown.
    const auto toTotUnit = [&](uint64_t ml) {
        const double litres = double(ml) / 1000.0;
        double v = litres;
        return ValueUnitConverter()->ConvertValueByUnitCode(litres, kUnitLitre, h.TOTUnitCode(), v) ? v : litres;
    };
    h.SetTOT1(toTotUnit(h.TOT1Int64MiliLiter()));
    h.SetTOT2(toTotUnit(h.TOT2Int64MiliLiter()));
    if (HasData(kRepliesWithP72ToQV)) {
        h.SetP72Value_SelectedPeakAmplIndB(SwapFloat(d + 59));
        h.SetP76Value(SwapFloat(d + 63));
        h.SetP75UnitCode(d[67]);
        h.SetP75Value_LevelChangeSpeed(SwapFloat(d + 68));
        h.SetP02CValue_TimeDimension(d[72]);
        h.SetP30Value_TVQVMode(SwapLong(d + 73));
        h.SetTVUnitCode(d[77]);
        h.SetTVValue(SwapFloat(d + 78));
        h.SetQVUnitCode(d[82]);
        h.SetQVValue(SwapFloat(d + 83));
    }
    if (HasData(kRepliesWithExtremes)) {
        h.SetPCountFuresz(Swap(d + 87));
        h.SetPCountFureszValid(true);
        h.SetPTMinTempValue(SwapFloat(d + 89));
        h.SetPTMaxTempValue(SwapFloat(d + 93));
        h.SetPTTempValueUnitCode(kUnitDegC);
        h.SetPTTempValueUnitStr(GetDim(kUnitDegC));
    }
    h.EndUpdate();
    if (THART_ZorGenericMeasBlock* block = ZorMeasBlock())
        block->SetPVValidStateNonNAN(!IsNaNSwapFloat(d + 9));
    zor141::StoreStatusWords(h.ErrorAndStatusBits(), h.WarningBits(), AdditionalTransmitterStatusAndError());
    DoChange();
    return true;
}
