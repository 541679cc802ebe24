/*
 * Fixes the shared model status window to the P350 model and passes node and IDs through, adding
 * no behaviour.
 */
#pragma once
// TZorP350DeviceStatusANDErrorForm: the P350 status window.
#include "devices/ZorModelDeviceStatusANDErrorForm.h"

class TZorP350DeviceStatusANDErrorForm : public TZorModelDeviceStatusANDErrorForm {
public:
    TZorP350DeviceStatusANDErrorForm(TDev_HartGeneric* node, int aNodeID, int aDeviceID)
        : TZorModelDeviceStatusANDErrorForm(node, aNodeID, aDeviceID, zormblock::TModel::P350)
    {
    }
};
