#include "devices/DevZorP350.h"

#include "devices/HARTZorP350.h"

std::unique_ptr<THART_Generic> TDev_HARTZorP350::CreateDeviceEngine()
{
    return std::make_unique<THART_ZorP350>();
}

QString TDev_HARTZorP350::ProgFormClass() const
{
    const THART_Generic* e = DeviceHARTEngine();
    if (dynamic_cast<const THART_ZorP350*>(e) && IsPQ450FeatureSubCode(FirmwareFeatureSubCode()))
        return ProgFormClassOf(TFamilyForm::PQ450);
    return ProgFormClassOf(e && e->DeviceIdentData()->SubTypeID() != 0 ? TFamilyForm::P350 : TFamilyForm::PL350);
}

uint16_t TDev_HARTZorP350::FirmwareFeatureSubCode() const
{
    const THART_ZorModelEngine* e = ZorEngine();
    return e ? e->FactoryIDTables()->FWFeatureSubCode() : 0;
}

QString TDev_HARTZorP350::ProgFormClassOf(TFamilyForm form) const
{
    switch (form) {
    case TFamilyForm::PQ450: return QStringLiteral("THARTZorPQ450PrgWForm");
    case TFamilyForm::P350: return QStringLiteral("THARTZorP350PrgWForm");
    default: return QStringLiteral("THARTZorPL350PrgWForm");
    }
}
