/*
 * Decides, without touching widgets, what the threshold editors show, allow and write. A point is
 * copied into a value record, edited there and written back in one update bracket; a separate
 * check tells beforehand which ADC level the device will hold. For the curve-wide edits, the info
 * parameters are looked up once and the resulting set is handed to the functions that give the
 * edit states, the known values and the values to send. The preview of the distances and the
 * actual write share one test, so they agree on what may go.
 */
#include "echomap/ThresholdPointEdit.h"

#include "devices/ZorThresholdDescriptorPage.h"

#include <QCoreApplication>

#include <algorithm>
#include <cmath>

namespace {

// The fraction is cut, not rounded: 12.9 gives 12, -3 gives 0 and 70000 gives 65535. Converting a
// double beyond the range of uint16_t would be undefined, hence the clamp.
uint16_t TruncWord(double v)
{
    // The edits keep values in range; a value from elsewhere is clamped first.
    return static_cast<uint16_t>(std::trunc(std::clamp(v, 0.0, 65535.0)));
}

bool Usable(const TEchoMapInfoParamItem* item) { return item && item->UsedOn(); }

// NaN is not equal to itself, so without the second test an item holding NaN before and after a
// write would count as changed and be marked for download.
bool SameValue(double a, double b) { return a == b || (std::isnan(a) && std::isnan(b)); }

// Read from the device, typed, or waiting from a refused Apply.
bool Sendable(const TEchoMapInfoParamItem* item, bool typed)
{
    // Usable comes first because it rules out null for the calls after it; an item not in use does
    // not go even when typed.
    return Usable(item) && (typed || item->ValueValid() || item->SelectedToDownload());
}

// Writes a value and the download mark; true (an item was written).
bool WriteInfoValue(TEchoMapInfoParamItem* item, double value, bool aAllItem)
{
    // The old value is taken before SetValue and the item is asked again afterwards, so the
    // comparison is between what the item held and what it holds now, not what was passed in. A
    // mark still standing is kept even when the value did not change.
    const double before = item->Value();
    item->SetValue(value);
    item->SetSelectedToDownload(aAllItem || item->SelectedToDownload() || !SameValue(before, item->Value()));
    return true;
}

} // namespace

TThresholdLevelCheck CheckThresholdLevel(const TBaseThresholdCurveDescriptorSettings* descriptor,
                                         const TThresholdSettingsItem& point, double level)
{
    const auto tr = [](const char* text) { return QCoreApplication::translate("ThresholdPointEdit", text); };
    TThresholdLevelCheck c;
    const TSpinEditLimits& range = thresholdpointedit::kADCValue;
    // NaN would pass both range comparisons, so finiteness is tested as well. The limits belong to
    // the range: 4095 passes, 4096 is refused.
    if (!std::isfinite(level) || level < range.Min || level > range.Max) {
        c.Text = ThresholdLevelOutOfRangeText(level);
        return c;
    }
    if (!descriptor) {
        c.Ok = true;
        c.Held = int(level);
        return c;
    }
    uint16_t held = 0;
    if (!ZorThresholdLevelTheDeviceHolds(*descriptor, point, level, held)) {
        c.Text = tr("The device cannot hold the ADC value %1 with the threshold offset %2.")
                     .arg(level, 0, 'f', 0).arg(descriptor->ThresholdOffsetValue());
        return c;
    }
    // Held is the level filled in by the conversion, which may differ from the typed one; the text
    // shows it to the user.
    c.Ok = true;
    c.Held = held;
    c.Text = ThresholdLevelHeldText(held);
    return c;
}

QString ThresholdLevelOutOfRangeText(double level)
{
    const TSpinEditLimits& range = thresholdpointedit::kADCValue;
    return QCoreApplication::translate("ThresholdPointEdit", "The ADC value %1 is out of range: the device takes %2..%3.")
        .arg(level, 0, 'f', 0)
        .arg(range.Min)
        .arg(range.Max);
}

QString ThresholdLevelHeldText(int held)
{
    return QCoreApplication::translate("ThresholdPointEdit", "The device will hold: %1").arg(held);
}

