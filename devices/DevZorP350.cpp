#include "devices/DevZorP350.h"

#include "core/HARTDeviceCodes.h"
#include "devices/HARTZorP350.h"
#include "devices/ZorModelPrgRules.h"

#include <QCoreApplication>

std::unique_ptr<THART_Generic> TDev_HARTZorP350::CreateDeviceEngine()
{
    return std::make_unique<THART_ZorP350>();
}

TZorCheckedMember TDev_HARTZorP350::CheckedMember() const
{
    TZorFamilyAnswers answers;
    int typeCode = 0;
    bool answered = false;
    if (const THART_Generic* e = DeviceHARTEngine()) {
        answers.SubTypeID = e->DeviceIdentData()->SubTypeID();
        typeCode = e->DeviceIdentData()->TypeID();
        if (dynamic_cast<const THART_ZorP350*>(e))
            answers.FeatureSubCode = FirmwareFeatureSubCode();
    }
    // The factory tables are read after the identity: the code is then the device's.
    // Only their basic table tells the sub-type; a member is never judged on a
    // half read (a Refresh reads the tables anew, the basic one not first).
    if (const THART_ZorModelEngine* e = ZorEngine()) {
        answered = e->FactoryIDTables()->Valid() && e->FactoryIDTables()->BasicRead();
        if (answered)
            answers.SubTypeID = e->FactoryIDTables()->SubTypeID();
    }
    return ZorCheckedFamilyMember(ZorDeviceModels(), ZorOwnModel(hartcodes::kDevTypeP350), typeCode, answers,
                                  answered);
}

const TZorDeviceModel& TDev_HARTZorP350::DeviceModel() const
{
    return *CheckedMember().Row;
}

QString TDev_HARTZorP350::IdentityRemark() const
{
    const TZorCheckedMember m = CheckedMember();
    if (!m.AnswersNamed)
        return QString();
    return QCoreApplication::translate("TDev_HARTZorP350",
                                       "The device answers as a %1, but its device type %2 is the %3's: the %3's "
                                       "windows open.")
        .arg(QLatin1String(m.AnswersNamed->Name))
        .arg(m.Row->DevTypeID)
        .arg(QLatin1String(m.Row->Name));
}

uint16_t TDev_HARTZorP350::FirmwareFeatureSubCode() const
{
    const THART_ZorModelEngine* e = ZorEngine();
    return e ? e->FactoryIDTables()->FWFeatureSubCode() : 0;
}

QString TDev_HARTZorP350::GetParameterResourceName() const
{
    return QString::fromLatin1(ZorOwnModel(hartcodes::kDevTypeP350).ParameterList);
}
