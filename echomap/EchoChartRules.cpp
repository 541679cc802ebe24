/*
 * Works out texts, widths and axis steps for the echo chart window from plain values, without
 * touching a widget. The functions keep no state and do not call one another, so each can be used
 * on its own. The chart's share of two fifths of the width is built into both EchoChartLeastWidth
 * and EchoOpeningLayout, so a change to it must be made in both.
 */
#include "echomap/EchoChartRules.h"

#include <algorithm>
#include <cmath>

#include <QCoreApplication>

QString SeriesMenuShortcutText(int seriesIndex)
{
    if (seriesIndex >= 0 && seriesIndex <= 9)
        return QStringLiteral("Shift+") + QChar('0' + seriesIndex);
    if (seriesIndex >= 10 && seriesIndex <= 35)
        return QStringLiteral("Shift+") + QChar('A' + seriesIndex - 10);
    return {};
}

QString AxisTitleWithUnit(const QString& title, const QString& unit)
{
    QString part = title;
    QString oldUnit;
    bool hasUnit = false;
    const int open = title.indexOf(QLatin1Char('['));
    if (open >= 0) {
        part = title.left(open);
        // Without a closing bracket the whole rest of the title counts as the old unit. Text after
        // a closing bracket is lost when the unit changes.
        const int close = title.indexOf(QLatin1Char(']'), open + 1);
        oldUnit = title.mid(open + 1, close < 0 ? -1 : close - open - 1);
        hasUnit = true;
    }
    if (part.endsWith(QLatin1Char(' ')))
        part.chop(1);
    if (unit.isEmpty() || (hasUnit && unit == oldUnit))
        return title;
    return part + QStringLiteral(" [") + unit + QLatin1Char(']');
}

TUserTypeAccessLevel EchoAccessLevelOfSecurityLevel(uint8_t level)
{
    if (level <= 17)
        return uALev_NUser;
    if (level <= 51)
        return uALev_SUser;
    if (level <= 119)
        return uALev_CalUser;
    if (level <= 126)
        return uALev_NUser;
    return uALev_ServiceUser;
}

TEchoPanelSizes EchoPanelSizes(int total, int leftWant, int leftLeast, int rightWant, int rightLeast, int chartLeast)
{
    TEchoPanelSizes s;
    s.Left = std::max(leftLeast, leftWant);
    s.Right = std::max(rightLeast, rightWant);
    // With total 1000, both panels wanting 300 with a least of 200, and chartLeast 500, 100 is
    // missing: the left panel drops to 200 and the right one keeps 300. A negative value means
    // room to spare, and give then takes nothing.
    int missing = chartLeast - (total - s.Left - s.Right);
    const auto give = [&missing](int& width, int least) {
        const int given = std::clamp(missing, 0, std::max(0, width - least));
        width -= given;
        missing -= given;
    };
    give(s.Left, leftLeast);
    give(s.Right, rightLeast);
    s.Chart = std::max(0, total - s.Left - s.Right);
    return s;
}

int EchoChartLeastWidth(int total, int chartMinimum)
{
    return std::max(chartMinimum, total * 2 / 5);
}

TEchoOpening EchoOpeningLayout(int available, int leftWant, int rightWant, int chartWant, int frame)
{
    // The panels and the frame may take three fifths at most: the chart keeps two.
    const auto width = [&](int sides) {
        const int fixed = sides + std::max(0, frame);
        // Adding 2 before dividing by 3 rounds up, so a fixed part of 400 gives 667 and leaves the
        // chart 267.
        return std::max(fixed + std::max(0, chartWant), (fixed * 5 + 2) / 3);
    };
    const int sideBySide = width(std::max(0, leftWant) + std::max(0, rightWant));
    if (sideBySide <= available || leftWant <= 0 || rightWant <= 0)
        return { false, std::min(sideBySide, available) };
    return { true, std::min(width(std::max(leftWant, rightWant)), available) };
}

QString NoEchoMapDataText()
{
    return QCoreApplication::translate("TBaseListMapWForm", "Attention!\r\nNo echo map data. Please refresh!");
}

double EchoAxisTickStep(double span, int tickCount, double increment)
{
    if (!(increment > 0) || !(span > 0) || tickCount < 1)
        return increment;
    const double wanted = span / tickCount;
    if (wanted <= increment)
        return increment;
    // Span 100 with 8 ticks and increment 1 wants 12.5: power stops at 10, factor 1 gives 10,
    // which is too small, and factor 2 gives the step 20.
    double power = 1;
    while (increment * power * 10 < wanted)
        power *= 10;
    for (double factor : { 1.0, 2.0, 5.0, 10.0 })
        if (increment * power * factor >= wanted)
            return increment * power * factor;
    return increment * power * 10;
}

double EchoAxisRoundedMaximum(double maximum, double step)
{
    if (!(step > 0))
        return maximum;
    // The small deduction keeps a quotient such as 3.0000000000000004, a mere rounding error, from
    // adding a whole step.
    return std::ceil(maximum / step - 1e-9) * step;
}
