/*
 * Turns the echo page's and echo windows' inputs into decisions, numbers and texts without
 * touching a widget. A threshold drag passes through three functions in order:
 * ApplyThresholdDragToLine reshapes the drawn mask and yields its width, ThresholdReleaseWriteOf
 * picks the fields that the point type may change, and ApplyThresholdRelease stores them in the
 * setting point. The label functions share one way of formatting, with the decimal separator
 * handed in by the caller. No state is kept between calls; results go to return values or to the
 * objects passed in.
 */
#include "echomap/EchoListMapRules.h"

#include "controls/EchoInfoParamListModel.h"
#include "core/TextFormat.h"
#include "core/ValueConvert.h"
#include "tables/ThresholdSettingsItems.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <algorithm>
#include <cmath>

namespace {
QString TrEchoListMapRules(const char* s) { return QCoreApplication::translate("EchoListMapRules", s); }

TFormatSettings EchoRulesFormat(QChar decimalSeparator)
{
    TFormatSettings fs;
    fs.DecimalSeparator = decimalSeparator;
    return fs;
}

// Accepts an index outside the line and answers false, so callers can probe neighbours such as P -
// 2 without a check of their own.
bool IsType(const std::vector<TThresholdLinePoint>& line, int index, int type)
{
    return index >= 0 && index < int(line.size()) && line[size_t(index)].TypeID == type;
}

// Moves both top corners of the mask whose top centre is at C, half apart,
// and the feet after them.
void PlaceMask(std::vector<TThresholdLinePoint>& line, int C, double half)
{
    // C - 1 and C + 1 are used unchecked: callers must have confirmed both top corners first. The
    // feet are optional and tested one by one.
    const double cx = line[size_t(C)].X, cy = line[size_t(C)].Y;
    line[size_t(C - 1)].Y = line[size_t(C + 1)].Y = cy;
    // The corners move before the feet, because each foot copies the X its corner has just been
    // given.
    line[size_t(C + 1)].X = cx + half;
    line[size_t(C - 1)].X = cx - half;
    if (IsType(line, C + 2, tpt_MaskRightFoot))
        line[size_t(C + 2)].X = line[size_t(C + 1)].X;
    if (IsType(line, C + 3, tpt_MaskRightFootFixed))
        line[size_t(C + 3)].X = line[size_t(C + 1)].X;
    if (IsType(line, C - 2, tpt_MaskLeftFoot))
        line[size_t(C - 2)].X = line[size_t(C - 1)].X;
}
} // namespace

TEchoGetStep EchoGetStep(bool autoRefresh, bool buttonDown, bool onlyEchoList)
{
    TEchoGetStep s;
    // Without auto refresh the button is no toggle, so buttonDown is ignored and each press is a
    // single read. With it, pressing down starts the repeated read (2, or 102 for the list alone)
    // and releasing sends 0.
    if (!autoRefresh) {
        s.ClearEchoList = true;
        s.Code = onlyEchoList ? erc_ListOnlyOnce : erc_ListAndMapsOnce;
    } else if (buttonDown) {
        s.ClearEchoList = true;
        s.LockAutoRefresh = true;
        s.Code = onlyEchoList ? erc_ListOnlyRepeated : erc_ListAndMapsRepeated;
    } else {
        // The echo list is left uncleared here, so the last values stay visible after a stop.
        s.StopRequest = true;
        s.Code = erc_Stop;
    }
    return s;
}

double RoundDistanceForUnit(double distance, uint8_t distUnitCode)
{
    if (distUnitCode == kDistUnitCodeMM)
        return std::nearbyint(distance);
    // Keeps three decimals: 1.23456 becomes 1234.56, is rounded to 1235 and returns 1.235. In the
    // default rounding mode nearbyint takes exact halves to the even neighbour, so 12.5 mm gives
    // 12 in the branch above.
    return std::nearbyint(distance * 1000.0) / 1000.0;
}