bool ThresholdPointWidthEditable(const TThresholdSettingsItem* item)
{
    return item && item->ThGroupID() == thresholdpointedit::kMaskGroupID;
}

TThresholdPointEditValues ReadThresholdPointEditValues(const TThresholdSettingsItem& item)
{
    TThresholdPointEditValues v;
    v.Enabled = item.Enabled();
    v.Locked = item.Locked();
    v.CaptionName = item.CaptionName();
    v.DistCoarse = item.DistCoarse();
    v.ADCValue = item.ADCValue();
    v.WidthCoarse = item.WidthCoarse();
    v.DistValue = item.DistValue();
    v.AmplValue = item.AmplValue();
    v.DistWidthValue = item.DistWidthValue();
    v.DistUnitStr = item.DistValueUnitStr();
    v.AmplUnitStr = item.AmplValueUnitStr();
    return v;
}

void WriteThresholdPointEditValues(TThresholdSettingsItem& item, const TThresholdPointEditValues& v, bool withName)
{
    // The bracket must be closed again, so no path may return between here and EndUpdate.
    item.BeginUpdate();
    item.SetEnabled(v.Enabled);
    item.SetLocked(v.Locked);
    // Values read from the shared controls carry an empty caption; without this condition they
    // would wipe the point's name.
    if (withName)
        item.SetCaptionName(v.CaptionName);
    item.SetDistCoarse(TruncWord(v.DistCoarse));
    item.SetADCValue(TruncWord(v.ADCValue));
    item.SetWidthCoarse(TruncWord(v.WidthCoarse));
    item.SetDistValue(v.DistValue);
    item.SetAmplValue(v.AmplValue);
    item.SetDistWidthValue(v.DistWidthValue);
    // Set without comparing, so writing back equal values also marks the point as modified.
    item.SetModified(true);
    item.EndUpdate();
}

TThresholdPointEditStates ThresholdPointEditStates(const TThresholdSettingsItem* item, bool enabledChecked)
{
    TThresholdPointEditStates s;
    s.NameText = item ? item->CaptionName() : QStringLiteral("-");
    s.EnabledCheck = item != nullptr;
    s.WidthCaptions = ThresholdPointWidthEditable(item);
    // The states narrow step by step. For a mask point with the box unticked, WidthCaptions is
    // true while ValueEdits and WidthEdits are false; without a point all four flags are false.
    s.ValueEdits = s.EnabledCheck && enabledChecked;
    s.WidthEdits = s.ValueEdits && s.WidthCaptions;
    return s;
}

TCurveWideParamItems TCurveWideParamItems::From(TEchoMapInfoParameters* params)
{
    // Null parameters give a set of null items, which the functions taking the set accept as
    // nothing to show or send.
    TCurveWideParamItems items;
    if (!params)
        return items;
    TEchoMapInfoParamItems* list = params->EchoMapInfoParameters();
    items.P04 = params->MaxDistance();
    items.P05 = params->BlockingValue1();
    items.P34 = params->TresholdValue();
    items.P35 = list->FindItemByParamNumberID(35);
    items.P4000 = list->FindItemByParamNumberID(4000);
    items.P4001 = list->FindItemByParamNumberID(4001);
    return items;
}

TCurveWideEditStates CurveWideEditStates(bool on, const TCurveWideParamItems& items)
{
    TCurveWideEditStates s;
    // The distances depend on the main offset too: if P34 is not usable, their edits stay off even
    // when P04 and P05 are in use.
    s.MainOffset = on && Usable(items.P34);
    s.MaxDistance = s.MainOffset && Usable(items.P04);
    s.MinDistance = s.MainOffset && Usable(items.P05);
    s.ApplyButton = on && (s.MainOffset || s.MaxDistance || s.MinDistance);
    return s;
}

void ReadCurveWideEditValues(const TCurveWideParamItems& items, TCurveWideEditValues& values)
{
    if (items.P04)
        values.MaxDistance = items.P04->Value();
    if (items.P05)
        values.MinDistance = items.P05->Value();
    if (items.P34)
        values.MainOffset = items.P34->Value();
    if (items.P35 && items.P4000)
        values.InterfaceOffset = items.P4000->Value();
}

