/*
 * Pure functions turn the frames' selections into picture names, and build and search the
 * simulation mode list. They share no state and need no call order. Tank and flume codes pick a
 * picture by range, while both relay entry points reduce their model's numbering to flags for one
 * shared helper. An empty string means no picture.
 */
#include "devices/ZorModelFrameRules.h"

#include <QCoreApplication>

#include <cmath>

namespace zorframes {

int TankShapeCode(int shape, int bottom)
{
    // Shape 3 with bottom 2 gives 32; a bottom of 10 or more would run into the next shape's
    // codes.
    return 10 * shape + (bottom >= 0 ? bottom : 0);
}

QString TankPictureName(int shapeCode, bool p350Family)
{
    // The KR610 numbers its shapes one higher.
    const int code = p350Family ? shapeCode : shapeCode - 10;
    if (code >= 0 && code <= 3)
        return QStringLiteral("allo_hengeres_domboru_b%1").arg(code);
    if (code == 10)
        return QStringLiteral("allo_hengeres_kupos");
    if (code == 20)
        return QStringLiteral("allo_hasab_gula");
    if (code >= 30 && code <= 33)
        return QStringLiteral("fekvo_hengeres_b%1").arg(code - 30);
    if (code == 40)
        return QStringLiteral("gomb");
    return {};
}

bool EnAboveDen(double en, double den)
{
    // Comparisons with NaN are false, so without these tests a missing value would count as below;
    // equal values do too.
    return std::isnan(en) || std::isnan(den) || en > den;
}

namespace {

QString RelayPicture(const char* set, bool enDenMode, bool pulseMode, int function, bool enAboveDen)
{
    QString number;
    if (enDenMode) {
        if (function == 0)
            number = enAboveDen ? QStringLiteral("01") : QStringLiteral("02");
        else if (function == 1)
            number = enAboveDen ? QStringLiteral("03") : QStringLiteral("04");
        else
            number = QStringLiteral("00");
    } else if (pulseMode) {
        // Pulse mode has one picture, whatever the function or the EN/DEN order.
        number = QStringLiteral("07");
    } else {
        return {};
    }
    return QString::fromLatin1(set) + QStringLiteral("ReleFunkcio_") + number;
}

} // namespace

QString P350RelayPictureName(int modePosition, int functionPosition, bool enAboveDen)
{
    return RelayPicture("P350", modePosition == 1, modePosition == 4, functionPosition, enAboveDen);
}

QString KR610RelayPictureName(int modeValue, int functionValue, bool enAboveDen)
{
    return RelayPicture("KR610", modeValue == 0, modeValue == 3, functionValue, enAboveDen);
}

QString FlumePictureName(int flume)
{
    if (flume >= 0 && flume <= 8)
        return QStringLiteral("PharshallCsatornaKepek_00_08");
    if (flume >= 9 && flume <= 20)
        return QStringLiteral("PharshallCsatornaKepek_%1").arg(flume, 2, 10, QLatin1Char('0'));
    // These share the picture of flume 10.
    if (flume >= 100 && flume <= 108)
        return QStringLiteral("PharshallCsatornaKepek_10");
    return {};
}

QStringList SimulationModeItems()
{
    return { QCoreApplication::translate("TSzimulaciosSettingsFrame", "Off") + QStringLiteral("=0"),
             QCoreApplication::translate("TSzimulaciosSettingsFrame", "Triangle wave") + QStringLiteral("=1"),
             QCoreApplication::translate("TSzimulaciosSettingsFrame", "Fix value (P86)") + QStringLiteral("=2") };
}

QString SimulationModeItemFor(int mode)
{
    // The "=" keeps a value from matching the tail of a longer one; captions are translated, so
    // only the suffix is compared.
    const QString value = QStringLiteral("=%1").arg(mode);
    for (const QString& item : SimulationModeItems())
        if (item.endsWith(value))
            return item;
    // Keeps the "caption=value" form: mode 7 gives "7=7".
    return QString::number(mode) + value;
}

bool IsSimModeOn(int mode)
{
    return mode > 0;
}

} // namespace zorframes