QString EchoPointLabel(double distance, const QString& distUnit, double amplitude, const QString& amplUnit,
                       uint8_t distUnitCode, QChar decimalSeparator)
{
    const QString fmt = distUnitCode == kDistUnitCodeMM ? QStringLiteral("%0.0f %s\r%0.2f %s")
                                                        : QStringLiteral("%0.3f %s\r%0.2f %s");
    return Format(fmt, { distance, distUnit, amplitude, amplUnit }, EchoRulesFormat(decimalSeparator));
}

QString SelectedPeakLabel(double distance, const QString& distUnit, double amplitude, const QString& amplUnit,
                          uint8_t distUnitCode, QChar decimalSeparator)
{
    return EchoPointLabel(distance, distUnit, amplitude, amplUnit, distUnitCode, decimalSeparator)
        + QStringLiteral("\r") + TrEchoListMapRules("Selected peak");
}

bool EchoDistanceAxisRange(bool mapHasSamples, double mapMin, double mapMax, double listMax, double& lower,
                           double& upper)
{
    lower = mapHasSamples ? 1.05 * mapMin : 0.0;
    upper = 1.2 * (mapHasSamples ? mapMax : listMax);
    // Rejects NaN and infinite ends as well as an empty span; lower and upper are already
    // overwritten by then, so use them only on true. Samples from -0.2 to 10 give -0.21 to 12,
    // while no samples and an empty list (listMax 0) give 0 to 0 and false.
    return std::isfinite(lower) && std::isfinite(upper) && lower < upper;
}

bool ThresholdClickNearPoint(double pointY, double cursorY)
{
    return std::fabs(pointY - cursorY) <= kThresholdClickTolerance;
}

// The dragged point must already hold its new position in the line. Only the top centre and top
// corners reshape a mask; for these the neighbours' types are checked first, and an incomplete run
// leaves the line untouched and returns 0.
double ApplyThresholdDragToLine(std::vector<TThresholdLinePoint>& line, int P)
{
    if (P < 0 || P >= int(line.size()))
        return 0;
    switch (line[size_t(P)].TypeID) {
    case tpt_MaskTopCentre:
        if (IsType(line, P + 1, tpt_MaskTopRight) && IsType(line, P - 1, tpt_MaskTopLeft)) {
            // Taken from the two corners, which have not followed the centre yet, so the width
            // survives the move. Corners at 4 and 6 with the centre dragged to 7 give half 1, new
            // corners at 6 and 8, and a returned width of 2.
            const double half = std::fabs(line[size_t(P + 1)].X - line[size_t(P - 1)].X) / 2;
            PlaceMask(line, P, half);
            return 2 * half;
        }
        break;
    case tpt_MaskTopRight:
        if (IsType(line, P - 1, tpt_MaskTopCentre) && IsType(line, P - 2, tpt_MaskTopLeft)) {
            // The centre stays put and the opposite corner mirrors the dragged one: centre 5 and
            // right corner at 6.5 give half 1.5, left corner 3.5 and width 3. Through fabs, a
            // right corner pulled across to 4 is put back on its own side at 6. PlaceMask also
            // resets its height to the centre's.
            const double half = std::fabs(line[size_t(P - 1)].X - line[size_t(P)].X);
            PlaceMask(line, P - 1, half);
            return 2 * half;
        }
        break;
    case tpt_MaskTopLeft:
        if (IsType(line, P + 1, tpt_MaskTopCentre) && IsType(line, P + 2, tpt_MaskTopRight)) {
            const double half = std::fabs(line[size_t(P + 1)].X - line[size_t(P)].X);
            PlaceMask(line, P + 1, half);
            return 2 * half;
        }
        break;
    default: break;
    }
    return 0;
}

