#include "devices/DevZorP350.h"

#include "devices/HARTZorP350.h"

std::unique_ptr<THART_Generic> TDev_HARTZorP350::CreateDeviceEngine()
{
    return std::make_unique<THART_ZorP350>();
}

QString TDev_HARTZorP350::ProgFormClass() const
{
    const THART_Generic* e = DeviceHARTEngine();
    return ProgFormClassOf(e && e->DeviceIdentData()->SubTypeID() != 0);
}
