#pragma once
// What the not-valid hint of a bound control says and where it stands,
// decided without a display.
#include "core/CompPHSettings.h"

#include <QRect>
#include <QString>

class TBaseParamItem;

namespace hintrules {

// "Value is Not Valid!\r\nThe possible values are:" followed by the item's active
// limits in square brackets; empty without item or limit collection.
QString GetLimitText(const TBaseParamItem* aItem, bool aShowUnitStr, bool aShowUnitInParamItemUnit);
// Empty without item or while its value is valid; else GetLimitText.
QString GetNotValidHintText(const TBaseParamItem* aItem, bool aShowUnitStr, bool aShowUnitInParamItemUnit);
// The line added after a refused write.
QString NotAssignedLine();
// A limit value as the hint writes it: in the item's own unit when asked and
// convertible, with the unit text when the item shows its unit.
QString FormatLimitValue(const TBaseParamItem* aItem, uint8_t aUnitCode, double aValue, bool aShowUnitStr,
                         bool aShowUnitInParamItemUnit);

// The hint's screen rectangle: just below the owner, aligned to it by
// aAlign; a hint wider than its owner is centred on it under taCenter. The
// rectangle is then moved inside aScreen (above the owner when there is no
// room below). Empty for an empty owner rectangle.
QRect CalcOwnerHintRect(const QRect& aOwnerOnScreen, const QSize& aTextSize, TAlignment aAlign,
                        const QRect& aScreen);

} // namespace hintrules
