/*
 * Supplies the texts and colours of the status and error bits for two models, and the labels of
 * the status bytes. Both tables come from one shared layout and are handed out by reference, with
 * untranslated texts and the context needed to look them up. The byte labels take another path:
 * they are translated during the call and returned by value.
 */
#include "devices/ZorModelStatusItems.h"

#include <QCoreApplication>

namespace {

// Red is the low byte, so yellow is green plus red: 0x00FF00 | 0x0000FF = 0x00FFFF.
constexpr uint32_t kRed = 0x0000FF, kLime = 0x00FF00, kYellow = 0x00FFFF;
constexpr const char* kContext = "TZorModelDeviceStatusANDErrorForm";

// Marks a literal for the translation tools and yields it unchanged. The context must stay equal
// to kContext, or the run-time lookup finds no translation.
#define TX(text) QT_TRANSLATE_NOOP("TZorModelDeviceStatusANDErrorForm", text)

// The two models name every bit alike but error bit 7, which each spells its own way.
constexpr TModelStatusTable StatusTable(const char* errorBit7)
{
    // An entry's position is its bit number, so errorBit7 has to stay eighth in the error list.
    return {
        kContext,
        { {
            { TX("Calc. Mode 0"), kLime }, { TX("Calc. Mode 1"), kLime }, { TX("Calc. Mode 2"), kLime },
            { TX("Manual Prog."), kLime }, { TX("Remote Prog."), kLime }, { TX("Simulation"), kLime },
            { TX("PSW Present"), kLime }, { TX("Relay"), kLime }, { TX("User Locked"), kLime },
            { TX("Factory Locked"), kLime }, { TX("SAP Present/Display present"), kLime }, { TX("Diag"), kLime },
            { TX("HOLD"), kLime }, { TX("Calibration Mode"), kLime }, { TX("Meas Valid"), kLime },
            { TX("Com Mode 3"), kLime },
        } },
        { {
            { TX("No echo"), kRed },
            { TX("EEPROM COM. Error"), kRed },
            { TX("EEPROM CRC Error"), kRed },
            { TX("VMT Input Error"), kRed },
            { TX("VMT Output Error"), kRed },
            { TX("VMT Size Error"), kRed },
            { TX("VMT Over Range"), kRed },
            { errorBit7, kYellow },
            { TX("Long fall, Long finish"), kYellow },
            { TX("Echo in near blocking range"), kYellow },
            { TX("Echo in far blocking range"), kYellow },
            { TX("Temp. sensor error"), kYellow },
            { TX("Calculation overflow or display formating error"), kYellow },
            { TX("Relay state update error"), kRed },
            { TX("Internal integrity error"), kYellow },
            { TX("Sensor power faliure"), kRed },
        } },
    };
}

const TModelStatusTable kP350Table = StatusTable(TX("EEProm was initalized, Factory defaulted"));
const TModelStatusTable kKR610Table = StatusTable(TX("EEProm was initialized, Factory defaulted"));

QStringList Translated(std::initializer_list<const char*> texts)
{
    // Without an installed translator, translate gives the source text back.
    QStringList list;
    for (const char* t : texts)
        list << QCoreApplication::translate(kContext, t);
    return list;
}

} // namespace

const TModelStatusTable& ZorModelStatusItems(zormblock::TModel model)
{
    // A model other than KR610 gets the P350 table.
    return model == zormblock::TModel::KR610 ? kKR610Table : kP350Table;
}

std::array<QStringList, 6> ZorModelAStatusByteLabels()
{
    // Error bit 9, for example, is entry 1 of byte 0. The empty list keeps the level warnings at
    // index 5, and the dashes keep the later texts of byte 2 on their bits.
    return {
        Translated({ TX("Long fall, Long finish"), TX("Echo in near blocking range"), TX("Echo in far blocking range"),
                     TX("Temp. sensor error"), TX("Calculation overflow or display formating error"),
                     TX("Relay state update error"), TX("Internal integrity error"), TX("Sensor power faliure") }),
        Translated({ TX("No echo"), TX("EEPROM COM. Error"), TX("EEPROM CRC Error"), TX("VMT Input Error"),
                     TX("VMT Output Error"), TX("VMT Size Error"), TX("VMT Over Range"),
                     TX("EEProm was unitialized, Factory defaulted") }),
        Translated({ TX("User Locked"), TX("Factory Locked"), TX("SAP Present/Display present"), "-", "-",
                     TX("Calibration Mode"), TX("Meas Valid"), TX("Com Mode 3") }),
        Translated({ TX("Calc. Mode 0"), TX("Calc. Mode 1"), TX("Calc. Mode 2"), TX("Manual Prog."),
                     TX("Remote Prog."), TX("Simulation"), TX("PSW Present"), TX("Relay") }),
        QStringList(),
        Translated({ TX("Tank is full\t"), TX("Tank is empty\t"), TX("Level lost\t") }),
    };
}

#undef TX
