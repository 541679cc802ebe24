/*
 * Decides whether a linearisation table may go to the device, and words the outcome for the user.
 * Each kind of table is first reduced to a plain list of points carrying their 1-based rows, and
 * one shared routine tests that list; the V3 table then gets a further test of its units. The
 * outcome travels as a code and a row, which the two text functions turn into a message and a
 * detail line. Rows count unfilled points too, so they index the table directly, as long as it
 * does not change between check and text.
 */
#include "files/VMTTableCheck.h"

#include "core/TextFormat.h"
#include "tables/VMTContainer.h"
#include "tables/VMTContainerV3.h"

#include <QCoreApplication>

// The first refusal ends the check, so the order of the tests decides which code is reported.
// Wrong and uncalculated points come first because their numbers mean nothing to the size and
// order tests after them. A pass leaves code 0 and row -1.
bool CheckVMTPoints(const std::vector<TVMTCheckPoint>& points, bool LehetNullaKetOutElem, int& ErrorCode,
                    int& ErrorHely, int maxPoints)
{
    ErrorHely = -1;
    ErrorCode = 0;
    const auto refuse = [&](int code, int row) {
        ErrorCode = code;
        ErrorHely = row;
        return false;
    };
    if (points.empty())
        return refuse(vmtcheck::Empty, -1);
    for (const TVMTCheckPoint& p : points)
        if (p.Wrong)
            return refuse(vmtcheck::PointWrong, p.Row);
    for (const TVMTCheckPoint& p : points)
        if (p.Unknown)
            return refuse(vmtcheck::NotCalculated, p.Row);
    // What the device would refuse, or take for another table, is not sent.
    if (points.size() < size_t(vmtcheck::kDeviceMinPoints))
        return refuse(vmtcheck::TooFewPoints, points[0].Row);
    // Blames the first point beyond the limit: with maxPoints 20 and 25 points, index 20 is the
    // 21st filled point, whose Row may be higher if unfilled rows stand before it.
    if (maxPoints >= 0 && points.size() > size_t(maxPoints))
        return refuse(vmtcheck::TooManyPoints, points[size_t(maxPoints)].Row);
    for (const TVMTCheckPoint& p : points)
        if (p.Source == 0 && p.Output == 0)
            return refuse(vmtcheck::EndPair, p.Row);
    // Each pass blames the later point of the pair, so a NaN source in the first point is reported
    // at the second.
    for (size_t i = 0; i + 1 < points.size(); ++i) {
        const TVMTCheckPoint& a = points[i];
        const TVMTCheckPoint& b = points[i + 1];
        // A NaN compares false: it never counts as rising.
        if (!(a.Source < b.Source)) {
            ErrorCode = vmtcheck::SourceNotRising;
            ErrorHely = b.Row;
            return false;
        }
        // Only points 1 and 2 may read a zero output (an empty tank's bottom):
        // the point after such a zero may read the same, never less; a zero
        // on a later point is blamed on the point after it.
        const bool zeroLetThrough = LehetNullaKetOutElem && a.Output == 0 && i < 2;
        // With the flag on and rising sources, outputs 0, 0, 5 pass: both zeros have i below 2.
        // Outputs 0, 0, 0, 5 get through the first two pairs, then stop here at i = 2 with the
        // fourth point blamed.
        if (LehetNullaKetOutElem && a.Output == 0 && !zeroLetThrough) {
            ErrorCode = vmtcheck::OutputNotRising;
            ErrorHely = b.Row;
            return false;
        }
        // Both branches negate the wanted relation instead of testing its opposite, so a NaN
        // output is refused whether or not equality is allowed.
        if (zeroLetThrough ? !(a.Output <= b.Output) : !(a.Output < b.Output)) {
            ErrorCode = vmtcheck::OutputNotRising;
            ErrorHely = b.Row;
            return false;
        }
    }
    return true;
}

// Unfilled points are skipped but keep their place in the numbering: with rows 1 and 3 filled, the
// list holds Row 1 and Row 3. The last two fields are fixed at false, so this table never yields
// PointWrong or NotCalculated.
bool CheckVMTTable(const TVMTHolder* table, bool LehetNullaKetOutElem, int& ErrorCode, int& ErrorHely)
{
    if (!table) {
        ErrorHely = -1;
        ErrorCode = vmtcheck::NoTable;
        return false;
    }
    std::vector<TVMTCheckPoint> points;
    for (int i = 0; i < table->Count(); ++i)
        if (const TVMTItem* it = table->Items(i); it->ValueOkValid())
            points.push_back({ i + 1, it->InputValue(), it->OutputValue(), false, false });
    return CheckVMTPoints(points, LehetNullaKetOutElem, ErrorCode, ErrorHely, table->TableMaxSize());
}

