/*
 * Ties the KR610 node to its engine and to its model entry, looked up by the same device type code
 * for the model and the parameter list name.
 */
#include "devices/DevZorKR610.h"

#include "core/HARTDeviceCodes.h"
#include "devices/HARTZorKR610.h"
#include "devices/ZorModelPrgRules.h"

std::unique_ptr<THART_Generic> TDev_HARTZorKR610::CreateDeviceEngine()
{
    return std::make_unique<THART_ZorKR610>();
}

const TZorDeviceModel& TDev_HARTZorKR610::DeviceModel() const
{
    return ZorOwnModel(hartcodes::kDevTypeKR610);
}

QString TDev_HARTZorKR610::GetParameterResourceName() const
{
    return QString::fromLatin1(ZorOwnModel(hartcodes::kDevTypeKR610).ParameterList);
}
