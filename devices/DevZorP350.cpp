#include "devices/DevZorP350.h"

#include "core/HARTDeviceCodes.h"
#include "devices/HARTZorP350.h"
#include "devices/ZorModelPrgRules.h"

std::unique_ptr<THART_Generic> TDev_HARTZorP350::CreateDeviceEngine()
{
    return std::make_unique<THART_ZorP350>();
}

const TZorDeviceModel& TDev_HARTZorP350::DeviceModel() const
{
    TZorFamilyAnswers answers;
    if (const THART_Generic* e = DeviceHARTEngine()) {
        answers.SubTypeID = e->DeviceIdentData()->SubTypeID();
        if (dynamic_cast<const THART_ZorP350*>(e))
            answers.FeatureSubCode = FirmwareFeatureSubCode();
    }
    return ZorFamilyMember(ZorDeviceModels(), ZorDeviceModel(hartcodes::kDevTypeP350), answers);
}

uint16_t TDev_HARTZorP350::FirmwareFeatureSubCode() const
{
    const THART_ZorModelEngine* e = ZorEngine();
    return e ? e->FactoryIDTables()->FWFeatureSubCode() : 0;
}

QString TDev_HARTZorP350::GetParameterResourceName() const
{
    return QString::fromLatin1(ZorDeviceModel(hartcodes::kDevTypeP350).ParameterList);
}