TCurveWideKnown CurveWideValuesKnown(const TCurveWideParamItems& items)
{
    // Unlike Sendable this does not ask whether the item is in use, so an unused item with a valid
    // value still counts as known.
    const auto known = [](const TEchoMapInfoParamItem* item) {
        return item && (item->ValueValid() || item->SelectedToDownload());
    };
    return { known(items.P04), known(items.P05), known(items.P34), items.P35 && known(items.P4000) };
}

bool ApplyCurveWideEdits(const TCurveWideParamItems& items, const TCurveWideEditValues& values, bool aAllItem,
                         const TCurveWideTyped& typed)
{
    // Each write stands left of the || below so that it runs even when an earlier item has already
    // set the flag; the other way round it would be skipped.
    bool written = false;
    if (Sendable(items.P04, typed.MaxDistance))
        written = WriteInfoValue(items.P04, values.MaxDistance, aAllItem) || written;
    if (Sendable(items.P05, typed.MinDistance))
        written = WriteInfoValue(items.P05, values.MinDistance, aAllItem) || written;
    if (Sendable(items.P34, typed.MainOffset))
        written = WriteInfoValue(items.P34, values.MainOffset, aAllItem) || written;
    // The value of 4001 is the divisor below, so a scale of 0 is treated like one that was not
    // read.
    const bool scaleKnown = items.P4001 && items.P4001->ValueValid() && items.P4001->Value() != 0;
    // Without a read scale only a P35 the device gave (or one waiting) may go, unchanged.
    if (Usable(items.P35) && items.P4000 && items.P4001
        && (scaleKnown ? Sendable(items.P35, typed.InterfaceOffset) : Sendable(items.P35, false))) {
        // With a scale of 2, an offset of 5 gives 2.5 and P35 becomes 2, while 7 gives 3.5 and
        // becomes 4. P4000 itself is not written.
        const double before = items.P35->Value();
        // The default rounding mode rounds halves to the even neighbour.
        if (scaleKnown)
            items.P35->SetValue(std::nearbyint(values.InterfaceOffset / items.P4001->Value()));
        // Without a scale the value has not moved, so the mark comes from aAllItem or from one
        // already waiting.
        items.P35->SetSelectedToDownload(aAllItem || items.P35->SelectedToDownload() || !SameValue(before, items.P35->Value()));
        written = true;
    }
    return written;
}

std::vector<TZorSendParam> CurveWideDistancesToSend(const TCurveWideParamItems& items, const TCurveWideEditValues& values,
                                                    const TCurveWideTyped& typed)
{
    std::vector<TZorSendParam> params;
    // Takes the edit's value, as the item may still hold the old one. The item is not tested for
    // null here: Sendable has to be asked first.
    const auto add = [&params](const TEchoMapInfoParamItem* item, double value) {
        TZorSendParam p;
        p.Number = item->ItemNumberID();
        p.Name = item->Caption();
        p.Value = value;
        p.UnitCode = item->ValueUnitCode();
        p.Decimals = thresholdpointedit::kCurveWide.Decimals; // as the edit shows it
        p.Marked = true;
        params.push_back(p);
    };
    if (Sendable(items.P04, typed.MaxDistance))
        add(items.P04, values.MaxDistance);
    if (Sendable(items.P05, typed.MinDistance))
        add(items.P05, values.MinDistance);
    return params;
}

bool InfoMarkerValue(const TEchoMapInfoParamItem* item, double& value)
{
    if (!item || !item->UsedOn())
        return false;
    // A value waiting to be sent is not the device's; one nobody read is no value at all.
    if (item->SelectedToDownload()) {
        // The value is filled in even when the device's own is unknown, so the caller must look at
        // the result before using it.
        value = item->DeviceValue();
        return item->DeviceValueKnown();
    }
    value = item->Value();
    return item->ValueValid();
}
