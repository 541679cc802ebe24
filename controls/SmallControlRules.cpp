#include "controls/SmallControlRules.h"

#include "controls/CaptionValueEntries.h"

#include <algorithm>

namespace smallcontrols {

int ItemIndexToValue(const QStringList& aLines, int aIndex, bool aCaptionValueMode, QChar aSeparator)
{
    if (!aCaptionValueMode || aIndex < 0 || aIndex >= aLines.size())
        return aIndex;
    bool ok = false;
    const int v = captionvalue::EntryValue(aLines.at(aIndex), aSeparator).trimmed().toInt(&ok);
    return ok ? v : aIndex;
}

int ValueToItemIndex(const QStringList& aLines, int aValue, bool aCaptionValueMode, QChar aSeparator)
{
    if (!aCaptionValueMode)
        return aValue;
    const QString wanted = QString::number(aValue);
    for (int i = 0; i < aLines.size(); ++i)
        if (captionvalue::EntryValue(aLines.at(i), aSeparator) == wanted)
            return i;
    return -1;
}

} // namespace smallcontrols

namespace trianglerules {

std::array<QPoint, 3> TrianglePoints(TTriangleDirection aDirection, int aWidth, int aHeight, int aCount, int aSpace,
                                     int aIndex)
{
    const int n = std::max(1, aCount);
    const int i = aIndex;
    if (aDirection == tdTriangleRight || aDirection == tdTriangleLeft) {
        const int w = aWidth / n;
        const int x0 = w * i;
        const int x1 = w * (i + 1) - aSpace;
        if (aDirection == tdTriangleRight)
            return {QPoint(x0, 0), QPoint(x1, aHeight / 2), QPoint(x0, aHeight)};
        return {QPoint(x0, aHeight / 2), QPoint(x1, 0), QPoint(x1, aHeight)};
    }
    const int h = aHeight / n;
    const int y0 = h * i;
    const int y1 = h * (i + 1) - aSpace;
    if (aDirection == tdTriangleUp)
        return {QPoint(aWidth / 2, y0), QPoint(aWidth, y1), QPoint(0, y1)};
    return {QPoint(0, y0), QPoint(aWidth, y0), QPoint(aWidth / 2, y1)};
}

int NextRunningLightPosition(int aPosition, int aCount)
{
    return aPosition >= aCount + 1 ? 0 : aPosition + 1;
}

bool RunningLightLit(TTriangleDirection aDirection, int aIndex, int aPosition, int aCount)
{
    const int lit = std::clamp(aPosition, 0, aCount);
    const bool fromStart = aDirection == tdTriangleRight || aDirection == tdTriangleDown;
    return fromStart ? aIndex < lit : aIndex >= aCount - lit;
}

} // namespace trianglerules
