#include "devices/HARTZorP350.h"

#include "core/HARTUnitCodeTable.h"
#include "core/ValueConvert.h"
#include "hart/HARTDeviceCodes.h"

namespace {
constexpr uint8_t kUnitLitre = 41;
constexpr uint8_t kUnitDegC = 32;
constexpr int kRepliesWithP72ToQV = 87;
constexpr int kRepliesWithExtremes = 97;

uint64_t SwapInt64(const uint8_t* p)
{
    return (uint64_t(SwapLong(p)) << 32) | SwapLong(p + 4);
}
} // namespace

THART_ZorP350::THART_ZorP350(QObject* owner)
    : THART_ZorEchoModelCmds(TZorEchoModel::P350, owner)
    , FVariablesExtHolder(std::make_unique<TZorP350VariablesExtHolder>(this))
    , FModelUnitTable(std::make_unique<THARTUnitCodeTableComp>())
    , FModelConverter(std::make_unique<TZorHARTValueConverter>())
{
    FModelConverter->SetUnitCodeTable(FModelUnitTable.get());
}

THART_ZorP350::~THART_ZorP350() = default;

THARTValueConverter* THART_ZorP350::EchoValueConverter() const
{
    return FModelConverter.get();
}

const TZorVariablesExtHolderBase* THART_ZorP350::EchoVariablesExt() const
{
    return FVariablesExtHolder.get();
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
        return FModelConverter->ConvertValueByUnitCode(litres, kUnitLitre, h.TOTUnitCode(), v) ? v : litres;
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
    zor141::StoreWarnings(h.WarningBits(), AdditionalTransmitterStatusAndError());
    DoChange();
    return true;
}
