#include "devices/DevZorP350.h"

#include "devices/HARTZorP350.h"
#include "devices/ZorModelPrgRules.h"

std::unique_ptr<THART_Generic> TDev_HARTZorP350::CreateDeviceEngine()
{
    return std::make_unique<THART_ZorP350>();
}

TZorPrgModel TDev_HARTZorP350::FamilyModel() const
{
    const THART_Generic* e = DeviceHARTEngine();
    if (dynamic_cast<const THART_ZorP350*>(e) && IsPQ450FeatureSubCode(FirmwareFeatureSubCode()))
        return TZorPrgModel::PQ450;
    return e && e->DeviceIdentData()->SubTypeID() != 0 ? TZorPrgModel::P350 : TZorPrgModel::PL350;
}

TZorProgWindowKind TDev_HARTZorP350::ProgWindowKind() const
{
    return ZorDeviceModel(FamilyModel()).ProgWindowFor(TessamountLabel());
}

uint16_t TDev_HARTZorP350::FirmwareFeatureSubCode() const
{
    const THART_ZorModelEngine* e = ZorEngine();
    return e ? e->FactoryIDTables()->FWFeatureSubCode() : 0;
}

QString TDev_HARTZorP350::GetParameterResourceName() const
{
    return QString::fromLatin1(ZorDeviceModel(TZorPrgModel::P350).ParameterList);
}
