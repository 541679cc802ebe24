#pragma once
// The threshold map drawn over echo map 0: a polyline through the three main
// threshold points, a flat-topped box over it for each mask window, optional
// inhibit points that close the curve at the top, move limits for the
// editable points, and the points that another box hides left out.
//
// The build reads the descriptor's user set and never changes it: a window
// it cannot draw is left out of the map, not disabled in the settings.
#include "devices/ZorEchoPages.h"

class TEchoMapItems;
class TThresholdMapItems;
class TTHSettingsType;

namespace zorthreshold {
constexpr int kMainGroup = 110000;
constexpr int kMaskGroup = 120000; // + the window's index among the sorted windows
constexpr int kInhibitStart = 600, kInhibitDrop = 601;
constexpr int kMainStart = 700, kMainMid = 701, kMainEnd = 702, kMainCut = 800;
constexpr int kInhibitRise = 1000, kInhibitEnd = 1001;
constexpr int kMaskFootLeft = 900, kMaskCrossLeft = 902, kMaskTopLeft = 903, kMaskTopCentre = 904,
              kMaskTopRight = 905, kMaskCrossRight = 907, kMaskFootRight = 908, kMaskFootRightFixed = 909;
constexpr int kMaxLevel = 4095;
} // namespace zorthreshold

struct TZorThresholdMapInput {
    TTHSettingsType* UserSet = nullptr; // read only; map points link to its points
    const TEchoMapItems* EchoMap = nullptr;
    const IZorSampleDistance* Conversions = nullptr;
    int Ceiling = zorthreshold::kMaxLevel;
};

// The top level of the inhibit points and the upper move limit. The P350's
// follows the highest AD value seen (-1: none seen).
int ZorThresholdCeiling(TZorEchoModel model, int maxPossibleADValue);
// Rebuilds aMap from scratch; false (aMap untouched) without inputs.
bool BuildZorThresholdMap(const TZorThresholdMapInput& in, TThresholdMapItems& aMap);

// KR610: whether P00 selects interface measurement (fourth digit 2).
bool ZorMeasuresInterface(double p00);
// KR610: aInterface := every point of aMap raised by aOffset where that stays
// within 4095, locked and not editable.
void BuildZorInterfaceThresholdMap(const TThresholdMapItems& aMap, int aOffset, TThresholdMapItems& aInterface);
