#pragma once
// Rules of the echo page and the two models' echo windows that need no
// pixels: the request codes of the Get button, the point labels, distance
// rounding by unit, dragging a threshold point (the mask corners move
// symmetrically around the top centre), what a released point writes back
// to its setting point, the info-parameter marker texts, the KR610 gain note
// and the file-name extensions of the save dialogs.
#include "core/FileNames.h"
#include "devices/ZorEchoPages.h"

#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

class TEchoInfoParamListModel;
class TThresholdSettingsItem;

// Codes handed to the echo page's host with OnGetButton.
enum TEchoRequestCode : int {
    erc_Stop = 0,
    erc_ListAndMapsOnce = 1,
    erc_ListAndMapsRepeated = 2,
    erc_ListOnlyOnce = 101,
    erc_ListOnlyRepeated = 102,
};

// What one press of Get means. `autoRefresh`: the check box; `buttonDown`:
// the Get button's state after the press (only a toggle with auto refresh).
struct TEchoGetStep {
    int Code = erc_Stop;
    bool ClearEchoList = false;   // the echo list values are cleared first
    bool LockAutoRefresh = false; // "Auto Refresh" and the interval are disabled
    bool StopRequest = false;     // StopLekeres runs
};
TEchoGetStep EchoGetStep(bool autoRefresh, bool buttonDown, bool onlyEchoList);

// Distance unit code of millimetres: whole-number distances and labels.
inline constexpr uint8_t kDistUnitCodeMM = 49;
double RoundDistanceForUnit(double distance, uint8_t distUnitCode);

// "12 mm\r1500.00 ADInc." or "1.234 m\r...": a threshold or echo-list point.
// The numbers take the decimal separator of the axis they stand over.
QString EchoPointLabel(double distance, const QString& distUnit, double amplitude, const QString& amplUnit,
                       uint8_t distUnitCode, QChar decimalSeparator = QLatin1Char('.'));
// The selected peak's label ends in a line "Selected peak".
QString SelectedPeakLabel(double distance, const QString& distUnit, double amplitude, const QString& amplUnit,
                          uint8_t distUnitCode, QChar decimalSeparator = QLatin1Char('.'));

// The distance axis of the model echo windows: from 1.05 times the smallest
// to 1.2 times the largest distance of echo map 0's samples (room beyond the
// map for the zero-level marker); without samples from 0 to 1.2 times the
// largest echo-list distance. False when that gives no range.
bool EchoDistanceAxisRange(bool mapHasSamples, double mapMin, double mapMax, double listMax, double& lower,
                           double& upper);

// Threshold-map point types.
enum TThresholdPointType : int {
    tpt_Main0 = 700,
    tpt_Main1 = 701,
    tpt_Main2 = 702,
    tpt_MainEnd = 800,
    tpt_MaskLeftFoot = 900,
    tpt_MaskCrossLeft = 902,
    tpt_MaskTopLeft = 903,
    tpt_MaskTopCentre = 904,
    tpt_MaskTopRight = 905,
    tpt_MaskCrossRight = 907,
    tpt_MaskRightFoot = 908,
    tpt_MaskRightFootFixed = 909,
};

// A left click starts a drag only this close (in AD increments) to the point.
inline constexpr double kThresholdClickTolerance = 200.5;
bool ThresholdClickNearPoint(double pointY, double cursorY);

// One point of the threshold line as drawn (series values).
struct TThresholdLinePoint {
    int TypeID = 0;
    double X = 0;
    double Y = 0;
};
// After the dragged point P took its new x and y: moves the rest of its mask
// so the top corners stay symmetric around the top centre, at its height,
// and the feet follow the corners. Returns the mask width (0 for a point
// that is no mask corner or centre, or whose mask run is incomplete).
double ApplyThresholdDragToLine(std::vector<TThresholdLinePoint>& line, int P);

// What a released point writes to its setting point.
struct TThresholdReleaseWrite {
    bool Write = false; // false: nothing changes and nothing is marked modified
    bool Level = false;
    bool Distance = false;
    double Width = 0;
};
// A locked point writes nothing, on both models.
TThresholdReleaseWrite ThresholdReleaseWriteOf(int typeID, double dragWidth, bool locked);
// Applies the write to the setting point (level := Trunc(amplitude)) and marks it modified.
bool ApplyThresholdRelease(TThresholdSettingsItem& item, const TThresholdReleaseWrite& w, double amplitude,
                           double distance);

// Where a distance marker stands on the distance axis: its value in the
// axis' length unit (the value as it is when either code is no length unit).
double MarkerDistanceOnAxis(double value, uint8_t valueUnitCode, uint8_t axisUnitCode);
// Marker labels on the 2nd bottom axis.
QString ZeroLevelMarkerText(int paramNumber, double value, const QString& unit,
                            QChar decimalSeparator = QLatin1Char('.'));
QString DeadZoneMarkerText(int paramNumber, double value, const QString& unit,
                           QChar decimalSeparator = QLatin1Char('.'));
// KR610: the gain stage of info parameter 3002; empty when it is to be hidden.
QString GainStageText(bool used, double value);
inline constexpr int kGainStageParamNumber = 3002;


// The user's answer to an echo-window request that did not start.
enum class TEchoRequestRefusal { None, NetworkBusy, NoConnection, NothingToSend, Refused };
QString EchoRequestRefusalText(TEchoRequestRefusal why);

// The one number form of the info list of a model's echo data, in the
// device's echo windows and in the viewer alike: the parameters the device
// holds as whole numbers without decimals ("31", not "31,000000"), those of the
// model's parameter list with their own decimals (P04 "10,000" as its pages
// show it); the others, and every value without a model, with the list's decimals.
void SetZorEchoInfoNumberForm(TEchoInfoParamListModel& list, std::optional<TZorEchoModel> model);
