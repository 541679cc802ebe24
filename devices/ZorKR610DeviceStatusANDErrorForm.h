/*
 * Fixes the model to KR610 and leaves the texts, the colours and the labelled bytes to the shared
 * base window.
 */
#pragma once
// TZorKR610DeviceStatusANDErrorForm: the KR610 status window.
#include "devices/ZorModelDeviceStatusANDErrorForm.h"

class TZorKR610DeviceStatusANDErrorForm : public TZorModelDeviceStatusANDErrorForm {
public:
    TZorKR610DeviceStatusANDErrorForm(TDev_HartGeneric* node, int aNodeID, int aDeviceID)
        : TZorModelDeviceStatusANDErrorForm(node, aNodeID, aDeviceID, zormblock::TModel::KR610)
    {
    }
};
