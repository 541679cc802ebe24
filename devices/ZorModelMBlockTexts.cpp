/*
 * Turns a 16-bit error word and a mode number into display texts. Both status functions reduce the
 * word to its lowest set bit with FirstErrorBit and use that bit as the index into the parallel
 * text tables; the mode functions index their tables directly after a range check. Long texts go
 * through Qt translation when they are requested, while short ones are returned as they stand.
 */
#include "devices/ZorModelMBlockTexts.h"

#include <QCoreApplication>

namespace zormblock {
namespace {

// Has to equal the context literal in the QT_TRANSLATE_NOOP entries, or the lookup at run time
// finds no translation.
constexpr const char* kContext = "ZorModelMeasBlock";

// Indexed by bit number, in step with kShortTexts: bit 5 gives "Err12 -> VM table error: Item
// count < 2". The macro only marks the literals for extraction, and StatusText translates them.
const char* const kLongTexts[16] = {
    QT_TRANSLATE_NOOP("ZorModelMeasBlock", "No echo"),
    QT_TRANSLATE_NOOP("ZorModelMeasBlock", "EEProm comm. error, HW error"),
    QT_TRANSLATE_NOOP("ZorModelMeasBlock", "EEProm checksum error, Logical error in any block"),
    QT_TRANSLATE_NOOP("ZorModelMeasBlock", "VM table error: L values monotonicity error"),
    QT_TRANSLATE_NOOP("ZorModelMeasBlock", "VM table error: R values monotonicity error"),
    QT_TRANSLATE_NOOP("ZorModelMeasBlock", "VM table error: Item count < 2"),
    QT_TRANSLATE_NOOP("ZorModelMeasBlock", "VM table error: table overloaded"),
    QT_TRANSLATE_NOOP("ZorModelMeasBlock", "EEPROM was uninitialized, Factory defaulted"),
    QT_TRANSLATE_NOOP("ZorModelMeasBlock", "Long fall, Long finish"),
    QT_TRANSLATE_NOOP("ZorModelMeasBlock", "Echo in near blocking range"),
    QT_TRANSLATE_NOOP("ZorModelMeasBlock", "Echo in far blocking range"),
    QT_TRANSLATE_NOOP("ZorModelMeasBlock", "Temperature sensor error"),
    QT_TRANSLATE_NOOP("ZorModelMeasBlock", "Calculation overflow or display formating error"),
    QT_TRANSLATE_NOOP("ZorModelMeasBlock", "Relay state update error"),
    QT_TRANSLATE_NOOP("ZorModelMeasBlock", "Internal integrity error"),
    QT_TRANSLATE_NOOP("ZorModelMeasBlock", "Sensor power faliure"),
};

// The number in a short text is not the bit number, so entries must keep their positions.
const char* const kShortTexts[16] = { "No Echo (Err2)", "Err3", "Err16", "Err13", "Err14", "Err12", "Err15", "Err18",
                                      "Err7",           "Err5", "Sub0",  "t. Err", "Err4", "Err19", "Err17", "" };

const char* const kModeTexts[6] = {
    QT_TRANSLATE_NOOP("ZorModelMeasBlock", "Distance"), QT_TRANSLATE_NOOP("ZorModelMeasBlock", "Level"),
    QT_TRANSLATE_NOOP("ZorModelMeasBlock", "Volume"),   QT_TRANSLATE_NOOP("ZorModelMeasBlock", "Mass"),
    QT_TRANSLATE_NOOP("ZorModelMeasBlock", "Flow"),     QT_TRANSLATE_NOOP("ZorModelMeasBlock", "Ullage volume"),
};
const char* const kShortModeTexts[6] = { "Dist", "Lev", "Vol", "Mass", "Flow", "UVol" };

// Bits 8-15 count only when 0-7 are clear, which is the lowest set bit.
int FirstErrorBit(uint16_t error)
{
    // For 0x0120, bits 5 and 8 are set and the result is 5; the higher bit goes unreported until
    // the lower one clears.
    for (int bit = 0; bit < 16; ++bit)
        if (error & (1u << bit))
            return bit;
    return -1;
}

} // namespace

// The model parameter is unnamed because it has no influence on the text.
QString StatusText(uint16_t error, TModel)
{
    const int bit = FirstErrorBit(error);
    if (bit < 0)
        return QCoreApplication::translate(kContext, "Ok");
    const char* text = kLongTexts[bit];
    return QString::fromLatin1(kShortTexts[bit]) + QStringLiteral(" -> ") + QCoreApplication::translate(kContext, text);
}

QString ShortStatusText(uint16_t error)
{
    const int bit = FirstErrorBit(error);
    return bit < 0 ? QString() : QString::fromLatin1(kShortTexts[bit]);
}

QString ModeText(uint8_t mode)
{
    // Modes 6 and 7 fit in three bits but have no entry, so they give an empty string. The limit 6
    // is the size of both mode tables and has to change with them.
    return mode < 6 ? QCoreApplication::translate(kContext, kModeTexts[mode]) : QString();
}

QString ShortModeText(uint8_t mode)
{
    return mode < 6 ? QString::fromLatin1(kShortModeTexts[mode]) : QString();
}

} // namespace zormblock
