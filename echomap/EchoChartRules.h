#pragma once
// Rules of the echo chart window that need no pixels: the fixed series, the
// Series menu's tags and shortcuts, axis titles with a unit, and the access
// level that a user's security level gives the echo-map info parameters.
#include "core/ParamTypeAccessHelpers.h"

#include <QString>
#include <Qt>

#include <cstdint>

// The window's fixed series; a descendant's own series follow from 6 on,
// series added at run time after those.
enum TEchoChartSeriesIndex {
    esi_EchoListBar = 0,
    esi_SelectedEchoListBar = 1,
    esi_EchoMap = 2,
    esi_Threshold = 3,
    esi_Noise = 4,
    esi_EchoListTriangle = 5,
    esi_FixedCount = 6,
};

// Series menu items carry this plus the series index as their tag.
inline constexpr int kSeriesMenuTagBase = 100;
// Shift+0..9 for series 0-9, Shift+A..Z for 10-35, empty above.
QString SeriesMenuShortcutText(int seriesIndex);

// The title with the unit put between brackets: "Level [m]" with "cm" gives
// "Level [cm]", "Level" with "m" gives "Level [m]"; an empty or unchanged unit
// leaves the title alone.
QString AxisTitleWithUnit(const QString& title, const QString& unit);

// 0 up to 17, 1 for 18-51, 2 for 52-119, 0 for 120-126, 3 from 127 on.
TUserTypeAccessLevel EchoAccessLevelOfSecurityLevel(uint8_t userSecurityLevel);

// The widths of the left panel, the chart and the right panel out of
// `total`: each side panel keeps what it wants while the chart keeps
// `chartLeast`; short of room the left panel gives first, down to its least,
// then the right one. A hidden panel wants and keeps 0.
struct TEchoPanelSizes {
    int Left = 0, Chart = 0, Right = 0;
};
TEchoPanelSizes EchoPanelSizes(int total, int leftWant, int leftLeast, int rightWant, int rightLeast, int chartLeast);
// The chart keeps two fifths of the window's width, and never less than its own minimum.
int EchoChartLeastWidth(int total, int chartMinimum);

// How wide an echo window opens and where its two side panels stand: side by
// side, left and right of the chart, when that width fits `available`; else
// one above the other in one column left of the chart. Either way the panels
// get what they want, and the chart what it wants and two fifths of the
// window. `frame`: the splitter handles and margins. A window still too wide
// is cut to `available`. A hidden panel wants 0 (nothing to stack).
struct TEchoOpening {
    bool Stacked = false;
    int Width = 0;
    bool operator==(const TEchoOpening&) const = default;
};
TEchoOpening EchoOpeningLayout(int available, int leftWant, int rightWant, int chartWant, int frame);

// The notice shown while the first echo map holds no samples.
QString NoEchoMapDataText();

// The step between value-axis labels: the given increment is the smallest;
// a larger one is the increment times 1, 2 or 5 times a power of ten, the
// smallest of those that keeps the labels within about tickCount steps over
// span. A non-positive increment or span gives the increment.
double EchoAxisTickStep(double span, int tickCount, double increment);
// The axis maximum rounded up to a whole number of steps (unchanged for a
// non-positive step).
double EchoAxisRoundedMaximum(double maximum, double step);
