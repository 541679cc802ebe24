/*
 * Builds the text and the screen position of the hint for an invalid parameter value.
 * GetNotValidHintText lets only items with an invalid value through to GetLimitText, which picks
 * the limits to list and sends each to a text or a numeric formatter by the item's type. Limits
 * not shown as dates go through FormatLimitValue, so number and unit handling sit in one place.
 * CalcOwnerHintRect is plain geometry on the rectangles it is given. None of the functions keeps
 * state between calls.
 */
#include "controls/MyHintWindowRules.h"

#include "core/BaseParamItem.h"
#include "core/DelphiTypes.h"
#include "core/HARTUnitCodeTable.h"
#include "core/TextFormat.h"
#include "core/ValueConvert.h"

#include <QCoreApplication>
#include <QLocale>
#include <cmath>

namespace hintrules {
namespace {

// Qt finds a translation by context and exact source text, so changing the context name, a
// trailing blank or a line break in a literal loses its translation.
QString TrMyHintWindowRules(const char* text)
{
    return QCoreApplication::translate("TMyParamItemHintWindow", text);
}

// A float that stands for a date and time in date-time mode; false when it does not convert.
bool DateTimeText(double aValue, QString& aText)
{
    if (!std::isfinite(aValue))
        return false;
    const QDateTime dt = DateTimeToQt(aValue);
    if (!dt.isValid())
        return false;
    aText = QLocale().toString(dt, QLocale::ShortFormat);
    return true;
}

// An equality limit gives one value, two active checks give "min..max", and a single check gives a
// worded bound: with only a minimum of 5 the result is "greater than 5". Equality is tested first
// because it needs no range wording.
QString NumericLimitText(const TBaseParamItem* aItem, const TNumTypeMaxMinLimitItem* aLimit, bool aShowUnitStr,
                         bool aShowUnitInParamItemUnit)
{
    const bool dateMode = aItem->ParameterType() == pvt_Float && aItem->ValueInDateTimeModeOn();
    auto text = [&](double v, uint8_t unit) {
        QString dt;
        if (dateMode && DateTimeText(v, dt))
            return dt;
        return FormatLimitValue(aItem, unit, v, aShowUnitStr, aShowUnitInParamItemUnit);
    };
    const double maxV = aLimit->MaxValueInFloat();
    const double minV = aLimit->MinValueInFloat();
    if (aLimit->EqModeOn())
        return text(maxV, aLimit->MaxValueUnitCode());
    if (aLimit->MinValueCheckOn() && aLimit->MaxValueCheckOn()) {
        QString a, b;
        // Both ends must convert before either is shown as a date. Otherwise both are written as
        // numbers, so a range never mixes the two forms.
        if (dateMode && DateTimeText(minV, a) && DateTimeText(maxV, b))
            return a + QStringLiteral("..") + b;
        return FormatLimitValue(aItem, aLimit->MinValueUnitCode(), minV, aShowUnitStr, aShowUnitInParamItemUnit)
               + QStringLiteral("..")
               + FormatLimitValue(aItem, aLimit->MaxValueUnitCode(), maxV, aShowUnitStr, aShowUnitInParamItemUnit);
    }
    if (aLimit->MinValueCheckOn())
        return TrMyHintWindowRules("greater than ") + text(minV, aLimit->MinValueUnitCode());
    return TrMyHintWindowRules("less than ") + text(maxV, aLimit->MaxValueUnitCode());
}

QString StringLimitText(const TBaseMaxMinEqLimitItem* aLimit)
{
    if (const auto* eq = dynamic_cast<const TStringParamEqualLimitItem*>(aLimit))
        return eq->EqualValue();
    const auto* mm = dynamic_cast<const TStringParamMaxMinLimitItem*>(aLimit);
    if (!mm)
        return {};
    return QString(mm->MinValue()) + QStringLiteral("..") + QString(mm->MaxValue());
}

} // namespace

QString NotAssignedLine()
{
    return TrMyHintWindowRules("\r\nNot assigned to parameter item!");
}

QString FormatLimitValue(const TBaseParamItem* aItem, uint8_t aUnitCode, double aValue, bool aShowUnitStr,
                         bool aShowUnitInParamItemUnit)
{
    const QChar sep = aItem ? aItem->DecimalSeparator() : SystemDecimalSeparator();
    QString text = FloatToStr(aValue, sep);
    if (!aItem || !aShowUnitStr || !aItem->UnitCodeTableComp() || !aItem->ValueUnitVisible())
        return text;
    uint8_t unit = aUnitCode;
    if (aShowUnitInParamItemUnit && aItem->ValueConverterComp()) {
        double converted = 0;
        // Number and unit are replaced together, and only after a successful conversion. A limit
        // of 1 bar on an item in kPa reads "100 kPa"; when the conversion fails it stays "1 bar",
        // so the number still fits its unit.
        if (aItem->ValueConverterComp()->ConvertValueByUnitCode(aValue, aUnitCode, aItem->ValueUnitCode(),
                                                                converted)) {
            text = FloatToStr(converted, sep);
            unit = aItem->ValueUnitCode();
        }
    }
    const QString unitText = aItem->UnitCodeTableComp()->GetUnitStrByUnitCode(unit);
    if (!unitText.isEmpty())
        text += QLatin1Char(' ') + unitText;
    return text;
}

QString GetLimitText(const TBaseParamItem* aItem, bool aShowUnitStr, bool aShowUnitInParamItemUnit)
{
    if (!aItem || !aItem->ValueLimits())
        return {};
    const TBaseMaxMinEqLimitItems* limits = aItem->ValueLimits();
    QList<const TBaseMaxMinEqLimitItem*> chosen;
    // With the dependence in force, only the limit the collection remembers is listed. When it
    // remembers none, the whole collection is listed instead.
    if (aItem->ValueLimitsDependenceInForce() && limits->LastNotInLimitsSelectedLimitItem()) {
        chosen << limits->LastNotInLimitsSelectedLimitItem();
    } else {
        for (int i = 0; i < limits->Count(); ++i)
            chosen << limits->Items(i);
    }
    QStringList parts;
    for (const TBaseMaxMinEqLimitItem* limit : chosen) {
        if (!limit || !limit->LimitCheckOn())
            continue;
        if (aItem->ParameterType() == pvt_String) {
            parts << StringLimitText(limit);
        } else if (const auto* num = dynamic_cast<const TNumTypeMaxMinLimitItem*>(limit)) {
            parts << NumericLimitText(aItem, num, aShowUnitStr, aShowUnitInParamItemUnit);
        }
    }
    // Without an active limit the heading stands alone, with no empty brackets. Two active ranges
    // add " [1..5, 10..20]" to it.
    QString text = TrMyHintWindowRules("Value is Not Valid!\r\nThe possible values are:");
    if (!parts.isEmpty())
        text += QStringLiteral(" [") + parts.join(QStringLiteral(", ")) + QLatin1Char(']');
    return text;
}

QString GetNotValidHintText(const TBaseParamItem* aItem, bool aShowUnitStr, bool aShowUnitInParamItemUnit)
{
    if (!aItem || aItem->ValueValid())
        return {};
    return GetLimitText(aItem, aShowUnitStr, aShowUnitInParamItemUnit);
}

QRect CalcOwnerHintRect(const QRect& aOwnerOnScreen, const QSize& aTextSize, TAlignment aAlign, const QRect& aScreen)
{
    if (aOwnerOnScreen.isEmpty())
        return {};
    const int w = aTextSize.width();
    const int h = aTextSize.height();
    const int ownerLeft = aOwnerOnScreen.x();
    const int ownerRight = aOwnerOnScreen.x() + aOwnerOnScreen.width();
    int left = ownerRight;
    switch (aAlign) {
    case taLeftJustify:
        left = ownerLeft;
        break;
    case taRightJustify:
        left = ownerRight;
        break;
    // An owner at x 100 with width 50 and a hint 80 wide give 100 + (50 - 80) / 2 = 85, so the
    // hint reaches out 15 pixels on each side.
    case taCenter:
        // Signed: a hint wider than its owner reaches out on both sides.
        left = ownerLeft + (aOwnerOnScreen.width() - w) / 2;
        break;
    }
    int top = aOwnerOnScreen.y() + aOwnerOnScreen.height();
    if (!aScreen.isEmpty()) {
        const int screenRight = aScreen.x() + aScreen.width();
        const int screenBottom = aScreen.y() + aScreen.height();
        // The right edge is corrected first and the left edge last, so a hint wider than the
        // screen starts at the screen's left edge and runs over on the right.
        if (left + w > screenRight)
            left = screenRight - w;
        if (left < aScreen.x())
            left = aScreen.x();
        // The hint moves above the owner only if it fits there. With a screen 1080 high, an owner
        // at y 1050 with height 20 and a hint 40 high, 1070 + 40 passes the bottom, so top becomes
        // 1010. With too little room on both sides it stays below.
        if (top + h > screenBottom && aOwnerOnScreen.y() - h >= aScreen.y())
            top = aOwnerOnScreen.y() - h;
    }
    return QRect(left, top, w, h);
}

} // namespace hintrules