bool CheckVMTTable(const TVMTableItems_V3* table, bool LehetNullaKetOutElem, int& ErrorCode, int& ErrorHely)
{
    if (!table) {
        ErrorHely = -1;
        ErrorCode = vmtcheck::NoTable;
        return false;
    }
    std::vector<TVMTCheckPoint> points;
    for (int i = 0; i < table->Count(); ++i) {
        const TVMTableItem_V3* it = table->Items(i);
        const bool wrong = it->ItemState() == BTItemS_ItemValueWrong;
        // A wrong point is listed even when its values are not valid. Left out, it would vanish
        // from the list and the rest of the table could pass without it.
        if (wrong || it->ValueOkValid())
            points.push_back({ i + 1, it->InputValue(), it->OutputValue(), wrong, it->DevValuesUnknown() });
    }
    if (!CheckVMTPoints(points, LehetNullaKetOutElem, ErrorCode, ErrorHely, table->TableMaxSize()))
        return false;
    // The device takes the numbers in its table's units: a point in another
    // would be written as it stands.
    for (const TVMTCheckPoint& p : points) {
        const TVMTableItem_V3* it = table->Items(p.Row - 1);
        for (const bool output : { false, true }) {
            const uint8_t code = it->Unit(output ? vmtcOutput : vmtcInput).Code;
            const uint8_t device = table->DeviceTableUnit(output).Code;
            // A point with unit code 0 is let through. If the device's code is known, the two must
            // match: 5 against 7 is refused. If the device's code is 0 there is nothing to compare
            // with, and DevUnitsGiven alone decides. The input is tested before the output.
            if (code != 0 && (device == 0 ? it->DevUnitsGiven() : code != device)) {
                ErrorCode = vmtcheck::NotDeviceUnit;
                ErrorHely = p.Row;
                return false;
            }
        }
    }
    return true;
}

// Codes without a case, the pass and Empty among them, give an empty string, so a host can tell
// from the text whether there is anything to show.
QString VMTCheckErrorText(int ErrorCode, int ErrorHely)
{
    auto tr = [](const char* s) { return QCoreApplication::translate("VMTTableCheck", s); };
    switch (ErrorCode) {
    case vmtcheck::NoTable:
        return tr("There is no linearisation table to check!");
    case vmtcheck::SourceNotRising:
    case vmtcheck::OutputNotRising:
        // The bracket holds the row first and the code second: [3/2] is point 3 with its output
        // not rising.
        return Format(tr("The table values are not strictly monotone increasing! [%d/%d] \r\nPlease check your values!"),
                      { ErrorHely, ErrorCode });
    case vmtcheck::NotCalculated:
        return tr("The table is not sent: its device values are not calculated from the values typed!");
    case vmtcheck::PointWrong:
        return Format(tr("The values of point %d could not be converted!\r\nThe table is not sent; please check the "
                         "point and the unit settings."),
                      { ErrorHely });
    // The fixed "1 point" holds because an empty list is refused earlier and the minimum is 2. A
    // higher kDeviceMinPoints would need another wording.
    case vmtcheck::TooFewPoints:
        return Format(tr("The table is not sent: it has 1 point, and the device takes a table of at least %d points "
                         "(it reports a table of fewer as an error).\r\nPlease add a point."),
                      { vmtcheck::kDeviceMinPoints });
    case vmtcheck::TooManyPoints:
        return Format(tr("The table is not sent: it has more points than the device holds, from point %d on."
                         "\r\nPlease delete points."),
                      { ErrorHely });
    case vmtcheck::EndPair:
        return Format(tr("The table is not sent: point %d is (0, 0), which the device takes for the end of its "
                         "table.\r\nPlease check the point."),
                      { ErrorHely });
    case vmtcheck::NotDeviceUnit:
        return Format(tr("The table is not sent: point %d is not in the units of the device's table, and the device "
                         "would take its numbers as they stand.\r\nPlease load the table file again (its values are "
                         "converted into the device's units once they are known: Refresh), or type the point again."),
                      { ErrorHely });
    default:
        return {};
    }
}

namespace {

// Uses the same translation context as the lambda in VMTCheckErrorText; the English literal is the
// lookup key, so rewording one detaches its translation.
QString TrVMTCheckDetail(const char* s)
{
    return QCoreApplication::translate("VMTTableCheck", s);
}

QString CellText(const TVMTableItem_V3* p, TVMTColumn c)
{
    // As the table's list shows it; a value not known is said so, never 0.
    const QString value = p->ValueValid(c) ? BoxNumberText(p->Value(c), NeededDecimals(p->Value(c), 3))
                                           : TrVMTCheckDetail("unknown");
    const QString unit = p->Unit(c).Str;
    return unit.isEmpty() ? value : value + QLatin1Char(' ') + unit;
}

} // namespace

