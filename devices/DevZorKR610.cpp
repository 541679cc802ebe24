#include "devices/DevZorKR610.h"

#include "devices/HARTZorKR610.h"
#include "devices/ZorModelPrgRules.h"

std::unique_ptr<THART_Generic> TDev_HARTZorKR610::CreateDeviceEngine()
{
    return std::make_unique<THART_ZorKR610>();
}

TZorProgWindowKind TDev_HARTZorKR610::ProgWindowKind() const
{
    return ZorDeviceModel(TZorPrgModel::KR610).ProgWindowFor(TessamountLabel());
}

QString TDev_HARTZorKR610::GetParameterResourceName() const
{
    return QString::fromLatin1(ZorDeviceModel(TZorPrgModel::KR610).ParameterList);
}
