/*
 * Turns the replies to the echo commands into samples, distances and info parameters in the shared
 * TEchoInfoStorageHolder. ConfigureZorEchoInfoParams first creates the parameter items;
 * DecodeCmd202 then fills in the calibration, and DecodeLFEchoMapPage appends samples whose
 * distances are worked out from it. Without the calibration items or a valid sample distance, an
 * index takes the place of a distance. Differences between P350 and KR610 follow the model given
 * at construction or passed to the free functions, whose names and decimals come from the model's
 * parameter list.
 */
#include "devices/ZorEchoPages.h"

#include "core/HARTDeviceCodes.h"
#include "core/ValueConvert.h"
#include "core/parametercontener.h"
#include "devices/DeviceModels.h"
#include "devices/ZorThresholdDescriptorPage.h"
#include "hart/HARTTypes.h"
#include "hart/HARTZorGenWithRWTableCommands.h"
#include "tables/EchoInfoStorageHolderComp.h"

#include <QFile>
#include <QHash>
#include <QMutex>

#include <algorithm>
#include <climits>
#include <map>
#include <cmath>
#include <optional>

using namespace zorecho;

namespace {

constexpr uint16_t kSecurityWord = 0xC0FF;

// Round with halves to the even neighbour; false when the result is no int.
bool RoundToInt(double v, int& out)
{
    // With the default rounding mode 2.5 becomes 2 and 3.5 becomes 4.
    const double r = std::nearbyint(v);
    // Tested before the cast, because converting a NaN or an out-of-range double to int is
    // undefined.
    if (!std::isfinite(r) || r < double(INT_MIN) || r > double(INT_MAX))
        return false;
    out = int(r);
    return true;
}

// The lowest byte comes first: bytes 01 02 00 00 give 1 + 2 * 256 = 513. Each byte is widened to
// uint32_t before the shift so that the top byte cannot run into a sign bit.
uint32_t LittleEndian32(const uint8_t* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

} // namespace

// Keeps a reference to the storage and a plain pointer to the converter, so both must outlive this
// object. The converter may be null; then only conversions between equal units succeed.
TZorEchoPages::TZorEchoPages(TEchoInfoStorageHolder& storage, THARTValueConverter* converter, TZorEchoModel model)
    : FStorage(storage)
    , FConverter(converter)
    , FModel(model)
{
}

// Present means that all four calibration items exist, although the value of the second correction
// is not used. Valid means that the three values that are used have been marked valid. If an item
// is missing, the default calibration is returned.
TZorEchoPages::TCalibration TZorEchoPages::Calibration() const
{
    const TEchoMapInfoParamItems* items = FStorage.EchoInfoParameters();
    const TEchoMapInfoParamItem* rise = items->FindItemByParamNumberID(kTxRise);
    const TEchoMapInfoParamItem* step = items->FindItemByParamNumberID(kSampleDistance);
    const TEchoMapInfoParamItem* offset = items->FindItemByParamNumberID(kDistanceOffset);
    TCalibration cal;
    cal.Present = rise && step && offset && items->FindItemByParamNumberID(kSecondCorrection);
    if (!cal.Present)
        return cal;
    cal.TxRise = rise->Value();
    cal.SampleDistance = step->Value();
    cal.Offset = offset->Value();
    cal.Valid = rise->ValueValid() && step->ValueValid() && offset->ValueValid();
    return cal;
}

// Relies on the map's sample distance flag, which RecalcOneSampleDistance sets from cal.Valid.
// After a calibration value changes, that method has to run before distances are asked for. The
// calibration is filled in even when the result is false.
bool TZorEchoPages::Calibrated(TCalibration& cal) const
{
    cal = Calibration();
    return cal.Present && FStorage.LFEchoMap()->OneSampleDistValid();
}

bool TZorEchoPages::ConvertDistance(double value, uint8_t fromUnit, uint8_t toUnit, double& aOut) const
{
    // Equal units need no converter, so metres to metres works even when none was given.
    if (fromUnit == toUnit) {
        aOut = value;
        return true;
    }
    return FConverter && FConverter->ConvertValueByUnitCode(value, fromUnit, toUnit, aOut);
}

double TZorEchoPages::SampleIndexToDistance(int index, uint8_t unitCode) const
{
    TCalibration cal;
    // With no usable calibration the index itself is returned, so the samples still have
    // increasing positions.
    if (!Calibrated(cal))
        return index;
    // Places a sample relative to the TxRise sample. With TxRise 10, a step of 0.05 and an offset
    // of 0.2, index 50 gives 40 * 0.05 + 0.2 = 2.2.
    const auto at = [&](double n) { return (n - cal.TxRise) * cal.SampleDistance + cal.Offset; };
    double d = at(index);
    const TEchoMapItems* map = FStorage.LFEchoMap();
    // An index of -1 means that no zero sample is chosen. Otherwise its position becomes the
    // origin: with the numbers above and zero sample 14, at(14) is 0.4 and index 50 gives 1.8.
    if (map->IndexOfSampleAtZeroDistance() != -1)
        d -= at(map->IndexOfSampleAtZeroDistance());
    ConvertDistance(d, map->OneSampleDistanceValueUnitCode(), unitCode, d);
    return d;
}

int TZorEchoPages::DistanceToSampleIndex(uint8_t unitCode, double distance) const
{
    TCalibration cal;
    double metres = 0;
    // A zero step is refused here because it is the divisor in the formula below.
    if (!Calibrated(cal) || cal.SampleDistance == 0 || !ConvertDistance(distance, unitCode, kUnitMetre, metres))
        return -1;
    int index = -1;
    // No sample lies before the first one.
    if (!RoundToInt((metres - cal.Offset) / cal.SampleDistance + cal.TxRise, index) || index < 0)
        return -1;
    return index;
}

// A width is a difference between two positions, so TxRise and the offset cancel out and only the
// step matters. No usable step, or a width that cannot be converted, gives 0.
int TZorEchoPages::DistanceWidthToSampleCount(uint8_t unitCode, double width) const
{
    const TEchoMapItems* map = FStorage.LFEchoMap();
    double metres = 0;
    if (width == 0 || !map->OneSampleDistValid() || map->OneSampleDistanceValue() <= 0
        || !ConvertDistance(width, unitCode, kUnitMetre, metres))
        return 0;
    // Only whole samples count: 0.33 m at a step of 0.05 m is 6.6 and gives 6. A negative width,
    // or one shorter than a step, gives 0.
    const double count = std::trunc(metres / map->OneSampleDistanceValue());
    return count > 0 && count < double(INT_MAX) ? int(count) : 0;
}

int TZorEchoPages::MinCmd202ReplyBytes(TZorEchoModel model)
{
    return model == TZorEchoModel::P350 ? kCmd202ReplyBytesP350 : kCmd202ReplyBytesKR610;
}

// Clears only the valid flags; the numbers stay in the items. Items that are missing or not in use
// are passed over, so this also works for a model without the display multiplier.
void TZorEchoPages::MarkCmd202ValuesUnknown() const
{
    TEchoMapInfoParamItems* items = FStorage.EchoMapParamInfos()->EchoMapInfoParameters();
    items->BeginUpdate();
    for (int number : { kTxRise, kSampleDistance, kSecondCorrection, kDistanceOffset, kDisplayMultiplier })
        if (TEchoMapInfoParamItem* item = items->FindItemByParamNumberID(number); item && item->UsedOn())
            item->SetValueValid(false);
    items->EndUpdate();
}

bool TZorEchoPages::DecodeCmd202(const uint8_t* d, int n) const
{
    // Checked before anything is stored, so a short reply leaves the earlier values as they were.
    // The minimum must cover the last byte read below: d[21], or d[25] on the P350.
    if (n < MinCmd202ReplyBytes(FModel))
        return false;
    TEchoMapInfoParameters* params = FStorage.EchoMapParamInfos();
    TEchoMapInfoParamItems* items = params->EchoMapInfoParameters();
    // Writes one item inside its own update bracket, closed as a change from the device. A number
    // the model has no item for is ignored.
    const auto store = [items](int number, double value, uint8_t unitCode, const QString& unitText) {
        TEchoMapInfoParamItem* item = items->FindItemByParamNumberID(number);
        if (!item)
            return;
        item->BeginUpdate();
        item->SetValueUnitCode(unitCode);
        item->SetValueUnit(unitText);
        item->SetValue(value);
        item->SetValueValid(true);
        item->EndUpdateFromDevice();
    };
    const QString metre = QStringLiteral("m");
    params->BeginUpdate();
    store(kTxRise, SwapFloat(d + 6), 0, QString());
    store(kSampleDistance, SwapFloat(d + 10), kUnitMetre, metre);
    store(kSecondCorrection, SwapFloat(d + 14), kUnitMetre, metre);
    store(kDistanceOffset, SwapFloat(d + 18), kUnitMetre, metre);
    if (FModel == TZorEchoModel::P350)
        store(kDisplayMultiplier, double(LittleEndian32(d + 22)), 0, QString());
    params->EndUpdate();
    // The order matters: this sets the sample distance and its valid flag, and the recalculation
    // of the map's distances does nothing until that flag is set.
    RecalcOneSampleDistance();
    RecalcEchoMap0Distances();
    return true;
}

void TZorEchoPages::RecalcOneSampleDistance() const
{
    const TCalibration cal = Calibration();
    // Written as a negated comparison so that a NaN step is refused too. In that case the map
    // keeps its previous sample distance and flag.
    if (!cal.Present || !(cal.SampleDistance > 0))
        return;
    const auto at = [&](double n) { return (n - cal.TxRise) * cal.SampleDistance + cal.Offset; };
    TEchoMapItems* map = FStorage.LFEchoMap();
    map->SetOneSampleDistanceValueUnitCode(kUnitMetre);
    // TxRise and the offset cancel out, leaving the step itself: with 10, 0.05 and 0.2, at(1) is
    // -0.25 and at(0) is -0.3, so the result is 0.05.
    map->SetOneSampleDistanceValue(std::fabs(at(1) - at(0)));
    map->SetOneSampleDistValid(cal.Valid);
}

// Gives samples already in the map new distances after a calibration change, in the echo list's
// unit. Amplitudes are untouched, and without a valid sample distance the old distances stay.
void TZorEchoPages::RecalcEchoMap0Distances() const
{
    TEchoMapItems* map = FStorage.LFEchoMap();
    if (!map->OneSampleDistValid())
        return;
    const uint8_t unit = FStorage.EchoList()->DistUnitCode();
    map->BeginUpdate();
    for (int n = 0; n < map->Count(); ++n) {
        TEchoMapItem* sample = map->GetItem(n);
        sample->SetDistValue(SampleIndexToDistance(n, unit));
        sample->SetDistValueValid(true);
    }
    map->EndUpdate();
}

int TZorEchoPages::DisplayMultiplier() const
{
    const TEchoMapInfoParamItem* item = FStorage.EchoInfoParameters()->FindItemByParamNumberID(kDisplayMultiplier);
    if (!item)
        return 1;
    // Only whole factors from 2 to 65535 take effect: 4.7 becomes 4, while 0, a negative number or
    // 70000 falls back to 1, which leaves samples unscaled.
    const double m = std::trunc(item->Value());
    return m > 1 && m <= 65535 ? int(m) : 1;
}

int TZorEchoPages::MaxEchoMap0ADValue() const
{
    const TEchoMapItems* map = FStorage.LFEchoMap();
    // Stays -1 for an empty map, which no stored sample value can equal because they are unsigned.
    int most = -1;
    for (int n = 0; n < map->Count(); ++n)
        most = std::max(most, int(map->GetItem(n)->ADValue()));
    return most;
}

// Appends one page of samples to the map. Page 0 empties the map first, and the later pages must
// follow in order, since a sample's distance comes from its place in the map and not from the page
// number. A short reply is refused before the map is touched.
bool TZorEchoPages::DecodeLFEchoMapPage(const uint8_t* d, int n, const TZorUnitText& dim, int& aPageCount) const
{
    if (n < kMapPageReplyBytes)
        return false;
    const int page = d[7];
    const int total = Swap(d + 8);
    TEchoMapItems* map = FStorage.LFEchoMap();
    if (page == 0) {
        map->DelAllItems();
        map->SetIndexOfSampleAtZeroDistance(-1);
        int count = 0;
        // Rounds, then corrects upward, so the result is the number of pages needed: 2.5 pages
        // round to 2, which is too few and becomes 3, while 2.6 round to 3 and stay. Only page 0
        // sets aPageCount, so the caller has to keep it for the rest of the read.
        RoundToInt(total / double(kMapPageSamples), count);
        aPageCount = count * kMapPageSamples < total ? count + 1 : count;
        // Done before any sample is added, so this page's distances and their valid flag use the
        // present calibration.
        RecalcOneSampleDistance();
    }
    const uint8_t unit = FStorage.EchoList()->DistUnitCode();
    const bool distValid = map->OneSampleDistValid();
    const int multiplier = FModel == TZorEchoModel::P350 ? DisplayMultiplier() : 1;
    map->BeginUpdate();
    map->SetDistValueUnit(dim ? dim(unit) : QString(), unit);
    map->SetAmplValueUnit(QStringLiteral("dB"), kUnitDB);
    int number = page * kMapPageSamples;
    // Each group of three bytes holds two 12-bit samples, so group g starts at d + 10 + 3 * g.
    // Both loops also stop at total: on the last page the remaining bytes are not samples, and
    // with an odd total the second value of the last pair is dropped.
    for (int g = 0; g < kMapPageSamples / 2 && number < total; ++g) {
        bool flags[2] = { false, false };
        // KR610: bit 0 of a sample is its polarity, not part of the value.
        const T12BitPair pair = FModel == TZorEchoModel::KR610 ? Unpack12BitPairWithFlags(d + 10 + 3 * g, flags[0], flags[1])
                                                               : Unpack12BitPair(d + 10 + 3 * g);
        const uint16_t values[2] = { pair.First, pair.Second };
        for (int k = 0; k < 2 && number < total; ++k, ++number) {
            // A raw value of 300 with multiplier 4 is stored as 1200. The KR610 always has
            // multiplier 1 here, so its values pass unchanged.
            const uint16_t ad = uint16_t(uint32_t(values[k]) * uint32_t(multiplier));
            // Count() is read before the item is added, so it is the index the new sample is about
            // to get.
            TEchoMapItem* sample = map->AddNewItem(ad, SampleIndexToDistance(map->Count(), unit), 0.0);
            sample->SetDistValueValid(distValid);
            sample->SetNegativ(flags[k]);
        }
    }
    map->EndUpdate();
    return true;
}

// Info parameters -------------------------------------------------------------------------------------

namespace {

struct TInfoEntry {
    int Number;
    const char* Caption;
};

// Adds entries to one group with the settings they share; the captions are UTF-8 literals, and
// NameZorEchoInfoParams may replace them later.
void AddGroup(TEchoMapInfoParamItems* items, int group, std::initializer_list<TInfoEntry> entries)
{
    for (const TInfoEntry& e : entries)
        items->AddNew(e.Number, pdst_NotSegmented, kSecurityWord, group, QString::fromUtf8(e.Caption), nullptr, true);
}

// What a model's built-in parameter list says of its parameters (the names
// its Parameters page shows, the decimals its values are shown with), read
// once by the list's own loader.
struct TZorListParamInfo {
    // Both maps are keyed by parameter number.
    QHash<int, QString> Names;
    std::map<int, int> Decimals;
};

// The list is loaded on the first request for a model and kept for the life of the program. The
// lock is held during loading, so two threads asking at once do not load it twice.
const TZorListParamInfo& ParameterListInfo(TZorEchoModel model)
{
    static QMutex guard;
    static std::map<int, TZorListParamInfo> kept;
    const QMutexLocker lock(&guard);
    const auto it = kept.find(int(model));
    if (it != kept.end())
        return it->second;
    const uint8_t type = model == TZorEchoModel::KR610 ? hartcodes::kDevTypeKR610 : hartcodes::kDevTypeP350;
    TZorListParamInfo info;
    QFile resource(QStringLiteral(":/parameters/%1.xml").arg(QLatin1String(ZorOwnModel(type).ParameterList)));
    TParameterHolder list;
    // If the resource cannot be opened or yields no parameters, both maps stay empty, and that
    // empty entry is kept as well.
    if (resource.open(QIODevice::ReadOnly) && list.LoadFromStream(&resource) > 0)
        for (int i = 0; i < list.Parameters()->Count(); ++i)
            if (const TParameterItem* item = list.Parameters()->GetItem(i)) {
                info.Names.insert(item->ParameterNumberID(), item->Name());
                // Only single-precision parameters carry decimals; a parameter of another type is
                // entered with 0.
                info.Decimals[item->ParameterNumberID()] =
                    item->ValueType() == t_pvalue_single ? int(item->ValueDecimalNum()) : 0;
            }
    // Entries are never removed: the reference stays good.
    return kept.emplace(int(model), std::move(info)).first->second;
}

QHash<int, QString> ParameterListNames(TZorEchoModel model)
{
    return ParameterListInfo(model).Names;
}

bool IsZorListParameter(TZorEchoModel model, int number)
{
    return ParameterListNames(model).contains(number);
}

} // namespace

// Replaces captions with the names from the model's list. Items the list does not name keep
// theirs, and an equal caption is not set again, which avoids a needless change.
void NameZorEchoInfoParams(TEchoMapInfoParamItems& items, TZorEchoModel model)
{
    const QHash<int, QString> names = ParameterListNames(model);
    for (int i = 0; i < items.Count(); ++i) {
        TEchoMapInfoParamItem* item = items.GetItem(i);
        const auto name = names.constFind(item->ItemNumberID());
        if (name != names.constEnd() && item->Caption() != *name)
            item->SetCaption(*name);
    }
}

// Prepares the item list for one model in a single update bracket: it switches the preset items on
// or off, adds the model's own, then names them. It has to run before the cmd 202 decoding, which
// fills existing items but does not create any.
void ConfigureZorEchoInfoParams(TEchoMapInfoParameters& params, TZorEchoModel model)
{
    const bool kr = model == TZorEchoModel::KR610;
    TEchoMapInfoParamItems* items = params.EchoMapInfoParameters();
    params.BeginUpdate();
    // GetItem takes a position, as in the loops over Count(), so this changes the number of the
    // item at position 5.
    if (TEchoMapInfoParamItem* fifth = items->GetItem(5))
        fifth->SetItemNumberID(34);
    // Everything is switched off first, so only the items named below, or found in the model's
    // list, end up in use.
    items->SetAllUsedOnState(false);
    for (int n : { 4, 5 })
        items->SetUsedOnState(n, true);
    items->SetAndChangeCaptionValue(5, QStringLiteral("Min. distance"));
    for (int n : { 10, 11, 34, 70 })
        items->SetUsedOnState(n, true);
    const QString lost = QStringLiteral("Number of lost since the last start");
    // The P350 keeps the list's own names of its echo count, measured window
    // and SNR (its parameter list names none of them); its P75 is named below.
    const std::optional<QString> captions[6] = { kr ? std::optional(lost) : std::nullopt,
                                                 kr ? std::optional(QStringLiteral("Level window number")) : std::nullopt,
                                                 QStringLiteral("Level Amplitude"),
                                                 QStringLiteral("Level position in the window"),
                                                 kr ? std::optional(lost) : std::nullopt,
                                                 kr ? QStringLiteral("Flange window number") : QString() };
    // Index n - 70 picks the caption for parameter n. A nullopt keeps the present caption, whereas
    // an empty QString overwrites it. Each pass also switches on the next number: 70 was switched
    // on above, so n = 70 to 74 take care of 71 to 75.
    for (int n = 70; n <= 75; ++n) {
        if (captions[n - 70])
            items->SetAndChangeCaptionValue(n, *captions[n - 70]);
        if (n < 75)
            items->SetUsedOnState(n + 1, true);
    }
    if (kr) {
        AddGroup(items, 1, { { 35, "Interface Threshold offset" } });
        AddGroup(items, 3, { { 4000, "Interface Threshold offset normalized value" }, { 4001, "AktGainFor Interface treshold" } });
    }
    AddGroup(items, 2, { { 67, "Delay of the Reference pulse" }, { 68, "Reference Amplitude" },
                         { 69, "Reference position in the window" }, { 76, "Flange amplitude" },
                         { 77, "Flange position in the window" }, { 78, "Number of lost since the last start" },
                         { 79, "Gain of Level pulse" } });
    AddGroup(items, 1, { { 98, "" } });
    // These four items are what Calibration() looks for; if one were left out, no sample could be
    // given a distance.
    AddGroup(items, 3, { { kTxRise, "P2026_CoarseTxRiseLoc" }, { kSampleDistance, "P2027_CoarseUnitLCorrIF1" },
                         { kSecondCorrection, "P2028_CoarseUnitLCorrIF2" }, { kDistanceOffset, "P2029_DistCalibratedOffset" } });
    // Without this item on the KR610, DisplayMultiplier() returns 1 there.
    if (!kr)
        AddGroup(items, 3, { { kDisplayMultiplier, "P2030_DisplayMultipiler" } });
    AddZorDescriptorMirrorInfoParams(*items);
    // A parameter of the model's list is read with the echo data, so its row
    // shows the device's value (the P350's and KR610's P06, Damping, was
    // never read: "not given").
    for (int i = 0; i < items->Count(); ++i)
        if (IsZorListParameter(model, items->GetItem(i)->ItemNumberID()))
            items->GetItem(i)->SetUsedOn(true);
    // Runs after the last item is added, so the added ones are renamed too, including 98, which
    // starts with an empty caption.
    NameZorEchoInfoParams(*items, model);
    items->DwnlUplCheckedAll();
    items->SetAllSelectedToDownloadStateTo(-1, false);
    params.EndUpdate();
}

std::map<int, int> ZorEchoInfoParamDecimals(TZorEchoModel model)
{
    // Returned as a copy, so a caller may change it without touching the kept list.
    return ParameterListInfo(model).Decimals;
}

// The arrays are static, so the returned span stays valid after the call.
std::span<const int> ZorEchoInfoIntegerParams(TZorEchoModel model)
{
    // The counters, window numbers, gain step and hardware code of the list;
    // the KR610 adds its interface threshold offset.
    static constexpr int kP350[] = { 70, 71, 74, 78, 79, 98 };
    static constexpr int kKR610[] = { 35, 70, 71, 74, 78, 79, 98 };
    if (model == TZorEchoModel::KR610)
        return kKR610;
    return kP350;
}