TThresholdReleaseWrite ThresholdReleaseWriteOf(int typeID, double dragWidth, bool locked)
{
    TThresholdReleaseWrite w;
    if (locked)
        return w;
    w.Write = true;
    switch (typeID) {
    case tpt_Main0:
    case tpt_Main1:
    case tpt_Main2: w.Level = w.Distance = true; break;
    // The end point keeps its distance; only its level follows the drag.
    case tpt_MainEnd: w.Level = true; break;
    case tpt_MaskTopLeft:
    // A corner changes nothing but the width, as its height is tied to the top centre.
    case tpt_MaskTopRight: w.Width = dragWidth; break;
    default:
        w.Level = w.Distance = true;
        w.Width = dragWidth;
        break;
    }
    return w;
}

bool ApplyThresholdRelease(TThresholdSettingsItem& item, const TThresholdReleaseWrite& w, double amplitude,
                           double distance)
{
    if (!w.Write)
        return false;
    if (w.Level) {
        const double level = std::trunc(amplitude);
        // Clamped before the cast, because converting an out-of-range double to uint16_t is
        // undefined: 1500.9 stores 1500, -3.2 stores 0 and 70000 stores 65535.
        item.SetADCValue(uint16_t(std::clamp(level, 0.0, 65535.0)));
    }
    if (w.Distance)
        item.SetDistValue(distance);
    // Written on every accepted release, so the main point types, whose Width stays 0, set the
    // width to 0.
    item.SetDistWidthValue(w.Width);
    item.SetModified(true);
    return true;
}

double MarkerDistanceOnAxis(double value, uint8_t valueUnitCode, uint8_t axisUnitCode)
{
    double onAxis = value;
    // Equal codes skip the conversion, so the value comes back without any rounding. If the
    // conversion fails, value is returned rather than onAxis.
    if (valueUnitCode == axisUnitCode
        || !ConvertByHARTUnitTables(hvucType_Length, valueUnitCode, axisUnitCode, value, onAxis))
        return value;
    return onAxis;
}

QString ZeroLevelMarkerText(int paramNumber, double value, const QString& unit, QChar decimalSeparator)
{
    return Format(TrEchoListMapRules("Zero-level Distance (P%0.2d=%0.3f%s)"), { paramNumber, value, unit },
                  EchoRulesFormat(decimalSeparator));
}

QString DeadZoneMarkerText(int paramNumber, double value, const QString& unit, QChar decimalSeparator)
{
    return Format(TrEchoListMapRules("Dead zone\r(Min. Distance, P%0.2d=%0.3f%s)"), { paramNumber, value, unit },
                  EchoRulesFormat(decimalSeparator));
}

QString GainStageText(bool used, double value)
{
    // A negative value counts as unusable and hides the note. Stages are shown counting from one:
    // value 0 reads "Gain: 1 stage".
    if (!used || value < 0)
        return QString();
    return Format(TrEchoListMapRules("Gain: %0.0f stage"), { value + 1 });
}

QString EchoRequestRefusalText(TEchoRequestRefusal why)
{
    switch (why) {
    case TEchoRequestRefusal::None: return QString();
    case TEchoRequestRefusal::NetworkBusy:
        return TrEchoListMapRules("The network is busy with another device operation.\r\nPlease wait until it ends and try again!");
    case TEchoRequestRefusal::NoConnection: return TrEchoListMapRules("The device is not connected to a network!");
    case TEchoRequestRefusal::NothingToSend: return TrEchoListMapRules("There is nothing to send to the device!");
    case TEchoRequestRefusal::Refused: return TrEchoListMapRules("The device operation could not be started!");
    }
    return QString();
}

void SetZorEchoInfoNumberForm(TEchoInfoParamListModel& list, std::optional<TZorEchoModel> model)
{
    const std::span<const int> integers = model ? ZorEchoInfoIntegerParams(*model) : std::span<const int>();
    // Both lists are replaced even without a model, so the number form of a previous model cannot
    // linger.
    list.SetIntegerParams(std::vector<int>(integers.begin(), integers.end()));
    list.SetParamDecimals(model ? ZorEchoInfoParamDecimals(*model) : std::map<int, int>());
}
