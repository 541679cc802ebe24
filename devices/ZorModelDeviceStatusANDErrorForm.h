#pragma once
// What the two model status windows share: the HV7 status window with the
// model's bit texts and colours and its labelled device-specific bytes.
#include "devices/ZorModelStatusItems.h"
#include "windows/ZorGenStatusAndErrorWithAStatusHV7Form.h"

class TZorModelDeviceStatusANDErrorForm : public TZorGenDeviceStatusANDErrorWithAStatusHV7Form {
    Q_OBJECT

protected:
    TZorModelDeviceStatusANDErrorForm(TDev_HartGeneric* node, int aNodeID, int aDeviceID, zormblock::TModel model);
};
