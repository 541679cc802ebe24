/*
 * Holds the texts and colours of the generic device's bits and works out what a status window
 * shows, without touching a widget. StatusRows joins an item table with a word and gives sixteen
 * finished rows, RollOutButtonColor sums up a word in one colour for a folded list, and
 * DeviceStatusCaption builds the title. They keep no state between calls, so the same input gives
 * the same result as long as the translation stays the same.
 */
#include "windows/ZorGenStatusAndErrorItems.h"

#include "core/TextFormat.h"

#include <QCoreApplication>

using namespace TColors;

const TStatusErrorItemTable& ZorGenStatusErrorItems()
{
    // The position in each list is the bit number, so moving an entry assigns its text and colour
    // to another bit. QT_TRANSLATE_NOOP only marks a text for translation and leaves the literal
    // unchanged. The first string must match the context in the macros, or the lookup finds no
    // translation and returns the English text.
    static const TStatusErrorItemTable table {
        "TZorGenDeviceStatusANDErrorForm",
        { {
            { QT_TRANSLATE_NOOP("TZorGenDeviceStatusANDErrorForm", "Calc. Mode 0"), clLime },
            { QT_TRANSLATE_NOOP("TZorGenDeviceStatusANDErrorForm", "Calc. Mode 1"), clLime },
            { QT_TRANSLATE_NOOP("TZorGenDeviceStatusANDErrorForm", "Calc. Mode 2"), clLime },
            { QT_TRANSLATE_NOOP("TZorGenDeviceStatusANDErrorForm", "Manual Prog."), clLime },
            { QT_TRANSLATE_NOOP("TZorGenDeviceStatusANDErrorForm", "Remote Prog."), clLime },
            { QT_TRANSLATE_NOOP("TZorGenDeviceStatusANDErrorForm", "Simulation"), clLime },
            { QT_TRANSLATE_NOOP("TZorGenDeviceStatusANDErrorForm", "PSW Present"), clLime },
            { QT_TRANSLATE_NOOP("TZorGenDeviceStatusANDErrorForm", "Relay"), clLime },
            { QT_TRANSLATE_NOOP("TZorGenDeviceStatusANDErrorForm", "User Locked"), clLime },
            { QT_TRANSLATE_NOOP("TZorGenDeviceStatusANDErrorForm", "Factory Locked"), clLime },
            { QT_TRANSLATE_NOOP("TZorGenDeviceStatusANDErrorForm", "SAP Present/Display present"), clLime },
            { QT_TRANSLATE_NOOP("TZorGenDeviceStatusANDErrorForm", "HART Burst"), clLime },
            { QT_TRANSLATE_NOOP("TZorGenDeviceStatusANDErrorForm", "Logger Open"), clLime },
            { QT_TRANSLATE_NOOP("TZorGenDeviceStatusANDErrorForm", "Calibration Mode"), clLime },
            { QT_TRANSLATE_NOOP("TZorGenDeviceStatusANDErrorForm", "Meas Valid"), clLime },
            { QT_TRANSLATE_NOOP("TZorGenDeviceStatusANDErrorForm", "Com Mode 3"), clLime },
        } },
        { {
            { QT_TRANSLATE_NOOP("TZorGenDeviceStatusANDErrorForm", "No Input signal"), clRed },
            { QT_TRANSLATE_NOOP("TZorGenDeviceStatusANDErrorForm", "EEPROM COM. Error"), clRed },
            { QT_TRANSLATE_NOOP("TZorGenDeviceStatusANDErrorForm", "EEPROM CRC Error"), clRed },
            { QT_TRANSLATE_NOOP("TZorGenDeviceStatusANDErrorForm", "VMT Input Error"), clRed },
            { QT_TRANSLATE_NOOP("TZorGenDeviceStatusANDErrorForm", "VMT Output Error"), clRed },
            { QT_TRANSLATE_NOOP("TZorGenDeviceStatusANDErrorForm", "VMT Size Error"), clRed },
            { QT_TRANSLATE_NOOP("TZorGenDeviceStatusANDErrorForm", "VMT Over Range"), clRed },
            { QT_TRANSLATE_NOOP("TZorGenDeviceStatusANDErrorForm", "AC COM.  Error"), clRed },
            { QT_TRANSLATE_NOOP("TZorGenDeviceStatusANDErrorForm", "Signal in F.D.B"), clYellow },
            { QT_TRANSLATE_NOOP("TZorGenDeviceStatusANDErrorForm", "Signal in N.D.B"), clYellow },
            { QT_TRANSLATE_NOOP("TZorGenDeviceStatusANDErrorForm", "Sub0"), clYellow },
            { QT_TRANSLATE_NOOP("TZorGenDeviceStatusANDErrorForm", "Temp Sensor Error"), clYellow },
            { QT_TRANSLATE_NOOP("TZorGenDeviceStatusANDErrorForm", "Math Overload"), clYellow },
            { QT_TRANSLATE_NOOP("TZorGenDeviceStatusANDErrorForm", "Relay Error"), clYellow },
            { QT_TRANSLATE_NOOP("TZorGenDeviceStatusANDErrorForm", "Integrity Error"), clYellow },
            { QT_TRANSLATE_NOOP("TZorGenDeviceStatusANDErrorForm", "Sensor Cal. Error"), clYellow },
        } },
    };
    return table;
}

TStatusRows StatusRows(const char* context, const TStatusBitItems& items, uint16_t word)
{
    TStatusRows rows;
    for (size_t bit = 0; bit < rows.size(); ++bit) {
        TStatusRow& row = rows[bit];
        // Translated on each call, so rows built after a language change carry the new texts.
        row.Text = QCoreApplication::translate(context, items[bit].Text);
        // Error word 0x0102 has bits 1 and 8 set: row 1 is checked and red, row 8 checked and
        // yellow, and the other fourteen stay unchecked with clNone.
        row.Checked = (word >> bit) & 1u;
        row.Fill = row.Checked ? items[bit].Color : clNone;
    }
    return rows;
}

TColor RollOutButtonColor(bool collapsed, uint16_t word, TColor given)
{
    // Any set bit counts, whichever it is: error word 0x0100 fills its row yellow, yet a folded
    // list still shows the one colour given by the caller.
    return collapsed && word != 0 ? given : clBtnFace;
}

QString DeviceStatusCaption(const TStatusCaptionSource& s)
{
    const QString head = QCoreApplication::translate("TGenDeviceStatusANDErrorForm", "Device Status...");
    // The node's identity goes first, so NodeID and DevID are not tested against -1 in this case.
    // DeviceID is unsigned and is widened to 64 bits, which keeps values from 0x80000000 up
    // positive.
    if (s.OwnerIsNode)
        return head
            + Format(QCoreApplication::translate("TGenDeviceStatusANDErrorForm", " ( Node [%0.2d] - [%0.2x.%0.2x.%0.6x] )"),
                     { s.NodeID, s.FactoryID, s.TypeID, qlonglong(s.DeviceID) });
    // -1 stands for an unknown ID, so 0 counts as known; one unknown ID is enough for the empty
    // caption.
    if (s.NodeID != -1 && s.DevID != -1)
        return head + Format(QCoreApplication::translate("TGenDeviceStatusANDErrorForm", " ( Node [%0.2d] [%d] )"),
                             { s.NodeID, s.DevID });
    return QString();
}
