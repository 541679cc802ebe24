#pragma once
// What the threshold point editors (the dialog and the frame of the echo
// windows) decide without pixels: the edits' limits, which edits a point
// allows, reading a point into edit values and writing them back, and the
// curve-wide edits that move the whole curve through four info parameters.
#include "devices/ZorGenericPrgRules.h"
#include "tables/EchoInfoStorageHolderComp.h"

#include <QString>

#include <vector>

struct TSpinEditLimits {
    double Min = 0;
    double Max = 0;
    int Decimals = 0;
    double Step = 1;
};

namespace thresholdpointedit {
inline constexpr TSpinEditLimits kADCValue { 0, 4095, 0, 1 };
// What the ADC edit of the point editor takes as typed: wider than the device's
// levels, so a value out of range is refused with its reason, not cut while typed.
inline constexpr TSpinEditLimits kADCTyped { -9999999, 9999999, 0, 1 };
inline constexpr TSpinEditLimits kCoarse { 0, 65535, 0, 1 };
inline constexpr TSpinEditLimits kDistance { 0, 99999.999, 3, 0.1 };
inline constexpr TSpinEditLimits kWidth { 0, 99999.999, 3, 0.01 };
inline constexpr TSpinEditLimits kAmplitude { -99999.999, 99999.999, 3, 0.1 };
inline constexpr TSpinEditLimits kCurveWide { -99999.999, 99999.999, 3, 0.1 };
inline constexpr int kMaskGroupID = 2;
} // namespace thresholdpointedit

// The values of the point editors' controls.
struct TThresholdPointEditValues {
    bool Enabled = false;
    bool Locked = false;
    QString CaptionName;
    double DistCoarse = 0;
    double ADCValue = 0;
    double WidthCoarse = 0;
    double DistValue = 0;
    double AmplValue = 0;
    double DistWidthValue = 0;
    QString DistUnitStr;
    QString AmplUnitStr;
    bool operator==(const TThresholdPointEditValues&) const = default;
};

// A typed ADC value of a point of the user set: the level the device will
// hold once it is sent and read back, or why the device cannot take it.
struct TThresholdLevelCheck {
    bool Ok = false;
    int Held = 0;
    QString Text; // "The device will hold: 1198", or the reason of the refusal
};
// "The device will hold: 1198".
QString ThresholdLevelHeldText(int held);
// Why a level outside the device's 0..4095 is refused.
QString ThresholdLevelOutOfRangeText(double level);
// Without a descriptor only the device's range is checked and nothing is shown.
TThresholdLevelCheck CheckThresholdLevel(const TBaseThresholdCurveDescriptorSettings* descriptor,
                                         const TThresholdSettingsItem& point, double level);

// Width and coarse width belong to mask points only.
bool ThresholdPointWidthEditable(const TThresholdSettingsItem* item);
TThresholdPointEditValues ReadThresholdPointEditValues(const TThresholdSettingsItem& item);
// In one update bracket of the point: flags, name (when asked), the coarse
// values and the ADC value truncated to whole numbers, distance, amplitude
// and width, then Modified. Each value failing the point's own enabled limits
// leaves that value as it was.
void WriteThresholdPointEditValues(TThresholdSettingsItem& item, const TThresholdPointEditValues& v, bool withName);

// Enabled states of the frame's point edits.
struct TThresholdPointEditStates {
    QString NameText;           // "-" without a point
    bool EnabledCheck = false;  // the "Enabled" box
    bool ValueEdits = false;    // "Locked" and the value edits follow "Enabled"
    bool WidthCaptions = false; // "Width coarse" and "Width" captions
    bool WidthEdits = false;
    bool operator==(const TThresholdPointEditStates&) const = default;
};
TThresholdPointEditStates ThresholdPointEditStates(const TThresholdSettingsItem* item, bool enabledChecked);

// The six info parameters behind the curve-wide edits.
struct TCurveWideParamItems {
    TEchoMapInfoParamItem* P04 = nullptr; // maximum distance, info position 0
    TEchoMapInfoParamItem* P05 = nullptr; // dead zone, position 1
    TEchoMapInfoParamItem* P34 = nullptr; // main threshold offset, position 5
    TEchoMapInfoParamItem* P35 = nullptr; // interface threshold offset, number 35
    TEchoMapInfoParamItem* P4000 = nullptr; // interface offset as shown, number 4000
    TEchoMapInfoParamItem* P4001 = nullptr; // its scale, number 4001
    static TCurveWideParamItems From(TEchoMapInfoParameters* params);
};

struct TCurveWideEditValues {
    double MaxDistance = 0;   // P04
    double MinDistance = 0;   // P05
    double MainOffset = 0;    // P34
    double InterfaceOffset = 0;
    bool operator==(const TCurveWideEditValues&) const = default;
};

struct TCurveWideEditStates {
    bool MainOffset = false;
    bool MaxDistance = false;
    bool MinDistance = false;
    bool ApplyButton = false;
    bool operator==(const TCurveWideEditStates&) const = default;
};
TCurveWideEditStates CurveWideEditStates(bool mainThresholdOffsetEditEnabled, const TCurveWideParamItems& items);

// Fills the values the items have; the others stay as given. The interface
// offset comes from item 4000 when P35 and 4000 exist.
void ReadCurveWideEditValues(const TCurveWideParamItems& items, TCurveWideEditValues& values);
// Which of those values are known: read from the device, or waiting to be
// sent. An edit shows an unknown one as unread (empty), never as a number.
struct TCurveWideKnown {
    bool MaxDistance = false, MinDistance = false, MainOffset = false, InterfaceOffset = false;
    bool operator==(const TCurveWideKnown&) const = default;
};
TCurveWideKnown CurveWideValuesKnown(const TCurveWideParamItems& items);

// Which of the curve-wide edits the user typed into since they last showed the items.
struct TCurveWideTyped {
    bool MaxDistance = false;
    bool MinDistance = false;
    bool MainOffset = false;
    bool InterfaceOffset = false;
};

// The send rule of the curve-wide values, as of every Send: a value goes only
// when it was read from the device, typed, or waits from an Apply the device
// refused (still marked for download); one nobody gave is never sent.
// Writes those edits into P04, P05 and P34 (each existing and used), and P35
// := interface offset / value of 4001 rounded half to even (P35 used, 4000
// present, the scale 4001 read and not 0; else P35 keeps its value). Each
// written item is marked for download when aAllItem, when its value changed or
// while it waits. True when any item was written.
bool ApplyCurveWideEdits(const TCurveWideParamItems& items, const TCurveWideEditValues& values, bool aAllItem,
                         const TCurveWideTyped& typed = {});
// The sensor-bound distances (P04, P05) ApplyCurveWideEdits would send, with
// their values and units, for the send rules' checks before anything is written.
std::vector<TZorSendParam> CurveWideDistancesToSend(const TCurveWideParamItems& items, const TCurveWideEditValues& values,
                                                    const TCurveWideTyped& typed);
// The value a marker shows: the device's own while the item waits to be sent.
bool InfoMarkerValue(const TEchoMapInfoParamItem* item, double& value);
