#pragma once
// Rules of the small controls: the flat-table combo's entry/value mapping and
// the triangle marker's geometry and blinking.
#include <QPoint>
#include <QStringList>
#include <array>

namespace smallcontrols {

// The value of entry aIndex: in caption/value mode its value part as an
// integer (the index itself when it does not convert), else the index.
int ItemIndexToValue(const QStringList& aLines, int aIndex, bool aCaptionValueMode, QChar aSeparator);
// The first entry whose value part is aValue as a decimal integer, -1 when
// none; without the mode the value itself.
int ValueToItemIndex(const QStringList& aLines, int aValue, bool aCaptionValueMode, QChar aSeparator);

} // namespace smallcontrols

enum TTriangleDirection { tdTriangleRight, tdTriangleLeft, tdTriangleUp, tdTriangleDown };
enum TBlinkingType { tBlinkingOff, tBlinkingOnNormal, tBlinkingOnRunningLight };

namespace trianglerules {

// The three corners of triangle aIndex of aCount in a aWidth x aHeight marker.
std::array<QPoint, 3> TrianglePoints(TTriangleDirection aDirection, int aWidth, int aHeight, int aCount, int aSpace,
                                     int aIndex);
// Running light: the position after aPosition (0, 1 .. aCount + 1, then 0).
int NextRunningLightPosition(int aPosition, int aCount);
// Is triangle aIndex lit at running-light position aPosition? Counted in the
// pointing direction.
bool RunningLightLit(TTriangleDirection aDirection, int aIndex, int aPosition, int aCount);

} // namespace trianglerules