// Takes the code and row of a check on this same table. The preceding point is not handed over by
// the check but searched for again here.
QString VMTCheckDetailText(const TVMTableItems_V3* table, int ErrorCode, int ErrorHely, bool userValues, int sourceKind,
                           int outputKind)
{
    // Also catches row -1, which the check gives when no point is to blame.
    if (!table || ErrorHely < 1 || ErrorHely > table->Count())
        return {};
    const TVMTableItem_V3* p = table->Items(ErrorHely - 1);
    // The point the blamed one follows: the filled one before it.
    const TVMTableItem_V3* before = nullptr;
    int beforeNumber = 0;
    // Walks back over unfilled rows: with rows 1 and 4 filled and 4 blamed, it starts at index 2
    // and stops at index 0, giving beforeNumber 1.
    for (int i = ErrorHely - 2; i >= 0 && !before; --i)
        if (table->Items(i)->ValueOkValid()) {
            before = table->Items(i);
            beforeNumber = i + 1;
        }
    // The user's values where they are known for the points named; else the
    // device values, the ones the check compared (typed as such, or read).
    userValues = userValues && p->UserPairKnown() && (!before || before->UserPairKnown());
    // Both columns switch together and for both points, so a user value is never set against a
    // device value.
    const TVMTColumn in = userValues ? vmtcUserInput : vmtcInput;
    const TVMTColumn out = userValues ? vmtcUserOutput : vmtcOutput;
    switch (ErrorCode) {
    case vmtcheck::NotCalculated:
        return TrVMTCheckDetail("Point %1: the device values of its values typed (source %2, output %3) are not "
                                "calculated yet.")
            .arg(ErrorHely)
            .arg(CellText(p, vmtcUserInput), CellText(p, vmtcUserOutput));
    case vmtcheck::TooManyPoints: {
        // Equals the number the check compared with the limit, since a table with a wrong point is
        // refused before its size is tested.
        int filled = 0;
        for (int i = 0; i < table->Count(); ++i)
            filled += table->Items(i)->ValueOkValid() ? 1 : 0;
        return TrVMTCheckDetail("The device holds at most %1 points; the table has %2.")
            .arg(table->TableMaxSize())
            .arg(filled);
    }
    case vmtcheck::SourceNotRising:
    case vmtcheck::OutputNotRising: {
        if (!before)
            return {};
        const bool source = ErrorCode == vmtcheck::SourceNotRising;
        const TVMTColumn c = source ? in : out;
        // The device's values rise; a distance or a free volume typed by the user falls.
        const bool falls = userValues && (source ? sourceKind == 1 : outputKind == 2);
        // With sourceKind 1 and user values, distances 10, 8, 9 read "source 9 is not below point
        // 2's 8"; the same failure in device values is worded as not above.
        const QString text =
            source ? (falls ? TrVMTCheckDetail("Point %1: source %2 is not below point %3's %4: the distances must fall.")
                            : TrVMTCheckDetail("Point %1: source %2 is not above point %3's %4: the sources must rise."))
                   : (falls ? TrVMTCheckDetail("Point %1: output %2 is not below point %3's %4: the free volumes must fall.")
                            : TrVMTCheckDetail("Point %1: output %2 is not above point %3's %4: the outputs must rise."));
        return text.arg(ErrorHely).arg(CellText(p, c)).arg(beforeNumber).arg(CellText(before, c));
    }
    // Shows the device columns whatever userValues says, because their units are what the check
    // compared.
    case vmtcheck::NotDeviceUnit: {
        const auto unit = [&](bool output) {
            const QString label = VMTUnitLabel(table->DeviceTableUnit(output));
            return label.isEmpty() ? TrVMTCheckDetail("not known yet") : label;
        };
        return TrVMTCheckDetail("Point %1: source %2, output %3; the device's table holds its sources in %4, its "
                                "outputs in %5.")
            .arg(ErrorHely)
            .arg(CellText(p, vmtcInput), CellText(p, vmtcOutput), unit(false), unit(true));
    }
    case vmtcheck::PointWrong:
        return TrVMTCheckDetail("Point %1 (source %2, output %3): %4")
            .arg(ErrorHely)
            .arg(CellText(p, in), CellText(p, out), p->Status());
    default:
        return {};
    }
}
