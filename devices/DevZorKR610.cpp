#include "devices/DevZorKR610.h"

#include "devices/HARTZorKR610.h"

std::unique_ptr<THART_Generic> TDev_HARTZorKR610::CreateDeviceEngine()
{
    return std::make_unique<THART_ZorKR610>();
}
