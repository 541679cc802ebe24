// The hardware-code rules read the code through the older parameter list's
// digit access, whose header cannot share a unit with the newer model's.
#include "core/parametercontener.h"
#include "devices/ZorModelPrgRules.h"

namespace {
constexpr int kRelayDigit = 2;
} // namespace

bool ZorRelayBoxVisibleByDigit(const TZorDeviceModel& model, int digit)
{
    return digit == 1 || digit == 3 || digit == 5 || (model.Flags.RelayDigit7 && digit == 7);
}

bool ZorRelayBoxVisibleByHwCode(const TZorDeviceModel& model, const TParameterItem* item, bool& visible)
{
    int digit = -1;
    if (!item || !item->GetValueATDigit(kRelayDigit, digit))
        return false;
    visible = ZorRelayBoxVisibleByDigit(model, digit);
    return true;
}

bool ZorHwCodeRelayDigit(double hwCode, int32_t attribute, int& digit)
{
    TParameterItem item(nullptr);
    item.SetAttrib(attribute == 17 ? 17 : 0);
    return item.SetValue(static_cast<float>(hwCode)) && item.GetValueATDigit(kRelayDigit, digit);
}

bool ZorRelayBoxVisibleByHwCode(const TZorDeviceModel& model, double hwCode, int32_t attribute, bool& visible)
{
    int digit = -1;
    if (!ZorHwCodeRelayDigit(hwCode, attribute, digit))
        return false;
    visible = ZorRelayBoxVisibleByDigit(model, digit);
    return true;
}
