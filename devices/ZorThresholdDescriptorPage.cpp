/*
 * Translates threshold curve descriptor pages between the device's bytes and the settings objects.
 * Decoding fills the descriptor and one settings set, page 0 being the user set and page 1 the
 * calibration set. Encoding checks everything and builds the bytes to send, and acknowledging
 * brings the settings in line with what the device took. Levels pass through a gain and an offset
 * in both directions. After a read or an acknowledgement the values are also copied to numbered
 * info parameters, which must have been added to the list beforehand.
 */
#include "devices/ZorThresholdDescriptorPage.h"

#include "tables/EchoInfoStorageHolderComp.h"

#include <QCoreApplication>
#include <cmath>
#include <cstring>

using namespace zordescriptor;

namespace {

// Low byte first: 0x34, 0x12 gives 0x1234.
uint16_t U16(const uint8_t* p)
{
    return uint16_t(p[0] | p[1] << 8);
}

float F32(const uint8_t* p)
{
    // Assembled by shifts, so the result does not depend on the host's byte order; memcpy then
    // reinterprets the bits without an aliasing problem.
    const uint32_t bits = uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
    float f = 0;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

// Appends fields to a zeroed page. The order of the calls is the layout: FAt simply moves on, so
// adding or moving a field shifts all that follows and must be matched by the offsets in
// DecodeZorDescriptorPage.
class TPageWriter {
public:
    explicit TPageWriter(TZorDescriptorPage& page)
        : FPage(page)
    {
        FPage.fill(0);
    }
    void U8(uint8_t v) { FPage[size_t(FAt++)] = v; }
    void U16(uint16_t v)
    {
        U8(uint8_t(v));
        U8(uint8_t(v >> 8));
    }
    void F32(double v)
    {
        // The page carries 4-byte floats, so a double is rounded to float before its bits go out,
        // low byte first.
        const float f = float(v);
        uint32_t bits = 0;
        std::memcpy(&bits, &f, sizeof bits);
        for (int s = 0; s < 32; s += 8)
            U8(uint8_t(bits >> s));
    }

private:
    TZorDescriptorPage& FPage;
    int FAt = 0;
};

TTHSettingsType* SetOfPage(const TBaseThresholdCurveDescriptorSettings* d, int page)
{
    // Any other page number gives null, which decoding ignores and encoding refuses.
    return page == 0 ? d->UserSettingsSet() : page == 1 ? d->CalSettingsSet() : nullptr;
}

// The device's raw levels are shown through the user set's gain on either
// page; the main points of the calibration page go back through the
// calibration set's gain, its mask windows through the user set's.
double ReadGain(const TBaseThresholdCurveDescriptorSettings* d)
{
    return d->GetAktUserGainValue();
}

double WriteGain(const TBaseThresholdCurveDescriptorSettings* d, int page, bool mask)
{
    return page == 1 && !mask ? d->GetAktCalGainValue() : d->GetAktUserGainValue();
}

// A distance the device can take: in metres (as it stands when its unit does
// not convert) between the limits.
bool DistanceInRange(double value, uint8_t unit, const IZorSampleDistance& conv)
{
    double metres = value;
    conv.ConvertDistance(value, unit, zorecho::kUnitMetre, metres);
    return std::isfinite(metres) && metres >= kMinMetres && metres <= kMaxMetres;
}

int ClampedCoarse(int index)
{
    // A negative index and one beyond the last sample both become kNoSample, so the later cast to
    // uint16_t cannot wrap.
    return index < 0 || index > zorecho::kNoSample ? zorecho::kNoSample : index;
}

double OffsetFromInfoParams(const TEchoInfoStorageHolder& storage)
{
    // The offset is the parameter now at list position 5 (number 34); -1 is
    // the value of an entry that never got one.
    const TEchoMapInfoParamItem* item = storage.EchoInfoParameters()->GetItem(5);
    const double v = item ? item->Value() : 0.0;
    return v == -1.0 || !std::isfinite(v) ? 0.0 : v;
}

} // namespace

uint16_t ZorDisplayedThresholdLevel(double gain, double raw, double offset)
{
    // With gain 2, raw 100 and offset 5.5 the sum 205.5 shows as 205. A result that is not finite
    // shows as 0, the rest is held between 0 and kMaxLevel.
    const double v = std::trunc(gain * raw + offset);
    if (!std::isfinite(v) || v <= 0)
        return 0;
    return v >= kMaxLevel ? uint16_t(kMaxLevel) : uint16_t(v);
}

bool ZorDeviceThresholdLevel(const TThresholdSettingsItem& point, double aLevel, double gain, double offset,
                             uint16_t& raw)
{
    // Truncation loses information, so the raw level already held is kept when it shows as aLevel.
    // With gain 0.5 and offset 0, raw 11 shows as 5; dividing 5 by 0.5 would give 10, and an
    // unedited point would drift with each write.
    if (point.DevADCValue() <= kMaxLevel && ZorDisplayedThresholdLevel(gain, point.DevADCValue(), offset) == aLevel) {
        raw = point.DevADCValue();
        return true;
    }
    // A gain of 0 makes the quotient infinite or NaN, which the next test refuses. Truncation
    // comes before the range test, so -0.5 becomes zero and is accepted.
    const double v = std::trunc((aLevel - offset) / gain);
    if (!std::isfinite(v) || v < 0 || v > kMaxLevel)
        return false;
    raw = uint16_t(v);
    return true;
}

bool ZorThresholdLevelTheDeviceHolds(const TBaseThresholdCurveDescriptorSettings& descriptor,
                                     const TThresholdSettingsItem& point, double aLevel, uint16_t& aHeld)
{
    if (!std::isfinite(aLevel) || aLevel < 0 || aLevel > kMaxLevel)
        return false;
    // Page 0 carries the user set: its main points and mask windows go through the user gain both ways.
    const double gain = descriptor.GetAktUserGainValue();
    // The level goes to raw and back to find what will really be shown. With gain 2 and offset 0,
    // a new level of 101 becomes raw 50, and aHeld is 100.
    const double offset = descriptor.ThresholdOffsetValue();
    uint16_t raw = 0;
    if (!ZorDeviceThresholdLevel(point, aLevel, gain, offset, raw))
        return false;
    aHeld = ZorDisplayedThresholdLevel(gain, raw, offset);
    return true;
}

bool ZorMultiplierInRange(int index, double multiplier)
{
    // NaN fails the comparison with 0 and is refused too. The index test comes first because it
    // guards the array access.
    return index >= 0 && index < 4 && multiplier > 0 && multiplier <= kDefaultMultipliers[index] + kMultiplierSpan;
}

QString TZorDescriptorWriteCheck::Text() const
{
    // The ranges in these texts are written out, so they do not follow kMinMetres, kMaxMetres or
    // kMaxLevel when those change.
    const auto tr = [](const char* s) { return QCoreApplication::translate("TZorDescriptorWriteCheck", s); };
    switch (Result) {
    case TZorDescriptorWriteResult::Ok: return tr("OK");
    case TZorDescriptorWriteResult::NoDescriptor: return tr("There is no threshold curve descriptor to send.");
    case TZorDescriptorWriteResult::NoSuchPage: return tr("The threshold curve descriptor has no such page.");
    case TZorDescriptorWriteResult::MultiplierOutOfRange:
        return tr("Gain multiplier %1 is out of range; nothing was sent.").arg(Multiplier);
    case TZorDescriptorWriteResult::DistanceOutOfRange:
        return tr("The distance of threshold point %1 is out of range (-10 m .. 250 m); nothing was sent.").arg(PointID);
    case TZorDescriptorWriteResult::WidthOutOfRange:
        return tr("The width of threshold point %1 is out of range (-10 m .. 250 m); nothing was sent.").arg(PointID);
    case TZorDescriptorWriteResult::LevelOutOfRange:
        return tr("The level of threshold point %1 is out of the device's range (0 .. 4095); nothing was sent.").arg(PointID);
    case TZorDescriptorWriteResult::UnitNotConvertible:
        return tr("The distance unit of threshold point %1 does not convert; nothing was sent.").arg(PointID);
    }
    return QString();
}

// Reading ------------------------------------------------------------------------------------------------

namespace {

struct TPagePoint {
    double Dist = 0;
    uint16_t Raw = 0;
    double Width = 0;
};

void StorePoint(TThresholdSettingsItems* list, int id, const TPagePoint& pt, bool ok, bool mask,
                const TZorDescriptorContext& ctx, uint8_t unit, double gain, double offset)
{
    const QString unitText = ctx.UnitText ? ctx.UnitText(unit) : QString();
    // A mask window at distance 0 is a disabled one; a main point is enabled at any distance.
    const bool enabled = !mask || pt.Dist != 0;
    if (!ok) {
        // A bad point is still stored with the raw level, distance and width received, but its
        // shown level and coarse values are 0 and it is flagged invalid.
        list->SetTHItemValuesTo(id, 0, pt.Raw, 0, 0, pt.Dist, unit, unitText, pt.Width, false, enabled, 0);
        return;
    }
    // Dereferenced without a test: DecodeZorDescriptorPage has already refused a null Conversions.
    const IZorSampleDistance& conv = *ctx.Conversions;
    const int coarse = ClampedCoarse(conv.DistanceToSampleIndex(unit, pt.Dist));
    const int width = mask ? std::min(conv.DistanceWidthToSampleCount(unit, pt.Width), int(zorecho::kNoSample)) : 0;
    list->SetTHItemValuesTo(id, ZorDisplayedThresholdLevel(gain, pt.Raw, offset), pt.Raw, uint16_t(coarse),
                            uint16_t(width), pt.Dist, unit, unitText, pt.Width, true, enabled, 0);
}

} // namespace

bool DecodeZorDescriptorPage(const uint8_t* d, int n, const TZorDescriptorContext& ctx)
{
    // False means the reply is too short or the context is incomplete. Nothing has been changed by
    // then.
    if (n < kReadReplyBytes || !ctx.Descriptor || !ctx.Storage || !ctx.Conversions)
        return false;
    TBaseThresholdCurveDescriptorSettings* desc = ctx.Descriptor;
    const int page = d[7];
    TTHSettingsType* set = SetOfPage(desc, page);
    // A page without a settings set counts as handled and leaves the descriptor as it was.
    if (!set)
        return true;
    // Offsets from here on equal those of the page EncodeZorDescriptorPage builds; the reply just
    // has 8 bytes in front, the last of them the page number.
    const uint8_t* p = d + 8;
    const IZorSampleDistance& conv = *ctx.Conversions;
    // The updates nest: the descriptor's opens first and closes last, around those of the set.
    desc->BeginUpdate();
    set->BeginUpdate();
    desc->SetInitedValue(U16(p + 1));
    // Any value other than 1 reads as disabled.
    set->SetEnabled(U16(p + 3) == 1);
    desc->SetFix(U16(p + 5));
    desc->SetTxPkAmplitude(U16(p + 7));
    desc->SetGain(U16(p + 9));
    const double offset = OffsetFromInfoParams(*ctx.Storage);
    desc->SetThresholdOffsetValue(offset);
    bool valid = true;
    for (int i = 0; i < 4; ++i) {
        const double m = F32(p + 11 + 4 * i);
        set->SetGainMultiplier(i, m);
        // One multiplier out of range makes the set invalid and, through the point checks below,
        // all points of this page as well. The multiplier itself is stored all the same.
        valid = valid && ZorMultiplierInRange(i, m);
    }
    set->SetValid(valid);
    set->SetAut_width_rel(U16(p + 27));
    set->SetAut_height_rel(U16(p + 29));
    set->SetAut_width_abs(F32(p + 31));
    set->SetAut_height_abs(U16(p + 35));
    const uint8_t unit = p[0];
    desc->SetDistanceUnitCode(unit);
    TEchoListItems* list = ctx.Storage->EchoList();
    // A unit the echo list already has is kept; the page's unit just fills an unset one.
    if (list->DistUnitCode() == 0)
        list->SetDistValueUnit(ctx.UnitText ? ctx.UnitText(unit) : QString(), unit);
    const double gain = ReadGain(desc);

    TThresholdSettings* main = set->MainThresholdSettings();
    main->SetValid(true);
    for (int k = 0; k < kMainCount; ++k) {
        // A main point takes 6 bytes, a float distance and a 16-bit level. The second one
        // therefore starts at 43, and the third ends at 54, right before the mask windows.
        const TPagePoint pt { F32(p + 37 + 6 * k), U16(p + 41 + 6 * k), 0.0 };
        const bool ok = pt.Raw <= kMaxLevel && DistanceInRange(pt.Dist, unit, conv) && valid;
        // One bad point invalidates the whole main list, while the good points keep their own
        // valid flag.
        if (!ok)
            main->SetValid(false);
        StorePoint(main->ThresholdSettingsItems(), k + 1, pt, ok, false, ctx, unit, gain, offset);
    }
    TThresholdSettings* masks = set->MaskThresholdSettings();
    masks->SetValid(true);
    for (int w = 0; w < kMaskCount; ++w) {
        // A mask window takes 10 bytes: distance at 0, level at 4, width at 6. The second window
        // starts at 65.
        const uint8_t* at = p + 55 + 10 * w;
        const TPagePoint pt { F32(at), U16(at + 4), F32(at + 6) };
        const bool ok = pt.Raw <= kMaxLevel && DistanceInRange(pt.Dist, unit, conv)
            && DistanceInRange(pt.Width, unit, conv) && valid;
        if (!ok)
            masks->SetValid(false);
        StorePoint(masks->ThresholdSettingsItems(), kFirstMaskID + w, pt, ok, true, ctx, unit, gain, offset);
    }
    masks->ThresholdSettingsItems()->Sort();
    // Set even when points or multipliers were bad: it says a page has been read, and the flags of
    // the set, lists and points tell the rest.
    desc->SetValid(true);
    set->EndUpdate();
    desc->EndUpdate();
    // The calibration entries are written for page 1 only, so reading page 0 leaves their mirror
    // as it was. The user entries are refreshed either way.
    CopyZorDescriptorToEchoInfoParams(*desc, *ctx.Storage->EchoInfoParameters(), page == 1);
    return true;
}

// Writing ------------------------------------------------------------------------------------------------

namespace {

TZorDescriptorWriteCheck Refused(TZorDescriptorWriteResult r, const TThresholdSettingsItem* point)
{
    TZorDescriptorWriteCheck c;
    c.Result = r;
    // ID 0 stands for a refusal that concerns no single point.
    c.PointID = point ? point->TSItemID() : 0;
    return c;
}

// The point's distance (or width) in the page's unit, within the limits.
bool PageLength(double value, uint8_t from, uint8_t pageUnit, const IZorSampleDistance& conv, double& out,
                TZorDescriptorWriteResult& why, TZorDescriptorWriteResult outOfRange)
{
    // The limits are tested on the converted value, the one that will be sent. The reason in why
    // is written only on failure.
    if (!conv.ConvertDistance(value, from, pageUnit, out)) {
        why = TZorDescriptorWriteResult::UnitNotConvertible;
        return false;
    }
    if (!DistanceInRange(out, pageUnit, conv)) {
        why = outOfRange;
        return false;
    }
    return true;
}

} // namespace

TZorDescriptorWriteCheck EncodeZorDescriptorPage(const TBaseThresholdCurveDescriptorSettings* desc, int page,
                                                 const IZorSampleDistance& conv, TZorDescriptorPage& aOut)
{
    if (!desc)
        return Refused(TZorDescriptorWriteResult::NoDescriptor, nullptr);
    const TTHSettingsType* set = SetOfPage(desc, page);
    if (!set)
        return Refused(TZorDescriptorWriteResult::NoSuchPage, nullptr);
    for (int i = 0; i < 4; ++i)
        if (!ZorMultiplierInRange(i, set->GainMultiplier(i))) {
            TZorDescriptorWriteCheck c = Refused(TZorDescriptorWriteResult::MultiplierOutOfRange, nullptr);
            // Reported counting from 1, so index 2 is multiplier 3 in the message.
            c.Multiplier = i + 1;
            return c;
        }
    // Built in a local page and copied to aOut at the very end, so a refusal halfway leaves the
    // caller's page untouched.
    TZorDescriptorPage bytes;
    TPageWriter w(bytes);
    const uint8_t unit = desc->DistanceUnitCode();
    w.U8(unit);
    w.U16(desc->InitedValue());
    w.U16(set->Enabled() ? 1 : 0);
    w.U16(desc->Fix());
    w.U16(desc->TxPkAmplitude());
    w.U16(desc->Gain());
    for (int i = 0; i < 4; ++i)
        w.F32(set->GainMultiplier(i));
    w.U16(set->Aut_width_rel());
    w.U16(set->Aut_height_rel());
    w.F32(set->Aut_width_abs());
    w.U16(set->Aut_height_abs());
    const double gain = WriteGain(desc, page, false);
    const double maskGain = WriteGain(desc, page, true);
    const double offset = desc->ThresholdOffsetValue();
    TZorDescriptorWriteResult why = TZorDescriptorWriteResult::Ok;

    const TThresholdSettingsItems* main = set->MainThresholdSettings()->ThresholdSettingsItems();
    // Too few main points would leave the fixed layout short, so the page is refused before the
    // three are fetched.
    if (main->Count() < kMainCount)
        return Refused(TZorDescriptorWriteResult::NoSuchPage, nullptr);
    for (const TThresholdSettingsItem* pt : { main->StartPoint(), main->MidPoint(), main->EndPoint() }) {
        double dist = 0;
        uint16_t raw = 0;
        if (!PageLength(pt->DistValue(), pt->DistValueUnitCode(), unit, conv, dist, why,
                        TZorDescriptorWriteResult::DistanceOutOfRange))
            return Refused(why, pt);
        // The point's own raw level is preferred here, so levels that still match are sent back
        // unchanged.
        if (!ZorDeviceThresholdLevel(*pt, pt->ADCValue(), gain, offset, raw))
            return Refused(TZorDescriptorWriteResult::LevelOutOfRange, pt);
        w.F32(dist);
        w.U16(raw);
    }
    const TThresholdSettingsItems* masks = set->MaskThresholdSettings()->ThresholdSettingsItems();
    for (int i = 0; i < kMaskCount; ++i) {
        const TThresholdSettingsItem* pt = masks->GetItem(i);
        double dist = 0, width = 0;
        uint16_t raw = 0;
        if (pt) {
            // A disabled window goes as distance 0, which is how the device marks it.
            if (pt->Enabled()
                && !PageLength(pt->DistValue(), pt->DistValueUnitCode(), unit, conv, dist, why,
                               TZorDescriptorWriteResult::DistanceOutOfRange))
                return Refused(why, pt);
            // Disabling a window skips only the distance check; a width or level out of range
            // still refuses the page.
            if (!PageLength(pt->DistWidthValue(), pt->DistValueUnitCode(), unit, conv, width, why,
                            TZorDescriptorWriteResult::WidthOutOfRange))
                return Refused(why, pt);
            if (!ZorDeviceThresholdLevel(*pt, pt->ADCValue(), maskGain, offset, raw))
                return Refused(TZorDescriptorWriteResult::LevelOutOfRange, pt);
        }
        // An absent window is written as zeros, which keeps the page length and reads back as
        // disabled through its distance of 0.
        w.F32(dist);
        w.U16(raw);
        w.F32(width);
    }
    aOut = bytes;
    return {};
}

// Acknowledgement and coarse values ---------------------------------------------------------------------

TZorCoarse ZorCoarseOf(const TThresholdSettingsItem& point, bool mask, const IZorSampleDistance& conv)
{
    TZorCoarse c { point.DistCoarse(), mask ? point.WidthCoarse() : 0 };
    // An unedited point keeps the device's own coarse values instead of ones recomputed from its
    // distance.
    if (!point.Modified())
        return c;
    c.Dist = ClampedCoarse(conv.DistanceToSampleIndex(point.DistValueUnitCode(), point.DistValue()));
    if (!mask)
        return c;
    // A width of 0 is not converted; the stored sample count stands, and the fallback below
    // applies if that is 0 too.
    if (point.DistWidthValue() != 0)
        c.Width = std::min(conv.DistanceWidthToSampleCount(point.DistValueUnitCode(), point.DistWidthValue()),
                           int(zorecho::kNoSample));
    // An edited window always has some width to be drawn with.
    if (c.Width == 0)
        c.Width = 10;
    return c;
}

// To be called once the device has accepted the page. It gives the points the coarse values, raw
// levels and shown levels that belong to what was sent, then clears the modified marks.
void AcknowledgeZorDescriptorPage(const TZorDescriptorContext& ctx, int page)
{
    TBaseThresholdCurveDescriptorSettings* desc = ctx.Descriptor;
    if (!desc)
        return;
    if (TTHSettingsType* set = SetOfPage(desc, page)) {
        const double offset = desc->ThresholdOffsetValue();
        for (TThresholdSettings* s : { set->MainThresholdSettings(), set->MaskThresholdSettings() }) {
            const bool mask = s == set->MaskThresholdSettings();
            TThresholdSettingsItems* items = s->ThresholdSettingsItems();
            items->BeginUpdate();
            for (int i = 0; i < items->Count(); ++i) {
                TThresholdSettingsItem* pt = items->GetItem(i);
                // Edited points keep the coarse values they were drawn and sent with.
                if (ctx.Conversions) {
                    // Must run before SetAllItemModifyState(false) below: ZorCoarseOf recomputes
                    // modified points only, so clearing the marks first would keep the old coarse
                    // values.
                    const TZorCoarse c = ZorCoarseOf(*pt, mask, *ctx.Conversions);
                    pt->SetDistCoarse(uint16_t(c.Dist));
                    pt->SetWidthCoarse(uint16_t(c.Width));
                }
                // The level shown is the one the device took, as a read would give it back.
                uint16_t raw = 0;
                // Raw is found with the gain used for sending but shown with the gain used for
                // reading. For main points of the calibration page these differ, so the shown
                // level can change here. A level that does not convert is left alone.
                if (ZorDeviceThresholdLevel(*pt, pt->ADCValue(), WriteGain(desc, page, mask), offset, raw)) {
                    pt->SetDevADCValue(raw);
                    pt->SetADCValue(ZorDisplayedThresholdLevel(ReadGain(desc), raw, offset));
                }
            }
            items->SetAllItemDownloadedOkState(true);
            items->SetAllItemModifyState(false);
            items->EndUpdate();
        }
    }
    desc->SetModified(false);
    if (ctx.Storage)
        CopyZorDescriptorToEchoInfoParams(*desc, *ctx.Storage->EchoInfoParameters(), page == 1);
}

// Info-parameter mirror ---------------------------------------------------------------------------------

namespace {

struct TMirrorEntry {
    int Number;
    QString Caption;
};

std::vector<TMirrorEntry> MirrorEntries()
{
    // These numbers are tied to the first numbers CopyZorDescriptorToEchoInfoParams passes to
    // PutSet; change them together.
    std::vector<TMirrorEntry> v { { 3000, QStringLiteral("ThS_Init") },
                                  { 3001, QStringLiteral("ThS_tx_pk_amplitude") },
                                  { 3002, QStringLiteral("ThS_Gain") } };
    for (int i = 1; i <= 4; ++i)
        v.push_back({ 3002 + i, QStringLiteral("ThS_UserSet_Gain_multipliers%1").arg(i) });
    for (int i = 1; i <= 4; ++i)
        v.push_back({ 3006 + i, QStringLiteral("ThS_CalSet_Gain_multipliers%1").arg(i) });
    v.push_back({ 3011, QStringLiteral("ThS_UserSet_AutWidthRel") });
    v.push_back({ 3012, QStringLiteral("ThS_UserSet_AutHeightRel") });
    v.push_back({ 3013, QStringLiteral("ThS_UserSet_AutWidthAbs") });
    v.push_back({ 3015, QStringLiteral("ThS_UserSet_AutHeightAbs") });
    v.push_back({ 3016, QStringLiteral("ThS_CalSet_AutWidthRel") });
    v.push_back({ 3017, QStringLiteral("ThS_CalSet_AutHeightRel") });
    v.push_back({ 3018, QStringLiteral("ThS_CalSet_AutWidthAbs") });
    v.push_back({ 3019, QStringLiteral("ThS_CalSet_AutHeightAbs") });
    v.push_back({ 3020, QStringLiteral("ThS_Fix") });
    // Counted on from here: main points of the user set take 3021 to 3026 and of the calibration
    // set 3027 to 3032, user masks 3033 to 3044 and calibration masks 3045 to 3056. Reordering the
    // loops would put values under the wrong captions.
    int n = 3021;
    for (const char* set : { "UserSet", "CalSet" })
        for (const char* point : { "Startpoint", "Midpoint", "Endpoint" })
            for (const char* field : { "DistCoarse", "AdcVal" })
                v.push_back({ n++, QStringLiteral("ThS_%1_MainTh_%2_%3").arg(QLatin1String(set), QLatin1String(point), QLatin1String(field)) });
    for (int m = 1; m <= 4; ++m)
        for (const char* field : { "DistCoarse", "WidthCoarse", "AdcVal" })
            v.push_back({ n++, QStringLiteral("ThS_UserSet_MaskTh%1_%2").arg(m).arg(QLatin1String(field)) });
    // The device tools spell these so.
    for (const char* caption :
         { "ThS_CalSet_MaskTh1_DistCoarse", "ThS_CakSet_MaskTh1_WidthCoarse", "ThS_CalSet_MaskTh1_AdcVal",
           "ThS_CakSet_MaskTh2_DistCoarse", "ThS_CalSet_MaskTh2_WidthCoarse", "ThS_CakSet_MaskTh2_AdcVal",
           "ThS_CalSet_MaskTh3_DistCoarse", "ThS_CalSet_MaskTh3_WidthCoarse", "ThS_CakSet_MaskTh3_AdcVal",
           "ThS_CalSet_MaskTh4_DistCoarse", "ThS_CalSet_MaskTh4_WidthCoarse", "ThS_CalSet_MaskTh4_AdcVal" })
        v.push_back({ n++, QString::fromLatin1(caption) });
    return v;
}

void Put(TEchoMapInfoParamItems& items, int number, double value)
{
    TEchoMapInfoParamItem* item = items.FindItemByParamNumberID(number);
    // A number the list does not have is skipped silently, so the copy also works on a list
    // without the mirror entries.
    if (!item)
        return;
    item->BeginUpdate();
    item->SetValue(value);
    item->SetValueValid(true);
    item->EndUpdateFromDevice();
}

// The four integers are the first parameter numbers of the set's multipliers, automatic values,
// main points and mask windows.
void PutSet(TEchoMapInfoParamItems& items, const TTHSettingsType& s, int multipliers, int aut, int main, int masks)
{
    for (int i = 0; i < 4; ++i)
        Put(items, multipliers + i, s.GainMultiplier(i));
    const double autValues[4] = { double(s.Aut_width_rel()), double(s.Aut_height_rel()), s.Aut_width_abs(),
                                  double(s.Aut_height_abs()) };
    for (int i = 0; i < 4; ++i)
        // 3014 is not used: the user set's fourth value sits at 3015.
        Put(items, aut + i + (aut == 3011 && i == 3 ? 1 : 0), autValues[i]);
    const TThresholdSettingsItems* m = s.MainThresholdSettings()->ThresholdSettingsItems();
    // Two numbers per point: the user set's midpoint, k = 1, goes to 3023 and 3024. The level
    // copied is the raw device level, not the shown one. The count is capped so that a longer list
    // cannot run into the next block.
    for (int k = 0; k < std::min(m->Count(), kMainCount); ++k) {
        Put(items, main + 2 * k, m->GetItem(k)->DistCoarse());
        Put(items, main + 2 * k + 1, m->GetItem(k)->DevADCValue());
    }
    const TThresholdSettingsItems* w = s.MaskThresholdSettings()->ThresholdSettingsItems();
    // Three numbers per window: the user set's third window, i = 2, goes to 3039, 3040 and 3041.
    for (int i = 0; i < std::min(w->Count(), kMaskCount); ++i) {
        Put(items, masks + 3 * i, w->GetItem(i)->DistCoarse());
        Put(items, masks + 3 * i + 1, w->GetItem(i)->WidthCoarse());
        Put(items, masks + 3 * i + 2, w->GetItem(i)->DevADCValue());
    }
}

} // namespace

void AddZorDescriptorMirrorInfoParams(TEchoMapInfoParamItems& items)
{
    // Creates the entries that Put later looks up by number.
    for (const TMirrorEntry& e : MirrorEntries())
        items.AddNew(e.Number, pdst_NotSegmented, 0xC0FF, 3, e.Caption, nullptr, true);
}

void CopyZorDescriptorToEchoInfoParams(const TBaseThresholdCurveDescriptorSettings& d, TEchoMapInfoParamItems& items,
                                       bool withCalSet)
{
    items.BeginUpdate();
    // These four belong to the descriptor rather than to a set, so they are refreshed whichever
    // page was handled.
    Put(items, 3000, d.InitedValue());
    Put(items, 3001, d.TxPkAmplitude());
    Put(items, 3002, d.Gain());
    Put(items, 3020, d.Fix());
    PutSet(items, *d.UserSettingsSet(), 3003, 3011, 3021, 3033);
    if (withCalSet)
        PutSet(items, *d.CalSettingsSet(), 3007, 3016, 3027, 3045);
    items.EndUpdate();
}
