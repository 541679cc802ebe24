/*
 * Works out which member of its family the connected device is and supplies the node with that
 * member's row, parameter list and log remark. The answers are gathered afresh at each call, from
 * the identity first and then from the factory tables, and the shared family rules turn them into
 * a row. The member can therefore change while a device is still being read.
 */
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
    // Without an engine both answers stay 0, which the family rules take as a PL350, and no remark
    // can follow because answered stays false.
    TZorFamilyAnswers answers;
    int typeCode = 0;
    bool answered = false;
    if (const THART_Generic* e = DeviceHARTEngine()) {
        answers.SubTypeID = e->DeviceIdentData()->SubTypeID();
        typeCode = e->DeviceIdentData()->TypeID();
        if (dynamic_cast<const THART_ZorP350*>(e))
            answers.FeatureSubCode = FirmwareFeatureSubCode();
    }
    // The factory tables are read after the identity; only their basic table
    // tells the sub-type, and a half read (a Refresh reads the tables anew, the
    // basic one not first) gives no remark on the code.
    if (const THART_ZorModelEngine* e = ZorEngine()) {
        answered = e->FactoryIDTables()->Valid() && e->FactoryIDTables()->BasicRead();
        // The factory tables' sub-type replaces the identity's once their basic table is in.
        if (answered)
            answers.SubTypeID = e->FactoryIDTables()->SubTypeID();
    }
    return ZorCheckedFamilyMember(ZorDeviceModels(), ZorOwnModel(hartcodes::kDevTypeP350), typeCode, answers,
                                  answered);
}

const TZorDeviceModel& TDev_HARTZorP350::DeviceModel() const
{
    // Row is set in each result and points at a row of the static table, so the reference outlives
    // the temporary.
    return *CheckedMember().Row;
}

QString TDev_HARTZorP350::IdentityRemark() const
{
    const TZorCheckedMember m = CheckedMember();
    if (!m.CodesRow)
        return QString();
    return QCoreApplication::translate("TDev_HARTZorP350",
                                       "The device's type code %1 is the %2's, but it answers as a %3: the %3's "
                                       "windows open.")
        .arg(m.CodesRow->DevTypeID)
        .arg(QLatin1String(m.CodesRow->Name))
        .arg(QLatin1String(m.Row->Name));
}

uint16_t TDev_HARTZorP350::FirmwareFeatureSubCode() const
{
    const THART_ZorModelEngine* e = ZorEngine();
    // A 0 cannot match the PQ450's rule, so unread tables leave the choice to the sub-type.
    return e ? e->FactoryIDTables()->FWFeatureSubCode() : 0;
}

QString TDev_HARTZorP350::GetParameterResourceName() const
{
    return QString::fromLatin1(ZorOwnModel(hartcodes::kDevTypeP350).ParameterList);
}
